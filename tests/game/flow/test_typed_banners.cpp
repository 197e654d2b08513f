// The words between the zones through their rows: the repeating title
// sound, the title sprites zooming in, the typing rhythm and redraws of the
// three-line banner, the typewriter with the zone label and its
// apostrophe, the sprite-text glyphs, and the declines on broken game data.
#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "game/core/gfx.h"
#include "game/core/obj_init.h"
#include "game/core/sounds.h"
#include "game/core/tasks.h"
#include "game/flow/obj_119038.h"
#include "tests/game/flow/title_fixture.h"
#include "tests/game/objects/effect_fixture.h"
#include "tests/game/objects/group_rows.h"
#include "tests/support/obj_lifecycle.h"

namespace {

using namespace tq_test;
using title_test::rom_string;
using title_test::text_at;

// Runs the routines for the title sound, title, banner, typewriter and sprite text on an object
// record in test memory and checks what they leave behind. The Banners fixture first fills the ROM
// with short known strings, frames and glyphs. A test then writes a record and either names the
// row to run through frame() or lets run_life() follow the record from state to state. The record
// carries the state between frames: its handler says which row is next, and its timer holds back
// the next step. Results are read back as text cells, sprites, sounds and record fields.
constexpr uint32_t SOUND_START = 0x119038;
constexpr uint32_t TITLE_START = 0x11907C;
constexpr uint32_t BANNER_START = 0x11912C;
constexpr uint32_t LABEL_TEXT = 0x119360, LINE_TEXT = 0x11939E;
constexpr uint32_t TYPER_LINE_1 = 0x1193E2;
constexpr uint8_t ZONE_OVER = 0x08;
constexpr uint32_t TITLE_FRAMES = 0x1C7000;  // eight one-tile frames, 8 bytes apart
constexpr uint32_t TYPER_TEXT_1 = 0x1C8000;
constexpr uint32_t LONG_TEXT = 0x1D0000;  // 5000 bytes without a terminator

// A text row is 64 cells of two bytes, so 128 bytes. The even byte of a cell is the attribute and
// the odd byte the character, which is why tests add 1 to reach the character. cell(11, 16) is
// 2048 + 22 = 2070 bytes into the layer.
uint32_t cell(uint32_t column, uint32_t row) { return GFX_TEXT_RAM + 128 * row + 2 * column; }

struct TitleSprite {
    // Pixels added to the running x before this sprite is drawn; signed, so a sprite may step back
    // over the one before it.
    int16_t step;
    uint16_t tile;
};
// The steps differ and one is negative, so a wrong order or an unsigned read moves a sprite. They
// add up to 33, the number used in the checks of the last sprite's x.
constexpr TitleSprite TITLE[8] = {{3, 0x701}, {5, 0x702}, {-2, 0x703}, {7, 0x704},
                                  {1, 0x705}, {4, 0x706}, {9, 0x707}, {6, 0x708}};

using Drawn = SpriteDrawn;

// A glyph cell naming its glyph index in the tile word.
uint32_t glyph_cell(uint32_t index) { return (0x4000 + index) << 16 | (0x0020 + (index & 0xF)); }
// The index is the code less 32, cut to a byte, so codes below 32 wrap to the top of the table:
// code 5 gives 5 - 32 = -27, which is 0xE5, and so tile 0x40E5.
uint16_t glyph_tile(uint8_t code) { return uint16_t(0x4000 + uint8_t(code - 32)); }

// Holds the ROM data shared by the tests. A test that needs broken or different data pokes over it
// after the constructor has run, so later steps of the same test see the changed ROM.
class Banners : public EffectTest {
protected:
    const uint32_t obj = obj_addr(11, 3);
    // The record the typewriter is given in its param; it must be freed together with the
    // typewriter.
    const uint32_t companion = obj_addr(11, 4);

    // Lays out the tables at the strides the routines read: 6 bytes for a title sprite, 25 for a
    // zone name, 2 for a zone label and 4 for a glyph.
    Banners() {
        for (uint32_t i = 0; i < 8; i++) {
            // Each title record is a step word followed by a frame address, which therefore starts
            // at +2.
            hm.poke_rom16(ROM_TITLE_SPRITES + 6 * i, uint16_t(TITLE[i].step));
            hm.poke_rom32(ROM_TITLE_SPRITES + 6 * i + 2, TITLE_FRAMES + 8 * i);
            put_tile_frame(hm, TITLE_FRAMES + 8 * i, TITLE[i].tile);
        }
        // Eight dashes are longer than the banner lines used here, the longest being the seven of
        // "ZONE 27", so an erase that works leaves no old character behind.
        rom_string(hm, BANNER_ERASE, "--------");
        rom_string(hm, BANNER_TEXT_1, "HI");
        rom_string(hm, BANNER_TEXT_3, "GO!");
        // Zones 0 to 27 get a name and a label each. Labels count up from 'A', so zone 21 has 'V'
        // and zone 27, past 'Z', has a backslash. A label takes one character and its terminator,
        // which fills the 2-byte stride exactly.
        for (uint32_t z = 0; z < 28; z++) {
            rom_string(hm, ROM_ZONE_NAMES + 25 * z, "ZONE " + std::to_string(z));
            rom_string(hm, ROM_ZONE_LABELS + 2 * z, std::string(1, char('A' + z)));
        }
        rom_string(hm, TYPER_TEXT_1, "AB");
        rom_string(hm, TYPER_TEXT_3, "END");
        rom_string(hm, TYPER_ERASE, "~~~~");
        rom_string(hm, SPRITE_TEXT_HEAD, "LV");
        rom_string(hm, SPRITE_TEXT_TAIL, "!");
        // The hex escape ends before Z because Z is no hex digit, so the string is three codes:
        // 'A', 5 and 'Z'. The 5 lies below the first glyph.
        rom_string(hm, SPRITE_TEXT_LINE, "A\x05Z");
        // All 256 entries are filled because a wrapped index can reach the upper end of the table.
        for (uint32_t g = 0; g < 256; g++) hm.poke_rom32(ROM_SPRITE_GLYPHS + 4 * g, glyph_cell(g));
        for (uint32_t i = 0; i < 5000; i++) hm.poke_rom8(LONG_TEXT + i, 'X');
    }

    // Runs one row on the object. The sprite pointer goes back to the start of the list first, so
    // that drawn() reports this frame alone and not the sprites of earlier frames. The row is the
    // caller's choice and is not taken from the record's handler.
    RowResult frame(uint32_t row) {
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        return run_obj(row, obj);
    }
    // Follows the object through its states for at most the given number of frames. The result
    // says whether it was freed or met the frame cap, and keeps the state and memory changes of
    // each frame.
    Lifecycle run_life(uint32_t frames) {
        return run_obj_lifecycle(
            hm, [&](uint32_t addr, const native_regs_t& regs) { return call_row(addr, StackCall{}, regs); }, obj,
            frames);
    }
    std::vector<Drawn> drawn() const { return drawn_sprites(hm); }
    GameObj rec() const { return GameObj::at(hm, obj); }
    // Collects the attribute bytes of n neighbouring cells; the step of 2 skips the characters.
    std::vector<uint8_t> attrs(uint32_t at, uint32_t n) const {
        std::vector<uint8_t> out;
        for (uint32_t i = 0; i < n; i++) out.push_back(hm.ram8(at + 2 * i));
        return out;
    }
};

// ---- the sound -------------------------------------------------------------------------

TEST_F(Banners, SoundPlaysSixTimesEightyFramesApartAndEndsEightyFramesLater) {
    // Both sound numbers are registered, the normal one and the one shifted for the alternative
    // set, so a wrong choice would show up as a played sound.
    put_sound_commands(hm, {SOUND_TITLE, SOUND_TITLE + SOUND_ALT_SHIFT});
    put_obj(hm, 11, 3, GameObj().handler(SOUND_START));
    const Lifecycle life = run_life(1000);
    ASSERT_EQ(life.end, LifecycleEnd::freed);
    std::vector<size_t> when;
    for (size_t f = 0; f < life.frames.size(); f++) {
        // Frames without a sound are skipped; the others must play number 54 once and nothing
        // else.
        const std::vector<uint8_t> p = played(life.frames[f].result);
        if (p.empty()) continue;
        EXPECT_EQ(p, std::vector<uint8_t>{54}) << f;
        when.push_back(f);
    }
    EXPECT_EQ(when, (std::vector<size_t>{0, 80, 160, 240, 320, 400}));
    // The sixth play is on frame 400. One more wait of 80 ends the object on frame 480, which
    // makes 481 frames counted from 0.
    EXPECT_EQ(life.frames.size(), 481u);
}

TEST_F(Banners, SoundPlaysTheAlternativeSetWhenItIsOn) {
    put_sound_commands(hm, {SOUND_TITLE, SOUND_TITLE + SOUND_ALT_SHIFT});
    hm.put8(RAM_SND_ALT, 1);
    put_obj(hm, 11, 3, GameObj().handler(SOUND_START));
    EXPECT_EQ(played(frame(SOUND_START)), std::vector<uint8_t>{SOUND_TITLE + SOUND_ALT_SHIFT});
    // The count is of timer expiries still to come, not of plays. From 6, five expiries play again
    // and the sixth brings it to 0 and ends the object without a sound.
    EXPECT_EQ(rec().get<uint16_t>(34), 6);
    EXPECT_EQ(rec().timer(), 80);
    // A timer of 1 expires on the next frame, which saves running the 80 frames of the wait.
    hm.put16(obj + 6, 1);
    EXPECT_EQ(played(frame(BANNER_STATE_SOUND)), std::vector<uint8_t>{SOUND_TITLE + SOUND_ALT_SHIFT});
    EXPECT_EQ(rec().get<uint16_t>(34), 5);
    // The plays left are compared unsigned: 0x8000 is many more, not an end.
    hm.put16(obj + 34, 0x8000);
    hm.put16(obj + 6, 1);
    EXPECT_EQ(played(frame(BANNER_STATE_SOUND)), std::vector<uint8_t>{SOUND_TITLE + SOUND_ALT_SHIFT});
    EXPECT_EQ(rec().get<uint16_t>(34), 0x7FFF);
    EXPECT_EQ(rec().handler(), BANNER_STATE_SOUND);
}

// ---- the title --------------------------------------------------------------------------

TEST_F(Banners, TitleStartClearsTheDrawingFieldsAndSetsTheDepth) {
    GameObj o;
    // The fields start out non-zero, so each zero found later was written by the start row and was
    // not there before.
    o.handler(TITLE_START).flip(3).colour(9).zoom_y(0x44).zoom_x(0x55).hp(0x123456).attack(-5).coll_flags(0x40);
    o.pos_x(0x11112222).pos_y(0x33334444).box_left(-7).box_top(9);
    put_obj(hm, 11, 3, o);
    ASSERT_TRUE(frame(TITLE_START).done());
    const GameObj r = rec();
    EXPECT_EQ(r.handler(), BANNER_STATE_TITLE);
    // The depth of the first sprite starts at 255, the largest that is drawn.
    EXPECT_EQ(r.get<int16_t>(34), 255);
    EXPECT_EQ(r.get<uint16_t>(28), 0);
    EXPECT_EQ(r.get<uint16_t>(30), 0);
    EXPECT_EQ(r.hp(), 0);
    EXPECT_EQ(r.attack(), 0);
    EXPECT_EQ(r.get<uint16_t>(52), 0);
    EXPECT_EQ(r.get<uint16_t>(58), 0);
    EXPECT_EQ(r.get<uint16_t>(62), 0);
    // The box fields are not among those cleared and must keep the values put in above.
    EXPECT_EQ(r.box_left(), -7);
    EXPECT_EQ(r.box_top(), 9);
    EXPECT_TRUE(drawn().empty());
}

TEST_F(Banners, TitleSpritesZoomInOneAfterAnotherAndStayFlat) {
    // The depth at +34 falls by 6 a frame and each sprite lies 64 deeper than the one before it. A
    // sprite is drawn once its depth is below 256, with the depth as the high byte of its zoom,
    // and a negative depth counts as 0. The x starts at 64, and each sprite adds its step before
    // it is drawn and 2 after: 64 + 3 = 67, then 67 + 2 + 5 = 74, then 74 + 2 - 2 = 74.
    put_obj(hm, 11, 3, GameObj().handler(TITLE_START));
    ASSERT_TRUE(frame(TITLE_START).done());
    std::vector<std::vector<Drawn>> frames;
    // Frame k draws at depth 255 - 6k and lowers the depth afterwards, so 76 frames leave 255 -
    // 456 = -201.
    for (int k = 0; k <= 75; k++) {
        ASSERT_TRUE(frame(BANNER_STATE_TITLE).done()) << k;
        frames.push_back(drawn());
        ASSERT_EQ(rec().handler(), BANNER_STATE_TITLE);
    }
    EXPECT_EQ(frames[0], (std::vector<Drawn>{{0x701, 67, 76, 0xFF00}}));
    EXPECT_EQ(frames[1], (std::vector<Drawn>{{0x701, 67, 76, 0xF900}}));
    // Depth 3: the fifth sprite is still at 259.
    EXPECT_EQ(frames[42], (std::vector<Drawn>{{0x701, 67, 76, 0x0300},
                                              {0x702, 74, 76, 0x4300},
                                              {0x703, 74, 76, 0x8300},
                                              {0x704, 83, 76, 0xC300}}));
    // Depth -3: the first sprite lies flat.
    EXPECT_EQ(frames[43], (std::vector<Drawn>{{0x701, 67, 76, 0x0000},
                                              {0x702, 74, 76, 0x3D00},
                                              {0x703, 74, 76, 0x7D00},
                                              {0x704, 83, 76, 0xBD00},
                                              {0x705, 86, 76, 0xFD00}}));
    // The eighth sprite is 7 x 64 = 448 deeper than the first. On frame 74 that is -189 + 448 =
    // 259, not yet drawn; on frame 75 it is 253, or 0xFD.
    EXPECT_EQ(frames[74].size(), 7u);
    ASSERT_EQ(frames[75].size(), 8u);
    EXPECT_EQ(frames[75].back(), (Drawn{0x708, 64 + 33 + 14, 76, 0xFD00}));
    for (int k = 43; k <= 75; k++) EXPECT_EQ(frames[k][0].zoom, 0) << k;
    // The record keeps the position after the last sprite, 2 pixels past the 111 at which it was
    // drawn, and that sprite's frame.
    EXPECT_EQ(rec().pixel_x(), 64 + 33 + 16);
    EXPECT_EQ(rec().pixel_y(), 76);
    EXPECT_EQ(rec().frame(), TITLE_FRAMES + 8 * 7);
    EXPECT_EQ(rec().get<int16_t>(34), 255 - 6 * 76);

    // A sprite at depth 256 exactly is not drawn yet: from 64 only three are.
    hm.put16(obj_addr(11, 3) + 34, 64);
    // From 64 the sprites lie at 64, 128, 192 and 256, so the third, with zoom 0xC000, is the last
    // one shown.
    ASSERT_TRUE(frame(BANNER_STATE_TITLE).done());
    const std::vector<Drawn> from_64 = drawn();
    ASSERT_EQ(from_64.size(), 3u);
    EXPECT_EQ(from_64.back().zoom, 0xC000);
    // Puts back the depth that the frame from 64 replaced. At -201 the eighth sprite is at 247, so
    // all eight show in the checks that follow.
    hm.put16(obj_addr(11, 3) + 34, uint16_t(255 - 6 * 76));

    // Only bit 3 of the game flags ends it.
    hm.put8(RAM_GAME_FLAGS, uint8_t(~ZONE_OVER));
    // All flags but bit 3 are set here, so a test of any other bit would free the object too
    // early.
    ASSERT_TRUE(frame(BANNER_STATE_TITLE).done());
    EXPECT_FALSE(obj_is_free(hm, 11, 3));
    // The end of the zone: the title still draws, then is freed.
    hm.put8(RAM_GAME_FLAGS, ZONE_OVER);
    ASSERT_TRUE(frame(BANNER_STATE_TITLE).done());
    EXPECT_EQ(drawn().size(), 8u);
    EXPECT_TRUE(obj_is_free(hm, 11, 3));
}

TEST_F(Banners, TitleDeclinesOnAnOversizedFrameOnlyOnceThatSpriteIsShown) {
    // The first two words of a frame are its grid size, and a 0 there counts as 65536; a one-tile
    // frame holds 1 and 1.
    hm.poke_rom32(TITLE_FRAMES + 8 * 3, 0);  // sprite 3: a grid of 65536 x 65536 cells
    put_obj(hm, 11, 3, GameObj().handler(BANNER_STATE_TITLE));
    // 255 - 186 = 69, and sprite 3 lies 192 deeper, at 261. The next frame brings it to 255, so
    // the frame data is needed only then.
    hm.put16(obj + 34, 255 - 6 * 31);  // sprite 3 at 261: not drawn
    ASSERT_TRUE(frame(BANNER_STATE_TITLE).done());
    EXPECT_EQ(drawn().size(), 3u);
    EXPECT_TRUE(declined_clean(frame(BANNER_STATE_TITLE)));  // at 255 it would be
}

// ---- the banner -------------------------------------------------------------------------

TEST_F(Banners, BannerTypesItsThreeLinesThreeFramesACharacter) {
    // Zone 6 gives "ZONE 6", six characters, which sets the length of the second line and the
    // times after it.
    hm.put16(RAM_ZONE, 6);
    put_obj(hm, 11, 3, GameObj().handler(BANNER_START));
    const Lifecycle life = run_life(130);
    ASSERT_EQ(life.end, LifecycleEnd::frame_cap);

    // The frame on which each cell of the three lines was first written.
    struct Line {
        // Start column, row and number of characters of one banner line.
        uint32_t column, row, length;
    };
    const Line lines[] = {{11, 16, 2}, {8, 18, 6}, {11, 20, 3}};
    std::vector<size_t> typed;
    for (const Line& l : lines) {
        for (uint32_t i = 0; i < l.length; i++) {
            // The character byte is watched, and the search stops at its first change, so the
            // later redraws of finished lines do not count.
            const uint32_t at = cell(l.column + i, l.row) + 1;
            for (size_t f = 0; f < life.frames.size(); f++)
                if (life.frames[f].result.changed(at)) {
                    typed.push_back(f);
                    break;
                }
        }
    }
    EXPECT_EQ(typed, (std::vector<size_t>{3, 6, 36, 39, 42, 45, 48, 51, 81, 84, 87}));
    // Each line's first character as its typing frame writes it: colour x 2 as the attribute.
    for (auto [f, at, attr] : {std::tuple{size_t(3), cell(11, 16), 14}, std::tuple{size_t(36), cell(8, 18), 16},
                               std::tuple{size_t(81), cell(11, 20), 14}}) {
        const auto& ram = life.frames[f].result.ram;
        const auto w = std::find_if(ram.begin(), ram.end(), [&](const RamChange& ch) { return ch.addr == at; });
        ASSERT_NE(w, ram.end()) << f;
        EXPECT_EQ(w->after, attr) << f;
    }
    // The state is the one a frame starts with, so a change made on frame 9 is seen from frame 10.
    struct At {
        size_t frame;
        uint32_t state;
    };
    for (const At& a : {At{0, BANNER_START}, At{8, BANNER_STATE_TYPE_1}, At{9, BANNER_STATE_TYPE_1}, At{10, BANNER_STATE_PAUSE_1}, At{33, BANNER_STATE_PAUSE_1},
                        At{34, BANNER_STATE_TYPE_2}, At{55, BANNER_STATE_PAUSE_2}, At{79, BANNER_STATE_TYPE_3}, At{91, BANNER_STATE_PAUSE_3}, At{114, BANNER_STATE_PAUSE_3},
                        At{115, BANNER_STATE_HOLD}, At{129, BANNER_STATE_HOLD}})
        EXPECT_EQ(life.frames[a.frame].state, a.state) << a.frame;

    EXPECT_EQ(text_at(hm, cell(11, 16)), "HI");
    EXPECT_EQ(attrs(cell(11, 16), 2), (std::vector<uint8_t>{14, 14}));
    EXPECT_EQ(text_at(hm, cell(8, 18)), "ZONE 6");
    EXPECT_EQ(attrs(cell(8, 18), 6), std::vector<uint8_t>(6, 16));
    EXPECT_EQ(text_at(hm, cell(11, 20)), "GO!");
    EXPECT_EQ(attrs(cell(11, 20), 3), std::vector<uint8_t>(3, 14));
    const GameObj r = rec();
    // The word at +58 counts the finished lines and tells the redraw how many records to use.
    EXPECT_EQ(r.get<uint16_t>(58), 3);
    struct Record {
        uint16_t column, row;
        uint32_t text;
    };
    // The colour sits in the top byte of the text address, whose own 24 bits leave it free. The
    // name of zone 6 is 6 x 25 = 150 bytes into the table.
    const Record want[] = {{11, 16, 0x07000000 | BANNER_TEXT_1},
                           {8, 18, 0x08000000 | (ROM_ZONE_NAMES + 150)},
                           {11, 20, 0x07000000 | BANNER_TEXT_3}};
    // A line record is 8 bytes from +68: column, row, then colour and text address.
    for (uint32_t i = 0; i < 3; i++) {
        EXPECT_EQ(r.get<uint16_t>(68 + 8 * i), want[i].column) << i;
        EXPECT_EQ(r.get<uint16_t>(70 + 8 * i), want[i].row) << i;
        EXPECT_EQ(r.get<uint32_t>(72 + 8 * i), want[i].text) << i;
    }
}

TEST_F(Banners, TypingStepsRedrawFinishedLinesButNotTheLineBeingTyped) {
    hm.put16(RAM_ZONE, 6);
    put_obj(hm, 11, 3, GameObj().handler(BANNER_START));
    // Characters come on frames 36 and 39, so 40 frames, numbered 0 to 39, stop just after the "O"
    // with the timer at 3.
    ASSERT_EQ(run_life(40).last_state, BANNER_STATE_TYPE_2);  // "ZO" typed, the next character due at frame 42
    // A '#' over the first character of each line shows which of them gets drawn again.
    hm.put8(cell(11, 16) + 1, '#');
    hm.put8(cell(8, 18) + 1, '#');
    ASSERT_TRUE(frame(BANNER_STATE_TYPE_2).done());
    ASSERT_TRUE(frame(BANNER_STATE_TYPE_2).done());
    EXPECT_EQ(text_at(hm, cell(11, 16)), "#I") << "no redraw between steps";
    ASSERT_TRUE(frame(BANNER_STATE_TYPE_2).done());
    EXPECT_EQ(text_at(hm, cell(11, 16)), "HI");
    EXPECT_EQ(text_at(hm, cell(8, 18)), "#ON");
}

TEST_F(Banners, HoldRedrawsEveryFrameAndErasesTheLinesAtTheEndOfTheZone) {
    // "ZONE 27" has one character more than "ZONE 6", so the hold starts 3 frames later, on frame
    // 118 and not 115.
    hm.put16(RAM_ZONE, 27);
    put_obj(hm, 11, 3, GameObj().handler(BANNER_START));
    ASSERT_EQ(run_life(118).last_state, BANNER_STATE_HOLD);
    EXPECT_EQ(text_at(hm, cell(8, 18)), "ZONE 27");
    // The middle line starts at column 8, the other two at 11.
    for (uint32_t row : {16u, 18u, 20u}) hm.put8(cell(row == 18 ? 8 : 11, row) + 1, '#');
    ASSERT_TRUE(frame(BANNER_STATE_HOLD).done());
    EXPECT_EQ(text_at(hm, cell(11, 16)), "HI");
    EXPECT_EQ(text_at(hm, cell(8, 18)), "ZONE 27");
    EXPECT_EQ(text_at(hm, cell(11, 20)), "GO!");
    EXPECT_EQ(rec().handler(), BANNER_STATE_HOLD);
    // Only bit 3 of the game flags erases it.
    hm.put8(RAM_GAME_FLAGS, uint8_t(~ZONE_OVER));
    ASSERT_TRUE(frame(BANNER_STATE_HOLD).done());
    EXPECT_EQ(text_at(hm, cell(11, 16)), "HI");
    EXPECT_FALSE(obj_is_free(hm, 11, 3));

    // The erase string is written from the start column of each line, with colour 7 for all three,
    // so the middle line's attribute changes from 16 to 14.
    hm.put8(RAM_GAME_FLAGS, ZONE_OVER);
    ASSERT_TRUE(frame(BANNER_STATE_HOLD).done());
    EXPECT_EQ(text_at(hm, cell(11, 16)), "--------");
    EXPECT_EQ(text_at(hm, cell(8, 18)), "--------");
    EXPECT_EQ(text_at(hm, cell(11, 20)), "--------");
    EXPECT_EQ(attrs(cell(8, 18), 8), std::vector<uint8_t>(8, 14));
    EXPECT_TRUE(obj_is_free(hm, 11, 3));
}

TEST_F(Banners, AnEmptyLineEndsAtItsFirstStepWithoutWritingACell) {
    // The text is now just a terminator. The timer of 3 still has to run out, so the third typing
    // frame is the one that finds it.
    rom_string(hm, BANNER_TEXT_1, "");
    put_obj(hm, 11, 3, GameObj().handler(BANNER_START));
    ASSERT_TRUE(frame(BANNER_START).done());
    ASSERT_TRUE(frame(BANNER_STATE_TYPE_1).done());
    ASSERT_TRUE(frame(BANNER_STATE_TYPE_1).done());
    const RowResult r = frame(BANNER_STATE_TYPE_1);
    ASSERT_TRUE(r.done());
    // The record is 108 bytes, +0 to +107. Staying inside it proves that no text cell was touched.
    EXPECT_TRUE(writes_only(r, {{obj, obj + 107}}));
    EXPECT_EQ(rec().handler(), BANNER_STATE_PAUSE_1);
    EXPECT_EQ(rec().timer(), 24);
    // An empty line counts as finished like any other, so the next line's record goes into the
    // second place.
    EXPECT_EQ(rec().get<uint16_t>(58), 1);
}

TEST_F(Banners, PausesSetUpTheNextLineAndRecordIt) {
    struct Case {
        uint32_t row;
        uint16_t zone;
        uint32_t text;
        uint16_t column, colour;
        uint32_t next;
    };
    const Case cases[] = {{BANNER_STATE_PAUSE_1, 0, ROM_ZONE_NAMES, 8, 8, BANNER_STATE_TYPE_2},
                          {BANNER_STATE_PAUSE_1, 27, ROM_ZONE_NAMES + 675, 8, 8, BANNER_STATE_TYPE_2},
                          {BANNER_STATE_PAUSE_2, 27, BANNER_TEXT_3, 11, 7, BANNER_STATE_TYPE_3}};
    for (const Case& k : cases) {
        SCOPED_TRACE(hex(k.row));
        hm.put16(RAM_ZONE, k.zone);
        put_obj(hm, 11, 3, GameObj().handler(k.row).timer(1).param(0xA5A5A5A5));
        // Column 30 is a wrong value the pause must replace. Row 16 is the base for the next line:
        // both pauses add 2 to it, and so both give 18 here.
        hm.put16(obj + 20, 30);
        hm.put16(obj + 24, 16);
        // With two lines finished the new record is number 2, at 68 + 2 x 8 = 84; the checks below
        // read it there.
        hm.put16(obj + 58, 2);
        const RowResult r = frame(k.row);
        ASSERT_TRUE(r.done());
        EXPECT_TRUE(writes_only(r, {{obj, obj + 107}}));
        const GameObj o = rec();
        EXPECT_EQ(o.handler(), k.next);
        EXPECT_EQ(o.timer(), 3);
        EXPECT_EQ(o.frame(), k.text);
        EXPECT_EQ(o.get<uint16_t>(20), k.column);
        EXPECT_EQ(o.get<uint16_t>(24), 18);
        EXPECT_EQ(o.get<uint16_t>(28), k.colour);
        EXPECT_EQ(o.get<uint16_t>(84), k.column);
        EXPECT_EQ(o.get<uint16_t>(86), 18);
        EXPECT_EQ(o.get<uint32_t>(88), uint32_t(k.colour) << 24 | k.text);
        EXPECT_EQ(o.get<uint16_t>(58), 2) << "the typing state counts the line";
    }
    // Before its expiry a pause only counts down.
    put_obj(hm, 11, 3, GameObj().handler(BANNER_STATE_PAUSE_1).timer(2));
    ASSERT_TRUE(frame(BANNER_STATE_PAUSE_1).done());
    EXPECT_EQ(rec().handler(), BANNER_STATE_PAUSE_1);
    EXPECT_EQ(rec().timer(), 1);
}

// ---- the typewriter with the zone label ------------------------------------------------------

TEST_F(Banners, TypewriterAddsTheApostropheOnlyAfterZones21And27) {
    struct Case {
        uint16_t zone;
        std::string line;
    };
    // The label is 'A' plus the zone: 4 gives 'E', 20 'U', 21 'V' and 27 a backslash. Zone 20
    // shows that the neighbour of 21 gets no apostrophe.
    const Case cases[] = {{4, "ABE"}, {20, "ABU"}, {21, "ABV'"}, {27, "AB\\'"}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.zone);
        // Empties the cells used by the case before; a leftover apostrophe or erase string would
        // otherwise run on from a shorter line.
        for (uint32_t row = 17; row <= 19; row++)
            for (uint32_t col = 0; col < 20; col++) hm.put16(cell(col, row), 0);
        hm.put16(RAM_ZONE, k.zone);
        put_obj(hm, 11, 4, GameObj());
        // Stands in for the spawner, which leaves column, row, colour, text and companion in the
        // record before the first typing frame.
        GameObj o;
        o.handler(TYPER_LINE_1).timer(1).param(companion).frame(TYPER_TEXT_1);
        o.put<uint16_t>(20, 1);
        o.put<uint16_t>(24, 17);
        o.put<uint16_t>(28, 5);
        o.put<uint8_t>(35, 0);  // the spawner's end of the one-character string at +34
        put_obj(hm, 11, 3, o);

        // With the timer at 1 the text types on frames 0 and 3 and ends on 6. The label comes on 9
        // and ends on 12, the pause of 24 ends on 36, and "END" types on 39, 42 and 45 and ends on
        // 48. The last wait is 60, so frame 108 is the first not run here. The times are the same
        // with and without the apostrophe.
        const Lifecycle life = run_life(108);
        ASSERT_EQ(life.end, LifecycleEnd::frame_cap);
        EXPECT_EQ(life.frames[6].state, TYPER_LINE_1);
        EXPECT_EQ(life.frames[7].state, BANNER_STATE_LABEL);
        EXPECT_EQ(life.frames[12].state, BANNER_STATE_LABEL);
        EXPECT_EQ(life.frames[13].state, BANNER_STATE_LINE_3);
        EXPECT_EQ(life.frames[37].state, BANNER_STATE_TYPE_LINE_3);
        EXPECT_EQ(life.frames[49].state, BANNER_STATE_END);
        EXPECT_EQ(text_at(hm, cell(1, 17)), k.line);
        std::vector<uint8_t> colours{10, 10};  // the spawner's colour, then the label's
        // Fills up with 14 for the label and, where there is one, the apostrophe.
        colours.resize(k.line.size(), 14);
        EXPECT_EQ(attrs(cell(1, 17), uint32_t(k.line.size())), colours);
        EXPECT_EQ(text_at(hm, cell(12, 19)), "END");
        EXPECT_FALSE(obj_is_free(hm, 11, 4));

        // Frame 108: both erase strings are written, then the object and its companion are freed.
        const RowResult end = frame(BANNER_STATE_END);
        ASSERT_TRUE(end.done());
        EXPECT_EQ(text_at(hm, cell(6, 17)), "~~~~");
        EXPECT_EQ(text_at(hm, cell(12, 19)), "~~~~");
        EXPECT_EQ(attrs(cell(6, 17), 4), std::vector<uint8_t>(4, 14));
        EXPECT_TRUE(obj_is_free(hm, 11, 3));
        EXPECT_TRUE(obj_is_free(hm, 11, 4));
    }
    // The pause before line 3 sets its own colour, whatever the line before left.
    put_obj(hm, 11, 3, GameObj().handler(BANNER_STATE_LINE_3).timer(1));
    hm.put16(obj + 24, 17);
    hm.put16(obj + 28, 5);
    const RowResult r = frame(BANNER_STATE_LINE_3);
    ASSERT_TRUE(r.done());
    EXPECT_TRUE(writes_only(r, {{obj, obj + 107}}));
    EXPECT_EQ(rec().handler(), BANNER_STATE_TYPE_LINE_3);
    EXPECT_EQ(rec().frame(), TYPER_TEXT_3);
    EXPECT_EQ(rec().get<uint16_t>(20), 12);
    EXPECT_EQ(rec().get<uint16_t>(24), 19);
    EXPECT_EQ(rec().get<uint16_t>(28), 7);
    EXPECT_EQ(rec().timer(), 3);
}

TEST_F(Banners, CellOffsetsPastTheLayerWrapAsSignedWords) {
    struct Case {
        uint16_t column, row;
        uint32_t at;
    };
    // Row 300 lies 0x9608 bytes on, taken as -0x69F8; row 0xFFFF is one row above the layer.
    const Case cases[] = {{4, 300, 0x615608}, {4, 0xFFFF, 0x61BF88}, {63, 63, 0x61DFFE}};
    // The offset 128 x row + 2 x column is kept to 16 bits and added with its sign. Row 0xFFFF
    // with column 4 gives -128 + 8 = -120, hence 0x61BF88. Row 63 with column 63 is 0x1FFE, still
    // positive, and lands on the last cell.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.row);
        GameObj o;
        o.handler(TYPER_LINE_1).timer(1).frame(TYPER_TEXT_1);
        o.put<uint16_t>(20, k.column);
        o.put<uint16_t>(24, k.row);
        o.put<uint16_t>(28, 5);
        o.put<uint8_t>(35, 0);
        put_obj(hm, 11, 3, o);
        const RowResult r = frame(TYPER_LINE_1);
        ASSERT_TRUE(r.done());
        // Colour 5 doubled is attribute 0x0A, and 0x41 is the 'A'.
        EXPECT_EQ(hm.ram16(k.at), 0x0A41);
        EXPECT_TRUE(writes_only(r, {{obj, obj + 107}, {k.at, k.at + 1}}));
    }
}

// ---- sprite text ------------------------------------------------------------------------------

TEST_F(Banners, SpriteTextSpellsHeadLabelAndTailOnOneLine) {
    // Labels are 2 bytes each and the index is signed, so index -2 reads 4 bytes before the table.
    rom_string(hm, ROM_ZONE_LABELS - 4, "Q");
    // A label whose end is followed by more text than the sprite list holds, and an empty one.
    rom_string(hm, ROM_ZONE_LABELS - 0x2000, "Z");
    for (uint32_t i = 2; i < 1500; i++) hm.poke_rom8(ROM_ZONE_LABELS - 0x2000 + i, 'X');
    rom_string(hm, ROM_ZONE_LABELS - 0x1000, "");
    struct Case {
        int16_t label;
        char shown;  // 0: none
    };
    for (const Case& k : {Case{3, 'D'}, Case{-2, 'Q'}, Case{-0x1000, 'Z'}, Case{-0x800, 0}}) {
        SCOPED_TRACE(k.label);
        // The upper half of the param is filled with a pattern that must not take part in the
        // index.
        put_obj(hm, 11, 3, GameObj().handler(LABEL_TEXT).param(0xEEEE0000 | uint16_t(k.label)));
        hm.put16(RAM_SPRITE_TEXT_REC + 28, 0x0309);  // flip and colour left by another user
        hm.put16(RAM_SPRITE_TEXT_REC + 30, 0x4040);
        const RowResult r = frame(LABEL_TEXT);
        ASSERT_TRUE(r.done());
        // Glyphs are 16 pixels apart from x 48. An empty label takes up no room, so the tail moves
        // from 96 to 80.
        std::vector<Drawn> want{{glyph_tile('L'), 48, 88, 0}, {glyph_tile('V'), 64, 88, 0}};
        if (k.shown) want.push_back({glyph_tile(uint8_t(k.shown)), 80, 88, 0});
        const int16_t tail_x = k.shown ? 96 : 80;
        want.push_back({glyph_tile('!'), tail_x, 88, 0});
        EXPECT_EQ(drawn(), want);
        const uint32_t last = uint32_t(want.size() - 1);
        EXPECT_EQ(hm.ram16(SPRITE_FIRST + last * 16 + 8), glyph_cell('!' - 32) & 0xFFFF) << "attribute as the glyph has it";
        EXPECT_EQ(hm.ram32(RAM_SPRITE_TEXT_REC + 16), RAM_SPRITE_TEXT_FRAME);
        // The shared record is left as after the last glyph: x one glyph width further on, and the
        // frame in RAM still holding the tail's cell.
        EXPECT_EQ(hm.ram16(RAM_SPRITE_TEXT_REC + 20), tail_x + 16);
        EXPECT_EQ(hm.ram16(RAM_SPRITE_TEXT_REC + 24), 88);
        EXPECT_EQ(hm.ram32(RAM_SPRITE_TEXT_FRAME), 0x00010001u);
        EXPECT_EQ(hm.ram32(RAM_SPRITE_TEXT_FRAME + 4), glyph_cell('!' - 32));
        EXPECT_EQ(rec().handler(), LABEL_TEXT);
        // A sprite entry is 16 bytes. The object itself is not in the list, so the row must not
        // write to it.
        EXPECT_TRUE(writes_only(r, {{SPRITE_FIRST, SPRITE_FIRST + (last + 1) * 16 - 1},
                                    {RAM_SPRITE_PTR, RAM_SPRITE_PTR + 3},
                                    {RAM_SPRITE_TEXT_FRAME, RAM_SPRITE_TEXT_FRAME + 7},
                                    {RAM_SPRITE_TEXT_REC, RAM_SPRITE_TEXT_REC + 31}}));
    }
}

TEST_F(Banners, SpriteTextLineWrapsCodesBelowTheFirstGlyph) {
    put_obj(hm, 11, 3, GameObj().handler(LINE_TEXT));
    ASSERT_TRUE(frame(LINE_TEXT).done());
    // 'A' is 65 - 32 = 0x21, code 5 wraps to 0xE5 and 'Z' is 90 - 32 = 0x3A.
    EXPECT_EQ(drawn(), (std::vector<Drawn>{{0x4021, 8, 48, 0}, {0x40E5, 24, 48, 0}, {0x403A, 40, 48, 0}}));
    ASSERT_TRUE(frame(LINE_TEXT).done());
    EXPECT_EQ(drawn().size(), 3u) << "every frame";
    EXPECT_EQ(rec().handler(), LINE_TEXT);
    // An empty line draws nothing and stays.
    rom_string(hm, SPRITE_TEXT_LINE, "");
    ASSERT_TRUE(frame(LINE_TEXT).done());
    EXPECT_TRUE(drawn().empty());
}

// ---- declines ------------------------------------------------------------------------------------

TEST_F(Banners, BrokenTextDeclinesBeforeAnyWrite) {
    struct Case {
        const char* what;
        uint32_t row;
        uint16_t done;  // finished lines
        uint32_t line_text;
        uint8_t flags;
    };
    // The record has room for five lines, 68 + 5 x 8 = 108, its full size. A count of 6 would read
    // past it, and with five finished the pause would write a sixth record at +108.
    const Case cases[] = {
        {"typing: a finished line without end", BANNER_STATE_TYPE_2, 1, LONG_TEXT, 0},
        {"hold: a finished line without end", BANNER_STATE_HOLD, 3, LONG_TEXT, 0},
        {"hold: more lines than the object holds", BANNER_STATE_HOLD, 6, BANNER_TEXT_1, 0},
        {"pause: a record past the object", BANNER_STATE_PAUSE_2, 5, BANNER_TEXT_1, 0},
    };
    for (const Case& k : cases) {
        // The timer of 1 makes a typing or pause row act at once, and the line being typed has
        // good text, so only the finished lines can cause the decline.
        put_obj(hm, 11, 3, GameObj().handler(k.row).timer(1).frame(BANNER_TEXT_3));
        hm.put16(obj + 58, k.done);
        for (uint32_t i = 0; i < 3; i++) {
            hm.put16(obj + 68 + 8 * i, 11);
            hm.put16(obj + 70 + 8 * i, uint16_t(16 + 2 * i));
            // The last finished line gets the text under test. With counts of 5 and 6 none of the
            // three matches, and the count alone is at fault.
            hm.put32(obj + 72 + 8 * i, 0x07000000 | (i + 1 == k.done ? k.line_text : BANNER_TEXT_1));
        }
        hm.put8(RAM_GAME_FLAGS, k.flags);
        EXPECT_TRUE(declined_clean(frame(k.row))) << k.what;
    }

    // Sprite text longer than the sprite list.
    put_obj(hm, 11, 3, GameObj().handler(LABEL_TEXT).param(uint16_t(-0x2000)));
    // Index -0x2000 is 0x4000 bytes before the table, clear of the labels used elsewhere.
    for (uint32_t i = 0; i < 1000; i++) hm.poke_rom8(ROM_ZONE_LABELS - 0x4000 + i, 'X');
    EXPECT_TRUE(declined_clean(frame(LABEL_TEXT)));
    for (uint32_t i = 0; i < 1000; i++) hm.poke_rom8(SPRITE_TEXT_LINE + i, 'X');
    put_obj(hm, 11, 3, GameObj().handler(LINE_TEXT));
    EXPECT_TRUE(declined_clean(frame(LINE_TEXT)));

    // The erase strings without end: the typewriter's, then the banner's.
    for (uint32_t i = 0; i < 5000; i++) hm.poke_rom8(TYPER_ERASE + i, 'X');
    put_obj(hm, 11, 3, GameObj().handler(BANNER_STATE_END).timer(1).param(companion));
    EXPECT_TRUE(declined_clean(frame(BANNER_STATE_END)));
    for (uint32_t i = 0; i < 5000; i++) hm.poke_rom8(BANNER_ERASE + i, 'X');
    put_obj(hm, 11, 3, GameObj().handler(BANNER_STATE_HOLD));
    // With no finished lines there is nothing to redraw, so the decline can only come from the
    // erase string.
    hm.put16(obj + 58, 0);
    hm.put8(RAM_GAME_FLAGS, ZONE_OVER);
    EXPECT_TRUE(declined_clean(frame(BANNER_STATE_HOLD)));
}

// ---- rows ------------------------------------------------------------------------------------------

TEST(TypedBannerRows, TheGroupIsInTheProgramTable) {
    EXPECT_TRUE(rts_group_in_program_table(tq_rows_obj_119038, 6, false));
    // Pins the number of rows, so that a row added or dropped has to be noticed here too.
    EXPECT_EQ(tq_rows_obj_119038.row_count, 19u);
}

}  // namespace
