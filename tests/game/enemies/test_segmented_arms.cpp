// The tentacle and the jointed arm: a head or body with a chain of segments
// linked in RAM, the ring of headings, joints bending within a spread, the
// hazard at the tip and the pieces of the break-up, each called through its
// row on fabricated records and tables.
#include <vector>

#include "game/core/obj_common.h"
#include "game/core/obj_pool.h"
#include "game/core/ram.h"
#include "game/core/sounds.h"
#include "game/enemies/stage_enemies_1/enemy_common.h"
#include "game/enemies/stage_enemies_2/fn_0FA5FC.h"
#include "game/enemies/stage_enemies_2/obj_0FEC64.h"
#include "native/tq_game_ram.h"
#include "tests/game/enemies/ground_fixture.h"
#include "tests/game/enemies/hit_flash_check.h"
#include "tests/support/rng_kit.h"

namespace {

using namespace tq_test;

// Routine addresses serve twice here: the builders store them as an object's handler in its first
// long, and run_obj or run_fn takes the same value to call the row.
constexpr uint32_t HEAD = 0x0FEC64, SEG_ENTRY = 0x0FEE74;
constexpr uint32_t BODY = 0x0FA5FC, ARM_SEG = 0x0FADDE, HAZARD_START = 0x0FAFE6;
constexpr uint32_t BODY_WINDOW = 0x0FA9AE;
// ROM tables the rows read. The tests overwrite only the entries that a given heading or segment
// index will reach.
constexpr uint32_t TURN_STEPS = 0x0FAF92, JOINT_FRAMES = 0x0FACC6, TIP_ANIMS = 0x0FA9E6;
constexpr uint32_t HAZARD_TABLE = 0x0FB06A, JOINT_BLAST = 0x0FB1AE, TIP_TABLES = 0x0FB274;

// ROM space for fabricated data, kept apart from the table addresses above. Those tables get
// pointers into this area, so each test decides what the rows find there.
constexpr uint32_t FRAMES = 0x0E0000, BODY_TABLE = 0x0E0800, FIRE_POINT = 0x0E0900, STEPS = 0x0E0A00;
// The heading ring lives in RAM as a small record (write offset, buffer number, address) and a
// separate 512-byte buffer of heading words.
constexpr uint32_t RING_REC = 0x40B400, RING = 0x40B500;
// Frame records are 8 bytes apart, so frame(3) is 0x0E0018.
constexpr uint32_t frame(uint32_t i) { return FRAMES + 8 * i; }

// Fields.
constexpr uint32_t SUB = 6, SPACING = 8, HIT_SIGNAL = 34, WAIT = 35, HEADING = 88, LINK = 84, FROM = 80;
// Offsets mean different things per object kind. The three joint angles of an arm segment sit at
// 68, 72 and 12, in that order and not ascending; on a tentacle segment 12 holds the work block
// pointer, and on the head 68 is the script pointer. Check the kind before reusing a constant.
constexpr uint32_t J1 = 68, J2 = 72, J3 = 12, INDEX = 62, TARGET = 76, SPREAD_W = 92, LENGTH_W = 96;

// Expected position after one link of `length` along `a`, in 16.16. Only whole lengths are
// multiplied, which is how the tests show that a fraction in the length is ignored.
int32_t moved_x(int32_t x, int32_t length, uint32_t a) { return x + length * dir_entry(1, a); }
// The vertical part comes from the same direction table read a quarter turn further on.
int32_t moved_y(int32_t y, int32_t length, uint32_t a) { return y + length * dir_entry(1, a + 90); }

// Fixture with two builders, one per enemy. Both write group 5 with the parent in slot 0 and its
// segments from slot 1, so a test uses one at a time and calls the builder again to get a fresh
// starting state for its next case.
class Segmented : public GroundTest {
protected:
    // Sets up ROM that any of the tests may reach. GoogleTest constructs the fixture anew for each
    // test, so entries a test overwrites are put back here for the next one.
    Segmented() {
        // Frame i gets tile 0x300 + i and attribute 0x2200 + i, so a sprite entry tells which
        // frame was drawn: 0x305 can only be frame 5.
        for (uint32_t i = 0; i < 12; i++) put_tile_frame(hm, frame(i), uint16_t(0x300 + i), uint16_t(0x2200 + i));
        hm.poke_rom32(FIRE_POINT, 0);
        put_behaviour(hm, BODY_TABLE, {{50, 0x0031, frame(2), FIRE_POINT}}, 0);
        hm.poke_rom32(TIP_ANIMS, BODY_TABLE);
        // Every joint direction shows frame 3 with the tip 5 right of and 3 above the last joint.
        hm.poke_rom16(JOINT_FRAMES, 0);
        // A joint entry is a word, a frame pointer at +2 and an offset pair at +6. In 0x0005FFFD
        // the high word is x = 5 and the low word is y = -3.
        hm.poke_rom32(JOINT_FRAMES + 2, frame(3));
        hm.poke_rom32(JOINT_FRAMES + 6, 0x0005FFFD);
        // With the rank table zeroed, the chance to fire rests on the window's bias alone. The
        // test of the chance itself writes its own table.
        rom_words(hm, ROM_AIM_FIRE_CHANCE, 32, [](uint32_t) { return uint16_t(0); });
        // These hit points differ from values the tests put in by hand, so the segment entry test
        // can tell that the count was loaded from the record.
        put_mover(hm, TENTACLE_SEGMENT_RECORD, {.hp = 2});
        put_mover(hm, ROM_RECORD_0F824C, {.hp = 1});
        put_mover(hm, SEGMENTED_ARM_HAZARD_RECORD, {.hp = 1});
    }
    uint8_t byte(uint32_t a, uint32_t off) const { return hm.ram8(a + off); }
    uint16_t word(uint32_t a, uint32_t off) const { return hm.ram16(a + off); }

    // ---- tentacle ----
    static constexpr uint32_t H = obj_addr(5, 0);
    // A head at pixel x 200 with spacing `spacing`, buffer `n`, and segments
    // in slots 1.. of group 5, the first hanging on the head.
    void tentacle(uint32_t segments, uint16_t spacing = 14, uint8_t n = 10) {
        // Not ended, no step due, no motion op, no hit signalled, no wait, heading 0.
        put_obj(hm, 5, 0,
                GameObj{}.handler(HEAD).timer(0).move_op(0).player_index(0).aux(0).heading(0).x(fix(200)).y(fix(80)));
        // Spacing is 16.16 with whole pixels in the high word. The head changes the fraction while
        // it grows back, and the tests read the whole part as a word.
        hm.put32(H + SPACING, uint32_t(spacing) << 16);
        // The head reaches the ring through this record: write offset at +0, buffer number at +2,
        // ring address at +4. Segments do not use the record; they hold the ring address
        // themselves.
        hm.put32(H + 12, RING_REC);
        hm.put16(RING_REC, 0);
        hm.put8(RING_REC + 2, n);
        hm.put32(RING_REC + 4, RING);
        // 0xFFFF marks an entry the head has not written yet. A segment that reads it takes no
        // offset from the one before, so filling the whole ring keeps stray headings out of the
        // tests.
        for (uint32_t i = 0; i < 256; i++) hm.put16(RING + 2 * i, 0xFFFF);
        // 0xFFFFFFFF ends a chain. With no segments the head's own link is the end mark, which the
        // decline test relies on.
        hm.put32(H + LINK, segments ? obj_addr(5, 1) : 0xFFFFFFFF);
        for (uint32_t i = 1; i <= segments; i++) {
            const uint32_t s = put_obj(hm, 5, i,
                                       GameObj{}.handler(TENTACLE_SEGMENT_MAIN).parent(H).param(work_block(5, i)).frame(frame(4)).pixel_x(
                                           int16_t(100 + i)).timer(0).hit_by(0));  // live, not hit
            // Back link: a segment is placed relative to the object found here, and for the first
            // one that is the head.
            hm.put32(s + FROM, i == 1 ? H : obj_addr(5, i - 1));
            hm.put32(s + LINK, i == segments ? 0xFFFFFFFF : obj_addr(5, i + 1));
            // Each segment keeps its own read offset into the shared ring. Segment i starts at
            // byte 2 * i, so neighbours read different headings.
            hm.put16(work_block(5, i), uint16_t(2 * i));
            hm.put32(work_block(5, i) + 4, RING);
        }
    }

    // ---- arm ----
    static constexpr uint32_t B = obj_addr(5, 0);
    // Segment i sits in slot 1 + i because the body holds slot 0; seg_at(0) is the segment next to
    // the anchor.
    static uint32_t seg_at(uint32_t i) { return obj_addr(5, 1 + i); }
    // A body anchored at pixel (100, 120) with joint length `length` and
    // `segments` segments whose joints all lie at `deg` degrees.
    void arm(uint32_t segments, uint8_t sub, uint16_t length = 9, uint16_t deg = 0) {
        put_obj(hm, 5, 0,
                GameObj{}
                    .handler(BODY)
                    .timer_byte(sub)
                    .param(work_block(5, 0))
                    .pos_x(fix(100))
                    .pos_y(fix(120))
                    .x(fix(100))
                    .y(fix(120))
                    .hp(fix(5))
                    .fire_point(FIRE_POINT)
                    .behaviour(BODY_TABLE)
                    .behaviour_timer(20)
                    .frame(frame(2))
                    .colour(0)
                    .base_colour(0)
                    .aux(0)  // no aim taken
                    .hit_by(0)
                    .hit_partner(0));
        // On the body, offset 80 is the joint length in 16.16, while on a segment the same offset
        // is the back link. The next field, the spread, is in whole degrees in its high word.
        hm.put32(B + FROM, uint32_t(length) << 16);
        hm.put32(B + SPREAD, 10u << 16);
        // The link is set even when no segments are asked for, so arm(0, ...) leaves it pointing
        // at a slot that was not built. A caller that wants an empty chain must write the end mark
        // itself.
        hm.put32(B + LINK, seg_at(0));
        for (uint32_t i = 0; i < segments; i++) {
            // Live, not hit, no aim pending.
            const uint32_t s = put_obj(
                hm, 5, 1 + i, GameObj{}.handler(ARM_SEG).parent(B).hp(fix(2)).frame(frame(3)).timer(0).hit_by(0).aux(0));
            // The index selects the segment's row of turning steps, and index 0 is the one that
            // picks the target for the arm.
            hm.put16(s + INDEX, uint16_t(i));
            hm.put32(s + FROM, i == 0 ? B : seg_at(i - 1));
            hm.put32(s + LINK, i + 1 == segments ? 0xFFFFFFFF : seg_at(i + 1));
            // Each segment has its own copy of the length, which is what the layout uses once the
            // body has handed it down.
            hm.put16(s + LENGTH_W, length);
            // Angles are 16.16 degrees, so 90 is stored as 0x005A0000. All three joints start
            // alike, which makes the arm straight unless a test bends it.
            for (const uint32_t j : {J1, J2, J3}) hm.put32(s + j, uint32_t(deg) << 16);
        }
    }
    // Declared after its use in arm(), which is allowed because member function bodies are
    // compiled as if the class were complete. It shares offset 8 with the head's spacing.
    static constexpr uint32_t SPREAD = 8;
};

// ---- tentacle ----------------------------------------------------------------------

TEST_F(Segmented, TheHeadWritesItsHeadingIntoTheRingAndTheWriteOffsetWraps) {
    tentacle(1);
    // 0x87 is 135 and the low word is a fraction. Only the high word may reach the ring, since its
    // entries are whole degrees.
    hm.put32(H + HEADING, 0x00870000 | 0x1234);  // 135 degrees
    // 510 is the last word of the 512-byte ring, so the first run writes there and the next
    // offset, 512, becomes 0.
    hm.put16(RING_REC, 510);
    ASSERT_TRUE(run_obj(HEAD, H).done());
    EXPECT_EQ(hm.ram16(RING + 510), 135);
    EXPECT_EQ(hm.ram16(RING_REC), 0);
    ASSERT_TRUE(run_obj(HEAD, H).done());
    EXPECT_EQ(hm.ram16(RING), 135);
    EXPECT_EQ(hm.ram16(RING_REC), 2);
    // The offset runs over 512 bytes, 9 bits, whatever its parity.
    for (const auto& [at, next] : {std::pair{254, 256}, std::pair{1, 3}}) {
        // 254 to 256 shows that the wrap is not at 8 bits, and 1 to 3 that the low bit is kept and
        // not masked off.
        hm.put16(RING_REC, uint16_t(at));
        ASSERT_TRUE(run_obj(HEAD, H).done()) << at;
        EXPECT_EQ(hm.ram16(RING_REC), next) << at;
    }
}

// A due step decodes the script once; a motion op then counts down each frame.
TEST_F(Segmented, TheHeadDecodesADueStepOnceThenRunsItsMotion) {
    tentacle(1);
    // A wait of 50 frames as the only step. The counter then shows whether the script was decoded:
    // a second decode would start again from 50.
    put_script(hm, 0x0E0E90, {{OP_WAIT, frames_operand(50)}});
    hm.put32(H + 68, 0x0E0E90);
    // The done bit asks the head to take the next step. Decoding clears it, and the new motion
    // already runs in the same frame, which is why 49 and not 50 is left.
    hm.put8(H + 7, OBJ_STEP_DONE);
    ASSERT_TRUE(run_obj(HEAD, H).done());
    EXPECT_EQ(byte(H, 7) & OBJ_STEP_DONE, 0);
    EXPECT_EQ(byte(H, 32), OP_WAIT);
    EXPECT_EQ(word(H, 80), 49);
    ASSERT_TRUE(run_obj(HEAD, H).done());
    EXPECT_EQ(byte(H, 32), OP_WAIT);
    // One less than before, so the second run only counted down; decoding again would have given
    // 49.
    EXPECT_EQ(word(H, 80), 48);
}

TEST_F(Segmented, SegmentsHangAlongTheHeadingTheyReadOrStayWhenNoneWasWritten) {
    // Spacing 12 differs from the builder's default, so the expected offsets can only come from
    // the head's field.
    tentacle(2, 12);
    const uint32_t s1 = obj_addr(5, 1), s2 = obj_addr(5, 2);
    // The second segment hangs on the first, so the first gets a known place. The built x of the
    // second, 102, has no part in the result.
    hm.put32(s1 + 20, fix(150));
    hm.put32(s1 + 24, fix(70));
    struct Case {
        const char* what;
        uint32_t seg;
        uint16_t ring_word;
        int32_t x, y;
    } cases[] = {
        {"second segment reads 60 degrees", s2, 60, moved_x(fix(150), 12, 60), moved_y(fix(70), 12, 60)},
        {"second segment reads an unwritten entry", s2, 0xFFFF, fix(150), fix(70)},
        {"first segment stays on the head", s1, 60, fix(200), fix(80)},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // Each segment has its own work block, with the read offset in its first word.
        const uint32_t work = hm.ram32(k.seg + 12);
        // Reading at 510 also tests the wrap on the reader's side: the offset must come out as 0,
        // as it does for the head's write offset.
        hm.put16(work, 510);
        hm.put16(RING + 510, k.ring_word);
        ASSERT_TRUE(run_obj(TENTACLE_SEGMENT_MAIN, k.seg).done());
        EXPECT_EQ(obj(k.seg).x(), k.x);
        EXPECT_EQ(obj(k.seg).y(), k.y);
        // The word is stored as read, even the 0xFFFF mark and even in the first segment, which
        // does not use it for its place.
        EXPECT_EQ(word(k.seg, HEADING), k.ring_word);
        EXPECT_EQ(hm.ram16(work), 0);
        // Running the first segment moves it onto the head at (200, 80), so its place is put back
        // and the cases do not depend on their order.
        hm.put32(s1 + 20, fix(150));
        hm.put32(s1 + 24, fix(70));
    }
}

TEST_F(Segmented, HitsContractTheChainAtMostOnceEveryEightFramesAndItGrowsBackToFourteen) {
    tentacle(1, 14);
    // 2.5 pixels: each accepted hit takes one whole pixel and leaves the half, so the fraction
    // shows whether the spacing was reset or reduced.
    hm.put32(H + SPACING, (2u << 16) | 0x8000);
    std::vector<uint16_t> whole;
    for (int f = 0; f < 12; f++) {
        hm.put8(H + HIT_SIGNAL, 1);  // a segment is hit every frame
        ASSERT_TRUE(run_obj(HEAD, H).done());
        // The signal is cleared even while the wait runs. A hit that was kept would contract the
        // chain as soon as the wait ended, without a new one.
        EXPECT_EQ(byte(H, HIT_SIGNAL), 0) << "taken or dropped, never left standing";
        whole.push_back(word(H, SPACING));
    }
    // The hit of frame 0 takes 2.5 to 1.5, the next seven are dropped, and the hit of frame 8
    // takes it to 0.5.
    EXPECT_EQ(whole, (std::vector<uint16_t>{1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0}));
    for (int f = 0; f < 4; f++) ASSERT_TRUE(run_obj(HEAD, H).done());  // the last wait runs out
    EXPECT_EQ(hm.ram32(H + SPACING), 0x00008000u);
    // At 0.5 there is no whole pixel left to take, so nothing is subtracted, yet the wait starts
    // again and holds back the growth in the seven frames that follow.
    hm.put8(H + HIT_SIGNAL, 1);
    ASSERT_TRUE(run_obj(HEAD, H).done());
    EXPECT_EQ(hm.ram32(H + SPACING), 0x00008000u);  // never below 0
    for (int f = 0; f < 7; f++) ASSERT_TRUE(run_obj(HEAD, H).done());
    EXPECT_EQ(hm.ram32(H + SPACING), 0x00008000u);  // no growth while the wait runs

    // The wait is over by now, so growth starts with the next frame at 20000 / 65536 pixel a
    // frame: 60000 after three, 80000 after four.
    hm.put32(H + SPACING, 13u << 16);
    int frames = 0;
    // The limit of 10 frames only keeps the loop finite if the spacing does not reach 14.
    for (; frames < 10 && word(H, SPACING) != 14; frames++) ASSERT_TRUE(run_obj(HEAD, H).done());
    EXPECT_EQ(frames, 4);  // 4 x 20000 is the first to pass 65536
    // 80000 - 65536 = 14464 is still in the fraction. Growth stops on the whole part reaching 14,
    // so that remainder stays and the long is compared, not just the word.
    const uint32_t at_full = hm.ram32(H + SPACING);
    ASSERT_TRUE(run_obj(HEAD, H).done());
    EXPECT_EQ(hm.ram32(H + SPACING), at_full);
}

TEST_F(Segmented, AHitSegmentSignalsTheHeadAndRegistersInBothLists) {
    tentacle(1);
    const uint32_t s = obj_addr(5, 1);
    // Offset 53 is the hit byte. The segment must clear it when it passes the hit on, or a single
    // hit would signal the head again in the next frame.
    hm.put8(s + 53, 1);
    ASSERT_TRUE(run_obj(TENTACLE_SEGMENT_MAIN, s).done());
    EXPECT_EQ(byte(s, 53), 0);
    EXPECT_EQ(byte(H, HIT_SIGNAL), 1);
    // Being in both lists means the segment can be hit and can also hurt on touch.
    EXPECT_EQ(coll_list(hm, COLL_TARGETS), std::vector<uint32_t>{s});
    EXPECT_EQ(coll_list(hm, COLL_HAZARDS), std::vector<uint32_t>{s});
    // Not hit in the next frame, it leaves the head alone.
    hm.put8(H + HIT_SIGNAL, 0);
    ASSERT_TRUE(run_obj(TENTACLE_SEGMENT_MAIN, s).done());
    EXPECT_EQ(byte(H, HIT_SIGNAL), 0);
}

TEST_F(Segmented, TheHeadDrawsItsLiveSegmentsAndItsEndFreesItsBufferAndEndsThem) {
    tentacle(3);
    // A non-zero state byte marks the middle segment as ended. The head then skips it for drawing
    // and for scrolling but still follows its link to the third.
    hm.put8(obj_addr(5, 2) + SUB, 1);
    hm.put32(RAM_SCROLL_VEL_Y, 0x00020000);
    const int32_t y1 = obj(obj_addr(5, 1)).y();
    ASSERT_TRUE(run_obj(HEAD, H).done());
    // One tile for each of the two live segments; the head adds none for itself.
    EXPECT_EQ(tiles_from(SPRITE_FIRST).size(), 2u);
    // The head carries its segments with the scroll during its own run, so y falls by the scroll
    // velocity without the segment's row being called.
    EXPECT_EQ(obj(obj_addr(5, 1)).y(), y1 - 0x00020000);
    EXPECT_EQ(obj(obj_addr(5, 2)).y(), y1);
    hm.put32(RAM_SCROLL_VEL_Y, 0);

    struct Case {
        const char* what;
        bool cleared;
        int16_t x;
        bool ends;
    } cases[] = {{"cleared", true, 200, true}, {"past x -70", false, -71, true}, {"at x -70", false, -70, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        tentacle(1, 14, 10);  // buffer 10: bit 2
        // Four buffers are marked taken. Only the head's own bit may go, 0x0F to 0x0B, since the
        // others belong to other heads.
        hm.put8(RAM_SLOT_BITS, 0x0F);
        hm.put8(RAM_GAME_FLAGS, k.cleared ? 0x20 : 0);
        // Offset 20 is the high word of x, whole pixels. The edge is exclusive: -70 lives, -71
        // ends.
        hm.put16(H + 20, uint16_t(k.x));
        ASSERT_TRUE(run_obj(HEAD, H).done());
        EXPECT_EQ(hm.ram8(RAM_SLOT_BITS), k.ends ? 0x0B : 0x0F);
        // The state byte is how the segments learn of the end: their parent pointer still leads to
        // this slot, and they check it on their next run.
        EXPECT_EQ(byte(H, SUB), k.ends ? 1 : 0);
        EXPECT_EQ(hm.ram32(H), k.ends ? OBJ_DYING1 : HEAD);
        if (!k.ends) continue;
        // The head does not end the segments directly. Each one does so itself when its row runs
        // and finds the head gone.
        ASSERT_TRUE(run_obj(TENTACLE_SEGMENT_MAIN, obj_addr(5, 1)).done());
        EXPECT_EQ(hm.ram32(obj_addr(5, 1)), OBJ_DYING1);
    }
    hm.put8(RAM_GAME_FLAGS, 0);
    // A live segment whose frame cannot be drawn (unwritten ROM).
    tentacle(1);
    // The live segment is given a frame pointer into ROM that was not written, so the head's
    // drawing pass has to give up.
    hm.put32(obj_addr(5, 1) + 16, 0x0E3000);
    EXPECT_TRUE(declined_clean(run_obj(HEAD, H)));
}

TEST_F(Segmented, AHeadWithoutSegmentsWithACircularChainOrOnAScriptStepItCannotTakeDeclines) {
    tentacle(0);
    EXPECT_TRUE(declined_clean(run_obj(HEAD, H)));
    tentacle(2);
    // The second segment links back to the first, so a walk without a limit would not end.
    hm.put32(obj_addr(5, 2) + LINK, obj_addr(5, 1));
    EXPECT_TRUE(declined_clean(run_obj(HEAD, H)));
    tentacle(1);
    hm.poke_rom16(0x0E0E80, 29);  // an opcode the script interpreter leaves alone
    hm.put32(H + 68, 0x0E0E80);
    hm.put8(H + 7, OBJ_STEP_DONE);
    EXPECT_TRUE(declined_clean(run_obj(HEAD, H)));
    // A current motion op past the last one: the frame's step declines.
    tentacle(1);
    // Offset 32 is the motion op in progress. No step is due here, so the script is not consulted
    // and the op itself is what cannot be run.
    hm.put8(H + 32, 29);
    EXPECT_TRUE(declined_clean(run_obj(HEAD, H)));
}

TEST_F(Segmented, ASegmentEntryTakesItsRingPlaceAndItsFirstFrame) {
    hm.poke_rom16(TENTACLE_SEGMENT_FRAME_ENTRY, 0x0040);
    hm.poke_rom32(TENTACLE_SEGMENT_FRAME_ENTRY + 2, frame(6));
    hm.poke_rom32(TENTACLE_SEGMENT_FRAME_ENTRY + 6, 0x00030004);
    // The creator's values arrive in borrowed fields: the high word of the frame field is the read
    // offset, and the hit partner field holds the ring address. The entry has to move both to the
    // work block before it sets the real frame.
    const uint32_t s = put_obj(hm, 5, 3, GameObj{}.handler(SEG_ENTRY).frame(0x01FE0024).hit_partner(RING));
    ASSERT_TRUE(run_obj(SEG_ENTRY, s).done());
    EXPECT_EQ(hm.ram32(s), TENTACLE_SEGMENT_MAIN);
    // The work block follows from group and slot, so each segment has one of its own.
    EXPECT_EQ(obj(s).param(), work_block(5, 3));
    EXPECT_EQ(hm.ram16(work_block(5, 3)), 0x01FE);
    EXPECT_EQ(hm.ram32(work_block(5, 3) + 4), RING);
    EXPECT_EQ(obj(s).flip(), 0x40);
    EXPECT_EQ(obj(s).frame(), frame(6));
    EXPECT_EQ(obj(s).fire_point(), 0x00030004u);
    EXPECT_EQ(obj(s).coll_flags(), 0x0A);
    EXPECT_EQ(obj(s).hp(), fix(2)) << "from its own record";
}

// ---- arm: segments -------------------------------------------------------------------

TEST_F(Segmented, JointsBendTowardTheTargetWithinTheSpreadAroundTheJointBefore) {
    // Second pointer of the table, for segment index 1. It leads to three steps in 16.16 degrees,
    // one per joint, all different so that a mix-up shows.
    hm.poke_rom32(TURN_STEPS + 4, STEPS);
    hm.poke_rom32(STEPS, 0x00028000);      // +68: 2.5 a frame
    hm.poke_rom32(STEPS + 4, 0x00030000);  // +72: 3
    hm.poke_rom32(STEPS + 8, 0x00050000);  // +12: 5
    struct Case {
        const char* what;
        uint16_t reference, target;
        uint32_t j1, j2, j3;
        // Whether the third joint arrived at its goal in this step; it decides what is left in D1.
        bool last_reached;
        uint16_t joints = 0xFFFF;  // where the joints start: at the reference unless given
    } cases[] = {
        // 200 away: each joint heads for the lower bound of the joint before.
        {"target 200 degrees away is held at the lower bound", 100, 300, 0x00618000, 0x00610000, 0x005F0000, false},
        {"target 100 degrees away is held at the upper bound", 100, 200, 0x00668000, 0x00670000, 0x00690000, false},
        // The side is chosen by the angle from the reference: below 180 up, from 180 down.
        {"target 179 degrees away is held at the upper bound", 100, 279, 0x00668000, 0x00670000, 0x00690000, false},
        {"target 180 degrees away is held at the lower bound", 100, 280, 0x00618000, 0x00610000, 0x005F0000, false},
        {"target within the spread: the last step reaches it", 100, 104, 0x00668000, 0x00670000, 0x00680000, true},
        {"spread wrapping through 0", 5, 358, 0x00028000, 0x00020000, 0x00000000, false},
        {"inside a spread wrapping through 0, above it", 5, 8, 0x00078000, 0x00080000, 0x00080000, true},
        // Bounds wrapped exactly: lower 355 from 5, upper 359 from 349, upper 5 from 355.
        {"held at the lower bound 355 and set on it", 5, 200, 0x01630000, 0x01620000, 0x01600000, false, 357},
        {"held at the upper bound 359 and set on it", 349, 100, 0x01670000, 0x00000000, 0x00020000, false, 357},
        {"held at the upper bound 5 and set on it", 355, 100, 0x00050000, 0x00060000, 0x00080000, false, 3},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        arm(2, 3, 9, k.reference);
        const uint32_t s = seg_at(1);
        if (k.joints != 0xFFFF) {
            for (const uint32_t j : {J1, J2, J3}) hm.put32(s + j, uint32_t(k.joints) << 16);
        }
        // The middle of the spread is the heading of the segment before, and the target comes from
        // there too. The first segment's choice thus travels down the arm one segment at a time.
        hm.put32(seg_at(0) + HEADING, uint32_t(k.reference) << 16);
        hm.put16(seg_at(0) + TARGET, k.target);
        native_regs_t in{};
        const RowResult r = run_fn(ARM_SEG, s, &in);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(hm.ram32(s + J1), k.j1);
        EXPECT_EQ(hm.ram32(s + J2), k.j2);
        EXPECT_EQ(hm.ram32(s + J3), k.j3);
        // The last joint's angle becomes this segment's heading, which the next segment in turn
        // takes as its reference.
        EXPECT_EQ(hm.ram32(s + HEADING), k.j3);
        EXPECT_EQ(r.regs.d[0], k.j3);
        // D1 keeps the third step: as 5.0 in 16.16 when the joint only moved, with the 5 in the
        // low word when it was set on its goal.
        EXPECT_EQ(r.regs.d[1], k.last_reached ? 0x00000005u : 0x00050000u);
        EXPECT_EQ(r.regs.a[1], B);
        // The spread is the body's, copied on each run, so a body still extending widens the bends
        // of its segments.
        EXPECT_EQ(word(s, SPREAD_W), 10);
    }
}

TEST_F(Segmented, TheFirstSegmentRethinksItsTargetEvery40FramesOr20AfterAnAim) {
    // A bias of 1000 is above any byte drawn, so the shot is certain. The delay of 9 differs from
    // the expected wait of 20, which shows that the segment sets its own.
    put_mover(hm, SEGMENTED_ARM_SEGMENT_WINDOW, {.aim_min = 10, .aim_max = 300, .fire_bias = 1000, .fire_delay = 9});
    hm.poke_rom32(SEGMENTED_ARM_SEGMENT_FIRE_POINT, 0);
    struct Case {
        const char* what;
        int16_t lives;
        uint8_t wait_after;
    } cases[] = {{"player in the window", 2, 20}, {"nobody to aim at", -1, 40}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        arm(1, 3, 9, 30);
        put_player(hm, 0, PlayerRec{}.lives(k.lives).pixel_x(60).pixel_y(150).score(0));
        const uint32_t s = seg_at(0);
        hm.put32(s + 20, fix(130));
        hm.put32(s + 24, fix(100));
        // The first run only counts 2 down to 1; the second reaches 0 and thinks again. The seed
        // is chosen between the two, so the checked run starts from a known draw.
        hm.put8(s + WAIT, 2);
        ASSERT_TRUE(run_fn(ARM_SEG, s).done());
        EXPECT_EQ(byte(s, WAIT), 1);
        if (k.lives >= 0) {
            // The aim draws first; the spread's draw has bits 6 and 7 set, past its mask of 127.
            hm.put16(RAM_RNG3_SEED, seed_byte_for(
                                        [](uint16_t s1) { return uint32_t((step_byte(s1) >> 8) & 0xC0); }, 0xC0));
        } else {
            // Three draws, the masked second and third non-zero and unlike: a sign flipped shows.
            // The second has bits 5 and 6 set, the third bits 4 and 5: a mask a bit wider or
            // narrower shows too.
            hm.put16(RAM_RNG3_SEED, seed_byte_for(
                                        [](uint16_t s1) {
                                            // The state after the first draw is given, so the
                                            // second and third are found by stepping on from it;
                                            // the draw itself is the high byte.
                                            const uint16_t s2 = step_byte(s1), s3 = step_byte(s2);
                                            const uint32_t r2 = (s2 >> 8) & 63, r3 = (s3 >> 8) & 31;
                                            return uint32_t(r2 != r3 && ((s2 >> 8) & 0x60) == 0x60 &&
                                                            ((s3 >> 8) & 0x30) == 0x30);
                                        },
                                        1));
        }
        // The draws are read ahead and the seed is put back, so the row will see exactly the
        // values in `r`.
        const uint32_t seed = hm.ram32(RAM_RNG3_SEED);
        std::vector<uint32_t> r;
        for (int i = 0; i < 4; i++) r.push_back(Rng_Mix1D60(&ctx) & 0xFF);
        hm.put32(RAM_RNG3_SEED, seed);
        const RowResult res = run_fn(ARM_SEG, s);
        ASSERT_TRUE(res.done());
        EXPECT_EQ(byte(s, WAIT), k.wait_after);
        EXPECT_EQ(obj(s).fire_point(), SEGMENTED_ARM_SEGMENT_FIRE_POINT);
        EXPECT_EQ(res.regs.a[1], SEGMENTED_ARM_SEGMENT_WINDOW);
        if (k.lives >= 0) {
            // vx = 130 - 83 = 47, vy = 100 - 165 = -65; the aim draws r[0].
            const uint16_t aim = uint16_t(Angle360(&ctx, 47, -65));
            EXPECT_EQ(word(s, 66), aim);
            // The spread around the aim runs from -64 to 63, so one correction by 360 is enough to
            // return to 0 to 359.
            int32_t t = aim + int32_t(r[1] & 127) - 64;
            t = t < 0 ? t + 360 : t >= 360 ? t - 360 : t;
            EXPECT_EQ(word(s, TARGET), t);
        } else {
            // The sum is at most 255 + 63 + 31 = 349, so no wrap is needed when there is nobody to
            // aim at.
            EXPECT_EQ(word(s, TARGET), r[0] + (r[1] & 63) + (r[2] & 31));
        }
    }
}

TEST_F(Segmented, ArmAimChoosesTheSmallerOfTheSmallerAxesAndMeasuresVxVy) {
    put_mover(hm, BODY_WINDOW, {.aim_min = 10, .aim_max = 300, .fire_bias = 1000, .fire_delay = 6});
    // From the fire point (100, 120): player 1 at dx 40, dy -60 (smaller axis
    // 40); player 2 at dx 5, dy -100 (larger axis larger, smaller axis 5).
    put_player(hm, 0, PlayerRec{}.lives(2).pixel_x(37).pixel_y(165).score(0));
    // Player 2 is further away by its larger axis, 100 against 60, and wins only because the
    // smaller axes are compared, 5 against 40. Choosing by distance would give player 1 and a
    // different angle.
    put_player(hm, 1, PlayerRec{}.lives(2).pixel_x(72).pixel_y(205).score(0));
    arm(1, 1);
    ASSERT_TRUE(run_fn(BODY, B).done());
    EXPECT_EQ(word(B, 66), uint16_t(Angle360(&ctx, 5, -100)));
    // The delay is the window's. Taking the shot also moves the body from state 1 to state 2, in
    // which it extends.
    EXPECT_EQ(byte(B, WAIT), 6);
    EXPECT_EQ(byte(B, SUB), 2);
}

// The fire delay comes only on a draw below the chance: the window's bias plus the rank's
// entry, compared as signed words.
TEST_F(Segmented, ArmAimFiresOnADrawBelowItsChance) {
    // Entries differ by 10, so reading the wrong one would move the limit that the cases stand on.
    rom_words(hm, ROM_AIM_FIRE_CHANCE, 32, [](uint32_t i) { return uint16_t(10 * i); });
    hm.put8(RAM_RANK_BYTE, 0x10);  // entry 2: 20
    put_player(hm, 0, PlayerRec{}.lives(2).pixel_x(37).pixel_y(165).score(0));
    struct Case {
        int16_t bias;
        uint8_t draw;
        bool fires;
    } cases[] = {{30, 49, true}, {30, 50, false}, {30, 200, false}, {-20, 0, false}, {-19, 0, true}};
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "bias " << k.bias << " draw " << int(k.draw));
        put_mover(hm, BODY_WINDOW, {.aim_min = 10, .aim_max = 300, .fire_bias = k.bias, .fire_delay = 6});
        arm(1, 1);
        // Picks a seed whose next draw has the wanted high byte.
        hm.put16(RAM_RNG3_SEED, seed_byte_for([](uint16_t s) { return uint32_t(s >> 8); }, k.draw));
        ASSERT_TRUE(run_fn(BODY, B).done());
        EXPECT_EQ(word(B, 66), uint16_t(Angle360(&ctx, 40, -60))) << "the aim is taken either way";
        EXPECT_EQ(byte(B, WAIT), k.fires ? 6 : 0);
        EXPECT_EQ(byte(B, SUB), k.fires ? 2 : 1);
    }
}

TEST_F(Segmented, SegmentsRelayOneHitAFrameAndAWornOutSegmentKillsTheBody) {
    // What the segment does with its hit depends on the body's hit byte before the segment runs. A
    // non-zero byte leaves both objects as they were, even with hit points below 0.
    struct Case {
        const char* what;
        uint8_t body_hit;
        int32_t seg_hp;
        uint8_t body_hit_after, seg_hit_after;
        int32_t seg_hp_after, body_hp_after;
    } cases[] = {
        {"hit passed on", 0, fix(1), 1, 0, fix(1), fix(5) + 0x1234},
        {"worn out", 0, 0, 1, 0, fix(8), 0},
        {"body already hit this frame: dropped", 2, -5, 2, 1, -5, fix(5) + 0x1234},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        arm(1, 3);
        hm.put32(B + 36, fix(5) + 0x1234);  // a fraction too: the whole long goes to 0
        const uint32_t s = seg_at(0);
        // A running wait keeps the first segment from choosing a new target here, so this test
        // does not depend on the aim.
        hm.put8(s + WAIT, 9);
        hm.put8(B + 53, k.body_hit);
        hm.put8(s + 53, 1);
        // Whoever hit the segment is passed to the body with the hit, so that the body's end can
        // pay the right player.
        hm.put32(s + 54, PLAYER_RECS[0]);
        hm.put32(s + 36, uint32_t(k.seg_hp));
        ASSERT_TRUE(run_fn(ARM_SEG, s).done());
        EXPECT_EQ(byte(B, 53), k.body_hit_after);
        EXPECT_EQ(byte(s, 53), k.seg_hit_after);
        // A worn-out segment is refilled to 8 and lives on; the damage ends the body instead, and
        // the segment dies on its next run after that.
        EXPECT_EQ(int32_t(hm.ram32(s + 36)), k.seg_hp_after);
        EXPECT_EQ(int32_t(hm.ram32(B + 36)), k.body_hp_after);
        // When the hit is not passed on, the body keeps the partner it had, 0 from the builder.
        EXPECT_EQ(hm.ram32(B + 54), k.body_hit == 0 ? PLAYER_RECS[0] : 0u);
    }
}

TEST_F(Segmented, SegmentsAndTheHazardFollowTheBodysEnd) {
    struct Case {
        uint32_t row;
        uint8_t body_state;
        bool dying;
    } cases[] = {{ARM_SEG, 0, true}, {ARM_SEG, 4, false}, {SEGMENTED_ARM_HAZARD_MAIN, 0, true}, {SEGMENTED_ARM_HAZARD_MAIN, 4, true}};
    for (const Case& k : cases) {
        SCOPED_TRACE(hex(k.row) + " body " + std::to_string(k.body_state));
        arm(1, k.body_state);
        // The hazard row is run in a segment's slot. That works for this check because it finds
        // the body through the parent field, which the builder has set.
        hm.put32(seg_at(0), k.row);
        hm.put8(seg_at(0) + 29, 0x55);
        native_regs_t in{};
        const RowResult r = run_fn(k.row, seg_at(0), &in);
        ASSERT_TRUE(r.done());
        // The body's state is read as a byte, so the upper 24 bits of D0 keep what the caller had.
        EXPECT_EQ(r.regs.d[0], (in.d[0] & 0xFFFFFF00) | k.body_state);
        EXPECT_EQ(r.regs.a[1], B);
        // Else pulled into the vortex.
        EXPECT_TRUE(k.dying ? hm.ram32(seg_at(0)) == OBJ_DYING1 : hm.ram32(seg_at(0)) != k.row) << hex(hm.ram32(seg_at(0)));
    }
}

// ---- arm: body ------------------------------------------------------------------------

TEST_F(Segmented, TheBodyLaysItsSegmentsFromTheAnchorAndSitsAtTheTip) {
    // The tip's direction 90 picks the set's second animation.
    constexpr uint32_t TIP_90 = 0x0E0C00;
    put_behaviour(hm, TIP_90, {{50, 0x0032, frame(5), FIRE_POINT}}, 0);
    // A word table indexed by degrees turns the heading into a byte offset; 4 is the second
    // pointer of the tip animations.
    hm.poke_rom16(0x0D00B4 + 2 * 90, 4);
    hm.poke_rom32(TIP_ANIMS + 4, TIP_90);
    arm(2, 3, 9, 0);
    // The second segment is bent to 90, so the chain has a corner, and a segment laid with its
    // neighbour's angles would end in the wrong place.
    for (const uint32_t j : {J1, J2, J3}) hm.put32(seg_at(1) + j, 90u << 16);
    hm.put32(B + FROM, (9u << 16) | 0x4000);  // its whole part is what the segments take
    // The chain must start from the anchor (100, 120), not from where the body was last drawn;
    // starting from (140, 130) would shift the whole arm.
    put_obj(hm, 5, 0, obj(B).x(fix(140)).y(fix(130)));  // drawn last frame away from the anchor
    const RowResult r = run_fn(BODY, B);
    ASSERT_TRUE(r.done());
    // The expected position is built up joint by joint in 16.16, as rounding once for the whole
    // length could differ in the fraction.
    int32_t x = fix(100), y = fix(120);
    for (int i = 0; i < 3; i++) {
        x = moved_x(x, 9, 0);
        y = moved_y(y, 9, 0);
    }
    // A segment's own position is that of its third joint, where the next segment begins.
    EXPECT_EQ(obj(seg_at(0)).x(), x);
    EXPECT_EQ(obj(seg_at(0)).y(), y);
    for (int i = 0; i < 3; i++) {
        x = moved_x(x, 9, 90);
        y = moved_y(y, 9, 90);
    }
    EXPECT_EQ(obj(seg_at(1)).x(), x);
    // The body is put at the last joint plus the offset of the joint entry, 5 right and 3 up.
    EXPECT_EQ(obj(B).x(), x + fix(5));
    EXPECT_EQ(obj(B).y(), y + fix(-3));
    EXPECT_EQ(word(B, HEADING), 90);
    EXPECT_EQ(tiles_from(SPRITE_FIRST).size(), 7u);  // six joints, then the body
    EXPECT_EQ(tiles_from(SPRITE_FIRST).back(), 0x305);
    EXPECT_EQ(obj(B).behaviour(), TIP_90);
    // The order follows the walk: segments from the anchor outward, then the body.
    EXPECT_EQ(coll_list(hm, COLL_HAZARDS), (std::vector<uint32_t>{seg_at(0), seg_at(1), B}));
    // The drawing residue of the body, a one-tile frame at its tip.
    // The table entry's attribute 0x32 went to the flip byte.
    EXPECT_EQ(r.regs.d[0], uint32_t(uint16_t(obj(B).pixel_x()) & 0xFFF) << 16 | (0x2205 ^ 0x3200));
    EXPECT_EQ(r.regs.a[1], SPRITE_FIRST + 7 * 16);
    EXPECT_EQ(r.regs.a[0], B);
}

TEST_F(Segmented, TheWalkStopsAtASegmentNotStartedYetAndLeavesItInD0AndA0) {
    arm(3, 3);
    // State 2 marks the second segment as not started. The walk may not use its joints, so it
    // stops there and the third is not reached either.
    hm.put8(seg_at(1) + SUB, 2);
    hm.put32(RAM_SCROLL_VEL, 0x00010000);
    const uint32_t x_before = obj(B).x();
    const RowResult r = run_fn(BODY, B);
    hm.put32(RAM_SCROLL_VEL, 0);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(obj(B).pos_x(), fix(99)) << "the anchor scrolls";
    EXPECT_EQ(r.regs.d[0], seg_at(1));
    EXPECT_EQ(r.regs.a[0], seg_at(1));
    // Only the first segment's three joints are drawn. The body is not, and its drawn x stays as
    // it was although the anchor moved.
    EXPECT_EQ(tiles_from(SPRITE_FIRST).size(), 3u);
    EXPECT_EQ(obj(B).x(), int32_t(x_before));
}

TEST_F(Segmented, TheBodyExtendsToLengthNineAndSpreadTenThenRaisesOneHazard) {
    // State 2 with length 0, so the body has to grow from nothing; the spread, which the builder
    // sets to 10, is cleared below as well.
    arm(1, 2, 0);
    hm.put32(B + FROM, 0);
    hm.put32(B + SPREAD, 0);
    int frames = 0;
    for (; frames < 60 && byte(B, SUB) == 2; frames++) ASSERT_TRUE(run_fn(BODY, B).done());
    EXPECT_EQ(frames, 33);  // 9 / (18000 / 65536) frames, rounded up
    EXPECT_EQ(word(B, FROM), 9);
    EXPECT_EQ(word(B, SPREAD), 10);
    // The hazard is raised when the body leaves state 2, so one more run afterwards must not add
    // another.
    EXPECT_EQ(live_in(9, HAZARD_START).size(), 1u);
    ASSERT_TRUE(run_fn(BODY, B).done());
    EXPECT_EQ(live_in(9, HAZARD_START).size(), 1u);
}

TEST_F(Segmented, BodyExitsAndTheirRegisters) {
    struct Case {
        const char* what;
        uint8_t sub;
        int16_t anchor_x;
        bool vortex;
        // 0 here means that D0 is not checked.
        uint32_t d0;
        uint8_t sub_after;
        bool clear_all = false;
    } cases[] = {
        {"caught while extended", 3, 100, true, 300, 4},
        {"caught under clear-all: it ends there", 3, 100, true, 300, 4, true},
        {"the vortex does not catch it while aiming", 1, 100, true, 0, 1},
        {"left the screen", 3, -121, false, 0x00011234, 0},
        {"still on the screen at x -120", 3, -120, false, 0, 3},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        arm(1, k.sub);
        // The anchor, not the drawn x, decides whether the body has left the screen. The edge is
        // exclusive: -120 stays, -121 ends.
        hm.put32(B + 58, fix(k.anchor_x));
        // This value also shows up in D0 when the body leaves the screen, left over from the
        // scroll step.
        hm.put32(RAM_SCROLL_VEL_Y, 0x00011234);
        hm.put8(RAM_BOMB_STATE, k.vortex ? 2 : 0);
        hm.put8(RAM_GAME_FLAGS, k.clear_all ? GAME_FLAG_CLEAR_ALL : 0);
        // Current and base colour differ, so the catch has to write the base colour for the check
        // to pass.
        hm.put8(B + OBJ_COLOUR, 0x40);
        hm.put8(B + 79, 0x2C);
        const RowResult r = run_fn(BODY, B);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(byte(B, SUB), k.sub_after);
        if (k.d0) {
            EXPECT_EQ(r.regs.d[0], k.d0);
        }
        if (k.sub_after == 4) {
            EXPECT_EQ(byte(B, OBJ_COLOUR), 0x2C) << "caught in its base colour";
            EXPECT_EQ(hm.ram32(B) == OBJ_DYING1, k.clear_all);
        }
    }
    // The flags live in the shared machine state, so they go back to zero once the cases are done.
    hm.put8(RAM_GAME_FLAGS, 0);
    hm.put8(RAM_BOMB_STATE, 0);
    hm.put32(RAM_SCROLL_VEL_Y, 0);
}

TEST_F(Segmented, ADestroyedBodyBreaksIntoJointPiecesLightingUpThreeFramesApartAndATipPiece) {
    arm(2, 3, 9, 0);
    for (const uint32_t j : {J1, J2, J3}) hm.put32(seg_at(1) + j, 90u << 16);
    // 7 and -5 differ from the joint table's 5 and -3. The tip piece must therefore use the pair
    // stored in the last segment, not read the table again.
    hm.put32(seg_at(1) + 104, 0x0007FFFB);  // the tip offset the last frame's joint entry left
    hm.put32(B + 36, 0);
    hm.put8(B + 53, 2);
    // The player recorded as hitting the body is the one who gets the 300 points.
    hm.put32(B + 54, PLAYER_RECS[0]);
    const RowResult r = run_fn(BODY, B);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(score(0), 300u);
    EXPECT_EQ(hm.ram32(B), OBJ_DYING1);
    EXPECT_EQ(byte(B, SUB), 0);
    const std::vector<uint32_t> pieces = live_in(9, SEGMENTED_ARM_JOINT_PIECE_START), tips = live_in(9, SEGMENTED_ARM_TIP_PIECE_START);
    ASSERT_EQ(pieces.size(), 6u);
    ASSERT_EQ(tips.size(), 1u);
    int32_t x = fix(100), y = fix(120);
    for (uint32_t i = 0; i < 6; i++) {
        const uint32_t a = i < 3 ? 0 : 90;
        x = moved_x(x, 9, a);
        y = moved_y(y, 9, a);
        EXPECT_EQ(obj(pieces[i]).x(), x) << i;
        EXPECT_EQ(obj(pieces[i]).y(), y) << i;
        // The counts run 48, 45, 42, 39, 36, 33 from the anchor outward. A piece waits its count
        // out before it explodes, so the blasts run from the tip back to the anchor.
        EXPECT_EQ(byte(pieces[i], 16), 48 - 3 * i) << i;
        EXPECT_EQ(word(pieces[i], HEADING), a) << i;
        // Three joints per segment: pieces 0 to 2 belong to the first, 3 to 5 to the second.
        EXPECT_EQ(obj(pieces[i]).parent(), seg_at(i / 3)) << i;
    }
    EXPECT_EQ(obj(tips[0]).x(), x + fix(7));
    EXPECT_EQ(obj(tips[0]).y(), y + fix(-5));
    EXPECT_EQ(word(tips[0], HEADING), 90);
    EXPECT_EQ(r.regs.d[0], tips[0]);
    EXPECT_EQ(r.regs.a[0], B);

    // With room for only four pieces the break-up stops, and the body still ends.
    pool_all_free(hm);
    // The slots are wiped so that pieces of the earlier break-up do not count in the checks below.
    for (uint32_t slot = 0; slot < 8; slot++) hm.put32(obj_addr(9, slot), 0);
    arm(2, 3);
    fill_group(9, 4);
    // Group 10 takes the overflow of group 9, so it must be full too for the pieces to run out of
    // room.
    fill_group(10);
    hm.put32(B + 36, 0);
    const RowResult cut = run_fn(BODY, B);
    ASSERT_TRUE(cut.done());
    EXPECT_EQ(live(9, SEGMENTED_ARM_JOINT_PIECE_START).size(), 4u);
    EXPECT_TRUE(live(9, SEGMENTED_ARM_TIP_PIECE_START).empty());
    // The failed request for a slot leaves -1 in D0. The tip piece comes after the joints, so it
    // is not made either.
    EXPECT_EQ(cut.regs.d[0], 0xFFFFFFFFu);
    EXPECT_EQ(hm.ram32(B), OBJ_DYING1);
    EXPECT_EQ(byte(B, SUB), 0) << "its segments end with it";

    // Under the clear-all flag a living body breaks up the same way, paying nobody.
    pool_all_free(hm);
    for (uint32_t slot = 0; slot < 8; slot++) hm.put32(obj_addr(9, slot), 0);
    arm(2, 3);
    hm.put8(RAM_GAME_FLAGS, GAME_FLAG_CLEAR_ALL);
    // The score is not reset between the parts, so it is compared with its value just before the
    // run.
    const uint32_t paid = score(0);
    ASSERT_TRUE(run_fn(BODY, B).done());
    hm.put8(RAM_GAME_FLAGS, 0);
    EXPECT_EQ(score(0), paid);
    EXPECT_EQ(live_in(9, SEGMENTED_ARM_JOINT_PIECE_START).size(), 6u);
    EXPECT_EQ(live_in(9, SEGMENTED_ARM_TIP_PIECE_START).size(), 1u);
    EXPECT_EQ(hm.ram32(B), OBJ_DYING1);
}

TEST_F(Segmented, ACircularArmChainOrNoSegmentDeclines) {
    arm(2, 3);
    // The last segment points back to the first. A walk that draws would go round without end, so
    // the row declines.
    hm.put32(seg_at(1) + LINK, seg_at(0));
    EXPECT_TRUE(declined_clean(run_fn(BODY, B)));
    // A break-up along a circle ends when the pieces find no more room.
    hm.put32(B + 36, 0);
    EXPECT_TRUE(run_fn(BODY, B).done());
    EXPECT_EQ(hm.ram32(B), OBJ_DYING1);
    for (const int32_t hp : {fix(5), 0}) {
        SCOPED_TRACE(hp ? "walk" : "break-up");
        arm(0, 3);
        // Replaces the link to a slot that was not built. Both paths, laying out a living arm and
        // breaking up a dead one, need at least one segment.
        hm.put32(B + LINK, 0xFFFFFFFF);
        hm.put32(B + 36, uint32_t(hp));
        EXPECT_TRUE(declined_clean(run_fn(BODY, B)));
    }
    // A joint frame that cannot be drawn (unwritten ROM).
    hm.poke_rom32(JOINT_FRAMES + 2, 0x0E3000);
    arm(1, 3);
    EXPECT_TRUE(declined_clean(run_fn(BODY, B)));
}

// ---- arm: hazard and pieces -------------------------------------------------------------

TEST_F(Segmented, TheHazardSitsOffTheTipAndOnlyHurts) {
    put_behaviour(hm, HAZARD_TABLE, {{30, 0x0044, frame(7), 0}, {30, 0x0045, frame(8), 0xFFFF0000}}, 0);
    arm(1, 3);
    // The drawn position of the body differs from its anchor (100, 120), so the check below shows
    // that the hazard follows the tip.
    hm.put32(B + 20, fix(140));
    hm.put32(B + 24, fix(60));
    const uint32_t h = put_obj(hm, 9, 0, GameObj{}.handler(HAZARD_START).parent(B));
    native_regs_t in{};
    RowResult r = run_fn(HAZARD_START, h, &in);
    ASSERT_TRUE(r.done());
    // Only the low word of D0 is replaced, by the first entry's attribute; A1 stops 8 bytes into
    // that 12-byte entry.
    EXPECT_EQ(r.regs.d[0], (in.d[0] & 0xFFFF0000) | 0x0044);
    EXPECT_EQ(r.regs.a[1], HAZARD_TABLE + 8);
    EXPECT_EQ(hm.ram32(h), SEGMENTED_ARM_HAZARD_MAIN);

    r = run_fn(SEGMENTED_ARM_HAZARD_MAIN, h);
    ASSERT_TRUE(r.done());
    // 8 pixels left of and above the body: 140 - 8 and 60 - 8.
    EXPECT_EQ(obj(h).pixel_x(), 132);
    EXPECT_EQ(obj(h).pixel_y(), 52);
    EXPECT_TRUE(coll_list(hm, COLL_TARGETS).empty());
    EXPECT_EQ(coll_list(hm, COLL_HAZARDS), std::vector<uint32_t>{h});
    // A1 is the new end of the list here because the append was the last thing done; without one,
    // the sprite pointer from the drawing remains, as checked below.
    EXPECT_EQ(r.regs.a[1], hm.ram32(COLL_HAZARDS.end_ptr));

    // On its second entry the data word is negative: drawn, not appended.
    put_coll_list(hm, COLL_HAZARDS, {});
    // One frame left on the entry's timer, so the next run moves on to the second entry.
    hm.put16(h + 76, 1);
    r = run_fn(SEGMENTED_ARM_HAZARD_MAIN, h);
    ASSERT_TRUE(r.done());
    EXPECT_TRUE(coll_list(hm, COLL_HAZARDS).empty());
    EXPECT_EQ(r.regs.a[1], hm.ram32(RAM_SPRITE_PTR));
}

// The head, the arm's anchor and the pieces follow the scroll on both axes.
TEST_F(Segmented, HeadAnchorAndPiecesFollowTheScrollOnBothAxes) {
    hm.put32(RAM_SCROLL_VEL, 0x00018000);
    hm.put32(RAM_SCROLL_VEL_Y, 0x00030000);
    tentacle(1);
    ASSERT_TRUE(run_obj(HEAD, H).done());
    EXPECT_EQ(obj(H).x(), fix(200) - 0x00018000);
    EXPECT_EQ(obj(H).y(), fix(80) - 0x00030000);
    pool_all_free(hm);
    arm(1, 3);
    ASSERT_TRUE(run_fn(BODY, B).done());
    EXPECT_EQ(obj(B).pos_x(), fix(100) - 0x00018000);
    EXPECT_EQ(obj(B).pos_y(), fix(120) - 0x00030000);
    const uint32_t p = put_obj(hm, 9, 0, GameObj{}.handler(SEGMENTED_ARM_JOINT_PIECE_START).x(fix(90)).y(fix(70)));
    // A count of 3 keeps the piece waiting through both runs, so its place changes by the scroll
    // alone.
    hm.put8(p + 16, 3);
    ASSERT_TRUE(run_fn(SEGMENTED_ARM_JOINT_PIECE_START, p).done());
    EXPECT_EQ(obj(p).x(), fix(90) - 0x00018000);
    EXPECT_EQ(obj(p).y(), fix(70) - 0x00030000);
    // The start row has already applied one scroll step, so after this run the total is two.
    ASSERT_TRUE(run_fn(SEGMENTED_ARM_JOINT_PIECE_MAIN, p).done());
    EXPECT_EQ(obj(p).x(), fix(90) - 2 * 0x00018000);
    EXPECT_EQ(obj(p).y(), fix(70) - 2 * 0x00030000);
    hm.put32(RAM_SCROLL_VEL, 0);
    hm.put32(RAM_SCROLL_VEL_Y, 0);
}

// The arm's body flashes while hit, and its segments take its colour.
TEST_F(Segmented, TheBodyFlashesWhileHitAndItsSegmentsWearItsColour) {
    arm(1, 3);
    expect_hit_flash(hm, [this](uint32_t r, uint32_t a) { return run_fn(r, a); }, BODY, 5, 0,
                     obj(B).base_colour(0x2C));
    // A colour the body does not have, so the segment must copy the body's on its run.
    hm.put8(seg_at(0) + 29, 0x11);
    ASSERT_TRUE(run_fn(ARM_SEG, seg_at(0)).done());
    EXPECT_EQ(byte(seg_at(0), 29), byte(B, 29));
}

// With group 9 full, the hazard and the pieces go to group 10.
TEST_F(Segmented, TheHazardAndThePiecesSpillIntoGroupTen) {
    fill_group(9);
    // With length 9 and spread 10 already reached, a single run ends the extension and raises the
    // hazard.
    arm(1, 2, 9);
    hm.put32(B + SPREAD, 10u << 16);
    ASSERT_TRUE(run_fn(BODY, B).done());
    EXPECT_EQ(live(10, HAZARD_START).size(), 1u);
    // Frees the hazard from group 10 as well, so the pieces find their seven places there.
    pool_all_free(hm);
    fill_group(9);
    arm(2, 3);
    hm.put32(B + 36, 0);
    ASSERT_TRUE(run_fn(BODY, B).done());
    EXPECT_EQ(live(10, SEGMENTED_ARM_JOINT_PIECE_START).size(), 6u);
    EXPECT_EQ(live(10, SEGMENTED_ARM_TIP_PIECE_START).size(), 1u);
}

TEST_F(Segmented, AJointPieceWaitsItsTurnThenExplodesAndEnds) {
    put_behaviour(hm, JOINT_BLAST, {{2, 0x0051, frame(9), 0}});
    const uint32_t p = put_obj(hm, 9, 0, GameObj{}.handler(SEGMENTED_ARM_JOINT_PIECE_START).pixel_x(90).pixel_y(70));
    // The count comes in at offset 16, which is also the frame field. The start row has to move it
    // to the wait byte before it writes the frame.
    hm.put8(p + 16, 3);
    hm.put16(p + HEADING, 45);
    ASSERT_TRUE(run_fn(SEGMENTED_ARM_JOINT_PIECE_START, p).done());
    EXPECT_EQ(byte(p, WAIT), 3);
    EXPECT_EQ(byte(p, 29), 132);
    EXPECT_EQ(obj(p).frame(), frame(3));
    std::vector<uint32_t> frames;
    std::vector<uint8_t> colours;
    RowResult r;
    // The loop ends when the handler changes; the limit of 10 only stops it if the piece does not
    // end.
    for (int f = 0; f < 10 && hm.ram32(p) == SEGMENTED_ARM_JOINT_PIECE_MAIN; f++) {
        r = run_fn(SEGMENTED_ARM_JOINT_PIECE_MAIN, p);
        ASSERT_TRUE(r.done());
        frames.push_back(obj(p).frame());
        colours.push_back(byte(p, 29));
    }
    // Two more frames lit, then the blast for its two frames in its own colours, then the end.
    EXPECT_EQ(frames, (std::vector<uint32_t>{frame(3), frame(3), frame(9), frame(9)}));
    EXPECT_EQ(colours, (std::vector<uint8_t>{132, 132, 0, 0}));
    EXPECT_EQ(hm.ram32(p), OBJ_DYING1);
    // The blast is drawn 8 pixels left of the joint, 90 - 8.
    EXPECT_EQ(obj(p).pixel_x(), 82);
    EXPECT_EQ(r.regs.d[0] & 0xFFFF, 0x8000u);
    // Past one 12-byte entry and the word that ends the table, 0x8000, which is also what D0
    // holds.
    EXPECT_EQ(r.regs.a[1], JOINT_BLAST + 12 + 2);
}

TEST_F(Segmented, TheTipPieceSoundsAtItsStartAndAtItsEnd) {
    put_sound_commands(hm, {SOUND_SMOKE, SOUND_FIRE});
    hm.poke_rom16(0x0D00B4 + 2 * 90, 8);
    const uint32_t table = 0x0E0B00;
    // The heading 90 was mapped to offset 8 above, so the third pointer of the table leads to this
    // animation.
    hm.poke_rom32(TIP_TABLES + 8, table);
    put_behaviour(hm, table, {{2, 0x0061, frame(10), 0x5A000000}});
    const uint32_t p = put_obj(hm, 9, 0, GameObj{}.handler(SEGMENTED_ARM_TIP_PIECE_START).x(fix(90)).y(fix(70)));
    hm.put16(p + HEADING, 90);
    // Both axes scroll during the start run only, so that the two steps can be told apart; the
    // velocities are cleared before the main row runs.
    hm.put32(RAM_SCROLL_VEL, 0x00024000);
    hm.put32(RAM_SCROLL_VEL_Y, 0x00018000);
    RowResult r = run_fn(SEGMENTED_ARM_TIP_PIECE_START, p);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(obj(p).x(), fix(90) - 0x00024000) << "its first frame already carried by the scroll";
    EXPECT_EQ(obj(p).y(), fix(70) - 0x00018000);
    hm.put32(RAM_SCROLL_VEL, 0);
    hm.put32(RAM_SCROLL_VEL_Y, 0);
    EXPECT_EQ(played(r), std::vector<uint8_t>{SOUND_SMOKE});
    EXPECT_EQ(obj(p).frame(), frame(10));
    EXPECT_EQ(byte(p, 29), 132);
    hm.put16(p + 78, 0x6677);  // the timer is a word: what follows it does not keep the piece
    int frames = 0;
    for (; frames < 10 && hm.ram32(p) == SEGMENTED_ARM_TIP_PIECE_MAIN; frames++) {
        r = run_fn(SEGMENTED_ARM_TIP_PIECE_MAIN, p);
        ASSERT_TRUE(r.done());
        // Checked only while the piece still runs. The colour 132 of the start gives way to 0x5A,
        // the top byte of the entry's data.
        if (hm.ram32(p) == SEGMENTED_ARM_TIP_PIECE_MAIN) {
            EXPECT_EQ(byte(p, 29), 0x5A);
        }
    }
    EXPECT_EQ(frames, 2);
    // `r` holds the last run, so the closing sound belongs to the frame in which the piece ends.
    EXPECT_EQ(played(r), std::vector<uint8_t>{SOUND_FIRE});
    EXPECT_EQ(hm.ram32(p), OBJ_DYING1);
}

TEST(SegmentedArmRows, TheTentacleRunsAsObjectRowsAndTheArmInRegisterForm) {
    // The two lists match how the tests above call the rows: run_obj for the tentacle, run_fn with
    // registers for the arm.
    expect_obj_rows({HEAD, SEG_ENTRY, TENTACLE_SEGMENT_MAIN}, 8);
    expect_fn_rows({BODY, ARM_SEG, HAZARD_START, SEGMENTED_ARM_HAZARD_MAIN, SEGMENTED_ARM_JOINT_PIECE_START, SEGMENTED_ARM_JOINT_PIECE_MAIN, SEGMENTED_ARM_TIP_PIECE_START, SEGMENTED_ARM_TIP_PIECE_MAIN}, 8);
}

}  // namespace
