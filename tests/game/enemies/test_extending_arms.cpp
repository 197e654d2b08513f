// The core with four extending arms through its rows: the core's states and
// ends, its drawing of the arms as chains of links, the arms extending to
// terrain or the screen edge, their explosion chains and the segments that
// carry damage back to their arm.
#include <vector>

#include "game/core/collision.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/ram.h"
#include "game/core/sounds.h"
#include "game/enemies/stage_enemies_3/fn_10D18A.h"
#include "game/enemies/stage_enemies_3/fn_10D672.h"
#include "game/objects/obj_0DBDA2.h"
#include "game/objects/obj_0DC076.h"
#include "native/tq_game_ram.h"
#include "tests/game/enemies/ground_fixture.h"

namespace {

using namespace tq_test;

constexpr uint32_t CORE_ROW = 0x10D18A, ARM_ROW = 0x10D672;
constexpr uint32_t CORE_MOVER = 0x10D4F6;
constexpr uint32_t LINKS[4] = {0x10D606, 0x10D610, 0x10D61A, 0x10D624};
constexpr uint32_t FRAMES = 0x0E0000, SCRIPT = 0x0E8000, ANIM = 0x0E8100;
constexpr uint32_t frame(uint32_t i) { return FRAMES + 8 * i; }

constexpr uint32_t CORE = obj_addr(7, 0);
constexpr uint32_t arm_at(uint32_t i) { return obj_addr(7, 1 + i); }

class ExtendingArms : public GroundTest {
protected:
    ExtendingArms() {
        for (uint32_t i = 0; i < 32; i++) put_tile_frame(hm, frame(i), uint16_t(0x300 + i));
        for (uint32_t i = 0; i < 4; i++) {
            hm.poke_rom16(LINKS[i], uint16_t(0x10 + i));
            hm.poke_rom32(LINKS[i] + 2, frame(20 + i));
            hm.poke_rom32(LINKS[i] + 6, 0x00AA0000 + i);
        }
        put_script(hm, SCRIPT, {{OP_HALT, 0}});
        put_behaviour(hm, ANIM, {{3, 0x0007, frame(1), 0x002D0000}, {3, 0x0008, frame(2), 0x002D0000}}, 0);
        put_behaviour(hm, ARMS_CORE_OPENING_ANIM, {{4, 0x0009, frame(3), 0}}, -1);
        put_mover(hm, CORE_MOVER, {});
        put_mover(hm, EXTENDING_ARM_SEGMENT_REC, {.hp = 3, .attack = 1});
        clear_terrain(hm);
        hm.put32(RAM_SCROLL_VEL, 0);
        hm.put32(RAM_SCROLL_VEL_Y, 0);
    }
    void core(uint8_t state, int16_t x = 100, int16_t y = 100, int32_t hp = fix(5)) {
        put_obj(hm, 7, 0, GameObj{}.handler(CORE_ROW).timer_byte(state).flags(0).pos_x(fix(x)).pos_y(fix(y)).x(fix(x))
                              .y(fix(y)).hp(hp).frame(frame(0)).script(SCRIPT).behaviour(ANIM).behaviour_timer(3)
                              .move_op(0).base_colour(0x21).hit_by(2).hit_partner(PLAYER_RECS[0]));
        hm.put8(CORE + 34, 0);  // no arm lost
        hm.put32(CORE + 84, arm_at(0));
    }
    // Arm i in `state`, its tip drawn at (x, y), angle `deg`; by default with
    // the least hit points that keep it alive.
    void arm(uint32_t i, uint8_t state, int16_t x = 0, int16_t y = 0, uint16_t deg = 45, int32_t hp = 1) {
        put_obj(hm, 7, 1 + i, GameObj{}.handler(ARM_ROW).parent(CORE).timer_byte(state).x(fix(x)).y(fix(y))
                                  .hp(hp).frame(frame(10 + i)).flip(0x40).behaviour(ANIM).behaviour_timer(2)
                                  .hit_by(2).hit_partner(PLAYER_RECS[0]));
        hm.put16(arm_at(i) + 66, uint16_t(i));
        hm.put32(arm_at(i) + 104, uint32_t(deg) << 16);
        hm.put32(arm_at(i) + 84, i < 3 ? arm_at(i + 1) : 0);
    }
    uint32_t dx_of(uint16_t length, uint16_t deg) const {
        return uint32_t(length % 50) * uint32_t(dir_entry(1, deg)) + uint32_t(length / 50) * uint32_t(dir_entry(50, deg));
    }
    uint32_t dy_of(uint16_t length, uint16_t deg) const { return dx_of(length, uint16_t(deg + DIR_Y_OFFSET)); }
};

TEST_F(ExtendingArms, RowsAreRegisterRowsOfTheSubsystem) { expect_fn_rows({CORE_ROW, ARM_ROW, EXTENDING_ARM_STATE_SEGMENT_START, EXTENDING_ARM_STATE_SEGMENT}, 9); }

TEST_F(ExtendingArms, TheCoreFliesInOpensAndSpreadsItsArms) {
    // Flying in it follows the y scroll alone.
    hm.put32(RAM_SCROLL_VEL, 0x00010000);
    hm.put32(RAM_SCROLL_VEL_Y, 0x00008000);
    core(2);
    hm.put8(CORE + 78, 2);
    const RowResult flying = run_fn(CORE_ROW, CORE);
    ASSERT_TRUE(flying.done());
    EXPECT_EQ(hm.ram8(CORE + 78), 1);
    EXPECT_EQ(obj(CORE).pos_x(), fix(100));
    EXPECT_EQ(obj(CORE).pos_y(), fix(100) - 0x8000);
    EXPECT_EQ(obj(CORE).colour(), 0x40) << "hit: the flash's first frame";
    EXPECT_EQ(obj(CORE).behaviour_timer(), 2) << "its animation steps";
    // The draw's registers: A1 past the sprite, D0 the x word over the tile's attribute.
    EXPECT_EQ(flying.regs.a[1], hm.ram32(RAM_SPRITE_PTR));
    EXPECT_EQ(flying.regs.d[0] >> 16, 100u);
    hm.put32(RAM_SCROLL_VEL, 0);
    hm.put32(RAM_SCROLL_VEL_Y, 0);
    core(2);
    hm.put8(CORE + 78, 2);
    ASSERT_TRUE(run_fn(CORE_ROW, CORE).done());
    EXPECT_EQ(hm.ram8(CORE + 78), 1);
    EXPECT_EQ(obj(CORE).behaviour(), ANIM) << "no opening before the count ends";
    EXPECT_EQ(obj(CORE).flags() & 0x02, 0);
    ASSERT_TRUE(run_fn(CORE_ROW, CORE).done());
    EXPECT_EQ(hm.ram8(CORE + 78), 0);
    EXPECT_EQ(obj(CORE).behaviour(), ARMS_CORE_OPENING_ANIM);
    EXPECT_EQ(obj(CORE).flags() & 0x02, 0x02) << "the script goes on next frame";
    // A flight count found at 0 has 255 frames to go.
    core(2);
    hm.put8(CORE + 78, 0);
    ASSERT_TRUE(run_fn(CORE_ROW, CORE).done());
    EXPECT_EQ(hm.ram8(CORE + 78), 255);
    EXPECT_EQ(obj(CORE).behaviour(), ANIM);

    hm.put32(RAM_SCROLL_VEL, 0x00010000);
    hm.put32(RAM_SCROLL_VEL_Y, 0x00008000);
    core(3);
    hm.put32(CORE + 104, 0x0000FFFF);
    ASSERT_TRUE(run_fn(CORE_ROW, CORE).done());
    EXPECT_EQ(obj(CORE).pos_x(), fix(99));
    EXPECT_EQ(obj(CORE).pos_y(), fix(100) - 0x8000);
    EXPECT_EQ(obj(CORE).timer_byte(), 3) << "only a frame whose data has a high word opens the arms";
    hm.put32(CORE + 104, 0x00010000);
    ASSERT_TRUE(run_fn(CORE_ROW, CORE).done());
    EXPECT_EQ(obj(CORE).timer_byte(), 4);

    // The flag set, it decodes its script's next step and runs it.
    put_script(hm, SCRIPT + 0x20, {{OP_WAIT, frames_operand(5)}, {OP_HALT, 0}});
    core(2);
    hm.put8(CORE + 78, 9);
    hm.put8(CORE + 7, 0x02);
    hm.put32(CORE + 68, SCRIPT + 0x20);
    ASSERT_TRUE(run_fn(CORE_ROW, CORE).done());
    EXPECT_EQ(obj(CORE).move_op(), OP_WAIT);
    EXPECT_EQ(obj(CORE).script(), SCRIPT + 0x26);
    EXPECT_EQ(obj(CORE).flags() & 0x02, 0);
    EXPECT_EQ(hm.ram16(CORE + 80), 4) << "a wait of 5 frames, one of them run";

    // A homing step turns it by at most its record's turn, 3 degrees a
    // frame: from heading 0 toward player 1 below it, back to 357.
    put_mover(hm, CORE_MOVER, {.turn = 0x00030000});
    put_player(hm, 0, PlayerRec{}.lives(2).pixel_x(100).pixel_y(200));
    put_player(hm, 1, PlayerRec{}.lives(-1));
    core(2);
    hm.put8(CORE + 78, 9);
    hm.put8(CORE + 32, MOVE_OP_HOME);
    hm.put16(CORE + 80, 5);
    hm.put32(CORE + 88, 0);
    ASSERT_TRUE(run_fn(CORE_ROW, CORE).done());
    EXPECT_EQ(obj(CORE).heading(), int32_t(357u << 16));
    EXPECT_EQ(hm.ram16(CORE + 80), 4);

    // Dormant, it wakes once its x comes within 335, its script going on next frame.
    for (const auto& [x, wakes] : {std::pair<int16_t, bool>{335, true}, {336, false}}) {
        core(1, x);
        hm.put8(CORE + 7, 0x80);
        ASSERT_TRUE(run_fn(CORE_ROW, CORE).done());
        EXPECT_EQ(obj(CORE).flags() & 0x82, wakes ? 0x02 : 0x80) << x;
        EXPECT_EQ(obj(CORE).timer_byte(), 1) << x;
        EXPECT_EQ(obj(CORE).pos_x(), fix(x)) << "x fixed to the screen while dormant";
    }

    core(2);
    hm.put8(CORE + 7, 0x10);
    hm.put16(CORE + 58, uint16_t(-70));
    ASSERT_TRUE(run_fn(CORE_ROW, CORE).done());
    EXPECT_EQ(obj(CORE).handler(), OBJ_DYING1) << "flown off screen";
    EXPECT_EQ(obj(CORE).timer_byte(), 0);

    core(5);
    EXPECT_TRUE(declined_clean(run_fn(CORE_ROW, CORE)));
    // A script step past the last instruction, to decode or already decoded,
    // leaves the frame to the interpreter.
    put_script(hm, SCRIPT + 0x40, {{29, 0}});
    for (const bool decode : {true, false}) {
        SCOPED_TRACE(decode ? "to decode" : "decoded");
        core(2);
        hm.put8(CORE + 78, 9);
        hm.put8(CORE + 7, decode ? 0x02 : 0);
        hm.put32(CORE + 68, SCRIPT + 0x40);
        hm.put8(CORE + 32, decode ? 0 : 29);
        EXPECT_TRUE(declined_clean(run_fn(CORE_ROW, CORE)));
    }
}

TEST_F(ExtendingArms, TheCoreDrawsEachLiveArmAsLinksBackToItAndPutsTheArmBack) {
    // The scroll moves the core to x 101 and y 97.5 and draws each arm 1 left
    // and 2.5 up of where it stands.
    hm.put32(RAM_SCROLL_VEL, 0x00010000);
    hm.put32(RAM_SCROLL_VEL_Y, 0x00028000);
    core(4, 102, 100, 1);
    hm.put32(CORE + 20, fix(7));
    arm(0, 3, 180, 50);
    arm(1, 3, 24, 50);
    arm(2, 3, 24, 150);
    arm(3, 2, 179, 150);
    const RowResult r = run_fn(CORE_ROW, CORE);
    ASSERT_TRUE(r.done());
    // Links on the left arms from x 165 (the fourth arm's from 164) down
    // while at least 117 (the core's x + 16): the first arm's link at 117 is
    // drawn, the fourth's at 116 not; on the right arms from 37 up while at
    // most 101.
    const std::vector<uint16_t> want = {0x30A, 0x314, 0x314, 0x314, 0x314, 0x30B, 0x315, 0x315, 0x315, 0x315, 0x315,
                                        0x30C, 0x316, 0x316, 0x316, 0x316, 0x316, 0x30D, 0x317, 0x317, 0x317, 0x300};
    EXPECT_EQ(tiles_from(SPRITE_FIRST), want);
    const std::vector<SpriteDrawn> d = drawn_sprites(hm);
    ASSERT_EQ(d.size(), want.size());
    const std::pair<int, int> firsts[4] = {{165, 61}, {37, 61}, {37, 133}, {164, 133}};
    const std::pair<int16_t, int16_t> tips[4] = {{180, 50}, {24, 50}, {24, 150}, {179, 150}};
    const size_t at[4] = {1, 6, 12, 18};
    for (uint32_t i = 0; i < 4; i++) {
        EXPECT_EQ(d[at[i]].x, firsts[i].first) << i;
        EXPECT_EQ(d[at[i]].y, firsts[i].second) << i;
        EXPECT_EQ(d[at[i] + 1].x - d[at[i]].x, i == 0 || i == 3 ? -16 : 16) << i;
        EXPECT_EQ(d[at[i] + 1].y - d[at[i]].y, i < 2 ? 16 : -16) << i;
        const GameObj a = obj(arm_at(i));
        EXPECT_EQ(a.frame(), frame(10 + i)) << i;
        EXPECT_EQ(a.flip(), 0x40) << i;
        EXPECT_EQ(a.fire_point(), 0x00AA0000 + i) << "the link frame's data stays";
        EXPECT_EQ(d[at[i] - 1].x, tips[i].first - 1) << i;
        EXPECT_EQ(d[at[i] - 1].y, tips[i].second - 3) << i;
        EXPECT_EQ(a.x(), fix(tips[i].first)) << i;
        EXPECT_EQ(a.y(), fix(tips[i].second)) << i;
    }
    EXPECT_EQ(r.regs.a[0], CORE);
    EXPECT_EQ(coll_list(hm, COLL_TARGETS), std::vector<uint32_t>{CORE});
    EXPECT_EQ(obj(CORE).x(), fix(101));
    EXPECT_EQ(obj(CORE).y(), fix(100) - 0x28000);
    EXPECT_EQ(d.back().x, 101);
    EXPECT_EQ(d.back().y, 97);

    // A gone arm is passed over, and the chain goes on to the next.
    hm.put32(RAM_SCROLL_VEL, 0);
    hm.put32(RAM_SCROLL_VEL_Y, 0);
    core(4, 102, 100, 1);
    hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
    hm.put8(arm_at(1) + 6, 0);
    hm.put32(arm_at(1) + 104, 45u << 16);
    ASSERT_TRUE(run_fn(CORE_ROW, CORE).done());
    EXPECT_EQ(tiles_from(SPRITE_FIRST).size(), want.size() - 6);
    EXPECT_EQ(obj(arm_at(1)).fire_point(), 45u << 16);
}

TEST_F(ExtendingArms, LinksThatNeverReachTheCoreAreLeftToTheInterpreter) {
    core(4, -32768, 100);
    arm(0, 3, 180, 50);
    EXPECT_TRUE(declined_clean(run_fn(CORE_ROW, CORE)));
}

// An arm's own frame, its link frame or the core's frame too large for the
// sprite list leaves the core's frame to the interpreter.
TEST_F(ExtendingArms, AFrameTooLargeForTheSpriteListDeclinesTheCoresFrame) {
    constexpr uint32_t NONE = 99;
    for (const uint32_t broken : {10u, 21u, 0u, NONE}) {
        SCOPED_TRACE(broken);
        core(4, 102, 100, 1);
        for (uint32_t i = 0; i < 4; i++) arm(i, 3, i == 0 || i == 3 ? 180 : 24, i < 2 ? 50 : 150);
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        if (broken != NONE) hm.poke_rom32(frame(broken), 0x00000003);  // a grid of 0 rows reads as 65536 of them
        const RowResult r = run_fn(CORE_ROW, CORE);
        if (broken != NONE) {
            EXPECT_TRUE(declined_clean(r));
            put_tile_frame(hm, frame(broken), uint16_t(0x300 + broken));
        } else {
            ASSERT_TRUE(r.done());
            EXPECT_EQ(tiles_from(SPRITE_FIRST).size(), 23u);
        }
    }
    // Taken by the vortex, the core is drawn by the capture: there too.
    for (const bool broken : {true, false}) {
        SCOPED_TRACE(broken ? "vortex, too large" : "vortex");
        core(4, 100, 100, 1);
        hm.put8(RAM_BOMB_STATE, 0x02);
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        if (broken) hm.poke_rom32(frame(0), 0x00000003);
        const RowResult r = run_fn(CORE_ROW, CORE);
        hm.put8(RAM_BOMB_STATE, 0);
        put_tile_frame(hm, frame(0), 0x300);
        if (broken) {
            EXPECT_TRUE(declined_clean(r));
        } else {
            ASSERT_TRUE(r.done());
            EXPECT_EQ(tiles_from(SPRITE_FIRST), std::vector<uint16_t>{0x300});
        }
    }
}

TEST_F(ExtendingArms, TheCoreEndsWithItsArms) {
    struct Case {
        const char* what;
        int16_t x;
        int32_t hp;
        uint8_t clear;
        uint32_t points;
        bool blast;
        uint32_t full_groups = 0;  // 1: group 3, 2: groups 3 and 4
        uint8_t lost = 15;
        uint8_t flags = 0;  // +7 as the script left it
    };
    const Case cases[] = {
        {"all arms gone on screen", 60, fix(5), 0, 0, true},
        {"all arms gone past x -32", -33, fix(5), 0, 0, false},
        {"all arms gone at x -32", -32, fix(5), 0, 0, true},
        {"a fraction of a hit point left, all arms gone past x -32", -33, 0x8000, 0, 0, false},
        {"destroyed", 60, 0, 0, 1000, true},
        {"below 0 hit points past x -32", -33, -0x8000, 0, 1000, true},
        {"destroyed with group 3 full", 60, 0, 0, 1000, true, 1},
        {"destroyed with groups 3 and 4 full", 60, 0, 0, 1000, false, 2},
        {"cleared", 60, fix(5), 0x20, 0, true},
        {"destroyed while cleared", 60, 0, 0x20, 1000, true},
        {"three arms gone", 60, fix(5), 0, 0, false, 0, 7},
        {"all arms gone, flagged off screen by its script", 60, fix(5), 0, 0, false, 0, 15, 0x08},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        pool_all_free(hm);
        put_player(hm, 0, PlayerRec{}.lives(2).score(0));
        core(4, k.x, 90, k.hp);
        hm.put8(CORE + 7, k.flags);
        hm.put8(CORE + 34, k.lost);
        hm.put32(CORE + 84, arm_at(0));
        for (uint32_t i = 0; i < 4; i++) arm(i, 0);
        hm.put8(RAM_GAME_FLAGS, k.clear);
        if (k.full_groups >= 1) fill_group(3);
        if (k.full_groups >= 2) fill_fresh(4);
        // The free record still holds an earlier object's drift: only its two words are cleared.
        const uint32_t free_rec = obj_addr(k.full_groups ? 4 : 3, 0);
        for (uint32_t off = 86; off < 100; off++) hm.put8(free_rec + off, uint8_t(0x30 + off));
        native_regs_t entry;
        const RowResult r = run_fn(CORE_ROW, CORE, &entry);
        ASSERT_TRUE(r.done());
        const bool stays = k.lost != 15 && k.hp > 0 && k.clear == 0;
        EXPECT_EQ(obj(CORE).handler(), stays ? CORE_ROW : OBJ_DYING1);
        EXPECT_EQ(obj(CORE).timer_byte(), stays ? 4 : 0);
        EXPECT_EQ(score(0), k.points);
        const std::vector<uint32_t> blasts = live(k.full_groups ? 4 : 3, EXPL_STATE_EXPLOSION_SCROLLED);
        ASSERT_EQ(blasts.size(), k.blast ? 1u : 0u);
        if (k.full_groups == 2) {
            EXPECT_EQ(r.regs.d[0], 0xFFFFFFFFu) << "the refused spawn's result";
            EXPECT_EQ(r.regs.a[1], entry.a[1]) << "A1 names an explosion only when there is one";
        }
        if (k.blast) {
            EXPECT_EQ(r.regs.d[0], blasts[0]);
            EXPECT_EQ(r.regs.a[1], blasts[0]);
            EXPECT_EQ(blasts[0], free_rec);
            EXPECT_EQ(obj(blasts[0]).x(), fix(k.x + 16));
            EXPECT_EQ(obj(blasts[0]).y(), fix(106));
            for (uint32_t off = 86; off < 100; off++) {
                const bool cleared = off == 88 || off == 89 || off == 96 || off == 97;
                EXPECT_EQ(hm.ram8(free_rec + off), cleared ? 0 : uint8_t(0x30 + off)) << off;
            }
        }
    }
}

TEST_F(ExtendingArms, TheVortexTakesTheCoreForTheScoringPlayer) {
    // The vortex comes before the hit points: a destroyed core in it pays
    // the scoring player, not its destroyer. With the clear flag up too the
    // capture ends the core at once, after giving it its base colour.
    const struct {
        int32_t hp;
        bool cleared;
    } cases[] = {{fix(5), false}, {0, false}, {fix(5), true}};
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << k.hp << (k.cleared ? " cleared" : ""));
        core(4, 100, 100, k.hp);
        hm.put8(CORE + 29, 0x70);  // a flash colour
        hm.put8(RAM_BOMB_STATE, 0x02);
        hm.put8(RAM_GAME_FLAGS, k.cleared ? 0x20 : 0);
        hm.put32(RAM_SCORING_PLAYER, PLAYER_RECS[1]);
        put_player(hm, 0, PlayerRec{}.lives(2).score(0));
        put_player(hm, 1, PlayerRec{}.lives(2).score(1));
        // Already inside the vortex's radius: the pull ends it at its sprite's
        // centre, which the zoom beside the colour byte places.
        hm.put16(RAM_VORTEX_RADIUS, 0x7FFF);
        hm.put16(CORE + 30, 0x0000);
        const RowResult r = run_fn(CORE_ROW, CORE);
        hm.put8(RAM_GAME_FLAGS, 0);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(score(1), 1001u);
        EXPECT_EQ(score(0), 0u);
        EXPECT_EQ(r.regs.d[0], 1000u);
        EXPECT_EQ(r.regs.a[1], PLAYER_RECS[1]);
        EXPECT_EQ(obj(CORE).timer_byte(), 0);
        EXPECT_EQ(obj(CORE).colour(), 0x21);
        EXPECT_EQ(obj(CORE).handler(), k.cleared ? OBJ_DYING1 : COLL_STATE_VORTEX_END);
        const int at = k.cleared ? 100 : 108;  // a one-tile frame at full size: 8 to its centre
        EXPECT_EQ(obj(CORE).pixel_x(), at);
        EXPECT_EQ(obj(CORE).pixel_y(), at);
    }
}

TEST_F(ExtendingArms, AWaitingArmShootsOutWhenTheCoreHasOpened) {
    put_sound_commands(hm, {SOUND_LAUNCH});
    core(3, 100, 60);
    hm.put32(CORE + 58, fix(250));  // the anchor is where the core was drawn, not where it stands
    hm.put32(CORE + 62, fix(10));
    arm(0, 1);
    RowResult r = run_fn(ARM_ROW, arm_at(0));
    ASSERT_TRUE(r.done());
    EXPECT_EQ(obj(arm_at(0)).timer_byte(), 1);
    EXPECT_EQ(obj(arm_at(0)).pixel_x(), 108) << "anchored 16 in from the core, drawn 8 up and left";
    EXPECT_EQ(obj(arm_at(0)).pixel_y(), 68);
    EXPECT_EQ(r.regs.a[4], CORE);
    EXPECT_EQ(r.regs.d[0] & 0xFFFF, 1u) << "its state";
    hm.put8(CORE + 6, 4);
    r = run_fn(ARM_ROW, arm_at(0));
    EXPECT_EQ(played(r), std::vector<uint8_t>{SOUND_LAUNCH});
    EXPECT_EQ(obj(arm_at(0)).timer_byte(), 2);
    // The sound of the other set while that is on.
    put_sound_commands(hm, {SOUND_LAUNCH + SOUND_ALT_SHIFT});
    arm(0, 1);
    hm.put8(RAM_SND_ALT, 1);
    r = run_fn(ARM_ROW, arm_at(0));
    hm.put8(RAM_SND_ALT, 0);
    EXPECT_EQ(played(r), std::vector<uint8_t>{SOUND_LAUNCH + SOUND_ALT_SHIFT});
}

TEST_F(ExtendingArms, AnExtendingArmLaysOutItsLengthAlongItsAngleAndSpawnsASegmentEveryFourthFrame) {
    core(4, 100, 100);
    arm(0, 2, 0, 0, 45);
    hm.put16(arm_at(0) + 68, 93);
    hm.put8(arm_at(0) + 35, 1);
    const RowResult r = run_fn(ARM_ROW, arm_at(0));
    ASSERT_TRUE(r.done());
    const GameObj a = obj(arm_at(0));
    EXPECT_EQ(hm.ram16(arm_at(0) + 68), 98);
    EXPECT_EQ(uint32_t(a.pos_x()), uint32_t(fix(116)) + dx_of(98, 45));
    EXPECT_EQ(uint32_t(a.pos_y()), uint32_t(fix(116)) + dy_of(98, 45));
    EXPECT_EQ(a.x(), a.pos_x() - fix(8));
    EXPECT_EQ(a.aux(), 4);
    EXPECT_EQ(live_in(9, EXTENDING_ARM_STATE_SEGMENT_START).size(), 1u);
    EXPECT_EQ(a.colour(), 0x40) << "hit: the flash's first frame";
    EXPECT_EQ(a.behaviour_timer(), 1);
    EXPECT_EQ(coll_list(hm, COLL_HAZARDS), std::vector<uint32_t>{arm_at(0)});
    EXPECT_EQ(coll_list(hm, COLL_TARGETS), std::vector<uint32_t>{arm_at(0)});
    EXPECT_EQ(a.timer_byte(), 2);
    const uint16_t tip_x = uint16_t(uint32_t(a.pos_x()) >> 16), tip_y = uint16_t(uint32_t(a.pos_y()) >> 16);
    EXPECT_EQ(r.regs.d[1], ((tip_y >> 3) & 63) * 640u);
    EXPECT_EQ(r.regs.d[0], (((tip_y >> 3) & 63) * 640u + ((tip_x >> 3) & 1023)) & 0xFFFFFF00u);

    // The same length extended but not yet lengthened: state 3 keeps 98.
    arm(0, 3, 0, 0, 45);
    hm.put16(arm_at(0) + 68, 98);
    hm.put8(arm_at(0) + 35, 3);
    const RowResult r3 = run_fn(ARM_ROW, arm_at(0));
    EXPECT_EQ(hm.ram16(arm_at(0) + 68), 98);
    EXPECT_EQ(r3.regs.d[0], (dx_of(98, 45) & 0xFFFF0000u) | 0);
    EXPECT_EQ(r3.regs.d[1], dy_of(98, 45));
    EXPECT_TRUE(live_in(9, EXTENDING_ARM_STATE_SEGMENT_START).size() == 1u) << "no segment while the countdown runs";
    // A countdown found at 0 wraps to 255 frames before the next segment.
    hm.put8(arm_at(0) + 35, 0);
    ASSERT_TRUE(run_fn(ARM_ROW, arm_at(0)).done());
    EXPECT_EQ(obj(arm_at(0)).aux(), 255);
    EXPECT_EQ(live_in(9, EXTENDING_ARM_STATE_SEGMENT_START).size(), 1u);

    // With group 9 full the segment goes to group 10.
    pool_all_free(hm);
    fill_group(9);
    core(4, 100, 100);
    arm(0, 3, 0, 0, 45);
    hm.put8(arm_at(0) + 35, 1);
    ASSERT_TRUE(run_fn(ARM_ROW, arm_at(0)).done());
    EXPECT_EQ(live(10, EXTENDING_ARM_STATE_SEGMENT_START).size(), 1u);
}

TEST_F(ExtendingArms, AnArmStopsOnTerrainOrAtTheBandEdgeWithTheLookupsRegisters) {
    put_sound_commands(hm, {SOUND_AIM, SOUND_AIM + SOUND_ALT_SHIFT});
    struct Case {
        const char* what;
        bool terrain_on, terrain_hit;
        uint16_t length;
        bool stops;
        bool alt = false;  // the alternative sound set on
    };
    // Angle 270 points down the screen: the tip is at y 116 + length.
    struct Case2 : Case {
        uint16_t deg;
    };
    const Case2 cases[] = {
        {{"open ground", true, false, 50, false}, 270},
        {{"terrain at the tip", true, true, 50, true}, 270},
        {{"terrain at the tip, the other sounds", true, true, 50, true, true}, 270},
        {{"terrain tests off inside the band", false, false, 50, false}, 270},
        {{"terrain tests off, slanting", false, false, 73, false}, 317},
        {{"past y 240", false, false, 125, true}, 270},
        {{"at y 240", true, false, 124, false}, 270},
        {{"at y -8", true, false, 124, false}, 90},
        {{"above y -8", true, false, 125, true}, 90},
    };
    for (const Case2& k : cases) {
        SCOPED_TRACE(k.what);
        clear_terrain(hm);
        core(4, 100, 100);
        arm(0, 2, 0, 0, k.deg);
        hm.put16(arm_at(0) + 68, uint16_t(k.length - 5));
        hm.put8(arm_at(0) + 35, 9);
        hm.put8(COLL_TERRAIN_OFF, k.terrain_on ? 0 : 1);
        hm.put8(RAM_SND_ALT, k.alt ? 1 : 0);
        const uint32_t dy = dy_of(k.length, k.deg);
        const uint16_t tip_x = uint16_t((uint32_t(fix(116)) + dx_of(k.length, k.deg)) >> 16);
        const uint16_t tip_y = uint16_t((uint32_t(fix(116)) + dy) >> 16);
        if (k.terrain_hit) put_terrain(hm, int16_t(tip_x), int16_t(tip_y));
        const RowResult r = run_fn(ARM_ROW, arm_at(0));
        ASSERT_TRUE(r.done());
        EXPECT_EQ(obj(arm_at(0)).timer_byte(), k.stops ? 3 : 2);
        EXPECT_EQ(played(r), k.stops ? std::vector<uint8_t>{uint8_t(k.alt ? 43 + 83 : 43)} : std::vector<uint8_t>{});
        if (!k.terrain_on) {
            EXPECT_EQ(r.regs.d[0], (dx_of(k.length, k.deg) & 0xFFFF0000u) | (tip_x & 0xFF00u));
            EXPECT_EQ(r.regs.d[1], (dy & 0xFFFF0000u) | tip_y);
        } else {
            EXPECT_EQ(r.regs.d[0] & 0xFF, k.terrain_hit ? 0xFFu : 0u);
        }
    }
}

TEST_F(ExtendingArms, AnExtendedArmLeavesWhenItOrTheCoreIsPastTheLeftEdge) {
    struct Case {
        uint32_t index;
        int16_t arm_x, core_x;
        bool leaves;
    };
    const Case cases[] = {{0, -17, 100, true},  {0, -16, -40, false},  {3, -17, 100, true}, {3, -16, -40, false},
                          {1, -100, -33, true}, {1, -100, -32, false}, {2, 100, -33, true}, {2, -100, -32, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.index << " " << k.arm_x << " " << k.core_x);
        core(4, k.core_x, 100);
        arm(k.index, 3, k.arm_x, 50);
        hm.put8(arm_at(k.index) + 35, 9);
        const RowResult r = run_fn(ARM_ROW, arm_at(k.index));
        ASSERT_TRUE(r.done());
        EXPECT_EQ(obj(arm_at(k.index)).timer_byte(), k.leaves ? 0 : 3);
        EXPECT_EQ(hm.ram8(CORE + 34), k.leaves ? 1u << k.index : 0u);
        EXPECT_EQ(r.regs.d[0] & 0xFFFF, k.index);
    }
}

TEST_F(ExtendingArms, ADestroyedArmPaysItsDestroyerAndExplodesFromItsTipToTheCore) {
    put_sound_commands(hm, {SOUND_BREAK_UP});
    put_player(hm, 0, PlayerRec{}.lives(2).score(0));
    core(4, 100, 100);
    hm.put8(CORE + 34, 0x01);
    arm(2, 3, 168, 70, 0, 0);
    RowResult r = run_fn(ARM_ROW, arm_at(2));
    ASSERT_TRUE(r.done());
    EXPECT_EQ(score(0), 1000u);
    EXPECT_EQ(hm.ram8(CORE + 34), 0x05);
    EXPECT_EQ(obj(arm_at(2)).timer_byte(), 0);
    EXPECT_EQ(played(r), std::vector<uint8_t>{SOUND_BREAK_UP});
    const std::vector<uint32_t> blasts = live_in(3, IMPACT_BURST_PLACED);
    ASSERT_EQ(blasts.size(), 3u) << "at 60, 44 and 28 right of the core's centre";
    EXPECT_EQ(obj(blasts[0]).pixel_x(), 168);
    EXPECT_EQ(obj(blasts[2]).pixel_x(), 136);
    EXPECT_EQ(obj(blasts[2]).pixel_y(), 70);
    EXPECT_EQ(hm.ram32(arm_at(2) + 88), 16u * uint32_t(dir_entry(1, 0)));
    EXPECT_EQ(r.regs.a[1], blasts[2]);
    EXPECT_EQ(r.regs.d[0] & 0xFFFF, 12u);

    // It stays an inert object with its bit set until the core ends.
    r = run_fn(ARM_ROW, arm_at(2));
    EXPECT_TRUE(r.done());
    EXPECT_TRUE(r.ram.empty());

    // Hit by player 2's shot, below 0 hit points: the shot's player is paid.
    // The chain runs back to the core's drawn x, not its y or where it stands.
    pool_all_free(hm);
    put_player(hm, 0, PlayerRec{}.lives(2).score(0));
    put_player(hm, 1, PlayerRec{}.lives(2).score(0));
    const uint32_t shot = obj_addr(1, 0);
    hm.put32(shot + 8, PLAYER_RECS[1]);
    core(4, 100, 40);
    hm.put32(CORE + 58, fix(20));
    arm(2, 3, 168, 70, 0, -0x8000);
    hm.put8(arm_at(2) + 53, 1);
    hm.put32(arm_at(2) + 54, shot);
    ASSERT_TRUE(run_fn(ARM_ROW, arm_at(2)).done());
    EXPECT_EQ(score(1), 1000u);
    EXPECT_EQ(score(0), 0u);
    EXPECT_EQ(live_in(3, IMPACT_BURST_PLACED).size(), 3u);

    // With only one explosion record free the chain stops after one.
    pool_all_free(hm);
    fill_group(3, 1);
    fill_group(4, 0);
    core(4, 100, 100);
    arm(2, 3, 168, 70, 0, 0);
    r = run_fn(ARM_ROW, arm_at(2));
    ASSERT_TRUE(r.done());
    EXPECT_EQ(obj(arm_at(2)).x(), fix(152)) << "one step back, then no record was free";
    EXPECT_EQ(r.regs.d[0], 0xFFFFFFFFu) << "the refused spawn's result";
    EXPECT_EQ(r.regs.a[1], obj_addr(3, 0)) << "the one explosion";

    // With group 3 full the chain goes on in group 4; the sound of the other
    // set while that is on.
    pool_all_free(hm);
    fill_group(3);
    put_sound_commands(hm, {SOUND_BREAK_UP + SOUND_ALT_SHIFT});
    hm.put8(RAM_SND_ALT, 1);
    core(4, 100, 100);
    arm(2, 3, 168, 70, 0, 0);
    r = run_fn(ARM_ROW, arm_at(2));
    hm.put8(RAM_SND_ALT, 0);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(live(4, IMPACT_BURST_PLACED).size(), 3u);
    EXPECT_EQ(played(r), std::vector<uint8_t>{SOUND_BREAK_UP + SOUND_ALT_SHIFT});

    // An arm pointing away from the core would explode without end: at the
    // 64th explosion the frame declines, before the sound.
    pool_all_free(hm);
    core(4, 100, 100);
    arm(2, 3, 168, 70, 180, 0);
    r = run_fn(ARM_ROW, arm_at(2));
    EXPECT_TRUE(declined_clean(r));
    EXPECT_TRUE(r.sound_msgs.empty());
}

TEST_F(ExtendingArms, WhenTheCoreHasEndedTheArmEndsTooAndAnOutArmExplodes) {
    // A destroyed arm, kept at state 0, ends with the core too.
    for (const uint8_t state : {uint8_t(0), uint8_t(1), uint8_t(2), uint8_t(3)}) {
        SCOPED_TRACE(int(state));
        pool_all_free(hm);
        core(0, 100, 100);
        arm(0, state, 140, 70, 10);
        const RowResult r = run_fn(ARM_ROW, arm_at(0));
        ASSERT_TRUE(r.done());
        EXPECT_EQ(obj(arm_at(0)).handler(), OBJ_DYING1);
        EXPECT_EQ(obj(arm_at(0)).timer_byte(), 0);
        // Steps of 15.76 back from x 140: at 140 and 124, then within 12 of the core's 108.
        EXPECT_EQ(live_in(3, IMPACT_BURST_PLACED).size(), state < 2 ? 0u : 2u);
        if (state < 2) {
            EXPECT_EQ(r.regs.d[0] & 0xFF, state);
        } else {
            const uint32_t step_y = 16u * uint32_t(dir_entry(1, uint16_t(10 + DIR_Y_OFFSET)));
            EXPECT_EQ(hm.ram32(arm_at(0) + 88), 16u * uint32_t(dir_entry(1, 10)));
            EXPECT_EQ(hm.ram32(arm_at(0) + 96), step_y);
            EXPECT_EQ(r.regs.d[1], step_y);
            // Each step goes back along the slanted arm in y as in x.
            const std::vector<uint32_t> blasts = live_in(3, IMPACT_BURST_PLACED);
            ASSERT_EQ(blasts.size(), 2u);
            EXPECT_EQ(uint32_t(obj(blasts[0]).y()), uint32_t(fix(70)));
            EXPECT_EQ(uint32_t(obj(blasts[1]).y()), uint32_t(fix(70)) - step_y);
            EXPECT_EQ(uint32_t(obj(arm_at(0)).y()), uint32_t(fix(70)) - 2 * step_y);
        }
    }
    core(4);
    arm(0, 4);
    EXPECT_TRUE(declined_clean(run_fn(ARM_ROW, arm_at(0))));
    // An out arm pointing away from the ended core would explode without end.
    pool_all_free(hm);
    core(0, 100, 100);
    arm(0, 3, 140, 70, 180);
    EXPECT_TRUE(declined_clean(run_fn(ARM_ROW, arm_at(0))));
}

TEST_F(ExtendingArms, SegmentsStartAtTheArmTravelToTheCoreAndCarryTheirDamageToTheArm) {
    hm.put32(RAM_SCROLL_VEL, 0x00010000);
    hm.put32(RAM_SCROLL_VEL_Y, 0x00008000);
    core(4, 100, 100);
    arm(0, 3, 160, 40, 30, fix(2));
    const uint32_t seg = obj_addr(9, 0);
    put_obj(hm, 9, 0, GameObj{}.handler(EXTENDING_ARM_STATE_SEGMENT_START).parent(arm_at(0)).coll_flags(0x06));
    RowResult r = run_fn(EXTENDING_ARM_STATE_SEGMENT_START, seg);
    ASSERT_TRUE(r.done());
    GameObj s = obj(seg);
    EXPECT_EQ(s.hp(), fix(3));
    EXPECT_EQ(s.coll_flags(), 0x00);
    EXPECT_EQ(s.param(), CORE);
    EXPECT_EQ(s.x(), fix(159));
    EXPECT_EQ(s.y(), fix(40) - 0x8000);
    const uint32_t vx = 50 * uint32_t(motion_step_entry(30)), vy = 50 * uint32_t(motion_step_entry(30 + DIR_Y_OFFSET));
    EXPECT_EQ(hm.ram32(seg + 80), vx);
    EXPECT_EQ(hm.ram32(seg + 84), vy);
    EXPECT_EQ(s.handler(), EXTENDING_ARM_STATE_SEGMENT);
    EXPECT_EQ(r.regs.d[0], 0x00008000u);
    EXPECT_EQ(r.regs.d[1], vy);
    EXPECT_EQ(r.regs.a[1], arm_at(0));

    // Hit points of 0 are no hit to pass on.
    hm.put32(seg + 36, 0);
    hm.put8(seg + 53, 1);
    r = run_fn(EXTENDING_ARM_STATE_SEGMENT, seg);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(obj(arm_at(0)).hit_by(), 2);
    EXPECT_EQ(obj(arm_at(0)).hp(), fix(2));
    EXPECT_EQ(obj(seg).hit_by(), 1);
    hm.put32(seg + 20, uint32_t(fix(159)));
    hm.put32(seg + 24, uint32_t(fix(40) - 0x8000));
    put_coll_list(hm, COLL_HAZARDS, {});
    put_coll_list(hm, COLL_TARGETS, {});

    // A hit on the segment reaches the arm in the same frame, fractions and all.
    hm.put32(arm_at(0) + 36, uint32_t(fix(5) + 0x4000));
    hm.put32(seg + 36, uint32_t(fix(-2) - 0x1000));
    hm.put8(seg + 53, 1);
    hm.put32(seg + 54, 0x41C000);
    r = run_fn(EXTENDING_ARM_STATE_SEGMENT, seg);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(obj(arm_at(0)).hp(), fix(3) + 0x3000);
    EXPECT_EQ(obj(arm_at(0)).hit_by(), 1);
    EXPECT_EQ(obj(arm_at(0)).hit_partner(), 0x41C000u);
    s = obj(seg);
    EXPECT_EQ(s.hp(), 0);
    EXPECT_EQ(s.hit_by(), 0);
    EXPECT_EQ(uint32_t(s.x()), uint32_t(fix(159)) - (vx + 0x10000));
    EXPECT_EQ(coll_list(hm, COLL_HAZARDS), std::vector<uint32_t>{seg});
    EXPECT_EQ(coll_list(hm, COLL_TARGETS), std::vector<uint32_t>{seg}) << "shootable as well";
    EXPECT_EQ(r.regs.a[1], hm.ram32(COLL_HAZARDS.end_ptr));
    EXPECT_EQ(r.regs.a[4], arm_at(0));

    // Within 12 of the core's centre (x 108), as drawn, it ends, coming from
    // the right or from the left; so does every segment of a gone arm.
    hm.put32(CORE + 58, fix(40));
    hm.put32(RAM_SCROLL_VEL, 0);
    for (const int side : {1, -1}) {
        SCOPED_TRACE(side);
        hm.put32(seg, EXTENDING_ARM_STATE_SEGMENT);
        hm.put16(seg + 20, uint16_t(100 + 8 + 14 * side));
        hm.put32(seg + 80, uint32_t(side * 0x10000));
        r = run_fn(EXTENDING_ARM_STATE_SEGMENT, seg);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(obj(seg).pixel_x(), 108 + 13 * side);
        EXPECT_EQ(obj(seg).handler(), EXTENDING_ARM_STATE_SEGMENT);
        EXPECT_EQ(r.regs.d[0], ((vy + 0x8000) & 0xFFFF0000u) | 13) << "the y step's high word over the distance";
        r = run_fn(EXTENDING_ARM_STATE_SEGMENT, seg);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(obj(seg).handler(), OBJ_DYING1);
        EXPECT_EQ(r.regs.a[1], CORE) << "the core it reached";
        EXPECT_EQ(r.regs.d[0] & 0xFFFF, 12u);
    }
    put_obj(hm, 9, 0, GameObj{}.handler(EXTENDING_ARM_STATE_SEGMENT).parent(arm_at(0)).param(CORE));
    hm.put8(arm_at(0) + 6, 0);
    ASSERT_TRUE(run_fn(EXTENDING_ARM_STATE_SEGMENT, seg).done());
    EXPECT_EQ(obj(seg).handler(), OBJ_DYING1);
}

}  // namespace
