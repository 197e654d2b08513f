// The armed core and its arms through their register rows. The core: its
// cycle of opening, closing, sliding and firing, both defeats, the clear-all,
// leaving the area, the vortex, the arms it draws and the registers it
// leaves. The arms: the bend-limited targets of the three segments, their
// turning, the wandering direction, the chain hung on another arm, and the
// arm's end with its core.
#include <string>
#include <vector>

#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_pool.h"
#include "game/enemies/stage_enemies_3/fn_103D0A.h"
#include "game/objects/obj_0D901A.h"
#include "game/objects/obj_0DC076.h"
#include "game/objects/obj_117B44.h"
#include "tests/game/enemies/ground_fixture.h"

namespace {

using namespace tq_test;

// Address of the arm's register row. It serves both as the function that run_fn runs and as the
// handler value in the arm objects, so an arm placed in the pool and the code under test are tied
// together by this one number.
constexpr uint32_t ARM_ROW = 0x104790;
constexpr uint32_t DEBRIS_HEADINGS = 0x104910;
constexpr uint32_t RATES = 0x0E0000;  // three longs a kind, 0x10 apart
// The core, the arm under test and the arm it may hang on share group 5, in slots 0, 1 and 2. The
// arms find each other and the core by these addresses, so a test that moves an object to another
// slot must change the links too.
constexpr uint32_t CORE = obj_addr(5, 0), ARM = obj_addr(5, 1), MOUNT = obj_addr(5, 2);
// Offsets of the three segment angles inside an arm object, from the mounted end outwards. They
// are not contiguous: the third lies at 12, before the other two, so index through this table
// instead of adding 4.
constexpr uint32_t SEG[3] = {68, 72, 12};
// A turning rate of 360 whole degrees in 16.16 form. No difference between two angles is larger,
// so a segment with this rate reaches its target in a single frame and the test can read the
// target straight from the angle.
constexpr uint32_t SNAP = 360u << 16;

// Angles are 16.16 longs with whole degrees in the high word: deg(100, 0x8000) is 100.5 degrees.
// The fraction is ORed in, so it must stay below 0x10000.
uint32_t deg(uint32_t whole, uint32_t fraction = 0) { return whole << 16 | fraction; }
// Exchanges the two halves of a long. The arm code leaves its last rate in D1 in this form when
// the segment snapped to its target: 0x28000 becomes 0x80000002.
uint32_t swapped(uint32_t v) { return v << 16 | v >> 16; }

class ArmedCoreArms : public GroundTest {
protected:
    // Builds the ROM tables the arm reads: a pointer to the rates for kinds 0 to 2, and the debris
    // headings 30, 37, 44 and 51 for indexes 0 to 3. The rates themselves are left to each test,
    // through rates().
    ArmedCoreArms() {
        for (uint32_t kind = 0; kind < 3; kind++) hm.poke_rom32(ARMED_CORE_ARM_TURN_RATES + 4 * kind, RATES + 0x10 * kind);
        for (uint32_t i = 0; i < 4; i++) hm.poke_rom16(DEBRIS_HEADINGS + 2 * i, uint16_t(30 + 7 * i));
        // The word just before the table. An arm with index -1 reads it, and 345 cannot be
        // mistaken for one of the four regular headings.
        hm.poke_rom16(DEBRIS_HEADINGS - 2, 345);
    }
    void rates(uint32_t kind, uint32_t r0, uint32_t r1, uint32_t r2) {
        hm.poke_rom32(RATES + 0x10 * kind, r0);
        hm.poke_rom32(RATES + 0x10 * kind + 4, r1);
        hm.poke_rom32(RATES + 0x10 * kind + 8, r2);
    }
    // The core in `state` opened `bend` degrees; the arm of `kind` with its
    // segments at a0..a2 and its wanted direction w.
    void put_arm(uint8_t state, uint16_t bend, uint16_t kind, uint32_t a0, uint32_t a1, uint32_t a2, uint16_t w) {
        // Frees the whole pool first, so the slot at MOUNT is empty after this call. A test that
        // wants the arm hung on another arm has to put that arm in slot 2 afterwards.
        pool_all_free(hm);
        GameObj core = GameObj{}.handler(0x103D0A).timer_byte(state).colour(0x5A);
        // The arm reads its bend limit from the word at offset 8 of the core. That is the whole
        // part of the 16.16 opening which the core tests further down step as a long, so the arms
        // gain freedom as the core opens.
        core.put<uint16_t>(8, bend);
        put_obj(hm, 5, 0, core);
        // The colour 0x10 differs from the core's 0x5A, so a test can see the arm take the core's
        // colour. The fraction 0x1234 in x shows whether a position is passed on exactly.
        GameObj arm = GameObj{}.handler(ARM_ROW).parent(CORE).colour(0x10).x(fix(60) | 0x1234).y(fix(70));
        arm.put<uint16_t>(62, kind);
        // The index that picks the debris heading when the arm is blown off: 2 gives 30 + 7 * 2 =
        // 44.
        arm.put<uint16_t>(58, 2);
        arm.put<uint16_t>(76, w);
        // Frames left until the arm picks a new direction. At 30 a single run cannot reach the
        // pick, so w stays as given unless a test lowers the count.
        arm.put<uint8_t>(35, 30);
        arm.put<uint32_t>(80, MOUNT);
        arm.put<uint32_t>(SEG[0], a0);
        arm.put<uint32_t>(SEG[1], a1);
        arm.put<uint32_t>(SEG[2], a2);
        put_obj(hm, 5, 1, arm);
    }
    uint32_t seg(uint32_t i) const { return hm.ram32(ARM + SEG[i]); }
};

// Segment 0's target is w limited to the bend around its own starting angle b; each later target
// is w limited around the target before it. With b 100, bend 10 and w 200 that gives 110, 120,
// 130. With b 355 and w 20 it gives 5, 15 and then 20 itself, since 20 lies within 10 of 15.
TEST_F(ArmedCoreArms, EachSegmentTakesTheWantedDirectionWithinItsBendOfTheOneBefore) {
    struct Case {
        const char* what;
        uint16_t b, bend, w;
        uint16_t t0, t1, t2;
    } cases[] = {
        {"inside the bend", 100, 10, 105, 105, 105, 105},
        {"ahead: the high edge, bending on", 100, 10, 200, 110, 120, 130},
        {"179 ahead still bends up", 100, 10, 279, 110, 120, 130},
        {"180 ahead bends down", 100, 10, 280, 90, 80, 70},
        {"behind: the low edge", 100, 10, 300, 90, 80, 70},
        {"an arc across 0", 355, 10, 3, 3, 3, 3},
        {"bending up across 0", 355, 10, 20, 5, 15, 20},
        {"bending down across 0", 5, 10, 300, 355, 345, 335},
        {"a low edge at 0", 10, 10, 300, 0, 350, 340},
        {"a high edge at 360 is 0", 350, 10, 100, 0, 10, 20},
        {"a closed core holds the arm straight", 100, 0, 200, 100, 100, 100},
    };
    // The third rate is one unit larger than the others so that D1 tells which segment's rate was
    // used last.
    rates(0, SNAP, SNAP, SNAP + 1);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // Segments 1 and 2 start at angles unrelated to the cases, which shows that their targets
        // come from the segment before and not from where they stand. The three fractions differ
        // so that a mix-up between segments would show.
        put_arm(3, k.bend, 0, deg(k.b, 0x4000), deg(50, 0x100), deg(250, 0x200), k.w);
        native_regs_t in;
        const RowResult r = run_fn(ARM_ROW, ARM, &in);
        ASSERT_TRUE(r.done());
        // A rate of a whole circle sets each angle to its target, keeping the fraction.
        EXPECT_EQ(seg(0), deg(k.t0, 0x4000));
        EXPECT_EQ(seg(1), deg(k.t1, 0x100));
        EXPECT_EQ(seg(2), deg(k.t2, 0x200));
        // Offset 88 takes the angle of the last segment. An arm hung on this one uses that value
        // as the reference for its own first segment, as the next test sets up by hand.
        EXPECT_EQ(hm.ram32(ARM + 88), deg(k.t2, 0x200));
        EXPECT_EQ(hm.ram16(ARM + 92), k.bend);
        // The expected registers start as a copy of the result, so this comparison bears on D0,
        // D1, A0 and A1, the four that are set below. D2 is checked on its own.
        native_regs_t want = r.regs;
        want.d[0] = deg(k.t2, 0x200);
        want.d[1] = swapped(SNAP + 1);
        want.a[0] = ARM;
        want.a[1] = CORE;
        EXPECT_TRUE(same_regs(r.regs, want));
        // The last target is written as a word: the high half of D2 must come through from the
        // input.
        EXPECT_EQ(r.regs.d[2], (in.d[2] & 0xFFFF0000) | k.t2);
    }
}

// All segments turn by 2.5 degrees a frame. From 100.5 towards 110 the angle becomes 103. Towards
// 102 only 2 whole degrees remain, no more than the rate's 2 whole degrees, so the whole part
// jumps to 102 and the fraction stays: 102.5. Passing 0 wraps, so 359.5 goes to 2 and 1 goes to
// 358.5.
TEST_F(ArmedCoreArms, SegmentsTurnByTheirRatesTheShorterWayAndSnapWithinAStep) {
    struct Case {
        const char* what;
        uint32_t from;
        uint16_t w;
        uint32_t to;
        bool snapped;
    } cases[] = {
        {"up", deg(100, 0x8000), 110, deg(103), false},
        {"down", deg(100, 0x8000), 90, deg(98), false},
        {"a step covers the rest", deg(100, 0x8000), 102, deg(102, 0x8000), true},
        {"the rate's whole degrees equal the rest", deg(100, 0x8000), 98, deg(98, 0x8000), true},
        {"up through 0", deg(359, 0x8000), 20, deg(2), false},
        {"down through 0", deg(1), 340, deg(358, 0x8000), false},
    };
    rates(1, 0x28000, 0x28000, 0x28000);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // Hung on an arm whose reference is where this one's segments are, so
        // each segment aims at the wanted direction.
        put_arm(8, 170, 1, k.from, k.from, k.from, 0);
        GameObj m = GameObj{}.handler(ARM_ROW).parent(CORE);
        // The mount supplies the reference angle at offset 88 and the wanted direction at offset
        // 76. The arm copies the latter to itself, which is how a whole chain follows one
        // direction.
        m.put<uint32_t>(88, k.from);
        m.put<uint16_t>(76, k.w);
        put_obj(hm, 5, 2, m);
        const RowResult r = run_fn(ARM_ROW, ARM);
        ASSERT_TRUE(r.done());
        for (uint32_t i = 0; i < 3; i++) EXPECT_EQ(seg(i), k.to) << i;
        EXPECT_EQ(hm.ram16(ARM + 76), k.w) << "the mount's wanted direction";
        EXPECT_EQ(r.regs.d[0], k.to);
        // D1 holds the rate with its halves exchanged after a snap, because the comparison was
        // made on whole degrees, and in plain form after an ordinary step.
        EXPECT_EQ(r.regs.d[1], k.snapped ? swapped(0x28000) : 0x28000u);
    }
}

// The count drops by one before it is tested for 0. From 1 it reaches 0, a direction is picked and
// the count restarts at 60; from 2 it goes to 1; from 0 it wraps to 255 without a pick.
TEST_F(ArmedCoreArms, AnArmOnTheCoreWandersToANewDirectionEverySixtyFrames) {
    struct Case {
        uint8_t wander, wander_after;
        bool picks;
        uint16_t seed = 0xBEEF;
    } cases[] = {{1, 60, true}, {2, 1, false}, {0, 255, false},
                 {1, 60, true, 0xC042}};  // draws 0xC1, 0xC6, 0xE0: the bit above each mask set
    // Zero rates hold the segments still, so that the test watches just the counter and the wanted
    // direction.
    rates(0, 0, 0, 0);
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.wander) + " " + hex(k.seed));
        put_arm(3, 10, 0, deg(100), deg(100), deg(100), 123);
        hm.put8(ARM + 35, k.wander);
        hm.put16(RAM_RNG3_SEED, k.seed);
        // Draws the three numbers ahead of the arm and then puts the seed back, so the arm draws
        // the same ones. The declarators run from left to right, which keeps the order of the
        // draws.
        const uint32_t r1 = Rng_Mix1D60(&ctx), r2 = Rng_Mix1D60(&ctx), r3 = Rng_Mix1D60(&ctx);
        hm.put16(RAM_RNG3_SEED, k.seed);
        ASSERT_TRUE(run_fn(ARM_ROW, ARM).done());
        EXPECT_EQ(hm.ram8(ARM + 35), k.wander_after);
        // The new direction is the sum of three draws, the last two masked. For seed 0xC042 that
        // is 193 + 6 + 0 = 199; without the masks the sum would be far larger.
        EXPECT_EQ(hm.ram16(ARM + 76), k.picks ? uint16_t(r1 + (r2 & 63) + (r3 & 31)) : 123);
        // The seed may change only on a frame that picks. A needless draw would shift the random
        // numbers of whatever draws next.
        EXPECT_EQ(hm.ram16(RAM_RNG3_SEED) != k.seed, k.picks);
        EXPECT_EQ(hm.ram8(ARM + OBJ_COLOUR), 0x5A);
    }
}

// The arm tells the two endings apart by the state the core left behind: 0 means it was destroyed
// and the arm throws debris, 9 means it left the area and the arm goes quietly. Either way the arm
// itself ends in the same frame.
TEST_F(ArmedCoreArms, WithItsCoreGoneTheArmEndsBlownOffIfTheCoreDied) {
    struct Case {
        const char* what;
        uint8_t state;
        int16_t index;
        bool room, explodes;
        bool group3_full = false;  // the debris goes to group 4
    } cases[] = {
        {"died", 0, 2, true, true},
        {"died, group 3 full", 0, 2, true, true, true},
        {"died, index before the table", 0, -1, true, true},
        {"died, no room", 0, 2, false, false},
        {"left the area", 9, 2, true, false},
    };
    rates(0, 0, 0, 0);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        put_arm(k.state, 10, 0, deg(100), deg(100), deg(100), 100);
        hm.put16(ARM + 58, uint16_t(k.index));
        hm.put32(obj_addr(3, 0), 0);  // no handler left from an earlier case
        hm.put32(obj_addr(4, 0), 0);
        if (!k.room || k.group3_full) fill_group(3);
        if (!k.room) fill_group(4);
        native_regs_t in;
        const RowResult r = run_fn(ARM_ROW, ARM, &in);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(obj(ARM).handler(), OBJ_DYING1);
        EXPECT_EQ(seg(0), deg(100));
        const uint32_t group = k.group3_full ? 4 : 3, e = obj_addr(group, 0);
        // The handler has to be compared as well as the slot: with a full group the slot is taken,
        // but by a filler object and not by the explosion.
        EXPECT_EQ(!obj_is_free(hm, group, 0) && obj(e).handler() == EXPL_STATE_SILENT_SPREAD, k.explodes);
        if (k.explodes) {
            // The debris starts 8 pixels right of and below the arm, 60 + 8 and 70 + 8, and keeps
            // the fraction of x.
            EXPECT_EQ(obj(e).x(), fix(68) | 0x1234);
            EXPECT_EQ(obj(e).y(), fix(78));
            EXPECT_EQ(hm.ram16(e + 96), 5);
            // The heading comes from the table by the arm's signed index: 2 gives 44, and -1
            // reaches back to the word holding 345.
            EXPECT_EQ(hm.ram16(e + 88), k.index < 0 ? 345 : 30 + 7 * k.index);
            // The index is loaded as a word over the debris object's address, so the high half of
            // the address stays in D0.
            EXPECT_EQ(r.regs.d[0], (e & 0xFFFF0000) | uint16_t(k.index));
            EXPECT_EQ(r.regs.a[1], e);
        } else if (k.state == 0) {
            // With no free slot the spawn leaves -1 in D0, and A1 still points at the core.
            EXPECT_EQ(r.regs.d[0], 0xFFFFFFFFu);
            EXPECT_EQ(r.regs.a[1], CORE);
        } else {
            // Here D0 was last used to load the core's state byte, so its low byte is 9 and the
            // rest is as it came in.
            EXPECT_EQ(r.regs.d[0], (in.d[0] & 0xFFFFFF00) | 9);
            EXPECT_EQ(r.regs.a[1], CORE);
        }
        EXPECT_EQ(r.regs.d[1], in.d[1]);
    }
}

TEST_F(ArmedCoreArms, ItsRowIsARegisterRowOfSubsystemNine) { expect_rows_described({ARM_ROW}, 9, "Fn ", " auto"); }

// ---- the core ----------------------------------------------------------------------

constexpr uint32_t CORE_ROW = 0x103D0A, CORE_RECORD = 0x10423C, ARM_OFFSETS = 0x104228;
// Indexed by what the core is doing: 0 for states 1 to 4, 1 for states 7 and 8, 2 while sliding
// out (5), 3 while sliding back (6), and 4 for the extra sprite drawn beside it during both
// slides.
constexpr uint32_t CORE_FRAMES[5] = {0x02BD60, 0x02BDA4, 0x02BDE8, 0x02BE2C, 0x02BE70};
constexpr uint16_t CORE_TILES[5] = {0x0A0, 0x0A1, 0x0A2, 0x0A3, 0x0A4};  // opening .. slide sprite
// Free ROM areas that the fixture fills with its own tables. The frame sets start at SET_BASES,
// and SEG_FRAMES holds the frames that their records point to.
constexpr uint32_t SET_POINTERS = 0x0E4000, SET_BASES = 0x0F0000, SEG_FRAMES = 0x1A0000, BAD_SCRIPT = 0x0E2000;
constexpr uint32_t FIRE_POINT = 0x0E3000, SHOT_OWNER = obj_addr(1, 5);
constexpr uint32_t ARM2 = obj_addr(5, 2), ARM3 = obj_addr(5, 3);
// Offsets in the core object. The arm length and the opening are 16.16 longs, the slide and the
// cooldown are bytes, the aim is a word, and ARMS holds the address of the first arm in the list.
// Offset 72 means something else in an arm, where it is the second segment's angle.
constexpr uint32_t ARM_LENGTH = 72, OPENING = 8, SLIDE = 31, COOLDOWN = 35, AIM = 66, ARMS = 84;

// The frame-set base of segment i of a kind, open (from state 6 on) or closed.
constexpr uint32_t set_index(uint32_t kind, bool open, uint32_t i) { return (2 * kind + (open ? 1 : 0)) * 3 + i; }
// Sets lie 0x1000 apart, numbered 0 to 11. A set holds 360 records of 10 bytes, 3600 in all, so it
// fits its 4096 bytes without touching the next.
constexpr uint32_t set_base(uint32_t kind, bool open, uint32_t i) { return SET_BASES + 0x1000 * set_index(kind, open, i); }
// The tile that segment i shows at angle g.
constexpr uint16_t seg_tile(uint32_t kind, bool open, uint32_t i, uint32_t g) {
    // Nine bits hold the angle, since 359 is below 512, and the set number sits above them.
    // Segment 1 of kind 0 with the core open is set 4, so at angle 100 its tile is 4 * 512 + 100 =
    // 2148. A wrong kind, set, segment or angle therefore shows as a different tile.
    return uint16_t(set_index(kind, open, i) << 9 | g);
}

class ArmedCore : public GroundTest {
protected:
    ArmedCore() {
        rom_depth_scale(hm);
        for (uint32_t i = 0; i < 5; i++) put_tile_frame(hm, CORE_FRAMES[i], CORE_TILES[i]);
        // Maps a whole angle to the offset of its record within a frame set, 10 bytes for each
        // degree.
        rom_words(hm, ROM_FRAME_SET_OFFS, 360, [](uint32_t g) { return uint16_t(10 * g); });
        for (uint32_t kind = 0; kind < 2; kind++)
            for (const bool open : {false, true}) {
                const uint32_t ptr = SET_POINTERS + 0x10 * (2 * kind + open);
                // There are two pointer tables by kind, one for the open frames and one for the
                // closed. An entry leads to a list of three set bases, one for each segment.
                hm.poke_rom32((open ? ARMED_CORE_ARM_FRAME_SETS : ARMED_CORE_ARM_FRAME_SETS_CLOSED) + 4 * kind, ptr);
                for (uint32_t i = 0; i < 3; i++) hm.poke_rom32(ptr + 4 * i, set_base(kind, open, i));
            }
        for (uint32_t i = 0; i < 4; i++) {
            // Attachment points as pairs of words, x then y: (3, -20), (8, -22), (13, -24) and
            // (18, -26). No two share a coordinate, so a wrong index shows in the drawn position.
            hm.poke_rom16(ARM_OFFSETS + 4 * i, uint16_t(3 + 5 * i));
            hm.poke_rom16(ARM_OFFSETS + 4 * i + 2, uint16_t(-20 - 2 * int(i)));
        }
        put_mover(hm, CORE_RECORD, {.aim_min = 10, .aim_max = 300, .fire_bias = 0x200, .fire_delay = 9});
        hm.poke_rom32(FIRE_POINT, 0);
        // A script whose one step has operation 29, which the core declines to run.
        put_script(hm, BAD_SCRIPT, {{29, 0}});
    }
    // Segment frames for the angles a test uses.
    void seg_frames(uint32_t kind, bool open, std::initializer_list<uint32_t> angles) {
        for (uint32_t i = 0; i < 3; i++)
            for (const uint32_t g : angles) {
                const uint16_t tile = seg_tile(kind, open, i, g);
                // Fills in the 10-byte record for this angle: a word, the address of the frame,
                // and a last long. Only the angles a test asks for get one, so a test must list
                // every whole angle its arms will show.
                const uint32_t rec = set_base(kind, open, i) + 10 * g, frame = SEG_FRAMES + 8u * tile;
                hm.poke_rom16(rec, 0);
                hm.poke_rom32(rec + 2, frame);
                hm.poke_rom32(rec + 6, 0);
                put_tile_frame(hm, frame, tile);
            }
    }
    // The core in `state` at world (x, y), drawn last frame at (x - 1, y);
    // its script waiting, 2 hit points; one arm that hangs no more, ending
    // the list.
    void put_core(uint8_t state, int16_t x = 200, int16_t y = 60) {
        pool_all_free(hm);
        // The world position and the drawn position differ by a pixel in x, and the two world
        // fractions differ as well, so a check can tell which of them the code used. Script
        // operation, count, heading and speed are set so that one frame of waiting shows as 50
        // going to 49.
        GameObj core = GameObj{}.handler(CORE_ROW).timer_byte(state).param(work_block(5, 0)).hp(fix(2))
                           .pos_x(fix(x) | 0x1000).pos_y(fix(y) | 0x2000).x(fix(x - 1)).y(fix(y))
                           .move_op(OP_WAIT).move_count(50).heading(200 << 16).move_speed(3 << 16)
                           .frame(CORE_FRAMES[0]).fire_point(FIRE_POINT).colour(0x33).base_colour(0x21)
                           .hit_by(0).flags(0).zoom_x(0).zoom_y(0).flip(0);
        core.put<uint32_t>(ARMS, ARM);
        put_obj(hm, 5, 0, core);
        // The core walks the list even when nothing is drawn from it, and takes the object to draw
        // last from the final member's parent, so one arm must be present. A nonzero state byte
        // marks it as hanging no more, and a negative link ends the list.
        put_obj(hm, 5, 1, GameObj{}.handler(ARM_ROW).timer_byte(1).parent(CORE).move_rem_y(-1));
    }
    void counters(uint32_t arm_length, uint32_t opening) {
        hm.put32(CORE + ARM_LENGTH, arm_length);
        hm.put32(CORE + OPENING, opening);
    }
    // Runs one frame with the sprite pointer back at the start and both collision lists empty, so
    // what a test reads afterwards comes from that frame alone.
    RowResult tick(native_regs_t* in = nullptr) {
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        put_coll_list(hm, COLL_TARGETS, {});
        put_coll_list(hm, COLL_HAZARDS, {});
        return run_fn(CORE_ROW, CORE, in);
    }
    GameObj core() const { return obj(CORE); }
    void vortex(bool on) { hm.put8(RAM_BOMB_STATE, on ? 0x02 : 0); }
};

// Opening adds 21000 to the arm length until its whole part is 7 and 0xFFFF to the opening until
// its whole part is 10; the state moves on when both are there. Closing subtracts the same steps
// until the whole parts are 1 and 0. A value past its limit holds still while the other catches
// up: 0x1FFFF - 0xFFFF leaves 0x10000, whole part 1, so closing needs one more frame.
TEST_F(ArmedCore, OpeningAndClosingStepTheArmLengthAndTheOpeningOnceAFrame) {
    struct Case {
        const char* what;
        uint8_t state;
        uint32_t arm, open;
        uint32_t arm_after, open_after;
        uint8_t state_after;
        uint32_t frame;  // index into CORE_FRAMES
        bool vulnerable, check;
    } cases[] = {
        {"opening", 2, 0x50000, 0x50000, 0x50000 + 21000, 0x5FFFF, 2, 0, false, false},
        {"the opening reaches 10 before the arms", 2, 0x60000, 0xAFFF5, 0x60000 + 21000, 0xAFFF5, 2, 0, false, false},
        {"open: hit points and the off-screen check", 2, 0x6F000, 0xA0000, 0x6F000 + 21000, 0xA0000, 3, 0, true, true},
        {"the opening reaches 10 last", 2, 0x70010, 0x9FFFF, 0x70010, 0x9FFFF + 0xFFFF, 3, 0, true, true},
        {"reopened: firing, no off-screen check", 7, 0x6F000, 0xA0000, 0x6F000 + 21000, 0xA0000, 8, 1, true, false},
        {"reopening", 7, 0x10000, 0x0, 0x10000 + 21000, 0xFFFF, 7, 1, false, false},
        {"closing", 4, 0x70000, 0xA0000, 0x70000 - 21000, 0xA0000 - 0xFFFF, 4, 0, false, false},
        {"the arms hold at 1 while the opening closes", 4, 0x1F000, 0x1FFFF, 0x1F000, 0x10000, 4, 0, false, false},
        {"closed: sliding out", 4, 0x1F000, 0x10000, 0x1F000, 0x1, 5, 2, false, false},
        {"closed when the arms reach 1 last", 4, 0x25000, 0x0, 0x25000 - 21000, 0x0, 5, 2, false, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        put_core(k.state);
        counters(k.arm, k.open);
        GameObj c = core();
        c.coll_flags(0x06).hp(fix(-1)).flags(0).write(hm, CORE);  // invulnerable: the hit points do not count
        const RowResult r = tick();
        ASSERT_TRUE(r.done());
        c = core();
        EXPECT_EQ(hm.ram32(CORE + ARM_LENGTH), k.arm_after);
        EXPECT_EQ(hm.ram32(CORE + OPENING), k.open_after);
        EXPECT_EQ(sub(c), k.state_after);
        EXPECT_EQ(c.frame(), CORE_FRAMES[k.frame]);
        // Bit 0x02 keeps the core from taking damage. Reaching the open state clears it and sets
        // 15 hit points in the same step, so the old value of -1 cannot count as a defeat.
        EXPECT_EQ(c.coll_flags(), k.vulnerable ? 0x04 : 0x06);
        EXPECT_EQ(c.hp(), k.vulnerable ? fix(15) : fix(-1));
        // The first opening turns on the off-screen check; the reopening leaves the flag as it
        // was.
        EXPECT_EQ(c.flags(), k.check ? 0x10 : 0);
        // The core is the last sprite of the frame, after its arms. It shows the frame of the
        // state just entered, not of the one it started in.
        EXPECT_EQ(drawn_sprites(hm).back(), (SpriteDrawn{CORE_TILES[k.frame], 200, 60, 0}));
    }
}

// The slide moves by 15 a frame between 0 and 180. The core and the extra sprite stand off by 40
// and 32 times the depth scale of 255 less the slide; which takes the larger factor swaps between
// sliding out and sliding back.
TEST_F(ArmedCore, SlidingOutAndBackDrawsTheSlideSpriteAndTheCoreStoodOffByTheDepthScale) {
    struct Case {
        const char* what;
        uint8_t state, slide, slide_after, state_after;
        uint32_t frame;
        uint32_t extra, body;  // multipliers of the depth scale
    } cases[] = {
        {"out", 5, 30, 45, 5, 2, 40, 32},
        {"out to 180", 5, 165, 180, 6, 2, 40, 32},
        {"back", 6, 180, 165, 6, 3, 32, 40},
        {"back to 0", 6, 15, 0, 7, 3, 32, 40},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        put_core(k.state, 100, 60);
        hm.put8(CORE + SLIDE, k.slide);
        native_regs_t in;
        const RowResult r = tick(&in);
        ASSERT_TRUE(r.done());
        const GameObj c = core();
        EXPECT_EQ(hm.ram8(CORE + SLIDE), k.slide_after);
        EXPECT_EQ(sub(c), k.state_after);
        // The scale is taken from the slide after this frame's step: 30 becomes 45, so the lookup
        // is at 210.
        const uint32_t t = depth_scale(255u - k.slide_after);
        const uint32_t extra = k.extra * t, body = k.body * t;
        // The slide is the horizontal zoom of both sprites.
        EXPECT_EQ(drawn_sprites(hm),
                  (std::vector<SpriteDrawn>{{CORE_TILES[4], int(100 + (extra >> 16)), 60, k.slide_after},
                                            {CORE_TILES[k.frame], int(100 + (body >> 16)), 60, k.slide_after}}))
            << "no arm while it slides";
        EXPECT_EQ(c.frame(), CORE_FRAMES[k.frame]);
        // The standing off is for drawing alone. If it stayed in x, later steps would start from a
        // shifted position.
        EXPECT_EQ(c.x(), fix(100) | 0x1000) << "put back at its world x";
        EXPECT_TRUE(coll_list(hm, COLL_TARGETS) == std::vector<uint32_t>{CORE});
        // One-tile draws change only D1's low word: its high word is the low
        // word of the product the core was stood off by.
        EXPECT_EQ(r.regs.d[1] >> 16, body & 0xFFFF);
        EXPECT_EQ(r.regs.d[0], uint32_t(100 + (body >> 16)) << 16 | 0x0021);
        EXPECT_EQ(r.regs.a[1], hm.ram32(RAM_SPRITE_PTR));
        EXPECT_EQ(r.regs.a[0], CORE);
    }
}

// Hit points at or below 0 count as a defeat unless bit 0x02 is set. The fully open state 3
// answers by closing, without points; in the other states tested the core dies for 6000. The
// clear-all ignores the bit and pays nothing. One raw unit of hit points, 1/65536 of a point, is
// enough to survive.
TEST_F(ArmedCore, ShotWhileOpenItClosesShotAfterReopeningItDiesForSixThousand) {
    struct Case {
        const char* what;
        uint8_t state;
        uint8_t coll_flags;
        bool clear_all, room;
        uint8_t state_after;
        bool dies, pays;
        uint8_t hit_by = 1;  // 1 a shot of player 1's, 2 player 1's ship
        int32_t hp = 0;
        bool group3_full = false;  // the explosion goes to group 4
    } cases[] = {
        {"firing, group 3 full", 8, 0x00, false, true, 0, true, true, 1, 0, true},
        {"a sliver of hit points left", 8, 0x00, false, true, 8, false, false, 1, 1},
        {"open: closes and takes no more damage", 3, 0x00, false, true, 4, false, false},
        {"open, overkilled: closes all the same", 3, 0x00, false, true, 4, false, false, 1, -fix(3)},
        {"firing: dies", 8, 0x00, false, true, 0, true, true},
        {"firing, overkilled: dies", 8, 0x00, false, true, 0, true, true, 1, -fix(3)},
        {"opening, hit points already spent: dies", 2, 0x00, false, true, 0, true, true},
        {"taking no damage: not defeated", 4, 0x02, false, true, 4, false, false},
        {"the clear-all: no points", 4, 0x02, true, true, 0, true, false},
        {"no room for the explosion", 8, 0x00, false, false, 0, true, true},
        {"no room, rammed by the ship", 8, 0x00, false, false, 0, true, true, 2},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        put_core(k.state);
        counters(0x70000, 0xA0000);
        GameObj c = core();
        // The credit goes through the object that hit the core. A shot leads to its player by its
        // parent, set just below, while a ramming ship is the player record itself.
        c.hp(k.hp).coll_flags(k.coll_flags).hit_by(k.hit_by).hit_partner(k.hit_by == 1 ? SHOT_OWNER : PLAYER_RECS[0]);
        // The words at 88 and 96 are handed on to the explosion. Odd values here prove that they
        // are copied.
        c.put<uint16_t>(88, 123);
        c.put<uint16_t>(96, 4);
        c.write(hm, CORE);
        put_obj(hm, 1, 5, GameObj{}.handler(0x0E3100).parent(PLAYER_RECS[0]));
        put_player(hm, 0, PlayerRec{}.lives(2).pixel_x(100).pixel_y(150).score(0));
        hm.put32(obj_addr(3, 0), 0);  // no explosion left from an earlier case
        hm.put8(RAM_GAME_FLAGS, k.clear_all ? 0x20 : 0);
        if (!k.room || k.group3_full) fill_group(3);
        if (!k.room) fill_group(4);
        native_regs_t in;
        const RowResult r = tick(&in);
        ASSERT_TRUE(r.done());
        c = core();
        EXPECT_EQ(sub(c), k.state_after);
        EXPECT_EQ(c.handler(), k.dies ? OBJ_DYING1 : CORE_ROW);
        EXPECT_EQ(score(0), k.pays ? 6000u : 0u);
        EXPECT_EQ(live(0, OBJ_STATE_SCORE_POPUP).size(), k.pays ? 1u : 0u);
        if (k.pays) {
            EXPECT_EQ(obj(live(0, OBJ_STATE_SCORE_POPUP)[0]).param(), 6000u);
        }
        const std::vector<uint32_t> blasts = live(k.group3_full ? 4 : 3, EXPL_STATE_EXPLOSION_SPREAD);
        ASSERT_EQ(blasts.size(), k.dies && k.room ? 1u : 0u);
        if (k.dies) {
            EXPECT_TRUE(drawn_sprites(hm).empty());
            if (k.room) {
                const GameObj e = obj(blasts[0]);
                EXPECT_EQ(e.param(), 0u) << "spawned with argument 0";
                // Placed from the drawn x of the last frame, 199, and not from the world x of 200,
                // with 31 added both ways and no fraction.
                EXPECT_EQ(e.x(), fix(199 + 31));
                EXPECT_EQ(e.y(), fix(60 + 31));
                EXPECT_EQ(hm.ram16(blasts[0] + 88), 123);
                EXPECT_EQ(hm.ram16(blasts[0] + 96), 4);
                EXPECT_EQ(r.regs.d[0], blasts[0]);
                EXPECT_EQ(r.regs.a[1], blasts[0]);
            } else {
                EXPECT_EQ(r.regs.d[0], 0xFFFFFFFFu);
                // A1 keeps what the scoring left there, because the failed spawn did not replace
                // it. This holds for the ship as well as for the shot.
                EXPECT_EQ(r.regs.a[1], PLAYER_RECS[0]) << "the player credited";
            }
            EXPECT_EQ(r.regs.d[1], in.d[1]);
            continue;
        }
        if (k.state == 3) {
            // Invulnerable from this moment, so further hits while it closes cannot be taken for
            // the second defeat.
            EXPECT_EQ(c.coll_flags(), 0x02);
            EXPECT_EQ(c.pos_y(), fix(60) | 0x2000) << "nothing more of the frame but the drawing";
            EXPECT_EQ(c.move_count(), 50);
            EXPECT_TRUE(coll_list(hm, COLL_TARGETS).empty());
            EXPECT_EQ(c.x(), fix(200) | 0x1000);
            EXPECT_EQ(c.y(), fix(60));
            // Still drawn at last frame's x of 199, since the step that moves the drawn position
            // on was skipped; x is set to the world position after the drawing.
            EXPECT_EQ(drawn_sprites(hm), (std::vector<SpriteDrawn>{{CORE_TILES[0], 199, 60, 0}}));
        } else {
            EXPECT_EQ(c.move_count(), 49);
        }
    }
}

// The frame counts follow from the steps. Opening takes 22 frames, as 22 * 21000 = 462000 is the
// first multiple past 7 * 65536 = 458752. Closing takes 16 to bring the arm length below 2 *
// 65536, a slide takes 180 / 15 = 12, and reopening climbs back from 126000 in 16.
TEST_F(ArmedCore, ItGoesThroughBothDefeatsFrameByFrame) {
    put_core(2);
    counters(0, 0);
    hm.put8(CORE + OBJ_FLAGS, 0);
    std::vector<std::pair<uint8_t, int>> states;  // each state and its frames
    // The bound of 200 frames ends the loop if the core gets stuck in a state; the list of states
    // then fails the comparison.
    for (int frame = 0; frame < 200 && sub(core()) != 8; frame++) {
        const uint8_t s = sub(core());
        if (states.empty() || states.back().first != s) states.emplace_back(s, 0);
        states.back().second++;
        if (s == 3) {  // shot the frame it opened
            GameObj c = core();
            c.hp(0).hit_by(2).hit_partner(PLAYER_RECS[0]).write(hm, CORE);
        }
        ASSERT_TRUE(tick().done()) << frame;
    }
    EXPECT_EQ(states, (std::vector<std::pair<uint8_t, int>>{{2, 22}, {3, 1}, {4, 16}, {5, 12}, {6, 12}, {7, 16}}));
    EXPECT_EQ(hm.ram16(CORE + ARM_LENGTH), 7);
    EXPECT_EQ(hm.ram16(CORE + OPENING), 10);
    EXPECT_EQ(core().hp(), fix(15));
    EXPECT_EQ(score(0), 0u);
    GameObj c = core();
    c.hp(0).hit_by(2).hit_partner(PLAYER_RECS[0]).write(hm, CORE);
    ASSERT_TRUE(tick().done());
    EXPECT_EQ(core().handler(), OBJ_DYING1);
    EXPECT_EQ(score(0), 6000u);
}

// When the count is 1 or already 0, the core aims, then draws a random byte and fires if it is
// below the chance in its record. Firing reloads the count with the delay of 9. A failed draw
// leaves 0, so the core tries again next frame. With no free slot the count is still reloaded, but
// there is neither shot nor flash.
TEST_F(ArmedCore, FiringItCountsDownAimsTheFrameItRunsOutAndShootsAlongTheAim) {
    struct Case {
        const char* what;
        uint8_t cooldown;
        bool in_play;
        uint8_t cooldown_after;
        bool fires;
        int draw = -1;  // the aim's random byte against a chance of 100, -1 for any draw at 512
        bool group9_full = false;  // the shot goes to group 10
        bool no_room = false;      // groups 9 and 10 full: no shot, and no flash
    } cases[] = {
        {"running out, group 9 full", 1, true, 9, true, -1, true},
        {"running out, no room", 1, true, 9, false, -1, false, true},
        {"counting down", 2, true, 1, false},
        {"running out: aims and fires", 1, true, 9, true},
        {"a draw below the chance", 1, true, 9, true, 99},
        {"a draw at the chance", 1, true, 0, false, 100},
        {"a draw above it", 1, true, 0, false, 101},
        {"already out", 0, true, 9, true},
        {"no player to aim at", 1, false, 0, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        put_core(8);
        hm.put8(CORE + COOLDOWN, k.cooldown);
        // A mark that must survive on frames that do not aim.
        hm.put16(CORE + AIM, 77);
        put_player(hm, 0, PlayerRec{}.lives(k.in_play ? 2 : -1).pixel_x(100).pixel_y(150).score(0));
        // A chance of 512 lies above the largest byte, 255, so the random draw cannot stop the
        // shot in the cases that do not test it. With 100, a draw of 99 fires and 100 does not.
        put_mover(hm, CORE_RECORD,
                  {.aim_min = 10, .aim_max = 300, .fire_bias = int16_t(k.draw < 0 ? 0x200 : 100), .fire_delay = 9});
        if (k.draw >= 0) hm.put16(RAM_RNG3_SEED, seed_drawing(uint8_t(k.draw)));
        if (k.group9_full) fill_group(9);
        if (k.no_room) {
            for (const uint32_t g : {9u, 10u}) {
                fill_group(g);
                hm.put32(obj_addr(g, 0), 0);  // no shot of an earlier case there
            }
        }
        const RowResult r = tick();
        ASSERT_TRUE(r.done());
        const GameObj c = core();
        EXPECT_EQ(c.aux(), k.cooldown_after);
        // The aim takes the angle whenever it finds the player, drawn in or not.
        const bool aims = k.in_play && k.cooldown <= 1;
        // The angle is taken between the core and the player with the fixed offsets 23 and 15
        // subtracted: 200 - 100 - 23 = 77 across and 60 - 150 - 15 = -105 down.
        const uint16_t aim = aims ? uint16_t(Angle360(&ctx, 200 - 100 - 23, 60 - 150 - 15)) : 77;
        EXPECT_EQ(hm.ram16(CORE + AIM), aim);
        const std::vector<uint32_t> shots = live(k.group9_full || k.no_room ? 10 : 9, SHOT_STATE_HEAVY);
        ASSERT_EQ(shots.size(), k.fires ? 1u : 0u);
        // Firing flashes the core in colour 112; on other frames it wears its base colour.
        EXPECT_EQ(c.colour(), k.fires ? 112 : 0x21);
        if (!k.fires) continue;
        const GameObj s = obj(shots[0]);
        EXPECT_EQ(s.param(), 0u) << "spawned with argument 0";
        // The shot leaves from the world position, fractions included, 32 pixels right and 33
        // down.
        EXPECT_EQ(s.x(), fix(200 + 32) | 0x1000);
        EXPECT_EQ(s.y(), fix(60 + 33) | 0x2000);
        EXPECT_EQ(hm.ram16(shots[0] + 88), aim);
        EXPECT_EQ(hm.ram16(shots[0] + 16), 0);
    }
    put_core(7);  // only the firing state counts down
    hm.put8(CORE + COOLDOWN, 5);
    ASSERT_TRUE(tick().done());
    EXPECT_EQ(core().aux(), 5);
}

// The check lets the core live from -110 to 366 in x and up to 278 in y; one pixel further it ends
// in state 9. Without the flag it may be anywhere, as the last case shows.
TEST_F(ArmedCore, WithTheCheckOnItLeavesPastItsAreaAndTheScriptLeavesItsStepInD0AndD1) {
    struct Case {
        int16_t x, y;
        bool check, leaves;
    } cases[] = {{366, 60, true, false}, {367, 60, true, true},  {-110, 60, true, false}, {-111, 60, true, true},
                 {200, 278, true, false}, {200, 279, true, true}, {-111, 279, false, false}};
    hm.put32(RAM_SCROLL_VEL_Y, 0x8000);
    hm.put32(RAM_SCROLL_VEL_Y - 4, 0x10000);  // the x scroll, which the core leaves alone
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.x) + "," + std::to_string(k.y));
        put_core(3, k.x, k.y);
        GameObj c = core();
        // The scroll takes 0x8000 off the world y before the check, so the same amount is added
        // here and the core is tested at exactly k.y.
        c.pos_y((fix(k.y) | 0x2000) + 0x8000).flags(k.check ? 0x10 : 0).write(hm, CORE);
        native_regs_t in;
        const RowResult r = tick(&in);
        ASSERT_TRUE(r.done());
        c = core();
        EXPECT_EQ(sub(c), k.leaves ? 9 : 3);
        EXPECT_EQ(c.handler(), k.leaves ? OBJ_DYING1 : CORE_ROW);
        if (!k.leaves) continue;
        EXPECT_TRUE(drawn_sprites(hm).empty());
        EXPECT_TRUE(coll_list(hm, COLL_TARGETS).empty());
        EXPECT_EQ(r.regs.d[0], 0x8000u) << "the scroll";
        EXPECT_EQ(r.regs.d[1], in.d[1]);
        EXPECT_EQ(r.regs.a[1], CORE_RECORD);
    }
    // A travel step leaves its move.
    put_core(3, 400, 60);
    GameObj c = core();
    c.move_op(12).move_rem_x(fix(100)).move_rem_y(fix(100)).flags(0x10).write(hm, CORE);
    const RowResult r = tick();
    ASSERT_TRUE(r.done());
    // A travel step multiplies the speed of 3 by the table entry for the heading, 200, and for the
    // heading plus 90. The core is at x 400 with the check on, so it leaves before later code can
    // overwrite the two registers.
    EXPECT_EQ(r.regs.d[0], 3 * uint32_t(motion_step_entry(200)));
    EXPECT_EQ(r.regs.d[1], 3 * uint32_t(motion_step_entry(290)));
}

// While its drawn x is from -10 to 284, the vortex stops the script, pulls the world position by
// seven table steps and adds a sway for drawing. Outside that range the core runs its frame as
// usual and the work block stays untouched.
TEST_F(ArmedCore, TheVortexHoldsItsScriptSwaysItAndPullsItToward129And85) {
    const uint32_t w = work_block(5, 0);
    const uint32_t longs[] = {30u << 16, 5u << 16, 4u << 16, 0, 100u << 16, 0, 20u << 16, 0};
    auto put_block = [&] {
        for (uint32_t i = 0; i < 8; i++) hm.put32(w + 8 + 4 * i, longs[i]);
    };
    struct Case {
        int16_t x, y;
        bool held;
    } cases[] = {{200, 150, true}, {-10, 60, true}, {284, 20, true}, {-11, 150, false}, {285, 150, false},
                 {130, 86, true}};  // one pixel from the pull point each way
    vortex(true);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.x);
        put_core(1, k.x, k.y);
        GameObj c = core();
        c.x(fix(k.x)).write(hm, CORE);  // the hold looks at the drawn x
        put_block();
        int32_t dx = 0, dy = 0;
        // Works out the expected sway by running the same routine on the same block. It advances
        // the block, so the block has to be written again before the real frame.
        ASSERT_EQ(Obj_0CF898(&ctx, CORE, &dx, &dy), 0);
        put_block();
        const RowResult r = tick();
        ASSERT_TRUE(r.done());
        c = core();
        const int32_t x0 = fix(k.x) | 0x1000, y0 = fix(k.y) | 0x2000;
        EXPECT_EQ(c.move_count(), k.held ? 50 : 49);
        if (!k.held) {
            EXPECT_EQ(c.pos_x(), x0);
            EXPECT_EQ(hm.ram32(w + 8), 30u << 16);
            continue;
        }
        const uint32_t h = Angle360(&ctx, int16_t(k.y - 85), int16_t(k.x - 129));
        const uint32_t px = 7 * uint32_t(motion_step_entry(h)), py = 7 * uint32_t(motion_step_entry(h + 90));
        EXPECT_EQ(c.pos_x(), int32_t(uint32_t(x0) + px));
        EXPECT_EQ(c.pos_y(), int32_t(uint32_t(y0) + py));
        // Drawn where it swayed to, then put back at its world x.
        EXPECT_EQ(drawn_sprites(hm), (std::vector<SpriteDrawn>{{CORE_TILES[0], int(uint32_t(x0 + dx) >> 16 & 0xFFF),
                                                                int(uint32_t(y0 + dy) >> 16 & 0xFFF), 0}}));
        // Only x is put back after the drawing; the drawn y keeps the sway.
        EXPECT_EQ(c.y(), y0 + dy);
        EXPECT_EQ(c.x(), c.pos_x());
        EXPECT_EQ(r.regs.d[1] >> 16, py >> 16);
    }
    // A curved step off its tables declines the frame: the angle between the
    // first two headings (295) reads a step of 64 pixels.
    put_core(1);
    put_block();
    hm.poke_rom32(MOVE_DIR_X1 + 4 * (295 + DIR_Y_OFFSET), 64u << 16);
    EXPECT_TRUE(declined_clean(tick()));
    vortex(false);
}

// An arm on the core starts at its attachment point; an arm hung on another starts where that
// one's last segment ended. A segment moves the point by the whole part of the arm length times
// the direction entry for its whole angle, and its sprite is drawn at the new point.
TEST_F(ArmedCore, ItDrawsItsArmsAsThreeSegmentsFromWhereTheyHang) {
    struct Case {
        const char* what;
        uint8_t state;
        uint32_t length, fraction;  // the fraction keeps the whole word through this frame's step
        bool open_set, collidable;
    } cases[] = {
        {"open", 3, 0x70000, 0x4000, false, true},
        {"opening: drawn, not collidable", 2, 0x30000, 0x4000, false, false},
        {"closing", 4, 0x50000, 0xC000, false, false},
        {"reopening", 7, 0x20000, 0x4000, true, false},
        {"firing: the open frames", 8, 0x70000, 0x4000, true, true},
    };
    const uint32_t g1[3] = {10, 100, 200}, g2[3] = {300, 45, 0};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        seg_frames(0, k.open_set, {10, 100, 200});
        seg_frames(1, k.open_set, {300, 45, 0});
        put_core(k.state, 150, 80);
        counters(k.length | k.fraction, 0xA0000);
        // Keeps the firing state from shooting in this frame, which would change the core's colour
        // and draw random numbers.
        hm.put8(CORE + COOLDOWN, 5);
        // Arm 1 of kind 0 on attachment 2, arm 2 of kind 1 hung on arm 1, then
        // an arm no longer hanging that ends the list.
        // Neither the core nor an arm is kept off the lists by waiting to come on screen (+7 bit 7).
        hm.put8(CORE + OBJ_FLAGS, 0x80);
        GameObj a1 = GameObj{}.handler(ARM_ROW).timer_byte(0).parent(CORE).move_rem_y(int32_t(ARM2)).zoom_x(0).zoom_y(0).flags(0x80);
        a1.put<uint16_t>(58, 2);
        a1.put<uint16_t>(62, 0);
        GameObj a2 =
            GameObj{}.handler(ARM_ROW).timer_byte(0).parent(CORE).move_rem_y(int32_t(ARM3)).move_rem_x(int32_t(ARM))
                .zoom_x(0).zoom_y(0).flags(0x80);
        a2.put<uint16_t>(62, 1);
        for (uint32_t i = 0; i < 3; i++) {
            // The half degree on the first arm must not affect drawing: frames and directions go
            // by whole degrees.
            a1.put<uint32_t>(SEG[i], deg(g1[i], 0x8000));
            a2.put<uint32_t>(SEG[i], deg(g2[i]));
        }
        put_obj(hm, 5, 1, a1);
        put_obj(hm, 5, 2, a2);
        put_obj(hm, 5, 3, GameObj{}.handler(ARM_ROW).timer_byte(2).parent(CORE).move_rem_y(-2));
        const RowResult r = tick();
        ASSERT_TRUE(r.done());
        // Arm 1 starts at the core's world x and drawn y, moved by attachment 2.
        int32_t x = (fix(150) | 0x1000) + fix(13), y = (fix(80) | 0x2000) - fix(24);
        std::vector<SpriteDrawn> want;
        for (uint32_t i = 0; i < 3; i++) {
            x = int32_t(uint32_t(x) + (k.length >> 16) * uint32_t(dir_entry(1, g1[i])));
            y = int32_t(uint32_t(y) + (k.length >> 16) * uint32_t(dir_entry(1, g1[i] + 90)));
            want.push_back({seg_tile(0, k.open_set, i, g1[i]), x >> 16, y >> 16, 0});
        }
        // x and y carry on from the first arm's last segment and are not reset, since the second
        // arm names the first in move_rem_x.
        for (uint32_t i = 0; i < 3; i++) {
            x = int32_t(uint32_t(x) + (k.length >> 16) * uint32_t(dir_entry(1, g2[i])));
            y = int32_t(uint32_t(y) + (k.length >> 16) * uint32_t(dir_entry(1, g2[i] + 90)));
            want.push_back({seg_tile(1, k.open_set, i, g2[i]), x >> 16, y >> 16, 0});
        }
        want.push_back({k.state == 7 ? CORE_TILES[1] : CORE_TILES[0], 150, 80, 0});
        EXPECT_EQ(drawn_sprites(hm), want);
        for (const uint32_t a : {ARM, ARM2}) {
            // The core hands its state and the whole arm length to the arms it draws.
            EXPECT_EQ(hm.ram8(a + 78), k.state);
            EXPECT_EQ(hm.ram16(a + 96), k.length >> 16);
        }
        EXPECT_EQ(hm.ram8(ARM3 + 78), unset_byte(78)) << "an arm no longer hanging is left alone";
        // The arms join both collision lists only when the core stands open, in states 3 and 8.
        // The core is on both lists in all of these cases.
        const std::vector<uint32_t> both =
            k.collidable ? std::vector<uint32_t>{CORE, ARM, ARM2} : std::vector<uint32_t>{CORE};
        EXPECT_EQ(coll_list(hm, COLL_TARGETS), both);
        EXPECT_EQ(coll_list(hm, COLL_HAZARDS), both);
        EXPECT_EQ(r.regs.a[0], CORE);
        EXPECT_EQ(r.regs.a[1], hm.ram32(RAM_SPRITE_PTR));
    }
}

TEST_F(ArmedCore, TheLastArmsParentIsDrawnAndAListThatLoopsDeclines) {
    seg_frames(0, false, {0});
    put_core(3);
    counters(0x70000, 0xA0000);
    // The list's last member hangs on another object: that one is drawn last.
    const uint32_t other = obj_addr(6, 0);
    put_obj(hm, 6, 0, GameObj{}.handler(0x0E3200).frame(CORE_FRAMES[3]).pos_x(fix(33)).x(fix(40)).y(fix(44))
                                .zoom_x(0).zoom_y(0).flip(0));
    put_obj(hm, 5, 1, GameObj{}.handler(ARM_ROW).timer_byte(1).parent(other).move_rem_y(-1));
    const RowResult r = tick();
    ASSERT_TRUE(r.done());
    EXPECT_EQ(drawn_sprites(hm), (std::vector<SpriteDrawn>{{CORE_TILES[3], 40, 44, 0}}));
    // The object drawn last is the one whose x is put back to its own world x, here 33 after being
    // drawn at 40.
    EXPECT_EQ(obj(other).x(), fix(33));
    EXPECT_EQ(r.regs.a[0], other);
    EXPECT_EQ(core().x(), fix(200) | 0x1000);

    put_core(3);
    // The arm's link points at itself, so the walk would have no end.
    put_obj(hm, 5, 1, GameObj{}.handler(ARM_ROW).timer_byte(1).parent(CORE).move_rem_y(int32_t(ARM)));
    EXPECT_TRUE(declined_clean(tick()));
}

TEST_F(ArmedCore, ItDeclinesForAStateOutsideItsCycleWithItsScriptAndForAFrameTooLargeToDraw) {
    for (const uint8_t s : {0, 9, 0xFF}) {
        SCOPED_TRACE(int(s));
        put_core(s);
        EXPECT_TRUE(declined_clean(tick()));
    }
    put_core(3);
    GameObj c = core();
    // The done flag makes the core fetch its next script step in this frame, which is the one it
    // cannot run.
    c.flags(OBJ_STEP_DONE).script(BAD_SCRIPT).write(hm, CORE);
    EXPECT_TRUE(declined_clean(tick()));
    // A grid frame of 0 rows counts 65536 of them.
    hm.poke_rom32(CORE_FRAMES[4], 0x00000001);
    put_core(5);
    EXPECT_TRUE(declined_clean(tick())) << "the slide sprite";
    hm.poke_rom32(CORE_FRAMES[0], 0x00000001);
    put_core(1);
    EXPECT_TRUE(declined_clean(tick())) << "the core";
}

TEST_F(ArmedCore, ItsRowIsARegisterRowOfSubsystemNine) { expect_fn_rows({CORE_ROW}, 9); }

}  // namespace
