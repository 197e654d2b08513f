// The extended sound test. Its frame: LINK A6 with the row count at A6-40,
// the sound whose voice levels were last set at A6-36 (-1 none), the sound's
// parameter at A6-32, the volume at A6-28, the eight voice levels as words
// from A6-24 and the leave flag word at A6-6; then D2-D7 and A2-A4. D2 the
// row being drawn, D3 the sound number, D4 the cursor, D5 the row colour,
// D6 the voice counter, D7 the sound last started (-1 none); A2 the text
// layer, A3 the sound's record, A4 the formatter.
#include "game/service/seg_1A043C.h"

#include <array>

#include "game/core/gfx.h"
#include "game/core/settings.h"
#include "game/core/sound_cmd.h"
#include "game/core/sounds.h"
#include "game/service/fn_1A006C.h"
#include "game/service/seg_1A00E6.h"
#include "game/service/service_page.h"
#include "native/tq_wrappers.h"

namespace {

// Runs the page in three steps that share one stack frame. entry() builds the frame and starts
// from sound 1, frame() moves the cursor, edits and draws the rows and sends the levels and the
// volume, and save() stores the volume and unwinds. Seg_1A043C picks the step from pc, and a step
// answers with the next wait, the page's return or SVC_DECLINE. Registers are changed in a copy,
// but memory writes and sounds take effect at once, so the checks come first. D0 and A7 are kept
// as the 68k code leaves them, even where no C++ here reads them.
constexpr uint32_t LOCALS = 40;
// Locals below A6.
constexpr uint32_t ROW_COUNT = 40, LEVELS_SET_FOR = 36, PARAMETER = 32, VOLUME = 28, LEVELS = 24, LEAVE = 6;
// Twelve rows: the sound, its parameter, eight voices in rows 2 to 9, then the volume and the
// exit.
constexpr uint32_t ROWS_SHOWN = 12, VOICES = 8;
// The row count is read back from the stack frame, so this bounds the draw loop should that long
// hold something else.
constexpr int32_t MAX_ROWS = 64;

constexpr uint32_t ROW_CAPTION = 0x1A2101, PARAMETER_LABEL = 0x1A2112, VALUE_FORMAT = 0x1A2120,
                   VOICE_LABEL = 0x1A2126;
constexpr uint32_t TITLE_FORMATS[] = {SVC_TEXT_SOUND_TITLE};
// Must name each text the rows draw. One left out could fail in the middle of a frame, after a
// sound has already gone out.
constexpr uint32_t FRAME_FORMATS[] = {SVC_TEXT_SOUND_FORMAT, SVC_TEXT_VOLUME_CAPTION, SVC_TEXT_VOLUME_LABEL,
                                      SVC_TEXT_EXIT,         ROW_CAPTION,             PARAMETER_LABEL,
                                      VALUE_FORMAT,          VOICE_LABEL};
constexpr uint32_t TITLE_CELL = svc_cell(1, 14);
constexpr uint16_t TITLE_COLOUR = 10, TEXT_COLOUR = 7, CURSOR_COLOUR = 8;

constexpr uint32_t ROW_TABLE = 0x1A0564;
// The words frame() looks up in ROW_TABLE, one per row. A row with any other word draws nothing
// and is not an error.
enum : uint16_t { ROW_SOUND = 24, ROW_PARAMETER = 196, ROW_VOICE = 436, ROW_VOLUME = 630, ROW_EXIT = 776 };
// Cells of a row n: its line 4 + 2n and the caption line above it.
constexpr uint32_t CAPTION_CELL = svc_cell(3, 17), LABEL_CELL = svc_cell(4, 4), BAR_CELL = svc_cell(4, 17),
                   VALUE_CELL = svc_cell(4, 33), VOLUME_VALUE_CELL = svc_cell(4, 25), ROW_BYTES = 256;

// Marks both "no sound started" in D7 and "no levels set yet" in the frame. Sound numbers here
// stay within a word, so none can equal it.
constexpr uint32_t NONE = 0xFFFFFFFF;
constexpr uint16_t LEVEL_MAX = 127, VOLUME_MAX = 63;
// Both bars come to eight values a cell: 0 to 127 over 16 cells, and 0 to 63 over 8.
constexpr uint32_t LEVEL_BAR_CELLS = 16, VOLUME_BAR_CELLS = 8;
// Record kinds: voices and an editable parameter below these.
constexpr int8_t KIND_VOICES_BELOW = 2, KIND_PARAMETER_BELOW = 3;
// Byte offset into a sound's record, whose byte 0 is the signed kind.
constexpr uint32_t RECORD_PARAMETER = 2;
// Rows of the voice levels, which sounds without voices skip.
constexpr uint32_t FIRST_VOICE_ROW = 2, LAST_VOICE_ROW = 9;

// The table holds 4-byte record addresses indexed by the sound number itself, so sound 1 is found
// at offset 4.
uint32_t record_of(native_ctx_t* c, uint32_t sound) { return rd32(c, RAM_SND_ENTRIES + 4 * sound); }
// Signed, so a kind byte of 0x80 or more is negative and counts as below both limits: a sound with
// voices and an editable parameter.
int8_t kind_at(native_ctx_t* c, uint32_t record) { return s8at(c, record); }
// Voices count from 0 here: voice 0 is at A6-24 and voice 7 at A6-10, just short of the leave flag
// at A6-6.
uint32_t level_at(const native_regs_t* r, uint32_t voice) { return r->a[6] - LEVELS + 2 * voice; }

uint32_t entry(native_ctx_t* c, native_regs_t* r) {
    // The entry's sound goes out before the reload and the table build, so
    // both are settled first.
    if (!eeprom_reachable(c) || Sound_TableWouldDecline(c) || !svc_formats_fit(c, TITLE_FORMATS, 1)) return SVC_DECLINE;
    svc_enter_page(c, r, LOCALS);
    r->a[2] = GFX_TEXT_RAM;
    r->a[4] = 0x1A1BA6;
    r->d[0] = ROWS_SHOWN;
    wr32(c, r->a[6] - ROW_COUNT, ROWS_SHOWN);
    r->d[3] = 0;
    r->d[4] = 0;
    r->d[7] = NONE;
    r->d[0] = NONE;
    wr32(c, r->a[6] - LEVELS_SET_FOR, NONE);
    wr32(c, r->a[6] - PARAMETER, 0);
    wr32(c, r->a[6] - VOLUME, 0);
    wr16(c, r->a[6] - LEAVE, 0);
    Gfx_ClearAllLayers(c);
    // Copies 72 longs, 288 bytes, of bar glyphs to character RAM, with D2 as the counter as in the
    // 68k loop.
    for (r->d[2] = 0; r->d[2] < 72; r->d[2]++)
        wr32(c, BAR_GLYPHS_CHAR_RAM + 4 * r->d[2], rd32(c, BAR_GLYPHS_ROM + 4 * r->d[2]));
    r->d[0] = 72;
    svc_sound(c, r, SOUND_SILENCE, false, 0x1A0494);
    // Drops the word argument svc_sound leaves on the stack. The other additions to A7 on this
    // page do the same for their calls.
    r->a[7] += 2;
    if (svc_reload_settings(c, r, 0x1A049C) < 0) return SVC_DECLINE;
    // This call takes no return address argument, so the one the 68k code would push is written by
    // hand and dropped afterwards.
    wr32(c, r->a[7] - 4, 0x1A04A2);
    r->a[7] -= 4;
    const int built = Fn_004088(c, r);
    r->a[7] += 4;
    if (built < 0) return SVC_DECLINE;
    // Read after the reload, so the page starts from whatever volume the reload leaves in RAM.
    r->a[0] = ext_l(rd16(c, RAM_VOLUME));
    wr32(c, r->a[6] - VOLUME, r->a[0]);
    r->d[2] = 0;
    r->d[3] = 1;
    // Zero levels are only a start: LEVELS_SET_FOR is still NONE, so the first frame with the
    // cursor on the sound row sets them for the chosen sound.
    for (r->d[2] = 0; r->d[2] < VOICES; r->d[2]++) wr16(c, level_at(r, r->d[2]), 0);
    r->d[0] = 0;
    if (svc_print(c, r, TITLE_CELL, TITLE_COLOUR, SVC_TEXT_SOUND_TITLE, nullptr, 0, 0x1A04CC) < 0) return SVC_DECLINE;
    r->a[7] += 10;
    return EXT_SOUND_WAIT;
}

// The play button: stops the sound last started and starts the chosen one.
void confirm_sound(native_ctx_t* c, native_regs_t* r, uint32_t stop_ret, uint32_t play_ret) {
    // The pressed bits are active low: a nonzero result means no new press, and the 68k's D0 keeps
    // the tested bit.
    const uint8_t select = rd8(c, RAM_P1_PRESSED) & SVC_EDGE_SELECT;
    if (select) {
        tq_set_low_byte(&r->d[0], select);
        return;
    }
    // D0 becomes 0 exactly when no sound has been started, as NONE + 1 wraps.
    r->d[0] = r->d[7] + 1;
    if (r->d[7] != NONE) {
        svc_sound(c, r, uint16_t(r->d[7]), true, stop_ret);
        r->a[7] += 2;
    }
    // Starting comes after the stop, so pressing the button again on the same sound restarts it.
    svc_sound(c, r, uint16_t(r->d[3]), false, play_ret);
    r->a[7] += 2;
    r->d[7] = r->d[3];
}

// Sounds without voices skip the voice rows: from row 1 down to row 10 and back.
void move_cursor(native_ctx_t* c, native_regs_t* r, int32_t rows) {
    const uint8_t edges = rd8(c, RAM_P1_PRESSED);
    bool skipped_down = false;
    uint32_t landed = 0;
    if (!(edges & SVC_EDGE_NEXT)) {
        // Wraps past the end: with 12 rows, a step down from row 11 gives row 0.
        r->d[4] = int32_t(r->d[4] + 1) >= rows ? 0 : r->d[4] + 1;
        r->a[3] = record_of(c, r->d[3]);
        if (int32_t(r->d[4]) < int32_t(FIRST_VOICE_ROW)) {
            r->d[0] = r->d[4] - 2;
        } else if (kind_at(c, r->a[3]) >= KIND_VOICES_BELOW) {
            r->d[0] = LAST_VOICE_ROW;
            // Set for any landing from row 2 on, even where the cursor is not moved further. From
            // row 10 to 11, landed is 11 and 11 & 3 is 3, so a previous-row press in the same
            // frame is ignored.
            skipped_down = true;
            landed = r->d[4];
            if (int32_t(r->d[4]) <= int32_t(LAST_VOICE_ROW)) r->d[4] = LAST_VOICE_ROW + 1;
        }
    }
    // The 68k tests the previous-row bit on a register the skip has just
    // used: after a skip down, the cursor's bits 0 and 1 there must be 0 too.
    const bool previous = !(edges & SVC_EDGE_PREV) && !(skipped_down && (landed & 3) != 0);
    if (previous) {
        // Works on the cursor the next-row step may already have moved. Row 0 wraps to the last
        // row, and for a sound without voices row 10 goes to 9 and then on to 1.
        r->d[4] = int32_t(r->d[4] - 1) < 0 ? uint32_t(rows - 1) : r->d[4] - 1;
        r->a[3] = record_of(c, r->d[3]);
        if (int32_t(r->d[4]) < int32_t(FIRST_VOICE_ROW)) {
            r->d[0] = r->d[4] - 2;
        } else if (kind_at(c, r->a[3]) >= KIND_VOICES_BELOW) {
            r->d[0] = LAST_VOICE_ROW;
            if (int32_t(r->d[4]) <= int32_t(LAST_VOICE_ROW)) r->d[4] = FIRST_VOICE_ROW - 1;
        }
    }
}

int sound_row(native_ctx_t* c, native_regs_t* r, bool cursor, uint16_t colour) {
    if (cursor) {
        const uint16_t last = rd16(c, ROM_SND_LAST);
        // The number stays between 1 and the ROM's last sound. It is adjusted before the play
        // button is tested, so a press in the same frame plays the new number.
        tq_set_low_word(&r->d[3], svc_adjust(c, r, RAM_P1_HELD, uint16_t(r->d[3]), 1, last, 0x1A05A0));
        confirm_sound(c, r, 0x1A05C2, 0x1A05CC);
        // A new sound starts from full voice levels, or none for sounds without voices.
        if (r->d[3] != rd32(c, r->a[6] - LEVELS_SET_FOR)) {
            wr32(c, r->a[6] - LEVELS_SET_FOR, r->d[3]);
            r->a[3] = record_of(c, r->d[3]);
            const uint16_t level = kind_at(c, r->a[3]) < KIND_VOICES_BELOW ? LEVEL_MAX : 0;
            for (r->d[6] = 0; r->d[6] < VOICES; r->d[6]++) wr16(c, level_at(r, r->d[6]), level);
            r->d[0] = r->d[6] - 7;
        }
    }
    const uint32_t number[] = {r->d[3]};
    if (svc_print(c, r, LABEL_CELL + ROW_BYTES * r->d[2], colour, SVC_TEXT_SOUND_FORMAT, number, 1, 0x1A0620) < 0)
        return -1;
    r->a[7] += 14;
    return 0;
}

int parameter_row(native_ctx_t* c, native_regs_t* r, bool cursor, uint16_t colour) {
    const uint32_t at = r->a[6] - PARAMETER;
    r->a[3] = record_of(c, r->d[3]);
    const bool editable = kind_at(c, r->a[3]) < KIND_PARAMETER_BELOW;
    // The record is the real store and the local only a working copy, loaded again each frame. The
    // byte is sign-extended, so 0xFF reads as -1.
    wr32(c, at, editable ? extb_l(rd8(c, r->a[3] + RECORD_PARAMETER)) : 0);
    if (cursor) {
        // The adjustment also runs for a sound whose parameter is not editable, but its result is
        // only drawn: the local is zeroed below and the record left alone.
        wr32(c, at, ext_l(svc_adjust(c, r, RAM_P1_HELD, uint16_t(rd32(c, at)), 0, LEVEL_MAX, 0x1A0668)));
        confirm_sound(c, r, 0x1A068C, 0x1A0696);
    }
    const uint32_t row = ROW_BYTES * r->d[2];
    const uint32_t value[] = {rd32(c, at)};
    if (svc_print(c, r, CAPTION_CELL + row, colour, ROW_CAPTION, nullptr, 0, 0x1A06B0) < 0 ||
        svc_print(c, r, LABEL_CELL + row, colour, PARAMETER_LABEL, nullptr, 0, 0x1A06C6) < 0 ||
        svc_print(c, r, VALUE_CELL + row, colour, VALUE_FORMAT, value, 1, 0x1A06E0) < 0 ||
        svc_bar(c, r, BAR_CELL + row, value[0], LEVEL_BAR_CELLS, colour, 0x1A06FA) < 0)
        return -1;
    // Two prints without a value leave 10 bytes each, the print with one 14 and the bar 14: 48 in
    // all.
    r->a[7] += 48;
    // Written back only after confirm_sound, so a sound started in this frame goes out before its
    // record holds the new parameter.
    if (kind_at(c, r->a[3]) < KIND_PARAMETER_BELOW) wr8(c, r->a[3] + RECORD_PARAMETER, uint8_t(rd32(c, at)));
    else wr32(c, at, 0);
    return 0;
}

int voice_row(native_ctx_t* c, native_regs_t* r, bool cursor, uint16_t colour) {
    // Indexes by row from the volume's address: row 2 gives A6-24, voice 0's level, and row 9
    // gives A6-10, voice 7's.
    const uint32_t at = r->a[6] - VOLUME + 2 * r->d[2];
    if (cursor) {
        wr16(c, at, svc_adjust(c, r, RAM_P1_HELD, rd16(c, at), 0, LEVEL_MAX, 0x1A0726));
        confirm_sound(c, r, 0x1A075A, 0x1A0764);
    }
    const uint32_t row = ROW_BYTES * r->d[2];
    // Shown from 1, so row 2 is voice 1, the same numbering frame() uses when it sends the levels.
    const uint32_t voice[] = {r->d[2] - 1};
    const uint32_t level[] = {ext_l(rd16(c, at))};
    if (svc_print(c, r, CAPTION_CELL + row, colour, ROW_CAPTION, nullptr, 0, 0x1A077E) < 0 ||
        svc_print(c, r, LABEL_CELL + row, colour, VOICE_LABEL, voice, 1, 0x1A079A) < 0 ||
        svc_print(c, r, VALUE_CELL + row, colour, VALUE_FORMAT, level, 1, 0x1A07B6) < 0 ||
        svc_bar(c, r, BAR_CELL + row, level[0], LEVEL_BAR_CELLS, colour, 0x1A07D2) < 0)
        return -1;
    r->a[7] += 52;
    return 0;
}

int volume_row(native_ctx_t* c, native_regs_t* r, bool cursor, uint16_t colour) {
    const uint32_t at = r->a[6] - VOLUME;
    // The play button is not tested in this row. The new value reaches RAM_VOLUME and the sound
    // module at the end of the same frame.
    if (cursor) wr32(c, at, ext_l(svc_adjust(c, r, RAM_P1_HELD, uint16_t(rd32(c, at)), 0, VOLUME_MAX, 0x1A07FC)));
    const uint32_t row = ROW_BYTES * r->d[2];
    const uint32_t value[] = {rd32(c, at)};
    if (svc_print(c, r, CAPTION_CELL + row, colour, SVC_TEXT_VOLUME_CAPTION, nullptr, 0, 0x1A081C) < 0 ||
        svc_print(c, r, LABEL_CELL + row, colour, SVC_TEXT_VOLUME_LABEL, nullptr, 0, 0x1A0832) < 0 ||
        svc_print(c, r, VOLUME_VALUE_CELL + row, colour, VALUE_FORMAT, value, 1, 0x1A084C) < 0 ||
        svc_bar(c, r, BAR_CELL + row, value[0], VOLUME_BAR_CELLS, colour, 0x1A0866) < 0)
        return -1;
    r->a[7] += 48;
    return 0;
}

int exit_row(native_ctx_t* c, native_regs_t* r, bool cursor, uint16_t colour) {
    // Only raises the flag. The rest of the frame still runs, and frame() acts on it after the
    // last level and volume are sent.
    if (cursor && (rd8(c, RAM_P1_PRESSED) & SVC_EDGE_SELECT) == 0) wr16(c, r->a[6] - LEAVE, 1);
    if (svc_print(c, r, LABEL_CELL + ROW_BYTES * r->d[2], colour, SVC_TEXT_EXIT, nullptr, 0, 0x1A0898) < 0) return -1;
    r->a[7] += 10;
    return 0;
}

uint32_t frame(native_ctx_t* c, native_regs_t* r) {
    // Every decline is settled here, before the frame's first sound.
    const int32_t rows = int32_t(rd32(c, r->a[6] - ROW_COUNT));
    if (rows > MAX_ROWS || !svc_formats_fit(c, FRAME_FORMATS, std::size(FRAME_FORMATS))) return SVC_DECLINE;
    // The cursor moves before any row is drawn, so the highlight and the edits of this frame
    // belong to the new row.
    move_cursor(c, r, rows);
    for (r->d[2] = 0; int32_t(r->d[2]) < rows; r->d[2]++) {
        const bool cursor = r->d[2] == r->d[4];
        r->d[5] = cursor ? CURSOR_COLOUR : TEXT_COLOUR;
        const uint16_t colour = uint16_t(r->d[5]);
        r->d[0] = r->d[2];
        const uint16_t w = rd16(c, ROW_TABLE + 2 * r->d[2]);
        tq_set_low_word(&r->d[0], w);
        int drawn = 0;
        if (w == ROW_SOUND) drawn = sound_row(c, r, cursor, colour);
        else if (w == ROW_PARAMETER) drawn = parameter_row(c, r, cursor, colour);
        else if (w == ROW_VOICE) drawn = voice_row(c, r, cursor, colour);
        else if (w == ROW_VOLUME) drawn = volume_row(c, r, cursor, colour);
        else if (w == ROW_EXIT) drawn = exit_row(c, r, cursor, colour);
        if (drawn < 0) return SVC_DECLINE;
    }
    // Looked up again because the sound row may have changed the number during the loop.
    r->a[3] = record_of(c, r->d[3]);
    if (kind_at(c, r->a[3]) < KIND_VOICES_BELOW) {
        for (r->d[6] = 0; r->d[6] < VOICES; r->d[6]++) {
            // The levels are sent for the chosen sound in D3, which need not be the one last
            // started, in D7.
            svc_voice_level(c, r, rd16(c, level_at(r, r->d[6])), uint16_t(r->d[6] + 1), uint16_t(r->d[3]), 0x1A08D2);
            r->a[7] += 6;
        }
        r->d[0] = r->d[6] - 7;
    }
    const uint16_t volume = uint16_t(rd32(c, r->a[6] - VOLUME));
    // save() takes the volume from this word, so it must be current before the page can leave.
    wr16(c, RAM_VOLUME, volume);
    r->d[0] = ext_l(volume);
    svc_volume(c, r, volume, 0x1A0902);
    r->a[7] += 8;
    if (rd16(c, r->a[6] - LEAVE) == 0) return EXT_SOUND_WAIT;
    // Stops whatever the page last started, so it does not play on after the exit.
    if (r->d[7] != NONE) {
        svc_sound(c, r, uint16_t(r->d[7]), true, 0x1A091A);
        r->a[7] += 2;
    }
    return EXT_SOUND_SAVE_WAIT;
}

// The volume is saved without a prompt, and the page goes back through the selector.
uint32_t save(native_ctx_t* c, native_regs_t* r) {
    // Checked before the EEPROM is written: port writes cannot be taken back, so the way out must
    // be known first.
    if (!svc_returns_to_menu(c, r, SOUND_SELECTOR_BACK_EXT)) return SVC_DECLINE;
    // The save writes the settings block, so the volume has to be in it beforehand. The page
    // limits it to 63, which fits the byte.
    wr8(c, RAM_SETTINGS + SET_BYTE_14, uint8_t(rd16(c, RAM_VOLUME)));
    if (svc_save_settings(c, r, 0x1A0934) < 0) return SVC_DECLINE;
    return svc_leave_page(c, r);
}

}  // namespace

uint32_t Seg_1A043C(native_ctx_t* c, native_regs_t* regs, uint32_t pc) {
    // The caller's registers change only when a step succeeds; a decline leaves them as they were.
    native_regs_t r = *regs;
    uint32_t next = SVC_DECLINE;
    if (pc == EXT_SOUND_ENTRY) next = entry(c, &r);
    else if (pc == EXT_SOUND_FRAME) next = frame(c, &r);
    else if (pc == EXT_SOUND_SAVE) next = save(c, &r);
    if (next == SVC_DECLINE) return SVC_DECLINE;
    *regs = r;
    return next;
}

int Fn_1A043C(native_ctx_t* c, native_regs_t* regs) {
    native_regs_t r = *regs;
    // The entry has a single good outcome, the first wait; anything else is reported as -1 with
    // the registers untouched.
    if (Seg_1A043C(c, &r, EXT_SOUND_ENTRY) != EXT_SOUND_WAIT) return -1;
    *regs = r;
    return 0;
}

// ---- rows -----------------------------------------------------------------------------------------

TQ_WRAP_FIXED(1A043C, Fn_1A043C)

namespace {

// The entry has the fixed row, through Fn_1A043C; the two resume points after the waits, the frame
// and the save, go to Seg_1A043C.
constexpr native_entry_t ROWS[] = {
    TQ_ROW_FIXED(1A043C, "yield", TQ_MASKS_REGS),
    TQ_ROW_SEG(1A04DA, "seg_1A043C", TQ_MASKS_NONE),
    TQ_ROW_SEG(1A0922, "seg_1A043C", TQ_MASKS_NONE),
};
constexpr tq_seg_group_t SEGS[] = {{EXT_SOUND_ENTRY, Seg_1A043C}};

}  // namespace

const tq_native_group_t tq_rows_seg_1A043C = {"seg_1A043C", TQ_SUB_SERVICE, ROWS, std::size(ROWS), SEGS, std::size(SEGS)};
