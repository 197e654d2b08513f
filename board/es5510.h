// ES5510 effects DSP: 24-bit signal processor with 192 general registers, a
// 160-instruction program run once per sample frame, a 48-bit multiply-accumulator,
// a 24-bit ALU with condition codes and 1,048,576 words of 16-bit delay memory.
// The sound CPU loads it through a byte-wide host port; the sound module runs one
// pass per ES5505 sample frame. Register values are 24-bit two's complement held in
// the low bits of 32-bit words.
#pragma once

#include <cstdint>

constexpr uint32_t ES5510_GPRS = 192;
constexpr uint32_t ES5510_INSTRS = 160;
constexpr uint32_t ES5510_DRAM_WORDS = 1u << 20;
constexpr uint32_t ES5510_DRAM_INDEX_MASK = ES5510_DRAM_WORDS - 1;

// Condition code bits of ccr (bits 2-0 always 0).
enum : uint8_t {
  ES5510_N = 0x80,
  ES5510_C = 0x40,
  ES5510_V = 0x20,
  ES5510_LT = 0x10,
  ES5510_Z = 0x08,
};

// Destination flags of a pipeline stage.
enum : uint8_t {
  ES5510_TO_REG = 1,
  ES5510_TO_DOL = 2,
};

// Delay-memory operation kinds.
enum : uint32_t {
  ES5510_RAM_READ = 0,
  ES5510_RAM_WRITE = 1,
  ES5510_RAM_DUMP = 2,
};

struct es5510_alu_stage_t {
  uint8_t dest, wflags, op, valid, setcc;
  uint32_t a, b;
};

struct es5510_mac_stage_t {
  uint8_t dest, wflags, valid, accumulate;
  uint32_t c, d;
};

struct es5510_ram_stage_t {
  uint32_t addr;  // delay word index
  uint32_t kind;
  uint8_t noop;
};

struct es5510_t;
struct es5510_decoded_t;
// A step specialised for one kind of instruction; true when the instruction ends the pass.
using es5510_step_fn = bool (*)(es5510_t* chip, uint32_t i, const es5510_decoded_t& f);

// An instruction word decoded once into what a step needs, so that passes do not take
// the same words apart again every sample frame; `run` is the step made for the
// instruction's kind.
struct es5510_decoded_t {
  es5510_step_fn run;
  es5510_alu_stage_t alu[2];  // the ALU latch without its operands; [1] when executed
  es5510_mac_stage_t mac[2];  // the MAC latch likewise
  uint8_t d, c, b, a, cond;
};

struct es5510_t {
  uint32_t gpr[ES5510_GPRS];
  uint64_t instr[ES5510_INSTRS];
  uint16_t dram[ES5510_DRAM_WORDS];
  // Serial words; index i is special register 234 + (i XOR 1): 0-5 the inputs
  // (pair 1-3, left then right), 6 the left output, 7 the right output.
  int16_t ser[8];
  uint16_t dil;         // last word read from delay memory
  uint16_t dol[2];      // delay-output queue, oldest first
  uint32_t dol_count;
  uint32_t h_gpr, h_dil, h_dol, h_dadr;  // host latches, 24 bits
  uint64_t h_instr;                      // host instruction latch, 48 bits
  uint8_t h_dram_read;  // host delay transfer direction: 1 read, 0 write
  uint8_t halt;
  uint8_t pass_done;    // the next pass starts at instruction 0
  uint32_t mem_mask, mem_incr, mem_shift;
  uint32_t mac_shift;   // 1 or 2
  uint32_t dlength, abase, bbase, sigreg, dbase;
  uint8_t ccr, cmr;
  int64_t mac;
  uint8_t mac_ovf;
  uint32_t pc;
  es5510_alu_stage_t alu_st;
  es5510_mac_stage_t mac_st;
  es5510_ram_stage_t ram_st[2];
  // `instr` decoded (see es5510_decoded_t). `decoded_key` holds the words they were made
  // from, inverted so that zero-filled keys match no 48-bit word: a pass first decodes
  // afresh every entry whose key no longer matches, however the program changed.
  es5510_decoded_t decoded[ES5510_INSTRS];
  uint64_t decoded_key[ES5510_INSTRS];
};

void es5510_init(es5510_t* chip);
uint8_t es5510_host_read(const es5510_t* chip, uint32_t r);
void es5510_host_write(es5510_t* chip, uint32_t r, uint8_t value);
// Register n (0-255): general registers 0-191, special registers 192-255.
uint32_t reg_read_slow(const es5510_t* chip, uint32_t n);
void reg_write_slow(es5510_t* chip, uint32_t n, uint32_t v);
// One program pass for one sample frame; does nothing while halted.
void es5510_run_frame(es5510_t* chip);

// The delay word a 24-bit address designates under the current memory size.
inline uint32_t es5510_word_index(const es5510_t* chip, uint32_t x) {
  return ((x & chip->mem_mask) >> chip->mem_shift) & ES5510_DRAM_INDEX_MASK;
}

// ALU operation op on the latched 24-bit operands: result and the condition codes
// that follow from ccr.
struct es5510_alu_result_t {
  uint32_t r;
  uint8_t ccr;
};
es5510_alu_result_t es5510_alu(uint32_t op, uint32_t a, uint32_t b, uint8_t ccr);

// Multiply-accumulate of two 24-bit operands: the new accumulator, whether it left
// the 48-bit range, and the 24-bit result the chip delivers.
struct es5510_mac_result_t {
  int64_t mac;
  uint8_t ovf;
  uint32_t r;
};
es5510_mac_result_t es5510_mac(uint32_t c, uint32_t d, uint32_t shift, bool accumulate,
                               int64_t mac);
