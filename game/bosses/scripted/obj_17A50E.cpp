// Emitters of the scripted bosses: objects that keep throwing death pieces
// around a point of a burning boss, a repeater that pulses a palette ramp
// while the boss asks for it, and a colour cycle.
#include <array>

#include "game/bosses/scripted/script_boss.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/palette.h"
#include "native/tq_game_ram.h"
#include "native/tq_native_groups.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

int Obj_17A50E_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_17A52A_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_17A5A8_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_17A5C4_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_17A664_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_17A688_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_17B056_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_17B05E_Tick(native_ctx_t* ctx, uint32_t obj);

namespace {

constexpr uint32_t PIECE_SMOKE = 0x179E7A;

// Ramp repeater: the record's five longs, the arguments of the ramp.
constexpr uint32_t RAMP_SLOT = 12;  // u32 the running ramp's slot, or 0
constexpr uint32_t RAMP_ARGS = 68, RAMP_RECORD_SIZE = 20;
constexpr uint32_t RAMP_SOURCE = 68, RAMP_TARGET = 72, RAMP_OFFSET = OBJ_BEHAVIOUR_TIMER, RAMP_FRAMES = 80, RAMP_COUNT = 84;

constexpr uint32_t ROM_CYCLE_COLOURS = 0x17B09E;  // 16 sources, 4 bytes apart
constexpr uint16_t CYCLE_OFFSET = 0x6C00;

// The parameter's top bytes are the point's offsets from the parent's
// anchor; its low bytes the spreads around it.
int emitter_start(native_ctx_t* c, uint32_t obj, uint32_t state) {
    wr16(c, obj + OBJ_REL_X, uint16_t(s8at(c, obj + OBJ_PARAM)));
    wr16(c, obj + OBJ_REL_Y, uint16_t(s8at(c, obj + OBJ_PARAM + 1)));
    Obj_SetState(c, obj, state);
    return 0;
}

// When a draw of the odds comes out 0, a piece somewhere around the point.
int emit(native_ctx_t* c, uint32_t obj, uint16_t odds, uint32_t piece) {
    if (rd8(c, RAM_SYS_FLAGS) & GAME_FLAG_SCENE_END) {
        Obj_Free(c, obj);
        return 0;
    }
    if (Obj_RandRange(c, odds) != 0) return 0;
    const uint32_t parent = rd32(c, obj + OBJ_PARENT);
    wr16(c, obj + OBJ_WORLD_X, uint16_t(rd16(c, parent + OBJ_WORLD_X) + rd16(c, obj + OBJ_REL_X)));
    wr16(c, obj + OBJ_WORLD_Y, uint16_t(rd16(c, parent + OBJ_WORLD_Y) + rd16(c, obj + OBJ_REL_Y)));
    const uint16_t dx = uint16_t(Obj_RandRange(c, rd8(c, obj + OBJ_PARAM + 2)));
    const uint16_t dy = uint16_t(Obj_RandRange(c, rd8(c, obj + OBJ_PARAM + 3)));
    Obj_Spawn(c, obj, piece, ENEMY_GROUP_FIRST, GROUP_PAIR, uint32_t(dx) << 16 | dy);
    return 0;
}

void stop_ramp(native_ctx_t* c, uint32_t obj) {
    const uint32_t slot = rd32(c, obj + RAMP_SLOT);
    if (slot != 0) wr16(c, slot, 0);
}

}  // namespace

int Obj_17A50E_Tick(native_ctx_t* c, uint32_t obj) { return emitter_start(c, obj, 0x17A52A); }
int Obj_17A52A_Tick(native_ctx_t* c, uint32_t obj) { return emit(c, obj, 5, PIECE_SMOKE); }
int Obj_17A5A8_Tick(native_ctx_t* c, uint32_t obj) { return emitter_start(c, obj, 0x17A5C4); }
int Obj_17A5C4_Tick(native_ctx_t* c, uint32_t obj) { return emit(c, obj, 3, STATE_PIECE_BURST); }

// ---- palette-ramp repeater -----------------------------------------------------------

int Obj_17A664_Tick(native_ctx_t* c, uint32_t obj) {
    const uint32_t record = rd32(c, obj + OBJ_PARAM);
    for (uint32_t i = 0; i < RAMP_RECORD_SIZE; i += 4) wr32(c, obj + RAMP_ARGS + i, rd32(c, record + i));
    wr32(c, obj + RAMP_SLOT, 0);
    Obj_SetState(c, obj, 0x17A688);
    return 0;
}

// Each ramp runs for one frame and is stopped on the next; the one after it
// gets a frame less, until none are left.
int Obj_17A688_Tick(native_ctx_t* c, uint32_t obj) {
    if (rd8(c, RAM_SYS_FLAGS) & GAME_FLAG_BOSS_DEFEATED) {
        stop_ramp(c, obj);
        Obj_Free(c, obj);
        return 0;
    }
    if (rd32(c, obj + RAMP_SLOT) == 0) {
        if (rd8(c, SB_FLAGS_EXT) & SB_EXT_PALETTE_RAMPS) {
            const uint32_t slot =
                Pal_QueueRamp(c, rd32(c, obj + RAMP_SOURCE), rd32(c, obj + RAMP_TARGET), rd16(c, obj + RAMP_OFFSET + 2),
                              s16at(c, obj + RAMP_FRAMES + 2), rd16(c, obj + RAMP_COUNT + 2));
            if (slot == PAL_RAMP_DECLINED) return -1;
            wr32(c, obj + RAMP_SLOT, slot);
        }
        return 0;
    }
    stop_ramp(c, obj);
    wr32(c, obj + RAMP_SLOT, 0);
    const int32_t frames = int32_t(rd32(c, obj + RAMP_FRAMES)) - 1;
    wr32(c, obj + RAMP_FRAMES, uint32_t(frames));
    if (frames <= 0) Obj_Free(c, obj);
    return 0;
}

// ---- colour cycle ----------------------------------------------------------------------

int Obj_17B056_Tick(native_ctx_t* c, uint32_t obj) {
    Obj_SetState(c, obj, 0x17B05E);
    return 0;
}

int Obj_17B05E_Tick(native_ctx_t* c, uint32_t obj) {
    Pal_QueueUpload(c, ROM_CYCLE_COLOURS + 4 * (rd16(c, RAM_GAME_FRAME) & 15), CYCLE_OFFSET, 32);
    if (s16at(c, SB_PHASE) == SB_PHASE_END) Obj_Free(c, obj);
    return 0;
}

TQ_WRAP_OBJ(17A50E, Obj_17A50E_Tick)
TQ_WRAP_OBJ(17A52A, Obj_17A52A_Tick)
TQ_WRAP_OBJ(17A5A8, Obj_17A5A8_Tick)
TQ_WRAP_OBJ(17A5C4, Obj_17A5C4_Tick)
TQ_WRAP_OBJ(17A664, Obj_17A664_Tick)
TQ_WRAP_OBJ(17A688, Obj_17A688_Tick)
TQ_WRAP_OBJ(17B056, Obj_17B056_Tick)
TQ_WRAP_OBJ(17B05E, Obj_17B05E_Tick)

namespace {

constexpr native_entry_t ROWS[] = {
    TQ_ROW_OBJ(17A50E), TQ_ROW_OBJ(17A52A), TQ_ROW_OBJ(17A5A8), TQ_ROW_OBJ(17A5C4),
    TQ_ROW_OBJ(17A664), TQ_ROW_OBJ(17A688), TQ_ROW_OBJ(17B056), TQ_ROW_OBJ(17B05E),
};

}  // namespace

const tq_native_group_t tq_rows_obj_17A50E = {"obj_17A50E", TQ_SUB_SCRIPTED, ROWS, std::size(ROWS), nullptr, 0};
