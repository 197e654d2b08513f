// Water effects of the hanging-chain boss: the splashes the links throw up
// where they dip into the water, and the emitter that a list-script step of
// the boss starts, which lays a diagonal line of sixteen puffs out and
// sixteen back. A puff squashes flat and then stretches up until it is gone;
// at most ten live at once.
#include <array>

#include "game/bosses/scripted/chain_boss.h"
#include "game/bosses/scripted/obj_191486.h"
#include "game/bosses/scripted/script_boss.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/sounds.h"
#include "game/core/sprite.h"
#include "native/tq_native_groups.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

int Obj_191486_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_1914E6_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_1915AE_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_1915E0_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_19163C_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_191688_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_1916BE_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_191700_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_191742_Tick(native_ctx_t* ctx, uint32_t obj);

namespace {

// Splashes: the water line differs in one zone.
constexpr uint16_t ZONE_DEEP = 15;
// The start puts the splash's anchor at 186 + 24 = 210, or at 186 + 32 = 218 in ZONE_DEEP.
constexpr int16_t WATER_LINE = 186;
constexpr uint16_t SPLASH_COLOUR_WORD = 122;
// The speed starts negative and the drag is subtracted from it, so the splash moves left faster on
// each tick instead of slowing down.
constexpr int16_t SPLASH_SPEED = -512, SPLASH_DRAG = 64;

// The emitter.
constexpr int16_t EMITTER_X = 314, EMITTER_Y = 168, PUFF_STEP = 4;
constexpr uint8_t PUFFS_A_WAY = 16;
constexpr uint32_t LEFT = 34;  // u8 puffs left of this way

// Puffs.
constexpr uint16_t PUFFS_LIVE_MAX = 10;
constexpr uint32_t PUFF_FRAME = 0x2DFB0;
constexpr uint8_t PUFF_ZOOM_31 = 96, PUFF_ZOOM_30 = 240, PUFF_COLOUR = 124;
constexpr uint32_t GROWTH = 96;  // u16; its high byte is added to the zoom at +30 each frame
constexpr int16_t PUFF_DRIFT = 5;

// Copies the pixel words of the anchor afresh, which lets callers shift the sprite position
// afterwards without the shift adding up from tick to tick.
void sprite_at_anchor(native_ctx_t* c, uint32_t obj) {
    wr16(c, obj + OBJ_X, rd16(c, obj + OBJ_WORLD_X));
    wr16(c, obj + OBJ_Y, rd16(c, obj + OBJ_WORLD_Y));
}

void reload_countdown(native_ctx_t* c) { wr16(c, RAM_PUFF_COUNTDOWN, uint16_t(5 + Obj_RandRange(c, 5))); }

// One frame of either way: a puff every few frames at the emitter, which
// then moves a step along the diagonal; after sixteen the way is done.
bool emit(native_ctx_t* c, uint32_t obj, int16_t step) {
    // The sound follows the game frame, once in sixteen, and not the puffs, so it also plays on
    // ticks that emit nothing.
    if ((rd16(c, RAM_GAME_FRAME) & 15) == 0) Sound_PlayHooked(c, SOUND_IMPACT);
    if (!Timer_Expired(c, RAM_PUFF_COUNTDOWN)) return false;
    // The position travels in the spawn parameter, x in the high word and y in the low, and
    // ChainBoss_PuffBegins unpacks it the same way.
    Obj_Spawn(c, obj, CB_WATER_STATE_PUFF, ENEMY_GROUP_FIRST + 1, 1, uint32_t(rd16(c, obj + OBJ_X)) << 16 | rd16(c, obj + OBJ_Y));
    // Moving after the spawn puts the first puff on the starting point. On the way out x runs from
    // 314 down to 254 and the emitter stops at 250; the way back then emits from 250 up to 310.
    add_word(c, obj + OBJ_X, step);
    add_word(c, obj + OBJ_Y, step);
    const uint8_t puffs = uint8_t(rd8(c, obj + LEFT) - 1);
    // The count must be set to PUFFS_A_WAY again before another way begins, since one more
    // decrement from 0 would wrap to 255.
    wr8(c, obj + LEFT, puffs);
    reload_countdown(c);
    return puffs == 0;
}

// Only for puffs that ChainBoss_PuffBegins has counted; one turned away there is freed directly
// and must not lower the count.
void puff_gone(native_ctx_t* c, uint32_t obj) {
    wr16(c, CB_PUFF_COUNT, uint16_t(rd16(c, CB_PUFF_COUNT) - 1));
    Obj_Free(c, obj);
}

}  // namespace

// ---- splash -------------------------------------------------------------------------------

int Obj_191486_Tick(native_ctx_t* c, uint32_t obj) {
    Obj_17A7FA(c, obj);
    Obj_InheritOffsetPos(c, obj);
    const bool deep = rd16(c, RAM_ZONE) == ZONE_DEEP;
    wr16(c, obj + OBJ_WORLD_Y, uint16_t(WATER_LINE + (deep ? 32 : 24)));
    // ScriptBoss_StartAnim expects the address of the type word, which lies 2 bytes before each
    // list.
    if (ScriptBoss_StartAnim(c, obj, (deep ? CB_WATER_SPLASH_LIST_DEEP : CB_WATER_SPLASH_LIST) - 2) < 0) return -1;
    // A word write: the flip byte becomes 0 and the byte after it 122.
    wr16(c, obj + OBJ_FLIP, SPLASH_COLOUR_WORD);
    wr16(c, obj + OBJ_SPEED, uint16_t(SPLASH_SPEED));
    Obj_SetState(c, obj, CB_WATER_STATE_SPLASH);
    return 0;
}

int Obj_1914E6_Tick(native_ctx_t* c, uint32_t obj) {
    const int16_t speed = int16_t(s16at(c, obj + OBJ_SPEED) - SPLASH_DRAG);
    wr16(c, obj + OBJ_SPEED, uint16_t(speed));
    // Speed is taken in whole steps of 64, each worth a quarter pixel. On the first tick -512 - 64
    // = -576 gives -9 steps, or 2.25 pixels to the left, and each later tick adds another quarter.
    wr32(c, obj + OBJ_WORLD_X, rd32(c, obj + OBJ_WORLD_X) + uint32_t(int32_t(speed >> 6) * 0x4000));
    sprite_at_anchor(c, obj);
    if (Obj_AnimTick(c, obj, rd16(c, obj + OBJ_ANIM_TYPE)) < 0) return -1;
    sprite_centre(c, obj);
    if (Obj_DrawSprite(c, obj) < 0) return -1;
    // The test comes after drawing, so the splash is still shown on the tick on which its
    // animation timer turns negative.
    if (s16at(c, obj + OBJ_ANIM_TIMER) < 0) Obj_Free(c, obj);
    return 0;
}

// ---- puff emitter -----------------------------------------------------------------------

int Obj_1915AE_Tick(native_ctx_t* c, uint32_t obj) {
    Obj_17A7FA(c, obj);
    wr16(c, obj + OBJ_X, uint16_t(EMITTER_X));
    wr16(c, obj + OBJ_Y, uint16_t(EMITTER_Y));
    wr16(c, CB_PUFF_COUNT, 0);
    wr8(c, obj + LEFT, PUFFS_A_WAY);
    reload_countdown(c);
    Obj_SetState(c, obj, CB_WATER_STATE_OUT);
    return 0;
}

int Obj_1915E0_Tick(native_ctx_t* c, uint32_t obj) {
    // The negative step lowers x and y together; the way back uses the same step with the opposite
    // sign.
    if (emit(c, obj, -PUFF_STEP)) {
        // The emitter's position is left alone, so the way back starts where the way out stopped.
        wr8(c, obj + LEFT, PUFFS_A_WAY);
        Obj_SetState(c, obj, CB_WATER_STATE_BACK);
    }
    return 0;
}

int Obj_19163C_Tick(native_ctx_t* c, uint32_t obj) {
    if (emit(c, obj, PUFF_STEP)) {
        // With 2 in the timer, ScriptBoss_WaitOver says no on the first tick of the end state and
        // yes on the second, when the emitter is freed.
        wr16(c, obj + OBJ_TIMER, 2);
        Obj_SetState(c, obj, CB_WATER_STATE_EMITTER_END);
    }
    return 0;
}

int Obj_191688_Tick(native_ctx_t* c, uint32_t obj) {
    if (ScriptBoss_WaitOver(c, obj)) Obj_Free(c, obj);
    return 0;
}

// ---- puffs --------------------------------------------------------------------------------

bool ChainBoss_PuffBegins(native_ctx_t* c, uint32_t obj) {
    // The new puff is included before the test: with ten live the sum is 11, so this one is freed
    // and the stored count stays at 10. On false the object is gone and the caller must not touch
    // it.
    const uint16_t live = uint16_t(rd16(c, CB_PUFF_COUNT) + 1);
    if (live > PUFFS_LIVE_MAX) {
        Obj_Free(c, obj);
        return false;
    }
    wr16(c, CB_PUFF_COUNT, live);
    const uint32_t at = rd32(c, obj + OBJ_PARAM);
    Obj_17A7FA(c, obj);
    wr16(c, obj + OBJ_WORLD_X, uint16_t(at >> 16));
    wr16(c, obj + OBJ_WORLD_Y, uint16_t(at));
    wr32(c, obj + OBJ_FRAME, PUFF_FRAME);
    wr8(c, obj + OBJ_ZOOM_X, PUFF_ZOOM_31);
    wr8(c, obj + OBJ_ZOOM_Y, PUFF_ZOOM_30);
    return true;
}

int Obj_1916BE_Tick(native_ctx_t* c, uint32_t obj) {
    if (!ChainBoss_PuffBegins(c, obj)) return 0;
    wr8(c, obj + OBJ_COLOUR, PUFF_COLOUR);
    Obj_SetState(c, obj, CB_WATER_STATE_SQUASH);
    return 0;
}

int Obj_191700_Tick(native_ctx_t* c, uint32_t obj) {
    add_word(c, obj + OBJ_WORLD_X, -PUFF_DRIFT);
    sprite_at_anchor(c, obj);
    wr8(c, obj + OBJ_ZOOM_X, uint8_t(rd8(c, obj + OBJ_ZOOM_X) - 2));
    // 240 is a multiple of 16, so the height reaches exactly 0 on the fifteenth tick; the zero
    // test below depends on that. The width meanwhile falls from 96 to 66.
    const uint8_t zoom = uint8_t(rd8(c, obj + OBJ_ZOOM_Y) - 16);
    wr8(c, obj + OBJ_ZOOM_Y, zoom);
    // The shift is half the remaining height, 112 on the first tick and 0 on the last.
    add_word(c, obj + OBJ_Y, int16_t(zoom / 2));
    if (Obj_DrawSprite(c, obj) < 0) return -1;
    if (zoom == 0) {
        // The high byte of 1024 is 4, the first amount by which the stretch grows.
        wr16(c, obj + GROWTH, 1024);
        Obj_SetState(c, obj, CB_WATER_STATE_STRETCH);
    }
    return 0;
}

int Obj_191742_Tick(native_ctx_t* c, uint32_t obj) {
    add_word(c, obj + OBJ_WORLD_X, -PUFF_DRIFT);
    sprite_at_anchor(c, obj);
    wr8(c, obj + OBJ_ZOOM_X, uint8_t(rd8(c, obj + OBJ_ZOOM_X) - 1));
    const uint16_t growth = rd16(c, obj + GROWTH);
    // Summed in 32 bits so that passing 256 shows instead of wrapping. Growth gains 64 a tick, so
    // the amount added rises by one every four ticks: 4 four times, then 5, and so on. The height
    // is 252 on the 33rd tick, and the 34th would make 264, which ends the puff undrawn.
    const uint32_t zoom = uint32_t(growth >> 8) + rd8(c, obj + OBJ_ZOOM_Y);
    if (zoom > 256) {
        puff_gone(c, obj);
        return 0;
    }
    wr8(c, obj + OBJ_ZOOM_Y, uint8_t(zoom));
    wr16(c, obj + GROWTH, uint16_t(growth + 64));
    add_word(c, obj + OBJ_Y, int16_t(uint8_t(zoom) / 2));
    return Obj_DrawSprite(c, obj);
}

TQ_WRAP_OBJ(191486, Obj_191486_Tick)
TQ_WRAP_OBJ(1914E6, Obj_1914E6_Tick)
TQ_WRAP_OBJ(1915AE, Obj_1915AE_Tick)
TQ_WRAP_OBJ(1915E0, Obj_1915E0_Tick)
TQ_WRAP_OBJ(19163C, Obj_19163C_Tick)
TQ_WRAP_OBJ(191688, Obj_191688_Tick)
TQ_WRAP_OBJ(1916BE, Obj_1916BE_Tick)
TQ_WRAP_OBJ(191700, Obj_191700_Tick)
TQ_WRAP_OBJ(191742, Obj_191742_Tick)

namespace {

// Each state handler needs both a TQ_WRAP_OBJ line above and a row here; the group below takes its
// row count from this array.
constexpr native_entry_t ROWS[] = {
    TQ_ROW_OBJ(191486), TQ_ROW_OBJ(1914E6), TQ_ROW_OBJ(1915AE), TQ_ROW_OBJ(1915E0), TQ_ROW_OBJ(19163C),
    TQ_ROW_OBJ(191688), TQ_ROW_OBJ(1916BE), TQ_ROW_OBJ(191700), TQ_ROW_OBJ(191742),
};

}  // namespace

const tq_native_group_t tq_rows_obj_191486 = {"obj_191486", TQ_SUB_SCRIPTED, ROWS, std::size(ROWS), nullptr, 0};
