#pragma once
// A main board put together by hand for tests: program ROM from a given image,
// no sound module, and a stand-in for the sound module's side of the bus that
// records what the board asks of it.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <vector>

#include "board/vq.h"
#include "cpu/m68k.h"

namespace tq_test {

struct SoundSide {
    uint8_t dpram[0x800] = {};
    int dpram_writes = 0;
    std::vector<int> resets;  // hold arguments, in call order
};

inline uint8_t fake_dpram_r(void* ctx, uint32_t i) { return static_cast<SoundSide*>(ctx)->dpram[i]; }
inline void fake_dpram_w(void* ctx, uint32_t i, uint8_t v) {
    auto* s = static_cast<SoundSide*>(ctx);
    s->dpram[i] = v;
    s->dpram_writes++;
}
inline void fake_reset(void* ctx, int hold) { static_cast<SoundSide*>(ctx)->resets.push_back(hold); }

// The memory of machines that have ended, for the next one. A test process puts together
// thousands of machines (every game test has its own), and memory this large comes fresh
// from the system for each: faulted in page by page, zeroed and handed back, which cost
// more than most tests. A kept machine and ROM are wiped whole before their next use.
struct KeptMachines {
    std::mutex lock;
    std::vector<std::unique_ptr<vq_machine_t>> machines;
    std::vector<std::vector<uint8_t>> roms;

    static KeptMachines& get() {
        static KeptMachines kept;
        return kept;
    }
    // A few: tests that hold more machines at once than this are rare.
    static constexpr size_t MAX = 4;

    std::unique_ptr<vq_machine_t> machine() {
        std::unique_ptr<vq_machine_t> m;
        {
            const std::lock_guard<std::mutex> hold(lock);
            if (machines.empty()) return std::make_unique<vq_machine_t>();
            m = std::move(machines.back());
            machines.pop_back();
        }
        std::destroy_at(m.get());
        std::construct_at(m.get());  // value-initialised, as make_unique leaves a new one
        return m;
    }
    std::vector<uint8_t> rom(size_t size) {
        std::vector<uint8_t> r;
        {
            const std::lock_guard<std::mutex> hold(lock);
            if (roms.empty()) return std::vector<uint8_t>(size);
            r = std::move(roms.back());
            roms.pop_back();
        }
        r.assign(size, 0);
        return r;
    }
    void keep(std::unique_ptr<vq_machine_t> m, std::vector<uint8_t> r) {
        const std::lock_guard<std::mutex> hold(lock);
        if (m && machines.size() < MAX) machines.push_back(std::move(m));
        if (r.capacity() && roms.size() < MAX) roms.push_back(std::move(r));
    }
};

struct HandMachine {
    std::unique_ptr<vq_machine_t> m = KeptMachines::get().machine();
    std::vector<uint8_t> rom = KeptMachines::get().rom(0x200000);
    SoundSide sound;

    // Fields as vq_init leaves them, apart from the sound module.
    explicit HandMachine(const std::vector<uint8_t>& image = {}) {
        std::copy(image.begin(), image.end(), rom.begin());
        m->regions[0] = {rom.data(), rom.size()};
        vq_eeprom_init(&m->eeprom);
        m->dpram_read = fake_dpram_r;
        m->dpram_write = fake_dpram_w;
        m->sound_reset = fake_reset;
        m->sound_ctx = &sound;
        m->in0 = m->in1 = 0xFFFF;
        m->system_in = 0xFE;
    }

    ~HandMachine() { KeptMachines::get().keep(std::move(m), std::move(rom)); }
    HandMachine(HandMachine&&) = default;

    // The main CPU as vq_init configures it, then the power-on reset, which
    // also makes this the machine the CPU callbacks reach. The core is shared
    // by every test of the process, so an interrupt left pending by an earlier
    // one is lowered first.
    void start_cpu() {
        m68k_init();
        m68k_set_irq(0);
        m68k_set_cpu_type(M68K_CPU_TYPE_68EC020);
        m68k_set_int_ack_callback(int_ack);
        vq_reset(m.get());
    }

    // A work-RAM long, big-endian as the CPU sees it.
    uint32_t ram_long(uint32_t a) const {
        const uint8_t* p = m->wram + (a & 0x1FFFF);
        return uint32_t(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3];
    }

    // Program ROM, big-endian. Translated code cannot write it (its accessors
    // drop ROM writes), so fixtures put their tables here directly.
    void poke_rom8(uint32_t a, uint8_t v) { rom.at(a) = v; }
    void poke_rom16(uint32_t a, uint16_t v) {
        poke_rom8(a, uint8_t(v >> 8));
        poke_rom8(a + 1, uint8_t(v));
    }
    void poke_rom32(uint32_t a, uint32_t v) {
        poke_rom16(a, uint16_t(v >> 16));
        poke_rom16(a + 2, uint16_t(v));
    }
    void poke_rom_bytes(uint32_t a, const std::vector<uint8_t>& bytes) {
        for (size_t i = 0; i < bytes.size(); i++) poke_rom8(a + uint32_t(i), bytes[i]);
    }

    // Any RAM-backed byte of the main address space (work, palette, video RAM), big-endian.
    uint8_t& ram_byte(uint32_t a) const {
        uint8_t* p = vq_ram_ptr(m.get(), a & 0xFFFFFF);
        if (!p || (a & 0xFFFFFF) < 0x200000) throw std::out_of_range("no RAM behind this address");
        return *p;
    }
    uint8_t ram8(uint32_t a) const { return ram_byte(a); }
    uint16_t ram16(uint32_t a) const { return uint16_t(ram8(a) << 8 | ram8(a + 1)); }
    uint32_t ram32(uint32_t a) const { return uint32_t(ram16(a)) << 16 | ram16(a + 2); }
    void put8(uint32_t a, uint8_t v) const { ram_byte(a) = v; }
    void put16(uint32_t a, uint16_t v) const {
        put8(a, uint8_t(v >> 8));
        put8(a + 1, uint8_t(v));
    }
    void put32(uint32_t a, uint32_t v) const {
        put16(a, uint16_t(v >> 16));
        put16(a + 2, uint16_t(v));
    }
    void put_bytes(uint32_t a, const std::vector<uint8_t>& bytes) const {
        for (size_t i = 0; i < bytes.size(); i++) put8(a + uint32_t(i), bytes[i]);
    }
};

}  // namespace tq_test
