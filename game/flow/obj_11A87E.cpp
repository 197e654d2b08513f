// Title glint, screen rush sequence and puff burst, 0x11A87E-0x11AD46.
#include "game/flow/obj_11A87E.h"

#include <array>

#include "game/core/hw.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/palette.h"
#include "game/core/rng.h"
#include "game/core/sounds.h"
#include "game/core/sprite.h"
#include "game/flow/flow_rom.h"
#include "game/objects/objects_ram.h"
#include "native/tq_wrappers.h"

namespace {

// Drives three separate screen effects as tick handlers on pool objects. The glint loops for as
// long as it runs, drawing a fixed sprite and periodically a second one that sweeps across it. The
// rush is a chain of timed states that changes line words, player flags and sprite control,
// accelerates two scroll values, then puts things back before freeing itself. The puff burst is a
// single handler that keeps its sprites packed in eight words and draws each through the object's
// own fields.
enum : uint32_t {
    GLINT_DX = 44,       // s32 16.16 sweep offset
    GLINT_DY = 48,       // s32 16.16
    RUSH_SPEED = 20,     // s32 16.16, grows every frame
    RUSH_FLAGS = 52,     // u8 ram_player_flags before the rush
    PUFF_SOURCE = 12,    // u32 the object the puffs come from
    PUFF_SLOTS = 68,     // eight u32: x bits 22-31, y bits 13-21, zoom bits 5-12, bit 0 set
};
constexpr uint32_t PUFF_SLOT_COUNT = 8;

constexpr uint32_t GLINT_POS = 0xBE0000;  // 190.0
// -8.0 in 16.16. Nothing changes GLINT_DY during a sweep, so the moving sprite stays level at y =
// 182.
constexpr uint32_t GLINT_START_DY = 0xFFF80000;
constexpr int16_t GLINT_SWEEP_FRAME = 200, GLINT_SWEEP_END = 116;
constexpr uint16_t GLINT_RAMP_PALETTE = 0x4EC0, GLINT_RAMP_COLOURS = 16;
constexpr uint8_t GLINT_COLOUR = 58;
constexpr uint32_t PUFF_FRAME = 0x02A108;
constexpr int16_t PUFF_EMIT_FRAMES = 40, PUFF_LAST_FRAME = 50;

constexpr uint32_t LINE_SEC7_FROM_BLEND = 0x1400;  // section 7 lies this far above the blend words
constexpr uint32_t VISIBLE_LINES = 232;

// Shared by the first tick and the end of each sweep, so every cycle starts from the same
// animation, offset and timer values.
void glint_restart(native_ctx_t* c, uint32_t obj) {
    wr16(c, obj + OBJ_ANIM_LIST, 0);
    wr16(c, obj + OBJ_ANIM_TIMER, 0);
    wr32(c, obj + GLINT_DX, 0);
    wr32(c, obj + GLINT_DY, GLINT_START_DY);
    wr16(c, obj + OBJ_TIMER, 0);
}

// Blend words (i) and their section-7 twins (i + 0x1400) of the visible lines.
void rush_lines(native_ctx_t* c, uint16_t sec7_or, uint16_t sec7_and, uint16_t blend_or, uint16_t blend_and) {
    const uint32_t table = HW_LINE_MODES + rd16(c, RAM_LINE_OFFSET);
    for (uint32_t i = 0; i < VISIBLE_LINES; i++) {
        const uint32_t at = table + 2 * i;
        wr16(c, at + LINE_SEC7_FROM_BLEND, uint16_t((rd16(c, at + LINE_SEC7_FROM_BLEND) | sec7_or) & sec7_and));
        wr16(c, at, uint16_t((rd16(c, at) | blend_or) & blend_and));
    }
}

// At the timer's expiry one more steering flag goes off and the next step is armed.
int rush_flag_step(native_ctx_t* c, uint32_t obj, uint8_t flag, uint16_t frames, uint32_t next) {
    if (!Timer_Expired(c, obj + OBJ_TIMER)) return 0;
    set_bits(c, RAM_PLAYER_FLAGS, flag);
    wr16(c, obj + OBJ_TIMER, frames);
    Obj_SetState(c, obj, next);
    return 0;
}

}  // namespace

// ---- title glint -------------------------------------------------------------------------

int Obj_11A87E_Tick(native_ctx_t* c, uint32_t obj) {
    Obj_ResetFields(c, obj);
    glint_restart(c, obj);
    Obj_SetState(c, obj, TITLE_FX_STATE_GLINT);
    return 0;
}

// A full cycle is 317 ticks: 200 with the fixed sprite alone, then 117 with the sweep at x offsets
// 0 to 116.
int Obj_11A8A8_Tick(native_ctx_t* c, uint32_t obj) {
    // Position, frame and colour are set anew each tick because the sweep below reuses the same
    // fields for its own sprite.
    wr32(c, obj + OBJ_X, GLINT_POS);
    wr32(c, obj + OBJ_Y, GLINT_POS);
    wr32(c, obj + OBJ_FRAME, TITLE_FX_GLINT_FIXED_FRAME);
    wr8(c, obj + OBJ_COLOUR, 0);
    if (Obj_DrawSprite(c, obj) < 0) return -1;
    if (s16at(c, obj + OBJ_TIMER) >= GLINT_SWEEP_FRAME) {
        wr8(c, obj + OBJ_COLOUR, GLINT_COLOUR);
        if (Obj_Animate(c, obj, TITLE_FX_ROM_GLINT_LIST) < 0) return -1;
        wr16(c, obj + OBJ_X, uint16_t(rd16(c, obj + OBJ_X) + rd16(c, obj + GLINT_DX)));
        wr16(c, obj + OBJ_Y, uint16_t(rd16(c, obj + OBJ_Y) + rd16(c, obj + GLINT_DY)));
        if (Obj_DrawSprite(c, obj) < 0) return -1;
        wr32(c, obj + GLINT_DX, rd32(c, obj + GLINT_DX) + 0x10000);
    }
    wr16(c, obj + OBJ_TIMER, uint16_t(rd16(c, obj + OBJ_TIMER) + 1));
    // GLINT_DX is read as whole pixels from its high word. The restart has to follow the timer
    // increment, or the next cycle would begin at 1.
    if (s16at(c, obj + GLINT_DX) > GLINT_SWEEP_END) {
        Pal_QueueRamp(c, ROM_FLASH_COLOURS, TITLE_FX_GLINT_RAMP_TO, GLINT_RAMP_PALETTE, 30, GLINT_RAMP_COLOURS);
        glint_restart(c, obj);
    }
    return 0;
}

// ---- screen rush -------------------------------------------------------------------------

int Obj_11AA5E_Tick(native_ctx_t* c, uint32_t obj) {
    if (!Timer_Expired(c, obj + OBJ_TIMER)) return 0;
    // The game adds only the high byte of the line offset here, so the words
    // land at the unflipped place whatever the flip setting.
    const uint32_t table = HW_LINE_BLEND + rd8(c, RAM_LINE_OFFSET);
    for (uint32_t i = 0; i < VISIBLE_LINES; i++) wr16(c, table + 2 * i, 0xFFF1);
    // Saved before the two changes below, so that Obj_11AB3E_Tick can put back the flags as they
    // were.
    wr8(c, obj + RUSH_FLAGS, rd8(c, RAM_PLAYER_FLAGS));
    set_bits(c, RAM_PLAYER_FLAGS, PLAYER_FLAG_SHIP_COLL);
    clear_bits(c, RAM_PLAYER_FLAGS, PLAYER_FLAG_JITTER);
    Sound_PlayHooked(c, SOUND_RUSH);
    wr16(c, obj + OBJ_TIMER, 32);
    Obj_SetState(c, obj, TITLE_FX_STATE_RUSH_2);
    return 0;
}

int Obj_11AAB8_Tick(native_ctx_t* c, uint32_t obj) { return rush_flag_step(c, obj, 0x04, 32, TITLE_FX_STATE_RUSH_3); }
int Obj_11AAD4_Tick(native_ctx_t* c, uint32_t obj) { return rush_flag_step(c, obj, 0x08, 16, TITLE_FX_STATE_RUSH_4); }

// Last step before the motion: changes the line words, sets two sprite control bits and starts the
// speed at zero for an 80-tick run.
int Obj_11AAF0_Tick(native_ctx_t* c, uint32_t obj) {
    if (!Timer_Expired(c, obj + OBJ_TIMER)) return 0;
    rush_lines(c, 0xF000, 0xFFFF, 0, 0xFFAA);
    set_bits16(c, RAM_SPRITE_CTRL, 0x12);
    wr32(c, obj + RUSH_SPEED, 0);
    wr16(c, obj + OBJ_TIMER, 80);
    Obj_SetState(c, obj, TITLE_FX_STATE_RUSH);
    return 0;
}

int Obj_11AB3E_Tick(native_ctx_t* c, uint32_t obj) {
    // Read before Timer_Expired counts down, so the flag goes on partway through the run that
    // began at 80, and is cleared at its end.
    if (rd16(c, obj + OBJ_TIMER) == 48) set_bits(c, RAM_SYS_FLAGS, GAME_FLAG_CLEAR_ALL);
    const uint32_t speed = rd32(c, obj + RUSH_SPEED);
    wr32(c, RAM_SHAKE, rd32(c, RAM_SHAKE) + speed);
    wr32(c, obj + RUSH_SPEED, speed + 0x2000);
    // The sprites use the already raised speed and so stay one step ahead: from zero, after 8
    // ticks RAM_SHAKE is at 3.5 and the sprite scroll at -4.5.
    wr32(c, RAM_SPRITE_SCROLL, rd32(c, RAM_SPRITE_SCROLL) - (speed + 0x2000));
    if (!Timer_Expired(c, obj + OBJ_TIMER)) return 0;
    clear_bits(c, RAM_SYS_FLAGS, GAME_FLAG_CLEAR_ALL);
    // Writes the whole byte back, so a change made to any player flag during the rush is lost
    // here.
    wr8(c, RAM_PLAYER_FLAGS, rd8(c, obj + RUSH_FLAGS));
    wr32(c, RAM_SPRITE_SCROLL, 0);
    wr32(c, RAM_SHAKE, 0);
    clear_bits16(c, RAM_SPRITE_CTRL, 0x0013);
    wr16(c, obj + OBJ_TIMER, 4);
    Obj_SetState(c, obj, TITLE_FX_STATE_RUSH_END);
    return 0;
}

// Holds the changed line words for four more ticks after the scroll values are reset, then clears
// the top four bits of the section-7 words.
int Obj_11AB96_Tick(native_ctx_t* c, uint32_t obj) {
    if (!Timer_Expired(c, obj + OBJ_TIMER)) return 0;
    rush_lines(c, 0, 0x0FFF, 0x55, 0xFFFF);
    Obj_Free(c, obj);
    return 0;
}

// ---- puff burst --------------------------------------------------------------------------

int Obj_11AD46_Tick(native_ctx_t* c, uint32_t obj) {
    wr32(c, obj + OBJ_FRAME, PUFF_FRAME);
    const int16_t t = s16at(c, obj + OBJ_TIMER);
    if (t < PUFF_EMIT_FRAMES && (t & 1) == 0) {
        for (uint32_t i = 0; i < PUFF_SLOT_COUNT; i++) {
            const uint32_t at = obj + PUFF_SLOTS + 4 * i;
            if (rd32(c, at) != 0) continue;
            // The source is read only when a puff is emitted, so it has to remain valid through
            // the emitting ticks; later the puff moves on its own.
            const uint32_t source = rd32(c, obj + PUFF_SOURCE);
            const uint32_t r1 = Rng_Next(c), r2 = Rng_Next(c);
            const uint32_t y = ((uint32_t(rd16(c, source + OBJ_Y)) + (r2 & 15)) << 13) & 0x3FE000;
            const uint32_t x = (uint32_t(rd16(c, source + OBJ_X)) + (r1 & 31) - 20) << 22;
            // Bit 0 keeps the word nonzero even when x, y and zoom are all 0, as zero means a free
            // slot.
            wr32(c, at, y | x | 1);
            break;
        }
    }
    for (uint32_t i = 0; i < PUFF_SLOT_COUNT; i++) {
        const uint32_t at = obj + PUFF_SLOTS + 4 * i;
        const uint32_t v = rd32(c, at);
        if (v == 0) continue;
        wr16(c, obj + OBJ_X, uint16_t(int32_t(v) >> 22));
        // Sign-extends the nine bits of y, giving -256 to 255.
        const int32_t y = int32_t(v << 10) >> 23;
        wr16(c, obj + OBJ_Y, uint16_t(y));
        const uint32_t z = (v >> 5) & 0xFF;
        wr8(c, obj + OBJ_ZOOM + 1, uint8_t(z));
        wr8(c, obj + OBJ_ZOOM, uint8_t(z));
        // Each frame the puff drifts 5 pixels left and 1 down and grows.
        wr32(c, at, ((uint32_t(y + 1) << 13) & 0x3FE000) | ((v - 0x1400000) & 0xFFC0001F) | ((z + 32) & 0xFF) << 5);
        if (Obj_DrawSprite(c, obj) < 0) return -1;
        // Has no effect on the next puff, since both zoom bytes are written again for each slot.
        wr8(c, obj + OBJ_ZOOM + 1, uint8_t(rd8(c, obj + OBJ_ZOOM + 1) + 32));
        // Zoom runs 0, 32 and so on to 224. One more step would wrap to 0 and start the puff over,
        // so the slot is freed here.
        if (z >= 224) wr32(c, at, 0);
    }
    const int16_t next = int16_t(t + 1);
    wr16(c, obj + OBJ_TIMER, uint16_t(next));
    if (next > PUFF_LAST_FRAME) Obj_Free(c, obj);
    return 0;
}

TQ_WRAP_OBJ(11A87E, Obj_11A87E_Tick)
TQ_WRAP_OBJ(11A8A8, Obj_11A8A8_Tick)
TQ_WRAP_OBJ(11AA5E, Obj_11AA5E_Tick)
TQ_WRAP_OBJ(11AAB8, Obj_11AAB8_Tick)
TQ_WRAP_OBJ(11AAD4, Obj_11AAD4_Tick)
TQ_WRAP_OBJ(11AAF0, Obj_11AAF0_Tick)
TQ_WRAP_OBJ(11AB3E, Obj_11AB3E_Tick)
TQ_WRAP_OBJ(11AB96, Obj_11AB96_Tick)
TQ_WRAP_OBJ(11AD46, Obj_11AD46_Tick)

namespace {

constexpr native_entry_t ROWS[] = {
    TQ_ROW_OBJ(11A87E), TQ_ROW_OBJ(11A8A8), TQ_ROW_OBJ(11AA5E), TQ_ROW_OBJ(11AAB8), TQ_ROW_OBJ(11AAD4),
    TQ_ROW_OBJ(11AAF0), TQ_ROW_OBJ(11AB3E), TQ_ROW_OBJ(11AB96), TQ_ROW_OBJ(11AD46),
};

}  // namespace

// The row count is taken from ROWS itself, so it follows when a handler is added there.
const tq_native_group_t tq_rows_obj_11A87E = {"obj_11A87E", TQ_SUB_FLOW, ROWS, std::size(ROWS), nullptr, 0};
