// The chain boss's grab beam through its rows: the start frame with its
// sound, the release bit and the boss-over flag, the pull on the target
// player and its growth, the links laid toward the player, and the cap of
// the link loop.
#include <string>
#include <vector>

#include "game/bosses/hand_coded_1/fn_12AA1A.h"
#include "game/bosses/hand_coded_1/fn_12BB96.h"
#include "game/core/sounds.h"
#include "game/objects/objects_rom.h"
#include "tests/game/bosses/chain_arm_fixture.h"

namespace {

using namespace tq_test;

constexpr uint32_t LINK_TABLE_A = 0x1B5000, LINK_TABLE_B = 0x1B5100, LINK_RECS = 0x1B5200;
constexpr uint8_t FLIP_OF[4] = {0x00, 0x01, 0x03, 0x02};
constexpr uint16_t link_tile(uint32_t table, uint32_t j) { return uint16_t(0x700 + 0x10 * table + j); }
constexpr int16_t PULL_X = 120 - 99, PULL_Y = 100 - 14;  // the anchor less (99, 14)

class ChainGrabBeam : public ChainArmTest {
protected:
    static constexpr uint32_t TIP_OBJ = obj_addr(5, 0), BEAM_OBJ = obj_addr(5, 1);
    // The first draw has the bit above the pull's mask set, the second the bit above
    // the deviation's.
    static constexpr uint32_t SEED = 0x60D7A053;

    ChainGrabBeam() {
        for (uint32_t t = 0; t < 2; t++)
            for (uint32_t j = 0; j < 8; j++) {
                const uint32_t rec = LINK_RECS + 0x40 * t + 8 * j;
                put_tile_frame(hm, rec, link_tile(t, j));
                hm.poke_rom32((t ? LINK_TABLE_B : LINK_TABLE_A) + 4 * j, rec);
            }
        put_anim_list(hm, GRAB_BEAM_LINK_FRAME_LIST, {{1, LINK_TABLE_A}, {1, LINK_TABLE_B}, {-1, 0}});
        hm.poke_rom_bytes(ROM_QUADRANT_FLIP, {FLIP_OF[0], FLIP_OF[1], FLIP_OF[2], FLIP_OF[3]});
        put_obj(hm, 5, 0, GameObj{}.handler(0x12B236).parent(BODY));
        hm.put32(RAM_RNG_SEED, SEED);
    }
    // The tip placed so that the beam's head (tip + 8) is at (x, y).
    void head_at(int16_t x, int16_t y) const {
        hm.put32(TIP_OBJ + 20, uint32_t(fix(x - 8)));
        hm.put32(TIP_OBJ + 24, uint32_t(fix(y - 8)));
    }
    // Player 1 placed with its box centre 8 pixels right of and below (x, y),
    // where a head at (x, y) has reached it; each of its box's edges counts.
    void player_at(int16_t x, int16_t y) const {
        put_player(hm, 0, PlayerRec{}.lives(2).x(fix(x)).y(fix(y)).box_left(-4).box_right(20).box_top(-2).box_bottom(18));
    }
    uint32_t beam(uint32_t state, uint16_t frames_out = 0) {
        return put_obj(hm, 5, 1, GameObj{}.handler(state).parent(TIP_OBJ).timer(frames_out).speed(32)
                                     .anim_list(0).anim_timer(0));
    }
};

// A head that has reached the player (within 16 of its box centre less 8)
// after the pull lays no link: one pull toward the point by the body, by
// (cos, sin) x 12n >> 8 with n = min(frames out / 4, 240) + draw & 31.
TEST_F(ChainGrabBeam, APlayerWithinReachIsPulledOnceAndNoLinkIsLaid) {
    struct Case {
        uint16_t frames_out;
        uint32_t base;
        int16_t x = 0, y = 50;  // the player's place
    } cases[] = {{0, 0}, {7, 1}, {8, 2}, {959, 239}, {960, 240}, {4000, 240},
                 {100, 25, 200, PULL_Y},   // right of the point: pulled left only
                 {100, 25, PULL_X, 80}};   // straight above it: pulled down only
    const uint32_t draw = uint16_t(draws(SEED, 1)[0]);
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.frames_out) + " at " + std::to_string(k.x) + "," + std::to_string(k.y));
        hm.put32(RAM_RNG_SEED, SEED);
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        player_at(k.x, k.y);
        head_at(k.x, k.y);
        const uint32_t b = beam(GRAB_BEAM_FRAME, k.frames_out);
        const RowResult r = step(b);
        ASSERT_TRUE(r.done());
        const int32_t n = int32_t(k.base + (draw & 31));
        const uint8_t a = k.x > PULL_X ? 128 : angle_of(PULL_X - k.x, PULL_Y - k.y);
        EXPECT_EQ(PlayerRec::at(hm, PLAYER_RECS[0]).x(), fix(k.x) + ((sin_entry(uint8_t(a + 64)) * 12 * n) >> 8));
        EXPECT_EQ(PlayerRec::at(hm, PLAYER_RECS[0]).y(), fix(k.y) + ((sin_entry(a) * 12 * n) >> 8));
        EXPECT_EQ(hm.ram32(RAM_RNG_SEED), step_main(SEED)) << "one draw: no link";
        EXPECT_TRUE(drawn_sprites(hm).empty());
        EXPECT_EQ(obj(b).timer(), uint16_t(k.frames_out + 1));
        EXPECT_EQ(obj(b).handler(), GRAB_BEAM_FRAME);
        EXPECT_EQ(obj(b).pixel_x(), k.x);
        EXPECT_EQ(obj(b).pixel_y(), k.y);
        EXPECT_EQ(hm.ram32(b + 54), LINK_TABLE_A) << "the link table the animation shows";
    }
}

// Reached means within 16 of the box centre less 8 on both axes. A player
// on the pull point's row is pulled along x only, so its y stays; one in the
// pull point's column is pulled along y only, so its x stays.
TEST_F(ChainGrabBeam, TheHeadReachesThePlayerWithinSixteenPixels) {
    struct Case {
        int16_t player_x, player_y, head_x, head_y;
        bool reached;
    } cases[] = {
        {0, PULL_Y, 0, 70, true},         {0, PULL_Y, 0, 69, false},
        {0, PULL_Y, 0, 102, true},        {0, PULL_Y, 0, 103, false},
        {PULL_X, 40, PULL_X - 16, 40, true}, {PULL_X, 40, PULL_X - 17, 40, false},
        {PULL_X, 40, PULL_X + 16, 40, true}, {PULL_X, 40, PULL_X + 17, 40, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.head_x) + "," + std::to_string(k.head_y));
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        player_at(k.player_x, k.player_y);
        head_at(k.head_x, k.head_y);
        ASSERT_TRUE(step(beam(GRAB_BEAM_FRAME)).done());
        EXPECT_EQ(drawn_sprites(hm).empty(), k.reached);
    }
}

// Links are laid two steps of 32 apart toward the player with a random
// deviation, each drawn with the frame of its direction from the current
// table; every pass pulls once and draws twice but the last, which draws once.
TEST_F(ChainGrabBeam, LinksAreLaidTowardThePlayerUntilTheHeadReachesIt) {
    player_at(20, 50);
    head_at(200, 60);
    const uint32_t b = beam(GRAB_BEAM_FRAME, 100);
    hm.put16(b + 58, 6);  // the second step of the list, shown once already
    hm.put16(b + 62, 1);
    const RowResult r = step(b);
    ASSERT_TRUE(r.done());
    const std::vector<SpriteDrawn> d = drawn_sprites(hm);
    ASSERT_GE(d.size(), 2u);
    EXPECT_EQ(hm.ram32(b + 54), LINK_TABLE_A) << "the list moved on and wrapped";
    uint32_t seed = SEED;
    for (size_t i = 0; i < 2 * d.size() + 1; i++) seed = step_main(seed);
    EXPECT_EQ(hm.ram32(RAM_RNG_SEED), seed);
    const uint32_t k = (uint32_t(obj(b).angle()) + 72) & 0xFF;
    EXPECT_EQ(d.back().tile, link_tile(0, (k >> 4) & 7));
    EXPECT_EQ(obj(b).flip(), FLIP_OF[k >> 6]);
    const PlayerRec p = PlayerRec::at(hm, PLAYER_RECS[0]);
    const int cx = p.pixel_x() + 8 - obj(b).pixel_x() - 8, cy = p.pixel_y() + 8 - obj(b).pixel_y() - 8;
    EXPECT_TRUE(cx >= -16 && cx <= 16 && cy >= -16 && cy <= 16) << cx << "," << cy;
    EXPECT_GT(p.x(), fix(20)) << "pulled toward x 21";
    EXPECT_GT(p.y(), fix(50)) << "and y 86";
    EXPECT_EQ(obj(b).timer(), 101);
}

// The first link lies one step of 32 along b + (r & 63) - 32, with b the angle
// from the head to the pulled player's box centre less 8 and r the pass's
// second draw: the deviation across its range, odd and even.
TEST_F(ChainGrabBeam, TheFirstLinkIsLaidOneStepAlongItsDeviatedAngle) {
    for (const uint32_t dev : {0u, 1u, 33u, 63u}) {
        SCOPED_TRACE(dev);
        const uint32_t seed = seed_where(2, [&](const auto& d) { return (d[1] & 0x3F) == dev; });
        hm.put32(RAM_RNG_SEED, seed);
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        player_at(200, PULL_Y);  // pulled straight left
        head_at(20, 40);
        ASSERT_TRUE(step(beam(GRAB_BEAM_FRAME, 100)).done());
        const int32_t n = 25 + int32_t(draws(seed, 1)[0] & 31);
        const int32_t px = fix(200) + ((sin_entry(128 + 64) * 12 * n) >> 8);
        const uint8_t to = angle_of(uint32_t((px >> 16) + 8 - 20 - 8), uint32_t(PULL_Y + 8 - 40 - 8));
        const uint8_t g = uint8_t(to + dev - 32);
        const std::vector<SpriteDrawn> d = drawn_sprites(hm);
        ASSERT_FALSE(d.empty());
        EXPECT_EQ(d[0].x, (fix(20) + 32 * sin_entry(uint8_t(g + 64))) >> 16);
        EXPECT_EQ(d[0].y, (fix(40) + 32 * sin_entry(g)) >> 16);
    }
}

// A head that never reaches the player (its box centre 20000 pixels off)
// would lay links without end: the loop's cap declines, before the start
// frame's sound.
TEST_F(ChainGrabBeam, ALinkLoopThatNeverReachesThePlayerDeclines) {
    put_player(hm, 0, PlayerRec{}.lives(2).pixel_x(20).pixel_y(50).box_left(20000).box_right(20000));
    head_at(200, 60);
    EXPECT_TRUE(declined_clean(step(beam(GRAB_BEAM_FRAME))));
    EXPECT_TRUE(declined_clean(step(beam(ARM_GRAB_BEAM))));
}

// So does a link list that shows no frame.
TEST_F(ChainGrabBeam, ALinkListThatShowsNoFrameDeclines) {
    put_anim_list(hm, GRAB_BEAM_LINK_FRAME_LIST, {{-1, 0}});
    player_at(0, 50);
    head_at(0, 50);
    EXPECT_TRUE(declined_clean(step(beam(GRAB_BEAM_FRAME))));
    EXPECT_TRUE(declined_clean(step(beam(ARM_GRAB_BEAM))));
}

// The start frame resets the record, plays 47 after the frame's work and
// counts the first frame out from 0.
TEST_F(ChainGrabBeam, TheStartFramePlaysTheBeamSoundAndRunsTheFirstFrame) {
    player_at(0, 50);
    head_at(0, 50);
    const uint32_t b = put_obj(hm, 5, 1, GameObj{}.handler(ARM_GRAB_BEAM).parent(TIP_OBJ).timer(77).speed(5).flip(3)
                                             .zoom_x(9).hp(5).attack(6).coll_flags(2).anim_list(0x00120000).anim_timer(4));
    const RowResult r = run(ARM_GRAB_BEAM, b);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(played(r), std::vector<uint8_t>{SOUND_BEAM_LOOP});
    const GameObj o = obj(b);
    EXPECT_EQ(o.timer(), 1);
    EXPECT_EQ(o.speed(), 32);
    EXPECT_EQ(o.hp(), 0);
    EXPECT_EQ(o.attack(), 0);
    EXPECT_EQ(o.zoom_x(), 0);
    EXPECT_EQ(o.coll_flags(), 0);
    EXPECT_EQ(hm.ram16(b + 58), 0) << "the list from its start";
    EXPECT_EQ(o.anim_timer(), 1) << "its first step shown once";
    EXPECT_EQ(o.handler(), GRAB_BEAM_FRAME);
    EXPECT_EQ(hm.ram32(b + 54), LINK_TABLE_A);
}

// The release bit ends exactly one beam and is consumed; the boss-over flag
// ends it without touching the bit. Ending stops sound 47 (130 in the
// alternative set) and frees the beam; a beam released in its first frame
// plays the sound, then stops it.
TEST_F(ChainGrabBeam, TheReleaseBitOrTheBossOverFlagEndsTheBeamAndStopsItsSound) {
    struct Case {
        uint32_t state;
        uint8_t cmd1, flags, alt;
        uint8_t cmd1_after;
    } cases[] = {
        {GRAB_BEAM_FRAME, 0x14, 0x00, 0, 0x04},        {GRAB_BEAM_FRAME, 0x10, FLAG_BOSS_SHUTDOWN, 0, 0x10},
        {GRAB_BEAM_FRAME, 0x10, 0x00, 1, 0x00},        {ARM_GRAB_BEAM, 0x10, 0x00, 0, 0x00},
        {ARM_GRAB_BEAM, 0x00, FLAG_BOSS_SHUTDOWN, 1, 0x00},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(hex(k.state) + " " + hex(k.cmd1));
        hm.put8(RAM_HAND_BOSS.cmd1, k.cmd1);
        hm.put8(RAM_GAME_FLAGS, k.flags);
        hm.put8(RAM_SND_ALT, k.alt);
        // Each code played once before, so that there is something to stop.
        put_sound_commands(hm, {SOUND_BEAM_LOOP, SOUND_BEAM_LOOP + SOUND_ALT_SHIFT});
        const RowResult before = capture([&] { Sound_PlayCmd(&ctx, k.alt ? 130 : 47); });
        ASSERT_FALSE(before.sound_msgs.empty());
        const uint32_t b = beam(k.state);
        const RowResult r = run(k.state, b);
        ASSERT_TRUE(r.done());
        EXPECT_TRUE(obj_is_free(hm, 5, 1));
        EXPECT_EQ(hm.ram8(RAM_HAND_BOSS.cmd1), k.cmd1_after);
        const uint8_t code = k.alt ? 130 : 47;
        // A stop sends command 0 to the channel, then its stop message.
        const std::vector<uint8_t> want_played =
            k.state == ARM_GRAB_BEAM ? std::vector<uint8_t>{code, 0} : std::vector<uint8_t>{0};
        EXPECT_EQ(played(r), want_played);
        ASSERT_FALSE(r.sound_msgs.empty());
        EXPECT_EQ(r.sound_msgs.back(), (std::vector<uint8_t>{3, 0x82, uint8_t(code & 0x7F)}));
        EXPECT_TRUE(drawn_sprites(hm).empty());
    }
}

}  // namespace
