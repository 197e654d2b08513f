// The homing missile. It first plays its launch frames in place, then flies
// off along its launch direction, slowing down while its nose turns toward
// the target with a turn rate that grows every frame; once it has stopped it
// flies along its nose, speeding up, at a fixed small turn rate. Destroyed,
// or when boss parts and shots are told to end, it becomes the shared debris.
#include <array>

#include "game/bosses/hand_coded_1/arm_chain.h"
#include "game/bosses/hand_coded_1/hand_boss.h"
#include "game/bosses/hand_coded_2/fn_13BD74.h"
#include "game/bosses/hand_coded_2/missile_mine.h"
#include "game/core/collision.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/sprite.h"
#include "game/objects/obj_0CCCA2.h"
#include "game/objects/objects_rom.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {

constexpr uint32_t FLIGHT = 0x13BDBC;

// Missile fields: +6 the launch frames, then the flight clock; +12 the
// launch frame cursor, then the target; +32 the nose and +60 the flight
// direction (word angles); +34 the turn rate; +58 the frame counter.
constexpr uint32_t CLOCK = OBJ_TIMER, CURSOR = OBJ_PARAM, TARGET = OBJ_PARAM, NOSE = 32, TURN = 34;
constexpr uint32_t FLIGHT_DIR = 60, FRAME_COUNT = 58, ANIM_TIMER = 62;
constexpr int16_t FLIGHT_CLOCK = 40, TURN_GROWTH = 51, TURN_LATE = 128;
constexpr int16_t LAUNCH_SHIFT = 8;

// s16 x min, x max, y min, y max.
// A long naming {u16 sound, then the debris record}.

// Into the shared debris state, which flies on along the nose's byte angle.
int debris(native_ctx_t* c, uint32_t m) {
    wr16(c, m + NOSE, rd8(c, m + NOSE));
    const uint32_t p = rd32(c, ROM_DEATH_EFFECTS + 8);
    const int16_t sound = s16at(c, p);
    if (sound) Sound_PlayHooked(c, sound);
    wr32(c, m + OBJ_PARAM, p + 2);
    wr16(c, m + FRAME_COUNT, 0);
    wr16(c, m + ANIM_TIMER, 0);
    wr16(c, m + OBJ_ZOOM, 0);
    wr16(c, m + OBJ_FLIP, 0);
    Obj_SetState(c, m, PROJ_STATE_DEATH);
    return 0;
}

bool inside(native_ctx_t* c, uint32_t m) {
    const int16_t x = s16at(c, m + OBJ_X), y = s16at(c, m + OBJ_Y);
    return x >= s16at(c, ROM_PLAY_AREA) && x <= s16at(c, ROM_PLAY_AREA + 2) && y >= s16at(c, ROM_PLAY_AREA + 4) &&
           y <= s16at(c, ROM_PLAY_AREA + 6);
}

}  // namespace

int Fn_13BD74(native_ctx_t* c, native_regs_t* r) {
    const uint32_t m = r->a[0];
    const uint32_t cursor = rd32(c, m + CURSOR);
    wr32(c, m + OBJ_FRAME, rd32(c, cursor));
    wr32(c, m + CURSOR, cursor + 4);
    if (Obj_DrawSprite_Regs(c, r, m) < 0) return -1;
    if (!Timer_WasAtMostOne(c, m + OBJ_TIMER)) return 0;
    wr32(c, m + TARGET, rd32(c, RAM_TARGET_PLAYER));
    wr16(c, m + FRAME_COUNT, 0);
    wr16(c, m + FLIGHT_DIR, rd16(c, m + NOSE));
    wr16(c, m + OBJ_X, uint16_t(s16at(c, m + OBJ_X) - LAUNCH_SHIFT));
    wr16(c, m + OBJ_Y, uint16_t(s16at(c, m + OBJ_Y) - LAUNCH_SHIFT));
    wr16(c, m + TURN, 0);
    wr16(c, m + CLOCK, uint16_t(FLIGHT_CLOCK));
    Obj_SetState(c, m, FLIGHT);
    return 0;
}

int Fn_13BDBC(native_ctx_t* c, native_regs_t* r) {
    const uint32_t m = r->a[0];
    if (HandBoss_Shutdown(c)) return debris(c, m);
    if (int32_t(rd32(c, m + OBJ_HP)) <= 0) {
        const uint32_t scorer = Obj_0CBDDE(c, m);
        wr32(c, scorer + coll_rec::SCORE, rd32(c, scorer + coll_rec::SCORE) + rd16(c, m + BOSS_OBJ_SCORE));
        return debris(c, m);
    }
    // The nose turns toward the target by at most the turn rate.
    const uint16_t nose = rd16(c, m + NOSE);
    const int16_t turn = s16at(c, m + TURN);
    int16_t d = int16_t(uint16_t(Obj_0CC3C6(c, m, rd32(c, m + TARGET)) << 8) - nose);
    if (d > turn) d = turn;
    if (d < -turn) d = int16_t(-turn);
    const uint16_t now = uint16_t(nose + d);
    wr16(c, m + NOSE, now);
    wr16(c, m + TURN, uint16_t(turn + TURN_GROWTH));
    const int16_t clock = s16at(c, m + CLOCK);
    if (clock <= 0) wr16(c, m + FLIGHT_DIR, now);
    // Eight directions of two frames each; the flip by quadrant.
    const uint16_t k = uint16_t(now + 2048);
    wr8(c, m + OBJ_FLIP, rd8(c, ROM_QUADRANT_FLIP + k / 0x4000) ^ 3);
    const uint16_t count = rd16(c, m + FRAME_COUNT);
    wr32(c, m + OBJ_FRAME, rd32(c, MISSILE_ROM_FRAMES + 4 * (((k >> 11) & 0xE) | ((count >> 1) & 1))));
    wr16(c, m + FRAME_COUNT, uint16_t(count + 1));
    if (Obj_InVortex(c, m)) {
        wr8(c, m + OBJ_COLOUR, rd8(c, m + OBJ_BASE_COLOUR));
        Score_AddCurrent(c, rd16(c, m + BOSS_OBJ_SCORE));
        return Obj_ExplodeTick(c, m) < 0 ? -1 : 0;
    }
    // Slowing to a stop over the clock, then speeding up along the nose.
    if (clock < 0) {
        wr16(c, m + OBJ_SPEED, uint16_t(uint16_t(-clock) >> 1));
        wr16(c, m + TURN, uint16_t(TURN_LATE));
    } else {
        wr16(c, m + OBJ_SPEED, uint16_t(clock >> 2));
    }
    ArmChain_Move(c, r, m, rd8(c, m + FLIGHT_DIR));
    Coll_AddEnemyHazard_Regs(c, r, m);
    Obj_11C32C(c, m);
    if (Obj_DrawSprite_Regs(c, r, m) < 0) return -1;
    if (inside(c, m))
        wr16(c, m + CLOCK, uint16_t(clock - 1));
    else
        Obj_Free(c, m);
    return 0;
}

// ---- rows -----------------------------------------------------------------------------------------

TQ_WRAP_FN(13BD74)
TQ_WRAP_FN(13BDBC)

namespace {

constexpr native_entry_t ROWS[] = {TQ_ROW_FN(13BD74), TQ_ROW_FN(13BDBC)};

}  // namespace

const tq_native_group_t tq_rows_fn_13BD74 = {"fn_13BD74", TQ_SUB_HAND_CODED_2, ROWS, std::size(ROWS), nullptr, 0};
