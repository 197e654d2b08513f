#include "native/vq_native.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "board/vexmor_qj.h"
#include "board/vq.h"
#include "cpu/m68k.h"
#include "native/tq_native_table.h"
#include "native/vq_native_state.h"
#include "native/vqmem_shim.h"
#include "native/vq_native_verify.h"

tq_native_state_t tq_ns = {
    .jbuf = {.first_cap = 4096},
    .nmmio = {.first_cap = 256},
    .imm = {.first_cap = 256},
};

namespace {

constexpr uint32_t HOOK_WORDS = 0x100000;  // 68k words of 0x000000-0x1FFFFF
constexpr uint32_t HOOK_BYTES = HOOK_WORDS / 8;

// The slots the program fills: shared sound RAM and the EEPROM are present.
uint8_t dummy_dpram[0x800];
uint8_t dummy_eep[128];
native_ctx_t fm;

const tq_native_table_t* g_injected;  // vq_native_set_table
const tq_native_table_t* g_table;     // the enabled one
std::vector<uint32_t> only_list, skip_list;

const tq_native_table_t* chosen_table() { return g_injected ? g_injected : tq_native_program_table(); }

bool listed(const std::vector<uint32_t>& list, uint32_t addr) {
    return std::find(list.begin(), list.end(), addr) != list.end();
}

bool filtered_out(uint32_t addr) {
    if (listed(skip_list, addr)) return true;
    return !only_list.empty() && !listed(only_list, addr);
}

// Zeroed storage of `count` elements, kept from one enable to the next.
template <class T> T* zeroed(T* old, size_t count) {
    T* p = static_cast<T*>(std::realloc(old, count * sizeof(T)));
    if (!p) {
        std::fputs("Tessarine: out of memory setting up the native runtime\n", stderr);
        std::_Exit(1);
    }
    std::memset(p, 0, count * sizeof(T));
    return p;
}

// The addresses the index holds, so that the next build clears just those: the index
// spans the whole ROM range (2 MB) for a few thousand rows, and the tests enable the
// runtime afresh for each of their thousands of cases.
std::vector<uint32_t> hooked;

void build_index() {
    tq_native_state_t& s = tq_ns;
    if (!s.hook_idx) {
        s.hook_idx = zeroed(s.hook_idx, HOOK_WORDS);
        s.hook_bits = zeroed(s.hook_bits, HOOK_BYTES);
    }
    for (const uint32_t addr : hooked) {
        s.hook_idx[addr >> 1] = 0;
        s.hook_bits[addr >> 4] = 0;
    }
    hooked.clear();
    s.gst.hooks = 0;
    for (uint32_t i = 0; i < s.row_count; i++) {
        const uint32_t addr = s.rows[i].addr;
        if (addr > TQ_NATIVE_HOOK_LIMIT || filtered_out(addr)) continue;
        s.hook_idx[addr >> 1] = uint16_t(i + 1);
        s.hook_bits[addr >> 4] |= uint8_t(1u << ((addr >> 1) & 7));
        hooked.push_back(addr);
        s.gst.hooks++;
    }
}

void read_regs(native_regs_t* r) {
    for (int i = 0; i < 8; i++) {
        r->d[i] = m68k_get_reg(nullptr, M68K_REG_D0 + i);
        r->a[i] = m68k_get_reg(nullptr, M68K_REG_A0 + i);
    }
    r->pc = m68k_get_reg(nullptr, M68K_REG_PC);
    r->sr = uint16_t(m68k_get_reg(nullptr, M68K_REG_SR));
}

// SR goes in after A7, so that a change of supervisor state banks the written
// A7 and brings in the other stack pointer, as RTE does.
void write_back(const native_entry_t& row, const native_regs_t& r, uint32_t entry_a7) {
    const uint32_t pc = row.kind == NATIVE_KIND_RTS ? tq_nb_rd32(entry_a7) : r.pc;
    for (int i = 0; i < 8; i++) {
        m68k_set_reg(M68K_REG_D0 + i, r.d[i]);
        m68k_set_reg(M68K_REG_A0 + i, r.a[i]);
    }
    if (row.kind == NATIVE_KIND_PC_SR) m68k_set_reg(M68K_REG_SR, r.sr);
    m68k_set_reg(M68K_REG_PC, pc);
}

bool idle_row(uint32_t addr) {
    return std::find(std::begin(TQ_NATIVE_IDLE_ROWS), std::end(TQ_NATIVE_IDLE_ROWS), addr) !=
           std::end(TQ_NATIVE_IDLE_ROWS);
}

// The row's charge is taken whole, even one longer than a frame: the board
// carries the overshoot into the frames that follow. A profile value of 2^31
// or more arrives here negative and, like 0, charges nothing.
void charge(const native_entry_t& row, native_entry_stats_t& s) {
    if (s.charge <= 0) return;
    const uint32_t k = uint32_t(s.charge);
    m68k_modify_timeslice(-s.charge);
    tq_ns.gst.charged_cycles += k;
    tq_ns.G->native_cycles += k;
    s.charged_cycles += k;
    if (idle_row(row.addr)) tq_ns.gst.idle_cycles += k;
}

// Newest first, so a byte written several times gets its value from before
// the call. A record of several bytes lies in one page of plain memory, whose
// host bytes follow each other.
void undo_journal() {
    undo_log_t& j = tq_ns.jbuf;
    while (j.n > 0) {
        const undo_entry_t& e = j.e[--j.n];
        uint8_t* p = vq_ram_ptr(tq_ns.G, e.addr);
        if (!p) continue;
        for (uint32_t i = 0; i < e.size; i++) p[i] = uint8_t(e.value >> 8 * (e.size - 1 - i));
    }
}

void decline(native_entry_stats_t& s) {
    undo_journal();
    s.bailouts++;
    tq_ns.gst.bailouts++;
    if (tq_ns.jmmio) {
        s.bailouts_mmio++;
        tq_ns.gst.bailouts_mmio++;
    }
}

void native_call(const native_entry_t& row, native_entry_stats_t& s, native_regs_t& r) {
    tq_native_state_t& ns = tq_ns;
    const uint32_t entry_a7 = r.a[7];
    ns.jbuf.n = 0;
    ns.jactive = 1;
    ns.jmmio = 0;
    const int result = row.wrapper(ns.g_fm, &r);
    s.calls++;
    ns.gst.calls++;
    ns.jactive = 0;
    if (result != 0) {
        // The core runs the routine's first instruction next, without asking
        // the hook again, so the interpreter takes the routine from its entry.
        decline(s);
        return;
    }
    ns.jbuf.n = 0;
    write_back(row, r, entry_a7);
    charge(row, s);
}

[[gnu::noinline]] void dispatch(uint32_t pc) {
    const uint32_t n = tq_ns.hook_idx[pc >> 1];
    if (n == 0) return;
    const native_entry_t& row = tq_ns.rows[n - 1];
    native_entry_stats_t& s = tq_ns.est[n - 1];
    if (row.addr != pc || s.dirty) return;
    native_regs_t r;
    read_regs(&r);
    if (tq_ns.g_verify) tq_verify_call(n - 1, r);
    else native_call(row, s, r);
}

}  // namespace

native_ctx_t* tq_native_fm() {
    fm.dpram = dummy_dpram;
    fm.eeprom = dummy_eep;
    return &fm;
}

void vq_native_set_table(const tq_native_table_t* table) { g_injected = table; }

const char* vq_native_table_fault() { return chosen_table() ? nullptr : tq_native_program_table_fault(); }

void vq_native_set_filter(const uint32_t* only, uint32_t n_only, const uint32_t* skip, uint32_t n_skip) {
    only_list.assign(only, only + (only ? n_only : 0));
    skip_list.assign(skip, skip + (skip ? n_skip : 0));
}

void vq_native_enable(vq_machine_t* machine, int verify) {
    tq_native_state_t& s = tq_ns;
    s.G = machine;
    s.g_verify = verify ? 1 : 0;
    s.g_fm = tq_native_fm();
    g_table = chosen_table();
    s.rows = g_table ? g_table->rows.data() : nullptr;
    s.row_count = g_table ? uint32_t(g_table->rows.size()) : 0;
    s.est = zeroed(s.est, s.row_count + 1);
    s.gst = {};
    tq_mem_map_build(machine);
    build_index();
    tq_verify_enable(s.g_verify);
    m68k_set_instr_hook_callback(tq_hook);
    // A verified run counts every step of its reference run, so it sees every
    // PC; otherwise only a row's first instruction concerns the hook.
    if (!s.g_verify) m68k_set_instr_hook_filter(s.hook_bits, TQ_NATIVE_HOOK_LIMIT);
}

// The sound CPU may own the core with a PC that hits the index; nothing native
// runs for it. Asking only on a hit keeps that call off the common miss path.
void tq_hook(unsigned pc) {
    // A pending reference run counts the main CPU's steps only, and nothing
    // is dispatched until it ends.
    if (tq_verify.active) {
        if (!qj_musashi_active()) tq_verify_step(pc);
        return;
    }
    if (pc > TQ_NATIVE_HOOK_LIMIT) return;
    if (!(tq_ns.hook_bits[pc >> 4] & (1u << ((pc >> 1) & 7)))) return;
    if (qj_musashi_active()) return;
    dispatch(pc);
}

void vq_native_stats(native_stats_t* out) { *out = tq_ns.gst; }

native_entry_stats_t* vq_native_entry_stats(uint32_t row) {
    return row < tq_ns.row_count ? &tq_ns.est[row] : nullptr;
}

uint32_t Seg_Run(native_ctx_t* ctx, native_regs_t* regs, uint32_t pc) {
    pc &= 0xFFFFFF;
    const tq_native_table_t* t = g_table ? g_table : chosen_table();
    const tq_seg_group_t* g = t ? seg_group_of(t->segs, pc) : nullptr;
    return g ? g->fn(ctx, regs, pc) : 0xFFFFFFFF;
}
