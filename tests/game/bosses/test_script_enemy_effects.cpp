// The start effects of the script-driven enemies and the countdown states,
// through their rows: where each effect sits and hangs, how long it lives,
// how the grow-hold-shrink effect sizes and places itself, and when the
// countdowns free their objects.
#include <vector>

#include "game/bosses/scripted/obj_17C856.h"
#include "game/bosses/scripted/obj_17D136.h"
#include "game/bosses/scripted/obj_17D394.h"
#include "game/bosses/scripted/script_boss.h"

#include "tests/game/bosses/script_enemy_fixture.h"

namespace {

using namespace script_enemy_fx;

constexpr uint32_t LIST_FLASH = 0x17C8E0, LIST_GROW = 0x17CC9E, TURNED_TABLE = 0x17CAD2;
constexpr uint32_t FX = obj_addr(11, 0);

class Effects : public ScriptEnemyTest {
protected:
    Effects() {
        hm.poke_rom16(LIST_FLASH, 0);
        put_anim_list(hm, LIST_FLASH + 2, {{2, F1}, {-1, 0}});
        hm.poke_rom16(LIST_GROW, 0);
        put_anim_list(hm, LIST_GROW + 2, {{200, GRID}});
        hm.poke_rom16(SE_START_FX_LIST_ATTACHED_FLASH, 0);
        put_anim_list(hm, SE_START_FX_LIST_ATTACHED_FLASH + 2, {{1, F2}, {-1, 0}});
        // Sixteen directions, each with its own list, attribute and nudge.
        for (uint32_t i = 0; i < 16; i++) {
            const uint32_t list = 0x1D1000 + 0x20 * i, frame = 0x1D2000 + 8 * i;
            put_tile_frame(hm, frame, uint16_t(0x600 + i));
            hm.poke_rom16(list, 0);
            put_anim_list(hm, list + 2, {{1, frame}, {-1, 0}});
            hm.poke_rom32(TURNED_TABLE + 8 * i, list);
            hm.poke_rom16(TURNED_TABLE + 8 * i + 4, uint16_t(0x0100 | (0x40 + i)));
            hm.poke_rom8(TURNED_TABLE + 8 * i + 6, uint8_t(int8_t(i) - 8));
            hm.poke_rom8(TURNED_TABLE + 8 * i + 7, uint8_t(2 * i));
        }
    }
    // The launching enemy E (anchor (60, 70), offsets (5, -3), heading
    // `heading`, parent PARENT at (100, 50)) and its effect in group 11.
    void launch(uint32_t state, uint32_t param, uint16_t heading = 0) {
        reset_pool();
        put_obj(hm, 5, 0, GameObj{}.handler(0x17D394).parent(PARENT).world_x(fixed(60)).world_y(fixed(70)).rel_x(5).rel_y(-3).angle(heading));
        // Full size and a timed list until the effect's start says otherwise.
        put_obj(hm, 11, 0, GameObj{}.handler(state).parent(E).param(param).zoom_y(0).zoom_x(0).anim_type(0));
    }
    // Runs the effect until it is freed or `max` frames have passed; what each frame drew.
    struct Frame {
        uint32_t state;
        uint8_t zoom;
        size_t drawn;
        int16_t x, y;
    };
    std::vector<Frame> life(uint32_t max, std::vector<uint8_t>* sounds = nullptr) {
        std::vector<Frame> out;
        for (uint32_t f = 0; f < max && !obj_is_free(hm, 11, 0); f++) {
            hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
            const uint32_t state = obj(FX).handler();
            const RowResult r = run_obj(state, FX);
            EXPECT_TRUE(r.done()) << f;
            if (!r.done()) break;
            if (sounds) {
                for (const uint8_t s : played(r)) sounds->push_back(s);
            }
            out.push_back({state, obj(FX).zoom_y(), drawn_sprites(hm).size(), obj(FX).pixel_x(), obj(FX).pixel_y()});
        }
        return out;
    }
};

// The flash stays where the enemy was, plain colour 8, until its list ends.
TEST_F(Effects, TheFlashStaysWhereTheEnemyStartedUntilItsListEnds) {
    launch(STATE_START_FLASH, 0);
    const std::vector<Frame> f = life(10);
    ASSERT_EQ(f.size(), 4u);
    EXPECT_EQ(f[0].state, STATE_START_FLASH);
    EXPECT_EQ(f[1].state, SE_START_FX_STATE_FLASH);
    EXPECT_EQ(f[0].x, 60 - 8);
    EXPECT_EQ(f[0].y, 70 - 8);
    EXPECT_EQ((std::vector<size_t>{f[0].drawn, f[1].drawn, f[2].drawn, f[3].drawn}), (std::vector<size_t>{1, 1, 1, 0}));
    EXPECT_TRUE(obj_is_free(hm, 11, 0));
    launch(STATE_START_FLASH, 0);
    hm.put16(FX + 30, 0x3344);
    hm.put16(FX + 28, 0x0155);
    ASSERT_TRUE(run_obj(STATE_START_FLASH, FX).done());
    const GameObj fx = obj(FX);
    EXPECT_EQ(fx.colour(), 8);
    EXPECT_EQ(fx.flip(), 0);
    EXPECT_EQ(fx.zoom_y(), 0);
    EXPECT_EQ(fx.zoom_x(), 0);
    EXPECT_EQ(fx.parent(), E);
    EXPECT_EQ(fx.world_pixel_x(), 60);
    EXPECT_EQ(fx.anim_list(), LIST_FLASH + 2);
}

// The sixteenth of a turn nearest the heading picks the entry: 120 gives 8.
TEST_F(Effects, TheTurnedFlashTakesTheEntryOfTheNearestSixteenthAndRidesTheGrandparent) {
    struct Case {
        uint16_t heading;
        uint32_t entry;
    } cases[] = {{0x7800, 8}, {0x0700, 0}, {0x0800, 1}, {0xF7FF, 15}, {0xF800, 0}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.heading);
        launch(SE_LAUNCH_TURNED_FLASH, 0, k.heading);
        hm.put16(FX + 30, 0x3344);
        const RowResult r = run_obj(SE_LAUNCH_TURNED_FLASH, FX);
        ASSERT_TRUE(r.done());
        // Nothing outside its own record but the one sprite it draws.
        EXPECT_TRUE(writes_only(r, {{FX, FX + OBJ_SIZE - 1}, {SPRITE_FIRST, SPRITE_FIRST + 15}, {RAM_SPRITE_PTR, RAM_SPRITE_PTR + 3}}));
        const GameObj fx = obj(FX);
        EXPECT_EQ(fx.handler(), SE_START_FX_STATE_TURNED_FLASH);
        EXPECT_EQ(fx.get<uint16_t>(30), 0);  // full size
        EXPECT_EQ(fx.param(), TURNED_TABLE);
        EXPECT_EQ(fx.parent(), PARENT);
        EXPECT_EQ(fx.angle(), k.heading);
        EXPECT_EQ(fx.frame(), 0x1D2000 + 8 * k.entry);
        EXPECT_EQ(fx.flip(), 1);
        EXPECT_EQ(fx.colour(), 0x40 + k.entry);
        const int16_t rx = int16_t(5 + int(k.entry) - 8), ry = int16_t(-3 + 2 * int(k.entry));
        EXPECT_EQ(fx.rel_x(), rx);
        EXPECT_EQ(fx.rel_y(), ry);
        EXPECT_EQ(fx.world_pixel_x(), 100 + rx);
        EXPECT_EQ(fx.world_pixel_y(), 50 + ry);
        EXPECT_EQ(fx.pixel_x(), 100 + rx - 8);
        EXPECT_EQ(drawn_sprites(hm).size(), 1u);
    }
    // It follows the grandparent and goes when its list has ended.
    launch(SE_LAUNCH_TURNED_FLASH, 0, 0x7800);
    ASSERT_TRUE(run_obj(SE_LAUNCH_TURNED_FLASH, FX).done());
    hm.put16(PARENT + 80, 140);
    ASSERT_TRUE(run_obj(SE_START_FX_STATE_TURNED_FLASH, FX).done());
    EXPECT_EQ(obj(FX).world_pixel_x(), 140 + 5);
    ASSERT_TRUE(run_obj(SE_START_FX_STATE_TURNED_FLASH, FX).done());
    EXPECT_TRUE(obj_is_free(hm, 11, 0));
}

// Parameter: hold frames in the high word, colour in the low byte. The
// effect grows 15 frames, holds (at least one frame) and shrinks 7.
TEST_F(Effects, TheGrowHoldShrinkEffectLivesFifteenPlusTheHoldPlusSevenFrames) {
    struct Case {
        uint32_t param;
        size_t full_frames;
        bool alt;
    } cases[] = {{0x20000, 2, false}, {0x140006, 20, true}, {0x10000, 1, false}, {0x00003, 1, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(hex(k.param));
        launch(SE_TRAIL_LAUNCH_EFFECT_GROW, k.param);
        hm.put8(RAM_SND_ALT, k.alt ? 1 : 0);
        std::vector<uint8_t> sounds;
        const std::vector<Frame> f = life(60, &sounds);
        EXPECT_TRUE(obj_is_free(hm, 11, 0));
        std::vector<uint8_t> zooms;
        size_t drawn_frames = 0;
        for (const Frame& x : f) {
            if (x.drawn) drawn_frames++;
            zooms.push_back(x.zoom);
        }
        EXPECT_EQ(drawn_frames, 15 + k.full_frames + 7);
        EXPECT_EQ(f.size(), 15 + k.full_frames + 7 + 1);  // the last frame only frees
        EXPECT_EQ(zooms.front(), 0xE0);
        EXPECT_EQ(zooms[14], 0);
        EXPECT_EQ(zooms[14 + k.full_frames], 0);
        EXPECT_EQ(zooms[15 + k.full_frames], 32);
        EXPECT_EQ(zooms[21 + k.full_frames], 224);
        EXPECT_EQ(f[15].state, SE_START_FX_STATE_GROWING);
        EXPECT_EQ(f[21 + k.full_frames].state, SE_START_FX_STATE_SHRINKING);
        EXPECT_EQ(sounds, (std::vector<uint8_t>{uint8_t(k.alt ? 124 : 41)}));
    }
}

// Hung on the grandparent at the enemy's offsets; each grow and shrink frame
// moves the sprite by the cells the smaller image leaves.
TEST_F(Effects, TheGrowHoldShrinkEffectCentresItsShrunkImage) {
    launch(SE_TRAIL_LAUNCH_EFFECT_GROW, 0x20012);
    ASSERT_TRUE(run_obj(SE_TRAIL_LAUNCH_EFFECT_GROW, FX).done());
    GameObj fx = obj(FX);
    EXPECT_EQ(fx.parent(), PARENT);
    EXPECT_EQ(fx.colour(), 0x12);
    EXPECT_EQ(fx.flip(), 0);
    EXPECT_EQ(fx.timer(), 2);
    EXPECT_EQ(fx.zoom_x(), 0xE0);
    // Anchor (105, 47); grid 3 down, 2 across; g = (3 x 0xE0 >> 5) AND 0x7F = 21.
    EXPECT_EQ(fx.world_pixel_x(), 105);
    EXPECT_EQ(fx.world_pixel_y(), 47);
    EXPECT_EQ(fx.pixel_x(), 105 - 16 + 21);
    EXPECT_EQ(fx.pixel_y(), 47 - 24 + 21);
    // A frame 30 cells down, 1 across: 30 x 0xE0 >> 5 = 210 keeps bit 6 and loses bit 7 (82).
    constexpr uint32_t TALL = 0x1C0400;
    put_grid_frame(hm, TALL, 30, 1, 0x400);
    put_anim_list(hm, LIST_GROW + 2, {{200, TALL}});
    launch(SE_TRAIL_LAUNCH_EFFECT_GROW, 0x20012);
    ASSERT_TRUE(run_obj(SE_TRAIL_LAUNCH_EFFECT_GROW, FX).done());
    fx = obj(FX);
    EXPECT_EQ(fx.pixel_x(), 105 - 8 + 82);
    EXPECT_EQ(fx.pixel_y(), 47 - 240 + 82);
    put_anim_list(hm, LIST_GROW + 2, {{200, GRID}});

    // Shrinking from full size: g = (48 x zoom) >> 9.
    struct Case {
        uint8_t zoom;  // before the frame
        int16_t g;
    } cases[] = {{0, 3}, {192, 21}, {160, 18},
                 {224, 0}};  // zoom y 232 is past 224, not at it: it shrinks on and both bytes wrap
    for (const Case& k : cases) {
        SCOPED_TRACE(int(k.zoom));
        launch(SE_START_FX_STATE_SHRINKING, 0);
        hm.put32(FX + 8, PARENT);
        hm.put16(FX + 22, 5);
        hm.put16(FX + 26, uint16_t(-3));
        hm.put8(FX + 30, uint8_t(k.zoom + 8));  // the two zooms apart
        hm.put8(FX + 31, k.zoom);
        hm.put32(FX + 16, GRID);
        hm.put32(FX + 58, LIST_GROW + 2);
        hm.put16(FX + 62, 50);
        ASSERT_TRUE(run_obj(SE_START_FX_STATE_SHRINKING, FX).done());
        fx = obj(FX);
        EXPECT_EQ(fx.zoom_y(), uint8_t(k.zoom + 8 + 32));
        EXPECT_EQ(fx.zoom_x(), uint8_t(k.zoom + 32));
        EXPECT_EQ(fx.pixel_x(), 105 - 16 + k.g);
        EXPECT_EQ(fx.pixel_y(), 47 - 24 + k.g);
        EXPECT_EQ(fx.handler(), SE_START_FX_STATE_SHRINKING);
    }
}

// An animation the engine has no form of: the start and the steps that use
// the tick decline; the full-size frames draw on regardless.
TEST_F(Effects, TheGrowEffectDeclinesOnlyWhereItUsesTheAnimation) {
    launch(SE_TRAIL_LAUNCH_EFFECT_GROW, 0x20000);
    hm.poke_rom16(LIST_GROW, 13);
    const RowResult r = run_obj(SE_TRAIL_LAUNCH_EFFECT_GROW, FX);
    EXPECT_TRUE(declined_clean(r));
    EXPECT_TRUE(r.sound_msgs.empty());

    for (const uint32_t state : {SE_START_FX_STATE_GROWING, SE_START_FX_STATE_HOLDING}) {
        SCOPED_TRACE(hex(state));
        launch(state, 0);
        hm.put32(FX + 8, PARENT);
        hm.put32(FX + 16, GRID);
        hm.put16(FX + 64, 13);
        hm.put16(FX + 6, 5);
        ASSERT_TRUE(run_obj(state, FX).done());
        EXPECT_EQ(obj(FX).handler(), SE_START_FX_STATE_HOLDING);
        EXPECT_FALSE(drawn_sprites(hm).empty());
    }
    launch(SE_START_FX_STATE_SHRINKING, 0);
    hm.put32(FX + 8, PARENT);
    hm.put32(FX + 16, GRID);
    hm.put16(FX + 64, 13);
    EXPECT_TRUE(declined_clean(run_obj(SE_START_FX_STATE_SHRINKING, FX)));
}

// The flashes and the grow step use their animation's result: a type the
// engine has no form of declines their starts and their running states. Type
// 13 has no start; type 3 starts but has no step, so the start's first frame
// declines.
TEST_F(Effects, TheFlashesAndTheGrowStepDeclineWithTheirAnimation) {
    struct Start {
        uint32_t state, list;
    } starts[] = {{STATE_START_FLASH, LIST_FLASH},
                  {SE_LAUNCH_TURNED_FLASH, 0x1D1000 + 0x20 * 8},  // heading 0x7800: entry 8
                  {SE_LAUNCH_RIDING_FLASH, SE_START_FX_LIST_ATTACHED_FLASH},
                  {SE_TRAIL_LAUNCH_EFFECT_GROW, LIST_GROW}};
    for (const Start& k : starts) {
        for (const uint16_t type : {13, 3}) {
            SCOPED_TRACE(testing::Message() << hex(k.state) << " type " << type);
            launch(k.state, 0x20000, 0x7800);
            hm.poke_rom16(k.list, type);
            const RowResult r = run_obj(k.state, FX);
            EXPECT_TRUE(declined_clean(r));
            EXPECT_TRUE(r.sound_msgs.empty());
            hm.poke_rom16(k.list, 0);
        }
    }
    for (const uint32_t state : {SE_START_FX_STATE_FLASH, SE_START_FX_STATE_TURNED_FLASH,
                                 SE_START_FX_STATE_ATTACHED_FLASH, SE_START_FX_STATE_GROWING}) {
        SCOPED_TRACE(hex(state));
        launch(state, 0);
        hm.put32(FX + 8, PARENT);
        hm.put32(FX + 16, GRID);
        hm.put8(FX + 30, 0x40);  // still growing
        hm.put16(FX + 62, 5);    // the flashes' lists still running
        hm.put16(FX + 64, 13);
        EXPECT_TRUE(declined_clean(run_obj(state, FX)));
    }
}

// The riding flash hangs on the grandparent at the enemy's offsets and follows it.
TEST_F(Effects, TheRidingFlashFollowsTheGrandparentUntilItsListEnds) {
    launch(SE_LAUNCH_RIDING_FLASH, 0);
    hm.put16(FX + 30, 0x3344);
    const RowResult r = run_obj(SE_LAUNCH_RIDING_FLASH, FX);
    ASSERT_TRUE(r.done());
    EXPECT_TRUE(writes_only(r, {{FX, FX + OBJ_SIZE - 1}, {SPRITE_FIRST, SPRITE_FIRST + 15}, {RAM_SPRITE_PTR, RAM_SPRITE_PTR + 3}}));
    GameObj fx = obj(FX);
    EXPECT_EQ(fx.handler(), SE_START_FX_STATE_ATTACHED_FLASH);
    EXPECT_EQ(fx.get<uint16_t>(30), 0);
    EXPECT_EQ(fx.parent(), PARENT);
    EXPECT_EQ(fx.colour(), 8);
    EXPECT_EQ(fx.world_pixel_x(), 105);
    EXPECT_EQ(fx.world_pixel_y(), 47);
    EXPECT_EQ(fx.pixel_x(), 105 - 8);
    EXPECT_EQ(fx.frame(), F2);
    EXPECT_EQ(drawn_sprites(hm).size(), 1u);
    hm.put16(PARENT + 84, 90);
    hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
    ASSERT_TRUE(run_obj(SE_START_FX_STATE_ATTACHED_FLASH, FX).done());
    EXPECT_EQ(obj(FX).world_pixel_y(), 87);
    EXPECT_EQ(obj(FX).handler(), SE_START_FX_STATE_ATTACHED_FLASH);
    ASSERT_TRUE(run_obj(SE_START_FX_STATE_ATTACHED_FLASH, FX).done());
    EXPECT_TRUE(obj_is_free(hm, 11, 0));
}

// Every countdown frees its object once the wait is over: with +6 = 1 on the
// next frame; until then it stays in itself. The scripted bosses' end states
// (the wreck's, the two-form boss's and the chain controller's, a lingering
// part's, a shot-down escort's and a finished puff emitter's) count alike.
TEST_F(Effects, TheCountdownsFreeTheirObjectsWhenTheWaitIsOver) {
    const uint32_t states[] = {0x17D640, 0x17DD46, 0x17E9F6, 0x17EDA4, 0x183DA6, 0x183FB0, 0x185F42,
                               0x187986, 0x17AADA, 0x184DA8, 0x18F216, 0x17ABC8, 0x18B3AE, 0x191688};
    struct Case {
        uint16_t timer;
        bool freed;
    } cases[] = {{1, true}, {0, true}, {2, false}, {256, false}, {0x8000, false}, {0x8001, true}};
    for (const uint32_t state : states) {
        for (const Case& k : cases) {
            SCOPED_TRACE(testing::Message() << hex(state) << " " << k.timer);
            reset_pool();
            put_obj(hm, 5, 0, GameObj{}.handler(state).timer(k.timer).frame(F1));
            const RowResult r = run_obj(state, E);
            ASSERT_TRUE(r.done());
            EXPECT_EQ(e_free(), k.freed);
            EXPECT_TRUE(drawn_sprites(hm).empty());
            if (k.freed) continue;
            EXPECT_EQ(obj(E).handler(), state);
            EXPECT_EQ(obj(E).timer(), uint16_t(k.timer - 1));
        }
    }
}

}  // namespace
