// A destroyed ship: its explosion, the death state with the rank's fall and
// the respawn in place or the end of its game, and the entry effect.
#include <algorithm>
#include <string>
#include <vector>

#include "game/core/palette.h"
#include "game/core/soundque.h"
#include "game/core/sounds.h"
#include "game/objects/player_task.h"
#include "tests/game/objects/player_fixture.h"
#include "tests/support/m68k_asm.h"

namespace {

using namespace tq_test;

constexpr uint32_t FRAMES = 0x1D4000;
constexpr uint32_t frame(uint32_t i) { return FRAMES + 8 * i; }

class PlayerDeath : public PlayerTaskTest {
protected:
    PlayerDeath() {
        rom_hud();
        for (uint32_t i = 0; i < 16; i++) put_tile_frame(hm, frame(i), uint16_t(0x0D00 + i));
        put_anim_list(hm, 0x0C928A, {{3, frame(1)}, {2, frame(2)}, {-1, 0}});
        for (uint32_t n = 0; n < 2; n++) {
            hm.poke_rom16(0x0C926E + 4 * n, uint16_t(40 + n));
            hm.poke_rom16(0x0C9270 + 4 * n, uint16_t(90 + n));
            hm.poke_rom32(0x0C92DA + 4 * n, 0x1D6000 + 0x80 * n);
            hm.poke_rom32(0x0C982C + 4 * n, 0x1D7000 + 0x80 * n);
        }
        put_sound_commands(hm, {SOUND_SHIP_JOIN, SOUND_SHIP_JOIN + SOUND_ALT_SHIFT});
        hm.put16(RAM_START_BOMBS, 2);
    }
    RowResult on(uint32_t row, uint32_t a0, native_regs_t* in = nullptr) {
        native_regs_t regs = entry_regs();
        regs.a[0] = a0;
        if (in) *in = regs;
        return reg_row(row, regs);
    }
};

TEST_F(PlayerDeath, DyingStepsItsAnimationDrawsShakenAndEndsInTheDeathState) {
    struct Case {
        uint16_t cursor, counter;
        uint16_t cursor_after, counter_after;
        uint32_t frame;
    };
    hm.put32(RAM_SHAKE, 0x00030000);
    hm.put32(RAM_SHAKE_Y, 0xFFFE0000);
    for (const Case k : {Case{0, 0, 0, 1, frame(1)}, Case{0, 3, 6, 1, frame(2)}, Case{6, 1, 6, 2, frame(2)}}) {
        SCOPED_TRACE(k.counter);
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        put_ship(0, ship(0).handler(SHIP_DYING).tilt(int32_t(k.cursor) << 16).fx_cursor(k.counter).colour(3).pflags(0).flip(0)
                        .timer(0x1357));
        native_regs_t in;
        const RowResult r = on(SHIP_DYING, PLAYER_RECS[0], &in);
        ASSERT_TRUE(r.done());
        const Ship s = ship_at(0);
        EXPECT_EQ(s.handler(), SHIP_DYING);
        EXPECT_EQ(s.timer(), 0x1357) << "the delay is set only at the end";
        EXPECT_EQ(s.get<uint16_t>(58), k.cursor_after);
        EXPECT_EQ(s.fx_cursor(), k.counter_after);
        EXPECT_EQ(s.frame(), k.frame);
        EXPECT_EQ(s.pixel_x(), 100);
        EXPECT_EQ(s.pixel_y(), 80) << "the shake is taken off again";
        EXPECT_EQ(hm.ram16(SPRITE_FIRST + 4), 103);
        EXPECT_EQ(hm.ram16(SPRITE_FIRST + 6), 78);
        native_regs_t want = returned_regs(StackCall(), in);
        want.a[1] = SPRITE_FIRST + 16;
        want.d[0] = uint32_t(103) << 16 | 0x0003;
        want.d[1] = in.d[1] & 0xFFFF0000;
        EXPECT_TRUE(same_regs(r.regs, want));
    }
    // The last step's frames run out onto the end marker: the delay and the
    // death state, the counter cleared, nothing drawn.
    hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
    put_ship(0, ship(0).handler(SHIP_DYING).tilt(6 << 16).fx_cursor(2));
    native_regs_t in = entry_regs();
    in.a[0] = PLAYER_RECS[0];
    in.d[0] |= 0x00010000;  // bits 16 set: only the low words are the routine's
    in.d[1] |= 0x00010000;
    RowResult r = reg_row(SHIP_DYING, in);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(ship_at(0).handler(), SHIP_DEATH);
    EXPECT_EQ(ship_at(0).timer(), 30);
    EXPECT_EQ(ship_at(0).get<uint16_t>(58), 12);
    EXPECT_EQ(ship_at(0).fx_cursor(), 0);
    native_regs_t want = returned_regs(StackCall(), in);
    want.a[1] = 0x0C928A;
    want.d[0] = (in.d[0] & 0xFFFF0000) | 12;
    want.d[1] = in.d[1] & 0xFFFF0000;
    EXPECT_TRUE(same_regs(r.regs, want));
    EXPECT_EQ(hm.ram32(RAM_SPRITE_PTR), SPRITE_FIRST);
    // A hidden ship steps its animation but draws nothing.
    hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
    put_ship(0, ship(0).handler(SHIP_DYING).tilt(0).fx_cursor(0).pflags(PL_HIDDEN));
    ASSERT_TRUE(on(SHIP_DYING, PLAYER_RECS[0]).done());
    EXPECT_EQ(ship_at(0).frame(), frame(1));
    EXPECT_EQ(hm.ram32(RAM_SPRITE_PTR), SPRITE_FIRST);
    // A step of 0 frames holds the ship in its dying state.
    put_anim_list(hm, 0x0C928A, {{0, frame(5)}, {-1, 0}});
    put_ship(0, ship(0).handler(SHIP_DYING).frame(frame(4)));
    for (int i = 0; i < 3; i++) ASSERT_TRUE(on(SHIP_DYING, PLAYER_RECS[0]).done());
    EXPECT_EQ(ship_at(0).handler(), SHIP_DYING);
    EXPECT_EQ(ship_at(0).frame(), frame(4));
}

TEST_F(PlayerDeath, DeathWaitsThenRespawnsInPlaceWithTheRankLowered) {
    // The wait holds while the counted-down word is 1 or more (a signed test).
    RowResult r;
    for (const auto& [timer, waits] : {std::pair{uint16_t(2), true}, std::pair{uint16_t(1), false}, std::pair{uint16_t(0x8000), true},
                                       std::pair{uint16_t(0x8001), false}, std::pair{uint16_t(0), false}}) {
        SCOPED_TRACE(timer);
        pool_all_free(hm);
        put_ship(1, ship(1).handler(SHIP_DEATH).timer(timer).lives(2).continue_timer(0).shot_level(0).arm_level(0)
                            .missile_level(0));
        r = on(SHIP_DEATH, PLAYER_RECS[1]);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(ship_at(1).timer(), uint16_t(timer - 1));
        EXPECT_EQ(ship_at(1).handler(), waits ? SHIP_DEATH : SHIP_ALIVE);
        if (waits) { EXPECT_EQ(ship_at(1).x(), 100 << 16) << "a waiting ship stays where it died"; }
        EXPECT_EQ(ship_at(1).lives(), waits ? 2 : 1);
    }

    struct Case {
        int32_t rank, rank_after;
        uint16_t shot, shot_after;
        int16_t lives;
    };
    for (const Case k : {Case{0x00800000, 0x00780000, 6, 3, 2}, Case{-0x00100000, -0x000F0000, 2, 2, 1},
                         Case{0, 0, 8, 3, 2}}) {
        SCOPED_TRACE(k.shot);
        pool_all_free(hm);
        hm.put32(RAM_RANK_ACCUM, uint32_t(k.rank));
        hm.put16(RAM_RANK_DEATHS, 5);
        hm.put16(RAM_ZONE_TIMER, 2000);
        hm.put32(COLL_BOMB_POWER + 4, 0x100);
        put_ship(1, ship(1).handler(SHIP_DEATH).timer(1).lives(k.lives).shot_level(k.shot).arm_level(14).missile_level(5)
                            .continue_timer(0).arm_bits(0x12).pflags(0x04).coll_flags(0xFF).hit_by(0x5B));
        native_regs_t in;
        const StackCall stack;
        r = reg_row(SHIP_DEATH, [&] {
            in = entry_regs();
            in.a[0] = PLAYER_RECS[1];
            return in;
        }(), stack);
        ASSERT_TRUE(r.done());
        const Ship s = ship_at(1);
        EXPECT_EQ(s.handler(), SHIP_ALIVE);
        EXPECT_EQ(s.lives(), k.lives - 1);
        EXPECT_EQ(s.timer(), 0);
        EXPECT_EQ(s.shot_level(), k.shot_after);
        EXPECT_EQ(s.arm_level(), 10);
        EXPECT_EQ(s.entry_timer(), 210);
        EXPECT_EQ(s.coll_flags(), 0);
        EXPECT_EQ(s.hit_by(), 0x5B);  // the byte beside the cleared flags
        EXPECT_EQ(int32_t(hm.ram32(RAM_RANK_ACCUM)), k.rank_after);
        EXPECT_EQ(hm.ram32(RAM_RANK_DEATH), 0x00990000u);
        EXPECT_EQ(hm.ram16(RAM_RANK_DEATHS), 305);
        EXPECT_EQ(hm.ram16(RAM_ZONE_TIMER), 200);
        EXPECT_EQ(hm.ram32(COLL_BOMB_POWER + 4), 0x50100u);
        EXPECT_EQ(hm.ram16(gauge_cell(1, 1)), block_word(0xA, 1, 1));  // missile level 5: segment 1
        EXPECT_EQ(hm.ram16(gauge_cell(1, 9)), block_word(0xB, 2, 1));  // arm level 10: segment 2
        const GameObj effect = GameObj::at(hm, obj_addr(11, 0));
        EXPECT_EQ(effect.handler(), ENTRY_EFFECT_START);
        EXPECT_EQ(effect.parent(), PLAYER_RECS[1]);
        EXPECT_EQ(effect.param(), 0x00001204u);  // the long at +98: continue timer, then the two flag bytes
        native_regs_t want = returned_regs(stack, in);
        want.d[0] = uint32_t(k.rank >> 4);
        EXPECT_TRUE(same_regs(r.regs, want));
        // The respawn's frames below the stack.
        const uint32_t a7 = stack.entry_a7();
        EXPECT_EQ(hm.ram32(a7 - 12), want.d[0]);
        EXPECT_EQ(hm.ram32(a7 - 8), in.d[1]);
        EXPECT_EQ(hm.ram32(a7 - 4), in.a[1]);
        EXPECT_EQ(hm.ram32(a7 - 44), in.d[1]);
        EXPECT_EQ(hm.ram32(a7 - 28), in.a[0]);
        // The panel clear's return and saves, over the spawn's arguments.
        EXPECT_EQ(hm.ram32(a7 - 48), 0x0C6DCAu);
        EXPECT_EQ(hm.ram32(a7 - 52), in.a[2]);
        EXPECT_EQ(hm.ram32(a7 - 56), in.a[1]);
        EXPECT_EQ(hm.ram32(a7 - 60), obj_addr(11, 0));
    }
}

TEST_F(PlayerDeath, TheLastLifeEndsTheGameWithTheContinueCountdown) {
    put_ship(0, ship(0).handler(SHIP_DEATH).timer(1).lives(0).score(123456).continue_timer(0).shot_level(0).arm_level(0)
                        .missile_level(0));
    hm.put16(RAM_STAGE, 4);
    for (uint32_t a = 0x61C706; a < 0x61C790; a++) hm.put8(a, 0x55);
    native_regs_t in = entry_regs();
    in.a[0] = PLAYER_RECS[0];
    const StackCall stack;
    hm.put8(stack.entry_a7() - 16, 0xEE);
    const RowResult r = reg_row(SHIP_DEATH, in, stack);
    ASSERT_TRUE(r.done());
    const Ship s = ship_at(0);
    EXPECT_EQ(s.handler(), SHIP_WAITING);
    EXPECT_EQ(s.lives(), -1);
    EXPECT_EQ(s.continue_timer(), 1199);
    EXPECT_EQ(s.coll_flags(), 0xFF);
    EXPECT_EQ(hm.ram16(RAM_CONTINUE_TIMER), 1199);
    // The icon rows in colour 0, twice.
    EXPECT_EQ(text_at(0x61C706, 2), "..");
    EXPECT_EQ(text_at(0x61C786, 2), "..");
    EXPECT_EQ(hm.ram8(0x61C706), 0);
    EXPECT_EQ(hm.ram8(0x61C786), 0);
    EXPECT_EQ(r.regs.a[1], 0x61C786u);
    EXPECT_EQ(r.regs.a[2], 0x0C915Au);
    EXPECT_EQ(r.regs.d[0], 0x61C78Au);
    EXPECT_EQ(r.regs.a[0], in.a[0]);
    // The score message's arguments below the stack, and the message queued.
    const uint32_t a7 = stack.entry_a7();
    EXPECT_EQ(hm.ram8(a7 - 16), 0);
    EXPECT_EQ(hm.ram32(a7 - 14), 123456u);
    EXPECT_EQ(hm.ram16(a7 - 10), 4);
    EXPECT_EQ(hm.ram32(a7 - 20), 0x0C7BD0u);
    EXPECT_EQ(hm.ram32(a7 - 8), in.a[0]);
    EXPECT_EQ(hm.ram32(a7 - 4), in.a[1]);
    EXPECT_EQ(hm.ram8(RAM_SNDQ), 0xB8);
    EXPECT_TRUE(r.mmio.empty());
}

TEST_F(PlayerDeath, EntryEffectOfARespawnOnlyRestoresTheShipPalette) {
    put_ship(1, ship(1).ship_colour(6));
    const uint32_t a = put_obj(hm, 11, 4, GameObj().handler(ENTRY_EFFECT_START).parent(PLAYER_RECS[1]).param(0x04AF0000));
    native_regs_t in;
    const RowResult r = on(ENTRY_EFFECT_START, a, &in);
    ASSERT_TRUE(r.done());
    EXPECT_TRUE(obj_is_free(hm, 11, 4));
    EXPECT_EQ(pal_uploads(hm), (std::vector<PalUpload>{{32, 0x1D6080, 6 * 64 + 0x4000}}));
    native_regs_t want = returned_regs(StackCall(), in);
    want.d[0] = 0x1D6080;
    want.d[1] = 6 * 64 + 0x4000;
    want.a[1] = PLAYER_RECS[1];
    EXPECT_TRUE(same_regs(r.regs, want));
    EXPECT_TRUE(r.sound_msgs.empty());
}

TEST_F(PlayerDeath, EntryEffectOfAJoinZoomsInWhileTheShipIsHidden) {
    put_tile_frame(hm, 0x056ED0, 0x0C00);
    put_grid_frame(hm, 0x1D5000, 2, 3, 0x0C10);
    put_anim_list(hm, 0x0C97D6, {{5, 0x1D5000}, {-1, 0}});
    put_ship(0, ship(0).ship_colour(5).x(60 << 16).y(100 << 16).pflags(0));
    for (const uint8_t alt : {uint8_t(0), uint8_t(1)}) {
        hm.put8(RAM_SND_ALT, alt);
        hm.put16(PAL_QUEUE_COUNT, 0);
        const uint32_t a =
            put_obj(hm, 11, 0, GameObj().handler(ENTRY_EFFECT_START).parent(PLAYER_RECS[0]).param(0xFFFF0000).hp(9).zoom_y(3));
        native_regs_t in;
        const RowResult r = on(ENTRY_EFFECT_START, a, &in);
        ASSERT_TRUE(r.done());
        const GameObj o = GameObj::at(hm, a);
        EXPECT_EQ(o.handler(), ENTRY_EFFECT_ZOOM);
        // Offsets, the y speed and the ramp start at 0.
        for (const uint32_t field : {44u, 48u, 50u, 34u}) EXPECT_EQ(o.get<uint16_t>(field), 0) << field;
        EXPECT_EQ(o.colour(), 5);
        EXPECT_EQ(o.hp(), 0);  // reset fields
        EXPECT_EQ(o.frame(), 0x00056ED0u);
        EXPECT_EQ(o.get<uint16_t>(46), 1536);
        EXPECT_EQ(ship_at(0).pflags(), PL_FIRE_LOCKED | PL_HIDDEN);
        EXPECT_EQ(played(r), std::vector<uint8_t>{uint8_t(alt ? 99 : 16)});
        EXPECT_EQ(pal_uploads(hm), (std::vector<PalUpload>{{32, 0x1D7000, 5 * 64 + 0x4000}}));
        native_regs_t want = returned_regs(StackCall(), in);
        want.d[0] = 0x1D7000;
        want.d[1] = 5 * 64 + 0x4000;
        want.a[1] = PLAYER_RECS[0];
        EXPECT_TRUE(same_regs(r.regs, want));
    }
    // Twenty frames of zoom: x drifts out and back while the ramp climbs.
    const uint32_t a = obj_addr(11, 0);
    int frames = 0;
    while (GameObj::at(hm, a).handler() == ENTRY_EFFECT_ZOOM && frames < 40) {
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        hm.put16(PAL_QUEUE_COUNT, 0);
        const GameObj before = GameObj::at(hm, a);
        ASSERT_TRUE(on(ENTRY_EFFECT_ZOOM, a).done());
        const uint8_t zoom = uint8_t(before.get<uint16_t>(34) >> 8);
        // The join palette is queued again each zoom frame, for the parent's index and colour.
        EXPECT_EQ(pal_uploads(hm).back(), (PalUpload{32, 0x1D7000, 5 * 64 + 0x4000}));
        // One-tile frame: its size words are 1, so the zoom pulls the sprite by (zoom - 256) / 32.
        const int pull = (int(zoom) - 256) >> 5;
        EXPECT_EQ(hm.ram16(SPRITE_FIRST + 4), uint16_t(60 + 19 + (before.get<uint32_t>(44) >> 22) + pull));
        EXPECT_EQ(hm.ram16(SPRITE_FIRST + 6), uint16_t(100 + 17 + pull));  // no y drift
        EXPECT_EQ(hm.ram16(SPRITE_FIRST + 2), uint16_t(zoom << 8 | zoom));
        frames++;
    }
    EXPECT_EQ(frames, 20);
    EXPECT_EQ(GameObj::at(hm, a).get<uint16_t>(34), 0);
    // The animation runs until the ramp passes 192, then the ship shows again.
    frames = 0;
    while (GameObj::at(hm, a).handler() == ENTRY_EFFECT_ANIM && frames < 400) {
        ASSERT_TRUE(on(ENTRY_EFFECT_ANIM, a).done());
        EXPECT_EQ(GameObj::at(hm, a).frame(), 0x1D5000u);
        frames++;
    }
    EXPECT_EQ(frames, 74);  // 672 a frame: the high byte passes 192 at 193 x 256 / 672
    EXPECT_EQ(ship_at(0).pflags(), 0);  // fire unlocked and visible again
    // Each phase's last frame, the ramp reaching its mark exactly.
    const auto at_mark = [&](uint32_t state, uint16_t ramp_before) {
        hm.put32(a, state);
        hm.put16(a + 34, ramp_before);
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        EXPECT_TRUE(on(state, a).done());
        return GameObj::at(hm, a).handler();
    };
    EXPECT_EQ(at_mark(ENTRY_EFFECT_ZOOM, 119 * 256 - 1536), ENTRY_EFFECT_ZOOM);
    EXPECT_EQ(at_mark(ENTRY_EFFECT_ZOOM, 120 * 256 - 1536), ENTRY_EFFECT_ANIM);
    EXPECT_EQ(at_mark(ENTRY_EFFECT_ANIM, 192 * 256 + 255 - 672), ENTRY_EFFECT_ANIM);
    // Only the two bits of the flags byte, whatever the byte after it holds.
    put_ship(0, ship_at(0).pflags(0xFF).defeat(0x00));
    EXPECT_EQ(at_mark(ENTRY_EFFECT_ANIM, 193 * 256 - 672), ENTRY_EFFECT_END);
    EXPECT_EQ(ship_at(0).pflags(), 0xF9);
    EXPECT_EQ(GameObj::at(hm, a).handler(), ENTRY_EFFECT_END);
    // Each offset moves by its own speed, the y offset too when its speed is
    // not 0; the drawn y takes the y offset's top ten bits.
    for (const auto& [state, x_speed_after] :
         {std::pair{ENTRY_EFFECT_ZOOM, 0x0200 - 96}, std::pair{ENTRY_EFFECT_ANIM, 0x0200 + 6}}) {
        SCOPED_TRACE(hex(state));
        put_ship(0, ship_at(0).x(60 << 16).y(100 << 16));
        hm.put32(a, state);
        hm.put16(a + 34, 0);
        hm.put_bytes(a + 44, {0x01, 0x00, 0x02, 0x00, 0x03, 0x00, 0x00, 0x40});
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        ASSERT_TRUE(on(state, a).done());
        const GameObj o = GameObj::at(hm, a);
        EXPECT_EQ(o.get<uint16_t>(44), 0x0300);
        EXPECT_EQ(o.get<uint16_t>(46), x_speed_after);
        EXPECT_EQ(o.get<uint16_t>(48), 0x0340);
        EXPECT_EQ(o.get<uint16_t>(50), 0x0040);
        // Zoom 0 on the three-across, two-down frame the animation left.
        EXPECT_EQ(hm.ram16(SPRITE_FIRST + 4), uint16_t(60 + 19 + 4 - 24));
        EXPECT_EQ(hm.ram16(SPRITE_FIRST + 6), uint16_t(100 + 17 + 12 - 16));
    }
    hm.put32(a, ENTRY_EFFECT_END);
    hm.put16(PAL_QUEUE_COUNT, 0);
    ASSERT_TRUE(on(ENTRY_EFFECT_END, a).done());
    EXPECT_TRUE(obj_is_free(hm, 11, 0));
    EXPECT_EQ(pal_uploads(hm), (std::vector<PalUpload>{{32, 0x1D6000, 5 * 64 + 0x4000}}));
}

// The death state written out in 68k beside the translation, over records of
// unlike bytes: the wait, the rank's fall and the respawn with its frames
// below A7 (the saves, the spawn's arguments, the three inner return
// addresses and the panel clear's saves over them), both players, signed and
// unsigned words at their top bit and a pool with no room for the effect.
// The respawn is reached through its own row, which always declines, so its
// 68k code runs from ROM; the spawn, the gauges, the panel clear and the leaf
// run through their rows in both runs. The leaf comes after the frame is
// popped: only the three calls inside the frame leave return addresses there.
TEST_F(PlayerDeath, DeathAndRespawnAgreeWithTheir68kTwin) {
    const AsmResult death = assemble(R"(
        subq.w  #1,6(%a0)
        tst.w   6(%a0)
        bgt.s   9f
        clr.b   52(%a0)
        addi.w  #300,0x40888A
        move.l  0x40887A,%d0
        asr.l   #4,%d0
        sub.l   %d0,0x40887A
        move.l  #0x00990000,0x408882
        movem.l %d0/%d1/%a1,-(%sp)
        jsr     0x0C6D0E
        movem.l (%sp)+,%d0/%d1/%a1
        subq.w  #1,76(%a0)
        bmi.s   8f
        move.l  #0x0C7946,(%a0)
        rts
8:      illegal                      | the end of the game is not twinned
9:      move.l  #0x0C7B7C,(%a0)
        rts
    )", "-mcpu=68ec020");
    ASSERT_TRUE(death.ok) << death.log;
    // At 0x0C6D0E; the calls return to 0x0C6D2A, 0x0C6DC6 and 0x0C6DCA.
    const AsmResult respawn = assemble(R"(
        movem.l %d1-%d4/%a0-%a2,-(%sp)
        move.l  98(%a0),-(%sp)
        move.w  #1,-(%sp)
        move.w  #11,-(%sp)
        pea     0x0C95DE
        jsr     0x01057C
        lea     12(%sp),%sp
        clr.b   101(%a0)
        lea     0x0C926E,%a2
        move.w  34(%a0),%d1
        lsl.w   #2,%d1
        move.w  (%a2,%d1.w),20(%a0)
        move.w  2(%a2,%d1.w),24(%a0)
        movea.l 24(%sp),%a2
        moveq   #1,%d1
        swap    %d1
        move.l  %d1,36(%a0)
        move.l  %d1,40(%a0)
        move.w  #210,80(%a0)
        moveq   #0,%d1
        move.w  84(%a0),%d1
        divu.w  #3,%d1
        tst.w   %d1
        beq.s   1f
        swap    %d1
        move.w  84(%a0),%d2
        subq.w  #3,%d2
        sub.w   %d1,%d2
        move.w  %d2,84(%a0)
1:      moveq   #0,%d1
        move.w  88(%a0),%d1
        divu.w  #5,%d1
        swap    %d1
        sub.w   %d1,88(%a0)
        clr.b   52(%a0)
        clr.l   58(%a0)
        clr.w   62(%a0)
        clr.w   64(%a0)
        clr.w   78(%a0)
        move.w  0x409D3C,96(%a0)
        moveq   #-1,%d2
        move.w  86(%a0),106(%a0)
        move.w  %d2,108(%a0)
        move.w  88(%a0),122(%a0)
        move.w  %d2,124(%a0)
        nop
        .org    0xB2                         | 0x0C6DC0
        jsr     0x0C8E1A
        .word   0x4EBA, 0x1E06               | jsr 0x0C8BCE(%pc)
        move.w  0x40B318,%d1
        subi.w  #1800,%d1
        bpl.s   2f
        moveq   #0,%d1
2:      move.w  %d1,0x40B318
        movem.l (%sp)+,%d1-%d4/%a0-%a2
        move.l  #0x50000,%d0
        move.l  %a0,%d1
        jmp     0x0C660A
    )", "-mcpu=68ec020");
    ASSERT_TRUE(respawn.ok) << respawn.log;
    hm.poke_rom_bytes(0x0C6D0E, respawn.bytes);
    // The long below the death state's own saves holds the return address of
    // its call into the respawn, an address inside the game's routine that
    // the translation leaves alone: both runs start with the twin's there.
    const std::vector<uint8_t> call = {0x4E, 0xB9, 0x00, 0x0C, 0x6D, 0x0E};
    const auto at = std::search(death.bytes.begin(), death.bytes.end(), call.begin(), call.end());
    ASSERT_NE(at, death.bytes.end());
    const uint32_t back = SHIP_DEATH + uint32_t(at - death.bytes.begin()) + 6;

    struct Case {
        uint32_t n;
        uint16_t timer;
        int16_t lives;
        uint16_t shot, arm, missile;
        int32_t rank;
        uint16_t zone;
        uint32_t cont;  // the long at +98, the effect's parameter
        bool pool_full;
    };
    const Case cases[] = {
        {1, 1, 2, 8, 14, 5, 0x00800000, 2000, 0x00001204, false},
        {0, 0, 1, 2, 4, 0, -0x00100001, 1799, 0xFFFF0000, false},
        {1, 0x8001, -0x8000, 0x8001, 79, 63, int32_t(0x80000000), 0x8000, 0x04AFFF01, true},
        {0, 1, 3, 3, 5, 9, 0x7FFFFFFF, 1800, 0x80000000, false},
        {0, 2, 2, 7, 6, 1, 0x00100000, 100, 0, false},
        {1, 0x8000, 2, 7, 6, 1, 0x00100000, 100, 0, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.n) + " timer " + hex(k.timer) + " shot " + hex(k.shot));
        pool_all_free(hm);
        for (uint32_t slot = 0; k.pool_full && slot < OBJ_SLOTS; slot++) obj_set_free(hm, 11, slot, false);
        hm.put32(RAM_RANK_ACCUM, uint32_t(k.rank));
        hm.put16(RAM_RANK_DEATHS, 0xFF00);
        hm.put32(RAM_RANK_DEATH, 0x12345678);
        hm.put16(RAM_ZONE_TIMER, k.zone);
        hm.put16(RAM_START_BOMBS, 0x8003);
        hm.put32(COLL_BOMB_POWER + 4 * k.n, 0xFFFD0000);
        Ship s = ship(k.n);  // the other bytes unlike each other
        s.handler(SHIP_DEATH).timer(k.timer).lives(k.lives).shot_level(k.shot).arm_level(k.arm).missile_level(k.missile)
            .shield(-2).bombs(0).entry_timer(-5).pflags(0x07).coll_flags(0xFF);
        s.put<uint32_t>(98, k.cont);
        put_ship(k.n, s);
        StackCall stack;
        hm.put32(stack.entry_a7() - 16, back);
        native_regs_t in = entry_regs();
        in.a[0] = PLAYER_RECS[k.n];
        const TwinResult t = twin(SHIP_DEATH, death.bytes, stack, in);
        ASSERT_TRUE(t.interp_returned) << "the twin stopped at " << hex(t.interp.regs.pc);
        EXPECT_TRUE(twins_agree(t));
        EXPECT_TRUE(t.native.done());
    }
}

// A frame too large for the sprite list declines the dying ship and the
// entry effect's drawing states with nothing written; a hidden dying ship
// draws nothing and runs.
TEST_F(PlayerDeath, AFrameTooLargeToDrawDeclinesUnlessTheShipIsHidden) {
    constexpr uint32_t HUGE_FRAME = 0x1D9000;
    hm.poke_rom32(HUGE_FRAME, 0x00400041);  // 64 rows of 65 cells: past the grid cap
    put_anim_list(hm, 0x0C928A, {{3, HUGE_FRAME}, {-1, 0}});
    put_anim_list(hm, 0x0C97D6, {{5, HUGE_FRAME}, {-1, 0}});
    for (const uint8_t pflags : {uint8_t(0), uint8_t(PL_HIDDEN)}) {
        SCOPED_TRACE(int(pflags));
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        put_ship(0, ship(0).handler(SHIP_DYING).tilt(0).fx_cursor(0).pflags(pflags));
        const RowResult r = on(SHIP_DYING, PLAYER_RECS[0]);
        if (!pflags) {
            EXPECT_TRUE(declined_clean(r));
            continue;
        }
        ASSERT_TRUE(r.done());
        EXPECT_EQ(ship_at(0).frame(), HUGE_FRAME);
        EXPECT_EQ(hm.ram32(RAM_SPRITE_PTR), SPRITE_FIRST);
    }
    put_ship(0, ship(0).ship_colour(5).pflags(PL_HIDDEN | PL_FIRE_LOCKED));
    for (const uint32_t row : {ENTRY_EFFECT_ZOOM, ENTRY_EFFECT_ANIM}) {
        SCOPED_TRACE(hex(row));
        hm.put16(PAL_QUEUE_COUNT, 0);
        const uint32_t a = put_obj(hm, 11, 0, GameObj().handler(row).parent(PLAYER_RECS[0]).frame(HUGE_FRAME).anim_list(0)
                                                   .anim_timer(0));
        EXPECT_TRUE(declined_clean(on(row, a)));
    }
}

TEST_F(PlayerDeath, AnAnimationListWithoutAStepDeclinesTheEffectCleanly) {
    put_anim_list(hm, 0x0C97D6, {{-1, 0}});
    put_ship(0, ship(0));
    const uint32_t a = put_obj(hm, 11, 0, GameObj().handler(ENTRY_EFFECT_ANIM).parent(PLAYER_RECS[0]));
    EXPECT_TRUE(declined_clean(on(ENTRY_EFFECT_ANIM, a)));
}

}  // namespace
