#pragma once
// The service mode's confirmation pages: the high-score reset, the settings
// confirmation and the exit confirmation. Each asks one two-choice question
// with the first choice preselected, then acts on the choice and returns to
// the menu.
#include <cstdint>

#include "native/tq_native_rows.h"
#include "native/vq_native.h"

inline constexpr uint32_t HISCORE_RESET_ENTRY = 0x1A095E;
inline constexpr uint32_t HISCORE_RESET_WAIT = 0x1A09A6;
inline constexpr uint32_t HISCORE_RESET_FRAME = 0x1A09AC;
inline constexpr uint32_t SETTINGS_CONFIRM_ENTRY = 0x1A1856;
inline constexpr uint32_t SETTINGS_CONFIRM_WAIT = 0x1A1898;
inline constexpr uint32_t SETTINGS_CONFIRM_FRAME = 0x1A189E;
inline constexpr uint32_t EXIT_CONFIRM_ENTRY = 0x1A1944;
inline constexpr uint32_t EXIT_CONFIRM_WAIT = 0x1A1986;
inline constexpr uint32_t EXIT_CONFIRM_FRAME = 0x1A198C;

// From a resume point of the page to its wait, or through its return to
// the menu's next wait. SVC_DECLINE for any other address, for the first
// choice of the settings and exit confirmations (the 68k code acts on it),
// and where the EEPROM cannot be reached or its write fails.
uint32_t Seg_1A095E(native_ctx_t* c, native_regs_t* regs, uint32_t pc);
uint32_t Seg_1A1856(native_ctx_t* c, native_regs_t* regs, uint32_t pc);
uint32_t Seg_1A1944(native_ctx_t* c, native_regs_t* regs, uint32_t pc);

// The high-score reset page's entry for its fixed-continuation row: the
// entry up to the page's first wait, or -1.
int Fn_1A095E(native_ctx_t* c, native_regs_t* regs);

extern const tq_native_group_t tq_rows_seg_1A095E;
