#pragma once
// The service mode's game options page: eleven settings fields of the
// EEPROM image edited in place, then saved to the EEPROM or read back from
// it when the page is left.
#include <cstdint>

#include "native/tq_native_rows.h"
#include "native/vq_native.h"

inline constexpr uint32_t OPTIONS_ENTRY = 0x1A0A52;
inline constexpr uint32_t OPTIONS_WAIT = 0x1A0AC0;
inline constexpr uint32_t OPTIONS_FRAME = 0x1A0AC6;
inline constexpr uint32_t OPTIONS_PROMPT_WAIT = 0x1A118A;
inline constexpr uint32_t OPTIONS_PROMPT = 0x1A1190;
inline constexpr uint32_t OPTIONS_CHOICE_WAIT = 0x1A11CE;
inline constexpr uint32_t OPTIONS_CHOICE = 0x1A11D4;

// From a resume point of the page to its next wait, or through its return.
// SVC_DECLINE for any other address, for texts or formats that could not be
// drawn, where the EEPROM cannot be reached, after a failed save, and after
// a successful one, whose return the 68k code makes.
uint32_t Seg_1A0A52(native_ctx_t* c, native_regs_t* regs, uint32_t pc);

extern const tq_native_group_t tq_rows_seg_1A0A52;
