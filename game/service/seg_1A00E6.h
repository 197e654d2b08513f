#pragma once
// The service mode's sound item: the selector, which opens the sound test or,
// with a system button held, the extended sound test; and the sound test
// itself: play any sound, set the master volume against a test tone, and
// keep or drop the volume on leaving.
#include <cstdint>

#include "native/tq_native_rows.h"
#include "native/vq_native.h"

inline constexpr uint32_t SOUND_TEST_ENTRY = 0x1A00E6;
inline constexpr uint32_t SOUND_TEST_WAIT = 0x1A0162;
inline constexpr uint32_t SOUND_TEST_FRAME = 0x1A0168;
inline constexpr uint32_t SOUND_TEST_PROMPT_WAIT = 0x1A0348;
inline constexpr uint32_t SOUND_TEST_PROMPT = 0x1A034E;
inline constexpr uint32_t SOUND_TEST_CHOICE_WAIT = 0x1A038A;
inline constexpr uint32_t SOUND_TEST_CHOICE = 0x1A0390;
inline constexpr uint32_t SOUND_SELECTOR = 0x1A0942;
inline constexpr uint32_t SOUND_SELECTOR_BACK = 0x1A0956;      // from the sound test
inline constexpr uint32_t SOUND_SELECTOR_BACK_EXT = 0x1A095C;  // from the extended test

// From a resume point of the page to its next wait, or through its return.
// SVC_DECLINE for any other address, for texts or formats that could not be
// drawn (decided before the first sound of the call), where the EEPROM
// cannot be reached, and after every save, which the 68k code completes.
uint32_t Seg_1A00E6(native_ctx_t* c, native_regs_t* regs, uint32_t pc);
// The selector: into one of the two pages, and back to the menu from either.
uint32_t Seg_1A0942(native_ctx_t* c, native_regs_t* regs, uint32_t pc);

extern const tq_native_group_t tq_rows_seg_1A00E6;
