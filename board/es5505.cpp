#include "board/es5505.h"

#include <cstring>

namespace {

constexpr uint32_t kBankOffsetMask = 0x1FFFFE;  // byte offset of a sample inside a bank

// The chip's sums are 32-bit registers that wrap; doing them in unsigned keeps a
// runaway filter from becoming undefined behaviour in C++.
int32_t add32(int32_t a, int32_t b) { return int32_t(uint32_t(a) + uint32_t(b)); }
int32_t sub32(int32_t a, int32_t b) { return int32_t(uint32_t(a) - uint32_t(b)); }

template <typename T>
T merge(T old, uint32_t d, uint32_t m) {
  return T(old ^ ((old ^ d) & m));
}

// Register 2/4/10 carry bits 28-16 of a position in their bits 12-0.
uint32_t merge_high(uint32_t old, uint16_t d, uint16_t m) {
  return merge(old, uint32_t(d) << 16, uint32_t(m & 0x1FFF) << 16);
}

int16_t rom_word(const es5505_t* chip, uint32_t voice, uint32_t byte_offset) {
  const uint8_t* p = chip->sample_rom + (chip->bank[voice] & 3u) * ES5505_BANK_BYTES +
                     (byte_offset & kBankOffsetMask);
  return int16_t(uint16_t(p[0] << 8 | p[1]));
}

int32_t lowpass(int32_t y, int32_t in, int32_t k) {
  return add32(y, int32_t(int64_t(sub32(in, y)) * k / 4096));
}

int32_t highpass(int32_t y, int32_t in, int32_t in_prev, int32_t k2) {
  return add32(add32(sub32(in, in_prev), y / 2), int32_t(int64_t(y) * k2 / 8192));
}

// Stages 3 and 4 by filter mode (cr bits 11-10); stages 1 and 2 are always low-pass K1
// and a high-pass stage always uses K2.
struct filter_mode_t {
  bool hp3, k2_3, hp4;
};
constexpr filter_mode_t kFilterModes[4] = {
    {true, false, true},    // 00: high-pass, high-pass
    {false, false, true},   // 01: low-pass K1, high-pass
    {false, true, false},   // 10: low-pass K2, low-pass K2
    {false, false, false},  // 11: low-pass K1, low-pass K2
};

// Moves a voice by one sample and handles its loop end; n is the new 29-bit position.
void advance(es5505_voice_t* v) {
  const uint32_t step = v->fc >> 1;
  const bool backwards = v->cr & ES5505_CR_DIR;
  const uint32_t n = (backwards ? v->accum - step : v->accum + step) & ES5505_ADDR_MASK;
  const bool crossed = backwards ? n < v->start : n > v->end;
  if (!crossed) {
    v->accum = n;
    return;
  }
  const uint32_t b = backwards ? v->start : v->end;
  if (v->cr & ES5505_CR_IRQE) v->cr |= ES5505_CR_IRQ;
  if (!(v->cr & ES5505_CR_LOOP)) {
    v->cr |= ES5505_CR_STOP0;
    v->accum = n;
  } else if (v->cr & ES5505_CR_BIDIR) {
    v->cr ^= ES5505_CR_DIR;
    v->accum = (2 * b - n) & ES5505_ADDR_MASK;
  } else {
    v->accum = (n - b + (backwards ? v->end : v->start)) & ES5505_ADDR_MASK;
  }
}

void play_voice(es5505_t* chip, uint32_t k, int32_t out[8]) {
  es5505_voice_t* v = &chip->voice[k];
  const uint32_t i = v->accum >> 9;
  const int32_t frac = int32_t(v->accum & 511);
  const int32_t a = rom_word(chip, k, 2 * i);
  const int32_t b = rom_word(chip, k, 2 * i + 2);
  const int32_t x = (a * (512 - frac) + b * frac) >> 9;

  const int32_t s4 = es5505_filter(v, x);

  const uint32_t pair = (v->cr >> ES5505_CR_CA_SHIFT) & 3;
  out[2 * pair] = add32(out[2 * pair], int32_t((int64_t(chip->voltab[v->lvol]) * s4) >> 11));
  out[2 * pair + 1] =
      add32(out[2 * pair + 1], int32_t((int64_t(chip->voltab[v->rvol]) * s4) >> 11));

  advance(v);
}

uint16_t read_voice(const es5505_voice_t& v, uint32_t r) {
  switch (r) {
    case 0: return v.cr | 0xF000;
    case 1: return v.fc;
    case 2: return uint16_t(v.start >> 16);
    case 3: return uint16_t(v.start);
    case 4: return uint16_t(v.end >> 16);
    case 5: return uint16_t(v.end);
    case 6: return v.k2;
    case 7: return v.k1;
    case 8: return uint16_t(v.lvol << 8);
    case 9: return uint16_t(v.rvol << 8);
    case 10: return uint16_t(v.accum >> 16);
    case 11: return uint16_t(v.accum);
    default: return 0;
  }
}

void write_voice(es5505_voice_t* v, uint32_t r, uint16_t d, uint16_t m) {
  switch (r) {
    case 0: v->cr = merge(v->cr, d, m & 0x0FFFu); break;
    case 1: v->fc = merge(v->fc, d, m & 0xFFFEu); break;
    case 2: v->start = merge_high(v->start, d, m); break;
    case 3: v->start = merge(v->start, d, m & 0xFFE0u); break;
    case 4: v->end = merge_high(v->end, d, m); break;
    case 5: v->end = merge(v->end, d, m & 0xFFE0u); break;
    case 6: v->k2 = merge(v->k2, d, m & 0xFFF0u); break;
    case 7: v->k1 = merge(v->k1, d, m & 0xFFF0u); break;
    case 8: if (m > 0xFF) v->lvol = uint8_t(d >> 8); break;
    case 9: if (m > 0xFF) v->rvol = uint8_t(d >> 8); break;
    case 10: v->accum = merge_high(v->accum, d, m); break;
    case 11: v->accum = merge(v->accum, d, m); break;
    default: break;
  }
}

// Registers 1-6 of the filter page are flt[0]-flt[5].
void write_filter(es5505_voice_t* v, uint32_t r, uint16_t d, uint16_t m) {
  if (r < 1 || r > 6) return;
  int32_t& f = v->flt[r - 1];
  uint32_t w = merge(uint32_t(f), d, m);
  // A write that includes the high byte sets a signed 16-bit value.
  if (m > 0xFF) w = uint32_t(int32_t(int16_t(w)));
  f = int32_t(w);
}

uint16_t read_filter(es5505_t* chip, uint32_t k, uint32_t r) {
  es5505_voice_t* v = &chip->voice[k];
  if (r < 1 || r > 6) return 0;
  // The sound program reads sample ROM by parking a stopped voice on the word it wants.
  if (r == 6 && (v->cr & ES5505_CR_STOP)) v->flt[5] = rom_word(chip, k, v->accum >> 8);
  return uint16_t(v->flt[r - 1]);
}

}  // namespace

void es5505_init(es5505_t* chip, const uint8_t* sample_rom) {
  std::memset(chip, 0, sizeof *chip);
  chip->sample_rom = sample_rom;
  for (es5505_voice_t& v : chip->voice) {
    v.cr = ES5505_CR_STOP;
    v.lvol = v.rvol = 0x80;
  }
  // 4-bit exponent, 4-bit mantissa.
  for (uint32_t i = 0; i < 256; i++)
    chip->voltab[i] = uint16_t((0x8000u | ((i & 15) << 11)) >> (16 - i / 16));
  chip->active = 31;
  chip->irqv = 0x80;
}

uint16_t es5505_read(es5505_t* chip, uint32_t r) {
  r &= 15;
  // Registers 13-15 look the same on every page.
  switch (r) {
    case 13: return chip->active;
    case 14: {
      const uint16_t v = chip->irqv;
      chip->irqv = 0x80;
      return v;
    }
    case 15: return chip->page;
    default: break;
  }
  const uint32_t k = chip->page & 31;
  if (chip->page >= 64) return r == 8 ? uint16_t(chip->serial | 0x07F8) : 0;
  if (r == 0) return chip->voice[k].cr | 0xF000;
  if (chip->page >= 32) return read_filter(chip, k, r);
  return read_voice(chip->voice[k], r);
}

void es5505_write(es5505_t* chip, uint32_t r, uint16_t d, uint16_t m) {
  r &= 15;
  if (r == 13 || r == 15) {
    // Both take only the low byte, so a write to the even address leaves them alone.
    if (!(m & 0xFF)) return;
    if (r == 13)
      chip->active = d & 0x1F;
    else
      chip->page = d & 0x7F;
    return;
  }
  const uint32_t k = chip->page & 31;
  es5505_voice_t* v = &chip->voice[k];
  if (chip->page >= 64) {
    if (r == 8) chip->serial = merge(chip->serial, d, m & 0xF807u);
  } else if (r == 0) {
    v->cr = merge(v->cr, d, m & 0x0FFFu);
  } else if (chip->page >= 32) {
    write_filter(v, r, d, m);
  } else {
    write_voice(v, r, d, m);
  }
}

int32_t es5505_filter(es5505_voice_t* v, int32_t x) {
  const int32_t k1 = v->k1 >> 4, k2 = v->k2 >> 4;
  const int32_t r1 = v->flt[0], r2 = v->flt[1], r4 = v->flt[3], r6 = v->flt[5];
  const filter_mode_t& mode = kFilterModes[(v->cr >> ES5505_CR_LP_SHIFT) & 3];

  const int32_t s1 = lowpass(r6, x, k1);
  const int32_t s2 = lowpass(r4, s1, k1);
  const int32_t s3 = mode.hp3 ? highpass(r2, s2, r4, k2) : lowpass(r2, s2, mode.k2_3 ? k2 : k1);
  const int32_t s4 = mode.hp4 ? highpass(r1, s3, r2, k2) : lowpass(r1, s3, k2);

  v->flt[5] = s1;
  v->flt[4] = r4;
  v->flt[3] = s2;
  v->flt[2] = r2;
  v->flt[1] = s3;
  v->flt[0] = s4;
  return s4;
}

void es5505_sample(es5505_t* chip, int32_t out[8]) {
  for (int i = 0; i < 8; i++) out[i] = 0;
  const uint32_t last = chip->active & 31u;
  for (uint32_t k = 0; k <= last; k++) {
    es5505_voice_t* v = &chip->voice[k];
    if (!(v->cr & ES5505_CR_STOP)) play_voice(chip, k, out);
    // The first voice to end in a sample takes the vector; later ones stay pending
    // until the sound program has read it.
    if ((chip->irqv & 0x80) && (v->cr & ES5505_CR_IRQ)) {
      v->cr &= uint16_t(~ES5505_CR_IRQ);
      chip->irqv = uint8_t(k);
    }
  }
}
