// Program flow and system control: Bcc, BRA, BSR, DBcc, Scc, JMP, JSR, RTS,
// RTR, RTE, RTD, TRAP, TRAPV, TRAPcc, STOP, RESET, NOP.
#include "cpu/m68k_cpu.h"

namespace m68k {
namespace {

// ---- branches ---------------------------------------------------------------------
// Displacement sizes of Bcc/BSR: in the opcode, a word after it, a long (68EC020).
enum DispSize { DISP8, DISP16, DISP32 };

// The byte form comes from the low byte of the opcode, sign-extended, and fetches nothing: 0x60FE
// gives -2, a branch to itself. The word and long forms fetch, which moves cpu.pc on, so callers
// must save cpu.pc beforehand.
template <int D> uint32_t branch_disp(uint32_t op) {
    if constexpr (D == DISP8) return uint32_t(int32_t(int8_t(op)));
    else if constexpr (D == DISP16) return uint32_t(int32_t(int16_t(fetch16())));
    else return fetch32();
}

template <Model M, int D> void op_bcc(uint32_t op) {
    // Displacements count from the word after the opcode, so the base is taken before any
    // extension word is fetched.
    uint32_t base = cpu.pc;
    // Fetched even when the branch is not taken, so that execution falls through past the
    // extension words rather than into them.
    uint32_t disp = branch_disp<D>(op);
    if (condition(op >> 8)) {
        cpu.pc = base + disp;
        charge<M>(10, 6);
    } else {
        charge<M>(D == DISP8 ? 8 : 12, D == DISP8 ? 4 : 6);
    }
}

template <Model M, int D> void op_bra(uint32_t op) {
    uint32_t base = cpu.pc;
    // The assignment comes after the fetch inside branch_disp, so the target replaces the advanced
    // program counter.
    cpu.pc = base + branch_disp<D>(op);
    charge<M>(10, 6);
}

template <Model M, int D> void op_bsr(uint32_t op) {
    uint32_t base = cpu.pc;
    uint32_t disp = branch_disp<D>(op);
    // By now cpu.pc is past the displacement, which makes it the return address, while the target
    // still counts from base.
    push32(cpu.pc);
    cpu.pc = base + disp;
    charge<M>(18, 7);
}

template <Model M> void op_dbcc(uint32_t op) {
    uint32_t base = cpu.pc;
    uint32_t disp = uint32_t(int32_t(int16_t(fetch16())));
    // A true condition ends the loop with the counter untouched; cpu.pc is already past the
    // displacement.
    if (condition(op >> 8)) return charge<M>(12, 4);
    uint32_t r = op & 7;
    // Only the low word counts, and the loop ends on the wrap from 0 to 0xFFFF. A start value of 3
    // branches at 2, 1 and 0 and then falls through, so the body runs four times.
    uint32_t count = (cpu.dar[r] - 1) & 0xFFFF;
    set_dreg<2>(r, count);
    if (count == 0xFFFF) return charge<M>(14, 10);
    cpu.pc = base + disp;
    charge<M>(10, 6);
}

template <Model M, int Mode> void op_scc(uint32_t op) {
    bool t = condition(op >> 8);
    Operand<M, Mode, 1> dst(op & 7);
    if constexpr (M == M000 && !dst.is_reg) dst.read();  // a read-modify-write cycle on the 68000
    dst.write(t ? 0xFF : 0);
    // On the 68000 a register destination costs 6 when the condition holds and 4 when not; memory
    // costs 8 either way, plus the address time.
    if constexpr (M == M000) cpu.remaining -= (Mode == DN ? (t ? 6 : 4) : 8) + ea_time<M, Mode, 1>();
    else cpu.remaining -= (Mode == DN ? 4 : 6) + ea_time<M, Mode, 1>();
}

// ---- jumps and returns --------------------------------------------------------------
// JMP costs per control mode; JSR adds the push.
constexpr int32_t JMP_000[EA_MODES] = {0, 0, 8, 0, 0, 10, 14, 10, 12, 10, 14, 0};
// The zeros in JMP_000 belong to modes that are not control modes, for which build_flow enters no
// handler.
template <Model M, int Mode> constexpr int32_t jmp_time() {
    return M == M000 ? JMP_000[Mode] : 4 + EA_TIME_020[0][Mode];
}

template <Model M, int Mode> void op_jmp(uint32_t op) {
    cpu.pc = ea_address<M, Mode, 4>(op & 7);
    cpu.remaining -= jmp_time<M, Mode>();
}

template <Model M, int Mode> void op_jsr(uint32_t op) {
    // The target is worked out before the push, which moves A7 and would spoil an address based on
    // it. This also consumes the extension words, so cpu.pc is then the return address.
    uint32_t target = ea_address<M, Mode, 4>(op & 7);
    push32(cpu.pc);
    cpu.pc = target;
    cpu.remaining -= jmp_time<M, Mode>() + (M == M000 ? 8 : 3);
}

template <Model M> void op_rts(uint32_t) {
    cpu.pc = pop32();
    charge<M>(16, 10);
}

template <Model M> void op_rtr(uint32_t) {
    // The condition code word lies on top of the stack, below it the return address, so the pops
    // must keep this order.
    set_ccr(pop16());
    cpu.pc = pop32();
    charge<M>(20, 14);
}

template <Model M> void op_rte(uint32_t) {
    // The privilege test comes before the stack is touched, so a user mode attempt leaves the
    // frame in place.
    if (!cpu.s) return exception_privilege();
    take_rte();
    charge<M>(20, 20);
}

template <Model M> void op_rtd(uint32_t) {
    // Must be fetched before the pop replaces cpu.pc, or the displacement would be read at the
    // return address.
    uint32_t disp = uint32_t(int32_t(int16_t(fetch16())));
    cpu.pc = pop32();
    // Drops the caller's arguments after the return address: with a displacement of 8, A7 rises by
    // 12 in all.
    cpu.dar[15] += disp;
    charge<M>(16, 10);
}

// ---- traps -------------------------------------------------------------------------
template <Model M> void op_trap(uint32_t op) { exception(V_TRAP0 + (op & 15), cpu.pc); }

template <Model M> void op_trapv(uint32_t) {
    if (cpu.v) return exception(V_TRAPV, cpu.pc);
    charge<M>(4, 4);
}

// TRAPcc with no operand, a word or a long operand (skipped, for the handler).
template <Model M, int OperandWords> void op_trapcc(uint32_t op) {
    // Skipped before the test, so the next instruction and the address given to the exception both
    // lie past the operand. The trap shares the TRAPV vector.
    cpu.pc += 2 * OperandWords;
    if (condition(op >> 8)) return exception(V_TRAPV, cpu.pc);
    charge<M>(4, 4 + OperandWords);
}

// ---- system control ------------------------------------------------------------------
template <Model M> void op_stop(uint32_t) {
    if (!cpu.s) return exception_privilege();
    // The new status and the stopped flag are both set before update_attention runs, so it works
    // from the final state.
    set_sr(fetch16());
    cpu.stopped = 1;
    update_attention();
    charge<M>(4, 8);
}

template <Model M> void op_reset(uint32_t) {
    if (!cpu.s) return exception_privilege();
    charge<M>(132, 518);  // the RESET line is held this long; nothing here listens to it
}

template <Model M> void op_nop(uint32_t) { charge<M>(4, 2); }

// The patterns overlap: op_bcc covers all sixteen conditions, then BRA and BSR claim conditions 0
// and 1. The order of entry matters.
template <Model M, int D> void add_branches(const Table& t, uint32_t disp_mask, uint32_t disp_match) {
    t.op(0xF000 | disp_mask, 0x6000 | disp_match, op_bcc<M, D>);
    t.op(0xFF00 | disp_mask, 0x6000 | disp_match, op_bra<M, D>);
    t.op(0xFF00 | disp_mask, 0x6100 | disp_match, op_bsr<M, D>);
}

}  // namespace

template <Model M> void build_flow(const Table& t) {
    add_branches<M, DISP8>(t, 0, 0);
    // A low byte of 0x00 announces a displacement word, so this narrower pattern must follow the
    // byte form, which covers every low byte.
    add_branches<M, DISP16>(t, 0xFF, 0x00);
    // On the 68000 a low byte of 0xFF stays a plain displacement of -1.
    if constexpr (M == M020) add_branches<M, DISP32>(t, 0xFF, 0xFF);
    t.ea(0xF0C0, 0x50C0, per_mode<EA_DATA_ALT>([]<int Mo>() { return &op_scc<M, Mo>; }));
    t.op(0xF0F8, 0x50C8, op_dbcc<M>);
    t.ea(0xFFC0, 0x4EC0, per_mode<EA_CTRL>([]<int Mo>() { return &op_jmp<M, Mo>; }));
    t.ea(0xFFC0, 0x4E80, per_mode<EA_CTRL>([]<int Mo>() { return &op_jsr<M, Mo>; }));
    t.op(0xFFFF, 0x4E75, op_rts<M>);
    t.op(0xFFFF, 0x4E77, op_rtr<M>);
    t.op(0xFFFF, 0x4E73, op_rte<M>);
    t.op(0xFFF0, 0x4E40, op_trap<M>);
    t.op(0xFFFF, 0x4E76, op_trapv<M>);
    t.op(0xFFFF, 0x4E72, op_stop<M>);
    t.op(0xFFFF, 0x4E70, op_reset<M>);
    t.op(0xFFFF, 0x4E71, op_nop<M>);
    if constexpr (M == M020) {
        t.op(0xFFFF, 0x4E74, op_rtd<M>);
        t.op(0xF0FF, 0x50FC, op_trapcc<M, 0>);
        t.op(0xF0FF, 0x50FA, op_trapcc<M, 1>);
        t.op(0xF0FF, 0x50FB, op_trapcc<M, 2>);
    }
}

// The template body is visible only in this source file, so both models must be instantiated here
// for other files to link.
template void build_flow<M000>(const Table&);
template void build_flow<M020>(const Table&);

}  // namespace m68k
