// The hopping gunner: jumps in arcs under gravity and lands on the terrain;
// after its hops it turns to face a player above it, or fires a volley from
// its muzzle table when one is there and the terrain in front is clear.
// The strong variant (a base colour) jumps higher, hops once and fires three
// shots a muzzle.
#include <array>

#include "game/core/collision.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_pool.h"
#include "game/core/sprite.h"
#include "game/enemies/stage_enemies_1/enemy_common.h"
#include "game/enemies/stage_enemies_1/gunner_flyers.h"
#include "game/enemies/stage_enemies_1/obj_0D6BD8.h"
#include "game/enemies/stage_enemies_1/stat_steps.h"
#include "game/enemies/stage_enemies_1/swarm_launchers.h"
#include "game/objects/obj_0CDDA6.h"
#include "game/objects/obj_0D901A.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {

// The state handed to Stat_EndIfDead; its tick, Obj_D70A0_Tick, only frees the object.
constexpr uint32_t GUNNER_END = 0x0D70A0;
// These lists are read as 16-bit words through the byte offset in OBJ_ANIM_LIST, so stepping to
// the next entry adds 2. A positive word lets the state run on; zero and negative words are
// markers that each state reads in its own way.
constexpr uint32_t LIST_LANDING = 0x0D70EA, LIST_TURNING = 0x0D7112, LIST_FIRING = 0x0D7148;
constexpr uint32_t ROM_FIRING_X = 0x0D71DC, ROM_FIRING_Y = 0x0D71E0;
constexpr uint32_t FRAME_RISING = 0x0651B0, FRAME_FALLING = 0x065204;

enum : uint32_t {
    G_LEFT = OBJ_TIMER,  // s16 hops before deciding; frames of a volley
    G_SHOT_DELAY = 34,   // s16
    G_VEL_X = 84,        // s32 16.16
    G_VEL_Y = 88,
    G_DIR = 100,         // u8 bit 0 mirrors horizontally, bit 1 vertically
};
constexpr uint8_t DIR_H = 0x01, DIR_V = 0x02;
// In 16.16 these are half a pixel per frame gained each frame, and a fall of at most 8 pixels a
// frame.
constexpr int32_t GRAVITY = 0x8000, FALL_LIMIT = 0x80000;

int16_t centre_x(native_ctx_t* c, uint32_t obj) { return Flyer_BoxCentre(c, obj, false); }
int16_t centre_y(native_ctx_t* c, uint32_t obj) { return Flyer_BoxCentre(c, obj, true); }
// The cursor is sign-extended because start_volley sets it to -2, which must reach the word before
// the list and not one 65534 bytes on.
int16_t cursor_count(native_ctx_t* c, uint32_t obj, uint32_t list) {
    return s16at(c, list + ext_l(rd16(c, obj + OBJ_ANIM_LIST)));
}
bool terrain(native_ctx_t* c, uint32_t obj, uint16_t px, uint16_t py) { return Obj_0D70AE(c, obj, px, py) != 0; }

// Pass two_hops as false only to carry on a hop count already running; true starts a new one. The
// strong variant resets its count to 1 either way, so its next landing always leads to decide.
void jump(native_ctx_t* c, uint32_t obj, bool two_hops) {
    if (two_hops) wr16(c, obj + G_LEFT, 2);
    uint16_t angle = 0xB000;
    int16_t speed = 32;
    if (rd8(c, obj + OBJ_BASE_COLOUR) != 0) {
        angle = 0xA800;
        speed = 36;
        wr16(c, obj + G_LEFT, 1);
    }
    wr16(c, obj + OBJ_ANGLE, angle);
    wr16(c, obj + OBJ_SPEED, uint16_t(speed));
    // The high byte of the angle indexes the sine table, and a quarter turn (64) further on gives
    // the cosine. For 0xB000 the indices are 176 and 240, both negative, so the stored jump goes
    // up and left; the airborne tick mirrors it by G_DIR. The index a + 64 isn't wrapped, so an
    // angle of 0xC000 or more would read past 255.
    const uint32_t a = angle >> 8;
    wr32(c, obj + G_VEL_X, uint32_t(int32_t(speed) * s16at(c, ROM_SINE + 2 * (a + 64))));
    wr32(c, obj + G_VEL_Y, uint32_t(int32_t(speed) * s16at(c, ROM_SINE + 2 * a)));
    Obj_SetState(c, obj, HOP_GUNNER_AIRBORNE);
}

// Off the play area the gunner is freed; true when it was.
bool freed_off_area(native_ctx_t* c, uint32_t obj) {
    // The unsigned wrap makes each test a two-sided range: x from -120 to 500 and y from -80 to
    // 232. An x of -121 becomes 65535 and fails.
    if (uint16_t(rd16(c, obj + OBJ_X) + 120u) <= 620 && uint16_t(rd16(c, obj + OBJ_Y) + 80u) <= 312) return false;
    Obj_Free(c, obj);
    return true;
}

// The common opening of the airborne, landed and turning states: 1 when the
// state is over (ended, caught or freed), with *result the state's result.
int opening(native_ctx_t* c, uint32_t obj, int* result) {
    *result = 0;
    // Death is tested before the vortex, and both before the area, so a destroyed gunner outside
    // the area still ends by its own path. After a 1 the caller must return at once, since the
    // object may be freed.
    if (Stat_EndIfDead(c, obj, GUNNER_END)) return 1;
    if (Stat_CatchIfVortex(c, obj, 0, result)) return 1;
    return freed_off_area(c, obj) ? 1 : 0;
}

// Used by the landed, turning and firing states. It applies the scroll but not G_VEL_X or G_VEL_Y,
// so the leftover jump velocity has no effect on the ground. A negative draw result makes the
// callers return -1.
int grounded_frame(native_ctx_t* c, uint32_t obj) {
    Obj_0D0DC2(c, obj);
    Obj_SubScrollVel(c, obj);
    wr8(c, obj + OBJ_FLIP, rd8(c, obj + G_DIR));
    Obj_BlinkColour(c, obj);
    return Obj_DrawSprite(c, obj);
}

// Selects the on-screen test: near for the step start_volley runs itself, firing for the steps run
// by the firing state.
enum class Screen { near, firing };

bool centre_in_test(native_ctx_t* c, uint32_t obj, Screen s) {
    if (s == Screen::firing) {
        int16_t tested;
        return Swarm_CentreOnScreen(c, obj, &tested);
    }
    // Accepts centres with x from 16 to 304 and y from 16 to 216.
    return uint16_t(centre_x(c, obj) - 16) <= 288 && uint16_t(centre_y(c, obj) - 16) <= 200;
}

// One shot (three for the strong variant) from muzzle m, mirrored by the facing.
void fire(native_ctx_t* c, uint32_t obj, uint32_t m) {
    // A muzzle word packs a signed x offset, a signed y offset and a 16-bit angle, from the top
    // byte down.
    uint16_t a = uint16_t(m);
    int8_t ox = int8_t(m >> 24), oy = int8_t(m >> 16);
    const uint8_t dir = rd8(c, obj + G_DIR);
    // A horizontal mirror turns the angle into half a turn minus itself: 0x9000 becomes 0xF000.
    // The vertical one negates it, so 0xF000 becomes 0x1000. The matching offset changes sign with
    // it.
    if (dir & DIR_H) a = uint16_t(-0x8000 - a), ox = int8_t(-ox);
    if (dir & DIR_V) a = uint16_t(-a), oy = int8_t(-oy);
    // The mirror runs about the point (40, 32), which is added only after the signs are settled:
    // an x offset of 10 gives 50, or 30 when mirrored.
    const uint32_t offsets = uint32_t(uint8_t(ox + 40)) << 24 | uint32_t(uint8_t(oy + 32)) << 16;
    Obj_Spawn(c, obj, SHOT_STATE_AT_PARENT, SHOT_GROUP_FIRST, GROUP_PAIR, offsets | a);
    if (rd8(c, obj + OBJ_BASE_COLOUR) == 0) return;
    // The side shots lie 0x0800, or 11.25 degrees, either side of the first. The cast to 16 bits
    // keeps a wrapped angle from carrying into the y offset.
    Obj_Spawn(c, obj, SHOT_STATE_AT_PARENT, SHOT_GROUP_FIRST, GROUP_PAIR, offsets | uint16_t(a + 0x0800));
    Obj_Spawn(c, obj, SHOT_STATE_AT_PARENT, SHOT_GROUP_FIRST, GROUP_PAIR, offsets | uint16_t(a - 0x0800));
}

// One frame of a volley. While the cursor rests on a marker the shot delay counts down; when it
// runs out, the marker picks the muzzle and the cursor moves on.
int volley_step(native_ctx_t* c, uint32_t obj, Screen s) {
    if (Obj_AnimFrameStep(c, obj, LIST_FIRING) < 0) return -1;
    const int16_t t = cursor_count(c, obj, LIST_FIRING);
    if (t <= 0) {
        const int16_t delay = s16(rd16(c, obj + G_SHOT_DELAY) - 1u);
        wr16(c, obj + G_SHOT_DELAY, uint16_t(delay));
        if (delay <= 0) {
            const int16_t base = s16(rd16(c, RAM_RANK_WORD) * 8u + 3072u);
            // The delay shrinks with the rank word: 30 - 18 = 12 at rank 0 and 30 - 30 = 0 at 256.
            // From there a marker fires on the first frame it is read.
            wr16(c, obj + G_SHOT_DELAY, uint16_t(30 - ((int32_t(base) * 384) >> 16)));
            // Markers 0 to -5 step to the next word; -6 or lower starts the list again. The muzzle
            // index is the marker plus 6, so 0 picks entry 6 and -6 picks entry 0.
            if (t >= -5)
                wr16(c, obj + OBJ_ANIM_LIST, uint16_t(rd16(c, obj + OBJ_ANIM_LIST) + 2));
            else
                wr16(c, obj + OBJ_ANIM_LIST, 0);
            // A marker below -6 reads before the table, as the game does.
            const uint32_t m = rd32(c, HOP_GUNNER_ROM_MUZZLES + uint32_t(4 * (int32_t(t) + 6)));
            // Off screen the shot is dropped and the gunner hops. Returning here matters, as the
            // countdown below would take one from the hop count that jump has just stored in the
            // same field.
            if (!centre_in_test(c, obj, s)) {
                jump(c, obj, true);
                return 0;
            }
            fire(c, obj, m);
        } else if (s16at(c, obj + OBJ_X) <= 20) {
            jump(c, obj, true);
            return 0;
        }
    }
    // The volley ends on the frame that takes the count from 1 to 0, which makes 80 frames with
    // the one run by start_volley.
    const int16_t before = s16at(c, obj + G_LEFT);
    wr16(c, obj + G_LEFT, uint16_t(before - 1));
    if (s == Screen::near) {
        if (before > 1)
            Obj_SetState(c, obj, HOP_GUNNER_FIRING);
        else
            jump(c, obj, true);
    } else if (before - 1 != 0) {
        Obj_SetState(c, obj, HOP_GUNNER_FIRING);
    } else {
        jump(c, obj, true);
    }
    return 0;
}

// The cursor rests on the marker word before the firing list, so the first
// step fires at once.
int start_volley(native_ctx_t* c, uint32_t obj) {
    wr16(c, obj + OBJ_ANIM_LIST, uint16_t(-2));
    wr16(c, obj + OBJ_ANIM_TIMER, 0);
    // A delay of 0 drops to -1 on the first step, which counts as run out.
    wr16(c, obj + G_SHOT_DELAY, 0);
    wr16(c, obj + G_LEFT, 80);
    return volley_step(c, obj, Screen::near);
}

// Terrain right at the muzzle: hop on instead.
int volley_unless_wall(native_ctx_t* c, uint32_t obj) {
    if (terrain(c, obj, 40, 48)) {
        jump(c, obj, true);
        return 0;
    }
    return start_volley(c, obj);
}

// Hops done: face a player above, or fire, or hop on.
int decide(native_ctx_t* c, uint32_t obj) {
    const uint32_t target = rd32(c, RAM_TARGET_PLAYER);
    if (target == 0) {
        jump(c, obj, true);
        return 0;
    }
    // Measured from the point (40, 48) inside the gunner to the centre of the target's box.
    const int16_t dx = s16(centre_x(c, target) - rd16(c, obj + OBJ_X) - 40u);
    const int16_t dy = s16(centre_y(c, target) - rd16(c, obj + OBJ_Y) - 48u);
    uint8_t a = uint8_t(Obj_Atan2(c, dx, dy));
    if (rd8(c, obj + G_DIR) & DIR_V) a = uint8_t(-a);
    // Angles have 256 steps to a turn and y grows downwards, so 129 to 255 point up. A target
    // level with the gunner or below it makes it hop on. The negation above turns this round for a
    // vertically mirrored gunner.
    if (a <= 128) {
        jump(c, obj, true);
        return 0;
    }
    // Adding a quarter turn splits the upper half by sign: 193 to 255 give 1 (right), 129 to 192
    // give 0 (left), so straight up counts as left.
    const uint8_t side = int8_t(uint8_t(a + 64)) > 0 ? 1 : 0;
    if (side != (rd8(c, obj + G_DIR) & DIR_H)) {
        wr16(c, obj + OBJ_ANIM_LIST, 0);
        wr16(c, obj + OBJ_ANIM_TIMER, 0);
        Obj_SetState(c, obj, HOP_GUNNER_TURNING);
        return 0;
    }
    return volley_unless_wall(c, obj);
}

}  // namespace

int Obj_D6BD8_Tick(native_ctx_t* c, uint32_t obj) {
    int result;
    if (opening(c, obj, &result)) return result;
    Obj_0D0DC2(c, obj);
    Obj_SubScrollVel(c, obj);
    // Terrain met while rising stops the climb, and gravity then starts the fall from zero. This
    // must come before vy is read below.
    if (int32_t(rd32(c, obj + G_VEL_Y)) < 0 && terrain(c, obj, 24, 24)) wr32(c, obj + G_VEL_Y, 0);
    const uint8_t dir = rd8(c, obj + G_DIR);
    const int32_t vx = int32_t(rd32(c, obj + G_VEL_X)), vy = int32_t(rd32(c, obj + G_VEL_Y));
    // The stored velocity stays unmirrored and only the step is negated, so with DIR_V set gravity
    // pulls the gunner up the screen.
    wr32(c, obj + OBJ_X, rd32(c, obj + OBJ_X) + uint32_t(dir & DIR_H ? -vx : vx));
    wr32(c, obj + OBJ_Y, rd32(c, obj + OBJ_Y) + uint32_t(dir & DIR_V ? -vy : vy));
    wr32(c, obj + G_VEL_Y, uint32_t(vy + GRAVITY < FALL_LIMIT ? vy + GRAVITY : FALL_LIMIT));
    wr32(c, obj + OBJ_FRAME, int32_t(rd32(c, obj + G_VEL_Y)) < 0 ? FRAME_RISING : FRAME_FALLING);
    wr8(c, obj + OBJ_FLIP, dir);
    Obj_BlinkColour(c, obj);
    if (Obj_DrawSprite(c, obj) < 0) return -1;
    // The foot test follows the move and ignores the sign of the velocity. The cursor and timer
    // are cleared so that the landing list starts at its first word.
    if (terrain(c, obj, 32, 64)) {
        wr16(c, obj + OBJ_ANIM_LIST, 0);
        wr16(c, obj + OBJ_ANIM_TIMER, 0);
        Obj_SetState(c, obj, HOP_GUNNER_LANDED);
    } else {
        Obj_SetState(c, obj, HOP_GUNNER_AIRBORNE);
    }
    return 0;
}

int Obj_D6CEC_Tick(native_ctx_t* c, uint32_t obj) {
    int result;
    if (opening(c, obj, &result)) return result;
    if (grounded_frame(c, obj) < 0) return -1;
    if (Obj_AnimFrameStep(c, obj, LIST_LANDING) < 0) return -1;
    const int16_t e = cursor_count(c, obj, LIST_LANDING);
    if (e > 0) {
        Obj_SetState(c, obj, HOP_GUNNER_LANDED);
        return 0;
    }
    if (e < 0) {
        jump(c, obj, false);
        return 0;
    }
    // Stepping past the zero marker makes one landing count one hop. With a count of 2, the first
    // landing leaves 1 and the list runs on to its negative marker, which jumps again; the second
    // landing decides.
    wr16(c, obj + OBJ_ANIM_LIST, uint16_t(rd16(c, obj + OBJ_ANIM_LIST) + 2));
    const int16_t before = s16at(c, obj + G_LEFT);
    wr16(c, obj + G_LEFT, uint16_t(before - 1));
    if (before > 1) {
        Obj_SetState(c, obj, HOP_GUNNER_LANDED);
        return 0;
    }
    return decide(c, obj);
}

int Obj_D6DCC_Tick(native_ctx_t* c, uint32_t obj) {
    int result;
    if (opening(c, obj, &result)) return result;
    if (grounded_frame(c, obj) < 0) return -1;
    if (Obj_AnimFrameStep(c, obj, LIST_TURNING) < 0) return -1;
    const int16_t e = cursor_count(c, obj, LIST_TURNING);
    if (e >= 0) {
        // The facing flips once, at the zero marker partway through the list. The negative marker
        // then starts the volley without looking at the target again.
        if (e == 0) {
            wr8(c, obj + G_DIR, uint8_t(rd8(c, obj + G_DIR) ^ DIR_H));
            wr16(c, obj + OBJ_ANIM_LIST, uint16_t(rd16(c, obj + OBJ_ANIM_LIST) + 2));
        }
        Obj_SetState(c, obj, HOP_GUNNER_TURNING);
        return 0;
    }
    return volley_unless_wall(c, obj);
}

int Obj_D6E98_Tick(native_ctx_t* c, uint32_t obj) {
    if (Stat_EndIfDead(c, obj, GUNNER_END)) return 0;
    int result;
    if (Stat_CatchIfVortex(c, obj, 0, &result)) return result;
    const int16_t x = s16at(c, obj + OBJ_X), y = s16at(c, obj + OBJ_Y);
    // Firing has its own bounds in place of freed_off_area: two words per axis, lowest then
    // highest, both inclusive.
    if (x < s16at(c, ROM_FIRING_X) || x > s16at(c, ROM_FIRING_X + 2) || y < s16at(c, ROM_FIRING_Y) ||
        y > s16at(c, ROM_FIRING_Y + 2)) {
        Obj_Free(c, obj);
        return 0;
    }
    if (grounded_frame(c, obj) < 0) return -1;
    return volley_step(c, obj, Screen::firing);
}

int Obj_D70A0_Tick(native_ctx_t* c, uint32_t obj) {
    Obj_Free(c, obj);
    return 0;
}

TQ_WRAP_OBJ(0D6BD8, Obj_D6BD8_Tick)
TQ_WRAP_OBJ(0D6CEC, Obj_D6CEC_Tick)
TQ_WRAP_OBJ(0D6DCC, Obj_D6DCC_Tick)
TQ_WRAP_OBJ(0D6E98, Obj_D6E98_Tick)
TQ_WRAP_OBJ(0D70A0, Obj_D70A0_Tick)

namespace {
constexpr native_entry_t ROWS[] = {TQ_ROW_OBJ(0D6BD8), TQ_ROW_OBJ(0D6CEC), TQ_ROW_OBJ(0D6DCC), TQ_ROW_OBJ(0D6E98),
                                   TQ_ROW_OBJ(0D70A0)};
}  // namespace

const tq_native_group_t tq_rows_obj_0D6BD8 = {"obj_0D6BD8", TQ_SUB_STAGE_ENEMIES_1, ROWS, std::size(ROWS), nullptr, 0};
