// The core boss's event chains, its playfield part, the line-RAM fades and
// the palette flashes, through their rows.
#include <vector>

#include "game/bosses/scripted/obj_1897AA.h"
#include "game/bosses/scripted/obj_189BE2.h"
#include "game/bosses/scripted/obj_189D2A.h"
#include "game/bosses/scripted/script_boss.h"
#include "game/core/hw.h"
#include "game/core/palette.h"
#include "game/core/ram.h"
#include "game/objects/objects_rom.h"
#include "tests/game/bosses/script_boss_fixture.h"
#include "tests/support/game_views.h"

namespace {

using namespace tq_test;

// Each value is both the state given to run_obj and what an object's handler field holds while in
// that state, so the tests compare the two directly.
constexpr uint32_t INTRO_ESCORTS = 0x189C1E, INTRO_PLACE = 0x189C56;
constexpr uint32_t INTRO_FLASH = 0x189C7C;
constexpr uint32_t FADE_IN = 0x18A540, FADE_IN_TICK = 0x18A550;
constexpr uint32_t FADE_OUT_TICK = 0x18A582, FLASH_A_WAIT = 0x189D8A;
constexpr uint32_t FLASH_B_WAIT = 0x18A12C;
// The state the playfield part stays in after its one-off start state, STATE_PLAYFIELD_PART, has
// run once.
constexpr uint32_t PART = 0x18A4EC;


// Slots 0 and 1 of group 2. Effects spawn into groups 3 and 4, so these two never take a slot that
// a spawn test counts.
constexpr uint32_t C = obj_addr(2, 0), P = obj_addr(2, 1);

// Shared starting point for the tests of the core's states. The tests run one object's state at a
// time through run_obj, so spawned escorts and effects stay as they were created and can be
// counted afterwards.
class Chains : public ScriptBossTest {
protected:
    // The core waiting in `state` with 2 frames to go, its playfield part beside it.
    void core(uint32_t state, uint16_t wait = 2) {
        // Frees the whole pool first, so a test can call this again inside a loop and find no
        // objects left from the previous case.
        pool_all_free(hm);
        put_obj(hm, 2, 0, GameObj{}.handler(state).timer(wait).hp(fixed(44)).world_x(fixed(150)).world_y(fixed(90)).colour(0));
        // Frame 0x111 and offsets (1, 2) are markers. The stage table expects exactly these values
        // wherever a stage must leave the part alone.
        put_obj(hm, 2, 1, GameObj{}.handler(PART).parent(C).frame(0x111).rel_x(1).rel_y(2));
        // The stages reach the part through the pointer set here, not through its slot. The mark
        // of 50 and step of 5 give the 45 expected after a flash stage.
        ScriptBossBlock::after_reset().hp(fixed(44)).hp_mark_a(fixed(50)).hp_step(fixed(5)).core_part(P).place(hm);
    }
};

// ---- intro ----------------------------------------------------------------------------------

// Eight escorts, 8 down to 1, two frames apart; the fade-out and a wait of
// 40; the picture placed; 8 frames in a flash state; the core again.
TEST_F(Chains, TheIntroSendsEightEscortsFadesThePictureInAndReturnsToTheCore) {
    core(CORE_BOSS_STATE_INTRO);
    // Leftover values: the intro has to set its own count over 0x55, while the byte after it must
    // still read 0x66 at the end.
    hm.put8(C + 34, 0x55);
    hm.put8(C + 35, 0x66);
    std::vector<uint32_t> states, escorts_at;
    uint32_t fade_at = 0, placed_at = 0;
    // 66 frames is the sum of the four states: 2 + 16 + 40 + 8.
    for (uint32_t f = 0; f < 66; f++) {
        // Logged before the run, so entry f names the state that handled frame f, not the one it
        // handed on to.
        states.push_back(hm.ram32(C));
        const size_t before = live(3, 2, CORE_CHAINS_STATE_ESCORT).size();
        ASSERT_TRUE(run_obj(hm.ram32(C), C).done()) << f;
        if (live(3, 2, CORE_CHAINS_STATE_ESCORT).size() > before) escorts_at.push_back(f);
        // Zero stands for "not seen yet" here and for the placing below. That works because
        // neither event is expected on frame 0.
        if (!fade_at && !live(3, 2, CORE_CHAINS_STATE_FADE_OUT).empty()) fade_at = f;
        if (!placed_at && obj(P).rel_x() == -32) placed_at = f;
    }
    std::vector<uint32_t> want(2, CORE_BOSS_STATE_INTRO);
    // Frames 2 to 17. The first escort already appears on frame 1, when the opening wait expires,
    // so this state sends the other seven, on frames 3 to 15, and its eighth expiry on frame 17
    // starts the fade-out.
    want.insert(want.end(), 16, INTRO_ESCORTS);
    // Frames 18 to 57. The picture is placed when the wait expires, on the last of these, hence 57
    // below.
    want.insert(want.end(), 40, INTRO_PLACE);
    want.insert(want.end(), 8, INTRO_FLASH);
    EXPECT_EQ(states, want);
    EXPECT_EQ(hm.ram32(C), CORE_BOSS_STATE_CORE);
    EXPECT_EQ(escorts_at, (std::vector<uint32_t>{1, 3, 5, 7, 9, 11, 13, 15}));
    EXPECT_EQ(fade_at, 17u);
    EXPECT_EQ(placed_at, 57u);

    const std::vector<uint32_t> escorts = live(3, 2, CORE_CHAINS_STATE_ESCORT);
    ASSERT_EQ(escorts.size(), 8u);
    for (uint32_t i = 0; i < 8; i++) {
        EXPECT_EQ(obj(escorts[i]).param(), 8 - i);
        EXPECT_EQ(obj(escorts[i]).parent(), C);
    }
    EXPECT_EQ(obj(C).player_index(), 0);  // the byte count at +34 ran out
    EXPECT_EQ(obj(C).aux(), 0x66);
    EXPECT_EQ(obj(P).rel_y(), -48);
}

// The escorts and the fade-out own groups three and four: with three full,
// all of them come up in four, and none spills past it.
TEST_F(Chains, WithGroupThreeFullTheIntroSpawnsIntoGroupFour) {
    core(CORE_BOSS_STATE_INTRO);
    fill_group(3);
    // Frames 0 to 17, just enough to include the fade-out on frame 17.
    for (uint32_t f = 0; f < 18; f++) ASSERT_TRUE(run_obj(hm.ram32(C), C).done()) << f;
    EXPECT_EQ(live(4, 1, CORE_CHAINS_STATE_ESCORT).size(), 8u);
    const std::vector<uint32_t> fade = live(4, 1, CORE_CHAINS_STATE_FADE_OUT);
    ASSERT_EQ(fade.size(), 1u);
    EXPECT_EQ(obj(fade[0]).param(), 0u);
    EXPECT_TRUE(group_empty(5));
}

// The count is a byte: an escort follows while the count before the
// decrement lies in 2..128 (the new count positive as a signed byte), with
// the new count as its row; otherwise the fade-out and the 40-frame wait.
TEST_F(Chains, AnEscortFollowsWhileTheCountBeforeTheDecrementLiesInTwoTo128) {
    const struct {
        uint8_t before;
        bool escort;
    } cases[] = {{0x00, false}, {0x01, false}, {0x02, true}, {0x80, true}, {0x81, false}, {0xFF, false}};
    for (const auto& k : cases) {
        SCOPED_TRACE(int(k.before));
        // With a wait of 1 the first run already expires, so one call shows the whole step.
        core(INTRO_ESCORTS, 1);
        hm.put8(C + 34, k.before);
        hm.put8(C + 35, 0x66);
        ASSERT_TRUE(run_obj(INTRO_ESCORTS, C).done());
        EXPECT_EQ(hm.ram8(C + 34), uint8_t(k.before - 1));
        // The neighbouring byte shows that the decrement is confined to the count's own byte.
        EXPECT_EQ(hm.ram8(C + 35), 0x66);
        const std::vector<uint32_t> escorts = live(3, 2, CORE_CHAINS_STATE_ESCORT);
        EXPECT_EQ(live(3, 2, CORE_CHAINS_STATE_FADE_OUT).size(), k.escort ? 0u : 1u);
        EXPECT_EQ(obj(C).handler(), k.escort ? INTRO_ESCORTS : INTRO_PLACE);
        EXPECT_EQ(obj(C).timer(), k.escort ? 2 : 40);
        ASSERT_EQ(escorts.size(), k.escort ? 1u : 0u);
        if (k.escort) {
            EXPECT_EQ(obj(escorts[0]).param(), uint32_t(uint8_t(k.before - 1)));
        }
    }
}

// ---- damage and palette stages --------------------------------------------------------

// Each stage acts once its wait of 2 runs out and hands on with its own wait.
TEST_F(Chains, EachStageActsOnItsExpiryAndHandsOnWithItsWait) {
    // Pieces of the picture, {rows, columns}: no two alike.
    const uint8_t pieces[4][2] = {{2, 3}, {3, 2}, {1, 4}, {4, 1}};
    // The first two bytes at each address are the piece's row and column counts. Setting them here
    // makes the cleared area tell which header a stage used.
    const uint32_t headers[4] = {0x081572, 0x08159C, 0x0815E6, 0x081648};
    for (uint32_t i = 0; i < 4; i++) hm.poke_rom_bytes(headers[i], {pieces[i][0], pieces[i][1]});
    struct Stage {
        uint32_t state, next;
        uint16_t wait;
        int ctl_bit2;      // -1 untouched
        uint32_t spawns;   // 0 none
        int piece;         // -1 none
        int16_t dx, dy;    // picture offsets; (1, 2) untouched
        // body_frame: the part's frame becomes the blank one. flash: the core's colour becomes 2
        // and the hit point mark drops by one step. frees_part: the part's slot is released.
        bool body_frame, flash, frees_part;
    } stages[] = {
        {0x189CCC, 0x189CE8, 1, 1, 0, -1, 1, 2, false, false, false},
        {0x189CE8, 0x189D20, 8, 0, CORE_CHAINS_STATE_FLASH_A, -1, 1, 2, false, false, false},
        {0x189E2E, 0x189E6A, 8, -1, 0, 0, -32, -96, false, false, false},
        {0x189EBA, 0x189EDC, 8, -1, 0, -1, 1, 2, true, false, false},
        {0x189FE2, 0x18A01E, 8, -1, 0, 1, -40, -104, false, false, false},
        {0x18A06E, 0x18A08A, 1, 1, 0, -1, 1, 2, false, false, false},
        {0x18A08A, 0x18A0C2, 8, 0, CORE_CHAINS_STATE_FLASH_B, -1, 1, 2, false, false, false},
        {0x18A1D0, 0x18A20C, 8, -1, 0, 2, -48, -112, false, false, false},
        {0x18A25C, 0x18A27E, 8, -1, 0, -1, 1, 2, true, true, false},
        {0x18A474, 0x18A4CA, 8, -1, CORE_CHAINS_STATE_BACKGROUND, 3, 1, 2, false, false, true},
    };
    for (const Stage& s : stages) {
        SCOPED_TRACE(hex(s.state));
        core(s.state);
        hm.put8(C + 53, 1);
        // Bit 2 starts opposite to what the stage should make of it. Setting it turns 0x01 into
        // 0x05, clearing it turns 0x0D into 0x09, and an untouched 0x0D stays; the other bits must
        // survive in each case.
        hm.put8(SB_CTL_BITS, s.ctl_bit2 == 1 ? 0x01 : 0x0D);
        // Six rows of 128 bytes, more than the 5 by 5 cells checked below, so any cell that was
        // not cleared still shows the pattern.
        for (uint32_t a = HW_PF2; a < HW_PF2 + 128 * 6; a += 4) hm.put32(a, 0xAAAAAAAA);

        RowResult r = run_obj(s.state, C);
        ASSERT_TRUE(r.done());
        // While waiting, a stage may touch nothing but its timer word, which goes from 2 to 1.
        EXPECT_TRUE(writes_only(r, {{C + 6, C + 7}}));
        EXPECT_EQ(obj(C).timer(), 1);

        r = run_obj(s.state, C);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(obj(C).handler(), s.next);
        EXPECT_EQ(obj(C).timer(), s.wait);
        EXPECT_EQ(block().ctl_bits(), s.ctl_bit2 == 1 ? 0x05 : s.ctl_bit2 == 0 ? 0x09 : 0x0D);
        if (s.spawns) {
            // live looks through groups 3 and 4 here, so this also proves that exactly one effect
            // was spawned and that it took the first slot of group 3.
            EXPECT_EQ(live(3, 2, s.spawns), std::vector<uint32_t>{obj_addr(3, 0)});
            EXPECT_EQ(obj(obj_addr(3, 0)).parent(), C);
            EXPECT_EQ(obj(obj_addr(3, 0)).param(), 0u);
            // With group 3 full, group 4.
            core(s.state, 1);
            fill_group(3);
            ASSERT_TRUE(run_obj(s.state, C).done());
            EXPECT_EQ(live(4, 1, s.spawns), std::vector<uint32_t>{obj_addr(4, 0)});
            // Groups 3 and 4 only.
            core(s.state, 1);
            fill_group(3);
            fill_group(4);
            ASSERT_TRUE(run_obj(s.state, C).done());
            // A failed spawn must not stall the chain: the core still moves on to the next state.
            EXPECT_EQ(obj(C).handler(), s.next);
            EXPECT_TRUE(group_empty(5));
        } else {
            EXPECT_TRUE(obj_is_free(hm, 3, 0));
        }
        for (uint32_t row = 0; row < 5; row++)
            for (uint32_t col = 0; col < 5; col++) {
                // No piece is larger than 4 either way, so the 5 by 5 window always has a row and
                // a column outside it, where clearing too much would show. The test for a negative
                // piece must come first, as it guards the array index.
                const bool cleared = s.piece >= 0 && row < pieces[s.piece][0] && col < pieces[s.piece][1];
                EXPECT_EQ(hm.ram32(HW_PF2 + 128 * row + 4 * col), cleared ? 0u : 0xAAAAAAAAu) << row << "," << col;
            }
        // For stages that spawn, the object and block checks from here on see the last rerun, with
        // groups 3 and 4 full. The stage's other effects therefore have to happen even when the
        // spawn finds no slot.
        EXPECT_EQ(obj(P).rel_x(), s.dx);
        EXPECT_EQ(obj(P).rel_y(), s.dy);
        EXPECT_EQ(obj(P).frame(), s.body_frame ? ROM_FRAME_BLANK : 0x111u);
        EXPECT_EQ(obj(C).colour(), s.flash ? 2 : 0);
        // One step below the old mark: 50 - 5 = 45.
        EXPECT_EQ(block().hp_mark_a(), s.flash ? fixed(45) : fixed(50));
        EXPECT_EQ(obj_is_free(hm, 2, 1), s.frees_part);
        if (s.frees_part) {
            // The part, a member of groups 3-4 itself, is freed before the
            // spawn: with both groups otherwise full its slot takes the effect.
            core(s.state, 1);
            fill_group(3);
            fill_group(4);
            // A slot in the middle of the full group, overwritten with the part. The block's
            // pointer must be moved to it as well, since core() aimed it at group 2.
            const uint32_t part = obj_addr(4, 5);
            put_obj(hm, 4, 5, GameObj{}.handler(PART).parent(C).frame(0x111));
            hm.put32(SB_CORE_PART, part);
            ASSERT_TRUE(run_obj(s.state, C).done());
            EXPECT_EQ(live(4, 1, s.spawns), std::vector<uint32_t>{part});
        }
    }
}

// A part that could not be spawned is the value 0xFFFFFFFF: the stages that
// move it, change its frame or free it write nothing for it.
TEST_F(Chains, StagesLeaveAPartThatWasNeverSpawnedAlone) {
    for (const uint32_t state : {0x189C56u, 0x189E2Eu, 0x189EBAu, 0x18A474u}) {
        SCOPED_TRACE(hex(state));
        core(state, 1);
        // The object in slot 1 of group 2 remains, but nothing points to it now, so it must still
        // be live at the end.
        hm.put32(SB_CORE_PART, 0xFFFFFFFF);
        const RowResult r = run_obj(state, C);
        ASSERT_TRUE(r.done());
        // Allowed are the core's handler and timer, the head of one spawned object, the free bits
        // and the playfield. A write relative to 0xFFFFFFFF would fall outside these ranges.
        EXPECT_TRUE(writes_only(r, {{C, C + 7},
                                    {obj_addr(3, 0), obj_addr(3, 0) + 15},
                                    {OBJ_FREE_BITS, OBJ_FREE_BITS + 47},
                                    {HW_PF2, HW_PF2 + 0x1000}}));
        EXPECT_FALSE(obj_is_free(hm, 2, 1));
    }
}

// ---- playfield part ------------------------------------------------------------------------

TEST_F(Chains, ThePlayfieldPartScrollsThePictureToTheCoreAndDrawsItsSpriteBeside) {
    core(CORE_BOSS_STATE_CORE);
    put_obj(hm, 2, 1,
            GameObj{}.handler(STATE_PLAYFIELD_PART).parent(C).flip(3).colour(5).zoom_y(7).zoom_x(9).rel_x(-32).rel_y(-48));
    const RowResult start = run_obj(STATE_PLAYFIELD_PART, P);
    ASSERT_TRUE(start.done());
    // The start state writes only its handler, its frame and the two words at +28 and +30, so the
    // offsets given to the part beforehand survive it.
    EXPECT_TRUE(writes_only(start, {{P, P + 3}, {P + 16, P + 19}, {P + 28, P + 31}}));
    EXPECT_EQ(obj(P).handler(), PART);
    EXPECT_EQ(hm.ram16(P + 28), 0);
    EXPECT_EQ(hm.ram16(P + 30), 0);
    EXPECT_EQ(obj(P).frame(), ROM_FRAME_BLANK);

    put_grid_frame(hm, 0x1C0000, 2, 3, 0x300);  // 2 down, 3 across
    hm.put32(P + 16, 0x1C0000);
    // Pixel offsets for the sprite alone: they shift its position below but do not enter the
    // scroll.
    hm.put16(P + 82, 5);
    hm.put16(P + 86, uint16_t(-7));
    ASSERT_TRUE(run_obj(PART, P).done());
    // The scroll is the negated sum of the core's position and the part's offset: -(150 - 32) =
    // -118 across and -(90 - 48) = -42 down.
    EXPECT_EQ(int16_t(hm.ram16(RAM_PF2_SCROLL_X)), -(150 - 32));
    EXPECT_EQ(int16_t(hm.ram16(RAM_PF2_SCROLL_Y)), -(90 - 48));
    // The sprite is centred on the core, moving back 8 pixels per tile: 150 + 5 - 24 = 131 across
    // and 90 - 7 - 16 = 67 down. The picture's offsets play no part in it.
    EXPECT_EQ(obj(P).pixel_x(), 150 + 5 - 8 * 3);
    EXPECT_EQ(obj(P).pixel_y(), 90 - 7 - 8 * 2);
    EXPECT_EQ(obj(P).rel_x(), -32);  // the offsets are the fraction words of the position
    EXPECT_EQ(drawn_sprites(hm).size(), 6u);
}

// ---- fades -------------------------------------------------------------------------------

TEST_F(Chains, FadesStepTheBlendWordOfEveryLineAndEnd) {
    // The word for whole level n is 0xBF - n in the high byte and 0xB7 + n in the low one, so
    // level 4 gives 0xBBBB. Each tick writes the word and then steps the level by 0x3333, just
    // under 0.2. Fading in from 0, tick 6 still sees 0xFFFF and writes level 0; tick 7 sees
    // 0x13332 and writes level 1.
    struct Fade {
        uint32_t start, tick, frames;
        std::vector<std::pair<uint32_t, uint16_t>> words;  // frame of the tick, blend word written
    } fades[] = {
        {FADE_IN, FADE_IN_TICK, 46, {{1, 0xBFB7}, {6, 0xBFB7}, {7, 0xBEB8}, {26, 0xBBBB}, {46, 0xB7BF}}},
        {CORE_CHAINS_STATE_FADE_OUT, FADE_OUT_TICK, 41, {{1, 0xB7BF}, {2, 0xB8BE}, {36, 0xBEB8}, {37, 0xBFB7}, {41, 0xBFB7}}},
    };
    // A nonzero offset shows that the words are written relative to it; all addresses below
    // include the 0x30.
    hm.put16(RAM_LINE_OFFSET, 0x30);
    for (const Fade& f : fades) {
        SCOPED_TRACE(hex(f.start));
        pool_all_free(hm);
        // Marks the entry just after the 232 lines, to show that the loop stops in time.
        hm.put16(HW_LINE_BLEND + 0x30 + 2 * 232, 0x5555);
        GameObj o = GameObj{}.handler(f.start);
        o.put<int32_t>(100, fixed(5, 0x1234));  // a level left over: the start sets its own
        put_obj(hm, 3, 0, o);
        ASSERT_TRUE(run_obj(f.start, obj_addr(3, 0)).done());
        EXPECT_EQ(hm.ram32(obj_addr(3, 0)), f.tick);
        size_t next = 0;
        for (uint32_t n = 1; n <= f.frames; n++) {
            // The object must still be live before every tick, the last included, so the free is
            // pinned to exactly that tick.
            ASSERT_FALSE(obj_is_free(hm, 3, 0)) << n;
            ASSERT_TRUE(run_obj(f.tick, obj_addr(3, 0)).done());
            if (next < f.words.size() && f.words[next].first == n) {
                for (uint32_t i = 0; i < 232; i++) ASSERT_EQ(hm.ram16(HW_LINE_BLEND + 0x30 + 2 * i), f.words[next].second) << n;
                next++;
            }
        }
        EXPECT_EQ(next, f.words.size());
        EXPECT_TRUE(obj_is_free(hm, 3, 0));
        EXPECT_EQ(hm.ram16(HW_LINE_BLEND + 0x30 + 2 * 232), 0x5555);
    }
}

// The word is clamped to levels 0 to 8, but the level itself is not. The fade-in ends once the
// stepped level reaches 9 and the fade-out once it drops below 0, so a level of 12 shows as 8 and
// goes on stepping down.
TEST_F(Chains, ALevelOutsideZeroToEightIsHeldAtTheEnd) {
    struct Case {
        uint32_t tick;
        int32_t level;
        uint16_t word;
        bool frees;
    } cases[] = {
        {FADE_OUT_TICK, fixed(12), 0xB7BF, false},
        {FADE_IN_TICK, fixed(-3), 0xBFB7, false},
        {FADE_IN_TICK, fixed(8, 0xCCCD), 0xB7BF, true},   // the step takes it to 9.0
        {FADE_OUT_TICK, fixed(0, 0x3332), 0xBFB7, true},  // and below 0
        {FADE_OUT_TICK, fixed(0, 0x3333), 0xBFB7, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(hex(uint32_t(k.level)));
        pool_all_free(hm);
        GameObj o = GameObj{}.handler(k.tick);
        o.put<int32_t>(100, k.level);
        put_obj(hm, 3, 0, o);
        ASSERT_TRUE(run_obj(k.tick, obj_addr(3, 0)).done());
        EXPECT_EQ(hm.ram16(HW_LINE_BLEND + 2 * 100), k.word);
        EXPECT_EQ(obj_is_free(hm, 3, 0), k.frees);
    }
}

// ---- palette flashes -------------------------------------------------------------------------

// A palette in ROM whose colours name it and their index.
void put_palette(HandMachine& hm, uint32_t at, uint8_t tag) {
    // Red holds the tag, green and blue the index: tag 0x10 at index 3 gives 0x101BF6. Up to index
    // 15 both stay within a byte.
    for (uint32_t i = 0; i < 16; i++) hm.poke_rom32(at + 4 * i, uint32_t(tag) << 16 | (i * 9) << 8 | (255 - 3 * i));
}
// Has to use the same formula as put_palette, since the tests compare the two.
uint32_t colour_of(uint8_t tag, uint32_t i) { return uint32_t(tag) << 16 | (i * 9) << 8 | (255 - 3 * i); }

TEST_F(Chains, PaletteFlashesRampTwoPalettesWaitAndRampTheBufferBackFromItsRestingColours) {
    struct Flash {
        uint32_t start, wait;
        // flash is the target of the buffer's ramp; second_from and second_to are the two ends of
        // the other ramp, which starts at the same time.
        uint32_t flash, second_from, second_to;
    } flashes[] = {
        {CORE_CHAINS_STATE_FLASH_A, FLASH_A_WAIT, 0x14E11A, 0x020740, 0x14E29A},
        {CORE_CHAINS_STATE_FLASH_B, FLASH_B_WAIT, 0x14E15A, 0x14E29A, 0x14E2DA},
    };
    const uint32_t tagged[] = {0x14E11A, 0x14E15A, 0x14E21A, 0x020740, 0x14E29A, 0x14E2DA};
    // Tags run 0x10, 0x30, 0x50 and so on, far enough apart for a ramp's start and step to
    // identify its palettes.
    for (uint32_t i = 0; i < std::size(tagged); i++) put_palette(hm, tagged[i], uint8_t(0x10 + 0x20 * i));
    const auto tag_of = [&](uint32_t at) {
        for (uint32_t i = 0; i < std::size(tagged); i++)
            if (tagged[i] == at) return uint8_t(0x10 + 0x20 * i);
        return uint8_t(0);
    };
    for (const Flash& f : flashes) {
        SCOPED_TRACE(hex(f.start));
        pool_all_free(hm);
        // Empties the 16 ramp slots, so that the second flash also begins at slot 0.
        for (uint32_t s = 0; s < 16; s++) hm.put16(PAL_RAMPS + 6 * s, 0);
        // Red is 5 + i, so colour 3 starts at 8, seen below as 0x0800 with eight fraction bits.
        for (uint32_t i = 0; i < 16; i++) hm.put32(CORE_FLASH_BG_PALETTE + 4 * i, 0x00050607 + 0x10000 * i);
        // A guard just past the 16 colours, to show that the copy back stops at 64 bytes.
        hm.put32(CORE_FLASH_BG_PALETTE + 64, 0xDEAD);
        put_obj(hm, 3, 0, GameObj{}.handler(f.start));
        const uint32_t o = obj_addr(3, 0);

        ASSERT_TRUE(run_obj(f.start, o).done());
        EXPECT_EQ(ramp_slots(hm), (std::vector<RampSlot>{{0, 16, 64, 0xB80}, {1, 16, 128, 0xC80}}));
        // Slot 0 from the buffer toward the flash colours; slot 1 the second palette.
        EXPECT_EQ(ramp_colour(hm, 0, 3).r, 0x0800);
        // For the first flash this is (0x10 - 0x08) << 8 = 0x800, and over 64 steps that makes 32
        // a step.
        EXPECT_EQ(ramp_colour(hm, 0, 3).step_r, int16_t(((tag_of(f.flash) - 0x08) << 8) / 64));
        EXPECT_EQ(ramp_colour(hm, 1, 3).r, tag_of(f.second_from) << 8);
        EXPECT_EQ(ramp_colour(hm, 1, 3).step_r, int16_t(((tag_of(f.second_to) - tag_of(f.second_from)) << 8) / 128));
        EXPECT_EQ(obj(o).handler(), f.wait);

        // 63 runs must change nothing visible; the 64th, matching the length of the buffer's ramp,
        // ends the wait.
        for (uint32_t n = 1; n < 64; n++) ASSERT_TRUE(run_obj(f.wait, o).done());
        EXPECT_FALSE(obj_is_free(hm, 3, 0));
        EXPECT_EQ(ramp_slots(hm).size(), 2u);
        ASSERT_TRUE(run_obj(f.wait, o).done());
        EXPECT_TRUE(obj_is_free(hm, 3, 0));
        // The buffer takes the resting colours at once, while the new ramp still starts from the
        // flash colours and works its way to them.
        for (uint32_t i = 0; i < 16; i++) EXPECT_EQ(hm.ram32(CORE_FLASH_BG_PALETTE + 4 * i), colour_of(tag_of(0x14E21A), i)) << i;
        EXPECT_EQ(hm.ram32(CORE_FLASH_BG_PALETTE + 64), 0xDEADu);
        // Slot 2, because the first two ramps still hold theirs: nothing in this test advances the
        // ramps.
        EXPECT_EQ(ramp_slots(hm).back(), (RampSlot{2, 16, 64, 0xB80}));
        EXPECT_EQ(ramp_colour(hm, 2, 3).r, tag_of(f.flash) << 8);
        // For the first flash (0x50 - 0x10) << 8 = 0x4000, which is 256 a step over 64 steps.
        EXPECT_EQ(ramp_colour(hm, 2, 3).step_r, int16_t(((tag_of(0x14E21A) - tag_of(f.flash)) << 8) / 64));
    }
}

}  // namespace
