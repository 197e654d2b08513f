// The core boss's event chains: short runs of timed states on the core
// object itself. The intro sends in eight escort craft and fades the body
// in; the damage stages clear pieces of the body's tile picture and move the
// picture; the palette stages pulse the background. Every chain ends in one
// of the flash states, which hand the object back to the core.
#include <array>

#include "game/bosses/scripted/obj_189BE2.h"
#include "game/bosses/scripted/script_boss.h"
#include "game/core/hw.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/objects/objects_rom.h"
#include "native/tq_native_groups.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

// Steps the core object through timed states that share one shape: return 0 until the object's
// wait is over, do one step, then arm the next wait and state. The intro runs 189BE2, 189C1E
// (repeating itself) and 189C56. Two stages take two states, 189CCC to 189CE8 and 18A06E to
// 18A08A, and the others take one. The last wait of each chain leads to a flash state, which puts
// the object back in the core state. The states reach the body through the part object stored in
// the boss block, so that part must exist before a state moves, blanks or frees it.
int Obj_189BE2_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_189C1E_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_189C56_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_189CCC_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_189CE8_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_189E2E_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_189EBA_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_189FE2_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_18A06E_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_18A08A_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_18A1D0_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_18A25C_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_18A474_Tick(native_ctx_t* ctx, uint32_t obj);

namespace {

// Byte offset in the core object. 189BE2 fills it before 189C1E first counts it down.
constexpr uint32_t INTRO_COUNT = 34;  // u8 escorts still to come
constexpr uint8_t ESCORTS = 8;

// The body's tile picture on playfield 2, its full frame, and the pieces the
// damage stages clear from it (ROM headers {rows, columns}).
constexpr uint32_t PIECE_1 = 0x081572, PIECE_2 = 0x08159C, PIECE_3 = 0x0815E6, PIECE_4 = 0x081648;

// Read afresh from the boss block on each call. The core's set-up stores the part there, and it
// can be used until Obj_18A474_Tick frees it.
uint32_t core_part(native_ctx_t* c) { return rd32(c, SB_CORE_PART); }

// Where the picture sits from the core's anchor.
void place_picture(native_ctx_t* c, int16_t dx, int16_t dy) {
    // The part adds these to the core's anchor in 16 bits and negates the sum for the scroll, so
    // negative offsets work by wrapping: with the anchor at x 200, -32 puts the picture at 168 and
    // the scroll at -168.
    wr16(c, core_part(c) + OBJ_REL_X, uint16_t(dx));
    wr16(c, core_part(c) + OBJ_REL_Y, uint16_t(dy));
}

void ctl_bit2(native_ctx_t* c, bool on) {
    // Read, change, write back: the same byte holds the core's event and script bits, which must
    // survive.
    const uint8_t b = rd8(c, SB_CTL_BITS);
    wr8(c, SB_CTL_BITS, on ? uint8_t(b | SB_CTL_BIT2) : uint8_t(b & ~SB_CTL_BIT2));
}

}  // namespace

// ---- intro ---------------------------------------------------------------------

int Obj_189BE2_Tick(native_ctx_t* c, uint32_t obj) {
    if (!ScriptBoss_WaitOver(c, obj)) return 0;
    wr8(c, obj + INTRO_COUNT, ESCORTS);
    // The first escort gets 8 as its parameter, and 189C1E spawns the rest with 7 down to 1, so
    // each has its own number.
    Obj_Spawn(c, obj, CORE_CHAINS_STATE_ESCORT, EXPLOSION_GROUP_FIRST, GROUP_PAIR, ESCORTS);
    ScriptBoss_WaitThen(c, obj, 2, 0x189C1E);
    return 0;
}

int Obj_189C1E_Tick(native_ctx_t* c, uint32_t obj) {
    if (!ScriptBoss_WaitOver(c, obj)) return 0;
    const int8_t left = int8_t(rd8(c, obj + INTRO_COUNT) - 1);
    wr8(c, obj + INTRO_COUNT, uint8_t(left));
    // A count of 8 drops to 7 on the first pass and spawns again. The eighth pass reaches 0 and
    // goes on to the fade, after eight escorts in all.
    if (left > 0) {
        Obj_Spawn(c, obj, CORE_CHAINS_STATE_ESCORT, EXPLOSION_GROUP_FIRST, GROUP_PAIR, uint8_t(left));
        ScriptBoss_WaitThen(c, obj, 2, 0x189C1E);
        return 0;
    }
    Obj_Spawn(c, obj, CORE_CHAINS_STATE_FADE_OUT, EXPLOSION_GROUP_FIRST, GROUP_PAIR, 0);
    // The fade lowers its level from 8 by about a fifth a frame, so 40 frames roughly cover it
    // before the picture is moved.
    ScriptBoss_WaitThen(c, obj, 40, 0x189C56);
    return 0;
}

int Obj_189C56_Tick(native_ctx_t* c, uint32_t obj) {
    if (!ScriptBoss_WaitOver(c, obj)) return 0;
    place_picture(c, -32, -48);
    ScriptBoss_WaitThen(c, obj, 8, 0x189C7C);
    return 0;
}

// ---- damage and palette stages -----------------------------------------------------

int Obj_189CCC_Tick(native_ctx_t* c, uint32_t obj) {
    if (!ScriptBoss_WaitOver(c, obj)) return 0;
    // Raised here and dropped by 189CE8 after a wait of 1, so the bit is a short pulse.
    ctl_bit2(c, true);
    ScriptBoss_WaitThen(c, obj, 1, 0x189CE8);
    return 0;
}

int Obj_189CE8_Tick(native_ctx_t* c, uint32_t obj) {
    if (!ScriptBoss_WaitOver(c, obj)) return 0;
    ctl_bit2(c, false);
    // The palette flash runs on an object of its own, so the core can resume after the short flash
    // state while the ramps and their 64-frame hold go on.
    Obj_Spawn(c, obj, CORE_CHAINS_STATE_FLASH_A, EXPLOSION_GROUP_FIRST, GROUP_PAIR, 0);
    ScriptBoss_WaitThen(c, obj, 8, 0x189D20);
    return 0;
}

int Obj_189E2E_Tick(native_ctx_t* c, uint32_t obj) {
    if (!ScriptBoss_WaitOver(c, obj)) return 0;
    Video_ClearRect(c, PIECE_1, HW_PF2);
    // Only dy changes from the intro's place, from -48 to -96. The next two clearing stages each
    // shift both offsets by a further -8.
    place_picture(c, -32, -96);
    ScriptBoss_WaitThen(c, obj, 8, 0x189E6A);
    return 0;
}

int Obj_189EBA_Tick(native_ctx_t* c, uint32_t obj) {
    if (!ScriptBoss_WaitOver(c, obj)) return 0;
    // Blanks the part's own sprite only. The part keeps running and still scrolls the tile
    // picture.
    wr32(c, core_part(c) + OBJ_FRAME, ROM_FRAME_BLANK);
    ScriptBoss_WaitThen(c, obj, 8, 0x189EDC);
    return 0;
}

int Obj_189FE2_Tick(native_ctx_t* c, uint32_t obj) {
    if (!ScriptBoss_WaitOver(c, obj)) return 0;
    Video_ClearRect(c, PIECE_2, HW_PF2);
    place_picture(c, -40, -104);
    ScriptBoss_WaitThen(c, obj, 8, 0x18A01E);
    return 0;
}

int Obj_18A06E_Tick(native_ctx_t* c, uint32_t obj) {
    if (!ScriptBoss_WaitOver(c, obj)) return 0;
    ctl_bit2(c, true);
    ScriptBoss_WaitThen(c, obj, 1, 0x18A08A);
    return 0;
}

int Obj_18A08A_Tick(native_ctx_t* c, uint32_t obj) {
    if (!ScriptBoss_WaitOver(c, obj)) return 0;
    ctl_bit2(c, false);
    // Flash B starts its second palette from the colours flash A ramps to, so this stage belongs
    // after 189CE8.
    Obj_Spawn(c, obj, CORE_CHAINS_STATE_FLASH_B, EXPLOSION_GROUP_FIRST, GROUP_PAIR, 0);
    ScriptBoss_WaitThen(c, obj, 8, 0x18A0C2);
    return 0;
}

int Obj_18A1D0_Tick(native_ctx_t* c, uint32_t obj) {
    if (!ScriptBoss_WaitOver(c, obj)) return 0;
    Video_ClearRect(c, PIECE_3, HW_PF2);
    place_picture(c, -48, -112);
    ScriptBoss_WaitThen(c, obj, 8, 0x18A20C);
    return 0;
}

int Obj_18A25C_Tick(native_ctx_t* c, uint32_t obj) {
    if (!ScriptBoss_WaitOver(c, obj)) return 0;
    wr32(c, core_part(c) + OBJ_FRAME, ROM_FRAME_BLANK);
    // Unlike 189EBA, this state also steps the hit flash and the hit-point mark in the frame its
    // wait ends.
    ScriptBoss_FlashStep(c, obj);
    ScriptBoss_MarkStep(c);
    ScriptBoss_WaitThen(c, obj, 8, 0x18A27E);
    return 0;
}

// The last piece goes with the part that scrolled the picture.
int Obj_18A474_Tick(native_ctx_t* c, uint32_t obj) {
    if (!ScriptBoss_WaitOver(c, obj)) return 0;
    Video_ClearRect(c, PIECE_4, HW_PF2);
    // From here the block's part pointer must not be used: place_picture and the blanking states
    // would write into a freed object.
    Obj_Free(c, core_part(c));
    Obj_Spawn(c, obj, CORE_CHAINS_STATE_BACKGROUND, EXPLOSION_GROUP_FIRST, GROUP_PAIR, 0);
    ScriptBoss_WaitThen(c, obj, 8, 0x18A4CA);
    return 0;
}

TQ_WRAP_OBJ(189BE2, Obj_189BE2_Tick)
TQ_WRAP_OBJ(189C1E, Obj_189C1E_Tick)
TQ_WRAP_OBJ(189C56, Obj_189C56_Tick)
TQ_WRAP_OBJ(189CCC, Obj_189CCC_Tick)
TQ_WRAP_OBJ(189CE8, Obj_189CE8_Tick)
TQ_WRAP_OBJ(189E2E, Obj_189E2E_Tick)
TQ_WRAP_OBJ(189EBA, Obj_189EBA_Tick)
TQ_WRAP_OBJ(189FE2, Obj_189FE2_Tick)
TQ_WRAP_OBJ(18A06E, Obj_18A06E_Tick)
TQ_WRAP_OBJ(18A08A, Obj_18A08A_Tick)
TQ_WRAP_OBJ(18A1D0, Obj_18A1D0_Tick)
TQ_WRAP_OBJ(18A25C, Obj_18A25C_Tick)
TQ_WRAP_OBJ(18A474, Obj_18A474_Tick)

namespace {

// The next-state addresses written as numbers above must match a row here or a flash state in the
// core's own table.
constexpr native_entry_t ROWS[] = {
    TQ_ROW_OBJ(189BE2), TQ_ROW_OBJ(189C1E), TQ_ROW_OBJ(189C56), TQ_ROW_OBJ(189CCC), TQ_ROW_OBJ(189CE8),
    TQ_ROW_OBJ(189E2E), TQ_ROW_OBJ(189EBA), TQ_ROW_OBJ(189FE2), TQ_ROW_OBJ(18A06E), TQ_ROW_OBJ(18A08A),
    TQ_ROW_OBJ(18A1D0), TQ_ROW_OBJ(18A25C), TQ_ROW_OBJ(18A474),
};

}  // namespace

const tq_native_group_t tq_rows_obj_189BE2 = {"obj_189BE2", TQ_SUB_SCRIPTED, ROWS, std::size(ROWS), nullptr, 0};
