// Horizontal beams, ram projectiles, bending shots and directional sparks.
#include <array>

#include "game/objects/obj_0CD504.h"

#include "game/core/collision.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/sound_cmd.h"
#include "game/core/sounds.h"
#include "game/core/sprite.h"
#include "game/core/tasks.h"
#include "game/objects/obj_0CCCA2.h"
#include "game/objects/obj_0CDDA6.h"
#include "game/objects/obj_0D901A.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {

// Drives four kinds of enemy shot as states stored in the object, each tick choosing the next
// state or freeing it. The beam charges in two glows and then follows its parent until its
// animation ends; the ram slows to a stop and waits out its timer; the bending shot flies one leg,
// turns in place and flies another; the spark jumps once and animates. Ram and bending shot end in
// the shared death effect, beam and spark are simply freed. Helpers return -1 to decline a tick,
// and callers pass that straight on.
constexpr uint32_t OBJ_COLL_WORD = OBJ_COLL_FLAGS;  // word: the flags and OBJ_HIT_BY
constexpr int32_t ONE = 0x10000;

constexpr uint8_t BEAM_COLOUR = 46;
// The second glow sets only its own short timer; the beam after it has none and lasts as long as
// its list.
constexpr uint16_t BEAM_CHARGE_FRAMES = 40, BEAM_CHARGE2_FRAMES = 4;
constexpr int16_t BEAM_PIECE = 16;
// A 16-pixel piece at x = -15 still covers column 0; one step further left it would cover none.
constexpr int16_t BEAM_LEFT_LIMIT = -15;

constexpr uint32_t RAM_ATTACK = 0x27100000;  // 10000.0: nothing survives the ram
// 8.8 fixed point: 0x0A00 is 10.0 and 80 is 0.3125 per tick, so 2560 / 80 = 32 ticks to zero.
constexpr uint16_t RAM_DRIFT_START = 0x0A00, RAM_DRIFT_STEP = 80;
constexpr uint16_t RAM_LIFE = 300;
constexpr uint8_t RAM_COLOUR = 28;
constexpr uint8_t COLL_TAKES_NO_DAMAGE = 0x02;
constexpr int16_t RAM_DEATH = 2;

constexpr int16_t BEND_DEATH = 1;
constexpr uint8_t BEND_COLOUR = 8;

// Positions are 16.16 longs in 68k byte order, so the word at the field's own offset is the whole
// pixel part, signed.
int16_t pixel(native_ctx_t* c, uint32_t obj, uint32_t at) { return s16at(c, obj + at); }

bool level_ends_projectiles(native_ctx_t* c) { return rd8(c, RAM_GAME_FLAGS) & GAME_FLAG_BOSS_DEFEATED; }

bool inside_bounds(native_ctx_t* c, uint32_t obj) {
    // Limits are inclusive, in the order left, right, top, bottom.
    const int16_t x = pixel(c, obj, OBJ_X), y = pixel(c, obj, OBJ_Y);
    return x >= s16at(c, ROM_PLAY_AREA) && x <= s16at(c, ROM_PLAY_AREA + 2) &&
           y >= s16at(c, ROM_PLAY_AREA + 4) && y <= s16at(c, ROM_PLAY_AREA + 6);
}

// The frames word of the step a one-shot list stands on.
int16_t list_step_count(native_ctx_t* c, uint32_t obj, uint32_t list) {
    // OBJ_ANIM_LIST is a signed byte offset into the list, not a step number. Call this after the
    // animation step, so that it sees the step just entered.
    return s16at(c, list + uint32_t(int32_t(pixel(c, obj, OBJ_ANIM_LIST))));
}

// ---- horizontal beam -----------------------------------------------------------------------

void beam_sound_start(native_ctx_t* c, int16_t command) { Sound_PlayCmd(c, Sound_PreCmdHook(c, command)); }
void beam_sound_stop(native_ctx_t* c, int16_t command) { Sound_PlayCmdForced(c, Sound_PreCmdHook(c, command)); }

// A bomb or the level's end stops the beam and its sound at once.
bool beam_cut(native_ctx_t* c, uint32_t obj, int16_t sound) {
    // The sound passed in has to be the one playing in the current state: the hum during the first
    // glow, the beam sound afterwards. After a true result the object is already freed and must
    // not be touched again.
    if (!(rd8(c, RAM_BOMB_STATE) & BOMB_RUNNING) && !level_ends_projectiles(c)) return false;
    beam_sound_stop(c, sound);
    Obj_Free(c, obj);
    return true;
}

// Works from the parent and the stored offsets each tick, so the beam stays attached however the
// parent moves, and moves made while drawing are undone by the next call.
void beam_follow(native_ctx_t* c, uint32_t obj, int16_t dx) {
    const uint32_t parent = rd32(c, obj + OBJ_PARENT);
    wr16(c, obj + OBJ_X, uint16_t(pixel(c, parent, OBJ_X) + pixel(c, obj, BEAM_OFFSET_X) + dx));
    wr16(c, obj + OBJ_Y, uint16_t(pixel(c, parent, OBJ_Y) + pixel(c, obj, BEAM_OFFSET_Y)));
}

// The glow at the emitter; 1 once its frames have run out, 0 while it goes
// on or has been cut, -1 to decline.
int beam_glow(native_ctx_t* c, uint32_t obj, uint32_t list, uint32_t self, int16_t sound) {
    // A cut returns 0 like a glow that goes on, so callers leave at once for both and do not write
    // to a freed object.
    if (beam_cut(c, obj, sound)) return 0;
    if (Obj_Animate(c, obj, list) < 0) return -1;
    // The glow sits 32 pixels left of the emitter point that the beam itself starts from.
    beam_follow(c, obj, -32);
    if (Obj_DrawSprite(c, obj) < 0) return -1;
    if (Timer_WasAboveOneUnsigned(c, obj + OBJ_TIMER)) {
        Obj_SetState(c, obj, self);
        return 0;
    }
    return 1;
}

// Pieces the beam draws from an emitter at x: x - 16, x - 32, ... while not left of -15.
uint32_t beam_pieces(int16_t x) {
    uint32_t n = 0;
    // From x = 40 the pieces stand at 24, 8 and -8, which makes 3. The cap lets the count reach
    // one more than BEAM_MAX_PIECES and then stops, which is enough for the caller to see the
    // excess and also ends the loop if x wraps round.
    for (x = int16_t(x - BEAM_PIECE); x >= BEAM_LEFT_LIMIT && n <= BEAM_MAX_PIECES; x = int16_t(x - BEAM_PIECE)) n++;
    return n;
}

// ---- bending shot --------------------------------------------------------------------------

// The head of the three states: 1 when the shot ended (or went into the
// vortex) this frame, 0 to go on, -1 to decline.
int bend_head(native_ctx_t* c, uint32_t obj, int16_t probe) {
    // Order decides the outcome: a kill comes first and is the only ending that credits the
    // killer, then the level's end, then the vortex, then terrain. A shot is listed as a hazard
    // only when it got past all of them, so one that ends this tick cannot hurt any more.
    const int16_t death = pixel(c, obj, PROJ_DEATH_INDEX);
    if (int32_t(rd32(c, obj + OBJ_HP)) <= 0) {
        const uint32_t killer = Obj_0CBDDE(c, obj);
        wr32(c, killer + coll_rec::SCORE, rd32(c, killer + coll_rec::SCORE) + rd16(c, obj + PROJ_SCORE));
        Obj_StartDeathEffect(c, obj, death);
        return 1;
    }
    if (level_ends_projectiles(c)) {
        Obj_StartDeathEffect(c, obj, death);
        return 1;
    }
    if (Obj_InVortex(c, obj)) return Obj_ExplodeTick(c, obj) < 0 ? -1 : 1;
    // The probe is added to both axes. The legs pass 8, the middle of a 16-pixel piece; the bend
    // passes 0.
    if (Terrain_TestPoint(c, uint16_t(pixel(c, obj, OBJ_X) + probe), uint16_t(pixel(c, obj, OBJ_Y) + probe))) {
        Obj_StartDeathEffect(c, obj, death);
        return 1;
    }
    Coll_AddHazard(c, obj);
    return 0;
}

// The two legs: fly straight, draw, and leave the bounds freed.
int bend_leg(native_ctx_t* c, uint32_t obj) {
    // Does not test the bounds itself; both callers do so after it returns, using the moved
    // position.
    Obj_MoveByAngle(c, obj, rd16(c, obj + OBJ_ANGLE));
    return Obj_DrawSprite(c, obj) < 0 ? -1 : 0;
}

// One of the bend's two sprites, drawn at an offset and put back.
int bend_sprite(native_ctx_t* c, uint32_t obj, uint32_t frame, int16_t dx, int16_t dy) {
    // The full longs are saved, so the fraction survives, and they are put back even when the draw
    // declines. OBJ_FRAME is not restored and keeps the last frame drawn.
    const uint32_t x = rd32(c, obj + OBJ_X), y = rd32(c, obj + OBJ_Y);
    add_word(c, obj + OBJ_X, dx);
    add_word(c, obj + OBJ_Y, dy);
    wr32(c, obj + OBJ_FRAME, frame);
    const int drawn = Obj_DrawSprite(c, obj);
    wr32(c, obj + OBJ_Y, y);
    wr32(c, obj + OBJ_X, x);
    return drawn;
}

// ---- spark ---------------------------------------------------------------------------------

int spark_step(native_ctx_t* c, uint32_t obj) {
    // Shared by the first and all later ticks. It contains no movement, which is why the spark
    // stays where its first tick put it.
    const uint32_t list = rd32(c, obj + SPARK_LIST);
    if (Obj_AnimFrameStep(c, obj, list) < 0) return -1;
    // Only a negative count ends this list, whereas the shared death effect stops at 0 as well.
    if (list_step_count(c, obj, list) < 0) {
        Obj_Free(c, obj);
        return 0;
    }
    if (Obj_DrawSprite(c, obj) < 0) return -1;
    Obj_SetState(c, obj, SPARK_STATE);
    return 0;
}

}  // namespace

// ---- horizontal beam -----------------------------------------------------------------------

int Obj_CD504_Tick(native_ctx_t* c, uint32_t obj) {
    Obj_ResetFields(c, obj);
    // Writes only the whole part of the 16.16 attack; the fraction stays as Obj_ResetFields left
    // it.
    wr16(c, obj + OBJ_ATTACK, 1);
    // Parameter bytes +0 and +1 are signed offsets from the parent, kept as words for beam_follow.
    // The extra 12 raises the beam above the given point.
    wr16(c, obj + BEAM_OFFSET_X, uint16_t(s8at(c, obj + OBJ_PARAM)));
    wr16(c, obj + BEAM_OFFSET_Y, uint16_t(s8at(c, obj + OBJ_PARAM + 1) - 12));
    // Only the lead beam of a spawn hums and shows the beam colour.
    if (rd16(c, obj + OBJ_PARAM + 2) == 0) {
        wr8(c, obj + OBJ_COLOUR, BEAM_COLOUR);
        Sound_PlayHooked(c, SOUND_CHARGE_HUM);
    }
    // The glow counts this down; the state is selected last, once all it reads is in place.
    wr16(c, obj + OBJ_TIMER, BEAM_CHARGE_FRAMES);
    Obj_SetState(c, obj, BEAM_STATE_CHARGE);
    return 0;
}

int Obj_CD556_Tick(native_ctx_t* c, uint32_t obj) {
    const int glow = beam_glow(c, obj, BEAM_LIST_CHARGE, BEAM_STATE_CHARGE, SOUND_CHARGE_HUM);
    // Covers three cases at once: still glowing, cut and freed, or declined. Only 1 goes on below.
    if (glow <= 0) return glow;
    beam_sound_stop(c, SOUND_CHARGE_HUM);
    // OBJ_X still holds the glow's place, 32 pixels left of the emitter, so 320 here means an
    // emitter at 352. Such a beam is dropped after its hum has been stopped and before the beam
    // sound starts.
    if (pixel(c, obj, OBJ_X) >= 320) {
        Obj_Free(c, obj);
        return 0;
    }
    beam_sound_start(c, SOUND_BEAM);
    // The next glow uses another list, so offset and timer must restart; the old offset would
    // point into the middle of it.
    wr16(c, obj + OBJ_ANIM_LIST, 0);
    wr16(c, obj + OBJ_ANIM_TIMER, 0);
    wr16(c, obj + OBJ_TIMER, BEAM_CHARGE2_FRAMES);
    Obj_SetState(c, obj, BEAM_STATE_CHARGE2);
    return 0;
}

int Obj_CD5EA_Tick(native_ctx_t* c, uint32_t obj) {
    // The beam sound has been running since the first glow ended, so that is the one a cut has to
    // stop here.
    const int glow = beam_glow(c, obj, BEAM_LIST_CHARGE2, BEAM_STATE_CHARGE2, SOUND_BEAM);
    if (glow <= 0) return glow;
    // The rewind matters twice: the beam's list starts from its first step, and the beam tick
    // reads offset 0 as still harmless.
    wr16(c, obj + OBJ_ANIM_LIST, 0);
    wr16(c, obj + OBJ_ANIM_TIMER, 0);
    Obj_SetState(c, obj, BEAM_STATE_BEAM);
    return 0;
}

int Obj_CD646_Tick(native_ctx_t* c, uint32_t obj) {
    if (beam_cut(c, obj, SOUND_BEAM)) return 0;
    if (Obj_AnimFrameStep(c, obj, BEAM_LIST_BEAM) < 0) return -1;
    // The list's end mark is the beam's normal end; it stops the sound itself, since beam_cut did
    // not run to completion.
    if (list_step_count(c, obj, BEAM_LIST_BEAM) < 0) {
        beam_sound_stop(c, SOUND_BEAM);
        Obj_Free(c, obj);
        return 0;
    }
    // The previous tick's drawing loop left OBJ_X at the far left end, so the emitter position has
    // to be set again before counting pieces.
    beam_follow(c, obj, 0);
    // The loop below has no limit of its own, so a beam with too many pieces is declined before
    // the first one is drawn.
    if (beam_pieces(pixel(c, obj, OBJ_X)) > BEAM_MAX_PIECES) return -1;
    wr16(c, obj + OBJ_BOX_LEFT, 0);
    wr16(c, obj + OBJ_BOX_TOP, 8);
    // A right edge of -1 with a left edge of 0 is an empty box, so each added piece width gives
    // exact multiples of 16.
    wr16(c, obj + OBJ_BOX_RIGHT, uint16_t(-1));
    wr16(c, obj + OBJ_BOX_BOTTOM, 14);
    // The box grows with every piece, so it ends reaching from the last
    // position to one pixel short of the emitter. beam_pieces has bounded
    // the pieces above.
    for (;;) {
        // With the emitter at 40, x goes 24, 8, -8, -24 and the right edge 15, 31, 47, 63. Three
        // pieces are drawn; the fourth step only widens the box, which then spans -24 to 39. OBJ_X
        // must stay at that last position for the hazard test, because the box is relative to it.
        add_word(c, obj + OBJ_X, -BEAM_PIECE);
        add_word(c, obj + OBJ_BOX_RIGHT, BEAM_PIECE);
        if (pixel(c, obj, OBJ_X) < BEAM_LEFT_LIMIT) break;
        if (Obj_DrawSprite(c, obj) < 0) return -1;
    }
    // Harmless until the animation has passed its first step.
    if (rd16(c, obj + OBJ_ANIM_LIST) != 0) Coll_AddHazard(c, obj);
    Obj_SetState(c, obj, BEAM_STATE_BEAM);
    return 0;
}

// ---- ram projectile ------------------------------------------------------------------------

int Obj_CD74E_Tick(native_ctx_t* c, uint32_t obj) {
    // With the -8, -8 placement below, a box of 1 to 14 is nearly centred on the launch point.
    wr16(c, obj + OBJ_BOX_LEFT, 1);
    wr16(c, obj + OBJ_BOX_RIGHT, 14);
    wr16(c, obj + OBJ_BOX_TOP, 1);
    wr16(c, obj + OBJ_BOX_BOTTOM, 14);
    wr16(c, obj + OBJ_ZOOM, 0);
    wr16(c, obj + OBJ_FLIP, 0);
    wr16(c, obj + RAM_DRIFT, RAM_DRIFT_START);
    // Clears the whole speed word. The fly state writes only its low byte, so the high byte has to
    // be zero from here on.
    wr16(c, obj + OBJ_SPEED, 0);
    // This call resets the collision word and sets attack to 1.0, so the ram's own attack and its
    // flag must be written after it.
    Proj_PlaceAtParent(c, obj, -8, -8);
    wr32(c, obj + OBJ_HP, ONE);
    wr32(c, obj + OBJ_ATTACK, RAM_ATTACK);
    wr8(c, obj + OBJ_BASE_COLOUR, RAM_COLOUR);
    wr8(c, obj + OBJ_COLOUR, RAM_COLOUR);
    wr8(c, obj + OBJ_COLL_FLAGS, uint8_t(rd8(c, obj + OBJ_COLL_FLAGS) | COLL_TAKES_NO_DAMAGE));
    // Counts the whole life, including the ticks after it has stopped.
    wr16(c, obj + OBJ_TIMER, RAM_LIFE);
    Obj_SetState(c, obj, RAM_STATE_FLY);
    return 0;
}

int Obj_CD7B8_Tick(native_ctx_t* c, uint32_t obj) {
    // Both endings come before movement, drawing and the hazard list, so a broken ram does nothing
    // more this tick. No score is given here.
    if (level_ends_projectiles(c) || int32_t(rd32(c, obj + OBJ_HP)) <= 0) {
        Obj_StartDeathEffect(c, obj, RAM_DEATH);
        return 0;
    }
    // Only kinds 2 and 3 touch it without breaking it.
    if (rd8(c, obj + OBJ_HIT_BY)) {
        // Cleared at once, so a touch by kind 2 or 3 that leaves the ram whole is not handled
        // again next tick.
        wr8(c, obj + OBJ_HIT_BY, 0);
        const uint8_t kind = rd8(c, rd32(c, obj + OBJ_HIT_PARTNER) + coll_rec::KIND);
        if (kind != 2 && kind != 3) {
            Obj_StartDeathEffect(c, obj, RAM_DEATH);
            return 0;
        }
    }
    // Slows from 10 to 0 in 32 frames.
    int16_t drift = int16_t(rd16(c, obj + RAM_DRIFT) - RAM_DRIFT_STEP);
    if (drift < 0) drift = 0;
    wr16(c, obj + RAM_DRIFT, uint16_t(drift));
    // The high byte of the 8.8 drift is the whole speed. The first tick gives 2560 - 80 = 2480,
    // speed 9; by the 29th the drift is 240 and the speed 0, so it stands still slightly before
    // the drift itself runs out.
    wr8(c, obj + OBJ_SPEED + 1, uint8_t(uint16_t(drift) >> 8));
    Obj_MoveByAngle(c, obj, rd16(c, obj + OBJ_ANGLE));
    if (Obj_Animate(c, obj, RAM_LIST) < 0) return -1;

    // Goes back to the base colour before drawing, so a colour set since the last tick does not
    // stick.
    wr8(c, obj + OBJ_COLOUR, rd8(c, obj + OBJ_BASE_COLOUR));
    // Tested before the draw and the hazard list, so a ram being sucked in neither shows its
    // normal sprite nor hits anything this tick.
    if (Obj_InVortex(c, obj)) return Obj_ExplodeTick(c, obj) < 0 ? -1 : 0;
    if (Obj_DrawSprite(c, obj) < 0) return -1;
    Coll_AddEnemyHazard(c, obj);
    if (!inside_bounds(c, obj)) {
        Obj_Free(c, obj);
        return 0;
    }
    // On its last tick the ram has already been drawn and listed, then changes to the death
    // effect.
    if (Timer_WasAboveOneUnsigned(c, obj + OBJ_TIMER))
        Obj_SetState(c, obj, RAM_STATE_FLY);
    else
        Obj_StartDeathEffect(c, obj, RAM_DEATH);
    return 0;
}

// ---- bending shot --------------------------------------------------------------------------

int Obj_CD956_Tick(native_ctx_t* c, uint32_t obj) {
    const uint32_t parent = rd32(c, obj + OBJ_PARENT);
    // The -8 puts the middle of the 16-pixel piece on the launch point. Only the pixel words are
    // written here; the parent's fraction is not copied.
    wr16(c, obj + OBJ_X, uint16_t(pixel(c, parent, OBJ_X) - 8 + s8at(c, obj + OBJ_PARAM)));
    wr16(c, obj + OBJ_Y, uint16_t(pixel(c, parent, OBJ_Y) - 8 + s8at(c, obj + OBJ_PARAM + 1)));
    wr16(c, obj + OBJ_ANGLE, rd8(c, obj + OBJ_PARAM + 2));
    // Reuses the parameter long for the target's address, so the offsets and heading must be read
    // first. The address is fixed for the shot's life, but the position behind it is read fresh on
    // each tick.
    wr32(c, obj + OBJ_PARAM, rd32(c, RAM_TARGET_PLAYER));
    // A flat box, 0 to 15 across and 6 to 9 down, to match the horizontal piece; the second leg
    // swaps the two axes.
    wr16(c, obj + OBJ_BOX_LEFT, 0);
    wr16(c, obj + OBJ_BOX_TOP, 6);
    wr16(c, obj + OBJ_BOX_RIGHT, 15);
    wr16(c, obj + OBJ_BOX_BOTTOM, 9);
    wr16(c, obj + OBJ_FLIP, 0);
    wr16(c, obj + OBJ_ZOOM, 0);
    wr16(c, obj + OBJ_COLL_WORD, 0);
    wr32(c, obj + OBJ_ATTACK, ONE);
    wr32(c, obj + OBJ_HP, ONE);
    // Speed 16 at rank 0 and 22 at rank 128.
    wr16(c, obj + OBJ_SPEED, uint16_t((int32_t(Proj_RankFactor(c)) * 22) >> 12));
    // bend_head adds this to the killer's record, so a kill counts but is worth nothing.
    wr16(c, obj + PROJ_SCORE, 0);
    wr16(c, obj + PROJ_DEATH_INDEX, BEND_DEATH);
    wr8(c, obj + OBJ_COLOUR, BEND_COLOUR);
    wr32(c, obj + OBJ_FRAME, FRAME_PIECE_HORIZONTAL);
    Obj_SetState(c, obj, BEND_STATE_LEG1);
    return 0;
}

int Obj_CD9F6_Tick(native_ctx_t* c, uint32_t obj) {
    const int head = bend_head(c, obj, 8);
    // A head of 1 means the shot has already changed state or is exploding, so this tick must not
    // move it or choose a state.
    if (head) return head < 0 ? -1 : 0;
    if (bend_leg(c, obj) < 0) return -1;
    if (!inside_bounds(c, obj)) {
        Obj_Free(c, obj);
        return 0;
    }
    // Bends once the target is 8 to 24 pixels ahead of it in x.
    const uint32_t p = rd32(c, obj + OBJ_PARAM);
    // The unsigned compare accepts a target whose x is 8 to 24 less than the shot's, whichever way
    // the shot flies. A difference of -16 gives 8 and bends; 0 gives 24 and flies on; -30 gives
    // -6, which wraps to 65530 and flies on too.
    if (uint16_t(pixel(c, p, OBJ_X) - pixel(c, obj, OBJ_X) + 24) > 16) {
        Obj_SetState(c, obj, BEND_STATE_LEG1);
        return 0;
    }
    // Saved before the heading is replaced, because the bend needs the old direction to place its
    // two pieces.
    wr16(c, obj + BEND_OLD_DIR, rd16(c, obj + OBJ_ANGLE));
    // Compares with a point 8 pixels below the target's y: a smaller y turns the shot to 64,
    // towards larger y, otherwise to 192. Headings other than these two do not arise after the
    // bend starts.
    wr16(c, obj + OBJ_ANGLE, pixel(c, obj, OBJ_Y) < int16_t(pixel(c, p, OBJ_Y) + 8) ? 64 : 192);
    wr16(c, obj + BEND_GROW, 0);
    // The bend subtracts 16 before using this, so the first zoom byte is 240; 256 itself would be
    // cut to 0.
    wr16(c, obj + BEND_SHRINK, 256);
    Obj_SetState(c, obj, BEND_STATE_BEND);
    return 0;
}

// Turns the shot on the spot: nothing here moves it along its heading, while bend_head still lists
// it as a hazard with the first leg's flat box. Two counters, each changing by 16 a tick, drive
// the zoom of the two pieces for 12 ticks.
int Obj_CDAC8_Tick(native_ctx_t* c, uint32_t obj) {
    const int head = bend_head(c, obj, 0);
    if (head) return head < 0 ? -1 : 0;
    const uint8_t g = rd8(c, obj + BEND_OLD_DIR + 1);
    // Low byte 0 to 64 or 192 to 255 counts as rightwards, so both exact verticals do too.
    const bool rightwards = g < 65 || g > 191;
    // Read as a signed byte, heading 192 is -64 and so upwards, 64 is positive and downwards.
    const bool upwards = s8at(c, obj + OBJ_ANGLE + 1) <= 0;
    const int16_t side = rightwards ? 6 : -6;

    // The horizontal piece widens while the vertical one shortens.
    const uint16_t grow = uint16_t(rd16(c, obj + BEND_GROW) + 16);
    wr16(c, obj + BEND_GROW, grow);
    wr8(c, obj + OBJ_ZOOM_X, uint8_t(grow));
    wr8(c, obj + OBJ_ZOOM_Y, 0);
    // Moving right, the piece shifts one more pixel each tick, from 1 to 12; moving left, it stays
    // in place.
    if (bend_sprite(c, obj, FRAME_PIECE_HORIZONTAL, rightwards ? int16_t(int16_t(grow) >> 4) : 0, 0) < 0) return -1;

    const uint16_t shrink = uint16_t(rd16(c, obj + BEND_SHRINK) - 16);
    wr16(c, obj + BEND_SHRINK, shrink);
    wr8(c, obj + OBJ_ZOOM_Y, uint8_t(shrink));
    wr8(c, obj + OBJ_ZOOM_X, 0);
    // Upwards this runs from -1 on the first tick to -12 on the last, so the vertical piece goes
    // from 7 to -4 relative to the shot. Downwards it stays at 8.
    const int16_t rise = upwards ? int16_t(int16_t(shrink - 256) >> 4) : 0;
    if (bend_sprite(c, obj, FRAME_PIECE_VERTICAL, side, int16_t(8 + rise)) < 0) return -1;

    // 256 - 12 × 16 = 64, so the twelfth tick falls through and completes the turn.
    if (int16_t(shrink) > 64) {
        Obj_SetState(c, obj, BEND_STATE_BEND);
        return 0;
    }
    wr32(c, obj + OBJ_FRAME, FRAME_PIECE_VERTICAL);
    // The sprite offsets so far were only for drawing; this moves the object itself beside and
    // past the corner, where the second leg starts.
    add_word(c, obj + OBJ_X, side);
    add_word(c, obj + OBJ_Y, upwards ? -6 : 6);
    // The first leg's box with its axes swapped, now tall and narrow to suit the vertical piece.
    wr16(c, obj + OBJ_BOX_LEFT, 6);
    wr16(c, obj + OBJ_BOX_TOP, 0);
    wr16(c, obj + OBJ_BOX_RIGHT, 9);
    wr16(c, obj + OBJ_BOX_BOTTOM, 15);
    // Clears both zoom bytes, since the last bend tick left the y one at 64.
    wr16(c, obj + OBJ_ZOOM, 0);
    Obj_SetState(c, obj, BEND_STATE_LEG2);
    return 0;
}

int Obj_CDC1E_Tick(native_ctx_t* c, uint32_t obj) {
    // The second leg does not look at the target again; it flies on until it is destroyed,
    // swallowed or out of bounds.
    const int head = bend_head(c, obj, 8);
    if (head) return head < 0 ? -1 : 0;
    if (bend_leg(c, obj) < 0) return -1;
    if (inside_bounds(c, obj))
        Obj_SetState(c, obj, BEND_STATE_LEG2);
    else
        Obj_Free(c, obj);
    return 0;
}

// ---- directional spark ---------------------------------------------------------------------

int Obj_CDCA0_Tick(native_ctx_t* c, uint32_t obj) {
    Proj_PlaceAtParent(c, obj, -16, -16);
    // Rounds to the nearest of 16 directions, with exact halves going down: heading 8 gives 15 and
    // index 0, heading 9 gives 16 and index 1. Masking lets 249 wrap to 0.
    const uint32_t w = (rd16(c, obj + OBJ_ANGLE) + 7) & 0xFF;
    // Eight lists cover half a turn and the other half reuses them, with the flip below telling
    // the two apart.
    wr32(c, obj + SPARK_LIST, rd32(c, SPARK_LISTS + 4 * ((w >> 4) & 7)));
    // Uses the same rounded value as the list, so the two change together. The exclusive or
    // inverts both low bits of the table's entry.
    wr8(c, obj + OBJ_FLIP, uint8_t(rd8(c, ROM_QUADRANT_FLIP + (w >> 6)) ^ 3));
    // One jump along its direction, then it stays.
    wr16(c, obj + OBJ_SPEED, 48);
    // Must come after the placement, which sets position and heading.
    Obj_MoveByAngle(c, obj, rd16(c, obj + OBJ_ANGLE));
    wr8(c, obj + OBJ_COLOUR, 0);
    wr16(c, obj + OBJ_ZOOM, 0);
    // Runs the first animation step in the same tick, so the spark shows at once; spark_step then
    // selects the state for later ticks.
    return spark_step(c, obj);
}

int Obj_CDD12_Tick(native_ctx_t* c, uint32_t obj) { return spark_step(c, obj); }

// ---- table rows ------------------------------------------------------------------------

TQ_WRAP_OBJ(0CD504, Obj_CD504_Tick)
TQ_WRAP_OBJ(0CD556, Obj_CD556_Tick)
TQ_WRAP_OBJ(0CD5EA, Obj_CD5EA_Tick)
TQ_WRAP_OBJ(0CD646, Obj_CD646_Tick)
TQ_WRAP_OBJ(0CD74E, Obj_CD74E_Tick)
TQ_WRAP_OBJ(0CD7B8, Obj_CD7B8_Tick)
TQ_WRAP_OBJ(0CD956, Obj_CD956_Tick)
TQ_WRAP_OBJ(0CD9F6, Obj_CD9F6_Tick)
TQ_WRAP_OBJ(0CDAC8, Obj_CDAC8_Tick)
TQ_WRAP_OBJ(0CDC1E, Obj_CDC1E_Tick)
TQ_WRAP_OBJ(0CDCA0, Obj_CDCA0_Tick)
TQ_WRAP_OBJ(0CDD12, Obj_CDD12_Tick)

namespace {

// One row for each state wrapped above; a state added to the chain needs a wrapper and a row.
constexpr native_entry_t ROWS[] = {
    TQ_ROW_OBJ(0CD504), TQ_ROW_OBJ(0CD556), TQ_ROW_OBJ(0CD5EA), TQ_ROW_OBJ(0CD646),
    TQ_ROW_OBJ(0CD74E), TQ_ROW_OBJ(0CD7B8), TQ_ROW_OBJ(0CD956), TQ_ROW_OBJ(0CD9F6),
    TQ_ROW_OBJ(0CDAC8), TQ_ROW_OBJ(0CDC1E), TQ_ROW_OBJ(0CDCA0), TQ_ROW_OBJ(0CDD12),
};

}  // namespace

// Takes its count from the array, so it follows the rows without a separate edit.
const tq_native_group_t tq_rows_obj_0CD504 = {"obj_0CD504", TQ_SUB_OBJECTS, ROWS, std::size(ROWS), nullptr, 0};
