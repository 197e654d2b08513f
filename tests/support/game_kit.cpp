/*
 * Runs one routine on a hand-built machine and reports what it did: registers, changed RAM bytes,
 * I/O writes, sound messages and serial bytes. Calls go through observe, which takes the state
 * before, logs I/O while the body runs and hands both to finish, where the differences are worked
 * out. A twin does this twice from the same start, once native and once interpreted, and the
 * checks at the end turn the records into gtest results. The I/O log pointers, the spare buffers
 * and the native layer's settings are shared by the whole process, so observations must not nest
 * or run side by side.
 */
#include "tests/support/game_kit.h"

#include <cstdio>
#include <cstring>

#include "cpu/m68k.h"
#include "game/core/palette.h"
#include "game/core/ram.h"
#include "game/core/sprite.h"
#include "native/vq_native_state.h"
#include "native/vq_native_verify.h"

namespace tq_test {

namespace {

constexpr uint32_t DPRAM_SIZE = 0x800;
constexpr uint32_t RING_SIZE = 0x400;
// The index word's distance from the ring's start. It is applied straight to a dpram buffer, so
// the ring is taken to begin at byte 0 of that buffer.
constexpr uint32_t RING_INDEX_OFFSET = SND_INDEX - SND_RING;
// Instructions a twin's interpreted run may take before it is given up.
constexpr uint32_t TWIN_MAX_STEPS = 1000000;

// Points at a local of observe, so it must be null again before that call returns.
std::vector<MmioWrite>* g_mmio;
const std::function<void(uint32_t, uint8_t)>* g_mmio_seam;

void record_mmio(uint32_t addr, uint8_t value) {
    // Logged before the seam is called, so the log already holds this write when the seam acts on
    // it.
    if (g_mmio) g_mmio->push_back({addr, value});
    if (g_mmio_seam && *g_mmio_seam) (*g_mmio_seam)(addr, value);
}

// 68k address of a byte of a ram_pack snapshot: work RAM, palette RAM, then
// the video block from sprite RAM on, as the board lays them out.
uint32_t snapshot_addr(uint32_t off) {
    // Offset 0x20010 is past work RAM and below 0x28000, so it gives PAL_RAM + 0x10; offset
    // 0x28000 is the first byte of SPRITE_BANK0.
    if (off < 0x20000) return 0x400000 + off;
    if (off < 0x28000) return PAL_RAM + (off - 0x20000);
    return SPRITE_BANK0 + (off - 0x28000);
}

std::vector<uint8_t> snapshot() {
    std::vector<uint8_t> s(TQ_SNAPSHOT_SIZE);
    ram_pack(s.data());
    return s;
}

// A snapshot taken into `spare`, a buffer kept from an earlier call: a test makes
// thousands of calls, and fresh half-megabyte buffers for each (faulted in, then
// handed back to the system) cost more than the calls themselves. The buffers outlive
// the fixtures too, since a process runs thousands of tests; a snapshot overwrites all
// of a buffer, so nothing passes from one test to the next.
std::vector<uint8_t> g_spare_before, g_spare_after;

std::vector<uint8_t> snapshot_into(std::vector<uint8_t> spare) {
    // Allocates only when the buffer comes in empty, as on the first call; after that the size is
    // already right.
    spare.resize(TQ_SNAPSHOT_SIZE);
    ram_pack(spare.data());
    return spare;
}

void load_cpu(const native_regs_t& r) {
    // SR first: it selects the stack pointer that A7 then sets.
    m68k_set_reg(M68K_REG_SR, r.sr);
    for (int i = 0; i < 8; i++) {
        m68k_set_reg(m68k_register_t(M68K_REG_D0 + i), r.d[i]);
        m68k_set_reg(m68k_register_t(M68K_REG_A0 + i), r.a[i]);
    }
    m68k_set_reg(M68K_REG_PC, r.pc);
}

native_regs_t read_cpu() {
    native_regs_t r{};
    for (int i = 0; i < 8; i++) {
        // Relies on D0 to D7, and A0 to A7 below, being consecutive in the register enum, as
        // load_cpu does.
        r.d[i] = m68k_get_reg(nullptr, m68k_register_t(M68K_REG_D0 + i));
        r.a[i] = m68k_get_reg(nullptr, m68k_register_t(M68K_REG_A0 + i));
    }
    r.pc = m68k_get_reg(nullptr, M68K_REG_PC);
    r.sr = uint16_t(m68k_get_reg(nullptr, M68K_REG_SR));
    return r;
}

const char* reg_name(int i) {
    static const char* const names[] = {"D0", "D1", "D2", "D3", "D4", "D5", "D6", "D7",
                                        "A0", "A1", "A2", "A3", "A4", "A5", "A6", "A7"};
    return names[i];
}

// Index 0 to 7 is D0 to D7 and 8 to 15 is A0 to A7, the order reg_name uses, so 15 is A7 in both.
uint32_t reg_value(const native_regs_t& r, int i) { return i < 8 ? r.d[i] : r.a[i - 8]; }

}  // namespace

std::string hex(uint32_t v) {
    char buf[16];
    // Six digits is the least, not the most: 0x1F prints as 0x00001F, while a full 32-bit register
    // value prints all eight.
    std::snprintf(buf, sizeof buf, "0x%06X", unsigned(v));
    return buf;
}

bool RowResult::changed(uint32_t a) const {
    // Looks at differences only: a byte rewritten with the value it already had does not count as
    // changed.
    for (const RamChange& c : ram)
        if (c.addr == a) return true;
    return false;
}

std::vector<uint8_t> RowResult::mmio_at(uint32_t a) const {
    // Keeps the order of the writes and any repeats, so a test can check a sequence sent to one
    // port.
    std::vector<uint8_t> out;
    for (const MmioWrite& w : mmio)
        if (w.addr == a) out.push_back(w.value);
    return out;
}

StackCall& StackCall::word(uint16_t v) {
    // High byte first, as the 68k stores it: word(0x1234) adds 12 34.
    args.push_back(uint8_t(v >> 8));
    args.push_back(uint8_t(v));
    return *this;
}

StackCall& StackCall::dword(uint32_t v) {
    word(uint16_t(v >> 16));
    return word(uint16_t(v));
}

// The slot's second byte is whatever the stack held; a value that shows when read.
StackCall& StackCall::byte(uint8_t v) {
    // A byte push on the 68k moves A7 by two to keep it even and leaves the byte at the lower
    // address, so the value comes before the filler.
    args.push_back(v);
    args.push_back(0xEE);
    return *this;
}

void StackCall::place(const HandMachine& hm) const {
    // The stack as a JSR leaves it: return address at A7, arguments from A7+4. It must be laid
    // down before observe takes its first snapshot, or these bytes would be reported as the
    // routine's own writes.
    hm.put32(entry_a7(), return_address);
    hm.put_bytes(entry_a7() + 4, args);
}

native_regs_t entry_regs() {
    native_regs_t r{};
    for (uint32_t i = 0; i < 8; i++) {
        // Each data register gets its own value, upper half included (D0 is 0xC3A51F1F, D1
        // 0xC4A63030), so a register that was clobbered or swapped shows up in same_regs. PC stays
        // 0 until the caller of the routine sets it.
        r.d[i] = 0xC3A51F1F + i * 0x01011111;
        r.a[i] = 0xAA00A5A4 + (i << 16);
    }
    r.a[5] = RAM_A5_BASE;
    r.a[7] = STACK_TOP;
    // Supervisor mode with the interrupt mask at 7, so A7 is the supervisor stack pointer and no
    // maskable interrupt breaks in.
    r.sr = 0x2700;
    return r;
}

native_regs_t returned_regs(const StackCall& stack, native_regs_t entry) {
    // An RTS pops only the four bytes of the return address; the arguments stay for the caller to
    // remove.
    entry.a[7] = stack.entry_a7() + 4;
    entry.pc = stack.return_address;
    return entry;
}

void decode_serial(const std::vector<MmioWrite>& writes, RowResult* out) {
    bool clock = true;  // the line rests with the clock high between bits
    int received = -1;  // -1: waiting for a start bit, else data bits so far
    uint32_t value = 0;
    for (const MmioWrite& w : writes) {
        if (w.addr != HW_IO_PORT13) continue;
        const bool c = (w.value & 0x02) != 0;
        // Data (bit 0) is sampled only where the clock (bit 1) goes from low to high; writes that
        // keep the clock level add nothing.
        if (c && !clock) {
            const uint8_t bit = w.value & 0x01;
            out->serial_bits.push_back(bit);
            if (received < 0) {
                // Ones before a start bit are the idle line and are skipped. A frame is a 0, eight
                // data bits with the lowest first, then a 1: the bits 0, 1 0 1 0 0 0 0 0, 1 give
                // the byte 0x05.
                if (bit == 0) received = 0, value = 0;
            } else if (received < 8) {
                value |= uint32_t(bit) << received++;
            } else {
                // The ninth bit after the start must be 1. If it is 0, the byte is dropped and
                // counted as a framing error; either way the search for a start bit begins again.
                // A byte cut off by the end of the log is left out of serial, though its bits stay
                // in serial_bits.
                if (bit) out->serial.push_back(uint8_t(value));
                else out->serial_framing_errors++;
                received = -1;
            }
        }
        clock = c;
    }
}

std::vector<std::vector<uint8_t>> sound_ring_messages(const uint8_t* before, const uint8_t* after) {
    auto index = [](const uint8_t* d) {
        // The stored word is big-endian and twice the ring position: 0x0804 halves to 0x402, which
        // the mask wraps to position 2.
        return ((uint32_t(d[RING_INDEX_OFFSET]) << 8 | d[RING_INDEX_OFFSET + 1]) >> 1) & (RING_SIZE - 1);
    };
    std::vector<std::vector<uint8_t>> msgs;
    uint32_t i = index(before);
    const uint32_t end = index(after);
    while (i != end) {
        // Masking the difference makes it right across the wrap: from 0x3FE to 2 leaves 4 bytes,
        // at 0x3FE, 0x3FF, 0 and 1. Equal indices mean no messages, so a write of exactly one
        // whole lap would look like none.
        const uint32_t left = (end - i) & (RING_SIZE - 1);
        // A message's first byte is its length, itself included. A zero length is taken as 1 so
        // the loop moves on, and a length past the end index is cut to what was written.
        const uint32_t n = std::min<uint32_t>(after[i] ? after[i] : 1, left);
        std::vector<uint8_t> msg;
        for (uint32_t j = 0; j < n; j++) msg.push_back(after[(i + j) & (RING_SIZE - 1)]);
        msgs.push_back(std::move(msg));
        i = (i + n) & (RING_SIZE - 1);
    }
    return msgs;
}

GameTest::GameTest() {
    hm.start_cpu();
    set_slots({});
    enable();
}

GameTest::~GameTest() {
    // These settings outlive the fixture, so they are undone here; g_fm in particular points at
    // ctx, a member that is about to go.
    m68k_set_instr_hook_callback(nullptr);
    vq_native_set_table(nullptr);
    vq_native_set_filter(nullptr, 0, nullptr, 0);
    tq_ns.jactive = 0;
    tq_ns.suppress_mmio = 0;
    tq_ns.g_fm = tq_native_fm();
    hm.m->mmio_observer = nullptr;
    g_mmio = nullptr;
}

void GameTest::enable(const tq_native_table_t* table, std::vector<uint32_t> skip) {
    // Remembered so that twin can put the same table back after its interpreted run.
    table_ = table;
    vq_native_set_table(table);
    // Addresses in skip are kept from running natively even though the table lists them; an empty
    // list holds nothing back.
    vq_native_set_filter(nullptr, 0, skip.data(), uint32_t(skip.size()));
    vq_native_enable(hm.m.get(), 0);
    // Comes after vq_native_enable, so that the fixture's ctx is the one in force when a row runs.
    tq_ns.g_fm = &ctx;
}

void GameTest::set_slots(const CtxSlots& s) {
    // Cleared whole first, so slots left out are null. Those asked for get the address of a byte
    // of their own, which makes them non-null and distinct from each other.
    ctx = {};
    ctx.dpram = s.dpram ? &slot_bytes_[0] : nullptr;
    ctx.sprite_ram = s.sprite_ram ? &slot_bytes_[1] : nullptr;
    ctx.video_ram = s.video_ram ? &slot_bytes_[2] : nullptr;
    ctx.eeprom = s.eeprom ? &slot_bytes_[3] : nullptr;
}

RowResult GameTest::finish(RowOutcome outcome, const std::vector<uint8_t>& before, const uint8_t* dpram_before,
                           std::vector<MmioWrite> mmio) {
    RowResult r;
    r.outcome = outcome;
    r.regs = read_cpu();
    std::vector<uint8_t> after = snapshot_into(std::move(g_spare_after));
    // Blocks that are the same are passed over whole: a call changes a few bytes.
    constexpr uint32_t BLOCK = 64;
    // Without this the last block's compare would read past the end of both buffers.
    static_assert(TQ_SNAPSHOT_SIZE % BLOCK == 0);
    for (uint32_t block = 0; block < TQ_SNAPSHOT_SIZE; block += BLOCK) {
        if (std::memcmp(&before[block], &after[block], BLOCK) == 0) continue;
        for (uint32_t off = block; off < block + BLOCK; off++)
            if (before[off] != after[off]) r.ram.push_back({snapshot_addr(off), before[off], after[off]});
    }
    g_spare_after = std::move(after);
    // The messages come from the live sound RAM, so this must run before anything else moves the
    // ring index.
    r.sound_msgs = sound_ring_messages(dpram_before, hm.sound.dpram);
    r.mmio = std::move(mmio);
    decode_serial(r.mmio, &r);
    return r;
}

RowResult GameTest::observe(const std::function<RowOutcome()>& body) {
    // Taken out of the global for the length of the call and put back at the end, so the buffer is
    // reused.
    std::vector<uint8_t> before = snapshot_into(std::move(g_spare_before));
    uint8_t dpram[DPRAM_SIZE];
    std::memcpy(dpram, hm.sound.dpram, DPRAM_SIZE);
    std::vector<MmioWrite> log;
    g_mmio = &log;
    g_mmio_seam = &mmio_seam;
    hm.m->mmio_observer = record_mmio;
    const RowOutcome outcome = body();
    // Taken off before finish, so only writes made by the body are in the log, and before log goes
    // out of scope.
    hm.m->mmio_observer = nullptr;
    g_mmio = nullptr;
    g_mmio_seam = nullptr;
    RowResult r = finish(outcome, before, dpram, std::move(log));
    g_spare_before = std::move(before);
    return r;
}

RowResult GameTest::call_row(uint32_t addr, native_regs_t regs) {
    regs.pc = addr;
    return observe([&] {
        load_cpu(regs);
        native_stats_t s0, s1;
        vq_native_stats(&s0);
        tq_hook(addr);
        vq_native_stats(&s1);
        // The outcome is read from the counters: no new call means the hook did not run a native
        // row here, and a new bailout means the row started but declined.
        if (s1.calls == s0.calls) return RowOutcome::not_run;
        return s1.bailouts != s0.bailouts ? RowOutcome::declined : RowOutcome::done;
    });
}

RowResult GameTest::capture(const std::function<void()>& body) {
    return observe([&] {
        // The outcome is done whatever the body did, and the registers reported are those the CPU
        // holds afterwards.
        body();
        return RowOutcome::done;
    });
}

RowResult GameTest::call_row(uint32_t addr, const StackCall& stack, native_regs_t regs) {
    // Overrides any A7 the caller put in regs, so that it agrees with where the stack was laid
    // down.
    stack.place(hm);
    regs.a[7] = stack.entry_a7();
    return call_row(addr, regs);
}

RowResult GameTest::call_obj_row(uint32_t addr, uint32_t obj, RegsAfter regs_after, native_regs_t in) {
    native_regs_t regs = in;
    regs.a[0] = obj;
    const StackCall stack;
    RowResult r = call_row(addr, stack, regs);
    // A row that declined or did not run is handed back unchecked; the caller must look at the
    // outcome.
    if (r.done()) {
        EXPECT_TRUE(returned_to_caller(hm, r, stack)) << hex(addr);
        native_regs_t want = returned_regs(stack, regs);
        // Copying the actual D0, D1 and A1 into the expected set lets them hold anything, while
        // the rest, A0 included, must still equal their entry values. With any, only the return
        // itself is checked.
        if (regs_after == RegsAfter::scratch) {
            want.d[0] = r.regs.d[0];
            want.d[1] = r.regs.d[1];
            want.a[1] = r.regs.a[1];
        }
        if (regs_after != RegsAfter::any) { EXPECT_TRUE(same_regs(r.regs, want)) << hex(addr); }
    }
    return r;
}

native_regs_t GameTest::obj_row_returned_regs(uint32_t obj) {
    // Matches what call_obj_row expects when it is given entry_regs() and no register may change.
    native_regs_t regs = entry_regs();
    regs.a[0] = obj;
    return returned_regs(StackCall{}, regs);
}

TwinResult GameTest::twin(uint32_t addr, const std::vector<uint8_t>& code, const StackCall& stack,
                          native_regs_t regs) {
    hm.poke_rom_bytes(addr, code);
    stack.place(hm);
    regs.a[7] = stack.entry_a7();
    regs.pc = addr;
    // Saved after the code and stack are in place, so both runs start from the same bytes. The
    // sound side is not part of *hm.m and is saved on its own.
    const auto saved = std::make_unique<vq_machine_t>(*hm.m);
    const SoundSide saved_sound = hm.sound;

    TwinResult t;
    t.entry_a7 = regs.a[7];
    t.entry = regs;
    t.args = stack.args;
    t.native = call_row(addr, regs);
    t.native_ram = snapshot();

    *hm.m = *saved;
    hm.sound = saved_sound;
    const tq_native_table_t* table = table_;
    // Filters this one address out, so the interpreter runs the poked code instead of the native
    // row; other rows of the table stay enabled.
    enable(table, {addr});
    t.interp = observe([&] {
        load_cpu(regs);
        for (uint32_t step = 0; step < TWIN_MAX_STEPS; step++) {
            m68k_execute(1);
            // Both must match: PC alone could meet the return address while the stack is still
            // deeper, as in a nested call. If the step limit runs out first, interp_returned is
            // left unset and twins_agree fails.
            if (m68k_get_reg(nullptr, M68K_REG_PC) == stack.return_address &&
                m68k_get_reg(nullptr, M68K_REG_A7) == stack.entry_a7() + 4) {
                t.interp_returned = true;
                break;
            }
        }
        return RowOutcome::done;
    });
    t.interp_ram = snapshot();
    // Lifts the filter again. The machine itself stays as the interpreted run left it.
    enable(table);
    return t;
}

// ---- checks ---------------------------------------------------------------------

testing::AssertionResult same_regs(const native_regs_t& got, const native_regs_t& want) {
    std::string diff;
    for (int i = 0; i < 16; i++)
        if (reg_value(got, i) != reg_value(want, i))
            diff += std::string(" ") + reg_name(i) + " " + hex(reg_value(got, i)) + " (want " + hex(reg_value(want, i)) + ")";
    // SR is not compared, so a difference in the condition codes alone passes.
    if (got.pc != want.pc) diff += " PC " + hex(got.pc) + " (want " + hex(want.pc) + ")";
    if (diff.empty()) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "registers differ:" << diff;
}

testing::AssertionResult writes_only(const RowResult& r, std::initializer_list<AddrRange> ranges) {
    std::string stray;
    uint32_t n = 0;
    for (const RamChange& c : r.ram) {
        bool inside = false;
        // Both ends of a range are inside it. With no ranges given, any changed byte fails.
        for (const AddrRange& g : ranges) inside |= c.addr >= g.lo && c.addr <= g.hi;
        // Every stray byte is counted, but only the first eight are spelled out.
        if (!inside && n++ < 8) stray += " " + hex(c.addr) + ":" + hex(c.before) + "->" + hex(c.after);
    }
    if (n == 0) return testing::AssertionSuccess();
    return testing::AssertionFailure() << n << " byte(s) written outside the ranges:" << stray;
}

testing::AssertionResult declined_clean(const RowResult& r) {
    if (!r.declined()) return testing::AssertionFailure() << "the row did not decline";
    // A decline must come before any lasting effect: RAM as it was and no I/O sent. Registers are
    // not looked at.
    if (!r.ram.empty()) return testing::AssertionFailure() << r.ram.size() << " RAM byte(s) left changed";
    if (!r.mmio.empty()) return testing::AssertionFailure() << r.mmio.size() << " I/O write(s) before the decline";
    return testing::AssertionSuccess();
}

testing::AssertionResult returned_to_caller(const HandMachine& hm, const RowResult& r, const StackCall& stack) {
    // Outcomes come first, since PC and A7 say nothing about a return unless the row finished.
    if (r.outcome == RowOutcome::not_run) return testing::AssertionFailure() << "the row is not hooked";
    if (!r.done()) return testing::AssertionFailure() << "the row declined";
    if (r.regs.pc != stack.return_address)
        return testing::AssertionFailure() << "continues at " << hex(r.regs.pc) << ", not the caller's return";
    if (r.regs.a[7] != stack.entry_a7() + 4)
        return testing::AssertionFailure() << "A7 " << hex(r.regs.a[7]) << ", want " << hex(stack.entry_a7() + 4);
    // Read from the machine as it stands now, so this check must come before another call reuses
    // the stack.
    if (hm.ram32(stack.entry_a7()) != stack.return_address)
        return testing::AssertionFailure() << "the return address was overwritten";
    for (size_t i = 0; i < stack.args.size(); i++)
        if (hm.ram8(stack.entry_a7() + 4 + uint32_t(i)) != stack.args[i])
            return testing::AssertionFailure() << "argument byte at A7+" << (4 + i) << " changed";
    return testing::AssertionSuccess();
}

std::vector<uint8_t> below_entry_a7(const HandMachine& hm, const StackCall& stack, uint32_t n) {
    std::vector<uint8_t> out;
    // Lowest address first, covering the n bytes where a routine's own pushes land; the return
    // address at A7 is not among them.
    for (uint32_t a = stack.entry_a7() - n; a < stack.entry_a7(); a++) out.push_back(hm.ram8(a));
    return out;
}

testing::AssertionResult twins_agree(const TwinResult& t, uint32_t left_out_below_a7) {
    if (t.native.outcome == RowOutcome::not_run)
        return testing::AssertionFailure() << "the row did not run natively: it is not in the table, or filtered out";
    if (t.native.declined()) {
        // A decline leaves nothing to compare, so the message carries the entry registers and
        // argument bytes needed to repeat the call.
        testing::AssertionResult f = testing::AssertionFailure();
        f << "the native call declined (a path without a native form, a cap or a zero divisor)";
        if (!t.native.ram.empty()) f << ", leaving " << t.native.ram.size() << " RAM byte(s) changed";
        if (!t.native.mmio.empty()) {
            f << ", after " << t.native.mmio.size() << " I/O write(s):";
            for (size_t i = 0; i < t.native.mmio.size() && i < 8; i++)
                f << " " << hex(t.native.mmio[i].addr) << "=" << hex(t.native.mmio[i].value);
        }
        f << "; entered with";
        for (int i = 0; i < 16; i++) f << " " << reg_name(i) << " " << hex(reg_value(t.entry, i));
        if (!t.args.empty()) {
            f << ", argument bytes";
            for (uint8_t b : t.args) {
                char byte[4];
                std::snprintf(byte, sizeof byte, " %02X", unsigned(b));
                f << byte;
            }
        }
        return f;
    }
    if (!t.interp_returned) return testing::AssertionFailure() << "the interpreter never returned to the caller";
    if (auto regs = same_regs(t.native.regs, t.interp.regs); !regs)
        return testing::AssertionFailure() << "native against interpreted: " << regs.message();
    std::string diff;
    uint32_t n = 0;
    // Leaves out dead stack space, where the two runs may push different things. With 0x40, the 64
    // bytes just below the entry A7 are skipped, while the return address and arguments are still
    // compared; with 0, nothing is skipped.
    const uint32_t left_out_from = t.entry_a7 - left_out_below_a7;
    for (uint32_t off = 0; off < TQ_SNAPSHOT_SIZE; off++) {
        const uint32_t a = snapshot_addr(off);
        if (a >= left_out_from && a < t.entry_a7) continue;
        if (t.native_ram[off] != t.interp_ram[off] && n++ < 8)
            diff += " " + hex(a) + " native=" + hex(t.native_ram[off]) + " interp=" + hex(t.interp_ram[off]);
    }
    if (n) return testing::AssertionFailure() << n << " RAM byte(s) differ:" << diff;
    // Order, addresses and values must all agree. The message gives only the counts, which can be
    // equal when the contents differ.
    if (t.native.mmio != t.interp.mmio)
        return testing::AssertionFailure() << "I/O writes differ: native " << t.native.mmio.size() << ", interpreted "
                                           << t.interp.mmio.size();
    return testing::AssertionSuccess();
}

}  // namespace tq_test
