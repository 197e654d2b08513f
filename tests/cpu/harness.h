#pragma once
// Flat 16 MB memory behind the core's callbacks, and small helpers to load and
// run assembled programs in the cpu tests.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "cpu/m68k.h"

namespace cpu_test {

constexpr uint32_t ORIGIN = 0x1000;     // where programs are linked and loaded
constexpr uint32_t STACK_TOP = 0x10000;  // initial supervisor stack

extern uint8_t memory[1 << 24];
// Called on every bus access (after a write, before a read returns), when set.
extern std::function<void(uint32_t address, int size, bool write)> on_access;

uint32_t peek(uint32_t address, int size);
void poke(uint32_t address, int size, uint32_t value);

// Assembles and links source at origin; returns the image, empty on failure
// (the assembler's messages go to log).
std::vector<uint8_t> assemble_at(const std::string& source, const std::string& cpu_flag, uint32_t origin,
                                 std::string* log = nullptr);

// Clears memory, loads the program at ORIGIN with the reset vectors pointing
// at it and STACK_TOP, and resets a fresh context of the given type.
// Returns false (with a gtest failure) if the source does not assemble.
bool boot(const std::string& source, unsigned cpu_type = M68K_CPU_TYPE_68000);

// Runs until the CPU halts on STOP, at most max_steps executes of one
// instruction each; returns the instructions run, or -1 when it never stopped.
int run_to_stop(int max_steps = 100000);

// Runs until the PC reaches the end of the loaded image (code that falls off
// its end); returns the instructions run, or -1 when it never got there.
int run_to_end(int max_steps = 100000);

// Address just past the loaded image.
uint32_t image_end();

// Executes exactly one instruction and returns its cycles.
int step();

uint32_t reg(int r);
inline uint32_t ccr() { return reg(M68K_REG_SR) & 0x1F; }

}  // namespace cpu_test
