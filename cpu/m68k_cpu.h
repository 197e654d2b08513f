#pragma once
// Internals shared by the core's source files: the context record, bus access,
// flag helpers, effective addresses and the decoder-table builder.
#include <array>
#include <cstdint>
#include <utility>

#include "cpu/m68k.h"

namespace m68k {

// Instruction handlers are compiled once per CPU model, so timing and the
// model's addressing extensions are constants inside them.
enum Model : int { M000 = 0, M020 = 1 };

using Handler = void (*)(uint32_t op);

// Exception vector numbers.
enum Vector : uint32_t {
    V_ILLEGAL = 4, V_ZERO_DIVIDE = 5, V_CHK = 6,
    V_TRAPV = 7, V_PRIVILEGE = 8, V_TRACE = 9, V_LINE_A = 10, V_LINE_F = 11,
    V_FORMAT = 14, V_SPURIOUS = 24, V_AUTOVECTOR = 24, V_TRAP0 = 32,
};

// Stack pointer banks.
enum StackBank : uint32_t { SP_USP = 0, SP_ISP = 1, SP_MSP = 2 };

struct Cpu {
    uint32_t dar[16];  // D0-D7, A0-A7; A7 is the active stack pointer
    uint32_t pc;
    uint32_t ppc;      // address of the instruction under way
    uint32_t sp[3];    // banked stack pointers (the active one lives in A7)
    // Status register, one field per flag (each 0 or 1) for cheap updates.
    uint32_t c, v, z, n, x;
    uint32_t s, m, t1, t0, int_mask;
    uint32_t vbr, sfc, dfc, cacr, caar;
    uint32_t irq_level;    // pending interrupt level 0-7
    uint32_t nmi_pending;  // level 7 was raised and not yet taken
    uint32_t stopped;
    uint32_t attention;    // something beyond plain execution is due (see update_attention)
    uint32_t trace_due;    // the instruction under way started with T1 set
    int32_t remaining;     // cycles left in the running slice
    int32_t slice;         // cycles the slice was given, plus timeslice changes
    uint32_t cpu_type;
    uint32_t model;
    const Handler* table;
    int (*int_ack)(int level);
    void (*hook)(unsigned pc);
    // With a filter the hook is called only where bit ((pc >> 1) & 7) of
    // hook_bits[pc >> 4] is set, for PCs up to hook_limit; null: before every instruction.
    const uint8_t* hook_bits;
    uint32_t hook_limit;
};

extern Cpu cpu;  // the live context

// ---- bus ------------------------------------------------------------------
constexpr uint32_t ADDRESS_MASK = 0x00FFFFFF;

inline uint32_t rd8(uint32_t a) { return m68k_read_memory_8(a & ADDRESS_MASK) & 0xFF; }
inline uint32_t rd16(uint32_t a) { return m68k_read_memory_16(a & ADDRESS_MASK) & 0xFFFF; }
inline uint32_t rd32(uint32_t a) { return m68k_read_memory_32(a & ADDRESS_MASK); }
inline void wr8(uint32_t a, uint32_t v) { m68k_write_memory_8(a & ADDRESS_MASK, v & 0xFF); }
inline void wr16(uint32_t a, uint32_t v) { m68k_write_memory_16(a & ADDRESS_MASK, v & 0xFFFF); }
inline void wr32(uint32_t a, uint32_t v) { m68k_write_memory_32(a & ADDRESS_MASK, v); }

template <int S> inline uint32_t rd(uint32_t a) {
    if constexpr (S == 1) return rd8(a);
    else if constexpr (S == 2) return rd16(a);
    else return rd32(a);
}
template <int S> inline void wr(uint32_t a, uint32_t v) {
    if constexpr (S == 1) wr8(a, v);
    else if constexpr (S == 2) wr16(a, v);
    else wr32(a, v);
}

inline uint32_t fetch16() {
    uint32_t v = rd16(cpu.pc);
    cpu.pc += 2;
    return v;
}
inline uint32_t fetch32() {
    uint32_t v = rd32(cpu.pc);
    cpu.pc += 4;
    return v;
}

inline void push16(uint32_t v) { cpu.dar[15] -= 2; wr16(cpu.dar[15], v); }
inline void push32(uint32_t v) { cpu.dar[15] -= 4; wr32(cpu.dar[15], v); }
inline uint32_t pop16() { uint32_t v = rd16(cpu.dar[15]); cpu.dar[15] += 2; return v; }
inline uint32_t pop32() { uint32_t v = rd32(cpu.dar[15]); cpu.dar[15] += 4; return v; }

// ---- sizes and flags --------------------------------------------------------
template <int S> constexpr uint32_t MASK = S == 1 ? 0xFFu : S == 2 ? 0xFFFFu : 0xFFFFFFFFu;
template <int S> constexpr int BITS = S * 8;

template <int S> inline uint32_t msb(uint32_t v) { return (v >> (BITS<S> - 1)) & 1; }
template <int S> inline int32_t sext(uint32_t v) {
    if constexpr (S == 1) return static_cast<int8_t>(v);
    else if constexpr (S == 2) return static_cast<int16_t>(v);
    else return static_cast<int32_t>(v);
}
// Stores v into the low S bytes of a data register.
template <int S> inline void set_dreg(uint32_t r, uint32_t v) {
    cpu.dar[r] = (cpu.dar[r] & ~MASK<S>) | (v & MASK<S>);
}

template <int S> inline void flags_nz(uint32_t res) {
    cpu.n = msb<S>(res);
    cpu.z = (res & MASK<S>) == 0;
}
template <int S> inline void flags_logic(uint32_t res) {
    flags_nz<S>(res);
    cpu.v = cpu.c = 0;
}

// d + s + carry_in with every flag; the result is truncated to the size.
template <int S> inline uint32_t add_flags(uint32_t s, uint32_t d, uint32_t carry_in) {
    uint64_t wide = uint64_t(s & MASK<S>) + (d & MASK<S>) + carry_in;
    uint32_t res = uint32_t(wide) & MASK<S>;
    cpu.c = cpu.x = uint32_t(wide >> BITS<S>) & 1;
    cpu.v = msb<S>((s ^ res) & (d ^ res));
    cpu.n = msb<S>(res);
    cpu.z = res == 0;
    return res;
}
// d - s - borrow_in with every flag; the result is truncated to the size.
template <int S> inline uint32_t sub_flags(uint32_t s, uint32_t d, uint32_t borrow_in) {
    uint64_t wide = uint64_t(d & MASK<S>) - (s & MASK<S>) - borrow_in;
    uint32_t res = uint32_t(wide) & MASK<S>;
    cpu.c = cpu.x = uint32_t(wide >> 63);
    cpu.v = msb<S>((s ^ d) & (res ^ d));
    cpu.n = msb<S>(res);
    cpu.z = res == 0;
    return res;
}

// d - s for its flags only: compares leave X alone.
template <int S> inline void cmp_flags(uint32_t s, uint32_t d) {
    uint32_t x = cpu.x;
    sub_flags<S>(s, d, 0);
    cpu.x = x;
}

// Division overflow: V set, C clear, the registers untouched; N and Z are
// undefined and come out as the silicon leaves them (N set, Z clear).
inline void flags_div_overflow() {
    cpu.v = cpu.n = 1;
    cpu.z = cpu.c = 0;
}

// ---- condition codes ------------------------------------------------------
// Truth of each condition code for every N Z V C combination: bit (NZVC) of
// entry cc.
constexpr bool condition_holds(uint32_t cc, bool n, bool z, bool v, bool c) {
    switch (cc) {
    case 0: return true;                 // T
    case 1: return false;                // F
    case 2: return !c && !z;             // HI
    case 3: return c || z;               // LS
    case 4: return !c;                   // CC
    case 5: return c;                    // CS
    case 6: return !z;                   // NE
    case 7: return z;                    // EQ
    case 8: return !v;                   // VC
    case 9: return v;                    // VS
    case 10: return !n;                  // PL
    case 11: return n;                   // MI
    case 12: return n == v;              // GE
    case 13: return n != v;              // LT
    case 14: return !z && n == v;        // GT
    default: return z || n != v;         // LE
    }
}
constexpr std::array<uint16_t, 16> CONDITION_TABLE = [] {
    std::array<uint16_t, 16> t{};
    for (uint32_t cc = 0; cc < 16; cc++)
        for (uint32_t f = 0; f < 16; f++)
            if (condition_holds(cc, f & 8, f & 4, f & 2, f & 1)) t[cc] |= uint16_t(1u << f);
    return t;
}();

inline bool condition(uint32_t cc) {
    uint32_t nzvc = cpu.n << 3 | cpu.z << 2 | cpu.v << 1 | cpu.c;
    return (CONDITION_TABLE[cc & 15] >> nzvc) & 1;
}

// ---- status register, exceptions (m68k.cpp) --------------------------------
uint32_t sr_of(const Cpu& k);
inline uint32_t get_sr() { return sr_of(cpu); }
void set_sr(uint32_t sr);     // banks A7 when S or M changes
void set_ccr(uint32_t ccr);
void update_attention();
// Takes an exception with a frame of the model's format for that vector;
// pc is the value stacked as the return address.
void exception(uint32_t vector, uint32_t pc);
void exception_privilege();
void exception_illegal(uint32_t vector);  // illegal instruction, line A, line F
void take_rte();                          // the RTE instruction body after the privilege check

// ---- cycles ---------------------------------------------------------------
// Cycle cost of an operation on each model: {68000, 68EC020}.
struct Cyc {
    int32_t c000, c020;
};
template <Model M> inline void charge(Cyc t) { cpu.remaining -= M == M000 ? t.c000 : t.c020; }
template <Model M> inline void charge(int32_t c000, int32_t c020) { cpu.remaining -= M == M000 ? c000 : c020; }

// ---- effective addresses ------------------------------------------------------
// Mode numbers: 0 Dn, 1 An, 2 (An), 3 (An)+, 4 -(An), 5 d16(An), 6 d8(An,Xn),
// 7 abs.W, 8 abs.L, 9 d16(PC), 10 d8(PC,Xn), 11 #imm.
enum EaMode : int { DN, AN, AI, PI, PD, DI, IX, AW, AL, PCDI, PCIX, IMM, EA_MODES };

// Allowed mode sets, one bit per mode.
constexpr uint32_t EA_ALL = 0xFFF;
constexpr uint32_t EA_DATA = EA_ALL & ~(1u << AN);
constexpr uint32_t EA_ALT = 0x1FF;
constexpr uint32_t EA_DATA_ALT = EA_ALT & ~(1u << AN);
constexpr uint32_t EA_MEM_ALT = EA_DATA_ALT & ~(1u << DN);
constexpr uint32_t EA_CTRL = (1u << AI) | (1u << DI) | (1u << IX) | (1u << AW) | (1u << AL) |
                             (1u << PCDI) | (1u << PCIX);
constexpr uint32_t EA_CTRL_ALT = EA_CTRL & EA_ALT;

// Mode number of the 6-bit mode/register field, or -1 when it names no mode.
constexpr int ea_mode_of(uint32_t field) {
    uint32_t mode = (field >> 3) & 7, reg = field & 7;
    if (mode < 7) return int(mode);
    return reg <= 4 ? int(AW + reg) : -1;
}

// Time to fetch an operand (68000 manual's effective-address table), per mode
// for byte/word and for long; 68EC020 values are for the cache case.
constexpr int32_t EA_TIME_000[2][EA_MODES] = {{0, 0, 4, 4, 6, 8, 10, 8, 12, 8, 10, 4},
                                              {0, 0, 8, 8, 10, 12, 14, 12, 16, 12, 14, 8}};
constexpr int32_t EA_TIME_020[2][EA_MODES] = {{0, 0, 3, 4, 3, 3, 4, 3, 3, 3, 4, 1},
                                              {0, 0, 3, 4, 3, 3, 4, 3, 3, 3, 4, 2}};
template <Model M, int Mode, int S> constexpr int32_t ea_time() {
    return M == M000 ? EA_TIME_000[S == 4][Mode] : EA_TIME_020[S == 4][Mode];
}

// Costs of an instruction whose operand is a data register or memory, for
// byte/word and long operands; the operand's address time comes on top.
struct FormCost {
    Cyc reg, reg_long, mem, mem_long;
};
template <Model M, int Mode, int S> inline void charge_form(const FormCost& f) {
    const Cyc& c = Mode == DN ? (S == 4 ? f.reg_long : f.reg) : (S == 4 ? f.mem_long : f.mem);
    cpu.remaining -= (M == M000 ? c.c000 : c.c020) + ea_time<M, Mode, S>();
}

// Index register term of an extension word, sized and (68EC020) scaled.
template <Model M> inline uint32_t ext_index(uint32_t ext) {
    uint32_t x = cpu.dar[(ext >> 12) & 15];
    if (!(ext & 0x800)) x = uint32_t(int32_t(int16_t(x)));
    if constexpr (M == M020) x <<= (ext >> 9) & 3;
    return x;
}

uint32_t ea_full_extension(uint32_t base, uint32_t ext);  // m68k_ops_020.cpp

// Address for d8(base,Xn) and, on the 68EC020, the full extension-word formats.
template <Model M> inline uint32_t ea_indexed(uint32_t base) {
    uint32_t ext = fetch16();
    if constexpr (M == M020) {
        if (ext & 0x100) return ea_full_extension(base, ext);
    }
    return base + ext_index<M>(ext) + uint32_t(int32_t(int8_t(ext)));
}

template <int S> constexpr uint32_t step_for(uint32_t reg) {
    return (S == 1 && reg == 7) ? 2 : S;  // A7 stays word aligned
}

// Memory address of a mode 2-10 operand, with its register side effects.
template <Model M, int Mode, int S> inline uint32_t ea_address(uint32_t reg) {
    uint32_t& an = cpu.dar[8 + reg];
    if constexpr (Mode == AI) return an;
    else if constexpr (Mode == PI) { uint32_t a = an; an += step_for<S>(reg); return a; }
    else if constexpr (Mode == PD) { an -= step_for<S>(reg); return an; }
    else if constexpr (Mode == DI) return an + uint32_t(int32_t(int16_t(fetch16())));
    else if constexpr (Mode == IX) return ea_indexed<M>(an);
    else if constexpr (Mode == AW) return uint32_t(int32_t(int16_t(fetch16())));
    else if constexpr (Mode == AL) return fetch32();
    else if constexpr (Mode == PCDI) { uint32_t b = cpu.pc; return b + uint32_t(int32_t(int16_t(fetch16()))); }
    else {
        static_assert(Mode == PCIX, "not a memory mode");
        return ea_indexed<M>(cpu.pc);
    }
}

template <int S> inline uint32_t fetch_imm() {
    if constexpr (S == 1) return fetch16() & 0xFF;
    else if constexpr (S == 2) return fetch16();
    else return fetch32();
}

// One resolved operand: a register, an immediate or a memory address.
template <Model M, int Mode, int S> struct Operand {
    uint32_t a;  // register number, immediate value or address
    explicit Operand(uint32_t reg) {
        if constexpr (Mode == DN) a = reg;
        else if constexpr (Mode == AN) a = reg + 8;
        else if constexpr (Mode == IMM) a = fetch_imm<S>();
        else a = ea_address<M, Mode, S>(reg);
    }
    uint32_t read() const {
        if constexpr (Mode == DN || Mode == AN) return cpu.dar[a] & MASK<S>;
        else if constexpr (Mode == IMM) return a;
        else return rd<S>(a);
    }
    void write(uint32_t v) const {
        if constexpr (Mode == DN) set_dreg<S>(a, v);
        else if constexpr (Mode == AN) cpu.dar[a] = v;
        else {
            static_assert(Mode != IMM, "immediate is not writable");
            wr<S>(a, v);
        }
    }
    static constexpr bool is_reg = Mode == DN || Mode == AN;
};

// ---- decoder tables ---------------------------------------------------------
struct Table {
    Handler* h;
    // Sets every opcode whose bits under mask equal match and whose low six
    // bits name a mode with a handler in modes (a null entry skips the mode).
    void ea(uint32_t mask, uint32_t match, const std::array<Handler, EA_MODES>& modes) const {
        for (uint32_t op = 0; op < 0x10000; op++) {
            if ((op & mask) != match) continue;
            int mode = ea_mode_of(op & 0x3F);
            if (mode >= 0 && modes[mode]) h[op] = modes[mode];
        }
    }
    // Sets every opcode whose bits under mask equal match.
    void op(uint32_t mask, uint32_t match, Handler handler) const {
        for (uint32_t op = 0; op < 0x10000; op++)
            if ((op & mask) == match) h[op] = handler;
    }
};

// Handlers for each mode in Allowed, made by f.template operator()<Mode>().
template <uint32_t Allowed, class F> constexpr std::array<Handler, EA_MODES> per_mode(F f) {
    return [&]<int... I>(std::integer_sequence<int, I...>) {
        return std::array<Handler, EA_MODES>{[&]() -> Handler {
            if constexpr ((Allowed >> I) & 1) return f.template operator()<I>();
            else return nullptr;
        }()...};
    }(std::make_integer_sequence<int, EA_MODES>{});
}

// Size field in bits 6-7: 00 byte, 01 word, 10 long.
template <int S> constexpr uint32_t size_bits() { return S == 1 ? 0x00 : S == 2 ? 0x40 : 0x80; }

// Group builders, one per source file.
template <Model M> void build_move(const Table& t);
template <Model M> void build_alu(const Table& t);
template <Model M> void build_shift(const Table& t);
template <Model M> void build_flow(const Table& t);
void build_020(const Table& t);

}  // namespace m68k
