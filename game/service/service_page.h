#pragma once
// What the service mode's pages share: the 68k calls they make into the
// game's subroutines, performed in place with the stack written as each call
// writes it, the two-choice prompt, the settings save, and the way a page is
// entered and left through Seg_Run.
//
// The pages are 68k subroutines of the service task. Their state lives in the
// task's registers and stack frames, which the interpreter may pick up at any
// wait, so every push, return address and register save lands where the 68k
// code puts it. A call's arguments stay on the stack until the page pops them.
#include <cstdint>

#include "game/core/gfx.h"
#include "game/core/input.h"
#include "native/vq_native.h"

inline constexpr uint32_t SVC_DECLINE = 0xFFFFFFFF;

// Text cell of row y, cell x.
constexpr uint32_t svc_cell(uint32_t row, uint32_t cell) { return GFX_TEXT_RAM + 128 * row + 2 * cell; }

// The bits of player 1's input bytes (RAM_P1_HELD, RAM_P1_PRESSED; active
// low) that move through and choose in the pages.
inline constexpr uint8_t SVC_EDGE_PREV = 0x01, SVC_EDGE_NEXT = 0x02, SVC_EDGE_SELECT = 0x10;

// The hub's return from a page, which the pages find on top of their frame.
inline constexpr uint32_t SVC_PAGE_RETURN = 0x1A1B9A;

// ROM: the question the pages ask before they change anything.
inline constexpr uint32_t SVC_PROMPT_QUESTION = 0x1A20DF;
// ROM texts of the sound pages, and the exit line all the pages show.
inline constexpr uint32_t SVC_TEXT_SOUND_TITLE = 0x1A2092, SVC_TEXT_SOUND_FORMAT = 0x1A209D;
inline constexpr uint32_t SVC_TEXT_VOLUME_CAPTION = 0x1A20B0, SVC_TEXT_VOLUME_LABEL = 0x1A20B9;
inline constexpr uint32_t SVC_TEXT_EXIT = 0x1A20C7;

// Pushes as -(A7) does.
void svc_push_long(native_ctx_t* c, native_regs_t* r, uint32_t v);
void svc_push_word(native_ctx_t* c, native_regs_t* r, uint16_t v);

// Text_DrawString(text, cell, colour) returning to ret: colour, cell and text
// pushed (A7 -= 10, left for the page to pop), D0 = the cell after the text.
// -1 declines (a text longer than the text layer).
int svc_draw_text(native_ctx_t* c, native_regs_t* r, uint32_t text, uint32_t cell, uint16_t colour, uint32_t ret);
// The held-button value adjust with step 1 on the input byte at `input`
// (D0 = that byte sign-extended), returning to ret; its five words are
// popped again. Returns the new value, which is also in D0's and D1's low words.
uint16_t svc_adjust(native_ctx_t* c, native_regs_t* r, uint32_t input, uint16_t value, uint16_t lo, uint16_t hi,
                    uint32_t ret);
// The formatter with its arguments as the 68k pushes them, the last first:
// args[0] is pushed first. A7 ends below the pushes. -1 declines.
int svc_print(native_ctx_t* c, native_regs_t* r, uint32_t cell, uint16_t colour, uint32_t format,
              const uint32_t* args, uint32_t n_args, uint32_t ret);
// Fn_19F684(setting, cell, mask) returning to ret: the mask, cell and setting
// pushed (A7 -= 10, left for the page to pop). -1 declines (a label longer
// than the text layer).
int svc_label(native_ctx_t* c, native_regs_t* r, uint32_t setting, uint32_t cell, uint16_t mask, uint32_t ret);
// The level bar Fn_1A0086(first cell, value in eighths, cells to clear,
// colour) returning to ret; its 14 bytes of arguments are left for the page
// to pop. -1 declines (counts beyond the text layer).
int svc_bar(native_ctx_t* c, native_regs_t* r, uint32_t first, uint32_t value, uint32_t cells, uint16_t colour,
            uint32_t ret);
// The bar glyphs uploaded by Fn_1A006C, returning to ret.
void svc_glyphs(native_ctx_t* c, native_regs_t* r, uint32_t ret);
// A sound command started (or, forced, stopped) with its word pushed and
// ret below it; the word stays on the stack (A7 -= 2) for the page to pop.
// Neither can decline, so a page decides its declines before the first.
void svc_sound(native_ctx_t* c, native_regs_t* r, uint16_t command, bool forced, uint32_t ret);
// Sound_SetVolume with the volume word pushed four times, returning to ret;
// the 8 bytes stay for the page to pop.
void svc_volume(native_ctx_t* c, native_regs_t* r, uint16_t volume, uint32_t ret);
// Fn_003FD8: a voice's level for the sound's channel, the level, voice and
// sound words pushed in that order, returning to ret; the 6 bytes stay for
// the page to pop.
void svc_voice_level(native_ctx_t* c, native_regs_t* r, uint16_t level, uint16_t voice, uint16_t sound,
                     uint32_t ret);
// Whether each text of the list would draw, and each format print with
// numbers, without a decline: asked by pages before their first sound or
// port write of a call.
bool svc_texts_fit(native_ctx_t* c, const uint32_t* texts, uint32_t n);
bool svc_formats_fit(native_ctx_t* c, const uint32_t* formats, uint32_t n);

// The settings reload (reads the EEPROM image and unpacks it), returning to
// ret. -1 declines: no EEPROM, or its port writes are held back.
int svc_reload_settings(native_ctx_t* c, native_regs_t* r, uint32_t ret);
// The game's default high scores written to the EEPROM, returning to ret.
// -1 declines, also when the write fails.
int svc_hiscore_defaults(native_ctx_t* c, native_regs_t* r, uint32_t ret);
// The settings save sequence, returning to ret: both blocks checksummed and
// the image written to the EEPROM. -1 declines: no EEPROM, its ports held
// back, or the write failed (the interpreter then repeats the save and shows
// the failure; the EEPROM writes already made are harmless to repeat).
int svc_save_settings(native_ctx_t* c, native_regs_t* r, uint32_t ret);

// The frame of the pages that keep locals: LINK A6 with `locals` bytes, then
// D2-D7 and A2-A4 saved below them (D2 lowest).
void svc_enter_page(native_ctx_t* c, native_regs_t* r, uint32_t locals);
// Leaving such a page: all layers cleared, the saved registers back, UNLK
// and the return to the caller through Seg_Run.
uint32_t svc_leave_page(native_ctx_t* c, native_regs_t* r);
// Whether the page whose frame A6 holds returns to `ret` and that caller in
// turn to the menu: asked before port writes after which the page must
// return natively.
bool svc_returns_to_menu(native_ctx_t* c, const native_regs_t* r, uint32_t ret);

// Calls the page at target with the return address ret: Seg_Run's result.
uint32_t svc_call(native_ctx_t* c, native_regs_t* r, uint32_t target, uint32_t ret);
// RTS: pops the return address and continues there through Seg_Run.
uint32_t svc_return(native_ctx_t* c, native_regs_t* r);

// The screen of a settings or sound page's exit prompt: its title at row 1,
// cell 14 in colour 10, then the prompt's two captions, each call returning
// to its address of rets; the 30 bytes of arguments are popped. -1 declines.
int svc_prompt_screen(native_ctx_t* c, native_regs_t* r, uint32_t title, const uint32_t (&rets)[3]);

// One frame of the two-choice prompt on the choice k and the confirm flag,
// both registers of the page. highlight_table is the second word of the
// page's two-word table of highlight words, or 0 for the page that selects
// the highlight by the choice itself. -1 declines.
struct svc_prompt_t {
    uint32_t adjust_ret;
    uint32_t line_ret;
    uint32_t highlight_table;
    uint32_t highlight_ret;
};
int svc_prompt_frame(native_ctx_t* c, native_regs_t* r, uint32_t* k, uint32_t* confirm, const svc_prompt_t& p);
