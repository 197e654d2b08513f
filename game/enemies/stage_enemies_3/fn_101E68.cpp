// The sinking ground enemy: its body, the companion that draws it, the smoke
// emitter with its two kinds of puff, and the drip emitter with its drips.
#include <array>

#include "game/core/collision.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/sounds.h"
#include "game/core/sprite.h"
#include "game/enemies/stage_enemies_1/enemy_common.h"
#include "game/enemies/stage_enemies_3/fn_101E68.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {

// A spawned object begins at its START address, sets itself up for one frame and then hands over
// with Obj_SetState to the MAIN address it runs from then on. The body spawns both emitters when
// it is shot down, the smoke emitter spawns puffs and the drip emitter drips. Each finds its
// spawner through OBJ_PARENT.
constexpr uint32_t SINKING_FRAME = 0x101FD2, WRECK_FRAME = 0x101FDC;
constexpr uint32_t SMOKE_RECORD = ROM_SHARED_RECORD + 2;  // 0x1086FE
constexpr uint32_t COMPANION = 0x101FF8, SMOKE_START = 0x102010, SMOKE = 0x10204A;
constexpr uint32_t PUFF_A_START = 0x1020B6, PUFF_A = 0x1020E8, PUFF_A_LIST = 0x102114;
constexpr uint32_t PUFF_B_START = 0x102198, PUFF_B = 0x1021C8, PUFF_B_LIST = 0x1021F4;
constexpr uint32_t DRIPS_START = 0x102278, DRIPS = 0x1022A0, DRIP_START = 0x102310, DRIP = 0x102358;
constexpr uint32_t SMOKE_RETURN = 0x10201A;  // where the record's set-up returns in the emitter's start

// The body's +6.
constexpr uint32_t STATE = OBJ_TIMER;  // byte +6
// GONE is a message as well as a state: the companion and the drip emitter poll the body's +6 and
// end when they read 0. The values must stay consecutive, since the body accepts the range INTACT
// to AT_REST.
enum : uint8_t { GONE = 0, INTACT = 1, SINKING = 2, AT_REST = 3 };
constexpr uint32_t SINK_LEFT = OBJ_AUX;  // u8
// Emitters.
constexpr uint32_t FRAMES_LEFT = 33, NEXT_PUFF = OBJ_AUX, PUFF_KIND = 34;  // u8
// Its high word is a pixel row, which the drip compares with its own y.
constexpr uint32_t LEVEL = 62;                                        // s32: the drips' level
constexpr uint32_t HANDED_LEVEL = 16;                                 // a drip's level on spawn

constexpr uint32_t POINTS = 1000;
constexpr int16_t LEAVE_X = -80;
constexpr uint8_t SINK_FRAMES = 200, SMOKE_FRAMES = 200, DRIP_FRAMES = 140, PUFF_PERIOD = 10;
// 16.16 pixels a frame: 40000 / 65536 is about 0.61, so the wreck goes down roughly 122 pixels in
// its 200 frames.
constexpr uint32_t SINK_STEP = 40000;
constexpr int16_t REST_DX = 14, REST_DY = -14;
constexpr int16_t SMOKE_DX = 16, SMOKE_DY = 96, PUFF_A_DX = 16, PUFF_B_DX = -8;
constexpr int16_t DRIP_LEVEL_DY = 112, DRIP_DX = 48, DRIP_DY = 8, DRIP_FALL = 2;
// The test lets 0 to 15 through, 16 values of 256. With evenly spread bytes that is one frame in
// 16, or about 9 drips in 140 frames.
constexpr uint8_t DRIP_CHANCE = 15;  // a random byte up to this lets a drip fall
constexpr uint8_t DRIP_COLOUR = 192;

uint32_t parent_of(native_ctx_t* c, uint32_t obj) { return rd32(c, obj + OBJ_PARENT); }

void scroll_drawn(native_ctx_t* c, native_regs_t* r, uint32_t obj) {
    wr32(c, obj + OBJ_X, rd32(c, obj + OBJ_X) - rd32(c, RAM_SCROLL_VEL));
    Enemy_ScrollY_Regs(c, r, obj + OBJ_Y);
}

// Only D0's low word is replaced, so its upper half carries over from whatever ran before.
void set_frame(native_ctx_t* c, native_regs_t* r, uint32_t obj, uint32_t rec) {
    Obj_SetFrame(c, obj, rec);
    tq_set_low_word(&r->d[0], rd16(c, rec));
    r->a[1] = rec + 6;
}

// Placed at the long pair of `from`, moved (dx, dy) pixels.
void place_from(native_ctx_t* c, uint32_t obj, uint32_t from, int16_t dx, int16_t dy) {
    // The whole longs are copied first so that the fraction comes along; the offsets then touch
    // only the pixel words.
    wr32(c, obj + OBJ_X, rd32(c, from + OBJ_X));
    wr32(c, obj + OBJ_Y, rd32(c, from + OBJ_Y));
    add_word(c, obj + OBJ_X, dx);
    add_word(c, obj + OBJ_Y, dy);
}

// The puff starts from the emitter's place rather than the body's, because its parent is the
// emitter.
int puff_start(native_ctx_t* c, native_regs_t* r, uint32_t list, int16_t dx, uint32_t next) {
    const uint32_t obj = r->a[0], emitter = parent_of(c, obj);
    Obj_0CEDE4(c, obj, ROM_SHARED_RECORD);
    Obj_SetAnim_Regs(c, r, obj, list);
    place_from(c, obj, emitter, dx, 0);
    r->a[1] = emitter;
    Obj_SetState(c, obj, next);
    return 0;
}

// A behaviour step and a draw, as the puff and the drip leave them.
int step_and_draw(native_ctx_t* c, native_regs_t* r, uint32_t obj, bool ends_with_list) {
    Obj_StepScript_Regs(c, r, obj);
    // The timer is tested after the step, so a puff whose list has just run out dies without
    // another draw. Drips pass false and are ended by their level instead.
    if (ends_with_list && rd16(c, obj + OBJ_BEHAVIOUR_TIMER) == 0) {
        Obj_StartDying(c, obj);
        return 0;
    }
    return Obj_DrawSprite_Regs(c, r, obj);
}

}  // namespace

// ---- the body and its companion ------------------------------------------------------------------

int Fn_101E68(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    // GONE has to be written on every path that ends the body, or the companion and the drip
    // emitter would go on using it. The smoke emitter does not look at it and runs out on its own
    // timer.
    if (Enemy_ClearAll(c)) {
        wr8(c, obj + STATE, GONE);
        Obj_StartDying(c, obj);
        return 0;
    }
    // Fixed in the world: it moves with the scroll both ways.
    wr32(c, obj + OBJ_POS_X, rd32(c, obj + OBJ_POS_X) - rd32(c, RAM_SCROLL_VEL));
    Enemy_ScrollY_Regs(c, r, obj + OBJ_POS_Y);
    // Signed pixel test, left edge only: at -80 the body still lives, at -81 it goes.
    if (s16at(c, obj + OBJ_POS_X) < LEAVE_X) {
        wr8(c, obj + STATE, GONE);
        Obj_StartDying(c, obj);
        return 0;
    }
    // The drawn place is rebuilt from the world place each frame, so the wobble added further down
    // never accumulates.
    wr32(c, obj + OBJ_X, rd32(c, obj + OBJ_POS_X));
    wr32(c, obj + OBJ_Y, rd32(c, obj + OBJ_POS_Y));
    const uint8_t s = rd8(c, obj + STATE);
    if (s < INTACT || s > AT_REST) return -1;
    tq_set_low_word(&r->d[0], s);

    // The body enters the collision only while intact; sinking or at rest it just scrolls along.
    // The signed test on the hit points also catches damage that takes them below 0.
    if (s == INTACT) {
        Coll_AddEnemyHazard_Regs(c, r, obj);
        if (int32_t(rd32(c, obj + OBJ_HP)) <= 0) {
            Sound_PlayHooked(c, SOUND_BURST);
            // Neither spawn result is checked, so the body sinks even when an emitter got no slot.
            Obj_Spawn(c, obj, SMOKE_START, SHOT_GROUP_FIRST, GROUP_PAIR, 0);
            Enemy_Spawn_Regs(c, r, obj, DRIPS_START, SHOT_GROUP_FIRST, GROUP_PAIR, 0);
            Obj_0D0E04(c, obj, POINTS);
            set_frame(c, r, obj, SINKING_FRAME);
            wr8(c, obj + SINK_LEFT, SINK_FRAMES);
            wr8(c, obj + STATE, SINKING);
        }
    } else if (s == SINKING) {
        if (!Timer8_ReachedZero(c, obj + SINK_LEFT)) {
            // It sinks in the world; the wobble shows on its drawn place only.
            wr32(c, obj + OBJ_POS_Y, rd32(c, obj + OBJ_POS_Y) + SINK_STEP);
            int32_t dx, dy;
            r->a[1] = rd32(c, obj + OBJ_PARAM);
            if (Enemy_Curve_Regs(c, r, obj, &dx, &dy) < 0) return -1;
            wr32(c, obj + OBJ_X, rd32(c, obj + OBJ_X) + uint32_t(dx));
            wr32(c, obj + OBJ_Y, rd32(c, obj + OBJ_Y) + uint32_t(dy));
        } else {
            // The wreck frame needs a shifted origin. The drawn place was copied before this
            // shift, so it is copied again, or the wreck would show 14 pixels off for one frame.
            add_word(c, obj + OBJ_POS_X, REST_DX);
            add_word(c, obj + OBJ_POS_Y, REST_DY);
            wr32(c, obj + OBJ_X, rd32(c, obj + OBJ_POS_X));
            wr32(c, obj + OBJ_Y, rd32(c, obj + OBJ_POS_Y));
            set_frame(c, r, obj, WRECK_FRAME);
            wr8(c, obj + STATE, AT_REST);
        }
    }
    Obj_BlinkColour(c, obj);
    return 0;
}

int Obj_101FE6_Tick(native_ctx_t* c, uint32_t obj) {
    Obj_0CEDE4(c, obj, ROM_SHARED_RECORD);
    Obj_SetState(c, obj, COMPANION);
    return 0;
}

int Fn_101FF8(native_ctx_t* c, native_regs_t* r) {
    const uint32_t body = parent_of(c, r->a[0]);
    if (rd8(c, body + STATE) == GONE) {
        Obj_StartDying(c, r->a[0]);
        r->a[1] = body;
        return 0;
    }
    // The body never draws itself. A0 is switched to it, so the sprite comes from the body's frame
    // and drawn place, wobble included, and not from the companion's own fields.
    r->a[0] = body;
    return Obj_DrawSprite_Regs(c, r, body);
}

// ---- the smoke ----------------------------------------------------------------------------------

int Fn_102010(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0], body = parent_of(c, obj);
    // The set-up runs as a subroutine call: its return address stays below the stack.
    wr32(c, r->a[7] - 4, SMOKE_RETURN);
    Obj_InitMoverB(c, obj, SMOKE_RECORD);
    place_from(c, obj, body, SMOKE_DX, SMOKE_DY);
    wr8(c, obj + FRAMES_LEFT, SMOKE_FRAMES);
    // A count of 1 makes the emitter's first MAIN frame send a puff at once.
    wr8(c, obj + NEXT_PUFF, 1);
    r->a[1] = body;
    Obj_SetState(c, obj, SMOKE);
    return 0;
}

int Fn_10204A(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    scroll_drawn(c, r, obj);
    if (Timer8_ReachedZero(c, obj + FRAMES_LEFT)) {
        Obj_StartDying(c, obj);
        return 0;
    }
    // The puff is due on the frame that finds 1. Reloaded with 10, the count is found at 10, 9 and
    // so on down to 1, so puffs come 10 frames apart.
    const uint8_t t = rd8(c, obj + NEXT_PUFF);
    wr8(c, obj + NEXT_PUFF, uint8_t(t - 1));
    if (t != 1) return 0;
    wr8(c, obj + NEXT_PUFF, PUFF_PERIOD);
    // Inverting the byte alternates the kinds: 0 becomes 255 and gives the first kind, 255 becomes
    // 0 and gives the second. This holds only while the byte is 0 or 255.
    const uint8_t kind = uint8_t(~rd8(c, obj + PUFF_KIND));
    wr8(c, obj + PUFF_KIND, kind);
    Enemy_Spawn_Regs(c, r, obj, kind ? PUFF_A_START : PUFF_B_START, SHOT_GROUP_FIRST, GROUP_PAIR, 0);
    return 0;
}

int Fn_1020B6(native_ctx_t* c, native_regs_t* r) { return puff_start(c, r, PUFF_A_LIST, PUFF_A_DX, PUFF_A); }

int Fn_102198(native_ctx_t* c, native_regs_t* r) { return puff_start(c, r, PUFF_B_LIST, PUFF_B_DX, PUFF_B); }

int Fn_1021C8(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    scroll_drawn(c, r, obj);
    // One pixel to the right each frame, on top of the scroll.
    add_word(c, obj + OBJ_X, 1);
    return step_and_draw(c, r, obj, true);
}

// ---- the drips ----------------------------------------------------------------------------------

int Fn_102278(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0], body = parent_of(c, obj);
    Obj_0CEDE4(c, obj, ROM_SHARED_RECORD);
    wr8(c, obj + FRAMES_LEFT, DRIP_FRAMES);
    // The level is taken once from the body's drawn y and from then on only scrolls, so it stays
    // put in the world while the body sinks toward it. Early drips fall about 112 - 8 = 104
    // pixels, 52 frames at 2 a frame; later ones fall less.
    wr32(c, obj + LEVEL, rd32(c, body + OBJ_Y));
    add_word(c, obj + LEVEL, DRIP_LEVEL_DY);
    r->a[1] = body;
    Obj_SetState(c, obj, DRIPS);
    return 0;
}

int Fn_1022A0(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0], body = parent_of(c, obj);
    r->a[4] = body;
    // Tested before anything else, so no drip is placed from a body that has ended.
    if (rd8(c, body + STATE) == GONE) {
        Obj_StartDying(c, obj);
        return 0;
    }
    Enemy_ScrollY_Regs(c, r, obj + LEVEL);
    if (Timer8_ReachedZero(c, obj + FRAMES_LEFT)) {
        Obj_StartDying(c, obj);
        return 0;
    }
    if (Enemy_Next4Way_Regs(c, r) > DRIP_CHANCE) return 0;
    const uint32_t drip = Enemy_Spawn_Regs(c, r, obj, DRIP_START, ENEMY_GROUP_FIRST, GROUP_PAIR, 0);
    if (drip == OBJ_NONE) return 0;
    r->a[1] = drip;
    // Placed at the body, not at the emitter, whose own position is never set here. The drip's
    // start relies on this place and on the handed level, so both are written right after the
    // spawn.
    place_from(c, drip, body, DRIP_DX, DRIP_DY);
    wr32(c, drip + HANDED_LEVEL, rd32(c, obj + LEVEL));
    return 0;
}

int Fn_102310(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    r->a[2] = Obj_SeedFromParams(c, obj, ROM_SHARED_RECORD);
    wr32(c, obj + LEVEL, rd32(c, obj + HANDED_LEVEL));
    // The low two bits pick one of four lists. This draw comes before the jitter's; swapping them
    // would change which random number serves which purpose.
    Obj_SetAnim_Regs(c, r, obj, rd32(c, ROM_DRIP_LISTS + 4 * (Rng_Mix1D60(c) & 3)));
    r->d[0] = Rng_Mix1D60(c);
    // Gives -16 to 15: a draw ending in 5 in its low five bits becomes -11. With the 48 pixels
    // from the emitter a drip starts 32 to 63 pixels right of the body's x.
    const uint16_t jitter = uint16_t((r->d[0] & 31) - 16);
    add_word(c, obj + OBJ_X, int16_t(jitter));
    tq_set_low_word(&r->d[0], jitter);
    wr8(c, obj + OBJ_COLOUR, DRIP_COLOUR);
    Obj_SetState(c, obj, DRIP);
    return 0;
}

int Fn_102358(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    wr32(c, obj + OBJ_X, rd32(c, obj + OBJ_X) - rd32(c, RAM_SCROLL_VEL));
    const uint32_t sy = rd32(c, RAM_SCROLL_VEL_Y);
    wr32(c, obj + OBJ_Y, rd32(c, obj + OBJ_Y) - sy);
    // Drip and level scroll by the same amount, so only the fall closes the gap between them.
    wr32(c, obj + LEVEL, rd32(c, obj + LEVEL) - sy);
    const int16_t y = s16at(c, obj + OBJ_Y);
    r->d[0] = (sy & 0xFFFF0000) | uint16_t(y);
    // Past its level it is gone.
    if (s16at(c, obj + LEVEL) < y) {
        Obj_StartDying(c, obj);
        return 0;
    }
    add_word(c, obj + OBJ_Y, DRIP_FALL);
    return step_and_draw(c, r, obj, false);
}

TQ_WRAP_FN(101E68)
TQ_WRAP_OBJ(101FE6, Obj_101FE6_Tick)
TQ_WRAP_FN(101FF8)
TQ_WRAP_FN(102010)
TQ_WRAP_FN(10204A)
TQ_WRAP_FN(1020B6)
TQ_WRAP_FN(102198)
TQ_WRAP_FN(1021C8)
TQ_WRAP_FN(102278)
TQ_WRAP_FN(1022A0)
TQ_WRAP_FN(102310)
TQ_WRAP_FN(102358)

namespace {

constexpr native_entry_t ROWS[] = {
    TQ_ROW_FN(101E68), TQ_ROW_OBJ(101FE6), TQ_ROW_FN(101FF8), TQ_ROW_FN(102010), TQ_ROW_FN(10204A), TQ_ROW_FN(1020B6),
    TQ_ROW_FN(102198), TQ_ROW_FN(1021C8), TQ_ROW_FN(102278), TQ_ROW_FN(1022A0), TQ_ROW_FN(102310), TQ_ROW_FN(102358),
};

}  // namespace

// The row count is taken from the array, so a row added to ROWS needs no change here.
const tq_native_group_t tq_rows_fn_101E68 = {"fn_101E68", TQ_SUB_STAGE_ENEMIES_3, ROWS, std::size(ROWS), nullptr, 0};
