// The initialisers of the scripted bosses through their rows: the countdown
// before the work, the parameter blocks read in order, palettes, the block
// words of each boss, the hit points and their marks, the spawns and the
// next state, with the registers each leaves.
#include <utility>
#include <vector>

#include "game/bosses/scripted/armed_boss.h"
#include "game/bosses/scripted/chain_boss.h"
#include "game/bosses/scripted/fn_18767C.h"
#include "game/bosses/scripted/script_boss.h"
#include "game/core/obj_init.h"
#include "game/core/palette.h"
#include "game/core/ram.h"
#include "game/flow/obj_118CF6.h"
#include "native/tq_game_ram.h"
#include "tests/game/bosses/script_boss_fixture.h"
#include "tests/support/game_views.h"

namespace {

using namespace tq_test;

// The boss under test sits in slot 0 of group 2 throughout: start() builds it there and hands the
// address over in A0, after() expects A0 to come back unchanged, and spawned() expects it as the
// parent of what it lists.
constexpr uint32_t O = obj_addr(2, 0);

// Each row here opens with the same countdown. The last one, 0x192F02, is the armed boss's second
// stage, which is reached through the handler the three rows before it leave.
constexpr uint32_t ALL_STARTS[] = {0x18767C, 0x1897D8, 0x18C946, 0x18C964, 0x18F030,
                                   0x18F04E, 0x192C8C, 0x192CAA, 0x192CC8, 0x192F02};

// One spawned object reduced to the two longs that tell it apart, so that a whole spawn list can
// be compared in one EXPECT_EQ, order included.
struct Spawned {
    uint32_t handler, param;
    bool operator==(const Spawned&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Spawned& s) { return os << hex(s.handler) << "(" << hex(s.param) << ")"; }

// Fixture for running one start at a time. A test lays out the ROM parameter block with
// param_block(), spoils the RAM words the start should set, calls start(), and then compares
// registers against after(), objects against spawned() and palette requests against
// boss_palettes() plus the block's own.
class Starts : public ScriptBossTest {
protected:
    Starts() {
        // Rank byte 0x35 takes the fourth bonus, 10 per cent; the others differ.
        rom_bytes(hm, ROM_RANK_HP_BONUS, 16, [](uint32_t i) { return uint8_t(i == 3 ? 10 : 40 + i); });
        hm.put8(RAM_RANK_BYTE, 0x35);
        hm.put32(RAM_RNG_SEED, 0x13572468);  // the generator's seed the reset copies
    }

    // A parameter block of `longs` longs with `word` after the first `at` of
    // them; each long names its place.
    void param_block(uint32_t addr, uint32_t longs_before, uint16_t word, uint32_t longs_after) {
        // Longs before the word count up from 0x1E0000 and those after it from 0x1E8000, so an
        // expected value shows which long was read. With addr 0x187634, one long, the word and
        // five longs, the word is at 0x187638, the later longs run from 0x18763A, and the block
        // ends at 0x18764E, which is where the start leaves A1.
        uint32_t p = addr;
        for (uint32_t i = 0; i < longs_before; i++, p += 4) hm.poke_rom32(p, 0x1E0000 + 0x100 * i);
        hm.poke_rom16(p, word);
        p += 2;
        for (uint32_t i = 0; i < longs_after; i++, p += 4) hm.poke_rom32(p, 0x1E8000 + 0x100 * i);
    }

    // The default timer of 1 runs out on this very call, so the work is done at once; pass 2 to
    // see a frame of waiting. The object is rebuilt on every call, with hit_by and aux set to
    // values that show whether a reset took place.
    RowResult start(uint32_t row, uint16_t timer = 1, native_regs_t regs = entry_regs()) {
        GameObj o = GameObj{}.handler(row).timer(timer).hit_by(2).aux(0x87);
        o.put<uint16_t>(SBO_LAST_PATTERN, 0x5A5A);  // a start that owns the word sets it
        put_obj(hm, 2, 0, o);
        regs.a[0] = O;
        return call_row(row, StackCall{}, regs);
    }
    // The registers of a start that changes none of them. Tests copy this and alter just the ones
    // the row is expected to leave different.
    native_regs_t after(native_regs_t regs = entry_regs()) {
        regs.a[0] = O;
        return returned_regs(StackCall{}, regs);
    }

    // The records of groups `first` .. `first` + `n` - 1 in use, in slot order.
    std::vector<Spawned> spawned(uint32_t first, uint32_t n) const {
        std::vector<Spawned> out;
        for (uint32_t g = first; g < first + n; g++)
            for (uint32_t s = 0; s < OBJ_SLOTS; s++)
                if (!obj_is_free(hm, g, s)) {
                    EXPECT_EQ(obj(obj_addr(g, s)).parent(), O);
                    out.push_back({hm.ram32(obj_addr(g, s)), obj(obj_addr(g, s)).param()});
                }
        return out;
    }
    // The eight uploads that most of the starts queue ahead of their own. Sources are 64 bytes
    // apart and destinations 128: the last one, i = 7, goes from 0x17B66C to 0x6B80.
    std::vector<PalUpload> boss_palettes() const {
        std::vector<PalUpload> out;
        for (uint32_t i = 0; i < 8; i++) out.push_back({32, 0x17B4AC + 64 * i, uint16_t(0x6800 + 128 * i)});
        return out;
    }
};

// ---- the countdown --------------------------------------------------------------------

TEST_F(Starts, EveryStartWaitsOutItsCountdownFirst) {
    for (const uint32_t row : ALL_STARTS) {
        SCOPED_TRACE(hex(row));
        pool_all_free(hm);
        const RowResult r = start(row, 2);
        ASSERT_TRUE(r.done());
        EXPECT_TRUE(same_regs(r.regs, after()));
        // Bytes 6 and 7 of the object are the timer word; a waiting start may write nothing else,
        // neither the script block nor the palette queue.
        EXPECT_TRUE(writes_only(r, {{O + 6, O + 7}}));
        EXPECT_EQ(obj(O).timer(), 1);
        EXPECT_EQ(obj(O).handler(), row);
    }
}

TEST_F(Starts, ACountdownOfOneOrLessRunsTheWorkAtOnce) {
    // The count is lowered first and then tested as a signed word: 1 becomes 0, 0 becomes 0xFFFF,
    // 0xFFFB becomes 0xFFFA and 0x8001 becomes 0x8000, none of which is above zero.
    for (const uint16_t timer : {uint16_t(1), uint16_t(0), uint16_t(0xFFFB), uint16_t(0x8001)}) {
        SCOPED_TRACE(timer);
        pool_all_free(hm);
        ASSERT_TRUE(start(0x18C946, timer).done());
        EXPECT_EQ(obj(O).handler(), 0x18CAB4u);
        EXPECT_EQ(obj(O).timer(), uint16_t(timer - 1));
    }
    // 0x8000 counts down to 32767: a long wait.
    pool_all_free(hm);
    ASSERT_TRUE(start(0x18C946, 0x8000).done());
    EXPECT_EQ(obj(O).handler(), 0x18C946u);
    EXPECT_EQ(obj(O).timer(), 0x7FFF);
}

// ---- the model ----------------------------------------------------------------------

TEST_F(Starts, TheModelReadsItsBlockSetsTheHitPointsAndSpawnsItsFifteenParts) {
    param_block(0x187634, 1, 3, 5);
    // Values a fresh block would not hold, so that the zeros and the new step checked below can
    // only come from this start.
    ScriptBossBlock::after_reset().flags(0xFF).phase(9).hp_step(0x123).attack_bits(0xFF).place(hm);
    const RowResult r = start(0x18767C);
    ASSERT_TRUE(r.done());
    native_regs_t want = after();
    // D0 is left holding the address of the last object made: sixteen spawns fill slots 0 to 15 of
    // group 3. The other register checks follow the same rule.
    want.d[0] = obj_addr(3, 15);
    want.a[1] = 0x18764E;
    EXPECT_TRUE(same_regs(r.regs, want));

    const GameObj o = obj(O);
    EXPECT_EQ(o.handler(), 0x187938u);
    // The long in front of the word becomes the phase table, and the word itself, 3 here, the
    // phase.
    EXPECT_EQ(o.get<uint32_t>(SBO_PHASE_TABLE), 0x1E0000u);
    EXPECT_EQ(o.coll_flags(), 0x10);  // the reset's
    EXPECT_EQ(o.hit_by(), 0);
    // 400.0 raised by 10 per cent; a tenth of it per step, mark a two steps down.
    EXPECT_EQ(o.hp(), 0x1B80000);
    const ScriptBossBlock b = block();
    EXPECT_EQ(b.hp(), 0x1B80000);
    // In 16.16 the hit points are 440, or 0x1B8, and a tenth of that is 44, or 0x2C. Mark a is 440
    // - 88 = 352, or 0x160, while mark b stays at the full 440.
    EXPECT_EQ(b.hp_step(), 0x2C0000);
    EXPECT_EQ(b.hp_mark_a(), 0x1600000);
    EXPECT_EQ(b.hp_mark_b(), 0x1B80000);
    EXPECT_EQ(b.phase(), 3);
    EXPECT_EQ(b.flags(), 0);
    EXPECT_EQ(b.attack_bits(), 0);
    EXPECT_EQ(b.pct_shot1(), 10);
    EXPECT_EQ(b.pct_shot2(), 20);
    EXPECT_EQ(b.pct_contact(), 100);
    EXPECT_EQ(b.burst_param(), 0x4020);
    EXPECT_EQ(b.clear_param(), 20);
    EXPECT_EQ(b.rng2_seed(), 0x13572468u);

    std::vector<PalUpload> pals = boss_palettes();
    const uint16_t offsets[4] = {0x6200, 0x6180, 0x6380, 0x6280};
    // Four of the five longs after the word are palette sources, sent to fixed offsets in this
    // order. The fifth, 0x1E8400, is no palette here but the parameter of the first spawn below.
    for (uint32_t i = 0; i < 4; i++) pals.push_back({32, 0x1E8000 + 0x100 * i, offsets[i]});
    EXPECT_EQ(pal_uploads(hm), pals);

    const std::vector<Spawned> want_spawns = {
        {FADE_STATE_START_A, 0x1E8400}, {STATE_PART, 0x188FD2},  {STATE_PART, 0x188FE2},  {STATE_PART, 0x188FC2},  {STATE_PART, 0x188FF2},
        {STATE_RELAY_PART, 0x189002},   {STATE_RELAY_PART, 0x189012}, {STATE_PART, 0x189032},  {STATE_PART, 0x189022},  {FADE_STATE_START_B, 0x18931E},
        {FADE_STATE_START_B, 0x18932C},    {BOSS_INIT_STATE_COLOUR_CYCLE, 0},        {STATE_PALETTE_RAMP, 0x187B26},  {STATE_PALETTE_RAMP, 0x187B3A},  {STATE_PALETTE_RAMP, 0x187B4E},
        {STATE_PALETTE_RAMP, 0x187B62},
    };
    EXPECT_EQ(spawned(3, 2), want_spawns);
    EXPECT_TRUE(group_empty(0));
}

// ---- the core boss's start ---------------------------------------------------------------

TEST_F(Starts, TheCoreBossPreparesLineRamPastTheOffsetAndKeepsItsPart) {
    param_block(0x189780, 1, 5, 9);
    hm.put16(RAM_LINE_OFFSET, 0xFFC0);  // -64: the tables move down
    // Fills 240 lines although the start handles 232, so that the check after the loop can see it
    // stop in time. The low bits differ from line to line to show that they survive.
    for (uint32_t i = 0; i < 240; i++) hm.put16(0x62B1C0 + 2 * i, uint16_t(0x8000 | 0x1111 * (i % 4) | i));
    hm.put16(SB_MOVE_BITS, 0x5A5A);  // not the reset's: the start clears it itself
    const RowResult r = start(0x1897D8);
    ASSERT_TRUE(r.done());
    native_regs_t want = after();
    want.d[0] = obj_addr(3, 3);
    // Only the low word of D1 is replaced; the high word is still the caller's.
    want.d[1] = (want.d[1] & 0xFFFF0000) | 0x4000;
    want.a[1] = 0x1897AA;
    EXPECT_TRUE(same_regs(r.regs, want));

    EXPECT_EQ(obj(O).handler(), 0x1899B0u);
    EXPECT_EQ(obj(O).get<uint16_t>(SBO_LAST_PATTERN), 0);
    const ScriptBossBlock b = block();
    EXPECT_EQ(b.phase(), 5);
    EXPECT_EQ(b.event_req(), SB_EVENT_INTRO);
    EXPECT_EQ(b.ctl_bits(), SB_CTL_EVENT);
    EXPECT_EQ(hm.ram16(SB_MOVE_BITS), 0);
    EXPECT_EQ(b.pct_shot1(), 60);
    EXPECT_EQ(b.pct_shot2(), 70);
    EXPECT_EQ(b.burst_param(), 0x4020);
    EXPECT_EQ(b.clear_param(), 16);
    EXPECT_EQ(b.hp(), 0x10000);  // the reset's: this boss's hit points live elsewhere
    // The core part is the first object spawned, so with an empty pool it lands in slot 0 of group
    // 3.
    EXPECT_EQ(b.core_part(), obj_addr(3, 0));

    std::vector<PalUpload> pals = boss_palettes();
    const uint16_t offsets[9] = {0x7480, 0x7400, 0x7E00, 0x7E80, 0x7F00, 0x5D00, 0x1980, 0x7D00, 0x1A00};
    for (uint32_t i = 0; i < 9; i++) pals.push_back({32, 0x1E8000 + 0x100 * i, offsets[i]});
    // This last upload has a fixed source and is not read from the parameter block; the re-forming
    // boss ends with the same one.
    pals.push_back({32, 0x01A880, 0x5780});
    EXPECT_EQ(pal_uploads(hm), pals);

    for (uint32_t i = 0; i < 232; i++) {
        const uint16_t was = uint16_t(0x8000 | 0x1111 * (i % 4) | i);
        ASSERT_EQ(hm.ram16(0x62B1C0 + 2 * i), uint16_t((was & 0x3FFF) | 0x4000)) << i;
        ASSERT_EQ(hm.ram16(0x6275C0 + 2 * i), 0xDDD9) << i;
        ASSERT_EQ(hm.ram16(0x625FC0 + 2 * i), 0x02BF) << i;
        ASSERT_EQ(hm.ram16(0x6261C0 + 2 * i), 0xBBBB) << i;
    }
    // The first line past the 232 still holds its fill value.
    EXPECT_EQ(hm.ram16(0x62B1C0 + 2 * 232), 0x8000 | 232);
    // The first range admits any write to that RAM, but the four line tables are held to their
    // exact length: 232 words are 464 bytes, so 0x62B1C0 ends at 0x62B38F.
    EXPECT_TRUE(writes_only(r, {{0x400000, 0x41FFFF}, {0x6275C0, 0x62778F}, {0x625FC0, 0x62618F},
                                {0x6261C0, 0x62638F}, {0x62B1C0, 0x62B38F}}));

    const std::vector<Spawned> want_spawns = {
        {0x18A4D4, 0}, {FADE_STATE_START_B, 0x18C3E8}, {FADE_STATE_START_B, 0x18C3F6}, {FADE_STATE_START_B, 0x18C404}};
    EXPECT_EQ(spawned(3, 2), want_spawns);
}

TEST_F(Starts, ACorePartSpawnedWithoutRoomIsKeptAsTheFailedAddress) {
    // Groups 3 and 4 are the two that this spawn searches, so with both full it has nowhere to go.
    fill_group(3);
    fill_group(4);
    ASSERT_TRUE(start(0x1897D8).done());
    // All ones is what the spawn returns when no slot is free. The start stores it unexamined and
    // still moves on to its next state.
    EXPECT_EQ(block().core_part(), 0xFFFFFFFFu);
    EXPECT_EQ(obj(O).handler(), 0x1899B0u);
}

// ---- the re-forming boss --------------------------------------------------------------------

TEST_F(Starts, TheReFormingBossAsksForItsFirstReFormAndLeavesItsHitPointsToTheController) {
    // Two rows that differ only in the address of their parameter block; everything else they
    // leave is the same.
    const std::pair<uint32_t, uint32_t> members[] = {{0x18C946, 0x18C912}, {0x18C964, 0x18C924}};
    for (const auto& [row, at] : members) {
        SCOPED_TRACE(hex(row));
        pool_all_free(hm);
        // Each pass checks the full list of uploads, so the queue must be emptied or the previous
        // row's entries would still be in it.
        hm.put16(PAL_QUEUE_COUNT, 0);
        param_block(at, 1, 4, 3);
        ScriptBossBlock::after_reset().flags(0xFF).place(hm);
        // Any value other than 0xFFFF will do, to prove that the start writes the word.
        hm.put16(RAM_REFORM_COUNT, 5);
        // Left alone: the controller's first re-form sets them.
        const int32_t hp_before = GameObj{}.hp();  // what start() builds the boss with
        // Read after the block has been placed and before the start runs, so the later comparison
        // shows that the start leaves the step alone.
        const uint32_t step_before = block().hp_step();
        native_regs_t regs = entry_regs();
        const RowResult r = start(row, 1, regs);
        ASSERT_TRUE(r.done());
        native_regs_t want = after();
        want.d[0] = obj_addr(3, 4);
        // One long, the word and three longs make 4 + 2 + 12 = 18 bytes.
        want.a[1] = at + 18;
        EXPECT_TRUE(same_regs(r.regs, want));

        EXPECT_EQ(obj(O).handler(), 0x18CAB4u);
        EXPECT_EQ(obj(O).get<uint16_t>(SBO_LAST_PATTERN), 0);
        EXPECT_EQ(obj(O).hp(), hp_before);
        const ScriptBossBlock b = block();
        EXPECT_EQ(b.phase(), 4);
        EXPECT_EQ(b.flags(), 0);
        EXPECT_EQ(b.ctl_bits(), SB_CTL_EVENT);
        EXPECT_EQ(b.attack_bits(), 0);
        EXPECT_EQ(hm.ram16(RAM_REFORM_COUNT), 0xFFFF);
        EXPECT_EQ(b.pct_shot1(), 50);
        EXPECT_EQ(b.pct_shot2(), 50);
        EXPECT_EQ(b.burst_param(), 0x4020);
        EXPECT_EQ(b.clear_param(), 48);
        EXPECT_EQ(b.hp_mark_a(), 0x10000);
        EXPECT_EQ(b.hp_step(), step_before);

        std::vector<PalUpload> pals = boss_palettes();
        pals.push_back({32, 0x1E8000, 0x5700});
        pals.push_back({32, 0x1E8100, 0x5580});
        // The third palette of the block is half the length of the others, 16 against 32.
        pals.push_back({16, 0x1E8200, 0x5600});
        pals.push_back({32, 0x01A880, 0x5780});
        EXPECT_EQ(pal_uploads(hm), pals);
        const std::vector<Spawned> want_spawns = {
            {FADE_STATE_START_B, 0x18EDC0}, {FADE_STATE_START_B, 0x18EDCE}, {FADE_STATE_START_B, 0x18EDDC}, {FADE_STATE_START_B, 0x18EDEA}, {BOSS_INIT_STATE_COLOUR_CYCLE, 0}};
        EXPECT_EQ(spawned(3, 2), want_spawns);
    }
}

// ---- the carrier boss ---------------------------------------------------------------------

TEST_F(Starts, TheCarrierBossTakesNoBossPalettesAndSetsBothMarks) {
    const std::pair<uint32_t, uint32_t> members[] = {{0x18F030, 0x18EFDE}, {0x18F04E, 0x18EFF0}};
    for (const auto& [row, at] : members) {
        SCOPED_TRACE(hex(row));
        pool_all_free(hm);
        hm.put16(PAL_QUEUE_COUNT, 0);
        param_block(at, 1, 1, 3);
        // Spoils the five words this boss has to itself, so that the zeros checked below must have
        // been written by the start.
        for (const uint32_t w : {CB_VOLLEY_PATTERN, CB_SPIN_ANGLE, CB_SPIN_SPEED, CB_PIN_INDEX, CB_PUFF_COUNT}) hm.put16(w, 0x5555);
        ASSERT_TRUE(start(row).done());
        EXPECT_EQ(obj(O).handler(), 0x18F1C2u);
        // Here the last pattern starts as 0xFFFF, where the core boss and the re-forming boss
        // start it at 0.
        EXPECT_EQ(obj(O).get<uint16_t>(SBO_LAST_PATTERN), 0xFFFF);
        // 2000.0 raised by 10 per cent.
        const ScriptBossBlock b = block();
        EXPECT_EQ(obj(O).hp(), fixed(2200));
        EXPECT_EQ(b.hp(), fixed(2200));
        // A tenth of the raised total is 220. Mark a is half the total, 1100, and mark b one step
        // below it, 2200 - 220 = 1980; the model's start places its marks differently.
        EXPECT_EQ(b.hp_step(), fixed(220));
        EXPECT_EQ(b.hp_mark_a(), fixed(1100));
        EXPECT_EQ(b.hp_mark_b(), fixed(1980));
        EXPECT_EQ(b.pct_shot1(), 80);
        EXPECT_EQ(b.pct_shot2(), 50);
        EXPECT_EQ(b.pct_contact(), 40);
        EXPECT_EQ(b.burst_param(), 0x2020);
        EXPECT_EQ(b.clear_param(), 16);
        EXPECT_EQ(b.ctl_bits(), 0x08);
        for (const uint32_t w : {CB_VOLLEY_PATTERN, CB_SPIN_ANGLE, CB_SPIN_SPEED, CB_PIN_INDEX, CB_PUFF_COUNT}) EXPECT_EQ(hm.ram16(w), 0);
        EXPECT_EQ(hm.ram16(CB_BEND_FWD_COUNT), 0xFFFF);
        EXPECT_EQ(hm.ram8(CB_DECO_TURN), 7);
        const std::vector<PalUpload> pals = {
            {32, 0x1E8000, 0x5E00}, {32, 0x1E8100, 0x5E80}, {32, 0x1E8200, 0x5F00}, {32, 0x019500, 0x6400}};
        EXPECT_EQ(pal_uploads(hm), pals);
        // The three spawns start their search in different groups, 6, 5 and 3, so each is alone in
        // its own while there is room.
        EXPECT_EQ(spawned(6, 1), (std::vector<Spawned>{{0x19090C, 0}}));
        EXPECT_EQ(spawned(5, 1), (std::vector<Spawned>{{FADE_STATE_START_B, 0x1927AA}}));
        EXPECT_EQ(spawned(3, 1), (std::vector<Spawned>{{STATE_PALETTE_RAMP, 0x1928B8}}));
        EXPECT_TRUE(group_empty(4));
    }
}

// ---- the boss with arms and its second stage ---------------------------------------------------

TEST_F(Starts, TheArmedBossKeepsItsArmScriptsAndHandsOverToItsSecondStage) {
    const std::pair<uint32_t, uint32_t> members[] = {{0x192C8C, 0x192C46}, {0x192CAA, 0x192C58}, {0x192CC8, 0x192C6A}};
    for (const auto& [row, at] : members) {
        SCOPED_TRACE(hex(row));
        pool_all_free(hm);
        hm.put16(PAL_QUEUE_COUNT, 0);
        // This block has two longs ahead of the word: the first, 0x1E0000, is the phase table and
        // the second, 0x1E0100, goes to AB_ARM_SCRIPTS.
        param_block(at, 2, 2, 2);
        hm.put16(AB_ARMS_LOST, 0x1234);
        const RowResult r = start(row);
        ASSERT_TRUE(r.done());
        native_regs_t want = after();
        want.d[0] = obj_addr(3, 11);
        want.a[1] = at + 18;
        EXPECT_TRUE(same_regs(r.regs, want));

        const GameObj o = obj(O);
        EXPECT_EQ(o.handler(), 0x192F02u);
        // The new handler opens with a countdown of its own, so a timer of 2 gives one frame of
        // waiting before the second stage does its work.
        EXPECT_EQ(o.timer(), 2);
        EXPECT_EQ(o.get<uint32_t>(SBO_PHASE_TABLE), 0x1E0000u);
        EXPECT_EQ(o.world_pixel_x(), -100);
        EXPECT_EQ(o.world_pixel_y(), -100);
        EXPECT_EQ(hm.ram32(AB_ARM_SCRIPTS), 0x1E0100u);
        EXPECT_EQ(hm.ram16(AB_ARMS_LOST), 0);
        EXPECT_EQ(hm.ram16(AB_CROWN_PICK), 0xFFFF);
        const ScriptBossBlock b = block();
        EXPECT_EQ(b.phase(), 2);
        EXPECT_EQ(b.hp(), fixed(1100));
        // Hit points of 1100 give a step of 110, mark a at half, 550, and mark b one step down,
        // 990: the same rule as the carrier boss.
        EXPECT_EQ(b.hp_step(), fixed(110));
        EXPECT_EQ(b.hp_mark_a(), fixed(550));
        EXPECT_EQ(b.hp_mark_b(), fixed(990));
        EXPECT_EQ(b.pct_shot1(), 100);
        EXPECT_EQ(b.burst_param(), 0x4020);
        EXPECT_EQ(b.clear_param(), 32);
        std::vector<PalUpload> pals = boss_palettes();
        pals.push_back({32, 0x1E8000, 0x5380});
        pals.push_back({32, 0x1E8100, 0x5300});
        EXPECT_EQ(pal_uploads(hm), pals);
        std::vector<Spawned> want_spawns;
        // Nine parts of one kind, each with its own 16-byte parameter record, from 0x194A40 to
        // 0x194AC0.
        for (uint32_t k = 0; k < 9; k++) want_spawns.push_back({0x193EE0, 0x194A40 + 16 * k});
        want_spawns.push_back({STATE_PART, 0x1949D0});
        want_spawns.push_back({STATE_PART, 0x1949E0});
        want_spawns.push_back({0x1937F2, 0});
        EXPECT_EQ(spawned(3, 2), want_spawns);
    }

    // The second stage waits a frame, then adds to what the first set up.
    pool_all_free(hm);
    hm.put16(PAL_QUEUE_COUNT, 0);
    // Puts in place by hand what the first stage leaves behind. The second stage must not reset
    // the block, so the phase and mark a are checked again after it.
    ScriptBossBlock::after_reset().phase(2).hp(fixed(1100)).hp_step(fixed(110)).hp_mark_a(fixed(550)).place(hm);
    EXPECT_TRUE(start(0x192F02, 2).done());
    EXPECT_EQ(obj(O).handler(), 0x192F02u);
    // start() builds the object afresh, so this is not the next frame of the call above but a
    // separate run with the countdown at its end.
    const RowResult r = start(0x192F02, 1);
    ASSERT_TRUE(r.done());
    native_regs_t want = after();
    want.d[0] = obj_addr(3, 16);
    // Unlike the core boss's start, this one replaces the whole of D1, high word included.
    want.d[1] = 0x0000FFFF;
    EXPECT_TRUE(same_regs(r.regs, want));
    EXPECT_EQ(obj(O).handler(), 0x193096u);
    EXPECT_EQ(block().phase(), 2);
    EXPECT_EQ(block().hp_mark_a(), fixed(550));
    EXPECT_EQ(obj(O).hit_by(), 2);  // no reset
    EXPECT_EQ(pal_uploads(hm), (std::vector<PalUpload>{{32, 0x017300, 0x6540}}));
    std::vector<Spawned> want_spawns;
    for (uint32_t k = 0; k < 5; k++) want_spawns.push_back({STATE_PART, 0x1949F0 + 16 * k});
    // The test comes before the decrement, so n takes the values 5 down to 0 and the loop ends
    // without using a wrapped index.
    for (uint32_t n = 6; n-- > 0;) want_spawns.push_back({0x194814, n});
    for (uint32_t k = 0; k < 4; k++) want_spawns.push_back({FADE_STATE_START_B, 0x195392 + 14 * k});
    want_spawns.push_back({STATE_PALETTE_RAMP, 0x195676});
    want_spawns.push_back({STATE_PALETTE_RAMP, 0x19568A});
    EXPECT_EQ(spawned(3, 2), want_spawns);
}

// Every spawn searches two groups, so with its first group full each part
// goes on to the next one, in the same order; the carrier's scenery object
// has group 6 alone.
TEST_F(Starts, APartWhoseFirstGroupIsFullGoesToTheNextGroup) {
    for (const uint32_t row : {0x18767Cu, 0x1897D8u, 0x18C946u, 0x18F030u, 0x192C8Cu, 0x192F02u}) {
        SCOPED_TRACE(hex(row));
        pool_all_free(hm);
        ASSERT_TRUE(start(row).done());
        // The run with room serves as the reference: what it puts in group 3 is what group 4 must
        // receive, slot for slot, once group 3 is full.
        const std::vector<Spawned> in_three = spawned(3, 1), in_five = spawned(5, 1);
        ASSERT_FALSE(in_three.empty());
        EXPECT_TRUE(group_empty(4));

        pool_all_free(hm);
        fill_group(3);
        // Among these rows only the carrier boss spawns into group 5, so filling it makes a
        // difference to that row alone.
        fill_group(5);
        ASSERT_TRUE(start(row).done());
        EXPECT_EQ(spawned(4, 1), in_three);
        if (row == 0x18F030) {
            // The object turned away from group 5 goes on to group 6 and takes the slot after the
            // scenery object, which is already there.
            EXPECT_EQ(spawned(6, 1), (std::vector<Spawned>{{0x19090C, 0}, {FADE_STATE_START_B, 0x1927AA}}));
        } else {
            EXPECT_TRUE(in_five.empty());
        }
    }
    // With group 6 full the scenery object is not made at all.
    pool_all_free(hm);
    fill_group(6);
    ASSERT_TRUE(start(0x18F030).done());
    // Group 7 stays empty, so the search did not run on past group 6, and the spawn meant for
    // group 5 is made as usual.
    EXPECT_TRUE(group_empty(7));
    EXPECT_EQ(spawned(5, 1), (std::vector<Spawned>{{FADE_STATE_START_B, 0x1927AA}}));
}

TEST_F(Starts, TheStartsAreRowsOfTheProgramsTable) {
    EXPECT_TRUE(rts_group_in_program_table(tq_rows_fn_18767C, 12, true));
}

}  // namespace
