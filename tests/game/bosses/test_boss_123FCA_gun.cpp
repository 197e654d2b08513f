// The mode part and the gun of the boss 0x123FCA through their rows: the
// mode part's frame count and its hand-over of every mode to the game's own
// code; the gun's aim, its sweeping, missile and charge volleys.
#include <functional>
#include <vector>

#include "game/bosses/hand_coded_1/homing_weapons.h"
#include "game/bosses/hand_coded_1/obj_124D64.h"
#include "game/core/sounds.h"
#include "game/objects/obj_0CCCA2.h"
#include "game/objects/obj_0CD504.h"
#include "tests/game/bosses/boss_fixture.h"

namespace {

using namespace tq_test;

constexpr uint32_t MODE_START = 0x124D64, GUN_START = 0x124E00, GUN = 0x124E30;
// The gun's record starts with two offset words, x then y, followed by four box bytes in the order
// left, top, right, bottom. Its animation list begins right behind them, at offset 8.
constexpr uint32_t GUN_REC = 0x1258C8, GUN_ANIM = GUN_REC + 8, GUN_FRAME = 0x1E0100;

class ModePart : public BossTest {
protected:
    static constexpr uint32_t PART = obj_addr(3, 2);
    ModePart() { hm.put8(HEAD + 89, 0); }  // the boss lives: its parts stay
};

TEST_F(ModePart, TheStartClearsTheModeAndTheCounter) {
    // The fields start out non-zero so that each clear can be seen, and aux sits beside the
    // cleared byte to catch a clear that is too wide.
    put_obj(hm, 3, 2, GameObj{}.handler(MODE_START).parent(HEAD).timer(77).player_index(5).aux(0x3C));
    block().mode(3).write(hm);
    ASSERT_TRUE(call_obj_row(MODE_START, PART, RegsAfter::kept).done());
    EXPECT_EQ(block().mode(), 0);
    EXPECT_EQ(obj(PART).player_index(), 0);
    EXPECT_EQ(obj(PART).aux(), 0x3C) << "a byte is cleared";
    EXPECT_EQ(obj(PART).timer(), 0);
    EXPECT_EQ(obj(PART).handler(), B123FCA_MODE_PART);
}

// The frame count is a word that wraps, so 0xFFFF becomes 0. Modes 0x01, 0x80 and 0xFF stand for
// small, sign bit and all bits set: the row has to decline on any non-zero byte, and do so without
// leaving changes behind.
TEST_F(ModePart, ModeZeroCountsAFrameAndAnyOtherModeIsLeftToTheGame) {
    put_obj(hm, 3, 2, GameObj{}.handler(B123FCA_MODE_PART).parent(HEAD).timer(0xFFFF).player_index(9).aux(0x3C));
    ASSERT_TRUE(call_obj_row(B123FCA_MODE_PART, PART, RegsAfter::kept).done());
    EXPECT_EQ(obj(PART).timer(), 0);
    EXPECT_EQ(obj(PART).player_index(), 0);
    EXPECT_EQ(obj(PART).aux(), 0x3C) << "the mode is kept in a byte";
    EXPECT_EQ(obj(PART).handler(), B123FCA_MODE_PART);
    for (uint8_t mode : {0x01, 0x80, 0xFF}) {
        block().mode(mode).write(hm);
        EXPECT_TRUE(declined_clean(call_obj_row(B123FCA_MODE_PART, PART))) << int(mode);
    }
    end_parts();
    // The loop above left mode 0xFF in the block, yet this call is done and not declined: the end
    // of the parts is looked at before the mode.
    ASSERT_TRUE(call_obj_row(B123FCA_MODE_PART, PART, RegsAfter::kept).done());
    EXPECT_TRUE(obj_is_free(hm, 3, 2));
}

class Gun : public BossTest {
protected:
    static constexpr uint32_t G = obj_addr(3, 2);
    Gun() {
        head(0x123FCA);
        put_tile_frame(hm, GUN_FRAME, 0x0E00);
        put_tile_frame(hm, GUN_FRAME + 8, 0x0E01);
        hm.poke_rom16(GUN_REC, uint16_t(-20));
        hm.poke_rom16(GUN_REC + 2, uint16_t(-32));
        hm.poke_rom_bytes(GUN_REC + 4, {uint8_t(-4), uint8_t(-6), 12, 14});
        put_anim_list(hm, GUN_ANIM, {{3, GUN_FRAME}, {3, GUN_FRAME + 8}, {-1, 0}});
        // The gun lands at (100, 68); its aim point (178, 148) lies 20 left of
        // and 10 above player 1's box centre.
        put_player(hm, 0, PlayerRec{}.lives(2).pixel_x(190).pixel_y(150).box_left(0).box_right(16).box_top(0).box_bottom(16));
        hm.put16(RAM_RANK_WORD, 128);
        put_sound_commands(hm, {SOUND_BEAM, SOUND_BEAM + SOUND_ALT_SHIFT});
    }
    void head(uint32_t state) {
        put_obj(hm, 3, 0, GameObj{}.handler(state));
        hm.put8(HEAD + 89, 0);  // the boss lives: its parts stay
    }
    // The gun as its start leaves it.
    void gun(uint16_t aim = 0x1234) {
        // Repeats by hand what GUN_START writes, so the tests of the running gun don't depend on
        // the start row. The offsets at 80 and 82 and the aim at 32 are put in as raw words; the
        // aim word is the one angle() reads.
        put_obj(hm, 3, 2, GameObj{}.handler(GUN).parent(HEAD).param(GUN_ANIM).frame(GUN_FRAME).flip(0).zoom_y(0).zoom_x(0)
                              .hp(0).attack(0x10000).box_left(-4).box_right(12).box_top(-6).box_bottom(14).coll_flags(0x0A)
                              .hit_by(0).anim_list(0).anim_timer(0).base_colour(0).move_rem_y(0));
        hm.put16(G + 80, uint16_t(-20));
        hm.put16(G + 82, uint16_t(-32));
        hm.put16(G + 32, aim);
    }
    RowResult tick() { return call_obj_row(GUN, G, RegsAfter::kept); }
    // Reads the arguments of the shots in groups 9 and 10, limited to one state, so the kinds of
    // volley can be checked apart from each other even when several cmd0 bits are set.
    std::vector<uint32_t> shots(uint32_t state) const {
        std::vector<uint32_t> out;
        for (uint32_t a : live(9, 2, state)) out.push_back(obj(a).param());
        return out;
    }
};

TEST_F(Gun, TheStartTakesOffsetsAndBoxFromItsRecordAndNeverTakesDamageOrDrawsHoming) {
    put_obj(hm, 3, 2, GameObj{}.handler(GUN_START).parent(HEAD).param(GUN_REC).hp(-1).attack(5).flip(3).zoom_y(4).coll_flags(0xF1).hit_by(2).base_colour(9));
    // The row must not touch this neighbouring record, which the check on its writes covers as
    // well.
    put_obj(hm, 3, 1, GameObj{}.handler(GUN));  // its filled bytes lie just below the gun's own
    hm.put32(G + 84, 0xFFFFFFFF);
    hm.put32(G + 58, 0xFFFFFFFF);
    hm.put16(G + 62, 0xFFFF);
    const uint32_t aim_word = hm.ram32(G + 32);
    const RowResult r = call_obj_row(GUN_START, G, RegsAfter::kept);
    ASSERT_TRUE(r.done());
    EXPECT_TRUE(writes_only(r, {{G, G + OBJ_SIZE - 1}})) << "its own record only";
    EXPECT_EQ(hm.ram32(G + 32), aim_word) << "the aim word is the gun's to set";
    const GameObj o = obj(G);
    EXPECT_EQ(int16_t(hm.ram16(G + 80)), -20);
    EXPECT_EQ(int16_t(hm.ram16(G + 82)), -32);
    EXPECT_EQ(hm.ram32(G + 84), 0u);
    EXPECT_EQ(o.box_left(), -4);
    EXPECT_EQ(o.box_top(), -6);
    EXPECT_EQ(o.box_right(), 12);
    EXPECT_EQ(o.box_bottom(), 14);
    EXPECT_EQ(o.param(), GUN_ANIM);
    EXPECT_EQ(o.hp(), 0);
    EXPECT_EQ(o.attack(), 0x10000);
    EXPECT_EQ(o.flip(), 0);
    EXPECT_EQ(o.zoom_y(), 0);
    EXPECT_EQ(o.coll_flags(), 0x0A);
    EXPECT_EQ(o.hit_by(), 0);
    EXPECT_EQ(o.base_colour(), 0);
    EXPECT_EQ(hm.ram16(G + 58), 0);
    EXPECT_EQ(hm.ram16(G + 60), 0xFFFF) << "words only";
    EXPECT_EQ(hm.ram16(G + 62), 0);
    EXPECT_EQ(o.handler(), GUN);
}

TEST_F(Gun, TheGunAnimatesTakesTheHeadsColourDrawsAtTheAnchorAndAimsAtThePlayer) {
    gun();
    hm.put8(HEAD + 29, 0x2A);
    block().no_hit(0).write(hm);
    ASSERT_TRUE(tick().done());
    const GameObj o = obj(G);
    EXPECT_EQ(o.colour(), 0x2A);
    EXPECT_EQ(o.pixel_x(), 100);
    EXPECT_EQ(o.pixel_y(), 68);
    EXPECT_EQ(tiles_from(SPRITE_FIRST), std::vector<uint16_t>{0x0E00});
    EXPECT_EQ(coll_list(hm, COLL_TARGETS), std::vector<uint32_t>{G});
    // The player's box centre is (190 + 8, 150 + 8) = (198, 158), which is 20 and 10 away from the
    // aim point (178, 148). The angle has 256 steps to a turn; 32 is added and the sum is moved
    // into the high byte, where the cast lets it wrap.
    EXPECT_EQ(o.angle(), uint16_t((angle_of(20, 10) + 32) << 8));
    EXPECT_EQ(o.handler(), GUN);
    EXPECT_TRUE(shots(PROJ_STATE_CHARGE).empty());

    // Without a target player it keeps its aim.
    gun(0x1234);
    hm.put32(RAM_TARGET_PLAYER, 0);
    ASSERT_TRUE(tick().done());
    EXPECT_EQ(obj(G).angle(), 0x1234);
}

// The cases fit a period of (384 - rank) >> 6 frames: rank 128 gives 4, so frames 8 and 12 fire
// but 9 and 10 don't, and ranks 319 and 320 both give 1. Rank 383 gives 0, which has to mean a
// shot on each frame and not a division by zero.
TEST_F(Gun, TheSweepFiresThreeShotsOnRankScaledFramesAndTurnsTheAimBy1600) {
    struct Case {
        uint16_t rank, frame;
        bool fires;
        uint16_t aim = 0x40C3;
    } cases[] = {{128, 8, true}, {128, 9, false}, {128, 10, false}, {128, 12, true}, {319, 7, true}, {320, 7, true}, {383, 7, true},
                 {128, 8, true, 0x2A00}};  // an aim with clear low bits shows the offsets' own
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.rank) + " " + std::to_string(k.frame) + " aim " + hex(k.aim));
        pool_all_free(hm);
        // Emptying the pool also removed the head, which the gun needs as its parent, so it is put
        // back first.
        head(0x1242EC);
        gun(k.aim);
        hm.put16(RAM_RANK_WORD, k.rank);
        hm.put16(RAM_GAME_FRAME, k.frame);
        hm.put8(RAM_SND_ALT, 1);
        block().cmd0(0x01).write(hm);
        const RowResult r = tick();
        ASSERT_TRUE(r.done());
        if (k.fires) {
            // The three shots carry the full aim word from before the turn in their low half. The
            // aim is lowered afterwards, for example from 0x40C3 to 0x3A83, so the next volley
            // starts from there.
            EXPECT_EQ(shots(PROJ_STATE_CHARGE), (std::vector<uint32_t>{0x57470000u | k.aim, 0x4E500000u | k.aim, 0x45570000u | k.aim}));
            EXPECT_EQ(obj(G).angle(), uint16_t(k.aim - 1600));
            EXPECT_EQ(played(r), std::vector<uint8_t>{SOUND_BEAM}) << "not the alternative sound";
        } else {
            EXPECT_TRUE(shots(PROJ_STATE_CHARGE).empty());
            EXPECT_EQ(obj(G).angle(), k.aim);
            EXPECT_TRUE(played(r).empty());
        }
    }
}

// The period here is ((384 - rank) * 9) >> 6: rank 128 gives 36, rank 369 gives 2, so the odd
// frame 73 stays quiet, and rank 377 gives 0 and fires on any frame. Damage holds the volley back
// even on a frame that is due.
TEST_F(Gun, MissileVolleysFollowTheirRankScaledPeriodButNeverWhileTheBossIsDamaged) {
    struct Case {
        uint16_t rank, frame;
        uint8_t damaged;
        bool fires;
    } cases[] = {
        {128, 72, 0, true},   {128, 73, 0, false}, {128, 72, 0xFF, false},
        {369, 73, 0, false},  {377, 73, 0, true},  {200, 50, 0, true},  // (184 x 9) >> 6 = 25
        {128, 36, 0, true},   // every 36 frames, not every 72
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.rank) + " " + std::to_string(k.frame));
        pool_all_free(hm);
        head(0x1242EC);
        gun();
        hm.put16(RAM_RANK_WORD, k.rank);
        hm.put16(RAM_GAME_FRAME, k.frame);
        block().cmd0(0x04).damaged(k.damaged).write(hm);
        // A row that read damaged as a word would see this byte, take the boss for damaged and
        // hold back the volleys expected above.
        hm.put8(0x40B0F5, 0x5A);  // the byte after damaged is not part of it
        ASSERT_TRUE(tick().done());
        const std::vector<uint32_t> volley{0x34200800, 0x49240C00, 0x5C291000};
        EXPECT_EQ(shots(HOMING_STATE_MISSILE), k.fires ? volley : std::vector<uint32_t>{});
        EXPECT_EQ(block().cmd0(), 0x04) << "the bit stays";
    }
}

// The charge bit is an order for one volley: the gun clears it once fired, so 0xA1 becomes 0x21
// and the second tick adds nothing. The sweep and missile bits differ in that they stay set and
// are timed by the frame counter.
TEST_F(Gun, TheChargeBitFiresOneVolleyOfThreeFlashesEvenWhileDamagedAndIsCleared) {
    gun();
    block().cmd0(0x80 | 0x20 | 0x01).damaged(0xFF).write(hm);
    ASSERT_TRUE(tick().done());
    EXPECT_EQ(shots(BEAM_STATE_START), (std::vector<uint32_t>{0x59490000, 0x50510000, 0x47590000}));
    EXPECT_EQ(block().cmd0(), 0x21) << "only bit 7 cleared";
    ASSERT_TRUE(tick().done());
    EXPECT_EQ(shots(BEAM_STATE_START).size(), 3u) << "once";
}

TEST_F(Gun, EachVolleyTakesGroupsNineAndTen) {
    struct Case {
        uint8_t cmd0;
        uint32_t handler;
    } cases[] = {{0x01, PROJ_STATE_CHARGE}, {0x04, HOMING_STATE_MISSILE}, {0x80, BEAM_STATE_START}};
    for (const Case& k : cases) {
        const auto fire = [&] {
            gun();
            block().cmd0(k.cmd0).write(hm);
            // Frame 0 is a multiple of any period, so the sweep and the missiles are both due
            // whatever the rank gives.
            hm.put16(RAM_GAME_FRAME, 0);
            ASSERT_TRUE(tick().done());
        };
        EXPECT_EQ(landings(9, 2, k.handler, fire), landing_groups(9, 2)) << hex(k.handler);
    }
}

// Both refusals must leave memory as it was, so that the row can be run again by other code. The
// first comes from an animation entry with a count of 0, the second from a frame that cannot be
// drawn.
TEST_F(Gun, TheGunEndsWithTheBossesPartsAndDeclinesWhenItsAnimationOrItsDrawDeclines) {
    gun();
    put_anim_list(hm, GUN_ANIM, {{0, GUN_FRAME}, {-1, 0}});
    EXPECT_TRUE(declined_clean(call_obj_row(GUN, G)));
    // A frame of zero height and width would be a grid of 2^32 cells.
    constexpr uint32_t BOUNDLESS = 0x1E0200;
    hm.poke_rom32(BOUNDLESS, 0);
    gun();
    put_anim_list(hm, GUN_ANIM, {{3, BOUNDLESS}, {-1, 0}});
    EXPECT_TRUE(declined_clean(call_obj_row(GUN, G)));
    end_parts();
    // The gun still has the animation that was just refused, but the row is done this time: it
    // checks for the end of the parts before it animates or draws, and frees its record.
    ASSERT_TRUE(tick().done());
    EXPECT_TRUE(obj_is_free(hm, 3, 2));
}

}  // namespace
