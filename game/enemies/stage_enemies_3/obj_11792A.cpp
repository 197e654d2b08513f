// The beam weapon of the ring enemy's family: for 180 frames an emitter
// sprite glows beside its owner body; after a silent charge of 60 frames a
// row of beam sprites runs from the owner to the edge of the screen, its
// pattern sliding two pixels a frame, and the beam's hit box grows with the
// row. The beam of an enemy that changed sides runs right and hurts enemies.
#include <array>

#include "game/core/collision.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/ram.h"
#include "game/core/sounds.h"
#include "game/core/sprite.h"
#include "game/enemies/stage_enemies_1/enemy_common.h"
#include "game/enemies/stage_enemies_3/multipart.h"
#include "game/enemies/stage_enemies_3/multipart_shots.h"
#include "game/enemies/stage_enemies_3/obj_11792A.h"
#include "game/enemies/stage_enemies_3/ring_enemy.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {

constexpr uint32_t EMITTER_PHASE = 58;  // u32: the word is the emitter frame 0..3, the fraction its clock
constexpr uint32_t BEAM_SLIDE = 62;     // u32: the word is the pattern's slide 0..7 pixels

constexpr uint32_t EMITTER_FRAMES = 0x117B34;

constexpr uint32_t ONE = 0x10000;
constexpr int16_t BOX_TOP = 2, BOX_BOTTOM = 13;
constexpr uint8_t BEAM_COLOUR = 56;
constexpr uint16_t BEAM_FRAMES = 180;
constexpr int16_t FIRING_FROM = 120;

constexpr int16_t BEAM_DX = -8, BEAM_DY = -8, EMITTER_DX = -16, EMITTER_DY = -15;
constexpr int16_t SPRITE_WIDTH = 16;
constexpr uint16_t ON_SCREEN_FROM = 15, ON_SCREEN_SPAN = 334;  // x -15..319 as (x + 15) unsigned
constexpr int16_t LEFTWARD_LEFT = 16, LEFTWARD_RIGHT = 15, RIGHTWARD_LEFT = 0, RIGHTWARD_RIGHT = -1;
constexpr uint32_t EMITTER_CLOCK = 0x8000, SLIDE_STEP = 0x20000;
constexpr uint16_t EMITTER_PHASES = 3, SLIDE_PHASES = 7;

// The owner fights on: neither dying nor gone, and its core kept unless it changed sides.
bool owner_fights(uint8_t status) {
    return !(status & (MP_DYING | MP_GONE)) && ((status & MP_CAPTURED) || !(status & MP_CORE_LOST));
}

// The row of beam sprites from beside the owner to the screen's edge.
int fire(native_ctx_t* c, uint32_t beam, uint32_t owner, bool theirs) {
    const int16_t offset = s16at(c, beam + SHOT_OFFSET_X), slide = s16at(c, beam + BEAM_SLIDE);
    int16_t x = int16_t(rd16(c, owner + OBJ_X) + BEAM_DX + (theirs ? slide - offset : offset - slide));
    wr8(c, beam + OBJ_FLIP, theirs ? 1 : 0);
    wr16(c, beam + OBJ_BOX_LEFT, uint16_t(theirs ? RIGHTWARD_LEFT : LEFTWARD_LEFT));
    wr16(c, beam + OBJ_BOX_RIGHT, uint16_t(theirs ? RIGHTWARD_RIGHT : LEFTWARD_RIGHT));
    wr16(c, beam + OBJ_Y, uint16_t(rd16(c, owner + OBJ_Y) + rd16(c, beam + SHOT_OFFSET_Y) + BEAM_DY));
    wr32(c, beam + OBJ_FRAME, ROM_FRAME_BEAM);
    const uint32_t far_edge = beam + (theirs ? OBJ_BOX_LEFT : OBJ_BOX_RIGHT);
    const int16_t step = theirs ? SPRITE_WIDTH : int16_t(-SPRITE_WIDTH);
    wr16(c, beam + OBJ_X, uint16_t(x));
    while (uint16_t(x + ON_SCREEN_FROM) <= ON_SCREEN_SPAN) {
        if (Obj_DrawSprite(c, beam) < 0) return -1;
        x = int16_t(x + step);
        wr16(c, beam + OBJ_X, uint16_t(x));
        wr16(c, far_edge, uint16_t(rd16(c, far_edge) - (theirs ? SPRITE_WIDTH : -SPRITE_WIDTH)));
    }
    Shot_SideList(c, beam, theirs);
    Obj_MoveByAngle(c, beam, rd8(c, beam + OBJ_ANGLE));
    return 0;
}

int draw_emitter(native_ctx_t* c, uint32_t beam, uint32_t owner, bool theirs) {
    const uint16_t x = rd16(c, beam + OBJ_X), y = rd16(c, beam + OBJ_Y);
    const int16_t offset = s16at(c, beam + SHOT_OFFSET_X);
    wr16(c, beam + OBJ_X, uint16_t(rd16(c, owner + OBJ_X) + EMITTER_DX + (theirs ? -offset : offset)));
    wr8(c, beam + OBJ_FLIP, theirs ? 1 : 0);
    wr16(c, beam + OBJ_Y, uint16_t(rd16(c, owner + OBJ_Y) + rd16(c, beam + SHOT_OFFSET_Y) + EMITTER_DY));
    wr32(c, beam + OBJ_FRAME, rd32(c, EMITTER_FRAMES + 4 * rd16(c, beam + EMITTER_PHASE)));
    if (Obj_DrawSprite(c, beam) < 0) return -1;
    wr16(c, beam + OBJ_X, x);
    wr16(c, beam + OBJ_Y, y);
    return 0;
}

void step_phase(native_ctx_t* c, uint32_t at, uint32_t step, uint16_t mask) {
    wr32(c, at, rd32(c, at) + step);
    wr16(c, at, rd16(c, at) & mask);
}

}  // namespace

int Obj_11792A_Tick(native_ctx_t* c, uint32_t beam) {
    Obj_113652(c, beam);
    wr32(c, beam + OBJ_HP, ONE);
    wr32(c, beam + OBJ_ATTACK, ONE);
    wr32(c, beam + EMITTER_PHASE, 0);
    wr32(c, beam + BEAM_SLIDE, 0);
    wr16(c, beam + OBJ_BOX_TOP, uint16_t(BOX_TOP));
    wr16(c, beam + OBJ_BOX_BOTTOM, uint16_t(BOX_BOTTOM));
    wr8(c, beam + OBJ_COLOUR, BEAM_COLOUR);
    wr16(c, beam + OBJ_SPEED, 0);
    Sound_PlayHooked(c, SOUND_CHARGE_HUM);
    wr16(c, beam + OBJ_TIMER, BEAM_FRAMES);
    Obj_SetState(c, beam, RING_BEAM_STATE_TICK);
    return 0;
}

int Obj_117980_Tick(native_ctx_t* c, uint32_t beam) {
    const uint32_t owner = Mp_Body(c, Mp_Body(c, beam));
    if (!owner_fights(Mp_Status(c, owner)) || (rd8(c, RAM_BOMB_STATE) & BOMB_RUNNING)) {
        Obj_Free(c, beam);
        return 0;
    }
    const bool theirs = rd16(c, beam + SHOT_SIDE) != 0;
    const int16_t left = s16at(c, beam + OBJ_TIMER);
    if (left <= FIRING_FROM && fire(c, beam, owner, theirs) < 0) return -1;
    if (draw_emitter(c, beam, owner, theirs) < 0) return -1;
    // Sound RAM is not undone by a decline: the beam's sound waits until
    // every sprite of the frame is drawn.
    if (left == FIRING_FROM) Sound_PlayHooked(c, SOUND_BEAM);
    step_phase(c, beam + EMITTER_PHASE, EMITTER_CLOCK, EMITTER_PHASES);
    step_phase(c, beam + BEAM_SLIDE, SLIDE_STEP, SLIDE_PHASES);
    if (Timer_Expired(c, beam + OBJ_TIMER))
        Obj_Free(c, beam);
    else
        Obj_SetState(c, beam, RING_BEAM_STATE_TICK);
    return 0;
}

// ---- rows --------------------------------------------------------------------------

TQ_WRAP_OBJ(11792A, Obj_11792A_Tick)
TQ_WRAP_OBJ(117980, Obj_117980_Tick)

namespace {

constexpr native_entry_t ROWS[] = {TQ_ROW_OBJ(11792A), TQ_ROW_OBJ(117980)};

}  // namespace

const tq_native_group_t tq_rows_obj_11792A = {"obj_11792A", TQ_SUB_STAGE_ENEMIES_3, ROWS, std::size(ROWS), nullptr, 0};
