// The homing pod through its register-form rows: every state with the D0,
// D1 and A1 it leaves (verify runs compare them), the glide, the opening,
// the turret's aim and rank-scaled fire, destruction, and the vortex's
// capture with both of its register results.
#include <vector>

#include "game/core/collision.h"
#include "game/core/obj_common.h"
#include "tests/game/bosses/homing_fixture.h"

namespace {

using namespace tq_test;


// Runs one pod state at a time and compares registers as well as the record. A register check
// starts from the set the row was entered with and changes only what the state should leave
// different, so it also catches a row that disturbs another register.
class Pod : public HomingTest {
protected:
    static constexpr uint32_t P = obj_addr(5, 2), PARENT = obj_addr(4, 0);
    Pod() {
        put_obj(hm, 4, 0, GameObj{}.x(fix(150) + 0x1111).y(fix(60) + 0x2222));
        // Entries are 6 bytes, a count word and a frame address, so the end marker lies at cursor
        // 12. Two entries of 2 frames each give the opening four drawn passes.
        put_anim_list(hm, OPENING_ANIM, {{2, weapon_frame(2)}, {2, weapon_frame(3)}, {-1, 0}});
        put_anim_list(hm, TURRET_ANIM, {{4, weapon_frame(4)}, {4, weapon_frame(5)}, {-1, 0}});
    }
    // A pod in `state` at pixel (x, y) on the one-tile frame 6, homing on player 1,
    // with the flip word, zoom word, +52 and the animation words as the start clears them.
    void pod(uint32_t state, int16_t x, int16_t y, uint16_t timer = 0) {
        put_obj(hm, 5, 2,
                GameObj{}
                    .handler(state)
                    .parent(PARENT)
                    .param(PLAYER_RECS[0])
                    .x(fix(x))
                    .y(fix(y))
                    .colour(0)
                    .zoom_y(0)
                    .zoom_x(0)
                    .coll_flags(0)
                    .hit_by(0)
                    .anim_list(0)
                    .anim_timer(0)
                    .frame(weapon_frame(6))
                    .hp(fix(1))
                    .timer(timer)
                    .flip(0x02)
                    .behaviour_timer(300));
        hm.put16(P + 32, 0x2C47);
        // This box, 7 to 23 across and 8 to 24 down, is already the turret's, so the opening's
        // test has to replace it first to see it change.
        hm.put16(P + 44, 7);
        hm.put16(P + 46, 23);
        hm.put16(P + 48, 8);
        hm.put16(P + 50, 24);
    }
    // The registers the rows are entered with (A0 the pod) and what a row that
    // changed none of them leaves.
    static native_regs_t entry() {
        native_regs_t r = entry_regs();
        r.a[0] = P;
        return r;
    }
    static native_regs_t expect(const native_regs_t& in) { return returned_regs(StackCall{}, in); }
    RowResult run(uint32_t row) { return call_obj_row(row, P); }
    // What the sprite routine leaves after drawing the pod's one-tile frame
    // (attribute 0x0005, flip 0x02, no colour).
    uint32_t tile_d0() const { return uint32_t(hm.ram16(P + 20) & 0xFFF) << 16 | 0x0205; }
};

// ---- start and target -----------------------------------------------------------------------------

TEST_F(Pod, TheStartPlacesThePodByItsArgumentAndSpreadsTheHeadingsHighByte) {
    // Both draws have the bit above their masks set.
    const uint32_t seed =
        seed_where(2, [](const std::vector<uint32_t>& d) { return (d[1] & 0x3F) == 5 && (d[1] & 0x40) && (d[0] & 0x20); });
    // The first draw gives the timer, its low 5 bits plus 14, so 14 to 45. The second gives the
    // spread, its low 6 bits less 32; this seed makes that -27, or 0xE5 as a byte. With the bit
    // above each mask set, a mask one bit too wide changes the result.
    hm.put32(RAM_RNG_SEED, seed);
    // The argument is read byte by byte: 0xF9 is -7 for x, 0x0C is 12 for y and 0xC7 is the
    // heading. The record starts with nonzero fields so that what the start clears can be seen.
    put_obj(hm, 5, 2, GameObj{}.handler(POSING_HOMING_POD).parent(PARENT).param(0xF90CC711).hp(-1).attack(-1).flip(3).speed(9).anim_list(0x00050000).anim_timer(7));
    hm.put16(P + 52, 0xFFFF);
    const native_regs_t in = entry();
    const RowResult r = run(POSING_HOMING_POD);
    ASSERT_TRUE(r.done());
    const std::vector<uint32_t> d = draws(seed, 2);
    // Byte 1 of the argument (0xC7) is taken without its sign; 5 - 32 is
    // added as an unsigned byte: a 16-bit sum.
    const uint16_t sum = 0x00C7 + 0xE5;
    native_regs_t want = expect(in);
    // 0xC7 + 0xE5 is 0x01AC. The carry stays in D0's low word, under the second draw's high half,
    // but just 0xAC reaches the heading's high byte.
    want.d[0] = (d[1] & 0xFFFF0000) | sum;
    want.d[1] = 0xC7;
    want.a[1] = PARENT;
    EXPECT_TRUE(same_regs(r.regs, want));
    const GameObj o = obj(P);
    EXPECT_EQ(o.angle(), 0xACC7) << "the spread lands in the high byte only";
    EXPECT_EQ(o.x(), fix(150 - 16 - 7) + 0x1111);
    EXPECT_EQ(o.y(), fix(60 - 16 + 12) + 0x2222);
    EXPECT_EQ(hm.ram16(P + 80), uint16_t(-23));
    EXPECT_EQ(hm.ram16(P + 82), uint16_t(-4));
    EXPECT_EQ(o.timer(), (d[0] & 0x1F) + 14);
    EXPECT_EQ(o.speed(), 3);
    EXPECT_EQ(o.box_left(), 4);
    EXPECT_EQ(o.box_right(), 27);
    EXPECT_EQ(o.box_top(), 4);
    EXPECT_EQ(o.box_bottom(), 27);
    EXPECT_EQ(o.hp(), 0x10000);
    EXPECT_EQ(o.attack(), 0x27100000);
    EXPECT_EQ(hm.ram16(P + 52), 0);
    EXPECT_EQ(hm.ram16(P + 58), 0);
    EXPECT_EQ(hm.ram16(P + 62), 0);
    EXPECT_EQ(hm.ram16(P + 64), uint16_t(unset_byte(64) << 8 | unset_byte(65))) << "+62 is cleared as a word";
    EXPECT_EQ(o.flip(), 0);
    EXPECT_EQ(o.frame(), GameObj{}.frame()) << "the frame is the thrower's";
    EXPECT_EQ(o.handler(), POD_WAKE);
}

TEST_F(Pod, TheTargetStateWaitsForATargetPlayerThenGlidesForThirtyFrames) {
    // It comes from the interpreted wake state, whose address the record still holds.
    pod(POD_WAKE, 100, 100, 7);
    // Without a target the state still writes: 0 goes over the old player address and its own
    // address replaces the wake state's. The timer and the box stay as they were.
    hm.put32(RAM_TARGET_PLAYER, 0);
    hm.put32(P + 80, 0x11223344);  // its offsets, which waiting leaves alone
    const native_regs_t in = entry();
    RowResult r = run(POD_TARGET);
    ASSERT_TRUE(r.done());
    EXPECT_TRUE(same_regs(r.regs, expect(in)));
    EXPECT_EQ(hm.ram32(P + 80), 0x11223344u);
    EXPECT_EQ(obj(P).box_right(), 23);
    EXPECT_EQ(obj(P).handler(), POD_TARGET);
    EXPECT_EQ(obj(P).timer(), 7);
    EXPECT_EQ(obj(P).param(), 0u);
    hm.put32(RAM_TARGET_PLAYER, PLAYER_RECS[1]);
    r = run(POD_TARGET);
    ASSERT_TRUE(r.done());
    EXPECT_TRUE(same_regs(r.regs, expect(in)));
    EXPECT_EQ(obj(P).param(), PLAYER_RECS[1]);
    EXPECT_EQ(obj(P).timer(), 30);
    EXPECT_EQ(obj(P).handler(), POD_GLIDE);
}

// ---- glide ----------------------------------------------------------------------------------------

TEST_F(Pod, TheGlideSlowsWithItsTimerAndReadsTheSineTableByTheWholeHeadingWord) {
    // The start's spread lands in the word's high byte: the table is read at
    // twice the whole word, past its 256 entries.
    hm.poke_rom16(ROM_SINE + 2 * 0x2C47, uint16_t(-0x1234));
    // The cosine is the sine a quarter turn on: 64 entries of 2 bytes, hence the 128.
    hm.poke_rom16(ROM_SINE + 128 + 2 * 0x2C47, 0x0567);
    struct Case {
        uint16_t heading;
        int16_t cos, sin;
    } cases[] = {
        {0x2C47, 0x0567, -0x1234},
        {0x0047, sin_entry(0x47 + 64), sin_entry(0x47)},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(hex(k.heading));
        // The speed is half the timer before it counts down: 30 gives 15, where 29 would give 14.
        // The step is the speed times the table entry, so 15 * 0x0567 = 0x5109 moves x by about a
        // third of a pixel.
        pod(POD_GLIDE, 100, 120, 30);
        hm.put16(P + 32, k.heading);
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        const native_regs_t in = entry();
        const RowResult r = run(POD_GLIDE);
        ASSERT_TRUE(r.done());
        const int32_t dx = 15 * k.cos, dy = 15 * k.sin;
        EXPECT_EQ(obj(P).x(), fix(100) + dx);
        EXPECT_EQ(obj(P).y(), fix(120) + dy);
        EXPECT_EQ(obj(P).angle(), k.heading);
        EXPECT_EQ(obj(P).speed(), 15);
        EXPECT_EQ(obj(P).timer(), 29);
        EXPECT_EQ(obj(P).handler(), POD_GLIDE);
        native_regs_t want = expect(in);
        // The pod is drawn before the play area is tested, so D0 keeps the draw's high half and
        // has the last coordinate tested in its low word.
        want.d[0] = (tile_d0() & 0xFFFF0000) | hm.ram16(P + 24);  // x inside: then the y
        want.d[1] = (uint32_t(dx) & 0xFFFF0000) | 0x0200;
        want.d[2] = uint32_t(dy);
        want.a[1] = SPRITE_FIRST + 16;
        want.a[3] = ROM_SINE;
        EXPECT_TRUE(same_regs(r.regs, want));
        EXPECT_EQ(drawn_sprites(hm).size(), 1u);
    }
}

TEST_F(Pod, AGlideEndsInThePlayAreaAndTheOpeningBeginsFourPixelsUpAndLeft) {
    pod(POD_GLIDE, 100, 120, 1);  // speed 1 >> 1 = 0: it stays put
    hm.put16(P + 30, 0x1234);
    // The opening steps its list from the cursor at +58, so a leftover value here would start it
    // partway in.
    hm.put32(P + 58, 0x00060003);
    hm.put16(P + 62, 9);
    ASSERT_TRUE(run(POD_GLIDE).done());
    EXPECT_EQ(obj(P).pixel_x(), 96);
    EXPECT_EQ(obj(P).pixel_y(), 116);
    EXPECT_EQ(hm.ram16(P + 30), 0);
    EXPECT_EQ(hm.ram16(P + 58), 0);
    EXPECT_EQ(hm.ram16(P + 62), 0);
    EXPECT_EQ(obj(P).handler(), POD_OPENING);
}

TEST_F(Pod, AGlidingPodThatLeavesThePlayAreaIsFreedWithTheCoordinateThatFailedInD0) {
    struct Case {
        int16_t x, y;
        bool freed;
        int16_t d0;
    } cases[] = {
        {PLAY_X_MAX, PLAY_Y_MAX, false, PLAY_Y_MAX}, {PLAY_X_MIN, PLAY_Y_MIN, false, PLAY_Y_MIN},
        {PLAY_X_MAX + 1, 500, true, PLAY_X_MAX + 1}, {PLAY_X_MIN - 1, 100, true, PLAY_X_MIN - 1},
        {100, PLAY_Y_MAX + 1, true, PLAY_Y_MAX + 1},  {100, PLAY_Y_MIN - 1, true, PLAY_Y_MIN - 1},
    };
    for (const Case& k : cases) {
        // Timer 1 makes the speed 0, so the pod is tested exactly where it is put, and the limits
        // themselves count as inside. The third case also has a y of 500 but leaves its x in D0: x
        // is tested first, and a failure ends the test.
        pod(POD_GLIDE, k.x, k.y, 1);
        const RowResult r = run(POD_GLIDE);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(obj_is_free(hm, 5, 2), k.freed) << k.x << "," << k.y;
        EXPECT_EQ(int16_t(r.regs.d[0]), k.d0) << k.x << "," << k.y;
    }
}

// ---- vortex capture -------------------------------------------------------------------------------

TEST_F(Pod, APodCaughtWhereThePullInDrawsItHasOneSpriteAndItsDrawsRegisters) {
    hm.put8(RAM_BOMB_STATE, VORTEX_OPEN);
    // With radius 0 the pod is caught but not yet inside, so it is drawn once more; the next test
    // uses radii that take it in.
    hm.put16(RAM_VORTEX_RADIUS, 0);
    for (const uint32_t state : {POD_GLIDE, POD_OPENING, POD_TURRET}) {
        pod(state, 172, 120, 6);
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        const uint32_t before = score(1);
        const native_regs_t in = entry();
        const RowResult r = run(state);
        ASSERT_TRUE(r.done()) << hex(state);
        EXPECT_EQ(obj(P).handler(), COLL_STATE_VORTEX) << hex(state);
        EXPECT_EQ(score(1), before + 300) << "the scoring player";
        EXPECT_EQ(drawn_sprites(hm).size(), 1u);
        native_regs_t want = expect(in);
        // The glide is held to the same values as the other two states: once caught it does not go
        // on to its play area test, which would have put y in D0's low word.
        want.d[0] = tile_d0();
        want.d[1] = (in.d[1] & 0xFFFF0000) | 0x0200;
        want.a[1] = SPRITE_FIRST + 16;
        EXPECT_TRUE(same_regs(r.regs, want)) << hex(state);
    }
}

TEST_F(Pod, APodCaughtInsideTheVortexRadiusLeavesTheMeasureFromTheSquareRootTable) {
    hm.put8(RAM_BOMB_STATE, VORTEX_OPEN);
    // The frame's centre lies 20 right of and 12 below (160, 116): q = 2 (400 + 144) = 1088,
    // which takes entry 1088 >> 8 = 4 scaled by 8.
    const uint32_t root = uint32_t(root_entry(4)) << 8;
    const int16_t reach = int16_t(4 * (root >> 16));
    // The difference is a word, whichever its sign.
    for (const int16_t radius : {int16_t(200), int16_t(30000)})
    for (const uint32_t state : {POD_GLIDE, POD_OPENING, POD_TURRET}) {
        SCOPED_TRACE(radius);
        hm.put16(RAM_VORTEX_RADIUS, uint16_t(radius));
        // The centre is 8 pixels into the one-tile frame on both axes: 172 + 8 - 160 = 20 and 120
        // + 8 - 116 = 12.
        pod(state, 172, 120, 6);
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        const native_regs_t in = entry();
        const RowResult r = run(state);
        ASSERT_TRUE(r.done()) << hex(state);
        EXPECT_EQ(obj(P).handler(), COLL_STATE_VORTEX_END) << hex(state);
        EXPECT_TRUE(drawn_sprites(hm).empty());
        native_regs_t want = expect(in);
        want.d[0] = root << 16 | uint16_t(reach - radius);
        want.d[1] = (in.d[1] & 0xFFFF0000) | 12;
        // The opening steps its list, and so its frame, before the vortex test.
        want.a[1] = (state == POD_OPENING ? weapon_frame(2) : weapon_frame(6)) + 4;
        EXPECT_TRUE(same_regs(r.regs, want)) << hex(state);
    }
}

// ---- opening --------------------------------------------------------------------------------------

TEST_F(Pod, TheOpeningPlaysItsListAndAtItsEndBecomesATurretWithItsNewBox) {
    pod(POD_OPENING, 100, 120);
    // The box the start gave it, unlike the turret's.
    for (const auto& [off, edge] : {std::pair{44u, 4}, {46u, 27}, {48u, 4}, {50u, 27}}) hm.put16(P + off, uint16_t(edge));
    std::vector<uint32_t> frames;
    const native_regs_t in = entry();
    // The first pass already shows the first entry, so four passes draw and the fifth finds the
    // end. Resetting the sprite pointer each time keeps the expected A1 one 16-byte sprite past
    // the start.
    for (int f = 0; f < 4; f++) {
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        const RowResult r = run(POD_OPENING);
        ASSERT_TRUE(r.done());
        frames.push_back(obj(P).frame());
        native_regs_t want = expect(in);
        want.d[0] = tile_d0();
        want.d[1] = (in.d[1] & 0xFFFF0000) | 0x0200;
        want.a[1] = SPRITE_FIRST + 16;
        EXPECT_TRUE(same_regs(r.regs, want)) << f;
        EXPECT_EQ(obj(P).handler(), POD_OPENING);
    }
    EXPECT_EQ(frames, (std::vector<uint32_t>{weapon_frame(2), weapon_frame(2), weapon_frame(3), weapon_frame(3)}));
    hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
    const RowResult r = run(POD_OPENING);
    ASSERT_TRUE(r.done());
    native_regs_t want = expect(in);
    // Two entries of 6 bytes put the cursor at 12. This pass draws no sprite, so the high halves
    // of D0 and D1 are still the caller's.
    want.d[0] = (in.d[0] & 0xFFFF0000) | 12;  // the cursor on the end marker
    want.d[1] = (in.d[1] & 0xFFFF0000) | 3;   // the count that ran past the last entry
    want.a[1] = OPENING_ANIM;
    EXPECT_TRUE(same_regs(r.regs, want));
    const GameObj o = obj(P);
    EXPECT_EQ(o.pixel_x(), 92);
    EXPECT_EQ(o.pixel_y(), 112);
    EXPECT_EQ(o.box_left(), 7);
    EXPECT_EQ(o.box_top(), 8);
    EXPECT_EQ(o.box_right(), 23);
    EXPECT_EQ(o.box_bottom(), 24);
    EXPECT_EQ(o.timer(), 0);
    EXPECT_EQ(o.handler(), POD_TURRET);
    EXPECT_TRUE(drawn_sprites(hm).empty());

    // A cursor already on the end marker makes the turret without a step; D1 stays.
    pod(POD_OPENING, 100, 120);
    hm.put16(P + 58, 12);
    const RowResult at_end = run(POD_OPENING);
    ASSERT_TRUE(at_end.done());
    want = expect(in);
    want.d[0] = (in.d[0] & 0xFFFF0000) | 12;
    want.a[1] = OPENING_ANIM;
    EXPECT_TRUE(same_regs(at_end.regs, want));
    EXPECT_EQ(obj(P).handler(), POD_TURRET);
}

TEST_F(Pod, AnOpeningOrTurretFrameThatCannotBeDrawnDeclines) {
    hm.poke_rom32(weapon_frame(21), 0x00000001);  // no rows: 65536 cells
    for (const auto& [state, list] : {std::pair{POD_OPENING, OPENING_ANIM}, std::pair{POD_TURRET, TURRET_ANIM}}) {
        SCOPED_TRACE(hex(state));
        put_anim_list(hm, list, {{2, weapon_frame(21)}, {-1, 0}});
        pod(state, 100, 120);
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        EXPECT_TRUE(declined_clean(run(state)));
    }
}

// ---- turret ---------------------------------------------------------------------------------------

class Turret : public Pod {
protected:
    // The pod's box centre lies 23 left of and 2 above player 1's.
    Turret() {
        // The pod's box centre is 30 + (7 + 23) / 2 = 45 across and 140 + (8 + 24) / 2 = 156 down.
        // Player 1's is 60 + 8 = 68 and 150 + 8 = 158, which gives the 23 and the 2.
        pod(POD_TURRET, 30, 140, 0);
        // The aim takes the box centres: player 1's box starts at its position.
        put_player(hm, 0, PlayerRec{}.lives(2).pixel_x(60).pixel_y(150).box_left(0).box_right(16).box_top(0).box_bottom(16));
    }
    // The aim of a pod at pixel (30, y): its box centre lies 23 left of player 1's and 142 - y above it.
    static uint8_t aim(int16_t y = 140) { return uint8_t(angle_of(23, uint32_t(142 - y)) + 8); }
};

TEST_F(Turret, TheTurretAimsAtItsPlayerAnimatesJoinsTheListsAndHoldsFireForFortyFrames) {
    block().no_hit(0xFF).write(hm);
    const native_regs_t in = entry();
    // The run that takes the timer to 40 is the first that may fire, so 39 passes from a timer of
    // 0 stop just short of it.
    for (uint16_t age = 1; age <= 39; age++) {
        // Both lists are emptied for each pass, so a single entry in each shows that the pod joins
        // once a pass, as a target and as a hazard.
        put_coll_list(hm, COLL_TARGETS, {});
        put_coll_list(hm, COLL_HAZARDS, {});
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        const uint32_t seed = hm.ram32(RAM_RNG_SEED);
        const RowResult r = run(POD_TURRET);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(obj(P).timer(), age);
        EXPECT_EQ(hm.ram32(RAM_RNG_SEED), seed) << "no roll before the 40th frame";
        EXPECT_EQ(hm.ram16(P + 32), aim());
        EXPECT_EQ(coll_list(hm, COLL_TARGETS), std::vector<uint32_t>{P});
        EXPECT_EQ(coll_list(hm, COLL_HAZARDS), std::vector<uint32_t>{P});
        native_regs_t want = expect(in);
        want.d[0] = tile_d0();
        want.d[1] = (in.d[1] & 0xFFFF0000) | 0x0200;
        want.a[1] = SPRITE_FIRST + 16;
        ASSERT_TRUE(same_regs(r.regs, want)) << age;
    }
    // The list goes round in 8 passes, 4 for each entry. Pass 39 is the seventh of its round, so
    // the second entry is showing.
    EXPECT_EQ(obj(P).frame(), weapon_frame(5));
    EXPECT_EQ(obj(P).handler(), POD_TURRET);
    EXPECT_TRUE(live(9, 2, PROJ_STATE_CHARGE).empty());
}

// The figures fit (384 - rank) * 38 rotated right by 8 bits, with m the low word and the byte that
// fell off at the top of D1. Rank 128 gives 0x2600: m 38, top 0. Rank 127 gives 0x2626: the same
// m, top 0x2600. Rank 390 wraps to 0xFFFA * 38 = 0x25FF1C: m 0x25FF, top 0x1C00. Rank 384 gives 0,
// raised to 1.
TEST_F(Turret, FromTheFortiethFrameItFiresWithAChanceOfTheRankScaledMIn65536) {
    struct Case {
        const char* what;
        uint16_t rank;
        uint16_t m;
        uint16_t d1_high;  // of the rotated product
        bool fires;
        int16_t y = 140;
    } cases[] = {
        {"rank 128, 38 in 65536, no shot", 128, 38, 0x0000, false},
        {"rank 128, a shot", 128, 38, 0x0000, true},
        {"rank 127: the product's low byte rotates up", 127, 38, 0x2600, false},
        {"top rank: m of 0 counts as 1", 384, 1, 0x0000, false},
        {"top rank, the one draw that fires", 384, 1, 0x0000, true},
        {"beyond the top rank the difference wraps", 390, 0x25FF, 0x1C00, false},
        {"a shot aimed down takes the heading's top four bits", 384, 1, 0x0000, true, 100},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        pod(POD_TURRET, 30, k.y, 39);
        hm.put16(RAM_RANK_WORD, k.rank);
        // Looks for a seed whose next draw has its low word on the wanted side of m: below m
        // fires, m and above does not. For an m of 1 only a low word of 0 fires.
        const uint32_t seed = seed_where(1, [&](const std::vector<uint32_t>& d) { return (uint16_t(d[0]) < k.m) == k.fires; });
        hm.put32(RAM_RNG_SEED, seed);
        for (uint32_t s = 0; s < OBJ_SLOTS; s++) obj_set_free(hm, 9, s, true);
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        const native_regs_t in = entry();
        const RowResult r = run(POD_TURRET);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(hm.ram32(RAM_RNG_SEED), step_main(seed));
        const std::vector<uint32_t> shots = live(9, 2, PROJ_STATE_CHARGE);
        ASSERT_EQ(shots.size(), k.fires ? 1u : 0u);
        // The aim's top four bits pick one of 16 headings: an aim of 0x33 becomes 0x3000. The 8
        // that aim() adds is half a step, so the masking rounds to the nearest heading rather than
        // down.
        const uint32_t arg = 0x10100000 | (uint32_t(aim(k.y)) << 8 & 0xF000);
        if (k.fires) {
            EXPECT_EQ(obj(shots[0]).param(), arg);
            EXPECT_EQ(obj(shots[0]).parent(), P);
        }
        native_regs_t want = expect(in);
        want.d[0] = tile_d0();
        // A shot leaves the high half of its argument, 0x1010, in D1; without one the rotated
        // product's is still there. The draw then sets the low word in both cases.
        want.d[1] = uint32_t(k.fires ? 0x1010 : k.d1_high) << 16 | 0x0200;
        want.a[1] = SPRITE_FIRST + 16;
        EXPECT_TRUE(same_regs(r.regs, want));
    }
}

TEST_F(Turret, ItsShotsTakeGroupsNineAndTen) {
    const auto fire = [&] {
        pod(POD_TURRET, 30, 140, 39);
        hm.put16(RAM_RANK_WORD, 384);  // m = 1: the draw 0 fires
        hm.put32(RAM_RNG_SEED, seed_where(1, [](const std::vector<uint32_t>& d) { return uint16_t(d[0]) == 0; }));
        ASSERT_TRUE(run(POD_TURRET).done());
    };
    EXPECT_EQ(landings(9, 2, PROJ_STATE_CHARGE, fire), landing_groups(9, 2));
}

TEST_F(Turret, AGridFrameLeavesTheGridResultsOfTheSpriteRoutine) {
    put_grid_frame(hm, weapon_frame(20), 2, 1, 0x0E00);
    put_anim_list(hm, TURRET_ANIM, {{4, weapon_frame(20)}, {-1, 0}});
    pod(POD_TURRET, 30, 140, 39);
    const native_regs_t in = entry();
    const RowResult r = run(POD_TURRET);
    ASSERT_TRUE(r.done());
    native_regs_t want = expect(in);
    // A grid overwrites D0 and D1 whole, unlike a single tile, which leaves D1's high half alone.
    // The roll made in this fortieth frame therefore cannot show in them, fired or not, and no
    // seed has to be chosen. A1 moves by two sprites of 16 bytes.
    want.d[0] = 0x0000FFFF;
    want.d[1] = (2u << 16) - 1;
    want.a[1] = SPRITE_FIRST + 32;
    EXPECT_TRUE(same_regs(r.regs, want));
}

TEST_F(Turret, ADestroyedPodPaysItsShooterAndBreaksUpWithTwoSounds) {
    struct Case {
        const char* what;
        bool destroyed, alt, record_sound;
        std::vector<uint8_t> sounds;
    } cases[] = {
        {"shot down", true, false, true, {53, 42}},
        {"shot down, alternative sounds", true, true, true, {136, 125}},
        {"shot down, silent record", true, false, false, {53}},
        {"boss shutdown", false, false, true, {53, 42}},
    };

    // The score goes to the parent of the record that hit, so this shot belongs to player 2 while
    // the pod itself aims at player 1.
    const uint32_t shot = put_obj(hm, 8, 0, GameObj{}.parent(PLAYER_RECS[1]));
    put_obj(hm, 5, 1, GameObj{});  // a neighbour whose bytes show a stray write
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        pod(POD_TURRET, 30, 140, 50);
        hm.put16(P + 66, 4);
        hm.put32(P + 58, 0x00120034);
        hm.put16(P + 62, 7);
        if (k.destroyed) {
            // No hit points in the whole long, a hit mark and the address of the hitting record
            // stand for a killing shot. The boss shutdown flag breaks the pod up with the same
            // sounds but pays nobody.
            hm.put32(P + 36, 0);
            hm.put8(P + 53, 1);
            hm.put32(P + 54, shot);
        } else {
            hm.put8(RAM_GAME_FLAGS, FLAG_BOSS_SHUTDOWN);
        }
        hm.put8(RAM_SND_ALT, k.alt ? 1 : 0);
        // The debris record's first word is its own sound, played after 53; 0 means none. The
        // other sound set adds 83 to each, so 53 and 42 become 136 and 125.
        hm.poke_rom16(debris_rec(2), k.record_sound ? 42 : 0);
        const uint32_t before = score(1);
        const native_regs_t in = entry();
        const RowResult r = run(POD_TURRET);
        ASSERT_TRUE(r.done());
        hm.put8(RAM_GAME_FLAGS, 0);
        EXPECT_EQ(played(r), k.sounds);
        EXPECT_EQ(score(1), before + (k.destroyed ? 300 : 0));
        const GameObj o = obj(P);
        EXPECT_EQ(o.pixel_x(), 38);
        EXPECT_EQ(o.pixel_y(), 148);
        EXPECT_EQ(o.speed(), 0);
        EXPECT_EQ(o.param(), debris_rec(2) + 2);
        EXPECT_EQ(hm.ram16(P + 58), 0);
        EXPECT_EQ(hm.ram16(P + 62), 0);
        EXPECT_EQ(hm.ram16(P + 28), 0);
        EXPECT_EQ(o.handler(), PROJ_STATE_DEATH);
        EXPECT_TRUE(drawn_sprites(hm).empty());
        const uint32_t paid = PLAYER_RECS[1] + coll_rec::SCORE;
        // Writes may touch the pod, the paid player's score and the sound area and nothing else,
        // which keeps the neighbour in slot 1 unchanged.
        EXPECT_TRUE(writes_only(r, {{P, P + OBJ_SIZE - 1}, {paid, paid + 3}, {RAM_SND_CHANNELS, RAM_SND_MSG + 3}}));
        native_regs_t want = expect(in);
        const uint16_t code = k.record_sound ? (k.alt ? 125 : 42) : 0;
        // Paying leaves 300 in D0 as a long, so its high half is 0; a shutdown pays nothing and
        // keeps the caller's. The low word is the last sound's code, or 0 from a silent record.
        want.d[0] = ((k.destroyed ? 300u : in.d[0]) & 0xFFFF0000) | code;
        want.a[1] = debris_rec(2) + 2;
        EXPECT_TRUE(same_regs(r.regs, want));
    }
    // The last 1/65536 of a hit point keeps the turret going.
    pod(POD_TURRET, 30, 140, 5);
    // The integer word is 0 with this value, so a check of that word alone would break the pod up;
    // all 32 bits count.
    hm.put32(P + 36, 1);
    ASSERT_TRUE(run(POD_TURRET).done());
    EXPECT_EQ(obj(P).handler(), POD_TURRET);
}

TEST_F(Turret, ATurretWhoseAnimationNeverShowsAFrameDeclines) {
    // The single entry lasts 0 frames and the marker after it sends the list back to its start, so
    // stepping would never settle on a frame. The state has to decline rather than go round
    // without end.
    put_anim_list(hm, TURRET_ANIM, {{0, weapon_frame(4)}, {-1, 0}});
    EXPECT_TRUE(declined_clean(run(POD_TURRET)));
}

}  // namespace
