// The main object of the boss 0x121AC0: its controller chain of timed
// states, the wander it escapes to once the phase counter passes 5, the push
// of the anchor that the scene object starts, and the developers' editor of
// the two chain roots.
#include <iterator>

#include "game/bosses/hand_coded_1/boss_121AC0.h"
#include "game/bosses/hand_coded_1/hand_boss.h"
#include "game/bosses/hand_coded_1/hand_chain.h"
#include "game/core/gfx.h"
#include "game/core/input.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/palette.h"
#include "game/core/ram.h"
#include "game/core/sounds.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {

using namespace hand_chain;

constexpr const hand_boss_state_t& HB = RAM_HAND_BOSS;

constexpr uint32_t WANDER = 0x121DAC, RETURN = 0x122702, EDITOR = 0x121E1E;
constexpr int8_t LAST_CHAINED_PHASE = 5;
// Main object: +58/+60 the wander target, +34 the push's frames, +80 the
// state and +84 the command long saved for after the push, +88 the mode and
// +89/+90 the roots' firing bits saved with them.
constexpr uint32_t TARGET_X = 58, TARGET_Y = 60;
constexpr uint32_t PUSH_FRAMES = 34, SAVED_STATE = 80, SAVED_CMD = 84, SAVED_MODE = 88;
constexpr uint32_t SAVED_FIRE_A = 89, SAVED_FIRE_B = 90;
constexpr int16_t WANDER_X0 = 205, WANDER_Y0 = 64;
constexpr uint16_t WANDER_X_MASK = 0x1F, WANDER_Y_MASK = 0x7F;
constexpr int8_t WANDER_TURN = 2;
constexpr int16_t VULNERABLE_FRAMES = 120;  // after the roam, before a new point
constexpr uint8_t CMD0_WANDER_FIRE = 0x10;
constexpr uint32_t PUSH_STEP = 0x40000, RETURN_STEP = 0x10000;  // 4.0 and 1.0 a frame
constexpr uint16_t RETURN_FRAMES = 120;

constexpr uint32_t LIFT_STEP = 0x6000;  // 0.375 a frame
constexpr uint16_t CIRCLE_HEADING = 0x8000, CIRCLE_TURN = 128;
constexpr uint16_t CIRCLE_SPEED = 3;
constexpr uint32_t PALETTE_OFFSET = 0x5E80;
constexpr uint16_t PALETTE_COLOURS = 32;

// Rank timer: 120 - 60 x the rank scale, 60 frames at the starting rank.
int16_t rank_timer(native_ctx_t* c) {
    const int16_t s = int16_t(rd16(c, RAM_RANK_WORD) * 8 + 3072);
    return int16_t(120 - ((int32_t(s) * 60) >> 12));
}

void clear_root_fire(native_ctx_t* c, uint32_t) {
    wr8(c, rd32(c, RAM_CHAIN_ROOT_A) + CHAIN_ROOT_FIRE, 0);
    wr8(c, rd32(c, RAM_CHAIN_ROOT_B) + CHAIN_ROOT_FIRE, 0);
}

// A new wander point on the right: two draws, x first.
void new_target(native_ctx_t* c, uint32_t obj) {
    wr16(c, obj + TARGET_X, uint16_t(WANDER_X0 + (HandBoss_Rand(c) & WANDER_X_MASK)));
    wr16(c, obj + TARGET_Y, uint16_t(WANDER_Y0 + (HandBoss_Rand(c) & WANDER_Y_MASK)));
}

// The escape check of the attack phases: past phase 5 the chain is left for
// the wander, before the state's own work.
bool escape_check(native_ctx_t* c, native_regs_t*, uint32_t obj) {
    if (s8at(c, RAM_PHASE_COUNT) <= LAST_CHAINED_PHASE) return true;
    Sound_PlayHooked(c, SOUND_BOSS_ALERT);
    wr32(c, HB.cmd0, 0);
    wr16(c, obj + OBJ_TIMER, uint16_t(rank_timer(c)));
    new_target(c, obj);
    Obj_SetState(c, obj, WANDER);
    return false;
}

// Moves the anchor by the heading's high byte and the speed; the heading
// then turns by `turn`.
void circle(native_ctx_t* c, uint32_t obj, int16_t turn) {
    ObjHelper_11B262(c, obj);
    wr16(c, obj + OBJ_ANGLE, uint16_t(rd16(c, obj + OBJ_ANGLE) + turn));
}

bool circle_falling(native_ctx_t* c, native_regs_t* r, uint32_t obj) {
    if (!escape_check(c, r, obj)) return false;
    circle(c, obj, -int16_t(CIRCLE_TURN));
    return true;
}

bool circle_rising(native_ctx_t* c, native_regs_t* r, uint32_t obj) {
    if (!escape_check(c, r, obj)) return false;
    circle(c, obj, int16_t(CIRCLE_TURN));
    return true;
}

bool lift(native_ctx_t* c, native_regs_t*, uint32_t) {
    HandBoss_MoveAnchor(c, 0, uint32_t(-int32_t(LIFT_STEP)));
    return true;
}
bool lifted_to_120(native_ctx_t* c, uint32_t) { return HandBoss_AnchorY(c) <= 120; }
bool lifted_to_64(native_ctx_t* c, uint32_t) { return HandBoss_AnchorY(c) <= 64; }

void queue_palette(native_ctx_t* c, uint32_t) {
    Pal_QueueUpload(c, rd32(c, HB.palette_a), PALETTE_OFFSET, PALETTE_COLOURS);
}

constexpr auto escape = escape_check;
constexpr auto ran_out = HandChain_TimerRanOut;
constexpr uint32_t C0 = HB.cmd0, C1 = HB.cmd1;
// The circles start toward the left at speed 3.
constexpr write_t circle_heading = word(OBJ_ANGLE, CIRCLE_HEADING), circle_speed = word(OBJ_SPEED, CIRCLE_SPEED);

// clang-format off
constexpr hand_chain_state_t CHAIN[] = {
    {0x121AC0, nullptr,        ran_out,       {}, nullptr, {call(queue_palette), set(C1, 0x10)},                                                  0x121AEE},
    {0x121AEE, lift,           lifted_to_120, {}, nullptr, {set(C0, 0x10), mode(119)},                                                            0x121B12},
    {0x121B12, lift,           lifted_to_64,  {}, nullptr, {mode(0), open(), sound(SOUND_BOSS_ALERT), call(clear_root_fire), set(C0, 0x80), timer(30)}, 0x121B60},
    {0x121B60, nullptr,        ran_out,       {}, nullptr, {set(C0, 0x60), timer(60)},                                                            0x121B80},
    {0x121B80, escape,         ran_out,       {}, nullptr, {set(C1, 0x40), circle_heading, circle_speed, timer(768)},                         0x121BB0},
    {0x121BB0, circle_falling, ran_out,       {}, nullptr, {mode(0), timer(60)},                                                                  0x121BE0},
    {0x121BE0, escape,         ran_out,       {}, nullptr, {set(C0, 0x02), timer(300)},                                                           0x121C04},
    {0x121C04, escape,         ran_out,       {}, nullptr, {keep(C0, 0xFD), timer(120)},                                                          0x121C28},
    {0x121C28, escape,         ran_out,       {}, nullptr, {call(clear_root_fire), keep(C1, 0xBF), set(C0, 0x80), timer(30)},                     0x121C60},
    {0x121C60, nullptr,        ran_out,       {}, nullptr, {set(C0, 0x08), circle_heading, circle_speed, timer(768)},                         0x121C86},
    {0x121C86, circle_rising,  ran_out,       {}, nullptr, {bits(C0, 0xF7, 0x40), mode(34), timer(180)},                                          0x121CC2},
    {0x121CC2, escape,         ran_out,       {}, nullptr, {timer(240)},                                                                          0x121CE0},
    {0x121CE0, escape,         ran_out,       {}, nullptr, {timer(240)},                                                                          0x121CFE},
    {0x121CFE, escape,         ran_out,       {}, nullptr, {timer(180)},                                                                          0x121D1C},
    {0x121D1C, escape,         ran_out,       {}, nullptr, {mode(0), timer(60)},                                                                  0x121D40},
    {0x121D40, escape,         ran_out,       {}, nullptr, {call(clear_root_fire), set(C0, 0x80), timer(30)},                                     0x121B60},
};
// clang-format on

int run_chain(native_ctx_t* c, native_regs_t* r, uint32_t addr) {
    return HandChain_Run(c, r, r->a[0], HandChain_Find(CHAIN, addr));
}

}  // namespace

#define CHAIN_STATE(hex) \
    int Fn_##hex(native_ctx_t* c, native_regs_t* r) { return run_chain(c, r, 0x##hex); }
CHAIN_STATE(121AC0)
CHAIN_STATE(121AEE)
CHAIN_STATE(121B12)
CHAIN_STATE(121B60)
CHAIN_STATE(121B80)
CHAIN_STATE(121BB0)
CHAIN_STATE(121BE0)
CHAIN_STATE(121C04)
CHAIN_STATE(121C28)
CHAIN_STATE(121C60)
CHAIN_STATE(121C86)
CHAIN_STATE(121CC2)
CHAIN_STATE(121CE0)
CHAIN_STATE(121CFE)
CHAIN_STATE(121D1C)
CHAIN_STATE(121D40)
#undef CHAIN_STATE

// ---- wander ---------------------------------------------------------------------------------------

// Roams for the rank timer's frames, then for 120 frames holds only the fire
// bit and leaves the boss open to damage, then picks a new point.
int Fn_121DAC(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    const uint8_t toward = uint8_t(Obj_AtanByte(c, int16_t(rd16(c, obj + TARGET_X) - rd16(c, obj + OBJ_X)),
                                                int16_t(rd16(c, obj + TARGET_Y) - rd16(c, obj + OBJ_Y))));
    const uint8_t heading = rd8(c, obj + OBJ_ANGLE);
    wr8(c, obj + OBJ_ANGLE, uint8_t(heading + (uint8_t(toward - heading) & 0x80 ? -WANDER_TURN : WANDER_TURN)));
    ObjHelper_11B262(c, obj);
    const int16_t before = s16at(c, obj + OBJ_TIMER);
    const int16_t left = int16_t(before - 1);
    wr16(c, obj + OBJ_TIMER, uint16_t(left));
    if (before < 2) {
        wr32(c, HB.cmd0, 0);
        HandChain_Apply(c, obj, set(C0, CMD0_WANDER_FIRE));
        wr8(c, rd32(c, obj + OBJ_PARENT) + OBJ_COLL_FLAGS, 0);
    }
    if (left > -VULNERABLE_FRAMES) return 0;
    wr32(c, HB.cmd0, 0);
    wr16(c, obj + OBJ_TIMER, uint16_t(rank_timer(c)));
    new_target(c, obj);
    return 0;
}

// ---- push and return ------------------------------------------------------------------------------

int Fn_1226E6(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    HandBoss_MoveAnchor(c, PUSH_STEP, 0);
    if (!Timer_Expired(c, obj + PUSH_FRAMES)) return 0;
    wr16(c, obj + PUSH_FRAMES, RETURN_FRAMES);
    Obj_SetState(c, obj, RETURN);
    return 0;
}

int Fn_122702(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    HandBoss_MoveAnchor(c, uint32_t(-int32_t(RETURN_STEP)), 0);
    if (!Timer_Expired(c, obj + PUSH_FRAMES)) return 0;
    wr32(c, HB.cmd0, rd32(c, obj + SAVED_CMD));
    wr8(c, HB.mode, rd8(c, obj + SAVED_MODE));
    wr8(c, rd32(c, RAM_CHAIN_ROOT_A) + CHAIN_ROOT_FIRE, rd8(c, obj + SAVED_FIRE_A));
    wr8(c, rd32(c, RAM_CHAIN_ROOT_B) + CHAIN_ROOT_FIRE, rd8(c, obj + SAVED_FIRE_B));
    Obj_SetState(c, obj, rd32(c, obj + SAVED_STATE));
    return 0;
}

// ---- object editor --------------------------------------------------------------------------------

uint32_t draw_bits(native_ctx_t* c, uint32_t value, int16_t n, uint32_t cell, uint16_t colour) {
    // A count of 0 or below draws nothing, -32768 included (its n - 1 would wrap).
    if (n <= 0) return cell;
    const uint8_t attribute = uint8_t(colour * 2);
    for (int16_t i = int16_t(n - 1); i >= 0; i--, cell += 2) {
        wr8(c, cell, attribute);
        wr8(c, cell + 1, (value >> i) & 1 ? 'H' : 'L');
    }
    return cell;
}

namespace {

constexpr uint8_t PAD_UP = 0x01, PAD_DOWN = 0x02, PAD_LEFT = 0x04, PAD_RIGHT = 0x08;
constexpr uint8_t PAD_NEXT_BIT = 0x10, PAD_PREV_BIT = 0x20, PAD_TOGGLE = 0x40;
constexpr uint32_t ROOT_ANGLE = 32;
constexpr uint16_t ANGLE_STEP = 256, BEND_STEP = 128;
constexpr uint32_t ANGLE_CELL = GFX_TEXT_RAM + 0x184, BEND_CELL = GFX_TEXT_RAM + 0x18E;  // text row 3
constexpr uint32_t BITS_CELL = GFX_TEXT_RAM + 0x204;                                   // row 4
constexpr uint32_t NEXT_ROOT_ROWS = 256;  // two text rows further for the second root
constexpr uint16_t HEX_DIGITS = 4, HEX_COLOUR = 7, BITS_COLOUR = 7, CURSOR_COLOUR = 8;
// Only an object above the program ROM is edited: a null root is shown, never written.
constexpr uint32_t OBJECT_SPACE = 0xE00000;
// Where the editor's four draws return to for the first root; the second
// root's copy of the code lies 0x110 further on.
constexpr uint32_t DRAW_RETURNS[4] = {0x121E80, 0x121E9E, 0x121EF0, 0x121F2A};
constexpr uint32_t SECOND_ROOT_CODE = 0x110;

using draw_fn_t = uint32_t (*)(native_ctx_t*, uint32_t, int16_t, uint32_t, uint16_t);

uint32_t draw_hex(native_ctx_t* c, uint32_t value, int16_t n, uint32_t cell, uint16_t colour) {
    return Gfx_DrawHex(c, value, uint16_t(n), cell, colour);
}

void put16(native_ctx_t* c, uint32_t at, uint32_t v) { wr16(c, at, uint16_t(v)); }

// A draw as the 68k code calls it: its arguments, the return address and
// the registers the draw routine saves lie below A7 afterwards; D0 gets the
// result.
void call_draw(native_ctx_t* c, native_regs_t* r, uint32_t ret, draw_fn_t draw, uint32_t value, int16_t n,
               uint32_t cell, uint16_t colour) {
    const uint32_t sp = r->a[7];
    put16(c, sp - 2, colour);
    wr32(c, sp - 6, cell);
    put16(c, sp - 8, uint16_t(n));
    wr32(c, sp - 12, value);
    wr32(c, sp - 16, ret);
    // Gfx_DrawHex saves D3 as well.
    const bool hex = draw == draw_hex;
    const uint32_t saved[] = {r->a[6], r->a[0], r->d[7], r->d[3], r->d[2], r->d[1]};
    uint32_t at = sp - 16;
    for (uint32_t i = 0; i < std::size(saved); i++)
        if (hex || i != 3) wr32(c, at -= 4, saved[i]);
    r->d[0] = draw(c, value, n, cell, colour);
}

void edit_object(native_ctx_t* c, native_regs_t* r, uint32_t k) {
    const uint32_t o = rd32(c, RAM_CHAIN_ROOT_A + 4 * k);
    const bool writable = (o & OBJECT_SPACE) != 0;
    // Root k takes the controls of player k + 1, whose channel lies four bytes on.
    const uint8_t held = rd8(c, RAM_P1_HELD + 4 * k), pressed = rd8(c, RAM_P1_PRESSED + 4 * k);
    const uint32_t rows = NEXT_ROOT_ROWS * k, code = SECOND_ROOT_CODE * k;
    if (writable) {
        if (!(held & PAD_RIGHT)) add_word(c, o + ROOT_ANGLE, int16_t(ANGLE_STEP));
        if (!(held & PAD_LEFT)) add_word(c, o + ROOT_ANGLE, -int16_t(ANGLE_STEP));
        if (!(held & PAD_UP)) add_word(c, o + CHAIN_ROOT_BEND, int16_t(BEND_STEP));
        if (!(held & PAD_DOWN)) add_word(c, o + CHAIN_ROOT_BEND, -int16_t(BEND_STEP));
    }
    call_draw(c, r, DRAW_RETURNS[0] + code, draw_hex, rd16(c, o + ROOT_ANGLE), HEX_DIGITS, ANGLE_CELL + rows,
              HEX_COLOUR);
    call_draw(c, r, DRAW_RETURNS[1] + code, draw_hex, rd16(c, o + CHAIN_ROOT_BEND), HEX_DIGITS, BEND_CELL + rows,
              HEX_COLOUR);
    uint8_t b = rd8(c, RAM_EDIT_BIT_A + k);
    if (!(pressed & PAD_NEXT_BIT)) b++;
    if (!(pressed & PAD_PREV_BIT)) b--;
    b &= 7;
    wr8(c, RAM_EDIT_BIT_A + k, b);
    if (!(pressed & PAD_TOGGLE) && writable) wr8(c, o + CHAIN_ROOT_FIRE, rd8(c, o + CHAIN_ROOT_FIRE) ^ (1u << b));
    const uint8_t bits = rd8(c, o + CHAIN_ROOT_FIRE);
    call_draw(c, r, DRAW_RETURNS[2] + code, draw_bits, bits, 8, BITS_CELL + rows, BITS_COLOUR);
    call_draw(c, r, DRAW_RETURNS[3] + code, draw_bits, uint32_t(bits >> b), 1, BITS_CELL + rows + 2 * (7 - b),
              CURSOR_COLOUR);
}

}  // namespace

int Fn_121E1E(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    wr16(c, RAM_ZONE_TIMER, 0);
    edit_object(c, r, 0);
    edit_object(c, r, 1);
    Obj_SetState(c, obj, EDITOR);
    return 0;
}

// ---- rows -----------------------------------------------------------------------------------------

TQ_WRAP_FN(121AC0)
TQ_WRAP_FN(121AEE)
TQ_WRAP_FN(121B12)
TQ_WRAP_FN(121B60)
TQ_WRAP_FN(121B80)
TQ_WRAP_FN(121BB0)
TQ_WRAP_FN(121BE0)
TQ_WRAP_FN(121C04)
TQ_WRAP_FN(121C28)
TQ_WRAP_FN(121C60)
TQ_WRAP_FN(121C86)
TQ_WRAP_FN(121CC2)
TQ_WRAP_FN(121CE0)
TQ_WRAP_FN(121CFE)
TQ_WRAP_FN(121D1C)
TQ_WRAP_FN(121D40)
TQ_WRAP_FN(121DAC)
TQ_WRAP_FN(121E1E)
TQ_WRAP_FN(1226E6)
TQ_WRAP_FN(122702)

namespace {

constexpr native_entry_t ROWS[] = {
    TQ_ROW_FN(121AC0), TQ_ROW_FN(121AEE), TQ_ROW_FN(121B12), TQ_ROW_FN(121B60), TQ_ROW_FN(121B80),
    TQ_ROW_FN(121BB0), TQ_ROW_FN(121BE0), TQ_ROW_FN(121C04), TQ_ROW_FN(121C28), TQ_ROW_FN(121C60),
    TQ_ROW_FN(121C86), TQ_ROW_FN(121CC2), TQ_ROW_FN(121CE0), TQ_ROW_FN(121CFE), TQ_ROW_FN(121D1C),
    TQ_ROW_FN(121D40), TQ_ROW_FN(121DAC), TQ_ROW_FN(121E1E), TQ_ROW_FN(1226E6), TQ_ROW_FN(122702),
};

}  // namespace

const tq_native_group_t tq_rows_fn_121AC0 = {"fn_121AC0", TQ_SUB_HAND_CODED_1, ROWS, std::size(ROWS), nullptr, 0};
