// The starts of the script-driven zone enemies: the timed starts (wait,
// record, animation, script, kind step, body, with a sound that never goes
// out ahead of a decline) and the placement starts (target player, offset
// or polar placement, play field, flash, trail, companion, escorts, random
// dive speed).
#include <vector>

#include "game/bosses/scripted/fn_17BEC8.h"
#include "game/bosses/scripted/script_boss.h"
#include "game/core/boss_blocks.h"
#include "game/core/list_script.h"
#include "game/core/obj_common.h"
#include "game/core/ram.h"
#include "game/core/sounds.h"
#include "game/objects/objects_ram.h"
#include "tests/game/bosses/script_boss_fixture.h"

namespace {

using namespace tq_test;

// The enemy sits in slot 3 rather than slot 0, so a companion or escort spawned into the same
// group lands at a known address below it: slot 0 first, then slot 1.
constexpr uint32_t O = obj_addr(9, 3), PARENT = obj_addr(2, 0);
constexpr uint32_t F1 = 0x1C0000, GRID = 0x1C0020;
constexpr int16_t PARENT_X = 120, PARENT_Y = 90;
// Directions are rounded to the nearest step. For 16 directions (0x5B + 8) >> 4 is 99 >> 4 = 6;
// for 32 directions (0x5B + 4) >> 3 is 95 >> 3 = 11. One more unit of heading would give 96 >> 3 =
// 12, so this value catches an error in the rounding.
constexpr uint8_t HEADING = 0x5B;  // 16 directions: 6; 32 directions: 11, one short of 12
constexpr uint32_t I16 = 6, I32 = 11;

// Models a word-sized write to a data register: the low half is replaced and the upper half keeps
// what it held.
uint32_t low(uint32_t reg, uint16_t v) { return (reg & 0xFFFF0000u) | v; }
int16_t sine(uint8_t a) { return sin_entry(a); }
// A turn has 256 steps, so a quarter turn is 64. The sum is not cut back to 8 bits: angle 0xFF
// asks for entry 319, so sin_entry has to accept indices past one full turn.
int16_t cosine(uint8_t a) { return sin_entry(uint32_t(a) + 64); }

// A parameter record {flip and colour, zoom, hit points, attack, box longs,
// points, death routine} whose hit points tell which one was loaded.
void put_record(HandMachine& hm, uint32_t at, uint16_t hp) {
    // The high byte 3 is the flip and the low byte 0x12 the colour. The word at +2 is left alone.
    // The record spans 22 bytes, and several kinds keep their animation list right behind it
    // (0x17DAB4 + 22 = 0x17DACA), so a longer record here would run into that list.
    hm.poke_rom16(at, 0x0312);
    hm.poke_rom16(at + 4, hp);
    hm.poke_rom16(at + 6, 5);
    hm.poke_rom32(at + 8, 0xFFF80008);
    hm.poke_rom32(at + 12, 0xFFF4000C);
    hm.poke_rom16(at + 16, 150);
    hm.poke_rom32(at + 18, 0x17C704);
}
// The whole hit points the record's hp word leaves once divided by 10.
uint16_t hp_after_load(uint16_t hp) { return uint16_t((uint32_t(hp) << 16) / 10 >> 16); }

// Timed list of one step (type 0).
void put_timed_list(HandMachine& hm, uint32_t at, int16_t frames) {
    // The type word comes first and the steps start 2 bytes later, which is why the tests expect
    // the object's list pointer at the list address plus 2.
    hm.poke_rom16(at, 0);
    put_anim_list(hm, at + 2, {{frames, F1}});
}
// Direction list of `type`: `n` entries of `size` bytes, entry i {frame, attribute 0xA000 + i}.
void put_dir_list(HandMachine& hm, uint32_t at, uint16_t type, uint32_t n, uint32_t size) {
    // Entries of 4 bytes hold a frame pointer alone; from 6 bytes on the attribute word follows
    // it. Frames and attributes both differ per entry, so a test can tell which direction was
    // picked: entry 11 is frame F1 + 0xC00 with attribute 0xA00B.
    hm.poke_rom16(at, type);
    for (uint32_t i = 0; i < n; i++) {
        hm.poke_rom32(at + 2 + size * i, F1 + 0x100 * (i + 1));
        if (size >= 6) hm.poke_rom16(at + 2 + size * i + 4, uint16_t(0xA000 + i));
    }
}

// Shared ground for all the tests here: frames, sound commands, play field bounds, a parent in the
// middle of the field and a target player. Tests change only the piece they are about.
class KindStarts : public ScriptBossTest {
protected:
    KindStarts() {
        put_tile_frame(hm, F1, 0x301);
        put_grid_frame(hm, GRID, 3, 2, 0x310);
        // Each sound needs a command in both sets, because a nonzero RAM_SND_ALT moves the number
        // up by SOUND_ALT_SHIFT; 17 becomes 100 and 42 becomes 125.
        put_sound_commands(hm, {SOUND_LAUNCH, SOUND_WRECK, SOUND_BEAM, SOUND_DROP,
                                SOUND_LAUNCH + SOUND_ALT_SHIFT, SOUND_WRECK + SOUND_ALT_SHIFT,
                                SOUND_BEAM + SOUND_ALT_SHIFT, SOUND_DROP + SOUND_ALT_SHIFT});
        // Lowest and highest x, then lowest and highest y, each bound itself still inside the
        // field. They are written as words because the negative ones have to survive as signed
        // 16-bit values.
        const int16_t bounds[4] = {-16, 335, -24, 250};
        for (uint32_t i = 0; i < 4; i++) hm.poke_rom16(0x1849F8 + 2 * i, uint16_t(bounds[i]));
        put_obj(hm, 2, 0, GameObj{}.world_x(fixed(PARENT_X)).world_y(fixed(PARENT_Y)));
        put_player(hm, 0, PlayerRec{});
        // Without a target player the aiming starts free the enemy at once, so the fixture
        // supplies one and the test for the missing target clears it again.
        hm.put32(RAM_TARGET_PLAYER, PLAYER_RECS[0]);
    }
    void place(const GameObj& o) { put_obj(hm, 9, 3, o); }
    // Timer 1 makes the wait end on the first call, since it counts down to 0 there. The heading
    // goes in the high byte of the angle word. Position 0 differs from the parent's, so a
    // placement that does nothing shows up.
    static GameObj enemy(uint32_t handler) {
        return GameObj{}.handler(handler).parent(PARENT).timer(1).frame(F1).angle(uint16_t(HEADING << 8)).param(0)
            .world_x(0).world_y(0);
    }
    // The starts take their object in A0; the other registers hold the fixture's entry values, so
    // a stray change to one of them can be seen.
    native_regs_t regs() const {
        native_regs_t r = entry_regs();
        r.a[0] = O;
        return r;
    }
    RowResult run(uint32_t row) { return call_row(row, StackCall{}, regs()); }
    // The registers as they would be if the start changed none. Tests take this as the base and
    // overwrite just the registers the start is known to leave different, so an unexpected change
    // in another one fails the comparison.
    native_regs_t kept() const { return returned_regs(StackCall{}, regs()); }
    GameObj obj_o() const { return obj(O); }
};

// ---- timed starts ---------------------------------------------------------------------------

struct TimedCase {
    // One row per timed start, with the ROM addresses it reads and the values it should leave in
    // the object.
    uint32_t start;
    int16_t sound;  // 0: none
    uint32_t record, anim, script;
    // Goes into the parameter field at +12. A start with no kind step has to leave the old
    // parameter there, which the test checks with a marker value.
    uint32_t kind;  // 0: +12 stays
    uint8_t coll;   // +52 after the start
    // The handler the object carries once the start has finished with it.
    uint32_t body;
    uint16_t type;  // of the fixture's animation list
};
// The rows cover three list types: 9 with 16 directions, 2 with 32 directions and 0 with timed
// steps. The order of the rows matters, since the hit points of each record are counted up along
// it.
const TimedCase TIMED[] = {
    {0x17D96C, 17, 0x17DAB4, 0x17DACA, 0x17DB2C, 0x17D9CE, 8, 0x17C14C, 9},
    {0x17EC8C, 17, 0x17ECEE, 0x182956, 0x17ED04, 0x1828E6, 8, 0x17C14C, 9},
    {0x17FE9A, 17, 0x17FF3C, 0x17FF52, 0x17FF72, 0x17FF02, 8, 0x17C14C, 0},
    {0x180F74, 42, 0x181026, 0x18103C, 0x181050, 0x180FDC, 3, 0x17BEC8, 0},
    {0x181C34, 42, 0x181CDE, 0x181CF4, 0x181D20, 0x181C96, 8, 0x17C14C, 0},
    {0x1833EC, 0, 0x183438, 0x18390C, 0x18345C, 0, 2, 0x17BE1C, 2},
};
// Rank byte 0x25: the rank table's third byte raises hit points by 3 per hundred.
constexpr uint8_t RANK_BONUS = 3;

class TimedStarts : public KindStarts {
protected:
    // Gives each row hit points of its own (1130, 1260, 1390 and so on), so loading the wrong
    // record is noticed. The setup test repeats the same count and must walk the table in the same
    // order.
    TimedStarts() {
        uint16_t hp = 1000;
        for (const TimedCase& k : TIMED) {
            put_record(hm, k.record, hp += 130);
            // The script's first wait is the low byte of the start's address, a number that
            // differs in each row: 0x17D96C waits 0x6C frames. The script timer then tells which
            // script was begun.
            ListScript(hm, k.script).op(SCRIPT_OP_WAIT, uint16_t(k.start & 0xFF));
        }
        // Sixteen entries of 6 bytes and the type word take 98 bytes, so the list at 0x17DACA ends
        // exactly where that kind's script begins, at 0x17DB2C. A larger list would overwrite the
        // script.
        put_dir_list(hm, 0x17DACA, 9, 16, 6);
        put_dir_list(hm, 0x182956, 9, 16, 6);
        put_timed_list(hm, 0x17FF52, 7);
        put_timed_list(hm, 0x18103C, 8);
        put_timed_list(hm, 0x181CF4, 9);
        put_dir_list(hm, 0x18390C, 2, 32, 4);
        hm.put8(RAM_RANK_BYTE, 0x25);
        hm.poke_rom8(0x1849E6 + 2, RANK_BONUS);
    }
};

TEST_F(TimedStarts, WhileTheWaitRunsOnlyTheTimerAndTheHandlerChange) {
    for (const uint32_t start : {0x17D96Cu, 0x17EC8Cu, 0x17FA66u, 0x17FE9Au, 0x1800C8u, 0x180670u, 0x180F74u, 0x181556u,
                                 0x181C34u, 0x1833ECu, 0x183A2Cu, 0x1841D8u}) {
        // 0x8000 less 1 is 0x7FFF, above 0 as a signed word: a wait too.
        for (const uint16_t timer : {uint16_t(3), uint16_t(2), uint16_t(0x8000)}) {
            SCOPED_TRACE(testing::Message() << hex(start) << " " << timer);
            // Handler 0 is placed on purpose: finding the start's own address there afterwards
            // proves that the start installs itself while it waits.
            place(enemy(0).timer(timer));
            const RowResult r = run(start);
            ASSERT_TRUE(r.done());
            EXPECT_EQ(obj_o().timer(), uint16_t(timer - 1));
            EXPECT_EQ(obj_o().handler(), start);
            // The handler and the timer both lie within the first 8 bytes. A write beyond them
            // would mean that part of the setup ran before the wait was over.
            EXPECT_TRUE(writes_only(r, {{O, O + 7}}));
            EXPECT_TRUE(r.sound_msgs.empty());
            EXPECT_TRUE(same_regs(r.regs, kept()));
        }
    }
}

TEST_F(TimedStarts, OnceTheWaitIsOverTheKindIsSetUpAndHandedToItsBody) {
    uint16_t hp = 1000;
    for (const TimedCase& k : TIMED) {
        hp += 130;
        for (const bool alt : {false, true}) {  // the sound from either set
            SCOPED_TRACE(testing::Message() << hex(k.start) << " " << alt);
            // Both values are markers. The collision flags must be replaced and not merged, so
            // 0x40 may not remain; the parameter must survive in the row that has no kind step.
            place(enemy(0).param(0x11223344).coll_flags(0x40));
            hm.put8(RAM_SND_ALT, alt);
            const RowResult r = run(k.start);
            ASSERT_TRUE(r.done());
            const GameObj o = obj_o();
            EXPECT_EQ(o.handler(), k.body);
            EXPECT_EQ(o.param(), k.kind ? k.kind : 0x11223344u);
            EXPECT_EQ(hm.ram32(O + 102), 0x17C704u);
            EXPECT_EQ(o.anim_type(), k.type);
            EXPECT_EQ(o.anim_list(), k.anim + 2);
            EXPECT_EQ(o.script(), k.script);
            // The timer already holds the first wait, so the start has executed the script's
            // opening step and not just stored its address.
            EXPECT_EQ(o.script_timer(), uint16_t(k.start & 0xFF));
            EXPECT_EQ(o.loop_count(), 0);
            EXPECT_EQ(o.coll_flags(), k.coll);
            EXPECT_EQ(played(r), k.sound ? std::vector<uint8_t>{uint8_t(alt ? k.sound + 83 : k.sound)}
                                         : std::vector<uint8_t>{});
            // A1 ends up at the script, while D0 shows what the animation left behind. The type 9
            // lists leave the attribute word of entry 6, 0xA006. The type 2 list has no attributes
            // and leaves the index, 11. Type 0 touches neither, so the quotient from loading the
            // hit points is still there.
            native_regs_t want = kept();
            want.a[1] = k.script;
            if (k.start == 0x17D96C || k.start == 0x17EC8C) want.d[0] = 0xA000 + I16;
            else if (k.start == 0x1833EC) want.d[0] = I32;
            else want.d[0] = uint32_t(hp_after_load(hp)) << 16;  // type 0 below
            EXPECT_TRUE(same_regs(r.regs, want));
            // Hit points: the record's, raised by the rank only for 0x17FE9A.
            const uint16_t whole = hp_after_load(hp);
            // The bonus counts whole hundreds. The third row has 1390, which loads as 139; 139 /
            // 100 is 1, times 3 is 3, so the object gets 142. D0 still holds 139 in its upper
            // word, the value before the bonus.
            EXPECT_EQ(uint16_t(o.hp() >> 16), k.start == 0x17FE9A ? whole + whole / 100 * RANK_BONUS : whole);
        }
    }
}

// The animation is asked about before the sound: a type the service does
// not take declines with nothing played.
TEST_F(TimedStarts, AnAnimationThatWouldDeclineStopsTheStartBeforeAnySound) {
    // Timed starts and placement starts together. The start at 0x180670 is left out because it
    // takes its list whatever the type word says, as its own test shows.
    const struct {
        uint32_t start, anim;
    } starts[] = {{0x17D96C, 0x17DACA}, {0x17EC8C, 0x182956}, {0x17FE9A, 0x17FF52}, {0x180F74, 0x18103C},
                  {0x181C34, 0x181CF4}, {0x1800C8, 0x17E45A}, {0x1833EC, 0x18390C}, {0x18098C, 0x180A3C},
                  {0x17FA66, 0x17FB5C}, {0x181D66, 0x181E58}, {0x182D24, 0x183048}, {0x183268, 0x1832C8},
                  {0x183308, 0x183368}, {0x183A2C, 0x183B7A}};
    for (const auto& s : starts) {
        // 17 is the first value above the accepted type 16, and 0x8000 is negative when read as a
        // signed word, so a signed comparison against the upper limit alone would let it through.
        for (const uint16_t type : {13, 17, 0x8000}) {
            SCOPED_TRACE(testing::Message() << hex(s.start) << " type " << type);
            // Just the type word is spoiled and it stays so; the next start reads a different
            // list, so the rows do not disturb each other.
            hm.poke_rom16(s.anim, type);
            place(enemy(0));
            const RowResult r = run(s.start);
            EXPECT_TRUE(declined_clean(r));
            EXPECT_TRUE(r.sound_msgs.empty());
        }
    }
    // Type 16 is taken.
    put_dir_list(hm, 0x17FF52, 16, 17, 6);
    place(enemy(0));
    EXPECT_TRUE(run(0x17FE9A).done());
}

TEST_F(KindStarts, TheKindTableStartPicksScriptAndKindStepByTheKindIndex) {
    put_record(hm, 0x17FAF6, 500);
    put_timed_list(hm, 0x17FB0C, 3);  // heading pointing up the screen
    put_timed_list(hm, 0x17FB5C, 4);
    // Entries are 8 bytes long, a script pointer followed by a kind step. Waits of 30, 31 and 32
    // frames tell the three scripts apart.
    for (uint32_t k = 0; k < 3; k++) {
        hm.poke_rom32(0x17FACE + 8 * k, 0x1C1000 + 0x20 * k);
        hm.poke_rom32(0x17FAD2 + 8 * k, 0x17D000 + k);
        ListScript(hm, 0x1C1000 + 0x20 * k).op(SCRIPT_OP_WAIT, uint16_t(30 + k));
    }
    // The two headings lie on either side of bit 7: 0x7F takes the list at 0x17FB5C and 0x80 the
    // one at 0x17FB0C.
    for (const uint8_t h : {uint8_t(0x7F), uint8_t(0x80)}) {
        SCOPED_TRACE(int(h));
        // The kind index is the third byte of the parameter, here 2. The whole parameter is then
        // replaced by the kind step, so the index has to be read first.
        place(enemy(0x17FA66).angle(uint16_t(h << 8)).param(0x00000200));
        const RowResult r = run(0x17FA66);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(obj_o().script(), 0x1C1040u);
        EXPECT_EQ(obj_o().script_timer(), 32);
        EXPECT_EQ(obj_o().param(), 0x17D002u);
        EXPECT_EQ(obj_o().anim_list(), h & 0x80 ? 0x17FB0Eu : 0x17FB5Eu);
        EXPECT_EQ(obj_o().timer(), 64);
        EXPECT_EQ(obj_o().handler(), STATE_LISTED);
        native_regs_t want = kept();
        want.d[0] = 2;
        want.a[1] = 0x1C1040;
        // A2 has read through the chosen entry and stands just behind it: 0x17FACE + 2 * 8 + 8 =
        // 0x17FAE6.
        want.a[2] = 0x17FAD6 + 16;
        EXPECT_TRUE(same_regs(r.regs, want));
    }
}

// Loaded field by field and started as a 32-direction table, whatever the
// list's type word says; it never declines.
TEST_F(KindStarts, TheDirectTableStartShowsTheEntryForItsHeading) {
    put_record(hm, 0x1806CA, 700);
    // Type 17 is one the other starts decline. With 32 entries of 6 bytes the list takes 194 bytes
    // and ends at 0x1807A2, where the script begins.
    put_dir_list(hm, 0x1806E0, 17, 32, 6);
    ListScript(hm, 0x1807A2).op(SCRIPT_OP_WAIT, 21);
    place(enemy(0x180670));
    hm.put8(RAM_SND_ALT, 1);
    const RowResult r = run(0x180670);
    ASSERT_TRUE(r.done());
    const GameObj o = obj_o();
    EXPECT_EQ(o.anim_type(), 17);
    EXPECT_EQ(o.anim_list(), 0x1806E2u);
    EXPECT_EQ(o.anim_timer(), 1);
    // Heading 0x5B picks entry 11, so the frame is F1 + 0x100 * 12 = 0x1C0C00.
    EXPECT_EQ(o.frame(), F1 + 0x100 * (I32 + 1));
    // The attribute is 0xA00B. Its low byte overwrites the flip 3 that came from the record, while
    // the record's colour stays, so the record has to be loaded before the table entry is applied.
    EXPECT_EQ(o.flip(), uint8_t(I32));  // the attribute's low byte
    EXPECT_EQ(o.colour(), 0x12);        // the record's
    EXPECT_EQ(o.script(), 0x1807A2u);
    EXPECT_EQ(o.handler(), STATE_SCRIPT_ENEMY);
    EXPECT_EQ(uint16_t(o.hp() >> 16), hp_after_load(700));
    EXPECT_EQ(played(r), std::vector<uint8_t>{SOUND_BEAM + SOUND_ALT_SHIFT});
    native_regs_t want = kept();
    want.d[0] = 0xA000 + I32;
    want.a[1] = 0x1807A2;
    EXPECT_TRUE(same_regs(r.regs, want));
}

TEST_F(KindStarts, TheRandomHeadingStartTestsThePlayFieldBeforeItLoadsAnything) {
    put_record(hm, 0x183B64, 800);
    put_timed_list(hm, 0x183B7A, 5);
    ListScript(hm, 0x183B94).op(SCRIPT_OP_WAIT, 9);
    // Outside: freed with its fields as they were.
    place(enemy(0x183A2C).world_x(fixed(336)).world_y(fixed(40)));
    RowResult r = run(0x183A2C);
    ASSERT_TRUE(r.done());
    EXPECT_TRUE(obj_is_free(hm, 9, 3));
    // Two writes are allowed: the counted-down timer word at +6 and one long outside the object.
    // The handler, position and hit points must not change on the way out.
    EXPECT_TRUE(writes_only(r, {{O + 6, O + 7}, {0x410024, 0x410027}}));
    EXPECT_TRUE(same_regs(r.regs, [&] {
        native_regs_t w = kept();
        w.d[0] = low(w.d[0], 336);
        return w;
    }()));

    // Inside: range 255 on seed high word 0x0137 with bit 24 set: -0x37.
    hm.put32(SB_RNG2_SEED, 0x01370005);
    // Both coordinates sit exactly on a bound, so this also checks that the bounds belong to the
    // field.
    place(enemy(0x183A2C).world_x(fixed(335)).world_y(fixed(-24)));
    r = run(0x183A2C);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(obj_o().angle() >> 8, 0xC9);
    EXPECT_EQ(hm.ram16(O + 100), 64);
    EXPECT_EQ(obj_o().param(), 0x183AB0u);
    EXPECT_EQ(obj_o().handler(), STATE_LISTED);
    EXPECT_EQ(uint16_t(obj_o().hp() >> 16), hp_after_load(800));
    native_regs_t want = kept();
    want.d[0] = 0xFFFFFFC9;
    want.a[1] = 0x183B94;
    EXPECT_TRUE(same_regs(r.regs, want));
}

// A caller starts a row of kinds from consecutive records.
TEST_F(KindStarts, TheRecordStartTakesItsKindAtA2AndMovesA2On) {
    constexpr uint32_t ROW = 0x1C2000;
    put_record(hm, 0x1C2100, 900);
    put_timed_list(hm, 0x1C2200, 6);
    ListScript(hm, 0x1C2300).op(SCRIPT_OP_WAIT, 12);
    // A row entry is three longs: record, animation list and script. The test starts at the second
    // entry, so a start that went by the table's beginning and not by A2 would read the wrong
    // place.
    hm.poke_rom32(ROW + 12, 0x1C2100);
    hm.poke_rom32(ROW + 16, 0x1C2200);
    hm.poke_rom32(ROW + 20, 0x1C2300);
    place(enemy(0x1841D8));
    native_regs_t in = regs();
    in.a[2] = ROW + 12;
    const RowResult r = call_row(0x1841D8, StackCall{}, in);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(obj_o().anim_list(), 0x1C2202u);
    EXPECT_EQ(obj_o().script(), 0x1C2300u);
    EXPECT_EQ(obj_o().handler(), STATE_SCRIPT_ENEMY);
    native_regs_t want = returned_regs(StackCall{}, in);
    // A2 has moved on by the 12 bytes of one entry, which lets a caller start the next kind
    // without setting A2 again.
    want.a[2] = ROW + 24;
    want.d[0] = uint32_t(hp_after_load(900)) << 16;
    want.a[1] = 0x1C2300;
    EXPECT_TRUE(same_regs(r.regs, want));
}

// The wait is over once the count comes out 0 or less, read signed.
TEST_F(KindStarts, TheWaitOnlyStartHandsOverToThePlainBody) {
    // Counted down, these become 0, -1 and -32768, all of them 0 or less. No record, list or
    // script is set up here, because this start loads nothing and just changes the handler.
    for (const uint16_t timer : {uint16_t(1), uint16_t(0), uint16_t(0x8001)}) {
        SCOPED_TRACE(hex(timer));
        place(enemy(0x181556).timer(timer));
        const RowResult r = run(0x181556);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(obj_o().handler(), STATE_SCRIPT_ENEMY);
        EXPECT_EQ(obj_o().timer(), uint16_t(timer - 1));
        EXPECT_TRUE(same_regs(r.regs, kept()));
    }
}

// ---- placement starts ---------------------------------------------------------------------------

// Offsets (-5, 7), radius 40 along angle 0x30.
constexpr uint32_t PARAM = 0xFB072830;
// The parameter's first two bytes are signed offsets, 0xFB = -5 and 0x07 = 7, which puts the enemy
// at 115, 97.
constexpr int16_t OFF_X = PARENT_X - 5, OFF_Y = PARENT_Y + 7;
// The radius 40 is multiplied by 4 before the product's high word is taken, so a table entry of
// 0x4000 gives back 40: 0x4000 * 160 >> 16 = 40. The signed offset from the parameter is added on
// top.
int16_t polar_dx() { return int16_t(-5 + ((cosine(0x30) * 160) >> 16)); }
int16_t polar_dy() { return int16_t(7 + ((sine(0x30) * 160) >> 16)); }

// A polar start adds offset and radius along the angle; the others use the offset alone. Starts
// marked as turning take the parameter's last byte as their heading without using the radius.
TEST_F(KindStarts, FlashStartsPlaceTheEnemyAnnounceItAndPairWithTheirTimedStart) {
    const struct {
        uint32_t start, next;
        bool polar, turns;
    } starts[] = {
        {0x17FA00, 0x17FA66, false, true},
        {0x17FE40, 0x17FE9A, false, false},
        {0x180F24, 0x180F74, true, false},
        {0x18339C, 0x1833EC, true, false},
    };
    for (const auto& s : starts) {
        SCOPED_TRACE(hex(s.start));
        pool_all_free(hm);
        // With one slot left open in the group, the flash has a single place to go and its address
        // is known.
        fill_group(11);
        obj_set_free(hm, 11, 30, true);
        place(enemy(s.start).param(PARAM).timer(9).angle(0x1234));
        const RowResult r = run(s.start);
        ASSERT_TRUE(r.done());
        const GameObj o = obj_o();
        const int16_t x = s.polar ? int16_t(PARENT_X + polar_dx()) : OFF_X;
        const int16_t y = s.polar ? int16_t(PARENT_Y + polar_dy()) : OFF_Y;
        EXPECT_EQ(o.world_pixel_x(), x);
        EXPECT_EQ(o.world_pixel_y(), y);
        EXPECT_EQ(o.pixel_x(), x);
        EXPECT_EQ(o.pixel_y(), y);
        EXPECT_EQ(o.rel_x(), int16_t(x - PARENT_X));
        EXPECT_EQ(o.rel_y(), int16_t(y - PARENT_Y));
        // The angle byte 0x30 moves to the high byte of the angle word. The start that neither
        // turns nor uses the radius keeps the old angle.
        EXPECT_EQ(o.angle(), s.polar || s.turns ? 0x3000 : 0x1234);
        // A timer of 1 makes the timed start it hands over to run out on its next call.
        EXPECT_EQ(o.timer(), 1);
        EXPECT_EQ(o.handler(), s.next);
        const uint32_t flash = obj_addr(11, 30);
        EXPECT_EQ(hm.ram32(flash), STATE_START_FLASH);
        // The flash keeps a pointer to the enemy it announces.
        EXPECT_EQ(hm.ram32(flash + 8), O);
        native_regs_t want = kept();
        want.d[0] = flash;
        want.a[4] = PARENT;
        if (s.polar) {
            // The upper half is the low word of the sine product, left there by a swap; the final
            // y then overwrites just the low half. D2 still holds the radius times 4 and D3 the
            // angle.
            want.d[1] = uint32_t(sine(0x30) * 160) << 16 | uint16_t(y);
            want.d[2] = 160;
            want.d[3] = 0x30;
            want.a[1] = 0x27E40;
        } else {
            want.d[1] = uint16_t(y);
        }
        EXPECT_TRUE(same_regs(r.regs, want));
        // The two starts below this address also aim, so they must have stored the target player
        // in the enemy.
        if (s.start < 0x180000) {
            EXPECT_EQ(hm.ram32(O + 76), PLAYER_RECS[0]);
        }
    }
    // With the effect group full the flash is not there and the start goes on.
    fill_group(11);
    place(enemy(0x18339C).param(PARAM));
    const RowResult r = run(0x18339C);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(r.regs.d[0], 0xFFFFFFFFu);
    EXPECT_EQ(obj_o().handler(), 0x1833ECu);
}

TEST_F(KindStarts, WithNoTargetPlayerTheAimingStartsFreeTheEnemyWhereItWas) {
    hm.put32(RAM_TARGET_PLAYER, 0);
    for (const uint32_t start : {0x17FA00u, 0x17FE40u, 0x18098Cu}) {
        SCOPED_TRACE(hex(start));
        pool_all_free(hm);
        // The markers show the order: the target field is overwritten with 0, yet x is still 7, so
        // the enemy is freed before it is placed.
        place(enemy(start).param(PARAM).world_x(fixed(7)).target(0x55));
        const RowResult r = run(start);
        ASSERT_TRUE(r.done());
        EXPECT_TRUE(obj_is_free(hm, 9, 3));
        EXPECT_EQ(obj_o().world_pixel_x(), 7);
        EXPECT_EQ(hm.ram32(O + 76), 0u);
        EXPECT_TRUE(same_regs(r.regs, kept()));
        EXPECT_TRUE(r.sound_msgs.empty());
    }
}

// The bounds count as inside; D0's low word names the coordinate that
// failed, x first. Placed with offset 0 on a parent that stands there.
TEST_F(KindStarts, ThePlayFieldKeepsEnemiesOnItsBoundsAndFreesThoseBeyond) {
    const struct {
        // The last case is outside on both axes; D0 naming 400 and not 300 shows that x is tested
        // first.
        int16_t x, y;
        bool freed;
    } cases[] = {
        {-16, 90, false}, {-17, 90, true},  {335, 90, false}, {336, 90, true},
        {100, -24, false}, {100, -25, true}, {100, 250, false}, {100, 251, true}, {400, 300, true},
    };
    for (const uint32_t start : {0x17FA00u, 0x17FE40u, 0x180F24u, 0x18339Cu, 0x181D66u, 0x1812FEu, 0x18098Cu,
                                 0x182D24u, 0x183C32u, 0x183DBAu}) {
        for (const auto& k : cases) {
            SCOPED_TRACE(testing::Message() << hex(start) << " at " << k.x << "," << k.y);
            pool_all_free(hm);
            put_obj(hm, 2, 0, GameObj{}.world_x(fixed(k.x)).world_y(fixed(k.y)));
            // Offsets and radius are all 0, so each enemy lands exactly on its parent and the
            // case's coordinates are the ones tested.
            place(enemy(start).param(0));
            const RowResult r = run(start);
            ASSERT_TRUE(r.done());
            EXPECT_EQ(obj_is_free(hm, 9, 3), k.freed);
            if (!k.freed) continue;
            const bool x_failed = k.x < -16 || k.x > 335;
            EXPECT_EQ(int16_t(r.regs.d[0]), x_failed ? k.x : k.y);
            // Above it, the placement's sign of the x offset or product of the radius (0
            // here); the announcing start places without them and keeps D0's upper word.
            EXPECT_EQ(r.regs.d[0] >> 16, start == 0x1812FE ? kept().d[0] >> 16 : 0u);
            EXPECT_EQ(played(r), start == 0x1812FE ? std::vector<uint8_t>{SOUND_BEAM} : std::vector<uint8_t>{});
            EXPECT_TRUE(drawn_sprites(hm).empty());
        }
    }
    // The emitters: an x offset of -8 from a parent at -12 fails with its sign above it.
    for (const uint32_t start : {0x183C32u, 0x183DBAu}) {
        SCOPED_TRACE(hex(start));
        pool_all_free(hm);
        put_obj(hm, 2, 0, GameObj{}.world_x(fixed(-12)).world_y(fixed(90)));
        // The top byte 0xF8 is -8, and -12 - 8 = -20, beyond the bound of -16. The offset's sign
        // extension stays in D0's upper word, giving 0xFFFFFFEC.
        place(enemy(start).param(0xF8000000));
        const RowResult r = run(start);
        ASSERT_TRUE(r.done());
        EXPECT_TRUE(obj_is_free(hm, 9, 3));
        EXPECT_EQ(r.regs.d[0], 0xFFFF0000u | uint16_t(-20));
    }
}

TEST_F(KindStarts, PolarStartsThatSetUpAtOnceLeaveTheRegistersOfTheirPlacement) {
    put_record(hm, 0x181E42, 300);
    put_timed_list(hm, 0x181E58, 3);
    ListScript(hm, 0x181E78).op(SCRIPT_OP_WAIT, 4);
    put_record(hm, 0x1832B2, 400);
    put_timed_list(hm, 0x1832C8, 3);
    ListScript(hm, 0x1832F4).op(SCRIPT_OP_WAIT, 5);
    put_record(hm, 0x183352, 600);
    put_timed_list(hm, 0x183368, 3);
    ListScript(hm, 0x183388).op(SCRIPT_OP_WAIT, 6);
    const int16_t px = int16_t(PARENT_X + polar_dx()), py = int16_t(PARENT_Y + polar_dy());
    // These starts go from placement straight to setup in a single call. A kind of 0 means the
    // parameter has to stay as it was.
    const struct {
        uint32_t start, script, kind, body;
        uint16_t hp;
        bool polar, hp_long;
    } starts[] = {
        {0x181D66, 0x181E78, 0x181DD8, 0x17C14C, 300, true, true},  // D0: all of +36
        {0x183268, 0x1832F4, 0, 0x17BE1C, 400, true, false},
        {0x183308, 0x183388, 0, 0x17BE1C, 600, false, false},
    };
    for (const auto& s : starts) {
        SCOPED_TRACE(hex(s.start));
        place(enemy(s.start).param(PARAM));
        const RowResult r = run(s.start);
        ASSERT_TRUE(r.done());
        const GameObj o = obj_o();
        EXPECT_EQ(o.world_pixel_x(), s.polar ? px : OFF_X);
        EXPECT_EQ(o.world_pixel_y(), s.polar ? py : OFF_Y);
        EXPECT_EQ(o.script(), s.script);
        EXPECT_EQ(o.param(), s.kind ? s.kind : PARAM);
        EXPECT_EQ(o.coll_flags(), 2);
        EXPECT_EQ(o.handler(), s.body);
        EXPECT_EQ(uint16_t(o.hp() >> 16), hp_after_load(s.hp));
        native_regs_t want = kept();
        want.a[1] = s.script;
        want.d[0] = s.hp_long ? uint32_t(o.hp()) : uint32_t(hp_after_load(s.hp)) << 16;
        if (s.polar) {
            want.d[1] = uint32_t(sine(0x30) * 160) << 16 | uint16_t(py);
            want.d[2] = 160;
            want.d[3] = 0x30;
        } else {
            want.d[1] = uint16_t(OFF_Y);
        }
        want.a[4] = PARENT;
        EXPECT_TRUE(same_regs(r.regs, want));
    }
}

// Trails: the afterimage buffer in groups 3-4 with parameter 7; no room and
// the enemy frees itself.
TEST_F(KindStarts, TrailKindsTakeAnAfterimageBufferOrGo) {
    put_record(hm, 0x17E444, 200);
    hm.poke_rom16(0x17E45A, 2);
    // All 32 directions share the grid frame, so the heading does not affect the size the trail
    // buffer is built from.
    for (uint32_t i = 0; i < 32; i++) hm.poke_rom32(0x17E45C + 4 * i, GRID);
    ListScript(hm, 0x18017E).op(SCRIPT_OP_WAIT, 3);
    put_record(hm, 0x1813F8, 250);
    hm.poke_rom16(0x18140E, 0);
    put_anim_list(hm, 0x181410, {{4, GRID}});
    ListScript(hm, 0x181490).op(SCRIPT_OP_WAIT, 3);
    for (const uint32_t start : {0x1800C8u, 0x1812FEu}) {
        for (const bool room : {true, false}) {
            SCOPED_TRACE(testing::Message() << hex(start) << (room ? " room" : " full"));
            pool_all_free(hm);
            if (!room) {
                fill_group(3);
                fill_group(4);
            }
            place(enemy(start).param(0x00000020));
            // The flag follows the room, so one loop covers both sound sets. The sound is expected
            // without room as well, which means it goes out before a buffer is asked for.
            hm.put8(RAM_SND_ALT, room);  // with room, from the other set
            const RowResult r = run(start);
            ASSERT_TRUE(r.done());
            EXPECT_EQ(played(r), std::vector<uint8_t>{uint8_t((start == 0x1800C8 ? 26 : 42) + (room ? 83 : 0))});
            const GameObj o = obj_o();
            // 0x1800C8 places it at radius 8 whatever its parameter says.
            const int16_t out = start == 0x1800C8 ? int16_t((cosine(0x20) * 32) >> 16) : 0;
            EXPECT_EQ(o.world_pixel_x(), PARENT_X + out);
            if (!room) {
                EXPECT_TRUE(obj_is_free(hm, 9, 3));
                EXPECT_EQ(hm.ram32(O + 98), 0xFFFFFFFFu);
                EXPECT_EQ(r.regs.d[0], 0xFFFFFFFFu);
                if (start == 0x1800C8) {
                    const uint32_t product = uint32_t(sine(0x20) * 32);
                    // The sine product with its halves swapped. No y has been written over the low
                    // half, unlike in the starts that go on to test the field.
                    EXPECT_EQ(r.regs.d[1], product << 16 | product >> 16);
                    // The heading rounds to entry (0x20 + 4) >> 3 = 4, so A1 stands at 0x17E45C +
                    // 16. It points into the animation list because the search for a buffer failed
                    // before the frame's size was read.
                    EXPECT_EQ(r.regs.a[1], 0x17E45Cu + 4 * ((0x20 + 4) >> 3));
                }
                continue;
            }
            const uint32_t buffer = obj_addr(3, 0);
            EXPECT_EQ(hm.ram32(buffer), STATE_TRAIL_BUFFER);
            EXPECT_EQ(hm.ram32(buffer + 12), 7u);
            EXPECT_EQ(hm.ram32(O + 98), buffer);
            // The grid frame is 3 cells high and 2 wide, at 8 pixels a cell. The relative position
            // fields carry this size here and not the distance from the parent.
            EXPECT_EQ(o.rel_x(), 16);  // 8 x width 2
            EXPECT_EQ(o.rel_y(), 24);  // 8 x height 3
            EXPECT_EQ(hm.ram32(O + 88), 0u);
            EXPECT_EQ(o.coll_flags(), 2);
            EXPECT_EQ(o.param(), start == 0x1800C8 ? 0x17D4C0u : 0x1813C6u);
            EXPECT_EQ(uint16_t(o.hp() >> 16), hp_after_load(start == 0x1800C8 ? 200 : 250));
            EXPECT_EQ(o.handler(), STATE_PLAIN_TRAIL);
            // The buffer's address was in D0 first; writing the width as a word replaced just its
            // low half.
            EXPECT_EQ(r.regs.d[0], (buffer & 0xFFFF0000u) | 16);
            EXPECT_EQ(uint16_t(r.regs.d[1]), 24);
            EXPECT_EQ(r.regs.a[1], GRID + 4);
        }
        // With group 3 full the buffer comes up in group 4.
        pool_all_free(hm);
        fill_group(3);
        place(enemy(start).param(0x00000020));
        ASSERT_TRUE(run(start).done());
        EXPECT_EQ(hm.ram32(O + 98), obj_addr(4, 0));
        EXPECT_EQ(hm.ram32(obj_addr(4, 0)), STATE_TRAIL_BUFFER);
        EXPECT_EQ(obj_o().handler(), STATE_PLAIN_TRAIL);
    }
}

// The announcing sound goes out wherever the enemy lands; an animation that
// would decline is found first.
TEST_F(KindStarts, TheSoundOfTheTrailStartPlaysEvenWhenItLandsOutside) {
    put_obj(hm, 2, 0, GameObj{}.world_x(fixed(400)).world_y(fixed(PARENT_Y)));
    place(enemy(0x1812FE).param(0));
    RowResult r = run(0x1812FE);
    ASSERT_TRUE(r.done());
    EXPECT_TRUE(obj_is_free(hm, 9, 3));
    EXPECT_EQ(played(r), std::vector<uint8_t>{SOUND_BEAM});
    EXPECT_EQ(uint16_t(r.regs.d[0]), 400);

    hm.poke_rom16(0x18140E, 13);
    place(enemy(0x1812FE).param(0));
    r = run(0x1812FE);  // outside: the animation is never reached
    EXPECT_TRUE(r.done());
    EXPECT_EQ(played(r), std::vector<uint8_t>{SOUND_BEAM});
    // Back inside the field the spoiled list matters. The start declines with no sound at all,
    // although a good start plays it before placing the enemy, so the animation must be checked
    // ahead of the sound.
    put_obj(hm, 2, 0, GameObj{}.world_x(fixed(PARENT_X)).world_y(fixed(PARENT_Y)));
    place(enemy(0x1812FE).param(0));
    r = run(0x1812FE);
    EXPECT_TRUE(declined_clean(r));
    EXPECT_TRUE(r.sound_msgs.empty());
}

// Left of its parent the dive speed is 512; else the masked seed word, less
// 512 above 512 (signed).
TEST_F(KindStarts, TheDivingStartDrawsItsSpeedAndStepsTheSeedEitherWay) {
    put_record(hm, 0x180A26, 100);
    put_timed_list(hm, 0x180A3C, 2);
    ListScript(hm, 0x180A5C).op(SCRIPT_OP_WAIT, 8);
    const struct {
        int8_t dx;
        uint16_t mask, seed_high;
        int16_t d;
    } cases[] = {
        {-1, 0x01FF, 0x0123, 512},  {0, 0x01FF, 0x0123, 0x123}, {3, 0x01FF, 0x0123, 0x123}, {3, 0x03FF, 0x0200, 512},
        {3, 0x03FF, 0x0201, 1},     {3, 0x03FF, 0x0345, 0x145}, {3, 0xFFFF, 0x9000, int16_t(0x9000)},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << int(k.dx) << " " << hex(k.mask) << " " << hex(k.seed_high));
        hm.poke_rom16(0x17953E, k.mask);
        const uint32_t seed = uint32_t(k.seed_high) << 16 | 0x0077;
        hm.put32(SB_RNG2_SEED, seed);
        // The top byte is the x offset and decides which way the dive goes. Offset 0 does not
        // count as left, so it draws from the seed.
        place(enemy(0x18098C).param(uint32_t(uint8_t(k.dx)) << 24 | 0x00050000));
        hm.put8(RAM_SND_ALT, k.dx == 3);  // the dives to the right sound from the other set
        const RowResult r = run(0x18098C);
        ASSERT_TRUE(r.done());
        // The seed is stepped even when its value is not used for the speed. For 0x01230077, times
        // 5 less 1 is 0x05AF0252, and with its halves swapped 0x025205AF is stored.
        const uint32_t stepped = seed * 5 - 1;
        EXPECT_EQ(hm.ram32(SB_RNG2_SEED), stepped << 16 | stepped >> 16);
        // Stored with its sign turned: a draw of 0x123 is kept as 0xFEDD.
        EXPECT_EQ(hm.ram16(O + 92), uint16_t(-k.d));
        EXPECT_EQ(uint16_t(obj_o().speed()), 0xFF00);
        EXPECT_EQ(obj_o().handler(), STATE_STEERED);
        EXPECT_EQ(obj_o().script(), 0x180A5Cu);
        EXPECT_EQ(played(r), std::vector<uint8_t>{uint8_t(k.dx == 3 ? 60 + 83 : 60)});
        native_regs_t want = kept();
        // The negated speed fills the low word while the upper word still shows the sign of the x
        // offset, so a dive to the left ends with 0xFFFFFE00.
        want.d[0] = (k.dx < 0 ? 0xFFFF0000u : 0u) | uint16_t(-k.d);
        want.d[1] = uint16_t(PARENT_Y + 5);
        want.a[1] = 0x180A5C;
        want.a[4] = PARENT;
        EXPECT_TRUE(same_regs(r.regs, want));
    }
}

TEST_F(KindStarts, TheLurkerTakesACompanionAndFacesItsWayUnlessHeading128) {
    put_record(hm, 0x183032, 350);
    put_timed_list(hm, 0x183048, 2);
    ListScript(hm, 0x1831D8).op(SCRIPT_OP_WAIT, 11);
    for (const uint8_t h : {uint8_t(0), uint8_t(127), uint8_t(128), uint8_t(129), uint8_t(255)}) {
        SCOPED_TRACE(int(h));
        pool_all_free(hm);
        // The parameter's bytes are x offset -3, y offset 4, a timer byte of 9 and the heading.
        place(enemy(0x182D24).param(0xFD040900u | h));
        const RowResult r = run(0x182D24);
        ASSERT_TRUE(r.done());
        const GameObj o = obj_o();
        const uint32_t companion = obj_addr(9, 0);
        EXPECT_EQ(hm.ram32(companion), 0x183014u);
        // The lurker keeps its companion's address at +88. The lowest free slot is taken, which is
        // slot 0 because the lurker itself stands in slot 3.
        EXPECT_EQ(hm.ram32(O + 88), companion);
        EXPECT_EQ(o.angle() >> 8, h);
        EXPECT_EQ(o.timer_byte(), 9);
        EXPECT_EQ(o.flip(), h == 128 ? 0x03 : 0x01);  // the record's flip byte 3 stays only for 128
        EXPECT_EQ(o.param(), 0x182DD4u);
        EXPECT_EQ(o.handler(), STATE_KIND_BODY);
        native_regs_t want = kept();
        want.d[0] = uint32_t(hp_after_load(350)) << 16;
        want.d[1] = uint16_t(PARENT_Y + 4);
        want.a[1] = 0x1831D8;
        want.a[4] = PARENT;
        EXPECT_TRUE(same_regs(r.regs, want));
    }
    // With group 9 full beside it the companion goes into group 10.
    pool_all_free(hm);
    fill_group(9);
    place(enemy(0x182D24).param(0));
    ASSERT_TRUE(run(0x182D24).done());
    EXPECT_EQ(hm.ram32(O + 88), obj_addr(10, 0));
    EXPECT_EQ(hm.ram32(obj_addr(10, 0)), 0x183014u);
    EXPECT_EQ(obj_o().handler(), STATE_KIND_BODY);
    // No room for the companion: the lurker goes.
    fill_group(9);
    fill_group(10);
    // Both groups that could take the companion are full, and the lurker's slot is marked as used
    // again so that finding it free afterwards can be the start's doing.
    obj_set_free(hm, 9, 3, false);
    place(enemy(0x182D24).param(0));
    const RowResult r = run(0x182D24);
    ASSERT_TRUE(r.done());
    EXPECT_TRUE(obj_is_free(hm, 9, 3));
    EXPECT_EQ(r.regs.d[0], 0xFFFFFFFFu);
}

TEST_F(KindStarts, TheEscortedStartSpawnsItsTwoEscortsAndWaitsFiveFrames) {
    place(enemy(0x181EA0).param(0x02FE0000));
    const RowResult r = run(0x181EA0);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(obj_o().world_pixel_x(), PARENT_X + 2);
    EXPECT_EQ(obj_o().world_pixel_y(), PARENT_Y - 2);
    const uint32_t first = obj_addr(9, 0), second = obj_addr(9, 1);
    EXPECT_EQ(hm.ram32(first), 0x181FA8u);
    // The two escorts get parameters mirrored in the high word, 0xFFB4 = -76 and 0x004C = 76, with
    // the same low word 16.
    EXPECT_EQ(hm.ram32(first + 12), 0xFFB40010u);
    EXPECT_EQ(hm.ram32(second + 12), 0x004C0010u);
    EXPECT_EQ(obj_o().timer(), 5);
    EXPECT_EQ(obj_o().handler(), 0x181EF0u);
    native_regs_t want = kept();
    // D0 holds the address from the second spawn, so the escort with -76 has to be made first.
    want.d[0] = second;
    // The y offset 0xFE is -2, and its sign extension is still in the upper half above the final y
    // of 88.
    want.d[1] = 0xFFFF0000u | uint16_t(PARENT_Y - 2);
    want.a[4] = PARENT;
    EXPECT_TRUE(same_regs(r.regs, want));

    // With group 9 full beside it both escorts go into group 10.
    pool_all_free(hm);
    fill_group(9);
    place(enemy(0x181EA0).param(0x02FE0000));
    ASSERT_TRUE(run(0x181EA0).done());
    // Moving to another group must not change the order or the parameters: -76 is still first and
    // 76 second.
    EXPECT_EQ(hm.ram32(obj_addr(10, 0) + 12), 0xFFB40010u);
    EXPECT_EQ(hm.ram32(obj_addr(10, 1) + 12), 0x004C0010u);
    EXPECT_EQ(hm.ram32(obj_addr(10, 1)), 0x181FA8u);
}

}  // namespace
