// The entry script of the later controller of the boss 0x12CB72, in register
// form: the lead is placed low on the left, the water reflection starts, the
// lead rises into view, the water line is drawn, and the chain heading turns
// back to rest before the game's own script takes over.
#include <array>

#include "game/bosses/hand_coded_1/hand_boss.h"
#include "game/bosses/hand_coded_2/boss_12CB72.h"
#include "game/bosses/hand_coded_2/fn_12D542.h"
#include "game/core/hw.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/sounds.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {

constexpr const hand_boss_state_t& HB = RAM_HAND_BOSS;

constexpr uint32_t PLACE = 0x12D542, REFLECT = 0x12D570, RISE = 0x12D594, WATER_LINE = 0x12D5C4;
constexpr uint32_t TURN = 0x12E442, TURNED = 0x12D62C, SCRIPT_ON = 0x12D63C;
constexpr uint32_t START_X = 0xFFF00000, START_Y = 0x500000;  // -16.0, 80.0
constexpr uint32_t RISE_DX = 0x1000, RISE_DY = 0x2200;
constexpr int16_t RISEN_X = 24;
constexpr uint16_t RISEN_FRAMES = 60, TURNED_FRAMES = 30;
// The water band: lines 190-231 of two line-RAM tables.
constexpr uint32_t WATER_FIRST = 190, WATER_END = 232;
constexpr uint16_t WATER_WORD = 0xDDDD, WATER_WORD_LOW = 0x02FF;
// The turn: +32 the heading it turns to, +66 its step, +34 the window within
// which it has arrived, +12 where the script goes on.
enum : uint32_t { TURN_NEXT = 12, TURN_TO = 32, TURN_WINDOW = 34, TURN_STEP = OBJ_SPEED };
constexpr uint16_t TURN_STEP_BACK = 0xFD00, TURN_WINDOW_WIDTH = 0x0300;

// The distance of a 16-bit heading difference: the shorter way round.
uint16_t distance(uint16_t diff) { return (diff & 0x8000) ? uint16_t(-diff) : diff; }

}  // namespace

int Fn_12D542(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    if (!B12CB72_WaitOver(c, obj)) {
        Obj_SetState(c, obj, PLACE);
        return 0;
    }
    const uint32_t lead = B12CB72_Lead(c);
    wr32(c, lead + B12CB72_X3, START_X);
    wr32(c, lead + B12CB72_Y3, START_Y);
    wr32(c, lead + B12CB72_Z3, 0);
    r->a[1] = lead;
    Obj_SetState(c, obj, REFLECT);
    return 0;
}

int Fn_12D570(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    r->d[0] = Obj_Spawn(c, obj, B12CB72_ENTRY_REFLECTION, ENEMY_GROUP_FIRST, GROUP_PAIR, 0);
    Obj_SetState(c, obj, RISE);
    return 0;
}

int Fn_12D594(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    const uint32_t lead = B12CB72_Lead(c);
    r->a[1] = lead;
    wr32(c, lead + B12CB72_X3, rd32(c, lead + B12CB72_X3) + RISE_DX);
    wr32(c, lead + B12CB72_Y3, rd32(c, lead + B12CB72_Y3) - RISE_DY);
    if (s16at(c, lead + B12CB72_X3) < RISEN_X) {
        Obj_SetState(c, obj, RISE);
        return 0;
    }
    wr16(c, obj + OBJ_TIMER, RISEN_FRAMES);
    Obj_SetState(c, obj, WATER_LINE);
    return 0;
}

// A heading far from rest is turned back by 0x12E442; a near one is snapped.
int Fn_12D5C4(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    if (!B12CB72_WaitOver(c, obj)) {
        Obj_SetState(c, obj, WATER_LINE);
        return 0;
    }
    const uint32_t offset = ext_l(rd16(c, RAM_LINE_OFFSET));
    for (uint32_t line = WATER_FIRST; line < WATER_END; line++) {
        wr16(c, HW_LINE_SPRITE_PRIO + 2 * line + offset, WATER_WORD);
        wr16(c, HW_LINE_MODES + 2 * line + offset, WATER_WORD_LOW);
    }
    wr8(c, HB.no_hit, 0);
    Sound_PlayHooked(c, SOUND_BOSS_ALERT);
    wr16(c, B12CB72_CHAIN_CURL, 0);
    wr16(c, B12CB72_CHAIN_FOLLOW, 2);
    wr32(c, obj + TURN_NEXT, TURNED);
    wr16(c, obj + TURN_TO, B12CB72_REST_HEADING);
    wr16(c, obj + TURN_STEP, TURN_STEP_BACK);
    wr16(c, obj + TURN_WINDOW, TURN_WINDOW_WIDTH);

    const uint16_t heading = rd16(c, B12CB72_CHAIN_HEADING);
    const uint16_t e = (heading & 0x8000) ? uint16_t(heading - B12CB72_REST_HEADING)
                                          : uint16_t(B12CB72_REST_HEADING - heading);
    if (e >= TURN_WINDOW_WIDTH) {
        Obj_SetState(c, obj, TURN);
        r->a[1] = HW_LINE_SPRITE_PRIO + 2 * WATER_END + offset;
    } else {
        wr16(c, B12CB72_CHAIN_HEADING, B12CB72_REST_HEADING);
        wr16(c, obj + OBJ_TIMER, TURNED_FRAMES);
        Obj_SetState(c, obj, SCRIPT_ON);
        r->a[1] = TURNED;
    }
    tq_set_low_word(&r->d[0], e);
    tq_set_low_word(&r->d[1], TURN_WINDOW_WIDTH);
    return 0;
}

// On arrival the game goes on at +12 in the same call. Its one native
// continuation is the wait that 0x12D5C4's short path also takes; the others
// belong to the game's own script.
int Fn_12E442(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    const uint16_t heading = uint16_t(rd16(c, B12CB72_CHAIN_HEADING) + rd16(c, obj + TURN_STEP));
    const uint16_t to = rd16(c, obj + TURN_TO);
    const uint16_t d = distance(uint16_t(heading - to));
    const bool arrived = rd16(c, obj + TURN_WINDOW) > d;
    const uint32_t then = rd32(c, obj + TURN_NEXT);
    if (arrived && then != TURNED) return -1;

    wr16(c, B12CB72_CHAIN_HEADING, heading);
    tq_set_low_word(&r->d[0], d);
    if (!arrived) {
        Obj_SetState(c, obj, TURN);
        return 0;
    }
    wr16(c, B12CB72_CHAIN_HEADING, to);
    r->a[1] = then;
    wr16(c, obj + OBJ_TIMER, TURNED_FRAMES);
    Obj_SetState(c, obj, SCRIPT_ON);
    return 0;
}

// ---- rows -----------------------------------------------------------------------------------------

TQ_WRAP_FN(12D542)
TQ_WRAP_FN(12D570)
TQ_WRAP_FN(12D594)
TQ_WRAP_FN(12D5C4)
TQ_WRAP_FN(12E442)

namespace {

constexpr native_entry_t ROWS[] = {
    TQ_ROW_FN(12D542), TQ_ROW_FN(12D570), TQ_ROW_FN(12D594), TQ_ROW_FN(12D5C4), TQ_ROW_FN(12E442),
};

}  // namespace

const tq_native_group_t tq_rows_fn_12D542 = {"fn_12D542", TQ_SUB_HAND_CODED_2, ROWS, std::size(ROWS), nullptr, 0};
