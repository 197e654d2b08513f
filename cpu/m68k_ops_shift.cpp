// Shifts, rotates and the single-bit operations BTST, BCHG, BCLR, BSET.
#include "cpu/m68k_cpu.h"

namespace m68k {
namespace {

// The values are the opcode's own kind field, which add_shift moves into place, so they must not
// be renumbered.
enum ShiftKind { AS = 0, LS = 1, ROX = 2, RO = 3 };

// Bits shifted out last, for a shift by n (1..) to the left or right.
template <int S> uint32_t last_out_left(uint32_t v, uint32_t n) {
    // Needs n of at least 1 and a v masked to the size. A byte of 0x81 shifted by 1 gives bit 7,
    // which is 1; a shift by the full width gives bit 0, and anything longer gives 0.
    return n <= uint32_t(BITS<S>) ? (v >> (BITS<S> - n)) & 1 : 0;
}
template <int S> uint32_t last_out_right(uint32_t v, uint32_t n) {
    // A count of 0 would wrap n - 1, so callers handle it beforehand.
    return n <= uint32_t(BITS<S>) ? (v >> (n - 1)) & 1 : 0;
}

// Shifts or rotates v (already masked to the size) by count (0-63) and sets
// the flags; a count of 0 clears C (ROX: copies X) and leaves X alone.
template <int S, int Kind, bool Left> uint32_t shift(uint32_t v, uint32_t count) {
    constexpr uint32_t bits = BITS<S>;
    uint32_t res = v;
    cpu.v = 0;
    if constexpr (Kind == ROX) {
        // X takes part in the rotation, so the cycle is one longer than the operand: a byte is
        // back to its start after 9 steps.
        uint32_t n = count % (bits + 1);
        for (uint32_t i = 0; i < n; i++) {
            uint32_t out = Left ? msb<S>(res) : res & 1;
            // Each step feeds in the old X, so X may be replaced only after the result is formed.
            res = Left ? ((res << 1) | cpu.x) & MASK<S> : (res >> 1) | (cpu.x << (bits - 1));
            cpu.x = out;
        }
        cpu.c = cpu.x;
    } else if (count == 0) {
        cpu.c = 0;
    } else if constexpr (Kind == RO) {
        uint32_t n = count % bits;
        // The guard avoids a shift by the full width, which C++ leaves undefined for 32 bits.
        if (n) res = Left ? ((v << n) | (v >> (bits - n))) & MASK<S> : ((v >> n) | (v << (bits - n))) & MASK<S>;
        // Taken from the result, so it also holds for whole turns: a byte of 0x81 rotated left by
        // 8 is unchanged but sets C.
        cpu.c = Left ? res & 1 : msb<S>(res);
    } else if constexpr (Left) {
        res = count >= bits ? 0 : (v << count) & MASK<S>;
        cpu.c = cpu.x = last_out_left<S>(v, count);
        if constexpr (Kind == AS) {
            // V: the sign bit changed at some point of the shift.
            if (count >= bits) {
                // Once every bit has been shifted out, zeros have passed through the sign
                // position, so any set bit means a change of sign.
                cpu.v = v != 0;
            } else {
                // Covers the count + 1 bits that pass through the sign position, which must all be
                // equal to keep V clear. For a byte shifted by 2 the mask is 0xE0: 0x60 sets V,
                // 0xE0 does not.
                uint32_t top = (MASK<S> << (bits - count - 1)) & MASK<S>;
                cpu.v = (v & top) != 0 && (v & top) != top;
            }
        }
    } else if constexpr (Kind == AS) {
        uint32_t sign = msb<S>(v);
        // Long counts fill the result with the sign, and C and X take the sign too.
        res = count >= bits ? (sign ? MASK<S> : 0) : uint32_t(sext<S>(v) >> count) & MASK<S>;
        cpu.c = cpu.x = count >= bits ? sign : last_out_right<S>(v, count);
    } else {
        res = count >= bits ? 0 : v >> count;
        cpu.c = cpu.x = last_out_right<S>(v, count);
    }
    flags_nz<S>(res);
    return res;
}

template <Model M, int S, int Kind, bool Left, bool CountInReg> void op_shift_reg(uint32_t op) {
    uint32_t field = (op >> 9) & 7;
    // An immediate field of 0 means 8: (0 - 1) & 7 is 7, plus 1. A register count is taken modulo
    // 64 and may be 0.
    uint32_t count = CountInReg ? cpu.dar[field] & 63 : ((field - 1) & 7) + 1;
    uint32_t r = op & 7;
    set_dreg<S>(r, shift<S, Kind, Left>(cpu.dar[r] & MASK<S>, count));
    charge<M>((S == 4 ? 8 : 6) + 2 * int32_t(count), Kind == AS && Left ? 8 : 4);
}

template <Model M, int Kind, bool Left, int Mode> void op_shift_mem(uint32_t op) {
    Operand<M, Mode, 2> dst(op & 7);
    // Memory shifts are word-sized and move by one bit only.
    dst.write(shift<2, Kind, Left>(dst.read(), 1));
    cpu.remaining -= (M == M000 ? 8 : 5) + ea_time<M, Mode, 2>();
}

// ---- single bits ------------------------------------------------------------------
enum BitOp { TST = 0, CHG = 1, CLR = 2, SET = 3 };

// {register, memory} costs, dynamic and static forms: {68000, 68EC020}.
constexpr Cyc BIT_TIME[2][4][2] = {
    {{{6, 4}, {4, 4}}, {{8, 4}, {8, 6}}, {{10, 4}, {8, 6}}, {{8, 4}, {8, 6}}},
    {{{10, 4}, {8, 4}}, {{12, 6}, {12, 6}}, {{14, 6}, {12, 6}}, {{12, 6}, {12, 6}}},
};

template <Model M, int Op, bool Static, int Mode> void op_bit(uint32_t op) {
    constexpr int S = Mode == DN ? 4 : 1;
    // Bit numbers wrap at 32 in a register and at 8 in memory, where bit 10 means bit 2. The
    // static number must be fetched before the operand reads its extension words.
    uint32_t bit = (Static ? fetch16() : cpu.dar[(op >> 9) & 7]) & (BITS<S> - 1);
    Operand<M, Mode, S> dst(op & 7);
    uint32_t v = dst.read();
    uint32_t mask = 1u << bit;
    // Z reflects the bit before it is changed; the other flags are untouched.
    cpu.z = (v & mask) == 0;
    if constexpr (Op == CHG) dst.write(v ^ mask);
    else if constexpr (Op == CLR) dst.write(v & ~mask);
    else if constexpr (Op == SET) dst.write(v | mask);
    charge<M>(BIT_TIME[Static][Op][Mode != DN]);
    cpu.remaining -= ea_time<M, Mode, S>();
}

template <Model M, int Kind, bool Left> void add_shift(const Table& t) {
    // A long LS shift to the left by a register count becomes 0xE108 | 0xA0 = 0xE1A8.
    constexpr uint32_t base = 0xE000 | (Left ? 0x100 : 0) | uint32_t(Kind) << 3;
    t.op(0xF1F8, base | 0x00, op_shift_reg<M, 1, Kind, Left, false>);
    t.op(0xF1F8, base | 0x40, op_shift_reg<M, 2, Kind, Left, false>);
    t.op(0xF1F8, base | 0x80, op_shift_reg<M, 4, Kind, Left, false>);
    t.op(0xF1F8, base | 0x20, op_shift_reg<M, 1, Kind, Left, true>);
    t.op(0xF1F8, base | 0x60, op_shift_reg<M, 2, Kind, Left, true>);
    t.op(0xF1F8, base | 0xA0, op_shift_reg<M, 4, Kind, Left, true>);
    t.ea(0xFFC0, 0xE0C0 | uint32_t(Kind) << 9 | (Left ? 0x100 : 0),
         per_mode<EA_MEM_ALT>([]<int Mo>() { return &op_shift_mem<M, Kind, Left, Mo>; }));
}

template <Model M, int Op> void add_bit(const Table& t) {
    // BTST writes nothing, so it also accepts PC-relative sources, and immediate data in the
    // dynamic form only.
    constexpr uint32_t dyn_modes = Op == TST ? EA_DATA : EA_DATA_ALT;
    constexpr uint32_t static_modes = Op == TST ? EA_DATA & ~(1u << IMM) : EA_DATA_ALT;
    t.ea(0xF1C0, 0x0100 | Op << 6, per_mode<dyn_modes>([]<int Mo>() { return &op_bit<M, Op, false, Mo>; }));
    t.ea(0xFFC0, 0x0800 | Op << 6, per_mode<static_modes>([]<int Mo>() { return &op_bit<M, Op, true, Mo>; }));
}

}  // namespace

template <Model M> void build_shift(const Table& t) {
    add_shift<M, AS, false>(t);
    add_shift<M, AS, true>(t);
    add_shift<M, LS, false>(t);
    add_shift<M, LS, true>(t);
    add_shift<M, ROX, false>(t);
    add_shift<M, ROX, true>(t);
    add_shift<M, RO, false>(t);
    add_shift<M, RO, true>(t);
    add_bit<M, TST>(t);
    add_bit<M, CHG>(t);
    add_bit<M, CLR>(t);
    add_bit<M, SET>(t);
}

// Instantiated here because the definitions are local to this source file.
template void build_shift<M000>(const Table&);
template void build_shift<M020>(const Table&);

}  // namespace m68k
