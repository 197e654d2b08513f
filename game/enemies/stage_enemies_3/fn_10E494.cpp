// The arcing rock, the smoke-puff emitter with its puffs and the spark
// emitter with its sparks. All three families start from the parameter
// record 0x10C8E2.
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
#include "game/enemies/stage_enemies_3/fn_10E494.h"
#include "game/enemies/stage_enemies_3/rock_emitters.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {

// Handles three families of objects. The rock waits out a delay, spawns a companion, then follows
// a path worked out each tick from a radius and three turning angles until it is back at its
// anchor's height. Each emitter places puffs or sparks relative to its parent; a first handler
// sets such a piece up and a second one moves, animates and draws it. Both emitters end when byte
// +6 of their parent is zero, the value the rock stores when it ends, so ROCK_ENDED has to stay 0.
constexpr uint32_t SPARK_START = 0x10E872, SPARK = 0x10E8B4, SPARK_ANIMS = 0x10E8E6;

// Rock: +6 state, +35 start delay, +58/+62 its anchor; its work block holds
// angle 1, the radius, angle 2 and angle 3, each a 16.16 value with its rate.
enum : uint8_t { ROCK_ENDED = 0, ROCK_WAITING = 1, ROCK_FLYING = 2 };
constexpr uint32_t STATE = OBJ_TIMER;  // byte +6
constexpr uint32_t DELAY = OBJ_AUX;
constexpr uint32_t ANGLE1 = WORK_PAIR0, RADIUS = WORK_PAIR1, ANGLE2 = WORK_PAIR2, ANGLE3 = WORK_PAIR3;
constexpr int16_t MAX_RADIUS = 4095;
constexpr int16_t ROCK_CREST = 166;  // angle 1 at which the rock's sound plays

// Emitters: +8 the parent, +34 the side of the next puff, +35 the countdown.
constexpr uint32_t SIDE = 34, COUNTDOWN = OBJ_AUX;
constexpr int16_t PUFF_DX = 32, PUFF_DY = -45, PUFF_SPREAD = 4;
// In 16.16 pixels: 75000 / 65536 is about 1.14 pixels per tick.
constexpr uint32_t PUFF_DRIFT = 75000;
constexpr uint8_t PUFF_COLOUR = 92;
constexpr uint16_t SPARK_CHANCE = 90;
constexpr int16_t SPARK_DX = 48, SPARK_DY = 16, SPARK_FLOOR = 231;
constexpr uint32_t ONE_TILE = 0x00010001;  // first long of a one-tile frame
constexpr uint32_t FALL_SPEED = OBJ_FIRE_POINT;  // the frame's data long, its high word in pixels

void sub_scroll(native_ctx_t* c, uint32_t x_at, uint32_t y_at) {
    wr32(c, x_at, rd32(c, x_at) - rd32(c, RAM_SCROLL_VEL));
    wr32(c, y_at, rd32(c, y_at) - rd32(c, RAM_SCROLL_VEL_Y));
}

// n pixels along angle a: n div 50 steps of the fifty-pixel table, n mod 50
// of the one-pixel table.
uint32_t scaled(native_ctx_t* c, uint16_t n, uint16_t a, uint32_t table1, uint32_t table50) {
    // The result is in 16.16 pixels. For n = 120 it adds 20 one-pixel steps and 2 fifty-pixel
    // steps. The angle indexes the tables unchecked, so callers must bring it into 0 to 359 first.
    return uint32_t(n % 50) * rd32(c, table1 + 4u * a) + uint32_t(n / 50) * rd32(c, table50 + 4u * a);
}
uint32_t scaled_y(native_ctx_t* c, uint16_t n, uint16_t a) { return scaled(c, n, a, MOVE_DIR_Y1, MOVE_DIR_Y50); }
uint32_t scaled_x(native_ctx_t* c, uint16_t n, uint16_t a) { return scaled(c, n, a, MOVE_DIR_X1, MOVE_DIR_X50); }

void step_angle(native_ctx_t* c, uint32_t at) { wr32(c, at, wrap360(rd32(c, at), rd32(c, at + WORK_PAIR_RATE))); }

bool parent_gone(native_ctx_t* c, uint32_t obj) { return rd8(c, rd32(c, obj + OBJ_PARENT) + STATE) == 0; }

// The puff reads the emitter's position only here and moves by itself afterwards. Its direction is
// not stored in the object; it lies in which next state is chosen.
int puff_start(native_ctx_t* c, native_regs_t* r, uint32_t anim, int16_t dx, uint32_t next) {
    const uint32_t puff = r->a[0];
    Obj_0CEDE4(c, puff, ROM_PIECE_RECORD);
    Obj_SetAnim_Regs(c, r, puff, anim);
    wr8(c, puff + OBJ_COLOUR, PUFF_COLOUR);
    const uint32_t emitter = rd32(c, puff + OBJ_PARENT);
    r->a[1] = emitter;
    wr32(c, puff + OBJ_X, rd32(c, emitter + OBJ_X));
    add_word(c, puff + OBJ_X, dx);
    wr32(c, puff + OBJ_Y, rd32(c, emitter + OBJ_Y));
    Obj_SetState(c, puff, next);
    return 0;
}

int puff_tick(native_ctx_t* c, native_regs_t* r, uint32_t drift) {
    const uint32_t puff = r->a[0];
    sub_scroll(c, puff + OBJ_X, puff + OBJ_Y);
    wr32(c, puff + OBJ_X, rd32(c, puff + OBJ_X) + drift);
    Obj_StepScript_Regs(c, r, puff);
    // Tested after the script step, so a puff whose timer has run out dies without another draw.
    if (rd16(c, puff + OBJ_BEHAVIOUR_TIMER) == 0) {
        Obj_StartDying(c, puff);
        return 0;
    }
    return Obj_DrawSprite_Regs(c, r, puff);  // declines only on a frame too large for the sprite list
}

}  // namespace

// Corrects by one turn at most, so the angle must start within 0 to 359 and the increment must be
// less than a full turn. 350 + 15 gives 5 and 3 - 10 gives 353; the correction leaves the fraction
// in the low word alone.
uint32_t wrap360(uint32_t angle, uint32_t increment) {
    uint32_t sum = angle + increment;
    const int16_t whole = int16_t(sum >> 16);
    if (int32_t(sum) < 0) sum += 360u << 16;
    else if (whole >= 360) sum -= 360u << 16;
    return sum;
}

int Fn_10E494(native_ctx_t* c, native_regs_t* r) {
    const uint32_t rock = r->a[0];
    if (Enemy_ClearAll(c)) {
        wr8(c, rock + STATE, ROCK_ENDED);
        Obj_StartDying(c, rock);
        return 0;
    }
    // Scrolling moves the anchor, while the path is added only to the copy in OBJ_Y, so path
    // offsets do not build up from tick to tick.
    sub_scroll(c, rock + OBJ_POS_X, rock + OBJ_POS_Y);
    wr32(c, rock + OBJ_X, rd32(c, rock + OBJ_POS_X));
    wr32(c, rock + OBJ_Y, rd32(c, rock + OBJ_POS_Y));
    const uint8_t state = rd8(c, rock + STATE);
    if (state == ROCK_WAITING) {
        if (Timer8_ReachedZero(c, rock + DELAY)) {
            Enemy_Spawn_Regs(c, r, rock, ROCK_STATE_COMPANION, SHOT_GROUP_FIRST, 2, 0);
            Sound_PlayHooked(c, SOUND_FIRE);
            wr8(c, rock + STATE, ROCK_FLYING);
        }
        return 0;
    }
    if (state != ROCK_FLYING) return -1;

    const uint32_t w = rd32(c, rock + OBJ_PARAM);
    step_angle(c, w + ANGLE1);
    // The whole part is held within 0 to 4095; going below zero clears the fraction too, while the
    // upper limit keeps it. A whole radius of 0 makes the path sum 0, which ends the rock on that
    // tick.
    uint32_t radius = rd32(c, w + RADIUS) + rd32(c, w + RADIUS + WORK_PAIR_RATE);
    if (int32_t(radius) < 0) radius = 0;
    else if (int16_t(radius >> 16) > MAX_RADIUS) radius = (uint32_t(MAX_RADIUS) << 16) | (radius & 0xFFFF);
    wr32(c, w + RADIUS, radius);
    step_angle(c, w + ANGLE2);
    step_angle(c, w + ANGLE3);

    const uint16_t rr = rd16(c, w + RADIUS), a1 = rd16(c, w + ANGLE1), a2 = rd16(c, w + ANGLE2);
    const uint16_t a3 = rd16(c, w + ANGLE3);
    const uint32_t y1 = scaled_y(c, rr, a1);
    // Angle 1 relative to angle 2, brought into 0 to 359: 30 - 200 = -170 becomes 190. The half it
    // falls in tells on which side of the line through the anchor at angle 2 the point lies.
    int16_t d = int16_t(a1 - a2);
    if (d < 0) d = int16_t(d + 360);
    const uint16_t z = uint16_t(scaled_y(c, rr, uint16_t(d)) >> 16);
    // Negating z in one half only gives the distance from that line the same sign on both sides.
    const uint16_t s = d > 179 ? z : uint16_t(-z);
    // The distance plus its own share at angle 3, so n swings between about zero and twice the
    // distance as angle 3 turns.
    const uint16_t n = uint16_t(s + uint16_t(scaled_y(c, s, a3) >> 16));
    // The shift runs at a right angle to angle 2, back toward the line. With angle 2 at 200, d =
    // 100 gives 470, wrapped to 110, and d = 190 gives 290.
    uint16_t a4 = uint16_t(a2 + (d < 180 ? 270 : 90));
    if (a4 >= 360) a4 = uint16_t(a4 - 360);
    const uint32_t v = y1 + scaled_y(c, n, a4);

    // A negative sum means the rock is above its anchor. Only this vertical part reaches the
    // sprite, and x stays on the anchor; at zero or more the flight is over.
    if (int32_t(v) < 0) {
        add_word(c, rock + OBJ_Y, int16_t(v >> 16));
        if (!Sprite_FrameFits(c, rd32(c, rock + OBJ_FRAME))) return -1;  // before the sound
        if (int16_t(a1) == ROCK_CREST) Sound_PlayHooked(c, SOUND_IMPACT);
        Obj_0D0DC2(c, rock);
        if (Obj_DrawSprite_Regs(c, r, rock) < 0) return -1;
        // A one-tile draw sets only D1's low word; the path's sum is still above it.
        if (rd32(c, rd32(c, rock + OBJ_FRAME)) == ONE_TILE) r->d[1] = (r->d[1] & 0x0000FFFF) | (v << 16);
        return 0;
    }
    r->d[0] = scaled_x(c, rr, a1) + scaled_x(c, n, a4);
    wr8(c, rock + STATE, ROCK_ENDED);
    Obj_StartDying(c, rock);
    return 0;
}

int Fn_10E5C8(native_ctx_t* c, native_regs_t* r) {
    const uint32_t e = r->a[0];
    Obj_0CEDE4(c, e, ROM_PIECE_RECORD);
    r->a[1] = ROM_PIECE_RECORD + 28;
    // Starting at 1 makes the emitter's first tick spawn a puff.
    wr8(c, e + COUNTDOWN, 1);
    Obj_SetState(c, e, ROCK_STATE_PUFF_EMITTER);
    return 0;
}

int Fn_10E5E0(native_ctx_t* c, native_regs_t* r) {
    const uint32_t e = r->a[0], parent = rd32(c, e + OBJ_PARENT);
    r->a[1] = parent;
    if (rd8(c, parent + STATE) == 0) {
        Obj_StartDying(c, e);
        return 0;
    }
    // Taken from the parent's OBJ_POS pair, which for a rock is the anchor and not the height it
    // is drawn at; the spark emitter reads OBJ_X and OBJ_Y instead.
    wr32(c, e + OBJ_X, rd32(c, parent + OBJ_POS_X));
    add_word(c, e + OBJ_X, PUFF_DX);
    wr32(c, e + OBJ_Y, rd32(c, parent + OBJ_POS_Y));
    add_word(c, e + OBJ_Y, PUFF_DY);
    const uint8_t n = rd8(c, e + COUNTDOWN);
    wr8(c, e + COUNTDOWN, uint8_t(n - 1));
    if (n != 1) return 0;
    // Two random bits plus 3 give 3 to 6, the number of ticks until the next puff.
    wr8(c, e + COUNTDOWN, uint8_t((Enemy_Next4Way_Regs(c, r) & 3) + 3));
    // Complementing flips the byte between 0 and 255, so the sides alternate; from 0 the first
    // puff is a left one.
    const uint8_t side = uint8_t(~rd8(c, e + SIDE));
    wr8(c, e + SIDE, side);
    Enemy_Spawn_Regs(c, r, e, side != 0 ? ROCK_STATE_LEFT_PUFF_START : ROCK_STATE_RIGHT_PUFF_START,
                     SHOT_GROUP_FIRST, 2, 0);
    return 0;
}

int Fn_10E662(native_ctx_t* c, native_regs_t* r) {
    return puff_start(c, r, ROCK_LEFT_PUFF_ANIM, PUFF_SPREAD, ROCK_STATE_LEFT_PUFF);
}
int Fn_10E734(native_ctx_t* c, native_regs_t* r) {
    return puff_start(c, r, ROCK_RIGHT_PUFF_ANIM, -PUFF_SPREAD, ROCK_STATE_RIGHT_PUFF);
}
int Fn_10E698(native_ctx_t* c, native_regs_t* r) { return puff_tick(c, r, 0u - PUFF_DRIFT); }
int Fn_10E76A(native_ctx_t* c, native_regs_t* r) { return puff_tick(c, r, PUFF_DRIFT); }

int Fn_10E818(native_ctx_t* c, native_regs_t* r) {
    const uint32_t e = r->a[0], parent = rd32(c, e + OBJ_PARENT);
    if (parent_gone(c, e)) {
        Obj_StartDying(c, e);
        return 0;
    }
    // Inclusive and unsigned: a roll of 90 goes on to spawn, 91 does not, and a negative word
    // counts as large.
    if (uint16_t(Enemy_Next4Way_Regs(c, r)) > SPARK_CHANCE) return 0;
    const uint32_t spark = Enemy_Spawn_Regs(c, r, e, SPARK_START, ENEMY_GROUP_FIRST, GROUP_PAIR, 0);
    if (spark == OBJ_NONE) return 0;
    r->a[1] = spark;
    // The position has to be set here, because the spark's start handler only adds a random x
    // offset to it.
    wr32(c, spark + OBJ_X, rd32(c, parent + OBJ_X));
    add_word(c, spark + OBJ_X, SPARK_DX);
    wr32(c, spark + OBJ_Y, rd32(c, parent + OBJ_Y));
    add_word(c, spark + OBJ_Y, SPARK_DY);
    return 0;
}

int Fn_10E872(native_ctx_t* c, native_regs_t* r) {
    const uint32_t spark = r->a[0];
    r->a[2] = Obj_SeedFromParams(c, spark, ROM_PIECE_RECORD);
    // The low three bits pick one of eight longs: a roll of 13 gives 5, at byte offset 20.
    const uint32_t at = SPARK_ANIMS + 4 * (Enemy_Next4Way_Regs(c, r) & 7);
    Obj_StartBehaviour(c, spark, rd32(c, at));
    r->a[1] = at + 8;
    // Six random bits less 32 spread the spark from -32 to 31 pixels around the emitter's chosen
    // point.
    const int16_t dx = int16_t((Enemy_Next4Way_Regs(c, r) & 0x3F) - 32);
    add_word(c, spark + OBJ_X, dx);
    tq_set_low_word(&r->d[0], uint16_t(dx));
    wr8(c, spark + OBJ_COLOUR, PUFF_COLOUR);
    Obj_SetState(c, spark, SPARK);
    return 0;
}

int Fn_10E8B4(native_ctx_t* c, native_regs_t* r) {
    const uint32_t spark = r->a[0];
    sub_scroll(c, spark + OBJ_X, spark + OBJ_Y);
    // The fall speed belongs to the current animation frame and is read before the script step can
    // change that frame.
    add_word(c, spark + OBJ_Y, s16at(c, spark + FALL_SPEED));
    if (s16at(c, spark + OBJ_Y) > SPARK_FLOOR) {
        Obj_StartDying(c, spark);
        return 0;
    }
    Obj_StepScript_Regs(c, r, spark);
    return Obj_DrawSprite_Regs(c, r, spark);  // declines only on a frame too large for the sprite list
}

TQ_WRAP_FN(10E494)
TQ_WRAP_FN(10E5C8)
TQ_WRAP_FN(10E5E0)
TQ_WRAP_FN(10E662)
TQ_WRAP_FN(10E698)
TQ_WRAP_FN(10E734)
TQ_WRAP_FN(10E76A)
TQ_WRAP_FN(10E818)
TQ_WRAP_FN(10E872)
TQ_WRAP_FN(10E8B4)

namespace {

// A handler added above needs its wrapper line and a row here; the group's count follows from the
// array.
constexpr native_entry_t ROWS[] = {TQ_ROW_FN(10E494), TQ_ROW_FN(10E5C8), TQ_ROW_FN(10E5E0), TQ_ROW_FN(10E662),
                                   TQ_ROW_FN(10E698), TQ_ROW_FN(10E734), TQ_ROW_FN(10E76A), TQ_ROW_FN(10E818),
                                   TQ_ROW_FN(10E872), TQ_ROW_FN(10E8B4)};

}  // namespace

const tq_native_group_t tq_rows_fn_10E494 = {"fn_10E494", TQ_SUB_STAGE_ENEMIES_3, ROWS, std::size(ROWS), nullptr, 0};
