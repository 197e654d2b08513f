// The ship companion, which moves the ships in play, draws their shields and
// blinks their colour, and the two ship states of a player out of play: the
// clear of the bomb-icon rows and the waiting panel.
#include "game/core/gfx.h"
#include "game/core/palette.h"
#include "game/core/settings.h"
#include "game/core/sprite.h"
#include "game/objects/objects_ram.h"
#include "game/objects/player_task.h"
#include "game/objects/player_task_detail.h"

using namespace player_task;

namespace {

// Each table starts at the frame long of a six-byte step, so the byte cursor of HUD row 1 indexes
// all three directly. They must keep that stride and have a frame for every cursor value.
constexpr uint32_t ROM_SHIELD_LOW = 0x0C8748, ROM_SHIELD_HIGH = 0x0C876E, ROM_SHIELD_PHASE = 0x0C8794;
constexpr uint32_t ROM_PHASE_ZOOM = 0x0C87B8;  // {u8 zoom x, u8 zoom y, s8 dx, s8 dy} by phase
constexpr uint32_t ROM_PLAYER_COLOURS = 0x0C6912;

int16_t word_at(native_ctx_t* c, uint32_t a) { return s16at(c, a); }

// A ship phase of 8 or more overrides the shield level; below that, a shield under 2 uses the low
// table.
uint32_t shield_frame(native_ctx_t* c, uint32_t rec) {
    uint32_t table = ROM_SHIELD_HIGH;
    if (rd16(c, RAM_SHIP_PHASE) >= 8) table = ROM_SHIELD_PHASE;
    else if (word_at(c, rec + PL_SHIELD) < 2) table = ROM_SHIELD_LOW;
    return rd32(c, table + rd16(c, RAM_HUD_ROW1_CURSOR));
}

// The shield's frame for each ship in play; the companion draws nothing it cannot.
bool shields_fit(native_ctx_t* c) {
    for (uint32_t rec : PLAYER_RECORD) {
        // The skips match those of the companion's tick. Player_MoveAndBounds may still zero a
        // shield after this check, but that just removes a draw.
        if (word_at(c, rec + PL_LIVES) < 0 || (rd8(c, rec + PL_PFLAGS) & PL_HIDDEN)) continue;
        if (word_at(c, rec + PL_SHIELD) <= 0) continue;
        // The countdown can lower the shield below 2 before the frame is chosen.
        const uint32_t phase = rd16(c, RAM_SHIP_PHASE) >= 8 ? ROM_SHIELD_PHASE : 0;
        const uint32_t cursor = rd16(c, RAM_HUD_ROW1_CURSOR);
        for (uint32_t table : {ROM_SHIELD_LOW, ROM_SHIELD_HIGH}) {
            if (!Sprite_FrameFits(c, rd32(c, (phase ? phase : table) + cursor))) return false;
        }
    }
    return true;
}

void draw_shield(native_ctx_t* c, uint32_t rec) {
    // The alive tick sets this timer to 10 on a hit; ten calls later it reaches 0 and one shield
    // is spent. A timer already at 0 is put back to 0 after the decrement.
    const int16_t old = word_at(c, rec + PL_SHIELD_TIMER);
    wr16(c, rec + PL_SHIELD_TIMER, uint16_t(old - 1));
    if (old == 1) {
        // In the demo the timer runs out without costing a shield.
        if (!(rd8(c, RAM_AUTOPILOT) & AUTOPILOT_DEMO))
            wr16(c, rec + PL_SHIELD, uint16_t(rd16(c, rec + PL_SHIELD) - 1));
    } else if (old <= 0) {
        wr16(c, rec + PL_SHIELD_TIMER, 0);
    }
    const uint32_t s = RAM_SHIP_SPRITE;
    // The whole long is copied, fraction included; the phase offsets below are then added to the
    // integer words alone.
    wr32(c, s + PL_X, rd32(c, rec + PL_X));
    wr32(c, s + PL_Y, rd32(c, rec + PL_Y));
    wr32(c, s + PL_FRAME, shield_frame(c, rec));
    const uint32_t q = ROM_PHASE_ZOOM + 4u * rd16(c, RAM_SHIP_PHASE);
    // The entry's first byte goes to the second zoom byte and its second byte to the first.
    wr8(c, s + PL_ZOOM + 1, rd8(c, q));
    wr8(c, s + PL_ZOOM, rd8(c, q + 1));
    wr16(c, s + PL_X, uint16_t(rd16(c, s + PL_X) + s8at(c, q + 2)));
    wr16(c, s + PL_Y, uint16_t(rd16(c, s + PL_Y) + s8at(c, q + 3)));
    player_draw_shaken(c, s);
}

void blink(native_ctx_t* c, uint32_t rec) {
    const uint16_t offset = uint16_t(rd8(c, rec + PL_SHIP_COLOUR) * 64 + 0x4078);
    const uint32_t colour = ROM_PLAYER_COLOURS + 4u * index_of(c, rec);
    // The timer runs from 0 to 19. The ramp starts at 0 and its reverse at 10, so the colour goes
    // out and back every 20 frames.
    const uint16_t t = rd16(c, rec + PL_TIMER);
    if (t == 0) Pal_QueueRamp(c, PAL_FIXED, colour, offset, 10, 1);
    if (t == 10) Pal_QueueRamp(c, colour, PAL_FIXED, offset, 10, 1);
    wr16(c, rec + PL_TIMER, t + 1 == 20 ? 0 : uint16_t(t + 1));
}

struct PanelPos {
    uint16_t x, y;
};

PanelPos panel_pos(native_ctx_t* c, uint32_t rec) {
    const uint32_t at = ROM_PANEL_POS + 4u * index_of(c, rec);
    return {rd16(c, at), rd16(c, at + 2)};
}

// Takes the column from p but the row separately; p.y is not used.
bool text(native_ctx_t* c, uint32_t str, PanelPos p, uint16_t row) {
    return Player_PanelText(c, str, p.x, row) >= 0;
}

}  // namespace

int Obj_C685A_Tick(native_ctx_t* c, uint32_t obj) {
    // The first tick just clears the timer and hands over; ships begin to move on the next one.
    wr16(c, obj + PL_TIMER, 0);
    wr32(c, obj + PL_STATE, COMPANION_TICK);
    return 0;
}

int Obj_C6866_Tick(native_ctx_t* c, uint32_t obj) {
    // Checked before either ship moves, so a refusal leaves both records as they were.
    if (!shields_fit(c)) return -1;
    for (uint32_t rec : PLAYER_RECORD) {
        if (word_at(c, rec + PL_LIVES) < 0) continue;
        Player_MoveAndBounds(c, rec);
        if (!(rd8(c, rec + PL_PFLAGS) & PL_HIDDEN)) {
            // Both ships and the alive tick share this scratch sprite, so its flip and colour are
            // set again for each ship.
            wr16(c, RAM_SHIP_SPRITE + PL_FLIP, 0);
            wr8(c, RAM_SHIP_SPRITE + PL_DRAW_COLOUR, rd8(c, ROM_PLAYER_BANKS + index_of(c, rec)));
            if (word_at(c, rec + PL_SHIELD) > 0) draw_shield(c, rec);
        }
        // Outside the hidden test, so a hidden ship keeps its place in the colour cycle.
        blink(c, rec);
    }
    wr32(c, obj + PL_STATE, COMPANION_TICK);
    return 0;
}

int Obj_C7480_Tick(native_ctx_t* c, uint32_t rec) {
    // The table holds signed byte offsets into the text layer; the second row lies 0x80 bytes
    // below the first.
    const uint32_t b = uint32_t(int32_t(word_at(c, ROM_PANEL_ROWS + 2u * index_of(c, rec))));
    uint32_t next = 0;
    if (Text_DrawString(c, nullptr, ROM_BLANK_ICONS, GFX_TEXT_RAM + b, 0, &next) < 0) return -1;
    // The same string has already been accepted one row higher, so this result is not tested.
    Text_DrawString(c, nullptr, ROM_BLANK_ICONS, GFX_TEXT_RAM + 0x80 + b, 0, &next);
    wr32(c, rec + PL_STATE, SHIP_WAITING);
    return 0;
}

bool player_task::player_waiting_declines(native_ctx_t* c, uint32_t rec) {
    // Every string the panel may need must have a length, whichever branch the tick would take.
    for (uint32_t str : {TXT_CREDIT, TXT_INSERT_COIN, TXT_BEFORE_COUNT, TXT_ONE_COIN, TXT_COINS, TXT_BLANK, TXT_DEMO,
                         TXT_GAME_OVER, TXT_CONTINUE})
        if (gfx_string_length(c, str) < 0) return true;
    const uint8_t flags = rd8(c, RAM_PLAYER_FLAGS);
    // From here on the tests follow the branches of Obj_C74CC_Tick in the same order. A change to
    // one must be made in the other, or the prediction no longer matches the tick.
    if (flags & PLAYER_FLAG_PANEL_OFF) return false;
    const bool demo = rd8(c, RAM_AUTOPILOT) & AUTOPILOT_DEMO;
    if (!demo && word_at(c, rec + PL_CONTINUE) > 0 && rd8(c, RAM_CONTINUE_TEXT) == 0) return false;
    const uint8_t start_edges = rd8(c, rd32(c, rec + PL_INPUT) + 1);
    if (start_edges & 0x80) return false;
    // A zero check with bit 7 of the input byte clear is the path on which the tick books the
    // defeat and returns -1.
    return uint8_t(coin_check_a(c, rec, false)) == 0;
}

int Obj_C74CC_Tick(native_ctx_t* c, uint32_t rec) {
    const PanelPos p = panel_pos(c, rec);
    const uint16_t y = p.y;
    if (rd8(c, RAM_PLAYER_FLAGS) & PLAYER_FLAG_PANEL_OFF) {
        for (uint16_t row : {y, uint16_t(y + 1), uint16_t(y + 2)})
            if (!text(c, TXT_BLANK, p, row)) return -1;
        wr32(c, rec + PL_STATE, SHIP_WAITING);
        return 0;
    }
    const bool demo = rd8(c, RAM_AUTOPILOT) & AUTOPILOT_DEMO;
    const int16_t cont = word_at(c, rec + PL_CONTINUE);
    // The demo text wins over both others; outside the demo a continue count of 0 or less shows
    // game over.
    const uint32_t row2 = demo ? TXT_DEMO : cont <= 0 ? TXT_GAME_OVER : TXT_CONTINUE;
    if (!text(c, row2, p, uint16_t(y + 2))) return -1;
    if (!demo && cont > 0 && rd8(c, RAM_CONTINUE_TEXT) == 0) {
        // The row written just above is blanked again here, which leaves the middle row as the one
        // with text.
        if (!text(c, TXT_BLANK, p, y) || !text(c, TXT_DEMO, p, uint16_t(y + 1)) || !text(c, TXT_BLANK, p, uint16_t(y + 2)))
            return -1;
        wr32(c, rec + PL_STATE, SHIP_WAITING);
        return 0;
    }
    // The low byte alone of the check's result counts.
    const int32_t l = uint8_t(Player_CoinCheckA(c, rec));
    if (Player_FailText(c, l, p.x, y) < 0 || !text(c, TXT_BLANK, p, uint16_t(y + 1))) return -1;
    // Bit 7 of the second input byte is clear on a press. This branch wipes the rows below the
    // first, does the bookkeeping and leaves the state word alone.
    if (l == 0 && !(rd8(c, rd32(c, rec + PL_INPUT) + 1) & 0x80)) {
        for (uint16_t row : {uint16_t(y + 1), uint16_t(y + 2), uint16_t(y + 3)}) text(c, TXT_BLANK, p, row);
        Player_DefeatBookKeeping(c, rec);
        return -1;
    }
    wr32(c, rec + PL_STATE, SHIP_WAITING);
    return 0;
}
