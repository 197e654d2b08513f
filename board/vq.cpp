#include "board/vq.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "board/tq_prof.h"
#include "board/vexmor_qj.h"
#include "cpu/m68k.h"

namespace {

vq_machine_t* vq_current = nullptr;

constexpr uint32_t ADDRESS_MASK = 0xFFFFFF;
constexpr uint32_t ROM_END = 0x200000;
constexpr uint32_t WRAM_BASE = 0x400000, WRAM_SPAN = 0x40000, WRAM_MASK = 0x1FFFF;
constexpr uint32_t PALETTE_BASE = 0x440000;
constexpr uint32_t IO_BASE = 0x4A0000, IO_SPAN = 0x20;
constexpr uint32_t LATCH_4C_BASE = 0x4C0000;
constexpr uint32_t VRAM_BASE = 0x600000;
constexpr uint32_t CTRL_BASE = 0x660000, CTRL_SPAN = 0x20;
constexpr uint32_t DPRAM_BASE = 0xC00000, DPRAM_SPAN = 0x800;
constexpr uint32_t SOUND_RELEASE = 0xC80000, SOUND_HOLD = 0xC80100, SOUND_PORT_SPAN = 4;
// Every memory-backed range starts and ends on a multiple of this, so an access
// that stays inside one such page reaches one contiguous host array.
constexpr uint32_t PAGE_MASK = 0x7FFF;

bool in_range(uint32_t a, uint32_t base, uint32_t span) { return a - base < span; }

// The six arrays from sprite RAM on, addressed as the one image the chip sees.
uint8_t* vram_image(vq_machine_t* m) {
    return reinterpret_cast<uint8_t*>(&m->video) + offsetof(vq_video_t, sprite);
}

// Work RAM and video memory: what the CPU can both read and write.
uint8_t* rw_ptr(vq_machine_t* m, uint32_t a) {
    if (in_range(a, WRAM_BASE, WRAM_SPAN)) return m->wram + (a & WRAM_MASK);
    if (in_range(a, PALETTE_BASE, VQ_PALETTE_SIZE)) return m->video.palette + (a - PALETTE_BASE);
    if (in_range(a, VRAM_BASE, VQ_VRAM_SIZE)) return vram_image(m) + (a - VRAM_BASE);
    return nullptr;
}

// Any memory-backed byte, ROM first since most reads are instruction fetches.
uint8_t* mem_ptr(vq_machine_t* m, uint32_t a) {
    const vq_region_t& rom = m->regions[VQ_REGION_PROGRAM];
    if (a < rom.size) return rom.data + a;
    return rw_ptr(m, a);
}

// ---- I/O ports 0x4A0000-0x4A001F ------------------------------------------------

// What one byte of the port block reads from and, for the output latches,
// writes to. Lanes without a field read `fixed` and ignore writes.
struct io_lane_t {
    uint16_t vq_machine_t::*field;
    uint8_t shift;
    uint8_t fixed;
    bool writable;
};

constexpr io_lane_t FF{nullptr, 0, 0xFF, false};
constexpr io_lane_t ZERO{nullptr, 0, 0x00, false};
constexpr io_lane_t IO_LANES[IO_SPAN] = {
    FF, FF,  // the system byte, composed in system_byte()
    {&vq_machine_t::in0, 8, 0, false},
    {&vq_machine_t::in0, 0, 0, false},
    {&vq_machine_t::io_latch1, 8, 0, true},
    {&vq_machine_t::io_latch1, 0, 0, true},
    FF,
    {&vq_machine_t::in1, 0, 0, false},
    FF, FF, ZERO, ZERO, FF, FF, ZERO, ZERO,
    FF, FF, FF, FF,  // 0x4A0013 writes the EEPROM pins
    {&vq_machine_t::io_latch5, 8, 0, true},
    {&vq_machine_t::io_latch5, 0, 0, true},
    FF, FF, FF, FF, FF, FF, FF, FF, FF, FF,
};
constexpr uint32_t IO_WATCHDOG_END = 4;
constexpr uint32_t IO_EEPROM_PINS = 0x13;

// Bits 2 and 3 are tied high; bit 0 is the EEPROM's data-out line.
uint8_t system_byte(const vq_machine_t* m) {
    return uint8_t((m->system_in & 0xFE) | 0x0C | tq_eeprom_do(&m->eeprom));
}

uint8_t io_read(const vq_machine_t* m, uint32_t off) {
    if (off < 2) return system_byte(m);
    const io_lane_t& lane = IO_LANES[off];
    return lane.field ? uint8_t(m->*lane.field >> lane.shift) : lane.fixed;
}

void set_lane(uint16_t& field, unsigned shift, uint8_t v) {
    field = uint16_t((field & ~(0xFFu << shift)) | unsigned(v) << shift);
}

void arm_watchdog(vq_machine_t* m) {
    m->watchdog_armed = 1;
    m->watchdog_left = VQ_WATCHDOG_CYCLES;
}

void io_write(vq_machine_t* m, uint32_t off, uint8_t v) {
    if (off < IO_WATCHDOG_END) {
        arm_watchdog(m);
    } else if (off == IO_EEPROM_PINS) {
        vq_eeprom_write_pins(&m->eeprom, v);
    } else if (const io_lane_t& lane = IO_LANES[off]; lane.writable) {
        set_lane(m->*lane.field, lane.shift, v);
    }
}

// ---- decoding -------------------------------------------------------------------

uint8_t unmapped_read(vq_machine_t* m, uint32_t a) {
    if (m->unmapped_reads < VQ_UNMAPPED_REPORTS) {
        m->unmapped_reads++;
        std::fprintf(stderr, "vq: read unmapped %06X\n", unsigned(a));
    }
    return 0;
}

uint8_t rd8(vq_machine_t* m, uint32_t a) {
    a &= ADDRESS_MASK;
    if (const uint8_t* p = mem_ptr(m, a)) return *p;
    if (a < ROM_END) return 0;  // program ROM not loaded
    if (in_range(a, IO_BASE, IO_SPAN)) return io_read(m, a - IO_BASE);
    if (in_range(a, DPRAM_BASE, DPRAM_SPAN) && m->dpram_read) {
        return m->dpram_read(m->sound_ctx, a - DPRAM_BASE);
    }
    return unmapped_read(m, a);
}

// Byte writes that have no memory behind them.
void mmio_write(vq_machine_t* m, uint32_t a, uint8_t v) {
    if (in_range(a, IO_BASE, IO_SPAN)) {
        io_write(m, a - IO_BASE, v);
    } else if (in_range(a, LATCH_4C_BASE, 2)) {
        set_lane(m->latch_4c, (a & 1) ? 0 : 8, v);
    } else if (in_range(a, CTRL_BASE, CTRL_SPAN)) {
        uint32_t& reg = m->ctrl[(a - CTRL_BASE) / 4];
        const unsigned shift = 24 - 8 * (a & 3);
        reg = (reg & ~(0xFFu << shift)) | uint32_t(v) << shift;
    } else if (in_range(a, DPRAM_BASE, DPRAM_SPAN)) {
        if (m->dpram_write) m->dpram_write(m->sound_ctx, a - DPRAM_BASE, v);
    } else if (in_range(a, SOUND_RELEASE, SOUND_PORT_SPAN)) {
        if (m->sound_reset) m->sound_reset(m->sound_ctx, 0);
    } else if (in_range(a, SOUND_HOLD, SOUND_PORT_SPAN)) {
        if (m->sound_reset) m->sound_reset(m->sound_ctx, 1);
    }
}

void wr8(vq_machine_t* m, uint32_t a, uint8_t v) {
    a &= ADDRESS_MASK;
    if (a < ROM_END) return;
    if (uint8_t* p = rw_ptr(m, a)) {
        *p = v;
        return;
    }
    // The observer sees each I/O byte before it takes effect.
    if (m->mmio_observer) m->mmio_observer(a, v);
    mmio_write(m, a, v);
}

// Wider accesses are byte accesses in ascending order, most significant byte
// first. When all bytes fall in one memory page nothing but memory is touched,
// so they are done in one go.
template <int N>
uint32_t rd_wide(vq_machine_t* m, uint32_t a) {
    a &= ADDRESS_MASK;
    uint32_t v = 0;
    if ((a & PAGE_MASK) <= PAGE_MASK - (N - 1)) {
        if (const uint8_t* p = mem_ptr(m, a)) {
            for (int i = 0; i < N; i++) v = v << 8 | p[i];
            return v;
        }
    }
    for (int i = 0; i < N; i++) v = v << 8 | rd8(m, a + i);
    return v;
}

template <int N>
void wr_wide(vq_machine_t* m, uint32_t a, uint32_t v) {
    a &= ADDRESS_MASK;
    if ((a & PAGE_MASK) <= PAGE_MASK - (N - 1)) {
        if (uint8_t* p = rw_ptr(m, a)) {
            for (int i = 0; i < N; i++) p[i] = uint8_t(v >> (8 * (N - 1 - i)));
            return;
        }
    }
    for (int i = 0; i < N; i++) wr8(m, a + i, uint8_t(v >> (8 * (N - 1 - i))));
}

// ---- sound module connection ----------------------------------------------------

uint8_t snd_dpram_r(void* ctx, uint32_t index) {
    return uint8_t(qj_dpram_read8(static_cast<qj_board_t*>(ctx), index));
}
void snd_dpram_w(void* ctx, uint32_t index, uint8_t value) {
    qj_dpram_write8(static_cast<qj_board_t*>(ctx), index, value);
}
void snd_reset(void* ctx, int hold) { qj_set_reset(static_cast<qj_board_t*>(ctx), hold != 0); }

void hold_sound_cpu(vq_machine_t* m) {
    if (m->sound_reset) m->sound_reset(m->sound_ctx, 1);
}

// ---- stepping -------------------------------------------------------------------

void count_watchdog(vq_machine_t* m, int64_t cycles) {
    if (!m->watchdog_armed) return;
    m->watchdog_left -= cycles;
    if (m->watchdog_left <= 0) vq_soft_reset(m);
}

// The fraction of a nanosecond is dropped at every slice, not carried.
void advance_eeprom(vq_machine_t* m, int64_t cycles) {
    tq_eeprom_advance(&m->eeprom, uint64_t(cycles) * 1000000000 / VQ_MAIN_HZ);
}

// The sound CPU runs VQ_SOUND_HZ / VQ_MAIN_HZ of the main CPU's cycles; the
// remainder carries so that no cycle is lost or gained over time.
void advance_sound(vq_machine_t* m, int64_t cycles) {
    const int64_t acc = cycles * VQ_SOUND_HZ + m->sound_clock_rem;
    m->sound_clock_rem = int32_t(acc % VQ_MAIN_HZ);
    if (acc >= VQ_MAIN_HZ && m->sound) {
        tq_prof_scope_t prof(TQ_PROF_SOUND_STEP);
        qj_run(m->sound, int32_t(acc / VQ_MAIN_HZ));
    }
}

// One slice of the main CPU and everything that follows its time; returns
// the cycles it took, native charges included.
int64_t run_slice(vq_machine_t* m, int32_t slice) {
    int64_t ran;
    {
        tq_prof_scope_t prof(TQ_PROF_MAIN_CPU);
        ran = m68k_execute(slice);
    }
    const uint64_t charge = m->native_cycles;
    m->native_cycles = 0;
    if (ran <= 0 && charge == 0) ran = slice;
    const int64_t cycles = ran + int64_t(charge);
    m->total_cycles += cycles;
    count_watchdog(m, cycles);
    advance_eeprom(m, cycles);
    advance_sound(m, cycles);
    return cycles;
}

}  // namespace

// ---- host API -------------------------------------------------------------------

int32_t run_cycles(vq_machine_t* m, int32_t n) {
    int64_t left = n;
    while (left > 0) left -= run_slice(m, int32_t(std::min<int64_t>(left, VQ_SLICE_CYCLES)));
    return int32_t(std::min<int64_t>(-left, INT32_MAX));
}

void vq_run_frame(vq_machine_t* m) {
    vq_current = m;
    const int32_t first = run_cycles(m, VQ_FRAME_ACTIVE_CYCLES - m->cycle_carry);
    // A verify reference run pending at vblank gets a little longer to finish,
    // so that the interrupt does not land in the middle of it.
    for (int i = 0; i < VQ_VERIFY_GRACE_STEPS && vq_native_verify_pending(); i++) {
        run_cycles(m, VQ_VERIFY_GRACE_CYCLES);
    }
    m68k_set_irq(2);
    m->cycle_carry = run_cycles(m, VQ_FRAME_VBLANK_CYCLES - first);
    m68k_set_irq(3);
    m->frame_count++;
}

int vq_init(vq_machine_t* m, const char* zip_path, char* err, size_t err_size) {
    std::memset(static_cast<void*>(m), 0, sizeof *m);
    if (tq_romset_load(m->regions, zip_path, err, err_size) != 0) return -1;
    vq_current = m;
    vq_eeprom_init(&m->eeprom);
    qj_board_t* sound =
        qj_create(m->regions[VQ_REGION_SOUND_PROGRAM].data, m->regions[VQ_REGION_SAMPLES].data);
    if (!sound) {
        if (err && err_size) std::snprintf(err, err_size, "cannot create sound board");
        tq_romset_free(m->regions);
        return -1;
    }
    m->sound = sound;
    m->sound_ctx = sound;
    m->dpram_read = snd_dpram_r;
    m->dpram_write = snd_dpram_w;
    m->sound_reset = snd_reset;
    m->in0 = m->in1 = 0xFFFF;
    m->system_in = 0xFE;
    // The sound module set up its own CPU context in the shared core above;
    // m68k_init resets the live context's callbacks, so ours come after it.
    m68k_init();
    m68k_set_cpu_type(M68K_CPU_TYPE_68EC020);
    m68k_set_int_ack_callback(int_ack);
    vq_reset(m);
    return 0;
}

void vq_free(vq_machine_t* m) {
    qj_destroy(m->sound);
    // Nothing may reach the module once it is gone.
    m->sound = nullptr;
    m->sound_ctx = nullptr;
    m->dpram_read = nullptr;
    m->dpram_write = nullptr;
    m->sound_reset = nullptr;
    tq_romset_free(m->regions);
}

void vq_reset(vq_machine_t* m) {
    vq_current = m;
    std::memset(m->wram, 0, sizeof m->wram);
    m->frame_count = 0;
    m->watchdog_armed = 0;
    hold_sound_cpu(m);
    m68k_pulse_reset();
}

void vq_soft_reset(vq_machine_t* m) {
    m->watchdog_armed = 0;
    vq_current = m;
    m68k_set_irq(0);
    hold_sound_cpu(m);
    vq_eeprom_write_pins(&m->eeprom, 0);
    m68k_pulse_reset();
}

int32_t vq_audio_pending(vq_machine_t* m) { return m->sound ? int32_t(qj_audio_pending(m->sound)) : 0; }

int32_t vq_audio_render(vq_machine_t* m, int16_t* dst, int32_t frames) {
    return m->sound ? qj_render(m->sound, dst, frames) : 0;
}

int vq_eeprom_load(vq_machine_t* m, const char* path) { return vq_eeprom_nv_load(&m->eeprom, path); }
int vq_eeprom_save(const vq_machine_t* m, const char* path) { return vq_eeprom_nv_save(&m->eeprom, path); }

uint8_t vq_bus_rd8(vq_machine_t* m, uint32_t address) { return rd8(m, address); }
void vq_bus_wr8(vq_machine_t* m, uint32_t address, uint8_t value) { wr8(m, address, value); }
uint8_t* vq_ram_ptr(vq_machine_t* m, uint32_t address) { return mem_ptr(m, address & ADDRESS_MASK); }

int64_t vq_cycles_now() {
    return vq_current ? vq_current->total_cycles + m68k_cycles_run() : 0;
}

int int_ack(int level) {
    m68k_set_irq(0);
    return M68K_INT_ACK_AUTOVECTOR;
}

// Stands in for the native runtime's answer until that runtime is linked in:
// its own definition replaces this one, and without it no verify run exists.
__attribute__((weak)) uint32_t vq_native_verify_pending() { return 0; }

// ---- interpreter-core memory callbacks ------------------------------------------
// While the sound CPU owns the core, every access belongs to the sound board.

unsigned m68k_read_memory_8(unsigned a) {
    if (qj_board_t* s = qj_musashi_active()) return qj_musashi_bus.read8(s, a);
    return rd8(vq_current, a);
}
unsigned m68k_read_memory_16(unsigned a) {
    if (qj_board_t* s = qj_musashi_active()) return qj_musashi_bus.read16(s, a);
    return rd_wide<2>(vq_current, a);
}
unsigned m68k_read_memory_32(unsigned a) {
    if (qj_board_t* s = qj_musashi_active()) return qj_musashi_bus.read32(s, a);
    return rd_wide<4>(vq_current, a);
}
void m68k_write_memory_8(unsigned a, unsigned v) {
    if (qj_board_t* s = qj_musashi_active()) return qj_musashi_bus.write8(s, a, v);
    wr8(vq_current, a, uint8_t(v));
}
void m68k_write_memory_16(unsigned a, unsigned v) {
    if (qj_board_t* s = qj_musashi_active()) return qj_musashi_bus.write16(s, a, v);
    wr_wide<2>(vq_current, a, v);
}
void m68k_write_memory_32(unsigned a, unsigned v) {
    if (qj_board_t* s = qj_musashi_active()) return qj_musashi_bus.write32(s, a, v);
    wr_wide<4>(vq_current, a, v);
}
