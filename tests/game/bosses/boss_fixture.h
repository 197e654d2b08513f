#pragma once
// Set-up shared by the tests of the hand-coded bosses: the boss block as a
// record with named fields, a head whose parts-end byte the parts watch,
// destructible part records in ROM, and a machine with the geometry tables,
// the play area, two players and sound commands that name themselves.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <vector>

#include "game/core/boss_blocks.h"
#include "game/core/collision.h"
#include "game/core/ram.h"
#include "game/objects/objects_ram.h"
#include "game/objects/objects_rom.h"
#include "native/tq_game_ram.h"
#include "tests/game/objects/effect_fixture.h"
#include "tests/support/game_kit.h"
#include "tests/support/game_records.h"
#include "tests/support/rom_tables.h"

namespace tq_test {

inline int32_t fix(int32_t pixels) { return int32_t(uint32_t(pixels) << 16); }

// ---- the boss block -----------------------------------------------------------------------

inline constexpr uint32_t HAND_BOSS_AT = RAM_HAND_BOSS.anchor_x;  // the block begins with its first field
inline constexpr uint32_t HAND_BOSS_BYTES = RAM_HAND_BOSS.end - HAND_BOSS_AT;

// hand_boss_state_t as a record; offsets from 0x40B0D2.
struct HandBossBlock : RecordBytes<HAND_BOSS_BYTES> {
    using Self = HandBossBlock;
    TQ_RECORD_FIELD(anchor_x, int32_t, 0x00)
    TQ_RECORD_FIELD(anchor_px, int16_t, 0x00)
    TQ_RECORD_FIELD(anchor_y, int32_t, 0x04)
    TQ_RECORD_FIELD(anchor_py, int16_t, 0x04)
    TQ_RECORD_FIELD(hp, int32_t, 0x08)
    TQ_RECORD_FIELD(main_obj, uint32_t, 0x0C)
    TQ_RECORD_FIELD(target_player, uint32_t, 0x10)
    TQ_RECORD_FIELD(palette_a, uint32_t, 0x14)
    TQ_RECORD_FIELD(palette_b, uint32_t, 0x18)
    TQ_RECORD_FIELD(cmd0, uint8_t, 0x1C)
    TQ_RECORD_FIELD(cmd1, uint8_t, 0x1D)
    TQ_RECORD_FIELD(cmd2, uint8_t, 0x1E)
    TQ_RECORD_FIELD(cmd3, uint8_t, 0x1F)
    TQ_RECORD_FIELD(mode, uint8_t, 0x20)
    TQ_RECORD_FIELD(no_hit, uint8_t, 0x21)
    TQ_RECORD_FIELD(damaged, uint8_t, 0x22)
    TQ_RECORD_FIELD(spark_obj, uint32_t, 0x44)
    TQ_RECORD_FIELD(spark_count, uint16_t, 0x48)
    TQ_RECORD_FIELD(spark_frame, uint16_t, 0x4A)

    static constexpr uint32_t SPARK_SLOTS = 0x24, HP_PALETTE = 0x4C;
    uint32_t spark_slot(uint32_t i) const { return get<uint32_t>(SPARK_SLOTS + 4 * i); }
    Self& spark_slot(uint32_t i, uint32_t v) {
        put<uint32_t>(SPARK_SLOTS + 4 * i, v);
        return *this;
    }
    uint32_t hp_colour(uint32_t i) const { return get<uint32_t>(HP_PALETTE + 4 * i); }

    void write(const HandMachine& hm) const { RecordBytes::write(hm, HAND_BOSS_AT); }
    static HandBossBlock at(const HandMachine& hm) {
        HandBossBlock b;
        b.load(hm, HAND_BOSS_AT);
        return b;
    }
};

// A spark slot: in use, offsets from the anchor, animation cursor and counter.
constexpr uint32_t spark(int dx, int dy, uint32_t cursor = 0, uint32_t counter = 0) {
    return 0x80000000u | (uint32_t(dx) & 0x3FF) << 21 | (uint32_t(dy) & 0x1FF) << 12 | (cursor & 0x7F) << 5 |
           (counter & 7) << 2;
}

// ---- part records ---------------------------------------------------------------------------

// boss_part_rec_t, 20 bytes.
struct BossPartRec {
    int16_t x = 0, y = 0;
    int8_t left = -4, top = -6, right = 12, bottom = 14;
    uint16_t hp = 5, score = 0;
    uint32_t kind = 0, wreck = 0;
};
inline void put_boss_part_rec(HandMachine& hm, uint32_t at, const BossPartRec& r) {
    hm.poke_rom16(at, uint16_t(r.x));
    hm.poke_rom16(at + 2, uint16_t(r.y));
    hm.poke_rom_bytes(at + 4, {uint8_t(r.left), uint8_t(r.top), uint8_t(r.right), uint8_t(r.bottom)});
    hm.poke_rom16(at + 8, r.hp);
    hm.poke_rom16(at + 10, r.score);
    hm.poke_rom32(at + 12, r.kind);
    hm.poke_rom32(at + 16, r.wreck);
}

// ---- the machine ------------------------------------------------------------------------------

// The boss block's command bytes, mode byte and no-hit byte.
inline constexpr uint8_t FLAG_SCENE_END = 0x08, FLAG_BOSS_SHUTDOWN = 0x10, VORTEX_OPEN = 0x02;
inline constexpr int16_t PLAY_X_MIN = -24, PLAY_X_MAX = 330, PLAY_Y_MIN = -20, PLAY_Y_MAX = 250;

// Registers a row leaves changed.
struct Leaves {
    std::optional<uint32_t> d0 = {}, d1 = {}, a1 = {};
};

// A test of hand-coded boss objects: a head in group 3 slot 0, the anchor at
// (120, 100), 3000 hit points, parts that can be hit.
class BossTest : public EffectTest {
protected:
    static constexpr uint32_t HEAD = obj_addr(3, 0);

    BossTest() {
        rom_geometry(hm);
        rom_words(hm, ROM_PLAY_AREA, 4, [](uint32_t i) {
            return uint16_t(std::array<int16_t, 4>{PLAY_X_MIN, PLAY_X_MAX, PLAY_Y_MIN, PLAY_Y_MAX}[i]);
        });
        put_coll_list(hm, COLL_TARGETS, {});
        put_coll_list(hm, COLL_HAZARDS, {});
        put_player(hm, 0, PlayerRec{}.lives(2).pixel_x(60).pixel_y(150).box_right(16).box_bottom(16));
        put_player(hm, 1, PlayerRec{}.lives(2).pixel_x(200).pixel_y(40).box_right(16).box_bottom(16));
        hm.put32(RAM_SCORING_PLAYER, PLAYER_RECS[1]);
        hm.put32(RAM_TARGET_PLAYER, PLAYER_RECS[0]);
        put_obj(hm, 3, 0, GameObj{}.handler(0x123FCA).colour(16));
        block().anchor_x(fix(120)).anchor_y(fix(100)).hp(fix(3000)).write(hm);
    }

    HandBossBlock block() const { return HandBossBlock::at(hm); }
    void end_parts() const { hm.put8(HEAD + 89, 0xFF); }
    // Before a row runs on a pool record, a state that is not its own (as after
    // a state that ran on into this one): a state that goes on must write its
    // own address.
    static constexpr uint32_t STALE_STATE = 0x00FEDCBA;
    void stale_state(uint32_t obj) const {
        if (obj >= OBJ_POOL && obj < obj_addr(OBJ_GROUPS, 0)) hm.put32(obj, STALE_STATE);
    }
    // The last frame of the head's defeat state `defeat`, without video RAM
    // and with it: the parts and the scene end either way, and the scene's
    // line-RAM band at `scene_lines` is blanked only when the context has it.
    void last_defeat_frame_ends_the_scene(uint32_t defeat, uint32_t scene_lines) {
        for (const bool video : {false, true}) {
            SCOPED_TRACE(video ? "with video RAM" : "without video RAM");
            set_slots({.video_ram = video});
            put_obj(hm, 3, 0, GameObj{}.handler(defeat).timer(1));
            block().damaged(0xFF).write(hm);
            hm.put8(RAM_SYS_FLAGS, GAME_FLAG_BOSS_DEFEATED);
            hm.put16(scene_lines, 0x1234);
            ASSERT_TRUE(call_obj_row(defeat, HEAD, RegsAfter::kept).done());
            EXPECT_EQ(hm.ram8(HEAD + 89), 0xFF);
            EXPECT_EQ(hm.ram8(RAM_SYS_FLAGS), 0x18);
            EXPECT_EQ(block().damaged(), 0);
            EXPECT_TRUE(obj_is_free(hm, 3, 0));
            EXPECT_EQ(hm.ram16(scene_lines), video ? 0xDDDD : 0x1234);
        }
    }
    GameObj obj(uint32_t a) const { return GameObj::at(hm, a); }
    uint32_t score(uint32_t n) const { return PlayerRec::at(hm, PLAYER_RECS[n]).score(); }
    // Every record of a group pair in `state`.
    std::vector<uint32_t> live(uint32_t first_group, uint32_t groups, uint32_t state) const {
        std::vector<uint32_t> out;
        for (uint32_t g = first_group; g < first_group + groups; g++)
            for (uint32_t s = 0; s < OBJ_SLOTS; s++)
                if (!obj_is_free(hm, g, s) && hm.ram32(obj_addr(g, s)) == state) out.push_back(obj_addr(g, s));
        return out;
    }
    void fill_groups(uint32_t first_group, uint32_t groups) const {
        for (uint32_t g = first_group; g < first_group + groups; g++)
            for (uint32_t s = 0; s < OBJ_SLOTS; s++) obj_set_free(hm, g, s, false);
    }
    // A register-form row with A0 = obj from a plain JSR, checked to have
    // returned to its caller; `want` gets the registers it must return with:
    // the entry ones, on which a test sets what the row leaves.
    RowResult run_reg_row(uint32_t row, uint32_t obj, native_regs_t in, native_regs_t* want = nullptr,
                          const StackCall& stack = StackCall{}) {
        in.a[0] = obj;
        const RowResult r = call_row(row, stack, in);
        if (r.done()) {
            EXPECT_TRUE(returned_to_caller(hm, r, stack)) << hex(row);
            if (want) *want = returned_regs(stack, in);
        }
        return r;
    }
    // One call of a register-form row with A0 = obj. A completed call must
    // return to its caller with every register as it came but those `want`
    // names (D0, D1 or A1 as the routine leaves them).
    RowResult run(uint32_t row, uint32_t obj, const Leaves& want = {}) {
        native_regs_t in = entry_regs();
        in.a[0] = obj;
        const StackCall stack;
        const RowResult r = call_row(row, stack, in);
        if (r.done()) {
            EXPECT_TRUE(returned_to_caller(hm, r, stack)) << hex(row);
            native_regs_t expect = returned_regs(stack, in);
            if (want.d0) expect.d[0] = *want.d0;
            if (want.d1) expect.d[1] = *want.d1;
            if (want.a1) expect.a[1] = *want.a1;
            EXPECT_TRUE(same_regs(r.regs, expect)) << hex(row);
        }
        return r;
    }
    // One call of a register-form row with A0 = obj whose Part leaves D0, D1
    // and A1 to the routine: it must return to its caller with every other
    // register as it came.
    RowResult run_own(uint32_t row, uint32_t obj) { return call_obj_row(row, obj, RegsAfter::scratch); }
    // The object's own state, run once with no register expectations.
    RowResult step(uint32_t obj) {
        native_regs_t in = entry_regs();
        in.a[0] = obj;
        return call_row(hm.ram32(obj), StackCall{}, in);
    }
    // Where a spawn of `handler` lands: `run` (which sets its objects up
    // outside the groups first - 1 .. first + count and runs the routine) is
    // called with the groups first .. first + count - 1 free, then with the
    // first of them full, then with all of them full, the groups on either
    // side free each time. The group the spawned object took each time, -1
    // when none was spawned: {first, first + 1, -1} for two groups, {first,
    // -1, -1} for one.
    // Every object spawned lands in that one group: a run that leaves some of
    // them out, or spreads them over two groups, gives -2.
    std::vector<int> landings(uint32_t first, uint32_t count, uint32_t handler, const std::function<void()>& run) {
        std::vector<int> out;
        const uint32_t lo = first == 0 ? 0 : first - 1, hi = std::min(first + count, OBJ_GROUPS - 1);
        size_t spawns = 0;
        for (const uint32_t full : {0u, 1u, count}) {
            for (uint32_t g = lo; g <= hi; g++)
                for (uint32_t s = 0; s < OBJ_SLOTS; s++) {
                    hm.put32(obj_addr(g, s), 0);
                    obj_set_free(hm, g, s, !(g >= first && g < first + full));
                }
            run();
            int landed = -1;
            size_t n = 0;
            for (uint32_t g = lo; g <= hi; g++)
                for (uint32_t s = 0; s < OBJ_SLOTS; s++)
                    if (!obj_is_free(hm, g, s) && hm.ram32(obj_addr(g, s)) == handler) {
                        landed = landed == -1 || landed == int(g) ? int(g) : -2;
                        n++;
                    }
            if (full == 0) spawns = n;
            else if (landed >= 0 && n != spawns) landed = -2;
            out.push_back(landed);
        }
        return out;
    }
    static std::vector<int> landing_groups(uint32_t first, uint32_t count) {
        return count == 1 ? std::vector<int>{int(first), -1, -1} : std::vector<int>{int(first), int(first) + 1, -1};
    }
    // The ship records listed in ram_players_in_play, and their count.
    void players_in_play(std::initializer_list<uint32_t> recs) const {
        uint32_t at = RAM_PLAYERS_IN_PLAY;
        for (uint32_t p : recs) hm.put32(at, p), at += 4;
        hm.put16(RAM_PLAYERS_IN_PLAY_COUNT, uint16_t(recs.size()));
    }
};

// The registers the sprite routine leaves after drawing a grid frame of
// `rows` rows: D0 0xFFFF, D1 the rows less one in its high word, A1 the list's end.
inline void grid_draw_regs(const HandMachine& hm, native_regs_t* want, uint16_t rows) {
    want->d[0] = 0x0000FFFF;
    want->d[1] = (uint32_t(rows) << 16) - 1;
    want->a[1] = hm.ram32(RAM_SPRITE_PTR);
}

// Byte angle of a vector with both components in 0..63, from the fabricated
// arctangent table: the entry at row dy, column dx.
inline uint8_t angle_of(uint32_t dx, uint32_t dy) { return atan_byte_entry(dy, dx); }

}  // namespace tq_test
