/*
 * Checks an emulated sound chip, es5505_t, through its paged register port, through es5505_filter
 * alone, and through whole sample steps. The fixture owns the chip and a sample ROM that the chip
 * reads in place, so samples stored after es5505_init are heard. Register access takes two port
 * calls, the page into register 15 and then the register itself. Most voice tests set fields in
 * chip->voice directly, call sample() for one step, and compare position, control bits, interrupt
 * vector or output sums.
 */
#include "board/es5505.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

namespace {

constexpr uint16_t kWord = 0xFFFF;

// The chip reads rom's own storage, so the vector must not change size during a test. Members are
// destroyed in reverse order, so the chip goes before the ROM it points to.
struct Es5505 : ::testing::Test {
  std::vector<uint8_t> rom = std::vector<uint8_t>(ES5505_ROM_BYTES, 0);
  std::unique_ptr<es5505_t> chip = std::make_unique<es5505_t>();
  int32_t out[8] = {};

  // Several table tests call this again per row to reset the chip. The ROM contents are left as
  // they are.
  void SetUp() override { es5505_init(chip.get(), rom.data()); }

  // Stores a sample high byte first: 0xFEDC at bank 1, index 0x1234 puts FE at ES5505_BANK_BYTES +
  // 0x2468 and DC after it. The index is not masked here, so callers do that.
  void put_sample(uint32_t bank, uint32_t index, int16_t v) {
    const uint32_t at = bank * ES5505_BANK_BYTES + 2 * index;
    rom[at] = uint8_t(uint16_t(v) >> 8);
    rom[at + 1] = uint8_t(v);
  }
  void write(uint32_t page, uint32_t r, uint16_t d, uint16_t m = kWord) {
    es5505_write(chip.get(), 15, uint16_t(page), kWord);
    es5505_write(chip.get(), r, d, m);
  }
  // Leaves the page register changed, and the read can alter more state: register 14 gives up its
  // vector, and register 6 on the filter page of a stopped voice loads flt[5].
  uint16_t read(uint32_t page, uint32_t r) {
    es5505_write(chip.get(), 15, uint16_t(page), kWord);
    return es5505_read(chip.get(), r);
  }
  // A playing voice whose filter passes flt[0] straight to the mixer (mode 11, K1 =
  // K2 = 0 keep every stage at its old value).
  es5505_voice_t& frozen_filter_voice(uint32_t k, int32_t s4) {
    es5505_voice_t& v = chip->voice[k];
    // Assigning the whole word clears the stop bits set at power-on and picks output pair 0; tests
    // OR further bits in afterwards. The volumes stay at 0x80 until a test sets them.
    v.cr = 3u << ES5505_CR_FILTER_SHIFT;
    v.k1 = v.k2 = 0;
    v.flt[0] = s4;
    return v;
  }
  void sample() { es5505_sample(chip.get(), out); }
};

TEST_F(Es5505, PowerOnState) {
  for (const es5505_voice_t& v : chip->voice) {
    EXPECT_EQ(v.cr, ES5505_CR_STOP);
    EXPECT_EQ(v.lvol, 0x80);
    EXPECT_EQ(v.rvol, 0x80);
  }
  EXPECT_EQ(read(0, 0), 0xF003);
  EXPECT_EQ(read(0, 13), 31);
  EXPECT_EQ(read(0, 14), 0x80);
  EXPECT_EQ(read(0, 15), 0);
}

TEST_F(Es5505, VolumeTableIsFourBitExponentAndMantissa) {
  // With e the high and m the low four bits of the index, the rows fit (16 + m) << e >> 5. Index
  // 0x8F gives 31 << 8 >> 5 = 248, and 0x0F gives 31 >> 5 = 0, still silent.
  const struct { uint32_t i; uint16_t v; } cases[] = {
      {0x00, 0}, {0x0F, 0}, {0x10, 1}, {0x1F, 1}, {0x20, 2}, {0x7F, 124},
      {0x80, 128}, {0x8F, 248}, {0xF0, 16384}, {0xFF, 31744},
  };
  for (const auto& c : cases) EXPECT_EQ(chip->voltab[c.i], c.v) << "index " << c.i;
}

// Each row writes one register (after an optional word write of `before`) and reads
// it back through the same page.
TEST_F(Es5505, RegisterMasks) {
  // expect is the value read back, not the one stored: cr reads with bits 15-12 set and the serial
  // register with bits 10-3 set, so a serial 0x0005 gives 0x0005 | 0x07F8 = 0x07FD.
  const struct {
    const char* what;
    uint32_t page, r;
    int32_t before;  // -1: none
    uint16_t d, m, expect;
  } cases[] = {
      {"cr keeps bits 11-0", 3, 0, -1, 0xFFFF, kWord, 0xFFFF},
      {"cr low byte", 3, 0, 0x0000, 0x12AB, 0x00FF, 0xF0AB},
      {"cr high byte", 3, 0, 0x0000, 0xABCD, 0xFF00, 0xFB00},
      {"fc drops bit 0", 3, 1, -1, 0x0001, kWord, 0x0000},
      {"fc word", 3, 1, -1, 0xFFFF, kWord, 0xFFFE},
      {"fc high byte merge", 3, 1, 0x1234, 0xAB00, 0xFF00, 0xAB34},
      {"start high 13 bits", 3, 2, -1, 0xFFFF, kWord, 0x1FFF},
      {"start low drops bits 4-0", 3, 3, -1, 0xFFFF, kWord, 0xFFE0},
      {"end high", 3, 4, -1, 0xFFFF, kWord, 0x1FFF},
      {"end low", 3, 5, -1, 0xFFFF, kWord, 0xFFE0},
      {"end low byte merge", 3, 5, 0x1240, 0x00FF, 0x00FF, 0x12E0},
      {"k2 bits 15-4", 3, 6, -1, 0xFFFF, kWord, 0xFFF0},
      {"k1 bits 15-4", 3, 7, -1, 0xFFFF, kWord, 0xFFF0},
      {"lvol from high byte", 3, 8, -1, 0x12FF, kWord, 0x1200},
      {"lvol ignores low byte write", 3, 8, 0x3400, 0x0056, 0x00FF, 0x3400},
      {"rvol", 3, 9, -1, 0x5678, 0xFF00, 0x5600},
      {"accum high", 3, 10, -1, 0xFFFF, kWord, 0x1FFF},
      {"accum low keeps all 16 bits", 3, 11, -1, 0xFFFF, kWord, 0xFFFF},
      {"register 12 reads 0", 3, 12, -1, 0xFFFF, kWord, 0x0000},
      {"active takes 5 bits", 3, 13, -1, 0x00FF, kWord, 0x1F},
      {"active ignores the even address", 3, 13, 0x0007, 0x1F00, 0xFF00, 0x07},
      {"filter page cr", 35, 0, -1, 0xFFFF, kWord, 0xFFFF},
      {"filter register 7 ignored", 35, 7, -1, 0x1234, kWord, 0x0000},
      {"filter word sets signed 16", 35, 1, -1, 0x8001, kWord, 0x8001},
      {"filter low byte", 35, 2, 0x1234, 0x00AB, 0x00FF, 0x12AB},
      {"global cr ignored", 70, 0, -1, 0xFFFF, kWord, 0x0000},
      {"serial stores 15-11 and 2-0", 70, 8, -1, 0x0000, kWord, 0x07F8},
      {"serial word", 70, 8, -1, 0xFFFF, kWord, 0xFFFF},
      {"serial low byte", 127, 8, -1, 0x0005, 0x00FF, 0x07FD},
  };
  for (const auto& c : cases) {
    SetUp();
    if (c.before >= 0) write(c.page, c.r, uint16_t(c.before));
    write(c.page, c.r, c.d, c.m);
    EXPECT_EQ(read(c.page, c.r), c.expect) << c.what;
  }
}

TEST_F(Es5505, PageRegisterTakesOnlyTheLowByte) {
  // Uses the port directly, because write() would first load the page register itself.
  es5505_write(chip.get(), 15, 0x1200, 0xFF00);
  EXPECT_EQ(es5505_read(chip.get(), 15), 0);
  es5505_write(chip.get(), 15, 0x00FF, 0x00FF);
  EXPECT_EQ(es5505_read(chip.get(), 15), 0x7F);
}

// Pages 0-31 reach a voice's playback registers, 32-63 its filter state with register n (1-6) at
// flt[n - 1], and 64-127 the global set. Decoding the low five page bits alone would send page 69
// to voice 5 and page 64 to voice 0.
TEST_F(Es5505, PagesSelectVoiceFilterAndGlobalRegisters) {
  write(5, 1, 0x0400);      // voice 5 fc
  write(37, 1, 0x0123);     // voice 5 flt[0]
  write(64 + 5, 1, 0x7777); // global page: ignored
  EXPECT_EQ(chip->voice[5].fc, 0x0400);
  EXPECT_EQ(chip->voice[5].flt[0], 0x0123);
  EXPECT_EQ(read(5, 1), 0x0400);
  EXPECT_EQ(read(37, 1), 0x0123);
  EXPECT_EQ(read(64 + 5, 1), 0);
  // Page 32 + k and page k share the control register.
  write(32 + 9, 0, 0x0008);
  EXPECT_EQ(chip->voice[9].cr, 0x0008);
  // The page ranges end at 31, 63 and 127.
  write(31, 1, 0x0402);
  write(32, 1, 0x0042);
  write(63, 1, 0x0043);
  write(64, 1, 0x7776);
  EXPECT_EQ(chip->voice[31].fc, 0x0402);
  EXPECT_EQ(chip->voice[0].flt[0], 0x0042);
  EXPECT_EQ(chip->voice[31].flt[0], 0x0043);
  EXPECT_EQ(chip->voice[0].fc, 0);
  EXPECT_EQ(read(31, 1), 0x0402);
  EXPECT_EQ(read(63, 1), 0x0043);
  EXPECT_EQ(read(64, 1), 0);
  EXPECT_EQ(read(127, 8), 0x07F8);
}

TEST_F(Es5505, PositionRegistersAssemble29Bits) {
  write(2, 10, 0x1ABC);
  write(2, 11, 0xDEF0);
  EXPECT_EQ(chip->voice[2].accum, 0x1ABCDEF0u);
  write(2, 2, 0xFFFF);
  write(2, 3, 0x1234);
  EXPECT_EQ(chip->voice[2].start, 0x1FFF1220u);
}

TEST_F(Es5505, FilterWritesKeepOrSignExtendTheHighBits) {
  es5505_voice_t& v = chip->voice[4];
  const struct { int32_t old; uint16_t d, m; int32_t expect; } cases[] = {
      {0x12345678, 0x00AB, 0x00FF, 0x123456AB},  // low byte only: bits 31-8 kept
      {0x12345678, 0xAB00, 0xFF00, -0x5488},     // high byte: sign of 0xAB78
      {0x12345678, 0x7FFF, kWord, 0x7FFF},
      {0, 0x8000, kWord, -32768},
  };
  for (const auto& c : cases) {
    // Set directly, because the port carries 16 bits. A write covering the high byte rebuilds bits
    // 31-16 from the new sign: 0x5678 with high byte AB becomes 0xAB78, which is -0x5488.
    v.flt[3] = c.old;
    write(36, 4, c.d, c.m);
    EXPECT_EQ(v.flt[3], c.expect) << std::hex << c.old << " " << c.d << " " << c.m;
  }
}

TEST_F(Es5505, ReadingIrqVectorFreesIt) {
  chip->irqv = 7;
  EXPECT_EQ(read(64, 14), 7);
  EXPECT_EQ(read(0, 14), 0x80);
}

TEST_F(Es5505, StoppedVoiceReadsSampleRomThroughFilterRegister6) {
  put_sample(1, 0x1234, int16_t(0xFEDC));
  chip->bank[8] = 1;
  write(8, 10, 0x0024);  // accum = 0x1234 * 512 + 0x1FF
  write(8, 11, 0x69FF);
  // The fraction 0x1FF is the largest there is, yet sample 0x1234 comes back whole, with no blend
  // toward the zero after it. The read also leaves it sign-extended in flt[5].
  EXPECT_EQ(read(40, 6), 0xFEDC);
  EXPECT_EQ(chip->voice[8].flt[5], -0x124);

  // A playing voice shows its filter state instead.
  chip->voice[8].cr = 0;
  chip->voice[8].flt[5] = 0x55;
  EXPECT_EQ(read(40, 6), 0x55);
}

// Stage 1 of the filter with K1 = 4095/4096 and a zero state shows the interpolated
// sample: s1 = x * 4095 / 4096, truncated toward zero.
TEST_F(Es5505, FetchInterpolatesAndWrapsInsideTheBank) {
  // The fraction counts 512ths of the way from a to b. Quarter way is 4096 + 16384 * 128 / 512 =
  // 8192, then 8192 * 4095 / 4096 = 8190. In the negative row the blend is -2.99; rounding that
  // toward zero would end in s1 = -1.
  const struct {
    const char* what;
    uint32_t bank, index, frac;
    int16_t a, b;
    uint32_t b_index;
    int32_t s1;
  } cases[] = {
      {"whole sample", 0, 10, 0, 12288, 0, 11, 12285},
      {"half way", 0, 10, 256, 0, 8192, 11, 4095},
      {"quarter way", 2, 10, 128, 4096, 20480, 11, 8190},
      {"arithmetic shift rounds down: x = -3", 0, 10, 1, -3, 0, 11, -2},
      {"last sample of a bank pairs with its first", 3, 0xFFFFF, 256, 0, 8192, 0, 4095},
      {"index beyond the bank wraps", 1, 0x100005, 0, 8192, 0, 6, 8190},
  };
  for (const auto& c : cases) {
    SetUp();
    put_sample(c.bank, c.index & 0xFFFFF, c.a);
    put_sample(c.bank, c.b_index, c.b);
    chip->bank[6] = uint8_t(c.bank);
    es5505_voice_t& v = chip->voice[6];
    v.cr = 0;
    v.k1 = 0xFFF0;
    // Index 0x100005 makes this 0x20000A00, one bit above the 29-bit range, so the fetch has to
    // reduce the index to 20 bits itself.
    v.accum = c.index * 512 + c.frac;
    v.end = ES5505_ADDR_MASK;
    sample();
    EXPECT_EQ(v.flt[5], c.s1) << c.what;
    rom.assign(rom.size(), 0);
  }
}

// Filter state before and after one pass, K1 = 2048 and K2 = 1024 unless noted.
TEST(Es5505Filter, FourModes) {
  // r6, r4, r2 and r1 are the previous s1, s2, s3 and s4. A low-pass stage moves its old output
  // toward its input by K / 4096. A high-pass stage adds the input's change, half the old output
  // and half its K2 share: in the running row s3 = 1274 - 300 + 100 + 25 = 1099. The halves are
  // truncated separately, so -101 gives -50 - 12 = -62.
  const struct {
    const char* what;
    uint16_t mode, k1, k2;
    int32_t r1, r2, r4, r6, x;
    int32_t s1, s2, s3, s4;
  } cases[] = {
      {"11: low-pass K1, low-pass K2", 3, 0x8000, 0x4000, 0, 0, 0, 0, 4096, 2048, 1024, 512, 128},
      {"10: low-pass K2 twice", 2, 0x8000, 0x4000, 0, 0, 0, 0, 4096, 2048, 1024, 256, 64},
      {"01: low-pass K1, high-pass", 1, 0x8000, 0x4000, 0, 0, 0, 0, 4096, 2048, 1024, 512, 512},
      {"00: high-pass twice", 0, 0x8000, 0x4000, 0, 0, 0, 0, 4096, 2048, 1024, 1024, 1024},
      {"00 from a running state", 0, 0x8000, 0x4000, 100, 200, 300, 400, 4096, 2248, 1274, 1099,
       961},
      {"high-pass halves toward zero", 0, 0x8000, 0x4000, -101, 0, 0, 0, 0, 0, 0, 0, -62},
      {"low-pass truncates toward zero", 3, 0x8000, 0x4000, 0, 0, 0, 0, -4095, -2047, -1023,
       -511, -127},
      {"32-bit sums wrap", 1, 0xFFF0, 0xFFF0, 0x7FFFFFFF, -1000000, 0, 0, 0, 0, 0, -245,
       -2146746039},
  };
  for (const auto& c : cases) {
    es5505_voice_t v{};
    v.cr = uint16_t(c.mode << ES5505_CR_FILTER_SHIFT);
    v.k1 = c.k1;
    v.k2 = c.k2;
    v.flt[0] = c.r1;
    v.flt[1] = c.r2;
    v.flt[2] = 77;  // the previous-output registers are overwritten, never read
    v.flt[3] = c.r4;
    v.flt[4] = 88;
    v.flt[5] = c.r6;
    EXPECT_EQ(es5505_filter(&v, c.x), c.s4) << c.what;
    // flt[2] and flt[4] receive the s3 and s2 of the pass before. The high-pass stages need those
    // old values too, so they must be taken before flt[1] and flt[3] are overwritten.
    const int32_t expect[6] = {c.s4, c.s3, c.r2, c.s2, c.r4, c.s1};
    for (int i = 0; i < 6; i++) EXPECT_EQ(v.flt[i], expect[i]) << c.what << " flt[" << i << "]";
  }
}

TEST_F(Es5505, MixesEachVoiceIntoItsPairWithItsVolumes) {
  es5505_voice_t& a = frozen_filter_voice(0, 1600);
  a.cr |= 2u << ES5505_CR_PAIR_SHIFT;
  a.lvol = 0x80;  // 128
  a.rvol = 0xFF;  // 31744
  es5505_voice_t& b = frozen_filter_voice(1, -1601);
  b.cr |= 2u << ES5505_CR_PAIR_SHIFT;
  b.lvol = 0x80;
  b.rvol = 0x0F;  // silent
  es5505_voice_t& c = frozen_filter_voice(2, 2048);
  c.lvol = c.rvol = 0x10;  // 1
  sample();
  // 128 * 1600 >> 11 = 100; 128 * -1601 >> 11 = -101 (shifted, not divided)
  EXPECT_EQ(out[4], 100 - 101);
  EXPECT_EQ(out[5], 24800);
  EXPECT_EQ(out[0], 1);
  EXPECT_EQ(out[1], 1);
  for (int i : {2, 3, 6, 7}) EXPECT_EQ(out[i], 0) << i;
}

TEST_F(Es5505, MixUsesWideProductsAndWrappingSums) {
  // 31744 * 2^31 needs about 46 bits, so the product must be 64 bits wide before the shift; the
  // cut to 32 bits comes after it. On the right the two voices add up to -16.
  es5505_voice_t& a = frozen_filter_voice(0, 0x7FFFFFFF);
  a.lvol = a.rvol = 0xFF;
  es5505_voice_t& b = frozen_filter_voice(1, int32_t(0x80000000));
  b.lvol = 0x0F;
  b.rvol = 0xFF;
  sample();
  EXPECT_EQ(out[0], -1073741840);  // low 32 bits of (31744 * (2^31 - 1)) >> 11
  EXPECT_EQ(out[1], -1073741840 + 1073741824);
}

TEST_F(Es5505, OutputsAreClearedEverySample) {
  frozen_filter_voice(0, 2048).lvol = 0x10;
  sample();
  sample();
  EXPECT_EQ(out[0], 1);
  chip->voice[0].cr |= ES5505_CR_STOP;
  for (int32_t& o : out) o = 0x5555;  // every sum starts again from 0
  sample();
  for (int i = 0; i < 8; ++i) EXPECT_EQ(out[i], 0) << i;
}

struct AdvanceCase {
  const char* what;
  uint16_t cr, fc;
  uint32_t start, end, accum;
  uint32_t expect_accum;
  uint16_t expect_cr;
};

// A step is fc / 2, so 0x400 moves by 0x200. From 0xF80 that reaches 0x1180, 0x180 past end: a
// loop lands on start + 0x180 = 0x380, a bidirectional one on end - 0x180 = 0xE80 with the
// direction flipped, and without a loop the voice stops at 0x1180. Going backward, end is not
// compared, so wrapping to 0x1FFFFF00 changes no control bit.
TEST_F(Es5505, Advance) {
  constexpr uint16_t L = ES5505_CR_LOOP, B = ES5505_CR_BIDIR, D = ES5505_CR_DIR;
  const AdvanceCase cases[] = {
      {"one sample per call at fc 0x400", 0, 0x400, 0, 0x100000, 0x1000, 0x1200, 0},
      {"fractional step", 0, 0x0102, 0, 0x100000, 0x1000, 0x1081, 0},
      {"forward loop keeps the overshoot", L, 0x400, 0x200, 0x1000, 0xF80, 0x380, L},
      {"landing on end is not past it", L, 0x400, 0x200, 0x1000, 0xE00, 0x1000, L},
      {"bidirectional reflects and turns", L | B, 0x400, 0x200, 0x1000, 0xF80, 0xE80,
       L | B | D},
      {"backward loop jumps to end", L | D, 0x400, 0x1000, 0x4000, 0x1080, 0x3E80, L | D},
      {"backward bidirectional turns forward", L | B | D, 0x400, 0x1000, 0x4000, 0x1080, 0x1180,
       L | B},
      {"no loop stops past end", 0, 0x400, 0x200, 0x1000, 0xF80, 0x1180, ES5505_CR_STOP0},
      {"no loop backwards stops below start", D, 0x400, 0x1000, 0x4000, 0x1080, 0xE80,
       D | ES5505_CR_STOP0},
      {"forward wraps at 29 bits", 0, 0x400, 0, ES5505_ADDR_MASK, 0x1FFFFF00, 0x100, 0},
      {"backward wraps at 29 bits without a boundary", D, 0x400, 0, 0x4000, 0x100, 0x1FFFFF00, D},
  };
  for (const AdvanceCase& c : cases) {
    SetUp();
    es5505_voice_t& v = chip->voice[12];
    v.cr = c.cr;
    v.fc = c.fc;
    v.start = c.start;
    v.end = c.end;
    v.accum = c.accum;
    sample();
    EXPECT_EQ(v.accum, c.expect_accum) << c.what;
    EXPECT_EQ(v.cr, c.expect_cr) << c.what;
  }
}

TEST_F(Es5505, ZeroFrequencyStandsStill) {
  chip->voice[0].cr = 0;
  chip->voice[0].end = 0x10000;
  write(0, 1, 0x0001);
  write(0, 11, 0x0400);
  sample();
  sample();
  EXPECT_EQ(chip->voice[0].accum, 0x400u);
}

TEST_F(Es5505, VoiceEndingWithInterruptTakesTheVectorAtOnce) {
  es5505_voice_t& v = chip->voice[9];
  v.cr = ES5505_CR_IRQE;
  v.fc = 0x400;
  v.end = 0x1000;
  v.accum = 0xF80;
  sample();
  // The step to 0x1180 passes end and makes the interrupt pending; the same sample() moves it into
  // the free vector and clears it from cr.
  EXPECT_EQ(chip->irqv, 9);
  EXPECT_EQ(v.cr, ES5505_CR_IRQE | ES5505_CR_STOP0);  // pending bit handed over
}

TEST_F(Es5505, TwoVoicesEndingTogetherGiveTheLowerVectorFirst) {
  // Voice 7 is set up first to show that the voice number decides, not the setup order. Both loop
  // to 0x180, and three more steps of 0x200 stay below end, so no new interrupt arises.
  for (uint32_t k : {7u, 3u}) {
    es5505_voice_t& v = chip->voice[k];
    v.cr = ES5505_CR_IRQE | ES5505_CR_LOOP;
    v.fc = 0x400;
    v.start = 0;
    v.end = 0x1000;
    v.accum = 0xF80;
  }
  sample();
  EXPECT_EQ(chip->irqv, 3);
  EXPECT_TRUE(chip->voice[7].cr & ES5505_CR_IRQ);
  sample();  // vector not yet read: voice 7 keeps waiting
  EXPECT_EQ(read(64, 14), 3);
  EXPECT_TRUE(chip->voice[7].cr & ES5505_CR_IRQ);
  sample();
  EXPECT_EQ(read(64, 14), 7);
  EXPECT_FALSE(chip->voice[7].cr & ES5505_CR_IRQ);
  sample();
  EXPECT_EQ(read(64, 14), 0x80);
}

TEST_F(Es5505, StoppedVoicesStillDeliverPendingInterrupts) {
  // The enable bit is clear here, so delivery depends on the pending bit and not on the enable
  // bit.
  chip->voice[4].cr = ES5505_CR_STOP | ES5505_CR_IRQ;
  sample();
  EXPECT_EQ(chip->irqv, 4);
  EXPECT_EQ(chip->voice[4].cr, ES5505_CR_STOP);
}

TEST_F(Es5505, VoicesAboveActiveAreLeftAlone) {
  // active is the number of the last voice processed, so 3 runs voices 0-3 and 5 below includes
  // voice 5.
  write(0, 13, 3);
  es5505_voice_t& v = frozen_filter_voice(5, 1 << 20);
  v.cr |= ES5505_CR_IRQ;
  v.fc = 0x400;
  v.end = 0x100000;
  const es5505_voice_t before = v;
  sample();
  EXPECT_EQ(v.accum, before.accum);
  EXPECT_EQ(v.cr, before.cr);
  EXPECT_EQ(chip->irqv, 0x80);
  for (int i = 0; i < 8; i++) EXPECT_EQ(out[i], 0);

  write(0, 13, 5);
  sample();
  EXPECT_EQ(v.accum, before.accum + 0x200);
  EXPECT_EQ(chip->irqv, 5);
}

// The sound program is outside input: any sequence of register writes must leave the
// chip inside its ranges (the sanitizers watch the memory accesses).
TEST_F(Es5505, SurvivesArbitraryRegisterTraffic) {
  std::mt19937 rng(5505);
  for (int i = 0; i < 20000; i++) {
    const uint32_t r = rng() & 15;
    const uint16_t d = uint16_t(rng());
    const uint16_t masks[3] = {kWord, 0xFF00, 0x00FF};
    // Bypasses write(), so register 15 is hit at random too and the pages vary with the traffic.
    es5505_write(chip.get(), r, d, masks[rng() % 3]);
    (void)es5505_read(chip.get(), rng() & 15);
    chip->bank[rng() & 31] = uint8_t(rng() & 3);
    if (i % 16 == 0) sample();
  }
  for (const es5505_voice_t& v : chip->voice) {
    EXPECT_LE(v.accum, ES5505_ADDR_MASK);
    EXPECT_LE(v.start, ES5505_ADDR_MASK);
    EXPECT_LE(v.end, ES5505_ADDR_MASK);
    // This is the stored word; the ones in bits 15-12 appear when the register is read through the
    // port.
    EXPECT_EQ(v.cr & 0xF000, 0);
  }
  EXPECT_LE(chip->active, 31);
  EXPECT_LE(chip->page, 127);
}

}  // namespace
