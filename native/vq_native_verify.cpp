#include "native/vq_native_verify.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/vq.h"
#include "cpu/m68k.h"
#include "native/vq_native_state.h"
#include "native/vqmem_shim.h"

verify_state_t tq_verify;

namespace {

struct ram_region_t {
    uint32_t addr;  // 68k address of the first byte
    uint32_t size;
    const char* label;
};

// Snapshot order: each region follows the one before it.
constexpr ram_region_t RAM_REGIONS[] = {
    {0x400000, 0x20000, "wram"}, {0x440000, 0x8000, "pal"},   {0x600000, 0x10000, "spr"},
    {0x610000, 0xC000, "pf"},    {0x61C000, 0x2000, "text"},  {0x61E000, 0x2000, "chr"},
    {0x620000, 0x10000, "line"}, {0x630000, 0x10000, "pivot"},
};

constexpr uint32_t snapshot_size() {
    uint32_t n = 0;
    for (const ram_region_t& r : RAM_REGIONS) n += r.size;
    return n;
}
static_assert(snapshot_size() == TQ_SNAPSHOT_SIZE);

// The first sampled calls of a row, then every 256th.
constexpr uint64_t SAMPLED_FIRST = 300;
constexpr uint64_t SAMPLE_EVERY = 256;
// Differing RAM bytes listed by name in a message.
constexpr uint32_t LISTED_BYTES = 6;
constexpr uint32_t LISTED_IO_WRITES = 6;
// The stack just below and at the entry stack pointer: the native and the
// interpreted routine may leave different scratch there.
constexpr uint32_t STACK_BELOW = 256;
constexpr uint32_t STACK_ABOVE = 8;

// Got once at enable; a verify run never allocates.
uint8_t* pre_ram;      // the machine before the sampled call
uint8_t* native_ram;   // what the native run left
uint8_t* interp_ram;   // what the interpreter left, for the comparison

// One comparison's message. It stops growing once it holds more than
// MSG_ROOM characters, which leaves room for the longest single item.
constexpr size_t MSG_SIZE = 2048;
constexpr size_t MSG_ROOM = 1847;

struct message_t {
    char text[MSG_SIZE] = {};
    size_t len = 0;
    bool mismatch = false;
};

bool has_room(const message_t& m) { return m.len <= MSG_ROOM; }

[[gnu::format(printf, 2, 3)]] void add(message_t& m, const char* fmt, ...) {
    if (!has_room(m)) return;
    va_list ap;
    va_start(ap, fmt);
    const int n = std::vsnprintf(m.text + m.len, MSG_SIZE - m.len, fmt, ap);
    va_end(ap);
    if (n > 0) m.len += size_t(n);
}

bool sampled(uint64_t n) { return n < SAMPLED_FIRST || (n + 1) % SAMPLE_EVERY == 0; }

// ---- registers ------------------------------------------------------------

// Register i of the comparison order D0-D7, A0-A7, PC, SR.
uint32_t native_reg(const native_regs_t& r, int i) {
    if (i < 8) return r.d[i];
    if (i < 16) return r.a[i - 8];
    return i == NATIVE_MASK_PC ? r.pc : r.sr;
}

uint32_t interp_reg(int i) {
    const uint32_t v = m68k_get_reg(nullptr, i);
    return i == NATIVE_MASK_SR ? v & 0xFFFF : v;
}

// D0-D7 and A0-A6 by name, A7, PC and SR by their register numbers.
void add_register(message_t& m, int i, uint32_t interp, uint32_t native) {
    const char* label = i < 8 ? "D" : i < 15 ? "A" : "R";
    const int number = i < 8 ? i : i < 15 ? i - 8 : i;
    add(m, " %s%d interp=%08x native=%08x;", label, number, interp, native);
}

void compare_registers(message_t& m) {
    const uint32_t* mask = tq_verify.entry->mask;
    for (int i = 0; i < int(NATIVE_MASK_COUNT); i++) {
        const uint32_t mi = i == NATIVE_MASK_SR ? mask[i] & 0xFFFF : mask[i];
        if (mi == 0) continue;
        const uint32_t iv = interp_reg(i), nv = native_reg(tq_verify.native, i);
        if (((iv ^ nv) & mi) == 0) continue;
        m.mismatch = true;
        add_register(m, i, iv, nv);
    }
}

// ---- RAM ------------------------------------------------------------------

bool in_stack_window(uint32_t addr) {
    const uint32_t a7 = tq_verify.entry_a7;
    return addr >= a7 - STACK_BELOW && addr < a7 + STACK_ABOVE;
}

void compare_ram(message_t& m) {
    ram_pack(interp_ram);
    uint32_t differing = 0, offset = 0;
    for (const ram_region_t& r : RAM_REGIONS) {
        const uint8_t* in = interp_ram + offset;
        const uint8_t* nat = tq_verify.native_snapshot + offset;
        offset += r.size;
        if (std::memcmp(in, nat, r.size) == 0) continue;
        for (uint32_t i = 0; i < r.size; i++) {
            if (in[i] == nat[i] || in_stack_window(r.addr + i)) continue;
            if (++differing <= LISTED_BYTES)
                add(m, " %s[%06x] interp=%02x native=%02x;", r.label, r.addr + i, in[i], nat[i]);
        }
    }
    if (differing == 0) return;
    m.mismatch = true;
    if (differing > LISTED_BYTES) add(m, " (+%u more bytes)", differing - LISTED_BYTES);
}

// ---- I/O writes -------------------------------------------------------------

void compare_io(message_t& m) {
    const byte_log_t& in = tq_ns.imm;
    const byte_log_t& nat = tq_ns.nmmio;
    if (in.n != nat.n) {
        m.mismatch = true;
        add(m, " mmio writes interp=%zu native=%zu;", size_t(in.n), size_t(nat.n));
        for (uint32_t i = 0; i < in.n && i < LISTED_IO_WRITES; i++)
            add(m, " i%06x:%02x", in.e[i].addr, in.e[i].value);
        add(m, ";");
        return;
    }
    for (uint32_t i = 0; i < in.n; i++) {
        if (in.e[i].addr == nat.e[i].addr && in.e[i].value == nat.e[i].value) continue;
        m.mismatch = true;
        add(m, " mmio[%zu] interp=%06x:%02x native=%06x:%02x;", size_t(i), in.e[i].addr, in.e[i].value,
            nat.e[i].addr, nat.e[i].value);
        return;
    }
}

// ---- the run ----------------------------------------------------------------

void end_run() {
    tq_ns.G->mmio_observer = nullptr;
    tq_verify.active = 0;
}

native_entry_stats_t& run_stats() { return tq_ns.est[tq_verify.index]; }

// A run that never reaches its continuation proves nothing about the row. It
// is counted apart from the mismatches, which stay comparisons that found a
// difference (and keep their printed messages); a saved profile still marks
// the row dirty.
void time_out() {
    std::fprintf(stderr, "VERIFY TIMEOUT %06X\n", unsigned(tq_verify.entry->addr));
    run_stats().timeouts++;
    tq_ns.gst.timeouts++;
    end_run();
}

bool reached_continuation(uint32_t pc) {
    if (pc != tq_verify.return_pc) return false;
    // A routine returning like RTS ends only at the return to its caller, not
    // at a deeper return to the same address.
    return tq_verify.entry->kind != NATIVE_KIND_RTS || m68k_get_reg(nullptr, M68K_REG_A7) == tq_verify.native.a[7];
}

void start_reference(uint32_t index, const native_regs_t& r, uint32_t entry_a7) {
    const native_entry_t& row = tq_ns.rows[index];
    ram_pack(native_ram);
    ram_unpack(pre_ram);
    tq_verify = {
        .active = 1,
        .entry = &row,
        .index = index,
        .entry_a7 = entry_a7,
        .return_pc = row.kind == NATIVE_KIND_RTS ? tq_nb_rd32(entry_a7) : r.pc,
        .native = r,
        .start_cycles = vq_cycles_now(),
        .steps = 0,
        .native_snapshot = native_ram,
    };
    tq_ns.imm.n = 0;
    tq_ns.G->mmio_observer = imm_hook;
}

template <class T> void release(T*& p) {
    std::free(p);
    p = nullptr;
}

}  // namespace

void ram_pack(uint8_t* buf) {
    for (const ram_region_t& r : RAM_REGIONS) {
        std::memcpy(buf, vq_ram_ptr(tq_ns.G, r.addr), r.size);
        buf += r.size;
    }
}

void ram_unpack(const uint8_t* buf) {
    for (const ram_region_t& r : RAM_REGIONS) {
        std::memcpy(vq_ram_ptr(tq_ns.G, r.addr), buf, r.size);
        buf += r.size;
    }
}

void imm_hook(uint32_t addr, uint8_t value) { tq_ns.imm.push({addr, value}); }

uint32_t vq_native_verify_pending() { return tq_verify.active; }

void tq_verify_enable(int verify) {
    tq_verify = {};
    if (!verify || pre_ram) return;
    pre_ram = static_cast<uint8_t*>(std::malloc(TQ_SNAPSHOT_SIZE));
    native_ram = static_cast<uint8_t*>(std::malloc(TQ_SNAPSHOT_SIZE));
    interp_ram = static_cast<uint8_t*>(std::malloc(TQ_SNAPSHOT_SIZE));
    if (pre_ram && native_ram && interp_ram) return;
    release(pre_ram);
    release(native_ram);
    release(interp_ram);
    std::fputs("vq_native: no memory for the verify snapshots; every routine stays on the interpreter\n", stderr);
}

void tq_verify_call(uint32_t index, native_regs_t& r) {
    if (!pre_ram) return;
    tq_native_state_t& ns = tq_ns;
    native_entry_stats_t& s = ns.est[index];
    const uint64_t n = s.samples++;
    if (!sampled(n)) return;

    const uint32_t entry_a7 = r.a[7];
    ram_pack(pre_ram);
    ns.jbuf.n = 0;
    ns.jactive = 1;
    ns.jmmio = 0;
    ns.nmmio.n = 0;
    ns.suppress_mmio = 1;
    const int result = ns.rows[index].wrapper(ns.g_fm, &r);
    s.calls++;
    ns.gst.calls++;
    ns.suppress_mmio = 0;
    ns.jactive = 0;
    ns.jbuf.n = 0;
    if (result != 0) {
        // The snapshot undoes everything; the held-back I/O never happened.
        ram_unpack(pre_ram);
        s.bailouts++;
        ns.gst.bailouts++;
        return;
    }
    // No register and no PC is written: the interpreter runs the routine from
    // its entry as the reference.
    start_reference(index, r, entry_a7);
}

void tq_verify_step(uint32_t pc) {
    if (++tq_verify.steps > TQ_VERIFY_MAX_STEPS) {
        time_out();
        return;
    }
    if (reached_continuation(pc)) verify_finish();
}

void verify_finish() {
    message_t m;
    compare_registers(m);
    compare_ram(m);
    compare_io(m);

    native_entry_stats_t& s = run_stats();
    s.verified++;
    tq_ns.gst.verified++;
    const int64_t took = vq_cycles_now() - tq_verify.start_cycles;
    s.ref_cycles += uint64_t(took > 0 ? took : 0);
    if (m.mismatch) {
        s.mismatches++;
        tq_ns.gst.mismatches++;
        if (s.mismatches <= TQ_VERIFY_PRINTED)
            std::fprintf(stderr, "VERIFY MISMATCH %06X %s (call %llu, frame %llu):%s\n",
                         unsigned(tq_verify.entry->addr), tq_verify.entry->desc, (unsigned long long)s.calls,
                         (unsigned long long)tq_ns.G->frame_count, m.text);
    }
    end_run();
}
