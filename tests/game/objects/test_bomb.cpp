// The bomb through its rows: the controller's whole sequence frame by frame
// with the flags, radius and power it publishes, the two centring forms, the
// particles, the palette flasher and the stock icon.
#include "game/core/sounds.h"
#include "game/objects/obj_0CAEBA.h"

#include <algorithm>
#include <array>

#include "game/core/collision.h"
#include "game/core/gfx.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/palette.h"
#include "game/core/rng.h"
#include "game/objects/player_task_detail.h"
#include "tests/game/objects/effect_fixture.h"
#include "tests/support/game_views.h"
#include "tests/support/rng_kit.h"
#include "tests/support/rom_tables.h"

namespace {

using namespace tq_test;

// Scratch ROM addresses, 0x100 apart, where the fixture writes made-up frames. The grids serve the
// vortex animation and the bursts serve the burst animation, so a frame address read back from the
// object tells which step was shown.
constexpr uint32_t GRID_A = 0x1C9000, GRID_B = 0x1C9100, BURST_A = 0x1C9200, BURST_B = 0x1C9300;
constexpr uint32_t SHIP = PLAYER_RECS[0];
constexpr uint32_t POWER_OF_SHIP = COLL_BOMB_POWER + 4;  // the ship's player index is 1
constexpr uint32_t PARTICLE_TICK_ROW = 0x0CB2EC;

// Starts the tests from a bomb already fired: the controller sits in group 1 slot 0 with the ship
// as parent, the ship has three bombs in stock and only BOMB_RUNNING is set. Tests jump to a later
// state by putting the same record back with another handler and overriding the few fields that
// state reads.
class Bomb : public EffectTest {
protected:
    const uint32_t ctl = obj_addr(1, 0);

    Bomb() {
        rom_geometry(hm);
        put_sound_commands(hm, {SOUND_BLAST, SOUND_BOMB_BURST});
        put_grid_frame(hm, ROM_BOMB_FLASH_FRAME, 2, 2, 0x0800);
        put_grid_frame(hm, ROM_BOMB_VORTEX_FRAME, 3, 3, 0x0810);
        put_grid_frame(hm, GRID_A, 4, 4, 0x0820);
        put_grid_frame(hm, GRID_B, 6, 4, 0x0840);
        put_anim_list(hm, ROM_BOMB_VORTEX_ANIM, {{3, GRID_A}, {3, GRID_B}, {-1, 0}});
        put_grid_frame(hm, ROM_FRAME_BLANK, 2, 2, 0x0900);
        put_tile_frame(hm, BURST_A, 0x0910);
        put_tile_frame(hm, BURST_B, 0x0911);
        put_anim_list(hm, ROM_BOMB_BURST_ANIM, {{2, BURST_A}, {1, BURST_B}, {0, 0}});
        // Index 1 rather than 0 makes the power land in the second long of COLL_BOMB_POWER, so a
        // lookup that ignored the index would show up. Flags of 0x81 let the sequence test see
        // that the low bit is cleared at the end while the top bit survives.
        PlayerRec ship;
        ship.put<uint16_t>(34, 1);
        ship.put<int16_t>(BOMB_SHIP_STOCK, 3);
        ship.put<uint8_t>(BOMB_SHIP_FLAGS, 0x81);
        put_player(hm, 0, ship);
        put_coll_list(hm, COLL_SHOTS, {});
        hm.put8(RAM_BOMB_STATE, BOMB_RUNNING);
        // A controller whose later states start from an animation at its
        // beginning, unflipped and in the frame's own colours.
        put_obj(hm, 1, 0, GameObj().handler(OBJ_STATE_BOMB).parent(SHIP).param(0x4088A1).zoom_y(0x33).hp(5)
                              .anim_list(0).anim_timer(0).flip(0).colour(0));
    }
    GameObj rec() const { return GameObj::at(hm, ctl); }
    uint8_t bits() const { return hm.ram8(RAM_BOMB_STATE); }
    // Read as signed because the burst lets this word overflow and the tests compare the negative
    // values too.
    int16_t radius() const { return int16_t(hm.ram16(RAM_VORTEX_RADIUS)); }
};

// Only the controller is run here. The flasher and the particles it spawns stay in their slots
// unticked, so the frame counts below are the controller's own.
TEST_F(Bomb, TheControllerPlaysItsSequenceInTwoHundredAndSixFrames) {
    struct Stage {
        uint32_t state;
        uint32_t frames;
    };
    // How many consecutive frames each handler stays installed: 1 + 6 + 1 + 14 + 60 + 63 + 60 + 1
    // = 206.
    const Stage stages[] = {{0x0CAEBA, 1}, {0x0CAF1A, 6}, {0x0CAF3E, 1}, {0x0CAF5E, 14},
                            {0x0CAF90, 60}, {0x0CAFB8, 63}, {0x0CB054, 60}, {0x0CB0DA, 1}};
    std::vector<uint8_t> sounds;
    std::vector<uint16_t> flash_zoom, opening_zoom;
    std::vector<int16_t> burst_radius;
    std::vector<uint32_t> burst_power;
    uint32_t frame = 0;
    for (const Stage& s : stages) {
        for (uint32_t i = 0; i < s.frames; i++, frame++) {
            // Checked before each run, so a state that hands over one frame early or late fails at
            // the exact frame instead of shifting the later checks.
            ASSERT_EQ(rec().handler(), s.state) << "frame " << frame;
            hm.put16(RAM_GAME_FRAME, uint16_t(frame + 1));  // odd and even pairs: particles every other pair
            // The sprite pointer is rewound and the shot list emptied before each run. Otherwise
            // sprites would pile up over 206 frames, and the burst check that the list holds the
            // controller alone would see earlier entries.
            hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
            put_coll_list(hm, COLL_SHOTS, {});
            // A non-zero marker, so that the check for 0 after the first run proves a write and
            // not a word that was already clear.
            if (s.state == 0x0CAEBA) hm.put16(RAM_BOMB_WORD, 0x5A5A);
            const RowResult r = run_obj(s.state, ctl);
            ASSERT_TRUE(r.done()) << "frame " << frame;
            for (uint8_t p : played(r)) sounds.push_back(p);
            if (s.state == 0x0CAEBA) {
                EXPECT_EQ(hm.ram16(SHIP + BOMB_SHIP_STOCK), 2) << "the stock drops when the controller first runs";
                EXPECT_EQ(hm.ram32(RAM_LINK_OBJ), ctl);
                EXPECT_EQ(hm.ram32(RAM_SCORING_PLAYER), SHIP);
                EXPECT_EQ(GameObj::at(hm, obj_addr(0, 0)).handler(), OBJ_STATE_BOMB_FLASHER);
                // The fixture had put 0x33 here.
                EXPECT_EQ(rec().zoom_y(), 0) << "fields reset";
                EXPECT_EQ(hm.ram16(RAM_BOMB_WORD), 0);
            }
            // The zoom is sampled after the run, so each entry is the value the state left behind
            // for that frame.
            if (s.state == 0x0CAF1A) flash_zoom.push_back(hm.ram16(ctl + OBJ_ZOOM));
            if (s.state == 0x0CAF5E) opening_zoom.push_back(hm.ram16(ctl + OBJ_ZOOM));
            if (s.state == 0x0CB054) {
                burst_radius.push_back(radius());
                burst_power.push_back(hm.ram32(POWER_OF_SHIP));
                // The controller has to enter itself in the shot list anew on every burst frame,
                // since the list is emptied before each run.
                EXPECT_EQ(coll_list(hm, COLL_SHOTS), std::vector<uint32_t>{ctl});
            }
            // Counted after the run. Frame 21 is the 14th and last opening frame and already sets
            // the bit; the 60 open frames and the first 62 closing frames keep it. The 63rd
            // closing frame, frame 144, clears it as the burst begins.
            const bool vortex_open = frame >= 21 && frame < 21 + 1 + 60 + 62;
            // The last state is left out because it replaces the whole byte; its result is checked
            // after the loop.
            if (s.state != 0x0CB0DA) {
                EXPECT_EQ(bool(bits() & BOMB_VORTEX), vortex_open) << "frame " << frame;
                EXPECT_TRUE(bits() & BOMB_RUNNING) << "frame " << frame;
            }
        }
    }
    EXPECT_TRUE(obj_is_free(hm, 1, 0));
    // Compared as a whole byte: the running and burst bits must be gone, with only the mark that
    // the stock icon waits for left set.
    EXPECT_EQ(bits(), BOMB_BURST_OVER);
    EXPECT_EQ(hm.ram8(SHIP + BOMB_SHIP_FLAGS), 0x80);
    // One sound from the first state and one as the burst starts, in that order, and none in
    // between.
    EXPECT_EQ(sounds, (std::vector<uint8_t>{24, 25}));
    // The flash grows by the timer's low byte on both axes; the vortex opens
    // by 0x1010 a frame from 0xD8D8 and rests at 0 once open.
    EXPECT_EQ(flash_zoom, (std::vector<uint16_t>{0x0000, 0x3030, 0x6060, 0x9090, 0xC0C0, 0xF0F0}));
    ASSERT_EQ(opening_zoom.size(), 14u);
    for (uint32_t k = 0; k < 13; k++) EXPECT_EQ(opening_zoom[k], uint16_t(0xD8D8 - 0x1010 * (k + 1))) << k;
    // Thirteen steps leave 0xD8D8 - 0xD0D0 = 0x0808. That is below one more step of 0x1010, so the
    // last opening frame sets 0 instead of wrapping round.
    EXPECT_EQ(opening_zoom[13], 0);
    // A quarter more a frame from 160, wrapping as a signed word on the 24th frame.
    ASSERT_EQ(burst_radius.size(), 60u);
    // The quarter is added with its fraction dropped: 160 + 40 = 200, 200 + 50 = 250, 250 + 62 =
    // 312, 312 + 78 = 390.
    EXPECT_EQ(burst_radius[0], 200);
    EXPECT_EQ(burst_radius[1], 250);
    EXPECT_EQ(burst_radius[2], 312);
    EXPECT_EQ(burst_radius[3], 390);
    EXPECT_EQ(burst_radius[22], 26946);
    // 26946 + 6736 = 33682, which as a signed word is 33682 - 65536 = -31854.
    EXPECT_EQ(burst_radius[23], -31854);
    // 0.75 on each of the 30 even timer values, to the ship's player index.
    EXPECT_EQ(burst_power[0], 0xC000u);
    // The second burst frame adds nothing and the third adds again, so power arrives every other
    // frame, beginning with the first.
    EXPECT_EQ(burst_power[1], 0xC000u);
    EXPECT_EQ(burst_power[2], 0x18000u);
    EXPECT_EQ(hm.ram32(POWER_OF_SHIP), 30u * 0xC000);
    // The entry of player index 0 must stay untouched.
    EXPECT_EQ(hm.ram32(POWER_OF_SHIP - 4), 0u);
}

TEST_F(Bomb, TheBurstStartsWithItsBoxKindAndAttack) {
    put_obj(hm, 1, 0, rec().handler(0x0CAFB8).timer(0));
    // With this zoom the closing state is at its end, so a single run hands over to the burst and
    // fills in the fields checked below.
    hm.put16(ctl + OBJ_ZOOM, 0xF8F8);
    hm.put16(ctl + OBJ_ANIM_LIST, 6);  // the vortex list's second step, left by its animation
    hm.put8(RAM_BOMB_STATE, BOMB_RUNNING | BOMB_VORTEX);
    hm.put16(RAM_GAME_FRAME, 2);  // no particles this frame
    // With the alternative set chosen, the number asked for must be the normal one plus
    // SOUND_ALT_SHIFT.
    hm.put8(RAM_SND_ALT, 1);
    put_sound_commands(hm, {SOUND_BOMB_BURST + SOUND_ALT_SHIFT});
    const RowResult r = run_obj(0x0CAFB8, ctl);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(played(r), std::vector<uint8_t>{SOUND_BOMB_BURST + SOUND_ALT_SHIFT});
    const GameObj o = rec();
    EXPECT_EQ(o.frame(), ROM_FRAME_BLANK);
    // The list offset and the step timer must both go back to 0, or the burst animation would
    // start 6 bytes into its own list, at its second step.
    EXPECT_EQ(hm.ram16(ctl + OBJ_ANIM_LIST), 0);
    EXPECT_EQ(o.anim_timer(), 0);
    EXPECT_EQ(o.pixel_x(), 0);
    EXPECT_EQ(o.pixel_y(), 0);
    EXPECT_EQ(o.get<uint16_t>(34), 6);
    // The box is 120 pixels square around the screen point (160, 116) that the centring uses: 160
    // - 60 = 100 to 160 + 59 = 219 across, 116 - 60 = 56 to 116 + 59 = 175 down.
    EXPECT_EQ(o.box_left(), 100);
    EXPECT_EQ(o.box_right(), 219);
    EXPECT_EQ(o.box_top(), 56);
    EXPECT_EQ(o.box_bottom(), 175);
    EXPECT_EQ(o.attack(), 0x6000);
    EXPECT_EQ(o.get<uint16_t>(30), 0);
    // The starting value only; the first frame of the next state already grows it to 200.
    EXPECT_EQ(radius(), 160);
    // The vortex bit goes in the same run that sets the burst bit, so the two are never seen
    // together here.
    EXPECT_EQ(bits(), BOMB_RUNNING | BOMB_BURST);
    EXPECT_EQ(o.handler(), 0x0CB054u);

    // The start's sound comes from the alternative set as well.
    put_sound_commands(hm, {SOUND_BLAST + SOUND_ALT_SHIFT});
    put_obj(hm, 1, 0, rec().handler(OBJ_STATE_BOMB));
    const RowResult start = run_obj(0x0CAEBA, ctl);
    ASSERT_TRUE(start.done());
    EXPECT_EQ(played(start), std::vector<uint8_t>{SOUND_BLAST + SOUND_ALT_SHIFT});
}

TEST_F(Bomb, TheFlashCentresWithThe32BitProductAndTheOthersWithItsLowWord) {
    // Frame word 200 at zoom 0: the product is -51200.
    put_grid_frame(hm, ROM_BOMB_FLASH_FRAME, 200, 1, 0x0800);
    put_obj(hm, 1, 0, rec().handler(0x0CAF1A).timer(0).frame(ROM_BOMB_FLASH_FRAME));
    ASSERT_TRUE(run_obj(0x0CAF1A, ctl).done());
    // The corner moves by the product shifted right by 5: -51200 >> 5 = -1600. The radius is the
    // negated product shifted by 3: 51200 / 8 = 6400. Both need the full 32 bits, as -51200 does
    // not fit a signed word.
    EXPECT_EQ(rec().pixel_x(), 160 - 1600);
    EXPECT_EQ(rec().pixel_y(), 116 - 1600);
    EXPECT_EQ(radius(), 6400);

    put_obj(hm, 1, 0, rec().handler(0x0CAF3E).frame(ROM_BOMB_FLASH_FRAME));
    hm.put16(ctl + OBJ_ZOOM, 0x1010);  // zoom 0 once stepped
    ASSERT_TRUE(run_obj(0x0CAF3E, ctl).done());
    // Same frame and zoom, but only the low word of -51200 is kept, which reads as +14336. The
    // corner therefore moves the other way, by 448, and the radius turns negative: -14336 / 8 =
    // -1792.
    EXPECT_EQ(rec().pixel_x(), 160 + 448);  // 14336 >> 5
    EXPECT_EQ(radius(), -1792);
    EXPECT_EQ(rec().frame(), ROM_BOMB_VORTEX_FRAME);
    // The zoom from which the opening state counts down, set along with the vortex frame.
    EXPECT_EQ(hm.ram16(ctl + OBJ_ZOOM), 0xD8D8);
}

// The opening ends on the frame whose zoom word was 0x1010 or less before
// its step, the open vortex on the frame its timer was 1 or less.
TEST_F(Bomb, TheVortexOpensAndClosesAtItsMarks) {
    for (const auto& [zoom, opens] : {std::pair{uint16_t(0x1011), false}, std::pair{uint16_t(0x1010), true}}) {
        SCOPED_TRACE(hex(zoom));
        hm.put8(RAM_BOMB_STATE, BOMB_RUNNING);
        put_obj(hm, 1, 0, rec().handler(0x0CAF5E).timer(9).frame(GRID_A).anim_list(0).anim_timer(0));
        hm.put16(ctl + OBJ_ZOOM, zoom);
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        ASSERT_TRUE(run_obj(0x0CAF5E, ctl).done());
        EXPECT_EQ(rec().handler(), opens ? 0x0CAF90u : 0x0CAF5Eu);
        // 0x1011 is one above the mark: it steps down to 1 and the state stays. 0x1010 ends the
        // opening with the zoom at 0.
        EXPECT_EQ(hm.ram16(ctl + OBJ_ZOOM), opens ? 0 : 1);
        EXPECT_EQ(bool(bits() & BOMB_VORTEX), opens);
        // The 60 is loaded only on the frame that opens the vortex. The 9 surviving shows that the
        // opening does not use the timer at all.
        EXPECT_EQ(rec().timer(), opens ? 60 : 9);
        // Centred by the four-row frame at zoom 0x10, before the zoom steps: e = (4 x -240) >> 5.
        EXPECT_EQ(rec().pixel_x(), 160 - 30);
        EXPECT_EQ(rec().pixel_y(), 116 - 30);
        // The radius follows the frame and zoom that centred it: -(4 x -240) >> 3 = 120.
        EXPECT_EQ(radius(), 120);
    }
    for (const auto& [timer, closes] : {std::pair{uint16_t(2), false}, std::pair{uint16_t(1), true},
                                        std::pair{uint16_t(0), true}}) {
        SCOPED_TRACE(timer);
        hm.put16(RAM_GAME_FRAME, 2);  // no particles this frame
        put_obj(hm, 1, 0, rec().handler(0x0CAF90).timer(timer).frame(GRID_A).anim_list(0).anim_timer(0));
        hm.put16(ctl + OBJ_ZOOM, 0);
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        ASSERT_TRUE(run_obj(0x0CAF90, ctl).done());
        EXPECT_EQ(rec().handler(), closes ? 0x0CAFB8u : 0x0CAF90u);
        // The timer is stepped even on the frame that leaves the state. From 0 it wraps to 0xFFFF,
        // which is why the expected value is cast to a word.
        EXPECT_EQ(rec().timer(), uint16_t(timer - 1));
        EXPECT_EQ(rec().pixel_x(), 160 - 32);  // zoom 0: e = (4 x -256) >> 5
        EXPECT_EQ(rec().pixel_y(), 116 - 32);
        EXPECT_EQ(radius(), 128);
    }
}

TEST_F(Bomb, ParticlesAreSpawnedFromGridFramesAndAOneTileFrameDeclines) {
    // A single step with the six-row grid, so the particle size is known whatever the animation
    // timing: 6 - 1 = 5.
    put_anim_list(hm, ROM_BOMB_VORTEX_ANIM, {{3, GRID_B}, {-1, 0}});
    put_obj(hm, 1, 0, rec().handler(0x0CAF90).timer(30));
    hm.put16(RAM_GAME_FRAME, 0x0105);  // bit 1 clear: particles due
    ASSERT_TRUE(run_obj(0x0CAF90, ctl).done());
    // Headings (frame << 9) + k x 0x4000 as words; the size is the grid's first word - 1.
    for (uint32_t k = 0; k < 4; k++) {
        // The controller holds slot 0 of group 1, so the four particles take slots 1 to 4 in the
        // order of their headings.
        const GameObj p = GameObj::at(hm, obj_addr(1, 1 + k));
        EXPECT_EQ(p.handler(), OBJ_STATE_BOMB_PARTICLE);
        EXPECT_EQ(p.parent(), ctl);
        // Size in the high word, heading in the low one. 0x0105 << 9 is 0x20A00, cut to 0x0A00;
        // the others follow a quarter turn apart at 0x4A00, 0x8A00 and 0xCA00.
        EXPECT_EQ(p.param(), 5u << 16 | uint16_t(0x0A00 + k * 0x4000));
    }
    EXPECT_EQ(rec().timer(), 29);

    put_tile_frame(hm, GRID_A, 0x0777);
    put_anim_list(hm, ROM_BOMB_VORTEX_ANIM, {{3, GRID_A}, {-1, 0}});
    // Clears out the particles of the first half. It frees the controller too, which is why it is
    // put back on the next line.
    pool_all_free(hm);
    put_obj(hm, 1, 0, rec().handler(0x0CAF90).timer(30));
    // While open, the vortex needs a grid to take the particle size from, so a due spawn with a
    // one-tile frame makes the row decline.
    EXPECT_TRUE(declined_clean(run_obj(0x0CAF90, ctl)));
    hm.put16(RAM_GAME_FRAME, 0x0106);  // no particles: the one-tile frame is drawn
    hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
    ASSERT_TRUE(run_obj(0x0CAF90, ctl).done());
    EXPECT_EQ(tiles_from(SPRITE_FIRST), std::vector<uint16_t>{0x0777});

    // Closing, the vortex sizes the particles of a one-tile frame as 0.
    pool_all_free(hm);
    put_obj(hm, 1, 0, rec().handler(0x0CAFB8).timer(0));
    hm.put16(ctl + OBJ_ZOOM, 0);
    hm.put16(RAM_GAME_FRAME, 0x0105);
    ASSERT_TRUE(run_obj(0x0CAFB8, ctl).done());
    for (uint32_t k = 0; k < 4; k++)
        EXPECT_EQ(GameObj::at(hm, obj_addr(1, 1 + k)).param(), uint32_t(uint16_t(0x0A00 + k * 0x4000))) << k;

    // With group 1 full the particles go on into group 2.
    pool_all_free(hm);
    // Filling the group comes first; the controller then takes over slot 0, so the group stays
    // full and no particle can fit beside it.
    fill_group(hm, 1);
    put_obj(hm, 1, 0, rec().handler(0x0CAFB8).timer(0));
    hm.put16(ctl + OBJ_ZOOM, 0);
    ASSERT_TRUE(run_obj(0x0CAFB8, ctl).done());
    for (uint32_t k = 0; k < 4; k++) {
        EXPECT_EQ(GameObj::at(hm, obj_addr(2, k)).handler(), OBJ_STATE_BOMB_PARTICLE) << k;
        EXPECT_EQ(GameObj::at(hm, obj_addr(2, k)).param(), uint32_t(uint16_t(0x0A00 + k * 0x4000))) << k;
    }
    // Four particles fit in group 2, so the search must not have gone on to group 3.
    EXPECT_TRUE(obj_is_free(hm, 3, 0));
}

TEST_F(Bomb, TheBurstAnimationFlipsAtRandomOnEachRestartAndAListThatOnlyEndsDeclines) {
    // The next draw's bit 18 is set as well: only bits 16-17 are the flip.
    const uint32_t seed = seed_main_for([](uint32_t s) { return (s >> 16) & 7; }, 6);
    put_obj(hm, 1, 0, rec().handler(0x0CB054).timer(6));
    hm.put32(RAM_RNG_SEED, seed);
    struct Frame {
        uint32_t frame;
        bool restarted;
    };
    // 2 frames of A, 1 of B, then the end sends it back to A with a new flip.
    const Frame frames[] = {{BURST_A, false}, {BURST_A, false}, {BURST_B, false}, {BURST_A, true}};
    // Follows the generator beside the code under test: it is stepped only on a restart, so a draw
    // on an ordinary frame, or a second draw on a restart, breaks the seed check.
    uint32_t s = seed;
    for (const Frame& f : frames) {
        ASSERT_TRUE(run_obj(0x0CB054, ctl).done());
        EXPECT_EQ(rec().frame(), f.frame);
        if (f.restarted) {
            s = step_main(s);
            // The drawn bits are 6, binary 110; masked to the lower two they give 2. Without the
            // mask the flip would come out as 6.
            EXPECT_EQ(rec().flip(), 2);
        }
        EXPECT_EQ(hm.ram32(RAM_RNG_SEED), s);
    }
    // At a timer of 5 or less the frame is left alone.
    put_obj(hm, 1, 0, rec().timer(5).frame(GRID_A));
    ASSERT_TRUE(run_obj(0x0CB054, ctl).done());
    EXPECT_EQ(rec().frame(), GRID_A);

    // Restarting this list finds its end again at once and never a frame, so the row has to
    // decline.
    put_anim_list(hm, ROM_BOMB_BURST_ANIM, {{0, 0}});
    put_obj(hm, 1, 0, rec().timer(6));
    EXPECT_TRUE(declined_clean(run_obj(0x0CB054, ctl)));
}

TEST_F(Bomb, ParticlesSpiralOutAndShrinkForTwentyFourFrames) {
    put_tile_frame(hm, ROM_BOMB_PARTICLE_FAR, 0x0A01);
    put_tile_frame(hm, ROM_BOMB_PARTICLE_NEAR, 0x0A02);
    hm.put16(RAM_VORTEX_RADIUS, 40);
    // The parameter carries size 5 and heading 0x1C00. The colour and hit points are leftovers
    // that the particle's first state must overwrite.
    const uint32_t p = put_obj(hm, 2, 0, GameObj().handler(OBJ_STATE_BOMB_PARTICLE).param(0x00051C00).colour(3).hp(9));
    ASSERT_TRUE(run_obj(OBJ_STATE_BOMB_PARTICLE, p).done());
    GameObj o = GameObj::at(hm, p);
    EXPECT_EQ(o.colour(), 46);
    EXPECT_EQ(o.angle(), 0x1C00);
    EXPECT_EQ(o.get<int16_t>(34), 0x7800);
    // The lifetime drops by 8 a tick, which gives the 24 ticks: 192 / 8.
    EXPECT_EQ(o.timer(), 192);
    EXPECT_EQ(o.hp(), 0);
    EXPECT_EQ(o.handler(), PARTICLE_TICK_ROW);

    int16_t spin = 0x7800;
    uint16_t heading = 0x1C00;
    for (int n = 0; n < 24; n++) {
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        // The life value the tick works with, before its own step: 192 on the first tick and 8 on
        // the last.
        const uint16_t life = uint16_t(192 - 8 * n);
        ASSERT_TRUE(run_obj(PARTICLE_TICK_ROW, p).done());
        heading = uint16_t(heading + 0x800);
        // The spin loses an eighth, and the speed then uses the reduced value. On the first tick
        // 30720 - 3840 = 26880, so the speed is 40 + (26880 >> 6) = 40 + 420 = 460.
        spin = int16_t(spin - (spin >> 3));
        o = GameObj::at(hm, p);
        EXPECT_EQ(o.angle(), heading);
        EXPECT_EQ(o.get<int16_t>(34), spin);
        const int16_t speed = int16_t(40 + (spin >> 6));
        EXPECT_EQ(o.speed(), speed);
        // Above 128 the far frame runs from zoom 64 at life 192 to 120 at 136. At 128 the near
        // frame takes over and the zoom starts again from 0, reaching 240 at life 8. The cast to a
        // byte turns 256 - 256 into that 0.
        const uint8_t zoom = uint8_t(life > 128 ? 256 - life : 256 - 2 * life);
        EXPECT_EQ(o.zoom_x(), zoom);
        EXPECT_EQ(o.zoom_y(), zoom);
        // One-tile frames: the corner moves (zoom - 256) / 32 from the spiral's point.
        const int16_t e = int16_t(int16_t(zoom - 256) >> 5);
        const uint32_t a = heading >> 8;
        // 0xA00000 and 0x740000 are the centre (160, 116) in 16.16 fixed point. The table has 256
        // entries to a turn, so adding 64 to the index gives the cosine for x.
        EXPECT_EQ(o.pixel_x(), int16_t(((0xA00000 + speed * sin_entry(a + 64)) >> 16) + e)) << n;
        EXPECT_EQ(o.pixel_y(), int16_t(((0x740000 + speed * sin_entry(a)) >> 16) + e)) << n;
        EXPECT_EQ(tiles_from(SPRITE_FIRST), std::vector<uint16_t>{uint16_t(life > 128 ? 0x0A01 : 0x0A02)});
        // The 24th tick still draws its sprite before the slot is freed, as the tile check above
        // holds for it too.
        EXPECT_EQ(obj_is_free(hm, 2, 0), n == 23) << n;
    }
}

// ---- palette flasher ------------------------------------------------------------------------

class Flasher : public Bomb {
protected:
    static constexpr uint32_t LIST = 0x1CA000;
    const uint32_t fl = obj_addr(0, 5);

    // Builds the colour list for zone 3, whose pointer is the fourth long of the table, hence the
    // 12. Two records are followed by an end word of 0x8000 at offset 16. The second record starts
    // at colour -1 to show that the first colour is a signed byte.
    Flasher() {
        hm.put16(RAM_ZONE, 3);
        hm.poke_rom32(ROM_BOMB_PALETTES + 12, LIST);
        record(0, 0x150000, 0x0200, 2, 5);
        record(1, 0x151000, 0x0400, -1, 3);
        hm.poke_rom16(LIST + 16, 0x8000);
        put_obj(hm, 0, 5, GameObj().handler(OBJ_STATE_BOMB_FLASHER).angle(0x7777).player_index(0x55).aux(0x66));
        hm.put16(PAL_QUEUE_COUNT, 0);
    }
    // A record is 8 bytes: source address (long), palette offset (word), first colour and colour
    // count (one byte each).
    void record(uint32_t i, uint32_t source, uint16_t offset, int8_t first, int8_t count) {
        hm.poke_rom32(LIST + 8 * i, source);
        hm.poke_rom16(LIST + 8 * i + 4, offset);
        hm.poke_rom_bytes(LIST + 8 * i + 6, {uint8_t(first), uint8_t(count)});
    }
};

TEST_F(Flasher, WaitsForTheVortexThenAlternatesFlashAndZoneColoursAndEndsRestoring) {
    hm.put32(fl + 36, 0x12345678);
    ASSERT_TRUE(run_obj(OBJ_STATE_BOMB_FLASHER, fl).done());
    EXPECT_EQ(hm.ram16(fl + 34), 0);
    EXPECT_EQ(hm.ram32(fl + 36), 0x12345678u) << "the phase is a word";
    // The vortex bit is still clear, so the waiting state must keep itself installed.
    ASSERT_TRUE(run_obj(0x0CB412, fl).done());
    EXPECT_EQ(GameObj::at(hm, fl).handler(), 0x0CB412u);
    hm.put8(RAM_BOMB_STATE, BOMB_RUNNING | BOMB_VORTEX);
    ASSERT_TRUE(run_obj(0x0CB412, fl).done());
    EXPECT_EQ(GameObj::at(hm, fl).handler(), 0x0CB422u);

    // The first colour moves both source and destination by 4 bytes each: 2 gives +8 and -1 gives
    // -4. The flash set takes its colours from one shared table for both records, while the zone
    // set uses each record's own source.
    const std::vector<PalUpload> flash = {{5, ROM_BOMB_FLASH_COLOURS + 8, 0x0208}, {3, ROM_BOMB_FLASH_COLOURS - 4, 0x03FC}};
    const std::vector<PalUpload> zone = {{5, 0x150008, 0x0208}, {3, 0x150FFC, 0x03FC}};
    struct Frame {
        uint8_t bomb_state;
        const std::vector<PalUpload>* uploads;
        bool freed;
    };
    // The two sets alternate frame by frame. The vortex bit is dropped on a zone frame, so the
    // flasher can end there with the zone's colours back in place.
    const Frame frames[] = {{BOMB_VORTEX, &flash, false}, {BOMB_VORTEX, &zone, false}, {BOMB_VORTEX, &flash, false},
                            {0, &zone, true}};
    for (const Frame& f : frames) {
        hm.put8(RAM_BOMB_STATE, f.bomb_state);
        hm.put16(PAL_QUEUE_COUNT, 0);
        ASSERT_TRUE(run_obj(0x0CB422, fl).done());
        EXPECT_EQ(pal_uploads(hm), *f.uploads);
        EXPECT_EQ(hm.ram16(PAL_QUEUE_PENDING), 2);
        EXPECT_EQ(obj_is_free(hm, 0, 5), f.freed);
    }
    // The flash frame after the vortex has closed still comes back once more.
    put_obj(hm, 0, 5, GameObj::at(hm, fl).handler(0x0CB422));
    // A phase of 0 makes this a flash frame. The object must not be freed on it although the
    // vortex bit is clear, or the flash colours would stay on screen.
    hm.put8(fl + 34, 0);
    ASSERT_TRUE(run_obj(0x0CB422, fl).done());
    EXPECT_FALSE(obj_is_free(hm, 0, 5));
}

TEST_F(Flasher, AFullQueueDropsRecordsAndARunawayListDeclines) {
    hm.put8(fl + 34, 0xFF);
    // Leaves room for one upload of 32. The first record, with its 5 colours, takes entry 31, and
    // the second is dropped without making the row decline.
    hm.put16(PAL_QUEUE_COUNT, 31);
    ASSERT_TRUE(run_obj(0x0CB422, fl).done());
    EXPECT_EQ(hm.ram16(PAL_QUEUE_COUNT), 32);
    EXPECT_EQ(hm.ram16(PAL_QUEUE + 8 * 31), 5);

    // One record more than the cap also overwrites the end word, so the walk would not stop by
    // itself within the limit.
    for (uint32_t i = 0; i < BOMB_PALETTE_CAP + 1; i++) record(i, 0x150000, 0, 0, 1);
    hm.put16(PAL_QUEUE_COUNT, 0);
    EXPECT_TRUE(declined_clean(run_obj(0x0CB422, fl)));
}

// ---- stock icon -------------------------------------------------------------------------------

class Icon : public Bomb {
protected:
    static constexpr uint32_t FRAMES = 0x1CB000;  // glyph lists
    const uint32_t icon = obj_addr(2, 7);
    // Player index 1 at row offset 0x0306, three bombs left: 0x61C000 + 0x306 + 12.
    const uint32_t cell = 0x61C312;

    Icon() {
        // Row offsets by player index: 0x0100 for index 0 and 0x0306 for index 1, which is the
        // ship's.
        rom_words(hm, player_task::ROM_PANEL_ROWS, 2, [](uint32_t i) { return uint16_t(0x0100 + 0x0206 * i); });
        hm.poke_rom16(ROM_BOMB_ICON_BLOCK, 2);      // rows
        hm.poke_rom16(ROM_BOMB_ICON_BLOCK + 2, 2);  // columns
        rom_words(hm, ROM_BOMB_ICON_BLOCK + 4, 4, [](uint32_t i) { return uint16_t(0x0140 + i); });
        // Each long names its own glyph and position, so a glyph copied from the wrong place or in
        // the wrong order gives a different value.
        for (uint32_t g = 0; g < 8; g++)
            rom_longs(hm, GFX_FONT + 32 * g, 8, [g](uint32_t i) { return 0x11110000 * (g + 1) + i; });
        // Glyph lists {n, glyphs}: two glyphs, then one.
        rom_words(hm, FRAMES, 3, [](uint32_t i) { return uint16_t(std::array<uint16_t, 3>{1, 5, 2}[i]); });
        // The count word is one less than the number of glyphs: {1, 5, 2} holds glyphs 5 and 2,
        // {0, 7} holds only glyph 7.
        rom_words(hm, FRAMES + 8, 2, [](uint32_t i) { return uint16_t(std::array<uint16_t, 2>{0, 7}[i]); });
        // The running list's first step is read 126 bytes before it.
        put_anim_list(hm, ROM_BOMB_ICON_ANIM - 126, {{4, FRAMES}, {-1, 0}});
        put_anim_list(hm, ROM_BOMB_ICON_ANIM, {{4, FRAMES + 8}, {-1, 0}});
        put_anim_list(hm, ROM_BOMB_ICON_REMOVE, {{2, FRAMES + 8}, {-1, 0}});
        hm.poke_rom32(ROM_BLOCK_ORDER, 0x005626);
        put_obj(hm, 2, 7, GameObj().handler(OBJ_STATE_BOMB_ICON).parent(SHIP).param(player_task::ROM_PANEL_ROWS));
    }
    // The long as it should stand in character RAM, with its words exchanged: the first of glyph 5
    // is 0x66660000 in ROM and 0x00006666 once uploaded.
    uint32_t glyph_long(uint32_t g, uint32_t i) const {
        const uint32_t v = 0x11110000 * (g + 1) + i;
        return v << 16 | v >> 16;
    }
};

TEST_F(Icon, StartDrawsTheBlockAtThePlayersRowAndUploadsItsGlyphs) {
    ASSERT_TRUE(run_obj(OBJ_STATE_BOMB_ICON, icon).done());
    EXPECT_EQ(hm.ram32(icon + BOMB_ICON_CELL), cell);
    EXPECT_EQ(hm.ram16(cell), 0x0140);
    EXPECT_EQ(hm.ram16(cell + 2), 0x0141);
    // A row of the text layer is 128 bytes, so the block's second row begins at that distance.
    EXPECT_EQ(hm.ram16(cell + 128), 0x0142);
    EXPECT_EQ(hm.ram16(cell + 130), 0x0143);
    EXPECT_EQ(GameObj::at(hm, icon).frame(), FRAMES);
    // This is -126 as a word: the list offset still points at the step in front of the running
    // list.
    EXPECT_EQ(hm.ram16(icon + OBJ_ANIM_LIST), 0xFF82);
    // Glyphs 5 and 2 into slots 0x40 and 0x41, halves swapped.
    for (uint32_t i = 0; i < 8; i++) {
        EXPECT_EQ(hm.ram32(GFX_CHAR_RAM + 32 * 0x40 + 4 * i), glyph_long(5, i));
        EXPECT_EQ(hm.ram32(GFX_CHAR_RAM + 32 * 0x41 + 4 * i), glyph_long(2, i));
    }
    EXPECT_EQ(GameObj::at(hm, icon).handler(), 0x0CB9EEu);
}

TEST_F(Icon, TheOrderLongPicksTheMirrorAndAnUnknownOneDrawsNothing) {
    struct Case {
        uint32_t order;
        uint16_t rows;      // 0 stands for 65,536: more than the text layer holds
        uint16_t top_left;  // the block's cell drawn at the icon's address
        bool declines;
    };
    // One corner is enough to tell the mirrors apart: 0x0140 is unmirrored, 0x0141 has the columns
    // swapped, 0x0142 the rows and 0x0143 both.
    const Case cases[] = {
        {0x005626, 2, 0x0140, false}, {0x005630, 2, 0x0141, false}, {0x00563E, 2, 0x0142, false},
        {0x005650, 2, 0x0143, false}, {0x005640, 2, 0, false},
        // An order that draws nothing never meets the oversized block.
        {0x005626, 0, 0, true},       {0x005640, 0, 0, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(hex(k.order) + " rows " + std::to_string(k.rows));
        hm.poke_rom32(ROM_BLOCK_ORDER, k.order);
        hm.poke_rom16(ROM_BOMB_ICON_BLOCK, k.rows);
        // Wipes both rows of the block, so that a tile left by the case before cannot pass for one
        // drawn now, above all where nothing should be drawn.
        for (uint32_t a = cell; a < cell + 132; a += 4) hm.put32(a, 0);
        put_obj(hm, 2, 7, GameObj().handler(OBJ_STATE_BOMB_ICON).parent(SHIP).param(player_task::ROM_PANEL_ROWS));
        const RowResult r = run_obj(OBJ_STATE_BOMB_ICON, icon);
        if (k.declines) {
            EXPECT_TRUE(declined_clean(r));
            continue;
        }
        ASSERT_TRUE(r.done());
        EXPECT_EQ(hm.ram16(cell), k.top_left);
        // Also holds for the unknown order: the icon moves on to its running state although no
        // cell was written.
        EXPECT_EQ(GameObj::at(hm, icon).handler(), 0x0CB9EEu);
    }
}

// Slots 0x40 up: a list of 0xC0 glyphs ends at the last slot, one more would
// run past character RAM.
TEST_F(Icon, AGlyphListPastCharacterRamOrAnAnimationThatNeverShowsAFrameDeclines) {
    // Given as the stored count, one less than the glyphs: 0xBF fills slots 0x40 to 0xFF, while
    // 0xC0 would need slot 0x100.
    for (const auto& [n, fits] : {std::pair{uint16_t(0xBF), true}, std::pair{uint16_t(0xC0), false}}) {
        SCOPED_TRACE(n);
        hm.poke_rom16(FRAMES, n);
        put_obj(hm, 2, 7, GameObj().handler(OBJ_STATE_BOMB_ICON).parent(SHIP).param(player_task::ROM_PANEL_ROWS));
        const RowResult r = run_obj(OBJ_STATE_BOMB_ICON, icon);
        if (fits) {
            EXPECT_TRUE(r.done());
        } else {
            EXPECT_TRUE(declined_clean(r));
        }
    }
    // Puts back a count that fits, so the declines that follow come from the animation lists
    // alone.
    hm.poke_rom16(FRAMES, 1);
    put_anim_list(hm, ROM_BOMB_ICON_ANIM - 126, {{0, 0}});
    put_anim_list(hm, ROM_BOMB_ICON_ANIM, {{0, 0}});
    put_obj(hm, 2, 7, GameObj().handler(OBJ_STATE_BOMB_ICON).parent(SHIP).param(player_task::ROM_PANEL_ROWS));
    EXPECT_TRUE(declined_clean(run_obj(OBJ_STATE_BOMB_ICON, icon)));
    put_obj(hm, 2, 7, GameObj().handler(0x0CB9EE).parent(SHIP).param(cell).frame(FRAMES).anim_list(0).anim_timer(0));
    EXPECT_TRUE(declined_clean(run_obj(0x0CB9EE, icon)));
}

TEST_F(Icon, AfterTheBurstItPlaysTheRemovalOnceAndClearsItsCells) {
    // Once running, the icon's parameter holds the address of its cells in place of the row table
    // it was started with.
    put_obj(hm, 2, 7, GameObj().handler(0x0CB9EE).parent(SHIP).param(cell).frame(FRAMES).anim_list(0).anim_timer(0));
    // Non-zero marks in both rows, one long covering the two columns, so that the clearing at the
    // end can be seen.
    hm.put32(cell, 0x11223344);
    hm.put32(cell + 128, 0x55667788);
    ASSERT_TRUE(run_obj(0x0CB9EE, icon).done());
    EXPECT_EQ(GameObj::at(hm, icon).handler(), 0x0CB9EEu);
    EXPECT_EQ(GameObj::at(hm, icon).frame(), FRAMES + 8);

    hm.put8(RAM_BOMB_STATE, BOMB_BURST_OVER);
    // The run before had already put glyph 7 in this slot. Zeroing it proves that the change to
    // the removal uploads a frame of its own.
    hm.put32(GFX_CHAR_RAM + 32 * 0x40, 0);
    ASSERT_TRUE(run_obj(0x0CB9EE, icon).done());
    EXPECT_EQ(GameObj::at(hm, icon).handler(), 0x0CBA34u);
    EXPECT_EQ(hm.ram32(GFX_CHAR_RAM + 32 * 0x40), glyph_long(7, 0));  // the removal's first frame
    ASSERT_TRUE(run_obj(0x0CBA34, icon).done());
    EXPECT_EQ(hm.ram32(cell), 0x11223344u) << "one frame of the removal step";
    // The removal step lasts two frames: one was shown by the run that changed state and one by
    // the run before this. This run reaches the end of the list, clears the cells and frees the
    // slot.
    ASSERT_TRUE(run_obj(0x0CBA34, icon).done());
    EXPECT_EQ(hm.ram32(cell), 0u);
    EXPECT_EQ(hm.ram32(cell + 128), 0u);
    EXPECT_TRUE(obj_is_free(hm, 2, 7));
}

TEST(BombRows, SixteenRowsOfSubsystemFive) {
    const tq_native_table_t* t = tq_native_program_table();
    ASSERT_NE(t, nullptr);
    // Eight controller states, two for the particles, three for the flasher and three for the
    // icon.
    for (uint32_t addr : {0x0CAEBAu, 0x0CAF1Au, 0x0CAF3Eu, 0x0CAF5Eu, 0x0CAF90u, 0x0CAFB8u, 0x0CB054u, 0x0CB0DAu,
                          0x0CB2C6u, 0x0CB2ECu, 0x0CB406u, 0x0CB412u, 0x0CB422u, 0x0CB97Eu, 0x0CB9EEu, 0x0CBA34u}) {
        const auto it = std::find_if(t->rows.begin(), t->rows.end(), [&](const native_entry_t& e) { return e.addr == addr; });
        ASSERT_NE(it, t->rows.end()) << hex(addr);
        // The subsystem list runs parallel to the rows, so the position of the row found is also
        // the index here.
        EXPECT_EQ(t->subsystem[size_t(it - t->rows.begin())], 5u) << hex(addr);
    }
}

}  // namespace
