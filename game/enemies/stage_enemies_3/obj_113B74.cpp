// The shots the steering bodies and the ring enemy start with the packed
// argument (offsets, angle and side): a short-lived shot that plays its
// list once, a heavy shot, a homing shot that turns ever harder until it
// gives up, a shot that bursts on terrain, and the ring's shot that picks
// its frame by direction.
#include "game/core/collision.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/sounds.h"
#include "game/core/sprite.h"
#include "game/enemies/stage_enemies_1/enemy_common.h"
#include "game/enemies/stage_enemies_3/multipart.h"
#include "game/enemies/stage_enemies_3/multipart_shots.h"
#include "game/enemies/stage_enemies_3/obj_113B74.h"
#include "game/objects/obj_0D901A.h"
#include "native/vqmem_shim.h"

namespace {

constexpr uint32_t HOMING_TARGET = 58;  // u32 the record the homing shot turns toward
constexpr uint32_t HOMING_TURN = OBJ_TIMER;  // s16 its turn per frame, growing

constexpr uint32_t SHORT_LIST = 0x113C52, HEAVY_ANIM = 0x1149FC, TERRAIN_ANIM = 0x116028;
constexpr uint32_t HEAVY_FRAME = 0x2AD78, HOMING_FRAME = 0x29F78, TERRAIN_FRAME = 0x294E0;

constexpr uint8_t SHORT_TURNED = 0x02;  // +28 bit 1 for angles below 128
constexpr uint8_t SHORT_SPENT = 0x01;   // +52 bit 0 once its timer ran out
constexpr uint16_t SHORT_FRAMES = 20;
constexpr uint8_t HEAVY_COLOUR = 6, RING_SHOT_COLOUR = 58;
constexpr int16_t HOMING_FAST = 20, HOMING_TURN_STEP = 112, HOMING_TURN_MOST = 1792;
constexpr uint16_t TERRAIN_PROBE = 8, HOMING_PROBE = 16;
constexpr int16_t CENTRED = 8;

constexpr uint32_t fix(uint32_t n) { return n << 16; }

struct ShotStart {
    int16_t left, right, top, bottom;
    uint32_t hp, attack;
    uint16_t speed;
};

void start(native_ctx_t* c, uint32_t shot, const ShotStart& s) {
    Obj_113652(c, shot);
    wr16(c, shot + OBJ_BOX_LEFT, uint16_t(s.left));
    wr16(c, shot + OBJ_BOX_RIGHT, uint16_t(s.right));
    wr16(c, shot + OBJ_BOX_TOP, uint16_t(s.top));
    wr16(c, shot + OBJ_BOX_BOTTOM, uint16_t(s.bottom));
    wr32(c, shot + OBJ_HP, s.hp);
    wr32(c, shot + OBJ_ATTACK, s.attack);
    wr16(c, shot + OBJ_SPEED, s.speed);
}

uint8_t angle_byte(native_ctx_t* c, uint32_t shot) { return uint8_t(rd8(c, shot + OBJ_ANGLE)); }

// Side list and a move along the angle byte.
void fly(native_ctx_t* c, uint32_t shot) {
    Shot_SideList(c, shot, rd16(c, shot + SHOT_SIDE));
    Obj_MoveByAngle(c, shot, angle_byte(c, shot));
}

bool on_terrain(native_ctx_t* c, uint32_t shot, uint16_t probe) {
    return Terrain_TestPoint(c, uint16_t(rd16(c, shot + OBJ_X) + probe), uint16_t(rd16(c, shot + OBJ_Y) + probe)) != 0;
}

// The end of a tick: drawn, then kept in `state` while on screen.
int draw_on_screen(native_ctx_t* c, uint32_t shot, uint32_t state) {
    if (Obj_DrawSprite(c, shot) < 0) return -1;
    if (Shot_KeepOnScreen(c, shot)) Obj_SetState(c, shot, state);
    return 0;
}

// Taken by the vortex: the shared explosion tick runs this frame.
int explode(native_ctx_t* c, uint32_t shot) { return Obj_ExplodeTick(c, shot) < 0 ? -1 : 0; }

int free_shot(native_ctx_t* c, uint32_t shot) {
    Obj_Free(c, shot);
    return 0;
}

}  // namespace

// ---- the short-lived shot --------------------------------------------------------------

int Obj_113B74_Tick(native_ctx_t* c, uint32_t shot) {
    start(c, shot, {5, 26, 5, 26, fix(100), 0x8000, 20});
    const uint8_t flip = uint8_t(rd8(c, shot + OBJ_FLIP));
    wr8(c, shot + OBJ_FLIP, (angle_byte(c, shot) & 0x80) ? flip & ~SHORT_TURNED : flip | SHORT_TURNED);
    wr16(c, shot + OBJ_TIMER, SHORT_FRAMES);
    Obj_SetState(c, shot, BODY_SHOT_STATE_SHORT_TICK);
    return 0;
}

int Obj_113BC2_Tick(native_ctx_t* c, uint32_t shot) {
    if (!Shot_Alive(c, shot)) return free_shot(c, shot);
    if (Timer_Expired(c, shot + OBJ_TIMER)) wr8(c, shot + OBJ_COLL_FLAGS, rd8(c, shot + OBJ_COLL_FLAGS) | SHORT_SPENT);
    fly(c, shot);
    const uint16_t cursor = rd16(c, shot + OBJ_ANIM_LIST);
    if (Obj_AnimFrameStep(c, shot, SHORT_LIST) < 0) return -1;
    if (s16at(c, SHORT_LIST + ext_l(cursor)) <= 0) return free_shot(c, shot);
    if (Obj_InVortex(c, shot)) return explode(c, shot);
    return draw_on_screen(c, shot, BODY_SHOT_STATE_SHORT_TICK);
}

// ---- the heavy shot ------------------------------------------------------------------

int Obj_114926_Tick(native_ctx_t* c, uint32_t shot) {
    Sound_PlayHooked(c, SOUND_BEAM);
    start(c, shot, {0, 31, 6, 9, fix(800), fix(1), 24});
    wr32(c, shot + OBJ_FRAME, HEAVY_FRAME);
    wr8(c, shot + OBJ_COLOUR, HEAVY_COLOUR);
    Obj_SetState(c, shot, BODY_SHOT_STATE_HEAVY_TICK);
    return 0;
}

int Obj_114984_Tick(native_ctx_t* c, uint32_t shot) {
    if (!Shot_Alive(c, shot)) return free_shot(c, shot);
    if (Obj_InVortex(c, shot)) return explode(c, shot);
    fly(c, shot);
    if (Obj_Animate(c, shot, HEAVY_ANIM) < 0) return -1;
    return draw_on_screen(c, shot, BODY_SHOT_STATE_HEAVY_TICK);
}

// ---- the homing shot -----------------------------------------------------------------

int Obj_114A10_Tick(native_ctx_t* c, uint32_t shot) {
    start(c, shot, {8, 23, 8, 23, fix(8), fix(1), 0});
    wr32(c, shot + OBJ_FRAME, HOMING_FRAME);
    // A shot of the changed sides homes on the first enemy in the target list.
    const uint32_t target = rd16(c, shot + SHOT_SIDE) ? rd32(c, COLL_TARGET_LIST) : rd32(c, RAM_TARGET_PLAYER);
    wr32(c, shot + HOMING_TARGET, target);
    wr16(c, shot + OBJ_TIMER, 0);
    Obj_SetState(c, shot, BODY_SHOT_STATE_HOMING_TICK);
    return 0;
}

int Obj_114A76_Tick(native_ctx_t* c, uint32_t shot) {
    const uint32_t body = Mp_Body(c, Mp_Body(c, shot));
    if (!Shot_Alive(c, shot) || Mp_Has(c, body, MP_DYING) || on_terrain(c, shot, HOMING_PROBE))
        return free_shot(c, shot);
    if (Obj_InVortex(c, shot)) return explode(c, shot);
    fly(c, shot);
    // Fast, or on odd frames, it turns a little harder each time until it
    // has turned 16 times; slow, on even frames, it speeds up instead.
    const int16_t speed = s16at(c, shot + OBJ_SPEED);
    if (speed >= HOMING_FAST || (rd16(c, RAM_GAME_FRAME) & 1)) {
        const int16_t turn = int16_t(rd16(c, shot + HOMING_TURN) + HOMING_TURN_STEP);
        wr16(c, shot + HOMING_TURN, uint16_t(turn));
        if (turn <= HOMING_TURN_MOST) {
            const uint32_t target = rd32(c, shot + HOMING_TARGET);
            const int16_t dx = int16_t(rd16(c, target + OBJ_X) - rd16(c, shot + OBJ_X));
            const int16_t dy = int16_t(rd16(c, target + OBJ_Y) - rd16(c, shot + OBJ_Y));
            const int8_t d = int8_t(Obj_Atan2(c, dx, dy) - angle_byte(c, shot));
            if (d > 0) add_word(c, shot + OBJ_ANGLE, turn);
            if (d < 0) add_word(c, shot + OBJ_ANGLE, int16_t(-turn));
        }
    } else {
        wr16(c, shot + OBJ_SPEED, uint16_t(speed + 1));
    }
    wr8(c, shot + OBJ_FLIP, (rd8(c, shot + OBJ_FLIP) + 1) & 3);
    return draw_on_screen(c, shot, BODY_SHOT_STATE_HOMING_TICK);
}

// ---- the terrain-sensitive shot ------------------------------------------------------

int Obj_115F36_Tick(native_ctx_t* c, uint32_t shot) {
    Sound_PlayHooked(c, SOUND_DROP);
    start(c, shot, {5, 10, 5, 10, fix(1), fix(1), 24});
    wr32(c, shot + OBJ_FRAME, TERRAIN_FRAME);
    add_word(c, shot + OBJ_X, -CENTRED);
    add_word(c, shot + OBJ_Y, -CENTRED);
    Obj_SetState(c, shot, BODY_SHOT_STATE_TERRAIN_TICK);
    return 0;
}

int Obj_115F96_Tick(native_ctx_t* c, uint32_t shot) {
    if (!Shot_Alive(c, shot) || on_terrain(c, shot, TERRAIN_PROBE)) return free_shot(c, shot);
    if (Obj_InVortex(c, shot)) return explode(c, shot);
    fly(c, shot);
    if (Obj_Animate(c, shot, TERRAIN_ANIM) < 0) return -1;
    return draw_on_screen(c, shot, BODY_SHOT_STATE_TERRAIN_TICK);
}

// ---- the ring's shot -----------------------------------------------------------------

int Obj_1177AC_Tick(native_ctx_t* c, uint32_t shot) {
    start(c, shot, {5, 10, 5, 10, fix(1), fix(5), 14});
    add_word(c, shot + OBJ_X, -CENTRED);
    add_word(c, shot + OBJ_Y, -CENTRED);
    wr8(c, shot + OBJ_COLOUR, RING_SHOT_COLOUR);
    // The changed sides' shot flies the other way; its frame follows.
    if (rd16(c, shot + SHOT_SIDE)) wr16(c, shot + OBJ_ANGLE, uint16_t(-rd16(c, shot + OBJ_ANGLE) - 0x8000));
    const uint32_t dir = uint16_t(rd16(c, shot + OBJ_ANGLE) + 8) / 2048;
    wr32(c, shot + OBJ_FRAME, rd32(c, BODY_SHOT_RING_SHOT_FRAMES + 4 * dir));
    wr8(c, shot + OBJ_FLIP, 0);
    Obj_SetState(c, shot, BODY_SHOT_STATE_RING_SHOT_TICK);
    return 0;
}

int Obj_117826_Tick(native_ctx_t* c, uint32_t shot) {
    if (!Shot_Alive(c, shot) || on_terrain(c, shot, TERRAIN_PROBE)) return free_shot(c, shot);
    if (Obj_InVortex(c, shot)) return explode(c, shot);
    fly(c, shot);
    return draw_on_screen(c, shot, BODY_SHOT_STATE_RING_SHOT_TICK);
}
