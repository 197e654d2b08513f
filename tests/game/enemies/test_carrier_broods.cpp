// The type-35 glow carrier and its gunner, the type-45 gunship that turns
// into the type-27 squadron's leader, that squadron's members, and the brood
// carrier with its ghost and brood, each called through its register-form
// row on fabricated records, scripts and behaviour tables. The registers a
// path leaves are checked as case tables.
#include <functional>
#include <string>
#include <vector>

#include "game/core/collision.h"
#include "game/core/obj_common.h"
#include "game/core/obj_pool.h"
#include "game/core/ram.h"
#include "game/enemies/stage_enemies_1/enemy_common.h"
#include "game/enemies/stage_enemies_2/fn_0F18E8.h"
#include "game/enemies/stage_enemies_2/fn_0F1D5C.h"
#include "game/enemies/stage_enemies_2/fn_0F3984.h"
#include "game/objects/obj_0CC11C.h"
#include "game/objects/obj_0D901A.h"
#include "game/objects/obj_0DC076.h"
#include "game/objects/obj_117B44.h"
#include "native/tq_game_ram.h"
#include "tests/game/enemies/ground_fixture.h"
#include "tests/game/enemies/hit_flash_check.h"

namespace {

using namespace tq_test;

// These numbers serve twice: `run_fn` takes them as the routine to call, and a record holds the
// same number in its first long as its current state. That is why a test can set
// `.handler(GUNSHIP)`, run `GUNSHIP`, and then read the first long to see which state comes next.
constexpr uint32_t GLOW_START = 0x0F18E8;
constexpr uint32_t GUNSHIP = 0x0F1D5C, LEADER = 0x0F1E84;
constexpr uint32_t CARRIER = 0x0F3984, GHOST = 0x0F4060, BROOD = 0x0F3BB4;

// A brood member picks from these by the parity of its index. An odd index uses the ODD pair of
// waiting table and attack table and the ODD script, an even one (0 included) uses the EVEN set.
constexpr uint32_t ODD_WAIT = 0x0F3F0C, EVEN_WAIT = 0x0F3FB4, ODD_SCRIPT = 0x0F3EC4, EVEN_SCRIPT = 0x0F3EE8;
constexpr uint32_t ODD_TABLE = 0x0F3F60, EVEN_TABLE = 0x0F4008;
// A pull-in may leave a record in either of these, so tests ask `pulled_in` instead of comparing
// with one state.
constexpr uint32_t VORTEX_STATES[] = {COLL_STATE_VORTEX, COLL_STATE_VORTEX_END};

// Frames are 8 bytes apart, so `frame(6)` is 0x0E0030 and the 30 frames end at 0x0E00F0, well
// below the body table at 0x0E0800. The fire point is two signed words, x then y offset. One test
// pokes further points at +8 and +12, so that space must stay free.
constexpr uint32_t FRAMES = 0x0E0000, BODY_TABLE = 0x0E0800, FIRE_POINT = 0x0E0900;
constexpr uint32_t frame(uint32_t i) { return FRAMES + 8 * i; }

// Byte offsets into an object record, for fields whose meaning changes from one state to another.
// SUB is the byte that `timer_byte` sets and COUNTDOWN the one that `aux` sets. GLOW_COUNTER and
// ZOOM are read as words with the same value in both bytes, such as 0x8080.
constexpr uint32_t SUB = 6, GLOW_COUNTER = 12, ZOOM = 30, COUNTDOWN = 35, DELAY = 78, AIM = 66;
// Bits of the flags byte at OBJ_FLAGS. Tests often compare the whole byte, so a path that sets or
// clears one bit too many fails.
constexpr uint8_t STEP_DONE = 0x02, OFFSCREEN = 0x08, CHECK_OFFSCREEN = 0x10, WAIT_ONSCREEN = 0x80;

// Fixture whose constructor writes the records, scripts and tables that the routines read from
// ROM, set so that by default nothing fires and no script moves anything. A test then changes the
// one value it is about, puts a record in the pool and runs a single routine for a single frame at
// a time.
class CarrierBroods : public GroundTest {
protected:
    CarrierBroods() {
        rom_depth_scale(hm);
        // Tile number and attribute word both carry the frame index, so a drawn sprite shows which
        // frame it came from: frame 1 has attribute 0x1101. `tile_d0` relies on the 0x1100 base.
        for (uint32_t i = 0; i < 30; i++) put_tile_frame(hm, frame(i), uint16_t(0x200 + i), uint16_t(0x1100 + i));
        hm.poke_rom32(FIRE_POINT, 0);
        // With both chance tables at 0 and the records' bias of -1000, no aim leads to a shot.
        // Tests let one through by raising a table to 2000 or by turning the bias to +1000.
        fire_chances(0, 0);
        for (const uint32_t rec : {ROM_LEADER_RECORD, ROM_MEMBER_RECORD, ROM_GUNSHIP_RECORD, GUNSHIP_LEADER_RECORD, GUNSHIP_MEMBER_RECORD, BROOD_RECORD, ROM_RECORD_0F8214})
            put_mover(hm, rec, {.hp = 3, .fire_bias = -1000, .fire_delay = 1});
        // The delay of 7 differs from the 1 of the other records, so the countdown a squadron
        // member is left with tells which of its two records did the aiming.
        put_mover(hm, GUNSHIP_SHOT_RECORD, {.fire_bias = -1000, .fire_delay = 7});
        // Every script waits; every table names its own frame.
        for (const uint32_t s : {GLOW_CARRIER_SCRIPT, GLOW_CARRIER_MEMBER_SCRIPT, GUNSHIP_MEMBER_SCRIPT, ODD_SCRIPT, EVEN_SCRIPT})
            put_script(hm, s, {{OP_WAIT, frames_operand(1000)}});
        // A word, then the frame address, then the fire point. The start state reads the word into
        // D0 and puts the item in its low byte, so the 07 must not survive: item 3 leaves 0x3A03.
        hm.poke_rom16(GLOW_CARRIER_FRAME, 0x3A07);
        hm.poke_rom32(GLOW_CARRIER_FRAME + 2, frame(1));
        hm.poke_rom32(GLOW_CARRIER_FRAME + 6, FIRE_POINT);
        // Laid out like the glow carrier's block, but the ghost leaves the word in D0 unchanged,
        // so all of 0x4B02 is expected there.
        hm.poke_rom16(BROOD_GHOST_FRAME, 0x4B02);
        hm.poke_rom32(BROOD_GHOST_FRAME + 2, frame(2));
        hm.poke_rom32(BROOD_GHOST_FRAME + 6, 0);
        // The second value differs from table to table because a start state leaves it in D0's low
        // word: 0x0012 shows that the gunner took its own table, 0x0013 that the squadron member
        // did. The 50 is the time an entry runs, which a later test counts down from.
        put_behaviour(hm, BODY_TABLE, {{50, 0x0011, frame(3), FIRE_POINT}}, 0);
        put_behaviour(hm, ROM_MEMBER_TABLE, {{50, 0x0012, frame(4), FIRE_POINT}}, 0);
        put_behaviour(hm, GUNSHIP_MEMBER_TABLE, {{50, 0x0013, frame(5), FIRE_POINT}}, 0);
        put_behaviour(hm, GUNSHIP_ATTACK_TABLE, {{50, 0x0014, frame(6), FIRE_POINT}}, 0);
        put_behaviour(hm, ODD_WAIT, {{50, 0x0015, frame(7), FIRE_POINT}}, 0);
        put_behaviour(hm, EVEN_WAIT, {{50, 0x0016, frame(8), FIRE_POINT}}, 0);
        put_behaviour(hm, ODD_TABLE, {{50, 0x0017, frame(9), FIRE_POINT}}, 0);
        put_behaviour(hm, EVEN_TABLE, {{50, 0x0018, frame(10), FIRE_POINT}}, 0);
        // Entry i holds i + 2, so a wrong index shows in every count built on it: index 3 gives 5,
        // while index 2 would give 4.
        rom_words(hm, ROM_RANK_COUNTS, 32, [](uint32_t i) { return uint16_t(i + 2); });
        hm.put8(RAM_RANK_BYTE, 24);  // index 3: five, plus each family's constant
        hm.put32(RAM_SCROLL_VEL, 0x00024000);  // the x scroll, which none of these follows
    }

    // The two rank tables of fire chances: the one of 0x0D09B8 and the stage enemies' own.
    void fire_chances(int16_t players_table, int16_t own_table) {
        // The 32 entries are equal, so the rank byte has no say in whether a shot is allowed. Only
        // the choice of table matters, and giving the two tables different values shows which one
        // a state reads.
        rom_words(hm, ROM_FIRE_CHANCE, 32, [=](uint32_t) { return uint16_t(players_table); });
        rom_words(hm, ROM_AIM_FIRE_CHANCE, 32, [=](uint32_t) { return uint16_t(own_table); });
    }

    // A record of `state` at pixel (150, 100), drawn with `frame(f)` from the
    // body table, nothing counting down.
    GameObj at_150(uint32_t state, uint8_t sub, uint32_t f = 3) const {
        // Fields not set here keep the filler that `unset_byte` reports, so each one a path may
        // read is given a value. The script position (`pos_x`, `pos_y`) and the drawn position
        // (`x`, `y`) start equal; a test moves one of them to see which is used. Colour and base
        // colour are both 0x21, so a test that sets the colour to 0x40 can see it restored.
        return GameObj{}
            .handler(state)
            .timer_byte(sub)
            .flags(0)
            .flip(0)
            .hit_by(0)
            .move_op(0)  // no motion op running
            .counter(0)
            .player_index(0)
            .aux(0)
            .pos_x(fix(150))
            .pos_y(fix(100))
            .x(fix(150))
            .y(fix(100))
            .hp(fix(3))
            .frame(frame(f))
            .fire_point(FIRE_POINT)
            .behaviour(BODY_TABLE)
            .behaviour_timer(30)
            .colour(0x21)
            .base_colour(0x21);
    }
    uint8_t byte(uint32_t a, uint32_t off) const { return hm.ram8(a + off); }
    uint16_t word(uint32_t a, uint32_t off) const { return hm.ram16(a + off); }
    // Writes the whole byte, so the other game flags are cleared along with it. It stays set until
    // a test calls this again, hence the resets after the case loops.
    void set_clear_all(bool on) { hm.put8(RAM_GAME_FLAGS, on ? 0x20 : 0); }
    void set_vortex(bool on) { hm.put8(RAM_BOMB_STATE, on ? 0x02 : 0); }
    // A case of a table starts on an empty pool, with no points scored yet.
    void next_case(bool vortex, bool clear_all) {
        pool_all_free(hm);
        // Player 1 is the one hits are credited to, through `hit_partner`, and the one aimed at.
        // Player 2 is out of play with -1 lives, yet its score is where the points for objects
        // caught in the vortex arrive, so `score(0)` and `score(1)` tell the two awards apart.
        put_player(hm, 0, PlayerRec{}.lives(2).pixel_x(100).pixel_y(150).score(0));
        put_player(hm, 1, PlayerRec{}.lives(-1).score(0));
        set_vortex(vortex);
        set_clear_all(clear_all);
    }
    // In one of the states of the pull into the vortex.
    bool pulled_in(uint32_t o) const { return hm.ram32(o) == VORTEX_STATES[0] || hm.ram32(o) == VORTEX_STATES[1]; }
};

// What a one-tile draw of frame(f) at pixel x with flip 0 leaves in D0.
constexpr uint32_t tile_d0(int16_t x, uint32_t f, uint8_t colour) {
    // The x takes 12 bits of the high word, so a negative x wraps. The low word keeps the
    // attribute's high byte and takes the colour as its low byte, or the frame's own when the
    // colour is 0. At x 150 with frame 1, colour 222 gives 0x009611DE and colour 0 gives
    // 0x00961101.
    return uint32_t(uint16_t(x) & 0xFFF) << 16 | ((0x1100 + f) & 0xFF00) | (colour ? colour : (0x1100 + f) & 0xFF);
}

// ---- glow carrier -----------------------------------------------------------------

TEST_F(CarrierBroods, TheGlowCarrierStartsWithTwiceItsItemAsItsDelay) {
    // Item 0 is the special case: its delay is 0 and the carrier will not leave its script. Item 3
    // gives a delay of 6.
    for (const uint8_t item : {0, 3}) {
        SCOPED_TRACE(int(item));
        const uint32_t o = put_obj(hm, 3, 0, GameObj{}.handler(GLOW_START).item(item).pixel_x(200));
        native_regs_t in{};
        const RowResult r = run_fn(GLOW_START, o, &in);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(hm.ram32(o), GLOW_CARRIER_MAIN);
        EXPECT_EQ(byte(o, DELAY), 2 * item);
        EXPECT_EQ(byte(o, OBJ_COLOUR), 222);
        EXPECT_EQ(word(o, ZOOM), 0x8080);
        EXPECT_EQ(obj(o).frame(), frame(1));
        EXPECT_EQ(hm.ram32(o + 68), GLOW_CARRIER_SCRIPT);
        EXPECT_EQ(r.regs.d[0], (in.d[0] & 0xFFFF0000) | 0x3A00 | item);
        EXPECT_EQ(r.regs.d[1], in.d[1]);
        EXPECT_EQ(r.regs.a[1], GLOW_CARRIER_FRAME + 6);
    }
}

TEST_F(CarrierBroods, TheGlowCarrierWaitsShrinksGlowsFiftyFramesReleasesItsGunnerAndEnds) {
    // Item 2 gives a delay of 4 frames, which is the number of frames expected in sub-state 2
    // below.
    const uint32_t o = put_obj(hm, 3, 0, GameObj{}.handler(GLOW_START).item(2).flags(WAIT_ONSCREEN).x(fix(150)).y(fix(90)));
    ASSERT_TRUE(run_fn(GLOW_START, o).done());
    std::vector<uint8_t> subs;
    std::vector<size_t> draws;
    // The limit of 200 only stops a carrier that fails to end. A correct run leaves the main state
    // after 90 frames.
    for (int f = 0; f < 200 && hm.ram32(o) == GLOW_CARRIER_MAIN; f++) {
        // Put back every frame so that `tiles_from` counts the tiles of this frame alone.
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        ASSERT_TRUE(run_fn(GLOW_CARRIER_MAIN, o).done()) << f;
        subs.push_back(byte(o, SUB));
        draws.push_back(tiles_from(SPRITE_FIRST).size());
    }
    ASSERT_EQ(hm.ram32(o), OBJ_DYING1);
    auto frames_in = [&](uint8_t s) { return std::count(subs.begin(), subs.end(), s); };
    // By the sub-state each frame leaves: armed at once, 4 frames of delay,
    // 32 of shrinking, 50 of glow and the spawn, one frame in sub-state 5
    // and the end.
    EXPECT_EQ(subs.front(), 2);
    EXPECT_EQ(frames_in(2), 4);
    // The zoom starts at 0x8080 and both bytes lose 4 a frame: 0x80 is 128, and 128 / 4 is 32
    // frames.
    EXPECT_EQ(frames_in(3), 32);
    // The glow counter gains 5 in both bytes each frame, so it takes 50 frames to reach 0xFAFA
    // (250). The frame in which the shrinking ends already leaves sub-state 4, which makes 51.
    EXPECT_EQ(frames_in(4), 51);
    EXPECT_EQ(frames_in(5), 3);
    EXPECT_EQ(subs.size(), 90u);
    // Two tiles mean that glow and plain sprite were both drawn, which happens only while the
    // counter is still rising.
    EXPECT_EQ(std::count(draws.begin(), draws.end(), 2u), 50);  // the glow over the sprite
    EXPECT_EQ(draws[87], 1u);                                    // the spawn frame draws once
    EXPECT_EQ(draws.back(), 0u);
    const std::vector<uint32_t> gunners = live_in(5, GLOW_CARRIER_MEMBER_START);
    ASSERT_EQ(gunners.size(), 1u);
    // The gunner appears 7 pixels left of and above the carrier: 150 - 7 and 90 - 7.
    EXPECT_EQ(obj(gunners[0]).pixel_x(), 143);
    EXPECT_EQ(obj(gunners[0]).pixel_y(), 83);
    EXPECT_EQ(obj(gunners[0]).item(), 0);
    // The glow counter is a word: the bytes after it are left alone.
    EXPECT_EQ(byte(o, GLOW_COUNTER + 2), unset_byte(GLOW_COUNTER + 2));
    EXPECT_EQ(byte(o, GLOW_COUNTER + 3), unset_byte(GLOW_COUNTER + 3));
}

// Dormant, it arms once its script's x comes within 400 - 64 pixels.
TEST_F(CarrierBroods, TheGlowCarrierArmsOnScreen) {
    // 400 - 64 is 336, and the limit itself is outside: 335 arms, 336 does not.
    for (const auto& [x, armed] : {std::pair{int16_t(335), true}, std::pair{int16_t(336), false}}) {
        const uint32_t o = put_obj(hm, 3, 0, at_150(GLOW_CARRIER_MAIN, 0, 1).pos_x(fix(x)).flags(WAIT_ONSCREEN));
        // The delay must not be 0 here. With one set, arming goes on to sub-state 2 within the
        // same frame; without one the carrier would stop in sub-state 1.
        hm.put8(o + DELAY, 4);
        ASSERT_TRUE(run_fn(GLOW_CARRIER_MAIN, o).done()) << x;
        EXPECT_EQ(byte(o, SUB), armed ? 2 : 0) << x;
        EXPECT_EQ(byte(o, OBJ_FLAGS), armed ? STEP_DONE : WAIT_ONSCREEN) << x;
    }
}

TEST_F(CarrierBroods, AGlowCarrierWithoutAnItemStaysOnItsScript) {
    const uint32_t o = put_obj(hm, 3, 0, GameObj{}.handler(GLOW_START).item(0).flags(WAIT_ONSCREEN).x(fix(150)).y(fix(90)));
    ASSERT_TRUE(run_fn(GLOW_START, o).done());
    // 120 frames are more than the 90 a carrier with item 2 needs from start to end, so one that
    // shrank or glowed here would be noticed.
    for (int f = 0; f < 120; f++) ASSERT_TRUE(run_fn(GLOW_CARRIER_MAIN, o).done());
    EXPECT_EQ(hm.ram32(o), GLOW_CARRIER_MAIN);
    EXPECT_EQ(byte(o, SUB), 1);
    EXPECT_EQ(word(o, ZOOM), 0x8080);
    EXPECT_TRUE(live_in(5, GLOW_CARRIER_MEMBER_START).empty());
}

TEST_F(CarrierBroods, GlowCarrierRegistersByPath) {
    // The low word 0xBEEF is there to be recognised. A path that leaves the scroll in D0 shows it
    // whole, while the unknown sub-state overwrites only the low word and leaves 0x00030006.
    const uint32_t scroll_y = 0x00030000 | 0xBEEF;
    const uint32_t o = obj_addr(3, 0);
    // Shaking with the zoom 0x1010 shrunk to 0x0C0C: index NOT 0x0C; the
    // first glow frame: index -0 - 6.
    const uint32_t l_shrink = depth_scale(0xF3), l_glow = depth_scale(0xFA);
    // The scale is shifted left by 4 and its words are swapped, so the whole pixels end in the low
    // word and the fraction in the high one. For example 0x1234 becomes 0x00012340 and then
    // 0x23400001, a shift of 1 pixel.
    const uint32_t e_shrink = l_shrink << 20 | ((l_shrink >> 12) & 0xFFFF);
    const uint32_t e_glow = l_glow << 20 | ((l_glow >> 12) & 0xFFFF);
    // Only the low word is added to x. The high word, the fraction, is what remains in D1 once the
    // draw has cleared the low half.
    const int16_t sx = int16_t(150 + int16_t(e_shrink)), gx = int16_t(150 + int16_t(e_glow));
    // The expected registers are functions because some paths leave a register as it was on entry,
    // and those values are known only after `run_fn` has filled `in`.
    struct Case {
        const char* what;
        uint8_t sub;
        std::function<void()> setup;
        std::function<uint32_t(const native_regs_t& in)> d0, d1, a1;
    };
    auto entry_a1 = [](const native_regs_t& in) { return in.a[1]; };
    auto entry_d1 = [](const native_regs_t& in) { return in.d[1]; };
    // A one-tile draw with flip 0 clears D1's low word.
    auto drawn_d1 = [](const native_regs_t& in) { return in.d[1] & 0xFFFF0000; };
    // Each tile takes 16 bytes in the sprite list and A1 ends just past the last one, so A1 also
    // tells how many tiles were drawn.
    auto sprites_after = [](uint32_t n) { return [n](const native_regs_t&) { return SPRITE_FIRST + 16 * n; }; };
    const Case cases[] = {
        {"scripted, drawn with its colour", 1, [] {}, [](const native_regs_t&) { return tile_d0(150, 1, 222); },
         drawn_d1, sprites_after(1)},
        {"shaking: D1 enters the draw with the shake", 3, [&] { hm.put16(o + ZOOM, 0x1010); },
         [&](const native_regs_t&) { return tile_d0(sx, 1, 222); },
         [&](const native_regs_t&) { return e_shrink & 0xFFFF0000; }, sprites_after(1)},
        {"glowing over the plain sprite", 4, [&] { hm.put16(o + GLOW_COUNTER, 0); },
         [&](const native_regs_t&) { return tile_d0(gx, 1, 222); },
         [&](const native_regs_t&) { return e_glow & 0xFFFF0000; }, sprites_after(2)},
        {"glow full, gunner spawned", 4, [&] { hm.put16(o + GLOW_COUNTER, 0xFAFA); },
         [](const native_regs_t&) { return obj_addr(5, 0); }, drawn_d1,
         [](const native_regs_t&) { return obj_addr(5, 0); }},
        {"glow full, no room for the gunner", 4,
         [&] {
             // The spawn tries group 5 and then group 6, so both must be full before it fails. D0
             // then holds 0xFFFFFFFF, while A1 still points past the one sprite drawn before the
             // attempt.
             hm.put16(o + GLOW_COUNTER, 0xFAFA);
             fill_group(5);
             fill_group(6);
         },
         [](const native_regs_t&) { return 0xFFFFFFFFu; }, drawn_d1, sprites_after(1)},
        {"unknown sub-state: nothing drawn", 6, [] {},
         [&](const native_regs_t&) { return (scroll_y & 0xFFFF0000) | 6; }, entry_d1, entry_a1},
        // The motion op is the byte at +32: the one after it does not start a motion step.
        {"off screen", 1, [&] { hm.put8(o + OBJ_FLAGS, OFFSCREEN); hm.put8(o + 33, 0x44); },
         [&](const native_regs_t&) { return scroll_y; }, entry_d1, entry_a1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        pool_all_free(hm);
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        hm.put32(RAM_SCROLL_VEL_Y, scroll_y);
        // The script y is placed ahead by exactly one scroll step, so the scroll brings it back to
        // 100 for the draw.
        put_obj(hm, 3, 0, at_150(GLOW_CARRIER_MAIN, k.sub, 1).colour(222).pos_y(fix(100) + scroll_y));
        hm.put16(o + ZOOM, 0x8080);
        // Runs after the record and its zoom are written, because a case replaces some of those
        // bytes.
        k.setup();
        native_regs_t in{};
        const RowResult r = run_fn(GLOW_CARRIER_MAIN, o, &in);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(r.regs.d[0], k.d0(in));
        EXPECT_EQ(r.regs.d[1], k.d1(in));
        EXPECT_EQ(r.regs.a[1], k.a1(in));
    }
    hm.put32(RAM_SCROLL_VEL_Y, 0);
}

// Glowing: the plain sprite first, without colour or zoom, then the glow in its colour one
// step larger.
TEST_F(CarrierBroods, TheGlowDrawsThePlainSpriteUnderIt) {
    const uint32_t o = obj_addr(3, 0);
    hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
    // A wait step running: the zoom is a word, the motion op after it stays.
    put_obj(hm, 3, 0, at_150(GLOW_CARRIER_MAIN, 4, 1).colour(0x35).move_op(OP_WAIT).move_count(4000));
    hm.put16(o + ZOOM, 0x8080);
    hm.put16(o + GLOW_COUNTER, 0x1010);
    ASSERT_TRUE(run_fn(GLOW_CARRIER_MAIN, o).done());
    EXPECT_EQ(obj(o).move_op(), OP_WAIT);
    ASSERT_EQ(tiles_from(SPRITE_FIRST).size(), 2u);
    // The first entry in the list is the plain sprite. Its zoom word is 0 although the record's
    // zoom is 0x8080, so the record's zoom is not passed to it.
    EXPECT_EQ(hm.ram16(SPRITE_FIRST + 2), 0) << "zoom";
    EXPECT_EQ(hm.ram16(SPRITE_FIRST + 8), uint16_t(tile_d0(0, 1, 0))) << "the frame's own colour";
    // The counter is raised before the glow is drawn, so the sprite already has the new value:
    // 0x1010 + 0x0505 is 0x1515.
    EXPECT_EQ(hm.ram16(SPRITE_FIRST + 16 + 2), 0x1515);
    // The glow is drawn in colour 222, not in the 0x35 of the record, so its attribute is 0x11DE
    // against 0x1101 for the plain sprite.
    EXPECT_EQ(hm.ram16(SPRITE_FIRST + 16 + 8), uint16_t(tile_d0(0, 1, 222)));
    EXPECT_EQ(word(o, GLOW_COUNTER), 0x1515);
}

TEST_F(CarrierBroods, AFullGlowWithoutRoomEndsTheCarrierOnItsNextFrame) {
    put_obj(hm, 3, 0, at_150(GLOW_CARRIER_MAIN, 4, 1));
    const uint32_t o = obj_addr(3, 0);
    hm.put16(o + GLOW_COUNTER, 0xFAFA);
    fill_group(5);
    fill_group(6);
    ASSERT_TRUE(run_fn(GLOW_CARRIER_MAIN, o).done());
    // A failed spawn does not advance the sub-state. The off-screen bit set in this frame is what
    // ends the carrier in the next.
    EXPECT_EQ(byte(o, SUB), 4);
    EXPECT_EQ(byte(o, OBJ_FLAGS), OFFSCREEN) << "only the off-screen bit is added";
    ASSERT_TRUE(run_fn(GLOW_CARRIER_MAIN, o).done());
    EXPECT_EQ(hm.ram32(o), OBJ_DYING1);
    // A glowing carrier whose frame cannot be drawn leaves the frame to the interpreter.
    put_obj(hm, 3, 0, at_150(GLOW_CARRIER_MAIN, 4, 1).frame(0x0E7F00));
    EXPECT_FALSE(run_fn(GLOW_CARRIER_MAIN, o).done());
}

// ---- type-35 gunner ---------------------------------------------------------------

TEST_F(CarrierBroods, TheGunnerFiresWhenItsAimAllowsAndCoolsDownThirtyFrames) {
    const uint32_t g = put_obj(hm, 5, 0, GameObj{}.handler(GLOW_CARRIER_MEMBER_START).x(fix(150)).y(fix(100)));
    native_regs_t in{};
    RowResult r = run_fn(GLOW_CARRIER_MEMBER_START, g, &in);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(hm.ram32(g), GLOW_CARRIER_MEMBER_MAIN);
    EXPECT_EQ(obj(g).coll_flags(), 0x06);
    EXPECT_EQ(r.regs.d[0], (in.d[0] & 0xFFFF0000) | 0x0012);
    EXPECT_EQ(r.regs.a[1], ROM_MEMBER_TABLE + 8);
    EXPECT_EQ(r.regs.d[1], in.d[1]);

    // The other table stays at 0, so a gunner reading the wrong one would not fire at all.
    fire_chances(2000, 0);  // the gunner aims by the players' table
    ASSERT_TRUE(run_fn(GLOW_CARRIER_MEMBER_MAIN, g).done());
    EXPECT_EQ(byte(g, SUB), 1);  // armed at once: no wait was set
    std::vector<int> shot_frames;
    for (int f = 0; f < 40; f++) {
        // The shots are not run in this loop and stay in the pool, so a higher count means that
        // this frame fired.
        const size_t before = live_in(9, SHOT_STATE_LAUNCHED).size();
        r = run_fn(GLOW_CARRIER_MEMBER_MAIN, g);
        ASSERT_TRUE(r.done());
        if (live_in(9, SHOT_STATE_LAUNCHED).size() > before) shot_frames.push_back(f);
        // The game's own show code leaves fixed registers, whatever the frame.
        EXPECT_EQ(r.regs.d[0], 0x0000FFFFu);
        EXPECT_EQ(r.regs.d[1], 0x0001FFFFu);
        EXPECT_EQ(r.regs.a[1], hm.ram32(RAM_SPRITE_PTR));
    }
    // A delay of 1 fires in the aiming frame; then 30 frames of cool-down.
    EXPECT_EQ(shot_frames, (std::vector<int>{0, 31}));
    const uint32_t shot = live_in(9, SHOT_STATE_LAUNCHED)[0];
    // The shot starts 16 pixels right of and below the gunner's corner, at 150 + 16 and 100 + 16.
    EXPECT_EQ(obj(shot).pixel_x(), 166);
    EXPECT_EQ(obj(shot).pixel_y(), 116);
    // The word at +88 is the shot's direction, taken over from the angle the gunner stored when it
    // aimed.
    EXPECT_EQ(word(shot, 88), word(g, AIM));
    EXPECT_EQ(word(shot, 16), 0);

    // A longer delay counts down without aiming again: it fires two frames after the aim.
    put_mover(hm, ROM_MEMBER_RECORD, {.hp = 3, .fire_bias = -1000, .fire_delay = 3});
    pool_all_free(hm);
    put_obj(hm, 5, 0, GameObj{}.handler(GLOW_CARRIER_MEMBER_START).x(fix(150)).y(fix(100)));
    ASSERT_TRUE(run_fn(GLOW_CARRIER_MEMBER_START, g).done());
    ASSERT_TRUE(run_fn(GLOW_CARRIER_MEMBER_MAIN, g).done());
    shot_frames.clear();
    for (int f = 0; f < 5; f++) {
        const size_t before = live_in(9, SHOT_STATE_LAUNCHED).size();
        // Both lists are emptied before each call, so finding exactly one entry means the gunner
        // adds itself once a frame.
        put_coll_list(hm, COLL_TARGETS, {});
        put_coll_list(hm, COLL_HAZARDS, {});
        ASSERT_TRUE(run_fn(GLOW_CARRIER_MEMBER_MAIN, g).done());
        if (live_in(9, SHOT_STATE_LAUNCHED).size() > before) shot_frames.push_back(f);
        EXPECT_EQ(coll_list(hm, COLL_TARGETS), std::vector<uint32_t>{g}) << "on both lists every frame";
        EXPECT_EQ(coll_list(hm, COLL_HAZARDS), std::vector<uint32_t>{g});
    }
    EXPECT_EQ(shot_frames, (std::vector<int>{2}));

    // The vertical scroll carries its script position; the horizontal one does not.
    hm.put32(RAM_SCROLL_VEL_Y, 0x00011234);
    // The horizontal scroll from the constructor, 0x00024000, is still on, so an unchanged x is a
    // real result. The vertical step has a fraction (0x1234) to show that the whole 16.16 value is
    // subtracted and not just its pixels.
    const int32_t px = obj(g).pos_x(), py = obj(g).pos_y();
    ASSERT_TRUE(run_fn(GLOW_CARRIER_MEMBER_MAIN, g).done());
    EXPECT_EQ(obj(g).pos_y(), py - 0x00011234);
    EXPECT_EQ(obj(g).pos_x(), px);
    hm.put32(RAM_SCROLL_VEL_Y, 0);
}

// Three ways to end. Being caught pays player 2 and leaves no blast, with clear-all deciding only
// between dying at once and being pulled in. Running out of hit points pays the player who hit it.
// Clear-all alone pays nobody but still makes the blast.
TEST_F(CarrierBroods, GunnerEnds) {
    struct Case {
        const char* what;
        bool vortex, clear_all;
        // Raw 16.16 values: -5 is a tiny fraction below zero, not five points. Zero already counts
        // as destroyed.
        int32_t hp;
        bool room;
        uint32_t killer_points, scoring_points;
        bool blast;
    } cases[] = {
        {"caught", true, false, fix(3), true, 0, 500, false},
        {"caught under clear-all", true, true, fix(3), true, 0, 500, false},
        {"destroyed", false, false, 0, true, 500, 0, true},
        {"destroyed, no room for the blast", false, false, -5, false, 500, 0, false},
        {"cleared", false, true, fix(3), true, 0, 0, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        next_case(k.vortex, k.clear_all);
        if (!k.room) {
            // A blast goes to group 3 or, failing that, to group 4. With both full the gunner
            // still dies and pays its points, and the failed spawn leaves 0xFFFFFFFF in D0.
            fill_group(3);
            fill_group(4);
        }
        const uint32_t g = put_obj(hm, 5, 0, at_150(GLOW_CARRIER_MEMBER_MAIN, 1).hp(k.hp).colour(0x40).hit_by(2).hit_partner(PLAYER_RECS[0]));
        // The words at +88 and +96 are direction and speed. The blast must take both over so that
        // it drifts on as the gunner did.
        hm.put16(g + 88, 33);
        hm.put16(g + 96, 4);
        native_regs_t in{};
        const RowResult r = run_fn(GLOW_CARRIER_MEMBER_MAIN, g, &in);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(score(0), k.killer_points);
        EXPECT_EQ(score(1), k.scoring_points);
        EXPECT_EQ(r.regs.d[1], in.d[1]);
        // Without room the groups keep records of earlier cases.
        const std::vector<uint32_t> blasts = live_in(3, EXPL_STATE_DESTROYED_SPREAD);
        if (k.room) {
            ASSERT_EQ(blasts.size(), k.blast ? 1u : 0u);
        }
        if (k.vortex) {
            EXPECT_EQ(byte(g, OBJ_COLOUR), 0x21);
            // The award is the last thing to write D0 on this path, so the 500 points are still in
            // it.
            EXPECT_EQ(r.regs.d[0], 500u);
            EXPECT_EQ(r.regs.a[1], in.a[1]);
            EXPECT_TRUE(k.clear_all ? hm.ram32(g) == OBJ_DYING1 : pulled_in(g)) << hex(hm.ram32(g));
            continue;
        }
        EXPECT_EQ(hm.ram32(g), OBJ_DYING1);
        if (!k.blast) {
            EXPECT_EQ(r.regs.d[0], 0xFFFFFFFFu);
            EXPECT_EQ(r.regs.a[1], in.a[1]);
            continue;
        }
        EXPECT_EQ(r.regs.d[0], blasts[0]);
        EXPECT_EQ(r.regs.a[1], blasts[0]);
        EXPECT_EQ(obj(blasts[0]).pixel_x(), 166);
        EXPECT_EQ(obj(blasts[0]).pixel_y(), 116);
        EXPECT_EQ(word(blasts[0], 88), 33);
        EXPECT_EQ(word(blasts[0], 96), 4);
    }
    set_vortex(false);
    set_clear_all(false);
}

TEST_F(CarrierBroods, UnknownSubStatesDeclineForTheGunnerAndTheBroodOnly) {
    // Sub-state 3 is one the gunner does not know. Declining means the frame is left to the
    // interpreter, and the record must not have been changed by then.
    put_obj(hm, 5, 0, at_150(GLOW_CARRIER_MEMBER_MAIN, 3));
    EXPECT_TRUE(declined_clean(run_fn(GLOW_CARRIER_MEMBER_MAIN, obj_addr(5, 0))));
    const uint32_t carrier = put_obj(hm, 4, 0, GameObj{}.handler(CARRIER).timer_byte(1));
    put_obj(hm, 5, 0, at_150(BROOD, 3).parent(carrier));
    EXPECT_TRUE(declined_clean(run_fn(BROOD, obj_addr(5, 0))));
    put_obj(hm, 5, 0, at_150(GUNSHIP_MEMBER_MAIN, 3).parent(carrier));
    // The same value in a squadron member is accepted and the frame is handled natively.
    EXPECT_TRUE(run_fn(GUNSHIP_MEMBER_MAIN, obj_addr(5, 0)).done());
}

// A due script step that cannot be decoded declines every scripted state,
// the glow carrier only while its script runs (sub-states 0 to 2).
TEST_F(CarrierBroods, ScriptStepsTheyCannotDecodeDecline) {
    // An operation word of 0xFFFF cannot be decoded. The step-done flag on the records below makes
    // the next step due at once, so the routine has to read it in its first frame.
    constexpr uint32_t BAD_SCRIPT = 0x0E0A00;
    hm.poke_rom16(BAD_SCRIPT, 0xFFFF);
    const uint32_t carrier = put_obj(hm, 4, 0, GameObj{}.handler(CARRIER).timer_byte(1).player_index(2));
    const struct {
        uint32_t row;
        uint8_t sub;
        bool declines;
    } cases[] = {{GLOW_CARRIER_MAIN, 0, true}, {GLOW_CARRIER_MAIN, 2, true}, {GLOW_CARRIER_MAIN, 5, false}, {GLOW_CARRIER_MEMBER_MAIN, 1, true}, {GUNSHIP_MEMBER_MAIN, 1, true},
                 {BROOD, 2, true}};
    for (const auto& k : cases) {
        SCOPED_TRACE(hex(k.row) + " in " + std::to_string(k.sub));
        const uint32_t o = put_obj(hm, 5, 0, at_150(k.row, k.sub).parent(carrier).script(BAD_SCRIPT).flags(STEP_DONE)
                                                 .aux(5));
        const RowResult r = run_fn(k.row, o);
        if (k.declines) {
            EXPECT_TRUE(declined_clean(r));
            continue;
        }
        ASSERT_TRUE(r.done());
        EXPECT_EQ(obj(o).script(), BAD_SCRIPT) << "not stepped";
        // The 5 given through `aux` has gone down by one, which shows that sub-state 5 ran its own
        // countdown while leaving the script alone.
        EXPECT_EQ(byte(o, COUNTDOWN), 4) << "counting down to its end";
        EXPECT_EQ(byte(o, OBJ_FLAGS) & OFFSCREEN, 0);
    }
}

// The gunner still right of its arming span keeps waiting; with nobody in play
// its aim sets no delay and nothing fires; leaving the screen with its check
// armed ends it without points or a blast. A brood member leaving counts the
// carrier down and cancels the brood's bonus.
TEST_F(CarrierBroods, GunnerAndBroodWaitAimAtNobodyAndLeave) {
    const uint32_t g = obj_addr(5, 0);
    // 336 is the first x that does not arm, the same limit as for the carrier. The unchanged flag
    // shows that the gunner is still waiting.
    put_obj(hm, 5, 0, at_150(GLOW_CARRIER_MEMBER_MAIN, 0).pos_x(fix(336)).flags(WAIT_ONSCREEN));
    ASSERT_TRUE(run_fn(GLOW_CARRIER_MEMBER_MAIN, g).done());
    EXPECT_EQ(byte(g, SUB), 0);
    EXPECT_EQ(byte(g, OBJ_FLAGS), WAIT_ONSCREEN);

    // The chances are high enough to fire, so the lack of a shot can only come from there being
    // nobody to aim at.
    fire_chances(2000, 0);
    put_player(hm, 0, PlayerRec{}.lives(-1).score(0));
    put_obj(hm, 5, 0, at_150(GLOW_CARRIER_MEMBER_MAIN, 1));
    for (int f = 0; f < 3; f++) ASSERT_TRUE(run_fn(GLOW_CARRIER_MEMBER_MAIN, g).done());
    EXPECT_EQ(byte(g, SUB), 1);
    EXPECT_EQ(byte(g, COUNTDOWN), 0);
    EXPECT_TRUE(live_in(9, SHOT_STATE_LAUNCHED).empty());

    put_player(hm, 0, PlayerRec{}.lives(2).pixel_x(100).pixel_y(150).score(0));
    // The off-screen check bit makes a position beyond the screen end the gunner. A hit by player
    // 1 is recorded too, to show that leaving pays nothing even then.
    put_obj(hm, 5, 0, at_150(GLOW_CARRIER_MEMBER_MAIN, 1).flags(CHECK_OFFSCREEN).pos_x(fix(400)).pos_y(fix(300)).hit_by(2)
                          .hit_partner(PLAYER_RECS[0]));
    ASSERT_TRUE(run_fn(GLOW_CARRIER_MEMBER_MAIN, g).done());
    EXPECT_EQ(hm.ram32(g), OBJ_DYING1);
    EXPECT_TRUE(live_in(3, EXPL_STATE_DESTROYED_SPREAD).empty());
    EXPECT_EQ(score(0), 0u);

    // The 2 set through `player_index` is the byte at +34, where a carrier keeps the number of
    // brood members still alive. One leaving makes it 1 and sets bit 0 of the flags, which later
    // withholds the bonus from the last member destroyed.
    const uint32_t c = put_obj(hm, 4, 0, GameObj{}.handler(CARRIER).timer_byte(0).flags(0).player_index(2));
    // It carries item 6 so that the check for items below means something: a member that leaves
    // takes its item with it.
    put_obj(hm, 5, 0, at_150(BROOD, 2).parent(c).flags(CHECK_OFFSCREEN).pos_x(fix(400)).pos_y(fix(300)).item(6));
    ASSERT_TRUE(run_fn(BROOD, g).done());
    EXPECT_EQ(hm.ram32(g), OBJ_DYING1);
    EXPECT_EQ(byte(c, 34), 1);
    EXPECT_EQ(byte(c, OBJ_FLAGS), 1) << "the escape flag";
    EXPECT_TRUE(live_in(3, EXPL_STATE_DESTROYED_SPREAD).empty());
    EXPECT_TRUE(live_in(0, OBJ_STATE_ITEM).empty());
}

// Every flashing state flashes while hit (the glow carrier does not flash).
TEST_F(CarrierBroods, EveryFlashingStateFlashesWhileHit) {
    const auto run = [this](uint32_t r, uint32_t a) { return run_fn(r, a); };
    // Parents are needed because squadron and brood members reach theirs through a pointer in the
    // record. It sits in slot 1, as slot 0 of group 4 is used by the carrier under test.
    const uint32_t carrier = put_obj(hm, 4, 1, GameObj{}.handler(CARRIER).timer_byte(1).player_index(3).item(0));
    const uint32_t leader = put_obj(hm, 7, 0, GameObj{}.handler(LEADER).player_index(3));
    const struct {
        uint32_t row, group, slot;
        GameObj o;
    } cases[] = {
        {GLOW_CARRIER_MEMBER_MAIN, 5, 0, at_150(GLOW_CARRIER_MEMBER_MAIN, 2).aux(9)},
        {GUNSHIP, 5, 2, at_150(GUNSHIP, 0)},
        {GUNSHIP_MEMBER_MAIN, 5, 0, at_150(GUNSHIP_MEMBER_MAIN, 2).parent(leader)},
        {CARRIER, 4, 0, at_150(CARRIER, 1)},
        {BROOD, 5, 0, at_150(BROOD, 2).parent(carrier).fire_point(0)},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(hex(k.row));
        // The base colour is changed to 0x2C, away from the 0x21 of `at_150`, so the colour that
        // comes back can be told from the one it started with.
        expect_hit_flash(hm, run, k.row, k.group, k.slot, GameObj(k.o).base_colour(0x2C));
        EXPECT_EQ(obj(obj_addr(k.group, k.slot)).pos_x(), fix(150)) << "the x scroll does not carry it";
    }
}

// With the first group of each pair full, every spawn goes to the second.
TEST_F(CarrierBroods, SpawnsSpillIntoTheNextGroup) {
    const uint32_t leader = put_obj(hm, 7, 0, GameObj{}.handler(LEADER).player_index(3));
    const uint32_t carrier = put_obj(hm, 4, 1, GameObj{}.handler(CARRIER).timer_byte(1).player_index(3).item(0));
    // Explosions into group 4.
    const struct {
        uint32_t row, blast;
        GameObj o;
        // How far the blast lies from the record's corner, on both axes: 16 pixels, but only 8 for
        // a brood member.
        int16_t offset;
    } blasts[] = {
        {GLOW_CARRIER_MEMBER_MAIN, EXPL_STATE_DESTROYED_SPREAD, at_150(GLOW_CARRIER_MEMBER_MAIN, 1), 16},
        {GUNSHIP_MEMBER_MAIN, EXPL_STATE_FLASH_SPREAD, at_150(GUNSHIP_MEMBER_MAIN, 1).parent(leader), 16},
        {CARRIER, EXPL_STATE_DESTROYED_SPREAD, at_150(CARRIER, 1), 16},
        {BROOD, EXPL_STATE_DESTROYED_SPREAD, at_150(BROOD, 2).parent(carrier), 8},
    };
    for (const auto& k : blasts) {
        SCOPED_TRACE(hex(k.row));
        pool_all_free(hm);
        // Freeing the pool frees the parents too. They go back into the same slots because the
        // parent pointers in the table were built from those addresses.
        put_obj(hm, 7, 0, obj(leader));
        put_obj(hm, 4, 1, obj(carrier));
        fill_group(3);
        const uint32_t o = put_obj(hm, 5, 0, GameObj(k.o).hp(0).item(0));
        ASSERT_TRUE(run_fn(k.row, o).done());
        ASSERT_EQ(live(4, k.blast).size(), 1u);
        EXPECT_EQ(obj(live(4, k.blast)[0]).pixel_x(), 150 + k.offset);
        EXPECT_EQ(obj(live(4, k.blast)[0]).pixel_y(), 100 + k.offset);
    }
    // Shots into group 10.
    const struct {
        uint32_t row;
        GameObj o;
        int16_t players_table, own_table;
        // A gunner with a countdown of 1 fires when it runs out, without needing a chance table. A
        // squadron member aims again at that moment, so its aim has to be allowed, and a brood
        // member starts at 0 and both aims and fires in this frame.
        int16_t offset;
    } shots[] = {
        {GLOW_CARRIER_MEMBER_MAIN, at_150(GLOW_CARRIER_MEMBER_MAIN, 1).aux(1), 0, 0, 16},
        {GUNSHIP_MEMBER_MAIN, at_150(GUNSHIP_MEMBER_MAIN, 1).parent(leader).aux(1), 2000, 0, 16},
        {BROOD, at_150(BROOD, 2).parent(carrier), 0, 2000, 8},
    };
    // Used when the squadron member aims before its shot. The constructor's bias of -1000 is
    // turned round here so that this aim is allowed.
    put_mover(hm, GUNSHIP_SHOT_RECORD, {.fire_bias = 1000, .fire_delay = 7});
    for (const auto& k : shots) {
        SCOPED_TRACE(hex(k.row));
        pool_all_free(hm);
        put_obj(hm, 7, 0, obj(leader));
        put_obj(hm, 4, 1, obj(carrier));
        fill_group(9);
        fire_chances(k.players_table, k.own_table);
        const uint32_t o = put_obj(hm, 5, 0, k.o);
        ASSERT_TRUE(run_fn(k.row, o).done());
        ASSERT_EQ(live(10, SHOT_STATE_LAUNCHED).size(), 1u);
        EXPECT_EQ(obj(live(10, SHOT_STATE_LAUNCHED)[0]).pixel_x(), 150 + k.offset);
        EXPECT_EQ(obj(live(10, SHOT_STATE_LAUNCHED)[0]).pixel_y(), 100 + k.offset);
    }
    // The caught carrier's ghost into group 10.
    pool_all_free(hm);
    fill_group(9);
    set_vortex(true);
    const uint32_t c = put_obj(hm, 4, 0, at_150(CARRIER, 1).player_index(3));
    ASSERT_TRUE(run_fn(CARRIER, c).done());
    set_vortex(false);
    ASSERT_EQ(live(10, GHOST).size(), 1u);
    EXPECT_EQ(obj(live(10, GHOST)[0]).x(), fix(150));
    // The squadron leader's member and the glow carrier's gunner into group 6.
    pool_all_free(hm);
    fill_group(5);
    // The countdown of 1 runs out in the first call, so the leader releases a member at once.
    const uint32_t l = put_obj(hm, 7, 0, GameObj{}.handler(LEADER).counter(2).player_index(2).aux(1));
    ASSERT_TRUE(run_fn(LEADER, l).done());
    ASSERT_EQ(live(6, GUNSHIP_MEMBER_START).size(), 1u);
    EXPECT_EQ(obj(live(6, GUNSHIP_MEMBER_START)[0]).x(), fix(320));
    const uint32_t g = put_obj(hm, 3, 0, at_150(GLOW_CARRIER_MAIN, 4, 1));
    hm.put16(g + GLOW_COUNTER, 0xFAFA);
    ASSERT_TRUE(run_fn(GLOW_CARRIER_MAIN, g).done());
    ASSERT_EQ(live(6, GLOW_CARRIER_MEMBER_START).size(), 1u);
    EXPECT_EQ(byte(g, SUB), 5);
}

// ---- gunship and squadron ---------------------------------------------------------

TEST_F(CarrierBroods, AGunshipWhoseDueScriptStepCannotBeDecodedDeclines) {
    constexpr uint32_t BAD_SCRIPT = 0x0E0A00;
    hm.poke_rom16(BAD_SCRIPT, 0xFFFF);
    // The step-done flag makes the script step due in this frame. Without it the gunship could fly
    // on without reading the bad word.
    const uint32_t s = put_obj(hm, 5, 2, at_150(GUNSHIP, 0).script(BAD_SCRIPT).flags(OBJ_STEP_DONE));
    EXPECT_TRUE(declined_clean(run_fn(GUNSHIP, s)));
}

TEST_F(CarrierBroods, ADestroyedGunshipDropsItsItemAndGoesOnAsTheSquadronLeader) {
    // Both ways of losing the gunship end in the same leader. Clear-all only takes away the points
    // and the item, since the gunship still has its hit points then.
    for (const bool cleared : {false, true}) {
        SCOPED_TRACE(cleared ? "cleared" : "destroyed");
        next_case(false, cleared);
        const uint32_t s = put_obj(hm, 5, 2,
                                   at_150(GUNSHIP, 0).hp(cleared ? fix(3) : 0).item(4).hit_by(2).hit_partner(PLAYER_RECS[0]));
        // The blast keeps this speed but not the gunship's direction: its own is set to 180.
        hm.put16(s + 96, 6);
        const RowResult r = run_fn(GUNSHIP, s);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(score(0), cleared ? 0u : 3000u);
        const std::vector<uint32_t> blasts = live_in(3, EXPL_STATE_DESTROYED_SPREAD);
        ASSERT_EQ(blasts.size(), 1u);
        EXPECT_EQ(word(blasts[0], 88), 180);
        EXPECT_EQ(word(blasts[0], 96), 6);
        EXPECT_EQ(obj(blasts[0]).pixel_x(), 166);
        const std::vector<uint32_t> items = live(0, OBJ_STATE_ITEM);
        if (cleared) {
            EXPECT_TRUE(items.empty());
        } else {
            ASSERT_EQ(items.size(), 1u);
            // The item's parameter is whatever D0 holds, with the item number written over its low
            // byte. D0 still has the blast's address at that point, so the blast must be made
            // before the item.
            EXPECT_EQ(obj(items[0]).param(), (blasts[0] & 0xFFFFFF00) | 4);
        }
        EXPECT_EQ(hm.ram32(s), LEADER);
        EXPECT_EQ(obj(s).counter(), 9);  // spawn count: rank word 5 plus 4
        // The byte at +34 counts the members still alive and starts equal to the number to spawn.
        // The byte at +35 is the spawn countdown, and 1 makes the leader release its first member
        // in its next frame.
        EXPECT_EQ(byte(s, 34), 9);
        EXPECT_EQ(byte(s, 35), 1);
        EXPECT_EQ(obj(s).param(), work_block(5, 2));
        EXPECT_EQ(r.regs.d[0], blasts[0]);
        // The leader's record is the last one loaded, after the blast and the item, so its address
        // is what A1 is left with.
        EXPECT_EQ(r.regs.a[1], GUNSHIP_LEADER_RECORD);
    }
    set_clear_all(false);
}

TEST_F(CarrierBroods, GunshipRegistersOnItsOtherPaths) {
    const uint32_t s = obj_addr(5, 2);
    struct Case {
        const char* what;
        std::function<void()> setup;
        uint32_t state_after;
        std::function<uint32_t(const native_regs_t&)> d0, d1, a1;
    };
    const auto entry_a1 = [](const native_regs_t& in) { return in.a[1]; };
    const auto entry_d1 = [](const native_regs_t& in) { return in.d[1]; };
    const auto scroll = [this](const native_regs_t&) { return hm.ram32(RAM_SCROLL_VEL_Y); };
    const Case cases[] = {
        {"caught", [this] { set_vortex(true); }, VORTEX_STATES[0], [](const native_regs_t&) { return 3000u; },
         entry_d1, entry_a1},
        {"caught under clear-all",
         [this] {
             set_vortex(true);
             set_clear_all(true);
         },
         OBJ_DYING1, [](const native_regs_t&) { return 3000u; }, entry_d1, entry_a1},
        {"past the left edge", [this, s] { hm.put16(s + 58, uint16_t(-33)); }, OBJ_DYING1, scroll, entry_d1, entry_a1},
        {"past the left edge while its script moves it",
         [this, s] {
             // The word at +58 is the pixel part of the script's x. With a motion operation
             // running (the byte at +32), the step reads the gunship's record first and leaves its
             // address in A1, where the resting gunship leaves A1 as it was.
             hm.put16(s + 58, uint16_t(-33));
             hm.put8(s + 32, 20);
             hm.put16(s + 80, 100);
         },
         OBJ_DYING1, scroll, entry_d1, [](const native_regs_t&) { return ROM_GUNSHIP_RECORD; }},
        {"flying: drawn where its script put it",
         [this, s] {
             // The drawn position is moved away to (40, 30). Ending at x 150 proves that it is
             // copied from the script position before the draw.
             hm.put32(s + 20, fix(40));
             hm.put32(s + 24, fix(30));
         },
         GUNSHIP, [](const native_regs_t&) { return 0xFFFFu; },
         [](const native_regs_t&) { return 0x1FFFFu; }, [this](const native_regs_t&) { return hm.ram32(RAM_SPRITE_PTR); }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        pool_all_free(hm);
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        hm.put32(RAM_SCROLL_VEL_Y, 0x00011234);
        set_vortex(false);
        set_clear_all(false);
        put_obj(hm, 5, 2, at_150(GUNSHIP, 0).colour(0x40));
        put_coll_list(hm, COLL_TARGETS, {});
        put_coll_list(hm, COLL_HAZARDS, {});
        // Comes last, after the flags and the record have been reset, because a case overrides
        // exactly those.
        k.setup();
        native_regs_t in{};
        const RowResult r = run_fn(GUNSHIP, s, &in);
        ASSERT_TRUE(r.done());
        // Only a gunship flying on is put on the collision lists.
        const std::vector<uint32_t> listed =
            k.state_after == GUNSHIP ? std::vector<uint32_t>{s} : std::vector<uint32_t>{};
        EXPECT_EQ(coll_list(hm, COLL_TARGETS), listed);
        EXPECT_EQ(coll_list(hm, COLL_HAZARDS), listed);
        if (hm.ram8(RAM_BOMB_STATE) != 0) { EXPECT_EQ(obj(s).colour(), 0x21) << "caught in its base colour"; }
        EXPECT_TRUE(k.state_after == VORTEX_STATES[0] ? pulled_in(s) : hm.ram32(s) == k.state_after)
            << hex(hm.ram32(s));
        EXPECT_EQ(r.regs.d[0], k.d0(in));
        EXPECT_EQ(r.regs.d[1], k.d1(in));
        EXPECT_EQ(r.regs.a[1], k.a1(in));
        if (k.state_after != GUNSHIP) continue;
        EXPECT_EQ(obj(s).x(), fix(150));
        // The script position is carried by the vertical scroll first and copied to the drawn one
        // afterwards, so the scroll already shows in this frame.
        EXPECT_EQ(obj(s).y(), fix(100) - 0x00011234);
    }
    set_vortex(false);
    set_clear_all(false);
    hm.put32(RAM_SCROLL_VEL_Y, 0);
}

TEST_F(CarrierBroods, TheLeaderReleasesMembersAtTheRightEdgeEveryTenFramesAndTheLastCarriesItsItem) {
    const uint32_t l = put_obj(hm, 5, 2, GameObj{}.handler(LEADER).counter(3).aux(1).item(6));
    // Set apart from the 3 left to spawn in `counter`: this one counts the members alive and is
    // lowered only when one ends or cannot be spawned.
    hm.put8(l + 34, 3);
    hm.put16(RAM_RNG3_SEED, 0x1234);  // draws 0x5B, 0xC7, 0xE3: above and below the middle
    std::vector<uint32_t> members;
    // 21 frames are just enough to reach the third release in frame 20, after those in frames 0
    // and 10.
    for (int f = 0; f < 21; f++) {
        // The number is drawn in advance and the seed put back, so the leader draws the same one.
        // The low byte less 128 is the height offset: 0x5B is 91 and gives -37, so that member
        // appears at y 116 - 37 = 79, while 0xC7 gives +71 and y 187.
        const uint16_t seed = hm.ram16(RAM_RNG3_SEED);
        const int16_t offset = int16_t(int32_t(Rng_Mix1D60(&ctx) & 0xFF) - 128);
        hm.put16(RAM_RNG3_SEED, seed);
        native_regs_t in{};
        const RowResult r = run_fn(LEADER, l, &in);
        ASSERT_TRUE(r.done());
        uint32_t fresh = 0;
        for (const uint32_t a : live_in(5, GUNSHIP_MEMBER_START))
            if (std::find(members.begin(), members.end(), a) == members.end()) fresh = a;
        if (fresh == 0) {
            EXPECT_EQ(r.regs.d[0], in.d[0]) << f;
            EXPECT_EQ(r.regs.a[1], in.a[1]) << f;
            // The random sequence may advance only in a frame that releases a member. An extra
            // draw would change the numbers for everything after it.
            EXPECT_EQ(hm.ram16(RAM_RNG3_SEED), seed) << f;
            continue;
        }
        members.push_back(fresh);
        EXPECT_EQ(f % 10, 0);
        EXPECT_EQ(obj(fresh).x(), fix(320));
        EXPECT_EQ(obj(fresh).y(), fix(116 + offset));
        // D0 holds the new record's address with its low word overwritten by the offset, because
        // the height is worked out after the spawn.
        EXPECT_EQ(r.regs.d[0], (fresh & 0xFFFF0000) | uint16_t(offset));
        EXPECT_EQ(r.regs.a[1], fresh);
        EXPECT_EQ(r.regs.d[1], in.d[1]);
    }
    ASSERT_EQ(members.size(), 3u);
    EXPECT_EQ(obj(members[0]).item(), 0);
    // Only the last member released gets the leader's item. The first is given 0.
    EXPECT_EQ(obj(members[2]).item(), 6);

    // With no room the member is lost from the count, and the spawn's result stays in D0.
    const uint32_t l2 = put_obj(hm, 7, 0, GameObj{}.handler(LEADER).counter(2).aux(1));
    hm.put8(l2 + 34, 2);
    fill_group(5);
    fill_group(6);
    const RowResult r = run_fn(LEADER, l2);
    // The member that found no room is taken off the living at once. Otherwise the count could not
    // reach 0 and the bonus for the last one would be out of reach.
    EXPECT_EQ(byte(l2, 34), 1);
    EXPECT_EQ(r.regs.d[0], 0xFFFFFFFFu);
}

TEST_F(CarrierBroods, TheType27MemberAimsFirstForItsAnimationThenBeforeEveryShot) {
    // Hit points of 300 leave a non-zero byte right after the fire delay.
    put_mover(hm, GUNSHIP_MEMBER_RECORD, {.hp = 300, .fire_bias = -1000, .fire_delay = 1});
    const uint32_t l = put_obj(hm, 7, 0, GameObj{}.handler(LEADER));
    const uint32_t m = put_obj(hm, 5, 0, GameObj{}.handler(GUNSHIP_MEMBER_START).parent(l).item(2).x(fix(150)).y(fix(100)));
    native_regs_t in{};
    RowResult r = run_fn(GUNSHIP_MEMBER_START, m, &in);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(hm.ram32(m), GUNSHIP_MEMBER_MAIN);
    EXPECT_EQ(obj(m).coll_flags(), 0x04);
    // A squadron member shows its item by its colour, so the colour comes from the item number and
    // not from its record.
    EXPECT_EQ(byte(m, OBJ_COLOUR), item_colour(2));
    EXPECT_EQ(r.regs.d[0], (in.d[0] & 0xFFFF0000) | 0x0013);
    EXPECT_EQ(r.regs.a[1], GUNSHIP_MEMBER_TABLE + 8);
    hm.put8(m + OBJ_FLAGS, 0x20);  // the script's first decode is not under test

    // The first record never fires: sub-state 0 only watches.
    for (int f = 0; f < 3; f++) ASSERT_TRUE(run_fn(GUNSHIP_MEMBER_MAIN, m).done());
    EXPECT_EQ(byte(m, SUB), 0);
    // The angle is kept up to date even while firing is not allowed. It is taken from player 1 at
    // (100, 150): 150 - 100 - 23 is 27 and 100 - 150 - 15 is -65.
    EXPECT_EQ(word(m, AIM), uint16_t(Angle360(&ctx, 27, -65)));

    put_mover(hm, GUNSHIP_MEMBER_RECORD, {.hp = 300, .fire_bias = 1000, .fire_delay = 1});
    // A first aim that succeeds fires nothing. It switches to the attack table, whose frame is 6,
    // and leaves the delay for sub-state 1 to count.
    ASSERT_TRUE(run_fn(GUNSHIP_MEMBER_MAIN, m).done());
    EXPECT_EQ(byte(m, SUB), 1);
    EXPECT_EQ(obj(m).frame(), frame(6));
    EXPECT_EQ(byte(m, OBJ_FLAGS), 0x20 | STEP_DONE);
    EXPECT_TRUE(live_in(9, SHOT_STATE_LAUNCHED).empty());

    // Sub-state 1: the delay of 1 left by the first record runs out, the
    // second record aims, sets its own delay of 7 and the shot goes at once.
    put_mover(hm, GUNSHIP_SHOT_RECORD, {.fire_bias = 1000, .fire_delay = 7});
    r = run_fn(GUNSHIP_MEMBER_MAIN, m);
    ASSERT_TRUE(r.done());
    ASSERT_EQ(live_in(9, SHOT_STATE_LAUNCHED).size(), 1u);
    EXPECT_EQ(byte(m, COUNTDOWN), 7);
    const uint32_t shot = live_in(9, SHOT_STATE_LAUNCHED)[0];
    EXPECT_EQ(obj(shot).pixel_x(), 166);
    EXPECT_EQ(word(shot, 88), word(m, AIM));
    // The shot above set a delay of 7, so six frames pass without one and the seventh fires again.
    for (int f = 0; f < 6; f++) ASSERT_TRUE(run_fn(GUNSHIP_MEMBER_MAIN, m).done());
    EXPECT_EQ(live_in(9, SHOT_STATE_LAUNCHED).size(), 1u);
    ASSERT_TRUE(run_fn(GUNSHIP_MEMBER_MAIN, m).done());
    EXPECT_EQ(live_in(9, SHOT_STATE_LAUNCHED).size(), 2u);

    // An aim that sets no delay holds the shot.
    put_mover(hm, GUNSHIP_SHOT_RECORD, {.fire_bias = -1000, .fire_delay = 7});
    // Seven frames use up the delay. The countdown then rests at 0 and the member goes on aiming
    // until a shot is allowed.
    for (int f = 0; f < 7; f++) ASSERT_TRUE(run_fn(GUNSHIP_MEMBER_MAIN, m).done());
    EXPECT_EQ(byte(m, COUNTDOWN), 0);
    EXPECT_EQ(live_in(9, SHOT_STATE_LAUNCHED).size(), 2u);

    // The vertical scroll carries it, the horizontal one does not.
    const int32_t x = obj(m).x(), y = obj(m).y();
    hm.put32(RAM_SCROLL_VEL_Y, 0x00011234);
    ASSERT_TRUE(run_fn(GUNSHIP_MEMBER_MAIN, m).done());
    hm.put32(RAM_SCROLL_VEL_Y, 0);
    EXPECT_EQ(obj(m).y(), y - 0x00011234);
    EXPECT_EQ(obj(m).x(), x);
}

TEST_F(CarrierBroods, Type27MemberEnds) {
    struct Case {
        const char* what;
        bool vortex, destroyed, escaped_before;
        // Members alive before this one ends. Ending takes it down by one, and only the member
        // that brings it to 0 can earn the bonus: 400 + 4000 is 4400. An earlier escape or
        // clear-all leaves the plain 400.
        uint8_t count;
        uint32_t killer, scoring;
        bool popup;
        bool clear_all = false;
    } cases[] = {
        {"destroyed, others left", false, true, false, 3, 400, 0, false},
        {"destroyed last", false, true, false, 1, 4400, 0, true},
        {"destroyed last after an escape", false, true, true, 1, 400, 0, false},
        {"destroyed last under clear-all", false, true, false, 1, 400, 0, false, true},
        {"caught, others left", true, false, false, 3, 0, 400, false},
        {"caught last", true, false, false, 1, 0, 4400, true},
        {"caught last under clear-all", true, false, false, 1, 0, 400, false, true},
        {"caught under clear-all, others left", true, false, false, 3, 0, 400, false, true},
        {"cleared alive, others left", false, false, false, 3, 0, 0, false, true},
        {"cleared alive last", false, false, false, 1, 0, 0, false, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        next_case(k.vortex, k.clear_all);
        // Bit 0 of the leader's flags is what an escaping member sets, and it withholds the bonus
        // for the whole squadron.
        const uint32_t l = put_obj(hm, 7, 0, GameObj{}.handler(LEADER).flags(k.escaped_before ? 1 : 0));
        hm.put8(l + 34, k.count);
        // Half a point either side of 0: the whole long decides.
        const uint32_t m = put_obj(hm, 5, 0,
                                   at_150(GUNSHIP_MEMBER_MAIN, 1).parent(l).item(5).hp(k.destroyed ? -0x8000 : 0x8000).hit_by(2).hit_partner(
                                       PLAYER_RECS[0]).colour(0x40));
        hm.put16(m + 88, 0x0123);
        hm.put16(m + 96, 0x0456);
        native_regs_t in{};
        const RowResult r = run_fn(GUNSHIP_MEMBER_MAIN, m, &in);
        ASSERT_TRUE(r.done());
        if (k.clear_all) {
            EXPECT_EQ(hm.ram32(m), OBJ_DYING1);
        }
        if (k.vortex) { EXPECT_EQ(obj(m).colour(), 0x21) << "caught in its base colour"; }
        EXPECT_EQ(byte(l, 34), k.count - 1);
        EXPECT_EQ(score(0), k.killer);
        EXPECT_EQ(score(1), k.scoring);
        EXPECT_EQ(r.regs.a[1], l);
        EXPECT_EQ(r.regs.d[1], in.d[1]);
        const std::vector<uint32_t> popups = live(0, OBJ_STATE_SCORE_POPUP), items = live(0, OBJ_STATE_ITEM), blasts = live_in(3, EXPL_STATE_FLASH_SPREAD);
        ASSERT_EQ(popups.size(), k.popup ? 1u : 0u);
        ASSERT_EQ(items.size(), k.clear_all ? 0u : 1u);
        ASSERT_EQ(blasts.size(), k.vortex ? 0u : 1u);
        // The last spawn or award decides D0. The bonus popup comes after the others, then the 400
        // points of a caught member or the blast of a destroyed one. The item's parameter is built
        // from the same value, which is why the order of these steps matters.
        const uint32_t held = k.popup ? popups[0] : k.vortex ? 400u : blasts[0];
        EXPECT_EQ(r.regs.d[0], held);
        if (!k.vortex) {
            EXPECT_EQ(word(blasts[0], 88), 0x0123);
            EXPECT_EQ(word(blasts[0], 96), 0x0456);
        }
        if (!k.clear_all) {
            EXPECT_EQ(obj(items[0]).param(), (held & 0xFFFFFF00) | 5);
        }
        if (k.popup) {
            EXPECT_EQ(obj(popups[0]).param(), 4000u);
        }
    }
    set_vortex(false);
    set_clear_all(false);
}

TEST_F(CarrierBroods, AType27MemberLeavingTheScreenCancelsTheBonus) {
    const uint32_t l = put_obj(hm, 7, 0, GameObj{}.handler(LEADER));
    hm.put8(l + 34, 2);
    // An x of -70 is beyond the left side. Unlike a destroyed member, this one leaves no blast.
    const uint32_t m = put_obj(hm, 5, 0, at_150(GUNSHIP_MEMBER_MAIN, 0).parent(l).flags(CHECK_OFFSCREEN).pos_x(fix(-70)));
    const RowResult r = run_fn(GUNSHIP_MEMBER_MAIN, m);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(hm.ram32(m), OBJ_DYING1);
    EXPECT_EQ(byte(l, 34), 1);
    EXPECT_EQ(byte(l, OBJ_FLAGS) & 1, 1);
    EXPECT_EQ(r.regs.a[1], l);
    EXPECT_TRUE(live_in(3, EXPL_STATE_FLASH_SPREAD).empty());
}

// ---- brood carrier ------------------------------------------------------------------

TEST_F(CarrierBroods, AHitCarrierRetreatsAndReleasesABroodIndexEveryThreeFramesUntilItsBroodIsGone) {
    next_case(false, false);
    const uint32_t c = put_obj(hm, 4, 0, at_150(CARRIER, 1).flags(0x20).item(0).hp(0).hit_by(2).hit_partner(PLAYER_RECS[0]));
    // Ten members alive, more than are released below, so the carrier cannot end before the test
    // sets this byte to 0.
    hm.put8(c + 34, 10);
    native_regs_t in{};
    RowResult r = run_fn(CARRIER, c, &in);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(score(0), 3000u);
    EXPECT_EQ(byte(c, SUB), 0);
    EXPECT_EQ(byte(c, OBJ_FLAGS), 0x20) << "the sub-state is a byte";
    // The retreat starts with a countdown of 1, so the first index is released in the very next
    // frame and the others follow three frames apart.
    EXPECT_EQ(byte(c, COUNTDOWN), 1);
    const std::vector<uint32_t> blasts = live_in(3, EXPL_STATE_DESTROYED_SPREAD);
    ASSERT_EQ(blasts.size(), 1u);
    EXPECT_EQ(word(blasts[0], 88), 180);
    EXPECT_EQ(obj(blasts[0]).pixel_y(), 116);
    // The blast leaves no register behind: D0 holds the points, A1 is untouched.
    EXPECT_EQ(r.regs.d[0], 3000u);
    EXPECT_EQ(r.regs.a[1], in.a[1]);

    std::vector<int> released_at;
    for (int f = 0; f < 40; f++) {
        // This byte is the highest brood index allowed to attack. The members read it from their
        // parent, so raising it is all that releasing one takes.
        const uint8_t before = byte(c, DELAY);
        r = run_fn(CARRIER, c, &in);
        ASSERT_TRUE(r.done());
        EXPECT_TRUE(same_regs(r.regs, returned_regs(StackCall{}, in)));
        if (byte(c, DELAY) != before) released_at.push_back(f);
    }
    EXPECT_EQ(released_at, (std::vector<int>{0, 3, 6, 9, 12, 15, 18, 21, 24}));
    // It stops at 9 although the loop goes on for 15 more frames after the last step in frame 24.
    EXPECT_EQ(byte(c, DELAY), 9);
    EXPECT_EQ(obj(c).handler(), CARRIER);
    // A retreating carrier runs without being drawn. It stays in the pool only to serve its brood,
    // and ends once the count at +34 is 0.
    EXPECT_TRUE(tiles_from(SPRITE_FIRST).empty());
    hm.put8(c + 34, 0);
    ASSERT_TRUE(run_fn(CARRIER, c).done());
    EXPECT_EQ(hm.ram32(c), OBJ_DYING1);
}

TEST_F(CarrierBroods, AnActiveCarrierRetreatsPastXMinus32OrExplodesUnderClearAll) {
    const uint32_t c = obj_addr(4, 0);
    struct Case {
        const char* what;
        // The limit is one-sided: at -32 it still flies, at -33 it retreats. It is not destroyed
        // by that, so there is no blast and nobody scores.
        int16_t x;
        bool clear_all;
        uint32_t state_after;
        uint8_t sub_after;
        size_t blasts, tiles;
    } cases[] = {
        {"at x -32: still flying", -32, false, CARRIER, 1, 0, 1},
        {"past x -32: retreats without a blast", -33, false, CARRIER, 0, 0, 0},
        {"unhurt under clear-all: explodes and ends", 150, true, OBJ_DYING1, 1, 1, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        next_case(false, k.clear_all);
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        put_obj(hm, 4, 0, at_150(CARRIER, 1).pos_x(fix(k.x)));
        hm.put8(c + 34, 4);
        put_coll_list(hm, COLL_TARGETS, {});
        put_coll_list(hm, COLL_HAZARDS, {});
        const RowResult r = run_fn(CARRIER, c);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(hm.ram32(c), k.state_after);
        if (k.state_after == CARRIER) {
            EXPECT_EQ(byte(c, SUB), k.sub_after);
        }
        // Flying on it steps its animation and goes on both lists.
        const bool flies = k.tiles != 0;
        // One animation step takes the timer from 30 to 29. A carrier that retreats or explodes
        // leaves the frame before its animation, lists and draw are reached.
        EXPECT_EQ(obj(c).behaviour_timer(), flies ? 29 : 30);
        const std::vector<uint32_t> listed = flies ? std::vector<uint32_t>{c} : std::vector<uint32_t>{};
        EXPECT_EQ(coll_list(hm, COLL_TARGETS), listed);
        EXPECT_EQ(coll_list(hm, COLL_HAZARDS), listed);
        EXPECT_EQ(score(0) + score(1), 0u);
        EXPECT_EQ(live_in(3, EXPL_STATE_DESTROYED_SPREAD).size(), k.blasts);
        EXPECT_EQ(tiles_from(SPRITE_FIRST).size(), k.tiles);
    }
    set_clear_all(false);
    // A due script step that cannot be decoded leaves the frame to the interpreter.
    hm.poke_rom16(0x0E0E80, 29);
    // The step-done flag makes the bad step due at once, so the routine must give up in this
    // frame.
    put_obj(hm, 4, 0, at_150(CARRIER, 1).flags(STEP_DONE).script(0x0E0E80));
    EXPECT_FALSE(run_fn(CARRIER, c).done());
}

// The carrier itself cannot be pulled in because its brood still needs it as parent. A ghost is
// put at its place for the vortex to take, while the carrier goes on unseen in sub-state 0.
TEST_F(CarrierBroods, ACaughtCarrierLeavesAGhostToBePulledInAndRetreats) {
    for (const bool cleared : {false, true}) {
        SCOPED_TRACE(cleared ? "cleared" : "vortex alone");
        next_case(true, cleared);
        const uint32_t c = put_obj(hm, 4, 0, at_150(CARRIER, 1).colour(0x40));
        hm.put8(c + 34, 4);
        native_regs_t in{};
        const RowResult r = run_fn(CARRIER, c, &in);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(score(1), 3000u);
        EXPECT_EQ(byte(c, OBJ_COLOUR), 0x21);
        EXPECT_EQ(r.regs.d[0], 3000u);
        EXPECT_EQ(r.regs.a[1], in.a[1]);
        const std::vector<uint32_t> ghosts = live_in(9, GHOST);
        ASSERT_EQ(ghosts.size(), 1u);
        EXPECT_EQ(obj(ghosts[0]).x(), fix(150));
        EXPECT_EQ(obj(ghosts[0]).y(), fix(100));
        if (cleared) {
            EXPECT_EQ(hm.ram32(c), OBJ_DYING1);
            continue;
        }
        EXPECT_EQ(hm.ram32(c), CARRIER);
        EXPECT_EQ(byte(c, SUB), 0);

        // The ghost's one frame: its own record and frame, then the pull-in.
        put_mover(hm, ROM_RECORD_0F8214, {.hp = 7, .attack = 2});
        const RowResult g = run_fn(GHOST, ghosts[0], &in);
        ASSERT_TRUE(g.done());
        EXPECT_EQ(obj(ghosts[0]).hp(), fix(7));
        EXPECT_EQ(obj(ghosts[0]).attack(), fix(2));
        EXPECT_EQ(obj(ghosts[0]).frame(), frame(2));
        EXPECT_EQ(g.regs.d[0], (in.d[0] & 0xFFFF0000) | 0x4B02);
        EXPECT_EQ(g.regs.a[1], BROOD_GHOST_FRAME + 6);
        EXPECT_TRUE(pulled_in(ghosts[0]));
    }
    set_vortex(false);
    set_clear_all(false);
}

TEST_F(CarrierBroods, BroodMembersWaitForTheirIndexAndAttackByItsParity) {
    struct Case {
        uint8_t index, released;
        // A member attacks once its index is no higher than the released one: 3 waits at 2 and
        // goes at 3. Index 0 goes at once, since the released index starts at 0.
        uint8_t sub_after;
        uint32_t script, frame_after;
    } cases[] = {
        {3, 2, 1, 0, 7}, {3, 3, 2, ODD_SCRIPT, 9}, {4, 9, 2, EVEN_SCRIPT, 10}, {4, 3, 1, 0, 8}, {0, 0, 2, EVEN_SCRIPT, 10},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(int(k.index) * 100 + k.released);
        pool_all_free(hm);
        const uint32_t c = put_obj(hm, 4, 0, GameObj{}.handler(CARRIER).item(k.released));
        // Drawn last somewhere else: it is shown where its script put it.
        const uint32_t b = put_obj(
            hm, 5, 0, at_150(BROOD, 0).parent(c).flags(WAIT_ONSCREEN).script(GLOW_CARRIER_MEMBER_SCRIPT).x(fix(10) + 0x1234).y(fix(20)));
        hm.put8(b + 34, k.index);
        // Arming takes a frame of its own. Even a member whose index is already released shows its
        // waiting animation first and attacks in the next frame.
        ASSERT_TRUE(run_fn(BROOD, b).done());  // armed: its waiting animation
        EXPECT_EQ(obj(b).x(), fix(150));
        EXPECT_EQ(obj(b).y(), fix(100));
        EXPECT_EQ(byte(b, SUB), 1);
        EXPECT_EQ(obj(b).frame(), frame(k.index & 1 ? 7 : 8));
        ASSERT_TRUE(run_fn(BROOD, b).done());
        EXPECT_EQ(byte(b, SUB), k.sub_after);
        EXPECT_EQ(obj(b).frame(), frame(k.frame_after));
        if (k.sub_after == 1) {
            // The entry's time of 50 has been stepped twice, once in the arming frame and once in
            // this one.
            EXPECT_EQ(obj(b).behaviour_timer(), 48) << "its waiting animation steps each frame";
        }
        if (k.script) {
            EXPECT_EQ(hm.ram32(b + 68), k.script);
        }
    }
    // From x 336 on it is not yet on screen: it stays unarmed, without its waiting animation.
    pool_all_free(hm);
    const uint32_t c = put_obj(hm, 4, 0, GameObj{}.handler(CARRIER).item(0));
    const uint32_t b = put_obj(hm, 5, 0, at_150(BROOD, 0).parent(c).flags(WAIT_ONSCREEN).script(GLOW_CARRIER_MEMBER_SCRIPT).pos_x(fix(336)));
    const GameObj before = obj(b);
    ASSERT_TRUE(run_fn(BROOD, b).done());
    EXPECT_EQ(byte(b, SUB), 0);
    EXPECT_EQ(obj(b).flags() & WAIT_ONSCREEN, WAIT_ONSCREEN);
    EXPECT_EQ(obj(b).frame(), before.frame());
}

TEST_F(CarrierBroods, BroodMembersAimByTheirOwnRankTableAndLeaveTheFirePointInD0) {
    const uint32_t c = put_obj(hm, 4, 0, GameObj{}.handler(CARRIER));
    struct Case {
        const char* what;
        int16_t x;
        int16_t players_table, own_table;
        uint8_t countdown;
        bool shot;
        // What the aim leaves in D0's low word. It tests the fire point's x first and stops there
        // if it is outside 40 to 295, leaving x; otherwise it leaves y. 0 marks the cases that do
        // not reach the aim, in which D0 and A1 stay as the draw left them.
        uint16_t d0_low;
        uint32_t fire_point = FIRE_POINT;
    } cases[] = {
        {"own table allows", 150, -2000, 2000, 0, true, 100},
        {"no fire point: it neither aims nor fires", 150, -2000, 2000, 0, false, 0, 0},
        {"only the players' table allows", 150, 2000, -2000, 0, false, 100},
        {"delay running out", 150, -2000, 2000, 1, true, 100},
        {"delay still running", 150, -2000, 2000, 2, false, 0},
        {"fire point left of the window", 39, -2000, 2000, 0, false, 39},
        {"fire point at the window's left end", 40, -2000, 2000, 0, true, 100},
        {"fire point at the window's right end", 295, -2000, 2000, 0, true, 100},
        {"fire point right of the window", 296, -2000, 2000, 0, false, 296},
        {"fire point 5 ahead and 3 up: its y", 150, -2000, 2000, 0, true, 97, FIRE_POINT + 8},
        {"fire point 256 ahead: out of the window, its x", 150, -2000, 2000, 0, false, 406, FIRE_POINT + 12},
    };
    hm.poke_rom16(FIRE_POINT + 8, 5);
    hm.poke_rom16(FIRE_POINT + 10, uint16_t(-3));
    // 150 + 256 is 406, right of the window, so a member well inside the screen still holds its
    // fire: the fire point decides, not the record's own x.
    hm.poke_rom16(FIRE_POINT + 12, 256);
    hm.poke_rom16(FIRE_POINT + 14, uint16_t(-3));
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        pool_all_free(hm);
        put_obj(hm, 4, 0, GameObj{}.handler(CARRIER));
        fire_chances(k.players_table, k.own_table);
        const uint32_t b = put_obj(hm, 5, 0,
                                   at_150(BROOD, 2).parent(c).x(fix(k.x)).pos_x(fix(k.x)).aux(k.countdown).fire_point(
                                       k.fire_point));
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        native_regs_t in{};
        const RowResult r = run_fn(BROOD, b, &in);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(live_in(9, SHOT_STATE_LAUNCHED).size(), k.shot ? 1u : 0u);
        if (k.countdown > 1) {
            // A countdown of 2 only goes down to 1 here. At 1 it would run out and fire in the
            // same frame.
            EXPECT_EQ(obj(b).aux(), k.countdown - 1);
        }
        const uint32_t drawn = tile_d0(k.x, 3, 0x21);
        if (k.d0_low == 0) {
            EXPECT_EQ(r.regs.d[0], drawn);
            EXPECT_EQ(r.regs.a[1], hm.ram32(RAM_SPRITE_PTR));
        } else {
            EXPECT_EQ(r.regs.d[0], (drawn & 0xFFFF0000) | k.d0_low);
            EXPECT_EQ(r.regs.a[1], BROOD_RECORD);
        }
        if (k.shot) {
            const uint32_t s = live_in(9, SHOT_STATE_LAUNCHED)[0];
            // The shot starts 8 pixels from the record's corner whatever the fire point is, while
            // its direction is measured from the fire point.
            EXPECT_EQ(obj(s).pixel_x(), k.x + 8);
            EXPECT_EQ(obj(s).pixel_y(), 108);
            // Player 1 at (100, 150), measured from the fire point.
            const auto rom_word = [this](uint32_t a) { return int16_t(hm.rom.at(a) << 8 | hm.rom.at(a + 1)); };
            const int16_t dx = rom_word(k.fire_point), dy = rom_word(k.fire_point + 2);
            // With no offset the differences are 27 and -65. The fire point 5 ahead and 3 up makes
            // them 32 and -68, so a shot aimed from the wrong place gets a different angle.
            EXPECT_EQ(word(s, 88), uint16_t(Angle360(&ctx, int16_t(k.x + dx - 100 - 23), int16_t(100 + dy - 150 - 15))));
        }
    }
}

TEST_F(CarrierBroods, BroodMemberEndsAndTheRegistersTheyLeave) {
    struct Case {
        const char* what;
        bool vortex, destroyed, clear_all;
        uint8_t count, item;
        // D0 holds the last amount awarded, and dropping an item replaces its low byte with the
        // item number. 500 is 0x01F4 and becomes 0x0106; the bonus of 5000 is 0x1388 and becomes
        // 0x1306. For the last member the byte is cleared even without an item, which gives
        // 0x1300.
        uint32_t killer, scoring, d0;
        bool popup, item_dropped, pulled_in;
    } cases[] = {
        {"caught, others left", true, false, false, 3, 6, 0, 500, 0x0106, false, true, true},
        {"caught last", true, false, false, 1, 6, 0, 5500, 0x1306, true, true, true},
        {"caught under clear-all", true, false, true, 1, 6, 0, 500, 500, false, false, false},
        {"destroyed, others left", false, true, false, 3, 6, 500, 0, 0x0106, false, true, false},
        {"destroyed, others left, no item", false, true, false, 3, 0, 500, 0, 500, false, false, false},
        {"destroyed last", false, true, false, 1, 6, 5500, 0, 0x1306, true, true, false},
        {"destroyed last, no item", false, true, false, 1, 0, 5500, 0, 0x1300, true, false, false},
        {"cleared last", false, false, true, 1, 6, 0, 0, entry_regs().d[0], false, false, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        next_case(k.vortex, k.clear_all);
        const uint32_t c = put_obj(hm, 4, 0, GameObj{}.handler(CARRIER));
        // The carrier's number of living members before this one ends. A value of 1 makes it the
        // last, which earns 5000 on top of its 500.
        hm.put8(c + 34, k.count);
        const uint32_t b = put_obj(hm, 5, 0,
                                   at_150(BROOD, 2).parent(c).item(k.item).hp(k.destroyed ? 0 : fix(1)).hit_by(2).hit_partner(
                                       PLAYER_RECS[0]));
        hm.put16(b + 88, 123);  // the drift handed to the explosion: direction, speed
        hm.put16(b + 96, 5);
        native_regs_t in{};
        const RowResult r = run_fn(BROOD, b, &in);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(byte(c, 34), k.count - 1);
        EXPECT_EQ(score(0), k.killer);
        EXPECT_EQ(score(1), k.scoring);
        EXPECT_EQ(r.regs.d[0], k.d0);
        EXPECT_EQ(r.regs.d[1], in.d[1]);
        // Blast, popup and item all leave A1 as it was on entry, unlike the squadron member, which
        // ends with its leader's address there.
        EXPECT_EQ(r.regs.a[1], in.a[1]);
        EXPECT_EQ(live(0, OBJ_STATE_SCORE_POPUP).size(), k.popup ? 1u : 0u);
        const std::vector<uint32_t> items = live(0, OBJ_STATE_ITEM);
        ASSERT_EQ(items.size(), k.item_dropped ? 1u : 0u);
        if (k.item_dropped) {
            EXPECT_EQ(obj(items[0]).param(), k.d0);
        }
        const std::vector<uint32_t> blasts = live_in(3, EXPL_STATE_DESTROYED_SPREAD);
        ASSERT_EQ(blasts.size(), k.vortex ? 0u : 1u);
        if (!k.vortex) {
            EXPECT_EQ(obj(blasts[0]).heading() >> 16, 123);
            EXPECT_EQ(obj(blasts[0]).move_speed() >> 16, 5);
        }
        EXPECT_TRUE(k.pulled_in ? pulled_in(b) : hm.ram32(b) == OBJ_DYING1) << hex(hm.ram32(b));
    }
    set_vortex(false);
    set_clear_all(false);
}

TEST(CarrierBroodRows, EveryRoutineIsARegisterFormRowOfStageEnemiesTwo) {
    // Needs no records, so it runs without the fixture. A routine left out of this list would not
    // have its row checked here.
    expect_fn_rows({GLOW_START, GLOW_CARRIER_MAIN, GLOW_CARRIER_MEMBER_START, GLOW_CARRIER_MEMBER_MAIN, GUNSHIP, LEADER, GUNSHIP_MEMBER_START, GUNSHIP_MEMBER_MAIN, CARRIER, GHOST, BROOD}, 8);
}

}  // namespace
