// The controller scripts of the boss 0x12CB72: the full fight's script, which
// steers the chain through the block's chain words and raises the attack
// bits, and the passing appearance's short script. Each state is one row: a
// step run every frame, the test that makes it fire, what it does then and
// the state that follows.
#include <array>

#include "game/bosses/hand_coded_1/hand_boss.h"
#include "game/bosses/hand_coded_1/hand_chain.h"
#include "game/bosses/hand_coded_2/boss_12CB72.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/sounds.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {

// Runs both appearances as tables of states that one small interpreter, `run`, plays a frame at a
// time. Each table row becomes its own tick function, and the object's state address says which
// row runs next, so the order of play lies in the rows' next states and not in the order of the
// tables. The rows talk to the body only through shared RAM: the chain words, the hand-boss block
// and the lead member's position. A row that counts frames relies on the row before it having set
// the object's timer.
constexpr const hand_boss_state_t& HB = RAM_HAND_BOSS;

constexpr uint32_t DUST = 0x1302F8, PUSH = 0x13029E;
// Bits of the block's first command byte. This script lowers only the bursts bit; the other three
// it just raises.
constexpr uint8_t CMD0_BURSTS = 0x80, CMD0_BEAM = 0x40, CMD0_SHOT = 0x20, CMD0_TURRET = 0x10;
// About 0.49 of a unit. It is subtracted from the lead's Y3, and projection adds Y3 to the screen
// centre, so despite the name the lead moves up the screen.
constexpr uint32_t PASSING_FALL = 32172;  // 16.16 a frame
constexpr uint32_t STAYS = 0;             // an on-firing step that leaves the row's next state
constexpr uint32_t GONE = 0xFFFFFFFF;     // the object freed itself: no state to write

// Unsigned, so that exact comparisons with a heading and the test of bit 15 work without sign
// extension.
uint16_t word(native_ctx_t* c, uint32_t at) { return rd16(c, at); }
// Takes an int and keeps the low 16 bits, so 0xF4C0 and -0xB40 store the same word.
void put(native_ctx_t* c, uint32_t at, int v) { wr16(c, at, uint16_t(v)); }
// Signed view of the 16-bit angle: 0xCC00 reads as -0x3400, and a heading stepped down past
// -0x8000 comes out positive. The range tests below depend on that wrap.
int16_t heading(native_ctx_t* c) { return s16at(c, B12CB72_CHAIN_HEADING); }
int16_t speed(native_ctx_t* c) { return s16at(c, B12CB72_CHAIN_SPEED); }
// With `wait_over` as the test, a wait of n fires on the nth run of the next state, because the
// timer is tested as it was before the decrement: 2 gives one idle frame, then the firing one.
void wait(native_ctx_t* c, uint32_t obj, uint16_t frames) { wr16(c, obj + OBJ_TIMER, frames); }

// Places the lead member in 3-D space, in 16.16 units.
void place_lead(native_ctx_t* c, uint32_t x, uint32_t y, uint32_t z) {
    // The lead is reached through the boss object's chain link, so the boss object must exist and
    // its first member must have joined before this is called.
    const uint32_t lead = B12CB72_Lead(c);
    wr32(c, lead + B12CB72_X3, x);
    wr32(c, lead + B12CB72_Y3, y);
    wr32(c, lead + B12CB72_Z3, z);
}
// Reads the high word of the 16.16 value, its whole part: 0x1000000 gives 256.
int16_t lead_x(native_ctx_t* c) { return s16at(c, B12CB72_Lead(c) + B12CB72_X3); }

// Firing tests.
bool at_once(native_ctx_t*, uint32_t) { return true; }
// The test itself counts the timer down, so it must be called exactly once a frame, as `run` does.
bool wait_over(native_ctx_t* c, uint32_t obj) { return B12CB72_WaitOver(c, obj); }

// One row of a script. `each` also runs on the frame that fires, so a state that lasts n frames
// makes n steps. `fires` and `on_fire` are called unchecked and must be set.
struct script_state_t {
    uint32_t state;
    void (*each)(native_ctx_t* c, uint32_t obj);      // every frame, before the test; may be null
    bool (*fires)(native_ctx_t* c, uint32_t obj);
    uint32_t (*on_fire)(native_ctx_t* c, uint32_t obj);  // STAYS, GONE or another next state
    uint32_t next;
};

// ---- the full fight ------------------------------------------------------------------------------

constexpr script_state_t SCRIPT[] = {
    {0x12D0E6, nullptr, at_once,
     [](native_ctx_t* c, uint32_t obj) {
         // The flag stays up through the whole entrance, until state 0x12D1E0 clears it. The
         // controller is spawned before the boss object, so this first state writes only shared
         // words and its own timer and leaves the lead alone.
         wr8(c, HB.no_hit, 0xFF);
         put(c, B12CB72_CHAIN_HEADING, B12CB72_REST_HEADING);
         put(c, B12CB72_CHAIN_CURL, 0);
         put(c, B12CB72_CHAIN_SPEED, 0);
         put(c, B12CB72_CHAIN_FOLLOW, 0);
         wait(c, obj, 2);
         return STAYS;
     },
     0x12D10C},
    // Enters from the right, far back.
    {0x12D10C, nullptr, wait_over,
     [](native_ctx_t* c, uint32_t) {
         put(c, B12CB72_CHAIN_SPEED, 60);
         // Position (256, 3, 48). X must start above 40, or the next state would fire at once.
         place_lead(c, 0x1000000, 0x30000, 0x300000);
         return STAYS;
     },
     0x12D140},
    {0x12D140, nullptr, [](native_ctx_t* c, uint32_t) { return lead_x(c) <= 40; },
     [](native_ctx_t* c, uint32_t) {
         Sound_PlayHooked(c, SOUND_AIM);
         put(c, B12CB72_CHAIN_SPEED, 20);
         put(c, B12CB72_CHAIN_CURL, 0x1100);
         put(c, B12CB72_CHAIN_FOLLOW, 1);
         return STAYS;
     },
     0x12D17E},
    // A curling turn that brakes: twelve steps from rest reach 0x0400.
    {0x12D17E,
     [](native_ctx_t* c, uint32_t) {
         // A speed of 20 is gone after ten of the twelve steps. The end test wants the heading to
         // be exactly 0x0400, so the start heading and the step belong together: 12 * 0xB00 =
         // 0x8400, which from 0x8000 wraps to 0x0400.
         if (speed(c) > 0) add_word(c, B12CB72_CHAIN_SPEED, -2);
         add_word(c, B12CB72_CHAIN_HEADING, 0xB00);
     },
     [](native_ctx_t* c, uint32_t) { return word(c, B12CB72_CHAIN_HEADING) == 0x0400; },
     [](native_ctx_t* c, uint32_t obj) {
         Obj_Spawn(c, obj, DUST, EXPLOSION_GROUP_FIRST, GROUP_PAIR, 40);
         wait(c, obj, 30);
         return STAYS;
     },
     0x12D1C6},
    {0x12D1C6, nullptr, HandChain_TimerRanOut,
     [](native_ctx_t* c, uint32_t) {
         put(c, B12CB72_CHAIN_CURL, 0);
         put(c, B12CB72_CHAIN_FOLLOW, 3);
         return STAYS;
     },
     0x12D1E0},
    // Back to rest in 64 steps, then the fight proper: the body can be hit.
    {0x12D1E0,
     [](native_ctx_t* c, uint32_t) {
         // The speed climbs to 4 and holds. The heading must again land exactly: 64 * 0x210 =
         // 0x8400, the same amount the curling turn added.
         if (speed(c) < 4) add_word(c, B12CB72_CHAIN_SPEED, 1);
         add_word(c, B12CB72_CHAIN_HEADING, -0x210);
     },
     [](native_ctx_t* c, uint32_t) { return word(c, B12CB72_CHAIN_HEADING) == B12CB72_REST_HEADING; },
     [](native_ctx_t* c, uint32_t) {
         // Done once only: the attack loop returns to 0x12D22C, after this state, so the body
         // stays open to hits as far as this script goes.
         wr8(c, HB.no_hit, 0);
         Sound_PlayHooked(c, SOUND_BOSS_ALERT);
         wr8(c, B12CB72_WANDER_ON, 0xFF);
         put(c, B12CB72_CHAIN_SPEED, 6);
         put(c, B12CB72_CHAIN_FOLLOW, 2);
         return STAYS;
     },
     0x12D22C},
    {0x12D22C, nullptr, [](native_ctx_t* c, uint32_t) { return lead_x(c) < -15; },
     [](native_ctx_t*, uint32_t) { return STAYS; }, 0x12D244},
    // A half turn in 32 steps that speeds up over its last 13.
    {0x12D244,
     [](native_ctx_t* c, uint32_t) {
         // Tested before the heading moves: from 0x8000, nineteen steps reach 0xCC00 (-0x3400),
         // and the remaining thirteen raise the speed from 6 to 19. The turn ends when bit 15
         // clears, at heading 0.
         if (heading(c) >= -0x3400) add_word(c, B12CB72_CHAIN_SPEED, 1);
         add_word(c, B12CB72_CHAIN_HEADING, 0x400);
     },
     [](native_ctx_t* c, uint32_t) { return !(word(c, B12CB72_CHAIN_HEADING) & 0x8000); },
     [](native_ctx_t* c, uint32_t obj) {
         Obj_Spawn(c, obj, DUST, EXPLOSION_GROUP_FIRST, GROUP_PAIR, 10);
         return STAYS;
     },
     0x12D284},
    // Coasts to a stop, then swings three times while the lead fires bursts.
    {0x12D284, [](native_ctx_t* c, uint32_t) { add_word(c, B12CB72_CHAIN_SPEED, -1); },
     [](native_ctx_t* c, uint32_t) { return speed(c) <= 0; },
     [](native_ctx_t* c, uint32_t obj) {
         // Counts full swings, there and back, in this object's own record.
         put(c, obj + B12CB72_SWINGS, 3);
         set_bits(c, HB.cmd0, CMD0_BURSTS);
         put(c, B12CB72_CHAIN_SPEED, 0);
         put(c, B12CB72_CHAIN_FOLLOW, 3);
         // As a signed word this is -0xB40. Sixty steps of 0x60 add 0x1680, which brings the curl
         // to +0xB40, so each half swing runs between equal and opposite curls.
         put(c, B12CB72_CHAIN_CURL, 0xF4C0);
         wait(c, obj, 60);
         return STAYS;
     },
     0x12D2B4},
    {0x12D2B4,
     [](native_ctx_t* c, uint32_t) {
         // Sixty steps turn the heading by -0x2D00, and the next state turns it back by the same
         // amount. Both halves need equal step sizes and waits, or the heading would drift with
         // every swing.
         add_word(c, B12CB72_CHAIN_HEADING, -0xC0);
         add_word(c, B12CB72_CHAIN_CURL, 0x60);
     },
     HandChain_TimerRanOut,
     [](native_ctx_t* c, uint32_t obj) {
         wait(c, obj, 60);
         return STAYS;
     },
     0x12D2D4},
    {0x12D2D4,
     [](native_ctx_t* c, uint32_t) {
         add_word(c, B12CB72_CHAIN_HEADING, 0xC0);
         add_word(c, B12CB72_CHAIN_CURL, -0x60);
     },
     HandChain_TimerRanOut,
     [](native_ctx_t* c, uint32_t obj) {
         add_word(c, obj + B12CB72_SWINGS, -1);
         // Tested after the decrement: 3 goes to 2 and 2 to 1, both swinging again, then 1 goes to
         // 0 and the script moves on.
         if (int16_t(word(c, obj + B12CB72_SWINGS)) > 0) {
             wait(c, obj, 60);
             // The cast gives both returns the same type, which the lambda's deduced return type
             // requires.
             return uint32_t(0x12D2B4);
         }
         wait(c, obj, 30);
         return STAYS;
     },
     0x12D2FC},
    {0x12D2FC, nullptr, HandChain_TimerRanOut,
     [](native_ctx_t* c, uint32_t) {
         // Clears just this bit, so that other attack bits in the byte survive.
         wr8(c, HB.cmd0, rd8(c, HB.cmd0) & uint8_t(~CMD0_BURSTS));
         put(c, B12CB72_CHAIN_FOLLOW, 2);
         put(c, B12CB72_CHAIN_CURL, 0);
         return STAYS;
     },
     0x12D31A},
    // Turns on the spot and moves off once the heading is past -0x4000.
    {0x12D31A,
     [](native_ctx_t* c, uint32_t) {
         // Starting from heading 0, the first 26 steps turn in place and the later ones move at
         // speed 6. Step 52 reaches -33280, which wraps to 32256, and the signed test sees it as
         // past the half turn.
         if (heading(c) < -0x4000) put(c, B12CB72_CHAIN_SPEED, 6);
         add_word(c, B12CB72_CHAIN_HEADING, -0x280);
     },
     [](native_ctx_t* c, uint32_t) { return heading(c) > 0; },
     [](native_ctx_t* c, uint32_t obj) {
         put(c, B12CB72_CHAIN_SPEED, 0);
         // The turn overshoots the rest heading by less than one step, so it is set exactly. Later
         // turns start from here.
         put(c, B12CB72_CHAIN_HEADING, B12CB72_REST_HEADING);
         wait(c, obj, 30);
         return STAYS;
     },
     0x12D350},
    {0x12D350, nullptr, HandChain_TimerRanOut,
     [](native_ctx_t* c, uint32_t obj) {
         set_bits(c, HB.cmd0, CMD0_BEAM);
         wait(c, obj, 170);
         return STAYS;
     },
     0x12D36C},
    {0x12D36C, nullptr, HandChain_TimerRanOut,
     [](native_ctx_t* c, uint32_t obj) {
         wait(c, obj, 60);
         return STAYS;
     },
     0x12D382},
    {0x12D382, nullptr, wait_over,
     [](native_ctx_t* c, uint32_t obj) {
         // Also the step count of the next state: fifteen steps of 0x222 turn the heading by 8190
         // and fifteen of 0x166 raise the curl by 5370. Changing the wait changes the size of the
         // turn.
         wait(c, obj, 15);
         put(c, B12CB72_CHAIN_FOLLOW, 1);
         return STAYS;
     },
     0x12D39C},
    {0x12D39C,
     [](native_ctx_t* c, uint32_t) {
         add_word(c, B12CB72_CHAIN_HEADING, 0x222);
         add_word(c, B12CB72_CHAIN_CURL, 0x166);
     },
     wait_over,
     [](native_ctx_t* c, uint32_t obj) {
         Obj_Spawn(c, obj, PUSH, EXPLOSION_GROUP_FIRST, GROUP_PAIR, 110);
         Obj_Spawn(c, obj, DUST, EXPLOSION_GROUP_FIRST, GROUP_PAIR, 110);
         wait(c, obj, 90);
         return STAYS;
     },
     0x12D3FA},
    {0x12D3FA, nullptr, wait_over,
     [](native_ctx_t* c, uint32_t obj) {
         // Sixty steps for the slow return, four times as many as the turn out, at about a quarter
         // of its rate.
         wait(c, obj, 60);
         put(c, B12CB72_CHAIN_FOLLOW, 2);
         return STAYS;
     },
     0x12D414},
    {0x12D414,
     [](native_ctx_t* c, uint32_t) {
         add_word(c, B12CB72_CHAIN_HEADING, -0x88);
         add_word(c, B12CB72_CHAIN_CURL, -0x59);
     },
     wait_over,
     [](native_ctx_t* c, uint32_t obj) {
         // The return falls a little short: 60 * 0x88 = 8160 of 8190, and 60 * 0x59 = 5340 of
         // 5370. Setting both words removes the remaining 30, which would otherwise build up with
         // each round of the loop.
         put(c, B12CB72_CHAIN_HEADING, B12CB72_REST_HEADING);
         put(c, B12CB72_CHAIN_CURL, 0);
         put(c, B12CB72_CHAIN_SPEED, 2);
         wait(c, obj, 60);
         return STAYS;
     },
     0x12D446},
    // The turret volleys and the single shot.
    {0x12D446, nullptr, wait_over,
     [](native_ctx_t* c, uint32_t obj) {
         put(c, B12CB72_CHAIN_SPEED, 0);
         // Raised here and in the next two states, 40 frames apart. The script doesn't lower the
         // bit between them.
         set_bits(c, HB.cmd0, CMD0_TURRET);
         wait(c, obj, 40);
         return STAYS;
     },
     0x12D466},
    {0x12D466, nullptr, wait_over,
     [](native_ctx_t* c, uint32_t obj) {
         set_bits(c, HB.cmd0, CMD0_TURRET);
         wait(c, obj, 40);
         return STAYS;
     },
     0x12D482},
    {0x12D482, nullptr, wait_over,
     [](native_ctx_t* c, uint32_t obj) {
         set_bits(c, HB.cmd0, CMD0_TURRET);
         wait(c, obj, 100);
         return STAYS;
     },
     0x12D49E},
    {0x12D49E, nullptr, wait_over,
     [](native_ctx_t* c, uint32_t obj) {
         set_bits(c, HB.cmd0, CMD0_SHOT);
         wait(c, obj, 160);
         return STAYS;
     },
     0x12D4BA},
    {0x12D4BA, nullptr, wait_over,
     [](native_ctx_t* c, uint32_t) {
         // The loop re-enters at 0x12D22C with the speed and follow values that 0x12D1E0 set the
         // first time; heading and curl were put back to rest in 0x12D414. The half turn's numbers
         // depend on this starting point.
         put(c, B12CB72_CHAIN_SPEED, 6);
         put(c, B12CB72_CHAIN_FOLLOW, 2);
         return STAYS;
     },
     0x12D22C},
};

// ---- the passing appearance ----------------------------------------------------------------------

constexpr script_state_t PASSING[] = {
    {0x12E19A, nullptr, at_once,
     [](native_ctx_t* c, uint32_t obj) {
         wr8(c, B12CB72_WANDER_ON, 0xFF);
         // No row of this table clears the flag again, so it holds for the whole appearance.
         wr8(c, HB.no_hit, 0xFF);
         put(c, B12CB72_CHAIN_FOLLOW, 0);
         put(c, B12CB72_CHAIN_CURL, 0);
         put(c, B12CB72_CHAIN_SPEED, 0);
         wait(c, obj, 2);
         return STAYS;
     },
     0x12E1BE},
    {0x12E1BE, nullptr, HandChain_TimerRanOut,
     [](native_ctx_t* c, uint32_t obj) {
         // Position (80, 38, 0), at the near end of the depth range the members keep to.
         place_lead(c, 0x500000, 0x260000, 0);
         put(c, B12CB72_CHAIN_HEADING, 0x4000);
         wait(c, obj, 2);
         return STAYS;
     },
     0x12E1FA},
    {0x12E1FA, nullptr, HandChain_TimerRanOut,
     [](native_ctx_t* c, uint32_t obj) {
         put(c, B12CB72_CHAIN_SPEED, 16);
         put(c, B12CB72_CHAIN_FOLLOW, 2);
         // Long enough for the turn that follows: from 0x4000, steps of 0xB0 need 94 frames to
         // reach bit 15.
         wait(c, obj, 110);
         return STAYS;
     },
     0x12E21A},
    // Rises and turns to rest on its way out; then the whole boss goes.
    {0x12E21A,
     [](native_ctx_t* c, uint32_t) {
         const uint32_t lead = B12CB72_Lead(c);
         wr32(c, lead + B12CB72_Y3, rd32(c, lead + B12CB72_Y3) - PASSING_FALL);
         add_word(c, B12CB72_CHAIN_HEADING, 0xB0);
         // Holds the heading at rest once it gets there. Each later step moves it off by 0xB0 and
         // this puts it back within the same frame.
         if (word(c, B12CB72_CHAIN_HEADING) & 0x8000) put(c, B12CB72_CHAIN_HEADING, B12CB72_REST_HEADING);
     },
     HandChain_TimerRanOut,
     [](native_ctx_t* c, uint32_t obj) {
         // The parent is the start object, still waiting for the fight's end; left alive, it could
         // go on to run that ending. It must be read from this record before the record is freed.
         Obj_Free(c, rd32(c, obj + OBJ_PARENT));
         // The boss object, the members and the drawer each free themselves when they see this
         // bit.
         wr8(c, HB.mode, rd8(c, HB.mode) | B12CB72_LEFT);
         Obj_Free(c, obj);
         return GONE;
     },
     0},
};

// Finds a state's row at compile time. A missing state gives N, which the state macro's assertion
// turns into a build error; of two rows with the same state, only the first would be found.
template <size_t N> constexpr size_t index_of(const script_state_t (&rows)[N], uint32_t state) {
    for (size_t i = 0; i < N; i++)
        if (rows[i].state == state) return i;
    return N;
}

// Plays one frame of a row. A change of state takes effect on the object's next tick, so the new
// row's step doesn't run in the frame that fired.
int run(native_ctx_t* c, uint32_t obj, const script_state_t& s) {
    if (s.each) s.each(c, obj);
    if (!s.fires(c, obj)) {
        Obj_SetState(c, obj, s.state);
        return 0;
    }
    const uint32_t then = s.on_fire(c, obj);
    // After GONE the record has been freed and must not be written. STAYS is 0, so 0 cannot serve
    // as a real target state.
    if (then != GONE) Obj_SetState(c, obj, then == STAYS ? s.next : then);
    return 0;
}

}  // namespace

// Defines the tick function of one state and its wrapper. `hex` is given without 0x, because it is
// pasted both into the names and into the address that is looked up.
#define B12CB72_STATE(table, hex)                                \
    int Obj_##hex##_Tick(native_ctx_t* c, uint32_t obj) {        \
        constexpr size_t i = index_of(table, 0x##hex);           \
        static_assert(i < std::size(table), "0x" #hex);          \
        return run(c, obj, table[i]);                            \
    }                                                            \
    TQ_WRAP_OBJ(hex, Obj_##hex##_Tick)

B12CB72_STATE(SCRIPT, 12D0E6)
B12CB72_STATE(SCRIPT, 12D10C)
B12CB72_STATE(SCRIPT, 12D140)
B12CB72_STATE(SCRIPT, 12D17E)
B12CB72_STATE(SCRIPT, 12D1C6)
B12CB72_STATE(SCRIPT, 12D1E0)
B12CB72_STATE(SCRIPT, 12D22C)
B12CB72_STATE(SCRIPT, 12D244)
B12CB72_STATE(SCRIPT, 12D284)
B12CB72_STATE(SCRIPT, 12D2B4)
B12CB72_STATE(SCRIPT, 12D2D4)
B12CB72_STATE(SCRIPT, 12D2FC)
B12CB72_STATE(SCRIPT, 12D31A)
B12CB72_STATE(SCRIPT, 12D350)
B12CB72_STATE(SCRIPT, 12D36C)
B12CB72_STATE(SCRIPT, 12D382)
B12CB72_STATE(SCRIPT, 12D39C)
B12CB72_STATE(SCRIPT, 12D3FA)
B12CB72_STATE(SCRIPT, 12D414)
B12CB72_STATE(SCRIPT, 12D446)
B12CB72_STATE(SCRIPT, 12D466)
B12CB72_STATE(SCRIPT, 12D482)
B12CB72_STATE(SCRIPT, 12D49E)
B12CB72_STATE(SCRIPT, 12D4BA)
B12CB72_STATE(PASSING, 12E19A)
B12CB72_STATE(PASSING, 12E1BE)
B12CB72_STATE(PASSING, 12E1FA)
B12CB72_STATE(PASSING, 12E21A)

namespace {

// A new state needs three things: its row in a script table, its macro line above and its entry
// here.
constexpr native_entry_t ROWS[] = {
    TQ_ROW_OBJ(12D0E6), TQ_ROW_OBJ(12D10C), TQ_ROW_OBJ(12D140), TQ_ROW_OBJ(12D17E), TQ_ROW_OBJ(12D1C6),
    TQ_ROW_OBJ(12D1E0), TQ_ROW_OBJ(12D22C), TQ_ROW_OBJ(12D244), TQ_ROW_OBJ(12D284), TQ_ROW_OBJ(12D2B4),
    TQ_ROW_OBJ(12D2D4), TQ_ROW_OBJ(12D2FC), TQ_ROW_OBJ(12D31A), TQ_ROW_OBJ(12D350), TQ_ROW_OBJ(12D36C),
    TQ_ROW_OBJ(12D382), TQ_ROW_OBJ(12D39C), TQ_ROW_OBJ(12D3FA), TQ_ROW_OBJ(12D414), TQ_ROW_OBJ(12D446),
    TQ_ROW_OBJ(12D466), TQ_ROW_OBJ(12D482), TQ_ROW_OBJ(12D49E), TQ_ROW_OBJ(12D4BA), TQ_ROW_OBJ(12E19A),
    TQ_ROW_OBJ(12E1BE), TQ_ROW_OBJ(12E1FA), TQ_ROW_OBJ(12E21A),
};

}  // namespace

const tq_native_group_t tq_rows_obj_12D0E6 = {"obj_12D0E6", TQ_SUB_HAND_CODED_2, ROWS, std::size(ROWS), nullptr, 0};
