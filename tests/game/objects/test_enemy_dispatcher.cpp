// The enemy type dispatcher through its row: which kinds it takes, the fields
// every kind gets, the kinds grouped by what they do, and the spawning kinds
// with room and without.
#include <algorithm>
#include <cstdint>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/ram.h"
#include "game/objects/obj_0CC11C.h"
#include "native/tq_native_rules.h"
#include "native/tq_native_table.h"
#include "tests/support/game_kit.h"
#include "tests/support/game_records.h"
#include "tests/support/game_views.h"
#include "tests/support/rng_kit.h"

namespace {

using namespace tq_test;

constexpr uint32_t BLOCKS = 0x41C000;  // behaviour block k at BLOCKS + 0x40 k
constexpr uint32_t EVENT = 0x40C2C4;   // a RAM timeline event; its spawn record at + 2
constexpr uint32_t REC = EVENT + 2;

// romw and roml work out big-endian values from the fill pattern and never read the emulated ROM.
// They therefore hold only inside the range the constructor fills, and for addresses that no test
// has poked since.
uint16_t romw(uint32_t a) { return uint16_t(rom_pattern_byte(a) << 8 | rom_pattern_byte(a + 1)); }
uint32_t roml(uint32_t a) { return uint32_t(romw(a)) << 16 | romw(a + 2); }

// The fixture keeps one dispatcher record at group 5 slot 7 and one timeline event in RAM. A test
// calls run(kind), which rewrites both and enters the dispatcher's row, then reads the result
// through d() and children(). The ROM holds a pattern, so a field loaded from a wrong address is
// likely to differ from the expected value. Pool contents outlive a run, so tests that look at
// spawned records free the pool first.
class Dispatcher : public GameTest {
protected:
    const uint32_t disp = obj_addr(5, 7);

    Dispatcher() {
        pool_all_free(hm);
        fill_rom_pattern(hm, 0x0C0000, 0x11FFFF);
        // The tables are poked after the pattern fill, which would otherwise overwrite any of them
        // lying in its range. Each block pointer is distinct, so the address found in a record
        // tells which entry was used: entry 7 is 0x41C1C0.
        for (uint32_t k = 0; k < 64; k++) hm.poke_rom32(ROM_WORK_BLOCKS + 4 * k, BLOCKS + 0x40 * k);
        for (uint32_t k = 0; k < 32; k++) hm.poke_rom16(ROM_RANK_COUNTS + 2 * k, uint16_t(10 + k));
        // Both scroll values have a fraction, and Y is negative, so a lost borrow or a dropped
        // fraction shows in the common fields.
        hm.put32(RAM_PF1_SCROLL_X, 0x00123456);
        hm.put32(RAM_PF1_SCROLL_Y, 0xFFEE8001);
        // The index is the byte divided by eight: 0x5A is 90, which gives 11 with the low three
        // bits dropped. The leader counts below use this 21.
        hm.put8(RAM_RANK_BYTE, 0x5A);  // index 11: R = 21
    }
    void event(uint8_t kind, uint8_t item = 0x2C, int16_t x = 150, int16_t y = -24) {
        hm.put16(EVENT, 300);
        hm.put16(REC, uint16_t(x));
        hm.put16(REC + 2, uint16_t(y));
        hm.put8(REC + 4, item);
        hm.put8(REC + 5, kind);
    }
    // The hit points 0x7777 and timer 9 are markers: a test that still finds them afterwards knows
    // that the kind's loads never ran. Parent and parameter both start as the spawn record's
    // address. For another group or slot the result must be read with GameObj::at, because d()
    // looks at group 5 slot 7 alone.
    RowResult run(uint8_t kind, uint32_t group = 5, uint32_t slot = 7) {
        event(kind);
        const uint32_t at = put_obj(hm, group, slot, GameObj().handler(DISP_STATE).parent(REC).param(REC).hp(0x7777).timer(9));
        return call_obj_row(DISP_STATE, at, RegsAfter::kept);
    }
    GameObj d() const { return GameObj::at(hm, disp); }
    // Any taken slot counts as a child, including those taken by fill_groups, so a group must be
    // empty before the run for the list to mean spawns. The order is that of the groups given,
    // then rising slot, and the dispatcher is left out because it sits in group 5 itself.
    std::vector<uint32_t> children(std::initializer_list<uint32_t> groups) const {
        std::vector<uint32_t> out;
        for (uint32_t g : groups)
            for (uint32_t s = 0; s < OBJ_SLOTS; s++)
                if (obj_addr(g, s) != disp && !obj_is_free(hm, g, s)) out.push_back(obj_addr(g, s));
        return out;
    }
    // The free slots start at 20 of the first group named, so with leave_free = 1 and groups 5 and
    // 6 the one spawn that fits must land in group 5 slot 20.
    void fill_groups(std::initializer_list<uint32_t> groups, uint32_t leave_free = 0) {
        for (uint32_t g : groups)
            for (uint32_t s = 0; s < OBJ_SLOTS; s++)
                if (obj_addr(g, s) != disp) obj_set_free(hm, g, s, false);
        for (uint32_t s = 0; s < leave_free; s++) obj_set_free(hm, *groups.begin(), 20 + s, true);
    }
    // The enemy record load from E into the dispatcher's block of entry k.
    void expect_init(uint32_t e, uint32_t k = 7) {
        const GameObj o = d();
        // The record holds whole numbers in words, which go to the high half of a 16.16 field with
        // a zero fraction.
        EXPECT_EQ(uint32_t(o.hp()), uint32_t(romw(e + 20)) << 16);
        EXPECT_EQ(o.param(), BLOCKS + 0x40 * k);
        EXPECT_EQ(hm.ram32(o.param() + 8), uint32_t(romw(e + 32)) << 16);
        EXPECT_EQ(hm.ram32(o.param() + 36), roml(e + 52));
        // This holds only for kinds that do not move x after the load; kind 57 does, and is
        // checked by hand instead.
        EXPECT_EQ(o.pos_x(), o.x());
    }
};

TEST_F(Dispatcher, TheTableTakesExactlyTheKindsOfTheThreeMasksAndTheLastThree) {
    // Bit b of a mask stands for kind base + b. The first mask ends in 0x428, bits 3, 5 and 10, so
    // kinds 3, 5 and 10 are taken; the second ends in 3, so 66 and 67 are taken and 68 is not.
    const uint64_t masks[3] = {0x0F733E1D29000428ull, 0x67C03BB9C0000003ull, 0x0000043F9E75E00Bull};
    const uint32_t bases[3] = {0, 66, 130}, tops[3] = {59, 128, 172};
    for (uint32_t k = 0; k < 256; k++) {
        bool want = k >= 193 && k <= 195;
        // The upper limit also keeps the shift count below 64, beyond which the shift would be
        // undefined: the widest case is 128 - 66 = 62.
        for (int m = 0; m < 3; m++)
            if (k >= bases[m] + (m == 0 ? 3 : 0) && k <= tops[m]) want = want || ((masks[m] >> (k - bases[m])) & 1);
        EXPECT_EQ(Disp_Accepts(uint8_t(k)), want) << k;
    }
}

TEST_F(Dispatcher, AKindOutsideTheTableDeclinesBeforeAnyWrite) {
    // These sit at the edges: below the first kind, in gaps inside each mask (4, 6, 68, 132),
    // between the ranges (60, 65, 129, 173, 192) and past the last three.
    for (uint8_t k : {0, 1, 2, 4, 6, 60, 65, 68, 129, 132, 173, 192, 196, 255}) {
        SCOPED_TRACE(int(k));
        event(k);
        EXPECT_TRUE(declined_clean(run(k)));
    }
}

TEST(DispatcherRow, IsAnObjectRowOfSubsystemFive) {
    const tq_native_table_t* t = tq_native_program_table();
    ASSERT_NE(t, nullptr);
    const auto it = std::find_if(t->rows.begin(), t->rows.end(), [](const native_entry_t& e) { return e.addr == DISP_STATE; });
    ASSERT_NE(it, t->rows.end());
    EXPECT_EQ(it->kind, NATIVE_KIND_RTS);
    // The subsystem numbers are a list parallel to the rows, so the row's position is also the
    // index of its subsystem.
    EXPECT_EQ(t->subsystem[size_t(it - t->rows.begin())], 5u);
    EXPECT_EQ(tq_native_rule_fault(*it), nullptr);
}

TEST_F(Dispatcher, TheCommonFieldsKeepTheNegatedScrollFraction) {
    const RowResult r = run(3);
    ASSERT_TRUE(r.done());
    // The range stops at byte 107 of the record and byte 39 of block 7, which is the end of the
    // longword the record load puts at +36.
    EXPECT_TRUE(writes_only(r, {{disp, disp + 107}, {BLOCKS + 0x40 * 7, BLOCKS + 0x40 * 7 + 39}}));
    EXPECT_TRUE(r.mmio.empty());
    const GameObj o = d();
    // The scroll is negated as a whole and only its low word is kept. For X the fraction 0x3456
    // becomes 0xCBAA; for Y 0x8001 becomes 0x7FFF. The high word is the event's pixel position
    // alone.
    EXPECT_EQ(uint32_t(o.x()), (150u << 16) | (uint32_t(-0x00123456) & 0xFFFF));
    EXPECT_EQ(uint32_t(o.y()), (uint32_t(uint16_t(-24)) << 16) | (uint32_t(-int32_t(0xFFEE8001)) & 0xFFFF));
    EXPECT_EQ(o.item(), 0x2C);
    EXPECT_EQ(o.flip(), 0);
    EXPECT_EQ(uint32_t(o.attack()), uint32_t(romw(0x0EABE2 + 22)) << 16) << "the record load replaces attack 1.0";
    EXPECT_EQ(o.coll_flags(), 2) << "the record load leaves it taking no damage";
    EXPECT_EQ(o.hit_by(), 0);
    EXPECT_EQ(o.handler(), 0x0EBA96u);
    expect_init(0x0EABE2);
}

TEST_F(Dispatcher, LeadersCountFromTheRankTable) {
    struct Case {
        uint8_t kind;
        uint32_t rec, state;
        int count;  // negative: R + -count
    } cases[] = {
        {3, 0x0EABE2, 0x0EBA96, -8},  {5, 0x0EABE2, 0x0ECA04, -8},  {10, 0x0F8214, 0x0F302E, 4},
        {24, 0x0EABE2, 0x0F0788, -7}, {27, 0x0EABE2, 0x0F1E84, -4}, {29, 0x0F8214, 0x0F34F6, -5},
        {32, 0x0F8214, 0x0F4D52, -4}, {41, 0x0EABE2, 0x0ED214, -6}, {42, 0x0EABE2, 0x0EF366, -5},
        {43, 0x0EABE2, 0x0EC65E, -8}, {48, 0x0EABE2, 0x0F28EA, -3}, {49, 0x108734, 0x1095B0, -5},
        {52, 0x108734, 0x108D8E, -5}, {53, 0x108734, 0x1094A6, -5}, {54, 0x108734, 0x109AEC, -8},
        {56, 0x108734, 0x10AAC2, -5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.kind));
        ASSERT_TRUE(run(c.kind).done());
        // With the fixture's R of 21, kind 3 gives 21 + 8 = 29. Kind 10 is the one with a positive
        // entry, a fixed 4 that leaves the rank out.
        const uint8_t n = uint8_t(c.count < 0 ? 21 - c.count : c.count);
        EXPECT_EQ(d().handler(), c.state);
        EXPECT_EQ(d().counter(), n);
        EXPECT_EQ(d().player_index(), n);
        EXPECT_EQ(d().aux(), 1);
        expect_init(c.rec);
    }
}

TEST_F(Dispatcher, RankCountsReadTheLastWordAtTheTopAndWrapAsBytes) {
    // 0xFB / 8 is 31, the last of the 32 words, at byte 62. Its 250 is high enough for the
    // additions below to pass 255.
    hm.put8(RAM_RANK_BYTE, 0xFB);
    hm.poke_rom16(ROM_RANK_COUNTS + 62, 250);
    ASSERT_TRUE(run(3).done());
    // 250 + 8 is 258, kept as 2. Kind 155 adds 20 instead, so its 270 is kept as 14.
    EXPECT_EQ(d().counter(), uint8_t(258));
    ASSERT_TRUE(run(155).done());
    EXPECT_EQ(d().counter(), uint8_t(270));
    EXPECT_EQ(d().aux(), 1);
    EXPECT_EQ(d().handler(), 0x100BDEu);
    // Kind 44 puts the count into +32 as well.
    hm.put8(RAM_RANK_BYTE, 0);
    ASSERT_TRUE(run(44).done());
    // Rank byte 0 selects the first word, 10, and this kind adds 4, so 14 must appear in all three
    // places.
    EXPECT_EQ(hm.ram8(disp + 32), 14);
    EXPECT_EQ(d().counter(), 14);
    EXPECT_EQ(d().player_index(), 14);
    EXPECT_EQ(d().handler(), 0x0F7BD2u);
}

TEST_F(Dispatcher, ARecordOutsideGroupFiveTakesTheUpperBlocks) {
    // Slot 4 of group 6 takes entry 36, which is 32 + 4, while group 5 uses its slot number
    // directly.
    ASSERT_TRUE(run(3, 6, 4).done());
    EXPECT_EQ(GameObj::at(hm, obj_addr(6, 4)).param(), BLOCKS + 0x40 * 36);
}

TEST_F(Dispatcher, LookAndAnimKindsSetTheirFlags) {
    enum { LOOK, ANIM };
    // A look is copied out of its source: flip word at +0, frame at +2 and a longword at +6 that
    // goes to the record's +104. An animation leaves its address in the behaviour field, and the
    // frame comes from +4. The three flags vary independently of that choice.
    struct Case {
        uint8_t kind;
        uint32_t rec, how, src, state;
        bool solid, hit, t1;
    } cases[] = {
        {66, 0x10ECAC, LOOK, 0x10ECE4, 0x10E9E2, false, true, false},
        {97, 0x0DD5D2, LOOK, 0x0DD642, 0x0DD314, true, true, false},
        {98, 0x0DDC86, LOOK, 0x0DDCBE, 0x0DDAE0, true, true, false},
        {123, 0x0DE3B6, LOOK, 0x0DE3EE, 0x0DE214, true, true, false},
        {150, 0x0FF0F8, LOOK, 0x0FF130, 0x0FEF76, true, false, false},
        {145, 0x0FE350, ANIM, 0x0FE388, 0x0FE0AA, true, false, false},
        {151, 0x0FF828, ANIM, 0x0FF898, 0x0FF66C, true, false, true},
        {157, 0x0FA114, ANIM, 0x0FA14C, 0x0F9FCC, false, true, true},
        {164, 0x0F9390, ANIM, 0x0F93C8, 0x0F922C, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.kind));
        ASSERT_TRUE(run(c.kind).done());
        const GameObj o = d();
        EXPECT_EQ(o.handler(), c.state);
        expect_init(c.rec);
        if (c.how == LOOK) {
            EXPECT_EQ(o.frame(), roml(c.src + 2));
            EXPECT_EQ(o.flip(), uint8_t(romw(c.src)));
            EXPECT_EQ(hm.ram32(disp + 104), roml(c.src + 6));
        } else {
            EXPECT_EQ(o.behaviour(), c.src);
            EXPECT_EQ(o.frame(), roml(c.src + 4));
        }
        EXPECT_EQ((o.flags() & 0x80) != 0, c.solid);
        // The record load sets bit 1, which shuts out damage, so a kind that can be hit must clear
        // it after the load.
        EXPECT_EQ((o.coll_flags() & 2) == 0, c.hit);
        EXPECT_EQ(o.timer_byte(), c.t1 ? 1 : 0);
    }
}

// The kinds no other case starts: each loads its own enemy record, script,
// animation or look, spawns its guard, and enters its own first state.
TEST_F(Dispatcher, EachKindLoadsItsOwnRecordsAndFirstState) {
    // A zero script, anim, look or guard state means that the kind is not checked for it here, not
    // that it has none.
    struct Case {
        uint8_t kind;
        uint32_t rec, state, script, anim, look;
        struct {
            uint32_t state, group;
        } guard;
        bool wide_param;  // 900 over the high word of the block pointer
    } cases[] = {
        {59, 0x10C734, 0x10C548, 0, 0x10C76C, 0, {0x10C800, 9}, false},
        {67, 0x10ECAC, 0x110328, 0, 0, 0x1105E0, {0, 0}, false},
        {105, 0x0E4E56, 0x0E4D8E, 0, 0, 0, {0x0E4EBC, 5}, false},
        {106, 0x0E88C4, 0x0E8516, 0, 0, 0, {0, 0}, false},
        {109, 0x0EA03C, 0x0E9DE0, 0x0EA074, 0, 0, {0x0EA28C, 5}, false},
        {121, 0x0DD9B6, 0x0DD6FC, 0, 0, 0x0DDA26, {0, 0}, false},
        {122, 0x0EABAA, 0x0E8494, 0, 0, 0, {0, 0}, false},
        {124, 0x0E543A, 0x0E5372, 0, 0, 0, {0x0E54A0, 5}, false},
        {143, 0x0F854E, 0x0F82E0, 0x0F8586, 0x0F8676, 0, {0x0F8692, 5}, true},
        {144, 0x0F8ADA, 0x0F8836, 0x0F8B12, 0x0F8C02, 0, {0x0F8C1E, 5}, true},
        {146, 0x0FE9CA, 0x0FE724, 0, 0x0FEA02, 0, {0, 0}, false},
        {148, 0x0F824C, 0x0FF3E4, 0, 0, 0, {0, 0}, false},
        {152, 0x0FFB4A, 0x0FF990, 0, 0x0FFBBA, 0, {0, 0}, false},
        {155, 0x1086FC, 0x100BDE, 0, 0, 0, {0, 0}, false},
        {156, 0x1086FC, 0x100BDE, 0, 0, 0, {0, 0}, false},
        {158, 0x0FA114, 0x0F9FCC, 0, 0x0FA14C, 0, {0, 0}, false},
        {161, 0x0E022E, 0x0E04CC, 0x0E06CC, 0x0DEC56, 0, {0, 0}, false},
        {163, 0x0F8EBA, 0x0F8D54, 0, 0x0F8EF2, 0, {0, 0}, false},
        {167, 0x0F9D9E, 0x0F9AD4, 0x0F9DD6, 0x0F9F86, 0, {0x0F8C1E, 5}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.kind));
        // Guards of the kind before would still be in the pool, and g[0] below could then be one
        // of those.
        pool_all_free(hm);
        ASSERT_TRUE(run(c.kind).done());
        const GameObj o = d();
        EXPECT_EQ(o.handler(), c.state);
        // For these kinds the parameter no longer points at the block: 900 is 0x384, so it reads
        // 0x0384C1C0. expect_init follows that pointer and cannot be used, so only the hit points
        // are compared.
        if (c.wide_param) {
            EXPECT_EQ(uint32_t(o.hp()), uint32_t(romw(c.rec + 20)) << 16);
            EXPECT_EQ(o.param(), 900u << 16 | ((BLOCKS + 0x40 * 7) & 0xFFFF));
        } else {
            expect_init(c.rec);
        }
        if (c.script) {
            EXPECT_EQ(o.script(), c.script);
        }
        if (c.anim) {
            EXPECT_EQ(o.behaviour(), c.anim);
            EXPECT_EQ(o.frame(), roml(c.anim + 4));
        }
        if (c.look) {
            EXPECT_EQ(o.frame(), roml(c.look + 2));
        }
        if (c.guard.state) {
            const std::vector<uint32_t> g = children({c.guard.group});
            // The emptiness check must stop the test, since the next line reads the first element.
            ASSERT_FALSE(g.empty());
            EXPECT_EQ(GameObj::at(hm, g[0]).handler(), c.guard.state);
        }
    }
    // Kind 57 places itself after its load; kind 148 marks +84.
    pool_all_free(hm);
    ASSERT_TRUE(run(57).done());
    EXPECT_EQ(d().handler(), 0x10B83Eu);
    EXPECT_EQ(uint32_t(d().hp()), uint32_t(romw(0x108734 + 20)) << 16);
    EXPECT_EQ(d().pos_x() >> 16, 150) << "the load keeps the event's place";
    // The place is fixed at pixel (320, 116) whatever the event says, while pos_x still holds the
    // event's 150.
    EXPECT_EQ(d().x(), 0x01400000);
    EXPECT_EQ(d().y(), 0x00740000);
    ASSERT_TRUE(run(148).done());
    EXPECT_EQ(hm.ram32(disp + 84), 0xFFFFFFFFu);
}

TEST_F(Dispatcher, LooksPickedByATableWord) {
    // The table word is a signed offset from the first look at 0x0DCB26. A negative one proves the
    // sign extension, as an unsigned reading would land 65524 bytes further on.
    hm.poke_rom16(0x0CFB78, uint16_t(-12));
    ASSERT_TRUE(run(96).done());
    EXPECT_EQ(d().frame(), roml(0x0DCB28 - 12));
    EXPECT_EQ(d().flip(), uint8_t(romw(0x0DCB26 - 12)));
    EXPECT_EQ(d().speed(), 113);
    // 113 is 0x71, here in the high word of the parent field, so the spawn record's address that
    // run() put there is gone.
    EXPECT_EQ(d().parent(), 0x00710000u);
    // Kind 45 colours itself by its item.
    ASSERT_TRUE(run(45).done());
    EXPECT_EQ(d().colour(), rom_pattern_byte(ROM_CARRIED_ITEM_COLOURS + 0x2C));
    EXPECT_EQ(d().base_colour(), d().colour());
    EXPECT_EQ(d().coll_flags(), 4) << "open to hits, and bit 2 alone added";
    EXPECT_EQ(d().script(), 0x0F3B28u) << "scripts start at +68";
    // Kinds 143, 144, 166 and 167 write 900 over the high word of the block pointer.
    ASSERT_TRUE(run(166).done());
    EXPECT_EQ(d().param(), 900u << 16 | ((BLOCKS + 0x40 * 7) & 0xFFFF));
    EXPECT_EQ(d().colour(), 124);
    EXPECT_EQ(d().base_colour(), 124);
    EXPECT_EQ(d().behaviour(), 0x0F9A54u);
    EXPECT_EQ(d().handler(), 0x0F95FEu);
}

TEST_F(Dispatcher, RandomCountKindsTakeTheNextRandomByte) {
    for (const auto& [kind, draw] : {std::pair<uint8_t, uint32_t>{105, 0x9C}, {106, 0x03}, {124, 0xF1}}) {
        SCOPED_TRACE(int(kind));
        pool_all_free(hm);
        // The seed is searched for so that the high byte of the random word equals the wanted
        // draw. The three draws differ widely, so a fixed count could not pass for each kind.
        hm.put16(RAM_RNG3_SEED, seed_byte_for([](uint16_t v) { return uint32_t(v >> 8); }, draw));
        ASSERT_TRUE(run(kind).done());
        EXPECT_EQ(d().counter(), draw);
    }
}

TEST_F(Dispatcher, StatKindsCopyTheParameterIntoTheCountAndItem) {
    // The parameter still holds the spawn record's address.
    ASSERT_TRUE(run(111).done());
    EXPECT_EQ(d().handler(), 0x0D6192u);
    EXPECT_EQ(hm.ram16(disp + 76), romw(0x0D641A));
    // REC is 0x40C2C6, so the count word becomes 0xC2C6 and the item, taken from the top byte,
    // becomes 0 in place of 0x2C.
    EXPECT_EQ(hm.ram16(disp + 34), uint16_t(REC));
    EXPECT_EQ(d().item(), uint8_t(REC >> 24)) << "the event's item is replaced";
    EXPECT_EQ(uint32_t(d().hp()), uint32_t(romw(0x0D641A + 2)) << 16);
    EXPECT_EQ(uint32_t(d().attack()), uint32_t(romw(0x0D641A + 4)) << 16);
    EXPECT_EQ(d().box_left(), int8_t(rom_pattern_byte(0x0D641A + 6)));
    EXPECT_EQ(d().box_top(), int8_t(rom_pattern_byte(0x0D641A + 7)));
    EXPECT_EQ(d().box_right(), int8_t(rom_pattern_byte(0x0D641A + 8)));
    EXPECT_EQ(d().box_bottom(), int8_t(rom_pattern_byte(0x0D641A + 9)));
    EXPECT_EQ(hm.ram8(disp + 101), rom_pattern_byte(0x0D641A + 11));
    // Bit 1 is added to the flags byte from ROM, so the record takes no damage whatever the table
    // says.
    EXPECT_EQ(d().coll_flags(), rom_pattern_byte(0x0D641A + 10) | 2);

    ASSERT_TRUE(run(110).done());
    // Only the low byte of the address survives here, 0xC6.
    EXPECT_EQ(hm.ram16(disp + 34), uint16_t(REC & 0xFF)) << "its high byte cleared after the load";
    EXPECT_EQ(d().angle(), 0x4000);
    EXPECT_EQ(d().speed(), 4);
    EXPECT_EQ(d().timer(), 0);

    ASSERT_TRUE(run(172).done());
    EXPECT_EQ(d().pixel_x(), 150 - 16);
    EXPECT_EQ(d().pixel_y(), -24 - 16);
    EXPECT_EQ(hm.ram16(disp + 58), 54);
    EXPECT_EQ(d().frame(), 0x0005ED2Cu);
    EXPECT_EQ(d().handler(), 0x0D8AF2u);
}

TEST_F(Dispatcher, RowsOfThreeSpreadAndLeaveTheDispatcherWhereTheyStopped) {
    struct Case {
        uint8_t kind;
        uint32_t state;
        int step;
    } cases[] = {{101, 0x0E12AA, 40}, {128, 0x0DF972, -40}, {130, 0x0E0424, -40}, {131, 0x0E405C, 40}, {133, 0x0E48B8, 40}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.kind));
        pool_all_free(hm);
        ASSERT_TRUE(run(c.kind).done());
        const std::vector<uint32_t> kids = children({5, 6});
        ASSERT_EQ(kids.size(), 3u);
        for (uint32_t i = 0; i < 3; i++) {
            const GameObj k = GameObj::at(hm, kids[i]);
            EXPECT_EQ(k.handler(), c.state);
            EXPECT_EQ(k.parent(), disp);
            // The row starts two steps back and ends on the event's place. A step of 40 gives x =
            // 70, 110, 150, and -40 gives 230, 190, 150; y goes -24, -19, -14.
            EXPECT_EQ(k.pixel_x(), 150 - 2 * c.step + int(i) * c.step);
            EXPECT_EQ(k.pixel_y(), -24 + 5 * int(i));
        }
        // The dispatcher itself is the moving cursor, so it ends where the third child was placed,
        // and then dies.
        EXPECT_EQ(d().pixel_x(), 150);
        EXPECT_EQ(d().pixel_y(), -24 + 10);
        EXPECT_EQ(d().handler(), OBJ_DYING1);
    }
    // Room for one: the row stops at the second, one step on.
    pool_all_free(hm);
    fill_groups({5, 6}, 1);
    ASSERT_TRUE(run(128).done());
    EXPECT_EQ(GameObj::at(hm, obj_addr(5, 20)).handler(), 0x0DF972u);
    EXPECT_EQ(GameObj::at(hm, obj_addr(5, 20)).pixel_x(), 150 + 80);
    // The position moves on before the second spawn is tried, so the failed try leaves the
    // dispatcher at 190 and -19, and the one child stays alive at 230.
    EXPECT_EQ(d().pixel_x(), 150 + 40);
    EXPECT_EQ(d().pixel_y(), -24 + 5);
    EXPECT_EQ(d().handler(), OBJ_DYING1);
}

TEST_F(Dispatcher, PairsChainAndKind162HangsBothOnTheDispatcher) {
    // The slots the first children take held an item and a colour before:
    // the item byte alone is cleared.
    const auto stale_first_slot = [&](uint32_t g) {
        // Freeing a record leaves its bytes in place, so the next spawn in this slot starts with
        // the old item and colour unless they are cleared.
        put_obj(hm, g, 0, GameObj().item(0x77).base_colour(0x66));
        obj_set_free(hm, g, 0, true);
    };
    stale_first_slot(5);
    ASSERT_TRUE(run(102).done());
    // The child list in RAM holds the addresses in the order of spawning, which is what tells the
    // first of the pair from the second.
    const uint32_t a = hm.ram32(RAM_CHILD_LIST), b = hm.ram32(RAM_CHILD_LIST + 4);
    EXPECT_EQ(GameObj::at(hm, a).handler(), 0x0E226Cu);
    EXPECT_EQ(GameObj::at(hm, b).handler(), 0x0E2318u);
    EXPECT_EQ(GameObj::at(hm, a).parent(), disp);
    // The second child hangs on the first, not on the dispatcher, and it alone carries the event's
    // item; the first has its item cleared, so the item is not given out twice.
    EXPECT_EQ(GameObj::at(hm, b).parent(), a);
    EXPECT_EQ(GameObj::at(hm, a).item(), 0);
    EXPECT_EQ(GameObj::at(hm, a).base_colour(), 0x66);
    EXPECT_EQ(GameObj::at(hm, b).item(), 0x2C);
    EXPECT_EQ(d().handler(), 0x0E1BAEu);
    EXPECT_EQ(d().timer_byte(), 1);

    // Kind 107 chains its pair the same way.
    pool_all_free(hm);
    ASSERT_TRUE(run(107).done());
    EXPECT_EQ(GameObj::at(hm, hm.ram32(RAM_CHILD_LIST)).handler(), 0x0E940Au);
    EXPECT_EQ(GameObj::at(hm, hm.ram32(RAM_CHILD_LIST + 4)).handler(), 0x0E949Eu);
    EXPECT_EQ(d().handler(), 0x0E8DFEu);
    expect_init(0x0E9250);
    EXPECT_EQ(d().script(), 0x0E9288u);
    EXPECT_EQ(d().frame(), roml(0x0E930C + 2));
    EXPECT_EQ(d().coll_flags(), 6) << "no damage from the record load, and bit 2 added";
    EXPECT_EQ(d().group(), 5);

    pool_all_free(hm);
    // This pair goes to group 3, so the stale slot has to be made there.
    stale_first_slot(3);
    ASSERT_TRUE(run(162).done());
    const uint32_t p = hm.ram32(RAM_CHILD_LIST), q = hm.ram32(RAM_CHILD_LIST + 4);
    EXPECT_EQ(GameObj::at(hm, p).group(), 3);
    EXPECT_EQ(GameObj::at(hm, p).item(), 0);
    EXPECT_EQ(GameObj::at(hm, q).item(), 0x2C);
    EXPECT_EQ(GameObj::at(hm, p).handler(), 0x1000DEu);
    EXPECT_EQ(GameObj::at(hm, q).handler(), 0x1002B0u);
    EXPECT_EQ(GameObj::at(hm, p).parent(), disp);
    EXPECT_EQ(GameObj::at(hm, q).parent(), disp);
    EXPECT_EQ(d().colour(), 202);
    EXPECT_EQ(d().base_colour(), 202);
    EXPECT_EQ(d().coll_flags(), 4) << "open to hits, and bit 2 alone added";
    EXPECT_EQ(d().frame(), roml(0x1000D6));
    EXPECT_EQ(d().handler(), 0x0FFCF4u);
}

TEST_F(Dispatcher, AFailedPairFreesTheListedChildAndDies) {
    // The first child fits in group 5 slot 20 and the second finds no room, which leaves OBJ_NONE
    // as the second list entry.
    fill_groups({5, 6}, 1);
    ASSERT_TRUE(run(107).done());
    EXPECT_EQ(hm.ram32(RAM_CHILD_LIST + 4), OBJ_NONE);
    EXPECT_TRUE(obj_is_free(hm, 5, 20)) << "the first child is freed again";
    EXPECT_EQ(d().handler(), OBJ_DYING1);
    EXPECT_EQ(d().hp(), 0x7777) << "nothing of the kind is loaded";
    // No room at all: the first slot of the list says so.
    pool_all_free(hm);
    fill_groups({5, 6});
    // The run above left OBJ_NONE in this entry. Junk takes its place, so the outcome cannot rest
    // on that leftover.
    hm.put32(RAM_CHILD_LIST + 4, 0x12345678);
    ASSERT_TRUE(run(107).done());
    EXPECT_EQ(hm.ram32(RAM_CHILD_LIST), OBJ_NONE);
    EXPECT_EQ(d().handler(), OBJ_DYING1);
    EXPECT_EQ(d().hp(), 0x7777);
}

// Each spawning kind fills its first group, then its second, and no other:
// with both full nothing is spawned anywhere.
TEST_F(Dispatcher, EachSpawnTakesItsFirstGroupThenItsSecond) {
    struct Case {
        uint8_t kind;
        uint32_t group;
        size_t count;
    } cases[] = {{58, 9, 1},  {103, 5, 1}, {165, 3, 1}, {101, 5, 3}, {102, 5, 2}, {161, 5, 3},
                 {162, 3, 2}, {34, 3, 1},  {127, 5, 2}, {193, 5, 4}, {195, 5, 1}};
    for (const Case& c : cases) {
        // The number of full groups also moves the expected target: 0 means the first group, 1 the
        // second, and 2 points past both, where nothing may appear.
        for (const uint32_t full : {0u, 1u, 2u}) {
            SCOPED_TRACE(std::to_string(c.kind) + ", full groups: " + std::to_string(full));
            pool_all_free(hm);
            if (full >= 1) fill_groups({c.group});
            if (full == 2) fill_groups({c.group + 1});
            const uint32_t want = c.group + full;
            ASSERT_TRUE(run(c.kind).done());
            for (uint32_t g = 0; g < OBJ_GROUPS; g++) {
                // Groups filled by the test itself are taken throughout and would look like
                // spawns, so they are skipped, as is the group that should receive them.
                if (g >= c.group && g < c.group + full) continue;
                if (g == want && full < 2) continue;
                for (uint32_t a : children({g})) ADD_FAILURE() << "a spawn in group " << g << " at " << hex(a);
            }
            if (full < 2) {
                EXPECT_EQ(children({want}).size(), c.count);
            }
        }
    }
}

TEST_F(Dispatcher, AFailedGuardEndsTheKindBeforeItsLoads) {
    struct Case {
        uint8_t kind;
        uint32_t guard;
        uint32_t group;
        uint32_t state;
    } cases[] = {{58, 0x10C160, 9, 0x10BE6C}, {103, 0x0E27C0, 5, 0x0E262A}, {165, 0x101FE6, 3, 0x101E68}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.kind));
        pool_all_free(hm);
        ASSERT_TRUE(run(c.kind).done());
        const std::vector<uint32_t> g = children({c.group, c.group + 1});
        ASSERT_EQ(g.size(), 1u);
        EXPECT_EQ(GameObj::at(hm, g[0]).handler(), c.guard);
        EXPECT_EQ(GameObj::at(hm, g[0]).param(), 0u);
        EXPECT_EQ(d().handler(), c.state);
        EXPECT_EQ(d().timer_byte(), 1);

        pool_all_free(hm);
        // With no room for the guard, the markers set by run() must survive: hit points 0x7777 and
        // timer 9 show that the dispatcher died before it loaded anything.
        fill_groups({c.group, c.group + 1});
        ASSERT_TRUE(run(c.kind).done());
        EXPECT_EQ(d().handler(), OBJ_DYING1);
        EXPECT_EQ(d().hp(), 0x7777);
        EXPECT_EQ(d().timer(), 9);
    }
}

TEST_F(Dispatcher, CopyKindsAndTheMultiSpawnKinds) {
    std::vector<uint32_t> k;
    for (const auto& [kind, state] : {std::pair<uint8_t, uint32_t>{34, 0x0F4A6C}, {35, 0x0F18E8}, {36, 0x0F54F8}}) {
        SCOPED_TRACE(int(kind));
        pool_all_free(hm);
        ASSERT_TRUE(run(kind).done());
        k = children({3, 4});
        ASSERT_EQ(k.size(), 1u);
        EXPECT_EQ(GameObj::at(hm, k[0]).handler(), state);
        // The child takes over the dispatcher's place and item, after which the dispatcher is no
        // longer needed and dies.
        EXPECT_EQ(GameObj::at(hm, k[0]).x(), d().x());
        EXPECT_EQ(GameObj::at(hm, k[0]).item(), 0x2C);
        EXPECT_EQ(d().handler(), OBJ_DYING1);
    }

    pool_all_free(hm);
    ASSERT_TRUE(run(127).done());
    k = children({5, 6});
    ASSERT_EQ(k.size(), 2u);
    // The two are 80 pixels apart: the first stands at 150 + 80 and the second on the event's x,
    // five pixels lower at -24 + 5.
    EXPECT_EQ(GameObj::at(hm, k[0]).pixel_x(), 230);
    EXPECT_EQ(GameObj::at(hm, k[1]).pixel_x(), 150);
    EXPECT_EQ(GameObj::at(hm, k[1]).pixel_y(), -19);
    // With room for one, only the first of the two is placed.
    pool_all_free(hm);
    fill_groups({5, 6}, 1);
    ASSERT_TRUE(run(127).done());
    EXPECT_EQ(GameObj::at(hm, obj_addr(5, 20)).handler(), 0x0EA418u);
    EXPECT_TRUE(children({7}).empty());

    pool_all_free(hm);
    ASSERT_TRUE(run(193).done());
    k = children({5, 6});
    ASSERT_EQ(k.size(), 4u);
    // The parameters are compared in slot order and are not a rising count, so both their values
    // and their order matter.
    const uint32_t params[4] = {2, 1, 3, 0};
    for (uint32_t i = 0; i < 4; i++) {
        EXPECT_EQ(GameObj::at(hm, k[i]).handler(), 0x0D8D30u);
        EXPECT_EQ(GameObj::at(hm, k[i]).param(), params[i]);
    }
    EXPECT_EQ(d().handler(), 0x0D8C7Eu);
    EXPECT_EQ(hm.ram16(disp + 28), 0) << "flip and colour cleared, no record load after";
    // No record load follows for this kind, so the 1.0 set among the common fields is still there,
    // unlike kind 3, whose load replaces it.
    EXPECT_EQ(d().attack(), 0x10000) << "the common attack stands";
    EXPECT_EQ(hm.ram16(disp + 52), 0) << "the collision word cleared";
    for (const auto& [kind, state, want] : {std::tuple<uint8_t, uint32_t, std::vector<uint32_t>>{194, 0x0D8CEE, {4, 5, 6}},
                                            {195, 0x0D8D22, {7}}}) {
        SCOPED_TRACE(int(kind));
        pool_all_free(hm);
        ASSERT_TRUE(run(kind).done());
        k = children({5, 6});
        std::vector<uint32_t> got;
        for (uint32_t a : k) {
            EXPECT_EQ(GameObj::at(hm, a).handler(), 0x0D8D30u);
            got.push_back(GameObj::at(hm, a).param());
        }
        EXPECT_EQ(got, want);
        EXPECT_EQ(d().handler(), state);
    }

    // The spawns look in groups 5 and 6 only.
    pool_all_free(hm);
    fill_groups({5, 6});
    ASSERT_TRUE(run(195).done());
    EXPECT_TRUE(children({7}).empty());
    // Unlike the kinds that die when their guard finds no room, this one goes on into its own
    // state with nothing spawned.
    EXPECT_EQ(d().handler(), 0x0D8D22u);
}

}  // namespace
