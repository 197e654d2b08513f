#pragma once
// Test programs for the hand-made main board: a common start assembled in
// front of each case's own code.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/hand_machine.h"
#include "tests/support/m68k_asm.h"

namespace vq_test {

// How many more asks the board's pending-verify query answers "pending", and how many
// asks it has had (verify_pending_stub.cpp).
extern int verify_pending_left;
extern int verify_asks;

// Work RAM the test programs report through.
constexpr uint32_t R_IRQ2 = 0x400000;  // long: level-2 interrupts taken
constexpr uint32_t R_IRQ3 = 0x400004;  // long: level-3 interrupts taken
constexpr uint32_t R_BOOT = 0x400008;  // long: resets run

// Vectors, the two frame interrupt handlers and a start that counts the
// reset, lets every interrupt in and falls into `body`.
inline std::string program_source(const std::string& body) {
    return R"(
        .equ R_IRQ2, 0x400000
        .equ R_IRQ3, 0x400004
        .equ R_BOOT, 0x400008
        .text
base:   .long 0x00420000
        .long start - base
        .org 0x68
        .long irq2 - base
        .long irq3 - base
        .org 0x400
irq2:   addq.l #1, R_IRQ2
        rte
irq3:   addq.l #1, R_IRQ3
        rte
start:  addq.l #1, R_BOOT
        move.w #0x2000, %sr
)" + body;
}

using tq_test::HandMachine;

// A started machine running `body` after the common start.
inline std::unique_ptr<HandMachine> running(const std::string& body) {
    const tq_test::AsmResult r = tq_test::assemble(program_source(body), "-m68000");
    EXPECT_TRUE(r.ok) << r.log;
    auto hm = std::make_unique<HandMachine>(r.bytes);
    hm->start_cpu();
    return hm;
}

}  // namespace vq_test
