#pragma once
// The title background, body of task 2: the intro program once a frame until
// the intro-done word is set, then the banner sweep over playfield 3 while
// the title tilemaps are drawn; then the task ends.
#include <cstdint>

#include "game/core/ram.h"
#include "game/flow/flow_ram.h"
#include "native/tq_native_rows.h"
#include "native/vq_native.h"

// The intro's own words of ram_bg_state, overlays of the background programs'
// work words (stage_scroll.cpp and the zone programs use the same cells).
inline constexpr uint32_t INTRO_BRIGHT_AT = 0x40BBAE;  // u32 brightness list cursor
inline constexpr uint32_t INTRO_EVENT_AT = 0x40BBB6;   // u32 event list cursor
inline constexpr uint32_t INTRO_DEPTH = 0x40BBBA;      // u32 background depth long
inline constexpr uint32_t INTRO_DONE = 0x40BBD6;       // u16 non-zero: on to the banner
inline constexpr uint32_t INTRO_OBJECT = 0x4088AC;     // u32 object of event 0x0B9F9C

// ROM lists of the intro.
inline constexpr uint32_t INTRO_EVENTS = 0x0BE2B8;      // {s16 time, u32 routine}
inline constexpr uint32_t INTRO_PROGRAMS = 0x0BE39C;    // {s16 time, u32 routine}
inline constexpr uint32_t INTRO_FIRST_PROGRAM = 0x0BE3A0;
inline constexpr uint32_t INTRO_BRIGHTNESS = 0x0BE3CC;  // {s16 time, u16 level}

// Entries one frame may find due in a list; more come only from a list
// whose times are broken.
inline constexpr uint32_t INTRO_LIST_CAP = 256;

// Resume point of the intro frame, and events and program steps with a native form.
inline constexpr uint32_t INTRO_EV_0B9BCC = 0x0B9BCC;
inline constexpr uint32_t INTRO_EV_0B9E80 = 0x0B9E80;
inline constexpr uint32_t INTRO_EV_0B9EE4 = 0x0B9EE4;
inline constexpr uint32_t INTRO_EV_0B9F2A = 0x0B9F2A;
inline constexpr uint32_t INTRO_EV_0B9F9C = 0x0B9F9C;
inline constexpr uint32_t INTRO_FRAME = 0x0B9498;
inline constexpr uint32_t INTRO_PR_0B9B7A = 0x0B9B7A;
inline constexpr uint32_t INTRO_PR_0B9B84 = 0x0B9B84;

// 1 when everything the frame at phase t meets runs natively, else 0. With
// first set the lists are taken from their starts in ROM, else from the
// cursors in work RAM. A walk that reaches INTRO_LIST_CAP answers 0.
int background_supported(native_ctx_t* c, int16_t t, bool first);
// One frame of the intro program at the phase in RAM_BG_PHASE; -1 declines
// (only for a frame background_supported refuses).
int background_frame(native_ctx_t* c, native_regs_t* r);
// For the flat range from line s: row word 0x003F and zoom byte 0 per line,
// then the perspective phase 0 and mode k. Result: rows + the line offset.
uint32_t gradient_shade(native_ctx_t* c, uint32_t rows, uint32_t zooms, int32_t s, uint16_t k);
// One frame of the banner sweep at the phase in RAM_BG_PHASE; -1 declines for
// a phase outside 0..127.
int fade_banner(native_ctx_t* c, native_regs_t* r);

uint32_t Seg_0B935A(native_ctx_t* c, native_regs_t* regs, uint32_t pc);

extern const tq_native_group_t tq_rows_seg_0B935A;
