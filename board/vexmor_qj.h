#pragma once
// The sound module: a 68000 sound CPU with 64 KB of RAM and a 512 KB program
// ROM, 2 KB of RAM shared with the main CPU, the DUART that gives it its timer
// interrupt, the ES5505 wavetable chip, the ES5510 effects DSP and a two-channel
// volume controller. Its sound leaves as 48 kHz 16-bit stereo through an output
// ring.
//
// The sound CPU runs on the same interpreter core as the main CPU: qj_run swaps
// the sound CPU's context in, runs it and swaps the main CPU's context back, so
// the main CPU's state, its pending interrupt level included, is left as it was.
#include "board/es5505.h"
#include "board/es5510.h"
#include "board/qj_duart.h"
#include "board/qj_pipeline.h"

#include <cstdint>

inline constexpr uint32_t QJ_RAM_BYTES = 65536;
inline constexpr uint32_t QJ_DPRAM_BYTES = 2048;
// The sound program image lies this far into its ROM region.
inline constexpr uint32_t QJ_PROGRAM_OFFSET = 0x100000;
inline constexpr uint32_t QJ_PROGRAM_BYTES = 0x80000;

struct qj_board_t {
    const uint8_t* prog;  // ROM region 5
    uint8_t* ctx_sound;   // the sound CPU's saved interpreter context
    uint8_t* ctx_saved;   // the main CPU's context while the sound CPU runs
    uint8_t reset_held;
    uint8_t reset_pending;
    uint8_t ram[QJ_RAM_BYTES];
    uint8_t dpram[QJ_DPRAM_BYTES];
    qj_duart_t duart;
    es5505_t es5505;
    es5510_t es5510;  // owned by the DSP worker while it runs
    uint8_t vol_latch;
    double gain[2];
    uint64_t time_base;   // sound-CPU cycles the module has been advanced to
    uint64_t cpu_cycles;  // cycles executed; may overshoot time_base by one instruction
    uint64_t prev_sample_time;
    uint64_t next_sample_time;
    qj_out_t out;    // output ring, owned by the DSP worker while it runs
    qj_dspq_t dsp;   // command ring and worker
};

// The six sound-bus operations, which the board's interpreter callbacks call
// while a module owns the core.
struct qj_bus_t {
    unsigned (*read8)(qj_board_t* b, unsigned address);
    unsigned (*read16)(qj_board_t* b, unsigned address);
    unsigned (*read32)(qj_board_t* b, unsigned address);
    void (*write8)(qj_board_t* b, unsigned address, unsigned value);
    void (*write16)(qj_board_t* b, unsigned address, unsigned value);
    void (*write32)(qj_board_t* b, unsigned address, unsigned value);
};
extern const qj_bus_t qj_musashi_bus;

// A new module from ROM regions 5 (sound program) and 6 (samples), with its CPU
// held in reset; null on a null region, while a module owns the core, or when
// out of memory.
qj_board_t* qj_create(const uint8_t* program_region, const uint8_t* sample_region);
void qj_destroy(qj_board_t* b);

// 1 holds the sound CPU in reset, 0 releases it; the first run after a release
// pulses the reset.
void qj_set_reset(qj_board_t* b, uint8_t hold);

// Advances the whole module by n sound-CPU cycles; returns n, or 0 for n <= 0
// or a nested call from inside a sound-bus access.
int32_t qj_run(qj_board_t* b, int32_t n);

// The module whose CPU owns the interpreter core, or null.
qj_board_t* qj_musashi_active();

// The main CPU's side of the shared RAM: bytes 0-2047.
uint32_t qj_dpram_read8(qj_board_t* b, uint32_t index);
void qj_dpram_write8(qj_board_t* b, uint32_t index, uint8_t value);

// 48 kHz stereo frames waiting in the output ring.
uint32_t qj_audio_pending(qj_board_t* b);
// Copies up to n frames as interleaved 16-bit stereo (left first); returns how many.
int32_t qj_render(qj_board_t* b, int16_t* dst, int32_t n);
