// Projectiles, particles and drones of the large objects. The shots end in
// the shared explosion; the drone ends in the game's own debris state or
// turns into its attack; all of them but the particle give way to the bomb
// vortex while it holds them.
#include "game/bosses/hand_coded_1/fn_120AEC.h"

#include <array>

#include "game/bosses/hand_coded_1/hand_boss.h"
#include "game/core/collision.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/rng.h"
#include "game/core/sounds.h"
#include "game/core/sprite.h"
#include "game/enemies/stage_enemies_1/enemy_common.h"
#include "game/flow/obj_11800C.h"
#include "game/objects/enemy_bullet.h"
#include "game/objects/obj_0CCCA2.h"
#include "game/objects/obj_13E4EE.h"
#include "game/objects/objects_rom.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {

// Runs one step of an object for each call: the handler takes the object from A0, updates its
// fields in emulated memory, and then names the next state, frees the object or hands it to an
// explosion. The rock moves through rising, waiting and falling, with both flights sharing
// rock_flight; the grenade, particle and drone each have a set-up step that fills the fields their
// running step relies on. The anchor and the boss's shutdown test link these objects to the boss.
// When a called routine declines, the handler returns -1 before it sets a next state, with its
// earlier writes left in place.
constexpr const hand_boss_state_t& HB = RAM_HAND_BOSS;

constexpr uint32_t ROCK_RISING = 0x120AEC, ROCK_WAITING = 0x120B44, ROCK_FALLING = 0x120B74;
constexpr uint32_t GRENADE = 0x120C44, PARTICLE = 0x120D30, DRONE = 0x120E72;
constexpr uint32_t WAKE = 0x121158, ATTACHED = 0x121254;
constexpr uint32_t DRONE_DOWN = 0x1210D2, DRONE_ATTACK = 0x120FD6;  // the game's own states

constexpr int16_t TOP_EXIT = -15, LAST_LINE = 231, LEFT_EXIT = -15;
constexpr int16_t EXPLOSION = 0;  // the effect behind 0x0CD444

// Rock.
constexpr uint16_t ROCK_WAIT = 60, ROCK_WAIT_SPREAD = 0xF;
constexpr int32_t ROCK_FALL_SCALE = 288;  // 18 pixels a frame at rank 128
constexpr uint16_t STRAIGHT_DOWN = 64;

// Grenade.
constexpr uint32_t GRENADE_FRAME = 0x294E8;
constexpr int16_t GRENADE_LAUNCH = 20, GRENADE_DX = -8, GRENADE_DY = -8;
// Added to a 16.16 speed, so 0x1C00 is 7168 / 65536, about 0.11 pixels a frame more each frame.
constexpr uint32_t GRAVITY = 0x1C00;
// Hit points are 16.16 as well: this is 1.0, and shot_down tests the whole long, so a fraction
// left over still counts as alive.
constexpr uint32_t ONE_HIT = 0x10000;

// Particle: it flies from left of the anchor into a box of the boss.
constexpr int16_t PARTICLE_START_DX = 30, PARTICLE_START_DY = 28;
constexpr int16_t PARTICLE_SPEED = 14;
constexpr uint16_t PARTICLE_ZOOM = 0xE8E8;
constexpr int16_t CATCH_LEFT = 12, CATCH_TOP = 10;
constexpr uint16_t CATCH_SIZE = 32;
// The middle of the catch window: 12 + 32 / 2 = 28 across and 10 + 32 / 2 = 26 down. Keep these in
// step with the CATCH values, or particles will steer off centre.
constexpr int16_t AIM_DX = 28, AIM_DY = 26;

// Drone.
constexpr int16_t DRONE_DX = -14, DRONE_DY = -12;
constexpr uint32_t DRONE_ATTACK_POWER = 0x27100000;  // 10000.0
constexpr uint32_t DRONE_HP = 0x140000;              // 20.0
constexpr uint16_t DRONE_POINTS = 200, DRONE_LIFE = 600, DRONE_SPEED = 4;
constexpr uint32_t DRONE_DEBRIS_KIND = 2;
constexpr int16_t WEAVE_BACK = 50;
// Byte offsets into LARGE_SHOT_ROM_DRONE_ANIM, kept in OBJ_ANIM_LIST, not frame counts or pixels.
constexpr uint16_t WEAVE_WIDE = 54, WEAVE_NARROW = 26;
constexpr int16_t DRONE_AIM_DX = 12, DRONE_AIM_DY = 12;
constexpr uint16_t DRONE_ATTACK_FRAMES = 14;
constexpr int32_t DRONE_ATTACK_TURN = 30, DRONE_ATTACK_SPEED = -30;
constexpr uint32_t DRONE_TURN = 34;  // s16 of the attack state
constexpr uint32_t FACES_RIGHT = 28, HEADING = 33;

// Wake spawner.
constexpr int16_t WAKE_TOP = 156, WAKE_BOTTOM = 200;
constexpr uint16_t WAKE_FRAMES = 70;
constexpr int16_t SPLASH_DROP = 22;
constexpr int16_t SPLASH_MIDDLE = 63;
constexpr uint16_t SPLASH_GROUP = ENEMY_GROUP_FIRST, SPLASH_GROUPS = GROUP_PAIR;
constexpr uint32_t SIDE_RIGHT = 0xF00;

// Attached part.
constexpr uint32_t LAST_ANCHOR_Y = 54;
constexpr uint8_t CMD1_SHOWN = 0x08;

int16_t px(native_ctx_t* c, uint32_t obj) { return s16at(c, obj + OBJ_X); }
int16_t py(native_ctx_t* c, uint32_t obj) { return s16at(c, obj + OBJ_Y); }
bool shot_down(native_ctx_t* c, uint32_t obj) { return int32_t(rd32(c, obj + OBJ_HP)) <= 0; }

// The explosion every shot here ends in.
void switch_cd3d6(native_ctx_t* c, uint32_t obj) { Obj_StartDeathEffect(c, obj, EXPLOSION); }

// The spawn argument's offsets are added to the preset +80/+82, and the
// object is placed at its parent plus them.
void FnAuto_InheritSpawnPosition(native_ctx_t* c, uint32_t obj) {
    Proj_PlaceAtParent(c, obj, s16at(c, obj + PROJ_OFFSET_X), s16at(c, obj + PROJ_OFFSET_Y));
}

// Takes both horizontal edges first, then both vertical ones: left, right, top, bottom. The edges
// are relative to the object, so 6, 23, 3, 20 spans x + 6 to x + 23 and y + 3 to y + 20.
void set_box(native_ctx_t* c, uint32_t obj, int16_t left, int16_t right, int16_t top, int16_t bottom) {
    wr16(c, obj + OBJ_BOX_LEFT, uint16_t(left));
    wr16(c, obj + OBJ_BOX_RIGHT, uint16_t(right));
    wr16(c, obj + OBJ_BOX_TOP, uint16_t(top));
    wr16(c, obj + OBJ_BOX_BOTTOM, uint16_t(bottom));
}

// The rock's flight, down or up: shot or beaten it bursts, the vortex takes
// it, else it moves and joins the hazards. 1 when it goes on to its own end
// test, 0 when done, -1 when a callee declined.
int rock_flight(native_ctx_t* c, native_regs_t* r, uint32_t obj, bool own_regs) {
    // Tested before the vortex, so a rock that is already shot down bursts normally even while the
    // vortex holds it.
    if (shot_down(c, obj) || HandBoss_Shutdown(c)) {
        switch_cd3d6(c, obj);
        return 0;
    }
    // A held rock skips its move, its hazard entry and its drawing here. The 0 tells the caller to
    // leave the state alone, since Obj_ExplodeTick has dealt with the object.
    if (Obj_InVortex(c, obj)) return Obj_ExplodeTick(c, obj) < 0 ? -1 : 0;
    // The rising rock moves through the register form, which takes the angle in the low word of D0
    // and works on the caller's registers; the falling rock uses the plain call. Both move by the
    // same angle field.
    if (own_regs) {
        tq_set_low_word(&r->d[0], rd16(c, obj + OBJ_ANGLE));
        FnAuto_MoveByAngle(c, r);
    } else {
        Obj_MoveByAngle(c, obj, rd16(c, obj + OBJ_ANGLE));
    }
    // Joined after the move, so the hazard entry is made with this frame's position.
    Coll_AddHazard(c, obj);
    return Obj_DrawSprite_Regs(c, r, obj) < 0 ? -1 : 1;
}

}  // namespace

// ---- rock -----------------------------------------------------------------------------------------

int Fn_120AEC(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    const int go_on = rock_flight(c, r, obj, true);
    // Both 0 (finished) and -1 (declined) go straight back to the caller; only 1 means that the
    // rock is still flying and needs its end test.
    if (go_on <= 0) return go_on;
    // A strict test: at y = -15 the rock still rises, at -16 it starts to wait. The timer gets 60
    // plus 0 to 15, so 60 to 75, which keeps rocks thrown together from dropping together.
    if (py(c, obj) < TOP_EXIT) {
        wr16(c, obj + OBJ_TIMER, uint16_t(ROCK_WAIT + (HandBoss_Rand(c) & ROCK_WAIT_SPREAD)));
        Obj_SetState(c, obj, ROCK_WAITING);
    } else {
        Obj_SetState(c, obj, ROCK_RISING);
    }
    return 0;
}

// Out of sight above the screen; then it drops from a random x.
int Fn_120B44(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    if (!Timer_Expired(c, obj + OBJ_TIMER)) {
        Obj_SetState(c, obj, ROCK_WAITING);
        return 0;
    }
    // Only x is replaced, with 0 to 255. The y it left the screen with stays, so the rock comes
    // back in from above the top edge.
    wr16(c, obj + OBJ_X, HandBoss_Rand(c) & 0xFF);
    // The product is taken before the shift to keep the fraction: a factor of 4096 gives 4096 *
    // 288 >> 16 = 18.
    wr16(c, obj + OBJ_SPEED, uint16_t((Proj_RankFactor(c) * ROCK_FALL_SCALE) >> 16));
    wr16(c, obj + OBJ_ANGLE, STRAIGHT_DOWN);
    Obj_SetState(c, obj, ROCK_FALLING);
    return 0;
}

int Fn_120B74(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    const int go_on = rock_flight(c, r, obj, false);
    if (go_on <= 0) return go_on;
    if (py(c, obj) <= LAST_LINE) Obj_SetState(c, obj, ROCK_FALLING);
    else switch_cd3d6(c, obj);
    return 0;
}

// ---- grenade --------------------------------------------------------------------------------------

int Fn_120BD6(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    wr32(c, obj + OBJ_FRAME, GRENADE_FRAME);
    wr16(c, obj + OBJ_ZOOM, 0);
    wr16(c, obj + OBJ_FLIP, 0);
    set_box(c, obj, 6, 9, 6, 9);
    // The preset offsets must be stored before FnAuto_InheritSpawnPosition, which reads them back
    // from the object to place it.
    wr16(c, obj + PROJ_OFFSET_X, uint16_t(GRENADE_DX));
    wr16(c, obj + PROJ_OFFSET_Y, uint16_t(GRENADE_DY));
    wr32(c, obj + OBJ_HP, ONE_HIT);
    FnAuto_InheritSpawnPosition(c, obj);
    // The angle indexes the tables of 16-bit values directly, with no mask, so it must already lie
    // within their range.
    const uint32_t h = rd16(c, obj + OBJ_ANGLE);
    // For the grenade OBJ_POS_X and OBJ_POS_Y hold a velocity, not a place: Fn_120C44 adds them as
    // 16.16 longs to OBJ_X and OBJ_Y each frame.
    wr32(c, obj + OBJ_POS_X, uint32_t(GRENADE_LAUNCH * int32_t(s16at(c, ROM_COSINE + 2 * h))));
    wr32(c, obj + OBJ_POS_Y, uint32_t(GRENADE_LAUNCH * int32_t(s16at(c, ROM_SINE + 2 * h))));
    Obj_SetState(c, obj, GRENADE);
    return 0;
}

// It bursts when shot, when the boss is beaten and once it passes the left
// edge or the bottom of the play area, both bounds included.
int Fn_120C44(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    if (!shot_down(c, obj) && !HandBoss_Shutdown(c)) {
        if (Obj_InVortex(c, obj)) return Obj_ExplodeTick(c, obj) < 0 ? -1 : 0;
        // The old speed moves the grenade first and gravity changes it afterwards. A vertical
        // speed of -0x20000 lifts it 2 pixels this frame and becomes -0x1E400, about 1.89 pixels,
        // for the next.
        add_long(c, obj + OBJ_X, rd32(c, obj + OBJ_POS_X));
        add_long(c, obj + OBJ_Y, rd32(c, obj + OBJ_POS_Y));
        add_long(c, obj + OBJ_POS_Y, GRAVITY);
        Coll_AddHazard(c, obj);
        if (Obj_DrawSprite_Regs(c, r, obj) < 0) return -1;
        // There is no test against the top edge: a grenade thrown above it keeps flying until
        // gravity brings it down again.
        if (px(c, obj) > s16at(c, ROM_PLAY_X_MIN) && py(c, obj) < s16at(c, ROM_PLAY_Y_MAX)) {
            Obj_SetState(c, obj, GRENADE);
            return 0;
        }
    }
    // Reached both by a grenade that was shot or lost its boss and by one that flew out of bounds
    // after being drawn this frame. The speed is cleared before the death effect takes over.
    wr16(c, obj + OBJ_SPEED, 0);
    switch_cd3d6(c, obj);
    return 0;
}

// ---- particle -------------------------------------------------------------------------------------

// A random start left of the anchor, closer in while the vortex is open.
int Fn_120CC8(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    // The whole long is copied, fraction included; the add_word calls then shift only the pixel
    // half.
    wr32(c, obj + OBJ_X, rd32(c, HB.anchor_x));
    add_word(c, obj + OBJ_X, -PARTICLE_START_DX);
    wr32(c, obj + OBJ_Y, rd32(c, HB.anchor_y));
    add_word(c, obj + OBJ_Y, -PARTICLE_START_DY);
    // Both draws are made before the branch, so the random sequence advances equally whether or
    // not the vortex is open.
    const uint16_t r1 = HandBoss_Rand(c), r2 = HandBoss_Rand(c);
    const int16_t spread_y = int16_t((r2 & 0xFF) - 128);
    // The same draws are scaled to a quarter: 0 to 63 pixels further left instead of 0 to 255, and
    // -32 to 31 vertically instead of -128 to 127.
    if (Bomb_VortexOpen(c)) {
        add_word(c, obj + OBJ_X, -((r1 >> 2) & 0x3F));
        add_word(c, obj + OBJ_Y, spread_y >> 2);
    } else {
        add_word(c, obj + OBJ_X, -(r1 & 0xFF));
        add_word(c, obj + OBJ_Y, spread_y);
    }
    wr32(c, obj + OBJ_FRAME, ROM_FRAME_SWELL);
    wr16(c, obj + OBJ_FLIP, 0);
    wr16(c, obj + OBJ_ZOOM, PARTICLE_ZOOM);
    wr16(c, obj + OBJ_SPEED, PARTICLE_SPEED);
    Obj_SetState(c, obj, PARTICLE);
    return 0;
}

int Fn_120D30(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    if (HandBoss_Shutdown(c)) {
        Obj_Free(c, obj);
        return 0;
    }
    const int16_t dx = int16_t(HandBoss_AnchorX(c) - px(c, obj)), dy = int16_t(HandBoss_AnchorY(c) - py(c, obj));
    // Each unsigned compare checks both ends at once. dx from 12 to 44 and dy from 10 to 42 are
    // caught; a dx of 11 wraps to 0xFFFF and fails.
    if (uint16_t(dx - CATCH_LEFT) <= CATCH_SIZE && uint16_t(dy - CATCH_TOP) <= CATCH_SIZE) {
        Obj_Free(c, obj);
        return 0;
    }
    // The angle is worked out afresh each frame from the current anchor, so the particle follows a
    // boss that moves.
    Obj_MoveByAngle(c, obj, Obj_Atan2(c, int16_t(dx - AIM_DX), int16_t(dy - AIM_DY)));
    if (Obj_DrawSprite_Regs(c, r, obj) < 0) return -1;
    Obj_SetState(c, obj, PARTICLE);
    return 0;
}

// ---- drone ----------------------------------------------------------------------------------------

int Fn_120DF6(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    set_box(c, obj, 6, 23, 3, 20);
    wr16(c, obj + OBJ_ZOOM, 0);
    wr16(c, obj + OBJ_FLIP, 0);
    wr16(c, obj + PROJ_OFFSET_X, uint16_t(DRONE_DX));
    wr16(c, obj + PROJ_OFFSET_Y, uint16_t(DRONE_DY));
    FnAuto_InheritSpawnPosition(c, obj);
    wr32(c, obj + OBJ_ATTACK, DRONE_ATTACK_POWER);
    wr32(c, obj + OBJ_HP, DRONE_HP);
    wr16(c, obj + BOSS_OBJ_SCORE, DRONE_POINTS);
    wr8(c, obj + OBJ_BASE_COLOUR, 0);
    wr16(c, obj + OBJ_ANIM_TIMER, 0);
    wr16(c, obj + OBJ_ANIM_LIST, 0);
    // Headings 0-64 and 192-255 point right.
    wr8(c, obj + FACES_RIGHT, uint8_t(rd8(c, obj + HEADING) - 65) > 126 ? 1 : 0);
    wr16(c, obj + OBJ_TIMER, DRONE_LIFE);
    wr16(c, obj + OBJ_SPEED, DRONE_SPEED);
    Obj_SetState(c, obj, DRONE);
    return 0;
}

// It weaves about a point 50 pixels left of its parent, turning a step a
// frame toward a jittered aim, and after its time, once it faces left, turns
// on the target player.
int Fn_120E72(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    // Kept apart from the shutdown test because only a drone that was shot down pays points; one
    // that ends with its boss gets the same sound and debris but no score.
    const bool down = shot_down(c, obj);
    if (down || HandBoss_Shutdown(c)) {
        if (down) {
            const uint32_t player = Obj_0CBDDE(c, obj);
            wr32(c, player + coll_rec::SCORE, rd32(c, player + coll_rec::SCORE) + rd16(c, obj + BOSS_OBJ_SCORE));
        }
        Sound_PlayHooked(c, SOUND_DESTROYED);
        Obj_Spawn(c, obj, OBJ_STATE_FRAGMENT, ITEM_GROUP, 1, Obj_13E4D0(c, obj, DRONE_DEBRIS_KIND));
        Obj_SetState(c, obj, DRONE_DOWN);
        return 0;
    }
    const uint32_t parent = rd32(c, obj + OBJ_PARENT);
    const uint16_t jitter = HandBoss_Rand(c) & 0x1F;
    // The jitter adds 0 to 31 to the -50, so the aim point lies between 50 and 19 pixels left of
    // the parent, level with it.
    const uint8_t aim = uint8_t(Obj_Atan2(c, int16_t(rd16(c, parent + OBJ_X) + jitter - WEAVE_BACK - px(c, obj)),
                                          int16_t(py(c, parent) - py(c, obj))));
    const uint8_t heading = rd8(c, obj + HEADING);
    // The signed byte difference picks the shorter way round the 256-step circle: heading 250 with
    // aim 10 gives 16 and turns to 251, heading 10 with aim 240 gives -26 and turns to 9. An exact
    // match still turns by +1, so the heading never rests.
    wr8(c, obj + HEADING, uint8_t(heading + (int8_t(aim - heading) < 0 ? -1 : 1)));
    // The mask matches 64 and 192, straight down and straight up, where the drone passes between
    // facing left and right. One of two turning animations is then started at random from its
    // first step.
    if ((rd16(c, obj + OBJ_ANGLE) & 0x7F) == 0x40) {
        wr16(c, obj + OBJ_ANIM_TIMER, 0);
        wr16(c, obj + OBJ_ANIM_LIST, (Rng_Next(c) & 1) ? WEAVE_WIDE : WEAVE_NARROW);
    }
    Obj_MoveByAngle(c, obj, rd16(c, obj + OBJ_ANGLE));
    HandBoss_CollJoin(c, obj);
    if (Obj_AnimFrameStep(c, obj, LARGE_SHOT_ROM_DRONE_ANIM) < 0) return -1;
    const uint16_t w = rd16(c, obj + OBJ_ANIM_LIST);
    // The word at the current list position doubles as a marker. Zero flips the facing and steps
    // over the 2-byte marker; a negative one ends the sequence and returns to the list at offset
    // 0. Both clear the timer so that the next entry starts fresh.
    const int16_t count = s16at(c, LARGE_SHOT_ROM_DRONE_ANIM + w);
    if (count == 0) {
        wr8(c, obj + FACES_RIGHT, rd8(c, obj + FACES_RIGHT) ^ 1);
        wr16(c, obj + OBJ_ANIM_LIST, uint16_t(w + 2));
        wr16(c, obj + OBJ_ANIM_TIMER, 0);
    } else if (count < 0) {
        wr16(c, obj + OBJ_ANIM_LIST, 0);
        wr16(c, obj + OBJ_ANIM_TIMER, 0);
    }
    // Unlike the rock and grenade, the drone has already moved, joined the collisions and animated
    // when the vortex is tested. Its points are credited here, because the shot-down branch above
    // is not taken.
    if (Obj_InVortex(c, obj)) {
        wr8(c, obj + OBJ_COLOUR, rd8(c, obj + OBJ_BASE_COLOUR));
        Score_AddCurrent(c, rd16(c, obj + BOSS_OBJ_SCORE));
        return Obj_ExplodeTick(c, obj) < 0 ? -1 : 0;
    }
    Obj_11C32C(c, obj);
    if (Obj_DrawSprite_Regs(c, r, obj) < 0) return -1;
    // Flying out on the left frees it with no points, sound or debris.
    if (px(c, obj) < LEFT_EXIT) {
        Obj_Free(c, obj);
        return 0;
    }
    const int16_t left = int16_t(rd16(c, obj + OBJ_TIMER) - 1);
    wr16(c, obj + OBJ_TIMER, uint16_t(left));
    // The 600 count reaches 0 on the 600th step. A drone facing right then carries on with a count
    // below zero and attacks on the first step that finds it facing left.
    if (left > 0 || rd8(c, obj + FACES_RIGHT) != 0) {
        Obj_SetState(c, obj, DRONE);
        return 0;
    }
    uint32_t target = 0;
    wr16(c, obj + OBJ_ANGLE, uint16_t(Aim_0CC33A(c, obj, DRONE_AIM_DX, DRONE_AIM_DY, &target)));
    wr32(c, obj + OBJ_FRAME, LARGE_SHOT_DRONE_ATTACK_FRAME);
    wr16(c, obj + OBJ_ANIM_LIST, 0);
    wr16(c, obj + OBJ_ANIM_TIMER, 0);
    // Higher rank factors turn the attack faster but bring its negative speed nearer zero: 4096
    // gives a turn of 4096 * 30 >> 12 = 30 and a speed of -30 + 16 = -14.
    const int32_t s = Proj_RankFactor(c);
    wr16(c, obj + DRONE_TURN, uint16_t((s * DRONE_ATTACK_TURN) >> 12));
    wr16(c, obj + OBJ_TIMER, DRONE_ATTACK_FRAMES);
    wr16(c, obj + OBJ_SPEED, uint16_t(DRONE_ATTACK_SPEED + (s >> 8)));
    Obj_SetState(c, obj, DRONE_ATTACK);
    return 0;
}

// ---- wake spawner and attached part -------------------------------------------------------------------

// Each move of a low anchor restarts a 70-frame spray of splashes below the
// place it moved to, denser while more of the spray is left.
int Fn_121158(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    if (HandBoss_PartsEnd(c, obj)) {
        Obj_Free(c, obj);
        return 0;
    }
    const int16_t ax = HandBoss_AnchorX(c), ay = HandBoss_AnchorY(c);
    if (ay >= WAKE_TOP && ay <= WAKE_BOTTOM && (ay != py(c, obj) || ax != px(c, obj))) {
        wr16(c, obj + OBJ_TIMER, WAKE_FRAMES);
        wr16(c, obj + OBJ_X, uint16_t(ax));
        wr16(c, obj + OBJ_Y, uint16_t(ay));
    }
    const int16_t left = int16_t(rd16(c, obj + OBJ_TIMER) - 1);
    wr16(c, obj + OBJ_TIMER, uint16_t(left));
    // With 63 or more left a splash always comes; at 32 the draw of 0 to 63 passes 33 times in 64,
    // at 1 only twice. Nothing is drawn from the generator once the spray is over.
    if (left > 0 && left >= int16_t(Rng_Next(c) & 0x3F)) {
        const int16_t spot = int16_t(Rng_Next(c) & 0x7F);
        const int16_t t = int16_t(spot - SPLASH_MIDDLE);
        int16_t x, y;
        uint32_t side;
        // The two halves slope opposite ways. Spots 0 to 62 run from x - 7, y + 14 to x + 55, y +
        // 21; spots 63 to 127 run from x - 24, y + 22 to x + 40, y + 14.
        if (t < 0) {
            x = int16_t(px(c, obj) + spot - 7);
            y = int16_t(py(c, obj) + SPLASH_DROP + (t >> 3));
            side = 0;
        } else {
            x = int16_t(px(c, obj) + spot - 87);
            y = int16_t(py(c, obj) + SPLASH_DROP + ((SPLASH_MIDDLE - spot) >> 3));
            side = SIDE_RIGHT;
        }
        // Packs x into bits 22-31, y into bits 12-21 and the side into bits 8-11. The 10-bit masks
        // keep a negative x from spilling over: -7 becomes 0x3F9. The low byte comes from the
        // caller's D3, so D3 is an input here and keeps that byte when the argument is written
        // back.
        const uint32_t arg = (uint32_t(uint16_t(x)) & 0x3FF) << 22 | (uint32_t(uint16_t(y)) & 0x3FF) << 12 | side |
                             (r->d[3] & 0xFF);
        Obj_Spawn(c, obj, OBJ_STATE_DRIFTER, SPLASH_GROUP, SPLASH_GROUPS, arg);
        r->d[3] = arg;
        tq_set_low_byte(&r->d[2], side ? 0xFF : 0);
    }
    Obj_SetState(c, obj, WAKE);
    return 0;
}

// Shown only while cmd1 bit 3 is set, with the animation of the way the
// anchor moves: up or otherwise.
int Fn_121254(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    if (HandBoss_PartsEnd(c, obj)) {
        Obj_Free(c, obj);
        return 0;
    }
    if (rd8(c, HB.cmd1) & CMD1_SHOWN) {
        // The last height is updated only while the part is shown, so the first step after a
        // hidden spell compares with the height from before it.
        const int32_t last = int32_t(rd32(c, obj + LAST_ANCHOR_Y));
        const int32_t y = int32_t(rd32(c, HB.anchor_y));
        wr32(c, obj + LAST_ANCHOR_Y, uint32_t(y));
        // A smaller y is higher on the screen. Whole longs are compared, so movement of less than
        // a pixel counts, and an anchor at rest gets the sinking animation.
        if (Obj_Animate(c, obj, y < last ? LARGE_SHOT_ANIM_RISING : LARGE_SHOT_ANIM_SINKING) < 0) return -1;
        if (Obj_11B09A_Regs(c, r, obj) < 0) return -1;
    }
    Obj_SetState(c, obj, ATTACHED);
    return 0;
}

// ---- rows -------------------------------------------------------------------------------------------

TQ_WRAP_FN(120AEC)
TQ_WRAP_FN(120B44)
TQ_WRAP_FN(120B74)
TQ_WRAP_FN(120BD6)
TQ_WRAP_FN(120C44)
TQ_WRAP_FN(120CC8)
TQ_WRAP_FN(120D30)
TQ_WRAP_FN(120DF6)
TQ_WRAP_FN(120E72)
TQ_WRAP_FN(121158)
TQ_WRAP_FN(121254)

namespace {

// A handler has to appear both in the TQ_WRAP_FN list above and here; the group below takes its
// count from this array.
constexpr native_entry_t ROWS[] = {
    TQ_ROW_FN(120AEC), TQ_ROW_FN(120B44), TQ_ROW_FN(120B74), TQ_ROW_FN(120BD6),
    TQ_ROW_FN(120C44), TQ_ROW_FN(120CC8), TQ_ROW_FN(120D30), TQ_ROW_FN(120DF6),
    TQ_ROW_FN(120E72), TQ_ROW_FN(121158), TQ_ROW_FN(121254),
};

}  // namespace

const tq_native_group_t tq_rows_fn_120AEC = {"fn_120AEC", TQ_SUB_HAND_CODED_1, ROWS, std::size(ROWS), nullptr, 0};
