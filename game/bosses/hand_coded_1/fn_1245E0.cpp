// Later patterns of the main object of the boss 0x123FCA — a chase between
// two points on the right and a walk along a table of headings, each ending
// in the break-off drift — and the developers' tuning display of the boss's
// attack bits, anchor and hit points.
#include <array>

#include "game/bosses/hand_coded_1/boss_123FCA.h"
#include "game/bosses/hand_coded_1/fn_1245E0.h"
#include "game/bosses/hand_coded_1/hand_boss.h"
#include "game/core/boss_blocks.h"
#include "game/core/gfx.h"
#include "game/core/input.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/ram.h"
#include "game/core/sounds.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {

constexpr const hand_boss_state_t& HB = RAM_HAND_BOSS;

constexpr uint32_t CHASE = 0x1245E0, CHASE_THEN = 0x12464E;
constexpr uint32_t ENTRY_WAIT = 0x12477E, ENTRY_LEG = 0x12478C, START_WAIT = 0x1247BA;
constexpr uint32_t WAYPOINTS = 0x124800, WAYPOINTS_THEN = 0x124876;
constexpr uint32_t DISPLAY = 0x124C10;
constexpr int16_t CHASE_UNTIL_HP = 120, WAYPOINTS_UNTIL_HP = 200;
constexpr int16_t CHASE_X = 270, CHASE_Y_HIGH = 68, CHASE_Y_LOW = 188;
constexpr uint8_t CHASE_SWITCH = 0x20;  // the chase point swaps every 32 frames
constexpr uint16_t CHASE_TURN = 0x0300;
constexpr uint32_t ENTRY_DX = 0xC000;  // 0.75 a frame
constexpr int16_t ENTRY_UNTIL_X = 224;
constexpr uint8_t ENTRY_BITS = 0xFE;
constexpr uint16_t ENTRY_WAYPOINT_WAIT = 80;
constexpr uint16_t START_HEADING = 0xA000;
constexpr int16_t WAYPOINT_SPEED = 6;
// Main object: word +34 the heading being eased to, +58 the waypoint entry's
// offset, +62 frames spent on it.
constexpr uint32_t TARGET_HEADING = 34, WAYPOINT = 58, WAYPOINT_FRAMES = 62;
constexpr uint8_t CMD0_MISSILES = 0x04, CMD0_CHARGE = 0x80;

// Tuning display.
// Overlay of the hand-coded boss block's scratch cell 0x40B271: the cursor,
// 0 = cmd0 bit 7 .. 15 = cmd1 bit 0.
constexpr uint32_t RAM_TUNE_BIT = RAM_HAND_BOSS.scratch + 0x1B;
constexpr uint8_t PAD_UP = 0x01, PAD_DOWN = 0x02, PAD_LEFT = 0x04, PAD_RIGHT = 0x08, PAD_BUTTON = 0x40;
constexpr uint32_t BIT_CELLS = GFX_TEXT_RAM + 0x184;  // text row 3 from column 2
constexpr uint8_t BIT_ATTR = 14, CURSOR_ATTR = 16;
constexpr uint8_t LETTER_SET = 'H', LETTER_CLEAR = 'L';
constexpr uint32_t ANCHOR_X_CELL = GFX_TEXT_RAM + 0x204, ANCHOR_Y_CELL = GFX_TEXT_RAM + 0x20E;  // text row 4
constexpr uint32_t HP_CELL = GFX_TEXT_RAM + 0x218;
constexpr uint16_t SHOWN_DIGITS = 4, SHOWN_COLOUR = 7;
constexpr uint32_t ADJUST_RETURN = 0x124C80;
constexpr int16_t CURSOR_STEP = 1, CURSOR_MIN = 0, CURSOR_MAX = 15;

int16_t hp_word(native_ctx_t* c) { return s16at(c, HB.hp); }

// The cursor moved by the held-button adjust, called as the game does with
// its arguments and return address on the stack.
uint8_t adjust_cursor(native_ctx_t* c, native_regs_t* r, uint8_t held) {
    return HandBoss_AdjustByHeld(c, r, held, rd8(c, RAM_TUNE_BIT), CURSOR_MIN, CURSOR_MAX, CURSOR_STEP, ADJUST_RETURN);
}

}  // namespace

// ---- chase ----------------------------------------------------------------------------------------

// Turns 3 byte-angle units a frame toward the point, overshooting and turning
// back when it is closer than that.
int Fn_1245E0(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    if (hp_word(c) <= CHASE_UNTIL_HP) {
        Boss123FCA_BreakOff(c, obj, CHASE_THEN);
        return 0;
    }
    const int16_t ty = (rd8(c, RAM_GAME_FRAME_LOW) & CHASE_SWITCH) ? CHASE_Y_LOW : CHASE_Y_HIGH;
    const uint32_t a = Obj_Atan2(c, int16_t(CHASE_X - s16at(c, obj + OBJ_X)),
                                 int16_t(ty - s16at(c, obj + OBJ_Y)));
    const uint16_t heading = rd16(c, obj + OBJ_ANGLE), toward = uint16_t(a << 8);
    if (heading != toward)
        wr16(c, obj + OBJ_ANGLE, uint16_t(int16_t(toward - heading) > 0 ? heading + CHASE_TURN : heading - CHASE_TURN));
    ObjHelper_11B262(c, obj);
    Obj_SetState(c, obj, CHASE);
    return 0;
}

// ---- entry and waypoints --------------------------------------------------------------------------

// A start value of 0 wraps and waits 65535 frames.
int Fn_12477E(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    const uint16_t t = uint16_t(rd16(c, obj + OBJ_TIMER) - 1);
    wr16(c, obj + OBJ_TIMER, t);
    Obj_SetState(c, obj, t == 0 ? ENTRY_LEG : ENTRY_WAIT);
    return 0;
}

int Fn_12478C(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    HandBoss_MoveAnchor(c, uint32_t(-int32_t(ENTRY_DX)), 0);
    if (HandBoss_AnchorX(c) > ENTRY_UNTIL_X) {
        Obj_SetState(c, obj, ENTRY_LEG);
        return 0;
    }
    wr8(c, HB.cmd0, rd8(c, HB.cmd0) | ENTRY_BITS);
    wr16(c, obj + OBJ_TIMER, ENTRY_WAYPOINT_WAIT);
    Obj_SetState(c, obj, WAYPOINTS);
    return 0;
}

// Its test is signed: a start value of 0 ends at once.
int Fn_1247BA(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    if (!Timer_Expired(c, obj + OBJ_TIMER)) {
        Obj_SetState(c, obj, START_WAIT);
        return 0;
    }
    wr8(c, HB.no_hit, 0);
    Sound_PlayHooked(c, SOUND_BOSS_ALERT);
    wr8(c, HB.mode, rd8(c, HB.mode) | 1);
    wr16(c, obj + TARGET_HEADING, START_HEADING);
    wr16(c, obj + OBJ_ANGLE, START_HEADING);
    wr16(c, obj + OBJ_SPEED, uint16_t(WAYPOINT_SPEED));
    wr16(c, obj + WAYPOINT_FRAMES, 0);
    wr16(c, obj + WAYPOINT, 0);
    Obj_SetState(c, obj, WAYPOINTS);
    return 0;
}

// Each entry holds its heading for its frames (every entry after the first
// one frame more: the frame it is chosen on), the heading eased 1/16 of the
// way a frame; missiles fire while no charge volley is armed.
int Fn_124800(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    if (hp_word(c) <= WAYPOINTS_UNTIL_HP) {
        Boss123FCA_BreakOff(c, obj, WAYPOINTS_THEN);
        return 0;
    }
    const uint8_t cmd0 = rd8(c, HB.cmd0);
    wr8(c, HB.cmd0, (cmd0 & CMD0_CHARGE) ? cmd0 & uint8_t(~CMD0_MISSILES) : cmd0 | CMD0_MISSILES);
    uint16_t o = rd16(c, obj + WAYPOINT);
    const uint16_t n = rd16(c, obj + WAYPOINT_FRAMES);
    wr16(c, obj + WAYPOINT_FRAMES, uint16_t(n + 1));
    if (int16_t(n) >= s16at(c, B123FCA_ROM_WAYPOINTS + o)) {
        wr16(c, obj + WAYPOINT_FRAMES, 0);
        o = uint16_t(o + 4);
        if (s16at(c, B123FCA_ROM_WAYPOINTS + o) < 0) o = 0;
    }
    wr16(c, obj + WAYPOINT, o);
    wr16(c, obj + TARGET_HEADING, rd16(c, B123FCA_ROM_WAYPOINTS + 2 + o));
    const uint16_t heading = rd16(c, obj + OBJ_ANGLE);
    const int16_t ease = int16_t(int16_t(rd16(c, obj + TARGET_HEADING) - heading) >> 4);
    wr16(c, obj + OBJ_ANGLE, uint16_t(heading + ease));
    ObjHelper_11B262(c, obj);
    Obj_SetState(c, obj, WAYPOINTS);
    return 0;
}

// ---- tuning display -------------------------------------------------------------------------------

// Without the button: left and right move a cursor over the sixteen attack
// bits, up or down toggles the bit under it, and the bits show as H and L.
// With the button held the stick moves the anchor a pixel a frame.
int Fn_124C10(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    wr16(c, RAM_ZONE_TIMER, 0);
    const uint8_t held = rd8(c, RAM_P2_HELD);
    if (held & PAD_BUTTON) {
        const uint8_t bit = adjust_cursor(c, r, held);
        wr8(c, RAM_TUNE_BIT, bit);
        const uint8_t pressed = rd8(c, RAM_P2_PRESSED);
        if (!(pressed & PAD_UP) || !(pressed & PAD_DOWN)) {
            const uint32_t at = HB.cmd0 + bit / 8;
            wr8(c, at, rd8(c, at) ^ uint8_t(0x80 >> (bit % 8)));
        }
        const uint16_t bits = rd16(c, HB.cmd0);
        const auto letter = [&](uint32_t i) { return (bits >> (15 - i)) & 1 ? LETTER_SET : LETTER_CLEAR; };
        for (uint32_t i = 0; i < 16; i++) wr16(c, BIT_CELLS + 2 * i, uint16_t(BIT_ATTR << 8 | letter(i)));
        const uint32_t cursor = rd8(c, RAM_TUNE_BIT);
        wr16(c, BIT_CELLS + 2 * cursor, uint16_t(CURSOR_ATTR << 8 | letter(cursor)));
    } else {
        if (!(held & PAD_RIGHT)) add_word(c, HB.anchor_x, 1);
        if (!(held & PAD_LEFT)) add_word(c, HB.anchor_x, -1);
        if (!(held & PAD_UP)) add_word(c, HB.anchor_y, -1);
        if (!(held & PAD_DOWN)) add_word(c, HB.anchor_y, 1);
    }
    Gfx_DrawHex(c, rd16(c, HB.anchor_x), SHOWN_DIGITS, ANCHOR_X_CELL, SHOWN_COLOUR);
    Gfx_DrawHex(c, rd16(c, HB.anchor_y), SHOWN_DIGITS, ANCHOR_Y_CELL, SHOWN_COLOUR);
    Gfx_DrawDecimal(c, rd16(c, HB.hp), SHOWN_DIGITS, HP_CELL, SHOWN_COLOUR);
    Obj_SetState(c, obj, DISPLAY);
    return 0;
}

// ---- rows -----------------------------------------------------------------------------------------

TQ_WRAP_FN(1245E0)
TQ_WRAP_FN(12477E)
TQ_WRAP_FN(12478C)
TQ_WRAP_FN(1247BA)
TQ_WRAP_FN(124800)
TQ_WRAP_FN(124C10)

namespace {

constexpr native_entry_t ROWS[] = {
    TQ_ROW_FN(1245E0), TQ_ROW_FN(12477E), TQ_ROW_FN(12478C), TQ_ROW_FN(1247BA), TQ_ROW_FN(124800), TQ_ROW_FN(124C10),
};

}  // namespace

const tq_native_group_t tq_rows_fn_1245E0 = {"fn_1245E0", TQ_SUB_HAND_CODED_1, ROWS, std::size(ROWS), nullptr, 0};
