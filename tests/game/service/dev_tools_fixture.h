#pragma once
// What the tests of the developer tools share: the timeline table in work
// RAM with events whose fields name them, the two palette bank tables the
// set-ups load from, and the task slots they create tasks in.
#include <cstdint>
#include <vector>

#include "game/core/palette.h"
#include "game/flow/stage_timeline.h"
#include "game/service/fn_144720.h"
#include "tests/support/game_records.h"
#include "service_fixture.h"

namespace dev_tools_test {

using namespace service_test;

constexpr uint32_t event(uint32_t i) { return TL_RAM_EVENTS + 8 * i; }

// Bank table A (lists 0-5) and table B (list 0): each list copies one long
// that names it to a palette offset of its own.
constexpr uint32_t bank_a_value(uint32_t list) { return 0xA0A00000 + 0x1111 * list; }
constexpr uint32_t bank_a_offset(uint32_t list) { return 0x100 + 0x20 * list; }
inline constexpr uint32_t BANK_B_VALUE = 0xB0B0B0B0, BANK_B_OFFSET = 0x400;
inline constexpr uint32_t BANK_B_ITEM_END = 0x016B06;  // A2 after table B's list

class DevToolsTest : public ServiceTest {
protected:
    void put_event(uint32_t i, uint16_t when, uint16_t x, uint16_t y, uint16_t item_kind) const {
        hm.put16(event(i), when);
        hm.put16(event(i) + 2, x);
        hm.put16(event(i) + 4, y);
        hm.put16(event(i) + 6, item_kind);
    }
    std::vector<uint16_t> words(uint32_t i) const {
        return {hm.ram16(event(i)), hm.ram16(event(i) + 2), hm.ram16(event(i) + 4), hm.ram16(event(i) + 6)};
    }
    // Events 0 .. count-1 named by their index, then an end marker.
    void table(uint32_t count) const {
        for (uint32_t i = 0; i < count; i++) put_event(i, uint16_t(0x100 + i), uint16_t(0x200 + i), uint16_t(0x300 + i), uint16_t(0x0100 + i % 0x80));
        put_event(count, 0x7777, 0x1111, 0x2222, 0x80AA);
    }
    void rom_banks() {
        for (uint32_t list = 0; list < 6; list++) {
            const uint32_t items = 0x016A00 + 0x10 * list;
            hm.poke_rom32(0x016890 + 8 * list, items);
            hm.poke_rom32(0x016890 + 8 * list + 4, 0);
            hm.poke_rom_bytes(items, {0, 1, 0, uint8_t(4 * list), uint8_t(bank_a_offset(list) >> 8), uint8_t(bank_a_offset(list))});
            hm.poke_rom32(0x016900 + 4 * list, bank_a_value(list));
        }
        hm.poke_rom32(0x0168C0, 0x016B00);
        hm.poke_rom32(0x0168C4, 0);
        hm.poke_rom_bytes(0x016B00, {0, 1, 0, 0x10, uint8_t(BANK_B_OFFSET >> 8), uint8_t(BANK_B_OFFSET)});
        hm.poke_rom32(0x01FB40 + 0x10, BANK_B_VALUE);
    }
    // The one bank list of table A that was loaded, or -1.
    int loaded_list() const {
        int found = -1;
        for (uint32_t list = 0; list < 6; list++)
            if (hm.ram32(PAL_RAM + bank_a_offset(list)) == bank_a_value(list)) found = found < 0 ? int(list) : 99;
        return found;
    }
    void task_stacks(std::initializer_list<uint32_t> slots) {
        for (uint32_t slot : slots) hm.poke_rom32(KERN_STACK_TOPS + 4 * slot, task_stack_top(slot));
    }
};

}  // namespace dev_tools_test
