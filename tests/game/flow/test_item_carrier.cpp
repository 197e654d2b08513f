// The item carrier and the list-driven flyer set-up through their
// register-form rows: the carrier's wait, crossing and drops, and the flyers'
// entries, random picks, registers and stack traces.
#include "game/flow/fn_11A312.h"

#include "game/core/rng.h"
#include "game/objects/player_task.h"
#include "tests/game/objects/effect_fixture.h"
#include "tests/support/obj_lifecycle.h"
#include "tests/support/rom_tables.h"

namespace {

using namespace tq_test;

constexpr uint32_t CARRIER = obj_addr(7, 2);
constexpr uint32_t FRAMES = 0x1D0000;
constexpr uint32_t SHIP = PLAYER_RECS[1];

uint32_t below(const HandMachine& hm, uint32_t n) { return hm.ram32(StackCall{}.entry_a7() - 4 * n); }

class ItemCarrier : public EffectTest {
protected:
    ItemCarrier() {
        put_tile_frame(hm, FRAMES, 0x0800, 0x0111);
        put_tile_frame(hm, ITEM_CARRIER_SECOND_FRAME, 0x0801, 0x0222);
        put_anim_list(hm, ITEM_CARRIER_ROM_LIST, {{4, FRAMES}, {-1, 0}});
        put_player(hm, 1, PlayerRec().y(0x00563000));
    }
    // A register-form row with A0 = the object: returns the registers it left.
    RowResult call(uint32_t row, uint32_t obj, native_regs_t regs = entry_regs()) {
        regs.a[0] = obj;
        const StackCall stack;
        RowResult r = call_row(row, stack, regs);
        if (r.done()) { EXPECT_TRUE(returned_to_caller(hm, r, stack)) << hex(row); }
        return r;
    }
    native_regs_t returned(uint32_t obj) const {
        native_regs_t r = returned_regs(StackCall{});
        r.a[0] = obj;
        return r;
    }
    // The crossing carrier as the end of its wait leaves it: fields reset,
    // frame counter and drop offset 0.
    static GameObj crossing() {
        GameObj o = GameObj().handler(ITEM_CARRIER_STATE).parent(SHIP).timer(0).anim_list(0).anim_timer(0);
        o.flip(0).colour(0).zoom_y(0).zoom_x(0).put<uint16_t>(34, 0);
        return o;
    }
    void drops(std::initializer_list<std::pair<uint16_t, uint16_t>> entries) {
        uint32_t at = ITEM_CARRIER_ROM_DROP_TABLE;
        for (const auto& [frame, item] : entries) {
            hm.poke_rom16(at, frame);
            hm.poke_rom16(at + 2, item);
            at += 4;
        }
    }
};

TEST_F(ItemCarrier, WaitsTwentyFramesThenEntersAtThePlayersHeight) {
    put_obj(hm, 7, 2, GameObj().handler(PLAYER_DEFEAT_OBJECT).parent(SHIP).flip(1).hp(7).x(5));
    RowResult r = call(PLAYER_DEFEAT_OBJECT, CARRIER);
    ASSERT_TRUE(r.done());
    EXPECT_TRUE(same_regs(r.regs, returned(CARRIER)));
    EXPECT_EQ(GameObj::at(hm, CARRIER).timer(), 20);

    for (int frame = 1; frame <= 20; frame++) {
        r = call(ITEM_CARRIER_STATE_WAIT, CARRIER);
        ASSERT_TRUE(r.done());
        native_regs_t want = returned(CARRIER);
        if (frame < 20) {
            EXPECT_TRUE(same_regs(r.regs, want)) << frame;
            EXPECT_EQ(below(hm, 1), 0x11A96Cu);
            EXPECT_EQ(GameObj::at(hm, CARRIER).handler(), ITEM_CARRIER_STATE_WAIT);
            EXPECT_EQ(hm.ram32(RAM_SPRITE_PTR), SPRITE_FIRST);
        } else {
            want.a[1] = SHIP;
            EXPECT_TRUE(same_regs(r.regs, want));
            EXPECT_EQ(below(hm, 1), 0x0CBD86u);
        }
    }
    const GameObj c = GameObj::at(hm, CARRIER);
    EXPECT_EQ(c.handler(), ITEM_CARRIER_STATE);
    EXPECT_EQ(c.x(), -32 << 16);
    EXPECT_EQ(c.y(), 0x00563000);
    EXPECT_EQ(c.timer(), 0);
    EXPECT_EQ(c.get<uint16_t>(34), 0);
    EXPECT_EQ(c.flip(), 0);
    EXPECT_EQ(c.hp(), 0);
    EXPECT_EQ(c.parent(), SHIP) << "the frame counter is a word: the parent after it stays";

    // A timer already run out goes negative and enters at once, counting from 0.
    put_obj(hm, 7, 2, GameObj().handler(ITEM_CARRIER_STATE_WAIT).parent(SHIP).timer(0));
    ASSERT_TRUE(call(ITEM_CARRIER_STATE_WAIT, CARRIER).done());
    EXPECT_EQ(GameObj::at(hm, CARRIER).handler(), ITEM_CARRIER_STATE);
    EXPECT_EQ(GameObj::at(hm, CARRIER).timer(), 0);

    // The count is signed: 0x8001 steps to a negative count and enters, 0x8000 to 0x7FFF and waits.
    for (const auto& [timer, enters] : {std::pair{uint16_t(0x8001), true}, std::pair{uint16_t(0x8000), false}}) {
        SCOPED_TRACE(timer);
        put_obj(hm, 7, 2, GameObj().handler(ITEM_CARRIER_STATE_WAIT).parent(SHIP).timer(timer));
        ASSERT_TRUE(call(ITEM_CARRIER_STATE_WAIT, CARRIER).done());
        EXPECT_EQ(GameObj::at(hm, CARRIER).handler(), enters ? ITEM_CARRIER_STATE : ITEM_CARRIER_STATE_WAIT);
        EXPECT_EQ(GameObj::at(hm, CARRIER).timer(), enters ? 0 : 0x7FFF);
    }
}

TEST_F(ItemCarrier, CrossesDrawingTwoSpritesAndDropsItemsAtTheTablesFrameCounts) {
    // The third count is passed before it is read: it and every later drop are lost.
    drops({{0, 0x0101}, {3, 0x0202}, {2, 0x0303}, {10, 0x0404}});
    put_obj(hm, 7, 2, crossing().x(-32 << 16).y(50 << 16));
    std::vector<std::pair<uint32_t, uint32_t>> items;  // frame, parameter
    uint32_t frames = 0;
    for (; frames < 100 && !obj_is_free(hm, 7, 2); frames++) {
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        const int32_t x = GameObj::at(hm, CARRIER).x() + 0x48000;
        const RowResult r = call(ITEM_CARRIER_STATE, CARRIER);
        ASSERT_TRUE(r.done());
        native_regs_t want = returned(CARRIER);
        want.d[0] = uint32_t((x >> 16) & 0xFFF) << 16 | 0x0222;
        want.d[1] = want.d[1] & 0xFFFF0000;
        want.a[1] = SPRITE_FIRST + 32;
        EXPECT_TRUE(same_regs(r.regs, want)) << frames;
        EXPECT_EQ(tiles_from(SPRITE_FIRST), (std::vector<uint16_t>{0x0800, 0x0801}));
        EXPECT_EQ(hm.ram16(SPRITE_FIRST + 4), uint16_t(((x >> 16) - 5) & 0xFFF));
        EXPECT_EQ(hm.ram16(SPRITE_FIRST + 6), 57);
        EXPECT_EQ(hm.ram16(SPRITE_FIRST + 16 + 6), 50);
        for (uint32_t g = 7; g <= 8; g++)
            for (uint32_t s = 0; s < 32; s++) {
                const uint32_t o = obj_addr(g, s);
                if (!obj_is_free(hm, g, s) && hm.ram32(o) == OBJ_STATE_ITEM && r.changed(o + 1)) {
                    EXPECT_EQ(hm.ram32(o + 8), CARRIER);
                    items.push_back({frames, hm.ram32(o + 12)});
                }
            }
    }
    // From x = -32 at 4.5 pixels a frame, freed on the frame x first passes 319.
    EXPECT_EQ(frames, 79u);
    EXPECT_EQ(items, (std::vector<std::pair<uint32_t, uint32_t>>{{0, 0x0101}, {3, 0x0202}}));
    EXPECT_EQ(hm.ram16(CARRIER + 34), 8);
}

TEST_F(ItemCarrier, AFullPoolLosesTheItemButTheTableMovesOn) {
    drops({{0, 0x0101}, {1, 0x0202}});
    // With group 7 full the item takes group 8; with both full it is lost.
    for (uint32_t g = 7; g <= 8; g++)
        for (uint32_t s = 0; s < 32; s++) obj_set_free(hm, g, s, false);
    obj_set_free(hm, 8, 5, true);
    put_obj(hm, 7, 2, crossing().x(0));
    RowResult r = call(ITEM_CARRIER_STATE, CARRIER);
    ASSERT_TRUE(r.done());
    const GameObj item = GameObj::at(hm, obj_addr(8, 5));
    EXPECT_FALSE(obj_is_free(hm, 8, 5));
    EXPECT_EQ(item.handler(), OBJ_STATE_ITEM);
    EXPECT_EQ(item.parent(), CARRIER);
    EXPECT_EQ(item.param(), 0x0101u);

    put_obj(hm, 7, 2, crossing().x(0));
    hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
    r = call(ITEM_CARRIER_STATE, CARRIER);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(hm.ram16(CARRIER + 34), 4);
    EXPECT_TRUE(writes_only(r, {{CARRIER, CARRIER + 107}, {SPRITE_FIRST, SPRITE_FIRST + 31}, {RAM_SPRITE_PTR, RAM_SPRITE_PTR + 3}}));
}

// ---- list-driven flyers --------------------------------------------------------------------

constexpr uint32_t FLYER = obj_addr(4, 9), OWNER = obj_addr(2, 0);
constexpr uint32_t FLYER_START = 0x11A312;
constexpr uint32_t TABLE = 0x1D5000, EXTRA_TABLE = 0x1D5100, EMPTY_TABLE = 0x1D5200;

class FlyerSetup : public ItemCarrier {
protected:
    FlyerSetup() {
        const uint32_t kinds[] = {0x11A396, 0x11A52C, 0x11A5E4, 0x11A444, 0x123456};
        for (uint32_t k = 0; k < 5; k++) hm.poke_rom32(ITEM_CARRIER_ROM_KIND_STATES + 4 * (k + 1), kinds[k]);
        rom_words(hm, ITEM_CARRIER_ROM_SET_SPEEDS, 4, [](uint32_t s) { return uint16_t(0x0120 + s); });
        // Set 1 picks from a table of 5 values and 3 extra ones; set 2's first table is empty.
        hm.poke_rom32(ITEM_CARRIER_ROM_PICK_TABLES + 4, TABLE);
        hm.poke_rom32(ITEM_CARRIER_ROM_EXTRA_PICK_TABLES + 4, EXTRA_TABLE);
        hm.poke_rom32(ITEM_CARRIER_ROM_PICK_TABLES + 8, EMPTY_TABLE);
        hm.poke_rom32(ITEM_CARRIER_ROM_EXTRA_PICK_TABLES + 8, TABLE);
        hm.poke_rom32(ITEM_CARRIER_ROM_PICK_TABLES + 12, TABLE);  // set 3: only its extra table is empty
        hm.poke_rom32(ITEM_CARRIER_ROM_EXTRA_PICK_TABLES + 12, EMPTY_TABLE);
        hm.poke_rom16(TABLE, 5);
        rom_longs(hm, TABLE + 2, 5, [](uint32_t i) { return 0xAB000000 | i; });
        hm.poke_rom16(EXTRA_TABLE, 3);
        rom_longs(hm, EXTRA_TABLE + 2, 3, [](uint32_t i) { return 0xCD000000 | i; });
    }
    // Owner P with entries {y, set, kind, -} from its list start and the next index n.
    void owner(int16_t next, std::initializer_list<uint32_t> entries, uint8_t done = 0) {
        put_obj(hm, 2, 0, GameObj().coll_flags(done).player_index(uint8_t(uint16_t(next) >> 8)).aux(uint8_t(next)));
        uint32_t at = OWNER + 68;
        for (uint32_t e : entries) hm.put32(at, e), at += 4;
    }
    void flyer() { put_obj(hm, 4, 9, GameObj().handler(ITEM_CARRIER_STATE_FLYER_SETUP).parent(OWNER).flip(2).zoom_x(9).y(0x12345678)); }
};

constexpr uint32_t entry(uint8_t y, uint8_t set, uint8_t kind) {
    return uint32_t(y) << 24 | uint32_t(set) << 16 | uint32_t(kind) << 8 | 0x77;
}

TEST_F(FlyerSetup, StartTakesTheOwnerFromTheParameter) {
    put_obj(hm, 4, 9, GameObj().handler(FLYER_START).param(OWNER));
    const RowResult r = call(FLYER_START, FLYER);
    ASSERT_TRUE(r.done());
    EXPECT_TRUE(same_regs(r.regs, returned(FLYER)));
    EXPECT_EQ(GameObj::at(hm, FLYER).parent(), OWNER);
    EXPECT_EQ(GameObj::at(hm, FLYER).handler(), ITEM_CARRIER_STATE_FLYER_SETUP);
}

TEST_F(FlyerSetup, PlainKindTakesTheEntryAndGoesOnInTheGame) {
    owner(1, {entry(0x10, 1, 2), entry(0xC8, 1, 1)});
    flyer();
    const RowResult r = call(ITEM_CARRIER_STATE_FLYER_SETUP, FLYER);
    ASSERT_TRUE(r.done());
    native_regs_t want = returned(FLYER);
    want.a[1] = FLYER + 15;
    want.a[2] = 0x11A396;
    want.d[0] = 1;
    EXPECT_TRUE(same_regs(r.regs, want));
    const GameObj f = GameObj::at(hm, FLYER);
    EXPECT_EQ(f.handler(), 0x11A39Eu);
    EXPECT_EQ(f.param(), entry(0xC8, 1, 1));
    EXPECT_EQ(f.x(), 320 << 16);
    EXPECT_EQ(f.y(), 0x00C80000);  // the height byte unsigned
    EXPECT_EQ(f.get<uint16_t>(28), 0);
    EXPECT_EQ(f.get<uint16_t>(30), 0);
    EXPECT_EQ(f.get<uint16_t>(34), 1);
    EXPECT_EQ(f.speed(), 0x0121);
    EXPECT_EQ(hm.ram16(OWNER + 34), 0);
}

TEST_F(FlyerSetup, KindsWithPicksFillTheirRecordFromThePickTables) {
    const uint32_t seed = seed_where(6, [](const auto& d) { return (d[0] & 0xFF) % 5 != (d[1] & 0xFF) % 5; });
    hm.put32(RAM_RNG_SEED, seed);
    const std::vector<uint32_t> d = draws(seed, 6);
    owner(0, {entry(0x20, 1, 2)});
    flyer();
    const RowResult r = call(ITEM_CARRIER_STATE_FLYER_SETUP, FLYER);
    ASSERT_TRUE(r.done());
    for (uint32_t i = 0; i < 5; i++) EXPECT_EQ(hm.ram32(FLYER + 68 + 4 * i), 0xAB000000 | (d[i] & 0xFF) % 5) << i;
    EXPECT_EQ(hm.ram32(FLYER + 88), 0xCD000000 | (d[5] & 0xFF) % 3);
    const uint32_t b = d[5] & 0xFF;
    native_regs_t want = returned(FLYER);
    want.d[0] = (b / 3) << 16 | b % 3;
    want.d[1] = (want.d[1] & 0xFFFF0000) | 3;
    want.d[2] = (want.d[2] & 0xFFFF0000) | 0xFFFF;
    want.a[1] = FLYER + 92;
    want.a[2] = EXTRA_TABLE + 2;
    EXPECT_TRUE(same_regs(r.regs, want));
    EXPECT_EQ(below(hm, 1), 0x11A576u);  // the extra pick's return address
    EXPECT_EQ(GameObj::at(hm, FLYER).get<uint32_t>(58), 0x11A712u);
    EXPECT_EQ(GameObj::at(hm, FLYER).handler(), 0x11A658u);
    EXPECT_EQ(hm.ram16(OWNER + 34), 0xFFFF);

    // One pick: no count register, the pick's own return address.
    hm.put32(RAM_RNG_SEED, seed);
    owner(0, {entry(0x20, 1, 3)});
    flyer();
    const RowResult one = call(ITEM_CARRIER_STATE_FLYER_SETUP, FLYER);
    ASSERT_TRUE(one.done());
    want = returned(FLYER);
    want.d[0] = ((d[0] & 0xFF) / 5) << 16 | (d[0] & 0xFF) % 5;
    want.d[1] = (want.d[1] & 0xFFFF0000) | 5;
    want.a[1] = FLYER + 72;
    want.a[2] = TABLE + 2;
    EXPECT_TRUE(same_regs(one.regs, want));
    EXPECT_EQ(below(hm, 1), 0x11A604u);
    EXPECT_EQ(GameObj::at(hm, FLYER).get<uint32_t>(58), 0x11A746u);
}

// Every kind with picks: its animation list, how many picks it stores and the
// return address its last pick leaves below A7.
TEST_F(FlyerSetup, EachKindTakesItsListAndItsNumberOfPicks) {
    struct Kind {
        uint32_t state, list, picks, pick_return, extra_return;
    } kinds[] = {
        {0x11A444, 0x11A6C2, 5, 0x11A468, 0}, {0x11A47E, 0x11A6DA, 5, 0x11A4A2, 0},
        {0x11A4B8, 0x11A6F2, 3, 0x11A4DC, 0}, {0x11A4F2, 0x11A702, 3, 0x11A516, 0},
        {0x11A52C, 0x11A712, 5, 0x11A550, 0x11A576}, {0x11A588, 0x11A72E, 4, 0x11A5AC, 0x11A5D2},
        {0x11A5E4, 0x11A746, 1, 0x11A604, 0}, {0x11A616, 0x11A74E, 5, 0x11A63A, 0},
    };
    constexpr uint8_t KIND = 6;  // an entry of the kind table the fixture leaves free
    for (const Kind& k : kinds) {
        SCOPED_TRACE(hex(k.state));
        hm.poke_rom32(ITEM_CARRIER_ROM_KIND_STATES + 4 * KIND, k.state);
        owner(0, {entry(0x20, 1, KIND)});
        flyer();
        const uint32_t stored = k.picks + (k.extra_return ? 1 : 0);
        const uint32_t beyond = hm.ram32(FLYER + 68 + 4 * stored);
        const RowResult r = call(ITEM_CARRIER_STATE_FLYER_SETUP, FLYER);
        ASSERT_TRUE(r.done());
        const GameObj f = GameObj::at(hm, FLYER);
        EXPECT_EQ(f.handler(), 0x11A658u);
        EXPECT_EQ(f.get<uint32_t>(58), k.list);
        EXPECT_EQ(r.regs.a[1], FLYER + 68 + 4 * stored);
        // Each pick is a value of its table: five from the first, three from the extra one.
        for (uint32_t p = 0; p < stored; p++) {
            const uint32_t v = hm.ram32(FLYER + 68 + 4 * p);
            const bool extra = p == k.picks;
            EXPECT_EQ(v & 0xFFFFFF00, extra ? 0xCD000000u : 0xAB000000u) << p;
            EXPECT_LT(v & 0xFF, extra ? 3u : 5u) << p;
        }
        EXPECT_EQ(hm.ram32(FLYER + 68 + 4 * stored), beyond);
        EXPECT_EQ(below(hm, 1), k.extra_return ? k.extra_return : k.pick_return);
        EXPECT_EQ(r.regs.d[2] & 0xFFFF, k.picks > 1 ? 0xFFFFu : entry_regs().d[2] & 0xFFFF);
    }
}

TEST_F(FlyerSetup, FlyersTakeTheListFromItsEndThenWaitOrEnd) {
    owner(1, {entry(0x30, 1, 1), entry(0x40, 1, 1)});
    std::vector<uint32_t> taken;
    for (uint32_t slot : {9u, 10u}) {
        put_obj(hm, 4, slot, GameObj().handler(ITEM_CARRIER_STATE_FLYER_SETUP).parent(OWNER));
        ASSERT_TRUE(call(ITEM_CARRIER_STATE_FLYER_SETUP, obj_addr(4, slot)).done());
        taken.push_back(GameObj::at(hm, obj_addr(4, slot)).param());
    }
    EXPECT_EQ(taken, (std::vector<uint32_t>{entry(0x40, 1, 1), entry(0x30, 1, 1)}));

    // A third finds the list used up and waits.
    put_obj(hm, 4, 11, GameObj().handler(ITEM_CARRIER_STATE_FLYER_SETUP).parent(OWNER));
    RowResult r = call(ITEM_CARRIER_STATE_FLYER_SETUP, obj_addr(4, 11));
    ASSERT_TRUE(r.done());
    native_regs_t want = returned(obj_addr(4, 11));
    want.d[0] = (want.d[0] & 0xFFFF0000) | 0xFFFF;
    want.a[1] = OWNER;
    EXPECT_TRUE(same_regs(r.regs, want));
    EXPECT_TRUE(writes_only(r, {{obj_addr(4, 11), obj_addr(4, 11) + 3}}));

    // The owner's end flag frees it; D0 and A0 are saved around the free.
    hm.put8(OWNER + 52, 1);
    r = call(ITEM_CARRIER_STATE_FLYER_SETUP, obj_addr(4, 11));
    ASSERT_TRUE(r.done());
    want = returned(obj_addr(4, 11));
    want.a[1] = OWNER;
    EXPECT_TRUE(same_regs(r.regs, want));
    EXPECT_TRUE(obj_is_free(hm, 4, 11));
    EXPECT_EQ(below(hm, 1), OWNER);
    EXPECT_EQ(below(hm, 2), obj_addr(4, 11));
    EXPECT_EQ(below(hm, 3), entry_regs().d[0]);
    EXPECT_EQ(below(hm, 4), 0x11A390u);

    // An index of 0x8000 is negative as well: the flyer waits with it in D0's low word.
    owner(int16_t(0x8000), {entry(0x30, 1, 1)});
    put_obj(hm, 4, 12, GameObj().handler(ITEM_CARRIER_STATE_FLYER_SETUP).parent(OWNER));
    r = call(ITEM_CARRIER_STATE_FLYER_SETUP, obj_addr(4, 12));
    ASSERT_TRUE(r.done());
    want = returned(obj_addr(4, 12));
    want.d[0] = (want.d[0] & 0xFFFF0000) | 0x8000;
    want.a[1] = OWNER;
    EXPECT_TRUE(same_regs(r.regs, want));
    EXPECT_EQ(GameObj::at(hm, obj_addr(4, 12)).handler(), ITEM_CARRIER_STATE_FLYER_SETUP);
}

TEST_F(FlyerSetup, UnknownKindsAndEmptyPickTablesDecline) {
    const uint32_t cases[] = {
        entry(0x20, 1, 5),  // a state address outside the kind table
        entry(0x20, 1, 9),  // an unwritten kind entry reads 0
        entry(0x20, 2, 2),  // set 2's pick table has a count of 0
        entry(0x20, 2, 4),
        entry(0x20, 3, 2),  // set 3's extra table has a count of 0
    };
    for (uint32_t e : cases) {
        SCOPED_TRACE(hex(e));
        owner(0, {e});
        flyer();
        EXPECT_TRUE(declined_clean(call(ITEM_CARRIER_STATE_FLYER_SETUP, FLYER)));
    }
}

}  // namespace
