// The segmented arms of the boss 0x1373FC through their six rows: the start,
// the chain layout with its links drawn at their middles and the claw at the
// tip, the attack bit taken at rest, growing while the claw turns toward the
// target, holding, folding back, and the three ends: removal past phase 1,
// destruction with or without score, and the links shed one by one until the
// socket is closed in the body's tilemap.
#include <string>
#include <vector>

#include "game/bosses/hand_coded_2/boss_1373FC.h"
#include "game/bosses/hand_coded_2/fn_13B214.h"
#include "game/core/hw.h"
#include "game/core/sounds.h"
#include "game/objects/obj_13E4EE.h"
#include "game/objects/objects_rom.h"
#include "tests/game/bosses/boss_1373FC_fixture.h"

namespace {

using namespace tq_test;

constexpr uint32_t START = 0x13B214, REST = 0x13B25E, GROWING = 0x13B2B0, FOLDING = 0x13B3A6;
constexpr uint32_t DESTROYED = 0x13B498, SHEDDING = 0x13B4EA;

constexpr uint32_t REC = 0x1A6000, SOCKET = 0x1A6100, SOCKET_MAP = 0x1A6200;
constexpr uint32_t LINK_FRAMES = 0x1A6300, CLAW_FRAMES = 0x1A6400, SHORT_FRAMES = 0x1A6500;
constexpr int16_t MOUNT_X = 30, MOUNT_Y = -20;
constexpr uint16_t REACH = 40, ATTACK_BIT = 13;  // cmd1, mask 0x04
constexpr uint8_t REST_ANGLE = 0x50, SHORT_FLIP = 0x03;
constexpr uint8_t FLIP_OF[4] = {0x10, 0x21, 0x40, 0x83};
constexpr uint32_t SOCKET_CELL = 0x00ABCDEF;
constexpr int16_t SOCKET_COLUMN = 3, SOCKET_ROW = 5;
constexpr uint16_t FRACTION = 0x8000, FRACTION_Y = 0x4000;

// Links are one-tile frames (tile 0x100 + index); claws are grids of one
// row and two columns (tile 0x200 + index, short ones 0x300 + index), so
// that the centred draw moves them 8 up and 16 left.
constexpr uint16_t link_tile(uint32_t i) { return uint16_t(0x100 + i); }
constexpr uint16_t claw_tile(uint32_t i) { return uint16_t(0x200 + 2 * i); }
constexpr uint16_t short_tile(uint32_t i) { return uint16_t(0x300 + 2 * i); }
constexpr uint32_t link_index(uint8_t a) { return ((uint32_t(a) + 4) >> 3) & 15; }
constexpr uint32_t claw_index(uint8_t a) { return ((uint32_t(a) + 68) >> 3) & 15; }
constexpr uint8_t link_flip(uint8_t a) { return FLIP_OF[((uint32_t(a) + 4) >> 6) & 3] ^ 2; }

class Boss1373FCArms : public B1373FCTest {
protected:
    static constexpr uint32_t ARM = obj_addr(4, 0);

    Boss1373FCArms() {
        put_sound_commands(hm, {SOUND_EXPLOSION + SOUND_ALT_SHIFT, SOUND_EXTEND + SOUND_ALT_SHIFT,
                                SOUND_DESTROYED + SOUND_ALT_SHIFT, SOUND_BREAK + SOUND_ALT_SHIFT});
        // Sounds are heard from the alternative set: each code + 83.
        hm.put8(RAM_SND_ALT, 1);
        hm.poke_rom_bytes(ROM_QUADRANT_FLIP, {FLIP_OF[0], FLIP_OF[1], FLIP_OF[2], FLIP_OF[3]});
        for (uint32_t i = 0; i < 16; i++) {
            put_tile_frame(hm, LINK_FRAMES + 8 * i, link_tile(i));
            hm.poke_rom32(CLAW_ARM_ROM_LINK_FRAMES + 4 * i, LINK_FRAMES + 8 * i);
            put_grid_frame(hm, CLAW_FRAMES + 16 * i, 1, 2, claw_tile(i));
            hm.poke_rom32(CLAW_ARM_ROM_CLAW_FRAMES + 4 * i, CLAW_FRAMES + 16 * i);
        }
        hm.poke_rom16(REC, uint16_t(MOUNT_X));
        hm.poke_rom16(REC + 2, uint16_t(MOUNT_Y));
        hm.poke_rom16(REC + 4, REACH);
        hm.poke_rom16(REC + 6, ATTACK_BIT);
        hm.poke_rom_bytes(REC + 8, {REST_ANGLE, SHORT_FLIP});
        hm.poke_rom32(REC + 10, SOCKET);
        for (uint32_t i = 0; i < 8; i++) {
            put_grid_frame(hm, SHORT_FRAMES + 16 * i, 1, 2, short_tile(i));
            hm.poke_rom32(REC + 14 + 4 * i, SHORT_FRAMES + 16 * i);
        }
        hm.poke_rom16(SOCKET, uint16_t(SOCKET_COLUMN));
        hm.poke_rom16(SOCKET + 2, uint16_t(SOCKET_ROW));
        hm.poke_rom32(SOCKET + 4, SOCKET_MAP);
        hm.poke_rom_bytes(SOCKET_MAP, {1, 1, 0, 0});
        hm.poke_rom32(SOCKET_MAP + 4, SOCKET_CELL);
        hm.poke_rom16(B1373FC_FRONT_STRIP, 2);
        for (uint32_t l = 0; l < 4; l++) hm.poke_rom32(B1373FC_LAYER_WINDOWS + 4 * l, HW_PF_RAM + 0x1000 * l);
        block().anchor_x(fix(200) + 0x4000).anchor_y(fix(110)).write(hm);
        hm.put16(B1373FC_PHASE, 1);
        hm.put8(B1373FC_ARM_EVENTS, 7);
    }

    // An arm in `state` with the growth word and the angle bytes from +80 on.
    void arm(uint32_t state, uint16_t growth, std::vector<uint8_t> angles, int32_t hp = fix(100)) const {
        put_obj(hm, 4, 0, GameObj{}.handler(state).parent(END_CHECK).param(REC).hp(hp).attack(fix(1))
                              .box_left(-10).box_right(10).box_top(-10).box_bottom(10).pixel_x(-999)
                              .pixel_y(-999).zoom_x(0).zoom_y(0));
        // Kept by the layout, which sets only the pixel words.
        hm.put16(ARM + 22, FRACTION);
        hm.put16(ARM + 26, FRACTION_Y);
        hm.put16(ARM + 34, growth);
        for (uint32_t i = 0; i < angles.size(); i++) hm.put8(ARM + 80 + i, angles[i]);
    }
    void new_frame() const {
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        put_coll_list(hm, COLL_TARGETS, {});
        put_coll_list(hm, COLL_HAZARDS, {});
    }
    uint8_t angle(uint32_t i) const { return hm.ram8(ARM + 80 + i); }
    uint16_t growth() const { return hm.ram16(ARM + 34); }
    bool listed() const {
        return coll_list(hm, COLL_TARGETS) == std::vector<uint32_t>{ARM} &&
               coll_list(hm, COLL_HAZARDS) == std::vector<uint32_t>{ARM};
    }
    bool unlisted() const { return coll_list(hm, COLL_TARGETS).empty() && coll_list(hm, COLL_HAZARDS).empty(); }
    std::vector<uint32_t> debris_kinds() const {
        std::vector<uint32_t> out;
        for (uint32_t d : live(5, 2, OBJ_STATE_FRAGMENT)) out.push_back(obj(d).param());
        return out;
    }
};

// 16.16 steps of `speed` along a byte angle, as the game's move adds them.
int32_t step_x(int speed, uint8_t a) { return speed * sin_entry(uint8_t(a + 64)); }
int32_t step_y(int speed, uint8_t a) { return speed * sin_entry(a); }
int px(int32_t v) { return int16_t(uint32_t(v) >> 16); }

TEST_F(Boss1373FCArms, TheStartSetsUpTheArmFoldedAtItsRestAngleAndCountsAnEvent) {
    put_obj(hm, 4, 0, GameObj{}.handler(START).parent(END_CHECK).param(REC).hp(fix(3)).coll_flags(2).zoom_x(5)
                          .base_colour(9).angle(0x1234));
    hm.put16(ARM + 34, 0x0B40);
    const RowResult r = run(START, ARM);
    ASSERT_TRUE(r.done());
    const GameObj o = obj(ARM);
    EXPECT_EQ(o.handler(), REST);
    EXPECT_EQ(hm.ram8(B1373FC_ARM_EVENTS), 8);
    EXPECT_EQ(o.hp(), fix(100));
    EXPECT_EQ(o.attack(), fix(1));
    EXPECT_EQ(o.box_left(), -10);
    EXPECT_EQ(o.box_top(), -10);
    EXPECT_EQ(o.box_right(), 10);
    EXPECT_EQ(o.box_bottom(), 10);
    EXPECT_EQ(o.base_colour(), 0);
    EXPECT_EQ(o.coll_flags(), 0);
    EXPECT_EQ(o.zoom_x(), 0);
    EXPECT_EQ(angle(0), REST_ANGLE);
    EXPECT_EQ(growth(), 0);
    EXPECT_TRUE(writes_only(r, {{ARM, ARM + OBJ_SIZE - 1}, {B1373FC_ARM_EVENTS, B1373FC_ARM_EVENTS}}));
    EXPECT_TRUE(r.sound_msgs.empty());
}

// Two links, each 2 x 32 long and drawn at its middle (a one-tile frame
// moved 8 up and left), then the claw along the byte after them, reaching
// (growth low byte) / 4 + the record's reach, drawn centred on its grid; its
// flip comes from the angle's side of 60, the links' from the quadrant table,
// XOR 2. A link's frame and quadrant turn four angle units early.
TEST_F(Boss1373FCArms, TheLayoutDrawsTheLinksAtTheirMiddlesAndTheClawAtTheTip) {
    struct Case {
        uint8_t claw;
        uint8_t flip;
        uint8_t link0 = 0x00, link1 = 0x40;
    } cases[] = {{60, 2},        {59, 1},        {187, 2},          {188, 1}, {100, 2}, {20, 1},
                 {60, 2, 3, 59}, {59, 1, 4, 60}, {60, 2, 251, 252}};
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.claw) + " links " + std::to_string(k.link0) + "," + std::to_string(k.link1));
        new_frame();
        arm(REST, 0x0280, {k.link0, k.link1, k.claw});
        native_regs_t want{};
        const RowResult r = run_reg_row(REST, ARM, entry_regs(), &want);
        ASSERT_TRUE(r.done());
        const int32_t x0 = fix(200 + MOUNT_X) + FRACTION, y0 = fix(110 + MOUNT_Y) + FRACTION_Y;
        const int32_t x1 = x0 + 2 * step_x(32, k.link0), y1 = y0 + 2 * step_y(32, k.link0);
        const int32_t x2 = x1 + 2 * step_x(32, k.link1), y2 = y1 + 2 * step_y(32, k.link1);
        const int reach = 0x80 / 4 + REACH;
        const int32_t cx = x2 + step_x(reach, k.claw), cy = y2 + step_y(reach, k.claw);
        const std::vector<SpriteDrawn> s = drawn_sprites(hm);
        ASSERT_EQ(s.size(), 4u);
        EXPECT_EQ(s[0], (SpriteDrawn{link_tile(link_index(k.link0)), px(x0 + step_x(32, k.link0)) - 8,
                                     px(y0 + step_y(32, k.link0)) - 8, 0}));
        EXPECT_EQ(s[1], (SpriteDrawn{link_tile(link_index(k.link1)), px(x1 + step_x(32, k.link1)) - 8,
                                     px(y1 + step_y(32, k.link1)) - 8, 0}));
        // A claw flipped in x lists its second column first.
        EXPECT_EQ(s[2].tile, claw_tile(claw_index(k.claw)) + (k.flip & 1));
        EXPECT_EQ(s[2].x, px(cx) - 16);
        EXPECT_EQ(s[2].y, px(cy) - 8);
        // The links' attributes: the frame's high byte 0 XOR the flip.
        EXPECT_EQ(hm.ram16(SPRITE_FIRST + 8) >> 8, link_flip(k.link0));
        EXPECT_EQ(hm.ram16(SPRITE_FIRST + 16 + 8) >> 8, link_flip(k.link1));
        const GameObj o = obj(ARM);
        EXPECT_EQ(o.flip(), k.flip);
        EXPECT_EQ(o.x(), cx) << "the position is left at the claw";
        EXPECT_EQ(o.y(), cy);
        EXPECT_EQ(o.speed(), reach);
        grid_draw_regs(hm, &want, 1);
        EXPECT_TRUE(same_regs(r.regs, want));
        EXPECT_TRUE(unlisted()) << "at rest the arm is in no list";
    }
    // A hit flashes the whole arm: the links and the claw in colour 6.
    new_frame();
    arm(REST, 0x0280, {0x00, 0x40, 60});
    hm.put8(ARM + 53, 1);
    hm.put8(ARM + 29, 0);
    ASSERT_TRUE(step(ARM).done());
    EXPECT_EQ(obj(ARM).colour(), 6);
    for (uint32_t i = 0; i < 4; i++) EXPECT_EQ(hm.ram16(SPRITE_FIRST + 16 * i + 8) & 0xFF, 6) << i;
}

// With fewer than two links the claw shows the record's frames by growth
// and its flip, and goes along the byte after the links.
TEST_F(Boss1373FCArms, AShortArmShowsTheRecordsClawFramesAndFlip) {
    struct Case {
        uint16_t growth;
        std::vector<uint8_t> angles;
        uint32_t frame;
    } cases[] = {{0x0000, {0x20}, 0}, {0x00C0, {0x20}, 3}, {0x0140, {0x30, 0x60}, 5}, {0x01FF, {0x30, 0x60}, 7}};
    for (const Case& k : cases) {
        SCOPED_TRACE(hex(k.growth));
        new_frame();
        arm(REST, k.growth, k.angles);
        ASSERT_TRUE(step(ARM).done());
        const std::vector<SpriteDrawn> s = drawn_sprites(hm);
        const size_t links = k.angles.size() - 1;
        ASSERT_EQ(s.size(), links + 2) << "the links, then the claw's two columns";
        EXPECT_EQ(s[links].tile, short_tile(k.frame) + 1) << "flipped in x: the second column first";
        EXPECT_EQ(obj(ARM).flip(), SHORT_FLIP);
        const uint8_t along = k.angles.back();
        const int32_t base_x =
            fix(200 + MOUNT_X) + FRACTION + 2 * step_x(32, k.angles[0]) * int32_t(k.angles.size() - 1);
        EXPECT_EQ(obj(ARM).x(), base_x + step_x((k.growth & 0xFF) / 4 + REACH, along));
    }
}

// The attack bit is taken only at rest: cleared, sound 44, growing. An arm
// that is out keeps it until it is back.
TEST_F(Boss1373FCArms, TheAttackBitIsTakenAtRestAndKeptWhileTheArmIsOut) {
    arm(REST, 0, {REST_ANGLE});
    hm.put8(RAM_HAND_BOSS.cmd1, 0xFB);
    RowResult r = run_reg_row(REST, ARM, entry_regs());
    ASSERT_TRUE(r.done());
    EXPECT_EQ(obj(ARM).handler(), REST);
    EXPECT_TRUE(played(r).empty());

    hm.put8(RAM_HAND_BOSS.cmd1, 0xFF);
    hm.put16(ARM + 6, 77);
    r = run_reg_row(REST, ARM, entry_regs());
    ASSERT_TRUE(r.done());
    EXPECT_EQ(hm.ram8(RAM_HAND_BOSS.cmd1), 0xFB);
    EXPECT_EQ(played(r), std::vector<uint8_t>{SOUND_EXTEND + SOUND_ALT_SHIFT});
    EXPECT_EQ(obj(ARM).handler(), GROWING);
    EXPECT_EQ(obj(ARM).timer(), 0);

    for (uint32_t state : {GROWING, FOLDING}) {
        SCOPED_TRACE(hex(state));
        arm(state, 0x0300, {1, 2, 3, 4, 5});
        hm.put8(RAM_HAND_BOSS.cmd1, 0x04);
        ASSERT_TRUE(step(ARM).done());
        EXPECT_EQ(hm.ram8(RAM_HAND_BOSS.cmd1), 0x04);
    }
    // Bit n of the four command bytes read as one string: byte n / 8, mask
    // 0x80 >> (n mod 8); the other bits stay.
    struct Bit {
        uint16_t n;
        uint32_t at;
        uint8_t mask;
    } bits[] = {{0, RAM_HAND_BOSS.cmd0, 0x80}, {13, RAM_HAND_BOSS.cmd1, 0x04}, {22, RAM_HAND_BOSS.cmd2, 0x02},
                {31, RAM_HAND_BOSS.cmd3, 0x01}};
    for (const Bit& b : bits) {
        SCOPED_TRACE(b.n);
        hm.poke_rom16(REC + 6, b.n);
        for (const bool set : {false, true}) {
            SCOPED_TRACE(set);
            arm(REST, 0, {REST_ANGLE});
            hm.put32(RAM_HAND_BOSS.cmd0, 0xFFFFFFFF);
            if (!set) hm.put8(b.at, uint8_t(~b.mask));
            ASSERT_TRUE(step(ARM).done());
            EXPECT_EQ(obj(ARM).handler(), set ? GROWING : REST);
            EXPECT_EQ(hm.ram8(b.at), uint8_t(~b.mask));
            for (uint32_t at : {RAM_HAND_BOSS.cmd0, RAM_HAND_BOSS.cmd1, RAM_HAND_BOSS.cmd2, RAM_HAND_BOSS.cmd3}) {
                if (at != b.at) {
                    EXPECT_EQ(hm.ram8(at), 0xFF);
                }
            }
        }
    }
}

// Growing: the claw turns toward the target by at most 3, the next byte
// takes the claw's angle, and every link eases toward the one after it by
// at most 6; the growth rises 16 a frame for the first two links, then 128.
TEST_F(Boss1373FCArms, GrowingTurnsTheClawTowardTheTargetAndTheLinksFollow) {
    // The aim is taken at the target's position + (24, 16), from where the
    // claw lies (its place taken from a frame at rest): mostly 100 to the
    // right of it, so that the aim is 0; one pixel off that point either way
    // turns the aim by a quarter or an eighth.
    // Link 0 eases toward link 1 as it was before the loop moved it.
    struct Case {
        uint8_t claw, turned;
        int16_t dx = 100, dy = 0;
        uint32_t target = 0;  // the player the block's target_player names
        uint8_t link0 = 0x00, link0_after = 0x06;
    } cases[] = {{10, 7},           {250, 253},   {2, 0}, {0x80, 0x7D}, {0, 0}, {0xC0, 0xC0, 0, -1}, {0, 0, 1, 0},
                 {10, 7, 100, 0, 1}, {0, 0, 100, 0, 0, 0x3C, 0x40}};
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.claw) + " toward " + std::to_string(k.dx) + "," + std::to_string(k.dy) +
                     " of player " + std::to_string(k.target + 1));
        arm(REST, 0x0210, {k.link0, 0x40, k.claw, 0x99});
        ASSERT_TRUE(step(ARM).done());
        const int16_t cx = obj(ARM).pixel_x(), cy = obj(ARM).pixel_y();
        put_player(hm, k.target,
                   PlayerRec::at(hm, PLAYER_RECS[k.target]).pixel_x(int16_t(cx - 24 + k.dx)).pixel_y(int16_t(cy - 16 + k.dy)));
        // The other player straight below the claw, where the aim would be 64.
        const uint32_t other = 1 - k.target;
        put_player(hm, other, PlayerRec::at(hm, PLAYER_RECS[other]).pixel_x(int16_t(cx - 24)).pixel_y(int16_t(cy - 16 + 100)));
        block().target_player(PLAYER_RECS[k.target]).write(hm);
        new_frame();
        arm(GROWING, 0x0210, {k.link0, 0x40, k.claw, 0x99});
        ASSERT_TRUE(run_reg_row(GROWING, ARM, entry_regs()).done());
        EXPECT_EQ(angle(2), k.turned);
        EXPECT_EQ(angle(3), k.turned) << "the next link starts along the claw";
        EXPECT_EQ(angle(0), k.link0_after) << "eased toward 0x40 by at most 6";
        const int8_t d = int8_t(uint8_t(k.turned - 0x40));
        EXPECT_EQ(angle(1), uint8_t(0x40 + (d > 6 ? 6 : d < -6 ? -6 : d)));
        EXPECT_EQ(growth(), 0x0290);
        EXPECT_TRUE(listed());
        EXPECT_EQ(obj(ARM).handler(), GROWING);
    }
    // One link: the claw keeps its angle; the growth rises by 16.
    new_frame();
    arm(GROWING, 0x01F0, {0x10, 0x22});
    native_regs_t want{};
    const RowResult r = run_reg_row(GROWING, ARM, entry_regs(), &want);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(angle(1), 0x22);
    EXPECT_EQ(angle(2), 0x22);
    EXPECT_EQ(angle(0), 0x16);
    EXPECT_EQ(growth(), 0x0200);
    grid_draw_regs(hm, &want, 1);
    want.a[1] = hm.ram32(COLL_HAZARDS.end_ptr);
    EXPECT_TRUE(same_regs(r.regs, want)) << "the lists end the path: A1 the hazard end";
}

// Past ten links the growth stops and +6 counts the hold: at 100 the arm
// folds, out of the lists for that frame.
TEST_F(Boss1373FCArms, AFullArmHolds100FramesThenFolds) {
    std::vector<uint8_t> angles(13, 0x40);
    arm(GROWING, 0x0B00, angles);
    hm.put16(ARM + 6, 97);
    for (int f = 98; f <= 100; f++) {
        SCOPED_TRACE(f);
        new_frame();
        ASSERT_TRUE(step(ARM).done());
        const bool folding = f == 100;
        EXPECT_EQ(obj(ARM).handler(), folding ? FOLDING : GROWING);
        EXPECT_EQ(obj(ARM).timer(), folding ? 0 : f);
        EXPECT_EQ(growth(), 0x0B00);
        EXPECT_EQ(folding, unlisted());
    }
    arm(GROWING, 0x0AFF, angles);
    ASSERT_TRUE(step(ARM).done());
    EXPECT_EQ(growth(), 0x0B7F) << "ten links still grow";
}

// Folding: link 0 eases back to the rest angle by at most 2, each later
// link toward the one before it (as it was) by at most 2, from the byte
// after the claw down; the growth falls 64 a frame and the arm is at rest
// once the word before was 64 or less, or had wrapped (32832 or more).
TEST_F(Boss1373FCArms, FoldingEasesTheLinksBackAndEndsAtRest) {
    new_frame();
    arm(FOLDING, 0x0240, {0x45, 0x60, 0x10, 0x00});
    ASSERT_TRUE(step(ARM).done());
    EXPECT_EQ(angle(0), 0x47);
    EXPECT_EQ(angle(1), 0x5E) << "toward link 0 as already eased this frame";
    EXPECT_EQ(angle(2), 0x12);
    EXPECT_EQ(angle(3), 0x10) << "the byte after the claw took the claw's angle first";
    EXPECT_EQ(growth(), 0x0200);
    EXPECT_TRUE(listed());
    // With differences the clamp leaves whole: link 1 follows link 0 as
    // eased, link 2 follows link 1 as it was, from the claw's byte down.
    new_frame();
    arm(FOLDING, 0x0240, {0x4E, 0x51, 0x53, 0x56});
    ASSERT_TRUE(step(ARM).done());
    EXPECT_EQ(angle(0), 0x50);
    EXPECT_EQ(angle(1), 0x50);
    EXPECT_EQ(angle(2), 0x51);
    EXPECT_EQ(angle(3), 0x53);

    struct Case {
        uint16_t growth;
        bool folded;
    } cases[] = {{64, true}, {65, false}, {0, true}, {32831, false}, {32832, true}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.growth);
        new_frame();
        arm(FOLDING, k.growth, {0x10, 0x20, 0x30});
        ASSERT_TRUE(step(ARM).done());
        EXPECT_EQ(obj(ARM).handler(), k.folded ? REST : FOLDING);
        EXPECT_EQ(growth(), k.folded ? 0 : uint16_t(k.growth - 64));
        EXPECT_EQ(angle(0), k.folded ? REST_ANGLE : 0x12);
        EXPECT_EQ(k.folded, unlisted());
    }
}

// The tests of every state with the arm out or at rest, in their order.
TEST_F(Boss1373FCArms, ShutdownPhaseAndHitPointsEndTheArmInThatOrder) {
    struct Case {
        std::string name;
        uint8_t flags;
        int16_t phase;
        int32_t hp;
        bool destroyed, freed;
        uint32_t points;
    } cases[] = {
        {"shutdown", 0x10, 2, 0, true, false, 0},   {"phase 2", 0xEF, 2, 0, false, true, 0},
        {"shot down", 0xEF, 1, 0, true, false, 30000}, {"hp -1", 0x00, 0, -1, true, false, 30000},
        {"hp 1/65536", 0x00, 1, 1, false, false, 0},
        {"a phase read as negative", 0xEF, int16_t(0x8000), 1, false, false, 0},
    };
    for (uint32_t state : {REST, GROWING, FOLDING}) {
        for (const Case& k : cases) {
            SCOPED_TRACE(hex(state) + " " + k.name);
            new_frame();
            pool_all_free(hm);
            arm(state, 0x0180, {0x10, 0x20}, k.hp);
            hm.put8(ARM + 53, 1);
            put_obj(hm, 7, 0, GameObj{}.parent(PLAYER_RECS[1]));
            hm.put32(ARM + 54, obj_addr(7, 0));
            hm.put8(RAM_GAME_FLAGS, k.flags);
            hm.put16(B1373FC_PHASE, uint16_t(k.phase));
            hm.put8(B1373FC_ARM_EVENTS, 7);
            const uint32_t before = score(1);
            const RowResult r = run_reg_row(state, ARM, entry_regs());
            ASSERT_TRUE(r.done());
            EXPECT_EQ(score(1) - before, k.points);
            EXPECT_EQ(obj_is_free(hm, 4, 0), k.freed);
            EXPECT_EQ(hm.ram8(B1373FC_ARM_EVENTS), k.freed ? 8 : 7);
            if (k.destroyed) {
                EXPECT_EQ(obj(ARM).handler(), DESTROYED);
                EXPECT_EQ(obj(ARM).hp(), -1);
                EXPECT_EQ(obj(ARM).timer(), 20);
                EXPECT_EQ(played(r), std::vector<uint8_t>{SOUND_BREAK + SOUND_ALT_SHIFT});
                EXPECT_EQ(debris_kinds(), std::vector<uint32_t>{2});
                EXPECT_EQ(obj(live(5, 2, OBJ_STATE_FRAGMENT)[0]).parent(), ARM);
                EXPECT_EQ(drawn_sprites(hm).size(), 1u) << "one link, no claw";
                EXPECT_TRUE(unlisted());
            } else if (k.freed) {
                EXPECT_TRUE(r.sound_msgs.empty());
                EXPECT_TRUE(live(5, 2, OBJ_STATE_FRAGMENT).empty());
                EXPECT_TRUE(drawn_sprites(hm).empty());
            }
        }
    }
}

// Eleven links: one lost at frames 20, 24, ..., 60 with small debris and
// sound 53; at frame 64 the large debris, sound 22 and the socket closed in
// the first strip's layer; the arm counts its end and is freed.
TEST_F(Boss1373FCArms, ADestroyedArmShedsALinkEveryFourFramesAndClosesItsSocket) {
    set_slots({.video_ram = true});
    std::vector<uint8_t> angles(12, 0x40);
    arm(GROWING, 0x0B00, angles, 0);
    hm.put8(RAM_GAME_FLAGS, GAME_FLAG_BOSS_DEFEATED);
    fill_groups(5, 1);
    ASSERT_TRUE(step(ARM).done());
    ASSERT_EQ(live(6, 1, OBJ_STATE_FRAGMENT).size(), 1u) << "the destruction's debris, group 5 full";
    EXPECT_EQ(obj(live(6, 1, OBJ_STATE_FRAGMENT)[0]).param(), 2u);
    hm.put8(RAM_GAME_FLAGS, 0);
    std::vector<int> lost;
    int ended = 0;
    for (int f = 1; f <= 70 && !ended; f++) {
        new_frame();
        pool_all_free(hm);
        obj_set_free(hm, 3, 0, false);
        obj_set_free(hm, 4, 0, false);
        // On every second loss and at the end the debris's first group is
        // full and it takes the second.
        const bool first_full = f % 8 == 4 || f == 64;
        if (first_full) fill_groups(5, 1);
        const auto debris_kind = [&] {
            std::vector<uint32_t> out;
            for (uint32_t d : live(first_full ? 6 : 5, 1, OBJ_STATE_FRAGMENT)) out.push_back(obj(d).param());
            return out;
        };
        const int8_t links_before = int8_t(hm.ram8(ARM + 34));
        const RowResult r = step(ARM);
        ASSERT_TRUE(r.done()) << f;
        if (obj_is_free(hm, 4, 0)) {
            ended = f;
            EXPECT_EQ(played(r), std::vector<uint8_t>{SOUND_EXPLOSION + SOUND_ALT_SHIFT});
            EXPECT_EQ(debris_kind(), std::vector<uint32_t>{5});
            EXPECT_EQ(hm.ram32(HW_PF3 + SOCKET_ROW * 128 + SOCKET_COLUMN * 4), SOCKET_CELL);
            EXPECT_EQ(hm.ram8(B1373FC_ARM_EVENTS), 8);
            break;
        }
        const int8_t links_now = int8_t(hm.ram8(ARM + 34));
        EXPECT_EQ(int(drawn_sprites(hm).size()), links_now) << f;
        EXPECT_TRUE(unlisted());
        if (links_now != links_before) {
            lost.push_back(f);
            EXPECT_EQ(played(r), std::vector<uint8_t>{SOUND_DESTROYED + SOUND_ALT_SHIFT});
            EXPECT_EQ(debris_kind(), std::vector<uint32_t>{1}) << f;
            EXPECT_EQ(obj(ARM).handler(), SHEDDING);
        } else {
            EXPECT_TRUE(r.sound_msgs.empty());
            EXPECT_EQ(obj(ARM).handler(), lost.empty() ? DESTROYED : SHEDDING);
        }
    }
    EXPECT_EQ(lost, (std::vector<int>{20, 24, 28, 32, 36, 40, 44, 48, 52, 56, 60}));
    EXPECT_EQ(ended, 64);
}

// The countdown of a destroyed arm ends when the value before it is 1 or
// less, signed.
TEST_F(Boss1373FCArms, TheDestroyedCountdownEndsAtOneOrLessSigned) {
    for (const uint32_t state : {DESTROYED, SHEDDING}) {
        for (auto [timer, fires] : {std::pair<uint16_t, bool>{0x8000, true}, {0xFFFF, true}, {0, true}, {1, true},
                                    {2, false}}) {
            SCOPED_TRACE(hex(state) + " " + hex(timer));
            new_frame();
            pool_all_free(hm);
            arm(state, 0x0300, {0x40, 0x40, 0x40, 0x40}, -1);
            hm.put16(ARM + 6, timer);
            ASSERT_TRUE(step(ARM).done());
            EXPECT_EQ(int8_t(hm.ram8(ARM + 34)), fires ? 2 : 3);
            EXPECT_EQ(obj(ARM).timer(), fires ? 4 : 1);
            EXPECT_EQ(obj(ARM).handler(), fires ? SHEDDING : state);
            EXPECT_EQ(debris_kinds(), fires ? std::vector<uint32_t>{1} : std::vector<uint32_t>{});
        }
    }
}

// No links: the end comes 20 frames after the destruction. Past phase 1 it
// leaves no debris and no socket, but still counts its end.
TEST_F(Boss1373FCArms, TheLastStepClosesTheSocketOnlyWhileTheBodyIsIntact) {
    set_slots({.video_ram = true});
    for (int16_t phase : {int16_t(1), int16_t(2), int16_t(0x8000)}) {
        SCOPED_TRACE(phase);
        pool_all_free(hm);
        hm.put32(HW_PF3 + SOCKET_ROW * 128 + SOCKET_COLUMN * 4, 0);
        hm.put8(B1373FC_ARM_EVENTS, 7);
        hm.put16(B1373FC_PHASE, 1);
        arm(REST, 0x0000, {0x20}, 0);
        ASSERT_TRUE(step(ARM).done());
        hm.put16(B1373FC_PHASE, uint16_t(phase));
        int f = 1;
        for (; f <= 30 && !obj_is_free(hm, 4, 0); f++) ASSERT_TRUE(step(ARM).done());
        EXPECT_EQ(f - 1, 20);
        EXPECT_EQ(hm.ram8(B1373FC_ARM_EVENTS), 8);
        const bool intact = phase < 2;
        EXPECT_EQ(hm.ram32(HW_PF3 + SOCKET_ROW * 128 + SOCKET_COLUMN * 4), intact ? SOCKET_CELL : 0u);
        EXPECT_EQ(live(5, 2, OBJ_STATE_FRAGMENT).size(), intact ? 2u : 1u) << "the destruction's debris, and the end's";
    }
}

// A link frame too large for the sprite list: the destruction declines
// before its sound, with nothing written.
TEST_F(Boss1373FCArms, ABrokenLinkFrameDeclinesBeforeTheSound) {
    put_grid_frame(hm, LINK_FRAMES + 8 * link_index(0x40), 0, 0, 1);
    arm(REST, 0x0100, {0x40, 0x40}, 0);
    hm.put8(ARM + 53, 2);  // rammed by player 1's ship, who scores
    hm.put32(ARM + 54, PLAYER_RECS[1]);
    const RowResult r = step(ARM);
    EXPECT_TRUE(declined_clean(r));
    EXPECT_TRUE(r.sound_msgs.empty());
    // At rest, with the attack bit set: the layout declines before the sound.
    arm(REST, 0x0100, {0x40, 0x40});
    hm.put8(RAM_HAND_BOSS.cmd1, 0x04);
    const RowResult rest = step(ARM);
    EXPECT_TRUE(declined_clean(rest));
    EXPECT_TRUE(rest.sound_msgs.empty());
    // Growing and folding, the layout declines the frame.
    for (const uint32_t state : {GROWING, FOLDING}) {
        SCOPED_TRACE(hex(state));
        new_frame();
        arm(state, 0x0100, {0x40, 0x40});
        EXPECT_TRUE(declined_clean(step(ARM)));
    }
    // Destroyed: the frame that sheds a link declines before its sound, and
    // a frame between the losses at its layout.
    for (const uint32_t state : {DESTROYED, SHEDDING}) {
        for (const int16_t timer : {1, 3}) {
            SCOPED_TRACE(hex(state) + " timer " + std::to_string(timer));
            new_frame();
            arm(state, 0x0200, {0x40, 0x40, 0x40}, -1);
            hm.put16(ARM + 6, uint16_t(timer));
            const RowResult shed = step(ARM);
            EXPECT_TRUE(declined_clean(shed));
            EXPECT_TRUE(shed.sound_msgs.empty());
        }
    }

    // A claw frame too large: at rest with the attack bit the layout declines
    // as well (the smallest positive hit points still show the claw), but a
    // destruction draws no claw and goes ahead.
    for (uint32_t i = 0; i < 16; i++) put_grid_frame(hm, CLAW_FRAMES + 16 * i, 0, 0, 1);
    new_frame();
    arm(REST, 0x0200, {0x10, 0x10, 0x40}, 1);
    hm.put8(RAM_HAND_BOSS.cmd1, 0x04);
    const RowResult claw = step(ARM);
    EXPECT_TRUE(declined_clean(claw));
    EXPECT_TRUE(claw.sound_msgs.empty());
    new_frame();
    hm.put8(RAM_HAND_BOSS.cmd1, 0);
    arm(REST, 0x0200, {0x10, 0x10, 0x40}, 0);
    hm.put8(ARM + 53, 2);
    hm.put32(ARM + 54, PLAYER_RECS[1]);
    const RowResult shot = step(ARM);
    ASSERT_TRUE(shot.done());
    EXPECT_EQ(played(shot), std::vector<uint8_t>{SOUND_BREAK + SOUND_ALT_SHIFT});
    EXPECT_EQ(obj(ARM).handler(), DESTROYED);
    EXPECT_EQ(drawn_sprites(hm).size(), 2u) << "the two links alone";
}

}  // namespace
