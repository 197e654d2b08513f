// The shared initialisers and class routines, called directly as the object
// routines of the other subsystems call them.
#include "game/core/obj_init.h"

#include <vector>

#include "game/core/obj_common.h"
#include "game/core/obj_pool.h"
#include "game/core/palette.h"
#include "game/core/rng.h"
#include "game/core/sprite.h"
#include "tests/game/core/alt_sound_fixture.h"
#include "tests/support/game_kit.h"
#include "tests/support/game_records.h"
#include "tests/support/rng_kit.h"
#include "tests/support/rom_tables.h"

namespace {

using namespace tq_test;

// The two ROM regions lie 0x1000 bytes apart, so the longest parameter record used here (56 bytes)
// cannot run into the frame records. Many tests rewrite the same addresses, so each test pokes
// what it needs before it calls a routine.
constexpr uint32_t REC = 0x180000;      // ROM parameter records
constexpr uint32_t FRAMES = 0x181000;   // one-tile frame records
// The fixture points the game's sprite pointer here. Counts and coordinates are both measured from
// this address, so a test that draws several times must put the pointer back first.
constexpr uint32_t SPRITE_START = SPRITE_BANK0 + SPRITE_LIST_START;

// The tests share one pattern: place an object in work RAM and its parameters in ROM, call the
// routine with the object's address, then read the fields back. Fields are first filled with
// values that differ from the expected result, so that a routine which forgets a write is caught.
// A test that places its object elsewhere reassigns obj, and rec() then follows it.
class Init : public GameTest {
protected:
    uint32_t obj = obj_addr(5, 3);

    Init() {
        // The spawning test expects slot 0 of a group to be handed out first, which holds only if
        // the pool starts out free.
        pool_all_free(hm);
        hm.put32(RAM_SPRITE_PTR, SPRITE_START);
    }
    // Returns the record as it stands at the moment of the call, so a test has to call it again
    // after each routine that changes the object.
    GameObj rec(uint32_t a) const { return GameObj::at(hm, a); }
    GameObj rec() const { return rec(obj); }
    // Every byte of a ROM range distinct from its neighbours and from other ranges.
    void rom_pattern(uint32_t at, uint32_t n, uint8_t seed) {
        // The step of 7 is odd, so the byte value repeats only after 256 bytes. No range filled
        // here is longer than 56 bytes, so a field loaded from the wrong offset shows up as a
        // wrong value.
        for (uint32_t i = 0; i < n; i++) hm.poke_rom8(at + i, uint8_t(seed + 7 * i));
    }
    // A one-tile frame record of h x w cells (the draw reads only the size and tile).
    void frame(uint32_t at, uint16_t h, uint16_t w) {
        // Height comes first and width second, both counted in cells of 16 pixels.
        hm.poke_rom16(at, h);
        hm.poke_rom16(at + 2, w);
    }
    // ROM words are big-endian, so the byte at the lower address is the high half. The expected
    // values are built from the ROM bytes themselves, not through the reader that the routines
    // use.
    uint32_t rom_word(uint32_t at) const { return uint32_t(hm.rom.at(at)) << 8 | hm.rom.at(at + 1); }
    uint32_t rom_long(uint32_t at) const { return rom_word(at) << 16 | rom_word(at + 2); }
    // Each sprite entry takes 16 bytes, so the distance the pointer has moved gives the number of
    // entries.
    uint32_t sprites_drawn() const { return (hm.ram32(RAM_SPRITE_PTR) - SPRITE_START) / 16; }
    // The signed cast matters for sprites placed left of or above the origin, whose words would
    // otherwise read as large positive numbers.
    int16_t sprite_x(uint32_t i) const { return int16_t(hm.ram16(SPRITE_START + 16 * i + 4)); }
    int16_t sprite_y(uint32_t i) const { return int16_t(hm.ram16(SPRITE_START + 16 * i + 6)); }
};

// Group 5 uses the work entries from 0, while groups 3 and 6 both use those from 32. Slot 3 of
// group 6 therefore gets entry 35, and slot 31 of group 3 gets entry 63.
TEST_F(Init, MoverTakesTheWorkBlockOfItsGroupAndSlot) {
    rom_pattern(REC, 56, 0x11);
    rom_work_blocks(hm);
    struct Case {
        uint32_t group, slot, entry;
    } cases[] = {{5, 3, 3}, {6, 3, 35}, {3, 31, 63}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.group);
        obj = obj_addr(k.group, k.slot);
        // Every field the routine should clear starts out non-zero. The position is set as well,
        // because it has to come through unchanged.
        put_obj(hm, k.group, k.slot, GameObj().x(0x01234567).y(0x089ABCDE).flip(9).colour(9).hit_by(3).timer(0xFFFF).angle(0xFFFF).param(0xDEAD));
        hm.put8(obj + 34, 0x77);
        // Blocks are 0x40 bytes apart: entry 35 is at 0x40A000 + 0x8C0 = 0x40A8C0.
        const uint32_t work = 0x40A000 + 0x40 * k.entry;
        uint32_t got = 0;
        const RowResult r = capture([&] { got = Obj_InitMover(&ctx, obj, REC); });
        EXPECT_EQ(got, work);
        const GameObj o = rec();
        EXPECT_EQ(o.param(), work);
        EXPECT_EQ(o.flip(), 0);
        EXPECT_EQ(o.colour(), 0);
        // The record holds whole numbers, which go into the high word of a 16.16 field with the
        // fraction cleared. With seed 0x11 the bytes at +20 and +21 are 0x9D and 0xA4, so the hit
        // points become 0x9DA40000.
        EXPECT_EQ(uint32_t(o.hp()), rom_word(REC + 20) << 16);
        EXPECT_EQ(uint32_t(o.attack()), rom_word(REC + 22) << 16);
        EXPECT_EQ(uint16_t(o.box_left()), rom_word(REC + 24));
        EXPECT_EQ(uint16_t(o.box_bottom()), rom_word(REC + 30));
        EXPECT_EQ(o.coll_flags(), COLL_NO_DAMAGE_TAKEN);
        EXPECT_EQ(o.hit_by(), 0);
        EXPECT_EQ(o.timer(), 0);
        EXPECT_EQ(o.angle(), 0);
        EXPECT_EQ(o.player_index(), 0);
        EXPECT_EQ(o.pos_x(), 0x01234567);
        EXPECT_EQ(o.pos_y(), 0x089ABCDE);
        // The tail of the record is four groups of six bytes, a word followed by a long. Each
        // becomes two longs in the work block, the word being moved to the high half. The last
        // group starts at +50 and ends at +55, which gives the record its 56 bytes.
        for (uint32_t i = 0; i < 4; i++) {
            EXPECT_EQ(hm.ram32(work + 8 + 8 * i), rom_word(REC + 32 + 6 * i) << 16) << i;
            EXPECT_EQ(hm.ram32(work + 12 + 8 * i), rom_long(REC + 34 + 6 * i)) << i;
        }
        // Range ends are inclusive. The list leaves out the position fields and the first eight
        // bytes of the work block, so a write to either fails the test.
        EXPECT_TRUE(writes_only(r, {{obj + 6, obj + 7}, {obj + 12, obj + 15}, {obj + 28, obj + 53}, {obj + 58, obj + 65},
                                    {obj + 79, obj + 79}, {work + 8, work + 39}}));
    }

    // Without the work block, and the register it leaves.
    obj = obj_addr(5, 4);
    // The parameter must keep this marker, since this entry point assigns no work block.
    put_obj(hm, 5, 4, GameObj().param(0xDEAD));
    native_regs_t regs = entry_regs();
    Obj_0CEDE4_Regs(&ctx, &regs, obj, REC);
    native_regs_t want = entry_regs();
    // Address register 1 is left 28 bytes into the record, and the other registers must hold what
    // they held on entry. Code that goes on reading through this register depends on the exact
    // value.
    want.a[1] = REC + 28;
    EXPECT_TRUE(same_regs(regs, want));
    EXPECT_EQ(rec().param(), 0xDEADu);
    EXPECT_EQ(rec().coll_flags(), COLL_NO_DAMAGE_TAKEN);
}

// The parameter packs four bytes: signed x offset, signed y offset, the high byte of the angle,
// and the aux byte. 0xFE054001 gives -2, 5, 0x4000 and 1.
TEST_F(Init, PackedParameterPlacesThePartByItsParent) {
    const uint32_t parent = obj_addr(3, 0);
    put_obj(hm, 3, 0, GameObj().x(0x00640001).y(0x00320002));
    struct Case {
        uint32_t param;
        uint8_t flip_before, flip_after;
        int16_t dx, dy;
    } cases[] = {{0xFE054001, 0x00, 0x01, -2, 5}, {0x7F800000, 0x00, 0x00, 127, -128}};
    for (const Case& k : cases) {
        put_obj(hm, 5, 3, GameObj().param(k.param).parent(parent).flip(0x5A).colour(9).coll_flags(3).base_colour(4).anim_list(0xFFFFFFFF).anim_timer(0xFFFF));
        Obj_113652(&ctx, obj);
        const GameObj o = rec();
        EXPECT_EQ(o.flip(), k.flip_after);
        EXPECT_EQ(o.colour(), 0);
        EXPECT_EQ(o.coll_flags(), 0);
        EXPECT_EQ(o.base_colour(), 0);
        // Only the high word of this field is required to be zero; the low word is left unchecked.
        EXPECT_EQ(o.anim_list() >> 16, 0u);
        EXPECT_EQ(o.anim_timer(), 0);
        EXPECT_EQ(int16_t(hm.ram16(obj + 80)), k.dx);
        EXPECT_EQ(int16_t(hm.ram16(obj + 82)), k.dy);
        EXPECT_EQ(o.angle(), k.param & 0xFF00);
        EXPECT_EQ(o.player_index(), 0);
        EXPECT_EQ(o.aux(), k.param & 0xFF);
        // The offset is added to the whole part and the parent's fraction is kept: 100 - 2 = 98,
        // with fraction 0x0001.
        EXPECT_EQ(o.x(), int32_t(uint32_t(0x0064 + k.dx) << 16 | 0x0001));
        // The cast to 16 bits comes before the shift because the sum can be negative. In the
        // second case 50 - 128 = -78, which is 0xFFB2 in the high word.
        EXPECT_EQ(o.y(), int32_t(uint32_t(uint16_t(0x0032 + k.dy)) << 16 | 0x0002));
    }
}

TEST_F(Init, BossPartRecordsLoadTheirFields) {
    // 22-byte record: hit points 50 become 5.0.
    rom_pattern(REC, 22, 0x21);
    // This replaces two bytes of the pattern with a chosen number, so the division by ten can be
    // checked exactly.
    hm.poke_rom16(REC + 4, 50);
    // The old colour 0x3C differs from the record's byte 0x28, which tells an index taken after
    // the load from one taken before it.
    put_obj(hm, 5, 3, GameObj().hp(-1).attack(-1).colour(0x3C).hit_by(1));
    hm.put16(obj + 100, 0xFFFF);
    Obj_184888(&ctx, obj, REC);
    GameObj o = rec();
    // 50 in the high word is 0x320000, and a tenth of that is 0x50000, or 5.0. The division comes
    // after the shift, so tenths survive in the fraction.
    EXPECT_EQ(o.hp(), 0x320000 / 10);
    EXPECT_EQ(uint32_t(o.attack()), rom_word(REC + 6) << 16);
    EXPECT_EQ(hm.ram16(obj + 28), rom_word(REC));
    EXPECT_EQ(hm.ram16(obj + 30), rom_word(REC + 2));
    for (uint32_t i = 0; i < 8; i++) EXPECT_EQ(hm.ram8(obj + 44 + i), hm.rom.at(REC + 8 + i)) << i;
    EXPECT_EQ(hm.ram16(obj + 98), rom_word(REC + 16));
    for (uint32_t i = 0; i < 4; i++) EXPECT_EQ(hm.ram8(obj + 102 + i), hm.rom.at(REC + 18 + i)) << i;
    EXPECT_EQ(o.coll_flags(), COLL_HOMING_NEVER);
    EXPECT_EQ(o.hit_by(), 0);
    EXPECT_EQ(hm.ram16(obj + 100), 0);
    EXPECT_EQ(o.player_index(), hm.rom.at(REC + 1));  // the part's own colour: the one the record just set

    // 28-byte record: its box as left, top, right, bottom.
    rom_pattern(REC, 28, 0x41);
    put_obj(hm, 5, 3, GameObj().coll_flags(5).hit_by(5));
    Obj_1848D6(&ctx, obj, REC);
    o = rec();
    // Signed, because the pattern gives box words with the top bit set: the one at +16 is 0xB1B8,
    // a negative left edge.
    const auto w = [&](uint32_t i) { return int16_t(rom_word(REC + i)); };
    EXPECT_EQ(o.frame(), rom_long(REC));
    EXPECT_EQ(hm.ram16(obj + 28), rom_word(REC + 4));
    EXPECT_EQ(hm.ram16(obj + 30), rom_word(REC + 6));
    // In this record attack and hit points are full longs, taken over without the shift or the
    // division by ten that the 22-byte record needs.
    EXPECT_EQ(uint32_t(o.attack()), rom_long(REC + 12));
    EXPECT_EQ(o.box_left(), w(16));
    EXPECT_EQ(o.box_top(), w(18));
    EXPECT_EQ(o.box_right(), w(20));
    EXPECT_EQ(o.box_bottom(), w(22));
    EXPECT_EQ(o.rel_x(), w(24));
    EXPECT_EQ(o.rel_y(), w(26));
    EXPECT_EQ(uint32_t(o.hp()), rom_long(REC + 8));
    EXPECT_EQ(o.coll_flags(), 0);
    EXPECT_EQ(o.hit_by(), 0);
}

// The high four bits of the rank byte pick a bonus, which is added once for every whole hundred of
// hit points. For 250 points and rank 0xF3 the entry is 15 and the bonus 25, so the result is 250
// + 2 * 25 = 300. Below 100 points nothing is added, whatever the rank.
TEST_F(Init, RankScalingAddsInSixteenBits) {
    for (uint32_t i = 0; i < 16; i++) hm.poke_rom8(ROM_RANK_HP_BONUS + i, uint8_t(10 + i));
    struct Case {
        uint16_t hp;
        uint8_t rank;
        uint16_t want;
    } cases[] = {{250, 0x00, 250 + 2 * 10}, {250, 0xF3, 250 + 2 * 25}, {99, 0xFF, 99}, {60000, 0x50, uint16_t(60000 + 600 * 15)}};
    // The last case shows the wrap: 60000 + 600 * 15 = 69000, which leaves 3464 in sixteen bits.
    // The carry is lost, and the fraction word 0x1234 must stay as it was.
    for (const Case& k : cases) {
        put_obj(hm, 5, 3, GameObj().hp(int32_t(uint32_t(k.hp) << 16 | 0x1234)));
        hm.put8(RAM_RANK_BYTE, k.rank);
        Obj_18495E(&ctx, obj);
        EXPECT_EQ(uint32_t(rec().hp()), uint32_t(k.want) << 16 | 0x1234) << k.hp;
    }
}

TEST_F(Init, PositionBoxRecordSignExtendsItsBox) {
    // Two position words come first, then four signed bytes for the box: 0xF8 and 0xFC become -8
    // and -4 when widened to words.
    hm.poke_rom_bytes(REC, {0x12, 0x34, 0xFF, 0xF0, 0xF8, 0xFC, 0x08, 0x04});
    put_obj(hm, 5, 3, GameObj().move_rem_y(-1));
    // The return value is the address just past the eight bytes, so a caller can go on reading
    // there.
    EXPECT_EQ(Obj_InitPosBox(&ctx, obj, REC), REC + 8);
    EXPECT_EQ(hm.ram16(obj + 80), 0x1234);
    EXPECT_EQ(hm.ram16(obj + 82), 0xFFF0);
    EXPECT_EQ(hm.ram32(obj + 84), 0u);
    EXPECT_EQ(rec().box_left(), -8);
    EXPECT_EQ(rec().box_top(), -4);
    EXPECT_EQ(rec().box_right(), 8);
    EXPECT_EQ(rec().box_bottom(), 4);
}

TEST_F(Init, ScriptedBossResetWritesItsBlockAndTheObject) {
    // The fill value marks what the routine leaves alone. The expected image below starts from the
    // same value, so the gaps between the fields are checked too.
    for (uint32_t a = SB_BLOCK; a < 0x40CBC4; a++) hm.put8(a, 0xA5);
    hm.put32(RAM_RNG_SEED, 0x13579BDF);
    put_obj(hm, 5, 3, GameObj().coll_flags(1).hit_by(1).aux(1).rel_x(1).rel_y(1));
    const RowResult r = capture([&] { Boss_ResetGlobals(&ctx, obj); });
    std::vector<uint8_t> want(0x52, 0xA5);
    // Builds the expected image in the machine's byte order, most significant byte first. For
    // example, 0x10000 over four bytes is stored as 00 01 00 00.
    const auto put = [&](uint32_t at, uint32_t v, uint32_t n) {
        for (uint32_t i = 0; i < n; i++) want[at + i] = uint8_t(v >> (8 * (n - 1 - i)));
    };
    for (uint32_t w : {0x02, 0x22, 0x24, 0x26, 0x36, 0x38, 0x3A, 0x20, 0x34}) put(w, 0, 2);
    for (uint32_t l : {0x0C, 0x10, 0x14}) put(l, 0x10000, 4);
    put(0x1C, 0, 4);
    put(0x28, 2, 1);
    put(0x29, 0, 1);
    for (uint32_t w : {0x2A, 0x2C, 0x2E}) put(w, 100, 2);
    // The block keeps the random seed as it stood before the call, not a value drawn from it.
    put(0x3C, 0x13579BDF, 4);
    // Seven words from 0x44 end at 0x51, the last byte of the 0x52-byte image.
    for (uint32_t i = 0; i < 7; i++) put(0x44 + 2 * i, 0, 2);
    for (uint32_t i = 0; i < want.size(); i++) EXPECT_EQ(hm.ram8(SB_BLOCK + i), want[i]) << hex(SB_BLOCK + i);
    EXPECT_TRUE(writes_only(r, {{SB_BLOCK, 0x40CB51}, {obj + 22, obj + 23}, {obj + 26, obj + 27}, {obj + 35, obj + 35},
                                {obj + 52, obj + 53}}));
    EXPECT_EQ(rec().coll_flags(), COLL_BOMB_WHEN_TRIGGERED);
    // Joined with OR, the fields give 0 only if every one of them is 0.
    EXPECT_EQ(rec().hit_by() | rec().aux() | rec().rel_x() | rec().rel_y(), 0);
}

TEST_F(Init, SmallResetsClearTheirFields) {
    // Fills the whole record, including bytes with no named field, so that no expected zero can be
    // there by chance.
    const auto dirty = [] {
        GameObj o;
        for (auto& b : o.b) b = 0xEE;
        return o;
    };
    put_obj(hm, 5, 3, dirty());
    RowResult r = capture([&] { Obj_ResetFields(&ctx, obj); });
    // Checking the write set matters as much as checking the zeros here: these resets clear
    // overlapping but different fields, and a caller may rely on the ones left alone.
    EXPECT_TRUE(writes_only(r, {{obj + 28, obj + 31}, {obj + 36, obj + 43}, {obj + 52, obj + 53}, {obj + 58, obj + 63}}));
    EXPECT_EQ(rec().hp() | rec().attack(), 0);
    EXPECT_EQ(hm.ram16(obj + 58) | hm.ram16(obj + 62), 0);

    put_obj(hm, 5, 3, dirty());
    r = capture([&] { Obj_11B2F6(&ctx, obj); });
    EXPECT_TRUE(writes_only(r, {{obj + 28, obj + 31}, {obj + 36, obj + 43}, {obj + 52, obj + 53}, {obj + 58, obj + 59},
                                {obj + 62, obj + 63}, {obj + 79, obj + 79}}));
    EXPECT_EQ(hm.ram16(obj + 28) | hm.ram16(obj + 30) | hm.ram16(obj + 52) | hm.ram16(obj + 58) | hm.ram16(obj + 62), 0);
    // This reset differs from the one above in leaving attack at 1.0, not 0, and in clearing the
    // base colour.
    EXPECT_EQ(rec().attack(), 0x10000);
    EXPECT_EQ(rec().base_colour(), 0);
    EXPECT_EQ(rec().hp(), 0);

    put_obj(hm, 5, 3, dirty());
    r = capture([&] { Obj_17A7FA(&ctx, obj); });
    EXPECT_TRUE(writes_only(r, {{obj + 20, obj + 35}, {obj + 52, obj + 53}, {obj + 66, obj + 67}, {obj + 76, obj + 97}}));
    // The target is set to all ones and not to zero, the same value the mine spawner below returns
    // when it finds no slot.
    EXPECT_EQ(rec().target(), 0xFFFFFFFFu);
    EXPECT_EQ(hm.ram16(obj + 20) | hm.ram16(obj + 22) | hm.ram16(obj + 24) | hm.ram16(obj + 26), 0);
    EXPECT_EQ(hm.ram32(obj + 80) | hm.ram32(obj + 84) | hm.ram32(obj + 88) | hm.ram32(obj + 92) | hm.ram16(obj + 96), 0u);

    // Each table entry names its own index, so item 5 must give 0x65 in both the current and the
    // base colour.
    for (uint32_t i = 0; i < 8; i++) hm.poke_rom8(ROM_CARRIED_ITEM_COLOURS + i, uint8_t(0x60 + i));
    put_obj(hm, 5, 3, dirty().item(5));
    Obj_InitPalette(&ctx, obj);
    EXPECT_EQ(rec().colour(), 0x65);
    EXPECT_EQ(rec().base_colour(), 0x65);
}

TEST_F(Init, BossPartIsPlacedAtTheAnchorAndDrawnOnlyOnScreen) {
    frame(FRAMES, 2, 3);
    hm.poke_rom32(FRAMES, 0x00010001);  // one tile, read as 1 x 1 cells
    // The anchor is 16.16 fixed point: 0x64 and 0x50 in the high words are x 100 and y 80.
    hm.put32(RAM_HAND_BOSS.anchor_x, 0x00640000);
    hm.put32(RAM_HAND_BOSS.anchor_y, 0x00500000);
    // The first pair is the offset from the anchor, the second a further offset that counts for
    // the drawing and the screen test only. A part is drawn while x is in -15..319 and y in
    // -15..231. In the last case 80 - 100 = -20 would be off the screen, but the further 5 brings
    // it to -15.
    struct Case {
        int16_t ox, oy, ex, ey;
        bool drawn;
    } cases[] = {{10, 20, 3, 4, true}, {10, 148, 3, 4, false},  // y 232
                 {10, 147, 3, 4, true},                           // y 231
                 {-116, 20, 0, 0, false},                         // x -16: 16 pixels wide ends at 0
                 {-115, 20, 0, 0, true},  {220, 20, 0, 0, false},  // x 320
                 {219, 20, 0, 0, true},                           // x 319
                 {10, -96, 0, 0, false},                          // y -16: 16 pixels high ends at 0
                 {10, -95, 0, 0, true},
                 {10, -100, 0, 5, true}};                         // y -15 with the further offset
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.ox << "," << k.oy);
        hm.put32(RAM_SPRITE_PTR, SPRITE_START);
        put_obj(hm, 5, 3, GameObj().frame(FRAMES));
        hm.put16(obj + 80, uint16_t(k.ox)), hm.put16(obj + 82, uint16_t(k.oy));
        hm.put16(obj + 84, uint16_t(k.ex)), hm.put16(obj + 86, uint16_t(k.ey));
        EXPECT_EQ(Obj_11B09A(&ctx, obj), 0);
        EXPECT_EQ(sprites_drawn(), k.drawn ? 1u : 0u);
        // The sprite word holds twelve bits of x, so -15 is stored as 0xFF1 and the expected value
        // has to be masked in the same way.
        if (k.drawn) { EXPECT_EQ(sprite_x(0), (100 + k.ox + k.ex) & 0xFFF); }
        // The stored position takes the first offset only. Were the further one kept as well, it
        // would build up in whatever reads the position next.
        EXPECT_EQ(rec().pixel_x(), 100 + k.ox);
        EXPECT_EQ(rec().pixel_y(), 80 + k.oy);
    }
}

TEST_F(Init, SceneEndBlanksTheLineRamBandOnlyWithVideoRam) {
    put_obj(hm, 5, 3, GameObj());
    hm.put8(RAM_HAND_BOSS.damaged, 1);
    // The signed offset moves the band that gets blanked, here 0x100 bytes below the base address.
    // It has no effect on the first call, which runs without video RAM.
    hm.put16(RAM_LINE_OFFSET, uint16_t(-0x100));
    int result = -1;
    RowResult r = capture([&] { result = Obj_11AE2C(&ctx, obj); });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(hm.ram8(RAM_HAND_BOSS.damaged), 0);
    EXPECT_EQ(hm.ram8(RAM_SYS_FLAGS) & 0x08, 0x08);
    EXPECT_TRUE(obj_is_free(hm, 5, 3));
    // The free bits take four bytes for each group, so group 5 starts at byte 20 and slot 3 falls
    // within that byte.
    EXPECT_TRUE(writes_only(r, {{RAM_HAND_BOSS.damaged, RAM_HAND_BOSS.damaged}, {RAM_SYS_FLAGS, RAM_SYS_FLAGS},
                                {tq_test::OBJ_FREE_BITS + 20, tq_test::OBJ_FREE_BITS + 20}}));

    // The first call freed the object and cleared the damaged byte, so both are set up again
    // before the second run.
    put_obj(hm, 5, 3, GameObj());
    hm.put8(RAM_HAND_BOSS.damaged, 1);
    CtxSlots slots;
    slots.video_ram = true;
    set_slots(slots);
    r = capture([&] { result = Obj_11AE2C(&ctx, obj); });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(hm.ram8(RAM_HAND_BOSS.damaged), 0);
    EXPECT_EQ(hm.ram8(RAM_SYS_FLAGS) & 0x08, 0x08);
    EXPECT_TRUE(obj_is_free(hm, 5, 3));
    const uint32_t line = HW_LINE_SPRITE_PRIO - 0x100;
    EXPECT_EQ(hm.ram16(line), 0xDDDD);
    // The band is 232 words, one for each visible line. The last starts at byte 462, which makes
    // 463 the last byte that may be written.
    EXPECT_EQ(hm.ram16(line + 2 * 231), 0xDDDD);
    EXPECT_TRUE(writes_only(r, {{line, line + 463}, {RAM_HAND_BOSS.damaged, RAM_HAND_BOSS.damaged}, {RAM_SYS_FLAGS, RAM_SYS_FLAGS},
                                {tq_test::OBJ_FREE_BITS + 20, tq_test::OBJ_FREE_BITS + 20}}));
}

// The point is drawn towards (144, 130) by dividing its distance from there by the depth plus 1.0.
// With x 0xB0, or 176, the distance is 32: depth 1.0 gives 144 + 32 / 2 = 160, and depth 3.0 gives
// 144 + 32 / 4 = 152. The added 1.0 also keeps a depth masked to 0 from dividing by zero.
TEST_F(Init, ProjectionDividesByTheMaskedDepth) {
    struct Case {
        uint32_t depth;
        int32_t x, y;
        int16_t want_x, want_y;
    } cases[] = {
        {0x000000FF, 0x00A00000, 0x00900000, 0x00A0, 0x0090},  // masked to 0: unchanged
        {0x00010000, 0x00B00000, 0x00620000, 144 + 0x200000 / 0x20000, 130 + (-0x200000) / 0x20000},
        {0xFF0300FF, 0x00900001, 0x00820000, 144, 130},
        {0xFF0300FF, 0x00B00000, 0x00820000, 144 + 8, 130},  // the depth's top byte is masked away
        {0x00010000, 0x00900000, 0x00620001, 144, 130 - 15},  // a negative quotient truncates toward 0
    };
    for (const Case& k : cases) {
        put_obj(hm, 5, 3, GameObj().x(k.x).y(k.y).heading(int32_t(k.depth)));
        Obj_BossMapScreenPos(&ctx, obj);
        EXPECT_EQ(rec().pixel_x(), k.want_x) << hex(k.depth);
        EXPECT_EQ(rec().pixel_y(), k.want_y) << hex(k.depth);
    }
}

TEST_F(Init, FramePackingAndSoundHookAndMemoryRoutines) {
    frame(FRAMES, 0x1F, 0x03);
    put_obj(hm, 5, 3, GameObj().frame(FRAMES));
    // Only the low word of the argument is kept. Height goes in from bit 19 and width from bit 27,
    // so 0x1F and 3 with 0x1234 give 0x18F81234.
    EXPECT_EQ(Obj_13E4D0(&ctx, obj, 0xABCD1234), ((0x1Fu << 19) & 0xFFFFFF) | 0x1234 | (3u << 27));

    struct Hook {
        uint8_t alt;
        int16_t in, out;
    } hooks[] = {{1, 64, 147}, {1, 1, 84}, {1, 65, 65}, {1, 0, 0}, {0, 64, 64}};
    // With the alternative set on, commands 1 to 64 move up by 83, so 64 becomes 147. The cases on
    // either side, 0 and 65, pass through, as does 64 when the set is off.
    for (const Hook& k : hooks) {
        hm.put8(RAM_SND_ALT, k.alt);
        EXPECT_EQ(Sound_PreCmdHook(&ctx, k.in), k.out) << k.in;
    }

    for (uint32_t i = 0; i < 4; i++) hm.put32(0x40A000 + 4 * i, 0x11110000 + i);
    // The count is one less than the number of longs copied: 0 copies one long and 3 copies four.
    // A caller cannot ask for an empty copy.
    Mem_CopyLongs(&ctx, 0x40A000, 0x40A100, 0);
    EXPECT_EQ(hm.ram32(0x40A100), 0x11110000u);
    EXPECT_EQ(hm.ram32(0x40A104), 0u);
    Mem_CopyLongs(&ctx, 0x40A000, 0x40A100, 3);
    EXPECT_EQ(hm.ram32(0x40A10C), 0x11110003u);

    Mem_WritePair64(&ctx, 0x40A200, 0x40A300, 0xAAAA0001, 0xBBBB0002);
    EXPECT_EQ(hm.ram32(0x40A200), 0xAAAA0001u);
    EXPECT_EQ(hm.ram32(0x40A304), 0xBBBB0002u);

    // Two rows of three longs, 128 bytes apart; no columns clears nothing.
    for (uint32_t a = 0x40A400; a < 0x40A600; a += 4) hm.put32(a, 0xFFFFFFFF);
    // Two size records in one, each a row count and a column count: 2 by 3 at REC, and 5 by 0 two
    // bytes further on.
    hm.poke_rom_bytes(REC, {2, 3, 5, 0});
    RowResult r = capture([&] { Video_ClearRect(&ctx, REC + 2, 0x40A400); });
    EXPECT_TRUE(r.ram.empty());
    r = capture([&] { Video_ClearRect(&ctx, REC, 0x40A400); });
    // Two rows of three longs are 2 * 3 * 4 = 24 bytes.
    EXPECT_EQ(r.ram.size(), 24u);
    EXPECT_TRUE(writes_only(r, {{0x40A400, 0x40A40B}, {0x40A480, 0x40A48B}}));
}

TEST_F(Init, RingFrameByRotationAndTilt) {
    // Each entry holds its own index, so the frame an object ends up with shows which entry was
    // read.
    rom_longs(hm, ROM_RING_FRAMES, 128, [](uint32_t i) { return 0xF0000000 + i; });
    struct Case {
        uint16_t angle, rotation, ring_rotation, row;
        uint32_t n, t;
    } cases[] = {
        {uint16_t(-7168), 0, 0, 0, 0, 0},   // d = -5120: below -5119
        {uint16_t(-7167), 0, 0, 0, 0, 0},   // d = -5119: truncates to 0
        {3072, 0, 0, 1, 0, 1},              // d = 5120
        {18431, 0, 0, 2, 0, 3},             // d = 20479: 3 by division
        {18432, 0, 0, 3, 0, 3},             // d = 20480
        {0, 0x1000, 0, 0, 1, 0},            // n = (0x1000 + 0x1000) / 8192
        {0, 0x7000, 0x7000, 0, 7, 0},       // 0xF000 / 8192
        {0, 0xF000, 0, 0, 0, 0},            // wraps to 0
    };
    for (const Case& k : cases) {
        put_obj(hm, 5, 3, GameObj().angle(k.angle));
        hm.put16(RAM_RING_ROTATION, k.ring_rotation);
        Obj_117186(&ctx, obj, k.rotation, k.row);
        // Rotation picks a block of 16 entries, the row a group of four in it, and the tilt one of
        // those four. Row 3 with tilt step 3 reads entry 15.
        EXPECT_EQ(rec().frame(), 0xF0000000 + 16 * k.n + 4 * k.row + k.t) << k.angle << " " << k.rotation;
    }
}

TEST_F(Init, SplitMineStartsAtTheRightEdgeAtARandomHeight) {
    // The draw's bit 7 is set too: seven bits of it make the height.
    hm.put32(RAM_RNG_SEED, seed_main_for([](uint32_t s) { return (s >> 16) & 0xFF; }, 0xC7));
    put_obj(hm, 3, 0, GameObj());
    obj = obj_addr(3, 0);
    EXPECT_EQ(Obj_11B39A(&ctx, obj), obj_addr(5, 0));
    EXPECT_EQ(rec().pixel_x(), 320);
    // The low seven bits of 0xC7 are 0x47, or 71, and 71 + 45 = 116. The height can therefore only
    // fall in 45..172.
    EXPECT_EQ(rec().pixel_y(), 0x47 + 45);
    const GameObj mine = GameObj::at(hm, obj_addr(5, 0));
    EXPECT_EQ(mine.handler(), OBJ_STATE_SPLIT_MINE);
    EXPECT_EQ(mine.parent(), obj);
    EXPECT_EQ(mine.param(), 0x58000u);
    // A full group 5 sends it on to group 6, and no further.
    fill_group(hm, 5);
    EXPECT_EQ(Obj_11B39A(&ctx, obj), obj_addr(6, 0));
    EXPECT_EQ(GameObj::at(hm, obj_addr(6, 0)).handler(), OBJ_STATE_SPLIT_MINE);
    fill_group(hm, 6);
    EXPECT_EQ(Obj_11B39A(&ctx, obj), 0xFFFFFFFFu);
}

TEST_F(Init, BossPalettesQueueEightUploadsUntilTheQueueIsFull) {
    struct Case {
        uint16_t zone, queued;
        uint32_t source;
        uint16_t added;
    } cases[] = {{1, 0, 0x17B6EC, 8}, {2, 0, 0x17B4AC, 8}, {0, 29, 0x17B4AC, 3}};
    for (const Case& k : cases) {
        hm.put16(RAM_ZONE, k.zone);
        hm.put16(PAL_QUEUE_COUNT, k.queued);
        hm.put16(PAL_QUEUE_PENDING, 0);
        Boss_UploadPalettes(&ctx);
        EXPECT_EQ(hm.ram16(PAL_QUEUE_COUNT), k.queued + k.added);
        EXPECT_EQ(hm.ram16(PAL_QUEUE_PENDING), 2);
        for (uint32_t i = 0; i < k.added; i++) {
            // A queue entry is eight bytes: a count word, a long source address and a destination
            // word. Sources are 64 bytes apart and destinations 128.
            const uint32_t e = PAL_QUEUE + 8 * (k.queued + i);
            EXPECT_EQ(hm.ram16(e), 32);
            EXPECT_EQ(hm.ram32(e + 2), k.source + 64 * i);
            EXPECT_EQ(hm.ram16(e + 6), 0x6800 + 128 * i);
        }
    }
}

TEST_F(Init, CentreOffsetDrawScalesTheOffsetByTheZoom) {
    hm.poke_rom32(FRAMES, 0x00010001);
    frame(FRAMES + 16, 2, 3);  // the size the offset is measured against
    struct Case {
        uint8_t mirror;
        int16_t want_x, want_y;
        uint8_t flip;
    } cases[] = {{0, 100 - 9, 50 - 15, 0x00}, {1, 100 - 14, 50 - 15, 0x01}};
    for (const Case& k : cases) {
        hm.put32(RAM_SPRITE_PTR, SPRITE_START);
        put_obj(hm, 5, 3, GameObj().frame(FRAMES).pixel_x(100).pixel_y(50).zoom_x(0x80).zoom_y(0x40).flip(0));
        hm.put8(obj + 100, k.mirror);
        ASSERT_EQ(Obj_0D8318(&ctx, obj, FRAMES + 16, 5, -4), 0);
        EXPECT_EQ(sprite_x(0), k.want_x);
        EXPECT_EQ(sprite_y(0), k.want_y);
        // The shift is for the drawing alone, so the object's own position must read the same
        // afterwards.
        EXPECT_EQ(rec().pixel_x(), 100);
        EXPECT_EQ(rec().pixel_y(), 50);
        EXPECT_EQ(rec().flip(), k.flip);
    }
}

// A chain of three objects, and a ring whose parts lie behind (key <= 0) or
// in front; each part is told apart by its pixel x.
TEST_F(Init, ChainsAndRingsDrawInDepthOrder) {
    hm.poke_rom32(FRAMES, 0x00010001);
    const uint32_t a = obj_addr(4, 0), b = obj_addr(4, 1), c = obj_addr(4, 2);
    // Rotation words at +84 of 0x4000 and 0x4001: drawn plain and mirrored.
    put_obj(hm, 4, 0, GameObj().frame(FRAMES).pixel_x(10).pixel_y(100).move_rem_x(int32_t(b)).move_rem_y(0x40000000));
    // The long at +80 links to the next object and 0 ends the chain.
    put_obj(hm, 4, 1, GameObj().frame(FRAMES).pixel_x(20).pixel_y(100).move_rem_x(int32_t(c)).move_rem_y(0));
    put_obj(hm, 4, 2, GameObj().frame(FRAMES).pixel_x(30).pixel_y(100).move_rem_x(0));
    hm.put16(c + 84, 0x4001);
    ASSERT_EQ(Obj_117102(&ctx, a), 0);
    ASSERT_EQ(sprites_drawn(), 3u);
    EXPECT_EQ(sprite_x(0), 10 - 8);  // centred on a 1 x 1 frame
    EXPECT_EQ(sprite_y(0), 100 - 8);
    EXPECT_EQ(sprite_x(2), 30 - 8);
    EXPECT_EQ(GameObj::at(hm, c).flip(), 1);
    EXPECT_EQ(GameObj::at(hm, a).flip(), 0);
    EXPECT_EQ(GameObj::at(hm, a).pixel_x(), 10);  // the position is put back
    EXPECT_EQ(GameObj::at(hm, c).y(), GameObj().pixel_y(100).y());

    // A loop in a chain declines.
    hm.put32(c + 80, a);
    // The call has to return an error here, since following the links would never reach a 0.
    EXPECT_EQ(Obj_117102(&ctx, a), -1);
    hm.put32(c + 80, 0);

    // Ring: list A from +68: parts with keys -3, -1, 5, 9; list B from +72:
    // -2, 7, then the A part with key 9, where the lists meet.
    const uint32_t ring = obj_addr(6, 0);
    struct Part {
        uint32_t slot;
        int16_t key;
    } parts[] = {{1, -3}, {2, -1}, {3, 5}, {4, 9}, {5, -2}, {6, 7}};
    // The depth key is the low word of the parameter. It is cast to sixteen bits so that a
    // negative key does not spread into the upper word, which holds 0xAB to show that it is
    // ignored.
    for (const Part& p : parts)
        put_obj(hm, 6, p.slot,
                GameObj().frame(FRAMES).pixel_x(int16_t(100 + p.slot)).param(0xAB0000u | uint16_t(p.key)).move_rem_x(0));
    // Each part and the ring draw as chains of one (+80 = 0).
    put_obj(hm, 6, 0, GameObj().frame(FRAMES).pixel_x(100).script(obj_addr(6, 1)).behaviour(obj_addr(6, 5)).move_rem_x(0));
    const auto link = [&](uint32_t from, uint32_t off, uint32_t to) { hm.put32(obj_addr(6, from) + off, to ? obj_addr(6, to) : 0); };
    // List A runs 1, 2, 3, 4 and list B runs 5, 6, 4. Part 4 is in both, yet the front half must
    // draw it only once.
    link(1, 68, 2), link(2, 68, 3), link(3, 68, 4), link(4, 68, 0);
    link(5, 72, 6), link(6, 72, 4), link(4, 72, 0);
    hm.put16(RAM_RING_ROTATION, 0);
    hm.put32(RAM_SPRITE_PTR, SPRITE_START);
    ASSERT_EQ(Obj_116F12(&ctx, ring), 0);
    std::vector<int16_t> xs;
    // Adding 8 undoes the centring and taking away 100 leaves the slot number, so the lists below
    // read as slots in drawing order.
    for (uint32_t i = 0; i < sprites_drawn(); i++) xs.push_back(int16_t(sprite_x(i) + 8 - 100));
    EXPECT_EQ(xs, (std::vector<int16_t>{0, 1, 5, 2}));  // the ring, then A and B a step at a time

    hm.put32(RAM_SPRITE_PTR, SPRITE_START);
    ASSERT_EQ(Obj_116FB0(&ctx, ring), 0);
    xs.clear();
    for (uint32_t i = 0; i < sprites_drawn(); i++) xs.push_back(int16_t(sprite_x(i) + 8 - 100));
    // |key + 0x4000|: A's 5 and B's 7 lie nearer the side than 9; 5 first.
    EXPECT_EQ(xs, (std::vector<int16_t>{3, 6, 4}));

    // A B list that loops among the parts behind declines before drawing.
    link(5, 72, 5);
    hm.put32(RAM_SPRITE_PTR, SPRITE_START);
    EXPECT_EQ(Obj_116FB0(&ctx, ring), -1);
    EXPECT_EQ(sprites_drawn(), 0u);

    // B with more parts behind than A: A -3, 5, 9 and B -2, -1, 7, 9. Once A's
    // current part is in front only B steps on; the front half is as before.
    link(1, 68, 3);
    // This also undoes the loop made just above. B now runs 5, 2, 6, 4.
    link(5, 72, 2), link(2, 72, 6);
    using Draw = int (*)(native_ctx_t*, uint32_t);
    for (const auto& [fn, want] : {std::pair<Draw, std::vector<int16_t>>{Obj_116F12, {0, 1, 5, 2}},
                                   std::pair<Draw, std::vector<int16_t>>{Obj_116FB0, {3, 6, 4}}}) {
        hm.put32(RAM_SPRITE_PTR, SPRITE_START);
        ASSERT_EQ(fn(&ctx, ring), 0);
        xs.clear();
        for (uint32_t i = 0; i < sprites_drawn(); i++) xs.push_back(int16_t(sprite_x(i) + 8 - 100));
        EXPECT_EQ(xs, want);
    }
}

// A body and two parts from a part table: the body from its looping frame
// list in colour 130, each part with its own flip and hit-flash colour.
TEST_F(Init, MultiSpriteObjectDrawsItsBodyThenItsParts) {
    const uint32_t table = 0x187000, list = 0x188000;
    // The second piece's frame sits at an odd high word: only bit 15 of an
    // entry's first word ends the list.
    const uint32_t odd_frame = 0x1F0100;
    for (uint32_t i = 0; i < 4; i++) hm.poke_rom32(FRAMES + 16 * i, 0x00010001);
    hm.poke_rom32(odd_frame, 0x00010001);
    hm.poke_rom32(ROM_PART_TABLES + 4 * 1, table);
    hm.poke_rom32(ROM_PART_LISTS + 4 * 2, list);
    // The header gives the body's frame list index, flip, x offset and y offset. Each part that
    // follows takes eight bytes: a frame address, then x offset, y offset, flip and colour.
    hm.poke_rom_bytes(table, {2, 0x02, 4, uint8_t(-2)});
    hm.poke_rom32(table + 4, FRAMES + 16), hm.poke_rom_bytes(table + 8, {1, 2, 0x01, 0x20});
    hm.poke_rom32(table + 12, odd_frame), hm.poke_rom_bytes(table + 16, {uint8_t(-3), 0, 0x00, 0x21});
    // This word stands where a third part would begin, and its set bit 15 ends the table.
    hm.poke_rom16(table + 20, 0x8000);
    hm.poke_rom16(list, 1), hm.poke_rom32(list + 2, FRAMES + 48);
    hm.poke_rom16(list + 6, 0xFFFF);
    // Unhit, each part takes its own base colour; hit, the flash: each part
    // flashes from the object's colour and flag, kept round its draw, and a
    // last flash step leaves the object's.
    struct Case {
        uint8_t colour, hit_by;
        uint8_t part_colour[2];
        uint8_t colour_after, hit_by_after;
    } cases[] = {{7, 0, {0x20, 0x21}, 0x21, 0}, {7, 1, {0x40, 0x40}, 0x40, 1}, {0x40, 1, {0x42, 0x42}, 0x42, 0}};
    // From colour 7 both parts show 0x40. Had the second flashed from the first one's result, it
    // would be a step further on. From 0x40 both show 0x42, and only then is the hit flag cleared.
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "colour " << int(k.colour) << " hit " << int(k.hit_by));
        hm.put32(RAM_SPRITE_PTR, SPRITE_START);
        put_obj(hm, 5, 3,
                GameObj().pixel_x(100).pixel_y(50).flip(0x40).colour(k.colour).base_colour(9).zoom_y(0).zoom_x(0).hit_by(k.hit_by));
        hm.put8(obj + 100, 0);  // not mirrored
        // Selects entry 1 of the part table pointers, the one poked above.
        hm.put16(obj + 92, 1);
        hm.put16(obj + 58, 0);
        hm.put16(obj + 62, 0);
        ASSERT_EQ(Obj_0D8294(&ctx, obj), 0);
        ASSERT_EQ(sprites_drawn(), 3u);
        // With zoom bytes of 0 an offset counts whole: x + dx - 8 w.
        const int16_t want_x[] = {100 + 4 - 8, 100 + 1 - 8, 100 - 3 - 8};
        const int16_t want_y[] = {50 - 2 - 8, 50 + 2 - 8, 50 - 8};
        // The flip is in the high byte and the colour in the low one: 0x0282 is the body with flip
        // 2 in colour 130.
        const uint16_t want_attr[] = {0x0282, uint16_t(0x0100 | k.part_colour[0]), k.part_colour[1]};
        for (uint32_t i = 0; i < 3; i++) {
            SCOPED_TRACE(i);
            EXPECT_EQ(sprite_x(i), want_x[i]);
            EXPECT_EQ(sprite_y(i), want_y[i]);
            EXPECT_EQ(hm.ram16(SPRITE_START + 16 * i), 0);
            EXPECT_EQ(hm.ram16(SPRITE_START + 16 * i + 8), want_attr[i]);
        }
        const GameObj o = rec();
        EXPECT_EQ(o.flip(), 0x40);  // kept round every draw
        EXPECT_EQ(o.colour(), k.colour_after);
        EXPECT_EQ(o.hit_by(), k.hit_by_after);
        // Base colour and frame are not put back. They keep the values of the last part drawn, so
        // a caller cannot count on them after the draw.
        EXPECT_EQ(o.base_colour(), 0x21);
        EXPECT_EQ(o.frame(), odd_frame);
        EXPECT_EQ(o.pixel_x(), 100);
    }

    // A table with no end marker declines.
    for (uint32_t i = 0; i < 300; i++) {
        hm.poke_rom32(table + 4 + 8 * i, FRAMES + 16);
        hm.poke_rom32(table + 8 + 8 * i, 0);
    }
    put_obj(hm, 5, 3, GameObj().pixel_x(100).pixel_y(50));
    hm.put16(obj + 92, 1);
    EXPECT_EQ(Obj_0D8294(&ctx, obj), -1);
}

TEST_F(Init, PulseAndProjections) {
    rom_sine(hm);
    // The angle word indexes the table whole: 0x0110 reads past its 320 entries.
    hm.poke_rom16(ROM_SINE + 2 * 0x110, uint16_t(-0x1234));
    hm.poke_rom16(ROM_SINE + 2 * 0x150, 0x0987);
    const auto sine = [](uint32_t i) { return i == 0x110 ? -0x1234 : i == 0x150 ? 0x0987 : sin_entry(i); };
    // Growing turns the pulse round at 256, shrinking at 0, when the angle's
    // low byte moves on by a random 120..135; the point moves by the new
    // radius along the new angle.
    const uint32_t draw_17 = seed_main_for([](uint32_t s) { return (s >> 16) & 31; }, 0x17);
    struct Case {
        uint16_t angle;
        int16_t radius;
        uint8_t turning;
        int16_t radius_after;
        uint8_t turning_after;
        uint16_t angle_after;
    } cases[] = {
        {0x0010, 252, 0, 256, 0xFF, 0x0010},
        {0x0110, 251, 0, 255, 0, 0x0110},
        {0x0110, 5, 1, 1, 1, 0x0110},
        {0x01A0, 4, 1, 0, 0, 0x01A0 + 7 + 120 - 256},  // the draw 0x17 keeps four bits; the byte wraps alone
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << hex(k.angle) << " " << k.radius);
        hm.put32(RAM_RNG_SEED, draw_17);
        put_obj(hm, 5, 3, GameObj().angle(k.angle).speed(k.radius).player_index(k.turning)
                              .move_rem_y(0x00010000).heading(0x00020000));
        Obj_0D8378(&ctx, obj);
        EXPECT_EQ(rec().speed(), k.radius_after);
        EXPECT_EQ(rec().player_index(), k.turning_after);
        EXPECT_EQ(rec().angle(), k.angle_after);
        // A random number is drawn only at the turn at 0. An extra draw elsewhere would shift the
        // sequence for everything that draws after it.
        EXPECT_EQ(hm.ram32(RAM_RNG_SEED), k.angle_after == k.angle ? draw_17 : step_main(draw_17));
        // An entry 64 further on is a quarter turn ahead, so this axis takes the cosine and the
        // other the sine.
        EXPECT_EQ(rec().move_rem_y(), 0x00010000 + ((k.radius_after * sine(k.angle_after + 64u)) >> 8));
        EXPECT_EQ(rec().heading(), 0x00020000 + ((k.radius_after * sine(k.angle_after)) >> 8));
    }

    // Projection about the screen centre by the depth word.
    put_obj(hm, 5, 3, GameObj());
    hm.put16(obj + 84, uint16_t(-10));
    hm.put16(obj + 88, 20);
    hm.put16(obj + 96, 0x0040);
    Obj_0D825E(&ctx, obj);
    EXPECT_EQ(rec().zoom_x(), 0x40);
    EXPECT_EQ(rec().zoom_y(), 0x40);
    // The scale is (256 - 0x40) / 256 = 0.75 about the centre (160, 116). The offsets -10 and 20
    // become -7.5 and 15, which puts the point at x 152.5 and y 131.
    EXPECT_EQ(rec().x(), -10 * 192 * 256 + (160 << 16));
    EXPECT_EQ(rec().y(), 20 * 192 * 256 + (116 << 16));

    // Ring parts: at ring angle 0 with no tilt, and at a place on the ring
    // (0x0300) turned by the ring's rotation (0x3050) and tilted (0x1A00).
    const uint32_t parent = obj_addr(3, 0);
    put_obj(hm, 3, 0, GameObj().x(0x00500000).y(0x00400000));
    struct Ring {
        uint16_t place, rotation, tilt;
        uint32_t angle, tilt_angle;
    } rings[] = {{0, 0, 0, 0, 0}, {0x0300, 0x3050, 0x1A00, 0x33, 0x1A}};
    // The ring angle is the high byte of place plus rotation: 0x0300 + 0x3050 = 0x3350 gives 0x33.
    // The low bytes take part in the sum but not in the lookup.
    for (const Ring& k : rings) {
        SCOPED_TRACE(k.angle);
        put_obj(hm, 5, 3, GameObj().parent(parent).param(0xAB000000u | k.place));
        hm.put16(RAM_RING_ROTATION, k.rotation);
        hm.put16(RAM_RING_TILT, k.tilt);
        Obj_116BE6(&ctx, obj);
        const int32_t l = (sin_entry(k.angle + 64) * 3) >> 10;
        // Table entries 244 and 308 are 64 apart, so they serve as sine and cosine of one fixed
        // angle. The ring tilt enters x only, and y is the parent's plus 9 pixels less the turned
        // length.
        EXPECT_EQ(rec().x(), ((l * sin_entry(244) - 0x220000) >> 14) * sin_entry(k.tilt_angle + 64) + 0x00500000);
        EXPECT_EQ(rec().y(), 0x00400000 - l * sin_entry(308) + 0x90000);
    }
}

TEST_F(Init, HookedSoundPlaysTheAlternativeCommand) {
    put_alt_sound_commands(hm);
    for (const uint8_t alt : {0, 1}) {
        hm.put8(RAM_SND_ALT, alt);
        const RowResult r = capture([&] { Sound_PlayHooked(&ctx, 5); });
        // Two messages are required, and the second carries the command's data. The same command 5
        // must end in 6, 0x31 with the alternative set off and in 9, 0x32 with it on.
        ASSERT_EQ(r.sound_msgs.size(), 2u);
        EXPECT_EQ(r.sound_msgs[1], (std::vector<uint8_t>{4, 0x86, uint8_t(alt ? 9 : 6), uint8_t(alt ? 0x32 : 0x31)}));
    }
}

}  // namespace
