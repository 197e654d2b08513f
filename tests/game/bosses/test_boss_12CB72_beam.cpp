// The hazard beam of the boss 0x12CB72 and its collapse under the bomb
// vortex, through their rows: timing by rank, the charge with its preview,
// glow and particles, the row of beam sprites and its box, the palette
// window, the recoil, and the hand-over to the collapse.
#include <vector>

#include "game/bosses/hand_coded_2/boss_12CB72.h"
#include "game/core/palette.h"
#include "game/core/sounds.h"
#include "tests/game/bosses/boss_12CB72_fixture.h"
#include "tests/support/game_views.h"

namespace {

using namespace tq_test;

// Handler values of the beam's states. Set-up leads to CHARGING, OPENING, FIRING and CLOSING in
// that order, after which the beam is freed; an open vortex moves it from any of these four to the
// collapse. PARTICLE turns into PARTICLE_FLIGHT after one tick.
constexpr uint32_t CHARGING = 0x1303AC, OPENING = 0x130482, FIRING = 0x1304E2,
                   CLOSING = 0x130546, PARTICLE = 0x130794, PARTICLE_FLIGHT = 0x1307E0;
constexpr uint32_t BEAM_FRAME = 0x037FB0, BASE_FRAME = 0x037FCC;
constexpr uint32_t PREVIEW_FRAMES = 0x130788, GLOW_LIST = 0x130774, PARTICLE_FRAMES = 0x130828;
// Start of the colours the beam uploads. Each step of the palette window moves the source 4 bytes
// further.
constexpr uint32_t COLOUR_RING = 0x132476;
// The tile numbers lie 16 apart, so a drawn sprite can be told by its tile: previews use
// 0x320-0x322, the glow 0x330-0x331 and particles 0x340-0x343.
constexpr uint16_t BEAM_TILE = 0x300, BASE_TILE = 0x310, PREVIEW_TILE = 0x320, GLOW_TILE = 0x330,
                   PARTICLE_TILE = 0x340;

// The sprite x of an entry, sign-extended from its 12 bits.
int sx(int x12) { return int16_t(uint16_t(x12 << 4)) >> 4; }

// Places a lead in slot 2 of group 3 and a beam in slot 9 with that lead as parent. The tests put
// the beam straight into a state, tick its current handler, then read the sprites, the hazard
// list, the palette uploads and the sound messages. Sprites pile up from tick to tick, so tests
// that compare them over several ticks reset the write pointer in between.
class Boss12CB72Beam : public B12CB72Test {
protected:
    static constexpr uint32_t LEAD = obj_addr(3, 2);
    static constexpr uint32_t BEAM = obj_addr(3, 9);
    static constexpr int16_t LEAD_X = 200, LEAD_Y = 80;
    static constexpr uint8_t LEAD_COLOUR = 0x2D;
    static constexpr int16_t EMIT_X = LEAD_X + 0x38, EMIT_Y = LEAD_Y + 0x56;  // 256, 166

    Boss12CB72Beam() {
        // Both sound sets are needed: the alternative code of a sound lies 83 above the first
        // set's.
        put_sound_commands(hm, {SOUND_FIRING, SOUND_FIRING + 83, SOUND_CHARGE, SOUND_CHARGE + 83});
        frames();
        put_obj(hm, 3, 2, GameObj{}.handler(MEMBER).pixel_x(LEAD_X).pixel_y(LEAD_Y).colour(LEAD_COLOUR));
        // An even frame with bit 1 clear: previews are shown and the beam is unflipped, unless a
        // test picks another frame.
        hm.put16(RAM_GAME_FRAME, 0x100);
    }
    // Kept apart from the constructor because the test with broken frames calls it again to
    // restore what an earlier case replaced.
    void frames() {
        put_grid_frame(hm, BEAM_FRAME, 2, 1, BEAM_TILE);  // two tiles down: a half height of 16 at zoom 0
        put_grid_frame(hm, BASE_FRAME, 2, 2, BASE_TILE);
        for (uint32_t i = 0; i < 3; i++) {
            hm.poke_rom32(PREVIEW_FRAMES + 4 * i, 0x1B0000 + 0x10 * i);
            put_tile_frame(hm, 0x1B0000 + 0x10 * i, uint16_t(PREVIEW_TILE + i));
        }
        for (uint32_t i = 0; i < 4; i++) {
            hm.poke_rom32(PARTICLE_FRAMES + 4 * i, 0x1B0100 + 0x10 * i);
            put_tile_frame(hm, 0x1B0100 + 0x10 * i, uint16_t(PARTICLE_TILE + i));
        }
        put_tile_frame(hm, 0x1B0200, GLOW_TILE);
        put_tile_frame(hm, 0x1B0210, GLOW_TILE + 1);
        put_anim_list(hm, GLOW_LIST, {{1, 0x1B0200}, {1, 0x1B0210}, {-1, 0}});
    }
    // Puts the beam into a state as if the earlier ones had run. Set-up is skipped, so the palette
    // window at +58 and the firing time at +34 are written by hand; 150 is the time that set-up
    // computes for rank 128.
    void beam(uint32_t state, uint16_t timer, uint8_t zoom = 0, uint16_t window = 0) {
        put_obj(hm, 3, 9, GameObj{}.handler(state).parent(LEAD).param(0x38560000).timer(timer).flip(0).zoom_y(zoom).zoom_x(0));
        hm.put16(BEAM + 58, window);
        hm.put16(BEAM + 34, 150);
    }
    // Reads the handler from the object itself, so consecutive ticks follow the beam through its
    // changes of state.
    RowResult tick() { return call_obj_row(hm.ram32(BEAM), BEAM, RegsAfter::kept); }
    // The x of each beam sprite drawn (the first tile of each grid).
    std::vector<int> beam_xs() const {
        std::vector<int> out;
        for (const SpriteDrawn& d : drawn_sprites(hm))
            if (d.tile == BEAM_TILE) out.push_back(sx(d.x));
        return out;
    }
    std::vector<SpriteDrawn> tiles(uint16_t lo, uint16_t hi) const {
        std::vector<SpriteDrawn> out;
        for (const SpriteDrawn& d : drawn_sprites(hm))
            if (d.tile >= lo && d.tile <= hi) out.push_back(d);
        return out;
    }
    // The attribute word of the first entry drawn with this tile: flip high, colour low.
    uint16_t attr_of(uint16_t tile) const {
        // An entry takes 16 bytes, with the tile in its first word and the attribute at +8. The
        // walk ends at the write pointer, so old entries beyond it after a reset are not read.
        for (uint32_t a = SPRITE_FIRST; a < hm.ram32(RAM_SPRITE_PTR); a += 16)
            if (hm.ram16(a) == tile) return hm.ram16(a + 8);
        ADD_FAILURE() << "no sprite of tile " << hex(tile);
        return 0;
    }
    // Marks a code as sounding in its channel, which the tests do before they expect a stop
    // message for it.
    void playing(uint8_t code) const { hm.put8(RAM_SND_CHANNELS + code, code); }
    static bool stopped(const RowResult& r, uint8_t code) {
        for (const auto& m : r.sound_msgs)
            if (m == std::vector<uint8_t>{4, 0x86, code, 0}) return true;
        return false;
    }
};

// ---- set-up ----------------------------------------------------------------------------------------

TEST_F(Boss12CB72Beam, TheSetUpTakesItsFiringTimeFromTheRankAndChargesForTheRestOf200Frames) {
    // The rows fit fire = ((rank + 384) x 75) >> 8 and charge = 200 - fire. Rank 0 gives 28800 >>
    // 8 = 112 and 88, rank 128 gives 150 and 50, and rank -384 leaves no firing time at all. The
    // rank is read as a signed word.
    struct Case {
        int16_t rank;
        uint16_t fire, charge;
        bool alt = false;  // the alternative sound set
    } cases[] = {{0, 112, 88}, {128, 150, 50}, {255, 187, 13}, {-384, 0, 200}, {128, 150, 50, true}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.rank);
        // Hit points, collision flags and zoom start with stray values, so the checks below can
        // tell a reset from fields that were zero anyway.
        put_obj(hm, 3, 9, GameObj{}.handler(B12CB72_STATE_BEAM).parent(LEAD).hp(0x50000).coll_flags(0x41).zoom_y(7));
        hm.put16(RAM_RANK_WORD, uint16_t(k.rank));
        hm.put8(RAM_SND_ALT, k.alt);
        const RowResult r = tick();
        ASSERT_TRUE(r.done());
        EXPECT_EQ(hm.ram16(BEAM + 34), k.fire);
        EXPECT_EQ(obj(BEAM).timer(), k.charge);
        EXPECT_EQ(obj(BEAM).attack(), 0x10000);
        EXPECT_EQ(obj(BEAM).hp(), 0);
        EXPECT_EQ(obj(BEAM).zoom_y(), 0) << "fields reset";
        EXPECT_EQ(obj(BEAM).coll_flags(), 0x0A) << "no damage, no homing; the reset cleared the rest";
        EXPECT_EQ(played(r), std::vector<uint8_t>{uint8_t(k.alt ? SOUND_CHARGE + 83 : SOUND_CHARGE)});
        EXPECT_EQ(obj(BEAM).handler(), CHARGING);
    }
}

// ---- checks of every beam state ----------------------------------------------------------------------

TEST_F(Boss12CB72Beam, EveryBeamStateEndsOnTheShutdownBitStoppingTheFiringSound) {
    for (uint32_t state : {CHARGING, OPENING, FIRING, CLOSING}) {
        SCOPED_TRACE(hex(state));
        // Clearing the pool removes the lead as well, so it is put back before each state is run.
        pool_all_free(hm);
        put_obj(hm, 3, 2, GameObj{}.handler(MEMBER).pixel_x(LEAD_X).pixel_y(LEAD_Y));
        beam(state, 5);
        // Both conditions hold at once. Were the vortex looked at first, the beam would move to
        // the collapse and not be freed.
        hm.put8(RAM_GAME_FLAGS, FLAG_BOSS_SHUTDOWN);
        hm.put8(RAM_BOMB_STATE, VORTEX_OPEN);  // the shutdown is tested before the vortex
        hm.put8(RAM_SND_ALT, 1);
        // Both sounds are marked as running, but just the firing sound is stopped, even for a beam
        // that is still charging.
        playing(SOUND_FIRING + 83);
        playing(SOUND_CHARGE + 83);
        const RowResult r = tick();
        ASSERT_TRUE(r.done());
        EXPECT_TRUE(obj_is_free(hm, 3, 9));
        EXPECT_TRUE(stopped(r, SOUND_FIRING + 83)) << "the alternative set's code";
        EXPECT_FALSE(stopped(r, SOUND_CHARGE + 83)) << "the charge's sound is left alone";
        EXPECT_TRUE(drawn_sprites(hm).empty());
    }
}

TEST_F(Boss12CB72Beam, TheVortexTestAlwaysPassesSoAnOpenVortexCollapsesEveryBeamState) {
    for (uint32_t state : {CHARGING, OPENING, FIRING, CLOSING}) {
        SCOPED_TRACE(hex(state));
        beam(state, 5);
        // The high word 0xF000 is an x of -4096. After the tick that word reads 160 while the low
        // half 0x1234 is untouched, so the state writes 160 into the position and does not put the
        // old x back.
        hm.put32(BEAM + 20, 0xF0001234);  // far left of the vortex window: the test uses 160
        hm.put8(RAM_BOMB_STATE, VORTEX_OPEN);
        const RowResult r = tick();
        ASSERT_TRUE(r.done());
        EXPECT_EQ(obj(BEAM).handler(), B12CB72_STATE_BEAM_COLLAPSE);
        EXPECT_EQ(obj(BEAM).timer(), 16);
        EXPECT_EQ(obj(BEAM).x(), int32_t(0x00A01234)) << "x word 160";
        // The hand-over frame draws nothing, sends no sound and adds no hazard. Drawing resumes
        // with the collapse's own first tick.
        EXPECT_TRUE(drawn_sprites(hm).empty());
        EXPECT_TRUE(r.sound_msgs.empty());
        EXPECT_TRUE(coll_list(hm, COLL_HAZARDS).empty());
    }
    // Bits of the bomb state without the open vortex: the beam has to go on in its state.
    hm.put8(RAM_BOMB_STATE, 0x05);  // triggered and draining, no vortex
    beam(OPENING, 5, 160);
    ASSERT_TRUE(tick().done());
    EXPECT_EQ(obj(BEAM).handler(), OPENING);
}

// ---- charging ----------------------------------------------------------------------------------------

TEST_F(Boss12CB72Beam, TheChargeDrawsItsGlowAndBaseAtTheLeadAndSpawnsAParticleInGroupZero) {
    // A timer of 30 lies above the last 19 frames, so the glow and the base are drawn without a
    // preview.
    beam(CHARGING, 30);
    ASSERT_TRUE(tick().done());
    // No preview at 30: only the glow at the lead + 64 and the base at the lead + 56.
    EXPECT_EQ(tiles(GLOW_TILE, GLOW_TILE + 1), (std::vector<SpriteDrawn>{{GLOW_TILE, LEAD_X, LEAD_Y + 64, 0}}));
    const std::vector<SpriteDrawn> base = tiles(BASE_TILE, BASE_TILE);
    ASSERT_EQ(base.size(), 1u);
    EXPECT_EQ(base[0], (SpriteDrawn{BASE_TILE, LEAD_X, LEAD_Y + 56, 0}));
    EXPECT_EQ(attr_of(BASE_TILE), 0x0000 | LEAD_COLOUR) << "the base: unflipped, in the lead's colour";
    // After drawing at the lead's offsets the row puts the beam back at the emitter, (256, 166).
    // The particles measure their place from the beam's position.
    EXPECT_EQ(obj(BEAM).pixel_x(), EMIT_X) << "left at the emitter";
    EXPECT_EQ(obj(BEAM).pixel_y(), EMIT_Y);
    EXPECT_EQ(live(0, 1, PARTICLE), std::vector<uint32_t>{obj_addr(0, 0)});
    EXPECT_EQ(obj(obj_addr(0, 0)).parent(), BEAM);
    EXPECT_EQ(obj(BEAM).timer(), 29);
    EXPECT_EQ(obj(BEAM).handler(), CHARGING);

    // With group 0 full the particle is lost, but the charge still completes its frame.
    fill_groups(0, 1);
    ASSERT_TRUE(tick().done());
    EXPECT_TRUE(live(1, 1, PARTICLE).empty()) << "group 0 only";
}

TEST_F(Boss12CB72Beam, InItsLast19FramesTheChargeShowsAPreviewOnEvenFramesOnly) {
    // xs lists the previews from right to left. From an emitter at 256 they stand at 128 and 0,
    // and the next, -128, is already below -127. With the lead one pixel further right the emitter
    // is at 257, and the row 129, 1, -127 gains a third preview. A timer of 0x8000 is negative as
    // a signed word and so counts as below 20.
    struct Case {
        uint16_t timer, frame;
        bool preview;
        int16_t lead_x = LEAD_X;
        std::vector<int> xs = {128, 0};  // 128-pixel steps left of the emitter while x is -127 or more
    } cases[] = {{20, 0x100, false}, {19, 0x100, true}, {19, 0x101, false}, {2, 0x1FE, true},
                 {0x8000, 0x100, true},  // the timer compared signed
                 {19, 0x100, true, LEAD_X + 1, {129, 1, -127}}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.timer * 1000 + k.frame + k.lead_x * 0x10000);
        // Rewinds the sprite list, so that the previews of an earlier row are not counted again.
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        put_obj(hm, 3, 2, GameObj{}.handler(MEMBER).pixel_x(k.lead_x).pixel_y(LEAD_Y).colour(LEAD_COLOUR));
        beam(CHARGING, k.timer);
        hm.put16(RAM_GAME_FRAME, k.frame);
        const uint32_t seed = 0x13579BDF;
        hm.put32(RAM_RNG_SEED, seed);
        ASSERT_TRUE(tick().done());
        const std::vector<SpriteDrawn> p = tiles(PREVIEW_TILE, PREVIEW_TILE + 2);
        if (!k.preview) {
            EXPECT_TRUE(p.empty());
            // Without a preview the seed must be untouched, or a hidden preview would still shift
            // the later random numbers.
            EXPECT_EQ(hm.ram32(RAM_RNG_SEED), seed);
            continue;
        }
        // One draw serves the whole row of previews: its high word modulo 3 picks the frame, and
        // the quotient of that division gives the flip.
        const uint32_t s = step_main(seed);
        EXPECT_EQ(hm.ram32(RAM_RNG_SEED), s);
        const uint16_t tile = uint16_t(PREVIEW_TILE + (s >> 16) % 3);
        std::vector<SpriteDrawn> want;
        // x is stored in 12 bits, so -127 is expected as 0xF81.
        for (int x : k.xs) want.push_back({tile, x & 0xFFF, EMIT_Y - 16, 0});
        EXPECT_EQ(p, want);
        // s / 0x30000 is the high word divided by 3. Bit 1 of that quotient moves to bit 9 of the
        // attribute word, so the flip byte is 0 or 2.
        EXPECT_EQ(attr_of(tile), ((s / 0x30000) & 2) << 8 | 0x05) << "flip from the seed, colour 0 keeps the frame's";
    }
}

TEST_F(Boss12CB72Beam, TheChargesLastFrameStartsTheFiringSoundRecoilAndOpening) {
    for (const bool alt : {false, true}) {
        SCOPED_TRACE(alt ? "the alternative sound set" : "the first sound set");
        const uint8_t set = alt ? 83 : 0;
        // A timer of 1 makes this the last frame of the charge. The zoom of 0x33 is a stray value
        // that must be replaced by 160.
        beam(CHARGING, 1, 0x33);
        hm.put16(RAM_GAME_FRAME, 0x101);
        // Starts at 0, so the -12 seen afterwards must have been written by this frame.
        hm.put16(B12CB72_CHAIN_SPEED, 0);
        hm.put8(RAM_SND_ALT, alt);
        playing(SOUND_CHARGE + set);
        const RowResult r = tick();
        ASSERT_TRUE(r.done());
        EXPECT_TRUE(stopped(r, SOUND_CHARGE + set));
        EXPECT_EQ(played(r), (std::vector<uint8_t>{0, uint8_t(SOUND_FIRING + set)})) << "the stop, then the firing sound";
        EXPECT_EQ(int16_t(hm.ram16(B12CB72_CHAIN_SPEED)), -12);
        EXPECT_EQ(obj(BEAM).zoom_y(), 160);
        EXPECT_EQ(obj(BEAM).timer(), 4);
        EXPECT_EQ(obj(BEAM).handler(), OPENING);
    }
}

// ---- the open beam ------------------------------------------------------------------------------------

TEST_F(Boss12CB72Beam, TheOpeningThinsTheBeamIn40StepsAndThenFiresForTheRanksTime) {
    // Runs the end of the charge first, so the opening starts from what the beam itself sets: a
    // timer of 4 and a zoom of 160.
    beam(CHARGING, 1);
    ASSERT_TRUE(tick().done());
    std::vector<int> zooms;
    for (int i = 0; i < 4; i++) {
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        ASSERT_TRUE(tick().done());
        zooms.push_back(obj(BEAM).zoom_y());
    }
    // Each tick takes 40 off the zoom before it draws. The row's half height is (2 x (256 - zoom))
    // / 32 rounded up, so a smaller zoom draws taller: 120 gives 9, 80 gives 11, 40 gives 14 and 0
    // gives 16.
    EXPECT_EQ(zooms, (std::vector<int>{120, 80, 40, 8})) << "the last frame draws at 0, then holds at 8";
    // The firing time waits at +34 during the charge and the opening, and becomes the timer as
    // firing starts.
    EXPECT_EQ(obj(BEAM).timer(), 150);
    EXPECT_EQ(obj(BEAM).handler(), FIRING);
}

TEST_F(Boss12CB72Beam, TheBeamIsARowOfSpritesFromTheEmitterToTheLeftEdgeWithABoxOverIt) {
    // Sprites stand every 32 pixels left of the emitter while x is above -32: from 256 that is 224
    // down to 0, from 1 just -31, from 0 none. The beam is left at the first x not drawn, -32 for
    // an emitter at 256, and the box spans one step more than the sprites: (8 + 1) x 32 - 1 = 287.
    // With no sprite drawn the box is still 31 wide.
    struct Case {
        int16_t emit_x;
        std::vector<int> xs;
        int16_t right;
    } cases[] = {
        {256, {224, 192, 160, 128, 96, 64, 32, 0}, 287},
        {1, {-31}, 63},
        {0, {}, 31},
        {-40, {}, 31},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.emit_x);
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        // Emptied for each row, so that the single entry expected below comes from this tick.
        put_coll_list(hm, COLL_HAZARDS, {});
        // Moves the lead so that its x plus 0x38 is the emitter x the row asks for.
        hm.put16(LEAD + 20, uint16_t(k.emit_x - 0x38));
        beam(OPENING, 3, 160);  // drawn at 120: a half height of (2 x -136) >> 5 = -9
        ASSERT_TRUE(tick().done());
        EXPECT_EQ(beam_xs(), k.xs);
        EXPECT_EQ(obj(BEAM).box_left(), 0);
        EXPECT_EQ(obj(BEAM).box_top(), 0);
        EXPECT_EQ(obj(BEAM).box_right(), k.right);
        EXPECT_EQ(obj(BEAM).box_bottom(), 18);
        EXPECT_EQ(obj(BEAM).pixel_x() + k.right, k.emit_x - 1) << "the box ends one pixel left of the emitter";
        EXPECT_EQ(obj(BEAM).pixel_y(), EMIT_Y - 9);
        EXPECT_EQ(coll_list(hm, COLL_HAZARDS), std::vector<uint32_t>{BEAM});
        for (const SpriteDrawn& d : drawn_sprites(hm)) {
            if (d.tile == BEAM_TILE) {
                EXPECT_EQ(d.y, EMIT_Y - 9);
            }
        }
    }
}

TEST_F(Boss12CB72Beam, TheBeamFlipsEveryTwoFramesInColour222AndSlidesItsPaletteWindow) {
    // The flip is bit 1 of the frame: 0x101 gives 0, 0x102 and 0x1FF give 1. The window runs from
    // 0 to 28 and then returns to 0; a value already past the end, such as 40, goes to 0 too. The
    // upload uses the window as it was before the step.
    struct Case {
        uint16_t frame, window;
        uint8_t flip;
        uint16_t window_after;
    } cases[] = {{0x100, 0, 0, 1}, {0x101, 5, 0, 6}, {0x102, 27, 1, 28}, {0x1FF, 28, 1, 0}, {0x104, 40, 0, 0}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.frame);
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        hm.put16(PAL_QUEUE_COUNT, 0);
        hm.put16(RAM_GAME_FRAME, k.frame);
        beam(CLOSING, 9, 0, k.window);
        ASSERT_TRUE(tick().done());
        EXPECT_EQ(attr_of(BEAM_TILE), k.flip << 8 | 222);
        EXPECT_EQ(pal_uploads(hm), (std::vector<PalUpload>{{29, COLOUR_RING + 4u * k.window, 0x7784}}));
        EXPECT_EQ(hm.ram16(BEAM + 58), k.window_after);
        EXPECT_EQ(obj(BEAM).flip(), 0) << "the base's draw leaves flip 0";
        EXPECT_EQ(obj(BEAM).colour(), LEAD_COLOUR) << "and the lead's colour";
    }
}

TEST_F(Boss12CB72Beam, TheEmitterBaseIsDrawnFullSizeAtTheLeadAndTheBeamKeepsItsPositionAndZoom) {
    // Closing adds 15 before it draws, so 100 becomes 115. The shift rounds down, (2 x -141) >> 5
    // = -9, and the beam ends at y 166 - 9 = 157.
    beam(CLOSING, 9, 100);
    // A stray horizontal zoom in the beam, which has to be there again after the base has been
    // drawn through the same object.
    hm.put8(BEAM + 31, 0x44);
    ASSERT_TRUE(tick().done());
    const std::vector<SpriteDrawn> base = tiles(BASE_TILE, BASE_TILE);
    ASSERT_EQ(base.size(), 1u);
    EXPECT_EQ(base[0], (SpriteDrawn{BASE_TILE, LEAD_X, LEAD_Y + 56, 0}));
    EXPECT_EQ(obj(BEAM).zoom_y(), 115);
    EXPECT_EQ(obj(BEAM).zoom_x(), 0x44);
    EXPECT_EQ(obj(BEAM).pixel_y(), EMIT_Y + ((2 * (115 - 256)) >> 5));
}

TEST_F(Boss12CB72Beam, TheRecoilFadesByOneAFrameOfTheBeamAndZeroStays) {
    // A nonzero speed goes up by one whatever its sign, so 5 becomes 6 and not 4. Zero is left
    // alone, which is where the recoil from -12 comes to rest.
    struct Case {
        int16_t before, after;
    } cases[] = {{-12, -11}, {-1, 0}, {0, 0}, {5, 6}};
    for (const Case& k : cases) {
        hm.put16(B12CB72_CHAIN_SPEED, uint16_t(k.before));
        beam(FIRING, 9);
        ASSERT_TRUE(tick().done());
        EXPECT_EQ(int16_t(hm.ram16(B12CB72_CHAIN_SPEED)), k.after) << k.before;
    }
    hm.put16(B12CB72_CHAIN_SPEED, uint16_t(-12));
    // Four frames of opening and eight of firing bring -12 up to 0 exactly.
    beam(OPENING, 4, 160);
    for (int i = 0; i < 4; i++) ASSERT_TRUE(tick().done());
    for (int i = 0; i < 8; i++) ASSERT_TRUE(tick().done());
    EXPECT_EQ(hm.ram16(B12CB72_CHAIN_SPEED), 0) << "12 frames of the beam body";
}

TEST_F(Boss12CB72Beam, WhileFiringItShowsTwoPreviewsAboveTheEmitterOnEvenFrames) {
    beam(FIRING, 9);
    const uint32_t seed = 0x2468ACE1;
    hm.put32(RAM_RNG_SEED, seed);
    ASSERT_TRUE(tick().done());
    // Each preview takes a draw of its own, the upper one first, so the two can show different
    // frames.
    const uint32_t s1 = step_main(seed), s2 = step_main(s1);
    const uint16_t t1 = uint16_t(PREVIEW_TILE + (s1 >> 16) % 3), t2 = uint16_t(PREVIEW_TILE + (s2 >> 16) % 3);
    EXPECT_EQ(tiles(PREVIEW_TILE, PREVIEW_TILE + 2),
              (std::vector<SpriteDrawn>{{t1, 128, EMIT_Y - 30, 0},
                                        {t1, 0, EMIT_Y - 30, 0},
                                        {t2, 128, EMIT_Y - 2, 0},
                                        {t2, 0, EMIT_Y - 2, 0}}));
    EXPECT_EQ(obj(BEAM).zoom_y(), 0) << "the previews keep the beam's zoom";
    EXPECT_EQ(obj(BEAM).pixel_x(), -32) << "and where the row left it";
    // At zoom 0 the half height is 16. The previews at -30 and -2 from the emitter thus lie 14
    // pixels above and below the y of the row.
    EXPECT_EQ(obj(BEAM).pixel_y(), EMIT_Y - 16);
    EXPECT_EQ(coll_list(hm, COLL_HAZARDS), std::vector<uint32_t>{BEAM});
    EXPECT_EQ(obj(BEAM).timer(), 8);
}

TEST_F(Boss12CB72Beam, FiringEndsIntoA16FrameCloseThatThickensBy15AndEndsTheSound) {
    beam(FIRING, 1);
    ASSERT_TRUE(tick().done());
    EXPECT_EQ(obj(BEAM).timer(), 16);
    EXPECT_EQ(obj(BEAM).handler(), CLOSING);
    playing(SOUND_FIRING);
    // The opening hands over a zoom of 8, but beam() was called here with 0. From 8 the first
    // closing tick reaches 23 and the fifteenth 8 + 15 x 15 = 233.
    hm.put8(BEAM + 30, 8);
    std::vector<int> zooms;
    for (int i = 0; i < 15; i++) {
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        const RowResult r = tick();
        ASSERT_TRUE(r.done());
        EXPECT_TRUE(r.sound_msgs.empty());
        zooms.push_back(obj(BEAM).zoom_y());
    }
    EXPECT_EQ(zooms.front(), 23);
    EXPECT_EQ(zooms.back(), 233);
    // Emptied before the sixteenth tick, so the entry found afterwards is from the frame that
    // frees the beam.
    put_coll_list(hm, COLL_HAZARDS, {});
    const RowResult r = tick();
    ASSERT_TRUE(r.done());
    EXPECT_TRUE(stopped(r, SOUND_FIRING));
    EXPECT_TRUE(obj_is_free(hm, 3, 9));
    EXPECT_EQ(coll_list(hm, COLL_HAZARDS), std::vector<uint32_t>{BEAM}) << "its last frame is still a hazard";
}

// ---- particles -----------------------------------------------------------------------------------------

TEST_F(Boss12CB72Beam, AParticleStartsAtARandomSpeedAndAngleAndClosesInOnTheEmitter) {
    // Speed 271 and angle 153, the tops of their ranges, and the last of the
    // four frames; each draw has the bit above its mask set as well.
    const uint32_t seed = seed_where(2, [](const std::vector<uint32_t>& d) {
        return (d[0] & 0x3F) == 0x3F && (d[1] & 0x3F) == 0x3F && (d[1] >> 8 & 7) == 7;
    });
    hm.put32(RAM_RNG_SEED, seed);
    // Hit points of 9 and colour 1 are stray values that the start must replace with 0 and 126.
    put_obj(hm, 0, 0, GameObj{}.handler(PARTICLE).parent(BEAM).hp(9).colour(1));
    beam(CHARGING, 30);
    // beam() sets no position. The flight measures from its parent's words at +20 and +24, so the
    // emitter's place is written there.
    hm.put16(BEAM + 20, EMIT_X);
    hm.put16(BEAM + 24, EMIT_Y);
    const uint32_t p = obj_addr(0, 0);
    ASSERT_TRUE(call_obj_row(PARTICLE, p, RegsAfter::kept).done());
    EXPECT_EQ(obj(p).speed(), 271);
    EXPECT_EQ(obj(p).angle(), 153);
    EXPECT_EQ(obj(p).colour(), 126);
    EXPECT_EQ(obj(p).hp(), 0);
    const uint32_t s2 = step_main(step_main(seed));
    ASSERT_EQ((s2 >> 24) & 7, 7u);
    EXPECT_EQ(obj(p).frame(), 0x1B0130u);
    EXPECT_EQ(obj(p).handler(), PARTICLE_FLIGHT);

    // Thrown from (emitter - 8, emitter + 4) along the angle word's byte
    // (64, down) by a speed that drops by 8 a frame: 16 moves it 4 pixels, 8 moves 2.
    hm.put16(p + 66, 16);
    // The particle's own position is zeroed, yet it ends up beside the emitter: the place is
    // worked out anew from the parent on each frame and not added up.
    hm.put32(p + 20, 0x00000000);
    hm.put32(p + 24, 0x00000000);
    hm.put16(p + 32, 64);
    ASSERT_TRUE(call_obj_row(PARTICLE_FLIGHT, p, RegsAfter::kept).done());
    EXPECT_EQ(obj(p).pixel_x(), EMIT_X - 8);
    EXPECT_EQ(obj(p).pixel_y(), EMIT_Y + 4 + 4);
    EXPECT_EQ(obj(p).speed(), 8);
    EXPECT_EQ(obj(p).handler(), PARTICLE_FLIGHT);
    ASSERT_TRUE(call_obj_row(PARTICLE_FLIGHT, p, RegsAfter::kept).done());
    EXPECT_EQ(obj(p).pixel_y(), EMIT_Y + 4 + 2);
    EXPECT_EQ(obj(p).speed(), 0);
    EXPECT_TRUE(obj_is_free(hm, 0, 0));
    EXPECT_EQ(tiles(PARTICLE_TILE, PARTICLE_TILE + 3).size(), 2u) << "drawn on its last frame too";

    // A speed that is no multiple of 8 passes 0: -3 is below 1 as a signed word.
    put_obj(hm, 0, 0, GameObj{}.handler(PARTICLE_FLIGHT).parent(BEAM).speed(5).frame(0x1B0100));
    ASSERT_TRUE(call_obj_row(PARTICLE_FLIGHT, p, RegsAfter::kept).done());
    EXPECT_TRUE(obj_is_free(hm, 0, 0));

    // At speed 100 the flight would go on for several more frames, so it is the shutdown bit that
    // frees the particle here.
    put_obj(hm, 0, 0, GameObj{}.handler(PARTICLE_FLIGHT).parent(BEAM).speed(100));
    hm.put8(RAM_GAME_FLAGS, FLAG_BOSS_SHUTDOWN);
    hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
    ASSERT_TRUE(call_obj_row(PARTICLE_FLIGHT, p, RegsAfter::kept).done());
    EXPECT_TRUE(obj_is_free(hm, 0, 0));
    EXPECT_TRUE(drawn_sprites(hm).empty());

    // A frame the sprite list cannot take (a grid of no rows) declines the flight.
    hm.put8(RAM_GAME_FLAGS, 0);
    put_grid_frame(hm, 0x1AF000, 0, 2, 0x100);
    put_obj(hm, 0, 0, GameObj{}.handler(PARTICLE_FLIGHT).parent(BEAM).speed(16).frame(0x1AF000));
    EXPECT_TRUE(declined_clean(call_obj_row(PARTICLE_FLIGHT, p, RegsAfter::kept)));
}

// ---- collapse ------------------------------------------------------------------------------------------

class Boss12CB72Collapse : public Boss12CB72Beam {
protected:
    // One frame of the collapse; D0, D1 and A1 as the glow's draw leaves them.
    RowResult collapse(const StackCall& stack = StackCall{}) {
        // Runs the collapse's row whatever handler the beam holds, with A0 on the beam. The return
        // to the caller is checked for a completed tick alone, since a row may also decline.
        native_regs_t in = entry_regs();
        in.a[0] = BEAM;
        const RowResult r = call_row(B12CB72_STATE_BEAM_COLLAPSE, stack, in);
        if (r.done()) {
            EXPECT_TRUE(returned_to_caller(hm, r, stack));
        }
        return r;
    }
};

TEST_F(Boss12CB72Collapse, TheCollapseDrawsTheBeamThinner8AFrameHarmlessAndLeavesTheGlowsRegisters) {
    // The collapse draws first and adds 8 afterwards, unlike the opening and the closing: at zoom
    // 100 the half height is (2 x -156) >> 5 = -10, so the box bottom is 20, and the zoom left
    // behind is 108. A window of 28 is the last one, so it returns to 0.
    beam(B12CB72_STATE_BEAM_COLLAPSE, 16, 100, 28);
    hm.put32(BEAM, FIRING);  // going on, the collapse writes its own state back
    hm.put16(B12CB72_CHAIN_SPEED, uint16_t(-3));
    const StackCall stack;
    const RowResult r = collapse(stack);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(beam_xs(), (std::vector<int>{224, 192, 160, 128, 96, 64, 32, 0}));
    EXPECT_EQ(obj(BEAM).box_right(), 287);
    EXPECT_EQ(obj(BEAM).box_bottom(), -2 * ((2 * (100 - 256)) >> 5));
    EXPECT_TRUE(coll_list(hm, COLL_HAZARDS).empty()) << "harmless";
    EXPECT_EQ(obj(BEAM).zoom_y(), 108);
    EXPECT_EQ(hm.ram16(BEAM + 58), 0);
    EXPECT_EQ(int16_t(hm.ram16(B12CB72_CHAIN_SPEED)), -2);
    EXPECT_EQ(pal_uploads(hm), (std::vector<PalUpload>{{29, COLOUR_RING + 4 * 28, 0x7784}}));
    EXPECT_EQ(obj(BEAM).handler(), B12CB72_STATE_BEAM_COLLAPSE);

    // The expected registers start from the entry set with A0 on the beam. grid_draw_regs then
    // puts in what the last grid drawn leaves behind.
    native_regs_t want = returned_regs(stack, [] {
        native_regs_t in = entry_regs();
        in.a[0] = BEAM;
        return in;
    }());
    grid_draw_regs(hm, &want, 2);
    EXPECT_TRUE(same_regs(r.regs, want));
    // The upload's call: count, offset, source and a return address of 0 below A7.
    EXPECT_EQ(below_entry_a7(hm, stack, 16),
              (std::vector<uint8_t>{0, 0, 0, 0, 0x00, 0x13, 0x24, 0x76 + 4 * 28, 0, 0, 0x77, 0x84, 0, 0, 0, 29}));
}

TEST_F(Boss12CB72Collapse, ItIsDrawnUntilItsZoomReaches248ThenStopsTheSoundAndFreesTheBeam) {
    // A frame is the last one if its zoom is 248 or more as it starts. From 0, 31 frames reach 248
    // and the 32nd ends the beam. 239 runs through 247 to 255 and takes three. The highest zoom
    // that still goes on is 247, so adding 8 cannot overflow the byte.
    struct Case {
        uint8_t zoom;
        int frames;
    } cases[] = {{0, 32}, {241, 2}, {240, 2}, {239, 3}, {248, 1}, {255, 1}};
    for (const Case& k : cases) {
        SCOPED_TRACE(int(k.zoom));
        pool_all_free(hm);
        put_obj(hm, 3, 2, GameObj{}.handler(MEMBER).pixel_x(LEAD_X).pixel_y(LEAD_Y).colour(LEAD_COLOUR));
        beam(B12CB72_STATE_BEAM_COLLAPSE, 16, k.zoom);
        hm.put8(RAM_SND_ALT, 1);
        playing(SOUND_FIRING + 83);
        int frames = 0;
        RowResult r;
        // The limit of 40 ends the loop should the beam stay in its slot; the longest row needs 32
        // frames.
        while (!obj_is_free(hm, 3, 9) && frames < 40) {
            hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
            r = collapse();
            ASSERT_TRUE(r.done());
            frames++;
            const std::vector<SpriteDrawn> glow = tiles(BASE_TILE, BASE_TILE);
            ASSERT_EQ(glow.size(), 1u) << "drawn on frame " << frames;
            EXPECT_EQ(glow[0].x, LEAD_X) << "at the lead on frame " << frames;
            EXPECT_EQ(glow[0].y, LEAD_Y + 56);
        }
        EXPECT_EQ(frames, k.frames);
        EXPECT_TRUE(stopped(r, SOUND_FIRING + 83));
    }
}

TEST_F(Boss12CB72Collapse, TheShutdownBitEndsItAtOnceWithTheRegistersAsTheyCame) {
    // A zoom of 40 is far from 248, so the end comes from the shutdown bit. Neither sprites nor an
    // upload appear, so the bit is tested before both.
    beam(B12CB72_STATE_BEAM_COLLAPSE, 16, 40);
    hm.put8(RAM_GAME_FLAGS, FLAG_BOSS_SHUTDOWN);
    playing(SOUND_FIRING);
    const RowResult r = run(B12CB72_STATE_BEAM_COLLAPSE, BEAM);
    ASSERT_TRUE(r.done());
    EXPECT_TRUE(stopped(r, SOUND_FIRING));
    EXPECT_TRUE(obj_is_free(hm, 3, 9));
    EXPECT_TRUE(drawn_sprites(hm).empty());
    EXPECT_TRUE(pal_uploads(hm).empty());
}

TEST_F(Boss12CB72Collapse, TheGlowFlashesWithTheLeadAndTheBodyFlipsEveryTwoFrames) {
    std::vector<uint8_t> flips;
    for (uint16_t f = 0x200; f < 0x206; f++) {
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        hm.put16(RAM_GAME_FRAME, f);
        // Gives the lead another colour on each frame. For frame 0x203 the byte is 0x43, and the
        // last sprite entry must carry the same value at +9.
        hm.put8(LEAD + 29, uint8_t(0x40 | f));
        // Sets the zoom back to 0 on each pass, so the collapse does not near its end during the
        // loop.
        beam(B12CB72_STATE_BEAM_COLLAPSE, 16, 0);
        ASSERT_TRUE(collapse().done());
        // The first entry belongs to the row of beam sprites. The byte at +8 is its flip, whose
        // bit 0 follows bit 1 of the frame.
        flips.push_back(hm.ram8(SPRITE_FIRST + 8) & 1);
        const uint32_t last = hm.ram32(RAM_SPRITE_PTR) - 16;  // the glow's last cell
        EXPECT_EQ(hm.ram8(last + 9), uint8_t(0x40 | f));
        EXPECT_EQ(hm.ram16(last + 2), 0) << "full size";
    }
    EXPECT_EQ(flips, (std::vector<uint8_t>{0, 0, 1, 1, 0, 0}));
}

// A frame the sprite list cannot take (a grid of no rows) declines the
// whole frame of any beam state, and on a last frame before its sound.
TEST_F(Boss12CB72Collapse, AFrameThatCannotBeDrawnDeclinesTheFrameBeforeAnySound) {
    constexpr uint32_t BROKEN = 0x1B0F00;
    // The flags say which frame is broken; state, timer and zoom are chosen so that this frame
    // really gets drawn. A timer of 1, or a zoom of 248 in the collapse, marks a last frame, on
    // which a sound would be stopped too.
    struct Case {
        const char* what;
        uint32_t state;
        uint16_t timer;
        uint8_t zoom;
        bool previews, glow, row, base;
    } cases[] = {
        {"the charge's preview", CHARGING, 19, 0, true, false, false, false},
        {"the charge's glow, on its last frame", CHARGING, 1, 0, false, true, false, false},
        {"the charge's base", CHARGING, 30, 0, false, false, false, true},
        {"the opening's row", OPENING, 3, 160, false, false, true, false},
        {"the firing's previews", FIRING, 5, 8, true, false, false, false},
        {"the firing's base", FIRING, 5, 8, false, false, false, true},
        {"the closing's base, on its last frame", CLOSING, 1, 233, false, false, false, true},
        {"the collapse's row", B12CB72_STATE_BEAM_COLLAPSE, 16, 0, false, false, true, false},
        {"the collapse's glow, on its last frame", B12CB72_STATE_BEAM_COLLAPSE, 16, 248, false, false, false, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // Restores the good frames first, so that each case has just its own broken one.
        frames();
        put_grid_frame(hm, BROKEN, 0, 2, 0x3F0);
        // The preview is picked at random, so the three pointers are all turned to the broken
        // frame. The glow's list likewise gets it in both entries.
        if (k.previews)
            for (uint32_t i = 0; i < 3; i++) hm.poke_rom32(PREVIEW_FRAMES + 4 * i, BROKEN);
        if (k.glow) put_anim_list(hm, GLOW_LIST, {{1, BROKEN}, {1, BROKEN}, {-1, 0}});
        if (k.row) put_grid_frame(hm, BEAM_FRAME, 0, 2, BEAM_TILE);
        if (k.base) put_grid_frame(hm, BASE_FRAME, 0, 2, BASE_TILE);
        beam(k.state, k.timer, k.zoom);
        // Both sounds are marked as running, so a stop sent before the declined draw would show up
        // as a message.
        playing(SOUND_FIRING);
        playing(SOUND_CHARGE);
        const RowResult r = tick();
        EXPECT_TRUE(declined_clean(r));
        EXPECT_TRUE(r.sound_msgs.empty());
    }
}

}  // namespace
