#pragma once
// What the self-test ROM set's main program (tests/fixtures/selftest/main.s)
// reports through work RAM, and where its frame interrupt handlers are found,
// for tests that run the whole machine on it.
#include <cstdint>

#include "board/vq.h"

namespace tq_selftest {

constexpr uint32_t R_IRQ2 = 0x400000;         // long: level-2 (vblank) interrupts taken
constexpr uint32_t R_IRQ3 = 0x400004;         // long: level-3 interrupts taken
constexpr uint32_t R_BOOT_MARK = 0x400008;    // long: BOOT_MARK once set-up finished
constexpr uint32_t R_BOOT_COUNT = 0x40000C;   // long: resets run (a watchdog restart keeps RAM)
constexpr uint32_t R_EXCEPTION = 0x400010;    // long: vector offset of the last unexpected exception
constexpr uint32_t R_SOUND_READY = 0x400014;  // byte: dual-port RAM byte 0 at the last vblank
constexpr uint32_t BOOT_MARK = 0x54515354;    // "TQST"
constexpr uint8_t SOUND_READY = 0x5A;
constexpr uint32_t VECTOR_IRQ2 = 26 * 4, VECTOR_IRQ3 = 27 * 4;

// A long read through the main CPU's bus, with its full decoding.
inline uint32_t bus_long(vq_machine_t* m, uint32_t a) {
    uint32_t v = 0;
    for (uint32_t i = 0; i < 4; i++) v = v << 8 | vq_bus_rd8(m, a + i);
    return v;
}

}  // namespace tq_selftest
