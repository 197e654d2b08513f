// ES5510 state, special registers, host port, and the ALU and MAC arithmetic.
#include "board/es5510.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>

namespace {

constexpr uint8_t N = ES5510_N, C = ES5510_C, V = ES5510_V, LT = ES5510_LT, Z = ES5510_Z;

// Drives the chip through its byte-wide host port. Multi-byte values are collected in the h_
// latches, and a write to a command register then acts on them. Tests also set and inspect the
// chip's fields directly.
struct Es5510 : ::testing::Test {
  std::unique_ptr<es5510_t> chip = std::make_unique<es5510_t>();
  void SetUp() override { es5510_init(chip.get()); }

  void host(uint32_t r, uint8_t v) { es5510_host_write(chip.get(), r, v); }
  uint8_t host_read(uint32_t r) { return es5510_host_read(chip.get(), r); }
  // Registers 0-2 take the high byte first, so 0x123456 goes out as 12, 34, 56. The value stays in
  // the latch until command 160 or 224 stores it.
  void host_gpr(uint32_t v) {
    for (uint32_t i = 0; i < 3; i++) host(i, uint8_t(v >> (16 - 8 * i)));
  }
  void host_instr(uint64_t v) {
    for (uint32_t i = 0; i < 6; i++) host(3 + i, uint8_t(v >> (40 - 8 * i)));
  }
  // Register 15 must come last, since its write starts the transfer with the direction, data and
  // lower address bytes latched by then. On a read the data bytes still overwrite h_dol.
  void host_dram(uint32_t addr, bool read, uint32_t data = 0) {
    host(20, read ? 0x80 : 0x00);
    for (uint32_t i = 0; i < 3; i++) host(12 + i, uint8_t(data >> (16 - 8 * i)));
    host(16, uint8_t(addr >> 8));
    host(17, uint8_t(addr));
    host(15, uint8_t(addr >> 16));  // starts the transfer
  }
};

TEST_F(Es5510, PowerOnState) {
  EXPECT_EQ(chip->halt, 1);
  // An increment of 2^24 with a mask of 0 maps each 24-bit address to word 0 until register 244
  // sets a size.
  EXPECT_EQ(chip->mem_incr, 0x1000000u);
  EXPECT_EQ(chip->mem_shift, 24u);
  EXPECT_EQ(chip->mem_mask, 0u);
  EXPECT_EQ(chip->mac_shift, 2u);
  EXPECT_EQ(chip->pass_done, 0);
}

TEST_F(Es5510, HostRegistersWithoutLatchesReadFixedValues) {
  const struct { uint32_t r; uint8_t v; } cases[] = {
      {14, 0xFF}, {18, 0}, {19, 0}, {20, 0}, {22, 0x27}, {31, 0},
      {128, 0},   {160, 0}, {192, 0}, {224, 0}, {255, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(host_read(c.r), c.v) << "register " << c.r;
}

TEST_F(Es5510, HostLatchesTakeAndGiveTheirBytes) {
  host_gpr(0x123456);
  host_instr(0x123456789ABCull);
  for (uint32_t r = 12; r <= 14; r++) host(r, uint8_t(0xAB + 0x11 * (r - 12)));
  host(16, 0x22);
  host(17, 0x33);
  EXPECT_EQ(chip->h_gpr, 0x123456u);
  EXPECT_EQ(chip->h_instr, 0x123456789ABCull);
  EXPECT_EQ(chip->h_dol, 0xABBCCDu);
  EXPECT_EQ(chip->h_dadr, 0x002233u);
  // Register 14 reads 0xFF although its byte, 0xCD, was latched. Register 15 is not written above
  // because that would start a transfer, so the top address byte is still 0.
  const uint8_t expect[18] = {0x12, 0x34, 0x56, 0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC,
                              0, 0, 0, 0xAB, 0xBC, 0xFF, 0x00, 0x22, 0x33};
  for (uint32_t r = 0; r < 18; r++) EXPECT_EQ(host_read(r), expect[r]) << "register " << r;
  // h_dil is filled only by delay-memory reads.
  for (uint32_t r = 9; r <= 11; r++) host(r, 0x77);
  EXPECT_EQ(chip->h_dil, 0u);
  EXPECT_EQ(chip->h_dol, 0xABBCCDu);
}

TEST_F(Es5510, HostReadAtPowerOnFetchesWordZero) {
  chip->dram[0] = 0xABCD;
  host_dram(0x345678, true);
  // Delay memory holds 16-bit words, which sit in the upper two bytes of the 24-bit latch.
  EXPECT_EQ(chip->h_dil, 0xABCD00u);
  EXPECT_EQ(host_read(9), 0xAB);
  EXPECT_EQ(host_read(10), 0xCD);
  EXPECT_EQ(host_read(11), 0x00);
}

// Size 3 gives a shift of 2, so 0x17 >> 2 and 0x14 >> 2 both name word 5. Of 0x123456 the upper 16
// bits are stored, and the lost low byte reads back as 0.
TEST_F(Es5510, HostDelayTransfersUseTheMemorySize) {
  reg_write_slow(chip.get(), 244, 0x000003);  // words of 4 address units
  host_dram(0x000017, false, 0x123456);       // word 5
  EXPECT_EQ(chip->dram[5], 0x1234);
  host_dram(0x000014, true);
  EXPECT_EQ(chip->h_dil, 0x123400u);

  // Only the write of register 15 transfers; bytes 16 and 17 count as they stand then.
  host(17, 0x20);
  EXPECT_EQ(chip->h_dil, 0x123400u);
  // The address is now 0x000020, which is word 8, and the direction is still the read set by the
  // last host_dram call.
  chip->dram[8] = 0x0F0F;
  host(15, 0x00);
  EXPECT_EQ(chip->h_dil, 0x0F0F00u);
}

// With n unbroken ones counted up from bit 0, the increment is 2^n, the shift is n and the mask
// clears the low n bits. 0x0FFF0F has n = 4, since ones above the first zero do not count, and
// 0xFFFFFE has n = 0.
TEST_F(Es5510, MemorySizeCountsTheLowOnes) {
  const struct { uint32_t v, incr, mask, shift; } cases[] = {
      {0x000003, 4, 0xFFFFFC, 2},      {0x000000, 1, 0xFFFFFF, 0},
      {0x000010, 1, 0xFFFFFF, 0},      {0xFFFFFE, 1, 0xFFFFFF, 0},
      {0x00007F, 0x80, 0xFFFF80, 7},   {0x0FFF0F, 0x10, 0xFFFFF0, 4},
      {0xFFFFFF, 0x1000000, 0, 24},
  };
  for (const auto& c : cases) {
    reg_write_slow(chip.get(), 244, c.v);
    EXPECT_EQ(chip->mem_incr, c.incr) << std::hex << c.v;
    EXPECT_EQ(chip->mem_mask, c.mask) << std::hex << c.v;
    EXPECT_EQ(chip->mem_shift, c.shift) << std::hex << c.v;
  }
  // Writing the size also realigns dbase to it: 0x123457 & 0xFFFFFC = 0x123454.
  chip->dbase = 0x123457;
  reg_write_slow(chip.get(), 244, 0x000003);
  EXPECT_EQ(chip->dbase, 0x123454u);
}

// Writing n to register 128 copies entry n into the latches. A latch that n does not cover keeps
// its earlier value, which is why h_instr is unchanged after 170.
TEST_F(Es5510, ReadBackCommandFillsTheLatches) {
  chip->instr[5] = 0xA1A2A3A4A5A6ull;
  chip->gpr[5] = 0x050505;
  chip->gpr[170] = 0x171717;
  chip->ser[6] = -2;

  host(128, 5);
  EXPECT_EQ(chip->h_instr, 0xA1A2A3A4A5A6ull);
  EXPECT_EQ(chip->h_gpr, 0x050505u);

  host(128, 170);  // registers only from 160 on
  EXPECT_EQ(chip->h_instr, 0xA1A2A3A4A5A6ull);
  EXPECT_EQ(chip->h_gpr, 0x171717u);

  for (uint8_t n : {192, 200, 233}) {  // 192-233 change no latch
    host(128, n);
    EXPECT_EQ(chip->h_gpr, 0x171717u) << int(n);
  }

  host(128, 241);  // left output word
  // Register 241 is ser[6]; its -2 is 0xFFFE, placed in the upper 16 of the 24 bits.
  EXPECT_EQ(chip->h_gpr, 0xFFFE00u);

  host(128, 252);
  EXPECT_EQ(chip->h_gpr, 0xFFFFFFu);
}

// Command 160 stores the register latch, 192 the instruction latch and 224 both, at the index
// given as data. Indices from 160 up have no instruction, so 192 with 170 changes nothing.
TEST_F(Es5510, StoreCommandsWriteInstructionsAndRegisters) {
  host_instr(0x0102030405060ull);
  host_gpr(0x0A0B0C);

  host(160, 7);
  EXPECT_EQ(chip->gpr[7], 0x0A0B0Cu);
  EXPECT_EQ(chip->instr[7], 0u);

  host(192, 5);
  EXPECT_EQ(chip->instr[5], 0x0102030405060ull);
  EXPECT_EQ(chip->gpr[5], 0u);

  host(224, 9);
  EXPECT_EQ(chip->instr[9], 0x0102030405060ull);
  EXPECT_EQ(chip->gpr[9], 0x0A0B0Cu);

  // Beyond the program only the register is stored, as a special register there.
  host(192, 170);
  host(224, 245);
  EXPECT_EQ(chip->gpr[170], 0u);
  EXPECT_EQ(chip->dlength, 0x0A0B0Cu);
  host(224, 170);
  EXPECT_EQ(chip->gpr[170], 0x0A0B0Cu);
}

// The clear needs both pass_done and bit 1 of the value. 0xFD has each of the other bits set,
// which shows that they do not trigger it.
TEST_F(Es5510, ClearingDelayMemoryNeedsAnEndedPass) {
  chip->dram[0x1234] = 0x5555;
  host(18, 0x02);
  EXPECT_EQ(chip->dram[0x1234], 0x5555);  // no pass has ended yet

  host(31, 0);  // halted: marks the pass as ended
  EXPECT_EQ(chip->pass_done, 1);
  host(18, 0xFD);  // bit 1 clear
  EXPECT_EQ(chip->dram[0x1234], 0x5555);
  host(18, 0x02);
  EXPECT_EQ(chip->dram[0x1234], 0);
}

TEST_F(Es5510, EndingThePassFromTheHostNeedsAHalt) {
  chip->halt = 0;
  host(31, 0);
  EXPECT_EQ(chip->pass_done, 0);
}

// Registers 242 and 243 are the low and high 24 bits of a 48-bit value. With mac_ovf set, the sign
// of mac picks the limit: 2^50 reads as 0x7FFFFF and 0xFFFFFF, although its own low 48 bits are 0.
TEST_F(Es5510, MacRegistersSaturateWhileOverflowed) {
  const struct { int64_t mac; uint8_t ovf; uint32_t low, high; } cases[] = {
      {0x123456789ABCll, 0, 0x789ABC, 0x123456},
      {-1, 0, 0xFFFFFF, 0xFFFFFF},
      {int64_t(1) << 50, 1, 0xFFFFFF, 0x7FFFFF},
      {-(int64_t(1) << 50), 1, 0x000000, 0x800000},
  };
  for (const auto& c : cases) {
    chip->mac = c.mac;
    chip->mac_ovf = c.ovf;
    EXPECT_EQ(reg_read_slow(chip.get(), 242), c.low) << c.mac;
    EXPECT_EQ(reg_read_slow(chip.get(), 243), c.high) << c.mac;
  }
}

// Writing 243 sign-extends from bit 47, so 0x800000 makes mac negative. Writing 242 replaces bits
// 23-0 and carries nothing into the high half.
TEST_F(Es5510, MacRegisterWritesComposeA48BitValue) {
  chip->mac_ovf = 1;
  reg_write_slow(chip.get(), 242, 0x000001);
  EXPECT_EQ(chip->mac_ovf, 1);  // only the high half clears the overflow
  reg_write_slow(chip.get(), 243, 0x800000);
  EXPECT_EQ(chip->mac_ovf, 0);
  EXPECT_EQ(chip->mac, -(int64_t(1) << 47) + 1);
  reg_write_slow(chip.get(), 242, 0xFFFFFF);
  EXPECT_EQ(chip->mac, -(int64_t(1) << 47) + 0xFFFFFF);
  reg_write_slow(chip.get(), 243, 0x000002);
  EXPECT_EQ(chip->mac, 0x2FFFFFFll);
}

TEST_F(Es5510, SpecialRegisters) {
  es5510_t* c = chip.get();
  reg_write_slow(c, 250, 0xFFFFFF);
  EXPECT_EQ(c->ccr, 0xF8);
  EXPECT_EQ(reg_read_slow(c, 250), 0xF80000u);
  reg_write_slow(c, 251, 0xFFFFFF);
  EXPECT_EQ(c->cmr, 0xFC);
  EXPECT_EQ(reg_read_slow(c, 251), 0xFC0000u);

  // Bit 22 picks the product shift: set gives 1, clear gives 2. 0xBFFFFF has the other 23 bits set
  // and still gives 2.
  reg_write_slow(c, 249, 0x400000);
  EXPECT_EQ(c->mac_shift, 1u);
  EXPECT_EQ(reg_read_slow(c, 249), 0x400000u);
  reg_write_slow(c, 249, 0xBFFFFF);
  EXPECT_EQ(c->mac_shift, 2u);

  for (uint32_t n = 245; n <= 248; n++) reg_write_slow(c, n, 0xFF0000 + n);
  EXPECT_EQ(c->dlength, 0xFF00F5u);
  EXPECT_EQ(c->abase, 0xFF00F6u);
  EXPECT_EQ(c->bbase, 0xFF00F7u);
  EXPECT_EQ(c->dbase, 0xFF00F8u);
  for (uint32_t n = 245; n <= 248; n++) EXPECT_EQ(reg_read_slow(c, n), 0xFF0000 + n);

  // Register 244 has two meanings: a write sets the memory size, while a read returns dil moved up
  // by 8 bits.
  c->dil = 0xBEEF;
  EXPECT_EQ(reg_read_slow(c, 244), 0xBEEF00u);

  const struct { uint32_t n, v; } constants[] = {
      {192, 0}, {233, 0}, {252, 0xFFFFFF}, {253, 0x800000}, {254, 0x7FFFFF}, {255, 0},
  };
  for (const auto& k : constants) {
    reg_write_slow(c, k.n, 0x123456);
    EXPECT_EQ(reg_read_slow(c, k.n), k.v) << k.n;
  }

  reg_write_slow(c, 17, 0xFF123456);
  EXPECT_EQ(c->gpr[17], 0x123456u);
}

TEST_F(Es5510, SerialRegistersPairUpWithSwappedIndices) {
  // Register 234 + i is ser[i ^ 1]: the left word of a pair has the odd number.
  const struct { uint32_t n, index; } cases[] = {
      {234, 1}, {235, 0}, {236, 3}, {237, 2}, {238, 5}, {239, 4}, {240, 7}, {241, 6},
  };
  for (const auto& c : cases) {
    // For register 234 the value is 0x80EA55; ser takes 0x80EA and the low byte is dropped.
    reg_write_slow(chip.get(), c.n, 0x800000 | (c.n << 8) | 0x55);
    EXPECT_EQ(chip->ser[c.index], int16_t(0x8000 | c.n)) << c.n;
    chip->ser[c.index] = int16_t(-256 + int(c.n));
    // Going through uint16_t before the shift keeps the sign out of bits 31-24: -22 is 0xFFEA and
    // reads as 0xFFEA00.
    EXPECT_EQ(reg_read_slow(chip.get(), c.n), uint32_t(uint16_t(-256 + int(c.n))) << 8) << c.n;
  }
}

// ccr_in is non-zero in many rows so that they show which flags an operation keeps and which it
// rewrites.
struct AluCase {
  uint32_t op, a, b;
  uint8_t ccr_in;
  uint32_t r;
  uint8_t ccr;
};

// After a subtraction C means no borrow: 5 - 3 sets it, 3 - 5 does not. In the additions LT is the
// sign before clamping xor V: 0x7FFFFF + 1 has both set, so LT is 0, while N follows the clamped
// 0x7FFFFF. In the shifts by 2 and 8, C is the last bit shifted out, so 0x008000 shifted by 8
// clamps with C clear and 0x010000 sets it.
TEST(Es5510Alu, ResultsAndFlags) {
  const AluCase cases[] = {
      // add, saturating
      {0, 0x7FFFFF, 0x000001, 0, 0x7FFFFF, V},
      {0, 0x800000, 0xFFFFFF, 0, 0x800000, N | C | V | LT},
      {0, 0xFFFFFF, 0x000001, 0, 0x000000, Z | C},
      {0, 0x000002, 0x000003, 0xF8, 0x000005, 0},
      {0, 0xFFFFFE, 0xFFFFFF, 0, 0xFFFFFD, N | C | LT},
      // subtract, saturating
      {1, 0x000000, 0x800000, 0, 0x800000, N | LT},
      {1, 0x000005, 0x000003, 0, 0x000002, C},
      {1, 0x800000, 0x000001, 0, 0x800000, N | C | V | LT},
      {1, 0x7FFFFF, 0xFFFFFF, 0, 0x7FFFFF, V},
      // add and subtract modulo 2^24
      {2, 0x7FFFFF, 0x000001, 0, 0x800000, N | V},
      {2, 0xFFFFFF, 0x000001, 0, 0x000000, Z | C},
      {3, 0x000003, 0x000005, 0, 0xFFFFFE, N | LT},
      {3, 0x800000, 0x000001, 0, 0x7FFFFF, C | V | LT},
      {4, 0x000007, 0x000007, 0, 0x000000, Z | C},
      // logic keeps C, V and LT
      {5, 0xF0F0F0, 0x0F0F0F, C | V | LT, 0x000000, C | V | LT | Z},
      {6, 0xF0F0F0, 0x0F0F0F, C | V | LT, 0xFFFFFF, N | C | V | LT},
      {7, 0x800000, 0x000001, Z, 0x800001, N},
      // ones' complement magnitude
      {8, 0, 0xFFFFFF, N | V | LT, 0x000000, Z | C | V | LT},
      {8, 0, 0x000005, 0xF8, 0x000005, V | LT},
      {8, 0, 0x800000, 0, 0x7FFFFF, C},
      // move leaves every flag
      {9, 0x111111, 0xABCDEF, N | V | Z, 0xABCDEF, N | V | Z},
      // shifts left by 2 and by 8, saturating
      {10, 0, 0x100000, 0xF8, 0x400000, LT},
      {10, 0, 0x200000, 0, 0x7FFFFF, V},
      {10, 0, 0xE00000, 0, 0x800000, N | C},
      {10, 0, 0xC00000, 0, 0x800000, N | C | V},
      {10, 0, 0x000000, 0, 0x000000, Z},
      {11, 0, 0x007FFF, 0, 0x7FFF00, 0},
      {11, 0, 0x008000, 0, 0x7FFFFF, V},
      {11, 0, 0x010000, 0, 0x7FFFFF, C | V},
      {11, 0, 0xFF8000, 0, 0x800000, N | C},
      // shift left by 15 into a positive value
      {12, 0, 0x800001, Z | V, 0x008000, C | Z | V},
      {12, 0, 0x0000FF, N, 0x7F8000, 0},
      // 0x7FFFFF - b
      {13, 0, 0x000000, 0xF8, 0x7FFFFF, 0},
      {13, 0, 0x7FFFFF, 0, 0x000000, Z | C},
      {13, 0, 0x800000, 0, 0xFFFFFF, N | LT},
      {13, 0, 0xFFFFFF, 0, 0x800000, N | V},
      // arithmetic shift right
      {14, 0, 0x800003, 0, 0xC00001, N | C},
      {14, 0, 0x000002, N | C | Z, 0x000001, Z},
      // end of pass
      {15, 0x123456, 0x654321, N | V | Z, 0x000000, N | V | Z},
  };
  for (const AluCase& c : cases) {
    const es5510_alu_result_t res = es5510_alu(c.op, c.a, c.b, c.ccr_in);
    EXPECT_EQ(res.r, c.r) << "op " << c.op << std::hex << " a " << c.a << " b " << c.b;
    EXPECT_EQ(res.ccr, c.ccr) << "op " << c.op << std::hex << " a " << c.a << " b " << c.b;
  }
}

// mac is the full accumulator, left unclamped even on overflow; r is the upper 24 bits of the
// 48-bit value after clamping.
struct MacCase {
  uint32_t c, d, shift;
  bool acc;
  int64_t mac_in, mac;
  uint8_t ovf;
  uint32_t r;
};

// The signed product is shifted left, and mac_in is added if acc is true; otherwise it is ignored,
// as the row with -5 shows. 0x400000 squared is 2^44, so shift 1 gives 2^45 and r = 2^45 >> 24 =
// 0x200000. The range is -2^47 to 2^47 - 1: 0x800000 squared with shift 1 is 2^47 and overflows,
// while -2^47 still fits.
TEST(Es5510Mac, ProductShiftAndSaturation) {
  constexpr int64_t k47 = int64_t(1) << 47;
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
  const MacCase cases[] = {
      {0x400000, 0x400000, 1, false, 0, int64_t(1) << 45, 0, 0x200000},
      {0x400000, 0x400000, 2, false, 0, int64_t(1) << 46, 0, 0x400000},
      {0x7FFFFF, 0x7FFFFF, 1, false, 0, 0x7FFFFE000002ll, 0, 0x7FFFFE},
      {0x7FFFFF, 0x7FFFFF, 2, false, 0, 0xFFFFFC000004ll, 1, 0x7FFFFF},
      {0x800000, 0x400000, 2, false, 0, -k47, 0, 0x800000},
      {0x800000, 0x800000, 1, false, 0, k47, 1, 0x7FFFFF},
      {0xFFFFFF, 0x400000, 2, false, 0, -0x1000000ll, 0, 0xFFFFFF},
      {0x123456, 0x654321, 2, false, -5, 0x123456ll * 0x654321 * 4, 0, 0x1CCDAF},
      {0x400000, 0x000001, 2, true, 0x2000000, 0x3000000, 0, 0x000003},
      {0x800000, 0x400000, 2, true, -1, -k47 - 1, 1, 0x800000},
      // The accumulator keeps growing while saturated; it wraps rather than faults.
      {0x400000, 0x400000, 2, true, kMax, kMin + (int64_t(1) << 46) - 1, 1, 0x800000},
  };
  for (const MacCase& c : cases) {
    const es5510_mac_result_t m = es5510_mac(c.c, c.d, c.shift, c.acc, c.mac_in);
    EXPECT_EQ(m.mac, c.mac) << std::hex << c.c << " x " << c.d;
    EXPECT_EQ(m.ovf, c.ovf) << std::hex << c.c << " x " << c.d;
    EXPECT_EQ(m.r, c.r) << std::hex << c.c << " x " << c.d;
  }
}

}  // namespace
