// Small stage effect objects, 0x11800C-0x118F84.
#include "game/flow/obj_11800C.h"

#include <algorithm>
#include <array>

#include "game/core/boss_blocks.h"
#include "game/core/collision.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/rng.h"
#include "game/core/sprite.h"
#include "game/core/tasks.h"
#include "native/tq_wrappers.h"

namespace {

// Runs small effect objects: a timer that feeds a player's bomb power, a follower held inside a
// box around the boss anchor, and animated sprites that rise, drift or fly. A start state unpacks
// OBJ_PARAM into position and motion and then sets the state of the tick that follows. The sprite
// ticks step an animation list, free the object when an entry's count is zero or less, and
// otherwise move and draw it. Field offsets hold for one kind of object only: 82 is the follower's
// x but the flying sprite's y offset. The Fn_ routines also maintain the register record and the
// words below the stack.
enum : uint32_t {
    BOMB_TIMER_PLAYER = 54,   // u32 the player record
    PLAYER_INDEX = 34,        // word of the player record
    FOLLOW_X = 82,            // s16 target x, then y, from the boss anchor
    FOLLOW_Y = 84,
    FOLLOW_ZOOM = 34,         // s16 zoom counter
    FLY_DX = 80,              // s16 offsets of the flying sprite
    FLY_DY = 82,
    FLY_ATTACK = 40,          // s32 16.16
};

constexpr uint32_t ROM_RISING_ANIM = 0x118BA6;
constexpr uint32_t ROM_RISING_OWN_LIST = 0x118C7C;
constexpr uint32_t ROM_DRIFT_ANIM = 0x118F10;
// The two tables lie back to back: 12 bytes give three pairs, so the index in OBJ_PARAM has to be
// 0 to 2. An index of 3 would read the first list address as offsets.
constexpr uint32_t ROM_FLY_OFFSETS = 0x118FC0;  // {s16 dx, s16 dy} per index
constexpr uint32_t ROM_FLY_LISTS = 0x118FCC;    // u32 animation list per index
constexpr uint32_t ROM_FLY_DIR_X = 0x028040;    // the sine table's words of the fixed direction
constexpr uint32_t ROM_FLY_DIR_Y = 0x027FC0;
// Return addresses the game's routines leave below the stack.
constexpr uint32_t RET_JITTER_X = 0x118264, RET_JITTER_Y = 0x118274;
constexpr uint32_t RET_FOLLOWER_DRAW = 0x11832A;
constexpr uint32_t RET_RISING_DRAW = 0x118C6C;
constexpr uint32_t SINGLE_TILE = 0x00010001;

// The cursor is a signed byte offset into the list, not an entry number. Callers take a count of
// zero or less as the end of the list.
int16_t frames_at(native_ctx_t* c, uint32_t list, uint16_t cursor) {
    return s16at(c, list + ext_l(cursor));
}

}  // namespace

int Obj_11800C_Tick(native_ctx_t* c, uint32_t obj) {
    const uint32_t player = rd32(c, obj + BOMB_TIMER_PLAYER);
    const uint32_t power = COLL_BOMB_POWER + 4 * uint32_t(rd16(c, player + PLAYER_INDEX));
    // Adds 1.0 in 16.16 to the power of this player on each call, including the one that frees the
    // object. A timer of 3 therefore adds 3.0 in all.
    wr32(c, power, rd32(c, power) + 0x10000);
    const uint16_t b = rd16(c, obj + OBJ_TIMER);
    wr16(c, obj + OBJ_TIMER, uint16_t(b - 1));
    // True when the decremented timer is zero or negative as a signed word, so a timer that starts
    // at 0 or 1 ends on the first call.
    if (uint16_t(b - 2) >= 0x7FFF) Obj_Free(c, obj);
    return 0;
}

int Obj_1180F8_Tick(native_ctx_t* c, uint32_t obj) {
    Obj_Free(c, obj);
    return 0;
}

int Fn_118242(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    // The two long writes overlap: together they clear x, y and the word after y.
    wr32(c, obj + FOLLOW_X, 0);
    wr32(c, obj + FOLLOW_Y, 0);
    r->d[0] = rd32(c, obj + OBJ_PARAM);
    // The high word of the parameter is x and the low word y, both relative to the boss anchor.
    r->d[1] = r->d[0] >> 16;
    wr16(c, obj + FOLLOW_X, uint16_t(r->d[1]));
    r->d[1] = ext_l(r->d[0]);
    wr16(c, obj + FOLLOW_Y, uint16_t(r->d[0]));

    // A small random jitter of the start point, -4..3 pixels each way.
    const uint32_t fields[2] = {FOLLOW_X, FOLLOW_Y};
    const uint32_t returns[2] = {RET_JITTER_X, RET_JITTER_Y};
    for (int i = 0; i < 2; i++) {
        // Each pass leaves its return address in the long below the stack pointer, without moving
        // A7, so memory matches a real call.
        wr32(c, r->a[7] - 4, returns[i]);
        const uint32_t seed = rng_step(rd32(c, RAM_RNG_SEED));
        wr32(c, RAM_RNG_SEED, seed);
        // Three bits of the new seed, 0 to 7, less 4. The seed is stored before the second pass,
        // so x and y get separate draws.
        const uint16_t d = uint16_t(((seed >> 16) & 7) - 4);
        wr16(c, obj + fields[i], uint16_t(rd16(c, obj + fields[i]) + d));
        r->d[0] = seed << 16 | d;
    }

    wr16(c, obj + OBJ_FLIP, 0);
    wr16(c, obj + OBJ_ZOOM, 0);
    wr32(c, obj + OBJ_FRAME, ROM_FOLLOWER_FRAME);
    // Moves the point 16 up and left after the jitter: a parameter x of 100 ends up between 80 and
    // 87.
    wr16(c, obj + FOLLOW_X, uint16_t(rd16(c, obj + FOLLOW_X) - 16));
    wr16(c, obj + FOLLOW_Y, uint16_t(rd16(c, obj + FOLLOW_Y) - 16));
    // Counts down by 8 per call in Fn_1182A8, so the 256 lasts 32 calls.
    wr16(c, obj + FOLLOW_ZOOM, 256);
    Obj_SetState(c, obj, OBJ_STATE_FOLLOWER_TICK);
    return 0;
}

int Fn_1182A8(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    if (rd8(c, RAM_GAME_FLAGS) & GAME_FLAG_SCENE_END) {
        Obj_Free(c, obj);
        return 0;
    }
    // The follower shrinks in from full size while it sinks into place.
    const int16_t k = s16at(c, obj + FOLLOW_ZOOM);
    int16_t d = 0, f = -32;
    if (k != 0) {
        // Only the low byte is written, so 256 gives 0, then 248, 240 and so on down to 8. At k =
        // 0 the byte is no longer written and rests at 8.
        wr8(c, obj + OBJ_ZOOM, uint8_t(k));
        wr16(c, obj + FOLLOW_ZOOM, k < 8 ? 0 : uint16_t(k - 8));
        // 0 for k = 256, then 15 for 248 and 240, falling by one every second call. It moves the
        // sprite down and raises the lower limit by the same amount, so both settle together.
        d = int16_t((uint16_t(k) >> 4) & 15);
        f = int16_t(d - 32);
    }
    tq_set_low_word(&r->d[4], uint16_t(d));

    const int16_t x_min = s16at(c, RAM_FOLLOWER_BOX), x_max = s16at(c, RAM_FOLLOWER_BOX + 2);
    const int16_t y_min = s16at(c, RAM_FOLLOWER_BOX + 4), y_max = s16at(c, RAM_FOLLOWER_BOX + 6);
    int16_t x = s16at(c, obj + FOLLOW_X);
    // The upper limit is tested last and wins when the box is narrower than 32. The limits are
    // relative to the anchor, which is why the anchor is added only after clamping.
    if (x < x_min) x = x_min;
    if (x > int16_t(x_max - 32)) x = int16_t(x_max - 32);
    x = int16_t(x + rd16(c, RAM_HAND_BOSS.anchor_x));
    const int16_t y_hi = int16_t(y_max + f);
    int16_t y = int16_t(rd16(c, obj + FOLLOW_Y) + d);
    if (y < y_min) y = y_min;
    if (y > y_hi) y = y_hi;
    y = int16_t(y + rd16(c, RAM_HAND_BOSS.anchor_y));
    // The clamp limits and the final position stay in the low words of D0 to D3, where the draw
    // and the caller find them; the high words are untouched.
    tq_set_low_word(&r->d[2], uint16_t(y_min));
    tq_set_low_word(&r->d[3], uint16_t(y_hi));
    tq_set_low_word(&r->d[0], uint16_t(x));
    tq_set_low_word(&r->d[1], uint16_t(y));
    wr16(c, obj + OBJ_X, uint16_t(x));
    wr16(c, obj + OBJ_Y, uint16_t(y));

    wr32(c, r->a[7] - 4, RET_FOLLOWER_DRAW);
    return Obj_DrawSprite_Regs(c, r, obj);
}

int Obj_118B3C_Tick(native_ctx_t* c, uint32_t obj) {
    Obj_ResetFields(c, obj);
    const uint32_t parent = rd32(c, obj + OBJ_PARENT);
    wr32(c, obj + OBJ_X, rd32(c, parent + OBJ_X));
    wr32(c, obj + OBJ_Y, rd32(c, parent + OBJ_Y));
    // The low byte is the signed x offset, the high byte the signed y offset: 0xF804 means 4 right
    // and 8 up. The word writes change the whole pixels and keep the parent's fraction.
    const uint16_t v = rd16(c, obj + OBJ_PARAM + 2);
    wr16(c, obj + OBJ_X, uint16_t(rd16(c, obj + OBJ_X) + s8(v)));
    wr16(c, obj + OBJ_Y, uint16_t(rd16(c, obj + OBJ_Y) + (s16(v) >> 8)));
    wr8(c, obj + OBJ_COLOUR, 40);
    Obj_SetState(c, obj, OBJ_STATE_RISING);
    return 0;
}

int Obj_118B74_Tick(native_ctx_t* c, uint32_t obj) {
    if (Obj_AnimFrameStep(c, obj, ROM_RISING_ANIM) < 0) return -1;
    // The cursor is read after the step, so an object that has just reached the end entry is freed
    // without being drawn.
    if (frames_at(c, ROM_RISING_ANIM, rd16(c, obj + OBJ_ANIM_LIST)) <= 0) {
        Obj_Free(c, obj);
        return 0;
    }
    wr32(c, obj + OBJ_Y, rd32(c, obj + OBJ_Y) - 0x8000);  // half a pixel a frame upward
    return Obj_DrawSprite(c, obj);
}

// The same movement as Obj_118B74_Tick over its own list, but it also leaves A1, D0 and D1 as the
// routine's callers expect them.
int Fn_118C4A(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    r->a[1] = ROM_RISING_OWN_LIST;
    uint16_t counter = 0;
    const int stepped = Obj_AnimFrameStepD1(c, obj, ROM_RISING_OWN_LIST, &counter);
    if (stepped < 0) return -1;
    const uint16_t o = rd16(c, obj + OBJ_ANIM_LIST);
    tq_set_low_word(&r->d[0], o);
    // Only a step that counted leaves a counter in D1.
    if (stepped > 0) tq_set_low_word(&r->d[1], counter);
    if (frames_at(c, ROM_RISING_OWN_LIST, o) <= 0) {
        Obj_Free(c, obj);
        return 0;
    }
    wr32(c, obj + OBJ_Y, rd32(c, obj + OBJ_Y) - 0x8000);
    wr32(c, r->a[7] - 4, RET_RISING_DRAW);
    const uint32_t d0_high = r->d[0] & 0xFFFF0000;
    if (Obj_DrawSprite_Regs(c, r, obj) < 0) return -1;
    // For a frame whose first long is SINGLE_TILE, D0 keeps the high word it had before the draw
    // and takes only the low word from it.
    if (rd32(c, rd32(c, obj + OBJ_FRAME)) == SINGLE_TILE) r->d[0] = d0_high | (r->d[0] & 0xFFFF);
    return 0;
}

int Obj_118E88_Tick(native_ctx_t* c, uint32_t obj) {
    Obj_ResetFields(c, obj);
    wr32(c, obj + OBJ_X, 0);
    wr32(c, obj + OBJ_Y, 0);
    const uint32_t p = rd32(c, obj + OBJ_PARAM);
    // Two signed 10-bit fields, x in bits 22 to 31 and y in bits 12 to 21. The parameter
    // 0x19050100 gives x = 100, y = 80 and a nonzero direction field; after the 32 taken off
    // below, x is 68.
    wr16(c, obj + OBJ_X, uint16_t(int32_t(p) >> 22));
    wr16(c, obj + OBJ_Y, uint16_t(int32_t(p << 10) >> 22));
    // Bits 8 to 11 count only as zero or not, and they choose the sign of the speed and the flip
    // together.
    if (p & 0x0F00) {
        wr16(c, obj + OBJ_SPEED, 16);
        wr8(c, obj + OBJ_FLIP, 1);
    } else {
        wr16(c, obj + OBJ_SPEED, uint16_t(-16));
        wr8(c, obj + OBJ_FLIP, 0);
    }
    wr16(c, obj + OBJ_X, uint16_t(rd16(c, obj + OBJ_X) - 32));
    Obj_SetState(c, obj, OBJ_STATE_DRIFTING);
    return 0;
}

int Obj_118EDE_Tick(native_ctx_t* c, uint32_t obj) {
    // This one tests the entry it stood on before the step.
    const uint16_t o = rd16(c, obj + OBJ_ANIM_LIST);
    if (Obj_AnimFrameStep(c, obj, ROM_DRIFT_ANIM) < 0) return -1;
    // The end entry is therefore noticed one call later than in Obj_118B74_Tick, so the object is
    // drawn once more after reaching it.
    if (frames_at(c, ROM_DRIFT_ANIM, o) <= 0) {
        Obj_Free(c, obj);
        return 0;
    }
    Obj_MoveByAngle(c, obj, 0);
    return Obj_DrawSprite(c, obj);
}

int Obj_118F4E_Tick(native_ctx_t* c, uint32_t obj) {
    Obj_ResetFields(c, obj);
    wr8(c, obj + OBJ_COLOUR, 38);
    const uint32_t p = rd32(c, obj + OBJ_PARAM);
    const uint32_t offsets = ROM_FLY_OFFSETS + 4 * (p & 0xFFFF);
    // The top two bytes of the parameter are signed corrections to the table's offsets: 0x08F80001
    // takes pair 1 and adds 8 to x and -8 to y.
    wr16(c, obj + FLY_DX, uint16_t(rd16(c, offsets) + s8(p >> 24)));
    wr16(c, obj + FLY_DY, uint16_t(rd16(c, offsets + 2) + s8(p >> 16)));
    // This is the high byte of the word used as the index, so it is 0 for indices 0 to 2.
    // Obj_118F84_Tick moves along the fixed direction instead.
    wr16(c, obj + OBJ_ANGLE, uint16_t((p >> 8) & 0xFF));
    const uint32_t parent = rd32(c, obj + OBJ_PARENT);
    wr32(c, obj + OBJ_X, rd32(c, parent + OBJ_X));
    wr32(c, obj + OBJ_Y, rd32(c, parent + OBJ_Y));
    wr16(c, obj + OBJ_COLL_FLAGS, 0);
    wr32(c, obj + FLY_ATTACK, 0x10000);
    wr16(c, obj + OBJ_X, uint16_t(rd16(c, obj + OBJ_X) + rd16(c, obj + FLY_DX)));
    wr16(c, obj + OBJ_Y, uint16_t(rd16(c, obj + OBJ_Y) + rd16(c, obj + FLY_DY)));
    wr16(c, obj + OBJ_ANIM_LIST, 0);
    wr16(c, obj + OBJ_ANIM_TIMER, 0);
    wr16(c, obj + OBJ_SPEED, 3);
    Obj_SetState(c, obj, OBJ_STATE_FLYING);
    return 0;
}

int Obj_118F84_Tick(native_ctx_t* c, uint32_t obj) {
    // The same index as in the start state, so OBJ_PARAM has to stay unchanged for the object's
    // whole life.
    const uint32_t list = rd32(c, ROM_FLY_LISTS + 4 * uint32_t(rd16(c, obj + OBJ_PARAM + 2)));
    if (Obj_AnimFrameStep(c, obj, list) < 0) return -1;
    if (frames_at(c, list, rd16(c, obj + OBJ_ANIM_LIST)) <= 0) {
        Obj_Free(c, obj);
        return 0;
    }
    const int32_t speed = s16at(c, obj + OBJ_SPEED);
    // The signed table word times the speed is added to the 16.16 position: with speed 3 a word of
    // 0x4000 moves the sprite 0.75 pixel a call.
    wr32(c, obj + OBJ_X, rd32(c, obj + OBJ_X) + uint32_t(speed * s16at(c, ROM_FLY_DIR_X)));
    wr32(c, obj + OBJ_Y, rd32(c, obj + OBJ_Y) + uint32_t(speed * s16at(c, ROM_FLY_DIR_Y)));
    return Obj_DrawSprite(c, obj);
}

// Routines that take the register record use TQ_WRAP_FN, those that take only the object
// TQ_WRAP_OBJ; the row in ROWS has to use the matching form.
TQ_WRAP_OBJ(11800C, Obj_11800C_Tick)
TQ_WRAP_OBJ(1180F8, Obj_1180F8_Tick)
TQ_WRAP_FN(118242)
TQ_WRAP_FN(1182A8)
TQ_WRAP_OBJ(118B3C, Obj_118B3C_Tick)
TQ_WRAP_OBJ(118B74, Obj_118B74_Tick)
TQ_WRAP_FN(118C4A)
TQ_WRAP_OBJ(118E88, Obj_118E88_Tick)
TQ_WRAP_OBJ(118EDE, Obj_118EDE_Tick)
TQ_WRAP_OBJ(118F4E, Obj_118F4E_Tick)
TQ_WRAP_OBJ(118F84, Obj_118F84_Tick)

namespace {
constexpr native_entry_t ROWS[] = {
    TQ_ROW_OBJ(11800C),
    TQ_ROW_OBJ(1180F8),
    TQ_ROW_FN(118242),
    TQ_ROW_FN(1182A8),
    TQ_ROW_OBJ(118B3C),
    TQ_ROW_OBJ(118B74),
    TQ_ROW_FN(118C4A),
    TQ_ROW_OBJ(118E88),
    TQ_ROW_OBJ(118EDE),
    TQ_ROW_OBJ(118F4E),
    TQ_ROW_OBJ(118F84),
};
}  // namespace

const tq_native_group_t tq_rows_obj_11800C = {"obj_11800C", TQ_SUB_FLOW, ROWS, std::size(ROWS), nullptr, 0};
