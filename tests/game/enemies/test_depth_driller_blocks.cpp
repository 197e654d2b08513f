// The depth attacker and its beam, the terrain driller, the deflector and the
// wall blocks with their fragments, each state called through its row on
// fabricated stat and block records, part tables, animation lists, carving
// rows and a terrain bitmap.
#include <algorithm>
#include <vector>

#include "game/core/collision.h"
#include "game/core/hw.h"
#include "game/core/obj_common.h"
#include "game/core/ram.h"
#include "game/core/sounds.h"
#include "game/core/sprite.h"
#include "game/enemies/stage_enemies_1/enemy_common.h"
#include "game/enemies/stage_enemies_1/fn_0D87F2.h"
#include "game/enemies/stage_enemies_1/obj_0D7DD8.h"
#include "game/objects/obj_13E4EE.h"
#include "game/objects/objects_ram.h"
#include "native/tq_game_ram.h"
#include "tests/game/objects/effect_fixture.h"
#include "tests/support/game_kit.h"
#include "tests/support/game_records.h"
#include "tests/support/obj_lifecycle.h"
#include "tests/support/rom_tables.h"

namespace {

using namespace tq_test;

// Each of these addresses does double duty: a test calls a state's row by it, and an object's
// handler field holds it to name the state that runs next. Comparing me().handler() with one of
// them is therefore how a transition is checked.
constexpr uint32_t START = 0x0D7DD8, SLIDE = 0x0D7EAE, UNFOLD = 0x0D7F0E, APPROACH = 0x0D7F52, HOLD = 0x0D7F8E;
constexpr uint32_t BEAM_WAIT = 0x0D8030, CHARGE = 0x0D808C, MOVE = 0x0D8164, ATTACKER_END = 0x0D823E;
constexpr uint32_t BEAM_START = 0x0D853C, BEAM = 0x0D8574;
constexpr uint32_t DRILL_END = 0x0D89F2;
constexpr uint32_t DEFLECTOR = 0x0D8AF2, DEFLECTOR_END = 0x0D8BAC;
constexpr uint32_t SET_OF_4 = 0x0D8C7E, SET_OF_3 = 0x0D8CEE, SET_OF_1 = 0x0D8D22;
constexpr uint32_t BLOCK_START = 0x0D8D30, BLOCK = 0x0D8DC4, BLOCK_END = 0x0D8E42;
constexpr uint32_t FRAGMENT_START = 0x0D8F4C, FRAGMENT = 0x0D8F9A;
// The object under test sits in slot 1 of group 5, which leaves slot 0 as the first free one. A
// child spawned into group 5, such as the attacker's beam, is then expected at obj_addr(5, 0).
constexpr uint32_t ME = obj_addr(5, 1);
constexpr uint32_t TILE = 0x1C0000;  // one tile, attribute 5

// Positions, speeds and hit points are 16.16 fixed point. The shift is done on the unsigned value
// so that negative pixels are fine too: fix(-10) is 0xFFF60000.
int32_t fix(int32_t pixels) { return int32_t(uint32_t(pixels) << 16); }

struct Sprite {
    uint16_t tile;
    int16_t x, y;
};
// The entries drawn from the start of the list, x and y as 12-bit signed values.
std::vector<Sprite> sprites(const HandMachine& hm) {
    std::vector<Sprite> out;
    // The pointer in RAM marks the next free entry, so this reads all that was drawn since it was
    // last set to SPRITE_FIRST. A test that wants one frame alone has to put the pointer back
    // first.
    for (uint32_t a = SPRITE_FIRST; a < hm.ram32(RAM_SPRITE_PTR); a += SPRITE_ENTRY_SIZE) {
        // Shifting left by 4 drops the upper four bits, and the signed shift back copies bit 11
        // down from the top: 0x0FFE becomes 0xFFE0 and then -2.
        auto twelve = [](uint16_t v) { return int16_t(int16_t(v << 4) >> 4); };
        out.push_back({hm.ram16(a), twelve(hm.ram16(a + 4)), twelve(hm.ram16(a + 6))});
    }
    return out;
}

// Common ground for all the families: free slots, empty collision lists, a fresh sprite list, two
// players with no points and the sounds that may be played. A test places one object at ME, runs
// one of its rows through tick or call_fn and then reads the object, the lists and the registers
// back.
class Families : public GameTest {
protected:
    Families() {
        pool_all_free(hm);
        rom_geometry(hm);
        put_tile_frame(hm, TILE, 0x0321);
        put_tile_frame(hm, DEPTH_ATTACKER_FRAME_CAUGHT, 0x0BAD);
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        put_coll_list(hm, COLL_TARGETS, {});
        put_coll_list(hm, COLL_HAZARDS, {});
        // A sound has a second number 83 higher, which is used while RAM_SND_ALT is set: 12 turns
        // into 95, and the beam's 42 into 125. All four need a command here, since tests run with
        // the flag both ways.
        put_sound_commands(hm, {12, SOUND_BEAM, SOUND_BEAM + SOUND_ALT_SHIFT, 12 + 83});
        hm.poke_rom16(0x0CC116, 8);    // top limit
        hm.poke_rom16(0x0CC118, 230);  // bottom limit
        put_player(hm, 0, PlayerRec{}.lives(2).pixel_x(40).pixel_y(60).score(0));
        put_player(hm, 1, PlayerRec{}.lives(1).pixel_x(250).pixel_y(200).score(0));
        // The scoring player is player 1 while most kills are credited to a shot of player 0.
        // Points paid through the wrong route thus end up in the other score and show.
        hm.put32(RAM_SCORING_PLAYER, PLAYER_RECS[1]);
    }
    // Writes the whole record at ME, so anything set on it earlier is lost and single fields have
    // to be set afterwards. A frame equal to the one of a plain GameObj counts as not given and
    // becomes TILE.
    void place(uint32_t state, int16_t x, int16_t y, GameObj o = GameObj{}) {
        // TILE unless the caller gave a frame.
        const bool framed = o.frame() != GameObj{}.frame();
        put_obj(hm, 5, 1, o.handler(state).x(fix(x)).y(fix(y)).frame(framed ? o.frame() : TILE));
    }
    // Changes one field by its byte offset, reading the record, patching the copy and writing it
    // all back. The width of T matters because neighbours are separate fields: the word at 62 is a
    // frame timer, while the word at 64 must stay as it was.
    template <class T> void set(uint32_t off, T v) {
        GameObj o = GameObj::at(hm, ME);
        o.put<T>(off, v);
        o.write(hm, ME);
    }
    template <class T> T get(uint32_t off) const { return me().get<T>(off); }
    GameObj me() const { return GameObj::at(hm, ME); }
    GameObj obj(uint32_t a) const { return GameObj::at(hm, a); }
    uint32_t score(int n) const { return PlayerRec::at(hm, PLAYER_RECS[n]).score(); }
    // Sets up a kill: hit points at or below 0 (36), a hit mark (53) and the shot that made it
    // (54). The points find their player through the shot's parent, so the shot needs a player
    // record there. Call it after the object is placed, because placing writes the record anew.
    void killed_by_shot_of(int player) {
        put_obj(hm, 9, 0, GameObj{}.handler(0x0C0000).parent(PLAYER_RECS[player]));
        set<int32_t>(36, 0);
        set<uint8_t>(53, 1);
        set<uint32_t>(54, obj_addr(9, 0));
    }
    // For rows that must hand the registers back unchanged, which the call itself is told to
    // expect. Rows whose registers carry results go through call_fn instead, and the test compares
    // r.regs where it matters.
    RowResult tick(uint32_t state) { return call_obj_row(state, ME, RegsAfter::kept); }
    RowResult call_fn(uint32_t state, native_regs_t in = entry_regs()) {
        return call_obj_row(state, ME, RegsAfter::any, in);
    }
    // What a register-form row that only frees leaves: every register as it came.
    void expect_frees_with_registers_kept(uint32_t state) {
        native_regs_t in = entry_regs();
        in.a[0] = ME;
        place(state, 0, 0);
        const RowResult r = call_fn(state, in);
        ASSERT_TRUE(r.done()) << hex(state);
        // The expected set is the entry registers as they stand after a plain return, so a row
        // that leaves a scratch value behind fails here even though the slot was freed correctly.
        EXPECT_TRUE(same_regs(r.regs, returned_regs(StackCall{}, in))) << hex(state);
        EXPECT_TRUE(obj_is_free(hm, 5, 1)) << hex(state);
    }
};

// ---- depth attacker ---------------------------------------------------------------------

class DepthAttacker : public Families {
protected:
    // The nine poses share one part table, so a frame gives the same two sprites whatever the
    // pose. Tests therefore read the pose from word 92 and not from what was drawn.
    DepthAttacker() {
        // Stat record: 0x123 points, 5 hit points, attack 2, box -4 -3 20 24, flags 0x40, sound 12.
        hm.poke_rom_bytes(0x0D8530, {0x01, 0x23, 0, 5, 0, 2, 0xFC, 0xFD, 20, 24, 0x40, 12});
        // Every pose draws the main frame and one part 4 right and 2 down.
        constexpr uint32_t parts = 0x1D0000, list = 0x1D1000;
        for (uint32_t pose = 0; pose < 9; pose++) hm.poke_rom32(0x0D8446 + 4 * pose, parts);
        hm.poke_rom_bytes(parts, {0, 0, 0, 0});
        hm.poke_rom32(parts + 4, TILE);
        // The offset bytes are followed by the part's colour. Its 0x30 differs from the 0x21 the
        // attacker is placed with, which lets a later test see that drawing the part replaced the
        // base colour.
        hm.poke_rom_bytes(parts + 8, {4, 2, 0, 0x30});
        hm.poke_rom16(parts + 12, 0x8000);
        hm.poke_rom32(0x0D83E6, list);
        // In these lists a step is a frame count and a frame. A list closed by -1 keeps the object
        // animated for as long as it lives, while one closed by 0 comes to an end that the state
        // can notice.
        put_anim_list(hm, list, {{2, TILE}, {-1, 0}});
        // The four muzzle frames get tiles 0x0F10 to 0x0F13, so the tile alone tells which index
        // was drawn.
        for (uint32_t i = 0; i < 4; i++) put_tile_frame(hm, 0x1C0100 + 16 * i, uint16_t(0x0F10 + i));
        for (uint32_t i = 0; i < 4; i++) hm.poke_rom32(DEPTH_ATTACKER_ROM_MUZZLE_FRAMES + 4 * i, 0x1C0100 + 16 * i);
        put_tile_frame(hm, ROM_FRAME_BEAM, 0x0BEA);
    }
    // An attacker at the front, (dx, dy) from the screen centre: pose 0 at
    // the start of its list, its drift rising, no slide step or unfolding
    // left, facing right, unhit.
    void attacker(uint32_t state, int16_t dx, int16_t dy, int16_t timer, GameObj o = GameObj{}) {
        // The pixel position can be 0, 0 because these states work from the depth position at 84
        // and 88, an offset from the screen centre at 160, 116, and project it when they draw.
        place(state, 0, 0,
              o.timer(uint16_t(timer)).angle(192).hp(fix(1)).base_colour(0x21).hit_by(0).flip(0).zoom_y(0)
                  .zoom_x(0).anim_list(0).anim_timer(0));
        // Word 92 is the pose, 96 the depth and byte 100 the facing. Word 94 has two uses: the
        // slide takes it as its step, and from the charge on it holds the heading of the move.
        set<uint8_t>(34, 0);
        set<uint16_t>(92, 0);
        set<uint16_t>(94, 0);
        set<uint16_t>(96, 0);
        set<uint16_t>(98, 0);
        set<uint8_t>(100, 0);
        set<int32_t>(84, fix(dx));
        set<int32_t>(88, fix(dy));
        // The points at 76 and the sound at 101 are what a destroyed attacker pays and plays. 300
        // and 12 are the values the tests expect back.
        set<uint16_t>(76, 300);
        set<uint8_t>(101, 12);
        set<int16_t>(66, -4);  // its drift's next speed is 0: it stays where it is put
    }
};

// Without an item its own x picks the side: below 160 it faces 0xFF and starts 30 further right,
// from 160 on it faces 0 and starts 50 to the left. Its x enters the offset as it is, while y
// loses 116. With an item the target player decides: pixel 57 + 24 - 160 is -79 and adds 35, pixel
// 56 gives -80 and takes 35 off. The half pixel 0x8000 is carried through.
TEST_F(DepthAttacker, StartComesInOnTheFarSideOfItsSideOrOfTheTargetPlayer) {
    const struct {
        uint8_t item;
        int32_t own_x, player_x;
        uint8_t facing;
        int32_t depth_x;
    } cases[] = {
        {0, fix(160) - 1, 0, 0xFF, fix(160) - 1 + fix(30)},
        {0, fix(160), 0, 0, fix(160) - fix(50)},
        {0, fix(-10), 0, 0xFF, fix(-10) + fix(30)},  // left of the screen: a signed compare
        {3, 0, fix(57) + 0x8000, 0xFF, fix(57 + 24 - 160 + 35) + 0x8000},  // -79
        {3, 0, fix(56) + 0x8000, 0, fix(56 + 24 - 160 - 35) + 0x8000},     // -80
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.player_x);
        put_player(hm, 1, PlayerRec::at(hm, PLAYER_RECS[1]).x(k.player_x).y(fix(90)));
        hm.put32(RAM_TARGET_PLAYER, PLAYER_RECS[1]);
        // The parameter, zoom and hit points hold values that the start has to replace, so a field
        // it forgot to reset or load would show below.
        put_obj(hm, 5, 1, GameObj{}.handler(START).x(k.own_x).y(fix(70)).item(k.item).param(0x07AB1234).zoom_y(9).hp(7));
        ASSERT_TRUE(tick(START).done());
        EXPECT_EQ(get<uint8_t>(100), k.facing);
        EXPECT_EQ(get<int32_t>(84), k.depth_x);
        EXPECT_EQ(get<int32_t>(88), k.item ? fix(90 + 16 - 116) : fix(70 - 116));
        // The fields from here on come from the stat record: its first word is the points, and hit
        // points and attack are whole numbers there that become 16.16 in the object.
        EXPECT_EQ(me().get<uint16_t>(76), 0x0123);
        EXPECT_EQ(me().hp(), fix(5));
        EXPECT_EQ(me().attack(), fix(2));
        EXPECT_EQ((std::vector<int16_t>{me().box_left(), me().box_top(), me().box_right(), me().box_bottom()}),
                  (std::vector<int16_t>{-4, -3, 20, 24}));
        EXPECT_EQ(me().coll_flags(), 0x40);
        // The item byte first chose the side and is then replaced by the top byte of the
        // parameter, 0x07. A start that loaded the new item too early would take the wrong branch
        // in the cases with item 0.
        EXPECT_EQ(me().item(), 0x07);
        EXPECT_EQ(me().get<uint16_t>(34), 0x0034) << "the parameter word with its high byte cleared";
        EXPECT_EQ(me().zoom_y(), 0) << "fields reset";
        EXPECT_EQ(me().angle(), 192);
        EXPECT_EQ(me().speed(), 0);
        EXPECT_EQ(me().get<uint16_t>(92), 0);
        EXPECT_EQ(me().get<uint16_t>(96), 128);
        EXPECT_EQ(me().get<uint16_t>(94), 4);
        EXPECT_EQ(me().timer(), 169);
        EXPECT_EQ(me().handler(), SLIDE);
    }
}

// One run through the whole entrance. The frame indexes follow from the lengths: the slide is 0 to
// 168, unfolding 169 to 184, the approach 185 to 216, the hold 217 to 234 and the first beam wait
// 235, which makes 236. The approach takes 32 frames because depth 128 goes down by 4 each time.
TEST_F(DepthAttacker, SlidesUnfoldsApproachesAndHoldsBeforeItsFirstBeam) {
    attacker(SLIDE, 100, -20, 169);
    set<uint16_t>(94, 4);
    set<uint16_t>(96, 128);
    set<uint8_t>(100, 0xFF);
    const RowCaller call = [&](uint32_t addr, const native_regs_t& regs) { return call_row(addr, StackCall{}, regs); };
    const Lifecycle life = run_obj_lifecycle(hm, call, ME, 236);
    ASSERT_EQ(life.end, LifecycleEnd::frame_cap);
    const std::vector<uint32_t> states = life.states();
    for (auto [state, frames] : {std::pair{SLIDE, 169}, {UNFOLD, 16}, {APPROACH, 32}, {HOLD, 18}, {BEAM_WAIT, 1}})
        EXPECT_EQ(std::count(states.begin(), states.end(), state), frames) << hex(state);
    // The slide steps 4 a frame, less over its last 16 frames: 640 in all,
    // to the left; the drift of the later states runs straight up and down.
    EXPECT_EQ(life.frames[168].after.get<int16_t>(84), 100 - 640);
    // Frame 160 lies within the last 16 frames of the slide, 153 to 168. The 153 frames before
    // them cover 612 at 4 each, which leaves 28 for the slowing part to reach 640.
    EXPECT_EQ(life.frames[160].after.get<uint16_t>(92), 1) << "the slowing slide shows pose 1";
    EXPECT_EQ(life.frames[169].after.get<uint16_t>(92), 2) << "unfolding from pose 2";
    EXPECT_EQ(life.frames[184].after.get<uint16_t>(92), 5) << "unfolded: pose 5, kept through the approach";
    EXPECT_EQ(life.frames[215].after.get<uint16_t>(92), 5);
    EXPECT_EQ(life.frames[216].after.get<uint16_t>(96), 0) << "at the front after the approach";
    EXPECT_EQ(life.frames[216].after.get<uint16_t>(92), 4);
    // Only the 18 hold frames and the beam wait registered it.
    EXPECT_EQ(coll_list(hm, COLL_TARGETS), std::vector<uint32_t>(19, ME));
    // The last hold frame spawned the beam. It still has its start state because the run calls the
    // attacker alone, so none of the sprites counted below belong to a beam.
    EXPECT_EQ(obj(obj_addr(5, 0)).handler(), BEAM_START);
    EXPECT_EQ(obj(obj_addr(5, 0)).parent(), ME);
    EXPECT_EQ(obj(obj_addr(5, 0)).param(), 0u);
    // Each frame draws the main frame and its part, at the projected place.
    EXPECT_EQ(sprites(hm).size(), 2u * 236);
}

// The step of 4 is taken before the test for the front: depth 5 becomes 1 and the approach goes
// on, depth 4 becomes 0 and it arrives. Only on arrival is the timer loaded, with the 18 frames of
// the hold. The 99 left untouched in the other case shows that the approach is measured by depth
// and not by time.
TEST_F(DepthAttacker, ApproachReachesTheFrontFromDepth4) {
    for (const uint16_t depth : {5, 4}) {
        SCOPED_TRACE(depth);
        const bool front = depth < 5;
        attacker(APPROACH, 10, 0, 99);
        set<uint16_t>(96, depth);
        set<uint16_t>(98, 0x0640);
        set<uint16_t>(92, 5);
        ASSERT_TRUE(tick(APPROACH).done());
        EXPECT_EQ(me().handler(), front ? HOLD : APPROACH);
        EXPECT_EQ(get<uint16_t>(96), front ? 0 : 1);
        EXPECT_EQ(get<uint16_t>(98), front ? 0 : 0x0640);
        EXPECT_EQ(get<uint16_t>(92), front ? 4 : 5);
        EXPECT_EQ(me().timer(), front ? 18 : 99);
    }
}

TEST_F(DepthAttacker, TheBeamWaitHandsOverToA30FrameCharge) {
    // The phase timer is a signed word that waits while its decrement stays above 0: 1 and
    // 0 (and below) hand over, 2 and 0x8000 (0x7FFF after the decrement) wait.
    const struct {
        uint16_t timer;
        bool hands_over;
    } cases[] = {{1, true}, {0, true}, {0xFFF0, true}, {2, false}, {0x8000, false}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.timer);
        attacker(BEAM_WAIT, 0, 0, int16_t(k.timer));
        ASSERT_TRUE(tick(BEAM_WAIT).done());
        EXPECT_EQ(me().handler(), k.hands_over ? CHARGE : BEAM_WAIT);
        EXPECT_EQ(me().timer(), k.hands_over ? 30 : uint16_t(k.timer - 1));
    }
}

// The cases stand on both sides of each change: at 13 the pose from before stays, at 12 pose 8
// appears and is still there at 7, and at 6 pose 6 takes over.
TEST_F(DepthAttacker, HoldPosesByItsTimerAndFiresWhenItRunsOut) {
    const struct {
        int16_t timer;
        uint16_t pose;
    } cases[] = {{13, 4}, {12, 8}, {7, 8}, {6, 6}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.timer);
        attacker(HOLD, 0, 0, k.timer);
        set<uint16_t>(92, 4);
        ASSERT_TRUE(tick(HOLD).done());
        EXPECT_EQ(me().get<uint16_t>(92), k.pose);
        EXPECT_EQ(me().handler(), HOLD);
        EXPECT_EQ(me().timer(), k.timer - 1);
    }
    // A timer of 1 runs out within this call, so the beam is spawned and the wait entered in the
    // same frame. The wait gets 20 frames of its own.
    attacker(HOLD, 0, 0, 1);
    ASSERT_TRUE(tick(HOLD).done());
    EXPECT_EQ(me().handler(), BEAM_WAIT);
    EXPECT_EQ(me().get<uint16_t>(92), 6);
    EXPECT_EQ(me().timer(), 20);
    EXPECT_EQ(obj(obj_addr(5, 0)).handler(), BEAM_START);
    EXPECT_EQ(obj(obj_addr(5, 0)).param(), 0u);
    // Group 5 full: the beam goes to group 6.
    fill_group(hm, 5);
    // The attacker is written after the group is filled, so slot 1 holds it again whatever the
    // filling put there.
    attacker(HOLD, 0, 0, 1);
    ASSERT_TRUE(tick(HOLD).done());
    EXPECT_EQ(obj(obj_addr(6, 0)).handler(), BEAM_START);
    EXPECT_EQ(obj(obj_addr(6, 0)).parent(), ME);
}

// The radius is large enough to reach the attacker in all the cases, so what differs is the state
// alone: the slide ignores the vortex, and the four attack states give in to it.
TEST_F(DepthAttacker, TheVortexCatchesItOnlyOnceItAttacks) {
    hm.put8(RAM_BOMB_STATE, BOMB_VORTEX);
    hm.put16(RAM_VORTEX_RADIUS, 0x7000);
    attacker(SLIDE, 0, 0, 100);
    ASSERT_TRUE(tick(SLIDE).done());
    EXPECT_EQ(me().handler(), SLIDE);
    for (uint32_t state : {HOLD, BEAM_WAIT, CHARGE, MOVE}) {
        SCOPED_TRACE(hex(state));
        put_coll_list(hm, COLL_TARGETS, {});
        attacker(state, 0, 0, 10);
        const uint32_t before = score(1);
        ASSERT_TRUE(tick(state).done());
        // No shot is involved here, so the 300 points go to the scoring player, who is player 1 in
        // this setup.
        EXPECT_EQ(score(1), before + 300);
        EXPECT_EQ(me().frame(), DEPTH_ATTACKER_FRAME_CAUGHT);
        EXPECT_EQ(me().colour(), 0x30) << "the base colour its last drawn part left";
        // Either vortex state is accepted, since the test does not fix which of the two is reached
        // within the same call. What counts is that the attacker has left its own states and is no
        // longer registered as a target.
        EXPECT_TRUE(me().handler() == COLL_STATE_VORTEX || me().handler() == COLL_STATE_VORTEX_END);
        EXPECT_TRUE(coll_list(hm, COLL_TARGETS).empty());
    }
}

// Near an edge means more than 100 from the centre in x, less than -56 or more than 54 in y. On
// screen that leaves 60 to 260 across and 60 to 170 down as the middle, and the limits themselves
// still belong to it.
TEST_F(DepthAttacker, ChargeAimsBackToTheCentreNearAnEdgeAndAnywhereElse) {
    const struct {
        int16_t dx, dy;
        bool near_edge;
    } cases[] = {{0, 0, false}, {-100, 0, false}, {-101, 0, true}, {100, 0, false}, {101, 0, true},
                 {0, -56, false}, {0, -57, true}, {0, 54, false}, {0, 55, true}};
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << k.dx << " " << k.dy);
        // The seed is set again for each case because the charge draws a number from it. The
        // expected draw can then be computed here from the same seed.
        hm.put32(RAM_RNG_SEED, 0x12345678);
        attacker(CHARGE, k.dx, k.dy, 1);
        ASSERT_TRUE(tick(CHARGE).done());
        const uint32_t draw = halves_swapped(step_main(0x12345678));
        const int16_t px = int16_t(160 + k.dx), py = int16_t(116 + k.dy);
        // Away from the edges the low byte of the draw is the heading, so all 256 directions are
        // possible.
        uint16_t want = uint16_t(draw & 0xFF);
        if (k.near_edge) {
            uint32_t toward = 0;
            capture([&] { toward = Obj_Atan2(&ctx, int16_t(160 - px), int16_t(116 - py)); });
            // Near an edge the draw only spreads the aim, by -32 to +31 around the direction to
            // the centre. The sum is kept as a word, so a negative one wraps: direction 0 with a
            // draw of 0 is stored as 0xFFE0.
            want = uint16_t(toward + (draw & 63) - 32);
        }
        EXPECT_EQ(me().get<uint16_t>(94), want);
        EXPECT_EQ(me().handler(), MOVE);
        EXPECT_EQ(me().timer(), 60);
        EXPECT_EQ(me().get<uint16_t>(92), 8);
    }
    // Its pose flickers between 6 and 7 while it charges.
    for (auto [timer, pose] : {std::pair{9, 6}, {8, 7}}) {
        attacker(CHARGE, 0, 0, int16_t(timer));
        ASSERT_TRUE(tick(CHARGE).done());
        EXPECT_EQ(me().get<uint16_t>(92), pose) << timer;
    }
}

// The step grows for half of the 60 frames and then shrinks: the ramp is the smaller of the timer
// and 60 less the timer. Timer 45 gives 15, 30 gives the peak of 30 and 2 gives 2.
TEST_F(DepthAttacker, MoveRampsUpAndDownAlongTheLowByteOfItsHeading) {
    const struct {
        int16_t timer, ramp;
        uint8_t heading;
    } cases[] = {{60, 0, 0}, {45, 15, 0}, {30, 30, 0}, {29, 29, 0}, {2, 2, 0}, {45, 15, 0x20}, {29, 29, 0xB0}};
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << k.timer << " " << int(k.heading));
        attacker(MOVE, 10, 0, k.timer);
        // The stray 0x0100 stands for what the charge may leave above the heading's low byte. The
        // move has to mask it off, or its table lookups would be out of place.
        set<uint16_t>(94, uint16_t(0x0100 | k.heading));  // heading 0: straight right
        ASSERT_TRUE(tick(MOVE).done());
        // The sine table a quarter turn on, 64 of 256 steps, serves as the cosine. The division by
        // 4 is done on the finished product as a signed shift, so steps to the left and upwards
        // round down.
        EXPECT_EQ(get<int32_t>(84), fix(10) + ((k.ramp * sin_entry(k.heading + 64u)) >> 2));
        EXPECT_EQ(get<int32_t>(88), (k.ramp * sin_entry(k.heading)) >> 2);
        EXPECT_EQ(me().handler(), MOVE);
    }
    // The end of a move fires the next beam and goes back to the wait, which closes the loop of
    // wait, charge and move that the attacker stays in until it is destroyed or cleared.
    attacker(MOVE, 10, 0, 1);
    ASSERT_TRUE(tick(MOVE).done());
    EXPECT_EQ(me().handler(), BEAM_WAIT);
    EXPECT_EQ(obj(obj_addr(5, 0)).handler(), BEAM_START);
}

TEST_F(DepthAttacker, DestroyedOrClearedItEndsAndItsBeamFollowsNextFrame) {
    // In every state from the slide on: points to the killer only when destroyed.
    for (const uint32_t state : {SLIDE, UNFOLD, APPROACH, HOLD, BEAM_WAIT, CHARGE, MOVE}) {
        for (const bool destroyed : {true, false}) {
            SCOPED_TRACE(testing::Message() << hex(state) << (destroyed ? " destroyed" : " cleared"));
            put_player(hm, 0, PlayerRec::at(hm, PLAYER_RECS[0]).score(0));
            // The debris of the round before took the first slot of group 0. Freeing it again lets
            // each round look for its own debris at the same address.
            obj_set_free(hm, 0, 0, true);
            attacker(state, 0, 0, 30);
            if (destroyed) killed_by_shot_of(0);
            // The flag is the other way to end: it needs no hit and pays nothing, but the sound
            // and the debris are the same as for a kill.
            hm.put8(RAM_GAME_FLAGS, destroyed ? 0 : GAME_FLAG_CLEAR_ALL);
            const RowResult r = tick(state);
            ASSERT_TRUE(r.done());
            EXPECT_EQ(score(0), destroyed ? 300u : 0u);
            EXPECT_EQ(played(r), std::vector<uint8_t>{12});
            EXPECT_EQ(obj(obj_addr(0, 0)).handler(), OBJ_STATE_FRAGMENT);
            EXPECT_EQ(me().handler(), ATTACKER_END);
        }
    }
    hm.put8(RAM_GAME_FLAGS, 0);
    put_player(hm, 0, PlayerRec::at(hm, PLAYER_RECS[0]).score(0));
    obj_set_free(hm, 0, 0, true);
    pool_all_free(hm);

    attacker(MOVE, 0, 0, 30);
    killed_by_shot_of(0);
    RowResult r = tick(MOVE);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(score(0), 300u);
    EXPECT_EQ(played(r), std::vector<uint8_t>{12});
    EXPECT_EQ(obj(obj_addr(0, 0)).handler(), OBJ_STATE_FRAGMENT);
    EXPECT_EQ(obj(obj_addr(0, 0)).param(), 2u) << "kind 2 at its own place";
    EXPECT_EQ(me().handler(), ATTACKER_END);

    // Cleared with group 0 full: the debris is dropped, not put in the next group.
    attacker(SLIDE, 0, 0, 30);
    hm.put8(RAM_GAME_FLAGS, GAME_FLAG_CLEAR_ALL);
    // Each group has one long of free bits, a set bit being a free slot. Zero makes group 0 look
    // full without placing 32 objects, and the long after it shows whether group 1 was used
    // instead.
    hm.put32(::OBJ_FREE_BITS, 0);
    const uint32_t group1_free = hm.ram32(::OBJ_FREE_BITS + 4);
    r = tick(SLIDE);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(score(0), 300u) << "no points when cleared";
    EXPECT_EQ(me().handler(), ATTACKER_END);
    EXPECT_EQ(hm.ram32(::OBJ_FREE_BITS + 4), group1_free);
    hm.put8(RAM_GAME_FLAGS, 0);

    // The end state takes its attack away; its beam sees that and goes.
    set<int32_t>(40, fix(2));
    // The beam gets 20 frames of life so that running out of time cannot be what ends it below.
    put_obj(hm, 6, 0, GameObj{}.handler(BEAM).parent(ME).timer(20));
    ASSERT_TRUE(tick(ATTACKER_END).done());
    EXPECT_TRUE(obj_is_free(hm, 5, 1));
    // Read straight from RAM after the slot was freed, because the beam looks at this very field
    // through its parent address. The end state has to clear it for the beam to stop: the address
    // in the beam stays the same after its attacker is gone.
    EXPECT_EQ(hm.ram32(ME + 40), 0u);
    ASSERT_TRUE(call_obj_row(BEAM, obj_addr(6, 0), RegsAfter::kept).done());
    EXPECT_TRUE(obj_is_free(hm, 6, 0));
}

// ---- beam ---------------------------------------------------------------------------------

class Beam : public DepthAttacker {
protected:
    static constexpr uint32_t BEAM_OBJ = obj_addr(6, 0);
    // The attacker needs an attack other than 0 here, or the beam would take it for gone. Its
    // pixel position is set after attacker(), which places it at 0, 0. In a beam the two position
    // fields are counters, pos_x for the flash frame and pos_y for the phase that shifts the
    // segments, both with a 16-bit fraction.
    void beam(uint8_t facing, int16_t life, uint32_t flash = 0, uint32_t phase = 0) {
        attacker(BEAM_WAIT, 0, 0, 10);
        set<int16_t>(20, 100);
        set<int16_t>(24, 80);
        set<int32_t>(40, fix(2));
        put_obj(hm, 6, 0, GameObj{}.handler(BEAM).parent(ME).timer(uint16_t(life)).pos_x(int32_t(flash)).pos_y(int32_t(phase)));
        hm.put8(BEAM_OBJ + 100, facing);
    }
    GameObj b() const { return obj(BEAM_OBJ); }
    RowResult run() { return call_obj_row(BEAM, BEAM_OBJ, RegsAfter::kept); }
};

TEST_F(Beam, StartTakesItsAttackersFacing) {
    attacker(HOLD, 0, 0, 10);
    set<uint8_t>(100, 0xFF);
    // The numbers put into zoom, positions and hit points are leftovers for the start to wipe. The
    // two counters above all have to begin at 0.
    put_obj(hm, 6, 0, GameObj{}.handler(BEAM_START).parent(ME).zoom_y(3).pos_x(77).pos_y(88).hp(9));
    ASSERT_TRUE(call_obj_row(BEAM_START, BEAM_OBJ, RegsAfter::kept).done());
    EXPECT_EQ(b().get<uint8_t>(100), 0xFF);
    EXPECT_EQ(b().attack(), fix(1));
    // Only the top and bottom of the box are fixed at the start. Left and right depend on how far
    // the beam reaches and are worked out when it shows.
    EXPECT_EQ(b().box_top(), 2);
    EXPECT_EQ(b().box_bottom(), 13);
    EXPECT_EQ(b().pos_x(), 0);
    EXPECT_EQ(b().pos_y(), 0);
    EXPECT_EQ(b().zoom_y(), 0);
    EXPECT_EQ(b().hp(), 0);
    // The life counts down from 50 and the beam shows from 30 on, so the first 20 frames have the
    // muzzle flash alone.
    EXPECT_EQ(b().timer(), 50);
    EXPECT_EQ(b().handler(), BEAM);
}

// Segments lie 16 apart. To the right, with phase 3, they start at 100 + 3 + 35 = 138, and twelve
// of them end at 314. To the left they start at 100 - 51 - 3 = 46 and go 46, 30, 14, -2. Life 30
// is the one frame with the sound, which is why 29 draws the same beam in silence.
TEST_F(Beam, ShowsFromLife30WithOneSoundAndSpansToTheScreenEdge) {
    const struct {
        uint8_t facing;
        int16_t life;
        bool alt;
        std::vector<uint8_t> sound;
        int segments;           // beam segments drawn
        int16_t first_x, last_x;  // first and last segment
        int16_t box_left, box_right;
    } cases[] = {
        {0xFF, 31, false, {}, 0, 0, 0, 0, 0},
        {0xFF, 30, false, {42}, 12, 100 + 3 + 35, 314, -192, -1},
        {0xFF, 29, false, {}, 12, 138, 314, -192, -1},
        {0, 30, true, {125}, 4, 100 - 51 - 3, -2, 16, 79},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << int(k.facing) << " " << k.life);
        hm.put8(RAM_SND_ALT, k.alt ? 1 : 0);
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        put_coll_list(hm, COLL_HAZARDS, {});
        put_coll_list(hm, COLL_TARGETS, {});
        // Flash 1.5 picks muzzle frame 1 and phase 3 shifts the segments by 3. Both are used for
        // this frame's drawing before they are stepped.
        beam(k.facing, k.life, 0x00018000, 0x00030000);
        const RowResult r = run();
        ASSERT_TRUE(r.done());
        EXPECT_EQ(played(r), k.sound);
        const std::vector<Sprite> drawn = sprites(hm);
        ASSERT_EQ(drawn.size(), size_t(k.segments + 1));
        // The muzzle flash comes last, at its offset from the attacker.
        EXPECT_EQ(drawn.back().tile, 0x0F11);
        EXPECT_EQ(drawn.back().x, k.facing ? 132 : 36);
        EXPECT_EQ(drawn.back().y, 80 - 17);
        EXPECT_EQ(b().flip(), k.facing ? 1 : 0);
        // The beam never counts as something to shoot. While it shows it goes on the hazard list,
        // and before that on neither, so the flash alone does no harm.
        EXPECT_TRUE(coll_list(hm, COLL_TARGETS).empty());
        if (k.segments == 0) {
            EXPECT_TRUE(coll_list(hm, COLL_HAZARDS).empty());
            continue;
        }
        EXPECT_EQ(drawn.front().tile, 0x0BEA);
        EXPECT_EQ(drawn.front().x, k.first_x);
        EXPECT_EQ(drawn[size_t(k.segments - 1)].x, k.last_x);
        EXPECT_EQ(drawn.front().y, 80 - 10);
        EXPECT_EQ(coll_list(hm, COLL_HAZARDS), std::vector<uint32_t>{BEAM_OBJ});
        // The box, from the position after the last step, spans every segment.
        const int16_t x = b().pixel_x();
        // The drawing loop leaves x one step beyond the last segment: 314 + 16 = 330 to the right,
        // -2 - 16 = -18 to the left. The box is relative to that, so -192 to -1 covers 138 to 329,
        // and 16 to 79 covers -2 to 61.
        EXPECT_EQ(x, int16_t(k.last_x + (k.facing ? 16 : -16)));
        EXPECT_EQ(b().box_left(), k.box_left);
        EXPECT_EQ(b().box_right(), k.box_right);
        EXPECT_EQ(int16_t(x + k.box_left), std::min(k.first_x, k.last_x));
        EXPECT_EQ(int16_t(x + k.box_right), std::max(k.first_x, k.last_x) + 15);
    }
}

TEST_F(Beam, CountersWrapAndItEndsWithItsLifeItsAttackerOrABomb) {
    // Flash index 3.5 + 0.5 wraps to 0 and phase 7 + 2 to 1; 1.5 and 3 step to 2 and 5.
    const struct {
        uint32_t flash, phase, flash_after, phase_after;
    } steps[] = {{0x00038000, 0x00070000, 0, 0x00010000},
                 {0x00018000, 0x00030000, 0x00020000, 0x00050000},
                 {0x00008000, 0x00000000, 0x00010000, 0x00020000}};
    for (const auto& k : steps) {
        SCOPED_TRACE(hex(k.flash));
        beam(0xFF, 40, k.flash, k.phase);
        ASSERT_TRUE(run().done());
        EXPECT_EQ(uint32_t(b().pos_x()), k.flash_after);
        EXPECT_EQ(uint32_t(b().pos_y()), k.phase_after);
        EXPECT_EQ(b().timer(), 39);
        EXPECT_EQ(b().handler(), BEAM);
    }

    // At phase 0 the twelfth step lands on x 327, past the edge (x + 15 above 334): not drawn.
    hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
    beam(0xFF, 20, 0, 0);
    ASSERT_TRUE(run().done());
    const std::vector<Sprite> drawn = sprites(hm);
    ASSERT_EQ(drawn.size(), 12u + 1);
    EXPECT_EQ(drawn[0].x, 135);
    EXPECT_EQ(drawn[11].x, 311);

    // With a life of 1 the countdown reaches 0 in this call, and the beam frees its own slot
    // without a separate end state.
    beam(0xFF, 1);
    ASSERT_TRUE(run().done());
    EXPECT_TRUE(obj_is_free(hm, 6, 0));

    // Taken after the draws above, so that the comparison speaks for the bomb frame alone.
    const uint32_t before = hm.ram32(RAM_SPRITE_PTR);
    beam(0xFF, 20);
    hm.put8(RAM_BOMB_STATE, BOMB_RUNNING);
    ASSERT_TRUE(run().done());
    EXPECT_TRUE(obj_is_free(hm, 6, 0));
    EXPECT_EQ(hm.ram32(RAM_SPRITE_PTR), before) << "gone without drawing";
}

// Life 30 is chosen because that is the frame which would play the sound. The frame has to be
// checked before anything is played or written, so that a declined call leaves no half-finished
// work behind.
TEST_F(Beam, AnOversizedFrameDeclinesBeforeTheSound) {
    put_grid_frame(hm, ROM_FRAME_BEAM, 0, 2, 0x0100);
    beam(0xFF, 30);
    EXPECT_TRUE(declined_clean(run()));
    put_tile_frame(hm, ROM_FRAME_BEAM, 0x0BEA);
    put_grid_frame(hm, 0x1C0100, 2, 0, 0x0100);
    // At life 40 no segment is drawn, so with the beam's own frame good again the flash frame at
    // index 0 is the only reason left to decline.
    beam(0xFF, 40);
    EXPECT_TRUE(declined_clean(run())) << "the flash frame too";
}

// ---- driller ------------------------------------------------------------------------------

class Driller : public Families {
protected:
    Driller() {
        put_tile_frame(hm, 0x1C0200, 0x0D1);  // moving, vertical
        put_tile_frame(hm, 0x1C0210, 0x0D2);  // moving, horizontal
        put_anim_list(hm, 0x0D8A0C, {{3, 0x1C0200}, {-1, 0}});
        put_anim_list(hm, 0x0D8A1A, {{3, 0x1C0210}, {-1, 0}});
        // The two turn animations differ in length so that the frame counts tell them apart: this
        // one, for a driller heading up or down, lasts 1 + 2 frames, and the next, for one heading
        // sideways, lasts 1.
        put_anim_list(hm, 0x0D8A28, {{1, TILE}, {2, TILE}, {0, 0}});
        put_anim_list(hm, 0x0D8A6C, {{1, TILE}, {0, 0}});
        carve_rows({0xF00F, 0x0FF0});
        // Four different values, one per quarter turn, so the flip a turn ends with shows which
        // entry was read.
        hm.poke_rom_bytes(0x0CC10E, {0x10, 0x20, 0x30, 0x40});
        // The terrain starts solid throughout, and carving clears bits.
        for (uint32_t a = COLL_TERRAIN_BITS; a < COLL_TERRAIN_OFF; a++) hm.put8(a, 0xFF);
    }
    // The list is a count of rows followed by one 16-bit mask per row. A 1 in a mask keeps the
    // cell and a 0 carves it: 0xF00F takes out the middle eight of sixteen.
    void carve_rows(std::vector<uint16_t> masks) {
        hm.poke_rom16(0x0D8AB0, uint16_t(masks.size()));
        for (uint32_t i = 0; i < masks.size(); i++) hm.poke_rom16(0x0D8AB2 + 2 * i, masks[i]);
    }
    // At the start of its move list, standing still, unhit, unflipped, without an item.
    static GameObj drill_fields() {
        return GameObj{}.anim_list(0).anim_timer(0).speed(0).hit_by(0).flip(0).item(0);
    }
    void driller(uint32_t state, int16_t x, int16_t y, uint8_t heading, int16_t timer = 100,
                 GameObj o = drill_fields()) {
        place(state, x, y, o.timer(uint16_t(timer)).hp(fix(1)).base_colour(0x21));
        // The heading is the low byte of this word, at 33, with the high byte clear. Later checks
        // read the two bytes apart.
        set<uint16_t>(32, heading);
        set<uint16_t>(76, 300);
        set<uint8_t>(101, 12);
    }
    // Cell n of the bitmap, most significant bit first.
    bool cell(uint32_t n) const { return (hm.ram8(COLL_TERRAIN_BITS + n / 8) >> (7 - n % 8)) & 1; }
};

TEST_F(Driller, CarvesItsRowsOutOfTheTerrainFromItsCell) {
    const struct {
        int16_t x, y;
        uint16_t scroll_x, scroll_y;
    } cases[] = {
        {100, 50, 4, 3},      // cell column (104 >> 3) = 13: starts 5 bits into a byte
        {120, 50, 8, 3},      // column 16: on a byte boundary
        {-20, 40, 0x2000, 0}, // the column wraps within its 10 bits
        {100, 40, 4, 512},    // and the row within its 6: 552 >> 3 = 69 is row 5
    };
    // No two neighbouring bytes alike, so a byte read from the wrong place shows.
    auto pattern = [](uint32_t byte) { return uint8_t(0x5A + 0x35 * byte); };
    // The same reading as cell(), but from the pattern as it was laid down, so each cell can be
    // compared with its own state before the carving.
    auto was = [&](uint32_t n) { return bool((pattern(n / 8) >> (7 - n % 8)) & 1); };
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << k.x << " " << k.scroll_x);
        for (uint32_t a = COLL_TERRAIN_BITS; a < COLL_TERRAIN_OFF; a++) hm.put8(a, pattern(a - COLL_TERRAIN_BITS));
        hm.put16(COLL_TERRAIN_SCROLL, k.scroll_x);
        hm.put16(COLL_TERRAIN_SCROLL + 2, k.scroll_y);
        driller(DRILL_STATE_MOVE, k.x, k.y, 0);
        ASSERT_TRUE(call_fn(DRILL_STATE_MOVE).done());
        // A row is 640 cells or 80 bytes. For the first case the column is 104 >> 3 = 13 and the
        // row 53 >> 3 = 6, so h is 3853, five bits into byte 481. The column may exceed 640 and
        // then runs on into the next row: column 1021 in row 5 is cell 381 of row 6.
        const uint32_t column = (uint16_t(k.x + k.scroll_x) >> 3) & 0x3FF, row = (uint16_t(k.y + k.scroll_y) >> 3) & 0x3F;
        const uint32_t h = column + row * 640;
        // Every cell of the three bytes a row touches, and of the row below the two.
        for (uint32_t r = 0; r < 3; r++)
            for (uint32_t n = (h & ~7u) + 640 * r; n < (h & ~7u) + 640 * r + 24; n++) {
                const uint16_t mask = r == 0 ? 0xF00F : r == 1 ? 0x0FF0 : 0xFFFF;
                // The unsigned wrap turns cells before h into huge numbers, so the test for i >=
                // 16 covers both sides of the mask and expects those cells unchanged.
                const uint32_t i = n - (h + 640 * r);  // wraps for cells before h
                EXPECT_EQ(cell(n), was(n) && (i >= 16 || bool(mask >> (15 - i) & 1))) << r << " " << n;
            }
    }
}

// The bitmap has 64 rows of 80 bytes, so the row after 63 starts right behind it. The first mask,
// 0xFFFF, carves nothing there. The second, 0x0FFF, clears the upper four bits of the first byte
// behind it, and 0xFF becomes 0x0F.
TEST_F(Driller, CarvingFromTheLastRowRunsPastTheBitmapAndATallListDeclines) {
    // Row 63, column 0: the second row lands on the variables after the bitmap.
    hm.put8(COLL_TERRAIN_OFF, 0xFF);
    hm.put8(COLL_TERRAIN_OFF + 1, 0xFF);
    carve_rows({0xFFFF, 0x0FFF});
    driller(DRILL_STATE_MOVE, 0, 63 * 8, 0);
    set<uint16_t>(66, 0);
    hm.put16(COLL_TERRAIN_SCROLL, 0);
    const RowResult r = call_fn(DRILL_STATE_MOVE);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(hm.ram8(COLL_TERRAIN_OFF), 0x0F);
    EXPECT_EQ(hm.ram8(COLL_TERRAIN_OFF + 1), 0xFF);

    // A list as tall as the bitmap is carved; one row more declines.
    std::vector<uint16_t> tall(64, 0);
    carve_rows(tall);
    driller(DRILL_STATE_MOVE, 0, 0, 0);
    EXPECT_TRUE(call_fn(DRILL_STATE_MOVE).done());
    tall.push_back(0);
    carve_rows(tall);
    driller(DRILL_STATE_MOVE, 0, 40, 0);
    EXPECT_TRUE(declined_clean(call_fn(DRILL_STATE_MOVE)));
}

TEST_F(Driller, ClearsThePlayfieldTileUnderItsNose) {
    hm.put16(RAM_PF1_SCROLL_X, 300);
    hm.put16(RAM_PF1_SCROLL_Y, 70);
    // x 100 + 300 = 400: column (400 >> 4) + 1 = 26; y 50 + 70 + 16 = 136: row 8.
    const uint32_t tile = HW_PF1 + 4 * (8 * 32 + 26);
    // The neighbours to the left, to the right and one row of 32 tiles below get the same value,
    // so a clear that is too wide or one place off shows.
    for (uint32_t a : {tile - 4, tile, tile + 4, tile + 128}) hm.put32(a, 0x12345678);
    driller(DRILL_STATE_MOVE, 100, 50, 0);
    ASSERT_TRUE(call_fn(DRILL_STATE_MOVE).done());
    EXPECT_EQ(hm.ram32(tile), 0u);
    for (uint32_t a : {tile - 4, tile + 4, tile + 128}) EXPECT_EQ(hm.ram32(a), 0x12345678u) << hex(a);
}

TEST_F(Driller, MovesAlongItsHeadingWithItsAxissAnimationAndLeavesItsWindow) {
    // It moves, then the world's scroll on both axes is taken off.
    hm.put32(RAM_SCROLL_VEL, uint32_t(fix(3)));
    hm.put32(RAM_SCROLL_VEL_Y, uint32_t(fix(-2)));
    // Heading 64 is a quarter turn and points down, as y grows with the sine. The table value at
    // 128 then makes up the x step.
    driller(DRILL_STATE_MOVE, 100, 50, 64, 100, drill_fields().speed(3));
    ASSERT_TRUE(call_fn(DRILL_STATE_MOVE).done());
    EXPECT_EQ(me().x(), fix(100) + 3 * sin_entry(128) - fix(3));
    EXPECT_EQ(me().y(), fix(50) + 3 * sin_entry(64) + fix(2));
    EXPECT_EQ(me().angle(), 64) << "its heading kept for the next frame";
    EXPECT_EQ(me().frame(), 0x1C0200u);
    EXPECT_EQ(coll_list(hm, COLL_TARGETS), std::vector<uint32_t>{ME});
    EXPECT_EQ(coll_list(hm, COLL_HAZARDS), std::vector<uint32_t>{ME});
    ASSERT_TRUE(call_fn(DRILL_STATE_MOVE).done());
    EXPECT_EQ(me().y(), fix(50) + 2 * (3 * sin_entry(64) + fix(2))) << "a second frame along the same heading";
    hm.put32(RAM_SCROLL_VEL, 0);
    hm.put32(RAM_SCROLL_VEL_Y, 0);
    // A sideways heading takes the other move list. The scroll is set back to 0 first, because the
    // window cases below need the driller to stay exactly where it is put.
    driller(DRILL_STATE_MOVE, 100, 50, 128);
    ASSERT_TRUE(call_fn(DRILL_STATE_MOVE).done());
    EXPECT_EQ(me().frame(), 0x1C0210u);

    // The driller goes once x reaches 336 or -48, or y reaches 248 or -48. One pixel inside these
    // limits it stays, and the limits themselves are already outside.
    const struct {
        int16_t x, y;
        bool freed;
    } cases[] = {{335, 50, false}, {336, 50, true}, {-47, 50, false}, {-48, 50, true},
                 {100, 247, false}, {100, 248, true}, {100, -48, true}};
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << k.x << " " << k.y);
        driller(DRILL_STATE_MOVE, k.x, k.y, 0);
        ASSERT_TRUE(call_fn(DRILL_STATE_MOVE).done());
        EXPECT_EQ(obj_is_free(hm, 5, 1), k.freed);
    }

    // A frame it cannot draw declines the frame.
    put_grid_frame(hm, 0x1C0200, 0, 2, 0x0100);
    driller(DRILL_STATE_MOVE, 100, 50, 64);
    EXPECT_TRUE(declined_clean(call_fn(DRILL_STATE_MOVE)));
}

// With the scroll added, the first case stands at 23, 71 on the playfield, which is 7 past a
// multiple of 16 on both axes. Up to two pixels past that point still count, three do not. The
// timer must also run out in this very frame, so 2 is too early and 0x7FFF, the mark left by a
// finished turn, is far from it.
TEST_F(Driller, TurnsOnceAtAGridPointTheWayItsItemBitsSay) {
    hm.put16(RAM_PF1_SCROLL_X, 16);
    hm.put16(RAM_PF1_SCROLL_Y, 32);
    // Two-step move lists, so that the frame leaves the cursor on the second step.
    put_anim_list(hm, 0x0D8A0C, {{3, 0x1C0200}, {3, 0x1C0200}, {-1, 0}});
    put_anim_list(hm, 0x0D8A1A, {{3, 0x1C0210}, {3, 0x1C0210}, {-1, 0}});
    const struct {
        int16_t x, y, timer;
        uint8_t heading, item;
        bool turns;
        uint8_t flip;
    } cases[] = {
        {7, 39, 1, 0, 0, true, 0},         // on the grid lines
        {9, 41, 1, 64, 8, true, 1},        // two past both, vertical: x flip
        {9, 41, 1, 0, 8, true, 2},         // horizontal: y flip
        {10, 39, 1, 0, 0, false, 0},       // three past in x
        {7, 42, 1, 0, 0, false, 0},        // three past in y
        {7, 39, 2, 0, 0, false, 0},        // its timer still runs
        {7, 39, 0x7FFF, 0, 0, false, 0},   // turned already
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << k.x << " " << k.y << " " << k.timer);
        // The high word of the animation field is the cursor in bytes, and a step takes 6, so this
        // starts on the second step. Without that, a cursor set back to 0 by the turn would look
        // the same as one left alone.
        driller(DRILL_STATE_MOVE, k.x, k.y, k.heading, k.timer, drill_fields().item(k.item).anim_list(0x00060000));
        set<uint16_t>(62, 0);
        ASSERT_TRUE(call_fn(DRILL_STATE_MOVE).done());
        EXPECT_EQ(me().handler(), k.turns ? DRILL_STATE_TURN : DRILL_STATE_MOVE);
        EXPECT_EQ(me().timer(), uint16_t(k.timer - 1)) << "the turn timer counts in its own word";
        // Item bit 3 asks for the mirrored turn, and the axis of the current heading decides which
        // flip does the mirroring: 1 for a vertical heading, 2 for a horizontal one.
        EXPECT_EQ(me().flip(), k.flip);
        // The turn starts its animation from the beginning; otherwise the step stays.
        EXPECT_EQ(me().anim_list() >> 16, k.turns ? 0u : 6u);
        EXPECT_EQ(me().anim_timer(), k.turns ? 0 : 1);
    }
}

// A turn adds 64 to the heading, or takes 64 off with item bit 3 set, and wraps at 256: 192
// becomes 0. The call that meets the end of the animation is a frame as well, hence 1 + 2 + 1 = 4
// frames for a vertical heading and 1 + 1 = 2 for a horizontal one.
TEST_F(Driller, TurnPlaysItsAnimationThenTakesTheNewHeadingWithItsRegisters) {
    const struct {
        uint8_t heading, item, new_heading;
        uint32_t frames;  // of the turn animation
    } cases[] = {{64, 0, 128, 4}, {64, 8, 0, 4}, {0, 0, 64, 2}, {192, 0, 0, 4}};
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << int(k.heading) << " " << int(k.item));
        driller(DRILL_STATE_TURN, 100, 50, k.heading, 0, drill_fields().item(k.item).anim_type(0x5A5B));
        native_regs_t in = entry_regs();
        RowResult r;
        // Turning on the spot, it stays fixed to the scrolling world.
        hm.put32(RAM_SCROLL_VEL, uint32_t(fix(3)));
        hm.put32(RAM_SCROLL_VEL_Y, uint32_t(fix(-2)));
        for (uint32_t f = 1; f <= k.frames; f++) {
            // Emptied before each frame, so the check after the loop shows that the last frame,
            // the one that goes back to moving, still registered the driller.
            put_coll_list(hm, COLL_HAZARDS, {});
            r = call_fn(DRILL_STATE_TURN, in);
            ASSERT_TRUE(r.done());
            EXPECT_EQ(me().handler(), f < k.frames ? DRILL_STATE_TURN : DRILL_STATE_MOVE) << f;
            EXPECT_EQ(me().x(), fix(100 - 3 * int32_t(f))) << f;
            EXPECT_EQ(me().y(), fix(50 + 2 * int32_t(f))) << f;
        }
        hm.put32(RAM_SCROLL_VEL, 0);
        hm.put32(RAM_SCROLL_VEL_Y, 0);
        EXPECT_EQ(me().get<uint8_t>(33), k.new_heading);
        EXPECT_EQ(me().get<uint8_t>(32), 0);
        // The move state goes on counting this down but turns only when it runs out, so the
        // driller does not turn again at the grid point it is still standing on.
        EXPECT_EQ(me().timer(), 0x7FFF);
        EXPECT_EQ(me().anim_list() >> 16, 0u) << "the next animation starts from its beginning";
        EXPECT_EQ(me().anim_timer(), 0);
        EXPECT_EQ(me().anim_type(), 0x5A5B) << "the word after the timer is left alone";
        // The quarter of the new heading indexes the four flip bytes, and bit 1 is then inverted.
        // For heading 128 that is entry 2, 0x30, which becomes 0x32.
        EXPECT_EQ(me().flip(), uint8_t((0x10 + 0x10 * (k.new_heading >> 6)) ^ 2));
        EXPECT_EQ(r.regs.d[0], uint32_t(k.new_heading >> 6));
        EXPECT_EQ(r.regs.a[1], 0x0CC10Eu);
        EXPECT_EQ(r.regs.d[1], in.d[1] & 0xFFFF0000) << "the sprite routine's flip word, 0 then";
        EXPECT_EQ(coll_list(hm, COLL_HAZARDS), std::vector<uint32_t>{ME});
    }
    // Resting on the end marker with a timer left over: both words cleared, and no more.
    driller(DRILL_STATE_TURN, 100, 50, 0, 0, drill_fields().anim_list(0x00060000));
    set<uint16_t>(62, 5);
    set<uint16_t>(64, 0x1234);
    ASSERT_TRUE(call_fn(DRILL_STATE_TURN).done());
    EXPECT_EQ(me().handler(), DRILL_STATE_MOVE);
    EXPECT_EQ(me().anim_list(), 0u);
    EXPECT_EQ(me().get<uint16_t>(62), 0);
    EXPECT_EQ(me().get<uint16_t>(64), 0x1234);
}

TEST_F(Driller, RegistersWhenDrawnDestroyedAndCleared) {
    native_regs_t in = entry_regs();
    // Pixel 0x234 is well outside the window and easy to recognise in the high word of D0.
    driller(DRILL_STATE_MOVE, 0x234, 50, 0);
    RowResult r = call_fn(DRILL_STATE_MOVE, in);
    // Out of its window, so freed, but after the draw.
    ASSERT_TRUE(r.done());
    native_regs_t want = returned_regs(StackCall{}, in);
    want.a[0] = ME;
    want.d[0] = 0x02340021;  // the base colour the hit flash put back
    want.d[1] = in.d[1] & 0xFFFF0000;
    // One entry past the start of the sprite list proves that the frame was drawn before the
    // driller was freed.
    want.a[1] = SPRITE_FIRST + SPRITE_ENTRY_SIZE;
    EXPECT_TRUE(same_regs(r.regs, want));

    for (uint32_t state : {DRILL_STATE_MOVE, DRILL_STATE_TURN}) {
        SCOPED_TRACE(hex(state));
        // Both endings of the round before left debris in the first slot of group 0. It is freed
        // so that D0 can be compared with a fixed address.
        obj_set_free(hm, 0, 0, true);
        driller(state, 100, 50, 0);
        killed_by_shot_of(1);
        set<int32_t>(36, state == DRILL_STATE_MOVE ? 0 : -0x10000);  // destroyed at and below 0
        hm.put8(RAM_SND_ALT, state == DRILL_STATE_TURN ? 1 : 0);
        r = call_fn(state, in);
        hm.put8(RAM_SND_ALT, 0);
        ASSERT_TRUE(r.done());
        want = returned_regs(StackCall{}, in);
        want.a[0] = ME;
        // After a kill D0 holds the new debris object and A1 the player who was paid. When cleared
        // nobody is paid, so further down A1 is expected as it came in.
        want.d[0] = obj_addr(0, 0);
        want.a[1] = PLAYER_RECS[1];
        EXPECT_TRUE(same_regs(r.regs, want));
        EXPECT_EQ(me().handler(), DRILL_END);
        EXPECT_EQ(played(r), std::vector<uint8_t>{uint8_t(state == DRILL_STATE_TURN ? 12 + 83 : 12)}) << "by the hooked rule";

        hm.put8(RAM_GAME_FLAGS, GAME_FLAG_CLEAR_ALL);
        obj_set_free(hm, 0, 0, true);
        driller(state, 100, 50, 0);
        r = call_fn(state, in);
        hm.put8(RAM_GAME_FLAGS, 0);
        ASSERT_TRUE(r.done());
        want.a[1] = in.a[1];
        EXPECT_TRUE(same_regs(r.regs, want));
    }
    expect_frees_with_registers_kept(DRILL_END);
}

// ---- deflector -----------------------------------------------------------------------------

class Deflector : public Families {
protected:
    // Two steps of 6 bytes, so the cursor of a finished animation rests at 12.
    Deflector() { put_anim_list(hm, 0x0D8BC6, {{1, TILE}, {1, TILE}, {0, 0}}); }
    // The partner is a shot with 3 hit points, enough to see whether they were taken. The
    // deflector itself is given 0, which would finish most other objects here but must not matter
    // to it.
    void deflector(int16_t x, uint8_t hit_by, uint16_t cursor = 0) {
        put_obj(hm, 9, 0, GameObj{}.handler(0x0C0000).hp(fix(3)));
        place(DEFLECTOR, x, 60,
              GameObj{}.hit_by(hit_by).hit_partner(obj_addr(9, 0)).anim_list(uint32_t(cursor) << 16).hp(0).flip(0).colour(0));
        set<uint8_t>(101, 12);
    }
};

TEST_F(Deflector, TakesTheHitPointsOfTheShotsThatHitItAndNeverDies) {
    const struct {
        uint8_t hit_by;
        bool shot_dies;
    } cases[] = {{0, false}, {1, true}, {2, false}, {3, true}, {4, true}, {0x82, true}};  // any bit but bit 1
    hm.put32(RAM_SCROLL_VEL, uint32_t(fix(3)));
    hm.put32(RAM_SCROLL_VEL_Y, uint32_t(fix(-2)));
    for (const auto& k : cases) {
        SCOPED_TRACE(int(k.hit_by));
        deflector(100, k.hit_by);
        const RowResult r = call_fn(DEFLECTOR);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(me().x(), fix(97)) << "fixed to the scrolling world";
        EXPECT_EQ(me().y(), fix(62));
        EXPECT_EQ(obj(obj_addr(9, 0)).hp(), k.shot_dies ? 0 : fix(3));
        EXPECT_EQ(me().hit_by(), 0);
        EXPECT_EQ(me().handler(), DEFLECTOR) << "hit points 0 and still there";
        EXPECT_EQ(score(0) + score(1), 0u);
        EXPECT_TRUE(played(r).empty());
        // The list is not emptied between the cases, so the last entry is the one this call added.
        EXPECT_EQ(coll_list(hm, COLL_TARGETS).back(), ME);
    }
}

// The hit value 2 counts as a hit without costing the shot anything. With the cursor on the end at
// 12, a hit puts cursor and timer back to 0, and without one both rest. In mid-animation a hit
// changes nothing: from cursor 0 the timer simply goes to 1.
TEST_F(Deflector, AHitRestartsItsAnimationOnceThatHasEnded) {
    const struct {
        uint16_t cursor, timer;
        uint8_t hit_by;
        uint16_t cursor_after, timer_after;
    } cases[] = {{12, 7, 2, 0, 0}, {12, 7, 0, 12, 7}, {0, 0, 2, 0, 1}};
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << k.cursor << " " << int(k.hit_by));
        deflector(100, k.hit_by, k.cursor);
        set<uint16_t>(60, 0x5678);
        set<uint16_t>(62, k.timer);
        set<uint16_t>(64, 0x1234);
        ASSERT_TRUE(call_fn(DEFLECTOR).done());
        EXPECT_EQ(me().anim_list() >> 16, k.cursor_after);
        EXPECT_EQ(get<uint16_t>(60), 0x5678) << "the cursor a word, its neighbour kept";
        EXPECT_EQ(get<uint16_t>(62), k.timer_after) << "the frame timer";
        EXPECT_EQ(get<uint16_t>(64), 0x1234) << "a word, its neighbour kept";
    }
}

TEST_F(Deflector, ClearedOrPastTheLeftEdgeItEndsWithItsRegisters) {
    native_regs_t in = entry_regs();
    // Pixel -32 is the first x that ends it. It is drawn before the edge is tested, so D0 still
    // holds the sprite's 12-bit x, 0xFE0 for -32, above the tile attribute 5.
    deflector(-32, 0);
    RowResult r = call_fn(DEFLECTOR, in);
    ASSERT_TRUE(r.done());
    EXPECT_TRUE(obj_is_free(hm, 5, 1));
    native_regs_t want = returned_regs(StackCall{}, in);
    want.a[0] = ME;
    want.d[0] = 0x0FE00005;
    want.d[1] = in.d[1] & 0xFFFF0000;
    want.a[1] = SPRITE_FIRST + SPRITE_ENTRY_SIZE;
    EXPECT_TRUE(same_regs(r.regs, want));
    deflector(-31, 0);
    ASSERT_TRUE(call_fn(DEFLECTOR, in).done());
    EXPECT_EQ(me().handler(), DEFLECTOR);
    EXPECT_FALSE(obj_is_free(hm, 5, 1)) << "-31 is still on screen";

    hm.put8(RAM_GAME_FLAGS, GAME_FLAG_CLEAR_ALL);
    deflector(100, 1);
    r = call_fn(DEFLECTOR, in);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(played(r), std::vector<uint8_t>{12});
    EXPECT_EQ(me().handler(), DEFLECTOR_END);
    EXPECT_EQ(obj(obj_addr(9, 0)).hp(), fix(3)) << "the cleared one takes nothing";
    // The slot is taken from D0 instead of being assumed, and the same value is then part of the
    // expected registers.
    const uint32_t debris = r.regs.d[0];
    EXPECT_EQ(obj(debris).handler(), OBJ_STATE_FRAGMENT);
    EXPECT_EQ(obj(debris).param(), 0x08080002u) << "offsets packed from the one-tile frame";
    want = returned_regs(StackCall{}, in);
    want.a[0] = ME;
    want.d[0] = debris;
    EXPECT_TRUE(same_regs(r.regs, want));
    expect_frees_with_registers_kept(DEFLECTOR_END);

    // With group 0 full the debris is dropped, not put in the next group.
    deflector(100, 1);
    hm.put32(::OBJ_FREE_BITS, 0);
    const uint32_t group1_free = hm.ram32(::OBJ_FREE_BITS + 4);
    r = call_fn(DEFLECTOR, in);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(r.regs.d[0], OBJ_NONE);
    EXPECT_EQ(hm.ram32(::OBJ_FREE_BITS + 4), group1_free);
}

// ---- wall blocks ---------------------------------------------------------------------------

class WallBlocks : public Families {
protected:
    static constexpr uint32_t BREAKABLE = 0x1D2000, SOLID = 0x1D2100;
    WallBlocks() {
        // Block 1 breakable, block 5 solid; the others point nowhere useful.
        rom_longs(hm, 0x0D8E50, 8, [](uint32_t i) { return 0x1D3000 + 0x10 * i; });
        hm.poke_rom32(0x0D8E50 + 4 * 1, BREAKABLE);
        hm.poke_rom32(0x0D8E50 + 4 * 5, SOLID);
        hm.poke_rom32(BREAKABLE, TILE);
        // The record in order: hit points 4, attack 1, the offset -8, 12 from the parent, the box,
        // the flags and, in byte 15, the number of fragments. The fragments' parameters follow
        // directly, one long each.
        hm.poke_rom_bytes(BREAKABLE + 4, {0, 4, 0, 1, 0xF8, 12, 0xFE, 0xFD, 30, 31, 0x00, 3});
        hm.poke_rom32(BREAKABLE + 16, 0x10200300);
        hm.poke_rom32(BREAKABLE + 20, 0xF0E0C000);
        hm.poke_rom32(BREAKABLE + 24, 0x01020300);
        hm.poke_rom32(SOLID, TILE);
        hm.poke_rom_bytes(SOLID + 4, {0, 9, 0, 3, 16, 0, 0, 0, 32, 32, 0x42, 0});
        // A solid block has terrain in the same place instead: a count of 2 rows and then the
        // masks 0xC003 and 0x8001.
        hm.poke_rom_bytes(SOLID + 16, {0, 2, 0xC0, 0x03, 0x80, 0x01});
        // The parent takes the last slot of group 6, out of the way of what is spawned from the
        // front. The fraction 0x1234 is there to be ignored, since a block starts on the whole
        // pixel.
        put_obj(hm, 6, 31, GameObj{}.handler(0x0D8C7E).pixel_x(100).rel_x(0x1234).pixel_y(60));
        put_tile_frame(hm, 0x1C0300, 0x0F1);
        put_anim_list(hm, 0x0D8FCE, {{2, 0x1C0300}, {1, TILE}, {0, 0}});
    }
    // The 0xAB at the top of the parameter must not affect which record is chosen, and the hit
    // points, zoom and base colour are leftovers that the start has to replace.
    void block(uint32_t number) {
        put_obj(hm, 5, 1,
                GameObj{}.handler(BLOCK_START).parent(obj_addr(6, 31)).param(0xAB000000 | number).hp(77).zoom_y(3)
                    .base_colour(0x33));
        ASSERT_TRUE(tick(BLOCK_START).done());
    }
};

TEST_F(WallBlocks, TheSpawningObjectFreesItselfWhateverItsSet) {
    expect_frees_with_registers_kept(SET_OF_4);
    expect_frees_with_registers_kept(SET_OF_3);
    place(SET_OF_1, 0, 0);
    ASSERT_TRUE(tick(SET_OF_1).done());
    EXPECT_TRUE(obj_is_free(hm, 5, 1));
}

TEST_F(WallBlocks, StartTakesItsRecordByNumberAndASolidBlockJoinsTheTerrain) {
    block(1);
    EXPECT_EQ(me().x(), fix(100 - 8)) << "the parent's pixel, fraction 0";
    EXPECT_EQ(me().y(), fix(60 + 12));
    EXPECT_EQ(me().frame(), TILE);
    EXPECT_EQ(me().hp(), fix(4));
    EXPECT_EQ(me().attack(), fix(1));
    EXPECT_EQ((std::vector<int16_t>{me().box_left(), me().box_top(), me().box_right(), me().box_bottom()}),
              (std::vector<int16_t>{-2, -3, 30, 31}));
    EXPECT_EQ(me().coll_flags(), 0);
    // The parameter now points at the fragment count inside the record, which is how the block
    // finds its fragments when it bursts.
    EXPECT_EQ(me().param(), BREAKABLE + 15);
    EXPECT_EQ(me().zoom_y(), 0);
    EXPECT_EQ(me().base_colour(), 0);
    EXPECT_EQ(me().handler(), BLOCK);

    // The solid one at x 116, y 60 with the terrain scrolled by (4, 16):
    // cell column 15, row 9; its two rows set 0xC003 and 0x8001 there.
    hm.put16(COLL_TERRAIN_SCROLL, 4);
    hm.put16(COLL_TERRAIN_SCROLL + 2, 16);
    block(5);
    EXPECT_EQ(me().coll_flags(), 0x42);
    const uint32_t at = COLL_TERRAIN_BITS + (9 * 640 + 15) / 8;
    // Cell 9 * 640 + 15 is the last bit of its byte, so each mask is spread over three bytes: one
    // bit, eight bits, seven bits. 0xC003 gives 0x01, 0x80, 0x06, and 0x8001 gives 0x01, 0x00,
    // 0x02 one row of 80 bytes further on.
    EXPECT_EQ(hm.ram8(at), 0x01);
    EXPECT_EQ(hm.ram8(at + 1), 0x80);
    EXPECT_EQ(hm.ram8(at + 2), 0x06);
    EXPECT_EQ(hm.ram8(at + 80), 0x01);
    EXPECT_EQ(hm.ram8(at + 81), 0x00);
    EXPECT_EQ(hm.ram8(at + 82), 0x02);

    // A terrain list as tall as the bitmap is set; one row more is past the bitmap's
    // height, and the start declines.
    hm.poke_rom16(SOLID + 16, 64);
    block(5);
    EXPECT_EQ(me().handler(), BLOCK);
    hm.poke_rom16(SOLID + 16, 65);
    put_obj(hm, 5, 1, GameObj{}.handler(BLOCK_START).parent(obj_addr(6, 31)).param(5));
    EXPECT_TRUE(declined_clean(tick(BLOCK_START)));
}

// The counts behave as if one less were read as a signed byte: 128 gives 127 and spawns until the
// slots run out, while 0, 129 and 255 come out negative and spawn nothing. Groups 5 and 6 have 64
// slots, and the block and its parent hold two of them, which leaves 62.
TEST_F(WallBlocks, ABreakableBlockPays100AndBurstsIntoItsFragments) {
    const struct {
        uint8_t count;
        uint32_t spawned;
    } cases[] = {{0, 0}, {1, 1}, {3, 3}, {128, 62}, {129, 0}, {255, 0}};
    for (const auto& k : cases) {
        SCOPED_TRACE(int(k.count));
        pool_all_free(hm);
        put_obj(hm, 6, 31, GameObj{}.handler(0x0D8C7E).pixel_x(100).pixel_y(60));
        block(1);
        // The count is changed after the block has started, which still works because the block
        // kept a pointer to it and not a copy.
        hm.poke_rom8(BREAKABLE + 15, k.count);
        for (uint32_t i = 3; i < 128; i++) hm.poke_rom32(BREAKABLE + 16 + 4 * i, 0x00000100 * i);
        // The payment is a fixed 100. With 300 in the field that other enemies pay from, a block
        // using it would be found out.
        set<uint16_t>(76, 300);  // a stat value it does not use
        killed_by_shot_of(0);
        const uint32_t before = score(0);
        ASSERT_TRUE(tick(BLOCK).done());
        EXPECT_EQ(score(0), before + 100);
        EXPECT_EQ(me().handler(), BLOCK_END);
        uint32_t spawned = 0;
        for (uint32_t g = 5; g <= 6; g++)
            for (uint32_t s = 0; s < 32; s++)
                if (!obj_is_free(hm, g, s) && obj(obj_addr(g, s)).handler() == FRAGMENT_START) spawned++;
        EXPECT_EQ(spawned, k.spawned);
        if (k.count == 3) {
            EXPECT_EQ(obj(obj_addr(5, 0)).param(), 0x10200300u);
            // Slot 1 is still held by the bursting block, so the second fragment goes to slot 2.
            EXPECT_EQ(obj(obj_addr(5, 2)).param(), 0xF0E0C000u);
            EXPECT_EQ(obj(obj_addr(5, 3)).param(), 0x01020300u);
            EXPECT_EQ(obj(obj_addr(5, 0)).parent(), ME);
        }
    }
}

// A solid block takes part through the terrain alone, so it is on neither list. Pixel -128 is
// already out on the left while -127 stays. Above and below, the limits come from the two ROM
// words, 8 and 230, and 7 and 231 are out.
TEST_F(WallBlocks, OnlyBreakableBlocksRegisterAndBlocksLeaveOffScreen) {
    const struct {
        uint32_t number;
        int16_t x, y;
        bool registers, leaves;
    } cases[] = {
        {1, 50, 100, true, false}, {5, 50, 100, false, false}, {1, -127, 100, true, false},
        {1, -128, 100, true, true}, {1, 50, 7, true, true},    {1, 50, 230, true, false}, {5, 50, 231, false, true},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << k.number << " " << k.x << " " << k.y);
        put_coll_list(hm, COLL_TARGETS, {});
        put_coll_list(hm, COLL_HAZARDS, {});
        block(k.number);
        // The world scrolls 3 on x and -2 on y before the edges are tested.
        hm.put32(RAM_SCROLL_VEL, uint32_t(fix(3)));
        hm.put32(RAM_SCROLL_VEL_Y, uint32_t(fix(-2)));
        // Placed so that taking the scroll off lands exactly on k.x, k.y: 3 is subtracted in x and
        // -2 in y.
        set<int16_t>(20, int16_t(k.x + 3));
        set<int16_t>(24, int16_t(k.y - 2));
        const uint32_t drawn = hm.ram32(RAM_SPRITE_PTR);
        ASSERT_TRUE(tick(BLOCK).done());
        hm.put32(RAM_SCROLL_VEL, 0);
        hm.put32(RAM_SCROLL_VEL_Y, 0);
        EXPECT_EQ(me().pixel_x(), k.x);
        EXPECT_EQ(me().pixel_y(), k.y);
        EXPECT_EQ(coll_list(hm, COLL_TARGETS).size(), k.registers ? 1u : 0u);
        EXPECT_EQ(coll_list(hm, COLL_HAZARDS).size(), k.registers ? 1u : 0u);
        // The block is drawn in all the cases, including the frame in which it leaves.
        EXPECT_EQ(hm.ram32(RAM_SPRITE_PTR), drawn + SPRITE_ENTRY_SIZE);
        EXPECT_EQ(me().handler(), k.leaves ? BLOCK_END : BLOCK);
    }
    // This runs on the block of the last case above, which has just left the screen, so that case
    // has to stay one that leaves.
    ASSERT_TRUE(tick(BLOCK_END).done());
    EXPECT_TRUE(obj_is_free(hm, 5, 1));

    // Both limits are signed words: a window wholly above the screen, -40..-10.
    hm.poke_rom16(0x0CC116, uint16_t(-40));
    hm.poke_rom16(0x0CC118, uint16_t(-10));
    // Both limits are inside the window: -40 and -10 stay, -41 and -9 leave. Read as unsigned, the
    // limits would be 0xFFD8 and 0xFFF6 and the comparison would go wrong.
    for (const auto& [y, leaves] : {std::pair{int16_t(-40), false}, {int16_t(-41), true}, {int16_t(-10), false},
                                    {int16_t(-9), true}}) {
        SCOPED_TRACE(y);
        block(1);
        set<int16_t>(20, 50);
        set<int16_t>(24, y);
        ASSERT_TRUE(tick(BLOCK).done());
        EXPECT_EQ(me().handler(), leaves ? BLOCK_END : BLOCK);
    }
}

// The parameter packs x offset, y offset and heading into its upper three bytes. 0xF00A4C00 is
// -16, 10 and 0x4C, and the start takes another 16 off both axes: x is 120 - 16 - 16 = 88 and y is
// 70 - 16 + 10 = 64. The block's fraction 0x4000 is carried along, unlike when a block starts from
// its own parent.
TEST_F(WallBlocks, FragmentsStartAtTheBlockPlayTheirAnimationAndGo) {
    put_obj(hm, 6, 0, GameObj{}.handler(BLOCK).x(fix(120) + 0x4000).y(fix(70)));
    put_obj(hm, 5, 1, GameObj{}.handler(FRAGMENT_START).parent(obj_addr(6, 0)).param(0xF00A4C00).zoom_y(5).speed(9));
    native_regs_t in = entry_regs();
    RowResult r = call_fn(FRAGMENT_START, in);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(me().x(), fix(120 - 16 - 16) + 0x4000);
    EXPECT_EQ(me().y(), fix(70 - 16 + 10));
    EXPECT_EQ(me().angle(), 0x4C);
    EXPECT_EQ(me().speed(), 0);
    EXPECT_EQ(me().zoom_y(), 0);
    EXPECT_EQ(me().handler(), FRAGMENT);
    native_regs_t want = returned_regs(StackCall{}, in);
    want.a[0] = ME;
    want.d[0] = 0x4C;
    want.a[1] = obj_addr(6, 0);
    EXPECT_TRUE(same_regs(r.regs, want));

    // A heading byte with its top bit set is taken whole; an upward offset is signed.
    put_obj(hm, 5, 2, GameObj{}.handler(FRAGMENT_START).parent(obj_addr(6, 0)).param(0x10E0C400));
    native_regs_t other = entry_regs();
    other.a[0] = obj_addr(5, 2);
    ASSERT_TRUE(call_row(FRAGMENT_START, StackCall{}, other).done());
    EXPECT_EQ(obj(obj_addr(5, 2)).angle(), 0xC4);
    EXPECT_EQ(obj(obj_addr(5, 2)).y(), fix(70 - 16 - 32));
    EXPECT_EQ(obj(obj_addr(5, 2)).x(), fix(120 - 16 + 16) + 0x4000);

    // Two frames of the first step, one of the second, then gone. An odd D1
    // on entry shows that only its high word survives the last step.
    in.d[1] |= 1;
    const std::vector<uint16_t> tiles = {0x0F1, 0x0F1, 0x0321};
    for (uint16_t tile : tiles) {
        // The sprite pointer goes back before each call, so entry 0 is this frame's sprite and A1
        // can be checked against a fixed address.
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        r = call_fn(FRAGMENT, in);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(me().handler(), FRAGMENT);
        EXPECT_EQ(sprites(hm).at(0).tile, tile);
        EXPECT_EQ(me().x(), fix(120 - 16 - 16) + 0x4000) << "fragments do not move";
        EXPECT_EQ(r.regs.d[1], 0x00000000u) << "the x step's high word over the flip word";
        EXPECT_EQ(r.regs.a[1], SPRITE_FIRST + SPRITE_ENTRY_SIZE);
    }
    r = call_fn(FRAGMENT, in);
    ASSERT_TRUE(r.done());
    EXPECT_TRUE(obj_is_free(hm, 5, 1));
    want = returned_regs(StackCall{}, in);
    want.a[0] = ME;
    // The low word of D0 is the cursor on the end of the list, two steps of 6 bytes, and A1 holds
    // the address of the list itself.
    want.d[0] = (in.d[0] & 0xFFFF0000) | 12;
    want.d[1] = (in.d[1] & 0xFFFF0000) | 2;
    want.a[1] = 0x0D8FCE;
    EXPECT_TRUE(same_regs(r.regs, want));
    // Already on the list's end when it runs, it counts no frame: D1 is left whole.
    put_obj(hm, 5, 1, GameObj{}.handler(FRAGMENT).x(fix(50)).y(fix(60)).anim_list(0x000C0000).anim_timer(3));
    r = call_fn(FRAGMENT, in);
    ASSERT_TRUE(r.done());
    EXPECT_TRUE(obj_is_free(hm, 5, 1));
    want.d[1] = in.d[1];
    EXPECT_TRUE(same_regs(r.regs, want));

    // A frame it cannot draw declines the frame.
    put_grid_frame(hm, 0x1C0300, 0, 2, 0x0100);
    put_obj(hm, 5, 1, GameObj{}.handler(FRAGMENT_START).parent(obj_addr(6, 0)).param(0xF00A4C00));
    ASSERT_TRUE(call_fn(FRAGMENT_START, in).done());
    EXPECT_TRUE(declined_clean(call_fn(FRAGMENT, in)));
}

TEST_F(WallBlocks, AFragmentGivenSpeedMovesAlongItsHeading) {
    // At the start of its list.
    put_obj(hm, 5, 1,
            GameObj{}.handler(FRAGMENT).x(fix(50)).y(fix(60)).angle(0x20).speed(-3).anim_list(0).anim_timer(0));
    const RowResult r = call_fn(FRAGMENT);
    ASSERT_TRUE(r.done());
    // The x step uses the sine a quarter turn on, 0x20 + 0x40 = 0x60, and y the sine at 0x20
    // itself. With speed -3 the fragment goes backwards along its heading.
    const int32_t x_step = -3 * sin_entry(0x60), y_step = -3 * sin_entry(0x20);
    // Makes sure the table really gives a negative step here. Otherwise the checks below would
    // pass without having tested a signed product.
    ASSERT_LT(x_step, 0);
    EXPECT_EQ(me().x(), fix(50) + x_step);
    EXPECT_EQ(me().y(), fix(60) + y_step);
    EXPECT_EQ(r.regs.d[1] >> 16, uint32_t(x_step) >> 16);
    // Heading back: the table's negative entries are signed.
    put_obj(hm, 5, 1,
            GameObj{}.handler(FRAGMENT).x(fix(50)).y(fix(60)).angle(0xA0).speed(3).anim_list(0).anim_timer(0));
    ASSERT_TRUE(call_fn(FRAGMENT).done());
    ASSERT_LT(sin_entry(0xE0), 0);
    EXPECT_EQ(me().x(), fix(50) + 3 * sin_entry(0xE0));
    EXPECT_EQ(me().y(), fix(60) + 3 * sin_entry(0xA0));
}

}  // namespace
