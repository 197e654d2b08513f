#pragma once
// The service mode's difficulty and level page: the difficulty and seven
// 4-bit level values of the EEPROM image, each with a short bar and its
// number, saved to the EEPROM or read back from it when the page is left.
#include <cstdint>

#include "native/tq_native_rows.h"
#include "native/vq_native.h"

inline constexpr uint32_t LEVELS_ENTRY = 0x1A1282;
inline constexpr uint32_t LEVELS_WAIT = 0x1A12DC;
inline constexpr uint32_t LEVELS_FRAME = 0x1A12E2;
inline constexpr uint32_t LEVELS_PROMPT_WAIT = 0x1A176A;
inline constexpr uint32_t LEVELS_PROMPT = 0x1A1770;
inline constexpr uint32_t LEVELS_CHOICE_WAIT = 0x1A17A8;
inline constexpr uint32_t LEVELS_CHOICE = 0x1A17AE;

// From a resume point of the page to its next wait, or through its return
// to the menu. SVC_DECLINE for any other address, for texts or formats that
// could not be drawn, where the EEPROM cannot be reached, and after a failed
// save.
uint32_t Seg_1A1282(native_ctx_t* c, native_regs_t* regs, uint32_t pc);

extern const tq_native_group_t tq_rows_seg_1A1282;
