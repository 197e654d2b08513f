// Background sequences of the late zones through their rows: the playfield 3
// swap at the middle of its fade, the random floor, its hand-over at x 704
// and end past 1408, the freeing order of the hand-over's last state, the
// velocity swings, the scenery ripple and the second blend fades.
#include "game/core/hw.h"
#include "game/core/ram.h"
#include "game/flow/flow_ram.h"
#include "game/flow/fn_164654.h"

#include <string>
#include <utility>
#include <vector>

#include "game/core/palette.h"
#include "game/core/rng.h"
#include "game/enemies/stage_enemies_3/fn_116922.h"
#include "game/flow/bg_middle.h"
#include "tests/game/flow/register_state_test.h"
#include "tests/support/game_views.h"
#include "tests/support/rom_tables.h"

namespace {

using namespace tq_test;

// The fixture stores this in RAM_LINE_OFFSET, so a state must add it to each line table's base.
// Checks read at base + L, and writes made without the offset would miss them.
constexpr uint16_t L = 0x100;
// Holds the x of the call before. The hand-over depends on comparing it with the current scroll x,
// so the tests must set both.
constexpr uint32_t PF2_LAST_X = 0x40C1EC;

// Fixture for states whose record sits in group 2, slot 7. Tests place the record, run one state
// by its row address, then compare memory and registers. Literal put_obj(hm, 2, 7, ...) calls must
// keep matching obj below, or run_fn would drive a different record.
class LateZoneBg : public RegisterStateTest {
protected:
    const uint32_t obj = obj_addr(2, 7);
    LateZoneBg() { hm.put16(RAM_LINE_OFFSET, L); }
    GameObj rec() const { return GameObj::at(hm, obj); }
    // Runs one state on obj. The want registers come back as a baseline, and a test overwrites
    // just the registers its state is expected to change before calling same_regs.
    RowResult run_fn(uint32_t row, native_regs_t* want) { return run_state(row, obj, want); }
    uint16_t blend() const { return hm.ram16(HW_LINE_BLEND + L); }
    // Fills the blend words of all 232 lines with a marker, so that a call which leaves the blend
    // alone can be told from one that writes a level.
    void mark_blend() {
        for (uint32_t line = 0; line < 232; line++) hm.put16(HW_LINE_BLEND + L + 2 * line, 0x1234);
    }
    // Each map a single literal cell whose tile word is the low word of its
    // source, over a marked destination: a source or a place off by a cell shows.
    using Maps = std::vector<std::pair<uint32_t, uint32_t>>;
    // The map's tile word is the source address's low word, and the long at the destination should
    // read as that word with a zero upper half. Source 0x09018E, for example, must leave
    // 0x0000018E. The 0xDEADBEEF marker stays wherever nothing was drawn.
    void one_cell_maps(const Maps& maps) {
        for (const auto& [src, dest] : maps) {
            hm.poke_rom_bytes(src, {1, 1, 0, 0, 0, 0, uint8_t(src >> 8), uint8_t(src)});
            hm.put32(dest, 0xDEADBEEF);
        }
    }
    void expect_maps(const Maps& maps) const {
        for (const auto& [src, dest] : maps) EXPECT_EQ(hm.ram32(dest), src & 0xFFFF) << hex(dest);
    }
    // Writes each {address, long} and expects it back as `want` after the state.
    struct Long {
        // Choose before unlike want where a write is expected, otherwise the check passes without
        // one. Equal values assert the opposite, that the state leaves the long alone.
        uint32_t at, before, want;
    };
    void put_longs(const std::vector<Long>& longs) {
        for (const Long& l : longs) hm.put32(l.at, l.before);
    }
    void expect_longs(const std::vector<Long>& longs) const {
        for (const Long& l : longs) EXPECT_EQ(hm.ram32(l.at), l.want) << hex(l.at);
    }
};

// Runs the start state once, then the fade state until it frees its record. The swap copies
// playfield 4's scroll into playfield 3 and must happen on one call only, the one that begins with
// the counter at 32.
TEST_F(LateZoneBg, PlayfieldThreeSwapsExactlyWhenTheFadeCounterReads32) {
    // Distinct values for x and y, so that the longs later found in playfield 3, D0 and D1 can be
    // traced to playfield 4's scroll and a mix-up of the axes shows.
    hm.put32(RAM_PF4_SCROLL_X, 0x01230000);
    hm.put32(RAM_PF4_SCROLL_Y, 0x00450000);
    // Three adjacent bytes with different values: the swap must clear the middle one, and a word
    // or long write would damage a neighbour.
    hm.put_bytes(RAM_PF2_FLAGS, {0x66, 0x55, 0x77});  // playfield 2, 3 and 4 flags
    hm.put32(RAM_PF3_VEL_Y, 0x99);
    // The new playfield 3's maps, one literal cell each: colour 222 comes from the writer.
    const std::pair<uint32_t, uint32_t> maps[] = {{0x06E0D4, HW_PF3}, {0x06E0DC, 0x612400}, {0x06E0FE, 0x612020},
                                                  {0x06E11E, 0x612420}, {0x06E164, 0x612040}, {0x06E190, 0x612440},
                                                  {0x06E1A6, 0x612060}, {0x06E1D2, 0x612460}};
    for (uint8_t i = 0; i < 8; i++) hm.poke_rom_bytes(maps[i].first, {1, 1, 0, 0, 0, 0, 0, uint8_t(i + 1)});
    put_obj(hm, 2, 7, GameObj().handler(0x164654));
    native_regs_t want;
    ASSERT_TRUE(run_fn(0x164654, &want).done());
    EXPECT_EQ(rec().handler(), 0x164692u);
    EXPECT_EQ(hm.ram16(HW_LINE_PRIO_PF1 + L), 0xB00A);
    EXPECT_EQ(hm.ram16(HW_LINE_PRIO_PF3 + L + 2 * 231), 0xB008);
    EXPECT_EQ(rec().get<uint16_t>(68), 64);

    // The fade runs 64 ... 0 with levels (u >> 2) rising to 8 and falling back.
    uint32_t frames = 0, swaps = 0;
    // The limit of 100 stops the loop if the record is never freed; the frame count after the loop
    // then fails.
    while (!obj_is_free(hm, 2, 7) && frames < 100) {
        const uint16_t u = rec().get<uint16_t>(68);
        // Zeroed before every call because a non-zero position afterwards is how the loop
        // recognises the swap.
        hm.put32(RAM_PF3_POS_X, 0);
        const RowResult r = run_fn(0x164692, &want);
        ASSERT_TRUE(r.done());
        // A triangle over the counter: u 64 gives 16 - 16 = 0, u 40 gives 16 - 10 = 6, u 32 gives
        // the peak of 8, and u 12 gives 3 on the way down.
        const uint16_t n = (u >> 2) < 8 ? u >> 2 : 16 - (u >> 2);
        EXPECT_EQ(blend(), Bg_BlendLevel(n > 8 ? 8 : n)) << u;
        if (hm.ram32(RAM_PF3_POS_X) != 0) {
            swaps++;
            EXPECT_EQ(u, 32);
            EXPECT_EQ(r.regs.d[0], 0x01230000u);
            EXPECT_EQ(r.regs.d[1], 0x00450000u);
            EXPECT_EQ(r.regs.a[1], RAM_PF3_SCROLL_Y);
        } else {
            // Calls without the swap leave the level in D0's low word; on the swap call the copied
            // scroll longs replace it, hence the two branches.
            EXPECT_EQ(r.regs.d[0] & 0xFFFF, n) << u;
            EXPECT_EQ(r.regs.d[1] & 0xFFFF, 4u) << u;
        }
        frames++;
    }
    // The counter values 64 down to 0 inclusive make 65 calls, the record being freed by the call
    // that starts at 0.
    EXPECT_EQ(frames, 65u);
    EXPECT_EQ(swaps, 1u);
    EXPECT_EQ(hm.ram32(RAM_PF3_SCROLL_X), 0x01230000u);
    EXPECT_EQ(hm.ram32(RAM_PF3_SCROLL_Y), 0x00450000u);
    EXPECT_EQ(hm.ram32(RAM_PF3_VEL_X), 0x14000u);
    EXPECT_EQ(hm.ram32(RAM_PF3_VEL_Y), 0u);
    EXPECT_EQ(hm.ram8(RAM_PF2_FLAGS), 0x66);
    EXPECT_EQ(hm.ram8(RAM_PF3_FLAGS), 0);
    EXPECT_EQ(hm.ram8(RAM_PF4_FLAGS), 0x77);
    // The upper word is the colour, 222, which the map data does not contain; the lower word is
    // the tile poked for that map, so exchanged maps would show.
    for (uint32_t i = 0; i < 8; i++) EXPECT_EQ(hm.ram32(maps[i].second), 222u << 16 | (i + 1)) << i;
}

// Checks the first two lines of the floor by hand. The second line multiplies its random slope by
// 15, the whole part the first produced: 15 x -0x4000 is -0x3C000, and adding 0xC0000 gives
// 0x84000, whose whole part is 8.
TEST_F(LateZoneBg, RandomFloorTakesEachLineFromTheLast) {
    // First draw 0x40000000: 12 x 0x4000 + 0xC0000 gives y 15; the next,
    // 0xC0000005: 15 x -0x4000 + 0xC0000 gives y 8.
    hm.put32(RAM_RNG_SEED, 0x2DB6DB6D);
    hm.put16(RAM_LINEFX_MODE, 4);
    // Playfield 2 position, scroll, velocity and stream pointers.
    const std::vector<Long> layer = {
        {RAM_PF2_POS_X, 0x1111, 0},       {RAM_PF2_POS_Y, 0x2222, 0x100000}, {RAM_PF2_SCROLL_X, 0x3333, 0},
        {RAM_PF2_SCROLL_Y, 0x4444, 0x100000}, {RAM_PF2_VEL_X, 0x5555, 0x50000}, {RAM_PF2_VEL_Y, 0x6666, 0},
        {RAM_PF2_STREAM, 0x7777, 0x1665A2}, {0x40C270, 0x8888, 0x166612},
    };
    put_longs(layer);
    put_obj(hm, 2, 7, GameObj().handler(0x165636));
    native_regs_t want;
    const RowResult r = run_fn(0x165636, &want);
    ASSERT_TRUE(r.done());
    // y 15: q = -40960 / 175 = -234, z 22, row 32 x 22 x 64 / 50 = 901;
    // y 8: q = -243, z 13, row 532.
    EXPECT_EQ(hm.ram16(HW_LINE_ROWSCROLL_PF2 + L), 901 ^ 0x3F);
    // The zoom is 256 plus the negative quotient: 256 - 234 = 22 here, and 256 - 243 = 13 on the
    // second line.
    EXPECT_EQ(hm.ram8(HW_LINE_ZOOM_PF2 + L), 22);
    // Rows are stored with their low six bits inverted. 532 is 512 + 20, so the word expected is
    // 512 + 43 = 555.
    EXPECT_EQ(hm.ram16(HW_LINE_ROWSCROLL_PF2 + L + 2), 532 ^ 0x3F);
    EXPECT_EQ(hm.ram8(HW_LINE_ZOOM_PF2 + L + 2), 13);
    expect_longs(layer);
    EXPECT_EQ(hm.ram8(RAM_PF2_FLAGS), 4);
    EXPECT_EQ(hm.ram16(RAM_PF2_LIMIT), 1471);
    EXPECT_EQ(rec().handler(), 0x1656E2u);
    want.d[0] = 0x1665A2;
    want.d[1] = 0x166612;
    want.a[1] = RAM_PF2_SCROLL_Y;
    // The low word of D6 ends at 231, the index of the last of 232 lines, and that of D7 at 0. The
    // upper halves must survive from the caller.
    want.d[6] = (want.d[6] & 0xFFFF0000) | 231;
    want.d[7] &= 0xFFFF0000;
    EXPECT_TRUE(same_regs(r.regs, want));
}

// Two independent conditions share one state. The hand-over needs the last x below 704 and the
// current x at 704 or more; the end needs x above 1408. A jump from 600 to 1500 meets both in a
// single call, and both must take effect.
TEST_F(LateZoneBg, HandOverAt704AndEndPast1408BothPossibleInOneFrame) {
    struct Case {
        int16_t last, x;
        bool hands_over, ends;
        uint16_t level;
    };
    // The level is the distance from 704 divided by 88, capped at 8: x 440 gives 264 / 88 = 3, x
    // 800 gives 96 / 88 = 1, and x 1500 gives 9, cut to 8. The pairs 703/704 and 1408/1409 pin
    // both limits.
    const Case cases[] = {
        {600, 703, false, false, 0},  {703, 704, true, false, 0},   {704, 800, false, false, 1},
        {600, 1500, true, true, 8},   {1400, 1409, false, true, 8}, {1400, 1408, false, false, 8},
        {100, 440, false, false, 3},
    };
    const Maps maps = {{0x09018E, HW_PF4}, {0x090208, 0x613400}, {0x09023A, 0x613020}, {0x0902AE, 0x613420},
                       {0x09018E, 0x613040}, {0x090208, 0x613440}, {0x09023A, 0x613060}, {0x0902AE, 0x613460}};
    for (const Case& k : cases) {
        // All cases share one machine, so maps, markers, pool and record are set again each time;
        // otherwise an earlier hand-over would satisfy a later check.
        one_cell_maps(maps);
        hm.put16(HW_LINE_PRIO_PF3 + L + 2 * 231, 0x1111);
        // An empty pool makes the spawned ripple's place predictable: group 0, slot 0.
        pool_all_free(hm);
        hm.put32(RAM_BG_RIPPLE_OBJ, 0x11111111);
        // A word write at the long's address sets its upper half, which holds the whole pixels.
        hm.put16(RAM_PF2_SCROLL_X, uint16_t(k.x));
        hm.put16(PF2_LAST_X, uint16_t(k.last));
        hm.put16(HW_LINE_ZOOM_PF2 + L, 0);
        // What the hand-over clears and sets: playfield 3's rows, the phase,
        // the section-4 offsets and the velocities of playfields 3 and 4.
        const std::vector<Long> velocities = {{RAM_PF3_VEL_X, 0x1111, k.hands_over ? 0x10000u : 0x1111u},
                                              {RAM_PF3_VEL_Y, 0x2222, k.hands_over ? 0u : 0x2222u},
                                              {RAM_PF4_VEL_X, 0x3333, k.hands_over ? 0x1000u : 0x3333u},
                                              {RAM_PF4_VEL_Y, 0x4444, k.hands_over ? 0u : 0x4444u},
                                              {RAM_LINEFX_PHASE, 0x5555, k.hands_over ? 0u : 0x5555u}};
        put_longs(velocities);
        hm.put16(HW_LINE_ROWSCROLL_PF3 + L, 0x6666);
        hm.put16(HW_LINE_ROWSCROLL_PF3 + L + 2 * 231, 0x6666);
        hm.put16(HW_LINE_ROWSEL_PF3 + L, 0xFFFF);
        hm.put16(HW_LINE_ROWSEL_PF3 + L + 2 * 231, 0xFFFF);
        // The timer and the counter at offset 68 start with markers, because the state may set
        // them only when the floor ends.
        put_obj(hm, 2, 7, GameObj().handler(0x1656E2).timer(0x3333));
        hm.put16(obj + 68, 0x4444);
        native_regs_t want;
        const RowResult r = run_fn(0x1656E2, &want);
        ASSERT_TRUE(r.done());
        const uint32_t ripple = obj_addr(0, 0);
        EXPECT_EQ(hm.ram32(RAM_BG_RIPPLE_OBJ), k.hands_over ? ripple : 0x11111111u) << k.x;
        EXPECT_EQ(!obj_is_free(hm, 0, 0), k.hands_over) << k.x;
        expect_longs(velocities);
        for (uint32_t line : {0u, 231u}) {
            EXPECT_EQ(hm.ram16(HW_LINE_ROWSCROLL_PF3 + L + 2 * line), k.hands_over ? 0 : 0x6666) << k.x;
            EXPECT_EQ(hm.ram16(HW_LINE_ROWSEL_PF3 + L + 2 * line), k.hands_over ? 0xFE00 : 0xFFFF) << k.x;
        }
        if (k.hands_over) {
            EXPECT_EQ(GameObj::at(hm, ripple).handler(), 0x1659F0u);
            // The parent field here holds the RAM address of playfield 4's vertical velocity, not
            // the address of an object record.
            EXPECT_EQ(GameObj::at(hm, ripple).parent(), RAM_PF4_VEL_Y);
            EXPECT_EQ(GameObj::at(hm, ripple).param(), 0u);
            EXPECT_EQ(r.regs.d[0], ripple);
            expect_maps(maps);
        } else {
            EXPECT_EQ(hm.ram32(0x613460), 0xDEADBEEFu) << k.x;
        }
        EXPECT_EQ(rec().handler(), k.ends ? 0x1657EEu : 0x1656E2u) << k.x;
        EXPECT_EQ(hm.ram16(HW_LINE_ZOOM_PF2 + L) == 0x0080, k.ends) << k.x;
        // The fade after the floor: eight steps of the counter, each every nine frames.
        EXPECT_EQ(hm.ram16(HW_LINE_PRIO_PF3 + L + 2 * 231), k.ends ? 0x7008 : 0x1111) << k.x;
        // The end prepares the fade state: counter 7 and timer 8 are the same values the next test
        // starts from.
        EXPECT_EQ(rec().get<uint16_t>(68), k.ends ? 7 : 0x4444) << k.x;
        EXPECT_EQ(rec().timer(), k.ends ? 8 : 0x3333) << k.x;
        EXPECT_EQ(blend(), Bg_BlendLevel(k.level)) << k.x;
        // The hand-over leaves other values in the registers, so the division result is checked
        // only without it. D1 has the 68000's divide layout, remainder above quotient: x 800 gives
        // distance 96, hence remainder 8 and quotient 1, 0x00080001.
        if (!k.hands_over) {
            const uint16_t e = uint16_t(k.x <= 704 ? 704 - k.x : k.x - 704);
            EXPECT_EQ(r.regs.d[1], uint32_t(e % 88) << 16 | uint32_t(e / 88)) << k.x;
            EXPECT_EQ(r.regs.d[0] & 0xFFFF, 4u);
        }
    }
}

// Follows the fade from its first call to the change of state. Levels 7 down to 0 are written one
// per timer run, and the call that writes level 0 also clears playfield 3, loads both layers'
// positions, velocities and streams, and spawns the next object.
TEST_F(LateZoneBg, FloorEndFadesInEightStepsThenSetsUpTheNewLayers) {
    pool_all_free(hm);
    put_obj(hm, 2, 7, GameObj().handler(0x1657EE).timer(8));
    hm.put16(obj + 68, 7);
    // Positions and scrolls of playfields 2 and 3, their velocities and stream pointers.
    const std::vector<Long> layers = {
        {RAM_PF2_POS_X, 0x11, 0},       {RAM_PF2_POS_Y, 0x12, 0},       {RAM_PF2_SCROLL_X, 0x13, 0},       {RAM_PF2_SCROLL_Y, 0x14, 0},
        {RAM_PF3_POS_X, 0x15, 0},       {RAM_PF3_POS_Y, 0x16, 0},       {RAM_PF3_SCROLL_X, 0x17, 0},       {RAM_PF3_SCROLL_Y, 0x18, 0},
        {RAM_PF2_VEL_X, 0x19, 0xE000},  {RAM_PF2_VEL_Y, 0x1A, 0},       {RAM_PF3_VEL_X, 0x1B, 0xE000},  {RAM_PF3_VEL_Y, 0x1C, 0},
        {RAM_PF2_STREAM, 0x1D, 0x166626}, {0x40C270, 0x1E, 0x1666C6}, {RAM_PF3_STREAM, 0x1F, 0x166676}, {0x40C278, 0x20, 0x1666E2},
    };
    put_longs(layers);
    hm.put_bytes(RAM_PF2_FLAGS, {0xA5, 0xA6});
    hm.put16(RAM_PF2_LIMIT, 1);
    hm.put16(RAM_PF3_LIMIT, 2);
    hm.put32(HW_PF3, 0x5A5A5A5A);  // playfield 3's tiles go with the last step
    uint32_t frames = 0;
    std::vector<uint16_t> levels;
    native_regs_t want;
    RowResult r;
    // The handler changing is the sign that the last step ran. The limit of 200 keeps a fade that
    // never finishes from hanging the test.
    while (rec().handler() == 0x1657EEu && frames < 200) {
        // Marked again before each call, so a level left by an earlier call is not counted twice.
        mark_blend();
        // Must be read before the call: the state leaves the count it began with in D1, while the
        // record already holds the next one.
        const uint16_t count = rec().get<uint16_t>(68);
        r = run_fn(0x1657EE, &want);
        ASSERT_TRUE(r.done());
        if (blend() != 0x1234) {
            levels.push_back(blend());
            // The final step also writes a level but goes on to set up the layers, which replaces
            // D0 and D1; its registers are compared after the loop.
            if (rec().handler() == 0x1657EEu) {
                want.d[0] = (want.d[0] & 0xFFFF0000) | 4;
                want.d[1] = (want.d[1] & 0xFFFF0000) | count;
            }
        }
        if (rec().handler() == 0x1657EEu) { EXPECT_TRUE(same_regs(r.regs, want)) << frames; }
        frames++;
    }
    EXPECT_EQ(frames, 8u * 8u);  // the timer fires on the call that finds 1
    // The last step: the new layers, and the floor of the next stretch spawned into D0.
    want.d[0] = obj_addr(0, 0);
    want.d[1] = 0x1666E2;
    want.a[1] = RAM_PF3_SCROLL_Y;
    EXPECT_TRUE(same_regs(r.regs, want));
    expect_longs(layers);
    EXPECT_EQ(hm.ram32(HW_PF3), 0u);
    // One word covers the two adjacent flag bytes of playfields 2 and 3, each now 4.
    EXPECT_EQ(hm.ram16(RAM_PF2_FLAGS), 0x0404);
    EXPECT_EQ(hm.ram16(RAM_PF2_LIMIT), 959);
    EXPECT_EQ(hm.ram16(RAM_PF3_LIMIT), 959);
    EXPECT_EQ(GameObj::at(hm, obj_addr(0, 0)).parent(), obj);
    std::vector<uint16_t> want_levels;
    for (int n = 7; n >= 0; n--) want_levels.push_back(Bg_BlendLevel(uint16_t(n)));
    EXPECT_EQ(levels, want_levels);
    EXPECT_EQ(rec().handler(), 0x1659B0u);
    EXPECT_EQ(hm.ram16(HW_LINE_PRIO_PF2 + L), 0xB00D);
    EXPECT_EQ(hm.ram16(HW_LINE_PRIO_PF3 + L), 0x3008);
    // The whole list is compared, so an additional upload during the fade would fail as well.
    EXPECT_EQ(pal_uploads(hm), (std::vector<PalUpload>{{32, 0x1663C4, 0x5900}}));
    EXPECT_EQ(GameObj::at(hm, obj_addr(0, 0)).handler(), 0x1121AEu);
}

// The state waits until playfield 3's x passes 448, then frees the stored ripple and itself,
// clears playfield 4's row offsets and draws its maps.
TEST_F(LateZoneBg, LastStateFreesTheRippleBeforeItself) {
    struct Case {
        uint32_t ripple;  // what the hand-over stored
        bool ripple_freed;
    };
    // 0xFFFFFFFF names no record. The object in group 0, slot 4 exists in both cases and must
    // survive the second one, while the state still frees itself.
    const Case cases[] = {{obj_addr(0, 4), true}, {0xFFFFFFFF, false}};
    const Maps maps = {{0x0902EC, HW_PF4}, {0x0903BA, 0x613400}, {0x090484, 0x613020}, {0x090558, 0x613420},
                       {0x0902EC, 0x613040}, {0x0903BA, 0x613440}, {0x090484, 0x613060}, {0x090558, 0x613460}};
    for (const Case& k : cases) {
        one_cell_maps(maps);
        pool_all_free(hm);
        put_obj(hm, 0, 4, GameObj().handler(0x165A1A));
        hm.put32(RAM_BG_RIPPLE_OBJ, k.ripple);
        put_obj(hm, 2, 7, GameObj().handler(0x1659B0));
        hm.put16(HW_LINE_ROWSCROLL_PF4 + L + 2 * 100, 0x5555);
        native_regs_t want;
        // 448 is the last x that waits; on that call the record's first long is the only memory
        // that may be written. 449 triggers the end.
        hm.put16(RAM_PF3_SCROLL_X, 448);
        RowResult r = run_fn(0x1659B0, &want);
        ASSERT_TRUE(r.done());
        EXPECT_FALSE(obj_is_free(hm, 2, 7));
        EXPECT_FALSE(obj_is_free(hm, 0, 4));
        EXPECT_TRUE(writes_only(r, {{obj, obj + 3}}));

        hm.put16(RAM_PF3_SCROLL_X, 449);
        r = run_fn(0x1659B0, &want);
        ASSERT_TRUE(r.done());
        EXPECT_TRUE(obj_is_free(hm, 2, 7));
        EXPECT_EQ(obj_is_free(hm, 0, 4), k.ripple_freed);
        EXPECT_EQ(hm.ram16(HW_LINE_ROWSCROLL_PF4 + L + 2 * 100), 0);
        // A0 ends on the start of the cleared rows, not on the record as it does in many other
        // states.
        EXPECT_EQ(r.regs.a[0], HW_LINE_ROWSCROLL_PF4 + L);
        expect_maps(maps);
    }
}

// The free in its stack form, as the input recorder of the ring enemy (row
// 0x1176D0) uses it once its body is dying: the call's image stays below A7
// (D0, A0, A1 as saved, the return address, the record pushed), only the
// record's own free bit is set, and every register comes back as it was.
TEST_F(LateZoneBg, StackFormOfTheFreeLeavesTheCallBelowA7) {
    constexpr uint32_t BODY = obj_addr(5, 0);
    constexpr uint8_t DYING = 0x10;
    struct Case {
        // The slots include 0 and 30, so the neighbour arithmetic wraps (slot 0 has neighbours 1
        // and 31), and three stack tops show that the image follows A7 rather than a fixed
        // address.
        uint32_t group, slot, stack_top;
    } cases[] = {{3, 5, STACK_TOP}, {7, 30, STACK_TOP - 0x1F0}, {1, 0, 0x41E7F2}};
    for (const Case& k : cases) {
        SCOPED_TRACE(hex(k.stack_top));
        pool_all_free(hm);
        GameObj body = GameObj().handler(0x100000);
        // Other bits are set beside the dying one, giving 0x31, so the state has to test the bit
        // and not compare the whole byte.
        body.put<uint8_t>(80, uint8_t(DYING | 0x21));
        put_obj(hm, 5, 0, body);
        const uint32_t rec =
            put_obj(hm, k.group, k.slot, GameObj().handler(CAPTURED_RING_STATE_RECORDER_TICK).parent(BODY));
        // Neighbours in the record's group and the same place in the next group stay taken.
        for (const uint32_t j : {(k.slot + 1) & 31, (k.slot + 31) & 31}) put_obj(hm, k.group, j, GameObj());
        // Free bits are kept as one long per group; a taken record at the same slot of the next
        // group exposes a clear or set in the wrong long.
        put_obj(hm, k.group + 1, k.slot, GameObj());
        StackCall stack;
        stack.top = k.stack_top;
        native_regs_t in = entry_regs();
        in.a[0] = rec;
        const RowResult r = call_row(CAPTURED_RING_STATE_RECORDER_TICK, stack, in);
        ASSERT_TRUE(r.done());
        ASSERT_TRUE(returned_to_caller(hm, r, stack));
        EXPECT_TRUE(same_regs(r.regs, returned_regs(stack, in)));
        EXPECT_TRUE(obj_is_free(hm, k.group, k.slot));
        for (const uint32_t j : {(k.slot + 1) & 31, (k.slot + 31) & 31}) EXPECT_FALSE(obj_is_free(hm, k.group, j)) << j;
        EXPECT_FALSE(obj_is_free(hm, k.group + 1, k.slot));
        EXPECT_FALSE(obj_is_free(hm, 5, 0));
        const uint32_t a7 = stack.entry_a7();
        // The record is pushed first and so lies highest, at A7 - 4, with the return address under
        // it at A7 - 8. The three saved registers fill A7 - 20 to A7 - 9.
        const uint32_t image[] = {in.d[0], rec, in.a[1], 0x117782, rec};  // from A7 - 20 up
        for (uint32_t i = 0; i < 5; i++) EXPECT_EQ(hm.ram32(a7 - 20 + 4 * i), image[i]) << i;
        // Only the 20 bytes of the call's image and this group's free-bit long may change, which
        // also proves that the body and the record's own fields are untouched.
        EXPECT_TRUE(writes_only(r, {{a7 - 20, a7 - 1}, {OBJ_FREE_BITS + 4 * k.group, OBJ_FREE_BITS + 4 * k.group + 3}}));
    }
}

TEST_F(LateZoneBg, RippleBendsPlayfieldFourRowsAndKeepsItsRecordInA0) {
    // One segment over the whole screen: start 0x10000 (64 a line), step 0.
    hm.poke_rom16(0x16649E, 232);
    hm.poke_rom32(0x16649E + 2, 0x10000);
    hm.poke_rom32(0x16649E + 6, 0);
    // The first row is the start state and the second the one it continues in. Both bend the rows
    // on their own call, and both leave the second as handler.
    for (uint32_t row : {0x1659F0u, 0x165A1Au}) {
        // 0x3F is a row offset of 0 in stored form, its low six bits inverted. An offset of 64 is
        // stored as 0x7F, so an unwritten line is visible.
        for (uint32_t line = 0; line < 232; line++) hm.put16(HW_LINE_ROWSCROLL_PF4 + L + 2 * line, 0x3F);
        put_obj(hm, 2, 7, GameObj().handler(row));
        native_regs_t want;
        const RowResult r = run_fn(row, &want);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(hm.ram16(HW_LINE_ROWSCROLL_PF4 + L), 64 ^ 0x3F);
        EXPECT_EQ(hm.ram16(HW_LINE_ROWSCROLL_PF4 + L + 2 * 231), 64 ^ 0x3F);
        EXPECT_EQ(r.regs.a[0], obj);
        EXPECT_EQ(rec().handler(), 0x165A1Au);
    }
}

// A counter of n lasts n + 1 calls, because the state acts on 0 as well and moves on when the
// count turns negative. The first swing, started at 1, therefore takes two calls.
TEST_F(LateZoneBg, VelocitySwingsAndTheirCounters) {
    hm.put32(RAM_PF4_VEL_Y, 0x10000);
    hm.put32(RAM_PF2_VEL_Y, 0x20000);
    put_obj(hm, 2, 7, GameObj().handler(0x16714A));
    hm.put16(obj + 68, 1);
    native_regs_t want;
    ASSERT_TRUE(run_fn(0x16714A, &want).done());
    EXPECT_EQ(rec().handler(), 0x16714Au);
    ASSERT_TRUE(run_fn(0x16714A, &want).done());
    EXPECT_EQ(rec().handler(), 0x16716Eu);
    EXPECT_EQ(rec().get<uint16_t>(68), 127);
    EXPECT_EQ(hm.ram32(RAM_PF4_VEL_Y), 0x10000u - 2 * 576);
    EXPECT_EQ(hm.ram32(RAM_PF2_VEL_Y), 0x20000u - 2 * 416);
    // The second swing starts at 127 and so needs 128 calls. It adds 576 each time, which after
    // the two subtractions leaves a net gain of 126 x 576.
    for (int i = 0; i < 128; i++) ASSERT_TRUE(run_fn(0x16716E, &want).done());
    EXPECT_TRUE(obj_is_free(hm, 2, 7));
    EXPECT_EQ(hm.ram32(RAM_PF4_VEL_Y), 0x10000u + 126 * 576);

    hm.put32(RAM_PF2_VEL_X, 0);
    hm.put32(RAM_PF3_VEL_X, 0);
    put_obj(hm, 2, 7, GameObj().handler(0x1671A0));
    // A counter of 0 still gives one full step: both velocities are raised once before the record
    // is freed.
    hm.put16(obj + 68, 0);
    ASSERT_TRUE(run_fn(0x1671A0, &want).done());
    EXPECT_EQ(hm.ram32(RAM_PF2_VEL_X), 1024u);
    EXPECT_EQ(hm.ram32(RAM_PF3_VEL_X), 256u);
    EXPECT_TRUE(obj_is_free(hm, 2, 7));
}

// Three states of one call each: the first draws the maps and spawns the ripple, the second spawns
// the fade, and the third frees the record. The ripple still occupies group 0, slot 0, so the fade
// lands in slot 1.
TEST_F(LateZoneBg, SceneryChangeStartsItsRippleAndFadeThenEnds) {
    const Maps maps = {{0x080E1C, HW_PF1}, {0x080E6C, 0x610400}, {0x080EAE, 0x610020}, {0x080EDE, 0x610420},
                       {0x080EE6, 0x610040}, {0x080F30, 0x610440}, {0x066D20, 0x610060}, {0x066D20, 0x610460}};
    one_cell_maps(maps);
    put_obj(hm, 2, 7, GameObj().handler(0x1672A8));
    native_regs_t want;
    RowResult r = run_fn(0x1672A8, &want);
    ASSERT_TRUE(r.done());
    expect_maps(maps);
    EXPECT_EQ(rec().handler(), 0x1673AAu);
    const uint32_t ripple = obj_addr(0, 0);
    EXPECT_EQ(hm.ram32(RAM_BG_SCENERY_OBJ), ripple);
    EXPECT_EQ(r.regs.d[0], ripple);
    EXPECT_EQ(GameObj::at(hm, ripple).handler(), 0x1673DEu);
    EXPECT_EQ(GameObj::at(hm, ripple).parent(), obj);
    r = run_fn(0x1673AA, &want);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(GameObj::at(hm, obj_addr(0, 1)).handler(), 0x16742Cu);
    EXPECT_EQ(GameObj::at(hm, obj_addr(0, 1)).parent(), obj);
    EXPECT_EQ(r.regs.d[0], obj_addr(0, 1));
    EXPECT_EQ(rec().handler(), 0x1673D0u);
    ASSERT_TRUE(run_fn(0x1673D0, &want).done());
    EXPECT_TRUE(obj_is_free(hm, 2, 7));
}

TEST_F(LateZoneBg, SceneryRippleRowsFollowTheSineOfThePhaseByte) {
    rom_sine(hm);
    put_obj(hm, 2, 7, GameObj().handler(0x1673DE));
    // A leftover value that the start state must clear, since the ripple's phase is kept in this
    // long.
    hm.put32(obj + 68, 0x12345678);
    native_regs_t want;
    ASSERT_TRUE(run_fn(0x1673DE, &want).done());
    EXPECT_EQ(hm.ram32(obj + 68), 0u);
    EXPECT_EQ(rec().handler(), 0x1673EAu);
    hm.put32(obj + 68, 0x00400000);  // angle byte 0x40; the next line 0xC0
    const RowResult r = run_fn(0x1673EA, &want);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(hm.ram16(HW_LINE_ROWSCROLL_PF1 + L), uint16_t(6144 ^ 0x3F));
    // Each line adds 0x80F000 to the phase, so 0x400000 becomes 0xC0F000. Its angle byte 0xC0 is
    // half a turn from 0x40, and the offset changes sign.
    EXPECT_EQ(hm.ram16(HW_LINE_ROWSCROLL_PF1 + L + 2), uint16_t(-6144 ^ 0x3F));
    // The record's own phase moves by just 0x21000 a call. The per-line phase checked next is a
    // separate long that has advanced 232 steps.
    EXPECT_EQ(hm.ram32(obj + 68), 0x00421000u);
    EXPECT_EQ(hm.ram32(RAM_LINEFX_PHASE), 0x00400000u + 232u * 0x80F000u);
    want.d[1] = 0x80F000;
    want.a[1] = 0x027E40;
    EXPECT_TRUE(same_regs(r.regs, want));
}

// Covers both fades across the ends of their range. A call draws from the count it finds, then
// decrements it, and frees the record if the result is negative, so a count of 0 is still drawn.
TEST_F(LateZoneBg, SecondFadesWithAndWithoutTheDrawingSlot) {
    struct Case {
        uint32_t row;
        int16_t u;
        // For 0x16743A a count of 100 gives 4 + 100 / 32 = 7. For 0x1674CC it is 8 minus the count
        // shifted right by five with its sign: -40 gives 8 + 2 = 10, which stays in D0 while the
        // blend gets 8.
        uint16_t d0;   // level before clamping
        uint16_t level;
        bool freed;
        bool slot = true;
    };
    // Without the slot 0x1674CC leaves the blend alone and still counts down;
    // 0x16743A has no gate.
    const Case cases[] = {
        {0x16743A, 128, 8, 8, false}, {0x16743A, 100, 7, 7, false}, {0x16743A, 0, 4, 4, true},
        {0x1674CC, 128, 4, 4, false}, {0x1674CC, 31, 8, 8, false},  {0x1674CC, 0, 8, 8, true},
        {0x1674CC, -1, 9, 8, true},   {0x1674CC, -40, 10, 8, true},
        // -32768 counts down to 32767 and goes on.
        {0x16743A, INT16_MIN, 0x404, 4, false}, {0x1674CC, INT16_MIN, 0x408, 8, false},
        {0x16743A, 100, 7, 7, false, false}, {0x1674CC, 31, 8, 8, false, false}, {0x1674CC, 0, 8, 8, true, false},
    };
    for (const Case& k : cases) {
        const std::string at = hex(k.row) + " " + std::to_string(k.u) + (k.slot ? "" : " no slot");
        set_slots(CtxSlots{.video_ram = k.slot});
        mark_blend();
        put_obj(hm, 2, 7, GameObj().handler(k.row));
        hm.put16(obj + 68, uint16_t(k.u));
        native_regs_t want;
        const RowResult r = run_fn(k.row, &want);
        ASSERT_TRUE(r.done()) << at;
        // Only 0x1674CC depends on the slot. Its registers, countdown and freeing are checked the
        // same way whether or not it draws.
        const bool drawn = k.slot || k.row != 0x1674CC;
        EXPECT_EQ(blend(), drawn ? Bg_BlendLevel(k.level) : 0x1234) << at;
        // The last line is read too, so a fill that stops short of the 232 lines fails.
        EXPECT_EQ(hm.ram16(HW_LINE_BLEND + L + 2 * 231), drawn ? Bg_BlendLevel(k.level) : 0x1234) << at;
        want.d[0] = (want.d[0] & 0xFFFF0000) | k.d0;
        want.d[1] = (want.d[1] & 0xFFFF0000) | 4;
        EXPECT_TRUE(same_regs(r.regs, want)) << at;
        EXPECT_EQ(obj_is_free(hm, 2, 7), k.freed) << at;
        if (!k.freed) {
            // The cast gives the 16-bit wrap: INT16_MIN - 1 becomes 32767, which is positive, so
            // that record is kept.
            EXPECT_EQ(rec().get<uint16_t>(68), uint16_t(k.u - 1)) << at;
            EXPECT_EQ(rec().handler(), k.row) << at;
        }
    }
    // The last case ran without the slot; it is restored before the start states are checked.
    set_slots(CtxSlots{.video_ram = true});
    // The starts: the counter and the next state, nothing else.
    for (const auto& [start, next] : {std::pair{0x16742Cu, 0x16743Au}, std::pair{0x1674BEu, 0x1674CCu}}) {
        SCOPED_TRACE(hex(start));
        put_obj(hm, 2, 7, GameObj().handler(start));
        hm.put16(obj + 68, 0x5A5A);
        native_regs_t want;
        const RowResult r = run_fn(start, &want);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(rec().get<uint16_t>(68), 128);
        EXPECT_EQ(rec().handler(), next);
        EXPECT_TRUE(same_regs(r.regs, want));
        EXPECT_TRUE(writes_only(r, {{obj, obj + 3}, {obj + 68, obj + 69}}));
    }
}

}  // namespace
