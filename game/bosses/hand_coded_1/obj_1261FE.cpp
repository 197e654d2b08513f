// The pattern chain of the boss 0x125DC2's main object: 43 timed states that
// each steer the anchor toward a target point and, when their timer runs
// out, change the attack bits the parts read and pick the next leg. One
// table row a state, run by one engine.
#include <array>

#include "game/bosses/hand_coded_1/boss_125DC2.h"
#include "game/bosses/hand_coded_1/hand_boss.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {

constexpr const hand_boss_state_t& HB = RAM_HAND_BOSS;

constexpr int16_t PHASE_2_HP = 2000, PHASE_3_HP = 1000;
constexpr int16_t PHASE_SOUND = 19;
constexpr int16_t WAIT_FOR_X = 304;  // the first state's leg ends only here
constexpr uint32_t SALVO_COUNT = 62; // s16 passes of the phase-2 salvo loop
constexpr uint16_t PULSE_MASK = 0x3F;

// What a state does each frame between the steering and its timer.
enum class work_t : uint8_t {
    none,
    wait_for_x,     // the expiry also waits for the anchor to reach x 304
    pulse,          // cmd1 bit 0 whenever the timer is a multiple of 64
    follow_player,  // the next frame steers at the target player
};

// The test that can end a phase at expiry, after the `before` writes.
enum class test_t : uint8_t {
    none,
    hp_2000,         // hit points at 2000 or below
    hp_2000_flag_4,  // ... or chain_flags bit 4 set
    hp_2000_flag_2,  // ... or chain_flags bit 2 set
    hp_1000,         // hit points at 1000 or below
    hp_above_2000,   // the salvo loop's end
};

// Where a test that holds leads.
enum class exit_t : uint8_t {
    decline,  // left to the game's own code
    phase_2,  // commands cleared, speed 0, the transition state 0x1266C2
    phase_3,  // commands cleared, speed 0, the transition state 0x126976
    jump_2,   // commands cleared, the phase-2 sound and target, straight to 0x126710
    jump_3,   // commands cleared, the phase-3 sound and target, straight to 0x1269C4
};

enum class op_t : uint8_t { none, set, clear, set_if_flag, target, point, speed, sound, aim_player, salvo };

// One write of an expiry: set/clear bit `b` of cmd`n`; set_if_flag: the
// same when chain_flags bit `flag` is set; target/point/speed: x, y, s.
struct write_t {
    op_t op = op_t::none;
    uint8_t n = 0, b = 0, flag = 0;
    int16_t x = 0, y = 0;
    int8_t s = 0;
};

constexpr write_t set(uint8_t n, uint8_t b) { return {op_t::set, n, b}; }
constexpr write_t clear(uint8_t n, uint8_t b) { return {op_t::clear, n, b}; }
constexpr write_t set_if(uint8_t flag, uint8_t n, uint8_t b) { return {op_t::set_if_flag, n, b, flag}; }
constexpr write_t target(int16_t x, int16_t y, int8_t s) { return {op_t::target, 0, 0, 0, x, y, s}; }
constexpr write_t point(int16_t x, int16_t y) { return {op_t::point, 0, 0, 0, x, y}; }
constexpr write_t speed(int8_t s) { return {op_t::speed, 0, 0, 0, 0, 0, s}; }
constexpr write_t sound() { return {op_t::sound}; }
constexpr write_t aim_player() { return {op_t::aim_player}; }
constexpr write_t salvo(int16_t n) { return {op_t::salvo, 0, 0, 0, n}; }

constexpr uint32_t MAX_WRITES = 6;

struct step_t {
    uint32_t addr;
    work_t work;
    write_t before[MAX_WRITES];  // every expiry
    test_t test;
    exit_t exit;
    write_t after[MAX_WRITES];   // when the test does not hold
    uint32_t next;
    uint16_t timer;
};

constexpr uint32_t PHASE_2 = 0x1266C2, PHASE_3 = 0x126976;
constexpr uint32_t SALVO_FIRST = 0x1268D4, SALVO_SECOND = 0x126902;
constexpr uint16_t PHASE_FRAMES = 120, SALVO_FRAMES = 30;

constexpr work_t NONE = work_t::none;
constexpr test_t NO_TEST = test_t::none;
constexpr exit_t NO_EXIT = exit_t::decline;  // never taken without a test

// clang-format off
constexpr step_t CHAIN[] = {
    // phase 1
    {0x1261FE, work_t::wait_for_x, {clear(0, 4), clear(1, 6), clear(1, 5)}, test_t::hp_2000, exit_t::decline,
                                   {speed(0), set(0, 7)},                                     0x126254, 10},
    {0x126254, NONE, {set(1, 1)},  NO_TEST, NO_EXIT, {},                                       0x126282, 300},
    {0x126282, NONE, {clear(1, 1)}, NO_TEST, NO_EXIT, {},                                      0x1262B0, 20},
    {0x1262B0, NONE, {set(0, 6)},  test_t::hp_2000_flag_4, exit_t::phase_2,
                     {target(224, 112, 5), set(2, 7), set(0, 2)},                              0x126310, 300},
    {0x126310, NONE, {clear(2, 7), clear(0, 2)}, test_t::hp_2000_flag_2, exit_t::phase_2,
                     {point(256, 72)},                                                         0x126364, 100},
    {0x126364, NONE, {speed(0)},   NO_TEST, NO_EXIT, {},                                       0x126390, 30},
    {0x126390, NONE, {set(0, 0)},  NO_TEST, NO_EXIT, {},                                       0x1263BE, 250},
    {0x1263BE, NONE, {},           test_t::hp_2000, exit_t::phase_2, {target(208, 80, 5)},     0x126402, 20},
    {0x126402, NONE, {set(0, 5)},  NO_TEST, NO_EXIT, {},                                       0x126430, 100},
    {0x126430, NONE, {set(0, 1)},  NO_TEST, NO_EXIT, {},                                       0x12645E, 180},
    {0x12645E, NONE, {},           test_t::hp_2000, exit_t::phase_2, {point(288, 112)},        0x12649C, 80},
    {0x12649C, NONE, {set(1, 3)},  NO_TEST, NO_EXIT, {},                                       0x1264CA, 60},
    {0x1264CA, NONE, {set(1, 2)},  NO_TEST, NO_EXIT, {},                                       0x1264F8, 80},
    {0x1264F8, NONE, {point(256, 112)}, NO_TEST, NO_EXIT, {},                                  0x12652C, 120},
    {0x12652C, NONE, {speed(0)},   test_t::hp_2000, exit_t::phase_2, {},                       0x126562, 80},
    {0x126562, NONE, {set(0, 4)},  NO_TEST, NO_EXIT, {},                                       0x126590, 30},
    {0x126590, NONE, {set(0, 3)},  NO_TEST, NO_EXIT, {},                                       0x1265BE, 160},
    {0x1265BE, NONE, {},           test_t::hp_2000, exit_t::phase_2, {set(0, 3), target(80, 176, 5)}, 0x126608, 200},
    {0x126608, NONE, {speed(0)},   test_t::hp_2000, exit_t::jump_2,
                     {set(1, 7), set_if(1, 1, 4), set(1, 6), set_if(0, 1, 5), set(2, 7)},      0x126670, 300},
    {0x126670, NONE, {clear(1, 7), clear(1, 4), clear(2, 7)}, test_t::hp_2000, exit_t::phase_2,
                     {target(304, 96, 5)},                                                     0x1261FE, 40},
    // phase 2
    {0x1266C2, NONE, {sound(), target(64, 64, 8)}, NO_TEST, NO_EXIT, {},                       0x126710, 120},
    {0x126710, NONE, {speed(4), set(1, 4)}, NO_TEST, NO_EXIT, {},                              0x126744, 200},
    {0x126744, NONE, {set(0, 1)},  NO_TEST, NO_EXIT, {},                                       0x126772, 400},
    {0x126772, NONE, {clear(1, 4)}, test_t::hp_1000, exit_t::jump_3, {target(256, 64, 8)},     0x1267BC, 120},
    {0x1267BC, NONE, {speed(3), set(2, 6)}, NO_TEST, NO_EXIT, {},                              0x1267F0, 140},
    {0x1267F0, NONE, {set(1, 7)},  NO_TEST, NO_EXIT, {},                                       0x12681E, 30},
    {0x12681E, NONE, {},           NO_TEST, NO_EXIT, {},                                       0x126844, 200},
    {0x126844, work_t::pulse, {},  NO_TEST, NO_EXIT, {},                                       0x12687E, 20},
    {0x12687E, NONE, {set(0, 6), clear(2, 6)}, test_t::hp_1000, exit_t::phase_3,
                     {target(304, 112, 6), salvo(12)},                                         SALVO_FIRST, SALVO_FRAMES},
    {0x1268D4, NONE, {set(1, 3)},  NO_TEST, NO_EXIT, {},                                       SALVO_SECOND, SALVO_FRAMES},
    // The salvo loop's own end is handled by the engine before its test.
    {0x126902, NONE, {set(1, 2)},  test_t::hp_above_2000, exit_t::phase_3, {},                 0x126936, 60},
    {0x126936, NONE, {},           test_t::hp_1000, exit_t::phase_3, {target(64, 64, 8)},      0x126710, 120},
    // phase 3
    {0x126976, NONE, {sound(), target(192, 48, 8)}, NO_TEST, NO_EXIT, {},                      0x1269C4, 120},
    {0x1269C4, NONE, {speed(0)},   NO_TEST, NO_EXIT, {},                                       0x1269F2, 60},
    {0x1269F2, NONE, {aim_player(), set(2, 5), speed(3)}, NO_TEST, NO_EXIT, {},                0x126A2A, 600},
    {0x126A2A, work_t::follow_player, {clear(2, 5), speed(0)}, NO_TEST, NO_EXIT, {},           0x126A7A, 120},
    {0x126A7A, NONE, {target(160, 120, 8)}, NO_TEST, NO_EXIT, {},                              0x126AB4, 120},
    {0x126AB4, NONE, {speed(0)},   NO_TEST, NO_EXIT, {},                                       0x126AE2, 60},
    {0x126AE2, NONE, {set(2, 7)},  NO_TEST, NO_EXIT, {},                                       0x126B10, 60},
    {0x126B10, NONE, {set(2, 3)},  NO_TEST, NO_EXIT, {},                                       0x126B3E, 400},
    {0x126B3E, NONE, {target(208, 112, 4)}, NO_TEST, NO_EXIT, {},                              0x126B7E, 120},
    {0x126B7E, NONE, {set(2, 4)},  NO_TEST, NO_EXIT, {},                                       0x126BAA, 600},
    {0x126BAA, NONE, {clear(2, 4), clear(2, 7), target(192, 48, 8)}, NO_TEST, NO_EXIT, {},     0x1269C4, 120},
};
// clang-format on

const step_t* find(uint32_t addr) {
    for (const step_t& s : CHAIN)
        if (s.addr == addr) return &s;
    return nullptr;
}

constexpr uint32_t cmd(uint8_t n) { return HB.cmd0 + n; }

int16_t hp_word(native_ctx_t* c) { return int16_t(rd16(c, HB.hp)); }
bool chain_flag(native_ctx_t* c, uint8_t bit) { return rd8(c, RAM_CHAIN_FLAGS) >> bit & 1; }

void set_target(native_ctx_t* c, uint32_t obj, int16_t x, int16_t y) {
    wr16(c, obj + BOSS_STEER_TARGET_X, uint16_t(x));
    wr16(c, obj + BOSS_STEER_TARGET_Y, uint16_t(y));
}

void apply(native_ctx_t* c, uint32_t obj, const write_t& w) {
    switch (w.op) {
    case op_t::none: break;
    case op_t::set_if_flag:
        if (!chain_flag(c, w.flag)) break;
        [[fallthrough]];
    case op_t::set: wr8(c, cmd(w.n), rd8(c, cmd(w.n)) | 1u << w.b); break;
    case op_t::clear: wr8(c, cmd(w.n), rd8(c, cmd(w.n)) & ~(1u << w.b)); break;
    case op_t::target:
        set_target(c, obj, w.x, w.y);
        wr8(c, obj + BOSS_STEER_TARGET_SPEED, uint8_t(w.s));
        break;
    case op_t::point: set_target(c, obj, w.x, w.y); break;
    case op_t::speed: wr8(c, obj + BOSS_STEER_TARGET_SPEED, uint8_t(w.s)); break;
    case op_t::sound: Sound_PlayHooked(c, PHASE_SOUND); break;
    case op_t::aim_player: wr32(c, HB.target_player, rd32(c, RAM_TARGET_PLAYER)); break;
    case op_t::salvo: wr16(c, obj + SALVO_COUNT, uint16_t(w.x)); break;
    }
}

void apply_all(native_ctx_t* c, uint32_t obj, const write_t (&writes)[MAX_WRITES]) {
    for (const write_t& w : writes) apply(c, obj, w);
}

bool test_holds(native_ctx_t* c, test_t t) {
    switch (t) {
    case test_t::none: return false;
    case test_t::hp_2000: return hp_word(c) <= PHASE_2_HP;
    case test_t::hp_2000_flag_4: return hp_word(c) <= PHASE_2_HP || chain_flag(c, 4);
    case test_t::hp_2000_flag_2: return hp_word(c) <= PHASE_2_HP || chain_flag(c, 2);
    case test_t::hp_1000: return hp_word(c) <= PHASE_3_HP;
    case test_t::hp_above_2000: return hp_word(c) > PHASE_2_HP;
    }
    return false;
}

// The framework's word countdown on the salvo counter: true once the value
// read was 1 or less (but not -32768).
bool salvo_over(native_ctx_t* c, uint32_t obj) {
    const uint16_t old = rd16(c, obj + SALVO_COUNT);
    wr16(c, obj + SALVO_COUNT, uint16_t(old - 1));
    return uint16_t(old - 2) >= 0x7FFF;
}

void go(native_ctx_t* c, uint32_t obj, uint32_t state, uint16_t timer) {
    wr16(c, obj + OBJ_TIMER, timer);
    wr32(c, obj + OBJ_HANDLER, state);
}

// Every branch that leaves a phase clears all four command bytes.
int leave_phase(native_ctx_t* c, uint32_t obj, exit_t e) {
    switch (e) {
    case exit_t::decline: return -1;
    case exit_t::phase_2:
    case exit_t::phase_3:
        wr32(c, HB.cmd0, 0);
        apply(c, obj, speed(0));
        go(c, obj, e == exit_t::phase_2 ? PHASE_2 : PHASE_3, PHASE_FRAMES);
        return 0;
    case exit_t::jump_2:
    case exit_t::jump_3: {
        // The transition state's own expiry, taken at once.
        const step_t* s = find(e == exit_t::jump_2 ? PHASE_2 : PHASE_3);
        wr32(c, HB.cmd0, 0);
        apply_all(c, obj, s->before);
        go(c, obj, s->next, s->timer);
        return 0;
    }
    }
    return 0;
}

void steer(native_ctx_t* c, uint32_t obj) {
    ObjHelper_11B288(c, obj);
    ObjHelper_11B2CA(c, obj);
    ObjHelper_11B262(c, obj);
}

int run_chain(native_ctx_t* c, uint32_t obj, uint32_t addr) {
    const step_t* s = find(addr);
    steer(c, obj);
    if (s->work == work_t::follow_player) {
        // Read after the steering: the boss follows the player a frame late.
        const uint32_t player = rd32(c, HB.target_player);
        set_target(c, obj, int16_t(rd16(c, player + OBJ_X) + 24), int16_t(rd16(c, player + OBJ_Y) + 16));
    }
    if (s->work == work_t::pulse && (rd16(c, obj + OBJ_TIMER) & PULSE_MASK) == 0) apply(c, obj, set(1, 0));
    if (!HandBoss_CountdownExpired(c, obj)) return 0;
    if (s->work == work_t::wait_for_x && HandBoss_AnchorX(c) < WAIT_FOR_X) return 0;
    apply_all(c, obj, s->before);
    if (s->addr == SALVO_SECOND && !salvo_over(c, obj)) {
        go(c, obj, SALVO_FIRST, SALVO_FRAMES);
        return 0;
    }
    if (test_holds(c, s->test)) return leave_phase(c, obj, s->exit);
    apply_all(c, obj, s->after);
    go(c, obj, s->next, s->timer);
    return 0;
}

}  // namespace

#define CHAIN_STATE(hex) \
    int Obj_##hex##_Tick(native_ctx_t* c, uint32_t obj) { return run_chain(c, obj, 0x##hex); }
BOSS_125DC2_CHAIN(CHAIN_STATE)
#undef CHAIN_STATE

// ---- rows -----------------------------------------------------------------------------------------

#define CHAIN_WRAP(hex) TQ_WRAP_OBJ(hex, Obj_##hex##_Tick)
BOSS_125DC2_CHAIN(CHAIN_WRAP)
#undef CHAIN_WRAP

namespace {

#define CHAIN_ROW(hex) TQ_ROW_OBJ(hex),
constexpr native_entry_t ROWS[] = {BOSS_125DC2_CHAIN(CHAIN_ROW)};
#undef CHAIN_ROW

}  // namespace

const tq_native_group_t tq_rows_obj_1261FE = {"obj_1261FE", 10, ROWS, std::size(ROWS), nullptr, 0};
