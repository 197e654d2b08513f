// The steering states of the movement-script boss, 0x1292A8-0x129BB2: one
// table row a state, run by one engine. The chain goes on in the states from
// 0x129C02 and 0x129D80 (game/bosses/hand_coded_1/fn_129C02.cpp).
#include <array>

#include "game/bosses/hand_coded_1/hand_boss.h"
#include "game/bosses/hand_coded_1/move_boss.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {

constexpr const hand_boss_state_t& HB = RAM_HAND_BOSS;

constexpr int16_t PATTERN_SOUND = 19;
constexpr uint16_t FACE_LEFT = 0x8000;
constexpr uint32_t FIRST_STEERING = 0x1292F4;  // the wait and the set-up before it do not steer

// How a state's timer word +6 runs out; each is decremented once a frame.
enum class expiry_t : uint8_t {
    was_0,        // the value before the decrement was 0 (the entry wait)
    after_le_0,   // the value after it is 0 or less, signed
    before_le_1,  // the value before it was 1 or less, signed
};

// The hit-point checks that can cut a pattern short, by the level they start at.
enum class exit_t : uint8_t { none, opening, pattern_1, pattern_2 };

struct level_t {
    int16_t below;  // the hp word below which the boss moves on
    uint32_t state;
};
constexpr level_t LEVELS[] = {{1400, 0x1293FA}, {1000, 0x129768}, {500, 0x129D80}};
// Every cut lands on the same leg: speed 6 toward (250, 120) for 60 frames.
constexpr int8_t CUT_SPEED = 6;
constexpr int16_t CUT_X = 250, CUT_Y = 120;
constexpr uint16_t CUT_FRAMES = 60;

enum class op_t : uint8_t { none, or0, and0, or1, and1, speed, point, mode, timer, open, sound, aim_player, face_left };

struct write_t {
    op_t op = op_t::none;
    int16_t a = 0, b = 0;
};

constexpr write_t or0(uint8_t m) { return {op_t::or0, m}; }
constexpr write_t and0(uint8_t m) { return {op_t::and0, m}; }
constexpr write_t or1(uint8_t m) { return {op_t::or1, m}; }
constexpr write_t and1(uint8_t m) { return {op_t::and1, m}; }
constexpr write_t speed(int8_t s) { return {op_t::speed, s}; }
constexpr write_t point(int16_t x, int16_t y) { return {op_t::point, x, y}; }
constexpr write_t mode(uint8_t m) { return {op_t::mode, m}; }
constexpr write_t timer(uint16_t t) { return {op_t::timer, int16_t(t)}; }
constexpr write_t open() { return {op_t::open}; }
constexpr write_t sound() { return {op_t::sound}; }
constexpr write_t aim_player() { return {op_t::aim_player}; }
constexpr write_t face_left() { return {op_t::face_left}; }

constexpr uint32_t MAX_WRITES = 6;

struct step_t {
    uint32_t addr;
    expiry_t test;
    write_t before[MAX_WRITES];  // the bit changes, before the hit-point check
    exit_t exit;
    write_t after[MAX_WRITES];   // when the check lets the pattern go on
    uint32_t next;
};

constexpr expiry_t WAS_0 = expiry_t::was_0, AFTER = expiry_t::after_le_0, BEFORE = expiry_t::before_le_1;
constexpr exit_t NO = exit_t::none, OPENING = exit_t::opening, EXIT_1 = exit_t::pattern_1,
                 EXIT_2 = exit_t::pattern_2;

// clang-format off
constexpr step_t CHAIN[] = {
    // entry, fly-in and opening
    {0x1292A8, WAS_0,  {},                                  NO,      {timer(10)},                                         0x1292BE},
    {0x1292BE, AFTER,  {},                                  NO,      {face_left(), point(200, 100), speed(3), timer(260)}, 0x1292F4},
    {0x1292F4, AFTER,  {},                                  NO,      {open(), sound(), speed(0), timer(60)},              0x129338},
    {0x129338, AFTER,  {},                                  NO,      {speed(2), mode(0), or0(0xB0), timer(200)},          0x12937E},
    {0x12937E, AFTER,  {and0(0x4F)},                        OPENING, {speed(0), timer(60)},                               0x129338},
    // pattern 1
    {0x1293FA, BEFORE, {},                                  EXIT_1,  {speed(3), point(210, 120), mode(3), timer(40)},     0x129444},
    {0x129444, BEFORE, {},                                  NO,      {speed(0), timer(30)},                               0x129470},
    {0x129470, BEFORE, {},                                  NO,      {or0(0x08), timer(20)},                              0x12949E},
    {0x12949E, BEFORE, {},                                  NO,      {or0(0x04), timer(80)},                              0x1294CC},
    {0x1294CC, BEFORE, {},                                  NO,      {or0(0x80), or0(0x10), timer(300)},                  0x129500},
    {0x129500, BEFORE, {},                                  NO,      {and0(0xFB), timer(60)},                             0x12952E},
    {0x12952E, BEFORE, {and0(0xF7), and0(0x7F), and0(0xEF)}, EXIT_1, {speed(3), point(200, 120), mode(7), timer(60)},     0x12958A},
    {0x12958A, BEFORE, {},                                  NO,      {or1(0x40), or0(0x10), timer(500)},                  0x1295BE},
    {0x1295BE, BEFORE, {and1(0xBF), and0(0xEF)},            EXIT_1,  {speed(8), point(250, 120), mode(5), timer(80)},     0x129614},
    {0x129614, BEFORE, {},                                  NO,      {or1(0x04), timer(1)},                               0x129642},
    {0x129642, BEFORE, {},                                  NO,      {and1(0xFB), speed(0), timer(100)},                  0x129674},
    {0x129674, BEFORE, {},                                  NO,      {or0(0x08), timer(20)},                              0x1296A2},
    {0x1296A2, BEFORE, {},                                  NO,      {or0(0x02), timer(40)},                              0x1296D0},
    {0x1296D0, BEFORE, {},                                  NO,      {and0(0xF7), timer(160)},                            0x1296FE},
    {0x1296FE, BEFORE, {},                                  EXIT_1,  {speed(3), point(210, 120), mode(3), timer(40)},     0x129444},
    // pattern 2
    {0x129768, BEFORE, {},                                  EXIT_2,  {speed(3), point(210, 120), mode(3), timer(40)},     0x1297B2},
    {0x1297B2, BEFORE, {},                                  NO,      {speed(0), timer(30)},                               0x1297DE},
    {0x1297DE, BEFORE, {},                                  NO,      {or0(0x08), timer(20)},                              0x12980C},
    {0x12980C, BEFORE, {},                                  NO,      {or0(0x04), timer(80)},                              0x12983A},
    {0x12983A, BEFORE, {},                                  NO,      {or0(0x80), or0(0x10), timer(300)},                  0x12986E},
    {0x12986E, BEFORE, {},                                  NO,      {and0(0xFB), timer(50)},                             0x12989C},
    {0x12989C, BEFORE, {},                                  NO,      {and0(0xF7), and0(0x7F), and0(0xEF), timer(60)},     0x1298D6},
    {0x1298D6, BEFORE, {},                                  EXIT_2,  {speed(2), point(240, 110), aim_player(), mode(8), timer(60)}, 0x129926},
    {0x129926, BEFORE, {},                                  NO,      {or1(0x20), timer(90)},                              0x129954},
    {0x129954, BEFORE, {},                                  NO,      {or1(0x08), speed(0), timer(180)},                   0x129986},
    {0x129986, BEFORE, {},                                  NO,      {or1(0x80), timer(20)},                              0x1299B4},
    {0x1299B4, BEFORE, {},                                  NO,      {or1(0x10), or1(0x80), timer(20)},                   0x1299E8},
    {0x1299E8, BEFORE, {},                                  NO,      {or1(0x80), timer(20)},                              0x129A16},
    {0x129A16, BEFORE, {},                                  NO,      {or1(0x80), timer(80)},                              0x129A44},
    {0x129A44, BEFORE, {},                                  EXIT_2,  {speed(3), point(240, 120), mode(4), timer(40)},     0x129A8E},
    {0x129A8E, BEFORE, {},                                  NO,      {speed(0), timer(30)},                               0x129ABA},
    {0x129ABA, BEFORE, {},                                  NO,      {or0(0x08), timer(20)},                              0x129AE8},
    {0x129AE8, BEFORE, {},                                  NO,      {or0(0x04), timer(80)},                              0x129B16},
    {0x129B16, BEFORE, {},                                  NO,      {or0(0x80), or0(0x10), timer(300)},                  0x129B4A},
    {0x129B4A, BEFORE, {},                                  NO,      {and0(0xFB), timer(50)},                             0x129B78},
    {0x129B78, BEFORE, {},                                  NO,      {and0(0xF7), and0(0x7F), and0(0xEF), timer(60)},     0x129BB2},
    {0x129BB2, BEFORE, {},                                  EXIT_2,  {speed(2), point(240, 110), aim_player(), mode(8), timer(60)}, 0x129C02},
};
// clang-format on

const step_t* find(uint32_t addr) {
    for (const step_t& s : CHAIN)
        if (s.addr == addr) return &s;
    return nullptr;
}

void set_point(native_ctx_t* c, uint32_t obj, int16_t x, int16_t y) {
    wr16(c, obj + BOSS_STEER_TARGET_X, uint16_t(x));
    wr16(c, obj + BOSS_STEER_TARGET_Y, uint16_t(y));
}

void apply(native_ctx_t* c, uint32_t obj, const write_t& w) {
    switch (w.op) {
    case op_t::none: break;
    case op_t::or0: wr8(c, HB.cmd0, rd8(c, HB.cmd0) | uint8_t(w.a)); break;
    case op_t::and0: wr8(c, HB.cmd0, rd8(c, HB.cmd0) & uint8_t(w.a)); break;
    case op_t::or1: wr8(c, HB.cmd1, rd8(c, HB.cmd1) | uint8_t(w.a)); break;
    case op_t::and1: wr8(c, HB.cmd1, rd8(c, HB.cmd1) & uint8_t(w.a)); break;
    case op_t::speed: wr8(c, obj + BOSS_STEER_TARGET_SPEED, uint8_t(w.a)); break;
    case op_t::point: set_point(c, obj, w.a, w.b); break;
    case op_t::mode: wr8(c, HB.mode, uint8_t(w.a)); break;
    case op_t::timer: wr16(c, obj + OBJ_TIMER, uint16_t(w.a)); break;
    case op_t::open: wr8(c, HB.no_hit, 0); break;
    case op_t::sound: Sound_PlayHooked(c, PATTERN_SOUND); break;
    case op_t::aim_player: wr32(c, HB.target_player, rd32(c, RAM_TARGET_PLAYER)); break;
    case op_t::face_left:
        wr16(c, obj + OBJ_ANGLE, FACE_LEFT);
        wr16(c, obj + OBJ_SPEED, 0);
        wr16(c, obj + BOSS_STEER_SPEED, 0);
        break;
    }
}

void apply_all(native_ctx_t* c, uint32_t obj, const write_t (&writes)[MAX_WRITES]) {
    for (const write_t& w : writes) apply(c, obj, w);
}

// The hit-point check from `first` on: below a level's mark the boss skips to
// that level's state, with sound 19 once for each level passed, all in this
// frame; false when the hp word is at or above the first mark.
bool cut_short(native_ctx_t* c, uint32_t obj, exit_t e) {
    if (e == exit_t::none) return false;
    const int16_t h = int16_t(rd16(c, HB.hp));
    size_t i = size_t(e) - size_t(exit_t::opening);
    if (h >= LEVELS[i].below) return false;
    uint32_t next = 0;
    for (; i < std::size(LEVELS) && h < LEVELS[i].below; i++) {
        Sound_PlayHooked(c, PATTERN_SOUND);
        next = LEVELS[i].state;
    }
    wr32(c, HB.cmd0, 0);
    wr8(c, obj + BOSS_STEER_TARGET_SPEED, uint8_t(CUT_SPEED));
    set_point(c, obj, CUT_X, CUT_Y);
    wr16(c, obj + OBJ_TIMER, CUT_FRAMES);
    wr32(c, obj + OBJ_HANDLER, next);
    return true;
}

// Turn, speed, move, as the framework's three steering calls; the move leaves
// the heading byte in D0, the two steps in D1 and D2 and the sine table in A3.
void steer(native_ctx_t* c, native_regs_t* r, uint32_t obj) {
    ObjHelper_11B288(c, obj);
    ObjHelper_11B2CA(c, obj);
    wr32(c, obj + OBJ_X, rd32(c, HB.anchor_x));
    wr32(c, obj + OBJ_Y, rd32(c, HB.anchor_y));
    tq_set_low_word(&r->d[0], rd8(c, obj + OBJ_ANGLE));
    FnAuto_MoveByAngle(c, r);
    wr32(c, HB.anchor_x, rd32(c, obj + OBJ_X));
    wr32(c, HB.anchor_y, rd32(c, obj + OBJ_Y));
}

bool timer_expires(native_ctx_t* c, uint32_t obj, expiry_t test) {
    const int16_t before = int16_t(rd16(c, obj + OBJ_TIMER));
    const int16_t after = int16_t(before - 1);
    wr16(c, obj + OBJ_TIMER, uint16_t(after));
    switch (test) {
    case expiry_t::was_0: return before == 0;
    case expiry_t::after_le_0: return after <= 0;
    case expiry_t::before_le_1: return before <= 1;
    }
    return false;
}

int run_chain(native_ctx_t* c, native_regs_t* r, uint32_t addr) {
    const step_t* s = find(addr);
    const uint32_t obj = r->a[0];
    if (s->addr >= FIRST_STEERING) steer(c, r, obj);
    if (!timer_expires(c, obj, s->test)) return 0;
    apply_all(c, obj, s->before);
    if (cut_short(c, obj, s->exit)) return 0;
    apply_all(c, obj, s->after);
    wr32(c, obj + OBJ_HANDLER, s->next);
    return 0;
}

}  // namespace

#define MOVE_STATE(hex) \
    int Fn_##hex(native_ctx_t* c, native_regs_t* r) { return run_chain(c, r, 0x##hex); }
MOVE_BOSS_STATES(MOVE_STATE)
#undef MOVE_STATE

// ---- rows -----------------------------------------------------------------------------------------

MOVE_BOSS_STATES(TQ_WRAP_FN)

namespace {

#define MOVE_ROW(hex) TQ_ROW_FN(hex),
constexpr native_entry_t ROWS[] = {MOVE_BOSS_STATES(MOVE_ROW)};
#undef MOVE_ROW

}  // namespace

const tq_native_group_t tq_rows_fn_1292A8 = {"fn_1292A8", 10, ROWS, std::size(ROWS), nullptr, 0};
