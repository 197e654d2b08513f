// The movement script of the jointed boss: 27 states on the script object
// that carry the anchor across the screen and back, wait, and at each step
// write the mode byte the pose controller takes and raise the command bits
// the parts fire on. The hit points choose the phase: above 1300 the boss
// paces right and left, above 800 it sinks and tracks the player, and at
// 800 or below it runs the final loop. Each state is a row of one table: how
// the anchor moves every frame, what ends the state, and what it does then.
#include <array>

#include "game/bosses/hand_coded_1/hand_boss.h"
#include "game/bosses/hand_coded_2/boss_133720.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/sounds.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {

constexpr const hand_boss_state_t& HB = RAM_HAND_BOSS;

constexpr int16_t HP_PACING = 1300, HP_SINKING = 800;
constexpr uint32_t PLAYER_X = 20;
constexpr int16_t TRACK_RIGHT_OF_PLAYER = 20;

// Anchor steps of a frame, 16.16.
constexpr uint32_t STEP_X = 0xC000, STEP_Y = 0x4000;

enum class Move : uint8_t { none, rise2, right, left, sink, lift };

// What ends a state: a position, or the timer +6 by one of three tests on
// the value before (old) and after (new) its decrement.
enum class Ends : uint8_t {
    y_at_most_177,
    x_from_304,
    x_to_16,
    x_from_288,
    x_to_160,
    x_to_32,
    x_from_160_unsigned,
    old_at_most_1,  // old <= 1
    not_above_0,    // new <= 0
    exactly_0,      // new == 0
};

struct state_t {
    uint32_t addr;
    Move move;
    Ends ends;
    // What the state does when it ends; the next state. `after` is the
    // timer's new value (timer tests only).
    uint32_t (*fire)(native_ctx_t* c, native_regs_t* r, uint32_t obj, int16_t after);
};

// ---- the words the script writes ---------------------------------------------------------------------

int16_t hp(native_ctx_t* c) { return s16at(c, HB.hp); }
uint16_t hp_unsigned(native_ctx_t* c) { return rd16(c, HB.hp); }

constexpr uint8_t bit(uint8_t n) { return uint8_t(1u << n); }
void mode(native_ctx_t* c, uint8_t m) { wr8(c, HB.mode, m); }
void wait(native_ctx_t* c, uint32_t obj, uint16_t frames) { wr16(c, obj + OBJ_TIMER, frames); }
void sound(native_ctx_t* c) { Sound_PlayHooked(c, SOUND_BOSS_ALERT); }

// Lines the anchor up 20 pixels right of the target player, which stays in A1.
void track_player(native_ctx_t* c, native_regs_t* r) {
    r->a[1] = rd32(c, RAM_TARGET_PLAYER);
    wr16(c, HB.anchor_x, uint16_t(rd16(c, r->a[1] + PLAYER_X) + TRACK_RIGHT_OF_PLAYER));
}

// The final loop begins the same way from each place that can enter it.
constexpr uint32_t FINAL_LOOP = 0x1331C6;

// ---- entry ------------------------------------------------------------------------------------------

uint32_t risen(native_ctx_t* c, native_regs_t*, uint32_t obj, int16_t) {
    mode(c, 1);
    set_bits(c, HB.cmd1, B133720_CMD1_MODE_ENTERED);
    wait(c, obj, 300);
    return 0x132F06;
}
uint32_t unfolded(native_ctx_t* c, native_regs_t*, uint32_t obj, int16_t) {
    mode(c, 3);
    set_bits(c, HB.cmd0, bit(3));
    wait(c, obj, 180);
    return 0x132F28;
}
uint32_t landed(native_ctx_t* c, native_regs_t*, uint32_t, int16_t) {
    wr8(c, HB.no_hit, 0);
    sound(c);
    set_bits(c, HB.cmd0, bit(3));
    mode(c, 6);
    set_bits(c, HB.cmd0, bit(4));
    return 0x132F60;
}

// ---- pacing above 1300 ----------------------------------------------------------------------------

// Leaves the pacing for the phase above 800 after a pause.
uint32_t pacing_over(native_ctx_t* c, uint32_t obj) {
    sound(c);
    clear_bits(c, HB.cmd0, bit(1));
    wait(c, obj, 60);
    return 0x133046;
}
void stand(native_ctx_t* c, uint32_t obj) {
    set_bits(c, HB.cmd0, bit(1));
    mode(c, 0);
    set_bits(c, HB.cmd1, B133720_CMD1_MODE_ENTERED);
    wait(c, obj, 360);
}
uint32_t at_right(native_ctx_t* c, native_regs_t*, uint32_t obj, int16_t) {
    if (hp(c) <= HP_PACING) return pacing_over(c, obj);
    stand(c, obj);
    return 0x132F9C;
}
// The one unsigned compare of the phase: a negative hp word paces on, and
// exactly 1300 skips the pause.
uint32_t stood_right(native_ctx_t* c, native_regs_t*, uint32_t obj, int16_t) {
    if (hp_unsigned(c) <= uint16_t(HP_PACING)) {
        const uint32_t then = pacing_over(c, obj);
        return hp_unsigned(c) == uint16_t(HP_PACING) ? 0x13305A : then;
    }
    clear_bits(c, HB.cmd1, B133720_CMD1_WALK_BACK);
    mode(c, 6);
    set_bits(c, HB.cmd1, B133720_CMD1_MODE_ENTERED);
    return 0x132FC6;
}
uint32_t at_left(native_ctx_t* c, native_regs_t*, uint32_t obj, int16_t) {
    if (hp(c) > HP_PACING) {
        stand(c, obj);
        return 0x133002;
    }
    return pacing_over(c, obj);
}
uint32_t stood_left(native_ctx_t* c, native_regs_t*, uint32_t obj, int16_t) {
    clear_bits(c, HB.cmd0, bit(1));
    if (hp(c) <= HP_PACING) {
        sound(c);
        wait(c, obj, 60);
        return 0x133046;
    }
    set_bits(c, HB.cmd1, B133720_CMD1_WALK_BACK);
    mode(c, 6);
    set_bits(c, HB.cmd1, B133720_CMD1_MODE_ENTERED);
    return 0x132F60;
}

// ---- above 800 ---------------------------------------------------------------------------------------

uint32_t paused(native_ctx_t* c, native_regs_t*, uint32_t obj, int16_t) {
    wait(c, obj, 60);
    return 0x13305A;
}
uint32_t sunk(native_ctx_t* c, native_regs_t*, uint32_t obj, int16_t) {
    if (hp(c) <= HP_SINKING) {
        sound(c);
        set_bits(c, HB.cmd1, B133720_CMD1_WALK_BACK);
        mode(c, 7);
        set_bits(c, HB.cmd1, B133720_CMD1_MODE_ENTERED);
        return FINAL_LOOP;
    }
    for (uint8_t n : {2, 3, 4, 5}) set_bits(c, HB.cmd0, bit(n));
    wait(c, obj, 300);
    return 0x13309A;
}
uint32_t volleyed(native_ctx_t* c, native_regs_t*, uint32_t obj, int16_t) {
    for (uint8_t n : {2, 3, 4, 5}) clear_bits(c, HB.cmd0, bit(n));
    if (hp(c) <= HP_SINKING) {
        sound(c);
        set_bits(c, HB.cmd1, B133720_CMD1_MODE_ENTERED);
        set_bits(c, HB.cmd1, B133720_CMD1_WALK_BACK);
        mode(c, 7);
        return FINAL_LOOP;
    }
    wait(c, obj, 60);
    return 0x1330D0;
}
uint32_t lifted(native_ctx_t* c, native_regs_t*, uint32_t obj, int16_t) {
    wait(c, obj, 30);
    return 0x1330EE;
}
// Unsigned like the pacing's stand: a negative hp word tracks on. With cmd0
// bit 3 clear the tracking starts in the same frame.
uint32_t crouched(native_ctx_t* c, native_regs_t* r, uint32_t obj, int16_t) {
    if (hp_unsigned(c) <= uint16_t(HP_SINKING)) {
        sound(c);
        set_bits(c, HB.cmd0, bit(4));
        mode(c, 7);
        set_bits(c, HB.cmd0, bit(3));
        return FINAL_LOOP;
    }
    mode(c, 2);
    const uint8_t was = rd8(c, HB.cmd0);
    set_bits(c, HB.cmd0, bit(3));
    wait(c, obj, 180);
    if (was & 0x08) return 0x13311A;
    track_player(c, r);
    mode(c, 3);
    set_bits(c, HB.cmd0, bit(3));
    wait(c, obj, 180);
    return 0x13314C;
}
uint32_t tracked(native_ctx_t* c, native_regs_t* r, uint32_t obj, int16_t) {
    track_player(c, r);
    mode(c, 3);
    set_bits(c, HB.cmd0, bit(4));
    wait(c, obj, 180);
    return 0x13314C;
}
uint32_t aimed(native_ctx_t* c, native_regs_t*, uint32_t obj, int16_t) {
    if (hp(c) > HP_SINKING) {
        mode(c, 0);
        set_bits(c, HB.cmd0, bit(4));
        wait(c, obj, 60);
        return 0x13305A;
    }
    sound(c);
    set_bits(c, HB.cmd0, bit(3));
    mode(c, 7);
    set_bits(c, HB.cmd0, bit(4));
    return FINAL_LOOP;
}
uint32_t rested(native_ctx_t* c, native_regs_t*, uint32_t obj, int16_t) {
    mode(c, 0);
    set_bits(c, HB.cmd1, B133720_CMD1_MODE_ENTERED);
    if (hp(c) > HP_SINKING) {
        wait(c, obj, 60);
        return 0x13305A;
    }
    sound(c);
    set_bits(c, HB.cmd1, B133720_CMD1_WALK_BACK);
    mode(c, 7);
    set_bits(c, HB.cmd1, B133720_CMD1_MODE_ENTERED);
    return FINAL_LOOP;
}

// ---- the final loop ----------------------------------------------------------------------------------

void lunge(native_ctx_t* c, uint32_t obj) {
    mode(c, 5);
    set_bits(c, HB.cmd1, B133720_CMD1_MODE_ENTERED);
    Sound_PlayHooked(c, SOUND_EXTEND);
    set_bits(c, HB.cmd0, bit(7));
    set_bits(c, HB.cmd1, bit(7));
    wait(c, obj, 120);
}
// The right end also sends the guns of cmd0 bit 3.
uint32_t lunge_right(native_ctx_t* c, native_regs_t*, uint32_t obj, int16_t) {
    set_bits(c, HB.cmd0, bit(3));
    lunge(c, obj);
    return 0x133218;
}
void rest_and_spin(native_ctx_t* c, uint32_t obj) {
    set_bits(c, HB.cmd0, bit(6));
    mode(c, 0);
    set_bits(c, HB.cmd0, bit(3));
    wait(c, obj, 360);
}
uint32_t lunged_right(native_ctx_t* c, native_regs_t*, uint32_t obj, int16_t) {
    rest_and_spin(c, obj);
    return 0x133240;
}
// Bits 1 and 6 set, then bits 3, 4 and 6 cleared by the mask, then bit 4.
uint32_t spun(native_ctx_t* c, native_regs_t*, uint32_t obj, int16_t) {
    wr8(c, HB.cmd0, uint8_t((rd8(c, HB.cmd0) | 0x42) & 0xA7));
    set_bits(c, HB.cmd0, bit(4));
    wait(c, obj, 360);
    mode(c, 7);
    return 0x13328E;
}
uint32_t unspun(native_ctx_t* c, native_regs_t*, uint32_t, int16_t) {
    for (uint8_t n : {1, 3, 4}) clear_bits(c, HB.cmd0, bit(n));
    mode(c, 7);
    set_bits(c, HB.cmd0, bit(3));
    return 0x13328E;
}
uint32_t at_middle(native_ctx_t* c, native_regs_t*, uint32_t obj, int16_t) {
    mode(c, 8);
    set_bits(c, HB.cmd1, B133720_CMD1_MODE_ENTERED);
    wait(c, obj, 300);
    return 0x1332BA;
}
uint32_t swept(native_ctx_t* c, native_regs_t*, uint32_t, int16_t) {
    clear_bits(c, HB.cmd1, B133720_CMD1_WALK_BACK);
    mode(c, 7);
    set_bits(c, HB.cmd1, B133720_CMD1_MODE_ENTERED);
    return 0x1332DA;
}
uint32_t lunge_left(native_ctx_t* c, native_regs_t*, uint32_t obj, int16_t) {
    lunge(c, obj);
    return 0x133326;
}
uint32_t lunged_left(native_ctx_t* c, native_regs_t*, uint32_t obj, int16_t) {
    rest_and_spin(c, obj);
    return 0x13334E;
}
// Ends at 0 or below: from a timer that was already run out it spins on
// for another 360 frames first.
uint32_t rested_left(native_ctx_t* c, native_regs_t*, uint32_t obj, int16_t after) {
    if (after < 0) {
        set_bits(c, HB.cmd0, bit(1));
        set_bits(c, HB.cmd0, bit(6));
        wait(c, obj, 360);
        return 0x133370;
    }
    set_bits(c, HB.cmd0, bit(1));
    clear_bits(c, HB.cmd0, bit(6));
    mode(c, 7);
    return 0x133396;
}
uint32_t spun_left(native_ctx_t* c, native_regs_t*, uint32_t, int16_t) {
    clear_bits(c, HB.cmd0, bit(6));
    set_bits(c, HB.cmd0, bit(3));
    mode(c, 7);
    set_bits(c, HB.cmd0, bit(4));
    return 0x133396;
}
uint32_t back_in_middle(native_ctx_t* c, native_regs_t*, uint32_t obj, int16_t) {
    mode(c, 8);
    set_bits(c, HB.cmd0, bit(3));
    wait(c, obj, 300);
    return 0x1333C2;
}
uint32_t swept_back(native_ctx_t* c, native_regs_t*, uint32_t, int16_t) {
    set_bits(c, HB.cmd1, B133720_CMD1_MODE_ENTERED);
    mode(c, 7);
    set_bits(c, HB.cmd1, B133720_CMD1_WALK_BACK);
    return FINAL_LOOP;
}

// ---- the table ---------------------------------------------------------------------------------------

constexpr state_t STATES[] = {
    {0x132EDE, Move::rise2, Ends::y_at_most_177, risen},
    {0x132F06, Move::none, Ends::old_at_most_1, unfolded},
    {0x132F28, Move::none, Ends::old_at_most_1, landed},
    {0x132F60, Move::right, Ends::x_from_304, at_right},
    {0x132F9C, Move::none, Ends::exactly_0, stood_right},
    {0x132FC6, Move::left, Ends::x_to_16, at_left},
    {0x133002, Move::none, Ends::old_at_most_1, stood_left},
    {0x133046, Move::none, Ends::old_at_most_1, paused},
    {0x13305A, Move::sink, Ends::old_at_most_1, sunk},
    {0x13309A, Move::none, Ends::old_at_most_1, volleyed},
    {0x1330D0, Move::lift, Ends::not_above_0, lifted},
    {0x1330EE, Move::none, Ends::exactly_0, crouched},
    {0x13311A, Move::none, Ends::exactly_0, tracked},
    {0x13314C, Move::none, Ends::old_at_most_1, aimed},
    {0x133178, Move::none, Ends::old_at_most_1, rested},
    {0x1331C6, Move::right, Ends::x_from_288, lunge_right},
    {0x133218, Move::none, Ends::exactly_0, lunged_right},
    {0x133240, Move::none, Ends::exactly_0, spun},
    {0x133262, Move::none, Ends::old_at_most_1, unspun},
    {0x13328E, Move::left, Ends::x_to_160, at_middle},
    {0x1332BA, Move::none, Ends::old_at_most_1, swept},
    {0x1332DA, Move::left, Ends::x_to_32, lunge_left},
    {0x133326, Move::none, Ends::exactly_0, lunged_left},
    {0x13334E, Move::none, Ends::not_above_0, rested_left},
    {0x133370, Move::none, Ends::old_at_most_1, spun_left},
    {0x133396, Move::right, Ends::x_from_160_unsigned, back_in_middle},
    {0x1333C2, Move::none, Ends::old_at_most_1, swept_back},
};

constexpr const state_t* state_of(uint32_t addr) {
    for (const state_t& s : STATES)
        if (s.addr == addr) return &s;
    return nullptr;
}

void move(native_ctx_t* c, Move m) {
    switch (m) {
    case Move::none: break;
    case Move::rise2: wr16(c, HB.anchor_y, uint16_t(rd16(c, HB.anchor_y) - 2)); break;
    case Move::right: HandBoss_MoveAnchor(c, STEP_X, 0); break;
    case Move::left: HandBoss_MoveAnchor(c, uint32_t(-STEP_X), 0); break;
    case Move::sink: HandBoss_MoveAnchor(c, 0, STEP_Y); break;
    case Move::lift: HandBoss_MoveAnchor(c, 0, uint32_t(-STEP_Y)); break;
    }
}

// Whether the state ends this frame; a timer test counts the timer down.
bool ends(native_ctx_t* c, uint32_t obj, Ends e, int16_t* after) {
    const int16_t x = HandBoss_AnchorX(c), y = HandBoss_AnchorY(c);
    switch (e) {
    case Ends::y_at_most_177: return y <= 177;
    case Ends::x_from_304: return x >= 304;
    case Ends::x_to_16: return x <= 16;
    case Ends::x_from_288: return x >= 288;
    case Ends::x_to_160: return x <= 160;
    case Ends::x_to_32: return x <= 32;
    case Ends::x_from_160_unsigned: return uint16_t(x) >= 160;
    case Ends::old_at_most_1:
    case Ends::not_above_0:
    case Ends::exactly_0: break;
    }
    const int16_t before = s16at(c, obj + OBJ_TIMER);
    *after = int16_t(before - 1);
    wr16(c, obj + OBJ_TIMER, uint16_t(*after));
    if (e == Ends::old_at_most_1) return before <= 1;
    if (e == Ends::not_above_0) return *after <= 0;
    return *after == 0;
}

int run(native_ctx_t* c, native_regs_t* r, uint32_t addr) {
    const state_t& s = *state_of(addr);
    const uint32_t obj = r->a[0];
    move(c, s.move);
    int16_t after = 0;
    if (ends(c, obj, s.ends, &after)) Obj_SetState(c, obj, s.fire(c, r, obj, after));
    return 0;
}

}  // namespace

#define SCRIPT_STATE(hex) \
    int Fn_##hex(native_ctx_t* c, native_regs_t* r) { return run(c, r, 0x##hex); }

SCRIPT_STATE(132EDE)
SCRIPT_STATE(132F06)
SCRIPT_STATE(132F28)
SCRIPT_STATE(132F60)
SCRIPT_STATE(132F9C)
SCRIPT_STATE(132FC6)
SCRIPT_STATE(133002)
SCRIPT_STATE(133046)
SCRIPT_STATE(13305A)
SCRIPT_STATE(13309A)
SCRIPT_STATE(1330D0)
SCRIPT_STATE(1330EE)
SCRIPT_STATE(13311A)
SCRIPT_STATE(13314C)
SCRIPT_STATE(133178)
SCRIPT_STATE(1331C6)
SCRIPT_STATE(133218)
SCRIPT_STATE(133240)
SCRIPT_STATE(133262)
SCRIPT_STATE(13328E)
SCRIPT_STATE(1332BA)
SCRIPT_STATE(1332DA)
SCRIPT_STATE(133326)
SCRIPT_STATE(13334E)
SCRIPT_STATE(133370)
SCRIPT_STATE(133396)
SCRIPT_STATE(1333C2)

#undef SCRIPT_STATE

// ---- rows -----------------------------------------------------------------------------------------

TQ_WRAP_FN(132EDE)
TQ_WRAP_FN(132F06)
TQ_WRAP_FN(132F28)
TQ_WRAP_FN(132F60)
TQ_WRAP_FN(132F9C)
TQ_WRAP_FN(132FC6)
TQ_WRAP_FN(133002)
TQ_WRAP_FN(133046)
TQ_WRAP_FN(13305A)
TQ_WRAP_FN(13309A)
TQ_WRAP_FN(1330D0)
TQ_WRAP_FN(1330EE)
TQ_WRAP_FN(13311A)
TQ_WRAP_FN(13314C)
TQ_WRAP_FN(133178)
TQ_WRAP_FN(1331C6)
TQ_WRAP_FN(133218)
TQ_WRAP_FN(133240)
TQ_WRAP_FN(133262)
TQ_WRAP_FN(13328E)
TQ_WRAP_FN(1332BA)
TQ_WRAP_FN(1332DA)
TQ_WRAP_FN(133326)
TQ_WRAP_FN(13334E)
TQ_WRAP_FN(133370)
TQ_WRAP_FN(133396)
TQ_WRAP_FN(1333C2)

namespace {

constexpr native_entry_t ROWS[] = {
    TQ_ROW_FN(132EDE), TQ_ROW_FN(132F06), TQ_ROW_FN(132F28), TQ_ROW_FN(132F60), TQ_ROW_FN(132F9C),
    TQ_ROW_FN(132FC6), TQ_ROW_FN(133002), TQ_ROW_FN(133046), TQ_ROW_FN(13305A), TQ_ROW_FN(13309A),
    TQ_ROW_FN(1330D0), TQ_ROW_FN(1330EE), TQ_ROW_FN(13311A), TQ_ROW_FN(13314C), TQ_ROW_FN(133178),
    TQ_ROW_FN(1331C6), TQ_ROW_FN(133218), TQ_ROW_FN(133240), TQ_ROW_FN(133262), TQ_ROW_FN(13328E),
    TQ_ROW_FN(1332BA), TQ_ROW_FN(1332DA), TQ_ROW_FN(133326), TQ_ROW_FN(13334E), TQ_ROW_FN(133370),
    TQ_ROW_FN(133396), TQ_ROW_FN(1333C2),
};

}  // namespace

const tq_native_group_t tq_rows_fn_132EDE = {"fn_132EDE", TQ_SUB_HAND_CODED_2, ROWS, std::size(ROWS), nullptr, 0};
