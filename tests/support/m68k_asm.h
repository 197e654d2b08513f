#pragma once
// Assembles 68k source text with GNU as into a flat binary, for tests that
// want a small program written inline next to the case it checks.
#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/fixtures.h"

namespace tq_test {

struct AsmResult {
    bool ok = false;
    std::vector<uint8_t> bytes;  // the flat image, first byte at the source's origin
    std::string log;             // assembler messages when !ok
};

// cpu_flag is passed to the assembler as is, e.g. "-m68000" or "-mcpu=68ec020".
AsmResult assemble(const std::string& source, const std::string& cpu_flag = "-m68000");

// JMP to an absolute long address: a twin too long for the room at its row is
// placed elsewhere in ROM and reached through this at the row.
std::vector<uint8_t> jmp_to(uint32_t target);

}  // namespace tq_test
