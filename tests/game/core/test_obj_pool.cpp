// The object pool through its table rows: spawning, freeing, the group resets
// and the dying sequence; the record's off-screen tests directly.
#include "game/core/obj_pool.h"

#include "game/core/obj_common.h"
#include "tests/support/game_kit.h"

namespace {

using namespace tq_test;
// The kit names the pool itself; the program's own names stay out of the checks.
using tq_test::OBJ_FREE_BITS;
using tq_test::OBJ_POOL;
using tq_test::OBJ_RUN_BITS;
using tq_test::OBJ_SIZE;

constexpr uint32_t SPAWN = 0x01057C;
constexpr uint32_t FREE = 0x0105EC;
constexpr uint32_t RESET_GROUPS = 0x01060E;
constexpr uint32_t RESET_POOLS = 0x010638;
constexpr uint32_t RESET_GROUP11 = 0x010672;
constexpr uint32_t POOL_END = 0x41A25F;

constexpr uint32_t free_long(uint32_t g) { return OBJ_FREE_BITS + 4 * g; }
constexpr uint32_t run_long(uint32_t g) { return OBJ_RUN_BITS + 4 * g; }

class ObjPool : public GameTest {
protected:
    // Every record filled with a pattern that tells one field from another and
    // one record from the next, so a field written by mistake shows.
    void fill_records() {
        for (uint32_t a = OBJ_POOL; a <= POOL_END; a++) hm.put8(a, uint8_t(a * 7 + (a >> 8)));
    }
    std::vector<uint8_t> record_bytes(uint32_t obj) const {
        std::vector<uint8_t> out;
        for (uint32_t i = 0; i < OBJ_SIZE; i++) out.push_back(hm.ram8(obj + i));
        return out;
    }
};

// Group g's free long as a list of live records (0 = most significant bit).
uint32_t free_bits_except(std::initializer_list<uint32_t> live) {
    uint32_t bits = 0xFFFFFFFF;
    for (uint32_t j : live) bits &= ~(0x80000000u >> j);
    return bits;
}

TEST_F(ObjPool, SpawnTakesTheLowestFreeRecordOfTheFirstGroupWithOne) {
    struct Case {
        const char* what;
        uint16_t first, count;
        std::vector<std::pair<uint32_t, uint32_t>> free;  // group, free long (others 0 = full)
        uint32_t group, slot;                              // expected record, or group 99 for none
    } cases[] = {
        {"records 0-4 live, 5 free", 3, 1, {{3, free_bits_except({0, 1, 2, 3, 4}) & 0x07FFFFFF}}, 3, 5},
        {"first group full, second has room", 5, 2, {{6, 0x00010000}}, 6, 15},
        {"count 0 still searches the first group", 9, 0, {{9, 0x00000001}}, 9, 31},
        {"count 0 searches no further", 9, 0, {{10, 0xFFFFFFFF}}, 99, 0},
        {"every searched group full", 3, 2, {{2, 0xFFFFFFFF}, {5, 0xFFFFFFFF}}, 99, 0},
        {"group 11", 11, 1, {{11, 0x40000000}}, 11, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        for (uint32_t g = 0; g < 12; g++) hm.put32(free_long(g), 0);
        for (auto [g, bits] : k.free) hm.put32(free_long(g), bits);
        fill_records();
        const uint32_t parent = PLAYER1_REC, handler = 0x0D5E56, param = 0x12345678;
        const StackCall stack = StackCall().dword(handler).word(k.first).word(k.count).dword(param);
        native_regs_t regs = entry_regs();
        regs.a[0] = parent;
        const RowResult r = call_row(SPAWN, stack, regs);
        ASSERT_TRUE(returned_to_caller(hm, r, stack));
        native_regs_t want = regs;
        want.a[7] = stack.entry_a7() + 4;
        want.pc = CALLER_RETURN;
        if (k.group == 99) {
            want.d[0] = OBJ_NONE;
            EXPECT_TRUE(same_regs(r.regs, want));
            EXPECT_TRUE(r.ram.empty());
            continue;
        }
        const uint32_t obj = obj_record(k.group, k.slot);
        want.d[0] = obj;
        EXPECT_TRUE(same_regs(r.regs, want));
        // Exactly the record's bit goes, and only +0, +4, +5, +8 and +12 are written.
        const uint32_t byte_at = free_long(k.group) + k.slot / 8;
        EXPECT_TRUE(writes_only(r, {{byte_at, byte_at}, {obj, obj + 5}, {obj + 8, obj + 15}}));
        for (auto [g, bits] : k.free)
            EXPECT_EQ(hm.ram32(free_long(g)), g == k.group ? bits & ~(0x80000000u >> k.slot) : bits);
        EXPECT_EQ(hm.ram32(obj + OBJ_HANDLER), handler);
        EXPECT_EQ(hm.ram8(obj + OBJ_GROUP), k.group);
        EXPECT_EQ(hm.ram8(obj + OBJ_SLOT), k.slot);
        EXPECT_EQ(hm.ram32(obj + OBJ_PARENT), parent);
        EXPECT_EQ(hm.ram32(obj + OBJ_PARAM), param);
    }
}

TEST_F(ObjPool, FreeSetsTheRecordsBitAndLeavesTheRecordAsItWas) {
    for (uint32_t g = 0; g < 12; g++) hm.put32(free_long(g), 0);
    fill_records();
    struct Case {
        uint32_t group, slot;
        bool already_free;
    } cases[] = {{7, 13, false}, {0, 0, false}, {11, 31, false}, {4, 9, true}};
    for (const Case& k : cases) {
        const uint32_t obj = obj_record(k.group, k.slot);
        SCOPED_TRACE(hex(obj));
        hm.put8(obj + OBJ_GROUP, uint8_t(k.group));
        hm.put8(obj + OBJ_SLOT, uint8_t(k.slot));
        const uint32_t bit = 0x80000000u >> k.slot;
        if (k.already_free) hm.put32(free_long(k.group), bit);
        const std::vector<uint8_t> before = record_bytes(obj);
        const StackCall stack = StackCall().dword(obj);
        const RowResult r = call_row(FREE, stack);
        ASSERT_TRUE(returned_to_caller(hm, r, stack));
        EXPECT_EQ(hm.ram32(free_long(k.group)), bit);
        EXPECT_EQ(record_bytes(obj), before);
        const uint32_t byte_at = free_long(k.group) + k.slot / 8;
        EXPECT_TRUE(writes_only(r, {{byte_at, byte_at}}));
        EXPECT_EQ(r.ram.empty(), k.already_free);
        hm.put32(free_long(k.group), 0);
    }
}

// A failed spawn's result names no record; freeing it must not set a bit
// somewhere from the group and slot bytes the ROM happens to hold there.
TEST_F(ObjPool, FreeOfAFailedSpawnWritesNothing) {
    hm.poke_rom8(3, 0x02);  // where the group and slot bytes of 0xFFFFFFFF would be read
    hm.poke_rom8(4, 0x05);
    const StackCall stack = StackCall().dword(OBJ_NONE);
    const RowResult r = call_row(FREE, stack);
    ASSERT_TRUE(returned_to_caller(hm, r, stack));
    EXPECT_TRUE(r.ram.empty());
}

TEST_F(ObjPool, ResetsFreeTheirGroupsInTheBitmapsTheyOwn) {
    struct Case {
        const char* what;
        uint32_t row;
        uint16_t first, count;
        uint32_t free_lo, free_hi;  // groups whose free long becomes all ones
        bool run_bits;              // run longs of the same groups too
    } cases[] = {
        {"groups 3 and 4", RESET_GROUPS, 3, 2, 3, 4, false},
        {"group 0 alone", RESET_GROUPS, 0, 1, 0, 0, false},
        {"count 0 frees nothing", RESET_GROUPS, 6, 0, 1, 0, false},
        {"groups 0-10 in both bitmaps", RESET_POOLS, 0, 0, 0, 10, true},
        {"group 11 in both bitmaps", RESET_GROUP11, 0, 0, 11, 11, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        for (uint32_t g = 0; g < 12; g++) {
            hm.put32(free_long(g), 0x01020304 * (g + 1));
            hm.put32(run_long(g), 0x10203040 + g);
        }
        StackCall stack;
        if (k.row == RESET_GROUPS) stack.word(k.first).word(k.count);
        const native_regs_t regs = entry_regs();
        const RowResult r = call_row(k.row, stack, regs);
        ASSERT_TRUE(returned_to_caller(hm, r, stack));
        native_regs_t want = regs;
        want.a[7] = stack.entry_a7() + 4;
        want.pc = CALLER_RETURN;
        EXPECT_TRUE(same_regs(r.regs, want));
        EXPECT_TRUE(writes_only(r, {{OBJ_FREE_BITS, OBJ_POOL - 1}}));
        for (uint32_t g = 0; g < 12; g++) {
            const bool hit = g >= k.free_lo && g <= k.free_hi;
            EXPECT_EQ(hm.ram32(free_long(g)), hit ? 0xFFFFFFFF : 0x01020304 * (g + 1)) << "group " << g;
            EXPECT_EQ(hm.ram32(run_long(g)), hit && k.run_bits ? 0xFFFFFFFF : 0x10203040 + g) << "group " << g;
        }
    }
}

// Three object runs after the start of dying, and not before, the record is free.
TEST_F(ObjPool, DyingRecordIsFreedOnTheThirdRun) {
    for (uint32_t g = 0; g < 12; g++) hm.put32(free_long(g), 0);
    fill_records();
    const uint32_t obj = obj_record(5, 20);
    hm.put8(obj + OBJ_GROUP, 5);
    hm.put8(obj + OBJ_SLOT, 20);
    const std::vector<uint8_t> body = [&] {
        std::vector<uint8_t> b = record_bytes(obj);
        return std::vector<uint8_t>(b.begin() + 4, b.end());
    }();
    Obj_StartDying(&ctx, obj);
    const uint32_t states[] = {OBJ_DYING1, OBJ_DYING2, OBJ_DYING3};
    for (int run = 0; run < 3; run++) {
        SCOPED_TRACE(run);
        const uint32_t state = hm.ram32(obj + OBJ_HANDLER);
        ASSERT_EQ(state, states[run]);
        EXPECT_EQ(hm.ram32(free_long(5)), 0u);
        native_regs_t regs = entry_regs();
        regs.a[0] = obj;
        const StackCall stack;
        const RowResult r = call_row(state, stack, regs);
        ASSERT_TRUE(returned_to_caller(hm, r, stack));
    }
    EXPECT_EQ(hm.ram32(free_long(5)), 0x80000000u >> 20);
    EXPECT_EQ(hm.ram32(obj + OBJ_HANDLER), OBJ_DYING3);  // freeing leaves the record as it was
    const std::vector<uint8_t> after = record_bytes(obj);
    EXPECT_EQ(std::vector<uint8_t>(after.begin() + 4, after.end()), body);
}

TEST_F(ObjPool, OffscreenFlagAndWakingFollowTheScreenArea) {
    const uint32_t obj = obj_record(2, 3);
    struct Case {
        uint8_t flags;
        int16_t x, y;
        uint8_t want_flag_offscreen;  // flags after Obj_FlagOffscreen
        uint8_t want_arm;             // flags after Obj_ArmOnScreen
    } cases[] = {
        {0x00, 1000, 1000, 0x00, 0x00},  // no check bit: never flagged
        {0x10, -64, 295, 0x10, 0x10},    // corners that still count as on screen
        {0x10, 383, -64, 0x10, 0x10},
        {0x10, 384, 0, 0x18, 0x10},
        {0x10, 0, -65, 0x18, 0x10},
        {0x10, -65, 0, 0x18, 0x10},
        {0x10, 0, 296, 0x18, 0x10},
        {0x80, -64, 0, 0x80, 0x02},  // dormant, on screen for waking: x -64..335
        {0x81, 335, 0, 0x81, 0x03},
        {0x80, 336, 0, 0x80, 0x80},
        {0x80, -65, 0, 0x80, 0x80},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "flags " << int(k.flags) << " x " << k.x << " y " << k.y);
        hm.put16(obj + OBJ_POS_X, uint16_t(k.x));
        hm.put16(obj + OBJ_POS_X + 2, 0xFFFF);
        hm.put16(obj + OBJ_POS_Y, uint16_t(k.y));
        hm.put8(obj + OBJ_FLAGS, k.flags);
        Obj_FlagOffscreen(&ctx, obj);
        EXPECT_EQ(hm.ram8(obj + OBJ_FLAGS), k.want_flag_offscreen);
        hm.put8(obj + OBJ_FLAGS, k.flags);
        Obj_ArmOnScreen(&ctx, obj);
        EXPECT_EQ(hm.ram8(obj + OBJ_FLAGS), k.want_arm);
    }
}

}  // namespace
