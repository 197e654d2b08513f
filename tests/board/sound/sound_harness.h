#pragma once
// Runs small sound programs on the sound module the way the board does: the
// interpreter callbacks (core_callbacks.cpp) forward to the active module's bus
// and otherwise serve a 64 KB memory for the main CPU.
#include "board/vexmor_qj.h"
#include "cpu/m68k.h"
#include "tests/fixtures/sound/qj_rig.h"
#include "tests/support/m68k_asm.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace sound_test {

// The main CPU's memory while no module owns the core.
extern uint8_t main_mem[0x10000];
// Called with every sound-bus byte write before it is forwarded (null: none).
extern void (*sound_write_tap)(unsigned address, unsigned value);

// Vectors of a test program: stack at the top of RAM, code right after them.
inline const char* kProgramHeader =
    "        .long   0x00010000\n"
    "        .long   0x00C00008\n";

inline std::vector<uint8_t> assemble_program(const std::string& body) {
    const auto r = tq_test::assemble(std::string(kProgramHeader) + body, "-m68000");
    EXPECT_TRUE(r.ok) << r.log;
    return r.bytes;
}

inline std::vector<uint8_t> tone_program() {
    auto image = qj_rig::read_file(TQ_SOUND_TONE_BIN);
    EXPECT_FALSE(image.empty()) << TQ_SOUND_TONE_BIN;
    return image;
}

// A main CPU that idles, so the core has a live context of its own.
inline void init_main_cpu() {
    std::fill(std::begin(main_mem), std::end(main_mem), 0);
    const uint8_t vectors[8] = {0, 0, 0x80, 0, 0, 0, 0x04, 0};  // SSP 0x8000, PC 0x400
    std::copy(std::begin(vectors), std::end(vectors), main_mem);
    main_mem[0x400] = 0x60;  // bra.s to itself
    main_mem[0x401] = 0xFE;
    m68k_init();
    m68k_set_cpu_type(M68K_CPU_TYPE_68EC020);
    m68k_set_irq(0);
    m68k_pulse_reset();
}

// Inline or threaded DSP work, as TQ_AUDIO_THREAD chooses at creation.
enum class Mode { Inline, Threaded };

struct Module {
    qj_rig::Roms roms;
    qj_board_t* b = nullptr;

    explicit Module(const std::vector<uint8_t>& image, Mode mode = Mode::Inline) : roms(image) {
        if (mode == Mode::Inline)
            setenv("TQ_AUDIO_THREAD", "0", 1);
        else
            unsetenv("TQ_AUDIO_THREAD");
        b = roms.create();
        unsetenv("TQ_AUDIO_THREAD");
    }
    ~Module() { qj_destroy(b); }
    Module(const Module&) = delete;
    Module& operator=(const Module&) = delete;

    uint32_t sound_reg(int reg) const { return m68k_get_reg(b->ctx_sound, reg); }
    uint16_t ram16(uint32_t a) const { return uint16_t(b->ram[a] << 8 | b->ram[a + 1]); }
    uint32_t ram32(uint32_t a) const { return uint32_t(ram16(a)) << 16 | ram16(a + 2); }

    std::vector<int16_t> render_all() {
        std::vector<int16_t> out(size_t(qj_audio_pending(b)) * 2);
        const int32_t n = qj_render(b, out.data(), int32_t(out.size() / 2));
        out.resize(size_t(n) * 2);
        return out;
    }
};

}  // namespace sound_test
