// The three group spawners through their rows: all spawned in order with the
// parent's item drop on the last, or a failure at any position that takes back
// every object of the call; and the registers each copy leaves.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/objects/fn_0CEFF8.h"
#include "game/objects/obj_0CDDA6.h"
#include "tests/support/game_kit.h"
#include "tests/support/game_records.h"

namespace {

using namespace tq_test;

constexpr uint8_t PARENT_ITEM = 0x5A;

struct Spawner {
    uint32_t row;
    uint32_t first_group;
    bool d0_last;   // D0 from the last object (else the entry D0) on success
    bool a2_a3;     // leaves the list cursor in A2 and the last object in A3
};
constexpr Spawner SPAWNERS[] = {{0x0CEFF8, 5, true, true}, {0x0CF098, 9, false, false}, {0x0CF138, 3, true, false}};

class GroupSpawner : public GameTest, public testing::WithParamInterface<Spawner> {
protected:
    const uint32_t parent = obj_addr(0, 7);

    GroupSpawner() {
        pool_all_free(hm);
        put_obj(hm, 0, 7, GameObj().item(PARENT_ITEM));
        // Stale contents show which fields the spawners write.
        for (uint32_t a = RAM_CHILD_LIST; a < RAM_CHILD_LIST + 40; a += 4) hm.put32(a, 0x13572468);
    }

    // Leaves only these records free in the spawner's two groups, in that order of search.
    std::vector<uint32_t> leave_free(uint32_t first_group, std::vector<std::pair<uint32_t, uint32_t>> free) {
        for (uint32_t g = first_group; g < first_group + 2; g++)
            for (uint32_t s = 0; s < OBJ_SLOTS; s++) {
                obj_set_free(hm, g, s, false);
                hm.put8(obj_addr(g, s) + 78, 0xEE);
                hm.put8(obj_addr(g, s) + 79, 0xEF);  // the byte after the item is not the spawner's
            }
        std::vector<uint32_t> out;
        for (auto [g, s] : free) {
            obj_set_free(hm, first_group + g, s, true);
            out.push_back(obj_addr(first_group + g, s));
        }
        return out;
    }

    RowResult call(uint32_t row, uint16_t n, native_regs_t* regs) {
        *regs = entry_regs();
        regs->a[0] = parent;
        regs->a[1] = SEG_STATE_START;
        regs->d[1] = (regs->d[1] & 0xFFFF0000u) | n;
        const StackCall stack;
        RowResult r = call_row(row, stack, *regs);
        EXPECT_TRUE(r.done());
        EXPECT_TRUE(returned_to_caller(hm, r, stack));
        *regs = returned_regs(stack, *regs);
        return r;
    }
};

TEST_P(GroupSpawner, SpawnsAllInOrderAndTheLastCarriesTheItem) {
    const Spawner s = GetParam();
    // Free records spread over both groups; the search takes the lowest group first.
    const std::vector<uint32_t> objs = leave_free(s.first_group, {{0, 3}, {0, 20}, {1, 0}, {1, 9}});
    native_regs_t want;
    const RowResult r = call(s.row, 3, &want);
    for (uint32_t i = 0; i < 3; i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(hm.ram32(RAM_CHILD_LIST + 4 * i), objs[i]);
        const GameObj o = GameObj::at(hm, objs[i]);
        EXPECT_EQ(o.handler(), SEG_STATE_START);
        EXPECT_EQ(o.parent(), parent);
        EXPECT_EQ(o.param(), 0u);
        EXPECT_EQ(o.item(), i == 2 ? PARENT_ITEM : 0);
        EXPECT_FALSE(obj_is_free(hm, (objs[i] - OBJ_POOL) / 3456, (objs[i] - OBJ_POOL) % 3456 / OBJ_SIZE));
    }
    EXPECT_EQ(hm.ram32(RAM_CHILD_LIST + 12), 0x13572468u) << "the list is not terminated";
    EXPECT_TRUE(obj_is_free(hm, s.first_group + 1, 9));
    want.d[0] = (s.d0_last ? objs[2] : want.d[0]) & 0xFFFF0000u;
    want.d[1] = (want.d[1] & 0xFFFF0000u) | 0xFFFF;
    if (s.a2_a3) {
        want.a[2] = RAM_CHILD_LIST + 12;
        want.a[3] = objs[2];
    }
    EXPECT_TRUE(same_regs(r.regs, want));
    EXPECT_TRUE(writes_only(r, {{OBJ_FREE_BITS, OBJ_FREE_BITS + 47},
                                {RAM_CHILD_LIST, RAM_CHILD_LIST + 11},
                                {objs[0], objs[0] + 78},
                                {objs[1], objs[1] + 78},
                                {objs[2], objs[2] + 78}}));
}

// n = 4 with only `room` records free: the spawn at position room fails. A
// count of 0 wraps to 0xFFFF spawns still to come and ends the same way.
TEST_P(GroupSpawner, AFailureAtAnyPositionFreesEveryObjectOfTheCall) {
    const Spawner s = GetParam();
    for (const uint16_t n : {uint16_t(4), uint16_t(0)})
    for (uint32_t room = 0; room < 4; room++) {
        SCOPED_TRACE(std::to_string(n) + " room " + std::to_string(room));
        const std::vector<std::pair<uint32_t, uint32_t>> slots = {{0, 31}, {1, 2}, {1, 30}};
        const std::vector<uint32_t> objs =
            leave_free(s.first_group, std::vector<std::pair<uint32_t, uint32_t>>(slots.begin(), slots.begin() + room));
        const uint32_t free_before = hm.ram32(OBJ_FREE_BITS + 4 * s.first_group);
        const uint32_t free_before2 = hm.ram32(OBJ_FREE_BITS + 4 * (s.first_group + 1));
        const uint32_t a3_before = entry_regs().a[3];
        native_regs_t want;
        const RowResult r = call(s.row, n, &want);
        for (uint32_t i = 0; i < room; i++) EXPECT_EQ(hm.ram32(RAM_CHILD_LIST + 4 * i), objs[i]);
        EXPECT_EQ(hm.ram32(RAM_CHILD_LIST + 4 * room), 0xFFFFFFFFu);
        EXPECT_EQ(hm.ram32(OBJ_FREE_BITS + 4 * s.first_group), free_before);
        EXPECT_EQ(hm.ram32(OBJ_FREE_BITS + 4 * (s.first_group + 1)), free_before2);
        for (uint32_t o : objs) EXPECT_EQ(hm.ram8(o + 78), 0) << "freed records keep what was written";
        want.d[0] = 0xFFFFFFFF;
        want.d[1] = (want.d[1] & 0xFFFF0000u) | uint16_t(n - 1 - room);
        if (s.a2_a3) {
            want.a[2] = RAM_CHILD_LIST + 4 * room + 4;
            want.a[3] = room == 0 ? a3_before : objs[room - 1];
        }
        EXPECT_TRUE(same_regs(r.regs, want));
        EXPECT_TRUE(r.mmio.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, GroupSpawner, testing::ValuesIn(SPAWNERS));

// The case a stage enemy meets: two objects, the second finds the groups full.
TEST_F(GameTest, GroupSpawnerOfTwoWhoseSecondSpawnFailsFreesTheFirst) {
    pool_all_free(hm);
    for (uint32_t g = 5; g < 7; g++)
        for (uint32_t s = 0; s < OBJ_SLOTS; s++) obj_set_free(hm, g, s, g == 6 && s == 4);
    native_regs_t regs = entry_regs();
    regs.a[0] = obj_addr(0, 1);
    regs.a[1] = SEG_STATE_START;
    regs.d[1] = 0xABCD0002;
    const StackCall stack;
    const RowResult r = call_row(0x0CEFF8, stack, regs);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(r.regs.d[0], 0xFFFFFFFFu);
    EXPECT_EQ(r.regs.d[1], 0xABCD0000u);
    EXPECT_TRUE(obj_is_free(hm, 6, 4));
    EXPECT_EQ(hm.ram32(RAM_CHILD_LIST), obj_addr(6, 4));
}

TEST(GroupSpawnerRows, ThreeRowsOfSubsystemFive) {
    const tq_native_table_t* t = tq_native_program_table();
    ASSERT_NE(t, nullptr);
    for (uint32_t addr : {0x0CEFF8u, 0x0CF098u, 0x0CF138u}) {
        const auto it = std::find_if(t->rows.begin(), t->rows.end(), [&](const native_entry_t& e) { return e.addr == addr; });
        ASSERT_NE(it, t->rows.end()) << hex(addr);
        EXPECT_EQ(t->subsystem[size_t(it - t->rows.begin())], 5u) << hex(addr);
    }
}

}  // namespace
