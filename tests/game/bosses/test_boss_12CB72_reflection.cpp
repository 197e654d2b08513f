// The water reflection of the boss 0x12CB72, through its register-form rows:
// the set-up, the head and wake drawn upright and mirrored, the range of
// anchor heights in which it shows, how x snaps and then follows, the fall
// of the height and spread words, the switch to the fade-out when the boss
// becomes vulnerable, and the fade-out's drift and end.
#include <string>
#include <vector>

#include "game/bosses/hand_coded_2/fn_12D542.h"
#include "game/bosses/hand_coded_2/fn_13272E.h"

#include "tests/game/bosses/boss_12CB72_fixture.h"

namespace {

using namespace tq_test;

constexpr uint32_t REFLECTING = 0x132752, FADING = 0x1327D4;
constexpr uint32_t X_OFFSETS = 0x13291C, HEAD_FRAMES = 0x1328FC, WAKE_FRAMES = 0x13290C;
constexpr uint32_t FRAMES_AT = 0x1A7000;
constexpr uint16_t head_tile(uint32_t p) { return uint16_t(0x700 + p); }
constexpr uint16_t wake_tile(uint32_t k) { return uint16_t(0x710 + k); }
constexpr int16_t x_offset(uint32_t e) { return int16_t(7 * int(e) - 60); }
constexpr uint16_t ATTR = 0x0005;

int sx(int x12) { return int16_t(uint16_t(x12 << 4)) >> 4; }

// A sprite entry with its attribute word, which shows the mirroring.
struct Drawn {
    uint16_t tile;
    int x, y;
    uint16_t zoom, attr;
    bool operator==(const Drawn&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Drawn& d) {
    return os << "{" << hex(d.tile) << " " << d.x << "," << d.y << " z" << hex(d.zoom) << " a" << hex(d.attr) << "}";
}

class B12CB72Reflection : public B12CB72Test {
protected:
    static constexpr uint32_t FX = obj_addr(5, 0);

    B12CB72Reflection() {
        rom_words(hm, X_OFFSETS, 21, [](uint32_t e) { return uint16_t(x_offset(e)); });
        for (uint32_t i = 0; i < 4; i++) {
            put_tile_frame(hm, FRAMES_AT + 8 * i, head_tile(i), ATTR);
            hm.poke_rom32(HEAD_FRAMES + 4 * i, FRAMES_AT + 8 * i);
            put_tile_frame(hm, FRAMES_AT + 0x40 + 8 * i, wake_tile(i), ATTR);
            hm.poke_rom32(WAKE_FRAMES + 4 * i, FRAMES_AT + 0x40 + 8 * i);
        }
        block().no_hit(0xFF).write(hm);
    }
    // The effect as its set-up leaves it, then in `state`.
    void effect(uint32_t state, uint16_t height, uint16_t spread, bool placed = false, int32_t x = 0) const {
        put_obj(hm, 5, 0,
                GameObj{}.handler(state).parent(START).flip(0).colour(4).x(x).y(fix(3)).hp(0).attack(0).anim_timer(0));
        hm.put16(FX + 30, 0);
        hm.put16(FX + 52, 0);
        hm.put16(FX + 58, 0);
        hm.put16(FX + 44, spread);
        hm.put16(FX + 48, height);
        hm.put8(FX + 34, placed ? 1 : 0);
    }
    void anchor(int16_t x, int16_t y) const { block().anchor_px(x).anchor_py(y).write(hm); }
    std::vector<Drawn> drawn() const {
        std::vector<Drawn> out;
        for (uint32_t a = SPRITE_FIRST; a < hm.ram32(RAM_SPRITE_PTR); a += 16)
            out.push_back({hm.ram16(a), sx(hm.ram16(a + 4)), sx(hm.ram16(a + 6)), hm.ram16(a + 2), hm.ram16(a + 8)});
        return out;
    }
    // The registers the last draw leaves: the mirrored copy of a one-tile
    // frame in colour 4 at x, ending a list of n entries.
    static Leaves mirrored_last(int x, size_t n) {
        return {.d0 = uint32_t(x & 0xFFF) << 16 | 0x0204, .d1 = (entry_regs().d[1] & 0xFFFF0000) | 0x0200,
                .a1 = SPRITE_FIRST + 16 * uint32_t(n)};
    }
};

TEST_F(B12CB72Reflection, TheSetUpClearsTheCommonFieldsAndStartsTheReflection) {
    put_obj(hm, 5, 0, GameObj{}.handler(B12CB72_ENTRY_REFLECTION).flip(3).colour(9).zoom_y(7).zoom_x(8).hp(fix(5)).attack(fix(6))
                          .coll_flags(2).hit_by(1).anim_list(0x00120034).anim_timer(9));
    hm.put8(FX + 34, 0xA5);
    ASSERT_TRUE(run(B12CB72_ENTRY_REFLECTION, FX).done());
    const GameObj o = obj(FX);
    EXPECT_EQ(o.handler(), REFLECTING);
    EXPECT_EQ(o.flip(), 0);
    EXPECT_EQ(o.colour(), 4);
    EXPECT_EQ(hm.ram16(FX + 30), 0);
    EXPECT_EQ(o.hp(), 0);
    EXPECT_EQ(o.attack(), 0);
    EXPECT_EQ(hm.ram16(FX + 52), 0);
    EXPECT_EQ(hm.ram16(FX + 58), 0);
    EXPECT_EQ(o.anim_timer(), 0);
    EXPECT_EQ(hm.ram16(FX + 44), 0xFE00);
    EXPECT_EQ(hm.ram16(FX + 48), 0xF000);
    EXPECT_EQ(hm.ram8(FX + 34), 0);
}

// H at 0: the head, then all 16 wake sprites, their vertical zoom growing
// by 16 and each 3 pixels lower; S at 0xFC00 is a wake step of 0, so all
// of them stack on the head's x, even from a fraction just short of the next
// pixel (the snap sets the pixel word alone). Every sprite is followed by its mirrored
// copy an eighth of its height tall, below it.
TEST_F(B12CB72Reflection, AFlatWakeDrawsSixteenSpritesEachWithItsMirroredCopy) {
    anchor(120, 100);  // height step (190 - 100) >> 3 = 11
    effect(REFLECTING, 0x0000, 0xFC00, false, 0xF800);
    hm.put16(FX + 58, 0x0380);  // the phase goes on to 0x0400: frames from 0
    const int x = 120 + x_offset(11);
    std::vector<Drawn> want{{head_tile(0), x, 142, 0x0000, 0x0004}, {head_tile(0), x, 190, 0xE000, 0x0204}};
    for (int i = 0; i < 16; i++) {
        const uint16_t z = uint16_t(16 * i);
        want.push_back({wake_tile(uint32_t(i) & 3), x, 142 + 3 * i, uint16_t(z << 8 | 0xFC), 0x0004});
        // The mirrored copy: 3 x (256 - zoom) / 16 lower, which puts every one at 190.
        want.push_back({wake_tile(uint32_t(i) & 3), x, 190, uint16_t((224 + 2 * i) << 8 | 0xFC), 0x0204});
    }
    const RowResult r = run(REFLECTING, FX, mirrored_last(x, want.size()));
    ASSERT_TRUE(r.done());
    EXPECT_EQ(drawn(), want);

    const GameObj o = obj(FX);
    EXPECT_EQ(o.x(), fix(x) + 0xF800) << "x snapped under the anchor, and put back after the wake";
    EXPECT_EQ(o.y(), fix(142));
    EXPECT_EQ(hm.ram16(FX + 58), 0x0000);
    EXPECT_EQ(hm.ram16(FX + 30), 0x00FC) << "the last wake zoom plus 16, and the spread";
    EXPECT_EQ(hm.ram16(FX + 44), 0xFA00);
    EXPECT_EQ(hm.ram16(FX + 48), 0x0000);
    EXPECT_EQ(hm.ram8(FX + 34), 1);
    EXPECT_EQ(o.flip(), 0);
    EXPECT_EQ(o.handler(), REFLECTING);
    EXPECT_TRUE(r.sound_msgs.empty());
}

// H at 0xF000: the head and a single wake sprite. The phase picks the
// frames, S's high byte 254 is a quarter-pixel step and the horizontal zoom;
// an x placed before follows the anchor by an eighth of the gap.
TEST_F(B12CB72Reflection, AThinWakeEndsAfterOneSpriteAndXClosesAnEighthOfTheGap) {
    anchor(120, 100);
    effect(REFLECTING, 0xF000, 0xFE00, true, fix(50));
    hm.put16(FX + 30, 0x00FE);  // the last wake's zoom of the frame before: the head is drawn at 0 across
    hm.put16(FX + 58, 0x0180);
    const int32_t x = fix(50) + (137 - 50) * 8192;  // 0x3CE000: pixel 60
    const std::vector<Drawn> want{{head_tile(2), 60, 187, 0xF000, 0x0004},
                                  {head_tile(2), 60, 190, 0xFE00, 0x0204},
                                  {wake_tile(2), 61, 187, 0xF0FE, 0x0004},
                                  {wake_tile(2), 61, 190, 0xFEFE, 0x0204}};
    ASSERT_TRUE(run(REFLECTING, FX, mirrored_last(61, want.size())).done());
    EXPECT_EQ(drawn(), want);
    EXPECT_EQ(obj(FX).x(), x);
    EXPECT_EQ(hm.ram16(FX + 44), 0xFC00);
    EXPECT_EQ(hm.ram16(FX + 48), 0xD000);
    EXPECT_EQ(hm.ram16(FX + 58), 0x0200);
    EXPECT_EQ(hm.ram16(FX + 30), 0x00FE);
}

// Shown only for anchor heights 23..190, the height step e = (190 - y) >> 3
// choosing the x offset; elsewhere nothing is drawn and nothing changes.
TEST_F(B12CB72Reflection, TheReflectionShowsOnlyWhileTheAnchorIsLowEnough) {
    struct Case {
        int16_t y;
        int e;  // -1: not shown
    } cases[] = {{22, -1}, {23, 20}, {30, 20}, {31, 19}, {182, 1}, {190, 0}, {191, -1}, {-300, -1}, {30000, -1}};
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.y));
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        anchor(200, k.y);
        effect(REFLECTING, 0x2100, 0x0400);
        if (k.e < 0) {
            const RowResult r = run(REFLECTING, FX);
            ASSERT_TRUE(r.done());
            EXPECT_TRUE(drawn().empty());
            EXPECT_TRUE(writes_only(r, {}));
            continue;
        }
        const int x = 200 + x_offset(uint32_t(k.e));
        // 14 wake sprites (zoom 33 to 241), each 31 pixels left of the one before.
        ASSERT_TRUE(run(REFLECTING, FX, mirrored_last(x - 14 * 31, 30)).done());
        const std::vector<Drawn> d = drawn();
        ASSERT_EQ(d.size(), 30u);
        EXPECT_EQ(d[0].x, x);
        EXPECT_EQ(d[0].y, 142 + 6);
        EXPECT_EQ(d[2].x, x - 31);
        EXPECT_EQ(hm.ram16(FX + 48), 0x0100);
        EXPECT_EQ(hm.ram16(FX + 44), 0x0200);
        EXPECT_EQ(obj(FX).x(), fix(x));
    }
}

// A wake frame the sprite routine cannot draw declines the whole frame,
// the head's draws and the phase step undone; so does a head frame.
TEST_F(B12CB72Reflection, ABrokenWakeFrameDeclinesTheFrame) {
    anchor(120, 100);
    struct Case {
        const char* what;
        uint32_t table, first, count, good;
    } cases[] = {
        {"wake frame 0", WAKE_FRAMES, 0, 1, FRAMES_AT + 0x40},
        {"wake frame 3", WAKE_FRAMES, 3, 1, FRAMES_AT + 0x40},
        {"the head's frames", HEAD_FRAMES, 0, 4, FRAMES_AT},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        for (uint32_t i = k.first; i < k.first + k.count; i++)
            hm.poke_rom32(k.table + 4 * i, 0x1A7800);  // unwritten ROM: a grid of 65536 x 65536
        for (uint32_t state : {REFLECTING, FADING}) {
            effect(state, 0x0000, 0xFC00);
            EXPECT_TRUE(declined_clean(run(state, FX))) << hex(state);
        }
        for (uint32_t i = k.first; i < k.first + k.count; i++) hm.poke_rom32(k.table + 4 * i, k.good + 8 * i);
    }
}

// The spread and the height stop at 0 rather than wrap.
TEST_F(B12CB72Reflection, SpreadAndHeightFallToZero) {
    struct Case {
        uint16_t h, s, h_after, s_after;
    } cases[] = {{0x2000, 0x0200, 0x0000, 0x0000}, {0x2001, 0x0201, 0x0001, 0x0001}, {0x1FFF, 0x01FF, 0, 0}};
    anchor(120, 100);
    for (const Case& k : cases) {
        SCOPED_TRACE(hex(k.h));
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        effect(REFLECTING, k.h, k.s);
        ASSERT_TRUE(step(FX).done());
        EXPECT_EQ(hm.ram16(FX + 48), k.h_after);
        EXPECT_EQ(hm.ram16(FX + 44), k.s_after);
    }
}

// no_hit is read whether or not the reflection shows: at 0 the background
// object is spawned (its result left in D0) and the fade-out begins.
TEST_F(B12CB72Reflection, AVulnerableBossStartsTheBackgroundAndTheFadeOut) {
    block().no_hit(0).damaged(0x5A).write(hm);  // no_hit is a byte: the one after it does not count
    anchor(120, 191);
    for (uint32_t full : {0u, 1u, 2u}) {  // groups full from 5 on
        SCOPED_TRACE(full);
        pool_all_free(hm);
        effect(REFLECTING, 0x8000, 0x8000);
        fill_groups(5, full);
        const uint32_t spawned = full == 2 ? 0xFFFFFFFF : full == 1 ? obj_addr(6, 0) : obj_addr(5, 1);
        ASSERT_TRUE(run(REFLECTING, FX, {.d0 = spawned}).done());
        EXPECT_EQ(obj(FX).handler(), FADING);
        EXPECT_TRUE(drawn().empty());
        EXPECT_EQ(hm.ram16(FX + 48), 0x8000);
        if (full < 2) {
            EXPECT_EQ(obj(spawned).handler(), REFLECTION_SINKING_BACKGROUND);
            EXPECT_EQ(obj(spawned).parent(), FX);
            EXPECT_EQ(obj(spawned).param(), 0u);
        }
    }
}

// The fade-out drifts 6 pixels left and draws the wake wherever the anchor
// is; H climbs by 0x800 a frame and the object goes once it was 0xF800 or more.
TEST_F(B12CB72Reflection, TheFadeOutDriftsLeftAndEndsWhenTheHeightIsBack) {
    struct Case {
        uint16_t h;
        bool freed;
    } cases[] = {{0x0000, false}, {0xF000, false}, {0xF7FF, false}, {0xF800, true}, {0xFFFF, true}};
    anchor(120, 300);
    for (const Case& k : cases) {
        SCOPED_TRACE(hex(k.h));
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        effect(FADING, k.h, 0xFC00, true, fix(100) + 0x8000);
        const size_t n = k.h >= 0xF000 ? 4 : 34;
        ASSERT_TRUE(run(FADING, FX, mirrored_last(94, n)).done());
        const std::vector<Drawn> d = drawn();
        ASSERT_EQ(d.size(), n);
        EXPECT_EQ(d[0].x, 94);
        EXPECT_EQ(obj(FX).x(), fix(94) + 0x8000);
        EXPECT_EQ(hm.ram16(FX + 48), uint16_t(k.h + 0x800));
        EXPECT_EQ(obj_is_free(hm, 5, 0), k.freed);
    }
}

}  // namespace
