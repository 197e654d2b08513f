// The record builders: field offsets and views, the pool's free bits, player
// records, collision lists, task slots and the input ports.
#include "tests/support/game_records.h"

#include <gtest/gtest.h>

namespace {

using namespace tq_test;

TEST(GameRecords, ObjectFieldsSitAtTheirOffsetsBigEndian) {
    GameObj o;
    o.handler(0x0D0C7A).timer(0x1234).parent(0x41B190).x(0x00A08000).y(-0x10000).hp(0x00030000);
    o.box_left(-8).box_bottom(12).coll_flags(COLL_SHOTS_PASS).hit_partner(0x410060).fire_point(0x0D1000);
    EXPECT_EQ(o.b[0], 0x00);
    EXPECT_EQ(o.b[3], 0x7A);
    EXPECT_EQ(o.b[6], 0x12);
    EXPECT_EQ(o.flags(), 0x34) << "a word timer's low byte is the flags byte";
    EXPECT_EQ(o.b[20], 0x00);
    EXPECT_EQ(o.b[21], 0xA0);
    EXPECT_EQ(o.pixel_x(), 0xA0);
    EXPECT_EQ(o.rel_x(), -0x8000) << "the fraction word";
    EXPECT_EQ(o.pixel_y(), -1);
    EXPECT_EQ(o.b[37], 0x03);
    EXPECT_EQ(o.b[44], 0xFF);
    EXPECT_EQ(o.b[45], 0xF8);
    EXPECT_EQ(o.b[51], 12);
    EXPECT_EQ(o.b[52], 0x40);
    EXPECT_EQ(o.b[57], 0x60);
    EXPECT_EQ(o.b[106], 0x10);

    // Views of the same bytes.
    o.param(0xFE05107F);
    EXPECT_EQ(o.param_dx(), -2);
    EXPECT_EQ(o.param_dy(), 5);
    EXPECT_EQ(o.param_radius(), 0x10);
    EXPECT_EQ(o.param_angle(), 0x7F);
    o.target(0xFFF00020);
    EXPECT_EQ(o.target_x(), -16);
    EXPECT_EQ(o.target_y(), 32);
    EXPECT_EQ(o.behaviour_timer(), 0xFFF0) << "the common view at +76";
    o.pos_x(0x11223344);
    EXPECT_EQ(o.anim_list(), 0x11223344u);
    o.angle(0x4080);
    EXPECT_EQ(o.move_op(), 0x40);
    EXPECT_EQ(o.counter(), 0x80);
}

TEST(GameRecords, PutObjPlacesTheRecordAndClearsOnlyItsFreeBit) {
    HandMachine hm;
    pool_all_free(hm);
    EXPECT_EQ(obj_addr(11, 0), 0x4194E0u);
    EXPECT_EQ(obj_addr(11, 31) + OBJ_SIZE - 1, 0x41A25Fu);

    const uint32_t a = put_obj(hm, 2, 9, GameObj{}.handler(0x0CEE7C).hp(0x20000));
    EXPECT_EQ(a, 0x410060u + 3456 * 2 + 108 * 9);
    const GameObj back = GameObj::at(hm, a);
    EXPECT_EQ(back.group(), 2);
    EXPECT_EQ(back.slot(), 9);
    EXPECT_EQ(back.handler(), 0x0CEE7Cu);
    EXPECT_EQ(back.hp(), 0x20000);
    // Record 9 owns bit 7 - (9 mod 8) of byte 9 / 8 of its group's long.
    EXPECT_EQ(hm.ram8(OBJ_FREE_BITS + 4 * 2 + 1), 0xBF);
    EXPECT_EQ(hm.ram32(OBJ_FREE_BITS + 4 * 2), 0xFFBFFFFFu);
    EXPECT_FALSE(obj_is_free(hm, 2, 9));
    EXPECT_TRUE(obj_is_free(hm, 2, 8));
    EXPECT_TRUE(obj_is_free(hm, 3, 9));
    obj_set_free(hm, 2, 9, true);
    EXPECT_EQ(hm.ram32(OBJ_FREE_BITS + 4 * 2), 0xFFFFFFFFu);
}

TEST(GameRecords, PlayerRecordsShareTheObjectLayout) {
    HandMachine hm;
    PlayerRec p;
    p.x(0x00400000).attack(0x10000).score(123456).lives(-1).player_flags(PLAYER_HIDDEN);
    EXPECT_EQ(put_player(hm, 1, p), 0x41B21Au);
    EXPECT_EQ(hm.ram32(0x41B21A + 72), 123456u);
    EXPECT_EQ(hm.ram16(0x41B21A + 76), 0xFFFF);
    EXPECT_EQ(hm.ram8(0x41B21A + 101), PLAYER_HIDDEN);
    EXPECT_EQ(hm.ram16(0x41B21A + 20), 0x0040);
    EXPECT_EQ(PlayerRec::at(hm, PLAYER_RECS[1]).attack(), 0x10000);
    EXPECT_EQ(hm.ram8(PLAYER_RECS[0] + 72), 0) << "player 1's record untouched";
}

TEST(GameRecords, CollisionListsEndAtTheirEndPointers) {
    HandMachine hm;
    const std::vector<uint32_t> hazards = {obj_addr(5, 0), obj_addr(9, 3), PLAYER_RECS[0]};
    put_coll_list(hm, COLL_HAZARDS, hazards);
    EXPECT_EQ(hm.ram32(0x408906), 0x41ACE0u + 12);
    EXPECT_EQ(hm.ram32(0x41ACE4), obj_addr(9, 3));
    EXPECT_EQ(coll_list(hm, COLL_HAZARDS), hazards);
    put_coll_list(hm, COLL_SHOTS, {});
    EXPECT_EQ(hm.ram32(0x408902), 0x41ABE0u);
    EXPECT_TRUE(coll_list(hm, COLL_SHOTS).empty());
}

TEST(GameRecords, ATaskSlotHoldsItsContextOnItsOwnStack) {
    HandMachine hm;
    TaskSpec t;
    for (uint32_t i = 0; i < 8; i++) t.regs.d[i] = 0xD0000000 + i, t.regs.a[i] = 0xA0000000 + i;
    t.sr = 0x2004;
    t.pc = 0x010172;
    t.status = task_status(TASK_SLEEPING, 3, 5);
    put_task(hm, 0, TaskSpec{});
    const uint32_t ctx = put_task(hm, 3, t);
    EXPECT_EQ(ctx, task_stack_top(3) - 68);
    EXPECT_EQ(hm.rom[TASK_STACK_TOPS + 4 * 3 + 3], uint8_t(task_stack_top(3)));
    EXPECT_EQ(hm.ram32(TASK_CTX + 12), ctx);
    EXPECT_EQ(hm.ram32(ctx), 0xD0000000u) << "D0 at the lowest address";
    EXPECT_EQ(hm.ram32(ctx + 56), 0xA0000006u) << "A6 last";
    EXPECT_EQ(hm.ram16(ctx + 60), 0x2004);
    EXPECT_EQ(hm.ram32(ctx + 62), 0x010172u);
    EXPECT_EQ(hm.ram32(TASK_ACTIVE), 0x9u);
    EXPECT_EQ(hm.ram32(TASK_STATUS + 12), 0x80030005u);

    const TaskSpec back = task_context(hm, 3);
    EXPECT_EQ(back.regs.d[7], 0xD0000007u);
    EXPECT_EQ(back.regs.a[7], task_stack_top(3));
    EXPECT_EQ(back.pc, 0x010172u);
    EXPECT_EQ(back.status, t.status);
}

TEST(GameRecords, InputPortsReadAsTheGameSeesThem) {
    HandMachine hm;
    set_inputs(hm, 0xF2, 0xABCD, 0x1234);
    const IoImage io = io_image(hm);
    EXPECT_EQ(io[2], 0xAB);
    EXPECT_EQ(io[3], 0xCD);
    EXPECT_EQ(io[7], 0x34);
    EXPECT_EQ(io[0] & 0xF2, 0xF2);
    EXPECT_EQ(io[0] & 0x0C, 0x0C) << "bits 2 and 3 are tied high";
    EXPECT_EQ(io[1], io[0]);
    EXPECT_EQ(io[0x12], 0xFF);
}

}  // namespace
