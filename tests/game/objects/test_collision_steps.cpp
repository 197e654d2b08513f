// The collision task's steps in register form and the hit-box overlay, each
// through its row: what the step does, and the registers the game's own step
// leaves for the task code after it.
#include <vector>

#include "game/core/collision.h"
#include "game/core/obj_pool.h"
#include "game/core/ram.h"
#include "game/core/sprite.h"
#include "game/objects/fn_0C640A.h"
#include "game/objects/objects_ram.h"
#include "game/objects/objects_rom.h"
#include "tests/support/game_kit.h"
#include "tests/support/game_records.h"

namespace {

using namespace tq_test;

constexpr uint32_t RESET = 0x0C640A, SHOTS_VS_TARGETS = 0x0C6446, SHIPS_VS_HAZARDS = 0x0C64FC;
constexpr uint32_t TERRAIN_SCROLL = 0x0C6624, TERRAIN_BUILD = 0x0C6738;
constexpr uint32_t OVERLAY = 0x0C676E, BOX_CORNERS = 0x0C67EA, CORNER = 0x0C6836;

constexpr uint32_t P1 = PLAYER_RECS[0], P2 = PLAYER_RECS[1];
constexpr uint32_t SPRITE_LIST = 0x600310;
constexpr uint32_t ATTACK = 40;

constexpr uint32_t rec(uint32_t j) { return OBJ_POOL + 3456 * 4 + 108 * j; }

// A box of the given edges about (x, y), with an attack that names the object.
template <class Rec> Rec boxed(int16_t x, int16_t y, int16_t l, int16_t r, int16_t t, int16_t b, uint8_t coll_flags,
                               int32_t attack) {
    Rec o;
    o.pixel_x(x).pixel_y(y).box_left(l).box_right(r).box_top(t).box_bottom(b);
    o.coll_flags(coll_flags).attack(attack).hp(0x00100000);
    return o;
}

class CollisionSteps : public GameTest {
protected:
    CollisionSteps() {
        put_coll_list(hm, COLL_TARGETS, {});
        put_coll_list(hm, COLL_SHOTS, {});
        put_coll_list(hm, COLL_HAZARDS, {});
        put_player(hm, 0, PlayerRec{}.coll_flags(0xFF));
        put_player(hm, 1, PlayerRec{}.coll_flags(0xFF));
    }
    RowResult rts(uint32_t addr, native_regs_t regs = entry_regs()) { return call_row(addr, StackCall{}, regs); }
    native_regs_t back(native_regs_t entry = entry_regs()) { return returned_regs(StackCall{}, entry); }
    // A sprite entry's words: +0 tile long, +4 x, +6 y, +8 attribute long, +12.
    struct Entry {
        uint32_t tile;
        uint16_t x, y;
        uint32_t attr;
    };
    Entry entry(uint32_t at) const { return {hm.ram32(at), hm.ram16(at + 4), hm.ram16(at + 6), hm.ram32(at + 8)}; }
};

TEST_F(CollisionSteps, ResetEmptiesTheListsAndLeavesItsMarkers) {
    put_coll_list(hm, COLL_TARGETS, {rec(0), rec(1)});
    hm.put32(COLL_BOMB_POWER, 0x00030000);
    const RowResult r = rts(RESET);
    ASSERT_TRUE(r.done());
    native_regs_t want = back();
    want.d[0] = (want.d[0] & 0xFFFF0000) | 0xFFFF;
    want.a[0] = COLL_TARGETS.start;
    EXPECT_TRUE(same_regs(r.regs, want));
    EXPECT_EQ(hm.ram32(COLL_TARGETS.end_ptr), COLL_TARGETS.start);
    EXPECT_EQ(hm.ram32(COLL_TARGETS.prev_end_ptr), COLL_TARGETS.start + 8);
    EXPECT_EQ(hm.ram32(COLL_BOMB_POWER), 0u);
}

// With no shot the step leaves only the list markers; with shots, the target
// scan of the last shot: the edge that separated each target lands in D6's
// low word, an overlap loads an attack, and A1/A3 tell where it stopped.
TEST_F(CollisionSteps, ShotStepLeavesTheLastShotsScan) {
    const uint32_t shot = rec(0), t1 = rec(1), t2 = rec(2);
    constexpr int32_t SHOT_ATTACK = 0x5A0001, T1_ATTACK = 0x5A0002, T2_ATTACK = 0x5A0003;
    // The shot's box: x 96..104 (or by its own x), y 44..56.
    const auto place_shot = [&](int16_t x) { boxed<GameObj>(x, 50, -4, 4, -6, 6, 0, SHOT_ATTACK).write(hm, shot); };
    enum First { none, far_off, overlapping };  // a target registered before the last one
    struct Case {
        const char* name;
        int16_t x, y;  // of the target registered last, box -2..2 and -3..3
        uint8_t flags;
        First first;
        uint32_t d6, a1, a3;
        int16_t shot_x = 100;
    };
    const uint32_t d6_high = entry_regs().d[6] & 0xFFFF0000;
    const uint32_t start = COLL_TARGETS.start;
    const Case cases[] = {
        {"left of the shot", 80, 50, 0, none, d6_high | 82, start, t2},
        {"right of the shot", 120, 50, 0, none, d6_high | 118, start, t2},
        {"above", 100, 20, 0, none, d6_high | 23, start, t2},
        {"below", 100, 80, 0, none, d6_high | 77, start, t2},
        {"overlap takes the shot's attack", 100, 50, 0, far_off, uint32_t(SHOT_ATTACK), start + 4, t2},
        {"no damage taken: the target's attack", 100, 50, 0x02, far_off, uint32_t(T2_ATTACK), start + 4, t2},
        {"neither: the top edge stays", 100, 50, 0x03, far_off, d6_high | 47, start + 4, t2},
        {"shots pass: the scan goes on", 100, 50, 0x40, overlapping, uint32_t(SHOT_ATTACK), start, t1},
        {"a miss after the last target", 100, 80, 0, far_off, d6_high | 0, start, t1},
        // Edges that touch overlap; one pixel further they part.
        {"touching on the left", 94, 50, 0, far_off, uint32_t(SHOT_ATTACK), start + 4, t2},
        {"a pixel further left", 93, 50, 0, none, d6_high | 95, start, t2},
        {"touching on the right", 106, 50, 0, far_off, uint32_t(SHOT_ATTACK), start + 4, t2},
        {"a pixel further right", 107, 50, 0, none, d6_high | 105, start, t2},
        {"touching above", 100, 41, 0, far_off, uint32_t(SHOT_ATTACK), start + 4, t2},
        {"a pixel higher", 100, 40, 0, none, d6_high | 43, start, t2},
        {"touching below", 100, 59, 0, far_off, uint32_t(SHOT_ATTACK), start + 4, t2},
        {"a pixel lower", 100, 60, 0, none, d6_high | 57, start, t2},
        {"far left, a signed compare", -100, 50, 0, none, d6_high | uint16_t(-98), start, t2},
        // The shot's left edge at -2 and the target's right at -1: they touch.
        {"the shot's edge below 0, a signed compare", -3, 50, 0, far_off, uint32_t(SHOT_ATTACK), start + 4, t2, 2},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        place_shot(k.shot_x);
        if (k.first == overlapping) boxed<GameObj>(101, 51, -2, 2, -3, 3, 0, T1_ATTACK).write(hm, t1);
        else boxed<GameObj>(0, 0, 0, 0, 0, 0, 0, T1_ATTACK).write(hm, t1);
        boxed<GameObj>(k.x, k.y, -2, 2, -3, 3, k.flags, T2_ATTACK).write(hm, t2);
        boxed<GameObj>(0, 0, 0, 0, 0, 0, 0, 0).write(hm, rec(5));
        put_coll_list(hm, COLL_SHOTS, {rec(5), shot});
        put_coll_list(hm, COLL_TARGETS, k.first == none ? std::vector{t2} : std::vector{t1, t2});
        const RowResult r = rts(SHOTS_VS_TARGETS);
        ASSERT_TRUE(r.done());
        native_regs_t want = back();
        want.d[0] = want.a[0] = COLL_SHOTS.start + 8;
        want.d[1] = start;
        // Sums of zero-extended words: a negative edge carries into the high word.
        want.d[2] = uint16_t(k.shot_x) + 0xFFFCu, want.d[3] = uint16_t(k.shot_x) + 4u, want.d[4] = 50 + 0xFFFA, want.d[5] = 56;
        want.a[2] = shot;
        want.d[6] = k.d6;
        want.a[1] = k.a1;
        want.a[3] = k.a3;
        EXPECT_TRUE(same_regs(r.regs, want));
        // The pass itself ran: a target the shot overlaps was hit, one it misses was not.
        const bool overlaps = uint16_t(k.x + 2 - (k.shot_x - 4)) <= 12 && uint16_t(k.y + 3 - 44) <= 18;
        EXPECT_EQ(GameObj::at(hm, t2).hit_by() != unset_byte(53), overlaps) << int(GameObj::at(hm, t2).hit_by());
    }
}

TEST_F(CollisionSteps, ShotStepEdgesOfTheScan) {
    const uint32_t shot = rec(0);
    {
        SCOPED_TRACE("no shot");
        const RowResult r = rts(SHOTS_VS_TARGETS);
        ASSERT_TRUE(r.done());
        native_regs_t want = back();
        want.d[0] = want.a[0] = COLL_SHOTS.start;
        want.d[1] = COLL_TARGETS.start;
        EXPECT_TRUE(same_regs(r.regs, want));
    }
    {
        // The edge sums are of zero-extended words: a pixel x near 0xFFFF carries.
        SCOPED_TRACE("no target");
        boxed<GameObj>(-16, 3, 32, 40, -5, 2, 0, 0).write(hm, shot);
        put_coll_list(hm, COLL_SHOTS, {shot});
        const RowResult r = rts(SHOTS_VS_TARGETS);
        ASSERT_TRUE(r.done());
        native_regs_t want = back();
        want.d[0] = want.a[0] = COLL_SHOTS.start + 4;
        want.d[1] = COLL_TARGETS.start;
        want.d[2] = 0xFFF0 + 32, want.d[3] = 0xFFF0 + 40, want.d[4] = 3 + 0xFFFB, want.d[5] = 5;
        want.a[2] = shot;
        want.a[1] = COLL_TARGETS.start;
        EXPECT_TRUE(same_regs(r.regs, want));
    }
    {
        SCOPED_TRACE("a target end beyond its list area");
        hm.put32(COLL_TARGETS.end_ptr, COLL_SHOTS.start + 4);
        EXPECT_TRUE(declined_clean(rts(SHOTS_VS_TARGETS)));
    }
    {
        // All 64 shots: the list ends where the hazard list begins, and the step runs.
        SCOPED_TRACE("a full shot list");
        put_coll_list(hm, COLL_TARGETS, {});
        put_coll_list(hm, COLL_SHOTS, std::vector<uint32_t>(COLL_SHOTS.capacity, shot));
        ASSERT_EQ(hm.ram32(COLL_SHOTS.end_ptr), COLL_HAZARDS.start);
        const RowResult r = rts(SHOTS_VS_TARGETS);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(r.regs.d[0], COLL_HAZARDS.start);
        EXPECT_EQ(r.regs.a[2], shot);
    }
}

// The ship registers are those of the last collidable, visible ship examined.
TEST_F(CollisionSteps, ShipStepLeavesTheLastVisibleShipsBox) {
    struct Case {
        const char* name;
        uint8_t coll1, pflags1, coll2, pflags2;
        uint32_t ship;  // 0: none
    };
    const Case cases[] = {
        {"both ships: player 2", 0, 0, 0, 0, P2},
        {"player 2 hidden", 0, 0, 0, PLAYER_HIDDEN, P1},
        {"player 2 out of the pass", 0, 0, 0x01, 0, P1},
        {"none", 0, PLAYER_HIDDEN, 0xFF, 0, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        put_player(hm, 0, boxed<PlayerRec>(40, 60, -3, 5, -7, 9, k.coll1, 0).player_flags(k.pflags1));
        put_player(hm, 1, boxed<PlayerRec>(140, 160, -2, 4, -6, 8, k.coll2, 0).player_flags(k.pflags2));
        put_coll_list(hm, COLL_HAZARDS, {rec(0), rec(1)});
        const RowResult r = rts(SHIPS_VS_HAZARDS);
        ASSERT_TRUE(r.done());
        native_regs_t want = back();
        want.d[0] = COLL_HAZARDS.start;
        want.a[0] = RAM_SHIP_SPRITE;
        want.a[1] = COLL_TARGETS.start;
        want.a[2] = COLL_HAZARDS.start + 8;
        want.d[5] |= 0xFFFF;
        const auto low = [](uint32_t reg, uint16_t v) { return (reg & 0xFFFF0000) | v; };
        if (k.ship == P1) {
            want.a[3] = COLL_HAZARDS.start;
            want.d[1] = low(want.d[1], 37), want.d[2] = low(want.d[2], 45);
            want.d[3] = low(want.d[3], 53), want.d[4] = low(want.d[4], 69);
        } else if (k.ship == P2) {
            want.a[3] = COLL_HAZARDS.start;
            want.d[1] = low(want.d[1], 138), want.d[2] = low(want.d[2], 144);
            want.d[3] = low(want.d[3], 154), want.d[4] = low(want.d[4], 168);
        }
        EXPECT_TRUE(same_regs(r.regs, want));
    }
    // The pass itself ran: a hazard over player 1 hits it, one far off does not.
    for (const bool over : {true, false}) {
        SCOPED_TRACE(over);
        put_player(hm, 0, boxed<PlayerRec>(40, 60, -3, 5, -7, 9, 0, 0).player_flags(0));
        put_player(hm, 1, boxed<PlayerRec>(140, 160, -2, 4, -6, 8, 0xFF, 0).player_flags(0));
        boxed<GameObj>(over ? 41 : 200, 61, -2, 2, -2, 2, 0, 0x10000).write(hm, rec(2));
        put_coll_list(hm, COLL_HAZARDS, {rec(2)});
        ASSERT_TRUE(rts(SHIPS_VS_HAZARDS).done());
        EXPECT_EQ(GameObj::at(hm, rec(2)).hit_by() != unset_byte(53), over);
        EXPECT_EQ(PlayerRec::at(hm, P1).hit_partner() == rec(2), over);
    }
}

TEST_F(CollisionSteps, TerrainScrollStepKeepsTheRegisters) {
    hm.put32(RAM_PF1_SCROLL_X, 0x01238000);
    hm.put32(RAM_PF1_SCROLL_Y, 0x04560000);
    const RowResult r = rts(TERRAIN_SCROLL);
    ASSERT_TRUE(r.done());
    EXPECT_TRUE(same_regs(r.regs, back()));
    EXPECT_EQ(hm.ram16(COLL_TERRAIN_SCROLL), 0x0123);
    EXPECT_EQ(hm.ram16(COLL_TERRAIN_SCROLL + 2), 0x0456);
    EXPECT_TRUE(writes_only(r, {{COLL_TERRAIN_SCROLL, COLL_TERRAIN_SCROLL + 3}}));
}

// The zone's run list fills the terrain bitmap; the registers come back as they were.
TEST_F(CollisionSteps, TerrainBitmapFromTheZonesRunList) {
    constexpr uint32_t LIST_ZONE1 = 0x170000, LIST_ZONE2 = 0x170100;
    hm.poke_rom32(ROM_TERRAIN_RUNS + 4, LIST_ZONE1);
    hm.poke_rom32(ROM_TERRAIN_RUNS + 8, LIST_ZONE2);
    hm.poke_rom32(LIST_ZONE1, 0x11110005);
    hm.poke_rom32(LIST_ZONE1 + 4, 0xFFFFFFFF);
    hm.poke_rom32(LIST_ZONE2, 0xA5A50001);  // two words
    hm.poke_rom32(LIST_ZONE2 + 4, 0x00FF0000);
    hm.poke_rom32(LIST_ZONE2 + 8, 0xFFFFFFFF);
    hm.put16(RAM_ZONE, 2);
    RowResult r = rts(TERRAIN_BUILD);
    ASSERT_TRUE(r.done());
    EXPECT_TRUE(same_regs(r.regs, back()));
    EXPECT_EQ(hm.ram32(COLL_TERRAIN_BITS), 0xA5A5A5A5u);
    EXPECT_EQ(hm.ram16(COLL_TERRAIN_BITS + 4), 0x00FF);
    EXPECT_TRUE(writes_only(r, {{COLL_TERRAIN_BITS, COLL_TERRAIN_BITS + 5}}));

    // A list that has lost its end mark would fill past the bitmap.
    hm.poke_rom32(LIST_ZONE2 + 8, 0x00000FFF);
    EXPECT_TRUE(declined_clean(rts(TERRAIN_BUILD)));
}

TEST_F(CollisionSteps, OneCornerSpriteAtTheListPointer) {
    hm.put32(RAM_SPRITE_PTR, SPRITE_LIST + 0x20);
    hm.put32(SPRITE_LIST + 0x20 + 12, 0x55557777);
    native_regs_t regs = entry_regs();
    regs.d[0] = 0x12341234, regs.d[1] = 0x56785678, regs.d[4] = 0x00000FFF;
    regs.d[5] = 0x034500C3, regs.d[6] = 0x00AB0000;  // the whole attribute long is written
    const RowResult r = rts(CORNER, regs);
    ASSERT_TRUE(r.done());
    const Entry e = entry(SPRITE_LIST + 0x20);
    EXPECT_EQ(e.tile, 0x00AB0000u);
    EXPECT_EQ(e.x, 0x0234);
    EXPECT_EQ(e.y, 0x0678);
    EXPECT_EQ(e.attr, 0x034500C3u);
    EXPECT_EQ(hm.ram16(SPRITE_LIST + 0x20 + 12), 0);
    EXPECT_EQ(hm.ram16(SPRITE_LIST + 0x20 + 14), 0x7777);  // not written
    EXPECT_EQ(hm.ram32(RAM_SPRITE_PTR), SPRITE_LIST + 0x30);
    native_regs_t want = back(regs);
    want.d[0] = 0x12340234, want.d[1] = 0x56780678;
    want.a[1] = SPRITE_LIST + 0x30;
    EXPECT_TRUE(same_regs(r.regs, want));
}

// Corners clockwise from the top left, flipped outward, positions wrapped by the mask.
TEST_F(CollisionSteps, BoxCornersFlipOutwardAndWrapByTheMask) {
    const uint32_t o = rec(3);
    boxed<GameObj>(4105, 20, -6, 12, -4, 30, 0, 0).write(hm, o);
    hm.put32(RAM_SPRITE_PTR, SPRITE_LIST);
    native_regs_t regs = entry_regs();
    regs.a[0] = o;
    regs.d[4] = 0xFFFF0FFF;
    regs.d[5] = 0x02460000;  // the Y flip set on entry is cleared for the first corner
    regs.d[6] = 0x00C80000;
    const RowResult r = rts(BOX_CORNERS, regs);
    ASSERT_TRUE(r.done());
    // The left edge 4099 wraps to 3; the right corners sit at right - 15.
    const Entry want[4] = {
        {0x00C80000, 3, 16, 0x00460000},
        {0x00C80000, 6, 16, 0x01460000},
        {0x00C80000, 6, 35, 0x03460000},
        {0x00C80000, 3, 35, 0x02460000},
    };
    for (uint32_t i = 0; i < 4; i++) {
        SCOPED_TRACE(i);
        const Entry e = entry(SPRITE_LIST + 16 * i);
        EXPECT_EQ(e.tile, want[i].tile);
        EXPECT_EQ(e.x, want[i].x);
        EXPECT_EQ(e.y, want[i].y);
        EXPECT_EQ(e.attr, want[i].attr);
    }
    native_regs_t regs_want = back(regs);
    regs_want.d[0] = (regs.d[0] & 0xFFFF0000) | 3;
    regs_want.d[1] = (regs.d[1] & 0xFFFF0000) | 35;
    regs_want.d[2] = (regs.d[2] & 0xFFFF0000) | uint16_t(-6 - 12 + 15);
    regs_want.d[3] = (regs.d[3] & 0xFFFF0000) | uint16_t(-4 - 30 + 15);
    regs_want.d[5] = 0x02460000;
    regs_want.a[1] = SPRITE_LIST + 64;
    EXPECT_TRUE(same_regs(r.regs, regs_want));
    EXPECT_EQ(hm.ram32(RAM_SPRITE_PTR), SPRITE_LIST + 64);
}

class Overlay : public CollisionSteps {
protected:
    Overlay() {
        hm.poke_rom32(0x05A4F4, 0x0ABC1234);  // tile in the high word; 0x1234 is the attribute's high word
        hm.poke_rom32(0x05A4F8, 0x5678FFFF);
        hm.put32(RAM_SPRITE_PTR, SPRITE_LIST);
    }
    // The registers saved below the caller's A7, D0 lowest, then the last
    // return address pushed below them.
    void expect_saves(const native_regs_t& regs) {
        const StackCall stack;
        const std::vector<uint8_t> below = below_entry_a7(hm, stack, 44);
        for (uint32_t i = 0; i < 11; i++) {
            const uint32_t want = i < 8 ? regs.d[i] : regs.a[i - 8];
            const uint32_t got = uint32_t(below[4 * i]) << 24 | below[4 * i + 1] << 16 | below[4 * i + 2] << 8 |
                                 below[4 * i + 3];
            EXPECT_EQ(got, want) << "saved register " << i;
        }
    }
};

TEST_F(Overlay, WithoutARequestOnlyTheRequestIsWritten) {
    put_coll_list(hm, COLL_HAZARDS, {rec(0)});
    const RowResult r = rts(OVERLAY);
    ASSERT_TRUE(r.done());
    EXPECT_TRUE(same_regs(r.regs, back()));
    expect_saves(entry_regs());
    const uint32_t a7 = StackCall{}.entry_a7();
    EXPECT_TRUE(writes_only(r, {{a7 - 44, a7 - 1}}));
    EXPECT_EQ(hm.ram32(RAM_SPRITE_PTR), SPRITE_LIST);
}

// Hazards, then shots, then the collidable ships, four corners each, and the
// registers come back as they were.
TEST_F(Overlay, DrawsEveryBoxInListOrder) {
    boxed<GameObj>(10, 20, -1, 1, -2, 2, 0, 0).write(hm, rec(0));
    boxed<GameObj>(30, 40, -1, 1, -2, 2, 0, 0).write(hm, rec(1));
    boxed<GameObj>(50, 60, -1, 1, -2, 2, 0, 0).write(hm, rec(2));
    put_player(hm, 0, boxed<PlayerRec>(70, 80, -1, 1, -2, 2, 0x01, 0));  // out of the pass
    put_player(hm, 1, boxed<PlayerRec>(90, 100, -1, 1, -2, 2, 0, 0));
    put_coll_list(hm, COLL_HAZARDS, {rec(0)});
    put_coll_list(hm, COLL_SHOTS, {rec(1), rec(2)});
    hm.put8(COLL_OVERLAY_REQUEST, 1);
    const RowResult r = rts(OVERLAY);
    ASSERT_TRUE(r.done());
    EXPECT_TRUE(same_regs(r.regs, back()));
    expect_saves(entry_regs());
    EXPECT_EQ(hm.ram32(StackCall{}.entry_a7() - 48), 0x0C67D8u);  // the ships' loop called last
    EXPECT_EQ(hm.ram8(COLL_OVERLAY_REQUEST), 0);
    const int16_t top_left_x[4] = {9, 29, 49, 89};
    for (uint32_t k = 0; k < 4; k++) {
        SCOPED_TRACE(k);
        const Entry e = entry(SPRITE_LIST + 64 * k);
        EXPECT_EQ(e.tile, 0x0ABC0000u);
        EXPECT_EQ(e.attr, 0x10340000u);  // the table's Y flip cleared for the first corner
        EXPECT_EQ(e.x, top_left_x[k]);
        EXPECT_EQ(entry(SPRITE_LIST + 64 * k + 48).attr, 0x12340000u);
    }
    EXPECT_EQ(hm.ram32(RAM_SPRITE_PTR), SPRITE_LIST + 4 * 64);
}

TEST_F(Overlay, AListEndBeyondItsAreaDeclines) {
    hm.put8(COLL_OVERLAY_REQUEST, 1);
    hm.put32(COLL_SHOTS.end_ptr, COLL_HAZARDS.start + 4);
    EXPECT_TRUE(declined_clean(rts(OVERLAY)));
}

// The slot-15 task now runs the overlay natively in its frame.
TEST_F(Overlay, TheSlot15FrameReachesTheOverlay) {
    constexpr uint32_t SLOT15_LOOP = 0x0038B2, SLOT15_YIELD = 0x0038B0;
    boxed<GameObj>(10, 20, -1, 1, -2, 2, 0, 0).write(hm, rec(0));
    put_coll_list(hm, COLL_HAZARDS, {rec(0)});
    hm.put8(COLL_OVERLAY_REQUEST, 1);
    native_regs_t regs = entry_regs();
    regs.a[7] = 0x41E000;
    const RowResult r = call_row(SLOT15_LOOP, regs);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(r.regs.pc, SLOT15_YIELD);
    EXPECT_EQ(hm.ram8(COLL_OVERLAY_REQUEST), 0);
    EXPECT_EQ(entry(SPRITE_LIST).tile, 0x0ABC0000u);
    EXPECT_EQ(entry(SPRITE_LIST).x, 9);
    EXPECT_EQ(hm.ram32(0x41E000 - 4 - 44 - 4), 0x0C67A8u);  // inside the overlay, called from the frame
}

}  // namespace
