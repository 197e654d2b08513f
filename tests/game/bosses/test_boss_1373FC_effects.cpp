// The phase effects and the palette cycler of the boss 0x1373FC through their
// rows: explosions, damaged body tilemaps and blank strip columns at each
// phase change, the delayed third phase whose counter never resets, the
// body's layers cleared at the end; the two colour windows and their end.
#include <string>
#include <vector>

#include "game/bosses/hand_coded_2/boss_1373FC.h"
#include "game/bosses/hand_coded_2/fn_13AB24.h"
#include "game/bosses/hand_coded_2/fn_13B0B4.h"
#include "game/core/hw.h"
#include "game/core/palette.h"
#include "game/core/sounds.h"
#include "game/enemies/stage_enemies_1/enemy_common.h"
#include "game/objects/obj_13E4EE.h"
#include "tests/game/bosses/boss_1373FC_fixture.h"

namespace {

using namespace tq_test;

constexpr uint32_t FX_START = 0x13AB24, PAL_START = 0x13B0B4;
constexpr uint32_t MAP_TORN = 0x08833A, MAP_BURNT = 0x0883A2;
constexpr uint32_t TORN_CELL = 0x00110001, BROKEN_CELL = 0x00220002, BURNT_CELL = 0x00330003;
constexpr uint32_t FRONT_LAYER = 1, BACK_LAYER = 3;
constexpr uint32_t window(uint32_t layer) { return HW_PF_RAM + 0x1000 * layer; }

class Boss1373FCEffects : public B1373FCTest {
protected:
    static constexpr uint32_t FXO = obj_addr(4, 0);

    Boss1373FCEffects() {
        set_slots({.video_ram = true});
        put_sound_commands(hm, {SOUND_EXPLOSION + SOUND_ALT_SHIFT});
        // Sounds are heard from the alternative set: each code + 83.
        hm.put8(RAM_SND_ALT, 1);
        hm.poke_rom16(B1373FC_FRONT_STRIP, FRONT_LAYER);
        hm.poke_rom16(B1373FC_BACK_STRIP, BACK_LAYER);
        for (uint32_t l = 0; l < 4; l++) hm.poke_rom32(B1373FC_LAYER_WINDOWS + 4 * l, window(l));
        const std::pair<uint32_t, uint32_t> maps[] = {{MAP_TORN, TORN_CELL}, {ROM_MAP_BLANK, BROKEN_CELL}, {MAP_BURNT, BURNT_CELL}};
        for (const auto& [map, cell] : maps) {
            hm.poke_rom_bytes(map, {1, 1, 0, 0});
            hm.poke_rom32(map + 4, cell);
        }
        block().anchor_x(fix(700)).anchor_y(fix(90)).write(hm);
    }
    void effects(int16_t seen, int16_t phase, int16_t waited = 0) const {
        put_obj(hm, 4, 0, GameObj{}.handler(PHASE_EFFECTS_STATE).parent(END_CHECK).timer(uint16_t(waited)).pixel_x(1).pixel_y(2));
        hm.put16(FXO + 34, uint16_t(seen));
        hm.put16(B1373FC_PHASE, uint16_t(phase));
    }
    std::vector<uint32_t> debris_kinds() const {
        std::vector<uint32_t> out;
        for (uint32_t d : live(5, 2, OBJ_STATE_FRAGMENT)) out.push_back(obj(d).param());
        return out;
    }
};

TEST_F(Boss1373FCEffects, TheStartTakesThePhaseAsSeen) {
    hm.put16(B1373FC_PHASE, 3);
    put_obj(hm, 4, 0, GameObj{}.handler(FX_START).parent(END_CHECK).timer(55));
    const RowResult r = run(FX_START, FXO);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(obj(FXO).handler(), PHASE_EFFECTS_STATE);
    EXPECT_EQ(obj(FXO).timer(), 0);
    EXPECT_EQ(hm.ram16(FXO + 34), 3);
    EXPECT_TRUE(writes_only(r, {{FXO, FXO + OBJ_SIZE - 1}}));
}

// Each change acts on the new phase: an explosion at its offset on the
// anchor's row (the object moves there, and the debris is its child), the
// damaged tilemaps at column 0 of their rows, and the blank strip columns.
TEST_F(Boss1373FCEffects, EachPhaseChangeSetsOffItsExplosionAndDamage) {
    struct Cell {
        uint32_t at, value;
    };
    struct Case {
        int16_t seen, phase;
        int16_t dx;  // 0: no explosion
        uint32_t kind;
        std::vector<Cell> cells;
        int16_t damage;
        bool first_group_full;  // the debris then takes the second group
    } cases[] = {
        {0, 1, -640, 5, {{window(FRONT_LAYER) + 2 * 128, TORN_CELL}}, 0, false},
        {1, 2, -552, 5, {{window(FRONT_LAYER), BROKEN_CELL}, {window(BACK_LAYER) + 128, BURNT_CELL}}, 0, false},
        {2, 5, -216, 0xE00005, {}, 3, false},
        {4, 1, -640, 5, {{window(FRONT_LAYER) + 2 * 128, TORN_CELL}}, 0, false},
        {0, 1, -640, 5, {{window(FRONT_LAYER) + 2 * 128, TORN_CELL}}, 0, true},
        {2, 4, 0, 0, {}, 0, false},
        {5, 6, 0, 0, {}, 0, false},
        {3, 11, 0, 0, {}, 0, false},
        {0, 0, 0, 0, {}, 0, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.seen) + " to " + std::to_string(k.phase) +
                     (k.first_group_full ? ", group 5 full" : ""));
        pool_all_free(hm);
        obj_set_free(hm, 3, 0, false);
        for (uint32_t s = 0; s < OBJ_SLOTS; s++) hm.put32(obj_addr(5, s), 0);
        if (k.first_group_full) fill_groups(5, 1);
        const uint32_t spawned = obj_addr(k.first_group_full ? 6 : 5, 0);
        for (uint32_t l = 0; l < 4; l++)
            for (uint32_t row = 0; row < 3; row++) hm.put32(window(l) + 128 * row, 0);
        hm.put16(B1373FC_STRIP_DAMAGE, 0);
        effects(k.seen, k.phase);
        native_regs_t want{};
        const RowResult r = run_reg_row(PHASE_EFFECTS_STATE, FXO, entry_regs(), &want);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(hm.ram16(FXO + 34), uint16_t(k.phase));
        EXPECT_EQ(obj(FXO).handler(), PHASE_EFFECTS_STATE);
        EXPECT_EQ(s16(B1373FC_STRIP_DAMAGE), k.damage);
        for (const Cell& c : k.cells) EXPECT_EQ(hm.ram32(c.at), c.value) << hex(c.at);
        if (k.dx) {
            EXPECT_EQ(obj(FXO).pixel_x(), 700 + k.dx);
            EXPECT_EQ(obj(FXO).pixel_y(), 90);
            EXPECT_EQ(debris_kinds(), std::vector<uint32_t>{k.kind});
            EXPECT_EQ(obj(spawned).parent(), FXO);
            EXPECT_EQ(played(r), std::vector<uint8_t>{SOUND_EXPLOSION + SOUND_ALT_SHIFT});
            want.d[0] = spawned;
            EXPECT_TRUE(same_regs(r.regs, want)) << "D0: the spawn's record";
        } else {
            EXPECT_TRUE(writes_only(r, {{FXO + 34, FXO + 35}}));
            EXPECT_TRUE(r.sound_msgs.empty());
        }
    }
}

// Phase 3 waits 120 frames, the phase not taken as seen meanwhile; the
// counter is never reset, so a later return to phase 3 acts at once. A
// phase that jumps over 3 never sets its effect off.
TEST_F(Boss1373FCEffects, Phase3WaitsOnceFor120Frames) {
    effects(2, 3);
    for (int f = 1; f <= 120; f++) {
        SCOPED_TRACE(f);
        pool_all_free(hm);
        obj_set_free(hm, 3, 0, false);
        obj_set_free(hm, 4, 0, false);
        const RowResult r = step(FXO);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(obj(FXO).timer(), f);
        const bool now = f == 120;
        EXPECT_EQ(hm.ram16(FXO + 34), now ? 3 : 2);
        EXPECT_EQ(played(r), now ? std::vector<uint8_t>{SOUND_EXPLOSION + SOUND_ALT_SHIFT} : std::vector<uint8_t>{});
        EXPECT_EQ(s16(B1373FC_STRIP_DAMAGE), now ? 1 : 0);
        if (now) {
            EXPECT_EQ(debris_kinds(), std::vector<uint32_t>{5});
            EXPECT_EQ(obj(FXO).pixel_x(), 700 - 480);
            EXPECT_EQ(hm.ram32(window(BACK_LAYER) + 128), BROKEN_CELL);
        }
    }
    hm.put16(B1373FC_STRIP_DAMAGE, 0);
    hm.put16(B1373FC_PHASE, 2);
    ASSERT_TRUE(step(FXO).done());
    hm.put16(B1373FC_PHASE, 3);
    const RowResult again = step(FXO);
    ASSERT_TRUE(again.done());
    EXPECT_EQ(obj(FXO).timer(), 121);
    EXPECT_EQ(played(again), std::vector<uint8_t>{SOUND_EXPLOSION + SOUND_ALT_SHIFT});
    EXPECT_EQ(s16(B1373FC_STRIP_DAMAGE), 1);

    effects(2, 4, 130);
    const RowResult jump = step(FXO);
    ASSERT_TRUE(jump.done());
    EXPECT_TRUE(jump.sound_msgs.empty());
    EXPECT_EQ(obj(FXO).timer(), 130);
    EXPECT_EQ(s16(B1373FC_STRIP_DAMAGE), 1);

    // The count is signed: one that has wrapped to -32768 is below 120 and waits.
    effects(2, 3, 0x7FFF);
    const RowResult wrapped = step(FXO);
    ASSERT_TRUE(wrapped.done());
    EXPECT_TRUE(wrapped.sound_msgs.empty());
    EXPECT_EQ(obj(FXO).timer(), 0x8000);
    EXPECT_EQ(hm.ram16(FXO + 34), 2);
}

// The end check's death flag: the three body layers are cleared (the fourth
// playfield kept) and the object freed, whatever the phase.
TEST_F(Boss1373FCEffects, TheParentsEndClearsTheBodysLayers) {
    effects(1, 2);
    for (uint32_t l = 0; l < 4; l++) hm.put32(window(l) + 0x40, 0xCAFE0000 + l);
    hm.put8(END_CHECK + B1373FC_DEATH_FLAG, 0xFF);
    const RowResult r = run(PHASE_EFFECTS_STATE, FXO);
    ASSERT_TRUE(r.done());
    EXPECT_TRUE(obj_is_free(hm, 4, 0));
    for (uint32_t l = 0; l < 3; l++) EXPECT_EQ(hm.ram32(window(l) + 0x40), 0u) << l;
    EXPECT_EQ(hm.ram32(window(3) + 0x40), 0xCAFE0003u);
    EXPECT_TRUE(r.sound_msgs.empty());
    EXPECT_EQ(hm.ram16(FXO + 34), 1);
}

// ---- palette cycler ------------------------------------------------------------------------------

class Boss1373FCPalette : public B1373FCTest {
protected:
    static constexpr uint32_t P = obj_addr(4, 1);
    struct Upload {
        uint16_t count;
        uint32_t source;
        uint16_t offset;
        bool operator==(const Upload&) const = default;
    };
    std::vector<Upload> queued() const {
        std::vector<Upload> out;
        for (uint32_t i = 0; i < hm.ram16(PAL_QUEUE_COUNT); i++) {
            const uint32_t e = PAL_QUEUE + 8 * i;
            out.push_back({hm.ram16(e), hm.ram32(e + 2), hm.ram16(e + 6)});
        }
        return out;
    }
};

TEST_F(Boss1373FCPalette, TheStartUploadsTheFixedColoursAndResetsTheWindows) {
    put_obj(hm, 4, 1, GameObj{}.handler(PAL_START).pos_x(0x12345678).pos_y(0x0ABCDEF0));
    hm.put32(P + 68, 0x11112222);
    hm.put32(P + 72, 0x33334444);
    const RowResult r = run(PAL_START, P);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(queued(), (std::vector<Upload>{{6, 0x13B1E4, 0x725C}}));
    EXPECT_EQ(hm.ram32(P + 68), 0x00002222u);
    EXPECT_EQ(hm.ram32(P + 72), 0x00004444u);
    EXPECT_EQ(obj(P).handler(), COLOUR_CYCLER_STATE);
}

// The slow window moves a colour every second frame through 15 places,
// the fast one a colour a frame through 3.
TEST_F(Boss1373FCPalette, TheTwoWindowsSlideThroughTheirTables) {
    put_obj(hm, 4, 1, GameObj{}.handler(PAL_START));
    ASSERT_TRUE(step(P).done());
    for (uint32_t f = 0; f < 34; f++) {
        SCOPED_TRACE(f);
        hm.put16(PAL_QUEUE_COUNT, 0);
        const RowResult r = run(COLOUR_CYCLER_STATE, P);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(queued(), (std::vector<Upload>{{15, 0x13B16C + 4 * ((f / 2) % 15), 0x7204},
                                                 {3, 0x13B1FC + 4 * (f % 3), 0x7274}}));
        EXPECT_EQ(obj(P).handler(), COLOUR_CYCLER_STATE);
    }
}

TEST_F(Boss1373FCPalette, ItEndsWithTheBossPartsAfterItsLastUploads) {
    put_obj(hm, 4, 1, GameObj{}.handler(COLOUR_CYCLER_STATE));
    // Low bytes off their usual steps: a wrap clears only the high byte.
    hm.put16(P + 68, 0x0EC0);
    hm.put16(P + 72, 0x02A5);
    hm.put8(RAM_GAME_FLAGS, FLAG_BOSS_SHUTDOWN);
    const RowResult r = run(COLOUR_CYCLER_STATE, P);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(queued(), (std::vector<Upload>{{15, 0x13B16C + 4 * 14, 0x7204}, {3, 0x13B1FC + 4 * 2, 0x7274}}));
    EXPECT_EQ(hm.ram16(P + 68), 0x0040);
    EXPECT_EQ(hm.ram16(P + 72), 0x00A5);
    EXPECT_TRUE(obj_is_free(hm, 4, 1));
}

}  // namespace
