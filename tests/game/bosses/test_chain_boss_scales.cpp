// The chain boss's shed scales through their rows: the start, the blinking
// attached phase and the detach, the detached flight with its speed, turn
// and spin, its four ends and the count of scales in flight, and the sound
// object that repeats while that count is not 0.
#include <string>
#include <vector>

#include "game/bosses/hand_coded_1/fn_12AA1A.h"
#include "game/core/collision.h"
#include "game/core/sounds.h"
#include "game/objects/obj_0CCCA2.h"
#include "tests/game/bosses/chain_arm_fixture.h"

namespace {

using namespace tq_test;

constexpr uint32_t ATTACHED = 0x12C15C, DETACHED = 0x12C1D0;
constexpr uint32_t SOUND_IDLE = 0x12C2EA, SOUND_WAIT = 0x12C31E;
constexpr uint32_t SCALE_AREA = 0x12C2DA, EXPLOSION_PTR = 0x0CD448, EXPLOSION_REC = 0x1B6000;
constexpr int16_t AREA_X_MIN = -40, AREA_X_MAX = 360, AREA_Y_MIN = -30, AREA_Y_MAX = 270;

class ChainScales : public ChainArmTest {
protected:
    static constexpr uint32_t LINK = obj_addr(4, 0), SCALE = obj_addr(5, 0);

    ChainScales() {
        rom_words(hm, SCALE_AREA, 4, [](uint32_t i) {
            return uint16_t(std::array<int16_t, 4>{AREA_X_MIN, AREA_X_MAX, AREA_Y_MIN, AREA_Y_MAX}[i]);
        });
        hm.poke_rom32(EXPLOSION_PTR, EXPLOSION_REC);
        hm.poke_rom16(EXPLOSION_REC, 27);
        put_elem(0, 0x12AA8E, BODY, 9, 0x4000);
        hm.put32(LINK + 20, uint32_t(fix(150) + 0x1234));
        hm.put32(LINK + 24, uint32_t(fix(80)));
        hm.put32(LINK + 16, DIR_FRAMES + 8 * 3);
        hm.put8(LINK + 28, 0x02);
    }
    uint32_t detached(int16_t x, int16_t y, uint16_t dir, uint16_t clock = 2048, uint16_t turn = 0,
                      uint8_t spin = 0) {
        put_obj(hm, 5, 0, GameObj{}.handler(DETACHED).parent(LINK).param(DIR_TABLE).frame(DIR_FRAMES).x(fix(x)).y(fix(y)).angle(dir).speed(0)
                              .timer(clock).hp(fix(1)).colour(6));
        hm.put16(SCALE + 34, turn);
        hm.put8(SCALE + 62, spin);
        return SCALE;
    }
};

// The start copies the link's box, takes hit points and attack 1.0 as
// integer words over the reset record, colour 6 and a countdown of 50.
TEST_F(ChainScales, AScaleStartsWithTheLinksBoxInColourSix) {
    hm.put32(LINK + 44, 0xFFF9000B);
    hm.put32(LINK + 48, 0xFFFA000C);
    put_obj(hm, 5, 0, GameObj{}.handler(ARM_SCALE).parent(LINK).param(DIR_TABLE).hp(0x1234).attack(0x5678)
                          .flip(3).zoom_y(7).coll_flags(9).anim_timer(5));
    ASSERT_TRUE(run(ARM_SCALE, SCALE).done());
    const GameObj s = obj(SCALE);
    EXPECT_EQ(hm.ram32(SCALE + 44), 0xFFF9000Bu);
    EXPECT_EQ(hm.ram32(SCALE + 48), 0xFFFA000Cu);
    EXPECT_EQ(s.hp(), fix(1));
    EXPECT_EQ(s.attack(), fix(1));
    EXPECT_EQ(s.colour(), 6);
    EXPECT_EQ(s.timer(), 50);
    EXPECT_EQ(s.flip(), 0);
    EXPECT_EQ(s.zoom_y(), 0);
    EXPECT_EQ(s.coll_flags(), 0);
    EXPECT_EQ(s.anim_timer(), 0);
    EXPECT_EQ(s.handler(), ATTACHED);
}

// Attached for 50 frames on the link (position, frame and flip), drawn on
// the 25 with an even countdown value starting with the first, in no list;
// then detached: counted, at the link's direction less a quarter turn.
TEST_F(ChainScales, AnAttachedScaleBlinksOnItsLinkForFiftyFramesThenDetaches) {
    put_obj(hm, 5, 0, GameObj{}.handler(ARM_SCALE).parent(LINK).param(DIR_TABLE));
    ASSERT_TRUE(step(SCALE).done());
    hm.put8(ARM_SCALES_OUT, 2);
    std::vector<int> drawn;
    int frames = 0;
    for (; frames < 60 && obj(SCALE).handler() == ATTACHED; frames++) {
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        const RowResult r = step(SCALE);
        ASSERT_TRUE(r.done());
        if (!drawn_sprites(hm).empty()) drawn.push_back(frames);
        EXPECT_EQ(obj(SCALE).x(), fix(150) + 0x1234);
        EXPECT_EQ(obj(SCALE).y(), fix(80));
        EXPECT_EQ(obj(SCALE).frame(), DIR_FRAMES + 8 * 3);
        EXPECT_EQ(obj(SCALE).flip(), 0x02);
        EXPECT_TRUE(coll_list(hm, COLL_HAZARDS).empty());
    }
    EXPECT_EQ(frames, 50);
    ASSERT_EQ(drawn.size(), 25u);
    for (size_t i = 0; i < drawn.size(); i++) EXPECT_EQ(drawn[i], int(2 * i));
    EXPECT_EQ(obj(SCALE).handler(), DETACHED);
    EXPECT_EQ(hm.ram8(ARM_SCALES_OUT), 3);
}

// The detach: +62 = the link's direction g, +32 = g - 0x4000, turn =
// (0x4000 - g) >> 6, speed 0, clock 2048. Straight down (0x4000) sheds a
// scale that does not turn and starts along direction 0. Any countdown below
// 2, taken as a signed word, detaches.
TEST_F(ChainScales, TheDetachTakesItsDirectionAndTurnFromTheLink) {
    struct Case {
        uint16_t g, dir, turn, countdown;
    } cases[] = {{0x4000, 0x0000, 0x0000, 1}, {0x6000, 0x2000, 0xFF80, 0}, {0x0000, 0xC000, 0x0100, 0x8000},
                 {0xC040, 0x8040, 0x01FF, 0xFFFF}};
    for (const Case& k : cases) {
        SCOPED_TRACE(hex(k.g));
        hm.put16(LINK + 32, k.g);
        put_obj(hm, 5, 0, GameObj{}.handler(ATTACHED).parent(LINK).timer(k.countdown).speed(77));
        const uint16_t after_speed = hm.ram16(SCALE + 68);
        ASSERT_TRUE(step(SCALE).done());
        EXPECT_EQ(hm.ram16(SCALE + 68), after_speed) << "the speed is a word";
        EXPECT_EQ(hm.ram16(SCALE + 62), k.g);
        EXPECT_EQ(obj(SCALE).angle(), k.dir);
        EXPECT_EQ(hm.ram16(SCALE + 34), k.turn);
        EXPECT_EQ(obj(SCALE).speed(), 0);
        EXPECT_EQ(obj(SCALE).timer(), 2048);
        EXPECT_EQ(obj(SCALE).handler(), DETACHED);
    }
}

// Detached: speed = the clock's high byte (8 for 32 frames, then 9, ...),
// moved along the direction's high byte, direction less the turn, listed as
// a hazard, clock + 8.
TEST_F(ChainScales, ADetachedScaleSpeedsUpEveryThirtyTwoFramesAndTurns) {
    detached(100, 100, 0x0000, 2048, 0xFF80);
    std::vector<int16_t> speeds;
    for (int f = 0; f < 66; f++) {
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        put_coll_list(hm, COLL_HAZARDS, {});
        const int32_t x = obj(SCALE).x(), y = obj(SCALE).y();
        const uint16_t dir = obj(SCALE).angle();
        ASSERT_TRUE(step(SCALE).done());
        const int16_t v = obj(SCALE).speed();
        speeds.push_back(v);
        ASSERT_EQ(obj(SCALE).x(), x + v * sin_entry(uint8_t((dir >> 8) + 64))) << f;
        ASSERT_EQ(obj(SCALE).y(), y + v * sin_entry(uint8_t(dir >> 8))) << f;
        ASSERT_EQ(obj(SCALE).angle(), uint16_t(dir + 0x80));
        ASSERT_EQ(coll_list(hm, COLL_HAZARDS), std::vector<uint32_t>{SCALE});
        // Kept near the middle of the screen.
        put_obj(hm, 5, 0, obj(SCALE).pixel_x(100).pixel_y(100));
    }
    EXPECT_EQ(speeds[0], 8);
    EXPECT_EQ(speeds[31], 8);
    EXPECT_EQ(speeds[32], 9);
    EXPECT_EQ(speeds[63], 9);
    EXPECT_EQ(speeds[64], 10);
    EXPECT_EQ(obj(SCALE).timer(), 2048 + 66 * 8);
}

// The spin phase steps by 16 (frame index by 2, so 8 of the 16 entries);
// box, frame and flip from the link's table, both flips set while the phase
// is 128 or more.
TEST_F(ChainScales, TheSpinShowsEveryOtherDirectionFrameAndMirrorsTheSecondHalf) {
    for (const uint8_t spin : {0x00, 0x10, 0x70, 0x7F, 0x80, 0xF0}) {
        SCOPED_TRACE(hex(spin));
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        detached(100, 100, 0x4000, 2048, 0, spin);
        ASSERT_TRUE(step(SCALE).done());
        const uint32_t i = (spin >> 3) & 15;
        const GameObj s = obj(SCALE);
        EXPECT_EQ(hm.ram8(SCALE + 62), uint8_t(spin + 16));
        EXPECT_EQ(s.box_left(), -int(i + 1));
        EXPECT_EQ(s.box_top(), -int(i + 2));
        EXPECT_EQ(s.box_right(), int(i + 3));
        EXPECT_EQ(s.box_bottom(), int(i + 4));
        EXPECT_EQ(s.frame(), DIR_FRAMES + 8 * i);
        EXPECT_EQ(s.flip(), uint8_t((spin >= 128 ? 3 : 0) ^ (i & 3)));
        EXPECT_EQ(tiles_from(SPRITE_FIRST), std::vector<uint16_t>{dir_tile(i)});
    }
}

// The four box bytes are signed, each side on its own.
TEST_F(ChainScales, TheSpinsBoxBytesAreSigned) {
    struct Case {
        std::vector<uint8_t> bytes;  // left, top, right, bottom
        int left, top, right, bottom;
    } cases[] = {
        {{0x7F, 0x80, 0xFF, 0x00}, 127, -128, -1, 0},
        {{0x80, 0x7F, 0x00, 0xFF}, -128, 127, 0, -1},
        {{0x00, 0xFF, 0x80, 0x7F}, 0, -1, -128, 127},
        {{0xFF, 0x00, 0x7F, 0x80}, -1, 0, 127, -128},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.left);
        hm.poke_rom_bytes(DIR_BOXES, k.bytes);
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        detached(100, 100, 0x4000, 2048, 0, 0x00);
        ASSERT_TRUE(step(SCALE).done());
        const GameObj s = obj(SCALE);
        EXPECT_EQ(s.box_left(), k.left);
        EXPECT_EQ(s.box_top(), k.top);
        EXPECT_EQ(s.box_right(), k.right);
        EXPECT_EQ(s.box_bottom(), k.bottom);
    }
}

// Every way out of the flight lowers the count once: off the scales' own
// area (freed after the move, the listing and the draw), shot down or boss
// over (the shared explosion with its sound, the direction byte moved to the
// low byte), the vortex; those two before the scale is listed.
TEST_F(ChainScales, EveryEndOfTheFlightLowersTheCountOnce) {
    struct Case {
        std::string what;
        int16_t x, y;
        int32_t hp;
        uint8_t flags, bomb;
        uint32_t state;  // 0: freed
        uint16_t vortex_radius = 10;  // quarter pixels from the screen centre
    } cases[] = {
        {"inside", 100, 100, fix(1), 0, 0, DETACHED},
        {"x max", AREA_X_MAX, 100, fix(1), 0, 0, DETACHED},
        {"past x max", AREA_X_MAX + 1, 100, fix(1), 0, 0, 0},
        {"x min", AREA_X_MIN, 100, fix(1), 0, 0, DETACHED},
        {"past x min", AREA_X_MIN - 1, 100, fix(1), 0, 0, 0},
        {"y min", 100, AREA_Y_MIN, fix(1), 0, 0, DETACHED},
        {"past y min", 100, AREA_Y_MIN - 1, fix(1), 0, 0, 0},
        {"y max", 100, AREA_Y_MAX, fix(1), 0, 0, DETACHED},
        {"past y max", 100, AREA_Y_MAX + 1, fix(1), 0, 0, 0},
        {"hit points left", 100, 100, 1, 0, 0, DETACHED},
        {"shot", 100, 100, 0, 0, 0, PROJ_STATE_DEATH},
        {"shot below 0", 100, 100, -fix(3), 0, 0, PROJ_STATE_DEATH},
        {"shot with the vortex open", 100, 100, 0, 0, VORTEX_OPEN, PROJ_STATE_DEATH},
        {"boss over", 100, 100, fix(1), FLAG_BOSS_SHUTDOWN, 0, PROJ_STATE_DEATH},
        {"vortex", 100, 100, fix(1), 0, VORTEX_OPEN, COLL_STATE_VORTEX},
        // The vortex takes x from -10 to 284 (x + 10 unsigned).
        {"vortex at x -10", -10, 100, fix(1), 0, VORTEX_OPEN, COLL_STATE_VORTEX},
        {"vortex past x -10", -11, 100, fix(1), 0, VORTEX_OPEN, DETACHED},
        {"vortex at x 284", 284, 100, fix(1), 0, VORTEX_OPEN, COLL_STATE_VORTEX},
        {"vortex past x 284", 285, 100, fix(1), 0, VORTEX_OPEN, DETACHED},
        {"vortex, already within its radius", 100, 100, fix(1), 0, VORTEX_OPEN, COLL_STATE_VORTEX_END, 0x7000},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        hm.put16(RAM_VORTEX_RADIUS, k.vortex_radius);
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        put_coll_list(hm, COLL_HAZARDS, {});
        hm.put8(ARM_SCALES_OUT, 5);
        hm.put8(RAM_GAME_FLAGS, k.flags);
        hm.put8(RAM_BOMB_STATE, k.bomb);
        hm.put8(RAM_SND_ALT, k.flags != 0);  // the boss-over burst in the other set
        // Direction 0x40 with speed 8 of 2048: 2 pixels down a frame; x stays.
        detached(k.x, int16_t(k.y), 0x40A3);
        hm.put32(SCALE + 24, uint32_t(fix(k.y) - 8 * SIN_ONE));
        hm.put32(SCALE + 36, uint32_t(k.hp));
        for (const uint32_t w : {28u, 30u, 58u, 62u}) hm.put16(SCALE + w, uint16_t(0x1111 * (w / 2 % 7 + 1)));
        const RowResult r = step(SCALE);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(hm.ram8(ARM_SCALES_OUT), k.state == DETACHED ? 5 : 4);
        EXPECT_EQ(obj_is_free(hm, 5, 0), k.state == 0);
        const bool flew = k.state == DETACHED || k.state == 0;
        EXPECT_EQ(coll_list(hm, COLL_HAZARDS), flew ? std::vector<uint32_t>{SCALE} : std::vector<uint32_t>{});
        if (flew) {
            // The frame of the spin phase in the high byte of the word +62 given above.
            const uint32_t phase = (0x1111u * (62 / 2 % 7 + 1)) >> 8 & 0xFF;
            EXPECT_EQ(tiles_from(SPRITE_FIRST), std::vector<uint16_t>{dir_tile(phase >> 3 & 15)}) << "drawn before the area test";
        }
        if (k.state) {
            EXPECT_EQ(obj(SCALE).handler(), k.state);
        }
        if (k.state == COLL_STATE_VORTEX) {
            // The pull-in draws it and leaves the draw's registers.
            EXPECT_EQ(drawn_sprites(hm).size(), 1u);
            EXPECT_EQ(r.regs.a[1], SPRITE_FIRST + 16);
        }
        if (k.state == COLL_STATE_VORTEX_END) {
            EXPECT_TRUE(drawn_sprites(hm).empty());
            EXPECT_EQ(r.regs.a[1], entry_regs().a[1]) << "no draw, no draw's registers";
        }
        if (k.state == PROJ_STATE_DEATH) {
            EXPECT_EQ(obj(SCALE).angle(), 0x0040) << "the byte angle in the low byte";
            EXPECT_EQ(obj(SCALE).param(), EXPLOSION_REC + 2);
            for (const uint32_t w : {28u, 30u, 58u, 62u}) EXPECT_EQ(hm.ram16(SCALE + w), 0) << "word +" << w;
            EXPECT_EQ(played(r), std::vector<uint8_t>{uint8_t(k.flags ? 110 : 27)});
        } else {
            EXPECT_TRUE(played(r).empty());
        }
    }
}

// A scale whose frame cannot be drawn declines: attached on a frame it shows
// (not while it blinks), detached in the vortex (its current frame) or in
// flight (the frame of its table).
TEST_F(ChainScales, AScaleThatCannotBeDrawnDeclines) {
    hm.put32(LINK + 16, 0x1BF000);  // zeros: a grid of no rows
    for (const uint16_t countdown : {30, 31}) {
        SCOPED_TRACE(countdown);
        put_obj(hm, 5, 0, GameObj{}.handler(ATTACHED).parent(LINK).timer(countdown));
        const RowResult r = step(SCALE);
        if (countdown & 1) {
            EXPECT_TRUE(r.done()) << "a blinking scale draws nothing";
        } else {
            EXPECT_TRUE(declined_clean(r));
        }
    }
    hm.put16(RAM_VORTEX_RADIUS, 10);
    for (const uint8_t bomb : {VORTEX_OPEN, uint8_t(0)}) {
        SCOPED_TRACE(bomb);
        hm.put8(RAM_BOMB_STATE, bomb);
        detached(100, 100, 0x4000);
        hm.put32(SCALE + 16, 0x1BF000);  // zeros: a grid of no rows
        hm.put32(SCALE + 12, 0x1BF000);  // a table of such frames
        EXPECT_TRUE(declined_clean(step(SCALE)));
    }
}

// An attached scale that ends on the boss-over flag lowers the count it never
// raised, wrapping the byte.
TEST_F(ChainScales, AnAttachedScaleEndingOnTheBossOverFlagLowersTheCountItNeverRaised) {
    hm.put8(ARM_SCALES_OUT, 0);
    hm.put8(RAM_GAME_FLAGS, FLAG_BOSS_SHUTDOWN);
    put_obj(hm, 5, 0, GameObj{}.handler(ATTACHED).parent(LINK).timer(30));
    const RowResult r = run(ATTACHED, SCALE);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(hm.ram8(ARM_SCALES_OUT), 0xFF);
    EXPECT_TRUE(obj_is_free(hm, 5, 0));
    EXPECT_TRUE(drawn_sprites(hm).empty());
}

// ---- the sound object -------------------------------------------------------------------------------

// Sound 43 on the first frame the count is not 0, then every 21 frames while
// it stays so; none once it is back to 0; the boss-over flag frees it.
TEST_F(ChainScales, TheSoundObjectRepeatsEveryTwentyOneFramesWhileScalesFly) {
    const uint32_t so = put_obj(hm, 3, 5, GameObj{}.handler(SOUND_IDLE).parent(HEAD));
    hm.put8(ARM_SCALES_OUT + 1, 0x5A);  // the count is the byte alone
    std::vector<int> sounds;
    for (int f = 0; f < 70; f++) {
        hm.put8(ARM_SCALES_OUT, f >= 3 && f < 50 ? 1 : 0);
        const RowResult r = run(obj(so).handler(), so);
        ASSERT_TRUE(r.done());
        if (!played(r).empty()) {
            EXPECT_EQ(played(r), std::vector<uint8_t>{SOUND_AIM});
            sounds.push_back(f);
        }
    }
    EXPECT_EQ(sounds, (std::vector<int>{3, 24, 45}));
    // In the other set.
    put_obj(hm, 3, 5, GameObj{}.handler(SOUND_IDLE).parent(HEAD));
    hm.put8(ARM_SCALES_OUT, 1);
    hm.put8(RAM_SND_ALT, 1);
    const RowResult alt = run(SOUND_IDLE, so);
    ASSERT_TRUE(alt.done());
    EXPECT_EQ(played(alt), std::vector<uint8_t>{SOUND_AIM + SOUND_ALT_SHIFT});
    // The stacked request's code word below A7 is the one played.
    EXPECT_EQ(below_entry_a7(hm, StackCall{}, 2), (std::vector<uint8_t>{0, SOUND_AIM + SOUND_ALT_SHIFT}));
    hm.put8(RAM_GAME_FLAGS, FLAG_BOSS_SHUTDOWN);
    put_obj(hm, 3, 5, GameObj{}.handler(SOUND_IDLE).parent(HEAD));
    ASSERT_TRUE(run(SOUND_IDLE, so).done());
    EXPECT_TRUE(obj_is_free(hm, 3, 5));
}

// The waiting state goes back once its countdown, before the decrement, is below 2.
TEST_F(ChainScales, TheSoundObjectsWaitEndsAtACountdownBelowTwo) {
    for (const uint16_t t : {0x0002, 0x0001, 0x0000, 0xFFFF, 0x7FFF, 0x8000}) {
        SCOPED_TRACE(t);
        const uint32_t so = put_obj(hm, 3, 5, GameObj{}.handler(SOUND_WAIT).timer(t));
        ASSERT_TRUE(run(SOUND_WAIT, so).done());
        EXPECT_EQ(obj(so).timer(), uint16_t(t - 1));
        EXPECT_EQ(obj(so).handler(), int16_t(t) < 2 ? SOUND_IDLE : SOUND_WAIT);
    }
}

}  // namespace
