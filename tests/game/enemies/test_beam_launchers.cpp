// The turret pair and the beam launchers with their flashes, beams and the
// parent drawer, each called through its row on fabricated records, frame
// sets and lists.
#include <vector>

#include "game/core/collision.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/ram.h"
#include "game/core/sounds.h"
#include "game/enemies/stage_enemies_1/enemy_common.h"
#include "game/objects/obj_0D901A.h"
#include "game/objects/obj_0DC076.h"
#include "tests/game/enemies/ground_fixture.h"
#include "tests/game/enemies/hit_flash_check.h"
#include "tests/game/enemies/mounted_fixture.h"
#include "tests/game/objects/effect_fixture.h"
#include "tests/support/game_kit.h"
#include "tests/support/game_records.h"
#include "tests/support/rng_kit.h"
#include "tests/support/rom_tables.h"

namespace {

using namespace tq_test;

// Addresses of the object rows and tables under test. The rows are the handlers a test passes to
// call(), and the tables are filled with made-up contents by the fixtures below.
constexpr uint32_t BODY_ROW = 0x0E5372, GUN_START = 0x0E54A0, GUN_MAIN = 0x0E54EE;
constexpr uint32_t GUN_MOVER = 0x0E571E, GUN_OFFSETS = 0x0E5756, BODY_FRAMES = 0x0E5472;
constexpr uint32_t GUN_FRAME_SET = 0x0E5766, FIRING_LISTS = 0x0E5806;
// Fabricated data sits from 0x0E0000 up, below the row and table addresses above, so filling a
// frame or a list here cannot overwrite a table the rows read.
constexpr uint32_t TILE = 0x0E0000, FIRE_POINT = 0x0E0010;
// A second one-tile frame, for what is drawn beside an object in TILE.
constexpr uint32_t OTHER_TILE = 0x0E0030;
// A grid frame of 0 x 0, read as 65536 x 65536 cells: too large to draw.
constexpr uint32_t BROKEN = 0x0E0040;
// Behaviour entries take 12 bytes, so the second entry of this list is at +12 and the hold after
// it at +24.
constexpr uint32_t SHOT_LIST = 0x0E0100;
// Fixed places in the object pool: the turret pair takes slots 0 and 1 of group 5, a launcher
// takes slot 2, and the launcher's parent lives in group 7. Raw offsets such as GUN + 8 or L + 35
// in the tests count from these.
constexpr uint32_t BODY = obj_addr(5, 0), GUN = obj_addr(5, 1), PARENT = obj_addr(7, 0), L = obj_addr(5, 2);

// Shots, flashes and beams go to group 9 first. After pool_all_free the first one spawned is in
// slot 0 and the next in slot 1, which is how the tests find them.
uint32_t slot9(uint32_t n) { return obj_addr(9, n); }
// The gun's frame record for heading n: far from the tables that follow the set.
uint32_t gun_frame(uint32_t n) { return GUN_FRAME_SET + 0x4000 + 10 * n; }
// The upper byte of the stepped generator word for a given seed. The chance test asserts it for
// its chosen seeds before it relies on them.
uint32_t rng_byte(uint16_t seed) { return step_byte(seed) >> 8; }

// Common ground for both fixtures: an empty pool, drawable frames, empty collision lists, one
// player in play and a known random seed. The tests write records into emulated memory through hm,
// run one row for one frame and read the records back.
class Mounted : public GameTest {
protected:
    Mounted() {
        pool_all_free(hm);
        // The rows run on emulated memory, so the tables they reach through ROM have to be put
        // there before the first call.
        rom_work_blocks(hm);
        rom_item_colours(hm);
        put_tile_frame(hm, TILE, 0x0101);
        put_tile_frame(hm, OTHER_TILE, 0x0202);
        put_grid_frame(hm, BROKEN, 0, 0, 0x0303);
        hm.poke_rom16(FIRE_POINT, 2);
        hm.poke_rom16(FIRE_POINT + 2, 4);
        // Both sound numbers are registered because the beam plays one or the other depending on
        // RAM_SND_ALT.
        put_sound_commands(hm, {SOUND_BEAM, SOUND_BEAM + SOUND_ALT_SHIFT});
        // Drawing moves this pointer on, and sprites_drawn() and tiles_drawn() measure from
        // SPRITE_FIRST. A test that wants the count for a single call sets it back first.
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        put_coll_list(hm, COLL_TARGETS, {});
        put_coll_list(hm, COLL_HAZARDS, {});
        // Player 1 stands at (40, 150), below and to the left of the turret at (120, 60). That
        // puts the aim in the quadrant with the third angle base.
        put_player(hm, 0, PlayerRec{}.lives(2).pixel_x(40).pixel_y(150).score(0));
        put_player(hm, 1, PlayerRec{}.lives(-1).score(0));
        // The scoring player is deliberately not the one the records name as hit partner. Points
        // in score(0) came through the hit partner and points in score(1) through this pointer, so
        // a mix-up shows.
        hm.put32(RAM_SCORING_PLAYER, PLAYER_RECS[1]);
        // Four different bases let the stored aim tell which quadrant was picked: with the player
        // placed above, the tests expect 200.
        angle_bases(10, 100, 200, 300);
        hm.put16(RAM_RNG3_SEED, 0x1234);
    }
    // Sets the aim's base heading for each quadrant, in degrees. The third one is what a gun on
    // the test body gets for player 1.
    void angle_bases(uint16_t q0, uint16_t q1, uint16_t q2, uint16_t q3) { put_degree_bases(hm, q0, q1, q2, q3); }
    // One behaviour entry, held after it until the next entry is written.
    void entry(uint32_t at, uint16_t frames, uint32_t data, uint32_t frame = TILE) {
        // The call also writes the hold behind the entry, at +12. A list must therefore be written
        // from front to back: writing an earlier entry last would put a hold over the one after
        // it.
        put_behaviour(hm, at, {{int16_t(frames), 0, frame, data}});
    }
    // An empty entry list leaves just the hold that marks the end. A gun or launcher closes when
    // it gets there, and a flash ends.
    void hold(uint32_t at) { put_behaviour(hm, at, {}); }
    // A 10-byte frame record whose attribute names it.
    void frame_rec(uint32_t at, uint16_t attr, uint32_t fire_point = FIRE_POINT) {
        // Layout: attribute word at +0, drawable frame at +2, fire point at +6. The attribute
        // comes back through flip(), so giving each record its own value shows which one a row
        // loaded.
        hm.poke_rom16(at, attr);
        hm.poke_rom32(at + 2, TILE);
        hm.poke_rom32(at + 6, fire_point);
    }
    // Fills in what a mover record needs for hits: the hit point word and the box. Each box long
    // packs two signed words, so 0xFFF8000A is -8 and 10, and 0xFFF4000C is -12 and 12.
    void mover_hp(uint32_t rec, uint16_t hp) {
        hm.poke_rom16(rec + MOVER_HP, hp);
        hm.poke_rom32(rec + MOVER_BOX_X, 0xFFF8000A);
        hm.poke_rom32(rec + MOVER_BOX_Y, 0xFFF4000C);
    }
    // Returns a copy of the record. Setters chained on it change nothing in emulated memory until
    // put_obj writes the result back, and a copy taken before a call does not show what the call
    // did.
    GameObj obj(uint32_t a) const { return GameObj::at(hm, a); }
    // Reads a raw word, for record fields the tests address by offset, such as +88 of a shot.
    uint16_t word(uint32_t a) const { return hm.ram16(a); }
    uint32_t score(int n) const { return PlayerRec::at(hm, PLAYER_RECS[n]).score(); }
    // Runs one row once on one record, which stands for one frame of that object. The row is
    // passed apart from the record's own handler, so a test must name the one it means. The result
    // says whether the row did the work or declined it.
    RowResult call(uint32_t row, uint32_t o) { return call_obj_row(row, o); }
    // Derived from how far the sprite pointer has moved, so it adds up over calls until the
    // pointer is set back to SPRITE_FIRST.
    uint32_t sprites_drawn() const { return (hm.ram32(RAM_SPRITE_PTR) - SPRITE_FIRST) / SPRITE_ENTRY_SIZE; }
    // The tile words of the sprites drawn, in order.
    std::vector<uint16_t> tiles_drawn() const {
        std::vector<uint16_t> out;
        for (uint32_t a = SPRITE_FIRST; a < hm.ram32(RAM_SPRITE_PTR); a += SPRITE_ENTRY_SIZE) out.push_back(hm.ram16(a));
        return out;
    }
    // Counts the taken records among the 32 slots of a group; !obj_is_free adds 1 for each. Tests
    // use it to prove that something was spawned once, or not at all.
    uint32_t used_in(uint32_t g) const {
        uint32_t n = 0;
        for (uint32_t s = 0; s < 32; s++) n += !obj_is_free(hm, g, s);
        return n;
    }
    // A free record that still holds what its last object left.
    void stale_record(uint32_t group, uint32_t slot) {
        // The record is written first and marked free last, so the slot ends up free whatever
        // writing it does to its mark.
        put_obj(hm, group, slot, GameObj{});
        obj_set_free(hm, group, slot, true);
    }
    void flashes(uint32_t row, uint32_t group, uint32_t slot, const GameObj& o) {
        // The shared check expects a plain callable, so the lambda passes each row it wants run on
        // to this fixture's call().
        expect_hit_flash(hm, [this](uint32_t r, uint32_t a) { return call(r, a); }, row, group, slot, o);
    }
};

// ---- turret pair --------------------------------------------------------------------

class TurretPair : public Mounted {
protected:
    // Gives the gun a mover record that limits nothing and fires at the first chance. Tests that
    // care about one of these values overwrite it.
    TurretPair() {
        // An aim range of 0 to 400 and an arc of 0 to 359 leave all headings allowed, so neither
        // limit interferes with the turning tests.
        hm.poke_rom16(GUN_MOVER + MOVER_AIM_MIN, 0);
        hm.poke_rom16(GUN_MOVER + MOVER_AIM_MAX, 400);
        hm.poke_rom16(GUN_MOVER + MOVER_ARC_LOW, 0);
        hm.poke_rom16(GUN_MOVER + MOVER_ARC_HIGH, 359);
        // The draw is a byte, and the gun fires when it is below the chance. A bias of 0x7000 is
        // above any byte, so a ready gun fires whatever the seed.
        hm.poke_rom16(GUN_MOVER + MOVER_FIRE_BIAS, 0x7000);
        // A reload of 2 is counted down in the frame that sets it, so after the first aiming call
        // the count reads 1.
        hm.poke_rom16(GUN_MOVER + MOVER_FIRE_DELAY, 2);
        // One whole degree per frame in 16.16, the same format as the heading.
        hm.poke_rom32(GUN_MOVER + MOVER_TURN_STEP, 0x00010000);
        mover_hp(GUN_MOVER, 3);
        // Gives each of the 360 headings its own frame record, with the low byte of the heading as
        // attribute: heading 251 reads back as 251, heading 359 as 103. The direction offsets step
        // by 4 and all lead to the one SHOT_LIST, so the list does not depend on the heading.
        for (uint32_t n = 0; n < 360; n++) {
            hm.poke_rom16(ROM_FRAME_SET_OFFS + 2 * n, uint16_t(0x4000 + 10 * n));
            frame_rec(gun_frame(n), uint16_t(n & 0xFF));
            hm.poke_rom16(ROM_ANIM_DIR_OFFS + 2 * n, uint16_t(4 * n));
            hm.poke_rom32(FIRING_LISTS + 4 * n, SHOT_LIST);
        }
        // Gives each of the body's four frames its own gun offset and frame record. Frame 2 seats
        // the gun at (7, -9) and frame 3 at (8, -10); their attributes are 0x42 and 0x43.
        for (uint32_t k = 0; k < 4; k++) {
            hm.poke_rom16(GUN_OFFSETS + 4 * k, uint16_t(5 + k));
            hm.poke_rom16(GUN_OFFSETS + 4 * k + 2, uint16_t(-7 - int(k)));
            hm.poke_rom32(BODY_FRAMES + 4 * k, 0x0E0200 + 16 * k);
            frame_rec(0x0E0200 + 16 * k, uint16_t(0x40 + k));
        }
    }
    // The link goes into the high byte of the timer word, at +6, and is how the two halves talk.
    // As the tests show, 1 is a living pair, 2 means the gun is firing and the body holds its
    // frame, 3 means the gun is gone and the body must end, and 0 means the body is gone and the
    // gun must explode.
    void body(uint8_t link, uint8_t frame = 2) {
        put_obj(hm, 5, 0,
                GameObj{}.handler(BODY_ROW).timer(uint16_t(link << 8)).aux(frame).x(fix(120)).y(fix(60)).hp(fix(4))
                    .frame(TILE).hit_by(2).hit_partner(PLAYER_RECS[0]));
    }
    // A gun in MAIN on the body, at heading h (16.16), on the least hit
    // points that still count as alive.
    void gun(uint8_t sub, uint32_t h, uint8_t count = 0) {
        // In MAIN the long at +8 holds the heading and no longer the parent, so the heading is
        // passed through parent() and the body's address through param(). The sub-state is 0
        // waiting for the screen, 1 ready, 2 firing or 3 cooling. No position is set, as the gun
        // takes it from its body.
        put_obj(hm, 5, 1,
                GameObj{}.handler(GUN_MAIN).timer(uint16_t(sub << 8)).parent(h).param(BODY).aux(count).hp(1)
                    .frame(TILE).fire_point(FIRE_POINT).hit_by(2).hit_partner(PLAYER_RECS[0]));
    }
    // Reads the whole 16.16 long, because the fraction of a degree matters to the turning tests.
    uint32_t heading() const { return hm.ram32(GUN + 8); }
};

// The start row receives its body in the field that then becomes the heading, so it has to move
// the address to param first. The tests expect 251 both as heading (0x00FB0000) and as stored aim.
// The gun begins exactly on the body's place; the frame offset is added by MAIN.
TEST_F(TurretPair, GunStartFacesTwoHundredFiftyOneOnItsBody) {
    body(1);
    put_obj(hm, 5, 1, GameObj{}.handler(GUN_START).parent(BODY).coll_flags(0x06));
    ASSERT_TRUE(call(GUN_START, GUN).done());
    const GameObj g = obj(GUN);
    EXPECT_EQ(g.handler(), GUN_MAIN);
    EXPECT_EQ(heading(), 0x00FB0000u);
    EXPECT_EQ(g.speed(), 251);
    EXPECT_EQ(g.param(), BODY);
    EXPECT_EQ(g.flip(), 251 & 0xFF) << "frame record of heading 251";
    EXPECT_EQ(g.fire_point(), FIRE_POINT);
    EXPECT_TRUE(g.flags() & OBJ_WAIT_ONSCREEN);
    EXPECT_EQ(g.coll_flags(), 0) << "takes damage";
    EXPECT_EQ(g.hp(), fix(3));
    EXPECT_EQ(g.x(), fix(120));
    EXPECT_EQ(g.y(), fix(60));
}

// The gun turns the shorter way round. From 0.5 to 300 it is 299.5 degrees up but 60.5 down, so it
// goes down through 0 to 359.5. From 359.5 to 100 it is 100.5 up, so it goes up through 360 to
// 0.5.
TEST_F(TurretPair, TrackingTurnsOneStepTowardTheAimAndWraps) {
    struct Case {
        uint32_t from;
        uint16_t target;  // the base of player 1's quadrant (down-left)
        uint32_t want;
    };
    const Case cases[] = {
        {0x00008000, 300, 0x01678000},  // 0.5 down past 0: 359.5
        {0x01678000, 100, 0x00008000},  // 359.5 up past 360: 0.5
        {0x000A0000, 12, 0x000B0000},   // one step up
        {0x000A8000, 11, 0x000B8000},   // within a step: the target, fraction kept
        {0x00C80000, 150, 0x00C70000},  // one step down
    };
    for (const Case& k : cases) {
        // Only the third base matters for where the player stands; the others are filled with
        // values that would show as a wrong aim.
        angle_bases(1, 2, k.target, 3);
        body(1);
        gun(1, k.from);
        ASSERT_TRUE(call(GUN_MAIN, GUN).done());
        EXPECT_EQ(obj(GUN).speed(), k.target);
        EXPECT_EQ(heading(), k.want) << std::hex << k.from;
        // The frame is picked after the turn. For 359.5 the record is that of heading 359, whose
        // attribute is 359 & 0xFF = 103.
        EXPECT_EQ(obj(GUN).flip(), (k.want >> 16) & 0xFF) << "frame for the new heading";
    }
}

// The chance is the record's bias plus the aim routine's own rank word: a
// draw one below it fires, one at it does not.
TEST_F(TurretPair, TheAimFiresOnItsOwnRankedChance) {
    // Bias 100 plus 30 from the aim's own table gives a chance of 130, so a draw of 129 fires and
    // 130 does not. The 90 in ROM_FIRE_CHANCE is a decoy: if the row read that table, the chance
    // would be 190 and both draws would fire.
    hm.poke_rom16(GUN_MOVER + MOVER_FIRE_BIAS, 100);
    hm.put8(RAM_RANK_BYTE, 0x17);  // index 2
    hm.poke_rom16(ROM_AIM_FIRE_CHANCE + 4, 30);
    hm.poke_rom16(ROM_FIRE_CHANCE + 4, 90);
    for (const auto& [draw, fires] : {std::pair{uint8_t(129), true}, std::pair{uint8_t(130), false}}) {
        SCOPED_TRACE(int(draw));
        body(1);
        gun(1, 0x00C80000);
        // seed_drawing finds a seed whose next draw is the wanted byte, which puts the test
        // exactly on either side of the limit.
        hm.put16(RAM_RNG3_SEED, seed_drawing(draw));
        ASSERT_TRUE(call(GUN_MAIN, GUN).done());
        EXPECT_EQ(obj(GUN).aux(), fires ? 1 : 0) << "the reload of 2, counted once";
        EXPECT_EQ(obj(GUN).speed(), 200) << "aimed either way";
    }
}

// A cooling gun goes on aiming and turning, and even draws its firing chance, but its own count is
// written last. With 5 left, the draw sets a reload of 2 and the count then stores 4 over it.
TEST_F(TurretPair, ReloadDrawnWhileCoolingIsOverwrittenByTheCount) {
    body(1);
    gun(3, 0x00CA0000, 5);
    const uint16_t seed = hm.ram16(RAM_RNG3_SEED);
    ASSERT_TRUE(call(GUN_MAIN, GUN).done());
    EXPECT_EQ(obj(GUN).aux(), 4) << "the reload of 2 does not stand";
    EXPECT_EQ(obj(GUN).speed(), 200);
    EXPECT_NE(hm.ram16(RAM_RNG3_SEED), seed) << "the chance was drawn";
    EXPECT_EQ(heading(), 0x00C90000u) << "turned toward 200";
    EXPECT_EQ(obj(GUN).flip(), 201) << "the frame for the new heading";

    gun(3, 0x00C80000, 1);
    // 77 is an angle no base would give here, so finding it unchanged proves that the call did not
    // aim.
    hm.put16(GUN + ENEMY_AIM_ANGLE, 77);
    // On the last count, 1 becomes 0 and the gun goes back to ready in the same call, skipping the
    // aim.
    ASSERT_TRUE(call(GUN_MAIN, GUN).done());
    EXPECT_EQ(obj(GUN).timer_byte(), 1) << "cooling over";
    EXPECT_EQ(obj(GUN).aux(), 0);
    EXPECT_EQ(obj(GUN).speed(), 77) << "no aim on the last count";

    // A count at 0 wraps to 255: still cooling, and aiming.
    gun(3, 0x00CA0000, 0);
    ASSERT_TRUE(call(GUN_MAIN, GUN).done());
    EXPECT_EQ(obj(GUN).timer_byte(), 3);
    EXPECT_EQ(obj(GUN).aux(), 255);
    EXPECT_EQ(obj(GUN).speed(), 200);
}

// Follows one firing cycle call by call: the first aims and sets the reload, the second reaches 0
// and loads the list, the third fires, the fourth steps to the silent entry and the fifth meets
// the hold and starts cooling.
TEST_F(TurretPair, GunAimsWaitsFiresItsListAndCools) {
    // The upper word of an entry's data is the shot: 0x002D is 45, found again at +88 of the shot.
    // The 0xFFFF of the next entry is negative and fires nothing.
    entry(SHOT_LIST, 2, 0x002D0000);
    entry(SHOT_LIST + 12, 1, 0xFFFF0000);
    hold(SHOT_LIST + 24);
    body(1);
    gun(1, 0x00C80000);
    ASSERT_TRUE(call(GUN_MAIN, GUN).done());
    EXPECT_EQ(obj(GUN).aux(), 1) << "reload 2, counted once";
    EXPECT_EQ(obj(GUN).timer_byte(), 1);
    ASSERT_TRUE(call(GUN_MAIN, GUN).done());
    EXPECT_EQ(obj(GUN).timer_byte(), 2);
    EXPECT_EQ(obj(GUN).behaviour(), SHOT_LIST);

    // The shot takes slot 0 of group 9 because the pool is empty. Its place is measured from the
    // gun after the call, since the gun is seated on its body during the call.
    ASSERT_TRUE(call(GUN_MAIN, GUN).done());
    const GameObj shot = obj(slot9(0));
    EXPECT_EQ(shot.handler(), SHOT_STATE_LAUNCHED_SCROLLED);
    EXPECT_EQ(shot.x(), obj(GUN).x() + fix(53));
    EXPECT_EQ(shot.y(), obj(GUN).y() + fix(10));
    EXPECT_EQ(word(slot9(0) + 88), 45);
    EXPECT_EQ(word(slot9(0) + 16), 27);
    EXPECT_EQ(shot.param(), 0u);
    EXPECT_EQ(obj(BODY).timer_byte(), 2) << "the body holds its frame while the gun fires";

    ASSERT_TRUE(call(GUN_MAIN, GUN).done());
    EXPECT_EQ(used_in(9), 1u);
    // The silent entry gives the body its link 1 back, so it may change frames again even before
    // the gun's list has ended.
    EXPECT_EQ(obj(BODY).timer_byte(), 1);
    ASSERT_TRUE(call(GUN_MAIN, GUN).done());
    EXPECT_EQ(obj(GUN).timer_byte(), 3);
    // Cooling starts with a count of 10, which sub-state 3 counts down.
    EXPECT_EQ(obj(GUN).aux(), 10);
}

// Covers the fallback when group 9 is full: the shot goes to group 10, and with that full too the
// gun gives up its list and starts cooling at once, giving the body its link 1 back so that it
// does not stay held.
TEST_F(TurretPair, AShotFindsRoomInGroupTenOrTheGunCloses) {
    for (const bool room : {true, false}) {
        SCOPED_TRACE(room);
        // Both passes share one memory, so the groups filled by the first have to be emptied
        // again.
        pool_all_free(hm);
        fill_group(hm, 9);
        if (room) {
            stale_record(10, 0);
        } else {
            fill_group(hm, 10);
        }
        body(room ? 1 : 2);  // without room the gun lets go of a body held by its last shot
        gun(2, 0x00C80000);
        // Puts the gun in the middle of an entry by hand: the entry's data in fire_point, with 2
        // frames left. The very next call then tries to fire 0x002D, with no need to write a list
        // or run the calls that lead up to it.
        put_obj(hm, 5, 1, obj(GUN).fire_point(0x002D0000).behaviour(SHOT_LIST).behaviour_timer(2).aux(0));
        ASSERT_TRUE(call(GUN_MAIN, GUN).done());
        if (room) {
            const uint32_t shot = obj_addr(10, 0);
            EXPECT_EQ(obj(shot).handler(), SHOT_STATE_LAUNCHED_SCROLLED);
            EXPECT_EQ(obj(shot).x(), obj(GUN).x() + fix(53));
            EXPECT_EQ(obj(shot).y(), obj(GUN).y() + fix(10));
            EXPECT_EQ(obj(shot).param(), 0u);
            EXPECT_EQ(word(shot + 88), 45);
            EXPECT_EQ(word(shot + 16), 27);
            EXPECT_EQ(obj(BODY).timer_byte(), 2);
            EXPECT_EQ(obj(GUN).timer_byte(), 2);
        } else {
            EXPECT_EQ(obj(GUN).timer_byte(), 3) << "closes as at the end of its list";
            EXPECT_EQ(obj(GUN).aux(), 10);
            EXPECT_EQ(obj(GUN).flip(), 200) << "the frame for its heading";
            EXPECT_EQ(obj(BODY).timer_byte(), 1);
        }
    }
}

// Body frame 3 seats the gun 8 right of and 10 above the body, so from (120, 60) it comes to (128,
// 50). The gun's row draws both halves, and the two tile words show the order.
TEST_F(TurretPair, GunSitsAtTheBodysFrameOffsetAndDrawsBoth) {
    body(1, 3);
    put_obj(hm, 5, 0, obj(BODY).frame(OTHER_TILE));
    gun(0, 0x00C80000);
    // Starts the gun as one that has not yet been on screen: waiting, and not yet checked for
    // leaving. Arming must swap these two flags, otherwise it would be removed before it comes
    // into view.
    const uint8_t flags = uint8_t((obj(GUN).flags() | OBJ_WAIT_ONSCREEN) & ~OBJ_OFFSCREEN_CHECK);
    put_obj(hm, 5, 1, obj(GUN).flags(flags));
    ASSERT_TRUE(call(GUN_MAIN, GUN).done());
    EXPECT_EQ(obj(GUN).x(), fix(120 + 8));
    EXPECT_EQ(obj(GUN).y(), fix(60 - 10));
    EXPECT_EQ(obj(GUN).timer_byte(), 1) << "armed on screen";
    EXPECT_EQ(coll_list(hm, COLL_TARGETS), std::vector<uint32_t>{GUN});
    EXPECT_EQ(coll_list(hm, COLL_HAZARDS), std::vector<uint32_t>{GUN});
    // From now on it can leave; its other flag bits stay.
    EXPECT_EQ(obj(GUN).flags() & ~OBJ_OFFSCREEN,
              (flags & ~(OBJ_WAIT_ONSCREEN | OBJ_OFFSCREEN)) | OBJ_STEP_DONE | OBJ_OFFSCREEN_CHECK);
    EXPECT_EQ(tiles_drawn(), (std::vector<uint16_t>{0x0101, 0x0202})) << "the gun, then the body under it";

    // Right of the arming span it keeps waiting.
    hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
    body(1, 3);
    // The frame offset adds 8, so the body is put at 392 to bring the gun to exactly 400, outside
    // the arming span.
    put_obj(hm, 5, 0, obj(BODY).x(fix(400 - 8)));
    gun(0, 0x00C80000);
    put_obj(hm, 5, 1, obj(GUN).flags(flags));
    ASSERT_TRUE(call(GUN_MAIN, GUN).done());
    EXPECT_EQ(obj(GUN).pixel_x(), 400);
    EXPECT_EQ(obj(GUN).timer_byte(), 0);
    EXPECT_EQ(obj(GUN).flags() & (OBJ_WAIT_ONSCREEN | OBJ_OFFSCREEN_CHECK), OBJ_WAIT_ONSCREEN);
}

// The scenes run one after the other on the same players, so the score adds up: 300 for the gun,
// 600 after the body, then still 600 through the scenes that pay nothing. Moving a scene changes
// the totals expected after it.
TEST_F(TurretPair, ThePairEndsTogether) {
    // The gun destroyed: it explodes and the body vanishes next frame.
    body(1);
    gun(1, 0x00C80000);
    hm.put32(GUN + OBJ_HP, 0);
    ASSERT_TRUE(call(GUN_MAIN, GUN).done());
    // Link 3 is the gun's message to its body. The body acts on it in its own next call, where it
    // ends without an explosion and without points.
    EXPECT_EQ(obj(BODY).timer_byte(), 3);
    EXPECT_EQ(obj(GUN).handler(), OBJ_DYING1);
    EXPECT_EQ(score(0), 300u);
    const GameObj blast = obj(obj_addr(3, 0));
    EXPECT_EQ(blast.handler(), EXPL_STATE_SMALL_BURST_SCROLLED);
    EXPECT_EQ(blast.x(), obj(GUN).x() + fix(46));
    EXPECT_EQ(blast.y(), obj(GUN).y() + fix(10));
    EXPECT_EQ(blast.heading() >> 16, 0);
    EXPECT_EQ(blast.move_speed() >> 16, 0);
    ASSERT_TRUE(call(BODY_ROW, BODY).done());
    EXPECT_EQ(obj(BODY).handler(), OBJ_DYING1);
    EXPECT_EQ(used_in(3), 1u) << "no explosion of the body";
    EXPECT_EQ(score(0), 300u);

    // The body destroyed: the gun explodes on its next frame.
    pool_all_free(hm);
    body(1);
    gun(1, 0x00C80000);
    hm.put32(BODY + OBJ_HP, 0);
    ASSERT_TRUE(call(BODY_ROW, BODY).done());
    // Link 0 is the message the other way: the body pays and ends itself, and the gun finds the 0
    // on its next call and explodes for the pair.
    EXPECT_EQ(obj(BODY).timer_byte(), 0);
    EXPECT_EQ(score(0), 600u);
    ASSERT_TRUE(call(GUN_MAIN, GUN).done());
    EXPECT_EQ(obj(GUN).handler(), OBJ_DYING1);
    EXPECT_EQ(obj(obj_addr(3, 0)).handler(), EXPL_STATE_SMALL_BURST_SCROLLED);

    // Cleared: the body ends without points, the gun explodes after it.
    pool_all_free(hm);
    // The flag lives in shared memory, so it must be cleared at the end of this scene or the ones
    // below would be cleared as well.
    hm.put8(RAM_GAME_FLAGS, GAME_FLAG_CLEAR_ALL);
    body(1);
    gun(1, 0x00C80000);
    ASSERT_TRUE(call(BODY_ROW, BODY).done());
    EXPECT_EQ(obj(BODY).handler(), OBJ_DYING1);
    EXPECT_EQ(obj(BODY).timer_byte(), 0);
    EXPECT_EQ(score(0), 600u);
    EXPECT_EQ(used_in(3), 0u);
    ASSERT_TRUE(call(GUN_MAIN, GUN).done());
    EXPECT_EQ(obj(GUN).handler(), OBJ_DYING1);
    EXPECT_EQ(obj(obj_addr(3, 0)).handler(), EXPL_STATE_SMALL_BURST_SCROLLED);
    hm.put8(RAM_GAME_FLAGS, 0);

    // The gun leaving the screen ends the pair without an explosion.
    pool_all_free(hm);
    body(1);
    // The gun takes its place from the body, so it is the body that has to be put at 600 to get
    // the gun off screen.
    put_obj(hm, 5, 0, obj(BODY).x(fix(600)));
    gun(1, 0x00C80000);
    // Only a gun already armed is checked for leaving, which is why the flag is set here by hand.
    put_obj(hm, 5, 1, obj(GUN).flags(OBJ_OFFSCREEN_CHECK));
    ASSERT_TRUE(call(GUN_MAIN, GUN).done());
    EXPECT_EQ(obj(GUN).handler(), OBJ_DYING1);
    EXPECT_EQ(obj(BODY).timer_byte(), 3);
    EXPECT_EQ(used_in(3), 0u);
    EXPECT_EQ(score(0), 600u);

    // With group 3 full the gun's explosion goes to group 4.
    pool_all_free(hm);
    fill_group(hm, 3);
    stale_record(4, 0);
    body(1);
    gun(1, 0x00C80000);
    // The explosion is expected at the gun's own (90, 70) plus (46, 10). That shows a gun whose
    // body is gone explodes where it last was and is not seated on the body again.
    put_obj(hm, 5, 1, obj(GUN).x(fix(90)).y(fix(70)));
    hm.put8(BODY + 6, 0);
    ASSERT_TRUE(call(GUN_MAIN, GUN).done());
    const GameObj blast4 = obj(obj_addr(4, 0));
    EXPECT_EQ(blast4.handler(), EXPL_STATE_SMALL_BURST_SCROLLED);
    EXPECT_EQ(blast4.x(), fix(90 + 46));
    EXPECT_EQ(blast4.y(), fix(70 + 10));
    EXPECT_EQ(word(obj_addr(4, 0) + 88), 0);
    EXPECT_EQ(word(obj_addr(4, 0) + 96), 0);

    // Hit points are a signed long: below 0 ends either of the pair as 0 does, and a
    // fraction of a point with the integer word 0 keeps them. The checks come in their
    // order: the body ends quietly on the gun's word before it looks at its hit points, and
    // pays for them before it looks at the clear flag or the vortex; the gun pays and
    // explodes before it looks where it is.
    const struct {
        // Each entry is one call on one half of a fresh pair. An hp of 1 is the raw long, 1/65536
        // of a point, and must count as alive; the entry with link 3 must pay nothing although its
        // hit points are 0.
        uint32_t row, who;
        int32_t hp;
        uint8_t link_before;
        bool clear_all, gun_off_screen;
        uint8_t link;  // the body's +6 after the call
        bool ends;
        uint32_t points, blasts;
        // Has a default, so only the last entry needs to name it.
        bool vortex = false;
    } hps[] = {
        {GUN_MAIN, GUN, -fix(1), 1, false, false, 3, true, 300, 1},
        {BODY_ROW, BODY, -fix(1), 1, false, false, 0, true, 300, 0},
        {BODY_ROW, BODY, 1, 1, false, false, 1, false, 0, 0},
        {BODY_ROW, BODY, 0, 3, false, false, 3, true, 0, 0},
        {BODY_ROW, BODY, 0, 1, true, false, 0, true, 300, 0},
        {GUN_MAIN, GUN, 0, 1, false, true, 3, true, 300, 1},
        {BODY_ROW, BODY, 0, 1, false, false, 0, true, 300, 0, true},
    };
    for (const auto& k : hps) {
        SCOPED_TRACE(testing::Message() << hex(k.row) << " hp " << hex(uint32_t(k.hp)) << " link " << int(k.link_before)
                                        << (k.clear_all ? " clear" : "") << (k.gun_off_screen ? " off screen" : ""));
        pool_all_free(hm);
        // Fresh records put both scores back to 0, so the points expected in each entry stand for
        // that call alone.
        put_player(hm, 0, PlayerRec{}.lives(2).pixel_x(40).pixel_y(150).score(0));
        put_player(hm, 1, PlayerRec{}.lives(-1).score(0));
        hm.put8(RAM_GAME_FLAGS, k.clear_all ? GAME_FLAG_CLEAR_ALL : 0);
        hm.put8(RAM_BOMB_STATE, k.vortex ? BOMB_VORTEX : 0);
        body(k.link_before);
        // The body is moved after body() has built it, and the gun's flags are changed after
        // gun(); each of those helpers writes its whole record and would undo an earlier change.
        if (k.gun_off_screen) put_obj(hm, 5, 0, obj(BODY).x(fix(600)));
        gun(1, 0x00C80000);
        if (k.gun_off_screen) put_obj(hm, 5, 1, obj(GUN).flags(OBJ_OFFSCREEN_CHECK));
        // Written last for the same reason: body() and gun() set hit points of their own.
        hm.put32(k.who + OBJ_HP, uint32_t(k.hp));
        ASSERT_TRUE(call(k.row, k.who).done());
        EXPECT_EQ(obj(BODY).timer_byte(), k.link);
        EXPECT_EQ(obj(k.who).handler() == OBJ_DYING1, k.ends);
        EXPECT_EQ(score(0), k.points);
        EXPECT_EQ(score(1), 0u) << "nothing through the scoring player";
        EXPECT_EQ(used_in(3) + used_in(4), k.blasts);
    }
    hm.put8(RAM_GAME_FLAGS, 0);
    hm.put8(RAM_BOMB_STATE, 0);
}

TEST_F(TurretPair, BodyAndGunFlashWhileHit) {
    body(1);
    flashes(BODY_ROW, 5, 0, obj(BODY).base_colour(0x2C));
    // Cooling is chosen because a gun in this state fires nothing, so no shot gets mixed up with
    // the flash being checked.
    gun(3, 0x00CA0000, 5);
    flashes(GUN_MAIN, 5, 1, obj(GUN).base_colour(0x2D));
}

// The frame is the clock divided by 32, modulo 4: clock 32 gives frame 1, 96 gives 3 and 128 wraps
// to 0. With link 2 the clock stands at 31 and the frame stays 2, which keeps the gun's seat still
// while it fires.
TEST_F(TurretPair, BodyCyclesFourFramesAndNeverDraws) {
    struct Case {
        uint8_t link, clock, want_clock, want_frame;
    };
    const Case cases[] = {{1, 31, 32, 1}, {1, 127, 128, 0}, {1, 95, 96, 3}, {2, 31, 31, 2}};
    // The scroll carries it on both axes.
    hm.put32(RAM_SCROLL_VEL, 0x00018000);
    hm.put32(RAM_SCROLL_VEL_Y, 0x00030000);
    for (const Case& k : cases) {
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        put_coll_list(hm, COLL_TARGETS, {});
        put_coll_list(hm, COLL_HAZARDS, {});
        body(k.link, 2);
        // The clock is the byte at +33, the one counter() reads. It is set one short of a change,
        // so a single call shows the step.
        hm.put8(BODY + 33, k.clock);
        ASSERT_TRUE(call(BODY_ROW, BODY).done());
        EXPECT_EQ(coll_list(hm, COLL_TARGETS), std::vector<uint32_t>{BODY}) << "it can be shot";
        EXPECT_EQ(coll_list(hm, COLL_HAZARDS), std::vector<uint32_t>{BODY});
        // Scroll velocity is 16.16 and is taken off the position: 1.5 pixels in x and 3 in y.
        EXPECT_EQ(obj(BODY).x(), fix(120) - 0x00018000);
        EXPECT_EQ(obj(BODY).y(), fix(60) - 0x00030000);
        EXPECT_EQ(obj(BODY).counter(), k.want_clock);
        EXPECT_EQ(obj(BODY).aux(), k.want_frame);
        // A held body loads no new frame record and still has the plain frame it was built with,
        // so its attribute is checked only when the clock runs.
        if (k.link != 2) { EXPECT_EQ(obj(BODY).flip(), 0x40 + k.want_frame); }
        // The body leaves its drawing to the gun's row; a sprite here would mean it is drawn
        // twice.
        EXPECT_EQ(sprites_drawn(), 0u);
    }
}

// Caught, the body scores for the scoring player, ends the pair and is
// pulled in on its caught frame, moved to the frame's corner.
TEST_F(TurretPair, TheVortexCatchesTheBodyUpToItsLastColumn) {
    hm.put8(RAM_BOMB_STATE, BOMB_VORTEX);
    hm.put16(RAM_VORTEX_RADIUS, 0x7000);  // already inside: the pull ends at once
    // 284 is the last column where the body is caught and 285 the first where it is left alone, so
    // the pair pins down the comparison.
    for (const int16_t x : {int16_t(284), int16_t(285)}) {
        put_player(hm, 1, PlayerRec{}.lives(-1).score(0));
        body(1);
        hm.put32(BODY + 20, uint32_t(fix(x)));
        // The colour at +29 and the one at +79 are made different, so the check below can tell
        // that a caught body is given back the colour from +79.
        hm.put8(BODY + 29, 0x15);
        hm.put8(BODY + 79, 0x2A);
        ASSERT_TRUE(call(BODY_ROW, BODY).done()) << x;
        const bool caught = x == 284;
        const GameObj b = obj(BODY);
        // A catch pays the scoring player, here player 2, and not the hit partner the record
        // names.
        EXPECT_EQ(score(1), caught ? 300u : 0u) << x;
        EXPECT_EQ(b.timer_byte(), caught ? 0 : 1) << x;
        EXPECT_EQ(b.handler(), caught ? COLL_STATE_VORTEX_END : BODY_ROW) << x;
        if (!caught) continue;
        EXPECT_EQ(b.colour(), 0x2A);
        EXPECT_EQ(b.frame(), 0x05DA8Cu);
        // The caught frame starts 5 left of and 3 above the body's place, so the position is
        // shifted when that frame is put in.
        EXPECT_EQ(b.x(), fix(x - 5));
        EXPECT_EQ(b.y(), fix(60 - 3));
    }
}

// The gun's sub-states run from 0 to 3. A 4 must be declined with the record as it was, since the
// fallback has to start from unchanged memory.
TEST_F(TurretPair, GunSubStateAboveCoolingDeclinesUntouched) {
    body(1);
    gun(4, 0x00C80000);
    EXPECT_TRUE(declined_clean(call(GUN_MAIN, GUN)));
}

// A frame too large to draw, the gun's own or its body's, leaves the frame to the interpreter.
TEST_F(TurretPair, AFrameItCannotDrawDeclines) {
    for (const uint32_t broken : {GUN, BODY}) {
        SCOPED_TRACE(hex(broken));
        body(1);
        gun(0, 0x00CA0000);  // waiting: it keeps the frame it has
        put_obj(hm, 5, broken == GUN ? 1 : 0, obj(broken).frame(BROKEN));
        EXPECT_TRUE(declined_clean(call(GUN_MAIN, GUN)));
    }
}

// ---- beam launchers -------------------------------------------------------------------

struct LauncherRow {
    // start is the row that sets a launcher up and main the one run on each frame after that.
    // vertical tells which axis the beam runs along, and so on which axis a player has to be
    // level.
    uint32_t start, main;
    bool vertical;
    // hp_word is the address of the hit point word inside the mover record, so the record itself
    // begins MOVER_HP bytes earlier. closed holds one frame record for each side.
    uint32_t hp_word, closed[2];
    // Offsets from the parent. The start row and the main row have their own, and they are not the
    // same for all launchers: the second starts at y -66 but is moved to +66 by its first main
    // call.
    int16_t start_dx, start_dy, main_dx, main_dy;
    // A launcher counts as level with a player when |own - player - level_bias| is at most 10 on
    // its level axis.
    int16_t level_bias;
    // lists is indexed by the side before opening: from side 0 the launcher takes lists[0] and
    // turns to side 1. In the third launcher the first list has the higher address, so the order
    // cannot be taken from the addresses.
    uint32_t lists[2], flash, beam;
    // limit is the lowest x at which a destroyed launcher still explodes. The blast offsets are
    // added to the launcher's own place.
    int16_t limit, blast_dx, blast_dy;
};
// The first two fire sideways and the last two vertically. Tests take a launcher's index from its
// place here to work out its hit points and frame attributes, so the order must match the loop in
// the fixture's constructor.
const LauncherRow LAUNCHERS[4] = {
    {0x0E6166, 0x0E61AA, false, 0x0E63E2, {0x0E63EE, 0x0E63F8}, 10, -25, 10, -25, 4, {0x0E6402, 0x0E646E},
     0x0E64DA, 0x0E66B2, -80, 32, 16},
    {0x0E68C2, 0x0E6906, false, 0x0E6B3E, {0x0E6B4A, 0x0E6B54}, 14, -66, 14, 66, -5, {0x0E6B5E, 0x0E6BCA},
     0x0E6C36, 0x0E6E0E, -70, 32, 16},
    {0x0E735A, 0x0E739E, true, 0x0E75D6, {0x0E75E2, 0x0E75EC}, -25, 10, -25, 10, 12, {0x0E7662, 0x0E75F6},
     0x0E76CE, 0x0E78A6, -80, 16, 32},
    {0x0E7A7A, 0x0E7ABE, true, 0x0E7CF6, {0x0E7D02, 0x0E7D0C}, -66, 14, 66, 14, 3, {0x0E7D16, 0x0E7D82},
     0x0E7DEE, 0x0E7FC6, -25, 16, 32},
};

class Launchers : public Mounted {
protected:
    // Gives launcher i hit points of 2 + i and closed frames with attributes 0x10 * i and 0x10 * i
    // + 1. A row that reads another launcher's record or the wrong side shows up as a wrong
    // number.
    Launchers() {
        for (uint32_t i = 0; i < 4; i++) {
            const LauncherRow& l = LAUNCHERS[i];
            mover_hp(l.hp_word - MOVER_HP, uint16_t(2 + i));
            frame_rec(l.closed[0], uint16_t(0x10 * i), 0xFFFF0000);
            frame_rec(l.closed[1], uint16_t(0x10 * i + 1), 0xFFFF0000);
            for (const uint32_t list : l.lists) {
                // The negative upper word spawns nothing, so a launcher that opens in a test
                // brings out no flash or beam unless the test writes its own list.
                entry(list, 5, 0xFFFF0000);
                hold(list + 12);
            }
        }
        // The byte at +6 of the parent is 1 while it lives, and tests set it to 0 to end it. Its
        // tile differs from the launcher's, so tiles_drawn() can tell the two apart.
        put_obj(hm, 7, 0, GameObj{}.handler(0x0E0F00).timer(0x0100).x(fix(150)).y(fix(100)).frame(OTHER_TILE));
        // With both players out of play nobody can be level, so a ready launcher opens by chance
        // alone until a test puts a player in.
        put_player(hm, 0, PlayerRec{}.lives(-1).score(0));
    }
    // A launcher on its last hit point fraction: the least that still counts as alive.
    void launcher(const LauncherRow& l, uint8_t sub, uint8_t side = 0) {
        // Sub-states: 0 destroyed, 1 ready, 2 firing, 3 closing. The side is kept in the field
        // player_index() reads, and the byte at +35, read by aux(), counts the closing time.
        put_obj(hm, 5, 2,
                GameObj{}.handler(l.main).timer(uint16_t(sub << 8)).parent(PARENT).player_index(side).hp(1)
                    .frame(TILE).x(fix(150)).y(fix(100)).hit_by(2).hit_partner(PLAYER_RECS[0]));
    }
};

// Each launcher must find its own record: the second has 3 hit points and closed attribute 0x10.
// It starts at y 100 - 66 = 34, before the main row's offset has moved it.
TEST_F(Launchers, StartTakesItsRecordClosedFrameAndOffset) {
    for (const LauncherRow& l : LAUNCHERS) {
        put_obj(hm, 5, 2, GameObj{}.handler(l.start).parent(PARENT).coll_flags(0x02));
        ASSERT_TRUE(call(l.start, L).done());
        const GameObj g = obj(L);
        EXPECT_EQ(g.handler(), l.main);
        EXPECT_EQ(g.timer_byte(), 1);
        EXPECT_EQ(g.hp(), fix(2 + int(&l - LAUNCHERS))) << std::hex << l.start;
        EXPECT_EQ(g.flip(), 0x10 * (&l - LAUNCHERS)) << "the closed frame of side 0";
        EXPECT_EQ(g.coll_flags() & 0x02, 0);
        EXPECT_EQ(g.x(), fix(150 + l.start_dx)) << std::hex << l.start;
        EXPECT_EQ(g.y(), fix(100 + l.start_dy)) << std::hex << l.start;
    }
}

TEST_F(Launchers, OpensForALevelPlayerAlternatingSides) {
    for (const LauncherRow& l : LAUNCHERS) {
        // The main row seats the launcher on its parent before it looks at the players, so the
        // level test has to be worked out from this place and not from the (150, 100) in the
        // record.
        const int16_t own_x = int16_t(150 + l.main_dx), own_y = int16_t(100 + l.main_dy);
        for (const int16_t off : {int16_t(10), int16_t(11), int16_t(-10), int16_t(-11)}) {
            // The player's coordinate that makes |own - player - bias| = |off|.
            const int16_t p = int16_t((l.vertical ? own_x : own_y) - l.level_bias - off);
            // The other coordinate is irrelevant for being level. For the first launcher, own y is
            // 75 and the bias 4, so off = 10 puts the player at 61 and opens it, and off = 11 puts
            // him at 60 and does not.
            put_player(hm, 0, l.vertical ? PlayerRec{}.lives(2).pixel_x(p).pixel_y(20).score(0)
                                         : PlayerRec{}.lives(2).pixel_x(300).pixel_y(p).score(0));
            hm.put16(RAM_RNG3_SEED, 0x1234);  // draws 0x5B: no opening by chance at rank 0
            launcher(l, 1, 0);
            ASSERT_TRUE(call(l.main, L).done());
            const bool level = off == 10 || off == -10;
            EXPECT_EQ(obj(L).x(), fix(own_x));
            EXPECT_EQ(obj(L).y(), fix(own_y));
            EXPECT_EQ(obj(L).timer_byte(), level ? 2 : 1) << std::hex << l.main << std::dec << " " << off;
            if (!level) continue;
            // Opening flips the side and takes the list of the old one, so two openings in a row
            // use both lists.
            EXPECT_EQ(obj(L).player_index(), 1);
            EXPECT_EQ(obj(L).behaviour(), l.lists[0]);
            launcher(l, 1, 1);
            ASSERT_TRUE(call(l.main, L).done());
            EXPECT_EQ(obj(L).player_index(), 0);
            EXPECT_EQ(obj(L).behaviour(), l.lists[1]);
        }
    }
    // Player 2 level opens it while player 1 is in play but not level; a level player
    // out of play does not.
    for (const LauncherRow& l : LAUNCHERS) {
        const int16_t own = l.vertical ? int16_t(150 + l.main_dx) : int16_t(100 + l.main_dy);
        // Builds a player who is off pixels from level, with the given lives, on whichever axis
        // this launcher looks at.
        auto at = [&](int16_t off, int16_t lives) {
            const int16_t p = int16_t(own - l.level_bias - off);
            return l.vertical ? PlayerRec{}.lives(lives).pixel_x(p).pixel_y(20).score(0)
                              : PlayerRec{}.lives(lives).pixel_x(300).pixel_y(p).score(0);
        };
        const struct {
            int16_t off1, lives1, off2, lives2;
            bool opens;
        } cases[] = {{40, 2, 10, 2, true}, {10, -1, 40, 2, false}, {40, 2, -10, -1, false},
                     {40, 2, 10, 0, true}};  // on its last life a player is still in play
        for (const auto& k : cases) {
            put_player(hm, 0, at(k.off1, k.lives1));
            put_player(hm, 1, at(k.off2, k.lives2));
            hm.put16(RAM_RNG3_SEED, 0x1234);
            launcher(l, 1, 0);
            ASSERT_TRUE(call(l.main, L).done());
            EXPECT_EQ(obj(L).timer_byte(), k.opens ? 2 : 1)
                << std::hex << l.main << std::dec << " " << k.off1 << "/" << k.lives1 << " " << k.off2 << "/" << k.lives2;
        }
    }
    put_player(hm, 1, PlayerRec{}.lives(-1).score(0));
}

// The chance grows with rank: a launcher opens when rank / 8, rounded down, is at least the drawn
// byte. Rank 31 gives 3 and misses a draw of 4, rank 32 gives 4 and opens, and rank 255 gives 31,
// so at best 32 draws in 256 open it.
TEST_F(Launchers, OpensByChanceMoreOftenAtHigherRank) {
    struct Case {
        uint32_t launcher;
        uint8_t rank;
        uint16_t seed;
        int16_t parent_x, parent_y;
        bool want_open;
    };
    // The cases depend on what these seeds draw. Should the generator change, this fails first and
    // points to the seeds, not to the launcher.
    ASSERT_EQ(rng_byte(0), 0u);
    ASSERT_EQ(rng_byte(205), 4u);
    ASSERT_EQ(rng_byte(0x1A67), 0x84u);
    const Case cases[] = {
        {0, 0, 0, 150, 100, true},     // 0 >= 0: one chance in 256 at rank 0
        {0, 31, 205, 150, 100, false}, // 3 < 4
        {0, 32, 205, 150, 100, true},  // 4 >= 4
        {0, 255, 0x1A67, 150, 100, false},  // 31 < 132: the whole byte, bit 7 too
        // The ready windows, by the launcher's own place (parent + 10 on its
        // axis): x 40..319 sideways, y -32..199 vertically.
        {0, 255, 0, 29, 100, false},
        {0, 255, 0, 30, 100, true},
        {0, 255, 0, 309, 100, true},
        {0, 255, 0, 310, 100, false},
        {2, 255, 0, 150, -43, false},
        {2, 255, 0, 150, -42, true},
        {2, 255, 0, 150, 189, true},
        {2, 255, 0, 150, 190, false},
    };
    for (const Case& k : cases) {
        const LauncherRow& l = LAUNCHERS[k.launcher];
        SCOPED_TRACE(testing::Message() << k.launcher << ": rank " << int(k.rank) << " seed " << k.seed << " at "
                                        << k.parent_x << "," << k.parent_y);
        hm.put8(RAM_RANK_BYTE, k.rank);
        hm.put16(RAM_RNG3_SEED, k.seed);
        // The parent is moved and not the launcher, because the main row takes the launcher's
        // place from the parent on each call.
        hm.put32(PARENT + 20, uint32_t(fix(k.parent_x)));
        hm.put32(PARENT + 24, uint32_t(fix(k.parent_y)));
        launcher(l, 1);
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        ASSERT_TRUE(call(l.main, L).done());
        EXPECT_EQ(obj(L).timer_byte(), k.want_open ? 2 : 1);
        // Drawn whether it opened or not, so the check holds inside and outside the ready window.
        EXPECT_EQ(tiles_drawn(), (std::vector<uint16_t>{0x0101, 0x0202})) << "the launcher, then its parent";
    }
}

// The upper word of an entry chooses what is spawned: 0 the flash, a positive value the beam, a
// negative one nothing. The list steps first and spawns from the entry it arrives at, so the first
// call lands on the negative entry.
TEST_F(Launchers, FiringListSpawnsFlashAndBeamThenCloses) {
    for (const LauncherRow& l : LAUNCHERS) {
      for (const bool group9_full : {false, true}) {
        SCOPED_TRACE(testing::Message() << std::hex << l.main << (group9_full ? " group 9 full" : ""));
        pool_all_free(hm);
        if (group9_full) fill_group(hm, 9);
        // With group 9 full the effects go to group 10, in the same order of slots.
        const auto effect = [&](uint32_t n) { return group9_full ? obj_addr(10, n) : slot9(n); };
        put_obj(hm, 7, 0, GameObj{}.handler(0x0E0F00).timer(0x0100).x(fix(150)).y(fix(100)).frame(TILE));
        const uint32_t list = 0x0E0400;
        entry(list, 1, 0x00050000);
        entry(list + 12, 1, 0x80000000);  // a negative word spawns nothing
        entry(list + 24, 1, 0x00000000);
        entry(list + 36, 1, 0x00050000);
        hold(list + 48);
        launcher(l, 2, 1);
        // Pointer and timer are set by hand at +72 and +76. One frame is left of the first entry,
        // so its own 5 is passed over and spawns nothing.
        hm.put32(L + 72, list);
        hm.put16(L + 76, 1);
        ASSERT_TRUE(call(l.main, L).done());
        EXPECT_EQ(used_in(group9_full ? 10 : 9), 0u);
        EXPECT_EQ(obj(L).timer_byte(), 2);
        ASSERT_TRUE(call(l.main, L).done());
        EXPECT_EQ(obj(effect(0)).handler(), l.flash);
        // The effects get the launcher as parent, which is how they later follow it and notice its
        // end.
        EXPECT_EQ(obj(effect(0)).parent(), L);
        ASSERT_TRUE(call(l.main, L).done());
        EXPECT_EQ(obj(effect(1)).handler(), l.beam);
        ASSERT_TRUE(call(l.main, L).done());
        EXPECT_EQ(obj(L).timer_byte(), 3);
        EXPECT_EQ(obj(L).aux(), 30);
        EXPECT_EQ(obj(L).flip(), 0x10 * (&l - LAUNCHERS) + 1) << "closed frame of side 1";
        EXPECT_EQ(used_in(group9_full ? 10 : 9), 2u);
        // Shortens the closing time from 30 to 2, so the next call leaves 1 and the one after that
        // makes the launcher ready.
        hm.put8(L + 35, 2);
        ASSERT_TRUE(call(l.main, L).done());
        EXPECT_EQ(obj(L).timer_byte(), 3) << "still closing";
        EXPECT_EQ(obj(L).aux(), 1);
        ASSERT_TRUE(call(l.main, L).done());
        EXPECT_EQ(obj(L).timer_byte(), 1) << "ready again";
        // Six main calls so far with no reset of the lists in between, one registration for each.
        EXPECT_EQ(coll_list(hm, COLL_HAZARDS).size(), 6u) << "registered every frame";
        EXPECT_EQ(coll_list(hm, COLL_TARGETS).size(), 6u);
        hm.put8(L + 6, 3);
        hm.put8(L + 35, 0);
        ASSERT_TRUE(call(l.main, L).done());
        EXPECT_EQ(obj(L).timer_byte(), 3) << "a count at 0 wraps and keeps it closing";
        EXPECT_EQ(obj(L).aux(), 255);
        hm.put8(L + 6, 1);
        put_coll_list(hm, COLL_HAZARDS, {});
        put_coll_list(hm, COLL_TARGETS, {});
      }
    }
}

// Two passes for each launcher: exactly at its limit, where it explodes, and one pixel to the
// left, where it does not. The points are paid in both, and the destroyed launcher stays on only
// to draw its parent.
TEST_F(Launchers, DestroyedExplodesInsideItsLimitThenOnlyDrawsItsParent) {
    for (const LauncherRow& l : LAUNCHERS) {
        for (const int16_t dx : {int16_t(0), int16_t(-1)}) {
            pool_all_free(hm);
            // At the limit group 3 is full: the explosion goes to group 4.
            const uint32_t blast_group = dx == 0 ? 4 : 3;
            if (dx == 0) {
                fill_group(hm, 3);
                stale_record(4, 0);
            }
            put_obj(hm, 7, 0, GameObj{}.handler(0x0E0F00).timer(0x0100).x(fix(150)).y(fix(100)).frame(TILE));
            put_player(hm, 0, PlayerRec{}.lives(2).score(0));
            hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
            launcher(l, 1);
            hm.put32(L + 36, dx == 0 ? 0 : uint32_t(-fix(1)));  // at 0, and below it
            // The place is written straight into the record. The explosion is expected relative to
            // it, so a launcher destroyed in this call is not seated on its parent first.
            hm.put32(L + 20, uint32_t(fix(l.limit + dx)));
            ASSERT_TRUE(call(l.main, L).done());
            EXPECT_EQ(obj(L).timer_byte(), 0);
            EXPECT_EQ(score(0), 400u);
            EXPECT_EQ(used_in(blast_group), dx == 0 ? 1u : 0u) << std::hex << l.main << std::dec << " " << dx;
            if (dx == 0) {
                const uint32_t blast = obj_addr(4, 0);
                EXPECT_EQ(obj(blast).handler(), EXPL_STATE_DESTROYED_SCROLLED);
                EXPECT_EQ(obj(blast).x(), fix(l.limit + l.blast_dx));
                EXPECT_EQ(obj(blast).y(), fix(100 + l.blast_dy));
                EXPECT_EQ(word(blast + 88), 0);
                EXPECT_EQ(word(blast + 96), 0);
            }
            EXPECT_EQ(sprites_drawn(), 1u) << "the parent only";
            // The second call finds sub-state 0: no new explosion, only the parent drawn again,
            // which brings the running sprite count to 2.
            ASSERT_TRUE(call(l.main, L).done());
            EXPECT_EQ(used_in(blast_group), dx == 0 ? 1u : 0u) << "one explosion";
            EXPECT_EQ(sprites_drawn(), 2u);
            // With the parent gone there is nothing left to draw, and the launcher gives up its
            // own record.
            hm.put8(PARENT + 6, 0);
            ASSERT_TRUE(call(l.main, L).done());
            EXPECT_EQ(obj(L).handler(), OBJ_DYING1);
        }
    }
}

// The clear flag acts like destruction, but it stays set for several frames. Sub-state 0 has to be
// looked at before the flag, or the launcher would explode again on each of them.
TEST_F(Launchers, ClearAllExplodesALiveLauncher) {
    const LauncherRow& l = LAUNCHERS[2];
    hm.put8(RAM_GAME_FLAGS, GAME_FLAG_CLEAR_ALL);
    launcher(l, 2);
    ASSERT_TRUE(call(l.main, L).done());
    EXPECT_EQ(obj(L).timer_byte(), 0);
    EXPECT_EQ(obj(obj_addr(3, 0)).handler(), EXPL_STATE_DESTROYED_SCROLLED);
    EXPECT_EQ(sprites_drawn(), 1u);
    EXPECT_EQ(obj(L).handler(), l.main) << "lives on while its parent does";
    // The next frames under the flag: no second explosion, the parent drawn again.
    ASSERT_TRUE(call(l.main, L).done());
    EXPECT_EQ(used_in(3), 1u) << "one explosion";
    EXPECT_EQ(sprites_drawn(), 2u);
    hm.put8(PARENT + 6, 0);
    ASSERT_TRUE(call(l.main, L).done());
    EXPECT_EQ(used_in(3), 1u);
    EXPECT_EQ(obj(L).handler(), OBJ_DYING1);
}

// The explosion and the end come in one call here, as there is no parent left to stay on for.
// Nothing is drawn and no hit partner is paid.
TEST_F(Launchers, ALiveLauncherWhoseParentEndedExplodesAndEnds) {
    const LauncherRow& l = LAUNCHERS[3];
    hm.put8(PARENT + 6, 0);
    put_player(hm, 0, PlayerRec{}.lives(2).score(0));
    launcher(l, 3);
    ASSERT_TRUE(call(l.main, L).done());
    EXPECT_EQ(obj(L).timer_byte(), 0);
    EXPECT_EQ(obj(obj_addr(3, 0)).handler(), EXPL_STATE_DESTROYED_SCROLLED);
    EXPECT_EQ(obj(L).handler(), OBJ_DYING1);
    EXPECT_EQ(sprites_drawn(), 0u);
    EXPECT_EQ(score(0), 0u) << "no points";
}

TEST_F(Launchers, ALauncherFlashesWhileHit) {
    for (const LauncherRow& l : LAUNCHERS) {
        SCOPED_TRACE(hex(l.main));
        launcher(l, 3);
        // Closing with 5 left, so the launcher neither opens nor fires during the check.
        flashes(l.main, 5, 2, obj(L).aux(5).base_colour(0x2E));
    }
}

TEST_F(Launchers, SubStateAboveClosingDeclinesUntouched) {
    launcher(LAUNCHERS[1], 4);
    EXPECT_TRUE(declined_clean(call(LAUNCHERS[1].main, L)));
    // Only a launcher that lives on looks at its sub-state: destroyed or cleared, it explodes.
    for (const bool clear_all : {false, true}) {
        SCOPED_TRACE(clear_all);
        pool_all_free(hm);
        put_obj(hm, 7, 0, GameObj{}.handler(0x0E0F00).timer(0x0100).x(fix(150)).y(fix(100)).frame(TILE));
        hm.put8(RAM_GAME_FLAGS, clear_all ? GAME_FLAG_CLEAR_ALL : 0);
        launcher(LAUNCHERS[1], 4);
        // Either the hit points or the clear flag ends the launcher, and both are looked at before
        // the sub-state, so the invalid 4 does no harm here.
        if (!clear_all) hm.put32(L + OBJ_HP, 0);
        ASSERT_TRUE(call(LAUNCHERS[1].main, L).done());
        EXPECT_EQ(obj(L).timer_byte(), 0);
        EXPECT_EQ(obj(obj_addr(3, 0)).handler(), EXPL_STATE_DESTROYED_SCROLLED);
    }
    hm.put8(RAM_GAME_FLAGS, 0);
}

// A frame too large to draw, where each of them draws, leaves the frame to the interpreter.
TEST_F(Launchers, AFrameTheyCannotDrawDeclines) {
    const LauncherRow& l = LAUNCHERS[0];
    // E is the slot used for a flash or a beam, D the one for the parent drawer, next to the
    // launcher in group 5.
    const uint32_t E = slot9(0), D = obj_addr(5, 3);
    struct Case {
        const char* what;
        uint32_t row, obj;
        uint8_t launcher_sub;
        int32_t launcher_hp;
        bool broken_parent;
    } cases[] = {
        {"a closing launcher", l.main, L, 3, 1, false},
        {"a closing launcher's parent", l.main, L, 3, 1, true},
        {"a destroyed launcher's parent", l.main, L, 0, 1, true},
        {"the parent of a launcher destroyed now", l.main, L, 1, 0, true},
        {"a flash", 0x0E6508, E, 2, 1, false},
        {"a beam", 0x0E66F8, E, 2, 1, false},
        {"the parent drawer's parent", 0x0E7036, D, 1, 1, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        pool_all_free(hm);
        put_obj(hm, 7, 0,
                GameObj{}.handler(0x0E0F00).timer(0x0100).x(fix(150)).y(fix(100))
                    .frame(k.broken_parent ? BROKEN : OTHER_TILE));
        launcher(l, k.launcher_sub);
        // The frame that cannot be drawn goes either to the launcher or to its parent, never to
        // both, so each case shows which of the two draws makes the row decline.
        put_obj(hm, 5, 2, obj(L).hp(k.launcher_hp).aux(5).frame(k.obj == L && !k.broken_parent ? BROKEN : TILE));
        // The counts of 5 keep the flash or beam from ending or changing frame on this call, and
        // the 3 in the timer byte is an index the checking beam accepts. The call therefore gets
        // as far as drawing.
        if (k.obj == E) put_obj(hm, 9, 0, GameObj{}.handler(k.row).parent(L).behaviour_timer(5).aux(5).timer(0x0300)
                                              .frame(BROKEN));
        if (k.obj == D) put_obj(hm, 5, 3, GameObj{}.handler(k.row).parent(PARENT));
        EXPECT_TRUE(declined_clean(call(k.row, k.obj)));
    }
}

// A flash stands 47 pixels along the beam's axis from its launcher on side 0 and -31 on side 1.
// The side comes from the launcher's record, and the axis from the flash's own row.
TEST_F(Launchers, FlashFollowsItsLauncherOnTheSideItOpened) {
    struct FlashRow {
        uint32_t start, main;
        bool vertical;
        uint32_t lists[2];
    };
    const FlashRow rows[] = {
        {0x0E64DA, 0x0E6508, false, {0x0E654A, 0x0E65FE}},
        {0x0E6C36, 0x0E6C64, false, {0x0E6CA6, 0x0E6D5A}},
        {0x0E76CE, 0x0E76FC, true, {0x0E773E, 0x0E77F2}},
        {0x0E7DEE, 0x0E7E1C, true, {0x0E7E5E, 0x0E7F12}},
    };
    const uint32_t F = slot9(0);
    for (const FlashRow& f : rows) {
        for (const uint8_t side : {0, 1}) {
            entry(f.lists[side], 2, 0);
            // The list ends on a hold (side 0) or on an entry of 0 frames (side 1).
            if (side == 0) hold(f.lists[side] + 12);
            else entry(f.lists[side] + 12, 0, 0);
            // The same launcher serves all four flashes, since what the flash takes from it is its
            // place, side and sub-state.
            launcher(LAUNCHERS[0], 2, side);
            hm.poke_rom16(ROM_EFFECT_MOVER + 20, 7);  // the effect record's hit points
            put_obj(hm, 9, 0, GameObj{}.handler(f.start).parent(L).coll_flags(0xF0));
            ASSERT_TRUE(call(f.start, F).done());
            EXPECT_EQ(obj(F).handler(), f.main);
            EXPECT_EQ(obj(F).behaviour(), f.lists[side]);
            EXPECT_EQ(obj(F).hp(), fix(7)) << "started from the effect record";
            // The start row replaces the flags as a whole: the 0xF0 put in is gone and 0x02 stands
            // alone.
            EXPECT_EQ(obj(F).coll_flags(), 0x02);
            hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
            ASSERT_TRUE(call(f.main, F).done());
            const int16_t along = side == 0 ? 47 : -31;
            EXPECT_EQ(obj(F).x(), fix(150 + (f.vertical ? 0 : along)));
            EXPECT_EQ(obj(F).y(), fix(100 + (f.vertical ? along : 0)));
            EXPECT_EQ(sprites_drawn(), 1u);
            // The entry lasts 2 frames, but the call that counts it down to 0 reaches the end of
            // the list and ends the flash before drawing. A 2-frame entry is therefore seen once.
            ASSERT_TRUE(call(f.main, F).done());
            EXPECT_EQ(obj(F).handler(), OBJ_DYING1) << "ends at the list's end";
            EXPECT_EQ(sprites_drawn(), 1u) << "without drawing";
            EXPECT_TRUE(coll_list(hm, COLL_HAZARDS).empty());
            EXPECT_TRUE(coll_list(hm, COLL_TARGETS).empty()) << "in no list";
            // A destroyed launcher ends its flash at once.
            put_obj(hm, 9, 0, GameObj{}.handler(f.start).parent(L));
            ASSERT_TRUE(call(f.start, F).done());
            // Sub-state 0 marks the launcher as destroyed. The flash looks at this before its
            // list, so it goes without being drawn.
            launcher(LAUNCHERS[0], 0, side);
            hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
            ASSERT_TRUE(call(f.main, F).done());
            EXPECT_EQ(obj(F).handler(), OBJ_DYING1);
            EXPECT_EQ(sprites_drawn(), 0u);
        }
    }
}

// What sets the beams apart: mover is the record's address, first the frame shown to begin with,
// and table the frames shown after it. side_offset is the distance from the launcher along the
// beam, cross the one across it, and sprites the number drawn per frame.
struct BeamRow {
    uint32_t start, main;
    bool vertical;
    uint32_t mover, first, table;
    int16_t side_offset[2], cross;
    uint32_t sprites;
};
// For the first two the known address is that of the hit point word, so MOVER_HP is taken off to
// get the record; the other two give the record directly.
const BeamRow BEAMS[] = {
    {0x0E66B2, 0x0E66F8, false, 0x0E6856 - MOVER_HP, 0x0E6872, 0x0E6862, {365, -13}, 0, 20},
    {0x0E6E0E, 0x0E6E54, false, 0x0E6FB8 - MOVER_HP, 0x0E6FD4, 0x0E6FC4, {365, -13}, 16, 20},
    {0x0E78A6, 0x0E78EC, true, 0x0E79FA, 0x0E7A2A, 0x0E7A1A, {285, -13}, 0, 15},
    {0x0E7FC6, 0x0E800C, true, 0x0E8120, 0x0E8150, 0x0E8140, {285, -13}, 16, 15},
};

// The 39 frames are 27 of the first frame and then 4 each of table entries 2, 1 and 0. The 40th
// call steps below entry 0 and ends the beam without drawing or registering it.
TEST_F(Launchers, BeamShowsItsFramesFor39FramesAndEndsOnThe40th) {
    const uint32_t B = slot9(0);
    for (const BeamRow& b : BEAMS) {
        mover_hp(b.mover, 9);
        frame_rec(b.first, 0x7F);
        for (uint32_t i = 0; i < 3; i++) {
            hm.poke_rom32(b.table + 4 * i, 0x0E0500 + 16 * i);
            frame_rec(0x0E0500 + 16 * i, uint16_t(0x80 + i));
        }
        for (const uint8_t side : {0, 1}) {
            launcher(LAUNCHERS[0], 2, side);
            // The alternate flag picks between the two sound numbers; using the side for it covers
            // both without another loop.
            hm.put8(RAM_SND_ALT, side);
            put_obj(hm, 9, 0, GameObj{}.handler(b.start).parent(L));
            const RowResult r = call(b.start, B);
            ASSERT_TRUE(r.done());
            EXPECT_EQ(played(r), std::vector<uint8_t>{uint8_t(side ? 125 : 42)});
            EXPECT_EQ(obj(B).handler(), b.main);
            EXPECT_EQ(obj(B).hp(), fix(9));
            std::vector<uint8_t> shown;
            uint32_t frames_drawn = 0;
            int32_t last_x = 0, last_y = 0;
            for (int frame = 1; frame <= 40; frame++) {
                // Set back on each frame, so the count is the number of sprites in this one beam.
                hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
                ASSERT_TRUE(call(b.main, B).done()) << frame;
                if (obj(B).handler() == OBJ_DYING1) {
                    EXPECT_EQ(frame, 40);
                    EXPECT_EQ(sprites_drawn(), 0u);
                    break;
                }
                frames_drawn++;
                last_x = obj(B).x();
                last_y = obj(B).y();
                EXPECT_EQ(sprites_drawn(), b.sprites);
                shown.push_back(obj(B).flip());
            }
            EXPECT_EQ(frames_drawn, 39u) << std::hex << b.main;
            std::vector<uint8_t> want(27, 0x7F);
            // The table is walked from its end to its start, so the attribute 0x82 comes first.
            for (const uint8_t f : {0x82, 0x81, 0x80}) want.insert(want.end(), 4, f);
            EXPECT_EQ(shown, want) << std::hex << b.main;
            // The anchor stays on the last sprite drawn.
            const int16_t along = int16_t(b.side_offset[side] - 16 * int(b.sprites - 1));
            const int16_t ax = b.vertical ? b.cross : along, ay = b.vertical ? along : b.cross;
            EXPECT_EQ(last_x, fix(150 + ax)) << std::hex << b.main;
            EXPECT_EQ(last_y, fix(100 + ay)) << std::hex << b.main;
            EXPECT_EQ(coll_list(hm, COLL_HAZARDS).size(), 39u) << "hurts, cannot be shot";
            EXPECT_TRUE(coll_list(hm, COLL_TARGETS).empty());
            put_coll_list(hm, COLL_HAZARDS, {});
        }
    }
}

// The index is counted down before the table is read. The second beam checks its range and
// declines 4 and 128, which would read entries 3 and 127, while the first beam reads entry 3
// without a check.
TEST_F(Launchers, BeamEndsWithItsLauncherAndOneBeamChecksItsIndex) {
    const uint32_t B = slot9(0);
    launcher(LAUNCHERS[1], 0);
    // Index 3 is a valid one, so it is the launcher's sub-state 0 and nothing else that ends the
    // beam here.
    put_obj(hm, 9, 0, GameObj{}.handler(0x0E66F8).parent(L).timer(0x0300).aux(9));
    ASSERT_TRUE(call(0x0E66F8, B).done());
    EXPECT_EQ(obj(B).handler(), OBJ_DYING1);

    launcher(LAUNCHERS[1], 2);
    // The entries those indices would step to are drawable: only the range check declines.
    frame_rec(0x0E0500, 0x83);
    hm.poke_rom32(0x0E6FC4 + 4 * 3, 0x0E0500);
    hm.poke_rom32(0x0E6FC4 + 4 * 127, 0x0E0500);
    for (const uint8_t index : {4, 128}) {
        put_obj(hm, 9, 0, GameObj{}.handler(0x0E6E54).parent(L).timer(uint16_t(index << 8)).aux(1));
        EXPECT_TRUE(declined_clean(call(0x0E6E54, B))) << int(index);
    }
    // 129 steps to 128, which is negative as a signed byte, so the beam ends as it does after its
    // last entry.
    put_obj(hm, 9, 0, GameObj{}.handler(0x0E6E54).parent(L).timer(129 << 8).aux(1));
    ASSERT_TRUE(call(0x0E6E54, B).done()) << "past the checked range: steps below 0 and ends";
    EXPECT_EQ(obj(B).handler(), OBJ_DYING1);
    hm.poke_rom32(0x0E6862 + 12, 0x0E0500);
    frame_rec(0x0E0500, 0x83);
    // A count of 1 runs out on this call and forces the step from index 4 to entry 3, whose record
    // was given the attribute 0x83.
    put_obj(hm, 9, 0, GameObj{}.handler(0x0E66F8).parent(L).timer(0x0400).aux(1));
    ASSERT_TRUE(call(0x0E66F8, B).done()) << "the other beams step on";
    EXPECT_EQ(obj(B).flip(), 0x83);

    // A count found at 0 wraps to 255 and the frame stays, in the checking beam too.
    for (const uint32_t main : {0x0E66F8u, 0x0E6E54u}) {
        // The attribute 0x11 belongs to no frame record here, so finding it again proves that no
        // table entry was loaded.
        put_obj(hm, 9, 0, GameObj{}.handler(main).parent(L).timer(0x0200).aux(0).frame(TILE).flip(0x11));
        ASSERT_TRUE(call(main, B).done()) << hex(main);
        EXPECT_EQ(obj(B).aux(), 255) << hex(main);
        EXPECT_EQ(obj(B).timer_byte(), 2) << hex(main);
        EXPECT_EQ(obj(B).flip(), 0x11) << hex(main);
        EXPECT_EQ(obj(B).handler(), main) << hex(main);
    }
}

// This object has no picture of its own: each call draws the parent, and once the parent's byte at
// +6 is 0 the drawer ends itself.
TEST_F(Launchers, ParentDrawerDrawsItsParentWhileItLives) {
    const uint32_t D = obj_addr(5, 3);
    hm.poke_rom16(ROM_EFFECT_MOVER + 20, 7);  // the effect record's hit points
    put_obj(hm, 5, 3, GameObj{}.handler(0x0E7024).parent(PARENT).x(fix(33)).coll_flags(0xF0));
    ASSERT_TRUE(call(0x0E7024, D).done());
    EXPECT_EQ(obj(D).handler(), 0x0E7036u);
    EXPECT_EQ(obj(D).hp(), fix(7)) << "started from the effect record";
    EXPECT_EQ(obj(D).coll_flags(), 0x02);
    // The start row leaves the place alone and does not move the drawer to its parent at (150,
    // 100).
    EXPECT_EQ(obj(D).pos_x(), fix(33));
    ASSERT_TRUE(call(0x0E7036, D).done());
    EXPECT_EQ(tiles_drawn(), std::vector<uint16_t>{0x0202}) << "its parent";
    hm.put8(PARENT + 6, 0);
    ASSERT_TRUE(call(0x0E7036, D).done());
    EXPECT_EQ(obj(D).handler(), OBJ_DYING1);
    // Still the one sprite from the call before, so the ending call drew nothing.
    EXPECT_EQ(sprites_drawn(), 1u);
}

}  // namespace
