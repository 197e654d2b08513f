// The hovering boss's gun timer, pieces, cannon and shell through their
// register-form rows: the rank-scaled pulse of the cannon's fire bit and the
// colour phase, the colour rule of the pieces, the destructible piece's
// payout, the cannon's missile pairs and its wreck, and the shell that slows
// down, then homes in on the target player, blinking.
#include <functional>
#include <string>
#include <vector>

#include "game/bosses/hand_coded_1/fn_11D20C.h"
#include "game/bosses/hand_coded_1/hand_boss.h"
#include "game/bosses/hand_coded_1/homing_weapons.h"
#include "game/core/collision.h"
#include "game/core/obj_common.h"
#include "game/core/sounds.h"
#include "game/objects/obj_13E4EE.h"
#include "tests/game/bosses/boss_fixture.h"
#include "tests/game/objects/group_rows.h"

namespace {

using namespace tq_test;

// Row addresses that double as object handlers. run() takes one to pick the routine to execute,
// part() stores one in the object, and the tests read the handler back to see which state follows.
// They must agree with the row table checked in the first test.
constexpr uint32_t GUN_TIMER = 0x11D20C, PIECE = 0x11D55C, DESTRUCTIBLE = 0x11DBBA, CANNON = 0x11D88A;
constexpr uint32_t CANNON_WRECK = 0x11D980, SHELL_START = 0x11E11C, SHELL = 0x11E210, SHELL_END = 0x11E252;

// The cycling and the fixed colour table are filled with ranges that do not overlap, 0x10 to 0x26
// against 0x80 to 0x8B, so a resulting colour tells both which table was read and at which index:
// 0x85 can only be fixed entry 5.
constexpr uint8_t colour(uint32_t i) { return uint8_t(0x10 + i); }
constexpr uint8_t fixed_colour(uint32_t i) { return uint8_t(0x80 + i); }

TEST(HoveringBossRows, EightPartRowsOfSubsystemTen) {
    EXPECT_TRUE(rts_group_in_program_table(tq_rows_fn_11D20C, 10, true));
    std::vector<uint32_t> addrs;
    for (size_t i = 0; i < tq_rows_fn_11D20C.row_count; i++) {
        addrs.push_back(tq_rows_fn_11D20C.rows[i].addr);
        // The text is rebuilt from the row's own address, so a row whose description and address
        // disagree fails wherever it stands in the table.
        EXPECT_EQ(std::string(tq_rows_fn_11D20C.rows[i].desc), "Fn " + hex(addrs.back()) + " auto");
    }
    // The rows are expected in ascending address order, which differs from the order of the
    // constants above. A row added, dropped or moved has to be changed here too.
    EXPECT_EQ(addrs, (std::vector<uint32_t>{GUN_TIMER, PIECE, CANNON, CANNON_WRECK, DESTRUCTIBLE, SHELL_START, SHELL,
                                            SHELL_END}));
}

// Frames are grids of `h` rows and two columns whose first tile names them.
constexpr uint32_t FRAMES = 0x1E2000;
constexpr uint32_t frame_at(uint32_t i) { return FRAMES + 0x40 * i; }
// Heights run 1, 2, 3, 1, 2, 3 and so on, so neighbouring frames differ in size and a piece drawn
// with the wrong frame also leaves the wrong registers behind. The tallest has six tiles, well
// inside the 0x10 that frame_tile leaves between frames.
constexpr uint16_t frame_height(uint32_t i) { return uint16_t(1 + i % 3); }
constexpr uint16_t frame_tile(uint32_t i) { return uint16_t(0x500 + 0x10 * i); }

// Sets up one part of the boss in group 4, slot 2, as a child of the head, plus the ROM tables and
// RAM words its rows read. A test places the object with part(), adjusts single words, calls run()
// and compares object, lists, sprites and registers. The shell tests build on it as well.
class HoverParts : public BossTest {
protected:
    static constexpr uint32_t P = obj_addr(4, 2);
    HoverParts() {
        hm.put8(HEAD + 89, 0);  // the head has not ended its parts
        put_sound_commands(hm, {SOUND_EXPLOSION, SOUND_FLASH, SOUND_EXPLOSION + SOUND_ALT_SHIFT, SOUND_FLASH + SOUND_ALT_SHIFT});
        // At rank 128 the rank left is 384 - 128 = 256, which the later shift by 8 cancels
        // exactly. The gun and missile periods are then their plain factors, 34 and 50 frames.
        hm.put16(RAM_RANK_WORD, 128);
        // 23 entries cover the largest index the cycling rule reaches: offset 11 plus phase 11 is
        // 22. The fixed table needs only 12, as it is indexed by the phase alone.
        rom_bytes(hm, HOVER_ROM_COLOURS, 23, [](uint32_t i) { return colour(i); });
        rom_bytes(hm, HOVER_ROM_COLOURS_FIXED, 12, [](uint32_t i) { return fixed_colour(i); });
        for (uint32_t i = 0; i < 8; i++) put_grid_frame(hm, frame_at(i), frame_height(i), 2, frame_tile(i));
        put_grid_frame(hm, HOVER_ROM_CANNON_FIRING, 2, 2, 0x5F0);
        // A zero here means the head imposes no colour, so pieces fall back to their own rule. Any
        // other value would override the table lookups in the colour tests.
        hm.put8(HEAD + 29, 0);
    }
    native_regs_t in = entry_regs();
    // A test that passes `want` gets a register set to start from and then changes just the
    // registers the row is expected to leave different, so an unplanned register change fails the
    // comparison too.
    RowResult run(uint32_t row, native_regs_t* want = nullptr, const StackCall& stack = StackCall{}) {
        stale_state(P);
        return run_reg_row(row, P, in, want, stack);
    }
    // Handler and parent are set last and replace whatever the caller gave. Direct writes to words
    // such as P + 58 belong after this call, since it places the whole object.
    void part(uint32_t state, GameObj o) { put_obj(hm, 4, 2, o.handler(state).parent(HEAD)); }
    // A part as its start leaves it: flip, colour and zoom words, +34, +52, the animation
    // words, the offset and the extra draw offset cleared.
    static GameObj started() {
        return GameObj{}.flip(0).colour(0).zoom_y(0).zoom_x(0).player_index(0).coll_flags(0).hit_by(0).anim_list(0)
            .anim_timer(0).move_rem_x(0).move_rem_y(0);
    }
};

// ---- gun timer ----------------------------------------------------------------------------------------

TEST_F(HoverParts, TheGunTimerPulsesTheCannonBitOnItsRankScaledPeriod) {
    // The period is ((384 - rank) x 34) >> 8, with a result of 0 taken as 1, and the gun fires
    // when the frame word divides by it. Rank 360 gives 24 x 34 = 816 = 0x330, hence period 3:
    // frame 3 fires and frame 4 does not. D1 ends as the product rotated right by 8 bits, so its
    // low word is the period.
    struct Case {
        int16_t rank;
        uint16_t frame;
        bool fires;
        bool sets_d1;
        uint32_t d1;
    } cases[] = {
        {128, 68, true, true, 0x00000022},   // (256 x 34) >> 8 = 34
        {128, 69, false, true, 0x00000022},
        {360, 3, true, true, 0x30000003},    // 816 rotated: the low byte goes to the top
        {360, 4, false, true, 0x30000003},
        {376, 5, true, true, 0x10000001},    // (8 x 34) >> 8 is 1 already, through the product
        {377, 12345, true, false, 0},        // period 1 from rank 377 to 384
        {384, 7, true, false, 0},
        {385, 8703, true, true, 0xDE0021FF}, // 384 - 385 is 65535: 0x21FFDE rotated
        {385, 8702, false, true, 0xDE0021FF},
        {128, 0x802A, true, true, 0x00000022},  // the frame word is unsigned: 965 x 34, not 965 x 68
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.rank) + " frame " + std::to_string(k.frame));
        // The last mode equals the current one, 2, so the gun index is not restarted. It begins at
        // 1, the high word of the position value, and moves to 2 only on a firing frame.
        part(GUN_TIMER, started().timer(7).player_index(0x02).pos_x(0x00010000));
        hm.put16(RAM_RANK_WORD, uint16_t(k.rank));
        hm.put16(RAM_GAME_FRAME, k.frame);
        block().mode(0x02).cmd0(0x04).write(hm);
        native_regs_t want;
        const RowResult r = run(GUN_TIMER, &want);
        ASSERT_TRUE(r.done());
        // Bit 7 is added to the 0x04 already there; the other command bits have to survive the
        // pulse.
        EXPECT_EQ(block().cmd0(), k.fires ? 0x84 : 0x04);
        EXPECT_EQ(hm.ram16(P + 58), k.fires ? 2 : 1);
        // The count goes up by one whether or not the gun fires, and D0 ends with the new count.
        EXPECT_EQ(obj(P).timer(), 8);
        EXPECT_EQ(obj(P).handler(), GUN_TIMER);
        want.d[0] = 8;
        want.a[1] = 0x11D28C;
        if (k.sets_d1) want.d[1] = k.d1;
        EXPECT_TRUE(same_regs(r.regs, want));
    }
}

// Modes 2 and 3 run the guns, 0 and 1 leave them off. Coming from an off mode the index is first
// set to 0, and only then does a pulse advance it, so index 2 with last mode 0 ends at 1. Within a
// running mode 2 wraps to 0. With cmd0 bit 0 set there is no pulse or advance, yet the restart
// still happens, as in the case that goes from 1 to 0.
TEST_F(HoverParts, TheGunIndexCyclesThroughThreeAndRestartsWhenTheGunsComeOn) {
    struct Case {
        uint8_t mode, last_mode, cmd0;
        int16_t index, index_after;
        uint8_t cmd0_after;
    } cases[] = {
        {0x02, 0x02, 0x00, 0, 1, 0x80}, {0x02, 0x02, 0x00, 2, 0, 0x80}, {0x02, 0x00, 0x00, 2, 1, 0x80},
        {0x03, 0x01, 0x00, 5, 1, 0x80}, {0x02, 0x02, 0x01, 1, 1, 0x01}, {0x02, 0x00, 0x01, 1, 0, 0x01},
        {0x01, 0x00, 0x00, 1, 1, 0x00}, {0x00, 0x02, 0x00, 2, 2, 0x00},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.mode) + " " + std::to_string(k.last_mode) + " " + std::to_string(k.index));
        part(GUN_TIMER, started().player_index(k.last_mode));
        hm.put16(P + 58, uint16_t(k.index));
        // Frame 170 is a multiple of the period 34 at rank 128, so timing never holds a pulse back
        // here and the differences come from the modes and cmd0 alone.
        hm.put16(RAM_GAME_FRAME, 34 * 5);
        block().mode(k.mode).cmd0(k.cmd0).write(hm);
        ASSERT_TRUE(run(GUN_TIMER).done());
        EXPECT_EQ(int16_t(hm.ram16(P + 58)), k.index_after);
        EXPECT_EQ(block().cmd0(), k.cmd0_after);
        EXPECT_EQ(obj(P).player_index(), k.mode) << "this frame's mode is kept for the next";
    }
}

// The phase is a 16.16 number that grows by 0x3333, about a fifth, each frame. Reaching 12
// subtracts 12 and keeps the fraction: 0x000BF000 + 0x3333 = 0x000C2333, stored as 0x00002333. The
// last case lands exactly on 12 and must become 0, since a phase of 12 would index past the fixed
// colour table.
TEST_F(HoverParts, TheColourPhaseAdvancesAFifthAFrameThroughTwelvePhases) {
    struct Case {
        uint32_t before, after;
    } cases[] = {{0x00050000, 0x00053333}, {0x000BC000, 0x000BF333}, {0x000BF000, 0x00002333}, {0x000BCCCD, 0x00000000}};
    for (const Case& k : cases) {
        SCOPED_TRACE(hex(k.before));
        part(GUN_TIMER, started());
        hm.put32(RAM_HOVER_COLOUR_PHASE, k.before);
        // Mode 0 keeps the guns off, which also shows that the colour phase advances without them.
        block().mode(0).write(hm);
        ASSERT_TRUE(run(GUN_TIMER).done());
        EXPECT_EQ(hm.ram32(RAM_HOVER_COLOUR_PHASE), k.after);
    }
}

TEST_F(HoverParts, TheGunTimerDeclinesAboveMode3AndEndsWithTheHead) {
    // 0x80 and 0xFF are there so that a mode byte compared as signed, where both are negative,
    // would be caught.
    for (const uint8_t mode : {4, 0x80, 0xFF}) {
        part(GUN_TIMER, started());
        block().mode(mode).write(hm);
        EXPECT_TRUE(declined_clean(run(GUN_TIMER))) << int(mode);
    }
    part(GUN_TIMER, started());
    // Mode 4 alone would decline, as the loop above shows. With the head ended the object is freed
    // instead, so the check on the head has to come before the one on the mode.
    block().mode(4).write(hm);
    end_parts();
    native_regs_t want;
    const RowResult r = run(GUN_TIMER, &want);
    ASSERT_TRUE(r.done());
    EXPECT_TRUE(obj_is_free(hm, 4, 2));
    want.a[1] = HEAD;
    EXPECT_TRUE(same_regs(r.regs, want));
}

// ---- pieces -------------------------------------------------------------------------------------------

TEST_F(HoverParts, APieceTakesItsParentsColourElseTheColourCycles) {
    // The piece's signed offset picks the table. Below 12 the index is offset plus the whole part
    // of the phase: offset 4 with phase 0x0007FFFF reads entry 4 + 7 = 11, the fraction being
    // dropped, and offset -1 with phase 3 reads entry 2. From 12 up the offset no longer counts
    // and the phase alone indexes the fixed table. A parent colour that is not 0 wins over both.
    struct Case {
        int16_t offset;
        uint32_t phase;
        uint8_t parent, want;
    } cases[] = {
        {0, 0x00030000, 0, colour(3)},        {4, 0x0007FFFF, 0, colour(11)}, {11, 0x000B0000, 0, colour(22)},
        {12, 0x00050000, 0, fixed_colour(5)}, {40, 0x00000000, 0, fixed_colour(0)}, {-1, 0x00030000, 0, colour(2)},
        {4, 0x00070000, 0x33, 0x33},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.offset) + " " + hex(k.phase));
        // The two starting colours, 0x77 and 0x66, occur in none of the expected results, so a
        // piece that leaves its colour untouched cannot pass.
        part(PIECE, started().param(0x1D3000).anim_type(uint16_t(k.offset)).colour(0x77).base_colour(0x66));
        hm.poke_rom32(0x1D3000, frame_at(0));
        hm.put32(RAM_HOVER_COLOUR_PHASE, k.phase);
        hm.put8(HEAD + 29, k.parent);
        ASSERT_TRUE(run(PIECE).done());
        EXPECT_EQ(obj(P).colour(), k.want);
    }
}

// The boss-wide index picks the frame; the piece joins the lists while the
// boss can be hit and is drawn at the anchor plus its offset and its draw
// offset, which also decides whether the frame's size is read (A1).
TEST_F(HoverParts, AnIndexedPieceShowsTheFrameOfTheBossWideIndex) {
    // The anchor is (120, 100). With a draw offset of 20 down, y is 100 + 112 + 20 = 232 and the
    // piece is off screen; y 152 with -21 gives 231 and is drawn. Across, 320 is off and 319 is
    // on. Past the right or bottom edge the frame is not read at all, while the left and top tests
    // need its size, so A1 then holds the frame although nothing is drawn.
    struct Case {
        int16_t index, x, y;
        bool drawn, frame_tested;
        int16_t draw_x = 0, draw_y = 0;
    } cases[] = {{2, 10, 20, true, true}, {0, 10, 20, true, true}, {3, 200, 20, false, false},
                 {3, 10, 132, false, false}, {1, -152, 20, false, true}, {1, 10, -148, false, true},
                 // the draw offsets move the screen edges' tests both ways
                 {3, 10, 112, false, false, 0, 20}, {3, 10, 152, true, true, 0, -21},
                 {3, 190, 20, false, false, 10, 0}, {3, 210, 20, true, true, -11, 0},
                 // the x test takes the draw offset across, not the offset down
                 {2, 316, -116, false, true, -150, 0}};
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.index) + " at " + std::to_string(k.x) + "," + std::to_string(k.y) + " drawn +" +
                     std::to_string(k.draw_x) + "," + std::to_string(k.draw_y));
        // The sprite pointer and both lists are reset for each case; otherwise tiles and entries
        // of the case before would be counted again.
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        put_coll_list(hm, COLL_TARGETS, {});
        put_coll_list(hm, COLL_HAZARDS, {});
        // The pointer table starts at frame 1, so index 0 gives frame_at(1). The shift by one
        // keeps an index used directly as a frame number from passing.
        for (uint32_t i = 0; i < 4; i++) hm.poke_rom32(0x1D3000 + 4 * i, frame_at(i + 1));
        part(PIECE, started().param(0x1D3000).box_left(-4).box_right(20).move_count(uint16_t(k.x)));
        hm.put16(P + 82, uint16_t(k.y));
        hm.put16(P + 84, uint16_t(k.draw_x));
        hm.put16(P + 86, uint16_t(k.draw_y));
        hm.put16(RAM_HOVER_PIECE_FRAME, uint16_t(k.index));
        native_regs_t want;
        const RowResult r = run(PIECE, &want);
        ASSERT_TRUE(r.done());
        const uint32_t i = uint32_t(k.index) + 1;
        EXPECT_EQ(obj(P).frame(), frame_at(i));
        // The stored position is anchor plus offset only. The draw offset moves the sprite and the
        // screen tests but must not end up in the object's position.
        EXPECT_EQ(obj(P).pixel_x(), 120 + k.x);
        EXPECT_EQ(obj(P).pixel_y(), 100 + k.y);
        // The piece is a target even in the cases where it is off screen, because joining depends
        // on the boss being open to hits and not on drawing.
        EXPECT_EQ(coll_list(hm, COLL_TARGETS), std::vector<uint32_t>{P});
        EXPECT_EQ(tiles_from(SPRITE_FIRST).empty(), !k.drawn);
        if (k.drawn) grid_draw_regs(hm, &want, frame_height(i));
        else if (k.frame_tested) want.a[1] = frame_at(i);
        EXPECT_TRUE(same_regs(r.regs, want));
        EXPECT_EQ(obj(P).handler(), PIECE);
    }
    block().no_hit(0xFF).write(hm);
    put_coll_list(hm, COLL_TARGETS, {});
    ASSERT_TRUE(run(PIECE).done());
    EXPECT_TRUE(coll_list(hm, COLL_TARGETS).empty());
    end_parts();
    ASSERT_TRUE(run(PIECE).done());
    EXPECT_TRUE(obj_is_free(hm, 4, 2));
}

// Its animation list is preceded by the debris offset and the wreck frame.
constexpr uint32_t PIECE_DATA = 0x1D4000, PIECE_ANIM = PIECE_DATA + 8;

// The order of checks matters: a piece without hit points pays and becomes a wreck even when the
// head has already ended, instead of being freed. Both spawned effects get the long stored 8 bytes
// before the animation list, and the wreck shows the frame stored 4 bytes before it.
TEST_F(HoverParts, ADestroyedPiecePaysOnceSpawnsRecoilAndSmokeAndRaisesTheRankTwice) {
    hm.poke_rom32(PIECE_DATA, 0x00140018);
    hm.poke_rom32(PIECE_DATA + 4, frame_at(5));
    put_anim_list(hm, PIECE_ANIM, {{2, frame_at(1)}, {-1, 0}});
    hm.put32(RAM_RANK_AUX, 1000);
    // Hit points are a signed long: below 0 destroys it as 0 does.
    struct Case {
        bool head_ended;
        int32_t hp;
    } cases[] = {{false, 0}, {true, 0}, {false, -1}};
    for (const Case& k : cases) {
        const bool head_ended = k.head_ended;
        SCOPED_TRACE(std::to_string(head_ended) + " hp " + std::to_string(k.hp));
        // Emptying the pool affects the boss's own objects as well, so slot 0 of group 3 and the
        // head's end byte are written again before the part is placed.
        pool_all_free(hm);
        put_obj(hm, 3, 0, GameObj{}.handler(0x123FCA).colour(0));
        hm.put8(HEAD + 89, 0);
        if (head_ended) end_parts();
        part(DESTRUCTIBLE, started().param(PIECE_ANIM).hp(k.hp).hit_by(1).hit_partner(obj_addr(9, 1)).colour(6)
                               .base_colour(0x2C).behaviour_timer(700));
        // The payout goes to the player found through the object that hit the piece: hit partner,
        // then that object's parent, here the second player. The amount is the 700 held in the
        // piece's behaviour timer.
        put_obj(hm, 9, 1, GameObj{}.parent(PLAYER_RECS[1]));
        const uint32_t score = PlayerRec::at(hm, PLAYER_RECS[1]).score();
        // The rank word is not reset between cases, so the starting value is read each time and
        // the rise is checked as a difference, 2 x 76895 = 153790.
        const uint32_t aux = hm.ram32(RAM_RANK_AUX);
        native_regs_t want;
        const RowResult r = run(DESTRUCTIBLE, &want);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(hm.ram32(RAM_RANK_AUX), aux + 2 * 76895);
        EXPECT_EQ(PlayerRec::at(hm, PLAYER_RECS[1]).score(), score + 700);
        const std::vector<uint32_t> recoils = live(0, 1, BOSS_RECOIL_STATE_START), smokes = live(5, 2, BOSS_SMOKE_STATE_START);
        ASSERT_EQ(recoils.size(), 1u);
        ASSERT_EQ(smokes.size(), 1u);
        EXPECT_EQ(obj(recoils[0]).param(), 0x00140018u);
        EXPECT_EQ(obj(smokes[0]).param(), 0x00140018u);
        const GameObj g = obj(P);
        EXPECT_EQ(g.frame(), frame_at(5));
        EXPECT_EQ(g.colour(), 0x2C);
        EXPECT_EQ(g.hit_by(), 0);
        EXPECT_EQ(g.handler(), BOSS_PART_STATE_WRECK);
        want.d[0] = 700;
        EXPECT_TRUE(same_regs(r.regs, want));
    }
    // The recoil has group 0 only: with it full, none is spawned further up.
    pool_all_free(hm);
    put_obj(hm, 3, 0, GameObj{}.handler(0x123FCA).colour(0));
    hm.put8(HEAD + 89, 0);
    part(DESTRUCTIBLE, started().param(PIECE_ANIM).hp(0).colour(6).base_colour(0x2C).behaviour_timer(700));
    // Only group 0 is full, so the smoke, which takes groups 5 and 6, must still appear while the
    // recoil is dropped without failing the row.
    fill_groups(0, 1);
    ASSERT_TRUE(run(DESTRUCTIBLE).done());
    EXPECT_TRUE(live(1, OBJ_GROUPS - 1, BOSS_RECOIL_STATE_START).empty());
    EXPECT_EQ(live(5, 2, BOSS_SMOKE_STATE_START).size(), 1u);
}

// A live piece shows its base colour and then stores the next table colour as the new base, so a
// change reaches the screen one frame late. Here the shown colour is 0x2C, while phase 4 plus
// offset 2 puts entry 6 into the base.
TEST_F(HoverParts, ALiveDestructiblePieceAnimatesFlashesAndTakesTheNextColour) {
    hm.poke_rom32(PIECE_DATA + 4, frame_at(5));
    put_anim_list(hm, PIECE_ANIM, {{2, frame_at(1)}, {2, frame_at(2)}, {-1, 0}});
    hm.put32(RAM_HOVER_COLOUR_PHASE, 0x00040000);
    struct Case {
        bool on_screen;
        uint8_t no_hit;
        int16_t box_left, box_right;
        bool joins;
        int32_t hp = fix(3);
    } cases[] = {{false, 0, -4, 20, true}, {true, 0, -4, 20, true}, {false, 0xFF, -4, 20, false}, {false, 0, 0, 0, false},
                 {false, 0, -4, 20, true, 1}};  // a fraction of a hit point alone keeps it alive
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.on_screen) + " " + std::to_string(k.no_hit));
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        put_coll_list(hm, COLL_TARGETS, {});
        part(DESTRUCTIBLE, started().param(PIECE_ANIM).hp(k.hp).colour(0x41).base_colour(0x2C).anim_type(2)
                               .box_left(k.box_left).box_right(k.box_right).move_count(uint16_t(k.on_screen ? 0 : 300)));
        // The first entry lasts 2 frames and has been shown for 2, so this run has to step on to
        // the second entry, frame 2.
        hm.put16(P + 58, 0);
        hm.put16(P + 62, 2);
        block().no_hit(k.no_hit).write(hm);
        native_regs_t want;
        const RowResult r = run(DESTRUCTIBLE, &want);
        ASSERT_TRUE(r.done());
        const GameObj g = obj(P);
        EXPECT_EQ(g.frame(), frame_at(2));
        EXPECT_EQ(g.colour(), 0x2C) << "the flash shows the colour taken last frame";
        EXPECT_EQ(g.base_colour(), colour(6));
        EXPECT_EQ(coll_list(hm, COLL_TARGETS).size(), k.joins ? 1u : 0u);
        if (k.on_screen) {
            grid_draw_regs(hm, &want, frame_height(2));
        } else {
            // Off screen, only the low words of D0 and D1 change; the upper halves keep what they
            // held on entry.
            want.d[0] = (want.d[0] & 0xFFFF0000) | 6;
            want.d[1] = (want.d[1] & 0xFFFF0000) | 1;
        }
        EXPECT_TRUE(same_regs(r.regs, want));
        EXPECT_EQ(g.handler(), DESTRUCTIBLE);
    }
    end_parts();
    ASSERT_TRUE(run(DESTRUCTIBLE).done());
    EXPECT_TRUE(obj_is_free(hm, 4, 2));
}

// ---- cannon -------------------------------------------------------------------------------------------

TEST_F(HoverParts, TheCannonShowsItsFiringFrameWithCmd0Bit6AndRaisesBit7WhileItShows) {
    // The second list entry is the firing frame itself. Entries are 6 bytes long, so step 6 starts
    // on it and the cannon shows it with no command bit set.
    put_anim_list(hm, 0x1D5000, {{3, frame_at(3)}, {3, HOVER_ROM_CANNON_FIRING}, {-1, 0}});
    struct Case {
        // Bit 7 is rewritten on every run from the frame being shown: set for the firing frame,
        // cleared for any other. A bit left over from before, as in the 0x80 case, does not last,
        // and the low byte of D0 mirrors the result as 0xFF or 0x00. The gun timer raises this
        // same bit.
        uint8_t cmd0;
        uint16_t step, shown;
        uint32_t frame;
        uint8_t cmd0_after, d0;
    } cases[] = {
        {0x40, 0, 0, HOVER_ROM_CANNON_FIRING, 0xC0, 0xFF},
        {0x80, 0, 0, frame_at(3), 0x00, 0x00},
        {0x00, 6, 0, HOVER_ROM_CANNON_FIRING, 0x80, 0xFF},  // the animation's own step shows it too
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(hex(k.cmd0));
        // Offset 300 puts the cannon at x 420, off screen, so no drawing disturbs the registers
        // compared below.
        part(CANNON, started().param(0x1D5000).move_count(300).colour(0));
        hm.put16(P + 58, k.step);
        hm.put16(P + 62, k.shown);
        block().cmd0(k.cmd0).write(hm);
        native_regs_t want;
        const RowResult r = run(CANNON, &want);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(obj(P).frame(), k.frame);
        EXPECT_EQ(block().cmd0(), k.cmd0_after);
        want.d[0] = (want.d[0] & 0xFFFFFF00) | k.d0;
        EXPECT_TRUE(same_regs(r.regs, want));
        EXPECT_EQ(obj(P).handler(), CANNON);
    }

    // It joins both lists while the boss can be hit and it has a box.
    for (const uint8_t no_hit : {0, 0xFF}) {
        put_coll_list(hm, COLL_TARGETS, {});
        put_coll_list(hm, COLL_HAZARDS, {});
        part(CANNON, started().param(0x1D5000).move_count(300).colour(0).box_left(-4).box_right(20));
        block().cmd0(0).no_hit(no_hit).write(hm);
        ASSERT_TRUE(run(CANNON).done());
        EXPECT_EQ(coll_list(hm, COLL_TARGETS), no_hit ? std::vector<uint32_t>{} : std::vector<uint32_t>{P});
        EXPECT_EQ(coll_list(hm, COLL_HAZARDS), no_hit ? std::vector<uint32_t>{} : std::vector<uint32_t>{P});
    }
}

// The period follows the gun timer's formula with 50 in place of 34, and a result of 0 is again
// taken as 1. Rank 300 gives 84 x 50 = 4200, shifted to 16, so frame 32 fires and 33 does not.
// Rank 379 gives 250, shifted to 0, so every frame fires. Nothing is fired unless cmd0 bit 2 is
// set; 0x3B has the other five low bits set and stays silent.
TEST_F(HoverParts, TheCannonFiresAMissilePairOnItsRankScaledPeriod) {
    put_anim_list(hm, 0x1D5000, {{3, frame_at(3)}, {-1, 0}});
    struct Case {
        int16_t rank;
        uint16_t frame;
        uint8_t cmd0;
        bool fires;
    } cases[] = {{128, 100, 0x04, true}, {128, 101, 0x04, false}, {128, 100, 0x00, false}, {128, 100, 0x3B, false},
                 {384, 101, 0x04, true}, {379, 7, 0x04, true},    {300, 32, 0x04, true}, {300, 33, 0x04, false},
                 // every 50 frames at rank 128: not every 100, nor every 25
                 {128, 50, 0x04, true},  {128, 75, 0x04, false},
                 // the frame word is unsigned; past rank 384 the unsigned rank left gives 12799
                 {128, 0x8020, 0x04, true}, {385, 12799, 0x04, true}, {385, 12800, 0x04, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.rank) + " frame " + std::to_string(k.frame));
        pool_all_free(hm);
        put_obj(hm, 3, 0, GameObj{}.handler(0x123FCA).colour(0));
        hm.put8(HEAD + 89, 0);
        part(CANNON, started().param(0x1D5000).move_count(300));
        hm.put16(RAM_RANK_WORD, uint16_t(k.rank));
        hm.put16(RAM_GAME_FRAME, k.frame);
        block().cmd0(k.cmd0).write(hm);
        ASSERT_TRUE(run(CANNON).done());
        const std::vector<uint32_t> missiles = live(5, 2, HOMING_STATE_MISSILE);
        ASSERT_EQ(missiles.size(), k.fires ? 2u : 0u);
        if (k.fires) {
            // The pair consists of two separate missiles with different parameters, and the order
            // in which they are spawned is part of the check.
            EXPECT_EQ(obj(missiles[0]).param(), 0x3914E000u);
            EXPECT_EQ(obj(missiles[1]).param(), 0x3A282000u);
        }
    }
    // A firing frame too large to draw declines at the end, taking the missile
    // pair and the fire bit back with everything else.
    put_grid_frame(hm, HOVER_ROM_CANNON_FIRING, 0x401, 4, 0x5F0);
    pool_all_free(hm);
    put_obj(hm, 3, 0, GameObj{}.handler(0x123FCA).colour(0));
    hm.put8(HEAD + 89, 0);
    part(CANNON, started().param(0x1D5000).move_count(10));  // on screen: drawn
    hm.put16(P + 82, 20);
    hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
    hm.put16(RAM_RANK_WORD, 128);
    hm.put16(RAM_GAME_FRAME, 100);
    // 0x44 sets bit 6, which selects the oversized frame, and bit 2, which fires on frame 100. The
    // missiles are therefore due in the same run that declines, and nothing of them may remain.
    block().cmd0(0x44).write(hm);
    EXPECT_TRUE(declined_clean(run(CANNON)));
}

// The shutdown flag stays set through both halves. The first run turns the cannon into a wreck;
// the second, with the head ended as well, frees it, so the check on the head comes before the
// shutdown.
TEST_F(HoverParts, AtShutdownTheCannonBreaksAndBecomesAWreckAndItGoesWithTheHead) {
    put_obj(hm, 3, 0, GameObj{}.handler(0x123FCA).colour(0));
    hm.put8(HEAD + 89, 0);
    part(CANNON, started().param(0x1D5000).frame(frame_at(4)).colour(0x12));
    hm.put8(RAM_GAME_FLAGS, FLAG_BOSS_SHUTDOWN);
    hm.put8(RAM_SND_ALT, 1);
    native_regs_t want;
    const RowResult r = run(CANNON, &want);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(played(r), std::vector<uint8_t>{SOUND_EXPLOSION + SOUND_ALT_SHIFT}) << "sound 22 in the other set";
    hm.put8(RAM_SND_ALT, 0);
    const std::vector<uint32_t> debris = live(5, 2, OBJ_STATE_FRAGMENT);
    ASSERT_EQ(debris.size(), 1u);
    EXPECT_EQ(obj(debris[0]).param(), uint32_t(2 << 19 | 2 << 27 | 5));
    EXPECT_EQ(obj(P).colour(), 0);
    EXPECT_EQ(obj(P).handler(), CANNON_WRECK);
    // D0 is left holding the address of the debris just spawned.
    want.d[0] = debris[0];
    EXPECT_TRUE(same_regs(r.regs, want));

    part(CANNON, started().param(0x1D5000).frame(frame_at(4)));
    end_parts();
    ASSERT_TRUE(run(CANNON).done());
    EXPECT_TRUE(obj_is_free(hm, 4, 2));
}

// Each frame moves the wreck 6 left and 2 up. From x -17 it reaches -23 and stays, from -18 it
// reaches -24 and is freed. The last case is also a multiple of 4, so sound, debris and smoke
// still come on the frame in which the wreck goes.
TEST_F(HoverParts, TheCannonWreckSmokesEveryFourthFrameAndDriftsOffToTheLeft) {
    struct Case {
        uint16_t frame;
        int16_t x;
        bool smokes, stays;
        uint8_t alt = 0;
    } cases[] = {{8, 100, true, true}, {9, 100, false, true}, {11, -17, false, true}, {12, -18, true, false, 1}};
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.frame) + " x " + std::to_string(k.x));
        hm.put8(RAM_SND_ALT, k.alt);
        pool_all_free(hm);
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        part(CANNON_WRECK, started().frame(frame_at(1)).pixel_x(k.x).pixel_y(60));
        hm.put16(RAM_GAME_FRAME, k.frame);
        // Both puff draws have the bit above their masks set.
        const uint32_t seed = seed_where(2, [](const std::vector<uint32_t>& d) { return (d[0] & 0x20) && (d[1] & 0x20); });
        hm.put32(RAM_RNG_SEED, seed);
        native_regs_t want;
        const RowResult r = run(CANNON_WRECK, &want);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(obj(P).pixel_x(), k.x - 6);
        EXPECT_EQ(obj(P).pixel_y(), 58);
        EXPECT_EQ(tiles_from(SPRITE_FIRST).size(), 4u);
        EXPECT_EQ(played(r), k.smokes ? std::vector<uint8_t>{uint8_t(k.alt ? 133 : 50)} : std::vector<uint8_t>{});
        const std::vector<uint32_t> debris = live(5, 2, OBJ_STATE_FRAGMENT), puffs = live(5, 2, OBJ_STATE_PUFFS);
        ASSERT_EQ(debris.size(), k.smokes ? 1u : 0u);
        ASSERT_EQ(puffs.size(), k.smokes ? 1u : 0u);
        if (k.smokes) {
            EXPECT_EQ(obj(debris[0]).param(), uint32_t(2 << 19 | 2 << 27 | 2));
            const std::vector<uint32_t> d = draws(seed, 2);
            EXPECT_EQ(obj(puffs[0]).param(), ((d[0] & 0x1F) + 40) << 24 | ((d[1] & 0x1F) + 12) << 16);
        }
        EXPECT_EQ(obj_is_free(hm, 4, 2), !k.stays);
        if (k.stays) {
            EXPECT_EQ(obj(P).handler(), CANNON_WRECK);
        }
        grid_draw_regs(hm, &want, frame_height(1));
        want.d[0] = uint16_t(k.x - 6);
        EXPECT_TRUE(same_regs(r.regs, want));
    }
    // An oversized frame declines before the sound, which could not be taken back.
    put_grid_frame(hm, 0x1D6000, 0, 2, 0x100);
    part(CANNON_WRECK, started().frame(0x1D6000).pixel_x(100));
    // Frame 8 is a smoking frame, so the sound would be due. The frame must therefore be checked
    // before any sound command goes out.
    hm.put16(RAM_GAME_FRAME, 8);
    EXPECT_TRUE(declined_clean(run(CANNON_WRECK)));
}

// Each spawn of the pieces, the cannon, its wreck and the shell in its own
// groups, from an object in group 8 clear of them.
TEST_F(HoverParts, EverySpawnTakesItsOwnGroups) {
    hm.poke_rom32(PIECE_DATA, 0x00140018);
    hm.poke_rom32(PIECE_DATA + 4, frame_at(5));
    put_anim_list(hm, PIECE_ANIM, {{2, frame_at(1)}, {-1, 0}});
    put_anim_list(hm, HOVER_ROM_SHELL_ANIM, {{1, frame_at(1)}, {-1, 0}});
    const uint32_t q = obj_addr(8, 2);
    // Builds a runner that places the given object in group 8 and executes its row. The object is
    // captured by value and the lambda is mutable, so every call starts from the same object
    // again, even after the row has changed or freed it.
    const auto row = [&](uint32_t state, GameObj o) {
        return [this, q, state, o]() mutable {
            put_obj(hm, 8, 2, o.handler(state).parent(HEAD));
            ASSERT_TRUE(run_reg_row(state, q, in).done());
        };
    };
    struct Case {
        const char* what;
        uint32_t first, count, handler;
        std::function<void()> run;
    } cases[] = {
        {"piece's recoil", 0, 1, BOSS_RECOIL_STATE_START, row(DESTRUCTIBLE, started().param(PIECE_ANIM).hp(0))},
        {"piece's smoke", 5, 2, BOSS_SMOKE_STATE_START, row(DESTRUCTIBLE, started().param(PIECE_ANIM).hp(0))},
        {"cannon's missiles", 5, 2, HOMING_STATE_MISSILE, [&] {
             hm.put16(RAM_GAME_FRAME, 100);
             block().cmd0(0x04).write(hm);
             row(CANNON, started().param(PIECE_ANIM).move_count(300))();
         }},
        {"broken cannon's debris", 5, 2, OBJ_STATE_FRAGMENT, [&] {
             hm.put8(RAM_GAME_FLAGS, FLAG_BOSS_SHUTDOWN);
             row(CANNON, started().param(PIECE_ANIM).frame(frame_at(4)))();
             // The flag is cleared at once, as it would make the cannon and the shell break up in
             // whatever runs next.
             hm.put8(RAM_GAME_FLAGS, 0);
         }},
        {"wreck's debris", 5, 2, OBJ_STATE_FRAGMENT, [&] {
             hm.put16(RAM_GAME_FRAME, 8);
             row(CANNON_WRECK, started().frame(frame_at(1)).pixel_x(100))();
         }},
        {"wreck's smoke", 5, 2, OBJ_STATE_PUFFS, [&] {
             hm.put16(RAM_GAME_FRAME, 8);
             row(CANNON_WRECK, started().frame(frame_at(1)).pixel_x(100))();
         }},
        {"shell's debris", 5, 2, OBJ_STATE_FRAGMENT, row(SHELL, started().hp(0).frame(frame_at(1)))},
    };
    for (const Case& k : cases) {
        // The command byte is cleared before each case, so the missile bit set for the cannon's
        // case does not carry over to later ones.
        block().cmd0(0).write(hm);
        EXPECT_EQ(landings(k.first, k.count, k.handler, k.run), landing_groups(k.first, k.count)) << k.what;
    }
}

// ---- shell ----------------------------------------------------------------------------------------------

class Shell : public HoverParts {
protected:
    // Each frame of the animation lasts one frame, and the two differ in height.
    Shell() { put_anim_list(hm, HOVER_ROM_SHELL_ANIM, {{1, frame_at(1)}, {1, frame_at(2)}, {-1, 0}}); }
    // Hit points, position and box are set here and override the caller's values. A test that
    // wants others writes them to the object afterwards.
    void shell(GameObj o, uint32_t state = SHELL) {
        part(state, o.hp(fix(1)).x(fix(40)).y(fix(130)).box_left(0).box_right(0).box_top(0).box_bottom(0));
    }
};

// While slowing, 50 is taken from the count and the result becomes the low byte of the speed,
// whose high byte stays: 120 - 50 = 70 = 0x46 turns 0x1234 into 0x1246. The move already uses this
// new speed.
TEST_F(Shell, ItSlowsBy50AFrameOnTheLowByteOfItsSpeed) {
    shell(started().timer(120).speed(0x1234).angle(0x0130).aux(0x5A));  // the homing byte +34 has a neighbour
    // The move reads the sine table by the whole heading word, past its 256 entries.
    hm.poke_rom16(ROM_SINE + 2 * 0x130, uint16_t(-0x0321));
    // The horizontal factor is read 64 entries, or 128 bytes, after the vertical one. Giving the
    // two different values and signs shows up swapped axes.
    hm.poke_rom16(ROM_SINE + 128 + 2 * 0x130, 0x0456);
    native_regs_t want;
    const RowResult r = run(SHELL_START, &want);
    ASSERT_TRUE(r.done());
    const GameObj g = obj(P);
    EXPECT_EQ(g.timer(), 70);
    EXPECT_EQ(g.speed(), 0x1246);
    EXPECT_EQ(g.player_index(), 0);
    EXPECT_EQ(g.colour(), 0);
    EXPECT_EQ(g.x(), fix(40) + 0x1246 * 0x0456);
    EXPECT_EQ(g.y(), fix(130) + 0x1246 * -0x0321);
    EXPECT_EQ(g.frame(), frame_at(1));
    // The shell is a target although its box is empty, unlike the destructible piece, which stays
    // out of the list without a box.
    EXPECT_EQ(coll_list(hm, COLL_TARGETS), std::vector<uint32_t>{P});
    EXPECT_EQ(g.handler(), SHELL);
    grid_draw_regs(hm, &want, frame_height(1));
    want.d[0] = uint16_t(g.pixel_x());
    // D2-D7, A2 and A3 are as the sprite routine leaves them for a grid
    // frame; only D0, D1 and A1 are the shell's.
    for (uint32_t i = 2; i < 8; i++) want.d[i] = r.regs.d[i];
    want.a[2] = r.regs.a[2];
    want.a[3] = r.regs.a[3];
    EXPECT_TRUE(same_regs(r.regs, want));

    // It slows while the count less 50 is 0 or more: from 50 it stops, from 49 it turns.
    for (const uint16_t count : {50, 49}) {
        SCOPED_TRACE(count);
        shell(started().timer(count).speed(0x1234));
        ASSERT_TRUE(run(SHELL_START).done());
        EXPECT_EQ(obj(P).player_index(), count == 50 ? 0 : 1);
        EXPECT_EQ(obj(P).speed(), count == 50 ? 0x1200 : 15);
    }
}

// When the speed count runs out it aims at the target player's box centre
// once, and from then on flies at 15 (at rank 128), blinking colour 8.
TEST_F(Shell, ThenItTurnsTowardTheTargetOnceAndHomesBlinking) {
    // The centre is the position plus half the box: 120 + 8 and 170 + 8 give (128, 178) for the
    // second player, which from (40, 130) is 88 across and 48 down.
    put_player(hm, 0, PlayerRec{}.lives(2).pixel_x(60).pixel_y(150).box_left(0).box_right(16).box_top(0).box_bottom(16));
    put_player(hm, 1, PlayerRec{}.lives(2).pixel_x(120).pixel_y(170).box_left(0).box_right(16).box_top(0).box_bottom(16));
    // From (40, 130) to the target's box centre: player 2's (128, 178), then
    // player 1's (68, 158), whose shell flies on below.
    struct Case {
        uint32_t target, dx, dy;
    } cases[] = {{PLAYER_RECS[1], 88, 48}, {PLAYER_RECS[0], 28, 28}};
    uint8_t a = 0;
    for (const Case& k : cases) {
        SCOPED_TRACE(hex(k.target));
        hm.put32(RAM_TARGET_PLAYER, k.target);
        // A count of 30 is below 50, so the shell turns on this very frame. The odd heading 0x7777
        // shows that the whole heading word is replaced and not just its low byte.
        shell(started().timer(30).speed(30).angle(0x7777).colour(0).script(0x13572468));
        ASSERT_TRUE(run(SHELL_START).done());
        const GameObj g = obj(P);
        EXPECT_EQ(g.script(), 0x13572468u) << "the speed it clears is a word";
        a = angle_of(k.dx, k.dy);
        EXPECT_EQ(g.angle(), a);
        EXPECT_EQ(g.player_index(), 1);
        EXPECT_EQ(g.speed(), 15);
        EXPECT_EQ(g.timer(), 0);
        EXPECT_EQ(g.colour(), 8);
        EXPECT_EQ(g.x(), fix(40) + 15 * sin_entry(a + 64u));
    }

    // Later frames keep the heading, the speed 15 and blink.
    std::vector<uint8_t> colours;
    // The shell is not placed again, so these frames continue from the last case. Its position
    // changes each frame while the heading stays, because the homing byte is already 1.
    for (int f = 0; f < 4; f++) {
        ASSERT_TRUE(run(SHELL).done());
        colours.push_back(obj(P).colour());
        EXPECT_EQ(obj(P).angle(), a);
        EXPECT_EQ(obj(P).speed(), 15);
    }
    EXPECT_EQ(colours, (std::vector<uint8_t>{0, 8, 0, 8}));

    // The homing speed follows the rank scale: (k x 15) >> 12.
    for (const int16_t rank : {0, 300}) {
        // The count and the speed of 2 no longer matter once the homing byte is set. The speed is
        // computed afresh: rank 0 gives 3072 x 15 >> 12 = 11, rank 300 gives 5472 x 15 >> 12 = 20.
        shell(started().timer(1).player_index(1).speed(2));
        hm.put16(RAM_RANK_WORD, uint16_t(rank));
        ASSERT_TRUE(run(SHELL).done());
        EXPECT_EQ(obj(P).speed(), ((8 * rank + 3072) * 15) >> 12) << rank;
    }
}

// Three conditions break the shell: hit points of 0 or less, bit 1 of the hit byte, and the
// shutdown flag. Bit 0 of the hit byte alone does not, as long as hit points remain. A broken
// shell is not freed at once but passes to its end state.
TEST_F(Shell, ItBreaksUpWhenDestroyedTouchedByAShipOrAtShutdown) {
    struct Case {
        int32_t hp;
        uint8_t hit_by, flags;
        bool breaks;
        uint8_t alt = 0;
    } cases[] = {{0, 0, 0, true},      {-1, 0, 0, true, 1},   {1, 0, 0, false},  // hit points compared as a signed long
                 {fix(1), 2, 0, true}, {fix(1), 0, FLAG_BOSS_SHUTDOWN, true}, {fix(1), 1, 0, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.hp) + " " + std::to_string(k.hit_by));
        hm.put8(RAM_SND_ALT, k.alt);
        pool_all_free(hm);
        shell(started().timer(120).frame(frame_at(2)));
        // Written after shell(), which would otherwise put the hit points back to one whole point.
        hm.put32(P + 36, uint32_t(k.hp));
        hm.put8(P + 53, k.hit_by);
        hm.put8(RAM_GAME_FLAGS, k.flags);
        native_regs_t want;
        const RowResult r = run(SHELL, &want);
        ASSERT_TRUE(r.done());
        const std::vector<uint32_t> debris = live(5, 2, OBJ_STATE_FRAGMENT);
        EXPECT_EQ(debris.size(), k.breaks ? 1u : 0u);
        EXPECT_EQ(played(r), k.breaks ? std::vector<uint8_t>{uint8_t(k.alt ? 133 : 50)} : std::vector<uint8_t>{});
        EXPECT_EQ(obj(P).handler(), k.breaks ? SHELL_END : SHELL);
        if (k.breaks) {
            EXPECT_EQ(obj(debris[0]).param(), uint32_t(3 << 19 | 2 << 27));
            want.d[0] = debris[0];
            EXPECT_TRUE(same_regs(r.regs, want));
        }
    }
}

// The limits are inclusive: x -23 stays and -24 goes, y stays from -20 to 250. Speed 0 keeps the
// shell exactly on the tested spot, and the homing byte skips the turn.
TEST_F(Shell, ItLeavesThePlayAreaThroughTheEndStatesFree) {
    struct Case {
        int16_t x, y;
        bool freed;
    } cases[] = {{-23, 100, false}, {-24, 100, true}, {100, -20, false}, {100, -21, true}, {100, 250, false},
                 {100, 251, true}};
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.x) + "," + std::to_string(k.y));
        shell(started().timer(100).player_index(1).speed(0));
        hm.put16(P + 20, uint16_t(k.x));
        hm.put16(P + 24, uint16_t(k.y));
        const StackCall stack;
        ASSERT_TRUE(run(SHELL, nullptr, stack).done());
        EXPECT_EQ(obj_is_free(hm, 4, 2), k.freed);
        if (k.freed) {
            // Leaving the area ends in the same run, unlike breaking up. The stack keeps traces of
            // it: the object's address nearest the entry pointer and, below that, the long
            // 0x0011E25A, 8 bytes past the start of the end row. Running the end row directly
            // leaves only the object's address.
            EXPECT_EQ(below_entry_a7(hm, stack, 8), (std::vector<uint8_t>{0x00, 0x11, 0xE2, 0x5A, uint8_t(P >> 24),
                                                                         uint8_t(P >> 16), uint8_t(P >> 8), uint8_t(P)}));
        } else {
            EXPECT_EQ(obj(P).handler(), SHELL);
        }
    }
    shell(started(), SHELL_END);
    const StackCall stack;
    ASSERT_TRUE(run(SHELL_END, nullptr, stack).done());
    EXPECT_TRUE(obj_is_free(hm, 4, 2));
    EXPECT_EQ(below_entry_a7(hm, stack, 4), (std::vector<uint8_t>{uint8_t(P >> 24), uint8_t(P >> 16), uint8_t(P >> 8), uint8_t(P)}));
}

// Once the vortex has the shell, its handler is one of the two vortex states and it no longer
// joins the targets, so the takeover has to end the shell's own frame early.
TEST_F(Shell, TheVortexTakesItOverAndBothShellRowsRunTheSameRoutine) {
    shell(started().timer(120).frame(frame_at(1)));
    hm.put8(RAM_BOMB_STATE, VORTEX_OPEN);
    hm.put16(RAM_VORTEX_RADIUS, 40);
    ASSERT_TRUE(run(SHELL).done());
    EXPECT_TRUE(obj(P).handler() == COLL_STATE_VORTEX || obj(P).handler() == COLL_STATE_VORTEX_END);
    EXPECT_TRUE(coll_list(hm, COLL_TARGETS).empty());
    hm.put8(RAM_BOMB_STATE, 0);

    // One count for each branch: 120 leaves 70 and keeps slowing, 20 falls below 0 and turns.
    for (const uint16_t timer : {120, 20}) {
        SCOPED_TRACE(timer);
        GameObj after[2];
        std::vector<uint32_t> targets[2];
        std::vector<SpriteDrawn> sprites[2];
        native_regs_t regs[2];
        for (int i = 0; i < 2; i++) {
            hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
            put_coll_list(hm, COLL_TARGETS, {});
            // The object is placed alike both times, with SHELL as its handler, so the row being
            // run is the only difference. The sprite pointer and target list are reset for the
            // same reason.
            shell(started().timer(timer).speed(9).angle(0x0040));
            const RowResult r = run(i == 0 ? SHELL_START : SHELL);
            ASSERT_TRUE(r.done());
            after[i] = obj(P);
            targets[i] = coll_list(hm, COLL_TARGETS);
            sprites[i] = drawn_sprites(hm);
            regs[i] = r.regs;
        }
        EXPECT_EQ(after[0].b, after[1].b);
        EXPECT_EQ(targets[0], targets[1]);
        EXPECT_EQ(sprites[0], sprites[1]);
        // Without this check two runs that drew nothing would count as equal.
        EXPECT_FALSE(sprites[0].empty());
        EXPECT_TRUE(same_regs(regs[0], regs[1]));
    }
}

}  // namespace
