// The HUD: the two animated rows, the gauges that flash and fill one unit at
// a time, the bar colours, and the panel routines the game code calls.
#include "game/core/gfx.h"
#include "game/core/hw.h"
#include "game/core/nested_call.h"
#include "game/core/palette.h"
#include "tests/game/objects/player_fixture.h"

namespace {

using namespace tq_test;

constexpr uint32_t ROW1_ROW = 0x0C8488, ROW2_ROW = 0x0C87F8, LIVES_ROW = 0x0C8AB4, DIGIT_ROW = 0x0C8B48,
                   CLEAR_ROW = 0x0C8BCE, FLASH_ROW = 0x0C8C64, GAUGES_ROW = 0x0C8E1A;
constexpr uint32_t RING[2] = {0x41B32E, 0x41B392};

class PlayerHud : public PlayerTaskTest {
protected:
    PlayerHud() {
        rom_hud();
        hm.put16(PAL_QUEUE_COUNT, 0);
    }
    int bar(uint32_t n, uint32_t gauge, uint16_t target, RowResult* out = nullptr) {
        int result = 0;
        const uint32_t desc = gauge == PL_GAUGE_A ? GAUGE_A_DESC : GAUGE_B_DESC;
        const RowResult r = capture([&] { result = hud_bar_update(&ctx, PLAYER_RECS[n], desc, gauge, target); });
        if (out) *out = r;
        return result;
    }
};

TEST_F(PlayerHud, RowOneShiftsEachRingAndPushesTheArmColourOrShieldRed) {
    // Script steps {frames, value}: 2 frames, 3 frames, then back.
    rom_words(hm, 0x0C8746, 7, [](uint32_t i) { return std::array<uint16_t, 7>{2, 0, 0, 3, 0, 0, 0xFFFF}[i]; });
    hm.poke_rom8(0x0C8548, 9);
    hm.poke_rom8(0x0C8549, 12);
    for (uint32_t t = 0; t < 3; t++) {
        hm.poke_rom32(0x0C854A + 4 * t, 0x1C8000 + 0x100 * t);
        rom_longs(hm, 0x1C8000 + 0x100 * t, 25, [t](uint32_t k) { return 0x00A00000 + 0x100 * t + k; });
    }
    put_ship(0, ship(0).arm_level(14).lives(-1).shield_timer(0));  // out of play: its row still runs
    put_ship(1, ship(1).arm_level(5).shield_timer(3));
    for (uint32_t n = 0; n < 2; n++)
        for (uint32_t i = 0; i < 25; i++) hm.put32(RING[n] + 4 * i, 0x100 * n + i);
    hm.put16(RAM_GAME_FRAME, 53);  // colour 53 mod 25 = 3
    hm.put16(RAM_HUD_ROW1_CURSOR, 0);
    hm.put16(RAM_HUD_ROW1_COUNT, 1);
    const RowResult r = call_obj_row(ROW1_ROW, 0);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(hm.ram16(RAM_HUD_ROW1_CURSOR), 6);
    EXPECT_EQ(hm.ram16(RAM_HUD_ROW1_COUNT), 0);
    for (uint32_t n = 0; n < 2; n++)
        for (uint32_t i = 0; i < 24; i++) EXPECT_EQ(hm.ram32(RING[n] + 4 * i), 0x100 * n + i + 1);
    EXPECT_EQ(hm.ram32(RING[0] + 96), 0x00A00200u + 3);  // table 14 / 5 = 2, colour 3
    EXPECT_EQ(hm.ram32(RING[1] + 96), 0x00FF2020u);
    EXPECT_EQ(pal_uploads(hm), (std::vector<PalUpload>{{25, RING[0], 9 * 64 + 0x4004}, {25, RING[1], 12 * 64 + 0x4004}}));
    // At the last step the cursor goes back to the start.
    hm.put16(RAM_HUD_ROW1_COUNT, 2);
    ASSERT_TRUE(call_obj_row(ROW1_ROW, 0).done());
    EXPECT_EQ(hm.ram16(RAM_HUD_ROW1_CURSOR), 0);
    // Each ship's own shield timer decides its colour.
    put_ship(0, ship(0).arm_level(14).lives(-1).shield_timer(1));
    put_ship(1, ship(1).arm_level(5).shield_timer(0));
    ASSERT_TRUE(call_obj_row(ROW1_ROW, 0).done());
    EXPECT_EQ(hm.ram32(RING[0] + 96), 0x00FF2020u);
    EXPECT_EQ(hm.ram32(RING[1] + 96), 0x00A00100u + 3);
}

TEST_F(PlayerHud, RowTwoStepsItsCursor) {
    rom_words(hm, 0x0C8882, 10, [](uint32_t i) { return std::array<uint16_t, 10>{1, 0, 0, 4, 0, 0, 2, 0, 0, 0x8000}[i]; });
    struct Case {
        uint16_t cursor, count, cursor_after, count_after;
    };
    for (const Case k : {Case{0, 0, 6, 0}, Case{6, 2, 6, 3}, Case{6, 3, 12, 0}, Case{12, 1, 0, 0}}) {
        hm.put16(RAM_HUD_ROW2_CURSOR, k.cursor);
        hm.put16(RAM_HUD_ROW2_COUNT, k.count);
        const RowResult r = call_obj_row(ROW2_ROW, 0);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(hm.ram16(RAM_HUD_ROW2_CURSOR), k.cursor_after);
        EXPECT_EQ(hm.ram16(RAM_HUD_ROW2_COUNT), k.count_after);
        EXPECT_TRUE(writes_only(r, {{RAM_HUD_ROW2_CURSOR, RAM_HUD_ROW2_COUNT + 1}}));
    }
}

TEST_F(PlayerHud, GaugeIdlesAtItsTargetFlashesNineFramesThenFills) {
    put_ship(1, ship(1).gauge_a_shown(5).gauge_a_step(-1).gauge_a_byte(0x77));
    RowResult r;
    EXPECT_EQ(bar(1, PL_GAUGE_A, 5, &r), 0);
    EXPECT_TRUE(r.ram.empty());

    EXPECT_EQ(bar(1, PL_GAUGE_A, 6, &r), 0);
    Ship s = ship_at(1);
    EXPECT_EQ(s.gauge_a_step(), 0);
    EXPECT_EQ(s.gauge_a_flash(), -8);
    EXPECT_EQ(s.gauge_a_byte(), 0);
    // Unit 5 mod 4 = 1 of the gauge's palette: base 0x1200 + 4 x (slot 2 + 1).
    EXPECT_EQ(pal_uploads(hm), (std::vector<PalUpload>{{1, 0x0C8CCE - 36, 0x1200 + 12}}));
    for (int i = 0; i < 8; i++) ASSERT_EQ(bar(1, PL_GAUGE_A, 6), 0);
    EXPECT_EQ(ship_at(1).gauge_a_flash(), 0);
    EXPECT_EQ(pal_uploads(hm).size(), 9u);

    hm.put16(PAL_QUEUE_COUNT, 0);
    EXPECT_EQ(bar(1, PL_GAUGE_A, 6, &r), 0);
    s = ship_at(1);
    EXPECT_EQ(s.gauge_a_shown(), 6);
    EXPECT_EQ(s.gauge_a_step(), -1);
    // Segment 1 of player 2's blocks, two lit colours and two of the unlit palette.
    EXPECT_EQ(hm.ram16(gauge_cell(1, 1)), block_word(0xA, 1, 1));
    EXPECT_EQ(hm.ram16(gauge_cell(1, 1) + 2), block_word(0xA, 1, 1) | 0x0800);
    EXPECT_EQ(pal_uploads(hm), (std::vector<PalUpload>{{2, 0x1F0000, 0x1208}, {2, 0x0C9242, 0x1210}}));
}

TEST_F(PlayerHud, AGaugeOfNoUnitsDeclinesBeforeItWritesWhetherWaitingOrFilling) {
    hm.poke_rom16(GAUGE_A_DESC, 0);
    for (const int16_t step : {int16_t(-1), int16_t(0)}) {
        SCOPED_TRACE(step);
        put_ship(1, ship(1).gauge_a_shown(5).gauge_a_step(step).gauge_a_flash(0));
        RowResult r;
        EXPECT_EQ(bar(1, PL_GAUGE_A, 6, &r), -1);
        EXPECT_TRUE(r.ram.empty());
    }
    // The gauges row divides each level by its gauge's units: either gauge of
    // none declines it before the other is drawn.
    for (const uint32_t empty : {GAUGE_A_DESC, GAUGE_B_DESC}) {
        SCOPED_TRACE(hex(empty));
        hm.poke_rom16(GAUGE_A_DESC, empty == GAUGE_A_DESC ? 0 : 4);
        hm.poke_rom16(GAUGE_B_DESC, empty == GAUGE_B_DESC ? 0 : 5);
        put_ship(0, ship(0).missile_level(6).arm_level(4));
        native_regs_t regs = entry_regs();
        regs.a[0] = PLAYER_RECS[0];
        EXPECT_TRUE(declined_clean(reg_row(GAUGES_ROW, regs)));
    }
}

// The per-frame gauge without the drawing slot: every field and palette as
// with it, the text layer left alone.
TEST_F(PlayerHud, WithoutTheVideoSlotTheGaugeMovesAndQueuesButDrawsNothing) {
    set_slots({.dpram = true, .sprite_ram = false, .video_ram = false, .eeprom = true});
    auto text_writes = [](const RowResult& r) {
        size_t n = 0;
        for (const RamChange& w : r.ram) n += w.addr >= GFX_TEXT_RAM && w.addr < HW_LINE_RAM;
        return n;
    };
    put_ship(0, ship(0).gauge_b_shown(2).gauge_b_step(-1));
    EXPECT_EQ(bar(0, PL_GAUGE_B, 3), 0);
    EXPECT_EQ(ship_at(0).gauge_b_flash(), -8);
    // The fill: unit 3 of gauge B (5 units), three lit colours and two unlit.
    put_ship(0, ship(0).gauge_b_shown(2).gauge_b_step(0).gauge_b_flash(0));
    hm.put16(PAL_QUEUE_COUNT, 0);
    RowResult r;
    EXPECT_EQ(bar(0, PL_GAUGE_B, 3, &r), 0);
    EXPECT_EQ(ship_at(0).gauge_b_shown(), 3);
    EXPECT_EQ(ship_at(0).gauge_b_step(), -1);
    EXPECT_EQ(pal_uploads(hm), (std::vector<PalUpload>{{3, 0x1F0100, 0x101C}, {2, 0x0C9242, 0x1028}}));
    EXPECT_EQ(text_writes(r), 0u);
    // The bar step alone.
    hm.put16(PAL_QUEUE_COUNT, 0);
    int result = -1;
    r = capture([&] { result = hud_draw_bar_step(&ctx, PLAYER_RECS[0], GAUGE_B_DESC, 1, 0); });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(pal_uploads(hm), (std::vector<PalUpload>{{1, 0x1F0100, 0x101C}, {4, 0x0C9242, 0x1020}}));
    EXPECT_EQ(text_writes(r), 0u);
    // Player 2's step goes to its own palette base.
    put_ship(1, ship(1));
    hm.put16(PAL_QUEUE_COUNT, 0);
    r = capture([&] { result = hud_draw_bar_step(&ctx, PLAYER_RECS[1], GAUGE_B_DESC, 1, 0); });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(pal_uploads(hm), (std::vector<PalUpload>{{1, 0x1F0100, 0x121C}, {4, 0x0C9242, 0x1220}}));
    // A step of the segment-end script counts its frame without its block.
    const uint32_t S = block_addr(0xA, 15, 0);
    rom_words(hm, 0x0C8FB2, 6, [S](uint32_t i) {
        return std::array<uint16_t, 6>{2, uint16_t(S >> 16), uint16_t(S), 0, 0, 0}[i];
    });
    put_ship(0, ship(0).gauge_a_shown(3).gauge_a_step(0).gauge_a_flash(0));
    EXPECT_EQ(bar(0, PL_GAUGE_A, 9, &r), 0);
    EXPECT_EQ(ship_at(0).gauge_a_flash(), 1);
    EXPECT_EQ(text_writes(r), 0u);
}

TEST_F(PlayerHud, LastUnitOfASegmentPlaysTheStepScriptFirst) {
    // Step 0: 2 frames of block S; step 1: 1 frame with no block; then the end.
    const uint32_t S = block_addr(0xA, 15, 0);
    rom_words(hm, 0x0C8FB2, 9, [S](uint32_t i) {
        return std::array<uint16_t, 9>{2, uint16_t(S >> 16), uint16_t(S), 1, 0, 0, 0, 0, 0}[i];
    });
    rom_words(hm, 0x0C903C, 2, [](uint32_t i) { return uint16_t(i == 1 ? 6 : 0); });
    put_ship(0, ship(0).gauge_a_shown(3).gauge_a_step(0).gauge_a_flash(0));
    ASSERT_EQ(bar(0, PL_GAUGE_A, 9), 0);
    EXPECT_EQ(hm.ram16(gauge_cell(0, 1)), block_word(0xA, 15, 0));
    EXPECT_EQ(ship_at(0).gauge_a_flash(), 1);
    ASSERT_EQ(bar(0, PL_GAUGE_A, 9), 0);  // its second frame draws nothing
    EXPECT_EQ(ship_at(0).gauge_a_flash(), 2);
    // Step 1 starts: unit 3 queues the whole unlit palette and draws unit block 1 at its offset.
    hm.put16(PAL_QUEUE_COUNT, 0);
    ASSERT_EQ(bar(0, PL_GAUGE_A, 9), 0);
    Ship s = ship_at(0);
    EXPECT_EQ(s.gauge_a_step(), 6);
    EXPECT_EQ(s.gauge_a_flash(), 1);
    EXPECT_EQ(hm.ram16(gauge_cell(0, 1) + 6), block_word(0xC, 9, 0));
    EXPECT_EQ(pal_uploads(hm), (std::vector<PalUpload>{{4, 0x0C9242, 0x1008}}));
    // Past the script's end the unit fills in the same call.
    ASSERT_EQ(bar(0, PL_GAUGE_A, 9), 0);
    s = ship_at(0);
    EXPECT_EQ(s.gauge_a_shown(), 4);
    EXPECT_EQ(s.gauge_a_step(), -1);
    EXPECT_EQ(s.gauge_a_flash(), 0) << "the last step's count starts over";
    EXPECT_EQ(hm.ram16(gauge_cell(0, 1)), block_word(0xA, 1, 0));
}

// The first frame of a script step without a block of its own, at the last
// unit of a segment: unit 2 draws only its unit block; unit 4 first draws the
// next segment's bar (no lit colour yet, all five unlit), then its unit block.
// Each unit block sits at its own offset from the gauge's cell.
TEST_F(PlayerHud, StepScriptAtUnitsTwoAndFourDrawsThatUnitsBlock) {
    rom_words(hm, 0x0C8FB2, 6, [](uint32_t i) { return std::array<uint16_t, 6>{2, 0, 0, 0, 0, 0}[i]; });
    rom_words(hm, 0x0C903C, 3, [](uint32_t i) { return std::array<uint16_t, 3>{2, 4, 8}[i]; });
    hm.poke_rom16(GAUGE_A_DESC, 3);  // a gauge of three units a segment
    struct Case {
        uint32_t gauge;
        uint16_t shown;  // its unit the segment's last
        uint32_t cell;
        uint16_t offset, unit_block;
        std::vector<PalUpload> uploads;
        uint16_t bar_block;  // 0: the bar is not drawn
    };
    const Case cases[] = {
        {PL_GAUGE_A, 5, gauge_cell(1, 1), 2, block_word(0xC, 8, 0), {}, 0},
        {PL_GAUGE_B, 9, gauge_cell(1, 9), 8, block_word(0xD, 10, 0), {{5, 0x0C9242, 0x1200 + 4 * 7}},
         block_word(0xB, 2, 1)},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.shown);
        for (uint32_t a = GFX_TEXT_RAM + 128 * 26; a < GFX_TEXT_RAM + 128 * 27; a++) hm.put8(a, 0);
        hm.put16(PAL_QUEUE_COUNT, 0);
        const uint32_t g = PLAYER_RECS[1] + k.gauge;
        put_ship(1, ship(1));
        hm.put16(g + GAUGE_SHOWN, k.shown);
        hm.put16(g + GAUGE_STEP, 0);
        hm.put16(g + GAUGE_FLASH, 0);
        ASSERT_EQ(bar(1, k.gauge, 40), 0);
        EXPECT_EQ(hm.ram16(g + GAUGE_SHOWN), k.shown);
        EXPECT_EQ(hm.ram16(g + GAUGE_STEP), 0);
        EXPECT_EQ(hm.ram16(g + GAUGE_FLASH), 1);
        EXPECT_EQ(hm.ram16(k.cell + k.offset), k.unit_block);
        EXPECT_EQ(hm.ram16(k.cell), k.bar_block);
        EXPECT_EQ(pal_uploads(hm), k.uploads);
    }
}

// The last unit of a two-unit segment: the start block, then the glyphs of
// that segment and unit uploaded to the slots after the block's byte +5.
TEST_F(PlayerHud, LastUnitOfATwoUnitSegmentDrawsTheStartBlockAndItsGlyphs) {
    hm.poke_rom16(GAUGE_A_DESC, 2);
    rom_words(hm, 0x0C8FB2, 6, [](uint32_t i) { return std::array<uint16_t, 6>{2, 0, 0, 0, 0, 0}[i]; });
    const uint32_t uploads = blocks_table(0xA) + 0x1000, lists = 0x1CB000;
    for (uint32_t i = 0; i < 4; i++) {
        hm.poke_rom32(uploads + 4 * i, lists + 8 * i);  // segment i / 2, unit i % 2
        hm.poke_rom16(lists + 8 * i, 0);                // one glyph
        hm.poke_rom16(lists + 8 * i + 2, uint16_t(5 + i));
    }
    for (uint32_t code = 5; code < 9; code++)
        for (uint32_t k = 0; k < 8; k++) hm.poke_rom32(GFX_FONT + 32 * code + 4 * k, 0x01010000u * code + k);
    put_ship(0, ship(0).gauge_a_shown(3).gauge_a_step(0).gauge_a_flash(0));  // segment 1, unit 1
    ASSERT_EQ(bar(0, PL_GAUGE_A, 9), 0);
    EXPECT_EQ(ship_at(0).gauge_a_flash(), 1);
    EXPECT_EQ(hm.ram16(gauge_cell(0, 1)), block_word(0xC, 0, 0) | 0x30);  // its low byte is the slot byte
    // Code 8 (segment 1, unit 1) into slot 0x31, each long's halves exchanged.
    for (uint32_t k = 0; k < 8; k++) {
        const uint32_t v = 0x01010000u * 8 + k;
        EXPECT_EQ(hm.ram32(GFX_CHAR_RAM + 32 * 0x31 + 4 * k), (v << 16) | (v >> 16)) << k;
    }
}

// Gauge A follows the missile level and gauge B the arm level, each word alone.
TEST_F(PlayerHud, HudMovesEachGaugeTowardItsOwnLevel) {
    struct Case {
        uint16_t missile, arm;
        int16_t allowance;  // the word after the arm level
        bool a_moves, b_moves;
    };
    // The levels compare as signed words: 0x8000 is below the shown 4 and 11.
    for (const Case k : {Case{5, 11, 3, true, false}, Case{4, 12, 3, false, true}, Case{4, 11, 15, false, false},
                         Case{0x8000, 0x8000, 3, false, false}}) {
        SCOPED_TRACE(std::to_string(k.missile) + " " + std::to_string(k.arm));
        hm.put16(PAL_QUEUE_COUNT, 0);
        put_ship(0, ship(0).lives(-1));
        put_ship(1, ship(1).gauge_a_step(-1).gauge_b_step(-1).gauge_a_flash(0).gauge_b_flash(0).gauge_a_shown(4)
                            .missile_level(k.missile).gauge_b_shown(11).arm_level(k.arm).shot_allowance(k.allowance)
                            .hud_phase(0));
        int result = -1;
        capture([&] { result = Player_Hud(&ctx); });
        ASSERT_EQ(result, 0);
        EXPECT_EQ(ship_at(1).gauge_a_flash(), k.a_moves ? -8 : 0);
        EXPECT_EQ(ship_at(1).gauge_b_flash(), k.b_moves ? -8 : 0);
    }
}

TEST_F(PlayerHud, HudCyclesTheBarColoursOfShipsInPlayAndBlinksEveryEighthFrame) {
    for (uint32_t t = 0; t < 4; t++) hm.poke_rom32(0x0C91A6 + 4 * t, 0x1C9000 + 0x40 * t);
    struct Case {
        uint8_t phase, phase_after;
    };
    for (const Case k : {Case{0x10, 0x13}, Case{0x5D, 0x00}, Case{0x60, 0x03}, Case{0x3D, 0x40}, Case{0x5C, 0x5F}}) {
        SCOPED_TRACE(int(k.phase));
        hm.put16(PAL_QUEUE_COUNT, 0);
        put_ship(0, ship(0).lives(-1));
        put_ship(1, ship(1).gauge_a_step(-1).gauge_b_step(-1).gauge_a_shown(4).missile_level(4).gauge_b_shown(11)
                            .arm_level(11).hud_phase(k.phase).lives(0));  // 0 lives left is still in play
        hm.put16(RAM_GAME_FRAME, 0x8000 + 8 * 5);
        int result = 0;
        capture([&] { result = Player_Hud(&ctx); });
        ASSERT_EQ(result, 0);
        EXPECT_EQ(ship_at(1).hud_phase(), k.phase_after);
        const uint32_t src = 0x0C9196 - 4 * 1;  // (frame >> 3) & 3 = 1
        std::vector<PalUpload> got = pal_uploads(hm);
        ASSERT_EQ(got.size(), 4u);
        // Six bar colours from the table of gauge B's segment (11 / 5 = 2); where
        // in that table the window starts is the routine's own.
        EXPECT_GE(got[0].source, 0x1C9000u + 0x40 * 2);
        EXPECT_LT(got[0].source, 0x1C9000u + 0x40 * 2 + 24);
        got[0].source = 0;
        const std::vector<PalUpload> want = {{6, 0, 0x1A00 + 16}, {4, src, 0x418}, {4, src, 0x4D8}, {4, src, 0x518}};
        EXPECT_EQ(got, want);
    }
    hm.put16(PAL_QUEUE_COUNT, 0);
    hm.put16(RAM_GAME_FRAME, 3 * 8 + 1);
    capture([&] { Player_Hud(&ctx); });
    EXPECT_EQ(pal_uploads(hm).size(), 1u);
}

TEST_F(PlayerHud, GaugesRowDrawsBothGaugesForTheCurrentLevels) {
    put_ship(0, ship(0).missile_level(6).arm_level(4));
    native_regs_t regs = entry_regs();
    regs.a[0] = PLAYER_RECS[0];
    const RowResult r = reg_row(GAUGES_ROW, regs);
    ASSERT_TRUE(r.done());
    EXPECT_TRUE(same_regs(r.regs, returned_regs(StackCall(), regs)));
    EXPECT_EQ(hm.ram16(gauge_cell(0, 1)), block_word(0xA, 1, 0));
    EXPECT_EQ(hm.ram16(gauge_cell(0, 9)), block_word(0xB, 0, 0));
    const std::vector<PalUpload> want = {
        {2, 0x1F0000, 0x1008}, {2, 0x0C9242, 0x1010}, {4, 0x1F0100, 0x101C}, {1, 0x0C9242, 0x102C}};
    EXPECT_EQ(pal_uploads(hm), want);
}

TEST_F(PlayerHud, PanelClearKeepsItsSavesBelowTheStack) {
    put_ship(1, ship(1));
    for (uint32_t a = GFX_TEXT_RAM + 0x800; a < GFX_TEXT_RAM + 0x900; a++) hm.put8(a, 0x66);
    native_regs_t regs = entry_regs();
    regs.a[0] = PLAYER_RECS[1];
    const StackCall stack;
    const RowResult r = reg_row(CLEAR_ROW, regs, stack);
    ASSERT_TRUE(r.done());
    EXPECT_TRUE(same_regs(r.regs, returned_regs(stack, regs)));
    for (uint32_t i = 0; i < 20; i++) {
        EXPECT_EQ(hm.ram8(0x61C806 + i), 0);
        EXPECT_EQ(hm.ram8(0x61C886 + i), 0);
    }
    EXPECT_EQ(hm.ram8(0x61C806 + 20), 0x66);
    // D0, A1 and A2 from the lowest address up, as the 68k code saves them.
    EXPECT_EQ(below_entry_a7(hm, stack, 12), nested_long_args({regs.d[0], regs.a[1], regs.a[2]}));
}

TEST_F(PlayerHud, FlashStepQueuesOneColourWithItsArgumentsBelowTheStack) {
    put_ship(1, ship(1));
    const uint32_t gauge = PLAYER_RECS[1] + PL_GAUGE_B;
    hm.put16(gauge + GAUGE_FLASH, uint16_t(-4));
    native_regs_t regs = entry_regs();
    regs.a[1] = PLAYER_RECS[1];
    regs.a[2] = GAUGE_B_DESC;
    regs.a[3] = gauge;
    regs.d[1] = 3;
    const StackCall stack;
    const RowResult r = reg_row(FLASH_ROW, regs, stack);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(int16_t(hm.ram16(gauge + GAUGE_FLASH)), -3);
    native_regs_t want = returned_regs(stack, regs);
    const uint16_t offset = 0x1200 + 4 * 3 + 4 * 7;
    want.d[0] = (regs.d[0] & 0xFFFF0000) | offset;
    want.a[0] = 0x0C8CCE - 16;
    EXPECT_TRUE(same_regs(r.regs, want));
    EXPECT_EQ(pal_uploads(hm), (std::vector<PalUpload>{{1, 0x0C8CCE - 16, offset}}));
    const uint32_t a7 = stack.entry_a7();
    EXPECT_EQ(hm.ram32(a7 - 4), regs.d[2]);
    EXPECT_EQ(hm.ram32(a7 - 8), regs.d[1]);
    EXPECT_EQ(hm.ram32(a7 - 12), 1u);
    EXPECT_EQ(hm.ram32(a7 - 16), want.d[0]);
    EXPECT_EQ(hm.ram32(a7 - 20), want.a[0]);
}

TEST_F(PlayerHud, LivesDigitShowsUpToTen) {
    hm.poke_rom32(0x5616, 0x5626);  // the plain copy order for modes 34 and 36
    for (uint32_t d = 0; d <= 11; d++) {
        const uint32_t b = 0x1CA000 + 8 * d;
        hm.poke_rom16(b, 1);
        hm.poke_rom16(b + 2, 1);
        hm.poke_rom16(b + 4, uint16_t(0x0130 + d));
        hm.poke_rom32(0x0C8B5E + 4 * d, b);
    }
    hm.poke_rom16(0x010B5C, 1);
    hm.poke_rom16(0x010B5E, 2);
    hm.poke_rom16(0x010B60, 0x014C);
    hm.poke_rom16(0x010B62, 0x0156);
    struct Case {
        uint32_t n;
        int16_t lives;
        uint16_t digit;
        uint32_t cell;
    };
    for (const Case k : {Case{0, 3, 0x0133, 0x61C09E}, Case{1, 12, 0x013A, 0x61C0AC}, Case{0, -1, 0x013A, 0x61C09E}}) {
        SCOPED_TRACE(k.lives);
        put_ship(k.n, ship(k.n).lives(k.lives));
        native_regs_t regs = entry_regs();
        regs.a[1] = PLAYER_RECS[k.n];
        const StackCall stack;
        const RowResult r = reg_row(LIVES_ROW, regs, stack);
        ASSERT_TRUE(r.done());
        EXPECT_TRUE(same_regs(r.regs, returned_regs(stack, regs)));
        EXPECT_EQ(hm.ram16(k.cell) & 0x81FF, 0x014C);
        EXPECT_EQ(hm.ram16(k.cell + 2) & 0x81FF, 0x0156);
        EXPECT_EQ(hm.ram16(k.cell + 4) & 0x81FF, k.digit);
        const uint32_t a7 = stack.entry_a7();
        EXPECT_EQ(hm.ram32(a7 - 4), regs.a[1]);
        EXPECT_EQ(hm.ram32(a7 - 8), regs.a[0]);
        EXPECT_EQ(hm.ram32(a7 - 12), regs.d[0]);
        EXPECT_EQ(hm.ram16(a7 - 14), k.n ? 34 : 36);
        EXPECT_EQ(hm.ram32(a7 - 18), k.cell + 4);
        EXPECT_EQ(hm.ram32(a7 - 22), 0x1CA000 + 8 * ((k.digit - 0x130) & 0xFF));
    }
    // A player index of 2 draws nothing and only saves the registers.
    for (uint32_t a = 0x61C09E; a < 0x61C0B4; a++) hm.put8(a, 0x66);
    put_ship(0, ship(0).index(2).lives(3));
    {
        native_regs_t regs = entry_regs();
        regs.a[1] = PLAYER_RECS[0];
        const StackCall stack;
        const RowResult r = reg_row(LIVES_ROW, regs, stack);
        ASSERT_TRUE(r.done());
        EXPECT_TRUE(same_regs(r.regs, returned_regs(stack, regs)));
        EXPECT_TRUE(writes_only(r, {{stack.entry_a7() - 12, stack.entry_a7() - 1}}));
    }
    // A copy order the block routine does not know: it declines, and so does the digit.
    hm.poke_rom32(0x5616, 0x5600);
    put_ship(0, ship(0).lives(3));
    {
        native_regs_t regs = entry_regs();
        regs.a[1] = PLAYER_RECS[0];
        EXPECT_TRUE(declined_clean(reg_row(LIVES_ROW, regs)));
    }
    hm.poke_rom32(0x5616, 0x5626);
    // A digit from the table at A0 by the lives word.
    put_ship(0, ship(0).lives(4));
    native_regs_t regs = entry_regs();
    regs.a[0] = 0x0C8B5E;
    regs.a[1] = PLAYER_RECS[0];
    const RowResult r = reg_row(DIGIT_ROW, regs);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(r.regs.d[0], 0x1CA000u + 32);
}

}  // namespace
