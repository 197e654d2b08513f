// Gun pods and their effects, the hatch carrier with its children, the triple
// gunner, the droppers with their drawers and the diver, each called through
// its row on fabricated records, frame tables and lists.
#include <vector>

#include "game/core/collision.h"
#include "game/core/obj_common.h"
#include "game/core/obj_pool.h"
#include "game/core/obj_shared.h"
#include "game/core/ram.h"
#include "game/core/sounds.h"
#include "game/enemies/stage_enemies_1/enemy_common.h"
#include "game/enemies/stage_enemies_2/obj_0E8516.h"
#include "game/enemies/stage_enemies_2/obj_0E8DFE.h"
#include "game/enemies/stage_enemies_2/obj_0E96C8.h"
#include "game/enemies/stage_enemies_2/obj_0E9DE0.h"
#include "game/objects/obj_0D901A.h"
#include "game/objects/obj_0DC076.h"
#include "tests/game/enemies/ground_fixture.h"
#include "tests/game/enemies/hit_flash_check.h"
#include "tests/game/enemies/mounted_fixture.h"
#include "tests/game/objects/effect_fixture.h"
#include "tests/support/game_kit.h"
#include "tests/support/game_records.h"
#include "tests/support/rom_tables.h"

namespace {

using namespace tq_test;

// Rows.
constexpr uint32_t POD = 0x0E8516;
constexpr uint32_t MUZZLE_MAIN = 0x0E8C36;
constexpr uint32_t FLASH_MAIN = 0x0E8D12, EFFECT_MAIN = 0x0E8B72;
constexpr uint32_t CARRIER = 0x0E8DFE, DRAWER_START = 0x0E940A;
constexpr uint32_t WEAK_START = 0x0E949E;
constexpr uint32_t GUNNER = 0x0E96C8;
constexpr uint32_t DROPPER = 0x0E9DE0, DROPPER_DRAWER_START = 0x0EA28C;
constexpr uint32_t DIVER = 0x0EA8EE;
// ROM.
constexpr uint32_t DROPPER_LISTS = 0x0EA134, DRAWER_LISTS = 0x0EA2FA;
constexpr uint32_t DROPPER_ATTACK = 0x0EA0B0, SCALED_ATTACK = 0x0EA7B2;
constexpr uint32_t TILE = 0x0E0000;
// Objects and states.
constexpr uint32_t ME = obj_addr(5, 0), CHILD = obj_addr(5, 1), GRANDCHILD = obj_addr(5, 2);

uint32_t shot_slot(uint32_t n) { return obj_addr(9, n); }

// Frame record i of the pod's cycle, its list and its offset pair, each
// telling its index apart; odd frames have a fire point.
uint32_t pod_frame_rec(uint32_t i) { return 0x0E7000 + 16 * i; }
uint32_t pod_list(uint32_t i) { return 0x0E7400 + 0x40 * i; }
int16_t pod_dx(uint32_t i) { return int16_t(3 + i); }
int16_t pod_dy(uint32_t i) { return int16_t(20 - 2 * int(i)); }
// {2, 4}; low in ROM so its upper word is 0 and only the whole address tells it from none.
constexpr uint32_t FIRE_POINT = 0x007F00;

class PodFamilies : public GameTest {
protected:
    PodFamilies() {
        pool_all_free(hm);
        rom_motion_steps(hm);
        rom_work_blocks(hm);
        rom_item_colours(hm);
        rom_depth_scale(hm);
        put_tile_frame(hm, TILE, 0x0101);
        put_sound_commands(hm, {SOUND_FLASH});
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        put_coll_list(hm, COLL_TARGETS, {});
        put_coll_list(hm, COLL_HAZARDS, {});
        put_player(hm, 0, PlayerRec{}.lives(2).pixel_x(40).pixel_y(150).score(0));
        put_player(hm, 1, PlayerRec{}.lives(-1).pixel_x(250).pixel_y(20).score(0));
        hm.put32(RAM_SCORING_PLAYER, PLAYER_RECS[1]);
        // Degree angles by quadrant alone: the aims here come out at the base
        // of the quadrant the player lies in.
        angle_bases(10, 100, 200, 300);
        hm.poke_rom16(FIRE_POINT, 2);
        hm.poke_rom16(FIRE_POINT + 2, 4);
    }
    void angle_bases(uint16_t q0, uint16_t q1, uint16_t q2, uint16_t q3) { put_degree_bases(hm, q0, q1, q2, q3); }
    // An aim record reaching the whole screen in every direction, firing
    // whenever it finds a player (fire value `reload`).
    void aim_rec(uint32_t rec, uint8_t reload, uint16_t hp = 2) {
        hm.poke_rom16(rec + MOVER_AIM_MIN, 0);
        hm.poke_rom16(rec + MOVER_AIM_MAX, 400);
        hm.poke_rom16(rec + MOVER_ARC_LOW, 0);
        hm.poke_rom16(rec + MOVER_ARC_HIGH, 359);
        hm.poke_rom16(rec + MOVER_FIRE_BIAS, 0x7000);
        hm.poke_rom16(rec + MOVER_FIRE_DELAY, reload);
        hm.poke_rom16(rec + MOVER_HP, hp);
        hm.poke_rom32(rec + MOVER_BOX_X, 0xFFF8000A);
        hm.poke_rom32(rec + MOVER_BOX_Y, 0xFFF4000C);
    }
    // One behaviour entry, held after it until the next entry is written.
    void entry(uint32_t at, uint16_t frames, uint32_t data, uint32_t frame = TILE) {
        put_behaviour(hm, at, {{int16_t(frames), 0, frame, data}});
    }
    void hold(uint32_t at) { put_behaviour(hm, at, {}); }
    GameObj obj(uint32_t a) const { return GameObj::at(hm, a); }
    uint16_t word(uint32_t a) const { return hm.ram16(a); }
    uint32_t score(int n) const { return PlayerRec::at(hm, PLAYER_RECS[n]).score(); }
    RowResult call(uint32_t row, uint32_t o) { return call_obj_row(row, o); }
    void fill_shot_groups(uint32_t leave_free) {
        for (uint32_t g = 9; g <= 10; g++)
            for (uint32_t s = 0; s < 32; s++) {
            hm.put32(obj_addr(g, s), 0);  // no handler left over from an earlier case
            obj_set_free(hm, g, s, g == 9 && s < leave_free);
        }
    }
    void flashes(uint32_t row, uint32_t group, uint32_t slot, const GameObj& o) {
        expect_hit_flash(hm, [this](uint32_t r, uint32_t a) { return call(r, a); }, row, group, slot, o);
    }
    // A frame with both scroll words set (x 1.5, y 3.0), from the record at
    // (100, 60): the world position it is left at. Objects that follow only
    // the y scroll keep their x.
    void expect_scrolled(uint32_t row, const GameObj& o, bool both_axes) {
        SCOPED_TRACE(hex(row));
        hm.put32(RAM_SCROLL_VEL, 0x00018000);
        hm.put32(RAM_SCROLL_VEL_Y, 0x00030000);
        put_obj(hm, 5, 0, GameObj(o).pos_x(fix(100)).pos_y(fix(60)).x(fix(100)).y(fix(60)));
        ASSERT_TRUE(call(row, ME).done());
        hm.put32(RAM_SCROLL_VEL, 0);
        hm.put32(RAM_SCROLL_VEL_Y, 0);
        EXPECT_EQ(obj(ME).handler(), row);
        EXPECT_EQ(obj(ME).pos_x(), both_axes ? fix(100) - 0x18000 : fix(100));
        EXPECT_EQ(obj(ME).pos_y(), fix(60) - 0x30000);
        EXPECT_EQ(obj(ME).x(), obj(ME).pos_x());
        if (row != DROPPER && row != DROPPER_SCALED_MAIN) {  // (those sink by their speed)
            EXPECT_EQ(obj(ME).y(), obj(ME).pos_y());
        }
    }
    // Off the screen with its check armed: it ends there, with nothing spawned.
    void expect_leaves(uint32_t row, const GameObj& o) {
        SCOPED_TRACE(hex(row));
        pool_all_free(hm);
        put_obj(hm, 5, 0, GameObj(o).flags(OBJ_OFFSCREEN_CHECK).pos_x(fix(400)).pos_y(fix(300)));
        ASSERT_TRUE(call(row, ME).done());
        EXPECT_EQ(obj(ME).handler(), OBJ_DYING1);
        for (const uint32_t g : {3u, 4u, 9u, 10u}) EXPECT_TRUE(handlers_in_group(g).empty()) << g;
    }
    std::vector<uint32_t> handlers_in_group(uint32_t g) const {
        std::vector<uint32_t> out;
        for (uint32_t s = 0; s < 32; s++)
            if (!obj_is_free(hm, g, s)) out.push_back(obj(obj_addr(g, s)).handler());
        return out;
    }
};

// ---- gun pod ------------------------------------------------------------------------

class GunPod : public PodFamilies {
protected:
    GunPod() {
        for (uint32_t i = 0; i < 16; i++) {
            hm.poke_rom32(GUN_POD_FRAMES + 4 * i, pod_frame_rec(i));
            hm.poke_rom16(pod_frame_rec(i), uint16_t(i));
            hm.poke_rom32(pod_frame_rec(i) + 2, TILE);
            hm.poke_rom32(pod_frame_rec(i) + 6, (i & 1) ? FIRE_POINT : 0);
            hm.poke_rom16(GUN_POD_FRAME_OFFSETS + 4 * i, uint16_t(pod_dx(i)));
            hm.poke_rom16(GUN_POD_FRAME_OFFSETS + 4 * i + 2, uint16_t(pod_dy(i)));
            hm.poke_rom32(GUN_POD_FIRING_LISTS + 4 * i, pod_list(i));
        }
        aim_rec(GUN_POD_AIM_REC, 7);
        aim_rec(GUN_POD_SPREAD_AIM_REC, 9);
        hm.put16(RAM_RNG3_SEED, 0x1234);
    }
    // A pod in MAIN at pixel (120, 60) showing frame `index`.
    GameObj pod(uint8_t sub, uint8_t clock, uint8_t index) const {
        return GameObj{}
            .handler(POD)
            .timer(uint16_t(sub << 8))
            .counter(clock)
            .player_index(index)
            .pos_x(fix(120))
            .pos_y(fix(60))
            .x(fix(120))
            .y(fix(60))
            .hp(fix(2))
            .frame(TILE)
            .hit_by(2)  // rammed by player 1's ship
            .hit_partner(PLAYER_RECS[0])
            .base_colour(0x33)
            .colour(0x33);
    }
};

TEST_F(GunPod, FrameCycleAdvancesEveryFourFramesExceptWhileFiring) {
    put_player(hm, 0, PlayerRec{}.lives(-1).score(0));  // nobody to aim at
    struct Case {
        uint8_t sub, clock, cooldown;
        uint8_t want_clock, want_index, want_sub, want_cooldown;
        int want_flags = -1;  // -1: not looked at
        int16_t x = 120;
    };
    const Case cases[] = {
        {1, 3, 0, 4, 1, 1, 0},     // the fourth frame shows frame 1
        {1, 62, 0, 63, 15, 1, 0},  // the last of the cycle
        {1, 63, 0, 64, 0, 1, 0},   // back to the first
        {3, 255, 2, 0, 0, 3, 1},   // the clock wraps; cooling counts down
        {3, 8, 1, 9, 2, 1, 0},     // cooling ends in watching
        // Waiting on screen: armed and watching, its flags beside a non-zero byte.
        {0, 3, 0, 4, 1, 1, 0, OBJ_STEP_DONE | OBJ_OFFSCREEN_CHECK},
        {0, 3, 0, 4, 1, 0, 0, OBJ_WAIT_ONSCREEN, 336},  // right of the arming window: still waiting
    };
    for (const Case& k : cases) {
        GameObj o = pod(k.sub, k.clock, 9).aux(k.cooldown).pos_x(fix(k.x)).x(fix(k.x));
        if (k.want_flags >= 0) o.flags(OBJ_WAIT_ONSCREEN);
        put_obj(hm, 5, 0, o);
        ASSERT_TRUE(call(POD, ME).done());
        const GameObj p = obj(ME);
        EXPECT_EQ(p.counter(), k.want_clock) << int(k.clock);
        EXPECT_EQ(p.player_index(), k.want_index) << int(k.clock);
        EXPECT_EQ(p.flip(), k.want_index) << "frame record of the index";
        EXPECT_EQ(p.fire_point(), (k.want_index & 1) ? FIRE_POINT : 0u);
        EXPECT_EQ(p.timer_byte(), k.want_sub);
        EXPECT_EQ(p.aux(), k.want_cooldown);
        if (k.want_flags >= 0) { EXPECT_EQ(p.flags(), k.want_flags); }
    }
}

TEST_F(GunPod, WatchesFiresItsFrameListAndCools) {
    // Frame 5's list: two frames with heading 90 (the first is loaded as the
    // list starts, before any step), one with heading 0, one without, then the end.
    entry(pod_list(5), 2, 0x005A0000);
    entry(pod_list(5) + 12, 1, 0x00001234);
    entry(pod_list(5) + 24, 1, 0xFFFF0000);
    hold(pod_list(5) + 36);

    // Clock 19 -> 20: frame 5, which has a fire point; the aim finds player 1.
    put_obj(hm, 5, 0, pod(1, 19, 4));
    ASSERT_TRUE(call(POD, ME).done());
    GameObj p = obj(ME);
    EXPECT_EQ(p.timer_byte(), 2);
    EXPECT_EQ(p.aux(), 0) << "the aim's reload is taken";
    EXPECT_EQ(p.speed(), 200) << "player 1 lies down-left: quadrant 2";
    EXPECT_EQ(p.behaviour(), pod_list(5));
    const GameObj muzzle = obj(shot_slot(0));
    EXPECT_EQ(muzzle.handler(), GUN_POD_MUZZLE_EFFECT);
    EXPECT_EQ(muzzle.x(), fix(120 + pod_dx(5)));
    EXPECT_EQ(muzzle.y(), fix(60 + pod_dy(5)));

    // Firing: the frame does not advance; the list's headings leave as shots.
    const uint32_t before = handlers_in_group(9).size();
    ASSERT_TRUE(call(POD, ME).done());
    EXPECT_EQ(obj(ME).counter(), 20);
    ASSERT_EQ(handlers_in_group(9).size(), before + 1);
    const uint32_t shot = shot_slot(before);
    EXPECT_EQ(obj(shot).handler(), SHOT_STATE_LAUNCHED_SCROLLED);
    EXPECT_EQ(obj(shot).x(), fix(144));
    EXPECT_EQ(obj(shot).y(), fix(104));
    EXPECT_EQ(word(shot + 88), 90);
    EXPECT_EQ(word(shot + 16), 25);

    ASSERT_TRUE(call(POD, ME).done());
    ASSERT_EQ(handlers_in_group(9).size(), before + 2) << "heading 0 fires";
    EXPECT_EQ(word(shot_slot(before + 1) + 88), 0);
    ASSERT_TRUE(call(POD, ME).done());
    EXPECT_EQ(handlers_in_group(9).size(), before + 2) << "a negative heading fires nothing";
    ASSERT_TRUE(call(POD, ME).done());
    p = obj(ME);
    EXPECT_EQ(p.timer_byte(), 3) << "the list holds on its end";
    EXPECT_EQ(p.aux(), 10);
}

TEST_F(GunPod, FrameWithoutFirePointDoesNotAim) {
    put_obj(hm, 5, 0, pod(1, 15, 3).speed(77));  // clock 16: frame 4, no fire point
    ASSERT_TRUE(call(POD, ME).done());
    EXPECT_EQ(obj(ME).timer_byte(), 1);
    EXPECT_EQ(obj(ME).speed(), 77);
}

TEST_F(GunPod, DestructionSpreadFoldsAroundTheCircle) {
    struct Case {
        uint16_t aim;
        uint16_t want[3];
    };
    const Case cases[] = {{10, {10, 350, 30}}, {350, {350, 330, 10}}, {200, {200, 180, 220}}};
    for (const Case& k : cases) {
        pool_all_free(hm);
        put_coll_list(hm, COLL_HAZARDS, {});
        angle_bases(1, 2, k.aim, 3);
        put_player(hm, 0, PlayerRec{}.lives(2).pixel_x(40).pixel_y(150).score(0));
        for (uint32_t i = 0; i < 3; i++) hm.put16(shot_slot(i) + 16, 0xA5A5);  // left by an earlier shot
        put_obj(hm, 5, 0, pod(1, 0, 6).hp(0));
        const RowResult r = call(POD, ME);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(obj(ME).handler(), OBJ_DYING1);
        EXPECT_EQ(score(0), 300u);
        EXPECT_EQ(obj(ME).fire_point(), GUN_POD_FRAME_OFFSETS + 4 * 6) << "points at the frame's offset pair";
        for (uint32_t i = 0; i < 3; i++) {
            const GameObj s = obj(shot_slot(i));
            EXPECT_EQ(s.handler(), SHOT_STATE_LAUNCHED);
            EXPECT_EQ(word(shot_slot(i) + 88), k.want[i]) << k.aim << " shot " << i;
            EXPECT_EQ(word(shot_slot(i) + 16), 0);
            EXPECT_EQ(s.x(), fix(120 + pod_dx(6)));
            EXPECT_EQ(s.y(), fix(60 + pod_dy(6)));
        }
        EXPECT_EQ(obj(shot_slot(3)).handler(), GUN_POD_FLASH);
        EXPECT_EQ(obj(shot_slot(3)).x(), fix(120 + pod_dx(6)));
        EXPECT_EQ(obj(shot_slot(3)).y(), fix(60 + pod_dy(6)));
    }
}

TEST_F(GunPod, DestructionWithoutSpreadLeavesOnlyTheFlash) {
    struct Case {
        const char* what;
        bool clear_all;
        int16_t lives;
        uint32_t want_score;
    };
    const Case cases[] = {
        {"the aim finds nobody", false, -1, 300},
        {"cleared", true, 2, 0},
    };
    for (const Case& k : cases) {
        pool_all_free(hm);
        put_player(hm, 0, PlayerRec{}.lives(k.lives).pixel_x(40).pixel_y(150).score(0));
        hm.put8(RAM_GAME_FLAGS, k.clear_all ? GAME_FLAG_CLEAR_ALL : 0);
        put_obj(hm, 5, 0, pod(1, 0, 2).hp(k.clear_all ? fix(1) : 0).aux(5));
        ASSERT_TRUE(call(POD, ME).done()) << k.what;
        EXPECT_EQ(handlers_in_group(9), std::vector<uint32_t>{GUN_POD_FLASH}) << k.what;
        EXPECT_EQ(obj(ME).handler(), OBJ_DYING1);
        EXPECT_EQ(score(0), k.want_score) << k.what;
        EXPECT_EQ(obj(ME).aux(), k.clear_all ? 5 : 0) << "a clear-all skips the aim";
    }
}

TEST_F(GunPod, FailedSpreadShotEndsThePodWithoutItsFlash) {
    fill_shot_groups(2);
    put_obj(hm, 5, 0, pod(1, 0, 6).hp(0));
    ASSERT_TRUE(call(POD, ME).done());
    EXPECT_EQ(obj(ME).handler(), OBJ_DYING1);
    EXPECT_EQ(obj(shot_slot(0)).handler(), SHOT_STATE_LAUNCHED);
    EXPECT_EQ(obj(shot_slot(1)).handler(), SHOT_STATE_LAUNCHED);
    EXPECT_EQ(handlers_in_group(9).size(), 32u) << "nothing else was placed";
}

TEST_F(GunPod, FollowsTheScrollFlashesWhileHitAndLeavesTheScreen) {
    expect_scrolled(POD, pod(1, 15, 3), true);
    flashes(POD, 5, 0, pod(1, 15, 3).base_colour(0x2C));
    expect_leaves(POD, pod(1, 15, 3));
}

// Its shots, effects and flash go to group 10 once group 9 is full; with
// group 10 full as well the pod goes on as if each had left.
TEST_F(GunPod, SpawnsSpillIntoGroupTen) {
    entry(pod_list(5), 2, 0x005A0000);
    hold(pod_list(5) + 12);
    const auto fresh = [&] {
        pool_all_free(hm);
        fill_group(hm, 9);
    };
    // Aiming on frame 5: the muzzle effect.
    fresh();
    put_obj(hm, 5, 0, pod(1, 19, 4));
    ASSERT_TRUE(call(POD, ME).done());
    EXPECT_EQ(obj(obj_addr(10, 0)).handler(), GUN_POD_MUZZLE_EFFECT);
    EXPECT_EQ(obj(obj_addr(10, 0)).x(), fix(120 + pod_dx(5)));
    EXPECT_EQ(obj(obj_addr(10, 0)).y(), fix(60 + pod_dy(5)));
    // Firing: a shot of the list.
    fresh();
    put_obj(hm, 5, 0, pod(2, 20, 5).behaviour(pod_list(5)).behaviour_timer(2).fire_point(0x005A0000));
    ASSERT_TRUE(call(POD, ME).done());
    EXPECT_EQ(obj(obj_addr(10, 0)).handler(), SHOT_STATE_LAUNCHED_SCROLLED);
    EXPECT_EQ(obj(obj_addr(10, 0)).x(), fix(144));
    EXPECT_EQ(obj(obj_addr(10, 0)).y(), fix(104));
    EXPECT_EQ(word(obj_addr(10, 0) + 88), 90);
    // Destroyed: the spread and the flash.
    fresh();
    angle_bases(1, 2, 10, 3);
    put_obj(hm, 5, 0, pod(1, 0, 6).hp(0));
    ASSERT_TRUE(call(POD, ME).done());
    EXPECT_EQ(handlers_in_group(10), (std::vector<uint32_t>{SHOT_STATE_LAUNCHED, SHOT_STATE_LAUNCHED, SHOT_STATE_LAUNCHED, GUN_POD_FLASH}));
    for (uint32_t i = 0; i < 4; i++) {
        EXPECT_EQ(obj(obj_addr(10, i)).x(), fix(120 + pod_dx(6))) << i;
        EXPECT_EQ(obj(obj_addr(10, i)).y(), fix(60 + pod_dy(6))) << i;
    }
    EXPECT_EQ(word(obj_addr(10, 1) + 88), 350);

    const auto no_room = [&] {
        pool_all_free(hm);
        fill_group(hm, 9);
        fill_group(hm, 10);
        hm.put32(obj_addr(10, 0), 0);  // no handler left over from an earlier case
        put_player(hm, 0, PlayerRec{}.lives(2).pixel_x(40).pixel_y(150).score(0));
    };
    // The aim still starts the firing list without its muzzle effect.
    no_room();
    put_obj(hm, 5, 0, pod(1, 19, 4));
    ASSERT_TRUE(call(POD, ME).done());
    EXPECT_EQ(obj(ME).timer_byte(), 2);
    EXPECT_EQ(obj(ME).behaviour(), pod_list(5));
    // The list goes on without its shot, to its end and the cooling.
    no_room();
    put_obj(hm, 5, 0, pod(2, 20, 5).behaviour(pod_list(5)).behaviour_timer(2).fire_point(0x005A0000));
    ASSERT_TRUE(call(POD, ME).done());
    EXPECT_EQ(obj(ME).behaviour_timer(), 1);
    EXPECT_EQ(obj(ME).timer_byte(), 2);
    ASSERT_TRUE(call(POD, ME).done());
    EXPECT_EQ(obj(ME).timer_byte(), 3);
    EXPECT_EQ(obj(ME).aux(), 10);
    // Destroyed with the aim finding nobody: no flash, still its points.
    no_room();
    put_player(hm, 0, PlayerRec{}.lives(-1).score(0));
    put_obj(hm, 5, 0, pod(1, 0, 6).hp(0));
    ASSERT_TRUE(call(POD, ME).done());
    EXPECT_EQ(obj(ME).handler(), OBJ_DYING1);
    EXPECT_EQ(score(0), 300u);
    EXPECT_EQ(obj(obj_addr(10, 0)).handler(), 0u);
}

// A small effect leaves from the frame's offset point on a draw of exactly 0.
TEST_F(GunPod, ASmallEffectOnADrawOfZero) {
    for (const uint8_t draw : {0x00, 0x80, 0x01}) {
        SCOPED_TRACE(int(draw));
        pool_all_free(hm);
        hm.put16(RAM_RNG3_SEED, seed_drawing(draw));
        put_obj(hm, 5, 0, pod(3, 15, 3).aux(5));  // cooling: no other draw
        ASSERT_TRUE(call(POD, ME).done());
        if (draw != 0) {
            EXPECT_TRUE(handlers_in_group(9).empty());
            continue;
        }
        EXPECT_EQ(handlers_in_group(9), std::vector<uint32_t>{GUN_POD_SMALL_EFFECT});
        EXPECT_EQ(obj(shot_slot(0)).x(), fix(120 + pod_dx(4)));
        EXPECT_EQ(obj(shot_slot(0)).y(), fix(60 + pod_dy(4)));
    }
}

TEST_F(GunPod, SubStateAboveCoolingDeclinesUntouched) {
    put_obj(hm, 5, 0, pod(4, 3, 0));
    EXPECT_TRUE(declined_clean(call(POD, ME)));
}

// ---- pod effects ----------------------------------------------------------------------

TEST_F(PodFamilies, EffectStartsDriftDownAndContinueAsTheSharedEffect) {
    struct Case {
        uint32_t start, main, list;
        int16_t offset;
        bool sound;
    };
    const Case cases[] = {
        {GUN_POD_SMALL_EFFECT, EFFECT_MAIN, 0x0E8BA2, 8, false},
        {GUN_POD_MUZZLE_EFFECT, MUZZLE_MAIN, 0x0E8C66, 8, false},
        {GUN_POD_FLASH, FLASH_MAIN, 0x0E8D42, 16, true},
    };
    aim_rec(ROM_EFFECT_MOVER, 0, 1);
    // The heading-90 entries of both step tables.
    hm.poke_rom32(0x0D2ECC, 0x1234);
    hm.poke_rom32(0x0D3034, 0x15678);
    hm.put32(RAM_SCROLL_VEL, uint32_t(fix(1)));
    hm.put32(RAM_SCROLL_VEL_Y, uint32_t(fix(-2)));
    for (const Case& k : cases) {
        put_behaviour(hm, k.list, {{1, 0x0037, TILE, 0}});  // its attribute's low byte is the flip
        put_obj(hm, 9, 0, GameObj{}.handler(k.start).x(fix(100)).y(fix(50)));
        const uint32_t e = shot_slot(0);
        const RowResult r = call(k.start, e);
        ASSERT_TRUE(r.done());
        GameObj g = obj(e);
        EXPECT_EQ(g.handler(), k.main);
        EXPECT_EQ(g.x(), fix(100 - k.offset - 1));
        EXPECT_EQ(g.y(), fix(50 - k.offset + 2));
        EXPECT_EQ(g.behaviour(), k.list);
        EXPECT_EQ(g.flip(), 0x37) << "the list started after the record cleared the flip";
        EXPECT_EQ(g.hp(), fix(1)) << "the effect record's";
        EXPECT_EQ(g.box_left(), -8);
        const int32_t vx = 10 * 0x1234, vy = 10 * 0x15678;
        EXPECT_EQ(int32_t(hm.ram32(e + 80)), vx);
        EXPECT_EQ(int32_t(hm.ram32(e + 84)), vy);
        EXPECT_EQ(played(r), k.sound ? std::vector<uint8_t>{SOUND_FLASH} : std::vector<uint8_t>{});

        // Its MAIN moves by the velocity against the scroll, and ends with the list.
        ASSERT_TRUE(call(k.main, e).done());
        g = obj(e);
        EXPECT_EQ(g.x(), int32_t(fix(100 - k.offset - 2) + vx));
        EXPECT_EQ(g.y(), int32_t(fix(50 - k.offset + 4) + vy));
        EXPECT_EQ(g.handler(), OBJ_DYING1);
    }
}

// ---- hatch carrier --------------------------------------------------------------------

class HatchCarrier : public PodFamilies {
protected:
    HatchCarrier() {
        aim_rec(HATCH_MOVER, 6, 4);
        entry(0x0E9316, 5, 0);
        entry(0x0E946E, 5, 0);
    }
    // The carrier at (120, 60), its drawer and the weak point, as the
    // dispatcher leaves them chained.
    void group(uint8_t sub, int32_t weak_hp = fix(1)) {
        put_obj(hm, 5, 0,
                GameObj{}.handler(CARRIER).timer(uint16_t(sub << 8)).pos_x(fix(120)).pos_y(fix(60)).x(fix(120))
                    .y(fix(60)).hp(fix(3)).frame(TILE).fire_point(FIRE_POINT).move_op(0).counter(0).player_index(0)
                    .aux(0).hit_by(0).behaviour(0x0E9316).behaviour_timer(5));
        put_obj(hm, 5, 1, GameObj{}.handler(HATCH_DRAWER_MAIN).parent(ME).frame(TILE).behaviour(0x0E946E).behaviour_timer(5));
        put_obj(hm, 5, 2,
                GameObj{}.handler(HATCH_WEAK_POINT_MAIN).parent(CHILD).hp(weak_hp).hit_by(2).hit_partner(PLAYER_RECS[0]));
    }
    uint32_t sprites_drawn() const { return (hm.ram32(RAM_SPRITE_PTR) - SPRITE_FIRST) / SPRITE_ENTRY_SIZE; }
};

TEST_F(HatchCarrier, WeakPointDestroyedMakesTheCarrierFireItsRingAndExplode) {
    group(4, 0);
    ASSERT_TRUE(call(HATCH_WEAK_POINT_MAIN, GRANDCHILD).done());
    EXPECT_EQ(obj(ME).timer_byte(), 5);
    EXPECT_EQ(obj(GRANDCHILD).handler(), OBJ_DYING1);
    EXPECT_EQ(score(0), 400u);

    ASSERT_TRUE(call(CARRIER, ME).done());
    // Player 1 lies down-left of the fire point: the aim says 200.
    const uint16_t want[8] = {200, 155, 110, 65, 20, 335, 290, 245};
    for (uint32_t i = 0; i < 8; i++) {
        const GameObj s = obj(shot_slot(i));
        EXPECT_EQ(s.handler(), SHOT_STATE_LAUNCHED) << i;
        EXPECT_EQ(word(shot_slot(i) + 88), want[i]) << i;
        EXPECT_EQ(word(shot_slot(i) + 16), 0);
        EXPECT_EQ(s.x(), fix(127));
        EXPECT_EQ(s.y(), fix(69));
    }
    EXPECT_EQ(handlers_in_group(9).size(), 8u);
    const GameObj blast = obj(obj_addr(3, 0));
    EXPECT_EQ(blast.handler(), EXPL_STATE_BREAK_UP_SCROLLED);
    EXPECT_EQ(blast.x(), fix(128));
    EXPECT_EQ(blast.y(), fix(76));
    EXPECT_EQ(obj(ME).timer_byte(), 0);
    EXPECT_EQ(obj(ME).handler(), OBJ_DYING1);
    EXPECT_EQ(score(0), 400u) << "nothing for the carrier itself";

    // Its drawer goes with it.
    ASSERT_TRUE(call(HATCH_DRAWER_MAIN, CHILD).done());
    EXPECT_EQ(obj(CHILD).handler(), OBJ_DYING1);

    // The weak point's hit points compare as a whole signed long.
    for (const auto& [hp, blows] : {std::pair{int32_t(0x00008000), false}, std::pair{-fix(1), true}}) {
        SCOPED_TRACE(hex(uint32_t(hp)));
        group(4, hp);
        ASSERT_TRUE(call(HATCH_WEAK_POINT_MAIN, GRANDCHILD).done());
        EXPECT_EQ(obj(ME).timer_byte(), blows ? 5 : 4);
    }
}

// Shot down itself, it pays its value to the player credited with the hit
// and fires its ring; cleared, it only explodes. The ring and the explosion
// spill into groups 10 and 4 when groups 9 and 3 are full.
TEST_F(HatchCarrier, ShotDownOrClearedItEndsByItsRingOrItsExplosion) {
    const struct {
        const char* what;
        uint8_t hit_by;
        bool clear_all, full;
        uint32_t want_score, want_shots;
        bool no_room = false;  // groups 4 and 10 full as well
    } cases[] = {
        {"shot by player 1's ship", 2, false, false, 200, 8},
        {"by nobody", 0, false, false, 0, 8},
        {"into the next groups", 2, false, true, 200, 8},
        {"cleared", 2, true, false, 0, 0},
        {"cleared with no room for its explosion", 2, true, true, 0, 0, true},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        pool_all_free(hm);
        if (k.full) {
            fill_group(hm, 9);
            fill_group(hm, 3);
        }
        if (k.no_room) {
            fill_group(hm, 10);
            fill_group(hm, 4);
            hm.put32(obj_addr(4, 0), 0);
        }
        put_player(hm, 0, PlayerRec{}.lives(2).pixel_x(40).pixel_y(150).score(0));
        hm.put8(RAM_GAME_FLAGS, k.clear_all ? GAME_FLAG_CLEAR_ALL : 0);
        for (uint32_t i = 0; i < 8; i++) hm.put16(obj_addr(k.full ? 10 : 9, i) + 16, 0xA5A5);  // left by earlier shots
        group(4);
        put_obj(hm, 5, 0, obj(ME).hp(k.clear_all ? fix(1) : 0).hit_by(k.hit_by).hit_partner(PLAYER_RECS[0]));
        ASSERT_TRUE(call(CARRIER, ME).done());
        hm.put8(RAM_GAME_FLAGS, 0);
        EXPECT_EQ(score(0), k.want_score);
        const uint32_t shots = k.full ? 10 : 9, blasts = k.full ? 4 : 3;
        if (k.want_shots) {
            EXPECT_EQ(word(obj_addr(shots, 7) + 88), 245);
            EXPECT_EQ(word(obj_addr(shots, 7) + 16), 0);
            EXPECT_EQ(obj(obj_addr(shots, 7)).x(), fix(127));
            EXPECT_EQ(obj(obj_addr(shots, 7)).y(), fix(69));
        }
        if (k.no_room) {
            EXPECT_EQ(obj(obj_addr(4, 0)).handler(), 0u);
        } else {
            EXPECT_EQ(handlers_in_group(shots), std::vector<uint32_t>(k.want_shots, SHOT_STATE_LAUNCHED));
            EXPECT_EQ(handlers_in_group(blasts), std::vector<uint32_t>{0x0DC43E});
            EXPECT_EQ(obj(obj_addr(blasts, 0)).x(), fix(128));
            EXPECT_EQ(obj(obj_addr(blasts, 0)).y(), fix(76));
        }
        EXPECT_EQ(obj(ME).timer_byte(), 0);
        EXPECT_EQ(obj(ME).handler(), OBJ_DYING1);
    }
}

TEST_F(HatchCarrier, FollowsTheScrollFlashesWhileHitAndLeavesTheScreen) {
    group(4);
    expect_scrolled(CARRIER, obj(ME), true);
    EXPECT_EQ(obj(ME).behaviour_timer(), 4) << "open, it steps its list";
    group(4);
    flashes(CARRIER, 5, 0, obj(ME).base_colour(0x2C));
    group(4);
    expect_leaves(CARRIER, obj(ME).timer(4 << 8));
    EXPECT_EQ(obj(ME).timer_byte(), 0) << "its children end with it";
}

// Alive, the weak point sits on the carrier and can be shot; its drawer's
// end or the carrier's ends it.
TEST_F(HatchCarrier, SubStateOutsideItsPhasesOrABrokenScriptDeclinesUntouched) {
    for (const uint8_t sub : {0, 6}) {
        group(sub);
        EXPECT_TRUE(declined_clean(call(CARRIER, ME))) << int(sub);
    }
    constexpr uint32_t BAD_SCRIPT = 0x0E0700;
    hm.poke_rom16(BAD_SCRIPT, 0xFFFF);
    group(2);
    put_obj(hm, 5, 0, GameObj::at(hm, ME).script(BAD_SCRIPT).flags(OBJ_STEP_DONE));
    EXPECT_TRUE(declined_clean(call(CARRIER, ME)));
}

TEST_F(HatchCarrier, TheWeakPointRidesTheCarrier) {
    group(4);
    put_obj(hm, 5, 0, obj(ME).x(fix(77)).y(fix(55)));
    ASSERT_TRUE(call(HATCH_WEAK_POINT_MAIN, GRANDCHILD).done());
    EXPECT_EQ(obj(GRANDCHILD).x(), fix(77));
    EXPECT_EQ(obj(GRANDCHILD).y(), fix(55));
    EXPECT_EQ(coll_list(hm, COLL_TARGETS), std::vector<uint32_t>{GRANDCHILD});
    EXPECT_EQ(coll_list(hm, COLL_HAZARDS), std::vector<uint32_t>{GRANDCHILD});
    EXPECT_EQ(obj(GRANDCHILD).handler(), HATCH_WEAK_POINT_MAIN);
}

TEST_F(HatchCarrier, TheDrawerAndTheWeakPointStartOnTheirRecords) {
    hm.poke_rom16(ROM_EFFECT_MOVER + MOVER_HP, 3);
    put_obj(hm, 5, 1, GameObj{}.handler(DRAWER_START).parent(ME));
    ASSERT_TRUE(call(DRAWER_START, CHILD).done());
    EXPECT_EQ(obj(CHILD).handler(), HATCH_DRAWER_MAIN);
    EXPECT_EQ(obj(CHILD).hp(), fix(3));
    EXPECT_EQ(obj(CHILD).param(), work_block(5, 1)) << "with its work block";
    EXPECT_EQ(obj(CHILD).behaviour(), 0x0E946Eu);
    hm.poke_rom16(0x0E9502 + MOVER_HP, 7);
    put_obj(hm, 5, 2, GameObj{}.handler(WEAK_START).parent(CHILD).coll_flags(0xFF));
    ASSERT_TRUE(call(WEAK_START, GRANDCHILD).done());
    EXPECT_EQ(obj(GRANDCHILD).handler(), HATCH_WEAK_POINT_MAIN);
    EXPECT_EQ(obj(GRANDCHILD).hp(), fix(7)) << "its own record";
    EXPECT_EQ(obj(GRANDCHILD).coll_flags(), 0x04) << "takes damage, and the shot passes";
}

TEST_F(HatchCarrier, CaughtByTheVortexItEndsWithItsChildrenAndIsPulledIn) {
    group(4);
    hm.put8(ME + OBJ_COLOUR, 0x40);
    hm.put8(ME + OBJ_BASE_COLOUR, 0x21);
    hm.put8(RAM_BOMB_STATE, BOMB_VORTEX);
    ASSERT_TRUE(call(CARRIER, ME).done());
    EXPECT_EQ(score(1), 200u);
    EXPECT_EQ(obj(ME).colour(), 0x21);
    EXPECT_EQ(obj(ME).timer_byte(), 0);
    EXPECT_TRUE(obj(ME).handler() == COLL_STATE_VORTEX || obj(ME).handler() == COLL_STATE_VORTEX_END)
        << hex(obj(ME).handler());
    ASSERT_TRUE(call(HATCH_DRAWER_MAIN, CHILD).done());
    EXPECT_EQ(obj(CHILD).handler(), OBJ_DYING1);
    ASSERT_TRUE(call(HATCH_WEAK_POINT_MAIN, GRANDCHILD).done());
    EXPECT_EQ(obj(GRANDCHILD).handler(), OBJ_DYING1);

    // Under clear-all it just ends, with its colour put back all the same.
    group(4);
    hm.put8(ME + OBJ_COLOUR, 0x40);
    hm.put8(ME + OBJ_BASE_COLOUR, 0x21);
    hm.put8(RAM_GAME_FLAGS, GAME_FLAG_CLEAR_ALL);
    ASSERT_TRUE(call(CARRIER, ME).done());
    hm.put8(RAM_GAME_FLAGS, 0);
    hm.put8(RAM_BOMB_STATE, 0);
    EXPECT_EQ(obj(ME).handler(), OBJ_DYING1);
    EXPECT_EQ(obj(ME).colour(), 0x21);
    EXPECT_EQ(score(1), 400u);
}

TEST_F(HatchCarrier, RingNeedsItsAimAndAFailedShotCancelsTheExplosion) {
    struct Case {
        const char* what;
        int16_t lives;
        uint32_t free_shots;
        uint32_t want_shots;
        bool want_explosion;
    };
    const Case cases[] = {
        {"aim finds nobody", -1, 32, 0, true},
        {"third shot finds no room", 2, 2, 2, false},
    };
    for (const Case& k : cases) {
        pool_all_free(hm);
        fill_shot_groups(k.free_shots);
        put_player(hm, 0, PlayerRec{}.lives(k.lives).pixel_x(40).pixel_y(150).score(0));
        group(5);
        ASSERT_TRUE(call(CARRIER, ME).done()) << k.what;
        uint32_t shots = 0;
        for (uint32_t s = 0; s < 32; s++) shots += obj(shot_slot(s)).handler() == SHOT_STATE_LAUNCHED;
        EXPECT_EQ(shots, k.want_shots) << k.what;
        EXPECT_EQ(!obj_is_free(hm, 3, 0), k.want_explosion) << k.what;
        EXPECT_EQ(obj(ME).handler(), OBJ_DYING1);
        EXPECT_EQ(obj(ME).timer_byte(), 0);
    }
}

TEST_F(HatchCarrier, OpensForAPlayerWithinSeventyPixels) {
    struct Case {
        int16_t player_x;
        uint8_t want_sub;
        int16_t x = 120;
        uint8_t flags = 0;
        int16_t lives = 2;
        int16_t p2_x = 250, p2_lives = -1;
    };
    // |x - player x - 15| against 70; a carrier still waiting for the screen
    // (right of the arming span) does not open, one that arms this frame does.
    const Case cases[] = {{35, 2}, {34, 1}, {175, 2}, {176, 1},
                          {270, 1, 340, OBJ_WAIT_ONSCREEN}, {190, 2, 270, OBJ_WAIT_ONSCREEN},
                          {35, 2, 120, 0, 0}, {35, 1, 120, 0, -1},  // on its last life still in play
                          // Player 2 near while player 1 is out of play or out of reach.
                          {35, 2, 120, 0, -1, 175, 0}, {34, 2, 120, 0, 2, 175, 0}, {34, 1, 120, 0, 2, 176, 0}};
    for (const Case& k : cases) {
        put_player(hm, 0, PlayerRec{}.lives(k.lives).pixel_x(k.player_x).pixel_y(150).score(0));
        put_player(hm, 1, PlayerRec{}.lives(k.p2_lives).pixel_x(k.p2_x).pixel_y(20).score(0));
        group(1);
        put_obj(hm, 5, 0, obj(ME).pos_x(fix(k.x)).flags(k.flags));
        ASSERT_TRUE(call(CARRIER, ME).done()) << k.player_x;
        const GameObj c = obj(ME);
        EXPECT_EQ(c.timer_byte(), k.want_sub) << k.player_x;
        if (k.want_sub == 2) {
            EXPECT_EQ(c.script(), 0x0E92ACu);
            EXPECT_EQ(c.behaviour(), 0x0E9316u);
            EXPECT_TRUE(c.flags() & OBJ_STEP_DONE);
        }
        EXPECT_EQ(coll_list(hm, COLL_HAZARDS), std::vector<uint32_t>{ME}) << "registers, never draws";
        EXPECT_EQ(sprites_drawn(), 0u);
        put_coll_list(hm, COLL_HAZARDS, {});
        put_coll_list(hm, COLL_TARGETS, {});
    }
}

TEST_F(HatchCarrier, OpensWithAFlashByChanceThenStaysOpen) {
    entry(0x0E938E, 5, 0);
    entry(0x0E9590, 2, 0);
    hold(0x0E9590 + 12);
    struct Case {
        uint16_t seed;
        uint8_t flags;
        bool want_open;
    };
    ASSERT_EQ(((uint16_t(0x01B0 * 5 + 1)) >> 8) & 0xFF, 8);
    ASSERT_EQ(((uint16_t(0x01E0 * 5 + 1)) >> 8) & 0xFF, 9);
    ASSERT_EQ(((uint16_t(0x1B33 * 5 + 1)) >> 8) & 0xFF, 0x88);  // the whole byte: 8 below bit 7
    const Case cases[] = {{0x01B0, 0x20, true}, {0x01E0, 0x20, false}, {0x1B33, 0x20, false}, {0x0000, 0x00, false}};
    for (const Case& k : cases) {
        pool_all_free(hm);
        group(2);
        hm.put8(ME + 7, k.flags);
        hm.put16(RAM_RNG3_SEED, k.seed);
        ASSERT_TRUE(call(CARRIER, ME).done());
        EXPECT_EQ(obj(ME).timer_byte(), k.want_open ? 3 : 2) << k.seed;
        EXPECT_EQ(handlers_in_group(9), k.want_open ? std::vector<uint32_t>{0x0E953A} : std::vector<uint32_t>{})
            << k.seed;
        EXPECT_EQ(hm.ram16(RAM_RNG3_SEED) != k.seed, k.flags != 0) << "drawn only when the script allows";
        if (!k.want_open) continue;
        EXPECT_EQ(obj(ME).script(), 0x0E92E8u);
        EXPECT_EQ(obj(ME).behaviour(), 0x0E938Eu);
    }

    // The flash sits 8 pixels above the carrier while its list runs.
    const uint32_t F = shot_slot(0);
    group(3);
    hm.poke_rom16(ROM_EFFECT_MOVER + MOVER_HP, 3);
    put_obj(hm, 9, 0, GameObj{}.handler(0x0E953A).parent(ME).coll_flags(0xFF));
    ASSERT_TRUE(call(0x0E953A, F).done());
    EXPECT_EQ(obj(F).handler(), 0x0E9556u);
    EXPECT_EQ(obj(F).hp(), fix(3)) << "set up from the effects' record";
    EXPECT_EQ(obj(F).coll_flags(), 0x02);
    hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
    ASSERT_TRUE(call(0x0E9556, F).done());
    EXPECT_EQ(obj(F).x(), fix(120));
    EXPECT_EQ(obj(F).y(), fix(52));
    EXPECT_EQ(sprites_drawn(), 1u);
    ASSERT_TRUE(call(0x0E9556, F).done());
    EXPECT_EQ(obj(F).handler(), OBJ_DYING1);

    // A carrier that has ended takes its flash with it.
    put_obj(hm, 9, 0, GameObj{}.handler(0x0E953A).parent(ME));
    ASSERT_TRUE(call(0x0E953A, F).done());
    hm.put8(ME + 6, 0);
    hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
    ASSERT_TRUE(call(0x0E9556, F).done());
    EXPECT_EQ(obj(F).handler(), OBJ_DYING1);
    EXPECT_EQ(sprites_drawn(), 0u);
    hm.put8(ME + 6, 3);

    // With group 9 full the flash goes to group 10; with both full it opens without one.
    for (const bool room : {true, false}) {
        pool_all_free(hm);
        fill_group(hm, 9);
        if (!room) fill_group(hm, 10);
        hm.put32(obj_addr(10, 0), 0);
        group(2);
        hm.put8(ME + 7, 0x20);
        hm.put16(RAM_RNG3_SEED, 0x01B0);
        ASSERT_TRUE(call(CARRIER, ME).done());
        if (room) EXPECT_EQ(handlers_in_group(10), std::vector<uint32_t>{0x0E953A});
        else EXPECT_EQ(obj(obj_addr(10, 0)).handler(), 0u);
        EXPECT_EQ(obj(ME).timer_byte(), 3) << room;
        EXPECT_EQ(obj(ME).script(), 0x0E92E8u);
        EXPECT_EQ(obj(ME).behaviour(), 0x0E938Eu);
    }
    group(3);

    // Opening goes on while a motion op runs, and ends when the script
    // halts; the loop counter beside the opcode and the flags are no part of it.
    const GameObj opening = obj(ME).flags(OBJ_OFFSCREEN_CHECK);
    put_obj(hm, 5, 0, GameObj(opening).move_op(OP_WAIT).move_count(50));
    ASSERT_TRUE(call(CARRIER, ME).done());
    EXPECT_EQ(obj(ME).timer_byte(), 3);
    put_obj(hm, 5, 0, opening);
    hm.put8(ME + 33, 5);
    ASSERT_TRUE(call(CARRIER, ME).done());
    EXPECT_EQ(obj(ME).timer_byte(), 4);
    EXPECT_EQ(obj(ME).script(), 0x0E92FAu);
    EXPECT_EQ(obj(ME).behaviour(), 0x0E9316u);
}

TEST_F(HatchCarrier, DrawerShowsItsPartOnlyWhileTheCarrierIsNeitherWaitingNorOpening) {
    struct Case {
        uint8_t sub;
        uint32_t want_sprites;
    };
    const Case cases[] = {{1, 1}, {2, 2}, {3, 1}, {4, 2}, {5, 2}};
    for (const Case& k : cases) {
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        group(k.sub);
        ASSERT_TRUE(call(HATCH_DRAWER_MAIN, CHILD).done());
        EXPECT_EQ(sprites_drawn(), k.want_sprites) << int(k.sub);
        if (k.want_sprites == 2) {
            EXPECT_EQ(obj(CHILD).x(), fix(120));
            EXPECT_EQ(obj(CHILD).y(), fix(92));
        }
    }
}

// ---- droppers -----------------------------------------------------------------------

class Droppers : public PodFamilies {
protected:
    Droppers() {
        entry(0x0E0400, 5, 0xFFFF0000);
        for (uint32_t i = 0; i < 4; i++) {
            hm.poke_rom32(DROPPER_LISTS + 4 * i, 0x0E0400 + 0x20 * i);
            hm.poke_rom32(DRAWER_LISTS + 4 * i, 0x0E0500 + 0x20 * i);
            entry(0x0E0400 + 0x20 * i, uint16_t(5 + i), 0xFFFF0000);
            entry(0x0E0500 + 0x20 * i, uint16_t(9 + i), 0xFFFF0000);
        }
    }
    GameObj dropper(uint32_t row, uint8_t sub, int16_t x = 200) const {
        return GameObj{}
            .handler(row)
            .timer(uint16_t(sub << 8))
            .pos_x(fix(x))
            .pos_y(fix(60))
            .x(fix(x))
            .y(fix(60))
            .hp(fix(3))
            .frame(TILE)
            .behaviour(0x0E0400)
            .behaviour_timer(5)
            .script(0)   // no attack script taken yet
            .move_op(0)  // no motion op running
            .counter(0)
            .player_index(0)
            .aux(0)
            .fire_point(0xFFFF0000);
    }
};

TEST_F(Droppers, AttackDistanceGrowsWithRank) {
    struct Case {
        uint32_t row;
        uint8_t rank, zoom;
        int16_t distance;
        uint8_t want_sub;
        uint32_t want_script;
        int16_t lives = 2;
        bool by_player2 = false;  // player 2 at the distance, player 1 far off
    };
    const Case cases[] = {
        {DROPPER, 0, 0, 112, 3, DROPPER_ATTACK},
        {DROPPER, 0, 0, 112, 3, DROPPER_ATTACK, 2, true},
        {DROPPER_SCALED_MAIN, 0, 0, 113, 2, 0, 2, true},
        {DROPPER, 0, 0, 113, 2, 0},
        {DROPPER, 91, 0, 125, 3, DROPPER_ATTACK},  // 23 x 150 / 256 rounds down just short of 126
        {DROPPER, 91, 0, 126, 2, 0},
        {DROPPER, 255, 0, 150, 3, DROPPER_ATTACK},
        {DROPPER, 255, 0, 151, 2, 0},
        {DROPPER_SCALED_MAIN, 255, 0, 150, 3, SCALED_ATTACK},
        {DROPPER_SCALED_MAIN, 255, 1, 0, 2, 0},  // not at full size: never attacks
        {DROPPER, 0, 0, 112, 3, DROPPER_ATTACK, 0},  // on its last life still in play
        {DROPPER, 0, 0, 112, 2, 0, -1},
    };
    for (const Case& k : cases) {
        hm.put8(RAM_RANK_BYTE, k.rank);
        const int16_t at = int16_t(200 - 15 - k.distance);
        put_player(hm, 0, PlayerRec{}.lives(k.lives).pixel_x(k.by_player2 ? -100 : at).pixel_y(150).score(0));
        put_player(hm, 1, PlayerRec{}.lives(k.by_player2 ? 0 : -1).pixel_x(at).pixel_y(20).score(0));
        put_obj(hm, 5, 0, dropper(k.row, 2).zoom_y(k.zoom));
        ASSERT_TRUE(call(k.row, ME).done()) << k.distance;
        EXPECT_EQ(obj(ME).timer_byte(), k.want_sub) << int(k.rank) << " " << k.distance;
        EXPECT_EQ(obj(ME).script(), k.want_script) << int(k.rank) << " " << k.distance;
        EXPECT_EQ(coll_list(hm, COLL_HAZARDS).size(), k.zoom == 0 ? 1u : 0u) << "hit only at full size";
        put_coll_list(hm, COLL_HAZARDS, {});
        put_coll_list(hm, COLL_TARGETS, {});
    }
}

TEST_F(Droppers, ListRequestIsClearedByTheDrawerNotTheDropper) {
    put_obj(hm, 5, 0, dropper(DROPPER, 4).player_index(2));
    put_obj(hm, 5, 1, GameObj{}.handler(DROPPER_DRAWER_MAIN).parent(ME).frame(TILE));
    ASSERT_TRUE(call(DROPPER, ME).done());
    EXPECT_EQ(obj(ME).player_index(), 2) << "the request stands";
    EXPECT_EQ(obj(ME).behaviour(), 0x0E0440u);
    EXPECT_EQ(obj(ME).behaviour_timer(), 6) << "restarted (7 frames) and stepped once";

    ASSERT_TRUE(call(DROPPER_DRAWER_MAIN, CHILD).done());
    EXPECT_EQ(obj(ME).player_index(), 0);
    const GameObj d = obj(CHILD);
    EXPECT_EQ(d.behaviour(), 0x0E0540u);
    EXPECT_EQ(d.behaviour_timer(), 10);
    EXPECT_EQ(d.x(), fix(200 - 32));
    EXPECT_EQ(d.y(), fix(60 + 25));
}

TEST_F(Droppers, DrawerStartsTakeTheirOwnRecords) {
    // The plain drawer's record is the one whose hit points lie at 0x0EABBA,
    // four bytes before those of the record the scaled drawer takes.
    hm.poke_rom16(0x0EABBA, 5);
    hm.poke_rom16(0x0EABBE, 9);
    struct Case {
        uint32_t row, next;
        int32_t want_hp;
    };
    const Case cases[] = {{DROPPER_DRAWER_START, DROPPER_DRAWER_MAIN, fix(5)}, {0x0EA836, DROPPER_SCALED_DRAWER_MAIN, fix(9)}};
    for (const Case& k : cases) {
        put_obj(hm, 5, 1, GameObj{}.handler(k.row).parent(ME));
        ASSERT_TRUE(call(k.row, CHILD).done());
        EXPECT_EQ(obj(CHILD).handler(), k.next);
        EXPECT_EQ(obj(CHILD).hp(), k.want_hp);
    }
}

TEST_F(Droppers, SlowDroppersSinkAndTheScaledOnesScaleTheirOffsetsByZoom) {
    constexpr uint32_t Z = 0x00012000;  // 1.125 at zoom byte 3
    hm.poke_rom32(ROM_DEPTH_SCALE + 4 * 3, Z);
    struct Case {
        uint32_t row;
        uint8_t zoom;
        uint16_t speed;
        int16_t want_y;
    };
    const Case cases[] = {
        {DROPPER, 0, 7, 60 - 3},  // speed - 10 pixels
        {DROPPER, 0, 10, 60},     // full speed: none
        {DROPPER_SCALED_MAIN, 3, 4, 60 - 6},   // high word of Z x 6 (6.75)
        {DROPPER_SCALED_MAIN, 0, 12, 60},
    };
    for (const Case& k : cases) {
        put_obj(hm, 5, 0, dropper(k.row, 4).zoom_y(k.zoom).move_speed(int32_t(uint32_t(k.speed) << 16)));
        ASSERT_TRUE(call(k.row, ME).done());
        EXPECT_EQ(obj(ME).y(), fix(k.want_y)) << std::hex << k.row << std::dec << " " << k.speed;
    }

    // The scaled drawer takes the zoom word and places itself by Z.
    put_obj(hm, 5, 0, dropper(DROPPER_SCALED_MAIN, 4).zoom_y(3).zoom_x(7));
    put_obj(hm, 5, 1, GameObj{}.handler(DROPPER_SCALED_DRAWER_MAIN).parent(ME).frame(TILE).behaviour(0x0E0400).behaviour_timer(5));
    ASSERT_TRUE(call(DROPPER_SCALED_DRAWER_MAIN, CHILD).done());
    EXPECT_EQ(obj(CHILD).zoom_y(), 3);
    EXPECT_EQ(obj(CHILD).zoom_x(), 7);
    EXPECT_EQ(obj(CHILD).x(), fix(200 - 36)) << "Z >> 11";
    EXPECT_EQ(obj(CHILD).y(), fix(60 + 28)) << "(Z x 25) >> 16";

    // Its explosion carries the zoom word and is moved by Z as well.
    put_obj(hm, 5, 0, dropper(DROPPER_SCALED_MAIN, 4).zoom_y(3).zoom_x(7).hp(0).move_speed(int32_t(5u << 16)));
    ASSERT_TRUE(call(DROPPER_SCALED_MAIN, ME).done());
    const uint32_t e = obj_addr(3, 0);
    EXPECT_EQ(obj(e).handler(), EXPL_STATE_SMALL_BURST_ZOOMED);
    EXPECT_EQ(obj(e).x(), fix(200 + 18)) << "Z >> 12";
    EXPECT_EQ(obj(e).y(), fix(60 + 22)) << "(Z x 5) >> 14";
    EXPECT_EQ(word(e + 16), 0x0307);
    EXPECT_EQ(word(e + 88), 180);
    EXPECT_EQ(word(e + 96), 5);
    EXPECT_EQ(obj(ME).timer_byte(), 0);
    EXPECT_EQ(obj(ME).handler(), OBJ_DYING1);

    // With groups 3 and 4 full it ends without one, its drawer told by +6.
    pool_all_free(hm);
    fill_group(hm, 3);
    fill_group(hm, 4);
    hm.put32(obj_addr(4, 0), 0);
    put_obj(hm, 5, 0, dropper(DROPPER_SCALED_MAIN, 4).zoom_y(3).zoom_x(7).hp(0).move_speed(int32_t(5u << 16)));
    ASSERT_TRUE(call(DROPPER_SCALED_MAIN, ME).done());
    EXPECT_EQ(obj(obj_addr(4, 0)).handler(), 0u);
    EXPECT_EQ(obj(ME).timer_byte(), 0);
    EXPECT_EQ(obj(ME).handler(), OBJ_DYING1);
}

TEST_F(Droppers, FireStraightDownWhileTheirFirePointIsNotNegative) {
    struct Case {
        uint32_t row, fire_point;
        bool shot;
    } cases[] = {{DROPPER, 0x00000000, true}, {DROPPER_SCALED_MAIN, 0x7FFF0000, true}, {DROPPER, 0x80000000, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(hex(k.fire_point));
        fill_shot_groups(32);
        hm.put16(shot_slot(0) + 16, 0xA5A5);  // the frame left by an earlier shot
        hm.put16(shot_slot(0) + 18, 0x5A5A);
        put_obj(hm, 5, 0, dropper(k.row, 4).move_speed(fix(10)).fire_point(k.fire_point));
        ASSERT_TRUE(call(k.row, ME).done());
        ASSERT_EQ(!obj_is_free(hm, 9, 0), k.shot);
        if (!k.shot) continue;
        const GameObj s = obj(shot_slot(0));
        EXPECT_EQ(s.handler(), SHOT_STATE_LAUNCHED);
        EXPECT_EQ(s.x(), fix(200 + 23));
        EXPECT_EQ(s.y(), fix(60 + 10));
        EXPECT_EQ(word(shot_slot(0) + 88), 90);
        EXPECT_EQ(word(shot_slot(0) + 16), 0);
        EXPECT_EQ(word(shot_slot(0) + 18), 0x5A5A) << "only the frame's upper word is cleared";
    }
}

TEST_F(Droppers, AnAttackingDropperClosesOnceItsListHolds) {
    hold(0x0E0700);
    constexpr uint32_t OLD = 0x0E0800;
    struct Case {
        uint32_t row;
        bool holds;
        uint8_t want_sub;
        uint32_t want_script;
        uint8_t sub = 3;
    } cases[] = {
        {DROPPER, true, 4, 0x0EA122},
        {DROPPER_SCALED_MAIN, true, 4, 0x0EA824},
        {DROPPER, false, 3, OLD},
        {DROPPER, false, 2, OLD, 1},  // waiting, and no longer for the screen: watching
    };
    for (const Case& k : cases) {
        GameObj d = dropper(k.row, k.sub).script(OLD).flags(OBJ_OFFSCREEN_CHECK);
        if (k.holds) d = d.behaviour(0x0E0700).behaviour_timer(1);
        put_obj(hm, 5, 0, d);
        ASSERT_TRUE(call(k.row, ME).done());
        EXPECT_EQ(obj(ME).timer_byte(), k.want_sub) << hex(k.row) << " " << k.holds;
        EXPECT_EQ(obj(ME).script(), k.want_script) << hex(k.row) << " " << k.holds;
        // A new script asks for its first step; the other flags stay beside the sub-state.
        EXPECT_EQ(obj(ME).flags(), OBJ_OFFSCREEN_CHECK | (k.want_script != OLD ? OBJ_STEP_DONE : 0));
    }
}

TEST_F(Droppers, ScaledStartSpawnsItsDrawerOrEnds) {
    constexpr uint32_t SCALED_START = 0x0EA418, SCALED_SCRIPT = 0x0EA6E6;
    hm.poke_rom16(DROPPER_MOVER + MOVER_HP, 4);
    for (const bool room : {true, false}) {
        SCOPED_TRACE(room);
        pool_all_free(hm);
        // Only the neighbouring group has room, or none.
        for (uint32_t s = 0; s < 32; s++) obj_set_free(hm, 5, s, false);
        for (uint32_t s = 0; s < 32; s++) obj_set_free(hm, 6, s, room && s == 7);
        put_obj(hm, 5, 0, GameObj{}.handler(SCALED_START).x(fix(120)).y(fix(50)));
        ASSERT_TRUE(call(SCALED_START, ME).done());
        if (!room) {
            EXPECT_EQ(obj(ME).handler(), OBJ_DYING1);
            continue;
        }
        EXPECT_EQ(obj(obj_addr(6, 7)).handler(), DROPPER_SCALED_DRAWER);
        EXPECT_EQ(obj(obj_addr(6, 7)).parent(), ME);
        const GameObj d = obj(ME);
        EXPECT_EQ(d.handler(), DROPPER_SCALED_MAIN);
        EXPECT_EQ(d.hp(), fix(4));
        EXPECT_EQ(d.script(), SCALED_SCRIPT);
        EXPECT_EQ(d.timer_byte(), 1) << "waiting";
    }
}

// Caught by the vortex: 300 to the scoring player, sub-state 0, the colour
// restored from its base, then pulled in; beyond its own record, the payee's
// and its two list entries nothing in RAM moves.
TEST_F(Droppers, CaughtByTheVortexPaysTheScoringPlayerAndIsPulledIn) {
    hm.put16(RAM_VORTEX_RADIUS, 0x7000);  // already inside: the pull ends at once
    hm.put8(RAM_BOMB_STATE, BOMB_VORTEX);
    for (const uint32_t row : {DROPPER, DROPPER_SCALED_MAIN}) {
        SCOPED_TRACE(hex(row));
        put_player(hm, 1, PlayerRec{}.lives(-1).pixel_x(250).pixel_y(20).score(0));
        put_coll_list(hm, COLL_TARGETS, {});
        put_coll_list(hm, COLL_HAZARDS, {});
        put_obj(hm, 5, 0, dropper(row, 4).colour(0x11).base_colour(0x22).zoom_y(0));
        const RowResult r = call(row, ME);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(score(1), 300u);
        EXPECT_EQ(score(0), 0u);
        const GameObj m = obj(ME);
        EXPECT_EQ(m.timer_byte(), 0);
        EXPECT_EQ(m.colour(), 0x22);
        EXPECT_EQ(m.handler(), COLL_STATE_VORTEX_END);
        EXPECT_EQ(coll_list(hm, COLL_TARGETS), std::vector<uint32_t>{ME});
        EXPECT_EQ(coll_list(hm, COLL_HAZARDS), std::vector<uint32_t>{ME});
        EXPECT_TRUE(writes_only(r, {{ME, ME + OBJ_SIZE - 1},
                                    {PLAYER_RECS[1], PLAYER_RECS[1] + PLAYER_REC_SIZE - 1},
                                    {COLL_TARGETS.start, COLL_TARGETS.start + 3},
                                    {COLL_TARGETS.end_ptr, COLL_TARGETS.end_ptr + 3},
                                    {COLL_HAZARDS.start, COLL_HAZARDS.start + 3},
                                    {COLL_HAZARDS.end_ptr, COLL_HAZARDS.end_ptr + 3}}));
    }
}

TEST_F(Droppers, FollowTheYScrollFlashWhileHitAndLeaveTheScreen) {
    for (const uint32_t row : {DROPPER, DROPPER_SCALED_MAIN}) {
        expect_scrolled(row, dropper(row, 4).zoom_y(0).move_speed(fix(10)), false);
        flashes(row, 5, 0, dropper(row, 4).zoom_y(0).move_speed(fix(10)).base_colour(0x2C));
        expect_leaves(row, dropper(row, 4).zoom_y(0).move_speed(fix(10)));
        EXPECT_EQ(obj(ME).timer_byte(), 0) << "its drawer ends with it";
    }
    // At a depth the scaled dropper still flashes, though it cannot be hit.
    put_coll_list(hm, COLL_HAZARDS, {});
    flashes(DROPPER_SCALED_MAIN, 5, 0, dropper(DROPPER_SCALED_MAIN, 4).zoom_y(2).move_speed(fix(10)).base_colour(0x2C));
    EXPECT_TRUE(coll_list(hm, COLL_HAZARDS).empty());
}

// Destroyed or cleared, the dropper explodes 16 and 20 pixels on, heading
// 180 at its own speed; its explosion and shots spill into the next groups.
TEST_F(Droppers, TheDropperExplodesAndItsSpawnsSpill) {
    const struct {
        bool clear_all, full;
        uint32_t want_score;
        bool no_room = false;  // groups 3 and 4 both full
    } cases[] = {{false, false, 300}, {true, false, 0}, {false, true, 300}, {false, true, 300, true},
                 {true, true, 0, true}};
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << k.clear_all << k.full << k.no_room);
        pool_all_free(hm);
        if (k.full) fill_group(hm, 3);
        if (k.no_room) fill_group(hm, 4);
        hm.put32(obj_addr(4, 0), 0);
        put_player(hm, 0, PlayerRec{}.lives(2).pixel_x(40).pixel_y(150).score(0));
        hm.put8(RAM_GAME_FLAGS, k.clear_all ? GAME_FLAG_CLEAR_ALL : 0);
        put_obj(hm, 5, 0, dropper(DROPPER, 4).hp(k.clear_all ? fix(1) : 0).hit_by(2).hit_partner(PLAYER_RECS[0])
                              .move_speed(int32_t(7u << 16)));
        ASSERT_TRUE(call(DROPPER, ME).done());
        hm.put8(RAM_GAME_FLAGS, 0);
        if (k.no_room) {
            EXPECT_EQ(obj(obj_addr(4, 0)).handler(), 0u);
            EXPECT_EQ(score(0), k.want_score);
            EXPECT_EQ(obj(ME).timer_byte(), 0);
            EXPECT_EQ(obj(ME).handler(), OBJ_DYING1);
            continue;
        }
        const uint32_t e = obj_addr(k.full ? 4 : 3, 0);
        EXPECT_EQ(obj(e).handler(), EXPL_STATE_SMALL_BURST);
        EXPECT_EQ(obj(e).x(), fix(216));
        EXPECT_EQ(obj(e).y(), fix(80));
        EXPECT_EQ(word(e + 88), 180);
        EXPECT_EQ(word(e + 96), 7);
        EXPECT_EQ(score(0), k.want_score);
        EXPECT_EQ(obj(ME).timer_byte(), 0);
        EXPECT_EQ(obj(ME).handler(), OBJ_DYING1);
    }
    pool_all_free(hm);
    fill_group(hm, 9);
    put_obj(hm, 5, 0, dropper(DROPPER, 4).move_speed(fix(10)).fire_point(0));
    ASSERT_TRUE(call(DROPPER, ME).done());
    EXPECT_EQ(obj(obj_addr(10, 0)).handler(), SHOT_STATE_LAUNCHED);
    EXPECT_EQ(obj(obj_addr(10, 0)).x(), fix(223));
    EXPECT_EQ(word(obj_addr(10, 0) + 88), 90);
    // With no room for its shot it goes on watching for a player, and is still listed.
    pool_all_free(hm);
    fill_group(hm, 9);
    fill_group(hm, 10);
    hm.put32(obj_addr(10, 0), 0);
    put_coll_list(hm, COLL_TARGETS, {});
    put_player(hm, 0, PlayerRec{}.lives(2).pixel_x(200 - 15).pixel_y(150));
    put_obj(hm, 5, 0, dropper(DROPPER, 2).move_speed(fix(10)).fire_point(0));
    ASSERT_TRUE(call(DROPPER, ME).done());
    EXPECT_EQ(obj(obj_addr(10, 0)).handler(), 0u);
    EXPECT_EQ(obj(ME).timer_byte(), 3) << "a player within reach starts the attack";
    EXPECT_EQ(coll_list(hm, COLL_TARGETS), std::vector<uint32_t>{ME});
}

// A drawer draws itself and then its dropper, and ends once the dropper has.
TEST_F(Droppers, DrawersDrawBothAndEndWithTheirDropper) {
    for (const uint32_t drawer : {DROPPER_DRAWER_MAIN, DROPPER_SCALED_DRAWER_MAIN}) {
        SCOPED_TRACE(hex(drawer));
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        put_obj(hm, 5, 0, dropper(drawer == DROPPER_DRAWER_MAIN ? DROPPER : DROPPER_SCALED_MAIN, 4).zoom_y(0));
        put_obj(hm, 5, 1, GameObj{}.handler(drawer).parent(ME).frame(TILE).behaviour(0x0E0400).behaviour_timer(5));
        ASSERT_TRUE(call(drawer, CHILD).done());
        EXPECT_EQ(hm.ram32(RAM_SPRITE_PTR), SPRITE_FIRST + 2 * SPRITE_ENTRY_SIZE);
        EXPECT_EQ(obj(CHILD).handler(), drawer);
        hm.put8(ME + 6, 0);
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        ASSERT_TRUE(call(drawer, CHILD).done());
        EXPECT_EQ(obj(CHILD).handler(), OBJ_DYING1);
        EXPECT_EQ(hm.ram32(RAM_SPRITE_PTR), SPRITE_FIRST);
    }
}

// Waiting for the screen, a dropper watches from the frame it arms on.
TEST_F(Droppers, ADropperWatchesOnceArmed) {
    for (const auto& [x, want_sub] : {std::pair{int16_t(200), uint8_t(2)}, std::pair{int16_t(340), uint8_t(1)}}) {
        put_obj(hm, 5, 0, dropper(DROPPER, 1, x).flags(OBJ_WAIT_ONSCREEN).move_speed(fix(10)));
        ASSERT_TRUE(call(DROPPER, ME).done());
        EXPECT_EQ(obj(ME).timer_byte(), want_sub) << x;
        EXPECT_EQ(obj(ME).flags(), want_sub == 2 ? OBJ_STEP_DONE : OBJ_WAIT_ONSCREEN) << x;
    }
}

TEST_F(Droppers, UnknownSubStateDeclinesUntouched) {
    for (const uint8_t sub : {0, 5}) {
        put_obj(hm, 5, 0, dropper(DROPPER, sub));
        EXPECT_TRUE(declined_clean(call(DROPPER, ME))) << int(sub);
    }
    // So does a script step they cannot decode.
    constexpr uint32_t BAD_SCRIPT = 0x0E0700;
    hm.poke_rom16(BAD_SCRIPT, 0xFFFF);
    for (const uint32_t row : {DROPPER, DROPPER_SCALED_MAIN}) {
        put_obj(hm, 5, 0, dropper(row, 2).script(BAD_SCRIPT).flags(OBJ_STEP_DONE));
        EXPECT_TRUE(declined_clean(call(row, ME))) << hex(row);
    }
}

// ---- triple gunner and diver --------------------------------------------------------

TEST_F(PodFamilies, TripleGunnerFiresThreeWaysAndCanBeHitOnlyWhenItsScriptSaysSo) {
    struct Case {
        uint8_t flags;
        uint32_t free_shots;
        std::vector<uint16_t> want_headings;
        bool want_registered;
        uint32_t data = 0x00010000;
    };
    const Case cases[] = {
        {0x40, 32, {45, 90, 135}, true},
        {0x00, 32, {45, 90, 135}, false},
        {0x40, 2, {45, 90}, true},  // stops at the first spawn that fails
        {0x40, 32, {}, true, 0x0000FFFF},  // the data long's high word is 0: no shot
    };
    for (const Case& k : cases) {
        entry(0x0E0600, 5, k.data);
        pool_all_free(hm);
        fill_shot_groups(k.free_shots);
        for (uint32_t s = 0; s < 3; s++) hm.put16(shot_slot(s) + 16, 0xFFFF);  // left by an earlier shot
        put_coll_list(hm, COLL_HAZARDS, {});
        put_obj(hm, 5, 0,
                GameObj{}.handler(GUNNER).timer_byte(0).flags(k.flags).pos_x(fix(100)).pos_y(fix(70)).hp(fix(1)).frame(TILE)
                    .behaviour(0x0E0600).behaviour_timer(5).fire_point(k.data).move_op(0).counter(0).player_index(0)
                    .aux(0).hit_by(0));
        ASSERT_TRUE(call(GUNNER, ME).done());
        EXPECT_EQ(obj(ME).behaviour_timer(), 4) << "its list stepped";
        std::vector<uint16_t> headings;
        for (uint32_t s = 0; s < 32; s++) {
            const uint32_t a = shot_slot(s);
            if (obj(a).handler() != SHOT_STATE_LAUNCHED) continue;
            headings.push_back(word(a + 88));
            EXPECT_EQ(obj(a).x(), fix(123));
            EXPECT_EQ(obj(a).y(), fix(80));
            EXPECT_EQ(word(a + 16), 0);
        }
        EXPECT_EQ(headings, k.want_headings);
        EXPECT_EQ(!coll_list(hm, COLL_HAZARDS).empty(), k.want_registered) << int(k.flags);
    }
    // A request in +6 starts the list it names in the request table, once.
    constexpr uint32_t REQUESTED = 0x0E0640, OTHER_TILE = 0x0E0080;
    put_tile_frame(hm, OTHER_TILE, 0x0202);
    hm.poke_rom32(TRIPLE_GUNNER_LISTS + 4 * 2, REQUESTED);
    entry(REQUESTED, 7, 0, OTHER_TILE);
    pool_all_free(hm);
    put_coll_list(hm, COLL_HAZARDS, {});
    put_obj(hm, 5, 0,
            GameObj{}.handler(GUNNER).timer(2 << 8).flags(0x40).pos_x(fix(100)).pos_y(fix(70)).hp(fix(1)).frame(TILE)
                .behaviour(0x0E0600).behaviour_timer(5).move_op(0).counter(0).player_index(0).aux(0).hit_by(0));
    ASSERT_TRUE(call(GUNNER, ME).done());
    EXPECT_EQ(obj(ME).timer_byte(), 0);
    EXPECT_EQ(obj(ME).flags(), 0x40) << "taking the request leaves the flags beside it";
    EXPECT_EQ(coll_list(hm, COLL_HAZARDS), std::vector<uint32_t>{ME});
    EXPECT_EQ(obj(ME).frame(), OTHER_TILE);

    // A homing frame turns the gunner and the diver by at most their mover
    // record's limit: 5 degrees from 0 toward player 1's 200. The diver's curve
    // (heading 7, speed 1) moves it down by the direction entry's 2.5 pixels.
    constexpr uint8_t OP_HOME = 15;
    const uint32_t w = work_block(5, 0);
    for (uint32_t i = 0; i < 8; i++) hm.put32(w + 8 + 4 * i, 0);
    hm.put32(w + 8, 7u << 16);
    hm.put32(w + 16, 1u << 16);
    hm.put32(w + 24, 7u << 16);
    hm.poke_rom32(MOVE_DIR_X1 + 4 * 7, 0);
    hm.poke_rom32(MOVE_DIR_Y1 + 4 * 7, 0x00028000);
    const struct {
        uint32_t row, mover;
        int32_t want_y;
    } homing[] = {{GUNNER, 0x0E98C6, fix(70)}, {DIVER, 0x0EAAEE, fix(70) + 0x28000}};
    for (const auto& k : homing) {
        hm.poke_rom32(k.mover, 0);
        hm.poke_rom32(k.mover + 4, 0x00050000);
        put_obj(hm, 5, 0,
                GameObj{}.handler(k.row).timer(0).pos_x(fix(100)).pos_y(fix(70)).hp(fix(1)).hit_by(0).param(w).frame(TILE)
                    .behaviour(0x0E0600).behaviour_timer(5).fire_point(0).move_op(OP_HOME).move_count(5).heading(0)
                    .move_speed(0));
        put_coll_list(hm, COLL_TARGETS, {});
        put_coll_list(hm, COLL_HAZARDS, {});
        ASSERT_TRUE(call(k.row, ME).done()) << hex(k.row);
        EXPECT_EQ(obj(ME).heading(), int32_t(355u << 16)) << hex(k.row);
        EXPECT_EQ(obj(ME).y(), k.want_y) << hex(k.row);
        if (k.row != DIVER) continue;
        EXPECT_EQ(coll_list(hm, COLL_TARGETS), std::vector<uint32_t>{ME}) << "the diver on both lists";
        EXPECT_EQ(coll_list(hm, COLL_HAZARDS), std::vector<uint32_t>{ME});
    }
    // A curve the step cannot finish declines the diver: its pairs 0 and 2
    // agree, so an entry of +1.0 there asks for -speed units, far above 50.
    hm.put32(w + 8, 10u << 16);
    hm.put32(w + 16, 2u << 16);
    hm.put32(w + 24, 10u << 16);
    hm.poke_rom32(MOVE_DIR_Y1, 0x00010000);
    put_obj(hm, 5, 0,
            GameObj{}.handler(DIVER).timer(0).pos_x(fix(100)).pos_y(fix(70)).hp(fix(1)).hit_by(0).param(w).frame(TILE)
                .behaviour(0x0E0600).behaviour_timer(5).fire_point(0).move_op(0).counter(0));
    EXPECT_TRUE(declined_clean(call(DIVER, ME)));
}

// Destroyed or under clear-all, the triple gunner and the diver explode (on
// by 32/20 and 16/16 pixels), for their value to the killer when destroyed;
// caught by the vortex, the value goes to the scoring player, and the triple
// gunner is pulled in on its caught frame, moved by (6, 7). A script step the
// diver cannot decode declines.
TEST_F(PodFamilies, TripleGunnerAndDiverEndForTheirValues) {
    constexpr uint32_t CAUGHT_FRAME = 0x05E3B4;
    // The gun pod's cycle shows one plain frame record at every index.
    hm.poke_rom32(pod_frame_rec(0) + 2, TILE);
    for (uint32_t i = 0; i < 16; i++) hm.poke_rom32(GUN_POD_FRAMES + 4 * i, pod_frame_rec(0));
    constexpr uint32_t BAD_SCRIPT = 0x0E0700;
    hm.poke_rom16(BAD_SCRIPT, 0xFFFF);
    hm.put16(RAM_VORTEX_RADIUS, 0x7000);  // already inside: the pull ends at once
    entry(0x0E0600, 5, 0);
    struct Case {
        const char* what;
        uint32_t row;
        bool vortex, clear_all;
        int32_t hp;
        uint32_t scoring_player_score, killer_score;
        uint32_t explosion;  // 0: none
        int16_t blast_x, blast_y;
        uint32_t caught_frame = 0;  // 0: keeps its own
        int16_t caught_x = 0, caught_y = 0;
    };
    const Case cases[] = {
        {"gunner caught", GUNNER, true, false, fix(1), 300, 0, 0, 0, 0, CAUGHT_FRAME, 106, 77},
        {"gun pod caught", POD, true, false, fix(1), 300, 0, 0, 0, 0, GUN_POD_CAUGHT_FRAME, 104, 86},
        {"gunner destroyed", GUNNER, false, false, 0, 0, 300, EXPL_STATE_SMALL_BURST_SCROLLED, 132, 90},
        {"gunner cleared", GUNNER, false, true, fix(1), 0, 0, EXPL_STATE_SMALL_BURST_SCROLLED, 132, 90},
        {"diver caught", DIVER, true, false, fix(1), 5000, 0, 0, 0, 0},
        {"diver caught under clear-all", DIVER, true, true, fix(1), 5000, 0, 0, 0, 0},
        {"diver destroyed", DIVER, false, false, 0, 0, 5000, EXPL_STATE_BREAK_UP_SCROLLED, 116, 86},
        {"diver below no hit points", DIVER, false, false, int32_t(0xFFFF0001), 0, 5000, EXPL_STATE_BREAK_UP_SCROLLED, 116, 86},
        {"diver cleared", DIVER, false, true, fix(1), 0, 0, EXPL_STATE_BREAK_UP_SCROLLED, 116, 86},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        pool_all_free(hm);
        put_player(hm, 0, PlayerRec{}.lives(2).score(0));
        put_player(hm, 1, PlayerRec{}.lives(-1).score(0));
        hm.put8(RAM_BOMB_STATE, k.vortex ? BOMB_VORTEX : 0);
        hm.put8(RAM_GAME_FLAGS, k.clear_all ? GAME_FLAG_CLEAR_ALL : 0);
        put_obj(hm, 5, 0,
                GameObj{}.handler(k.row).timer(0).move_op(0).counter(0).player_index(0).aux(0).pos_x(fix(100)).pos_y(fix(70)).x(fix(100)).y(fix(70)).hp(k.hp)
                    .hit_by(2).hit_partner(PLAYER_RECS[0]).colour(0x11).base_colour(0x22)
                    .param(work_block(5, 0)).frame(TILE).behaviour(0x0E0600).behaviour_timer(5));
        ASSERT_TRUE(call(k.row, ME).done());
        EXPECT_EQ(score(1), k.scoring_player_score);
        EXPECT_EQ(score(0), k.killer_score);
        EXPECT_EQ(handlers_in_group(3), k.explosion ? std::vector<uint32_t>{k.explosion} : std::vector<uint32_t>{});
        if (k.explosion) {
            EXPECT_EQ(obj(obj_addr(3, 0)).x(), fix(k.blast_x));
            EXPECT_EQ(obj(obj_addr(3, 0)).y(), fix(k.blast_y));
            EXPECT_EQ(word(obj_addr(3, 0) + 88), 0);
            EXPECT_EQ(word(obj_addr(3, 0) + 96), 0);
            EXPECT_EQ(obj(ME).handler(), OBJ_DYING1);
            continue;
        }
        EXPECT_EQ(obj(ME).colour(), 0x22);
        EXPECT_EQ(obj(ME).zoom_y(), GameObj{}.zoom_y()) << "the byte after the colour";
        if (!k.caught_frame) continue;
        EXPECT_EQ(obj(ME).handler(), COLL_STATE_VORTEX_END);
        EXPECT_EQ(obj(ME).frame(), k.caught_frame);
        EXPECT_EQ(obj(ME).x(), fix(k.caught_x));
        EXPECT_EQ(obj(ME).y(), fix(k.caught_y));
    }
    hm.put8(RAM_BOMB_STATE, 0);
    hm.put8(RAM_GAME_FLAGS, 0);
    // A script step they cannot decode, or a frame too large to draw, declines.
    constexpr uint32_t BROKEN = 0x0E0780;
    put_grid_frame(hm, BROKEN, 0, 0, 0x300);  // 65536 x 65536 cells
    const struct {
        uint32_t row;
        uint8_t flags;
        uint32_t frame;
    } declines[] = {{DIVER, OBJ_STEP_DONE, TILE}, {GUNNER, OBJ_STEP_DONE, TILE}, {GUNNER, 0, BROKEN}};
    for (const auto& k : declines) {
        put_obj(hm, 5, 0,
                GameObj{}.handler(k.row).timer(0).pos_x(fix(100)).pos_y(fix(70)).hp(fix(1)).script(BAD_SCRIPT)
                    .flags(k.flags).move_op(0).fire_point(0).param(work_block(5, 0)).frame(k.frame)
                    .behaviour(0x0E0600).behaviour_timer(5));
        EXPECT_TRUE(declined_clean(call(k.row, ME))) << hex(k.row) << " " << hex(k.frame);
    }
    // Off the screen with their check armed, they end there.
    for (const uint32_t row : {GUNNER, DIVER}) {
        put_obj(hm, 5, 0,
                GameObj{}.handler(row).timer(0).flags(OBJ_OFFSCREEN_CHECK).pos_x(fix(400)).pos_y(fix(300)).hp(fix(1))
                    .move_op(0).fire_point(0).param(work_block(5, 0)).frame(TILE).behaviour(0x0E0600).behaviour_timer(5));
        ASSERT_TRUE(call(row, ME).done()) << hex(row);
        EXPECT_EQ(obj(ME).handler(), OBJ_DYING1) << hex(row);
    }
}

TEST_F(PodFamilies, TripleGunnerAndDiverFollowTheScrollAndFlashWhileHit) {
    entry(0x0E0600, 5, 0);
    const uint32_t w = work_block(5, 0);
    for (uint32_t i = 0; i < 8; i++) hm.put32(w + 8 + 4 * i, 0);  // no curve
    const GameObj gunner = GameObj{}.handler(GUNNER).timer(0).flags(0x40).hp(fix(1)).frame(TILE).behaviour(0x0E0600)
                               .behaviour_timer(5).fire_point(0).move_op(0).hit_by(0);
    const GameObj diver = GameObj{}.handler(DIVER).timer(1 << 8).flags(0).hp(fix(1)).frame(TILE).behaviour(0x0E0600)
                              .behaviour_timer(5).move_op(0).hit_by(0).param(w).script(0x0E0700);
    expect_scrolled(GUNNER, gunner, false);
    expect_scrolled(DIVER, diver, true);
    flashes(GUNNER, 5, 0, GameObj(gunner).pos_x(fix(100)).pos_y(fix(60)).base_colour(0x2C));
    flashes(DIVER, 5, 0, GameObj(diver).pos_x(fix(100)).pos_y(fix(60)).base_colour(0x2C));
    // Their shots and explosions spill into the next groups.
    pool_all_free(hm);
    fill_group(hm, 9);
    put_obj(hm, 5, 0, GameObj(gunner).pos_x(fix(100)).pos_y(fix(70)).fire_point(0x00010000));
    ASSERT_TRUE(call(GUNNER, ME).done());
    EXPECT_EQ(handlers_in_group(10), (std::vector<uint32_t>{SHOT_STATE_LAUNCHED, SHOT_STATE_LAUNCHED, SHOT_STATE_LAUNCHED}));
    EXPECT_EQ(word(obj_addr(10, 2) + 88), 135);
    EXPECT_EQ(obj(obj_addr(10, 2)).x(), fix(123));
    for (const auto& [row, o, blast, dx, dy] :
         {std::tuple{GUNNER, gunner, 0x0DC456u, 32, 20}, std::tuple{DIVER, diver, 0x0DC43Eu, 16, 16}}) {
        pool_all_free(hm);
        fill_group(hm, 3);
        put_obj(hm, 5, 0, GameObj(o).x(fix(100)).y(fix(70)).hp(0));
        ASSERT_TRUE(call(row, ME).done());
        EXPECT_EQ(handlers_in_group(4), std::vector<uint32_t>{blast});
        EXPECT_EQ(obj(obj_addr(4, 0)).x(), fix(100 + dx));
        EXPECT_EQ(obj(obj_addr(4, 0)).y(), fix(70 + dy));
        // With both groups full they end all the same, paying for the hit.
        pool_all_free(hm);
        fill_group(hm, 3);
        fill_group(hm, 4);
        hm.put32(obj_addr(4, 0), 0);
        put_player(hm, 0, PlayerRec{}.lives(2).score(0));
        put_obj(hm, 5, 0, GameObj(o).x(fix(100)).y(fix(70)).hp(0).hit_by(2).hit_partner(PLAYER_RECS[0]));
        ASSERT_TRUE(call(row, ME).done());
        EXPECT_EQ(obj(ME).handler(), OBJ_DYING1) << hex(row);
        EXPECT_EQ(score(0), row == GUNNER ? 300u : 5000u);
        EXPECT_EQ(obj(obj_addr(4, 0)).handler(), 0u);
    }
}

TEST_F(PodFamilies, DiverReactsToAPlayerBelowAndToEveryHit) {
    struct Case {
        uint8_t sub, hit_by;
        uint16_t angle;  // the opcode byte and the one after it
        int16_t player_x, player_y;
        uint8_t want_sub;
        uint32_t want_script;
        int16_t lives = 2;
        int16_t x = 100;
        uint8_t flags = OBJ_OFFSCREEN_CHECK;
        int16_t p2_x = 250, p2_lives = -1;  // player 2 apart, at y 62
    };
    const uint32_t OLD = 0x0E0700;
    // Diver at (100, 60): a player below lies within |100 - x - 7| <= 30 and at y >= 62.
    const Case cases[] = {
        {0, 0, 0, 93, 62, 1, 0x0EAB6E},   // straight below
        {0, 0, 0, 63, 62, 1, 0x0EAB6E},   // at the edge of reach
        {0, 0, 0, 62, 62, 0, OLD},        // just out of reach
        {0, 0, 0, 123, 62, 1, 0x0EAB6E},  // at the edge of reach on the other side
        {0, 0, 0, 124, 62, 0, OLD},       // just out of it
        {0, 0, 0, 93, 61, 0, OLD},        // not low enough
        {0, 0, 0, 93, 62, 1, 0x0EAB6E, 0},   // on its last life, still in play
        {0, 0, 0, 93, 62, 0, OLD, -1},       // out of play
        {0, 1, 0, 93, 20, 1, 0x0EAB50},   // hit while watching
        {1, 1, 5, 93, 20, 1, 0x0EAB50},   // hit again while reacting
        {1, 0, 0, 93, 20, 0, 0x0EAB3E},   // reacting, script halted
        {1, 0, 0x0F00, 93, 20, 1, OLD},   // reacting, a motion op still running
        // No other sub-state reacts, hit, halted and with a player below.
        {2, 1, 0, 93, 62, 2, OLD},
        {0x81, 1, 0, 93, 62, 0x81, OLD},
        // Still waiting for the screen (right of the arming span): no reaction.
        {0, 0, 0, 333, 62, 0, OLD, 2, 340, OBJ_WAIT_ONSCREEN},
        // Player 2 below it while player 1 is out of play or out of reach.
        {0, 0, 0, 93, 62, 1, 0x0EAB6E, -1, 100, OBJ_OFFSCREEN_CHECK, 110, 0},
        {0, 0, 0, 20, 62, 1, 0x0EAB6E, 2, 100, OBJ_OFFSCREEN_CHECK, 110, 0},
        {0, 0, 0, 20, 62, 0, OLD, 2, 100, OBJ_OFFSCREEN_CHECK, 110, -1},
    };
    for (const Case& k : cases) {
        put_player(hm, 0, PlayerRec{}.lives(k.lives).pixel_x(k.player_x).pixel_y(k.player_y).score(0));
        put_player(hm, 1, PlayerRec{}.lives(k.p2_lives).pixel_x(k.p2_x).pixel_y(62).score(0));
        put_obj(hm, 5, 0,
                GameObj{}.handler(DIVER).timer(uint16_t(k.sub << 8)).flags(k.flags).pos_x(fix(k.x)).pos_y(fix(60)).hp(fix(1))
                    .hit_by(k.hit_by).angle(k.angle).move_count(5).heading(0).move_speed(0).script(OLD)
                    .param(work_block(5, 0)).frame(TILE)
                    .behaviour(0x0E0600).behaviour_timer(5));
        ASSERT_TRUE(call(DIVER, ME).done());
        EXPECT_EQ(obj(ME).timer_byte(), k.want_sub) << int(k.sub) << " " << k.player_x << "," << k.player_y;
        EXPECT_EQ(obj(ME).script(), k.want_script) << int(k.sub) << " " << k.player_x << "," << k.player_y;
        // A new script asks for its first step; the other flags stay beside the sub-state.
        EXPECT_EQ(obj(ME).flags(), k.flags | (k.want_script != OLD ? OBJ_STEP_DONE : 0));
        EXPECT_EQ(obj(ME).behaviour_timer(), 4) << "its list stepped";
    }
    // "Below" is measured after this frame's curve: moved down by 2.5 pixels,
    // a player 2 pixels below its old height is no longer below it.
    const uint32_t w = work_block(5, 0);
    for (uint32_t i = 0; i < 8; i++) hm.put32(w + 8 + 4 * i, 0);
    hm.put32(w + 8, 7u << 16);
    hm.put32(w + 16, 1u << 16);
    hm.put32(w + 24, 7u << 16);
    hm.poke_rom32(0x0D1EDC + 4 * 7, 0);
    hm.poke_rom32(0x0D2044 + 4 * 7, 0x00028000);
    for (const auto& [player_y, reacts] : {std::pair{int16_t(62), false}, std::pair{int16_t(64), true}}) {
        put_player(hm, 0, PlayerRec{}.lives(2).pixel_x(93).pixel_y(player_y).score(0));
        put_player(hm, 1, PlayerRec{}.lives(-1).score(0));
        put_obj(hm, 5, 0,
                GameObj{}.handler(DIVER).timer(0).flags(OBJ_OFFSCREEN_CHECK).pos_x(fix(100)).pos_y(fix(60)).hp(fix(1))
                    .hit_by(0).angle(0).move_count(5).heading(0).move_speed(0).script(OLD).param(w).frame(TILE)
                    .behaviour(0x0E0600).behaviour_timer(5));
        ASSERT_TRUE(call(DIVER, ME).done()) << player_y;
        EXPECT_EQ(obj(ME).y(), fix(62) + 0x8000) << player_y;
        EXPECT_EQ(obj(ME).timer_byte(), reacts ? 1 : 0) << player_y;
    }
}

}  // namespace
