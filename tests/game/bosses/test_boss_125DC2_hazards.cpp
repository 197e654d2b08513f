// The rays, bombs, splash drops and rising debris of the boss 0x125DC2
// through their rows: the ray's run and end, the bomb's growth, fall, burst
// and explosion, the drops' throw and fall, and the debris thrown up when
// the boss rises.
#include <string>
#include <vector>

#include "game/core/collision.h"
#include "game/objects/obj_13E4EE.h"
#include "tests/game/bosses/boss_125DC2_fixture.h"

namespace {

using namespace tq_test;
using namespace tq_test::boss_125DC2;

// The hazard sits in group 9 and its parent in group 4, apart from the groups that receive debris
// (0) and drops (5 and 6), so freeing or filling those groups never collides with the pair under
// test.
constexpr uint32_t H = obj_addr(9, 0);  // the hazard under test
constexpr uint32_t PARENT = obj_addr(4, 0);
// One as a 16.16 fixed-point number, the form in which hit points and attack are stored here.
constexpr uint32_t ONE = 0x10000;
// Eight times 0x21 is 0x108 and eight times 0x25 is 0x128. Cut to bytes they leave 0x08 and 0x28,
// which is why the burst test expects debris of 0x0828 from this frame.
constexpr uint32_t BIG_FRAME = 0x1E5100;    // words 0x21 and 0x25: sizes whose 8-fold overflows a byte
constexpr uint32_t SMALL_FRAME = 0x1E5200;  // words 1 and 5

// Each case writes a hazard with put_hazard, runs one handler through tick and reads the object
// back with at(H). Cases in a loop share the same memory, so whatever a case changes in the
// parent, the flags or the pool has to be set again for the next one.
class Hazards : public Boss125DC2Parts {
protected:
    Hazards() {
        // There are 33 entries rather than 32 because the picture index is (heading + 4) / 8
        // without a wrap: heading 0xFC gives 256 / 8 = 32. Each entry gets its own frame so that a
        // wrong index shows.
        rom_longs(hm, RAY_PICTURES, 33, [](uint32_t i) { return lf(i); });
        for (uint32_t k = 0; k < 4; k++) {
            // A row is eight bytes: four signed box distances, then the frame pointer. Row 0 is
            // -1, 2, 10, 20 with lf(40) and row 3 is -4, 5, 13, 23 with lf(43), so no two rows can
            // be mistaken for each other.
            hm.poke_rom_bytes(DROP_KINDS + 8 * k, {uint8_t(-1 - int(k)), uint8_t(2 + k), uint8_t(10 + k), uint8_t(20 + k)});
            hm.poke_rom32(DROP_KINDS + 8 * k + 4, lf(40 + k));
        }
        rom_longs(hm, RISING_FRAMES, 4, [](uint32_t i) { return lf(44 + i); });
        hm.poke_rom16(BIG_FRAME, 0x21);
        hm.poke_rom16(BIG_FRAME + 2, 0x25);
        hm.poke_rom16(SMALL_FRAME, 1);
        hm.poke_rom16(SMALL_FRAME + 2, 5);
        // The position fractions and the low angle byte are deliberately non-zero. They show which
        // hazards keep the parent's fraction (a drop does, a ray does not) and that a ray reads
        // only the high byte, 0x40, as the heading.
        put_obj(hm, 4, 0, GameObj{}.handler(0x12ABCD).parent(HEAD).hp(ONE).x(fix(100) + 0x4321).y(fix(60) + 0x8765)
                              .angle(0x40C3));
    }
    // Rewrites the slot for each case and links the hazard to PARENT whatever the caller passed.
    // Extra words such as +34 or +80 must be written after this call.
    void put_hazard(GameObj o) const { put_obj(hm, 9, 0, o.parent(PARENT)); }
    void bomb_state(uint8_t v) const { hm.put8(RAM_BOMB_STATE, v); }
};

// ---- ray ------------------------------------------------------------------------------------------

TEST_F(Hazards, TheRayTakesOffsetStartAndEndDistanceFromItsArgumentBytes) {
    // The four argument bytes are read unsigned: x and y less 8, the run times 4, the end times 8.
    // For 0x5A3C0710 that is 90 - 8 = 82, 60 - 8 = 52, 7 * 4 = 28 and 16 * 8 = 0x80. The second
    // case proves that 0xF0 and 0xFF are not sign-extended.
    struct Case {
        uint32_t arg;
        int16_t x, y, run, end;
    } cases[] = {{0x5A3C0710, 82, 52, 28, 0x80}, {0xF0FFFFFF, 232, 247, 1020, 0x7F8}};
    for (const Case& k : cases) {
        // Hit points, attack and timer start with wrong values so that the checks below prove the
        // start state overwrites them.
        put_hazard(GameObj{}.handler(RAY_START).param(k.arg).hp(-4).attack(9).anim_timer(5));
        ASSERT_TRUE(tick(RAY_START, H).done());
        const GameObj o = at(H);
        EXPECT_EQ(o.get<int16_t>(80), k.x) << hex(k.arg);
        EXPECT_EQ(o.get<int16_t>(82), k.y);
        EXPECT_EQ(o.speed(), k.run);
        EXPECT_EQ(o.get<int16_t>(34), k.end);
        EXPECT_EQ(o.box_left(), 3);
        EXPECT_EQ(o.box_top(), 3);
        EXPECT_EQ(o.box_right(), 12);
        EXPECT_EQ(o.box_bottom(), 12);
        EXPECT_EQ(o.hp(), int32_t(ONE));
        EXPECT_EQ(o.attack(), int32_t(ONE));
        EXPECT_EQ(o.anim_timer(), 0);
        EXPECT_EQ(o.handler(), RAY);
    }
}

TEST_F(Hazards, TheRayStandsItsDistanceOutAlongItsParentsHeadingAndFlickers) {
    // The ray's own position is junk because each frame rebuilds it from the parent: 100 + 5 and
    // 60 - 3 in whole pixels, plus the run along the heading. Nothing of 0x7777, 0x8888 or the
    // parent's fractions may survive.
    put_hazard(GameObj{}.handler(RAY).speed(28).colour(0x03).x(0x7777).y(0x8888));
    hm.put16(H + 80, 5);
    hm.put16(H + 82, uint16_t(-3));
    hm.put16(H + 34, 200);
    new_frame();
    ASSERT_TRUE(tick(RAY, H).done());
    const GameObj o = at(H);
    EXPECT_EQ(o.angle(), 0x40);
    EXPECT_EQ(o.x(), fix(105) + 28 * sin_entry(0x40 + 64));
    EXPECT_EQ(o.y(), fix(57) + 28 * sin_entry(0x40));
    // The flicker is an exclusive or with a fixed mask, so applying it a second time brings the
    // first colour back.
    EXPECT_EQ(o.colour(), 0x03 ^ 0x2E);
    EXPECT_EQ(o.frame(), lf(8)) << "picture (0x40 + 4) / 8";
    EXPECT_EQ(tiles_from(SPRITE_FIRST), std::vector<uint16_t>{0x0908});
    EXPECT_EQ(coll_list(hm, COLL_HAZARDS), std::vector<uint32_t>{H});
    EXPECT_TRUE(coll_list(hm, COLL_TARGETS).empty());
    // The run grows by 32 a frame, and the position above still uses the old value of 28.
    EXPECT_EQ(o.speed(), 60);
    EXPECT_EQ(o.handler(), RAY);

    // The pictures run by eighths of the heading, the last four headings past
    // the table's end; the step goes along the whole heading byte.
    struct Pic {
        // Adding 4 before the division rounds to the nearest eighth: 3 gives 7 / 8 = 0, 4 gives 8
        // / 8 = 1, and 0xFB gives 255 / 8 = 31.
        uint8_t heading;
        uint32_t frame;
    } pics[] = {{0, lf(0)}, {3, lf(0)}, {4, lf(1)}, {0xFB, lf(31)}, {0xFC, lf(32)}};
    for (const Pic& p : pics) {
        // The high byte of the parent's big-endian angle word is the heading, so a byte write at
        // +32 changes it and leaves the low byte alone.
        hm.put8(PARENT + 32, p.heading);
        put_hazard(GameObj{}.handler(RAY).speed(4));
        hm.put32(H + 80, 0);
        hm.put16(H + 34, 200);
        new_frame();
        ASSERT_TRUE(tick(RAY, H).done());
        EXPECT_EQ(at(H).frame(), p.frame) << int(p.heading);
        // The horizontal part is the sine a quarter turn on, and the sum has to wrap to a byte:
        // 0xFC + 64 becomes 0x3C.
        EXPECT_EQ(at(H).x(), fix(100) + 4 * sin_entry(uint8_t(p.heading + 64))) << int(p.heading);
        EXPECT_EQ(at(H).y(), fix(60) + 4 * sin_entry(p.heading)) << int(p.heading);
    }
}

TEST_F(Hazards, TheRayVanishesOnceItsDistanceReachesItsEnd) {
    // The end is compared with the run after its step of 32, as signed numbers, and equality
    // already ends the ray. 7 becomes 39 and stays below 40, while 8 becomes 40 and goes. -53
    // becomes -21 and stays, while -50 becomes -18 and has passed -20.
    struct Case {
        int16_t run, end;
        bool kept;
    } cases[] = {{40, 40, false}, {7, 40, true}, {8, 40, false}, {-50, -20, false}, {-53, -20, true}};
    for (const Case& k : cases) {
        put_hazard(GameObj{}.handler(RAY).speed(k.run));
        hm.put16(H + 34, uint16_t(k.end));
        // Starts the case with an empty sprite list. Without it the tiles of earlier cases would
        // add up and the count of one would fail.
        new_frame();
        ASSERT_TRUE(tick(RAY, H).done());
        EXPECT_EQ(tiles_from(SPRITE_FIRST).size(), 1u) << "drawn in its last frame too";
        EXPECT_EQ(obj_is_free(hm, 9, 0), !k.kept) << k.run << " to " << k.end;
    }
}

TEST_F(Hazards, TheRayExplodesWhenItsParentDiesAtTheShutdownOrWhenABombIsTriggered) {
    // The dead parent and the shutdown are tested before the ray does anything, so nothing is
    // drawn. The triggered bomb is acted on only after the ray has moved and drawn, hence one tile
    // in that case. Zero hit points count as dead just as negative ones do.
    struct Case {
        const char* why;
        int32_t parent_hp;
        uint8_t flags, bomb;
        bool drawn;
    } cases[] = {
        {"parent dead", 0, 0, 0, false},
        {"parent below zero", -1, 0, 0, false},
        {"shutdown", int32_t(ONE), FLAG_BOSS_SHUTDOWN, 0, false},
        {"bomb triggered", int32_t(ONE), 0, 0x01, true},
    };
    for (const Case& k : cases) {
        hm.put32(PARENT + 36, uint32_t(k.parent_hp));
        hm.put8(RAM_GAME_FLAGS, k.flags);
        bomb_state(k.bomb);
        // Flip, zoom and the animation fields get non-zero values so that the zeros expected below
        // prove that the change to the death state clears them.
        put_hazard(GameObj{}.handler(RAY).speed(28).anim_list(0x00030004).flip(1).zoom_y(2).zoom_x(3));
        hm.put16(H + 62, 5);
        hm.put16(H + 34, 200);
        new_frame();
        const RowResult r = tick(RAY, H);
        ASSERT_TRUE(r.done()) << k.why;
        const GameObj o = at(H);
        EXPECT_EQ(o.speed(), 10) << k.why;
        EXPECT_EQ(o.param(), RAY_END_LIST);
        EXPECT_EQ(hm.ram16(H + 58), 0);
        EXPECT_EQ(o.anim_timer(), 0);
        EXPECT_EQ(hm.ram16(H + 28), 0);
        EXPECT_EQ(hm.ram16(H + 30), 0);
        // Only a ray that ran its frame took its parent's heading first.
        EXPECT_EQ(o.angle(), k.drawn ? 0x40 : GameObj{}.angle()) << "the words +28 and +30 alone";
        EXPECT_EQ(o.handler(), PROJ_STATE_DEATH);
        // The ray's explosion makes no sound, unlike that of a falling bomb.
        EXPECT_TRUE(played(r).empty());
        EXPECT_EQ(tiles_from(SPRITE_FIRST).size(), k.drawn ? 1u : 0u) << k.why;
    }
}

// ---- bomb -----------------------------------------------------------------------------------------

TEST_F(Hazards, TheBombTakesOffsetAngleAndDrawingParityFromItsArgument) {
    // Here the offset bytes are signed, unlike the ray's: 0xF0 is -16 and 0xF4 is -12. The third
    // byte is the angle, and only the top bit of the last byte gives the parity, so 0x80 yields 1
    // and 0x7F yields 0.
    struct Case {
        uint32_t arg;
        int16_t x, y;
        uint16_t angle, parity;
    } cases[] = {{0xF00C9A80, -16, 12, 0x9A, 1}, {0x10F4407F, 16, -12, 0x40, 0}};
    for (const Case& k : cases) {
        put_hazard(GameObj{}.handler(BOMB_START).param(k.arg).frame(lf(1)).hp(-7).attack(9));
        ASSERT_TRUE(tick(BOMB_START, H).done());
        const GameObj o = at(H);
        EXPECT_EQ(o.frame(), BOMB_FRAME);
        EXPECT_EQ(o.get<int16_t>(80), k.x) << hex(k.arg);
        EXPECT_EQ(o.get<int16_t>(82), k.y);
        EXPECT_EQ(o.angle(), k.angle);
        EXPECT_EQ(o.get<uint16_t>(34), k.parity);
        EXPECT_EQ(o.box_left(), 8);
        EXPECT_EQ(o.box_top(), 23);
        EXPECT_EQ(o.box_right(), 8);
        EXPECT_EQ(o.box_bottom(), 23);
        EXPECT_EQ(o.hp(), 0);
        EXPECT_EQ(o.attack(), int32_t(ONE));
        EXPECT_EQ(o.speed(), 32);
        EXPECT_EQ(o.timer(), 255);
        EXPECT_EQ(o.handler(), BOMB_GROWING);
    }
}

TEST_F(Hazards, TheGrowingBombZoomsByItsTimerAndStaysCentredBesideItsParent) {
    // The bomb's frame is 3 cells high and 2 wide.
    struct Case {
        // The corrections equal the size times the timer over 256, rounded down, less the size. At
        // 129 a bomb 16 wide and 24 high gives 8 - 16 = -8 and 12 - 24 = -12. From 3 down the
        // product rounds to zero and the whole size is taken off.
        uint16_t timer;
        int dx, dy;  // the zoom correction
    } cases[] = {{255, -1, -1}, {129, -8, -12}, {3, -16, -24}, {2, -16, -24}, {1, -16, -24}};
    for (const Case& k : cases) {
        put_hazard(GameObj{}.handler(BOMB_GROWING).frame(BOMB_FRAME).timer(k.timer).x(0x00000ABC));
        hm.put16(H + 80, uint16_t(-16));
        hm.put16(H + 82, 12);
        new_frame();
        ASSERT_TRUE(tick(BOMB_GROWING, H).done());
        const GameObj o = at(H);
        // Its last growing frame drops it at full size.
        const uint8_t zoom = k.timer > 2 ? uint8_t(k.timer) : 0;
        EXPECT_EQ(o.zoom_y(), zoom) << k.timer;
        EXPECT_EQ(o.zoom_x(), zoom);
        // The timer drops by 2 and the bomb goes on growing only while the result is above zero: 3
        // leaves 1 and grows on, 2 leaves 0 and falls.
        EXPECT_EQ(o.handler(), k.timer > 2 ? BOMB_GROWING : BOMB_FALLING);
        EXPECT_EQ(o.pixel_x(), 100 - 16 + k.dx) << k.timer;
        EXPECT_EQ(o.pixel_y(), 60 + 12 + k.dy) << k.timer;
        EXPECT_EQ(o.x() & 0xFFFF, 0x0ABC) << "its own fraction stays";
        // A timer of 1 goes below zero and is stored as 0xFFFF. The handler has to treat that as
        // finished, not as a large count.
        EXPECT_EQ(o.timer(), uint16_t(k.timer - 2));
    }
}

TEST_F(Hazards, TheBombGrows128FramesDrawnOnEveryOtherFrameThenDropsWithItsSound) {
    for (const bool alt : {false, true}) {
        // Starting from 255 in steps of 2, the timer is 1 on the 128th tick, which is the tick
        // that switches to falling.
        put_hazard(GameObj{}.handler(BOMB_GROWING).frame(BOMB_FRAME).timer(255));
        hm.put16(H + 34, 1);
        hm.put8(RAM_SND_ALT, alt ? 1 : 0);
        new_frame();
        uint32_t drawn = 0;
        RowResult last;
        for (uint16_t f = 0; f < 128; f++) {
            // The bomb is drawn when the low bit of the frame counter equals its parity word, here
            // 1. Bombs of opposite parity therefore take turns.
            hm.put16(RAM_GAME_FRAME, f);
            // No new frame is started inside the loop, so sprites pile up. A moved write pointer
            // is what tells whether this one tick drew.
            const uint32_t before = hm.ram32(RAM_SPRITE_PTR);
            last = tick(at(H).handler(), H);
            ASSERT_TRUE(last.done());
            if (hm.ram32(RAM_SPRITE_PTR) != before) {
                drawn++;
                ASSERT_EQ(f % 2, 1) << "drawn on frame " << f;
            }
            if (f < 127) {
                ASSERT_EQ(at(H).handler(), BOMB_GROWING) << f;
                ASSERT_TRUE(played(last).empty());
            }
        }
        EXPECT_EQ(drawn, 64u) << "the odd frames only";
        EXPECT_EQ(played(last), std::vector<uint8_t>{uint8_t(alt ? 120 : 37)});
        EXPECT_EQ(hm.ram16(H + 30), 0);
        EXPECT_EQ(at(H).handler(), BOMB_FALLING);
    }
}

TEST_F(Hazards, TheGrowingBombFreesItselfSilentlyWhenItsParentsHitPointsAreGone) {
    for (const int32_t hp : {0, -int32_t(ONE)}) {
        hm.put32(PARENT + 36, uint32_t(hp));
        // With a timer of 1 this tick would otherwise drop the bomb and play its sound. The
        // silence proves that the parent is checked first.
        put_hazard(GameObj{}.handler(BOMB_GROWING).frame(BOMB_FRAME).timer(1));
        new_frame();
        const RowResult r = tick(BOMB_GROWING, H);
        ASSERT_TRUE(r.done());
        EXPECT_TRUE(obj_is_free(hm, 9, 0)) << hp;
        EXPECT_TRUE(r.sound_msgs.empty());
        EXPECT_TRUE(tiles_from(SPRITE_FIRST).empty());
    }
}

TEST_F(Hazards, TheFallingBombMovesAlongItsAngleAndBurstsAtTheBottomIntoDebrisAnd31Drops) {
    hm.put32(PARENT + 36, 0);  // it no longer looks at its parent
    // Down to y 231 it falls on.
    for (const int16_t y : {int16_t(200), int16_t(223)}) {
        // Only the low byte of the angle word steers the bomb: 0xC040 moves it like 0x40, straight
        // down. At speed 32 that is 8 pixels a frame, so 223 ends at 231 and still falls, while
        // 224 in the cases below reaches 232 and bursts.
        put_hazard(GameObj{}.handler(BOMB_FALLING).frame(BOMB_FRAME).x(fix(150)).y(fix(y)).angle(0xC040).speed(32));
        hm.put16(H + 34, 0);  // drawn this frame
        new_frame();
        const RowResult r = tick(BOMB_FALLING, H);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(at(H).y(), fix(y) + 32 * sin_entry(0x40));
        EXPECT_EQ(at(H).pixel_y(), y + 8);
        // Six tiles are the 3 by 2 cells of the bomb's frame.
        EXPECT_EQ(tiles_from(SPRITE_FIRST).size(), 6u) << "parity 0 on frame 0";
        EXPECT_EQ(coll_list(hm, COLL_HAZARDS), std::vector<uint32_t>{H});
        EXPECT_TRUE(coll_list(hm, COLL_TARGETS).empty());
        EXPECT_TRUE(played(r).empty()) << y;
        EXPECT_EQ(at(H).handler(), BOMB_FALLING) << y;
    }

    // The debris goes to group 0 alone: with it full there is none. The drops
    // go on into group 6 once group 5 is full.
    struct Case {
        // The debris argument packs height and width in pixels, one byte each, above a low word of
        // 5. The bomb's 3 by 2 cells give 0x18 and 0x10. The big frame shows the bytes being cut
        // off rather than carried into the neighbouring one.
        uint32_t frame;
        uint32_t debris;
        bool alt, group_0_full, group_5_full;
    } cases[] = {{BOMB_FRAME, 0x18100005, false, false, false},
                 {BIG_FRAME, 0x08280005, true, false, false},
                 {BOMB_FRAME, 0, false, true, false},
                 {BOMB_FRAME, 0x18100005, false, false, true}};
    for (const Case& k : cases) {
        // Emptying the pool keeps drops and debris of the previous case out of the counts, but it
        // also removes the parent and the bomb, so both are put back below.
        pool_all_free(hm);
        for (const auto& [full, g] : {std::pair{k.group_0_full, 0u}, std::pair{k.group_5_full, 5u}}) {
            if (!full) continue;
            fill_groups(g, 1);
            for (uint32_t s = 0; s < OBJ_SLOTS; s++) hm.put32(obj_addr(g, s), 0x12ABCD);  // other objects
        }
        put_obj(hm, 4, 0, GameObj{}.handler(0x12ABCD).parent(HEAD));
        put_hazard(GameObj{}.handler(BOMB_FALLING).frame(k.frame).pixel_x(150).pixel_y(224).angle(0x40).speed(32));
        hm.put16(H + 34, 1);  // not drawn this frame
        hm.put8(RAM_SND_ALT, k.alt ? 1 : 0);
        new_frame();
        const RowResult r = tick(BOMB_FALLING, H);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(played(r), std::vector<uint8_t>{uint8_t(k.alt ? 104 : 21)});
        // Groups 0 and 1 are both searched, so debris that spilled into group 1 when group 0 is
        // full would be caught.
        EXPECT_EQ(params(spawned(0, 2, OBJ_STATE_FRAGMENT)), k.group_0_full ? std::vector<uint32_t>{} : std::vector<uint32_t>{k.debris})
            << hex(k.frame);
        const std::vector<uint32_t> drops = spawned(5, 2, DROP_START);
        EXPECT_EQ(drops.size(), 31u);
        // All 31 drops must lie in one group. The search above covers both 5 and 6 and so could
        // not tell where they went.
        EXPECT_EQ(spawned(k.group_5_full ? 6 : 5, 1, DROP_START).size(), 31u);
        for (const uint32_t d : drops) {
            EXPECT_EQ(at(d).param(), 0u);
            // The drops name the bomb as their parent, and a drop takes its starting position from
            // its parent. The bomb is accordingly not freed in the burst itself but passes through
            // BOMB_DONE, which frees it.
            EXPECT_EQ(at(d).parent(), H);
        }
        EXPECT_EQ(at(H).handler(), BOMB_DONE);
    }
    ASSERT_TRUE(tick(BOMB_DONE, H).done());
    EXPECT_TRUE(obj_is_free(hm, 9, 0));
}

TEST_F(Hazards, TheFallingBombExplodesAtTheShutdownOrWhenABombClearsTheScreen) {
    // The first case also opens the vortex, which would capture the bomb at this position. The
    // explosion shows that the shutdown is tested before the capture.
    struct Case {
        uint8_t flags, bomb;
        bool alt;
        uint8_t sound;
    } cases[] = {{FLAG_BOSS_SHUTDOWN, VORTEX_OPEN, false, 41}, {0, 0x04, true, 124}};
    for (const Case& k : cases) {
        hm.put8(RAM_GAME_FLAGS, k.flags);
        bomb_state(k.bomb);
        hm.put8(RAM_SND_ALT, k.alt ? 1 : 0);
        put_hazard(GameObj{}.handler(BOMB_FALLING).frame(BOMB_FRAME).pixel_x(150).pixel_y(100).angle(0x40).speed(32)
                       .flip(1).zoom_x(7));
        new_frame();
        const RowResult r = tick(BOMB_FALLING, H);
        ASSERT_TRUE(r.done());
        const GameObj o = at(H);
        // The explosion is shifted by 8 on both axes. The change in x tells this shift from an
        // ordinary step of the fall, which at angle 0x40 goes down.
        EXPECT_EQ(o.pixel_x(), 158);
        EXPECT_EQ(o.pixel_y(), 108);
        EXPECT_EQ(played(r), std::vector<uint8_t>{k.sound});
        EXPECT_EQ(o.param(), explosion_rec(1) + 2);
        EXPECT_EQ(hm.ram16(H + 28), 0);
        EXPECT_EQ(hm.ram16(H + 30), 0);
        EXPECT_EQ(o.handler(), PROJ_STATE_DEATH);
        EXPECT_TRUE(tiles_from(SPRITE_FIRST).empty());
    }
}

TEST_F(Hazards, TheVortexTakesAFallingBombOnScreenToItsCaptureState) {
    bomb_state(VORTEX_OPEN);
    // 284 is the last x at which the vortex takes the bomb, and 285 is already outside. A bomb
    // partly past the left edge, at -10, is still taken.
    for (const int16_t x : {int16_t(-10), int16_t(284), int16_t(285)}) {
        put_hazard(GameObj{}.handler(BOMB_FALLING).frame(BOMB_FRAME).pixel_x(x).pixel_y(100).angle(0x40).speed(32)
                       .coll_flags(0x10).zoom_y(5));
        hm.put8(H + 50, 9);
        hm.put8(H + 51, 0x77);  // the byte after is not the capture's
        new_frame();
        ASSERT_TRUE(tick(BOMB_FALLING, H).done());
        const bool caught = x != 285;
        EXPECT_EQ(at(H).handler(), caught ? OBJ_STATE_VORTEX_CAPTURE : BOMB_FALLING) << x;
        EXPECT_EQ(at(H).coll_flags(), caught ? 0xFF : 0x10);
        EXPECT_EQ(hm.ram8(H + 50), caught ? 0 : 9);
        EXPECT_EQ(hm.ram8(H + 51), 0x77);
        // A captured bomb does not take its step in that tick, whereas the one out of reach falls
        // its usual 8 pixels.
        EXPECT_EQ(at(H).pixel_y(), caught ? 100 : 108);
    }
}

// ---- splash drop ----------------------------------------------------------------------------------

TEST_F(Hazards, ADropIsThrownFromTheBurstAtARandomSpeedAndAngleAsOneOfFourKinds) {
    for (const uint32_t seed : {0x01234567u, 0x89ABCDEFu, 0x5555AAAAu, 0x0F0F0F0Fu}) {
        put_hazard(GameObj{}.handler(DROP_START).hp(-3).attack(8).x(0x11112222).y(0x33334444));
        hm.put32(RAM_RNG_SEED, seed);
        ASSERT_TRUE(tick(DROP_START, H).done());
        // The order of the draws matters: speed, angle, then kind. Speed comes out as 32 to 47,
        // and the angle as 160 to 223, a quarter turn about 192, which is straight up because y
        // grows downwards.
        const std::vector<uint32_t> d = draws(seed, 3);
        const int32_t speed = int32_t((d[0] & 0xF) | 0x20);
        const uint8_t a = uint8_t((d[1] & 0x3F) + 160);
        const uint32_t k = d[2] & 3;
        const GameObj o = at(H);
        EXPECT_EQ(o.speed(), speed);
        EXPECT_EQ(hm.ram32(H + 68), uint32_t(speed * sin_entry(a + 64)));
        EXPECT_EQ(hm.ram32(H + 72), uint32_t(speed * sin_entry(a)));
        // The start is the parent's position plus 16 on both axes, 100 + 16 and 60 + 16, with the
        // parent's fraction kept.
        EXPECT_EQ(o.x(), fix(116) + 0x4321);
        EXPECT_EQ(o.y(), fix(76) + 0x8765);
        EXPECT_EQ(o.box_left(), -1 - int(k)) << k;
        EXPECT_EQ(o.box_top(), 2 + int(k));
        EXPECT_EQ(o.box_right(), 10 + int(k));
        EXPECT_EQ(o.box_bottom(), 20 + int(k));
        EXPECT_EQ(o.frame(), lf(40 + k));
        EXPECT_EQ(o.hp(), int32_t(ONE));
        EXPECT_EQ(o.attack(), int32_t(ONE));
        // Exactly three steps of the generator may be used. One more or less would shift every
        // random value drawn afterwards.
        EXPECT_EQ(hm.ram32(RAM_RNG_SEED), step_main(step_main(step_main(seed))));
        EXPECT_EQ(o.handler(), DROP);
    }
}

TEST_F(Hazards, ADropFallsUnderGravityJoinsBothListsAndIsFreedBelowY251) {
    // Marks the boss as not hittable, to show that a drop joins the target list regardless.
    block().no_hit(0xFF).write(hm);
    struct Case {
        // The velocity here is one pixel a frame and the limit is tested after the move: 250
        // reaches 251 and stays, 251 reaches 252 and is freed. Even the freed drop has been drawn
        // and listed in that tick.
        int16_t y;
        bool kept;
    } cases[] = {{100, true}, {250, true}, {251, false}};
    for (const Case& k : cases) {
        put_hazard(GameObj{}.handler(DROP).frame(lf(40)).hp(ONE).x(fix(120)).y(fix(k.y)));
        hm.put32(H + 68, uint32_t(-0x18000));
        hm.put32(H + 72, 0x10000);
        new_frame();
        ASSERT_TRUE(tick(DROP, H).done());
        EXPECT_EQ(tiles_from(SPRITE_FIRST), std::vector<uint16_t>{0x0928});
        EXPECT_EQ(coll_list(hm, COLL_TARGETS), std::vector<uint32_t>{H}) << "whether or not the boss can be hit";
        EXPECT_EQ(coll_list(hm, COLL_HAZARDS), std::vector<uint32_t>{H});
        EXPECT_EQ(obj_is_free(hm, 9, 0), !k.kept) << k.y;
        if (k.kept) {
            EXPECT_EQ(at(H).x(), fix(120) - 0x18000);
            EXPECT_EQ(at(H).y(), fix(k.y) + 0x10000);
            // Gravity adds 0x3800 to the vertical speed after the move, so the step above still
            // used the old 0x10000.
            EXPECT_EQ(hm.ram32(H + 72), 0x13800u);
        }
    }
}

TEST_F(Hazards, ADropEndsAtTheShutdownAClearingBombOrWhenShotAndCirclesInTheVortex) {
    // Only a drop that was shot leaves debris; the shutdown and the clearing bomb remove it
    // without any. Both also win over an open vortex, the last of them at x 300, outside the
    // vortex's reach.
    struct Case {
        const char* why;
        uint8_t flags, bomb;
        int32_t hp;
        int16_t x;
        bool debris;
    } cases[] = {
        {"shutdown", FLAG_BOSS_SHUTDOWN, VORTEX_OPEN, int32_t(ONE), 100, false},
        {"clearing bomb", 0, 0x04, int32_t(ONE), 100, false},
        {"clearing bomb off screen in the vortex", 0, 0x06, int32_t(ONE), 300, false},
        {"shot", 0, 0, 0, 100, true},
    };
    for (const Case& k : cases) {
        pool_all_free(hm);
        put_obj(hm, 4, 0, GameObj{}.handler(0x12ABCD).parent(HEAD));
        hm.put8(RAM_GAME_FLAGS, k.flags);
        bomb_state(k.bomb);
        put_hazard(GameObj{}.handler(DROP).frame(SMALL_FRAME).hp(k.hp).pixel_x(k.x).pixel_y(100));
        new_frame();
        const RowResult r = tick(DROP, H);
        ASSERT_TRUE(r.done()) << k.why;
        EXPECT_TRUE(obj_is_free(hm, 9, 0)) << k.why;
        EXPECT_TRUE(tiles_from(SPRITE_FIRST).empty()) << k.why;
        // The small frame's 1 and 5 become 8 and 40 pixels, 0x08 and 0x28. Here the sizes fill the
        // low word, while the bomb's debris carries them in the high word.
        EXPECT_EQ(params(spawned(0, 1, OBJ_STATE_FRAGMENT)), k.debris ? std::vector<uint32_t>{0x0828} : std::vector<uint32_t>{})
            << k.why;
    }

    bomb_state(VORTEX_OPEN);
    hm.put8(RAM_GAME_FLAGS, 0);
    put_hazard(GameObj{}.handler(DROP).frame(lf(40)).hp(ONE).pixel_x(284).pixel_y(100).coll_flags(3));
    hm.put8(H + 50, 7);
    new_frame();
    ASSERT_TRUE(tick(DROP, H).done());
    // Either of the two vortex states is accepted, so this test does not fix which one a drop
    // enters.
    const uint32_t state = at(H).handler();
    EXPECT_TRUE(state == COLL_STATE_VORTEX || state == COLL_STATE_VORTEX_END) << hex(state);
    EXPECT_EQ(at(H).coll_flags(), 0xFF);
    EXPECT_EQ(hm.ram8(H + 50), 0);
    EXPECT_TRUE(coll_list(hm, COLL_TARGETS).empty());
}

// ---- rising debris --------------------------------------------------------------------------------

TEST_F(Hazards, RisingDebrisIsThrownUpFromTheBottomWithFiveDraws) {
    for (const uint32_t seed : {0x01234567u, 0x89ABCDEFu, 0x5555AAAAu}) {
        put_hazard(GameObj{}.handler(B125DC2_RISING_DEBRIS).x(0x11112222).y(0x33334444).hp(5));
        hm.put32(RAM_RNG_SEED, seed);
        ASSERT_TRUE(tick(B125DC2_RISING_DEBRIS, H).done());
        const std::vector<uint32_t> d = draws(seed, 5);
        // Five draws in this order: speed 24 to 31, angle 160 to 223 about straight up, x 128 to
        // 191, one of four frames, and the flip bit. Changing the order changes every piece
        // thrown.
        const int32_t speed = int32_t((d[0] & 7) | 0x18);
        const uint8_t a = uint8_t((d[1] & 0x3F) + 160);
        const uint32_t vx = uint32_t(speed * sin_entry(a + 64)), vy = uint32_t(speed * sin_entry(a));
        const GameObj o = at(H);
        EXPECT_EQ(o.speed(), speed);
        EXPECT_EQ(hm.ram32(H + 68), vx);
        EXPECT_EQ(hm.ram32(H + 72), vy);
        // The low word of the position is that of the velocity, not zero and not the parent's
        // fraction. The whole part comes from the third draw alone, and y starts at a fixed 230.
        EXPECT_EQ(uint32_t(o.x()), uint32_t((d[2] & 0x3F) | 0x80) << 16 | (vx & 0xFFFF));
        EXPECT_EQ(uint32_t(o.y()), 230u << 16 | (vy & 0xFFFF));
        EXPECT_EQ(o.frame(), lf(44 + (d[3] & 3)));
        EXPECT_EQ(o.flip(), d[4] & 1);
        EXPECT_EQ(o.hp(), 0);
        EXPECT_EQ(hm.ram32(RAM_RNG_SEED), step_main(step_main(step_main(step_main(step_main(seed))))));
        EXPECT_EQ(o.handler(), RISING);
    }
}

TEST_F(Hazards, RisingDebrisIsFreedAboveYMinus4OrOnceItsYWordWrapsNegative) {
    // The only limit is at the top: exactly -4 is kept and the smallest fraction beyond it is
    // freed. There is none at the bottom, so a piece at 600 falls on. In the last case 0x7FFF8000
    // + 0x8000 gives 0x80000000, which reads as a negative y and meets the same test.
    struct Case {
        int32_t y, vy;
        bool kept;
    } cases[] = {
        {fix(-3), -0x10000, true},              // to -4
        {fix(-3), -0x10001, false},             // just past it
        {fix(600), 0x10000, true},              // far below the screen it falls on
        {int32_t(0x7FFF8000), 0x8000, false},   // until its y word wraps
    };
    for (const Case& k : cases) {
        put_hazard(GameObj{}.handler(RISING).frame(lf(44)).pixel_x(150).y(k.y));
        hm.put32(H + 68, 0);
        hm.put32(H + 72, uint32_t(k.vy));
        new_frame();
        ASSERT_TRUE(tick(RISING, H).done());
        EXPECT_EQ(tiles_from(SPRITE_FIRST).size(), 1u);
        EXPECT_EQ(obj_is_free(hm, 9, 0), !k.kept) << hex(uint32_t(k.y));
        // The sum is formed only for kept pieces. In the wrapping case it would overflow the
        // signed 32-bit type in the test itself.
        if (k.kept) {
            EXPECT_EQ(at(H).y(), k.y + k.vy);
            EXPECT_EQ(hm.ram32(H + 72), uint32_t(k.vy + 0x3800));
        }
    }
}

}  // namespace
