// ES5510 program passes: pipeline timing, conditions, the delay memory and the
// delay-output queue, seen through small programs.
#include "board/es5510.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <random>

namespace {

constexpr uint8_t Z = ES5510_Z, N = ES5510_N, V = ES5510_V, LT = ES5510_LT;
constexpr uint32_t kOne = 0x400000;  // 1.0 for the MAC with its power-on shift of 2

enum : uint32_t { kAdd = 0, kSubu = 3, kCmp = 4, kMov = 9, kEnd = 15 };
enum : uint32_t { kLine = 0, kLineWrite = 1, kTableA = 2, kTableAWrite = 3, kTableB = 4,
                  kDump = 5, kNoRead = 6, kNoWrite = 7 };

// An instruction; the defaults make a filler that moves register 101 to 100 and
// multiplies 102 by 103 into 102, and touches no delay word.
struct Ins {
  uint32_t d = 103, c = 102, b = 101, a = 100, op = kMov, sel = 0, cond = 0, acc = 0,
           mem = kNoRead;
  uint64_t word() const {
    return uint64_t(d) << 40 | uint64_t(c) << 32 | uint64_t(b) << 24 | uint64_t(a) << 16 |
           uint64_t(op) << 12 | uint64_t(sel) << 8 | uint64_t(cond) << 7 | uint64_t(acc) << 6 |
           uint64_t(mem) << 3;
  }
};

struct Es5510Exec : ::testing::Test {
  std::unique_ptr<es5510_t> chip = std::make_unique<es5510_t>();

  void SetUp() override {
    es5510_init(chip.get());
    chip->halt = 0;
    for (uint64_t& w : chip->instr) w = Ins{}.word();
  }
  void load(std::initializer_list<Ins> program) {
    uint32_t i = 0;
    for (const Ins& in : program) chip->instr[i++] = in.word();
  }
  // One delay word per address unit and a line long enough not to wrap.
  void word_addressing() {
    reg_write_slow(chip.get(), 244, 0);
    chip->dlength = 0xFFFFF;
  }
  void run(int passes = 1) {
    for (int i = 0; i < passes; i++) es5510_run_frame(chip.get());
  }
  uint32_t* gpr() { return chip->gpr; }
};

TEST_F(Es5510Exec, NextInstructionReadsTheMacResult) {
  gpr()[2] = 0x123456;
  gpr()[3] = kOne;
  gpr()[12] = kOne;
  load({
      {.d = 2, .c = 3},                  // r3 = 1.0 * r2
      {.d = 3, .c = 12, .b = 3, .a = 10}, // both units already see the new r3
      {.op = kEnd},
  });
  run();
  EXPECT_EQ(gpr()[3], 0x123456u);
  EXPECT_EQ(gpr()[12], 0x123456u);
  EXPECT_EQ(gpr()[10], 0x123456u);
}

// A special register as the ALU's A operand is read as such: 0 for 192-233, whatever
// lies in memory after the general registers.
TEST_F(Es5510Exec, SpecialRegisterAsAluOperandA) {
  gpr()[5] = 0;
  load({
      {.b = 5, .a = 192, .op = kAdd},  // 0 + 0: zero
      {.op = kEnd},
  });
  run();
  EXPECT_EQ(chip->ccr, Z);
}

TEST_F(Es5510Exec, MacOperandsSeeTheOldAluResultAluOperandsTheNew) {
  gpr()[20] = 0x000123;
  gpr()[21] = 0x0ABCDE;
  gpr()[22] = kOne;
  load({
      {.b = 21, .a = 20},                  // r20 = r21
      {.d = 20, .c = 22, .b = 20, .a = 23}, // r22 = 1.0 * r20, r23 = r20
      {.op = kEnd},
  });
  run();
  EXPECT_EQ(gpr()[20], 0x0ABCDEu);
  EXPECT_EQ(gpr()[22], 0x000123u);
  EXPECT_EQ(gpr()[23], 0x0ABCDEu);
}

TEST_F(Es5510Exec, DelayReadArrivesTwoInstructionsLater) {
  word_addressing();
  chip->dram[0] = 0x0AAA;  // what the power-on pipeline holds
  chip->dram[0x40] = 0x1234;
  chip->dram[0x41] = 0x0010;
  gpr()[0] = 0x40;  // the offset of instruction i is register i
  gpr()[1] = 0x41;
  gpr()[34] = kOne;
  gpr()[36] = 5;
  load({
      {.mem = kTableA},                            // reads word 0x40
      {.a = 30, .sel = 9, .mem = kTableA},         // reads word 0x41; sees the older read
      {.d = 34, .c = 35, .a = 31, .sel = 12},      // word 0x40 into the ALU and the MAC
      {.b = 36, .a = 32, .op = kAdd, .sel = 9},    // word 0x41 as the A operand
      {.op = kEnd},
  });
  run();
  EXPECT_EQ(gpr()[30], 0x0AAA00u);
  EXPECT_EQ(gpr()[31], 0x123400u);
  EXPECT_EQ(gpr()[35], 0x123400u);
  EXPECT_EQ(gpr()[32], 0x001005u);
  EXPECT_EQ(chip->dil, 0x0000);  // instruction 2's unaddressed read, completed at the end
}

TEST_F(Es5510Exec, ConditionMaskSelectsFlagsAndSense) {
  const struct { uint8_t cmr, ccr; bool runs; } cases[] = {
      {0x0C, Z, true},       {0x0C, 0, false},          {0x08, Z, false},
      {0x08, 0, true},       {0xC4, N, true},           {0xC4, V | LT | Z, false},
      {0x04, 0xF8, false},   {0x00, 0xF8, true},        {0xF8, 0x00, true},
      {0xF8, LT, false},
  };
  for (const auto& c : cases) {
    SetUp();
    chip->cmr = c.cmr;
    chip->ccr = c.ccr;
    gpr()[41] = 0x000041;
    gpr()[42] = kOne;
    gpr()[43] = 0x000777;
    load({{.d = 43, .c = 42, .b = 41, .a = 40, .cond = 1}, {.op = kEnd}});
    run();
    const auto what = ::testing::Message() << "cmr " << int(c.cmr) << " ccr " << int(c.ccr);
    EXPECT_EQ(gpr()[40], c.runs ? 0x41u : 0u) << what;
    EXPECT_EQ(gpr()[42], c.runs ? 0x777u : kOne) << what;
    EXPECT_EQ(chip->ccr, c.ccr) << what;  // a conditional instruction sets no flags
  }
}

TEST_F(Es5510Exec, ConditionCodesAreSeenTwoInstructionsLater) {
  chip->cmr = 0x0C;  // run when Z is set
  gpr()[50] = gpr()[51] = 7;
  gpr()[62] = 0x000999;
  load({
      {.b = 51, .a = 50, .op = kCmp},
      {.b = 62, .a = 60, .cond = 1},  // still sees the old flags
      {.b = 62, .a = 61, .cond = 1},
      {.op = kEnd},
  });
  run();
  EXPECT_EQ(gpr()[60], 0u);
  EXPECT_EQ(gpr()[61], 0x999u);
  EXPECT_EQ(gpr()[50], 7u);  // a compare writes no result
}

TEST_F(Es5510Exec, SkippedCompareStillSetsTheFlags) {
  chip->cmr = 0x04;  // never
  gpr()[50] = gpr()[51] = 7;
  gpr()[52] = 1;
  load({
      {.b = 51, .a = 50, .op = kCmp, .cond = 1},
      {.b = 52, .a = 53, .op = kSubu, .cond = 1},  // would give 0xFFFFFF with N set
      {.op = kEnd},
  });
  run();
  EXPECT_EQ(chip->ccr, Z | ES5510_C);
  EXPECT_EQ(gpr()[53], 0u);
}

TEST_F(Es5510Exec, SkippedInstructionsStillUseTheDelayMemory) {
  word_addressing();
  chip->cmr = 0x04;  // never
  chip->dram[0x40] = 0x1234;
  chip->dram[0x50] = 0xFFFF;
  chip->dol[0] = 0x5555;
  chip->dol_count = 1;
  gpr()[0] = 0x40;
  gpr()[1] = 0x50;
  load({
      {.cond = 1, .mem = kTableA},
      {.cond = 1, .mem = kTableAWrite},
      {.a = 31, .sel = 9},
      {.op = kEnd},
  });
  run();
  EXPECT_EQ(gpr()[31], 0x123400u);
  EXPECT_EQ(chip->dram[0x50], 0x5555);
  EXPECT_EQ(chip->dol_count, 0u);
}

TEST_F(Es5510Exec, WriteWithAnEmptyQueueStoresTheInstructionsOwnMacResult) {
  word_addressing();
  gpr()[0] = 0x10;
  gpr()[2] = kOne;
  gpr()[3] = 0x123456;
  load({{.d = 3, .c = 2, .sel = 1, .mem = kLineWrite}, {.op = kEnd}});
  run();
  EXPECT_EQ(chip->dram[0x10], 0x1234);
  EXPECT_EQ(gpr()[2], kOne);  // select 1 sends the MAC result to the queue only
  EXPECT_EQ(chip->dol_count, 0u);
}

TEST_F(Es5510Exec, QueueKeepsTheTwoNewestAndDropsWithoutWriting) {
  word_addressing();
  gpr()[80] = 0x111100;
  gpr()[81] = 0x222200;
  gpr()[82] = 0x333300;
  gpr()[3] = 0x60;
  gpr()[4] = 0x70;
  gpr()[6] = 0x71;
  chip->dram[0x70] = 0xBEEF;
  chip->dram[0x71] = 0xCAFE;
  load({
      {.b = 80, .sel = 5},                   // ALU result to the queue only
      {.b = 81, .sel = 5},
      {.b = 82, .sel = 5},                   // pushes out 0x1111
      {.mem = kTableAWrite},                 // writes 0x2222 to word 0x60
      {.mem = kDump},                        // drops 0x3333, reads word 0x70
      {.b = 80, .sel = 5},
      {.a = 91, .sel = 9, .mem = kNoWrite},  // sees word 0x70; drops 0x1111 unwritten
      {.op = kEnd},
  });
  run();
  EXPECT_EQ(chip->dram[0x60], 0x2222);
  EXPECT_EQ(chip->dram[0x70], 0xBEEF);
  EXPECT_EQ(chip->dram[0x71], 0xCAFE);
  EXPECT_EQ(gpr()[91], 0xBEEF00u);
  EXPECT_EQ(chip->dol_count, 0u);
}

TEST_F(Es5510Exec, DelayAddressing) {
  const struct {
    const char* what;
    uint32_t size, dlength, dbase, abase, bbase, mem, g;
    int32_t word;  // -1: the operation reads nothing and delivers 0
  } cases[] = {
      {"delay line", 0, 0xFFFFF, 0x100, 0, 0, kLine, 0x23, 0x123},
      {"line wraps at mem_incr + dlength", 0, 15, 10, 0, 0, kLine, 8, 2},
      {"wrap with 4 units to a word", 3, 0x3C, 0x20, 0, 0, kLine, 0x28, 2},
      {"dump reads the line", 0, 15, 10, 0, 0, kDump, 9, 3},
      {"table A ignores the line", 0, 15, 10, 0x300, 0, kTableA, 0x20, 0x320},
      {"table B", 0, 0, 0, 0x300, 0x400, kTableB, 5, 0x405},
      {"2^8 units to a word", 0xFF, 0, 0, 0, 0, kTableA, 0x1234FF, 0x1234},
      {"high bits fall outside the 2^20 words", 0, 0, 0, 0xFFFFFF, 0, kTableA, 0xFFFFFF, 0xFFFFE},
      {"unaddressed read", 0, 0, 0, 0, 0, kNoRead, 0x23, -1},
  };
  for (const auto& c : cases) {
    SetUp();
    reg_write_slow(chip.get(), 244, c.size);
    chip->dlength = c.dlength;
    chip->dbase = c.dbase;
    chip->abase = c.abase;
    chip->bbase = c.bbase;
    chip->dram[0x23] = 0x7777;
    if (c.word >= 0) chip->dram[c.word] = 0x5A5A;
    gpr()[0] = c.g;
    load({{.mem = c.mem}, {}, {.a = 31, .sel = 9}, {.op = kEnd}});
    run();
    EXPECT_EQ(gpr()[31], c.word >= 0 ? 0x5A5A00u : 0u) << c.what;
  }
}

// mem_incr is at least 1 whenever it comes from the memory-size register; a record
// filled some other way must still not divide by zero.
TEST_F(Es5510Exec, ZeroLengthDelayLineDoesNotFault) {
  chip->mem_incr = 0;
  chip->dlength = 0;
  chip->mem_mask = 0xFFFFFF;
  chip->mem_shift = 0;
  chip->dbase = 0x10;
  gpr()[0] = 0x20;
  chip->dram[0x30] = 0x4321;
  load({{.mem = kLine}, {}, {.a = 31, .sel = 9}, {.op = kEnd}});
  run();
  EXPECT_EQ(gpr()[31], 0x432100u);
}

TEST_F(Es5510Exec, EndedPassStepsDbaseBackAndWraps) {
  const struct { uint32_t size, dbase, dlength; uint32_t after[3]; } cases[] = {
      {0, 1, 0x100, {0, 0x100, 0xFF}},
      {3, 4, 0x100, {0, 0x100, 0xFC}},
      {0xFFFFFF, 0x10, 0x55, {0x55, 0x55, 0x55}},  // a single word of 2^24 units
  };
  for (const auto& c : cases) {
    SetUp();
    reg_write_slow(chip.get(), 244, c.size);
    chip->dbase = c.dbase;
    chip->dlength = c.dlength;
    load({{.op = kEnd}});
    for (uint32_t expect : c.after) {
      run();
      EXPECT_EQ(chip->dbase, expect) << "size " << c.size;
    }
  }
}

TEST_F(Es5510Exec, EndingInstructionCompletesInTheNextPass) {
  gpr()[70] = 0x55;
  gpr()[71] = kOne;
  gpr()[72] = 0x000321;
  load({{.d = 72, .c = 71, .a = 70, .op = kEnd}});
  run();
  EXPECT_EQ(chip->pc, 1u);
  EXPECT_EQ(gpr()[70], 0x55u);
  EXPECT_EQ(gpr()[71], kOne);
  run();
  EXPECT_EQ(gpr()[70], 0u);  // the end operation's result is 0
  EXPECT_EQ(gpr()[71], 0x321u);
}

TEST_F(Es5510Exec, PassWithoutEndRunsAll160AndKeepsDbase) {
  word_addressing();
  chip->dbase = 0x40;
  gpr()[91] = 1;
  load({{.b = 91, .a = 90, .op = kAdd}});
  run(3);
  EXPECT_EQ(chip->pc, 160u);
  EXPECT_EQ(chip->dbase, 0x40u);
  EXPECT_EQ(gpr()[90], 3u);  // every pass starts again at instruction 0
}

TEST_F(Es5510Exec, HaltedPassChangesNothing) {
  chip->halt = 1;
  gpr()[101] = 0x1234;
  chip->ser[6] = 77;
  run(2);
  EXPECT_EQ(gpr()[100], 0u);
  EXPECT_EQ(chip->pc, 0u);
  EXPECT_EQ(chip->pass_done, 0);
  EXPECT_EQ(chip->ser[6], 77);
}

TEST_F(Es5510Exec, SerialInputsReachTheOutputs) {
  chip->ser[0] = 0x1234;        // pair 1 left, register 235
  chip->ser[1] = int16_t(-5);   // pair 1 right, register 234
  load({{.b = 235, .a = 241}, {.b = 234, .a = 240}, {.op = kEnd}});
  run();
  EXPECT_EQ(chip->ser[6], 0x1234);
  EXPECT_EQ(chip->ser[7], -5);
}

TEST_F(Es5510Exec, AccumulatingMacAddsToTheAccumulator) {
  gpr()[1] = kOne;
  gpr()[2] = 0x000100;
  gpr()[3] = kOne;
  load({
      {.d = 2, .c = 1},            // mac = 0x100 << 24, r1 = 0x100
      {.d = 2, .c = 3, .acc = 1},  // r3 = 0x100 + 1.0 * 0x100
      {.op = kEnd},
  });
  run();
  EXPECT_EQ(gpr()[3], 0x000200u);
}

// The sound program may rewrite instructions between passes. A pass runs each word as
// it stands then, however it was stored, the zero word included.
TEST_F(Es5510Exec, RewrittenInstructionRunsFromTheNextPass) {
  enum How { kDirect, kHostStore, kHostStoreWithRegister };
  for (How how : {kDirect, kHostStore, kHostStoreWithRegister}) {
    SCOPED_TRACE(how);
    SetUp();
    const auto store = [&](uint64_t word) {
      if (how == kDirect) {
        chip->instr[0] = word;
        return;
      }
      for (uint32_t r = 0; r < 6; r++)
        es5510_host_write(chip.get(), 3 + r, uint8_t(word >> (40 - 8 * r)));
      for (uint32_t r = 0; r < 3; r++) es5510_host_write(chip.get(), r, r == 2 ? 3 : 0);
      es5510_host_write(chip.get(), how == kHostStore ? 192 : 224, 0);  // h_gpr = 3 into r0
    };
    gpr()[0] = 3;
    gpr()[101] = 0x111;
    gpr()[105] = 0x555;
    run();
    ASSERT_EQ(gpr()[100], 0x111u);
    store(Ins{.b = 105, .a = 106}.word());
    run();
    EXPECT_EQ(gpr()[106], 0x555u);
    store(0);  // ADD r0 + r0 into r0; its MAC result into r0 lands first
    run();
    EXPECT_EQ(gpr()[0], 6u);
  }
}

// The sound program loads the DSP; arbitrary programs and register values must keep
// every index in range and every value in 24 bits (the sanitizers watch the rest).
TEST_F(Es5510Exec, SurvivesArbitraryProgramsAndRegisters) {
  std::mt19937_64 rng(5510);
  for (int round = 0; round < 4; round++) {
    SetUp();
    for (uint64_t& w : chip->instr) w = rng() & 0xFFFFFFFFFFFFull;
    for (uint32_t n = 0; n < 256; n++) reg_write_slow(chip.get(), n, uint32_t(rng()));
    for (int pass = 0; pass < 200; pass++) {
      if (pass % 7 == 0) reg_write_slow(chip.get(), 192 + (rng() & 63), uint32_t(rng()));
      if (pass % 11 == 0) es5510_host_write(chip.get(), rng() & 255, uint8_t(rng()));
      chip->halt = 0;
      run();
      ASSERT_LE(chip->dol_count, 2u);
      ASSERT_LE(chip->pc, 160u);
      ASSERT_EQ(chip->ccr & 7, 0);
    }
    for (uint32_t v : chip->gpr) ASSERT_LE(v, 0xFFFFFFu);
  }
}

}  // namespace
