// Integer arithmetic and logic: ADD, SUB, AND, OR, EOR, CMP in all their forms,
// the immediates, quick forms, extended forms, NEG/NEGX/NOT/TST, MUL/DIV (word),
// BCD arithmetic, CHK and TAS.
#include <type_traits>

#include "cpu/m68k_cpu.h"

namespace m68k {
namespace {

// ---- the two-operand operations ----------------------------------------------------
// Each computes d op s with its flags; Writes says whether the result is stored.
struct OpAdd {
    // A compile-time constant, so op_ea_dn and op_imm drop the store entirely for operations that
    // leave it false. The operands may carry bits above the operand size, since whole registers
    // are passed in.
    static constexpr bool Writes = true;
    template <int S> static uint32_t apply(uint32_t s, uint32_t d) { return add_flags<S>(s, d, 0); }
};
struct OpSub {
    static constexpr bool Writes = true;
    template <int S> static uint32_t apply(uint32_t s, uint32_t d) { return sub_flags<S>(s, d, 0); }
};
struct OpCmp {
    static constexpr bool Writes = false;
    template <int S> static uint32_t apply(uint32_t s, uint32_t d) {
        cmp_flags<S>(s, d);
        // The destination comes back unchanged; callers that honour Writes discard it.
        return d;
    }
};
struct OpAnd {
    static constexpr bool Writes = true;
    template <int S> static uint32_t apply(uint32_t s, uint32_t d) { uint32_t r = s & d; flags_logic<S>(r); return r; }
};
struct OpOr {
    static constexpr bool Writes = true;
    template <int S> static uint32_t apply(uint32_t s, uint32_t d) { uint32_t r = s | d; flags_logic<S>(r); return r; }
};
struct OpEor {
    static constexpr bool Writes = true;
    template <int S> static uint32_t apply(uint32_t s, uint32_t d) { uint32_t r = s ^ d; flags_logic<S>(r); return r; }
};

// <ea>,Dn. Long forms cost more when the source is a register or immediate.
template <Model M, class Op, int S, int Mode> constexpr int32_t ea_dn_time() {
    // The 68EC020 figure is flat, with no extra charge for long operands or for the kind of
    // source.
    if constexpr (M == M020) return 2 + ea_time<M, Mode, S>();
    if constexpr (S != 4) return 4 + ea_time<M, Mode, S>();
    constexpr bool quick_src = Mode == DN || Mode == AN || Mode == IMM;
    // A long operation costs 6 from memory and 8 from a register or immediate, except compare,
    // which costs 6 in either case.
    return (std::is_same_v<Op, OpCmp> || !quick_src ? 6 : 8) + ea_time<M, Mode, S>();
}

template <Model M, class Op, int S, int Mode> void op_ea_dn(uint32_t op) {
    // The source is read before Dn is looked up. The subtraction and compare forms therefore work
    // out Dn minus the operand.
    uint32_t s = Operand<M, Mode, S>(op & 7).read();
    uint32_t r = (op >> 9) & 7;
    uint32_t res = Op::template apply<S>(s, cpu.dar[r]);
    if constexpr (Op::Writes) set_dreg<S>(r, res);
    cpu.remaining -= ea_dn_time<M, Op, S, Mode>();
}

// Read-modify-write of an operand: Dn,<ea> and the quick forms.
constexpr FormCost T_RMW{{4, 2}, {8, 2}, {8, 4}, {12, 4}};

// Dn,<ea> (EOR also to a data register).
template <Model M, class Op, int S, int Mode> void op_dn_ea(uint32_t op) {
    // One Operand serves both the read and the write, so the effective address is formed once and
    // its extension words are consumed once. The roles are reversed from op_ea_dn: the operand is
    // the destination and Dn the source.
    Operand<M, Mode, S> dst(op & 7);
    dst.write(Op::template apply<S>(cpu.dar[(op >> 9) & 7], dst.read()));
    charge_form<M, Mode, S>(T_RMW);
}

// ADDA, SUBA, CMPA: the source is sign-extended and the whole An takes part.
template <Model M, int Kind, int S, int Mode> void op_addr(uint32_t op) {
    // The source is read completely before An is used, so with (A0)+ as source and A0 as
    // destination the arithmetic sees the incremented register. A word source of 0xFFFF counts as
    // -1.
    uint32_t s = uint32_t(sext<S>(Operand<M, Mode, S>(op & 7).read()));
    uint32_t& an = cpu.dar[8 + ((op >> 9) & 7)];
    // Kind 0 adds, 1 subtracts and 2 compares. Only the compare goes through a flag-setting
    // helper, and it always works on 32 bits whatever the source size.
    if constexpr (Kind == 0) an += s;
    else if constexpr (Kind == 1) an -= s;
    else OpCmp::apply<4>(s, an);
    constexpr bool quick_src = Mode == DN || Mode == AN || Mode == IMM;
    if constexpr (M == M020) cpu.remaining -= 2 + ea_time<M, Mode, S>();
    else if constexpr (Kind == 2) cpu.remaining -= 6 + ea_time<M, Mode, S>();
    else cpu.remaining -= (S == 2 || quick_src ? 8 : 6) + ea_time<M, Mode, S>();
}

// #imm,<ea>; CMPI writes nothing back.
constexpr FormCost T_IMM{{8, 2}, {16, 2}, {12, 4}, {20, 4}};
constexpr FormCost T_CMPI{{8, 2}, {14, 2}, {8, 4}, {12, 4}};

template <Model M, class Op, int S, int Mode> void op_imm(uint32_t op) {
    // The immediate comes before the operand's own extension words in the instruction stream, so
    // it must be fetched before the Operand is used.
    uint32_t imm = fetch_imm<S>();
    Operand<M, Mode, S> dst(op & 7);
    uint32_t res = Op::template apply<S>(imm, dst.read());
    if constexpr (Op::Writes) dst.write(res);
    charge_form<M, Mode, S>(Op::Writes ? T_IMM : T_CMPI);
}

// ADDQ / SUBQ: data 1-8; to an address register the whole register changes
// and no flag does.
template <Model M, class Op, int S, int Mode> void op_quick(uint32_t op) {
    // A count field of 0 means 8. Opcode bits above the field contribute multiples of 8 and vanish
    // in the modulo: 0x5040 >> 9 is 40, giving 39 % 8 + 1 = 8, and 0x5240 gives 40 % 8 + 1 = 1.
    uint32_t q = ((op >> 9) - 1) % 8 + 1;
    if constexpr (Mode == AN) {
        uint32_t& an = cpu.dar[8 + (op & 7)];
        // Op::apply is bypassed because it would set flags and work at size S; here even the word
        // form changes all 32 bits.
        an = std::is_same_v<Op, OpAdd> ? an + q : an - q;
        charge<M>(8, 2);
    } else {
        Operand<M, Mode, S> dst(op & 7);
        dst.write(Op::template apply<S>(q, dst.read()));
        charge_form<M, Mode, S>(T_RMW);
    }
}

// ---- extended arithmetic: Z only ever cleared, so multi-precision chains work ----
template <int S, bool Sub> uint32_t extended(uint32_t s, uint32_t d) {
    // Saved first because the add and subtract helpers set Z for this step alone.
    uint32_t z = cpu.z;
    uint32_t res = Sub ? sub_flags<S>(s, d, cpu.x) : add_flags<S>(s, d, cpu.x);
    // Z survives only if it was already set and this part is zero too. A program sets Z before the
    // first part; one nonzero part then keeps it clear through later zero parts, so at the end it
    // describes the whole number.
    cpu.z = z & (res == 0);
    return res;
}

template <Model M, int S, bool Sub> void op_x_reg(uint32_t op) {
    uint32_t rx = (op >> 9) & 7;
    set_dreg<S>(rx, extended<S, Sub>(cpu.dar[op & 7], cpu.dar[rx]));
    charge<M>(S == 4 ? 8 : 4, 2);
}

template <Model M, int S, bool Sub> void op_x_mem(uint32_t op) {
    // The source is decremented and read before the destination is set up, so naming the same
    // register twice uses two successive lower locations.
    uint32_t s = Operand<M, PD, S>(op & 7).read();
    Operand<M, PD, S> dst((op >> 9) & 7);
    dst.write(extended<S, Sub>(s, dst.read()));
    charge<M>(S == 4 ? 30 : 18, 12);
}

template <Model M, int S> void op_cmpm(uint32_t op) {
    // Source first, then destination: with one register in both fields this compares two adjacent
    // elements. The result is destination minus source.
    uint32_t s = Operand<M, PI, S>(op & 7).read();
    uint32_t d = Operand<M, PI, S>((op >> 9) & 7).read();
    OpCmp::apply<S>(s, d);
    charge<M>(S == 4 ? 20 : 12, 9);
}

// ---- single-operand operations ---------------------------------------------------------
constexpr FormCost T_UNARY{{4, 2}, {6, 2}, {8, 4}, {12, 4}};
// All forms cost the same because nothing is written back.
constexpr FormCost T_TST{{4, 2}, {4, 2}, {4, 2}, {4, 2}};
constexpr FormCost T_TAS{{4, 4}, {4, 4}, {14, 12}, {14, 12}};

template <Model M, int S, int Mode> void op_neg(uint32_t op) {
    Operand<M, Mode, S> dst(op & 7);
    // The operand is passed as the source and zero as the destination, so this computes 0 minus
    // the operand with the ordinary subtraction flags.
    dst.write(sub_flags<S>(dst.read(), 0, 0));
    charge_form<M, Mode, S>(T_UNARY);
}

template <Model M, int S, int Mode> void op_negx(uint32_t op) {
    Operand<M, Mode, S> dst(op & 7);
    // Zero minus the operand minus X, with Z handled by extended() so that a multi-part negation
    // can be chained.
    dst.write(extended<S, true>(dst.read(), 0));
    charge_form<M, Mode, S>(T_UNARY);
}

template <Model M, int S, int Mode> void op_not(uint32_t op) {
    Operand<M, Mode, S> dst(op & 7);
    // The complement also sets the bits above the operand size, so they are masked off: byte 0x0F
    // becomes 0xFFFFFFF0 and then 0xF0.
    uint32_t res = ~dst.read() & MASK<S>;
    dst.write(res);
    flags_logic<S>(res);
    charge_form<M, Mode, S>(T_UNARY);
}

template <Model M, int S, int Mode> void op_tst(uint32_t op) {
    flags_logic<S>(Operand<M, Mode, S>(op & 7).read());
    charge_form<M, Mode, S>(T_TST);
}

template <Model M, int Mode> void op_tas(uint32_t op) {
    Operand<M, Mode, 1> dst(op & 7);
    uint32_t v = dst.read();
    // The flags describe the byte as it was before bit 7 is set. A first TAS on 0x00 reports Z and
    // leaves 0x80; the next one reports N, which tells a caller the lock is taken.
    flags_logic<1>(v);
    dst.write(v | 0x80);
    charge_form<M, Mode, 1>(T_TAS);
}

// ---- multiply and divide (word) ---------------------------------------------------------
template <Model M, bool Signed, int Mode> void op_mul_w(uint32_t op) {
    uint32_t s = Operand<M, Mode, 2>(op & 7).read();
    uint32_t r = (op >> 9) & 7;
    // Neither form can overflow 32 bits: the unsigned extreme is 0xFFFF * 0xFFFF = 0xFFFE0001 and
    // the signed one is 0x40000000. The product replaces the whole register, not just its low
    // word.
    uint32_t res = Signed ? uint32_t(int32_t(int16_t(s)) * int32_t(int16_t(cpu.dar[r])))
                          : s * (cpu.dar[r] & 0xFFFF);
    cpu.dar[r] = res;
    flags_logic<4>(res);
    if constexpr (M == M000) {
        // 2 cycles per 1 bit (unsigned) or per 01/10 bit pair (signed) of the source.
        uint32_t bits = Signed ? ((s << 1) ^ s) & 0x1FFFF : s;
        // An unsigned source of 0xFFFF has sixteen 1 bits, so it costs 38 + 32 = 70 plus the
        // operand time.
        cpu.remaining -= 38 + 2 * __builtin_popcount(bits) + ea_time<M, Mode, 2>();
    } else {
        cpu.remaining -= 27 + ea_time<M, Mode, 2>();
    }
}

template <Model M, bool Signed, int Mode> void op_div_w(uint32_t op) {
    uint32_t s = Operand<M, Mode, 2>(op & 7).read();
    uint32_t r = (op >> 9) & 7;
    // Charged before the zero test so that every exit path includes it.
    cpu.remaining -= ea_time<M, Mode, 2>();
    if (s == 0) {
        cpu.c = 0;
        return exception(V_ZERO_DIVIDE, cpu.pc);
    }
    // 64-bit arithmetic keeps the most negative 32-bit dividend divided by -1 representable; the
    // range check then catches the quotient 2147483648.
    int64_t d = Signed ? int64_t(int32_t(cpu.dar[r])) : int64_t(cpu.dar[r]);
    int64_t dv = Signed ? int64_t(int16_t(s)) : int64_t(s);
    int64_t q = d / dv, rem = d % dv;
    bool overflow = Signed ? (q < -32768 || q > 32767) : q > 0xFFFF;
    // The register keeps its dividend when the quotient does not fit in 16 bits.
    if (overflow) {
        flags_div_overflow();
        charge<M>(Signed ? 16 : 10, Signed ? 56 : 44);
        return;
    }
    // Remainder in the high word, quotient in the low word. Signed -7 / 2 gives quotient -3 and
    // remainder -1, stored as 0xFFFFFFFD; the mask stops a negative quotient from spilling into
    // the remainder.
    cpu.dar[r] = uint32_t(rem) << 16 | (uint32_t(q) & 0xFFFF);
    flags_logic<2>(uint32_t(q));
    charge<M>(Signed ? 158 : 140, Signed ? 56 : 44);
}

// ---- BCD ------------------------------------------------------------------------
// d + s + X in packed decimal; N follows bit 7 of the result and V reports a
// decimal adjustment that turned bit 7 on, as the silicon does.
uint32_t bcd_add(uint32_t s, uint32_t d) {
    // Both arguments must be plain bytes, because the carry test compares the whole sum. 0x95 +
    // 0x17 gives 0xAC; the low digits sum to 12, so adding 6 makes 0xB2. That exceeds 0x99, so C
    // is set, and adding 0x60 leaves 0x12 in the byte, which is 112 in decimal.
    uint32_t bin = s + d + cpu.x;
    uint32_t res = bin;
    if ((s & 0x0F) + (d & 0x0F) + cpu.x > 9) res += 6;
    cpu.c = res > 0x99;
    if (cpu.c) res += 0x60;
    // X is replaced only after the sum and the low-digit test have used its old value.
    cpu.x = cpu.c;
    // 0x78 + 0x04 shows V being set: the binary sum 0x7C has bit 7 clear, and the adjusted 0x82
    // has it set.
    cpu.v = ((~bin & res) >> 7) & 1;
    res &= 0xFF;
    cpu.n = res >> 7;
    // A zero result leaves Z alone, so Z covers a whole chain of digits.
    if (res) cpu.z = 0;
    return res;
}

// d - s - X in packed decimal, flags as for bcd_add.
uint32_t bcd_sub(uint32_t s, uint32_t d) {
    uint32_t bin = d - s - cpu.x;
    uint32_t res = bin;
    // A borrow out of the low digit needs the correction: 0x42 - 0x17 is 0x2B in binary, and
    // taking off 6 gives 0x25.
    if (int32_t(d & 0x0F) - int32_t(s & 0x0F) - int32_t(cpu.x) < 0) res -= 6;
    // The borrow is judged on the whole bytes, in signed arithmetic. 0x12 - 0x20 borrows; its low
    // byte 0xF2 less 0x60 is 0x92, as 112 - 20 = 92.
    cpu.c = int32_t(d) - int32_t(s) - int32_t(cpu.x) < 0;
    if (cpu.c) res -= 0x60;
    cpu.x = cpu.c;
    cpu.v = ((bin & ~res) >> 7) & 1;
    res &= 0xFF;
    cpu.n = res >> 7;
    if (res) cpu.z = 0;
    return res;
}

template <Model M, bool Sub> void op_bcd_reg(uint32_t op) {
    uint32_t rx = (op >> 9) & 7;
    // Masked to a byte because the BCD helpers compare whole values, and upper register bits would
    // upset their carry and borrow tests.
    uint32_t s = cpu.dar[op & 7] & 0xFF, d = cpu.dar[rx] & 0xFF;
    set_dreg<1>(rx, Sub ? bcd_sub(s, d) : bcd_add(s, d));
    charge<M>(6, 4);
}

template <Model M, bool Sub> void op_bcd_mem(uint32_t op) {
    // As in op_x_mem, the source access is finished before the destination's predecrement begins.
    uint32_t s = Operand<M, PD, 1>(op & 7).read();
    Operand<M, PD, 1> dst((op >> 9) & 7);
    uint32_t d = dst.read();
    dst.write(Sub ? bcd_sub(s, d) : bcd_add(s, d));
    charge<M>(18, 16);
}

constexpr FormCost T_NBCD{{6, 6}, {6, 6}, {8, 8}, {8, 8}};

template <Model M, int Mode> void op_nbcd(uint32_t op) {
    Operand<M, Mode, 1> dst(op & 7);
    // Zero minus the operand minus X in decimal: 0x01 with X clear gives 0x99 and sets C and X.
    dst.write(bcd_sub(dst.read(), 0));
    charge_form<M, Mode, 1>(T_NBCD);
}

// ---- CHK ------------------------------------------------------------------------
template <Model M, int S, int Mode> void op_chk(uint32_t op) {
    // Both values are sign-extended so the range test is signed. A negative bound makes every
    // register value trap.
    int32_t bound = sext<S>(Operand<M, Mode, S>(op & 7).read());
    int32_t v = sext<S>(cpu.dar[(op >> 9) & 7]);
    cpu.z = v == 0;
    cpu.v = cpu.c = 0;
    cpu.remaining -= (M == M000 ? 10 : 8) + ea_time<M, Mode, S>();
    if (v < 0 || v > bound) {
        // N changes only when the check fails: set for a value below zero, cleared for one above
        // the bound. It is settled before the exception is raised.
        cpu.n = v < 0;
        exception(V_CHK, cpu.pc);
    }
}

// ---- immediate to CCR / SR -----------------------------------------------------------
template <Model M, class Op> void op_imm_ccr(uint32_t) {
    uint32_t imm = fetch16() & 0x1F;
    // get_sr() is evaluated before apply touches the flags, and set_ccr comes last, so the result
    // replaces the flags that apply set as a side effect.
    set_ccr(Op::template apply<1>(imm, get_sr() & 0x1F));
    charge<M>(20, 12);
}

template <Model M, class Op> void op_imm_sr(uint32_t) {
    // The privilege test precedes the immediate fetch, so a refused instruction has consumed only
    // its opcode.
    if (!cpu.s) return exception_privilege();
    uint32_t imm = fetch16();
    set_sr(Op::template apply<2>(imm, get_sr()));
    charge<M>(20, 12);
}

// ---- table --------------------------------------------------------------------------------
template <Model M, class Op, uint32_t ModesB, uint32_t ModesWL>
void add_ea_dn(const Table& t, uint32_t base) {
    // Byte and larger sizes take separate mode sets because an address register can be a word or
    // long source but not a byte one. The mask leaves bits 9-11, the Dn number, free to vary.
    t.ea(0xF1C0, base | 0x00, per_mode<ModesB>([]<int Mo>() { return &op_ea_dn<M, Op, 1, Mo>; }));
    t.ea(0xF1C0, base | 0x40, per_mode<ModesWL>([]<int Mo>() { return &op_ea_dn<M, Op, 2, Mo>; }));
    t.ea(0xF1C0, base | 0x80, per_mode<ModesWL>([]<int Mo>() { return &op_ea_dn<M, Op, 4, Mo>; }));
}

template <Model M, class Op, uint32_t Modes> void add_dn_ea(const Table& t, uint32_t base) {
    // Bit 8 marks the direction with Dn as the source; bits 6-7 still give the size.
    t.ea(0xF1C0, base | 0x100, per_mode<Modes>([]<int Mo>() { return &op_dn_ea<M, Op, 1, Mo>; }));
    t.ea(0xF1C0, base | 0x140, per_mode<Modes>([]<int Mo>() { return &op_dn_ea<M, Op, 2, Mo>; }));
    t.ea(0xF1C0, base | 0x180, per_mode<Modes>([]<int Mo>() { return &op_dn_ea<M, Op, 4, Mo>; }));
}

template <Model M, int Kind> void add_addr(const Table& t, uint32_t base) {
    // The address-register forms take the size code 3 that the ordinary rows leave unused, with
    // bit 8 choosing long over word.
    t.ea(0xF1C0, base | 0x0C0, per_mode<EA_ALL>([]<int Mo>() { return &op_addr<M, Kind, 2, Mo>; }));
    t.ea(0xF1C0, base | 0x1C0, per_mode<EA_ALL>([]<int Mo>() { return &op_addr<M, Kind, 4, Mo>; }));
}

template <Model M, class Op, uint32_t Modes> void add_imm(const Table& t, uint32_t base) {
    t.ea(0xFFC0, base | 0x00, per_mode<Modes>([]<int Mo>() { return &op_imm<M, Op, 1, Mo>; }));
    t.ea(0xFFC0, base | 0x40, per_mode<Modes>([]<int Mo>() { return &op_imm<M, Op, 2, Mo>; }));
    t.ea(0xFFC0, base | 0x80, per_mode<Modes>([]<int Mo>() { return &op_imm<M, Op, 4, Mo>; }));
}

// Single-operand group with the size in bits 6-7: fn<S> gives the per-mode handlers.
template <uint32_t Modes, class F> void add_sized(const Table& t, uint32_t base, F f) {
    // `f` is of a dependent type, so the `template` keyword is required to call its operator()
    // with explicit arguments.
    t.ea(0xFFC0, base | 0x00, per_mode<Modes>([&]<int Mo>() { return f.template operator()<1, Mo>(); }));
    t.ea(0xFFC0, base | 0x40, per_mode<Modes>([&]<int Mo>() { return f.template operator()<2, Mo>(); }));
    t.ea(0xFFC0, base | 0x80, per_mode<Modes>([&]<int Mo>() { return f.template operator()<4, Mo>(); }));
}

template <Model M, class Op> void add_quick(const Table& t, uint32_t base) {
    // The byte form omits address registers; the word and long forms accept them and reach the An
    // branch of op_quick.
    t.ea(0xF1C0, base | 0x00, per_mode<EA_DATA_ALT>([]<int Mo>() { return &op_quick<M, Op, 1, Mo>; }));
    t.ea(0xF1C0, base | 0x40, per_mode<EA_ALT>([]<int Mo>() { return &op_quick<M, Op, 2, Mo>; }));
    t.ea(0xF1C0, base | 0x80, per_mode<EA_ALT>([]<int Mo>() { return &op_quick<M, Op, 4, Mo>; }));
}

template <Model M, int S> void add_extended(const Table& t) {
    constexpr uint32_t sz = size_bits<S>();
    // These opcodes fill the register-mode slots that the Dn,<ea> rows for ADD and SUB leave free
    // by taking memory operands only. CMPM likewise uses the address-register slot that EOR cannot
    // use.
    t.op(0xF1F8, 0xD100 | sz, op_x_reg<M, S, false>);
    t.op(0xF1F8, 0xD108 | sz, op_x_mem<M, S, false>);
    t.op(0xF1F8, 0x9100 | sz, op_x_reg<M, S, true>);
    t.op(0xF1F8, 0x9108 | sz, op_x_mem<M, S, true>);
    t.op(0xF1F8, 0xB108 | sz, op_cmpm<M, S>);
}

}  // namespace

template <Model M> void build_alu(const Table& t) {
    add_ea_dn<M, OpOr, EA_DATA, EA_DATA>(t, 0x8000);
    add_ea_dn<M, OpSub, EA_DATA, EA_ALL>(t, 0x9000);
    add_ea_dn<M, OpCmp, EA_DATA, EA_ALL>(t, 0xB000);
    add_ea_dn<M, OpAnd, EA_DATA, EA_DATA>(t, 0xC000);
    add_ea_dn<M, OpAdd, EA_DATA, EA_ALL>(t, 0xD000);
    add_dn_ea<M, OpOr, EA_MEM_ALT>(t, 0x8000);
    add_dn_ea<M, OpSub, EA_MEM_ALT>(t, 0x9000);
    // EOR shares the 0xB000 line with CMP and is told apart by bit 8. It has no <ea>,Dn form, so a
    // data-register destination is allowed here.
    add_dn_ea<M, OpEor, EA_DATA_ALT>(t, 0xB000);
    add_dn_ea<M, OpAnd, EA_MEM_ALT>(t, 0xC000);
    add_dn_ea<M, OpAdd, EA_MEM_ALT>(t, 0xD000);
    // The Kind argument must match its base opcode: 1 with SUBA, 2 with CMPA, 0 with ADDA.
    add_addr<M, 1>(t, 0x9000);
    add_addr<M, 2>(t, 0xB000);
    add_addr<M, 0>(t, 0xD000);

    // CMPI reads PC-relative operands on the 68EC020.
    constexpr uint32_t cmpi_modes = M == M020 ? EA_DATA & ~(1u << IMM) : EA_DATA_ALT;
    add_imm<M, OpOr, EA_DATA_ALT>(t, 0x0000);
    add_imm<M, OpAnd, EA_DATA_ALT>(t, 0x0200);
    add_imm<M, OpSub, EA_DATA_ALT>(t, 0x0400);
    add_imm<M, OpAdd, EA_DATA_ALT>(t, 0x0600);
    add_imm<M, OpEor, EA_DATA_ALT>(t, 0x0A00);
    add_imm<M, OpCmp, cmpi_modes>(t, 0x0C00);
    // Exact opcodes that sit at the immediate-operand slot of the rows above. An immediate is not
    // an alterable destination, so those rows do not cover it.
    t.op(0xFFFF, 0x003C, op_imm_ccr<M, OpOr>);
    t.op(0xFFFF, 0x023C, op_imm_ccr<M, OpAnd>);
    t.op(0xFFFF, 0x0A3C, op_imm_ccr<M, OpEor>);
    t.op(0xFFFF, 0x007C, op_imm_sr<M, OpOr>);
    t.op(0xFFFF, 0x027C, op_imm_sr<M, OpAnd>);
    t.op(0xFFFF, 0x0A7C, op_imm_sr<M, OpEor>);

    add_quick<M, OpAdd>(t, 0x5000);
    add_quick<M, OpSub>(t, 0x5100);
    add_extended<M, 1>(t);
    add_extended<M, 2>(t);
    add_extended<M, 4>(t);

    add_sized<EA_DATA_ALT>(t, 0x4000, []<int S, int Mo>() { return &op_negx<M, S, Mo>; });
    add_sized<EA_DATA_ALT>(t, 0x4400, []<int S, int Mo>() { return &op_neg<M, S, Mo>; });
    add_sized<EA_DATA_ALT>(t, 0x4600, []<int S, int Mo>() { return &op_not<M, S, Mo>; });
    if constexpr (M == M000) {
        add_sized<EA_DATA_ALT>(t, 0x4A00, []<int S, int Mo>() { return &op_tst<M, S, Mo>; });
    } else {
        // The 68EC020 tests any operand; byte reads of an address register stay invalid.
        t.ea(0xFFC0, 0x4A00, per_mode<EA_DATA>([]<int Mo>() { return &op_tst<M, 1, Mo>; }));
        t.ea(0xFFC0, 0x4A40, per_mode<EA_ALL>([]<int Mo>() { return &op_tst<M, 2, Mo>; }));
        t.ea(0xFFC0, 0x4A80, per_mode<EA_ALL>([]<int Mo>() { return &op_tst<M, 4, Mo>; }));
    }
    // TAS takes size code 3 in the TST group.
    t.ea(0xFFC0, 0x4AC0, per_mode<EA_DATA_ALT>([]<int Mo>() { return &op_tas<M, Mo>; }));

    // Word multiply and divide use the size code 3 slots within the AND and OR lines, with bit 8
    // selecting the signed form.
    t.ea(0xF1C0, 0xC0C0, per_mode<EA_DATA>([]<int Mo>() { return &op_mul_w<M, false, Mo>; }));
    t.ea(0xF1C0, 0xC1C0, per_mode<EA_DATA>([]<int Mo>() { return &op_mul_w<M, true, Mo>; }));
    t.ea(0xF1C0, 0x80C0, per_mode<EA_DATA>([]<int Mo>() { return &op_div_w<M, false, Mo>; }));
    t.ea(0xF1C0, 0x81C0, per_mode<EA_DATA>([]<int Mo>() { return &op_div_w<M, true, Mo>; }));

    // BCD opcodes use the byte-sized Dn,<ea> pattern with register modes, which AND and OR leave
    // free by accepting only memory destinations. Bit 3 selects the predecrement form.
    t.op(0xF1F8, 0xC100, op_bcd_reg<M, false>);
    t.op(0xF1F8, 0xC108, op_bcd_mem<M, false>);
    t.op(0xF1F8, 0x8100, op_bcd_reg<M, true>);
    t.op(0xF1F8, 0x8108, op_bcd_mem<M, true>);
    t.ea(0xFFC0, 0x4800, per_mode<EA_DATA_ALT>([]<int Mo>() { return &op_nbcd<M, Mo>; }));

    t.ea(0xF1C0, 0x4180, per_mode<EA_DATA>([]<int Mo>() { return &op_chk<M, 2, Mo>; }));
    if constexpr (M == M020)
        t.ea(0xF1C0, 0x4100, per_mode<EA_DATA>([]<int Mo>() { return &op_chk<M, 4, Mo>; }));
}

// The template body is visible only in this source file, so both models must be instantiated here
// for other files to link against them.
template void build_alu<M000>(const Table&);
template void build_alu<M020>(const Table&);

}  // namespace m68k
