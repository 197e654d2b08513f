// ES5505 wavetable chip: 32 voices of 16-bit sample playback with 9-bit fractional
// addressing, linear interpolation, a four-stage filter per voice, exponential
// volumes and four stereo output pairs. The sound CPU programs it through sixteen
// paged 16-bit registers; the sound module calls es5505_sample once per sample period.
#pragma once

#include <cstdint>

// Control register bits.
enum : uint16_t {
  ES5505_CR_STOP = 0x0003,      // either bit stops the voice
  ES5505_CR_STOP0 = 0x0001,     // set by the chip when a voice ends without looping
  ES5505_CR_LOOP = 0x0008,
  ES5505_CR_BIDIR = 0x0010,
  ES5505_CR_IRQE = 0x0020,
  ES5505_CR_DIR = 0x0040,       // 1 plays backwards
  ES5505_CR_IRQ = 0x0080,       // interrupt pending
  ES5505_CR_CA_SHIFT = 8,       // bits 9-8: output pair
  ES5505_CR_LP_SHIFT = 10,      // bits 11-10: filter mode
};

constexpr uint32_t ES5505_ADDR_MASK = 0x1FFFFFFF;  // positions are 29 bits
constexpr uint32_t ES5505_BANK_BYTES = 0x200000;   // each voice reads one 2 MB bank
constexpr uint32_t ES5505_ROM_BYTES = 4 * ES5505_BANK_BYTES;

struct es5505_voice_t {
  uint16_t cr;
  uint16_t fc;
  uint16_t k1, k2;       // filter coefficients in bits 15-4
  uint8_t lvol, rvol;    // indices into voltab
  uint32_t start, end, accum;  // sample index x 512 + 9-bit fraction
  // Filter state as the filter page shows it: [0] stage 4 output, [1] stage 3 output,
  // [2] previous stage 3 output, [3] stage 2 output, [4] previous stage 2 output,
  // [5] stage 1 output.
  int32_t flt[6];
};

struct es5505_t {
  const uint8_t* sample_rom;  // 8 MB: four banks of big-endian signed 16-bit samples
  es5505_voice_t voice[32];
  uint16_t voltab[256];
  uint16_t serial;
  uint8_t page;     // 0-31 voice registers, 32-63 filter page, 64-127 global page
  uint8_t active;   // voices 0..active play
  uint8_t irqv;     // bit 7 set: nothing pending; otherwise the voice number
  uint8_t bank[32]; // 0-3, written by the sound bus
};

void es5505_init(es5505_t* chip, const uint8_t* sample_rom);
uint16_t es5505_read(es5505_t* chip, uint32_t r);
// d is the data word, m selects the bits written (0xFFFF word, 0xFF00/0x00FF byte lanes).
void es5505_write(es5505_t* chip, uint32_t r, uint16_t d, uint16_t m);
// Runs voices 0..active once; out receives pairs 0-3, left then right.
void es5505_sample(es5505_t* chip, int32_t out[8]);

// One pass of a voice's four filter stages over the interpolated sample x; updates
// the voice's filter state and returns the stage 4 output.
int32_t es5505_filter(es5505_voice_t* v, int32_t x);
