// Warp capsules, the beam gunner and its beam, and the single five-way
// shooter, each called through its register-form row on fabricated records,
// scripts and behaviour tables.
#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "game/core/collision.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_pool.h"
#include "game/core/obj_shared.h"
#include "game/enemies/stage_enemies_1/enemy_common.h"
#include "game/enemies/stage_enemies_2/fn_0F4586.h"
#include "game/enemies/stage_enemies_2/obj_0F4D52.h"
#include "game/objects/obj_0D901A.h"
#include "game/objects/obj_0DC076.h"
#include "tests/game/enemies/ground_fixture.h"
#include "tests/game/enemies/hit_flash_check.h"
#include "tests/support/rng_kit.h"

namespace {

using namespace tq_test;

// Addresses in the 0x0F range are where the tested rows look for their own data, so the fixture
// must write there. Entries such as BEAM_SEGMENT and BEAM_HEAD lie ten bytes apart, the size of
// one frame entry: a word and two longs.
constexpr uint32_t CAPSULE34_START = 0x0F4A6C, CAPSULE36_START = 0x0F54F8;
constexpr uint32_t CAPSULE34 = 0x0F4AA6, CAPSULE36 = 0x0F5532;
constexpr uint32_t GUNNER_START = 0x0F4C8C, BEAM_START = 0x0F4846;
constexpr uint32_t SINGLE_START = 0x0F5718;
constexpr uint32_t CAPSULE34_SCRIPT = 0x0F4C58, CAPSULE36_SCRIPT = 0x0F56E4;
constexpr uint32_t CAPSULE34_ENTRY = 0x0F4C82, CAPSULE36_ENTRY = 0x0F570E;
constexpr uint32_t GUNNER_SCRIPT = 0x0F4CD4;
constexpr uint32_t BEAM_SEGMENT = 0x0F4A16, BEAM_HEAD = 0x0F4A20, BEAM_FIRE_POINT = 0x0F4A2A;
// This block is the tests' own, and its areas must not overlap. Sixteen frames of 8 bytes end at
// 0x0E0080, and the four scripts, 0x40 bytes apart, start at 0x0E0800 and leave WAIT_SCRIPT at
// 0x0E0C00 untouched.
constexpr uint32_t FRAMES = 0x0E0000, SCRIPT_AREA = 0x0E0800, WAIT_SCRIPT = 0x0E0C00;
constexpr uint32_t frame(uint32_t i) { return FRAMES + 8 * i; }
// Frame i is built from tile i, so a tile found in the sprite list tells which frame was drawn:
// frame(3) at 0x0E0018 shows up as tile 0x103.
constexpr uint16_t tile(uint32_t i) { return uint16_t(0x100 + i); }
constexpr uint32_t script(uint32_t k) { return SCRIPT_AREA + 0x40 * k; }

// Byte or word offsets into an object record that the tests read and write directly. SUB is the
// byte that GameObj sets as timer_byte. CHARGE applies to a beam record; in the gunner and the
// shooter the tests read the same offset, 35, for the request or the cool-down that aux sets.
constexpr uint32_t SUB = 6, GROW = 12, SHOWN = 33, CHARGE = 35, AIM = 66, STEP_X = 80, STEP_Y = 84;
constexpr uint8_t GONE_OFF = 0x08, WAIT_ON_SCREEN = 0x80;

// Frames: 1 and 2 the capsules, 3 the gunner, 4 the segment, 5 the head, 6-8
// the gunner's tables, 9 and 10 the shooter's.
class Capsules : public GroundTest {
protected:
    // Lays down the ROM data the rows read, so that each test only has to place objects. Hit
    // points, frames and attributes differ from one enemy to the next, so a row that read its
    // neighbour's data would show a wrong number instead of passing by luck.
    Capsules() {
        for (uint32_t i = 0; i < 16; i++) put_tile_frame(hm, frame(i), tile(i));
        rom_depth_scale(hm);
        put_mover(hm, ROM_RECORD_0F8214, {.hp = 9});
        // The fire bias is added to a chance from one of the two rank tables below. With 300 the
        // sum is 300 or -700, while the draw is a single byte, so a shot is certain with one table
        // and impossible with the other.
        put_mover(hm, WARP_GUNNER_RECORD, {.hp = 5, .fire_bias = 300, .fire_delay = 0x0007});
        put_mover(hm, WARP_BEAM_RECORD, {.hp = 1});
        put_mover(hm, ROM_SHOOTER_RECORD, {.hp = 6, .fire_bias = 300, .fire_delay = 0x0003});
        // These two tables must stay far apart: a test that expects a shot thereby also proves
        // which of them the row reads. Equal values would let a row using the wrong table pass.
        rom_words(hm, ROM_FIRE_CHANCE, 32, [](uint32_t) { return uint16_t(0); });
        rom_words(hm, ROM_AIM_FIRE_CHANCE, 32, [](uint32_t) { return uint16_t(-1000); });
        // A wait of 4000 frames outlasts the longest loop in these tests, 200 calls, so the script
        // never runs out and no motion from it disturbs the expected positions.
        put_script(hm, WAIT_SCRIPT, {{OP_WAIT, frames_operand(4000)}});
        for (const uint32_t s : {CAPSULE34_SCRIPT, CAPSULE36_SCRIPT, GUNNER_SCRIPT})
            put_script(hm, s, {{OP_WAIT, frames_operand(4000)}});
        // The frame entries: attribute, frame, data.
        hm.poke_rom16(CAPSULE34_ENTRY, 0x3A11);
        hm.poke_rom32(CAPSULE34_ENTRY + 2, frame(1));
        hm.poke_rom32(CAPSULE34_ENTRY + 6, 0x00ABCDEF);
        hm.poke_rom16(CAPSULE36_ENTRY, 0x5B22);
        hm.poke_rom32(CAPSULE36_ENTRY + 2, frame(2));
        hm.poke_rom32(CAPSULE36_ENTRY + 6, 0x00123456);
        hm.poke_rom16(BEAM_SEGMENT, 0x0044);
        hm.poke_rom32(BEAM_SEGMENT + 2, frame(4));
        hm.poke_rom32(BEAM_SEGMENT + 6, 0x00000444);
        hm.poke_rom16(BEAM_HEAD, 0x0055);
        hm.poke_rom32(BEAM_HEAD + 2, frame(5));
        hm.poke_rom32(BEAM_HEAD + 6, 0x00000555);
        // Offsets from the beam's base. With the body at (150, 100) the base is at x 167, so the 5
        // here puts the beam's fire point at x 172; the aim test's figures depend on it.
        hm.poke_rom16(BEAM_FIRE_POINT, 5);
        hm.poke_rom16(BEAM_FIRE_POINT + 2, 3);
        // Three tables with three different frames let a test tell from the frame alone which
        // table the gunner has switched to. The firing table carries 0 where the others carry
        // FIRE_POINT, so in that pose the body has no fire point of its own.
        put_behaviour(hm, WARP_GUNNER_FIRST_TABLE, {{50, 0x0061, frame(6), FIRE_POINT}}, 0);
        put_behaviour(hm, WARP_GUNNER_WALK_TABLE, {{50, 0x0062, frame(7), FIRE_POINT}}, 0);
        put_behaviour(hm, WARP_GUNNER_FIRING_TABLE, {{50, 0x0063, frame(8), 0}}, 0);
        // Both offset words are zero, so the gunner's fire point adds nothing to its position.
        // What matters to the gunner is that the address itself is not zero, since a zero fire
        // point means it does not aim.
        hm.poke_rom32(FIRE_POINT, 0);
        for (uint32_t k = 0; k < 4; k++) {
            hm.poke_rom32(ROM_SHOOTER_SCRIPTS + 4 * k, script(k));
            put_script(hm, script(k), {{OP_WAIT, frames_operand(uint16_t(4000 + k))}});
        }
        put_behaviour(hm, WARP_SHOOTER_FIRST_TABLE, {{9, 0x0071, frame(9), 0x00120000}}, 0);
        // Added to the shooter's position of (150, 90), these give the aiming point (156, 94) that
        // the tests of the single shooter work out their angles from.
        hm.poke_rom16(FIVE_WAY_AIM_FIRE_POINT, 6);
        hm.poke_rom16(FIVE_WAY_AIM_FIRE_POINT + 2, 4);
        hm.put32(RAM_SCROLL_VEL, 0x00024000);  // the x scroll, which none of these follows
    }
    static constexpr uint32_t FIRE_POINT = 0x0E0F00;

    uint8_t byte(uint32_t a, uint32_t off) const { return hm.ram8(a + off); }
    uint16_t word(uint32_t a, uint32_t off) const { return hm.ram16(a + off); }
    // Tiles in the order they were drawn, read from the start of the sprite list. Call new_frame
    // before the row when counting, or sprites from earlier calls are still in the list.
    std::vector<uint16_t> frame_tiles() const { return tiles_from(SPRITE_FIRST); }
    // Rewinds the sprite list and empties both collision lists. The rows append to all three, so a
    // test that checks one call on its own must start from here.
    void new_frame() {
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        put_coll_list(hm, COLL_TARGETS, {});
        put_coll_list(hm, COLL_HAZARDS, {});
    }
    // A curved-motion block whose only motion is `speed` pixels a frame along `heading`.
    void curve(uint32_t block, uint16_t heading, uint16_t speed) {
        // Clears the eight longs from offset 8 to 39, then writes heading and speed as whole
        // numbers in the high word of a long. That is why a test can read the heading back as the
        // single word at block + 8.
        for (uint32_t i = 0; i < 8; i++) hm.put32(block + 8 + 4 * i, 0);
        hm.put32(block + 8, uint32_t(heading) << 16);
        hm.put32(block + 16, uint32_t(speed) << 16);
        hm.put32(block + 24, uint32_t(heading) << 16);
    }
    // Spawns try one group and then the next, so a search has to cover both. Objects of the first
    // group come first in the result.
    std::vector<uint32_t> live_in(uint32_t first_group, uint32_t state) const {
        std::vector<uint32_t> out = live(first_group, state), more = live(first_group + 1, state);
        out.insert(out.end(), more.begin(), more.end());
        return out;
    }
};

// ---- warp capsules ------------------------------------------------------------

constexpr uint32_t C = obj_addr(3, 0);

// The attribute word is split: its low byte goes to the flip field and its high byte stays in D0
// above the item. For 0x3A11 with item 7 the record gets 0x11 and the low word of D0 ends as
// 0x3A07, with the high word as it was on entry. A1 is left at the entry's data long, 6 bytes in.
TEST_F(Capsules, StartsSetTheirFrameDoubleTheDelayAndLeaveTheAttributeWithTheItemInD0) {
    struct Case {
        uint32_t row, entry, script, main;
        uint32_t frame;
        uint16_t attr;
        uint32_t data;
    } cases[] = {{CAPSULE34_START, CAPSULE34_ENTRY, CAPSULE34_SCRIPT, CAPSULE34, frame(1), 0x3A11, 0x00ABCDEF},
                 {CAPSULE36_START, CAPSULE36_ENTRY, CAPSULE36_SCRIPT, CAPSULE36, frame(2), 0x5B22, 0x00123456}};
    for (const Case& k : cases) {
        SCOPED_TRACE(hex(k.row));
        put_obj(hm, 3, 0, GameObj{}.handler(k.row).item(7).x(fix(150)).y(fix(100)).colour(3));
        native_regs_t in{};
        const RowResult r = run_fn(k.row, C, &in);
        ASSERT_TRUE(r.done());
        const GameObj o = obj(C);
        EXPECT_EQ(o.handler(), k.main);
        EXPECT_EQ(o.hp(), fix(9));
        EXPECT_EQ(o.script(), k.script);
        EXPECT_EQ(o.flip(), k.attr & 0xFF);
        EXPECT_EQ(o.frame(), k.frame);
        EXPECT_EQ(o.fire_point(), k.data);
        EXPECT_EQ(o.colour(), 222);
        EXPECT_EQ(word(C, 30), 0x8080);
        // The item field serves as the delay, and the start doubles it: 7 becomes 14. D0 below
        // still holds the value from before the doubling.
        EXPECT_EQ(o.item(), 14);
        EXPECT_EQ(r.regs.d[0], (in.d[0] & 0xFFFF0000) | (k.attr & 0xFF00) | 7);
        EXPECT_EQ(r.regs.a[1], k.entry + 6);
    }
}

// Sub-state before a frame, sprites drawn in it, and how many frames in a row did so.
struct SubStateRun {
    uint8_t sub;
    size_t draws;
    int frames;
    // Needed to compare whole vectors of runs in one EXPECT_EQ.
    bool operator==(const SubStateRun&) const = default;
};
// Lets a failed comparison print its runs in readable form. The sub-state is cast to int because a
// uint8_t would be streamed as a character.
std::ostream& operator<<(std::ostream& os, const SubStateRun& r) {
    return os << "{" << int(r.sub) << ", " << r.draws << " x" << r.frames << "}";
}

// Runs each capsule type from its start to its end and compares its life as a list of runs, so a
// phase that lasts one frame too long or draws one sprite too many shows up with its place in the
// sequence.
TEST_F(Capsules, ACapsuleWaitsShrinksGrowsReleasesItsGunnerAndVanishes) {
    struct Case {
        uint32_t start, main, gunner;
        int vanish_frames;
    } cases[] = {{CAPSULE34_START, CAPSULE34, GUNNER_START, 2}, {CAPSULE36_START, CAPSULE36, SINGLE_START, 1}};
    for (const Case& k : cases) {
        SCOPED_TRACE(hex(k.main));
        pool_all_free(hm);
        put_obj(hm, 3, 0, GameObj{}.handler(k.start).item(5).x(fix(150)).y(fix(100)));
        ASSERT_TRUE(run_fn(k.start, C).done());
        // The start has to run first, as it sets up the record; the flag is then added with an OR
        // so that the other bits it left are kept. With it the capsule arms once it is inside its
        // span.
        hm.put8(C + OBJ_FLAGS, byte(C, OBJ_FLAGS) | WAIT_ON_SCREEN);
        std::vector<SubStateRun> runs;
        int16_t first_shrink_x = 0, first_shrink_y = 0;
        // The loop ends when the handler is no longer the main one. A full life here is 97 frames
        // for type 34 and 96 for type 36, so 200 is only a stop for a capsule that hangs.
        for (int n = 0; n < 200 && hm.ram32(C) == k.main; n++) {
            new_frame();
            // The sub-state has to be read before the call, because the row may change it. Each
            // run is therefore filed under the state in which its frame began.
            const uint8_t sub = byte(C, SUB);
            const RowResult r = run_fn(k.main, C);
            ASSERT_TRUE(r.done()) << n;
            const size_t drawn = frame_tiles().size();
            if (!runs.empty() && runs.back().sub == sub && runs.back().draws == drawn) {
                runs.back().frames++;
            } else {
                runs.push_back({sub, drawn, 1});
                // Reached only when a new run begins, so this keeps the position from the first
                // frame of shrinking; later frames in the same run do not overwrite it.
                if (sub == 3) {
                    first_shrink_x = obj(C).pixel_x();
                    first_shrink_y = obj(C).pixel_y();
                }
            }
            // The frame that moves from 4 to 5 is the one that releases the gunner, so the
            // registers checked here are from the call that spawned it. The gunner appears at the
            // moved anchor, (150 - 14, 100 - 9), and carries no item.
            if (sub == 4 && byte(C, SUB) == 5) {
                const std::vector<uint32_t> gunners = live_in(5, k.gunner);
                ASSERT_EQ(gunners.size(), 1u);
                EXPECT_EQ(obj(gunners[0]).x(), fix(136));
                EXPECT_EQ(obj(gunners[0]).y(), fix(91));
                EXPECT_EQ(obj(gunners[0]).item(), 0);
                EXPECT_EQ(r.regs.d[0], gunners[0]);
                EXPECT_EQ(r.regs.a[1], gunners[0]);
            }
        }
        // The ten frames in sub-state 2 are the delay: item 5, doubled by the start. Sub-state 1
        // is missing because no frame begins in it when there is an item. During growth two
        // sprites are drawn for 50 frames, then one, and the last frame in 5 draws nothing.
        const std::vector<SubStateRun> want = {{0, 1, 1},  {2, 1, 10}, {3, 1, 32},
                                       {4, 2, 50}, {4, 1, 1},  {5, 1, k.vanish_frames},
                                       {5, 0, 1}};
        EXPECT_EQ(runs, want);
        EXPECT_EQ(hm.ram32(C), OBJ_DYING1);
        // The anchor moved by (-14, -9) and the first shrunk sprite was centred on it.
        const uint32_t f = depth_scale(255 - 0x7C);
        // The scale f is a fraction of 65536, so the sprite lies 29 scaled pixels right of the
        // anchor. The next line's shift by 14 with a factor of 5 equals 20 scaled pixels at a
        // shift of 16.
        EXPECT_EQ(first_shrink_x, 136 + int16_t((f * 29) >> 16));
        EXPECT_EQ(first_shrink_y, 91 + int16_t((f * 5) >> 14));
    }
}

// An item of 0 doubles to a delay of 0, and the capsule then stays in sub-state 1. The 120 calls
// are more than the 97 frames in which a capsule with an item opens and is gone.
TEST_F(Capsules, ACapsuleWithoutAnItemNeverOpens) {
    put_obj(hm, 3, 0, GameObj{}.handler(CAPSULE34_START).item(0).x(fix(150)).y(fix(100)));
    ASSERT_TRUE(run_fn(CAPSULE34_START, C).done());
    for (int n = 0; n < 120; n++) ASSERT_TRUE(run_fn(CAPSULE34, C).done());
    EXPECT_EQ(byte(C, SUB), 1);
    EXPECT_EQ(word(C, 30), 0x8080);
    EXPECT_TRUE(live_in(5, GUNNER_START).empty());
}

// Both groups have to be full, since a spawn that fails in group 5 goes on to group 6. A failed
// spawn returns -1 in D0 and does not end the capsule at once: it raises the GONE_OFF flag, keeps
// sub-state 4, and the following call acts on the flag.
TEST_F(Capsules, WithoutRoomForItsGunnerACapsuleEndsInItsNextFrame) {
    fill_group(5);
    fill_group(6);
    put_obj(hm, 3, 0, GameObj{}.handler(CAPSULE34).timer_byte(4).flags(0).frame(frame(1)).x(fix(150)).y(fix(100)).pos_x(fix(150)).pos_y(fix(100)));
    // Puts the growth so near its end that this single call reaches the spawn, without running the
    // 50 frames before it.
    hm.put16(C + GROW, 64250);
    RowResult r = run_fn(CAPSULE34, C);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(r.regs.d[0], 0xFFFFFFFFu);
    EXPECT_TRUE(byte(C, OBJ_FLAGS) & GONE_OFF);
    EXPECT_EQ(byte(C, SUB), 4);
    ASSERT_TRUE(run_fn(CAPSULE34, C).done());
    EXPECT_EQ(hm.ram32(C), OBJ_DYING1);
}

// The two types differ here and the difference must be kept: sub-state 6 makes type 34 decline,
// while type 36 completes its call. The record is given only pos_x, so 150 in x shows that type 36
// still worked out its position although it drew nothing.
TEST_F(Capsules, OnAnUnknownSubStateType34DeclinesAndType36EndsTheFrameUndrawn) {
    const GameObj capsule =
        GameObj{}.timer_byte(6).flags(0).frame(frame(1)).pos_x(fix(150)).pos_y(fix(100)).script(WAIT_SCRIPT);
    put_obj(hm, 3, 0, GameObj(capsule).handler(CAPSULE34));
    EXPECT_TRUE(declined_clean(run_fn(CAPSULE34, C)));
    put_obj(hm, 3, 0, GameObj(capsule).handler(CAPSULE36));
    ASSERT_TRUE(run_fn(CAPSULE36, C).done());
    EXPECT_TRUE(frame_tiles().empty());
    EXPECT_EQ(obj(C).x(), fix(150));
}

// A script step they cannot decode declines both capsules, the gunner and the
// single shooter; a capsule right of its arming span keeps waiting.
TEST_F(Capsules, AStepTheyCannotDecodeDeclinesAndACapsuleOffItsSpanWaits) {
    constexpr uint32_t BAD_SCRIPT = 0x0E0D00;
    hm.poke_rom16(BAD_SCRIPT, 0xFFFF);
    // With no motion operation running, the first call has to fetch a step from the script, which
    // is how it meets the bad one. With an operation still running the step would not be read yet.
    const GameObj capsule =
        GameObj{}.timer_byte(0).flags(0x02).frame(frame(1)).pos_x(fix(150)).pos_y(fix(100)).script(BAD_SCRIPT)
            .move_op(0).counter(0);
    for (const uint32_t row : {CAPSULE34, CAPSULE36}) {
        put_obj(hm, 3, 0, GameObj(capsule).handler(row));
        EXPECT_TRUE(declined_clean(run_fn(row, C))) << hex(row);
    }
    const GameObj mover = GameObj{}.timer_byte(2).flags(0x02).param(work_block(5, 1)).pos_x(fix(150)).pos_y(fix(100))
                              .frame(frame(3)).behaviour(WARP_GUNNER_FIRST_TABLE).behaviour_timer(30).script(BAD_SCRIPT)
                              .hp(fix(5)).move_op(0).counter(0);
    for (const uint32_t row : {WARP_GUNNER_MAIN, WARP_SINGLE_MAIN}) {
        put_obj(hm, 5, 1, GameObj(mover).handler(row));
        EXPECT_TRUE(declined_clean(run_fn(row, obj_addr(5, 1)))) << hex(row);
    }
    for (const uint32_t row : {CAPSULE34, CAPSULE36}) {
        // The good script is put back here, so the position is the only reason left for the
        // capsule not to move on. At x 336 it must keep sub-state 0, its waiting flag and its
        // delay of 3.
        put_obj(hm, 3, 0, GameObj(capsule).handler(row).flags(WAIT_ON_SCREEN).pos_x(fix(336)).script(WAIT_SCRIPT).item(3));
        ASSERT_TRUE(run_fn(row, C).done()) << hex(row);
        EXPECT_EQ(byte(C, SUB), 0) << hex(row);
        EXPECT_EQ(byte(C, OBJ_FLAGS), WAIT_ON_SCREEN) << hex(row);
        EXPECT_EQ(byte(C, 78), 3) << hex(row) << ": its delay untouched";
    }
}

// ---- beam gunner --------------------------------------------------------------

constexpr uint32_t G = obj_addr(5, 1), BM = obj_addr(5, 2);

// The beam is spawned before the gunner is set up, so a full pool ends the gunner at once, with -1
// in D0 and A1 unchanged. The gunner is placed after the groups are filled, taking over one of the
// filled slots, which leaves no free slot for the beam.
TEST_F(Capsules, TheGunnerStartSpawnsItsBeamFirstAndEndsWithoutOne) {
    for (const bool room : {true, false}) {
        SCOPED_TRACE(room ? "room" : "no room");
        pool_all_free(hm);
        if (!room) {
            fill_group(5);
            fill_group(6);
        }
        put_obj(hm, 5, 1, GameObj{}.handler(GUNNER_START).x(fix(80)).y(fix(60)).coll_flags(0));
        // Bit 7 of the draw clear (0x7F, every other bit set): the curve starts at 180 degrees.
        hm.put16(RAM_RNG3_SEED, 0x1967);
        // Stale data in the block makes sure that the 180 expected below was written by the start
        // and was not there before.
        hm.put32(work_block(5, 1) + 8, 0x12345678);
        native_regs_t in{};
        const RowResult r = run_fn(GUNNER_START, G, &in);
        ASSERT_TRUE(r.done());
        if (!room) {
            EXPECT_EQ(hm.ram32(G), OBJ_DYING1);
            EXPECT_EQ(r.regs.d[0], 0xFFFFFFFFu);
            EXPECT_EQ(r.regs.a[1], in.a[1]);
            continue;
        }
        const std::vector<uint32_t> beams = live_in(5, BEAM_START);
        ASSERT_EQ(beams.size(), 1u);
        EXPECT_EQ(obj(beams[0]).parent(), G);
        const GameObj g = obj(G);
        EXPECT_EQ(g.handler(), uint32_t(WARP_GUNNER_MAIN));
        EXPECT_EQ(g.hp(), fix(5));
        EXPECT_EQ(g.param(), work_block(5, 1));
        EXPECT_EQ(hm.ram16(work_block(5, 1) + 8), 180);
        EXPECT_EQ(g.script(), GUNNER_SCRIPT);
        EXPECT_EQ(g.frame(), frame(6));
        EXPECT_EQ(sub(g), 1);
        EXPECT_EQ(g.coll_flags() & 0x04, 0x04);
        // D0 mixes two steps of the start: the high word is left from the beam's address, and the
        // low word is the attribute of the first behaviour entry, loaded afterwards.
        EXPECT_EQ(r.regs.d[0], (beams[0] & 0xFFFF0000) | 0x0061);
        EXPECT_EQ(r.regs.a[1], WARP_GUNNER_FIRST_TABLE + 8);
    }
    // Bit 7 of the draw set (0x80, no other bit): the curve keeps its start.
    pool_all_free(hm);
    put_obj(hm, 5, 1, GameObj{}.handler(GUNNER_START));
    hm.put16(RAM_RNG3_SEED, 0x199A);
    // Checks that this seed really draws 0x80. The draw changes the seed, so it has to be set
    // again before the start runs.
    ASSERT_EQ(Rng_Mix1D60(&ctx) & 0xFF, 0x80u);
    hm.put16(RAM_RNG3_SEED, 0x199A);
    ASSERT_TRUE(run_fn(GUNNER_START, G).done());
    EXPECT_EQ(hm.ram16(work_block(5, 1) + 8), 0);  // the record's first pair value
}

// Blocks are numbered from group 5, slot 0, with 32 slots to a group: group 5 slot 2 is block 2,
// and group 6 slot 3 is 32 + 3 = 35. Only the low word of D0 is replaced.
TEST_F(Capsules, TheBeamStartLeavesItsWorkBlockIndexInD0) {
    struct Case {
        uint32_t group, slot, index;
    } cases[] = {{5, 2, 2}, {6, 3, 35}};
    for (const Case& k : cases) {
        const uint32_t beam = put_obj(hm, k.group, k.slot, GameObj{}.handler(BEAM_START));
        native_regs_t in{};
        const RowResult r = run_fn(BEAM_START, beam, &in);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(hm.ram32(beam), WARP_BEAM_MAIN);
        EXPECT_EQ(obj(beam).hp(), fix(1));
        EXPECT_EQ(r.regs.d[0], (in.d[0] & 0xFFFF0000) | k.index);
        EXPECT_EQ(r.regs.a[1], WARP_BEAM_RECORD + 52);
        EXPECT_EQ(r.regs.a[2], work_block(k.group, k.slot));
    }
}

// A gunner at pixel (150, 100) in its firing pose and its idle beam.
class Beams : public Capsules {
protected:
    // Places both records anew, the beam tied to the body through its parent field. The defaults,
    // body 3 and beam 0, are the moment when the body has asked for a beam and the beam has not
    // yet reacted. The body has full hit points, no hit and no running operation, so only what a
    // test changes afterwards can alter its course.
    void pair(uint8_t body_sub = 3, uint8_t beam_sub = 0) {
        put_obj(hm, 5, 1,
                GameObj{}
                    .handler(WARP_GUNNER_MAIN)
                    .timer_byte(body_sub)
                    .flags(0)
                    .param(work_block(5, 1))
                    .pos_x(fix(150))
                    .pos_y(fix(100))
                    .x(fix(150))
                    .y(fix(100))
                    .hp(fix(5))
                    .frame(frame(3))
                    .colour(0x2A)
                    .base_colour(0x2A)
                    .behaviour(WARP_GUNNER_FIRST_TABLE)
                    .behaviour_timer(30)
                    .fire_point(FIRE_POINT)
                    .aux(0)
                    .move_op(0)  // no motion op running
                    .counter(0)
                    .player_index(0)
                    .hit_by(0)
                    .script(WAIT_SCRIPT));
        put_obj(hm, 5, 2, GameObj{}.handler(WARP_BEAM_MAIN).timer_byte(beam_sub).parent(G).frame(frame(4)));
    }
};

// Only the beam's row is called, so the change of the body's sub-state from 3 to 4 must come from
// the beam. That change is how the beam tells the gunner it is finished, and it ends the loop.
TEST_F(Beams, TheBeamChargesThirtyFramesThenGrowsToTwentySegmentsAndBack) {
    pair();
    std::vector<int> segments;
    std::vector<uint32_t> head_x;
    for (int n = 0; n < 120 && byte(G, SUB) == 3; n++) {
        new_frame();
        const RowResult r = run_fn(WARP_BEAM_MAIN, BM);
        ASSERT_TRUE(r.done()) << n;
        const std::vector<uint16_t> drawn = frame_tiles();
        ASSERT_FALSE(drawn.empty());
        // The beam draws the gunner's body too, after its own segments and head. The gunner's own
        // row draws nothing, so dropping this would make the gunner invisible.
        EXPECT_EQ(drawn.back(), tile(3)) << "the body last";
        EXPECT_EQ(r.regs.a[0], G);
        const int n_segments = int(std::count(drawn.begin(), drawn.end(), tile(4)));
        const int n_heads = int(std::count(drawn.begin(), drawn.end(), tile(5)));
        segments.push_back(n_segments);
        EXPECT_EQ(n_heads, n_segments ? 1 : 0);
        // The beam joins the hazard list only in frames that show its head, so it cannot hurt
        // while it charges.
        EXPECT_EQ(coll_list(hm, COLL_HAZARDS), n_heads ? std::vector<uint32_t>{BM} : std::vector<uint32_t>{});
        EXPECT_EQ(hm.ram32(BM), WARP_BEAM_MAIN);
        if (n_segments) {
            head_x.push_back(uint32_t(obj(BM).x()));
            EXPECT_EQ(byte(BM, 34), 0xFF);
            EXPECT_EQ(obj(BM).frame(), frame(5));
            EXPECT_EQ(obj(BM).fire_point(), 0x00000555u) << "the head's entry, last shown";
        }
    }
    // One call to leave the idle state and thirty to charge make 31 frames without segments. Then
    // come 20 frames of growth, 19 of shrinking, as the peak is not repeated, and one empty frame:
    // 71 calls in all.
    std::vector<int> want(31, 0);
    for (int s = 1; s <= 20; s++) want.push_back(s);
    for (int s = 19; s >= 1; s--) want.push_back(s);
    want.push_back(0);
    EXPECT_EQ(segments, want);
    EXPECT_EQ(byte(G, SUB), 4);
    EXPECT_EQ(byte(BM, SUB), 0);
    // The head stands one step past the last segment drawn.
    const uint32_t base = uint32_t(fix(167)), step = hm.ram32(BM + STEP_X);
    ASSERT_EQ(head_x.size(), 39u);
    // With one segment drawn the head is at the base plus one step, and at the peak, entry 19, it
    // is at the base plus 20 steps. The 39 entries are the frames with at least one segment, 20
    // growing and 19 shrinking.
    EXPECT_EQ(head_x[0], base + step);
    EXPECT_EQ(head_x[19], base + 20 * step);

    // Idle while its body is not in its firing pose, or in a state it does not
    // know, it only draws the body.
    for (const auto& [body_sub, beam_sub] : {std::pair{uint8_t(2), uint8_t(0)}, std::pair{uint8_t(3), uint8_t(4)}}) {
        SCOPED_TRACE(int(beam_sub));
        pair(body_sub, beam_sub);
        // Read after pair and before the call, so the checks below compare with what was there and
        // do not assume any starting value.
        const uint8_t charge = byte(BM, CHARGE), shown = byte(BM, SHOWN);
        new_frame();
        ASSERT_TRUE(run_fn(WARP_BEAM_MAIN, BM).done());
        EXPECT_EQ(byte(BM, SUB), beam_sub);
        EXPECT_EQ(byte(BM, CHARGE), charge);
        EXPECT_EQ(byte(BM, SHOWN), shown);
        EXPECT_EQ(frame_tiles(), std::vector<uint16_t>{tile(3)});
        EXPECT_EQ(byte(G, SUB), body_sub);
    }
}

// The aim word keeps the true angle, while the steps use a limited one, so the two may differ.
// Player 1 at (179, 47) gives dx -30 and dy 52, an angle below 155: it is stored as it is, but the
// steps are taken from 155.
TEST_F(Beams, TheChargedBeamAimsAtTheNearerPlayerButStepsWithin155To190) {
    // The beam's fire point is at pixel (172, 114): dx = 149 - player x, dy = 99 - player y.
    const uint16_t steep = uint16_t(Angle360(&ctx, -60, 10)), shallow = uint16_t(Angle360(&ctx, -30, 52));
    const uint16_t near = uint16_t(Angle360(&ctx, -40, 7));
    for (const uint16_t a : {steep, near}) {
        ASSERT_GT(a, 155);
        ASSERT_LT(a, 190);
    }
    ASSERT_LT(shallow, 155);
    // Guards the test itself: if swapping the two arguments gave the same angle, a row that mixed
    // up x and y would go unnoticed.
    ASSERT_NE(steep, uint16_t(Angle360(&ctx, 10, -60)));
    struct Case {
        const char* what;
        int16_t lives1, x1, y1, lives2, x2, y2;
        uint16_t aim, step;
    } cases[] = {
        {"player 1 alone", 2, 209, 89, -1, 0, 0, steep, steep},
        {"below the range", 2, 179, 47, -1, 0, 0, shallow, 155},
        {"nobody in play", -1, 209, 89, -1, 209, 89, 180, 180},
        {"player 2 nearer by its larger axis", 2, 179, 47, 1, 189, 92, near, near},
        {"equal larger axes go to player 1", 2, 209, 89, 1, 209, 139, steep, steep},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        pair();
        // Sub-state 1 with a charge of 1 is the last charging frame, so one call finishes the
        // charge, takes aim and leaves the beam ready to grow from zero segments.
        hm.put8(BM + SUB, 1);
        hm.put8(BM + CHARGE, 1);
        put_player(hm, 0, PlayerRec{}.lives(k.lives1).pixel_x(k.x1).pixel_y(k.y1).score(0));
        put_player(hm, 1, PlayerRec{}.lives(k.lives2).pixel_x(k.x2).pixel_y(k.y2).score(0));
        ASSERT_TRUE(run_fn(WARP_BEAM_MAIN, BM).done());
        EXPECT_EQ(word(BM, AIM), k.aim);
        // The steps are four times the direction table's entry for the limited angle; the y part
        // is found at DIR_Y_OFFSET from the x part.
        EXPECT_EQ(hm.ram32(BM + STEP_X), uint32_t(4 * dir_entry(1, k.step)));
        EXPECT_EQ(hm.ram32(BM + STEP_Y), uint32_t(4 * dir_entry(1, k.step + DIR_Y_OFFSET)));
        EXPECT_EQ(obj(BM).fire_point(), BEAM_FIRE_POINT);
        EXPECT_EQ(byte(BM, SUB), 2);
        EXPECT_EQ(byte(BM, SHOWN), 0);
    }
}

TEST_F(Beams, TheBeamEndsWithItsBodyAndDeclinesRatherThanDrawAnOverlongBeam) {
    // Sub-state 0 in the body means it has ended. The beam checks this even while it is growing,
    // and leaves without drawing either itself or the body.
    pair(0, 2);
    const RowResult r = run_fn(WARP_BEAM_MAIN, BM);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(hm.ram32(BM), OBJ_DYING1);
    EXPECT_EQ(r.regs.a[1], G);
    EXPECT_TRUE(frame_tiles().empty());

    // Sub-state 3 is the shrinking beam. It takes one off the count before drawing, and the count
    // is a byte, so 0 turns into 255.
    pair(3, 3);
    hm.put8(BM + SHOWN, 0);  // would show 255 segments
    EXPECT_TRUE(declined_clean(run_fn(WARP_BEAM_MAIN, BM)));

    // A segment, head or body frame too large for the sprite list declines the
    // growing beam before any of the three is drawn.
    for (const uint32_t big : {frame(4), frame(5), frame(3)}) {
        pair(3, 2);
        hm.put8(BM + SHOWN, 5);
        hm.poke_rom32(big, 0x00000003);  // a grid of 0 rows reads as 65536 of them
        EXPECT_TRUE(declined_clean(run_fn(WARP_BEAM_MAIN, BM))) << hex(big);
        // Repairs the frame by finding its number from its address: frame(4) is 32 bytes in, and
        // 32 / 8 = 4. The second call then has to succeed, which shows that the large frame caused
        // the refusal and not the rest of the set-up.
        put_tile_frame(hm, big, tile((big - FRAMES) / 8));
        pair(3, 2);
        hm.put8(BM + SHOWN, 5);
        ASSERT_TRUE(run_fn(WARP_BEAM_MAIN, BM).done()) << hex(big);
    }
}

// Whichever way the body ends, its sub-state must become 0, because that is the sign by which the
// beam ends as well.
TEST_F(Beams, TheBodyEndsByVortexDestructionOrClearAll) {
    struct Case {
        const char* what;
        bool vortex, clear_all;
        int32_t hp;
        uint32_t killer_points, scoring_points;
        bool blast;
        bool gone_off = false;
    } cases[] = {
        {"caught", true, false, fix(5), 0, 3000, false},
        {"destroyed", false, false, 0, 3000, 0, true},
        {"cleared", false, true, fix(5), 0, 0, true},
        {"off screen", false, false, fix(5), 0, 0, false, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        pool_all_free(hm);
        hm.put8(RAM_BOMB_STATE, k.vortex ? BOMB_VORTEX : 0);
        hm.put8(RAM_GAME_FLAGS, k.clear_all ? GAME_FLAG_CLEAR_ALL : 0);
        put_player(hm, 0, PlayerRec{}.lives(2).pixel_x(100).pixel_y(150).score(0));
        put_player(hm, 1, PlayerRec{}.lives(-1).score(0));
        pair(2);
        // The record names two different players, so the scores show who is paid: destruction pays
        // the partner, player record 0, while the vortex pays record 1. The colour 0x40 differs
        // from the base colour 0x2A, which lets the vortex case check that the base colour comes
        // back.
        put_obj(hm, 5, 1, obj(G).hp(k.hp).hit_by(2).hit_partner(PLAYER_RECS[0]).item(4).colour(0x40));
        if (k.gone_off) put_obj(hm, 5, 1, obj(G).flags(OBJ_OFFSCREEN_CHECK).pos_x(fix(-65)));
        const RowResult r = run_fn(WARP_GUNNER_MAIN, G);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(score(0), k.killer_points);
        EXPECT_EQ(score(1), k.scoring_points);
        EXPECT_EQ(byte(G, SUB), 0);
        const std::vector<uint32_t> blasts = live_in(3, EXPL_STATE_DESTROYED_SPREAD), items = live(0, OBJ_STATE_ITEM);
        ASSERT_EQ(blasts.size(), k.blast ? 1u : 0u);
        if (k.vortex) {
            EXPECT_EQ(r.regs.d[0], 3000u);
            EXPECT_EQ(r.regs.a[1], PLAYER_RECS[1]);
            EXPECT_EQ(obj(G).colour(), 0x2A);
            continue;
        }
        if (k.gone_off) {
            EXPECT_EQ(hm.ram32(G), OBJ_DYING1);
            EXPECT_TRUE(items.empty());
            continue;
        }
        // The explosion is placed 28 pixels right of and 16 below the body at (150, 100).
        EXPECT_EQ(obj(blasts[0]).x(), fix(178));
        EXPECT_EQ(obj(blasts[0]).y(), fix(116));
        EXPECT_EQ(r.regs.d[0], blasts[0]);
        EXPECT_EQ(r.regs.a[1], blasts[0]);
        EXPECT_EQ(hm.ram32(G), OBJ_DYING1);
        // The record carries item 4 in both cases that get here, yet only the destroyed body drops
        // it; clearing the screen gives the explosion without the item.
        EXPECT_EQ(items.size(), k.clear_all ? 0u : 1u);
    }
    hm.put8(RAM_BOMB_STATE, 0);
    hm.put8(RAM_GAME_FLAGS, 0);
}

// Follows the body's half of the exchange with the beam: 1 waits to be on screen, 2 walks and
// aims, 3 holds the firing pose until the beam has finished, and 4 goes back to 2. The frame shows
// which behaviour table was loaded, 7 for walking and 8 for firing, while 3 means that none was.
TEST_F(Beams, TheBodyAimsOnlyWithAFirePointAndHandsTheFiringPoseToTheBeam) {
    struct Case {
        const char* what;
        uint8_t sub;
        uint32_t fire_point;
        uint8_t flags;
        uint8_t sub_after;
        uint32_t frame_after;
        int16_t x = 150, lives = 2;
    } cases[] = {
        {"beam over: walking again", 4, FIRE_POINT, 0, 2, frame(7)},
        {"armed on screen", 1, FIRE_POINT, WAIT_ON_SCREEN, 2, frame(3)},
        {"right of its arming span", 1, FIRE_POINT, WAIT_ON_SCREEN, 1, frame(3), 336},
        {"aims and fires", 2, FIRE_POINT, 0, 3, frame(8)},
        {"nobody to aim at", 2, FIRE_POINT, 0, 2, frame(3), 150, -1},
        {"no fire point: no aim", 2, 0, 0, 2, frame(3)},
        {"firing pose waits", 3, FIRE_POINT, 0, 3, frame(3)},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        put_player(hm, 0, PlayerRec{}.lives(k.lives).pixel_x(100).pixel_y(150).score(0));
        pool_all_free(hm);
        pair(k.sub);
        put_obj(hm, 5, 1, obj(G).fire_point(k.fire_point).flags(k.flags).pos_x(fix(k.x)));
        hm.put16(RAM_RNG3_SEED, 0x4321);
        curve(work_block(5, 1), 90, 3);
        const RowResult r = run_fn(WARP_GUNNER_MAIN, G);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(byte(G, SUB), k.sub_after);
        EXPECT_EQ(obj(G).frame(), k.frame_after);
        EXPECT_EQ(byte(G, 35), 0) << "the request is taken at once";
        // The seed may change only when there is something to decide: walking, with a fire point
        // and a player in play. An extra draw elsewhere would shift the random numbers of whatever
        // draws next.
        EXPECT_EQ(hm.ram16(RAM_RNG3_SEED) != 0x4321, k.sub == 2 && k.fire_point != 0 && k.lives >= 0);
        EXPECT_TRUE(frame_tiles().empty()) << "the beam draws the body";
    }
}

// The x position must stay at 150 although both the curve and the x scroll could move it. In y the
// body loses the scroll of 0x18000, which is 1.5 pixels, and gains the curve's dy.
TEST_F(Beams, TheBodyHoversOnTheCurvesVerticalPartAndLeavesItsRegisters) {
    pair(3);
    hm.put32(RAM_SCROLL_VEL_Y, 0x00018000);
    curve(work_block(5, 1), 90, 3);
    // The displacement the curve gives, measured on a copy of its block.
    const uint32_t probe = put_obj(hm, 7, 0, GameObj{}.param(work_block(5, 9)));
    curve(work_block(5, 9), 90, 3);
    int32_t dx = 0, dy = 0;
    ASSERT_EQ(Obj_0CF898(&ctx, probe, &dx, &dy), 0);
    // With a dy of zero the check on y below would hold even if the curve were ignored.
    ASSERT_NE(dy, 0);
    native_regs_t in{};
    const RowResult r = run_fn(WARP_GUNNER_MAIN, G, &in);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(obj(G).x(), fix(150));
    EXPECT_EQ(obj(G).y(), fix(100) - 0x18000 + dy);
    EXPECT_EQ(r.regs.d[0], 0x00018000u);
    EXPECT_EQ(r.regs.d[1], uint32_t(dy));
    EXPECT_EQ(r.regs.a[1], hm.ram32(COLL_HAZARDS.end_ptr));
    EXPECT_EQ(coll_list(hm, COLL_HAZARDS), std::vector<uint32_t>{G});
    EXPECT_EQ(coll_list(hm, COLL_TARGETS), std::vector<uint32_t>{G});
}

TEST_F(Beams, TheBodyDeclinesOnAnUnknownSubStateOrACurveOffItsTables) {
    // The curve is set to stand still, so the unknown sub-state 5 is the only thing that can make
    // this call decline.
    pair(5);
    curve(work_block(5, 1), 0, 0);
    EXPECT_TRUE(declined_clean(run_fn(WARP_GUNNER_MAIN, G)));
    // A broken direction table throws the curve's sideways step out of range.
    pair(2);
    curve(work_block(5, 1), 90, 10);
    hm.put32(work_block(5, 1) + 24, 0);
    hm.poke_rom32(0x0D2044 + 4 * 90, 0x00010000);
    EXPECT_TRUE(declined_clean(run_fn(WARP_GUNNER_MAIN, G)));
}

// ---- single five-way shooter ----------------------------------------------------

constexpr uint32_t S = obj_addr(5, 3);

class Single : public Capsules {
protected:
    // Returns a record for the caller to adjust before placing it. By default the shooter is
    // armed, undamaged and free to fire on the first call; a test that wants no shot sets aux,
    // which starts a cool-down. The running wait of 4000 frames keeps it from reading its script.
    GameObj shooter(uint8_t sub = 1) const {
        return GameObj{}
            .handler(WARP_SINGLE_MAIN)
            .timer_byte(sub)
            .flags(0)  // armed, not watched for leaving
            .param(work_block(5, 3))
            .pos_x(fix(150))
            .pos_y(fix(90))
            .x(fix(150))
            .y(fix(90))
            .hp(fix(6))
            .frame(frame(9))
            .behaviour(WARP_SHOOTER_FIRST_TABLE)
            .behaviour_timer(9)
            .fire_point(0x00120000)
            .aux(0)  // no cool-down running
            .script(WAIT_SCRIPT)
            .move_op(OP_WAIT)
            .move_count(4000);
    }
};

TEST_F(Single, TheStartPicksOneOfFourScriptsAndKeepsColourZero) {
    // The script number is the low two bits of the drawn high byte. Seed 0x1234 gives 0x1234 * 5 +
    // 1 = 0x5B05, and 0x5B picks script 3. For 0x7777 the product overflows, and the cast to 16
    // bits leaves 0x5554, which picks script 1.
    for (const uint16_t seed : {0x0000, 0x1234, 0x2345, 0x7777}) {
        put_obj(hm, 5, 3, GameObj{}.handler(SINGLE_START).item(3).colour(0x55).coll_flags(0xF9));
        hm.put16(RAM_RNG3_SEED, seed);
        native_regs_t in{};
        const RowResult r = run_fn(SINGLE_START, S, &in);
        ASSERT_TRUE(r.done());
        const GameObj o = obj(S);
        EXPECT_EQ(o.handler(), uint32_t(WARP_SINGLE_MAIN));
        EXPECT_EQ(o.script(), script((uint16_t(seed * 5 + 1) >> 8) & 3)) << seed;
        EXPECT_EQ(o.colour(), 0);
        EXPECT_EQ(o.base_colour(), 0);
        EXPECT_EQ(o.frame(), frame(9));
        // The record began with 0xF9, the exact inverse of 0x06, so this holds only if the start
        // sets the whole byte and does not merely add bits to it.
        EXPECT_EQ(o.coll_flags(), 0x06);
        EXPECT_EQ(r.regs.d[0], (in.d[0] & 0xFFFF0000) | 0x0071);
        EXPECT_EQ(r.regs.a[1], WARP_SHOOTER_FIRST_TABLE + 8);
    }
}

// Player 2 is chosen because 17 is less than 47, although its larger distance, 101, is greater
// than player 1's 81. The beam compares the larger axes and would pick the other player here, so
// the two choices cannot share one rule.
TEST_F(Single, BothPlayersInReachGoToTheOneNearerOnItsSmallerAxis) {
    // The fire point is at pixel (156, 94): player 1 at dx 47, dy -81; player 2 at dx 17, dy -101.
    put_player(hm, 0, PlayerRec{}.lives(2).pixel_x(86).pixel_y(160).score(0));
    put_player(hm, 1, PlayerRec{}.lives(1).pixel_x(116).pixel_y(180).score(0));
    const uint16_t p2 = uint16_t(Angle360(&ctx, 17, -101));
    ASSERT_NE(p2, uint16_t(Angle360(&ctx, -101, 17)));
    ASSERT_NE(p2, uint16_t(Angle360(&ctx, 47, -81)));
    put_obj(hm, 5, 3, shooter());
    const RowResult r = run_fn(WARP_SINGLE_MAIN, S);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(word(S, AIM), p2);
    // The rank table of 0x0D09B8 makes the draw fire; the other one never would.
    EXPECT_EQ(byte(S, 35), 3);
    const std::vector<uint32_t> shots = live_in(9, SHOT_STATE_LAUNCHED);
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(obj(shots[0]).heading() >> 16, p2);
    EXPECT_EQ(obj(shots[0]).x(), fix(174));
    EXPECT_EQ(r.regs.d[0], shots[0]);
    EXPECT_EQ(r.regs.a[1], shots[0]);
    // Aiming uses a fire point of its own, yet the record must still hold the one from the
    // behaviour table afterwards.
    EXPECT_EQ(obj(S).fire_point(), 0x00120000u);
}

// Three ways of not shooting, told apart by what each leaves behind: no player in play, a
// cool-down still running, and a draw that fails. A running cool-down only counts down, from 3 to
// 2, and skips the aim, so A1 keeps the end of the sprite list instead of the mover record.
TEST_F(Single, AnAimThatDoesNotFireLeavesTheRecordInA1AndACoolDownSkipsTheAim) {
    put_obj(hm, 5, 3, shooter());
    put_player(hm, 0, PlayerRec{}.lives(-1).score(0));
    RowResult r = run_fn(WARP_SINGLE_MAIN, S);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(r.regs.a[1], ROM_SHOOTER_RECORD);
    EXPECT_TRUE(live_in(9, SHOT_STATE_LAUNCHED).empty());

    put_obj(hm, 5, 3, shooter().aux(3));
    new_frame();
    r = run_fn(WARP_SINGLE_MAIN, S);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(byte(S, 35), 2);
    EXPECT_EQ(r.regs.a[1], hm.ram32(RAM_SPRITE_PTR)) << "the sprite tail";

    // A player in reach but a draw not below the chance: no shot, and D0 keeps
    // the sprite tail's high word over the random byte.
    put_mover(hm, ROM_SHOOTER_RECORD, {.hp = 6, .fire_bias = 0, .fire_delay = 0x0003});  // chance 0
    // Looks for a seed whose next drawn byte is 0x5A, a value that can then be recognised in D0.
    const uint16_t seed = seed_byte_for([](uint16_t s) { return uint32_t(s >> 8); }, 0x5A);
    put_player(hm, 1, PlayerRec{}.lives(-1).score(0));
    put_obj(hm, 5, 3, shooter().hit_by(0).colour(0x55).base_colour(0x55));  // unhit: an odd colour byte in the tail's D0
    new_frame();
    hm.put16(RAM_RNG3_SEED, seed);
    r = run_fn(WARP_SINGLE_MAIN, S);
    ASSERT_TRUE(r.done());
    const uint32_t tail = r.regs.d[0];  // no player in reach: the draw is not taken
    // Without a target no draw is made, so the seed is still in place for the second run and does
    // not have to be set again.
    EXPECT_EQ(hm.ram16(RAM_RNG3_SEED), seed);
    // The odd colour makes the lowest bit of the tail's D0 one, while 0x5A is even. The low word
    // checked at the end can therefore only come from the random draw.
    ASSERT_EQ(tail & 1, 1u) << hex(tail);
    put_player(hm, 0, PlayerRec{}.lives(2).pixel_x(86).pixel_y(160).score(0));
    put_obj(hm, 5, 3, shooter().hit_by(0).colour(0x55).base_colour(0x55));
    new_frame();
    r = run_fn(WARP_SINGLE_MAIN, S);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(word(S, AIM), uint16_t(Angle360(&ctx, 47, -81)));
    EXPECT_EQ(byte(S, 35), 0);
    EXPECT_TRUE(live_in(9, SHOT_STATE_LAUNCHED).empty());
    EXPECT_EQ(r.regs.d[0], (tail & 0xFFFF0000) | 0x5A);
    EXPECT_EQ(r.regs.a[1], ROM_SHOOTER_RECORD);
}

TEST_F(Single, TheShooterAndTheBeamGunnerFlashWhileHitAndTheBeamTakesTheBodysColour) {
    const auto run = [this](uint32_t r, uint32_t a) { return run_fn(r, a); };
    // The cool-down set by aux keeps the shooter from aiming, so no shot gets in the way of the
    // colour check.
    expect_hit_flash(hm, run, WARP_SINGLE_MAIN, 5, 3, shooter().aux(5).base_colour(0x2C));
    EXPECT_EQ(obj(S).pos_x(), fix(150)) << "the x scroll does not carry it";
    const uint32_t g = obj_addr(5, 1);
    curve(work_block(5, 1), 0, 0);
    const GameObj body = GameObj{}.handler(WARP_GUNNER_MAIN).timer_byte(3).flags(0).param(work_block(5, 1)).pos_x(fix(150))
                             .pos_y(fix(100)).hp(fix(5)).frame(frame(3)).behaviour(WARP_GUNNER_FIRST_TABLE).behaviour_timer(30)
                             .fire_point(0).move_op(0).script(WAIT_SCRIPT).base_colour(0x2D);
    expect_hit_flash(hm, run, WARP_GUNNER_MAIN, 5, 1, body);
    // The beam starts with colour 0x11, which neither the body nor its base colour uses, so equal
    // colours afterwards mean it was copied from the body in this call.
    put_obj(hm, 5, 2, GameObj{}.handler(WARP_BEAM_MAIN).timer_byte(0).parent(g).frame(frame(4)).colour(0x11));
    ASSERT_TRUE(run_fn(WARP_BEAM_MAIN, obj_addr(5, 2)).done());
    EXPECT_EQ(obj(obj_addr(5, 2)).colour(), obj(g).colour());
}

// With the first group of each pair full, every spawn goes to the second.
TEST_F(Single, SpawnsSpillIntoTheNextGroup) {
    // The shooter's aimed shot, and its fan and explosion.
    fill_group(9);
    put_obj(hm, 5, 3, shooter());
    ASSERT_TRUE(run_fn(WARP_SINGLE_MAIN, S).done());
    ASSERT_EQ(live(10, SHOT_STATE_LAUNCHED).size(), 1u);
    EXPECT_EQ(obj(live(10, SHOT_STATE_LAUNCHED)[0]).pixel_x(), 174);
    EXPECT_EQ(obj(live(10, SHOT_STATE_LAUNCHED)[0]).pixel_y(), 106);
    pool_all_free(hm);
    fill_group(9);
    fill_group(3);
    put_obj(hm, 5, 3, shooter().hp(0));
    ASSERT_TRUE(run_fn(WARP_SINGLE_MAIN, S).done());
    EXPECT_EQ(live(10, SHOT_STATE_FAN).size(), 5u);
    ASSERT_EQ(live(4, EXPL_STATE_DESTROYED_SPREAD).size(), 1u);
    EXPECT_EQ(obj(live(4, EXPL_STATE_DESTROYED_SPREAD)[0]).pixel_x(), 174);
    // The capsule's gunner, and the gunner's beam.
    pool_all_free(hm);
    // A chain of two spawns with group 5 full: the capsule's gunner lands in group 6, and when
    // that gunner's start is run there, its beam has to find a place in group 6 as well.
    fill_group(5);
    put_obj(hm, 3, 0, GameObj{}.handler(CAPSULE34).timer_byte(4).flags(0).pos_x(fix(150)).pos_y(fix(100))
                          .frame(frame(1)).move_op(0));
    hm.put16(C + GROW, 64250);
    ASSERT_TRUE(run_fn(CAPSULE34, C).done());
    ASSERT_EQ(live(6, GUNNER_START).size(), 1u);
    const uint32_t gunner = live(6, GUNNER_START)[0];
    ASSERT_TRUE(run_fn(GUNNER_START, gunner).done());
    EXPECT_EQ(hm.ram32(gunner), WARP_GUNNER_MAIN);
    ASSERT_EQ(live(6, BEAM_START).size(), 1u);
    // The gunner body's explosion.
    pool_all_free(hm);
    fill_group(3);
    put_obj(hm, 5, 1, GameObj{}.handler(WARP_GUNNER_MAIN).timer_byte(2).pos_x(fix(150)).pos_y(fix(100)).x(fix(150))
                          .y(fix(100)).hp(0));
    ASSERT_TRUE(run_fn(WARP_GUNNER_MAIN, obj_addr(5, 1)).done());
    ASSERT_EQ(live(4, EXPL_STATE_DESTROYED_SPREAD).size(), 1u);
    EXPECT_EQ(obj(live(4, EXPL_STATE_DESTROYED_SPREAD)[0]).pixel_x(), 178);
    EXPECT_EQ(obj(live(4, EXPL_STATE_DESTROYED_SPREAD)[0]).pixel_y(), 116);
}

// The shooter carries item 6, but none of its ends may drop it. When destroyed, it fires its fan
// before the explosion, and a shot that finds no slot stops the rest: with two slots free there
// are two shots and no explosion, although the explosion's group has room.
TEST_F(Single, ItsEndsGiveNoItemNoBonusAndNoCountDown) {
    struct Case {
        const char* what;
        int32_t hp;
        bool clear_all, vortex;
        uint32_t free_shot_slots;
        size_t fan, blasts;
        uint32_t killer, scoring;
    } cases[] = {
        {"destroyed", 0, false, false, 8, 5, 1, 4000, 0},
        {"destroyed, room for two shots", 0, false, false, 2, 2, 0, 4000, 0},
        {"cleared", fix(6), true, false, 8, 0, 1, 0, 0},
        {"caught", fix(6), false, true, 8, 0, 0, 0, 4000},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        pool_all_free(hm);
        for (uint32_t s = 0; s < OBJ_SLOTS; s++) hm.put32(obj_addr(9, s), 0);  // no shot left from a case before
        // Leaves just the given number of slots free in group 9. Group 10 is filled completely, or
        // the shots that do not fit would spill into it and the fan would be complete after all.
        fill_group(9, k.free_shot_slots);
        fill_group(10);
        hm.put8(RAM_BOMB_STATE, k.vortex ? BOMB_VORTEX : 0);
        hm.put8(RAM_GAME_FLAGS, k.clear_all ? GAME_FLAG_CLEAR_ALL : 0);
        put_player(hm, 0, PlayerRec{}.lives(2).score(0));
        put_player(hm, 1, PlayerRec{}.lives(-1).score(0));
        put_obj(hm, 5, 3, shooter().hp(k.hp).hit_by(2).hit_partner(PLAYER_RECS[0]).item(6));
        native_regs_t in{};
        const RowResult r = run_fn(WARP_SINGLE_MAIN, S, &in);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(score(0), k.killer);
        EXPECT_EQ(score(1), k.scoring);
        const std::vector<uint32_t> fan = live(9, SHOT_STATE_FAN), blasts = live_in(3, EXPL_STATE_DESTROYED_SPREAD);
        EXPECT_EQ(fan.size(), k.fan);
        EXPECT_EQ(blasts.size(), k.blasts);
        EXPECT_TRUE(live(0, OBJ_STATE_ITEM).empty());
        if (k.vortex) {
            EXPECT_EQ(r.regs.d[0], 4000u);
            continue;
        }
        EXPECT_EQ(hm.ram32(S), OBJ_DYING1);
        // A1 keeps the last object that was really spawned, and D0 the result of the last attempt.
        // With room for two shots, A1 is the second shot while D0 is -1 from the failed third.
        const uint32_t last = k.blasts ? blasts[0] : fan.empty() ? in.a[1] : fan.back();
        EXPECT_EQ(r.regs.d[0], k.blasts ? blasts[0] : 0xFFFFFFFFu);
        EXPECT_EQ(r.regs.a[1], last);
    }
    hm.put8(RAM_BOMB_STATE, 0);
    hm.put8(RAM_GAME_FLAGS, 0);
}

// The cool-down is running, so nothing is fired, and the sub-state and behaviour table must come
// through unchanged, even for a value as odd as 200. The second part watches for leaving the
// screen and puts the shooter at x -65, beyond the left edge.
TEST_F(Single, OtherSubStatesDoNothingAndLeavingTheScreenEndsIt) {
    for (const uint8_t s : {uint8_t(1), uint8_t(5), uint8_t(200)}) {
        put_obj(hm, 5, 3, shooter(s).aux(5));
        ASSERT_TRUE(run_fn(WARP_SINGLE_MAIN, S).done()) << int(s);
        EXPECT_EQ(byte(S, SUB), s);
        EXPECT_EQ(obj(S).behaviour(), WARP_SHOOTER_FIRST_TABLE);
    }
    put_obj(hm, 5, 3, shooter().flags(OBJ_OFFSCREEN_CHECK).pos_x(fix(-65)));
    ASSERT_TRUE(run_fn(WARP_SINGLE_MAIN, S).done());
    EXPECT_EQ(hm.ram32(S), OBJ_DYING1);
}

// Checks the registration, not the behaviour: a row missing from the table would not be found by
// its address, however well its code worked.
TEST(WarpCapsuleRows, TenRegisterFormRowsOfStageEnemiesTwo) {
    const tq_native_table_t* t = tq_native_program_table();
    ASSERT_NE(t, nullptr) << tq_native_program_table_fault();
    for (const uint32_t addr : {CAPSULE34_START, CAPSULE36_START, CAPSULE34, CAPSULE36, GUNNER_START, WARP_GUNNER_MAIN,
                                BEAM_START, WARP_BEAM_MAIN, SINGLE_START, WARP_SINGLE_MAIN}) {
        const auto it =
            std::find_if(t->rows.begin(), t->rows.end(), [&](const native_entry_t& e) { return e.addr == addr; });
        // Must be an ASSERT, since the lines below use the iterator. The subsystem list runs
        // parallel to the rows, so the distance from the beginning serves as its index.
        ASSERT_NE(it, t->rows.end()) << hex(addr);
        EXPECT_EQ(t->subsystem[size_t(it - t->rows.begin())], 8u) << hex(addr);
        EXPECT_EQ(std::string(it->desc), "Fn " + hex(addr) + " auto");
    }
}

}  // namespace
