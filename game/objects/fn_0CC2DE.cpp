// Mines, scatter bombs, re-aiming darts and stretching shots.
#include <array>

#include "game/objects/fn_0CC2DE.h"

#include "game/core/collision.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_pool.h"
#include "game/core/obj_script10.h"
#include "game/core/rng.h"
#include "game/core/sprite.h"
#include "game/core/tasks.h"
#include "game/objects/obj_0CCCA2.h"
#include "game/objects/obj_0CDDA6.h"
#include "game/objects/objects_rom.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {

// Moves, draws and ends four kinds of shot, and scales a random draw by rank. A state routine does
// one tick's work on its object, then picks the next state through Obj_SetState or ends the object
// by Obj_Free or a death effect. Mines and bombs share their start and slowing drift, after which
// a mine bursts in place and a bomb breaks into fragments. Darts alternate between flight and
// pause on one timer field; the stretching shot grows first, then flies on. A negative result from
// animation, drawing or the vortex tick goes back as -1 at once, leaving the rest of the tick
// undone.
constexpr uint32_t OBJ_SCORE = OBJ_BEHAVIOUR_TIMER;
constexpr uint32_t LAUNCH_Y = 82;
constexpr uint32_t MINE_ANIM = 0x0CC710, BURST_ANIM = 0x0CC742, BOMB_ANIM = 0x0CCB8E;
constexpr uint32_t DART_FRAME_LEFT = 0x0CC904;  // entry 16: the frame of direction 128
constexpr int16_t DEATH_PLAIN = 0, DEATH_BURST = 1;

void set_box(native_ctx_t* c, uint32_t obj, int16_t left, int16_t right, int16_t top, int16_t bottom) {
    wr16(c, obj + OBJ_BOX_LEFT, uint16_t(left));
    wr16(c, obj + OBJ_BOX_RIGHT, uint16_t(right));
    wr16(c, obj + OBJ_BOX_TOP, uint16_t(top));
    wr16(c, obj + OBJ_BOX_BOTTOM, uint16_t(bottom));
}

bool ending(native_ctx_t* c) { return rd8(c, RAM_GAME_FLAGS) & GAME_FLAG_BOSS_DEFEATED; }
// Signed, so damage that takes the hit points below zero counts as destroyed too.
bool destroyed(native_ctx_t* c, uint32_t obj) { return int32_t(rd32(c, obj + OBJ_HP)) <= 0; }
// The play area is four signed words: 0 and 1 are the x limits, 2 and 3 the y limits, and both
// ends count as inside.
int16_t bound(native_ctx_t* c, uint32_t k) { return s16at(c, ROM_PLAY_AREA + 2 * k); }
bool x_inside(native_ctx_t* c, int16_t x) { return x >= bound(c, 0) && x <= bound(c, 1); }
bool y_inside(native_ctx_t* c, int16_t y) { return y >= bound(c, 2) && y <= bound(c, 3); }

// The death effect as the register-form states start it: D0's low word the
// effect's sound word, A1 the effect's animation list.
void death_regs(native_ctx_t* c, native_regs_t* r, uint32_t obj, int16_t index) {
    const uint32_t effect = rd32(c, ROM_DEATH_EFFECTS + uint32_t(int32_t(index) * 4));
    Obj_StartDeathEffect(c, obj, index);
    // Replaces the low word only; D0's high word stays as the state left it.
    tq_set_low_word(&r->d[0], rd16(c, effect));
    r->a[1] = effect + 2;
}

// Steps 2 and 3 shared by the mine, bomb and dart starts: placed at the parent
// 8 pixels up and left of the parameter offsets.
void place_launch(native_ctx_t* c, uint32_t obj) {
    Launch_PlaceAtParent(c, obj, 8);
    wr16(c, obj + OBJ_ANIM_LIST, 0);
    wr16(c, obj + OBJ_ANIM_TIMER, 0);
}

// The bomb gets no hit points, score or timer here, and its tick reads none of them: its life is
// measured by the drift alone. The mine needs all three.
int start_drifter(native_ctx_t* c, native_regs_t* r, bool mine) {
    const uint32_t obj = r->a[0];
    if (mine)
        set_box(c, obj, 1, 14, 1, 14);
    else
        set_box(c, obj, 3, 12, 3, 12);
    wr16(c, obj + OBJ_ZOOM, 0);
    wr16(c, obj + OBJ_FLIP, 0);
    // 8.8 fixed point, so a mine starts at 10 and a bomb at 12. The tick takes off 80 before
    // moving, so a mine's first move is at 0x0A00 - 80 = 0x09B0, whole part 9.
    wr16(c, obj + MINE_DRIFT, mine ? 0x0A00 : 0x0C00);
    wr16(c, obj + OBJ_SPEED, 0);
    place_launch(c, obj);
    if (mine) {
        wr32(c, obj + OBJ_HP, 1);
        // The score shares its word with the behaviour timer, so a mine cannot use that timer as
        // well.
        wr16(c, obj + OBJ_SCORE, 10);
        wr8(c, obj + OBJ_BASE_COLOUR, 0);
        wr16(c, obj + OBJ_TIMER, 600);
    }
    Obj_SetState(c, obj, mine ? MINE_STATE_TICK : BOMB_STATE_TICK);
    const uint32_t param = rd32(c, obj + OBJ_PARAM);
    r->d[0] = (param & 0xFFFF0000u) | rd16(c, obj + LAUNCH_Y);
    r->d[1] = rd8(c, obj + OBJ_PARAM + 2);
    r->a[1] = rd32(c, obj + OBJ_PARENT);
    return 0;
}

// The drift of mine and bomb: the speed's low byte takes the drift's whole pixels.
// D1 = the x step of the move.
int drift(native_ctx_t* c, native_regs_t* r, uint32_t obj, uint32_t anim) {
    // Writes the low byte only. The start cleared the whole speed word, so the high byte is 0 and
    // the speed reads as 0 to 255.
    wr8(c, obj + OBJ_SPEED + 1, uint8_t(rd16(c, obj + MINE_DRIFT) >> 8));
    const uint16_t a = rd16(c, obj + OBJ_ANGLE);
    r->d[1] = uint32_t(int32_t(s16at(c, obj + OBJ_SPEED)) * s16at(c, ROM_COSINE + 2 * uint32_t(a)));
    Obj_MoveByAngle(c, obj, a);
    return Obj_Animate(c, obj, anim);
}

void mine_burst(native_ctx_t* c, uint32_t obj) {
    set_box(c, obj, 4, 27, 4, 27);
    add_word(c, obj + OBJ_X, -8);
    add_word(c, obj + OBJ_Y, -8);
    wr16(c, obj + OBJ_ANIM_LIST, 0);
    wr16(c, obj + OBJ_ANIM_TIMER, 0);
    wr8(c, obj + OBJ_COLOUR, 28);
    wr8(c, obj + OBJ_COLL_FLAGS, uint8_t(rd8(c, obj + OBJ_COLL_FLAGS) | 2));
    wr16(c, obj + OBJ_TIMER, 40);
    Obj_SetState(c, obj, MINE_STATE_BURST);
}

// A1 is read after the add, so it holds the list end with this object counted in.
void add_hazard_regs(native_ctx_t* c, native_regs_t* r, uint32_t obj) {
    Coll_AddHazard(c, obj);
    r->a[1] = rd32(c, COLL_HAZARD_END);
}

// Gives 1 while the timer runs and 0 once it has reached zero, which is why callers compare with >
// 0 and <= 0.
int16_t tick_down(native_ctx_t* c, uint32_t obj) {
    return !Timer_ReachedZero(c, obj + OBJ_TIMER);
}

// The table has 32 entries and the index is not checked, so callers must keep it within 0 to 31.
uint32_t dart_frame(native_ctx_t* c, uint32_t index) { return rd32(c, DART_FRAMES + 4 * index); }

}  // namespace

// ---- random range ------------------------------------------------------------------------

int Fn_0CC2DE(native_ctx_t* c, native_regs_t* r) {
    // The range is n * (384 - rank) / 256, taken from the high word of the shifted product by the
    // swap below. With n = 100, rank 0 gives 150, rank 128 gives 100 and rank 256 gives 50. The
    // product must stay below 2^24, or the shift drops its top bits.
    const uint32_t p = (r->d[0] & 0xFFFF) * uint16_t(384 - rd16(c, RAM_RANK_WORD)) << 8;
    r->d[1] = p << 16 | p >> 16;
    // A range of 0 would divide by zero below, so it becomes 1, and the remainder is then 0.
    if ((r->d[1] & 0xFFFF) == 0) r->d[1] = 1;
    const uint32_t seed = rng_step(rd32(c, RAM_RNG_SEED));
    wr32(c, RAM_RNG_SEED, seed);
    const uint16_t range = uint16_t(r->d[1]);
    const uint16_t high = uint16_t(seed >> 16);
    // Quotient and remainder share D0. A seed high word of 1000 with range 150 gives 6 and 100, so
    // D0 = 0x00060064.
    r->d[0] = uint32_t(high / range) << 16 | (high % range);
    return 0;
}

// ---- mine ----------------------------------------------------------------------------------

int Fn_0CC570(native_ctx_t* c, native_regs_t* r) { return start_drifter(c, r, true); }

int Fn_0CC5CA(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    // The ending is tested before the hit points, so a mine cleared away then gives no score and
    // does not burst.
    if (ending(c)) {
        death_regs(c, r, obj, DEATH_PLAIN);
        return 0;
    }
    if (destroyed(c, obj)) {
        const uint32_t killer = Obj_0CBDDE(c, obj);
        const uint16_t score = rd16(c, obj + OBJ_SCORE);
        wr32(c, killer + coll_rec::SCORE, rd32(c, killer + coll_rec::SCORE) + score);
        r->d[0] = score;
        r->a[1] = killer;
        mine_burst(c, obj);
        return 0;
    }
    const uint16_t slowed = uint16_t(rd16(c, obj + MINE_DRIFT) - 80);
    // Bit 15 marks a result below zero, which is held at 0. From 2560 in steps of 80 the drift
    // reaches 0 on the 32nd tick, and the mine then stays where it is until its timer runs out.
    wr16(c, obj + MINE_DRIFT, (slowed & 0x8000) ? 0 : slowed);
    if (drift(c, r, obj, MINE_ANIM) < 0) return -1;
    if (Obj_InVortex(c, obj)) {
        wr8(c, obj + OBJ_COLOUR, rd8(c, obj + OBJ_BASE_COLOUR));
        const uint16_t score = rd16(c, obj + OBJ_SCORE);
        // A mine taken by the vortex pays its score through the current scoring player, not
        // through the killer's record as above.
        Score_AddCurrent(c, score);
        r->d[0] = score;
        r->a[1] = rd32(c, RAM_SCORING_PLAYER);
        return Obj_ExplodeTick(c, obj) < 0 ? -1 : 0;
    }
    Obj_11C32C(c, obj);
    if (Obj_DrawSprite_Regs(c, r, obj) < 0) return -1;
    Coll_AddEnemyHazard_Regs(c, r, obj);
    // The mine has already been drawn and listed as a hazard, so its last tick still counts before
    // it bursts.
    if (tick_down(c, obj) > 0) {
        Obj_SetState(c, obj, MINE_STATE_TICK);
        return 0;
    }
    mine_burst(c, obj);
    return 0;
}

int Fn_0CC69E(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    if (ending(c)) {
        // Takes back the shift of mine_burst, so the death effect starts from the mine's own
        // position.
        add_word(c, obj + OBJ_X, 8);
        add_word(c, obj + OBJ_Y, 8);
        death_regs(c, r, obj, DEATH_BURST);
        return 0;
    }
    if (Obj_Animate(c, obj, BURST_ANIM) < 0) return -1;
    if (Obj_DrawSprite_Regs(c, r, obj) < 0) return -1;
    add_hazard_regs(c, r, obj);
    const uint16_t x = rd16(c, obj + OBJ_X), y = rd16(c, obj + OBJ_Y);
    // D1's low word ends up with the last coordinate tested: x when x is outside, otherwise y.
    tq_set_low_word(&r->d[1], x);
    if (!x_inside(c, s16(x))) {
        Obj_Free(c, obj);
        return 0;
    }
    tq_set_low_word(&r->d[1], y);
    if (!y_inside(c, s16(y))) {
        Obj_Free(c, obj);
        return 0;
    }
    if (tick_down(c, obj) <= 0)
        Obj_Free(c, obj);
    else
        Obj_SetState(c, obj, MINE_STATE_BURST);
    return 0;
}

// ---- scatter bomb --------------------------------------------------------------------------

int Fn_0CCA8E(native_ctx_t* c, native_regs_t* r) { return start_drifter(c, r, false); }

int Fn_0CCAD0(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    if (!ending(c)) {
        const uint16_t slowed = uint16_t(rd16(c, obj + MINE_DRIFT) - 80);
        // Stored without a clamp, since going below zero is the signal to scatter. From 3072 in
        // steps of 80 that happens on the 39th tick: 3072 - 3120 = -48.
        wr16(c, obj + MINE_DRIFT, slowed);
        if (slowed & 0x8000) {
            // Sixteen fragments all round; a full pool simply gives fewer.
            uint32_t last = 0;
            // The parameter's third byte grows by 16 per fragment, so sixteen fragments cover the
            // 256 angle units: k = 5 gives 0x08085000.
            for (uint32_t k = 0; k < 16; k++) last = Obj_Spawn(c, obj, BOMB_FRAGMENT, ENEMY_GROUP_FIRST, GROUP_PAIR, 0x08080000u + 0x1000u * k);
            r->d[0] = last;
            r->d[1] = 0x08080000;
            Obj_SetState(c, obj, BOMB_STATE_SCATTERED);
            return 0;
        }
        if (drift(c, r, obj, BOMB_ANIM) < 0) return -1;
        if (Obj_InVortex(c, obj)) return Obj_ExplodeTick(c, obj) < 0 ? -1 : 0;
        if (Obj_DrawSprite_Regs(c, r, obj) < 0) return -1;
        add_hazard_regs(c, r, obj);
        const uint16_t x = rd16(c, obj + OBJ_X);
        tq_set_low_word(&r->d[1], x);
        // A bomb outside the area falls through to the death effect below, as it does at the
        // ending, whereas a burst mine is simply freed.
        if (x_inside(c, s16(x))) {
            const uint16_t y = rd16(c, obj + OBJ_Y);
            tq_set_low_word(&r->d[1], y);
            if (y_inside(c, s16(y))) {
                Obj_SetState(c, obj, BOMB_STATE_TICK);
                return 0;
            }
        }
    }
    death_regs(c, r, obj, DEATH_BURST);
    return 0;
}

// ---- dart ----------------------------------------------------------------------------------

int Obj_CC756_Tick(native_ctx_t* c, uint32_t obj) {
    set_box(c, obj, 4, 11, 4, 11);
    wr16(c, obj + OBJ_ZOOM, 0);
    wr16(c, obj + OBJ_FLIP, 0);
    place_launch(c, obj);
    wr32(c, obj + OBJ_HP, 1);
    // A higher rank factor gives more flights: 2048 >> 10 is 2, so the count starts at 4.
    wr16(c, obj + DART_PASSES, uint16_t((Proj_RankFactor(c) >> 10) + 2));
    const uint16_t a = rd16(c, obj + OBJ_ANGLE);
    // Rounds to the nearest of 32 directions, 8 units apart. The sum wraps within the low byte, so
    // 100 gives entry 13 and 252 gives entry 0. The angle's high byte must be 0, or the index
    // leaves the table.
    wr32(c, obj + OBJ_FRAME, dart_frame(c, ((a & 0xFF00) | ((a + 4) & 0xFF)) >> 3));
    wr16(c, obj + OBJ_TIMER, 38);
    Obj_SetState(c, obj, DART_STATE_FLIGHT);
    return 0;
}

int Obj_CC7C0_Tick(native_ctx_t* c, uint32_t obj) {
    if (ending(c) || destroyed(c, obj)) {
        Obj_StartDeathEffect(c, obj, DEATH_BURST);
        return 0;
    }
    if (Obj_InVortex(c, obj)) {
        // The pull-in spins the dart through its frames as it circles.
        wr8(c, obj + coll_rec::FRAME_SELECT, 11);
        wr32(c, obj + OBJ_PARAM, DART_FRAMES);
        return Obj_ExplodeTick(c, obj, true) < 0 ? -1 : 0;
    }
    // Half the remaining timer is the speed, so a flight starts at 38 / 2 = 19 and slows towards a
    // stop. This must come before the timer is counted down.
    wr16(c, obj + OBJ_SPEED, uint16_t(s16at(c, obj + OBJ_TIMER) >> 1));
    Obj_MoveByAngle(c, obj, rd16(c, obj + OBJ_ANGLE));
    Coll_AddHazard(c, obj);
    if (Obj_DrawSprite(c, obj) < 0) return -1;
    if (tick_down(c, obj) > 0) {
        Obj_SetState(c, obj, DART_STATE_FLIGHT);
        return 0;
    }
    const int16_t x = s16at(c, obj + OBJ_X), y = s16at(c, obj + OBJ_Y);
    // Tested once a flight has run out, and without the right edge: a dart beyond that side
    // carries on to its next pause.
    if (x < bound(c, 0) || !y_inside(c, y)) {
        Obj_Free(c, obj);
        return 0;
    }
    if (Timer_Expired(c, obj + DART_PASSES)) {
        Obj_StartDeathEffect(c, obj, DEATH_BURST);
        return 0;
    }
    wr16(c, obj + OBJ_SPEED, 2);
    wr16(c, obj + OBJ_ANGLE, 160);
    // Both zoom bytes start at 128 and the pause takes 8 off per tick, so the timer of 16 set
    // below brings them to 0, the zoom the next flight is drawn with. Change the three numbers
    // together.
    wr16(c, obj + OBJ_ZOOM, 0x8080);
    wr32(c, obj + OBJ_FRAME, ROM_FRAME_SWELL);
    add_word(c, obj + OBJ_X, 4);
    add_word(c, obj + OBJ_Y, 4);
    wr16(c, obj + OBJ_TIMER, 16);
    Obj_SetState(c, obj, DART_STATE_PAUSE);
    return 0;
}

int Obj_CC860_Tick(native_ctx_t* c, uint32_t obj) {
    // The two zoom bytes are stepped separately, so neither borrows from the other.
    wr8(c, obj + OBJ_ZOOM + 1, uint8_t(rd8(c, obj + OBJ_ZOOM + 1) - 8));
    wr8(c, obj + OBJ_ZOOM, uint8_t(rd8(c, obj + OBJ_ZOOM) - 8));
    Obj_MoveByAngle(c, obj, rd16(c, obj + OBJ_ANGLE));
    // The pause draws the dart but does not list it as a hazard, nor does it test for the ending
    // or the vortex; the next flight tick does.
    if (Obj_DrawSprite(c, obj) < 0) return -1;
    if (tick_down(c, obj) > 0) {
        Obj_SetState(c, obj, DART_STATE_PAUSE);
        return 0;
    }
    const uint32_t p = rd32(c, RAM_TARGET_PLAYER);
    // With no target player the dart goes on at 128, half a turn, with the frame that matches it.
    uint16_t a = 128;
    uint32_t frame = rd32(c, DART_FRAME_LEFT);
    if (p) {
        // Aims from centre to centre; the 8 is half the dart's 16 pixels. A player at x 200 with
        // box 8 to 24 and a dart at x 300 give 200 + 16 - 8 - 300 = -92.
        const int16_t dx = int16_t(rd16(c, p + OBJ_X) + (int16_t(rd16(c, p + OBJ_BOX_LEFT) + rd16(c, p + OBJ_BOX_RIGHT)) >> 1) -
                                   8 - rd16(c, obj + OBJ_X));
        const int16_t dy = int16_t(rd16(c, p + OBJ_Y) + (int16_t(rd16(c, p + OBJ_BOX_TOP) + rd16(c, p + OBJ_BOX_BOTTOM)) >> 1) -
                                   8 - rd16(c, obj + OBJ_Y));
        a = uint16_t(Polar_Angle256(c, dx, dy) & 0xFF);
        // The mask wraps the rounding: angle 253 gives 257 >> 3 = 32, which becomes entry 0.
        frame = dart_frame(c, ((a + 4) >> 3) & 31);
    }
    wr16(c, obj + OBJ_ANGLE, a);
    wr32(c, obj + OBJ_FRAME, frame);
    wr16(c, obj + OBJ_TIMER, 38);
    Obj_SetState(c, obj, DART_STATE_FLIGHT);
    return 0;
}

// ---- stretching shot -----------------------------------------------------------------------

int Fn_0CC4B2(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    if (Obj_InVortex(c, obj) || destroyed(c, obj) || ending(c)) {
        death_regs(c, r, obj, DEATH_BURST);
        return 0;
    }
    // The zoom's low byte and the box's right edge step together, 24 against 3 pixels, so the hit
    // box follows the drawn length.
    wr8(c, obj + OBJ_ZOOM + 1, uint8_t(rd8(c, obj + OBJ_ZOOM + 1) - 24));
    add_word(c, obj + OBJ_BOX_RIGHT, 3);
    tq_set_low_word(&r->d[0], rd16(c, obj + OBJ_ANGLE));
    FnAuto_MoveByAngle(c, r);
    Coll_AddHazard(c, obj);
    if (Obj_DrawSprite_Regs(c, r, obj) < 0) return -1;
    if (tick_down(c, obj) > 0) {
        Obj_SetState(c, obj, STRETCH_STATE_GROW);
        return 0;
    }
    const int16_t f = Proj_RankFactor(c);
    tq_set_low_word(&r->d[1], uint16_t(f));
    // The swap leaves 24 * f / 4096 in D0's low word as the flight speed, with the fraction in the
    // high word. A factor of 2048 gives 12, and 4096 gives the full 24.
    const uint32_t product = uint32_t(24 * int32_t(f)) << 4;
    r->d[0] = product << 16 | product >> 16;
    wr16(c, obj + OBJ_SPEED, uint16_t(r->d[0]));
    Obj_SetState(c, obj, STRETCH_STATE_FLIGHT);
    return 0;
}

int Fn_0CC50C(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    if (!(Obj_InVortex(c, obj) || destroyed(c, obj) || ending(c))) {
        // The register-form move may use D2, so it is put back to what the caller passed.
        const uint32_t d2 = r->d[2];
        tq_set_low_word(&r->d[0], rd16(c, obj + OBJ_ANGLE));
        FnAuto_MoveByAngle(c, r);
        r->d[2] = d2;
        Coll_AddHazard(c, obj);
        if (Obj_DrawSprite_Regs(c, r, obj) < 0) return -1;
        const uint16_t x = rd16(c, obj + OBJ_X);
        tq_set_low_word(&r->d[1], x);
        // Only the left limit ends the flight, and a shot exactly on it is already out.
        if (s16(x) > bound(c, 0)) {
            Obj_SetState(c, obj, STRETCH_STATE_FLIGHT);
            return 0;
        }
    }
    death_regs(c, r, obj, DEATH_BURST);
    // Unlike the growing state, this one also clears D0's high word, leaving just the effect's
    // sound word.
    r->d[0] &= 0xFFFF;
    return 0;
}

// ---- table rows ----------------------------------------------------------------------------

TQ_WRAP_FN(0CC2DE)
TQ_WRAP_FN(0CC4B2)
TQ_WRAP_FN(0CC50C)
TQ_WRAP_FN(0CC570)
TQ_WRAP_FN(0CC5CA)
TQ_WRAP_FN(0CC69E)
TQ_WRAP_OBJ(0CC756, Obj_CC756_Tick)
TQ_WRAP_OBJ(0CC7C0, Obj_CC7C0_Tick)
TQ_WRAP_OBJ(0CC860, Obj_CC860_Tick)
TQ_WRAP_FN(0CCA8E)
TQ_WRAP_FN(0CCAD0)

namespace {

constexpr native_entry_t ROWS[] = {
    TQ_ROW_FN(0CC2DE),  TQ_ROW_FN(0CC4B2),  TQ_ROW_FN_AS(0CC50C, "noirq", TQ_MASKS_ARGS), TQ_ROW_FN(0CC570),
    TQ_ROW_FN(0CC5CA),  TQ_ROW_FN(0CC69E),  TQ_ROW_OBJ(0CC756), TQ_ROW_OBJ(0CC7C0),
    TQ_ROW_OBJ(0CC860), TQ_ROW_FN(0CCA8E),  TQ_ROW_FN(0CCAD0),
};

}  // namespace

const tq_native_group_t tq_rows_fn_0CC2DE = {"fn_0CC2DE", TQ_SUB_OBJECTS, ROWS, std::size(ROWS), nullptr, 0};
