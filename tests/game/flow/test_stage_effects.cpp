// Small stage effect objects through their rows: the bomb-power timer, the
// hit-mark follower with its registers, and the rising, drifting and flying
// sprites with their different end tests.
#include "game/core/boss_blocks.h"
#include "game/enemies/stage_enemies_1/stat_steps.h"
#include "game/flow/obj_11800C.h"

#include "game/core/collision.h"
#include "game/core/obj_init.h"
#include "game/core/rng.h"
#include "game/core/tasks.h"
#include "tests/game/objects/effect_fixture.h"
#include "tests/support/rom_tables.h"

namespace {

using namespace tq_test;

// These tests run each effect's start and tick states on one object slot and compare position,
// counters, sprites and the moment the slot is freed. Starts unpack a parameter long, clear
// leftover fields and set the tick state as handler; ticks then move, draw and test for their end.
// Rows with a register form go through run_regs, which also exposes the registers and the bytes
// left below the stack pointer, since those are part of the expected result. Leftover values are
// planted in fields beforehand, so a missing clear shows.
constexpr uint32_t FREE_ROW = 0x1180F8;
constexpr uint32_t FRAMES = 0x1D4000;

class StageFx : public EffectTest {
protected:
    const uint32_t obj = obj_addr(3, 6);
    // A slot apart from the object's own. The starts read x and y from it, so it has to be filled
    // before they run.
    const uint32_t parent = obj_addr(1, 2);

    // The drifting and flying steps multiply the speed by sine entries, so the table must be in
    // ROM before any row runs.
    StageFx() { rom_sine(hm); }

    // A register-form row: the registers it leaves, checked against the
    // entry registers for everything but `changed`.
    RowResult run_regs(uint32_t row, native_regs_t* out) {
        native_regs_t regs = entry_regs();
        regs.a[0] = obj;
        const StackCall stack;
        RowResult r = call_row(row, stack, regs);
        if (r.done()) { EXPECT_TRUE(returned_to_caller(hm, r, stack)); }
        *out = r.regs;
        return r;
    }
    GameObj rec() const { return GameObj::at(hm, obj); }
};

// The point is 0x00010000, 1.0 in 16.16, and is added on the last frame too. Index 1 picks the
// second long, and the first is filled with a pattern to show that it is left alone.
TEST_F(StageFx, BombPowerTimerAddsAPointAFrameForItsCount) {
    struct Case {
        uint16_t timer;
        bool stays;
    };
    // The decremented timer is tested as a signed word and frees the object at zero or below.
    // 0x8000 wraps to 0x7FFF and stays, while 0x8001 becomes 0x8000 and ends.
    const Case cases[] = {{1, false}, {2, true}, {0, false}, {0x8000, true}, {0x8001, false}};
    for (const Case& k : cases) {
        put_player(hm, 1, PlayerRec().player_index(0).aux(1));  // index word 1
        hm.put32(COLL_BOMB_POWER, 0x11111111);
        hm.put32(COLL_BOMB_POWER + 4, 0x00030000);
        put_obj(hm, 3, 6, GameObj().handler(OBJ_STATE_BOMB_TIMER).timer(k.timer).hit_partner(PLAYER_RECS[1]));
        const RowResult r = run_obj(OBJ_STATE_BOMB_TIMER, obj);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(hm.ram32(COLL_BOMB_POWER + 4), 0x00040000u) << k.timer;
        EXPECT_EQ(hm.ram32(COLL_BOMB_POWER), 0x11111111u);
        EXPECT_EQ(rec().timer(), uint16_t(k.timer - 1));
        EXPECT_EQ(obj_is_free(hm, 3, 6), !k.stays) << k.timer;
        EXPECT_EQ(rec().handler(), OBJ_STATE_BOMB_TIMER);
    }
    put_obj(hm, 3, 6, GameObj().handler(FREE_ROW));
    ASSERT_TRUE(run_obj(FREE_ROW, obj).done());
    EXPECT_TRUE(obj_is_free(hm, 3, 6));
}

// Each target axis is the parameter word plus a random 0 to 7, less 4 and less 16. The parameter
// 0x0030FFF0 gives x 48 and y -16.
TEST_F(StageFx, FollowerStartJittersItsTargetAndLeavesTheRandomRegisters) {
    // The seed is searched for so that the two draws give 1 and then 2. Different values show
    // which draw goes to x and which to y.
    const uint32_t seed = seed_where(2, [](const auto& d) { return (d[0] & 7) == 1 && (d[1] & 7) == 2; });
    hm.put32(RAM_RNG_SEED, seed);
    put_obj(hm, 3, 6, GameObj().handler(OBJ_STATE_FOLLOWER).param(0x0030FFF0).flip(3).colour(4).zoom_y(9));
    hm.put32(obj + 86, 0xCAFEF00D);  // the clear of +84 as a long reaches +86
    native_regs_t regs;
    const RowResult r = run_regs(OBJ_STATE_FOLLOWER, &regs);
    ASSERT_TRUE(r.done());
    const uint32_t s2 = step_main(step_main(seed));
    native_regs_t want = returned_regs(StackCall{}, [&] {
        native_regs_t e = entry_regs();
        e.a[0] = obj;
        return e;
    }());
    // D0 keeps the low half of the second random state in its high word and the y jitter, 2 - 4 =
    // -2, in its low word. D1 is the y parameter -16 extended to a long.
    want.d[0] = s2 << 16 | uint16_t(2 - 4);
    want.d[1] = 0xFFFFFFF0;
    EXPECT_TRUE(same_regs(regs, want));
    EXPECT_EQ(below_entry_a7(hm, StackCall{}, 4), (std::vector<uint8_t>{0x00, 0x11, 0x82, 0x74}));
    EXPECT_EQ(hm.ram32(RAM_RNG_SEED), s2);
    // x is 48 + 1 - 20 = 29 and y is -16 + 2 - 20 = -34.
    EXPECT_EQ(rec().get<int16_t>(82), 0x30 + 1 - 4 - 16);
    EXPECT_EQ(rec().get<int16_t>(84), -16 + 2 - 4 - 16);
    EXPECT_EQ(hm.ram16(obj + 86), 0);
    EXPECT_EQ(rec().get<uint16_t>(28), 0);
    EXPECT_EQ(rec().get<uint16_t>(30), 0);
    EXPECT_EQ(rec().frame(), ROM_FOLLOWER_FRAME);
    EXPECT_EQ(rec().get<uint16_t>(34), 256);
    EXPECT_EQ(rec().handler(), OBJ_STATE_FOLLOWER_TICK);
}

// The target is clamped to the box and added to the boss anchor. The sink is the counter's low
// byte divided by 16, and it is added to both the target y and the lower limit.
TEST_F(StageFx, FollowerShrinksAndSinksIntoItsBox) {
    put_tile_frame(hm, ROM_FOLLOWER_FRAME, 0x0A01, 0x0207);
    // The box words are x min, x max, y min and y max. The two maxima are used less 32, so x can
    // reach 68 and y 28 plus the sink.
    hm.put16(RAM_FOLLOWER_BOX, uint16_t(-50));
    hm.put16(RAM_FOLLOWER_BOX + 2, 100);
    hm.put16(RAM_FOLLOWER_BOX + 4, uint16_t(-20));
    hm.put16(RAM_FOLLOWER_BOX + 6, 60);
    hm.put16(RAM_HAND_BOSS.anchor_x, 150);
    hm.put16(RAM_HAND_BOSS.anchor_y, 90);
    // The flip and colour word as the start leaves it.
    put_obj(hm, 3, 6, GameObj().handler(OBJ_STATE_FOLLOWER_TICK).frame(ROM_FOLLOWER_FRAME).flip(0).colour(0));
    hm.put16(obj + 82, 10);
    hm.put16(obj + 84, 25);
    hm.put16(obj + 34, 256);

    std::vector<uint8_t> zooms;
    std::vector<int16_t> ys;
    // The counter falls from 256 by 8, so it reaches 0 after 32 frames; the last two frames show
    // the state at rest.
    for (int frame = 0; frame < 34; frame++) {
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        native_regs_t regs;
        ASSERT_TRUE(run_regs(OBJ_STATE_FOLLOWER_TICK, &regs).done());
        zooms.push_back(rec().zoom_y());
        ys.push_back(rec().pixel_y());
        // The sink is taken from D4 so that the y check follows it frame by frame; the ys checks
        // after the loop pin its actual values.
        const int16_t d = int16_t(regs.d[4] & 0xFFFF);
        // y clamps to y max + d - 32 = 28 + d while it sinks.
        EXPECT_EQ(rec().pixel_y(), 90 + std::min<int16_t>(int16_t(25 + d), int16_t(28 + d))) << frame;
        EXPECT_EQ(rec().pixel_x(), 160);
        // D0 holds the final x in its high word and the second value of the tile frame in its low
        // word.
        EXPECT_EQ(regs.d[0], uint32_t(160) << 16 | 0x0207);
        EXPECT_EQ(regs.d[1] & 0xFFFF, 0u);
        EXPECT_EQ(regs.d[2] & 0xFFFF, uint16_t(-20));
        EXPECT_EQ(regs.d[3] & 0xFFFF, uint16_t(28 + d));
        EXPECT_EQ(regs.a[1], SPRITE_FIRST + 16);
        EXPECT_EQ(hm.ram16(SPRITE_FIRST), 0x0A01);
        EXPECT_EQ(below_entry_a7(hm, StackCall{}, 4), (std::vector<uint8_t>{0x00, 0x11, 0x83, 0x2A})) << "the draw's return";
    }
    // The zoom is the counter's low byte before the step, so 256 gives 0 and 248 comes next. At a
    // counter of 0 the zoom is no longer written, which is why the last 8 remains.
    EXPECT_EQ(zooms[0], 0);
    EXPECT_EQ(zooms[1], 248);
    EXPECT_EQ(zooms[31], 8);
    EXPECT_EQ(zooms[33], 8);
    EXPECT_EQ(hm.ram16(obj + 34), 0);
    EXPECT_EQ(ys[0], 90 + 25);           // d 0 on the first frame
    // 248 and 240 both divide by 16 to 15, and 232 gives 14. The 0 on the first frame comes from
    // the low byte of 256.
    EXPECT_EQ(ys[1], 90 + 25 + 15);      // then 15, 15, 14 ...
    EXPECT_EQ(ys[3], 90 + 25 + 14);
    EXPECT_EQ(ys[33], 90 + 25);          // and 0 once the counter rests

    // Clamps: x to x min, and x max - 32; y to y min.
    hm.put16(obj + 82, uint16_t(-80));
    // The counter rests at 0 by now, so there is no sink and the limits apply as they stand: -80
    // is held at -50 and -40 at -20.
    hm.put16(obj + 84, uint16_t(-40));
    native_regs_t regs;
    ASSERT_TRUE(run_regs(OBJ_STATE_FOLLOWER_TICK, &regs).done());
    EXPECT_EQ(rec().pixel_x(), 150 - 50);
    EXPECT_EQ(rec().pixel_y(), 90 - 20);
    hm.put16(obj + 82, 90);
    ASSERT_TRUE(run_regs(OBJ_STATE_FOLLOWER_TICK, &regs).done());
    EXPECT_EQ(rec().pixel_x(), 150 + 100 - 32);

    // y to y max + f, the counter taken signed: below 8 it rests at 0.
    struct Case {
        uint16_t k, k_after;
        uint8_t zoom;
        int16_t d, y;  // sink and the clamped y before the anchor
    } cases[] = {{5, 0, 5, 0, 28}, {0xFFF8, 0, 0xF8, 15, 43}, {0, 0, 0x77, 0, 28}, {0x00F9, 0xF1, 0xF9, 15, 43}};
    // Target y 50 lies beyond the lower limit, so y comes out as 28 plus the sink. 0xFFF8 is -8:
    // its low byte still gives zoom 0xF8 and sink 15, but the counter goes to 0. 0x00F9 is 249 and
    // steps to 241, or 0xF1.
    for (const Case& k : cases) {
        SCOPED_TRACE(hex(k.k));
        hm.put16(obj + 34, k.k);
        // A marker value, still there afterwards only in the case where the counter is 0 and the
        // zoom is left alone.
        hm.put8(obj + 30, 0x77);
        hm.put16(obj + 84, 50);
        ASSERT_TRUE(run_regs(OBJ_STATE_FOLLOWER_TICK, &regs).done());
        EXPECT_EQ(hm.ram16(obj + 34), k.k_after);
        EXPECT_EQ(rec().zoom_y(), k.zoom);
        EXPECT_EQ(regs.d[4] & 0xFFFF, uint16_t(k.d));
        EXPECT_EQ(regs.d[3] & 0xFFFF, uint16_t(60 + k.d - 32));
        EXPECT_EQ(rec().pixel_y(), 90 + k.y);
    }

    // The zone's end frees it and leaves the registers.
    hm.put8(RAM_GAME_FLAGS, GAME_FLAG_SCENE_END);
    const RowResult r = run_regs(OBJ_STATE_FOLLOWER_TICK, &regs);
    ASSERT_TRUE(r.done());
    EXPECT_TRUE(obj_is_free(hm, 3, 6));
    native_regs_t want = entry_regs();
    want.a[0] = obj;
    EXPECT_TRUE(same_regs(regs, returned_regs(StackCall{}, want)));
}

// Only the low word of the parameter counts. Its low byte 0x05 is x +5 and its high byte 0xFE is y
// -2, both signed whole pixels, so the parent's fractions 0x1234 and 0x5678 carry over.
TEST_F(StageFx, RisingSpriteStartsAtItsParentPlusAPackedOffset) {
    put_obj(hm, 1, 2, GameObj().x(0x00501234).y(0x00605678));
    put_obj(hm, 3, 6, GameObj().handler(OBJ_SMOKE_PUFF).parent(parent).param(0x9999FE05).hp(3).zoom_y(1));
    ASSERT_TRUE(run_obj(OBJ_SMOKE_PUFF, obj).done());
    EXPECT_EQ(rec().x(), 0x00551234);
    EXPECT_EQ(rec().y(), 0x005E5678);
    EXPECT_EQ(rec().colour(), 40);
    EXPECT_EQ(rec().hp(), 0);
    EXPECT_EQ(rec().zoom_y(), 0);
    EXPECT_EQ(rec().handler(), OBJ_STATE_RISING);
}

TEST_F(StageFx, AnimatedSpritesEndByTheirOwnEntryTest) {
    // One step of one frame, then the end: the states that test the entry
    // after stepping end on the second frame, the drifting one a frame later.
    put_tile_frame(hm, FRAMES, 0x0B01);
    const uint32_t fly_list = 0x1D5000;
    // The flyer finds its animation list through a pointer table indexed by its parameter, here 2.
    // The other two states use fixed lists.
    hm.poke_rom32(0x118FCC + 4 * 2, fly_list);
    struct Case {
        uint32_t row;
        uint32_t list;
        int frames_alive;
        int32_t dy;  // per frame, 16.16
        int32_t dx;
    };
    const int16_t sp = 3;
    // The flyer's x step word, made non-zero: read from the sine table it is 0,
    // and an x left unmoved would not show.
    hm.poke_rom16(0x28040, 0x0155);
    const Case cases[] = {
        {OBJ_STATE_RISING, 0x118BA6, 1, -0x8000, 0},
        {OBJ_STATE_DRIFTING, 0x118F10, 2, 0, 16 * sin_entry(64)},
        {OBJ_STATE_FLYING, fly_list, 1, sp * sin_entry(192), sp * 0x0155},
    };
    for (const Case& k : cases) {
        // A count of 0 marks the end of the list, so there is one frame to show and then the end
        // entry.
        put_anim_list(hm, k.list, {{1, FRAMES}, {0, FRAMES}});
        // The animation cursor and counter as the starts leave them.
        put_obj(hm, 3, 6,
                GameObj().handler(k.row).param(2).x(0x00400000).y(0x00300000).speed(k.row == OBJ_STATE_FLYING ? sp : 16)
                    .anim_list(0).anim_timer(0));
        int alive = 0;
        // Four frames are more than the longest case needs, so a sprite that fails to end is
        // caught by the alive count and does not loop on.
        for (int f = 0; f < 4 && !obj_is_free(hm, 3, 6); f++) {
            hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
            const GameObj before = rec();
            ASSERT_TRUE(run_obj(k.row, obj).done());
            if (obj_is_free(hm, 3, 6)) {
                // The frame that frees the object must draw nothing, so the sprite pointer has not
                // moved.
                EXPECT_EQ(hm.ram32(RAM_SPRITE_PTR), SPRITE_FIRST);
                break;
            }
            alive++;
            EXPECT_EQ(rec().y() - before.y(), k.dy) << hex(k.row);
            EXPECT_EQ(rec().x() - before.x(), k.dx) << hex(k.row);
            EXPECT_EQ(tiles_from(SPRITE_FIRST), std::vector<uint16_t>{0x0B01});
        }
        EXPECT_EQ(alive, k.frames_alive) << hex(k.row);
    }
}

// The list cursor moves by 6 bytes an entry. Counts 1 and 2 give three drawn frames, and the
// fourth finds the end entry at offset 12 and frees the object.
TEST_F(StageFx, OwnListRisingSpriteLeavesTheStepRegisters) {
    put_tile_frame(hm, FRAMES, 0x0C01, 0x0100);
    put_grid_frame(hm, FRAMES + 0x40, 2, 1, 0x0C10);
    put_anim_list(hm, 0x118C7C, {{1, FRAMES}, {2, FRAMES + 0x40}, {0, FRAMES}});
    put_obj(hm, 3, 6, GameObj().handler(OBJ_STATE_RISING_OWN).y(0x00300000).pixel_x(77).anim_list(0).anim_timer(0).flip(0).colour(0));
    struct Step {
        uint16_t d0_low;
        uint16_t d1_low;
        bool one_tile;
        bool freed;
    };
    const Step steps[] = {{0, 1, true, false}, {6, 1, false, false}, {6, 2, false, false}, {12, 3, false, true}};
    uint32_t rises = 0;
    for (const Step& s : steps) {
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        native_regs_t regs;
        ASSERT_TRUE(run_regs(OBJ_STATE_RISING_OWN, &regs).done());
        EXPECT_EQ(obj_is_free(hm, 3, 6), s.freed);
        const uint32_t e0 = entry_regs().d[0], e1 = entry_regs().d[1];
        // Without a draw the step's own D0 and D1 survive, so the cursor 12 and the counter 3 can
        // be checked here. On drawn frames the draw overwrites both, and what it leaves depends on
        // whether the frame is one tile or a grid.
        if (s.freed) {
            EXPECT_EQ(regs.d[1], (e1 & 0xFFFF0000) | s.d1_low);
            EXPECT_EQ(regs.d[0], (e0 & 0xFFFF0000) | s.d0_low);
            EXPECT_EQ(regs.a[1], 0x118C7Cu);
            continue;
        }
        EXPECT_EQ(regs.d[0], s.one_tile ? (e0 & 0xFFFF0000) | 0x0100 : 0x0000FFFFu);
        // The draw's D1 replaces the step's counter.
        EXPECT_EQ(regs.d[1], s.one_tile ? e1 & 0xFFFF0000 : (uint32_t(2) << 16) - 1);
        EXPECT_EQ(regs.a[1], hm.ram32(RAM_SPRITE_PTR));
        EXPECT_EQ(below_entry_a7(hm, StackCall{}, 4), (std::vector<uint8_t>{0x00, 0x11, 0x8C, 0x6C}));
        rises++;
        EXPECT_EQ(rec().y(), 0x00300000 - int32_t(rises) * 0x8000) << "half a pixel up each drawn frame";
    }
}

// The drifter's parameter holds a signed 10-bit x at the top, a signed 10-bit y below it and 12
// low bits for the direction. x is lowered by 32, so -40 gives -72 and 200 gives 168, while y is
// taken as it is.
TEST_F(StageFx, DriftingAndFlyingStartsUnpackTheirParameters) {
    struct Case {
        uint32_t param;
        int16_t x, y, speed;
        uint8_t flip;
    };
    const Case cases[] = {
        {uint32_t(-40) << 22 | uint32_t(100) << 12 | 0x300, -72, 100, 16, 1},
        {uint32_t(200) << 22 | (uint32_t(-5) & 0x3FF) << 12 | 0x0FF, 168, -5, -16, 0},
    };
    // The low bits 0x300 give speed 16 with flip 1, and 0x0FF gives -16 with flip 0, so the lowest
    // eight bits do not choose the direction.
    for (const Case& k : cases) {
        put_obj(hm, 3, 6, GameObj().handler(OBJ_STATE_DRIFTER).param(k.param).x(0x7777).y(0x8888).flip(0x55).zoom_y(9).hp(4).anim_list(0x00060000).anim_timer(2));
        ASSERT_TRUE(run_obj(OBJ_STATE_DRIFTER, obj).done());
        // Reset first: zoom, hit points and the animation cursor start from 0.
        EXPECT_EQ(rec().zoom_y(), 0);
        EXPECT_EQ(rec().hp(), 0);
        EXPECT_EQ(rec().get<uint16_t>(58), 0);
        EXPECT_EQ(rec().anim_timer(), 0);
        EXPECT_EQ(rec().x(), int32_t(k.x) << 16);
        EXPECT_EQ(rec().y(), int32_t(k.y) << 16);
        EXPECT_EQ(rec().speed(), k.speed);
        EXPECT_EQ(rec().flip(), k.flip);
        EXPECT_EQ(rec().handler(), OBJ_STATE_DRIFTING);
    }

    // The index is the whole low word, the angle byte included.
    const uint32_t offsets = 0x118FC0 + 4 * 0xC301;
    // Each table entry is an x word and a y word. An index cut down to the byte 0x01 would miss
    // the values put here.
    hm.poke_rom16(offsets, 12);
    hm.poke_rom16(offsets + 2, uint16_t(-23));
    put_obj(hm, 1, 2, GameObj().x(0x00801111).y(0x00902222));
    put_obj(hm, 3, 6, GameObj().handler(OBJ_MUZZLE_FLASH).parent(parent).param(0x14F8C301).hp(9).coll_flags(7).anim_list(0x00060009));
    ASSERT_TRUE(run_obj(OBJ_MUZZLE_FLASH, obj).done());
    // Offsets (12, -23) plus the packed (20, -8); angle 0xC3.
    EXPECT_EQ(hm.ram16(obj + 80), 12 + 20);
    EXPECT_EQ(int16_t(hm.ram16(obj + 82)), -23 - 8);
    EXPECT_EQ(rec().angle(), 0x00C3);
    // x is 128 + 32 = 160, or 0xA0, and y is 144 - 31 = 113, or 0x71. The parent's fractions stay.
    EXPECT_EQ(rec().x(), 0x00A01111);
    EXPECT_EQ(rec().y(), 0x00712222);
    EXPECT_EQ(rec().colour(), 38);
    EXPECT_EQ(rec().coll_flags(), 0);
    EXPECT_EQ(rec().attack(), 0x10000);
    EXPECT_EQ(rec().hp(), 0);
    EXPECT_EQ(rec().get<uint16_t>(58), 0);
    EXPECT_EQ(rec().get<uint16_t>(62), 0);
    EXPECT_EQ(rec().speed(), 3);
    EXPECT_EQ(rec().handler(), OBJ_STATE_FLYING);
}

}  // namespace
