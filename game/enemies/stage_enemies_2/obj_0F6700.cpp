// The gun carrier. Intact it tracks the nearer player with its gun, fires a
// burst from a firing table picked by the gun angle and cools down; the first
// time its hit points run out it takes a crash script and breaks apart in
// stages, and the wreck explodes in three blasts when it hits the ground, is
// shot again or leaves. It draws its parts and its pods, and stays until the
// last pod has finished.
#include <array>

#include "game/core/sounds.h"
#include "game/enemies/stage_enemies_2/gun_carrier.h"

#include "game/core/collision.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/obj_shared.h"
#include "game/core/sprite.h"
#include "game/enemies/stage_enemies_1/enemy_common.h"
#include "game/enemies/stage_enemies_2/gun_pods.h"
#include "game/enemies/stage_enemies_2/obj_0F6700.h"
#include "game/enemies/stage_enemies_2/wave_formations.h"
#include "game/objects/obj_0DC076.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {

constexpr uint32_t MOVER = 0x0F706A;
constexpr uint32_t CRASH_SCRIPT = 0x0F7114;
constexpr uint32_t GUN_FRAMES = 0x0F7168;
constexpr uint32_t FIRING_TABLES = 0x0F7208;
constexpr uint32_t WRECK_FRAME = 0x0F738A;
// Seven records of 10 bytes fill 0x0F7344 up to 0x0F738A, where WRECK_FRAME begins, so a larger
// count would draw the whole-wreck record as a piece.
constexpr uint32_t WRECK_PIECES = 0x0F7344, WRECK_PIECE_COUNT = 7, WRECK_PIECE_BYTES = 10;
constexpr uint32_t POD_OFFSETS = 0x0F6EFA;  // per pod index: {s16 dx, s16 dy} by carrier sub-state
constexpr uint32_t POD_MOUNTS = 0x0F6FAA, POD_MOUNTS_COLOURED = 0x0F700A;  // {s16 dx, s16 dy, u32 frame} by stage

constexpr uint32_t BLASTS[3] = {EXPL_STATE_EXPLOSION_SPREAD, EXPL_STATE_SILENT_SPREAD, EXPL_STATE_SILENT_SPREAD};
constexpr int16_t BLAST_DX[3] = {32, 52, 72}, BLAST_DY[3] = {24, 20, 16};

// Hit points sit in the high word of a 32-bit value, so 30 points are 30 << 16. The defeat test
// reads the whole long as signed and fires below 1.
constexpr uint32_t HP_AFTER_CRASH = 30u << 16;
constexpr uint32_t POINTS = 2000;
constexpr uint8_t STAGE_FRAMES = 2, COOL_DOWN = 10;
constexpr int16_t SHOT_DX = 16, SHOT_DY = 33;
constexpr int16_t SIDE_PART_DX = 92, SIDE_PART_DY = 28;
constexpr int16_t LEFT_EDGE = -120, BOTTOM_EDGE = 295;
constexpr int16_t GROUND_PROBE_DX = 24, GROUND_PROBE_DY = 32;
constexpr uint8_t POD_FIRST_LINK = 5, POD_LINKS = 4;
constexpr uint8_t POD_STAGE_FREE = 7;  // from here a pod moves by itself

// The order matters: up to COOLING the carrier is intact, from BREAK_1 it is a wreck, and the
// breaking stages advance by adding 1. The pods' offset table is indexed by these numbers too. The
// value 0 tells the parts and pods to end.
enum : uint8_t { TRACKING = 1, FIRING = 2, COOLING = 3, BREAK_1 = 4, BREAK_3 = 6, WRECK = 7, FALLING = 8, GONE = 9 };

uint8_t sub(native_ctx_t* c, uint32_t o) { return rd8(c, o + CARRIER_SUB); }
int16_t gun_degrees(native_ctx_t* c, uint32_t obj) { return s16at(c, obj + CARRIER_GUN); }

void gun_frame(native_ctx_t* c, uint32_t obj) { Obj_0CFA7C(c, obj, GUN_FRAMES, uint16_t(gun_degrees(c, obj))); }

void aim_and_turn(native_ctx_t* c, uint32_t obj) {
    Enemy_Aim(c, obj, MOVER);
    Obj_TurnToAim(c, obj, MOVER);
}

void start_firing(native_ctx_t* c, uint32_t obj) {
    // The gun angle indexes a table of words, so 90 degrees reads the word at byte 180. That word,
    // sign-extended, is the offset into FIRING_TABLES where the address of the burst's behaviour
    // table is stored.
    const uint32_t offset = ext_l(rd16(c, ROM_ANIM_DIR_OFFS + 2u * uint32_t(gun_degrees(c, obj))));
    Obj_StartBehaviour(c, obj, rd32(c, FIRING_TABLES + offset));
    wr8(c, obj + CARRIER_SUB, FIRING);
    const uint32_t flash = Obj_Spawn(c, obj, GUN_CARRIER_MUZZLE_FLASH, SHOT_GROUP_FIRST, GROUP_PAIR, 0);
    // The flash complements this word to get its row, so -2 picks row 1. A failed spawn costs the
    // flash alone; the burst goes on.
    if (flash != OBJ_NONE) wr16(c, flash + OBJ_FRAME, rd16(c, obj + CARRIER_FIRING + 2));
}

// The fire request counts down on every tracking frame it is set.
void tracking(native_ctx_t* c, uint32_t obj) {
    if (rd8(c, obj + CARRIER_COUNT) == 0) {
        aim_and_turn(c, obj);
        gun_frame(c, obj);
    }
    // Read again because the aim above may just have set a request. A request of 3 set now becomes
    // 2, then 1, and fires on the third frame. Meanwhile the gun does not turn, so the burst uses
    // the angle held when the request was made.
    const uint8_t n = rd8(c, obj + CARRIER_COUNT);
    if (n == 0) return;
    wr8(c, obj + CARRIER_COUNT, uint8_t(n - 1));
    if (n == 1) start_firing(c, obj);
}

void firing(native_ctx_t* c, uint32_t obj) {
    Obj_AnimStep(c, obj);
    // A running timer means the burst is still going. A step whose angle is negative launches
    // nothing, and a shot that finds no free slot is dropped without ending the burst.
    if (rd16(c, obj + OBJ_BEHAVIOUR_TIMER) != 0) {
        const int16_t angle = s16at(c, obj + CARRIER_FIRING);
        if (angle >= 0) {
            const uint32_t shot = Pod_SpawnAt(c, obj, SHOT_STATE_LAUNCHED, SHOT_DX, SHOT_DY);
            if (shot != OBJ_NONE) {
                wr16(c, shot + MOVE_HEADING, uint16_t(angle));
                wr16(c, shot + OBJ_FRAME, 16);
            }
        }
        return;
    }
    gun_frame(c, obj);
    wr8(c, obj + CARRIER_COUNT, COOL_DOWN);
    wr8(c, obj + CARRIER_SUB, COOLING);
}

// While cooling the aim still runs; its fire request gives way to the count.
void cooling(native_ctx_t* c, uint32_t obj) {
    // Ten frames of cooling count 9 down to 0. The last one leaves the count at 0, which tracking
    // reads as no fire request, so the gun aims again on the next frame.
    const uint8_t n = uint8_t(rd8(c, obj + CARRIER_COUNT) - 1);
    wr8(c, obj + CARRIER_COUNT, n);
    if (n == 0) {
        wr8(c, obj + CARRIER_SUB, TRACKING);
        return;
    }
    Enemy_Aim(c, obj, MOVER);
    wr8(c, obj + CARRIER_COUNT, n);
    Obj_TurnToAim(c, obj, MOVER);
    gun_frame(c, obj);
}

// -1 for a sub-state without a frame of its own.
int run_sub_state(native_ctx_t* c, uint32_t obj) {
    const uint8_t s = sub(c, obj);
    switch (s) {
    case TRACKING: tracking(c, obj); return 0;
    case FIRING: firing(c, obj); return 0;
    case COOLING: cooling(c, obj); return 0;
    case BREAK_1:
    case BREAK_1 + 1:
    case BREAK_3: {
        // The count is 2 on entry, so the crash frame takes it to 1 and the next one moves on with
        // a fresh 2. After that each breaking stage is drawn for two frames until WRECK is
        // reached.
        const uint8_t n = rd8(c, obj + CARRIER_COUNT);
        wr8(c, obj + CARRIER_COUNT, uint8_t(n - 1));
        if (n == 1) {
            wr8(c, obj + CARRIER_COUNT, STAGE_FRAMES);
            wr8(c, obj + CARRIER_SUB, uint8_t(s + 1));
        }
        return 0;
    }
    case WRECK:
        Obj_SetFrame(c, obj, WRECK_FRAME);
        // Both positions move because OBJ_Y was already copied from OBJ_POS_Y this frame. Moving
        // one alone would draw the wreck 5 pixels off now or let it jump back on the next frame.
        add_word(c, obj + OBJ_POS_Y, -5);
        add_word(c, obj + OBJ_Y, -5);
        wr8(c, obj + CARRIER_SUB, FALLING);
        return 0;
    case FALLING: return 0;
    default: return -1;
    }
}

int draw(native_ctx_t* c, uint32_t obj) { return Obj_DrawSprite(c, obj); }

// Links 1-3, the side part and the body, or the body in its wreck pieces.
int draw_body(native_ctx_t* c, uint32_t obj) {
    const uint32_t first = Carrier_Part(c, obj, 1);
    if (first == OBJ_NONE) return -1;
    uint32_t last = first;
    // Parts use their own CARRIER_SUB byte as a shown flag, set and cleared by their ticks. The
    // first link answers for all three, and a frame of 2 or less is no record address, so nothing
    // is drawn from it.
    if (int32_t(rd32(c, first + OBJ_FRAME)) > 2 && rd8(c, first + CARRIER_SUB) != 0) {
        for (uint32_t n = 1; n <= 3; n++) {
            last = Carrier_Part(c, obj, n);
            if (last == OBJ_NONE || draw(c, last) < 0) return -1;
        }
    }
    const uint32_t body = rd32(c, last + OBJ_PARENT);
    const uint8_t s = sub(c, body);
    if (s == FALLING || s <= COOLING) {
        // Counted from the first link, so this is link 4 of the carrier; the pods follow from link
        // 5. The chain order must match these numbers.
        const uint32_t side = Carrier_Part(c, first, 3);
        if (side == OBJ_NONE) return -1;
        if (rd32(c, side + OBJ_FRAME) != 0 && rd8(c, side + CARRIER_SUB) != 0) {
            const uint32_t anchor = rd32(c, side + OBJ_PARENT);
            wr32(c, side + OBJ_X, rd32(c, anchor + OBJ_X));
            wr32(c, side + OBJ_Y, rd32(c, anchor + OBJ_Y));
            add_word(c, side + OBJ_X, SIDE_PART_DX);
            add_word(c, side + OBJ_Y, SIDE_PART_DY);
            if (draw(c, side) < 0) return -1;
        }
        return draw(c, rd32(c, side + OBJ_PARENT));
    }
    // Pieces stand 16 pixels apart, each shifted by BREAK_1 - s from the one before: level in
    // stage 4, 1 pixel higher per piece in stage 5, 3 in stage 7. There the seventh piece sits 96
    // pixels right and 18 up.
    for (uint32_t k = 0; k < WRECK_PIECE_COUNT; k++) {
        Obj_SetFrame(c, body, WRECK_PIECES + WRECK_PIECE_BYTES * k);
        if (draw(c, body) < 0) return -1;
        add_word(c, body + OBJ_X, 16);
        add_word(c, body + OBJ_Y, int16_t(BREAK_1 - s));
    }
    // The loop walked the body's own position along the pieces. OBJ_POS still holds where it
    // started, since no offset is added to a breaking carrier.
    wr32(c, body + OBJ_X, rd32(c, body + OBJ_POS_X));
    wr32(c, body + OBJ_Y, rd32(c, body + OBJ_POS_Y));
    return 0;
}

// Pods are drawn by the carrier, attached or not, for as long as it lives.
int draw_pods(native_ctx_t* c, uint32_t obj) {
    uint32_t pod = Carrier_Part(c, obj, POD_FIRST_LINK);
    if (pod == OBJ_NONE) return -1;
    // Until its first tick a pod's frame field holds its index, a small number and not a record
    // address. Drawing waits until that tick has put a real frame there.
    if (int32_t(rd32(c, pod + OBJ_FRAME)) <= 3) return 0;
    for (uint32_t k = 0; k < POD_LINKS; k++) {
        if (k > 0) {
            pod = Carrier_Part(c, pod, 1);
            if (pod == OBJ_NONE) return -1;
        }
        const uint8_t stage = rd8(c, pod + POD_STAGE);
        if (stage == 0) continue;
        if (stage < POD_STAGE_FREE) {
            // The pod index picks a table, the carrier's sub-state the pair in it: sub-state 4
            // reads byte 16. An attached pod therefore shifts with the carrier as it breaks, while
            // from POD_STAGE_FREE on its own position stands.
            const uint32_t pairs = rd32(c, POD_OFFSETS + 4u * rd16(c, pod + POD_INDEX));
            const uint32_t pair = pairs + 4u * sub(c, obj);
            wr32(c, pod + OBJ_X, rd32(c, obj + OBJ_X));
            wr32(c, pod + OBJ_Y, rd32(c, obj + OBJ_Y));
            add_word(c, pod + OBJ_X, s16at(c, pair));
            add_word(c, pod + OBJ_Y, s16at(c, pair + 2));
        }
        if (draw(c, pod) < 0) return -1;
        // OBJ_POS serves as a scratch copy while the pod is moved to draw its mount. The frame is
        // not put back, because the pod's tick sets it again from the stage.
        wr32(c, pod + OBJ_POS_X, rd32(c, pod + OBJ_X));
        wr32(c, pod + OBJ_POS_Y, rd32(c, pod + OBJ_Y));
        // Records are 8 bytes, so stage 7 reads byte 56. The plain table has room for stages 0 to
        // 11 before the coloured one starts, 96 bytes on.
        const uint32_t mount = (rd8(c, pod + OBJ_BASE_COLOUR) ? POD_MOUNTS_COLOURED : POD_MOUNTS) + 8u * stage;
        add_word(c, pod + OBJ_X, s16at(c, mount));
        add_word(c, pod + OBJ_Y, s16at(c, mount + 2));
        wr32(c, pod + OBJ_FRAME, rd32(c, mount + 4));
        if (draw(c, pod) < 0) return -1;
        wr32(c, pod + OBJ_X, rd32(c, pod + OBJ_POS_X));
        wr32(c, pod + OBJ_Y, rd32(c, pod + OBJ_POS_Y));
    }
    return 0;
}

// A pod's bit stays set after it has dropped and clears when the pod is finished, so this is also
// true while pods are flying or opening.
bool pods_attached(native_ctx_t* c, uint32_t obj) { return (rd8(c, obj + CARRIER_PODS) & CARRIER_POD_BITS) != 0; }

// Gone: the carrier waits for its pods before it ends.
int gone(native_ctx_t* c, uint32_t obj) {
    if (!pods_attached(c, obj)) {
        // Zero releases what still hangs on the carrier: a finished pod keeps its slot until it
        // reads this value.
        wr8(c, obj + CARRIER_SUB, 0);
        Obj_StartDying(c, obj);
        return 0;
    }
    return draw_pods(c, obj);
}

int destroyed(native_ctx_t* c, uint32_t obj) {
    // The blasts take over the carrier's heading and speed. If one cannot be spawned the rest are
    // skipped, but the carrier still becomes GONE, which makes pods that have not yet dropped blow
    // up.
    const uint16_t dir = rd16(c, obj + MOVE_HEADING), speed = rd16(c, obj + MOVE_SPEED);
    for (uint32_t k = 0; k < 3; k++)
        if (Pod_Explosion(c, obj, BLASTS[k], BLAST_DX[k], BLAST_DY[k], dir, speed) == OBJ_NONE) break;
    wr8(c, obj + CARRIER_SUB, GONE);
    return gone(c, obj);
}

// One live frame after the defeat checks; `crashed` holds back the crash
// sound until nothing is left that could decline.
int live_frame(native_ctx_t* c, uint32_t obj) {
    wr32(c, obj + OBJ_POS_Y, rd32(c, obj + OBJ_POS_Y) - rd32(c, RAM_SCROLL_VEL_Y));
    if (Enemy_StepScript(c, nullptr, obj, MOVER) < 0) return -1;
    if (rd8(c, obj + CARRIER_PODS) & CARRIER_ARM_BY_HEIGHT) Wave_ArmOnRow(c, obj);
    else Obj_ArmOnScreen(c, obj);
    // Leaving by the left or bottom edge ends the carrier without blasts or points, though its
    // pods are still waited for.
    if (s16at(c, obj + OBJ_POS_X) < LEFT_EDGE || s16at(c, obj + OBJ_POS_Y) > BOTTOM_EDGE) {
        wr8(c, obj + CARRIER_SUB, GONE);
        return gone(c, obj);
    }
    wr32(c, obj + OBJ_X, rd32(c, obj + OBJ_POS_X));
    wr32(c, obj + OBJ_Y, rd32(c, obj + OBJ_POS_Y));
    if (sub(c, obj) <= COOLING) {
        // The extra height goes into the drawn position and not into OBJ_POS_Y, so it does not add
        // up from frame to frame. A negative result counts as no offset.
        int32_t dx = 0, dy = 0;
        if (Obj_0CF898(c, obj, &dx, &dy) < 0) dy = 0;
        wr32(c, obj + OBJ_Y, rd32(c, obj + OBJ_Y) + uint32_t(dy));
    }
    if (run_sub_state(c, obj) < 0) return -1;
    // The probe comes after the sub-state step, so a carrier is tested from the very frame it
    // breaks. On contact the frame ends in destroyed, before the hazard and the body are added.
    if (sub(c, obj) >= BREAK_1) {
        const uint16_t x = uint16_t(rd16(c, obj + OBJ_X) + GROUND_PROBE_DX);
        const uint16_t y = uint16_t(rd16(c, obj + OBJ_Y) + GROUND_PROBE_DY);
        if (Terrain_TestPoint(c, x, y)) return destroyed(c, obj);
    }
    Coll_AddEnemyHazard(c, obj);
    Obj_HitFlash(c, obj);
    if (draw_body(c, obj) < 0) return -1;
    return pods_attached(c, obj) ? draw_pods(c, obj) : 0;
}

}  // namespace

// Zero steps give the starting object itself, and a negative link ends the chain with OBJ_NONE.
// The start may also be a part or a pod, which is how the drawing code goes on from where it
// stands.
uint32_t Carrier_Part(native_ctx_t* c, uint32_t carrier, uint32_t n) {
    uint32_t link = carrier;
    for (uint32_t i = 0; i < n; i++) {
        link = rd32(c, link + CARRIER_CHAIN);
        if (int32_t(link) < 0) return OBJ_NONE;
    }
    return link;
}

int Obj_F6700_Tick(native_ctx_t* c, uint32_t obj) {
    if (Bomb_VortexOpen(c)) {
        wr8(c, obj + CARRIER_SUB, 0);
        Obj_SetFrame(c, obj, WRECK_FRAME);
        Score_AddCurrent(c, POINTS);
        wr8(c, obj + OBJ_COLOUR, rd8(c, obj + OBJ_BASE_COLOUR));
        return Obj_OrbitDebug(c, obj);
    }
    if (sub(c, obj) == GONE) return gone(c, obj);

    bool crashed = false;
    if (int32_t(rd32(c, obj + OBJ_HP)) < 1) {
        const uint8_t s = sub(c, obj);
        if (s >= TRACKING && s <= COOLING) {
            // The first defeat: the wreck takes more hits before it blows up.
            crashed = true;
            Obj_SetScript(c, obj, CRASH_SCRIPT);
            // The drawn position includes the extra height of an intact carrier, which a wreck no
            // longer gets. Taking it over lets the fall start where the carrier was last seen.
            wr32(c, obj + OBJ_POS_X, rd32(c, obj + OBJ_X));
            wr32(c, obj + OBJ_POS_Y, rd32(c, obj + OBJ_Y));
            // Without fresh hit points the next frame would take the same defeat for the second
            // one and blow the wreck up at once.
            wr32(c, obj + OBJ_HP, HP_AFTER_CRASH);
            wr8(c, obj + CARRIER_COUNT, STAGE_FRAMES);
            wr8(c, obj + CARRIER_SUB, BREAK_1);
        } else if (s >= BREAK_1) {
            // Points are given for shooting the wreck down, not for the first defeat, nor when it
            // hits the ground or is cleared away.
            Score_OnHit(c, obj, POINTS);
            return destroyed(c, obj);
        }
    }
    const int done = Enemy_ClearAll(c) ? destroyed(c, obj) : live_frame(c, obj);
    // Sound RAM is not undone by a decline: the crash sound goes out only
    // once the frame is sure to complete.
    if (done < 0) return -1;
    if (crashed) Sound_PlayHooked(c, SOUND_EXPLOSION);
    return 0;
}

// The wrappers and rows also cover the ticks of the carrier's small parts and pods, which are
// defined elsewhere. A new state needs an entry in both lists.
TQ_WRAP_OBJ(0F6700, Obj_F6700_Tick)
TQ_WRAP_OBJ(0F7398, Obj_F7398_Tick)
TQ_WRAP_OBJ(0F73F0, Obj_F73F0_Tick)
TQ_WRAP_OBJ(0F752E, Obj_F752E_Tick)
TQ_WRAP_OBJ(0F754C, Obj_F754C_Tick)
TQ_WRAP_OBJ(0F75DE, Obj_F75DE_Tick)
TQ_WRAP_OBJ(0F7618, Obj_F7618_Tick)
TQ_WRAP_OBJ(0F7722, Obj_F7722_Tick)
TQ_WRAP_OBJ(0F773E, Obj_F773E_Tick)
TQ_WRAP_OBJ(0F778A, Obj_F778A_Tick)
TQ_WRAP_OBJ(0F7800, Obj_F7800_Tick)

namespace {

constexpr native_entry_t ROWS[] = {
    TQ_ROW_OBJ(0F6700), TQ_ROW_OBJ(0F7398), TQ_ROW_OBJ(0F73F0), TQ_ROW_OBJ(0F752E),
    TQ_ROW_OBJ(0F754C), TQ_ROW_OBJ(0F75DE), TQ_ROW_OBJ(0F7618), TQ_ROW_OBJ(0F7722),
    TQ_ROW_OBJ(0F773E), TQ_ROW_OBJ(0F778A), TQ_ROW_OBJ(0F7800),
};

}  // namespace

const tq_native_group_t tq_rows_gun_carrier = {"gun_carrier", TQ_SUB_STAGE_ENEMIES_2, ROWS, std::size(ROWS), nullptr, 0};
