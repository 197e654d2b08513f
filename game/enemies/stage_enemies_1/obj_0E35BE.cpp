// The six-shot burst of the turret walkers and its shots, with the gun
// turning every turret walker shares. The burst charges in the gun's
// direction, fires its shots two frames apart, then holds the walker in its
// cool-down for 30 frames.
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
#include "game/enemies/stage_enemies_1/ground_guns.h"
#include "game/enemies/stage_enemies_1/obj_0E35BE.h"
#include "game/objects/obj_0DBDA2.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {

// Runs a burst object that a turret walker spawns, and the shots it releases, and gives the
// walkers their shared gun turning. The burst copies the walker's gun angle once at its start,
// plays a charge animation, then spawns shots that take their angle from that copy. It steers the
// walker through the walker's sub-state byte: COOLING after the last shot, WALKING once the
// cool-down is over. In the other direction, a walker marked GONE ends the burst, while shots
// already released fly on by themselves.
constexpr uint32_t CHARGE_ANIMS = 0x0E373C;      // longs by direction
constexpr uint32_t FIRE_ANIMS = 0x0E377C;        // longs by direction
constexpr uint32_t SHOT_START = 0x0E3C48;

// The burst and its shots both keep their angle at this offset; a shot copies it from its burst.
constexpr uint32_t BURST_ANGLE = 88;   // s32 copy of the walker's gun angle
constexpr uint32_t SHOTS_LEFT = 33;    // u8
constexpr uint32_t COUNTDOWN = OBJ_AUX;     // u8
constexpr uint32_t SHOT_NUMBER = 16;   // u8, until the shot's frame replaces it
constexpr uint32_t SHOT_VEL_X = 80, SHOT_VEL_Y = 84;  // s32 16.16

// The start tick sets no sub-state, so a new burst relies on this byte being 0 to begin with the
// charge.
enum : uint8_t { BURST_CHARGING = 0, BURST_FIRING = 1, BURST_OVER = 2, BURST_COOLING = 3 };
// These must match the walker's own values. The missing 2 is its firing sub-state, which the
// walker sets itself when its burst spawns.
enum : uint8_t { WALKER_GONE = 0, WALKER_WALKING = 1, WALKER_COOLING = 3 };

constexpr uint8_t SHOTS = 6;
constexpr uint8_t SHOT_GAP = 2;
constexpr uint8_t COOL_DOWN = 30;
constexpr uint32_t LAUNCH_REACH = 18, SHOT_SPEED = 35;
constexpr uint8_t COLL_TAKES_NO_DAMAGE = 0x02;

uint32_t pixels(int32_t n) { return uint32_t(n) << 16; }
uint8_t sub_of(native_ctx_t* c, uint32_t obj) { return rd8(c, obj + GROUND_SUBSTATE); }
void set_sub(native_ctx_t* c, uint32_t obj, uint8_t s) { wr8(c, obj + GROUND_SUBSTATE, s); }

// The long of a per-direction table for the integer word of the angle at `at`.
uint32_t by_direction(native_ctx_t* c, uint32_t table, uint32_t at) {
    // The direction table gives a signed byte offset, not an index, so it is added without
    // scaling: an offset of 8 picks the third long.
    const int16_t off = s16at(c, ROM_ANIM_DIR_OFFS + 2u * rd16(c, at));
    return rd32(c, table + uint32_t(int32_t(off)));
}

// A degree table's long at a signed index.
uint32_t by_degree(native_ctx_t* c, uint32_t table, int16_t d) { return rd32(c, table + uint32_t(4 * int32_t(d))); }

// The charge and the six shots; negative when a shot finds no record or a draw declines.
int burst_work(native_ctx_t* c, uint32_t obj, uint32_t walker) {
    const uint32_t count = obj + COUNTDOWN;
    switch (sub_of(c, obj)) {
    case BURST_CHARGING:
        Obj_StepScript(c, obj);
        // The charge lasts until the behaviour timer reaches 0. The firing animation then starts
        // on this frame, but the first shot waits for the next one.
        if (rd16(c, obj + OBJ_BEHAVIOUR_TIMER) != 0) return Obj_DrawSprite(c, obj);
        Obj_SetAnim(c, obj, by_direction(c, FIRE_ANIMS, obj + BURST_ANGLE));
        if (Obj_DrawSprite(c, obj) < 0) return -1;
        set_sub(c, obj, BURST_FIRING);
        Sound_PlayHooked(c, SOUND_CHARGE_HUM);
        return 0;
    case BURST_FIRING: {
        Obj_StepScript(c, obj);
        if (Obj_DrawSprite(c, obj) < 0) return -1;
        const uint8_t was = rd8(c, count);
        wr8(c, count, uint8_t(was - 1));
        // The value before the decrement is tested, so a count of 1 fires now. With a gap of 2 the
        // next frame only counts and the one after fires, which puts the six shots on firing
        // frames 1, 3, 5, 7, 9 and 11.
        if (was != 1) return 0;
        const uint32_t shot = Obj_Spawn(c, obj, SHOT_START, SHOT_GROUP_FIRST, GROUP_PAIR, 0);
        if (shot == OBJ_NONE) return -1;
        const uint8_t left = rd8(c, obj + SHOTS_LEFT);
        wr8(c, shot + SHOT_NUMBER, left);
        wr8(c, obj + SHOTS_LEFT, uint8_t(left - 1));
        if (uint8_t(left - 1) != 0) wr8(c, count, SHOT_GAP);
        else set_sub(c, obj, BURST_OVER);
        return 0;
    }
    case BURST_OVER:
        wr8(c, count, COOL_DOWN);
        // The walker leaves its firing sub-state here, so it can move and turn its gun again, but
        // while COOLING its aim code keeps the firing delay at 0.
        set_sub(c, walker, WALKER_COOLING);
        set_sub(c, obj, BURST_COOLING);
        return 0;
    case BURST_COOLING: {
        const uint8_t was = rd8(c, count);
        wr8(c, count, uint8_t(was - 1));
        // Reached on the 30th cooling frame. The off-screen flag serves as the end signal, which
        // the calling tick tests right after this returns.
        if (was == 1) {
            set_sub(c, walker, WALKER_WALKING);
            wr8(c, obj + OBJ_FLAGS, rd8(c, obj + OBJ_FLAGS) | OBJ_FL_OFFSCREEN);
        }
        return 0;
    }
    default:
        return -1;
    }
}

}  // namespace

void Walker_TurnGun(native_ctx_t* c, uint32_t obj, uint32_t rec, uint32_t anim_set) {
    Obj_TurnToAim(c, obj, rec);
    // The gun angle is read after the turn, so the animation matches the new direction.
    Obj_SetAnimByDir(c, obj, anim_set, rd16(c, obj + WALKER_GUN_ANGLE));
}

void Walker_AimAndTurn(native_ctx_t* c, uint32_t obj, uint32_t rec, uint32_t anim_set) {
    Enemy_Aim(c, obj, rec);
    Walker_TurnGun(c, obj, rec, anim_set);
}

int Obj_E35BE_Tick(native_ctx_t* c, uint32_t obj) {
    const uint32_t walker = rd32(c, obj + OBJ_PARENT);
    wr32(c, obj + BURST_ANGLE, rd32(c, walker + WALKER_GUN_ANGLE));
    wr32(c, obj + OBJ_X, rd32(c, walker + OBJ_X));
    wr32(c, obj + OBJ_Y, rd32(c, walker + OBJ_Y));
    Obj_0CEDE4(c, obj, ROM_PART_RECORD);
    Obj_SetAnim(c, obj, by_direction(c, CHARGE_ANIMS, obj + BURST_ANGLE));
    // Higher ranks skip part of the charge.
    const uint32_t skip = rd32(c, BURST_CHARGE_SKIP_BY_RANK + 4u * (rd8(c, RAM_RANK_BYTE) >> 4));
    // The skip is in bytes and moves the script pointer, so it has to follow Obj_SetAnim, which
    // starts the charge script.
    wr32(c, obj + OBJ_BEHAVIOUR, rd32(c, obj + OBJ_BEHAVIOUR) + skip);
    const uint32_t muzzle = rd32(c, obj + OBJ_FIRE_POINT);
    // Here the fire point holds the address of an x and a y word. Adding them to the whole-pixel
    // words wraps at 16 bits, so 100 plus 0xFFF8 gives 92.
    wr16(c, obj + OBJ_X, uint16_t(rd16(c, obj + OBJ_X) + rd16(c, muzzle)));
    wr16(c, obj + OBJ_Y, uint16_t(rd16(c, obj + OBJ_Y) + rd16(c, muzzle + 2)));
    wr8(c, obj + SHOTS_LEFT, SHOTS);
    // A countdown of 1 makes the first firing frame release a shot without a gap.
    wr8(c, obj + COUNTDOWN, 1);
    Obj_SetState(c, obj, BURST_STATE_MAIN);
    return 0;
}

int Obj_E3624_Tick(native_ctx_t* c, uint32_t obj) {
    const uint32_t walker = rd32(c, obj + OBJ_PARENT);
    // Must come before burst_work, which writes the walker's sub-state and could turn GONE back
    // into COOLING or WALKING.
    if (sub_of(c, walker) == WALKER_GONE) {
        Obj_StartDying(c, obj);
        return 0;
    }
    Obj_SubScrollVel(c, obj);
    if (burst_work(c, obj, walker) < 0) return -1;
    if (rd8(c, obj + OBJ_FLAGS) & OBJ_FL_OFFSCREEN) Obj_StartDying(c, obj);
    return 0;
}

// The direction comes from the shot's frame entry, picked by its number and
// the gun angle, not from the gun angle itself.
int Obj_E3C48_Tick(native_ctx_t* c, uint32_t obj) {
    // Read before anything else, because the frame set further down overwrites this field.
    const uint8_t number = rd8(c, obj + SHOT_NUMBER);
    const uint32_t burst = rd32(c, obj + OBJ_PARENT);
    const uint32_t walker = rd32(c, burst + OBJ_PARENT);
    wr32(c, obj + BURST_ANGLE, rd32(c, burst + BURST_ANGLE));
    // Measured from the walker and not from the burst, whose own position has already been moved
    // to the muzzle.
    wr32(c, obj + OBJ_X, rd32(c, walker + OBJ_X) + pixels(8));
    wr32(c, obj + OBJ_Y, rd32(c, walker + OBJ_Y) + pixels(5));
    Obj_0CEDE4(c, obj, BURST_SHOT_RECORD);
    wr8(c, obj + OBJ_FLAGS, rd8(c, obj + OBJ_FLAGS) | OBJ_FL_OFFSCREEN_CHECK);
    // The burst numbers its shots 6 down to 1, so the first one reads its frame set at 0x0E3DAA +
    // 24 = 0x0E3DC2.
    Obj_0CFA7C(c, obj, rd32(c, BURST_SHOT_FRAME_SETS + 4u * number), rd16(c, obj + BURST_ANGLE));
    // In a shot's frame entry the fire point's high word is a heading in degrees, used for both
    // the launch offset and the velocity.
    const int16_t h = s16at(c, obj + OBJ_FIRE_POINT);
    wr32(c, obj + OBJ_POS_X, rd32(c, obj + OBJ_POS_X) + LAUNCH_REACH * by_degree(c, MOVE_DIR_X1, h));
    wr32(c, obj + OBJ_POS_Y, rd32(c, obj + OBJ_POS_Y) + LAUNCH_REACH * by_degree(c, MOVE_DIR_Y1, h));
    wr32(c, obj + SHOT_VEL_X, SHOT_SPEED * by_degree(c, MOVE_STEP_X, h));
    wr32(c, obj + SHOT_VEL_Y, SHOT_SPEED * by_degree(c, MOVE_STEP_Y, h));
    // Copied after the launch offset is added, so the first draw shows the shot at its launch
    // point.
    wr32(c, obj + OBJ_X, rd32(c, obj + OBJ_POS_X));
    wr32(c, obj + OBJ_Y, rd32(c, obj + OBJ_POS_Y));
    if (Obj_DrawSprite(c, obj) < 0) return -1;
    wr8(c, obj + OBJ_COLL_FLAGS, rd8(c, obj + OBJ_COLL_FLAGS) & ~COLL_TAKES_NO_DAMAGE);
    Obj_SetState(c, obj, BURST_SHOT_MAIN);
    return 0;
}

int Obj_E3CDA_Tick(native_ctx_t* c, uint32_t obj) {
    if (Obj_InVortex(c, obj)) return Obj_ExplodeTick(c, obj);
    if (int32_t(rd32(c, obj + OBJ_HP)) <= 0 || Enemy_ClearAll(c)) {
        // The impact is optional: its result is ignored and the shot ends even when no record is
        // free.
        Obj_Spawn(c, obj, IMPACT_SMALL, SHOT_GROUP_FIRST, GROUP_PAIR, 0);
        Obj_StartDying(c, obj);
        return 0;
    }
    wr32(c, obj + OBJ_POS_X, rd32(c, obj + OBJ_POS_X) + rd32(c, obj + SHOT_VEL_X) - rd32(c, RAM_SCROLL_VEL));
    wr32(c, obj + OBJ_POS_Y, rd32(c, obj + OBJ_POS_Y) + rd32(c, obj + SHOT_VEL_Y) - rd32(c, RAM_SCROLL_VEL_Y));
    Obj_FlagOffscreen(c, obj);
    // Tested before the drawing position is updated, so a shot that has left the screen is neither
    // probed against terrain nor drawn.
    if (rd8(c, obj + OBJ_FLAGS) & OBJ_FL_OFFSCREEN) {
        Obj_StartDying(c, obj);
        return 0;
    }
    wr32(c, obj + OBJ_X, rd32(c, obj + OBJ_POS_X));
    wr32(c, obj + OBJ_Y, rd32(c, obj + OBJ_POS_Y));
    if (Terrain_TestPoint(c, uint16_t(rd16(c, obj + OBJ_X) + 8), uint16_t(rd16(c, obj + OBJ_Y) + 8))) {
        Obj_StartDying(c, obj);
        return 0;
    }
    // Comes after the terrain test, so a shot that ends on terrain adds no hazard in that frame.
    Coll_AddHazard(c, obj);
    return Obj_DrawSprite(c, obj);
}

TQ_WRAP_OBJ(0E35BE, Obj_E35BE_Tick)
TQ_WRAP_OBJ(0E3624, Obj_E3624_Tick)
TQ_WRAP_OBJ(0E3C48, Obj_E3C48_Tick)
TQ_WRAP_OBJ(0E3CDA, Obj_E3CDA_Tick)

namespace {

constexpr native_entry_t ROWS[] = {TQ_ROW_OBJ(0E35BE), TQ_ROW_OBJ(0E3624), TQ_ROW_OBJ(0E3C48), TQ_ROW_OBJ(0E3CDA)};

}  // namespace

const tq_native_group_t tq_rows_obj_0E35BE = {"obj_0E35BE", TQ_SUB_STAGE_ENEMIES_1, ROWS, std::size(ROWS), nullptr, 0};
