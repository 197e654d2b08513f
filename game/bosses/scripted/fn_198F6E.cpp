// The debris emitter of the boss with the two arms, spawned by its entry:
// sixteen pieces thrown from a fixed point at random intervals, then
// seventy small bursts at random places around the core, several in one
// frame when the random wait comes out 0, and then it is gone.
#include <array>

#include "game/bosses/scripted/fn_198F6E.h"
#include "game/bosses/scripted/script_enemy.h"
#include "game/core/obj_common.h"
#include "game/core/obj_pool.h"
#include "native/tq_native_groups.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

int Fn_198F6E(native_ctx_t* ctx, native_regs_t* regs);
int Fn_198FBE(native_ctx_t* ctx, native_regs_t* regs);
int Fn_199042(native_ctx_t* ctx, native_regs_t* regs);

namespace {

constexpr uint32_t PIECES = 0x198FBE, BURSTS = 0x199042;
constexpr uint32_t COUNT = 34;  // s16 pieces, then bursts, still to come
constexpr uint16_t PIECE_COUNT = 16, BURST_COUNT = 70;
constexpr int16_t THROW_X = 220, THROW_Y = 180;
constexpr int16_t BURST_DX = 32, BURST_DY = 0;
// More bursts in one call than the count can hold: the record is not the
// emitter's, and the game's own loop runs it.
constexpr uint32_t BURST_CAP = BURST_COUNT;

// The countdown gate on any word: true once the value before the
// decrement was 1 or less.
bool run_out(native_ctx_t* c, uint32_t at) {
    return Timer_Expired(c, at);
}

// A piece flies off up and to the left (byte angle 136-168), and the next
// one follows after 5-10 frames.
void throw_piece(native_ctx_t* c, native_regs_t* r, uint32_t obj) {
    const uint32_t angle = uint32_t(Obj_RandRangeU(c, 32) - 120) & 0xFF;
    Obj_Spawn(c, obj, ARMS_DEBRIS_STATE_PIECE, SHOT_GROUP_FIRST, GROUP_PAIR, angle);
    r->d[0] = uint16_t(Obj_RandRangeU(c, 5) + 5);
    wr16(c, obj + OBJ_TIMER, uint16_t(r->d[0]));
}

// One burst at a random place around the emitter's point on the core; its
// wait is 0-5 frames.
void make_burst(native_ctx_t* c, native_regs_t* r, uint32_t obj) {
    const uint32_t core = rd32(c, obj + OBJ_PARENT);
    wr16(c, obj + OBJ_WORLD_X, uint16_t(rd16(c, core + OBJ_WORLD_X) + rd16(c, obj + OBJ_REL_X)));
    wr16(c, obj + OBJ_WORLD_Y, uint16_t(rd16(c, core + OBJ_WORLD_Y) + rd16(c, obj + OBJ_REL_Y)));
    const uint32_t dx = uint32_t(Obj_RandRange(c, 64)) << 24;
    const uint32_t dy = (uint32_t(Obj_RandRange(c, 32)) << 16) & 0xFFFFFF;
    r->d[1] = dx | dy;
    Obj_Spawn(c, obj, ARMS_DEBRIS_STATE_BURST, SHOT_GROUP_FIRST, GROUP_PAIR, r->d[1]);
    r->d[0] = Obj_RandRangeU(c, 5);
    wr16(c, obj + OBJ_TIMER, uint16_t(r->d[0]));
}

// Bursts while the wait comes out 0; the last one of the count frees the
// emitter. -1 past the cap.
int bursts(native_ctx_t* c, native_regs_t* r, uint32_t obj) {
    for (uint32_t n = 0; n < BURST_CAP; n++) {
        make_burst(c, r, obj);
        if (rd16(c, obj + OBJ_TIMER) != 0) {
            Obj_SetState(c, obj, BURSTS);
            return 0;
        }
        if (run_out(c, obj + COUNT)) {
            Obj_Free(c, obj);
            return 0;
        }
    }
    return -1;
}

}  // namespace

int Fn_198F6E(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    wr16(c, obj + OBJ_WORLD_X, uint16_t(THROW_X));
    wr16(c, obj + OBJ_WORLD_Y, uint16_t(THROW_Y));
    wr16(c, obj + COUNT, PIECE_COUNT);
    throw_piece(c, r, obj);
    Obj_SetState(c, obj, PIECES);
    return 0;
}

int Fn_198FBE(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    if (!Timer_Expired(c, obj + OBJ_TIMER)) {
        Obj_SetState(c, obj, PIECES);
        return 0;
    }
    if (!run_out(c, obj + COUNT)) {
        throw_piece(c, r, obj);
        Obj_SetState(c, obj, PIECES);
        return 0;
    }
    wr16(c, obj + COUNT, BURST_COUNT);
    wr16(c, obj + OBJ_REL_X, uint16_t(BURST_DX));
    wr16(c, obj + OBJ_REL_Y, uint16_t(BURST_DY));
    return bursts(c, r, obj);
}

int Fn_199042(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    if (!Timer_Expired(c, obj + OBJ_TIMER)) {
        Obj_SetState(c, obj, BURSTS);
        return 0;
    }
    if (run_out(c, obj + COUNT)) {
        Obj_Free(c, obj);
        return 0;
    }
    return bursts(c, r, obj);
}

TQ_WRAP_FN(198F6E)
TQ_WRAP_FN(198FBE)
TQ_WRAP_FN(199042)

namespace {

constexpr native_entry_t ROWS[] = {TQ_ROW_FN(198F6E), TQ_ROW_FN(198FBE), TQ_ROW_FN(199042)};

}  // namespace

const tq_native_group_t tq_rows_fn_198F6E = {"fn_198F6E", TQ_SUB_SCRIPTED, ROWS, std::size(ROWS), nullptr, 0};
