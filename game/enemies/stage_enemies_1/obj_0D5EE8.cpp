// The dropping charge: hangs until a player passes under it, drops along its
// angle, and bursts where a player is close below or once it has fallen long
// enough. The burst is a short-lived hazard that drains a quarter of a
// touching ship's shield every frame; the game never clears the hit, so the
// drain repeats for as long as the burst lasts.
#include <array>

#include "game/core/collision.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/sounds.h"
#include "game/core/sprite.h"
#include "game/enemies/stage_enemies_1/drop_turret_pod.h"
#include "game/enemies/stage_enemies_1/obj_0D5EE8.h"
#include "game/enemies/stage_enemies_1/stat_steps.h"
#include "game/objects/enemy_bullet.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {

constexpr uint32_t CHARGE_END = 0x0D609A;
constexpr uint32_t FRAME_WAITING = 0x0641EC;
constexpr uint32_t LIST_DROP = 0x0D6114, LIST_BURST = 0x0D6128;
// Windows of player minus charge: the trigger in x, the burst in x and below.
constexpr uint32_t ROM_TRIGGER_X = 0x0D6160, ROM_BURST_X = 0x0D6164, ROM_BURST_BELOW = 0x0D6168;
constexpr uint32_t SHIELD = OBJ_ITEM;  // u16 in a ship record

enum : uint32_t {
    C_LIFE = OBJ_TIMER,  // s16: frames since the drop; in the burst, hazard frames left
    C_DROPPING = 34, // u8: 0xFF once dropping
};

bool within(native_ctx_t* c, uint32_t window, int16_t v) {
    return v >= s16at(c, window) && v <= s16at(c, window + 2);
}

// -1 past the players list's room, 1 when some player passes the test.
template <class Test> int any_player(native_ctx_t* c, Test&& test) {
    const int n = Stat_PlayerCount(c);
    if (n < 0) return -1;
    for (int k = 0; k < n; k++)
        if (test(Stat_Player(c, k))) return 1;
    return 0;
}

void burst(native_ctx_t* c, uint32_t obj) {
    Sound_PlayHooked(c, SOUND_SMALL_BURST);
    wr16(c, obj + OBJ_ANIM_LIST, 0);
    wr16(c, obj + OBJ_ANIM_TIMER, 0);
    wr16(c, obj + OBJ_BOX_LEFT, 9);
    wr16(c, obj + OBJ_BOX_TOP, 4);
    wr16(c, obj + OBJ_BOX_RIGHT, 70);
    wr16(c, obj + OBJ_BOX_BOTTOM, 27);
    wr16(c, obj + OBJ_X, uint16_t(rd16(c, obj + OBJ_X) - 24));
    wr8(c, obj + OBJ_COLOUR, 0);
    wr8(c, obj + OBJ_HIT_BY, 0);
    wr16(c, obj + C_LIFE, 43);
    Obj_SetState(c, obj, DROP_CHARGE_BURST);
}

}  // namespace

int Obj_D5EE8_Tick(native_ctx_t* c, uint32_t obj) {
    if (Stat_EndIfDead(c, obj, CHARGE_END)) return 0;
    const int16_t x = s16at(c, obj + OBJ_X);
    if (rd8(c, obj + C_DROPPING) == 0) {
        if (x <= s16at(c, ROM_PLAY_X_MIN)) {
            Obj_Free(c, obj);
            return 0;
        }
        wr32(c, obj + OBJ_FRAME, FRAME_WAITING);
        const int passed = any_player(c, [&](uint32_t p) { return within(c, ROM_TRIGGER_X, s16(rd16(c, p + OBJ_X) - uint32_t(x))); });
        if (passed < 0) return -1;
        if (passed) wr8(c, obj + C_DROPPING, 0xFF);
    } else {
        Obj_MoveByAngle(c, obj, rd8(c, obj + OBJ_ANGLE));
        if (s16at(c, obj + OBJ_Y) >= s16at(c, ROM_PLAY_Y_MAX)) {
            Obj_Free(c, obj);
            return 0;
        }
        if (Obj_Animate(c, obj, LIST_DROP) < 0) return -1;
        const int16_t life = s16(rd16(c, obj + C_LIFE) + 1u);
        wr16(c, obj + C_LIFE, uint16_t(life));
        if (life >= 40) {
            int below = 1;
            if (life < 120) {
                const int16_t cx = s16at(c, obj + OBJ_X), cy = s16at(c, obj + OBJ_Y);
                below = any_player(c, [&](uint32_t p) {
                    return within(c, ROM_BURST_X, s16(rd16(c, p + OBJ_X) - uint32_t(cx))) &&
                           s16(rd16(c, p + OBJ_Y) - uint32_t(cy)) < s16at(c, ROM_BURST_BELOW);
                });
                if (below < 0) return -1;
            }
            if (below) {
                burst(c, obj);
                return 0;
            }
        }
    }
    int caught;
    if (Stat_CatchIfVortex(c, obj, 0, &caught)) return caught;
    if (Stat_VisibleFrame(c, obj) < 0) return -1;
    Obj_SetState(c, obj, DROP_CHARGE_MAIN);
    return 0;
}

int Obj_D5FFE_Tick(native_ctx_t* c, uint32_t obj) {
    if (rd8(c, obj + OBJ_HIT_BY) != 0) {
        const uint32_t ship = rd32(c, obj + OBJ_HIT_PARTNER);
        const uint16_t shield = rd16(c, ship + SHIELD);
        wr16(c, ship + SHIELD, uint16_t(shield - shield / 4));
    }
    if (Obj_AnimFrameStep(c, obj, LIST_BURST) < 0) return -1;
    if (Stat_ListEnded(c, obj, LIST_BURST)) {
        Obj_Free(c, obj);
        return 0;
    }
    Obj_SubScrollVel(c, obj);
    const int16_t left = s16(rd16(c, obj + C_LIFE) - 1u);
    wr16(c, obj + C_LIFE, uint16_t(left));
    if (left > 0) Coll_AddHazard(c, obj);
    if (Obj_DrawSprite(c, obj) < 0) return -1;
    Obj_SetState(c, obj, DROP_CHARGE_BURST);
    return 0;
}

int Fn_0D609A(native_ctx_t* c, native_regs_t* r) { return Obj_D609A_Tick(c, r->a[0]); }

TQ_WRAP_OBJ(0D5EE8, Obj_D5EE8_Tick)
TQ_WRAP_OBJ(0D5FFE, Obj_D5FFE_Tick)
TQ_WRAP_FN(0D609A)

namespace {
constexpr native_entry_t ROWS[] = {TQ_ROW_OBJ(0D5EE8), TQ_ROW_OBJ(0D5FFE), TQ_ROW_FN(0D609A)};
}  // namespace

const tq_native_group_t tq_rows_obj_0D5EE8 = {"obj_0D5EE8", TQ_SUB_STAGE_ENEMIES_1, ROWS, std::size(ROWS), nullptr, 0};
