// Effect sprites through their register-form rows: the registers each member
// leaves (one table), the paths and slots of the members that end, the burst
// pieces, the tumbler, the marker and the flipper.
#include "game/core/sounds.h"
#include "game/objects/fn_0C061E.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "game/core/obj_anim.h"
#include "game/core/obj_init.h"
#include "game/objects/fn_0C2DF2.h"
#include "game/objects/obj_0C7DBA.h"
#include "tests/game/objects/effect_fixture.h"
#include "tests/game/objects/group_rows.h"
#include "tests/support/game_views.h"
#include "tests/support/m68k_asm.h"
#include "tests/support/rom_tables.h"

namespace {

using namespace tq_test;

// The tests in this file put their object in this one record; the literal pair (4, 3) passed to
// put_obj and obj_is_free names the same place, so the two must change together.
constexpr uint32_t OBJ = obj_addr(4, 3);
constexpr uint32_t TILE = 0x1D0000, TILE2 = 0x1D0010, GRID = 0x1D0100;  // frames
constexpr uint32_t LIST = 0x1D0200;  // a list a test puts at a field
// These two members look their list up at a fixed ROM address instead of in a record field, so a
// test has to write its list at that very address.
constexpr uint32_t LIST_RISER = 0x0C095E, LIST_MARKER = 0x0C2362;
// The two frames carry unlike attribute words, so a D0 built from the wrong frame shows up in the
// register comparison.
constexpr uint16_t ATTR = 0x0A35, ATTR2 = 0x0C51;
constexpr uint32_t SPR = SPRITE_FIRST;

// What the game's sprite routine leaves in D0 after a one-tile frame.
uint32_t tile_d0(int16_t x, uint16_t attr, uint16_t flip_word) {
    // The flip byte is XORed into the attribute's high byte, while a non-zero colour byte replaces
    // the low byte and a zero one leaves the frame's own. With attribute 0x0A35 and flip word
    // 0x0144 the steps give 0x0B35, then 0x0B44.
    uint16_t w = attr ^ (flip_word & 0xFF00);
    if (flip_word & 0xFF) w = uint16_t((w & 0xFF00) | (flip_word & 0xFF));
    // The x position is cut to 12 bits before it goes into the upper half, so -3 becomes 0x0FFD
    // and 0x1234 becomes 0x0234.
    return uint32_t(uint16_t(x) & 0xFFF) << 16 | w;
}

// An empty field means that the register has to come back exactly as it went in, so a default Want
// demands that the row disturbs none of the three.
struct Want {
    std::optional<uint32_t> d0 = {}, d1 = {}, a1 = {};
};

// Holds the frames and sound commands the tests share, and run(), which checks the return and the
// whole register set on each completed call. A test adds the record, list and slots it needs, and
// resets the sprite pointer itself when it wants the next draw to start at SPR again.
class EffectSprites : public EffectTest {
protected:
    EffectSprites() {
        rom_sine(hm);
        put_tile_frame(hm, TILE, 0x0101, ATTR);
        put_tile_frame(hm, TILE2, 0x0102, ATTR2);
        put_grid_frame(hm, GRID, 2, 3, 0x0200);
        // Both forms of the fanfare are registered because the marker start is run with the
        // alternate sound flag clear and then set.
        put_sound_commands(hm, {SOUND_FANFARE, SOUND_FANFARE + SOUND_ALT_SHIFT});
    }

    GameObj rec() const { return GameObj::at(hm, OBJ); }

    // The row with A0 = the object from a JSR: it returns to its caller with
    // A0 and every register but the ones `want` names as they were.
    RowResult run(uint32_t row, const Want& want) {
        // Registers start from known entry values, so one the row clobbers by mistake differs from
        // the expectation below even if the test never mentions it.
        native_regs_t regs = entry_regs();
        regs.a[0] = OBJ;
        const StackCall stack;
        RowResult r = call_row(row, stack, regs);
        // A row that declined has not returned to its caller, so the checks below would not apply.
        // Handing the result back early lets the tests of broken input pass it to
        // declined_clean().
        if (!r.done()) return r;
        EXPECT_TRUE(returned_to_caller(hm, r, stack)) << hex(row);
        native_regs_t expect = returned_regs(stack, regs);
        if (want.d0) expect.d[0] = *want.d0;
        if (want.d1) expect.d[1] = *want.d1;
        if (want.a1) expect.a[1] = *want.a1;
        EXPECT_TRUE(same_regs(r.regs, expect)) << hex(row);
        return r;
    }
};

// Entry values are needed where a row writes only the low word of a register: the expected long is
// then the old upper half joined to the new word.
const uint32_t D0_IN = entry_regs().d[0], D1_IN = entry_regs().d[1];

// The twins' draw: the game's draw routine, then the registers it leaves.
const std::string DRAW_TWIN = R"(
draw:   jsr     0x001282
        movea.l 0x407360,%a1
        move.l  %a2,-(%sp)
        movea.l 16(%a0),%a2
        cmpi.l  #0x00010001,(%a2)
        bne.s   5f
        move.w  20(%a0),%d0
        andi.w  #0xFFF,%d0
        swap    %d0
        move.w  28(%a0),%d1
        andi.w  #0xFF00,%d1
        move.w  6(%a2),%d0
        eor.w   %d1,%d0
        tst.b   29(%a0)
        beq.s   4f
        move.b  29(%a0),%d0
4:      movea.l (%sp)+,%a2
        rts
5:      move.l  #0x0000FFFF,%d0
        move.w  (%a2),%d1
        subq.w  #1,%d1
        swap    %d1
        move.w  #0xFFFF,%d1
        movea.l (%sp)+,%a2
        rts
)";

// An effect record at the start of its list, unflipped, unzoomed and in the
// frame's own colours; a test sets what differs.
GameObj fx() { return GameObj().anim_list(0).anim_timer(0).flip(0).colour(0).zoom_y(0).zoom_x(0).x(0).y(0).param(0); }
// A one-tile draw writes just the low word of D1, as the flip byte followed by a zero byte. A 2 by
// 3 grid frame instead leaves 0x0001FFFF, rows minus one above 0xFFFF, which is why the grid cases
// spell their D1 out.
uint32_t d1_after_tile(uint16_t flip_word) { return (D1_IN & 0xFFFF0000) | (flip_word & 0xFF00); }

// Runs each member once from a record set up for one ordinary frame. The expected D0 tells what
// the member did last: a tile's value when the draw came last, or a speed such as 0x7777 when the
// movement after the draw reloaded the register. A1 shows how many 16-byte sprite entries were
// written.
TEST_F(EffectSprites, EveryMemberLeavesTheRegistersOfItsRow) {
    // This is the word at +28 as the record holds it, flip byte above colour byte. It has to match
    // what obj() below sets, because the expected values are computed from it and not read back.
    const uint16_t flip = 0x0100;  // flip byte 1, own colour
    struct Case {
        const char* name;
        uint32_t row;
        std::function<void(HandMachine&)> setup;
        std::function<Want()> want;
        uint32_t next;  // 0: freed
    };
    auto obj = [](GameObj o) { return o.flip(1).colour(0); };
    const Case cases[] = {
        {"end of effect 0", 0x0C061E, [&](HandMachine& m) { put_obj(m, 4, 3, obj(fx().frame(TILE))); },
         [] { return Want{}; }, 0},
        {"drifter A start", 0x0C0630, [&](HandMachine& m) { put_obj(m, 4, 3, obj(fx())); },
         [] { return Want{}; }, 0x0C065C},
        {"drifter A", 0x0C065C,
         [&](HandMachine& m) {
             put_anim_list(m, LIST_DRIFTER_A, {{3, TILE}, {-1, 0}});
             put_obj(m, 4, 3, obj(fx().x(10 << 16)));
             m.put32(OBJ + 92, LIST_DRIFTER_A);
             m.put16(OBJ + 96, 5);
         },
         [&] { return Want{tile_d0(10, ATTR, flip), d1_after_tile(flip), SPR + 16}; }, 0x0C065C},
        {"drifter B start", 0x0C06AE, [&](HandMachine& m) { put_obj(m, 4, 3, obj(fx())); },
         [] { return Want{}; }, 0x0C06E0},
        {"drifter B", 0x0C06E0,
         [&](HandMachine& m) {
             put_anim_list(m, LIST_DRIFTER_B, {{3, TILE2}, {-1, 0}});
             // A negative position checks the 12-bit cut of x in D0, which the positive positions
             // of the other cases leave untouched.
             put_obj(m, 4, 3, obj(fx().x(-3 << 16)));
             m.put32(OBJ + 92, LIST_DRIFTER_B);
         },
         [&] { return Want{tile_d0(-3, ATTR2, flip), d1_after_tile(flip), SPR + 16}; }, 0x0C06E0},
        {"timed animation", 0x0C08AC,
         [&](HandMachine& m) {
             put_anim_list(m, LIST, {{2, TILE}, {0, 0}});
             put_obj(m, 4, 3, obj(fx().x(40 << 16)));
             m.put32(OBJ + 92, LIST);
             m.put16(OBJ + 96, 5);
         },
         [&] { return Want{tile_d0(40, ATTR, flip), d1_after_tile(flip), SPR + 16}; }, 0x0C08AC},
        {"wait", 0x0C092E, [&](HandMachine& m) { put_obj(m, 4, 3, obj(fx().timer(2))); },
         [] { return Want{}; }, 0x0C092E},
        {"riser", 0x0C0942,
         [&](HandMachine& m) {
             put_anim_list(m, LIST_RISER, {{4, TILE2}, {-1, 0}});
             put_obj(m, 4, 3, obj(fx().x(0x12 << 16)));
         },
         [&] { return Want{tile_d0(0x12, ATTR2, flip), d1_after_tile(flip), SPR + 16}; }, 0x0C0942},
        {"slider", 0x0C0D78,
         [&](HandMachine& m) { put_obj(m, 4, 3, obj(fx().frame(TILE).x(50 << 16).script(0x00012000))); },
         [&] { return Want{0x00012000, d1_after_tile(flip), SPR + 16}; }, 0x0C0D78},
        {"slider twin", 0x0C0DF4,
         [&](HandMachine& m) { put_obj(m, 4, 3, obj(fx().frame(GRID).x(50 << 16).script(0xFFFF0000))); },
         [&] { return Want{0xFFFF0000, 0x0001FFFF, SPR + 6 * 16}; }, 0x0C0DF4},
        {"still sprite (grid)", 0x0C12AA,
         [&](HandMachine& m) { put_obj(m, 4, 3, obj(fx().frame(GRID))); },
         [&] { return Want{0x0000FFFF, 0x0001FFFF, SPR + 6 * 16}; }, 0x0C12AA},
        {"animated sprite", 0x0C12F6,
         [&](HandMachine& m) {
             // The count starts at 1 on a step that lasts one frame, so this run counts to 2,
             // moves on and shows the second step. The expected D0 therefore uses ATTR2 and not
             // ATTR.
             put_anim_list(m, LIST, {{1, TILE}, {1, TILE2}, {-1, 0}});
             put_obj(m, 4, 3, obj(fx().x(7 << 16).script(LIST)).anim_timer(1));
         },
         [&] { return Want{tile_d0(7, ATTR2, flip), d1_after_tile(flip), SPR + 16}; }, 0x0C12F6},
        {"faller", 0x0C18AE,
         [&](HandMachine& m) { put_obj(m, 4, 3, obj(fx().frame(TILE).x(9 << 16).y(20 << 16).script(0x300))); },
         [&] { return Want{0x300, d1_after_tile(flip), SPR + 16}; }, 0x0C18AE},
        {"burst piece A", 0x0C1998,
         [&](HandMachine& m) {
             put_anim_list(m, LIST, {{5, TILE}, {-1, 0}});
             put_obj(m, 4, 3, obj(fx()));
             m.put32(OBJ + 68, 30 << 16);
             m.put32(OBJ + 76, LIST);
             // The vertical speed is the last value the member loads, so it comes back in D0 as it
             // was before this frame's acceleration.
             m.put32(OBJ + 84, 0x7777);
             m.put16(OBJ + 96, 2);
         },
         [&] { return Want{0x7777, d1_after_tile(flip), SPR + 16}; }, 0x0C1998},
        {"burst piece B", 0x0C1A56,
         [&](HandMachine& m) {
             put_anim_list(m, LIST, {{5, TILE}, {-1, 0}});
             put_obj(m, 4, 3, obj(fx()));
             m.put32(OBJ + 68, 30 << 16);
             m.put32(OBJ + 76, LIST);
             m.put32(OBJ + 84, 0xFFFF8000);
             m.put16(OBJ + 96, 2);
         },
         [&] { return Want{0xFFFF8000, d1_after_tile(flip), SPR + 16}; }, 0x0C1A56},
        {"line wipe wait", 0x0C1B0A, [&](HandMachine& m) { put_obj(m, 4, 3, obj(fx().timer(1))); },
         [] { return Want{0x0000EEEE}; }, 0x0C1B3C},
        {"slow riser", 0x0C1B3C,
         [&](HandMachine& m) { put_obj(m, 4, 3, fx().frame(TILE).x(0x1234 << 16).flip(1).colour(0x44)); },
         [&] { return Want{tile_d0(0x1234, ATTR, 0x0144), d1_after_tile(flip), SPR + 16}; }, 0x0C1B3C},
        {"two-part sprite", 0x0C1D30,
         [&](HandMachine& m) {
             // This member draws two frames from fixed ROM addresses. Their attributes differ so
             // that D0 proves which came last: the one at 0x0537D0, with A1 32 bytes on for the
             // two tiles.
             put_tile_frame(m, 0x053C84, 0x0301, 0x1111);
             put_tile_frame(m, 0x0537D0, 0x0302, 0x2222);
             put_obj(m, 4, 3, obj(fx().x(3 << 16)));
         },
         [&] { return Want{tile_d0(3, 0x2222, flip), d1_after_tile(flip), SPR + 32}; }, 0x0C1D30},
        {"bobber", 0x0C1D94,
         [&](HandMachine& m) { put_obj(m, 4, 3, obj(fx().frame(TILE).x(100 << 16))); },
         [&] { return Want{tile_d0(100, ATTR, flip), d1_after_tile(flip), SPR + 16}; }, 0x0C1D94},
        {"marker start", 0x0C22E0,
         [&](HandMachine& m) { put_obj(m, 4, 3, obj(fx().param(0x0050F307))); },
         [] { return Want{(D0_IN & 0xFFFF0000) | 7}; }, 0x0C2332},
        {"marker", 0x0C2332,
         [&](HandMachine& m) {
             put_anim_list(m, LIST_MARKER, {{4, TILE2}, {0, 0}});
             put_obj(m, 4, 3, obj(fx().x(60 << 16).behaviour(LIST_MARKER)));
             m.put16(OBJ + 96, 38);
         },
         [&] { return Want{tile_d0(60, ATTR2, flip), d1_after_tile(flip), SPR + 16}; }, 0x0C2332},
        {"tumbler", 0x0C23EE,
         [&](HandMachine& m) {
             put_obj(m, 4, 3, obj(fx().frame(GRID)));
             m.put32(OBJ + 80, 0x5555);
             m.put16(OBJ + 96, 8);
         },
         [&] { return Want{0x5555, 0x0001FFFF, SPR + 6 * 16}; }, 0x0C23EE},
        {"flipper", 0x0C44DC,
         [&](HandMachine& m) {
             // The two frame pointers sit at +68 and +72, which the builder calls script and
             // behaviour. The record is given flip byte 1, yet the expected D1 uses flip word 0,
             // since the member rewrites the flip from its phase before it draws.
             put_obj(m, 4, 3, obj(fx().x(0x00500000).script(TILE).behaviour(TILE2)));
             m.put32(OBJ + 92, 0x300);
             m.put32(OBJ + 96, 0);  // its phase: the cosine at its top, upright
         },
         [&] { return Want{0x300, d1_after_tile(0), SPR + 32}; }, 0x0C44DC},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Each case starts with an empty pool and the sprite pointer back at SPR; otherwise the A1
        // expected by a case would depend on how many tiles the cases before it drew.
        pool_all_free(hm);
        hm.put32(RAM_SPRITE_PTR, SPR);
        k.setup(hm);
        // The setups leave the handler alone, so it is written here. A case whose next equals its
        // row thereby checks that the member stayed in its state.
        hm.put32(OBJ, k.row);
        const Want want = k.want();
        const RowResult r = run(k.row, want);
        ASSERT_TRUE(r.done());
        if (k.next == 0)
            EXPECT_TRUE(obj_is_free(hm, 4, 3));
        else
            EXPECT_EQ(rec().handler(), k.next);
    }
}

}  // namespace

namespace {

TEST_F(EffectSprites, DriftersFollowTheSineAndEndWithTheirListWithoutDrawing) {
    struct Case {
        uint32_t row, list, slot;
        uint32_t dx;
    };
    // The slot addresses are entries 2 and 3 of the table that starts at 0x4088CE. Each drifter
    // clears its own, and the last column is how far it moves right in one frame.
    const Case cases[] = {{0x0C065C, LIST_DRIFTER_A, 0x4088D6, 0x2000}, {0x0C06E0, LIST_DRIFTER_B, 0x4088DA, 0x4000}};
    for (const Case& k : cases) {
        SCOPED_TRACE(hex(k.row));
        pool_all_free(hm);
        hm.put32(RAM_SPRITE_PTR, SPR);
        // The end marker is -5 here and -1 elsewhere, which shows that a negative count of another
        // size ends the list too.
        put_anim_list(hm, k.list, {{1, TILE}, {-5, 0}});
        put_obj(hm, 4, 3, fx().handler(k.row).x(0x00201000).y(0x00400000));
        hm.put32(OBJ + 92, k.list);
        hm.put16(OBJ + 96, 0x01C5);  // the sine angle is the low byte
        hm.put32(k.slot, OBJ);
        // The neighbouring slot holds a marker value, so a clear at the wrong index or one that is
        // too wide is noticed.
        hm.put32(k.slot - 4, 0x11111111);

        ASSERT_TRUE(run(k.row, {tile_d0(0x20, ATTR, 0), d1_after_tile(0), SPR + 16}).done());
        EXPECT_EQ(rec().x(), int32_t(0x00201000 + k.dx));
        EXPECT_EQ(rec().y(), 0x00400000 + sin_entry(0xC5));
        EXPECT_EQ(hm.ram16(OBJ + 96), 0x01C7);
        EXPECT_EQ(tiles_from(SPR), (std::vector<uint16_t>{0x0101}));

        // The next frame counts past the one-frame step onto the end marker.
        hm.put32(RAM_SPRITE_PTR, SPR);
        // On the last frame the member still adds the sine of the advanced angle, 0xC7, before it
        // looks at the list. D0 keeps the upper half of that sine under the cursor 6, D1's low
        // word holds the count 2 that ran past the step, and A1 is left at the list.
        const uint32_t s = uint32_t(int32_t(sin_entry(0xC7)));
        const RowResult r = run(k.row, {(s & 0xFFFF0000) | 6, (D1_IN & 0xFFFF0000) | 2, k.list});
        ASSERT_TRUE(r.done());
        EXPECT_TRUE(obj_is_free(hm, 4, 3));
        EXPECT_EQ(hm.ram32(k.slot), 0u);
        EXPECT_EQ(hm.ram32(k.slot - 4), 0x11111111u);
        // The sprite pointer has not moved, so the frame that frees the drifter draws nothing.
        EXPECT_EQ(hm.ram32(RAM_SPRITE_PTR), SPR);

        // Started on the end marker, nothing is counted: D1 stays.
        put_obj(hm, 4, 3, fx().handler(k.row).anim_list(6 << 16));
        // A list step is six bytes, a count word and a frame address, so cursor 6 stands directly
        // on the end marker. The cursor is the upper word of the builder's anim_list value.
        hm.put32(OBJ + 92, k.list);
        hm.put16(OBJ + 96, 0);
        ASSERT_TRUE(run(k.row, {6, std::nullopt, k.list}).done());  // sine of 0 is 0
        EXPECT_TRUE(obj_is_free(hm, 4, 3));
    }
}

TEST_F(EffectSprites, StartsFillTheirRecords) {
    // The flip, colour, hit points, script and timer fields start non-zero, so a field the start
    // should clear cannot pass just because it was already zero.
    put_obj(hm, 4, 3, fx().handler(0x0C0630).flip(3).colour(9).hp(5).script(1).anim_timer(4));
    ASSERT_TRUE(run(0x0C0630, {}).done());
    EXPECT_EQ(rec().x(), 128 << 16);
    EXPECT_EQ(rec().y(), 112 << 16);
    EXPECT_EQ(hm.ram32(OBJ + 92), LIST_DRIFTER_A);
    EXPECT_EQ(hm.ram16(OBJ + 96), 132);
    EXPECT_EQ(rec().get<uint16_t>(28), 0);
    EXPECT_EQ(rec().hp(), 0);
    EXPECT_EQ(rec().anim_timer(), 0);

    put_obj(hm, 4, 3, fx().handler(0x0C06AE).flip(3).colour(9).x(5).hp(5).anim_timer(4));
    ASSERT_TRUE(run(0x0C06AE, {}).done());
    // The four bytes left below the stack pointer are the return address 0x0C06B4 of the six-byte
    // call at the head of the row. They count as part of the row's result although they lie under
    // the stack.
    EXPECT_EQ(below_entry_a7(hm, StackCall{}, 4), (std::vector<uint8_t>{0x00, 0x0C, 0x06, 0xB4}));
    EXPECT_EQ(rec().flip(), 0);
    EXPECT_EQ(rec().hp(), 0);
    EXPECT_EQ(rec().anim_timer(), 0);
    // This start sets a colour of its own, where drifter A's start clears the whole word at +28.
    EXPECT_EQ(rec().colour(), 164);
    EXPECT_EQ(rec().x(), 0);
    EXPECT_EQ(rec().y(), 64 << 16);
    EXPECT_EQ(hm.ram32(OBJ + 92), LIST_DRIFTER_B);
    EXPECT_EQ(hm.ram16(OBJ + 96), 140);

    // The end state of effect 0 leaves A0 below the stack and clears slot 0 only.
    put_obj(hm, 4, 3, fx().handler(0x0C061E));
    hm.put32(RAM_FX_SLOTS, OBJ);
    hm.put32(RAM_FX_SLOTS + 4, OBJ);
    ASSERT_TRUE(run(0x0C061E, {}).done());
    EXPECT_EQ(hm.ram32(RAM_FX_SLOTS), 0u);
    EXPECT_EQ(hm.ram32(RAM_FX_SLOTS + 4), OBJ);
    EXPECT_TRUE(obj_is_free(hm, 4, 3));
    EXPECT_EQ(hm.ram32(STACK_TOP - 8), OBJ);
}

TEST_F(EffectSprites, TimedAnimationKeepsItsLastFrameAndClearsTheSlotItNames) {
    // The record begins on the second step, whose count of 0 means hold. Its frame TILE2 must
    // never appear: the record keeps TILE, and D0 is checked against TILE's attribute.
    put_anim_list(hm, LIST, {{2, TILE}, {0, TILE2}});
    put_obj(hm, 4, 3, fx().handler(0x0C08AC).frame(TILE).anim_list(6 << 16));
    hm.put32(OBJ + 92, LIST);
    // The word at +88 is a byte offset into the slot table, not an index, so 0x10 names the fifth
    // slot. The word at +96 counts frames: 1 drops to 0 and the object lives on, and the next
    // frame takes it below 0 and frees it.
    hm.put16(OBJ + 88, 0x10);
    hm.put16(OBJ + 96, 1);
    hm.put32(RAM_FX_SLOTS + 0x10, OBJ);
    hm.put32(RAM_FX_SLOTS + 0x0C, OBJ);
    ASSERT_TRUE(run(0x0C08AC, {tile_d0(0, ATTR, 0), d1_after_tile(0), SPR + 16}).done());
    EXPECT_EQ(rec().frame(), TILE);
    EXPECT_EQ(hm.ram16(OBJ + 96), 0);
    EXPECT_FALSE(obj_is_free(hm, 4, 3));

    hm.put32(RAM_SPRITE_PTR, SPR);
    // The last frame is still drawn, as A1 shows, and only then is the slot cleared, which leaves
    // the slot offset 0x10 in D0.
    ASSERT_TRUE(run(0x0C08AC, {0x10, d1_after_tile(0), SPR + 16}).done());
    EXPECT_TRUE(obj_is_free(hm, 4, 3));
    EXPECT_EQ(hm.ram32(RAM_FX_SLOTS + 0x10), 0u);
    EXPECT_EQ(hm.ram32(RAM_FX_SLOTS + 0x0C), OBJ);
}

TEST_F(EffectSprites, WaitsCountTheirTimerDown) {
    struct Case {
        uint16_t timer;
        bool stays;
    };
    // The wait goes on while the decremented word, taken as signed, is above 0. Thus 0x8000
    // becomes 0x7FFF and stays, while 0x8001 becomes 0x8000 and ends. A test of the value before
    // the subtraction would give other answers for these.
    const Case cases[] = {{2, true}, {1, false}, {0, false}, {0x8000, true}, {0x8001, false}, {0xFFFF, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.timer);
        put_obj(hm, 4, 3, fx().handler(0x0C092E).timer(k.timer));
        ASSERT_TRUE(run(0x0C092E, {}).done());
        EXPECT_EQ(rec().timer(), uint16_t(k.timer - 1));
        EXPECT_EQ(rec().handler(), k.stays ? 0x0C092Eu : 0x0C0942u);
        // The wait passes into the riser state at 0x0C0942 and gives it 30 in the word at +96.
        if (!k.stays) { EXPECT_EQ(hm.ram16(OBJ + 96), 30); }

        hm.put16(tq_test::RAM_LINE_OFFSET, 0x30);
        put_obj(hm, 4, 3, fx().handler(0x0C1B0A).timer(k.timer));
        const RowResult r = run(0x0C1B0A, k.stays ? Want{} : Want{0x0000EEEE});
        ASSERT_TRUE(r.done());
        if (k.stays) {
            // While it waits, this member touches nothing but its two timer bytes.
            EXPECT_TRUE(writes_only(r, {{OBJ + 6, OBJ + 7}}));
        } else {
            // When the wait ends, the handler and timer change and a run of 144 words is filled
            // with 0xEEEE. writes_only() merely bounds the writes, so the first and last words are
            // read as well to prove that the fill reaches both ends.
            EXPECT_TRUE(writes_only(r, {{OBJ, OBJ + 7}, {0x627630, 0x627630 + 2 * 144 - 1}}));
            EXPECT_EQ(hm.ram16(0x627630), 0xEEEE);
            EXPECT_EQ(hm.ram16(0x627630 + 2 * 143), 0xEEEE);
            EXPECT_EQ(rec().handler(), 0x0C1B3Cu);
        }
    }
}

TEST_F(EffectSprites, RisersSlidersFallerAndBobberMove) {
    put_anim_list(hm, LIST_RISER, {{4, TILE2}, {-1, 0}});
    put_obj(hm, 4, 3, fx().handler(0x0C0942).y(0x00300000));
    ASSERT_TRUE(run(0x0C0942, {tile_d0(0, ATTR2, 0), d1_after_tile(0), SPR + 16}).done());
    // The riser climbs half a pixel a frame, 0x8000 in 16.16 fixed point; the slow riser further
    // down climbs a quarter, 0x4000.
    EXPECT_EQ(rec().y(), 0x002F8000);
    EXPECT_EQ(below_entry_a7(hm, StackCall{}, 4), (std::vector<uint8_t>{0x00, 0x0C, 0x09, 0x54}));

    put_obj(hm, 4, 3, fx().handler(0x0C1B3C).frame(TILE).y(0x00300000));
    hm.put32(RAM_SPRITE_PTR, SPR);
    ASSERT_TRUE(run(0x0C1B3C, {tile_d0(0, ATTR, 0), d1_after_tile(0), SPR + 16}).done());
    EXPECT_EQ(rec().y(), 0x002FC000);

    for (uint32_t row : {0x0C0D78u, 0x0C0DF4u}) {
        put_obj(hm, 4, 3, fx().handler(row).frame(TILE).x(0x00300000).script(0xFFFE8000));
        hm.put32(RAM_SPRITE_PTR, SPR);
        ASSERT_TRUE(run(row, {0xFFFE8000, d1_after_tile(0), SPR + 16}).done());
        // The speed at +68 is subtracted from x: 0xFFFE8000 is -1.5 pixels, so 0x30.0000 becomes
        // 0x31.8000, a move to the right.
        EXPECT_EQ(rec().x(), 0x00318000);  // drawn before it moves
    }

    // The faller accelerates by 64 a frame and ends at line 128 in its slot.
    put_obj(hm, 4, 3, fx().handler(0x0C18AE).frame(TILE).y(0x007FF000).script(0x800));
    // The limit is 0x00800000. The first frame adds 0x800 to 0x007FF000 and stops just short at
    // 0x007FF800; the second adds the raised speed 0x840, reaches 0x00800040 and frees the object.
    hm.put32(0x4088D2, OBJ);
    hm.put32(RAM_SPRITE_PTR, SPR);
    ASSERT_TRUE(run(0x0C18AE, {0x800, d1_after_tile(0), SPR + 16}).done());
    EXPECT_EQ(rec().y(), 0x007FF800);
    EXPECT_EQ(rec().script(), 0x840u);
    EXPECT_FALSE(obj_is_free(hm, 4, 3));
    hm.put32(RAM_SPRITE_PTR, SPR);
    ASSERT_TRUE(run(0x0C18AE, {0x840, d1_after_tile(0), SPR + 16}).done());
    EXPECT_TRUE(obj_is_free(hm, 4, 3));
    EXPECT_EQ(hm.ram32(0x4088D2), 0u);
    // Line 128 is a signed bound: a faller still above the screen's top falls on.
    for (const int32_t y : {int32_t(0xFF7FF000), int32_t(0xFFFF0000)}) {
        SCOPED_TRACE(hex(uint32_t(y)));
        put_obj(hm, 4, 3, fx().handler(0x0C18AE).frame(TILE).y(y).script(0x800));
        hm.put32(0x4088D2, OBJ);
        hm.put32(RAM_SPRITE_PTR, SPR);
        ASSERT_TRUE(run(0x0C18AE, {0x800, d1_after_tile(0), SPR + 16}).done());
        // Read as unsigned, both of these heights would lie far past the limit, and the object
        // would be freed and its slot cleared on the first frame.
        EXPECT_EQ(rec().y(), y + 0x800);
        EXPECT_FALSE(obj_is_free(hm, 4, 3));
        EXPECT_EQ(hm.ram32(0x4088D2), OBJ);
    }

    // The bobber's height follows the size of the sine at the phase's low 7 bits.
    for (uint16_t phase : {0x0005, 0x00C5, 0x0040}) {
        SCOPED_TRACE(phase);
        // The old height of 7 must vanish: the bobber computes its height afresh each frame and
        // does not add to the one in the record.
        put_obj(hm, 4, 3, fx().handler(0x0C1D94).frame(TILE).y(7));
        // The phase is a global word outside the record, so a test sets it separately from the
        // object.
        hm.put16(0x4088F2, phase);
        hm.put32(RAM_SPRITE_PTR, SPR);
        ASSERT_TRUE(run(0x0C1D94, {tile_d0(0, ATTR, 0), d1_after_tile(0), SPR + 16}).done());
        const int32_t s = std::abs(int32_t(sin_entry(phase & 0x7F)));
        // The base height is 136.0. At phase 0x40 the sine is at its peak of 16384, and 16384 x
        // 128 is 32.0 pixels, which puts the object at 104.0. Phase 0xC5 masks to 0x45.
        EXPECT_EQ(rec().y(), 0x880000 - s * 128);
    }
}

TEST_F(EffectSprites, BurstPiecesShrinkAboutTheirCentreAndFall) {
    struct Case {
        uint32_t row, slot;
        int32_t ax;
    };
    // The two pieces differ in their handler, in the slot they clear (entries 4 and 5) and in the
    // sideways acceleration, 32 against 384 a frame. The rest is checked with the same numbers.
    for (const Case& k : {Case{0x0C1998, 0x4088DE, 32}, Case{0x0C1A56, 0x4088E2, 384}}) {
        SCOPED_TRACE(hex(k.row));
        put_anim_list(hm, LIST, {{1, TILE}, {1, TILE2}, {-1, 0}});
        put_obj(hm, 4, 3, fx().handler(k.row));
        hm.put32(OBJ + 68, 0x00400000);
        hm.put32(OBJ + 72, 0x00200000);
        hm.put32(OBJ + 76, LIST);
        hm.put32(OBJ + 80, 0x00010000);
        hm.put32(OBJ + 84, 0xFFFF0000);
        // The word at +96 is both the life left and the zoom. With life 1 the piece is drawn at
        // zoom 1, offset by 0x3800 on each axis from the base point at +68 and +72; the base
        // itself moves by the speeds at +80 and +84.
        hm.put16(OBJ + 96, 1);
        hm.put32(k.slot, OBJ);

        hm.put32(RAM_SPRITE_PTR, SPR);
        ASSERT_TRUE(run(k.row, {0xFFFF0000, d1_after_tile(0), SPR + 16}).done());
        EXPECT_EQ(rec().zoom_x(), 1);
        EXPECT_EQ(rec().zoom_y(), 1);
        EXPECT_EQ(rec().x(), 0x00403800);
        EXPECT_EQ(rec().y(), 0x00203800);
        EXPECT_EQ(hm.ram32(OBJ + 68), 0x00410000u);
        EXPECT_EQ(hm.ram32(OBJ + 72), 0x001F0000u);
        EXPECT_EQ(int32_t(hm.ram32(OBJ + 80)), 0x00010000 + k.ax);
        EXPECT_EQ(hm.ram32(OBJ + 84), 0xFFFF0200u);
        EXPECT_EQ(hm.ram16(OBJ + 96), 0);
        EXPECT_FALSE(obj_is_free(hm, 4, 3));

        hm.put32(RAM_SPRITE_PTR, SPR);
        // The second frame finds life 0: the piece is drawn once more at its base point, then the
        // life drops below 0 and the object and its slot are released. D0 is the vertical speed
        // from before the final gain of 512.
        ASSERT_TRUE(run(k.row, {0xFFFF0200, d1_after_tile(0), SPR + 16}).done());
        EXPECT_EQ(rec().x(), 0x00410000);  // zoom 0: on the base point
        EXPECT_EQ(rec().frame(), TILE2);
        EXPECT_TRUE(obj_is_free(hm, 4, 3));
        EXPECT_EQ(hm.ram32(k.slot), 0u);
    }
}

TEST_F(EffectSprites, TumblerGrowsSmallerAndFallsWithoutASlot) {
    put_obj(hm, 4, 3, fx().handler(0x0C23EE).frame(TILE));
    hm.put32(OBJ + 68, 0x00100000);
    hm.put32(OBJ + 72, 0x00200000);
    hm.put32(OBJ + 76, 0x00008000);
    hm.put32(OBJ + 80, 0xFFFFC000);
    hm.put16(OBJ + 96, 0x0155);  // x 3 = 0x03FF, >> 3 = 0x7F
    // The first slot holds a foreign value that has to survive the end below, since this member
    // owns no slot.
    hm.put32(RAM_FX_SLOTS, 0x12345678);
    ASSERT_TRUE(run(0x0C23EE, {0xFFFFC000, d1_after_tile(0), SPR + 16}).done());
    EXPECT_EQ(rec().zoom_x(), 0x7F);
    EXPECT_EQ(rec().zoom_y(), 0x7F);
    // Each unit of zoom moves the sprite 0x2000 right and 0x1800 down, so the point it shrinks
    // about is not on the diagonal as it is for the burst pieces. Both speeds then gain 60, which
    // is 0x3C.
    EXPECT_EQ(rec().x(), 0x00100000 + 0x7F * 0x2000);
    EXPECT_EQ(rec().y(), 0x00200000 + 0x7F * 0x1800);
    EXPECT_EQ(hm.ram32(OBJ + 68), 0x00108000u);
    EXPECT_EQ(hm.ram32(OBJ + 72), 0x001FC000u);
    EXPECT_EQ(hm.ram32(OBJ + 76), 0x0000803Cu);
    EXPECT_EQ(hm.ram32(OBJ + 80), 0xFFFFC03Cu);

    hm.put16(OBJ + 96, 0);
    hm.put32(RAM_SPRITE_PTR, SPR);
    // Life 0 still gets its draw; the word then goes below 0 and the object is freed. D0 is the
    // vertical speed as it was before the last gain of 60.
    ASSERT_TRUE(run(0x0C23EE, {0xFFFFC03C, d1_after_tile(0), SPR + 16}).done());
    EXPECT_TRUE(obj_is_free(hm, 4, 3));
    EXPECT_EQ(hm.ram32(RAM_FX_SLOTS), 0x12345678u);
}

TEST_F(EffectSprites, MarkerPlacesItselfAndItsEndClearsTheFirstSlotWord) {
    put_obj(hm, 4, 3, fx().handler(0x0C22E0).param(0xFFF0F30C).script(0xAAAAAAAA).colour(3));
    // The parameter unpacks from the top: the word 0xFFF0 is x = -16, the byte 0xF3 is y = -13,
    // and the byte 0x0C goes as a word to +68 and remains in D0's low word.
    const RowResult start = run(0x0C22E0, {(D0_IN & 0xFFFF0000) | 0x0C});
    ASSERT_TRUE(start.done());
    EXPECT_EQ(played(start), (std::vector<uint8_t>{SOUND_FANFARE}));
    EXPECT_EQ(hm.ram32(StackCall{}.entry_a7() - 4), OBJ);  // A0 saved below the stack
    EXPECT_EQ(rec().pixel_x(), -16);
    EXPECT_EQ(rec().pixel_y(), -13);
    EXPECT_EQ(rec().colour(), 0);
    EXPECT_EQ(hm.ram16(OBJ + 68), 0x000C);
    EXPECT_EQ(rec().behaviour(), LIST_MARKER);
    EXPECT_EQ(hm.ram16(OBJ + 96), 38);

    hm.put8(RAM_SND_ALT, 1);
    put_obj(hm, 4, 3, fx().handler(0x0C22E0));
    EXPECT_EQ(played(run(0x0C22E0, {D0_IN & 0xFFFF0000})), (std::vector<uint8_t>{SOUND_FANFARE + SOUND_ALT_SHIFT}));

    // 39 frames; the last one clears the word at the first slot, whatever
    // slot offset the start was given.
    put_anim_list(hm, LIST_MARKER, {{30, TILE}, {0, TILE2}});
    put_obj(hm, 4, 3, fx().handler(0x0C2332).behaviour(LIST_MARKER).script(0x000C0000));
    hm.put16(OBJ + 96, 38);
    hm.put32(RAM_FX_SLOTS, 0x12345678);
    hm.put32(RAM_FX_SLOTS + 0x0C, OBJ);
    uint32_t frames = 0;
    for (; frames < 50 && !obj_is_free(hm, 4, 3); frames++) {
        hm.put32(RAM_SPRITE_PTR, SPR);
        // The registers are set up by hand and not through run(), because the D0 to expect depends
        // on whether this call frees the object, and that is known only afterwards.
        native_regs_t regs = entry_regs();
        regs.a[0] = OBJ;
        const RowResult r = call_row(0x0C2332, StackCall{}, regs);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(r.regs.d[1], d1_after_tile(0));
        // From the 31st frame on, the list's zero-count step holds TILE, so D0 stays the same tile
        // value. On the freeing frame it is the offset taken from the byte at +68, here 0.
        EXPECT_EQ(r.regs.d[0], obj_is_free(hm, 4, 3) ? 0u : tile_d0(0, ATTR, 0)) << frames;
    }
    EXPECT_EQ(frames, 39u);
    // The clear is one word wide: the upper half of the long goes and 0x5678 remains.
    EXPECT_EQ(hm.ram32(RAM_FX_SLOTS), 0x00005678u);
    EXPECT_EQ(hm.ram32(RAM_FX_SLOTS + 0x0C), OBJ);

    // A byte +68 set some other way names the word the end clears.
    put_obj(hm, 4, 3, fx().handler(0x0C2332).behaviour(LIST_MARKER).script(0x080C0000).y(0x00030000));
    // With +96 at 0 this single call is the last frame. The byte at +68 is 8, so the word at slot
    // offset 8 is cleared and D0 ends as 8.
    hm.put16(OBJ + 96, 0);
    hm.put32(RAM_FX_SLOTS + 8, 0x12345678);
    hm.put32(RAM_SPRITE_PTR, SPR);
    native_regs_t regs = entry_regs();
    regs.a[0] = OBJ;
    const RowResult r = call_row(0x0C2332, StackCall{}, regs);
    ASSERT_TRUE(r.done());
    EXPECT_TRUE(obj_is_free(hm, 4, 3));
    EXPECT_EQ(r.regs.d[0], 8u);
    EXPECT_EQ(hm.ram32(RAM_FX_SLOTS + 8), 0x00005678u);
}

TEST_F(EffectSprites, FlipperTurnsAboutItsAxisAndLeavesAtTheLeft) {
    struct Case {
        uint16_t angle;
        uint8_t flip, zoom;
    };
    // The zoom byte is 255 - q with q = cos x 255 / 16384 rounded down, negated
    // when negative (so a negative cosine rounds its size up); mirrored then.
    auto zoom_at = [](uint16_t a) {
        // A quarter turn is 64 of the 256 table steps, so adding 64 to the angle reads the cosine
        // out of the sine table; the mask wraps angles from 192 up.
        const int32_t c = sin_entry((a + 64) & 0xFF);
        // 1020 / 65536 equals 255 / 16384. The row takes the upper word of the product, which
        // rounds towards minus infinity, so a cosine of 1 gives size 0 while -1 gives size 1.
        // Adding 65535 before the division reproduces that for the negative side.
        const int32_t q = c >= 0 ? c * 1020 / 65536 : (-c * 1020 + 65535) / 65536;
        return uint8_t(255 - q);
    };
    const Case cases[] = {{0, 0, 0}, {64, 0, 255}, {128, 2, 0}, {192, 0, 255}, {100, 2, zoom_at(100)}, {20, 0, zoom_at(20)}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.angle);
        put_obj(hm, 4, 3, fx().handler(0x0C44DC).x(0x00A00000).flip(1).script(TILE).behaviour(TILE2));
        hm.put32(OBJ + 76, 0x00100000);
        hm.put32(OBJ + 92, 0x1000);
        // The phase is 16.16 with the angle in the upper word. The half set in the fraction must
        // not affect the heading, but it has to be carried through the addition checked below.
        hm.put32(OBJ + 96, uint32_t(k.angle) << 16 | 0x8000);
        hm.put32(RAM_SPRITE_PTR, SPR);
        ASSERT_TRUE(run(0x0C44DC, {0x1000, d1_after_tile(uint16_t(k.flip << 8)), SPR + 32}).done());
        EXPECT_EQ(rec().flip(), k.flip);
        EXPECT_EQ(rec().zoom_y(), k.zoom);
        // The sprite is lowered by 10240, or 0.15625 pixel, for each unit of zoom. Edge on, at
        // zoom 255, that comes to about 39.8 pixels below the base height at +76.
        EXPECT_EQ(rec().y(), 0x00100000 + int32_t(k.zoom) * 10240);
        EXPECT_EQ(rec().x(), 0x00A00000 - 0x3400);
        EXPECT_EQ(hm.ram32(OBJ + 96), (uint32_t(k.angle) << 16 | 0x8000) + 0x1000);
        EXPECT_EQ(hm.ram32(OBJ + 92), 0x1080u);
        EXPECT_EQ(tiles_from(SPR), (std::vector<uint16_t>{0x0101, 0x0102}));
    }

    // Right of 160.0 (after the move) the phase holds and D0 is the second draw's.
    for (const int32_t x : {0x00A03400, 0x00A03401}) {
        // The two positions land exactly on 160.0 and one unit beyond it after the move of 0x3400.
        // On the bound itself the phase already turns, so the comparison is strict.
        const bool holds = x - 0x3400 > 0xA00000;
        put_obj(hm, 4, 3, fx().handler(0x0C44DC).x(x).script(TILE).behaviour(TILE2));
        hm.put32(OBJ + 92, 0x1000);
        hm.put32(OBJ + 96, 0);
        hm.put32(OBJ + 76, 0);
        hm.put32(RAM_SPRITE_PTR, SPR);
        const uint32_t d0 = holds ? tile_d0(0xA0, ATTR2, 0) : 0x1000;
        ASSERT_TRUE(run(0x0C44DC, {d0, d1_after_tile(0), SPR + 32}).done());
        EXPECT_EQ(hm.ram32(OBJ + 96), holds ? 0u : 0x1000u);
        EXPECT_EQ(hm.ram32(OBJ + 92), holds ? 0x1000u : 0x1080u);
    }

    // At -112.0 after its move it is still there.
    put_obj(hm, 4, 3, fx().handler(0x0C44DC).x(-0x700000 + 0x3400).param(0x00000002).script(TILE).behaviour(TILE2));
    // The start position was chosen so that the move of 0x3400 ends exactly on -112.0, the last
    // place where the object survives.
    hm.put32(OBJ + 92, 0x1000);
    hm.put32(OBJ + 96, 0);
    hm.put32(RAM_SPRITE_PTR, SPR);
    ASSERT_TRUE(run(0x0C44DC, {0x1000, d1_after_tile(0), SPR + 32}).done());
    EXPECT_FALSE(obj_is_free(hm, 4, 3));
    EXPECT_EQ(rec().x(), -0x700000);

    // Past -112.0 it clears its slot by the index in its parameter.
    put_obj(hm, 4, 3, fx().handler(0x0C44DC).x(-0x700000).param(0x00000002).script(TILE).behaviour(TILE2));
    hm.put32(OBJ + 96, 0);
    hm.put32(RAM_FX_SLOTS + 8, OBJ);
    hm.put32(RAM_FX_SLOTS + 4, OBJ);
    hm.put32(RAM_SPRITE_PTR, SPR);
    // The exit overwrites only the low word of the second draw's D0, with the index 2, so the
    // upper half still holds x = -112 as 0x0F90. A1 is left at the base of the slot table, not at
    // the sprite entries.
    ASSERT_TRUE(run(0x0C44DC, {(tile_d0(-112, ATTR2, 0) & 0xFFFF0000) | 2, d1_after_tile(0), RAM_FX_SLOTS}).done());
    EXPECT_TRUE(obj_is_free(hm, 4, 3));
    EXPECT_EQ(hm.ram32(RAM_FX_SLOTS + 8), 0u);
    EXPECT_EQ(hm.ram32(RAM_FX_SLOTS + 4), OBJ);
}

// The tumbler and the flipper written out in 68k beside the translation, over
// records of unlike bytes: zooms from life words at their top bit and past a
// 16-bit product, headings in every quarter with the phase's fraction set,
// both bounds of the flipper's flight and its slot by index. The draws and
// the free run through their own rows in both runs, the twin setting the
// registers the game's draw leaves; what it pushes below A7 (the free's
// argument, return addresses and a save) is its own.
TEST_F(EffectSprites, TumblerAndFlipperAgreeWithTheir68kTwins) {
    // The twin multiplies the life by 3, divides by 8 and keeps one byte as the zoom. Shifts of 8
    // and 5 make the factor 0x2000 for x, and a multiply gives 0x1800 for y. After the free it
    // reloads the raised speed and takes 60 off again, so that D0 ends as in a frame that does not
    // free.
    const AsmResult tumbler = assemble(R"(
        move.w  96(%a0),%d0
        mulu.w  #3,%d0
        lsr.l   #3,%d0
        move.b  %d0,31(%a0)
        move.b  %d0,30(%a0)
        andi.l  #0xFF,%d0
        movea.l %d0,%a1
        lsl.l   #8,%d0
        lsl.l   #5,%d0
        add.l   68(%a0),%d0
        move.l  %d0,20(%a0)
        move.l  %a1,%d0
        mulu.w  #0x1800,%d0
        add.l   72(%a0),%d0
        move.l  %d0,24(%a0)
        bsr.w   draw
        move.l  76(%a0),%d0
        add.l   %d0,68(%a0)
        move.l  80(%a0),%d0
        add.l   %d0,72(%a0)
        addi.l  #60,76(%a0)
        addi.l  #60,80(%a0)
        subq.w  #1,96(%a0)
        bpl.s   1f
        move.l  %a0,-(%sp)
        jsr     0x0105EC
        addq.l  #4,%sp
        move.l  80(%a0),%d0
        subi.l  #60,%d0
1:      rts
    )" + DRAW_TWIN, "-mcpu=68ec020");
    ASSERT_TRUE(tumbler.ok) << tumbler.log;
    // Swapping the product brings its upper word down as the size; a negative one sets the mirror
    // bit and is negated, and the NOT of its low byte is 255 minus the size. Each draw first
    // copies its pointer from +68 or +72 to +16. The scaled index addressing is the reason the
    // 68020-family target is named.
    const AsmResult flipper = assemble(R"(
        clr.b   28(%a0)
        move.w  96(%a0),%d0
        addi.w  #64,%d0
        andi.w  #0xFF,%d0
        lea     0x027E40,%a1
        move.w  (%a1,%d0.w*2),%d0
        muls.w  #1020,%d0
        swap    %d0
        tst.w   %d0
        bpl.s   1f
        move.b  #2,28(%a0)
        neg.w   %d0
1:      not.b   %d0
        move.b  %d0,30(%a0)
        andi.l  #0xFF,%d0
        mulu.w  #10240,%d0
        add.l   76(%a0),%d0
        move.l  %d0,24(%a0)
        move.l  68(%a0),16(%a0)
        bsr.w   draw
        move.l  72(%a0),16(%a0)
        bsr.w   draw
        subi.l  #0x3400,20(%a0)
        cmpi.l  #-0x700000,20(%a0)
        blt.s   3f
        cmpi.l  #0xA00000,20(%a0)
        bgt.s   2f
        move.l  92(%a0),%d0
        add.l   %d0,96(%a0)
        addi.l  #128,92(%a0)
2:      rts
3:      clr.w   %d0
        move.b  15(%a0),%d0
        lea     0x4088CE,%a1
        clr.l   (%a1,%d0.w*4)
        move.l  %a0,-(%sp)
        jsr     0x0105EC
        addq.l  #4,%sp
        rts
    )" + DRAW_TWIN, "-mcpu=68ec020");
    ASSERT_TRUE(flipper.ok) << flipper.log;

    struct Case {
        uint32_t row;
        uint32_t frame_a, frame_b;  // the flipper's two frames; the tumbler draws frame_a
        uint32_t x, f68, f72, f76, f80, f92, f96;
        uint8_t slot;  // byte +15
    };
    constexpr uint32_t TUMBLER = 0x0C23EE, FLIPPER = 0x0C44DC, LEFT = 0xFF900000;  // -112.0
    // The flipper rows bracket both bounds: 0x00A03400 and 0x00A03401 on the right, LEFT + 0x3400
    // and LEFT + 0x33FF on the left. Position 0x80000000 wraps to 0x7FFFCC00 when it moves, so it
    // counts as far right and holds its phase instead of leaving.
    const Case cases[] = {
        {TUMBLER, TILE, 0, 0, 0x00405A5A, 0xFFE0C3C3, 0x00017E7E, 0xFFFE9191, 0, 0x01550000, 0},
        {TUMBLER, TILE2, 0, 0, 0xFFF01111, 0x00302222, 0xFFFF8001, 0x7FFF0003, 0, 0x80000000, 0},
        {TUMBLER, GRID, 0, 0, 0x00020304, 0x00050607, 0x00080900, 0x000A0B0C, 0, 0xFFFF4444, 0},
        {TUMBLER, TILE, 0, 0, 0x00020304, 0x00050607, 0xFFF80900, 0x800A0B0C, 0, 0x00001234, 0},
        {TUMBLER, TILE2, 0, 0, 0x00020304, 0x00050607, 0x00080900, 0x000A0B0C, 0, 0x55560001, 0},
        {FLIPPER, TILE, TILE2, 0x00500000, 0, 0, 0x00104321, 0x11111111, 0x00001234, 0x00008765, 1},
        {FLIPPER, TILE2, TILE, 0x00A03400, 0, 0, 0xFFF00000, 0x11111111, 0x00010080, 0x0064F000, 2},
        {FLIPPER, TILE, GRID, 0x00A03401, 0, 0, 0x00200000, 0x11111111, 0x00030000, 0x00A0FFFF, 3},
        {FLIPPER, TILE, TILE2, LEFT + 0x3400, 0, 0, 0x00300000, 0x11111111, 0xFFFF8000, 0x00C00001, 4},
        {FLIPPER, TILE2, TILE, LEFT + 0x33FF, 0, 0, 0x00400000, 0x11111111, 0x00000100, 0x00BF0000, 5},
        {FLIPPER, TILE, TILE2, 0x80000000, 0, 0, 0x00400000, 0x11111111, 0x00000100, 0xFF7F0000, 0},
        {FLIPPER, GRID, TILE2, 0x00100000, 0, 0, 0x00400000, 0x11111111, 0x00000100, 0x80400000, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(hex(k.row) + " x " + hex(uint32_t(k.x)) + " +96 " + hex(k.f96));
        pool_all_free(hm);
        hm.put32(RAM_SPRITE_PTR, SPR);
        // Each of the six slots gets its own value, so clearing the wrong slot, or clearing one
        // when the object stays, makes the two runs differ.
        for (uint32_t i = 0; i < 6; i++) hm.put32(RAM_FX_SLOTS + 4 * i, 0xA0B0C000 + i);
        GameObj o = GameObj().handler(k.row).timer(0x1357).param(0x24680000u | k.slot).frame(k.frame_a).x(int32_t(k.x))
                        .y(0x00660000).flip(0x13).colour(0x2D).zoom_y(0x3E).zoom_x(0x4F).anim_list(0x0C0D0E0F);
        put_obj(hm, 4, 3, o);
        // The longs at +68 and +72 mean different things to the two members: frame pointers for
        // the flipper, the base point for the tumbler.
        hm.put32(OBJ + 68, k.row == FLIPPER ? k.frame_a : k.f68);
        hm.put32(OBJ + 72, k.row == FLIPPER ? k.frame_b : k.f72);
        hm.put32(OBJ + 76, k.f76);
        hm.put32(OBJ + 80, k.f80);
        hm.put32(OBJ + 84, 0x5A5A5A5A);
        hm.put32(OBJ + 88, 0x6B6B6B6B);
        hm.put32(OBJ + 92, k.f92);
        hm.put32(OBJ + 96, k.f96);
        native_regs_t in = entry_regs();
        in.a[0] = OBJ;
        const TwinResult t = twin(k.row, k.row == FLIPPER ? flipper.bytes : tumbler.bytes, StackCall{}, in);
        ASSERT_TRUE(t.interp_returned) << "the twin stopped at " << hex(t.interp.regs.pc);
        EXPECT_TRUE(t.native.done());
        EXPECT_TRUE(twins_agree(t, 8));
    }
}

// Both burst pieces written out in 68k, their list stepped as the looping
// animation does: life words at 0, 1, past a byte and at their top bit (a
// zoom byte unlike the word), lists left part-way with their count running
// out or wrapping to the start, one-tile and grid frames, velocities of
// either sign.
TEST_F(EffectSprites, BurstPiecesAgreeWithTheir68kTwins) {
    // Builds one twin from the two things in which the pieces differ, so both rows are held to the
    // same steps for the zoom, the list and the movement.
    auto piece = [](uint32_t accel, uint32_t slot) {
        // The zoom is the low byte of the life word, but the offset multiplies the whole word:
        // life 0x0155 gives zoom 0x55 and offset 0x155 x 0x3800. D1 is saved around the list walk,
        // because the draw changes only its low word and the upper half has to be the caller's.
        const AsmResult a = assemble(R"(
        move.w  96(%a0),%d0
        move.b  %d0,31(%a0)
        move.b  %d0,30(%a0)
        mulu.w  #0x3800,%d0
        move.l  68(%a0),20(%a0)
        add.l   %d0,20(%a0)
        move.l  72(%a0),24(%a0)
        add.l   %d0,24(%a0)
        move.l  %d1,-(%sp)
        movea.l 76(%a0),%a1
6:      move.w  58(%a0),%d0
        move.w  (%a1,%d0.w),%d1
        bmi.s   7f
        addq.w  #1,62(%a0)
        cmp.w   62(%a0),%d1
        blt.s   8f
        move.l  2(%a1,%d0.w),16(%a0)
        bra.s   9f
8:      clr.w   62(%a0)
        addq.w  #6,58(%a0)
        bra.s   6b
7:      clr.w   58(%a0)
        bra.s   6b
9:      move.l  (%sp)+,%d1
        bsr.w   draw
        move.l  80(%a0),%d0
        add.l   %d0,68(%a0)
        move.l  84(%a0),%d0
        add.l   %d0,72(%a0)
        addi.l  #)" + std::to_string(accel) + R"(,80(%a0)
        addi.l  #512,84(%a0)
        subq.w  #1,96(%a0)
        bpl.s   1f
        clr.l   )" + std::to_string(slot) + R"(
        move.l  %a0,-(%sp)
        jsr     0x0105EC
        addq.l  #4,%sp
        move.l  84(%a0),%d0
        subi.l  #512,%d0
1:      rts
    )" + DRAW_TWIN, "-mcpu=68ec020");
        // An EXPECT is used because GoogleTest's ASSERT macros return without a value, which a
        // lambda that returns the bytes cannot do.
        EXPECT_TRUE(a.ok) << a.log;
        return a.bytes;
    };
    // Each twin is longer than the gap to the next row, so it runs from a
    // free place in ROM that its row's address jumps to.
    constexpr uint32_t AT_A = 0x1D8000, AT_B = 0x1D8400;
    hm.poke_rom_bytes(AT_A, piece(32, 0x4088DE));
    hm.poke_rom_bytes(AT_B, piece(384, 0x4088E2));
        // The steps lie at cursors 0, 6 and 12 and the marker at 18. A negative count sends the
        // cursor back to 0, so the list loops instead of ending the object.
        put_anim_list(hm, LIST, {{1, TILE}, {3, TILE2}, {2, GRID}, {-1, 0}});

    struct Case {
        uint16_t life;
        uint16_t cursor, count;  // +58 and +62
        uint32_t vx, vy;
    };
    // A count moves on once it exceeds the step's length. Cursor 6 with count 3 reaches 4 and goes
    // on to the grid at 12; cursor 12 with count 2 reaches 3, meets the marker and shows the first
    // step again. Life 0x8000 drops to 0x7FFF and lives on, while 0 and 0xFFFF end below zero.
    const Case cases[] = {
        {0x0155, 0, 0, 0x00012345, 0xFFFE8000},  {0, 6, 3, 0xFFFF0001, 0x00007FFF},
        {1, 12, 2, 0x7FFFFFF0, 0x80000010},     {0x8000, 6, 1, 0x00000000, 0xFFFFFE00},
        {0xFFFF, 12, 0, 0x00040000, 0x00030000}, {0x0100, 0, 1, 0xFFFFFFFF, 0x00000001},
    };
    for (const uint32_t row : {0x0C1998u, 0x0C1A56u}) {
        for (const Case& k : cases) {
            SCOPED_TRACE(hex(row) + " life " + hex(k.life) + " cursor " + std::to_string(k.cursor));
            pool_all_free(hm);
            hm.put32(RAM_SPRITE_PTR, SPR);
            for (uint32_t i = 0; i < 6; i++) hm.put32(RAM_FX_SLOTS + 4 * i, 0xA0B0C000 + i);
            // The fields a piece computes start with unlike leftovers, and so do those it should
            // leave alone, such as the 0x5E5E between cursor and count. A write that is too wide
            // or misplaced then shows in the comparison.
            put_obj(hm, 4, 3, GameObj().handler(row).timer(0x1357).param(0x24680B0D).frame(TILE2).x(0x00771111)
                                  .y(0x00662222).flip(0x13).colour(0x2D).zoom_y(0x3E).zoom_x(0x4F)
                                  .anim_list(uint32_t(k.cursor) << 16 | 0x5E5E).anim_timer(k.count));
            hm.put32(OBJ + 68, 0x00405A5A);
            hm.put32(OBJ + 72, 0xFFE0C3C3);
            hm.put32(OBJ + 76, LIST);
            hm.put32(OBJ + 80, k.vx);
            hm.put32(OBJ + 84, k.vy);
            hm.put32(OBJ + 88, 0x6B6B6B6B);
            hm.put32(OBJ + 92, 0x7C7C7C7C);
            hm.put16(OBJ + 96, k.life);
            hm.put16(OBJ + 98, 0x8D8D);
            native_regs_t in = entry_regs();
            in.a[0] = OBJ;
            const TwinResult t = twin(row, jmp_to(row == 0x0C1998 ? AT_A : AT_B), StackCall{}, in);
            ASSERT_TRUE(t.interp_returned) << "the twin stopped at " << hex(t.interp.regs.pc);
            EXPECT_TRUE(t.native.done());
            EXPECT_TRUE(twins_agree(t, 8));
        }
    }
}

TEST_F(EffectSprites, BrokenFramesAndListsDeclineUntouched) {
    // A grid frame whose zero height counts as 65536 rows.
    put_grid_frame(hm, 0x1D0400, 0, 2, 0x0300);
    put_obj(hm, 4, 3, fx().handler(0x0C12AA).frame(0x1D0400));
    EXPECT_TRUE(declined_clean(run(0x0C12AA, {})));

    // A looping list without a step that shows a frame, wherever the member
    // finds its list: the animated sprite at +68, the burst pieces at +76, the
    // riser in the ROM.
    put_anim_list(hm, LIST, {{-1, 0}});
    // With the marker as its first entry, a looping list sends the cursor back to 0 and straight
    // onto the marker again. The walk would never reach a frame, so the row has to decline before
    // it writes anything.
    put_anim_list(hm, LIST_RISER, {{-1, 0}});
    for (const uint32_t row : {0x0C12F6u, 0x0C1998u, 0x0C1A56u, 0x0C0942u}) {
        SCOPED_TRACE(hex(row));
        // The record itself is valid, with a drawable frame and, below, a life of 2, which leaves
        // the list as the one reason to decline.
        put_obj(hm, 4, 3, fx().handler(row).script(LIST).frame(TILE));
        hm.put32(OBJ + 76, LIST);
        hm.put16(OBJ + 96, 2);
        EXPECT_TRUE(declined_clean(run(row, {})));
    }
}

}  // namespace

// ---- rows in the program's table ---------------------------------------------------------

namespace {

TEST(EffectRows, TheEffectGroupsAreInTheProgramTable) {
    EXPECT_TRUE(rts_group_in_program_table(tq_rows_fn_0C061E, 5, true));
    EXPECT_TRUE(rts_group_in_program_table(tq_rows_fn_0C2DF2, 5, true));
    EXPECT_TRUE(rts_group_in_program_table(tq_rows_obj_0C7DBA, 5, false));
    // The sizes are written out as 23, 5 and 14 rows, so adding or removing a row means changing
    // this line as well.
    EXPECT_EQ(tq_rows_fn_0C061E.row_count + tq_rows_fn_0C2DF2.row_count + tq_rows_obj_0C7DBA.row_count, 23u + 5 + 14);
}

}  // namespace
