// A boss phase and its zone clear run frame by frame under the kernel, as
// the zone-end code's subroutine in the timeline task's slot: how long the
// task stays at each point with and without frozen frames among them, the
// fight counter, the sounds in their order, and the task's end after the
// return.
#include <map>
#include <ostream>

#include "boss_phase_fixture.h"
#include "game/core/sounds.h"
#include "game/flow/obj_13DE92.h"
#include "game/flow/seg_13DAD4.h"
#include "game/flow/seg_13F5B8.h"
#include "tests/support/segment_scenario.h"

namespace {

using namespace boss_test;

constexpr uint32_t SLOT = 6;

enum : uint32_t {
    FIGHT = 0x13F65C,
    ZOOM = 0x13DC3A,
    BURST2 = 0x13DD58,
    BURST3 = 0x13DDA6,
};
constexpr uint32_t FIGHT_FRAMES = 30;

struct Point {
    uint32_t pc;
    uint32_t frames;  // parked there without frozen frames
    uint32_t frozen;  // frozen frames the test adds there
    bool counts_frozen;  // a frozen frame still counts
};

struct RunCase {
    const char* what;
    int16_t stage;
    bool freeze;
    std::vector<std::vector<uint8_t>> sounds;
};

void PrintTo(const RunCase& c, std::ostream* os) { *os << c.what; }


class BossScenario : public SegmentScenario, public testing::WithParamInterface<RunCase> {
protected:
    BossScenario() {
        rom_zone_clear(hm);
        yields_at({0x13F5FE, 0x13F65A, 0x13DBB8, 0x13DBF8, 0x13DBFA, 0x13DC38, 0x13DC9A, 0x13DCFC, 0x13DD56, 0x13DDA4,
                   0x13DDB0, 0x13DDEE});
        start_task(SLOT, BOSS_PHASE);
    }
};

TEST_P(BossScenario, EachPointLastsItsFramesAndTheTaskEndsAfterTheReturn) {
    const RunCase rc = GetParam();
    hm.put16(RAM_ZONE, 4);
    hm.put16(RAM_STAGE, uint16_t(rc.stage));
    const Point points[] = {
        {BOSS_PHASE_START_WOKEN, 60, 10, false},       {FIGHT, FIGHT_FRAMES, 7, true}, {ZONE_CLEAR_START_WOKEN, 5, 3, false},
        {ZONE_CLEAR_PICTURE_WAIT_2, 1, 0, false},   {ZONE_CLEAR_PICTURE_DRAW, 1, 0, false},     {ZOOM, 16, 4, true},
        {ZONE_CLEAR_BURST1_WOKEN, 40, 5, false},       {ZONE_CLEAR_RAMP_WOKEN, 24, 0, false},           {BURST2, 25, 6, true},
        {BURST3, 25, 2, true},        {ZONE_CLEAR_HOLD_WOKEN, 50, 1, false},           {ZONE_CLEAR_END_WOKEN, 60, 2, false},
    };
    std::map<uint32_t, uint32_t> frozen_left, parked;
    for (const Point& p : points) frozen_left[p.pc] = rc.freeze ? p.frozen : 0;
    uint8_t dpram_before[0x800];
    std::copy(std::begin(hm.sound.dpram), std::end(hm.sound.dpram), dpram_before);

    std::vector<ScenarioFrame> frames;
    uint32_t at = 0;  // where the task is parked before the coming frame
    uint16_t timer_at_zone_over = 0;
    const auto before = [&](uint32_t) {
        uint8_t flags = hm.ram8(RAM_GAME_FLAGS) & ~0x02;
        if (frozen_left[at] > 0) {
            frozen_left[at]--;
            flags |= 0x02;
        }
        // The game program ends the zone once the fight has run its frames.
        if (at == FIGHT && parked[FIGHT] == FIGHT_FRAMES) {
            flags |= 0x08;
            timer_at_zone_over = hm.ram16(RAM_ZONE_TIMER);
        }
        hm.put8(RAM_GAME_FLAGS, flags);
    };
    for (uint32_t f = 0; f < 2000; f++) {
        const ScenarioFrame rec = run(1, before).front();
        frames.push_back(rec);
        if (!(rec.active & 1u << SLOT)) break;
        at = rec.resume[SLOT];
        parked[at]++;
    }
    ASSERT_FALSE(frames.back().active & 1u << SLOT) << "the task ended after the zone clear";

    for (const Point& p : points) {
        const uint32_t want = p.frames + (rc.freeze && !p.counts_frozen ? p.frozen : 0);
        EXPECT_EQ(frames_at(frames, SLOT, p.pc), want) << hex(p.pc);
    }
    // The fight counter counted every frame at the fight point, frozen or not;
    // the last of them is counted in the frame that sees the zone over.
    EXPECT_EQ(timer_at_zone_over, FIGHT_FRAMES - 1);
    EXPECT_EQ(hm.ram16(RAM_ZONE_TIMER), FIGHT_FRAMES);
    EXPECT_EQ(row_declines(), 0u);

    EXPECT_EQ(sound_ring_messages(dpram_before, hm.sound.dpram), rc.sounds);
    EXPECT_EQ(hm.ram8(RAM_CLEAR_PHASE), 2);
    EXPECT_EQ(hm.ram8(RAM_PLAYER_FLAGS), rc.stage == 7 ? 0x84 : 0x04);
    EXPECT_EQ(GameObj::at(hm, obj_addr(3, 0)).handler(), boss_state(4));
    EXPECT_EQ(hm.ram32(PAL_ANIM_PTR), stream_a(rc.stage == 7 ? 4 : 2));
}

const std::vector<std::vector<uint8_t>> LAST_STAGE_SOUNDS = [] {
    auto s = played({SOUND_GROW, SOUND_FANFARE, SOUND_BOMB_BURST, SOUND_BOMB_BURST, SOUND_BOMB_BURST});
    s.push_back({4, 0x86, 49, 0});
    s.push_back({3, 0x82, 49});
    const auto end = played({SOUND_BOSS_CUE});
    s.insert(s.end(), end.begin(), end.end());
    return s;
}();

INSTANTIATE_TEST_SUITE_P(Runs, BossScenario,
                         testing::Values(RunCase{"plain", 3, false, played({SOUND_ZONE_CLEAR, SOUND_FANFARE,
                                                                            SOUND_EXPLOSION, SOUND_EXPLOSION,
                                                                            SOUND_BLAST, SOUND_EXPLOSION,
                                                                            SOUND_BOSS_CUE})},
                                         RunCase{"frozen at times", 3, true, played({SOUND_ZONE_CLEAR,
                                                                                     SOUND_FANFARE,
                                                                                     SOUND_EXPLOSION,
                                                                                     SOUND_EXPLOSION,
                                                                                     SOUND_BLAST,
                                                                                     SOUND_EXPLOSION,
                                                                                     SOUND_BOSS_CUE})},
                                         RunCase{"last stage", 7, true, LAST_STAGE_SOUNDS}),
                         [](const testing::TestParamInfo<RunCase>& i) {
                             std::string n = i.param.what;
                             for (char& ch : n)
                                 if (ch == ' ' || ch == ',') ch = '_';
                             return n;
                         });

}  // namespace
