/*
 * Builds a flat binary by writing the source into a fresh temporary folder and running the
 * external assembler, then objcopy, through the shell; the folder is removed whether or not they
 * succeed.
 */
#include "tests/support/m68k_asm.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <unistd.h>

namespace tq_test {

namespace {

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

int run(const std::string& cmd) { return std::system(cmd.c_str()); }

}  // namespace

AsmResult assemble(const std::string& source, const std::string& cpu_flag) {
    AsmResult r;
    char dir_tmpl[] = "/tmp/tq_asm_XXXXXX";
    const char* dir = mkdtemp(dir_tmpl);
    if (!dir) {
        r.log = "mkdtemp failed";
        return r;
    }
    const std::string d = dir;
    {
        // The inner scope closes the stream, so the whole text is written out before the assembler
        // opens it.
        std::ofstream src(d + "/p.s");
        // A trailing newline keeps as from warning about the last line.
        src << source << "\n";
    }
    const std::string log = d + "/log.txt";
    // The && skips objcopy when assembling fails, and >> appends, so assembler warnings stay in
    // the log.
    const std::string cmd = std::string(TQ_M68K_AS) + " " + cpu_flag + " -o " + d + "/p.o " + d +
                            "/p.s >" + log + " 2>&1 && " + TQ_M68K_OBJCOPY + " -O binary " + d +
                            "/p.o " + d + "/p.bin >>" + log + " 2>&1";
    if (run(cmd) == 0) {
        const std::string bin = read_file(d + "/p.bin");
        r.bytes.assign(bin.begin(), bin.end());
        r.ok = true;
    } else {
        r.log = read_file(log);
    }
    run("rm -rf " + d);
    return r;
}

// Opcode 0x4EF9, then the target high byte first: 0x00123456 gives 4E F9 00 12 34 56.
std::vector<uint8_t> jmp_to(uint32_t target) {
    return {0x4E, 0xF9, uint8_t(target >> 24), uint8_t(target >> 16), uint8_t(target >> 8), uint8_t(target)};
}

}  // namespace tq_test
