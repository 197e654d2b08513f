// The sinking ground enemy through its rows: the body's states with their
// register images, the companion that draws it, the smoke emitter and its
// puffs, the drip emitter and its drips.
#include <string>
#include <vector>

#include "game/core/obj_common.h"
#include "game/core/obj_pool.h"
#include "game/core/ram.h"
#include "game/core/sounds.h"
#include "game/enemies/stage_enemies_1/enemy_common.h"
#include "tests/game/enemies/ground_fixture.h"
#include "tests/support/rng_kit.h"

namespace {

using namespace tq_test;

// Where an object has a start row and a running row, the start row sets it up and stores the
// running row's address as its handler. A test that runs only the spawner therefore finds each new
// object still holding its START address.
constexpr uint32_t BODY_ROW = 0x101E68, COMPANION_START = 0x101FE6, COMPANION = 0x101FF8;
constexpr uint32_t SMOKE_START = 0x102010, SMOKE = 0x10204A, PUFF_A_START = 0x1020B6, PUFF_A = 0x1020E8;
constexpr uint32_t PUFF_B_START = 0x102198, PUFF_B = 0x1021C8, DRIPS_START = 0x102278, DRIPS = 0x1022A0;
constexpr uint32_t DRIP_START = 0x102310, DRIP = 0x102358;
// Any value but 0 serves here. The flags sit beside the state byte, so a state written as a whole
// word would wipe them and fail the check in the body's end test.
constexpr uint8_t BODY_FLAGS = 0x25;
// Each record is ten bytes: an attribute word, a frame pointer and one more long. Reading the
// first two leaves A1 at the record plus 6, which the register checks expect.
constexpr uint32_t SINKING_FRAME = 0x101FD2, WRECK_FRAME = 0x101FDC;
constexpr uint32_t PUFF_A_LIST = 0x102114, PUFF_B_LIST = 0x1021F4;

// The fixture builds its own frames and lists here, spaced so that entries don't overlap: frame(4)
// is 0x0E0020 and draws tile 0x504, and list(3) is 0x0E2090. A distinct tile per frame shows which
// one was drawn.
constexpr uint32_t FRAMES = 0x0E0000, LISTS = 0x0E2000;
constexpr uint32_t frame(uint32_t i) { return FRAMES + 8 * i; }
constexpr uint16_t tile(uint32_t i) { return uint16_t(0x500 + i); }
constexpr uint32_t list(uint32_t i) { return LISTS + 0x30 * i; }

// body() rewrites this one slot on each call, so companions and emitters can name BODY as their
// parent before the body itself is put there.
constexpr uint32_t BODY = obj_addr(5, 0);
// This is 1.125 pixels a frame. The fraction exposes code that scrolls by whole pixels only, and
// the high word, 1, turns up in many of the D0 values expected below.
constexpr uint32_t SCROLL_Y = 0x00012000;

class SinkingWreck : public GroundTest {
protected:
    SinkingWreck() {
        rom_directions(hm);
        for (uint32_t i = 0; i < 12; i++) put_tile_frame(hm, frame(i), tile(i));
        put_sound_commands(hm, {SOUND_BURST, SOUND_BURST + SOUND_ALT_SHIFT});
        // The 1 hit point of this record is what tells the set-up checks that the shared record
        // was read: the companion and the puffs must end up with fix(1).
        put_mover(hm, ROM_SHARED_RECORD, {.hp = 1, .pair_values = {3, 4, 5, 6}});
        for (const auto& [rec, attr, f] : {std::tuple{SINKING_FRAME, 0x0071, 1u}, std::tuple{WRECK_FRAME, 0x0072, 2u}}) {
            hm.poke_rom16(rec, uint16_t(attr));
            hm.poke_rom32(rec + 2, frame(f));
            hm.poke_rom32(rec + 6, 0);
        }
        // A list entry takes twelve bytes: a time, an attribute, a frame and a last long. The
        // second puff's two entries of 2 frames thus put the word that ends the list at offset 24.
        put_behaviour(hm, PUFF_A_LIST, {{3, 0x0081, frame(3), 0}});
        put_behaviour(hm, PUFF_B_LIST, {{2, 0x0082, frame(4), 0}, {2, 0x0083, frame(5), 0}});
        for (uint32_t i = 0; i < 4; i++) {
            // Each drip list has its own attribute and frame, and its address goes into a table of
            // four longs, from which a drip picks by a draw of 0 to 3.
            put_behaviour(hm, list(i), {{2, uint16_t(0x90 + i), frame(6 + i), 0}}, 0);
            hm.poke_rom32(ROM_DRIP_LISTS + 4 * i, list(i));
        }
        // The world moves left one pixel a frame, so an object at x 150 is expected at 149 after
        // one run.
        hm.put32(RAM_SCROLL_VEL, 0x00010000);
        hm.put32(RAM_SCROLL_VEL_Y, SCROLL_Y);
    }
    // This returns a copy. Changes to it reach memory only through write(), and a copy taken
    // before a run doesn't show what the run did.
    GameObj at(uint32_t a) const { return GameObj::at(hm, a); }
    uint16_t rom16(uint32_t a) const { return uint16_t(hm.rom.at(a) << 8 | hm.rom.at(a + 1)); }
    // This replaces the whole flag byte, not just the 0x20 bit, so other flags a test has set
    // there are lost.
    void clear_all(bool on) { hm.put8(RAM_GAME_FLAGS, on ? 0x20 : 0); }
    // The body in state s at world (x, y), drawn elsewhere, unhit, plain (no
    // flip, colour or zoom); its flags beside the state byte are not 0.
    uint32_t body(uint8_t s, int16_t x = 150, int16_t y = 120, int32_t hp = fix(4), uint8_t sink_left = 100) {
        // The timer byte holds the state, aux the frames left to sink, and param the work block
        // the curved step uses. The drawn place starts at (1, 2), far from the world place, so a
        // row that fails to copy one to the other is caught.
        return put_obj(hm, 5, 0, GameObj{}.handler(BODY_ROW).timer_byte(s).flags(BODY_FLAGS).aux(sink_left).hp(hp).pos_x(fix(x)).pos_y(fix(y))
                                     .x(fix(1)).y(fix(2)).param(work_block(5, 0)).frame(frame(0)).base_colour(0x11)
                                     .hit_by(0).flip(0).colour(0).zoom_y(0).zoom_x(0));
    }
    // The curved step's block: first angle and its rate, speed, second and third angles.
    void curve(uint16_t a1, uint32_t rate, uint16_t speed, uint16_t a2, uint16_t a3) {
        const uint32_t w = work_block(5, 0);
        // Angles and speed go in the high word of their longs, while the rate is passed already
        // shifted: 2 << 16 turns the first angle by 2 a frame. The eight longs fill offsets 8 to
        // 39 of the block.
        const uint32_t longs[] = {uint32_t(a1) << 16, rate, uint32_t(speed) << 16, 0, uint32_t(a2) << 16, 0, uint32_t(a3) << 16, 0};
        for (uint32_t i = 0; i < 8; i++) hm.put32(w + 8 + 4 * i, longs[i]);
    }
    // The step the body will take, worked out on a copy of its block.
    std::pair<int32_t, int32_t> curve_step() {
        const uint32_t w = work_block(5, 0);
        std::vector<uint8_t> saved;
        // The step function is given the body, not a block, and changes the real block as it
        // works. These 40 bytes cover all that curve() writes, and putting them back lets the row
        // start from the same angles. Call this after curve() and before running the row.
        for (uint32_t i = 0; i < 40; i++) saved.push_back(hm.ram8(w + i));
        int32_t dx = 0, dy = 0;
        EXPECT_EQ(Obj_0CF898(&ctx, BODY, &dx, &dy), 0);
        hm.put_bytes(w, saved);
        return {dx, dy};
    }
};

// ---- the body -----------------------------------------------------------------------------------

TEST_F(SinkingWreck, AnIntactBodyScrollsWithTheWorldAndJoinsBothLists) {
    // The whole part of these hit points is 0, so a death test that looked only at the high word
    // would kill the body here. It must compare the full long.
    const uint32_t o = body(1, 150, 120, 1);  // its last 1/65536 of a hit point
    native_regs_t in{};
    const RowResult r = run_fn(BODY_ROW, o, &in);
    ASSERT_TRUE(r.done());
    const GameObj g = at(o);
    EXPECT_EQ(g.pos_x(), fix(149));
    // 120 less 1.125 gives 118.875, so the fraction has to survive in the world place and in the
    // drawn place copied from it.
    EXPECT_EQ(g.pos_y(), fix(120) - int32_t(SCROLL_Y));
    EXPECT_EQ(g.x(), g.pos_x());
    EXPECT_EQ(g.y(), g.pos_y());
    EXPECT_EQ(g.timer_byte(), 1);
    // body() stores colour 0 and base colour 0x11, so this shows the row restoring the base colour
    // on an unhit body.
    EXPECT_EQ(g.colour(), 0x11);
    EXPECT_EQ(coll_list(hm, COLL_TARGETS), std::vector<uint32_t>{o});
    EXPECT_EQ(coll_list(hm, COLL_HAZARDS), std::vector<uint32_t>{o});
    // The low word is the state and the high word is left over from the vertical scroll:
    // 0x00010001.
    EXPECT_EQ(r.regs.d[0], (SCROLL_Y & 0xFFFF0000) | 1);
    EXPECT_EQ(r.regs.d[1], in.d[1]);
    // Entries are four bytes, so A1 ends just past the single one stored in the hazard list.
    EXPECT_EQ(r.regs.a[1], COLL_HAZARDS.start + 4);
    EXPECT_TRUE(drawn_sprites(hm).empty()) << "its companion draws it";
}

TEST_F(SinkingWreck, AShotDownBodyPaysItsHitterStartsBothEmittersAndSinks) {
    struct Case {
        uint8_t hit_by;
        bool alt;
        uint32_t points;
        int32_t hp = 0;
        bool group9_full = false;  // both emitters go to group 10
    };
    // Hit kind 2 names the player's record directly as partner, kind 1 names an object whose
    // parent is the record, and kind 3 pays nobody. Hit points of 0 and of -6 must both count as
    // dead.
    for (const Case k : {Case{2, false, 1000}, Case{1, true, 1000}, Case{3, false, 0}, Case{2, false, 1000, -fix(6)},
                         Case{2, false, 1000, 0, true}}) {
        SCOPED_TRACE(std::to_string(k.hit_by) + (k.group9_full ? " group 9 full" : ""));
        pool_all_free(hm);
        if (k.group9_full) fill_group(9);
        // The lists would otherwise still hold the body from the case before, and the check for
        // exactly one entry would fail.
        put_coll_list(hm, COLL_TARGETS, {});
        put_coll_list(hm, COLL_HAZARDS, {});
        put_player(hm, 0, PlayerRec{}.lives(2).score(0));
        put_player(hm, 1, PlayerRec{}.lives(2).score(0));
        // This object stands in for the partner of hit kind 1. The points must follow its parent
        // to the second player, so score(1) is read in that case.
        put_obj(hm, 1, 6, GameObj{}.parent(PLAYER_RECS[1]));
        hm.put8(RAM_SND_ALT, k.alt ? 1 : 0);
        const uint32_t o = body(1, 150, 120, k.hp);
        GameObj b = at(o);
        // The hit has to be written after body(), which stores hit_by 0 in the same slot.
        b.hit_by(k.hit_by).hit_partner(k.hit_by == 1 ? obj_addr(1, 6) : PLAYER_RECS[0]).write(hm, o);
        const RowResult r = run_fn(BODY_ROW, o);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(played(r), std::vector<uint8_t>{uint8_t(k.alt ? 104 : 21)});
        EXPECT_EQ(score(k.hit_by == 1 ? 1 : 0), k.points);
        const uint32_t group = k.group9_full ? 10 : 9;
        // Only the body's row has run, so both emitters are still waiting at their start rows and
        // can be found by those addresses.
        const std::vector<uint32_t> smoke = live(group, SMOKE_START), drips = live(group, DRIPS_START);
        ASSERT_EQ(smoke.size(), 1u);
        ASSERT_EQ(drips.size(), 1u);
        // Free slots are handed out from the low end, so the lower address was spawned earlier.
        EXPECT_LT(smoke[0], drips[0]) << "the smoke first";
        EXPECT_EQ(at(smoke[0]).param(), 0u);
        EXPECT_EQ(at(drips[0]).param(), 0u);
        const GameObj g = at(o);
        EXPECT_EQ(g.timer_byte(), 2);
        // From here the body sinks for 200 frames, one taken off aux each time.
        EXPECT_EQ(g.aux(), 200);
        EXPECT_EQ(g.frame(), frame(1));
        EXPECT_EQ(g.flip(), 0x71);
        EXPECT_EQ(r.regs.d[0], (drips[0] & 0xFFFF0000) | 0x0071) << "the drip emitter's spawn under the frame's attribute";
        EXPECT_EQ(r.regs.a[1], SINKING_FRAME + 6);
        EXPECT_EQ(coll_list(hm, COLL_TARGETS), std::vector<uint32_t>{o}) << "listed in the frame it dies";
    }
}

TEST_F(SinkingWreck, ASinkingBodyWobblesOnItsCurvedStepAndComesToRestAfterTwoHundredFrames) {
    // Heading 30 at speed 3, turning 2 degrees a frame.
    struct Case {
        uint8_t left;
        bool rests;
    };
    // The count is lowered before it is tested: 2 becomes 1 and the body goes on sinking, 1
    // becomes 0 and it comes to rest in that same frame.
    for (const Case k : {Case{100, false}, Case{2, false}, Case{1, true}}) {
        SCOPED_TRACE(int(k.left));
        pool_all_free(hm);
        put_coll_list(hm, COLL_TARGETS, {});
        const uint32_t o = body(2, 150, 120, 0, k.left);
        curve(30, 2 << 16, 3, 10, 20);
        // The expected step must be worked out before the run, because the row itself turns the
        // angle in the block from 30 to 32.
        const auto [dx, dy] = curve_step();
        native_regs_t in{};
        const RowResult r = run_fn(BODY_ROW, o, &in);
        ASSERT_TRUE(r.done());
        const GameObj g = at(o);
        EXPECT_TRUE(coll_list(hm, COLL_TARGETS).empty()) << "in no list once hit";
        EXPECT_EQ(g.aux(), k.left - 1);
        EXPECT_EQ(live(9, SMOKE_START).size(), 0u) << "no second death";
        const int32_t wy = fix(120) - int32_t(SCROLL_Y);
        if (!k.rests) {
            EXPECT_EQ(g.timer_byte(), 2);
            // 40000 is about 0.61 of a pixel, added after the scroll. The curved step is left out
            // of the world place, so the wobble never builds up there.
            EXPECT_EQ(g.pos_y(), wy + 40000) << "sinks in the world";
            EXPECT_EQ(g.x(), fix(149) + dx) << "the wobble on the drawn place only";
            EXPECT_EQ(g.y(), wy + dy);
            EXPECT_EQ(r.regs.d[0], uint32_t(dx));
            EXPECT_EQ(r.regs.d[1], uint32_t(dy));
            EXPECT_EQ(r.regs.a[1], work_block(5, 0));
            EXPECT_EQ(hm.ram32(work_block(5, 0) + 8), 32u << 16) << "the step turned its heading";
            continue;
        }
        EXPECT_EQ(g.timer_byte(), 3);
        // On the resting frame the wreck jumps by +14 and -14, from (149, 118.875) to (163,
        // 104.875). Neither the 40000 nor the wobble is added, so the drawn and world places agree
        // again.
        EXPECT_EQ(g.pos_x(), fix(149 + 14));
        EXPECT_EQ(g.pos_y(), wy - fix(14));
        EXPECT_EQ(g.x(), g.pos_x());
        EXPECT_EQ(g.y(), g.pos_y());
        EXPECT_EQ(g.frame(), frame(2));
        EXPECT_EQ(r.regs.d[0], (SCROLL_Y & 0xFFFF0000) | 0x0072);
        // D1 keeps its entry value because the curved step, which would leave its y part there, is
        // not taken on this frame.
        EXPECT_EQ(r.regs.d[1], in.d[1]);
        EXPECT_EQ(r.regs.a[1], WRECK_FRAME + 6);
    }
}

TEST_F(SinkingWreck, TheBodyEndsClearedInAnyStateOrPastXMinus80AndDeclinesAnUnknownState) {
    struct Case {
        const char* what;
        uint8_t state;
        int16_t x;  // before the scroll of one pixel
        bool clear;
        int outcome;  // 0 stays, 1 ends, 2 declines
    };
    // The scroll comes before the edge test: -79 becomes -80 and stays, -80 becomes -81 and ends.
    // State 4 past the edge ends instead of declining, so the edge is tested before the state is
    // looked at.
    const Case cases[] = {
        {"at rest", 3, 150, false, 0},   {"cleared intact", 1, 150, true, 1}, {"cleared sinking", 2, 150, true, 1},
        {"cleared at rest", 3, 150, true, 1}, {"at -80", 3, -79, false, 0}, {"past -80", 3, -80, false, 1},
        {"state 0", 0, 150, false, 2},   {"state 4", 4, 150, false, 2},       {"state 4 past -80", 4, -80, false, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        pool_all_free(hm);
        clear_all(k.clear);
        // Hit points are 0 in each case, yet the cleared intact body must pay nothing and start no
        // emitters. The clear flag therefore has to be tested before the hit points.
        const uint32_t o = body(k.state, k.x, 120, 0);
        native_regs_t in{};
        const RowResult r = run_fn(BODY_ROW, o, &in);
        if (k.outcome == 2) {
            EXPECT_TRUE(declined_clean(r));
            continue;
        }
        ASSERT_TRUE(r.done());
        EXPECT_EQ(at(o).handler(), k.outcome ? OBJ_DYING1 : BODY_ROW);
        // Ending sets the state byte to 0. The companion and the drip emitter watch for that value
        // in their parent, so a body that ended without it would leave them running.
        EXPECT_EQ(at(o).timer_byte(), k.outcome ? 0 : k.state);
        EXPECT_EQ(at(o).flags(), BODY_FLAGS) << "the state written as a byte";
        EXPECT_TRUE(live(9, SMOKE_START).empty()) << "no points, no emitters";
        EXPECT_EQ(score(0), 0u);
        if (k.outcome == 0) {
            EXPECT_EQ(r.regs.d[0], (SCROLL_Y & 0xFFFF0000) | k.state);
            EXPECT_EQ(r.regs.a[1], in.a[1]);
        }
    }
}

TEST_F(SinkingWreck, ASinkingStepOffItsTablesDeclines) {
    // Heading 90 against 0 at speed 10 with the one-unit y entry of 90 at
    // +1.0: a lateral speed of -10, outside the tables.
    hm.poke_rom32(0x0D2044 + 4 * 90, 0x00010000);
    const uint32_t o = body(2, 150, 120, 0, 50);
    curve(90, 0, 10, 0, 0);
    EXPECT_TRUE(declined_clean(run_fn(BODY_ROW, o)));
}

// ---- the companion ------------------------------------------------------------------------------

TEST_F(SinkingWreck, TheCompanionDrawsTheBodyUntilItEnds) {
    // The 9 hit points are there to be overwritten: the start row must replace them with the 1
    // from the shared record.
    const uint32_t c = put_obj(hm, 3, 0, GameObj{}.handler(COMPANION_START).parent(BODY).hp(9));
    ASSERT_TRUE(run_obj(COMPANION_START, c).done());
    EXPECT_EQ(at(c).handler(), COMPANION);
    EXPECT_EQ(at(c).hp(), fix(1));
    // State 0 has to come last, since it ends the companion, and the same object is used for both
    // passes.
    for (const uint8_t state : {3, 0}) {
        SCOPED_TRACE(int(state));
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        body(state, 150, 120);
        GameObj b = at(BODY);
        // The drawn place (77, 66) differs from the world place (150, 120), so the sprite expected
        // below proves which of the two the companion reads.
        b.x(fix(77)).y(fix(66)).write(hm, BODY);
        native_regs_t in{};
        const RowResult r = run_fn(COMPANION, c, &in);
        ASSERT_TRUE(r.done());
        if (state == 0) {
            EXPECT_EQ(at(c).handler(), OBJ_DYING1);
            EXPECT_EQ(r.regs.a[0], c);
            EXPECT_EQ(r.regs.a[1], BODY);
            EXPECT_TRUE(drawn_sprites(hm).empty());
            continue;
        }
        EXPECT_EQ(drawn_sprites(hm), (std::vector<SpriteDrawn>{{tile(0), 77, 66, 0}}));
        // While drawing, A0 is left on the body. When the body has ended, A0 stays on the
        // companion and A1 holds the body instead.
        EXPECT_EQ(r.regs.a[0], BODY);
        // One sprite takes 16 bytes of the list, so A1 ends 16 past its start.
        EXPECT_EQ(r.regs.a[1], SPRITE_FIRST + 16);
        EXPECT_EQ(r.regs.d[0], 77u << 16 | 0x0005);
        EXPECT_EQ(r.regs.d[1], in.d[1] & 0xFFFF0000);
    }
}

// A frame too large for the sprite list is the one thing that declines the
// rows that draw, with nothing written: the companion drawing the body, the
// second kind of puff, a drip.
TEST_F(SinkingWreck, AFrameTooLargeForTheSpriteListDeclinesEachDraw) {
    const struct {
        const char* what;
        uint32_t row, frame;
        GameObj o;
    } cases[] = {
        {"the companion", COMPANION, frame(0), GameObj{}.handler(COMPANION).parent(BODY)},
        {"a puff", PUFF_B, frame(4),
         GameObj{}.handler(PUFF_B).x(fix(50)).y(fix(60)).behaviour(PUFF_B_LIST).behaviour_timer(2).frame(frame(4))},
        {"a drip", DRIP, frame(6),
         GameObj{}.handler(DRIP).x(fix(100)).y(fix(100)).pos_y(fix(150)).behaviour(list(0)).behaviour_timer(2).frame(frame(6))},
    };
    for (const auto& k : cases) {
        for (const bool oversized : {false, true}) {
            SCOPED_TRACE(std::string(k.what) + (oversized ? " oversized" : ""));
            pool_all_free(hm);
            hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
            body(3);
            if (oversized) hm.poke_rom32(k.frame, 0x00000003);  // a grid of 0 rows reads as 65536 of them
            else put_tile_frame(hm, k.frame, 0x5FF);
            const RowResult r = run_fn(k.row, put_obj(hm, 3, 0, k.o));
            if (oversized) {
                EXPECT_TRUE(declined_clean(r));
            } else {
                ASSERT_TRUE(r.done());
                EXPECT_EQ(drawn_sprites(hm).size(), 1u);
            }
        }
    }
}

// ---- the smoke ----------------------------------------------------------------------------------

TEST_F(SinkingWreck, TheSmokeEmitterStartsBelowTheBodyAndLeavesItsSetUpsReturnOnTheStack) {
    // The two records overlap, and this one gives 7 hit points where the first gave 1. The value
    // the emitter ends up with therefore shows which address it read.
    put_mover(hm, ROM_SHARED_RECORD + 2, {.hp = 7});
    body(2, 150, 120);
    GameObj b = at(BODY);
    b.x(fix(140) | 0x4000).y(fix(110)).write(hm, BODY);
    const uint32_t o = put_obj(hm, 9, 0, GameObj{}.handler(SMOKE_START).parent(BODY));
    native_regs_t in{};
    const RowResult r = run_fn(SMOKE_START, o, &in);
    ASSERT_TRUE(r.done());
    const GameObj g = at(o);
    EXPECT_EQ(g.handler(), SMOKE);
    EXPECT_EQ(g.hp(), fix(7)) << "the record two bytes on";
    // The emitter starts 16 right of the body's drawn place and 96 below it, 140 to 156 and 110 to
    // 206. Only whole pixels are added, so the fraction 0x4000 carries over.
    EXPECT_EQ(g.x(), fix(156) | 0x4000);
    EXPECT_EQ(g.y(), fix(206));
    EXPECT_EQ(g.counter(), 200);
    // The wait for the next puff starts at 1, so the emitter's first running frame already spawns
    // one.
    EXPECT_EQ(g.aux(), 1);
    // 0x10201A lies inside the start row itself. It is the return address of the set-up call, left
    // in memory after the return, and the row has to reproduce that leftover long.
    EXPECT_EQ(hm.ram32(StackCall{}.entry_a7() - 4), 0x10201Au) << "below the stack pointer it was entered with";
    EXPECT_EQ(r.regs.a[1], BODY);
}

TEST_F(SinkingWreck, TheSmokeEmitterAlternatesItsPuffsEveryTenFramesForTwoHundredFrames) {
    body(2);
    const uint32_t o = put_obj(hm, 9, 0, GameObj{}.handler(SMOKE).parent(BODY).counter(200).aux(1).player_index(0)
                                             .x(fix(100)).y(fix(90)));
    std::vector<int> frames;
    std::vector<uint32_t> kinds;
    uint32_t last_d0 = 0;
    // With a wait of ten, puffs come on frames 1, 11 and so on up to 191, which makes 20. They are
    // never run here, so they stay at their start rows and the live count only grows.
    for (int n = 1; n <= 200; n++) {
        const size_t before = live(9, PUFF_A_START).size() + live(9, PUFF_B_START).size();
        const RowResult r = run_fn(SMOKE, o);
        ASSERT_TRUE(r.done()) << n;
        const std::vector<uint32_t> a = live(9, PUFF_A_START), b = live(9, PUFF_B_START);
        if (a.size() + b.size() > before) {
            frames.push_back(n);
            // The emitter holds slot 0 and nothing frees a slot, so the nth puff lies in slot n.
            const uint32_t newest = obj_addr(9, uint32_t(a.size() + b.size()));
            kinds.push_back(hm.ram32(newest));
            EXPECT_EQ(at(newest).param(), 0u) << "spawned with argument 0";
            last_d0 = r.regs.d[0];
            EXPECT_EQ(r.regs.d[0], newest) << n;
        } else if (n < 200) {
            EXPECT_EQ(r.regs.d[0], SCROLL_Y) << n;
        }
    }
    ASSERT_EQ(frames.size(), 20u);
    EXPECT_EQ(frames.front(), 1);
    EXPECT_EQ(frames[1], 11);
    EXPECT_EQ(frames.back(), 191);
    for (size_t i = 0; i < kinds.size(); i++) EXPECT_EQ(kinds[i], i % 2 ? PUFF_B_START : PUFF_A_START) << i;
    EXPECT_EQ(at(o).handler(), OBJ_DYING1) << "the 200th frame ends it";
    // The emitter scrolls on its last frame too, and 200 steps take it to x -100 and y -135.
    // Leaving the screen does not end it, only its count does.
    EXPECT_EQ(at(o).x(), fix(100 - 200));
    EXPECT_EQ(at(o).y(), fix(90) - 200 * int32_t(SCROLL_Y));
    EXPECT_NE(last_d0, 0u);
    // With group 9 full the puff goes to group 10.
    pool_all_free(hm);
    fill_group(9);
    const uint32_t o2 = put_obj(hm, 9, 0, GameObj{}.handler(SMOKE).parent(BODY).counter(5).aux(1).player_index(0));
    const RowResult r = run_fn(SMOKE, o2);
    ASSERT_TRUE(r.done());
    ASSERT_EQ(live(10, PUFF_A_START).size(), 1u);
    EXPECT_EQ(r.regs.d[0], live(10, PUFF_A_START)[0]);
}

TEST_F(SinkingWreck, PuffsStartBesideTheEmitterAndTheSecondKindRisesUntilItsListEnds) {
    const uint32_t e = put_obj(hm, 9, 0, GameObj{}.x(fix(100) | 0x1000).y(fix(90)));
    // The first kind starts 16 to the right of the emitter, at 116, and the second 8 to the left,
    // at 92. Both keep the fraction 0x1000.
    for (const auto& [row, next, list_at, dx] : {std::tuple{PUFF_A_START, PUFF_A, PUFF_A_LIST, 16}, std::tuple{PUFF_B_START, PUFF_B, PUFF_B_LIST, -8}}) {
        SCOPED_TRACE(hex(row));
        const uint32_t o = put_obj(hm, 9, 1, GameObj{}.handler(row).parent(e));
        native_regs_t in{};
        const RowResult r = run_fn(row, o, &in);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(at(o).handler(), next);
        EXPECT_EQ(at(o).hp(), fix(1)) << "set up from the shared record";
        EXPECT_EQ(at(o).behaviour(), list_at);
        EXPECT_EQ(at(o).x(), fix(100 + dx) | 0x1000);
        EXPECT_EQ(at(o).y(), fix(90));
        // Only the low word of D0 is replaced, by the attribute of the list's first entry, two
        // bytes in after its time.
        EXPECT_EQ(r.regs.d[0], (in.d[0] & 0xFFFF0000) | rom16(list_at + 2));
        EXPECT_EQ(r.regs.a[1], e);
    }
    // The second kind: one step right a frame against the scroll, its list, then the end.
    const uint32_t o = put_obj(hm, 9, 1, GameObj{}.handler(PUFF_B).x(fix(50)).y(fix(60)).behaviour(PUFF_B_LIST).behaviour_timer(2).frame(frame(4)));
    std::vector<int> drawn;
    // The timer of 2 runs out on the second frame, which loads the second entry and still draws.
    // That entry runs out on the fourth frame, where the end marker is met and nothing is drawn.
    for (int n = 0; n < 4; n++) {
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        const RowResult r = run_fn(PUFF_B, o);
        ASSERT_TRUE(r.done());
        drawn.push_back(int(drawn_sprites(hm).size()));
        if (n == 1) {
            EXPECT_EQ(r.regs.a[1], SPRITE_FIRST + 16) << "the draw's registers replace the step's";
        }
        if (n == 3) {
            EXPECT_EQ(r.regs.d[0], (SCROLL_Y & 0xFFFF0000) | 0x8000) << "the hold marker's word";
            // Two entries of twelve bytes and the marker word make 26.
            EXPECT_EQ(r.regs.a[1], PUFF_B_LIST + 26);
        }
    }
    EXPECT_EQ(drawn, (std::vector<int>{1, 1, 1, 0}));
    EXPECT_EQ(at(o).handler(), OBJ_DYING1);
    EXPECT_EQ(at(o).x(), fix(50));  // +1 - 1 a frame
}

// ---- the drips ----------------------------------------------------------------------------------

TEST_F(SinkingWreck, TheDripEmitterLetsDripsFallOnSmallDrawsForOneHundredFortyFrames) {
    body(2);
    GameObj b = at(BODY);
    b.x(fix(140)).y(fix(100) | 0x2000).write(hm, BODY);
    const uint32_t o = put_obj(hm, 9, 1, GameObj{}.handler(DRIPS_START).parent(BODY));
    native_regs_t in{};
    RowResult r = run_fn(DRIPS_START, o, &in);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(at(o).handler(), DRIPS);
    EXPECT_EQ(at(o).counter(), 140);
    // This is the level at which drips will end: 112 below the body's drawn y, kept with its
    // fraction.
    EXPECT_EQ(at(o).pos_y(), fix(212) | 0x2000);
    EXPECT_EQ(r.regs.a[1], BODY);

    // Draws 0x0F (a drip) and 0x10 (none), from seeds whose products pass 16
    // bits: without a drip D0 keeps the draw's whole result.
    const uint16_t seeds[] = {0xCFCD, 0xD000};
    for (const uint16_t s : seeds) {
        SCOPED_TRACE(hex(s));
        hm.put16(RAM_RNG3_SEED, s);
        uint16_t seed = s;
        // byte_draw works on a local copy of the seed, so the test knows the draw before the row
        // makes it. Its low byte alone decides, and 0 to 15 lets a drip fall, 16 values of 256.
        const uint32_t drawn = byte_draw(seed), draw = drawn & 0xFF;
        const size_t before = live(5, DRIP_START).size();
        r = run_fn(DRIPS, o);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(r.regs.a[4], BODY);
        const std::vector<uint32_t> d = live(5, DRIP_START);
        if (draw <= 15) {
            ASSERT_EQ(d.size(), before + 1);
            EXPECT_EQ(r.regs.d[0], d.back());
            EXPECT_EQ(r.regs.a[1], d.back());
            EXPECT_EQ(at(d.back()).param(), 0u) << "spawned with argument 0";
            // A drip starts 48 right of the body's drawn place and 8 below it: 140 to 188 and 100
            // to 108.
            EXPECT_EQ(at(d.back()).x(), fix(188));
            EXPECT_EQ(at(d.back()).y(), fix(108) | 0x2000);
            // The emitter hands over its level after this frame's scroll, 212.125 less 1.125,
            // which is 211. A level taken before the scroll would be 1.125 too low on the screen.
            EXPECT_EQ(hm.ram32(d.back() + 16), uint32_t(at(o).pos_y()));
        } else {
            EXPECT_EQ(d.size(), before);
            EXPECT_EQ(r.regs.d[0], drawn);
        }
    }
    EXPECT_EQ(at(o).pos_y(), (fix(212) | 0x2000) - 2 * int32_t(SCROLL_Y));
    // With group 5 full the drip goes to group 6; with no room it is passed over.
    fill_group(5);
    hm.put16(RAM_RNG3_SEED, seeds[0]);
    ASSERT_TRUE(run_fn(DRIPS, o).done());
    ASSERT_EQ(live(6, DRIP_START).size(), 1u);
    EXPECT_EQ(at(live(6, DRIP_START)[0]).x(), fix(188));
    fill_group(6);
    hm.put16(RAM_RNG3_SEED, seeds[0]);
    native_regs_t full{};
    r = run_fn(DRIPS, o, &full);
    ASSERT_TRUE(r.done());
    // A failed spawn is not an error: the row finishes, D0 reports that there was no object, and
    // A1 is not touched.
    EXPECT_EQ(r.regs.d[0], OBJ_NONE);
    EXPECT_EQ(r.regs.a[1], full.a[1]);
    // Its last frame, and the body's end.
    GameObj e = at(o);
    // Setting the count to 1 stands in for running the emitter through its earlier frames.
    e.counter(1).write(hm, o);
    ASSERT_TRUE(run_fn(DRIPS, o).done());
    EXPECT_EQ(at(o).handler(), OBJ_DYING1);
    const uint32_t o2 = put_obj(hm, 9, 2, GameObj{}.handler(DRIPS).parent(BODY).counter(50).pos_y(fix(200)));
    b = at(BODY);
    b.timer_byte(0).write(hm, BODY);
    ASSERT_TRUE(run_fn(DRIPS, o2).done());
    EXPECT_EQ(at(o2).handler(), OBJ_DYING1);
    // The ended body is noticed before the scroll, so the level stays exactly where it was.
    EXPECT_EQ(at(o2).pos_y(), fix(200)) << "no scroll";
}

TEST_F(SinkingWreck, ADripFallsTwoPixelsAFrameUntilItPassesItsLevel) {
    hm.put16(RAM_RNG3_SEED, 0x1111);
    const uint32_t o = put_obj(hm, 5, 1, GameObj{}.handler(DRIP_START).x(fix(100)).y(fix(150)));
    // Offset 16 is where the emitter leaves the level for a new drip. The start row moves it into
    // the world y, which the falling row compares against.
    hm.put32(o + 16, fix(153));
    native_regs_t in{};
    RowResult r = run_fn(DRIP_START, o, &in);
    ASSERT_TRUE(r.done());
    uint16_t seed = 0x1111;
    // The order of these draws matters, as each one advances the seed: the first picks the list,
    // the second the sideways shift. The shift runs from -16 to 15 and wraps as an unsigned value,
    // so low bits of 0 give 0xFFF0 in the low word.
    const uint32_t l = byte_draw(seed) & 3, second = byte_draw(seed), jitter = (second & 31) - 16;
    EXPECT_EQ(at(o).handler(), DRIP);
    EXPECT_EQ(at(o).pos_y(), fix(153)) << "its level";
    EXPECT_EQ(at(o).behaviour(), list(l));
    EXPECT_EQ(at(o).pixel_x(), int16_t(100 + jitter));
    EXPECT_EQ(at(o).colour(), 192);
    EXPECT_EQ(r.regs.d[0], (second & 0xFFFF0000) | (jitter & 0xFFFF)) << "the second draw's high word";
    EXPECT_EQ(r.regs.a[1], list(l) + 8);
    EXPECT_EQ(r.regs.a[2], work_block(5, 1));

    // The level and the drip scroll alike; the drip falls 2 a frame: 150, 152, 154 passes 153.
    std::vector<int16_t> ys;
    // The level is tested before the fall: the runs find 150 and 152, which are not past 153, then
    // 154, which ends the drip on the third.
    for (int n = 0; n < 3; n++) {
        r = run_fn(DRIP, o);
        ASSERT_TRUE(r.done());
        ys.push_back(at(o).pixel_y());
        if (at(o).handler() == OBJ_DYING1) break;
    }
    EXPECT_EQ(at(o).handler(), OBJ_DYING1);
    EXPECT_EQ(ys.size(), 3u);
    // A drip spawned below its level ends on its first tick.
    const uint32_t d = put_obj(hm, 5, 2, GameObj{}.handler(DRIP).x(fix(60)).y(fix(120)).pos_y(fix(119)).behaviour(list(0)).behaviour_timer(2));
    r = run_fn(DRIP, d);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(at(d).handler(), OBJ_DYING1);
    EXPECT_EQ(r.regs.d[0], (SCROLL_Y & 0xFFFF0000) | uint16_t(at(d).pixel_y()));
    // At its level it still falls and draws.
    const uint32_t d2 = put_obj(hm, 5, 3, GameObj{}.handler(DRIP).x(fix(60)).y(fix(120)).pos_y(fix(120)).behaviour(list(0))
                                              .behaviour_timer(2).frame(frame(6)));
    hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
    r = run_fn(DRIP, d2);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(at(d2).handler(), DRIP);
    // Equal to the level is not past it, so the drip falls 2 and scrolls 1.125, from 120 to
    // 120.875.
    EXPECT_EQ(at(d2).y(), fix(122) - int32_t(SCROLL_Y));
    EXPECT_EQ(at(d2).x(), fix(59)) << "it scrolls with the world";
    EXPECT_EQ(drawn_sprites(hm).size(), 1u);
    // Level and drip compare as signed words, above the screen too.
    struct Case {
        int16_t y, level;
        bool ends;
    };
    // Read as unsigned words both cases would turn round: -10 would be 65526, far below a drip at
    // 5, and a drip at -3 would seem to have passed a level of 5.
    for (const Case k : {Case{5, -10, true}, Case{-3, 5, false}}) {
        SCOPED_TRACE(std::to_string(k.y) + " to " + std::to_string(k.level));
        const uint32_t d3 = put_obj(hm, 5, 4, GameObj{}.handler(DRIP).x(fix(60)).y(fix(k.y)).pos_y(fix(k.level))
                                                  .behaviour(list(0)).behaviour_timer(2).frame(frame(6)));
        ASSERT_TRUE(run_fn(DRIP, d3).done());
        EXPECT_EQ(at(d3).handler(), k.ends ? OBJ_DYING1 : DRIP);
    }
}

TEST_F(SinkingWreck, TheRowsAreOfItsSubsystem) {
    expect_fn_rows({BODY_ROW, COMPANION, SMOKE_START, SMOKE, PUFF_A_START, PUFF_B_START, PUFF_B, DRIPS_START, DRIPS,
                    DRIP_START, DRIP},
                   9);
    // The companion's start row is checked as an object row, in line with its test, which runs it
    // through run_obj and not run_fn.
    expect_obj_rows({COMPANION_START}, 9);
}

}  // namespace
