// Collision and hit handling: registration, the collision task's rows, the
// terrain test, hit reactions, scoring, deaths with item drops, the vortex
// pull and parts relaying their hits.
#include "game/core/collision.h"

#include <algorithm>
#include <vector>

#include "game/core/boss_blocks.h"
#include "game/core/obj_pool.h"
#include "game/core/ram.h"
#include "game/core/sprite.h"
#include "native/tq_game_ram.h"
#include "tests/support/game_kit.h"
#include "tests/support/game_records.h"

namespace {

using namespace tq_test;

constexpr uint32_t COLL_INIT = 0x0C63E8, COLL_LOOP = 0x0C63F2;
constexpr uint32_t P1 = PLAYER_RECS[0], P2 = PLAYER_RECS[1];

enum : uint32_t {
    F_HANDLER = 0, F_FLAGS = 7, F_PARENT = 8, F_PARAM = 12, F_FRAME = 16, F_X = 20, F_Y = 24, F_COLOUR = 29,
    F_ZOOM = 30, F_ANGLE_WORD = 32, F_KIND = 34, F_HP = 36, F_ATTACK = 40, F_BOX = 44, F_ORBIT = 44, F_ANGLE = 46, F_SCALE = 48,
    F_SELECT = 50, F_COLL = 52, F_HIT_BY = 53, F_PARTNER = 54, F_SCORE = 72, F_ITEM = 78, F_BASE_COLOUR = 79,
    F_RELAY = 80, F_MIRROR = 100,
};

// Records of group 3.
constexpr uint32_t rec(uint32_t j) { return OBJ_POOL + 3456 * 3 + 108 * j; }

// An object with the box x-2..x+2, y-3..y+3, 10.0 hit points and 1.5 attack.
template <class Rec> Rec body(int16_t x, int16_t y, uint8_t coll_flags) {
    Rec r;
    r.pixel_x(x).pixel_y(y).box_left(-2).box_right(2).box_top(-3).box_bottom(3);
    r.hp(0x000A0000).attack(0x00018000).coll_flags(coll_flags);
    return r;
}

class Collision : public GameTest {
protected:
    Collision() {
        put_coll_list(hm, COLL_TARGETS, {});
        put_coll_list(hm, COLL_SHOTS, {});
        put_coll_list(hm, COLL_HAZARDS, {});
        // Both ships out of the way unless a test places them.
        ship(0, 0, 0, 0xFF);
        ship(1, 0, 0, 0xFF);
    }
    // Not hit yet: the pass's marks are read against 0.
    void object(uint32_t o, int16_t x, int16_t y, uint8_t coll_flags = 0) {
        body<GameObj>(x, y, coll_flags).hit_by(0).hit_partner(0).write(hm, o);
    }
    void ship(uint32_t n, int16_t x, int16_t y, uint8_t coll_flags = 0, uint8_t player_flags = 0) {
        put_player(hm, n, body<PlayerRec>(x, y, coll_flags).player_flags(player_flags));
    }
    RowResult loop() { return call_row(COLL_LOOP, entry_regs()); }
};

// ---- registration ---------------------------------------------------------------

TEST_F(Collision, RegistrationAppendsToItsListsAndReportsTheHazardEnd) {
    const uint32_t a = rec(0), b = rec(1), c = rec(2);
    hm.put8(a + F_FLAGS, 0x80);  // dormant: not registered
    native_regs_t regs = entry_regs();
    Coll_AddEnemy_Regs(&ctx, &regs, a);
    EXPECT_EQ(regs.a[1], entry_regs().a[1]);
    Coll_AddEnemy_Regs(&ctx, &regs, b);
    EXPECT_EQ(regs.a[1], COLL_HAZARD_LIST + 4);
    Coll_AddHazard(&ctx, c);
    Coll_AddEnemyHazard_Regs(&ctx, &regs, a);
    EXPECT_EQ(regs.a[1], COLL_HAZARD_LIST + 12);
    EXPECT_EQ(hm.ram32(COLL_TARGET_END), COLL_TARGET_LIST + 8);
    EXPECT_EQ(hm.ram32(COLL_TARGET_LIST), b);
    EXPECT_EQ(hm.ram32(COLL_TARGET_LIST + 4), a);
    EXPECT_EQ(hm.ram32(COLL_HAZARD_LIST), b);
    EXPECT_EQ(hm.ram32(COLL_HAZARD_LIST + 4), c);
    EXPECT_EQ(hm.ram32(COLL_HAZARD_LIST + 8), a);
    EXPECT_EQ(hm.ram32(COLL_SHOT_END), COLL_SHOT_LIST);

    // The plain form the same way.
    put_coll_list(hm, COLL_TARGETS, {});
    put_coll_list(hm, COLL_HAZARDS, {});
    Coll_AddEnemy(&ctx, a);
    Coll_AddEnemy(&ctx, b);
    EXPECT_EQ(hm.ram32(COLL_TARGET_END), COLL_TARGET_LIST + 4);
    EXPECT_EQ(hm.ram32(COLL_HAZARD_END), COLL_HAZARD_LIST + 4);
    EXPECT_EQ(hm.ram32(COLL_TARGET_LIST), b);
    EXPECT_EQ(hm.ram32(COLL_HAZARD_LIST), b);
}

// 150 targets, 64 shots, 300 hazards: appends past a full list stay within
// the list areas (what becomes of them otherwise is the implementation's).
TEST_F(Collision, AppendsPastAFullListStayWithinTheListAreas) {
    const uint32_t first_shot = hm.ram32(COLL_SHOT_LIST), ship_head = hm.ram32(P1);
    hm.put32(COLL_TARGET_END, COLL_SHOT_LIST);  // targets full
    hm.put32(COLL_HAZARD_END, COLL_LIST_AREA_END - 4);
    Coll_AddEnemyHazard(&ctx, rec(0));
    EXPECT_EQ(hm.ram32(COLL_LIST_AREA_END - 4), rec(0));  // the 300th hazard is an append like any
    Coll_AddEnemyHazard(&ctx, rec(1));
    EXPECT_EQ(hm.ram32(COLL_SHOT_LIST), first_shot);  // the first shot entry is untouched
    EXPECT_EQ(hm.ram32(P1), ship_head);  // the player record after the hazards
}

TEST_F(Collision, BossPartsRegisterWhileHittableAndFlash) {
    struct Case {
        uint8_t no_hit;
        uint32_t box;
        bool registers;
    };
    for (const Case& c : {Case{0, 0xFFFE0002, true}, Case{1, 0xFFFE0002, false}, Case{0, 0, false}}) {
        SCOPED_TRACE(std::to_string(c.no_hit) + " " + hex(c.box));
        hm.put32(COLL_TARGET_END, COLL_TARGET_LIST);
        hm.put32(COLL_HAZARD_END, COLL_HAZARD_LIST);
        hm.put8(RAM_HAND_BOSS.no_hit, c.no_hit);
        hm.put32(rec(0) + F_BOX, c.box);
        hm.put8(rec(0) + F_HIT_BY, 1);
        hm.put8(rec(0) + F_COLOUR, 0);
        EXPECT_EQ(Obj_11B06E(&ctx, rec(0)), 0);
        EXPECT_EQ(hm.ram32(COLL_TARGET_END), COLL_TARGET_LIST + (c.registers ? 4 : 0));
        EXPECT_EQ(hm.ram32(COLL_HAZARD_END), COLL_HAZARD_LIST + (c.registers ? 4 : 0));
        EXPECT_EQ(hm.ram8(rec(0) + F_COLOUR), 6);
    }
}

// ---- the pass -------------------------------------------------------------------

// The shot's box is x-2..x+2 at (100, 50); a target at dx touches it at |dx| = 4.
TEST_F(Collision, BoxesOverlapWhenTheyShareAnEdge) {
    struct Case {
        int16_t dx, dy;
        bool hit;
    };
    const Case cases[] = {{4, 0, true}, {5, 0, false}, {-4, 0, true}, {-5, 0, false},
                          {0, 6, true}, {0, 7, false}, {0, -6, true}, {0, -7, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.dx) + "," + std::to_string(c.dy));
        object(rec(0), 100, 50);
        object(rec(1), int16_t(100 + c.dx), int16_t(50 + c.dy));
        put_coll_list(hm, COLL_SHOTS, {rec(0)});
        put_coll_list(hm, COLL_TARGETS, {rec(1)});
        ASSERT_TRUE(loop().done());
        EXPECT_EQ(hm.ram8(rec(1) + F_HIT_BY), c.hit ? 1 : 0);
        EXPECT_EQ(hm.ram8(rec(0) + F_HIT_BY), c.hit ? 0xFF : 0);
    }
}

// A shot hits the target registered last; one with coll_flags bit 6 lets it go
// on to the next. Bit 1 spares the target's hit points, bit 0 the shot's.
TEST_F(Collision, ShotsHitTheLastTargetUnlessItLetsThemThrough) {
    struct Case {
        uint8_t last_flags;
        bool first_hit;
        uint32_t shot_hp, last_hp;
    };
    const Case cases[] = {
        {0x00, false, 0x00088000, 0x00088000},
        {0x40, true, 0x00070000, 0x00088000},  // through: both targets take the shot
        {0x02, false, 0x00088000, 0x000A0000},
        {0x01, false, 0x000A0000, 0x00088000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(hex(c.last_flags));
        object(rec(0), 100, 50);           // the shot
        object(rec(1), 101, 50);           // registered first
        object(rec(2), 99, 51, c.last_flags);  // registered last
        object(rec(3), 10, 200);           // a shot that meets nothing, ahead in its list
        put_coll_list(hm, COLL_SHOTS, {rec(3), rec(0)});
        put_coll_list(hm, COLL_TARGETS, {rec(1), rec(2)});
        const RowResult r = loop();
        ASSERT_TRUE(r.done());
        EXPECT_EQ(r.regs.pc, COLLISION_TASK_YIELD);
        EXPECT_EQ(r.regs.a[7], entry_regs().a[7]);
        EXPECT_EQ(hm.ram8(rec(2) + F_HIT_BY), 1);
        EXPECT_EQ(hm.ram32(rec(2) + F_PARTNER), rec(0));
        EXPECT_EQ(hm.ram32(rec(2) + F_HP), c.last_hp);
        EXPECT_EQ(hm.ram32(rec(0) + F_HP), c.shot_hp);
        EXPECT_EQ(hm.ram32(rec(0) + F_PARTNER), c.first_hit ? rec(1) : rec(2));
        EXPECT_EQ(hm.ram8(rec(1) + F_HIT_BY), c.first_hit ? 1 : 0);
        EXPECT_EQ(hm.ram8(rec(3) + F_HIT_BY), 0);
    }
}

// Hazards meet player 1 then player 2, last hazard first. Bomb power reaches
// hazards without bit 5 (with bit 4 only while the bomb is triggered), and a
// triggered bomb keeps those hazards off the ships.
TEST_F(Collision, HazardsTakeBombPowerAndShipContact) {
    struct Case {
        uint8_t bomb, flags;
        int32_t power;
        uint8_t hit_by;
        uint32_t hazard_hp, ship_hp;
    };
    const Case cases[] = {
        {0x00, 0x00, 0, 2, 0x00088000, 0x00088000},          // contact only
        {0x00, 0x00, 0x00020000, 2, 0x00068000, 0x00088000},  // power and contact
        {0x01, 0x00, 0x00020000, 2, 0x00080000, 0x000A0000},  // triggered: power, no contact
        {0x01, 0x20, 0x00020000, 2, 0x00088000, 0x00088000},  // immune: contact as usual
        {0x00, 0x10, 0x00020000, 2, 0x00088000, 0x00088000},  // power waits for the trigger
        {0x01, 0x10, 0x00020000, 2, 0x00080000, 0x000A0000},
        {0x00, 0x02, 0x00020000, 2, 0x000A0000, 0x00088000},  // takes no damage at all
        {0x00, 0x01, -0x00020000, 2, 0x00088000, 0x000A0000}, // harmless; negative power does nothing
        {0x01, 0x01, 0x00020000, 2, 0x00080000, 0x000A0000},  // harmless is not immune to the bomb
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(hex(c.bomb) + " " + hex(c.flags) + " " + hex(uint32_t(c.power)));
        ship(0, 100, 50);
        object(rec(0), 103, 52, c.flags);
        put_coll_list(hm, COLL_HAZARDS, {rec(0)});
        hm.put8(RAM_BOMB_STATE, c.bomb);
        hm.put32(COLL_BOMB_POWER, uint32_t(c.power));
        ASSERT_TRUE(loop().done());
        EXPECT_EQ(hm.ram8(rec(0) + F_HIT_BY), c.hit_by);
        EXPECT_EQ(hm.ram32(rec(0) + F_PARTNER), P1);
        EXPECT_EQ(hm.ram32(rec(0) + F_HP), c.hazard_hp);
        EXPECT_EQ(hm.ram32(P1 + F_HP), c.ship_hp);
        EXPECT_EQ(hm.ram32(COLL_BOMB_POWER), 0u);  // cleared after the pass
    }
}

TEST_F(Collision, ShipsOutOfPlayTakeNoPartButTheOtherStillDoes) {
    struct Case {
        uint8_t coll1, pflags1;
    };
    for (const Case& c : {Case{0x01, 0x00}, Case{0x00, 0x04}}) {
        SCOPED_TRACE(hex(c.coll1) + " " + hex(c.pflags1));
        ship(0, 100, 50, c.coll1, c.pflags1);
        ship(1, 100, 50);
        object(rec(0), 100, 50);
        put_coll_list(hm, COLL_HAZARDS, {rec(0)});
        hm.put32(COLL_BOMB_POWER, 0x00010000);      // player 1's power stays out with it
        hm.put32(COLL_BOMB_POWER + 4, 0x00004000);  // player 2's own power reaches the hazard
        ASSERT_TRUE(loop().done());
        EXPECT_EQ(hm.ram32(P1 + F_HP), 0x000A0000u);
        EXPECT_EQ(hm.ram32(P2 + F_HP), 0x00088000u);
        EXPECT_EQ(hm.ram32(rec(0) + F_HP), 0x00084000u);
        EXPECT_EQ(hm.ram32(rec(0) + F_PARTNER), P2);
    }
    // Only bit 2 of the player flags hides a ship.
    ship(0, 100, 50, 0, 0xFB);
    ship(1, 0, 0, 0xFF);
    object(rec(0), 100, 50);
    put_coll_list(hm, COLL_HAZARDS, {rec(0)});
    ASSERT_TRUE(loop().done());
    EXPECT_EQ(hm.ram32(P1 + F_HP), 0x00088000u);
    EXPECT_EQ(hm.ram32(rec(0) + F_PARTNER), P1);
}

// After the pass: previous ends kept, lists emptied, bomb power cleared, the
// pass byte copied and the terrain scrolled with playfield 1.
TEST_F(Collision, TheLoopRowEndsByResettingTheFrame) {
    put_coll_list(hm, COLL_TARGETS, {rec(0), rec(1)});
    put_coll_list(hm, COLL_SHOTS, {rec(2)});
    put_coll_list(hm, COLL_HAZARDS, {rec(0), rec(1), rec(3)});
    object(rec(2), 300, 300);
    hm.put32(COLL_BOMB_POWER, 0x0A0B0C0D);
    hm.put32(COLL_BOMB_POWER + 4, 0x01050203);
    hm.put8(COLL_PASS, 0x5A);
    hm.put32(RAM_PF1_SCROLL_X, 0x01234567);
    hm.put32(RAM_PF1_SCROLL_Y, 0x89ABCDEF);
    const RowResult r = loop();
    ASSERT_TRUE(r.done());
    native_regs_t want = entry_regs();
    want.pc = COLLISION_TASK_YIELD;
    EXPECT_TRUE(same_regs(r.regs, want));
    EXPECT_EQ(hm.ram32(COLL_PREV_ENDS), COLL_TARGET_LIST + 8);
    EXPECT_EQ(hm.ram32(COLL_PREV_ENDS + 4), COLL_SHOT_LIST + 4);
    EXPECT_EQ(hm.ram32(COLL_PREV_ENDS + 8), COLL_HAZARD_LIST + 12);
    EXPECT_EQ(hm.ram32(COLL_TARGET_END), COLL_TARGET_LIST);
    EXPECT_EQ(hm.ram32(COLL_SHOT_END), COLL_SHOT_LIST);
    EXPECT_EQ(hm.ram32(COLL_HAZARD_END), COLL_HAZARD_LIST);
    EXPECT_EQ(hm.ram32(COLL_BOMB_POWER), 0u);
    EXPECT_EQ(hm.ram32(COLL_BOMB_POWER + 4), 0u);
    EXPECT_EQ(hm.ram8(COLL_PASS + 1), 0x5A);
    EXPECT_EQ(hm.ram16(COLL_TERRAIN_SCROLL), 0x0123);
    EXPECT_EQ(hm.ram16(COLL_TERRAIN_SCROLL + 2), 0x89AB);
    EXPECT_TRUE(r.mmio.empty());
}

TEST_F(Collision, TheInitRowSwitchesTerrainOnAndEmptiesTheLists) {
    hm.put8(COLL_TERRAIN_OFF, 0xFF);
    put_coll_list(hm, COLL_TARGETS, {rec(0)});
    const RowResult r = call_row(COLL_INIT, entry_regs());
    ASSERT_TRUE(r.done());
    EXPECT_EQ(r.regs.pc, COLLISION_TASK_YIELD);
    EXPECT_EQ(hm.ram8(COLL_TERRAIN_OFF), 0);
    EXPECT_EQ(hm.ram32(COLL_TARGET_END), COLL_TARGET_LIST);
    EXPECT_EQ(hm.ram32(COLL_PREV_ENDS), COLL_TARGET_LIST + 4);
    EXPECT_TRUE(writes_only(r, {{COLL_TERRAIN_OFF, COLL_TERRAIN_OFF}, {COLL_TARGET_END, COLL_PREV_ENDS + 11},
                                {COLL_BOMB_POWER, COLL_BOMB_POWER + 7}}));
}

// An end pointer one entry past its list's area: the pass takes the area's
// last entry and stops there. The entry after it (the next list's first, or
// player 1's record after the hazards) holds an object that would meet the
// other side too, so a pass that walked on shows in who met whom.
TEST_F(Collision, ThePassWalksNoFurtherThanEachListArea) {
    const uint32_t in = rec(1), beyond = rec(2), far = rec(3), target = rec(4), shot = rec(5);
    struct Case {
        const char* list;
        uint32_t start, area_end, end_ptr;
        uint8_t mark;       // what the area's last entry is marked with once met
        uint32_t watch;     // an object whose partner tells how far the pass went
        uint32_t partner;   // ... as it stands when the pass stopped in time
    };
    const Case cases[] = {
        // Shots walk upwards; the target keeps the last shot that met it.
        {"shots", COLL_SHOT_LIST, COLL_HAZARD_LIST, COLL_SHOT_END, 0xFF, target, in},
        // Targets walk downwards from their end; the entry past them is the
        // shot itself, which would meet itself first.
        {"targets", COLL_TARGET_LIST, COLL_SHOT_LIST, COLL_TARGET_END, 1, beyond, in},
        // Hazards walk downwards too; the one past them would meet the ship first.
        {"hazards", COLL_HAZARD_LIST, COLL_LIST_AREA_END, COLL_HAZARD_END, 2, beyond, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        put_coll_list(hm, COLL_TARGETS, {target});
        put_coll_list(hm, COLL_SHOTS, {shot});
        put_coll_list(hm, COLL_HAZARDS, {});
        ship(0, 100, 50);
        for (uint32_t o : {in, beyond, target, shot}) object(o, 100, 50);
        object(far, 300, 300);
        for (uint32_t e = c.start; e < c.area_end - 4; e += 4) hm.put32(e, far);
        hm.put32(c.area_end - 4, in);
        hm.put32(c.area_end, beyond);
        hm.put32(c.end_ptr, c.area_end + 4);
        ASSERT_TRUE(loop().done());
        EXPECT_EQ(hm.ram8(in + F_HIT_BY), c.mark);
        EXPECT_EQ(hm.ram32(c.watch + F_PARTNER), c.partner);
    }
    // An end below its list's start walks nothing.
    put_coll_list(hm, COLL_TARGETS, {target});
    put_coll_list(hm, COLL_SHOTS, {shot});
    for (uint32_t o : {target, shot}) object(o, 100, 50);
    hm.put32(COLL_TARGET_END, COLL_TARGET_LIST - 4);
    ASSERT_TRUE(loop().done());
    EXPECT_EQ(hm.ram8(shot + F_HIT_BY), 0);
    EXPECT_EQ(hm.ram8(target + F_HIT_BY), 0);
}

// ---- terrain --------------------------------------------------------------------

TEST_F(Collision, TerrainCellsByScrolledPoint) {
    hm.put16(COLL_TERRAIN_SCROLL, 16);
    hm.put16(COLL_TERRAIN_SCROLL + 2, 0xFFF8);  // -8
    // Row 2, column 5 (byte 2 x 80 + 0, bit 2); row 3's first byte, bit 7,
    // is column 640 of row 2.
    hm.put8(COLL_TERRAIN_BITS + 160, 0x04);
    hm.put8(COLL_TERRAIN_BITS + 240, 0x80);
    struct Case {
        uint16_t x, y;
        uint32_t hit, row, column;
    };
    const Case cases[] = {
        {24, 24, 1, 2, 5},   // (40, 16)
        {31, 31, 1, 2, 5},   // the same cell's far corner
        {32, 24, 0, 2, 6},
        {5104, 24, 1, 2, 640},  // columns past 639 run on into the next row
        {uint16_t(-16), 24, 0, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        native_regs_t regs = entry_regs();
        EXPECT_EQ(Terrain_TestPoint_Regs(&ctx, &regs, c.x, c.y), c.hit);
        EXPECT_EQ(regs.d[1], c.row * 640);
        EXPECT_EQ(regs.d[0], ((c.row * 640 + c.column) & 0xFFFFFF00) | (c.hit ? 0xFF : 0));
        EXPECT_EQ(Terrain_TestPoint(&ctx, c.x, c.y), c.hit);
    }
    hm.put8(COLL_TERRAIN_OFF, 1);
    native_regs_t regs = entry_regs();
    EXPECT_EQ(Terrain_TestPoint_Regs(&ctx, &regs, 24, 24), 0u);
    EXPECT_EQ(regs.d[0], entry_regs().d[0] & 0xFFFFFF00);
    EXPECT_EQ(regs.d[1], entry_regs().d[1]);
}

// The object at (20, 30) tests the cell at (40, 40) as its frame point
// (20, 10), or (59, 10) mirrored in x, or (20, 53) mirrored in y.
TEST_F(Collision, FramePointsMirrorByTheObjectsBits) {
    hm.put8(COLL_TERRAIN_BITS + 400, 0x04);  // row 5, column 5
    hm.put16(rec(0) + F_X, 20);
    hm.put16(rec(0) + F_Y, 30);
    struct Case {
        uint8_t mirror;
        uint16_t px, py;
        uint32_t hit;
    };
    const Case cases[] = {{0, 20, 10, 1}, {0, 59, 10, 0}, {1, 59, 10, 1}, {1, 20, 10, 0},
                          {2, 20, 53, 1}, {3, 59, 53, 1}, {3, 20, 10, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.mirror) + " " + std::to_string(c.px) + "," + std::to_string(c.py));
        hm.put8(rec(0) + F_MIRROR, c.mirror);
        EXPECT_EQ(Obj_0D70AE(&ctx, rec(0), c.px, c.py), c.hit);
    }
}

// ---- hit reactions and score ----------------------------------------------------

TEST_F(Collision, AHitFlashesTwoFramesThenRestoresTheBaseColour) {
    const uint32_t o = rec(0);
    struct Flash {
        void (*fn)(native_ctx_t*, uint32_t);
        uint8_t first, second;
    };
    for (const Flash& f : {Flash{Obj_HitFlash, 0x40, 0x42}, Flash{Obj_11C32C, 6, 8}}) {
        hm.put8(o + F_BASE_COLOUR, 0x13);
        hm.put8(o + F_COLOUR, 0x07);
        hm.put8(o + F_HIT_BY, 0);
        f.fn(&ctx, o);
        EXPECT_EQ(hm.ram8(o + F_COLOUR), 0x13) << "unhit: the base colour";
        hm.put8(o + F_HIT_BY, 1);
        const uint8_t want[] = {f.first, f.second, 0x13, 0x13};
        for (uint8_t w : want) {
            f.fn(&ctx, o);
            EXPECT_EQ(hm.ram8(o + F_COLOUR), w);
        }
        EXPECT_EQ(hm.ram8(o + F_HIT_BY), 0);
    }
}

TEST_F(Collision, ScoreGoesToTheShotsOwnerOrTheShip) {
    const uint32_t o = rec(0), shot = rec(1);
    hm.put32(shot + F_PARENT, P2);
    struct Case {
        uint8_t hit_by;
        uint32_t partner, scorer;
    };
    for (const Case& c : {Case{1, shot, P2}, Case{2, P1, P1}, Case{0xFF, P1, 0}, Case{0, P1, 0}}) {
        SCOPED_TRACE(int(c.hit_by));
        hm.put32(P1 + F_SCORE, 1000);
        hm.put32(P2 + F_SCORE, 2000);
        hm.put8(o + F_HIT_BY, c.hit_by);
        hm.put32(o + F_PARTNER, c.partner);
        native_regs_t regs = entry_regs();
        Score_OnHit_Regs(&ctx, &regs, o, 800);
        EXPECT_EQ(regs.d[0], 800u);
        EXPECT_EQ(hm.ram32(P1 + F_SCORE), c.scorer == P1 ? 1800u : 1000u);
        EXPECT_EQ(hm.ram32(P2 + F_SCORE), c.scorer == P2 ? 2800u : 2000u);
        if (c.scorer) {
            EXPECT_EQ(Obj_0CBDDE(&ctx, o), c.scorer);
        }
    }
    hm.put32(RAM_SCORING_PLAYER, P2);
    native_regs_t regs = entry_regs();
    Score_AddCurrent_Regs(&ctx, &regs, 50);
    EXPECT_EQ(hm.ram32(P2 + F_SCORE), 2050u);
    EXPECT_EQ(regs.d[0], 50u);
}

// ---- deaths ---------------------------------------------------------------------

class Deaths : public Collision {
protected:
    static constexpr uint32_t ITEM_REC = OBJ_POOL + 2 * 108;  // group 0, record 2
    Deaths() {
        hm.put32(OBJ_FREE_BITS, 0x3FFFFFFF);  // group 0: records 0 and 1 taken
        hm.put8(rec(0) + F_ITEM, 0x2C);
        hm.put8(rec(0) + F_BASE_COLOUR, 0x21);
        hm.put16(rec(0) + F_X, 100);
    }
    bool spawned() { return hm.ram32(OBJ_FREE_BITS) == 0x1FFFFFFF; }
};

TEST_F(Deaths, DyingDropsTheCarriedItemUnlessTheStageClears) {
    struct Case {
        int (*fn)(native_ctx_t*, uint32_t, uint32_t);
        uint8_t game_flags;
        bool item;
        uint32_t state = OBJ_DYING1;
    };
    const Case cases[] = {
        {Obj_DieWithBonus, GAME_FLAG_CLEAR_ALL, true},
        {Obj_DieWithBonusChk, 0x00, true},
        {Obj_DieWithBonusChk, GAME_FLAG_CLEAR_ALL, false},
        {Obj_DieWithBonusDbgChk, GAME_FLAG_CLEAR_ALL, false},
        // Without the clearing it is the vortex death: item, then (no vortex) its end state.
        {Obj_DieWithBonusDbgChk, 0x00, true, COLL_STATE_OFF_VORTEX},
    };
    for (const Case& c : cases) {
        hm.put32(OBJ_FREE_BITS, 0x3FFFFFFF);
        hm.put8(RAM_GAME_FLAGS, c.game_flags);
        hm.put32(rec(0) + F_HANDLER, 0x0D1234);
        EXPECT_EQ(c.fn(&ctx, rec(0), 0xABCDEF99), 0);
        EXPECT_EQ(spawned(), c.item);
        if (c.item) {
            EXPECT_EQ(hm.ram32(ITEM_REC + F_HANDLER), OBJ_STATE_ITEM);
            EXPECT_EQ(hm.ram32(ITEM_REC + F_PARENT), rec(0));
            EXPECT_EQ(hm.ram32(ITEM_REC + F_PARAM), 0xABCDEF2Cu);
        }
        EXPECT_EQ(hm.ram32(rec(0) + F_HANDLER), c.state);
    }
    hm.put32(OBJ_FREE_BITS, 0x3FFFFFFF);
    hm.put8(RAM_GAME_FLAGS, 0);
    hm.put8(rec(0) + F_ITEM, 0);
    EXPECT_EQ(Obj_DieWithBonus(&ctx, rec(0), 0xABCDEF99), 0);
    EXPECT_FALSE(spawned());
}

TEST_F(Deaths, TheOtherDeathsTakeTheItemAloneOrLeaveForTheirEndState) {
    hm.put8(RAM_GAME_FLAGS, 0);
    EXPECT_EQ(Obj_0CEE48(&ctx, rec(0)), 0);
    EXPECT_EQ(hm.ram32(ITEM_REC + F_PARAM), 0x0000002Cu);
    EXPECT_EQ(hm.ram32(rec(0) + F_HANDLER), OBJ_DYING1);
    // While the stage clears it dies without its item.
    hm.put32(OBJ_FREE_BITS, 0x3FFFFFFF);
    hm.put32(rec(0) + F_HANDLER, 0x0D1234);
    hm.put8(RAM_GAME_FLAGS, GAME_FLAG_CLEAR_ALL);
    EXPECT_EQ(Obj_0CEE48(&ctx, rec(0)), 0);
    EXPECT_FALSE(spawned());
    EXPECT_EQ(hm.ram32(rec(0) + F_HANDLER), OBJ_DYING1);
    hm.put8(RAM_GAME_FLAGS, 0);

    struct Case {
        uint8_t bomb;
        int16_t x;
        uint32_t dbg_state, dying_state;
    };
    // Outside the vortex or off its x range (-10..284) the object goes to its end state.
    for (const Case& c : {Case{0x00, 100, COLL_STATE_OFF_VORTEX, COLL_STATE_DYING_OFF_VORTEX},
                          // A running bomb without its vortex pulls nothing.
                          Case{BOMB_RUNNING, 100, COLL_STATE_OFF_VORTEX, COLL_STATE_DYING_OFF_VORTEX},
                          Case{BOMB_VORTEX, 285, COLL_STATE_OFF_VORTEX, COLL_STATE_DYING_OFF_VORTEX},
                          Case{BOMB_VORTEX, -11, COLL_STATE_OFF_VORTEX, COLL_STATE_DYING_OFF_VORTEX}}) {
        SCOPED_TRACE(std::to_string(c.bomb) + " " + std::to_string(c.x));
        hm.put8(RAM_BOMB_STATE, c.bomb);
        hm.put16(rec(0) + F_X, uint16_t(c.x));
        hm.put32(OBJ_FREE_BITS, 0x3FFFFFFF);
        EXPECT_EQ(Obj_DieWithBonusDbg(&ctx, rec(0), 0), 0);
        EXPECT_TRUE(spawned());
        EXPECT_EQ(hm.ram32(rec(0) + F_HANDLER), c.dbg_state);
        EXPECT_EQ(Obj_0CEF0E(&ctx, rec(0)), 0);
        EXPECT_EQ(hm.ram32(rec(0) + F_HANDLER), c.dying_state);
    }
    hm.put8(RAM_GAME_FLAGS, GAME_FLAG_CLEAR_ALL);
    EXPECT_EQ(Obj_0CEF0E(&ctx, rec(0)), 0);
    EXPECT_EQ(hm.ram32(rec(0) + F_HANDLER), OBJ_DYING1);
}

// ---- the vortex pull ------------------------------------------------------------

// The object at (200, 116) with a 1 x 1 frame at zoom 0 has its centre 8
// pixels right and down: (208, 124), 48 and 8 from the vortex centre. The
// root table makes that 49 pixels, the angle table byte angle 0x20; sine 0x22
// is 0x2000 and its cosine -0x1000.
class Vortex : public Deaths {
protected:
    static constexpr uint32_t FRAME_1X1 = 0x0A0000, FRAME_3X2 = 0x0A0100, FRAME_FIRST = 0x0A0300, FRAME_2X2 = 0x0A0400;
    static constexpr uint32_t FRAME_TABLE = 0x0A0200;
    static constexpr uint32_t SPRITES = 0x600310;
    Vortex() {
        hm.poke_rom32(FRAME_1X1, 0x00010001);
        hm.poke_rom32(FRAME_3X2, 0x00020003);  // 2 cells high, 3 wide
        hm.poke_rom32(FRAME_FIRST, 0x00010001);
        hm.poke_rom32(FRAME_2X2, 0x00020002);
        for (uint32_t i = 0; i < 16; i++) hm.poke_rom32(FRAME_TABLE + 4 * i, FRAME_1X1);
        hm.poke_rom32(FRAME_TABLE, FRAME_FIRST);
        hm.poke_rom32(FRAME_TABLE + 4 * 13, FRAME_3X2);
        hm.poke_rom16(0x028340 + 2 * 18, 0x3100);     // (48, 8): 2 x 2368 >> 8 = 18
        hm.poke_rom8(0x026E40 + 8 * 64 + 48, 0x20);
        hm.poke_rom16(0x027E40 + 2 * 0x22, 0x2000);
        hm.poke_rom16(0x027E40 + 2 * 0x62, uint16_t(-0x1000));
        hm.put32(RAM_SPRITE_PTR, SPRITES);
        const uint32_t o = rec(0);
        hm.put32(o + F_FRAME, FRAME_1X1);
        hm.put32(o + F_X, 200u << 16);
        hm.put32(o + F_Y, 116u << 16);
        hm.put16(o + F_ZOOM, 0);
        hm.put8(o + F_SELECT, 11);
        hm.put32(o + F_PARAM, FRAME_TABLE);
        hm.put16(RAM_VORTEX_RADIUS, 100);
        hm.put8(RAM_BOMB_STATE, BOMB_VORTEX);
    }
};

TEST_F(Vortex, InsideTheRadiusTheObjectEndsAtItsCentre) {
    hm.put16(RAM_VORTEX_RADIUS, 197);  // 4 x 49 = 196 quarter pixels
    ASSERT_EQ(Obj_ExplodeTick(&ctx, rec(0)), 0);
    EXPECT_EQ(hm.ram32(rec(0) + F_HANDLER), COLL_STATE_VORTEX_END);
    EXPECT_EQ(hm.ram16(rec(0) + F_X), 208);
    EXPECT_EQ(hm.ram16(rec(0) + F_Y), 124);
    EXPECT_EQ(hm.ram8(rec(0) + F_COLL), 0xFF);
    EXPECT_EQ(hm.ram8(rec(0) + F_SELECT), 0);
    EXPECT_EQ(hm.ram16(rec(0) + F_ORBIT), 0);

    // Zoomed to half height and a quarter width, a 3 x 2 frame has its centre
    // (256 - 0x40) x 3 / 32 = 18 right and (256 - 0x80) x 2 / 32 = 8 down.
    hm.put32(rec(0) + F_FRAME, FRAME_3X2);
    hm.put32(rec(0) + F_X, 200u << 16);
    hm.put32(rec(0) + F_Y, 116u << 16);
    hm.put16(rec(0) + F_ZOOM, 0x8040);
    ASSERT_EQ(Obj_ExplodeTick(&ctx, rec(0)), 0);
    EXPECT_EQ(hm.ram32(rec(0) + F_HANDLER), COLL_STATE_VORTEX_END);
    EXPECT_EQ(hm.ram16(rec(0) + F_X), 218);
    EXPECT_EQ(hm.ram16(rec(0) + F_Y), 124);
    hm.put32(rec(0) + F_FRAME, FRAME_1X1);
    hm.put16(rec(0) + F_ZOOM, 0);

    // At the radius itself it is not inside yet: it circles.
    hm.put32(rec(0) + F_X, 200u << 16);
    hm.put32(rec(0) + F_Y, 116u << 16);
    hm.put16(RAM_VORTEX_RADIUS, 196);
    ASSERT_EQ(Obj_ExplodeTick(&ctx, rec(0)), 0);
    EXPECT_EQ(hm.ram32(rec(0) + F_HANDLER), COLL_STATE_VORTEX);
}

TEST_F(Vortex, AClosedVortexOnlyRecordsTheOrbit) {
    hm.put8(RAM_BOMB_STATE, BOMB_RUNNING);
    ASSERT_EQ(Obj_OrbitDebug(&ctx, rec(0)), 0);
    EXPECT_EQ(hm.ram32(rec(0) + F_HANDLER), COLL_STATE_VORTEX_END);
    EXPECT_EQ(hm.ram16(rec(0) + F_ORBIT), 96 << 6);
    EXPECT_EQ(hm.ram16(rec(0) + F_ANGLE), 0x2000);
    EXPECT_EQ(hm.ram16(rec(0) + F_SCALE), 256);
}

// One circling frame: angle + 0x200, radius - radius / 32, placed about
// (160, 116) at zoom 0 and drawn. The object enters at half size with a 2 x 2
// frame, whose centre is also 8 pixels from its corner, so that the zoom it
// leaves with is its own write.
TEST_F(Vortex, AnOpenVortexCirclesDrawsAndKeepsTheObject) {
    const uint32_t o = rec(0);
    hm.put32(o + F_FRAME, FRAME_2X2);
    hm.put16(o + F_ZOOM, 0x8080);
    hm.put16(o + F_ANGLE_WORD, 0x5A3C);
    ASSERT_EQ(Obj_ExplodeTick(&ctx, o), 0);
    EXPECT_EQ(hm.ram16(o + F_ANGLE), 0x2200);
    EXPECT_EQ(hm.ram16(o + F_ORBIT), 0x1800 - 0xC0);
    // K = 0x1740 >> 6 + 100 = 193: x = 193 x -0x1000 + 160.0, y = 193 x 0x2000 + 116.0,
    // then the corner of the full-size 2 x 2 frame 16 pixels up and left again.
    EXPECT_EQ(hm.ram32(o + F_X), 0x0093F000u - 0x00100000u);
    EXPECT_EQ(hm.ram32(o + F_Y), 0x008C2000u - 0x00100000u);
    EXPECT_EQ(hm.ram16(o + F_ZOOM), 0);
    EXPECT_EQ(hm.ram16(o + F_ANGLE_WORD), 0x5A3C) << "the zoom bytes are written alone";
    EXPECT_EQ(hm.ram32(o + F_FRAME), FRAME_2X2);
    EXPECT_EQ(hm.ram32(RAM_SPRITE_PTR), SPRITES + 32) << "a placeholder entry for each empty column";
    EXPECT_EQ(hm.ram32(o + F_HANDLER), COLL_STATE_VORTEX);
}

// The orbit's K is a signed word: a negative radius (here -64) with the
// object on the centre gives K = (4096 - 128) / 64 - 64 = -2, which places the
// object behind the centre at the angle 0x02 (sine 0x100, cosine 0x200).
TEST_F(Vortex, ASignedOrbitBelowZeroPlacesTheObjectBehindTheCentre) {
    const uint32_t o = rec(0);
    hm.poke_rom16(0x027E40 + 2 * 0x02, 0x0100);
    hm.poke_rom16(0x027E40 + 2 * 0x42, 0x0200);
    hm.put32(o + F_X, 152u << 16);  // centre (160, 116) with the 1 x 1 frame
    hm.put32(o + F_Y, 108u << 16);
    hm.put16(RAM_VORTEX_RADIUS, uint16_t(-64));
    ASSERT_EQ(Obj_ExplodeTick(&ctx, o), 0);
    EXPECT_EQ(hm.ram16(o + F_ORBIT), 0x1000 - 0x80);
    EXPECT_EQ(hm.ram16(o + F_ANGLE), 0x0200);
    EXPECT_EQ(hm.ram32(o + F_X), 0x00A00000u - 0x400u - 0x00080000u);
    EXPECT_EQ(hm.ram32(o + F_Y), 0x00740000u - 0x200u - 0x00080000u);
}

// Entered past its clearing of +50, the frame is chosen after the angle step
// and before the corner is placed, so the corner uses the new frame's size.
TEST_F(Vortex, PastTheClearingTheFrameTableChoosesTheFrame) {
    const uint32_t o = rec(0);
    ASSERT_EQ(Obj_ExplodeTick(&ctx, o, true), 0);
    EXPECT_EQ(hm.ram8(o + F_SELECT), 11);
    EXPECT_EQ(hm.ram32(o + F_FRAME), FRAME_3X2);  // (0x2200 + 0x4800) >> 11 = 13
    EXPECT_EQ(hm.ram16(o + F_X), 0x93 - 24);      // 3 cells wide
    EXPECT_EQ(hm.ram16(o + F_Y), 0x8C - 16);      // 2 cells high

    // With bit 4 or 5 of +50 it takes the table's first frame.
    hm.put32(o + F_FRAME, FRAME_1X1);
    hm.put32(o + F_X, 200u << 16);
    hm.put32(o + F_Y, 116u << 16);
    hm.put16(o + F_ZOOM, 0);
    hm.put8(o + F_SELECT, 0x1B);
    ASSERT_EQ(Obj_OrbitDebug(&ctx, o, true), 0);
    EXPECT_EQ(hm.ram32(o + F_FRAME), FRAME_FIRST);
}

// Within x -10..284 while the vortex is open a death restores the colour and
// is pulled (here from the radius 100: outside the fabricated distances the
// object counts as at the centre and ends); outside it leaves for its end state.
TEST_F(Vortex, DyingInTheVortexRestoresTheColourAndIsPulled) {
    struct Case {
        int16_t x;
        uint32_t state, dying_state;
        uint8_t colour;
    } cases[] = {
        {200, COLL_STATE_VORTEX, COLL_STATE_VORTEX, 0x21},
        {284, COLL_STATE_VORTEX_END, COLL_STATE_VORTEX_END, 0x21},
        {-10, COLL_STATE_VORTEX_END, COLL_STATE_VORTEX_END, 0x21},
        {285, COLL_STATE_OFF_VORTEX, COLL_STATE_DYING_OFF_VORTEX, 0x40},
        {-11, COLL_STATE_OFF_VORTEX, COLL_STATE_DYING_OFF_VORTEX, 0x40},
    };
    hm.put8(RAM_GAME_FLAGS, 0);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.x);
        for (const bool dying : {false, true}) {
            hm.put32(OBJ_FREE_BITS, 0x3FFFFFFF);
            hm.put32(rec(0) + F_X, uint32_t(k.x) << 16);
            hm.put32(rec(0) + F_Y, 116u << 16);
            hm.put16(rec(0) + F_ZOOM, 0);
            hm.put8(rec(0) + F_COLOUR, 0x40);
            hm.put32(RAM_SPRITE_PTR, SPRITES);
            ASSERT_EQ(dying ? Obj_0CEF0E(&ctx, rec(0)) : Obj_DieWithBonusDbg(&ctx, rec(0), 0), 0);
            EXPECT_EQ(spawned(), !dying);
            EXPECT_EQ(hm.ram8(rec(0) + F_COLOUR), k.colour);
            EXPECT_EQ(hm.ram32(rec(0) + F_HANDLER), dying ? k.dying_state : k.state);
        }
    }
    EXPECT_EQ(hm.ram8(rec(0) + F_SELECT), 0);
}

// ---- parts ----------------------------------------------------------------------

TEST_F(Collision, PartsPassTheirHitAndDamageToTheParent) {
    const uint32_t part = rec(0), parent = rec(1), shot = rec(2);
    struct Case {
        uint8_t relay, kind;
        int32_t parent_hp, part_hp;
        int32_t parent_after;
        bool killed, registered;
        uint32_t partner = P1;
    };
    const Case cases[] = {
        {0x00, 4, 0x00050000, -0x00020000, 0x00030000, false, true},
        {0x00, 1, 0x00050000, -0x00020000, 0x00040000, false, true},  // halved
        {0x00, 1, 0x00050000, -0x00000003, 0x0004FFFE, false, true},  // -3 >> 1 = -2
        {0x00, 5, 0x00050000, -0x00020000, 0x00030000, false, true},  // kinds 0, 4 and 5 count whole
        {0x00, 4, 0x00020001, -0x00020000, 0x00000001, false, true},  // one short of the kill
        {0x00, 0, 0x00020000, -0x00020000, 0x00000000, true, false},
        {0x04, 0, 0x00050000, -0x00020000, 0x00050000, false, false},  // relay blocked by bits 1-4
        {0x02, 0, 0x00050000, -0x00020000, 0x00050000, false, false},
        {0x10, 0, 0x00050000, -0x00020000, 0x00050000, false, false},
        {0x21, 0, 0x00050000, -0x00020000, 0x00030000, false, true},  // bits 0 and 5 do not block
        // A scorer that is not a positive long gets nothing, though the bus
        // would take this one for player 1's record.
        {0x00, 0, 0x00020000, -0x00020000, 0x00000000, true, false, 0xFF000000 | P1},
        {0x00, 0, 0x00000000, -0x00020000, 0x00000000, false, false},  // parent already down
        {0x00, 4, -0x00010000, -0x00020000, -0x00010000, false, false},  // or below 0
        // A fraction above 0 with the integer word 0 is still alive.
        {0x00, 4, 0x00008000, -0x00020000, -0x00018000, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(hex(c.relay) + " kind " + std::to_string(c.kind) + " " + hex(uint32_t(c.part_hp)));
        hm.put32(COLL_HAZARD_END, COLL_HAZARD_LIST);
        hm.put32(COLL_TARGET_END, COLL_TARGET_LIST);
        hm.put8(parent + F_RELAY, c.relay);
        hm.put32(parent + F_HP, uint32_t(c.parent_hp));
        hm.put8(parent + F_COLOUR, 0x33);
        hm.put8(parent + F_HIT_BY, 2);
        hm.put32(parent + F_PARTNER, c.partner);  // a ship's contact: the ship scores
        hm.put32(P1 + F_SCORE, 0);
        hm.put32(part + F_HP, uint32_t(c.part_hp));
        hm.put8(part + F_HIT_BY, 1);
        hm.put32(part + F_PARTNER, shot);
        hm.put8(shot + F_KIND, c.kind);
        Obj_117058(&ctx, part, parent);
        EXPECT_EQ(hm.ram32(parent + F_HP), uint32_t(c.parent_after));
        const bool relayed = (c.relay & 0x1E) == 0 && c.parent_hp > 0;
        EXPECT_EQ(hm.ram32(part + F_HP), relayed ? 0u : uint32_t(c.part_hp));
        EXPECT_EQ(hm.ram32(P1 + F_SCORE), c.killed && c.partner == P1 ? 20000u : 0u);
        EXPECT_EQ(hm.ram8(parent + F_RELAY), uint8_t(c.relay | (c.killed ? 0x40 : 0)));
        EXPECT_EQ(hm.ram32(COLL_HAZARD_END), COLL_HAZARD_LIST + (c.registered ? 4 : 0));
        // The tail of the hit relay runs in every case.
        EXPECT_EQ(hm.ram8(parent + F_HIT_BY), 3);
        EXPECT_EQ(hm.ram8(part + F_HIT_BY), 0);
        EXPECT_EQ(hm.ram8(part + F_COLOUR), 0x33);
    }
}

}  // namespace
