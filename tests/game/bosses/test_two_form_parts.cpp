// The parts of the two-form boss's body through their rows: descriptor parts
// and their behaviours, damage-relay parts and gun pods.
#include <vector>

#include "game/bosses/scripted/obj_184A10.h"
#include "game/bosses/scripted/obj_186064.h"
#include "game/bosses/scripted/script_boss.h"
#include "game/core/boss_blocks.h"
#include "game/core/ram.h"
#include "tests/game/bosses/script_enemy_fixture.h"

namespace {

using namespace script_enemy_fx;

constexpr uint32_t B_TURRET = 0x185A94, B_MOVES = 0x185C50;
constexpr uint32_t GUN_ANIM = 0x1869A2, PODS = 0x18616E;
constexpr uint32_t DESC = 0x1CA000, LIST_DIRS = 0x1CA100, LIST_TIMED = 0x1CA200;
constexpr uint32_t DIR_FRAMES = 0x1E0000;  // one-tile frames 8 bytes apart, tiles 0x400 + k

constexpr uint32_t BODY = PARENT;          // anchor (100, 50)
constexpr uint32_t Q = obj_addr(3, 0);     // the part

class TwoFormParts : public ScriptEnemyTest {
protected:
    TwoFormParts() {
        rom_roots(hm);
        for (uint32_t k = 0; k < 16; k++) {
            put_tile_frame(hm, DIR_FRAMES + 8 * k, uint16_t(0x400 + k));
            hm.poke_rom32(LIST_DIRS + 2 + 4 * k, DIR_FRAMES + 8 * k);
        }
        hm.poke_rom16(LIST_DIRS, 1);
        hm.poke_rom16(LIST_TIMED, 0);
        put_anim_list(hm, LIST_TIMED + 2, {{3, F2}, {5, F1}});
        describe(0, LIST_TIMED);
        // Rank bonuses: the descriptor parts' by rank byte / 16, the relay's own by the rank word's high byte.
        rom_bytes(hm, 0x1849E4, 2, [](uint32_t i) { return uint8_t(40 + i); });
        rom_bytes(hm, 0x1849E6, 16, [](uint32_t i) { return uint8_t(10 + i); });
        put_tile_frame(hm, TWO_FORM_PARTS_GUN_OPEN_FRAME, 0x0777);
        hm.poke_rom16(GUN_ANIM, 0);
        put_anim_list(hm, GUN_ANIM + 2, {{4, TWO_FORM_PARTS_GUN_OPEN_FRAME}, {-1, 0}});
        body();
    }
    // Hit points 20, attack 3, box -8..9 x -10..11, offsets (12, -7), alternate (30, 40).
    void describe(uint32_t behaviour, uint32_t list) {
        const uint16_t w[] = {20, 3, uint16_t(-8), 9, uint16_t(-10), 11, 12, uint16_t(-7)};
        for (uint32_t i = 0; i < 8; i++) hm.poke_rom16(DESC + 2 * i, w[i]);
        hm.poke_rom32(DESC + 16, list);
        hm.poke_rom32(DESC + 20, behaviour);
        hm.poke_rom16(DESC + 28, 30);
        hm.poke_rom16(DESC + 30, 40);
        hm.poke_rom16(DESC + 32, 0x0A00);
        hm.poke_rom16(DESC + 34, 0x1234);
    }
    void body() {
        GameObj b = GameObj{}.handler(0x184D6C).world_x(fixed(100)).world_y(fixed(50)).zoom_y(0x12).zoom_x(0x34);
        b.put<int32_t>(88, 0);  // in the front plane
        put_obj(hm, 2, 0, b);
        block().phase(2).body_colour(0x1E).place(hm);
    }
    // A running part on the body: 5.0 hit points, the timed list.
    void part(uint32_t state) {
        GameObj q = GameObj{}.handler(state).parent(BODY).param(DESC).hp(fixed(5)).rel_x(12).rel_y(-7);
        q.frame(F2).anim_list(LIST_TIMED + 2).anim_timer(2).anim_type(0).box_left(-8).box_right(9);
        q.box_top(-10).box_bottom(11).colour(0).coll_flags(0).hit_by(0).target(0);
        q.put<int32_t>(88, 0);  // last frame's depth: the front plane
        q.put<uint16_t>(98, 0);
        q.put<uint32_t>(100, 0);
        put_obj(hm, 3, 0, q);
    }
};

TEST_F(TwoFormParts, ADescriptorPartStartsFromItsDescriptor) {
    struct Case {
        uint32_t start, next, list;
        uint16_t angle;
        uint32_t frame;
    } cases[] = {
        {TWO_FORM_PART_DESCRIBED, TWO_FORM_PARTS_STATE_DESCRIBED, LIST_TIMED, 0x7800, F2},
        {TWO_FORM_PART_DESCRIBED, TWO_FORM_PARTS_STATE_DESCRIBED, LIST_DIRS, 0x7800, DIR_FRAMES + 8 * 8},
        {TWO_FORM_PART_RELAY, TWO_FORM_PARTS_STATE_RELAY, LIST_DIRS, 0xF900, DIR_FRAMES},
        {TWO_FORM_PART_RELAY, TWO_FORM_PARTS_STATE_RELAY, LIST_DIRS, 0x1700, DIR_FRAMES + 8 * 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << hex(k.start) << " " << hex(k.list) << " " << hex(k.angle));
        reset_pool();
        body();
        describe(B_TURRET, k.list);
        hm.put16(RAM_RANK_WORD, 0x0035);  // bonus byte 10 + 3
        GameObj q = GameObj{}.handler(k.start).parent(BODY).param(DESC).angle(k.angle).hp(fixed(9)).zoom_y(7).flip(5);
        q.put<uint16_t>(98, 0x5555);
        q.put<uint32_t>(100, 0x66666666);
        q.put<uint32_t>(104, 0x77777777);
        put_obj(hm, 3, 0, q);
        ASSERT_TRUE(run_obj(k.start, Q).done());
        const GameObj p = obj(Q);
        EXPECT_EQ(p.handler(), k.next);
        EXPECT_EQ(p.hp(), fixed(20)) << "20 + (20 / 100) x 13: the quotient truncates to 0";
        EXPECT_EQ(p.attack(), fixed(3));
        EXPECT_EQ(p.box_left(), -8);
        EXPECT_EQ(p.box_right(), 9);
        EXPECT_EQ(p.box_top(), -10);
        EXPECT_EQ(p.box_bottom(), 11);
        EXPECT_EQ(p.rel_x(), 12);
        EXPECT_EQ(p.rel_y(), -7);
        EXPECT_EQ(p.frame(), k.frame);
        EXPECT_EQ(p.get<uint16_t>(28), 0);
        EXPECT_EQ(p.get<uint16_t>(30), 0);
        EXPECT_EQ(p.get<uint16_t>(52), 0x0A00);
        EXPECT_EQ(p.get<uint16_t>(34), 0x1234);
        EXPECT_EQ(p.get<uint16_t>(98), 0);
        EXPECT_EQ(p.get<uint32_t>(100), 0u);
        EXPECT_EQ(p.get<uint32_t>(104), 0u);
    }
    // The hit-point raise: 120 + (120 / 100) x 13.
    hm.poke_rom16(DESC, 120);
    put_obj(hm, 3, 0, GameObj{}.handler(TWO_FORM_PART_DESCRIBED).parent(BODY).param(DESC));
    ASSERT_TRUE(run_obj(TWO_FORM_PART_DESCRIBED, Q).done());
    EXPECT_EQ(obj(Q).hp(), fixed(133));
    // The general engine's types that it has no form of decline.
    describe(0, LIST_TIMED);
    hm.poke_rom16(LIST_TIMED, 13);
    put_obj(hm, 3, 0, GameObj{}.handler(TWO_FORM_PART_DESCRIBED).parent(BODY).param(DESC));
    EXPECT_TRUE(declined_clean(run_obj(TWO_FORM_PART_DESCRIBED, Q)));
}

// The relay start from 0x18675E: a timed list only, its own rank bonus by
// the rank word's high byte, and the frame the body chose.
TEST_F(TwoFormParts, TheOtherRelayStartTakesATimedListItsOwnRankBonusAndTheBodysFrame) {
    // The bonus byte is at 0x1849E4 + (high byte AND 15): past its two bytes
    // it reads on into the descriptor parts' table at 0x1849E6.
    struct Case {
        uint16_t rank;
        uint8_t bonus;
    } cases[] = {{0x0180, 41}, {0x1000, 40}, {0xF200, 10}, {0x1F00, 23}};
    for (const Case& k : cases) {
        SCOPED_TRACE(hex(k.rank));
        describe(0, LIST_TIMED);
        hm.poke_rom16(DESC, 300);
        hm.put16(RAM_RANK_WORD, k.rank);
        block().phase(2).body_colour(0x1E).tf_part_frame(GRID).place(hm);
        put_obj(hm, 3, 0, GameObj{}.handler(TWO_FORM_PART_SECOND_FORM).parent(BODY).param(DESC));
        ASSERT_TRUE(run_obj(TWO_FORM_PART_SECOND_FORM, Q).done());
        const GameObj p = obj(Q);
        EXPECT_EQ(p.handler(), TWO_FORM_PARTS_STATE_RELAY);
        EXPECT_EQ(p.hp(), fixed(300 + 3 * k.bonus));
        EXPECT_EQ(p.frame(), GRID);
        EXPECT_EQ(p.anim_timer(), 3);
        EXPECT_EQ(p.anim_list(), LIST_TIMED + 2);
    }
    describe(0, LIST_DIRS);
    put_obj(hm, 3, 0, GameObj{}.handler(TWO_FORM_PART_SECOND_FORM).parent(BODY).param(DESC));
    EXPECT_TRUE(declined_clean(run_obj(TWO_FORM_PART_SECOND_FORM, Q)));
}

// Placed on the body with its zoom and depth, flashing 6 then 8 on a hit,
// else in the body's colour; registered unless a scripted phase runs.
TEST_F(TwoFormParts, ADescriptorPartRidesOnTheBodyFlashesAndRegisters) {
    struct Case {
        uint8_t colour, hit_by, ctl;
        uint8_t want;
    } cases[] = {{0x1E, 0, 0, 0x1E}, {0x1E, 1, 0, 6}, {6, 1, 0, 8}, {8, 0, 1, 0x1E}};
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << int(k.colour) << " " << int(k.hit_by) << " " << int(k.ctl));
        reset_pool();
        body();
        part(TWO_FORM_PARTS_STATE_DESCRIBED);
        hm.put8(Q + 29, k.colour);
        hm.put8(Q + 53, k.hit_by);
        hm.put8(SB_CTL_BITS, k.ctl);
        ASSERT_TRUE(run_obj(TWO_FORM_PARTS_STATE_DESCRIBED, Q).done());
        const GameObj p = obj(Q);
        EXPECT_EQ(p.handler(), TWO_FORM_PARTS_STATE_DESCRIBED);
        EXPECT_EQ(p.colour(), k.want);
        EXPECT_EQ(p.hit_by(), 0);
        EXPECT_EQ(p.world_x() >> 16, 112);
        EXPECT_EQ(p.world_y() >> 16, 43);
        EXPECT_EQ(p.pixel_x(), 112 - 8);
        EXPECT_EQ(p.get<uint16_t>(30), 0x1234);
        EXPECT_EQ(p.anim_timer(), 1);
        EXPECT_EQ(drawn_sprites(hm).size(), 1u);
        EXPECT_EQ(targets(), k.ctl ? 0u : 1u);
        EXPECT_EQ(hazards(), k.ctl ? 0u : 1u);
    }
    // The depth long follows the body's (a low byte alone moves nothing).
    reset_pool();
    body();
    hm.put32(BODY + 88, 0x00000012);
    part(TWO_FORM_PARTS_STATE_DESCRIBED);
    ASSERT_TRUE(run_obj(TWO_FORM_PARTS_STATE_DESCRIBED, Q).done());
    EXPECT_EQ(obj(Q).get<uint32_t>(88), 0x12u);
    EXPECT_EQ(obj(Q).world_x() >> 16, 112);
}

TEST_F(TwoFormParts, ADescriptorPartEndsWithTheBossAndLeavesItsDestructionAndUnknownBehavioursToThe68k) {
    part(TWO_FORM_PARTS_STATE_DESCRIBED);
    block().phase(-1).place(hm);
    ASSERT_TRUE(run_obj(TWO_FORM_PARTS_STATE_DESCRIBED, Q).done());
    EXPECT_TRUE(obj_is_free(hm, 3, 0));
    body();
    part(TWO_FORM_PARTS_STATE_DESCRIBED);
    hm.put32(Q + 36, 1);  // the least hit point left still runs here
    ASSERT_TRUE(run_obj(TWO_FORM_PARTS_STATE_DESCRIBED, Q).done());
    EXPECT_EQ(obj(Q).handler(), TWO_FORM_PARTS_STATE_DESCRIBED);
    body();
    part(TWO_FORM_PARTS_STATE_DESCRIBED);
    hm.put32(Q + 36, 0);
    EXPECT_TRUE(declined_clean(run_obj(TWO_FORM_PARTS_STATE_DESCRIBED, Q)));
    describe(0x185A00, LIST_TIMED);
    part(TWO_FORM_PARTS_STATE_DESCRIBED);
    EXPECT_TRUE(declined_clean(run_obj(TWO_FORM_PARTS_STATE_DESCRIBED, Q)));
    // So is an animation type the service leaves to the game.
    describe(0, LIST_TIMED);
    part(TWO_FORM_PARTS_STATE_DESCRIBED);
    hm.put16(Q + 64, 13);
    EXPECT_TRUE(declined_clean(run_obj(TWO_FORM_PARTS_STATE_DESCRIBED, Q)));
}

// The enemy gun: idle in phase 1 or away from the front plane; restarts its
// list when it ends; fires on its open frame while attack bit 3 is set, every
// ((384 - r) x 5) >> 6 frames, every frame from rank 372.
TEST_F(TwoFormParts, TheEnemyGunFiresOnItsOpenFrameAtTheRankRate) {
    struct Case {
        int16_t phase;
        uint16_t away, rank, frame;
        uint8_t attack;
        int16_t timer;
        bool restarted;
        int fired;
        bool nine_full = false;  // the enemies' groups are 9 and 10
        uint32_t gun_frame = TWO_FORM_PARTS_GUN_OPEN_FRAME;
    } cases[] = {
        {2, 0, 128, 40, 0x08, 2, false, 1},   {2, 0, 128, 41, 0x08, 2, false, 0},
        {2, 0, 372, 41, 0x08, 2, false, 1},   {2, 0, 371, 41, 0x08, 2, false, 1},
        {2, 0, 358, 41, 0x08, 2, false, 0},   {2, 0, 358, 42, 0x08, 2, false, 1},
        {2, 0, 358, 42, 0x08, 2, false, 1, true},   {2, 0, 128, 40, 0x08, 0, false, 1},  // timer 0: not ended
        {2, 0, 128, 40, 0x00, 2, false, 0},   {1, 0, 128, 40, 0x08, -1, false, 0},
        {2, 0x0100, 128, 40, 0x08, -1, false, 0},  {2, 0, 128, 40, 0x08, -1, true, 1},
        // Past rank 384 the interval is long: the product is not cut to a word
        // (26215 x 5 = 0x20003, 65535 x 5 = 0x4FFFB).
        {2, 0, 0x9B19, 2048, 0x08, 2, false, 1},  {2, 0, 0x9B19, 40, 0x08, 2, false, 0},
        {2, 0, 385, 5119, 0x08, 2, false, 1},     {2, 0, 385, 1023, 0x08, 2, false, 0},
        {2, 0, 372, 41, 0x08, 2, false, 0, false, F2},  // asked, on a frame that is not the open one
    };
    describe(TWO_FORM_PARTS_B_ENEMY_GUN, LIST_TIMED);
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.phase << " away " << k.away << " rank " << k.rank << " frame " << k.frame
                                        << " timer " << k.timer);
        reset_pool();
        body();
        block().phase(k.phase).attack_bits(k.attack).body_colour(0x1E).place(hm);
        part(TWO_FORM_PARTS_STATE_DESCRIBED);
        hm.put32(Q + 16, k.gun_frame);
        hm.put16(Q + 62, uint16_t(k.timer));
        hm.put16(BODY + 89, k.away);
        hm.put16(Q + 89, k.away);
        hm.put16(RAM_RANK_WORD, k.rank);
        hm.put16(RAM_GAME_FRAME, k.frame);
        if (k.nine_full) fill_group(9);
        const RowResult r = run_obj(TWO_FORM_PARTS_STATE_DESCRIBED, Q);
        ASSERT_TRUE(r.done());
        EXPECT_TRUE(group_empty(11));
        const std::vector<uint32_t> enemies = live(k.nine_full ? 10 : 9, 1, 0x17D912);
        ASSERT_EQ(enemies.size(), uint32_t(k.fired));
        if (k.fired) {
            EXPECT_EQ(obj(enemies[0]).param(), 0xFBF800F0);
        }
        EXPECT_EQ(obj(Q).anim_list() == GUN_ANIM + 2, k.restarted);
    }
    // A gun list the engine has no form of declines the restart.
    reset_pool();
    body();
    part(TWO_FORM_PARTS_STATE_DESCRIBED);
    hm.put16(Q + 62, 0xFFFF);
    hm.poke_rom16(GUN_ANIM, 13);
    EXPECT_TRUE(declined_clean(run_obj(TWO_FORM_PARTS_STATE_DESCRIBED, Q)));
    hm.poke_rom16(GUN_ANIM, 0);
}

// The turret: while attack bit 6 is set it counts +98 down and fires at
// intervals of (k x (384 - r)) >> 8, k 10 or 4 while it spins (bit 5, four
// angle steps a frame), at a target more than 64 away; run out, it rests 50
// frames and turns one step toward the target.
TEST_F(TwoFormParts, TheTurretFiresWhileItsCountLastsThenRestsAndTurns) {
    struct Case {
        uint8_t attack;
        uint16_t count, frame;
        uint8_t angle;
        int16_t target_x;
        int shots;
        uint16_t count_after;
        uint8_t angle_after, attack_after;
        bool no_target = false;
        bool negative_target = false;
        uint32_t depth = 0;  // the part's, from last frame
    } cases[] = {
        {0x40, 5, 30, 0x30, 250, 1, 4, 0x30, 0x40},    {0x40, 5, 31, 0x30, 250, 0, 4, 0x30, 0x40},
        {0x60, 5, 32, 0x30, 250, 1, 4, 0x34, 0x60},    {0x60, 5, 30, 0x30, 250, 0, 4, 0x34, 0x60},
        {0x40, 5, 30, 0x30, 150, 0, 4, 0x30, 0x40},    {0x40, 0, 30, 0x30, 250, 0, 50, 0x2F, 0x00},
        {0x00, 5, 30, 0xF0, 250, 0, 50, 0xF1, 0x00},   {0x20, 5, 30, 0x00, 250, 0, 50, 0x00, 0x20},
        {0x40, 1, 30, 0x30, 250, 1, 0, 0x30, 0x40},    // the count's last shot at 0
        {0x40, 0, 30, 0x30, 250, 0, 50, 0x30, 0x00, true},  // no target: no turn
        {0x40, 0, 30, 0x30, 250, 0, 50, 0x30, 0x00, false, true},  // nor a negative one
        {0x9F, 5, 30, 0x30, 250, 0, 50, 0x2F, 0x9F},   // every bit but 6: at rest
        {0x41, 5, 30, 0x30, 250, 1, 4, 0x30, 0x41},    // bit 0 beside 6 does not spin it
        // Away from the front plane (the depth's middle word) it rests; the
        // depth's outer bytes do not count.
        {0x40, 5, 30, 0x30, 250, 0, 50, 0x2F, 0x00, false, false, 0x00000100},
        {0x40, 5, 30, 0x30, 250, 1, 4, 0x30, 0x40, false, false, 0x7F0000FF},
        // A shot needs a distance above 64, either side: the root table
        // gives 64 for 64 and 65 pixels, 65 for 66.
        {0x40, 5, 30, 0x30, 165, 0, 4, 0x30, 0x40},    {0x40, 5, 30, 0x30, 166, 1, 4, 0x30, 0x40},
        {0x40, 5, 30, 0x30, 35, 0, 4, 0x30, 0x40},     {0x40, 5, 30, 0x30, 34, 1, 4, 0x30, 0x40},
    };
    describe(B_TURRET, LIST_TIMED);
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << hex(k.attack) << " count " << k.count << " frame " << k.frame << " angle "
                                        << hex(k.angle) << " target " << k.target_x);
        reset_pool();
        body();
        block().phase(2).attack_bits(k.attack).body_colour(0x1E).place(hm);
        part(TWO_FORM_PARTS_STATE_DESCRIBED);
        // The part's anchor (100, 50) from last frame; the target's aim point at (target_x, 50).
        hm.put32(Q + 80, uint32_t(fixed(100)));
        hm.put32(Q + 84, uint32_t(fixed(50)));
        hm.put16(PLAYER_RECS[0] + 20, uint16_t(k.target_x - 24));
        hm.put16(PLAYER_RECS[0] + 24, 34);
        hm.put32(Q + 76, PLAYER_RECS[0]);
        hm.put32(RAM_TARGET_PLAYER, k.no_target ? 0 : k.negative_target ? 0xFFFFFFFF : PLAYER_RECS[0]);
        hm.put8(Q + 32, k.angle);
        hm.put16(Q + 98, k.count);
        hm.put32(Q + 88, k.depth);
        hm.put16(RAM_RANK_WORD, 128);
        hm.put16(RAM_GAME_FRAME, k.frame);
        ASSERT_TRUE(run_obj(TWO_FORM_PARTS_STATE_DESCRIBED, Q).done());
        const std::vector<uint32_t> shots = live(9, 2, 0x17D136);
        ASSERT_EQ(shots.size(), uint32_t(k.shots));
        if (k.shots) {
            EXPECT_EQ(obj(shots[0]).param(), 0xFE070C00 | ((8u - (k.angle_after)) & 0xF0));
        }
        EXPECT_EQ(obj(Q).get<uint16_t>(98), k.count_after);
        EXPECT_EQ(obj(Q).angle() >> 8, k.angle_after);
        EXPECT_EQ(block().attack_bits(), k.attack_after);
    }
}

TEST_F(TwoFormParts, TheTurretShotsLowByteMirrorsTheAngle) {
    struct Case {
        uint8_t angle, low;
        bool nine_full = false;  // the shots' groups are 9 and 10
    } cases[] = {{0x30, 0xD0}, {0xD0, 0xD0}, {0x00, 0x00},       {0x80, 0x80},
                 {0x81, 0x80}, {0x08, 0x00}, {0x09, 0xF0, true}};
    describe(B_TURRET, LIST_TIMED);
    for (const Case& k : cases) {
        SCOPED_TRACE(hex(k.angle));
        reset_pool();
        body();
        block().phase(2).attack_bits(0x40).place(hm);
        part(TWO_FORM_PARTS_STATE_DESCRIBED);
        hm.put16(PLAYER_RECS[0] + 20, 226);
        hm.put16(PLAYER_RECS[0] + 24, 34);
        hm.put32(Q + 80, uint32_t(fixed(100)));
        hm.put32(Q + 84, uint32_t(fixed(50)));
        hm.put32(Q + 76, PLAYER_RECS[0]);
        hm.put8(Q + 32, k.angle);
        hm.put16(Q + 98, 9);
        hm.put16(RAM_RANK_WORD, 384);
        if (k.nine_full) fill_group(9);
        ASSERT_TRUE(run_obj(TWO_FORM_PARTS_STATE_DESCRIBED, Q).done());
        const std::vector<uint32_t> shots = live(k.nine_full ? 10 : 9, 1, 0x17D136);
        ASSERT_EQ(shots.size(), 1u);
        EXPECT_TRUE(group_empty(11));
        EXPECT_EQ(obj(shots[0]).param(), 0xFE070C00 | k.low);
    }
}

TEST_F(TwoFormParts, TheFallingPartAndTheMovingPartAnswerThePhaseAndTheEventBit) {
    struct Case {
        uint32_t behaviour;
        int16_t phase;
        uint8_t ctl;
        uint32_t spawned_before;
        bool spawns, hp_cleared, moved;
        bool three_full = false;  // the piece's groups are 3 and 4
    } cases[] = {
        {TWO_FORM_PARTS_B_FALLS_OFF, 3, 0, 0, true, false, false},     {TWO_FORM_PARTS_B_FALLS_OFF, 3, 0, 0x410400, false, false, false},
        {TWO_FORM_PARTS_B_FALLS_OFF, 2, 0, 0, false, false, false},    {TWO_FORM_PARTS_B_FALLS_OFF, 4, 0, 0, false, true, false},
        {TWO_FORM_PARTS_B_FALLS_OFF, 3, 0x02, 0, true, true, false},   {B_MOVES, 2, 0x02, 0, false, false, true},
        {TWO_FORM_PARTS_B_FALLS_OFF, 3, 0, 0, true, false, false, true},
        {B_MOVES, 2, 0x00, 0, false, false, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << hex(k.behaviour) << " phase " << k.phase << " ctl " << int(k.ctl));
        reset_pool();
        body();
        describe(k.behaviour, LIST_TIMED);
        block().phase(k.phase).ctl_bits(k.ctl).place(hm);
        part(TWO_FORM_PARTS_STATE_DESCRIBED);
        hm.put32(Q + 100, k.spawned_before);
        if (k.three_full)
            for (uint32_t s = 1; s < OBJ_SLOTS; s++) obj_set_free(hm, 3, s, false);
        ASSERT_TRUE(run_obj(TWO_FORM_PARTS_STATE_DESCRIBED, Q).done());
        EXPECT_TRUE(group_empty(5));
        const std::vector<uint32_t> pieces = live(k.three_full ? 4 : 3, 1, 0x17A50E);
        ASSERT_EQ(pieces.size(), k.spawns ? 1u : 0u);
        if (k.spawns) {
            EXPECT_EQ(obj(Q).get<uint32_t>(100), pieces[0]);
            EXPECT_EQ(obj(pieces[0]).param(), 0x0808u);
        }
        EXPECT_EQ(obj(Q).hp(), k.hp_cleared ? 0 : fixed(5));
        EXPECT_EQ(obj(Q).rel_x(), k.moved ? 30 : 12);
        EXPECT_EQ(obj(Q).rel_y(), k.moved ? 40 : -7);
        EXPECT_EQ(obj(Q).coll_flags(), k.moved ? 20 : 0);
    }
}

// The relay passes (damage / 100) x the percentage for the hitter to the
// body, the quotient truncated toward zero: 100.0 from a kind-1 shot at 10
// per cent is 10.0; kind 3 passes it whole.
TEST_F(TwoFormParts, ARelayPartPassesItsHitsOnToTheBody) {
    constexpr uint32_t SHOT = obj_addr(7, 0);
    struct Case {
        uint8_t hit_by, kind;
        int32_t damage, passed;
    } cases[] = {
        {1, 1, fixed(100), fixed(10)}, {1, 2, fixed(100), fixed(30)}, {1, 3, fixed(100), fixed(100)},
        {2, 1, fixed(100), fixed(50)}, {1, 1, fixed(10), 65530},     {0, 1, fixed(100), 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << int(k.hit_by) << " kind " << int(k.kind) << " damage " << k.damage);
        reset_pool();
        body();
        block().phase(2).body_colour(0x1E).pct_shot1(10).pct_shot2(30).pct_contact(50).ctl_bits(1).place(hm);
        hm.put32(BODY + 36, uint32_t(fixed(1000)));
        part(TWO_FORM_PARTS_STATE_RELAY);
        hm.put32(Q + 36, uint32_t(-k.damage));
        hm.put8(Q + 52, 0x0A);
        hm.put8(Q + 53, k.hit_by);
        hm.put32(Q + 54, k.hit_by == 2 ? PLAYER_RECS[0] : SHOT);
        put_obj(hm, 7, 0, GameObj{}.parent(PLAYER_RECS[1]).pixel_x(1000));
        hm.put8(SHOT + 34, k.kind);
        ASSERT_TRUE(run_obj(TWO_FORM_PARTS_STATE_RELAY, Q).done());
        EXPECT_EQ(obj(BODY).hp(), fixed(1000) - k.passed);
        if (k.hit_by == 0) {
            EXPECT_EQ(obj(Q).hp(), -k.damage) << "no hit: nothing passed";
            continue;
        }
        EXPECT_EQ(obj(Q).hp(), 0);
        EXPECT_EQ(obj(BODY).hit_partner(), k.hit_by == 2 ? PLAYER_RECS[0] : SHOT);
        EXPECT_EQ(obj(BODY).get<uint16_t>(52), 0x0A00 | k.hit_by);
        EXPECT_EQ(obj(Q).hit_by(), 0);
        EXPECT_EQ(obj(Q).colour(), 0x1E);
    }
    // The relay passes the hit on even in the frame the boss ends.
    reset_pool();
    body();
    block().phase(-1).pct_contact(50).place(hm);
    hm.put32(BODY + 36, uint32_t(fixed(1000)));
    part(TWO_FORM_PARTS_STATE_RELAY);
    hm.put32(Q + 36, uint32_t(-fixed(100)));
    hm.put8(Q + 53, 2);
    hm.put32(Q + 54, PLAYER_RECS[0]);
    ASSERT_TRUE(run_obj(TWO_FORM_PARTS_STATE_RELAY, Q).done());
    EXPECT_TRUE(obj_is_free(hm, 3, 0));
    EXPECT_EQ(obj(BODY).hp(), fixed(950));
}

// Two animation steps a frame; a shot's hit throws a spark at the middle of
// the boxes' overlap; registered unless a scripted phase runs.
TEST_F(TwoFormParts, ARelayPartAnimatesTwiceAFrameAndThrowsSparksWhereItIsHit) {
    constexpr uint32_t SHOT = obj_addr(7, 0);
    part(TWO_FORM_PARTS_STATE_RELAY);
    hm.put16(Q + 62, 3);
    ASSERT_TRUE(run_obj(TWO_FORM_PARTS_STATE_RELAY, Q).done());
    EXPECT_EQ(obj(Q).anim_timer(), 1);
    EXPECT_EQ(targets(), 1u);
    EXPECT_EQ(hazards(), 1u);
    EXPECT_TRUE(live(5, 2, 0x17A016).empty());
    EXPECT_EQ(obj(Q).handler(), TWO_FORM_PARTS_STATE_RELAY);

    // Part at sprite (104, 35) after centring, box x 96..113, y 25..46; the
    // shot's box x 106..116, y 30..34: spark at (109, 32) - anchor (112, 43).
    // The scene moved `left` pixels to the left puts the point at 109 - left:
    // the spark shows while that screen x is not negative, whatever its
    // offset from the anchor.
    struct Case {
        int16_t left, shot_x;
        bool spark;
        int16_t dx;
    } cases[] = {
        {0, 106, true, -3}, {0, 109, true, -1}, {109, 106, true, -3}, {110, 106, false, 0}, {0, 106, true, -3},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "left " << k.left << " shot " << k.shot_x);
        reset_pool();
        body();
        hm.put16(BODY + 80, uint16_t(100 - k.left));
        part(TWO_FORM_PARTS_STATE_RELAY);
        hm.put8(Q + 53, 1);
        hm.put32(Q + 54, SHOT);
        put_obj(hm, 7, 0, GameObj{}.parent(PLAYER_RECS[1]).pixel_x(int16_t(k.shot_x - k.left)).pixel_y(30).box_left(0)
                              .box_right(10).box_top(0).box_bottom(4));
        hm.put8(SHOT + 34, 1);
        hm.put16(RAM_GAME_FRAME, 4);  // a kind-1 shot sparks on every fourth frame
        block().phase(2).body_colour(0x1E).ctl_bits(1).place(hm);
        ASSERT_TRUE(run_obj(TWO_FORM_PARTS_STATE_RELAY, Q).done());
        const std::vector<uint32_t> sparks = live(5, 2, 0x17A016);
        ASSERT_EQ(sparks.size(), k.spark ? 1u : 0u);
        if (k.spark) {
            EXPECT_EQ(obj(sparks[0]).param(), uint32_t(uint16_t(k.dx)) << 16 | uint16_t(-11));
        }
        EXPECT_EQ(obj(Q).hit_by(), 0);
        EXPECT_EQ(targets() + hazards(), 0u);
    }
    // Sparks go to groups 5 and 6 only: with 5 full to 6, with both full nowhere.
    fill_group(5);
    hm.put8(Q + 53, 1);
    ASSERT_TRUE(run_obj(TWO_FORM_PARTS_STATE_RELAY, Q).done());
    EXPECT_EQ(live(6, 1, 0x17A016).size(), 1u);
    fill_group(6);
    hm.put8(Q + 53, 1);
    ASSERT_TRUE(run_obj(TWO_FORM_PARTS_STATE_RELAY, Q).done());
    EXPECT_TRUE(live(7, 1, 0x17A016).empty());
}

TEST_F(TwoFormParts, GunPodsStartFromTheirRecordAndReleaseEnemiesWhenTheBodyAsks) {
    // Pod records: list, offsets, the enemy's parameter.
    for (uint32_t n = 0; n < 3; n++) {
        hm.poke_rom32(PODS + 12 * n, n == 2 ? LIST_TIMED : LIST_HOLD);
        hm.poke_rom16(PODS + 12 * n + 4, uint16_t(-20 - n));
        hm.poke_rom16(PODS + 12 * n + 6, uint16_t(30 + n));
        hm.poke_rom32(PODS + 12 * n + 8, 0xC0DE0000 + n);
    }
    put_obj(hm, 3, 0, GameObj{}.handler(TWO_FORM_PART_POD).parent(BODY).param(0x00010002).flip(3).zoom_y(9));
    ASSERT_TRUE(run_obj(TWO_FORM_PART_POD, Q).done());
    GameObj p = obj(Q);
    EXPECT_EQ(p.handler(), TWO_FORM_PARTS_STATE_POD);
    EXPECT_EQ(p.get<uint8_t>(34), 2);
    EXPECT_EQ(p.rel_x(), -22);
    EXPECT_EQ(p.rel_y(), 32);
    EXPECT_EQ(p.frame(), F2);
    EXPECT_EQ(p.get<uint16_t>(28), 0);
    EXPECT_EQ(p.get<uint16_t>(30), 0);
    EXPECT_EQ(p.get<uint16_t>(32), uint16_t(unset_byte(32) << 8 | unset_byte(33))) << "past the two words";

    for (const uint8_t fire : {0x00, 0x80}) {
        SCOPED_TRACE(int(fire));
        hm.put8(SB_TF_FIRE_WORD, fire);
        hm.put16(Q + 62, 1);
        hm.put32(Q + 58, LIST_TIMED + 8);
        const RowResult r = run_obj(TWO_FORM_PARTS_STATE_POD, Q);
        ASSERT_TRUE(r.done());
        p = obj(Q);
        EXPECT_EQ(p.world_x() >> 16, 78);
        EXPECT_EQ(p.world_y() >> 16, 82);
        EXPECT_EQ(p.colour(), 0x1E);
        EXPECT_EQ(targets() + hazards(), 0u);
        const std::vector<uint32_t> enemies = live(9, 2, 0x17D66E);
        ASSERT_EQ(enemies.size(), fire ? 1u : 0u);
        if (fire) {
            EXPECT_EQ(obj(enemies[0]).param(), 0xC0DE0002);
            EXPECT_EQ(p.anim_list(), LIST_TIMED + 2) << "its list restarted";
            obj_set_free(hm, 9, 0, true);
        }
    }
    // The enemies go to groups 9 and 10 only: with 9 full to 10, with both full nowhere.
    fill_group(9);
    hm.put16(Q + 62, 1);
    hm.put32(Q + 58, LIST_TIMED + 8);
    ASSERT_TRUE(run_obj(TWO_FORM_PARTS_STATE_POD, Q).done());
    EXPECT_EQ(live(10, 1, 0x17D66E).size(), 1u);
    fill_group(10);
    ASSERT_TRUE(run_obj(TWO_FORM_PARTS_STATE_POD, Q).done());
    EXPECT_TRUE(live(11, 1, 0x17D66E).empty());
    block().phase(-1).place(hm);
    ASSERT_TRUE(run_obj(TWO_FORM_PARTS_STATE_POD, Q).done());
    EXPECT_TRUE(obj_is_free(hm, 3, 0));

    // A list the engine has no form of declines the start, the release (its
    // enemy with it) and, through the pod's own type, the step.
    reset_pool();
    body();
    hm.poke_rom16(LIST_TIMED, 13);
    put_obj(hm, 3, 0, GameObj{}.handler(TWO_FORM_PART_POD).parent(BODY).param(0x00010002));
    EXPECT_TRUE(declined_clean(run_obj(TWO_FORM_PART_POD, Q)));
    GameObj pod = GameObj{}.handler(TWO_FORM_PARTS_STATE_POD).parent(BODY).param(0x00010002).frame(F2);
    pod.anim_list(LIST_TIMED + 8).anim_timer(1).anim_type(0).put<uint8_t>(34, 2);
    put_obj(hm, 3, 0, pod);
    hm.put8(SB_TF_FIRE_WORD, 0x80);
    EXPECT_TRUE(declined_clean(run_obj(TWO_FORM_PARTS_STATE_POD, Q)));
    hm.poke_rom16(LIST_TIMED, 0);
    hm.put8(SB_TF_FIRE_WORD, 0);
    hm.put16(Q + 64, 13);
    EXPECT_TRUE(declined_clean(run_obj(TWO_FORM_PARTS_STATE_POD, Q)));
}

}  // namespace
