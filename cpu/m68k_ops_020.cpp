// The 68EC020's additions to the 68000 set: long multiply and divide, bit
// fields, CAS/CAS2, CHK2/CMP2, PACK/UNPK, MOVEC, MOVES, and the full
// extension-word addressing. (EXTB.L, LINK.L, RTD, TRAPcc, Bcc.L, CHK.L and
// MOVE from CCR live beside their 68000 relatives.)
#include "cpu/m68k_cpu.h"

namespace m68k {

// Full-format extension word: optional base and index suppression, base and
// outer displacements, and memory indirection before or after indexing.
uint32_t ea_full_extension(uint32_t base, uint32_t ext) {
    // Each call consumes words from the instruction stream, so the calls must run in encoding
    // order: base displacement first, outer displacement last. A word is sign-extended, so 0xFFFE
    // adds -2. Only the low two bits of `size` count, which lets callers pass a shifted extension
    // word or the whole `iis` field.
    auto disp = [](uint32_t size) -> uint32_t {
        switch (size & 3) {
        case 2: return uint32_t(int32_t(int16_t(fetch16())));
        case 3: return fetch32();
        default: return 0;  // null (or reserved) displacement
        }
    };
    if (ext & 0x80) base = 0;
    uint32_t index = (ext & 0x40) ? 0 : ext_index<M020>(ext);
    base += disp(ext >> 4);
    uint32_t iis = ext & 7;
    // Without memory indirection there is no outer displacement in the stream, so this returns
    // before the second disp() call.
    if (iis == 0) return base + index;
    // With `iis` = 2 the pointer is read at base + index; with 6 it is read at base and the index
    // is added afterwards. Both fetch a word outer displacement, since 2 and 6 share their low two
    // bits. A suppressed index is zero, so the order no longer matters.
    bool post = (iis & 4) && !(ext & 0x40);
    uint32_t pointer = rd32(post ? base : base + index);
    return pointer + (post ? index : 0) + disp(iis);
}

namespace {

constexpr Model M = M020;

// Operand of an instruction whose extension word comes before the EA's own.
template <int Mode, int S> uint32_t read_ea(uint32_t reg) { return Operand<M, Mode, S>(reg).read(); }

// ---- MULU.L / MULS.L --------------------------------------------------------
template <int Mode> void op_mull(uint32_t op) {
    // The extension word precedes any words belonging to the effective address, so it has to be
    // fetched before read_ea runs.
    uint32_t ext = fetch16();
    uint32_t s = read_ea<Mode, 4>(op & 7);
    uint32_t dl = (ext >> 12) & 7, dh = ext & 7;
    bool is_signed = ext & 0x800, wide = ext & 0x400;
    // Both signed factors are widened from 32 bits, so their product fits in 64 bits. Holding it
    // as unsigned keeps the bit pattern for the shifts below.
    uint64_t product = is_signed ? uint64_t(int64_t(int32_t(s)) * int32_t(cpu.dar[dl]))
                                 : uint64_t(s) * cpu.dar[dl];
    cpu.c = 0;
    if (wide) {
        // The low half is stored first; if both fields name the same register, the high half is
        // what remains.
        cpu.dar[dl] = uint32_t(product);
        cpu.dar[dh] = uint32_t(product >> 32);
        cpu.n = uint32_t(product >> 63);
        cpu.z = product == 0;
        cpu.v = 0;
    } else {
        uint32_t low = uint32_t(product);
        cpu.dar[dl] = low;
        flags_nz<4>(low);
        // V means the 32-bit result does not represent the full product. 0x10000 * 0x8000 gives
        // 0x80000000: unsigned, the high half is zero and V is clear; signed, the low half reads
        // as a negative number, so V is set.
        cpu.v = is_signed ? int64_t(product) != int64_t(int32_t(low)) : (product >> 32) != 0;
    }
    cpu.remaining -= 43 + ea_time<M, Mode, 4>();
}

// ---- DIVU.L / DIVS.L / DIVUL.L / DIVSL.L ------------------------------------------
template <int Mode> void op_divl(uint32_t op) {
    uint32_t ext = fetch16();
    uint32_t s = read_ea<Mode, 4>(op & 7);
    uint32_t dq = (ext >> 12) & 7, dr = ext & 7;
    bool is_signed = ext & 0x800, wide = ext & 0x400;
    // Charged ahead of the zero test so that the trap and overflow paths pay for the operand
    // access too.
    cpu.remaining -= ea_time<M, Mode, 4>();
    if (s == 0) {
        cpu.c = 0;
        return exception(V_ZERO_DIVIDE, cpu.pc);
    }
    // 128 bits hold even the most negative 64-bit dividend divided by -1, which would overflow
    // int64_t. The range check below then reports it as an ordinary overflow.
    __int128 dividend, divisor;
    if (is_signed) {
        dividend = wide ? __int128(int64_t(uint64_t(cpu.dar[dr]) << 32 | cpu.dar[dq])) : __int128(int32_t(cpu.dar[dq]));
        divisor = int32_t(s);
    } else {
        dividend = wide ? __int128(uint64_t(cpu.dar[dr]) << 32 | cpu.dar[dq]) : __int128(cpu.dar[dq]);
        divisor = s;
    }
    // C++ division truncates toward zero and the remainder takes the dividend's sign: -7 / 2 gives
    // quotient -3 and remainder -1.
    __int128 q = dividend / divisor, r = dividend % divisor;
    bool overflow = is_signed ? (q < INT32_MIN || q > INT32_MAX) : q > UINT32_MAX;
    // On overflow neither register is written, so the dividend survives.
    if (overflow) {
        flags_div_overflow();
        cpu.remaining -= 10;
        return;
    }
    // When both fields name one register only the quotient is kept. The 32-bit dividend forms also
    // deliver a remainder here if the registers differ.
    if (dr != dq) cpu.dar[dr] = uint32_t(r);
    cpu.dar[dq] = uint32_t(q);
    flags_logic<4>(uint32_t(q));
    cpu.remaining -= is_signed ? 90 : 78;
}

// ---- bit fields ---------------------------------------------------------------------
enum BfOp { BFTST, BFEXTU, BFCHG, BFEXTS, BFCLR, BFFFO, BFSET, BFINS };

struct BitField {
    int32_t offset;  // signed for memory operands, 0-31 for registers
    uint32_t width;  // 1-32
};

BitField bitfield_spec(uint32_t ext) {
    int32_t offset = (ext & 0x800) ? int32_t(cpu.dar[(ext >> 6) & 7]) : int32_t((ext >> 6) & 31);
    uint32_t width = (ext & 0x20) ? cpu.dar[ext & 7] : ext;
    // Only the low five bits matter, and zero stands for 32: (0 - 1) & 31 is 31, plus 1 gives 32,
    // while 5 gives 4 + 1 = 5. This also discards the other extension-word bits when the width is
    // immediate.
    return {offset, ((width - 1) & 31) + 1};
}

// Applies the operation to a field already read (left-aligned in a 32-bit
// value, `field`), sets the flags, and returns the new field value.
template <int Op> uint32_t bitfield_apply(uint32_t ext, const BitField& bf, uint32_t field) {
    // Field, inserted value and result all occupy the low `width` bits here. Width 32 is a
    // separate case because shifting a 32-bit value by 32 is undefined.
    const uint32_t mask = bf.width == 32 ? 0xFFFFFFFFu : (1u << bf.width) - 1;
    uint32_t insert = cpu.dar[(ext >> 12) & 7] & mask;
    uint32_t shown = Op == BFINS ? insert : field;  // BFINS reports the inserted value
    cpu.n = (shown >> (bf.width - 1)) & 1;
    cpu.z = shown == 0;
    cpu.v = cpu.c = 0;
    uint32_t& dn = cpu.dar[(ext >> 12) & 7];
    if constexpr (Op == BFEXTU) dn = field;
    else if constexpr (Op == BFEXTS) dn = cpu.n ? field | ~mask : field;
    else if constexpr (Op == BFFFO) {
        // clz counts from bit 31, so the unused bits above the field are subtracted: width 8 and
        // field 0x10 give 27 - 24 = 3. An empty field yields the width, which also avoids the
        // undefined clz of zero.
        uint32_t lead = field ? uint32_t(__builtin_clz(field)) - (32 - bf.width) : bf.width;
        dn = uint32_t(bf.offset) + lead;
    }
    // The return value matters only to operations for which bitfield_writes is true; the callers
    // ignore it for the rest.
    if constexpr (Op == BFCHG) return ~field & mask;
    else if constexpr (Op == BFCLR) return 0;
    else if constexpr (Op == BFSET) return mask;
    else if constexpr (Op == BFINS) return insert;
    else return field;
}

constexpr bool bitfield_writes(int op) { return op == BFCHG || op == BFCLR || op == BFSET || op == BFINS; }

template <int Op> void op_bitfield_reg(uint32_t op) {
    uint32_t ext = fetch16();
    BitField bf = bitfield_spec(ext);
    bf.offset &= 31;  // a register field wraps around; BFFFO reports the offset within it
    uint32_t& d = cpu.dar[op & 7];
    uint32_t shift = uint32_t(bf.offset);
    // Rotating left by the offset makes a field that runs past bit 0 contiguous: offset 28 with
    // width 8 covers bits 3-0 and then 31-28. A zero shift is handled apart because the opposite
    // shift would be by 32.
    uint32_t aligned = shift ? (d << shift) | (d >> (32 - shift)) : d;  // field at the top
    uint32_t field = aligned >> (32 - bf.width);
    uint32_t res = bitfield_apply<Op>(ext, bf, field);
    if constexpr (bitfield_writes(Op)) {
        uint32_t mask = bf.width == 32 ? 0xFFFFFFFFu : ((1u << bf.width) - 1) << (32 - bf.width);
        aligned = (aligned & ~mask) | (res << (32 - bf.width));
        // The opposite rotation puts the new field and the untouched bits back in their original
        // places.
        d = shift ? (aligned >> shift) | (aligned << (32 - shift)) : aligned;
    }
    cpu.remaining -= bitfield_writes(Op) ? 12 : 8;
}

template <int Op, int Mode> void op_bitfield_mem(uint32_t op) {
    uint32_t ext = fetch16();
    BitField bf = bitfield_spec(ext);
    // The arithmetic shift rounds down and the mask below gives 0-7, so negative offsets work: -3
    // becomes byte -1, bit 5, as -8 + 5 = -3.
    uint32_t base = ea_address<M, Mode, 1>(op & 7) + uint32_t(bf.offset >> 3);
    uint32_t bit = uint32_t(bf.offset) & 7;
    // At most (7 + 32 + 7) / 8 = 5 bytes. Only bytes the field touches are read or written, so
    // neighbouring addresses see no access; the other window positions are filled with zeros.
    uint32_t bytes = (bit + bf.width + 7) / 8;
    uint64_t window = 0;  // the bytes holding the field, left-aligned in 40 bits
    for (uint32_t i = 0; i < 5; i++) window = window << 8 | (i < bytes ? rd8(base + i) : 0);
    const uint32_t low = 40 - bit - bf.width;
    const uint64_t mask = ((uint64_t(1) << bf.width) - 1) << low;
    uint32_t res = bitfield_apply<Op>(ext, bf, uint32_t((window & mask) >> low));
    if constexpr (bitfield_writes(Op)) {
        window = (window & ~mask) | (uint64_t(res) << low);
        // Byte i lies at bits 39-8i down to 32-8i of the window, so the first byte needs a shift
        // of 32 and the fifth none.
        for (uint32_t i = 0; i < bytes; i++) wr8(base + i, uint32_t(window >> (32 - 8 * i)));
    }
    cpu.remaining -= (bitfield_writes(Op) ? 16 : 12) + ea_time<M, Mode, 1>();
}

template <int Op> void add_bitfield(const Table& t) {
    constexpr uint32_t modes = bitfield_writes(Op) ? EA_CTRL_ALT : EA_CTRL;
    // The enumerator value is the opcode's bits 8-10, so the order of BfOp must not change: BFTST
    // gives 0xE8C0 and BFINS gives 0xEFC0.
    const uint32_t base = 0xE8C0 | uint32_t(Op) << 8;
    t.op(0xFFF8, base, op_bitfield_reg<Op>);
    t.ea(0xFFC0, base, per_mode<modes>([]<int Mo>() { return &op_bitfield_mem<Op, Mo>; }));
}

// ---- CAS / CAS2 ----------------------------------------------------------------------
template <int S> bool equal(uint32_t s, uint32_t d) {
    // The flags of this comparison are the instruction's final flags; nothing in op_cas or op_cas2
    // alters them directly afterwards.
    cmp_flags<S>(s, d);
    return cpu.z;
}

template <int S, int Mode> void op_cas(uint32_t op) {
    uint32_t ext = fetch16();
    Operand<M, Mode, S> dst(op & 7);
    uint32_t v = dst.read();
    uint32_t dc = ext & 7, du = (ext >> 6) & 7;
    // A mismatch leaves memory alone and loads the value found into the compare register, so a
    // retry loop already has the fresh value.
    if (equal<S>(cpu.dar[dc], v)) dst.write(cpu.dar[du]);
    else set_dreg<S>(dc, v);
    cpu.remaining -= 16 + ea_time<M, Mode, S>();
}

template <int S> void op_cas2(uint32_t) {
    uint32_t ext1 = fetch16(), ext2 = fetch16();
    uint32_t a1 = cpu.dar[ext1 >> 12], a2 = cpu.dar[ext2 >> 12];
    // Both operands are read before either comparison, because the failure path needs both values
    // whichever one differed.
    uint32_t v1 = rd<S>(a1), v2 = rd<S>(a2);
    uint32_t dc1 = ext1 & 7, dc2 = ext2 & 7;
    // The second comparison runs only if the first matched, so the flags come from the first
    // mismatch, or from the second pair. No memory is written until both have matched.
    if (equal<S>(cpu.dar[dc1], v1) && equal<S>(cpu.dar[dc2], v2)) {
        wr<S>(a1, cpu.dar[(ext1 >> 6) & 7]);
        wr<S>(a2, cpu.dar[(ext2 >> 6) & 7]);
    } else {
        set_dreg<S>(dc1, v1);
        set_dreg<S>(dc2, v2);
    }
    cpu.remaining -= 28;
}

// ---- CHK2 / CMP2 ------------------------------------------------------------------------
// Rn against the bound pair at the operand: Z when it equals a bound, C when it
// lies outside. The pair is taken as the range from lower up to upper, which
// serves signed and unsigned bounds alike.
template <int S, int Mode> void op_chk2_cmp2(uint32_t op) {
    uint32_t ext = fetch16();
    uint32_t a = ea_address<M, Mode, S>(op & 7);
    uint32_t lower = rd<S>(a), upper = rd<S>(a + S);
    uint32_t value = cpu.dar[ext >> 12];
    uint32_t mask = MASK<S>;
    if (ext & 0x8000) {  // address register: the bounds are sign-extended, the whole register compared
        lower = uint32_t(sext<S>(lower));
        upper = uint32_t(sext<S>(upper));
        mask = 0xFFFFFFFF;
    } else {
        value &= mask;
    }
    cpu.z = value == lower || value == upper;
    // Subtracting the lower bound moves the range to start at zero. With byte bounds 0xF0 and 0x10
    // the span is 0x20: 0x05 maps to 0x15 and is inside, 0x80 maps to 0x90 and is outside.
    cpu.c = ((value - lower) & mask) > ((upper - lower) & mask);
    cpu.remaining -= 18 + ea_time<M, Mode, S>();
    // Bit 11 separates CHK2, which traps, from CMP2. Flags and time are settled first so the
    // exception starts from the finished state.
    if ((ext & 0x800) && cpu.c) exception(V_CHK, cpu.pc);
}

// ---- PACK / UNPK --------------------------------------------------------------------------
uint32_t pack(uint32_t v) { return ((v >> 4) & 0xF0) | (v & 0x0F); }
// 0x35 spreads to 0x0305; an adjustment of 0x3030 then makes it the ASCII digits 0x3335.
uint32_t unpack(uint32_t v) { return ((v << 4) & 0x0F00) | (v & 0x0F); }

template <bool Unpack> void op_pack_reg(uint32_t op) {
    uint32_t adj = fetch16();
    uint32_t src = cpu.dar[op & 7];
    uint32_t dy = (op >> 9) & 7;
    // The adjustment is added to the unpacked form in both directions: after unpacking, but before
    // packing.
    if (Unpack) set_dreg<2>(dy, unpack(src) + adj);
    else set_dreg<1>(dy, pack(src + adj));
    cpu.remaining -= Unpack ? 8 : 6;
}

template <bool Unpack> void op_pack_mem(uint32_t op) {
    uint32_t adj = fetch16();
    uint32_t& ax = cpu.dar[8 + (op & 7)];
    uint32_t& ay = cpu.dar[8 + ((op >> 9) & 7)];
    if (Unpack) {
        ax -= step_for<1>(op & 7);
        uint32_t v = unpack(rd8(ax)) + adj;
        // The low byte goes out first because the address descends, which leaves the word in
        // big-endian order. `ax` and `ay` are references, so if both name one register the
        // decrements accumulate.
        ay -= step_for<1>((op >> 9) & 7);
        wr8(ay, v);
        ay -= step_for<1>((op >> 9) & 7);
        wr8(ay, v >> 8);
    } else {
        ax -= step_for<1>(op & 7);
        // Predecrement meets the low byte first; the high byte lies one step below it.
        uint32_t lo = rd8(ax);
        ax -= step_for<1>(op & 7);
        uint32_t v = (rd8(ax) << 8 | lo) + adj;
        ay -= step_for<1>((op >> 9) & 7);
        wr8(ay, pack(v));
    }
    cpu.remaining -= 13;
}

// ---- MOVEC / MOVES --------------------------------------------------------------------------
uint32_t* control_register(uint32_t code) {
    switch (code) {
    case 0x000: return &cpu.sfc;
    case 0x001: return &cpu.dfc;
    case 0x002: return &cpu.cacr;
    case 0x801: return &cpu.vbr;
    case 0x802: return &cpu.caar;
    default: return nullptr;
    }
}

// Register number of a stack pointer reached by MOVEC, or -1.
int movec_sp(uint32_t code) {
    switch (code) {
    case 0x800: return M68K_REG_USP;
    case 0x803: return M68K_REG_MSP;
    case 0x804: return M68K_REG_ISP;
    default: return -1;
    }
}

// Indexed directly by the register code, so op_movec consults it only for codes 0 to 2. Writing
// 0xFF to SFC stores 7; the other registers take the whole value.
constexpr uint32_t CONTROL_MASK[3] = {7, 7, 3};  // SFC, DFC, CACR (no cache to enable)

void op_movec(uint32_t op) {
    // Checked before the extension word is fetched, so a privilege violation consumes nothing
    // beyond the opcode.
    if (!cpu.s) return exception_privilege();
    uint32_t ext = fetch16();
    uint32_t code = ext & 0xFFF;
    uint32_t& rn = cpu.dar[ext >> 12];
    uint32_t* cr = control_register(code);
    int sp = movec_sp(code);
    // A code found by neither lookup is illegal, and no register has been changed by then.
    if (!cr && sp < 0) return exception_illegal(V_ILLEGAL);
    bool to_control = op & 1;
    if (sp >= 0) {
        if (to_control) m68k_set_reg(sp, rn);
        else rn = m68k_get_reg(nullptr, sp);
    } else if (to_control) {
        *cr = code <= 2 ? rn & CONTROL_MASK[code] : rn;
    } else {
        rn = *cr;
    }
    cpu.remaining -= 12;
}

// Function codes select no separate address space on this board: MOVES is a
// plain access.
template <int S, int Mode> void op_moves(uint32_t op) {
    if (!cpu.s) return exception_privilege();
    uint32_t ext = fetch16();
    uint32_t a = ea_address<M, Mode, S>(op & 7);
    uint32_t r = ext >> 12;
    // Bit 11 set means register to memory. On loads an address register takes the sign-extended
    // value in full, while a data register goes through set_dreg at the operand size.
    if (ext & 0x800) {
        wr<S>(a, cpu.dar[r]);
    } else if (r >= 8) {
        cpu.dar[r] = uint32_t(sext<S>(rd<S>(a)));
    } else {
        set_dreg<S>(r, rd<S>(a));
    }
    cpu.remaining -= 7 + ea_time<M, Mode, S>();
}

template <int S> void add_sized_020(const Table& t) {
    // Bits 6-7 are both set in these opcodes, so the size sits higher up: CAS becomes 0x0AC0,
    // 0x0CC0 and 0x0EC0, CHK2/CMP2 0x00C0, 0x02C0 and 0x04C0.
    constexpr uint32_t cas_size = S == 1 ? 0x0A00 : S == 2 ? 0x0C00 : 0x0E00;
    constexpr uint32_t chk2_size = S == 1 ? 0x0000 : S == 2 ? 0x0200 : 0x0400;
    t.ea(0xFFC0, 0x00C0 | cas_size, per_mode<EA_MEM_ALT>([]<int Mo>() { return &op_cas<S, Mo>; }));
    t.ea(0xFFC0, 0x00C0 | chk2_size, per_mode<EA_CTRL>([]<int Mo>() { return &op_chk2_cmp2<S, Mo>; }));
    t.ea(0xFFC0, 0x0E00 | size_bits<S>(), per_mode<EA_MEM_ALT>([]<int Mo>() { return &op_moves<S, Mo>; }));
}

}  // namespace

void build_020(const Table& t) {
    t.ea(0xFFC0, 0x4C00, per_mode<EA_DATA>([]<int Mo>() { return &op_mull<Mo>; }));
    t.ea(0xFFC0, 0x4C40, per_mode<EA_DATA>([]<int Mo>() { return &op_divl<Mo>; }));
    add_bitfield<BFTST>(t);
    add_bitfield<BFEXTU>(t);
    add_bitfield<BFCHG>(t);
    add_bitfield<BFEXTS>(t);
    add_bitfield<BFCLR>(t);
    add_bitfield<BFFFO>(t);
    add_bitfield<BFSET>(t);
    add_bitfield<BFINS>(t);
    add_sized_020<1>(t);
    add_sized_020<2>(t);
    add_sized_020<4>(t);
    // These exact opcodes fall in the CAS rows at the immediate-operand slot, which is not an
    // alterable memory mode.
    t.op(0xFFFF, 0x0CFC, op_cas2<2>);
    t.op(0xFFFF, 0x0EFC, op_cas2<4>);
    t.op(0xF1F8, 0x8140, op_pack_reg<false>);
    t.op(0xF1F8, 0x8148, op_pack_mem<false>);
    t.op(0xF1F8, 0x8180, op_pack_reg<true>);
    t.op(0xF1F8, 0x8188, op_pack_mem<true>);
    // Bit 0 is left out of the mask because op_movec reads it as the transfer direction.
    t.op(0xFFFE, 0x4E7A, op_movec);
}

}  // namespace m68k
