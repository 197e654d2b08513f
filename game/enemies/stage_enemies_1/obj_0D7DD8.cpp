// The depth attacker: a multi-part enemy drawn around the screen centre at
// a depth that scales it. It slides in from the side far away, unfolds,
// comes forward to the front, and then alternates between a beam across the
// screen and short moves, drifting all the while. Its beam is a second
// object that follows it and ends as soon as the attacker's attack is gone.
#include <array>

#include "game/core/collision.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/rng.h"
#include "game/core/sounds.h"
#include "game/core/sprite.h"
#include "game/enemies/stage_enemies_1/depth_driller_blocks.h"
#include "game/enemies/stage_enemies_1/enemy_common.h"
#include "game/enemies/stage_enemies_1/obj_0D7DD8.h"
#include "game/enemies/stage_enemies_1/stat_record.h"
#include "game/enemies/stage_enemies_1/stat_steps.h"
#include "game/objects/objects_ram.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {

constexpr uint32_t SLIDE = 0x0D7EAE, UNFOLD = 0x0D7F0E, APPROACH = 0x0D7F52, HOLD = 0x0D7F8E;
constexpr uint32_t BEAM_WAIT = 0x0D8030, CHARGE = 0x0D808C, MOVE = 0x0D8164, ATTACKER_END = 0x0D823E;
constexpr uint32_t BEAM_START = 0x0D853C, BEAM = 0x0D8574;
constexpr uint32_t ATTACKER_STATS = 0x0D8530;
constexpr int16_t CENTRE_X = 160, CENTRE_Y = 116;
constexpr int16_t BEAM_ON = 30;  // life at and below which the beam shows

enum : uint32_t {
    A_TIMER = OBJ_TIMER,  // s16 phase timer
    A_DRIFT_ANGLE = 32,  // u16 angle index of the drift
    A_RESTING = 34,  // u8 the drift's pulse is falling
    A_DEPTH_X = 84,  // s32 16.16 from the screen centre
    A_DEPTH_Y = 88,
    A_POSE = 92,     // u16 part table index
    A_STEP = 94,     // u16 slide step, later the move heading (its low byte)
    A_DEPTH = 96,    // u16, 128 far away, 0 at the front
    A_UNFOLD = 98,   // u16, its high byte the unfolding pose
    A_FACING = 100,  // u8 non-zero: slides left, beam to the right
    B_LIFE = OBJ_TIMER,  // s16
    B_FLASH = 58,    // u32 16.16 muzzle flash index 0-3
    B_PHASE = 62,    // u32 16.16 segment phase 0-7
};

uint32_t fix(int32_t pixels) { return uint32_t(pixels) << 16; }

// Destroyed (points to the killer) or cleared: the end path with the debris
// at the attacker's own place.
bool ended(native_ctx_t* c, uint32_t obj) {
    return Stat_EndIfDead(c, obj, ATTACKER_END, nullptr, StatDebris::plain);
}

int project_and_draw(native_ctx_t* c, uint32_t obj) {
    Obj_0D825E(c, obj);
    return Obj_0D8294(c, obj);
}

// The frame of the attacking states after their own pose and motion: drift,
// drawn, caught by the vortex, else registered for both lists and the phase
// timer counted. 1 when the frame is over (caught, or re-armed as `self`
// while the timer runs), 0 when the timer has run out, -1 when a step declines.
int attacking(native_ctx_t* c, uint32_t obj, uint32_t self) {
    Obj_0D8378(c, obj);
    if (project_and_draw(c, obj) < 0) return -1;
    int caught;
    if (Stat_CatchIfVortex(c, obj, DEPTH_ATTACKER_FRAME_CAUGHT, &caught)) return caught < 0 ? -1 : 1;
    Obj_0D0DC2(c, obj);
    if (Timer_Expired(c, obj + A_TIMER)) return 0;
    Obj_SetState(c, obj, self);
    return 1;
}

void fire_beam(native_ctx_t* c, uint32_t obj) {
    Obj_Spawn(c, obj, BEAM_START, ENEMY_GROUP_FIRST, GROUP_PAIR, 0);
    wr16(c, obj + A_POSE, 6);
    wr16(c, obj + A_TIMER, 20);
    Obj_SetState(c, obj, BEAM_WAIT);
}

// The heading of the next move: back towards the centre, give or take 32,
// when near an edge; anywhere otherwise.
uint16_t move_heading(native_ctx_t* c, uint32_t obj) {
    const uint16_t x = rd16(c, obj + OBJ_X), y = rd16(c, obj + OBJ_Y);
    if (uint16_t(x - 60u) > 200 || uint16_t(y - 60u) > 110) {
        const uint32_t draw = Rng_Next(c);  // the new seed's high word in its low word
        const uint32_t toward = Obj_Atan2(c, s16(uint32_t(CENTRE_X) - x), s16(uint32_t(CENTRE_Y) - y));
        return uint16_t(toward + (draw & 63) - 32);
    }
    return uint16_t(Rng_Next(c) & 0xFF);
}

}  // namespace

int Obj_D7DD8_Tick(native_ctx_t* c, uint32_t obj) {
    Obj_ResetFields(c, obj);
    uint32_t x, y, depth_x;
    uint8_t facing;
    if (rd8(c, obj + OBJ_ITEM) != 0) {
        // Comes in on the far side of the target player.
        const uint32_t player = rd32(c, RAM_TARGET_PLAYER);
        x = rd32(c, player + OBJ_X) + fix(24) - fix(CENTRE_X);
        y = rd32(c, player + OBJ_Y) + fix(16);
        facing = s16(x >> 16) >= -79 ? 0xFF : 0;
        depth_x = facing ? x + fix(35) : x - fix(35);
    } else {
        x = rd32(c, obj + OBJ_X);
        y = rd32(c, obj + OBJ_Y);
        facing = int32_t(x) < int32_t(fix(CENTRE_X)) ? 0xFF : 0;
        depth_x = facing ? x + fix(30) : x - fix(50);
    }
    wr8(c, obj + A_FACING, facing);
    wr32(c, obj + A_DEPTH_X, depth_x);
    wr32(c, obj + A_DEPTH_Y, y - fix(CENTRE_Y));
    Stat_Load(c, obj, ATTACKER_STATS);
    wr8(c, obj + A_RESTING, 0);
    wr16(c, obj + OBJ_SPEED, 0);
    wr16(c, obj + A_DRIFT_ANGLE, 192);
    wr16(c, obj + A_POSE, 0);
    wr16(c, obj + A_DEPTH, 128);
    wr16(c, obj + A_TIMER, 169);
    wr16(c, obj + A_STEP, 4);
    Obj_SetState(c, obj, SLIDE);
    return 0;
}

int Obj_D7EAE_Tick(native_ctx_t* c, uint32_t obj) {
    if (ended(c, obj)) return 0;
    // The slide slows down over its last frames.
    int16_t step = s16at(c, obj + A_STEP);
    const int16_t quarter = int16_t(s16at(c, obj + A_TIMER) >> 2);
    if (quarter < step) {
        step = quarter;
        wr16(c, obj + A_POSE, 1);
    }
    const uint16_t dx = rd16(c, obj + A_DEPTH_X);
    wr16(c, obj + A_DEPTH_X, uint16_t(rd8(c, obj + A_FACING) ? dx - uint16_t(step) : dx + uint16_t(step)));
    if (project_and_draw(c, obj) < 0) return -1;
    if (!Timer_Expired(c, obj + A_TIMER)) {
        Obj_SetState(c, obj, SLIDE);
        return 0;
    }
    wr16(c, obj + A_UNFOLD, 512);
    wr16(c, obj + A_TIMER, 160);
    Obj_SetState(c, obj, UNFOLD);
    return 0;
}

int Obj_D7F0E_Tick(native_ctx_t* c, uint32_t obj) {
    if (ended(c, obj)) return 0;
    wr16(c, obj + A_POSE, rd8(c, obj + A_UNFOLD));
    Obj_0D8378(c, obj);
    if (project_and_draw(c, obj) < 0) return -1;
    const uint16_t unfold = uint16_t(rd16(c, obj + A_UNFOLD) + 64);
    wr16(c, obj + A_UNFOLD, unfold);
    if (int8_t(unfold >> 8) < 6) {
        Obj_SetState(c, obj, UNFOLD);
        return 0;
    }
    wr16(c, obj + A_POSE, 5);
    Obj_SetState(c, obj, APPROACH);
    return 0;
}

int Obj_D7F52_Tick(native_ctx_t* c, uint32_t obj) {
    if (ended(c, obj)) return 0;
    if (project_and_draw(c, obj) < 0) return -1;
    const int16_t depth = s16at(c, obj + A_DEPTH);
    wr16(c, obj + A_DEPTH, uint16_t(depth - 4));
    if (depth >= 5) {
        Obj_SetState(c, obj, APPROACH);
        return 0;
    }
    wr16(c, obj + A_UNFOLD, 0);
    wr16(c, obj + A_DEPTH, 0);
    wr16(c, obj + A_POSE, 4);
    wr16(c, obj + A_TIMER, 18);
    Obj_SetState(c, obj, HOLD);
    return 0;
}

int Obj_D7F8E_Tick(native_ctx_t* c, uint32_t obj) {
    if (ended(c, obj)) return 0;
    const int16_t t = s16at(c, obj + A_TIMER);
    if (t < 7)
        wr16(c, obj + A_POSE, 6);
    else if (t < 13)
        wr16(c, obj + A_POSE, 8);
    const int r = attacking(c, obj, HOLD);
    if (r != 0) return r < 0 ? -1 : 0;
    fire_beam(c, obj);
    return 0;
}

int Obj_D8030_Tick(native_ctx_t* c, uint32_t obj) {
    if (ended(c, obj)) return 0;
    const int r = attacking(c, obj, BEAM_WAIT);
    if (r != 0) return r < 0 ? -1 : 0;
    wr16(c, obj + A_TIMER, 30);
    Obj_SetState(c, obj, CHARGE);
    return 0;
}

int Obj_D808C_Tick(native_ctx_t* c, uint32_t obj) {
    if (ended(c, obj)) return 0;
    wr16(c, obj + A_POSE, (rd16(c, obj + A_TIMER) & 3) ? 6 : 7);
    const int r = attacking(c, obj, CHARGE);
    if (r != 0) return r < 0 ? -1 : 0;
    wr16(c, obj + A_POSE, 8);
    wr16(c, obj + A_TIMER, 60);
    wr16(c, obj + A_STEP, move_heading(c, obj));
    Obj_SetState(c, obj, MOVE);
    return 0;
}

int Obj_D8164_Tick(native_ctx_t* c, uint32_t obj) {
    if (ended(c, obj)) return 0;
    // Speeds up over the first half of the move and slows down over the second.
    const int16_t t = s16at(c, obj + A_TIMER);
    const int32_t h = t < 30 ? t : 60 - t;
    const uint32_t heading = rd8(c, obj + A_STEP + 1);
    const int32_t cos = s16at(c, ROM_SINE + 2 * (heading + 64)), sin = s16at(c, ROM_SINE + 2 * heading);
    wr32(c, obj + A_DEPTH_X, rd32(c, obj + A_DEPTH_X) + uint32_t((h * cos) >> 2));
    wr32(c, obj + A_DEPTH_Y, rd32(c, obj + A_DEPTH_Y) + uint32_t((h * sin) >> 2));
    const int r = attacking(c, obj, MOVE);
    if (r != 0) return r < 0 ? -1 : 0;
    fire_beam(c, obj);
    return 0;
}

int Obj_D823E_Tick(native_ctx_t* c, uint32_t obj) {
    wr32(c, obj + OBJ_ATTACK, 0);  // what tells its beam it is gone
    Obj_Free(c, obj);
    return 0;
}

int Obj_D853C_Tick(native_ctx_t* c, uint32_t obj) {
    Obj_ResetFields(c, obj);
    wr32(c, obj + B_FLASH, 0);
    wr32(c, obj + B_PHASE, 0);
    wr16(c, obj + OBJ_ATTACK, 1);
    wr16(c, obj + OBJ_BOX_TOP, 2);
    wr16(c, obj + OBJ_BOX_BOTTOM, 13);
    wr8(c, obj + A_FACING, rd8(c, rd32(c, obj + OBJ_PARENT) + A_FACING));
    wr16(c, obj + B_LIFE, 50);
    Obj_SetState(c, obj, BEAM);
    return 0;
}

int Obj_D8574_Tick(native_ctx_t* c, uint32_t obj) {
    const uint32_t parent = rd32(c, obj + OBJ_PARENT);
    if (rd32(c, parent + OBJ_ATTACK) == 0 || (rd8(c, RAM_BOMB_STATE) & BOMB_RUNNING)) {
        Obj_Free(c, obj);
        return 0;
    }
    const bool right = rd8(c, obj + A_FACING) != 0;
    const int16_t life = s16at(c, obj + B_LIFE);
    const uint32_t flash = rd32(c, DEPTH_ATTACKER_ROM_MUZZLE_FRAMES + 4 * uint32_t(rd16(c, obj + B_FLASH)));
    // Both frames must draw before the beam's sound is played.
    if (!Sprite_FrameFits(c, flash) || (life <= BEAM_ON && !Sprite_FrameFits(c, ROM_FRAME_BEAM))) return -1;
    const uint16_t parent_x = rd16(c, parent + OBJ_X), parent_y = rd16(c, parent + OBJ_Y);

    if (life <= BEAM_ON) {
        if (life == BEAM_ON) Sound_PlayHooked(c, SOUND_BEAM);
        const uint16_t phase = rd16(c, obj + B_PHASE);
        uint16_t x;
        int16_t left;
        if (right) {
            wr8(c, obj + OBJ_FLIP, 1);
            x = uint16_t(parent_x + phase + 35);
            left = 0;
        } else {
            wr8(c, obj + OBJ_FLIP, 0);
            x = uint16_t(parent_x - 51 - phase);
            left = 16;
        }
        int16_t box_right = int16_t(left - 1);
        wr16(c, obj + OBJ_Y, uint16_t(parent_y - 10));
        wr32(c, obj + OBJ_FRAME, ROM_FRAME_BEAM);
        // Segments out to the screen edge on the beam's side; the box grows
        // with them so that it spans the whole beam.
        while (uint16_t(x + 15) <= 334) {
            wr16(c, obj + OBJ_X, x);
            Obj_DrawSprite(c, obj);
            if (right) {
                x = uint16_t(x + 16);
                left = int16_t(left - 16);
            } else {
                x = uint16_t(x - 16);
                box_right = int16_t(box_right + 16);
            }
        }
        wr16(c, obj + OBJ_X, x);
        wr16(c, obj + OBJ_BOX_LEFT, uint16_t(left));
        wr16(c, obj + OBJ_BOX_RIGHT, uint16_t(box_right));
        Coll_AddHazard(c, obj);
    }

    const uint16_t x = rd16(c, obj + OBJ_X), y = rd16(c, obj + OBJ_Y);
    wr16(c, obj + OBJ_X, uint16_t(right ? parent_x + 32 : parent_x - 64));
    wr16(c, obj + OBJ_Y, uint16_t(parent_y - 17));
    wr8(c, obj + OBJ_FLIP, right ? 1 : 0);
    wr32(c, obj + OBJ_FRAME, flash);
    Obj_DrawSprite(c, obj);
    wr16(c, obj + OBJ_X, x);
    wr16(c, obj + OBJ_Y, y);

    wr32(c, obj + B_FLASH, rd32(c, obj + B_FLASH) + 0x8000);
    wr16(c, obj + B_FLASH, rd16(c, obj + B_FLASH) & 3);
    wr32(c, obj + B_PHASE, rd32(c, obj + B_PHASE) + 0x20000);
    wr16(c, obj + B_PHASE, rd16(c, obj + B_PHASE) & 7);

    if (!Timer_Expired(c, obj + A_TIMER))
        Obj_SetState(c, obj, BEAM);
    else
        Obj_Free(c, obj);
    return 0;
}

TQ_WRAP_OBJ(0D7DD8, Obj_D7DD8_Tick)
TQ_WRAP_OBJ(0D7EAE, Obj_D7EAE_Tick)
TQ_WRAP_OBJ(0D7F0E, Obj_D7F0E_Tick)
TQ_WRAP_OBJ(0D7F52, Obj_D7F52_Tick)
TQ_WRAP_OBJ(0D7F8E, Obj_D7F8E_Tick)
TQ_WRAP_OBJ(0D8030, Obj_D8030_Tick)
TQ_WRAP_OBJ(0D808C, Obj_D808C_Tick)
TQ_WRAP_OBJ(0D8164, Obj_D8164_Tick)
TQ_WRAP_OBJ(0D823E, Obj_D823E_Tick)
TQ_WRAP_OBJ(0D853C, Obj_D853C_Tick)
TQ_WRAP_OBJ(0D8574, Obj_D8574_Tick)

namespace {
constexpr native_entry_t ROWS[] = {
    TQ_ROW_OBJ(0D7DD8), TQ_ROW_OBJ(0D7EAE), TQ_ROW_OBJ(0D7F0E), TQ_ROW_OBJ(0D7F52),
    TQ_ROW_OBJ(0D7F8E), TQ_ROW_OBJ(0D8030), TQ_ROW_OBJ(0D808C), TQ_ROW_OBJ(0D8164),
    TQ_ROW_OBJ(0D823E), TQ_ROW_OBJ(0D853C), TQ_ROW_OBJ(0D8574),
};
}  // namespace

const tq_native_group_t tq_rows_obj_0D7DD8 = {"obj_0D7DD8", TQ_SUB_STAGE_ENEMIES_1, ROWS, std::size(ROWS), nullptr, 0};
