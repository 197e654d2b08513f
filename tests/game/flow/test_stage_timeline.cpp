// The stage timeline over frames through its task rows: events due together,
// skipped and blocking times, the end event, a frozen game, full groups and
// the once-per-zone palette stream; and the zone timeline reset.
#include <algorithm>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "game/flow/stage_timeline.h"
#include "game/core/palette.h"
#include "game/core/ram.h"
#include "game/objects/objects_ram.h"
#include "native/tq_game_ram.h"
#include "native/tq_native_rules.h"
#include "native/tq_native_table.h"
#include "native/tq_wrappers.h"
#include "tests/support/game_kit.h"
#include "tests/support/game_records.h"
#include "tests/support/game_views.h"

namespace {

using namespace tq_test;

constexpr uint32_t LOOP_ROW = 0x13F2CC, STEP_ROW = 0x13F2D4;

struct Ev {
    uint16_t when;
    uint8_t item, kind;
};

class Timeline : public GameTest {
protected:
    Timeline() {
        pool_all_free(hm);
        hm.put32(RAM_TIMELINE_POS, 0);
        hm.put32(TL_SPEED, 0x00010000);
        hm.put16(TL_PREVIOUS, 0xFFFF);
        hm.put8(TL_FLAGS, 0xFF);
    }
    // Events from the RAM timeline's start; x and y reveal the index.
    void events(const std::vector<Ev>& evs) {
        for (uint32_t i = 0; i < evs.size(); i++) {
            const uint32_t e = TL_RAM_EVENTS + 8 * i;
            hm.put16(e, evs[i].when);
            hm.put16(e + 2, uint16_t(100 + i));
            hm.put16(e + 4, uint16_t(200 + i));
            hm.put8(e + 6, evs[i].item);
            hm.put8(e + 7, evs[i].kind);
        }
        hm.put32(RAM_TIMELINE_EVENT, TL_RAM_EVENTS);
    }
    RowResult frame(uint32_t row = LOOP_ROW) {
        native_regs_t regs = entry_regs();
        RowResult r = call_row(row, regs);
        EXPECT_TRUE(r.done());
        return r;
    }
    // Spawn records of the dispatchers in groups 5-6, in pool order.
    std::vector<uint32_t> dispatchers() const {
        std::vector<uint32_t> out;
        for (uint32_t g : {5u, 6u})
            for (uint32_t s = 0; s < OBJ_SLOTS; s++)
                if (!obj_is_free(hm, g, s)) {
                    const GameObj o = GameObj::at(hm, obj_addr(g, s));
                    EXPECT_EQ(o.handler(), DISP_STATE);
                    EXPECT_EQ(o.parent(), o.param());
                    out.push_back(o.param());
                }
        return out;
    }
    static uint32_t rec(uint32_t i) { return TL_RAM_EVENTS + 8 * i + 2; }
};

TEST_F(Timeline, EventsOfOneTimeSpawnTogetherAndTheEndWaitsForItsTime) {
    // Item 0x7F and kind 0x80: only bit 7 of the item byte marks the end.
    events({{2, 5, 3}, {2, 0x7F, 0x80}, {3, 0, 7}, {5, 0x80, 0}});
    frame();
    EXPECT_TRUE(dispatchers().empty());
    RowResult r = frame();
    EXPECT_EQ(r.regs.pc, TIMELINE_YIELD);
    EXPECT_EQ(dispatchers(), (std::vector<uint32_t>{rec(0), rec(1)}));
    frame();
    EXPECT_EQ(dispatchers().size(), 3u);
    EXPECT_EQ(hm.ram32(RAM_TIMELINE_EVENT), TL_RAM_EVENTS + 24);
    r = frame();  // whole part 4: the end event is not due yet
    EXPECT_EQ(r.regs.pc, TIMELINE_YIELD);
    r = frame();
    EXPECT_EQ(r.regs.pc, TIMELINE_END);
    EXPECT_EQ(r.regs.a[0], rec(3));
    EXPECT_EQ(hm.ram32(RAM_TIMELINE_EVENT), TL_RAM_EVENTS + 24) << "the cursor stays on the end event";
    EXPECT_EQ(hm.ram16(TL_PREVIOUS), 5);
    EXPECT_EQ(dispatchers().size(), 3u);
}

TEST_F(Timeline, AnEventAtATimeTheClockNeverShowsBlocksTheList) {
    struct Case {
        uint32_t speed;
        std::vector<Ev> evs;
    } cases[] = {
        {0x00010000, {{0, 0, 3}, {1, 0, 3}, {2, 0x80, 0}}},  // time 0 is gone after the first step
        {0x00020000, {{3, 0, 3}, {4, 0, 3}, {6, 0x80, 0}}},  // a speed of 2 skips time 3
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speed);
        pool_all_free(hm);
        hm.put32(RAM_TIMELINE_POS, 0);
        hm.put16(TL_PREVIOUS, 0xFFFF);
        hm.put32(TL_SPEED, c.speed);
        events(c.evs);
        for (int f = 0; f < 8; f++) EXPECT_EQ(frame().regs.pc, TIMELINE_YIELD) << f;
        EXPECT_TRUE(dispatchers().empty());
        EXPECT_EQ(hm.ram32(RAM_TIMELINE_EVENT), TL_RAM_EVENTS);
    }
}

TEST_F(Timeline, ASlowClockScansEachWholePartOnce) {
    hm.put32(TL_SPEED, 0x00004000);
    events({{1, 0, 3}, {2, 0x80, 0}});
    for (int f = 1; f <= 7; f++) {
        frame();
        EXPECT_EQ(dispatchers().size(), f >= 4 ? 1u : 0u) << f;
    }
    EXPECT_EQ(hm.ram32(RAM_TIMELINE_POS), 0x0001C000u);
    EXPECT_EQ(frame().regs.pc, TIMELINE_END);
}

TEST_F(Timeline, FrozenTheLoopRowWaitsAndTheStepRowStepsAnyway) {
    events({{1, 0, 3}, {2, 0, 3}, {9, 0x80, 0}});
    hm.put8(RAM_GAME_FLAGS, GAME_FLAG_FROZEN);
    RowResult r = frame();
    EXPECT_EQ(r.regs.pc, TIMELINE_YIELD);
    EXPECT_TRUE(r.ram.empty());
    r = frame(STEP_ROW);
    EXPECT_EQ(r.regs.pc, TIMELINE_YIELD);
    EXPECT_EQ(hm.ram32(RAM_TIMELINE_POS), 0x00010000u);
    EXPECT_EQ(dispatchers(), std::vector<uint32_t>{rec(0)});
    // Every other flag of the game leaves the loop stepping.
    hm.put8(RAM_GAME_FLAGS, 0xFD);
    r = frame();
    EXPECT_EQ(hm.ram32(RAM_TIMELINE_POS), 0x00020000u);
    EXPECT_EQ(dispatchers(), (std::vector<uint32_t>{rec(0), rec(1)}));
}

// Dispatchers go to group 5, to group 6 when 5 is full, and nowhere else.
TEST_F(Timeline, DispatchersTakeGroupFiveThenSix) {
    struct Case {
        std::vector<uint32_t> full;
        int group;  // of the new dispatcher, -1 none
    } cases[] = {{{}, 5}, {{6}, 5}, {{5}, 6}, {{5, 6}, -1}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.group);
        pool_all_free(hm);
        for (uint32_t g : k.full)
            for (uint32_t s = 0; s < OBJ_SLOTS; s++) obj_set_free(hm, g, s, false);
        hm.put32(RAM_TIMELINE_POS, 0);
        hm.put16(TL_PREVIOUS, 0xFFFF);
        events({{1, 0, 3}, {2, 0x80, 0}});
        EXPECT_EQ(frame().regs.pc, TIMELINE_YIELD);
        for (uint32_t g = 4; g <= 7; g++) {
            uint32_t busy = 0;
            for (uint32_t s = 0; s < OBJ_SLOTS; s++) busy += obj_is_free(hm, g, s) ? 0 : 1;
            const bool was_full = std::find(k.full.begin(), k.full.end(), g) != k.full.end();
            EXPECT_EQ(busy, was_full ? OBJ_SLOTS : int(g) == k.group ? 1u : 0u) << "group " << g;
        }
        EXPECT_EQ(hm.ram32(RAM_TIMELINE_EVENT), TL_RAM_EVENTS + 8) << "the event is consumed either way";
    }
}

TEST_F(Timeline, FullGroupsConsumeTheEventWithoutAnObject) {
    for (uint32_t g : {5u, 6u})
        for (uint32_t s = 0; s < OBJ_SLOTS; s++) obj_set_free(hm, g, s, false);
    events({{1, 0, 3}, {1, 0, 5}, {2, 0x80, 0}});
    EXPECT_EQ(frame().regs.pc, TIMELINE_YIELD);
    EXPECT_EQ(hm.ram32(RAM_TIMELINE_EVENT), TL_RAM_EVENTS + 16);
    EXPECT_EQ(frame().regs.pc, TIMELINE_END);

    // The plain form's counter counts the events consumed, objects or not,
    // and not the end event.
    hm.put32(RAM_TIMELINE_POS, 0);
    hm.put16(TL_PREVIOUS, 0xFFFF);
    hm.put32(RAM_TIMELINE_EVENT, TL_RAM_EVENTS);
    uint32_t consumed = 7;
    EXPECT_EQ(StageTimeline_Step(&ctx, &consumed), 0);
    EXPECT_EQ(consumed, 9u);
    EXPECT_EQ(StageTimeline_Step(&ctx, &consumed), 1);
    EXPECT_EQ(consumed, 9u);
}

TEST_F(Timeline, StreamOneOfListAStartsOnceWhenTheZonesStreamHasRunOut) {
    hm.poke_rom32(PAL_BANK_TABLE_A + 8, 0x1B0300);
    hm.poke_rom32(PAL_BANK_TABLE_A + 12, 0x00000009);
    events({{50, 0x80, 0}});
    hm.put8(TL_FLAGS, 0);
    hm.put16(PAL_ANIM_LEFT, 3);
    hm.put16(PAL_ANIM_SELECT, 7);
    frame();
    EXPECT_EQ(hm.ram8(TL_FLAGS), 0) << "the zone's stream is still running";
    EXPECT_EQ(hm.ram16(PAL_ANIM_SELECT), 7);
    hm.put16(PAL_ANIM_LEFT, 0xFFFF);
    frame();
    EXPECT_EQ(hm.ram8(TL_FLAGS), 0xFF);
    EXPECT_EQ(hm.ram16(PAL_ANIM_LEFT), 10);
    EXPECT_EQ(hm.ram32(PAL_ANIM_PTR), 0x1B0300u);
    EXPECT_EQ(hm.ram16(PAL_ANIM_SELECT), 0);
    hm.put16(PAL_ANIM_LEFT, 0);
    hm.put16(PAL_ANIM_SELECT, 7);
    frame();
    EXPECT_EQ(hm.ram16(PAL_ANIM_LEFT), 0) << "once per zone";
    EXPECT_EQ(hm.ram16(PAL_ANIM_SELECT), 7);
}

// The zone's own stream has run out when its count word is 0 or negative as a
// signed word; stream 1 of list A then starts only when its frame count long is positive.
TEST_F(Timeline, StreamOneStartsOnASignedCountOfAtMostZero) {
    hm.poke_rom32(PAL_BANK_TABLE_A + 8, 0x1B0300);
    struct Case {
        uint16_t count;
        uint32_t frames;
        bool started;       // the flag is set and the mode cleared
        uint16_t count_after;  // 0x402218 afterwards
    } cases[] = {
        {1, 9, false, 1},
        {0x7FFF, 9, false, 0x7FFF},
        {0, 9, true, 10},
        {0x8000, 9, true, 10},
        {0, 0x00012345, true, 0x2346},  // the low word of the long, plus one
        {0, 1, true, 2},
        {0, 0, true, 0},                // no frames: the pointer and count stay
        {0xFFFF, 0x80000000, true, 0xFFFF},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(hex(k.count) + " " + hex(k.frames));
        hm.poke_rom32(PAL_BANK_TABLE_A + 12, k.frames);
        events({{50, 0x80, 0}});
        hm.put8(TL_FLAGS, 0);
        hm.put16(PAL_ANIM_LEFT, k.count);
        hm.put16(PAL_ANIM_SELECT, 7);
        hm.put32(PAL_ANIM_PTR, 0x00123456);
        frame();
        EXPECT_EQ(hm.ram8(TL_FLAGS), k.started ? 0xFF : 0);
        EXPECT_EQ(hm.ram16(PAL_ANIM_SELECT), k.started ? 0 : 7);
        EXPECT_EQ(hm.ram16(PAL_ANIM_LEFT), k.count_after);
        EXPECT_EQ(hm.ram32(PAL_ANIM_PTR), k.count_after != k.count ? 0x1B0300u : 0x00123456u);
    }
}

// Only bit 7 of the item byte ends the list, and what lies behind the end is
// not counted toward the cap.
TEST_F(Timeline, ARunawayListOfOneTimeDeclinesBeforeAnyWrite) {
    struct Case {
        uint32_t due;  // events due at time 1 before the end, if any
        bool end;      // an end event at time 1 follows, then one more event at time 1
        bool declines;
    } cases[] = {{TL_MAX_DUE + 1, false, true}, {TL_MAX_DUE, true, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.due);
        pool_all_free(hm);
        hm.put32(RAM_TIMELINE_POS, 0);
        hm.put16(TL_PREVIOUS, 0xFFFF);
        std::vector<Ev> evs(k.due, Ev{1, 0x7F, 3});
        if (k.end) {
            evs.push_back({1, 0x80, 0});
            evs.push_back({1, 0x7F, 3});
        }
        events(evs);
        hm.put8(TL_FLAGS, 0);
        const RowResult r = call_row(STEP_ROW, entry_regs());
        if (k.declines) {
            EXPECT_TRUE(declined_clean(r));
        } else {
            ASSERT_TRUE(r.done());
            EXPECT_EQ(r.regs.pc, TIMELINE_END);
            EXPECT_EQ(hm.ram32(RAM_TIMELINE_EVENT), TL_RAM_EVENTS + 8 * k.due);
        }
    }
}

TEST_F(Timeline, TheZoneResetPointsAtTheZonesListAndFreesGroupsThreeAndFour) {
    fill_rom_pattern(hm, 0x13F000, 0x13FFFF);
    hm.poke_rom32(TL_ROM_LISTS + 4 * 6, 0x150000);
    hm.put16(RAM_ZONE, 6);
    hm.put32(RAM_TIMELINE_POS, 0x00123456);
    hm.put32(TL_SPEED, 0x00030000);
    hm.put8(RAM_SYS_FLAGS, 0xFF);
    hm.put8(RAM_PLAYER_FLAGS, 0xFF);
    obj_set_free(hm, 3, 4, false);
    obj_set_free(hm, 4, 31, false);
    obj_set_free(hm, 5, 0, false);
    const StackCall stack;
    const RowResult r = call_row(0x13F25C, stack);
    ASSERT_TRUE(r.done());
    EXPECT_TRUE(returned_to_caller(hm, r, stack));
    EXPECT_TRUE(same_regs(r.regs, returned_regs(stack)));
    EXPECT_EQ(hm.ram32(RAM_TIMELINE_EVENT), 0x150000u);
    EXPECT_EQ(hm.ram32(RAM_TIMELINE_POS), 0u);
    EXPECT_EQ(hm.ram32(TL_SPEED), 0x00010000u);
    EXPECT_EQ(hm.ram16(TL_PREVIOUS), 0xFFFF);
    EXPECT_EQ(hm.ram8(TL_FLAGS), 0);
    EXPECT_EQ(hm.ram8(RAM_SYS_FLAGS), 0xE7);
    EXPECT_EQ(hm.ram8(RAM_PLAYER_FLAGS), 0x7B);
    EXPECT_TRUE(obj_is_free(hm, 3, 4));
    EXPECT_TRUE(obj_is_free(hm, 4, 31));
    EXPECT_FALSE(obj_is_free(hm, 5, 0));
    EXPECT_EQ(below_entry_a7(hm, stack, 4), (std::vector<uint8_t>{0, 3, 0, 2})) << "the pushed group words";
}

TEST(TimelineRows, TheSevenRowsAreSubsystemSixRowsOfTheirRules) {
    const tq_native_table_t* t = tq_native_program_table();
    ASSERT_NE(t, nullptr);
    const struct {
        uint32_t addr, kind;
    } rows[] = {{0x13F2B6, NATIVE_KIND_PC}, {0x13F2C6, NATIVE_KIND_PC}, {0x13F2CC, NATIVE_KIND_PC}, {0x13F2D4, NATIVE_KIND_PC},
                {0x13F428, NATIVE_KIND_RTS}, {0x13CACE, NATIVE_KIND_RTS}, {0x13F25C, NATIVE_KIND_RTS}};
    for (const auto& row : rows) {
        SCOPED_TRACE(hex(row.addr));
        const auto it =
            std::find_if(t->rows.begin(), t->rows.end(), [&](const native_entry_t& e) { return e.addr == row.addr; });
        ASSERT_NE(it, t->rows.end());
        EXPECT_EQ(it->kind, row.kind);
        EXPECT_EQ(t->subsystem[size_t(it - t->rows.begin())], 6u);
        EXPECT_EQ(tq_native_rule_fault(*it), nullptr);
    }
}

}  // namespace
