// The core boss through its rows: the start and set-up, the core frame with
// its phase script, movement report, events, hit flash and hit-point marks,
// the end, and the nine flash states; and the rows of the scripted bosses in
// the program's table.
#include <string>
#include <vector>

#include "game/bosses/scripted/obj_1897AA.h"
#include "game/bosses/scripted/script_boss.h"
#include "game/core/list_script.h"
#include "game/core/ram.h"
#include "game/core/sounds.h"
#include "game/flow/obj_118CF6.h"
#include "tests/game/bosses/script_boss_fixture.h"
#include "tests/support/game_views.h"

namespace {

using namespace tq_test;

constexpr uint32_t START = 0x1897AA;
constexpr uint32_t FLASH_STATES[9] = {0x189C7C, 0x189D20, 0x189E6A, 0x189EDC, 0x18A01E,
                                      0x18A0C2, 0x18A20C, 0x18A27E, 0x18A4CA};

constexpr uint32_t PHASE_TABLE_PTR = 0x189756;
constexpr uint32_t PHASE_SCRIPTED = 0x18A632, PHASE_SCRIPT = 0x18A684;
constexpr uint32_t PHASES = 0x1C0000;  // the fixture's phase table: phase 3 is the scripted one

// List-script steps the core's script uses here.

constexpr uint32_t ROM_SOURCE = 0x1D0000;  // the nine palette sources, 0x100 apart

constexpr uint32_t C = obj_addr(2, 0);

class Core : public ScriptBossTest {
protected:
    Core() {
        hm.poke_rom32(PHASE_TABLE_PTR, PHASES);
        hm.poke_rom16(CORE_BOSS_ROM_FIRST_PHASE, 3);
        for (uint32_t i = 0; i < 6; i++) hm.poke_rom32(PHASES + 4 * i, 0x111100 + 0x10 * i);
        hm.poke_rom32(PHASES + 4 * 3, PHASE_SCRIPTED);
        for (uint32_t i = 0; i < 9; i++) hm.poke_rom32(CORE_BOSS_ROM_PALETTES + 4 * i, ROM_SOURCE + 0x100 * i);
    }
    // The core in its scripted phase, the phase started and its script
    // holding, at anchor x 100, with a mark at 50.0 and steps of 5.0.
    void core(int32_t hp = fixed(50)) {
        pool_all_free(hm);
        ListScript(hm, PHASE_SCRIPT).op(SCRIPT_OP_WAIT, ListScript::FOREVER);
        GameObj o = GameObj{}.handler(CORE_BOSS_STATE_CORE).hp(hp).world_x(fixed(100)).world_y(fixed(60)).script(PHASE_SCRIPT).aux(0);
        o.script_timer(ListScript::FOREVER);
        o.put<uint32_t>(SBO_PHASE_TABLE, PHASES);
        put_obj(hm, 2, 0, o);
        ScriptBossBlock::after_reset()
            .phase(3)
            .flags(SB_FLAG_PHASE_STARTED)
            .hp_mark_a(fixed(50))
            .hp_step(fixed(5))
            .event_req(SB_EVENT_NONE)
            .place(hm);
    }
    RowResult frame() { return run_obj(CORE_BOSS_STATE_CORE, C); }
};

// ---- start and set-up ---------------------------------------------------------------

TEST_F(Core, StartsAfterTenFramesOfWaiting) {
    put_obj(hm, 2, 0, GameObj{}.handler(START));
    const Lifecycle life = run_life(C, 11);
    std::vector<uint32_t> want = {START};
    want.insert(want.end(), 10, CORE_BOSS_STATE_SET_UP);
    EXPECT_EQ(life.states(), want);
    EXPECT_EQ(life.last_state, CORE_BOSS_STATE_CORE);
    // Waiting writes nothing but the count.
    EXPECT_TRUE(writes_only(life.frames[1].result, {{C + 6, C + 7}}));
    EXPECT_EQ(life.frames[1].after.timer(), 9);
}

TEST_F(Core, SetUpFillsTheBlockPalettesAndLineRamAndSpawnsThePartAndFades) {
    hm.put16(RAM_ZONE, 2);
    hm.put16(RAM_LINE_OFFSET, 0x30);
    hm.put32(RAM_RNG_SEED, 0x13572468);
    for (uint32_t i = 0; i < 240; i++) hm.put16(0x62B230 + 2 * i, uint16_t(0x8000 | 0x1111 * (i % 4) | i));
    for (const uint32_t t : {0x627630u, 0x626030u, 0x626230u}) hm.put16(t + 2 * 232, 0x1234);
    GameObj o = GameObj{}.handler(CORE_BOSS_STATE_SET_UP).timer(1).aux(0x80).coll_flags(0xFF);
    o.put<uint16_t>(SBO_LAST_PATTERN, 7);
    put_obj(hm, 2, 0, o);
    ScriptBossBlock::after_reset().move_bits(0xFF).flags(0xFF).ctl_bits(0x80).place(hm);
    hm.put8(SB_BLOCK + 0x7D, 0xFF);

    ASSERT_TRUE(run_obj(CORE_BOSS_STATE_SET_UP, C).done());
    const GameObj after = obj(C);
    EXPECT_EQ(after.handler(), CORE_BOSS_STATE_CORE);
    EXPECT_EQ(after.get<uint32_t>(SBO_PHASE_TABLE), PHASES);
    EXPECT_EQ(after.get<uint16_t>(SBO_LAST_PATTERN), 0);
    EXPECT_EQ(after.coll_flags(), 16);  // the reset's
    EXPECT_EQ(after.aux(), 0);

    const ScriptBossBlock b = block();
    EXPECT_EQ(b.phase(), 3);
    EXPECT_EQ(b.flags(), 0);
    EXPECT_EQ(b.event_req(), SB_EVENT_INTRO);
    EXPECT_EQ(b.ctl_bits(), SB_CTL_EVENT);
    EXPECT_EQ(hm.ram16(SB_MOVE_BITS), 0);
    EXPECT_EQ(b.pct_shot1(), 60);
    EXPECT_EQ(b.pct_shot2(), 70);
    EXPECT_EQ(b.pct_contact(), 100);
    EXPECT_EQ(b.burst_param(), 0x4020);
    EXPECT_EQ(b.clear_param(), 16);
    EXPECT_EQ(b.rng2_seed(), 0x13572468u);

    // The reset's eight boss palettes, the core's nine, and one more.
    const std::vector<PalUpload> up = pal_uploads(hm);
    ASSERT_EQ(up.size(), 18u);
    const uint16_t offsets[9] = {0x7480, 0x7400, 0x7E00, 0x7E80, 0x7F00, 0x5D00, 0x1980, 0x7D00, 0x1A00};
    for (uint32_t i = 0; i < 8; i++) EXPECT_EQ(up[i], (PalUpload{32, 0x17B4AC + 64 * i, uint16_t(0x6800 + 128 * i)}));
    for (uint32_t i = 0; i < 9; i++) EXPECT_EQ(up[8 + i], (PalUpload{32, ROM_SOURCE + 0x100 * i, offsets[i]})) << i;
    EXPECT_EQ(up[17], (PalUpload{32, 0x01A880, 0x5780}));

    // 232 lines of each table, past the line offset.
    for (uint32_t i = 0; i < 232; i++) {
        const uint16_t was = uint16_t(0x8000 | 0x1111 * (i % 4) | i);
        ASSERT_EQ(hm.ram16(0x62B230 + 2 * i), uint16_t((was & 0x3FFF) | 0x4000)) << i;
        ASSERT_EQ(hm.ram16(0x627630 + 2 * i), 0xDDD9) << i;
        ASSERT_EQ(hm.ram16(0x626030 + 2 * i), 0x02BF) << i;
        ASSERT_EQ(hm.ram16(0x626230 + 2 * i), 0xBBBB) << i;
    }
    EXPECT_EQ(hm.ram16(0x62B230 + 2 * 232), uint16_t(0x8000 | 0x1111 * 0 | 232));
    for (const uint32_t t : {0x627630u, 0x626030u, 0x626230u}) EXPECT_EQ(hm.ram16(t + 2 * 232), 0x1234);
    EXPECT_EQ(hm.ram16(0x62762E), 0);

    EXPECT_EQ(live(3, 2, STATE_PLAYFIELD_PART), std::vector<uint32_t>{obj_addr(3, 0)});
    EXPECT_EQ(b.core_part(), obj_addr(3, 0));
    EXPECT_EQ(obj(obj_addr(3, 0)).parent(), C);
    EXPECT_EQ(obj(obj_addr(3, 0)).param(), 0u);
    const std::vector<uint32_t> fades = live(3, 2, FADE_STATE_START_B);
    ASSERT_EQ(fades.size(), 3u);
    const uint32_t records[3] = {0x18C3E8, 0x18C3F6, 0x18C404};
    for (uint32_t i = 0; i < 3; i++) EXPECT_EQ(obj(fades[i]).param(), records[i]);
}

// With groups 3 and 4 full the part's address is the failed spawn's value,
// which every later use of it leaves harmless.
TEST_F(Core, SetUpWithoutRoomKeepsTheFailedSpawnAsThePart) {
    put_obj(hm, 2, 0, GameObj{}.handler(CORE_BOSS_STATE_SET_UP).timer(1));
    fill_group(3);
    fill_group(4);
    ASSERT_TRUE(run_obj(CORE_BOSS_STATE_SET_UP, C).done());
    EXPECT_EQ(block().core_part(), 0xFFFFFFFFu);
    EXPECT_TRUE(group_empty(5));
    EXPECT_EQ(obj(C).handler(), CORE_BOSS_STATE_CORE);

    // With group 3 full the part and the fades go on into group 4.
    pool_all_free(hm);
    put_obj(hm, 2, 0, GameObj{}.handler(CORE_BOSS_STATE_SET_UP).timer(1));
    fill_group(3);
    ASSERT_TRUE(run_obj(CORE_BOSS_STATE_SET_UP, C).done());
    EXPECT_EQ(block().core_part(), obj_addr(4, 0));
    EXPECT_EQ(live(4, 1, STATE_PLAYFIELD_PART), std::vector<uint32_t>{obj_addr(4, 0)});
    EXPECT_EQ(live(4, 1, FADE_STATE_START_B).size(), 3u);
}

// ---- the core frame -----------------------------------------------------------------

TEST_F(Core, ThePhaseScriptStartsRunsAndEndsInPhaseTwo) {
    core();
    ListScript(hm, PHASE_SCRIPT).op(SCRIPT_OP_SET_POS, 2, 120, 70).end();
    ScriptBossBlock::at(hm).flags(0).flags_ext(0x44).place(hm);
    hm.put16(C + 74, 5);
    ASSERT_TRUE(frame().done());
    EXPECT_EQ(obj(C).script(), PHASE_SCRIPT);
    EXPECT_EQ(obj(C).script_timer(), 1);
    EXPECT_EQ(obj(C).loop_count(), 0);
    EXPECT_EQ(obj(C).world_pixel_x(), 120);
    EXPECT_EQ(block().flags(), SB_FLAG_PHASE_STARTED);
    EXPECT_EQ(block().flags_ext(), 0x44);
    EXPECT_EQ(block().ctl_bits(), SB_CTL_SCRIPTED);
    EXPECT_EQ(block().phase(), 3);

    ASSERT_TRUE(frame().done());
    EXPECT_EQ(obj(C).script(), 0xFFFFFFFFu);
    EXPECT_EQ(block().phase(), 2);
    EXPECT_EQ(block().flags(), 0);
    EXPECT_EQ(block().ctl_bits(), 0);

    // Phase 2 of this table is not the scripted handler: the next frame is the 68k code's.
    EXPECT_TRUE(declined_clean(frame()));
}

TEST_F(Core, ReportsWhichWayTheAnchorMovedAsSignedWords) {
    struct Case {
        int16_t from, to;
        uint8_t bits_before, bits_after;
    } cases[] = {
        {100, 101, 0x00, SB_MOVED_RIGHT}, {100, 99, 0x00, SB_MOVED_LEFT},
        {100, 100, SB_MOVED_LEFT | SB_MOVED_RIGHT | SB_PART_DESTROYED | 0x01, SB_PART_DESTROYED | 0x01},
        {-1, 2, SB_MOVED_LEFT, SB_MOVED_RIGHT},  // across 0: a signed comparison
        {2, -3, 0x00, SB_MOVED_LEFT},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.from << " -> " << k.to);
        core();
        ListScript(hm, PHASE_SCRIPT).op(SCRIPT_OP_SET_POS, ListScript::FOREVER, uint16_t(k.to), 60);
        hm.put16(C + 80, uint16_t(k.from));
        hm.put8(SB_MOVE_BITS, k.bits_before);
        ASSERT_TRUE(frame().done());
        EXPECT_EQ(block().prev_anchor_x(), k.from);
        EXPECT_EQ(block().move_bits(), k.bits_after);
    }
}

TEST_F(Core, AHitFlashesOneFrameAndTheFrameAfterShowsTheAlternativeColour) {
    struct Case {
        uint8_t colour, hit_by, want;
    } cases[] = {
        {0x00, 0, 0x00}, {0x00, 1, 0x21}, {0x05, 2, 0x21},
        {0x21, 1, 0x05},  // hit again on the frame after a flash: no second flash frame
        {0x21, 0, 0x05}, {0x05, 0, 0x00},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << int(k.colour) << "/" << int(k.hit_by));
        core();
        hm.put8(SB_FLASH_COLOUR, 0x21);
        hm.put8(SB_ALT_COLOUR, 0x05);
        hm.put8(SB_BODY_COLOUR, 0x77);
        hm.put8(C + 29, k.colour);
        hm.put8(C + 53, k.hit_by);
        ASSERT_TRUE(frame().done());
        EXPECT_EQ(obj(C).colour(), k.want);
        EXPECT_EQ(obj(C).hit_by(), 0);
        EXPECT_EQ(block().body_colour(), k.want);
    }
}

TEST_F(Core, TheMarkComesDownOneStepAFrameWhileTheHitPointsAreBelowIt) {
    core(fixed(50) - fixed(12) - fixed(0, 0x8000));  // 2.5 steps of 5.0 below the mark
    const int32_t marks[] = {fixed(45), fixed(40), fixed(35), fixed(35)};
    for (uint32_t f = 0; f < 4; f++) {
        SCOPED_TRACE(f);
        ASSERT_TRUE(frame().done());
        EXPECT_EQ(block().hp(), fixed(37, 0x8000));
        EXPECT_EQ(block().hp_mark_a(), marks[f]);
        EXPECT_EQ(block().flags() & SB_FLAG_MARK_LOWERED, f < 3 ? SB_FLAG_MARK_LOWERED : 0);
    }
    // A mark equal to the hit points stays.
    hm.put32(C + 36, uint32_t(fixed(35)));
    ASSERT_TRUE(frame().done());
    EXPECT_EQ(block().hp_mark_a(), fixed(35));
    EXPECT_EQ(block().flags() & SB_FLAG_MARK_LOWERED, 0);
    // The comparison is signed: hit points below 0 are below any mark.
    hm.put32(C + 36, uint32_t(-fixed(1)));
    ASSERT_TRUE(frame().done());
    EXPECT_EQ(block().hp_mark_a(), fixed(30));
    EXPECT_EQ(block().flags() & SB_FLAG_MARK_LOWERED, SB_FLAG_MARK_LOWERED);
}

TEST_F(Core, PhaseMinusOneOnlyCopiesTheHitPointsAndSpawnsTheEndObject) {
    core(fixed(3));
    hm.put16(SB_PHASE, 0xFFFF);
    hm.put8(SB_FLAGS, SB_FLAG_DEFEAT_REPORTED);
    hm.put8(C + 53, 1);
    const RowResult r = frame();
    ASSERT_TRUE(r.done());
    EXPECT_EQ(block().hp(), fixed(3));
    EXPECT_EQ(obj(C).handler(), CORE_BOSS_STATE_END);
    EXPECT_EQ(obj(C).timer(), 1);
    EXPECT_EQ(live(0, 1, STATE_END_OBJECT), std::vector<uint32_t>{obj_addr(0, 0)});
    EXPECT_EQ(obj(obj_addr(0, 0)).parent(), C);
    EXPECT_EQ(obj(obj_addr(0, 0)).param(), 0u);
    EXPECT_TRUE(writes_only(r, {{SB_HP, SB_HP + 3},
                                {C, C + 7},
                                {obj_addr(0, 0), obj_addr(0, 0) + 15},
                                {OBJ_FREE_BITS, OBJ_FREE_BITS + 3}}));

    const Lifecycle life = run_life(C, 3);
    EXPECT_EQ(life.states(), std::vector<uint32_t>{CORE_BOSS_STATE_END});
    EXPECT_EQ(life.end, LifecycleEnd::freed);

    // The end state counts its wait down first and frees the core at 0 or
    // below: 0x8000 goes down to 0x7FFF and waits.
    struct Wait {
        uint16_t timer;
        bool freed;
    } waits[] = {{2, false}, {1, true}, {0, true}, {0xFFF0, true}, {0x8000, false}};
    for (const Wait& w : waits) {
        SCOPED_TRACE(hex(w.timer));
        core();
        hm.put32(C, CORE_BOSS_STATE_END);
        hm.put16(C + 6, w.timer);
        ASSERT_TRUE(run_obj(CORE_BOSS_STATE_END, C).done());
        EXPECT_EQ(obj_is_free(hm, 2, 0), w.freed);
        if (!w.freed) {
            EXPECT_EQ(obj(C).timer(), uint16_t(w.timer - 1));
            EXPECT_EQ(obj(C).handler(), CORE_BOSS_STATE_END);
        }
    }

    // The end object goes into group 0 or nowhere.
    core();
    hm.put16(SB_PHASE, 0xFFFF);
    fill_group(0);
    ASSERT_TRUE(frame().done());
    EXPECT_EQ(obj(C).handler(), CORE_BOSS_STATE_END);
    EXPECT_TRUE(group_empty(1));
}

TEST_F(Core, EventRequestsTheIntroNothingOrAValueTheCoreLeavesToTheGame) {
    // None: the bit is cleared and the frame goes on to the flash.
    core();
    hm.put8(SB_CTL_BITS, SB_CTL_EVENT | SB_CTL_FIRE_B);
    hm.put8(C + 53, 1);
    ASSERT_TRUE(frame().done());
    EXPECT_EQ(block().ctl_bits(), SB_CTL_FIRE_B);
    EXPECT_EQ(obj(C).handler(), CORE_BOSS_STATE_CORE);
    EXPECT_EQ(obj(C).colour(), 2);

    // The intro: a relay on the core, then the intro chain in two frames; no flash, no mark.
    core(fixed(10));
    hm.put8(SB_CTL_BITS, SB_CTL_EVENT);
    hm.put16(SB_EVENT_REQ, uint16_t(SB_EVENT_INTRO));
    hm.put8(C + 29, 9);
    hm.put8(C + 30, 0x5A);
    hm.put8(C + 53, 1);
    ASSERT_TRUE(frame().done());
    EXPECT_EQ(obj(C).colour(), 0);
    EXPECT_EQ(obj(C).zoom_y(), 0x5A);
    EXPECT_EQ(obj(C).hit_by(), 1);
    EXPECT_EQ(block().event_req(), 0);
    EXPECT_EQ(block().ctl_bits(), 0);
    EXPECT_EQ(block().hp_mark_a(), fixed(50));
    EXPECT_EQ(obj(C).handler(), CORE_BOSS_STATE_INTRO);
    EXPECT_EQ(obj(C).timer(), 2);
    EXPECT_EQ(live(3, 2, STATE_ESCORT_RELAY), std::vector<uint32_t>{obj_addr(3, 0)});
    EXPECT_EQ(obj(obj_addr(3, 0)).parent(), C);
    EXPECT_EQ(obj(obj_addr(3, 0)).param(), 0u);

    // The relay goes into groups 3-4 or nowhere; the intro starts all the same.
    for (const uint32_t full : {1u, 2u}) {
        SCOPED_TRACE(full);
        core();
        hm.put8(SB_CTL_BITS, SB_CTL_EVENT);
        hm.put16(SB_EVENT_REQ, uint16_t(SB_EVENT_INTRO));
        for (uint32_t g = 3; g < 3 + full; g++) fill_group(g);
        ASSERT_TRUE(frame().done());
        EXPECT_EQ(obj(C).handler(), CORE_BOSS_STATE_INTRO);
        EXPECT_EQ(live(4, 1, STATE_ESCORT_RELAY).size(), full == 1 ? 1u : 0u);
        EXPECT_TRUE(group_empty(5));
    }

    for (const int16_t req : {0, 5, -2}) {
        SCOPED_TRACE(req);
        core();
        hm.put8(SB_CTL_BITS, SB_CTL_EVENT);
        hm.put16(SB_EVENT_REQ, uint16_t(req));
        EXPECT_TRUE(declined_clean(frame()));
    }
}

// The script can raise the event bit through its attack-bit step (bit 14 of
// the word is ctl_bits bit 1): an event the core leaves to the game then
// declines the frame before the sound the script asked for goes out.
TEST_F(Core, AnEventTheScriptRaisesIsJudgedBeforeTheScriptsSound) {
    for (const int16_t req : {int16_t(0), SB_EVENT_NONE}) {
        SCOPED_TRACE(req);
        core();
        ListScript(hm, PHASE_SCRIPT)
            .op(SCRIPT_OP_SOUND, 0, 22, 0xFFFF)
            .op(SCRIPT_OP_ATTACK_BITS_SET, 0, 14, 0xFFFF)
            .op(SCRIPT_OP_WAIT, ListScript::FOREVER);
        hm.put16(C + 72, 0);
        hm.put16(SB_EVENT_REQ, uint16_t(req));
        const RowResult r = frame();
        if (req == 0) {
            EXPECT_TRUE(declined_clean(r));
            continue;
        }
        ASSERT_TRUE(r.done());
        EXPECT_EQ(played(r), std::vector<uint8_t>{SOUND_EXPLOSION});
        EXPECT_EQ(block().ctl_bits(), 0);  // raised by the script, answered the same frame
    }
}

// A pending event the core leaves to the game is judged after the script:
// a script that clears the bit (bit 14 of the word, as above) in the same
// frame lets the frame run natively, sound and all.
TEST_F(Core, AnEventTheScriptClearsTheSameFrameIsNoLongerPending) {
    for (const bool clears : {true, false}) {
        SCOPED_TRACE(clears);
        core();
        ListScript script(hm, PHASE_SCRIPT);
        script.op(SCRIPT_OP_SOUND, 0, 22, 0xFFFF);
        if (clears) script.op(SCRIPT_OP_ATTACK_BITS_CLEAR, 0, 14, 0xFFFF);
        script.op(SCRIPT_OP_WAIT, ListScript::FOREVER);
        hm.put16(C + 72, 0);
        hm.put8(SB_CTL_BITS, SB_CTL_EVENT);
        hm.put16(SB_EVENT_REQ, 5);
        hm.put8(C + 53, 1);
        const RowResult r = frame();
        if (!clears) {
            EXPECT_TRUE(declined_clean(r));
            continue;
        }
        ASSERT_TRUE(r.done());
        EXPECT_EQ(played(r), std::vector<uint8_t>{SOUND_EXPLOSION});
        EXPECT_EQ(block().ctl_bits(), 0);
        EXPECT_EQ(block().event_req(), 5) << "read only when the bit is still set";
        EXPECT_EQ(obj(C).colour(), 2) << "the frame went on to the flash";
    }
}

TEST_F(Core, OtherPhaseHandlersAndUnknownStepsDeclineBeforeAnySpawn) {
    core();
    hm.put16(SB_PHASE, 1);
    hm.put8(SB_FLAGS, SB_FLAG_PHASE_STARTED | SB_FLAG_DEFEAT_REPORTED);
    hm.put8(RAM_BOMB_STATE, 0x02);
    EXPECT_TRUE(declined_clean(frame()));

    core();
    ListScript(hm, PHASE_SCRIPT).op(0x123456, 5);
    EXPECT_TRUE(declined_clean(frame()));
}

TEST_F(Core, ReportsTheDefeatAndReactsToTheVortexOnce) {
    core();
    hm.put8(SB_FLAGS, SB_FLAG_PHASE_STARTED | SB_FLAG_DEFEAT_REPORTED);
    hm.put8(SB_FLAGS_EXT, 0x64);
    hm.put8(RAM_BOMB_STATE, 0x02);
    ASSERT_TRUE(frame().done());
    EXPECT_EQ(block().flags(), SB_FLAG_PHASE_STARTED);
    EXPECT_EQ(block().flags_ext(), 0x64);
    const std::vector<uint32_t> movers = live(0, 1, STATE_POST_DEFEAT);
    ASSERT_EQ(movers.size(), 1u);
    EXPECT_EQ(obj(movers[0]).param(), 0x17AD9Cu);
    const std::vector<uint32_t> reactions = live(3, 2, STATE_VORTEX_REACTION);
    ASSERT_EQ(reactions, std::vector<uint32_t>{obj_addr(3, 0)});
    EXPECT_EQ(obj(reactions[0]).param(), 128u);
    EXPECT_EQ(obj(reactions[0]).parent(), C);
    EXPECT_EQ(obj(C).aux(), 0x80);

    ASSERT_TRUE(frame().done());
    EXPECT_EQ(live(3, 2, STATE_VORTEX_REACTION).size(), 1u);
    EXPECT_EQ(live(0, 1, STATE_POST_DEFEAT).size(), 1u);

    // Groups 3 and 4 are where the reaction may go; with both full it is
    // not spawned, and the core does not ask again.
    for (const uint32_t full : {1u, 2u}) {
        SCOPED_TRACE(full);
        core();
        hm.put8(RAM_BOMB_STATE, 0x02);
        for (uint32_t g = 3; g < 3 + full; g++) fill_group(g);
        ASSERT_TRUE(frame().done());
        EXPECT_EQ(live(4, 1, STATE_VORTEX_REACTION).size(), full == 1 ? 1u : 0u);
        EXPECT_TRUE(group_empty(5));
        EXPECT_EQ(obj(C).aux(), 0x80);
    }
}

// ---- flash states ---------------------------------------------------------------------

TEST_F(Core, EachFlashStateKeepsFlashingAndMarkingAndReArmsItselfUntilItsWaitRunsOut) {
    for (const uint32_t state : FLASH_STATES) {
        SCOPED_TRACE(hex(state));
        core(fixed(44));
        hm.put32(C, 0x00ABCDEF);  // whatever +0 holds, the state re-arms its own address
        hm.put16(C + 6, 2);
        hm.put8(C + 53, 1);
        hm.put8(SB_FLASH_COLOUR, 0x21);
        ASSERT_TRUE(run_obj(state, C).done());
        EXPECT_EQ(obj(C).handler(), state);
        EXPECT_EQ(obj(C).timer(), 1);
        EXPECT_EQ(obj(C).colour(), 0x21);
        EXPECT_EQ(block().body_colour(), 0x21);
        EXPECT_EQ(block().hp_mark_a(), fixed(45));
        EXPECT_EQ(block().flags() & SB_FLAG_MARK_LOWERED, SB_FLAG_MARK_LOWERED);

        ASSERT_TRUE(run_obj(state, C).done());
        EXPECT_EQ(obj(C).handler(), CORE_BOSS_STATE_CORE);
        EXPECT_EQ(obj(C).timer(), 0);
        EXPECT_EQ(obj(C).colour(), 0);  // the alternative colour after the flash
    }
    // The count is a signed word: one run out is cleared, not left negative,
    // and one at 0x8001 is over too, while 0x8000 goes on at 0x7FFF.
    struct Case {
        uint16_t timer, left;
        uint32_t next;
    } cases[] = {{0xFFF0, 0, CORE_BOSS_STATE_CORE}, {0x8001, 0, CORE_BOSS_STATE_CORE}, {0x8000, 0x7FFF, FLASH_STATES[0]}};
    for (const Case& k : cases) {
        SCOPED_TRACE(hex(k.timer));
        core();
        hm.put16(C + 6, k.timer);
        ASSERT_TRUE(run_obj(FLASH_STATES[0], C).done());
        EXPECT_EQ(obj(C).timer(), k.left);
        EXPECT_EQ(obj(C).handler(), k.next);
    }
}

// ---- rows ---------------------------------------------------------------------------------

TEST(ScriptBossRows, EveryStateIsAnObjectRowOfSubsystemTwelve) {
    for (const tq_native_group_t* g : {&tq_rows_obj_1897AA, &tq_rows_obj_189BE2, &tq_rows_obj_18A4D4,
                                       &tq_rows_obj_189D2A, &tq_rows_obj_18B230, &tq_rows_obj_184A10})
        EXPECT_TRUE(rts_group_in_program_table(*g, 12, false)) << g->name;
}

}  // namespace
