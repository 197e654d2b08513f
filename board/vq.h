#pragma once
// The emulated main board: the machine record, the main CPU's bus, frame
// stepping with the sound module in lock-step, the watchdog, and the plain
// functions the host and the native runtime call.
//
// One machine exists per process. The interpreter core's memory callbacks take
// no machine argument, so the board also remembers the machine it last started,
// reset or stepped ("the current machine") and the callbacks go through it.
#include <cstddef>
#include <cstdint>

#include "board/eeprom93c46.h"
#include "board/romset.h"

struct qj_board_t;

inline constexpr int64_t VQ_MAIN_HZ = 16222940;
inline constexpr int64_t VQ_SOUND_HZ = 15238090;
// A frame is the display part up to vblank plus the blanking part after it.
inline constexpr int32_t VQ_FRAME_ACTIVE_CYCLES = 265245;
inline constexpr int32_t VQ_FRAME_VBLANK_CYCLES = 10000;
// Longest stretch the main CPU runs before the sound CPU, the EEPROM timer and
// the watchdog catch up with it.
inline constexpr int32_t VQ_SLICE_CYCLES = 1000;
inline constexpr int64_t VQ_WATCHDOG_CYCLES = 48000000;
// Extra steps a frame may take before vblank while a verify run is pending.
inline constexpr int32_t VQ_VERIFY_GRACE_STEPS = 4000;
inline constexpr int32_t VQ_VERIFY_GRACE_CYCLES = 500;
// Unmapped reads reported on stderr in the life of a machine.
inline constexpr int32_t VQ_UNMAPPED_REPORTS = 20;

inline constexpr uint32_t VQ_PALETTE_SIZE = 0x8000;
inline constexpr uint32_t VQ_VRAM_SIZE = 0x40000;  // 0x600000-0x63FFFF

// Video memory in the order the chip maps it; everything from `sprite` on is
// one image of 0x600000-0x63FFFF.
struct vq_video_t {
    uint8_t palette[0x8000];    // 0x440000
    uint8_t sprite[0x10000];    // 0x600000
    uint8_t playfield[0xC000];  // 0x610000
    uint8_t text[0x2000];       // 0x61C000
    uint8_t chr[0x2000];        // 0x61E000
    uint8_t line[0x10000];      // 0x620000
    uint8_t pivot[0x10000];     // 0x630000
};
static_assert(sizeof(vq_video_t) == VQ_PALETTE_SIZE + VQ_VRAM_SIZE, "video arrays must be contiguous");

struct vq_machine_t {
    vq_region_t regions[VQ_REGION_COUNT];
    uint8_t wram[0x20000];
    vq_video_t video;
    uint32_t ctrl[8];  // video control registers; byte 0x660000 + 4i is bits 31-24 of ctrl[i]
    eeprom93c46_t eeprom;
    uint8_t (*dpram_read)(void* ctx, uint32_t index);
    void (*dpram_write)(void* ctx, uint32_t index, uint8_t value);
    void (*sound_reset)(void* ctx, int hold);  // 1 holds the sound CPU in reset, 0 releases it
    void* sound_ctx;
    qj_board_t* sound;
    int32_t sound_clock_rem;  // main cycles x sound clock, modulo the main clock
    int32_t cycle_carry;      // overshoot of the previous frame's second run
    uint16_t in0;             // active low
    uint16_t in1;             // active low
    uint8_t system_in;        // coin switches, active low
    uint16_t io_latch1;       // 0x4A0004-0x4A0005
    uint16_t io_latch5;       // 0x4A0014-0x4A0015
    uint16_t latch_4c;        // 0x4C0000-0x4C0001, write only
    uint64_t frame_count;
    uint64_t native_cycles;   // charged by translated routines in the running slice
    int64_t total_cycles;     // main-CPU cycles since vq_init, native charges included
    int32_t unmapped_reads;
    int64_t watchdog_left;
    uint32_t watchdog_armed;
    void (*mmio_observer)(uint32_t address, uint8_t value);
};

// Builds the machine from the ROM set at zip_path: 0, or -1 with a message in
// err when err and err_size are non-zero.
int vq_init(vq_machine_t* m, const char* zip_path, char* err, size_t err_size);
// Ends the machine: the sound module (and its worker thread) and the ROM regions.
void vq_free(vq_machine_t* m);
// Power-on reset: work RAM cleared, sound CPU held, main CPU restarted.
void vq_reset(vq_machine_t* m);
// The watchdog's reset: RAM kept, interrupt line lowered, sound CPU held,
// EEPROM pins low, main CPU restarted.
void vq_soft_reset(vq_machine_t* m);
// One video frame: display part, vblank interrupt (level 2), blanking part,
// level 3.
void vq_run_frame(vq_machine_t* m);
// Runs the main CPU for n cycles in slices and returns the overshoot (0 or more).
int32_t run_cycles(vq_machine_t* m, int32_t n);

// 48 kHz stereo frames waiting in the sound module's output ring.
int32_t vq_audio_pending(vq_machine_t* m);
// Copies up to `frames` interleaved 16-bit stereo frames; returns how many.
int32_t vq_audio_render(vq_machine_t* m, int16_t* dst, int32_t frames);

// eeprom.nv of the machine's EEPROM, as vq_eeprom_nv_load and vq_eeprom_nv_save read and
// write it (errno tells why either failed).
int vq_eeprom_load(vq_machine_t* m, const char* path);
int vq_eeprom_save(const vq_machine_t* m, const char* path);

// The main CPU's byte access, with the interpreter's full decoding.
uint8_t vq_bus_rd8(vq_machine_t* m, uint32_t address);
void vq_bus_wr8(vq_machine_t* m, uint32_t address, uint8_t value);
// Host byte behind a ROM- or RAM-backed address, else null.
uint8_t* vq_ram_ptr(vq_machine_t* m, uint32_t address);
// Main-CPU cycles of the current machine, the slice under way included.
int64_t vq_cycles_now();

// Interrupt acknowledge of the main CPU: lowers the line, answers autovector.
int int_ack(int level);

// Whether the native runtime has a verify reference run pending.
uint32_t vq_native_verify_pending();
