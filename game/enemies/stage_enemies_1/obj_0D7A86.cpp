// The terrain crawler: creeps along the ground toward its facing side,
// probing the terrain ahead at foot level. A wall right ahead brakes it and
// sends it up or down, whichever way is open; one a little further only
// slows it. With nothing ahead it cruises for its timer's length, then fires
// now and then and bobs while it hovers near its target object.
#include "game/core/collision.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_pool.h"
#include "game/core/rng.h"
#include "game/core/sprite.h"
#include "game/enemies/stage_enemies_1/enemy_common.h"
#include "game/enemies/stage_enemies_1/stat_record.h"
#include "game/enemies/stage_enemies_1/swarm_launchers.h"
#include "game/objects/obj_0D901A.h"
#include "native/vqmem_shim.h"

namespace {

constexpr uint32_t CRAWLER_END = 0x0D7C66;

enum : uint32_t {
    C_CRUISE = OBJ_TIMER,  // s16 frames of cruising left
    C_FACING = 28,     // bit 0: facing right
    C_TARGET = 80,     // u32 object it hovers near
    C_VEL_X = 84,      // s32 16.16
    C_VEL_Y = 88,
    C_BOB = 92,        // s16, bit 0: rising
};

constexpr int32_t ONE = 0x10000;
constexpr int16_t FOOT = 38;
constexpr int16_t PROBES_RIGHT[3] = {40, 48, 56};
constexpr int16_t PROBES_LEFT[3] = {-8, -16, -24};
constexpr int16_t SEARCH_COLUMN = 16;
constexpr int16_t SEARCH_STEP = 8;
constexpr int16_t LOWEST_ROW = 232;
// Inside the screen the search ends by row 30; only a foot level near the
// end of the word range gets this far.
constexpr int SEARCH_CAP = 64;
constexpr int16_t BOB_STEP = 546, BOB_LIMIT = 16383;
constexpr uint16_t HOVER_REACH = 120;
constexpr int16_t HOVER_OFFSET = 68;

// v += (target - v) >> shift, in 16.16.
void approach(native_ctx_t* c, uint32_t at, int32_t target, int shift) {
    const int32_t v = int32_t(rd32(c, at));
    wr32(c, at, uint32_t(v + (int32_t(uint32_t(target) - uint32_t(v)) >> shift)));
}

void cruise(native_ctx_t* c, uint32_t obj, bool right) {
    approach(c, obj + C_VEL_X, right ? 3 * ONE : -3 * ONE, 2);
    approach(c, obj + C_VEL_Y, 0, 3);
}

// The open side above or below a wall: up first, then down, one row of cells
// further each time. -1 when the cap is reached.
int open_side(native_ctx_t* c, uint16_t column, int16_t foot, int32_t* target) {
    for (int k = 1; k <= SEARCH_CAP; k++) {
        const int16_t up = s16(uint32_t(foot - SEARCH_STEP * k));
        if (up < 0 || Terrain_TestPoint(c, column, uint16_t(up))) {
            *target = 3 * ONE;
            return 0;
        }
        const int16_t down = s16(uint32_t(foot + SEARCH_STEP * k));
        if (down > LOWEST_ROW || Terrain_TestPoint(c, column, uint16_t(down))) {
            *target = -3 * ONE;
            return 0;
        }
    }
    return -1;
}

// Fires on frames that are multiples of a divisor that falls with the rank;
// a divisor of 0 fires every frame, and a rank word above 384 wraps it large.
void fire(native_ctx_t* c, uint32_t obj, bool right) {
    const uint32_t divisor = (uint32_t(uint16_t(384 - rd16(c, RAM_RANK_WORD))) * 5) >> 7;
    if (divisor != 0 && rd16(c, RAM_GAME_FRAME) % divisor != 0) return;
    const uint32_t draw = Rng_Next(c);  // its low word is the new seed's high word
    const uint32_t u = ((draw >> 8) & 31) << 8;
    const uint32_t param = right ? 0x121D0000 | ((u - 0x1000) & 0xFFFF) : 0x0D1D0000 | (u + 0x7000);
    Obj_Spawn(c, obj, SHOT_STATE_AT_PARENT, SHOT_GROUP_FIRST, GROUP_PAIR, param);
}

}  // namespace

// The bob turns at either limit; the position takes the word it had before
// the step, with the new direction in its bit 0.
void Crawler_Bob(native_ctx_t* c, uint32_t obj) {
    const uint16_t before = rd16(c, obj + C_BOB);
    const bool rising = before & 1;
    const uint16_t after = uint16_t(rising ? before + BOB_STEP : before - BOB_STEP);
    bool dir = rising;
    if (rising && s16(after) > BOB_LIMIT) dir = false;
    if (!rising && s16(after) < -BOB_LIMIT) dir = true;
    wr16(c, obj + C_BOB, uint16_t((after & ~1u) | dir));
    wr32(c, obj + OBJ_Y, rd32(c, obj + OBJ_Y) + ext_l((before & ~1u) | dir));
}

namespace {

int steer(native_ctx_t* c, uint32_t obj) {
    const bool right = rd8(c, obj + C_FACING) & 1;
    const uint16_t x = rd16(c, obj + OBJ_X);
    const int16_t foot = s16(rd16(c, obj + OBJ_Y) + FOOT);
    const int16_t* probes = right ? PROBES_RIGHT : PROBES_LEFT;
    int hit = 3;
    for (int k = 0; k < 3 && hit == 3; k++)
        if (Terrain_TestPoint(c, uint16_t(x + probes[k]), uint16_t(foot))) hit = k;

    switch (hit) {
    case 0: {
        approach(c, obj + C_VEL_X, 0, 2);
        int32_t target;
        if (open_side(c, uint16_t(x + SEARCH_COLUMN), foot, &target) < 0) return -1;
        approach(c, obj + C_VEL_Y, target, 3);
        return 0;
    }
    case 1: approach(c, obj + C_VEL_X, right ? ONE : -ONE, 2); return 0;
    case 2: approach(c, obj + C_VEL_X, right ? 2 * ONE : -2 * ONE, 2); return 0;
    default: break;
    }

    const int16_t left = s16(rd16(c, obj + C_CRUISE) - 1u);
    wr16(c, obj + C_CRUISE, uint16_t(left));
    if (left > 0) {
        cruise(c, obj, right);
        return 0;
    }
    int16_t tested;
    if (Swarm_CentreOnScreen(c, obj, &tested)) fire(c, obj, right);
    const uint32_t target = rd32(c, obj + C_TARGET);
    if (uint16_t(rd16(c, target + OBJ_X) + HOVER_OFFSET - x) <= HOVER_REACH) {
        Crawler_Bob(c, obj);
        approach(c, obj + C_VEL_X, 0, 2);
        approach(c, obj + C_VEL_Y, 0, 3);
    } else {
        cruise(c, obj, right);
    }
    return 0;
}

}  // namespace

int Obj_D7A86_Tick(native_ctx_t* c, uint32_t obj) {
    if (int32_t(rd32(c, obj + OBJ_HP)) <= 0) {
        Stat_CreditKiller(c, obj);
        Stat_EndPath(c, obj, CRAWLER_END);
        return 0;
    }
    if (Enemy_ClearAll(c)) {
        Stat_EndPath(c, obj, CRAWLER_END);
        return 0;
    }
    if (Obj_InVortex(c, obj)) return Stat_VortexCatch(c, obj);

    wr32(c, obj + OBJ_X, rd32(c, obj + OBJ_X) + rd32(c, obj + C_VEL_X));
    wr32(c, obj + OBJ_Y, rd32(c, obj + OBJ_Y) + rd32(c, obj + C_VEL_Y));
    Obj_SubScrollVel(c, obj);
    Coll_AddEnemyHazard(c, obj);
    Obj_BlinkColour(c, obj);
    if (Obj_DrawSprite(c, obj) < 0) return -1;
    if (steer(c, obj) < 0) return -1;

    const bool right = rd8(c, obj + C_FACING) & 1;
    const int16_t x = s16at(c, obj + OBJ_X);
    if (right ? x > 319 : x < -31) Obj_Free(c, obj);
    return 0;
}

// The 68k pushes the object as Obj_Free's argument and takes it off again.
int Fn_0D7C66(native_ctx_t* c, native_regs_t* r) {
    wr32(c, r->a[7] - 4, r->a[0]);
    Obj_Free(c, r->a[0]);
    return 0;
}
