// The six interpreter memory callbacks, made as the board makes them: while a
// sound module owns the core every access goes to its bus.
#include "sound_harness.h"

namespace sound_test {
uint8_t main_mem[0x10000];
void (*sound_write_tap)(unsigned address, unsigned value) = nullptr;
}  // namespace sound_test

using sound_test::main_mem;

namespace {
// The mask wraps addresses at 64 KB: 0x10000 reads byte 0, and a word read at 0xFFFF takes its low
// byte from 0.
unsigned main_read8(unsigned a) { return main_mem[a & 0xFFFF]; }
void main_write8(unsigned a, unsigned v) { main_mem[a & 0xFFFF] = uint8_t(v); }
}  // namespace

unsigned m68k_read_memory_8(unsigned a) {
    if (qj_board_t* s = qj_musashi_active()) return qj_musashi_bus.read8(s, a);
    return main_read8(a);
}

unsigned m68k_read_memory_16(unsigned a) {
    if (qj_board_t* s = qj_musashi_active()) return qj_musashi_bus.read16(s, a);
    // Big-endian, put together from bytes, so odd addresses work too: 0x04 then 0x00 gives 0x0400.
    return main_read8(a) << 8 | main_read8(a + 1);
}

unsigned m68k_read_memory_32(unsigned a) {
    if (qj_board_t* s = qj_musashi_active()) return qj_musashi_bus.read32(s, a);
    // Each half asks again for the active module; with none, both come from main_mem.
    return m68k_read_memory_16(a) << 16 | m68k_read_memory_16(a + 2);
}

void m68k_write_memory_8(unsigned a, unsigned v) {
    if (qj_board_t* s = qj_musashi_active()) {
        // The tap runs before the bus write, so it still finds the module as it was.
        if (sound_test::sound_write_tap) sound_test::sound_write_tap(a, v);
        qj_musashi_bus.write8(s, a, v);
        return;
    }
    main_write8(a, v);
}

void m68k_write_memory_16(unsigned a, unsigned v) {
    if (qj_board_t* s = qj_musashi_active()) {
        // One call with the whole word, not one for each byte; a tap can't tell the width.
        if (sound_test::sound_write_tap) sound_test::sound_write_tap(a, v);
        qj_musashi_bus.write16(s, a, v);
        return;
    }
    main_write8(a, v >> 8);
    // main_write8 keeps only the low byte, so 0x1234 stores 0x12, then 0x34.
    main_write8(a + 1, v);
}

void m68k_write_memory_32(unsigned a, unsigned v) {
    if (qj_board_t* s = qj_musashi_active()) {
        if (sound_test::sound_write_tap) sound_test::sound_write_tap(a, v);
        qj_musashi_bus.write32(s, a, v);
        return;
    }
    m68k_write_memory_16(a, v >> 16);
    m68k_write_memory_16(a + 2, v & 0xFFFF);
}
