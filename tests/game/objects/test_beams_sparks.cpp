// Horizontal beams, ram projectiles, bending shots and directional sparks
// through their rows: the beam's sounds and pieces, the ram's partner test and
// slowing, the bending shot's bend, and the spark's direction.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/core/collision.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_init.h"
#include "game/core/obj_script10.h"
#include "game/core/sounds.h"
#include "game/core/tasks.h"
#include "game/objects/obj_0CD504.h"
#include "game/objects/obj_0CDDA6.h"
#include "tests/game/objects/proj_fixture.h"

namespace {

using namespace tq_test;

// Channel bytes of the beam's sounds and their raised forms.
constexpr uint8_t channel_of(uint32_t cmd) { return uint8_t(0x40 + cmd % 32); }

// Fixture for the beam and spark tests and the base of Ram and Bend. The object under test sits in
// one fixed slot and its emitter in another. A test writes the record, calls one row through
// run(), then reads the record back through rec() along with the sprites, lists and sound messages
// that the frame left.
class Beams : public ProjTest {
protected:
    // The same slot as the pair 9, 4 in the put_obj and obj_is_free calls. Change one and the
    // others must follow, or the tests check a different record from the one they run.
    const uint32_t shot = obj_addr(9, 4);
    const uint32_t parent = obj_addr(3, 1);

    // Runs after ProjTest's constructor and so overwrites its entries for 42 and 125. The channel
    // bytes become 0x49, 0x4A, 0x5C and 0x5D for 41, 42, 124 and 125, all different, so a stop
    // message names one sound. The value byte keeps the 0x30 + cmd form that played() looks for.
    Beams() {
        for (uint32_t cmd : {41u, 42u, 124u, 125u}) {
            hm.poke_rom32(SND_TABLE + 4 * cmd, SND_TABLE + 0x400 + 16 * cmd);
            hm.poke_rom_bytes(SND_TABLE + 0x400 + 16 * cmd, {0, channel_of(cmd), uint8_t(0x30 + cmd)});
        }
        // Glow lists of two 3-frame steps; the beam list: a first step of 2
        // frames, a second of 2, then the end.
        for (uint32_t list : {BEAM_LIST_CHARGE, BEAM_LIST_CHARGE2}) {
            // The first glow list shows frames 0 and 1 and the second 2 and 3, so the tile drawn
            // tells which list is running as well as which step.
            const uint32_t k = list == BEAM_LIST_CHARGE ? 0 : 2;
            // A step is a word of duration and a long of frame address, 6 bytes in all, so the
            // second step starts at +6 and the end mark, a word of -1, sits at +12.
            hm.poke_rom16(list, 3);
            hm.poke_rom32(list + 2, frame_rec(k));
            hm.poke_rom16(list + 6, 3);
            hm.poke_rom32(list + 8, frame_rec(k + 1));
            hm.poke_rom16(list + 12, uint16_t(-1));
        }
        // Frames 4 and 5 are used by neither glow list. The beam test relies on tile 4 standing
        // for the first step, during which the beam does no harm.
        hm.poke_rom16(BEAM_LIST_BEAM, 2);
        hm.poke_rom32(BEAM_LIST_BEAM + 2, frame_rec(4));
        hm.poke_rom16(BEAM_LIST_BEAM + 6, 2);
        hm.poke_rom32(BEAM_LIST_BEAM + 8, frame_rec(5));
        hm.poke_rom16(BEAM_LIST_BEAM + 12, uint16_t(-1));
        // Positions are 16.16 fixed point: pixel 160, 64 with fractions 0x1234 and 0x5678. The odd
        // fractions show whether a start row takes over the parent's whole position or only its
        // pixel word.
        put_obj(hm, 3, 1, GameObj().x(0x00A01234).y(0x00405678));
    }
    GameObj rec() const { return GameObj::at(hm, shot); }
    // A sound is stopped only when its channel is remembered as started.
    void arm(uint32_t cmd) { hm.put8(RAM_SND_CHANNELS + (channel_of(cmd) & 0x7F), channel_of(cmd)); }
    // Compares the whole message, so a stop sent to another channel does not count. Call arm() for
    // the same command before the run, or no stop is sent at all.
    static bool stopped(const RowResult& r, uint32_t cmd) {
        return std::any_of(r.sound_msgs.begin(), r.sound_msgs.end(), [&](const std::vector<uint8_t>& m) {
            return m == std::vector<uint8_t>{3, 0x82, channel_of(cmd)};
        });
    }
    // Runs one row on the shot. A test passes either the start row's number or a state's handler
    // value, since both are rows.
    RowResult run(uint32_t row) { return call_obj(row, shot); }
};

// ---- horizontal beam -------------------------------------------------------------------

TEST_F(Beams, OnlyTheLeadBeamHumsAndTheAlternativeSetRaisesItsSound) {
    struct Case {
        uint32_t param;
        uint8_t alt;
        uint32_t hum;  // 0: silent
        // 46 on the lead beam; a follower ends at 0, so the 0x33 put in beforehand must be
        // overwritten either way.
        uint8_t colour;
    };
    // The parameter's top byte 0xF6 is -10 as a signed byte and the next, 0x05, is 5: the x and y
    // offsets. The low word is 0 for the lead beam and 1 for a follower. The alternative set adds
    // 83 to the command, so 41 becomes 124.
    for (const Case& k : {Case{0xF6050000, 0, 41, 46}, Case{0xF6050000, 1, 124, 46}, Case{0xF6050001, 0, 0, 0}}) {
        SCOPED_TRACE(hex(k.param) + " alt " + std::to_string(k.alt));
        hm.put8(RAM_SND_ALT, k.alt);
        // Hit points, attack, zoom and collision flags get junk values first, so the zeros and the
        // 0x10000 expected below can only come from the start row.
        put_obj(hm, 9, 4, GameObj().parent(parent).param(k.param).colour(0x33).hp(0x123456).attack(0x654321)
                              .zoom_y(4).coll_flags(9));
        const RowResult r = run(0x0CD504);
        ASSERT_TRUE(r.done());
        const GameObj o = rec();
        EXPECT_EQ(o.attack(), 0x10000);
        EXPECT_EQ(o.hp(), 0);
        EXPECT_EQ(o.zoom_y(), 0);
        EXPECT_EQ(o.coll_flags(), 0);
        EXPECT_EQ(int16_t(o.get<uint16_t>(BEAM_OFFSET_X)), -10);
        // The y offset is stored 12 pixels higher than the parameter says: 5 becomes -7, the value
        // the later beam tests put in by hand.
        EXPECT_EQ(int16_t(o.get<uint16_t>(BEAM_OFFSET_Y)), 5 - 12);
        EXPECT_EQ(o.colour(), k.colour ? k.colour : 0);
        EXPECT_EQ(o.timer(), 40);
        EXPECT_EQ(o.handler(), BEAM_STATE_CHARGE);
        // The count also proves that a follower is fully silent and that the lead sends nothing
        // besides its hum.
        EXPECT_EQ(r.sound_msgs.size(), k.hum ? 2u : 0u);
        if (k.hum) { EXPECT_TRUE(played(r, k.hum)); }
    }
}

TEST_F(Beams, ChargesFortyFramesAtTheEmitterThenTradesTheHumForTheBeam) {
    // A list position and timer of 0 start the glow list from its top. Frame 9 is a stale frame
    // that must not be drawn: the first sprite already has to show frame 0.
    put_obj(hm, 9, 4, GameObj().handler(BEAM_STATE_CHARGE)
                               .anim_list(0).anim_timer(0).flip(0).hit_by(0).zoom_y(0).zoom_x(0).parent(parent)
                               .timer(40).frame(frame_rec(9)));
    hm.put32(shot + BEAM_OFFSET_X, 0);  // offsets from the emitter
    hm.put16(shot + BEAM_OFFSET_X, uint16_t(-10));
    hm.put16(shot + BEAM_OFFSET_Y, uint16_t(-7));
    // Without this the stop expected on frame 40 would never be sent.
    arm(41);
    for (int f = 1; f <= 40; f++) {
        SCOPED_TRACE(f);
        // Rewinds the sprite list, so the glow of each frame is sprite 0 again.
        hm.put32(RAM_SPRITE_PTR, SPRITE_START);
        // The emitter moves: the glow follows it every frame.
        hm.put16(parent + 20, uint16_t(0xA0 + f));
        const RowResult r = run(BEAM_STATE_CHARGE);
        ASSERT_TRUE(r.done());
        // The glow is drawn 32 pixels left of emitter plus offset. On frame 1 the emitter is at
        // 161, so the sprite is at 161 - 10 - 32 = 119.
        EXPECT_EQ(sprite_x(0), 0xA0 + f - 10 - 32);
        EXPECT_EQ(sprite_y(0), 0x40 - 7);
        // The list loops at its end mark. Frames 1 to 3 show tile 0, frames 4 to 6 tile 1, and
        // frame 7 is back at tile 0.
        EXPECT_EQ(sprite_tile(0), frame_tile((f - 1) % 6 < 3 ? 0 : 1));
        if (f < 40) {
            EXPECT_EQ(rec().handler(), BEAM_STATE_CHARGE);
            EXPECT_TRUE(r.sound_msgs.empty());
        } else {
            // Frame 40 does everything at once: it stops the hum, starts the beam's sound, sets
            // the 4-frame timer and rewinds the list position, so that the second glow list starts
            // at its own top.
            EXPECT_TRUE(stopped(r, 41));
            EXPECT_TRUE(played(r, SOUND_BEAM));
            EXPECT_EQ(rec().handler(), BEAM_STATE_CHARGE2);
            EXPECT_EQ(rec().timer(), 4);
            EXPECT_EQ(rec().anim_list(), 0u);
        }
    }
    // Goes on with the record the first loop left, so the timer of 4 and the rewound list are
    // tested in use. Three frames show tile 2 and the fourth tile 3; the timer runs out before
    // that list could loop.
    for (int f = 1; f <= 4; f++) {
        SCOPED_TRACE(f);
        hm.put32(RAM_SPRITE_PTR, SPRITE_START);
        const RowResult r = run(BEAM_STATE_CHARGE2);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(sprite_tile(0), frame_tile(2 + (f - 1) / 3));
        EXPECT_TRUE(r.sound_msgs.empty());
        EXPECT_EQ(rec().handler(), f < 4 ? BEAM_STATE_CHARGE2 : BEAM_STATE_BEAM);
    }
    // Rewound again for the beam list. A position left over from the glow would start the beam in
    // mid-list and shift the frame from which it hurts.
    EXPECT_EQ(rec().anim_list(), 0u);
    EXPECT_EQ(rec().anim_timer(), 0);
}

// The glow's pixel x at the charge's end, compared signed: 320 and beyond
// ends it, 319 or a glow left of the screen goes on to the beam.
TEST_F(Beams, AnEmitterAtTheRightEdgeEndsTheChargeSilently) {
    // The value is the glow's x, not the emitter's. 320 and 319 are the two sides of the limit,
    // and -40 would count as far right if it were compared unsigned.
    for (const int16_t glow_x : {int16_t(320), int16_t(319), int16_t(-40)}) {
        SCOPED_TRACE(glow_x);
        // A timer of 1 makes this single run the last frame of the charge.
        put_obj(hm, 9, 4, GameObj().handler(BEAM_STATE_CHARGE)
                                   .anim_list(0).anim_timer(0).flip(0).hit_by(0).zoom_y(0).zoom_x(0).parent(parent)
                                   .timer(1));
        hm.put32(shot + BEAM_OFFSET_X, 0);  // offsets from the emitter
        // Adds back the 32 pixels that the glow is shifted left. With an x offset of 0, an emitter
        // at 352 puts the glow at 320.
        hm.put16(parent + 20, uint16_t(glow_x + 32));
        hm.put32(RAM_SPRITE_PTR, SPRITE_START);
        arm(41);
        const RowResult r = run(BEAM_STATE_CHARGE);
        ASSERT_TRUE(r.done());
        const bool ends = glow_x >= 320;
        EXPECT_TRUE(stopped(r, 41));
        // The hum stops in either case, but the beam's sound starts only when the charge goes on.
        // An ending charge frees the slot instead.
        EXPECT_EQ(played(r, SOUND_BEAM), !ends);
        EXPECT_EQ(obj_is_free(hm, 9, 4), ends);
        if (!ends) { EXPECT_EQ(rec().handler(), BEAM_STATE_CHARGE2); }
    }
}

TEST_F(Beams, AGlowListWithoutAFrameDeclinesUntouched) {
    for (uint32_t state : {BEAM_STATE_CHARGE, BEAM_STATE_CHARGE2}) {
        SCOPED_TRACE(hex(state));
        const uint32_t list = state == BEAM_STATE_CHARGE ? BEAM_LIST_CHARGE : BEAM_LIST_CHARGE2;
        // An end mark in the first word leaves the list without a single step, so there is no
        // frame to show and nothing to loop back to.
        hm.poke_rom16(list, uint16_t(-1));
        put_obj(hm, 9, 4, GameObj().handler(state).anim_list(0).anim_timer(0).parent(parent).timer(9));
        // With no bomb and no level flag the state does not take the path that frees the beam, and
        // so gets as far as reading the list.
        hm.put8(RAM_BOMB_STATE, 0);
        hm.put8(RAM_GAME_FLAGS, 0);
        EXPECT_TRUE(declined_clean(run(state)));
    }
}

// Each beam state can be cut by either cause. The cut must stop the sound that state has running,
// in the form the current sound set plays it, and free the slot.
TEST_F(Beams, ABombOrTheLevelFlagCutsEveryBeamStateAndItsSound) {
    struct Case {
        uint32_t state;
        uint8_t bomb, flags, alt;
        // 41 during the first charge and 42 from the second on, as the sounds are traded at the
        // end of the first. The alternative set turns them into 124 and 125.
        uint32_t sound;
    };
    const Case cases[] = {
        {BEAM_STATE_CHARGE, 1, 0, 0, 41},  {BEAM_STATE_CHARGE, 0, 0x10, 1, 124}, {BEAM_STATE_CHARGE2, 1, 0, 0, 42},
        {BEAM_STATE_BEAM, 0, 0x10, 0, 42}, {BEAM_STATE_BEAM, 1, 0, 1, 125},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(hex(k.state) + " sound " + std::to_string(k.sound));
        hm.put8(RAM_BOMB_STATE, k.bomb);
        hm.put8(RAM_GAME_FLAGS, k.flags);
        hm.put8(RAM_SND_ALT, k.alt);
        // With 9 frames left and the list at its top, no state could end by itself here, so a
        // freed slot proves the cut.
        put_obj(hm, 9, 4, GameObj().handler(k.state)
                                   .anim_list(0).anim_timer(0).flip(0).hit_by(0).zoom_y(0).zoom_x(0).parent(parent)
                                   .timer(9));
        hm.put32(shot + BEAM_OFFSET_X, 0);  // offsets from the emitter
        arm(k.sound);
        const RowResult r = run(k.state);
        ASSERT_TRUE(r.done());
        EXPECT_TRUE(stopped(r, k.sound));
        EXPECT_TRUE(obj_is_free(hm, 9, 4));
        // The sprite pointer is not rewound between cases, so this also fails if an earlier case
        // drew something. The cut comes before the draw.
        EXPECT_EQ(sprites(), 0u);
    }
}

// Covers how the beam is laid out from the emitter leftwards, and where its position and box end
// up once the pieces are drawn.
TEST_F(Beams, TheBeamIsDrawnInPiecesToTheLeftEdgeWithABoxToTheEmitter) {
    struct Case {
        int16_t emitter;  // parent x + offset
        std::vector<int16_t> pieces;
        // The first piece position that is no longer drawn; the object itself is moved there.
        int16_t end_x;
    };
    // Pieces are 16 pixels apart and start 16 left of the emitter. An emitter at 20 gives 4 and
    // -12, and the next, -28, is the end. A piece at -16 would be wholly off the screen and is not
    // drawn, so an emitter at 0 draws none and ends at -16.
    const Case cases[] = {
        {20, {4, -12}, -28}, {1, {-15}, -31}, {0, {}, -16}, {-16, {}, -32}, {49, {33, 17, 1, -15}, -31},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.emitter);
        hm.put32(RAM_SPRITE_PTR, SPRITE_START);
        put_coll_list(hm, COLL_HAZARDS, {});
        put_obj(hm, 9, 4, GameObj().handler(BEAM_STATE_BEAM)
                                   .anim_list(0).anim_timer(0).flip(0).hit_by(0).zoom_y(0).zoom_x(0).parent(parent));
        hm.put32(shot + BEAM_OFFSET_X, 0);  // offsets from the emitter
        // The parent stays at pixel 160, so the offset alone places the emitter: for 20 it is
        // -140.
        hm.put16(shot + BEAM_OFFSET_X, uint16_t(k.emitter - 0xA0));
        hm.put16(shot + BEAM_OFFSET_Y, uint16_t(-7));
        const RowResult r = run(BEAM_STATE_BEAM);
        ASSERT_TRUE(r.done());
        ASSERT_EQ(sprites(), k.pieces.size());
        for (uint32_t i = 0; i < k.pieces.size(); i++) {
            EXPECT_EQ(sprite_x(i), k.pieces[i]);
            EXPECT_EQ(sprite_y(i), 0x40 - 7);
            EXPECT_EQ(sprite_tile(i), frame_tile(4));
        }
        const GameObj o = rec();
        EXPECT_EQ(o.pixel_x(), k.end_x);
        EXPECT_EQ(o.box_left(), 0);
        // With the left side at 0, the right side carries the beam's length. For an emitter at 20
        // and an end at -28 it is 47, since -28 + 47 = 19.
        EXPECT_EQ(o.pixel_x() + o.box_right(), k.emitter - 1) << "the box reaches one pixel short of the emitter";
        EXPECT_EQ(o.box_top(), 8);
        EXPECT_EQ(o.box_bottom(), 14);
        EXPECT_TRUE(coll_list(hm, COLL_HAZARDS).empty()) << "harmless on the animation's first step";
        EXPECT_EQ(o.handler(), BEAM_STATE_BEAM);
    }
}

// The beam list has two steps of 2 frames, so the beam joins the hazards on frames 3 and 4 only.
// The fifth run meets the end mark, stops the sound and frees the slot.
TEST_F(Beams, TheBeamHurtsFromItsSecondStepAndEndsWithItsList) {
    put_obj(hm, 9, 4, GameObj().handler(BEAM_STATE_BEAM)
                               .anim_list(0).anim_timer(0).flip(0).hit_by(0).zoom_y(0).zoom_x(0).parent(parent));
    hm.put32(shot + BEAM_OFFSET_X, 0);  // offsets from the emitter
    hm.put16(shot + BEAM_OFFSET_X, uint16_t(20 - 0xA0));
    arm(42);
    std::vector<bool> hazard;
    for (int f = 1; f <= 4; f++) {
        // Emptied before each run, so each entry of the vector speaks for that one frame.
        put_coll_list(hm, COLL_HAZARDS, {});
        ASSERT_TRUE(run(BEAM_STATE_BEAM).done());
        hazard.push_back(coll_list(hm, COLL_HAZARDS) == std::vector<uint32_t>{shot});
    }
    EXPECT_EQ(hazard, (std::vector<bool>{false, false, true, true}));
    const RowResult r = run(BEAM_STATE_BEAM);
    ASSERT_TRUE(r.done());
    EXPECT_TRUE(stopped(r, 42));
    EXPECT_TRUE(obj_is_free(hm, 9, 4));
}

// Tests the cap on pieces from both sides. An emitter at 16 * n needs n pieces: 48 gives 32, 16
// and 0. One above the cap must decline with nothing written, and exactly at the cap the beam is
// drawn in full.
TEST_F(Beams, AnEmitterFarOffToTheRightDeclinesBeforeDrawing) {
    put_obj(hm, 9, 4, GameObj().handler(BEAM_STATE_BEAM)
                               .anim_list(0).anim_timer(0).flip(0).hit_by(0).zoom_y(0).zoom_x(0).parent(parent));
    hm.put32(shot + BEAM_OFFSET_X, 0);  // offsets from the emitter
    hm.put16(shot + BEAM_OFFSET_X, uint16_t(16 * (BEAM_MAX_PIECES + 1) - 0xA0));
    EXPECT_TRUE(declined_clean(run(BEAM_STATE_BEAM)));
    // Only the offset changes. The declined run has left the record as it was, so the same beam
    // can be run again.
    hm.put16(shot + BEAM_OFFSET_X, uint16_t(16 * BEAM_MAX_PIECES - 0xA0));
    ASSERT_TRUE(run(BEAM_STATE_BEAM).done());
    EXPECT_EQ(sprites(), BEAM_MAX_PIECES);
}

// ---- ram projectile --------------------------------------------------------------------

class Ram : public Beams {
protected:
    // One step of 5 frames that shows frame 7, then the end mark. The flight tests run a single
    // frame each and so stay within that step.
    Ram() {
        hm.poke_rom16(RAM_LIST, 5);
        hm.poke_rom32(RAM_LIST + 2, frame_rec(7));
        hm.poke_rom16(RAM_LIST + 6, uint16_t(-1));
    }
    // A ram in mid-flight at pixel 100, 80, heading right. Colour 6 differs from base colour 28,
    // so the test can see the flight state put the base colour back. Speed starts at 0 because the
    // state works it out from the drift.
    void flying(uint16_t drift = 0x0A00, uint16_t life = 300) {
        put_obj(hm, 9, 4, GameObj().handler(RAM_STATE_FLY).parent(parent).x(100 << 16).y(80 << 16).angle(0)
                              .hp(0x10000).colour(6).base_colour(28).timer(life).speed(0).hit_by(0).flip(0)
                              .anim_list(0).anim_timer(0).zoom_y(0).zoom_x(0));
        hm.put16(shot + RAM_DRIFT, drift);
    }
};

TEST_F(Ram, StartsAtTheParentAsAnUndamageableBodyWithAnOverwhelmingAttack) {
    // The parameter's bytes are x offset 0xFA (-6), y offset 0x07 and angle 0x55. The collision
    // flags, hit word, speed, zoom and flip start dirty, so the start row has to set them all.
    put_obj(hm, 9, 4, GameObj().parent(parent).param(0xFA075500).coll_flags(0x41).hit_by(3).speed(9).zoom_y(3)
                          .flip(7));
    ASSERT_TRUE(run(0x0CD74E).done());
    const GameObj o = rec();
    // Parent plus -8 plus the offset: 160 - 14 = 146 in x and 64 - 1 = 63 in y. The parent's
    // fraction comes along, unlike in the bending shot.
    EXPECT_EQ(o.x(), 0x00A01234 + ((-8 - 6) << 16));
    EXPECT_EQ(o.y(), 0x00405678 + ((-8 + 7) << 16));
    EXPECT_EQ(o.angle(), 0x55);
    EXPECT_EQ(o.hp(), 0x10000);
    // 10000 in 16.16 fixed point (0x2710 in the upper word), against hit points of 1.
    EXPECT_EQ(o.attack(), 0x27100000);
    EXPECT_EQ(o.coll_flags(), COLL_NO_DAMAGE_TAKEN);
    EXPECT_EQ(o.hit_by(), 0);
    EXPECT_EQ(o.get<uint16_t>(RAM_DRIFT), 0x0A00);
    EXPECT_EQ(o.speed(), 0);
    EXPECT_EQ(o.zoom_y(), 0);
    EXPECT_EQ(o.flip(), 0);
    EXPECT_EQ(o.colour(), 28);
    EXPECT_EQ(o.base_colour(), 28);
    EXPECT_EQ(o.box_left(), 1);
    EXPECT_EQ(o.box_right(), 14);
    EXPECT_EQ(o.box_top(), 1);
    EXPECT_EQ(o.box_bottom(), 14);
    EXPECT_EQ(o.timer(), 300);
    EXPECT_EQ(o.handler(), RAM_STATE_FLY);
}

TEST_F(Ram, SlowsDrawsAndJoinsBothLists) {
    // Each frame takes 80 from the drift, and its upper byte is the speed. 0x0A00 (2560) falls to
    // 2480, or 0x09B0, which gives speed 9. 0x0050 reaches exactly 0, and 0x0030 is less than 80
    // and must stop at 0 instead of wrapping round.
    const uint16_t drifts[] = {0x0A00, 0x09B0, 0x0050, 0x0030};
    for (uint16_t d : drifts) {
        SCOPED_TRACE(d);
        hm.put32(RAM_SPRITE_PTR, SPRITE_START);
        put_coll_list(hm, COLL_TARGETS, {});
        put_coll_list(hm, COLL_HAZARDS, {});
        flying(d);
        ASSERT_TRUE(run(RAM_STATE_FLY).done());
        const uint16_t left = d >= 80 ? uint16_t(d - 80) : 0;
        const GameObj o = rec();
        EXPECT_EQ(o.get<uint16_t>(RAM_DRIFT), left);
        EXPECT_EQ(o.speed(), left >> 8);
        EXPECT_EQ(o.x(), (100 << 16) + (left >> 8) * SIN_ONE);
        EXPECT_EQ(o.colour(), 28);
        EXPECT_EQ(sprite_tile(0), frame_tile(7));
        // On the targets list so that it can be hit, and on the hazards list so that it hurts what
        // it touches.
        EXPECT_EQ(coll_list(hm, COLL_TARGETS), std::vector<uint32_t>{shot});
        EXPECT_EQ(coll_list(hm, COLL_HAZARDS), std::vector<uint32_t>{shot});
        EXPECT_EQ(o.timer(), 299);
        EXPECT_EQ(o.handler(), RAM_STATE_FLY);
    }
}

TEST_F(Ram, OnlyKindsTwoAndThreeTouchItWithoutBreakingIt) {
    const uint32_t partner = obj_addr(1, 0);
    for (uint8_t kind : {0, 1, 2, 3, 4}) {
        SCOPED_TRACE(int(kind));
        // The partner's player_index byte is the kind that the ram looks at.
        put_obj(hm, 1, 0, GameObj().player_index(kind));
        flying();
        // Fakes a collision as the ram's state finds it in the record: the hit flag at +53 and the
        // address of the other object at +54.
        hm.put8(shot + 53, 1);
        hm.put32(shot + 54, partner);
        const RowResult r = run(RAM_STATE_FLY);
        ASSERT_TRUE(r.done());
        const bool survives = kind == 2 || kind == 3;
        EXPECT_EQ(rec().handler(), survives ? RAM_STATE_FLY : PROJ_STATE_DEATH);
        EXPECT_EQ(played(r, 5), !survives) << "death effect 2";
        // A touch it survives must also be cleared, or the same hit would be found again on the
        // next frame.
        if (survives) { EXPECT_EQ(rec().hit_by(), 0); }
    }
}

TEST_F(Ram, EndsAtTheLevelFlagAtNoHitPointsOffBoundsAndAfterItsLife) {
    flying();
    hm.put8(RAM_GAME_FLAGS, GAME_FLAG_BOSS_DEFEATED);
    ASSERT_TRUE(run(RAM_STATE_FLY).done());
    EXPECT_EQ(rec().handler(), PROJ_STATE_DEATH);
    // Cleared again, since the flag would end the ram in the cases below, whatever they set.
    hm.put8(RAM_GAME_FLAGS, 0);

    // Hit points are signed 16.16. Zero and below die, while 1, the smallest positive fraction,
    // still flies.
    for (const int32_t hp : {0, -0x10000, 1}) {
        SCOPED_TRACE(hp);
        flying();
        hm.put32(shot + 36, uint32_t(hp));
        ASSERT_TRUE(run(RAM_STATE_FLY).done());
        EXPECT_EQ(rec().handler(), hp > 0 ? RAM_STATE_FLY : PROJ_STATE_DEATH);
    }

    // A life of 1 runs out during this frame.
    flying(0x0A00, 1);
    ASSERT_TRUE(run(RAM_STATE_FLY).done());
    EXPECT_EQ(rec().handler(), PROJ_STATE_DEATH) << "its 300th frame";

    // Bounds x -20..300, y -30..250, ends included; speed 9 moves it 9/4
    // pixel to the right.
    struct Place {
        int16_t x, y;
        bool freed;
    };
    // The move comes before the bounds test. From 298 the ram gets to 300.25, whose pixel is 300,
    // and stays; from 299 it gets to 301.25 and is freed. On the left, -22 becomes -19.75, pixel
    // -20, and stays, while -23 ends up at pixel -21.
    const Place places[] = {{298, 80, false},  {299, 80, true},  {-22, 80, false}, {-23, 80, true},
                            {100, -30, false}, {100, -31, true}, {100, 250, false}, {100, 251, true}};
    for (const Place& p : places) {
        SCOPED_TRACE(std::to_string(p.x) + "," + std::to_string(p.y));
        flying();
        hm.put16(shot + 20, uint16_t(p.x));
        hm.put16(shot + 24, uint16_t(p.y));
        ASSERT_TRUE(run(RAM_STATE_FLY).done());
        EXPECT_EQ(obj_is_free(hm, 9, 4), p.freed);
        obj_set_free(hm, 9, 4, false);
    }
}

// ---- bending shot ----------------------------------------------------------------------

class Bend : public Beams {
protected:
    const uint32_t player = PLAYER_RECS[1];
    // Puts the targeted player at pixel 150, 100, the point that the bend cases measure from. The
    // two piece frames get tiles of their own, so a sprite shows which piece was drawn.
    Bend() {
        put_player(hm, 1, PlayerRec().x(150 << 16).y(100 << 16));
        hm.put32(RAM_TARGET_PLAYER, player);
        for (uint32_t f : {FRAME_PIECE_VERTICAL, FRAME_PIECE_HORIZONTAL}) {
            hm.poke_rom32(f, 0x00010001);
            hm.poke_rom16(f + 4, f == FRAME_PIECE_VERTICAL ? 0x0E01 : 0x0E02);
        }
    }
    // A bending shot in any of its states. The parameter field holds the target player's address
    // here, as the start row leaves it, and no longer the packed offsets.
    void flying(uint32_t state, int16_t x, int16_t y, uint16_t dir, int16_t speed = 4) {
        put_obj(hm, 9, 4, GameObj().handler(state)
                                   .anim_list(0).anim_timer(0).flip(0).hit_by(0).zoom_y(0).zoom_x(0).parent(parent)
                                   .param(player).x(x << 16).y(y << 16)
                              .angle(dir).speed(speed).hp(0x10000).frame(FRAME_PIECE_HORIZONTAL));
        // Death effect 1 sounds command 9, so a test can hear the death.
        hm.put16(shot + PROJ_DEATH_INDEX, 1);
    }
};

TEST_F(Bend, StartsAtTheParentAimedAtTheTargetedPlayerAtTheRankSpeed) {
    hm.put16(RAM_RANK_WORD, 128);  // F = 4096: speed 22
    // The parameter packs x offset 5, y offset 0xFC (-4) and heading 0x80, which is left. The
    // shot's own x and y have fractions unlike the parent's, to show whose are kept.
    put_obj(hm, 9, 4, GameObj().parent(parent).param(0x05FC8012).x(0x1111).y(0x2222).hp(5).coll_flags(3));
    // Read before the run, so the check below compares with what the record held then.
    const uint32_t partner = hm.ram32(shot + 54);
    ASSERT_TRUE(run(0x0CD956).done());
    const GameObj o = rec();
    EXPECT_EQ(o.x(), ((0xA0 - 8 + 5) << 16) | 0x1111) << "the fraction word stays";
    EXPECT_EQ(o.y(), ((0x40 - 8 - 4) << 16) | 0x2222);
    EXPECT_EQ(o.angle(), 0x80);
    // The start row replaces the packed parameter with the address found in RAM_TARGET_PLAYER, so
    // the offsets and the heading have to be taken out of it first.
    EXPECT_EQ(o.param(), player);
    EXPECT_EQ(o.speed(), 22);
    EXPECT_EQ(o.hp(), 0x10000);
    EXPECT_EQ(o.attack(), 0x10000);
    EXPECT_EQ(o.coll_flags(), 0);
    EXPECT_EQ(o.hit_by(), 0);
    EXPECT_EQ(hm.ram32(shot + 54), partner) << "only the collision word is cleared";
    EXPECT_EQ(hm.ram16(shot + 28), 0x0008) << "flip cleared, colour 8";
    EXPECT_EQ(hm.ram16(shot + 30), 0) << "zoom";
    EXPECT_EQ(o.get<uint16_t>(PROJ_SCORE), 0);
    EXPECT_EQ(o.get<uint16_t>(PROJ_DEATH_INDEX), 1);
    EXPECT_EQ(o.colour(), 8);
    EXPECT_EQ(o.frame(), FRAME_PIECE_HORIZONTAL);
    EXPECT_EQ(o.box_left(), 0);
    EXPECT_EQ(o.box_top(), 6);
    EXPECT_EQ(o.box_right(), 15);
    EXPECT_EQ(o.box_bottom(), 9);
    EXPECT_EQ(o.handler(), BEND_STATE_LEG1);
}

TEST_F(Bend, BendsWhenThePlayerIsEightToTwentyFourPixelsAheadInX) {
    struct Case {
        int16_t shot_x;  // after the move of speed 0
        int16_t shot_y;
        bool bends;
        uint16_t dir;
    };
    // The player is at (150, 100); moving left (direction 128).
    const Case cases[] = {{160, 50, true, 64}, {180, 50, false, 0}, {174, 150, true, 192},
                          {175, 50, false, 0}, {158, 107, true, 64}, {158, 108, true, 192}, {157, 50, false, 0}};
    // Moving left, the distance ahead is the shot's x minus 150: 158 and 174 are 8 and 24 and
    // bend, 157 and 175 are 7 and 25 and do not. The new heading is 64 (down) up to y 107 and 192
    // (up) from 108, so the turning point lies 8 below the player's y of 100.
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.shot_x) + "," + std::to_string(k.shot_y));
        put_coll_list(hm, COLL_HAZARDS, {});
        flying(BEND_STATE_LEG1, k.shot_x, k.shot_y, 128, 0);
        ASSERT_TRUE(run(BEND_STATE_LEG1).done());
        const GameObj o = rec();
        EXPECT_EQ(o.handler(), k.bends ? BEND_STATE_BEND : BEND_STATE_LEG1);
        // The shot stays a hazard on the very frame it starts to bend.
        EXPECT_EQ(coll_list(hm, COLL_HAZARDS), std::vector<uint32_t>{shot});
        if (k.bends) {
            EXPECT_EQ(o.get<uint16_t>(BEND_OLD_DIR), 128);
            EXPECT_EQ(o.angle(), k.dir);
            EXPECT_EQ(o.get<uint16_t>(BEND_GROW), 0);
            // The bend counts from these two values, grow up from 0 and shrink down from 256, 16 a
            // frame.
            EXPECT_EQ(o.get<uint16_t>(BEND_SHRINK), 256);
        }
    }
}

// Each leg flies on by its heading at its speed, frame after frame.
TEST_F(Bend, BothLegsFlyStraightOnTheirHeading) {
    for (const uint32_t state : {BEND_STATE_LEG1, BEND_STATE_LEG2}) {
        SCOPED_TRACE(hex(state));
        // Heading 0x60 is down and to the left. From x 120 the player at 150 is 30 pixels off,
        // outside the 8 to 24 that would make the first leg bend.
        flying(state, 120, 60, 0x60, 4);
        for (int f = 1; f <= 2; f++) {
            put_coll_list(hm, COLL_HAZARDS, {});
            hm.put32(RAM_SPRITE_PTR, SPRITE_START);
            ASSERT_TRUE(run(state).done());
            // The x step uses the sine a quarter turn, 64 entries, further on, which is the
            // cosine. The fractions must add up exactly over both frames.
            EXPECT_EQ(rec().x(), (120 << 16) + f * 4 * sin_entry(0x60 + 64)) << f;
            EXPECT_EQ(rec().y(), (60 << 16) + f * 4 * sin_entry(0x60)) << f;
            EXPECT_EQ(rec().handler(), state);
        }
        // Off the bounds either leg is freed.
        for (const auto& [x, y, kept] : {std::tuple{280, 60, true}, std::tuple{308, 60, false}, std::tuple{120, 255, false}}) {
            SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
            // Heading 0 at speed 4 adds one pixel to x: 280 becomes 281 and stays, and 308 becomes
            // 309, past the 300 limit. In the last case y 255 is already past 250.
            flying(state, int16_t(x), int16_t(y), 0, 4);
            put_coll_list(hm, COLL_HAZARDS, {});
            hm.put32(RAM_SPRITE_PTR, SPRITE_START);
            ASSERT_TRUE(run(state).done());
            EXPECT_EQ(obj_is_free(hm, 9, 4), !kept);
        }
    }
}

TEST_F(Bend, TheBendTakesTwelveFramesOfTwoCrossingPieces) {
    struct Case {
        uint16_t old_dir;
        uint16_t dir;
        int16_t side, lift;  // the vertical piece's x offset; its y per frame beyond 8 when flying up
    };
    // Rightwards is an old direction outside 65..191, both ends tried.
    for (const Case& k : {Case{0, 64, 6, 0}, Case{128, 64, -6, 0}, Case{0, 192, 6, 1}, Case{100, 192, -6, 1},
                          Case{64, 64, 6, 0}, Case{65, 64, -6, 0}, Case{191, 64, -6, 0}, Case{192, 64, 6, 0}}) {
        SCOPED_TRACE(std::to_string(k.old_dir) + " to " + std::to_string(k.dir));
        // The speed is left at 4 on purpose: the shot must stay at 120, 60 until the last frame of
        // the bend.
        flying(BEND_STATE_BEND, 120, 60, k.dir);
        hm.put16(shot + BEND_OLD_DIR, k.old_dir);
        hm.put16(shot + BEND_SHRINK, 256);
        // The old heading counts as rightwards for 64 and 192 and as leftwards for 65 and 191.
        const bool rightwards = k.old_dir < 65 || k.old_dir > 191;
        for (int f = 1; f <= 12; f++) {
            SCOPED_TRACE(f);
            hm.put32(RAM_SPRITE_PTR, SPRITE_START);
            ASSERT_TRUE(run(BEND_STATE_BEND).done());
            ASSERT_EQ(sprites(), 2u);
            // After frame 12 grow is 192 and shrink 64. A sixteenth of the change is the shift in
            // pixels, so each frame moves a piece by one pixel.
            const int16_t grow = int16_t(16 * f), shrink = int16_t(256 - 16 * f);
            EXPECT_EQ(sprite_tile(0), 0x0E02);
            // Only a shot that came from the left moves its horizontal piece, up to 132 on frame
            // 12. One that came from the right leaves it at 120.
            EXPECT_EQ(sprite_x(0), 120 + (rightwards ? grow >> 4 : 0));
            EXPECT_EQ(sprite_y(0), 60);
            EXPECT_EQ(sprite_tile(1), 0x0E01);
            EXPECT_EQ(sprite_x(1), 120 + k.side);
            // Flying up, the vertical piece rises a pixel a frame: 67 on frame 1 and 56 on frame
            // 12. Flying down, it stays at 68.
            EXPECT_EQ(sprite_y(1), 60 + 8 + (k.lift ? (shrink - 256) >> 4 : 0));
            EXPECT_EQ(rec().handler(), f < 12 ? BEND_STATE_BEND : BEND_STATE_LEG2);
        }
        const GameObj o = rec();
        // The last frame moves the shot itself, 6 pixels sideways and 6 along the new heading, so
        // the second leg starts where the vertical piece stood in x.
        EXPECT_EQ(o.pixel_x(), 120 + k.side);
        EXPECT_EQ(o.pixel_y(), 60 + (k.lift ? -6 : 6));
        EXPECT_EQ(o.frame(), FRAME_PIECE_VERTICAL);
        EXPECT_EQ(o.get<uint16_t>(30), 0);
        // The first leg's box of 0..15 by 6..9 turned on its side, to match the vertical piece.
        EXPECT_EQ(o.box_left(), 6);
        EXPECT_EQ(o.box_top(), 0);
        EXPECT_EQ(o.box_right(), 9);
        EXPECT_EQ(o.box_bottom(), 15);
    }
}

TEST_F(Bend, TheHeadCreditsTheKillerAndEndsOnTheLevelFlagOrTerrain) {
    const uint32_t shooter = obj_addr(0, 2);
    // The killer is a shot, not a player. Its parent field leads to the player whose score at +72
    // must grow from 0x100 by 0x30.
    put_obj(hm, 0, 2, GameObj().parent(player));
    hm.put32(player + 72, 0x100);
    flying(BEND_STATE_LEG2, 120, 60, 0);
    hm.put16(shot + PROJ_SCORE, 0x30);
    hm.put32(shot + 36, 0);
    hm.put8(shot + 53, 1);
    hm.put32(shot + 54, shooter);
    RowResult r = run(BEND_STATE_LEG2);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(hm.ram32(player + 72), 0x130u) << "a shot's owner is credited";
    EXPECT_EQ(rec().handler(), PROJ_STATE_DEATH);
    EXPECT_TRUE(played(r, 9));

    flying(BEND_STATE_LEG1, 120, 60, 0);
    hm.put8(RAM_GAME_FLAGS, GAME_FLAG_BOSS_DEFEATED);
    ASSERT_TRUE(run(BEND_STATE_LEG1).done());
    EXPECT_EQ(rec().handler(), PROJ_STATE_DEATH);
    // Cleared so that a death in the terrain cases can only come from the terrain.
    hm.put8(RAM_GAME_FLAGS, 0);

    // Terrain in the one cell x 128..135, y 64..71. The legs probe the shot's
    // position + 8, the bend the position itself.
    hm.put8(COLL_TERRAIN_BITS + 80 * 8 + 2, 0x80);
    struct Spot {
        int16_t x, y;
        bool legs_hit, bend_hit;
    };
    // At 120, 60 the legs probe 128, 68, inside the cell, and at 127, 63 its last pixel, 135, 71.
    // From 119, 55 they probe 127, 63, just outside. At 128, 64 they probe 136, 72, past the cell,
    // while the bend probes 128, 64 itself and hits.
    for (const Spot& p : {Spot{120, 60, true, false}, Spot{127, 63, true, false}, Spot{119, 55, false, false},
                          Spot{128, 64, false, true}}) {
        for (uint32_t state : {BEND_STATE_LEG1, BEND_STATE_BEND, BEND_STATE_LEG2}) {
            SCOPED_TRACE(hex(state) + " at " + std::to_string(p.x) + "," + std::to_string(p.y));
            put_coll_list(hm, COLL_HAZARDS, {});
            flying(state, p.x, p.y, 0, 0);
            hm.put16(shot + BEND_SHRINK, 256);
            ASSERT_TRUE(run(state).done());
            const bool hit = state == BEND_STATE_BEND ? p.bend_hit : p.legs_hit;
            EXPECT_EQ(rec().handler() == PROJ_STATE_DEATH, hit);
            // A shot that hits terrain dies before it joins the hazards, so it cannot hurt anyone
            // on that frame.
            EXPECT_EQ(coll_list(hm, COLL_HAZARDS).size(), hit ? 0u : 1u);
        }
    }
}

// With every frame too large to draw, each state of the beam, the ram and the
// bending shot either completes or declines with nothing written, whichever
// way it ends: none declines after a sound.
TEST_F(Bend, NoStateDeclinesAfterASound) {
    constexpr uint32_t HUGE_FRAME = 0x18F000;
    constexpr uint32_t HUGE_GRID = 0x00400041;  // 64 rows of 65 cells: past the grid cap
    hm.poke_rom32(HUGE_FRAME, HUGE_GRID);
    for (uint32_t list : {BEAM_LIST_CHARGE, BEAM_LIST_CHARGE2, BEAM_LIST_BEAM}) {
        // The frame longs of both steps, at +2 and +8, so no step of these lists offers a frame
        // that can be drawn.
        hm.poke_rom32(list + 2, HUGE_FRAME);
        hm.poke_rom32(list + 8, HUGE_FRAME);
    }
    hm.poke_rom16(RAM_LIST, 5);
    hm.poke_rom32(RAM_LIST + 2, HUGE_FRAME);
    hm.poke_rom16(RAM_LIST + 6, uint16_t(-1));
    for (uint32_t f : {FRAME_PIECE_VERTICAL, FRAME_PIECE_HORIZONTAL}) hm.poke_rom32(f, HUGE_GRID);
    struct World {
        const char* what;
        uint8_t bomb, flags;
        int32_t hp;
        // list_at is the offset into the animation list. 12 points at the end mark of the two-step
        // lists.
        uint16_t timer, list_at;
        bool terrain;
    };
    const World worlds[] = {
        {"calm", 0, 0, 0x10000, 9, 0, false},          {"bomb", BOMB_RUNNING | BOMB_VORTEX, 0, 0x10000, 9, 0, false},
        {"level end", 0, 0x10, 0x10000, 9, 0, false},  {"shot down", 0, 0, 0, 9, 0, false},
        {"terrain", 0, 0, 0x10000, 9, 0, true},        {"last frame", 0, 0, 0x10000, 1, 0, false},
        {"list end", 0, 0, 0x10000, 9, 12, false},
    };
    const uint32_t states[] = {BEAM_STATE_CHARGE, BEAM_STATE_CHARGE2, BEAM_STATE_BEAM, RAM_STATE_FLY,
                               BEND_STATE_LEG1,   BEND_STATE_BEND,    BEND_STATE_LEG2};
    uint32_t sounded = 0, declined = 0;
    for (uint32_t state : states) {
        for (const World& w : worlds) {
            SCOPED_TRACE(hex(state) + " " + w.what);
            hm.put8(RAM_BOMB_STATE, w.bomb);
            hm.put8(RAM_GAME_FLAGS, w.flags);
            hm.put8(COLL_TERRAIN_BITS + 80 * 8 + 2, w.terrain ? 0x80 : 0);
            put_obj(hm, 9, 4, GameObj().handler(state)
                                       .anim_timer(0).flip(0).hit_by(0).zoom_y(0).zoom_x(0).parent(parent)
                                       .param(player).x(120 << 16).y(60 << 16)
                                  .speed(4).hp(w.hp).frame(HUGE_FRAME).timer(w.timer)
                                  .anim_list(uint32_t(w.list_at) << 16));
            hm.put16(shot + PROJ_DEATH_INDEX, 1);
            hm.put16(shot + BEND_SHRINK, 256);
            // Puts the emitter at 100, so the beam state has pieces to draw, at 84 down to -12,
            // and really meets the oversized frame.
            hm.put16(shot + BEAM_OFFSET_X, uint16_t(100 - 0xA0));
            // Both sounds are marked as started, so a stop sends a message and counts as a sound
            // too.
            arm(41);
            arm(42);
            const RowResult r = run(state);
            EXPECT_TRUE(r.done() || declined_clean(r));
            // Counts both outcomes. The checks after the loops fail if no run made a sound or none
            // declined, as the sweep would then prove nothing.
            sounded += !r.sound_msgs.empty();
            declined += r.declined();
        }
    }
    EXPECT_GT(sounded, 0u);
    EXPECT_GT(declined, 0u);

    // A ram list with no step that shows a frame: the ram declines rather
    // than fly on with the frame it had.
    hm.poke_rom16(RAM_LIST, uint16_t(-1));
    // The record holds frame 7, which could be drawn, so drawing it instead of declining would
    // show up.
    put_obj(hm, 9, 4, GameObj().handler(RAM_STATE_FLY).anim_list(0).anim_timer(0).flip(0).hit_by(0).zoom_y(0)
                          .zoom_x(0).parent(parent).x(120 << 16).y(60 << 16).speed(4).hp(0x10000)
                          .frame(frame_rec(7)).timer(9));
    EXPECT_TRUE(declined_clean(run(RAM_STATE_FLY)));
}

// The vortex on screen (pixel x + 10 at most 294, unsigned) takes the ram
// projectile and every state of the bending shot before they move or join a
// list; one pixel further right, or left of -10, they fly on.
TEST_F(Bend, TheVortexOnScreenTakesTheRamAndTheBendingShot) {
    hm.put8(RAM_BOMB_STATE, BOMB_VORTEX);
    hm.put16(RAM_VORTEX_RADIUS, 0);
    hm.poke_rom16(RAM_LIST, 5);
    hm.poke_rom32(RAM_LIST + 2, frame_rec(7));
    hm.poke_rom16(RAM_LIST + 6, uint16_t(-1));
    for (const uint32_t state : {RAM_STATE_FLY, BEND_STATE_LEG1, BEND_STATE_BEND, BEND_STATE_LEG2}) {
        // In unsigned 16-bit terms, -10 + 10 is 0 and is taken, but -11 + 10 is 65535 and is not.
        // On the right, 284 gives 294 and 285 gives 295.
        for (const int16_t x : {int16_t(284), int16_t(285), int16_t(-10), int16_t(-11)}) {
            SCOPED_TRACE(hex(state) + " at " + std::to_string(x));
            put_coll_list(hm, COLL_HAZARDS, {});
            put_coll_list(hm, COLL_TARGETS, {});
            hm.put32(RAM_SPRITE_PTR, SPRITE_START);
            flying(state, x, 60, 0, 0);
            hm.put16(shot + BEND_SHRINK, 256);
            // Bend's flying() sets neither the ram's drift nor its life. Drift 0 keeps the ram at
            // the x under test, and a life of 300 keeps it from ending by age.
            if (state == RAM_STATE_FLY) {
                hm.put16(shot + RAM_DRIFT, 0);
                hm.put16(shot + 6, 300);
            }
            ASSERT_TRUE(run(state).done());
            const bool pulled = x == 284 || x == -10;
            EXPECT_EQ(rec().handler() == COLL_STATE_VORTEX, pulled);
            EXPECT_EQ(coll_list(hm, COLL_HAZARDS).empty(), pulled);
        }
    }
    hm.put8(RAM_BOMB_STATE, 0);
}

// ---- directional spark -----------------------------------------------------------------

TEST_F(Beams, TheSparkPicksItsListAndInvertedFlipByDirectionAndJumpsOnce) {
    // Eight lists of one 1-frame step each. List d shows frame d, so the tile drawn names the list
    // that was picked.
    for (uint32_t d = 0; d < 8; d++) {
        hm.poke_rom32(SPARK_LISTS + 4 * d, 0x188000 + 0x40 * d);
        hm.poke_rom16(0x188000 + 0x40 * d, 1);
        hm.poke_rom32(0x188000 + 0x40 * d + 2, frame_rec(d));
        hm.poke_rom16(0x188000 + 0x40 * d + 6, uint16_t(-1));
    }
    struct Case {
        uint8_t dir;
        uint32_t list;
        uint32_t quadrant;
    };
    // The expected values fit (direction + 7) modulo 256: divided by 16 and taken modulo 8 it
    // gives the list, divided by 64 the quadrant. 121 becomes 128, hence list 0 and quadrant 2;
    // 248 becomes 255, hence 7 and 3; 249 wraps to 0.
    for (const Case& k : {Case{121, 0, 2}, Case{0, 0, 0}, Case{9, 1, 0}, Case{57, 4, 1}, Case{248, 7, 3}, Case{249, 0, 0}}) {
        SCOPED_TRACE(int(k.dir));
        hm.put32(RAM_SPRITE_PTR, SPRITE_START);
        // Offsets 3 and 2 sit in the top two bytes and the direction in the third. Colour and zoom
        // start dirty because the start row must clear them.
        put_obj(hm, 9, 4, GameObj().parent(parent).param(0x0302u << 16 | k.dir << 8).colour(5).zoom_y(3));
        ASSERT_TRUE(run(0x0CDCA0).done());
        const GameObj o = rec();
        EXPECT_EQ(o.get<uint32_t>(SPARK_LIST), 0x188000 + 0x40 * k.list);
        // Both flip bits are inverted after the table lookup: quadrant 0 gives 0 ^ 3 = 3, quadrant
        // 2 gives 3 ^ 3 = 0.
        EXPECT_EQ(o.flip(), FLIPS[k.quadrant] ^ 3);
        // The one jump is 48 sine units along the direction. For direction 0 that is 12 pixels, so
        // x goes from 160 - 13 = 147 to 159.
        EXPECT_EQ(o.x(), 0x00A01234 + ((-16 + 3) << 16) + 48 * sin_entry(k.dir + 64));
        EXPECT_EQ(o.y(), 0x00405678 + ((-16 + 2) << 16) + 48 * sin_entry(k.dir));
        EXPECT_EQ(o.colour(), 0);
        EXPECT_EQ(o.zoom_y(), 0);
        EXPECT_EQ(sprite_tile(0), frame_tile(k.list));
        EXPECT_EQ(o.handler(), SPARK_STATE);
    }
    // It stays put while its list plays out, then frees itself.
    const int32_t x = rec().x();
    // Goes on with the record of the last case. One more run keeps the spark alive where it is,
    // and the next one frees it.
    ASSERT_TRUE(run(SPARK_STATE).done());
    EXPECT_EQ(rec().x(), x);
    EXPECT_EQ(rec().handler(), SPARK_STATE);
    ASSERT_TRUE(run(SPARK_STATE).done());
    EXPECT_TRUE(obj_is_free(hm, 9, 4));

    // A frame too large to draw: the spark declines rather than skip its draw.
    hm.poke_rom32(0x18F000, 0x00400041);
    hm.poke_rom32(0x188000 + 2, 0x18F000);
    put_obj(hm, 9, 4, GameObj().handler(SPARK_STATE).anim_list(0).anim_timer(0).flip(0).hit_by(0).zoom_y(0).zoom_x(0));
    // The spark reads its list from the record, not from a fixed address, so a record built by
    // hand needs this pointer.
    hm.put32(shot + SPARK_LIST, 0x188000);
    EXPECT_TRUE(declined_clean(run(SPARK_STATE)));
}

}  // namespace
