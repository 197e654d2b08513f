// Configurable projectiles: the record starts, the charge-up glow, the single
// and side-pair flights, the death effect and the frame-by-direction helper.
#include <array>

#include "game/objects/obj_0CCCA2.h"

#include "game/core/collision.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/obj_script10.h"
#include "game/core/sounds.h"
#include "game/core/sprite.h"
#include "game/core/tasks.h"
#include "game/objects/objects_rom.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {

// Runs each projectile as a chain of states stored in the object, one function per tick. A record
// start, or the last tick of a charge-up, loads a ROM record, sets a speed from the rank and
// selects the single or side-pair flight. A flight selects itself again while the shot stays in
// bounds; a kill, the boss flag or a terrain hit moves it to the death effect, and leaving the
// bounds frees it. The parent link and spawn parameter must be intact until the record is loaded.
// A tick returns 0 when handled and -1 when it declines.
constexpr uint32_t OBJ_COLL_WORD = OBJ_COLL_FLAGS;  // word: the flags and OBJ_HIT_BY

// 1.0 in 16.16 fixed point, the form of the hit points and the attack.
constexpr int32_t ONE = 0x10000;

constexpr uint32_t RAM_PAIR_BOX = 0x40802C;  // four words nobody reads back
// One zoom byte per axis, so a single word subtraction steps both without a borrow between them:
// 0xC0C0 less 8 steps is 0x4040, less 12 steps is 0.
constexpr uint16_t GLOW_ZOOM = 0xC0C0, GLOW_ZOOM_STEP = 0x1010;

// Compared and stored as 68k addresses. The glow state carries out the first two itself and
// declines its last tick for any other value.
constexpr uint32_t LAUNCH_PLAIN = 0x0CD12C, LAUNCH_SOUNDING = 0x0CD1B6, LAUNCH_INTERPRETED = 0x0CCE16;
constexpr uint32_t REC_PLAIN_LAUNCH = 0x0CD15E, REC_SOUNDING = 0x0CD220, REC_SOUNDING_FAR = 0x0CD234;
constexpr int16_t LAUNCH_PUSH = 24;

// Independent bits of the record's byte +14; one shot may test terrain and also join both
// collision lists.
enum : uint8_t { BEHAVE_TERRAIN = 0x01, BEHAVE_HAZARD = 0x02, BEHAVE_TARGET = 0x04 };

// (a & 0xFF00) | ((a + bias) & 0xFF): the direction word rounded within its low byte.
uint16_t biased(uint16_t a, uint16_t bias) { return uint16_t((a & 0xFF00) | ((a + bias) & 0xFF)); }

// Maps a direction of 256 steps to its quadrant after rounding: a = 62 with bias 4 gives 66,
// quadrant 1, while a = 254 wraps to 2, quadrant 0. The bias must match the one used for the frame
// index, or frame and flip disagree near a quadrant's edge.
uint8_t quadrant_flip(native_ctx_t* c, uint16_t a, uint16_t bias) {
    return rd8(c, ROM_QUADRANT_FLIP + (((a + bias) & 0xFF) >> 6));
}

void append_target(native_ctx_t* c, uint32_t obj) {
    const uint32_t e = rd32(c, COLL_TARGET_END);
    // The end pointer lives in emulated RAM, so it is range-checked before the write. The target
    // list ends where the shot list begins; when four more bytes would not fit, the object is left
    // out and the pointer stays put.
    if (e < COLL_TARGET_LIST || e + 4 > COLL_SHOT_LIST) return;
    wr32(c, e, obj);
    wr32(c, COLL_TARGET_END, e + 4);
}

// The tail shared by every record start; returns after the speed.
void start_flight(native_ctx_t* c, uint32_t obj, uint32_t record, uint16_t speed, uint8_t colour) {
    Obj_LoadProjRecord(c, obj, record);
    wr16(c, obj + OBJ_FLIP, 0);
    // Zero means no override and keeps the colour the object already has.
    if (colour) wr8(c, obj + OBJ_COLOUR, colour);
    wr16(c, obj + OBJ_ZOOM, 0);
    wr32(c, obj + OBJ_HP, ONE);
    wr16(c, obj + OBJ_SPEED, speed);
}

// Call this last: it saves the current colour as the base colour, which vortex_or_bounds later
// puts back, so any colour override has to be written before it.
void finish_flight(native_ctx_t* c, uint32_t obj) {
    wr8(c, obj + OBJ_BASE_COLOUR, rd8(c, obj + OBJ_COLOUR));
    Obj_SetState(c, obj, PROJ_STATE_FLIGHT);
}

void start_charge(native_ctx_t* c, uint32_t obj, uint32_t launch, uint16_t frames) {
    // The launch address waits in the object until the timer runs out. OBJ_SPEED is borrowed as
    // the zoom step meanwhile, so the launch has to write a real speed before the first flight
    // tick.
    wr32(c, obj + PROJ_LAUNCH_STEP, launch);
    wr16(c, obj + OBJ_ZOOM, GLOW_ZOOM);
    wr16(c, obj + OBJ_SPEED, GLOW_ZOOM_STEP);
    wr16(c, obj + OBJ_TIMER, frames);
    wr32(c, obj + OBJ_FRAME, ROM_FRAME_SWELL);
    wr16(c, obj + OBJ_FLIP, 0);
    Obj_SetState(c, obj, PROJ_STATE_GLOW);
}

// Steps 1-3 of both flights: 1 when the projectile ended this frame.
int ended(native_ctx_t* c, uint32_t obj) {
    // Read before any branch because each ending needs it; Obj_StartDeathEffect takes the index as
    // an argument and does not read it from the object.
    const int16_t death = s16at(c, obj + PROJ_DEATH_INDEX);
    // Hit points are a signed long, so overkill below zero also counts as dead. Only this ending
    // credits the killer's record with the score; the boss flag and terrain endings below give
    // none.
    if (int32_t(rd32(c, obj + OBJ_HP)) <= 0) {
        const uint32_t killer = Obj_0CBDDE(c, obj);
        wr32(c, killer + coll_rec::SCORE, rd32(c, killer + coll_rec::SCORE) + rd16(c, obj + PROJ_SCORE));
        Obj_StartDeathEffect(c, obj, death);
        return 1;
    }
    if (rd8(c, RAM_GAME_FLAGS) & GAME_FLAG_BOSS_DEFEATED) {
        Obj_StartDeathEffect(c, obj, death);
        return 1;
    }
    // The point tested lies 4 pixels right of and below the stored position, and only shots with
    // the terrain bit pay for the test.
    if ((rd8(c, obj + PROJ_BEHAVIOUR) & BEHAVE_TERRAIN) &&
        Terrain_TestPoint(c, uint16_t(rd16(c, obj + OBJ_X) + 4), uint16_t(rd16(c, obj + OBJ_Y) + 4))) {
        Obj_StartDeathEffect(c, obj, death);
        return 1;
    }
    return 0;
}

void join_lists(native_ctx_t* c, uint32_t obj) {
    // Runs only after ended() returned 0, so a shot that died this tick is not listed. The target
    // list holds the object's address, not a copy of its position.
    const uint8_t behave = rd8(c, obj + PROJ_BEHAVIOUR);
    if (behave & BEHAVE_HAZARD) Coll_AddHazard(c, obj);
    if (behave & BEHAVE_TARGET) append_target(c, obj);
}

// Steps 10 and 11: the vortex takes it while on screen, else the bounds keep or free it.
int vortex_or_bounds(native_ctx_t* c, uint32_t obj, uint32_t state) {
    const int16_t x = s16at(c, obj + OBJ_X), y = s16at(c, obj + OBJ_Y);
    // One unsigned compare covers both sides: x from -10 to 284 passes, while x = -11 wraps to
    // 65535 and fails.
    if (Bomb_VortexOpen(c) && uint16_t(x + 10) <= 294) {
        wr8(c, obj + OBJ_COLOUR, rd8(c, obj + OBJ_BASE_COLOUR));
        Score_AddCurrent(c, rd16(c, obj + PROJ_SCORE));
        // The explosion takes over here, so neither the state nor the bounds are handled on this
        // path. A decline is passed up as -1, other results become 0.
        return Obj_ExplodeTick(c, obj) < 0 ? -1 : 0;
    }
    // The play area is four signed words in the order left, right, top, bottom, and a shot exactly
    // on a limit is kept.
    const int16_t x_min = s16at(c, ROM_PLAY_AREA), x_max = s16at(c, ROM_PLAY_AREA + 2);
    const int16_t y_min = s16at(c, ROM_PLAY_AREA + 4), y_max = s16at(c, ROM_PLAY_AREA + 6);
    if (x >= x_min && x <= x_max && y >= y_min && y <= y_max)
        Obj_SetState(c, obj, state);
    else
        Obj_Free(c, obj);
    return 0;
}

}  // namespace

// Callers treat 4096 as 1.0 or shift the value down. Rank 0 gives 3072, three quarters; rank 128
// gives 4096. The sum is cut to 16 bits, so a rank word of 3712 would already turn it negative.
int16_t Proj_RankFactor(native_ctx_t* c) { return int16_t(uint16_t(rd16(c, RAM_RANK_WORD) * 8 + 3072)); }

// Reads all 16 bytes: score at +0, launch offset +2 and +3, box +4 to +7, animation mode +8, its
// source +10, behaviour +14, death index +15. The placement at the end also resets attack,
// collision word and animation position, so callers that want other values must write them
// afterwards.
void Obj_LoadProjRecord(native_ctx_t* c, uint32_t obj, uint32_t rec) {
    wr16(c, obj + PROJ_SCORE, rd16(c, rec));
    // The box bytes are signed and widened to words, so 0xF8 is stored as 0xFFF8, which is -8.
    wr16(c, obj + OBJ_BOX_LEFT, uint16_t(s8at(c, rec + 4)));
    wr16(c, obj + OBJ_BOX_TOP, uint16_t(s8at(c, rec + 5)));
    wr16(c, obj + OBJ_BOX_RIGHT, uint16_t(s8at(c, rec + 6)));
    wr16(c, obj + OBJ_BOX_BOTTOM, uint16_t(s8at(c, rec + 7)));
    wr16(c, obj + PROJ_ANIM_MODE, rd16(c, rec + 8));
    wr32(c, obj + PROJ_ANIM_SOURCE, rd32(c, rec + 10));
    wr8(c, obj + PROJ_BEHAVIOUR, rd8(c, rec + 14));
    wr16(c, obj + PROJ_DEATH_INDEX, uint16_t(s8at(c, rec + 15)));
    Proj_PlaceAtParent(c, obj, s8at(c, rec + 2), s8at(c, rec + 3));
}

void Proj_PlaceAtParent(native_ctx_t* c, uint32_t obj, int16_t base_x, int16_t base_y) {
    wr16(c, obj + PROJ_OFFSET_X, uint16_t(base_x + s8at(c, obj + OBJ_PARAM)));
    wr16(c, obj + PROJ_OFFSET_Y, uint16_t(base_y + s8at(c, obj + OBJ_PARAM + 1)));
    // Zero-extended, so the heading starts in 0 to 255; the unmasked frame lookups in the flight
    // rely on that.
    wr16(c, obj + OBJ_ANGLE, rd8(c, obj + OBJ_PARAM + 2));

    const uint32_t parent = rd32(c, obj + OBJ_PARENT);
    // Copies the full longs, so the shot inherits the parent's fraction as well; the offsets below
    // change only the pixel words.
    wr32(c, obj + OBJ_X, rd32(c, parent + OBJ_X));
    wr32(c, obj + OBJ_Y, rd32(c, parent + OBJ_Y));
    wr16(c, obj + OBJ_COLL_WORD, 0);
    wr32(c, obj + OBJ_ATTACK, ONE);

    add_word(c, obj + OBJ_X, s16at(c, obj + PROJ_OFFSET_X));
    add_word(c, obj + OBJ_Y, s16at(c, obj + PROJ_OFFSET_Y));
    // Both are cleared so that the next animation starts at its first step and does not resume an
    // offset into some other list.
    wr16(c, obj + OBJ_ANIM_LIST, 0);
    wr16(c, obj + OBJ_ANIM_TIMER, 0);
}

void Obj_StartDeathEffect(native_ctx_t* c, uint32_t obj, int16_t index) {
    // Each effect starts with a sound word, 0 for silence, and its animation list follows at +2.
    const uint32_t effect = rd32(c, ROM_DEATH_EFFECTS + uint32_t(int32_t(index) * 4));
    const uint16_t sound = rd16(c, effect);
    if (sound) Sound_PlayHooked(c, int16_t(sound));
    // DEATH_LIST shares offset 12 with the spawn parameter, so the parameter is gone from here on.
    // The heading survives because it was copied to OBJ_ANGLE, and OBJ_SPEED is left alone, which
    // lets the effect drift on as the shot flew.
    wr32(c, obj + DEATH_LIST, effect + 2);
    wr16(c, obj + OBJ_ANIM_LIST, 0);
    wr16(c, obj + OBJ_ANIM_TIMER, 0);
    wr16(c, obj + OBJ_ZOOM, 0);
    wr16(c, obj + OBJ_FLIP, 0);
    Obj_SetState(c, obj, PROJ_STATE_DEATH);
}

// ---- record starts ---------------------------------------------------------------------

int Obj_CCD04_Tick(native_ctx_t* c, uint32_t obj) {
    // Shifting the factor by 9 gives 6 at rank 0 and 8 at rank 128, so the speed is 10 and 12
    // there.
    start_flight(c, obj, 0x0CCD32, uint16_t((Proj_RankFactor(c) >> 9) + 4), 0);
    finish_flight(c, obj);
    return 0;
}

int Obj_CCD5C_Tick(native_ctx_t* c, uint32_t obj) {
    // Same steps with a larger base: speed 16 at rank 0, 18 at rank 128.
    start_flight(c, obj, 0x0CCD8C, uint16_t((Proj_RankFactor(c) >> 9) + 10), 0);
    finish_flight(c, obj);
    return 0;
}

int Obj_CCDB6_Tick(native_ctx_t* c, uint32_t obj) {
    // Speed 12 at rank 0, 14 at rank 128.
    start_flight(c, obj, 0x0CCDE4, uint16_t((Proj_RankFactor(c) >> 9) + 6), 0);
    finish_flight(c, obj);
    return 0;
}

int Obj_CCE6E_Tick(native_ctx_t* c, uint32_t obj) {
    // A shift by 8 keeps twice the detail of the starts above: 12 at rank 0, 16 at rank 128. The
    // result passes through a signed byte. Colour 34 replaces the object's own.
    start_flight(c, obj, 0x0CCEA0, uint16_t(int8_t(Proj_RankFactor(c) >> 8)), 34);
    finish_flight(c, obj);
    return 0;
}

int Obj_CCF72_Tick(native_ctx_t* c, uint32_t obj) {
    start_flight(c, obj, 0x0CD0D4, uint16_t(int8_t(Proj_RankFactor(c) >> 8)), 0);
    // The fourth parameter byte, which the placement does not use. Zero or a negative value means
    // a single shot.
    const int8_t d = s8at(c, obj + OBJ_PARAM + 3);
    if (d <= 0) {
        finish_flight(c, obj);
        return 0;
    }
    wr16(c, obj + PROJ_PAIR_HALF, uint16_t(d));
    wr16(c, RAM_PAIR_BOX, uint16_t(8 - d));
    wr16(c, RAM_PAIR_BOX + 4, uint16_t(8 - d));
    wr16(c, RAM_PAIR_BOX + 2, uint16_t(d + 8));
    wr16(c, RAM_PAIR_BOX + 6, uint16_t(d + 8));
    const uint16_t a = rd16(c, obj + OBJ_ANGLE);
    // The frame is chosen once, here, because the pair flight does not look at the animation mode.
    // Sixteen frames serve 32 directions: heading 250 rounds to index 31 and uses frame 15,
    // heading 252 wraps to index 0, and the flip supplies the other half turn.
    const uint32_t i = biased(a, 4) >> 3;
    wr32(c, obj + OBJ_FRAME, rd32(c, rd32(c, obj + PROJ_ANIM_SOURCE) + 4 * (i & 15)));
    wr8(c, obj + OBJ_FLIP, quadrant_flip(c, a, 4));
    Obj_SetState(c, obj, PROJ_STATE_PAIR);
    return 0;
}

// ---- charge-up -------------------------------------------------------------------------

int Obj_CD124_Tick(native_ctx_t* c, uint32_t obj) {
    // Eight glow ticks; the eighth draws the glow and then launches.
    start_charge(c, obj, LAUNCH_PLAIN, 8);
    return 0;
}

int Obj_CD1AE_Tick(native_ctx_t* c, uint32_t obj) {
    start_charge(c, obj, LAUNCH_SOUNDING, 8);
    return 0;
}

int Fn_0CCE0E(native_ctx_t* c, native_regs_t* r) {
    // The longer charge names a launch step without a native form, so the glow state runs eleven
    // ticks and declines the twelfth. A1 is left holding the launch address for the calling code.
    start_charge(c, r->a[0], LAUNCH_INTERPRETED, 12);
    r->a[1] = LAUNCH_INTERPRETED;
    return 0;
}

// Declines before the first write, so the tick is handed over with zoom, position and timer
// untouched. Otherwise it shrinks the zoom word, sticks to the parent, draws, and on the last tick
// turns the glow into a shot.
int Obj_CCCA2_Tick(native_ctx_t* c, uint32_t obj) {
    const uint32_t launch = rd32(c, obj + PROJ_LAUNCH_STEP);
    const uint16_t timer = rd16(c, obj + OBJ_TIMER);
    // Only two launch steps have a native form; the others run on the interpreter.
    if (launch != LAUNCH_PLAIN && launch != LAUNCH_SOUNDING && int16_t(timer - 1) <= 0) return -1;

    wr16(c, obj + OBJ_ZOOM, uint16_t(rd16(c, obj + OBJ_ZOOM) - rd16(c, obj + OBJ_SPEED)));
    const uint32_t parent = rd32(c, obj + OBJ_PARENT);
    // Position is rebuilt from the parent every tick, so the centring below does not add up over
    // time.
    wr16(c, obj + OBJ_X, rd16(c, parent + OBJ_X));
    wr16(c, obj + OBJ_Y, rd16(c, parent + OBJ_Y));
    add_word(c, obj + OBJ_X, s8at(c, obj + OBJ_PARAM));
    add_word(c, obj + OBJ_Y, s8at(c, obj + OBJ_PARAM + 1));
    // Keep the swelling sprite centred on its point.
    add_word(c, obj + OBJ_X, -int32_t(uint16_t(0x101 - rd8(c, obj + OBJ_ZOOM + 1)) >> 5));
    // The high zoom byte belongs to y, the low one to x. At 0xB0 the shift is 81 >> 5 = 2 pixels,
    // at 0x40 it is 193 >> 5 = 6, and at 0 it would be 8.
    add_word(c, obj + OBJ_Y, -int32_t(uint16_t(0x101 - rd8(c, obj + OBJ_ZOOM)) >> 5));
    if (Obj_DrawSprite(c, obj) < 0) return -1;

    const int16_t left = int16_t(timer - 1);
    wr16(c, obj + OBJ_TIMER, uint16_t(left));
    if (left > 0) return 0;

    // Speed at a factor of 4096; the rank scales it from there.
    int32_t factor;
    if (launch == LAUNCH_PLAIN) {
        Obj_LoadProjRecord(c, obj, REC_PLAIN_LAUNCH);
        wr16(c, obj + OBJ_FLIP, 0);
        wr8(c, obj + OBJ_COLOUR, 46);
        factor = 22;
    } else {
        Sound_PlayHooked(c, SOUND_BEAM);
        // Bit 14 of the parameter long is bit 6 of its heading byte, so headings 64 to 127 and 192
        // to 255 take the second record.
        const bool far = rd32(c, obj + OBJ_PARAM) & 0x4000;
        Obj_LoadProjRecord(c, obj, far ? REC_SOUNDING_FAR : REC_SOUNDING);
        // A single step of 24 along the heading moves the shot clear of the launch point. It must
        // follow the record load, which puts the object back at its parent, and the real speed
        // then overwrites it.
        wr16(c, obj + OBJ_SPEED, uint16_t(LAUNCH_PUSH));
        Obj_MoveByAngle(c, obj, rd16(c, obj + OBJ_ANGLE));
        wr16(c, obj + OBJ_FLIP, 0);
        factor = 26;
    }
    wr16(c, obj + OBJ_ZOOM, 0);
    wr32(c, obj + OBJ_HP, ONE);
    // At rank 0 this gives 16 for factor 22 and 19 for factor 26, rounded down.
    wr16(c, obj + OBJ_SPEED, uint16_t((int32_t(Proj_RankFactor(c)) * factor) >> 12));
    finish_flight(c, obj);
    return 0;
}

// ---- flights ---------------------------------------------------------------------------

int Obj_CD256_Tick(native_ctx_t* c, uint32_t obj) {
    if (ended(c, obj)) return 0;
    const uint16_t mode = rd16(c, obj + PROJ_ANIM_MODE);
    // Tested before join_lists, so a declined shot has not been listed already.
    if (mode > 5) return -1;
    join_lists(c, obj);
    const uint16_t a = rd16(c, obj + OBJ_ANGLE);
    Obj_MoveByAngle(c, obj, a);

    const uint32_t s = rd32(c, obj + PROJ_ANIM_SOURCE);
    // Modes 2 and 4 index full tables of 16 and 32 directions; 3 and 5 store half a turn and
    // mirror it. The bias is half a direction step: in mode 2, heading 247 still gives index 15
    // and 248 wraps to 0. Modes 2 and 4 do not mask the index, so the heading must stay below 256.
    switch (mode) {
        case 0:
            if (Obj_Animate(c, obj, s) < 0) return -1;
            break;
        case 1:
            wr32(c, obj + OBJ_FRAME, rd32(c, s));
            break;
        case 2:
            wr32(c, obj + OBJ_FRAME, rd32(c, s + 4 * uint32_t(biased(a, 8) >> 4)));
            break;
        case 4:
            wr32(c, obj + OBJ_FRAME, rd32(c, s + 4 * uint32_t(biased(a, 4) >> 3)));
            break;
        case 3:
            wr32(c, obj + OBJ_FRAME, rd32(c, s + 4 * uint32_t((biased(a, 8) >> 4) & 7)));
            wr8(c, obj + OBJ_FLIP, quadrant_flip(c, a, 8));
            break;
        case 5:
            wr32(c, obj + OBJ_FRAME, rd32(c, s + 4 * uint32_t((biased(a, 4) >> 3) & 15)));
            wr8(c, obj + OBJ_FLIP, quadrant_flip(c, a, 4));
            break;
    }
    Obj_11C32C(c, obj);
    if (Obj_DrawSprite(c, obj) < 0) return -1;
    return vortex_or_bounds(c, obj, PROJ_STATE_FLIGHT);
}

int Obj_CCFD4_Tick(native_ctx_t* c, uint32_t obj) {
    if (ended(c, obj)) return 0;
    // The pair is one object with one entry per list, whatever is drawn on either side.
    join_lists(c, obj);
    const uint16_t a = rd16(c, obj + OBJ_ANGLE);
    Obj_MoveByAngle(c, obj, a);

    // One sprite either side of the line of flight, a move of 2d at right angles.
    const int32_t reach = int16_t(2 * rd16(c, obj + PROJ_PAIR_HALF));
    // A quarter turn is 64 of 256 steps, so heading 0 draws along 64 and 192. biased() keeps both
    // inside the sine and cosine tables.
    for (const uint16_t b : {biased(a, 64), biased(a, uint16_t(-64))}) {
        const uint32_t x = rd32(c, obj + OBJ_X), y = rd32(c, obj + OBJ_Y);
        const int32_t cos_b = s16at(c, ROM_COSINE + 2 * uint32_t(b));
        const int32_t sin_b = s16at(c, ROM_SINE + 2 * uint32_t(b));
        wr32(c, obj + OBJ_X, x + uint32_t(cos_b * reach));
        wr32(c, obj + OBJ_Y, y + uint32_t(sin_b * reach));
        if (Obj_DrawSprite(c, obj) < 0) return -1;
        // Restores the centre, fraction included, so that the second sprite and the bounds test do
        // not start from the first one's place.
        wr32(c, obj + OBJ_Y, y);
        wr32(c, obj + OBJ_X, x);
    }
    return vortex_or_bounds(c, obj, PROJ_STATE_PAIR);
}

// ---- death effect and frame helper -----------------------------------------------------

int Obj_CD412_Tick(native_ctx_t* c, uint32_t obj) {
    const uint32_t list = rd32(c, obj + DEATH_LIST);
    // The step is advanced first and its frame count read afterwards, so the end mark frees the
    // object without being drawn. A count of 0 ends this list as well as a negative one.
    if (Obj_AnimFrameStep(c, obj, list) < 0) return -1;
    const int16_t frames = s16at(c, list + ext_l(rd16(c, obj + OBJ_ANIM_LIST)));
    if (frames <= 0) {
        Obj_Free(c, obj);
        return 0;
    }
    Obj_MoveByAngle(c, obj, rd16(c, obj + OBJ_ANGLE));
    if (Obj_DrawSprite(c, obj) < 0) return -1;
    Obj_SetState(c, obj, PROJ_STATE_DEATH);
    return 0;
}

// Gives the same frame and flip as flight mode 5. The frame must be read through A1 before A1 is
// replaced by the flip table, and D0 keeps its upper half because only its low word is set.
int Fn_0CD3B2(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    const uint16_t a = rd16(c, obj + OBJ_ANGLE);
    r->d[1] = ((a + 4) & 0xFF) >> 6;
    tq_set_low_word(&r->d[0], (biased(a, 4) >> 3) & 15);
    wr32(c, obj + OBJ_FRAME, rd32(c, r->a[1] + 4 * (r->d[0] & 0xFFFF)));
    wr8(c, obj + OBJ_FLIP, rd8(c, ROM_QUADRANT_FLIP + r->d[1]));
    r->a[1] = ROM_QUADRANT_FLIP;
    return 0;
}

// ---- table rows ------------------------------------------------------------------------

TQ_WRAP_OBJ(0CCCA2, Obj_CCCA2_Tick)
TQ_WRAP_OBJ(0CCD04, Obj_CCD04_Tick)
TQ_WRAP_OBJ(0CCD5C, Obj_CCD5C_Tick)
TQ_WRAP_OBJ(0CCDB6, Obj_CCDB6_Tick)
TQ_WRAP_FN(0CCE0E)
TQ_WRAP_OBJ(0CCE6E, Obj_CCE6E_Tick)
TQ_WRAP_OBJ(0CCF72, Obj_CCF72_Tick)
TQ_WRAP_OBJ(0CCFD4, Obj_CCFD4_Tick)
TQ_WRAP_OBJ(0CD124, Obj_CD124_Tick)
TQ_WRAP_OBJ(0CD1AE, Obj_CD1AE_Tick)
TQ_WRAP_OBJ(0CD256, Obj_CD256_Tick)
TQ_WRAP_FN(0CD3B2)
TQ_WRAP_OBJ(0CD412, Obj_CD412_Tick)

namespace {

// One row for each function wrapped above; a new state needs both its wrapper and its row.
constexpr native_entry_t ROWS[] = {
    TQ_ROW_OBJ(0CCCA2), TQ_ROW_OBJ(0CCD04), TQ_ROW_OBJ(0CCD5C), TQ_ROW_OBJ(0CCDB6), TQ_ROW_FN(0CCE0E),
    TQ_ROW_OBJ(0CCE6E), TQ_ROW_OBJ(0CCF72), TQ_ROW_OBJ(0CCFD4), TQ_ROW_OBJ(0CD124), TQ_ROW_OBJ(0CD1AE),
    TQ_ROW_OBJ(0CD256), TQ_ROW_FN(0CD3B2),  TQ_ROW_OBJ(0CD412),
};

}  // namespace

// The row count comes from the array itself, so adding a row needs no change here.
const tq_native_group_t tq_rows_obj_0CCCA2 = {"obj_0CCCA2", TQ_SUB_OBJECTS, ROWS, std::size(ROWS), nullptr, 0};
