// The core after its hit points ran out: knocked off the body it drifts away
// spinning. Off screen it takes the body's hit points with it a second
// later; touched by a ship it is caught, pays 30000 points and is carried
// for 80 frames, tethered to the body and flashing, until the enemy changes
// sides. The states run in register form and leave D0, D1 and A1 as the
// game's do.
#include "game/core/collision.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/palette.h"
#include "game/core/sounds.h"
#include "game/core/sprite.h"
#include "game/enemies/stage_enemies_1/enemy_common.h"
#include "game/enemies/stage_enemies_3/fn_112EC0.h"
#include "game/enemies/stage_enemies_3/multipart.h"
#include "game/flow/flow_rom.h"
#include "game/objects/obj_117B44.h"
#include "game/objects/obj_13E4EE.h"
#include "game/objects/objects_rom.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {

constexpr uint32_t SCORE = coll_rec::SCORE;
constexpr uint32_t PLAYER_FLAGS = coll_rec::PLAYER_FLAGS;
constexpr uint32_t PLAYER_CAPTURES = 105;  // u8 the player's caught cores
constexpr uint8_t SHIP_DESTROYED = 0x01;
constexpr uint32_t CORE_TETHER_END = 80;   // u8: non-zero ends the tether

constexpr uint16_t DEBRIS_KIND = 3;
constexpr uint32_t CATCH_POINTS = 30000;
constexpr uint32_t DRIFT_X = 0xC000, DRIFT_Y = 0x4000;
constexpr uint8_t DRIFT_SPIN = 12, CARRY_SPIN = 16;
constexpr int16_t OFF_SCREEN_FRAMES = 60;
constexpr uint16_t CARRY_SPEED = 96, CARRY_FRAMES = 80;
constexpr int16_t CARRY_DX = 12, CARRY_DY = 8;
constexpr uint8_t FLASH_PHASE = 0x02;  // of the timer's low byte
constexpr int16_t CAPTURE_RAMP_FRAMES = 80;
constexpr uint8_t CAPTURE_KEEPS = 0xF1;
// A capture animation of nothing but zero words would flip the core for
// ever; past this many the list is broken and the routine declines.
constexpr uint32_t CAPTURE_ZERO_WORD_CAP = 0x8000;

uint32_t core_record(native_ctx_t* c, uint32_t core) { return rd32(c, core + PART_RECORD) - CORE_COLOURS; }

void spin(native_ctx_t* c, uint32_t core, uint8_t by) {
    wr8(c, core + OBJ_ANGLE + 1, uint8_t(rd8(c, core + OBJ_ANGLE + 1) - by));
}

// Outside the screen bounds; `last` gets the last coordinate compared.
bool off_screen(native_ctx_t* c, uint32_t core, int16_t* last) {
    const int16_t x = s16at(c, core + OBJ_X), y = s16at(c, core + OBJ_Y);
    *last = x;
    if (x < s16at(c, ROM_PLAY_AREA) || x > s16at(c, ROM_PLAY_AREA + 2)) return true;
    *last = y;
    return y < s16at(c, ROM_PLAY_AREA + 4) || y > s16at(c, ROM_PLAY_AREA + 6);
}

// A ship touched the core: the enemy is theirs once the carry ends.
void caught(native_ctx_t* c, native_regs_t* r, uint32_t core, uint32_t body) {
    const uint32_t ship = rd32(c, core + OBJ_HIT_PARTNER);
    Sound_PlayHooked(c, SOUND_CAUGHT);
    Mp_Set(c, body, MP_CORE_TOUCHED);
    wr32(c, body + OBJ_HIT_PARTNER, ship);
    wr32(c, ship + SCORE, rd32(c, ship + SCORE) + CATCH_POINTS);
    wr8(c, ship + PLAYER_CAPTURES, uint8_t(rd8(c, ship + PLAYER_CAPTURES) + 1));
    const uint32_t popup =
        Obj_Spawn(c, core, OBJ_STATE_SCORE_POPUP_PLACED, PART_GROUP_FIRST, PART_GROUP_COUNT, CATCH_POINTS);
    r->a[1] = body;
    if (popup != OBJ_NONE) {
        wr32(c, popup + OBJ_X, rd32(c, core + OBJ_X));
        wr32(c, popup + OBJ_Y, rd32(c, core + OBJ_Y));
        r->a[1] = popup;
    }
    wr8(c, core + CORE_TETHER_END, 0);
    r->d[0] = Obj_Spawn(c, core, KNOCKED_CORE_STATE_TETHER, PART_GROUP_FIRST, PART_GROUP_COUNT, 0);
    wr16(c, core + OBJ_ANGLE, 0);
    wr16(c, core + OBJ_SPEED, CARRY_SPEED);
    wr16(c, core + OBJ_TIMER, CARRY_FRAMES);
    Obj_SetState(c, core, KNOCKED_CORE_STATE_CARRIED);
}

// The carry is over: the tether ends, the body's colours ramp to its captured
// ones, and the capture animation's first frame is shown; its zero words
// flip the core, its end marks the enemy captured.
int start_capture(native_ctx_t* c, native_regs_t* r, uint32_t core, uint32_t body, uint32_t ship) {
    const uint32_t rec = core_record(c, core);
    wr8(c, core + CORE_TETHER_END, 0xFF);
    Mp_Set(c, body, MP_CAPTURING);
    wr8(c, core + OBJ_COLOUR, rd8(c, body + OBJ_BASE_COLOUR));
    wr8(c, core + OBJ_FLIP, 0);
    r->d[0] = Pal_QueueRamp(c, ROM_FLASH_COLOURS, rd32(c, rec + CORE_CAPTURED_COLOURS), rd16(c, rec + CORE_PALETTE),
                            CAPTURE_RAMP_FRAMES, rd16(c, rec + CORE_RAMP_COUNT));
    if (r->d[0] == PAL_RAMP_DECLINED) return -1;
    wr16(c, core + PART_DX, uint16_t(s8at(c, rec + CORE_CAPTURED_DX)));
    wr16(c, core + PART_DY, uint16_t(s8at(c, rec + CORE_CAPTURED_DY)));
    const uint32_t list = rec + CORE_CAPTURE_ANIM;
    wr32(c, core + PART_RECORD, list);
    wr16(c, core + OBJ_ANIM_LIST, 0);
    wr16(c, core + OBJ_ANIM_TIMER, 0);
    r->a[1] = body;
    for (uint32_t n = 0;; n++) {
        if (n == CAPTURE_ZERO_WORD_CAP || Obj_AnimFrameStep(c, core, list) < 0) return -1;
        const uint16_t cursor = rd16(c, core + OBJ_ANIM_LIST);
        const int16_t w = s16at(c, list + ext_l(cursor));
        if (w < 0) {
            wr8(c, body + MP_STATUS, uint8_t((Mp_Status(c, body) & CAPTURE_KEEPS) | MP_CAPTURED));
            Obj_SetState(c, core, MP_STATE_CORE_FREE);
            return 0;
        }
        if (w != 0) break;
        wr8(c, core + OBJ_FLIP, rd8(c, core + OBJ_FLIP) | 1);
        wr16(c, core + OBJ_ANIM_LIST, uint16_t(cursor + 2));
    }
    Obj_113400_FollowParent(c, core);
    if (Obj_DrawSprite(c, core) < 0) return -1;
    if (rd8(c, ship + PLAYER_FLAGS) & SHIP_DESTROYED) wr32(c, body + OBJ_HP, 0);
    Obj_SetState(c, core, KNOCKED_CORE_STATE_CAPTURE_GOES_ON);
    return 0;
}

}  // namespace

int Fn_112EC0(native_ctx_t* c, native_regs_t* r) {
    const uint32_t core = r->a[0], body = Mp_Body(c, core);
    if (Mp_Has(c, body, MP_DYING)) {
        Sound_PlayHooked(c, SOUND_DESTROYED);
        r->d[0] = Obj_Spawn(c, core, OBJ_STATE_FRAGMENT, PART_GROUP_FIRST, PART_GROUP_COUNT,
                            Obj_13E4D0(c, core, DEBRIS_KIND));
        r->a[1] = body;
        Obj_SetState(c, core, MP_STATE_CORE_FREE);
        return 0;
    }
    if (rd8(c, core + OBJ_HIT_BY) != 0) {
        caught(c, r, core, body);
        return 0;
    }
    Coll_AddHazard(c, core);
    Obj_MoveByAngle(c, core, rd16(c, core + OBJ_ANGLE));
    wr32(c, core + OBJ_X, rd32(c, core + OBJ_X) - DRIFT_X);
    wr32(c, core + OBJ_Y, rd32(c, core + OBJ_Y) + DRIFT_Y);
    spin(c, core, DRIFT_SPIN);
    if (Obj_Animate(c, core, ROM_CORE_ANIM) < 0 || Obj_DrawSprite_Regs(c, r, core) < 0) return -1;
    int16_t last;
    const bool gone = off_screen(c, core, &last);
    tq_set_low_word(&r->d[0], uint16_t(last));
    if (gone) {
        wr16(c, core + OBJ_TIMER, uint16_t(OFF_SCREEN_FRAMES));
        Obj_SetState(c, core, KNOCKED_CORE_STATE_OFF_SCREEN);
    } else {
        Obj_SetState(c, core, MP_STATE_CORE_KNOCKED_OFF);
    }
    return 0;
}

// This timer alone counts down with a signed compare: it expires at any
// value of 1 or less, -32768 included.
int Fn_112F42(native_ctx_t* c, native_regs_t* r) {
    const uint32_t core = r->a[0], body = Mp_Body(c, core);
    r->a[1] = body;
    if (!Mp_Has(c, body, MP_DYING)) {
        const int16_t t = s16at(c, core + OBJ_TIMER);
        wr16(c, core + OBJ_TIMER, uint16_t(t - 1));
        if (t > 1) {
            Obj_SetState(c, core, KNOCKED_CORE_STATE_OFF_SCREEN);
            return 0;
        }
        wr32(c, body + OBJ_HP, 0);
    }
    Obj_SetState(c, core, MP_STATE_CORE_FREE);
    return 0;
}

int Fn_112FF6(native_ctx_t* c, native_regs_t* r) {
    const uint32_t core = r->a[0], body = Mp_Body(c, core);
    const uint32_t ship = rd32(c, core + OBJ_HIT_PARTNER);
    if (rd8(c, ship + PLAYER_FLAGS) & SHIP_DESTROYED) {
        wr32(c, body + OBJ_HP, 0);
        Obj_SetState(c, core, MP_STATE_CORE_FREE);
        r->a[1] = body;
        return 0;
    }
    if (Obj_Animate(c, core, ROM_CORE_ANIM) < 0) return -1;
    wr32(c, core + OBJ_X, 0);
    wr32(c, core + OBJ_Y, 0);
    wr16(c, core + OBJ_X, uint16_t(rd16(c, ship + OBJ_X) + CARRY_DX));
    wr16(c, core + OBJ_Y, uint16_t(rd16(c, ship + OBJ_Y) + CARRY_DY));
    Obj_MoveByAngle(c, core, rd16(c, core + OBJ_ANGLE));
    spin(c, core, CARRY_SPIN);
    if (Obj_DrawSprite_Regs(c, r, core) < 0) return -1;
    const uint32_t rec = core_record(c, core);
    const bool flash = rd8(c, core + OBJ_FLAGS) & FLASH_PHASE;
    Pal_QueueUpload(c, flash ? ROM_WARP_COLOURS : ROM_CORE_DEATH_COLOURS, rd16(c, rec + CORE_PALETTE),
                    rd16(c, rec + CORE_RAMP_COUNT));
    // The body shakes while its core is carried away.
    const int16_t shake_x = s16(Mp_Random(c)), shake_y = s16(Mp_Random(c));
    wr32(c, body + OBJ_X, rd32(c, body + OBJ_X) + uint32_t(4 * int32_t(shake_x)));
    wr32(c, body + OBJ_Y, rd32(c, body + OBJ_Y) + uint32_t(4 * int32_t(shake_y)));
    if (!Timer_Expired(c, core + OBJ_TIMER)) {
        Obj_SetState(c, core, KNOCKED_CORE_STATE_CARRIED);
        return 0;
    }
    return start_capture(c, r, core, body, ship);
}
