// The rising-floor zone's objects, through their rows, frame by frame.
#include <string>
#include <vector>

#include "game/core/hw.h"
#include "game/core/palette.h"
#include "game/core/ram.h"
#include "game/flow/bg_floor.h"
#include "game/flow/obj_14C8F6.h"
#include "tests/game/flow/persp_model.h"
#include "tests/support/game_kit.h"
#include "tests/support/game_records.h"

namespace {

using namespace tq_test;
using namespace persp_model;

// Each level lowers the high byte by one and raises the low byte by one, because 255 is 0x100 - 1:
// W(5) is 0xBFB7 - 0x4FB = 0xBABC.
constexpr uint16_t W(uint16_t n) { return uint16_t(0xBFB7 - 255 * n); }

// Fixture that keeps one object in group 4, slot 7 and runs it one frame at a time. The object's
// first long is the address of its state, and frame() calls whatever address stands there. A state
// change made in one frame therefore takes effect in the next without the test doing anything.
class Rising : public GameTest {
protected:
    StackCall stack;
    uint32_t obj = 0;
    // With the whole pool free, an object that a state spawns lands in a predictable slot. The
    // line offset set here is the same 0x20 that row() and zoom() add to their addresses, so the
    // two must change together.
    void SetUp() override {
        pool_all_free(hm);
        hm.put16(RAM_LINE_OFFSET, 0x20);
    }
    // The same slot is written each time, so a test can spawn again within a loop and start from a
    // fresh record. The default record suits states that read no timer or counter before setting
    // one.
    void spawn(uint32_t state, GameObj o = GameObj()) { obj = put_obj(hm, 4, 7, o.handler(state)); }
    RowResult frame() {
        native_regs_t in = entry_regs();
        in.a[0] = obj;
        return call_row(hm.ram32(obj), stack, in);
    }
    bool freed() const { return obj_is_free(hm, 4, 7); }
    uint16_t row(uint32_t line) const { return hm.ram16(HW_LINE_ROWSCROLL_PF4 + 0x20 + 2 * line); }
    // The zoom is the first byte of each line's word, so only the low eight bits of a computed
    // zoom can be compared: 256 reads back as 0.
    uint8_t zoom(uint32_t line) const { return hm.ram8(HW_LINE_ZOOM_PF4 + 0x20 + 2 * line); }
    // Ramp slot n as {count, frames, offset}.
    std::vector<uint16_t> slot(uint32_t n) const {
        return {hm.ram16(PAL_RAMPS + 6 * n), hm.ram16(PAL_RAMPS + 6 * n + 2), hm.ram16(PAL_RAMPS + 6 * n + 4)};
    }
    // A ROM byte pattern in which no byte equals its neighbour, so a palette
    // read one byte off gives other colours.
    static uint8_t pal_byte(uint32_t a) { return uint8_t(a * 37 + 11); }
    // A colour is four bytes. The value written depends on the address alone, so ranges may
    // overlap or be filled in any order and still agree with expect_ramp_colours().
    void fill_palette(uint32_t at, uint32_t count) {
        for (uint32_t a = at; a < at + 4 * count; a++) hm.poke_rom8(a, pal_byte(a));
    }
    // Slot n's colour states: the start colour from `from`, and the steps
    // toward `to` over `frames`.
    void expect_ramp_colours(uint32_t n, uint32_t from, uint32_t to, int32_t frames, uint32_t count) const {
        for (uint32_t k = 0; k < count; k++) {
            // A slot has 384 bytes, room for 32 colours of 12 bytes: three start words followed by
            // three step words.
            const uint32_t st = PAL_RAMP_COLOURS + 384 * n + 12 * k;
            for (uint32_t c = 0; c < 3; c++) {
                // The first byte of each colour long is skipped, and the other three become 8.8
                // fixed point.
                const int32_t start = pal_byte(from + 4 * k + 1 + c) << 8;
                const int32_t target = pal_byte(to + 4 * k + 1 + c) << 8;
                EXPECT_EQ(hm.ram16(st + 2 * c), uint16_t(start)) << k << " " << c;
                // The division truncates toward zero: a component that falls by 1 over 62 frames
                // steps by -256 / 62 = -4, not -5. The cast then stores the negative step as its
                // two's complement word.
                EXPECT_EQ(hm.ram16(st + 6 + 2 * c), uint16_t((target - start) / frames)) << k << " " << c;
            }
        }
    }
};

// The rising row with factor g, written out from its definition.
Row rising(int32_t y, int32_t g) {
    // For y = 40 and g = 60, d is 200, the quotient -204 and z 52. Then m is 60 * 52 * 64 =
    // 199680, q is 3993 (0xF99), and the word is 0xF99 ^ 0x3F = 0xFA6. A q too large for a signed
    // word is dropped and the low word of m used instead, as the 68000's DIVS leaves its operand
    // unchanged on overflow.
    const int32_t d = wrap16(y + 160);
    const uint16_t z = d == 0 ? 256 : uint16_t(-40960 / d + 256);
    const int64_t m = wrap32(int64_t(g) * wrap16(z) * 64);
    const int64_t q = m / 50;
    return {z, uint16_t(uint16_t((q >= -32768 && q <= 32767) ? q : m) ^ 0x3F)};
}

TEST_F(Rising, FirstRisingFrameGivesEveryLineTheSameRow) {
    // Each pair is the flip word and the row factor that goes with it.
    for (auto [f, g] : {std::pair{0, 60}, std::pair{1, 6}}) {
        SCOPED_TRACE(f);
        hm.put16(RAM_FLIP_SCREEN, uint16_t(f));
        for (uint32_t l = 0; l < 232; l++) {
            hm.put16(RISING_FLOOR_SPEED + 2 * l, 0);
            hm.put32(RISING_FLOOR_POS + 4 * l, 0);
        }
        hm.put32(RAM_PF3_VEL_X, 0x1000);
        hm.put32(RAM_PF4_VEL_X, 0x2000);
        // The counter is the high word of the script long, which puts it at obj + 68.
        spawn(0x14CAFA, GameObj().script(uint32_t(uint16_t(-300)) << 16));
        ASSERT_TRUE(frame().done());
        // The speed is raised to 64 before it is used, so each position moves by 0xF000 + 8 * 64 =
        // 0xF200. That is still below one whole pixel, so y stays 0: d is 160, z is -256 + 256 =
        // 0, and the word is 0x3F.
        const Row want = rising(0, g);
        for (uint32_t l = 0; l < 232; l++) {
            ASSERT_EQ(hm.ram16(RISING_FLOOR_SPEED + 2 * l), 64) << l;
            ASSERT_EQ(hm.ram32(RISING_FLOOR_POS + 4 * l), 0xF200u) << l;
            ASSERT_EQ(row(l), want.word) << l;
            ASSERT_EQ(zoom(l), uint8_t(want.z)) << l;
        }
        // Counted up from -300, still short of the -191 at which the layers' speeds begin to
        // change.
        EXPECT_EQ(hm.ram16(obj + 68), uint16_t(-299));
        EXPECT_EQ(hm.ram32(RAM_PF3_VEL_X), 0x1000u);  // too early for the layers to speed up
        EXPECT_EQ(hm.ram32(obj), 0x14CAFAu);
    }
}

TEST_F(Rising, RisingFloorRowsPerLineAndTheEnd) {
    // Lines at the divisor's zero, at its overflow and ordinary positions.
    const int16_t ys[4] = {-161, -160, -159, 40};
    for (uint32_t l = 0; l < 4; l++) {
        hm.put16(RISING_FLOOR_SPEED + 2 * l, uint16_t(-64));  // S + 64 = 0: Y moves by 0xF000
        hm.put32(RISING_FLOOR_POS + 4 * l, uint32_t(uint16_t(ys[l])) << 16);
    }
    spawn(0x14CAFA, GameObj().script(uint32_t(uint16_t(-191)) << 16));
    hm.put32(RAM_PF3_VEL_X, 0x1000);
    hm.put32(RAM_PF4_VEL_X, 0x2000);
    frame();
    for (uint32_t l = 0; l < 4; l++) {
        SCOPED_TRACE(l);
        // 0xF000 is less than 0x10000 and the positions start with no fraction, so y stays as
        // listed and the divisors are exactly -1, 0, 1 and 200.
        const int32_t y = int16_t(((uint32_t(uint16_t(ys[l])) << 16) + 0xF000) >> 16);
        EXPECT_EQ(row(l), rising(y, 60).word);
        EXPECT_EQ(zoom(l), uint8_t(rising(y, 60).z));
    }
    EXPECT_EQ(zoom(1), 0);  // y = -160: zoom 256
    // The counter went from -191 to -190, so this frame also adds 0x780 to playfield 3's velocity
    // and 62 to playfield 4's.
    EXPECT_EQ(hm.ram32(RAM_PF3_VEL_X), 0x1780u);
    EXPECT_EQ(hm.ram32(RAM_PF4_VEL_X), 0x2000u + 62);
    // The counter reaching 1 ends the rise without a row.
    hm.put16(obj + 68, 0);
    // A marker that a drawn row would overwrite; finding it intact shows that the ending frame
    // leaves the line words alone.
    hm.put16(HW_LINE_ROWSCROLL_PF4 + 0x20, 0x1234);
    frame();
    EXPECT_EQ(row(0), 0x1234);
    EXPECT_EQ(hm.ram16(obj + 6), 104);
    EXPECT_EQ(hm.ram32(obj), 0x14CB12u);
}

// The layers speed up once the incremented counter is -191 or above.
TEST_F(Rising, LayersSpeedUpFromCounterMinus191) {
    // The test uses the counter after its increment: -192 becomes -191 and is the first to speed
    // up, while -193 becomes -192 and does not.
    struct Case {
        int16_t before;
        bool faster;
    } cases[] = {{-193, false}, {-192, true}, {-32768, false}, {-2, true}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.before);
        spawn(0x14CAFA, GameObj().script(uint32_t(uint16_t(k.before)) << 16));
        hm.put32(RAM_PF3_VEL_X, 0x1000);
        hm.put32(RAM_PF4_VEL_X, 0x2000);
        frame();
        EXPECT_EQ(hm.ram16(obj + 68), uint16_t(k.before + 1));
        EXPECT_EQ(hm.ram32(RAM_PF3_VEL_X), k.faster ? 0x1780u : 0x1000u);
        EXPECT_EQ(hm.ram32(RAM_PF4_VEL_X), k.faster ? 0x2000u + 62 : 0x2000u);
        EXPECT_EQ(hm.ram32(obj), 0x14CAFAu);
    }
}

// The timer is counted down first and acts once the new value is 0 or below
// as a signed word; then three ramps start in slots 0, 1 and 2 with the
// argument lists as the game passes them.
TEST_F(Rising, WaitThenTheThreeRampsAndThe38FrameWait) {
    fill_palette(0x0203C0, 22);
    fill_palette(0x900, 22);
    fill_palette(0x3F80, 22);
    fill_palette(0x14CE0A, 22);
    fill_palette(0, 22);
    // 0x8001 counts down to 0x8000, which is negative as a signed word, so it acts. 0x8000 counts
    // down to 0x7FFF, which is positive, so it goes on waiting.
    struct Case {
        uint16_t before;
        bool acts;
    } cases[] = {{3, false}, {2, false}, {1, true}, {0, true}, {0x8001, true}, {0x8000, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(hex(k.before));
        // A zero count marks a ramp slot as free. Without this the ramps of the previous case
        // would still hold slots 0 to 2.
        for (uint32_t n = 0; n < 3; n++) hm.put16(PAL_RAMPS + 6 * n, 0);
        spawn(0x14CB12, GameObj().timer(k.before));
        const RowResult r = frame();
        ASSERT_TRUE(r.done());
        if (!k.acts) {
            EXPECT_EQ(hm.ram16(obj + 6), uint16_t(k.before - 1));
            EXPECT_EQ(hm.ram32(obj), 0x14CB12u);
            // A waiting frame may write only the state long and the timer word at obj + 6.
            EXPECT_TRUE(writes_only(r, {{obj, obj + 7}}));
            continue;
        }
        EXPECT_EQ(slot(0), (std::vector<uint16_t>{22, 32, 22}));
        EXPECT_EQ(slot(1), (std::vector<uint16_t>{22, 32, 22}));
        EXPECT_EQ(slot(2), (std::vector<uint16_t>{22, 1, 22}));
        expect_ramp_colours(0, 0x0203C0, 0x900, 32, 22);
        expect_ramp_colours(1, 0x0203C0, 0x3F80, 32, 22);
        // With a length of one frame, the step is the whole difference between the two colours.
        expect_ramp_colours(2, 0x14CE0A, 0, 1, 22);
        EXPECT_EQ(hm.ram16(PAL_RAMPS + 6 * 3), 0);
        EXPECT_EQ(hm.ram16(obj + 6), 38);
        EXPECT_EQ(hm.ram32(obj), 0x14CB96u);
        EXPECT_TRUE(writes_only(r, {{obj, obj + 7}, {PAL_RAMPS, PAL_RAMPS + 6 * 3 - 1},
                                    {PAL_RAMP_COLOURS, PAL_RAMP_COLOURS + 384 * 3 - 1}}));
    }
}

TEST_F(Rising, StartDrawsTheFloorThenSpawnsTheRampsAfter215Frames) {
    // Two one-cell maps with different last bytes, so that the two destinations cannot be
    // confused. The second byte of each cell, 0x34 here, must come out as 0xFE.
    hm.poke_rom_bytes(0x06702C, {1, 1, 0, 0, 0x12, 0x34, 0x00, 0x01});
    hm.poke_rom_bytes(0x067112, {1, 1, 0, 0, 0x12, 0x34, 0x00, 0x02});
    spawn(0x14C8F6);
    frame();
    for (uint32_t j = 0; j < 4; j++) {
        EXPECT_EQ(hm.ram32(HW_PF4 + 32 * j), 0x12FE0001u) << j;
        EXPECT_EQ(hm.ram32(0x613400 + 32 * j), 0x12FE0002u) << j;
    }
    EXPECT_EQ(hm.ram16(obj + 6), 215);
    // The first frame set the timer to 215, so these 214 frames bring it to 1 with nothing spawned
    // yet. The next frame acts.
    for (uint32_t n = 1; n < 215; n++) frame();
    EXPECT_TRUE(obj_is_free(hm, 0, 0));
    EXPECT_EQ(hm.ram32(obj), 0x14C9FEu);
    frame();
    EXPECT_EQ(hm.ram32(obj_addr(0, 0)), 0x14CC12u);
    EXPECT_EQ(GameObj::at(hm, obj_addr(0, 0)).param(), 0u);
    EXPECT_EQ(GameObj::at(hm, obj_addr(0, 0)).parent(), obj);
    EXPECT_EQ(hm.ram32(obj), 0x14CAFAu);
    // The ramps take group 0 only: with it full none starts, and the floor rises all the same.
    for (uint32_t s = 1; s < OBJ_SLOTS; s++) obj_set_free(hm, 0, s, false);
    // A timer of 1 runs out in this very frame. Slot 0 of group 0 is still held by the object
    // spawned above, so the group is full.
    spawn(0x14C9FE, GameObj().timer(1));
    frame();
    for (uint32_t s = 0; s < OBJ_SLOTS; s++) EXPECT_TRUE(obj_is_free(hm, 1, s)) << s;
    EXPECT_EQ(hm.ram32(obj), 0x14CAFAu);
}

TEST_F(Rising, RampObjectsFadeTheBandEvery64Frames) {
    // The rows are spawned one by one instead of following `next`, because from 0x14CD44 on the
    // address a state leaves behind lies 8 bytes before the state in the following row.
    struct Step {
        uint32_t state, to, next;
        uint16_t count, frames, offset;
    } steps[] = {
        {0x14CC12, 0x0203C0, 0x14CC4C, 4, 62, 0x3F80}, {0x14CC4C, 0x0203D0, 0x14CC8C, 4, 62, 0x3F90},
        {0x14CC8C, 0x0203E0, 0x14CCCC, 4, 62, 0x3FA0}, {0x14CCCC, 0x0203F0, 0x14CD0C, 4, 62, 0x3FB0},
        {0x14CD0C, 0x020400, 0x14CD44, 1, 62, 0x3FC0}, {0x14CD4C, 0x020410, 0x14CD84, 1, 62, 0x3FD0},
        {0x14CD8C, 0x020420, 0x14CDC4, 1, 31, 0x3FE0},
    };
    fill_palette(PAL_FIXED, 4);
    for (const Step& s : steps) fill_palette(s.to, s.count);
    fill_palette(0x020430, 4);
    uint32_t n = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(hex(s.state));
        hm.put16(PAL_RAMPS + 6 * n, 0);  // the slot is free again
        // The first state ramps at once whatever its timer holds, which the large 0x5555 shows.
        // The others get 2, so one frame only counts and the second ramps.
        spawn(s.state, GameObj().timer(s.state == 0x14CC12 ? 0x5555 : 2));
        if (s.state != 0x14CC12) {
            frame();
            EXPECT_EQ(hm.ram32(obj), s.state);
            EXPECT_EQ(hm.ram16(PAL_RAMPS + 6 * n), 0);
        }
        frame();
        EXPECT_EQ(slot(n), (std::vector<uint16_t>{s.count, s.frames, s.offset}));
        expect_ramp_colours(n, PAL_FIXED, s.to, s.frames, s.count);
        EXPECT_EQ(hm.ram16(obj + 6), 64);
        EXPECT_EQ(hm.ram32(obj), s.next);
        // Successive ramps alternate between slots 0 and 1: the other slot still holds the
        // previous ramp, and the one cleared at the top of the loop is the lowest free one.
        n = (n + 1) % 2;
    }
    // The last one waits while its timer is 2..0x8000, then ramps and frees.
    for (uint16_t t : {uint16_t(0x8000), uint16_t(2)}) {
        // 0x8000 counts to 0x7FFF and 2 counts to 1, both positive, so neither ramps.
        spawn(0x14CDCC, GameObj().timer(t));
        frame();
        EXPECT_EQ(hm.ram16(obj + 6), t - 1);
        EXPECT_FALSE(freed());
    }
    for (uint16_t t : {uint16_t(1), uint16_t(0), uint16_t(0x8001), uint16_t(0xFFFF)}) {
        SCOPED_TRACE(t);
        spawn(0x14CDCC, GameObj().timer(t));
        // Both slots are emptied so that each case finds slot 0 free again after the ramp before
        // it.
        hm.put16(PAL_RAMPS, 0);
        hm.put16(PAL_RAMPS + 6, 0);
        frame();
        EXPECT_EQ(slot(0), (std::vector<uint16_t>{4, 31, 0x3FF0}));
        expect_ramp_colours(0, PAL_FIXED, 0x020430, 31, 4);
        EXPECT_TRUE(freed());
        EXPECT_EQ(hm.ram16(obj + 6), 0) << "the timer is cleared, not counted";
    }
}

TEST_F(Rising, LastWaitResetsTheLayersAndRampsTheWholeBand) {
    // Positions 0x40C20C.. and scrolls 0x402260.. of playfields 2-4, each {x, y}, and a long past each.
    for (uint32_t base : {RAM_PF2_POS_X, RAM_PF2_SCROLL_X})
        for (uint32_t i = 0; i < 7; i++) hm.put32(base + 4 * i, 0x11111111 * (i + 1));
    fill_palette(0x00198E, 32);
    fill_palette(0x0203C0, 32);
    // Its timer runs first: at 2 it only counts.
    spawn(0x14CB96, GameObj().timer(2));
    frame();
    EXPECT_EQ(hm.ram32(obj), 0x14CB96u);
    EXPECT_EQ(hm.ram16(obj + 6), 1);
    EXPECT_FALSE(freed());
    frame();
    for (uint32_t base : {RAM_PF2_POS_X, RAM_PF2_SCROLL_X}) {
        SCOPED_TRACE(hex(base));
        // Every long starts with a different value, so clearing one too early, too late or too
        // many shows up. Indices 0 and 1 are playfield 2, and index 6 is the long past playfield
        // 4.
        for (uint32_t i = 0; i < 7; i++) {
            const bool cleared = i >= 2 && i < 6;  // playfields 3 and 4
            EXPECT_EQ(hm.ram32(base + 4 * i), cleared ? 0u : 0x11111111 * (i + 1)) << i;
        }
    }
    EXPECT_EQ(slot(0), (std::vector<uint16_t>{32, 180, 0x900}));
    expect_ramp_colours(0, 0x00198E, 0x0203C0, 180, 32);
    EXPECT_TRUE(freed());
}

TEST_F(Rising, BlendPulseEveryNineFrames) {
    // Playfield 2's velocity and position y, all to be cleared.
    for (uint32_t a : {RAM_PF2_VEL_X, RAM_PF2_VEL_Y, RAM_PF2_POS_Y, RAM_PF2_SCROLL_Y}) hm.put32(a, 0x12345678);
    spawn(0x14D75A);
    frame();
    // The first frame sets up the line tables. Playfield 2's position and the timer are only dealt
    // with in the second.
    for (uint32_t line = 0; line < 232; line++) {
        ASSERT_EQ(hm.ram16(HW_LINE_SPRITE_PRIO + 0x20 + 2 * line), 0xDDD9) << line;
        ASSERT_EQ(hm.ram16(HW_LINE_MODES + 0x20 + 2 * line), 0x02FF) << line;
    }
    EXPECT_EQ(hm.ram16(HW_LINE_PRIO_PF2 + 0x20) & 0xF, 0xA);
    EXPECT_EQ(hm.ram16(HW_LINE_PRIO_PF3 + 0x20) & 0xF, 8);
    EXPECT_EQ(hm.ram16(HW_LINE_PRIO_PF4 + 0x20) & 0xF, 4);
    frame();
    EXPECT_EQ(hm.ram32(RAM_PF2_POS_X), 0x180000u);
    EXPECT_EQ(hm.ram32(RAM_PF2_SCROLL_X), 0x180000u);
    for (uint32_t a : {RAM_PF2_VEL_X, RAM_PF2_VEL_Y, RAM_PF2_POS_Y, RAM_PF2_SCROLL_Y}) EXPECT_EQ(hm.ram32(a), 0u) << hex(a);
    EXPECT_EQ(hm.ram16(obj + 6), 9);
    // Pulse k (the counter's low four bits, signed): level max(|v| - 3, 0).
    const uint16_t levels[16] = {0, 0, 0, 0, 1, 2, 3, 4, 5, 4, 3, 2, 1, 0, 0, 0};
    // Eight frames bring the timer from 9 to 1, and the ninth pulses. At k = 8 the four bits read
    // as -8, so the level is 8 - 3 = 5 and the word 0xBABC.
    for (uint32_t k = 0; k < 16; k++) {
        for (uint32_t n = 0; n < 8; n++) frame();
        // Neighbouring pulses can share a level, as the first four do, so the marker is needed to
        // prove that this frame wrote the word.
        hm.put16(HW_LINE_BLEND + 0x20, 0xEEEE);
        frame();
        ASSERT_EQ(hm.ram16(HW_LINE_BLEND + 0x20), W(levels[k])) << k;
        ASSERT_EQ(hm.ram16(HW_LINE_BLEND + 0x20 + 2 * 231), W(levels[k])) << k;
        ASSERT_EQ(hm.ram32(obj + 68), k + 1);
    }
    EXPECT_EQ(hm.ram32(obj), 0x14D86Eu);
}

TEST_F(Rising, LoweringFloorDrawsOnlyWithTheVideoSlotAndFreesAtTheEnd) {
    for (uint32_t l = 0; l < 232; l++) {
        hm.put16(RISING_FLOOR_SPEED + 2 * l, uint16_t(64 * l));
        hm.put32(RISING_FLOOR_POS + 4 * l, 0x00100000 + 0x1000 * l);
    }
    // The counter has room for the three cases below, which take it from -5 to -2. Reaching 1
    // would free the object.
    spawn(0x14F1A6, GameObj().script(uint32_t(uint16_t(-5)) << 16));
    native_regs_t in = entry_regs();
    in.a[0] = obj;
    struct Case {
        bool slot;
        int f, k;  // flip word and the row formula's factor: 6 or 60
    } cases[] = {{false, 0, 30}, {true, 0, 30}, {true, 1, -24}};
    // Positions and speeds carry over from case to case, so each case lowers the floor further
    // from where the last one left it.
    for (const Case& c : cases) {
        const int f = c.f, k = c.k;
        SCOPED_TRACE(std::to_string(f) + (c.slot ? "" : " no slot"));
        set_slots({.video_ram = c.slot});
        hm.put16(RAM_FLIP_SCREEN, uint16_t(f));
        // Without the slot the line words keep what they held; the floor lowers all the same.
        for (uint32_t l = 0; l < 232; l++) {
            hm.put16(HW_LINE_ROWSCROLL_PF4 + 0x20 + 2 * l, 0x5A5A);
            hm.put8(HW_LINE_ZOOM_PF4 + 0x20 + 2 * l, 0xA5);
        }
        std::vector<uint32_t> pos(232);
        for (uint32_t l = 0; l < 232; l++) pos[l] = hm.ram32(RISING_FLOOR_POS + 4 * l) - uint32_t(0xF000 + 8 * int16_t(hm.ram16(RISING_FLOOR_SPEED + 2 * l)));
        const std::vector<uint16_t> speed = [&] {
            std::vector<uint16_t> s(232);
            for (uint32_t l = 0; l < 232; l++) s[l] = uint16_t(hm.ram16(RISING_FLOOR_SPEED + 2 * l) - 64);
            return s;
        }();
        const RowResult r = call_row(0x14F1A6, stack, in);
        ASSERT_TRUE(r.done());
        for (uint32_t l = 0; l < 232; l++) {
            const Row want = model_row(int16_t(pos[l] >> 16), k);
            ASSERT_EQ(hm.ram32(RISING_FLOOR_POS + 4 * l), pos[l]) << l;
            ASSERT_EQ(hm.ram16(RISING_FLOOR_SPEED + 2 * l), speed[l]) << l;
            ASSERT_EQ(row(l), c.slot ? want.word : 0x5A5A) << l;
            ASSERT_EQ(zoom(l), c.slot ? uint8_t(want.z) : 0xA5) << l;
        }
        const int32_t d = int16_t(pos[0] >> 16) + 160;
        native_regs_t want = returned_regs(stack, in);
        want.d[0] = uint32_t(uint16_t(-40960 % d)) << 16 | model_row(int16_t(pos[0] >> 16), k).z;
        want.d[1] = uint16_t(d);
        want.a[1] = RISING_FLOOR_SPEED;
        EXPECT_TRUE(same_regs(r.regs, want));
        EXPECT_EQ(hm.ram32(obj), 0x14F1A6u);
        if (!c.slot) {
            // Without the slot, writes may touch work RAM only, so a single write to the line
            // tables would fail here.
            EXPECT_TRUE(writes_only(r, {{HW_WORK_RAM, 0x41FFFF}}));
        }
    }
    // Line 0 at y = -160 takes the fallback zoom and quotient; below it the
    // divisor is negative and D1 stays a word.
    struct Last {
        int16_t y;
        uint32_t d0, d1;
    } lasts[] = {{-160, 0xFFFF6100u, 0}, {-190, 0xFFF60655u, 0xFFE2},  // -40960 / -30 = 1365 rem -10
                 // Quotients of -40960 and 40960 do not fit a word: the fallback too.
                 {-159, 0xFFFF6100u, 1}, {-161, 0xFFFF6100u, 0xFFFF}};
    hm.put16(obj + 68, uint16_t(-5));
    for (const Last& l : lasts) {
        SCOPED_TRACE(l.y);
        hm.put16(RISING_FLOOR_SPEED, 0);
        hm.put32(RISING_FLOOR_POS, uint32_t(uint16_t(l.y)) << 16 | 0xF000);
        const RowResult r = call_row(0x14F1A6, stack, in);
        // The fallback keeps the dividend -40960, 0xFFFF6000, and adds 256 to its low word, giving
        // 0xFFFF6100.
        EXPECT_EQ(r.regs.d[0], l.d0);
        EXPECT_EQ(r.regs.d[1], l.d1);
    }
    // The four frames above counted from -5 to -1, so none of them reached the end.
    EXPECT_EQ(hm.ram16(obj + 68), uint16_t(-1));
    // Counting past 0 frees the record and draws nothing, slot or not.
    set_slots({});
    hm.put16(obj + 68, 0);
    hm.put16(HW_LINE_ROWSCROLL_PF4 + 0x20, 0x4321);
    EXPECT_TRUE(call_row(0x14F1A6, stack, in).done());
    EXPECT_TRUE(freed());
    EXPECT_EQ(row(0), 0x4321);
    EXPECT_EQ(hm.ram16(obj + 68), 1);
    EXPECT_EQ(hm.ram32(obj), 0x14F1A6u) << "the record keeps its state word";
}

}  // namespace
