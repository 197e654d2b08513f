#pragma once
// The service mode's cross-hatch and colour page: a grid of line characters
// over the whole screen, toggled with seven colour ramps, both drawn with the
// page's own characters and palette entries.
#include <cstdint>

#include "native/tq_native_rows.h"
#include "native/vq_native.h"

inline constexpr uint32_t HATCH_ENTRY = 0x19F504;
inline constexpr uint32_t HATCH_WAIT_FIRST = 0x19F622;
inline constexpr uint32_t HATCH_FIRST_FRAME = 0x19F628;
inline constexpr uint32_t HATCH_WAIT = 0x19F62A;
inline constexpr uint32_t HATCH_FRAME = 0x19F630;

// From a resume point of the page to its next wait, or through its return
// to the menu. SVC_DECLINE for any other address.
uint32_t Seg_19F504(native_ctx_t* c, native_regs_t* regs, uint32_t pc);

extern const tq_native_group_t tq_rows_seg_19F504;
