// Prints how many ES5505 samples (32 voices) and ES5510 passes (160 instructions with
// the delay memory in use) one core produces per second, against the real-time rate.
#include "board/es5505.h"
#include "board/es5510.h"

#include <ctime>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

namespace {

// 15,238,090 / (16 x 32): the ES5505 rate with 32 voices, and so the DSP's frame rate.
constexpr double kRealTimeHz = 15238090 / (16 * 32);

// Times `calls` calls of fn in processor time, so that other programs sharing the
// machine do not count against the chip; returns calls per second.
template <typename Fn>
double per_second(uint32_t calls, Fn&& fn) {
  const std::clock_t start = std::clock();
  for (uint32_t i = 0; i < calls; i++) fn();
  return calls / (double(std::clock() - start) / CLOCKS_PER_SEC);
}

void report(const char* what, double rate, uint64_t checksum) {
  std::printf("%-44s %12.0f /s  %7.1f x real time  (checksum %016llx)\n", what, rate,
              rate / kRealTimeHz, static_cast<unsigned long long>(checksum));
}

void bench_es5505() {
  std::mt19937 rng(1);
  std::vector<uint8_t> rom(ES5505_ROM_BYTES);
  for (uint8_t& b : rom) b = uint8_t(rng());
  auto chip = std::make_unique<es5505_t>();
  es5505_init(chip.get(), rom.data());
  for (uint32_t k = 0; k < 32; k++) {
    es5505_voice_t& v = chip->voice[k];
    v.cr = uint16_t(ES5505_CR_LOOP | (k % 3 == 0 ? ES5505_CR_BIDIR : 0) |
                    (k & 3) << ES5505_CR_PAIR_SHIFT | (k >> 2 & 3) << ES5505_CR_FILTER_SHIFT);
    v.fc = uint16_t(0x200 + 37 * k);
    v.k1 = uint16_t(0x8000 + 0x100 * k);
    v.k2 = uint16_t(0x4000 + 0x80 * k);
    v.start = k << 14;
    v.end = v.start + (0x4000u << 9);
    v.accum = v.start;
    v.lvol = uint8_t(0xC0 + k);
    v.rvol = uint8_t(0xE0 - k);
    chip->bank[k] = uint8_t(k & 3);
  }
  uint64_t checksum = 0;
  int32_t out[8];
  const double rate = per_second(2000000, [&] {
    es5505_sample(chip.get(), out);
    checksum = checksum * 31 + uint32_t(out[0] ^ out[7]);
  });
  report("ES5505 samples, 32 voices", rate, checksum);
}

uint64_t instruction(uint64_t d, uint64_t c, uint64_t b, uint64_t a, uint64_t op, uint64_t sel,
                     uint64_t cond, uint64_t acc, uint64_t mem) {
  return d << 40 | c << 32 | b << 24 | a << 16 | op << 12 | sel << 8 | cond << 7 | acc << 6 |
         mem << 3;
}

// Delay-line setup shared by both programs: one word per address unit, a 64K-word line
// and two table areas above it; offsets of up to 32K words.
void set_up_delay_memory(es5510_t* chip, std::mt19937& rng) {
  for (uint32_t i = 0; i < ES5510_INSTRS; i++) chip->gpr[i] = rng() & 0x7FFF;
  reg_write_slow(chip, 244, 0);
  reg_write_slow(chip, 245, 0xFFFF);
  reg_write_slow(chip, 246, 0x20000);
  reg_write_slow(chip, 247, 0x40000);
  chip->halt = 0;
}

// What an effects program does: groups of four instructions read two delay taps,
// weigh them by coefficients in the MAC, add the input and write the sum back into
// the delay line; the last instructions deliver the output and end the pass.
void load_effects_program(es5510_t* chip) {
  std::mt19937 rng(3);
  set_up_delay_memory(chip, rng);
  for (uint32_t n = ES5510_INSTRS; n < ES5510_GPRS; n++) chip->gpr[n] = rng() & 0x3FFFFF;
  constexpr uint64_t kMov = 9, kAdd = 0, kAddu = 2, kEnd = 15;
  uint32_t i = 0;
  for (uint64_t t = 0; i + 4 <= ES5510_INSTRS - 8; t++) {
    const uint64_t in = 234 + t % 6, coef = 176 + t % 8;
    chip->instr[i++] = instruction(171, 170, in, 172, kMov, 0, 0, 0, 0);       // tap 1
    chip->instr[i++] = instruction(174, 173, 176, 175, kAddu, 0, 0, 1, 6);
    chip->instr[i++] = instruction(coef, 177, 179, 178, kAdd, 3, 0, 1, 0);     // tap 2
    chip->instr[i++] = instruction(coef, 177, 172, 177, kAdd, 7, 0, 0, 1);     // feedback
  }
  for (; i < ES5510_INSTRS - 1; i++)
    chip->instr[i] = instruction(171, 170, 177 + i % 2, 240 + i % 2, kMov, 0, 0, 0, 6);
  chip->instr[i] = instruction(171, 170, 0, 100, kEnd, 0, 0, 0, 6);
}

// The worst case for the host: every field random (conditions, all ALU operations and
// selects, every kind of delay access), so nothing repeats within a pass.
void load_random_program(es5510_t* chip) {
  std::mt19937 rng(2);
  set_up_delay_memory(chip, rng);
  for (uint32_t n = ES5510_INSTRS; n < ES5510_GPRS; n++) chip->gpr[n] = rng() & 0xFFFFFF;
  for (uint32_t i = 0; i < ES5510_INSTRS; i++) {
    const uint64_t d = rng() % 192, c = rng() % 192, b = rng() % 192, a = rng() % 192;
    const uint64_t op = i == ES5510_INSTRS - 1 ? 15 : rng() % 15;
    const uint64_t sel = rng() & 15, mem = i % 4 == 3 ? 1 : rng() % 6;
    const uint64_t cond = (rng() & 7) == 0, acc = rng() & 1;
    chip->instr[i] = instruction(d, c, b, a, op, sel, cond, acc, mem);
  }
  reg_write_slow(chip, 251, 0x0C0000);  // conditions test Z
}

// The sound module bench's program: pairs of instructions that move samples between
// the serial words through the MAC and the ALU, so that nearly every operand and
// result is a special register.
void load_serial_program(es5510_t* chip) {
  constexpr uint64_t kAdd = 0, kAddu = 2, kEnd = 15;
  for (uint32_t i = 0; i + 2 < ES5510_INSTRS; i += 2) {
    chip->instr[i] = instruction(1, 241, 235, 240, kAddu, 0, 0, 1, 0);
    chip->instr[i + 1] = instruction(2, 240, 237, 241, kAdd, 0, 0, 0, 0);
  }
  chip->instr[ES5510_INSTRS - 2] = instruction(1, 241, 239, 240, kAddu, 0, 0, 1, 0);
  chip->instr[ES5510_INSTRS - 1] = instruction(0, 0, 0, 0, kEnd, 0, 0, 0, 0);
  chip->gpr[1] = 0x100000;
  chip->gpr[2] = 0x7F0000;
  chip->halt = 0;
}

void bench_es5510(const char* what, void (*load)(es5510_t*)) {
  auto chip = std::make_unique<es5510_t>();
  es5510_init(chip.get());
  load(chip.get());
  uint64_t checksum = 0;
  int16_t in = 0;
  const double rate = per_second(400000, [&] {
    for (int i = 0; i < 6; i++) chip->ser[i] = int16_t(in + 1000 * i);
    in = int16_t(in + 77);
    es5510_run_frame(chip.get());
    checksum = checksum * 31 + (chip->gpr[in & 127] ^ uint64_t(chip->mac) ^ uint16_t(chip->ser[6]));
  });
  report(what, rate, checksum);
  std::printf("%-44s %12.1f ns\n", "  time per instruction", 1e9 / (rate * ES5510_INSTRS));
}

}  // namespace

int main() {
  std::printf("real-time rate: %.0f Hz\n", kRealTimeHz);
  bench_es5505();
  bench_es5510("ES5510 passes, effects program", load_effects_program);
  bench_es5510("ES5510 passes, random instructions", load_random_program);
  bench_es5510("ES5510 passes, serial-word program", load_serial_program);
  return 0;
}
