// The ground vehicle's draw companion, puff emitter and puffs, through their
// rows on a fabricated body and gun.
#include <vector>

#include "game/core/obj_common.h"
#include "game/core/obj_pool.h"
#include "game/core/sprite.h"
#include "game/enemies/stage_enemies_1/enemy_common.h"
#include "game/enemies/stage_enemies_1/puff_trail.h"
#include "tests/support/game_kit.h"
#include "tests/support/game_records.h"
#include "tests/support/rom_tables.h"

namespace {

using namespace tq_test;

// Tests three linked kinds of object by calling their handlers one step at a time on hand-built
// records: a companion that draws a body and its gun, an emitter that releases puffs on a
// countdown, and the puffs. The puffs hang from the emitter in a doubly linked list, with
// move_rem_y pointing to the next record and move_rem_x to the previous one. The emitter walks
// that list to scroll and draw them, while a puff animates itself and unlinks when it ends. The
// body's sub-state, the high byte of its timer word, steers both the companion and the emitter.
constexpr uint32_t COMPANION = 0x0E0266, COMPANION_MAIN = 0x0E0278;
constexpr uint32_t EMITTER = 0x0E029E, EMITTER_MAIN = 0x0E02C4;
constexpr uint32_t PUFF_MAIN = 0x0DF844;
constexpr uint32_t PUFF_LIST = 0x0DF880;
constexpr uint32_t BODY = obj_addr(5, 0), GUN = obj_addr(5, 1), DRAWER = obj_addr(5, 2), EMIT = obj_addr(5, 3);
constexpr uint32_t BODY_FRAME = 0x0E0000, GUN_FRAME = 0x0E0010, PUFF_FRAME = 0x0E0020;
constexpr uint32_t SPRITE_START = 0x600310;
constexpr uint32_t SCROLL_X = 0x00030000, SCROLL_Y = 0x00018000;
constexpr uint16_t BODY_FLAGS = 0x30;

// The shift is done unsigned because shifting a negative signed value left is undefined before
// C++20; fix(-1) gives 0xFFFF0000, which is -1 in 16.16.
int32_t fix(int32_t pixels) { return int32_t(uint32_t(pixels) << 16); }

class Trail : public GameTest {
protected:
    Trail() {
        pool_all_free(hm);
        rom_geometry(hm);
        rom_work_blocks(hm);
        rom_item_colours(hm);
        rom_motion_steps(hm);
        for (const uint32_t f : {BODY_FRAME, GUN_FRAME, PUFF_FRAME}) {
            hm.poke_rom32(f, 0x00010001);
            // The low address byte makes the records differ, 0x40 for the body and 0x50 for the
            // gun, so the sprite bytes show which was drawn and in what order.
            hm.poke_rom32(f + 4, 0x01000040 + (f & 0xFF));
        }
        // The companion's record and the puffs' record two bytes on differ in
        // every field the puff reads.
        for (uint32_t i = 0; i < 40; i += 2) hm.poke_rom16(ROM_PART_RECORD + i, uint16_t(0x0100 + i));
        // Puff list: 2 frames, 1 frame, then back to the first entry counted
        // from the negative frames word; a hold follows for the other step.
        hm.poke_rom16(PUFF_LIST, 2);
        hm.poke_rom16(PUFF_LIST + 2, 0x11);
        hm.poke_rom32(PUFF_LIST + 4, PUFF_FRAME);
        hm.poke_rom16(PUFF_LIST + 12, 1);
        hm.poke_rom16(PUFF_LIST + 14, 0x12);
        hm.poke_rom32(PUFF_LIST + 16, PUFF_FRAME);
        hm.poke_rom16(PUFF_LIST + 24, 0x8000);
        // Twelve bytes back from the frames word at +24 is the entry at +12; counted from this
        // word at +26 it would be +14.
        hm.poke_rom16(PUFF_LIST + 26, 12);
        hm.put32(RAM_SPRITE_PTR, SPRITE_START);
        hm.put32(RAM_SCROLL_VEL, SCROLL_X);  // the puffs follow the ground in y only
        hm.put32(RAM_SCROLL_VEL_Y, SCROLL_Y);
        // The body's flags byte beside its sub-state is never 0 in play.
        put_obj(hm, 5, 0, GameObj{}.timer(0x0100 | BODY_FLAGS).frame(BODY_FRAME).x(fix(100)).y(fix(120)).pos_x(fix(101))
                              .pos_y(fix(122)));
        // The companion gets only the gun as its parent, so this param is its link to the body.
        put_obj(hm, 5, 1, GameObj{}.param(BODY).frame(GUN_FRAME).x(fix(84)).y(fix(87)));
    }
    RowResult call(uint32_t row, uint32_t obj) { return call_obj_row(row, obj); }
    GameObj obj(uint32_t a) const { return GameObj::at(hm, a); }
    // Keeps the flags byte, so sub-state 0 leaves the word at 0x0030: a handler that tested the
    // whole word would miss that the body is gone.
    void body_state(uint8_t s) { put_obj(hm, 5, 0, obj(BODY).timer(uint16_t(s << 8 | BODY_FLAGS))); }
    std::vector<uint8_t> sprites() const {
        std::vector<uint8_t> out;
        for (uint32_t a = SPRITE_START; a < hm.ram32(RAM_SPRITE_PTR); a++) out.push_back(hm.ram8(a));
        return out;
    }
    // Follows the next links until a negative one, -1 being the empty list. The cap of 10 keeps a
    // looped list from hanging the test.
    std::vector<uint32_t> chain() const {
        std::vector<uint32_t> out;
        for (uint32_t p = obj(EMIT).move_rem_y(); int32_t(p) >= 0 && out.size() < 10; p = obj(p).move_rem_y())
            out.push_back(p);
        return out;
    }
};

TEST_F(Trail, CompanionDrawsTheBodyThenTheGunUntilTheBodyIsGone) {
    put_obj(hm, 5, 2, GameObj{}.handler(COMPANION).parent(GUN));
    ASSERT_TRUE(call(COMPANION, DRAWER).done());
    EXPECT_EQ(obj(DRAWER).handler(), COMPANION_MAIN);
    EXPECT_EQ(obj(DRAWER).param(), work_block(5, 2)) << "seeded from its record";
    // The word at offset 20 of the record, 0x0114, lands in the high half of the hit points.
    EXPECT_EQ(obj(DRAWER).hp(), fix(0x0100 + 20));
    EXPECT_EQ(obj(DRAWER).parent(), GUN);

    ASSERT_EQ(Obj_DrawSprite(&ctx, BODY), 0);
    ASSERT_EQ(Obj_DrawSprite(&ctx, GUN), 0);
    const std::vector<uint8_t> want = sprites();
    hm.put32(RAM_SPRITE_PTR, SPRITE_START);
    // Clears the reference drawing, so bytes left over from it can't pass for the companion's own
    // output.
    for (uint32_t a = SPRITE_START; a < SPRITE_START + want.size(); a++) hm.put8(a, 0);
    ASSERT_TRUE(call(COMPANION_MAIN, DRAWER).done());
    EXPECT_EQ(sprites(), want);

    body_state(0);
    hm.put32(RAM_SPRITE_PTR, SPRITE_START);
    ASSERT_TRUE(call(COMPANION_MAIN, DRAWER).done());
    EXPECT_EQ(obj(DRAWER).handler(), OBJ_DYING1);
    EXPECT_EQ(hm.ram32(RAM_SPRITE_PTR), SPRITE_START);
}

TEST_F(Trail, EmitterReleasesEverySevenFramesWhileTheBodyEscapesAndOutlivesIt) {
    put_obj(hm, 5, 3, GameObj{}.handler(EMITTER).parent(BODY));
    ASSERT_TRUE(call(EMITTER, EMIT).done());
    EXPECT_EQ(obj(EMIT).handler(), EMITTER_MAIN);
    EXPECT_EQ(obj(EMIT).param(), work_block(5, 3)) << "seeded from its record";
    EXPECT_EQ(obj(EMIT).hp(), fix(0x0100 + 20));
    EXPECT_EQ(obj(EMIT).aux(), 7);
    EXPECT_EQ(obj(EMIT).move_rem_y(), -1);
    EXPECT_EQ(obj(EMIT).timer() >> 8, 1);

    // Seven steps take the count from 7 to 0 and reload it, which shows that the countdown runs
    // even when nothing may be released.
    for (int i = 0; i < 7; i++) ASSERT_TRUE(call(EMITTER_MAIN, EMIT).done());
    EXPECT_TRUE(obj_is_free(hm, 9, 0)) << "body still idle: no puff, the count reloads";
    EXPECT_EQ(obj(EMIT).aux(), 7);

    body_state(5);
    // Six steps bring the count from 7 to 1; the release has to come on the next one, not earlier.
    for (int i = 0; i < 6; i++) ASSERT_TRUE(call(EMITTER_MAIN, EMIT).done());
    EXPECT_TRUE(obj_is_free(hm, 9, 0));
    ASSERT_TRUE(call(EMITTER_MAIN, EMIT).done());
    const uint32_t p1 = obj_addr(9, 0);
    EXPECT_EQ(obj(p1).handler(), PUFF_STATE_START);
    EXPECT_EQ(obj(p1).timer() >> 8, 1);
    EXPECT_EQ(obj(p1).parent(), EMIT);
    EXPECT_EQ(chain(), std::vector<uint32_t>{p1});
    // The first puff's back link names the emitter itself, so unlinking the head can write the
    // emitter's move_rem_y as it would a puff's.
    EXPECT_EQ(obj(p1).move_rem_x(), int32_t(EMIT));
    EXPECT_EQ(hm.ram32(RAM_SPRITE_PTR), SPRITE_START) << "not drawn before its START";

    // The seed steps to 0x0300 x 5 + 1 = 0x0F01, and its high byte is the draw.
    hm.put16(RAM_RNG3_SEED, 0x0300);  // draws byte 0x0F: angle 165
    ASSERT_TRUE(call(PUFF_STATE_START, p1).done());
    const GameObj s = obj(p1);
    EXPECT_EQ(s.handler(), PUFF_MAIN);
    EXPECT_EQ(s.timer() >> 8, 0);
    EXPECT_EQ(s.hp(), fix(0x0100 + 22)) << "the puff record is read two bytes on";
    // Offsets count from the body's world position (101, 122), not from (100, 120) where it was
    // drawn.
    EXPECT_EQ(s.x(), fix(101 - 4));
    EXPECT_EQ(s.y(), fix(122 - 12));
    // For a puff, pos_x and pos_y hold its velocity. The products are taken unsigned so that a
    // negative step wraps instead of overflowing.
    EXPECT_EQ(uint32_t(s.pos_x()), 12u * uint32_t(motion_step_entry(165)));
    EXPECT_EQ(uint32_t(s.pos_y()), 12u * uint32_t(motion_step_entry(165 + 90)));
    EXPECT_EQ(s.behaviour(), PUFF_LIST);

    // This is also the first of the seven steps to the next release; the six calls further down
    // complete the count.
    ASSERT_TRUE(call(EMITTER_MAIN, EMIT).done());
    EXPECT_EQ(obj(p1).y(), s.y() - int32_t(SCROLL_Y));
    EXPECT_EQ(obj(p1).x(), s.x()) << "no scroll in x";
    EXPECT_NE(hm.ram32(RAM_SPRITE_PTR), SPRITE_START);

    // Group 9 full: the next puff goes to group 10.
    fill_group(hm, 9);
    for (int i = 0; i < 6; i++) ASSERT_TRUE(call(EMITTER_MAIN, EMIT).done());
    const uint32_t p2 = obj_addr(10, 0);
    EXPECT_EQ(obj(p2).handler(), PUFF_STATE_START);
    EXPECT_EQ(chain(), (std::vector<uint32_t>{p2, p1})) << "pushed at the head";
    EXPECT_EQ(obj(p1).move_rem_x(), int32_t(p2));
    // Both groups full: no puff, the list as it was, and the count reloads all the same.
    fill_group(hm, 10);
    for (int i = 0; i < 7; i++) ASSERT_TRUE(call(EMITTER_MAIN, EMIT).done());
    EXPECT_EQ(chain(), (std::vector<uint32_t>{p2, p1}));
    EXPECT_EQ(obj(EMIT).aux(), 7);

    // The head puff ends first here: it unlinks itself from the emitter.
    ASSERT_TRUE(call(PUFF_STATE_START, p2).done());
    // One frame left on the entry at +12 makes the next step run on to the negative frames word at
    // +24.
    put_obj(hm, 10, 0, obj(p2).behaviour_timer(1).behaviour(PUFF_LIST + 12));
    // With a back offset of 0 the cursor would return to the same word, so the list holds there
    // and the puff ends. The change stays in force for the first puff's end below.
    hm.poke_rom16(PUFF_LIST + 26, 0);
    ASSERT_TRUE(call(PUFF_MAIN, p2).done());
    EXPECT_EQ(obj(p2).handler(), OBJ_DYING1);
    EXPECT_EQ(obj(p2).behaviour(), PUFF_LIST + 24) << "the cursor stops on the hold";
    EXPECT_EQ(chain(), std::vector<uint32_t>{p1});
    EXPECT_EQ(obj(p1).move_rem_x(), int32_t(EMIT));

    body_state(0);
    const uint8_t count = obj(EMIT).aux();
    ASSERT_TRUE(call(EMITTER_MAIN, EMIT).done());
    EXPECT_EQ(obj(EMIT).timer() >> 8, 0);
    EXPECT_EQ(obj(EMIT).aux(), count) << "a stopped emitter no longer counts down";
    EXPECT_EQ(obj(EMIT).handler(), EMITTER_MAIN) << "a puff is still out";
    put_obj(hm, 9, 0, obj(p1).behaviour_timer(1).behaviour(PUFF_LIST + 12));
    ASSERT_TRUE(call(PUFF_MAIN, p1).done());
    EXPECT_EQ(obj(EMIT).move_rem_y(), -1);
    // The emitter ends only on a step that finds it stopped and its list empty, so no puff is left
    // linked to a dead record.
    ASSERT_TRUE(call(EMITTER_MAIN, EMIT).done());
    EXPECT_EQ(obj(EMIT).handler(), OBJ_DYING1);
}

TEST_F(Trail, PuffStepCountsItsBackOffsetFromTheFramesWordAndMovesByItsVelocity) {
    // The velocity is 1.5 pixels right and 0.25 up, so one step takes the puff from (50, 60) to
    // (51.5, 59.75).
    put_obj(hm, 9, 0, GameObj{}.handler(PUFF_MAIN).x(fix(50)).y(fix(60)).pos_x(0x00018000).pos_y(-0x00004000)
                          .behaviour(PUFF_LIST + 12).behaviour_timer(1));
    const uint32_t at = obj_addr(9, 0);
    const RowResult r = call(PUFF_MAIN, at);
    ASSERT_TRUE(r.done());
    // Position, frame and attribute, the list cursor and its frame count, the fire point.
    EXPECT_TRUE(writes_only(r, {{at + 16, at + 31}, {at + 72, at + 77}, {at + 104, at + 107}}));
    const GameObj p = obj(at);
    EXPECT_EQ(p.x(), fix(50) + 0x00018000);
    EXPECT_EQ(p.y(), fix(60) - 0x00004000);
    EXPECT_EQ(p.behaviour(), PUFF_LIST + 12) << "12 bytes before the frames word, not before the offset";
    EXPECT_EQ(p.behaviour_timer(), 1);
    EXPECT_EQ(p.flip(), 0x12);
    EXPECT_EQ(p.handler(), PUFF_MAIN);

    // An entry of 0 frames loaded on the step ends the puff in that frame,
    // as the hold does: the only puff unlinks and leaves the emitter empty.
    hm.poke_rom16(PUFF_LIST + 12, 0);
    put_obj(hm, 5, 3, GameObj{}.handler(EMITTER_MAIN).move_rem_y(int32_t(at)));
    // One frame left on the first entry, so this step loads the entry at +12, whose count is now
    // 0.
    put_obj(hm, 9, 0, GameObj(p).behaviour(PUFF_LIST).behaviour_timer(1).move_rem_x(int32_t(EMIT)).move_rem_y(-1));
    ASSERT_TRUE(call(PUFF_MAIN, at).done());
    EXPECT_EQ(obj(at).behaviour(), PUFF_LIST + 12);
    EXPECT_EQ(obj(at).handler(), OBJ_DYING1);
    EXPECT_EQ(obj(EMIT).move_rem_y(), -1);
}

TEST_F(Trail, EmitterWalkDeclinesOnARunawayList) {
    // A count of 3 keeps this step from releasing a puff, so only the walk of the list is tested.
    put_obj(hm, 5, 3, GameObj{}.handler(EMITTER_MAIN).parent(BODY).timer(0x0100).aux(3)
                          .move_rem_y(int32_t(obj_addr(9, 0))));
    put_obj(hm, 9, 0, GameObj{}.timer(0x0100).move_rem_y(int32_t(obj_addr(9, 0))));  // links to itself
    EXPECT_TRUE(declined_clean(call(EMITTER_MAIN, EMIT)));
}

}  // namespace
