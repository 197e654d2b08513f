// The waypoint flyer: steers to its goal point while braking, hovers there
// bobbing with a flame attached, then runs off in a random upward-or-downward
// heading, speeding up and firing aimed shots while no player is close.
#include <array>

#include "game/core/collision.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_pool.h"
#include "game/core/rng.h"
#include "game/core/sprite.h"
#include "game/enemies/stage_enemies_1/enemy_common.h"
#include "game/enemies/stage_enemies_1/gunner_flyers.h"
#include "game/enemies/stage_enemies_1/obj_0D7306.h"
#include "game/enemies/stage_enemies_1/stat_steps.h"
#include "game/enemies/stage_enemies_1/swarm_launchers.h"
#include "game/objects/obj_0CD504.h"
#include "game/objects/obj_0CDDA6.h"
#include "game/objects/obj_0D901A.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {

// The end state; its tick frees the flame along with the flyer.
constexpr uint32_t FLYER_END = 0x0D7570;
constexpr uint32_t LIST_RUN = 0x0D7614;
constexpr uint32_t FLAME_PARAM = 0x0D1E00FF;
constexpr uint32_t RUN_SHOT = 0x02240000;  // x offset 2, y offset 36
// The same offset as in RUN_SHOT, so the aim is taken from the point where the shot appears.
// Change both together.
constexpr int16_t MUZZLE_X = 2, MUZZLE_Y = 36;

enum : uint32_t {
    W_HOVER = OBJ_TIMER,  // s16 hover frames left
    W_GOAL_X = 68,     // s16 pixel
    W_GOAL_Y = 72,
    W_ATTACHED = 80,   // u32 the flame, or 0xFFFFFFFF
    W_TURN_STEP = 96,  // s16
    W_SPEED = 98,      // s16 1/256 pixel
};

// One field sets all the handling: doubled it limits the turn on approach, a quarter of it is the
// braking and half of it the acceleration of the run.
int16_t turn_step(native_ctx_t* c, uint32_t obj) { return s16at(c, obj + W_TURN_STEP); }

// The rhythm halves as the rank word climbs to 384; from there it fires
// every frame.
bool fire_due(native_ctx_t* c) {
    // The divisor is 6 at rank 0, 3 at 192 and 1 at 320. Above 320 it is 0, which must be caught
    // before the modulo. A rank above 384 wraps to a large divisor, 1023 at 385.
    const uint16_t k = uint16_t(384u - rd16(c, RAM_RANK_WORD)) >> 6;
    return k == 0 || rd16(c, RAM_GAME_FRAME) % k == 0;
}

void fire(native_ctx_t* c, uint32_t obj) {
    // Without a target the shot goes roughly left: the random part below spreads 0x7000 over
    // 0x7000 to 0x8F00, around 0x8000.
    uint16_t aim = 0x7000;
    const uint32_t target = rd32(c, RAM_TARGET_PLAYER);
    if (target != 0) {
        const int16_t dx = s16(Flyer_BoxCentre(c, target, false) - MUZZLE_X - rd16(c, obj + OBJ_X));
        const int16_t dy = s16(Flyer_BoxCentre(c, target, true) - MUZZLE_Y - rd16(c, obj + OBJ_Y));
        // Taking off 0x1000 centres the random part, 0 to 0x1F00, on the target, so a shot strays
        // by about 22 degrees at most either way.
        aim = uint16_t(Obj_Atan2(c, dx, dy) * 256 - 0x1000);
    }
    const uint32_t draw = Rng_Next(c);  // its low word is the new seed's high word
    Obj_Spawn(c, obj, SHOT_STATE_AT_PARENT, SHOT_GROUP_FIRST, GROUP_PAIR,
              RUN_SHOT + uint16_t(aim + (draw & 0x1F00)));
}

int end_work(native_ctx_t* c, uint32_t obj) {
    const uint32_t flame = rd32(c, obj + W_ATTACHED);
    // The sign test skips the 0xFFFFFFFF mark and zero. The parent test leaves alone an object
    // that no longer belongs to this flyer.
    if (int32_t(flame) > 0 && rd32(c, flame + OBJ_PARENT) == obj) Obj_Free(c, flame);
    Obj_Free(c, obj);
    return 0;
}

}  // namespace

// Turns the heading towards (dx, dy) by at most limit. The 16-bit difference picks the shorter way
// round: from 0xF000 to 0x1000 it is +0x2000, so a limit of 0x200 gives 0xF200.
void Flyer_Steer(native_ctx_t* c, uint32_t obj, int16_t dx, int16_t dy, int16_t limit) {
    const uint16_t angle = rd16(c, obj + OBJ_ANGLE);
    int16_t u = s16(Obj_Atan2(c, dx, dy) * 256 - angle);
    if (u > limit) u = limit;
    if (u < -limit) u = s16(-limit);
    wr16(c, obj + OBJ_ANGLE, uint16_t(angle + u));
}

// The speed's high byte is the speed word asr 8.
void Flyer_Move(native_ctx_t* c, uint32_t obj) {
    // OBJ_SPEED must be set before the move. The fraction stays in W_SPEED, so small changes still
    // add up: 1024 to 1279 all move at 4.
    wr16(c, obj + OBJ_SPEED, uint16_t(s16at(c, obj + W_SPEED) >> 8));
    Obj_MoveByAngle(c, obj, rd8(c, obj + OBJ_ANGLE));
}

int Flyer_Shown(native_ctx_t* c, uint32_t obj) {
    Obj_0D0DC2(c, obj);
    Obj_BlinkColour(c, obj);
    return Obj_DrawSprite(c, obj);
}

// Halves the sum of the two box edges and adds it to the pixel position: edges 8 and 40 at
// position 100 give 124. It serves for the player as well as for enemies.
int16_t Flyer_BoxCentre(native_ctx_t* c, uint32_t obj, bool y) {
    const uint32_t pos = y ? OBJ_Y : OBJ_X, box = y ? OBJ_BOX_TOP : OBJ_BOX_LEFT;
    return s16(rd16(c, obj + pos) + ext_l(s16(rd16(c, obj + box) + rd16(c, obj + box + 2)) >> 1));
}

int Obj_D7306_Tick(native_ctx_t* c, uint32_t obj) {
    if (Stat_EndIfDead(c, obj, FLYER_END)) return 0;
    int result;
    if (Stat_CatchIfVortex(c, obj, 0, &result)) return result;
    const int16_t gx = s16at(c, obj + W_GOAL_X), gy = s16at(c, obj + W_GOAL_Y);
    const uint16_t x = rd16(c, obj + OBJ_X), y = rd16(c, obj + OBJ_Y);
    Flyer_Steer(c, obj, s16(gx - x), s16(gy - y), s16(2 * turn_step(c, obj)));
    Flyer_Move(c, obj);
    if (Flyer_Shown(c, obj) < 0) return -1;
    const int16_t speed = s16at(c, obj + W_SPEED);
    // Braking stops once the speed is 1024 or less, so the flyer keeps enough speed to reach its
    // goal.
    if (speed > 1024) wr16(c, obj + W_SPEED, uint16_t(speed - (turn_step(c, obj) >> 2)));
    // The position is read again because Flyer_Move has changed it.
    const uint16_t px = rd16(c, obj + OBJ_X), py = rd16(c, obj + OBJ_Y);
    // Arrival means within 8 pixels of the goal on both axes; the unsigned compare covers both
    // sides.
    if (uint16_t(gx + 8 - px) <= 16 && uint16_t(gy - py + 8) <= 16) {
        wr32(c, obj + W_ATTACHED,
             Obj_Spawn(c, obj, BEAM_STATE_START, ENEMY_GROUP_FIRST, GROUP_PAIR, FLAME_PARAM));
        wr16(c, obj + W_HOVER, 110);
        Obj_SetState(c, obj, FLYER_STATE_HOVER);
    } else {
        Obj_SetState(c, obj, FLYER_STATE_APPROACH);
    }
    return 0;
}

int Obj_D740E_Tick(native_ctx_t* c, uint32_t obj) {
    if (Stat_EndIfDead(c, obj, FLYER_END)) return 0;
    int result;
    if (Stat_CatchIfVortex(c, obj, 0, &result)) return result;
    // Crawler_Bob keeps its phase in the word at offset 92 of the object, so the flyer's own
    // fields must stay clear of it.
    Crawler_Bob(c, obj);
    if (Flyer_Shown(c, obj) < 0) return -1;
    const int16_t left = s16(rd16(c, obj + W_HOVER) - 1u);
    wr16(c, obj + W_HOVER, uint16_t(left));
    if (left > 0) {
        Obj_SetState(c, obj, FLYER_STATE_HOVER);
        return 0;
    }
    // The run starts from rest and builds its speed up in the next state.
    wr16(c, obj + W_SPEED, 0);
    const uint32_t draw = Rng_Next(c);
    // Gives -0x2000 to 0x1FFF, a heading within 45 degrees of straight right.
    wr16(c, obj + OBJ_ANGLE, uint16_t((draw & 0x3FFF) - 0x2000));
    Obj_SetState(c, obj, FLYER_STATE_RUN);
    return 0;
}

int Obj_D747E_Tick(native_ctx_t* c, uint32_t obj) {
    if (Stat_EndIfDead(c, obj, FLYER_END)) return 0;
    int result;
    if (Stat_CatchIfVortex(c, obj, 0, &result)) return result;
    if (Obj_AnimFrameStep(c, obj, LIST_RUN) < 0) return -1;
    if (Stat_ListEnded(c, obj, LIST_RUN)) {
        const uint8_t flip = rd8(c, obj + OBJ_FLIP);
        // The frame is set only while the flip bit is still clear, so the turn happens once.
        if (!(flip & 1)) wr32(c, obj + OBJ_FRAME, ROM_FRAME_TURNED);
        wr8(c, obj + OBJ_FLIP, uint8_t(flip | 1));
    }
    Flyer_Move(c, obj);
    wr16(c, obj + W_SPEED, uint16_t(rd16(c, obj + W_SPEED) + uint32_t(turn_step(c, obj) >> 1)));
    const int near = Swarm_PlayerNear(c, obj);
    if (near < 0) return -1;  // a player count past the list's two records
    int16_t tested;
    // The random generator advances only when a shot is really fired, so the order of these tests
    // affects later draws.
    if (!near && Swarm_CentreOnScreen(c, obj, &tested) && fire_due(c)) fire(c, obj);
    if (Flyer_Shown(c, obj) < 0) return -1;
    // Only the right edge is tested, since the run's heading always leads there.
    if (s16at(c, obj + OBJ_X) > 320) return end_work(c, obj);
    Obj_SetState(c, obj, FLYER_STATE_RUN);
    return 0;
}

int Obj_D7570_Tick(native_ctx_t* c, uint32_t obj) { return end_work(c, obj); }

TQ_WRAP_OBJ(0D7306, Obj_D7306_Tick)
TQ_WRAP_OBJ(0D740E, Obj_D740E_Tick)
TQ_WRAP_OBJ(0D747E, Obj_D747E_Tick)
TQ_WRAP_OBJ(0D7570, Obj_D7570_Tick)

namespace {
constexpr native_entry_t ROWS[] = {TQ_ROW_OBJ(0D7306), TQ_ROW_OBJ(0D740E), TQ_ROW_OBJ(0D747E), TQ_ROW_OBJ(0D7570)};
}  // namespace

const tq_native_group_t tq_rows_obj_0D7306 = {"obj_0D7306", TQ_SUB_STAGE_ENEMIES_1, ROWS, std::size(ROWS), nullptr, 0};
