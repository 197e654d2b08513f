// The turning gun turrets of types 96 and 120 and the hidden target block,
// each called through its row on fabricated records, frame and firing tables.
#include <algorithm>
#include <string>
#include <vector>

#include "game/core/collision.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_pool.h"
#include "game/core/ram.h"
#include "game/core/sprite.h"
#include "game/enemies/stage_enemies_1/enemy_common.h"
#include "game/objects/obj_0D901A.h"
#include "game/objects/obj_0DC076.h"
#include "tests/support/game_kit.h"
#include "tests/support/game_records.h"
#include "tests/support/rom_tables.h"

namespace {

using namespace tq_test;

// Each constant is both the row that call() runs and the handler value that turret() stores, so a
// test changes turret type by changing one number.
constexpr uint32_t T96 = 0x0DC8BE, T120 = 0x0DCDF2, HIDDEN = 0x0DC77A;
constexpr uint32_t REC96 = 0x0DCAEE, REC120 = 0x0DD020;
// Byte offsets inside a turret record. The frame table holds five entries of 10 bytes, so it ends
// at 56 + 50 = 106, well short of the firing list pointers at 216.
constexpr uint32_t FRAME_TABLE = 56, FIRE_LISTS = 216;
constexpr uint32_t FRAMES = 0x0E0000;       // five one-tile frames, 16 bytes apart
constexpr uint32_t FIRE_POINTS = 0x0E0100;  // five {dx, dy}
constexpr uint32_t LISTS = 0x0E0200;        // three firing lists, 64 bytes apart
// Slot 3 of group 5. The tests look for explosions in groups 3 and 4 and for shots in groups 9 and
// 10, so the turret's own record is never mistaken for a spawned one.
constexpr uint32_t TURRET = obj_addr(5, 3);
constexpr uint32_t SPRITE_START = 0x600310;
constexpr uint32_t CATCH_FRAME = 0x063F80, PROJECTOR_CATCH_FRAME = 0x05C6BC, THREE_WAY_CATCH_FRAME = 0x05C454;
// In 16.16 fixed point these are half a pixel and one and a half pixels per frame. The two differ
// and both have a fraction, so swapped axes or a scroll cut to whole pixels would show up in the
// expected positions.
constexpr uint32_t SCROLL_X = 0x00008000, SCROLL_Y = 0x00018000;
constexpr uint32_t T98 = 0x0DDAE0, T123 = 0x0DE214;  // the projector turrets
constexpr uint32_t T97 = 0x0DD314, T121 = 0x0DD6FC;  // the three-way turrets

// Whole pixels to 16.16 fixed point. The shift is done on an unsigned value so that negative
// pixels are well defined: fix(-1) gives 0xFFFF0000.
int32_t fix(int32_t pixels) { return int32_t(uint32_t(pixels) << 16); }

// The frame record a heading selects and the firing list: both reveal the index.
uint32_t frame_index(uint16_t h) { return h % 5; }
// Modulo 3 here against modulo 5 for the frame keeps the two lookups apart: heading 108 selects
// frame 3 and list 0, while 113 selects frame 3 again but list 2.
uint32_t list_index(uint16_t h) { return h % 3; }
uint32_t frame(uint32_t i) { return FRAMES + 16 * i; }
uint32_t fire_point(uint32_t i) { return FIRE_POINTS + 4 * i; }
uint32_t list(uint32_t j) { return LISTS + 64 * j; }
// Gives 200, 207 and 214, so the angle found on a shot tells which list fired it.
uint16_t list_angle(uint32_t j) { return uint16_t(200 + 7 * j); }

// Common fixture. The constructor writes tables in which a value read back reveals the index that
// was used. Tests then place a turret() in slot TURRET, run one frame with call(), and read the
// result through obj(), sub() and heading(). Nothing resets between calls, so a test that runs
// several scenes must itself clear the pool, collision lists or sprite pointer it checks.
class Turret : public GameTest {
protected:
    Turret() {
        pool_all_free(hm);
        rom_geometry(hm);
        rom_words(hm, ROM_AIM_FIRE_CHANCE, 32, [](uint32_t i) { return uint16_t(i * 3); });
        // The tables hold byte offsets, not indices: 10 per frame entry here and 4 per list
        // pointer below, matching the strides used when the records are filled. Heading 108 gives
        // 10 * 3 = 30, the fourth frame entry.
        rom_words(hm, ROM_FRAME_SET_OFFS, 360, [](uint32_t h) { return uint16_t(10 * frame_index(uint16_t(h))); });
        rom_words(hm, ROM_ANIM_DIR_OFFS, 360, [](uint32_t h) { return uint16_t(4 * list_index(uint16_t(h))); });
        for (uint32_t i = 0; i < 5; i++) {
            hm.poke_rom32(frame(i), 0x00010001);
            hm.poke_rom32(frame(i) + 4, 0x01230040 + i);
            // Fire point i is {i + 1, 2i}, so point 0 is {1, 0}. That one pixel is why aims from a
            // turret at x 150 are computed from x 151.
            hm.poke_rom16(fire_point(i), uint16_t(i + 1));
            hm.poke_rom16(fire_point(i) + 2, uint16_t(2 * i));
        }
        for (const uint32_t f : {CATCH_FRAME, PROJECTOR_CATCH_FRAME, THREE_WAY_CATCH_FRAME}) {
            hm.poke_rom32(f, 0x00010001);
            hm.poke_rom32(f + 4, 0x01230040);
        }
        // Both records get the same aim settings and tables. A frame entry is a word, a frame
        // pointer and a fire point pointer, 2 + 4 + 4 bytes.
        for (const uint32_t rec : {REC96, REC120}) {
            record(rec, 0x00050000, 0, 300, 0, 359);
            for (uint32_t i = 0; i < 5; i++) {
                const uint32_t r = rec + FRAME_TABLE + 10 * i;
                hm.poke_rom16(r, uint16_t(0x10 + i));
                hm.poke_rom32(r + 2, frame(i));
                hm.poke_rom32(r + 6, fire_point(i));
            }
            for (uint32_t j = 0; j < 3; j++) hm.poke_rom32(rec + FIRE_LISTS + 4 * j, list(j));
        }
        // Each list: a firing entry of three frames, a silent one of two, a hold.
        for (uint32_t j = 0; j < 3; j++) {
            // An entry takes 12 bytes: duration word, flip word, frame pointer, and a long whose
            // high word is the shot angle. A duration of 0x8000 marks the hold that ends the list.
            const uint32_t l = list(j);
            hm.poke_rom16(l, 3);
            hm.poke_rom16(l + 2, uint16_t(0x20 + j));
            hm.poke_rom32(l + 4, frame(j));
            // The low word 0x1111 is filler. It must not show up in a shot's angle, which is read
            // from the high word alone.
            hm.poke_rom32(l + 8, uint32_t(list_angle(j)) << 16 | 0x1111);
            hm.poke_rom16(l + 12, 2);
            hm.poke_rom16(l + 14, uint16_t(0x30 + j));
            hm.poke_rom32(l + 16, frame(j + 1));
            // Bit 15 of the angle word makes the entry silent, though its low word still carries
            // the list's angle.
            hm.poke_rom32(l + 20, 0x80000000 | list_angle(j));
            hm.poke_rom16(l + 24, 0x8000);
            hm.poke_rom16(l + 26, 0);
        }
        hm.put32(RAM_SPRITE_PTR, SPRITE_START);
        hm.put32(RAM_SCROLL_VEL, SCROLL_X);
        hm.put32(RAM_SCROLL_VEL_Y, SCROLL_Y);
        put_coll_list(hm, COLL_TARGETS, {});
        put_coll_list(hm, COLL_HAZARDS, {});
        // Player 0 is the only one the turret can aim at, because player 1 has -1 lives. Player 1
        // is still the scoring player, so points for a vortex catch and points for a kill land in
        // different records.
        put_player(hm, 0, PlayerRec{}.lives(2).pixel_x(20).pixel_y(30).score(0));
        put_player(hm, 1, PlayerRec{}.lives(-1).score(0));
        hm.put32(RAM_SCORING_PLAYER, PLAYER_RECS[1]);
        // With the chance table holding 3 * i, entry 2 adds 6 to the default bias of 300. The draw
        // is a byte, at most 255, so by default an aim that passes the range and arc tests also
        // passes the fire chance.
        hm.put8(RAM_RANK_BYTE, 0x10);  // chance entry 2
        hm.put16(RAM_RNG3_SEED, 0x0100);
    }
    // Writes the aim settings of one record. The low byte of delay is the count that an aim arms,
    // so the default 0x0103 arms 3. The default bias of 300 takes chance out of the tests that are
    // not about it.
    void record(uint32_t rec, uint32_t step, uint16_t min, uint16_t max, uint16_t low, uint16_t high,
                int16_t bias = 300, uint16_t delay = 0x0103) {
        hm.poke_rom32(rec + MOVER_TURN_STEP, step);
        hm.poke_rom16(rec + MOVER_AIM_MIN, min);
        hm.poke_rom16(rec + MOVER_AIM_MAX, max);
        hm.poke_rom16(rec + MOVER_ARC_LOW, low);
        hm.poke_rom16(rec + MOVER_ARC_HIGH, high);
        hm.poke_rom16(rec + MOVER_FIRE_BIAS, uint16_t(bias));
        hm.poke_rom16(rec + MOVER_FIRE_DELAY, delay);
    }
    // A turret in MAIN at pixel (x, y) after the scroll of this frame.
    GameObj turret(uint32_t state, uint8_t sub, int16_t x = 150, int16_t y = 100) const {
        // The sub-state sits in the high byte of the timer word with the flags below it, and the
        // heading is the high word of parent. pos_x and pos_y are stored one scroll step ahead so
        // that x and y come out as whole pixels after the frame. Heading and last aim are both
        // 113, so the turret does not turn until a new aim is taken. Frame 0 is deliberately not
        // the frame for 113, which is 3.
        return GameObj{}
            .handler(state)
            .timer(uint16_t(sub << 8 | OBJ_OFFSCREEN_CHECK))
            .parent(uint32_t(113) << 16)
            .pos_x(fix(x) + int32_t(SCROLL_X))
            .pos_y(fix(y) + int32_t(SCROLL_Y))
            .x(fix(x))
            .y(fix(y))
            .hp(fix(4))
            .frame(frame(0))
            .fire_point(fire_point(0))
            .speed(113)
            .aux(0)  // no fire delay pending
            .hit_by(0)
            .colour(0x35)
            .base_colour(0x0C)
            .item(5);
    }
    RowResult call(uint32_t row, uint32_t obj = TURRET) { return call_obj_row(row, obj); }
    // Reads a copy of the record from memory, so a value kept from before a call() stays as it
    // was.
    GameObj obj(uint32_t a = TURRET) const { return GameObj::at(hm, a); }
    uint8_t sub() const { return uint8_t(obj().timer() >> 8); }
    uint16_t heading() const { return uint16_t(obj().parent() >> 16); }
};

TEST_F(Turret, VortexThenHitPointsThenClearAllAndNoItem) {
    // The rows pin the order of the checks. The vortex wins even at 0 hit points and under
    // clear-all. Hit points come next, so a turret at 0 still pays its killer under clear-all.
    // Clear-all comes last: with a raw hit point value of 1, just above zero, it destroys the
    // turret and pays nobody.
    struct Case {
        const char* what;
        uint32_t row;
        uint8_t bomb, game_flags;
        int32_t hp;
        uint32_t catch_score, kill_score;
        int16_t ex, ey;  // explosion offset, none when the vortex catches
        int16_t cx, cy;  // where the vortex takes it from
    } cases[] = {
        {"caught at 0 hit points", T96, BOMB_VORTEX, GAME_FLAG_CLEAR_ALL, 0, 800, 0, 0, 0, 20, 20},
        {"destroyed under clear-all, 96", T96, 0, GAME_FLAG_CLEAR_ALL, 0, 0, 800, 36, 38, 0, 0},
        {"destroyed, 120", T120, 0, 0, -1, 0, 800, 36, 9, 0, 0},
        {"caught, 120", T120, BOMB_VORTEX, 0, fix(4), 800, 0, 0, 0, 20, -4},
        {"cleared, 120", T120, 0, GAME_FLAG_CLEAR_ALL, 1, 0, 0, 36, 9, 0, 0},
        {"caught, 98", T98, BOMB_VORTEX, 0, fix(4), 300, 0, 0, 0, 8, 25},
        {"destroyed, 98", T98, 0, 0, 0, 0, 300, 24, 40, 0, 0},
        {"caught, 123", T123, BOMB_VORTEX, 0, fix(4), 300, 0, 0, 0, 8, -8},
        {"destroyed, 123", T123, 0, 0, 0, 0, 300, 24, 7, 0, 0},
        {"caught, 97", T97, BOMB_VORTEX, 0, fix(4), 800, 0, 0, 0, 16, 21},
        {"destroyed, 97", T97, 0, 0, 0, 0, 800, 36, 39, 0, 0},
        {"caught, 121", T121, BOMB_VORTEX, 0, fix(4), 800, 0, 0, 0, 16, -7},
        {"destroyed, 121", T121, 0, 0, -1, 0, 800, 36, 8, 0, 0},
    };
    for (const Case& k : cases) {
        pool_all_free(hm);
        put_player(hm, 0, PlayerRec{}.lives(2).pixel_x(20).pixel_y(30).score(0));
        // Both players are live here and start from 0, so each score shows exactly what this one
        // case paid.
        put_player(hm, 1, PlayerRec{}.lives(2).pixel_x(20).pixel_y(130).score(0));
        hm.put8(RAM_BOMB_STATE, k.bomb);
        hm.put8(RAM_GAME_FLAGS, k.game_flags);
        // The fraction 0x0123 is put in x only, not in pos_x. Finding it in the explosion shows
        // that the offset is added to x as it stood before this frame's scroll; a position taken
        // from pos_x would end in 0000.
        put_obj(hm, 5, 3,
                turret(k.row, 1).hp(k.hp).hit_by(1).hit_partner(obj_addr(9, 7)).colour(0x40).x(0x00960123));
        put_obj(hm, 9, 7, GameObj{}.parent(PLAYER_RECS[0]));
        // The explosion's record keeps a dead object's bytes: the spawn does not clear them.
        put_obj(hm, 3, 0, GameObj{});
        // Marking the slot free after filling it leaves its bytes in place. The two checks on the
        // drift words below depend on that old content.
        obj_set_free(hm, 3, 0, true);
        const RowResult r = call(k.row);
        ASSERT_TRUE(r.done()) << k.what;
        EXPECT_EQ(PlayerRec::at(hm, PLAYER_RECS[0]).score(), k.kill_score) << k.what;
        EXPECT_EQ(PlayerRec::at(hm, PLAYER_RECS[1]).score(), k.catch_score) << k.what;
        // The turret carries item value 5, so an empty slot 0 in group 0 shows that the value was
        // not acted on.
        EXPECT_TRUE(obj_is_free(hm, 0, 0)) << k.what << ": no item";
        if (k.catch_score != 0) {
            EXPECT_EQ(obj().colour(), 0x0C) << k.what;
            // The caught turret is given a fixed frame for its family: one for 96 and 120, one for
            // 98 and 123, one for 97 and 121.
            const uint32_t catch_frame = k.row == T98 || k.row == T123   ? PROJECTOR_CATCH_FRAME
                                         : k.row == T97 || k.row == T121 ? THREE_WAY_CATCH_FRAME
                                                                         : CATCH_FRAME;
            EXPECT_EQ(obj().frame(), catch_frame);
            EXPECT_NE(obj().handler(), k.row) << "handed to the vortex pull";
            // The pull then moves it on from the caught position: run the same pull from there.
            put_obj(hm, 5, 4,
                    turret(k.row, 1).hp(k.hp).hit_by(1).hit_partner(obj_addr(9, 7)).x(0x00960123 + fix(k.cx))
                        .y(fix(100 + k.cy)).frame(catch_frame));
            // The expected position is not worked out by hand. A second turret is put in the next
            // slot, already at the caught position, and the pull is run on it directly. Both must
            // end at the same place.
            ASSERT_EQ(Obj_ExplodeTick(&ctx, obj_addr(5, 4)), 0);
            EXPECT_EQ(obj().x(), obj(obj_addr(5, 4)).x());
            EXPECT_EQ(obj().y(), obj(obj_addr(5, 4)).y());
            EXPECT_TRUE(obj_is_free(hm, 3, 0)) << k.what;
            continue;
        }
        EXPECT_EQ(obj().handler(), OBJ_DYING1) << k.what;
        const GameObj e = obj(obj_addr(3, 0));
        EXPECT_EQ(e.handler(), EXPL_STATE_SMALL_BURST_SCROLLED) << k.what;
        EXPECT_EQ(e.parent(), TURRET);
        EXPECT_EQ(e.x(), 0x00960123 + fix(k.ex)) << k.what;
        EXPECT_EQ(e.y(), fix(100 + k.ey)) << k.what;
        // Only the high word is zeroed by the spawn. Masking the default record with 0xFFFF gives
        // exactly that: high word zero, low word as it was before.
        EXPECT_EQ(e.heading(), GameObj{}.heading() & 0xFFFF) << "drift direction word cleared, the word after it kept";
        EXPECT_EQ(e.move_speed(), GameObj{}.move_speed() & 0xFFFF) << "drift speed word cleared, the word after it kept";
    }
    // Group 3 full: the explosion goes to group 4.
    pool_all_free(hm);
    hm.put8(RAM_BOMB_STATE, 0);
    hm.put8(RAM_GAME_FLAGS, 0);
    // With group 3 taken, the search must move on to group 4. The turret has no hit partner to pay
    // here, so only the placement is checked.
    fill_group(hm, 3);
    put_obj(hm, 5, 3, turret(T96, 1).hp(0).hit_by(0));
    ASSERT_TRUE(call(T96).done());
    EXPECT_EQ(obj(obj_addr(4, 0)).handler(), EXPL_STATE_SMALL_BURST_SCROLLED);
    EXPECT_EQ(obj(obj_addr(4, 0)).x(), fix(150 + 36));
    EXPECT_EQ(obj(obj_addr(4, 0)).y(), fix(100 + 38));
    // Groups 3 and 4 full: no explosion, but it still pays its killer and dies.
    pool_all_free(hm);
    for (const uint32_t g : {3u, 4u}) {
        // The scene before this one put a burst in slot 0 of group 4. Overwriting both slots
        // before filling the groups keeps that old handler from failing the last check.
        put_obj(hm, g, 0, GameObj{});
        fill_group(hm, g);
    }
    put_player(hm, 0, PlayerRec{}.lives(2).pixel_x(20).pixel_y(30).score(0));
    put_obj(hm, 9, 7, GameObj{}.parent(PLAYER_RECS[0]));
    put_obj(hm, 5, 3, turret(T96, 1).hp(0).hit_by(1).hit_partner(obj_addr(9, 7)));
    ASSERT_TRUE(call(T96).done());
    EXPECT_EQ(PlayerRec::at(hm, PLAYER_RECS[0]).score(), 800u);
    EXPECT_EQ(obj().handler(), OBJ_DYING1);
    for (const uint32_t g : {3u, 4u}) EXPECT_NE(obj(obj_addr(g, 0)).handler(), EXPL_STATE_SMALL_BURST_SCROLLED) << g;
}

TEST_F(Turret, ArmsTracksFiresItsHeadingsListAndRecoversWithoutRearming) {
    // The waiting test adds a margin of 64 to x and compares with 400. At 340 the sum is 404 and
    // the turret stays in sub-state 0; at 335 it is 399 and the turret arms.
    put_obj(hm, 5, 3, turret(T120, 0, 150, 100).timer(OBJ_WAIT_ONSCREEN).pos_x(fix(340) + int32_t(SCROLL_X)));
    ASSERT_TRUE(call(T120).done());
    EXPECT_EQ(obj().flags(), OBJ_WAIT_ONSCREEN) << "x 340 + 64 is not below 400";
    EXPECT_EQ(sub(), 0);
    // Continues from the record the first call left behind, changing only the position. The lists
    // and sprite pointer are reset so that what is found afterwards comes from the second call
    // alone.
    put_obj(hm, 5, 3, obj().pos_x(fix(335) + int32_t(SCROLL_X)));
    put_coll_list(hm, COLL_TARGETS, {});
    put_coll_list(hm, COLL_HAZARDS, {});
    hm.put32(RAM_SPRITE_PTR, SPRITE_START);
    RowResult r = call(T120);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(obj().flags(), OBJ_STEP_DONE | OBJ_OFFSCREEN_CHECK);
    EXPECT_EQ(sub(), 1);
    EXPECT_EQ(obj().pixel_x(), 335);
    EXPECT_EQ(coll_list(hm, COLL_TARGETS), std::vector<uint32_t>{TURRET});
    EXPECT_EQ(coll_list(hm, COLL_HAZARDS), std::vector<uint32_t>{TURRET});
    EXPECT_NE(hm.ram32(RAM_SPRITE_PTR), SPRITE_START) << "drawn";
    // An aim that reaches the fire chance draws from this generator, so an unchanged seed shows
    // that no such draw was made.
    EXPECT_FALSE(r.changed(RAM_RNG3_SEED)) << "no aim in the arming frame";

    // Track: the aim from fire point 0 {1, 0} at (150, 100) arms 3 and counts once.
    put_obj(hm, 5, 3, turret(T120, 1));
    ASSERT_TRUE(call(T120).done());
    EXPECT_EQ(obj().colour(), 0x0C) << "unhit: the base colour";
    // The target is the player's position plus (23, 15): 20 + 23 = 43 and 30 + 15 = 45. The source
    // is the turret plus fire point 0, which gives 151 and 100.
    const uint16_t angle = uint16_t(Angle360(&ctx, int16_t(151 - 43), int16_t(100 - 45)));
    EXPECT_EQ(uint16_t(obj().speed()), angle);
    // Guards the next check. The heading starts at 113, and a step down to 108 is only right if
    // the aim lies below it.
    ASSERT_LT(angle, 113);
    EXPECT_EQ(heading(), 108) << "one step of 5 toward the aim";
    EXPECT_EQ(obj().frame(), frame(frame_index(108)));
    EXPECT_EQ(obj().fire_point(), fire_point(frame_index(108)));
    // The aim arms 3 and the same frame counts it down once, leaving 2. The next two calls take it
    // to 1 and then 0, and reaching 0 loads the firing list.
    EXPECT_EQ(obj().aux(), 2);
    ASSERT_TRUE(call(T120).done());
    EXPECT_EQ(obj().aux(), 1);
    EXPECT_EQ(heading(), 108) << "no aim while counting";
    ASSERT_TRUE(call(T120).done());
    const uint32_t j = list_index(108);
    EXPECT_EQ(sub(), 2);
    EXPECT_EQ(obj().behaviour(), list(j));
    EXPECT_EQ(obj().behaviour_timer(), 3);
    EXPECT_EQ(obj().flip(), 0x20 + j);
    // Loading the list does not fire; the first shot belongs to the following frame.
    EXPECT_TRUE(obj_is_free(hm, 9, 0));

    // Fire: the three-frame entry fires in the two frames left of it, then silence.
    std::vector<uint32_t> shots;
    int frames = 0;
    // The limit of 10 ends the loop if the turret never leaves the firing sub-state, so a failure
    // shows as a wrong count and not as a hang.
    while (sub() == 2 && frames < 10) {
        // Taken before the call because the shot's expected position is worked out from the point
        // the turret had before this frame's scroll.
        const GameObj before = obj();
        ASSERT_TRUE(call(T120).done());
        frames++;
        // Nothing runs the shots themselves, so a slot once taken stays taken. Comparing with the
        // addresses already seen picks out the shots new in this frame.
        for (uint32_t s = 0; s < 32; s++) {
            if (obj_is_free(hm, 9, s) || std::find(shots.begin(), shots.end(), obj_addr(9, s)) != shots.end())
                continue;
            shots.push_back(obj_addr(9, s));
            const GameObj shot = obj(obj_addr(9, s));
            EXPECT_EQ(shot.handler(), SHOT_STATE_LAUNCHED_SCROLLED);
            EXPECT_EQ(shot.x(), before.pos_x() - int32_t(SCROLL_X) + fix(29));
            EXPECT_EQ(shot.y(), before.pos_y() - int32_t(SCROLL_Y) + fix(11));
            EXPECT_EQ(shot.heading() >> 16, list_angle(j)) << "angle word +88";
            EXPECT_EQ(shot.frame() >> 16, 16u) << "launch distance word +16";
        }
    }
    // The timer goes 3 to 2 and 2 to 1 with a shot each time. On 1 to 0 the silent entry is
    // loaded, so that third frame fires nothing. Two more frames use up the silent entry and reach
    // the hold, five in all.
    EXPECT_EQ(shots.size(), 2u);
    EXPECT_EQ(frames, 5) << "three frames of fire counting the load, two silent, then the hold";
    EXPECT_EQ(sub(), 3);
    EXPECT_EQ(obj().aux(), 10);
    EXPECT_EQ(obj().frame(), frame(frame_index(108))) << "back to the heading's frame";

    // Recover: the aim keeps turning but its fire delay of 3 never lands.
    for (int left = 9; left >= 1; left--) {
        ASSERT_TRUE(call(T120).done());
        EXPECT_EQ(obj().aux(), left);
        EXPECT_EQ(sub(), 3);
    }
    // Nine steps of 5 from 108 reach 63, but the heading stops once it meets the aim, hence the
    // larger of the two.
    EXPECT_EQ(heading(), std::max<int>(angle, 108 - 9 * 5)) << "nine more steps of 5 toward the aim";
    ASSERT_TRUE(call(T120).done());
    EXPECT_EQ(obj().aux(), 0);
    EXPECT_EQ(sub(), 1);
}

TEST_F(Turret, TheCountDownLoadsTheFiringListOfTheCurrentHeading) {
    // The three headings pick lists 0, 1 and 2 in turn. 108 and 109 are one degree apart and 113
    // shares its frame index with 108, so neither a rounded heading nor the frame index could
    // stand in for the lookup.
    for (const auto& [row, h] : {std::pair{T96, uint16_t(108)}, {T96, uint16_t(109)}, {T120, uint16_t(113)}}) {
        SCOPED_TRACE(h);
        const uint32_t j = list_index(h);
        // A count of 1 reaches 0 in this very call. The player is still in range and the last aim,
        // 113, differs from 108 and 109, so an unchanged heading shows that aiming and turning are
        // both skipped in this frame.
        put_obj(hm, 5, 3, turret(row, 1).parent(uint32_t(h) << 16).aux(1).hit_by(1));
        ASSERT_TRUE(call(row).done());
        EXPECT_EQ(obj().colour(), 0x40) << "hit: the flash";
        EXPECT_EQ(sub(), 2);
        EXPECT_EQ(obj().behaviour(), list(j));
        EXPECT_EQ(obj().behaviour_timer(), 3);
        EXPECT_EQ(obj().flip(), 0x20 + j);
        EXPECT_EQ(heading(), h) << "no aim in that frame";
    }
}

TEST_F(Turret, AFiringFrameShootsOnlyWithANonNegativeAngleWord) {
    // The sign of the 16-bit angle word decides: 0x7FFF is the largest value that fires and 0x8000
    // the first that does not. Zero is a valid angle, not a mark for no shot.
    for (const auto& [angle, fires] : {std::pair{uint16_t(0), true}, {uint16_t(0x7FFF), true}, {uint16_t(0x8000), false}}) {
        SCOPED_TRACE(hex(angle));
        pool_all_free(hm);
        put_obj(hm, 5, 3,
                turret(T96, 2).behaviour(list(0)).behaviour_timer(3).fire_point(uint32_t(angle) << 16 | 0x1111));
        ASSERT_TRUE(call(T96).done());
        EXPECT_EQ(sub(), 2);
        EXPECT_EQ(obj_is_free(hm, 9, 0), !fires);
        if (fires) {
            EXPECT_EQ(obj(obj_addr(9, 0)).heading() >> 16, angle);
            EXPECT_EQ(obj(obj_addr(9, 0)).x(), fix(150 + 29));
            EXPECT_EQ(obj(obj_addr(9, 0)).y(), fix(100 + 36)) << "type 96's muzzle";
        }
    }
    // Group 9 full: the shot goes to group 10.
    pool_all_free(hm);
    fill_group(hm, 9);
    put_obj(hm, 5, 3, turret(T120, 2).behaviour(list(0)).behaviour_timer(3).fire_point(0x00070000));
    ASSERT_TRUE(call(T120).done());
    EXPECT_EQ(obj(obj_addr(10, 0)).handler(), SHOT_STATE_LAUNCHED_SCROLLED);
    EXPECT_EQ(obj(obj_addr(10, 0)).heading() >> 16, 7);
    EXPECT_EQ(obj(obj_addr(10, 0)).y(), fix(100 + 11)) << "type 120's muzzle";
    // Groups 9 and 10 full: no shot, the list steps on in the firing sub-state.
    pool_all_free(hm);
    for (const uint32_t g : {9u, 10u}) {
        // Earlier scenes left launched shots in slot 0 of both groups. They are overwritten so
        // that the closing check can only fail on a new shot.
        put_obj(hm, g, 0, GameObj{});
        fill_group(hm, g);
    }
    put_obj(hm, 5, 3, turret(T120, 2).behaviour(list(0)).behaviour_timer(3).fire_point(0x00070000));
    ASSERT_TRUE(call(T120).done());
    EXPECT_EQ(sub(), 2);
    // A failed spawn must not stall the list: the timer still goes from 3 to 2.
    EXPECT_EQ(obj().behaviour_timer(), 2);
    for (const uint32_t g : {9u, 10u}) EXPECT_NE(obj(obj_addr(g, 0)).handler(), SHOT_STATE_LAUNCHED_SCROLLED) << g;
}

TEST_F(Turret, WithNoCandidateTheHeadingTurnsTowardTheLastAimThroughZero) {
    // Now neither player has a life left, so no aim can be taken. The heading goes on turning
    // toward the aim kept in speed.
    put_player(hm, 0, PlayerRec{}.lives(-1).score(0));
    // Headings are 16.16 degrees, the aim whole degrees, and the step is 5. 350 goes up to 355
    // because that way to 10 is shorter. 358.5 + 5 = 363.5 wraps to 3.5. 8.5 is within one step of
    // 10, so its whole part becomes 10 and the half stays, giving 10.5. 2.5 - 5 wraps to 357.5.
    struct Case {
        uint32_t heading;
        int16_t aim;
        uint32_t want;
    } cases[] = {
        {350u << 16, 10, 355u << 16},
        {0x01668000, 10, 0x00038000},  // 358.5 up through 0
        {0x00088000, 10, 0x000A8000},  // within the step: lands, fraction kept
        {0x00028000, 350, 0x01658000},  // 2.5 down through 0
    };
    for (const auto& k : cases) {
        put_obj(hm, 5, 3, turret(T96, 1).parent(k.heading).speed(k.aim));
        const RowResult r = call(T96);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(obj().parent(), k.want) << hex(k.heading);
        EXPECT_EQ(obj().speed(), k.aim);
        EXPECT_EQ(obj().aux(), 0);
        EXPECT_FALSE(r.changed(RAM_RNG3_SEED));
        // The frame follows the heading after the turn and uses its whole degrees only.
        EXPECT_EQ(obj().frame(), frame(frame_index(uint16_t(k.want >> 16))));
    }
}

TEST_F(Turret, FirePointMustLieInsideTheScreenWindowAndTheArcBounds) {
    // The window is tested at the fire point, not at the turret, so x 38 puts the muzzle at 39,
    // just outside, and x 39 puts it at 40, just inside. On the right, 295 is the last x that
    // arms.
    struct Case {
        const char* what;
        int16_t x, y;  // fire point 0 is {+1, 0}
        uint16_t low, high;
        bool armed;
    } cases[] = {
        {"muzzle x 39", 38, 100, 0, 359, false},   {"muzzle x 40", 39, 100, 0, 359, true},
        {"muzzle x 295", 294, 100, 0, 359, true}, {"muzzle x 296", 295, 100, 0, 359, false},
        {"muzzle y 15", 150, 15, 0, 359, false},  {"muzzle y 224", 150, 224, 0, 359, false},
    };
    for (const Case& k : cases) {
        put_player(hm, 0, PlayerRec{}.lives(2).pixel_x(k.x < 150 ? 200 : 20).pixel_y(k.y > 100 ? 150 : 30).score(0));
        record(REC96, 0x00050000, 0, 300, k.low, k.high);
        // A last aim of 77 serves as a marker. It survives only if no new aim was stored, so the
        // check on speed confirms the one on aux.
        put_obj(hm, 5, 3, turret(T96, 1, k.x, k.y).speed(77));
        ASSERT_TRUE(call(T96).done()) << k.what;
        EXPECT_EQ(obj().aux() != 0, k.armed) << k.what;
        EXPECT_EQ(obj().speed() != 77, k.armed) << k.what;
    }
    // An arc from 300 to 60 wraps through 0.
    struct Arc {
        int16_t px, py;
        bool armed;
    } arcs[] = {{120, 95, true}, {120, 75, true}, {300, 85, false}};
    // With the low bound above the high one, an angle is inside when it is at least 300 or at most
    // 60, not when it meets both conditions.
    record(REC96, 0x00050000, 0, 300, 300, 60);
    for (const Arc& a : arcs) {
        put_player(hm, 0, PlayerRec{}.lives(2).pixel_x(a.px).pixel_y(a.py).score(0));
        put_obj(hm, 5, 3, turret(T96, 1));
        // The first two targets give differences of (8, -10) and (8, 10), mirrored about the axis,
        // and the third gives (-172, 0), on the opposite side. The check on angle below confirms
        // that each target really falls where the table says before the turret's answer is judged.
        const uint16_t angle = uint16_t(Angle360(&ctx, int16_t(151 - (a.px + 23)), int16_t(100 - (a.py + 15))));
        ASSERT_TRUE(call(T96).done());
        EXPECT_EQ(angle >= 300 || angle <= 60, a.armed) << angle;
        EXPECT_EQ(obj().aux() != 0, a.armed) << angle;
    }
}

TEST_F(Turret, FireChanceIsStrictlyBelowAndRankZeroReadsTheFirstWord) {
    hm.put8(RAM_RANK_BYTE, 0);
    hm.put16(RAM_RNG3_SEED, 0x0100);  // draws byte 5
    // The chance is the bias plus table entry 0, which is 0. The draw of 5 is not below 5, so bias
    // 5 stays quiet; it is below 6, so bias 6 arms 3 and counts once to 2.
    for (const int16_t bias : {5, 6}) {
        record(REC96, 0x00050000, 0, 300, 0, 359, bias);  // table entry 0 adds 0
        put_obj(hm, 5, 3, turret(T96, 1));
        // Each draw moves the seed on to 0x0501, so it is set again to give both biases the same
        // draw.
        hm.put16(RAM_RNG3_SEED, 0x0100);
        ASSERT_TRUE(call(T96).done());
        EXPECT_EQ(obj().aux(), bias == 6 ? 2 : 0) << bias;
        EXPECT_EQ(hm.ram16(RAM_RNG3_SEED), 0x0501);
    }
}

TEST_F(Turret, SubStateAboveThreeDeclinesAndOffScreenEndsQuietly) {
    // The tracking turrets know sub-states 0 to 3. An unknown one must be declined with nothing
    // written, unlike the three-way turrets, which accept it and do nothing.
    put_obj(hm, 5, 3, turret(T96, 4));
    EXPECT_TRUE(declined_clean(call(T96)));
    put_obj(hm, 5, 3, turret(T120, 1, -65, 100));
    const RowResult r = call(T120);
    ASSERT_TRUE(r.done());
    // Leaving the screen also ends in the dying handler, but without the burst and without adding
    // the turret to the target list in that frame.
    EXPECT_EQ(obj().handler(), OBJ_DYING1);
    EXPECT_TRUE(obj_is_free(hm, 3, 0)) << "no explosion";
    EXPECT_TRUE(coll_list(hm, COLL_TARGETS).empty());
}

TEST_F(Turret, HiddenBlockIsATargetOnlyAndShowsOnlyWhileFlashing) {
    // Zero and negative hit points are handed back untouched, so this row does not handle the
    // block's destruction itself.
    for (const int32_t hp : {0, -1}) {
        put_obj(hm, 5, 3, turret(HIDDEN, 0).hp(hp));
        EXPECT_TRUE(declined_clean(call(HIDDEN))) << hp;
    }
    struct Case {
        uint8_t hit_by;
        bool drawn;
    } cases[] = {{0, false}, {1, true}};
    for (const Case& k : cases) {
        // The sprite pointer and target list are reset for each case; otherwise the first case's
        // entry would still be there for the second.
        hm.put32(RAM_SPRITE_PTR, SPRITE_START);
        put_coll_list(hm, COLL_TARGETS, {});
        put_obj(hm, 5, 3, turret(HIDDEN, 0).timer(0).colour(0).base_colour(0).hit_by(k.hit_by));
        ASSERT_TRUE(call(HIDDEN).done());
        EXPECT_EQ(coll_list(hm, COLL_TARGETS), std::vector<uint32_t>{TURRET});
        EXPECT_TRUE(coll_list(hm, COLL_HAZARDS).empty());
        EXPECT_EQ(hm.ram32(RAM_SPRITE_PTR) != SPRITE_START, k.drawn) << int(k.hit_by);
        EXPECT_EQ(obj().x(), fix(150));
        EXPECT_EQ(obj().y(), fix(100));
    }
    // Still waiting for the screen: the off-screen test is not made.
    put_obj(hm, 5, 3, turret(HIDDEN, 0).timer(OBJ_WAIT_ONSCREEN | OBJ_OFFSCREEN_CHECK).pos_x(fix(500)));
    ASSERT_TRUE(call(HIDDEN).done());
    EXPECT_EQ(obj().handler(), HIDDEN);
    put_obj(hm, 5, 3, turret(HIDDEN, 0).timer(OBJ_OFFSCREEN_CHECK).pos_x(fix(500)));
    ASSERT_TRUE(call(HIDDEN).done());
    EXPECT_EQ(obj().handler(), OBJ_DYING1);
    // Clear-all removes the block even though it still has its full hit points.
    put_obj(hm, 5, 3, turret(HIDDEN, 0));
    hm.put8(RAM_GAME_FLAGS, GAME_FLAG_CLEAR_ALL);
    ASSERT_TRUE(call(HIDDEN).done());
    EXPECT_EQ(obj().handler(), OBJ_DYING1);
}

// ---- projector turrets and their hazards ------------------------------------------

constexpr uint32_t LIST98 = 0x0DDCC8, LIST123 = 0x0DE3F8;
// Each hazard has two handlers: the first places it and loads its list, and the second, the MAIN
// one, runs it on later frames.
constexpr uint32_t SEEN98 = 0x0DE064, SEEN98_MAIN = 0x0DE0B6, HID98 = 0x0DE140, HID98_MAIN = 0x0DE18C;
constexpr uint32_t SEEN123 = 0x0DE794, SEEN123_MAIN = 0x0DE7E0, HID123 = 0x0DE86A, HID123_MAIN = 0x0DE8B0;
// Both invisible hazards share this list, while each visible one has its own.
constexpr uint32_t HID_LIST = 0x0DE1D4;

// Adds what the projector turrets need to the base fixture: direction tables, one looping list per
// turret type, and the records and lists of the four hazards they place.
class Projector : public Turret {
protected:
    Projector() {
        rom_directions(hm);
        // A firing entry of two frames at angle 30 (type 123: 31), a silent one, a hold.
        for (const uint32_t l : {LIST98, LIST123}) {
            // Different angles for the two types show that each one loads its own list.
            const uint16_t angle = l == LIST98 ? 30 : 31;
            hm.poke_rom16(l, 2);
            hm.poke_rom16(l + 2, 0x05);
            hm.poke_rom32(l + 4, frame(1));
            hm.poke_rom32(l + 8, uint32_t(angle) << 16 | 0x2222);
            hm.poke_rom16(l + 12, 1);
            hm.poke_rom16(l + 14, 0x06);
            hm.poke_rom32(l + 16, frame(2));
            hm.poke_rom32(l + 20, 0x8000001E);
            hm.poke_rom16(l + 24, 0x8000);
            hm.poke_rom16(l + 26, 0);
        }
        // Hazard records and lists, each telling itself apart.
        for (const uint32_t init : {0x0DE0E4u, 0x0DE1B4u, 0x0DE80Eu, 0x0DE8D8u}) {
            // The word at +20 becomes the hazard's hit points. Using the low byte of the record's
            // own address, such as 0xE4 or 0xB4, makes a hazard that read the wrong record stand
            // out.
            hm.poke_rom16(init + 20, uint16_t(init & 0xFF));
            hm.poke_rom16(init + 22, 1);
            hm.poke_rom32(init + 24, 0xFFF80008);
            hm.poke_rom32(init + 28, 0xFFF40006);
        }
        for (const uint32_t l : {0x0DE104u, HID_LIST, 0x0DE82Eu}) {
            // Two frames and then a hold, so a hazard lives through one MAIN call and dies in the
            // second.
            hm.poke_rom16(l, 2);
            hm.poke_rom16(l + 2, uint16_t(l & 0x7F));
            hm.poke_rom32(l + 4, frame(3));
            hm.poke_rom32(l + 8, 0);
            hm.poke_rom16(l + 12, 0x8000);
            hm.poke_rom16(l + 14, 0);
        }
    }
    // Addresses of the slots in use, in slot order, so comparing with a literal list checks both
    // which slots were taken and that there are no others.
    std::vector<uint32_t> live(uint32_t group) const {
        std::vector<uint32_t> out;
        for (uint32_t s = 0; s < 32; s++)
            if (!obj_is_free(hm, group, s)) out.push_back(obj_addr(group, s));
        return out;
    }
};

TEST_F(Projector, ArmingStartsTheListAndEachFiringFramePlacesAVisibleThenAnInvisibleHazard) {
    put_obj(hm, 5, 3, turret(T98, 0).timer(OBJ_WAIT_ONSCREEN).frame(frame(0)));
    ASSERT_TRUE(call(T98).done());
    EXPECT_EQ(sub(), 1);
    EXPECT_EQ(obj().behaviour(), LIST98);
    EXPECT_EQ(obj().behaviour_timer(), 2);
    EXPECT_EQ(obj().frame(), frame(1));
    // Arming loads the firing entry but places nothing; the first pair comes in the next frame.
    EXPECT_TRUE(live(9).empty());

    ASSERT_TRUE(call(T98).done());
    ASSERT_EQ(live(9), (std::vector<uint32_t>{obj_addr(9, 0), obj_addr(9, 1)}));
    EXPECT_EQ(obj(obj_addr(9, 0)).handler(), SEEN98);
    EXPECT_EQ(obj(obj_addr(9, 1)).handler(), HID98);
    for (const uint32_t h : live(9)) {
        EXPECT_EQ(obj(h).heading() >> 16, 30);
        // The hazard keeps the turret's address because it works out its own position from the
        // turret when it first runs.
        EXPECT_EQ(obj(h).parent(), TURRET);
        EXPECT_EQ(obj(h).param(), 0u);
    }
    ASSERT_TRUE(call(T98).done());  // the silent entry
    ASSERT_TRUE(call(T98).done());  // the hold: the list restarts
    // The restart loads the firing entry again, and like arming it places nothing in that frame,
    // so the first pair is still the only one.
    EXPECT_EQ(live(9).size(), 2u);
    EXPECT_EQ(obj().behaviour(), LIST98);
    EXPECT_EQ(obj().behaviour_timer(), 2);
    EXPECT_EQ(sub(), 1);

    // With one record left in the shot groups only the visible hazard comes.
    for (uint32_t s = 0; s < 32; s++) obj_set_free(hm, 10, s, false);
    // Slots 0 and 1 still hold the first pair, so marking slots 3 to 31 as taken leaves slot 2 as
    // the only free record in either shot group.
    for (uint32_t s = 3; s < 32; s++) obj_set_free(hm, 9, s, false);
    put_obj(hm, 5, 3, turret(T123, 1).behaviour(LIST123).behaviour_timer(2).fire_point(0x001F0000));
    ASSERT_TRUE(call(T123).done());
    EXPECT_EQ(obj(obj_addr(9, 2)).handler(), SEEN123);
    EXPECT_EQ(obj(obj_addr(9, 2)).heading() >> 16, 31);

    // With group 9 full the pair goes to group 10.
    pool_all_free(hm);
    fill_group(hm, 9);
    put_obj(hm, 5, 3, turret(T98, 1).behaviour(LIST98).behaviour_timer(2).fire_point(0x001E0000));
    ASSERT_TRUE(call(T98).done());
    EXPECT_EQ(live(10), (std::vector<uint32_t>{obj_addr(10, 0), obj_addr(10, 1)}));
    EXPECT_EQ(obj(obj_addr(10, 0)).handler(), SEEN98);
    EXPECT_EQ(obj(obj_addr(10, 1)).handler(), HID98);

    // Angles 0 and 0x7FFF still fire their own pair; a negative one (bit 15) does not.
    struct Angle {
        // The high word of point is the angle. The two types are mixed with zero, the largest
        // positive and two negative values, so the sign test is checked on both.
        uint32_t row, point, seen, hidden;  // no pair when seen is 0
    } angles[] = {
        {T98, 0x00000000, SEEN98, HID98},
        {T123, 0x7FFF0000, SEEN123, HID123},
        {T98, 0x80000000, 0, 0},
        {T123, 0xFFFF0000, 0, 0},
    };
    for (const Angle& a : angles) {
        SCOPED_TRACE(hex(a.row) + " " + hex(a.point));
        pool_all_free(hm);
        const uint32_t list = a.row == T98 ? LIST98 : LIST123;
        put_obj(hm, 5, 3, turret(a.row, 1).behaviour(list).behaviour_timer(2).fire_point(a.point));
        ASSERT_TRUE(call(a.row).done());
        if (a.seen == 0) {
            EXPECT_TRUE(live(9).empty());
            continue;
        }
        ASSERT_EQ(live(9), (std::vector<uint32_t>{obj_addr(9, 0), obj_addr(9, 1)}));
        EXPECT_EQ(obj(obj_addr(9, 0)).handler(), a.seen);
        EXPECT_EQ(obj(obj_addr(9, 1)).handler(), a.hidden);
        for (const uint32_t h : live(9)) EXPECT_EQ(obj(h).heading() >> 16, a.point >> 16);
    }
}

TEST_F(Projector, SubStateTwoDeclinesBeforeAnyWrite) {
    for (const uint32_t row : {T98, T123}) {
        put_obj(hm, 5, 3, turret(row, 2));
        // Projector turrets have no separate recovery state: their list simply loops in sub-state
        // 1, and 2 is already unknown to them.
        EXPECT_TRUE(declined_clean(call(row))) << hex(row);
    }
}

TEST_F(Projector, HazardsArePlacedAlongTheDegreeTablesAndOnlyTheVisibleOnesDraw) {
    struct Case {
        uint32_t row, main, init, list;
        // The offset from the turret is 16 pixels across and drop pixels down, plus reach times
        // the unit direction of the heading. The visible hazard stands twice as far out as the
        // invisible one, 50 against 25.
        int32_t drop, reach;
        bool drawn;
    } cases[] = {
        {SEEN98, SEEN98_MAIN, 0x0DE0E4, 0x0DE104, 32, 50, true},
        {HID98, HID98_MAIN, 0x0DE1B4, HID_LIST, 32, 25, false},
        {SEEN123, SEEN123_MAIN, 0x0DE80E, 0x0DE82E, 0, 50, true},
        {HID123, HID123_MAIN, 0x0DE8D8, HID_LIST, 0, 25, false},
    };
    constexpr uint32_t HAZARD = obj_addr(9, 4);
    for (const Case& k : cases) {
        hm.put32(RAM_SPRITE_PTR, SPRITE_START);
        // The fractions 0x0123 and 0x0456 must come through into the hazard's position, which
        // shows that the turret's full fixed-point values are used.
        put_obj(hm, 5, 3, turret(T98, 1).x(0x00960123).y(0x00640456));
        put_obj(hm, 9, 4, GameObj{}.handler(k.row).parent(TURRET).heading(int32_t(137u << 16)).flags(0x10));
        ASSERT_TRUE(call(k.row, HAZARD).done()) << hex(k.row);
        const GameObj h = obj(HAZARD);
        EXPECT_EQ(h.handler(), k.main);
        // The sum is done in unsigned arithmetic so that negative direction entries wrap in a
        // defined way. The horizontal part reads the table at 137 and the vertical part at 137 +
        // 90 = 227.
        EXPECT_EQ(uint32_t(h.x()), 0x00960123u + (16u << 16) + uint32_t(k.reach) * uint32_t(dir_entry(1, 137)));
        EXPECT_EQ(uint32_t(h.y()),
                  0x00640456u + uint32_t(k.drop << 16) + uint32_t(k.reach) * uint32_t(dir_entry(1, 137 + 90)));
        EXPECT_EQ(h.hp(), fix(int32_t(k.init & 0xFF)));
        EXPECT_EQ(h.behaviour(), k.list);
        EXPECT_EQ(hm.ram32(RAM_SPRITE_PTR) != SPRITE_START, k.drawn) << hex(k.row);

        // MAIN: scrolls its own point, a hazard only, until its list holds.
        hm.put32(RAM_SPRITE_PTR, SPRITE_START);
        put_coll_list(hm, COLL_TARGETS, {});
        put_coll_list(hm, COLL_HAZARDS, {});
        ASSERT_TRUE(call(k.main, HAZARD).done());
        EXPECT_EQ(obj(HAZARD).x(), h.x() - int32_t(SCROLL_X));
        EXPECT_EQ(obj(HAZARD).y(), h.y() - int32_t(SCROLL_Y));
        EXPECT_EQ(coll_list(hm, COLL_HAZARDS), std::vector<uint32_t>{HAZARD});
        EXPECT_TRUE(coll_list(hm, COLL_TARGETS).empty());
        EXPECT_EQ(hm.ram32(RAM_SPRITE_PTR) != SPRITE_START, k.drawn) << hex(k.main);
        // The list's two frames run out in this second call, and its hold ends the hazard instead
        // of restarting the list as it does for the turret.
        ASSERT_TRUE(call(k.main, HAZARD).done());
        EXPECT_EQ(obj(HAZARD).handler(), OBJ_DYING1) << hex(k.main);
    }
}

// ---- three-way turrets -----------------------------------------------------------

constexpr uint32_t REST97 = 0x0DD642, REST121 = 0x0DDA26, FIRE97 = 0x0DD670, FIRE121 = 0x0DDA54;

TEST_F(Turret, ThreeWayFanGoesOutInOrderStopsAtTheFirstFailureAndRestsByRank) {
    struct Case {
        uint32_t row, rest, fire;
        int16_t muzzle_y;
        uint16_t angles[3];
        // Rank 0x30 gives 30 - 3 = 27 and 0xF0 gives 30 - 15 = 15. Read as signed, 0xF0 would be
        // -16 and the rest would come out as 31.
        uint8_t rank, rest_frames;  // 30 - rank / 16, the rank byte unsigned
    } cases[] = {
        {T97, REST97, FIRE97, 44, {128, 148, 167}, 0x30, 27},
        {T121, REST121, FIRE121, 3, {232, 212, 193}, 0xF0, 15},
    };
    for (const Case& k : cases) {
        hm.put8(RAM_RANK_BYTE, k.rank);
        // Room for the whole fan, then for two shots only.
        for (const uint32_t free_slots : {3u, 2u}) {
            SCOPED_TRACE(hex(k.row) + " with " + std::to_string(free_slots) + " free");
            pool_all_free(hm);
            // Group 10 is closed so that group 9 alone sets the number of shots that fit, 3 or 2.
            for (uint32_t s = 0; s < 32; s++) obj_set_free(hm, 10, s, false);
            for (uint32_t s = free_slots; s < 32; s++) obj_set_free(hm, 9, s, false);
            // The rest pose is a flip word, a frame pointer and a fire point pointer. It is read
            // straight from this address and not through a list.
            hm.poke_rom16(k.rest, 0x0044);
            hm.poke_rom32(k.rest + 2, frame(4));
            hm.poke_rom32(k.rest + 6, fire_point(3));
            // A firing entry of two frames, a hold.
            hm.poke_rom16(k.fire, 2);
            hm.poke_rom32(k.fire + 4, frame(2));
            hm.poke_rom32(k.fire + 8, 0x00001234);
            hm.poke_rom16(k.fire + 12, 0x8000);
            hm.poke_rom16(k.fire + 14, 0);
            // The angle word is 0, which allows firing, but the three shots take their own fixed
            // angles. Here the word serves only as a switch.
            put_obj(hm, 5, 3, turret(k.row, 4).behaviour(k.fire).behaviour_timer(2).fire_point(0x00001234));
            ASSERT_TRUE(call(k.row).done());
            for (uint32_t i = 0; i < free_slots; i++) {
                const GameObj shot = obj(obj_addr(9, i));
                EXPECT_EQ(shot.handler(), SHOT_STATE_LAUNCHED_SCROLLED);
                EXPECT_EQ(shot.heading() >> 16, k.angles[i]) << "shot " << i;
                EXPECT_EQ(shot.x(), fix(150 + 39));
                EXPECT_EQ(shot.y(), fix(100 + k.muzzle_y));
                EXPECT_EQ(shot.frame() >> 16, 27u);
            }
            // The timer goes from 1 to 0, the hold is reached, and the turret takes its rest pose.
            // This happens after a full fan and after one cut short, so a failed shot does not
            // hold up the cycle.
            ASSERT_TRUE(call(k.row).done());
            EXPECT_EQ(sub(), 5);
            EXPECT_EQ(obj().frame(), frame(4));
            EXPECT_EQ(obj().flip(), 0x44);
            EXPECT_EQ(obj().fire_point(), fire_point(3));
            EXPECT_EQ(obj().aux(), k.rest_frames);
            EXPECT_EQ(obj().parent(), uint32_t(113) << 16) << "a three-way turret never turns";
        }
        // One record left in group 9: the fan goes on in group 10.
        pool_all_free(hm);
        fill_group(hm, 9);
        // One free record at the end of group 9 makes the fan split: the first shot takes it and
        // the other two go to slots 0 and 1 of group 10, still in angle order.
        obj_set_free(hm, 9, 31, true);
        put_obj(hm, 5, 3, turret(k.row, 4).behaviour(k.fire).behaviour_timer(2).fire_point(0x00001234));
        ASSERT_TRUE(call(k.row).done());
        EXPECT_EQ(obj(obj_addr(9, 31)).heading() >> 16, k.angles[0]);
        EXPECT_EQ(obj(obj_addr(10, 0)).heading() >> 16, k.angles[1]);
        EXPECT_EQ(obj(obj_addr(10, 1)).heading() >> 16, k.angles[2]);
    }
    put_obj(hm, 5, 3, turret(T97, 6));
    const RowResult r = call(T97);
    EXPECT_TRUE(r.done()) << "an unknown sub-state only does no work";
}

TEST_F(Turret, ThreeWayWindsUpOnItsFirstAimFiresOnItsSecondAndAimsAgainAfterItsRest) {
    // The cycle walked here is sub-state 1 first aim, 2 wind-up, 3 second aim, 4 fire, 5 rest,
    // then back to 1. The addresses are the two aim records and the two lists that each type uses.
    struct Case {
        uint32_t row, first, second, wind_up, fire;
    } cases[] = {
        {T97, 0x0DD5D2, 0x0DD60A, 0x0DD64C, FIRE97},
        {T121, 0x0DD9B6, 0x0DD9EE, 0x0DDA30, FIRE121},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(hex(k.row));
        // The two aim records differ only in their fire delays, 2 and 4.
        record(k.first, 0, 0, 300, 0, 359, 300, 0x0102);
        // The turn step is 0 in both records, and the heading checked further down must stay at
        // 113.
        record(k.second, 0, 0, 300, 0, 359, 300, 0x0104);
        // The fire list's entry has a negative angle word: it fires nothing.
        for (const uint32_t l : {k.wind_up, k.fire}) {
            // Twenty frames is longer than the ten of the wind-up, so the list cannot run out
            // first. Ten frames later its timer stands at 20 - 10 = 10.
            hm.poke_rom16(l, 20);
            hm.poke_rom16(l + 2, l == k.wind_up ? 0x0011 : 0x0012);
            hm.poke_rom32(l + 4, frame(l == k.wind_up ? 1 : 2));
            // For the wind-up entry this long is a fire point address, which the second aim then
            // uses as its source. For the fire entry it is the angle word.
            hm.poke_rom32(l + 8, l == k.wind_up ? fire_point(0) : 0xFFFF0000);
        }
        put_obj(hm, 5, 3, turret(k.row, 1));
        // The first aim arms 2 and counts it once in the same frame; the next frame winds up.
        ASSERT_TRUE(call(k.row).done());
        EXPECT_EQ(sub(), 1);
        EXPECT_EQ(obj().aux(), 1);
        ASSERT_TRUE(call(k.row).done());
        EXPECT_EQ(sub(), 2);
        EXPECT_EQ(obj().behaviour(), k.wind_up);
        EXPECT_EQ(obj().frame(), frame(1));
        EXPECT_EQ(obj().aux(), 10);
        // Ten frames of the wind-up list.
        for (int left = 9; left >= 1; left--) {
            ASSERT_TRUE(call(k.row).done());
            EXPECT_EQ(sub(), 2);
            EXPECT_EQ(obj().aux(), left);
        }
        ASSERT_TRUE(call(k.row).done());
        EXPECT_EQ(sub(), 3);
        EXPECT_EQ(obj().behaviour_timer(), 10);
        // The second aim arms 4; its count-down starts the fire list.
        ASSERT_TRUE(call(k.row).done());
        EXPECT_EQ(obj().aux(), 3);
        // The count stands at 3 after the frame that armed it, so three more frames bring it to 0
        // and start the fire list.
        for (int f = 0; f < 3; f++) ASSERT_TRUE(call(k.row).done());
        EXPECT_EQ(sub(), 4);
        EXPECT_EQ(obj().behaviour(), k.fire);
        EXPECT_EQ(obj().frame(), frame(2));
        EXPECT_EQ(obj().parent(), uint32_t(113) << 16) << "its aims never turn it";
        ASSERT_TRUE(call(k.row).done());
        EXPECT_EQ(sub(), 4);
        EXPECT_TRUE(obj_is_free(hm, 9, 0));
        // The rest's last frame hands back to the first aim.
        put_obj(hm, 5, 3, turret(k.row, 5).aux(2));
        ASSERT_TRUE(call(k.row).done());
        EXPECT_EQ(sub(), 5);
        ASSERT_TRUE(call(k.row).done());
        EXPECT_EQ(sub(), 1);
        // With nobody in range neither aim arms: +35 stays 0 (no count from 0) and it waits.
        record(k.first, 0, 0, 0, 0, 359, 300, 0x0102);
        record(k.second, 0, 0, 0, 0, 359, 300, 0x0104);
        for (const uint8_t s : {uint8_t(1), uint8_t(3)}) {
            put_obj(hm, 5, 3, turret(k.row, s));
            ASSERT_TRUE(call(k.row).done());
            EXPECT_EQ(sub(), s);
            EXPECT_EQ(obj().aux(), 0);
        }
    }
}

}  // namespace
