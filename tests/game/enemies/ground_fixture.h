#pragma once
// Set-up shared by the ground gun and squadron tests: behaviour tables,
// mover records and movement scripts written into ROM by field, the terrain
// bitmap, and a frame of the object loop over the families under test.
#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <set>
#include <string>
#include <vector>

#include "game/core/collision.h"
#include "game/core/obj_pool.h"
#include "game/core/ram.h"
#include "game/enemies/stage_enemies_1/enemy_common.h"
#include "tests/game/objects/effect_fixture.h"
#include "tests/support/rng_kit.h"
#include "tests/support/rom_tables.h"

namespace tq_test {

inline int32_t fix(int32_t pixels) { return int32_t(uint32_t(pixels) << 16); }
// The sub-state byte +6 of the stage enemies that keep one.
inline uint8_t sub(const GameObj& o) { return o.timer_byte(); }

// The seed of ram_rng3_seed whose next draw is the byte b.
inline uint16_t seed_drawing(uint8_t b) {
    return tq_test::seed_byte_for([](uint16_t s) { return s >> 8; }, b);
}

// One behaviour entry {frames, attribute, frame, data long}.
struct Beh {
    int16_t frames;
    uint16_t attr;
    uint32_t frame;
    uint32_t data;
};

// Entries, then an end marker whose back offset (counted from the offset
// word) returns to entry `loop_to`, or holds when it is negative.
inline void put_behaviour(HandMachine& hm, uint32_t at, std::initializer_list<Beh> entries, int loop_to = -1) {
    uint32_t a = at;
    for (const Beh& e : entries) {
        hm.poke_rom16(a, uint16_t(e.frames));
        hm.poke_rom16(a + 2, e.attr);
        hm.poke_rom32(a + 4, e.frame);
        hm.poke_rom32(a + 8, e.data);
        a += 12;
    }
    hm.poke_rom16(a, 0x8000);
    hm.poke_rom16(a + 2, loop_to < 0 ? 0 : uint16_t(a + 2 - (at + 12 * uint32_t(loop_to))));
}

// A movement script of {opcode, operand} instructions.
inline void put_script(HandMachine& hm, uint32_t at, std::initializer_list<std::pair<uint16_t, uint32_t>> ops) {
    for (const auto& [op, operand] : ops) {
        hm.poke_rom16(at, op);
        hm.poke_rom32(at + 2, operand);
        at += 6;
    }
}
inline constexpr uint16_t OP_HALT = 0, OP_MAY_FIRE = 4, OP_SUBSTATE = 26, OP_WAIT = 20;
// Operand of a wait of n frames, of a byte op's value.
constexpr uint32_t frames_operand(uint16_t n) { return uint32_t(n) << 16; }
constexpr uint32_t byte_operand(uint8_t v) { return uint32_t(v) << 24; }

struct MoverSpec {
    uint16_t hp = 3, attack = 1;
    uint32_t box_x = 0xFFF8000A, box_y = 0xFFF4000C;
    uint32_t turn = 0;
    uint16_t aim_min = 10, aim_max = 300, arc_low = 0, arc_high = 359;
    int16_t fire_bias = 0;
    uint16_t fire_delay = 0;
    uint16_t pair_values[4] = {0, 0, 0, 0};
    uint32_t pair_rates[4] = {0, 0, 0, 0};
};
inline void put_mover(HandMachine& hm, uint32_t rec, const MoverSpec& m) {
    hm.poke_rom32(rec + MOVER_TURN_STEP, m.turn);
    hm.poke_rom16(rec + MOVER_AIM_MIN, m.aim_min);
    hm.poke_rom16(rec + MOVER_AIM_MAX, m.aim_max);
    hm.poke_rom16(rec + MOVER_ARC_LOW, m.arc_low);
    hm.poke_rom16(rec + MOVER_ARC_HIGH, m.arc_high);
    hm.poke_rom16(rec + MOVER_FIRE_BIAS, uint16_t(m.fire_bias));
    hm.poke_rom16(rec + MOVER_FIRE_DELAY, m.fire_delay);
    hm.poke_rom16(rec + MOVER_HP, m.hp);
    hm.poke_rom16(rec + MOVER_ATTACK, m.attack);
    hm.poke_rom32(rec + MOVER_BOX_X, m.box_x);
    hm.poke_rom32(rec + MOVER_BOX_Y, m.box_y);
    for (uint32_t i = 0; i < 4; i++) {
        hm.poke_rom16(rec + MOVER_PAIRS + 6 * i, m.pair_values[i]);
        hm.poke_rom32(rec + MOVER_PAIRS + 6 * i + 2, m.pair_rates[i]);
    }
}

// Marks the 8 x 8 terrain cell under screen point (x, y), the terrain scroll being 0.
inline void put_terrain(const HandMachine& hm, int16_t x, int16_t y, bool on = true) {
    const uint32_t at = COLL_TERRAIN_BITS + ((uint16_t(x) >> 6) & 0x7F) + ((uint16_t(y) >> 3) & 0x3F) * 80;
    const uint8_t bit = uint8_t(0x80 >> ((uint16_t(x) >> 3) & 7));
    hm.put8(at, on ? uint8_t(hm.ram8(at) | bit) : uint8_t(hm.ram8(at) & ~bit));
}

inline void clear_terrain(const HandMachine& hm) {
    for (uint32_t i = 0; i < 64 * 80; i++) hm.put8(COLL_TERRAIN_BITS + i, 0);
}

// The rows are rows of the subsystem in the program's table, each described
// as `prefix` <address> `suffix`.
inline void expect_rows_described(std::initializer_list<uint32_t> rows, uint32_t subsystem, const std::string& prefix,
                                  const std::string& suffix) {
    const tq_native_table_t* t = tq_native_program_table();
    ASSERT_NE(t, nullptr) << tq_native_program_table_fault();
    for (const uint32_t addr : rows) {
        const auto it =
            std::find_if(t->rows.begin(), t->rows.end(), [&](const native_entry_t& e) { return e.addr == addr; });
        ASSERT_NE(it, t->rows.end()) << hex(addr);
        EXPECT_EQ(t->subsystem[size_t(it - t->rows.begin())], subsystem) << hex(addr);
        EXPECT_EQ(std::string(it->desc), prefix + hex(addr) + suffix);
    }
}

// The rows are object rows of the subsystem in the program's table,
// described by their address.
inline void expect_obj_rows(std::initializer_list<uint32_t> rows, uint32_t subsystem) {
    expect_rows_described(rows, subsystem, "Obj ", "");
}

// Register-form rows, described as "Fn <address> auto".
inline void expect_fn_rows(std::initializer_list<uint32_t> rows, uint32_t subsystem) {
    expect_rows_described(rows, subsystem, "Fn ", " auto");
}

// A formation member of group 5 slot 0 in `state` at pixel (x, y), drawn
// with `frame` and `behaviour`, two hit points, colour 0x33 over base 0x33.
inline GameObj formation_member(uint32_t state, uint32_t leader, int16_t x, int16_t y, uint32_t frame,
                                uint32_t fire_point, uint32_t behaviour) {
    return GameObj{}
        .handler(state)
        .parent(leader)
        .param(work_block(5, 0))
        .pos_x(fix(x))
        .pos_y(fix(y))
        .x(fix(x))
        .y(fix(y))
        .hp(fix(2))
        .frame(frame)
        .fire_point(fire_point)
        .behaviour(behaviour)
        .behaviour_timer(9)
        .colour(0x33)
        .base_colour(0x33);
}

// A test of stage enemies that run together frame by frame.
class GroundTest : public EffectTest {
protected:
    GroundTest() {
        rom_geometry(hm);
        rom_motion_steps(hm);
        rom_work_blocks(hm);
        rom_item_colours(hm);
        put_coll_list(hm, COLL_TARGETS, {});
        put_coll_list(hm, COLL_HAZARDS, {});
        put_player(hm, 0, PlayerRec{}.lives(2).pixel_x(100).pixel_y(150).score(0));
        put_player(hm, 1, PlayerRec{}.lives(-1).score(0));
        hm.put32(RAM_SCORING_PLAYER, PLAYER_RECS[1]);
    }

    struct Frame {
        std::vector<uint32_t> declined;
        std::vector<uint16_t> tiles;  // drawn, in order
    };
    // One pass of the object loop: every record, group by group and slot by
    // slot, whose state is one of `states` or the dying sequence's is called
    // through its row; a record whose row declines is reported and left.
    Frame run_frame(const std::set<uint32_t>& states) {
        Frame f;
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        put_coll_list(hm, COLL_TARGETS, {});
        put_coll_list(hm, COLL_HAZARDS, {});
        for (uint32_t g = 0; g < OBJ_GROUPS; g++)
            for (uint32_t s = 0; s < OBJ_SLOTS; s++) {
                if (obj_is_free(hm, g, s)) continue;
                const uint32_t a = obj_addr(g, s), state = hm.ram32(a);
                if (!states.count(state) && state != OBJ_DYING1 && state != OBJ_DYING2 && state != OBJ_DYING3) continue;
                const RowResult r = run_obj(state, a);
                EXPECT_NE(r.outcome, RowOutcome::not_run) << hex(state);
                if (r.declined()) f.declined.push_back(a);
            }
        f.tiles = tiles_from(SPRITE_FIRST);
        return f;
    }
    std::vector<uint32_t> live(uint32_t group, uint32_t state) const {
        std::vector<uint32_t> out;
        for (uint32_t s = 0; s < OBJ_SLOTS; s++)
            if (!obj_is_free(hm, group, s) && hm.ram32(obj_addr(group, s)) == state) out.push_back(obj_addr(group, s));
        return out;
    }
    // The records of `state` in a pair of groups, `first` and the one after.
    std::vector<uint32_t> live_in(uint32_t first, uint32_t state) const {
        std::vector<uint32_t> out = live(first, state), more = live(first + 1, state);
        out.insert(out.end(), more.begin(), more.end());
        return out;
    }
    void fill_group(uint32_t group, uint32_t leave_free = 0) {
        for (uint32_t s = 0; s < OBJ_SLOTS; s++) obj_set_free(hm, group, s, s < leave_free);
    }
    // A full group whose records hold nothing an earlier case left there.
    void fill_fresh(uint32_t group, uint32_t leave_free = 0) {
        for (uint32_t s = 0; s < OBJ_SLOTS; s++) hm.put32(obj_addr(group, s), 0);
        fill_group(group, leave_free);
    }
    GameObj obj(uint32_t a) const { return GameObj::at(hm, a); }
    // A register-form row called with the object in A0 (the entry registers
    // in `in`); a row that is done has returned to its caller.
    RowResult run_fn(uint32_t row, uint32_t obj, native_regs_t* in = nullptr) {
        if (in) {
            *in = entry_regs();
            in->a[0] = obj;
        }
        return call_obj_row(row, obj);
    }
    uint32_t score(uint32_t n) const { return PlayerRec::at(hm, PLAYER_RECS[n]).score(); }
};

}  // namespace tq_test
