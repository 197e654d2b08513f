/*
 * Advances the sound module in sound-CPU time. qj_run executes the CPU in slices up to the new end
 * time, then brings the DUART and the audio up to it. Bus accesses that could change or observe
 * the sound call sync_audio first, so a frame is made with the state of its own moment. Frames,
 * DSP register writes and halt changes pass in order through one command queue; dsp_apply carries
 * them out and mixes the DSP's output into the ring. The queue is drained before that ring is
 * read.
 */
#include "board/vexmor_qj.h"

#include "board/tq_prof.h"
#include "cpu/m68k.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace {

// The module whose CPU owns the interpreter core; set only during qj_run.
qj_board_t* active_board = nullptr;

constexpr unsigned kSliceMax = 128;  // DUART events are seen at most this late

// ---- time -----------------------------------------------------------------

// Sound-CPU cycle time of a bus access: executed cycles plus this slice's so far.
uint64_t bus_now(const qj_board_t* b) {
    // cpu_cycles only moves once m68k_execute returns, so an access in the middle of a slice has
    // to add the cycles run so far.
    return b->cpu_cycles + uint64_t(std::max(m68k_cycles_run(), 0));
}

// ---- sample pipeline --------------------------------------------------------

// Produces every wavetable sample frame due up to sound-CPU cycle t.
void sync_audio(qj_board_t* b, uint64_t t) {
    // Sample times are kept in units finer than a cycle, QJ_UNITS_PER_CYCLE to each. A t earlier
    // than the next frame does nothing, so callers may sync as often as they like.
    const uint64_t target = t * QJ_UNITS_PER_CYCLE;
    if (target < b->next_sample_time) return;
    const uint64_t period = qj_sample_period(b->es5505.active);
    while (target >= b->next_sample_time) {
        int32_t sums[8];
        {
            tq_prof_scope_t prof(TQ_PROF_WAVETABLE);
            es5505_sample(&b->es5505, sums);
        }
        // The gains are taken as they stand now, which is why a volume write has to sync before it
        // changes them. The two times are the start and end of the stretch this frame covers.
        qj_pack_sample(qj_dspq_slot(&b->dsp), sums, b->gain, b->prev_sample_time,
                       b->next_sample_time);
        qj_dspq_commit(&b->dsp);
        b->prev_sample_time = b->next_sample_time;
        b->next_sample_time += period;
    }
}

// The DSP is not touched directly from the bus: a change waits its turn behind the frames already
// queued, so it takes effect between the right two samples.
void queue_dsp(qj_board_t* b, uint8_t kind, uint8_t reg, uint8_t value) {
    dsp_cmd_t* c = qj_dspq_slot(&b->dsp);
    c->kind = kind;
    c->reg = reg;
    c->value = value;
    qj_dspq_commit(&b->dsp);
}

// The queue's callback. It may run on the worker, so it keeps to the two parts the worker owns,
// es5510 and out. Any kind other than a host write or a halt is a sample frame: its inputs go into
// the serial registers, one DSP frame runs, and registers 6 and 7 are mixed out.
void dsp_apply(void* ctx, const dsp_cmd_t& c) {
    auto* b = static_cast<qj_board_t*>(ctx);
    es5510_t* dsp = &b->es5510;
    switch (c.kind) {
    case DSP_CMD_HOST_WRITE: es5510_host_write(dsp, c.reg, c.value); break;
    case DSP_CMD_HALT: dsp->halt = c.value != 0; break;
    default:
        std::memcpy(dsp->ser, c.dsp_in, sizeof c.dsp_in);
        es5510_run_frame(dsp);
        qj_out_mix(&b->out, c, dsp->ser[6], dsp->ser[7]);
        break;
    }
}

// ---- DUART ----------------------------------------------------------------

// The line belongs to the sound CPU: a bus access made while the main CPU is
// live leaves it to the next slice start.
void update_irq(qj_board_t* b) {
    const unsigned level = qj_duart_irq_level(&b->duart);
    if (active_board == b) m68k_set_irq(level);
}

// The core passes no board, so the module is found through active_board. Level 6 takes its vector
// from the DUART; other levels are autovectored.
int irq_ack(int level) {
    if (level == 6 && active_board) return qj_duart_acknowledge(&active_board->duart);
    return M68K_INT_ACK_AUTOVECTOR;
}

void apply_duart_effects(qj_board_t* b, unsigned effects, uint64_t now) {
    if (effects & QJ_DUART_EVAL_IRQ) update_irq(b);
    if (effects & QJ_DUART_HALT_LINE) {
        // Frames due before the line changed must enter the queue ahead of the halt command.
        sync_audio(b, now);
        queue_dsp(b, DSP_CMD_HALT, 0, qj_duart_dsp_halted(&b->duart));
    }
}

unsigned duart_read(qj_board_t* b, unsigned reg) {
    const uint64_t now = bus_now(b);
    unsigned effects;
    const uint8_t v = qj_duart_read(&b->duart, reg, now, &effects);
    apply_duart_effects(b, effects, now);
    return v;
}

void duart_write(qj_board_t* b, unsigned reg, uint8_t value) {
    const uint64_t now = bus_now(b);
    apply_duart_effects(b, qj_duart_write(&b->duart, reg, value, now), now);
}

// ---- wavetable chip and volume controller ----------------------------------

uint16_t es5505_bus_read(qj_board_t* b, unsigned reg) {
    sync_audio(b, bus_now(b));
    return es5505_read(&b->es5505, reg);
}

void es5505_bus_write(qj_board_t* b, unsigned reg, uint16_t data, uint16_t mask) {
    const uint64_t now = bus_now(b);
    sync_audio(b, now);
    // Kept from before the write so that a changed voice count can be noticed afterwards.
    const uint8_t active = b->es5505.active;
    es5505_write(&b->es5505, reg, data, mask);
    // A new voice count changes the sample rate from this moment on.
    if (b->es5505.active != active)
        b->next_sample_time = now * QJ_UNITS_PER_CYCLE + qj_sample_period(b->es5505.active);
}

// Each step of a lowers the level by half a decibel, and the result is cut to whole 32nds. With a
// = 0 the gain is 100 / 32 = 3.125; with a = 64 it is 2 / 32 = 0.0625. Bit 0x40 clear mutes the
// channel.
double volume_gain(unsigned r, unsigned v) {
    if (!(r & 0x40)) return 0.0;
    const int a = (r & 0x100) ? 64 : (r & 0x80) ? 0 : 63 - int(v & 0x3F);
    return std::floor(100.0 * std::pow(10.0, -0.025 * a)) / 32.0;
}

void volume_write(qj_board_t* b, uint8_t v) {
    const unsigned index = b->vol_latch & 3;
    if (index < 2) return;  // the two unused channels of the controller
    // Latch bits 2 to 4 move up to bits 6 to 8, where volume_gain tests them. Latch 0x06 selects
    // index 2 and gives 0x40, so a value of 0x3F sets gain[0] to 3.125.
    const unsigned r = ((b->vol_latch * 16u) & 0x1C0) | (v & 0x3Fu);
    b->gain[index - 2] = volume_gain(r, v);
}

// ---- sound bus --------------------------------------------------------------

bool in(unsigned a, unsigned base, unsigned size) { return a - base < size; }
// The 64 KB of RAM repeats through both ranges, as accesses keep only the low 16 address bits:
// 0x002345, 0x012345 and 0xFF2345 are one byte.
bool is_ram(unsigned a) { return a < 0x40000 || a >= 0xFF0000; }

constexpr unsigned kDpram = 0x140000, kEs5505 = 0x200000, kEs5510 = 0x260000,
                   kDuart = 0x280000, kBanks = 0x300000, kVolume = 0x340000, kRom = 0xC00000;

unsigned chip_read8(qj_board_t* b, unsigned a) {
    if (in(a, kEs5505, 0x20)) {
        // Even a byte access reads the whole 16-bit register; the even address then takes its high
        // half.
        const uint16_t r = es5505_bus_read(b, (a - kEs5505) >> 1);
        return (a & 1) ? (r & 0xFF) : (r >> 8);
    }
    if (!(a & 1)) return 0xFF;  // the byte-wide chips sit on the odd lane
    if (in(a, kEs5510, 0x200)) {
        const unsigned reg = (a - kEs5510) >> 1;
        // Queues the frames due by now, so that the drain below covers them too.
        sync_audio(b, bus_now(b));
        // The latches hold the worker's results: wait until it has caught up.
        if (reg <= 17) qj_dspq_drain(&b->dsp);
        return es5510_host_read(&b->es5510, reg);
    }
    if (in(a, kDuart, 0x20)) return duart_read(b, (a - kDuart) >> 1);
    return 0xFF;
}

unsigned bus_read8(qj_board_t* b, unsigned a) {
    a &= 0xFFFFFF;
    if (is_ram(a)) return b->ram[a & 0xFFFF];
    if (in(a, kRom, QJ_PROGRAM_BYTES)) return b->prog[QJ_PROGRAM_OFFSET + (a - kRom)];
    // Shared RAM sits on the even lane, one byte per word: 0x140006 is dpram[3]. Odd addresses
    // read 0xFF, and writes to them are dropped.
    if (in(a, kDpram, 0x1000)) return (a & 1) ? 0xFF : b->dpram[(a - kDpram) >> 1];
    return chip_read8(b, a);
}

void chip_write8(qj_board_t* b, unsigned a, uint8_t v) {
    if (in(a, kEs5505, 0x20)) {
        const bool odd = a & 1;
        // The mask tells the chip which half of the register this byte belongs to.
        es5505_bus_write(b, (a - kEs5505) >> 1, uint16_t(odd ? v : v << 8), odd ? 0x00FF : 0xFF00);
        return;
    }
    if (!(a & 1)) return;
    if (in(a, kEs5510, 0x200)) {
        sync_audio(b, bus_now(b));
        queue_dsp(b, DSP_CMD_HOST_WRITE, uint8_t((a - kEs5510) >> 1), v);
    } else if (in(a, kDuart, 0x20)) {
        duart_write(b, (a - kDuart) >> 1, v);
    } else if (in(a, kBanks, 0x40)) {
        // Frames due before this moment must still use the old bank.
        sync_audio(b, bus_now(b));
        b->es5505.bank[(a - kBanks) >> 1] = v & 3;
    }
}

void bus_write8(qj_board_t* b, unsigned a, unsigned value) {
    a &= 0xFFFFFF;
    const uint8_t v = uint8_t(value);
    if (is_ram(a)) {
        b->ram[a & 0xFFFF] = v;
    } else if (in(a, kDpram, 0x1000)) {
        if (!(a & 1)) b->dpram[(a - kDpram) >> 1] = v;
    } else if (a == kVolume || a == kVolume + 2) {
        // The latch picks the channel and mode for the data writes that follow, so a program
        // writes kVolume first and kVolume + 2 second.
        sync_audio(b, bus_now(b));
        if (a == kVolume)
            b->vol_latch = v & 0x1F;
        else
            volume_write(b, v);
    } else {
        chip_write8(b, a, v);
    }
}

// The wavetable chip is the only 16-bit device; everything else is byte by byte,
// the lower address in the high byte.
unsigned bus_read16(qj_board_t* b, unsigned a) {
    a &= 0xFFFFFF;
    if (is_ram(a)) return unsigned(b->ram[a & 0xFFFF]) << 8 | b->ram[(a + 1) & 0xFFFF];
    // The range is one byte short so that p[1] stays inside the program image.
    if (in(a, kRom, QJ_PROGRAM_BYTES - 1)) {
        const uint8_t* p = b->prog + QJ_PROGRAM_OFFSET + (a - kRom);
        return unsigned(p[0]) << 8 | p[1];
    }
    if (in(a, kEs5505, 0x20)) return es5505_bus_read(b, (a - kEs5505) >> 1);
    return bus_read8(b, a) << 8 | bus_read8(b, a + 1);
}

unsigned bus_read32(qj_board_t* b, unsigned a) {
    return bus_read16(b, a) << 16 | bus_read16(b, a + 2);
}

void bus_write16(qj_board_t* b, unsigned a, unsigned value) {
    a &= 0xFFFFFF;
    // One full-width write: split into bytes, it would reach the chip as two register writes.
    if (in(a, kEs5505, 0x20)) {
        es5505_bus_write(b, (a - kEs5505) >> 1, uint16_t(value), 0xFFFF);
        return;
    }
    bus_write8(b, a, (value >> 8) & 0xFF);
    bus_write8(b, a + 1, value & 0xFF);
}

void bus_write32(qj_board_t* b, unsigned a, unsigned value) {
    bus_write16(b, a, value >> 16);
    bus_write16(b, a + 2, value & 0xFFFF);
}

// ---- running the sound CPU -------------------------------------------------

// Cycles to run next: up to kSliceMax, cut so the counter/timer's next event
// falls on the start of a slice. Never 0, so the loop always moves on.
int slice_length(const qj_board_t* b, uint64_t end) {
    // With cpu_cycles 1000, a distant end and the timer expiring at 1050.5, 128 is cut to 51 and
    // the next slice starts at 1051 or slightly later, when the DUART sync sees the event.
    uint64_t slice = std::min<uint64_t>(end - b->cpu_cycles, kSliceMax);
    const qj_duart_t& d = b->duart;
    if (d.ct_running && double(b->cpu_cycles + slice) > d.ct_expiry)
        slice = uint64_t(std::ceil(d.ct_expiry - double(b->cpu_cycles)));
    return int(std::max<uint64_t>(slice, 1));
}

// A CPU halted by STOP, or a core that reports nothing, still lets time pass.
void execute(qj_board_t* b, int cycles) {
    const int ran = m68k_execute(cycles);
    b->cpu_cycles += uint64_t(ran > 0 ? ran : cycles);
}

void run_cpu(qj_board_t* b, uint64_t end) {
    tq_prof_scope_t prof(TQ_PROF_SOUND_CPU);
    // The main CPU's context must be saved before the sound CPU's is loaded, and active_board set
    // before anything executes, since interrupt acknowledgement and update_irq depend on it.
    m68k_get_context(b->ctx_saved);
    m68k_set_context(b->ctx_sound);
    active_board = b;
    // The pulse waits until here because it acts on whichever context is in the core.
    if (b->reset_pending) {
        m68k_pulse_reset();
        execute(b, 1);
        b->reset_pending = 0;
    }
    while (b->cpu_cycles < end) {
        // The DUART is brought up to date before its interrupt level is read, so a timer event
        // that has just fallen due is seen by the coming slice.
        qj_duart_sync(&b->duart, b->cpu_cycles);
        update_irq(b);
        execute(b, slice_length(b, end));
    }
    // The sound CPU's state has to be stored before the main CPU's context overwrites the core.
    m68k_get_context(b->ctx_sound);
    active_board = nullptr;
    m68k_set_context(b->ctx_saved);
}

// Makes the sound CPU's context: a fresh 68000 answering interrupts through the DUART.
void configure_sound_cpu(qj_board_t* b) {
    // m68k_init and the settings after it act on the shared core, so the main CPU's context is put
    // aside meanwhile. ctx_sound is still all zeros when loaded.
    m68k_get_context(b->ctx_saved);
    m68k_set_context(b->ctx_sound);
    m68k_init();
    m68k_set_cpu_type(M68K_CPU_TYPE_68000);
    m68k_set_int_ack_callback(irq_ack);
    m68k_get_context(b->ctx_sound);
    m68k_set_context(b->ctx_saved);
}

// Also takes a half-built board, as deleting a null context does nothing.
void free_board(qj_board_t* b) {
    delete[] b->ctx_sound;
    delete[] b->ctx_saved;
    delete b;
}

}  // namespace

const qj_bus_t qj_musashi_bus = {bus_read8, bus_read16, bus_read32,
                                 bus_write8, bus_write16, bus_write32};

qj_board_t* qj_create(const uint8_t* program_region, const uint8_t* sample_region) {
    if (!program_region || !sample_region || active_board) return nullptr;
    auto* b = new (std::nothrow) qj_board_t{};
    if (!b) return nullptr;
    const unsigned ctx_size = m68k_context_size();
    b->ctx_sound = new (std::nothrow) uint8_t[ctx_size]();
    b->ctx_saved = new (std::nothrow) uint8_t[ctx_size]();
    if (!b->ctx_sound || !b->ctx_saved) {
        free_board(b);
        return nullptr;
    }
    configure_sound_cpu(b);

    // Only the pointer is kept: the caller's region must outlive the board.
    b->prog = program_region;
    // The reset vectors: the CPU reads them from RAM at every reset pulse.
    std::memcpy(b->ram, program_region + QJ_PROGRAM_OFFSET, 8);
    es5505_init(&b->es5505, sample_region);
    es5510_init(&b->es5510);
    qj_duart_init(&b->duart);
    b->reset_held = 1;
    // Full level, the same value volume_gain gives for a = 0.
    b->gain[0] = b->gain[1] = 3.125;
    b->next_sample_time = qj_sample_period(b->es5505.active);
    // Started last, as the callback uses the DSP and output ring set up above.
    qj_dspq_start(&b->dsp, dsp_apply, b, qj_audio_thread_wanted());
    return b;
}

void qj_destroy(qj_board_t* b) {
    if (!b) return;
    // The worker uses the board's memory, so it has to stop before that is freed.
    qj_dspq_stop(&b->dsp);
    free_board(b);
}

void qj_set_reset(qj_board_t* b, uint8_t hold) {
    // Repeating the current state changes nothing, so a second release does not pulse the reset
    // again.
    if (hold == b->reset_held) return;
    b->reset_held = hold;
    b->reset_pending = uint8_t(1 - hold);
    // cpu_cycles stands still while the CPU is held. Without this, a release after 1000000 held
    // cycles would make the CPU run all of them in one burst.
    b->cpu_cycles = b->time_base;
}

int32_t qj_run(qj_board_t* b, int32_t n) {
    if (n <= 0 || active_board) return 0;
    const uint64_t end = b->time_base + uint64_t(n);
    // The last run may have overshot: with cpu_cycles at 1006 and an end of 1004 the CPU sits this
    // call out, while the DUART and audio still advance. They do so during reset as well.
    if (!b->reset_held && b->cpu_cycles < end) run_cpu(b, end);
    {
        tq_prof_scope_t prof(TQ_PROF_SOUND_SYNC);
        qj_duart_sync(&b->duart, end);
        sync_audio(b, end);
    }
    b->time_base = end;
    return n;
}

qj_board_t* qj_musashi_active() { return active_board; }

uint32_t qj_dpram_read8(qj_board_t* b, uint32_t index) {
    // The value for an index out of range is one that no byte can have.
    return index < QJ_DPRAM_BYTES ? b->dpram[index] : 0xFFFFFFFFu;
}

void qj_dpram_write8(qj_board_t* b, uint32_t index, uint8_t value) {
    if (index < QJ_DPRAM_BYTES) b->dpram[index] = value;
}

uint32_t qj_audio_pending(qj_board_t* b) {
    // The worker fills the output ring, so its count is read only after the queued frames are
    // done.
    qj_dspq_drain(&b->dsp);
    return b->out.count;
}

int32_t qj_render(qj_board_t* b, int16_t* dst, int32_t n) {
    qj_dspq_drain(&b->dsp);
    return qj_out_take(&b->out, dst, n);
}
