// The chain boss's movement script from 0x129C02 on: one table row a state,
// run by one per-frame step. The states before it (from 0x1292A8) hand over
// at 0x129C02 and take the middle phase back at 0x1297B2.
#include "game/bosses/hand_coded_1/fn_129C02.h"

#include <array>

#include "game/bosses/hand_coded_1/hand_boss.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {

constexpr const hand_boss_state_t& HB = RAM_HAND_BOSS;

constexpr uint32_t MIDDLE_LOOP = 0x1297B2, FINAL_ENTRY = 0x129D80;

// The hit-point word below which the gate sends the boss into its final
// pattern, and the leg every way into that pattern starts with.
constexpr int16_t FINAL_BELOW = 500;
constexpr int16_t FINAL_SOUND = 19;
constexpr int8_t FINAL_SPEED = 6;
constexpr int16_t FINAL_X = 250, FINAL_Y = 120;
constexpr uint16_t FINAL_FRAMES = 60;

enum class op_t : uint8_t { none, set0, clear0, set1, clear1, speed, point, mode, sound, sound_if1, gate };

struct act_t {
    op_t op = op_t::none;
    int16_t a = 0, b = 0;
};

constexpr act_t set0(uint8_t m) { return {op_t::set0, m}; }
constexpr act_t clear0(uint8_t m) { return {op_t::clear0, m}; }
constexpr act_t set1(uint8_t m) { return {op_t::set1, m}; }
constexpr act_t clear1(uint8_t m) { return {op_t::clear1, m}; }
constexpr act_t speed(int8_t s) { return {op_t::speed, s}; }
constexpr act_t point(int16_t x, int16_t y) { return {op_t::point, x, y}; }
constexpr act_t mode(uint8_t m) { return {op_t::mode, m}; }
constexpr act_t sound(int16_t code) { return {op_t::sound, code}; }
// The sound only while a cmd1 bit is up.
constexpr act_t sound_if1(uint8_t m, int16_t code) { return {op_t::sound_if1, m, code}; }
// Below the mark, the final pattern's entry instead of the rest of the row.
constexpr act_t gate() { return {op_t::gate}; }

constexpr uint32_t MAX_ACTS = 6;

struct state_t {
    uint32_t addr;
    act_t acts[MAX_ACTS];  // at expiry, in order
    uint16_t timer;        // the next state's frames
    uint32_t next;
};

// clang-format off
constexpr state_t CHAIN[] = {
    // the end of the middle phase: slow to a stop and fire the one-shot weapons
    {0x129C02, {set1(0x20)},                                                              90,  0x129C30},
    {0x129C30, {set1(0x08), speed(0)},                                                    180, 0x129C62},
    {0x129C62, {set1(0x80)},                                                              20,  0x129C90},
    {0x129C90, {set1(0x10), set1(0x80)},                                                  20,  0x129CC4},
    {0x129CC4, {set1(0x80)},                                                              20,  0x129CF2},
    {0x129CF2, {set1(0x80)},                                                              80,  0x129D20},
    {0x129D20, {gate(), point(210, 120), speed(3), mode(3)},                              40,  MIDDLE_LOOP},
    // the final pattern
    {0x129D80, {point(220, 120), speed(2), mode(1)},                                      80,  0x129DC0},
    {0x129DC0, {sound_if1(0x02, 58), set1(0x04)},                                         1,   0x129E0C},
    {0x129E0C, {clear1(0x04), speed(0)},                                                  180, 0x129E3E},
    {0x129E3E, {},                                                                        60,  0x129E66},
    {0x129E66, {point(220, 140), speed(4), mode(6)},                                      60,  0x129EA6},
    {0x129EA6, {set0(0x20), set0(0x10), speed(0)},                                        400, 0x129EDE},
    {0x129EDE, {set1(0x80)},                                                              16,  0x129F0C},
    {0x129F0C, {set1(0x80)},                                                              16,  0x129F3A},
    {0x129F3A, {set1(0x80)},                                                              120, 0x129F68},
    {0x129F68, {set1(0x80)},                                                              16,  0x129F96},
    {0x129F96, {set1(0x80)},                                                              16,  0x129FC4},
    {0x129FC4, {set1(0x80)},                                                              120, 0x129FF2},
    {0x129FF2, {set1(0x80)},                                                              16,  0x12A020},
    {0x12A020, {set1(0x80)},                                                              16,  0x12A04E},
    {0x12A04E, {set1(0x80)},                                                              120, 0x12A07C},
    {0x12A07C, {set1(0x80)},                                                              16,  0x12A0AA},
    {0x12A0AA, {set1(0x80)},                                                              16,  0x12A0D8},
    {0x12A0D8, {set1(0x80)},                                                              120, 0x12A106},
    {0x12A106, {clear0(0xC0), clear0(0x10)},                                              60,  0x12A13A},
    {0x12A13A, {point(200, 110), speed(3), sound(58), mode(2)},                           100, 0x12A18E},
    {0x12A18E, {set1(0x02), set0(0x40), set0(0x80), speed(0)},                            100, 0x12A1CC},
    {0x12A1CC, {set1(0x40)},                                                              300, 0x12A1FA},
    {0x12A1FA, {clear0(0x40), clear1(0x40), clear0(0x80), point(220, 120), speed(2), mode(1)}, 80, 0x129DC0},
};
// clang-format on

constexpr const state_t* find(uint32_t addr) {
    for (const state_t& s : CHAIN)
        if (s.addr == addr) return &s;
    return nullptr;
}

void change_bits(native_ctx_t* c, uint32_t at, uint8_t set, uint8_t keep) {
    wr8(c, at, uint8_t((rd8(c, at) & keep) | set));
}

void set_point(native_ctx_t* c, uint32_t obj, int16_t x, int16_t y) {
    wr16(c, obj + BOSS_STEER_TARGET_X, uint16_t(x));
    wr16(c, obj + BOSS_STEER_TARGET_Y, uint16_t(y));
}

void enter_final(native_ctx_t* c, uint32_t obj) {
    Sound_PlayHooked(c, FINAL_SOUND);
    wr32(c, HB.cmd0, 0);
    wr8(c, obj + BOSS_STEER_TARGET_SPEED, uint8_t(FINAL_SPEED));
    set_point(c, obj, FINAL_X, FINAL_Y);
    wr16(c, obj + OBJ_TIMER, FINAL_FRAMES);
    wr32(c, obj + OBJ_HANDLER, FINAL_ENTRY);
}

// False when the gate took the boss into the final pattern instead.
bool apply(native_ctx_t* c, uint32_t obj, const act_t& a) {
    switch (a.op) {
    case op_t::none: break;
    case op_t::set0: change_bits(c, HB.cmd0, uint8_t(a.a), 0xFF); break;
    case op_t::clear0: change_bits(c, HB.cmd0, 0, uint8_t(~a.a)); break;
    case op_t::set1: change_bits(c, HB.cmd1, uint8_t(a.a), 0xFF); break;
    case op_t::clear1: change_bits(c, HB.cmd1, 0, uint8_t(~a.a)); break;
    case op_t::speed: wr8(c, obj + BOSS_STEER_TARGET_SPEED, uint8_t(a.a)); break;
    case op_t::point: set_point(c, obj, a.a, a.b); break;
    case op_t::mode: wr8(c, HB.mode, uint8_t(a.a)); break;
    case op_t::sound: Sound_PlayHooked(c, a.a); break;
    case op_t::sound_if1:
        if (rd8(c, HB.cmd1) & uint8_t(a.a)) Sound_PlayHooked(c, a.b);
        break;
    case op_t::gate:
        if (int16_t(rd16(c, HB.hp)) >= FINAL_BELOW) break;
        enter_final(c, obj);
        return false;
    }
    return true;
}

// The three steering helpers' work, done in place: turn, ease the speed,
// move the anchor. The move leaves its x step in D1.
void steer(native_ctx_t* c, native_regs_t* r, uint32_t obj) {
    ObjHelper_11B288(c, obj);
    ObjHelper_11B2CA(c, obj);
    wr32(c, obj + OBJ_X, rd32(c, HB.anchor_x));
    wr32(c, obj + OBJ_Y, rd32(c, HB.anchor_y));
    native_regs_t move = *r;
    move.d[0] = rd8(c, obj + OBJ_ANGLE);
    FnAuto_MoveByAngle(c, &move);
    r->d[1] = move.d[1];
    wr32(c, HB.anchor_x, rd32(c, obj + OBJ_X));
    wr32(c, HB.anchor_y, rd32(c, obj + OBJ_Y));
}

int run_state(native_ctx_t* c, native_regs_t* r, uint32_t addr) {
    const state_t& s = *find(addr);
    const uint32_t obj = r->a[0];
    steer(c, r, obj);
    const int16_t before = int16_t(rd16(c, obj + OBJ_TIMER));
    wr16(c, obj + OBJ_TIMER, uint16_t(before - 1));
    if (before > 1) return 0;
    for (const act_t& a : s.acts)
        if (!apply(c, obj, a)) return 0;
    wr16(c, obj + OBJ_TIMER, s.timer);
    wr32(c, obj + OBJ_HANDLER, s.next);
    return 0;
}

}  // namespace

#define CHAIN_STATE(hex)                                                                  \
    static_assert(find(0x##hex) != nullptr);                                              \
    int Fn_##hex(native_ctx_t* c, native_regs_t* r) { return run_state(c, r, 0x##hex); }
CHAIN_BOSS_STATES(CHAIN_STATE)
#undef CHAIN_STATE

// ---- rows -----------------------------------------------------------------------------------------

CHAIN_BOSS_STATES(TQ_WRAP_FN)

namespace {

#define CHAIN_ROW(hex) TQ_ROW_FN(hex),
constexpr native_entry_t ROWS[] = {CHAIN_BOSS_STATES(CHAIN_ROW)};
#undef CHAIN_ROW

static_assert(std::size(ROWS) == std::size(CHAIN));

}  // namespace

const tq_native_group_t tq_rows_fn_129C02 = {"fn_129C02", 10, ROWS, std::size(ROWS), nullptr, 0};
