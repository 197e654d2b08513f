#pragma once
// The service mode's extended sound test: the selected sound's record in the
// work-RAM sound table, its eight voice levels sent to the sound module every
// frame, the master volume, and an exit that saves the volume at once.
#include <cstdint>

#include "native/tq_native_rows.h"
#include "native/vq_native.h"

inline constexpr uint32_t EXT_SOUND_ENTRY = 0x1A043C;
inline constexpr uint32_t EXT_SOUND_WAIT = 0x1A04D4;
inline constexpr uint32_t EXT_SOUND_FRAME = 0x1A04DA;
inline constexpr uint32_t EXT_SOUND_SAVE_WAIT = 0x1A091C;
inline constexpr uint32_t EXT_SOUND_SAVE = 0x1A0922;

// From a resume point of the page to its next wait, or through its return.
// SVC_DECLINE for any other address, for texts or formats that could not be
// drawn, for a sound table the game cannot build, where the EEPROM cannot be
// reached, and for a failed save; all decided before the call's first sound
// or port write, the failed save aside.
uint32_t Seg_1A043C(native_ctx_t* c, native_regs_t* regs, uint32_t pc);

// The page's entry for its fixed-continuation row: the entry up to the
// page's first wait, or -1.
int Fn_1A043C(native_ctx_t* c, native_regs_t* regs);

extern const tq_native_group_t tq_rows_seg_1A043C;
