// Data movement: MOVE, MOVEA, MOVEQ, MOVEM, MOVEP, LEA, PEA, EXG, SWAP, EXT,
// CLR, LINK, UNLK and the moves to and from SR, CCR and USP.
#include "cpu/m68k_cpu.h"

namespace m68k {
namespace {

// ---- MOVE / MOVEA -----------------------------------------------------------
// Cost of writing the destination, including the instruction itself.
constexpr int32_t MOVE_DST_000[2][EA_MODES] = {{4, 4, 8, 8, 8, 12, 14, 12, 16},
                                               {4, 4, 12, 12, 12, 16, 18, 16, 20}};
// The 68000 table already includes the instruction itself, so only the source time is added: a
// long move to (An) takes 12 from row 1, column 2. The 68EC020 adds a base of 2 to both address
// times.
template <Model M, int S, int Src, int Dst> constexpr int32_t move_time() {
    if constexpr (M == M000) return MOVE_DST_000[S == 4][Dst] + ea_time<M, Src, S>();
    else return 2 + ea_time<M, Src, S>() + EA_TIME_020[S == 4][Dst];
}

template <Model M, int S, int Src, int Dst> void op_move(uint32_t op) {
    // The source is read completely before the destination operand is built. Its extension words
    // come first in the instruction stream, and a destination using the same address register must
    // see the source's update.
    uint32_t v = Operand<M, Src, S>(op & 7).read();
    Operand<M, Dst, S>((op >> 9) & 7).write(v);
    flags_logic<S>(v);
    cpu.remaining -= move_time<M, S, Src, Dst>();
}

template <Model M, int S, int Src> void op_movea(uint32_t op) {
    // A word is sign-extended to fill the whole address register, 0x8000 becoming 0xFFFF8000, and
    // no flags change. The store comes last, so the loaded value wins when the source steps the
    // same register.
    cpu.dar[8 + ((op >> 9) & 7)] = uint32_t(sext<S>(Operand<M, Src, S>(op & 7).read()));
    cpu.remaining -= move_time<M, S, Src, AN>();
}

// Mask and match of the destination field (bits 6-11) for a mode.
constexpr uint32_t dst_mask(int mode) { return mode < AW ? 0x01C0 : 0x0FC0; }
// The destination field holds the register above the mode, the reverse of the source field. Below
// AW the register bits stay free, so DI (5) gives 0x0140; the absolute modes use them to tell
// themselves apart, so AL gives 0x03C0 and the mask covers all six bits.
constexpr uint32_t dst_match(int mode) { return mode < AW ? uint32_t(mode) << 6 : 0x01C0 | uint32_t(mode - AW) << 9; }

template <Model M, int S> void build_move_size(const Table& t, uint32_t size_nibble) {
    // An address register cannot be the source of a byte move, so that size gets the data modes
    // only.
    constexpr uint32_t src_modes = S == 1 ? EA_DATA : EA_ALL;
    [&]<int... D>(std::integer_sequence<int, D...>) {
        (t.ea(0xF000 | dst_mask(D), size_nibble | dst_match(D),
              per_mode<src_modes>([]<int Src>() { return &op_move<M, S, Src, D>; })),
         ...);
    }(std::integer_sequence<int, DN, AI, PI, PD, DI, IX, AW, AL>{});
    // Address register destinations are left out of the list above because MOVEA extends the value
    // and keeps the flags; it has no byte form.
    if constexpr (S != 1)
        t.ea(0xF1C0, size_nibble | 0x0040, per_mode<EA_ALL>([]<int Src>() { return &op_movea<M, S, Src>; }));
}

template <Model M> void op_moveq(uint32_t op) {
    // The byte in the opcode is extended to all 32 bits, so the whole register is replaced: 0xFF
    // loads 0xFFFFFFFF.
    uint32_t v = uint32_t(int32_t(int8_t(op)));
    cpu.dar[(op >> 9) & 7] = v;
    flags_logic<4>(v);
    charge<M>(4, 2);
}

// ---- MOVEM ------------------------------------------------------------------
template <Model M, int Mode> constexpr int32_t movem_base(bool to_memory) {
    if constexpr (M == M020) return to_memory ? 4 : 8;
    // Predecrement has a flat cost with no separate address time. With movem_per_reg, storing six
    // long registers to -(A7) on the 68000 costs 8 + 6 * 8 = 56.
    if (to_memory) return Mode == PD ? 8 : 4 + EA_TIME_000[0][Mode];
    return 8 + EA_TIME_000[0][Mode];
}
template <int S> constexpr int32_t movem_per_reg(Model m) { return m == M020 ? (S == 4 ? 4 : 3) : (S == 4 ? 8 : 4); }

template <Model M, int S, int Mode> void op_movem_to_mem(uint32_t op) {
    // The register list directly follows the opcode, so it must be fetched before ea_address reads
    // any extension words of its own.
    uint32_t list = fetch16();
    uint32_t reg = op & 7;
    int count = 0;
    if constexpr (Mode == PD) {
        // Stored from A7 down to D0; bit 0 of the list names A7.
        uint32_t a = cpu.dar[8 + reg];
        // Matters only when the list includes the address register itself: a long store of A0 to
        // -(A0) with A0 at 0x1000 writes 0x1000 on the 68000 and 0x0FFC on the 68EC020.
        uint32_t stored_an = a;
        if constexpr (M == M020) stored_an = a - S;  // the 68EC020 stores An already stepped once
        for (int i = 0; i < 16; i++) {
            if (!(list >> i & 1)) continue;
            uint32_t r = 15 - i;
            a -= S;
            wr<S>(a, r == 8 + reg ? stored_an : cpu.dar[r]);
            count++;
        }
        // The register is updated once, after the last store; an empty list leaves it as it was.
        cpu.dar[8 + reg] = a;
    } else {
        uint32_t a = ea_address<M, Mode, S>(reg);
        for (int r = 0; r < 16; r++) {
            if (!(list >> r & 1)) continue;
            wr<S>(a, cpu.dar[r]);
            a += S;
            count++;
        }
    }
    cpu.remaining -= movem_base<M, Mode>(true) + count * movem_per_reg<S>(M);
}

template <Model M, int S, int Mode> void op_movem_to_reg(uint32_t op) {
    uint32_t list = fetch16();
    uint32_t reg = op & 7;
    // Postincrement starts from the register and steps a local copy. The unused side of the
    // conditional is still compiled, so it is given AI in place of PI.
    uint32_t a = Mode == PI ? cpu.dar[8 + reg] : ea_address<M, Mode == PI ? AI : Mode, S>(reg);
    int count = 0;
    for (int r = 0; r < 16; r++) {
        if (!(list >> r & 1)) continue;
        // Word loads are sign-extended to 32 bits for data registers too, so the upper half is
        // replaced, unlike an ordinary word move.
        cpu.dar[r] = uint32_t(sext<S>(rd<S>(a)));
        a += S;
        count++;
    }
    // Written after the loop, so the final address overrides whatever the list loaded into this
    // same register.
    if constexpr (Mode == PI) cpu.dar[8 + reg] = a;
    cpu.remaining -= movem_base<M, Mode>(false) + count * movem_per_reg<S>(M);
}

// ---- MOVEP ------------------------------------------------------------------
// Moves a register's bytes to or from every other byte of memory.
template <Model M, int S, bool ToMemory> void op_movep(uint32_t op) {
    uint32_t a = cpu.dar[8 + (op & 7)] + uint32_t(int32_t(int16_t(fetch16())));
    uint32_t d = (op >> 9) & 7;
    if constexpr (ToMemory) {
        // The highest byte goes to the lowest address: 0x11223344 stored at 0x100 puts 0x11, 0x22,
        // 0x33 and 0x44 at 0x100, 0x102, 0x104 and 0x106.
        for (int i = S - 1; i >= 0; i--, a += 2) wr8(a, cpu.dar[d] >> (8 * i));
    } else {
        uint32_t v = 0;
        for (int i = 0; i < S; i++, a += 2) v = v << 8 | rd8(a);
        // The word form replaces only the low half of the data register.
        set_dreg<S>(d, v);
    }
    charge<M>(S == 4 ? 24 : 16, S == 4 ? 14 : 10);
}

// ---- LEA / PEA ----------------------------------------------------------------
// Address calculation times of the control modes (no operand fetch).
constexpr int32_t CALC_000[EA_MODES] = {0, 0, 0, 0, 0, 4, 8, 4, 8, 4, 8, 0};
template <Model M, int Mode> constexpr int32_t calc_time() {
    return M == M000 ? CALC_000[Mode] : EA_TIME_020[0][Mode];
}

template <Model M, int Mode> void op_lea(uint32_t op) {
    // Only the address is computed; memory at it is not read and the flags stay as they are.
    cpu.dar[8 + ((op >> 9) & 7)] = ea_address<M, Mode, 4>(op & 7);
    cpu.remaining -= (M == M000 ? 4 : 2) + calc_time<M, Mode>();
}

template <Model M, int Mode> void op_pea(uint32_t op) {
    // The address is evaluated before the push moves A7, so PEA (A7) pushes the old stack pointer.
    push32(ea_address<M, Mode, 4>(op & 7));
    cpu.remaining -= (M == M000 ? 12 : 5) + calc_time<M, Mode>();
}

// ---- register exchanges -----------------------------------------------------------
template <Model M, uint32_t XBank, uint32_t YBank> void op_exg(uint32_t op) {
    // cpu.dar holds D0-D7 at 0-7 and A0-A7 at 8-15, so bank offsets of 0 or 8 cover the three
    // forms. The swap is always of full 32-bit registers.
    uint32_t& x = cpu.dar[XBank + ((op >> 9) & 7)];
    uint32_t& y = cpu.dar[YBank + (op & 7)];
    std::swap(x, y);
    charge<M>(6, 2);
}

template <Model M> void op_swap(uint32_t op) {
    uint32_t& d = cpu.dar[op & 7];
    // 0x12345678 becomes 0x56781234; the flags then describe all 32 bits.
    d = d >> 16 | d << 16;
    flags_logic<4>(d);
    charge<M>(4, 4);
}

// EXT.W (byte to word), EXT.L (word to long), EXTB.L (byte to long).
template <Model M, int From, int To> void op_ext(uint32_t op) {
    uint32_t r = op & 7;
    // Extended to 32 bits first, then cut to the target size by set_dreg: EXT.W turns 0x12340080
    // into 0x1234FF80 and keeps the upper half.
    uint32_t v = uint32_t(sext<From>(cpu.dar[r]));
    set_dreg<To>(r, v);
    flags_logic<To>(v);
    charge<M>(4, 4);
}

// ---- CLR ------------------------------------------------------------------------
constexpr FormCost T_CLR{{4, 2}, {6, 2}, {8, 4}, {12, 4}};

template <Model M, int S, int Mode> void op_clr(uint32_t op) {
    Operand<M, Mode, S> dst(op & 7);
    if constexpr (M == M000 && !dst.is_reg) dst.read();  // the 68000 reads the operand before clearing it
    dst.write(0);
    // X is not part of this; CLR leaves it alone, so a multi-precision sequence can carry it
    // across.
    cpu.n = cpu.v = cpu.c = 0;
    cpu.z = 1;
    charge_form<M, Mode, S>(T_CLR);
}

// ---- LINK / UNLK ---------------------------------------------------------------
template <Model M, int S> void op_link(uint32_t op) {
    uint32_t r = 8 + (op & 7);
    int32_t disp = S == 2 ? int32_t(int16_t(fetch16())) : int32_t(fetch32());
    // The order matters: the old register is saved, the register then points at the saved copy,
    // and only then is the frame reserved. With A7 at 0x1000 and a displacement of -8, the
    // register becomes 0x0FFC and A7 0x0FF4.
    push32(cpu.dar[r]);
    cpu.dar[r] = cpu.dar[15];
    cpu.dar[15] += uint32_t(disp);
    charge<M>(16, S == 2 ? 5 : 6);
}

template <Model M> void op_unlk(uint32_t op) {
    uint32_t r = 8 + (op & 7);
    // Undoes LINK by dropping the frame first. In that example A7 returns to 0x0FFC, and the pop
    // restores the register and leaves A7 at 0x1000.
    cpu.dar[15] = cpu.dar[r];
    cpu.dar[r] = pop32();
    charge<M>(12, 6);
}

// ---- SR, CCR, USP ---------------------------------------------------------------
template <Model M> void op_move_usp(uint32_t op) {
    if (!cpu.s) return exception_privilege();
    uint32_t& an = cpu.dar[8 + (op & 7)];
    // Bit 3 of the opcode gives the direction, which is why one table entry with a four-bit
    // wildcard serves both.
    if (op & 8) an = cpu.sp[SP_USP];
    else cpu.sp[SP_USP] = an;
    charge<M>(4, 2);
}

constexpr FormCost T_MOVE_FROM_SR{{6, 8}, {6, 8}, {8, 5}, {8, 5}};
constexpr FormCost T_MOVE_FROM_CCR{{4, 4}, {4, 4}, {5, 5}, {5, 5}};

template <Model M, int Mode> void op_move_from_sr(uint32_t op) {
    // Reading SR is open to user mode on the 68000 and privileged on the 68EC020, where user code
    // has MOVE from CCR instead.
    if (M == M020 && !cpu.s) return exception_privilege();
    Operand<M, Mode, 2>(op & 7).write(get_sr());
    charge_form<M, Mode, 2>(T_MOVE_FROM_SR);
}

template <Model M, int Mode> void op_move_from_ccr(uint32_t op) {
    // Keeps X, N, Z, V and C; the upper bits of the word are written as zero.
    Operand<M, Mode, 2>(op & 7).write(get_sr() & 0x1F);
    charge_form<M, Mode, 2>(T_MOVE_FROM_CCR);
}

template <Model M, int Mode> void op_move_to_ccr(uint32_t op) {
    // The operand is a full word even though only the condition codes are loaded, so a memory
    // source is read as two bytes.
    set_ccr(Operand<M, Mode, 2>(op & 7).read());
    cpu.remaining -= (M == M000 ? 12 : 4) + ea_time<M, Mode, 2>();
}

template <Model M, int Mode> void op_move_to_sr(uint32_t op) {
    if (!cpu.s) return exception_privilege();
    // The operand is read under the old status, before set_sr can take the processor out of
    // supervisor mode.
    set_sr(Operand<M, Mode, 2>(op & 7).read());
    cpu.remaining -= (M == M000 ? 12 : 8) + ea_time<M, Mode, 2>();
}

}  // namespace

template <Model M> void build_move(const Table& t) {
    build_move_size<M, 1>(t, 0x1000);
    // The size codes of MOVE are not in numeric order: 1 is byte, 3 is word and 2 is long.
    build_move_size<M, 2>(t, 0x3000);
    build_move_size<M, 4>(t, 0x2000);
    t.op(0xF100, 0x7000, op_moveq<M>);

    // Stores add predecrement to the alterable control modes, loads add postincrement to all
    // control modes, PC-relative ones included. Each direction has only its own stepping mode.
    t.ea(0xFFC0, 0x4880, per_mode<EA_CTRL_ALT | 1u << PD>([]<int Mo>() { return &op_movem_to_mem<M, 2, Mo>; }));
    t.ea(0xFFC0, 0x48C0, per_mode<EA_CTRL_ALT | 1u << PD>([]<int Mo>() { return &op_movem_to_mem<M, 4, Mo>; }));
    t.ea(0xFFC0, 0x4C80, per_mode<EA_CTRL | 1u << PI>([]<int Mo>() { return &op_movem_to_reg<M, 2, Mo>; }));
    t.ea(0xFFC0, 0x4CC0, per_mode<EA_CTRL | 1u << PI>([]<int Mo>() { return &op_movem_to_reg<M, 4, Mo>; }));
    t.op(0xF1F8, 0x0108, op_movep<M, 2, false>);
    t.op(0xF1F8, 0x0148, op_movep<M, 4, false>);
    t.op(0xF1F8, 0x0188, op_movep<M, 2, true>);
    t.op(0xF1F8, 0x01C8, op_movep<M, 4, true>);

    t.ea(0xF1C0, 0x41C0, per_mode<EA_CTRL>([]<int Mo>() { return &op_lea<M, Mo>; }));
    t.ea(0xFFC0, 0x4840, per_mode<EA_CTRL>([]<int Mo>() { return &op_pea<M, Mo>; }));
    t.op(0xF1F8, 0xC140, op_exg<M, 0, 0>);
    t.op(0xF1F8, 0xC148, op_exg<M, 8, 8>);
    t.op(0xF1F8, 0xC188, op_exg<M, 0, 8>);
    // SWAP and EXT use the data register encodings of PEA and the MOVEM stores, which those leave
    // free because a register has no address.
    t.op(0xFFF8, 0x4840, op_swap<M>);
    t.op(0xFFF8, 0x4880, op_ext<M, 1, 2>);
    t.op(0xFFF8, 0x48C0, op_ext<M, 2, 4>);
    t.ea(0xFFC0, 0x4200, per_mode<EA_DATA_ALT>([]<int Mo>() { return &op_clr<M, 1, Mo>; }));
    t.ea(0xFFC0, 0x4240, per_mode<EA_DATA_ALT>([]<int Mo>() { return &op_clr<M, 2, Mo>; }));
    t.ea(0xFFC0, 0x4280, per_mode<EA_DATA_ALT>([]<int Mo>() { return &op_clr<M, 4, Mo>; }));
    t.op(0xFFF8, 0x4E50, op_link<M, 2>);
    t.op(0xFFF8, 0x4E58, op_unlk<M>);
    t.op(0xFFF0, 0x4E60, op_move_usp<M>);
    t.ea(0xFFC0, 0x40C0, per_mode<EA_DATA_ALT>([]<int Mo>() { return &op_move_from_sr<M, Mo>; }));
    t.ea(0xFFC0, 0x44C0, per_mode<EA_DATA>([]<int Mo>() { return &op_move_to_ccr<M, Mo>; }));
    t.ea(0xFFC0, 0x46C0, per_mode<EA_DATA>([]<int Mo>() { return &op_move_to_sr<M, Mo>; }));
    if constexpr (M == M020) {
        t.op(0xFFF8, 0x49C0, op_ext<M, 1, 4>);
        t.op(0xFFF8, 0x4808, op_link<M, 4>);
        t.ea(0xFFC0, 0x42C0, per_mode<EA_DATA_ALT>([]<int Mo>() { return &op_move_from_ccr<M, Mo>; }));
    }
}

template void build_move<M000>(const Table&);
template void build_move<M020>(const Table&);

}  // namespace m68k
