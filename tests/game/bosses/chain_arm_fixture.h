#pragma once
// Set-up shared by the tests of the chain boss's arm and weapons: the boss
// head (group 3 slot 0) whose colour the arm takes, the body (slot 1) that the
// chain hangs on, a direction frame table whose boxes, frames and offsets
// name their entry, the arm's words of the boss block by name, and a call of
// a register-form row that checks the registers it leaves.
#include <cstdint>
#include <optional>

#include "game/bosses/hand_coded_1/arm_chain.h"
#include "game/core/boss_blocks.h"
#include "game/core/sound_cmd.h"
#include "game/core/sounds.h"
#include "tests/game/bosses/boss_fixture.h"

namespace tq_test {

inline constexpr uint32_t PREV = 68, NEXT = 72, INDEX = 34, TABLE = 58, LENGTH = 66, KILL = 89;
inline constexpr uint32_t DRAW_X = 80, DRAW_Y = 82;
inline constexpr uint8_t ELEM_FLAGS = COLL_NO_DAMAGE_TAKEN | COLL_HOMING_NEVER | COLL_BOMB_WHEN_TRIGGERED;

// The direction frame table: entry i has the box {-(i+1), -(i+2), i+3, i+4}
// (left, top, right, bottom), a one-tile frame with tile 0x300 + i, flip
// bits i & 3, and the offsets (i + 5, -(i + 6)).
inline constexpr uint32_t DIR_TABLE = 0x1B0000, DIR_BOXES = 0x1B0100, DIR_FRAMES = 0x1B0200;
constexpr uint16_t dir_tile(uint32_t i) { return uint16_t(0x300 + i); }
inline void put_dir_table(HandMachine& hm, uint32_t table = DIR_TABLE, uint32_t boxes = DIR_BOXES,
                          uint32_t frames = DIR_FRAMES, uint16_t tile = 0x300) {
    hm.poke_rom32(table, boxes);
    for (uint32_t i = 0; i < 16; i++) {
        hm.poke_rom_bytes(boxes + 4 * i, {uint8_t(-int(i + 1)), uint8_t(-int(i + 2)), uint8_t(i + 3), uint8_t(i + 4)});
        put_tile_frame(hm, frames + 8 * i, uint16_t(tile + i));
        hm.poke_rom32(table + 4 + 8 * i, frames + 8 * i);
        hm.poke_rom_bytes(table + 8 + 8 * i, {uint8_t(i & 3), uint8_t(i + 5), uint8_t(-int(i + 6)), 0xEE});
    }
}
// The entry a heading selects, and whether it is the mirrored half.
constexpr uint32_t dir_entry_of(uint16_t heading) { return (((heading >> 8) + 4) & 0xFF) >> 3 & 15; }
constexpr bool dir_mirrored(uint16_t heading) { return (((heading >> 8) + 4) & 0xFF) >= 128; }

// Registers a row leaves changed. D0, D1 and A1 are compared only where a
// routine's result is named; otherwise they hold what the game's routine
// leaves there, which no rule of the boss names.
struct ArmLeaves {
    std::optional<uint32_t> d0 = {}, d1 = {}, d2 = {}, a1 = {};
};

class ChainArmTest : public BossTest {
protected:
    static constexpr uint32_t BODY = obj_addr(3, 1);

    ChainArmTest() {
        put_dir_table(hm);
        put_sound_commands(hm, {SOUND_DEFLECT, SOUND_HOLD, SOUND_AIM, SOUND_BEAM_LOOP, SOUND_VOLLEY,
                                SOUND_DEFLECT + SOUND_ALT_SHIFT, SOUND_HOLD + SOUND_ALT_SHIFT,
                                SOUND_AIM + SOUND_ALT_SHIFT, SOUND_BEAM_LOOP + SOUND_ALT_SHIFT,
                                SOUND_VOLLEY + SOUND_ALT_SHIFT});
        put_obj(hm, 3, 0, GameObj{}.handler(0x12A600).colour(0x21));
        put_obj(hm, 3, 1, GameObj{}.handler(0x12A666).parent(HEAD).colour(0x17).pixel_x(200).pixel_y(90).script(0)
                              .flip(0).zoom_y(0).zoom_x(0));
        hm.put16(BODY + INDEX, 0);
        hm.put32(BODY + NEXT, 0);  // the root of a chain with no element yet
        hm.put8(HEAD + KILL, 0);   // the boss lives
        hm.put8(BODY + KILL, 0);
        block().target_player(PLAYER_RECS[0]).no_hit(0).hp(fix(1200)).write(hm);
    }

    // A register-form row with A0 = obj; a completed call returns to its
    // caller with every register as it came but D0, D1, A0 and A1 and those
    // `want` names.
    RowResult run(uint32_t row, uint32_t obj, const ArmLeaves& want = {}, native_regs_t in = entry_regs()) {
        in.a[0] = obj;
        const StackCall stack;
        const RowResult r = call_row(row, stack, in);
        if (r.done()) {
            EXPECT_TRUE(returned_to_caller(hm, r, stack)) << hex(row);
            native_regs_t expect = returned_regs(stack, in);
            expect.d[0] = want.d0 ? *want.d0 : r.regs.d[0];
            expect.d[1] = want.d1 ? *want.d1 : r.regs.d[1];
            expect.a[0] = r.regs.a[0];
            expect.a[1] = want.a1 ? *want.a1 : r.regs.a[1];
            if (want.d2) expect.d[2] = *want.d2;
            EXPECT_TRUE(same_regs(r.regs, expect)) << hex(row);
        }
        return r;
    }
    // The object's own state, run once without register expectations.
    RowResult step(uint32_t obj) {
        native_regs_t in = entry_regs();
        in.a[0] = obj;
        return call_row(hm.ram32(obj), StackCall{}, in);
    }
    // An element placed on the chain by hand, as its set-up leaves it: after `prev`, at a position.
    uint32_t put_elem(uint32_t slot, uint32_t handler, uint32_t prev, uint16_t index, uint16_t heading,
                      int16_t length = 10, uint32_t group = 4) {
        const uint32_t a = put_obj(hm, group, slot,
                                   GameObj{}.handler(handler).parent(BODY).param(0).angle(heading).speed(length).script(prev)
                                       .frame(DIR_FRAMES).flip(0).colour(0).zoom_y(0).zoom_x(0).hp(fix(1)).attack(fix(1))
                                       .coll_flags(ELEM_FLAGS).hit_by(0).hit_partner(0).base_colour(0).move_rem_y(0));
        hm.put16(a + INDEX, index);
        hm.put32(a + TABLE, DIR_TABLE);
        hm.put8(a + KILL, 0);
        hm.put32(a + NEXT, 0);
        if (prev) hm.put32(prev + NEXT, a);
        return a;
    }
    int16_t s16(uint32_t a) const { return int16_t(hm.ram16(a)); }
};

}  // namespace tq_test
