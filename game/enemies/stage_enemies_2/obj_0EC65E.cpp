// Type 43: a leader that releases a member every 20 frames near its own
// position; members fly their script with a wave laid over it while their
// animation entry's data word opens it.
#include "game/core/collision.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/obj_shared.h"
#include "game/core/sprite.h"
#include "game/enemies/stage_enemies_1/enemy_common.h"
#include "game/enemies/stage_enemies_2/obj_0EC65E.h"
#include "game/enemies/stage_enemies_2/wave_formations.h"
#include "game/objects/obj_0DC076.h"
#include "native/vqmem_shim.h"

namespace {

// Flies a group's members along a script and supplies the wave helpers that another formation also
// calls. In the member tick OBJ_POS_X and OBJ_POS_Y hold the scripted path and OBJ_X and OBJ_Y the
// position shown; the path is copied over before Wave_Offset adds its displacement, so the wave
// does not build up from frame to frame. The wave's state is four value-and-rate pairs in the
// block OBJ_PARAM points to. Members go from Wave_Start through the main tick to Wave_MemberDeath,
// Wave_MemberCaught or Enemy_Escape.
constexpr uint8_t PERIOD = 20;
constexpr uint16_t AMPLITUDE_CAP = 50;
constexpr uint32_t POINTS = 200, BONUS = 2000;
constexpr int16_t LEFT_EDGE = -32;

uint16_t hi(uint32_t v) { return uint16_t(v >> 16); }

uint32_t plain(native_ctx_t* c, uint16_t v, uint16_t angle) { return rd32(c, MOVE_DIR_Y1 + 4u * angle) * v; }
// Builds v from fifties and a remainder: 130 takes the second table's entry twice and the first's
// 30 times. The angle indexes longs by degree and must be 0 to 359.
uint32_t split(native_ctx_t* c, uint16_t v, uint16_t angle) {
    return rd32(c, MOVE_DIR_Y1 + 4u * angle) * uint32_t(v % 50) + rd32(c, MOVE_DIR_Y50 + 4u * angle) * uint32_t(v / 50);
}

// Angle pairs wrap once into 0..359 on their integer word.
void step_angle(native_ctx_t* c, uint32_t pair) {
    // 350 plus a rate of 20 gives 370, stored as 10; 5 minus 10 gives -5, stored as 355. There is
    // one correction only, so a rate must stay under a full turn.
    uint32_t v = rd32(c, pair) + rd32(c, pair + WORK_PAIR_RATE);
    if (int32_t(v) < 0) v += 360u << 16;
    else if (s16(v >> 16) > 359) v -= 360u << 16;
    wr32(c, pair, v);
}

// Clamps where the angles wrap: below zero becomes 0, and above the cap only the integer word is
// cut, so 51.25 with a cap of 50 becomes 50.25.
void step_amplitude(native_ctx_t* c, uint32_t pair, uint16_t cap) {
    uint32_t v = rd32(c, pair) + rd32(c, pair + WORK_PAIR_RATE);
    if (int32_t(v) < 0) v = 0;
    else if (hi(v) > cap) v = uint32_t(cap) << 16 | (v & 0xFFFF);
    wr32(c, pair, v);
}

void place_member(native_ctx_t* c, uint32_t leader, uint32_t member) {
    wr32(c, member + OBJ_X, rd32(c, leader + OBJ_X));
    wr32(c, member + OBJ_Y, rd32(c, leader + OBJ_Y));
    for (const uint32_t at : {OBJ_X, OBJ_Y}) {
        // A separate draw for each axis moves the integer word by -32 to 31 pixels.
        const uint32_t r = Obj_Next4Way(c) & 0xFF;
        wr16(c, member + at, uint16_t(rd16(c, member + at) + (r & 0x3F) - 32));
    }
}

}  // namespace

void Wave_Offset(native_ctx_t* c, uint32_t obj, uint16_t amplitude_cap, bool split_all) {
    const uint32_t w = rd32(c, obj + OBJ_PARAM);
    step_angle(c, w + WORK_PAIR0);
    step_amplitude(c, w + WORK_PAIR1, amplitude_cap);
    step_angle(c, w + WORK_PAIR2);
    step_angle(c, w + WORK_PAIR3);
    const uint16_t a = rd16(c, w + WORK_PAIR0), m = rd16(c, w + WORK_PAIR1);
    const uint16_t b = rd16(c, w + WORK_PAIR2), g = rd16(c, w + WORK_PAIR3);
    auto product = split_all ? split : plain;

    // The difference as an angle: a = 10 and b = 350 give -340, then 20.
    int16_t f = s16(uint32_t(a - b));
    if (f < 0) f = int16_t(f + 360);
    const uint16_t h = hi(product(c, m, uint16_t(f)));
    uint16_t j, d;
    // The two halves of the circle take h with opposite signs and directions half a turn apart:
    // with b = 100, d is 370, wrapped to 10, in the first half and 190 in the second.
    if (f <= 179) {
        j = uint16_t(-h);
        d = uint16_t(b + 270);
    } else {
        j = h;
        d = uint16_t(b + 90);
    }
    if (d > 359) d = uint16_t(d - 360);
    const uint16_t k = uint16_t(j + hi(product(c, j, g)));
    wr32(c, obj + OBJ_Y, rd32(c, obj + OBJ_Y) + product(c, m, a) + split(c, k, d));
}

void Wave_MemberDeath(native_ctx_t* c, uint32_t obj, bool destroyed, int16_t offset, int32_t drift_dir) {
    if (destroyed) Obj_0D0E04(c, obj, POINTS);
    const uint32_t blast = Obj_Spawn(c, obj, EXPL_STATE_BREAK_UP_SPREAD, EXPLOSION_GROUP_FIRST, GROUP_PAIR, 0);
    if (blast != OBJ_NONE) {
        wr32(c, blast + OBJ_X, rd32(c, obj + OBJ_X) + (uint32_t(uint16_t(offset)) << 16));
        wr32(c, blast + OBJ_Y, rd32(c, obj + OBJ_Y) + (uint32_t(uint16_t(offset)) << 16));
        // A negative drift_dir gives the blast the member's own heading; otherwise the value is
        // the heading itself, such as 180.
        wr16(c, blast + MOVE_HEADING, drift_dir < 0 ? rd16(c, obj + MOVE_HEADING) : uint16_t(drift_dir));
        wr16(c, blast + MOVE_SPEED, rd16(c, obj + MOVE_SPEED));
    }
    Enemy_MemberDies(c, obj, blast, BONUS);
}

void Wave_Start(native_ctx_t* c, uint32_t obj, uint32_t mover, uint32_t script, uint32_t anim, uint32_t main) {
    Obj_InitMover(c, obj, mover);
    Obj_InitPalette(c, obj);
    Obj_StartScript(c, obj, script);
    Obj_SetAnim(c, obj, anim);
    wr8(c, obj + OBJ_COLL_FLAGS, uint8_t((rd8(c, obj + OBJ_COLL_FLAGS) & 0xF9) | 0x04));
    Obj_SetState(c, obj, main);
}

void Wave_ArmOnRow(native_ctx_t* c, uint32_t obj) {
    const uint8_t flags = rd8(c, obj + OBJ_FLAGS);
    // Adding 64 before the unsigned compare admits rows -64 to 247: -65 wraps to 65535 and fails.
    // The mask 0x7D drops bits 0x80 and 0x02.
    if ((flags & OBJ_FL_WAIT_ONSCREEN) && uint16_t(rd16(c, obj + OBJ_POS_Y) + 64) <= 311)
        wr8(c, obj + OBJ_FLAGS, uint8_t((flags & 0x7D) | OBJ_FL_STEP_DONE));
}

int Wave_MemberCaught(native_ctx_t* c, uint32_t obj) {
    wr8(c, obj + OBJ_COLOUR, rd8(c, obj + OBJ_BASE_COLOUR));
    return Enemy_MemberCaught(c, obj, POINTS, BONUS);
}

int Obj_EC65E_Tick(native_ctx_t* c, uint32_t obj) {
    Enemy_LeaderTick(c, obj, WAVY_MEMBER_START, PERIOD, place_member);
    return 0;
}

int Obj_EC6FC_Tick(native_ctx_t* c, uint32_t obj) {
    Wave_Start(c, obj, ROM_MOVER_0EC8EE, WAVY_SCRIPT, WAVY_ANIM, WAVE_STATE_MEMBER);
    return 0;
}

int Obj_EC734_Tick(native_ctx_t* c, uint32_t obj) {
    if (Obj_InVortex(c, obj)) return Wave_MemberCaught(c, obj);
    const bool destroyed = int32_t(rd32(c, obj + OBJ_HP)) <= 0;
    if (destroyed || Enemy_ClearAll(c)) {
        Wave_MemberDeath(c, obj, destroyed, 15, 180);
        return 0;
    }
    wr32(c, obj + OBJ_POS_Y, rd32(c, obj + OBJ_POS_Y) - rd32(c, RAM_SCROLL_VEL_Y));
    if (Enemy_StepScript(c, nullptr, obj, ROM_MOVER_0EC8EE) < 0) return -1;
    if (s16at(c, obj + OBJ_POS_X) < LEFT_EDGE) {
        Enemy_Escape(c, obj, 1);
        return 0;
    }
    wr32(c, obj + OBJ_X, rd32(c, obj + OBJ_POS_X));
    wr32(c, obj + OBJ_Y, rd32(c, obj + OBJ_POS_Y));
    // While the word is 0 the pairs are not stepped either, so the wave resumes at the phase where
    // it stopped.
    if (rd16(c, obj + OBJ_FIRE_POINT) != 0) Wave_Offset(c, obj, AMPLITUDE_CAP, false);
    Obj_StepScript(c, obj);
    Coll_AddEnemyHazard(c, obj);
    Obj_BlinkColour(c, obj);
    return Obj_DrawSprite(c, obj);
}
