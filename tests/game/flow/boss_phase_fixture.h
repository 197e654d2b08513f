#pragma once
// The game data the boss phase and the zone clear read, fabricated at the
// addresses they read it from: the boss start table, palette stream list A,
// the zoom view tables, the zone-clear picture, the sound commands they
// play, and the zone tables of the routines they call. Every table differs
// by index, so a wrong zone, stream or table shows.
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "game/core/palette.h"
#include "game/core/ram.h"
#include "game/core/sound_cmd.h"
#include "game/core/tasks.h"
#include "game/flow/fn_1454FC.h"
#include "game/flow/seg_13F5B8.h"
#include "game/objects/objects_ram.h"
#include "tests/support/game_kit.h"
#include "tests/support/game_records.h"

namespace boss_test {

using namespace tq_test;

using ::RAM_GAME_FLAGS;


// Boss start state of zone z and stream i of list A with its count.
constexpr uint32_t boss_state(uint32_t z) { return 0x150000 + 0x104 * z; }
constexpr uint32_t stream_a(uint32_t i) { return 0x017200 + 0x10 * i; }
constexpr int32_t stream_a_count(uint32_t i) { return int32_t(20 + 3 * i); }

// Sound command n starts channel n with value n + 0x40; its two messages.
// Commands up to 199 are there, the alternatives (83 higher) among them; from
// 128 on the channel byte has bit 7 set.
inline constexpr uint32_t SND_TABLE = 0x185000, SND_RECORDS = 0x186000;
inline std::vector<std::vector<uint8_t>> started(uint8_t n) {
    return {{3, 0x81, n}, {4, 0x86, n, uint8_t(n + 0x40)}};
}

// The messages of commands started one after the other.
inline std::vector<std::vector<uint8_t>> played(std::initializer_list<uint8_t> commands) {
    std::vector<std::vector<uint8_t>> out;
    for (uint8_t n : commands) {
        const auto m = started(n);
        out.insert(out.end(), m.begin(), m.end());
    }
    return out;
}

inline void rom_boss_phase(HandMachine& hm) {
    for (uint32_t z = 0; z < 28; z++) hm.poke_rom32(BOSS_STARTS + 4 * z, boss_state(z));
    for (uint32_t i = 0; i < 6; i++) {
        hm.poke_rom32(PAL_BANK_TABLE_A + 8 * i, stream_a(i));
        hm.poke_rom32(PAL_BANK_TABLE_A + 8 * i + 4, uint32_t(stream_a_count(i)));
    }
    hm.poke_rom16(ROM_SND_LAST, 200);
    hm.put32(RAM_SND_TABLE, SND_TABLE);
    for (uint32_t n = 1; n < 200; n++) {
        const uint32_t rec = SND_RECORDS + 4 * n;
        hm.poke_rom32(SND_TABLE + 4 * n, rec);
        hm.poke_rom_bytes(rec, {0, uint8_t(n), uint8_t(n + 0x40)});
    }
    pool_all_free(hm);
}

// The zone-clear picture: a literal cell then a zero run of two cells.
inline constexpr uint32_t PICTURE = 0x66DC2, PICTURE_LITERAL = 0x12345678;
// Per-zone tables of the routines the zone clear calls: the background
// clear (0x145670 clears playfields 1 and 2, 0x145666 nothing) and the boss
// music word, whose bit 15 means none.
inline constexpr uint32_t BOSS_MUSIC = 0x13F0F4;
inline constexpr uint16_t NO_BOSS_MUSIC_ZONE = 9;

inline void rom_zone_clear(HandMachine& hm) {
    rom_boss_phase(hm);
    hm.poke_rom_bytes(PICTURE, {1, 3, 0x00, 0x00, 0x12, 0x34, 0x56, 0x78, 0x01, 0x01});
    for (uint32_t z = 0; z < 28; z++) {
        hm.poke_rom32(BG_ROM_ZONE_CLEARS + 4 * z, z % 2 ? 0x145670 : 0x145666);
        hm.poke_rom16(BOSS_MUSIC + 10 * z, z == NO_BOSS_MUSIC_ZONE ? 0x8000 : uint16_t(z));
    }
}

// Row tests of both segments.
class BossTest : public GameTest {
protected:
    // Each wait PC returns itself, registers and RAM untouched.
    void expect_waits_return_themselves(std::initializer_list<uint32_t> waits, const native_regs_t& in) {
        for (uint32_t pc : waits) {
            const RowResult r = call_row(pc, in);
            ASSERT_TRUE(r.done()) << hex(pc);
            native_regs_t want = in;
            want.pc = pc;
            EXPECT_TRUE(same_regs(r.regs, want)) << hex(pc);
            EXPECT_TRUE(r.ram.empty()) << hex(pc);
        }
    }
    // PCs of the segment's range that are none of its resume points.
    void expect_no_points(native_seg_fn seg, std::initializer_list<uint32_t> pcs) {
        for (uint32_t pc : pcs) {
            native_regs_t regs = entry_regs();
            EXPECT_EQ(seg(&ctx, &regs, pc), 0xFFFFFFFFu) << hex(pc);
            EXPECT_EQ(Seg_Run(&ctx, &regs, pc), 0xFFFFFFFFu) << hex(pc);
        }
    }
};

}  // namespace boss_test
