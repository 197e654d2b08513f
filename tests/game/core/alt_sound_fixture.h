#pragma once
// Two sound commands for tests of the alternative sound set: command n (5
// unless given) starts channel 6 with value 0x31, and command n + 83, its
// alternative, starts channel 9 with value 0x32. Each plays two messages:
// {3, 0x81, channel} and {4, 0x86, channel, value}.
#include "game/core/sound_cmd.h"
#include "tests/support/hand_machine.h"

namespace tq_test {

inline void put_alt_sound_commands(HandMachine& hm, int16_t command = 5) {
    constexpr uint32_t table = 0x185000, plain = 0x186000, alternative = 0x186010;
    hm.poke_rom16(ROM_SND_LAST, 200);
    hm.put32(RAM_SND_TABLE, table);
    hm.poke_rom32(table + 4 * uint32_t(command), plain);
    hm.poke_rom_bytes(plain, {0, 6, 0x31});
    hm.poke_rom32(table + 4 * uint32_t(command + 83), alternative);
    hm.poke_rom_bytes(alternative, {0, 9, 0x32});
}

}  // namespace tq_test
