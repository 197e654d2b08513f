// The ring formation through its rows: the launch and its wait, the centre
// that publishes its movement until it reaches the screen band, and the
// members that start round it and add that movement to their own.
#include <vector>

#include "game/bosses/scripted/obj_17E84E.h"
#include "game/bosses/scripted/script_boss.h"
#include "game/core/list_script.h"
#include "game/core/sounds.h"
#include "tests/game/bosses/script_enemy_fixture.h"

namespace {

using namespace script_enemy_fx;

constexpr uint32_t LAUNCH = 0x17E84E;
constexpr uint32_t CENTRE_SCRIPT = 0x17EBCE, MEMBER_SCRIPT = 0x17EBF6;
constexpr uint32_t MEMBER_RECORD = 0x17EB36, MEMBER_ANIM = 0x17EB4C;
constexpr uint32_t DIR_TABLE = MEMBER_ANIM + 2;  // 32 frame records, one per direction
constexpr uint32_t DIR_FRAMES = 0x1E0000;        // one-tile frames, 8 bytes apart, tiles 0x400 + k

constexpr uint32_t C = obj_addr(5, 0);  // the centre, parent of the members
constexpr uint32_t M = obj_addr(9, 0);  // a member

class RingFormation : public ScriptEnemyTest {
protected:
    RingFormation() {
        ListScript(hm, CENTRE_SCRIPT).op(SCRIPT_OP_WAIT, 0x0321);
        ListScript(hm, MEMBER_SCRIPT).op(SCRIPT_OP_WAIT, ListScript::FOREVER);
        // The member's record: hit points 25 tenths, colour 0x33, box -4..5 x -6..7, 300 points, its death routine.
        const uint16_t rec[] = {0x0133, 0, 25, 2, uint16_t(-4), 5, uint16_t(-6), 7, 300, 0x0017, 0xC4D4};
        for (uint32_t i = 0; i < 11; i++) hm.poke_rom16(MEMBER_RECORD + 2 * i, rec[i]);
        // Type 2 lists whose start routine is 0x17960A: a frame for each of 32 directions.
        hm.poke_rom16(MEMBER_ANIM, 2);
        for (uint32_t t = 0; t < 17; t++) hm.poke_rom32(ROM_ANIM_TYPES + 8 * t, 0x179550 + 0x10 * t);
        hm.poke_rom32(ROM_ANIM_TYPES + 8 * 2, 0x17960A);
        for (uint32_t k = 0; k < 32; k++) {
            put_tile_frame(hm, DIR_FRAMES + 8 * k, uint16_t(0x400 + k));
            hm.poke_rom32(DIR_TABLE + 4 * k, DIR_FRAMES + 8 * k);
        }
        put_sound_commands(hm, {SOUND_BEAM, SOUND_BEAM + SOUND_ALT_SHIFT});
    }

    // The centre at the anchor (x, y) whose last drawn-at position was (sx, sy).
    void centre(int16_t x, int16_t y, int16_t sx, int16_t sy) {
        put_obj(hm, 5, 0,
                GameObj{}.handler(RING_FORMATION_STATE_CENTRE).parent(PARENT).world_x(fixed(x)).world_y(fixed(y)).pixel_x(sx).pixel_y(sy)
                    .script(CENTRE_SCRIPT).script_timer(0x0321));
    }
    // A member at (x, y) of a centre that moved (dx, dy) last frame.
    void member(int16_t x, int16_t y, int16_t dx, int16_t dy) {
        put_obj(hm, 5, 0, GameObj{}.handler(RING_FORMATION_STATE_CENTRE_LINGER).rel_x(dx).rel_y(dy).world_x(0).world_y(0));
        GameObj m = GameObj{}.handler(RING_FORMATION_STATE_MEMBER).parent(C).hp(fixed(2)).world_x(fixed(x)).world_y(fixed(y));
        m.script(MEMBER_SCRIPT).script_timer(0xFFFF).frame(F1).anim_list(LIST_HOLD + 2).anim_timer(50).anim_type(0);
        m.put<uint32_t>(102, STATE_TRAIL_BUFFER);
        put_obj(hm, 9, 0, m);
    }
};

// Parent at (100, 50); bounds one x 0..320, y -10..240, bounds excluded.
TEST_F(RingFormation, TheLaunchStartsStrictlyInsideBoundsOneWithAFlash) {
    struct Case {
        int8_t dx, dy;
        bool stays;
    } cases[] = {{-100, 10, false}, {-99, 10, true}, {20, -60, false}, {20, -59, true}};
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << int(k.dx) << "," << int(k.dy));
        reset_pool();
        const uint32_t param = uint32_t(uint8_t(k.dx)) << 24 | uint32_t(uint8_t(k.dy)) << 16;
        put_obj(hm, 5, 0, GameObj{}.handler(LAUNCH).parent(PARENT).param(param));
        ASSERT_TRUE(run_obj(LAUNCH, C).done());
        EXPECT_EQ(e_free(), !k.stays);
        EXPECT_EQ(live(11, 1, STATE_START_FLASH).size(), k.stays ? 1u : 0u);
        if (!k.stays) continue;
        EXPECT_EQ(obj(C).handler(), RING_FORMATION_STATE_WAIT);
        EXPECT_EQ(obj(C).timer(), 1);
        EXPECT_EQ(obj(C).world_x() >> 16, 100 + k.dx);
        EXPECT_EQ(obj(C).world_y() >> 16, 50 + k.dy);
        EXPECT_EQ(obj(obj_addr(11, 0)).parent(), C);
        EXPECT_EQ(obj(obj_addr(11, 0)).param(), 0u);
    }
}

TEST_F(RingFormation, AfterItsWaitTheCentreSoundsStartsItsScriptAndSpawnsEightMembers) {
    for (const uint8_t alt : {0, 1}) {
        reset_pool();
        if (alt) fill_group(9);  // the members' groups are 9 and 10
        hm.put8(RAM_SND_ALT, alt);
        put_obj(hm, 5, 0, GameObj{}.handler(RING_FORMATION_STATE_WAIT).parent(PARENT).timer(3).loop_count(9));
        RowResult r = run_obj(RING_FORMATION_STATE_WAIT, C);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(obj(C).handler(), RING_FORMATION_STATE_WAIT);
        EXPECT_EQ(obj(C).timer(), 2);
        EXPECT_TRUE(played(r).empty());
        hm.put16(C + 6, 1);
        r = run_obj(RING_FORMATION_STATE_WAIT, C);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(played(r), std::vector<uint8_t>{uint8_t(alt ? 125 : 42)});
        const GameObj c = obj(C);
        EXPECT_EQ(c.handler(), RING_FORMATION_STATE_CENTRE);
        EXPECT_EQ(c.script(), CENTRE_SCRIPT);
        EXPECT_EQ(c.script_timer(), 0x0321);
        EXPECT_EQ(c.loop_count(), 0);
        const std::vector<uint32_t> members = live(alt ? 10 : 9, 1, RING_FORMATION_STATE_MEMBER_START);
        ASSERT_EQ(members.size(), 8u);
        EXPECT_TRUE(group_empty(11));
        for (uint32_t i = 0; i < 8; i++) {
            EXPECT_EQ(obj(members[i]).param(), 7 - i) << i;
            EXPECT_EQ(obj(members[i]).parent(), C);
        }
    }
}

// Bounds three as unsigned words: x 16..300, y 8..200; in the band on either
// axis the centre lingers, else it publishes this frame's movement.
TEST_F(RingFormation, TheCentreMovesUntilEitherAxisIsInTheScreenBand) {
    struct Case {
        int16_t x, y;
        bool lingers;
    } cases[] = {
        {310, 250, false}, {300, 250, true}, {16, 250, true},  {15, 7, false},
        {310, 200, true},  {310, 8, true},   {310, 201, false}, {-5, 250, false},  // negative: beyond x high
        {-5, 100, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.x << "," << k.y);
        reset_pool();
        centre(k.x, k.y, int16_t(k.x + 3), int16_t(k.y - 7));
        hm.put16(C + 22, 0x1111);
        hm.put16(C + 26, 0x2222);
        ASSERT_TRUE(run_obj(RING_FORMATION_STATE_CENTRE, C).done());
        const GameObj c = obj(C);
        if (k.lingers) {
            EXPECT_EQ(c.handler(), RING_FORMATION_STATE_CENTRE_LINGER);
            EXPECT_EQ(c.timer(), 256);
            EXPECT_EQ(c.rel_x(), 0x1111) << "the last movement stays published";
            EXPECT_EQ(c.pixel_x(), k.x + 3);
        } else {
            EXPECT_EQ(c.handler(), RING_FORMATION_STATE_CENTRE);
            EXPECT_EQ(c.rel_x(), -3);
            EXPECT_EQ(c.rel_y(), 7);
            EXPECT_EQ(c.pixel_x(), k.x);
            EXPECT_EQ(c.pixel_y(), k.y);
        }
        EXPECT_EQ(c.script_timer(), 0x0320);
        EXPECT_TRUE(drawn_sprites(hm).empty());
    }
    // The script steps before the test: an entry that places the centre in
    // the band makes it linger in that frame.
    ListScript(hm, 0x1C9400).op(SCRIPT_OP_SET_POS, ListScript::FOREVER, 100, 250);
    centre(310, 250, 313, 243);
    hm.put32(C + 68, 0x1C9400);
    ASSERT_TRUE(run_obj(RING_FORMATION_STATE_CENTRE, C).done());
    EXPECT_EQ(obj(C).handler(), RING_FORMATION_STATE_CENTRE_LINGER);
    // A script step the engine has no form of leaves the frame to the 68k.
    centre(310, 250, 0, 0);
    ListScript(hm, 0x1C9000).op(OP_UNKNOWN, 5);
    hm.put32(C + 68, 0x1C9000);
    EXPECT_TRUE(declined_clean(run_obj(RING_FORMATION_STATE_CENTRE, C)));
}

// The direction frame comes from the heading the record had before the
// member's own is set; then heading 32 n.
TEST_F(RingFormation, AMemberStartsOnItsCentreWithHeadingThirtyTwoTimesItsNumber) {
    for (uint32_t n = 0; n < 8; n++) {
        SCOPED_TRACE(n);
        reset_pool();
        put_obj(hm, 5, 0, GameObj{}.handler(RING_FORMATION_STATE_CENTRE).world_x(fixed(200)).world_y(fixed(90)));
        put_obj(hm, 9, 0, GameObj{}.handler(RING_FORMATION_STATE_MEMBER_START).parent(C).param(0x05FA0000 | n).angle(0x5000).loop_count(4));
        ASSERT_TRUE(run_obj(RING_FORMATION_STATE_MEMBER_START, M).done());
        const GameObj m = obj(M);
        EXPECT_EQ(m.handler(), RING_FORMATION_STATE_MEMBER);
        EXPECT_EQ(m.angle() >> 8, 32 * n);
        EXPECT_EQ(m.frame(), DIR_FRAMES + 8 * 10) << "(0x50 + 4) >> 3";
        EXPECT_EQ(m.anim_type(), 2);
        EXPECT_EQ(m.world_x() >> 16, 205);
        EXPECT_EQ(m.world_y() >> 16, 84);
        EXPECT_EQ(m.script(), MEMBER_SCRIPT);
        EXPECT_EQ(m.loop_count(), 0);
        EXPECT_EQ(m.hp(), 0x28000) << "25 tenths";
        EXPECT_EQ(m.coll_flags(), 8);
        EXPECT_EQ(m.get<uint32_t>(102), STATE_TRAIL_BUFFER);
    }
    // Any other start routine for the list's type is left to the 68k.
    hm.poke_rom32(ROM_ANIM_TYPES + 8 * 2, 0x179550);
    put_obj(hm, 9, 0, GameObj{}.handler(RING_FORMATION_STATE_MEMBER_START).parent(C));
    EXPECT_TRUE(declined_clean(run_obj(RING_FORMATION_STATE_MEMBER_START, M)));
}

// Anchor plus the centre's movement (even from a freed centre's record),
// strictly inside bounds two, drawn centred and put on the hazard list only.
TEST_F(RingFormation, AMemberAddsItsCentresMovementAndLeavesAtBoundsTwo) {
    // A full hazard list still takes the member, just past its end, as the
    // game's own append does.
    struct Case {
        int16_t x, y, dx, dy;
        bool stays, list_full;
    } cases[] = {
        {100, 100, 5, -3, true, false}, {-27, 100, -4, 0, true, false}, {-28, 100, -4, 0, false, false},
        {200, 270, 0, 1, true, false},  {200, 271, 0, 1, false, false}, {351, 50, 0, 0, true, false},
        {351, 50, 1, 0, false, false},  {100, 100, 5, -3, true, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.x << "," << k.y << (k.list_full ? " full" : ""));
        reset_pool();
        member(k.x, k.y, k.dx, k.dy);
        obj_set_free(hm, 5, 0, true);
        const uint32_t hazard_end = k.list_full ? COLL_LIST_AREA_END : COLL_HAZARD_LIST;
        hm.put32(COLL_HAZARD_END, hazard_end);
        const RowResult r = run_obj(RING_FORMATION_STATE_MEMBER, M);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(obj_is_free(hm, 9, 0), !k.stays);
        if (!k.stays) {
            EXPECT_TRUE(drawn_sprites(hm).empty());
            continue;
        }
        const GameObj m = obj(M);
        EXPECT_EQ(m.world_x() >> 16, k.x + k.dx);
        EXPECT_EQ(m.world_y() >> 16, k.y + k.dy);
        EXPECT_EQ(m.pixel_x(), k.x + k.dx - 8);
        EXPECT_EQ(m.pixel_y(), k.y + k.dy - 8);
        EXPECT_EQ(m.handler(), RING_FORMATION_STATE_MEMBER);
        EXPECT_EQ(hm.ram32(COLL_HAZARD_END), hazard_end + 4);
        EXPECT_EQ(hm.ram32(hazard_end), M);
        EXPECT_EQ(targets(), 0u);
        EXPECT_EQ(drawn_sprites(hm).size(), 1u);
    }
    // The script steps first: a placing entry puts the member, and the
    // centre's movement is added to where it put it.
    constexpr uint32_t PLACING = 0x1C9400;
    ListScript(hm, PLACING).op(SCRIPT_OP_SET_POS, ListScript::FOREVER, 120, 80);
    reset_pool();
    member(10, 10, 5, -3);
    hm.put32(M + 68, PLACING);
    hm.put32(COLL_HAZARD_END, COLL_HAZARD_LIST);
    ASSERT_TRUE(run_obj(RING_FORMATION_STATE_MEMBER, M).done());
    EXPECT_EQ(obj(M).world_x() >> 16, 125);
    EXPECT_EQ(obj(M).world_y() >> 16, 77);
}

// With the vortex up a member whose sprite x lies in -10..284 goes to it.
TEST_F(RingFormation, TheVortexTakesMembersWhoseSpriteXIsFromMinusTenTo284) {
    struct Case {
        int16_t sprite_x;
        uint8_t bomb;
        bool taken;
    } cases[] = {{284, 2, true}, {285, 2, false}, {-10, 2, true}, {-11, 2, false}, {100, 1, false}, {100, 2, true}};
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.sprite_x << " bomb " << int(k.bomb));
        reset_pool();
        member(int16_t(k.sprite_x + 8), 100, 0, 0);
        hm.put8(RAM_BOMB_STATE, k.bomb);
        ASSERT_TRUE(run_obj(RING_FORMATION_STATE_MEMBER, M).done());
        const uint32_t h = obj(M).handler();
        if (k.taken) {
            EXPECT_TRUE(h == COLL_STATE_VORTEX || h == COLL_STATE_VORTEX_END) << hex(h);
        } else {
            EXPECT_EQ(h, RING_FORMATION_STATE_MEMBER);
        }
    }
}

// Out of hit points (or at a boss's defeat) the member runs its death
// routine, the trail buffer's start, on itself and the frame goes on; any
// other death routine is left to the 68k.
TEST_F(RingFormation, AMemberOutOfHitPointsRunsTheTrailBufferStartAndGoesOn) {
    // The buffer start fills the member's own record from +16 on with eight
    // copies of the centre's {x, y, frame}: the script pointer's slot gets
    // the centre's frame (here a script that holds), the script timer and
    // the animation type its x (0), the frame record its {x, y} (a frame at 90).
    constexpr uint32_t HOLD = 0x1C9100;
    put_tile_frame(hm, 90, 0x0999);
    ListScript(hm, HOLD).op(SCRIPT_OP_WAIT, ListScript::FOREVER).op(SCRIPT_OP_WAIT, ListScript::FOREVER);
    // Out of points: none left, below nothing, or the boss's defeat.
    for (const int32_t hp : {0, -1, 1}) {
        SCOPED_TRACE(hp);
        const bool defeat = hp > 0;
        reset_pool();
        member(150, 100, 2, 1);
        hm.put32(C + 16, HOLD);
        hm.put16(C + 84, 90);
        hm.put32(M + 12, 0x00000007);
        hm.put8(RAM_SYS_FLAGS, defeat ? 0x10 : 0);
        hm.put32(M + 36, uint32_t(hp));
        const RowResult r = run_obj(RING_FORMATION_STATE_MEMBER, M);
        ASSERT_TRUE(r.done());
        const GameObj m = obj(M);
        EXPECT_EQ(m.handler(), RING_FORMATION_STATE_MEMBER) << "re-armed over the buffer's resting state";
        EXPECT_EQ(m.script(), HOLD + 10);
        EXPECT_EQ(hm.ram16(C + 34), 7) << "the buffer's parameter word";
        EXPECT_EQ(hm.ram32(C + 102), M + 16);
        EXPECT_EQ(m.world_x() >> 16, 152);
        EXPECT_EQ(hazards(), 1u);
    }
    reset_pool();
    member(150, 100, 0, 0);
    hm.put32(M + 36, 0);
    hm.put32(M + 102, 0x17C59A);
    EXPECT_TRUE(declined_clean(run_obj(RING_FORMATION_STATE_MEMBER, M)));
    // The least point left and every system flag but the defeat: it flies on.
    reset_pool();
    member(150, 100, 0, 0);
    hm.put32(M + 36, 1);
    hm.put32(M + 102, 0x17C59A);
    hm.put8(RAM_SYS_FLAGS, 0xEF);
    ASSERT_TRUE(run_obj(RING_FORMATION_STATE_MEMBER, M).done());
    EXPECT_EQ(obj(M).hp(), 1);
    EXPECT_EQ(obj(M).handler(), RING_FORMATION_STATE_MEMBER);
}

}  // namespace
