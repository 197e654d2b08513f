// ES5510 program execution. Each step fetches one instruction while the MAC and the
// ALU complete the previous one and the delay memory completes operations issued one
// and two steps earlier; the order of the sub-steps decides which values an
// instruction sees, and programs rely on it.
#include "board/es5510.h"

#include <array>
#include <initializer_list>
#include <utility>

namespace {

constexpr uint32_t kMask24 = 0xFFFFFF;
constexpr uint32_t kSign24 = 0x800000;
constexpr uint8_t kAllFlags = ES5510_N | ES5510_C | ES5510_V | ES5510_LT | ES5510_Z;

int32_t sext24(uint32_t x) { return int32_t((x & kMask24) ^ kSign24) - int32_t(kSign24); }
uint32_t neg24(uint32_t x) { return (0x1000000 - x) & kMask24; }

// ---- ALU -------------------------------------------------------------------------

// An operation's result, the flags it changes and their new values.
struct alu_out_t {
  uint32_t r;
  uint8_t changed, flags;
};

uint8_t flag(bool on, uint8_t f) { return on ? f : 0; }
uint8_t nz_flags(uint32_t r) { return flag(r & kSign24, ES5510_N) | flag(r == 0, ES5510_Z); }

// A 24-bit sum and its flag bits, each 0 or 1: sign, carry out of bit 23, signed
// overflow, zero. The additions build their flags from these by shifts alone, since
// nearly every instruction of a program adds.
struct sum24_t {
  uint32_t t, n, c, v, z;
};

sum24_t sum24(uint32_t a, uint32_t b) {
  const uint32_t s = a + b;
  const uint32_t t = s & kMask24;
  return {t, t >> 23, s >> 24, (~(a ^ b) & (t ^ a)) >> 23, uint32_t(t == 0)};
}

// Saturated, an overflow gives the limit of a's sign; then N is a's sign and so the
// opposite of the wrapped sum's, which LT keeps, and Z is clear.
[[gnu::always_inline]] inline alu_out_t add_saturated(uint32_t a, uint32_t b) {
  const sum24_t s = sum24(a, b);
  const uint32_t n = s.n ^ s.v;
  return {s.v ? 0x7FFFFFu + (a >> 23) : s.t, kAllFlags,
          uint8_t(n << 7 | s.c << 6 | s.v << 5 | n << 4 | (s.z & ~s.v) << 3)};
}

[[gnu::always_inline]] inline alu_out_t add_modular(uint32_t a, uint32_t b) {
  const sum24_t s = sum24(a, b);
  return {s.t, kAllFlags,
          uint8_t(s.n << 7 | s.c << 6 | s.v << 5 | (s.n ^ s.v) << 4 | s.z << 3)};
}

alu_out_t logic(uint32_t r) { return {r, ES5510_N | ES5510_Z, nz_flags(r)}; }

// sext24(b) times 2^shift, saturated to 24 bits; C reports the bit carried out.
alu_out_t shift_saturated(uint32_t b, uint32_t shift, uint32_t carry_bit) {
  const int64_t v = int64_t(sext24(b)) * (int64_t(1) << shift);
  const uint8_t c = flag((b >> carry_bit) & 1, ES5510_C);
  constexpr uint8_t changed = ES5510_N | ES5510_Z | ES5510_V | ES5510_C;
  if (v >= -int64_t(kSign24) && v < int64_t(kSign24)) {
    const uint32_t r = uint32_t(v) & kMask24;
    return {r, changed, uint8_t(nz_flags(r) | c)};
  }
  const bool neg = b & kSign24;
  return {neg ? kSign24 : 0x7FFFFFu, changed, uint8_t(flag(neg, ES5510_N) | ES5510_V | c)};
}

alu_out_t ones_magnitude(uint32_t b) {
  const bool neg = b & kSign24;
  const uint32_t r = neg ? b ^ kMask24 : b;
  return {r, ES5510_N | ES5510_C | ES5510_Z, uint8_t(flag(neg, ES5510_C) | flag(r == 0, ES5510_Z))};
}

// A switch rather than a table of functions: the compiler inlines every operation into
// the step, which the DSP runs for each of its 160 instructions every sample frame.
[[gnu::always_inline]] inline alu_out_t alu_op(uint32_t op, uint32_t a, uint32_t b) {
  switch (op) {
    case 0: return add_saturated(a, b);
    case 1: return add_saturated(a, neg24(b));
    case 2: return add_modular(a, b);
    case 3:
    case 4: return add_modular(a, neg24(b));  // 4 compares: flags only
    case 5: return logic(a & b);
    case 6: return logic(a | b);
    case 7: return logic(a ^ b);
    case 8: return ones_magnitude(b);
    case 9: return {b, 0, 0};
    case 10: return shift_saturated(b, 2, 22);
    case 11: return shift_saturated(b, 8, 16);
    case 12: return {(b << 15) & 0x7FFFFF, ES5510_N | ES5510_C, flag(b & kSign24, ES5510_C)};
    case 13: return add_modular(0x7FFFFF, neg24(b));
    case 14:  // arithmetic shift right
      return {(b & kSign24) | (b >> 1), ES5510_N | ES5510_C,
              uint8_t(flag(b & kSign24, ES5510_N) | flag(b & 1, ES5510_C))};
    default: return {0, 0, 0};  // 15, end of pass
  }
}

[[gnu::always_inline]] inline es5510_alu_result_t alu(uint32_t op, uint32_t a, uint32_t b,
                                                      uint8_t ccr) {
  const alu_out_t o = alu_op(op, a, b);
  return {o.r, uint8_t(((ccr & ~o.changed) | o.flags) & 0xF8)};
}

// ---- MAC ---------------------------------------------------------------------------------

[[gnu::always_inline]] inline es5510_mac_result_t mac(uint32_t c, uint32_t d, uint32_t shift,
                                                      bool accumulate, int64_t acc) {
  // The accumulator is kept whole, so a program that keeps accumulating while saturated
  // could run it past 64 bits; unsigned sums make that wrap instead of overflow.
  uint64_t p = uint64_t(int64_t(sext24(c)) * sext24(d)) << shift;
  if (accumulate) p += uint64_t(acc);
  const int64_t v = int64_t(p);
  constexpr int64_t kLimit = int64_t(1) << 47;
  const bool ovf = v < -kLimit || v >= kLimit;
  const uint32_t r = ovf ? (v < 0 ? kSign24 : 0x7FFFFFu) : uint32_t(v >> 24) & kMask24;
  return {v, uint8_t(ovf), r};
}

// ---- Decoding tables -----------------------------------------------------------------

// Operand and destination select: which operands come from the delay input and where
// the two results go.
struct select_t {
  bool alu_dil, mac_dil;
  uint8_t alu_dest, mac_dest;
};
constexpr uint8_t R = ES5510_TO_REG, Q = ES5510_TO_DOL;
constexpr select_t kSelect[16] = {
    {false, false, R, R},     {false, false, R, Q},     {false, false, R, R | Q},
    {false, true, R, R},      {false, true, R, R | Q},  {false, false, Q, R},
    {false, true, Q, R},      {false, false, R | Q, R}, {false, true, R | Q, R},
    {true, false, R, R},      {true, false, R, Q},      {true, false, R, R | Q},
    {true, true, R, R},       {true, true, R, R | Q},   {true, false, R | Q, R},
    {true, true, R | Q, R},
};

enum base_t : uint8_t { kDelayLine, kTableA, kTableB, kNoBase };
struct ram_op_t {
  base_t base;
  uint32_t kind;
};
constexpr ram_op_t kRamOps[8] = {
    {kDelayLine, ES5510_RAM_READ}, {kDelayLine, ES5510_RAM_WRITE},
    {kTableA, ES5510_RAM_READ},    {kTableA, ES5510_RAM_WRITE},
    {kTableB, ES5510_RAM_READ},    {kDelayLine, ES5510_RAM_DUMP},
    {kNoBase, ES5510_RAM_READ},    {kNoBase, ES5510_RAM_WRITE},
};

// ---- Registers and the delay-output queue ---------------------------------------------

// The serial words are the special registers programs use most (every sample enters
// and leaves through them), so they stay on the fast path beside the general registers.
constexpr uint32_t kSerialFirst = 234, kSerialCount = 8;

[[gnu::always_inline]] inline uint32_t read_reg(const es5510_t* c, uint32_t n) {
  if (n < ES5510_GPRS) return c->gpr[n];
  const uint32_t s = n - kSerialFirst;
  if (s < kSerialCount) return uint32_t(uint16_t(c->ser[s ^ 1])) << 8;
  return reg_read_slow(c, n);
}

// An operand register of an instruction known to read general registers only.
template <bool GprOnly>
uint32_t operand(const es5510_t* c, uint32_t n) {
  if constexpr (GprOnly) return c->gpr[n];
  return read_reg(c, n);
}

[[gnu::always_inline]] inline void write_reg(es5510_t* c, uint32_t n, uint32_t v) {
  const uint32_t s = n - kSerialFirst;
  if (n < ES5510_GPRS)
    c->gpr[n] = v & kMask24;
  else if (s < kSerialCount)
    c->ser[s ^ 1] = int16_t(uint16_t(v >> 8));
  else
    reg_write_slow(c, n, v);
}

[[gnu::always_inline]] inline void push_dol(es5510_t* c, uint32_t r) {
  const uint16_t w = uint16_t(r >> 8);
  if (c->dol_count >= 2) {
    c->dol[0] = c->dol[1];
    c->dol[1] = w;
  } else {
    c->dol[c->dol_count++] = w;
  }
}

[[gnu::always_inline]] inline void deliver(es5510_t* c, uint8_t wflags, uint32_t dest, uint32_t r) {
  if (wflags & ES5510_TO_REG) write_reg(c, dest, r);
  if (wflags & ES5510_TO_DOL) push_dol(c, r);
}

// ---- Delay memory ----------------------------------------------------------------------

template <base_t Base>
uint32_t delay_address(const es5510_t* c, uint32_t i) {
  const uint32_t g = c->gpr[i];
  if constexpr (Base == kTableA) return g + c->abase;
  if constexpr (Base == kTableB) return g + c->bbase;
  if constexpr (Base == kNoBase) return g;
  uint32_t x = g + c->dbase;
  // The line is mem_incr + dlength long; a zero length must not divide by zero. Offsets
  // rarely reach past twice the length, so one subtraction usually spares the division.
  const uint32_t len = c->mem_incr + c->dlength;
  if (x >= len && len != 0) {
    x -= len;
    if (x >= len) x %= len;
  }
  return x;
}

// Completes the operation issued two steps back and returns the delay input value e.
[[gnu::always_inline]] inline uint32_t delay_read_stage(es5510_t* c) {
  const es5510_ram_stage_t out = c->ram_st[1];
  c->ram_st[1] = c->ram_st[0];
  if (out.kind != ES5510_RAM_WRITE)
    c->dil = out.noop ? 0 : c->dram[out.addr & ES5510_DRAM_INDEX_MASK];
  return uint32_t(c->dil) << 8;
}

// Completes the operation issued one step back: a write stores the oldest queue entry
// (unless it has no access), and writes and dumps both take that entry off the queue.
[[gnu::always_inline]] inline void delay_write_stage(es5510_t* c, const es5510_ram_stage_t& st) {
  if (st.kind == ES5510_RAM_READ) return;
  if (st.kind == ES5510_RAM_WRITE && !st.noop)
    c->dram[st.addr & ES5510_DRAM_INDEX_MASK] = c->dol[0];
  c->dol[0] = c->dol[1];
  if (c->dol_count > 0) c->dol_count--;
}

// ---- MAC and ALU stages ------------------------------------------------------------------

[[gnu::always_inline]] inline void mac_complete(es5510_t* c) {
  const es5510_mac_stage_t& st = c->mac_st;
  if (!st.valid) return;
  const es5510_mac_result_t m = mac(st.c, st.d, c->mac_shift, st.accumulate, c->mac);
  c->mac = m.mac;
  c->mac_ovf = m.ovf;
  deliver(c, st.wflags, st.dest, m.r);
}

[[gnu::always_inline]] inline void alu_complete(es5510_t* c) {
  const es5510_alu_stage_t& st = c->alu_st;
  if (!st.valid) return;
  const es5510_alu_result_t res = alu(st.op, st.a, st.b, c->ccr);
  if (st.op != 4) deliver(c, st.wflags, st.dest, res.r);
  if (st.setcc) c->ccr = res.ccr;
}

// The pass ends: the delay line moves back by one word, wrapping to its length.
void end_pass(es5510_t* c) {
  c->pass_done = 1;
  c->dbase -= c->mem_incr;
  if (int32_t(c->dbase) < 0) c->dbase = c->dlength;
}

[[gnu::always_inline]] inline bool condition_holds(const es5510_t* c) {
  const bool any = (c->ccr & c->cmr & 0xF8) != 0;
  return any == bool(c->cmr & 4);
}

// What an instruction latches for its ALU: operands A and B (operations 0-7), B alone
// (8-14), or nothing because it ends the pass (15).
enum latch_t : uint32_t { kLatchAB, kLatchB, kLatchEnd };

// One step for instruction i; returns true when the instruction ended the pass. The
// template arguments are what the instruction word settles for every pass (its delay
// operation, which ALU operands it latches and which come from the delay input,
// whether every register it reads is a general one), so that each step does only the
// work its instruction needs; the order of the sub-steps is the same for all. What a
// step calls is forced inline: among so many variants the compiler would keep the
// stages out of line, and their calls cost more than their work.
template <uint32_t Mem, latch_t Latch, bool AluDil, bool MacDil, bool GprOnly>
bool step(es5510_t* c, uint32_t i, const es5510_decoded_t& f) {
  const bool exec = !f.cond || condition_holds(c);

  const uint32_t e = delay_read_stage(c);
  const es5510_ram_stage_t issued_before = c->ram_st[0];
  c->ram_st[0] = {es5510_word_index(c, delay_address<kRamOps[Mem].base>(c, i)),
                  kRamOps[Mem].kind, uint8_t(Mem > 5)};

  mac_complete(c);
  es5510_mac_stage_t mac_st = f.mac[exec];
  mac_st.c = MacDil ? e : operand<GprOnly>(c, f.c);
  mac_st.d = operand<GprOnly>(c, f.d);
  c->mac_st = mac_st;

  alu_complete(c);
  es5510_alu_stage_t alu_st = f.alu[exec];
  if constexpr (Latch == kLatchEnd) {
    end_pass(c);
  } else if constexpr (Latch == kLatchB) {
    alu_st.b = AluDil ? e : operand<GprOnly>(c, f.b);
  } else {
    alu_st.b = operand<GprOnly>(c, f.b);
    alu_st.a = AluDil ? e : operand<GprOnly>(c, f.a);
  }
  c->alu_st = alu_st;

  delay_write_stage(c, issued_before);
  return Latch == kLatchEnd;
}

// ---- Decoding --------------------------------------------------------------------------

// The step variants, indexed by mem, latch kind, ALU and MAC delay-input selects and
// whether only general registers are read.
constexpr uint32_t step_index(uint32_t mem, uint32_t latch, bool alu_dil, bool mac_dil,
                              bool gpr_only) {
  return (((mem * 3 + latch) * 2 + alu_dil) * 2 + mac_dil) * 2 + gpr_only;
}

template <uint32_t... K>
constexpr auto make_steps(std::integer_sequence<uint32_t, K...>) {
  return std::array<es5510_step_fn, sizeof...(K)>{
      &step<K / 24, latch_t(K / 8 % 3), bool(K / 4 % 2), bool(K / 2 % 2), bool(K % 2)>...};
}
constexpr auto kSteps = make_steps(std::make_integer_sequence<uint32_t, 8 * 3 * 8>{});
static_assert(step_index(7, 2, true, true, true) == kSteps.size() - 1);

es5510_decoded_t decode(uint64_t w) {
  const uint8_t op = w >> 12 & 15, cond = w >> 7 & 1, acc = w >> 6 & 1, mem = w >> 3 & 7;
  const select_t& sel = kSelect[w >> 8 & 15];
  es5510_decoded_t f{};
  f.d = uint8_t(w >> 40);
  f.c = uint8_t(w >> 32);
  f.b = uint8_t(w >> 24);
  f.a = uint8_t(w >> 16);
  f.cond = cond;
  for (uint8_t exec : {0, 1}) {
    f.alu[exec] = {f.a, sel.alu_dest, op, uint8_t(exec || op == 4), uint8_t(!cond || op == 4),
                   0, 0};
    f.mac[exec] = {f.c, sel.mac_dest, exec, acc, 0, 0};
  }
  const latch_t latch = op == 15 ? kLatchEnd : op >= 8 ? kLatchB : kLatchAB;
  // Registers the instruction latches; the delay input replaces some of them.
  const bool gpr_only = (sel.mac_dil || f.c < ES5510_GPRS) && f.d < ES5510_GPRS &&
                        (latch == kLatchEnd || (latch == kLatchB && sel.alu_dil) ||
                         f.b < ES5510_GPRS) &&
                        (latch != kLatchAB || sel.alu_dil || f.a < ES5510_GPRS);
  f.run = kSteps[step_index(mem, latch, sel.alu_dil, sel.mac_dil, gpr_only)];
  return f;
}

// Decodes again the instructions whose words have changed since they were decoded. The
// words are compared all at once first, as they rarely change between passes.
void refresh_decoded(es5510_t* c) {
  uint64_t same = ~uint64_t(0);
  for (uint32_t i = 0; i < ES5510_INSTRS; i++) same &= c->decoded_key[i] ^ c->instr[i];
  if (same == ~uint64_t(0)) return;
  for (uint32_t i = 0; i < ES5510_INSTRS; i++) {
    if (c->decoded_key[i] == ~c->instr[i]) continue;
    c->decoded[i] = decode(c->instr[i]);
    c->decoded_key[i] = ~c->instr[i];
  }
}

}  // namespace

es5510_alu_result_t es5510_alu(uint32_t op, uint32_t a, uint32_t b, uint8_t ccr) {
  return alu(op & 15, a & kMask24, b & kMask24, ccr);
}

es5510_mac_result_t es5510_mac(uint32_t c, uint32_t d, uint32_t shift, bool accumulate,
                               int64_t acc) {
  return mac(c, d, shift, accumulate, acc);
}

void es5510_run_frame(es5510_t* c) {
  if (c->halt) return;
  if (c->pass_done) c->pc = 0;
  c->pass_done = 0;
  refresh_decoded(c);
  const es5510_decoded_t* decoded = c->decoded;
  uint32_t pc = c->pc;
  while (pc < ES5510_INSTRS) {
    const uint32_t i = pc++;
    if (decoded[i].run(c, i, decoded[i])) break;
  }
  c->pc = pc;
  c->pass_done = 1;
}
