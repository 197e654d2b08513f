// The two-form boss through its rows: start, set-up and parts, the body's
// phases with their scripts and fight patterns, the form change and the end;
// and the body-script walk with its hand-over to the list-script engine.
#include <vector>

#include "game/bosses/scripted/body_script.h"
#include "game/bosses/scripted/obj_184A10.h"
#include "game/bosses/scripted/script_boss.h"
#include "game/core/list_script.h"
#include "game/core/obj_init.h"
#include "game/core/ram.h"
#include "game/core/sound_cmd.h"
#include "game/core/sounds.h"
#include "game/objects/obj_13E9E8.h"
#include "tests/game/bosses/script_boss_fixture.h"
#include "tests/support/game_views.h"

namespace {

using namespace tq_test;

constexpr uint32_t START = 0x184A10;
// Addresses where a starting phase looks for its script. The tests write short scripts of their
// own there, so a phase that starts must leave one of these addresses in the body's script
// pointer.
constexpr uint32_t SCRIPT_ENTRY = 0x185112, SCRIPT_FALL = 0x1856C4, SCRIPT_RISE = 0x1857C4;


// Body-script operations.
// Fight-pattern operations.
constexpr uint32_t HOME = 0x185626;


constexpr uint32_t FREE_SCRIPT = 0x1C8000;  // scripts the tests point +68 at directly

// The boss sits in slot 0 of group 2 in all tests, so the raw offsets below (B + 72, B + 88 and so
// on) are fields of its object.
constexpr uint32_t B = obj_addr(2, 0);
// A shot whose parent is the second player's record. A hit by kind 1 names this object, and the
// reward has to go through its parent to reach that player.
constexpr uint32_t SHOT = obj_addr(7, 0);

// The expected shake in pixels, 0 to 3: one step of the generator, then bits 16 and 17 of the
// result. Pass the seed as it was before the frame, since the frame's own draw moves it on.
uint32_t shake_of(uint32_t seed) { return (step_main(seed) >> 16) & 3; }

// Tests change the block and the object after body() and not before, because body() rebuilds both.
// RAM outside them, such as the zone timer, the frame counter and the sound set, carries over from
// one case to the next, so a case that depends on it must set it.
class TwoForm : public ScriptBossTest {
protected:
    TwoForm() {
        // The position in this table is the phase number: 0 is the defeat, 1 to 5 run from the
        // entry to the second form. Entry 6 is a handler that the code does not know, used by the
        // last test to see an unknown phase decline.
        const uint32_t handlers[] = {PHASE_DEFEAT, TWO_FORM_PHASE_ENTRY, TWO_FORM_PHASE_FIGHT, TWO_FORM_PHASE_FALL, TWO_FORM_PHASE_RISE, TWO_FORM_PHASE_SECOND_FORM, 0x123456};
        for (uint32_t i = 0; i < std::size(handlers); i++) hm.poke_rom32(TWO_FORM_ROM_PHASE_TABLE + 4 * i, handlers[i]);
        // Gives each rank sixteenth its own odd bonus, 1, 3, 5 up to 31, so a wrong index shows in
        // the hit points: sixteenth 3 gives 7 and sixteenth 8 gives 17.
        for (uint32_t i = 0; i < 16; i++) hm.poke_rom8(ROM_RANK_HP_BONUS + i, uint8_t(2 * i + 1));
        hm.put16(RAM_RANK_WORD, 128);
        // A fixed seed makes the shakes repeatable. Tests that expect no shake also compare the
        // seed, as a draw of 0 would leave the height unchanged.
        hm.put32(RAM_RNG_SEED, 0x31415926);
        put_player(hm, 0, PlayerRec{}.score(1000));
        put_player(hm, 1, PlayerRec{}.score(2000));
        put_obj(hm, 7, 0, GameObj{}.parent(PLAYER_RECS[1]));
    }
    // The body in `phase`, the phase started, at (160, 100) with that height saved.
    void body(int16_t phase, int32_t hp = fixed(200)) {
        // Frees what earlier cases spawned, so that the counts of live parts start from nothing.
        // The shot goes with it and has to be put back on the next line.
        pool_all_free(hm);
        put_obj(hm, 7, 0, GameObj{}.parent(PLAYER_RECS[1]));
        // The odd angle 0x4321 tells the phases that hand the body's angle to the block from those
        // that hand over 0.
        GameObj o = GameObj{}.handler(TWO_FORM_STATE_BODY).hp(hp).world_x(fixed(160)).world_y(fixed(100)).angle(0x4321);
        // At rest and full size, no pattern yet, not hit, no vortex reaction.
        o.speed(0).zoom_y(0).zoom_x(0).colour(0).aux(0).hit_by(0);
        // Scale 0 is full size; larger values shrink the body. The words at +92 and +94 are the
        // second velocity and the scale's velocity, both at rest.
        o.put<int32_t>(SBO_SCALE, 0);
        o.put<int16_t>(92, 0);
        o.put<int16_t>(94, 0);
        // The body finds its phase handlers through this pointer in its own object, so without it
        // no phase could run.
        o.put<uint32_t>(SBO_PHASE_TABLE, TWO_FORM_ROM_PHASE_TABLE);
        put_obj(hm, 2, 0, o);
        // The phase counts as started, which keeps the phase from loading its own script over the
        // one a test supplies. Tests of a phase's start clear the flags again afterwards. The mark
        // at 150 lies below the default 200 hit points, with steps of 20.
        ScriptBossBlock::after_reset()
            .phase(phase)
            .flags(SB_FLAG_PHASE_STARTED)
            .saved_anchor_y(100)
            .hp(hp)
            .hp_mark_a(fixed(150))
            .hp_step(fixed(20))
            .flash_colour(148)
            .tf_fire_index(0)
            .place(hm);
    }
    // Points the body at a script of its own, from its first entry.
    ListScript script(uint32_t at = FREE_SCRIPT, uint32_t size = 10) {
        // Sets the script pointer and clears the loop counter, but leaves the frame counter at +72
        // to the caller. Put the first entry's frame count there: with 0 the entry runs and the
        // walk goes straight on to the next one in the same frame.
        hm.put32(B + 68, at);
        hm.put16(B + 74, 0);
        return ListScript(hm, at, size);
    }
    // One frame of the body state. Tests of the other states name theirs to run_obj, or let
    // run_life follow the handler.
    RowResult frame() { return run_obj(TWO_FORM_STATE_BODY, B); }
    // Reads the score from the player's record, where the defeat rewards are added.
    uint32_t score(uint32_t player) const { return hm.ram32(PLAYER_RECS[player] + 72); }
};

// ---- start, set-up and parts ---------------------------------------------------------------

TEST_F(TwoForm, StartsSetsUpOnTheTenthFrameAndSpawnsItsPartsTwoFramesLater) {
    // Only the handler is set: the start has to prepare the rest, including the ten-frame timer
    // that the set-up counts down.
    put_obj(hm, 2, 0, GameObj{}.handler(START));
    // Thirteen frames are one of start, ten of set-up and two of parts. The list holds the state
    // that ran in each frame, while last_state is the one the last frame left behind, here the
    // body.
    const Lifecycle life = run_life(B, 13);
    std::vector<uint32_t> want = {START};
    want.insert(want.end(), 10, TWO_FORM_STATE_SET_UP);
    want.insert(want.end(), 2, TWO_FORM_STATE_PARTS);
    EXPECT_EQ(life.states(), want);
    EXPECT_EQ(life.last_state, TWO_FORM_STATE_BODY);
    // Index 9 is the ninth set-up frame, still waiting. Index 10 is the tenth, which does the work
    // and loads the parts' timer with 2. Index 11 is a pure waiting frame and may write only the
    // timer word at +6.
    EXPECT_EQ(life.frames[9].after.handler(), TWO_FORM_STATE_SET_UP);
    EXPECT_EQ(life.frames[10].after.timer(), 2);
    EXPECT_TRUE(writes_only(life.frames[11].result, {{B + 6, B + 7}}));
}

TEST_F(TwoForm, SetUpGivesTheBossItsColoursPercentagesHitPointsAndFirstParts) {
    hm.put8(RAM_RANK_BYTE, 0x35);  // rank sixteenth 3: 7 hundredths more
    hm.put16(RAM_ZONE, 1);
    // Timer 1 makes this the frame that does the work. The other fields hold junk so that each
    // clear can be seen.
    GameObj o = GameObj{}.handler(TWO_FORM_STATE_SET_UP).timer(1).world_x(0x11112222).world_y(0x33334444).zoom_y(1).zoom_x(2);
    o.put<uint32_t>(SBO_SCALE, 0x123456);
    o.put<uint16_t>(94, 77);
    put_obj(hm, 2, 0, o);
    // Old block contents: the extension flags must be replaced and not added to, and the phase
    // must go back to 1.
    ScriptBossBlock::after_reset().flags_ext(0x01).phase(4).place(hm);

    ASSERT_TRUE(run_obj(TWO_FORM_STATE_SET_UP, B).done());
    const GameObj a = obj(B);
    EXPECT_EQ(a.handler(), TWO_FORM_STATE_PARTS);
    EXPECT_EQ(a.timer(), 2);
    // Only the whole-pixel word is set, to -100 (0xFF9C), which puts the boss outside the screen;
    // the fractions 0x2222 and 0x4444 stay as they were.
    EXPECT_EQ(uint32_t(a.world_x()), 0xFF9C2222u);
    EXPECT_EQ(uint32_t(a.world_y()), 0xFF9C4444u);
    EXPECT_EQ(a.get<uint32_t>(SBO_SCALE), 0u);
    EXPECT_EQ(hm.ram16(B + 30), 0);
    EXPECT_EQ(hm.ram16(B + 94), 0);
    // The index of the last fight pattern. The fight adds one before it picks, so 0xFFFF makes the
    // first pick pattern 0.
    EXPECT_EQ(hm.ram16(B + 98), 0xFFFF);
    EXPECT_EQ(a.get<uint32_t>(SBO_PHASE_TABLE), TWO_FORM_ROM_PHASE_TABLE);
    // 300 + 3 x 7 = 321.0; a tenth of it a step; the first mark five steps down.
    EXPECT_EQ(a.hp(), 0x01410000);
    const ScriptBossBlock b = block();
    EXPECT_EQ(b.hp(), 0x01410000);
    EXPECT_EQ(b.hp_mark_b(), 0x01410000);
    // The tenth is cut, not rounded: 0x01410000 / 10 is 2103705.6 and becomes 0x00201999. Five
    // such steps down leave the mark 3/65536 above the exact half, 160.5.
    EXPECT_EQ(b.hp_step(), 0x00201999);
    EXPECT_EQ(b.hp_mark_a(), 0x01410000 - 5 * 0x00201999);
    EXPECT_EQ(b.phase(), 1);
    // With no started flag, the body's first frame runs the start of phase 1.
    EXPECT_EQ(b.flags(), 0);
    EXPECT_EQ(b.flags_ext(), SB_EXT_TWO_FORM);
    EXPECT_EQ(b.flash_colour(), 148);
    EXPECT_EQ(b.alt_colour(), 0);
    EXPECT_EQ(b.pct_shot1(), 25);
    EXPECT_EQ(b.pct_shot2(), 50);
    EXPECT_EQ(b.pct_contact(), 100);
    EXPECT_EQ(b.burst_param(), 0x4020);
    EXPECT_EQ(b.clear_param(), 24);
    EXPECT_EQ(b.tf_part_y(), 224);
    EXPECT_EQ(b.tf_part_frame(), 0x031C70u);

    const std::vector<PalUpload> up = pal_uploads(hm);
    // The zone's palettes take the first eight uploads and the boss's own five follow. The order
    // matters because a later upload to the same place would win.
    ASSERT_EQ(up.size(), 13u);
    EXPECT_EQ(up[0], (PalUpload{32, 0x17B6EC, 0x6800}));  // zone 1's boss palettes
    const std::vector<PalUpload> own(up.begin() + 8, up.end());
    EXPECT_EQ(own, (std::vector<PalUpload>{{32, 0x019500, 0x6400}, {32, 0x019400, 0x6300}, {16, 0x01E4C0, 0x6480},
                                           {32, 0x016900, 0x6500}, {32, 0x019500, 0x6680}}));
    EXPECT_EQ(obj(obj_addr(3, 0)).handler(), TWO_FORM_PART_RELAY);
    EXPECT_EQ(obj(obj_addr(3, 0)).param(), 0x186B6Au);
    EXPECT_EQ(obj(obj_addr(3, 0)).parent(), B);
    // The first part's address is kept because the form change has to free it later. The second
    // part's slot is checked by its handler alone.
    EXPECT_EQ(b.tf_part_cb66(), obj_addr(3, 0));
    EXPECT_EQ(obj(obj_addr(3, 1)).handler(), 0x186326u);
    EXPECT_EQ(obj(obj_addr(3, 1)).param(), 0u);

    // With group 3 full the first parts go into group 4.
    pool_all_free(hm);
    // Same frame again with an empty pool, so that the fallback group is the only difference.
    put_obj(hm, 2, 0, GameObj{}.handler(TWO_FORM_STATE_SET_UP).timer(1));
    fill_group(3);
    ASSERT_TRUE(run_obj(TWO_FORM_STATE_SET_UP, B).done());
    EXPECT_EQ(block().tf_part_cb66(), obj_addr(4, 0));
    EXPECT_EQ(obj(obj_addr(4, 1)).handler(), 0x186326u);
    // Both parts found room in group 4, so nothing may have spilled into the next group.
    EXPECT_TRUE(group_empty(5));
}

TEST_F(TwoForm, ThePartsComeInOrderAndFourOfThemAreKept) {
    // Timer 1 skips the waiting frame: this one call spawns all the parts and moves on to the
    // body.
    put_obj(hm, 2, 0, GameObj{}.handler(TWO_FORM_STATE_PARTS).timer(1));
    ASSERT_TRUE(run_obj(TWO_FORM_STATE_PARTS, B).done());
    EXPECT_EQ(obj(B).handler(), TWO_FORM_STATE_BODY);
    // In spawn order, which is also slot order because the group starts empty. The kept addresses
    // below depend on it: a part inserted in the list shifts the slots of those after it.
    const std::pair<uint32_t, uint32_t> want[] = {
        {TWO_FORM_PART_DESCRIBED, 0x186972}, {TWO_FORM_PART_DESCRIBED, 0x186908}, {TWO_FORM_PART_DESCRIBED, 0x186930}, {TWO_FORM_PART_RELAY, 0x186B3A},
        {TWO_FORM_PART_DESCRIBED, 0x186A42}, {TWO_FORM_PART_DESCRIBED, 0x186A1A}, {TWO_FORM_PART_DESCRIBED, 0x1869F2}, {TWO_FORM_PART_DESCRIBED, 0x186876},
        {TWO_FORM_PART_DESCRIBED, 0x18689E}, {0x187246, 0},           {0x187024, 0},           {0x118D12, 0x187008},
        {0x118D12, 0x187016},       {0x17A664, 0x184F56},
    };
    for (uint32_t i = 0; i < std::size(want); i++) {
        SCOPED_TRACE(i);
        const GameObj p = obj(obj_addr(3, i));
        EXPECT_EQ(p.handler(), want[i].first);
        EXPECT_EQ(p.param(), want[i].second);
        EXPECT_EQ(p.parent(), B);
    }
    // The kept parts are the first, fourth, eighth and ninth. The fourth, the relay in cb62, is
    // freed on the frame of the form change itself; the other three go one frame later, together
    // with the relay kept by the set-up.
    const ScriptBossBlock b = block();
    EXPECT_EQ(b.tf_part_cb5e(), obj_addr(3, 0));
    EXPECT_EQ(b.tf_part_cb62(), obj_addr(3, 3));
    EXPECT_EQ(b.tf_part_cb56(), obj_addr(3, 7));
    EXPECT_EQ(b.tf_part_cb5a(), obj_addr(3, 8));

    // With group 3 full they come up in group 4 and are kept from there.
    pool_all_free(hm);
    put_obj(hm, 2, 0, GameObj{}.handler(TWO_FORM_STATE_PARTS).timer(1));
    fill_group(3);
    ASSERT_TRUE(run_obj(TWO_FORM_STATE_PARTS, B).done());
    for (uint32_t i = 0; i < std::size(want); i++) EXPECT_EQ(obj(obj_addr(4, i)).param(), want[i].second) << i;
    EXPECT_EQ(block().tf_part_cb62(), obj_addr(4, 3));
    EXPECT_EQ(block().tf_part_cb5a(), obj_addr(4, 8));
    EXPECT_TRUE(group_empty(5));
}

// ---- the body script -----------------------------------------------------------------------

TEST_F(TwoForm, BodyStepsAndZeroFrameEntriesRunTogetherInOneFrame) {
    // Each step's fields alone: the anchor and velocities, then the height
    // alone with x kept, speed and angle.
    body(1);
    // The placement has no frames, so the next entry runs in the same frame and uses up one of its
    // four. The pointer ends at +10, one entry of ten bytes further, with 3 frames left.
    script().op(SCRIPT_OP_SET_POS, 0, 0x0123, 0x0045).op(SCRIPT_OP_SET_VELOCITIES, 4, 0x0100, uint16_t(-0x80)).op(SCRIPT_OP_WAIT, ListScript::FOREVER);
    hm.put16(B + 72, 0);
    hm.put16(B + 82, 0x1234);  // fraction words the set steps clear
    hm.put16(B + 86, 0x5678);
    ASSERT_TRUE(frame().done());
    GameObj o = obj(B);
    // The fraction words are 0 and the whole pixels are just as placed, so this entry stores its
    // velocities without moving the body.
    EXPECT_EQ(uint32_t(o.world_x()), 0x01230000u);
    EXPECT_EQ(uint32_t(o.world_y()), 0x00450000u);
    EXPECT_EQ(o.speed(), 0x0100);
    EXPECT_EQ(o.velocity2(), -0x80);
    // Neither entry carries an angle, so the one from body() must survive.
    EXPECT_EQ(o.angle(), 0x4321);
    EXPECT_EQ(o.script(), FREE_SCRIPT + 10);
    EXPECT_EQ(o.script_timer(), 3);

    body(1);
    // The first operand, 0x7777, belongs to a horizontal position that this entry has to ignore.
    script().op(SCRIPT_OP_SET_Y, 0, 0x7777, 0x0067).op(SCRIPT_OP_SET_SPEED_ANGLE, 3, 0x0200, 0x9A00).op(SCRIPT_OP_WAIT, ListScript::FOREVER);
    hm.put16(B + 72, 0);
    hm.put16(B + 82, 0x1234);
    hm.put16(B + 86, 0x5678);
    hm.put16(B + 92, 0x0333);
    ASSERT_TRUE(frame().done());
    o = obj(B);
    // x is still 160 (0xA0) with its fraction 0x1234, while the height's fraction has been
    // cleared.
    EXPECT_EQ(uint32_t(o.world_x()), 0x00A01234u);
    EXPECT_EQ(uint32_t(o.world_y()), 0x00670000u);
    EXPECT_EQ(o.speed(), 0x0200);
    // The speed and angle entry leaves the second velocity alone.
    EXPECT_EQ(o.velocity2(), 0x0333);
    EXPECT_EQ(o.angle(), 0x9A00);
    EXPECT_EQ(o.script(), FREE_SCRIPT + 10);
    EXPECT_EQ(o.script_timer(), 2);
    // The entry phase passes the angle to the block after the walk, so the parts see the new angle
    // in the same frame.
    EXPECT_EQ(block().tf_body_angle(), 0x9A00);
}

TEST_F(TwoForm, ALoopEntryRepeatsItsBodyCountTimesOrForEverWithTheCounterNegative) {
    struct Case {
        // The count is the total number of runs, not the repeats: a count of 1 plays the body
        // once. A counter that starts negative is never counted out, whatever the count says.
        uint16_t count, counter;
        int16_t runs;
    } cases[] = {{3, 0, 3}, {1, 0, 1}, {3, 0xFFFF, 12}};
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.count << "/" << k.counter);
        body(1);
        // Each run takes one frame and adds 1 to the speed, so after twelve frames the speed is
        // the number of runs. The entry behind the loop is at +20; a finite loop must rest there
        // and add nothing more.
        script().op(SCRIPT_OP_VELOCITY, 1, 1, 0).loop(k.count, FREE_SCRIPT).op(SCRIPT_OP_WAIT, ListScript::FOREVER);
        hm.put16(B + 72, 1);
        hm.put16(B + 74, k.counter);
        for (int f = 0; f < 12; f++) ASSERT_TRUE(frame().done()) << f;
        EXPECT_EQ(obj(B).speed(), k.runs);
        EXPECT_EQ(obj(B).script(), k.runs == 12 ? FREE_SCRIPT : FREE_SCRIPT + 20);
    }
}

TEST_F(TwoForm, TheLandingStepEndsItsEntryBelowTheGroundWithACrash) {
    // 175 is the first height that lands and 174 does not. The last case checks that the
    // comparison is signed: -200 read as unsigned would be far below the ground. The other sound
    // set has the same two sounds, each 83 higher.
    struct Case {
        int16_t y;
        bool alt;
        std::vector<uint8_t> sounds;
    } cases[] = {{175, false, {37, 48}}, {175, true, {120, 131}}, {174, false, {}}, {-200, false, {}}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.y);
        body(1);
        // The landing test reads the saved height, not the object's own, which stays at 100 here.
        hm.put16(SB_SAVED_ANCHOR_Y, uint16_t(k.y));
        hm.put8(RAM_SND_ALT, k.alt ? 1 : 0);
        // The landing entry has all its 40 frames left, so only the ground can end it on this
        // frame. Its zero velocities keep the height just as given.
        script().op(BODY_OP_VELOCITY_LAND, 40, 0, 0).op(SCRIPT_OP_SET_SPEED_ANGLE, ListScript::FOREVER, 0x0777, 0);
        hm.put16(B + 72, 40);
        const RowResult r = frame();
        ASSERT_TRUE(r.done());
        EXPECT_EQ(played(r), k.sounds);
        const bool landed = !k.sounds.empty();
        EXPECT_EQ(obj(B).script(), landed ? FREE_SCRIPT + 10 : FREE_SCRIPT);
        EXPECT_EQ(obj(B).speed(), landed ? 0x0777 : 0);  // the next entry ran on the same frame
        // After a landing the next entry is current, and its endless wait is not counted down.
        // Without one the landing entry has used one frame of its 40.
        EXPECT_EQ(obj(B).script_timer(), landed ? ListScript::FOREVER : 39);
    }
}

// Operations the body does not know are the engine's, with the rest of the
// frame's walk: an operation after them that only the body knows declines.
TEST_F(TwoForm, OtherOperationsHandTheRestOfTheWalkToTheEngine) {
    body(1);
    // The body handles the height, the engine takes over at the attack bits and also knows the
    // speed and angle entry, so the whole walk succeeds in one frame.
    script().op(SCRIPT_OP_SET_Y, 0, 0, 90).op(SCRIPT_OP_ATTACK_BITS_SET, 0, 3, 0xFFFF).op(SCRIPT_OP_SET_SPEED_ANGLE, ListScript::FOREVER, 0x0555, 0x2000);
    hm.put16(B + 72, 0);
    ASSERT_TRUE(frame().done());
    EXPECT_EQ(block().attack_bits(), 0x10);
    EXPECT_EQ(obj(B).speed(), 0x0555);
    EXPECT_EQ(obj(B).world_pixel_y(), 90);

    body(1);
    // The first two entries are the same as above; only the third differs, so it alone causes the
    // decline. The body would know it, but the walk does not come back from the engine.
    script().op(SCRIPT_OP_SET_Y, 0, 0, 90).op(SCRIPT_OP_ATTACK_BITS_SET, 0, 3, 0xFFFF).op(SCRIPT_OP_SET_VELOCITIES, ListScript::FOREVER, 0x0555, 0x2000);
    hm.put16(B + 72, 0);
    EXPECT_TRUE(declined_clean(frame()));

    // A crash queued before the decline is not heard.
    body(1);
    hm.put16(SB_SAVED_ANCHOR_Y, 180);
    // At 180 the first entry lands and asks for its sounds, and the walk then meets an operation
    // that neither side knows.
    script().op(BODY_OP_VELOCITY_LAND, 5).op(0x123456, 5);
    hm.put16(B + 72, 5);
    EXPECT_TRUE(declined_clean(frame()));

    // Hundreds of entries without frames in one frame are a broken script.
    body(1);
    ListScript s = script();
    for (int i = 0; i < 300; i++) s.op(SCRIPT_OP_SET_Y, 0, 0, 90);
    hm.put16(B + 72, 0);
    EXPECT_TRUE(declined_clean(frame()));
}

// ---- entry, fall, rise ------------------------------------------------------------------------

TEST_F(TwoForm, TheEntryFliesItsScriptShakingOnceLowAndEndsInTheFight) {
    body(1);
    // Without the started flag the frame loads the entry's script. The saved height 7 is junk that
    // the script's height must replace.
    ScriptBossBlock::at(hm).flags(0).saved_anchor_y(7).place(hm);
    ListScript(hm, SCRIPT_ENTRY).op(SCRIPT_OP_SET_Y, 2, 0, 174).end();
    // Taken before the frame, because the shake draws from this seed.
    const uint32_t seed = hm.ram32(RAM_RNG_SEED);
    ASSERT_TRUE(frame().done());
    EXPECT_EQ(obj(B).script(), SCRIPT_ENTRY);
    EXPECT_EQ(obj(B).script_timer(), 1);
    EXPECT_EQ(block().flags(), SB_FLAG_PHASE_STARTED);
    // The scripted bit comes from the phase's start. Bit 2 records that the body went below 173.
    EXPECT_EQ(block().ctl_bits(), SB_CTL_SCRIPTED | SB_CTL_BIT2);
    EXPECT_EQ(block().saved_anchor_y(), 174);  // the height before the shake
    // The shake goes to the object only. The saved height stays at 174, so shakes do not add up
    // from frame to frame.
    EXPECT_EQ(obj(B).world_pixel_y(), int16_t(174 + shake_of(seed)));
    EXPECT_EQ(block().tf_body_angle(), 0x4321);

    // The second frame uses up the entry and meets the script's end. The phase moves on with its
    // flags cleared, so that the fight starts afresh, and the scripted bit goes while bit 2 stays.
    ASSERT_TRUE(frame().done());
    EXPECT_EQ(block().phase(), 2);
    EXPECT_EQ(block().flags(), 0);
    EXPECT_EQ(block().ctl_bits(), SB_CTL_BIT2);
    EXPECT_EQ(block().attack_bits(), 0x08);

    // Above 173 only: at 173 no shake, no bit.
    body(1);
    script().op(SCRIPT_OP_SET_Y, ListScript::FOREVER, 0, 173);
    hm.put16(B + 72, ListScript::FOREVER);
    const uint32_t unshaken = hm.ram32(RAM_RNG_SEED);
    ASSERT_TRUE(frame().done());
    EXPECT_EQ(obj(B).world_pixel_y(), 173);
    EXPECT_EQ(block().ctl_bits(), 0);
    // The unchanged seed proves that no shake was drawn, not merely that it came out as 0.
    EXPECT_EQ(hm.ram32(RAM_RNG_SEED), unshaken);
}

TEST_F(TwoForm, TheFallEndsWhenTheBodyStopsAndSilencesItsRumble) {
    for (const bool alt : {false, true}) {
        SCOPED_TRACE(alt);
        body(3);
        hm.put8(RAM_SND_ALT, alt ? 1 : 0);
        // Marks the rumble as playing on its channel, so that the stop at the end of the fall has
        // something to act on.
        hm.put8(RAM_SND_CHANNELS + (alt ? 3 : 48), alt ? 3 : 48);  // 131 plays on channel 3
        // The end of the fall has to take 0x04 out of 0x0D and leave the rest, 0x09.
        ScriptBossBlock::at(hm).flags(0).ctl_bits(0x0D).place(hm);
        // Each frame adds -64 to the speed. From 128 it goes to 64 and then 0, from 96 to 32 and
        // then -32, so both runs end on the second frame, one exactly on the limit and one past
        // it.
        ListScript(hm, SCRIPT_FALL).op(SCRIPT_OP_VELOCITY, ListScript::FOREVER, uint16_t(-64), 0);
        // The fall ends at a speed of 0 or below: 128 stops at 0, 96 goes to -32.
        hm.put16(B + 66, alt ? 96 : 128);
        RowResult r = frame();
        ASSERT_TRUE(r.done());
        EXPECT_EQ(obj(B).script(), SCRIPT_FALL);
        EXPECT_EQ(obj(B).speed(), alt ? 32 : 64);
        EXPECT_EQ(block().phase(), 3);
        // The fall hands the parts angle 0 although the body still holds 0x4321.
        EXPECT_EQ(block().tf_body_angle(), 0);
        EXPECT_TRUE(stopped(r).empty());

        r = frame();
        ASSERT_TRUE(r.done());
        EXPECT_EQ(block().phase(), 4);
        EXPECT_EQ(block().flags(), 0);
        EXPECT_EQ(block().ctl_bits(), 0x09);
        EXPECT_EQ(stopped(r), std::vector<uint8_t>{uint8_t(alt ? 3 : 48)});
    }
}

TEST_F(TwoForm, TheRiseEndsAtEightyWithFreshHitPointsAndTheFormChange) {
    // The first form is beaten, so the rise begins without hit points and has to fill them up for
    // the second form.
    body(4, 0);
    // The relay that the form change must free, put in a slot where no new part will be spawned.
    ScriptBossBlock::at(hm).flags(0).tf_part_cb62(obj_addr(4, 5)).place(hm);
    put_obj(hm, 4, 5, GameObj{}.handler(TWO_FORM_PART_RELAY));
    // Height 81 for one frame, then 80: the phase must still be the rise after the first frame and
    // end on the second.
    ListScript(hm, SCRIPT_RISE).op(SCRIPT_OP_SET_Y, 1, 0, 81).op(SCRIPT_OP_SET_Y, ListScript::FOREVER, 0, 80);
    ASSERT_TRUE(frame().done());
    const std::vector<uint32_t> effects = live(3, 2, STATE_SMOKE_EMITTER);
    ASSERT_EQ(effects.size(), 1u);
    EXPECT_EQ(obj(effects[0]).param(), 0x4020u);
    // The body keeps the emitter's address at +12, which is how the end of the rise finds it again
    // to free it.
    EXPECT_EQ(obj(B).param(), effects[0]);
    EXPECT_EQ(block().phase(), 4);
    EXPECT_EQ(block().tf_body_angle(), 0x4321);

    hm.put8(RAM_SND_ALT, 1);  // its sound from the other set
    const RowResult r = frame();
    hm.put8(RAM_SND_ALT, 0);
    ASSERT_TRUE(r.done());
    const ScriptBossBlock b = block();
    EXPECT_EQ(b.phase(), 5);
    EXPECT_EQ(obj(B).hp(), fixed(300 + 3 * 17));  // rank 128: sixteenth 8, 17 hundredths more
    EXPECT_EQ(b.hp(), fixed(351));
    EXPECT_EQ(b.hp_mark_b(), fixed(351));
    // 351 / 10 is 35.1, cut to 0x00231999. The second form's mark lies only two steps down, at
    // about 280.8, against five steps for the first form.
    EXPECT_EQ(b.hp_step(), 0x00231999);
    EXPECT_EQ(b.hp_mark_a(), fixed(351) - 2 * 0x00231999);
    EXPECT_EQ(live(5, 2, STATE_DEATH_PIECE).size(), 1u);
    EXPECT_EQ(played(r), std::vector<uint8_t>{SOUND_BOSS_ALERT + SOUND_ALT_SHIFT});
    EXPECT_TRUE(live(3, 2, STATE_SMOKE_EMITTER).empty());
    // The form change on the same frame: the first form's relay goes, the
    // second form's parts and eleven pods come.
    EXPECT_TRUE(obj_is_free(hm, 4, 5));
    EXPECT_EQ(live(3, 2, TWO_FORM_PART_SECOND_FORM).size(), 1u);
    EXPECT_EQ(obj(live(3, 2, TWO_FORM_PART_SECOND_FORM)[0]).param(), 0x186C0Eu);
    EXPECT_EQ(obj(live(3, 2, TWO_FORM_PART_RELAY)[0]).param(), 0x186B9Au);
    const std::vector<uint32_t> pods = live(3, 2, TWO_FORM_PART_POD);
    ASSERT_EQ(pods.size(), 11u);
    // The pods are spawned counting down: the lowest slot holds number 10 and the last one number
    // 0.
    for (uint32_t i = 0; i < 11; i++) EXPECT_EQ(obj(pods[i]).param(), 10 - i);
    EXPECT_EQ(obj(B).handler(), TWO_FORM_STATE_FORM_CHANGE);
    EXPECT_EQ(obj(B).timer(), 1);
    EXPECT_EQ(b.ctl_bits(), SB_CTL_EVENT);

    // One frame later the first form's other parts go and the body goes on.
    const uint32_t kept[4] = {SB_TF_PART_CB66, SB_TF_PART_CB5E, SB_TF_PART_CB56, SB_TF_PART_CB5A};
    for (uint32_t i = 0; i < 4; i++) {
        put_obj(hm, 5, 10 + i, GameObj{}.handler(TWO_FORM_PART_DESCRIBED));
        hm.put32(kept[i], obj_addr(5, 10 + i));
    }
    // The same kind of part, but its address is not kept anywhere. It must survive, as the change
    // frees by address and not by kind.
    put_obj(hm, 5, 20, GameObj{}.handler(TWO_FORM_PART_DESCRIBED));
    // With 2 on the timer the first call only counts and the second one does the work.
    hm.put16(B + 6, 2);
    RowResult wait = run_obj(TWO_FORM_STATE_FORM_CHANGE, B);
    ASSERT_TRUE(wait.done());
    EXPECT_TRUE(writes_only(wait, {{B + 6, B + 7}}));
    ASSERT_TRUE(run_obj(TWO_FORM_STATE_FORM_CHANGE, B).done());
    for (uint32_t i = 0; i < 4; i++) EXPECT_TRUE(obj_is_free(hm, 5, 10 + i)) << i;
    EXPECT_FALSE(obj_is_free(hm, 5, 20));
    EXPECT_EQ(block().ctl_bits(), 0);
    EXPECT_EQ(obj(B).handler(), TWO_FORM_STATE_BODY);

    // With groups 3 and 4 full the second form's parts find no room
    // (and the death piece its own groups).
    body(4, 0);
    ListScript(hm, SCRIPT_RISE).op(SCRIPT_OP_SET_Y, ListScript::FOREVER, 0, 80);
    hm.put32(B + 68, SCRIPT_RISE);
    // Goes straight to the height that ends the rise, so the spawns under test happen on this one
    // frame.
    hm.put16(B + 72, ListScript::FOREVER);
    hm.put32(B + 12, 0xFFFFFFFF);  // the rise effect found no room either
    fill_group(3);
    fill_group(4);
    const RowResult r2 = frame();
    ASSERT_TRUE(r2.done());
    EXPECT_EQ(block().phase(), 5);
    EXPECT_EQ(live(5, 2, STATE_DEATH_PIECE), std::vector<uint32_t>{obj_addr(5, 0)});
    EXPECT_EQ(obj(obj_addr(5, 0)).param(), 0u);
    EXPECT_FALSE(obj_is_free(hm, 5, 0));
    // The second form's parts were not pushed into group 5 either: after the death piece in slot 0
    // the next slot is free. The form change goes on without them.
    EXPECT_TRUE(obj_is_free(hm, 5, 1));
    EXPECT_EQ(obj(B).handler(), TWO_FORM_STATE_FORM_CHANGE);

    // With the first group of each full, everything goes into the second:
    // the rise effect and the second form's parts into 4, the piece into 6.
    body(4, 0);
    // The phase has to start again here, so that the rise effect itself is spawned into the
    // fallback group.
    hm.put8(SB_FLAGS, 0);
    ListScript(hm, SCRIPT_RISE).op(SCRIPT_OP_SET_Y, 1, 0, 81).op(SCRIPT_OP_SET_Y, ListScript::FOREVER, 0, 80);
    fill_group(3);
    fill_group(5);
    ASSERT_TRUE(frame().done());
    EXPECT_EQ(obj(B).param(), obj_addr(4, 0));
    EXPECT_EQ(live(4, 1, STATE_SMOKE_EMITTER), std::vector<uint32_t>{obj_addr(4, 0)});
    ASSERT_TRUE(frame().done());
    EXPECT_EQ(live(6, 1, STATE_DEATH_PIECE).size(), 1u);
    EXPECT_TRUE(live(4, 1, STATE_SMOKE_EMITTER).empty());
    EXPECT_EQ(live(4, 1, TWO_FORM_PART_SECOND_FORM).size(), 1u);
    EXPECT_EQ(live(4, 1, TWO_FORM_PART_RELAY).size(), 1u);
    EXPECT_EQ(live(4, 1, TWO_FORM_PART_POD).size(), 11u);
}

// ---- fight -------------------------------------------------------------------------------------

TEST_F(TwoForm, EachFightPicksTheNextOfSixteenPatternsFromTheTableItsHitPointsCallFor) {
    // Each pattern waits a different number of frames, 100 + i in the fresh table and 200 + i in
    // the worn one, so the timer after a pick tells both the table and the entry.
    for (uint32_t i = 0; i < 16; i++) {
        ListScript(hm, 0x1C1000 + 0x40 * i, 12).op(HOME, uint16_t(100 + i));
        ListScript(hm, 0x1C2000 + 0x40 * i, 12).op(HOME, uint16_t(200 + i));
        hm.poke_rom32(TWO_FORM_ROM_PATTERNS_FRESH + 4 * i, 0x1C1000 + 0x40 * i);
        hm.poke_rom32(TWO_FORM_ROM_PATTERNS_WORN + 4 * i, 0x1C2000 + 0x40 * i);
    }
    // Hit points equal to the mark already count as worn. The index wraps from 15 to 0, and
    // 0xFFFF, the value left by the set-up, also leads to 0.
    struct Case {
        int32_t hp, mark;
        uint16_t last, next;
        bool worn;
    } cases[] = {
        {fixed(200), fixed(150), 3, 4, false},
        {fixed(150), fixed(150), 3, 4, true},  // down to the mark
        {fixed(100), fixed(150), 15, 0, true},
        {fixed(200), fixed(150), 0xFFFF, 0, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.hp << "/" << k.last);
        body(2, k.hp);
        ScriptBossBlock::at(hm).flags(0).hp_mark_a(k.mark).place(hm);
        hm.put16(B + 98, k.last);
        // A loop counter left over from the old pattern; the pick must clear it or the new
        // pattern's first loop would run a wrong number of times.
        hm.put16(B + 74, 9);
        hm.put16(RAM_GAME_FRAME, 1);
        ASSERT_TRUE(frame().done());
        EXPECT_EQ(hm.ram16(B + 98), k.next);
        EXPECT_EQ(obj(B).script(), (k.worn ? 0x1C2000u : 0x1C1000u) + 0x40 * k.next);
        // One frame less than the entry's count, since a picked pattern already plays on the frame
        // that picks it.
        EXPECT_EQ(obj(B).script_timer(), uint16_t((k.worn ? 200 : 100) + k.next - 1));
        EXPECT_EQ(obj(B).loop_count(), 0);
        EXPECT_EQ(block().flags(), SB_FLAG_PHASE_STARTED);
        EXPECT_EQ(block().attack_bits(), k.worn ? 0x02 : 0);
    }
}

TEST_F(TwoForm, TheScaleFollowsItsVelocityAndSetsTheZoom) {
    // The entry's last operand is added to the scale's velocity, and 256 times that velocity to
    // the scale. The zoom is 256 minus 0x1000000 / (scale + 0x10000), with the scale's low byte
    // left out. Scale 0x10000 gives 256 - 128 = 0x80, 0x30000 gives 256 - 64 = 0xC0. In the fourth
    // case 0x123456 falls to 0x113456, the divisor is 0x123400 and the zoom 256 - 14 = 0xF2.
    struct Case {
        uint32_t scale;
        int16_t velocity;
        uint16_t c;
        uint32_t scale_after;
        uint8_t zoom;
    } cases[] = {
        {0, 0, 0, 0, 0x00},
        {0, 0, 0x0100, 0x10000, 0x80},
        {0x30000, 0, 0, 0x30000, 0xC0},
        {0x123456, -0x100, 0, 0x113456, 0xF2},  // 0x1000000 / 0x123400 = 14
        {0x12345, -0x200, 0, 0x5, 0x00},  // below 0: the low four bits of the scale
        {0x100FF, 0, 0, 0x100FF, 0x80},   // the low byte does not count
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(hex(k.scale));
        body(2);
        // Fight entries are twelve bytes long, two more than those of the other phases, because
        // they carry a fourth operand for the scale.
        script(FREE_SCRIPT, 12).op(SCRIPT_OP_VELOCITY, ListScript::FOREVER, 0, 0, k.c);
        hm.put16(B + 72, ListScript::FOREVER);
        hm.put32(B + 88, k.scale);
        hm.put16(B + 94, uint16_t(k.velocity));
        hm.put16(SB_TF_BODY_ANGLE, 0x1234);
        ASSERT_TRUE(frame().done());
        EXPECT_EQ(block().tf_body_angle(), 0);  // the fight shows the parts no angle
        EXPECT_EQ(hm.ram32(B + 88), k.scale_after);
        EXPECT_EQ(hm.ram16(B + 94), uint16_t(k.velocity + k.c));
        EXPECT_EQ(obj(B).zoom_x(), k.zoom);
        EXPECT_EQ(obj(B).zoom_y(), k.zoom);
    }
}

TEST_F(TwoForm, PatternOperationsPlaceTheBodyAndAnyOtherDeclines) {
    body(2);
    script(FREE_SCRIPT, 12)
        .op(SCRIPT_OP_PLACE_SCALED, 0, 0x0111, 0x0022, 0x0345)
        .op(SCRIPT_OP_VELOCITY, 1, 31, uint16_t(-0x40), 0)
        .op(HOME, ListScript::FOREVER);
    hm.put16(B + 72, 0);
    hm.put32(B + 88, 0x77);
    // The scale step comes before the placement: 0x77 + 5 x 0x100 is 0x577, and the placement then
    // replaces all but the low byte with 0x345. In the other order the 0x500 would show in the
    // result.
    hm.put16(B + 94, uint16_t(-0x340));  // the scale step leaves 5 with the entry's 0x345
    hm.put16(B + 86, 0x1111);
    ASSERT_TRUE(frame().done());
    // Placed with the scale's low byte kept, then the velocity step; the home entry waits.
    EXPECT_EQ(hm.ram32(B + 88), 0x34577u);
    EXPECT_EQ(obj(B).script(), FREE_SCRIPT + 24);
    // (31 + 32) / 64 is no step yet, (-64 + 32) / 64 one quarter pixel back.
    EXPECT_EQ(obj(B).speed(), 31);
    EXPECT_EQ(uint32_t(obj(B).world_x()), 0x0111u << 16);
    // A quarter pixel back from 34.00 is 33.75, so the whole-pixel word already drops by one.
    EXPECT_EQ(block().saved_anchor_y(), 0x0022 - 1);

    // The home entry puts the body at (260, 174) at full size and stops all three velocities,
    // undoing whatever the pattern left.
    ASSERT_TRUE(frame().done());
    EXPECT_EQ(uint32_t(obj(B).world_x()), 260u << 16);
    EXPECT_EQ(block().saved_anchor_y(), 174);
    EXPECT_EQ(hm.ram32(B + 88), 0u);
    EXPECT_EQ(obj(B).speed(), 0);
    EXPECT_EQ(obj(B).velocity2(), 0);
    EXPECT_EQ(hm.ram16(B + 94), 0);

    body(2);
    // The entry and rise scripts may use this placement, but the fight has its own set of
    // operations and does not take it.
    script(FREE_SCRIPT, 12).op(SCRIPT_OP_PLACE_SCALED, 0, 1, 2, 3).op(SCRIPT_OP_SET_POS, 5, 1, 2, 3);
    hm.put16(B + 72, 0);
    EXPECT_TRUE(declined_clean(frame()));

    // The pattern's end entry hands the next frame a new pattern.
    body(2);
    script(FREE_SCRIPT, 12).op(SCRIPT_OP_VELOCITY, 1, 0, 0, 0).end();
    hm.put16(B + 72, 1);
    // Scaled down, the body counts as scripted, which is the control bit expected below.
    hm.put32(B + 88, 0x20000);
    ASSERT_TRUE(frame().done());
    EXPECT_EQ(obj(B).script(), 0xFFFFFFFFu);
    EXPECT_EQ(block().phase(), 2);
    // The phase stays 2 but is no longer started, so the next frame runs the start again and picks
    // the following pattern.
    EXPECT_EQ(block().flags(), 0);
    EXPECT_EQ(block().ctl_bits(), SB_CTL_SCRIPTED);
}

TEST_F(TwoForm, AtFullSizeTheBodyShakesAttacksOnTheRankTimerAndTimesOut) {
    // The interval shrinks as the rank grows: at rank 0 frame 270 fires and 180 does not, at rank
    // 128 both 180 and 360 do. The other cases lie around rank 384, where the attack fires even on
    // frame 7 up to 384 but not on two neighbouring frames at 385.
    struct Case {
        uint16_t rank, frame;
        bool fires;
    } cases[] = {
        {128, 360, true}, {128, 361, false}, {128, 180, true}, {0, 270, true}, {0, 180, false},
        {382, 7, true}, {383, 7, true}, {384, 7, true}, {385, 46079, true}, {385, 46078, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.rank << " @" << k.frame);
        body(2);
        script(FREE_SCRIPT, 12).op(SCRIPT_OP_VELOCITY, ListScript::FOREVER, 0, 0, 0);
        hm.put16(B + 72, ListScript::FOREVER);
        hm.put16(RAM_RANK_WORD, k.rank);
        hm.put16(RAM_GAME_FRAME, k.frame);
        ASSERT_TRUE(frame().done());
        EXPECT_EQ(block().attack_bits(), k.fires ? 0x40 : 0);
    }

    // The per-boss gate word lets bit 2 through above 1.
    for (const int16_t gate : {1, 2, -5}) {
        SCOPED_TRACE(gate);
        body(2);
        script(FREE_SCRIPT, 12).op(SCRIPT_OP_VELOCITY, ListScript::FOREVER, 0, 0, 0);
        hm.put16(B + 72, ListScript::FOREVER);
        hm.put16(RAM_GAME_FRAME, 1);
        hm.put16(SB_ATTACK_GATE, uint16_t(gate));
        ASSERT_TRUE(frame().done());
        EXPECT_EQ(block().attack_bits(), gate > 1 ? 0x04 : 0);
    }

    // Full size: scripted bit off, a shake, the gate's bit; the time-out
    // empties the hit points but the frame's own copy still had some.
    body(2);
    script(FREE_SCRIPT, 12).op(SCRIPT_OP_VELOCITY, ListScript::FOREVER, 0, 0, 0);
    hm.put16(B + 72, ListScript::FOREVER);
    hm.put16(RAM_GAME_FRAME, 1);
    hm.put16(SB_ATTACK_GATE, 2);
    hm.put8(SB_CTL_BITS, SB_CTL_SCRIPTED);
    // 7200 is the first value that is over time for the first form.
    hm.put16(RAM_ZONE_TIMER, 7200);
    const uint32_t seed = hm.ram32(RAM_RNG_SEED);
    ASSERT_TRUE(frame().done());
    EXPECT_EQ(block().ctl_bits(), 0);
    EXPECT_EQ(obj(B).world_pixel_y(), int16_t(100 + shake_of(seed)));
    EXPECT_EQ(block().saved_anchor_y(), 100);
    EXPECT_EQ(block().attack_bits(), 0x04);
    EXPECT_EQ(obj(B).hp(), 0);
    // The defeat check uses the hit points read before the time-out emptied them, so the phase
    // changes only on the next frame.
    EXPECT_EQ(block().phase(), 2);
    ASSERT_TRUE(frame().done());
    EXPECT_EQ(block().phase(), 3);

    // Scaled down: scripted, no shake, no attack, no time-out.
    body(2);
    script(FREE_SCRIPT, 12).op(SCRIPT_OP_VELOCITY, ListScript::FOREVER, 0, 0, 0);
    hm.put16(B + 72, ListScript::FOREVER);
    // All the other conditions are met on purpose: frame 0 suits the attack timer, the gate is
    // open and the time is up. Only the scale holds the body back.
    hm.put32(B + 88, 0x10000);
    hm.put16(RAM_GAME_FRAME, 0);
    hm.put16(SB_ATTACK_GATE, 2);
    hm.put16(RAM_ZONE_TIMER, 7200);
    const uint32_t unshaken = hm.ram32(RAM_RNG_SEED);
    ASSERT_TRUE(frame().done());
    EXPECT_EQ(block().ctl_bits(), SB_CTL_SCRIPTED);
    EXPECT_EQ(obj(B).world_pixel_y(), 100);
    EXPECT_EQ(block().attack_bits(), 0);
    EXPECT_EQ(obj(B).hp(), fixed(200));
    EXPECT_EQ(hm.ram32(RAM_RNG_SEED), unshaken);
    // Timed out at exactly 7199: not yet.
    body(2);
    script(FREE_SCRIPT, 12).op(SCRIPT_OP_VELOCITY, ListScript::FOREVER, 0, 0, 0);
    hm.put16(B + 72, ListScript::FOREVER);
    hm.put16(RAM_ZONE_TIMER, 7199);
    ASSERT_TRUE(frame().done());
    EXPECT_EQ(obj(B).hp(), fixed(200));
}

TEST_F(TwoForm, TheFirstFormsDefeatPaysThirtyThousandAndStartsTheFall) {
    // Kind 1 is a shot, paid to the player who is its parent. Kind 2 names a player's record
    // directly. With 0 nobody is paid, although the source field still points at a player.
    struct Case {
        uint8_t hit_by;
        uint32_t score0, score1;
    } cases[] = {{1, 1000, 32000}, {2, 31000, 2000}, {0, 1000, 2000}};
    for (const Case& k : cases) {
        SCOPED_TRACE(int(k.hit_by));
        body(2, 0);
        // The scores are put back for each case, as an earlier one has already paid into them.
        put_player(hm, 0, PlayerRec{}.score(1000));
        put_player(hm, 1, PlayerRec{}.score(2000));
        script(FREE_SCRIPT, 12).op(SCRIPT_OP_VELOCITY, ListScript::FOREVER, 0, 0, 0);
        hm.put16(B + 72, ListScript::FOREVER);
        hm.put8(SB_ATTACK_BITS, 0xFF);
        hm.put16(RAM_GAME_FRAME, 1);
        hm.put8(B + 53, k.hit_by);
        hm.put32(B + 54, k.hit_by == 1 ? SHOT : PLAYER_RECS[0]);
        ASSERT_TRUE(frame().done());
        EXPECT_EQ(block().phase(), 3);
        EXPECT_EQ(block().flags(), 0);
        // The defeat takes bits 1, 2, 3 and 7 out of the attack bits, 0xFF less 0x8E, and leaves
        // the others for their readers.
        EXPECT_EQ(block().attack_bits(), 0x71);
        EXPECT_EQ(score(0), k.score0);
        EXPECT_EQ(score(1), k.score1);
    }
}

// ---- second form, explosion, end ------------------------------------------------------------

TEST_F(TwoForm, TheSecondFormRequestsFireAndStepsARingOfOverlappingFireWords) {
    // Bytes 0x01, 0x12, 0x23 and so on. Words are read one byte apart and overlap: index 0 gives
    // 0x0112, index 1 gives 0x1223. Index 7 still needs the byte at 8 and gives 0x7889.
    for (uint32_t i = 0; i < 10; i++) hm.poke_rom8(TWO_FORM_ROM_FIRE_WORDS + i, uint8_t(0x11 * i + 1));
    body(5);
    ScriptBossBlock::at(hm).flags(0).ctl_bits(0x01).place(hm);
    ListScript(hm, TWO_FORM_SCRIPT_SECOND_FORM).op(SCRIPT_OP_SET_SPEED_ANGLE, ListScript::FOREVER, 0x0100, 0x5500);
    hm.put16(RAM_GAME_FRAME, 1);
    ASSERT_TRUE(frame().done());
    // On frame 1 no shot is due, so the start leaves the ring at its first word.
    EXPECT_EQ(block().tf_fire_index(), 0);
    EXPECT_EQ(obj(B).script(), TWO_FORM_SCRIPT_SECOND_FORM);
    EXPECT_EQ(block().tf_part_y(), 240);
    EXPECT_EQ(block().attack_bits(), 0x04);
    EXPECT_EQ(block().tf_body_angle(), 0x5500);

    // Rank 128: bit 6 every 240 frames, a fire word every 20.
    for (uint32_t n = 0; n < 12; n++) {
        SCOPED_TRACE(n);
        // Cleared before each frame so that the bits seen are that frame's own requests.
        hm.put8(SB_CTL_BITS, 0);
        hm.put16(RAM_GAME_FRAME, uint16_t(20 * (n + 1)));
        ASSERT_TRUE(frame().done());
        // The index runs from 0 to 7 and wraps: the ninth shot uses word 0 again, and after twelve
        // shots the index stands at 4. Only the last of them falls on frame 240 and asks for both
        // kinds of fire.
        const uint32_t at = n % 8;
        EXPECT_EQ(block().tf_fire_word(), uint16_t((0x11 * at + 1) << 8 | (0x11 * (at + 1) + 1)));
        EXPECT_EQ(block().tf_fire_index(), (at + 1) % 8);
        EXPECT_EQ(block().ctl_bits(), 20 * (n + 1) % 240 == 0 ? 0xC0 : 0x80);
    }
    // Between shots the old fire word is cleared, while the index stays where it is, so no word of
    // the ring is skipped.
    hm.put16(RAM_GAME_FRAME, 201);
    hm.put16(SB_TF_FIRE_WORD, 0x7777);
    ASSERT_TRUE(frame().done());
    EXPECT_EQ(block().tf_fire_word(), 0);
    EXPECT_EQ(block().tf_fire_index(), 4);
}

TEST_F(TwoForm, TheSecondFormsMarkRaisesAttackBitZero) {
    for (const int16_t phase : {5, 2}) {
        SCOPED_TRACE(phase);
        // 140 hit points lie below the mark at 150. In phase 5 the mark moves one step of 20 down
        // to 130, and the flag and attack bit 0 record it; in the fight the same values must
        // change nothing.
        body(phase, fixed(140));
        script(FREE_SCRIPT, phase == 5 ? 10 : 12).op(phase == 5 ? SCRIPT_OP_SET_SPEED_ANGLE : SCRIPT_OP_VELOCITY, ListScript::FOREVER, 0, 0);
        hm.put16(B + 72, ListScript::FOREVER);
        hm.put16(RAM_GAME_FRAME, 1);
        ASSERT_TRUE(frame().done());
        EXPECT_EQ(block().hp_mark_a(), phase == 5 ? fixed(130) : fixed(150));
        EXPECT_EQ(block().flags() & SB_FLAG_MARK_LOWERED, phase == 5 ? SB_FLAG_MARK_LOWERED : 0);
        EXPECT_EQ(block().attack_bits() & 0x01, phase == 5 ? 0x01 : 0);
    }
}

// A hit shows the flash colour for a frame, then the alternative colour,
// then none; the block's body colour follows, in either form.
TEST_F(TwoForm, AHitFlashesThenShowsTheAlternativeColourThenNothing) {
    for (const int16_t phase : {5, 2}) {
        SCOPED_TRACE(phase);
        body(phase);
        script(FREE_SCRIPT, phase == 5 ? 10 : 12).op(phase == 5 ? SCRIPT_OP_SET_SPEED_ANGLE : SCRIPT_OP_VELOCITY, ListScript::FOREVER, 0, 0);
        hm.put16(B + 72, ListScript::FOREVER);
        hm.put8(SB_ALT_COLOUR, 9);
        hm.put8(B + 29, 0x33);
        hm.put8(B + 53, 1);
        // The first frame uses up the hit and shows 148, the second uses up the alternative colour
        // 9, and the third has neither. The old colour 0x33 must not come through in any of them.
        for (const uint8_t colour : {uint8_t(148), uint8_t(9), uint8_t(0)}) {
            ASSERT_TRUE(frame().done());
            EXPECT_EQ(obj(B).colour(), colour);
            EXPECT_EQ(block().body_colour(), colour);
            EXPECT_EQ(obj(B).hit_by(), 0);
        }
    }
}

TEST_F(TwoForm, TheSecondFormsTimeOutPaysWhoeverHitLastOnTheNextFrame) {
    struct Case {
        uint8_t hit_by;
        uint32_t score0, score1;
    } cases[] = {{2, 101000, 2000}, {1, 1000, 102000}, {0, 1000, 2000}};
    for (const Case& k : cases) {
        SCOPED_TRACE(int(k.hit_by));
        body(5);
        put_player(hm, 0, PlayerRec{}.score(1000));
        put_player(hm, 1, PlayerRec{}.score(2000));
        script().op(SCRIPT_OP_SET_SPEED_ANGLE, ListScript::FOREVER, 0, 0);
        hm.put16(B + 72, ListScript::FOREVER);
        hm.put16(RAM_GAME_FRAME, 1);
        // The second form has until 14400, twice the first form's time.
        hm.put16(RAM_ZONE_TIMER, 14400);
        hm.put8(SB_ATTACK_BITS, 0xFF);
        // With the mark at 0 the mark step leaves bit 0 as the defeat cleared it.
        const bool marked = k.hit_by != 0;
        if (!marked) hm.put32(SB_HP_MARK_A, 0);
        ASSERT_TRUE(frame().done());
        EXPECT_EQ(obj(B).hp(), 0);
        // As in the first form, the emptied hit points are only noticed on the next frame.
        EXPECT_EQ(block().phase(), 5);
        // The hit is entered between the two frames because a frame clears the hit field when it
        // is done. The payout on the second frame has to see it.
        hm.put8(B + 53, k.hit_by);
        hm.put32(B + 54, k.hit_by == 1 ? SHOT : PLAYER_RECS[0]);
        hm.put16(SB_TF_FIRE_WORD, 0x1234);
        hm.put8(SB_CTL_BITS, 0x5C);
        ASSERT_TRUE(frame().done());
        EXPECT_EQ(block().phase(), 0);
        EXPECT_EQ(score(0), k.score0);
        EXPECT_EQ(score(1), k.score1);
        // Phase 5 was the frame's phase: its mark step still lowers the mark and raises bit 0.
        EXPECT_EQ(block().attack_bits(), marked ? 0xFB : 0xFA);
        EXPECT_EQ(block().ctl_bits(), 0x1C);  // the fire requests (bits 6 and 7) dropped
        EXPECT_EQ(block().tf_fire_word(), 0);
    }
    // 14399 is not over time.
    body(5);
    script().op(SCRIPT_OP_SET_SPEED_ANGLE, ListScript::FOREVER, 0, 0);
    hm.put16(B + 72, ListScript::FOREVER);
    hm.put16(RAM_ZONE_TIMER, 14399);
    ASSERT_TRUE(frame().done());
    EXPECT_EQ(obj(B).hp(), fixed(200));
}

// The script lasts two frames: the first starts the effects, the second meets the end entry. After
// that the body needs one more frame to leave for the end state.
TEST_F(TwoForm, TheExplosionSpawnsItsEffectsMarksTheDefeatAndEndsTheBoss) {
    body(0);
    // Flag 0x01 is not the started flag, so the phase still starts here, and it has to survive
    // into the final flags.
    ScriptBossBlock::at(hm).flags(0x01).burst_param(0x4020).clear_param(24).place(hm);
    hm.put16(B + 22, 0x12F4);  // offsets: low bytes 0xF4 and 0x08
    hm.put16(B + 26, 0x0308);
    ListScript(hm, ROM_DEFEAT_SCRIPT).op(SCRIPT_OP_SET_SPEED_ANGLE, 2, 0, 0).end();
    ASSERT_TRUE(frame().done());
    const std::vector<uint32_t> bursts = live(5, 2, STATE_BURST_EMITTER);
    ASSERT_EQ(bursts, std::vector<uint32_t>{obj_addr(5, 0)});
    // The burst's parameter packs the low bytes of the two offsets above the block's burst word:
    // 0xF4, 0x08, then 0x4020.
    EXPECT_EQ(obj(bursts[0]).param(), 0xF4084020u);
    EXPECT_EQ(obj(B).param(), bursts[0]);
    const std::vector<uint32_t> rays = live(0, 1, OBJ_STATE_RAY_EMITTER);
    ASSERT_EQ(rays, std::vector<uint32_t>{obj_addr(0, 0)});
    EXPECT_EQ(obj(rays[0]).param(), 24u);
    EXPECT_EQ(block().ctl_bits(), SB_CTL_SCRIPTED);
    EXPECT_EQ(hm.ram8(RAM_SYS_FLAGS) & 0x10, 0x10);
    // The focus takes the full offset words, unlike the burst's parameter, and adds them to the
    // body's position.
    EXPECT_EQ(int16_t(hm.ram16(RAM_FOCUS)), int16_t(160 + 0x12F4));
    EXPECT_EQ(int16_t(hm.ram16(RAM_FOCUS_Y)), int16_t(100 + 0x0308));
    EXPECT_EQ(block().phase(), 0);

    ASSERT_TRUE(frame().done());
    // The ray emitter is left to run on, while the burst emitter is freed through the address kept
    // at +12.
    EXPECT_EQ(live(0, 1, OBJ_STATE_RAY_EMITTER).size(), 1u);
    EXPECT_EQ(block().phase(), -1);
    EXPECT_EQ(block().flags(), 0x01 | SB_FLAG_FIGHT_OVER);
    EXPECT_TRUE(live(5, 2, STATE_BURST_EMITTER).empty());

    // A freed object keeps its fields, so the burst's parent can still be read here.
    EXPECT_EQ(obj(obj_addr(5, 0)).parent(), B);

    // Four frames are only a ceiling: the body hands over on the first, the end state frees the
    // boss on the second and leaves an end object in its place.
    const Lifecycle life = run_life(B, 4);
    EXPECT_EQ(life.states(), (std::vector<uint32_t>{TWO_FORM_STATE_BODY, TWO_FORM_STATE_END}));
    EXPECT_EQ(life.end, LifecycleEnd::freed);
    EXPECT_EQ(live(0, 1, STATE_END_OBJECT).size(), 1u);
    EXPECT_EQ(obj(live(0, 1, STATE_END_OBJECT)[0]).parent(), B);
}

// Groups 5 and 6 full: the emitter's failed spawn is kept in +12 and its
// free at the end writes nothing.
TEST_F(TwoForm, AnExplosionWithoutRoomForItsEmitterStillEnds) {
    body(0);
    ScriptBossBlock::at(hm).flags(0).place(hm);
    ListScript(hm, ROM_DEFEAT_SCRIPT).op(SCRIPT_OP_SET_SPEED_ANGLE, 2, 0, 0).end();
    fill_group(5);
    fill_group(6);
    ASSERT_TRUE(frame().done());
    EXPECT_EQ(obj(B).param(), 0xFFFFFFFFu);
    // The search for room stops after groups 5 and 6 and does not go on into group 7.
    EXPECT_TRUE(live(7, 1, STATE_BURST_EMITTER).empty());
    const RowResult r = frame();
    ASSERT_TRUE(r.done());
    EXPECT_EQ(block().phase(), -1);
    // The ranges include both ends: the 108 bytes of the body, the block, and the two focus words.
    // A free through the failed address would write outside them.
    EXPECT_TRUE(writes_only(r, {{B, B + 107}, {SB_BLOCK, SB_BLOCK + SCRIPT_BOSS_BLOCK_SIZE - 1},
                                {RAM_FOCUS, RAM_FOCUS + 3}}));

    // With only group 5 full the emitter goes into group 6, and is freed at the end.
    body(0);
    ScriptBossBlock::at(hm).flags(0).place(hm);
    fill_group(5);
    ASSERT_TRUE(frame().done());
    EXPECT_EQ(obj(B).param(), obj_addr(6, 0));
    EXPECT_EQ(live(6, 1, STATE_BURST_EMITTER), std::vector<uint32_t>{obj_addr(6, 0)});
    ASSERT_TRUE(frame().done());
    EXPECT_TRUE(obj_is_free(hm, 6, 0));
}

// Every phase that walks a body script declines when the walk does, before
// anything of its own.
TEST_F(TwoForm, APhaseDeclinesWithItsScript) {
    // Phase 2 is left out because it walks fight patterns; its own decline is checked with the
    // pattern operations.
    for (const int16_t phase : {1, 3, 4, 5, 0}) {
        SCOPED_TRACE(phase);
        // No hit points, a vortex and a zone timer far over both limits give each phase something
        // to do after its walk, so any work done before the decline would show.
        body(phase, 0);
        script().op(0x123456, 5);
        hm.put16(B + 72, 5);
        hm.put8(RAM_BOMB_STATE, 0x02);
        hm.put16(RAM_ZONE_TIMER, 20000);
        EXPECT_TRUE(declined_clean(frame()));
    }
}

TEST_F(TwoForm, TheVortexIsAnsweredFromTheFallOnAndAnUnknownPhaseDeclines) {
    for (const int16_t phase : {1, 2, 3, 4, 5, 0}) {
        SCOPED_TRACE(phase);
        body(phase);
        script(FREE_SCRIPT, phase == 2 ? 12 : 10).op(phase == 2 ? SCRIPT_OP_VELOCITY : SCRIPT_OP_SET_SPEED_ANGLE, ListScript::FOREVER, 1, 0);
        hm.put16(B + 72, ListScript::FOREVER);
        hm.put8(RAM_BOMB_STATE, 0x02);
        hm.put16(RAM_GAME_FRAME, 1);
        // A speed of 1 keeps the fall from ending on this frame, as it would at 0 or below.
        hm.put16(B + 66, 1);
        ASSERT_TRUE(frame().done());
        // Phases 3, 4 and 5 spawn one reaction each. The entry, the fight and the defeat do not
        // answer the vortex.
        EXPECT_EQ(live(3, 2, STATE_VORTEX_REACTION).size(), phase > 2 ? 1u : 0u);
    }
    // Phase 6 leads to the table's unknown handler. The vortex is still active, and the phase must
    // decline without spawning a reaction to it.
    body(6);
    hm.put8(RAM_BOMB_STATE, 0x02);
    EXPECT_TRUE(declined_clean(frame()));
}

}  // namespace
