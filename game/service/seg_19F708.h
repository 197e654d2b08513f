#pragma once
// The service mode's input test: a label and a state word for each input
// bit of the system and player channels, and behind a button sequence an
// extended screen of all five channels that also drives the coin outputs.
#include <cstdint>

#include "native/tq_native_rows.h"
#include "native/vq_native.h"

inline constexpr uint32_t INPUT_TEST_ENTRY = 0x19F708;
inline constexpr uint32_t INPUT_TEST_WAIT = 0x19F742;
inline constexpr uint32_t INPUT_TEST_FRAME = 0x19F748;

// From a resume point of the page to its wait, or through its return to the
// menu. SVC_DECLINE for any other address and for texts without an end.
uint32_t Seg_19F708(native_ctx_t* c, native_regs_t* regs, uint32_t pc);

extern const tq_native_group_t tq_rows_seg_19F708;
