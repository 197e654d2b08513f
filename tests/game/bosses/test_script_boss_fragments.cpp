// Death fragments, emitters and palette objects of the scripted bosses, through
// their rows: the starters with their shared live count and its refusals,
// the runners, the fragment emitters, the palette-ramp repeater and the colour
// cycle.
#include <vector>

#include "game/bosses/scripted/obj_179C26.h"
#include "game/bosses/scripted/script_boss.h"
#include "game/core/list_script.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/palette.h"
#include "game/core/ram.h"
#include "game/core/sounds.h"
#include "tests/game/bosses/script_boss_fixture.h"
#include "tests/support/game_views.h"

namespace {

using namespace tq_test;


constexpr uint32_t FRAMES = 0x1C0000;  // one-tile frames, 8 bytes apart
constexpr uint32_t frame(uint32_t i) { return FRAMES + 8 * i; }

constexpr uint32_t P = obj_addr(2, 0);  // the boss part the fragments come from
constexpr uint32_t O = obj_addr(5, 0);  // the fragment or emitter under test

// Lists of every starter, each showing a frame of its own for 2 frames and
// then one more for 1 before it ends.
struct ListAt {
    uint32_t list;
    uint32_t first_frame;
};
constexpr ListAt LISTS[] = {{0x179D5E, 1}, {0x179E28, 3}, {0x179FCE, 5}, {0x17A190, 7},
                            {0x17A4D6, 9}, {0x17A0D6, 11}, {ROM_ANIM_LIST_A, 13}, {ROM_ANIM_LIST_B, 15},
                            {0x17A4A8, 17}};

uint32_t first_frame_of(uint32_t list) {
    for (const ListAt& l : LISTS)
        if (l.list == list) return frame(l.first_frame);
    return 0;
}

class Fragments : public ScriptBossTest {
protected:
    Fragments() {
        for (uint32_t i = 0; i < 20; i++) put_tile_frame(hm, frame(i), uint16_t(0x200 + i));
        for (const ListAt& l : LISTS) {
            hm.poke_rom16(l.list, 0);
            put_anim_list(hm, l.list + 2, {{2, frame(l.first_frame)}, {1, frame(l.first_frame + 1)}, {-1, 0}});
        }
        put_sound_commands(hm, {SOUND_SMOKE, SOUND_HIT, SOUND_SMOKE + SOUND_ALT_SHIFT, SOUND_HIT + SOUND_ALT_SHIFT});
    }
    // The boss part at (100, 50), heading byte 0x50, and a fragment starting in
    // `state` with the offsets (-7, 9) and a count of `live` fragments.
    void fragment(uint32_t state, int16_t live) {
        pool_all_free(hm);
        GameObj{}.write(hm, obj_addr(4, OBJ_SLOTS - 1));  // set bytes just before the fragment's record
        put_obj(hm, 2, 0, GameObj{}.handler(0x123456).world_x(fixed(100)).world_y(fixed(50)).angle(0x5011));
        GameObj o = GameObj{}.handler(state).parent(P).param(uint32_t(uint16_t(-7)) << 16 | 9).flip(3).colour(4);
        o.zoom_y(5).zoom_x(6).world_x(0x0000AAAA).world_y(0x0000BBBB);
        put_obj(hm, 5, 0, o);
        hm.put16(SB_DEATH_PIECES, uint16_t(live));
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
    }
    int16_t live_count() const { return int16_t(hm.ram16(SB_DEATH_PIECES)); }

    // Debris started from a count of 30 on its list: at the part's anchor,
    // heading back from the part's heading by the draw `d`, on its script
    // (a wait of 12 frames).
    void expect_thrown_back(uint32_t list, int16_t d) const {
        const GameObj o = obj(O);
        EXPECT_EQ(o.handler(), STATE_PIECE_FLYING);
        EXPECT_EQ(live_count(), 31);
        EXPECT_EQ(o.anim_list(), list + 2);
        EXPECT_EQ(hm.ram16(O + 28), 0);
        EXPECT_EQ(hm.ram16(O + 30), 0);
        EXPECT_EQ(o.world_pixel_x(), 100);
        EXPECT_EQ(o.world_pixel_y(), 50);
        EXPECT_EQ(hm.ram8(O + 32), uint8_t(0x50 - 128 + d));
        EXPECT_EQ(o.speed(), 2);
        EXPECT_EQ(o.script(), 0x17A504u);
        EXPECT_EQ(o.script_timer(), 12);
    }
};

// ---- starters ----------------------------------------------------------------------

struct Starter {
    uint32_t state;
    uint32_t list;          // 0: one of the two explosion lists at random
    uint32_t script;        // 0: none
    uint32_t next;
    bool uncounts;          // a refusal takes one off the count
};
constexpr Starter STARTERS[] = {
    {0x179D26, 0x179D5E, 0, STATE_PIECE_STILL, true},          {0x179DCC, 0, 0, STATE_PIECE_STILL, false},
    {0x179DEE, 0x179E28, 0, STATE_PIECE_STILL, true},          {0x179E7A, 0, 0x179EBC, STATE_PIECE_FLYING, true},
    {0x179ED0, 0, 0x179F12, STATE_PIECE_FLYING, false},        {0x179F6C, 0x179FCE, 0x17A002, STATE_PIECE_FLYING, false},
    {0x17A122, 0x17A190, 0x17A1D4, STATE_PIECE_FLYING, true},
};

TEST_F(Fragments, StartersCountThemselvesPlaceTheFragmentAndStartItsListAndScript) {
    for (const Starter& s : STARTERS) {
        // The state's own draw: two hand-picked seeds and one at the top of its
        // range (16, or 2 for the spin), which the mask's fold leaves whole.
        const uint16_t range = s.state == 0x179E7A ? 2 : 16;
        const uint32_t at_top = s.list ? ranged_seed(range, range) : seed_ranged_before(ranged_seed(range, range));
        for (const uint32_t seed : {0x13579BDFu, 0x8642ECA1u, at_top}) {
            SCOPED_TRACE(testing::Message() << hex(s.state) << " seed " << hex(seed));
            fragment(s.state, 30);
            if (s.script) ListScript(hm, s.script).op(SCRIPT_OP_WAIT, uint16_t(s.state & 0x3F));
            hm.put32(SB_RNG2_SEED, seed);
            // The draws in order: the list, then the state's own.
            const bool list_b = s.list == 0 && Obj_RandRange(&ctx, 1) != 0;
            const int16_t d1 = Obj_RandRange(&ctx, range);
            const int16_t d2 = Obj_RandRange(&ctx, 256);
            hm.put32(SB_RNG2_SEED, seed);
            const bool alt = seed == 0x13579BDFu;  // one seed with the other sound set
            hm.put8(RAM_SND_ALT, alt);

            const RowResult r = run_obj(s.state, O);
            ASSERT_TRUE(r.done());
            const GameObj o = obj(O);
            EXPECT_EQ(o.handler(), s.next);
            EXPECT_EQ(live_count(), 31);
            EXPECT_EQ(hm.ram16(O + 28), 0);
            EXPECT_EQ(hm.ram16(O + 30), 0);
            const uint32_t list = s.list ? s.list : list_b ? ROM_ANIM_LIST_B : ROM_ANIM_LIST_A;
            EXPECT_EQ(o.anim_type(), 0);
            EXPECT_EQ(o.anim_list(), list + 2);
            EXPECT_EQ(o.frame(), first_frame_of(list));
            EXPECT_EQ(uint32_t(o.world_x()), 93u << 16 | 0xAAAA);
            EXPECT_EQ(uint32_t(o.world_y()), 59u << 16 | 0xBBBB);
            if (s.script) {
                EXPECT_EQ(o.script(), s.script);
                EXPECT_EQ(o.script_timer(), int16_t(s.state & 0x3F));
                EXPECT_EQ(o.loop_count(), 0);
            }
            if (s.state == 0x179E7A) {
                EXPECT_EQ(hm.ram8(O + 92), uint8_t(d1));
            }
            if (s.state == 0x179ED0 || s.state == 0x17A122) {
                EXPECT_EQ(hm.ram8(O + 32), uint8_t(d1));
            }
            if (s.state == 0x17A122) {
                EXPECT_EQ(o.speed(), int16_t(512 + d2));
            }
            EXPECT_EQ(played(r), s.state == 0x179F6C ? std::vector<uint8_t>{uint8_t(alt ? 18 + 83 : 18)} : std::vector<uint8_t>{});
        }
    }
}

// Above 30 live fragments a starter frees itself; four of them take one off a
// count they never added to.
TEST_F(Fragments, AboveThirtyLiveFragmentsAStarterRefuses) {
    for (const Starter& s : STARTERS) {
        SCOPED_TRACE(hex(s.state));
        fragment(s.state, 31);
        const RowResult r = run_obj(s.state, O);
        ASSERT_TRUE(r.done());
        EXPECT_TRUE(obj_is_free(hm, 5, 0));
        EXPECT_EQ(live_count(), s.uncounts ? 30 : 31);
        EXPECT_TRUE(played(r).empty());
    }
}

TEST_F(Fragments, TheDebrisTakesTheParentsAnchorAndFliesBackFromItsHeading) {
    for (const int16_t live : {30, 31}) {
        SCOPED_TRACE(live);
        fragment(0x17A42A, live);
        ListScript(hm, 0x17A504).op(SCRIPT_OP_WAIT, 12);
        hm.put32(SB_RNG2_SEED, 0x0BADCAFE);
        const int16_t d = Obj_RandRange(&ctx, 10);
        hm.put32(SB_RNG2_SEED, 0x0BADCAFE);
        const RowResult r = run_obj(0x17A42A, O);
        ASSERT_TRUE(r.done());
        if (live == 31) {
            // Refused after its animation started: freed, the count untouched.
            EXPECT_TRUE(obj_is_free(hm, 5, 0));
            EXPECT_EQ(live_count(), 31);
            continue;
        }
        expect_thrown_back(0x17A4D6, d);
    }
}

// The late debris shows its own list for a frame before it flies as the
// debris above; its refusal and a list of another type are the game's.
TEST_F(Fragments, TheLateDebrisWaitsAFrameThenFliesBackFromTheHeading) {
    fragment(0x17A3F4, 31);
    ListScript(hm, 0x17A504).op(SCRIPT_OP_WAIT, 12);
    const RowResult first = run_obj(0x17A3F4, O);
    ASSERT_TRUE(first.done());
    EXPECT_EQ(obj(O).handler(), 0x17A420u);
    EXPECT_EQ(obj(O).timer(), 1);
    EXPECT_EQ(obj(O).anim_list(), 0x17A4A8u + 2);
    EXPECT_EQ(obj(O).frame(), frame(17));
    EXPECT_EQ(live_count(), 31);  // counted only once it flies

    const GameObj started = obj(O);
    EXPECT_TRUE(declined_clean(run_obj(0x17A420, O)));
    hm.put16(SB_DEATH_PIECES, 30);
    hm.put16(O + 64, 10);
    EXPECT_TRUE(declined_clean(run_obj(0x17A420, O)));
    put_obj(hm, 5, 0, started);

    hm.put32(SB_RNG2_SEED, 0x0BADCAFE);
    const int16_t d = Obj_RandRange(&ctx, 10);
    hm.put32(SB_RNG2_SEED, 0x0BADCAFE);
    ASSERT_TRUE(run_obj(0x17A420, O).done());
    expect_thrown_back(0x17A4A8, d);
}

// The flash counts itself before its test against 8: at 7 it starts and
// leaves 8; at 8 it is refused and the count goes back to 8.
TEST_F(Fragments, TheFlashCountsItselfFirstAndStopsAtEight) {
    struct Case {
        int16_t live;
        bool alt, starts;
        std::vector<uint8_t> sounds;
    } cases[] = {{7, false, true, {28}}, {7, true, true, {111}}, {8, false, false, {}}, {-3, false, true, {28}}};
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.live << (k.alt ? " alt" : ""));
        fragment(0x17A016, k.live);
        hm.put8(RAM_SND_ALT, k.alt ? 1 : 0);
        const RowResult r = run_obj(0x17A016, O);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(played(r), k.sounds);
        if (!k.starts) {
            EXPECT_TRUE(obj_is_free(hm, 5, 0));
            EXPECT_EQ(live_count(), k.live);
            continue;
        }
        const GameObj o = obj(O);
        EXPECT_EQ(live_count(), k.live + 1);
        EXPECT_EQ(o.handler(), DEATH_PIECE_STATE_STUCK);
        EXPECT_EQ(o.rel_x(), -7);
        EXPECT_EQ(o.rel_y(), 9);
        EXPECT_EQ(o.anim_list(), 0x17A0D6u + 2);
        EXPECT_EQ(hm.ram16(O + 28), 0);
        EXPECT_EQ(hm.ram16(O + 30), 0);
    }
}

// A list of a type the animation service leaves to the game declines the
// start with nothing kept, the count and the sound included.
TEST_F(Fragments, AStarterWhoseAnimationDeclinesLeavesNothing) {
    for (const uint32_t state : {0x179D26u, 0x179F6Cu, 0x17A016u, 0x17A42Au, 0x17A3F4u, 0x179DCCu, 0x179DEEu, 0x179E7Au,
                                 0x179ED0u, 0x17A122u}) {
        SCOPED_TRACE(hex(state));
        for (const ListAt& l : LISTS) hm.poke_rom16(l.list, 13);
        fragment(state, 5);
        ListScript(hm, 0x17A504).op(SCRIPT_OP_WAIT, 12);
        EXPECT_TRUE(declined_clean(run_obj(state, O)));
    }
}

// ---- runners -----------------------------------------------------------------------

TEST_F(Fragments, RunnersShowTheFragmentUntilItsListEndsThenUncountIt) {
    struct Case {
        uint32_t state;
        int16_t x, y;  // where the anchor is shown
    } cases[] = {{STATE_PIECE_STILL, 93, 59}, {STATE_PIECE_FLYING, 40, 30}, {DEATH_PIECE_STATE_STUCK, 100 - 7, 50 + 9}};
    for (const Case& k : cases) {
        SCOPED_TRACE(hex(k.state));
        fragment(k.state, 12);
        ListScript(hm, 0x1C8000).op(SCRIPT_OP_SET_POS, ListScript::FOREVER, 40, 30);
        GameObj o = obj(O).world_x(fixed(93)).world_y(fixed(59)).rel_x(-7).rel_y(9).frame(frame(1));
        o.anim_list(0x179D5E + 2).anim_timer(2).anim_type(0).script(0x1C8000).script_timer(ListScript::FOREVER);
        put_obj(hm, 5, 0, o);
        std::vector<uint16_t> tiles;
        for (int f = 0; f < 4; f++) {
            ASSERT_TRUE(run_obj(k.state, O).done()) << f;
            const std::vector<SpriteDrawn> d = drawn_sprites(hm);
            ASSERT_EQ(d.size(), size_t(f + 1));
            EXPECT_EQ(d.back().x, k.x - 8);
            EXPECT_EQ(d.back().y, k.y - 8);
            tiles.push_back(d.back().tile);
            EXPECT_EQ(obj_is_free(hm, 5, 0), f == 3) << f;
            EXPECT_EQ(live_count(), f == 3 ? 11 : 12) << f;
        }
        EXPECT_EQ(tiles, (std::vector<uint16_t>{0x201, 0x201, 0x202, 0x202}));
    }
    // A script step the engine has no form of declines the flying piece.
    fragment(STATE_PIECE_FLYING, 12);
    ListScript(hm, 0x1C8000).op(0x123456, 5);
    put_obj(hm, 5, 0, obj(O).frame(frame(1)).anim_list(0x179D5E + 2).anim_timer(2).anim_type(0).script(0x1C8000).script_timer(5));
    EXPECT_TRUE(declined_clean(run_obj(STATE_PIECE_FLYING, O)));
}

// ---- emitters ----------------------------------------------------------------------

TEST_F(Fragments, EmittersThrowFragmentsAroundTheirPointOnTheirOdds) {
    struct Emitter {
        uint32_t start, tick, fragment;
        uint16_t odds;
    } emitters[] = {{0x17A50E, 0x17A52A, 0x179E7A, 5}, {0x17A5A8, 0x17A5C4, 0x179DCC, 3}};
    for (const Emitter& e : emitters) {
        SCOPED_TRACE(hex(e.start));
        fragment(e.start, 0);
        hm.put32(O + 12, 0xF30A4020);  // point (-13, 10), spreads 0x40 and 0x20
        ASSERT_TRUE(run_obj(e.start, O).done());
        EXPECT_EQ(obj(O).handler(), e.tick);
        EXPECT_EQ(obj(O).rel_x(), -13);
        EXPECT_EQ(obj(O).rel_y(), 10);

        // The frames whose odds draw 0 throw a fragment, the others nothing.
        uint32_t thrown = 0, seed = 0x5EED0001;
        for (int f = 0; f < 40; f++) {
            hm.put32(SB_RNG2_SEED, seed);
            const bool hit = Obj_RandRange(&ctx, e.odds) == 0;
            const int16_t dx = hit ? Obj_RandRange(&ctx, 0x40) : 0, dy = hit ? Obj_RandRange(&ctx, 0x20) : 0;
            hm.put32(SB_RNG2_SEED, seed);
            const RowResult r = run_obj(e.tick, O);
            ASSERT_TRUE(r.done());
            seed = hm.ram32(SB_RNG2_SEED);
            const std::vector<uint32_t> out = live(5, 2, e.fragment);
            ASSERT_EQ(out.size(), thrown + (hit ? 1 : 0)) << f;
            if (!hit) {
                EXPECT_TRUE(writes_only(r, {{SB_RNG2_SEED, SB_RNG2_SEED + 3}})) << f;
                continue;
            }
            thrown++;
            EXPECT_EQ(obj(out.back()).param(), uint32_t(uint16_t(dx)) << 16 | uint16_t(dy)) << f;
            EXPECT_EQ(obj(out.back()).parent(), O);
            EXPECT_EQ(obj(O).world_pixel_x(), 100 - 13);
            EXPECT_EQ(obj(O).world_pixel_y(), 50 + 10);
        }
        EXPECT_GT(thrown, 0u);

        // The pieces take groups 5 and 6: with 5 full (beside the emitter), 6.
        for (uint32_t s = 1; s < OBJ_SLOTS; s++) obj_set_free(hm, 5, s, false);
        hm.put32(SB_RNG2_SEED, ranged_seed(e.odds, 0));
        ASSERT_TRUE(run_obj(e.tick, O).done());
        EXPECT_EQ(live(6, 1, e.fragment).size(), 1u);
        EXPECT_TRUE(group_empty(7));

        // Once the scene is done the emitter goes.
        hm.put8(RAM_SYS_FLAGS, GAME_FLAG_SCENE_END);
        ASSERT_TRUE(run_obj(e.tick, O).done());
        EXPECT_TRUE(obj_is_free(hm, 5, 0));
        hm.put8(RAM_SYS_FLAGS, 0);
    }
}

// ---- palette objects -----------------------------------------------------------------

TEST_F(Fragments, TheRampRepeaterStartsAndStopsRampsWithAFrameLessEachTime) {
    constexpr uint32_t RECORD = 0x1C9000;
    const uint32_t rec[5] = {0x1CA000, 0x1CA100, 0x0B80, 3, 16};
    for (uint32_t i = 0; i < 5; i++) hm.poke_rom32(RECORD + 4 * i, rec[i]);
    hm.poke_rom32(RECORD + 20, 0x5A5A5A5A);  // not the record's
    // The first colour of each palette, so the ramp shows where it read them.
    hm.poke_rom32(rec[0], 0x00112233);
    hm.poke_rom32(rec[1], 0x00415263);
    fragment(0x17A664, 0);
    hm.put32(O + 12, RECORD);
    for (uint32_t s = 0; s < 16; s++) hm.put16(PAL_RAMPS + 6 * s, 0);
    const RowResult start = run_obj(0x17A664, O);
    ASSERT_TRUE(start.done());
    EXPECT_TRUE(writes_only(start, {{O, O + 3}, {O + 12, O + 15}, {O + 68, O + 87}}));
    EXPECT_EQ(obj(O).handler(), 0x17A688u);
    for (uint32_t i = 0; i < 5; i++) EXPECT_EQ(hm.ram32(O + 68 + 4 * i), rec[i]);
    EXPECT_EQ(hm.ram32(O + 12), 0u);

    // Not asked for: nothing.
    ASSERT_TRUE(run_obj(0x17A688, O).done());
    EXPECT_TRUE(ramp_slots(hm).empty());

    hm.put8(SB_FLAGS_EXT, SB_EXT_PALETTE_RAMPS);
    hm.put8(RAM_SYS_FLAGS, 0xEF);  // every flag but the boss's defeat
    for (const uint16_t frames : {3, 2, 1}) {
        SCOPED_TRACE(frames);
        ASSERT_TRUE(run_obj(0x17A688, O).done());
        EXPECT_EQ(ramp_slots(hm), (std::vector<RampSlot>{{0, 16, frames, 0x0B80}}));
        const int16_t step = int16_t(0x3000 / frames);
        EXPECT_EQ(ramp_colour(hm, 0, 0), (RampColour{0x1100, 0x2200, 0x3300, step, step, step}));
        EXPECT_EQ(hm.ram32(O + 12), PAL_RAMPS);
        ASSERT_TRUE(run_obj(0x17A688, O).done());
        EXPECT_TRUE(ramp_slots(hm).empty());
        EXPECT_EQ(hm.ram32(O + 12), 0u);
        EXPECT_EQ(hm.ram32(O + 80), uint32_t(frames - 1));
        EXPECT_EQ(obj_is_free(hm, 5, 0), frames == 1);
    }

    // The frames are a signed long: the ramp runs on the low word, the count
    // left is tested whole.
    for (const uint32_t frames : {0x80000001u, 0x00010001u}) {
        SCOPED_TRACE(hex(frames));
        fragment(0x17A688, 0);
        hm.put32(O + 12, 0);
        for (uint32_t i = 0; i < 5; i++) hm.put32(O + 68 + 4 * i, rec[i]);
        hm.put32(O + 80, frames);
        ASSERT_TRUE(run_obj(0x17A688, O).done());
        EXPECT_EQ(ramp_slots(hm), (std::vector<RampSlot>{{0, 16, 1, 0x0B80}}));
        ASSERT_TRUE(run_obj(0x17A688, O).done());
        EXPECT_EQ(hm.ram32(O + 80), frames - 1);
        EXPECT_EQ(obj_is_free(hm, 5, 0), frames == 0x80000001u);
    }

    // The boss's defeat stops a running ramp and ends the repeater.
    fragment(0x17A688, 0);
    hm.put32(O + 12, 0);
    for (uint32_t i = 0; i < 5; i++) hm.put32(O + 68 + 4 * i, rec[i]);
    ASSERT_TRUE(run_obj(0x17A688, O).done());
    ASSERT_EQ(ramp_slots(hm).size(), 1u);
    hm.put8(RAM_SYS_FLAGS, GAME_FLAG_BOSS_DEFEATED);
    ASSERT_TRUE(run_obj(0x17A688, O).done());
    EXPECT_TRUE(ramp_slots(hm).empty());
    EXPECT_TRUE(obj_is_free(hm, 5, 0));
    hm.put8(RAM_SYS_FLAGS, 0);

    // A record asking for more colours than a ramp holds is the game's to run.
    fragment(0x17A688, 0);
    hm.put32(O + 12, 0);
    for (uint32_t i = 0; i < 5; i++) hm.put32(O + 68 + 4 * i, rec[i]);
    for (const uint32_t count : {32u, 33u}) {
        SCOPED_TRACE(count);
        hm.put32(O + 84, count);
        if (count == 33) {
            EXPECT_TRUE(declined_clean(run_obj(0x17A688, O)));
            continue;
        }
        ASSERT_TRUE(run_obj(0x17A688, O).done());
        EXPECT_EQ(ramp_slots(hm), (std::vector<RampSlot>{{0, 32, 3, 0x0B80}}));
        ASSERT_TRUE(run_obj(0x17A688, O).done());  // stops it again
        hm.put32(O + 80, 3);
    }
}

TEST_F(Fragments, TheColourCycleUploadsOneOfSixteenPalettesAFrameUntilTheBossEnds) {
    fragment(0x17B056, 0);
    ASSERT_TRUE(run_obj(0x17B056, O).done());
    EXPECT_EQ(obj(O).handler(), 0x17B05Eu);
    for (const uint16_t f : {0, 1, 15, 16, 0x7FFF}) {
        SCOPED_TRACE(f);
        hm.put16(PAL_QUEUE_COUNT, 0);
        hm.put16(RAM_GAME_FRAME, f);
        ASSERT_TRUE(run_obj(0x17B05E, O).done());
        EXPECT_EQ(pal_uploads(hm), (std::vector<PalUpload>{{32, 0x17B09Eu + 4 * (f & 15), 0x6C00}}));
    }
    hm.put16(SB_PHASE, 0xFFFF);
    hm.put16(PAL_QUEUE_COUNT, 0);
    ASSERT_TRUE(run_obj(0x17B05E, O).done());
    EXPECT_EQ(pal_uploads(hm).size(), 1u);
    EXPECT_TRUE(obj_is_free(hm, 5, 0));
}

TEST(ScriptBossFragmentRows, EveryStateIsAnObjectRowOfSubsystemTwelve) {
    for (const tq_native_group_t* g : {&tq_rows_obj_179C26, &tq_rows_obj_17A50E})
        EXPECT_TRUE(rts_group_in_program_table(*g, 12, false)) << g->name;
}

}  // namespace
