// ES5510 state, special registers and host port. Program execution is in es5510_exec.cpp.
#include "board/es5510.h"

#include <bit>
#include <cstring>

namespace {

constexpr uint32_t kMask24 = 0xFFFFFF;
constexpr uint64_t kMask48 = 0xFFFFFFFFFFFFull;

// Flipping bit 47 and subtracting its weight extends the sign: 0xFFFFFFFFFFFF becomes
// 0x7FFFFFFFFFFF, then -1.
int64_t sext48(uint64_t x) { return int64_t((x & kMask48) ^ 0x800000000000ull) - 0x800000000000ll; }

// Byte i (0 = bits 7-0) of a host latch.
uint8_t latch_byte(uint64_t latch, uint32_t i) { return uint8_t(latch >> (8 * i)); }

// The 0xFF is widened to T before shifting, because the 48-bit latch needs shifts up to 40, too
// far for an int.
template <typename T>
void set_latch_byte(T* latch, uint32_t i, uint8_t value) {
  *latch = T((*latch & ~(T(0xFF) << (8 * i))) | (T(value) << (8 * i)));
}

// After an overflow both halves read as the 48-bit limit on the side of mac's sign: high 0x7FFFFF
// with low 0xFFFFFF, or 0x800000 with 0.
uint32_t mac_low(const es5510_t* c) {
  if (c->mac_ovf) return c->mac < 0 ? 0 : kMask24;
  return uint32_t(c->mac) & kMask24;
}

uint32_t mac_high(const es5510_t* c) {
  if (c->mac_ovf) return c->mac < 0 ? 0x800000 : 0x7FFFFF;
  return uint32_t(c->mac >> 24) & kMask24;
}

// The memory size register names the address bits below the word index by its run of
// low 1 bits; everything from there up addresses words.
void set_memory_size(es5510_t* c, uint32_t v) {
  // For v = 0x0000FF, k is 8: the mask becomes 0xFFFF00 and address 0x123456 selects word 0x1234.
  // Masking v caps k at 24, so the shifts stay below 32.
  const uint32_t k = uint32_t(std::countr_one(v & kMask24));
  c->mem_incr = 1u << k;
  c->mem_mask = (0u - (1u << k)) & kMask24;
  c->mem_shift = k;
  c->dbase &= c->mem_mask;
}

uint32_t serial_index(uint32_t n) { return (n - 234) ^ 1; }

// A delay word occupies bits 23-8 of the 24-bit latches: a read leaves the low byte 0, a write
// drops it.
void dram_transfer(es5510_t* c) {
  const uint32_t w = es5510_word_index(c, c->h_dadr);
  if (c->h_dram_read)
    c->h_dil = uint32_t(c->dram[w]) << 8;
  else
    c->dram[w] = uint16_t(c->h_dol >> 8);
}

// Host command 128: the instruction and register n into the latches.
void read_back(es5510_t* c, uint32_t n) {
  if (n < ES5510_INSTRS) c->h_instr = c->instr[n];
  // Numbers 192-233 leave h_gpr as it was.
  if (n < 192 || n >= 234) c->h_gpr = reg_read_slow(c, n);
}

void store_instr(es5510_t* c, uint32_t n) {
  if (n < ES5510_INSTRS) c->instr[n] = c->h_instr;
}

void host_command(es5510_t* c, uint32_t r, uint8_t value) {
  switch (r) {
    case 18:
      if ((value & 2) && c->pass_done) std::memset(c->dram, 0, sizeof c->dram);
      break;
    case 20: c->h_dram_read = value >> 7; break;
    case 31:
      // pass_done is 0 after init; setting it here while halted also lets command 18 clear the
      // delay memory.
      if (c->halt) c->pass_done = 1;
      break;
    case 128: read_back(c, value); break;
    case 160: reg_write_slow(c, value, c->h_gpr); break;
    case 192: store_instr(c, value); break;
    case 224:
      // One number serves both stores, so from 160 up only the register write can take effect.
      store_instr(c, value);
      reg_write_slow(c, value, c->h_gpr);
      break;
    default: break;
  }
}

}  // namespace

void es5510_init(es5510_t* chip) {
  std::memset(chip, 0, sizeof *chip);
  chip->halt = 1;
  // These match a size register of 24 one bits: with mem_mask 0, each address selects word 0 until
  // register 244 is written.
  chip->mem_incr = 0x1000000;
  chip->mem_shift = 24;
  chip->mac_shift = 2;
}

uint32_t reg_read_slow(const es5510_t* c, uint32_t n) {
  if (n < ES5510_GPRS) return c->gpr[n];
  // Going through uint16_t stops sign extension into the upper byte: -1 reads as 0xFFFF00.
  if (n >= 234 && n <= 241) return uint32_t(uint16_t(c->ser[serial_index(n)])) << 8;
  switch (n) {
    case 242: return mac_low(c);
    case 243: return mac_high(c);
    // Register 244 has two roles: reads give the last delay word, writes set the memory size.
    case 244: return uint32_t(c->dil) << 8;
    case 245: return c->dlength;
    case 246: return c->abase;
    case 247: return c->bbase;
    case 248: return c->dbase;
    case 249: return c->sigreg;
    case 250: return uint32_t(c->ccr) << 16;
    case 251: return uint32_t(c->cmr) << 16;
    case 252: return 0xFFFFFF;
    case 253: return 0x800000;
    case 254: return 0x7FFFFF;
    default: return 0;
  }
}

void reg_write_slow(es5510_t* c, uint32_t n, uint32_t v) {
  // Keeps stored registers within 24 bits, whatever the caller passes.
  v &= kMask24;
  if (n < ES5510_GPRS) {
    c->gpr[n] = v;
    return;
  }
  if (n >= 234 && n <= 241) {
    c->ser[serial_index(n)] = int16_t(uint16_t(v >> 8));
    return;
  }
  switch (n) {
    // Replaces the low half only and leaves mac_ovf set, so a saturated accumulator keeps reading
    // as its limit until 243 is written.
    case 242: c->mac = sext48((uint64_t(c->mac) & ~uint64_t(kMask24)) | v); break;
    case 243:
      c->mac = sext48((uint64_t(v) << 24) | (uint64_t(c->mac) & kMask24));
      c->mac_ovf = 0;
      break;
    case 244: set_memory_size(c, v); break;
    case 245: c->dlength = v; break;
    case 246: c->abase = v; break;
    case 247: c->bbase = v; break;
    case 248: c->dbase = v; break;
    case 249:
      c->sigreg = v;
      c->mac_shift = (v & 0x400000) ? 1 : 2;
      break;
    case 250: c->ccr = uint8_t(v >> 16) & 0xF8; break;
    case 251: c->cmr = uint8_t(v >> 16) & 0xFC; break;
    default: break;
  }
}

uint8_t es5510_host_read(es5510_t* c, uint32_t r) {
  // Latches are read high byte first: h_gpr 0x123456 gives 0x12, 0x34, 0x56 at registers 0, 1, 2.
  if (r <= 2) return latch_byte(c->h_gpr, 2 - r);
  if (r <= 8) return latch_byte(c->h_instr, 8 - r);
  if (r <= 11) return latch_byte(c->h_dil, 11 - r);
  if (r <= 13) return latch_byte(c->h_dol, 14 - r);
  if (r == 14) return 0xFF;
  if (r <= 17) return latch_byte(c->h_dadr, 17 - r);
  if (r == 22) return 0x27;
  return 0;
}

void es5510_host_write(es5510_t* c, uint32_t r, uint8_t value) {
  if (r <= 2) {
    set_latch_byte(&c->h_gpr, 2 - r, value);
  } else if (r <= 8) {
    set_latch_byte(&c->h_instr, 8 - r, value);
  } else if (r >= 12 && r <= 14) {  // h_dil (9-11) is filled only by delay-memory reads
    set_latch_byte(&c->h_dol, 14 - r, value);
  } else if (r >= 15 && r <= 17) {
    set_latch_byte(&c->h_dadr, 17 - r, value);
    // The top address byte starts the transfer, so registers 16 and 17, the direction (command 20)
    // and, for a write, h_dol must be set before it.
    if (r == 15) dram_transfer(c);
  } else {
    host_command(c, r, value);
  }
}
