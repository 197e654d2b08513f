// Title sprites, typed banners and sprite text, 0x119038-0x1194C2.
#include "game/flow/obj_119038.h"

#include <array>

#include "game/core/gfx.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/sounds.h"
#include "game/core/sprite.h"
#include "game/core/tasks.h"
#include "game/objects/fn_0C061E.h"
#include "native/tq_wrappers.h"

namespace {

// The typewriter record of both chains.
enum : uint32_t {
    TYPE_NEXT = 16,         // u32 next character of the current line
    TYPE_COLUMN = 20,       // u16
    TYPE_ROW = 24,          // u16
    TYPE_COLOUR = 28,       // u16
    // The record is big-endian, so the low byte of the colour word is the one after it.
    TYPE_COLOUR_BYTE = 29,  // its low byte
    TYPE_CHAR = 34,         // u8, with +35 = 0 a one-character string
    TYPER_COMPANION = 12,   // chain B: u32 object freed with it
    BANNER_DONE = 58,       // u16 finished lines
    BANNER_LINES = 68,      // 8 bytes a line: u16 column, u16 row, u32 colour << 24 OR text
};
constexpr uint32_t BANNER_LINE_SIZE = 8;
// Lines whose records fit in the object; a count beyond them is not the
// banner's own.
constexpr uint32_t BANNER_LINE_CAP = (OBJ_SIZE - BANNER_LINES) / BANNER_LINE_SIZE;

// Offset 34 has three uses, here and as TYPE_CHAR, which don't clash because each belongs to a
// different kind of object.
enum : uint32_t {
    SOUND_LEFT = 34,  // u16 plays still to come
    TITLE_Z = 34,     // s16 depth of the first sprite
    TEXT_OFFSET = 14,  // sprite text: s16 zone label index
};


// The count includes the play made by the starting state: six plays, 80 ticks apart.
constexpr uint16_t SOUND_PLAYS = 6, SOUND_GAP = 80;
constexpr uint16_t CHAR_GAP = 3, LINE_GAP = 24, TYPER_HOLD = 60;
constexpr uint8_t APOSTROPHE = 39;
constexpr uint16_t ZONE_WITH_APOSTROPHE_1 = 21, ZONE_WITH_APOSTROPHE_2 = 27;
// Name entries are 25 bytes apart. A label entry has room for one character and its zero byte.
constexpr uint32_t ZONE_NAME_SIZE = 25, ZONE_LABEL_SIZE = 2;

// An entry is a word added to x before the sprite is drawn, then the 4-byte frame address at +2.
constexpr uint32_t TITLE_SPRITES = 8, TITLE_ENTRY_SIZE = 6;
constexpr int16_t TITLE_X = 64, TITLE_Y = 76, TITLE_GAP = 2, TITLE_DEPTH_STEP = 64, TITLE_SHOWN_BELOW = 256;
constexpr int16_t TITLE_APPROACH = 6;

// Sprite text is drawn through a fixed record in RAM that stands in for an object, so it doesn't
// disturb the fields of the object asking for it.
constexpr uint32_t SPRITE_TEXT_FRAME_PTR = RAM_SPRITE_TEXT_REC + OBJ_FRAME;
constexpr uint32_t SPRITE_TEXT_X = RAM_SPRITE_TEXT_REC + OBJ_X;
constexpr uint32_t SPRITE_TEXT_Y = RAM_SPRITE_TEXT_REC + OBJ_Y;
constexpr uint32_t SPRITE_TEXT_FLIP = RAM_SPRITE_TEXT_REC + 28;
constexpr uint32_t SPRITE_TEXT_ZOOM = RAM_SPRITE_TEXT_REC + 30;
constexpr uint32_t SPRITE_TEXT_CELL = RAM_SPRITE_TEXT_FRAME + 4;
// The frame's two leading words, both 1; the single cell that follows is replaced for each
// character.
constexpr uint32_t ONE_TILE = 0x00010001;
constexpr uint16_t GLYPH_WIDTH = 16;
constexpr uint8_t FIRST_GLYPH = 32;
// The entries one bank of the sprite list has for appended sprites.
constexpr int32_t SPRITE_TEXT_CAP = int32_t((SPRITE_END_ENTRY - SPRITE_LIST_START) / SPRITE_ENTRY_SIZE);

struct Cell {
    uint16_t column, row;
};
// These must match where the lines were typed: the banner starts at column 11, row 16, and each
// later line goes two rows down with its own column.
constexpr Cell BANNER_ERASE_CELLS[] = {{11, 16}, {8, 18}, {11, 20}};
constexpr Cell TYPER_ERASE_CELLS[] = {{6, 17}, {12, 19}};

// The text cell of a column and row: a signed 16-bit offset into the layer.
uint32_t text_cell(uint16_t column, uint16_t row) {
    // A row is 128 bytes and a cell 2, so column 11, row 16 is offset 2048 + 22 = 2070.
    return GFX_TEXT_RAM + ext_l(uint32_t(row) * 128 + uint32_t(column) * 2);
}

uint32_t zone_word(native_ctx_t* c) { return rd16(c, RAM_ZONE); }

// ---- chain A: the banner ------------------------------------------------------------

uint32_t line_record(uint32_t obj, uint32_t i) { return obj + BANNER_LINES + BANNER_LINE_SIZE * i; }
// The top byte of the long holds the colour, so it is masked off to leave a 24-bit address.
uint32_t line_text(native_ctx_t* c, uint32_t rec) { return rd32(c, rec + 4) & 0x00FFFFFF; }

// Whether the finished lines, and `extra` when given, can be drawn.
bool banner_fits(native_ctx_t* c, uint32_t obj, uint32_t extra = 0) {
    // Checks each string before a line is drawn, so a decline doesn't leave the banner half
    // redrawn. A count above the cap is refused first, since its records would lie outside the
    // object.
    const uint16_t done = rd16(c, obj + BANNER_DONE);
    if (done > BANNER_LINE_CAP) return false;
    for (uint32_t i = 0; i < done; i++)
        if (gfx_string_length(c, line_text(c, line_record(obj, i))) < 0) return false;
    return extra == 0 || gfx_string_length(c, extra) >= 0;
}

void redraw_lines(native_ctx_t* c, uint32_t obj) {
    const uint16_t done = rd16(c, obj + BANNER_DONE);
    // Covers finished lines only. The line being typed already has its record, at index `done`,
    // but joins the redraw once the count goes up.
    for (uint32_t i = 0; i < done; i++) {
        const uint32_t rec = line_record(obj, i);
        uint32_t next = 0;
        Text_DrawString(c, nullptr, line_text(c, rec), text_cell(rd16(c, rec), rd16(c, rec + 2)), rd8(c, rec + 4),
                        &next);
    }
}

// Has to run before the line's first character is typed, while TYPE_NEXT still points to its
// start; typing moves that pointer on.
void store_line(native_ctx_t* c, uint32_t obj, uint32_t i) {
    const uint32_t rec = line_record(obj, i);
    wr16(c, rec, rd16(c, obj + TYPE_COLUMN));
    wr16(c, rec + 2, rd16(c, obj + TYPE_ROW));
    wr32(c, rec + 4, uint32_t(rd8(c, obj + TYPE_COLOUR_BYTE)) << 24 | rd32(c, obj + TYPE_NEXT));
}

// Each time the timer runs out, redraws the finished lines and types one character. A line "AB"
// from column 11 puts A at 11 and B at 12, three ticks apart; the next turn finds the zero byte,
// counts the line as finished and moves to the pause state with a longer gap.
int banner_type(native_ctx_t* c, uint32_t obj, uint32_t pause) {
    if (!Timer_Expired(c, obj + OBJ_TIMER)) return 0;
    if (!banner_fits(c, obj)) return -1;
    redraw_lines(c, obj);
    const uint32_t at = rd32(c, obj + TYPE_NEXT);
    const uint8_t ch = rd8(c, at);
    wr8(c, obj + TYPE_CHAR, ch);
    if (ch == 0) {
        add_word(c, obj + BANNER_DONE, 1);
        wr16(c, obj + OBJ_TIMER, LINE_GAP);
        Obj_SetState(c, obj, pause);
        return 0;
    }
    wr32(c, obj + TYPE_NEXT, at + 1);
    const uint32_t cell = text_cell(rd16(c, obj + TYPE_COLUMN), rd16(c, obj + TYPE_ROW));
    // Writes the cell directly, attribute byte first: colour 7 is stored as 14. The character goes
    // in the second byte.
    wr8(c, cell, uint8_t(rd16(c, obj + TYPE_COLOUR) * 2));
    wr8(c, cell + 1, ch);
    add_word(c, obj + TYPE_COLUMN, 1);
    wr16(c, obj + OBJ_TIMER, CHAR_GAP);
    return 0;
}

int banner_pause(native_ctx_t* c, uint32_t obj, uint32_t text, uint16_t column, uint16_t colour, uint32_t next) {
    if (!Timer_Expired(c, obj + OBJ_TIMER)) return 0;
    const uint16_t done = rd16(c, obj + BANNER_DONE);
    // Equality is refused here, unlike in the fit check, because `done` is about to be used as a
    // record index.
    if (done >= BANNER_LINE_CAP) return -1;
    wr32(c, obj + TYPE_NEXT, text);
    wr16(c, obj + TYPE_COLUMN, column);
    add_word(c, obj + TYPE_ROW, 2);
    wr16(c, obj + TYPE_COLOUR, colour);
    wr16(c, obj + OBJ_TIMER, CHAR_GAP);
    store_line(c, obj, done);
    Obj_SetState(c, obj, next);
    return 0;
}

// ---- chain B: the typewriter with the zone label ----------------------------------------

// One expiry of a typing state: the next character, or at the line's end
// `at_end` and 0.
template <class AtEnd> int typer_step(native_ctx_t* c, uint32_t obj, AtEnd at_end) {
    // Unlike the banner, this chain keeps no line records and redraws nothing; each character is
    // drawn once, and `at_end` receives the address of the zero byte.
    if (!Timer_Expired(c, obj + OBJ_TIMER)) return 0;
    const uint32_t at = rd32(c, obj + TYPE_NEXT);
    const uint8_t ch = rd8(c, at);
    wr8(c, obj + TYPE_CHAR, ch);
    if (ch == 0) return at_end(at);
    if (Text_TypeChar(c, obj, at + 1) < 0) return -1;
    wr16(c, obj + OBJ_TIMER, CHAR_GAP);
    return 0;
}

}  // namespace

// The caller must already have put the character in TYPE_CHAR. The byte after it must be 0, as the
// two are drawn as a string; the length check catches one that does not end. A decline leaves
// pointer and column as they were, so the same character is still due.
int Text_TypeChar(native_ctx_t* c, uint32_t obj, uint32_t next) {
    if (gfx_string_length(c, obj + TYPE_CHAR) < 0) return -1;
    wr32(c, obj + TYPE_NEXT, next);
    uint32_t after = 0;
    Text_DrawString(c, nullptr, obj + TYPE_CHAR, text_cell(rd16(c, obj + TYPE_COLUMN), rd16(c, obj + TYPE_ROW)),
                    rd16(c, obj + TYPE_COLOUR), &after);
    add_word(c, obj + TYPE_COLUMN, 1);
    return 0;
}

// Stops as soon as the count passes the cap, so a string without an end is not followed further.
// An empty string gives 0, which is valid.
int32_t sprite_text_length(native_ctx_t* c, uint32_t str) {
    int32_t n = 0;
    while (rd8(c, str + uint32_t(n)) != 0)
        if (++n > SPRITE_TEXT_CAP) return -1;
    return n;
}

// Draws one sprite per character and returns the next x in the upper half and y in the lower, so
// that strings can be chained: three characters from x 48, y 88 return x 96, y 88. The loop has no
// limit of its own, so callers check the length first.
uint32_t SpriteText_Draw(native_ctx_t* c, uint32_t str, uint16_t x, uint16_t y) {
    wr32(c, SPRITE_TEXT_FRAME_PTR, RAM_SPRITE_TEXT_FRAME);
    wr16(c, SPRITE_TEXT_FLIP, 0);
    wr16(c, SPRITE_TEXT_ZOOM, 0);
    wr16(c, SPRITE_TEXT_X, x);
    wr16(c, SPRITE_TEXT_Y, y);
    wr32(c, RAM_SPRITE_TEXT_FRAME, ONE_TILE);
    for (uint32_t at = str;; at++) {
        const uint8_t ch = rd8(c, at);
        if (ch == 0) break;
        // The table starts at character 32, so code 65 reads entry 33. The subtraction wraps
        // within a byte, which keeps the index between 0 and 255.
        wr32(c, SPRITE_TEXT_CELL, rd32(c, ROM_SPRITE_GLYPHS + 4 * uint8_t(ch - FIRST_GLYPH)));
        Obj_DrawSprite(c, RAM_SPRITE_TEXT_REC);
        add_word(c, SPRITE_TEXT_X, GLYPH_WIDTH);
    }
    return uint32_t(rd16(c, SPRITE_TEXT_X)) << 16 | y;
}

// ---- the sound object --------------------------------------------------------------------

int Obj_119038_Tick(native_ctx_t* c, uint32_t obj) {
    wr16(c, obj + SOUND_LEFT, SOUND_PLAYS);
    // The first of the six plays happens at once; the next state makes the other five.
    Sound_PlayHooked(c, SOUND_TITLE);
    wr16(c, obj + OBJ_TIMER, SOUND_GAP);
    Obj_SetState(c, obj, BANNER_STATE_SOUND);
    return 0;
}

int Obj_119062_Tick(native_ctx_t* c, uint32_t obj) {
    if (!Timer_Expired(c, obj + OBJ_TIMER)) return 0;
    const uint16_t left = rd16(c, obj + SOUND_LEFT);
    wr16(c, obj + SOUND_LEFT, uint16_t(left - 1));
    // With 6 stored at the start, five turns find 6 down to 2 and play. The sixth finds 1 and
    // frees the object without a sound.
    if (left < 2) {
        Obj_Free(c, obj);
        return 0;
    }
    Sound_PlayHooked(c, SOUND_TITLE);
    wr16(c, obj + OBJ_TIMER, SOUND_GAP);
    return 0;
}

// ---- the title -------------------------------------------------------------------------------

int Obj_11907C_Tick(native_ctx_t* c, uint32_t obj) {
    Obj_ResetFields(c, obj);
    // Just under the visible limit of 256, so the first sprite shows at once and the second, at
    // 319, appears after eleven steps of 6.
    wr16(c, obj + TITLE_Z, 255);
    Obj_SetState(c, obj, BANNER_STATE_TITLE);
    return 0;
}

int Obj_119090_Tick(native_ctx_t* c, uint32_t obj) {
    const int16_t z0 = s16at(c, obj + TITLE_Z);
    int16_t z = z0;
    // Tests only the sprites near enough to be drawn this tick; the farther ones are tested when
    // their turn comes.
    for (uint32_t i = 0; i < TITLE_SPRITES; i++, z = int16_t(z + TITLE_DEPTH_STEP))
        if (z < TITLE_SHOWN_BELOW && !Sprite_FrameFits(c, rd32(c, ROM_TITLE_SPRITES + TITLE_ENTRY_SIZE * i + 2)))
            return -1;

    wr16(c, obj + OBJ_X, uint16_t(TITLE_X));
    wr16(c, obj + OBJ_Y, uint16_t(TITLE_Y));
    z = z0;
    for (uint32_t i = 0; i < TITLE_SPRITES; i++) {
        const uint32_t entry = ROM_TITLE_SPRITES + TITLE_ENTRY_SIZE * i;
        // x advances for hidden sprites too, so each sprite has its final place before it appears.
        add_word(c, obj + OBJ_X, rd16(c, entry));
        wr32(c, obj + OBJ_FRAME, rd32(c, entry + 2));
        if (z < TITLE_SHOWN_BELOW) {
            // Depth serves as zoom. Once it goes negative it is held at 0; its low byte would
            // otherwise jump back to a high value.
            wr8(c, obj + OBJ_ZOOM_Y, uint8_t(z < 0 ? 0 : z));
            Obj_DrawSprite(c, obj);
        }
        add_word(c, obj + OBJ_X, TITLE_GAP);
        z = int16_t(z + TITLE_DEPTH_STEP);
    }
    wr16(c, obj + TITLE_Z, uint16_t(z0 - TITLE_APPROACH));
    // Tested after drawing, so the title is still shown on the tick that frees it.
    if (rd8(c, RAM_GAME_FLAGS) & GAME_FLAG_SCENE_END) Obj_Free(c, obj);
    return 0;
}

// ---- the banner --------------------------------------------------------------------------------

int Obj_11912C_Tick(native_ctx_t* c, uint32_t obj) {
    // A word write, so it also clears the byte after the character.
    wr16(c, obj + TYPE_CHAR, 0);
    wr16(c, obj + BANNER_DONE, 0);
    wr32(c, obj + TYPE_NEXT, BANNER_TEXT_1);
    wr16(c, obj + TYPE_COLUMN, 11);
    wr16(c, obj + TYPE_ROW, 16);
    wr16(c, obj + TYPE_COLOUR, 7);
    // Record 0 is filled while TYPE_NEXT is still at the start of the text; the later lines get
    // theirs in the pause states.
    store_line(c, obj, 0);
    wr16(c, obj + OBJ_TIMER, CHAR_GAP);
    Obj_SetState(c, obj, BANNER_STATE_TYPE_1);
    return 0;
}

int Obj_119176_Tick(native_ctx_t* c, uint32_t obj) { return banner_type(c, obj, BANNER_STATE_PAUSE_1); }

int Obj_1191A6_Tick(native_ctx_t* c, uint32_t obj) {
    // Entries are 25 bytes apart, so zone 3 starts at offset 75. The product is kept to 16 bits.
    const uint32_t name = ROM_ZONE_NAMES + uint16_t(ZONE_NAME_SIZE * zone_word(c));
    return banner_pause(c, obj, name, 8, 8, BANNER_STATE_TYPE_2);
}

int Obj_1191FA_Tick(native_ctx_t* c, uint32_t obj) { return banner_type(c, obj, BANNER_STATE_PAUSE_2); }

int Obj_11922A_Tick(native_ctx_t* c, uint32_t obj) { return banner_pause(c, obj, BANNER_TEXT_3, 11, 7, BANNER_STATE_TYPE_3); }

int Obj_119270_Tick(native_ctx_t* c, uint32_t obj) { return banner_type(c, obj, BANNER_STATE_PAUSE_3); }

int Obj_1192A0_Tick(native_ctx_t* c, uint32_t obj) {
    // No fourth line follows, so this state only waits out the gap after the last one.
    if (Timer_Expired(c, obj + OBJ_TIMER)) Obj_SetState(c, obj, BANNER_STATE_HOLD);
    return 0;
}

int Obj_1192AE_Tick(native_ctx_t* c, uint32_t obj) {
    const bool over = rd8(c, RAM_GAME_FLAGS) & GAME_FLAG_SCENE_END;
    // The erase string is included only when it is about to be drawn, and is tested before the
    // lines are redrawn.
    if (!banner_fits(c, obj, over ? BANNER_ERASE : 0)) return -1;
    redraw_lines(c, obj);
    // Until the scene ends, this state redraws the three lines on every call and stays where it
    // is.
    if (!over) return 0;
    for (const Cell& at : BANNER_ERASE_CELLS) {
        uint32_t next = 0;
        Text_DrawString(c, nullptr, BANNER_ERASE, text_cell(at.column, at.row), 7, &next);
    }
    Obj_Free(c, obj);
    return 0;
}

// ---- sprite text -------------------------------------------------------------------------------

int Obj_119360_Tick(native_ctx_t* c, uint32_t obj) {
    // The label index comes from the object, signed, and not from the current zone as in the typed
    // chain.
    const uint32_t label = ROM_ZONE_LABELS + uint32_t(ZONE_LABEL_SIZE * int32_t(s16at(c, obj + TEXT_OFFSET)));
    for (uint32_t str : {SPRITE_TEXT_HEAD, label, SPRITE_TEXT_TAIL})
        if (sprite_text_length(c, str) < 0) return -1;
    // Each part begins where the last one stopped, so changing the first string moves the rest
    // along with it.
    uint32_t at = SpriteText_Draw(c, SPRITE_TEXT_HEAD, 48, 88);
    at = SpriteText_Draw(c, label, uint16_t(at >> 16), uint16_t(at));
    SpriteText_Draw(c, SPRITE_TEXT_TAIL, uint16_t(at >> 16), uint16_t(at));
    return 0;
}

int Obj_11939E_Tick(native_ctx_t* c, uint32_t) {
    if (sprite_text_length(c, SPRITE_TEXT_LINE) < 0) return -1;
    SpriteText_Draw(c, SPRITE_TEXT_LINE, 8, 48);
    return 0;
}

// ---- chain B -----------------------------------------------------------------------------------

int Obj_1193E2_Tick(native_ctx_t* c, uint32_t obj) {
    return typer_step(c, obj, [&](uint32_t) {
        // Column and row are left alone, so the label continues the first line right where it
        // stopped, after the normal character gap.
        wr32(c, obj + TYPE_NEXT, ROM_ZONE_LABELS + uint16_t(ZONE_LABEL_SIZE * zone_word(c)));
        wr16(c, obj + TYPE_COLOUR, 7);
        wr16(c, obj + OBJ_TIMER, CHAR_GAP);
        Obj_SetState(c, obj, BANNER_STATE_LABEL);
        return 0;
    });
}

int Obj_119422_Tick(native_ctx_t* c, uint32_t obj) {
    return typer_step(c, obj, [&](uint32_t at) {
        const uint32_t zone = zone_word(c);
        // These two zones get an apostrophe after the label. It is typed in the same call that
        // finds the label's end, and a decline here leaves the state unchanged.
        if (zone == ZONE_WITH_APOSTROPHE_1 || zone == ZONE_WITH_APOSTROPHE_2) {
            wr8(c, obj + TYPE_CHAR, APOSTROPHE);
            if (Text_TypeChar(c, obj, at + 1) < 0) return -1;
        }
        wr16(c, obj + OBJ_TIMER, LINE_GAP);
        Obj_SetState(c, obj, BANNER_STATE_LINE_3);
        return 0;
    });
}

int Obj_11946C_Tick(native_ctx_t* c, uint32_t obj) {
    if (!Timer_Expired(c, obj + OBJ_TIMER)) return 0;
    // Replaces the pointer left by the label, so where that one ended up doesn't matter.
    wr32(c, obj + TYPE_NEXT, TYPER_TEXT_3);
    wr16(c, obj + TYPE_COLUMN, 12);
    add_word(c, obj + TYPE_ROW, 2);
    wr16(c, obj + TYPE_COLOUR, 7);
    wr16(c, obj + OBJ_TIMER, CHAR_GAP);
    Obj_SetState(c, obj, BANNER_STATE_TYPE_LINE_3);
    return 0;
}

int Obj_11949A_Tick(native_ctx_t* c, uint32_t obj) {
    return typer_step(c, obj, [&](uint32_t) {
        // Holds the finished text for 60 ticks before the end state erases it.
        wr16(c, obj + OBJ_TIMER, TYPER_HOLD);
        Obj_SetState(c, obj, BANNER_STATE_END);
        return 0;
    });
}

int Obj_1194C2_Tick(native_ctx_t* c, uint32_t obj) {
    if (!Timer_Expired(c, obj + OBJ_TIMER)) return 0;
    // One check covers both draws below, as they use the same string.
    if (gfx_string_length(c, TYPER_ERASE) < 0) return -1;
    for (const Cell& at : TYPER_ERASE_CELLS) {
        uint32_t next = 0;
        Text_DrawString(c, nullptr, TYPER_ERASE, text_cell(at.column, at.row), 7, &next);
    }
    // The companion's address is in this object's record, so it is read and freed before the
    // object itself.
    Obj_Free(c, rd32(c, obj + TYPER_COMPANION));
    Obj_Free(c, obj);
    return 0;
}

namespace {
// A state added to this list needs its row in the table below as well.
TQ_WRAP_OBJ(119038, Obj_119038_Tick)
TQ_WRAP_OBJ(119062, Obj_119062_Tick)
TQ_WRAP_OBJ(11907C, Obj_11907C_Tick)
TQ_WRAP_OBJ(119090, Obj_119090_Tick)
TQ_WRAP_OBJ(11912C, Obj_11912C_Tick)
TQ_WRAP_OBJ(119176, Obj_119176_Tick)
TQ_WRAP_OBJ(1191A6, Obj_1191A6_Tick)
TQ_WRAP_OBJ(1191FA, Obj_1191FA_Tick)
TQ_WRAP_OBJ(11922A, Obj_11922A_Tick)
TQ_WRAP_OBJ(119270, Obj_119270_Tick)
TQ_WRAP_OBJ(1192A0, Obj_1192A0_Tick)
TQ_WRAP_OBJ(1192AE, Obj_1192AE_Tick)
TQ_WRAP_OBJ(119360, Obj_119360_Tick)
TQ_WRAP_OBJ(11939E, Obj_11939E_Tick)
TQ_WRAP_OBJ(1193E2, Obj_1193E2_Tick)
TQ_WRAP_OBJ(119422, Obj_119422_Tick)
TQ_WRAP_OBJ(11946C, Obj_11946C_Tick)
TQ_WRAP_OBJ(11949A, Obj_11949A_Tick)
TQ_WRAP_OBJ(1194C2, Obj_1194C2_Tick)

constexpr native_entry_t ROWS[] = {
    TQ_ROW_OBJ(119038), TQ_ROW_OBJ(119062), TQ_ROW_OBJ(11907C), TQ_ROW_OBJ(119090), TQ_ROW_OBJ(11912C),
    TQ_ROW_OBJ(119176), TQ_ROW_OBJ(1191A6), TQ_ROW_OBJ(1191FA), TQ_ROW_OBJ(11922A), TQ_ROW_OBJ(119270),
    TQ_ROW_OBJ(1192A0), TQ_ROW_OBJ(1192AE), TQ_ROW_OBJ(119360), TQ_ROW_OBJ(11939E), TQ_ROW_OBJ(1193E2),
    TQ_ROW_OBJ(119422), TQ_ROW_OBJ(11946C), TQ_ROW_OBJ(11949A), TQ_ROW_OBJ(1194C2),
};
}  // namespace

const tq_native_group_t tq_rows_obj_119038 = {"obj_119038", TQ_SUB_FLOW, ROWS, std::size(ROWS), nullptr, 0};
