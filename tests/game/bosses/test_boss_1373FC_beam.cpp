// The beam emitter and the spinning fragments of the boss 0x1373FC through
// their rows: the emitter's charge with its blinking glow, the beam's frames,
// segments and one widened hazard box, the sound once per firing, release
// and parent's end; the fragments' spin, pull, shots, vortex and exits.
#include <string>
#include <vector>

#include "game/bosses/hand_coded_2/fn_13A0C0.h"
#include "game/bosses/hand_coded_2/fn_13A6A2.h"
#include "game/core/collision.h"
#include "game/core/sounds.h"
#include "game/objects/obj_13E4EE.h"
#include "tests/game/bosses/boss_1373FC_fixture.h"

namespace {

using namespace tq_test;

constexpr uint32_t START = 0x13A0C0, EMITTER = 0x13A0EE;
constexpr uint32_t FRAG = 0x13A6A2;
constexpr uint32_t FRAMES = 0x1A7000;

constexpr uint16_t mouth_tile(uint32_t i) { return uint16_t(0x500 + i); }
constexpr uint16_t beam_tile(uint32_t i) { return uint16_t(0x600 + i); }
constexpr uint16_t spin_tile(uint32_t i) { return uint16_t(0x700 + i); }
constexpr uint16_t GLOW_TILE = 0x4F1;

class Boss1373FCBeam : public B1373FCTest {
protected:
    static constexpr uint32_t E = obj_addr(4, 0);

    Boss1373FCBeam() {
        put_sound_commands(hm, {SOUND_FIRE + SOUND_ALT_SHIFT, SOUND_DESTROYED + SOUND_ALT_SHIFT});
        // Sounds are heard from the alternative set: each code + 83.
        hm.put8(RAM_SND_ALT, 1);
        put_tile_frame(hm, BEAM_GLOW_FRAME, GLOW_TILE);
        for (uint32_t i = 0; i < 3; i++) {
            put_tile_frame(hm, FRAMES + 8 * i, mouth_tile(i));
            hm.poke_rom32(BEAM_ROM_MOUTH_FRAMES + 4 * i, FRAMES + 8 * i);
            put_tile_frame(hm, FRAMES + 0x40 + 8 * i, beam_tile(i));
            hm.poke_rom32(BEAM_ROM_FRAMES + 4 * i, FRAMES + 0x40 + 8 * i);
        }
        put_obj(hm, 4, 0, GameObj{}.handler(START).parent(END_CHECK));
        EXPECT_TRUE(step(E).done());
    }
    void firing(bool on) const { hm.put8(RAM_HAND_BOSS.cmd2, on ? 0xFF : 0xFB); }
    void new_frame() const {
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        put_coll_list(hm, COLL_HAZARDS, {});
    }
    std::vector<uint16_t> tiles() const { return tiles_from(SPRITE_FIRST); }
};

TEST_F(Boss1373FCBeam, TheStartSetsTheBoxAttackAndMirror) {
    put_obj(hm, 4, 0, GameObj{}.handler(START).parent(END_CHECK).hp(fix(9)).flip(2).coll_flags(3).box_top(1));
    hm.put32(E + 84, 0x12345678);
    const RowResult r = run(START, E);
    ASSERT_TRUE(r.done());
    const GameObj o = obj(E);
    EXPECT_EQ(o.handler(), EMITTER);
    EXPECT_EQ(hm.ram32(E + 84), 0u);
    EXPECT_EQ(o.box_top(), 8);
    EXPECT_EQ(o.box_bottom(), 71);
    EXPECT_EQ(o.attack(), fix(1));
    EXPECT_EQ(o.flip(), 1);
    EXPECT_EQ(o.hp(), 0);
    EXPECT_EQ(o.coll_flags(), 0);
    EXPECT_TRUE(writes_only(r, {{E, E + OBJ_SIZE - 1}}));
}

// The charge counts 1 to 60 while cmd2 bit 2 is held; the glow shows on
// even counts, further left as it grows; letting go starts it again.
TEST_F(Boss1373FCBeam, TheChargeGlowsOnEvenFramesAndRestartsWhenReleased) {
    firing(true);
    for (int n = 1; n <= 60; n++) {
        SCOPED_TRACE(n);
        new_frame();
        const RowResult r = step(E);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(hm.ram16(E + 62), n);
        EXPECT_TRUE(r.sound_msgs.empty());
        EXPECT_TRUE(coll_list(hm, COLL_HAZARDS).empty());
        const std::vector<SpriteDrawn> s = drawn_sprites(hm);
        if (n % 2) {
            EXPECT_TRUE(s.empty());
            continue;
        }
        ASSERT_EQ(s.size(), 1u);
        EXPECT_EQ(s[0], (SpriteDrawn{GLOW_TILE, 120 - 104 - (n >> 3), 100 - 32, 0x3434}));
        EXPECT_EQ(obj(E).colour(), 234);
    }
    firing(false);
    new_frame();
    const RowResult r = step(E);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(hm.ram16(E + 62), 0);
    EXPECT_TRUE(drawn_sprites(hm).empty());
    firing(true);
    ASSERT_TRUE(step(E).done());
    EXPECT_EQ(hm.ram16(E + 62), 1) << "the charge starts from 0 again";
}

// The mouth at x 100: the beam frame and the mouth at the mouth, then the
// segments at 52, 4 and -44 with the next beam frames; the box ends at 224
// wide from -92. Sound 39 once, on the frame the charge is complete.
TEST_F(Boss1373FCBeam, TheBeamRunsToTheLeftEdgeAsOneWidenedHazard) {
    block().anchor_x(fix(233)).anchor_y(fix(100)).write(hm);
    firing(true);
    hm.put16(E + 62, 60);
    hm.put16(E + 58, 0x0100);
    hm.put16(E + 30, 0x3434);  // the charge's last glow zoom
    for (int f = 0; f < 3; f++) {
        SCOPED_TRACE(f);
        new_frame();
        const RowResult r = step(E);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(played(r), f == 0 ? std::vector<uint8_t>{SOUND_FIRE + SOUND_ALT_SHIFT} : std::vector<uint8_t>{});
        EXPECT_EQ(hm.ram16(E + 62), 61);
        const uint32_t i = 1;  // the high byte of +58 after its step
        EXPECT_EQ(hm.ram16(E + 58), 0x0100 + 0x40 * (f + 1));
        const std::vector<SpriteDrawn> s = drawn_sprites(hm);
        ASSERT_EQ(s.size(), 5u);
        EXPECT_EQ(s[0], (SpriteDrawn{beam_tile(i), 100, 60, 0x2B00}));
        EXPECT_EQ(s[1], (SpriteDrawn{mouth_tile(i), 100, 60, 0x2B00}));
        EXPECT_EQ(s[2], (SpriteDrawn{beam_tile((i + 1) % 3), 52, 60, 0x2B00}));
        EXPECT_EQ(s[3], (SpriteDrawn{beam_tile((i + 2) % 3), 4, 60, 0x2B00}));
        EXPECT_EQ(s[4], (SpriteDrawn{beam_tile(i), (-44) & 0xFFF, 60, 0x2B00}));
        const GameObj o = obj(E);
        EXPECT_EQ(o.pixel_x(), -92);
        EXPECT_EQ(o.box_left(), 0);
        EXPECT_EQ(o.box_right(), 224);
        EXPECT_EQ(o.colour(), 200);
        EXPECT_EQ(coll_list(hm, COLL_HAZARDS), std::vector<uint32_t>{E});
        EXPECT_TRUE(coll_list(hm, COLL_TARGETS).empty());
    }
    // Released while firing: no beam, no hazard, and the next charge is a new one.
    firing(false);
    new_frame();
    ASSERT_TRUE(step(E).done());
    EXPECT_TRUE(drawn_sprites(hm).empty());
    EXPECT_TRUE(coll_list(hm, COLL_HAZARDS).empty());
    EXPECT_EQ(hm.ram16(E + 62), 0);
}

// The beam animation wraps from its third frame back to the first; with the
// mouth near the left edge the loop stops before drawing any segment.
TEST_F(Boss1373FCBeam, TheAnimationWrapsAndAMouthAtTheEdgeDrawsNoSegment) {
    struct Case {
        int16_t anchor_x;
        uint16_t anim, after;
        std::vector<uint16_t> tiles;
        int16_t right;
    } cases[] = {
        {133, 0x02C0, 0x0000, {beam_tile(0), mouth_tile(0)}, 80},
        {134, 0x0180, 0x01C0, {beam_tile(1), mouth_tile(1), beam_tile(2)}, 128},
        {133 + 48, 0x0000, 0x0040, {beam_tile(0), mouth_tile(0), beam_tile(1)}, 128},
        {133 + 49, 0x0240, 0x0280, {beam_tile(2), mouth_tile(2), beam_tile(0), beam_tile(1)}, 176},
        // Already past the last frame with a low byte off the steps: only the
        // high byte is cleared.
        {133, 0x0380, 0x00C0, {beam_tile(0), mouth_tile(0)}, 80},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.anchor_x);
        block().anchor_x(fix(k.anchor_x)).write(hm);
        firing(true);
        hm.put16(E + 62, 61);
        hm.put16(E + 58, k.anim);
        new_frame();
        ASSERT_TRUE(step(E).done());
        EXPECT_EQ(hm.ram16(E + 58), k.after);
        EXPECT_EQ(tiles(), k.tiles);
        EXPECT_EQ(obj(E).box_right(), k.right);
    }
}

// The firing frame draws after its sound: any beam or mouth frame too large
// for the sprite list is found before the sound is played; on the frames
// after it (charge 61) the draw itself declines. A glow frame too large
// declines a charging frame.
TEST_F(Boss1373FCBeam, ABrokenBeamFrameDeclinesBeforeTheSound) {
    block().anchor_x(fix(233)).write(hm);
    const std::pair<uint32_t, uint32_t> entries[] = {
        {BEAM_ROM_FRAMES, FRAMES + 0x40}, {BEAM_ROM_FRAMES + 4, FRAMES + 0x48}, {BEAM_ROM_FRAMES + 8, FRAMES + 0x50},
        {BEAM_ROM_MOUTH_FRAMES + 4, FRAMES + 8}};
    for (const uint16_t charge : {60, 61}) {
        for (const auto& [broken, good] : entries) {
            SCOPED_TRACE(hex(broken) + " charge " + std::to_string(charge));
            hm.poke_rom32(broken, FRAMES + 0x80);  // unwritten: a 0 x 0 grid
            firing(true);
            hm.put16(E + 62, charge);
            hm.put16(E + 58, 0x00C0);
            new_frame();
            const RowResult r = step(E);
            EXPECT_TRUE(declined_clean(r));
            EXPECT_TRUE(r.sound_msgs.empty());
            hm.poke_rom32(broken, good);
        }
    }
    // A mouth at the edge draws no segment: its own beam frame declines, a
    // grid of 256 x 256 reaching on screen from x 0.
    block().anchor_x(fix(133)).write(hm);
    hm.poke_rom16(FRAMES + 0x90, 0x100);
    hm.poke_rom16(FRAMES + 0x92, 0x100);
    hm.poke_rom32(BEAM_ROM_FRAMES + 4, FRAMES + 0x90);
    hm.put16(E + 62, 61);
    hm.put16(E + 58, 0x00C0);
    new_frame();
    EXPECT_TRUE(declined_clean(step(E))) << "the beam frame at the mouth";
    hm.poke_rom32(BEAM_ROM_FRAMES + 4, FRAMES + 0x48);

    hm.poke_rom32(BEAM_GLOW_FRAME, 0);
    hm.put16(E + 62, 1);
    new_frame();
    EXPECT_TRUE(declined_clean(step(E))) << "the glow at charge 2";
}

// Before the fire bit is looked at, so also while the bit is clear.
TEST_F(Boss1373FCBeam, TheParentsEndFreesTheEmitter) {
    for (const bool on : {true, false}) {
        SCOPED_TRACE(on);
        put_obj(hm, 4, 0, GameObj{}.handler(EMITTER).parent(END_CHECK));
        hm.put16(E + 62, 30);
        firing(on);
        hm.put8(END_CHECK + B1373FC_DEATH_FLAG, 1);
        const RowResult r = run(EMITTER, E);
        ASSERT_TRUE(r.done());
        EXPECT_TRUE(obj_is_free(hm, 4, 0));
        EXPECT_TRUE(drawn_sprites(hm).empty());
    }
}

// ---- fragments ------------------------------------------------------------------------------------

class Boss1373FCFragments : public B1373FCTest {
protected:
    static constexpr uint32_t F = obj_addr(6, 3);
    static constexpr uint32_t SHOT_OBJ = obj_addr(7, 0);

    Boss1373FCFragments() {
        put_sound_commands(hm, {SOUND_DESTROYED + SOUND_ALT_SHIFT});
        // Sounds are heard from the alternative set: each code + 83.
        hm.put8(RAM_SND_ALT, 1);
        for (uint32_t i = 0; i < 8; i++) {
            put_tile_frame(hm, FRAMES + 8 * i, spin_tile(i));
            hm.poke_rom32(FRAGMENT_ROM_FRAMES + 4 * i, FRAMES + 8 * i);
        }
        put_obj(hm, 7, 0, GameObj{}.parent(PLAYER_RECS[0]));
    }
    void fragment(uint32_t state, int16_t x, uint16_t spin, int16_t rate, int32_t vx, int32_t hp = fix(3)) const {
        put_obj(hm, 6, 3, GameObj{}.handler(state).x(fix(x)).y(fix(50)).flip(0).hp(hp).behaviour_timer(700)
                              .colour(9).base_colour(4).hit_by(1).hit_partner(SHOT_OBJ));
        hm.put16(F + 58, spin);
        hm.put16(F + 62, uint16_t(rate));
        hm.put32(F + 68, uint32_t(vx));
        hm.put32(F + 72, uint32_t(fix(-1) - 0x1000));
    }
};

// The frame by the spin's high byte before its step; the spin rate falls by
// 16 to no less than 64; the pull takes 1/8 pixel a frame off the x velocity.
TEST_F(Boss1373FCFragments, ItSpinsSlowerAndIsPulledLeft) {
    struct Case {
        uint16_t spin;
        int16_t rate;
        uint16_t spin_after;
        int16_t rate_after;
    } cases[] = {{0x0310, 200, 0x03D8, 184}, {0x07F0, 80, 0x0040, 64}, {0x0200, 64, 0x0240, 64}, {0x0500, 10, 0x050A, 64},
                 {0x0101, 64, 0x0141, 64}, {0x0080, -0x100, 0x0780, 64}};  // a negative rate: back past 0, then 64
    for (const Case& k : cases) {
        SCOPED_TRACE(hex(k.spin));
        for (uint32_t state : {FRAG, FRAGMENT_FLYING}) {
            hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
            put_coll_list(hm, COLL_TARGETS, {});
            put_coll_list(hm, COLL_HAZARDS, {});
            fragment(state, 100, k.spin, k.rate, fix(2) + 0x0800);
            native_regs_t want{};
            const RowResult r = run_reg_row(state, F, entry_regs(), &want);
            ASSERT_TRUE(r.done());
            const GameObj o = obj(F);
            EXPECT_EQ(o.handler(), FRAGMENT_FLYING);
            EXPECT_EQ(hm.ram16(F + 58), k.spin_after);
            EXPECT_EQ(int16_t(hm.ram16(F + 62)), k.rate_after);
            EXPECT_EQ(o.x(), fix(102) + 0x0800);
            EXPECT_EQ(o.y(), fix(50 - 1) - 0x1000);
            EXPECT_EQ(int32_t(hm.ram32(F + 68)), fix(2) + 0x0800 - 0x2000);
            EXPECT_EQ(tiles_from(SPRITE_FIRST), std::vector<uint16_t>{spin_tile(k.spin >> 8)});
            EXPECT_EQ(coll_list(hm, COLL_TARGETS), std::vector<uint32_t>{F});
            EXPECT_EQ(coll_list(hm, COLL_HAZARDS), std::vector<uint32_t>{F});
            EXPECT_EQ(o.colour(), 6) << "the hit flash";
            want.d[0] = uint32_t(102) << 16 | 0x0006;
            want.d[1] &= 0xFFFF0000;
            want.a[1] = hm.ram32(COLL_HAZARDS.end_ptr);
            EXPECT_TRUE(same_regs(r.regs, want));
        }
    }
}

TEST_F(Boss1373FCFragments, ItIsFreedPastTheLeftEdgeWithoutABurst) {
    for (int16_t x : {-31, -32}) {
        SCOPED_TRACE(x);
        pool_all_free(hm);
        fragment(FRAGMENT_FLYING, x, 0, 64, 0);
        const RowResult r = step(F);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(obj_is_free(hm, 6, 3), x < -31);
        EXPECT_TRUE(r.sound_msgs.empty());
        EXPECT_TRUE(live(5, 2, OBJ_STATE_FRAGMENT).empty());
    }
}

// A spin frame the sprite list cannot take (a 0 x 0 grid) declines the
// frame, in flight and when the vortex draws it.
TEST_F(Boss1373FCFragments, AFrameTheSpriteListCannotTakeDeclinesTheFrame) {
    for (uint32_t i = 0; i < 8; i++) hm.poke_rom32(FRAGMENT_ROM_FRAMES + 4 * i, FRAMES + 0x80);
    hm.put16(RAM_VORTEX_RADIUS, 0);
    for (const uint8_t bomb : {uint8_t(0), VORTEX_OPEN}) {
        SCOPED_TRACE(int(bomb));
        hm.put8(RAM_BOMB_STATE, bomb);
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        fragment(FRAGMENT_FLYING, 100, 0x0300, 100, 0);
        EXPECT_TRUE(declined_clean(step(F)));
    }
}

// Shot down it pays its points to the shooter's player; ended with the boss
// parts it pays nobody; the vortex pays the scoring player and takes it over.
TEST_F(Boss1373FCFragments, ItBurstsWhenShotOrEndedAndTheVortexTakesIt) {
    struct Case {
        const char* what;
        uint8_t flags, bomb;
        int32_t hp;
        uint32_t after;
        uint32_t p1, p2;
    } cases[] = {
        {"shot down", 0xEF, 0, 0, FRAGMENT_BURST, 700, 0},
        {"hit points below 0", 0xEF, 0, -1, FRAGMENT_BURST, 700, 0},
        {"ended", FLAG_BOSS_SHUTDOWN, VORTEX_OPEN, 0, FRAGMENT_BURST, 0, 0},
        {"vortex", 0, VORTEX_OPEN, fix(1), COLL_STATE_VORTEX_END, 0, 700},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        pool_all_free(hm);
        put_obj(hm, 7, 0, GameObj{}.parent(PLAYER_RECS[0]));
        put_player(hm, 0, PlayerRec{}.lives(2).score(5000));
        put_player(hm, 1, PlayerRec{}.lives(2).score(0));
        hm.put8(RAM_GAME_FLAGS, k.flags);
        hm.put8(RAM_BOMB_STATE, k.bomb);
        hm.put16(RAM_VORTEX_RADIUS, 1000);
        put_coll_list(hm, COLL_HAZARDS, {});
        fragment(FRAGMENT_FLYING, 100, 0x0300, 100, 0, k.hp);
        const RowResult r = step(F);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(obj(F).handler(), k.after);
        EXPECT_EQ(score(0), 5000 + k.p1);
        EXPECT_EQ(score(1), k.p2);
        EXPECT_TRUE(coll_list(hm, COLL_HAZARDS).empty());
        const bool burst = k.after == FRAGMENT_BURST;
        EXPECT_EQ(played(r), burst ? std::vector<uint8_t>{SOUND_DESTROYED + SOUND_ALT_SHIFT} : std::vector<uint8_t>{});
        const std::vector<uint32_t> debris = live(5, 2, OBJ_STATE_FRAGMENT);
        ASSERT_EQ(debris.size(), burst ? 1u : 0u);
        if (burst) {
            EXPECT_EQ(debris[0], obj_addr(5, 0));
            EXPECT_EQ(obj(debris[0]).param(), 0x10100002u);
            EXPECT_EQ(obj(debris[0]).parent(), F);
            EXPECT_EQ(hm.ram16(F + 58), 0x0300) << "no spin in a burst frame";
        } else {
            EXPECT_EQ(obj(F).colour(), 4) << "its own colour back";
            EXPECT_EQ(hm.ram16(F + 58), 0x0364) << "spun before the vortex took it";
        }
    }
    // Group 5 full: the debris goes on to group 6.
    pool_all_free(hm);
    fill_groups(5, 1);
    hm.put8(RAM_GAME_FLAGS, FLAG_BOSS_SHUTDOWN);
    fragment(FRAGMENT_FLYING, 100, 0, 64, 0);
    ASSERT_TRUE(step(F).done());
    EXPECT_EQ(live(6, 1, OBJ_STATE_FRAGMENT).size(), 1u);
    // Groups 5 and 6 full: no debris, none in the group after them.
    pool_all_free(hm);
    fill_groups(5, 2);
    hm.put8(RAM_GAME_FLAGS, FLAG_BOSS_SHUTDOWN);
    fragment(FRAGMENT_FLYING, 100, 0, 64, 0);
    native_regs_t want{};
    const RowResult full = run_reg_row(FRAGMENT_FLYING, F, entry_regs(), &want);
    ASSERT_TRUE(full.done());
    EXPECT_TRUE(live(7, 1, OBJ_STATE_FRAGMENT).empty());
    want.d[0] = 0xFFFFFFFF;
    EXPECT_TRUE(same_regs(full.regs, want)) << "D0: the failed spawn";

    ASSERT_TRUE(run(FRAGMENT_BURST, F).done());
    EXPECT_TRUE(obj_is_free(hm, 6, 3));
}

}  // namespace
