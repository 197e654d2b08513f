// Name entry for a new high score: the prompt, the cursor cell, and letter and
// cursor changes from one input channel.
#include "game/core/gfx.h"
#include "game/core/obj_pool.h"
#include "native/vqmem_shim.h"

namespace {

// Fields of the entry object.
constexpr uint32_t OBJ_REPEAT = OBJ_TIMER;    // word: frames the letter keys have been held
constexpr uint32_t OBJ_LABEL = 34;    // word: which prompt
constexpr uint32_t OBJ_LETTER = 58;   // word: letter index 0-36
constexpr uint32_t OBJ_CURSOR = 62;   // word: initial being entered, 3 = done
constexpr uint32_t OBJ_INPUT = 68;    // long: the input channel's bytes (active low)
constexpr uint32_t OBJ_ROW = 72;      // long: text row of the prompt; -1 when the entry is finished

constexpr uint32_t LETTERS = 0x13D926;
constexpr uint32_t CURSOR_GLYPH = 0x106B6;
constexpr uint16_t LABEL_CELL = 0x690;
constexpr uint32_t CURSOR_GAP = 42;
constexpr uint16_t CELL_KEEP = 0x81FF;
constexpr uint16_t COLOUR_8 = 0x1000, COLOUR_5 = 0x0A00;

constexpr uint8_t KEY_NEXT = 0x08, KEY_PREV = 0x04;     // first input byte
constexpr uint8_t KEY_LEFT = 0x20, KEY_RIGHT = 0x10;    // second input byte
constexpr uint16_t REPEAT_AFTER = 20;
constexpr int16_t LAST_LETTER = 36;
constexpr int16_t INITIALS = 3;

constexpr uint32_t BUF_INITIALS = 6;
constexpr uint32_t RESERVED_1 = 0x4B4B4B00, RESERVED_2 = 0x53455800, REPLACEMENT = 0x41414100;

}  // namespace

int Stage_NameEntry13D7A0(native_ctx_t* c, uint32_t obj, uint32_t initials, uint16_t phase) {
    const uint32_t label = rd32(c, ROM_ENTRY_LABELS + 4 * ext_l(rd16(c, obj + OBJ_LABEL)));
    const uint32_t cell = GFX_TEXT_RAM + uint16_t(rd32(c, obj + OBJ_ROW) * 256 + LABEL_CELL);
    uint32_t after = 0;
    if (Text_DrawString(c, nullptr, label + 1, cell, rd8(c, label), &after) < 0) return -1;

    const int16_t cursor = s16at(c, obj + OBJ_CURSOR);
    const uint32_t cursor_cell = after + uint32_t(2 * int32_t(cursor)) + CURSOR_GAP;
    if (phase & 1)
        wr16(c, cursor_cell, uint16_t((rd16(c, CURSOR_GLYPH) & CELL_KEEP) | COLOUR_8));
    else
        wr16(c, cursor_cell, uint16_t((rd16(c, cursor_cell) & CELL_KEEP) | COLOUR_5));

    const uint32_t input = rd32(c, obj + OBJ_INPUT);
    const uint8_t keys = rd8(c, input);
    int16_t letter = s16at(c, obj + OBJ_LETTER);
    bool change = true;
    if ((keys & (KEY_NEXT | KEY_PREV)) != (KEY_NEXT | KEY_PREV)) {
        const uint16_t held = rd16(c, obj + OBJ_REPEAT);
        change = held == 0 || held >= REPEAT_AFTER;
        if (held < REPEAT_AFTER) wr16(c, obj + OBJ_REPEAT, uint16_t(held + 1));
        if (change) letter = int16_t(letter + (!(keys & KEY_NEXT) ? 1 : -1));
    } else {
        wr16(c, obj + OBJ_REPEAT, 0);
    }
    if (change) {
        if (letter < 0) letter = LAST_LETTER;
        if (letter > LAST_LETTER) letter = 0;
        wr16(c, obj + OBJ_LETTER, uint16_t(letter));
        wr8(c, initials + BUF_INITIALS + uint32_t(int32_t(cursor)), rd8(c, LETTERS + uint32_t(letter)));
    }

    if (int16_t(phase) > 0) {
        const uint8_t moves = rd8(c, input + 1);
        int16_t at = cursor;
        if (!(moves & KEY_LEFT) && at > 0) at--;
        if (!(moves & KEY_RIGHT)) {
            at++;
            if (at == INITIALS) wr32(c, obj + OBJ_ROW, 0xFFFFFFFF);
        }
        wr16(c, obj + OBJ_CURSOR, uint16_t(at));
    }

    const uint32_t name = rd32(c, initials + BUF_INITIALS);
    if (name == RESERVED_1 || name == RESERVED_2) wr32(c, initials + BUF_INITIALS, REPLACEMENT);
    return 0;
}
