// The escort flyer of the boss 0x12CB72: a small shootable enemy that flies
// along a fixed direction, slowing to a cruise, is pushed left while the
// boss's command bit asks for it, and leaves at the left edge. Shot down it
// pays the shooter and explodes; the bomb's vortex takes it and pays the
// bomber. Register form, A0 = the flyer; its set-up runs as 68k code.
#include <array>

#include "game/bosses/hand_coded_1/hand_boss.h"
#include "game/bosses/hand_coded_2/boss_12CB72.h"
#include "game/bosses/hand_coded_2/fn_1318F2.h"
#include "game/core/collision.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/sprite.h"
#include "game/objects/obj_0CCCA2.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {

constexpr const hand_boss_state_t& HB = RAM_HAND_BOSS;

constexpr uint32_t ROM_EXPLOSION = ROM_DEATH_EFFECTS + 8;  // long naming {u16 sound, explosion data}

enum : uint32_t { DIRECTION = 32, DRIFT = 34 };
constexpr uint8_t CMD0_PUSH_LEFT = 0x01;
constexpr int16_t CRUISE = 2;
constexpr uint32_t DRIFT_SCALE = 64;
constexpr uint16_t EXPLODE_DIRECTION = 128;
constexpr int16_t LEFT_EDGE = -15;

// The routine loads a word into D0 and adds or scales the whole register:
// its high word comes along as the caller left it.
uint32_t with_d0_high(const native_regs_t* r, uint16_t low) { return (r->d[0] & 0xFFFF0000) | low; }

void pay(native_ctx_t* c, uint32_t player, uint32_t points) {
    const uint32_t score = player + coll_rec::SCORE;
    wr32(c, score, rd32(c, score) + points);
}

int explode(native_ctx_t* c, uint32_t f) {
    wr16(c, f + DIRECTION, EXPLODE_DIRECTION);
    const uint32_t rec = rd32(c, ROM_EXPLOSION);
    if (const int16_t sound = s16at(c, rec)) Sound_PlayHooked(c, sound);
    wr32(c, f + OBJ_PARAM, rec + 2);
    wr16(c, f + OBJ_ANIM_LIST, 0);
    wr16(c, f + OBJ_ANIM_TIMER, 0);
    wr16(c, f + OBJ_ZOOM, 0);
    wr16(c, f + OBJ_FLIP, 0);
    Obj_SetState(c, f, PROJ_STATE_DEATH);
    return 0;
}

}  // namespace

int Fn_1318F2(native_ctx_t* c, native_regs_t* r) {
    const uint32_t f = r->a[0];
    if (HandBoss_Shutdown(c)) return explode(c, f);
    const uint32_t points = with_d0_high(r, rd16(c, f + BOSS_OBJ_SCORE));
    if (int32_t(rd32(c, f + OBJ_HP)) <= 0) {
        pay(c, Obj_0CBDDE(c, f), points);
        return explode(c, f);
    }
    if (Obj_Animate(c, f, ESCORT_ROM_FLIGHT_LIST) < 0) return -1;
    if (Obj_InVortex(c, f)) {
        wr8(c, f + OBJ_COLOUR, rd8(c, f + OBJ_BASE_COLOUR));
        pay(c, rd32(c, RAM_SCORING_PLAYER), points);
        return Obj_ExplodeTick(c, f) < 0 ? -1 : 0;
    }

    const uint32_t d = rd16(c, f + DIRECTION);
    const int32_t speed = s16at(c, f + OBJ_SPEED);
    wr32(c, f + OBJ_X, rd32(c, f + OBJ_X) + uint32_t(speed * s16at(c, ROM_SINE + 2 * (d + 64))));
    wr32(c, f + OBJ_Y, rd32(c, f + OBJ_Y) + uint32_t(speed * s16at(c, ROM_SINE + 2 * d)));
    if (speed > CRUISE) wr16(c, f + OBJ_SPEED, uint16_t(speed - 1));
    if (rd8(c, HB.cmd0) & CMD0_PUSH_LEFT)
        wr32(c, f + OBJ_X, rd32(c, f + OBJ_X) - with_d0_high(r, rd16(c, f + DRIFT)) * DRIFT_SCALE);

    Coll_AddEnemyHazard_Regs(c, r, f);
    Obj_11C32C(c, f);
    if (Obj_DrawSprite_Regs(c, r, f) < 0) return -1;
    if (s16at(c, f + OBJ_X) < LEFT_EDGE) Obj_Free(c, f);
    return 0;
}

TQ_WRAP_FN(1318F2)

namespace {

constexpr native_entry_t ROWS[] = {TQ_ROW_FN(1318F2)};

}  // namespace

const tq_native_group_t tq_rows_fn_1318F2 = {"fn_1318F2", TQ_SUB_HAND_CODED_2, ROWS, std::size(ROWS), nullptr, 0};
