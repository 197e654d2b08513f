#pragma once
// The service pages as the service task runs them: the menu with the pages
// of a test's menu table, entered by select and resumed frame by frame with
// the player's input bytes set for each frame.
#include <string>
#include <vector>

#include "game/bosses/hand_coded_1/fn_19FFF0.h"
#include "game/core/input.h"
#include "game/service/seg_1A1A26.h"
#include "service_fixture.h"

namespace page_test {

using namespace service_test;

// Active low.
inline constexpr uint8_t NONE = 0xFF, NEXT = 0xFD, PREV = 0xFE, SELECT = 0xEF, RAISE = 0xF7, LOWER = 0xFB;
inline constexpr uint32_t TASK_STACK = 0x41E800;
inline constexpr uint32_t PROMPT_CELL = cell(15, 14), SECOND_CELL = cell(15, 24);

class PageTest : public ServiceTest {
protected:
    // The menu lists these pages, item i calling pages[i].
    void menu(const std::vector<uint32_t>& pages) {
        rom_formatter_tables();
        rom_string(0x1A247E, "MENU");
        rom_string(0x1A24C0, ">");
        rom_string(0x1A2491, "V");
        rom_string(0x1A24A2, "W");
        for (uint32_t i = 0; i < pages.size(); i++) {
            hm.poke_rom32(HUB_MENU + HUB_ENTRY_BYTES * i, pages[i]);
            rom_string(HUB_MENU + HUB_ENTRY_BYTES * i + 4, "ITEM");
        }
        rom_string(0x1A20C7, "EXIT");
        rom_string(0x1A20CC, "LEAVE?");
        rom_string(0x1A20DF, "SURE?");
        rom_string(0x1A20ED, "CHOOSE");
        rom_string(0x1A20FA, "NO");
        rom_string(0x1A20FE, "OK");  // its end is where the next text starts
        hm.put8(RAM_P1_PRESSED, NONE);
        hm.put8(RAM_P1_HELD, NONE);
        for (uint32_t a = RAM_INPUT; a < input_channel_addr(INPUT_CHANNELS); a++) hm.put8(a, NONE);
    }

    // The row at pc run with the task's registers and this frame's input.
    RowResult resume(native_regs_t regs, uint32_t pc, uint8_t edges = NONE, uint8_t held = NONE) {
        hm.put8(RAM_P1_PRESSED, edges);
        hm.put8(RAM_P1_HELD, held);
        regs.pc = pc;
        return call_row(pc, regs);
    }
    // Runs a frame that must complete, and returns the registers it left.
    native_regs_t step(const native_regs_t& regs, uint32_t pc, uint32_t want_pc, uint8_t edges = NONE,
                       uint8_t held = NONE) {
        const RowResult r = resume(regs, pc, edges, held);
        EXPECT_TRUE(r.done()) << hex(pc);
        EXPECT_EQ(r.regs.pc, want_pc) << "from " << hex(pc);
        return r.regs;
    }
    // The menu's entry and n frames down to item n.
    native_regs_t menu_at(uint32_t n) {
        native_regs_t in = entry_regs();
        in.a[7] = TASK_STACK;
        native_regs_t r = step(in, SERVICE_TASK, HUB_WAIT);
        for (uint32_t i = 0; i < n; i++) r = step(r, HUB_FRAME, HUB_WAIT, NEXT);
        return r;
    }
    // Select on item n: the page's entry runs in the same call.
    RowResult select_item(uint32_t n) { return resume(menu_at(n), HUB_FRAME, SELECT); }
};

}  // namespace page_test
