// The jointed arm. The body keeps its anchor and is drawn at the tip of its
// chain: each frame it walks the segments, lays their three joints one
// after another from the anchor and draws every joint. While aiming it
// waits for a player in its window, then extends the joints and the spread
// and raises a hazard at the tip. Each segment bends its joints toward a
// target inside the spread around the joint before it; the first segment
// picks the target, at the player or at random. Destroyed, the body breaks
// into a piece per joint, each lighting up 3 frames after the one before,
// and a tip piece.
#include <array>

#include "game/core/collision.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/obj_shared.h"
#include "game/core/sounds.h"
#include "game/core/sprite.h"
#include "game/enemies/stage_enemies_1/enemy_common.h"
#include "game/enemies/stage_enemies_2/fn_0FA5FC.h"
#include "game/enemies/stage_enemies_2/segmented_arms.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {

constexpr uint32_t BODY_WINDOW = 0x0FA9AE;
constexpr uint32_t TURN_STEPS = 0x0FAF92, JOINT_FRAMES = 0x0FACC6, TIP_ANIMS = 0x0FA9E6;
constexpr uint32_t HAZARD_START = 0x0FAFE6,
                   HAZARD_TABLE = 0x0FB06A;
constexpr uint32_t JOINT_BLAST = 0x0FB1AE;
constexpr uint32_t TIP_TABLES = 0x0FB274;

// Body fields.
constexpr uint32_t SUB = OBJ_TIMER;  // byte +6
constexpr uint32_t SPREAD = 8;     // s32 16.16 degrees
constexpr uint32_t LENGTH = 80;    // s32 16.16 pixels
// Segment fields.
constexpr uint32_t JOINTS[3] = {68, 72, 12};  // s32 16.16 degrees, in the order they are laid
constexpr uint32_t INDEX = 62;                // u16, 0 for the segment on the anchor
constexpr uint32_t FROM = 80;                 // the segment before
constexpr uint32_t TARGET = OBJ_BEHAVIOUR_TIMER;               // u16 degrees
constexpr uint32_t REFERENCE = 88;            // s32 16.16 degrees: the joint before
constexpr uint32_t SEG_SPREAD = 92, SEG_LENGTH = 96;  // u16
constexpr uint32_t TIP_OFFSET = 104;          // {s16 dx, s16 dy} from the last joint to the tip
// Piece fields.
constexpr uint32_t PIECE_WAIT_SEED = 16;  // byte the break-up leaves for the START
constexpr uint32_t PIECE_WAIT = OBJ_AUX, PIECE_FLASH = 104;

constexpr uint32_t POINTS = 300;
constexpr int16_t LEFT_EDGE = -120;
constexpr uint16_t FULL_LENGTH = 9, FULL_SPREAD = 10;
constexpr uint32_t LENGTH_GROWTH = 18000, SPREAD_GROWTH = 0xFFFF;
constexpr uint8_t FIRST_PIECE_WAIT = 48, PIECE_WAIT_STEP = 3;
constexpr uint8_t PIECE_COLOUR = 132;
constexpr int16_t HAZARD_OFFSET = 8, BLAST_OFFSET = 8;
constexpr uint8_t AIMED_RETHINK = 20, IDLE_RETHINK = 40;

enum : uint8_t { ENDED = 0, AIMING = 1, EXTENDING = 2, EXTENDED = 3, CAUGHT = 4 };

uint32_t pixels(int32_t n) { return uint32_t(n) << 16; }
uint16_t wrap360(int32_t v) { return uint16_t(v < 0 ? v + 360 : v >= 360 ? v - 360 : v); }

// A part whose body has ended or been caught follows it; the game leaves the
// body's state in D0's low byte and the body in A1.
bool body_gone(native_ctx_t* c, native_regs_t* r, uint32_t body) {
    const uint8_t state = rd8(c, body + SUB);
    if (state != ENDED && state != CAUGHT) return false;
    r->d[0] = (r->d[0] & 0xFFFFFF00) | state;
    r->a[1] = body;
    return true;
}

// The per-player window test of both players; the nearer by the smaller axis
// gives +66, and a draw under the fire chance the fire delay in +35.
void aim(native_ctx_t* c, uint32_t obj, uint32_t window) {
    AimMeasure m[2]{};
    const bool passed[2] = {Obj_AimWindowTest(c, obj, PLAYER1_REC, window, AimOrder::dy_dx, &m[0]) == 0,
                            Obj_AimWindowTest(c, obj, PLAYER2_REC, window, AimOrder::dy_dx, &m[1]) == 0};
    const int chosen = Enemy_ChoosePlayer(m, passed, AimTie::smaller_axis);
    if (chosen < 0) return;
    wr16(c, obj + ENEMY_AIM_ANGLE, m[chosen].angle);
    const uint32_t rank = rd8(c, RAM_RANK_BYTE) / 8;
    const int16_t chance = int16_t(rd16(c, window + MOVER_FIRE_BIAS) + rd16(c, ROM_AIM_FIRE_CHANCE + 2 * rank));
    if (int16_t(uint8_t(Rng_Mix1D60(c))) < chance) wr8(c, obj + ENEMY_COOLDOWN, rd8(c, window + MOVER_FIRE_DELAY + 1));
}

// One joint length along whole degrees `a`.
void along(native_ctx_t* c, uint32_t o, uint16_t length, uint16_t a) {
    const int32_t l = length;
    wr32(c, o + OBJ_X, rd32(c, o + OBJ_X) + uint32_t(l * int32_t(rd32(c, MOVE_DIR_X1 + 4u * a))));
    wr32(c, o + OBJ_Y, rd32(c, o + OBJ_Y) + uint32_t(l * int32_t(rd32(c, MOVE_DIR_Y1 + 4u * a))));
}

// A segment's first joint starts where the segment before it ends, the
// first segment's at the body's anchor.
void to_anchor(native_ctx_t* c, uint32_t body, uint32_t s) {
    const bool first = rd16(c, s + INDEX) == 0;
    const uint32_t from = rd32(c, s + FROM);
    wr32(c, s + OBJ_X, first ? rd32(c, body + OBJ_POS_X) : rd32(c, from + OBJ_X));
    wr32(c, s + OBJ_Y, first ? rd32(c, body + OBJ_POS_Y) : rd32(c, from + OBJ_Y));
}

uint16_t joint_degrees(native_ctx_t* c, uint32_t s, uint32_t joint) { return rd16(c, s + joint); }

// The tip lies off the last joint by the segment's tip offset.
void to_tip(native_ctx_t* c, uint32_t o, uint32_t last) {
    wr32(c, o + OBJ_X, rd32(c, last + OBJ_X) + pixels(s16at(c, last + TIP_OFFSET)));
    wr32(c, o + OBJ_Y, rd32(c, last + OBJ_Y) + pixels(s16at(c, last + TIP_OFFSET + 2)));
}

// Each frame: the segments laid and drawn up to the first one not started
// yet (whose address the game leaves in D0 and A0), and the body at the tip.
int walk(native_ctx_t* c, native_regs_t* r, uint32_t body) {
    uint32_t s = rd32(c, body + CHAIN_LINK);
    for (uint32_t n = 0; n < CHAIN_CAP && int32_t(s) >= 0; n++) {
        if (rd8(c, s + SUB) != 0) {
            r->d[0] = s;
            r->a[0] = s;
            return 0;
        }
        wr16(c, s + SEG_LENGTH, rd16(c, body + LENGTH));
        to_anchor(c, body, s);
        for (const uint32_t joint : JOINTS) {
            const uint16_t a = joint_degrees(c, s, joint);
            along(c, s, rd16(c, s + SEG_LENGTH), a);
            Obj_0CFA7C(c, s, JOINT_FRAMES, a);
            if (Obj_DrawSprite_Regs(c, r, s) < 0) return -1;
        }
        Coll_AddEnemyHazard_Regs(c, r, s);
        const uint32_t next = rd32(c, s + CHAIN_LINK);
        if (int32_t(next) < 0) {
            to_tip(c, body, s);
            wr16(c, body + MOVE_HEADING, joint_degrees(c, s, JOINTS[2]));
            Coll_AddEnemyHazard_Regs(c, r, body);
            Obj_HitFlash(c, body);
            Obj_SetAnimByDir(c, body, TIP_ANIMS, rd16(c, body + MOVE_HEADING));
            Obj_StepScript_Regs(c, r, body);
            return Obj_DrawSprite_Regs(c, r, body);
        }
        s = next;
    }
    // No segment to hang the body on, or a chain longer than the pool.
    return -1;
}

// Destroyed: a piece at every joint of every segment, whether started or
// not, then one at the tip; the body ends even when the pieces find no room.
int break_up(native_ctx_t* c, native_regs_t* r, uint32_t body) {
    uint32_t s = rd32(c, body + CHAIN_LINK);
    uint8_t wait = FIRST_PIECE_WAIT;
    for (uint32_t n = 0;; n++) {
        if (n == CHAIN_CAP || int32_t(s) < 0) return -1;
        to_anchor(c, body, s);
        for (const uint32_t joint : JOINTS) {
            const uint16_t a = joint_degrees(c, s, joint);
            along(c, s, rd16(c, s + SEG_LENGTH), a);
            const uint32_t piece =
                Enemy_Spawn_Regs(c, r, s, SEGMENTED_ARM_JOINT_PIECE_START, SHOT_GROUP_FIRST, GROUP_PAIR, 0);
            if (piece == OBJ_NONE) {
                wr8(c, body + SUB, ENDED);
                Obj_StartDying(c, body);
                return 0;
            }
            wr32(c, piece + OBJ_X, rd32(c, s + OBJ_X));
            wr32(c, piece + OBJ_Y, rd32(c, s + OBJ_Y));
            wr16(c, piece + MOVE_HEADING, a);
            wr8(c, piece + PIECE_WAIT_SEED, wait);
            wait = uint8_t(wait - PIECE_WAIT_STEP);
        }
        const uint32_t next = rd32(c, s + CHAIN_LINK);
        if (int32_t(next) < 0) break;
        s = next;
    }
    const uint32_t tip =
        Enemy_Spawn_Regs(c, r, s, SEGMENTED_ARM_TIP_PIECE_START, SHOT_GROUP_FIRST, GROUP_PAIR, 0);
    if (tip != OBJ_NONE) {
        to_tip(c, tip, s);
        wr16(c, tip + MOVE_HEADING, joint_degrees(c, s, JOINTS[2]));
    }
    wr8(c, body + SUB, ENDED);
    Obj_StartDying(c, body);
    return 0;
}

// The first segment's next target: near the aim after a successful aim
// test, else anywhere in 0-349.
void choose_target(native_ctx_t* c, native_regs_t* r, uint32_t s) {
    wr32(c, s + OBJ_FIRE_POINT, SEGMENTED_ARM_SEGMENT_FIRE_POINT);
    aim(c, s, SEGMENTED_ARM_SEGMENT_WINDOW);
    r->a[1] = SEGMENTED_ARM_SEGMENT_WINDOW;
    int32_t target;
    if (rd8(c, s + ENEMY_COOLDOWN) != 0) {
        const int32_t spread = int32_t(uint8_t(Rng_Mix1D60(c)) & 127) - 64;
        target = wrap360(rd16(c, s + ENEMY_AIM_ANGLE) + spread);
        wr8(c, s + ENEMY_COOLDOWN, AIMED_RETHINK);
    } else {
        const int32_t r1 = uint8_t(Rng_Mix1D60(c));
        const int32_t r2 = uint8_t(Rng_Mix1D60(c)) & 63;
        const int32_t r3 = uint8_t(Rng_Mix1D60(c)) & 31;
        target = r1 + r2 + r3;
        wr8(c, s + ENEMY_COOLDOWN, IDLE_RETHINK);
    }
    wr16(c, s + TARGET, uint16_t(target));
}

// A target outside the spread around the reference is held at the nearer
// bound, by which side of the reference it lies on.
uint16_t clamp_to_spread(uint16_t target, uint16_t reference, uint16_t spread) {
    const uint16_t lower = wrap360(int32_t(reference) - spread), upper = wrap360(int32_t(reference) + spread);
    const bool inside = lower <= upper ? (target >= lower && target <= upper) : (target >= lower || target <= upper);
    if (inside) return target;
    return wrap360(int32_t(target) - reference) < 180 ? upper : lower;
}

}  // namespace

int Fn_0FA5FC(native_ctx_t* c, native_regs_t* r) {
    const uint32_t body = r->a[0];
    const uint8_t sub = rd8(c, body + SUB);
    if (sub == EXTENDED && Obj_InVortex(c, body)) {
        wr8(c, body + OBJ_COLOUR, rd8(c, body + OBJ_BASE_COLOUR));
        Score_AddCurrent_Regs(c, r, POINTS);
        wr8(c, body + SUB, CAUGHT);
        return Obj_0CEF0E(c, body);
    }
    const bool destroyed = int32_t(rd32(c, body + OBJ_HP)) <= 0;
    if (destroyed) Score_OnHit_Regs(c, r, body, POINTS);
    if (destroyed || Enemy_ClearAll(c)) return break_up(c, r, body);
    wr32(c, body + OBJ_POS_X, rd32(c, body + OBJ_POS_X) - rd32(c, RAM_SCROLL_VEL));
    Enemy_ScrollY_Regs(c, r, body + OBJ_POS_Y);
    if (s16at(c, body + OBJ_POS_X) < LEFT_EDGE) {
        wr8(c, body + SUB, ENDED);
        Obj_StartDying(c, body);
        return 0;
    }
    if (sub == AIMING) {
        aim(c, body, BODY_WINDOW);
        if (rd8(c, body + ENEMY_COOLDOWN) != 0) wr8(c, body + SUB, EXTENDING);
    } else if (sub == EXTENDING) {
        if (rd16(c, body + LENGTH) != FULL_LENGTH) wr32(c, body + LENGTH, rd32(c, body + LENGTH) + LENGTH_GROWTH);
        if (rd16(c, body + SPREAD) != FULL_SPREAD) wr32(c, body + SPREAD, rd32(c, body + SPREAD) + SPREAD_GROWTH);
        if (uint16_t(rd16(c, body + LENGTH) + rd16(c, body + SPREAD)) == FULL_LENGTH + FULL_SPREAD) {
            wr8(c, body + SUB, EXTENDED);
            Enemy_Spawn_Regs(c, r, body, HAZARD_START, SHOT_GROUP_FIRST, GROUP_PAIR, 0);
        }
    }
    return walk(c, r, body);
}

int Fn_0FADDE(native_ctx_t* c, native_regs_t* r) {
    const uint32_t s = r->a[0], body = rd32(c, s + OBJ_PARENT);
    if (body_gone(c, r, body)) {
        if (rd8(c, body + SUB) == ENDED) {
            Obj_StartDying(c, s);
            return 0;
        }
        wr8(c, s + OBJ_COLOUR, 0);
        return Obj_OrbitDebug(c, s);
    }
    wr8(c, s + OBJ_COLOUR, 0);
    // The body takes the hit of one segment a frame; a segment worn out
    // passes its death on and is given 8 hit points back.
    if (rd8(c, body + OBJ_HIT_BY) == 0) {
        wr8(c, body + OBJ_HIT_BY, rd8(c, s + OBJ_HIT_BY));
        wr32(c, body + OBJ_HIT_PARTNER, rd32(c, s + OBJ_HIT_PARTNER));
        wr8(c, s + OBJ_HIT_BY, 0);
        if (int32_t(rd32(c, s + OBJ_HP)) <= 0) {
            wr32(c, s + OBJ_HP, pixels(8));
            wr32(c, body + OBJ_HP, 0);
        }
    }
    wr8(c, s + OBJ_COLOUR, rd8(c, body + OBJ_COLOUR));
    wr16(c, s + SEG_SPREAD, rd16(c, body + SPREAD));
    r->a[1] = body;
    const uint16_t index = rd16(c, s + INDEX);
    if (index != 0) {
        const uint32_t from = rd32(c, s + FROM);
        wr32(c, s + REFERENCE, rd32(c, from + REFERENCE));
        wr16(c, s + TARGET, rd16(c, from + TARGET));
    } else {
        wr16(c, s + REFERENCE, rd16(c, s + JOINTS[0]));
        const uint8_t left = uint8_t(rd8(c, s + ENEMY_COOLDOWN) - 1);
        wr8(c, s + ENEMY_COOLDOWN, left);
        if (left == 0) choose_target(c, r, s);
    }
    const uint32_t steps = rd32(c, TURN_STEPS + 4u * index);
    for (uint32_t i = 0; i < 3; i++) {
        const uint32_t joint = JOINTS[i], step = rd32(c, steps + 4 * i);
        const uint16_t target = clamp_to_spread(rd16(c, s + TARGET), rd16(c, s + REFERENCE), rd16(c, s + SEG_SPREAD));
        bool reached = false;
        const uint32_t angle = Enemy_TurnToward(rd32(c, s + joint), target, step, &reached);
        wr32(c, s + joint, angle);
        wr32(c, s + REFERENCE, angle);
        r->d[0] = angle;
        r->d[1] = reached ? (step << 16 | step >> 16) : step;
    }
    return 0;
}

int Fn_0FAFE6(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    Obj_0CEDE4(c, obj, SEGMENTED_ARM_HAZARD_RECORD);
    Obj_SetAnim_Regs(c, r, obj, HAZARD_TABLE);
    Obj_SetState(c, obj, SEGMENTED_ARM_HAZARD_MAIN);
    return 0;
}

int Fn_0FB002(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0], body = rd32(c, obj + OBJ_PARENT);
    if (body_gone(c, r, body)) {
        Obj_StartDying(c, obj);
        return 0;
    }
    wr32(c, obj + OBJ_X, rd32(c, body + OBJ_X) - pixels(HAZARD_OFFSET));
    wr32(c, obj + OBJ_Y, rd32(c, body + OBJ_Y) - pixels(HAZARD_OFFSET));
    Obj_StepScript_Regs(c, r, obj);
    if (Obj_DrawSprite_Regs(c, r, obj) < 0) return -1;
    // It hurts the players and cannot be shot.
    if (s16at(c, obj + OBJ_FIRE_POINT) >= 0) {
        Coll_AddHazard(c, obj);
        r->a[1] = rd32(c, COLL_HAZARD_END);
    }
    return 0;
}

int Fn_0FB11E(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    Obj_0CEDE4(c, obj, ROM_RECORD_0F824C);
    wr8(c, obj + PIECE_WAIT, rd8(c, obj + PIECE_WAIT_SEED));
    wr8(c, obj + OBJ_COLOUR, PIECE_COLOUR);
    Obj_0CFA7C(c, obj, JOINT_FRAMES, rd16(c, obj + MOVE_HEADING));
    Obj_SubScrollVel(c, obj);
    if (Obj_DrawSprite_Regs(c, r, obj) < 0) return -1;
    Obj_SetState(c, obj, SEGMENTED_ARM_JOINT_PIECE_MAIN);
    return 0;
}

int Fn_0FB160(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    Obj_SubScrollVel(c, obj);
    const uint8_t wait = rd8(c, obj + PIECE_WAIT);
    if (wait != 0) {
        wr8(c, obj + PIECE_WAIT, uint8_t(wait - 1));
        if (wait != 1) return Obj_DrawSprite_Regs(c, r, obj);
        Obj_SetAnim_Regs(c, r, obj, JOINT_BLAST);
        wr16(c, obj + OBJ_X, uint16_t(rd16(c, obj + OBJ_X) - BLAST_OFFSET));
        wr16(c, obj + OBJ_Y, uint16_t(rd16(c, obj + OBJ_Y) - BLAST_OFFSET));
        wr8(c, obj + OBJ_COLOUR, 0);
    }
    Obj_StepScript_Regs(c, r, obj);
    if (rd16(c, obj + OBJ_BEHAVIOUR_TIMER) == 0) {
        Obj_StartDying(c, obj);
        return 0;
    }
    return Obj_DrawSprite_Regs(c, r, obj);
}

int Fn_0FB1DE(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    Obj_0CEDE4(c, obj, ROM_RECORD_0F824C);
    const int16_t offset = s16at(c, ROM_ANIM_DIR_OFFS + 2u * rd16(c, obj + MOVE_HEADING));
    Obj_StartBehaviour(c, obj, rd32(c, TIP_TABLES + uint32_t(int32_t(offset))));
    Obj_SubScrollVel(c, obj);
    wr8(c, obj + OBJ_COLOUR, PIECE_COLOUR);
    if (Obj_DrawSprite_Regs(c, r, obj) < 0) return -1;
    Sound_PlayHooked(c, SOUND_SMOKE);
    Obj_SetState(c, obj, SEGMENTED_ARM_TIP_PIECE_MAIN);
    return 0;
}

int Fn_0FB22E(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    Obj_StepScript_Regs(c, r, obj);
    if (rd16(c, obj + OBJ_BEHAVIOUR_TIMER) != 0) {
        Obj_SubScrollVel(c, obj);
        wr8(c, obj + OBJ_COLOUR, rd8(c, obj + PIECE_FLASH));
        return Obj_DrawSprite_Regs(c, r, obj);
    }
    Sound_PlayHooked(c, SOUND_FIRE);
    Obj_StartDying(c, obj);
    return 0;
}

TQ_WRAP_FN(0FA5FC)
TQ_WRAP_FN(0FADDE)
TQ_WRAP_FN(0FAFE6)
TQ_WRAP_FN(0FB002)
TQ_WRAP_FN(0FB11E)
TQ_WRAP_FN(0FB160)
TQ_WRAP_FN(0FB1DE)
TQ_WRAP_FN(0FB22E)

namespace {

constexpr native_entry_t ROWS[] = {TQ_ROW_FN(0FA5FC), TQ_ROW_FN(0FADDE), TQ_ROW_FN(0FAFE6), TQ_ROW_FN(0FB002),
                                   TQ_ROW_FN(0FB11E), TQ_ROW_FN(0FB160), TQ_ROW_FN(0FB1DE), TQ_ROW_FN(0FB22E)};

}  // namespace

const tq_native_group_t tq_rows_fn_0FA5FC = {"fn_0FA5FC", TQ_SUB_STAGE_ENEMIES_2, ROWS, std::size(ROWS), nullptr, 0};
