// The pass runs specialised steps chosen per instruction word. This checks them against
// a plain model of one step that takes every sub-step in order with no shortcuts,
// through the chip's own register table and arithmetic units, over programs that use
// every field value: all selects, delay operations, conditions and special registers.
#include "board/es5510.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <tuple>

namespace {

// Separate bits, so R | Q sends one result to both places.
constexpr uint8_t R = ES5510_TO_REG, Q = ES5510_TO_DOL;

struct Select {
  bool alu_dil, mac_dil;
  uint8_t alu_dest, mac_dest;
};
// Indexed by bits 8-11 of the instruction word. Entry 9 feeds the delay word to the ALU alone,
// entry 12 to both units; entry 1 sends the MAC result to the queue and not to a register.
constexpr Select kSelect[16] = {
    {false, false, R, R}, {false, false, R, Q},     {false, false, R, R | Q},
    {false, true, R, R},  {false, true, R, R | Q},  {false, false, Q, R},
    {false, true, Q, R},  {false, false, R | Q, R}, {false, true, R | Q, R},
    {true, false, R, R},  {true, false, R, Q},      {true, false, R, R | Q},
    {true, true, R, R},   {true, true, R, R | Q},   {true, false, R | Q, R},
    {true, true, R | Q, R},
};

enum Base { kLine, kA, kB, kNone };
struct RamOp {
  Base base;
  uint32_t kind;
};
// Indexed by bits 3-5. Entries 6 and 7 have no base and are marked noop by the step, yet keep
// their kind, so an unaddressed write still takes a word off the queue.
constexpr RamOp kRamOps[8] = {
    {kLine, ES5510_RAM_READ}, {kLine, ES5510_RAM_WRITE}, {kA, ES5510_RAM_READ},
    {kA, ES5510_RAM_WRITE},   {kB, ES5510_RAM_READ},     {kLine, ES5510_RAM_DUMP},
    {kNone, ES5510_RAM_READ}, {kNone, ES5510_RAM_WRITE},
};

// Queues the upper 16 of 24 bits: 0x123456 becomes 0x1234. With two words waiting the older one is
// lost, so the count stays at 2.
void push(es5510_t* c, uint32_t r) {
  const uint16_t w = uint16_t(r >> 8);
  if (c->dol_count == 2) {
    c->dol[0] = c->dol[1];
    c->dol[1] = w;
  } else {
    c->dol[c->dol_count++] = w;
  }
}

void deliver(es5510_t* c, uint8_t to, uint32_t dest, uint32_t r) {
  if (to & R) reg_write_slow(c, dest, r);
  if (to & Q) push(c, r);
}

// The offset comes from the register numbered like the instruction, not from a field of the word.
// Only the delay line wraps: offset 8 with dbase 10, mem_incr 1 and dlength 15 gives 18 % 16 = 2.
// The sum mem_incr + dlength must not be 0.
uint32_t address(const es5510_t* c, uint32_t i, Base base) {
  const uint32_t g = c->gpr[i];
  if (base == kA) return g + c->abase;
  if (base == kB) return g + c->bbase;
  if (base == kNone) return g;
  uint32_t x = g + c->dbase;
  const uint32_t len = c->mem_incr + c->dlength;
  if (x >= len) x %= len;
  return x;
}

// One step for instruction i, sub-step by sub-step; true when it ends the pass.
bool model_step(es5510_t* c, uint32_t i) {
  const uint64_t w = c->instr[i];
  const uint32_t d = w >> 40 & 255, cr = w >> 32 & 255, b = w >> 24 & 255, a = w >> 16 & 255;
  const uint32_t op = w >> 12 & 15, cond = w >> 7 & 1, acc = w >> 6 & 1, mem = w >> 3 & 7;
  const Select& sel = kSelect[w >> 8 & 15];

  c->pc = i + 1;
  // Decided before either unit finishes below, so the flags of the instruction just before are not
  // visible yet. The > 7 ignores the low three bits, and bit 2 of the mask gives the sense: a mask
  // of 0x04 selects no flag and never runs.
  const bool exec = !cond || (((c->ccr & c->cmr) > 7) == bool(c->cmr & 4));

  // An operation issued by step i moves to slot 1 in step i + 1 and is taken out here in step i +
  // 2, which is when its word can be used.
  const es5510_ram_stage_t out = c->ram_st[1];
  c->ram_st[1] = c->ram_st[0];
  // A write leaves the latch as it was; a dump loads it just as a read does.
  if (out.kind != ES5510_RAM_WRITE) c->dil = out.noop ? 0 : c->dram[out.addr];
  const uint32_t e = uint32_t(c->dil) << 8;

  // Kept because the slot is overwritten next, while this operation's queue work must wait until
  // the end of the step.
  const es5510_ram_stage_t issued_before = c->ram_st[0];
  const RamOp& ram = kRamOps[mem];
  c->ram_st[0] = {es5510_word_index(c, address(c, i, ram.base)), ram.kind, uint8_t(mem > 5)};

  // The previous instruction's MAC lands before any register operand is read below, so both units
  // see its result.
  if (c->mac_st.valid) {
    const es5510_mac_stage_t& st = c->mac_st;
    const es5510_mac_result_t m = es5510_mac(st.c, st.d, c->mac_shift, st.accumulate, c->mac);
    c->mac = m.mac;
    c->mac_ovf = m.ovf;
    deliver(c, st.wflags, st.dest, m.r);
  }
  // Loaded between the two deliveries: these operands see the new MAC result but still the old ALU
  // result.
  c->mac_st = {uint8_t(cr), sel.mac_dest, exec, uint8_t(acc),
               sel.mac_dil ? e : reg_read_slow(c, cr), reg_read_slow(c, d)};

  if (c->alu_st.valid) {
    const es5510_alu_stage_t& st = c->alu_st;
    const es5510_alu_result_t r = es5510_alu(st.op, st.a, st.b, c->ccr);
    if (st.op != 4) deliver(c, st.wflags, st.dest, r.r);
    if (st.setcc) c->ccr = r.ccr;
  }
  // A compare is valid and sets flags even when its condition fails; other conditional operations
  // leave the flags alone.
  c->alu_st = {uint8_t(a), sel.alu_dest, uint8_t(op), uint8_t(exec || op == 4),
               uint8_t(!cond || op == 4), 0, 0};
  // The ending instruction's own ALU and MAC work stays in the stages and finishes in the first
  // step of the next pass.
  if (op == 15) {
    c->pass_done = 1;
    c->dbase -= c->mem_incr;
    // With mem_incr 1, a dbase of 0 goes to -1 and restarts at dlength.
    if (int32_t(c->dbase) < 0) c->dbase = c->dlength;
  } else {
    c->alu_st.b = reg_read_slow(c, b);
    // Operations from 8 up take only B, so the delay word replaces B there and A stays 0; below 8
    // it replaces A.
    if (op >= 8) {
      if (sel.alu_dil) c->alu_st.b = e;
    } else {
      c->alu_st.a = sel.alu_dil ? e : reg_read_slow(c, a);
    }
  }

  // Comes after both deliveries, so a write that found the queue empty stores the result its own
  // instruction has just pushed.
  if (issued_before.kind == ES5510_RAM_WRITE && !issued_before.noop)
    c->dram[issued_before.addr] = c->dol[0];
  if (issued_before.kind != ES5510_RAM_READ) {
    c->dol[0] = c->dol[1];
    if (c->dol_count > 0) c->dol_count--;
  }
  return op == 15;
}

void model_pass(es5510_t* c) {
  if (c->halt) return;
  if (c->pass_done) c->pc = 0;
  c->pass_done = 0;
  while (c->pc < ES5510_INSTRS)
    if (model_step(c, c->pc)) break;
  c->pass_done = 1;
}

void expect_same_state(const es5510_t& got, const es5510_t& want) {
  ASSERT_EQ(0, std::memcmp(got.gpr, want.gpr, sizeof got.gpr));
  ASSERT_EQ(0, std::memcmp(got.ser, want.ser, sizeof got.ser));
  ASSERT_EQ(0, std::memcmp(got.dram, want.dram, sizeof got.dram));
  ASSERT_EQ(got.dil, want.dil);
  ASSERT_EQ(got.dol_count, want.dol_count);
  // Slots past the count hold leftovers, which may differ.
  for (uint32_t k = 0; k < want.dol_count; k++) ASSERT_EQ(got.dol[k], want.dol[k]) << k;
  ASSERT_EQ(got.mac, want.mac);
  ASSERT_EQ(got.mac_ovf, want.mac_ovf);
  ASSERT_EQ(got.ccr, want.ccr);
  ASSERT_EQ(got.cmr, want.cmr);
  ASSERT_EQ(got.pc, want.pc);
  ASSERT_EQ(got.pass_done, want.pass_done);
  ASSERT_EQ(got.dbase, want.dbase);
  ASSERT_EQ(got.mem_mask, want.mem_mask);
  ASSERT_EQ(got.mac_shift, want.mac_shift);
  // Field by field: the stage records have padding.
  const auto alu_fields = [](const es5510_alu_stage_t& s) {
    return std::make_tuple(s.dest, s.wflags, s.op, s.valid, s.setcc, s.a, s.b);
  };
  const auto mac_fields = [](const es5510_mac_stage_t& s) {
    return std::make_tuple(s.dest, s.wflags, s.valid, s.accumulate, s.c, s.d);
  };
  ASSERT_TRUE(alu_fields(got.alu_st) == alu_fields(want.alu_st));
  ASSERT_TRUE(mac_fields(got.mac_st) == mac_fields(want.mac_st));
  for (uint32_t k = 0; k < 2; k++) {
    ASSERT_EQ(got.ram_st[k].addr, want.ram_st[k].addr) << k;
    ASSERT_EQ(got.ram_st[k].kind, want.ram_st[k].kind) << k;
    ASSERT_EQ(got.ram_st[k].noop, want.ram_st[k].noop) << k;
  }
}

// Register fields mostly general registers, sometimes a special one (the serial words,
// the MAC halves, the memory registers, the condition registers, the constants).
uint64_t random_register(std::mt19937_64& rng) {
  return (rng() & 3) ? rng() % ES5510_GPRS : 192 + rng() % 64;
}

uint64_t random_instruction(std::mt19937_64& rng, uint32_t i) {
  const uint64_t d = random_register(rng), c = random_register(rng),
                 b = random_register(rng), a = random_register(rng);
  // An ending instruction now and then, and at most a few per program.
  const uint64_t op = (rng() % 64 == 0 || i == ES5510_INSTRS - 1) ? 15 : rng() % 15;
  // The low 12 random bits fill select, condition, accumulate and delay operation at once.
  return d << 40 | c << 32 | b << 24 | a << 16 | op << 12 | (rng() & 0xFFF);
}

TEST(Es5510Model, PassesMatchAPlainStepModel) {
  std::mt19937_64 rng(1116);
  auto chip = std::make_unique<es5510_t>();
  auto model = std::make_unique<es5510_t>();
  for (int program = 0; program < 6; program++) {
    SCOPED_TRACE(program);
    es5510_init(chip.get());
    chip->halt = 0;
    // The registers that serve as delay offsets start at 0x3FFF or less, so table A begins within
    // 0x8000-0xBFFF and table B within 0xC000-0xFFFF.
    for (uint32_t n = 0; n < ES5510_GPRS; n++)
      chip->gpr[n] = uint32_t(rng() & (n < ES5510_INSTRS ? 0x3FFF : 0xFFFFFF));
    reg_write_slow(chip.get(), 244, program % 3 == 0 ? 0 : 1);
    chip->dlength = 0x7FFF;
    chip->abase = 0x8000;
    chip->bbase = 0xC000;
    chip->cmr = uint8_t(rng() & 0xFC);
    for (uint32_t i = 0; i < ES5510_INSTRS; i++) chip->instr[i] = random_instruction(rng, i);
    for (uint16_t& w : chip->dram) w = uint16_t(rng());
    // Copied only after all setup, so both start from identical state, pipeline included.
    std::memcpy(model.get(), chip.get(), sizeof *chip);
    for (int pass = 0; pass < 40; pass++) {
      SCOPED_TRACE(pass);
      for (int k = 0; k < 6; k++) chip->ser[k] = model->ser[k] = int16_t(rng());
      if (pass % 5 == 4) {  // the sound program rewrites an instruction between passes
        const uint32_t i = uint32_t(rng() % ES5510_INSTRS);
        chip->instr[i] = model->instr[i] = random_instruction(rng, i);
      }
      es5510_run_frame(chip.get());
      model_pass(model.get());
      expect_same_state(*chip, *model);
      // A failed ASSERT leaves only the helper it is in, so the test has to stop itself.
      if (HasFatalFailure()) return;
    }
  }
}

// The additions compute their flags by bit arithmetic; this holds them to the rules
// for each flag over corner operands and random ones.
struct Sum {
  uint32_t r;
  uint8_t ccr;
};

// Subtraction adds the 24-bit negation: 7 - 7 is 7 + 0xFFFFF9 = 0x1000000, giving zero with carry
// set.
Sum reference_add(uint32_t op, uint32_t a, uint32_t b) {
  if (op == 13) a = 0x7FFFFF;
  if (op == 1 || op == 3 || op == 4 || op == 13) b = (0x1000000 - b) & 0xFFFFFF;
  const uint32_t s = a + b, t = s & 0xFFFFFF;
  const bool a23 = a >> 23, b23 = b >> 23, t23 = t >> 23;
  const bool ovf = a23 == b23 && t23 != a23, carry = s > 0xFFFFFF;
  const auto flags = [](bool n, bool z, bool c, bool v, bool lt) {
    return uint8_t((n ? ES5510_N : 0) | (z ? ES5510_Z : 0) | (c ? ES5510_C : 0) |
                   (v ? ES5510_V : 0) | (lt ? ES5510_LT : 0));
  };
  // Operations 0 and 1 saturate: 0x7FFFFF + 1 stays 0x7FFFFF with V set and N clear. LT carries
  // the sign of the unclipped sum.
  if (op <= 1) {
    if (!ovf) return {t, flags(t23, t == 0, carry, false, t23)};
    return {a23 ? 0x800000u : 0x7FFFFFu, flags(a23, false, carry, true, !t23)};
  }
  return {t, flags(t23, t == 0, carry, ovf, t23 != ovf)};
}

TEST(Es5510Model, AdditionsFollowTheFlagRules) {
  const uint32_t corners[] = {0, 1, 2, 0x3FFFFF, 0x400000, 0x7FFFFE, 0x7FFFFF,
                              0x800000, 0x800001, 0xC00000, 0xFFFFFE, 0xFFFFFF};
  std::mt19937 rng(24);
  for (uint32_t op : {0u, 1u, 2u, 3u, 4u, 13u}) {
    const auto check = [&](uint32_t a, uint32_t b) {
      const Sum want = reference_add(op, a, b);
      const es5510_alu_result_t got = es5510_alu(op, a, b, 0);
      if (op != 4) {  // a compare writes no result
        ASSERT_EQ(got.r, want.r) << op << std::hex << " " << a << " " << b;
      }
      ASSERT_EQ(got.ccr, want.ccr) << op << std::hex << " " << a << " " << b;
    };
    for (uint32_t a : corners)
      for (uint32_t b : corners) check(a, b);
    for (int k = 0; k < 20000; k++) check(rng() & 0xFFFFFF, rng() & 0xFFFFFF);
  }
}

}  // namespace
