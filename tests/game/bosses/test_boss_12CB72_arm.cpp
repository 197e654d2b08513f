// The weapon arm of the boss 0x12CB72 and its homing shot, through their
// register-form rows: the opening and closing lists with the signal to the
// member, the chain and its aim, extension and retraction, the three weapons
// and the shot's flight.
#include <vector>

#include "game/bosses/hand_coded_2/boss_12CB72.h"
#include "game/bosses/hand_coded_2/fn_12EF86.h"
#include "game/core/boss_blocks.h"
#include "game/core/collision.h"
#include "game/core/sounds.h"
#include "game/objects/obj_0CCCA2.h"
#include "game/objects/objects_rom.h"
#include "tests/game/bosses/boss_12CB72_fixture.h"

namespace {

using namespace tq_test;

// Addresses that double as state values: the arm's first long holds the routine for its next call,
// so the tests read these back through handler() to see which state a call ended in.
constexpr uint32_t EXTENDED = 0x12EFFE, RETRACTING = 0x12F0A8,
                   CLOSING = 0x12F13C;
constexpr uint32_t CLOSING_LIST = 0x12F1D8, SEGMENT_FRAMES = 0x12F45C;
constexpr uint32_t WEAPONS = 0x12F494;
constexpr uint32_t HEAD_FRAME = 0x0315A8;
constexpr uint32_t FLIGHT = 0x130F58;
constexpr uint32_t ARM_FRAME_A = 0x1B4000, ARM_FRAME_B = 0x1B4100, GUN_A = 0x1B4200, GUN_B = 0x1B4210, FAN_FRAME = 0x1B4220;
constexpr uint16_t SEG_TILE = 0x600, BARREL_TILE = 0x610, HEAD_TILE = 0x620, ARM_TILE = 0x630, GUN_TILE = 0x640;
// Each segment is an angle word and a length. Only an angle's high byte picks the sine entry. The
// first angle carries a low byte, 0x23, so a mirror or easing step that dropped the fraction would
// show.
constexpr uint16_t REST_ANGLE[4] = {0x4123, 0x3000, 0x5000, 0x6000}, REST_LENGTH[4] = {40, 36, 32, 28};

// Sign-extends a 12-bit sprite coordinate: the shift left puts bit 11 in the sign position and the
// arithmetic shift right brings it back. 0xFF4 becomes 0xFF40 and then -12.
int sx(int x12) { return int16_t(uint16_t(x12 << 4)) >> 4; }
// Angles count 256 steps to a full turn, so the cosine is the sine a quarter turn, 64 steps,
// further on. The sum is not cut back to 8 bits, so the index passed can reach 319.
int16_t cosine(uint8_t a) { return sin_entry(a + 64u); }
int16_t sine(uint8_t a) { return sin_entry(a); }

class Boss12CB72Arm : public B12CB72Test {
protected:
    static constexpr uint32_t ARM = obj_addr(4, 0);
    // The member the arm hangs from. Its record supplies the arm's base position at +20 and +24,
    // the flip at +28 and the zoom at +30, and its byte +62 receives the arm's signal.
    uint32_t host() const { return member(1); }

    Boss12CB72Arm() {
        put_sound_commands(hm, {SOUND_FIRE, SOUND_VOLLEY, SOUND_FIRE + SOUND_ALT_SHIFT,
                                SOUND_VOLLEY + SOUND_ALT_SHIFT});
        body({Member{.kind = B12CB72_KIND_LEAD}, Member{}});
        // The fractions 0x1234 and 0x5678 are there on purpose: the head's position is compared as
        // full 16.16 longs, so a chain that dropped them on the way would fail.
        hm.put32(host() + 20, 0x00641234);  // (100, 50) with fractions
        hm.put32(host() + 24, 0x00325678);
        hm.put16(host() + 30, 0x1020);
        // A 2 x 2 grid uses four tiles in a row, so frame A covers 0x630 to 0x633 and frame B has
        // to start at ARM_TILE + 4 to stay distinguishable.
        put_grid_frame(hm, ARM_FRAME_A, 2, 2, ARM_TILE);
        put_grid_frame(hm, ARM_FRAME_B, 2, 2, ARM_TILE + 4);
        put_grid_frame(hm, ROM_FRAME_BLANK, 2, 2, 0x63C);
        // List steps are a frame count and a frame address. This one lasts 2 + 1 = 3 calls and the
        // fourth meets the zero count that ends it. The blank frame is the one on which the
        // member's signal drops.
        put_anim_list(hm, B12CB72_ARM_OPENING_LIST, {{2, ARM_FRAME_A}, {1, ROM_FRAME_BLANK}, {0, 0}});
        put_anim_list(hm, CLOSING_LIST, {{1, ARM_FRAME_B}, {1, ROM_FRAME_BLANK}, {0, 0}});
        for (uint32_t i = 0; i < 4; i++) {
            hm.poke_rom16(WEAPON_ARM_REST_SEGMENTS + 4 * i, REST_ANGLE[i]);
            hm.poke_rom16(WEAPON_ARM_REST_SEGMENTS + 4 * i + 2, REST_LENGTH[i]);
        }
        for (uint32_t k = 0; k < 8; k++) {
            hm.poke_rom32(SEGMENT_FRAMES + 4 * k, 0x1B4300 + 0x10 * k);
            put_tile_frame(hm, 0x1B4300 + 0x10 * k, uint16_t(SEG_TILE + k));
        }
        // Two barrel frames per weapon, at entries 2 x weapon and 2 x weapon + 1. Entries 6 and 7
        // share their ROM longs with the first two entries of the weapon table, so the weapon
        // table must be written after this loop or its first two routines would be lost.
        for (uint32_t i = 0; i < 8; i++) {
            hm.poke_rom32(WEAPON_ARM_BARREL_FRAMES + 4 * i, 0x1B4400 + 0x10 * i);
            put_tile_frame(hm, 0x1B4400 + 0x10 * i, uint16_t(BARREL_TILE + i));
        }
        rom_longs(hm, WEAPONS, 3, [](uint32_t w) { return std::array<uint32_t, 3>{0x12F4A0, 0x12F53A, 0x12F5C6}[w]; });
        put_grid_frame(hm, HEAD_FRAME, 2, 2, HEAD_TILE);
        put_tile_frame(hm, WEAPON_ARM_BURST_BARREL_NEAR, 0x650);
        put_tile_frame(hm, WEAPON_ARM_BURST_BARREL_FAR, 0x651);
        put_tile_frame(hm, GUN_A, GUN_TILE);
        put_tile_frame(hm, GUN_B, GUN_TILE + 1);
        put_tile_frame(hm, FAN_FRAME, GUN_TILE + 2);
        // A count of -1 sends the cursor back to the first step, so this list alternates its two
        // frames without end. The fan's list below puts a zero count first, and there the cursor
        // stays on it as a hold.
        put_anim_list(hm, WEAPON_ARM_SPREAD_BARREL_LIST, {{1, GUN_A}, {1, GUN_B}, {-1, 0}});
        put_anim_list(hm, WEAPON_ARM_FAN_BARREL_LIST, {{1, FAN_FRAME}, {0, 0}, {-1, 0}});
        // The block and the global word name different players. That makes it visible when a burst
        // copies the global target into the block, and it makes player 0 the one the chain aims at
        // until then.
        block().target_player(PLAYER_RECS[0]).write(hm);
        hm.put32(RAM_TARGET_PLAYER, PLAYER_RECS[1]);
    }

    // An arm in `state` with its chain at rest, the reach, rate and phase given.
    void arm(uint32_t state, int16_t reach = 0, int16_t rate = 0, uint16_t phase = 0) {
        // The record starts with frame B, not with the opening list's first frame, so a draw that
        // happens before the list has advanced can be told from one after it.
        put_obj(hm, 4, 0, GameObj{}.handler(state).parent(BOSS).frame(ARM_FRAME_B));
        // The arm has two links: its parent is the boss, whose flash colour it follows, while the
        // long at +12 names the member it hangs from and signals to.
        hm.put32(ARM + 12, host());
        hm.put16(ARM + 58, 0);  // the list from its start
        hm.put16(ARM + 62, 0);
        // The chain's own words: +68 is the phase whose high byte picks the segment frames, +70
        // the rate added to it, +72 the reach, and from +74 on four pairs of angle and length.
        hm.put16(ARM + 68, phase);
        hm.put16(ARM + 70, uint16_t(rate));
        hm.put16(ARM + 72, uint16_t(reach));
        for (uint32_t i = 0; i < 4; i++) segment(i, REST_ANGLE[i], REST_LENGTH[i]);
    }
    void segment(uint32_t i, uint16_t angle, uint16_t length) const {
        hm.put16(ARM + 74 + 4 * i, angle);
        hm.put16(ARM + 76 + 4 * i, length);
    }
    uint16_t angle(uint32_t i) const { return hm.ram16(ARM + 74 + 4 * i); }
    // One call of the arm's own state; D0, D1 and A1 as its last draw of a
    // 2 x 2 grid leaves them unless `regs` is false.
    RowResult step_arm(bool regs = true) {
        // Rewinds the sprite list, so that drawn() afterwards holds the sprites of this one call
        // and not those of earlier frames.
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        const StackCall stack;
        native_regs_t in = entry_regs();
        in.a[0] = ARM;
        // The routine is taken from the arm's own record, so repeated calls follow the state
        // changes by themselves. A result that is not done skips the checks below and is left for
        // the caller to judge.
        const RowResult r = call_row(hm.ram32(ARM), stack, in);
        if (r.done()) {
            EXPECT_TRUE(returned_to_caller(hm, r, stack));
            // The expected registers are those of a plain return, overlaid with what a two-column
            // grid draw leaves behind. Calls whose last draw is something else must pass false.
            if (regs) {
                native_regs_t want = returned_regs(stack, in);
                grid_draw_regs(hm, &want, 2);
                EXPECT_TRUE(same_regs(r.regs, want));
            }
        }
        return r;
    }
    uint8_t signal() const { return hm.ram8(host() + 62); }

    // Where the chain puts each segment, then the head, from the arm's state now.
    struct Chain {
        std::vector<SpriteDrawn> segments;
        int hx, hy;
        int32_t x, y;  // the head in 16.16, fractions included
    };
    // A model of the chain worked out apart from the routine. Call it before the step it is
    // compared with: the step draws from the angles and phase it finds and then changes them, so a
    // later call would describe the next frame.
    Chain chain(bool flipped = false) const {
        // The base lies 25 pixels right of the member, or 70 when it is mirrored, and 120 below
        // it. The offsets are shifted into the upper word, so the member's fractions carry
        // through.
        int32_t x = int32_t(hm.ram32(host() + 20)) + ((flipped ? 70 : 25) << 16);
        int32_t y = int32_t(hm.ram32(host() + 24)) + (120 << 16);
        const uint8_t o = hm.ram8(ARM + 68);
        Chain c;
        for (uint32_t i = 0; i < 4; i++) {
            const uint8_t a = uint8_t(angle(i) >> 8);
            const int16_t len = int16_t(hm.ram16(ARM + 76 + 4 * i));
            // The product is already in 16.16 form, with the sine table running to 16384, a
            // quarter of a pixel. A length of 40 at angle 0x80 therefore moves the chain 40 x
            // -16384, which is 10 pixels to the left.
            x += len * cosine(a);
            y += len * sine(a);
            // Neighbouring segments run through the eight frames in opposite directions. With
            // phase 0x0200 the byte o is 2, so segments 0 and 2 show frame 5 and segments 1 and 3
            // show frame 2.
            c.segments.push_back({uint16_t(SEG_TILE + ((i & 1) ? o : 7 - o)), x >> 16, y >> 16, 0x1020});
        }
        // The head sits 8 pixels up and left of the chain's end, then a fixed 68 units further at
        // angle 201, whatever the segments' own angles are.
        x -= 8 << 16;
        y -= 8 << 16;
        x += 68 * cosine(201);
        y += 68 * sine(201);
        c.hx = x >> 16;
        c.hy = y >> 16;
        c.x = x;
        c.y = y;
        return c;
    }
    // The sprites of the last call with their coordinates made signed, so they compare directly
    // with Chain, where a part can lie left of or above the screen.
    std::vector<SpriteDrawn> drawn() const {
        std::vector<SpriteDrawn> out;
        for (SpriteDrawn d : drawn_sprites(hm)) {
            d.x = sx(d.x);
            d.y = sx(d.y);
            out.push_back(d);
        }
        return out;
    }
    std::vector<SpriteDrawn> drawn(uint16_t lo, uint16_t hi) const {
        std::vector<SpriteDrawn> out;
        for (const SpriteDrawn& d : drawn())
            if (d.tile >= lo && d.tile <= hi) out.push_back(d);
        return out;
    }
};

// ---- opening and closing -------------------------------------------------------------------------------

TEST_F(Boss12CB72Arm, TheOpeningHangsBelowTheMemberSignalsItsFramesAndEndsExtendedAtRest) {
    // Reach, rate, phase and the segments all start with leftover values, because the end of the
    // opening has to overwrite every one of them.
    arm(B12CB72_STATE_ARM_OPENING, 7, 9, 0x0305);
    for (uint32_t i = 0; i < 4; i++) segment(i, 0x1111, 1);
    hm.put8(host() + 28, 2);  // vertical flip only: not mirrored
    std::vector<uint8_t> signals;
    // Three calls use up the list's 2 + 1 frames. Each draws at the member's (100, 50) plus (16,
    // 32), which gives (116, 82).
    for (int frame = 0; frame < 3; frame++) {
        ASSERT_TRUE(step_arm().done());
        const std::vector<SpriteDrawn> d = drawn();
        ASSERT_FALSE(d.empty());
        EXPECT_EQ(d[0].x, 116);
        EXPECT_EQ(d[0].y, 82);
        EXPECT_EQ(d[0].zoom, 0x1020);
        EXPECT_EQ(obj(ARM).colour(), 64);
        EXPECT_EQ(obj(ARM).base_colour(), 64);
        EXPECT_EQ(obj(ARM).flip(), 2);
        EXPECT_EQ(obj(ARM).handler(), B12CB72_STATE_ARM_OPENING);
        signals.push_back(signal());
    }
    EXPECT_EQ(signals, (std::vector<uint8_t>{0xFF, 0xFF, 0})) << "two frames open, then the closed frame";
    // Every bit but 5 and 6 is set, so the unchanged byte shows that the end of the opening
    // touches no other command when no retract is waiting.
    hm.put8(RAM_HAND_BOSS.cmd1, 0x9F);
    // The fourth call meets the end of the list: it switches to the extended state, clears the
    // list and chain words and loads the rest segments.
    ASSERT_TRUE(step_arm(false).done());
    EXPECT_EQ(obj(ARM).handler(), EXTENDED);
    EXPECT_EQ(hm.ram8(RAM_HAND_BOSS.cmd1), 0x9F) << "the retract bit was clear";
    for (uint32_t f : {58u, 62u, 68u, 70u, 72u}) EXPECT_EQ(hm.ram16(ARM + f), 0) << f;
    for (uint32_t i = 0; i < 4; i++) {
        EXPECT_EQ(angle(i), REST_ANGLE[i]);
        EXPECT_EQ(hm.ram16(ARM + 76 + 4 * i), REST_LENGTH[i]);
    }
}

TEST_F(Boss12CB72Arm, AFlippedMemberMirrorsTheRestAnglesAndAPendingRetractClosesAtOnce) {
    // With nothing but the end marker, the very first call finishes the opening. Retract and
    // closing then run inside the same call.
    put_anim_list(hm, B12CB72_ARM_OPENING_LIST, {{0, 0}});
    arm(B12CB72_STATE_ARM_OPENING);
    hm.put8(host() + 28, 1);
    hm.put8(RAM_HAND_BOSS.cmd1, 0x20);
    ASSERT_TRUE(step_arm().done());
    // Mirroring left to right is half a turn minus the angle: 0x4123 becomes 0x3EDD and 0x3000
    // becomes 0x5000.
    for (uint32_t i = 0; i < 4; i++) EXPECT_EQ(angle(i), uint16_t(0x8000 - REST_ANGLE[i])) << i;
    EXPECT_EQ(hm.ram8(RAM_HAND_BOSS.cmd1), 0);
    // The reach was just cleared to 0 and the retract takes one more off. Falling below 0 is what
    // moves the arm on to closing, here without a single frame spent in the retracting state.
    EXPECT_EQ(int16_t(hm.ram16(ARM + 72)), -1);
    EXPECT_EQ(obj(ARM).frame(), ARM_FRAME_B) << "the closing list's first frame";
    EXPECT_EQ(signal(), 0xFF);
    EXPECT_EQ(obj(ARM).handler(), CLOSING);

    // With no closing frames either, the arm parks at once and lets go of its signal.
    put_anim_list(hm, CLOSING_LIST, {{0, 0}});
    arm(B12CB72_STATE_ARM_OPENING);
    // The signal is raised by hand first, since no frame is shown in this pass that would raise
    // it. Otherwise the 0 expected below would prove nothing.
    hm.put8(host() + 62, 0xFF);
    hm.put8(RAM_HAND_BOSS.cmd1, 0x20);
    ASSERT_TRUE(step_arm().done());
    EXPECT_EQ(signal(), 0);
    EXPECT_EQ(obj(ARM).handler(), B12CB72_STATE_ARM_PARKED);
}

// The closing list shows frame B for one call and the blank frame for the next, so the signal goes
// 0xFF, 0. The third call finds the end of the list, parks the arm and leaves the signal at 0.
TEST_F(Boss12CB72Arm, TheClosingRunsItsListAndParksTheArmWithTheSignalCleared) {
    arm(CLOSING);
    hm.put16(ARM + 58, 0);
    std::vector<uint32_t> states;
    std::vector<uint8_t> signals;
    for (int frame = 0; frame < 3; frame++) {
        ASSERT_TRUE(step_arm().done());
        states.push_back(obj(ARM).handler());
        signals.push_back(signal());
    }
    EXPECT_EQ(states, (std::vector<uint32_t>{CLOSING, CLOSING, B12CB72_STATE_ARM_PARKED}));
    EXPECT_EQ(signals, (std::vector<uint8_t>{0xFF, 0, 0}));
}

// A retract command is left waiting as well, so the test also covers the order of the two: the
// ending frees the arm, and no state change keeps it alive. The frame is still drawn before the
// slot is given up.
TEST_F(Boss12CB72Arm, TheEndingFreesTheArmInEachStateAndClearsTheSignal) {
    for (uint32_t state : {B12CB72_STATE_ARM_OPENING, EXTENDED, RETRACTING, CLOSING}) {
        SCOPED_TRACE(hex(state));
        pool_all_free(hm);
        body({Member{.kind = B12CB72_KIND_LEAD}, Member{}});
        arm(state, 20);
        hm.put8(host() + 62, 0xFF);
        hm.put8(RAM_HAND_BOSS.mode, ENDING);
        hm.put8(RAM_HAND_BOSS.cmd1, 0x20);
        ASSERT_TRUE(step_arm().done());
        EXPECT_TRUE(obj_is_free(hm, 4, 0));
        EXPECT_EQ(signal(), 0);
        EXPECT_FALSE(drawn().empty()) << "drawn first";
        hm.put8(RAM_HAND_BOSS.mode, 0);
    }
}

// Only the colour in use follows the boss's byte +29. The base colour must stay 64, so that the
// arm has its normal colour to return to.
TEST_F(Boss12CB72Arm, TheArmTakesTheBossFlashColourWhileTheBossFlashes) {
    hm.put8(BOSS + 29, 6);
    arm(CLOSING);
    ASSERT_TRUE(step_arm().done());
    EXPECT_EQ(obj(ARM).colour(), 6);
    EXPECT_EQ(obj(ARM).base_colour(), 64);
}

// ---- the extended chain -------------------------------------------------------------------------------

TEST_F(Boss12CB72Arm, TheChainHangsSegmentBySegmentFromItsBaseWithAlternatingFramesThenBarrelAndHead) {
    // The last two cases sit on either side of the second barrel's limit. Reach 16 gives an offset
    // of 13 and one barrel; reach 17 gives 14 and a second one, 16 pixels to the right of the
    // first.
    struct Case {
        bool flipped;
        int16_t reach;
        uint16_t weapon;
    } cases[] = {{false, 10, 0}, {true, 20, 2}, {false, 16, 1}, {false, 17, 1}};
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.reach) + (k.flipped ? " flipped" : ""));
        arm(EXTENDED, k.reach, 0, 0x0200);
        hm.put8(host() + 28, k.flipped ? 1 : 0);
        hm.put16(B12CB72_ARM_WEAPON, k.weapon);
        const Chain c = chain(k.flipped);
        ASSERT_TRUE(step_arm().done());
        EXPECT_EQ(drawn(SEG_TILE, SEG_TILE + 7), c.segments);
        // The barrel slides out of the head as the reach grows: at reach 10 it lies 10 - 3 = 7
        // pixels to the left. The reach used is the one before this frame's growth, which is why
        // the loop compares with k.reach and only then expects k.reach + 2.
        std::vector<SpriteDrawn> barrels{{uint16_t(BARREL_TILE + 2 * k.weapon), c.hx - (k.reach - 3), c.hy + 6, 0x1020}};
        if (k.reach - 3 > 13)
            barrels.push_back({uint16_t(BARREL_TILE + 2 * k.weapon + 1), c.hx - (k.reach - 3) + 16, c.hy + 6, 0x1020});
        EXPECT_EQ(drawn(BARREL_TILE, BARREL_TILE + 7), barrels);
        const std::vector<SpriteDrawn> head = drawn(HEAD_TILE, HEAD_TILE);
        ASSERT_EQ(head.size(), 1u);
        EXPECT_EQ(head[0].x, c.hx);
        EXPECT_EQ(head[0].y, c.hy);
        EXPECT_EQ(int32_t(hm.ram32(ARM + 20)), c.x) << "the head's position, its fraction from the chain";
        EXPECT_EQ(int32_t(hm.ram32(ARM + 24)), c.y);
        EXPECT_EQ(obj(ARM).flip(), 0) << "drawn unflipped";
        EXPECT_EQ(int16_t(hm.ram16(ARM + 72)), k.reach + 2);
    }
}

// Starting from 0, call 17 still sees reach 32, draws the extension and leaves 34. Call 18 is the
// first to find the reach above 32 and runs the weapon. Weapon 0 is chosen because it plays its
// sound on its very first frame.
TEST_F(Boss12CB72Arm, TheReachGrowsBy2AndTheWeaponFirstRunsOnThe18thExtendedFrame) {
    arm(EXTENDED);
    hm.put16(B12CB72_ARM_WEAPON, 0);
    int frames = 0;
    RowResult r;
    do {
        r = step_arm();
        ASSERT_TRUE(r.done());
        frames++;
    } while (played(r).empty() && frames < 30);
    EXPECT_EQ(frames, 18);
    EXPECT_EQ(hm.ram16(ARM + 72), 34) << "and it stays there";
    ASSERT_TRUE(step_arm().done());
    EXPECT_EQ(hm.ram16(ARM + 72), 34);
}

TEST_F(Boss12CB72Arm, ThePhaseRateRisesTo128WhileExtendedAndTheSegmentFramesFollowItsHighByte) {
    // The phase takes the old rate before the rate rises by one, and it wraps at 0x0800 so its
    // high byte stays within the eight frames. For example 0x07F0 + 127 = 0x086F, kept as 0x006F;
    // with rate -3, 0x0001 wraps back to 0x07FE.
    struct Case {
        int16_t rate;
        uint16_t phase;
        int16_t rate_after;
        uint16_t phase_after;
    } cases[] = {{0, 0x0000, 1, 0x0000}, {127, 0x07F0, 128, 0x006F}, {128, 0x0190, 128, 0x0210}, {-3, 0x0001, -2, 0x07FE}};
    for (const Case& k : cases) {
        arm(EXTENDED, 4, k.rate, k.phase);
        ASSERT_TRUE(step_arm().done());
        EXPECT_EQ(int16_t(hm.ram16(ARM + 70)), k.rate_after) << k.rate;
        EXPECT_EQ(hm.ram16(ARM + 68), k.phase_after) << k.rate;
    }
}

TEST_F(Boss12CB72Arm, SegmentsSwingTowardTheTargetsHeightOutsideTheirSlack) {
    // Rest angles with the head's height hy: segments 0-2 aim at G, the last at 0x8000 - G.
    struct Case {
        const char* what;
        int dy;  // target y less the head's y
        uint16_t a0, want0;
    } cases[] = {
        {"level: G = 0, 0x200 off stays", 0, 0x0200, 0x0200},
        {"0x201 off moves by 1/32", 0, 0x0201, uint16_t(0x0201 - (0x201 >> 5))},
        {"far below: G clamps at 0x4000", 100, 0x0000, uint16_t(0x0000 - (int16_t(0xC000) >> 5))},
        {"3 above: G = -12 x 256", -3, 0xF400, 0xF400},
        {"far above: G clamps at -0x4000", -40, 0x0000, uint16_t(0x0000 - (int16_t(0x4000) >> 5))},
        {"0x2001 below: 4 x dy wraps in 16 bits to below -64", 0x2001, 0x0000, uint16_t(0x0000 - (int16_t(0x4000) >> 5))},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        arm(EXTENDED, 4);
        segment(0, k.a0, 10);
        // The head's height depends on segment 0, so the chain is worked out after that angle is
        // set, and the player is then placed relative to the result.
        const Chain c = chain();
        put_player(hm, 0, PlayerRec{}.lives(2).pixel_y(int16_t(c.hy + k.dy)));
        ASSERT_TRUE(step_arm().done());
        EXPECT_EQ(angle(0), k.want0);
        // The cast to 16 bits comes before the clamp, and the order matters: 4 x 0x2001 is 0x8004,
        // which is negative as a word and so clamps to -64 instead of 64.
        int d = int16_t(4 * k.dy);
        d = d < -64 ? -64 : d > 64 ? 64 : d;
        const uint16_t g = uint16_t(d * 256);
        // The last segment aims at the mirrored angle. On a level target that is 0x8000, so from
        // 0x6000 the gap is -0x2000, the step 0x100 and the new angle 0x6100.
        const int16_t e3 = int16_t(REST_ANGLE[3] - uint16_t(0x8000 - g));
        // One unsigned compare covers both sides of the slack: adding 0x200 maps -0x200 to 0x200
        // onto 0 to 0x400, and anything lower wraps round to a large number.
        const uint16_t want3 = uint16_t(e3 + 0x200) > 0x400 ? uint16_t(REST_ANGLE[3] - (e3 >> 5)) : REST_ANGLE[3];
        EXPECT_EQ(angle(3), want3);
    }
}

TEST_F(Boss12CB72Arm, TheRetractBitIsTakenEveryFrameAndPullsTheArmIntoRetracting) {
    arm(EXTENDED, 34);
    hm.put16(B12CB72_ARM_WEAPON, 1);
    hm.put8(RAM_HAND_BOSS.cmd1, 0x40);
    ASSERT_TRUE(step_arm().done());
    EXPECT_EQ(hm.ram8(RAM_HAND_BOSS.cmd1), 0x40) << "rewritten without bit 5";
    EXPECT_EQ(obj(ARM).handler(), EXTENDED);
    // Bit 0 is set next to the retract bit, to show that taking the command clears bit 5 alone.
    // The same call already lowers the reach, from 34 to 33.
    hm.put8(RAM_HAND_BOSS.cmd1, 0x21);
    ASSERT_TRUE(step_arm().done());
    EXPECT_EQ(hm.ram8(RAM_HAND_BOSS.cmd1), 0x01);
    EXPECT_EQ(hm.ram16(ARM + 72), 33);
    EXPECT_EQ(obj(ARM).handler(), RETRACTING);

    hm.put16(RAM_RANK_WORD, 384);  // weapon 1 every frame
    int frames = 0, fired = 0;
    while (obj(ARM).handler() == RETRACTING && frames < 40) {
        // The pool is emptied and rebuilt on each pass, so a shot is counted only in the frame
        // that fired it. The arm's record is put back as it was and its reach, angles and state
        // carry on.
        pool_all_free(hm);
        body({Member{.kind = B12CB72_KIND_LEAD}, Member{}});
        hm.put32(host() + 20, 0x00641234);
        put_obj(hm, 4, 0, obj(ARM));
        if (hm.ram16(ARM + 72) == 0) {
            // List words left over from the weapons: the closing list starts afresh.
            hm.put16(ARM + 58, 6);
            hm.put16(ARM + 62, 9);
        }
        ASSERT_TRUE(step_arm().done());
        frames++;
        fired += int(live(9, 2, PROJ_STATE_SLOW).size());
    }
    // Reach 33 takes 33 calls to come down to 0, and one more takes it below 0 and into closing.
    // The weapon needs a reach above 32, so it runs on the first of these calls and not again.
    EXPECT_EQ(frames, 34);
    EXPECT_EQ(fired, 1) << "only at reach 33";
    EXPECT_EQ(obj(ARM).handler(), CLOSING);
    EXPECT_EQ(obj(ARM).frame(), ARM_FRAME_B) << "the closing list's first frame";
}

TEST_F(Boss12CB72Arm, RetractingLowersTheRateBy4WhileAboveZeroAndEasesTheSegmentsHome) {
    // The step of 4 is taken only from a rate above 0 and is not clamped, so 2 becomes -2 and then
    // stays there. The phase again uses the rate from before the change.
    struct Case {
        int16_t rate, rate_after;
        uint16_t phase_after;
    } cases[] = {{6, 2, 0x0006}, {2, -2, 0x0002}, {-2, -2, 0x07FE}, {0, 0, 0x0000}};
    for (const Case& k : cases) {
        arm(RETRACTING, 5, k.rate, 0);
        segment(0, 0x0000, 40);
        segment(1, 0x3100, 36);  // its low byte is the base colour +79: 64 once the frame is set up
        segment(2, 0x7FFF, 32);
        ASSERT_TRUE(step_arm().done());
        EXPECT_EQ(int16_t(hm.ram16(ARM + 70)), k.rate_after) << k.rate;
        EXPECT_EQ(hm.ram16(ARM + 68), k.phase_after) << k.rate;
        // Each angle covers 1/16 of its way home per frame: 0x4123 >> 4 is 0x0412. Going down, the
        // arithmetic shift rounds away from zero, so -0x2FFF gives -0x300 and 0x7FFF becomes
        // 0x7CFF.
        EXPECT_EQ(angle(0), uint16_t(0x4123 >> 4));
        EXPECT_EQ(angle(1), uint16_t(0x3140 + (int16_t(0x3000 - 0x3140) >> 4)));
        EXPECT_EQ(angle(2), uint16_t(0x7FFF + (int16_t(0x5000 - 0x7FFF) >> 4)));
        EXPECT_EQ(angle(3), REST_ANGLE[3]);
        EXPECT_EQ(hm.ram16(ARM + 72), 4);
    }
}

// ---- weapons ---------------------------------------------------------------------------------------------

TEST_F(Boss12CB72Arm, WeaponZeroFiresABurstOfHomingShotsEveryFourthFrameThenPauses) {
    // The word at +58 is 0 while firing and 0xFFFF while pausing, and +62 counts 0 to 59 in both.
    // When the count passes 59 it restarts and the phase word flips. In the firing half a count
    // divisible by 4 shoots, and count 0 also plays the sound.
    struct Case {
        uint16_t phase, t;
        bool sound, shot;
        uint16_t phase_after, t_after;
        bool alt = false;  // the alternative sound set
    } cases[] = {
        {0, 0, true, true, 0, 1},         {0, 0, true, true, 0, 1, true},         {0, 4, false, true, 0, 5},
        {0, 5, false, false, 0, 6},       {0, 59, false, false, 0xFFFF, 0},        {0xFFFF, 8, false, false, 0xFFFF, 9},
        {0xFFFF, 59, false, false, 0, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.phase) + "/" + std::to_string(k.t));
        pool_all_free(hm);
        body({Member{.kind = B12CB72_KIND_LEAD}, Member{}});
        // body() sets the members up anew, so the position and zoom have to be written again
        // before the chain is worked out.
        hm.put32(host() + 20, 0x00641234);
        hm.put32(host() + 24, 0x00325678);
        hm.put16(host() + 30, 0x1020);
        arm(EXTENDED, 34);
        hm.put16(ARM + 58, k.phase);
        hm.put16(ARM + 62, k.t);
        // The block names player 0 while the global word still names player 1, so the value read
        // back tells whether this frame took a new target.
        hm.put32(RAM_HAND_BOSS.target_player, PLAYER_RECS[0]);
        hm.put8(RAM_SND_ALT, k.alt);
        const uint32_t seed = 0x31415926;
        hm.put32(RAM_RNG_SEED, seed);
        const Chain c = chain();
        const RowResult r = step_arm();
        ASSERT_TRUE(r.done());
        EXPECT_EQ(hm.ram32(RAM_RNG_SEED), step_main(seed)) << "one step, fired or not";
        const uint8_t burst = k.alt ? 39 + 83 : 39;
        EXPECT_EQ(played(r), k.sound ? std::vector<uint8_t>{burst} : std::vector<uint8_t>{});
        EXPECT_EQ(hm.ram32(RAM_HAND_BOSS.target_player), k.sound ? PLAYER_RECS[1] : PLAYER_RECS[0]) << "the target is taken at a burst's start";
        EXPECT_EQ(args_of(9, 2, WEAPON_ARM_HOMING_SHOT), k.shot ? std::vector<uint32_t>{0xE40E8000} : std::vector<uint32_t>{});
        EXPECT_EQ(hm.ram16(ARM + 58), k.phase_after);
        EXPECT_EQ(hm.ram16(ARM + 62), k.t_after);
        // Both barrels are expected in every case, in the pause as well: drawing them does not
        // depend on whether a shot leaves.
        EXPECT_EQ(drawn(0x650, 0x651), (std::vector<SpriteDrawn>{{0x650, c.hx - 12, c.hy + 6, 0x1020},
                                                                 {0x651, c.hx - 28, c.hy + 6, 0x1020}}));
        EXPECT_TRUE(drawn(BARREL_TILE, BARREL_TILE + 7).empty()) << "no extension barrel once out";
    }
}

TEST_F(Boss12CB72Arm, WeaponOneFiresARandomSpreadAtItsRankPeriod) {
    // At rank 128 frames 4 and 8 fire while 6 and 9 do not, a period of four. At rank 340 the
    // uneven frame 7 fires too, so a higher rank shortens the wait.
    struct Case {
        uint16_t rank, frame;
        bool fires;
    } cases[] = {{128, 8, true}, {128, 9, false}, {128, 4, true}, {128, 6, false},
                 {0, 12, true},  {0, 7, false},   {340, 7, true}};
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.rank) + "/" + std::to_string(k.frame));
        pool_all_free(hm);
        body({Member{.kind = B12CB72_KIND_LEAD}, Member{}});
        arm(EXTENDED, 34);
        hm.put32(host() + 20, 0x00641234);
        hm.put32(host() + 24, 0x00325678);
        hm.put16(host() + 30, 0x1020);
        hm.put16(B12CB72_ARM_WEAPON, 1);
        hm.put16(RAM_RANK_WORD, k.rank);
        hm.put16(RAM_GAME_FRAME, k.frame);
        // The second draw gives dy 17 from its low three bits alone, the first the
        // angle 143: both at the top of their ranges, the bit above each mask set.
        const uint32_t seed = seed_where(2, [](const std::vector<uint32_t>& d) {
            return (d[1] & 0xF) == 0xF && (d[0] >> 8 & 0x3F) == 0x3F;
        });
        hm.put32(RAM_RNG_SEED, seed);
        const Chain c = chain();
        ASSERT_TRUE(step_arm().done());
        EXPECT_EQ(drawn(GUN_TILE, GUN_TILE + 1), (std::vector<SpriteDrawn>{{GUN_TILE, c.hx - 28, c.hy + 6, 0x1020}}));
        // A frame off the period still draws the barrel but must leave the random seed alone,
        // unlike weapon 0, which steps it on every frame.
        if (!k.fires) {
            EXPECT_TRUE(live(9, 2, PROJ_STATE_SLOW).empty());
            EXPECT_EQ(hm.ram32(RAM_RNG_SEED), seed);
            continue;
        }
        // The first random step gives the heading and the second the height, and swapping them
        // would change the shot. With the seed chosen above they give 0x70 + 31 = 0x8F and 10 + 7
        // = 17, so the parameter is 0xE4118F00.
        const uint32_t s1 = step_main(seed), s2 = step_main(s1);
        EXPECT_EQ(args_of(9, 2, PROJ_STATE_SLOW),
                  std::vector<uint32_t>{0xE4000000 + ((10 + ((s2 >> 16) & 7)) << 16) + ((0x70 + ((s1 >> 24) & 0x1F)) << 8)});
        EXPECT_EQ(hm.ram32(RAM_RNG_SEED), s2);
    }
}

TEST_F(Boss12CB72Arm, WeaponTwoFiresItsSixShotFanOnlyFromTheHoldOfItsList) {
    hm.put16(RAM_RANK_WORD, 128);  // (256 x 5) >> 7 = 10
    arm(EXTENDED, 34);
    hm.put16(B12CB72_ARM_WEAPON, 2);
    // Frame 20 is a multiple of the period 10, so the period would allow a shot from the start.
    // The first call stays silent only because the list is not yet on its hold.
    hm.put16(RAM_GAME_FRAME, 20);
    hm.put8(RAM_SND_ALT, 1);
    RowResult r = step_arm(false);
    ASSERT_TRUE(r.done());
    EXPECT_TRUE(live(5, 2, PROJ_STATE_PAIRED).empty()) << "the list's first step";
    EXPECT_TRUE(played(r).empty());

    // Taken again here, because the first call has already swung the segments and moved the head.
    const Chain c = chain();
    r = step_arm(false);
    ASSERT_TRUE(r.done());
    // Three pairs, from the outermost offset inwards. The third byte, the heading, is 0x80 for
    // both shots of the first pair and then opens evenly around it: 0x70 and 0x90, 0x60 and 0xA0.
    EXPECT_EQ(args_of(5, 2, PROJ_STATE_PAIRED),
              (std::vector<uint32_t>{0xECFE8000, 0xEC1D8000, 0xF1067000, 0xF1169000, 0xF50D6000, 0xF50FA000}));
    EXPECT_EQ(obj(obj_addr(5, 0)).parent(), ARM);
    EXPECT_EQ(played(r), std::vector<uint8_t>{SOUND_VOLLEY + SOUND_ALT_SHIFT}) << "sound 59 of the alternative set";
    EXPECT_EQ(drawn(GUN_TILE + 2, GUN_TILE + 2), (std::vector<SpriteDrawn>{{GUN_TILE + 2, c.hx - 28, c.hy - 10, 0x1020}}))
        << "the hold shows the step before it";

    // The first fan is cleared away so that a new one would stand out, while the arm is carried
    // over with its cursor still on the hold.
    pool_all_free(hm);
    body({Member{.kind = B12CB72_KIND_LEAD}, Member{}});
    put_obj(hm, 4, 0, obj(ARM));
    hm.put16(RAM_GAME_FRAME, 21);
    r = step_arm(false);
    ASSERT_TRUE(r.done());
    EXPECT_TRUE(live(5, 2, PROJ_STATE_PAIRED).empty()) << "held, off its period";
    EXPECT_EQ(hm.ram16(ARM + 58), 6) << "the cursor stays on the hold";

    // A list that ends before any hold starts over from its first step.
    put_anim_list(hm, WEAPON_ARM_FAN_BARREL_LIST, {{1, FAN_FRAME}, {-1, 0}});
    arm(EXTENDED, 34);
    // A step takes 6 bytes, a count word and a frame long, so cursor 6 stands on the second step,
    // which is now the -1 that leads back to the start.
    hm.put16(ARM + 58, 6);
    ASSERT_TRUE(step_arm(false).done());
    EXPECT_EQ(hm.ram16(ARM + 58), 0) << "back at the first step";
    EXPECT_EQ(drawn(GUN_TILE + 2, GUN_TILE + 2).size(), 1u);
}

// Weapons 0 and 1 use groups 9 and 10, the fan uses 5 and 6. With the first group full the shots
// move to the second, and with both full they are dropped without spilling into a third. The arm's
// own frame still completes.
TEST_F(Boss12CB72Arm, EachWeaponsShotsTakeTheirFirstGroupThenTheNextAndNoOther) {
    struct Case {
        const char* what;
        uint16_t weapon;
        uint32_t shot, group;
        size_t shots;
    } cases[] = {
        {"homing burst", 0, WEAPON_ARM_HOMING_SHOT, 9, 1},
        {"random spread", 1, PROJ_STATE_SLOW, 9, 1},
        {"six-shot fan", 2, PROJ_STATE_PAIRED, 5, 6},
    };
    for (const Case& k : cases) {
        for (uint32_t full : {0u, 1u, 2u}) {
            SCOPED_TRACE(std::string(k.what) + ", " + std::to_string(full) + " groups full");
            pool_all_free(hm);
            body({Member{.kind = B12CB72_KIND_LEAD}, Member{}});
            arm(EXTENDED, 34);
            hm.put16(B12CB72_ARM_WEAPON, k.weapon);
            hm.put16(RAM_RANK_WORD, 384);  // both rank periods 0: every frame
            if (k.weapon == 2) hm.put16(ARM + 58, 6);  // on the fan's hold
            fill_groups(k.group, full);
            ASSERT_TRUE(step_arm(false).done());
            if (full < 2) {
                EXPECT_EQ(live(k.group + full, 1, k.shot).size(), k.shots);
            }
            if (full == 0) {
                EXPECT_TRUE(live(k.group + 1, 1, k.shot).empty());
            }
            EXPECT_TRUE(live(k.group + 2, 1, k.shot).empty()) << "two groups only";
        }
    }
}

// The extension test accepts the barrel pair of selector 3, while the weapon step checks the
// selector and not just the table entry. The first part covers the refusal in both states that run
// weapons, the last part shows that valid selectors go through the table.
TEST_F(Boss12CB72Arm, ASelectorNamingNoWeaponFiresNothingOnceOutButTheWeaponTableDecides) {
    // Selector 3's entry lies behind the table: the first long of weapon 0's routine.
    hm.poke_rom32(WEAPONS + 12, 0x4E714E71);
    arm(EXTENDED, 34);
    hm.put16(B12CB72_ARM_WEAPON, 3);
    hm.put16(RAM_RANK_WORD, 384);
    // Given once before the loop, the command lets the first pass start extended and end
    // retracting, so the second pass covers the other state. The reach goes 34, 33, 32.
    hm.put8(RAM_HAND_BOSS.cmd1, 0x20);
    for (uint32_t state : {EXTENDED, RETRACTING}) {
        SCOPED_TRACE(hex(state));
        ASSERT_EQ(obj(ARM).handler(), state);
        const RowResult r = step_arm();
        ASSERT_TRUE(r.done());
        EXPECT_EQ(drawn().size(), 8u) << "the four segments and the head's four cells, no barrel";
        EXPECT_EQ(drawn(SEG_TILE, SEG_TILE + 7).size(), 4u);
        EXPECT_EQ(drawn(HEAD_TILE, HEAD_TILE + 3).size(), 4u);
        EXPECT_TRUE(played(r).empty());
        for (uint32_t g : {5u, 6u, 9u, 10u})
            for (uint32_t s = 0; s < OBJ_SLOTS; s++) EXPECT_TRUE(obj_is_free(hm, g, s)) << g << " " << s;
    }
    EXPECT_EQ(int16_t(hm.ram16(ARM + 72)), 32) << "the retract taken, then one more step in";
    EXPECT_EQ(obj(ARM).handler(), RETRACTING);

    // Not yet out, selector 3 reads its barrel frames where the weapon table lies.
    put_tile_frame(hm, 0x12F4A0, 0x6F0);
    put_tile_frame(hm, 0x12F53A, 0x6F1);
    // Entries 6 and 7 of the barrel table are the weapon table's first two longs, so those two
    // routine addresses are taken as frames. Reach 32 is still within the extension and far enough
    // out for both barrels.
    arm(EXTENDED, 32);
    ASSERT_TRUE(step_arm().done());
    EXPECT_EQ(drawn(0x6F0, 0x6F1).size(), 2u);

    // Points entry 0 at weapon 1's routine. A version that switched on the selector alone would
    // still fire a homing shot here.
    hm.poke_rom32(WEAPONS, 0x12F53A);
    hm.put16(B12CB72_ARM_WEAPON, 0);
    hm.put16(RAM_RANK_WORD, 384);
    arm(EXTENDED, 34);
    ASSERT_TRUE(step_arm().done());
    EXPECT_EQ(live(9, 2, PROJ_STATE_SLOW).size(), 1u) << "selector 0 runs the routine its entry names";
    EXPECT_TRUE(live(9, 2, WEAPON_ARM_HOMING_SHOT).empty());
}

// A frame the sprite list cannot take (a grid of no rows) declines the arm's
// whole frame, before a burst's or a fan's sound and shots, even where the
// frame is drawn after the sound.
TEST_F(Boss12CB72Arm, AFrameThatCannotBeDrawnDeclinesTheArmsFrame) {
    struct Case {
        const char* what;
        uint32_t state;
        int16_t weapon, reach;
        uint32_t frame;
        uint16_t list_at = 0;  // the weapon's list cursor: 6 is the fan's hold
    } cases[] = {
        {"the head after a burst starts", EXTENDED, 0, 33, HEAD_FRAME},
        {"the fan's held barrel after it fires", EXTENDED, 2, 33, FAN_FRAME, 6},
        {"the head after the fan fires", EXTENDED, 2, 33, HEAD_FRAME, 6},
        {"hanging below the member", B12CB72_STATE_ARM_OPENING, 0, 0, ARM_FRAME_B},
        {"hanging below the member while closing", CLOSING, 0, 0, ARM_FRAME_B},
        {"the first segment", RETRACTING, 0, 10, 0x1B4300 + 0x10 * 7},
        {"the first barrel", EXTENDED, 1, 10, 0x1B4400 + 0x10 * 2},
        {"the second barrel", EXTENDED, 1, 20, 0x1B4400 + 0x10 * 3},
        {"the head", EXTENDED, 0, 10, HEAD_FRAME},
        {"weapon 0's near barrel", EXTENDED, 0, 33, WEAPON_ARM_BURST_BARREL_NEAR},
        {"weapon 0's far barrel", EXTENDED, 0, 33, WEAPON_ARM_BURST_BARREL_FAR},
        {"weapon 1's barrel", EXTENDED, 1, 33, GUN_A},
        {"weapon 2's barrel", EXTENDED, 2, 33, FAN_FRAME},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // Only the first four bytes, the grid's row and column words, are saved, because those are
        // what the case replaces. They go back at the end so the next case fails on its own frame
        // alone.
        const std::vector<uint8_t> kept(hm.rom.begin() + k.frame, hm.rom.begin() + k.frame + 4);
        hm.poke_rom32(k.frame, 0x00000002);  // no rows, two columns
        // The phase is 0 here, so the first segment drawn shows frame 7, which is the one its case
        // spoils. The opening case spoils frame B, the frame already in the record, because the
        // arm is drawn before its list supplies the next one.
        arm(k.state, k.reach);
        hm.put16(ARM + 58, k.list_at);
        hm.put16(B12CB72_ARM_WEAPON, uint16_t(k.weapon));
        hm.put16(RAM_RANK_WORD, 384);
        hm.put16(RAM_GAME_FRAME, 0);  // a fan at its hold fires
        const RowResult r = step_arm();
        // Several cases fail only after a sound or shots would have been issued, so a declined
        // call must leave neither behind. The routine therefore has to know that its frames can be
        // drawn before it commits to anything.
        EXPECT_TRUE(declined_clean(r));
        EXPECT_TRUE(r.sound_msgs.empty());
        hm.poke_rom_bytes(k.frame, kept);
    }
}

// ---- homing shot --------------------------------------------------------------------------------------------

class Boss12CB72Homing : public Boss12CB72Arm {
protected:
    static constexpr uint32_t SHOT = obj_addr(9, 0);
    static constexpr uint32_t FLIGHT_LIST = 0x13100E;
    Boss12CB72Homing() {
        put_grid_frame(hm, 0x1B4500, 2, 2, 0x660);
        // Steps of three frames and one frame, then the end. Tests place the cursor at 0, 6 or 12
        // to pick one of them.
        put_anim_list(hm, FLIGHT_LIST, {{3, 0x1B4500}, {1, 0x1B4500}, {0, 0}});
    }
    // A shot already in flight, with whole-pixel coordinates so the edge tests are exact. At speed
    // 20 and heading 0x8000 it moves 5 pixels left per frame and keeps its height.
    void shot(int16_t x, int16_t y, uint16_t heading, uint16_t danger = 20) {
        put_obj(hm, 9, 0, GameObj{}.handler(FLIGHT).parent(ARM).hp(0x10000).speed(20).angle(heading).timer(danger));
        hm.put32(SHOT + 20, uint32_t(x) << 16);
        hm.put32(SHOT + 24, uint32_t(y) << 16);
        hm.put16(SHOT + 58, 0);  // the list from its start
        hm.put16(SHOT + 62, 0);
    }
    // How many times the shot was drawn: the first cell of its grid.
    size_t draws() const { return drawn(0x660, 0x660).size(); }
    // One flight frame; a shot that is drawn leaves D0, D1 and A1 as its
    // draw of a 2 x 2 grid does, one freed before its move as they came.
    RowResult fly(bool drawn) {
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        const StackCall stack;
        native_regs_t in = entry_regs();
        in.a[0] = SHOT;
        const RowResult r = call_row(FLIGHT, stack, in);
        if (r.done()) {
            EXPECT_TRUE(returned_to_caller(hm, r, stack));
            native_regs_t want = returned_regs(stack, in);
            if (drawn) grid_draw_regs(hm, &want, 2);
            EXPECT_TRUE(same_regs(r.regs, want));
        }
        return r;
    }
};

// The parameter's bytes: signed dx and dy from the head, the heading.
TEST_F(Boss12CB72Homing, TheShotStartsAtTheArmsHeadFlyingLeftAsAHazardWithOneHitPoint) {
    struct Case {
        uint32_t param;
        int dx, dy;
        uint16_t heading;
    } cases[] = {{0xE40E8000, -28, 14, 0x8000}, {0x1CF2C000, 28, -14, 0xC000}};
    // 0xE4 and 0x0E are -28 and 14 as signed bytes, and the third byte becomes the heading's high
    // byte. From a head at (200, 100) the first case starts at 200 - 28 - 16 = 156 and 100 + 14 -
    // 18 = 96.
    for (const Case& k : cases) {
        SCOPED_TRACE(hex(k.param));
        put_obj(hm, 4, 0, GameObj{}.handler(EXTENDED).x(0x00C81234).y(0x00645678));
        // The colour and the collision flags hold leftover values, so the checks below show that
        // the start overwrites them and does not merely find them right.
        put_obj(hm, 9, 0, GameObj{}.handler(WEAPON_ARM_HOMING_SHOT).parent(ARM).param(k.param).colour(3).coll_flags(0x44));
        ASSERT_TRUE(run(WEAPON_ARM_HOMING_SHOT, SHOT).done());
        const GameObj s = obj(SHOT);
        EXPECT_EQ(s.x(), int32_t(0x00C81234 + ((k.dx - 16) << 16))) << "16 left of the head, its fractions kept";
        EXPECT_EQ(s.y(), int32_t(0x00645678 + ((k.dy - 18) << 16))) << "18 above it";
        EXPECT_EQ(s.angle(), k.heading);
        EXPECT_EQ(s.box_left(), 5);
        EXPECT_EQ(s.box_top(), 5);
        EXPECT_EQ(s.box_right(), 26);
        EXPECT_EQ(s.box_bottom(), 26);
        EXPECT_EQ(s.hp(), 0x10000);
        EXPECT_EQ(s.attack(), 0x10000);
        EXPECT_EQ(s.speed(), 20);
        EXPECT_EQ(s.colour(), 26);
        EXPECT_EQ(s.coll_flags(), 0) << "fields reset";
        EXPECT_EQ(s.timer(), 32);
        EXPECT_EQ(s.handler(), FLIGHT);
        // The starting call only sets the record up and hands over to the flight routine, so
        // nothing appears until the next call.
        EXPECT_TRUE(drawn_sprites(hm).empty());
    }
}

// There is no dead zone: a target lower down takes 0x100 off the heading, and one level with the
// shot or above it adds 0x100. The move uses the heading from before the turn. In the last case an
// unsigned compare would put -20 below 5 on the screen and turn the wrong way.
TEST_F(Boss12CB72Homing, TheShotMovesThenTurnsOneStepTowardTheTargetsHeight) {
    struct Case {
        int16_t y, target_y;
        uint16_t heading_after;
    } cases[] = {{100, 101, 0x7F00}, {100, 100, 0x8100}, {100, 99, 0x8100},
                 {-20, 5, 0x7F00}};  // the heights compared signed
    for (const Case& k : cases) {
        shot(150, k.y, 0x8000);
        put_player(hm, 0, PlayerRec{}.lives(2).pixel_y(k.target_y));
        const RowResult r = fly(true);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(obj(SHOT).pixel_x(), 150 - 5) << "20 x -16384 in 16.16";
        EXPECT_EQ(obj(SHOT).angle(), k.heading_after) << k.target_y;
    }
}

// The timer loses one first and is then tested as a signed word. So 1 becomes 0 and is harmless, 0
// becomes -1 and stays harmless, and 0x8000 wraps to 0x7FFF and counts as a hazard.
TEST_F(Boss12CB72Homing, ItIsAHazardOnlyWhileItsTimerIsAbove0AfterTheDecrement) {
    struct Case {
        uint16_t danger;
        bool hazard;
    } cases[] = {{32, true}, {2, true}, {1, false}, {0, false}, {0x8000, true}};  // 0x7FFF after it
    for (const Case& k : cases) {
        put_coll_list(hm, COLL_HAZARDS, {});
        shot(150, 100, 0x8000, k.danger);
        ASSERT_TRUE(fly(true).done());
        EXPECT_EQ(coll_list(hm, COLL_HAZARDS).size(), k.hazard ? 1u : 0u) << k.danger;
        EXPECT_EQ(obj(SHOT).timer(), uint16_t(k.danger - 1));
        EXPECT_EQ(draws(), 1u) << "drawn either way";
    }
}

// A flight frame the sprite list cannot take (a grid of no rows) declines
// the frame, its move, turn and hazard entry undone.
TEST_F(Boss12CB72Homing, AFlightFrameThatCannotBeDrawnDeclines) {
    put_grid_frame(hm, 0x1B4500, 0, 2, 0x660);
    put_coll_list(hm, COLL_HAZARDS, {});
    shot(150, 100, 0x8000);
    EXPECT_TRUE(declined_clean(fly(false)));
    // So does the frame in which the vortex draws it.
    hm.put8(RAM_BOMB_STATE, VORTEX_OPEN);
    hm.put16(RAM_VORTEX_RADIUS, 0);
    shot(150, 100, 0x8000);
    EXPECT_TRUE(declined_clean(fly(false)));
}

// The area runs from -32 to 320 across and from -32 to 232 down, limits included, and is tested
// after the 5-pixel move, hence -27 and 325. A shot that leaves it is drawn once more before it is
// freed; an ended list or spent hit points free it before the draw.
TEST_F(Boss12CB72Homing, ItIsFreedOutsideItsAreaWhenItsListEndsOrItsHitPointsAreGone) {
    struct Case {
        const char* what;
        int16_t x, y;
        int32_t hp;
        uint16_t cursor;
        bool freed, drawn;
    } cases[] = {
        {"inside", 100, 100, 1, 0, false, true},
        {"left edge -32 after the move", -27, 100, 1, 0, false, true},
        {"past it", -28, 100, 1, 0, true, true},
        {"right edge 320 after the move", 325, 100, 1, 0, false, true},
        {"past it", 326, 100, 1, 0, true, true},
        {"top edge -32", 100, -32, 1, 0, false, true},
        {"above", 100, -33, 1, 0, true, true},
        {"bottom edge 232", 100, 232, 1, 0, false, true},
        {"below", 100, 233, 1, 0, true, true},
        {"on a step of one frame", 100, 100, 1, 6, false, true},
        {"list ended", 100, 100, 1, 12, true, false},
        {"no hit points", 100, 100, 0, 0, true, false},
        {"hit points below 0, a signed long", 100, 100, -0x10000, 0, true, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        pool_all_free(hm);
        shot(k.x, k.y, 0x8000);
        hm.put32(SHOT + 36, uint32_t(k.hp));
        hm.put16(SHOT + 58, k.cursor);
        put_player(hm, 0, PlayerRec{}.lives(2).pixel_y(k.y));
        const RowResult r = fly(k.drawn);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(obj_is_free(hm, 9, 0), k.freed);
        EXPECT_EQ(draws(), k.drawn ? 1u : 0u);
    }
    pool_all_free(hm);
    shot(100, 100, 0x8000);
    // The shutdown flag acts like spent hit points: the shot goes before it moves or draws, so
    // fly() expects the registers back as they came.
    hm.put8(RAM_GAME_FLAGS, FLAG_BOSS_SHUTDOWN);
    ASSERT_TRUE(fly(false).done());
    EXPECT_TRUE(obj_is_free(hm, 9, 0));
}

// Start positions from -10 to 284 are taken and one pixel beyond on either side is not. A taken
// shot changes to the vortex state and must not reach the hazard list, while the others fly on and
// enter it as usual.
TEST_F(Boss12CB72Homing, TheVortexTakesItOnlyInsideItsWindowAndDrawsItOnce) {
    struct Case {
        int16_t x;
        bool taken;
    } cases[] = {{-11, false}, {-10, true}, {284, true}, {285, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.x);
        pool_all_free(hm);
        put_coll_list(hm, COLL_HAZARDS, {});
        shot(k.x, 100, 0x8000);
        hm.put8(RAM_BOMB_STATE, VORTEX_OPEN);
        hm.put16(RAM_VORTEX_RADIUS, 0);
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        native_regs_t in = entry_regs();
        in.a[0] = SHOT;
        // Called directly rather than through fly(), because a shot may be drawn here by either of
        // two routines and the registers they leave are not compared.
        const RowResult r = call_row(FLIGHT, StackCall{}, in);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(obj(SHOT).handler(), k.taken ? COLL_STATE_VORTEX : FLIGHT);
        EXPECT_EQ(coll_list(hm, COLL_HAZARDS).empty(), k.taken);
        EXPECT_EQ(draws(), 1u) << "by the vortex or by its own flight";
    }
}

}  // namespace
