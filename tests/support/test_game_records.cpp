// The record builders: field offsets and views, the pool's free bits, player
// records, collision lists, task slots and the input ports.
#include "tests/support/game_records.h"

#include <gtest/gtest.h>

#include "game/core/collision.h"
#include "game/core/obj_common.h"
#include "game/core/obj_pool.h"
#include "tests/support/script_boss.h"

namespace {

using namespace tq_test;

TEST(GameRecords, ObjectFieldsSitAtTheirOffsetsBigEndian) {
    GameObj o;
    // The setters return the record, so they chain. Each value has bytes that tell position and
    // sign apart: x 0x00A08000 stores 00 A0 80 00 from +20, so the pixel word is 0xA0 and the
    // fraction word 0x8000 reads as -0x8000.
    o.handler(0x0D0C7A).timer(0x1234).parent(PLAYER1_REC).x(0x00A08000).y(-0x10000).hp(0x00030000);
    o.box_left(-8).box_bottom(12).coll_flags(COLL_SHOTS_PASS).hit_partner(OBJ_POOL).fire_point(0x0D1000);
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
    // One long holds four signed or unsigned bytes, highest first: FE is -2, then 05, 10 and 7F.
    EXPECT_EQ(o.param_dx(), -2);
    EXPECT_EQ(o.param_dy(), 5);
    EXPECT_EQ(o.param_radius(), 0x10);
    EXPECT_EQ(o.param_angle(), 0x7F);
    // The long splits into two signed words, 0xFFF0 = -16 and 0x0020 = 32. The behaviour timer
    // overlaps the first, so setting a target overwrites it.
    o.target(0xFFF00020);
    EXPECT_EQ(o.target_x(), -16);
    EXPECT_EQ(o.target_y(), 32);
    EXPECT_EQ(o.behaviour_timer(), 0xFFF0) << "the common view at +76";
    o.pos_x(0x11223344);
    EXPECT_EQ(o.anim_list(), 0x11223344u);
    // The word's high byte is also the move op and its low byte the counter, so 0x4080 reads back
    // as 0x40 and 0x80.
    o.angle(0x4080);
    EXPECT_EQ(o.move_op(), 0x40);
    EXPECT_EQ(o.counter(), 0x80);
}

// Bytes a test leaves unset are never 0 and differ from their neighbours, so
// a byte field read as a word, or half of a long dropped, changes the value.
TEST(GameRecords, UnsetBytesCarryAFillThatDiffersFromByteToByte) {
    // Generic so that one check serves every record type with a byte array b; the trace names the
    // record and offset when a byte fails.
    auto check_fill = [](const auto& rec, const char* name) {
        for (uint32_t i = 0; i < rec.b.size(); i++) {
            SCOPED_TRACE(std::string(name) + " +" + std::to_string(i));
            EXPECT_EQ(rec.b[i], unset_byte(i));
            EXPECT_NE(rec.b[i], 0);
            if (i > 0) {
                EXPECT_NE(rec.b[i], rec.b[i - 1]);
            }
        }
    };
    check_fill(GameObj{}, "object");
    check_fill(PlayerRec{}, "player");
    check_fill(ScriptBossBlock{}, "script boss block");
}

// A field set writes exactly its own bytes, whatever the record started from.
TEST(GameRecords, SettingAFieldWritesOnlyItsBytes) {
    // The setter takes its record by value, so each case changes its own copy and returns it.
    struct Case {
        const char* name;
        GameObj (*set)(GameObj);
        uint32_t off, size, value;
    } const cases[] = {
        {"byte at +6", [](GameObj o) { return o.timer_byte(5); }, 6, 1, 0x05},
        {"byte 0 at +35", [](GameObj o) { return o.aux(0); }, 35, 1, 0x00},
        {"word at +20", [](GameObj o) { return o.pixel_x(0x40); }, 20, 2, 0x0040},
        {"word at +6", [](GameObj o) { return o.timer(0); }, 6, 2, 0x0000},
        {"long at +36", [](GameObj o) { return o.hp(0x00030000); }, 36, 4, 0x00030000},
        {"long at +104", [](GameObj o) { return o.fire_point(0x0D1000); }, 104, 4, 0x000D1000},
    };
    for (const Case& c : cases) {
        // Both starting states are needed: the fill is never 0, so a stray byte that happens to
        // match one background still shows on the other. A stray 0, for instance, is invisible on
        // the zeroed record but not on the fill.
        for (const bool zeroed : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (zeroed ? " on a zeroed record" : " on the fill"));
            const GameObj o = c.set(zeroed ? GameObj::zeroed() : GameObj{});
            uint32_t v = 0;
            // Folds the bytes highest first, so 00 03 00 00 at +36 becomes 0x00030000 and a
            // swapped byte order fails.
            for (uint32_t i = 0; i < c.size; i++) v = v << 8 | o.b[c.off + i];
            EXPECT_EQ(v, c.value);
            for (uint32_t i = 0; i < OBJ_SIZE; i++) {
                if (i < c.off || i >= c.off + c.size) {
                    EXPECT_EQ(o.b[i], zeroed ? 0 : unset_byte(i)) << "+" << i;
                }
            }
        }
    }
    // What a byte field read as a word, or a word at a long's place, would see.
    const GameObj o = GameObj{}.timer_byte(5).pixel_x(0x40);
    // Only +6 was set, so the word is 05 followed by the fill byte at +7.
    EXPECT_EQ(o.timer(), 0x0500 | unset_byte(7));
    // The pixel word supplies the upper half, 0x0040; the fraction at +22 and +23 still holds the
    // fill.
    EXPECT_EQ(uint32_t(o.x()), 0x00400000u | unset_byte(22) << 8 | unset_byte(23));
}

TEST(GameRecords, ZeroedRecordsAndZeroedStartFromZero) {
    auto all_zero = [](const auto& rec) {
        for (uint8_t v : rec.b) {
            if (v != 0) return false;
        }
        return true;
    };
    EXPECT_TRUE(all_zero(GameObj::zeroed()));
    EXPECT_TRUE(all_zero(PlayerRec::zeroed()));
    EXPECT_TRUE(all_zero(ScriptBossBlock::zeroed()));
    {
        // While a marker is alive, default-built records start at zero. The nested pair checks
        // that ending the inner one does not bring the fill back early.
        const ZeroedRecords outer;
        {
            const ZeroedRecords inner;
            EXPECT_TRUE(all_zero(GameObj{}));
        }
        EXPECT_TRUE(all_zero(PlayerRec{})) << "still inside the outer marker";
        EXPECT_TRUE(all_zero(ScriptBossBlock{}));
    }
    EXPECT_EQ(GameObj{}.b[0], unset_byte(0)) << "the fill is back once the marker ends";
    EXPECT_EQ(PlayerRec{}.b[PLAYER_REC_SIZE - 1], unset_byte(PLAYER_REC_SIZE - 1));
}

// The scripted bosses' block after the boss start's reset: what the reset
// writes, and the fill where it writes nothing.
TEST(GameRecords, ScriptBossBlockAfterResetClearsOnlyWhatTheResetWrites) {
    const ScriptBossBlock k = ScriptBossBlock::after_reset();
    // Offsets are from the start of the block. Any byte outside these ranges must keep the fill,
    // such as +0x04 to +0x0B.
    struct Want {
        uint32_t off, size, value;
    } const written[] = {
        {0x02, 2, 0}, {0x0C, 4, 0x10000}, {0x10, 4, 0x10000}, {0x14, 4, 0x10000}, {0x1C, 4, 0},
        {0x20, 2, 0}, {0x22, 2, 0}, {0x24, 2, 0}, {0x26, 2, 0}, {0x28, 1, 2}, {0x29, 1, 0}, {0x2A, 2, 100},
        {0x2C, 2, 100}, {0x2E, 2, 100}, {0x34, 2, 0}, {0x36, 2, 0}, {0x38, 2, 0}, {0x3A, 2, 0}, {0x44, 14, 0},
    };
    std::vector<bool> is_written(SCRIPT_BOSS_BLOCK_SIZE);
    for (const Want& w : written) {
        SCOPED_TRACE(w.off);
        // Big-endian value of a field of up to 4 bytes; a longer run is all 0.
        uint32_t v = 0, ored = 0;
        // For the 14-byte run, v keeps only the last four bytes because earlier ones are shifted
        // out, so the OR of all the bytes is compared instead.
        for (uint32_t i = 0; i < w.size; i++) {
            v = v << 8 | k.b[w.off + i];
            ored |= k.b[w.off + i];
            is_written[w.off + i] = true;
        }
        EXPECT_EQ(w.size <= 4 ? v : ored, w.value);
    }
    for (uint32_t i = 0; i < SCRIPT_BOSS_BLOCK_SIZE; i++) {
        if (!is_written[i]) {
            EXPECT_EQ(k.b[i], unset_byte(i)) << "+" << i;
        }
    }
}

TEST(GameRecords, PutObjPlacesTheRecordAndClearsOnlyItsFreeBit) {
    HandMachine hm;
    // Start with every bit set, so that the one bit put_obj clears stands out.
    pool_all_free(hm);
    EXPECT_EQ(obj_addr(11, 0), 0x4194E0u);
    // A group is 32 records of 108 bytes, 3456 in all, so the last byte of group 11 is 0x4194E0 +
    // 0xD7F = 0x41A25F.
    EXPECT_EQ(obj_addr(11, 31) + OBJ_SIZE - 1, 0x41A25Fu);

    const uint32_t a = put_obj(hm, 2, 9, GameObj{}.handler(OBJ_DYING1).hp(0x20000));
    EXPECT_EQ(a, OBJ_POOL + 3456 * 2 + 108 * 9);
    const GameObj back = GameObj::at(hm, a);
    // The builder chain set neither group nor slot; both come from where the record was placed.
    EXPECT_EQ(back.group(), 2);
    EXPECT_EQ(back.slot(), 9);
    EXPECT_EQ(back.handler(), OBJ_DYING1);
    EXPECT_EQ(back.hp(), 0x20000);
    // Record 9 owns bit 7 - (9 mod 8) of byte 9 / 8 of its group's long.
    EXPECT_EQ(hm.ram8(OBJ_FREE_BITS + 4 * 2 + 1), 0xBF);
    // Record 0 is the long's top bit, so record 9 is bit 31 - 9 = 22, and clearing it gives
    // 0xFFBFFFFF.
    EXPECT_EQ(hm.ram32(OBJ_FREE_BITS + 4 * 2), 0xFFBFFFFFu);
    EXPECT_FALSE(obj_is_free(hm, 2, 9));
    EXPECT_TRUE(obj_is_free(hm, 2, 8));
    EXPECT_TRUE(obj_is_free(hm, 3, 9));
    obj_set_free(hm, 2, 9, true);
    EXPECT_EQ(hm.ram32(OBJ_FREE_BITS + 4 * 2), 0xFFFFFFFFu);
    // Checks both ends of the filled group, then the records that border it: the last of group 2
    // and the first of group 4.
    fill_group(hm, 3);
    for (uint32_t j : {0u, 31u}) EXPECT_FALSE(obj_is_free(hm, 3, j));
    EXPECT_TRUE(obj_is_free(hm, 2, 31));
    EXPECT_TRUE(obj_is_free(hm, 4, 0));
}

TEST(GameRecords, PlayerRecordsShareTheObjectLayout) {
    HandMachine hm;
    PlayerRec p;
    p.x(0x00400000).attack(0x10000).score(123456).lives(-1).player_flags(PLAYER_HIDDEN);
    // The player index counts from 0, so 1 selects the second player's record.
    EXPECT_EQ(put_player(hm, 1, p), PLAYER2_REC);
    EXPECT_EQ(hm.ram32(PLAYER2_REC + 72), 123456u);
    EXPECT_EQ(hm.ram16(PLAYER2_REC + 76), 0xFFFF);
    EXPECT_EQ(hm.ram8(PLAYER2_REC + 101), PLAYER_HIDDEN);
    EXPECT_EQ(hm.ram16(PLAYER2_REC + 20), 0x0040);
    EXPECT_EQ(PlayerRec::at(hm, PLAYER_RECS[1]).attack(), 0x10000);
    EXPECT_EQ(hm.ram8(PLAYER_RECS[0] + 72), 0) << "player 1's record untouched";
}

TEST(GameRecords, CollisionListsEndAtTheirEndPointers) {
    HandMachine hm;
    const std::vector<uint32_t> hazards = {obj_addr(5, 0), obj_addr(9, 3), PLAYER_RECS[0]};
    put_coll_list(hm, COLL_HAZARDS, hazards);
    // The end pointer is one past the last entry: three 4-byte addresses put it 12 bytes after the
    // list's start.
    EXPECT_EQ(hm.ram32(COLL_HAZARD_END), COLL_HAZARD_LIST + 12);
    EXPECT_EQ(hm.ram32(0x41ACE4), obj_addr(9, 3));
    EXPECT_EQ(coll_list(hm, COLL_HAZARDS), hazards);
    put_coll_list(hm, COLL_SHOTS, {});
    // An empty list has its end pointer at its start.
    EXPECT_EQ(hm.ram32(COLL_SHOT_END), COLL_SHOT_LIST);
    EXPECT_TRUE(coll_list(hm, COLL_SHOTS).empty());
}

TEST(GameRecords, ATaskSlotHoldsItsContextOnItsOwnStack) {
    HandMachine hm;
    TaskSpec t;
    // Every register gets its own value, so a swapped or shifted one shows in the saved context.
    for (uint32_t i = 0; i < 8; i++) t.regs.d[i] = 0xD0000000 + i, t.regs.a[i] = 0xA0000000 + i;
    t.sr = 0x2004;
    t.pc = 0x010172;
    t.status = task_status(TASK_SLEEPING, 3, 5);
    // Slot 0 is filled first so that the active mask must gather both tasks: bit 0 and bit 3 make
    // 0x9.
    put_task(hm, 0, TaskSpec{});
    const uint32_t ctx = put_task(hm, 3, t);
    // 68 bytes are 15 registers (60), the SR word, the PC long and one more word that completes
    // the exception frame.
    EXPECT_EQ(ctx, task_stack_top(3) - 68);
    EXPECT_EQ(hm.rom[KERN_STACK_TOPS + 4 * 3 + 3], uint8_t(task_stack_top(3)));
    EXPECT_EQ(hm.ram32(KERN_TASK_CTX + 12), ctx);
    EXPECT_EQ(hm.ram32(ctx), 0xD0000000u) << "D0 at the lowest address";
    EXPECT_EQ(hm.ram32(ctx + 56), 0xA0000006u) << "A6 last";
    EXPECT_EQ(hm.ram16(ctx + 60), 0x2004);
    EXPECT_EQ(hm.ram32(ctx + 62), 0x010172u);
    EXPECT_EQ(hm.ram32(KERN_ACTIVE), 0x9u);
    EXPECT_EQ(hm.ram32(KERN_STATUS + 12), 0x80030005u);

    const TaskSpec back = task_context(hm, 3);
    EXPECT_EQ(back.regs.d[7], 0xD0000007u);
    // A7 is not among the 15 saved registers, so the 0xA0000007 given above is lost; it reads back
    // as the stack's address once the context is popped.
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
    // Only the bits passed as 1 are compared here. Bits 2 and 3 are 0 in 0xF2 yet read as 1, so a
    // plain comparison with 0xF2 would fail.
    EXPECT_EQ(io[0] & 0xF2, 0xF2);
    EXPECT_EQ(io[0] & 0x0C, 0x0C) << "bits 2 and 3 are tied high";
    EXPECT_EQ(io[1], io[0]);
    EXPECT_EQ(io[0x12], 0xFF);
}

}  // namespace
