// The core boss's escort craft, their damage relays and the relays'
// decorations, through their rows.
#include <vector>

#include "game/bosses/scripted/obj_189BE2.h"
#include "game/bosses/scripted/obj_18B230.h"
#include "game/bosses/scripted/script_boss.h"
#include "game/core/list_script.h"
#include "game/core/obj_common.h"
#include "game/core/ram.h"
#include "game/core/sounds.h"
#include "tests/game/bosses/script_boss_fixture.h"

namespace {

using namespace tq_test;


// ROM places the rows read by fixed address. The two 28-byte start records lie back to back,
// 0x18B59C + 28 = 0x18B5B8, and the relay's animation follows at 0x18B5D4. Each animation address
// holds a type word, with the list itself two bytes further on.
constexpr uint32_t ESCORT_SCRIPT = 0x18B3C2;
constexpr uint32_t RELAY_RECORD = 0x18B59C, DECORATION_RECORD = 0x18B5B8;
constexpr uint32_t RELAY_ANIM = 0x18B5D4, DECORATION_ANIM = 0x18B600;

// Frame i carries tile 0x100 + i, so a drawn tile number tells which frame was used. Frames 1 and
// 2 go into the records, 3 to 6 into the animation lists, 8 to 13 into the decoration table, and
// 15 is kept out of that table.
constexpr uint32_t FRAMES = 0x1C0000;  // one-tile frames, 8 bytes apart
constexpr uint32_t frame(uint32_t i) { return FRAMES + 8 * i; }

// Escort, relay and decoration take the first three slots of group 3, in the order in which they
// spawn one another. A child spawned into an otherwise free group is therefore expected at R or D.
constexpr uint32_t E = obj_addr(3, 0), R = obj_addr(3, 1), D = obj_addr(3, 2);
// Stands in a hit object's partner field. Its parent names the player to be paid, and its player
// index is the shot kind that selects a damage percentage.
constexpr uint32_t SHOT = obj_addr(7, 0);

// The 28-byte start record {frame, +28, +30, hit points, attack, box left, top, right, bottom, dx, dy}.
void put_part_record(HandMachine& hm, uint32_t at, uint32_t frame, uint16_t w28, uint16_t w30, int16_t dx, int16_t dy) {
    hm.poke_rom32(at, frame);
    hm.poke_rom16(at + 4, w28);
    hm.poke_rom16(at + 6, w30);
    // Hit points and attack are 16.16 longs, here 3.0 and 2.0. They differ, as do the four box
    // sides below, so a field read from the wrong offset shows up in the start tests.
    hm.poke_rom32(at + 8, 0x00030000);
    hm.poke_rom32(at + 12, 0x00020000);
    const int16_t box[4] = {-5, -6, 7, 8};
    for (uint32_t i = 0; i < 4; i++) hm.poke_rom16(at + 16 + 2 * i, uint16_t(box[i]));
    hm.poke_rom16(at + 24, uint16_t(dx));
    hm.poke_rom16(at + 26, uint16_t(dy));
}

// Sets up the ROM data of the whole escort family once per test, then lets each case rebuild the
// objects. Call escort() before relay(), because escort() frees the whole pool. Neither helper
// restores the script or the scores, so a test that changes them must write them again itself.
class Escorts : public ScriptBossTest {
protected:
    Escorts() {
        for (uint32_t i = 0; i < 16; i++) put_tile_frame(hm, frame(i), uint16_t(0x100 + i));
        // The script sets an odd speed and then waits forever, so finding 0x0321 in the escort
        // proves that its script was walked.
        ListScript(hm, ESCORT_SCRIPT).op(SCRIPT_OP_SET_SPEED, ListScript::FOREVER, 0x0321);
        // The relay's record is also the seventh row of the decoration's table.
        put_part_record(hm, RELAY_RECORD, frame(1), 0x0000, 0x0000, -8, 6);
        put_part_record(hm, DECORATION_RECORD, frame(2), 0x0000, 0x0000, 0, 0);
        hm.poke_rom16(RELAY_ANIM, 0);
        put_anim_list(hm, RELAY_ANIM + 2, {{5, frame(3)}, {5, frame(4)}});
        hm.poke_rom16(DECORATION_ANIM, 0);
        put_anim_list(hm, DECORATION_ANIM + 2, {{9, frame(5)}, {9, frame(6)}});
        // Six rows of 8 bytes: a frame address, then the x and y offsets that belong to it. Row 3,
        // for example, is frame(11) with 13 and -23.
        for (uint32_t i = 0; i < 6; i++) {
            hm.poke_rom32(CORE_ESCORT_DECORATION_OFFSETS + 8 * i, frame(8 + i));
            hm.poke_rom16(CORE_ESCORT_DECORATION_OFFSETS + 8 * i + 4, uint16_t(10 + i));
            hm.poke_rom16(CORE_ESCORT_DECORATION_OFFSETS + 8 * i + 6, uint16_t(-20 - int(i)));
        }
        // The players start from different scores, so points paid to the wrong one cannot pass
        // unnoticed.
        put_player(hm, 0, PlayerRec{}.score(1000));
        put_player(hm, 1, PlayerRec{}.score(2000));
    }
    // An escort at (200, 100) in flight, 5.0 hit points left.
    void escort(int32_t hp = fixed(5)) {
        pool_all_free(hm);
        GameObj o = GameObj{}.handler(CORE_ESCORT_STATE_ESCORT).hp(hp).world_x(fixed(200)).world_y(fixed(100)).script(ESCORT_SCRIPT);
        o.script_timer(ListScript::FOREVER).colour(0x33).aux(0).hit_by(0);
        put_obj(hm, 3, 0, o);
    }
    // The escort's relay (frame 3 on its list) and the relay's decoration.
    void relay() {
        // The relay's parameter holds the address of its decoration, and the decoration's parent
        // points back. The relay needs this link to free both when it ends.
        GameObj r =
            GameObj{}.handler(CORE_ESCORT_STATE_RELAY).parent(E).param(D).frame(frame(3)).rel_x(-8).rel_y(6).anim_list(RELAY_ANIM + 2);
        // The timer starts at 4, one below the list's 5, so a single animation tick is visible as
        // 3 without a change of frame.
        r.anim_timer(4).anim_type(0).hit_by(0).zoom_y(0).zoom_x(0);
        put_obj(hm, 3, 1, r);
        GameObj d = GameObj{}.handler(CORE_ESCORT_STATE_DECORATION).parent(R).frame(frame(5)).anim_list(DECORATION_ANIM + 2);
        d.anim_timer(4).anim_type(0);
        put_obj(hm, 3, 2, d);
    }
    uint32_t score(uint32_t player) const { return hm.ram32(PLAYER_RECS[player] + 72); }
};

// ---- escort ------------------------------------------------------------------------------

// A seed whose third draw takes 26 from the generator: above the y range
// of 25, which folds it back to 1.
uint32_t seed_drawing_26_third(native_ctx_t* ctx, const HandMachine& hm) {
    // Tries seeds until one fits. The two draws repeat those the start row makes first, for speed
    // and x. After them, bits 16 to 20 of the stored seed are the five bits the third draw works
    // from. The search leaves the machine's seed changed, so the caller must write the seed it
    // wants afterwards.
    for (uint32_t k = 1; k < 100000; k++) {
        const uint32_t seed = k * 0x9E3779B9u;
        hm.put32(SB_RNG2_SEED, seed);
        Obj_RandRangeU(ctx, 512);
        Obj_RandRange(ctx, 32);
        if ((hm.ram32(SB_RNG2_SEED) >> 16 & 0x1F) == 26) return seed;
    }
    // This failure does not stop the test: it is recorded and the caller goes on with seed 0.
    ADD_FAILURE() << "no seed draws 26 third";
    return 0;
}

// Works out the expected speed and place by making the same draws from the same seed before the
// row runs. The order speed, x, y matters, since each draw moves the shared seed on.
TEST_F(Escorts, StartsOnTheRightInItsRowWithRandomSpeedAndPlace) {
    for (const uint32_t seed : {0x2468ACE1u, 0xFEDCBA98u, 0x00010000u, seed_drawing_26_third(&ctx, hm)}) {
        SCOPED_TRACE(hex(seed));
        pool_all_free(hm);
        // The fields start with junk so that clearing them can be seen. The low words of the
        // position are junk as well, but those must survive: the row sets whole pixels only.
        put_obj(hm, 3, 0,
                GameObj{}
                    .handler(CORE_CHAINS_STATE_ESCORT)
                    .param(5)
                    .world_x(0x0000ABCD)
                    .world_y(0x0000DCBA)
                    .player_index(0xFF)
                    .aux(0xFF)
                    .hit_by(3));
        hm.put32(SB_RNG2_SEED, seed);
        const uint16_t speed = Obj_RandRangeU(&ctx, 512);
        const int16_t dx = Obj_RandRange(&ctx, 32), dy = Obj_RandRange(&ctx, 25);
        // Comparing the seed after the run with this one catches a row that draws more or fewer
        // numbers than expected, even if the place happens to match.
        const uint32_t seed_after = hm.ram32(SB_RNG2_SEED);
        hm.put32(SB_RNG2_SEED, seed);

        ASSERT_TRUE(run_obj(CORE_CHAINS_STATE_ESCORT, E).done());
        const GameObj o = obj(E);
        EXPECT_EQ(o.angle(), 0x8000);
        EXPECT_EQ(o.speed(), int16_t(512 + speed));
        EXPECT_EQ(uint32_t(o.world_x()), uint32_t(uint16_t(500 + dx)) << 16 | 0xABCD);
        // Rows are 28 pixels apart and the parameter is the row number, so row 5 lies at 140 plus
        // the random offset. The cast to 16 bits keeps a negative sum from spilling out of the
        // high word.
        EXPECT_EQ(uint32_t(o.world_y()), uint32_t(uint16_t(28 * 5 + dy)) << 16 | 0xDCBA);
        EXPECT_EQ(hm.ram32(SB_RNG2_SEED), seed_after);
        EXPECT_EQ(o.script(), ESCORT_SCRIPT);
        EXPECT_EQ(o.script_timer(), ListScript::FOREVER);
        EXPECT_EQ(o.loop_count(), 0);
        EXPECT_EQ(o.player_index(), 0);
        EXPECT_EQ(o.aux(), 0);
        EXPECT_EQ(o.hit_by(), 0);
        EXPECT_EQ(o.coll_flags(), 8);
        EXPECT_EQ(o.hp(), fixed(10));
        EXPECT_EQ(o.attack(), fixed(1));
        EXPECT_EQ(o.handler(), CORE_ESCORT_STATE_ESCORT);
        EXPECT_EQ(live(3, 2, STATE_ESCORT_RELAY), std::vector<uint32_t>{R});
        EXPECT_EQ(obj(R).parent(), E);
    }
    // The relay's groups are 3 and 4: with 3 full beside the escort, 4.
    pool_all_free(hm);
    put_obj(hm, 3, 0, GameObj{}.handler(CORE_CHAINS_STATE_ESCORT).param(5));
    // Slot 0 is the escort itself. Marking the others as taken leaves group 3 without room and
    // forces the search on to group 4.
    for (uint32_t s = 1; s < OBJ_SLOTS; s++) obj_set_free(hm, 3, s, false);
    ASSERT_TRUE(run_obj(CORE_CHAINS_STATE_ESCORT, E).done());
    EXPECT_EQ(live(4, 1, STATE_ESCORT_RELAY), std::vector<uint32_t>{obj_addr(4, 0)});
    EXPECT_TRUE(group_empty(5));
}

TEST_F(Escorts, InFlightItFlashesReactsToTheVortexOnceAndFliesItsScript) {
    escort();
    hm.put8(RAM_BOMB_STATE, 0x02);
    // A hit starts a run of colours: 6, then 8, then back to 0. The second hit lands during the
    // run and gives 8, not 6, so it does not restart the flash. The fourth frame's hit comes after
    // the run has ended and starts a new one, which goes on without a further hit.
    const struct {
        uint8_t hit_by, colour;
    } frames[] = {{1, 6}, {1, 8}, {0, 0}, {2, 6}, {0, 8}};
    for (const auto& f : frames) {
        // The hit mark is the byte at +53. The row clears it each frame, so the test has to set it
        // again for every new hit.
        hm.put8(E + 53, f.hit_by);
        ASSERT_TRUE(run_obj(CORE_ESCORT_STATE_ESCORT, E).done());
        EXPECT_EQ(obj(E).colour(), f.colour);
        EXPECT_EQ(obj(E).hit_by(), 0);
    }
    EXPECT_EQ(obj(E).speed(), 0x0321);
    EXPECT_EQ(obj(E).handler(), CORE_ESCORT_STATE_ESCORT);
    // Five frames were run with the vortex up, yet there is one reaction object: the escort
    // remembers that it has already reacted.
    const std::vector<uint32_t> reactions = live(3, 2, STATE_VORTEX_REACTION);
    ASSERT_EQ(reactions.size(), 1u);
    EXPECT_EQ(obj(reactions[0]).param(), 256u);

    escort();
    // An operation the engine does not know, with the vortex up again. The frame has to be
    // declined before a reaction is spawned, or the game would run it with that object already
    // there.
    ListScript(hm, ESCORT_SCRIPT).op(0x123456, 3);
    hm.put8(RAM_BOMB_STATE, 0x02);
    EXPECT_TRUE(declined_clean(run_obj(CORE_ESCORT_STATE_ESCORT, E)));
}

// The position comes from the script, so the edge is tested against where the escort is after this
// frame's move. The bound itself counts as outside: -149 flies on and -150 ends it.
TEST_F(Escorts, FlyingPastTheLeftEdgeEndsItWithoutPoints) {
    struct Case {
        int16_t x;
        bool gone;
        int32_t hp = fixed(5);
    } cases[] = {{-149, false}, {-150, true}, {-2000, true}, {320, false}, {320, false, 1}};  // a fraction still flies
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.x << " " << k.hp);
        escort(k.hp);
        ListScript(hm, ESCORT_SCRIPT).op(SCRIPT_OP_SET_POS, ListScript::FOREVER, uint16_t(k.x), 100);
        // A killer is named on purpose. The score staying at 1000 then shows that leaving the
        // screen pays nothing even when a hit is pending.
        hm.put8(E + 53, 2);
        hm.put32(E + 54, PLAYER_RECS[0]);
        const RowResult r = run_obj(CORE_ESCORT_STATE_ESCORT, E);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(obj(E).handler(), k.gone ? CORE_ESCORT_STATE_ESCORT_GONE : CORE_ESCORT_STATE_ESCORT);
        EXPECT_EQ(live(5, 2, STATE_DEATH_PIECE), k.gone ? std::vector<uint32_t>{obj_addr(5, 0)} : std::vector<uint32_t>{});
        EXPECT_EQ(played(r), k.gone ? std::vector<uint8_t>{SOUND_EXPLOSION} : std::vector<uint8_t>{});
        EXPECT_EQ(score(0), 1000u);
    }
}

// A kill is worth 20000: player 2 goes from 2000 to 22000 through the shot's parent, and player 1
// from 1000 to 21000 when the ship itself did the damage. Hit marks 0 and 3 pay nobody, but the
// death runs the same way.
TEST_F(Escorts, ShotDownItPaysTheKillerAndLeavesItsDeathPiece) {
    struct Case {
        uint8_t hit_by;
        bool alt_sound;
        uint32_t score0, score1;
        bool five_full = false;  // the death piece's groups are 5 and 6
        int32_t hp = 0;          // 0 or below, a signed long
    } cases[] = {
        {1, false, 1000, 22000},  // the shot's owner, player 2
        {2, true, 21000, 2000, false, fixed(-1)},  // the ship itself
        {0, false, 1000, 2000, false, INT32_MIN},
        {3, false, 1000, 2000, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << int(k.hit_by) << " " << k.hp);
        escort(k.hp);
        // Player records are outside the object pool, so escort() does not reset them and the
        // points of an earlier case would add up.
        put_player(hm, 0, PlayerRec{}.score(1000));
        put_player(hm, 1, PlayerRec{}.score(2000));
        put_obj(hm, 7, 0, GameObj{}.parent(PLAYER_RECS[1]));
        ListScript(hm, ESCORT_SCRIPT).op(0x123456, 3);  // not walked once the hit points are gone
        hm.put8(E + 53, k.hit_by);
        // What the partner long means depends on the hit mark: for 1 it is the shot object, whose
        // parent is the player record, and for 2 it is the player record directly.
        hm.put32(E + 54, k.hit_by == 1 ? SHOT : PLAYER_RECS[0]);
        // One flag is already up so that the 0x84 below shows bit 2 being added to the byte rather
        // than replacing it. That bit is what tells the relay that its escort is gone.
        hm.put8(E + 35, 0x80);
        hm.put8(RAM_SND_ALT, k.alt_sound ? 1 : 0);
        hm.put8(RAM_SND_ALT + 1, 0x5A);  // the byte after the switch is not read
        if (k.five_full) fill_group(5);
        const RowResult r = run_obj(CORE_ESCORT_STATE_ESCORT, E);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(score(0), k.score0);
        EXPECT_EQ(score(1), k.score1);
        // The alternative switch moves the sound number up by 83: 22 becomes 105.
        EXPECT_EQ(played(r), std::vector<uint8_t>{uint8_t(k.alt_sound ? 105 : 22)});
        const uint32_t piece = obj_addr(k.five_full ? 6 : 5, 0);
        // The search also covers group 7, so the check fails on a second piece as well as on one
        // placed beyond groups 5 and 6.
        EXPECT_EQ(live(5, 3, STATE_DEATH_PIECE), std::vector<uint32_t>{piece});
        EXPECT_EQ(obj(piece).parent(), E);
        EXPECT_EQ(obj(piece).param(), 0u);
        EXPECT_EQ(obj(E).aux(), 0x84);
        EXPECT_EQ(obj(E).timer(), 1);
        EXPECT_EQ(obj(E).handler(), CORE_ESCORT_STATE_ESCORT_GONE);
    }
    // Carries on with the escort the last case left behind, in its gone state with timer 1. The
    // next countdown reaches 0 and frees it.
    const Lifecycle life = run_life(E, 3);
    EXPECT_EQ(life.states(), std::vector<uint32_t>{CORE_ESCORT_STATE_ESCORT_GONE});
    EXPECT_EQ(life.end, LifecycleEnd::freed);
    // Its wait counts down first and ends at 0 or below: 0x8000 waits.
    for (const auto& [timer, freed] : {std::pair{uint16_t(2), false}, std::pair{uint16_t(0), true},
                                       std::pair{uint16_t(0x8000), false}}) {
        SCOPED_TRACE(hex(timer));
        escort();
        hm.put32(E, CORE_ESCORT_STATE_ESCORT_GONE);
        hm.put16(E + 6, timer);
        // Timer 2 becomes 1 and waits, and 0 becomes -1 and frees the escort. 0x8000 becomes
        // 0x7FFF, which is positive as a signed word, so the sign has to be tested after the
        // subtraction.
        ASSERT_TRUE(run_obj(CORE_ESCORT_STATE_ESCORT_GONE, E).done());
        EXPECT_EQ(obj_is_free(hm, 3, 0), freed);
        if (!freed) {
            EXPECT_EQ(obj(E).timer(), uint16_t(timer - 1));
        }
    }

    // With both groups full the piece is left out.
    escort(0);
    ListScript(hm, ESCORT_SCRIPT).op(0x123456, 3);
    hm.put8(E + 53, 0);
    fill_group(5);
    fill_group(6);
    ASSERT_TRUE(run_obj(CORE_ESCORT_STATE_ESCORT, E).done());
    // The search must not run on into group 7, and the missing piece must not hold up the escort's
    // own end.
    EXPECT_TRUE(live(7, 1, STATE_DEATH_PIECE).empty());
    EXPECT_EQ(obj(E).handler(), CORE_ESCORT_STATE_ESCORT_GONE);
}

// ---- relay --------------------------------------------------------------------------------

TEST_F(Escorts, TheRelayStartsFromItsRecordWithItsAnimationAndDecoration) {
    escort();
    // Collision flags, hit mark and animation type start with junk, because the start row has to
    // clear them itself.
    put_obj(hm, 3, 1, GameObj{}.handler(STATE_ESCORT_RELAY).parent(E).coll_flags(0xFF).hit_by(1).anim_type(7));
    ASSERT_TRUE(run_obj(STATE_ESCORT_RELAY, R).done());
    const GameObj r = obj(R);
    EXPECT_EQ(r.hp(), fixed(3));
    EXPECT_EQ(r.attack(), fixed(2));
    EXPECT_EQ(r.box_left(), -5);
    EXPECT_EQ(r.box_top(), -6);
    EXPECT_EQ(r.box_right(), 7);
    EXPECT_EQ(r.box_bottom(), 8);
    EXPECT_EQ(r.rel_x(), -8);
    EXPECT_EQ(r.rel_y(), 6);
    // One word covers both the collision flags at +52 and the hit mark at +53.
    EXPECT_EQ(hm.ram16(R + 52), 0);
    EXPECT_EQ(r.anim_type(), 0);
    // The record names frame(1), but setting up the animation afterwards replaces it. The timer is
    // the step's full 5, so the start frame does not tick the animation.
    EXPECT_EQ(r.frame(), frame(3));  // the list's first step
    EXPECT_EQ(r.anim_timer(), 5);
    EXPECT_EQ(r.handler(), CORE_ESCORT_STATE_RELAY);
    EXPECT_EQ(live(3, 2, CORE_ESCORT_STATE_DECORATION_START), std::vector<uint32_t>{D});
    EXPECT_EQ(r.param(), D);
    EXPECT_EQ(obj(D).parent(), R);
    // The decoration's groups are 3 and 4: with 3 full, 4.
    escort();
    put_obj(hm, 3, 1, GameObj{}.handler(STATE_ESCORT_RELAY).parent(E).anim_type(7));
    // Slots 0 and 1 hold the escort and the relay; filling the rest leaves no room in group 3 for
    // the decoration.
    for (uint32_t s = 2; s < OBJ_SLOTS; s++) obj_set_free(hm, 3, s, false);
    ASSERT_TRUE(run_obj(STATE_ESCORT_RELAY, R).done());
    EXPECT_EQ(live(4, 1, CORE_ESCORT_STATE_DECORATION_START), std::vector<uint32_t>{obj_addr(4, 0)});
    EXPECT_EQ(obj(R).param(), obj_addr(4, 0));
    EXPECT_TRUE(group_empty(5));

    // Type 13 is one the engine cannot run, so the relay's start is left to the game.
    hm.poke_rom16(RELAY_ANIM, 13);
    escort();
    put_obj(hm, 3, 1, GameObj{}.handler(STATE_ESCORT_RELAY).parent(E));
    EXPECT_TRUE(declined_clean(run_obj(STATE_ESCORT_RELAY, R)));
}

// The relay collects damage in its own hit points and hands it to the escort, together with the
// hit's partner, flags and mark, so the escort can flash and pay the right player. The division
// comes before the multiplication and drops the remainder: -150 gives -1 and then -60, where
// multiplying first would give -90.
TEST_F(Escorts, TheRelayPassesEachHitOnScaledByTheBosssPercentages) {
    struct Case {
        uint8_t hit_by, kind;
        int32_t damage, passed;
    } cases[] = {
        {1, 1, -150, -60},                           // -1.5 hundredths: / 100 toward zero, then x 60
        {1, 1, -0x58000, -360448 / 100 * 60},
        {1, 2, -0x58000, -360448 / 100 * 70},
        {1, 3, -0x58000, -0x58000},                  // other kinds pass all of it
        {2, 1, -0x20000, -131072 / 100 * 40},        // the ship: the contact percentage
        {0, 1, -0x20000, 0},                         // no hit, nothing passed
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << int(k.hit_by) << "/" << int(k.kind) << "/" << k.damage);
        escort(fixed(5));
        relay();
        // Three different percentages, so that using the wrong one changes the result. A shot of
        // kind 1 with -360448 passes on -3604 x 60 = -216240, which leaves the escort 111440 of
        // its 327680.
        ScriptBossBlock::after_reset().pct_shot1(60).pct_shot2(70).pct_contact(40).place(hm);
        put_obj(hm, 7, 0, GameObj{}.player_index(k.kind));
        hm.put32(R + 36, uint32_t(k.damage));
        hm.put8(R + 52, 0x40);
        hm.put8(R + 53, k.hit_by);
        hm.put32(R + 54, SHOT);
        const RowResult r = run_obj(CORE_ESCORT_STATE_RELAY, R);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(obj(E).hp(), fixed(5) + k.passed);
        if (k.hit_by) {
            EXPECT_EQ(obj(R).hp(), 0);
            EXPECT_EQ(obj(E).hit_partner(), SHOT);
            EXPECT_EQ(obj(E).coll_flags(), 0x40);
            EXPECT_EQ(obj(E).hit_by(), k.hit_by);
        } else {
            // Without a hit mark the relay's hit points stay as they are, even below zero; the
            // mark, not the amount, triggers the hand-over.
            EXPECT_EQ(obj(R).hp(), k.damage);
            EXPECT_EQ(obj(E).hit_by(), 0);
        }
        EXPECT_EQ(obj(R).hit_by(), 0);
    }
}

TEST_F(Escorts, TheRelayRidesOnItsEscortIsDrawnInItsColourAndCanBeShot) {
    escort();
    relay();
    // The target list already has an entry, so the relay must append itself rather than start the
    // list anew. The hazard list must stay empty.
    put_coll_list(hm, COLL_TARGETS, {0x12345678});
    put_coll_list(hm, COLL_HAZARDS, {});
    ASSERT_TRUE(run_obj(CORE_ESCORT_STATE_RELAY, R).done());
    const GameObj r = obj(R);
    EXPECT_EQ(r.world_pixel_x(), 200 - 8);
    EXPECT_EQ(r.world_pixel_y(), 100 + 6);
    EXPECT_EQ(r.pixel_x(), 200 - 8 - 8);
    EXPECT_EQ(r.pixel_y(), 100 + 6 - 8);
    EXPECT_EQ(r.rel_x(), -8);
    EXPECT_EQ(r.colour(), 0x33);
    EXPECT_EQ(r.anim_timer(), 3);
    // Frame 3 is tile 0x103. Its place is the escort's plus the relay's offset, less 8 for
    // centring: 200 - 8 - 8 = 184 and 100 + 6 - 8 = 98.
    EXPECT_EQ(drawn_sprites(hm), (std::vector<SpriteDrawn>{{0x103, 184, 98, 0}}));
    EXPECT_EQ(coll_list(hm, COLL_TARGETS), (std::vector<uint32_t>{0x12345678, R}));
    EXPECT_TRUE(coll_list(hm, COLL_HAZARDS).empty());

    // An animation the engine cannot step leaves the frame to the game.
    escort();
    relay();
    hm.put16(R + 64, 13);
    EXPECT_TRUE(declined_clean(run_obj(CORE_ESCORT_STATE_RELAY, R)));
}

// Either bit alone ends the relay: bit 2 of the escort's flags or bit 3 of the boss's control
// byte. The last case raises all the other bits of both bytes, which must have no effect.
TEST_F(Escorts, TheRelayEndsWithItsDecorationWhenTheEscortIsGoneOrTheBossSaysSo) {
    struct Case {
        uint8_t escort_flags, ctl_bits;
        bool ends;
    } cases[] = {{0x04, 0x00, true}, {0x00, 0x08, true}, {0xFB, 0xF7, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << int(k.escort_flags) << "/" << int(k.ctl_bits));
        escort();
        relay();
        hm.put8(E + 35, k.escort_flags);
        hm.put8(SB_CTL_BITS, k.ctl_bits);
        const RowResult r = run_obj(CORE_ESCORT_STATE_RELAY, R);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(obj_is_free(hm, 3, 1), k.ends);
        // Only the relay's row has run, so it is the relay that frees the decoration, through the
        // address in its parameter.
        EXPECT_EQ(obj_is_free(hm, 3, 2), k.ends);
        EXPECT_EQ(drawn_sprites(hm).empty(), k.ends);
    }
}

// ---- decoration ----------------------------------------------------------------------------

TEST_F(Escorts, TheDecorationTakesTheOffsetsOfItsRelaysFrameOrTheWordsPastTheTable) {
    escort();
    put_obj(hm, 3, 1, GameObj{}.handler(CORE_ESCORT_STATE_RELAY).parent(E).frame(frame(1)));
    put_obj(hm, 3, 2, GameObj{}.handler(CORE_ESCORT_STATE_DECORATION_START).parent(R));
    ASSERT_TRUE(run_obj(CORE_ESCORT_STATE_DECORATION_START, D).done());
    EXPECT_EQ(obj(D).handler(), CORE_ESCORT_STATE_DECORATION);
    // As with the relay, the frame comes from the animation list, not from the record's frame(2).
    EXPECT_EQ(obj(D).frame(), frame(5));
    EXPECT_EQ(obj(D).hp(), fixed(3));

    struct Case {
        uint32_t relay_frame;
        int16_t dx, dy;
    } cases[] = {
        {frame(8), 10, -20},
        {frame(11), 13, -23},
        {frame(13), 15, -25},
        {frame(15), 0x0102, 0x0304},  // not in the table: the relay record's +28 and +30 words
    };
    // The constructor left these two words at zero. Row 6 of the table would start at this record,
    // so its offsets are the words at +4 and +6; distinct values show that they really are read
    // from there.
    put_part_record(hm, RELAY_RECORD, frame(1), 0x0102, 0x0304, -8, 6);
    for (const Case& k : cases) {
        SCOPED_TRACE(hex(k.relay_frame));
        // Rewinds the sprite list, so the count of one below belongs to this case alone.
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        GameObj relay = GameObj{}.handler(CORE_ESCORT_STATE_RELAY).parent(E).frame(k.relay_frame).colour(0x44);
        put_obj(hm, 3, 1, relay.world_x(fixed(50)).world_y(fixed(60)));
        GameObj d = GameObj{}.handler(CORE_ESCORT_STATE_DECORATION).parent(R).frame(frame(5)).anim_list(DECORATION_ANIM + 2);
        d.anim_timer(4).anim_type(0);
        put_obj(hm, 3, 2, d);
        ASSERT_TRUE(run_obj(CORE_ESCORT_STATE_DECORATION, D).done());
        EXPECT_EQ(obj(D).rel_x(), k.dx);
        EXPECT_EQ(obj(D).rel_y(), k.dy);
        // The decoration is placed from its relay, not from the escort: for frame(8), 50 + 10 - 8
        // = 52 and 60 - 20 - 8 = 32.
        EXPECT_EQ(obj(D).pixel_x(), 50 + k.dx - 8);
        EXPECT_EQ(obj(D).pixel_y(), 60 + k.dy - 8);
        EXPECT_EQ(obj(D).colour(), 0x44);
        EXPECT_EQ(drawn_sprites(hm).size(), 1u);
    }
    // An animation the engine has no form of declines the start and the running decoration.
    put_obj(hm, 3, 2, GameObj{}.handler(CORE_ESCORT_STATE_DECORATION_START).parent(R));
    hm.poke_rom16(DECORATION_ANIM, 13);
    EXPECT_TRUE(declined_clean(run_obj(CORE_ESCORT_STATE_DECORATION_START, D)));
    // The ROM type is valid again, so the next decline can come only from the type 13 in the
    // running object's own field.
    hm.poke_rom16(DECORATION_ANIM, 0);
    GameObj d = GameObj{}.handler(CORE_ESCORT_STATE_DECORATION).parent(R).frame(frame(5)).anim_list(DECORATION_ANIM + 2);
    put_obj(hm, 3, 2, d.anim_timer(4).anim_type(13));
    EXPECT_TRUE(declined_clean(run_obj(CORE_ESCORT_STATE_DECORATION, D)));
}

}  // namespace
