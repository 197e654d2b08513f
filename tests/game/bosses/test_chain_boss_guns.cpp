// The chain boss's jaw, turret, joint guns, mouth and shard through their
// rows: the jaw's swing bands, frames and bursts; the turret's place on its
// link, its one-off and rank-timed shots; the joint guns' lengths, ripple
// and recoil; the mouth's open animation and its end; the shard's drift,
// bounds and burst.
#include <string>
#include <vector>

#include "game/bosses/hand_coded_1/fn_12A606.h"
#include "game/bosses/hand_coded_1/fn_12AA1A.h"
#include "game/bosses/hand_coded_1/fn_12AC1C.h"
#include "game/bosses/hand_coded_1/fn_12B4AA.h"
#include "game/core/sounds.h"
#include "game/objects/obj_0CCCA2.h"
#include "game/objects/obj_0CDDA6.h"
#include "tests/game/bosses/chain_arm_fixture.h"

namespace {

using namespace tq_test;

constexpr uint32_t JAW_START = 0x12AC1C;
constexpr uint32_t BANDS[3] = {0x12C90E, 0x12C8EA, 0x12C8C6};
constexpr uint16_t MUZZLES[3] = {0x1221, 0x0C1F, 0x0C22};
constexpr uint32_t BAND_FRAMES = 0x1B7000;
constexpr uint32_t TURRET_TABLE = 0x12C842, TURRET_MUZZLES = 0x12C3E2;
constexpr uint32_t GUN_LIST = 0x12B7AC;
constexpr uint32_t MOUTH_START = 0x12B7C2, MOUTH_LIST = 0x12B8D6, MOUTH_SPRITE = 0x042F5C;
constexpr uint32_t SHARD = 0x12BF92, SHARD_FRAMES = 0x12C0A6;
constexpr uint32_t EXPLOSION_PTR = 0x0CD448, EXPLOSION_REC = 0x1B6000;

// Record k of band b: frame tile 0x800 + 16b + k, flip k, offsets (10b + k, -(10b + k)).
constexpr uint16_t band_tile(uint32_t b, uint32_t k) { return uint16_t(0x800 + 16 * b + k); }

class ChainGuns : public ChainArmTest {
protected:
    static constexpr uint32_t LINK = obj_addr(4, 0);

    ChainGuns() {
        for (uint32_t b = 0; b < 3; b++) {
            hm.poke_rom_bytes(BANDS[b], {uint8_t(-int(b + 1)), uint8_t(-int(b + 11)), uint8_t(b + 21), uint8_t(b + 31)});
            for (uint32_t k = 0; k < 4; k++) {
                const uint32_t frame = BAND_FRAMES + 0x100 * b + 8 * k;
                put_tile_frame(hm, frame, band_tile(b, k));
                hm.poke_rom32(BANDS[b] + 4 + 8 * k, frame);
                hm.poke_rom_bytes(BANDS[b] + 8 + 8 * k, {uint8_t(k), uint8_t(10 * b + k), uint8_t(-int(10 * b + k)), 0});
            }
        }
        put_dir_table(hm, TURRET_TABLE, 0x1B8000, 0x1B8100, 0x900);
        rom_words(hm, TURRET_MUZZLES, 32, [](uint32_t i) { return uint16_t(0xAB00 | (i * 3 + 1)); });
        put_tile_frame(hm, CHAIN_GUNS_GUN_IDLE_FRAME, 0xA00);
        put_tile_frame(hm, MOUTH_SPRITE, 0xB00);
        put_tile_frame(hm, JAW_ROM_START_FRAME, 0xC00);
        hm.poke_rom32(EXPLOSION_PTR, EXPLOSION_REC);
        hm.poke_rom16(EXPLOSION_REC, 27);
        put_elem(0, 0x12AA8E, BODY, 4, 0x4000, 40);
        hm.put32(LINK + 20, uint32_t(fix(150) + 0x1234));
        hm.put32(LINK + 24, uint32_t(fix(80)));
        hm.put8(LINK + 29, 0x0D);
        hm.put16(RAM_RANK_WORD, 128);
    }
};

// ---- jaw ---------------------------------------------------------------------------------------------

// The jaw's set-up reads a record at address 0, whose length and table it
// then replaces; it links behind the last element like any other.
TEST_F(ChainGuns, TheJawStartsAsAChainElementWithItsOwnLengthAndFrame) {
    hm.poke_rom16(0, 0x1234);
    hm.poke_rom32(2, 0x00ABCDEF);
    put_obj(hm, 4, 1, GameObj{}.handler(JAW_START).parent(BODY).param(0x1B0000).coll_flags(0x40));
    const uint32_t jaw = obj_addr(4, 1);
    hm.put32(jaw + 80, 0x11112222);
    hm.put16(jaw + 84, 0x3333);
    ASSERT_TRUE(run(JAW_START, jaw).done());
    const GameObj j = obj(jaw);
    EXPECT_EQ(j.param(), 0u);
    EXPECT_EQ(hm.ram32(LINK + NEXT), jaw);
    EXPECT_EQ(hm.ram32(jaw + PREV), LINK);
    EXPECT_EQ(j.speed(), 192);
    EXPECT_EQ(hm.ram32(jaw + 58), 0u);
    EXPECT_EQ(j.frame(), JAW_ROM_START_FRAME);
    EXPECT_EQ(hm.ram32(jaw + 80), 0u);
    EXPECT_EQ(hm.ram16(jaw + 84), 0) << "cleared by the element set-up";
    EXPECT_EQ(j.hp(), fix(1));
    EXPECT_EQ(j.attack(), fix(1));
    EXPECT_EQ(j.coll_flags(), ELEM_FLAGS);
    EXPECT_EQ(j.angle(), 0x4000);
    EXPECT_EQ(j.handler(), JAW_STATE_FRAME);
}

// Heading m = (x >> 2) + (x >> 3) + 54 of x = (heading byte - 80) as s8:
// up to 50 the first band, 51-57 the second, from 58 the third; muzzle,
// box and the record of the phase from the band's table. The box is taken
// before the jaw is listed, so a jaw with no box yet is listed in that frame.
TEST_F(ChainGuns, TheJawsSwingPicksOneOfThreeBands) {
    struct Case {
        uint8_t heading;
        int m;
        uint32_t band;
    } cases[] = {{71, 49, 0}, {72, 51, 1}, {91, 57, 1}, {92, 58, 2}, {208, 6, 0}, {207, 100, 2}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.heading);
        const uint32_t jaw = put_elem(1, JAW_STATE_FRAME, LINK, 5, 0, 192);
        hm.put16(LINK + 32, uint16_t(k.heading << 8));
        hm.put32(ARM_BEND, 0);
        hm.put16(jaw + 58, 2);
        hm.put32(jaw + 44, 0);  // no box: left and right 0
        put_coll_list(hm, COLL_HAZARDS, {});
        const RowResult r = run(JAW_STATE_FRAME, jaw);
        ASSERT_TRUE(r.done());
        const GameObj j = obj(jaw);
        EXPECT_EQ(j.angle(), uint16_t(k.heading << 8));
        EXPECT_EQ(j.x(), fix(150) + 0x1234 + 192 * sin_entry(uint8_t(k.m + 64)));
        EXPECT_EQ(j.y(), fix(80) + 192 * sin_entry(uint8_t(k.m)));
        EXPECT_EQ(j.timer(), MUZZLES[k.band]);
        EXPECT_EQ(j.box_left(), -int(k.band + 1));
        EXPECT_EQ(j.box_top(), -int(k.band + 11));
        EXPECT_EQ(j.box_right(), int(k.band + 21));
        EXPECT_EQ(j.box_bottom(), int(k.band + 31));
        EXPECT_EQ(j.frame(), BAND_FRAMES + 0x100 * k.band + 8 * 2);
        EXPECT_EQ(j.flip(), 2);
        EXPECT_EQ(s16(jaw + DRAW_X), int(10 * k.band + 2));
        EXPECT_EQ(s16(jaw + DRAW_Y), -int(10 * k.band + 2));
        EXPECT_EQ(coll_list(hm, COLL_HAZARDS), std::vector<uint32_t>{jaw});
        EXPECT_EQ(j.base_colour(), 0x21);
    }
}

// The heading follows the previous element's plus the bend, which then
// steps; the phase shows each record for eight frames.
TEST_F(ChainGuns, TheJawFollowsTheBendAndCyclesItsFourRecords) {
    const uint32_t jaw = put_elem(1, JAW_STATE_FRAME, LINK, 5, 0, 192);
    hm.put32(jaw + 58, 0);
    hm.put16(LINK + 32, 0x2000);
    std::vector<uint32_t> records;
    for (int f = 0; f < 40; f++) {
        hm.put16(ARM_BEND, 0x0300);
        hm.put16(ARM_BEND_STEP, 0x0010);
        ASSERT_TRUE(step(jaw).done());
        EXPECT_EQ(obj(jaw).angle(), 0x2300);
        EXPECT_EQ(hm.ram16(ARM_BEND), 0x0310);
        records.push_back((obj(jaw).frame() - BAND_FRAMES) % 0x100 / 8);
        EXPECT_EQ(obj(jaw).frame(), BAND_FRAMES + 8 * uint32_t(f / 8 % 4)) << "the first band's record " << f;
    }
    for (int f = 0; f < 40; f++) EXPECT_EQ(records[f], uint32_t(f / 8 % 4)) << f;
}

// While cmd0 bit 4 is set the jaw fires at rank 128 (d = 8) on frames 0, 8,
// 16 and 24, then not for 32 frames; at d = 0 on frames whose low three bits
// are at most 3. The shot carries the band's muzzle and direction 0x80.
TEST_F(ChainGuns, TheJawFiresInBurstsOfFourFiringPoints) {
    struct Case {
        uint16_t rank;
        std::vector<int> frames;
    } cases[] = {{128, {0, 8, 16, 24, 64, 72}}, {384, {0, 1, 2, 3, 8, 9, 10, 11, 16}}, {383, {0, 1, 2, 3, 8, 9, 10, 11, 16}},
                 {321, {0, 1, 2, 3, 8, 9, 10, 11, 16}}, {320, {0, 2, 4, 6, 16, 18, 20, 22, 32}}};  // d 1, then 2
    for (const Case& k : cases) {
        SCOPED_TRACE(k.rank);
        hm.put16(RAM_RANK_WORD, k.rank);
        hm.put8(RAM_HAND_BOSS.cmd0, 0x10);
        std::vector<int> fired;
        for (int f = 0; f <= 72 && int(fired.size()) < int(k.frames.size()); f++) {
            for (uint32_t s = 0; s < 32; s++) obj_set_free(hm, 9, s, true);
            const uint32_t jaw = put_elem(1, JAW_STATE_FRAME, LINK, 5, 0, 192);
            hm.put16(LINK + 32, 0x4700);
            hm.put32(ARM_BEND, 0);
            hm.put16(RAM_GAME_FRAME, uint16_t(f));
            ASSERT_TRUE(step(jaw).done());
            const std::vector<uint32_t> shots = live(9, 2, PROJ_STATE_CHARGE_LONG);
            if (shots.empty()) continue;
            fired.push_back(f);
            ASSERT_EQ(shots.size(), 1u);
            EXPECT_EQ(obj(shots[0]).param(), uint32_t(MUZZLES[0]) << 16 | 0x8000);
            EXPECT_EQ(obj(shots[0]).parent(), jaw);
        }
        EXPECT_EQ(fired, k.frames);
    }
    hm.put8(RAM_HAND_BOSS.cmd0, 0xEF);
    hm.put16(RAM_GAME_FRAME, 0);
    for (uint32_t s = 0; s < 32; s++) obj_set_free(hm, 9, s, true);
    ASSERT_TRUE(step(put_elem(1, JAW_STATE_FRAME, LINK, 5, 0, 192)).done());
    EXPECT_TRUE(live(9, 2, PROJ_STATE_CHARGE_LONG).empty());
}

// ---- turret ------------------------------------------------------------------------------------------

class ChainTurret : public ChainGuns {
protected:
    static constexpr uint32_t TURRET_OBJ = obj_addr(3, 4);
    void turret() {
        put_obj(hm, 3, 4, GameObj{}.handler(CHAIN_TURRET).parent(BODY).param(LINK).flip(3).zoom_x(5).coll_flags(0x40).hit_by(2)
                              .base_colour(7));
        ASSERT_TRUE(run(CHAIN_TURRET, TURRET_OBJ).done());
    }
};

TEST_F(ChainTurret, TheTurretStartsWithItsDirectionTable) {
    turret();
    const GameObj t = obj(TURRET_OBJ);
    EXPECT_EQ(hm.ram32(TURRET_OBJ + TABLE), TURRET_TABLE);
    EXPECT_EQ(t.flip(), 0);
    EXPECT_EQ(t.zoom_x(), 0);
    EXPECT_EQ(t.coll_flags(), ELEM_FLAGS);
    EXPECT_EQ(t.hit_by(), 0);
    EXPECT_EQ(t.base_colour(), 0);
    EXPECT_EQ(t.hp(), fix(1));
    EXPECT_EQ(t.attack(), fix(1));
    EXPECT_EQ(t.handler(), CHAIN_GUNS_TURRET_FRAME);
}

// On its link's pixel position and heading, moved by the direction frame's
// offsets, drawn; the link's position fractions are not copied. It takes its
// direction's box before it is listed, so a turret with no box yet is listed
// in that frame; its base colour is the head's.
TEST_F(ChainTurret, TheTurretSitsOnItsLinkAndIsDrawnByItsDirection) {
    turret();
    for (const uint16_t h : {0x1000, 0x9000}) {
        SCOPED_TRACE(hex(h));
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        hm.put16(LINK + 32, h);
        hm.put16(TURRET_OBJ + 22, 0x5555);
        hm.put32(TURRET_OBJ + 44, 0);  // no box: left and right 0
        put_coll_list(hm, COLL_HAZARDS, {});
        ASSERT_TRUE(step(TURRET_OBJ).done());
        const uint32_t i = dir_entry_of(h);
        EXPECT_EQ(obj(TURRET_OBJ).box_left(), -int(i + 1));
        EXPECT_EQ(obj(TURRET_OBJ).box_right(), int(i + 3));
        EXPECT_EQ(coll_list(hm, COLL_HAZARDS), std::vector<uint32_t>{TURRET_OBJ});
        EXPECT_EQ(obj(TURRET_OBJ).base_colour(), 0x21);
        const int dx = dir_mirrored(h) ? -int(i + 5) : int(i + 5), dy = dir_mirrored(h) ? int(i + 6) : -int(i + 6);
        EXPECT_EQ(obj(TURRET_OBJ).pixel_x(), 150 + dx);
        EXPECT_EQ(obj(TURRET_OBJ).rel_x(), 0x5555);
        EXPECT_EQ(obj(TURRET_OBJ).pixel_y(), 80 + dy);
        EXPECT_EQ(obj(TURRET_OBJ).angle(), h);
        EXPECT_EQ(tiles_from(SPRITE_FIRST), std::vector<uint16_t>{uint16_t(0x900 + i)});
    }
}

// cmd1 bit 7 fires exactly once and is cleared, whatever cmd0 bit 0 says;
// cmd0 bit 0 fires while the frame counter is below E = ((384 - rank) x 60)
// >> 8, or 1 when that is 0. The shot's offsets from the muzzle table by
// heading, its direction the heading less 0x800.
TEST_F(ChainTurret, TheTurretFiresOnceOnCommandAndOnlyInTheFirstFramesOnItsRankTimer) {
    turret();
    struct Case {
        uint8_t cmd0, cmd1;
        uint16_t rank, frame;
        bool fires;
        uint8_t cmd1_after;
    } cases[] = {
        {0x00, 0x80, 128, 500, true, 0x00}, {0x00, 0x81, 128, 500, true, 0x01}, {0x01, 0x80, 128, 500, true, 0x00},
        {0x01, 0x00, 128, 59, true, 0x00},  {0x01, 0x00, 128, 60, false, 0x00}, {0x01, 0x00, 128, 0, true, 0x00},
        {0x01, 0x00, 380, 0, true, 0x00},   {0x01, 0x00, 380, 1, false, 0x00},  {0xFE, 0x7F, 128, 0, false, 0x7F},
    };
    hm.put16(LINK + 32, 0x3A80);
    for (const Case& k : cases) {
        SCOPED_TRACE(hex(k.cmd0) + " " + hex(k.cmd1) + " " + std::to_string(k.frame));
        for (uint32_t s = 0; s < 32; s++) obj_set_free(hm, 5, s, true);
        hm.put8(RAM_HAND_BOSS.cmd0, k.cmd0);
        hm.put8(RAM_HAND_BOSS.cmd1, k.cmd1);
        hm.put16(RAM_RANK_WORD, k.rank);
        hm.put16(RAM_GAME_FRAME, k.frame);
        ASSERT_TRUE(step(TURRET_OBJ).done());
        EXPECT_EQ(hm.ram8(RAM_HAND_BOSS.cmd1), k.cmd1_after);
        const std::vector<uint32_t> shots = live(5, 2, EMIT_STATE_START8);
        ASSERT_EQ(shots.size(), k.fires ? 1u : 0u);
        if (k.fires) {
            const uint32_t i = ((0x3A + 4) >> 1) & 0x7C;  // byte offset of the {dx, dy} entry
            const uint32_t dx = (i / 2 * 3 + 1) & 0xFF, dy = ((i / 2 + 1) * 3 + 1) & 0xFF;
            EXPECT_EQ(obj(shots[0]).param(), dx << 24 | dy << 16 | 0x3280u);
        }
    }
}

// ---- joint guns -------------------------------------------------------------------------------------

class ChainJointGun : public ChainGuns {
protected:
    static constexpr uint32_t BEFORE = obj_addr(4, 5), GUN_OBJ = obj_addr(3, 6);
    static constexpr uint32_t FRAME_AT_0 = 0x1C0006, FRAME_AT_2 = 0x060000;
    ChainJointGun() {
        put_obj(hm, 4, 5, GameObj{}.handler(0x12AA8E).x(fix(90)).y(fix(70)));
        hm.put32(LINK + PREV, BEFORE);
        // From the idle cursor -12 the steps run 6 bytes apart; a shot
        // restarts the list at 2, in the middle of the step at 0: its count
        // word is the high word of that step's frame.
        put_anim_list(hm, GUN_LIST - 12, {{6, 0x1B9000}, {10, 0x1B9008}, {3, FRAME_AT_0}});
        hm.poke_rom32(GUN_LIST + 4, FRAME_AT_2);
        hm.poke_rom16(GUN_LIST + 8, 0);
        put_tile_frame(hm, 0x1B9000, 0xD00);
        put_tile_frame(hm, 0x1B9008, 0xD01);
        put_tile_frame(hm, FRAME_AT_0, 0xD10);
        put_tile_frame(hm, FRAME_AT_2, 0xD20);
    }
    void gun(uint16_t beside_timer = 0) {
        put_obj(hm, 3, 6, GameObj{}.handler(ARM_JOINT_GUN).parent(LINK).flip(3).coll_flags(0x40).hit_by(1).anim_list(0x12345678)
                              .anim_timer(9));
        hm.put16(GUN_OBJ + 64, beside_timer);
        ASSERT_TRUE(run(ARM_JOINT_GUN, GUN_OBJ).done());
    }
};

// A turret or joint gun whose parent carries the kill flag takes it and is
// freed, and its frame is done with nothing drawn.
TEST_F(ChainJointGun, TheTurretAndAJointGunGoWithTheirParentsKillFlag) {
    struct Case {
        const char* what;
        uint32_t state, parent, param;
        uint8_t kill;
    } cases[] = {{"turret", CHAIN_GUNS_TURRET_FRAME, BODY, LINK, 0x40}, {"joint gun", CHAIN_GUNS_GUN_FRAME, LINK, 0, 0x01}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        hm.put8(k.parent + KILL, k.kill);
        put_obj(hm, 3, 6, GameObj{}.handler(k.state).parent(k.parent).param(k.param));
        const RowResult r = step(GUN_OBJ);
        EXPECT_TRUE(r.done());
        EXPECT_TRUE(obj_is_free(hm, 3, 6));
        EXPECT_EQ(hm.ram8(GUN_OBJ + KILL), k.kill);
        EXPECT_TRUE(drawn_sprites(hm).empty());
        hm.put8(k.parent + KILL, 0);
    }
}

TEST_F(ChainJointGun, AJointGunStartsOnItsLinkWithTheLinksLength) {
    gun(0x5A5A);
    const GameObj g = obj(GUN_OBJ);
    EXPECT_EQ(hm.ram32(GUN_OBJ + PREV), BEFORE);
    EXPECT_EQ(hm.ram16(GUN_OBJ + 34), 40);
    EXPECT_EQ(g.box_left(), 7);
    EXPECT_EQ(g.box_top(), 7);
    EXPECT_EQ(g.box_right(), 25);
    EXPECT_EQ(g.box_bottom(), 25);
    EXPECT_EQ(g.coll_flags(), ELEM_FLAGS);
    EXPECT_EQ(g.hit_by(), 0);
    EXPECT_EQ(g.flip(), 0);
    EXPECT_EQ(hm.ram16(GUN_OBJ + 58), 0);
    EXPECT_EQ(hm.ram16(GUN_OBJ + 60), 0x5678) << "only the cursor word is cleared";
    EXPECT_EQ(g.anim_timer(), 0);
    EXPECT_EQ(hm.ram16(GUN_OBJ + 64), 0x5A5A) << "the count is a word";
    EXPECT_EQ(g.hp(), fix(1));
    EXPECT_EQ(g.handler(), CHAIN_GUNS_GUN_FRAME);
}

// The link's length becomes the base plus the offset word; the gun's own,
// base - 48 + the offset word shifted right as unsigned (an offset of -8
// adds 0x7FFC). Idle, the gun shows its idle frame centred on its position.
TEST_F(ChainJointGun, TheLengthOffsetStretchesTheLinkAndPlacesTheGun) {
    gun();
    struct Case {
        uint16_t offset;
        uint16_t link_length, gun_length;
    } cases[] = {{4, 44, uint16_t(40 - 46)}, {0xFFF8, 32, uint16_t(40 - 48 + 0x7FFC)}, {0, 40, uint16_t(-8)}};
    hm.put16(LINK + 32, 0x2000);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.offset);
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        put_coll_list(hm, COLL_TARGETS, {});
        put_coll_list(hm, COLL_HAZARDS, {});
        hm.put16(ARM_LENGTH_OFFSET, k.offset);
        ASSERT_TRUE(step(GUN_OBJ).done());
        EXPECT_EQ(coll_list(hm, COLL_TARGETS), std::vector<uint32_t>{GUN_OBJ}) << "the boss can be hit";
        EXPECT_EQ(coll_list(hm, COLL_HAZARDS), std::vector<uint32_t>{GUN_OBJ});
        EXPECT_EQ(hm.ram16(LINK + LENGTH), k.link_length);
        EXPECT_EQ(hm.ram16(GUN_OBJ + LENGTH), k.gun_length);
        const int16_t v = int16_t(k.gun_length);
        EXPECT_EQ(obj(GUN_OBJ).x(), fix(90 - 8) + v * sin_entry(0x20 + 64));
        EXPECT_EQ(obj(GUN_OBJ).y(), fix(70 - 8) + v * sin_entry(0x20));
        EXPECT_EQ(obj(GUN_OBJ).frame(), CHAIN_GUNS_GUN_IDLE_FRAME);
        EXPECT_EQ(s16(GUN_OBJ + 58), -12);
        EXPECT_EQ(tiles_from(SPRITE_FIRST), std::vector<uint16_t>{0xA00});
        EXPECT_EQ(obj(GUN_OBJ).base_colour(), 0x0D);
    }
}

// Guns on links 1-5 test the frame counter less 4 x the link's index
// against p = ((384 - rank) x 30) >> 8 (30 at rank 128): a ripple. A gun
// fires three shots, restarts its list at 2 and plays 59; while its cursor
// is negative it does not test.
TEST_F(ChainJointGun, TheJointGunsFireInARippleAlongTheArm) {
    gun();
    struct Case {
        uint16_t index, frame;
        int16_t cursor;
        bool fires;
    } cases[] = {{1, 4, 2, true}, {1, 34, 2, true}, {1, 5, 2, false}, {3, 12, 2, true}, {5, 20, 2, true},
                 {5, 5, 2, false}, {1, 19, 2, false}, {2, 8, -6, false}, {0, 0, 2, true}, {5, 0, 2, false}, {5, 50, 2, true},
                 {1, 4, 0, true}};
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.index) + " " + std::to_string(k.frame));
        for (uint32_t s = 0; s < 32; s++) obj_set_free(hm, 9, s, true);
        hm.put8(RAM_HAND_BOSS.cmd0, 0x20);
        hm.put16(LINK + INDEX, k.index);
        hm.put16(RAM_GAME_FRAME, k.frame);
        hm.put16(GUN_OBJ + 58, uint16_t(k.cursor));
        hm.put16(GUN_OBJ + 62, 7);  // firing restarts the count
        const RowResult r = step(GUN_OBJ);
        ASSERT_TRUE(r.done());
        const std::vector<uint32_t> shots = live(9, 2, PROJ_STATE_FAST);
        ASSERT_EQ(shots.size(), k.fires ? 3u : 0u);
        if (!k.fires) continue;
        EXPECT_EQ(obj(shots[0]).param(), 0x02108000u);
        EXPECT_EQ(obj(shots[1]).param(), 0xFFFF9000u);
        EXPECT_EQ(obj(shots[2]).param(), 0x00007000u);
        EXPECT_EQ(s16(GUN_OBJ + 58), 2);
        EXPECT_EQ(obj(GUN_OBJ).frame(), FRAME_AT_2);
        EXPECT_EQ(obj(GUN_OBJ).anim_timer(), 1) << "restarted, then shown once";
        EXPECT_EQ(played(r), std::vector<uint8_t>{SOUND_VOLLEY});
    }
    // rank 5 of 384 x 30: p = 0 fires every frame
    hm.put16(RAM_RANK_WORD, 383);
    for (uint32_t s = 0; s < 32; s++) obj_set_free(hm, 9, s, true);
    hm.put16(GUN_OBJ + 58, 2);
    hm.put16(RAM_GAME_FRAME, 7);
    ASSERT_TRUE(step(GUN_OBJ).done());
    EXPECT_EQ(live(9, 2, PROJ_STATE_FAST).size(), 3u);
}

// Sound 27 when the step leaves the cursor at -6 with a count of 10; both
// sounds of the gun come from the set in use.
TEST_F(ChainJointGun, TheRecoilSoundPlaysOnTheTenthFrameOfTheSecondStep) {
    gun();
    hm.put8(RAM_HAND_BOSS.cmd0, 0x20);
    for (const uint8_t alt : {0, 1}) {
        hm.put8(RAM_SND_ALT, alt);
        for (const uint16_t before : {8, 9}) {
            SCOPED_TRACE(std::to_string(before) + (alt ? " alt" : ""));
            hm.put16(GUN_OBJ + 58, uint16_t(-6));
            hm.put16(GUN_OBJ + 62, before);
            const RowResult r = step(GUN_OBJ);
            ASSERT_TRUE(r.done());
            EXPECT_EQ(played(r), before == 9 ? std::vector<uint8_t>{uint8_t(alt ? 110 : 27)} : std::vector<uint8_t>{});
        }
    }
    // The firing sound.
    for (uint32_t s = 0; s < 32; s++) obj_set_free(hm, 9, s, true);
    hm.put16(LINK + INDEX, 1);
    hm.put16(RAM_GAME_FRAME, 4);
    hm.put16(GUN_OBJ + 58, 2);
    const RowResult r = step(GUN_OBJ);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(played(r), std::vector<uint8_t>{SOUND_VOLLEY + SOUND_ALT_SHIFT});
}

// The jaw's, the turret's and a joint gun's shots spill into the second of
// their two groups.
TEST_F(ChainJointGun, EveryShotTakesTheSecondOfItsGroupsWhenTheFirstIsFull) {
    const auto jaw = [&] {
        hm.put8(RAM_HAND_BOSS.cmd0, 0x10);
        hm.put16(RAM_GAME_FRAME, 0);
        const uint32_t j = put_elem(1, JAW_STATE_FRAME, LINK, 5, 0, 192);
        hm.put16(LINK + 32, 0x4700);
        hm.put32(ARM_BEND, 0);
        ASSERT_TRUE(step(j).done());
    };
    const auto turret = [&] {
        put_obj(hm, 3, 4, GameObj{}.handler(CHAIN_TURRET).parent(BODY).param(LINK));
        ASSERT_TRUE(run(CHAIN_TURRET, obj_addr(3, 4)).done());
        hm.put8(RAM_HAND_BOSS.cmd1, 0x80);
        ASSERT_TRUE(step(obj_addr(3, 4)).done());
    };
    const auto joint_gun = [&] {
        gun();
        hm.put8(RAM_HAND_BOSS.cmd0, 0x20);
        hm.put16(LINK + INDEX, 1);
        hm.put16(RAM_GAME_FRAME, 4);
        hm.put16(GUN_OBJ + 58, 2);
        ASSERT_TRUE(step(GUN_OBJ).done());
    };
    EXPECT_EQ(landings(9, 2, PROJ_STATE_CHARGE_LONG, jaw), landing_groups(9, 2));
    EXPECT_EQ(landings(5, 2, EMIT_STATE_START8, turret), landing_groups(5, 2));
    EXPECT_EQ(landings(9, 2, PROJ_STATE_FAST, joint_gun), landing_groups(9, 2));
}

// A shot whose list frame cannot be drawn declines, before the firing sound.
TEST_F(ChainJointGun, AFiringFrameThatCannotBeDrawnDeclinesBeforeItsSound) {
    gun();
    hm.poke_rom32(FRAME_AT_2, 0);  // a grid of no rows
    hm.put8(RAM_HAND_BOSS.cmd0, 0x20);
    hm.put16(RAM_GAME_FRAME, 4);
    hm.put16(LINK + INDEX, 1);
    hm.put16(GUN_OBJ + 58, 2);
    EXPECT_TRUE(declined_clean(step(GUN_OBJ)));
}

// ---- mouth ------------------------------------------------------------------------------------------

class ChainMouth : public ChainGuns {
protected:
    static constexpr uint32_t MOUTH_OBJ = obj_addr(3, 7);
    ChainMouth() {
        // A 2-byte hold marker at 12, passed over to the step at 14.
        put_anim_list(hm, MOUTH_LIST, {{3, 0x00050003}, {2, 0x0007FFFE}});
        hm.poke_rom16(MOUTH_LIST + 12, 0);
        put_anim_list(hm, MOUTH_LIST + 14, {{2, 0x00010001}, {-1, 0}});
        put_tile_frame(hm, 0x1BA000, 0xE00);
        hm.put32(BODY + 16, 0x1BA000);
        hm.put16(BODY + DRAW_X, 3);
        hm.put16(BODY + DRAW_Y, uint16_t(-4));
        put_obj(hm, 3, 7, GameObj{}.handler(MOUTH_START).parent(BODY).coll_flags(0x55).hp(9));
        EXPECT_TRUE(run(MOUTH_START, MOUTH_OBJ).done());
    }
    // Where the mouth is drawn for the animation value (dx, dy).
    SpriteDrawn at(int dx, int dy) const { return {0xB00, 200 + 3 - 8 + dx + 63, 90 - 4 - 8 + dy + 34, 0}; }
};

// Closed, the mouth is drawn in the body's colour at the body's frame
// position plus (63, 34). Open (cmd0 bit 3), it steps its list of offsets;
// at the hold marker it plays 27 once and holds while bit 3 stays; once the
// bit is clear it moves past the marker and runs to the end, which resets it
// so that the next opening starts over. The other cmd0 bits do not open it.
TEST_F(ChainMouth, TheMouthOpensOnCommandHoldsAndCloses) {
    struct Frame {
        uint8_t cmd0;
        int dx, dy;
        bool sound;
    } frames[] = {
        {0xF7, 0, 0, false}, {0x00, 0, 0, false}, {0x08, 5, 3, false}, {0x08, 5, 3, false}, {0x08, 5, 3, false},
        {0x08, 7, -2, false}, {0x08, 7, -2, false}, {0x08, 7, -2, true}, {0x08, 7, -2, false}, {0x00, 7, -2, false},
        {0x00, 1, 1, false},  {0x00, 1, 1, false}, {0x00, 1, 1, false}, {0x00, 0, 0, false}, {0x08, 5, 3, false},
    };
    hm.put8(MOUTH_OBJ + 53, 0x5A);  // the latch is the byte at +52 alone
    hm.put16(MOUTH_OBJ + 64, 0x5A5A);  // beside the list's count word
    int f = 0;
    for (const Frame& k : frames) {
        SCOPED_TRACE(f++);
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        hm.put8(RAM_HAND_BOSS.cmd0, k.cmd0);
        const RowResult r = step(MOUTH_OBJ);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(drawn_sprites(hm), std::vector<SpriteDrawn>{at(k.dx, k.dy)});
        EXPECT_EQ(played(r), k.sound ? std::vector<uint8_t>{SOUND_HOLD} : std::vector<uint8_t>{});
        if (k.sound) {
            EXPECT_EQ(hm.ram8(MOUTH_OBJ + 52), 0xFF) << "the latch set at the hold";
        }
        if (k.dx == 0 && k.dy == 0) {
            EXPECT_EQ(hm.ram16(MOUTH_OBJ + 58), 0) << "shut: the list starts over";
            EXPECT_EQ(hm.ram16(MOUTH_OBJ + 62), 0);
        }
        EXPECT_EQ(obj(MOUTH_OBJ).colour(), 0x21);
        EXPECT_EQ(hm.ram8(MOUTH_OBJ + 53), 0x5A);
        EXPECT_EQ(hm.ram16(MOUTH_OBJ + 64), 0x5A5A);
        // It keeps the animation's offset pair, the body's drawing offsets
        // and its own state.
        EXPECT_EQ(obj(MOUTH_OBJ).frame(), uint32_t(uint16_t(k.dx)) << 16 | uint16_t(k.dy));
        EXPECT_EQ(s16(MOUTH_OBJ + DRAW_X), 3);
        EXPECT_EQ(s16(MOUTH_OBJ + DRAW_Y), -4);
        EXPECT_EQ(obj(MOUTH_OBJ).handler(), CHAIN_GUNS_MOUTH_FRAME);
    }
}

// Below 500 hit points or with the body's kill flag the mouth goes and
// clears cmd0 bits 1 and 2.
TEST_F(ChainMouth, TheMouthEndsBelowFiveHundredHitPointsClearingTwoAttackBits) {
    struct Case {
        int16_t hp;
        uint8_t kill;
        bool ends;
    } cases[] = {{500, 0, false}, {499, 0, true}, {-3, 0, true}, {1000, 1, true}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.hp);
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        put_obj(hm, 3, 7, GameObj{}.handler(CHAIN_GUNS_MOUTH_FRAME).parent(BODY));
        hm.put16(RAM_HAND_BOSS.hp, uint16_t(k.hp));
        hm.put8(BODY + KILL, k.kill);
        hm.put8(RAM_HAND_BOSS.cmd0, 0xFF);
        if (!k.ends) {
            ASSERT_TRUE(step(MOUTH_OBJ).done());
            EXPECT_FALSE(obj_is_free(hm, 3, 7));
            EXPECT_EQ(hm.ram8(RAM_HAND_BOSS.cmd0), 0xFF);
            continue;
        }
        const RowResult r = run(CHAIN_GUNS_MOUTH_FRAME, MOUTH_OBJ);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(hm.ram8(RAM_HAND_BOSS.cmd0), 0xF9);
        EXPECT_TRUE(obj_is_free(hm, 3, 7));
        EXPECT_TRUE(drawn_sprites(hm).empty());
    }
}

// ---- shard ------------------------------------------------------------------------------------------

class ChainShard : public ChainGuns {
protected:
    static constexpr uint32_t SHARD_OBJ = obj_addr(5, 3);
    ChainShard() {
        for (uint32_t i = 0; i < 32; i++) {
            put_tile_frame(hm, 0x1BB000 + 8 * i, uint16_t(0xF00 + i));
            hm.poke_rom32(SHARD_FRAMES + 4 * i, 0x1BB000 + 8 * i);
        }
    }
    uint32_t shard(int16_t ox, int16_t oy, uint16_t dir, int16_t speed = 3) {
        put_obj(hm, 5, 3, GameObj{}.handler(SHARD).parent(BODY).angle(dir).speed(speed).flip(0).colour(0x11));
        hm.put32(SHARD_OBJ + 68, uint32_t(fix(ox)));
        hm.put32(SHARD_OBJ + 72, uint32_t(fix(oy)));
        return SHARD_OBJ;
    }
};

// The shard drifts from its parent (the body at (200, 90)) along its
// direction by its signed speed, blinks its colour, shows the frame of
// ((direction + 4) AND 255) / 8, hurts the player and is drawn; it marks its
// parent's +34.
TEST_F(ChainShard, TheShardDriftsFromItsParentBlinkingAndHurts) {
    struct Case {
        uint16_t dir;
        int16_t speed;
        uint32_t frame;  // index among the 32 direction frames
    } cases[] = {{0x004B, 3, (0x4B + 4) >> 3}, {0x00FD, -5, 0}};
    for (const Case& k : cases) {
        SCOPED_TRACE(hex(k.dir));
        put_coll_list(hm, COLL_HAZARDS, {});
        hm.put8(BODY + 34, 0);
        const uint32_t s = shard(-30, 20, k.dir, k.speed);
        const RowResult r = run(SHARD, s);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(hm.ram32(s + 68), uint32_t(fix(-30) + k.speed * sin_entry(k.dir + 64)));
        EXPECT_EQ(hm.ram32(s + 72), uint32_t(fix(20) + k.speed * sin_entry(k.dir)));
        EXPECT_EQ(obj(s).colour(), 0x11 ^ 0x2E);
        EXPECT_EQ(obj(s).frame(), 0x1BB000 + 8 * k.frame);
        EXPECT_EQ(hm.ram8(BODY + 34), 0xFF);
        EXPECT_EQ(coll_list(hm, COLL_HAZARDS), std::vector<uint32_t>{s});
        EXPECT_EQ(obj(s).pixel_x(), 200 + int16_t(hm.ram32(s + 68) >> 16));
        EXPECT_EQ(obj(s).pixel_y(), 90 + int16_t(hm.ram32(s + 72) >> 16));
    }
}

// Outside the play area on x (tested first) or y the shard is freed.
TEST_F(ChainShard, TheShardLeavesThePlayArea) {
    struct Case {
        int16_t ox, oy;
        bool stays;
    } cases[] = {{PLAY_X_MAX - 200, 0, true},  {PLAY_X_MAX - 199, 0, false}, {PLAY_X_MIN - 200, 0, true},
                 {PLAY_X_MIN - 201, 0, false}, {0, PLAY_Y_MAX - 90, true},   {0, PLAY_Y_MAX - 89, false},
                 {0, PLAY_Y_MIN - 91, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.ox) + "," + std::to_string(k.oy));
        shard(k.ox, k.oy, 0, 0);
        ASSERT_TRUE(step(SHARD_OBJ).done());
        EXPECT_EQ(obj_is_free(hm, 5, 3), !k.stays);
    }
}

// It bursts into the shared explosion, with the record's sound, when the
// boss is over, below 500 hit points, or the bomb is triggered (even above 500).
TEST_F(ChainShard, TheShardBurstsOnTheBombTheBossOverFlagOrBelowFiveHundred) {
    struct Case {
        std::string what;
        uint8_t flags, bomb;
        int16_t hp;
        bool drifts;
        uint8_t alt = 0;
        uint16_t sound = 27;  // the explosion record's sound word
    } cases[] = {{"bomb", 0, 0x01, 1200, true}, {"boss over", FLAG_BOSS_SHUTDOWN, 0, 1200, false},
                 {"below 500", 0, 0, 499, false}, {"negative, the other set", 0, 0, -1, false, 1},
                 {"at 500", 0, 0x02, 500, false}, {"a record without a sound", 0, 0, 499, false, 0, 0}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        put_coll_list(hm, COLL_HAZARDS, {});
        hm.poke_rom16(EXPLOSION_REC, k.sound);
        hm.put8(RAM_SND_ALT, k.alt);
        hm.put8(RAM_GAME_FLAGS, k.flags);
        hm.put8(RAM_BOMB_STATE, k.bomb);
        hm.put16(RAM_HAND_BOSS.hp, uint16_t(k.hp));
        shard(-30, 20, 0x0040, 3);
        hm.put16(SHARD_OBJ + 58, 6);
        hm.put16(SHARD_OBJ + 62, 3);
        hm.put16(SHARD_OBJ + 30, 0x0101);
        hm.put8(SHARD_OBJ + 28, 0x03);
        if (k.what == "at 500") {
            ASSERT_TRUE(step(SHARD_OBJ).done());
            EXPECT_EQ(obj(SHARD_OBJ).handler(), SHARD);
            continue;
        }
        const RowResult r = run(SHARD, SHARD_OBJ);
        ASSERT_TRUE(r.done());
        const int16_t oy = int16_t((fix(20) + (k.drifts ? 3 * SIN_ONE : 0)) >> 16);
        EXPECT_EQ(obj(SHARD_OBJ).handler(), PROJ_STATE_DEATH);
        EXPECT_EQ(obj(SHARD_OBJ).pixel_x(), 200 - 30);
        EXPECT_EQ(obj(SHARD_OBJ).pixel_y(), 90 + oy);
        EXPECT_EQ(obj(SHARD_OBJ).speed(), 10);
        EXPECT_EQ(obj(SHARD_OBJ).param(), EXPLOSION_REC + 2);
        // the explosion starts its list afresh, unzoomed, unflipped and in colour 0
        EXPECT_EQ(hm.ram16(SHARD_OBJ + 58), 0);
        EXPECT_EQ(hm.ram16(SHARD_OBJ + 62), 0);
        EXPECT_EQ(hm.ram16(SHARD_OBJ + 30), 0);
        EXPECT_EQ(hm.ram16(SHARD_OBJ + 28), 0);
        EXPECT_EQ(played(r), k.sound ? std::vector<uint8_t>{uint8_t(k.alt ? 110 : 27)} : std::vector<uint8_t>{});
        EXPECT_TRUE(k.sound || r.sound_msgs.empty());
        EXPECT_EQ(coll_list(hm, COLL_HAZARDS).size(), k.drifts ? 1u : 0u);
        put_coll_list(hm, COLL_HAZARDS, {});
    }
}

}  // namespace
