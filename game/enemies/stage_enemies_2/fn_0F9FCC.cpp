// Drop emitters: a fixed emitter releases a drop every 40 frames; the drop
// travels straight down (type 157) or up (type 158) and ends at a line the
// emitter moves with the scroll. Shot down, the emitter stays as a wreck
// that releases drops every 15 frames, and its drops then move 2 pixels a
// frame and can be shot. All three states run in register form.
#include <array>

#include "game/core/collision.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/obj_shared.h"
#include "game/core/sounds.h"
#include "game/core/sprite.h"
#include "game/enemies/stage_enemies_1/enemy_common.h"
#include "game/enemies/stage_enemies_2/drop_emitters.h"
#include "game/enemies/stage_enemies_2/fn_0F9FCC.h"
#include "game/enemies/stage_enemies_2/gun_pods.h"
#include "game/objects/obj_0DC076.h"
#include "native/tq_native_groups.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {

constexpr uint32_t DROP_START = 0x0FA1C4, DROP_MAIN = 0x0FA236;
constexpr uint32_t DROP_RECORD = 0x0FA3AC;
constexpr uint32_t DROP_ROWS = 0x0FA38C;  // {u16 armed, s16 speed, u32 behaviour} by 2 x variant + wreck
constexpr uint32_t ARMED_BEHAVIOURS[2] = {0x0FA444, 0x0FA504};

// Emitter fields.
constexpr uint32_t STATE = OBJ_TIMER;  // byte +6
constexpr uint32_t LINE = 12;       // u16 the drops' end line, over the high half of the unused work-block pointer
constexpr uint32_t VARIANT = 32;    // u8: 0 drops fall, 1 they rise
constexpr uint32_t NEXT_DROP = OBJ_AUX;  // u8 frames
// Drop fields.
constexpr uint32_t VARIANT_ON_ENTRY = 16;  // u8, from the emitter
constexpr uint32_t ARMED = 33;             // u8: registered and open to the vortex
constexpr uint32_t COUNTDOWN = OBJ_AUX;         // u8
constexpr uint32_t SPEED = OBJ_SPEED;             // s16 pixels a frame

constexpr uint32_t EMITTER_POINTS = 200, DROP_POINTS = 100;
constexpr uint8_t DROP_PERIOD = 40, WRECK_DROP_PERIOD = 15;
constexpr uint8_t FIRST_COUNTDOWN = 8, ARMED_COUNTDOWN = 15;
constexpr int16_t ARMED_SPEED = 2;
constexpr uint8_t LINE_OFFSET[2] = {73, 7}, START_OFFSET[2] = {7, 73};
constexpr int16_t LEFT_EDGE = -40;

bool killed(native_ctx_t* c, uint32_t obj) { return int32_t(rd32(c, obj + OBJ_HP)) <= 0; }
uint32_t variant_of(native_ctx_t* c, uint32_t obj) { return rd8(c, obj + VARIANT) ? 1 : 0; }

// The game sets the offset's low byte into the scroll y velocity and takes
// the word: bits 8-15 of the velocity come along as its high byte.
uint16_t scroll_offset(native_ctx_t* c, uint8_t k) { return uint16_t((rd32(c, RAM_SCROLL_VEL_Y) & 0xFF00) | k); }

void end_emitter(native_ctx_t* c, uint32_t obj) {
    wr8(c, obj + STATE, EMITTER_ENDED);
    Obj_StartDying(c, obj);
}

void release_drop(native_ctx_t* c, uint32_t obj, uint32_t variant) {
    const uint32_t drop = Obj_Spawn(c, obj, DROP_START, EXPLOSION_GROUP_FIRST, GROUP_PAIR, 0);
    if (drop == OBJ_NONE) return;
    wr32(c, drop + OBJ_X, rd32(c, obj + OBJ_X) + (16u << 16));
    wr32(c, drop + OBJ_Y, rd32(c, obj + OBJ_Y) + (uint32_t(scroll_offset(c, START_OFFSET[variant])) << 16));
    wr8(c, drop + VARIANT_ON_ENTRY, uint8_t(variant));
}

// The emitter's frame; `wrecked` tells that it became a wreck, whose sound
// waits until nothing can decline any more (sound RAM is not undone).
int emitter_frame(native_ctx_t* c, native_regs_t* r, uint32_t obj, bool* wrecked) {
    if (rd8(c, obj + STATE) != EMITTER_WRECK) {
        if (killed(c, obj)) {
            Obj_0D0E04(c, obj, EMITTER_POINTS);
            *wrecked = true;
        } else if (Obj_InVortex(c, obj)) {
            wr8(c, obj + OBJ_COLOUR, rd8(c, obj + OBJ_BASE_COLOUR));
            Obj_RelayTimer(c, EMITTER_POINTS);
            *wrecked = true;
        }
        if (*wrecked) {
            Obj_StartBehaviour(c, obj, EMITTER_WRECK_BEHAVIOUR);
            wr8(c, obj + STATE, EMITTER_WRECK);
            r->d[0] = EMITTER_POINTS;
            r->a[1] = EMITTER_WRECK_BEHAVIOUR + 8;
        }
    }
    if (Enemy_ClearAll(c)) {
        end_emitter(c, obj);
        return 0;
    }
    Pod_Scroll(c, obj, OBJ_X, true);
    r->d[0] = rd32(c, RAM_SCROLL_VEL_Y);
    if (s16at(c, obj + OBJ_X) < LEFT_EDGE) {
        end_emitter(c, obj);
        return 0;
    }
    const uint32_t variant = variant_of(c, obj);
    wr16(c, obj + LINE, uint16_t(rd16(c, obj + OBJ_Y) + scroll_offset(c, LINE_OFFSET[variant])));
    if (Timer8_ReachedZero(c, obj + NEXT_DROP)) {
        wr8(c, obj + NEXT_DROP, rd8(c, obj + STATE) == EMITTER_WRECK ? WRECK_DROP_PERIOD : DROP_PERIOD);
        release_drop(c, obj, variant);
    }
    Obj_StepScript(c, obj);
    Obj_BlinkColour(c, obj);
    if (Obj_DrawSprite_Regs(c, r, obj) < 0) return -1;
    if (rd8(c, obj + STATE) != EMITTER_WRECK) Coll_AddEnemyHazard_Regs(c, r, obj);
    return 0;
}

}  // namespace

int Fn_0F9FCC(native_ctx_t* c, native_regs_t* r) {
    bool wrecked = false;
    if (emitter_frame(c, r, r->a[0], &wrecked) < 0) return -1;
    if (wrecked) Sound_PlayHooked(c, SOUND_WRECK);
    return 0;
}

int Fn_0FA1C4(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    Obj_0CEDE4(c, obj, DROP_RECORD);
    const uint8_t variant = rd8(c, obj + VARIANT_ON_ENTRY);
    wr8(c, obj + VARIANT, variant);
    const bool wreck = rd8(c, rd32(c, obj + OBJ_PARENT) + STATE) == EMITTER_WRECK;
    const uint32_t row = DROP_ROWS + 8 * (2 * uint32_t(variant) + (wreck ? 1 : 0));
    wr8(c, obj + ARMED, rd8(c, row + 1));
    wr16(c, obj + SPEED, rd16(c, row + 2));
    Obj_StartBehaviour(c, obj, rd32(c, row + 4));
    wr8(c, obj + COUNTDOWN, FIRST_COUNTDOWN);
    wr8(c, obj + OBJ_COLL_FLAGS, uint8_t((rd8(c, obj + OBJ_COLL_FLAGS) & ~0x06) | 0x04));
    Pod_Scroll(c, obj, OBJ_X, true);
    if (Obj_DrawSprite_Regs(c, r, obj) < 0) return -1;
    Obj_SetState(c, obj, DROP_MAIN);
    return 0;
}

int Fn_0FA236(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    const bool destroyed = killed(c, obj);
    if (destroyed || Enemy_ClearAll(c)) {
        if (destroyed) Obj_0D0E04(c, obj, DROP_POINTS);
        const uint32_t blast = Pod_Explosion(c, obj, EXPL_STATE_BREAK_UP_SCROLLED, 8, 8, 0, 0);
        r->d[0] = blast;
        if (blast != OBJ_NONE) r->a[1] = blast;
        Obj_StartDying(c, obj);
        return 0;
    }
    const uint32_t emitter = rd32(c, obj + OBJ_PARENT);
    r->a[1] = emitter;
    const uint8_t emitter_state = rd8(c, emitter + STATE);
    tq_set_low_byte(&r->d[0], emitter_state);
    if (emitter_state == EMITTER_ENDED) {
        Obj_StartDying(c, obj);
        return 0;
    }
    const uint32_t variant = variant_of(c, obj);
    if (rd8(c, obj + ARMED) == 0 && emitter_state == EMITTER_WRECK) {
        wr8(c, obj + ARMED, 1);
        wr8(c, obj + COUNTDOWN, ARMED_COUNTDOWN);
        wr16(c, obj + SPEED, uint16_t(variant ? -ARMED_SPEED : ARMED_SPEED));
        Obj_StartBehaviour(c, obj, ARMED_BEHAVIOURS[variant]);
    }
    Pod_Scroll(c, obj, OBJ_X, true);
    add_word(c, obj + OBJ_Y, s16at(c, obj + SPEED));
    const int16_t y = s16at(c, obj + OBJ_Y);
    const uint16_t line = rd16(c, emitter + LINE);
    if (variant ? y < s16(line) : y > s16(line)) {
        r->d[0] = (rd32(c, RAM_SCROLL_VEL_Y) & 0xFFFF0000u) | line;
        Obj_StartDying(c, obj);
        return 0;
    }
    const uint8_t countdown = rd8(c, obj + COUNTDOWN);
    if (countdown != 0) wr8(c, obj + COUNTDOWN, uint8_t(countdown - 1));
    if (rd8(c, obj + ARMED) != 0) {
        if (rd8(c, obj + COUNTDOWN) == 0 && Obj_InVortex(c, obj)) {
            wr8(c, obj + OBJ_COLOUR, rd8(c, obj + OBJ_BASE_COLOUR));
            Obj_RelayTimer(c, DROP_POINTS);
            r->d[0] = DROP_POINTS;
            return Obj_0CEF0E(c, obj) < 0 ? -1 : 0;
        }
        Obj_0D0DC2(c, obj);
    }
    Obj_StepScript(c, obj);
    Obj_BlinkColour(c, obj);
    return Obj_DrawSprite_Regs(c, r, obj) < 0 ? -1 : 0;
}

TQ_WRAP_FN(0F9FCC)
TQ_WRAP_FN(0FA1C4)
TQ_WRAP_FN(0FA236)

namespace {

constexpr native_entry_t ROWS[] = {TQ_ROW_FN(0F9FCC), TQ_ROW_FN(0FA1C4), TQ_ROW_FN(0FA236)};

}  // namespace

const tq_native_group_t tq_rows_fn_0F9FCC = {"fn_0F9FCC", TQ_SUB_STAGE_ENEMIES_2, ROWS, std::size(ROWS), nullptr, 0};
