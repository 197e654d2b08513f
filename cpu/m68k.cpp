// The core's public operations: contexts, registers, reset, interrupts,
// exception processing and the execution loop.
#include <cstring>

#include "cpu/m68k_cpu.h"

namespace m68k {

// Runs the live CPU in slices: the opcode at the PC indexes a handler table chosen by model, and
// handlers take their cost out of cpu.remaining until it is used up. Pending interrupts, T1 and
// STOP are folded into cpu.attention, so the loop tests one field per instruction, and code that
// changes their inputs has to refresh it through update_attention. Exceptions and interrupts both
// switch to supervisor state, push a frame, then load the PC from the vector table. A CPU type
// must have been selected before the first slice, since that sets the handler table.
Cpu cpu;

namespace {

Handler g_tables[2][0x10000];
bool g_tables_built = false;

int default_int_ack(int) { return M68K_INT_ACK_AUTOVECTOR; }

// Status register bits each model implements.
constexpr uint32_t SR_MASK[2] = {0xA71F, 0xF71F};

// Exception processing times: {68000, 68EC020}.
constexpr Cyc T_INTERRUPT{44, 26};
constexpr Cyc T_EXCEPTION{34, 20};

void charge_live(Cyc t) { cpu.remaining -= cpu.model == M000 ? t.c000 : t.c020; }

uint32_t stack_bank(uint32_t s, uint32_t m) { return s ? (m ? SP_MSP : SP_ISP) : SP_USP; }

void illegal_opcode(uint32_t) { exception_illegal(V_ILLEGAL); }
void line_a(uint32_t) { exception_illegal(V_LINE_A); }
void line_f(uint32_t) { exception_illegal(V_LINE_F); }

template <Model M> void build_table(Handler* h) {
    const Table t{h};
    // A zero mask matches all 65536 opcodes, so this fills the table with a default. It has to
    // come first, because later registrations overwrite earlier ones.
    t.op(0, 0, illegal_opcode);
    t.op(0xF000, 0xA000, line_a);
    t.op(0xF000, 0xF000, line_f);
    build_move<M>(t);
    build_alu<M>(t);
    build_shift<M>(t);
    build_flow<M>(t);
    if constexpr (M == M020) build_020(t);
}

void build_tables() {
    // Both tables are filled together, so a context swap or type change can switch models without
    // building anything.
    if (g_tables_built) return;
    build_table<M000>(g_tables[M000]);
    build_table<M020>(g_tables[M020]);
    g_tables_built = true;
}

// Exceptions whose 68EC020 frame is format 2, which adds the address of the
// instruction that caused them.
bool uses_format2(uint32_t vector) {
    return vector == V_ZERO_DIVIDE || vector == V_CHK || vector == V_TRAPV || vector == V_TRACE;
}

// Enters supervisor state with tracing off and returns the SR from before.
uint32_t enter_supervisor() {
    uint32_t old = get_sr();
    // Clears T1 and T0 and sets S but keeps M, so a 68EC020 running on its master stack pushes the
    // frame there.
    set_sr((old & ~0xC000u) | 0x2000);
    return old;
}

void push_frame(uint32_t sr, uint32_t pc, uint32_t vector) {
    if (cpu.model == M020) {
        if (uses_format2(vector)) {
            // Pushes run from the highest address down, giving SR at sp, PC at sp+2 and the format
            // word at sp+6, where take_rte reads them. Zero divide, vector 5, stores 0x2014.
            push32(cpu.ppc);
            push16(0x2000 | vector * 4);
        } else {
            push16(vector * 4);
        }
    }
    push32(pc);
    push16(sr);
}

void jump_vector(uint32_t vector) {
    cpu.pc = rd32(cpu.vbr + vector * 4);
}

void take_interrupt(uint32_t level) {
    cpu.stopped = 0;
    int answer = cpu.int_ack(int(level));
    // An autovectored level 3 gives vector 24 + 3 = 27, whose address is read from vbr + 108.
    uint32_t vector = answer == M68K_INT_ACK_AUTOVECTOR ? V_AUTOVECTOR + level
                      : answer == M68K_INT_ACK_SPURIOUS ? uint32_t(V_SPURIOUS)
                                                        : uint32_t(answer) & 0xFF;
    uint32_t old = enter_supervisor();
    // The mask rises only after the old SR was captured, so RTE brings back the previous mask.
    cpu.int_mask = level;
    push_frame(old, cpu.pc, vector);
    if (cpu.model == M020 && cpu.m) {
        // The frame went to the master stack; a throwaway copy on the
        // interrupt stack lets RTE find its way back.
        uint32_t sr = get_sr();
        set_sr(sr & ~0x1000u);
        push16(0x1000 | vector * 4);
        push32(cpu.pc);
        // This sr was read before M was cleared. When take_rte pops it, set_sr turns M on again
        // and A7 returns to the master stack, where the real frame lies.
        push16(sr);
    }
    jump_vector(vector);
    charge_live(T_INTERRUPT);
    update_attention();
}

// Interrupts, trace and STOP: everything the plain loop does not look at.
// Returns false when no instruction may run now (the CPU is stopped).
bool service_attention() {
    // Level 7 can never exceed a mask of 7, so its rising edge is latched in nmi_pending to get
    // past the comparison.
    if (cpu.nmi_pending || cpu.irq_level > cpu.int_mask) {
        uint32_t level = cpu.irq_level;
        cpu.nmi_pending = 0;
        if (level > cpu.int_mask || level == 7) take_interrupt(level);
    }
    return !cpu.stopped;
}

// The filter is tested here rather than in the hook: an indirect call before
// every instruction costs more than the test, and most PCs are no hook's concern.
inline bool hook_wanted(uint32_t pc) {
    // The limit is checked before the lookup, which keeps the index inside the caller's bits. PC
    // 0x1006 tests bit 3 of byte 0x100.
    return !cpu.hook_bits || (pc <= cpu.hook_limit && (cpu.hook_bits[pc >> 4] >> ((pc >> 1) & 7) & 1));
}

template <bool Hooked> inline void step() {
    if constexpr (Hooked) {
        if (hook_wanted(cpu.pc)) cpu.hook(cpu.pc);
    }
    // Saved before the fetch moves the PC, so exceptions can name the start of the instruction.
    // The hook above still sees the previous instruction's address here.
    cpu.ppc = cpu.pc;
    uint32_t op = fetch16();
    cpu.table[op](op);
}

// One instruction taken the slow way: interrupts first, then trace after it.
void step_attended() {
    if (!service_attention()) {
        cpu.remaining = 0;  // halted: the rest of the slice passes idle
        return;
    }
    // T1 is sampled before the instruction runs: one that sets T1 is not traced itself, while one
    // that clears it still is.
    cpu.trace_due = cpu.t1;
    if (cpu.hook) step<true>(); else step<false>();
    if (cpu.trace_due) {
        cpu.trace_due = 0;
        exception(V_TRACE, cpu.pc);
    }
}

template <bool Hooked> void run() {
    // The test comes last, so even a zero budget runs one instruction. The last one may overshoot:
    // with a budget of 10 and three instructions of 4 cycles, remaining ends at -2 and 12 are
    // reported.
    do {
        if (cpu.attention) step_attended();
        else step<Hooked>();
    } while (cpu.remaining > 0);
}

}  // namespace

uint32_t sr_of(const Cpu& k) {
    // The fields are not masked here, so each flag must hold exactly 0 or 1. S set with mask 7
    // gives 0x2700.
    return k.t1 << 15 | k.t0 << 14 | k.s << 13 | k.m << 12 | k.int_mask << 8 | k.x << 4 | k.n << 3 | k.z << 2 |
           k.v << 1 | k.c;
}

void set_ccr(uint32_t ccr) {
    cpu.x = (ccr >> 4) & 1;
    cpu.n = (ccr >> 3) & 1;
    cpu.z = (ccr >> 2) & 1;
    cpu.v = (ccr >> 1) & 1;
    cpu.c = ccr & 1;
}

void set_sr(uint32_t sr) {
    sr &= SR_MASK[cpu.model];
    // A7 is filed under the old S and M before they change, and reloaded under the new ones
    // afterwards. Swapping these steps would store it in the wrong bank.
    cpu.sp[stack_bank(cpu.s, cpu.m)] = cpu.dar[15];
    cpu.t1 = (sr >> 15) & 1;
    cpu.t0 = (sr >> 14) & 1;
    cpu.s = (sr >> 13) & 1;
    cpu.m = (sr >> 12) & 1;
    cpu.int_mask = (sr >> 8) & 7;
    set_ccr(sr);
    cpu.dar[15] = cpu.sp[stack_bank(cpu.s, cpu.m)];
    update_attention();
}

void update_attention() {
    cpu.attention = cpu.nmi_pending | (cpu.irq_level > cpu.int_mask) | cpu.t1 | cpu.stopped;
}

void exception(uint32_t vector, uint32_t pc) {
    // Supervisor state comes first so that the frame lands on a supervisor stack, not the user's.
    uint32_t old = enter_supervisor();
    push_frame(old, pc, vector);
    jump_vector(vector);
    charge_live(T_EXCEPTION);
}

void exception_privilege() {
    cpu.trace_due = 0;  // an instruction that never ran is not traced
    cpu.pc = cpu.ppc;
    exception(V_PRIVILEGE, cpu.ppc);
}

void exception_illegal(uint32_t vector) {
    cpu.trace_due = 0;
    cpu.pc = cpu.ppc;
    exception(vector, cpu.ppc);
}

void take_rte() {
    uint32_t sp = cpu.dar[15];
    if (cpu.model == M000) {
        uint32_t sr = rd16(sp);
        cpu.pc = rd32(sp + 2);
        // The frame is popped before set_sr, which files A7 in the current bank; the other way
        // round, the adjustment would hit whichever stack became active.
        cpu.dar[15] = sp + 6;
        set_sr(sr);
        return;
    }
    for (;;) {
        uint32_t sr = rd16(sp), pc = rd32(sp + 2), format = rd16(sp + 6) >> 12;
        switch (format) {
        case 0: cpu.dar[15] = sp + 8; break;
        case 1: cpu.dar[15] = sp + 8; break;
        case 2: cpu.dar[15] = sp + 12; break;
        default:
            // An unknown format leaves the bad frame in place and stacks the address of the RTE
            // itself.
            exception(V_FORMAT, cpu.ppc);
            return;
        }
        set_sr(sr);
        if (format != 1) {
            cpu.pc = pc;
            return;
        }
        sp = cpu.dar[15];  // the throwaway frame leads to the frame on the master stack
    }
}

}  // namespace m68k

using m68k::cpu;

void m68k_init(void) {
    m68k::build_tables();
    cpu.int_ack = m68k::default_int_ack;
    cpu.hook = nullptr;
    cpu.hook_bits = nullptr;
    if (!cpu.table) m68k_set_cpu_type(M68K_CPU_TYPE_68000);
}

void m68k_set_cpu_type(unsigned type) {
    m68k::build_tables();
    bool ec020 = type == M68K_CPU_TYPE_68EC020;
    cpu.cpu_type = ec020 ? M68K_CPU_TYPE_68EC020 : M68K_CPU_TYPE_68000;
    cpu.model = ec020 ? m68k::M020 : m68k::M000;
    cpu.table = m68k::g_tables[cpu.model];
    // The model is already switched here, so set_sr masks with the 68000's bits while still filing
    // A7 under the old M.
    if (!ec020) {
        // The 68000 has neither the M bit nor a master stack.
        if (cpu.m) m68k::set_sr(m68k::get_sr() & ~0x1000u);
        cpu.vbr = 0;
    }
}

void m68k_set_int_ack_callback(int (*callback)(int level)) {
    cpu.int_ack = callback ? callback : m68k::default_int_ack;
}

void m68k_set_instr_hook_callback(void (*callback)(unsigned pc)) {
    cpu.hook = callback;
    cpu.hook_bits = nullptr;
}

void m68k_set_instr_hook_filter(const unsigned char* bits, unsigned limit) {
    cpu.hook_bits = bits;
    cpu.hook_limit = limit;
}

void m68k_pulse_reset(void) {
    cpu.stopped = 0;
    cpu.nmi_pending = 0;
    cpu.vbr = 0;
    // Has to precede the load of A7, or set_sr would file the new stack pointer in the old bank
    // and replace it. The irq level survives reset, but a held level 7 needs a new edge.
    m68k::set_sr(0x2700);
    cpu.dar[15] = m68k::rd32(0);
    cpu.pc = m68k::rd32(4);
    cpu.ppc = cpu.pc;
    m68k::update_attention();
}

int m68k_execute(int cycles) {
    cpu.slice = cycles;
    cpu.remaining = cycles;
    if (cpu.hook) m68k::run<true>();
    else m68k::run<false>();
    int used = cpu.slice - cpu.remaining;
    // Zeroing both makes m68k_cycles_run and m68k_cycles_remaining return 0 between slices.
    cpu.slice = cpu.remaining = 0;
    return used;
}

int m68k_cycles_run(void) { return cpu.slice - cpu.remaining; }
int m68k_cycles_remaining(void) { return cpu.remaining; }

void m68k_modify_timeslice(int delta) {
    // Moving both by delta keeps their difference: with 40 of 100 cycles run, adding 20 gives 80
    // left of 120, still 40 run.
    cpu.remaining += delta;
    cpu.slice += delta;
}

void m68k_end_timeslice(void) {
    // Shrinks the slice to what has run so far. Cycles the current instruction charges later take
    // remaining below zero and are still counted.
    cpu.slice -= cpu.remaining;
    cpu.remaining = 0;
}

void m68k_set_irq(unsigned level) {
    level &= 7;
    // Only a change to 7 latches; holding the line at 7 does not trigger again until it has
    // dropped.
    if (level == 7 && cpu.irq_level != 7) cpu.nmi_pending = 1;
    cpu.irq_level = level;
    m68k::update_attention();
}

unsigned m68k_context_size(void) { return sizeof(m68k::Cpu); }

unsigned m68k_get_context(void* dst) {
    // The raw copy includes the callback, filter and table pointers, so a saved context is only
    // meaningful within the same process. dst needs room for m68k_context_size bytes.
    if (dst) std::memcpy(dst, &cpu, sizeof cpu);
    return sizeof cpu;
}

void m68k_set_context(void* src) {
    if (src) std::memcpy(&cpu, src, sizeof cpu);
}

namespace {

// Banked stack pointer of a context: the active one is A7.
uint32_t& banked_sp(m68k::Cpu& k, uint32_t bank) {
    // The sp entry of the active bank is stale until the next set_sr, so reads and writes must go
    // to A7 instead.
    return m68k::stack_bank(k.s, k.m) == bank ? k.dar[15] : k.sp[bank];
}

}  // namespace

unsigned m68k_get_reg(void* context, int reg) {
    m68k::Cpu& k = context ? *static_cast<m68k::Cpu*>(context) : cpu;
    if (reg >= M68K_REG_D0 && reg <= M68K_REG_A7) return k.dar[reg];
    switch (reg) {
    case M68K_REG_PC: return k.pc;
    case M68K_REG_SR: return m68k::sr_of(k);
    case M68K_REG_USP: return banked_sp(k, m68k::SP_USP);
    case M68K_REG_ISP: return banked_sp(k, m68k::SP_ISP);
    case M68K_REG_MSP: return banked_sp(k, m68k::SP_MSP);
    case M68K_REG_VBR: return k.vbr;
    case M68K_REG_SFC: return k.sfc;
    case M68K_REG_DFC: return k.dfc;
    case M68K_REG_CACR: return k.cacr;
    case M68K_REG_CAAR: return k.caar;
    case M68K_REG_PPC: return k.ppc;
    case M68K_REG_CPU_TYPE: return k.cpu_type;
    case M68K_REG_IRQ: return k.irq_level;
    case M68K_REG_STOPPED: return k.stopped;
    default: return 0;
    }
}

void m68k_set_reg(int reg, unsigned value) {
    if (reg >= M68K_REG_D0 && reg <= M68K_REG_A7) {
        cpu.dar[reg] = value;
        return;
    }
    switch (reg) {
    case M68K_REG_PC: cpu.pc = value; break;
    case M68K_REG_SR: m68k::set_sr(value); break;
    case M68K_REG_USP: banked_sp(cpu, m68k::SP_USP) = value; break;
    case M68K_REG_ISP: banked_sp(cpu, m68k::SP_ISP) = value; break;
    case M68K_REG_MSP: banked_sp(cpu, m68k::SP_MSP) = value; break;
    // Ignored on the 68000, which keeps its vector table at address 0.
    case M68K_REG_VBR: if (cpu.model == m68k::M020) cpu.vbr = value; break;
    case M68K_REG_SFC: cpu.sfc = value & 7; break;
    case M68K_REG_DFC: cpu.dfc = value & 7; break;
    case M68K_REG_CACR: cpu.cacr = value & 3; break;
    case M68K_REG_CAAR: cpu.caar = value; break;
    case M68K_REG_PPC: cpu.ppc = value; break;
    default: break;
    }
}
