// Animation: behaviour tables (through the one-shot effect row), frame lists,
// the frame-apply rows of the typed controller, the typed and part
// controllers, and the part state row.
#include "game/core/obj_anim.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "game/core/boss_blocks.h"
#include "game/core/obj_common.h"
#include "game/core/obj_pool.h"
#include "game/core/sprite.h"
#include "tests/support/game_kit.h"
#include "tests/support/game_records.h"
#include "tests/support/rng_kit.h"

namespace {

using namespace tq_test;

constexpr uint32_t EFFECT_ROW = 0x0E8B72, PART_ROW = 0x179628;
constexpr uint32_t TABLE = 0x180000;    // behaviour tables, timed lists
constexpr uint32_t FRAMES = 0x181000;   // one-tile frame records, 16 bytes apart
constexpr uint32_t DIRS = 0x183000;     // direction tables
constexpr uint32_t SPRITE_START = SPRITE_BANK0 + SPRITE_LIST_START;

constexpr uint32_t frame_rec(uint32_t i) { return FRAMES + 16 * i; }

class Anim : public GameTest {
protected:
    const uint32_t obj = obj_addr(5, 3);

    Anim() {
        for (uint32_t i = 0; i < 64; i++) {
            hm.poke_rom32(frame_rec(i), 0x00010001);
            hm.poke_rom16(frame_rec(i) + 4, uint16_t(0x0100 + i));
        }
        hm.put32(RAM_SPRITE_PTR, SPRITE_START);
    }

    RowResult call_obj(uint32_t row) { return call_obj_row(row, obj, RegsAfter::kept); }
    GameObj rec() const { return GameObj::at(hm, obj); }

    // A behaviour entry.
    void entry(uint32_t at, int16_t frames, uint16_t attr, uint32_t frame, uint32_t fire) {
        hm.poke_rom16(at, uint16_t(frames));
        hm.poke_rom16(at + 2, attr);
        hm.poke_rom32(at + 4, frame);
        hm.poke_rom32(at + 8, fire);
    }
};

// ---- behaviour tables ----------------------------------------------------------------------

TEST_F(Anim, EffectStepsItsTableMovesAgainstTheScrollAndLoopsBack) {
    // Two entries, then an end marker whose back distance 26 (counted from the
    // distance word at +26) returns to the first.
    entry(TABLE, 3, 0x1201, frame_rec(1), 0xFA000001);
    entry(TABLE + 12, 2, 0x3402, frame_rec(2), 0xFA000002);
    hm.poke_rom16(TABLE + 24, 0x8000);
    hm.poke_rom16(TABLE + 26, 26);
    put_obj(hm, 5, 3,
            GameObj().handler(0x0E8B72).x(0x00100000).y(0x00200000).move_rem_x(0x00018000).move_rem_y(
                int32_t(0xFFFF0000)));
    hm.put32(RAM_SCROLL_VEL, 0x00008000);
    hm.put32(RAM_SCROLL_VEL_Y, 0xFFFFC000);

    native_regs_t regs = entry_regs();
    Obj_SetAnim_Regs(&ctx, &regs, obj, TABLE);
    EXPECT_EQ(regs.d[0], (entry_regs().d[0] & 0xFFFF0000) | 0x1201);
    EXPECT_EQ(regs.a[1], TABLE + 8);
    EXPECT_EQ(rec().behaviour_timer(), 3);

    struct Want {
        uint16_t timer;
        uint32_t cursor;
        uint32_t frame;
        uint8_t flip;
    } want[] = {{2, TABLE, frame_rec(1), 0x01},      {1, TABLE, frame_rec(1), 0x01},
                {2, TABLE + 12, frame_rec(2), 0x02}, {1, TABLE + 12, frame_rec(2), 0x02},
                {3, TABLE, frame_rec(1), 0x01}};
    int32_t x = 0x00100000, y = 0x00200000;
    for (int i = 0; i < 5; i++) {
        SCOPED_TRACE(i);
        const RowResult r = call_obj(EFFECT_ROW);
        ASSERT_TRUE(r.done());
        x += 0x00018000 - 0x00008000;
        y += int32_t(0xFFFF0000) - int32_t(0xFFFFC000);
        const GameObj o = rec();
        EXPECT_EQ(o.x(), x);
        EXPECT_EQ(o.y(), y);
        EXPECT_EQ(o.behaviour_timer(), want[i].timer);
        EXPECT_EQ(o.behaviour(), want[i].cursor);
        EXPECT_EQ(o.frame(), want[i].frame);
        EXPECT_EQ(o.flip(), want[i].flip);
        EXPECT_EQ(o.fire_point(), want[i].frame == frame_rec(1) ? 0xFA000001u : 0xFA000002u);
        EXPECT_EQ(o.handler(), 0x0E8B72u) << "the state stays";
        EXPECT_EQ(hm.ram32(RAM_SPRITE_PTR), SPRITE_START + 16 * uint32_t(i + 1));
    }
}

TEST_F(Anim, EffectEndsAtAHoldingMarker) {
    entry(TABLE, 1, 0x0003, frame_rec(3), 0xFA000003);
    hm.poke_rom16(TABLE + 12, 0xFFFF);  // the marker; its back distance stays 0
    hm.poke_rom16(TABLE + 24, 0x8000);  // a second one after it
    put_obj(hm, 5, 3, GameObj().handler(EFFECT_ROW));
    Obj_SetAnim(&ctx, obj, TABLE);
    const RowResult r = call_obj(EFFECT_ROW);
    ASSERT_TRUE(r.done());
    const GameObj o = rec();
    EXPECT_EQ(o.handler(), OBJ_DYING1);
    EXPECT_EQ(o.behaviour(), TABLE + 12);
    EXPECT_EQ(o.behaviour_timer(), 0);
    EXPECT_EQ(o.frame(), frame_rec(3));  // the last frame is held
    EXPECT_EQ(hm.ram32(RAM_SPRITE_PTR), SPRITE_START);  // nothing drawn

    // The hold's register image, and its timer running down from 65535.
    native_regs_t regs = entry_regs();
    Obj_StepScript_Regs(&ctx, &regs, obj);
    EXPECT_EQ(rec().behaviour_timer(), 0xFFFF);
    EXPECT_TRUE(same_regs(regs, entry_regs()));  // the timer did not run out
    hm.put16(obj + OBJ_BEHAVIOUR_TIMER, 1);
    Obj_StepScript_Regs(&ctx, &regs, obj);
    EXPECT_EQ(regs.d[0], (entry_regs().d[0] & 0xFFFF0000) | 0x8000);
    EXPECT_EQ(regs.a[1], TABLE + 24 + 2);
    EXPECT_EQ(rec().behaviour(), TABLE + 24);
}

TEST_F(Anim, StepRegistersNameTheEntryLoaded) {
    entry(TABLE, 1, 0x0001, frame_rec(1), 0xFA000001);
    entry(TABLE + 12, 5, 0xAB07, frame_rec(7), 0xFA000007);
    put_obj(hm, 5, 3, GameObj());
    Obj_SetAnim(&ctx, obj, TABLE);
    native_regs_t regs = entry_regs();
    Obj_StepScript_Regs(&ctx, &regs, obj);
    EXPECT_EQ(regs.d[0], (entry_regs().d[0] & 0xFFFF0000) | 0xAB07);
    EXPECT_EQ(regs.a[1], TABLE + 12 + 8);
    EXPECT_EQ(rec().flip(), 0x07);
    EXPECT_EQ(rec().behaviour_timer(), 5);
}

TEST_F(Anim, FrameSetsAndDirectionSetsPickTheirEntryThroughTheOffsetTables) {
    // Offsets of frame entry n and of direction n, one negative, none alike.
    const int16_t frame_offs[] = {0x40, -0x20, 0x0A};
    const int16_t dir_offs[] = {0x0C, 0x04, -0x08};
    for (uint32_t i = 0; i < 3; i++) {
        hm.poke_rom16(ROM_FRAME_SET_OFFS + 2 * i, uint16_t(frame_offs[i]));
        hm.poke_rom16(ROM_ANIM_DIR_OFFS + 2 * i, uint16_t(dir_offs[i]));
    }
    const uint32_t base = TABLE + 0x100;
    hm.poke_rom16(base - 0x20, 0x7705);
    hm.poke_rom32(base - 0x20 + 2, frame_rec(5));
    hm.poke_rom32(base - 0x20 + 6, 0xFA000005);
    const uint32_t work = 0x40A000;
    put_obj(hm, 5, 3, GameObj().param(work));
    EXPECT_EQ(Obj_0CFA7C(&ctx, obj, base, 1), base - 0x20);
    EXPECT_EQ(rec().flip(), 0x05);
    EXPECT_EQ(rec().frame(), frame_rec(5));
    EXPECT_EQ(rec().fire_point(), 0xFA000005u);

    // Direction 2 of the set names the table at set - 8.
    const uint32_t set = TABLE + 0x200;
    hm.poke_rom32(set - 8, TABLE);
    entry(TABLE, 4, 0x0009, frame_rec(9), 0xFA000009);
    hm.put32(work + ANIM_KEY, TABLE);
    const RowResult kept = capture([&] { Obj_SetAnimByDir(&ctx, obj, set, 2); });
    EXPECT_TRUE(kept.ram.empty());  // the key names it already
    Obj_ResetAnimKey(&ctx, obj);
    EXPECT_EQ(hm.ram32(work + ANIM_KEY), 0u);
    Obj_SetAnimByDir(&ctx, obj, set, 2);
    EXPECT_EQ(hm.ram32(work + ANIM_KEY), TABLE);
    EXPECT_EQ(rec().behaviour(), TABLE);
    EXPECT_EQ(rec().behaviour_timer(), 4);
    EXPECT_EQ(rec().frame(), frame_rec(9));
}

// ---- frame lists -----------------------------------------------------------------------------

TEST_F(Anim, LoopingListShowsEachStepItsCountAndSkipsZeroCounts) {
    const uint32_t list = TABLE;
    const int16_t counts[] = {2, 0, 1, -1};
    for (uint32_t i = 0; i < 4; i++) {
        hm.poke_rom16(list + 6 * i, uint16_t(counts[i]));
        hm.poke_rom32(list + 6 * i + 2, frame_rec(i));
    }
    put_obj(hm, 5, 3, GameObj());
    hm.put16(obj + OBJ_ANIM_LIST, 0);
    hm.put16(obj + OBJ_ANIM_TIMER, 0);
    const uint32_t shown[] = {0, 0, 2, 0, 0, 2, 0};
    for (uint32_t i = 0; i < std::size(shown); i++) {
        ASSERT_EQ(Obj_Animate(&ctx, obj, list), 0);
        EXPECT_EQ(rec().frame(), frame_rec(shown[i])) << "call " << i;
    }

    // A list with no positive count declines instead of looping.
    hm.poke_rom16(list, 0);
    hm.poke_rom16(list + 12, 0);
    EXPECT_EQ(Obj_Animate(&ctx, obj, list), -1);
}

TEST_F(Anim, OneShotListReportsItsEnd) {
    const uint32_t list = TABLE;
    hm.poke_rom16(list, 2);
    hm.poke_rom32(list + 2, frame_rec(0));
    hm.poke_rom16(list + 6, 1);
    hm.poke_rom32(list + 8, frame_rec(1));
    hm.poke_rom16(list + 12, 0);  // end
    put_obj(hm, 5, 3, GameObj());
    hm.put32(obj + OBJ_ANIM_LIST, 0);
    hm.put16(obj + OBJ_ANIM_TIMER, 0);
    struct Want {
        int result;
        uint32_t frame;
        uint16_t counter;
    } want[] = {{1, 0, 1}, {1, 0, 2}, {1, 1, 1}, {1, 1, 2}, {0, 1, 2}, {0, 1, 2}};
    for (uint32_t i = 0; i < std::size(want); i++) {
        SCOPED_TRACE(i);
        uint16_t counter = 0;
        const int r = Obj_AnimFrameStepD1(&ctx, obj, list, &counter);
        EXPECT_EQ(r, want[i].result);
        EXPECT_EQ(rec().frame(), frame_rec(want[i].frame));
        if (r == 1) { EXPECT_EQ(counter, want[i].counter); }
    }
    EXPECT_EQ(rec().anim_list() >> 16, 12u);  // the offset word sits on the end marker
}

// ---- frame-apply rows ------------------------------------------------------------------------

// Direction record n of size s: a frame that names both, attribute 0x55nn,
// box words 0x01nn, 0x02nn, 0x03nn, 0x04nn and offset (n + 1, -(n + 1)).
void put_dir_table(HandMachine& hm, uint32_t size, bool attr, bool box, bool dxdy) {
    for (uint32_t n = 0; n < 32; n++) {
        uint32_t at = DIRS + size * n;
        hm.poke_rom32(at, 0x00A00000 | n << 8 | size), at += 4;
        if (attr) hm.poke_rom16(at, uint16_t(0x5500 | n)), at += 2;
        if (box)
            for (uint16_t k = 1; k <= 4; k++) hm.poke_rom16(at, uint16_t(k << 8 | n)), at += 2;
        if (dxdy) hm.poke_rom8(at, uint8_t(n + 1)), hm.poke_rom8(at + 1, uint8_t(-int(n + 1)));
    }
}

TEST_F(Anim, FrameApplyRowsLoadTheirLayout) {
    struct Case {
        uint32_t row;
        bool timed;
        bool attr, box, dxdy;
        int sector;      // direction rows: the record at angle 0x4C
        bool sets_timer;  // direction rows: anim_timer = 1
    } cases[] = {
        {0x179550, true, false, false, false, 0, true},  {0x17955E, true, true, false, false, 0, true},
        {0x179572, true, false, true, false, 0, true},   {0x1795A4, true, false, true, true, 0, true},
        {0x1795CA, true, true, true, true, 0, true},     {0x1795F6, false, false, false, false, 6, true},
        {0x179600, false, true, false, false, 5, true},  {0x17960A, false, false, false, false, 10, true},
        {0x179614, false, true, false, false, 10, true}, {0x17961E, false, false, true, false, 5, true},
        {0x179632, false, false, true, true, 5, true},   {0x17963C, false, true, true, true, 5, false},
        {0x179646, false, false, true, true, 10, true},  {0x179650, false, true, true, true, 10, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(hex(k.row));
        const uint32_t size = (k.timed ? 6 : 4) + (k.attr ? 2 : 0) + (k.box ? 8 : 0) + (k.dxdy ? 2 : 0);
        uint32_t at;  // where the fields after the frame begin
        uint32_t frame_want;
        int n = 0;
        if (k.timed) {
            const uint32_t e = TABLE + 0x40;
            hm.poke_rom16(e, 0x0123);
            hm.poke_rom32(e + 2, frame_rec(40));
            for (uint32_t i = 6; i < 18; i++) hm.poke_rom8(e + i, uint8_t(0x30 + i));
            hm.put32(obj + OBJ_ANIM_LIST, e);
            at = e + 6;
            frame_want = frame_rec(40);
        } else {
            put_dir_table(hm, size, k.attr, k.box, k.dxdy);
            hm.put32(obj + OBJ_ANIM_LIST, DIRS);
            n = k.sector;
            at = DIRS + size * uint32_t(n) + 4;
            frame_want = 0x00A00000 | uint32_t(n) << 8 | size;
        }
        GameObj before = GameObj().anim_list(hm.ram32(obj + OBJ_ANIM_LIST)).anim_timer(0x7777).angle(0x4C00);
        before.frame(0xEEEEEEEE).flip(0xEE).pixel_x(100).pixel_y(200).box_left(-1).box_right(-1).box_top(-1).box_bottom(-1);
        put_obj(hm, 5, 3, before);

        const RowResult r = call_obj(k.row);
        ASSERT_TRUE(r.done());
        const GameObj o = rec();
        EXPECT_EQ(o.frame(), frame_want);
        EXPECT_EQ(o.anim_timer(), k.timed ? 0x0123 : k.sets_timer ? 1 : 0x7777);
        uint8_t flip = 0xEE;
        if (k.attr) flip = hm.rom.at(at + 1), at += 2;
        EXPECT_EQ(o.flip(), flip);
        if (k.box) {
            EXPECT_EQ(uint16_t(o.box_left()), hm.rom.at(at) << 8 | hm.rom.at(at + 1));
            EXPECT_EQ(uint16_t(o.box_right()), hm.rom.at(at + 2) << 8 | hm.rom.at(at + 3));
            EXPECT_EQ(uint16_t(o.box_top()), hm.rom.at(at + 4) << 8 | hm.rom.at(at + 5));
            EXPECT_EQ(uint16_t(o.box_bottom()), hm.rom.at(at + 6) << 8 | hm.rom.at(at + 7));
            at += 8;
        } else {
            EXPECT_EQ(o.box_left(), -1);
            EXPECT_EQ(o.box_bottom(), -1);
        }
        EXPECT_EQ(o.pixel_x(), k.dxdy ? 100 + int8_t(hm.rom.at(at)) : 100);
        EXPECT_EQ(o.pixel_y(), k.dxdy ? 200 + int8_t(hm.rom.at(at + 1)) : 200);
        EXPECT_TRUE(writes_only(r, {{obj + 16, obj + 31}, {obj + 44, obj + 51}, {obj + 62, obj + 63}}));
    }
}

// ---- typed and part controllers ----------------------------------------------------------------

TEST_F(Anim, DirectionTypesPickTheirSectorAtStartAndEachFrame) {
    struct Case {
        const char* what;
        bool part;
        uint16_t type;
        uint8_t angle;
        uint32_t size;
        uint32_t start, tick;  // records applied
    } cases[] = {
        {"type 1 starts a quarter on", false, 1, 0x00, 4, 2, 0},
        {"part type 1 starts where it steps", true, 1, 0x00, 4, 0, 0},
        {"type 2 by 32 sectors", false, 2, 0xFC, 4, 0, 0},
        {"type 16 at 0x20", false, 16, 0x20, 6, 0, 0},
        {"type 16 at 0x60", false, 16, 0x60, 6, 16, 16},
        {"type 16 at 0xC0", false, 16, 0xC0, 6, 0, 0},
        {"type 16 mid arc", false, 16, 0x41, 6, 8, 8},
        {"type 14 by 16 sectors", false, 14, 0x78, 16, 8, 8},
        {"type 15 by 32 sectors", true, 15, 0x78, 16, 15, 15},
        // The part controller keeps each direction type's own sectors; the
        // angle past 0x7C reads the sector as unsigned.
        {"part type 2 by 32 sectors", true, 2, 0x84, 4, 17, 17},
        {"part type 7 by 32 sectors", true, 7, 0x7C, 14, 16, 16},
        {"part type 14 by 16 sectors", true, 14, 0x78, 16, 8, 8},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        put_dir_table(hm, k.size, k.size != 4 && k.size != 12, k.size >= 12, k.size == 14 || k.size == 16);
        put_obj(hm, 5, 3, GameObj().anim_list(DIRS).anim_timer(0x4444).angle(uint16_t(k.angle << 8)));
        ASSERT_EQ((k.part ? scr_init : Obj_AnimInit)(&ctx, obj, k.type), 0);
        EXPECT_EQ(rec().frame(), 0x00A00000 | k.start << 8 | k.size);
        EXPECT_EQ(rec().anim_timer(), 1);
        ASSERT_EQ((k.part ? scr_tick : Obj_AnimTick)(&ctx, obj, k.type), 0);
        EXPECT_EQ(rec().frame(), 0x00A00000 | k.tick << 8 | k.size);
    }
}

// The part controller's type 12: frame, attribute and box of the dir16
// record, at the start and every frame.
TEST_F(Anim, PartTypeTwelveAppliesFrameAttributeAndBoxByDir16) {
    put_dir_table(hm, 14, true, true, false);
    put_obj(hm, 5, 3, GameObj().anim_list(DIRS).angle(0x7800).flip(0xEE));  // sector 8
    for (const bool tick : {false, true}) {
        SCOPED_TRACE(tick);
        ASSERT_EQ((tick ? scr_tick : scr_init)(&ctx, obj, 12), 0);
        const uint32_t n = tick ? 9 : 8;
        EXPECT_EQ(rec().frame(), 0x00A00000 | n << 8 | 14);
        EXPECT_EQ(rec().flip(), n);
        EXPECT_EQ(rec().box_left(), int16_t(0x0100 | n));
        EXPECT_EQ(rec().box_bottom(), int16_t(0x0400 | n));
        hm.put8(obj + 32, 0x88);  // sector 9 for the frame step
    }
}

TEST_F(Anim, TypeTenKeepsItsStartingAttributeButTheOthersApplyItEachFrame) {
    put_dir_table(hm, 6, true, false, false);
    for (const bool part : {false, true}) {
        SCOPED_TRACE(part ? "part controller" : "typed controller");
        put_obj(hm, 5, 3, GameObj().anim_list(DIRS).angle(0x0800));  // sector 1 of 32
        ASSERT_EQ((part ? scr_init : Obj_AnimInit)(&ctx, obj, 10), 0);
        EXPECT_EQ(rec().flip(), 0x01);
        hm.put8(obj + 32, 0x10);  // sector 2
        ASSERT_EQ((part ? scr_tick : Obj_AnimTick)(&ctx, obj, 10), 0);
        EXPECT_EQ(rec().frame(), 0x00A00206u);
        EXPECT_EQ(rec().flip(), part ? 0x02 : 0x01);
    }
}

// A timed T6 list of 2 frames of A, 1 of B, then a chain to a type-2 list.
TEST_F(Anim, TimedListCountsDownAdvancesAndChainsInTheSameFrame) {
    const uint32_t list = TABLE, chained = TABLE + 0x100;
    hm.poke_rom16(list, 0);  // type 0
    hm.poke_rom16(list + 2, 2), hm.poke_rom32(list + 4, frame_rec(1));
    hm.poke_rom16(list + 8, 1), hm.poke_rom32(list + 10, frame_rec(2));
    hm.poke_rom16(list + 14, 0), hm.poke_rom32(list + 16, chained);
    hm.poke_rom16(chained, 2);
    hm.poke_rom32(chained + 2 + 4 * 3, frame_rec(33));  // record 3 of 32
    // The typed controller counts the chained start's timer of 1 down in the
    // same frame; the part controller leaves the frame to the new start.
    for (const bool part : {false, true}) {
        SCOPED_TRACE(part ? "part controller" : "typed controller");
        put_obj(hm, 5, 3, GameObj().anim_list(list + 2).anim_type(0).angle(0x1800));
        ASSERT_EQ((part ? scr_init : Obj_AnimInit)(&ctx, obj, 0), 0);
        struct Want {
            uint32_t frame;
            uint16_t timer;
            uint16_t type;
        } want[] = {{1, 1, 0}, {1, 0, 0}, {2, 0, 0}, {33, uint16_t(part ? 1 : 0), 2}};
        EXPECT_EQ(rec().anim_timer(), 2);
        for (uint32_t i = 0; i < std::size(want); i++) {
            SCOPED_TRACE(i);
            ASSERT_EQ((part ? scr_tick : Obj_AnimTick)(&ctx, obj, rec().anim_type()), 0);
            EXPECT_EQ(rec().frame(), frame_rec(want[i].frame));
            EXPECT_EQ(rec().anim_timer(), want[i].timer);
            EXPECT_EQ(rec().anim_type(), want[i].type);
        }
        EXPECT_EQ(rec().anim_list(), chained + 2);
    }
}

// The explosion pick: a ranged draw of range 1 that is non-zero (either sign)
// takes the second list. The lists' types differ so that the type word written
// and the list started can be told apart.
TEST_F(Anim, ExplosionListIsPickedByTheSignedDrawOfRangeOne) {
    hm.poke_rom16(ROM_ANIM_LIST_A, 0);  // T6: duration, frame
    hm.poke_rom16(ROM_ANIM_LIST_A + 2, 3), hm.poke_rom32(ROM_ANIM_LIST_A + 4, frame_rec(7));
    hm.poke_rom16(ROM_ANIM_LIST_B, 8);  // T8: duration, frame, attribute
    hm.poke_rom16(ROM_ANIM_LIST_B + 2, 4), hm.poke_rom32(ROM_ANIM_LIST_B + 4, frame_rec(9)), hm.poke_rom16(ROM_ANIM_LIST_B + 8, 0x0C0D);
    hm.poke_rom16(0x179530 + 2 * 15, 0x0001);  // the range mask of top bit 0
    // Range 1: the seed's high-word bit 0, negated by bit 24.
    const DrawOf32 range1 = [](uint32_t s) { return uint32_t(uint16_t(s >> 16 & 1 ? (s >> 24 & 1 ? -1 : 1) : 0)); };
    for (const int16_t draw : {int16_t(-1), int16_t(0), int16_t(1)}) {
        SCOPED_TRACE(draw);
        const uint32_t seed = seed_ranged_for(range1, uint16_t(draw));
        hm.put32(SB_RNG2_SEED, seed);
        put_obj(hm, 5, 3, GameObj().anim_list(0x12345678).anim_timer(0x7777).anim_type(0x5555).flip(0xEE));
        int result = -2;
        const RowResult r = capture([&] { result = Obj_AnimList179B06(&ctx, obj); });
        ASSERT_EQ(result, 0);
        const bool b = draw != 0;
        const GameObj o = rec();
        EXPECT_EQ(o.anim_type(), b ? 8 : 0);
        EXPECT_EQ(o.anim_list(), (b ? ROM_ANIM_LIST_B : ROM_ANIM_LIST_A) + 2);
        EXPECT_EQ(o.frame(), frame_rec(b ? 9 : 7));
        EXPECT_EQ(o.anim_timer(), b ? 4 : 3);
        EXPECT_EQ(o.flip(), b ? 0x0D : 0xEE);
        EXPECT_EQ(hm.ram32(SB_RNG2_SEED), step_ranged(seed));
        EXPECT_TRUE(writes_only(r, {{obj + 16, obj + 19}, {obj + 28, obj + 28}, {obj + 58, obj + 65},
                                    {SB_RNG2_SEED, SB_RNG2_SEED + 3}}));
    }
}

TEST_F(Anim, TypeFiveMovesByTheCurrentOffsetEveryFrameAndHoldsAtANegativeDuration) {
    const uint32_t e = TABLE;
    hm.poke_rom16(e, 1), hm.poke_rom32(e + 2, frame_rec(4));
    hm.poke_rom8(e + 14, 3), hm.poke_rom8(e + 15, uint8_t(-2));
    hm.poke_rom16(e + 16, 0x8000);  // hold
    put_obj(hm, 5, 3, GameObj().anim_list(e).pixel_x(10).pixel_y(20));
    ASSERT_EQ(Obj_AnimInit(&ctx, obj, 5), 0);  // the start adds the offset once
    const int16_t xs[] = {13, 16, 19, 22, 25};
    const uint16_t timers[] = {1, 0, 0xFFFF, 0xFFFF, 0xFFFF};
    for (uint32_t i = 0; i < 5; i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rec().pixel_x(), xs[i]);
        EXPECT_EQ(rec().pixel_y(), 20 - 2 * int(i + 1));
        EXPECT_EQ(rec().anim_timer(), timers[i]);
        ASSERT_EQ(Obj_AnimTick(&ctx, obj, 5), 0);
    }
    EXPECT_EQ(rec().anim_list(), e);

    // Type 0 counts and holds the same way but never moves: the bytes where
    // type 5 keeps its offset are here the low word of the frame (0x10, 0x10).
    const uint32_t t6 = TABLE + 0x40;
    hm.poke_rom16(t6, 1), hm.poke_rom32(t6 + 2, frame_rec(1));
    hm.poke_rom16(t6 + 6, 0x8000);
    put_obj(hm, 5, 3, GameObj().anim_list(t6).pixel_x(10).pixel_y(20));
    ASSERT_EQ(Obj_AnimInit(&ctx, obj, 0), 0);
    for (const uint16_t timer : {0x0000, 0xFFFF, 0xFFFF}) {
        SCOPED_TRACE(timer);
        ASSERT_EQ(Obj_AnimTick(&ctx, obj, 0), 0);
        EXPECT_EQ(rec().anim_timer(), timer);
        EXPECT_EQ(rec().pixel_x(), 10);
        EXPECT_EQ(rec().pixel_y(), 20);
        EXPECT_EQ(rec().frame(), frame_rec(1));
    }
}

TEST_F(Anim, TypeElevenStartAppliesTheStepAfterAZeroDuration) {
    const uint32_t e = TABLE;
    hm.poke_rom16(e, 0), hm.poke_rom32(e + 2, frame_rec(5));
    hm.poke_rom16(e + 6, 0x0207);  // attribute of the 16-byte entry, and the next step's duration
    hm.poke_rom32(e + 8, 0x00010002), hm.poke_rom32(e + 12, 0x00030004);
    put_obj(hm, 5, 3, GameObj().anim_list(e));
    // The entry alone: timer 0 then decremented.
    EXPECT_EQ(Obj_179588_Tick(&ctx, obj), 0);
    EXPECT_EQ(rec().flip(), 0x07);
    EXPECT_EQ(rec().box_right(), 2);
    EXPECT_EQ(rec().box_bottom(), 4);
    ASSERT_EQ(Obj_AnimInit(&ctx, obj, 11), 0);
    EXPECT_EQ(rec().anim_list(), e + 6);
    EXPECT_EQ(rec().frame(), 0x00010002u);  // the step's frame long
    EXPECT_EQ(rec().anim_timer(), 0x0206);
    // A step whose duration is not positive is not taken, nor one behind an
    // entry whose own duration is not 0: the entry stays, its own timer
    // decremented.
    struct Case {
        uint16_t own, step;
    } cases[] = {{0x0000, 0x0000}, {0x0000, 0x8007}, {0x0003, 0x0207}, {0x8000, 0x0207}};
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.own << "/" << k.step);
        hm.poke_rom16(e, k.own);
        hm.poke_rom16(e + 6, k.step);
        put_obj(hm, 5, 3, GameObj().anim_list(e));
        ASSERT_EQ(Obj_AnimInit(&ctx, obj, 11), 0);
        EXPECT_EQ(rec().anim_list(), e);
        EXPECT_EQ(rec().frame(), frame_rec(5));
        EXPECT_EQ(rec().anim_timer(), uint16_t(k.own - 1));
    }
}

TEST_F(Anim, UnhandledTypesDeclineWithoutWriting) {
    struct Case {
        const char* what;
        int (*fn)(native_ctx_t*, uint32_t, uint16_t);
        uint16_t type;
    } cases[] = {
        {"tick 3", Obj_AnimTick, 3},  {"tick 11", Obj_AnimTick, 11}, {"tick 13", Obj_AnimTick, 13},
        {"tick 17", Obj_AnimTick, 17}, {"init 13", Obj_AnimInit, 13}, {"init 17", Obj_AnimInit, 17},
        {"part tick 17", scr_tick, 17}, {"part init 17", scr_init, 17},
    };
    put_obj(hm, 5, 3, GameObj().anim_list(TABLE).anim_timer(0));
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        int result = 0;
        const RowResult r = capture([&] { result = k.fn(&ctx, obj, k.type); });
        EXPECT_EQ(result, -1);
        EXPECT_TRUE(r.ram.empty());
    }
    // A chain into a type that declines declines the tick.
    hm.poke_rom16(TABLE + 6, 0), hm.poke_rom32(TABLE + 8, TABLE + 0x80);
    hm.poke_rom16(TABLE + 0x80, 13);
    EXPECT_EQ(Obj_AnimTick(&ctx, obj, 0), -1);
    // The part controller steps types 3, 11 and 13 as timed lists.
    for (const uint16_t type : {3, 11, 13}) {
        put_obj(hm, 5, 3, GameObj().anim_list(TABLE).anim_timer(5));
        EXPECT_EQ(scr_tick(&ctx, obj, type), 0) << type;
        EXPECT_EQ(rec().anim_timer(), 4);
    }
    // Their entries are T14, T16A and T18 (dx/dy every frame): the step
    // after an entry's last frame moves on by the entry's size and loads it.
    struct Timed {
        uint16_t type;
        uint32_t size;
        bool attr, dxdy;
    } timed[] = {{3, 14, false, false}, {11, 16, true, false}, {13, 18, true, true}};
    for (const Timed& k : timed) {
        SCOPED_TRACE(k.type);
        const uint32_t list = TABLE + 0x200;
        for (uint32_t n = 0; n < 2; n++) {
            uint32_t at = list + k.size * n;
            hm.poke_rom16(at, uint16_t(1 + 2 * n)), hm.poke_rom32(at + 2, frame_rec(20 + n));
            at += 6;
            if (k.attr) hm.poke_rom16(at, uint16_t(0x0A30 + n)), at += 2;
            for (uint32_t w = 0; w < 4; w++) hm.poke_rom16(at + 2 * w, uint16_t(0x0100 * (w + 1) + n));
            at += 8;
            if (k.dxdy) hm.poke_rom8(at, uint8_t(3 + n)), hm.poke_rom8(at + 1, uint8_t(-5 - int(n)));
        }
        put_obj(hm, 5, 3, GameObj().anim_list(list).pixel_x(100).pixel_y(200).flip(0xEE));
        ASSERT_EQ(scr_init(&ctx, obj, k.type), 0);
        EXPECT_EQ(rec().anim_timer(), 1);
        ASSERT_EQ(scr_tick(&ctx, obj, k.type), 0);  // 1 -> 0, the first entry's offset again
        ASSERT_EQ(scr_tick(&ctx, obj, k.type), 0);  // the second entry
        const GameObj o = rec();
        EXPECT_EQ(o.anim_list(), list + k.size);
        EXPECT_EQ(o.frame(), frame_rec(21));
        EXPECT_EQ(o.anim_timer(), 2);
        EXPECT_EQ(o.flip(), k.attr ? 0x31 : 0xEE);
        EXPECT_EQ(o.box_left(), 0x0101);
        EXPECT_EQ(o.box_bottom(), 0x0401);
        // Start and tick add the first entry's (3, -5), the second entry's load (4, -6).
        EXPECT_EQ(o.pixel_x(), k.dxdy ? 100 + 3 + 3 + 4 : 100);
        EXPECT_EQ(o.pixel_y(), k.dxdy ? 200 - 5 - 5 - 6 : 200);
    }
}

// ---- part state --------------------------------------------------------------------------------

class PartState : public Anim {
protected:
    const uint32_t shot = obj_addr(1, 0);

    PartState() {
        pool_all_free(hm);
        put_coll_list(hm, COLL_TARGETS, {});
        put_coll_list(hm, COLL_HAZARDS, {});
        // Type 1 direction table: sector 0's frame.
        hm.poke_rom32(DIRS, frame_rec(6));
    }
    // A part at (100, 50) with the box -8..8 x -4..12, anchored at (90, 40).
    GameObj part(uint8_t hit_by, uint8_t coll_flags) const {
        return GameObj()
            .anim_list(DIRS)
            .anim_type(1)
            .angle(0)  // sector 0 of the direction table
            .pixel_x(100)
            .pixel_y(50)
            .box_left(-8)
            .box_right(8)
            .box_top(-4)
            .box_bottom(12)
            .world_pixel_x(90)
            .world_pixel_y(40)
            .coll_flags(coll_flags)
            .hit_by(hit_by)
            .hit_partner(shot)
            .player_index(0x33);  // the part's own colour
    }
};

TEST_F(PartState, RegistersFlashesAndDraws) {
    struct Case {
        uint8_t colour, hit_by;
        uint8_t want_colour;
    } cases[] = {{0x00, 0, 0x33}, {0x00, 1, 6}, {6, 1, 8}, {6, 0, 8}, {8, 2, 6}};
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << int(k.colour) << "/" << int(k.hit_by));
        put_obj(hm, 5, 3, part(k.hit_by, 0).colour(k.colour));
        put_coll_list(hm, COLL_TARGETS, {});
        put_coll_list(hm, COLL_HAZARDS, {});
        hm.put32(RAM_SPRITE_PTR, SPRITE_START);
        const RowResult r = call_obj(PART_ROW);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(rec().colour(), k.want_colour);
        EXPECT_EQ(rec().hit_by(), k.hit_by);  // a part that takes damage keeps it
        EXPECT_EQ(rec().frame(), frame_rec(6));
        EXPECT_EQ(coll_list(hm, COLL_TARGETS), std::vector<uint32_t>{obj});
        EXPECT_EQ(coll_list(hm, COLL_HAZARDS), std::vector<uint32_t>{obj});
        EXPECT_EQ(hm.ram32(RAM_SPRITE_PTR), SPRITE_START + 16);
    }
}

TEST_F(PartState, ArmouredPartSparksWhereItWasHit) {
    // The shot at (105, 58) with the box -2..2 x -2..2: the overlap is x 103..107, y 56..60.
    put_obj(hm, 1, 0, GameObj().pixel_x(105).pixel_y(58).box_left(-2).box_right(2).box_top(-2).box_bottom(2));
    struct Case {
        const char* what;
        uint8_t hit_by;
        uint8_t shot_kind;
        uint16_t frame;
        bool spark;
        int16_t sx, sy;
        int16_t shot_x = 105, shot_y = 58;
    } cases[] = {
        {"shot of kind 0", 1, 0, 1, true, 105, 58},
        // Shots across the part's edges (x 92..108, y 46..62) take one edge
        // from each box on each axis: x 105..109 and y 43..47, then x 89..93
        // and y 61..65.
        {"shot across the right and top edges", 1, 0, 1, true, 106, 46, 107, 45},
        {"shot across the left and bottom edges", 1, 0, 1, true, 92, 61, 91, 63},
        {"shot of kind 4", 1, 4, 1, true, 105, 58},
        {"shot of kind 1, frame 4", 1, 1, 4, true, 105, 58},
        {"shot of kind 1, frame 5", 1, 1, 5, false, 0, 0},
        // No random offsets (the mask table is empty): the box centre.
        {"ship, frame 6", 2, 0, 6, true, 100, 54},
        {"ship, frame 7", 2, 0, 7, false, 0, 0},
        // Neither a ship nor a shot: no spark on a frame that suits both.
        {"hit_by 3, frame 12", 3, 0, 12, false, 0, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        pool_all_free(hm);
        put_obj(hm, 5, 3, part(k.hit_by, COLL_NO_DAMAGE_TAKEN));
        hm.put16(shot + 20, uint16_t(k.shot_x));
        hm.put16(shot + 24, uint16_t(k.shot_y));
        hm.put8(shot + 34, k.shot_kind);
        hm.put16(RAM_GAME_FRAME, k.frame);
        hm.put32(RAM_SPRITE_PTR, SPRITE_START);
        const RowResult r = call_obj(PART_ROW);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(rec().hit_by(), 0);
        EXPECT_EQ(hm.ram32(RAM_SPRITE_PTR), SPRITE_START + 16);
        const uint32_t spark = obj_addr(5, 0);
        EXPECT_EQ(obj_is_free(hm, 5, 0), !k.spark);
        if (k.spark) {
            const GameObj s = GameObj::at(hm, spark);
            EXPECT_EQ(s.handler(), OBJ_STATE_SPARK);
            EXPECT_EQ(s.parent(), obj);
            EXPECT_EQ(s.param(), uint32_t(uint16_t(k.sx - 90)) << 16 | uint16_t(k.sy - 40));
        }
    }
}

// A ship's contact sparks at a random point of the part's box: the row offset
// (range: half the height) is drawn first, then the column offset (half the width).
TEST_F(PartState, AShipSparkDrawsItsRowOffsetThenItsColumnOffset) {
    hm.poke_rom16(0x179530 + 2 * 13, 0x0007);  // ranges 4-7
    hm.poke_rom16(0x179530 + 2 * 12, 0x000F);  // ranges 8-15
    const auto draw = [](uint32_t s, uint16_t m, uint16_t mask) {
        int16_t v = int16_t(uint16_t(s >> 16) & mask);
        if (v > int16_t(m)) v = int16_t(v - m);
        return (s >> 24 & 1) ? int16_t(-v) : v;
    };
    // The chance (range 5) passes, then -3 of range 6 and 7 of range 8.
    const uint32_t seed = seed_ranged_for(
        [&](uint32_t s) {
            const uint32_t s1 = step_ranged(s), s2 = step_ranged(s1);
            return uint32_t(draw(s, 5, 7) == 0 && draw(s1, 6, 7) == -3 && draw(s2, 8, 15) == 7);
        },
        1);
    hm.put32(SB_RNG2_SEED, seed);
    // The box -8..8 x -4..8: half width 8, half height 6.
    put_obj(hm, 5, 3, part(2, COLL_NO_DAMAGE_TAKEN).box_bottom(8));
    hm.put16(RAM_GAME_FRAME, 9);
    const RowResult r = call_obj(PART_ROW);
    ASSERT_TRUE(r.done());
    ASSERT_FALSE(obj_is_free(hm, 5, 0));
    // (8 + 7 + 100 - 8, 6 - 3 + 50 - 4) from the anchor (90, 40).
    EXPECT_EQ(GameObj::at(hm, obj_addr(5, 0)).param(), uint32_t(107 - 90) << 16 | uint16_t(49 - 40));
    EXPECT_EQ(hm.ram32(SB_RNG2_SEED), step_ranged(step_ranged(step_ranged(seed))));
}

TEST_F(PartState, FailedChanceOrNegativeSparkXSpawnsNothing) {
    // The chance draw of range 5 uses the mask of bit 2; the seed's high word gives 3.
    hm.poke_rom16(0x179530 + 2 * 13, 0x0007);
    hm.put32(SB_RNG2_SEED, 0x00030000);
    put_obj(hm, 5, 3, part(2, COLL_NO_DAMAGE_TAKEN));
    hm.put16(RAM_GAME_FRAME, 0);
    RowResult r = call_obj(PART_ROW);
    ASSERT_TRUE(r.done());
    EXPECT_TRUE(obj_is_free(hm, 5, 0));
    EXPECT_EQ(rec().hit_by(), 0);

    hm.put32(SB_RNG2_SEED, 0);
    put_obj(hm, 5, 3, part(2, COLL_NO_DAMAGE_TAKEN).pixel_x(-20));
    r = call_obj(PART_ROW);
    ASSERT_TRUE(r.done());
    EXPECT_TRUE(obj_is_free(hm, 5, 0));
}

TEST_F(PartState, DeclinesOnATypeItsControllerDoesNotHandle) {
    put_obj(hm, 5, 3, part(1, COLL_NO_DAMAGE_TAKEN).anim_type(17));
    const RowResult r = call_obj(PART_ROW);
    EXPECT_TRUE(declined_clean(r));
}

// ---- rows ---------------------------------------------------------------------------------------

TEST(AnimRows, AllSixteenAreSubsystemFourObjectRows) {
    const tq_native_table_t* t = tq_native_program_table();
    ASSERT_NE(t, nullptr);
    const std::pair<uint32_t, const char*> rows[] = {
        {0x0E8B72, "Obj 0x0E8B72"},  {0x179550, "Obj 0x0179550"}, {0x17955E, "Obj 0x017955E"},
        {0x179572, "Obj 0x0179572"}, {0x1795A4, "Obj 0x01795A4"}, {0x1795CA, "Obj 0x01795CA"},
        {0x1795F6, "Obj 0x01795F6"}, {0x179600, "Obj 0x0179600"}, {0x17960A, "Obj 0x017960A"},
        {0x179614, "Obj 0x0179614"}, {0x17961E, "Obj 0x017961E"}, {0x179628, "Obj 0x0179628"},
        {0x179632, "Obj 0x0179632"}, {0x17963C, "Obj 0x017963C"}, {0x179646, "Obj 0x0179646"},
        {0x179650, "Obj 0x0179650"},
    };
    for (const auto& [addr, desc] : rows) {
        const auto it = std::find_if(t->rows.begin(), t->rows.end(), [&](const native_entry_t& e) { return e.addr == addr; });
        ASSERT_NE(it, t->rows.end()) << hex(addr);
        EXPECT_EQ(t->subsystem[size_t(it - t->rows.begin())], 4u) << hex(addr);
        EXPECT_EQ(it->kind, uint32_t(NATIVE_KIND_RTS)) << hex(addr);
        EXPECT_STREQ(it->desc, desc);
    }
}

}  // namespace
