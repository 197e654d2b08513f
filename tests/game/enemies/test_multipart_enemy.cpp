// The multi-part framework and the stage-table enemy: the body's entry and
// set-up, the armour parts with their halved relay, the core with its own
// hit points, the knocked-off and carried core, the tether and the smoke
// emitter, each called through its row; then the whole enemy run frame by
// frame through a kill, a capture and an exit.
#include <vector>

#include "game/core/obj_common.h"
#include "game/objects/obj_117B44.h"
#include "game/objects/obj_13E4EE.h"
#include "game/objects/objects_rom.h"
#include "tests/game/enemies/multipart_fixture.h"

namespace {

using namespace tq_test;

uint16_t hi(uint32_t draw) { return uint16_t(draw); }  // a draw's low word is the new seed's high word

// Set up, the base fixture's records included, on records whose unset bytes are 0.
class MultipartEnemy : public MultipartTest {
protected:
    // A single shot record serves the fixture. put_shot fills group 9 slot 0, and armour_hit and
    // core_at store this address as the hit partner, so a part that was hit reads the kind and the
    // parent from here. Place the shot before running a part whose damage depends on the kind.
    static constexpr uint32_t SHOT = obj_addr(9, 0);

    // A player shot of `kind` from player 1, or player 1 itself for a touch.
    void put_shot(uint8_t kind) { put_obj(hm, 9, 0, GameObj{}.parent(PLAYER_RECS[0]).player_index(kind)); }

    // What a part's start clears: flip and colour, zoom, and the animation's
    // list and timer words.
    static GameObj as_started(GameObj o) {
        // Word 28 holds the flip byte and the colour byte, word 30 the zoom, and words 58 and 62
        // the animation's place in its list and its frame count. The word at 60 lies between those
        // two and is left out, because a part's start does not clear it either.
        o.put<uint16_t>(28, 0);
        o.put<uint16_t>(30, 0);
        o.put<uint16_t>(58, 0);
        o.put<uint16_t>(62, 0);
        return o;
    }
    // The front armour as its start leaves it, hit by the shot this frame.
    uint32_t armour_hit(int32_t damage, uint8_t hit_by = 1) {
        // The lists are started afresh so that the collision entries and sprites found afterwards
        // come from the one run that follows. After its start an armour part has 0 hit points, so
        // `damage` is passed as a negative value: it is what the part has collected this frame and
        // still has to hand to the body.
        fresh_lists();
        GameObj o = as_started(GameObj{})
                        .handler(STAGE_MP_STATE_ARMOUR_TICK)
                        .parent(BODY)
                        .param(STAGE_MP_ARMOUR_FRONT + 6)
                        .box_left(-12)
                        .box_right(12)
                        .box_top(-10)
                        .box_bottom(10)
                        .hp(damage)
                        .hit_by(hit_by)
                        .hit_partner(SHOT);
        // These offsets are the ones the start loads from the front armour's record. With the body
        // at (100, 50) they put the part at (70, 40).
        o.put<int16_t>(F_PART_DX, -30);
        o.put<int16_t>(F_PART_DY, -10);
        return put_obj(hm, 3, 0, o);
    }
    // The core as its start leaves it with `hp` 16.16 hit points (seen `seen`).
    uint32_t core_at(int32_t hp, int32_t seen, uint8_t hit_by = 0) {
        // The core goes into group 3 slot 0, the address the tests call PART. `seen` is the hit
        // points it had when it last ran, so the loss it works on this frame is `seen` less `hp`:
        // 7 left of 10 seen is a loss of 3.
        fresh_lists();
        GameObj o = as_started(GameObj{}).handler(STAGE_MP_STATE_CORE_TICK).parent(BODY).param(STAGE_MP_CORE_RECORD + 8).hp(hp).hit_by(hit_by)
                        .hit_partner(SHOT);
        o.put<uint16_t>(F_PART_DX, uint16_t(-20));
        o.put<uint16_t>(F_PART_DY, 6);
        // The remembered hit points have to be set along with the real ones. Left at 0 beside a
        // positive `hp` they would read as a negative loss, and a hitter that gives half back
        // would then take hit points away.
        o.put<int32_t>(F_HP_SEEN, seen);
        return put_obj(hm, 3, 0, o.frame(mp_tile(CORE_TILE)).box_left(-8).box_right(9));
    }
    uint32_t score(uint32_t n) const { return PlayerRec::at(hm, PLAYER_RECS[n]).score(); }
    bool freed(uint32_t a) const {
        // This undoes obj_addr. The distance into the pool divided by the size of one whole group
        // gives the group, and the remainder divided by the size of one record gives the slot. It
        // holds for addresses that lie inside the pool.
        const uint32_t off = a - tq_test::OBJ_POOL;
        return obj_is_free(hm, off / (OBJ_SLOTS * tq_test::OBJ_SIZE),
                           off % (OBJ_SLOTS * tq_test::OBJ_SIZE) / tq_test::OBJ_SIZE);
    }
};

// Words of a capture animation: steps {frames, frame} and single words.
std::vector<uint16_t> step(int16_t frames, uint32_t frame) {
    // The frame's address is split high word first, the order in which the machine reads a long. A
    // step of 4 frames showing 0x00123456 becomes the three words 4, 0x0012, 0x3456.
    return {uint16_t(frames), uint16_t(frame >> 16), uint16_t(frame)};
}
// The lists are laid end to end from `at`, which is a copy that moves on by 2 for each word
// written. Nothing adds a terminator, so the caller has to supply the end word itself.
void put_words(HandMachine& hm, uint32_t at, std::initializer_list<std::vector<uint16_t>> parts) {
    for (const auto& words : parts)
        for (const uint16_t w : words) {
            hm.poke_rom16(at, w);
            at += 2;
        }
}

// ---- rows and set-up ---------------------------------------------------------------------

TEST_F(MultipartEnemy, RowsOfTheStageTableEnemy) {
    // These rows are run with run_obj and are judged by what they leave in RAM. The second group
    // is run with run_fn, where the tests also compare the registers handed back, so a change to
    // one of those has to keep D0, D1 and A1 right as well.
    expect_obj_rows({MP_STATE_BODY_ENTRY, STAGE_MP_STATE_ARMOUR_START, STAGE_MP_STATE_ARMOUR_TICK, STAGE_MP_STATE_CORE_START, STAGE_MP_STATE_CORE_TICK, MP_STATE_CORE_FREE, MP_STATE_SMOKE,
                     SMOKE_STATE_WAIT, SMOKE_STATE_EMIT, SMOKE_STATE_FREE},
                    9);
    expect_fn_rows({MP_STATE_CORE_KNOCKED_OFF, KNOCKED_CORE_STATE_OFF_SCREEN, KNOCKED_CORE_STATE_CARRIED, KNOCKED_CORE_STATE_TETHER, MP_TETHER, TETHER_STATE_TICK}, 9);
}

TEST_F(MultipartEnemy, EntryDeclinesForAnyOtherStageEntry) {
    // The tried values skip 2 and stand on both sides of it, with 0xFFFF as the far end. The body
    // is put back before each run, so one turn cannot help the next.
    for (const uint16_t stage : {0, 1, 3, 0xFFFF}) {
        hm.put16(RAM_STAGE, stage);
        put_obj(hm, 5, 0, GameObj{}.handler(MP_STATE_BODY_ENTRY));
        EXPECT_TRUE(declined_clean(run_obj(MP_STATE_BODY_ENTRY, BODY))) << stage;
    }
}

TEST_F(MultipartEnemy, SetUpSpawnsTheFadeAndTheTwelvePartsInOrder) {
    // The record is filled with values that set-up has to replace. A zero or a constant read back
    // below then comes from set-up and not from a record that was empty to begin with.
    GameObj entry = GameObj{}.handler(MP_STATE_BODY_ENTRY).parent(0x4123).hp(fix(3)).pixel_x(7).rel_x(0x1234);
    entry.colour(9).base_colour(9).hit_by(1);
    // A word written at the status byte fills the byte after it too, so the check for a status of
    // 0 cannot pass on leftovers.
    entry.put<uint16_t>(F_STATUS, 0x7F55);
    put_obj(hm, 5, 0, entry);
    // The target x's draw has bit 7 set, which its mask leaves out.
    const uint32_t seed = seed_where(1, [](const std::vector<uint32_t>& d) { return (hi(d[0]) & 0x80) != 0; });
    hm.put32(RAM_RNG_SEED, seed);
    ASSERT_TRUE(run_obj(MP_STATE_BODY_ENTRY, BODY).done());
    // The position in this table is also the slot in group 3: the fade object in 0, the core in 1,
    // the front armour in 2, the guns in 3 to 9, the back armour in 10 and the smoke in 11.
    // StageTableEnemy finds the parts by these slots, so a change in the spawn order has to be
    // made there as well.
    const struct {
        uint32_t state, arg;
    } spawned[] = {{FADE_STATE_START_A, STAGE_MP_FADE_RECORD}, {STAGE_MP_STATE_CORE_START, STAGE_MP_CORE_RECORD}, {STAGE_MP_STATE_ARMOUR_START, STAGE_MP_ARMOUR_FRONT},
                   {STAGE_MP_STATE_GUN_START, 0}, {STAGE_MP_STATE_GUN_START, 1}, {STAGE_MP_STATE_GUN_START, 2}, {STAGE_MP_STATE_GUN_START, 3}, {STAGE_MP_STATE_GUN_START, 4},
                   {STAGE_MP_STATE_GUN_START, 5}, {STAGE_MP_STATE_GUN_START, 6}, {STAGE_MP_STATE_ARMOUR_START, STAGE_MP_ARMOUR_BACK}, {MP_STATE_SMOKE, 0}};
    for (uint32_t i = 0; i < std::size(spawned); i++) {
        const GameObj p = obj(obj_addr(3, i));
        EXPECT_EQ(p.handler(), spawned[i].state) << i;
        EXPECT_EQ(p.param(), spawned[i].arg) << i;
        EXPECT_EQ(p.parent(), BODY) << i;
    }
    // The slot after the smoke is still free, which shows that set-up spawned twelve objects and
    // not more.
    EXPECT_TRUE(obj_is_free(hm, 3, 12));
    const GameObj b = obj(BODY);
    EXPECT_EQ(b.handler(), BODY_STATE_STAGE_TABLE);
    EXPECT_EQ(b.parent(), obj_addr(3, 0)) << "the fade object, freed when the body leaves";
    EXPECT_EQ(b.pixel_x(), 160);
    EXPECT_EQ(b.rel_x(), 0x1234) << "integer words only";
    EXPECT_EQ(b.pixel_y(), -40);
    EXPECT_EQ(b.speed(), 4);
    // Hit points are 16.16 fixed point, so 250 stands in the high word. The armour's kill test
    // relies on this figure when it hands the front plate twice as much damage.
    EXPECT_EQ(b.hp(), 250 << 16);
    EXPECT_EQ(b.attack(), 0x10000);
    EXPECT_EQ(b.get<uint16_t>(F_STEER), 900);
    EXPECT_EQ(b.timer(), 180);
    EXPECT_EQ(b.angle(), 48);
    EXPECT_EQ(b.colour(), 0);
    EXPECT_EQ(b.base_colour(), 0);
    EXPECT_EQ(b.hit_by(), 0);
    EXPECT_EQ(b.get<uint8_t>(F_STATUS), 0);
    EXPECT_EQ(b.get<uint8_t>(F_FIRE), 0);
    // The draw adds 0 to 127, so the target lies between 160 and 287. With a low byte of 0x85 the
    // mask leaves 5 and the target is 165; a mask one bit wider would leave 133 and give 293.
    EXPECT_EQ(b.get<uint16_t>(F_TARGET_X), 160 + (hi(draws(seed, 1)[0]) & 127));
    EXPECT_EQ(b.get<uint16_t>(F_TARGET_Y), 70);
    // Set-up advances the random seed by a single step. One draw more or less would shift the
    // random numbers of everything that runs after it.
    EXPECT_EQ(hm.ram32(RAM_RNG_SEED), step_main(seed));
}

// Spawns that find group 3 full go on to group 4, so both have to be filled before one fails.
// Set-up carries on all the same: the body takes the failed result as its parent and still moves
// to its next state.
TEST_F(MultipartEnemy, SetUpWithFullGroupsKeepsTheFailedSpawnAsItsFadeObject) {
    fill_group(3);
    fill_group(4);
    put_obj(hm, 5, 0, GameObj{}.handler(MP_STATE_BODY_ENTRY));
    ASSERT_TRUE(run_obj(MP_STATE_BODY_ENTRY, BODY).done());
    EXPECT_EQ(obj(BODY).parent(), OBJ_NONE);
    EXPECT_EQ(obj(BODY).handler(), BODY_STATE_STAGE_TABLE);
}

// ---- armour parts ------------------------------------------------------------------------

TEST_F(MultipartEnemy, ArmourStartLoadsItsRecordAndTakesTheBodysFlags) {
    // The body's flags, base colour and attack differ from what a cleared record would hold, so
    // they can be read back from the part only if its start copied them from the parent.
    put_parent_with_parts(body_at(100, 50).coll_flags(0x24).base_colour(0x31).attack(0x28000),
                          {{STAGE_MP_STATE_ARMOUR_START, STAGE_MP_ARMOUR_FRONT}});
    // Offset 36 holds the hit points. They must come out as 0, because the tick takes whatever
    // stands there as damage to pass on and a leftover would reach the body on the first frame.
    hm.put32(PART + 36, 0x55555555);
    hm.put16(PART + 28, 0x1111);
    hm.put16(PART + 58, 0x2222);
    hm.put16(PART + 60, 0x3333);
    hm.put16(PART + 62, 0x4444);
    ASSERT_TRUE(run_obj(STAGE_MP_STATE_ARMOUR_START, PART).done());
    const GameObj p = obj(PART);
    EXPECT_EQ(p.handler(), STAGE_MP_STATE_ARMOUR_TICK);
    // The start leaves the parameter 6 bytes further into the record, at the address of the part's
    // drawing routine. The tick reads from there, which is why the fixture builds its armour with
    // the same offset of 6.
    EXPECT_EQ(p.param(), STAGE_MP_ARMOUR_FRONT + 6);
    EXPECT_EQ(p.get<int16_t>(F_PART_DX), -30);
    EXPECT_EQ(p.get<int16_t>(F_PART_DY), -10);
    EXPECT_EQ(p.box_left(), -12);
    EXPECT_EQ(p.box_top(), -10);
    EXPECT_EQ(p.box_right(), 12);
    EXPECT_EQ(p.box_bottom(), 10);
    EXPECT_EQ(p.hp(), 0);
    EXPECT_EQ(p.flip(), 0);
    EXPECT_EQ(p.colour(), 0);
    EXPECT_EQ(p.get<uint16_t>(58), 0) << "the words +58 and +62 are cleared, not the one between";
    EXPECT_EQ(p.get<uint16_t>(60), 0x3333);
    EXPECT_EQ(p.get<uint16_t>(62), 0);
    EXPECT_EQ(p.coll_flags(), 0x24);
    EXPECT_EQ(p.base_colour(), 0x31);
    EXPECT_EQ(p.attack(), 0x28000);
}

// The part sits at the body's corner plus its offsets; captured, it is
// mirrored about the body's left edge by the width of its current frame.
TEST_F(MultipartEnemy, ArmourFollowsTheBodyMirroredOnceCaptured) {
    // Mirrored, the part's left edge is the body's x less its offset less its own width. The front
    // plate is one tile wide: 100 + 30 - 16 = 114. The back one shows six tiles in two rows, so it
    // is three wide: 100 - 24 - 48 = 28.
    const struct {
        uint32_t record;
        uint8_t status;
        int16_t x;
        uint8_t flip;
    } cases[] = {
        {STAGE_MP_ARMOUR_FRONT, 0, 100 - 30, 0x02},
        {STAGE_MP_ARMOUR_FRONT, MP_CAPTURED, 100 + 30 - 16, 0x01},
        {STAGE_MP_ARMOUR_BACK, 0, 100 + 24, 0x02},
        {STAGE_MP_ARMOUR_BACK, MP_CAPTURED, 100 - 24 - 16 * MP_ARMOUR_FRAME_COLUMNS, 0x01},
    };
    for (const auto& k : cases) {
        put_parent_with_parts(body_at(100, 50, k.status).colour(0x42), {{STAGE_MP_STATE_ARMOUR_START, k.record}});
        ASSERT_TRUE(run_obj(STAGE_MP_STATE_ARMOUR_START, PART).done());
        // The start has just cleared the flip, so a value is put in afterwards. An uncaptured part
        // keeps this 0x02; a captured one has it replaced by 0x01, not joined with it.
        hm.put8(PART + 28, 0x02);
        hm.put16(PART + 22, 0x4444);
        // Setting the sprite pointer back in each turn makes the tiles read from SPRITE_FIRST
        // those of this turn alone.
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        ASSERT_TRUE(run_obj(STAGE_MP_STATE_ARMOUR_TICK, PART).done()) << hex(k.record);
        const GameObj p = obj(PART);
        EXPECT_EQ(p.pixel_x(), k.x) << hex(k.record) << " " << int(k.status);
        EXPECT_EQ(p.rel_x(), 0x4444) << "integer words only";
        EXPECT_EQ(p.pixel_y(), k.record == STAGE_MP_ARMOUR_FRONT ? 40 : 52);
        EXPECT_EQ(p.flip(), k.flip);
        EXPECT_EQ(p.colour(), 0x42) << "the body's colour, its flash too";
        EXPECT_EQ(hm.ram16(PART + 30), 0) << "the zoom beside the colour is left alone";
        EXPECT_EQ(p.frame(), k.record == STAGE_MP_ARMOUR_FRONT ? mp_tile(ARMOUR_TILE) : STAGE_MP_ARMOUR_FRAME);
        const std::vector<uint16_t> want_tiles =
            k.record == STAGE_MP_ARMOUR_FRONT ? std::vector<uint16_t>{ARMOUR_TILE}
                                        : std::vector<uint16_t>{0x250, 0x251, 0x252, 0x253, 0x254, 0x255};
        EXPECT_EQ(tiles_from(SPRITE_FIRST).size(), want_tiles.size());
    }
}

// Hitters of kind 0, 4 and 5 pass their damage whole, the others half. The half is an arithmetic
// shift, which rounds toward the larger damage: -3 becomes -2 and not -1, and -0x30001 becomes
// -0x18001.
TEST_F(MultipartEnemy, ArmourPassesItsDamageHalvedUnlessTheHitterHitsWhole) {
    const struct {
        uint8_t kind;
        int32_t damage, passed;
    } cases[] = {
        {0, -0x30001, -0x30001}, {4, -0x30001, -0x30001}, {5, -0x30001, -0x30001},
        {1, -0x30001, -0x18001}, {2, -0x30001, -0x18001}, {3, -3, -2}, {6, -0x20000, -0x10000},
    };
    for (const auto& k : cases) {
        // The body already carries hit mark 2 and the shot brings mark 1. Reading 3 afterwards
        // shows that the marks are joined, so a hit of its own is not lost when the armour passes
        // one on.
        put_obj(hm, 5, 0, body_at(100, 50, 0, fix(10)).colour(0x40).hit_by(2));
        put_shot(k.kind);
        const uint32_t a = armour_hit(k.damage);
        const RowResult r = run_obj(STAGE_MP_STATE_ARMOUR_TICK, a);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(obj(BODY).hp(), fix(10) + k.passed) << int(k.kind);
        // Once relayed, the damage is cleared from the part. If it stayed, the same hit would be
        // taken from the body again on the next frame.
        EXPECT_EQ(obj(a).hp(), 0);
        EXPECT_EQ(obj(BODY).hit_by(), 3) << "the hit passes to the body, joining its own";
        EXPECT_EQ(obj(a).hit_by(), 0);
        EXPECT_EQ(obj(a).colour(), 0x40) << "the body's colour";
        // A living plate enters both lists: as a target it can be shot, and as a hazard it can be
        // touched. It has to enter them again on each frame in which it should be hit.
        EXPECT_EQ(coll_list(hm, COLL_TARGETS), std::vector<uint32_t>{a});
        EXPECT_EQ(coll_list(hm, COLL_HAZARDS), std::vector<uint32_t>{a});
        EXPECT_EQ(obj(BODY).get<uint8_t>(F_STATUS), 0);
        // Relayed damage pays nothing by itself. The points come with the hit that kills the body,
        // as the next test shows.
        EXPECT_EQ(score(0), 0u);
    }
}

// A relayed hit that takes the body to exactly 0 kills it: the scorer (the
// shot's ship, or the hitter itself for a touch) gets 20000 and the part
// stays out of the lists that frame.
TEST_F(MultipartEnemy, ArmourKillPaysTheScorerAndMarksTheBody) {
    // Left at the smallest positive value the body lives on.
    put_obj(hm, 5, 0, body_at(100, 50, 0, fix(2) + 1));
    // Kind 1 is halved, so the 4 points taken from the plate cost the body 2. Starting 1/65536
    // above 2, the body is left with the raw value 1 and lives.
    put_shot(1);
    ASSERT_TRUE(run_obj(STAGE_MP_STATE_ARMOUR_TICK, armour_hit(-fix(4))).done());
    EXPECT_EQ(obj(BODY).hp(), 1);
    EXPECT_EQ(obj(BODY).get<uint8_t>(F_STATUS), 0);
    EXPECT_EQ(coll_list(hm, COLL_TARGETS).size(), 1u);
    // Mark 1 means a shot, and its parent is the ship to pay. Mark 2 means a touch, where the hit
    // partner is the ship itself, so here the record at SHOT stands in for a ship and gets the
    // points.
    for (const uint8_t hit_by : {1, 2}) {
        put_obj(hm, 5, 0, body_at(100, 50, 0, fix(2)));
        put_player(hm, 0, PlayerRec{}.lives(2).score(5));
        put_shot(1);
        // Offset 72 is where a ship keeps its score. In the touch case the 20000 is added to this
        // field of the shot's record, so it has to start from 0.
        hm.put32(SHOT + 72, 0);
        const uint32_t a = armour_hit(-fix(4), hit_by);
        ASSERT_TRUE(run_obj(STAGE_MP_STATE_ARMOUR_TICK, a).done());
        EXPECT_EQ(obj(BODY).hp(), 0);
        EXPECT_EQ(obj(BODY).get<uint8_t>(F_STATUS), MP_ARMOUR_KILL);
        EXPECT_EQ(score(0), hit_by == 1 ? 20005u : 5u);
        EXPECT_EQ(hm.ram32(SHOT + 72), hit_by == 1 ? 0u : 20000u);
        // The plate that struck the killing blow leaves itself out of both lists in that same
        // frame, so the dead enemy neither takes another hit nor hurts a ship through this plate.
        EXPECT_TRUE(coll_list(hm, COLL_TARGETS).empty());
        EXPECT_TRUE(coll_list(hm, COLL_HAZARDS).empty());
    }
}

// Passing the hit mark, relaying the damage and entering the lists are three separate decisions.
// Status bits for a touched core, a capture or a dying body stop all three, while a body at 0 hit
// points or a plate without a box still lets the mark through.
TEST_F(MultipartEnemy, ArmourRelaysOnlyWhileTheBodyCanBeHurt) {
    const struct {
        const char* what;
        uint8_t status;
        // With a body value of 1 the halved damage of one point takes it to 1 - 0x10000, below
        // zero and not just to 0. That counts as a kill, so the relay takes place but the plate is
        // not listed.
        int32_t body_hp;
        bool boxed;
        bool passes_hit, relays, listed;
    } cases[] = {
        {"core touched", MP_CORE_TOUCHED, fix(10), true, false, false, false},
        {"captured", MP_CAPTURED, fix(10), true, false, false, false},
        {"dying", MP_DYING, fix(10), true, false, false, false},
        {"core lost", MP_CORE_LOST, fix(10), true, true, true, true},
        {"body dead", 0, 0, true, true, false, false},
        {"body barely alive: killed", 0, 1, true, true, true, false},
        {"no hit box", 0, fix(10), false, true, false, false},
    };
    for (const auto& k : cases) {
        put_obj(hm, 5, 0, body_at(100, 50, k.status, k.body_hp).colour(0x40).hit_by(0));
        put_shot(1);
        const uint32_t a = armour_hit(-fix(2));
        // One long of 0 at offset 44 is enough to take the hit box away. The plate then keeps its
        // damage and stays out of the lists, although it still draws and still passes the hit
        // mark.
        if (!k.boxed) hm.put32(a + 44, 0);
        ASSERT_TRUE(run_obj(STAGE_MP_STATE_ARMOUR_TICK, a).done()) << k.what;
        EXPECT_EQ(obj(BODY).hit_by(), k.passes_hit ? 1 : 0) << k.what;
        EXPECT_EQ(obj(a).colour(), 0x40) << k.what << ": the body's colour after the draw in any case";
        EXPECT_EQ(obj(a).hit_by(), 0) << k.what;
        EXPECT_EQ(obj(BODY).hp(), k.relays ? k.body_hp - fix(1) : k.body_hp) << k.what;
        // Damage that is not relayed stays in the part and is not thrown away, so it is still
        // there to be read on a later frame.
        EXPECT_EQ(obj(a).hp(), k.relays ? 0 : -fix(2)) << k.what;
        EXPECT_EQ(coll_list(hm, COLL_TARGETS).size(), k.listed ? 1u : 0u) << k.what;
        // The plate draws in each of these cases. Being unhurtable affects its collision and not
        // its picture.
        EXPECT_EQ(tiles_from(SPRITE_FIRST), std::vector<uint16_t>{ARMOUR_TILE}) << k.what;
    }
}

TEST_F(MultipartEnemy, ArmourEndsWithTheBodyAndWaitsOutTheCapture) {
    // Both bits are set to fix their order: gone is tested before capturing. In the other order
    // the plate would wait for ever on a body that has left, and its slot would not come free.
    put_obj(hm, 5, 0, body_at(100, 50, MP_GONE | MP_CAPTURING));
    put_shot(1);
    uint32_t a = armour_hit(-fix(2));
    RowResult r = run_obj(STAGE_MP_STATE_ARMOUR_TICK, a);
    ASSERT_TRUE(r.done());
    EXPECT_TRUE(obj_is_free(hm, 3, 0));
    EXPECT_TRUE(writes_only(r, {{tq_test::OBJ_FREE_BITS, tq_test::OBJ_FREE_BITS + 47}}));

    put_obj(hm, 5, 0, body_at(100, 50, MP_CAPTURING));
    a = armour_hit(-fix(2));
    // The address of the drawing routine is spoiled on purpose. An unknown one makes the tick
    // decline, as the next test shows, so a run that completes here proves that the capturing test
    // comes before the record is looked at.
    hm.poke_rom32(STAGE_MP_ARMOUR_FRONT + 6, 0x123456);  // not even read
    r = run_obj(STAGE_MP_STATE_ARMOUR_TICK, a);
    ASSERT_TRUE(r.done());
    EXPECT_TRUE(r.ram.empty()) << "nothing but the same state again";
}

TEST_F(MultipartEnemy, ArmourWithAnUnknownDrawingRoutineDeclines) {
    put_obj(hm, 5, 0, body_at(100, 50));
    put_shot(1);
    const uint32_t a = armour_hit(-fix(2));
    // The record names its drawing routine by address and the tick accepts just the ones it knows.
    // The plate has damage waiting here, so a decline that came after the relay would show up as a
    // changed body.
    for (const uint32_t drawing : {0u, 0x1140A8u, 0x1140B2u}) {
        hm.poke_rom32(STAGE_MP_ARMOUR_FRONT + 6, drawing);
        EXPECT_TRUE(declined_clean(run_obj(STAGE_MP_STATE_ARMOUR_TICK, a))) << hex(drawing);
    }
}

// ---- the core --------------------------------------------------------------------------

TEST_F(MultipartEnemy, CoreStartTakesRankScaledHitPointsWithinTwentyToTwoHundred) {
    // The cases fit two points for each step of rank: 30 + 2 * 10 = 50, while 150 + 2 * 26 = 202
    // is cut to 200. The record's word is signed, since -100 ends at the lower limit of 20 and not
    // at the upper one.
    const struct {
        int16_t record;
        uint16_t rank;
        int16_t hp;
    } cases[] = {{40, 128, 200}, {5, 0, 20},    {19, 0, 20},   {20, 0, 20},
                 {30, 10, 50},   {200, 0, 200}, {-100, 0, 20}, {150, 26, 200}};
    for (const auto& k : cases) {
        put_core_record(k.record);
        hm.put16(RAM_RANK_WORD, k.rank);
        // The count is set back to 0 in each turn, so the upload lands in the first entry of the
        // queue, the one that is read below.
        hm.put16(PAL_QUEUE_COUNT, 0);
        put_parent_with_parts(body_at(100, 50), {{STAGE_MP_STATE_CORE_START, STAGE_MP_CORE_RECORD}});
        // Offset 79 is the base colour. The core clears it where an armour part takes the body's,
        // so the 7 has to be gone after the start.
        hm.put8(PART + 79, 7);
        ASSERT_TRUE(run_obj(STAGE_MP_STATE_CORE_START, PART).done());
        const GameObj p = obj(PART);
        EXPECT_EQ(p.hp(), fix(k.hp)) << k.record << " " << k.rank;
        // The remembered hit points start equal to the real ones. Otherwise the first tick would
        // see a loss that no hit had caused.
        EXPECT_EQ(p.get<int32_t>(F_HP_SEEN), fix(k.hp));
        // The core's start leaves the parameter 8 bytes into its record, not 6 as the armour's
        // does. Later fields are still addressed from the record's beginning in these tests, such
        // as the colour count at 18.
        EXPECT_EQ(p.param(), STAGE_MP_CORE_RECORD + 8);
        EXPECT_EQ(p.attack(), 0x10000);
        EXPECT_EQ(p.base_colour(), 0);
        EXPECT_EQ(p.handler(), STAGE_MP_STATE_CORE_TICK);
        EXPECT_EQ(p.get<int16_t>(F_PART_DX), -20);
        // Its 32 colours go up at the next vblank.
        EXPECT_EQ(hm.ram16(PAL_QUEUE_COUNT), 1);
        EXPECT_EQ(hm.ram16(PAL_QUEUE_PENDING), 2);
        // An entry in the upload queue is a word for the number of colours, a long for their
        // source and a word for the palette they go to, at offsets 0, 2 and 6.
        EXPECT_EQ(hm.ram16(PAL_QUEUE), 32);
        EXPECT_EQ(hm.ram32(PAL_QUEUE + 2), MP_CORE_COLOURS);
        EXPECT_EQ(hm.ram16(PAL_QUEUE + 6), MP_CORE_PALETTE);
    }
}

TEST_F(MultipartEnemy, CoreStartWithAFullUploadQueueSkipsTheColours) {
    // With 32 entries waiting the queue takes no more. The core gives up its colours and starts
    // all the same, and it writes nothing outside its own record, so the entries already waiting
    // are kept.
    hm.put16(PAL_QUEUE_COUNT, 32);
    put_parent_with_parts(body_at(100, 50), {{STAGE_MP_STATE_CORE_START, STAGE_MP_CORE_RECORD}});
    const RowResult r = run_obj(STAGE_MP_STATE_CORE_START, PART);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(hm.ram16(PAL_QUEUE_COUNT), 32);
    EXPECT_TRUE(writes_only(r, {{PART, PART + tq_test::OBJ_SIZE - 1}}));
}

// The core takes the whole of a hit only from the hitters that hurt armour
// whole; from the others it gets half the loss back.
TEST_F(MultipartEnemy, CoreHitGivesHalfTheLossBackUnlessTheHitterHitsWhole) {
    // A loss of 3 from 10 gives 1.5 back, which leaves 8.5. A loss of one raw unit has a half of
    // 0, so nothing returns. When the value has risen from 10 to 12 the loss is -2, and giving
    // half of it back takes one point away: 11.
    const struct {
        uint8_t kind;
        int32_t hp, seen, left;
    } cases[] = {
        {1, fix(7), fix(10), fix(7) + 0x18000},  {3, fix(10) - 1, fix(10), fix(10) - 1 + 0},
        {4, fix(7), fix(10), fix(7)},            {0, fix(7), fix(10), fix(7)},
        {5, fix(7), fix(10), fix(7)},            {2, fix(10), fix(10), fix(10)},
        {2, fix(12), fix(10), fix(12) - fix(1)},
    };
    for (const auto& k : cases) {
        put_obj(hm, 5, 0, body_at(100, 50));
        put_shot(k.kind);
        core_at(k.hp, k.seen);
        ASSERT_TRUE(run_obj(STAGE_MP_STATE_CORE_TICK, PART).done());
        EXPECT_EQ(obj(PART).hp(), k.left) << int(k.kind) << " " << hex(uint32_t(k.hp));
        // The remembered value has to follow the corrected one. If it kept the old 10, the next
        // frame would find the same loss again and give half of it back a second time.
        EXPECT_EQ(obj(PART).get<int32_t>(F_HP_SEEN), k.left);
    }
}

TEST_F(MultipartEnemy, LiveCoreRegistersAnimatesFollowsAndFlashes) {
    put_obj(hm, 5, 0, body_at(100, 50));
    put_shot(4);
    core_at(1, 1, 1);  // the smallest hit points it lives with
    // Offset 29 is the colour byte, and 0x40 in it is a flash under way. The tick moves it on to
    // 0x42.
    hm.put8(PART + 29, 0x40);
    ASSERT_TRUE(run_obj(STAGE_MP_STATE_CORE_TICK, PART).done());
    const GameObj p = obj(PART);
    EXPECT_EQ(p.handler(), STAGE_MP_STATE_CORE_TICK);
    // The body's corner plus the core's offsets: 100 - 20 = 80 across and 50 + 6 = 56 down.
    EXPECT_EQ(p.pixel_x(), 80);
    EXPECT_EQ(p.pixel_y(), 56);
    EXPECT_EQ(p.colour(), 0x42) << "the second frame of a hit flash";
    EXPECT_EQ(coll_list(hm, COLL_TARGETS), std::vector<uint32_t>{PART});
    EXPECT_EQ(coll_list(hm, COLL_HAZARDS), std::vector<uint32_t>{PART});
    EXPECT_EQ(tiles_from(SPRITE_FIRST), std::vector<uint16_t>{CORE_TILE});
}

// A body that is dying takes the core with it in a burst, even when the gone bit is set too. A
// body that is merely gone lets the core vanish without sound or debris. Both ways lead to the
// same freeing state.
TEST_F(MultipartEnemy, CoreEndsWithTheBody) {
    for (const uint8_t alt : {0, 1}) {
        // The pool is emptied in each turn, so the debris is sure to land in slot 1 of group 3,
        // right after the core.
        pool_all_free(hm);
        hm.put8(RAM_SND_ALT, alt);
        put_obj(hm, 5, 0, body_at(100, 50, MP_DYING | MP_GONE));
        core_at(fix(5), fix(5));
        const RowResult r = run_obj(STAGE_MP_STATE_CORE_TICK, PART);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(played(r), std::vector<uint8_t>{uint8_t(SOUND_DESTROYED + (alt ? SOUND_ALT_SHIFT : 0))});
        EXPECT_EQ(obj(PART).handler(), MP_STATE_CORE_FREE);
        const GameObj d = obj(obj_addr(3, 1));
        EXPECT_EQ(d.handler(), OBJ_STATE_FRAGMENT);
        EXPECT_EQ(d.parent(), PART);
        EXPECT_EQ(d.param(), (1u << 19) | (1u << 27) | 3u) << "a one-tile frame's size and kind 3";
        EXPECT_TRUE(coll_list(hm, COLL_TARGETS).empty());
    }
    pool_all_free(hm);
    put_obj(hm, 5, 0, body_at(100, 50, MP_GONE));
    core_at(fix(5), fix(5));
    const RowResult r = run_obj(STAGE_MP_STATE_CORE_TICK, PART);
    ASSERT_TRUE(r.done());
    EXPECT_TRUE(r.sound_msgs.empty());
    EXPECT_EQ(obj(PART).handler(), MP_STATE_CORE_FREE);
    EXPECT_TRUE(obj_is_free(hm, 3, 1));
    // Ending takes two runs: the tick changes the handler, and the freeing state gives the slot
    // back when it runs next.
    EXPECT_TRUE(run_obj(MP_STATE_CORE_FREE, PART).done());
    EXPECT_TRUE(obj_is_free(hm, 3, 0));
}

// A core record whose ramp counts more colours than a slot holds: the frame
// that would start that ramp declines, before the knock-off's sound.
TEST_F(MultipartEnemy, ACoreRampPastASlotDeclinesTheDestroyedCoresFrame) {
    put_obj(hm, 5, 0, body_at(100, 50, 0, fix(60)));
    put_player(hm, 0, PlayerRec{}.lives(2).score(100));
    // Kind 4 hits whole, so none of the three lost points comes back and the core stays at 0. With
    // that the frame reaches the point where it would start the ramp.
    put_shot(4);
    core_at(0, fix(3), 1);
    hm.put32(PART + 40, 0x10000);
    hm.put8(PART + 52, 0x04);
    // A slot's colour state is 384 bytes and a colour uses 12 of them, three words of value and
    // three of step, so 32 colours fit. A count of 33 would run into the next slot's state.
    hm.poke_rom16(STAGE_MP_CORE_RECORD + 18, 33);
    const RowResult r = run_obj(STAGE_MP_STATE_CORE_TICK, PART);
    EXPECT_TRUE(declined_clean(r));
    EXPECT_TRUE(r.sound_msgs.empty());
}

TEST_F(MultipartEnemy, DestroyedCoreIsKnockedOffWithItsPointsRampAndSounds) {
    put_obj(hm, 5, 0, body_at(100, 50, 0, fix(60)));
    put_player(hm, 0, PlayerRec{}.lives(2).score(100));
    put_shot(4);
    core_at(0, fix(3), 1);
    hm.put32(PART + 40, 0x10000);
    // Flag 0x04 is already set at offset 52. The 0x24 expected below shows that the knock-off adds
    // 0x20 and keeps the rest.
    hm.put8(PART + 52, 0x04);
    hm.put8(PART + 79, 0x21);
    // A non-zero first word marks a ramp slot as busy. With slot 0 taken the ramp goes to slot 1,
    // whose header is 6 bytes further on and whose colour state is 384 bytes further on.
    hm.put16(PAL_RAMPS, 5);  // slot 0 busy
    const RowResult r = run_obj(STAGE_MP_STATE_CORE_TICK, PART);
    ASSERT_TRUE(r.done());
    // The core pays 10000 at once, on top of the 100 the player had. The pop-up below carries the
    // same number for display.
    EXPECT_EQ(score(0), 10100u);
    EXPECT_EQ(played(r), std::vector<uint8_t>{SOUND_SMALL_BURST});
    const GameObj popup = obj(obj_addr(3, 1)), debris = obj(obj_addr(3, 2));
    EXPECT_EQ(popup.handler(), OBJ_STATE_SCORE_POPUP);
    EXPECT_EQ(popup.param(), 10000u);
    EXPECT_EQ(debris.handler(), OBJ_STATE_FRAGMENT);
    // Losing the core sets a status bit and costs the body no hit points. They are taken later, if
    // the core flies off or the ship carrying it is lost.
    EXPECT_EQ(obj(BODY).get<uint8_t>(F_STATUS), MP_CORE_LOST);
    EXPECT_EQ(obj(BODY).hp(), fix(60));
    // The colours ramp toward the death colours over 30 frames in the first free slot.
    const uint32_t slot = PAL_RAMPS + 6, state = PAL_RAMP_COLOURS + 384;
    EXPECT_EQ(hm.ram16(slot), MP_CORE_RAMP_COUNT);
    EXPECT_EQ(hm.ram16(slot + 2), 30);
    EXPECT_EQ(hm.ram16(slot + 4), MP_CORE_PALETTE);
    // The colour state begins with the present value of the three components, followed at offset 6
    // by what each gains per frame. The steps are whole numbers cut toward zero, so 30 steps of
    // 2039 add 61170 of the 61184 needed.
    EXPECT_EQ(hm.ram16(state), 0x1000);
    EXPECT_EQ(hm.ram16(state + 6), 2039) << "(0xFF00 - 0x1000) / 30";
    EXPECT_EQ(hm.ram16(state + 8), 0xFEEF) << "-8192 / 30 is -273, toward zero";
    EXPECT_EQ(hm.ram16(state + 10), 0xFEAB) << "-10240 / 30 is -341, toward zero";
    const GameObj p = obj(PART);
    EXPECT_EQ(p.handler(), MP_STATE_CORE_KNOCKED_OFF);
    EXPECT_EQ(p.hit_by(), 0);
    EXPECT_EQ(p.coll_flags(), 0x24) << "immune to bomb power";
    // Attack was 1.0 before the run and is now 0, so the loose core does no damage to the ship
    // that has to touch it in order to catch it.
    EXPECT_EQ(p.attack(), 0);
    EXPECT_EQ(p.colour(), 0x21);
    EXPECT_EQ(p.speed(), 5);
    EXPECT_EQ(p.angle(), 192);
    // On the frame of the knock-off the core neither registers nor draws. The next state does both
    // from the following frame on.
    EXPECT_TRUE(coll_list(hm, COLL_TARGETS).empty());
    EXPECT_TRUE(tiles_from(SPRITE_FIRST).empty());
}

TEST_F(MultipartEnemy, DestroyedCoreSkipsItsRampWhenEverySlotIsBusy) {
    // Also: with group 3 full its pop-up and debris go to group 4, and its
    // sound is the other set's while that is on.
    put_obj(hm, 5, 0, body_at(100, 50));
    put_shot(4);
    // The core is at -1 and not at 0, so hit points below zero end it as well.
    core_at(-fix(1), fix(3), 1);
    // There are 16 slots with headers of 6 bytes. Marking each one busy leaves nowhere for the
    // ramp, and the knock-off has to go ahead without it.
    for (uint32_t s = 0; s < 16; s++) hm.put16(PAL_RAMPS + 6 * s, 1);
    fill_group(3);
    hm.put8(RAM_SND_ALT, 1);
    const RowResult r = run_obj(STAGE_MP_STATE_CORE_TICK, PART);
    hm.put8(RAM_SND_ALT, 0);
    EXPECT_EQ(live(4, OBJ_STATE_SCORE_POPUP).size(), 1u);
    EXPECT_EQ(live(4, OBJ_STATE_FRAGMENT).size(), 1u);
    ASSERT_TRUE(r.done());
    // The colour state of all 16 slots is looked through byte by byte: a ramp that found no slot
    // must not disturb one that is running.
    for (uint32_t a = PAL_RAMP_COLOURS; a < PAL_RAMP_COLOURS + 384 * 16; a++) ASSERT_FALSE(r.changed(a)) << hex(a);
    EXPECT_EQ(obj(PART).handler(), MP_STATE_CORE_KNOCKED_OFF);
    EXPECT_EQ(obj(BODY).get<uint8_t>(F_STATUS), MP_CORE_LOST);
    EXPECT_EQ(played(r), std::vector<uint8_t>{SOUND_SMALL_BURST + SOUND_ALT_SHIFT});
}

// A part whose animation never shows a frame, or whose frame is a grid too
// large to be real, declines before it writes anything.
TEST_F(MultipartEnemy, PartsDeclineOnFramesTheyCannotShow) {
    constexpr uint32_t BAD = 0x0E6000;
    put_grid_frame(hm, BAD, 0, 1, 0x700);  // no rows: 65536 of them
    const uint32_t tables = 0x0E6100;
    // Eight entries hold the same bad frame. The tether picks its frame by heading, so whichever
    // entry it takes here cannot be drawn.
    for (uint32_t i = 0; i < 8; i++) hm.poke_rom32(tables + 4 * i, BAD);
    enum Broken { FIXED_FRAME, ARMOUR_FRAME, ARMOUR_LIST, CORE_FRAME, CORE_LIST, CAPTURE_FRAME };
    struct Case {
        const char* what;
        Broken broken;
        uint32_t state, record;
        uint8_t status;
        uint16_t timer = 40;
    };
    // These are the parameters as the starts leave them, 6 bytes into an armour record and 8 into
    // the core's. The ticks are run without their starts, so the offsets have to be added by hand.
    constexpr uint32_t FRONT = STAGE_MP_ARMOUR_FRONT + 6, BACK = STAGE_MP_ARMOUR_BACK + 6, CORE_REC = STAGE_MP_CORE_RECORD + 8;
    constexpr uint8_t LOST = MP_CORE_LOST, CARRIED = MP_CORE_LOST | MP_CORE_TOUCHED;
    const Case cases[] = {
        {"fixed armour frame", FIXED_FRAME, STAGE_MP_STATE_ARMOUR_TICK, BACK, 0},
        {"armour animation frame", ARMOUR_FRAME, STAGE_MP_STATE_ARMOUR_TICK, FRONT, 0},
        {"armour animation without a frame", ARMOUR_LIST, STAGE_MP_STATE_ARMOUR_TICK, FRONT, 0},
        {"core frame", CORE_FRAME, STAGE_MP_STATE_CORE_TICK, CORE_REC, 0},
        {"core animation without a frame", CORE_LIST, STAGE_MP_STATE_CORE_TICK, CORE_REC, 0},
        {"knocked-off core frame", CORE_FRAME, MP_STATE_CORE_KNOCKED_OFF, CORE_REC, LOST},
        {"knocked-off core animation", CORE_LIST, MP_STATE_CORE_KNOCKED_OFF, CORE_REC, LOST},
        {"carried core frame", CORE_FRAME, KNOCKED_CORE_STATE_CARRIED, CORE_REC, CARRIED},
        {"carried core animation", CORE_LIST, KNOCKED_CORE_STATE_CARRIED, CORE_REC, CARRIED},
        {"capture frame", CAPTURE_FRAME, KNOCKED_CORE_STATE_CARRIED, CORE_REC, CARRIED, 1},
    };
    for (const Case& k : cases) {
        // The good records, lists and frame are rebuilt in each turn and then one of them is
        // broken. Without this the damage of earlier cases would remain, and a decline might have
        // the wrong cause.
        MultipartTest::put_core_record();
        put_anim_list(hm, STAGE_MP_ARMOUR_ANIM, {{2, mp_tile(ARMOUR_TILE)}, {-1, 0}});
        put_anim_list(hm, ROM_CORE_ANIM, {{3, mp_tile(CORE_TILE)}, {-1, 0}});
        put_grid_frame(hm, STAGE_MP_ARMOUR_FRAME, 2, MP_ARMOUR_FRAME_COLUMNS, MP_ARMOUR_FRAME_TILE);
        switch (k.broken) {
        case FIXED_FRAME: put_grid_frame(hm, STAGE_MP_ARMOUR_FRAME, 0, 2, 0x250); break;
        case ARMOUR_FRAME: put_anim_list(hm, STAGE_MP_ARMOUR_ANIM, {{2, BAD}}); break;
        // A list whose first step is already the end holds nothing to show. A search for a frame
        // that simply started over would not come to an end, so the part has to notice this and
        // decline.
        case ARMOUR_LIST: put_anim_list(hm, STAGE_MP_ARMOUR_ANIM, {{-1, 0}}); break;
        case CORE_FRAME: put_anim_list(hm, ROM_CORE_ANIM, {{3, BAD}, {-1, 0}}); break;
        case CORE_LIST: put_anim_list(hm, ROM_CORE_ANIM, {{-1, 0}}); break;
        // The carry's own frame is good here and the broken one belongs to the animation that
        // follows. With its timer at 1 the carry ends in this run, so the later frame has to be
        // checked before the carry writes its own changes.
        case CAPTURE_FRAME: put_anim_list(hm, MP_CORE_CAPTURE_ANIM, {{3, BAD}, {-1, 0}}); break;
        }
        pool_all_free(hm);
        put_obj(hm, 5, 0, body_at(100, 50, k.status));
        put_player(hm, 0, PlayerRec{}.lives(2).pixel_x(90).pixel_y(60));
        // The hit partner is the player and not a shot, because the carried core finds the ship it
        // follows through that field. The hit mark stays 0, so no state is led away from the frame
        // under test.
        GameObj p = as_started(GameObj{}).handler(k.state).parent(BODY).param(k.record).hp(fix(5)).hit_by(0)
                        .hit_partner(PLAYER_RECS[0]);
        p.put<int32_t>(F_HP_SEEN, fix(5));
        // The knocked-off core moves from its own position and not from the body's. It is put well
        // inside the bounds so that it stays in its flying state.
        if (k.state == MP_STATE_CORE_KNOCKED_OFF) p.pixel_x(100).pixel_y(100);
        p.timer(k.timer);
        put_obj(hm, 3, 0, p);
        const RowResult r = k.state == STAGE_MP_STATE_ARMOUR_TICK || k.state == STAGE_MP_STATE_CORE_TICK ? run_obj(k.state, PART) : run_fn(k.state, PART);
        EXPECT_TRUE(declined_clean(r)) << k.what;
        // Sounds are recorded apart from RAM, so a clean decline in memory says nothing about
        // them. A sound sent before declining would be heard again when the state is run another
        // way.
        EXPECT_TRUE(r.sound_msgs.empty()) << k.what;
    }
    // The tether's frame tables hold frames it cannot draw: the start declines before its sound.
    put_anim_list(hm, TETHER_FRAME_TABLES, {{4, tables}, {-1, 0}});
    pool_all_free(hm);
    put_obj(hm, 5, 0, body_at(100, 50, MP_CORE_LOST | MP_CORE_TOUCHED));
    // At x 200 the core is far more than 16 pixels from its place on the body, so the tether has
    // to draw and meets the bad frame. Closer in it would draw nothing and the case would prove
    // nothing.
    GameObj carried = GameObj{}.handler(KNOCKED_CORE_STATE_CARRIED).parent(BODY).pixel_x(200).pixel_y(56);
    // An end byte of 0 keeps the tether alive. A core that asks it to end would have it freed
    // before it looks for a frame.
    carried.put<uint8_t>(F_TETHER_END, 0);
    put_obj(hm, 3, 0, carried);
    put_obj(hm, 3, 1, GameObj{}.handler(KNOCKED_CORE_STATE_TETHER).parent(PART));
    const RowResult t = run_fn(KNOCKED_CORE_STATE_TETHER, obj_addr(3, 1));
    EXPECT_TRUE(declined_clean(t));
    EXPECT_TRUE(t.sound_msgs.empty());
}

// ---- the knocked-off core ------------------------------------------------------------------

class KnockedOffCore : public MultipartEnemy {
protected:
    // The core flying at pixel (x, y), angle 192, speed 5.
    uint32_t flying(int16_t x, int16_t y, uint8_t hit_by = 0) {
        // The core begins as core_at leaves it, with 0 hit points, and the fields of the flight
        // are written over that. The call also starts fresh lists, so use it after the body is
        // placed and before anything that counts sprites.
        const uint32_t a = core_at(0, 0, hit_by);
        hm.put16(a + 20, uint16_t(x));
        // Positions are a whole word and a fraction word, x at 20 and 22, y at 24 and 26. Clearing
        // the fractions makes the place after one step exact.
        hm.put16(a + 22, 0);
        hm.put16(a + 24, uint16_t(y));
        hm.put16(a + 26, 0);
        hm.put16(a + 32, 192);
        hm.put16(a + 66, 5);
        hm.put32(a, MP_STATE_CORE_KNOCKED_OFF);
        return a;
    }
};

// It drifts left and down while it spins and, on leaving the bounds, waits
// 60 frames off screen; D0's low word is the last coordinate compared.
TEST_F(KnockedOffCore, FlyingAwayStopsAtTheScreenBounds) {
    // Each frame moves it one pixel up and one left (to the integer words).
    const struct {
        // After the step, x from -32 to 320 and y from -24 to 240 count as inside. x is compared
        // first: at (-32, 100) it becomes -33 and stays in D0, while inside the range the later y
        // takes its place. At (-40, 300) both are outside and D0 holds -41, so y was not reached.
        int16_t x, y;
        bool out;
        int16_t d0;
    } cases[] = {
        {100, 100, false, 99}, {-31, 100, false, 99}, {-32, 100, true, -33}, {321, 100, false, 99},
        {322, 100, true, 321}, {100, -23, false, -24}, {100, -24, true, -25}, {100, 241, false, 240},
        {100, 242, true, 241}, {-40, 300, true, -41},
    };
    for (const auto& k : cases) {
        put_obj(hm, 5, 0, body_at(100, 50, MP_CORE_LOST));
        const uint32_t a = flying(k.x, k.y);
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        native_regs_t in;
        const RowResult r = run_fn(MP_STATE_CORE_KNOCKED_OFF, a, &in);
        ASSERT_TRUE(r.done());
        const GameObj p = obj(a);
        // Speed 5 up the screen (angle 192), then the drift of 0.75 left and 0.25 down.
        EXPECT_EQ(p.x(), fix(k.x) - 0xC000) << k.x << "," << k.y;
        // Speed counts in quarter pixels, so 5 is about 1.25 pixels up and the drift of 0.25 down
        // leaves one. Across, 0.75 to the left of a whole pixel already shows the pixel before it,
        // which is why the table speaks of one pixel each way.
        EXPECT_EQ(p.y(), fix(k.y) - 5 * SIN_ONE + 0x4000) << k.x << "," << k.y;
        EXPECT_EQ(p.angle(), 180) << "spun by 12";
        EXPECT_EQ(p.handler(), k.out ? KNOCKED_CORE_STATE_OFF_SCREEN : MP_STATE_CORE_KNOCKED_OFF);
        if (k.out) { EXPECT_EQ(p.timer(), 60); }
        EXPECT_EQ(int16_t(r.regs.d[0]), k.d0) << k.x << "," << k.y;
        EXPECT_EQ(r.regs.d[0] >> 16, uint32_t(p.pixel_x() & 0xFFF)) << "the draw's attribute long above";
        // A sprite takes 16 bytes, so A1 ends one sprite past the start.
        EXPECT_EQ(r.regs.a[1], SPRITE_FIRST + 16);
        EXPECT_EQ(r.regs.d[1] & 0xFFFF, 0u);
        // The loose core registers as a hazard and no longer as a target. It can be touched, which
        // is how a ship catches it, but shots pass it by.
        EXPECT_EQ(coll_list(hm, COLL_HAZARDS), std::vector<uint32_t>{a});
        EXPECT_TRUE(coll_list(hm, COLL_TARGETS).empty());
    }
}

// A touch turns the loose core into a carried one. The same run pays the ship, counts its capture,
// marks the body, shows the points and spawns the tether, and it sets up the circling that the
// carry goes on with.
TEST_F(KnockedOffCore, CaughtByAShipPaysThirtyThousandAndThrowsTheTether) {
    put_obj(hm, 5, 0, body_at(100, 50, MP_CORE_LOST));
    put_player(hm, 0, PlayerRec{}.lives(2).score(1).pixel_x(90).pixel_y(60));
    hm.put8(PLAYER_RECS[0] + F_CAPTURES, 2);
    const uint32_t a = flying(90, 60, 2);
    hm.put32(a + 54, PLAYER_RECS[0]);
    // The end byte is filled beforehand because the catch has to clear it. The tether reads this
    // byte from the core, and a value left there could end it as soon as it runs.
    hm.put8(a + F_TETHER_END, 7);
    native_regs_t in;
    hm.put8(RAM_SND_ALT, 1);
    const RowResult r = run_fn(MP_STATE_CORE_KNOCKED_OFF, a, &in);
    hm.put8(RAM_SND_ALT, 0);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(played(r), std::vector<uint8_t>{SOUND_CAUGHT + SOUND_ALT_SHIFT}) << "the other sound set is on";
    EXPECT_EQ(score(0), 30001u);
    EXPECT_EQ(hm.ram8(PLAYER_RECS[0] + F_CAPTURES), 3);
    EXPECT_EQ(obj(BODY).get<uint8_t>(F_STATUS), MP_CORE_LOST | MP_CORE_TOUCHED);
    // The body is given the ship as its hit partner too, so later states that have just the body
    // at hand can still find who made the catch.
    EXPECT_EQ(obj(BODY).hit_partner(), PLAYER_RECS[0]);
    // The pop-up is spawned before the tether, so it gets the lower slot. The registers depend on
    // this order: A1 keeps the pop-up and D0 holds the result of the later spawn.
    const uint32_t popup = obj_addr(3, 1), tether = obj_addr(3, 2);
    EXPECT_EQ(obj(popup).handler(), OBJ_STATE_SCORE_POPUP_PLACED);
    EXPECT_EQ(obj(popup).param(), 30000u);
    EXPECT_EQ(obj(popup).x(), fix(90));
    EXPECT_EQ(obj(popup).y(), fix(60));
    EXPECT_EQ(obj(tether).handler(), KNOCKED_CORE_STATE_TETHER);
    EXPECT_EQ(obj(tether).parent(), a);
    EXPECT_EQ(obj(tether).param(), 0u);
    const GameObj p = obj(a);
    EXPECT_EQ(p.get<uint8_t>(F_TETHER_END), 0);
    EXPECT_EQ(p.angle(), 0);
    EXPECT_EQ(p.speed(), 96);
    // The carry lasts 80 frames. The timer is first read as 80 on the frame after the catch and as
    // 1 on the eightieth, where the carry ends.
    EXPECT_EQ(p.timer(), 80);
    EXPECT_EQ(p.handler(), KNOCKED_CORE_STATE_CARRIED);
    native_regs_t want = returned_regs(StackCall{}, in);
    want.d[0] = tether;
    want.a[1] = popup;
    EXPECT_TRUE(same_regs(r.regs, want));
}

TEST_F(KnockedOffCore, CaughtWithNoRoomForThePopupLeavesTheBodyInA1) {
    put_obj(hm, 5, 0, body_at(100, 50, MP_CORE_LOST));
    // Filling group 3 from slot 1 leaves slot 0 for the core. With group 4 full as well both
    // spawns fail: the tether's failure is what D0 reports, and A1 still has the body since no
    // pop-up took its place.
    fill_group(3, 1);
    fill_group(4);
    const uint32_t a = flying(90, 60, 2);
    hm.put32(a + 54, PLAYER_RECS[0]);
    native_regs_t in;
    const RowResult r = run_fn(MP_STATE_CORE_KNOCKED_OFF, a, &in);
    ASSERT_TRUE(r.done());
    native_regs_t want = returned_regs(StackCall{}, in);
    want.d[0] = OBJ_NONE;
    want.a[1] = BODY;
    EXPECT_TRUE(same_regs(r.regs, want));
    EXPECT_EQ(obj(a).handler(), KNOCKED_CORE_STATE_CARRIED) << "carried even without its tether";

    // With only group 3 full the pop-up and the tether take group 4.
    pool_all_free(hm);
    put_obj(hm, 5, 0, body_at(100, 50, MP_CORE_LOST));
    const uint32_t b = flying(90, 60, 2);
    hm.put32(b + 54, PLAYER_RECS[0]);
    fill_group(3);
    const RowResult spilled = run_fn(MP_STATE_CORE_KNOCKED_OFF, b, &in);
    ASSERT_TRUE(spilled.done());
    EXPECT_EQ(obj(obj_addr(4, 0)).handler(), OBJ_STATE_SCORE_POPUP_PLACED);
    EXPECT_FALSE(obj_is_free(hm, 4, 0));
    EXPECT_EQ(obj(obj_addr(4, 1)).handler(), KNOCKED_CORE_STATE_TETHER);
    EXPECT_FALSE(obj_is_free(hm, 4, 1));
    want.d[0] = obj_addr(4, 1);
    want.a[1] = obj_addr(4, 0);
    EXPECT_TRUE(same_regs(spilled.regs, want));
}

TEST_F(KnockedOffCore, EndsWithItsDyingBody) {
    put_obj(hm, 5, 0, body_at(100, 50, MP_CORE_LOST | MP_DYING));
    // The core is being touched while its body dies. The dying body is tested first, so the core
    // bursts and is not caught, and neither a tether nor a placed pop-up appears.
    const uint32_t a = flying(90, 60, 2);
    hm.put8(RAM_SND_ALT, 1);
    native_regs_t in;
    const RowResult r = run_fn(MP_STATE_CORE_KNOCKED_OFF, a, &in);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(played(r), std::vector<uint8_t>{SOUND_DESTROYED + SOUND_ALT_SHIFT});
    EXPECT_EQ(obj(a).handler(), MP_STATE_CORE_FREE);
    EXPECT_EQ(obj(obj_addr(3, 1)).handler(), OBJ_STATE_FRAGMENT);
    native_regs_t want = returned_regs(StackCall{}, in);
    want.d[0] = obj_addr(3, 1);
    // A1 keeps the body's address from the test of its status, and D0 holds the debris, the last
    // thing spawned.
    want.a[1] = BODY;
    EXPECT_TRUE(same_regs(r.regs, want));

    // With group 3 full the debris takes group 4.
    pool_all_free(hm);
    put_obj(hm, 5, 0, body_at(100, 50, MP_CORE_LOST | MP_DYING));
    const uint32_t b = flying(90, 60, 2);
    fill_group(3);
    const RowResult spilled = run_fn(MP_STATE_CORE_KNOCKED_OFF, b, &in);
    ASSERT_TRUE(spilled.done());
    EXPECT_EQ(live(4, OBJ_STATE_FRAGMENT).size(), 1u);
    EXPECT_EQ(spilled.regs.d[0], obj_addr(4, 0));
}

// Off screen the timer counts down with a signed compare: it runs out at any
// value of 1 or less, -32768 too, and the body's hit points go with it.
TEST_F(KnockedOffCore, OffScreenTakesTheBodysHitPointsWhenItsTimerRunsOut) {
    const struct {
        // The value 0x8000 tells two ways of counting apart. Taking 1 from -32768 wraps round to
        // 32767, so a test of the result's sign alone would see a long wait, while a compare that
        // heeds the overflow sees that the time is up.
        uint16_t timer;
        bool expires;
    } cases[] = {{60, false}, {2, false}, {1, true}, {0, true}, {0x8000, true}, {0x7FFF, false}};
    for (const auto& k : cases) {
        put_obj(hm, 5, 0, body_at(100, 50, MP_CORE_LOST, fix(40)));
        const uint32_t a = flying(400, 60);
        hm.put32(a, KNOCKED_CORE_STATE_OFF_SCREEN);
        hm.put16(a + 6, k.timer);
        native_regs_t in;
        const RowResult r = run_fn(KNOCKED_CORE_STATE_OFF_SCREEN, a, &in);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(obj(a).timer(), uint16_t(k.timer - 1)) << hex(k.timer);
        EXPECT_EQ(obj(a).handler(), k.expires ? MP_STATE_CORE_FREE : KNOCKED_CORE_STATE_OFF_SCREEN) << hex(k.timer);
        // This is how flying away harms the enemy: the body's hit points go to 0 when the core's
        // wait is over, and the body then finds itself dead on its own.
        EXPECT_EQ(obj(BODY).hp(), k.expires ? 0 : fix(40)) << hex(k.timer);
        native_regs_t want = returned_regs(StackCall{}, in);
        want.a[1] = BODY;
        EXPECT_TRUE(same_regs(r.regs, want));
    }
    // With the body already dying the countdown is skipped. The timer stays at 30 and the hit
    // points at 40, since there is nobody left to punish.
    put_obj(hm, 5, 0, body_at(100, 50, MP_CORE_LOST | MP_DYING, fix(40)));
    const uint32_t a = flying(400, 60);
    hm.put32(a, KNOCKED_CORE_STATE_OFF_SCREEN);
    hm.put16(a + 6, 30);
    ASSERT_TRUE(run_fn(KNOCKED_CORE_STATE_OFF_SCREEN, a).done());
    EXPECT_EQ(obj(a).handler(), MP_STATE_CORE_FREE);
    EXPECT_EQ(obj(a).timer(), 30) << "a dying body ends it at once";
    EXPECT_EQ(obj(BODY).hp(), fix(40));
}

// ---- the carried core --------------------------------------------------------------------

class CarriedCore : public MultipartEnemy {
protected:
    // The core carried by player 1 at pixel (90, 60) with `timer` frames left.
    uint32_t carried(uint16_t timer) {
        // The base colour 0x17 is there for the end of the carry, when the core takes it as its
        // own colour. The 40 hit points let a test see whether the carry took them.
        put_obj(hm, 5, 0, body_at(100, 50, MP_CORE_LOST | MP_CORE_TOUCHED, fix(40)).base_colour(0x17));
        put_player(hm, 0, PlayerRec{}.lives(2).pixel_x(90).pixel_y(60));
        const uint32_t a = core_at(0, 0);
        hm.put32(a, KNOCKED_CORE_STATE_CARRIED);
        // Offset 54 is the hit partner, the ship that the core follows. Angle 0 and speed 96 are
        // the values the catch leaves behind.
        hm.put32(a + 54, PLAYER_RECS[0]);
        hm.put16(a + 32, 0);
        hm.put16(a + 66, 96);
        hm.put16(a + 6, timer);
        hm.put8(a + 28, 0x02);
        return a;
    }
};

TEST_F(CarriedCore, FollowsTheShipFlashesAndShakesTheBody) {
    // The four timers all keep the carry going. 2 is the last ordinary value to do so, and 0x8000
    // does too, because one less is 32767 and the carry tests that result. The off-screen wait
    // treats the same value as run out, so the two countdowns cannot share one test.
    for (const uint16_t timer : {80, 78, 2, 0x8000}) {
        const uint32_t a = carried(timer);
        hm.put16(PAL_QUEUE_COUNT, 0);
        const uint32_t seed = hm.ram32(RAM_RNG_SEED);
        native_regs_t in;
        const RowResult r = run_fn(KNOCKED_CORE_STATE_CARRIED, a, &in);
        ASSERT_TRUE(r.done());
        const GameObj p = obj(a);
        // At the ship plus (12, 8), then one step of 96 along angle 0, spun by 16.
        EXPECT_EQ(p.x(), fix(102) + 96 * SIN_ONE) << timer;
        EXPECT_EQ(p.y(), fix(68));
        EXPECT_EQ(p.angle(), 0xF0);
        EXPECT_EQ(p.handler(), KNOCKED_CORE_STATE_CARRIED);
        EXPECT_EQ(p.timer(), timer - 1);
        EXPECT_EQ(tiles_from(SPRITE_FIRST), std::vector<uint16_t>{CORE_TILE});
        // Colours flash with bit 1 of the timer's low byte.
        EXPECT_EQ(hm.ram32(PAL_QUEUE + 2), (timer & 2) ? ROM_WARP_COLOURS : ROM_CORE_DEATH_COLOURS) << timer;
        EXPECT_EQ(hm.ram16(PAL_QUEUE), MP_CORE_RAMP_COUNT);
        EXPECT_EQ(hm.ram16(PAL_QUEUE + 6), MP_CORE_PALETTE);
        const std::vector<uint32_t> d = draws(seed, 2);
        // A draw read as a signed word and multiplied by 4 is a shift of at most 2 pixels either
        // way in 16.16. The first draw moves x and the second y.
        EXPECT_EQ(obj(BODY).x(), fix(100) + 4 * int16_t(hi(d[0])));
        EXPECT_EQ(obj(BODY).y(), fix(50) + 4 * int16_t(hi(d[1])));
        native_regs_t want = returned_regs(StackCall{}, in);
        want.d[0] = uint32_t((p.pixel_x() & 0xFFF) << 16) | 0x0205;  // its flip over the frame's attribute
        want.d[1] = (in.d[1] & 0xFFFF0000) | 0x0200;
        want.a[1] = SPRITE_FIRST + 16;
        EXPECT_TRUE(same_regs(r.regs, want)) << timer;
    }
}

TEST_F(CarriedCore, ShipDestroyedTakesTheBodysHitPoints) {
    const uint32_t a = carried(40);
    // Bit 0 of the byte at 101 in the player's record is what the carry reads as a lost ship.
    hm.put8(PLAYER_RECS[0] + 101, 0x01);
    native_regs_t in;
    const RowResult r = run_fn(KNOCKED_CORE_STATE_CARRIED, a, &in);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(obj(BODY).hp(), 0);
    EXPECT_EQ(obj(a).handler(), MP_STATE_CORE_FREE);
    native_regs_t want = returned_regs(StackCall{}, in);
    want.a[1] = BODY;
    EXPECT_TRUE(same_regs(r.regs, want));
    // Four bytes of the body's hit points and the core's handler are the whole effect. The timer
    // does not count, no position changes and nothing is drawn in this frame.
    EXPECT_TRUE(writes_only(r, {{BODY + 36, BODY + 39}, {a, a + 3}}));
}

// The carry ends: the tether is told to end, the body ramps to its captured
// colours and the capture animation starts from the record's list.
TEST_F(CarriedCore, CarryEndStartsTheCaptureAnimation) {
    // The carry runs out on a timer read at 1 or less, 0 and below too.
    for (const uint16_t timer : {1, 0, 0xFFFF}) {
        SCOPED_TRACE(timer);
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        // The turn before left its ramp in slot 1, so that slot is freed again. Slot 0 is made
        // busy below, and the ramp is expected in slot 1 in each turn.
        hm.put16(PAL_RAMPS + 6, 0);
        const uint32_t a = carried(timer);
        hm.put16(PAL_RAMPS, 2);  // slot 0 busy
        hm.put16(a + 58, 0x0006);  // the carry's animation cursor and count, cleared for the new list
        hm.put16(a + 62, 0x0300);
        native_regs_t in;
        const RowResult r = run_fn(KNOCKED_CORE_STATE_CARRIED, a, &in);
        ASSERT_TRUE(r.done());
        const GameObj p = obj(a);
        // The core cannot free the tether itself, so it leaves 0xFF in its own record. The tether
        // reads that when it runs later in the same frame, stops its sound and frees its slot.
        EXPECT_EQ(p.get<uint8_t>(F_TETHER_END), 0xFF);
        EXPECT_EQ(obj(BODY).get<uint8_t>(F_STATUS), MP_CORE_LOST | MP_CORE_TOUCHED | MP_CAPTURING);
        // The flashing colours are over: the core takes the base colour of the body, and the flip
        // it had while carried is cleared so that the new animation starts the right way round.
        EXPECT_EQ(p.colour(), 0x17);
        EXPECT_EQ(p.flip(), 0);
        EXPECT_EQ(p.get<int16_t>(F_PART_DX), 12);
        EXPECT_EQ(p.get<int16_t>(F_PART_DY), -4);
        // The parameter now points at the capture animation's list and no longer into the core's
        // record. Code that needs the record has to read it before this point.
        EXPECT_EQ(p.param(), MP_CORE_CAPTURE_ANIM);
        EXPECT_EQ(p.frame(), mp_tile(CAPTURE_TILE));
        EXPECT_EQ(hm.ram16(a + 58), 0) << "at its list's first step";
        EXPECT_EQ(hm.ram16(a + 62), 1);
        EXPECT_EQ(p.pixel_x(), obj(BODY).pixel_x() + 12) << "at its new offsets on the shaken body";
        EXPECT_EQ(p.pixel_y(), obj(BODY).pixel_y() - 4);
        EXPECT_EQ(p.handler(), KNOCKED_CORE_STATE_CAPTURE_GOES_ON);
        EXPECT_EQ(obj(BODY).hp(), fix(40));
        const uint32_t slot = PAL_RAMPS + 6;
        EXPECT_EQ(hm.ram16(slot), MP_CORE_RAMP_COUNT);
        EXPECT_EQ(hm.ram16(slot + 2), 80);
        EXPECT_EQ(hm.ram16(PAL_RAMP_COLOURS + 384), 0x4000) << "from the capture start colours";
        // The step is 32768 / 80 = 409.6, cut to 409.
        EXPECT_EQ(hm.ram16(PAL_RAMP_COLOURS + 384 + 6), uint16_t((0xC000 - 0x4000) / 80)) << "to the captured ones";
        // Two sprites come out of this one run. The carry still draws the core at the ship, and
        // then the first frame of the capture is drawn at the body.
        EXPECT_EQ(tiles_from(SPRITE_FIRST), (std::vector<uint16_t>{CORE_TILE, CAPTURE_TILE}));
        native_regs_t want = returned_regs(StackCall{}, in);
        want.d[0] = slot;
        want.d[1] = (in.d[1] & 0xFFFF0000) | 0x0200;  // from the carry's draw
        want.a[1] = BODY;
        EXPECT_TRUE(same_regs(r.regs, want));
    }
}

TEST_F(CarriedCore, ACaptureRampPastASlotDeclines) {
    const uint32_t a = carried(1);
    // The same count word as for the knock-off, one more than a slot holds. The ramp starts late
    // in the carry's run, after the core and the body have been moved, so the count has to be
    // checked before any of that is written.
    hm.poke_rom16(STAGE_MP_CORE_RECORD + 18, 33);
    EXPECT_TRUE(declined_clean(run_fn(KNOCKED_CORE_STATE_CARRIED, a)));
}

TEST_F(CarriedCore, CaptureAnimationZeroWordsFlipAndItsEndMarksTheEnemyCaptured) {
    struct Case {
        const char* what;
        std::vector<uint16_t> list;
        uint32_t state;
        uint8_t flip;
        uint8_t status;
    };
    const std::vector<uint16_t> frame = step(4, mp_tile(CAPTURE_TILE)), zero = {0}, end = {0xFFFF};
    // Several short lists are strung together into one, so a case can be written as its steps in
    // order.
    auto join = [](std::initializer_list<std::vector<uint16_t>> parts) {
        std::vector<uint16_t> out;
        for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
        return out;
    };
    const uint8_t capturing = MP_CORE_LOST | MP_CORE_TOUCHED | MP_CAPTURING;
    // A zero word sets the flip bit and the search goes on to the next word. Two of them still
    // leave 1, so the bit is set and not toggled. A negative word ends the list, 0xFFFE as well as
    // 0xFFFF, and then the touched and capturing bits give way to the captured one.
    const Case cases[] = {
        {"zero word then a frame", join({zero, frame, end}), KNOCKED_CORE_STATE_CAPTURE_GOES_ON, 1, capturing},
        {"frame", join({frame, end}), KNOCKED_CORE_STATE_CAPTURE_GOES_ON, 0, capturing},
        {"end", end, MP_STATE_CORE_FREE, 0, MP_CORE_LOST | MP_CAPTURED},
        {"zero words then the end", join({zero, zero, {0xFFFE}}), MP_STATE_CORE_FREE, 1, MP_CORE_LOST | MP_CAPTURED},
    };
    for (const Case& k : cases) {
        put_words(hm, MP_CORE_CAPTURE_ANIM, {k.list});
        const uint32_t a = carried(1);
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        ASSERT_TRUE(run_fn(KNOCKED_CORE_STATE_CARRIED, a).done()) << k.what;
        EXPECT_EQ(obj(a).handler(), k.state) << k.what;
        EXPECT_EQ(obj(a).flip(), k.flip) << k.what;
        EXPECT_EQ(obj(BODY).get<uint8_t>(F_STATUS), k.status) << k.what;
        // When the list ends without a frame there is just the sprite of the carry. The captured
        // state is entered in that same run, and the core's next state frees it.
        EXPECT_EQ(tiles_from(SPRITE_FIRST).size(), k.state == KNOCKED_CORE_STATE_CAPTURE_GOES_ON ? 2u : 1u) << k.what;
    }
}

TEST_F(CarriedCore, CaptureAnimationOfNothingButZeroWordsDeclines) {
    // The zeros fill 256 words from the start of the list. Each zero tells the search to read on,
    // so without a limit it would run out of the list and take other data for steps.
    for (uint32_t i = 0; i < 0x200; i += 2) hm.poke_rom16(MP_CORE_CAPTURE_ANIM + i, 0);
    const uint32_t a = carried(1);
    EXPECT_TRUE(declined_clean(run_fn(KNOCKED_CORE_STATE_CARRIED, a)));
}

// ---- the tether --------------------------------------------------------------------------

class CoreTether : public MultipartEnemy {
protected:
    // The tether is put in the slot after the core, so the core has already run when the tether
    // looks at it in the same frame.
    static constexpr uint32_t CORE = obj_addr(3, 0), T = obj_addr(3, 1);
    // The body at (100, 50); the core at pixel (x, y), its place on the body
    // at offsets (dx, dy); the tether in `state`.
    void put_tether(uint32_t state, int16_t x, int16_t y, int16_t dx = -20, int16_t dy = 6, int16_t speed = 32) {
        put_obj(hm, 5, 0, body_at(100, 50, MP_CORE_TOUCHED | MP_CORE_LOST));
        // The core has half a pixel and a quarter pixel as fractions. The tether has to start from
        // the whole position, fractions too, or its first sprite may land one pixel off.
        GameObj core = GameObj{}.handler(KNOCKED_CORE_STATE_CARRIED).parent(BODY).x(fix(x) + 0x8000).y(fix(y) + 0x4000);
        core.put<uint8_t>(F_TETHER_END, 0);  // the byte after it is left filled
        core.put<int16_t>(F_PART_DX, dx);
        core.put<int16_t>(F_PART_DY, dy);
        put_obj(hm, 3, 0, core);
        // Hit points, flip, zoom and timer hold leftovers here. The start has to clear them, while
        // the later states must work with what they find.
        put_obj(hm, 3, 1, as_started(GameObj{}).handler(state).parent(CORE).speed(speed).hp(5).flip(0x55).zoom_y(0x44).timer(15));
    }
    std::vector<uint16_t> drawn() const { return tiles_from(SPRITE_FIRST); }
};

// Next to its place on the body the tether draws nothing; D0 and D1 keep the
// distances of the last test.
TEST_F(CoreTether, AtItsPlaceItDrawsNothing) {
    // Just outside 16 pixels either way it draws.
    for (const auto& [dx, dy] :
         std::initializer_list<std::pair<int16_t, int16_t>>{{17, 0}, {-17, 0}, {0, 17}, {0, -17}}) {
        // The place on the body is (100 - 20, 50 + 6) = (80, 56), and the core is set off from it
        // by the given distance. The other axis stays at 0, so each case tests one side of one
        // limit.
        put_tether(MP_TETHER, int16_t(80 - dx), int16_t(56 - dy));
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        ASSERT_TRUE(run_fn(MP_TETHER, T).done());
        EXPECT_FALSE(drawn().empty()) << dx << "," << dy;
    }
    // The core is 16 pixels off along both axes, more than 22 in a straight line, and still
    // nothing is drawn. The limit is therefore tested along each axis by itself.
    put_tether(MP_TETHER, 80 + 16, 56 - 16);
    hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
    native_regs_t in;
    const RowResult r = run_fn(MP_TETHER, T, &in);
    ASSERT_TRUE(r.done());
    EXPECT_TRUE(drawn().empty());
    EXPECT_EQ(obj(T).handler(), TETHER_STATE_TICK);
    EXPECT_EQ(obj(T).timer(), 0);
    EXPECT_EQ(obj(T).x(), fix(96) + 0x8000) << "at the core";
    EXPECT_EQ(obj(T).get<uint32_t>(54), MP_TETHER_TABLES);
    native_regs_t want = returned_regs(StackCall{}, in);
    // Distances run from the core to the place: 80 - 96 = -16 across in D0 and 56 - 40 = 16 down
    // in D1. Just the low words are replaced, so the high words of the caller stay.
    want.d[0] = (in.d[0] & 0xFFFF0000) | uint16_t(-16);
    want.d[1] = (in.d[1] & 0xFFFF0000) | 16;
    want.a[1] = CORE;
    EXPECT_TRUE(same_regs(r.regs, want));
}

// Far from the body it draws 20 sprites: the first ten wander off the line,
// the rest head straight for the place, and each picks its frame and flip by
// its heading.
TEST_F(CoreTether, FarAwayItDrawsTwentySpritesAndWandersForTheFirstTen) {
    // The flip table is made to return the number of the quarter, so the flip bits of a sprite can
    // be compared directly with the quarter worked out from its heading.
    hm.poke_rom_bytes(ROM_QUADRANT_FLIP, {0x00, 0x01, 0x02, 0x03});
    put_tether(MP_TETHER, 80 + 700, 56);
    const uint32_t seed = hm.ram32(RAM_RNG_SEED);
    native_regs_t in;
    const RowResult r = run_fn(MP_TETHER, T, &in);
    ASSERT_TRUE(r.done());
    const std::vector<uint16_t> tiles = drawn();
    ASSERT_EQ(tiles.size(), 20u);
    // The first sprite one step of 8 pixels from the core along its wandering heading.
    const uint8_t h0 = uint8_t(128 + (hi(draws(seed, 1)[0]) & 63) - 32);
    const std::vector<SpriteDrawn> sprites = drawn_sprites(hm);
    // A sprite's position field has 12 bits with a sign. Shifting left by 4 and back as a signed
    // word restores a negative coordinate. The x part uses the table entry 64 further on, a
    // quarter turn, which turns the sine into a cosine.
    EXPECT_EQ(int16_t(sprites[0].x << 4) >> 4, int32_t(fix(780) + 0x8000 + 32 * sin_entry((h0 + 64) & 255)) >> 16);
    EXPECT_EQ(int16_t(sprites[0].y << 4) >> 4, int32_t(fix(56) + 0x4000 + 32 * sin_entry(h0)) >> 16);
    EXPECT_EQ(obj(T).timer(), 21);
    // One draw belongs to each of the ten wandering sprites. The straight ten make none, so a
    // change in how many wander also changes the random numbers of later objects.
    EXPECT_EQ(hm.ram32(RAM_RNG_SEED), [&] {
        uint32_t s = seed;
        for (int i = 0; i < 10; i++) s = step_main(s);
        return s;
    }()) << "ten draws";
    // Heading 128 (left) for the straight ones: frame (128 + 72) / 16 % 8 = 4, the flip of
    // quarter ((128 + 8) / 64 + 1) % 4 = 3; each sprite two steps of 8 pixels on from the last.
    for (uint32_t i = 10; i < 20; i++) {
        EXPECT_EQ(tiles[i], TETHER_TILE + 4) << i;
        EXPECT_EQ(hm.ram8(SPRITE_FIRST + 16 * i + 8) & 0x03, 0x03) << i;
        if (i > 10) {
            // The shift by 4 leaves the positions in sixteenths, so 16 pixels to the left are
            // -256. The tolerance of 16 is one pixel, for the fraction that is cut off and the
            // slight slope of the path.
            EXPECT_NEAR(int16_t(sprites[i].x << 4) - int16_t(sprites[i - 1].x << 4), -16 * 16, 16) << i;
        }
    }
    // The wandering ones are each a random turn of -32..31 off heading 128.
    const std::vector<uint32_t> d = draws(seed, 10);
    for (uint32_t i = 0; i < 10; i++) {
        // The six low bits of the draw turn the heading to between 96 and 159. At 96 the frame is
        // 168 / 16 = 10, less 8 is 2, with quarter 2; at 159 it is 231 / 16 = 14, less 8 is 6,
        // with quarter 3.
        const uint8_t heading = uint8_t(128 + (hi(d[i]) & 63) - 32);
        EXPECT_EQ(tiles[i], TETHER_TILE + ((((heading + 72) & 255) >> 4) & 7)) << i;
        EXPECT_EQ(hm.ram8(SPRITE_FIRST + 16 * i + 8) & 0x03, (((heading + 8) >> 6) + 1) & 3) << i;
    }
    EXPECT_EQ(obj(T).handler(), TETHER_STATE_TICK);
    // The last heading, about 128 (to the left) as the path drifted, kept in
    // the word as a byte without a sign.
    EXPECT_NEAR(obj(T).angle(), 128, 8);
    EXPECT_EQ(r.regs.a[1], CORE);
    // 40 steps of 8 pixels leave it far short of the body, 700 pixels to the left.
    EXPECT_LT(int16_t(r.regs.d[0]), -300);
    // Forty steps of 8 pixels cover 320 of the 700 at best, and the wandering ones a little less,
    // so roughly 380 pixels remain. The sign is negative because the place lies to the left.
    EXPECT_GT(int16_t(r.regs.d[0]), -700);
}

TEST_F(CoreTether, StartPlaysItsSoundOnceItsFrameIsDrawn) {
    for (const bool alt : {true, false}) {
        // The tether comes in with speed 7, and the start has to set 32 in its place, which gives
        // the steps of 8 pixels. At 100 pixels from its place it is sure to draw.
        put_tether(KNOCKED_CORE_STATE_TETHER, 80 + 100, 56, -20, 6, 7);
        hm.put8(RAM_SND_ALT, alt ? 1 : 0);
        const RowResult r = run_fn(KNOCKED_CORE_STATE_TETHER, T);
        hm.put8(RAM_SND_ALT, 0);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(played(r), std::vector<uint8_t>{uint8_t(alt ? SOUND_TETHER + SOUND_ALT_SHIFT : SOUND_TETHER)});
    }
    put_tether(KNOCKED_CORE_STATE_TETHER, 80 + 100, 56, -20, 6, 7);
    const RowResult r = run_fn(KNOCKED_CORE_STATE_TETHER, T);
    ASSERT_TRUE(r.done());
    const GameObj t = obj(T);
    EXPECT_EQ(t.speed(), 32);
    EXPECT_EQ(t.hp(), 0) << "fields cleared";
    EXPECT_EQ(t.zoom_y(), 0);
    EXPECT_EQ(t.handler(), TETHER_STATE_TICK);
    EXPECT_FALSE(drawn().empty());

    // A frame that cannot be drawn declines before the sound goes out.
    put_tether(KNOCKED_CORE_STATE_TETHER, 80 + 100, 56);
    // The list of frame tables now ends at once and offers no frame. A sound sent first could not
    // be taken back, so the start settles whether it can draw before it plays.
    put_anim_list(hm, TETHER_FRAME_TABLES, {{-1, 0}});
    const RowResult d = run_fn(KNOCKED_CORE_STATE_TETHER, T);
    EXPECT_TRUE(declined_clean(d));
    EXPECT_TRUE(d.sound_msgs.empty());
}

// With the alternative sound set on, every sound, the one stopped too, is 83 higher.
TEST_F(CoreTether, EndsWhenTheCoreSaysSo) {
    using Msgs = std::vector<std::vector<uint8_t>>;
    for (const bool alt : {false, true}) {
        // The commands and their channels (the command's low 7 bits).
        const uint8_t tether = uint8_t(alt ? SOUND_TETHER + SOUND_ALT_SHIFT : SOUND_TETHER), tether_ch = tether & 0x7F;
        const uint8_t ends = uint8_t(alt ? SOUND_TETHER_END + SOUND_ALT_SHIFT : SOUND_TETHER_END);
        // The first byte of a message is its own length. The channel of the tether's sound is
        // cleared before the closing sound is sent, and the channel number follows from the
        // command actually played, so it differs between the two sound sets.
        const Msgs stop_and_end = {
            {4, 0x86, tether_ch, 0}, {3, 0x82, tether_ch}, {3, 0x81, ends}, {4, 0x86, ends, ends}};
        for (const uint32_t state : {KNOCKED_CORE_STATE_TETHER, MP_TETHER, TETHER_STATE_TICK}) {
            SCOPED_TRACE(testing::Message() << hex(state) << (alt ? " alternative sounds" : ""));
            put_tether(state, 80 + 100, 56);
            // This is the value the core writes when its carry ends. In all three states the
            // tether answers it in the same run by freeing itself, without drawing once more.
            hm.put8(CORE + F_TETHER_END, 0xFF);
            // The channel byte says what is playing. The start finds it silent because its own
            // sound has not gone out yet; for the other two states the tether's sound has to be
            // playing, or there would be nothing to stop.
            hm.put8(RAM_SND_CHANNELS + tether_ch, state == KNOCKED_CORE_STATE_TETHER ? 0 : tether_ch);
            hm.put8(RAM_SND_ALT, alt ? 1 : 0);
            const RowResult r = run_fn(state, T);
            hm.put8(RAM_SND_ALT, 0);
            ASSERT_TRUE(r.done());
            EXPECT_TRUE(obj_is_free(hm, 3, 1));
            EXPECT_TRUE(drawn().empty());
            // The start's own sound goes out first and is stopped at once.
            Msgs want = stop_and_end;
            if (state == KNOCKED_CORE_STATE_TETHER)
                want.insert(want.begin(), {{3, 0x81, tether_ch}, {4, 0x86, tether_ch, tether}});
            EXPECT_EQ(r.sound_msgs, want);
            EXPECT_EQ(hm.ram8(RAM_SND_CHANNELS + tether_ch), 0);
        }
    }
}

// ---- the smoke emitter ---------------------------------------------------------------------

class SmokeEmitter : public MultipartEnemy {
protected:
    static constexpr uint32_t S = obj_addr(3, 0);
    void put_smoke(uint32_t state, uint8_t status, uint16_t body_timer = 600) {
        pool_all_free(hm);
        // Both fractions are filled with different values, so the tests can see exactly how far
        // the body sank and that a captured body was not moved at all.
        put_obj(hm, 5, 0, body_at(100, 50, status).timer(body_timer).rel_x(0x1000).rel_y(0x2000));
        put_obj(hm, 3, 0, GameObj{}.handler(state).parent(BODY));
    }
};

TEST_F(SmokeEmitter, WaitsForTheBodyToDieBeCapturedOrGo) {
    // The first state does nothing but lead to the waiting one. The emitter stays there while the
    // enemy lives, reading the body's status through its parent.
    put_smoke(MP_STATE_SMOKE, 0);
    ASSERT_TRUE(run_obj(MP_STATE_SMOKE, S).done());
    EXPECT_EQ(obj(S).handler(), SMOKE_STATE_WAIT);
    const struct {
        // Dying or captured wakes the emitter, while a lost, touched or capturing core and the
        // armour kill mark do not. Gone is tested before dying: with both set the emitter goes
        // straight to being freed and no burst is made.
        uint8_t status;
        uint32_t next;
    } cases[] = {{0, SMOKE_STATE_WAIT},
                 {MP_CORE_LOST | MP_CORE_TOUCHED | MP_CAPTURING | MP_ARMOUR_KILL, SMOKE_STATE_WAIT},
                 {MP_DYING, SMOKE_STATE_EMIT},
                 {MP_CAPTURED, SMOKE_STATE_EMIT},
                 {MP_GONE | MP_DYING, SMOKE_STATE_FREE}};
    for (const auto& k : cases) {
        put_smoke(SMOKE_STATE_WAIT, k.status);
        const RowResult r = run_obj(SMOKE_STATE_WAIT, S);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(obj(S).handler(), k.next) << int(k.status);
    }
    ASSERT_TRUE(run_obj(SMOKE_STATE_FREE, S).done());
    EXPECT_TRUE(obj_is_free(hm, 3, 0));
}

// Dying, the body sinks and the emitter puffs on every fourth frame: a smoke
// puff and a debris piece at the same random offset, and sometimes a sound.
TEST_F(SmokeEmitter, DyingBodySinksAndPuffsEveryFourthFrame) {
    // Frames 0x40 and 0x44 have their two low bits clear and puff. 0x44 is there because it is not
    // a multiple of 8, the pace of a captured body.
    for (const uint16_t frame : {0x40, 0x41, 0x42, 0x44}) {
        put_smoke(SMOKE_STATE_EMIT, MP_DYING);
        hm.put16(RAM_GAME_FRAME, frame);
        // The y offset's draw has its bits 4 and 5 set: the offset spans 32 pixels, no more;
        // the sound's draw has its two low bits clear and bit 2 set, which the test leaves out.
        const uint32_t seed = seed_where(
            3, [](const std::vector<uint32_t>& d) { return (hi(d[2]) & 7) == 4 && (hi(d[1]) & 48) == 48; });
        hm.put32(RAM_RNG_SEED, seed);
        const RowResult r = run_obj(SMOKE_STATE_EMIT, S);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(obj(BODY).x(), fix(100) + 0x1000 - 0x4000) << frame;
        EXPECT_EQ(obj(BODY).y(), fix(50) + 0x2000 + 0x8000);
        // The body went from 100.0625 to 99.8125 across and from 50.125 to 50.625 down, so its
        // whole pixels are 99 and 50. The emitter copies them after the sinking; copied before, x
        // would still be 100.
        EXPECT_EQ(obj(S).pixel_x(), 99) << "at the body's new position";
        EXPECT_EQ(obj(S).pixel_y(), 50);
        EXPECT_EQ(obj(S).handler(), SMOKE_STATE_EMIT);
        if (frame & 3) {
            EXPECT_TRUE(obj_is_free(hm, 3, 1)) << frame;
            EXPECT_TRUE(r.sound_msgs.empty());
            continue;
        }
        const std::vector<uint32_t> d = draws(seed, 3);
        // The offsets travel in one parameter, x in the top byte and y in the next, each as a
        // signed byte. x runs from -32 to 31 and y from -16 to 15. A y draw with bits 4 and 5 set
        // gives 0 to 15; were bit 5 kept, it would give at least 32.
        const uint32_t offsets = uint32_t((hi(d[0]) & 63) - 32) << 24 | uint32_t(((hi(d[1]) & 31) - 16) & 0xFF) << 16;
        EXPECT_EQ(obj(obj_addr(3, 1)).handler(), OBJ_STATE_PUFFS);
        // Puff and debris share the upper half and differ in the lower one, so the two appear at
        // the same spot. The pair is made from a single pair of draws.
        EXPECT_EQ(obj(obj_addr(3, 1)).param(), offsets | 0x0600);
        EXPECT_EQ(obj(obj_addr(3, 2)).handler(), OBJ_STATE_FRAGMENT);
        EXPECT_EQ(obj(obj_addr(3, 2)).param(), offsets | 2);
        EXPECT_EQ(played(r), std::vector<uint8_t>{SOUND_SMALL_BURST}) << frame;
    }
    // Without the sound when the third draw has either bit of 0x30000.
    for (const uint32_t bits : {1u, 2u, 3u}) {
        put_smoke(SMOKE_STATE_EMIT, MP_DYING);
        hm.put16(RAM_GAME_FRAME, 0x48);
        // The third draw decides on the sound, and each of its two low bits alone is enough to
        // keep it silent. On average one puff in four is heard.
        hm.put32(RAM_RNG_SEED, seed_where(3, [bits](const std::vector<uint32_t>& d) { return (hi(d[2]) & 3) == bits; }));
        const RowResult r = run_obj(SMOKE_STATE_EMIT, S);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(obj(obj_addr(3, 1)).handler(), OBJ_STATE_PUFFS);
        EXPECT_TRUE(r.sound_msgs.empty()) << bits;
    }
    // With group 3 full the puff and the debris go to group 4; the sound is
    // the other set's while that is on.
    put_smoke(SMOKE_STATE_EMIT, MP_DYING);
    fill_group(3);
    hm.put16(RAM_GAME_FRAME, 0x48);
    hm.put32(RAM_RNG_SEED, seed_where(3, [](const std::vector<uint32_t>& d) { return (hi(d[2]) & 3) == 0; }));
    hm.put8(RAM_SND_ALT, 1);
    const RowResult r = run_obj(SMOKE_STATE_EMIT, S);
    hm.put8(RAM_SND_ALT, 0);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(live(4, OBJ_STATE_PUFFS).size(), 1u);
    EXPECT_EQ(live(4, OBJ_STATE_FRAGMENT).size(), 1u);
    EXPECT_EQ(played(r), std::vector<uint8_t>{SOUND_SMALL_BURST + SOUND_ALT_SHIFT});
}

// Captured, it puffs on every eighth frame when a draw of 0..1023 reaches
// the body's captured timer.
TEST_F(SmokeEmitter, CapturedBodyPuffsMoreOftenAsItsTimeRunsDown) {
    const uint32_t seed = seed_where(4, [](const std::vector<uint32_t>& d) { return (hi(d[0]) & 0x3FF) == 500; });
    const struct {
        // The test is met at equality: 500 reaches a timer of 500 but not one of 501. A timer of
        // 0xFFFF counts as -1, which every draw reaches. The captured body starts at 1200, above
        // the largest draw of 1023, so it does not smoke at first.
        uint16_t frame, timer;
        bool puffs;
    } cases[] = {{0x80, 500, true}, {0x80, 501, false}, {0x80, 0xFFFF, true}, {0x84, 0, false}, {0x81, 0, false}};
    for (const auto& k : cases) {
        put_smoke(SMOKE_STATE_EMIT, MP_CAPTURED, k.timer);
        hm.put16(RAM_GAME_FRAME, k.frame);
        hm.put32(RAM_RNG_SEED, seed);
        ASSERT_TRUE(run_obj(SMOKE_STATE_EMIT, S).done());
        EXPECT_EQ(!obj_is_free(hm, 3, 1), k.puffs) << k.frame << " " << k.timer;
        EXPECT_EQ(obj(BODY).x(), fix(100) + 0x1000) << "a captured body does not sink";
        // Frames off the pace make no draw. On the others the chance costs one, and a puff costs
        // three more for its two offsets and its sound.
        const uint32_t steps = (k.frame & 7) ? 0 : k.puffs ? 4 : 1;
        uint32_t s = seed;
        for (uint32_t i = 0; i < steps; i++) s = step_main(s);
        EXPECT_EQ(hm.ram32(RAM_RNG_SEED), s) << k.frame << " " << k.timer;
    }
}

// The closing burst tries group 4 and gives up if it is full. The emitter moves on regardless, so
// a crowded screen costs the debris and not the clean-up.
TEST_F(SmokeEmitter, GoneBodyBurstsOnlyIntoGroupFour) {
    put_smoke(SMOKE_STATE_EMIT, MP_DYING | MP_GONE);
    fill_group(4);
    ASSERT_TRUE(run_obj(SMOKE_STATE_EMIT, S).done());
    EXPECT_TRUE(obj_is_free(hm, 5, 1)) << "no debris spills into group 5";
    EXPECT_TRUE(obj_is_free(hm, 3, 1));
    EXPECT_EQ(obj(S).handler(), SMOKE_STATE_FREE);
}

TEST_F(SmokeEmitter, GoneBodyBurstsAndShowsAnArmourKillsPoints) {
    for (const uint8_t kill : {uint8_t(0), uint8_t(MP_ARMOUR_KILL)}) {
        // The kill mark decides about the pop-up alone. The points were paid by the plate that
        // struck the blow, so the emitter just shows the number, late, at the place where the body
        // vanished.
        put_smoke(SMOKE_STATE_EMIT, MP_DYING | MP_GONE | kill);
        hm.put8(RAM_SND_ALT, kill ? 1 : 0);  // the other sound set with the second
        const RowResult r = run_obj(SMOKE_STATE_EMIT, S);
        hm.put8(RAM_SND_ALT, 0);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(played(r), std::vector<uint8_t>{uint8_t(kill ? SOUND_EXPLOSION + SOUND_ALT_SHIFT : SOUND_EXPLOSION)});
        EXPECT_EQ(obj(S).handler(), SMOKE_STATE_FREE);
        EXPECT_EQ(obj(S).pixel_x(), 100);
        EXPECT_EQ(obj(S).pixel_y(), 50);
        EXPECT_EQ(obj(BODY).x(), fix(100) + 0x1000) << "no sinking once gone";
        const GameObj d = obj(obj_addr(4, 0));
        EXPECT_EQ(d.handler(), OBJ_STATE_FRAGMENT) << "in group 4 only";
        // The burst is centred on the emitter: the upper half of the parameter, which holds the
        // offsets for a puff, is 0 here.
        EXPECT_EQ(d.param(), 5u);
        EXPECT_TRUE(obj_is_free(hm, 4, 1));
        EXPECT_EQ(!obj_is_free(hm, 3, 1), kill != 0);
        if (kill) {
            EXPECT_EQ(obj(obj_addr(3, 1)).handler(), OBJ_STATE_SCORE_POPUP);
            EXPECT_EQ(obj(obj_addr(3, 1)).param(), 20000u);
        }
    }
    // With group 3 full the pop-up goes to group 4.
    put_smoke(SMOKE_STATE_EMIT, MP_DYING | MP_GONE | MP_ARMOUR_KILL);
    fill_group(3);
    ASSERT_TRUE(run_obj(SMOKE_STATE_EMIT, S).done());
    ASSERT_EQ(live(4, OBJ_STATE_SCORE_POPUP).size(), 1u);
    EXPECT_EQ(obj(live(4, OBJ_STATE_SCORE_POPUP)[0]).param(), 20000u);
}

// ---- the whole enemy, frame by frame ---------------------------------------------------------

class StageTableEnemy : public MultipartEnemy {
protected:
    // These slots follow from the order in which set-up spawns into an empty group 3. They hold as
    // long as nothing else has taken a slot there before the body runs.
    static constexpr uint32_t CORE = obj_addr(3, 1), FRONT = obj_addr(3, 2), BACK = obj_addr(3, 10);
    static constexpr uint32_t SMOKE = obj_addr(3, 11), FADE_OBJ = obj_addr(3, 0);
    StageTableEnemy() {
        put_obj(hm, 5, 0, GameObj{}.handler(MP_STATE_BODY_ENTRY));
        // Two frames are needed. In the first the body spawns its parts, but group 3 has already
        // had its turn; in the second the parts run their starts and reach their ticks.
        run_loops(2);
        // Down on the screen, where its parts stay in bounds.
        hm.put16(BODY + 20, 150);
        hm.put16(BODY + 24, 120);
    }
};

TEST_F(StageTableEnemy, EntersAndSetsItsPartsUp) {
    EXPECT_EQ(obj(BODY).handler(), BODY_STATE_STAGE_TABLE);
    EXPECT_EQ(obj(CORE).handler(), STAGE_MP_STATE_CORE_TICK);
    EXPECT_EQ(obj(FRONT).handler(), STAGE_MP_STATE_ARMOUR_TICK);
    EXPECT_EQ(obj(BACK).handler(), STAGE_MP_STATE_ARMOUR_TICK);
    EXPECT_EQ(obj(SMOKE).handler(), SMOKE_STATE_WAIT);
    EXPECT_EQ(obj(CORE).hp(), fix(200));
    const GameObj before = obj(BODY);
    const LoopFrame f = run_loop();
    // No row may decline in an ordinary frame. The list of what ran is checked as well, because a
    // part that was skipped altogether would not appear among the declined ones.
    EXPECT_TRUE(f.declined.empty());
    // Every part runs through its row, the seven gun parts too.
    for (uint32_t i = 3; i < 10; i++)
        EXPECT_NE(std::find(f.ran.begin(), f.ran.end(), obj_addr(3, i)), f.ran.end()) << i;
    for (const uint32_t a : {CORE, FRONT, BACK, SMOKE, BODY})
        EXPECT_NE(std::find(f.ran.begin(), f.ran.end(), a), f.ran.end()) << hex(a);
    // The parts run before the body, so they sit where it was.
    EXPECT_EQ(obj(CORE).pixel_x(), before.pixel_x() - 20);
    EXPECT_EQ(obj(CORE).pixel_y(), before.pixel_y() + 6);
    EXPECT_EQ(obj(FRONT).pixel_x(), before.pixel_x() - 30);
    EXPECT_EQ(obj(BACK).pixel_x(), before.pixel_x() + 24);
    EXPECT_NE(obj(BODY).x(), before.x());
}

TEST_F(StageTableEnemy, KillThroughTheArmour) {
    put_player(hm, 0, PlayerRec{}.lives(2).score(0));
    put_obj(hm, 9, 0, GameObj{}.parent(PLAYER_RECS[0]).player_index(1));
    // Kind 1 is halved on its way through the armour, so 500 points are needed for the 250 of the
    // body. The result is exactly 0, which already counts as a kill.
    hm.put32(FRONT + 36, uint32_t(-2 * 250 * 0x10000));  // halved: exactly the body's 250
    hm.put8(FRONT + 53, 1);
    hm.put32(FRONT + 54, obj_addr(9, 0));
    run_loops(1);
    EXPECT_EQ(obj(BODY).hp(), 0);
    EXPECT_EQ(PlayerRec::at(hm, PLAYER_RECS[0]).score(), 20000u);
    // Both bits appear in one frame. The plate in group 3 takes the hit points and sets the kill
    // mark, and the body, which runs after it, finds itself at 0 and starts dying.
    EXPECT_EQ(status() & (MP_ARMOUR_KILL | MP_DYING), MP_ARMOUR_KILL | MP_DYING);
    EXPECT_EQ(obj(BODY).handler(), 0x114068u) << "the dying state left to the interpreter";
    // The core and the emitter ran before the body in the killing frame, so they see it dying one
    // frame later. The freeing state then needs a further frame to give the core's slot back.
    run_loops(1);
    EXPECT_EQ(obj(CORE).handler(), MP_STATE_CORE_FREE);
    EXPECT_EQ(obj(SMOKE).handler(), SMOKE_STATE_EMIT);
    run_loops(1);
    EXPECT_TRUE(obj_is_free(hm, 3, 1)) << "the core is gone";
    // The interpreted dying state marks the body gone after its 120 frames.
    set_status(status() | MP_GONE);
    // With the body gone both plates free themselves in the frame in which they see it, while the
    // emitter first makes its burst and the pop-up and frees its slot one frame later.
    run_loops(1);
    EXPECT_TRUE(obj_is_free(hm, 3, 2));
    EXPECT_TRUE(obj_is_free(hm, 3, 10));
    EXPECT_EQ(obj(SMOKE).handler(), SMOKE_STATE_FREE);
    EXPECT_EQ(parts_in(OBJ_STATE_SCORE_POPUP).size(), 1u) << "the armour kill's 20000";
    run_loops(1);
    EXPECT_TRUE(obj_is_free(hm, 3, 11));
}

TEST_F(StageTableEnemy, CoreCaptured) {
    put_player(hm, 0, PlayerRec{}.lives(2).score(0).pixel_x(150).pixel_y(120));
    put_obj(hm, 9, 0, GameObj{}.parent(PLAYER_RECS[0]).player_index(4));
    // The raw value -1 is just below zero. The shot is of kind 4, so the core gets nothing of the
    // 200 lost points back and is knocked off in this frame.
    hm.put32(CORE + 36, uint32_t(-1));
    hm.put8(CORE + 53, 1);
    hm.put32(CORE + 54, obj_addr(9, 0));
    run_loops(1);
    EXPECT_EQ(obj(CORE).handler(), MP_STATE_CORE_KNOCKED_OFF);
    EXPECT_EQ(status(), MP_CORE_LOST);
    EXPECT_EQ(PlayerRec::at(hm, PLAYER_RECS[0]).score(), 10000u);
    const int16_t body_x = obj(BODY).pixel_x();
    run_loops(3);
    EXPECT_EQ(obj(BODY).pixel_x(), body_x) << "without its core the body stands";
    // A ship touches it.
    hm.put8(CORE + 53, 2);
    // Mark 2 with a ship as the partner is what a collision with the player leaves. Writing it by
    // hand makes the catch independent of where the core has drifted.
    hm.put32(CORE + 54, PLAYER_RECS[0]);
    run_loops(1);
    EXPECT_EQ(obj(CORE).handler(), KNOCKED_CORE_STATE_CARRIED);
    // 10000 for knocking the core off and 30000 for catching it.
    EXPECT_EQ(PlayerRec::at(hm, PLAYER_RECS[0]).score(), 40000u);
    ASSERT_EQ(parts_in(KNOCKED_CORE_STATE_TETHER).size(), 1u);
    const uint32_t tether = parts_in(KNOCKED_CORE_STATE_TETHER)[0];
    // In these frames the core reads its timer from 80 down to 2 and stays carried. The next frame
    // reads 1 and ends the carry, which fixes the length at exactly 80.
    run_loops(79);
    EXPECT_EQ(obj(CORE).handler(), KNOCKED_CORE_STATE_CARRIED);
    EXPECT_EQ(hm.ram32(tether), TETHER_STATE_TICK);
    run_loops(1);
    EXPECT_EQ(obj(CORE).handler(), KNOCKED_CORE_STATE_CAPTURE_GOES_ON);
    EXPECT_EQ(status(), MP_CORE_LOST | MP_CORE_TOUCHED | MP_CAPTURING);
    EXPECT_TRUE(freed(tether)) << "it runs after the core and ends in the same frame";
    // The capture animation's own state marks the enemy captured at its end.
    set_status(MP_CORE_LOST | MP_CAPTURED);
    run_loops(1);
    EXPECT_EQ(obj(BODY).handler(), 0x113FBAu) << "the captured state left to the interpreter";
    // This is the timer that the smoke emitter measures its draws against. It counts from 1200,
    // and the puffs come more often as it falls.
    EXPECT_EQ(obj(BODY).timer(), 1200);
    EXPECT_EQ(obj(SMOKE).handler(), SMOKE_STATE_EMIT);
}

TEST_F(StageTableEnemy, ExitsToTheRight) {
    hm.put16(BODY + 20, 430);
    // Set-up puts 900 into this word. With 1 left and the body already at x 430, the exit is
    // reached in a single frame.
    hm.put16(BODY + F_STEER, 1);
    const uint32_t fade = obj(BODY).parent();
    ASSERT_EQ(fade, FADE_OBJ);
    run_loops(1);
    EXPECT_EQ(status(), MP_GONE);
    EXPECT_EQ(obj(BODY).handler(), 0x114092u);
    EXPECT_TRUE(obj_is_free(hm, 3, 0)) << "the fade object freed";
    // The parts ran before the body in the frame it left, so they learn of it now. The plates are
    // freed at once; the core and the emitter change their state first and are freed in the frame
    // after.
    run_loops(1);
    EXPECT_TRUE(obj_is_free(hm, 3, 2));
    EXPECT_TRUE(obj_is_free(hm, 3, 10));
    EXPECT_EQ(obj(CORE).handler(), MP_STATE_CORE_FREE);
    EXPECT_EQ(obj(SMOKE).handler(), SMOKE_STATE_FREE);
    // The body's record outlasts its exit by a frame because the parts still read the gone bit
    // from it. Were it freed at once, another object could take the slot and the parts would read
    // a stranger's status.
    EXPECT_FALSE(obj_is_free(hm, 5, 0));
    run_loops(1);
    EXPECT_TRUE(obj_is_free(hm, 5, 0)) << "two frames after it left";
    EXPECT_TRUE(obj_is_free(hm, 3, 1));
    EXPECT_TRUE(obj_is_free(hm, 3, 11));
    EXPECT_EQ(parts_in(OBJ_STATE_SCORE_POPUP).size(), 0u) << "no armour kill, no points shown";
}

}  // namespace
