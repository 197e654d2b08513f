#pragma once
// The service mode's menu: the task the game program starts for the service
// mode. It lists the pages of the ROM's menu table, moves a cursor over them
// and calls the chosen page as a subroutine; when the page returns it puts
// the font back and shows the menu again.
#include <cstdint>

#include "game/core/tasks.h"
#include "game/service/service_page.h"
#include "native/tq_native_rows.h"
#include "native/vq_native.h"

inline constexpr uint32_t HUB_WAIT = 0x1A1A68;
inline constexpr uint32_t HUB_FRAME = 0x1A1A6E;

// Menu entries in ROM, 36 bytes each: u32 page routine, then the item text.
inline constexpr uint32_t HUB_MENU = 0x1A2350;
inline constexpr uint32_t HUB_ENTRY_BYTES = 36;
inline constexpr uint32_t HUB_ITEM_TEXT = 4;
// A menu table that runs on this far has lost its end entry.
inline constexpr uint32_t HUB_MAX_ITEMS = 256;

// From a resume point of the hub to the next wait, through the page chosen
// in this frame when there is one. SVC_DECLINE for any other address, an
// unterminated menu table, and a page without a native path.
uint32_t Seg_1A1A26(native_ctx_t* c, native_regs_t* regs, uint32_t pc);

extern const tq_native_group_t tq_rows_seg_1A1A26;
