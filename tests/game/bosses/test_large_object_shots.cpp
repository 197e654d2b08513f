// The projectiles, particles and drones of the large objects through their
// register-form rows: the rock's rise, wait and fall, the grenade's arc and
// strict bounds, the charge particle's start and catch box, the drone's
// weave, end and attack, the wake spawner's splashes and the part shown by
// cmd1 bit 3; the vortex and the explosion they end in.
#include <algorithm>
#include <string>
#include <vector>

#include "game/bosses/hand_coded_1/fn_11FB0A.h"
#include "game/bosses/hand_coded_1/fn_120AEC.h"
#include "game/core/collision.h"
#include "game/core/obj_common.h"
#include "game/core/sounds.h"
#include "game/flow/obj_11800C.h"
#include "game/objects/obj_0CCCA2.h"
#include "game/objects/obj_13E4EE.h"
#include "game/objects/objects_rom.h"
#include "tests/game/bosses/boss_fixture.h"

namespace {

using namespace tq_test;

// These addresses are used in two ways: run() calls the row at the address, and the same number in
// an object's handler field names the state it is in. The tests therefore detect a state change by
// comparing handler with these constants.
constexpr uint32_t ROCK_RISING = 0x120AEC, ROCK_WAITING = 0x120B44, ROCK_FALLING = 0x120B74;
constexpr uint32_t GRENADE = 0x120C44, PARTICLE = 0x120D30;
constexpr uint32_t DRONE = 0x120E72, WAKE = 0x121158, ATTACHED = 0x121254;
constexpr uint32_t DRONE_DOWN = 0x1210D2, DRONE_ATTACK = 0x120FD6;
constexpr uint32_t GRENADE_FRAME = 0x294E8;
constexpr uint32_t EXPLOSION_REC = 0x1D2000;
constexpr uint32_t FRAMES = 0x1E0000;
// Frames lie 8 bytes apart and the constructor gives each its own tile, so frame(3) at 0x1E0018
// draws tile 0x703. A tile found in the sprite list thus tells which frame was drawn.
constexpr uint32_t frame(uint32_t i) { return FRAMES + 8 * i; }
constexpr uint16_t tile(uint32_t i) { return uint16_t(0x700 + i); }

// Holds the object under test at O and its thrower at BIG. A test fills O with put_obj, sets the
// globals that matter, calls run with the row's address and reads the result back through o(). The
// memory in hm lasts for the whole test, so loops must put back whatever an earlier case changed.
class Throws : public BossTest {
protected:
    static constexpr uint32_t O = obj_addr(9, 3);
    static constexpr uint32_t BIG = obj_addr(3, 1);  // the large object that threw it

    Throws() {
        hm.put8(HEAD + 89, 0);  // the head has not ended its parts
        for (uint32_t i = 0; i < 8; i++) put_tile_frame(hm, frame(i), tile(i));
        for (uint32_t f : {GRENADE_FRAME, ROM_FRAME_SWELL, LARGE_SHOT_DRONE_ATTACK_FRAME}) put_tile_frame(hm, f, 0x7A0);
        // The first death effect points to a record that starts with a sound word, set to 61
        // below. The list begins right behind that word, hence the param of EXPLOSION_REC + 2 in
        // expect_exploded.
        hm.poke_rom32(ROM_DEATH_EFFECTS, EXPLOSION_REC);
        hm.poke_rom16(EXPLOSION_REC, 61);
        put_sound_commands(hm, {SOUND_ENGINE, SOUND_ENGINE + SOUND_ALT_SHIFT, SOUND_DESTROYED, SOUND_DESTROYED + SOUND_ALT_SHIFT});
        hm.put16(RAM_RANK_WORD, 128);
        hm.put16(RAM_VORTEX_RADIUS, 40);
        // The nonzero low words 0x1234 and 0x10 are fractions of a pixel. They let the start tests
        // prove that a projectile takes over its parent's full position and not just the whole
        // pixels.
        put_obj(hm, 3, 1, GameObj{}.handler(0x11EE42).parent(HEAD).x(fix(200) + 0x1234).y(fix(120) + 0x10));
    }
    native_regs_t in = entry_regs();
    // Calls one row with O in a0. The expected registers are written to want only when the call
    // completed, so a caller must assert done() before it compares them. The member in keeps its
    // changes between calls, which lets a test preset another register.
    RowResult run(uint32_t row, native_regs_t* want = nullptr) {
        in.a[0] = O;
        stale_state(O);
        const StackCall stack;
        const RowResult r = call_row(row, stack, in);
        if (r.done()) {
            EXPECT_TRUE(returned_to_caller(hm, r, stack)) << hex(row);
            if (want) *want = returned_regs(stack, in);
        }
        return r;
    }
    GameObj o() const { return obj(O); }
    void seed(uint32_t s) { hm.put32(RAM_RNG_SEED, s); }
    // Rewinds the sprite pointer, so that tiles_from(SPRITE_FIRST) sees this run's sprites and
    // none left by an earlier pass of a loop.
    void sprites_from_start() { hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST); }
    // The explosion: its sound, its list behind the sound word, cleared animation words.
    void expect_exploded(const RowResult& r, uint8_t sound = 61) {
        EXPECT_EQ(o().handler(), PROJ_STATE_DEATH);
        EXPECT_EQ(o().param(), EXPLOSION_REC + 2);
        EXPECT_EQ(o().get<uint16_t>(58), 0);
        EXPECT_EQ(o().get<uint16_t>(62), 0);
        EXPECT_EQ(o().zoom_y(), 0);
        EXPECT_EQ(o().flip(), 0);
        EXPECT_EQ(played(r), std::vector<uint8_t>{sound});
    }
};

TEST(LargeObjectShotRows, ElevenRowsOfSubsystemTenDescribedByTheirAddresses) {
    const tq_native_table_t* t = tq_native_program_table();
    ASSERT_NE(t, nullptr) << tq_native_program_table_fault();
    for (uint32_t a : {ROCK_RISING, ROCK_WAITING, ROCK_FALLING, POSING_GRENADE, GRENADE, POSING_CHARGE_PARTICLE, PARTICLE,
                       POSING_DRONE, DRONE, WAKE, ATTACHED}) {
        const auto it = std::find_if(t->rows.begin(), t->rows.end(), [&](const native_entry_t& e) { return e.addr == a; });
        // The assertion must precede the uses of the iterator below, because an address without a
        // row yields end(), which may not be dereferenced.
        ASSERT_NE(it, t->rows.end()) << hex(a);
        // The subsystem numbers form an array parallel to the rows, so the row's position in the
        // table is the index into it.
        EXPECT_EQ(t->subsystem[size_t(it - t->rows.begin())], 10u) << hex(a);
        EXPECT_EQ(std::string(it->desc), "Fn " + hex(a) + " auto");
        EXPECT_EQ(it->kind, uint32_t(NATIVE_KIND_RTS)) << hex(a);
        for (uint32_t m = 0; m < NATIVE_MASK_COUNT; m++)
            EXPECT_EQ(it->mask[m], (m == 0 || m == 1 || m == 8 || m == 9) ? 0xFFFFFFFFu : 0u) << hex(a) << " mask " << m;
    }
}

// ---- rock -----------------------------------------------------------------------------------------

TEST_F(Throws, TheRisingRockMovesAlongItsHeadingAndWaitsOnceAboveLineMinus15) {
    // The wait is 60 plus the low four bits of the draw. With 0x1B in the low five bits that gives
    // 60 + 0xB = 71; a mask one bit too wide would give 60 + 0x1B = 87 and fail the timer check.
    const uint32_t s = seed_where(1, [](const auto& d) { return (d[0] & 0x1F) == 0x1B; });  // bit 4 set too
    // Heading 0xC0 (up) at speed 6.
    const int32_t dx = 6 * int32_t(sin_entry(0xC0 + 64)), dy = 6 * int32_t(sin_entry(0xC0));
    for (const int16_t y_after : {-15, -16}) {
        SCOPED_TRACE(y_after);
        // The start is the wanted position minus one step, so the move lands exactly on y_after
        // and the limit is tested on the position after the move. The step itself keeps its
        // fraction, which the exact comparison of x and y checks.
        put_obj(hm, 9, 3, GameObj{}.handler(ROCK_RISING).parent(BIG).frame(frame(1)).hp(fix(1)).angle(0x00C0).speed(6)
                              .x(fix(100) - dx).y(fix(y_after) - dy).timer(5));
        put_coll_list(hm, COLL_HAZARDS, {});
        sprites_from_start();
        seed(s);
        native_regs_t want;
        const RowResult r = run(ROCK_RISING, &want);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(o().x(), fix(100));
        EXPECT_EQ(o().y(), fix(y_after));
        EXPECT_EQ(coll_list(hm, COLL_HAZARDS), std::vector<uint32_t>{O});
        EXPECT_TRUE(coll_list(hm, COLL_TARGETS).empty());
        EXPECT_EQ(tiles_from(SPRITE_FIRST), std::vector<uint16_t>{tile(1)});
        // The move's registers under the draw's.
        EXPECT_EQ(r.regs.d[2], uint32_t(dy));
        EXPECT_EQ(r.regs.a[3], ROM_SINE);
        EXPECT_EQ(r.regs.a[1], hm.ram32(RAM_SPRITE_PTR));
        // At -15 the rock carries on: the timer keeps its 5 and the seed is unchanged, which shows
        // that the random number is drawn on the change of state and not on each frame.
        if (y_after == -15) {
            EXPECT_EQ(o().handler(), ROCK_RISING);
            EXPECT_EQ(o().timer(), 5);
            EXPECT_EQ(hm.ram32(RAM_RNG_SEED), s);
        } else {
            EXPECT_EQ(o().handler(), ROCK_WAITING);
            EXPECT_EQ(o().timer(), 60 + 0xB);
        }
    }
}

// The hit-point test comes first: a rock shot while the vortex holds it still bursts.
TEST_F(Throws, AShotRockOrOneOfABeatenBossBurstsEvenInTheVortex) {
    struct Case {
        uint32_t row;
        int32_t hp;
        bool beaten, vortex;
        uint8_t alt = 0;
    } cases[] = {
        {ROCK_RISING, 0, false, true}, {ROCK_RISING, fix(1), true, false}, {ROCK_FALLING, -1, false, true},
        {ROCK_FALLING, fix(1), true, true}, {ROCK_FALLING, 0, false, false, 1},
    };
    // Hit points of 0 and of -1 both count as shot. Where the vortex is open as well, the expected
    // result is still the explosion, so the tests for a shot rock and a beaten boss must stay
    // ahead of the vortex test.
    for (const Case& k : cases) {
        SCOPED_TRACE(hex(k.row) + " hp " + std::to_string(k.hp));
        // Flip, zoom and animation start nonzero so that their clearing shows. Speed 6 at heading
        // 64 would change y, so an unchanged y of 50 proves that the burst leaves before the move,
        // and the empty sprite list that it leaves before the draw.
        put_obj(hm, 9, 3, GameObj{}.handler(k.row).parent(BIG).frame(frame(1)).hp(k.hp).angle(64).speed(6).x(fix(100))
                              .y(fix(50)).flip(1).zoom_y(0x80).anim_list(12));
        hm.put8(RAM_GAME_FLAGS, k.beaten ? FLAG_BOSS_SHUTDOWN : 0);
        hm.put8(RAM_BOMB_STATE, k.vortex ? VORTEX_OPEN : 0);
        hm.put8(RAM_SND_ALT, k.alt);
        sprites_from_start();
        const RowResult r = run(k.row);
        ASSERT_TRUE(r.done());
        expect_exploded(r, k.alt ? 144 : 61);
        EXPECT_EQ(o().y(), fix(50)) << "no move";
        EXPECT_TRUE(drawn_sprites(hm).empty());
    }
    // An explosion without a sound word plays nothing.
    hm.put8(RAM_SND_ALT, 0);
    hm.poke_rom16(EXPLOSION_REC, 0);
    put_obj(hm, 9, 3, GameObj{}.handler(ROCK_FALLING).parent(BIG).hp(0));
    const RowResult r = run(ROCK_FALLING);
    ASSERT_TRUE(r.done());
    EXPECT_TRUE(played(r).empty());
    EXPECT_EQ(o().handler(), PROJ_STATE_DEATH);
}

TEST_F(Throws, TheVortexTakesARockOnlyWithinXMinus10To284) {
    for (const int16_t x : {-11, -10, 284, 285}) {
        SCOPED_TRACE(x);
        for (const uint32_t row : {ROCK_RISING, ROCK_FALLING}) {
            // Speed 0 keeps the rock on the tested x, so the range test gets the same value
            // whether it runs before or after a move.
            put_obj(hm, 9, 3, GameObj{}.handler(row).parent(BIG).frame(frame(1)).hp(fix(1)).angle(64).speed(0).x(fix(x))
                                  .y(fix(50)));
            hm.put8(RAM_BOMB_STATE, VORTEX_OPEN);
            put_coll_list(hm, COLL_HAZARDS, {});
            ASSERT_TRUE(run(row).done());
            const bool caught = x >= -10 && x <= 284;
            EXPECT_EQ(o().handler(), caught ? COLL_STATE_VORTEX : row) << hex(row);
            // A caught rock is not put on the hazard list in that frame, while one outside the
            // range is listed as usual and keeps its state although the vortex is open.
            EXPECT_EQ(coll_list(hm, COLL_HAZARDS).empty(), caught);
        }
    }
}

TEST_F(Throws, TheWaitingRockDropsFromARandomXAtARankScaledSpeed) {
    // A timer of 2 counts to 1 and the rock goes on waiting. Below, 1 and 0 both make it drop, so
    // an already expired timer must not wrap round to 65535 and start a long wait.
    put_obj(hm, 9, 3, GameObj{}.handler(ROCK_WAITING).timer(2).x(fix(7)));
    ASSERT_TRUE(run(ROCK_WAITING).done());
    EXPECT_EQ(o().timer(), 1);
    EXPECT_EQ(o().handler(), ROCK_WAITING);
    // The new x is the low byte of the draw: 0x13C5 gives 0xC5, pixel 197. Bit 8 is set so that a
    // wider mask would be noticed.
    const uint32_t s = seed_where(1, [](const auto& d) { return (d[0] & 0xFFFF) == 0x13C5; });  // bit 8 set too
    struct Case {
        uint16_t timer;
        int16_t rank;
        int16_t speed;
    } cases[] = {{1, 128, 18}, {0, 0, 13}, {1, 200, 20}, {1, -400, -1}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.rank);
        put_obj(hm, 9, 3, GameObj{}.handler(ROCK_WAITING).timer(k.timer).x(fix(7) + 0x4321).angle(0x1234));
        hm.put16(RAM_RANK_WORD, uint16_t(k.rank));
        seed(s);
        ASSERT_TRUE(run(ROCK_WAITING).done());
        // Rank 128 gives a scale of 8 * 128 + 3072 = 4096, and 4096 * 288 >> 16 is 18. Rank 0
        // gives 3072 and 13.5, cut to 13. Rank -400 gives -128, and the arithmetic shift rounds
        // -0.56 down to -1, so a very low rank yields a negative speed.
        const int32_t scale = int16_t(8 * k.rank + 3072);
        EXPECT_EQ(o().speed(), int16_t((scale * 288) >> 16));
        EXPECT_EQ(o().speed(), k.speed);
        // The draw replaces the whole pixels alone; the fraction 0x4321 from before the wait
        // stays. The heading, in contrast, is replaced as a full word: 0x1234 becomes 64, straight
        // down.
        EXPECT_EQ(o().x(), fix(0xC5) + 0x4321);
        EXPECT_EQ(o().angle(), 64);
        EXPECT_EQ(o().handler(), ROCK_FALLING);
    }
}

TEST_F(Throws, TheFallingRockBurstsOnceBelowLine231) {
    for (const int16_t y_after : {231, 232}) {
        SCOPED_TRACE(y_after);
        const int32_t dy = 18 * int32_t(sin_entry(64)), dx = 18 * int32_t(sin_entry(128));
        put_obj(hm, 9, 3, GameObj{}.handler(ROCK_FALLING).frame(frame(2)).hp(fix(1)).angle(64).speed(18)
                              .x(fix(100) - dx).y(fix(y_after) - dy));
        put_coll_list(hm, COLL_HAZARDS, {});
        sprites_from_start();
        const RowResult r = run(ROCK_FALLING);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(o().y(), fix(y_after));
        // The test against the lower limit follows the move, the listing and the draw, so a rock
        // that bursts at 232 is still a hazard and visible in that frame. One that is shot bursts
        // before these steps.
        EXPECT_EQ(coll_list(hm, COLL_HAZARDS), std::vector<uint32_t>{O});
        EXPECT_EQ(tiles_from(SPRITE_FIRST), std::vector<uint16_t>{tile(2)});
        if (y_after == 231) {
            EXPECT_EQ(o().handler(), ROCK_FALLING);
        } else {
            expect_exploded(r);
        }
    }
}

// ---- grenade --------------------------------------------------------------------------------------

TEST_F(Throws, TheGrenadeStartsAtItsParentPlusItsOffsetsAndLaunchesAtSpeed20) {
    // Argument: x offset 10, y offset -6, heading 0x30.
    put_obj(hm, 9, 3, GameObj{}.handler(POSING_GRENADE).parent(BIG).param(0x0AFA3077).flip(3).colour(0x77).zoom_y(9)
                          .zoom_x(5).pos_x(5).hp(0).coll_flags(0x55).hit_by(1).attack(7));
    // The argument 0x0AFA3077 splits into signed bytes 0x0A = 10 and 0xFA = -6 for the offsets,
    // then the heading 0x30. The other fields were filled with nonzero values so that the start
    // must visibly set or clear them.
    ASSERT_TRUE(run(POSING_GRENADE).done());
    const GameObj g = o();
    EXPECT_EQ(g.frame(), GRENADE_FRAME);
    EXPECT_EQ(g.flip(), 0);
    EXPECT_EQ(g.colour(), 0) << "the flip word whole";
    EXPECT_EQ(g.zoom_y(), 0);
    EXPECT_EQ(g.zoom_x(), 0);
    EXPECT_EQ(g.box_left(), 6);
    EXPECT_EQ(g.box_right(), 9);
    EXPECT_EQ(g.box_top(), 6);
    EXPECT_EQ(g.box_bottom(), 9);
    EXPECT_EQ(g.get<int16_t>(80), -8 + 10);
    EXPECT_EQ(g.get<int16_t>(82), -8 - 6);
    // The offset words hold -8 + 10 = 2 and -8 - 6 = -14, and the position is the parent's plus
    // these: 200 + 2 = 202 and 120 - 14 = 106, each with the parent's fraction.
    EXPECT_EQ(g.x(), fix(202) + 0x1234);
    EXPECT_EQ(g.y(), fix(106) + 0x10);
    EXPECT_EQ(g.angle(), 0x30);
    EXPECT_EQ(g.hp(), 0x10000);
    EXPECT_EQ(g.attack(), 0x10000);
    EXPECT_EQ(g.coll_flags(), 0);
    EXPECT_EQ(g.hit_by(), 0);
    // For the grenade pos_x and pos_y carry the velocity, not a position. A full turn is 256
    // steps, so adding 64, a quarter turn, makes the sine table yield the horizontal part.
    EXPECT_EQ(g.pos_x(), 20 * int32_t(sin_entry(0x30 + 64)));
    EXPECT_EQ(g.pos_y(), 20 * int32_t(sin_entry(0x30)));
    EXPECT_EQ(g.handler(), GRENADE);
}

TEST_F(Throws, TheGrenadeFallsUnderGravityAndBurstsAtTheStrictBoundsWhenShotOrBeaten) {
    struct Case {
        int16_t x, y;  // after this frame's step
        int32_t hp;
        bool beaten, bursts;
    } cases[] = {
        {100, 100, fix(1), false, false}, {PLAY_X_MIN + 1, PLAY_Y_MAX - 1, fix(1), false, false},
        {PLAY_X_MIN, 100, fix(1), false, true}, {100, PLAY_Y_MAX, fix(1), false, true},
        {100, 100, 0, false, true}, {100, 100, fix(1), true, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.x) + "," + std::to_string(k.y));
        // The velocity is -3.5 pixels in x and 2.0625 in y, and the start is set back by just that
        // much. The limits are therefore met after the step: PLAY_X_MIN and PLAY_Y_MAX themselves
        // burst the grenade, one pixel inside does not.
        put_obj(hm, 9, 3, GameObj{}.handler(GRENADE).frame(GRENADE_FRAME).hp(k.hp).speed(9).pos_x(-0x38000).pos_y(0x21000)
                              .x(fix(k.x) + 0x38000).y(fix(k.y) - 0x21000));
        hm.put8(RAM_GAME_FLAGS, k.beaten ? FLAG_BOSS_SHUTDOWN : 0);
        put_coll_list(hm, COLL_HAZARDS, {});
        sprites_from_start();
        const RowResult r = run(GRENADE);
        ASSERT_TRUE(r.done());
        // Being shot or belonging to a beaten boss ends the grenade before it moves, joins the
        // hazards or is drawn. Hitting a limit is found afterwards, so that burst still shows one
        // full frame of flight.
        const bool moved = k.hp > 0 && !k.beaten;
        EXPECT_EQ(o().x(), moved ? fix(k.x) : fix(k.x) + 0x38000);
        // Gravity, and a burst clears the high words of the velocity.
        const uint32_t vy = moved ? 0x21000 + 0x1C00 : 0x21000;
        // After one frame the vertical velocity is 0x21000 + 0x1C00 = 0x22C00. A burst at a limit
        // leaves its low word 0x2C00, and a burst without a move leaves 0x1000 from the untouched
        // 0x21000.
        EXPECT_EQ(uint32_t(o().pos_y()), k.bursts ? vy & 0xFFFF : vy);
        EXPECT_EQ(coll_list(hm, COLL_HAZARDS).size(), moved ? 1u : 0u);
        EXPECT_EQ(drawn_sprites(hm).size(), moved ? 1u : 0u);
        if (k.bursts) {
            expect_exploded(r);
            EXPECT_EQ(o().speed(), 0);
        } else {
            EXPECT_EQ(o().handler(), GRENADE);
            EXPECT_EQ(o().speed(), 9);
        }
    }
    put_obj(hm, 9, 3, GameObj{}.handler(GRENADE).frame(GRENADE_FRAME).hp(fix(1)).x(fix(100)));
    // The last case left the beaten flag set, which would burst the grenade. It has to be cleared
    // so that the open vortex decides the outcome.
    hm.put8(RAM_GAME_FLAGS, 0);
    hm.put8(RAM_BOMB_STATE, VORTEX_OPEN);
    ASSERT_TRUE(run(GRENADE).done());
    EXPECT_EQ(o().handler(), COLL_STATE_VORTEX);
}

// ---- particle -------------------------------------------------------------------------------------

TEST_F(Throws, TheParticleStartsAtARandomPointLeftOfTheAnchorCloserInWhileTheVortexIsOpen) {
    // A first draw whose two spreads differ, a second whose low byte lies below 128; both
    // with bit 8 set, above every mask.
    const uint32_t s = seed_where(2, [](const auto& d) {
        return (d[0] & 0xFF) > 0x80 && (d[1] & 0xFF) < 0x40 && (d[0] & 0x100) && (d[1] & 0x100);
    });
    const std::vector<uint32_t> d = draws(s, 2);
    const uint16_t r1 = uint16_t(d[0]), r2 = uint16_t(d[1]);
    block().anchor_x(fix(120) + 0x8000).anchor_y(fix(100) + 0x4000).write(hm);
    for (const bool vortex : {false, true}) {
        SCOPED_TRACE(vortex);
        put_obj(hm, 9, 3, GameObj{}.handler(POSING_CHARGE_PARTICLE).flip(5));
        hm.put8(RAM_BOMB_STATE, vortex ? VORTEX_OPEN : 0);
        seed(s);
        ASSERT_TRUE(run(POSING_CHARGE_PARTICLE).done());
        // The generator is stepped twice in both cases, so the vortex changes how the two draws
        // are scaled and not how many are used.
        EXPECT_EQ(hm.ram32(RAM_RNG_SEED), step_main(step_main(s)));
        // The low byte minus 128 gives -128 to 127. The chosen second draw lies below 0x40, so the
        // spread is negative and the division by four under the vortex must keep the sign: 0x20
        // gives -96, then -24.
        const int16_t spread = int16_t((r2 & 0xFF) - 128);
        // Without the vortex the particle starts 30 to 285 pixels left of the anchor, from the
        // full low byte. With it bits 2 to 7 are used, so the distance is 30 to 93; a low byte of
        // 0x90 gives 144 against 36.
        const int16_t dx = vortex ? (r1 >> 2) & 0x3F : r1 & 0xFF;
        const int16_t dy = vortex ? int16_t(spread >> 2) : spread;
        EXPECT_EQ(o().x(), fix(120 - 30 - dx) + 0x8000);
        EXPECT_EQ(o().y(), fix(100 - 28 + dy) + 0x4000);
        EXPECT_EQ(o().frame(), ROM_FRAME_SWELL);
        EXPECT_EQ(o().flip(), 0);
        EXPECT_EQ(o().get<uint16_t>(30), 0xE8E8);
        EXPECT_EQ(o().speed(), 14);
        EXPECT_EQ(o().handler(), PARTICLE);
    }
}

// It is caught in the box 12..44 by 10..42 from the anchor.
TEST_F(Throws, TheParticleVanishesInsideItsCatchBoxAndElseFliesTowardTheBoss) {
    // The offsets are distances left of and above the anchor at (120, 100). Both edges belong to
    // the box, so 12 and 44, 10 and 42 are caught and the next pixel outside is not. The point it
    // flies to, 28 left and 26 above, is the middle of this box.
    struct Case {
        int16_t dx, dy;
        bool caught;
    } cases[] = {{12, 10, true}, {44, 42, true}, {11, 20, false}, {45, 20, false}, {20, 9, false}, {20, 43, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.dx) + "," + std::to_string(k.dy));
        pool_all_free(hm);
        put_obj(hm, 9, 3, GameObj{}.handler(PARTICLE).frame(ROM_FRAME_SWELL).speed(14).x(fix(120 - k.dx)).y(fix(100 - k.dy)));
        sprites_from_start();
        ASSERT_TRUE(run(PARTICLE).done());
        if (k.caught) {
            EXPECT_TRUE(obj_is_free(hm, 9, 3));
            EXPECT_TRUE(drawn_sprites(hm).empty());
        } else {
            EXPECT_EQ(o().handler(), PARTICLE);
            EXPECT_EQ(drawn_sprites(hm).size(), 1u);
        }
    }
    // From 60 left and 50 above: toward (120 - 28, 100 - 26), vector (32, 24).
    put_obj(hm, 9, 3, GameObj{}.handler(PARTICLE).frame(ROM_FRAME_SWELL).speed(14).x(fix(60)).y(fix(50)));
    ASSERT_TRUE(run(PARTICLE).done());
    const uint8_t a = angle_of(32, 24);
    // The cast to a byte wraps the index, so that heading plus a quarter turn stays within the 256
    // steps of the circle.
    EXPECT_EQ(o().x(), fix(60) + 14 * int32_t(sin_entry(uint8_t(a + 64))));
    EXPECT_EQ(o().y(), fix(50) + 14 * int32_t(sin_entry(a)));
    // When the boss is beaten the particle's slot is simply freed; unlike the rock and the grenade
    // it does not turn into an explosion.
    hm.put8(RAM_GAME_FLAGS, FLAG_BOSS_SHUTDOWN);
    ASSERT_TRUE(run(PARTICLE).done());
    EXPECT_TRUE(obj_is_free(hm, 9, 3));
}

// ---- drone ----------------------------------------------------------------------------------------

TEST_F(Throws, TheDroneStartsWithItsStatsAndFacesRightForHeadingsFrom192Through64) {
    struct Case {
        uint8_t heading, faces_right;
    } cases[] = {{0, 1}, {64, 1}, {65, 0}, {128, 0}, {191, 0}, {192, 1}, {255, 1}};
    for (const Case& k : cases) {
        SCOPED_TRACE(int(k.heading));
        // The argument holds the offsets 0x05 = 5 and 0xFD = -3 as signed bytes, then the heading
        // in bits 8 to 15: heading 65 makes it 0x05FD4100. The remaining fields are filled so that
        // the start has to overwrite them.
        put_obj(hm, 9, 3, GameObj{}.handler(POSING_DRONE).parent(BIG).param(0x05FD0000u | uint32_t(k.heading) << 8).flip(7)
                              .colour(0x33).zoom_y(5).zoom_x(6).base_colour(9).pos_x(-1).pos_y(-1));
        ASSERT_TRUE(run(POSING_DRONE).done());
        const GameObj d = o();
        EXPECT_EQ(d.box_left(), 6);
        EXPECT_EQ(d.box_right(), 23);
        EXPECT_EQ(d.box_top(), 3);
        EXPECT_EQ(d.box_bottom(), 20);
        EXPECT_EQ(d.get<int16_t>(80), -14 + 5);
        EXPECT_EQ(d.get<int16_t>(82), -12 - 3);
        // The offset words are -14 + 5 = -9 and -12 - 3 = -15, which puts the drone at 200 - 9 =
        // 191 and 120 - 15 = 105.
        EXPECT_EQ(d.x(), fix(200 - 9) + 0x1234);
        EXPECT_EQ(d.y(), fix(120 - 15) + 0x10);
        EXPECT_EQ(d.attack(), 0x27100000);
        EXPECT_EQ(d.hp(), 0x140000);
        EXPECT_EQ(d.behaviour_timer(), 200);
        EXPECT_EQ(d.base_colour(), 0);
        EXPECT_EQ(d.get<uint16_t>(58), 0);
        EXPECT_EQ(d.get<uint16_t>(62), 0);
        EXPECT_EQ(d.angle(), k.heading);
        // Right is the half circle around heading 0, from 192 over 255 and 0 up to 64. Both
        // vertical headings, 64 and 192, belong to it; 65 and 191 are the first that face left.
        EXPECT_EQ(d.flip(), k.faces_right);
        EXPECT_EQ(d.colour(), 0) << "the words +28 and +30 cleared";
        EXPECT_EQ(d.get<uint16_t>(30), 0);
        EXPECT_EQ(d.timer(), 600);
        EXPECT_EQ(d.speed(), 4);
        EXPECT_EQ(d.frame(), GameObj{}.frame()) << "the frame is its thrower's";
        EXPECT_EQ(d.handler(), DRONE);
    }
}

// Adds the animation data that the drone's row reads and a helper that puts a drone in mid-flight,
// so these tests need not run its start first.
class Drone : public Throws {
protected:
    Drone() {
        // Two frames, a turn marker, a frame, the end.
        hm.poke_rom16(LARGE_SHOT_ROM_DRONE_ANIM, 2);
        hm.poke_rom32(LARGE_SHOT_ROM_DRONE_ANIM + 2, frame(3));
        // An entry is a hold count followed by a frame address, six bytes in all, but the turn
        // marker is a lone zero word. That is why the second entry begins at 8 and the end mark
        // lies at 14.
        hm.poke_rom16(LARGE_SHOT_ROM_DRONE_ANIM + 6, 0);
        hm.poke_rom16(LARGE_SHOT_ROM_DRONE_ANIM + 8, 2);
        hm.poke_rom32(LARGE_SHOT_ROM_DRONE_ANIM + 10, frame(4));
        hm.poke_rom16(LARGE_SHOT_ROM_DRONE_ANIM + 14, uint16_t(-1));
        // The two weaves the drone picks at headings 64 and 192.
        put_anim_list(hm, LARGE_SHOT_ROM_DRONE_ANIM + 26, {{2, frame(5)}, {-1, 0}});
        put_anim_list(hm, LARGE_SHOT_ROM_DRONE_ANIM + 54, {{2, frame(6)}, {-1, 0}});
    }
    // A drone at (150, 120) heading `heading`, facing left unless told, with the zoom and
    // animation words its start clears.
    void drone(uint8_t heading, uint16_t timer = 300, uint8_t faces_right = 0) {
        put_obj(hm, 9, 3, GameObj{}.handler(DRONE).parent(BIG).frame(frame(3)).hp(fix(20)).speed(4).angle(heading)
                              .flip(faces_right).timer(timer).x(fix(150)).y(fix(120)).base_colour(0x21).colour(0x5E)
                              .hit_by(0).zoom_y(0).zoom_x(0).anim_list(0).anim_timer(0));
        // The score checks for a shot drone and for one taken by the vortex expect the 200 set
        // here.
        hm.put16(O + 76, 200);
    }
};

TEST_F(Drone, AShotDroneScoresAndEndsWhileABeatenBossEndsItWithoutPoints) {
    for (const bool shot : {true, false}) {
        SCOPED_TRACE(shot);
        pool_all_free(hm);
        // Freeing the pool also removes the head, so it is put back and its byte 89 cleared again;
        // otherwise the second pass would not start from the fixture's state.
        put_obj(hm, 3, 0, GameObj{}.handler(0x123FCA));
        hm.put8(HEAD + 89, 0);
        drone(0x80);
        const uint32_t before = score(1);
        if (shot) {
            // The points go to the player who owns the shot: the drone points to the shot that hit
            // it, and the shot's parent is the record of player 1, counted from 0. Hence score(1)
            // is checked.
            const uint32_t s = put_obj(hm, 8, 0, GameObj{}.parent(PLAYER_RECS[1]));
            hm.put32(O + 36, 0);
            hm.put8(O + 53, 1);
            hm.put32(O + 54, s);
        } else {
            hm.put8(RAM_GAME_FLAGS, FLAG_BOSS_SHUTDOWN);
        }
        seed(0x55);
        hm.put8(RAM_SND_ALT, !shot);
        const RowResult r = run(DRONE);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(score(1), before + (shot ? 200 : 0));
        EXPECT_EQ(played(r), std::vector<uint8_t>{uint8_t(shot ? 53 : 136)});
        const std::vector<uint32_t> debris = live(0, 1, OBJ_STATE_FRAGMENT);
        ASSERT_EQ(debris.size(), 1u);
        EXPECT_EQ(obj(debris[0]).param(), 1u << 19 | 1u << 27 | 2u);
        EXPECT_EQ(o().handler(), DRONE_DOWN);
        // A flying drone draws a random number for its aim in each frame. An unchanged seed and x
        // show that the end is decided before the aim and the move.
        EXPECT_EQ(hm.ram32(RAM_RNG_SEED), 0x55u) << "no draw";
        EXPECT_EQ(o().x(), fix(150));
    }
}

TEST_F(Drone, ItsDebrisTakesGroupZeroOnly) {
    // The first run leaves the drone in DRONE_DOWN, so the callback builds it anew with no hit
    // points before it runs the row, and can be called repeatedly.
    const auto down = [&] {
        drone(0x80);
        hm.put32(O + 36, 0);
        ASSERT_TRUE(run(DRONE).done());
    };
    EXPECT_EQ(landings(0, 1, OBJ_STATE_FRAGMENT, down), landing_groups(0, 1));
}

// The aim point is 50 pixels left of the parent, jittered by the draw's low five bits.
TEST_F(Drone, TheDroneTurnsOneStepAFrameTowardItsJitteredAim) {
    // Of 0x2A the low five bits give 0x0A = 10, so the aim is 200 + 10 - 50 = 160. If bit 5 were
    // let through, the jitter would be 42 and the aim 192.
    const uint32_t s = seed_where(1, [](const auto& d) { return (d[0] & 0x3F) == 0x2A; });  // bit 5 set too
    // Parent (200, 130): aim at x 200 + 0x0A - 50 = 160, 10 right of and 10 below the drone.
    put_obj(hm, 3, 1, GameObj{}.handler(0x11EE42).parent(HEAD).x(fix(200) + 0x1234).y(fix(130) + 0x10));
    const uint8_t a = angle_of(10, 10);
    // The turn follows the sign of aim minus heading taken as a signed byte: zero or more adds
    // one, less subtracts one. A drone already on its aim thus still steps to a + 1. From a + 0x80
    // the difference is -128, so it turns back to a + 0x7F; from a + 0x81 it is 127, so it goes on
    // to a + 0x82.
    struct Case {
        uint8_t heading, after;
    } cases[] = {{a, uint8_t(a + 1)},
                 {uint8_t(a + 0x10), uint8_t(a + 0x0F)},
                 {uint8_t(a - 0x10), uint8_t(a - 0x0F)},
                 {uint8_t(a + 0x80), uint8_t(a + 0x7F)},
                 {uint8_t(a + 0x7F), uint8_t(a + 0x7E)},
                 {uint8_t(a + 0x81), uint8_t(a + 0x82)}};
    for (const Case& k : cases) {
        SCOPED_TRACE(int(k.heading));
        drone(k.heading);
        seed(s);
        put_coll_list(hm, COLL_TARGETS, {});
        put_coll_list(hm, COLL_HAZARDS, {});
        ASSERT_TRUE(run(DRONE).done());
        EXPECT_EQ(coll_list(hm, COLL_TARGETS), std::vector<uint32_t>{O}) << "a target and a hazard";
        EXPECT_EQ(coll_list(hm, COLL_HAZARDS), std::vector<uint32_t>{O});
        EXPECT_EQ(o().angle() & 0xFF, k.after);
        // The move uses the heading after this frame's turn, so the turn has to come first.
        EXPECT_EQ(o().x(), fix(150) + 4 * int32_t(sin_entry(uint8_t(k.after + 64))));
        EXPECT_EQ(o().y(), fix(120) + 4 * int32_t(sin_entry(k.after)));
        EXPECT_EQ(o().colour(), 0x21) << "not hit: the base colour";
        EXPECT_EQ(o().handler(), DRONE);
    }
    // A hit flashes it.
    drone(a);
    // The hit mark is set while the hit points stay at 20, so the drone flashes in colour 6 and
    // does not end.
    hm.put8(O + 53, 1);
    seed(s);
    ASSERT_TRUE(run(DRONE).done());
    EXPECT_EQ(o().colour(), 6);
    EXPECT_EQ(o().hit_by(), 1);
}

TEST_F(Drone, AtHeadings64And192ItPicksAWideOrNarrowWeaveByBit16OfADraw) {
    struct Case {
        uint8_t heading;  // turns one step up to 0x40 or 0xC0 this frame
        int16_t parent_x, parent_y;
    } cases[] = {{0x3F, 180, 200}, {0xBF, 220, 40}};  // aims (-20, 80) and (20, -80) from (150, 120)
    for (const Case& k : cases) {
        for (const bool wide : {true, false}) {
            SCOPED_TRACE(std::to_string(k.heading) + (wide ? " wide" : " narrow"));
            // The first draw has no jitter, so the aims are exact: 180 - 50 - 150 = -20 and 220 -
            // 50 - 150 = 20. In the second draw 1 picks the wide weave and 2 the narrow one, which
            // would fail if both low bits were merely tested for nonzero.
            const uint32_t s =
                seed_where(2, [&](const auto& d) { return (d[0] & 0x1F) == 0 && (d[1] & 3) == (wide ? 1u : 2u); });
            drone(k.heading);
            put_obj(hm, 3, 1, GameObj{}.handler(0x11EE42).x(fix(k.parent_x)).y(fix(k.parent_y)));
            seed(s);
            ASSERT_TRUE(run(DRONE).done());
            ASSERT_EQ(o().angle(), uint16_t(k.heading + 1));
            // One step is for the jitter and one for the weave. Below, heading 0x10 takes just the
            // first.
            EXPECT_EQ(hm.ram32(RAM_RNG_SEED), step_main(step_main(s)));
            EXPECT_EQ(o().get<uint16_t>(58), wide ? 54 : 26);
            EXPECT_EQ(o().frame(), wide ? frame(6) : frame(5));
            EXPECT_EQ(o().anim_timer(), 1) << "the weave starts from its first frame";
        }
    }
    drone(0x10);
    const uint32_t s = 0x77;
    seed(s);
    ASSERT_TRUE(run(DRONE).done());
    EXPECT_EQ(hm.ram32(RAM_RNG_SEED), step_main(s)) << "one draw away from those headings";
}

TEST_F(Drone, ItTurnsAboutAtTheListsZeroMarkerAndRestartsAtItsEnd) {
    drone(0x80);
    std::vector<uint8_t> flips;
    std::vector<uint32_t> frames;
    std::vector<uint16_t> timers;
    // The list plays as: two frames of frame(3), one frame on the marker that toggles the flip,
    // two of frame(4), one on the end mark, then frame(3) again. Seven single turns from 0x80
    // cannot reach 0x40 or 0xC0, so no weave replaces the list meanwhile.
    for (int f = 0; f < 7; f++) {
        sprites_from_start();
        ASSERT_TRUE(run(DRONE).done());
        flips.push_back(o().flip());
        frames.push_back(o().frame());
        timers.push_back(o().timer());
        put_obj(hm, 3, 1, GameObj{}.handler(0x11EE42).x(fix(200)).y(fix(120)));
    }
    EXPECT_EQ(flips, (std::vector<uint8_t>{0, 0, 1, 1, 1, 1, 1}));
    // The frame holds over the marker and the end; the cursor restarts after the end.
    EXPECT_EQ(frames, (std::vector<uint32_t>{frame(3), frame(3), frame(3), frame(4), frame(4), frame(4), frame(3)}));
    // The turn leaves the drone's own time running.
    EXPECT_EQ(timers, (std::vector<uint16_t>{299, 298, 297, 296, 295, 294, 293}));
}

TEST_F(Drone, AfterItsTimeADroneFacingLeftTurnsOnTheTargetAndOneFacingRightDoesNot) {
    struct Case {
        uint16_t timer;
        uint8_t faces_right;
        bool attacks;
    } cases[] = {{2, 0, false}, {1, 0, true}, {0, 0, true}, {1, 1, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.timer) + " " + std::to_string(k.faces_right));
        // The timer is counted before it is tested: 2 becomes 1 and the drone flies on, 1 becomes
        // 0 and it attacks. A timer already at 0 attacks too. Facing right holds the attack back
        // even when the time is up.
        drone(0x80, k.timer, k.faces_right);
        // The target's box centre at (190, 160): from (150 + 12 + dx, 120 + 12 + dy) after the move.
        put_player(hm, 0, PlayerRec{}.lives(2).pixel_x(182).pixel_y(152).box_left(0).box_right(16).box_top(0).box_bottom(16));
        ASSERT_TRUE(run(DRONE).done());
        if (!k.attacks) {
            EXPECT_EQ(o().handler(), DRONE);
            continue;
        }
        const GameObj d = o();
        // The target's centre is 182 + 8 = 190 and 152 + 8 = 160. The drone's own centre is taken
        // 12 pixels into it from its position after the move, so the expected angle is computed
        // from the stored position.
        EXPECT_EQ(d.angle(), angle_of(uint32_t(190 - (d.pixel_x() + 12)), uint32_t(160 - (d.pixel_y() + 12))));
        EXPECT_EQ(d.frame(), LARGE_SHOT_DRONE_ATTACK_FRAME);
        EXPECT_EQ(d.anim_list(), 0u);
        EXPECT_EQ(d.anim_timer(), 0);
        EXPECT_EQ(d.get<int16_t>(34), 30);
        EXPECT_EQ(d.timer(), 14);
        // At rank 128 the speed is -30 + 16 and at rank 0, below, -30 + 12, in the ratio of the
        // rank scales 4096 and 3072. Being negative, it first carries the drone backwards, against
        // its heading.
        EXPECT_EQ(d.speed(), -14);
        EXPECT_EQ(d.handler(), DRONE_ATTACK);
    }
    drone(0x80, 1);
    // Without a target the heading becomes 128, straight left. This is a value of its own and not
    // the old heading kept, since the turn of one step would have left 127 or 129.
    hm.put32(RAM_TARGET_PLAYER, 0);
    hm.put16(RAM_RANK_WORD, 0);
    ASSERT_TRUE(run(DRONE).done());
    EXPECT_EQ(o().angle(), 128);
    EXPECT_EQ(o().get<int16_t>(34), 22) << "(3072 x 30) >> 12 at rank 0";
    EXPECT_EQ(o().speed(), -30 + 12);
}

TEST_F(Drone, ADronePastXMinus15IsFreedAndOneInTheVortexPaysTheScoringPlayer) {
    // Heading 0x80 turns to 0x7F toward the parent's point right of it.
    for (const int16_t x_after : {-15, -16}) {
        drone(0x80);
        // The start is set back by one step at heading 0x7F, not 0x80, because the turn precedes
        // the move. The drone then lands exactly on -15, where it stays, or on -16, where its slot
        // is freed.
        hm.put32(O + 20, uint32_t(fix(x_after) - 4 * int32_t(sin_entry(0x7F + 64))));
        ASSERT_TRUE(run(DRONE).done());
        EXPECT_EQ(obj_is_free(hm, 9, 3), x_after == -16) << x_after;
    }

    drone(0x80);
    hm.put8(RAM_BOMB_STATE, VORTEX_OPEN);
    // Colour 6 is what a hit leaves behind. A drone caught while flashing must get its base colour
    // back, since the vortex state takes over from here.
    hm.put8(O + 29, 6);
    const uint32_t before = score(1);
    ASSERT_TRUE(run(DRONE).done());
    EXPECT_EQ(score(1), before + 200);
    EXPECT_EQ(o().colour(), 0x21) << "the flash put back to the base colour";
    EXPECT_EQ(o().handler(), COLL_STATE_VORTEX);
}

// ---- wake spawner ---------------------------------------------------------------------------------

TEST_F(Throws, TheWakeSpawnerRestartsOnEachMoveOfALowAnchorAndSpraysSplashesBesideIt) {
    // The anchor counts as low from 156 to 200, both included. At (30, 170) it is low but has not
    // moved, so the timer merely counts from 5 to 4; one pixel further, at 31, restarts it and
    // copies the new position.
    struct Case {
        int16_t ax, ay;
        uint16_t timer_after;
    } cases[] = {{120, 156, 69}, {120, 200, 69}, {120, 155, 4}, {120, 201, 4}, {30, 170, 4}, {31, 170, 69}};
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.ax) + "," + std::to_string(k.ay));
        put_obj(hm, 9, 3, GameObj{}.handler(WAKE).parent(HEAD).timer(5).pixel_x(30).pixel_y(170));
        block().anchor_x(fix(k.ax)).anchor_y(fix(k.ay)).write(hm);
        ASSERT_TRUE(run(WAKE).done());
        EXPECT_EQ(o().timer(), k.timer_after);
        EXPECT_EQ(o().pixel_x(), k.timer_after == 69 ? k.ax : 30);
        EXPECT_EQ(o().pixel_y(), k.timer_after == 69 ? k.ay : 170);
        EXPECT_EQ(o().get<uint16_t>(26), GameObj{}.get<uint16_t>(26)) << "the pixel words alone";
        EXPECT_EQ(o().get<uint16_t>(22), GameObj{}.get<uint16_t>(22));
        EXPECT_EQ(o().handler(), WAKE);
    }
}

TEST_F(Throws, ASplashLiesLeftOrRightOfTheAnchorByTheSecondDraw) {
    // Spots 0 to 62 lie on one side: 62 gives x 62 - 7 = 55 and y 22 - 8 + 7 = 21. From 63 on the
    // other side begins at x -24, y 22 and runs to 64 - 24 = 40, 22 - 8 = 14 at spot 127. The
    // second draw has bit 7 set in addition, which must be ignored.
    struct Case {
        uint32_t spot;
        int16_t x, y;
        uint32_t side;
        int16_t from_x = 100;
    } cases[] = {{0, 100 - 7, 150 + 22 - 8, 0}, {62, 100 + 55, 150 + 22 - 1, 0}, {63, 100 - 24, 150 + 22, 0xF00},
                 {127, 100 + 40, 150 + 22 - 8, 0xF00},
                 {0, 5 - 7, 150 + 22 - 8, 0, 5}};  // left of the screen: ten bits of x
    for (const Case& k : cases) {
        SCOPED_TRACE(k.spot);
        pool_all_free(hm);
        put_obj(hm, 3, 0, GameObj{}.handler(0x123FCA));
        hm.put8(HEAD + 89, 0);
        put_obj(hm, 9, 3, GameObj{}.handler(WAKE).parent(HEAD).timer(40).pixel_x(k.from_x).pixel_y(150));
        // An anchor at y 100 lies outside the low range, so the spawner keeps the position and
        // timer given above and the expected spots can be counted from them.
        block().anchor_y(fix(100)).write(hm);
        // First draw 0..39 lets it spray; the second is the spot.
        const uint32_t s =
            seed_where(2, [&](const auto& d) { return (d[0] & 0x3F) <= 39 && (d[1] & 0xFF) == (k.spot | 0x80); });
        seed(s);
        // The low byte 0x5A of d3 passes unchanged into the splash's argument, while the bits
        // above it are replaced.
        in.d[3] = 0xABCDEF5A;
        native_regs_t want;
        const RowResult r = run(WAKE, &want);
        ASSERT_TRUE(r.done());
        // x takes the top ten bits, y the next ten, then come the side bits and the old low byte.
        // For spot 0 x is 93 and y 164, which gives 0x174A405A. An x of -2 is stored as 0x3FE.
        const uint32_t arg = (uint32_t(uint16_t(k.x)) & 0x3FF) << 22 | (uint32_t(uint16_t(k.y)) & 0x3FF) << 12 | k.side | 0x5A;
        const std::vector<uint32_t> splashes = live(5, 2, OBJ_STATE_DRIFTER);
        ASSERT_EQ(splashes.size(), 1u);
        EXPECT_EQ(obj(splashes[0]).param(), arg);
        EXPECT_EQ(obj(splashes[0]).parent(), O);
        // The splash leaves two traces in the registers returned to the caller: its argument in d3
        // and the side, 0xFF or 0, in the low byte of d2. The remaining registers must come back
        // as expected.
        want.d[3] = arg;
        want.d[2] = (want.d[2] & 0xFFFFFF00u) | (k.side ? 0xFF : 0);
        EXPECT_TRUE(same_regs(r.regs, want));
    }
}

TEST_F(Throws, TheSplashesTakeGroupsFiveAndSix) {
    const auto spray = [&] {
        put_obj(hm, 9, 3, GameObj{}.handler(WAKE).parent(HEAD).timer(40).pixel_x(100).pixel_y(150));
        seed(seed_where(1, [](const auto& d) { return (d[0] & 0x3F) <= 39; }));
        ASSERT_TRUE(run(WAKE).done());
    };
    EXPECT_EQ(landings(5, 2, OBJ_STATE_DRIFTER, spray), landing_groups(5, 2));
}

TEST_F(Throws, TheSprayThinsOutAsTheTimerRunsDownAndStopsAtZero) {
    // The low six bits of the draw are 30 and are compared with the timer after its count. 31
    // becomes 30, so a splash appears and a second draw places it. 30 becomes 29, so none does. At
    // 1 and 0 the timer ends up at zero and nothing is drawn at random.
    const uint32_t s = seed_where(1, [](const auto& d) { return (d[0] & 0x7F) == 0x40 + 30; });  // bit 6 set too
    struct Case {
        uint16_t timer;
        bool splash;
        int draws;
    } cases[] = {{31, true, 2}, {30, false, 1}, {2, false, 1}, {1, false, 0}, {0, false, 0}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.timer);
        pool_all_free(hm);
        put_obj(hm, 3, 0, GameObj{}.handler(0x123FCA));
        hm.put8(HEAD + 89, 0);
        put_obj(hm, 9, 3, GameObj{}.handler(WAKE).parent(HEAD).timer(k.timer).pixel_x(100).pixel_y(150));
        block().anchor_y(fix(100)).write(hm);
        seed(s);
        native_regs_t want;
        const RowResult r = run(WAKE, &want);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(live(5, 2, OBJ_STATE_DRIFTER).size(), k.splash ? 1u : 0u);
        uint32_t after = s;
        for (int i = 0; i < k.draws; i++) after = step_main(after);
        EXPECT_EQ(hm.ram32(RAM_RNG_SEED), after);
        if (!k.splash) {
            EXPECT_TRUE(same_regs(r.regs, want));
        }
    }
    // Once the head has ended its parts the spawner frees its own slot.
    end_parts();
    ASSERT_TRUE(run(WAKE).done());
    EXPECT_TRUE(obj_is_free(hm, 9, 3));
}

// ---- attached part ----------------------------------------------------------------------------------

TEST_F(Throws, TheAttachedPartShowsWhileCmd1Bit3IsSetWithTheAnimationOfTheAnchorsMotion) {
    put_anim_list(hm, LARGE_SHOT_ANIM_RISING, {{4, frame(5)}, {-1, 0}});
    put_anim_list(hm, LARGE_SHOT_ANIM_SINKING, {{4, frame(6)}, {-1, 0}});
    // The stored y of the last frame is compared with the anchor's y of 100. Since y grows
    // downwards, a larger old value means rising; an equal one counts as sinking. The last case
    // sets all bits of cmd1 except bit 3, so no other bit may show the part.
    struct Case {
        uint8_t cmd1;
        int32_t last_y;
        uint32_t shown;  // 0: not drawn
    } cases[] = {{0x08, fix(100) + 1, frame(5)}, {0x08, fix(100), frame(6)}, {0x08, fix(100) - 1, frame(6)},
                 {0xF7, fix(100) + 1, 0}};
    for (const Case& k : cases) {
        SCOPED_TRACE(hex(uint32_t(k.last_y)));
        // Its animation at its first entry, no extra offset.
        put_obj(hm, 9, 3, GameObj{}.handler(ATTACHED).parent(HEAD).frame(frame(0)).anim_list(0).anim_timer(0).move_rem_y(0));
        hm.put32(O + 54, uint32_t(k.last_y));
        hm.put16(O + 80, 12);
        hm.put16(O + 82, uint16_t(-4));
        block().cmd1(k.cmd1).write(hm);
        sprites_from_start();
        ASSERT_TRUE(run(ATTACHED).done());
        EXPECT_EQ(o().handler(), ATTACHED);
        // While hidden, the part keeps its frame and also its remembered y, so the motion is next
        // judged against the height at which it was last shown.
        if (!k.shown) {
            EXPECT_TRUE(drawn_sprites(hm).empty());
            EXPECT_EQ(o().frame(), frame(0));
            EXPECT_EQ(hm.ram32(O + 54), uint32_t(k.last_y));
            continue;
        }
        EXPECT_EQ(o().frame(), k.shown);
        // The anchor's y is stored for the next frame's comparison. The position is the anchor
        // plus the part's own offsets: 120 + 12 = 132 and 100 - 4 = 96.
        EXPECT_EQ(hm.ram32(O + 54), uint32_t(fix(100)));
        EXPECT_EQ(o().pixel_x(), 132);
        EXPECT_EQ(o().pixel_y(), 96);
        EXPECT_EQ(drawn_sprites(hm).size(), 1u);
    }
    end_parts();
    ASSERT_TRUE(run(ATTACHED).done());
    EXPECT_TRUE(obj_is_free(hm, 9, 3));
}

}  // namespace
