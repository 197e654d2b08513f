#pragma once
// The native runtime: translated routines stand in for the game program's 68k
// routines while the main CPU runs on the interpreter core. The core calls
// tq_hook before every main-CPU instruction; when the program counter reaches
// the entry of a table row, the row's wrapper runs the translated routine on
// the emulated memory and either hands its registers back to the core or
// declines, in which case every RAM byte it wrote is restored and the
// interpreter runs the 68k routine instead.
//
// Everything here runs on the emulation thread and takes no locks.
#include <cstdint>

struct vq_machine_t;

// The 68k registers of a native call.
struct native_regs_t {
    uint32_t d[8];
    uint32_t a[8];  // a[7] is the active stack pointer
    uint32_t pc;    // the row's address on entry; kind 1 and 2 wrappers put the continuation here
    uint16_t sr;    // written back for kind 2 rows only
};

// Handed first to every wrapper and translated routine. Translated code never
// dereferences the slots: a non-null slot only says that part of the machine is
// present, and routines skip the accesses whose slot is null.
struct native_ctx_t {
    void* spare0;
    void* spare1;
    void* dpram;       // shared sound RAM 0xC00000-0xC007FF
    void* sprite_ram;  // 0x600000-0x60FFFF
    void* video_ram;   // playfield, text, character and line RAM 0x610000-0x62FFFF
    void* spare5;
    void* eeprom;      // the serial EEPROM
    void* spare7;
};

// 0 = done, the registers hold the state after the routine; anything else
// declines and the interpreter runs the 68k routine from its entry.
using native_wrapper_fn = int (*)(native_ctx_t* ctx, native_regs_t* regs);

// Verify masks in this order; only the low 16 bits of the SR mask count.
enum : uint32_t {
    NATIVE_MASK_D0 = 0,
    NATIVE_MASK_A0 = 8,
    NATIVE_MASK_PC = 16,
    NATIVE_MASK_SR = 17,
    NATIVE_MASK_COUNT = 18,
};

// How the hook continues after a successful call.
enum : uint32_t {
    NATIVE_KIND_RTS = 0,     // the routine returned like RTS: continue at the long at the entry A7
    NATIVE_KIND_PC = 1,      // continue at the pc the wrapper set
    NATIVE_KIND_PC_SR = 2,   // as 1, and SR is written back too
};

struct native_entry_t {
    uint32_t addr;  // 68k entry address, even, at most 0x1FFFFF
    uint32_t kind;
    native_wrapper_fn wrapper;
    const char* desc;  // "Fn 0x000402 ramtest"
    uint32_t mask[NATIVE_MASK_COUNT];
};

struct native_stats_t {
    uint32_t hooks;  // rows in the hook index
    uint64_t calls;
    uint64_t bailouts;
    uint64_t bailouts_mmio;  // declined calls that had written at least one I/O byte
    uint64_t verified;
    uint64_t mismatches;
    uint64_t idle_cycles;  // the part of charged_cycles spent in the random-number steps
    uint64_t charged_cycles;
    uint64_t timeouts;  // verify reference runs given up; neither verified nor mismatched
};

struct native_entry_stats_t {
    uint64_t calls;
    uint64_t bailouts;
    uint64_t bailouts_mmio;
    uint64_t verified;
    uint64_t mismatches;
    uint64_t ref_cycles;
    uint64_t samples;
    int32_t charge;   // cycles charged per successful call, 0 = none; set by the profile
    uint32_t dirty;   // 1 = switched off; set by the profile
    uint64_t charged_cycles;
    uint64_t timeouts;
};

struct tq_native_table_t;

// The table the next vq_native_enable indexes; null returns to the program's
// own table. Tests give synthetic rows here.
void vq_native_set_table(const tq_native_table_t* table);
// Null when that table can run, else why not: the program's table failed its
// check, and enabling would hook no row at all.
const char* vq_native_table_fault();
// Addresses that are never hooked (skip) or, when the only list is non-empty,
// the only ones hooked. Copies both; must precede vq_native_enable.
void vq_native_set_filter(const uint32_t* only, uint32_t n_only, const uint32_t* skip, uint32_t n_skip);
// Builds the hook index over the table and installs tq_hook on the main CPU,
// whose context must be live in the core. Every row starts switched on at no charge.
void vq_native_enable(vq_machine_t* machine, int verify);
void vq_native_stats(native_stats_t* out);
// Counters and switches of one row of the enabled table (row < count), or null.
native_entry_stats_t* vq_native_entry_stats(uint32_t row);

// The memory context every wrapper receives.
native_ctx_t* tq_native_fm();
// The instruction hook.
void tq_hook(unsigned pc);

// Random-number steps whose charges count as idle time.
inline constexpr uint32_t TQ_NATIVE_IDLE_ROWS[] = {0x001A72, 0x001D8A};
