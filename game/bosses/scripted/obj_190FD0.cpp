// What the hanging-chain boss's links carry: decorations that open one after
// another while the chain hangs still (those of links 7, 8 and 9 in turn,
// the tip's on its own), and the mouth on the tip, which bounces shots back
// while the tip's jaw is open and spits aimed shots.
#include <array>

#include "game/bosses/scripted/chain_boss.h"
#include "game/bosses/scripted/obj_190FD0.h"
#include "game/bosses/scripted/script_boss.h"
#include "game/core/collision.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/sounds.h"
#include "game/core/sprite.h"
#include "game/objects/objects_ram.h"
#include "native/tq_native_groups.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

int Obj_190FD0_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_191014_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_191356_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_191374_Tick(native_ctx_t* ctx, uint32_t obj);

namespace {

constexpr uint32_t SHOT_MOUTH = 0x1802A4;

// The decoration's record from its second word on (+12 after the start):
// {u32 closed animation, u32 open animation, u32 offset table, u8 angle
// bias, u8 angle divisor, u32 frame-offset table (the tip's only)}.
enum : uint32_t { D_CLOSED = 0, D_OPEN = 4, D_OFFSETS = 8, D_BIAS = 12, D_DIVISOR = 13, D_FRAME_OFFSETS = 14 };
constexpr uint32_t NUMBER = 34;  // u16, the link's index in the high byte
constexpr uint32_t OPEN = OBJ_AUX;    // u8, bit 0
constexpr uint8_t FIRST_IN_TURN = 7;
constexpr uint32_t FRAME_OFFSET_ROWS = 3;  // {u32 frame, s8 dx, s8 dy}
constexpr uint16_t TIP_JAW_ANIM = 5;       // the tip's animation type while its jaw moves

// The mouth's boxes by the tip's frame: {u32 frame, u32 box left/right, u32 box top/bottom}.
constexpr uint32_t MOUTH_BOXES = 0x191456, MOUTH_BOX_ROWS = 4;
constexpr uint16_t SPIT_AT_TIMER = 10;
constexpr uint8_t ATK_MOUTH = 0x08;

uint32_t rec(native_ctx_t* c, uint32_t obj) { return rd32(c, obj + OBJ_PARAM); }

int start_anim(native_ctx_t* c, uint32_t obj, uint32_t field) {
    return ScriptBoss_StartAnim(c, obj, rd32(c, rec(c, obj) + field));
}

// Opens on its phase of a 128-frame cycle: decorations 7, 8 and 9 only in
// their turn and while not held closed, the tip's whenever it comes round.
int open_in_turn(native_ctx_t* c, uint32_t obj, uint8_t n) {
    const bool turn = n == CB_TIP || (!(rd8(c, SB_CTL_BITS) & CB_CTL_DECOS_HELD) && rd8(c, CB_DECO_TURN) == n);
    const uint8_t cycle = uint8_t((rd16(c, RAM_GAME_FRAME) & 0x7F) + 1);
    if (!turn || cycle != uint8_t(32 * (n - 6))) return 0;
    if (start_anim(c, obj, D_OPEN) < 0) return -1;
    wr8(c, obj + OPEN, rd8(c, obj + OPEN) | 0x01);
    if (n < CB_TIP) wr8(c, CB_DECO_TURN, uint8_t(n + 1));
    return 0;
}

// Where the decoration sits on its link: by the tip's frame while its jaw
// moves, else by the link's angle. A frame not in the table leaves the
// search on the bytes just past its rows.
int offset(native_ctx_t* c, uint32_t obj, uint8_t n) {
    const uint32_t parent = rd32(c, obj + OBJ_PARENT);
    uint32_t pair;
    if (n == CB_TIP && rd16(c, parent + OBJ_ANIM_TYPE) == TIP_JAW_ANIM) {
        const uint32_t frame = rd32(c, parent + OBJ_FRAME);
        uint32_t row = rd32(c, rec(c, obj) + D_FRAME_OFFSETS);
        for (uint32_t k = 0; k < FRAME_OFFSET_ROWS && rd32(c, row) != frame; k++) row += 6;
        pair = row + 4;
    } else {
        const uint8_t divisor = rd8(c, rec(c, obj) + D_DIVISOR);
        if (divisor == 0) return -1;
        const uint8_t a = uint8_t(rd8(c, obj + OBJ_ANGLE) + rd8(c, rec(c, obj) + D_BIAS));
        pair = rd32(c, rec(c, obj) + D_OFFSETS) + 2 * (a / divisor);
    }
    add_word(c, obj + OBJ_WORLD_X, s8at(c, pair));
    add_word(c, obj + OBJ_WORLD_Y, s8at(c, pair + 1));
    return 0;
}

}  // namespace

// ---- decorations ----------------------------------------------------------------------

int Obj_190FD0_Tick(native_ctx_t* c, uint32_t obj) {
    const uint32_t record = rec(c, obj);
    Obj_17A7FA(c, obj);
    wr16(c, obj + NUMBER, rd16(c, record));
    if (ScriptBoss_StartAnim(c, obj, rd32(c, record + 2 + D_CLOSED)) < 0) return -1;
    wr32(c, obj + OBJ_PARAM, record + 2);
    wr16(c, obj + OBJ_HP, 1);
    wr16(c, obj + OBJ_ATTACK, 1);
    wr8(c, obj + OBJ_COLL_FLAGS, 10);
    Obj_SetState(c, obj, CB_DECO_STATE_DECORATION);
    return 0;
}

int Obj_191014_Tick(native_ctx_t* c, uint32_t obj) {
    if (s16at(c, SB_PHASE) == SB_PHASE_END) {
        Obj_Free(c, obj);
        return 0;
    }
    const uint32_t parent = rd32(c, obj + OBJ_PARENT);
    const uint8_t n = rd8(c, obj + NUMBER);
    wr32(c, obj + OBJ_WORLD_X, rd32(c, parent + OBJ_WORLD_X));
    wr32(c, obj + OBJ_WORLD_Y, rd32(c, parent + OBJ_WORLD_Y));
    wr16(c, obj + OBJ_ANGLE, rd16(c, parent + OBJ_ANGLE));

    // A bent or turning chain closes every decoration and starts the turns again.
    if (rd8(c, obj + OBJ_ANGLE) != 0) {
        if (start_anim(c, obj, D_CLOSED) < 0) return -1;
        wr8(c, obj + OPEN, rd8(c, obj + OPEN) & ~0x01);
        wr8(c, CB_DECO_TURN, FIRST_IN_TURN);
    } else if (!(rd8(c, obj + OPEN) & 0x01) && open_in_turn(c, obj, n) < 0) {
        return -1;
    }
    if (offset(c, obj, n) < 0) return -1;

    wr16(c, obj + OBJ_X, rd16(c, obj + OBJ_WORLD_X));
    wr16(c, obj + OBJ_Y, rd16(c, obj + OBJ_WORLD_Y));
    if (Obj_AnimTick(c, obj, rd16(c, obj + OBJ_ANIM_TYPE)) < 0) return -1;
    sprite_centre(c, obj);
    ChainBoss_Wobble(c, obj, n);
    return Obj_DrawSprite(c, obj);
}

// ---- mouth ----------------------------------------------------------------------------

int Obj_191356_Tick(native_ctx_t* c, uint32_t obj) {
    wr32(c, obj + OBJ_HP, 0x10000);
    wr32(c, obj + OBJ_ATTACK, 0x10000);
    wr8(c, obj + OBJ_COLL_FLAGS, 10);
    Obj_SetState(c, obj, CB_DECO_STATE_MOUTH);
    return 0;
}

int Obj_191374_Tick(native_ctx_t* c, uint32_t obj) {
    const uint32_t tip = rd32(c, obj + OBJ_PARENT);
    const uint32_t fields[] = {OBJ_WORLD_X, OBJ_WORLD_Y, OBJ_X, OBJ_Y};
    for (const uint32_t f : fields) wr32(c, obj + f, rd32(c, tip + f));

    const uint32_t tip_frame = rd32(c, tip + OBJ_FRAME);
    if (rd16(c, tip + OBJ_ANIM_TYPE) == TIP_JAW_ANIM) {
        for (uint32_t k = 0; k < MOUTH_BOX_ROWS; k++) {
            const uint32_t row = MOUTH_BOXES + 12 * k;
            if (rd32(c, row) != tip_frame) continue;
            wr32(c, obj + OBJ_BOX_LEFT, rd32(c, row + 4));
            wr32(c, obj + OBJ_BOX_TOP, rd32(c, row + 8));
            break;
        }
        if (!(rd8(c, SB_CTL_BITS) & SB_CTL_SCRIPTED)) {
            Obj_0D0DC2(c, obj);
            if (ChainBoss_Deflect(c, obj)) Sound_PlayHooked(c, SOUND_DEFLECT);
            wr8(c, obj + OBJ_HIT_BY, 0);
        }
    }
    if ((rd8(c, SB_ATTACK_BITS) & ATK_MOUTH) && tip_frame == CB_DECO_FRAME_TIP_SPITS &&
        rd16(c, tip + OBJ_ANIM_TIMER) == SPIT_AT_TIMER) {
        const int16_t x = int16_t(rd16(c, obj + OBJ_WORLD_X) - 117), y = int16_t(rd16(c, obj + OBJ_WORLD_Y) - 23);
        const uint8_t angle = uint8_t(Obj_AimAtPlayer17AF9A(c, rd32(c, RAM_TARGET_PLAYER), x, y));
        Obj_Spawn(c, obj, SHOT_MOUTH, SHOT_GROUP_FIRST, GROUP_PAIR, 0x8AE90000u | angle);
    }
    return 0;
}

TQ_WRAP_OBJ(190FD0, Obj_190FD0_Tick)
TQ_WRAP_OBJ(191014, Obj_191014_Tick)
TQ_WRAP_OBJ(191356, Obj_191356_Tick)
TQ_WRAP_OBJ(191374, Obj_191374_Tick)

namespace {

constexpr native_entry_t ROWS[] = {
    TQ_ROW_OBJ(190FD0), TQ_ROW_OBJ(191014), TQ_ROW_OBJ(191356), TQ_ROW_OBJ(191374),
};

}  // namespace

const tq_native_group_t tq_rows_obj_190FD0 = {"obj_190FD0", TQ_SUB_SCRIPTED, ROWS, std::size(ROWS), nullptr, 0};
