// The drifting mine. Its first state (0x13C2A8) runs as 68k code; then it
// opens out of its parent, is thrown out along its direction and then
// drifts left, bobbing up and down at a random pace.
// Shots never destroy it: a player shot knocks it away from the shooter.
// It hurts on odd frames and can be hit on even ones; only the bomb (which
// scores its points), the left edge or the end of boss parts remove it.
#include <array>

#include "game/bosses/hand_coded_1/arm_chain.h"
#include "game/bosses/hand_coded_1/hand_boss.h"
#include "game/bosses/hand_coded_2/missile_mine.h"
#include "game/core/collision.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/rng.h"
#include "game/core/sounds.h"
#include "game/core/sprite.h"
#include "game/objects/obj_13E4EE.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {

constexpr uint32_t THROWN = 0x13C3AA, DRIFTING = 0x13C43E;

// Mine fields: +6 the throw's frames left, then the bob velocity in 1/256
// pixel a frame; +32 the direction (its low byte a byte angle); +34/+35 the
// bob direction (255 rising) and step; +80/+82 the offset from the parent
// while emerging.
constexpr uint32_t THROW = OBJ_TIMER, BOB = OBJ_TIMER, DIRECTION = 32, DIRECTION_BYTE = 33;
constexpr uint32_t BOB_UP = 34, BOB_STEP = OBJ_AUX, OFFSET_X = 80, OFFSET_Y = 82;

constexpr uint32_t EMERGE_LIST = 0x13C5C0, DRIFT_LIST = 0x13C5D4, MINE_FRAME = 0x03BB5C;
constexpr uint16_t POINTS = 1000, HIT_POINTS = 20, ATTACK = 1;
constexpr uint8_t NO_DAMAGE = 0x02, Y_FLIP = 0x02;
constexpr int16_t THROW_FRAMES = 30;
constexpr int16_t KNOCK_SPEED = 10;
constexpr int16_t BOB_MAX = 384, BOB_STEP_MIN = 16;
constexpr uint32_t DRIFT_LEFT = 0x8000;
constexpr int16_t LEFT_EDGE = -47;
constexpr uint8_t HIT_BY_SHOT = 1;

struct box_t {
    int16_t left, right, top, bottom;
};
constexpr box_t THROWN_BOX{11, 20, 11, 20}, HAZARD_BOX{12, 35, 12, 35}, TARGET_BOX{19, 28, 19, 28};

constexpr uint32_t DEBRIS_KIND = 2;

void set_box(native_ctx_t* c, uint32_t m, const box_t& b) {
    wr16(c, m + OBJ_BOX_LEFT, uint16_t(b.left));
    wr16(c, m + OBJ_BOX_RIGHT, uint16_t(b.right));
    wr16(c, m + OBJ_BOX_TOP, uint16_t(b.top));
    wr16(c, m + OBJ_BOX_BOTTOM, uint16_t(b.bottom));
}

// Boss parts and shots told to end: debris sized by the mine's frame.
bool burst(native_ctx_t* c, native_regs_t* r, uint32_t m) {
    if (!HandBoss_Shutdown(c)) return false;
    r->d[0] = Obj_Spawn(c, m, OBJ_STATE_FRAGMENT, ENEMY_GROUP_FIRST, GROUP_PAIR, Obj_13E4D0(c, m, DEBRIS_KIND));
    Sound_PlayHooked(c, SOUND_DESTROYED);
    Obj_Free(c, m);
    return true;
}

// Taken by the bomb's vortex, which scores its points; the colour stays.
bool captured(native_ctx_t* c, uint32_t m, int* out) {
    if (!Obj_InVortex(c, m)) return false;
    Score_AddCurrent(c, rd16(c, m + BOSS_OBJ_SCORE));
    *out = Obj_ExplodeTick(c, m) < 0 ? -1 : 0;
    return true;
}

}  // namespace

int Fn_13C2D4(native_ctx_t* c, native_regs_t* r) {
    const uint32_t m = r->a[0];
    if (Obj_AnimFrameStep(c, m, EMERGE_LIST) < 0) return -1;
    const uint32_t parent = rd32(c, m + OBJ_PARENT);
    const int16_t px = s16at(c, parent + OBJ_X), py = s16at(c, parent + OBJ_Y);
    if (s16at(c, EMERGE_LIST + uint32_t(int32_t(s16at(c, m + OBJ_ANIM_LIST)))) >= 0) {
        // Opening out of the parent, flipped to face the way it will go.
        wr16(c, m + OBJ_X, uint16_t(px + s16at(c, m + OFFSET_X) - 8));
        int16_t dy = s16at(c, m + OFFSET_Y);
        if (rd8(c, m + DIRECTION_BYTE) & 0x80) {
            dy = int16_t(dy - 16 * rd16(c, rd32(c, m + OBJ_FRAME)));
            wr8(c, m + OBJ_FLIP, 0);
        } else {
            wr8(c, m + OBJ_FLIP, Y_FLIP);
        }
        wr16(c, m + OBJ_Y, uint16_t(py + dy));
        return Obj_DrawSprite_Regs(c, r, m) < 0 ? -1 : 0;
    }
    wr8(c, m + OBJ_FLIP, 0);
    wr16(c, m + BOSS_OBJ_SCORE, POINTS);
    wr8(c, m + OBJ_BASE_COLOUR, 0);
    wr16(c, m + OBJ_X, uint16_t(px + s16at(c, m + OFFSET_X) - 16));
    wr16(c, m + OBJ_Y, uint16_t(py + s16at(c, m + OFFSET_Y) - 16));
    set_box(c, m, THROWN_BOX);
    wr16(c, m + OBJ_ATTACK, ATTACK);
    wr16(c, m + OBJ_HP, HIT_POINTS);
    wr8(c, m + OBJ_COLL_FLAGS, rd8(c, m + OBJ_COLL_FLAGS) | NO_DAMAGE);
    wr32(c, m + OBJ_FRAME, MINE_FRAME);
    wr16(c, m + THROW, uint16_t(THROW_FRAMES));
    Obj_SetState(c, m, THROWN);
    return 0;
}

// Thrown out, slowing from speed 7 to a stop over 30 frames; then the bob
// gets a random direction and step.
int Fn_13C3AA(native_ctx_t* c, native_regs_t* r) {
    const uint32_t m = r->a[0];
    if (burst(c, r, m)) return 0;
    int out;
    if (captured(c, m, &out)) return out;
    wr16(c, m + OBJ_SPEED, uint16_t(rd16(c, m + THROW) >> 2));
    ArmChain_Move(c, r, m, rd8(c, m + DIRECTION_BYTE));
    if (Obj_DrawSprite_Regs(c, r, m) < 0) return -1;
    Coll_AddEnemyHazard_Regs(c, r, m);
    if (!Timer_WasAtMostOne(c, m + OBJ_TIMER)) return 0;
    wr16(c, m + OBJ_ANIM_LIST, 0);
    wr16(c, m + OBJ_ANIM_TIMER, 0);
    wr8(c, m + OBJ_FLIP, 0);
    wr8(c, m + OBJ_HIT_BY, 0);
    wr16(c, m + OBJ_SPEED, 0);
    Rng_Next(c);
    const uint32_t seed = rd32(c, RAM_RNG_SEED);
    wr8(c, m + BOB_UP, (seed & 0x8000) ? 0xFF : 0);
    wr8(c, m + BOB_STEP, uint8_t(BOB_STEP_MIN + ((seed >> 16) & 15)));
    wr16(c, m + BOB, 0);
    add_word(c, m + OBJ_X, -8);
    add_word(c, m + OBJ_Y, -8);
    Obj_SetState(c, m, DRIFTING);
    return 0;
}

int Fn_13C43E(native_ctx_t* c, native_regs_t* r) {
    const uint32_t m = r->a[0];
    if (burst(c, r, m)) return 0;
    if (Obj_Animate(c, m, DRIFT_LIST) < 0) return -1;
    int out;
    if (captured(c, m, &out)) return out;
    // A player shot pushes it straight away from the player who fired; the
    // direction word keeps the cursor's high byte above the angle.
    if (rd8(c, m + OBJ_HIT_BY) == HIT_BY_SHOT) {
        wr8(c, m + OBJ_HIT_BY, 0);
        wr16(c, m + OBJ_SPEED, uint16_t(KNOCK_SPEED));
        const uint32_t shooter = rd32(c, rd32(c, m + OBJ_HIT_PARTNER) + OBJ_PARENT);
        const uint8_t away = uint8_t(Obj_0CC3C6(c, m, shooter) - 128);
        wr16(c, m + DIRECTION, uint16_t(rd8(c, m + OBJ_ANIM_LIST) << 8 | away));
    }
    int16_t speed = s16at(c, m + OBJ_SPEED);
    if (speed > 0) wr16(c, m + OBJ_SPEED, uint16_t(--speed));
    const uint32_t dir = rd16(c, m + DIRECTION);
    add_long(c, m + OBJ_X, uint32_t(speed * s16at(c, ROM_COSINE + 2 * dir)));
    add_long(c, m + OBJ_Y, uint32_t(speed * s16at(c, ROM_SINE + 2 * dir)));
    // The bob swings between -384 and 384 by its step a frame.
    int16_t bob = s16at(c, m + BOB);
    const int16_t step = rd8(c, m + BOB_STEP);
    if (rd8(c, m + BOB_UP)) {
        bob = int16_t(bob - step);
        if (bob < -(BOB_MAX - 1)) {
            bob = int16_t(-BOB_MAX);
            wr8(c, m + BOB_UP, 0);
        }
    } else {
        bob = int16_t(bob + step);
        if (bob >= BOB_MAX) {
            bob = BOB_MAX;
            wr8(c, m + BOB_UP, 0xFF);
        }
    }
    wr16(c, m + BOB, uint16_t(bob));
    add_long(c, m + OBJ_X, 0u - DRIFT_LEFT);
    add_long(c, m + OBJ_Y, uint32_t(int32_t(bob) * 256));
    if (Obj_DrawSprite_Regs(c, r, m) < 0) return -1;
    // Hurts on odd frames, can be hit on even ones, each with its own box.
    if (rd8(c, RAM_GAME_FRAME + 1) & 1) {
        set_box(c, m, HAZARD_BOX);
        Coll_AddHazard(c, m);
    } else {
        set_box(c, m, TARGET_BOX);
        Coll_AddTarget(c, m);
    }
    if (s16at(c, m + OBJ_X) < LEFT_EDGE) Obj_Free(c, m);
    return 0;
}

// ---- rows -----------------------------------------------------------------------------------------

TQ_WRAP_FN(13C2D4)
TQ_WRAP_FN(13C3AA)
TQ_WRAP_FN(13C43E)

namespace {

constexpr native_entry_t ROWS[] = {TQ_ROW_FN(13C2D4), TQ_ROW_FN(13C3AA), TQ_ROW_FN(13C43E)};

}  // namespace

const tq_native_group_t tq_rows_fn_13C2D4 = {"fn_13C2D4", TQ_SUB_HAND_CODED_2, ROWS, std::size(ROWS), nullptr, 0};
