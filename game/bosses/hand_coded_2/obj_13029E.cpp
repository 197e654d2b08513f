// Two effect objects the controller of the boss 0x12CB72 starts for a count
// of frames: the push, which shoves every player in play to the left by a
// random half pixel to eight and a half pixels a frame, and the dust, which
// streams particles leftward across the lower screen.
#include <array>

#include "game/bosses/hand_coded_1/hand_boss.h"
#include "game/bosses/hand_coded_2/boss_12CB72.h"
#include "game/core/obj_pool.h"
#include "game/flow/obj_11800C.h"
#include "game/objects/objects_ram.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {

constexpr const hand_boss_state_t& HB = RAM_HAND_BOSS;

constexpr uint32_t PUSHING = 0x1302B8, DUSTING = 0x130312;
constexpr uint16_t PLAYERS_MAX = 2;  // the list holds two records; a larger count is not game state
enum : uint32_t { PLAYER_X = 20 };
constexpr uint32_t PUSH_MIN = 0x8000;  // half a pixel, and up to 8 more

constexpr uint32_t DUST_X_RANGE = 0x7F, DUST_X_MIN = 60, DUST_Y_BITS = 0xBB000;
constexpr uint32_t DUST_LOW_BYTE = 0x42;  // the low byte the game's state has in D3

// Both start on the frame count they were spawned with; the ending frees them first.
int start(native_ctx_t* c, uint32_t obj, uint32_t state) {
    if (rd8(c, HB.mode) & B12CB72_ENDING) {
        Obj_Free(c, obj);
        return 0;
    }
    wr16(c, obj + OBJ_TIMER, uint16_t(rd32(c, obj + OBJ_PARAM)));
    Obj_SetState(c, obj, state);
    return 0;
}

// The count of frames left; frees the object when it has run out.
void count_down(native_ctx_t* c, uint32_t obj, uint32_t state) {
    if (Timer_Expired(c, obj + OBJ_TIMER))
        Obj_Free(c, obj);
    else
        Obj_SetState(c, obj, state);
}

}  // namespace

int Obj_13029E_Tick(native_ctx_t* c, uint32_t obj) { return start(c, obj, PUSHING); }

int Obj_1302B8_Tick(native_ctx_t* c, uint32_t obj) {
    const uint16_t players = rd16(c, RAM_PLAYERS_IN_PLAY_COUNT);
    if (players > PLAYERS_MAX) return -1;
    for (uint32_t i = 0; i < players; i++) {
        const uint32_t p = rd32(c, RAM_PLAYERS_IN_PLAY + 4 * i);
        const uint32_t push = PUSH_MIN + 8 * uint32_t(HandBoss_Rand(c));
        wr32(c, p + PLAYER_X, rd32(c, p + PLAYER_X) - push);
    }
    count_down(c, obj, PUSHING);
    return 0;
}

int Obj_1302F8_Tick(native_ctx_t* c, uint32_t obj) { return start(c, obj, DUSTING); }

int Obj_130312_TickD3(native_ctx_t* c, uint32_t obj, uint32_t d3) {
    const uint32_t x = (HandBoss_Rand(c) & DUST_X_RANGE) + DUST_X_MIN;
    Obj_Spawn(c, obj, OBJ_STATE_DRIFTER, ENEMY_GROUP_FIRST, GROUP_PAIR, x << 22 | DUST_Y_BITS | (d3 & 0xFF));
    count_down(c, obj, DUSTING);
    return 0;
}

int Obj_130312_Tick(native_ctx_t* c, uint32_t obj) { return Obj_130312_TickD3(c, obj, DUST_LOW_BYTE); }

TQ_WRAP_OBJ(13029E, Obj_13029E_Tick)
TQ_WRAP_OBJ(1302B8, Obj_1302B8_Tick)
TQ_WRAP_OBJ(1302F8, Obj_1302F8_Tick)

// The dust frame reads the particle parameter's low byte from D3.
int rts_native_obj_130312(native_ctx_t* c, native_regs_t* r) {
    return tq_wrap_obj_call(r, [&] { return Obj_130312_TickD3(c, r->a[0], r->d[3]); });
}

namespace {

constexpr native_entry_t ROWS[] = {
    TQ_ROW_OBJ(13029E), TQ_ROW_OBJ(1302B8), TQ_ROW_OBJ(1302F8), TQ_ROW_OBJ(130312),
};

}  // namespace

const tq_native_group_t tq_rows_obj_13029E = {"obj_13029E", TQ_SUB_HAND_CODED_2, ROWS, std::size(ROWS), nullptr, 0};
