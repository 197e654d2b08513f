// The posing boss's gun, weapon body and weak point through their
// register-form rows: the pose each shows, the gun's missile volley, what
// the weapon body throws and its pull on the players, and the weak point's
// damage relay with its hit sparks.
#include <functional>
#include <string>
#include <vector>

#include "game/bosses/hand_coded_1/fn_11FB0A.h"
#include "game/bosses/hand_coded_1/fn_12001C.h"
#include "game/bosses/hand_coded_1/homing_weapons.h"
#include "game/core/boss_blocks.h"
#include "game/core/sounds.h"
#include "game/objects/obj_13E4EE.h"
#include "game/objects/objects_rom.h"
#include "tests/game/bosses/boss_fixture.h"
#include "tests/game/objects/group_rows.h"

namespace {

using namespace tq_test;

constexpr uint32_t GUN = 0x11FB0A, WEAPON_BODY = 0x11FBEC, WEAK_POINT = 0x11FEDE;
constexpr uint32_t ROCK = 0x120A9C;

TEST(PosingBossRows, ThreePartRowsOfSubsystemTen) {
    EXPECT_TRUE(rts_group_in_program_table(tq_rows_fn_11FB0A, 10, true));
    std::vector<uint32_t> addrs;
    for (size_t i = 0; i < tq_rows_fn_11FB0A.row_count; i++) {
        addrs.push_back(tq_rows_fn_11FB0A.rows[i].addr);
        EXPECT_EQ(std::string(tq_rows_fn_11FB0A.rows[i].desc), "Fn " + hex(addrs.back()) + " auto");
    }
    EXPECT_EQ(addrs, (std::vector<uint32_t>{GUN, WEAPON_BODY, WEAK_POINT}));
}

// Frames: grids of `h` rows and two columns.
constexpr uint32_t FRAMES = 0x1E4000;
constexpr uint32_t frame_at(uint32_t i) { return FRAMES + 0x40 * i; }
constexpr uint16_t frame_height(uint32_t i) { return uint16_t(1 + i % 3); }

// The gun's pose table: a record {frame, box} per pose.
constexpr uint32_t GUN_POSES = 0x1D8000, GUN_RECS = 0x1D8100;

// The part record of the weapon body and the weak point: fixed poses 1-4,
// then the attack animation whose first entry's pointer is the rest pose.
constexpr uint32_t REC = 0x1D9000, POSE_RECS = 0x1DA000;
enum : uint32_t { REST = 0, FIX1 = 1, ATK1 = 5, ATK2 = 6, ATK3 = 7, MISREAD = 8 };
// Stepping over a hold reads a long two bytes off: the low word of the
// entry before's pointer, then the hold's count 0. The first attack record
// lies where that long names another record of the fixture's.
constexpr uint32_t pose_rec(uint32_t i) {
    return i == ATK1 ? 0x1C0018 : i == MISREAD ? 0x180000 : POSE_RECS + 0x10 * i;
}
// Pose record i: offset (3 + i, -5 - i), frame i, box (-2 - i, -4, 9 + i, 11 + 2i).
struct PoseRec {
    int8_t x, y, left, top, right, bottom;
};
constexpr PoseRec pose_of(uint32_t i) {
    const int8_t n = int8_t(i);
    return {int8_t(3 + n), int8_t(-5 - n), int8_t(-2 - n), -4, int8_t(9 + n), int8_t(11 + 2 * n)};
}

class PoseParts : public BossTest {
protected:
    static constexpr uint32_t P = obj_addr(4, 2);
    PoseParts() {
        put_sound_commands(hm, {SOUND_EXPLOSION, SOUND_DROP, SOUND_EXPLOSION + SOUND_ALT_SHIFT,
                                SOUND_DROP + SOUND_ALT_SHIFT});
        hm.put16(RAM_RANK_WORD, 128);
        for (uint32_t i = 0; i < 9; i++) put_grid_frame(hm, frame_at(i), frame_height(i), 2, uint16_t(0x600 + 0x10 * i));
        put_grid_frame(hm, ROM_FRAME_BLANK, 2, 2, 0x6F0);
        for (uint32_t i = 0; i < 5; i++) {
            hm.poke_rom32(GUN_POSES + 4 * i, GUN_RECS + 8 * i);
            hm.poke_rom32(GUN_RECS + 8 * i, frame_at(i));
            hm.poke_rom_bytes(GUN_RECS + 8 * i + 4, {uint8_t(-1 - int(i)), uint8_t(-2 - int(i)), uint8_t(10 + i), uint8_t(12 + i)});
        }
        rom_longs(hm, POSING_ROM_MISSILE_ARGS, 8, [](uint32_t i) { return 0xA0000000 + i; });
        for (uint32_t i = 0; i <= MISREAD; i++) {
            const PoseRec p = pose_of(i);
            hm.poke_rom_bytes(pose_rec(i), {uint8_t(p.x), uint8_t(p.y)});
            hm.poke_rom32(pose_rec(i) + 2, frame_at(i));
            hm.poke_rom_bytes(pose_rec(i) + 6, {uint8_t(p.left), uint8_t(p.top), uint8_t(p.right), uint8_t(p.bottom)});
        }
        for (uint32_t n = 1; n <= 4; n++) hm.poke_rom32(REC + 4 * (n - 1), pose_rec(n));
        put_anim_list(hm, REC + 16, {{2, pose_rec(REST)}, {2, pose_rec(ATK1)}, {0, pose_rec(ATK2)}, {2, pose_rec(ATK3)}, {-1, 0}});
        put_obj(hm, 3, 0, GameObj{}.handler(0x123FCA).colour(0x1C));
        hm.put8(HEAD + 89, 0);  // the head has not ended its parts
        players_in_play({PLAYER_RECS[0], PLAYER_RECS[1]});
    }
    native_regs_t in = entry_regs();
    RowResult run(uint32_t row, native_regs_t* want = nullptr) {
        stale_state(P);
        return run_reg_row(row, P, in, want);
    }
    void part(uint32_t state, GameObj o) { put_obj(hm, 4, 2, o.handler(state).parent(HEAD)); }
    // A part as its start leaves it: flip, colour and zoom words, +34, +52, the animation
    // words, the offset and the extra draw offset cleared.
    static GameObj started() {
        return GameObj{}.flip(0).colour(0).zoom_y(0).zoom_x(0).player_index(0).coll_flags(0).hit_by(0).anim_list(0)
            .anim_timer(0).move_rem_x(0).move_rem_y(0);
    }
    void expect_pose(uint32_t i) const {
        const PoseRec p = pose_of(i);
        const GameObj g = obj(P);
        EXPECT_EQ(int16_t(hm.ram16(P + 80)), p.x);
        EXPECT_EQ(int16_t(hm.ram16(P + 82)), p.y);
        EXPECT_EQ(g.frame(), frame_at(i));
        EXPECT_EQ(g.box_left(), p.left);
        EXPECT_EQ(g.box_top(), p.top);
        EXPECT_EQ(g.box_right(), p.right);
        EXPECT_EQ(g.box_bottom(), p.bottom);
    }
};

// ---- gun ----------------------------------------------------------------------------------------------

// The pose's box is taken before the gun is listed: with no box yet it is
// listed in that frame.
TEST_F(PoseParts, TheGunTakesItsFrameAndBoxFromThePose) {
    for (uint8_t pose : {0, 3}) {
        SCOPED_TRACE(int(pose));
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        // A hit this frame: the flash comes before the head's colour is taken.
        part(GUN, started().param(GUN_POSES).colour(5).base_colour(7).move_count(10).hit_by(1));
        hm.put32(P + 44, 0);  // no box: left and right 0
        hm.put16(P + 82, 20);
        hm.put8(RAM_PIECES_POSE, pose);
        native_regs_t want;
        const RowResult r = run(GUN, &want);
        ASSERT_TRUE(r.done());
        const GameObj g = obj(P);
        EXPECT_EQ(g.frame(), frame_at(pose));
        EXPECT_EQ(g.box_left(), -1 - pose);
        EXPECT_EQ(g.box_top(), -2 - pose);
        EXPECT_EQ(g.box_right(), 10 + pose);
        EXPECT_EQ(g.box_bottom(), 12 + pose);
        EXPECT_EQ(g.colour(), 0x1C) << "the head's colour";
        EXPECT_EQ(g.pixel_x(), 130);
        EXPECT_EQ(g.pixel_y(), 120);
        EXPECT_EQ(coll_list(hm, COLL_TARGETS), std::vector<uint32_t>{P});
        EXPECT_FALSE(tiles_from(SPRITE_FIRST).empty());
        grid_draw_regs(hm, &want, frame_height(pose));
        EXPECT_TRUE(same_regs(r.regs, want));
        EXPECT_EQ(g.handler(), GUN);
        put_coll_list(hm, COLL_TARGETS, {});
        put_coll_list(hm, COLL_HAZARDS, {});
    }
    end_parts();
    ASSERT_TRUE(run(GUN).done());
    EXPECT_TRUE(obj_is_free(hm, 4, 2));
}

// At rank 128 a missile every 10 frames, the eight arguments in turn.
TEST_F(PoseParts, TheGunFiresAMissileVolleyWhileCmd0Bit4IsSet) {
    part(GUN, started().param(GUN_POSES).move_count(400));
    block().cmd0(0x10).write(hm);
    std::vector<uint32_t> args;
    for (uint16_t f = 0; f < 90; f++) {
        hm.put16(RAM_GAME_FRAME, uint16_t(1000 + f));
        native_regs_t want;
        const RowResult r = run(GUN, &want);
        ASSERT_TRUE(r.done());
        const uint16_t frame = uint16_t(1000 + f);
        want.d[0] = uint32_t(frame / 10) << 16 | frame % 10;
        EXPECT_TRUE(same_regs(r.regs, want)) << f;
    }
    for (uint32_t m : live(9, 2, HOMING_STATE_MISSILE)) args.push_back(obj(m).param());
    EXPECT_EQ(args, (std::vector<uint32_t>{0xA0000004, 0xA0000005, 0xA0000006, 0xA0000007, 0xA0000000, 0xA0000001,
                                           0xA0000002, 0xA0000003, 0xA0000004}));

    struct Case {
        int16_t rank;
        uint16_t frame;
        uint8_t cmd0;
        bool fires;
        uint32_t arg;
    } cases[] = {{384, 13, 0x10, true, 0xA0000005}, {300, 9, 0x10, true, 0xA0000003}, {300, 10, 0x10, false, 0},
                 {128, 20, 0x00, false, 0},
                 // The frame word and 384 - rank are unsigned: 32770 is 10 x 3277; past rank 384 the period is 2559.
                 {128, 0x8002, 0x10, true, 0xA0000005}, {400, 2559, 0x10, true, 0xA0000001}};
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.rank) + " " + std::to_string(k.frame));
        pool_all_free(hm);
        put_obj(hm, 3, 0, GameObj{}.handler(0x123FCA));
        hm.put8(HEAD + 89, 0);
        part(GUN, started().param(GUN_POSES).move_count(400));
        block().cmd0(k.cmd0).write(hm);
        hm.put16(RAM_RANK_WORD, uint16_t(k.rank));
        hm.put16(RAM_GAME_FRAME, k.frame);
        ASSERT_TRUE(run(GUN).done());
        const std::vector<uint32_t> shot = live(9, 2, HOMING_STATE_MISSILE);
        ASSERT_EQ(shot.size(), k.fires ? 1u : 0u);
        if (k.fires) {
            EXPECT_EQ(obj(shot[0]).param(), k.arg);
        }
    }
}

// ---- pose selection, through the weak point -----------------------------------------------------------------

TEST_F(PoseParts, APoseIsTheFixedOneTheRestOrTheAttackAnimationsEntry) {
    struct Case {
        const char* name;
        uint8_t pose, cmd0;
        uint16_t cursor, shown;
        uint32_t showing;   // pose record index
        bool shown_pose;    // +52 0xFF after the selection
        uint8_t cmd0_after;
        uint16_t cursor_after;
    } cases[] = {
        {"fixed pose 3", 3, 0xA0, 6, 1, 3, true, 0xA0, 6},
        {"rest held", 0, 0x20, 6, 1, REST, true, 0x20, 6},
        {"rest held before the attack", 0, 0xA0, 6, 1, REST, true, 0xA0, 6},
        {"rest", 0, 0x00, 6, 1, REST, false, 0x00, 0},
        {"attack entry", 0, 0x80, 6, 0, ATK1, true, 0x80, 6},
        {"attack hold shows the entry before", 0, 0x80, 6, 2, ATK1, true, 0x80, 12},
        {"attack waiting on its hold", 0, 0x80, 12, 0, ATK1, true, 0x80, 12},
        {"attack hold stepped over", 0, 0xC0, 6, 2, MISREAD, true, 0xC0, 14},
        {"attack end", 0, 0xC1, 18, 2, ATK3, true, 0x01, 24},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        put_coll_list(hm, COLL_TARGETS, {});
        part(WEAK_POINT, started().param(REC).colour(0x33).base_colour(0x0A));
        hm.put16(P + 58, k.cursor);
        hm.put16(P + 62, k.shown);
        hm.put8(RAM_PIECES_POSE, k.pose);
        block().cmd0(k.cmd0).write(hm);
        native_regs_t want;
        const RowResult r = run(WEAK_POINT, &want);
        ASSERT_TRUE(r.done());
        const uint32_t record = pose_rec(k.showing);
        expect_pose(k.showing);
        EXPECT_EQ(hm.ram16(P + 58), k.cursor_after);
        if (!k.shown_pose) {
            EXPECT_EQ(hm.ram16(P + 62), 0) << "the rest pose clears the frame count as well";
        }
        EXPECT_EQ(block().cmd0(), k.cmd0_after);
        // The weak point flips the mark: a shown pose joins the lists.
        const GameObj g = obj(P);
        EXPECT_EQ(g.coll_flags(), k.shown_pose ? 0x10 : 0xFF);
        EXPECT_EQ(g.colour(), k.shown_pose ? 0x0A : 0x00);
        EXPECT_EQ(coll_list(hm, COLL_TARGETS).size(), k.shown_pose ? 1u : 0u);
        // D0: the pose's bottom word as the loader leaves it, then the y word.
        want.d[0] = (uint32_t(int32_t(pose_of(k.showing).bottom)) & 0xFFFF0000) | uint16_t(g.pixel_y());
        want.d[1] = 2;
        want.a[1] = k.shown_pose ? hm.ram32(COLL_HAZARDS.end_ptr) : record + 10;
        EXPECT_TRUE(same_regs(r.regs, want));
        EXPECT_EQ(g.handler(), WEAK_POINT);
    }
}

TEST_F(PoseParts, TheWeakPointSitsAtTheAnchorPlusThePoseOffsetUndrawn) {
    part(WEAK_POINT, started().param(REC));
    hm.put8(RAM_PIECES_POSE, 2);
    ASSERT_TRUE(run(WEAK_POINT).done());
    EXPECT_EQ(obj(P).pixel_x(), 120 + pose_of(2).x);
    EXPECT_EQ(obj(P).pixel_y(), 100 + pose_of(2).y);
    EXPECT_EQ(hm.ram32(RAM_SPRITE_PTR), SPRITE_FIRST);
    block().no_hit(0xFF).write(hm);
    put_coll_list(hm, COLL_TARGETS, {});
    part(WEAK_POINT, started().param(REC).coll_flags(0));
    ASSERT_TRUE(run(WEAK_POINT).done());
    EXPECT_TRUE(coll_list(hm, COLL_TARGETS).empty());
    EXPECT_EQ(obj(P).coll_flags(), 0x10);
    // Nor does a pose whose box has no left and right edge join.
    block().no_hit(0).write(hm);
    hm.poke_rom_bytes(pose_rec(2) + 6, {0});
    hm.poke_rom_bytes(pose_rec(2) + 8, {0});
    part(WEAK_POINT, started().param(REC).coll_flags(0));
    ASSERT_TRUE(run(WEAK_POINT).done());
    EXPECT_TRUE(coll_list(hm, COLL_TARGETS).empty());
    EXPECT_EQ(obj(P).coll_flags(), 0x10);
    end_parts();
    ASSERT_TRUE(run(WEAK_POINT).done());
    EXPECT_TRUE(obj_is_free(hm, 4, 2));
}

// ---- weak point relay and sparks --------------------------------------------------------------------------

TEST_F(PoseParts, TheWeakPointPassesDamageByTheHittersClassAndPaysForTheKill) {
    hm.put8(HEAD + 53, 0);  // the hit is ORed into the head's
    const uint32_t shot = obj_addr(10, 3);
    struct Case {
        uint8_t kind;
        int32_t hp, damage, hp_after;
        bool paid;
    } cases[] = {
        {0, fix(100), -0x50000, fix(95), false},        {4, fix(100), -0x50000, fix(95), false},
        {1, fix(100), -0x50000, fix(100) - 0x14000, false}, {5, fix(100), -0x50000, fix(100) - 0x14000, false},
        {2, fix(100), -0x50000, fix(100) - 0xA000, false},  {3, fix(100), -0x50000, fix(100) - 0xA000, false},
        {0, fix(5), -0x50000, 0, true},                 {1, fix(1), -0x50000, fix(1) - 0x14000, true},
        {0, 0, -0x50000, 0, false},                     {0, fix(100), 0, fix(100), false},
        // Below 0 the boss takes no more; a fraction above 0 still does.
        {0, -fix(3), -0x50000, -fix(3), false},         {0, 0x8000, -0x50000, 0x8000 - 0x50000, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.kind) + " " + hex(uint32_t(k.hp)));
        put_obj(hm, 10, 3, GameObj{}.parent(PLAYER_RECS[1]).player_index(k.kind).pixel_x(150).pixel_y(90));
        part(WEAK_POINT, started().param(REC).hp(k.damage).hit_by(1).hit_partner(shot).pixel_x(150).pixel_y(90)
                             .coll_flags(0x02));
        block().hp(k.hp).write(hm);
        const uint32_t score = PlayerRec::at(hm, PLAYER_RECS[1]).score();
        ASSERT_TRUE(run(WEAK_POINT).done());
        EXPECT_EQ(block().hp(), k.hp_after);
        EXPECT_EQ(obj(P).hp(), k.hp > 0 ? 0 : k.damage);
        EXPECT_EQ(PlayerRec::at(hm, PLAYER_RECS[1]).score(), score + (k.paid ? 100000u : 0u));
        EXPECT_EQ(obj(P).hit_by(), 0);
        EXPECT_EQ(obj(HEAD).hit_by(), 1) << "the hit is passed to the head";
        hm.put8(HEAD + 53, 0);
    }
}

// A spark goes to the middle of where the two boxes overlap, or, for a
// hitter of kind 6 or a ship's touch, to a random point of the weak point's box.
TEST_F(PoseParts, TheWeakPointsSparkMarksTheOverlapOrARandomPointOfItsBox) {
    const uint32_t shot = obj_addr(10, 3);
    struct Case {
        const char* name;
        uint8_t kind, hit_by;
        int16_t box_top, box_bottom;
        bool random;
        int16_t hl = -3, hr = 5, ht = -8, hb = 4;  // the hitter's box
    } cases[] = {
        {"overlap", 0, 1, -4, 11, false},
        {"overlap inside the hitter's box", 0, 1, -4, 11, false, -20, 30, -20, 30},
        {"kind 6", 6, 1, -4, 11, true},
        {"a ship", 0, 2, -4, 11, true},
        {"a flat box", 6, 1, 5, 5, true},
        // Kind 6 is the hitter's whole byte, bit 2 kept; the hit byte is 2 exactly.
        {"kind 2", 2, 1, -4, 11, false},
        {"hit byte 3", 0, 3, -4, 11, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        for (uint32_t i = 0; i < 8; i++) hm.put32(RAM_HAND_BOSS.spark_slot + 4 * i, 0);
        hm.put16(RAM_GAME_FRAME, 500);
        block().spark_frame(400).hp(fix(100)).write(hm);
        // The hitter's box: x 140 + (-3..5), y 95 + (-8..4).
        put_obj(hm, 10, 3, GameObj{}.parent(PLAYER_RECS[1]).player_index(k.kind).pixel_x(140).pixel_y(95)
                               .box_left(k.hl).box_right(k.hr).box_top(k.ht).box_bottom(k.hb));
        // The weak point last frame at (130, 90), box x -2..9, y top..bottom.
        part(WEAK_POINT, started().param(REC).hit_by(k.hit_by).hit_partner(shot).pixel_x(130).pixel_y(90)
                             .box_left(-2).box_right(9).box_top(k.box_top).box_bottom(k.box_bottom));
        const uint32_t seed = 0x0F1E2D3C;
        hm.put32(RAM_RNG_SEED, seed);
        ASSERT_TRUE(run(WEAK_POINT).done());
        int16_t x = 0, y = 0;
        if (k.random) {
            const std::vector<uint32_t> d = draws(seed, 2);
            const uint16_t ry = uint16_t(d[0]), rx = uint16_t(d[1]);
            const uint16_t span_y = uint16_t(k.box_bottom - k.box_top);
            y = int16_t(90 + k.box_top + (span_y ? ry % span_y : ry));
            x = int16_t(130 - 2 + rx % 11);
        } else {
            // The larger left and top edges, the smaller right and bottom ones, of either box.
            x = int16_t((std::max(128, 140 + k.hl) + std::min(140 + k.hr, 139)) >> 1);
            y = int16_t((std::max(90 + k.box_top, 95 + k.ht) + std::min(95 + k.hb, 90 + k.box_bottom)) >> 1);
        }
        EXPECT_EQ(block().spark_slot(0), spark(x - 120, y - 100)) << x << "," << y;
        EXPECT_EQ(block().spark_slot(1), 0u);
    }
}

// ---- weapon body ----------------------------------------------------------------------------------------

TEST_F(PoseParts, TheWeaponBodyCanBeHitOnlyInItsRestPose) {
    struct Case {
        uint8_t pose, no_hit;
        bool joins;
        uint8_t colour, flags;
        int32_t hp = fix(50);
    } cases[] = {{0, 0, true, 0x0A, 0x10}, {0, 0xFF, false, 0x0A, 0x10}, {2, 0, false, 0x1C, 0xFF},
                 {0, 0, true, 0x0A, 0x10, 0x8000}};  // half a point left is still alive
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.pose) + " " + std::to_string(k.no_hit));
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        put_coll_list(hm, COLL_TARGETS, {});
        part(WEAPON_BODY, started().param(REC).hp(k.hp).colour(0x44).base_colour(0x0A));
        hm.put8(RAM_PIECES_POSE, k.pose);
        block().no_hit(k.no_hit).write(hm);
        native_regs_t want;
        const RowResult r = run(WEAPON_BODY, &want);
        ASSERT_TRUE(r.done());
        const GameObj g = obj(P);
        EXPECT_EQ(g.coll_flags(), k.flags);
        EXPECT_EQ(g.colour(), k.colour);
        EXPECT_EQ(coll_list(hm, COLL_TARGETS).size(), k.joins ? 1u : 0u);
        expect_pose(k.pose);
        EXPECT_EQ(g.pixel_x(), 120 + pose_of(k.pose).x);
        grid_draw_regs(hm, &want, frame_height(k.pose));
        EXPECT_TRUE(same_regs(r.regs, want));
        EXPECT_EQ(g.handler(), WEAPON_BODY);
    }
    // A rest pose whose box has no left and right edge keeps it out of the lists.
    hm.poke_rom_bytes(pose_rec(REST) + 6, {0});
    hm.poke_rom_bytes(pose_rec(REST) + 8, {0});
    put_coll_list(hm, COLL_TARGETS, {});
    part(WEAPON_BODY, started().param(REC).hp(fix(50)));
    hm.put8(RAM_PIECES_POSE, 0);
    block().no_hit(0).write(hm);
    ASSERT_TRUE(run(WEAPON_BODY).done());
    EXPECT_TRUE(coll_list(hm, COLL_TARGETS).empty());
    EXPECT_EQ(obj(P).coll_flags(), 0x10);
    // The end of the boss's parts frees it.
    end_parts();
    ASSERT_TRUE(run(WEAPON_BODY).done());
    EXPECT_TRUE(obj_is_free(hm, 4, 2));
}

TEST_F(PoseParts, TheDestroyedWeaponBodyPaysOnceAndKeepsItsDestroyedFrame) {
    // In its rest pose, with the boss open to hits: destroyed, it joins no list.
    part(WEAPON_BODY, started().param(REC).hp(0).hit_by(2).hit_partner(PLAYER_RECS[0]).colour(0x44).base_colour(0x0A));
    block().cmd0(0x40).no_hit(0).write(hm);  // bit 6 beside the one the kill sets
    hm.put32(RAM_RANK_AUX, 500);
    const uint32_t score = PlayerRec::at(hm, PLAYER_RECS[0]).score();
    RowResult r = run(WEAPON_BODY);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(played(r), std::vector<uint8_t>{SOUND_EXPLOSION});
    const std::vector<uint32_t> debris = live(5, 2, OBJ_STATE_FRAGMENT);
    ASSERT_EQ(debris.size(), 1u);
    EXPECT_EQ(obj(debris[0]).param(), uint32_t(2 << 19 | 2 << 27 | 3));
    EXPECT_EQ(obj(P).frame(), ROM_FRAME_BLANK);
    EXPECT_EQ(obj(P).player_index(), 0xFF);
    EXPECT_EQ(block().cmd0(), 0x60);
    EXPECT_EQ(PlayerRec::at(hm, PLAYER_RECS[0]).score(), score + 30000);
    EXPECT_EQ(hm.ram32(RAM_RANK_AUX), 500u + 76895);
    EXPECT_TRUE(coll_list(hm, COLL_TARGETS).empty());
    EXPECT_TRUE(coll_list(hm, COLL_HAZARDS).empty());
    EXPECT_EQ(obj(P).colour(), 0x44) << "neither flashed nor given the head's colour";

    // Paid, it goes on drawing its destroyed frame and throwing what the bits ask for.
    block().cmd1(0x40).write(hm);
    hm.put16(RAM_GAME_FRAME, 8);
    hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
    r = run(WEAPON_BODY);
    ASSERT_TRUE(r.done());
    EXPECT_TRUE(r.sound_msgs.empty());
    EXPECT_EQ(live(5, 2, OBJ_STATE_FRAGMENT).size(), 1u);
    EXPECT_EQ(PlayerRec::at(hm, PLAYER_RECS[0]).score(), score + 30000);
    EXPECT_EQ(obj(P).frame(), ROM_FRAME_BLANK);
    ASSERT_FALSE(tiles_from(SPRITE_FIRST).empty());
    EXPECT_EQ(tiles_from(SPRITE_FIRST).front(), 0x6F0);
    EXPECT_EQ(live(5, 2, POSING_HOMING_POD).size(), 1u);
    EXPECT_TRUE(coll_list(hm, COLL_TARGETS).empty());

    // With the other set the breaking sound is its own.
    part(WEAPON_BODY, started().param(REC).hp(0).hit_by(2).hit_partner(PLAYER_RECS[0]));
    hm.put8(RAM_SND_ALT, 1);
    EXPECT_EQ(played(run(WEAPON_BODY)), std::vector<uint8_t>{SOUND_EXPLOSION + SOUND_ALT_SHIFT});
    hm.put8(RAM_SND_ALT, 0);

    // A destroyed frame the sprite list cannot take declines before the sound.
    put_grid_frame(hm, ROM_FRAME_BLANK, 0, 2, 0x6F0);
    part(WEAPON_BODY, started().param(REC).hp(-fix(1)).hit_by(2).hit_partner(PLAYER_RECS[0]));
    EXPECT_TRUE(declined_clean(run(WEAPON_BODY)));
}

// Every bit at once, on a frame where every period at rank 128 is due: the
// draws go to the pod, the rock, the two players' pulls, the drone and the
// grenade in that order, each with the bit above its mask set. The throws'
// sounds come from the other set.
TEST_F(PoseParts, TheWeaponBodyThrowsWhatTheBitsAskForAndPullsThePlayers) {
    part(WEAPON_BODY, started().param(REC).hp(fix(50)));
    hm.put8(RAM_PIECES_POSE, 1);
    block().cmd0(0x07).cmd1(0xE0).write(hm);
    hm.put16(RAM_GAME_FRAME, 8);
    put_player(hm, 0, PlayerRec{}.lives(2).x(fix(100)).y(fix(80)));
    put_player(hm, 1, PlayerRec{}.lives(2).x(fix(110)).y(fix(100)));
    const uint32_t seed = seed_where(6, [](const std::vector<uint32_t>& d) {
        return (d[0] & 0x40) && (d[1] & 0x20) && (d[2] & 8) && (d[3] & 8) && (d[4] & 0x8000) && (d[5] & 0x4000);
    });
    hm.put32(RAM_RNG_SEED, seed);
    hm.put8(RAM_SND_ALT, 1);
    const RowResult r = run(WEAPON_BODY);
    ASSERT_TRUE(r.done());
    const std::vector<uint32_t> d = draws(seed, 6);
    const auto one = [&](uint32_t group, uint32_t state) {
        const std::vector<uint32_t> got = live(group, 2, state);
        EXPECT_EQ(got.size(), 1u) << hex(state);
        return got.empty() ? 0u : obj(got[0]).param();
    };
    EXPECT_EQ(one(5, POSING_HOMING_POD), ((d[0] & 63) << 8) + 0x10106000);
    EXPECT_EQ(one(9, ROCK), ((d[1] & 31) << 8) + 0x1810A000);
    EXPECT_EQ(one(3, POSING_CHARGE_PARTICLE), 0u);
    EXPECT_EQ(one(5, POSING_DRONE), (((d[4] >> 8) & 127) << 8) + 0x0E105000);
    EXPECT_EQ(one(5, POSING_GRENADE), (((d[5] >> 8) & 63) << 8) + 0x10148800);
    EXPECT_EQ(played(r), (std::vector<uint8_t>{SOUND_DROP + SOUND_ALT_SHIFT, SOUND_DROP + SOUND_ALT_SHIFT}));
    EXPECT_EQ(block().cmd1(), 0xC0) << "the drone bit is taken";
    // Each player drifts toward (body x + 8, body y + 12) = (132, 106).
    const int16_t bx = int16_t(120 + pose_of(1).x), by = int16_t(100 + pose_of(1).y);
    const int16_t to[2][2] = {{int16_t(bx + 8 - 100), int16_t(by - 80 + 12)}, {int16_t(bx + 8 - 110), int16_t(by - 100 + 12)}};
    for (uint32_t n = 0; n < 2; n++) {
        SCOPED_TRACE(n);
        const uint8_t e = angle_of(uint32_t(to[n][0]), uint32_t(to[n][1]));
        const int32_t g = int32_t(d[2 + n] & 7) + 6;
        const PlayerRec p = PlayerRec::at(hm, PLAYER_RECS[n]);
        EXPECT_EQ(p.x(), fix(n ? 110 : 100) + g * sin_entry(e + 64u));
        EXPECT_EQ(p.y(), fix(n ? 100 : 80) + g * sin_entry(e));
    }
}

// Each spawn of the gun and the weapon body in its own groups, from a part
// in group 1 clear of them.
TEST_F(PoseParts, EverySpawnTakesItsOwnGroups) {
    const uint32_t q = obj_addr(1, 2);
    const auto row = [&](uint32_t state, GameObj o, uint8_t cmd0, uint8_t cmd1) {
        return [this, q, state, o, cmd0, cmd1]() mutable {
            put_obj(hm, 1, 2, o.handler(state).parent(HEAD));
            hm.put8(RAM_PIECES_POSE, 1);
            block().cmd0(cmd0).cmd1(cmd1).write(hm);
            hm.put16(RAM_GAME_FRAME, 0);
            ASSERT_TRUE(run_reg_row(state, q, in).done());
        };
    };
    struct Case {
        const char* what;
        uint32_t first, count, handler;
        std::function<void()> run;
    } cases[] = {
        {"gun's missile", 9, 2, HOMING_STATE_MISSILE, row(GUN, started().param(GUN_POSES).move_count(400), 0x10, 0)},
        {"gun's missile at rank 384", 9, 2, HOMING_STATE_MISSILE, [&] {
             hm.put16(RAM_RANK_WORD, 384);  // a period of 0: the frame picks the argument
             row(GUN, started().param(GUN_POSES).move_count(400), 0x10, 0)();
             hm.put16(RAM_RANK_WORD, 128);
         }},
        {"destroyed body's debris", 5, 2, OBJ_STATE_FRAGMENT, row(WEAPON_BODY, started().param(REC).hp(0), 0, 0)},
        {"pod", 5, 2, POSING_HOMING_POD, row(WEAPON_BODY, started().param(REC).hp(fix(50)), 0, 0x40)},
        {"rock", 9, 2, ROCK, row(WEAPON_BODY, started().param(REC).hp(fix(50)), 0x01, 0)},
        {"charge particle", 3, 2, POSING_CHARGE_PARTICLE, row(WEAPON_BODY, started().param(REC).hp(fix(50)), 0x02, 0)},
        {"drone", 5, 2, POSING_DRONE, row(WEAPON_BODY, started().param(REC).hp(fix(50)), 0, 0x20)},
        {"grenade", 5, 2, POSING_GRENADE, row(WEAPON_BODY, started().param(REC).hp(fix(50)), 0, 0x80)},
    };
    for (const Case& k : cases)
        EXPECT_EQ(landings(k.first, k.count, k.handler, k.run), landing_groups(k.first, k.count)) << k.what;
}

TEST_F(PoseParts, TheWeaponBodysPeriodsAndTheStopsOfItsPull) {
    struct Case {
        const char* name;
        int16_t rank;
        uint16_t frame;
        uint8_t flags, bomb;
        size_t pods, rocks, grenades, particles;
        bool pulled;
    } cases[] = {
        {"off period", 128, 9, 0, 0, 0, 0, 0, 1, true},
        {"pods only", 128, 10, 0, 0, 0, 1, 1, 1, true},
        {"pods on their period, not its double", 128, 12, 0, 0, 1, 1, 1, 1, true},
        {"rank 384", 384, 9, 0, 0, 1, 1, 1, 1, true},
        // The frame word and 384 - rank are unsigned: pods every 3 frames at rank 130, every 1023 past 384.
        {"frame past 0x8000", 130, 0x8001, 0, 0, 1, 1, 1, 1, true},
        {"past rank 384", 400, 1023, 0, 0, 1, 0, 0, 1, true},
        {"vortex", 128, 8, 0, VORTEX_OPEN, 1, 1, 1, 1, false},
        {"shutdown", 128, 8, FLAG_BOSS_SHUTDOWN, 0, 1, 1, 1, 0, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        pool_all_free(hm);
        put_obj(hm, 3, 0, GameObj{}.handler(0x123FCA));
        hm.put8(HEAD + 89, 0);
        put_player(hm, 0, PlayerRec{}.lives(2).x(fix(100)).y(fix(80)));
        part(WEAPON_BODY, started().param(REC).hp(fix(50)));
        hm.put8(RAM_PIECES_POSE, 1);
        block().cmd0(0x07).cmd1(0xC0).write(hm);
        hm.put16(RAM_RANK_WORD, uint16_t(k.rank));
        hm.put16(RAM_GAME_FRAME, k.frame);
        hm.put8(RAM_GAME_FLAGS, k.flags);
        hm.put8(RAM_BOMB_STATE, k.bomb);
        ASSERT_TRUE(run(WEAPON_BODY).done());
        EXPECT_EQ(live(5, 2, POSING_HOMING_POD).size(), k.pods);
        EXPECT_EQ(live(9, 2, ROCK).size(), k.rocks);
        EXPECT_EQ(live(5, 2, POSING_GRENADE).size(), k.grenades);
        EXPECT_EQ(live(3, 2, POSING_CHARGE_PARTICLE).size(), k.particles);
        EXPECT_EQ(PlayerRec::at(hm, PLAYER_RECS[0]).x() != fix(100), k.pulled);
    }
    // The pull walks at most the two records of the list.
    players_in_play({PLAYER_RECS[0], PLAYER_RECS[1], PLAYER_RECS[0]});
    hm.put8(RAM_GAME_FLAGS, 0);
    hm.put8(RAM_BOMB_STATE, 0);
    part(WEAPON_BODY, started().param(REC).hp(0));
    EXPECT_TRUE(declined_clean(run(WEAPON_BODY)));
    block().cmd0(0x03).write(hm);
    EXPECT_TRUE(run(WEAPON_BODY).done()) << "without the pull the list is not read";
}

}  // namespace
