// The pulsing pod of type 66, the heavy pieces it bursts into, their landing
// burst and the two sizes of fragment thrown up by it.
#include <array>

#include "game/core/collision.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/obj_shared.h"
#include "game/core/palette.h"
#include "game/core/sounds.h"
#include "game/core/sprite.h"
#include "game/enemies/stage_enemies_1/enemy_common.h"
#include "game/enemies/stage_enemies_3/fn_10E9E2.h"
#include "game/enemies/stage_enemies_3/serpent_pod.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {

// Runs an enemy pod from its colour pulse to its break-up, then the debris that follows. Each Fn_
// function is one state of a pool object, and control passes on when an object spawns others or
// changes its own state: a dying pod throws six pieces and a serpent, a piece that is destroyed or
// lands leaves a burst, and the burst throws up to four fragments. Start states set up record,
// frame and velocity, draw once, then hand over to a flight state. A negative return declines the
// tick, so state changes wait until the draw has worked.
constexpr uint32_t PIECE_START = 0x10ECF6, PIECE = 0x10EDA0, BURST = 0x10F2EE;
constexpr uint32_t LARGE_START = 0x10F38A, LARGE = 0x10F41A, SMALL_START = 0x10F706, SMALL = 0x10F786;
constexpr uint32_t PIECE_RECORDS = 0x10EF3A;  // 8-byte rows {u32 parameter record, u32 frame record}
constexpr uint32_t LARGE_REC = 0x10F536;
constexpr uint32_t LARGE_ANIMS = 0x10F526, SMALL_ANIMS = 0x10F7DA;  // four longs each
// The velocity table from 58 degrees on: fragments fly up within 58..121.
constexpr uint32_t FAN_STEP_X = MOVE_STEP_X + 4 * 58, FAN_STEP_Y = MOVE_STEP_Y + 4 * 58;

constexpr uint32_t POD_COLOUR_A = 0x10ECEE, POD_COLOUR_B = 0x10ECF2;
constexpr uint16_t POD_PALETTE = 0x5704;

// Pod: +34 pulse phase, +35 frames to the next pulse.
constexpr uint32_t PULSE_PHASE = 34, PULSE_COUNT = OBJ_AUX;
// Heavy piece: the piece index until its frame is set, flying or landed, the
// shape copied from the frame record's data long, its velocity.
constexpr uint32_t LANDED = OBJ_TIMER;  // byte +6
constexpr uint32_t PIECE_INDEX = 16;
// LAND_DY and PROBE_DY are the two halves of one long in the shape copy, so neither offset can
// move without changing Fn_10ECF6.
constexpr uint32_t PROBE_DX = 58, LAND_DX = 60, BURST_DY = 62, LAND_DY = 64, PROBE_DY = OBJ_SPEED, LAND_ANIM = 68;
constexpr uint32_t VEL_X = 80, VEL_Y = 84;

// Added to the 16.16 vertical velocity once per flying tick: 14000 / 65536 is about 0.21 pixels
// per tick, 4000 about 0.06.
constexpr uint32_t HEAVY_GRAVITY = 14000, SMALL_GRAVITY = 4000;
constexpr int16_t FLOOR_Y = 232, LEFT_EDGE = -64;
constexpr uint32_t POD_POINTS = 300, PIECE_POINTS = 200, FRAGMENT_POINTS = 100;
constexpr uint32_t SHAPE_DATA = OBJ_FIRE_POINT;  // the frame record's data long points at the shape

// The type-66 burst.
constexpr pod_piece_t POD66_PIECES[6] = {
    {16, 19, 75, 0}, {-17, 17, 105, 1}, {6, 31, 95, 2}, {-1, 32, 100, 3}, {18, 35, 80, 4}, {16, 14, 85, 5},
};
// Speed 15 is only the base; Fn_10ECF6 adds a random 0..3 to it for each piece.
constexpr pod_kind_t POD66 = {POD66_PIECES, 15, 1, 22};

bool clear_all(native_ctx_t* c) { return Enemy_ClearAll(c); }

// Copies the position longs of `from` to `to` and moves `to` (dx, dy) pixels.
void place(native_ctx_t* c, uint32_t to, uint32_t from, int16_t dx, int16_t dy) {
    // The longs are 16.16, so copying them whole keeps the fraction, and the word adds below touch
    // only the pixel half.
    wr32(c, to + OBJ_X, rd32(c, from + OBJ_X));
    wr32(c, to + OBJ_Y, rd32(c, from + OBJ_Y));
    add_word(c, to + OBJ_X, dx);
    add_word(c, to + OBJ_Y, dy);
}

// Keeps an object still relative to the background: the screen position moves back by what the
// view scrolled this frame.
void sub_scroll(native_ctx_t* c, uint32_t obj) {
    wr32(c, obj + OBJ_X, rd32(c, obj + OBJ_X) - rd32(c, RAM_SCROLL_VEL));
    wr32(c, obj + OBJ_Y, rd32(c, obj + OBJ_Y) - rd32(c, RAM_SCROLL_VEL_Y));
}

// Flies by the velocity against the scroll; false once below the floor line.
bool fly(native_ctx_t* c, uint32_t obj) {
    // Velocities are signed values held in unsigned longs; the wrapping sum gives the right two's
    // complement result for leftward and upward motion too.
    wr32(c, obj + OBJ_X, rd32(c, obj + OBJ_X) + (rd32(c, obj + VEL_X) - rd32(c, RAM_SCROLL_VEL)));
    wr32(c, obj + OBJ_Y, rd32(c, obj + OBJ_Y) + (rd32(c, obj + VEL_Y) - rd32(c, RAM_SCROLL_VEL_Y)));
    // Only the pixel word is compared, so an object at 232 still flies and one at 233 is finished.
    return s16at(c, obj + OBJ_Y) <= FLOOR_Y;
}

void fall(native_ctx_t* c, uint32_t obj, uint32_t gravity) { wr32(c, obj + VEL_Y, rd32(c, obj + VEL_Y) + gravity); }

// Velocity of `speed` along entry `at` of a pair of direction tables.
void set_velocity(native_ctx_t* c, native_regs_t* r, uint32_t obj, uint32_t speed, uint32_t tx, uint32_t ty,
                  uint32_t at) {
    // `at` is a byte offset into tables of longs, four times the entry number. The product wraps
    // modulo 2^32, which keeps negative table entries correct.
    wr32(c, obj + VEL_X, speed * rd32(c, tx + at));
    r->d[1] = speed * rd32(c, ty + at);
    wr32(c, obj + VEL_Y, r->d[1]);
}

void set_coll_homing(native_ctx_t* c, uint32_t obj) {
    // Replaces the two-bit field in bits 1 and 2 with the value 2 and leaves the other bits alone:
    // 0x03 becomes 0x05.
    wr8(c, obj + OBJ_COLL_FLAGS, uint8_t((rd8(c, obj + OBJ_COLL_FLAGS) & 0xF9) | 0x04));
}

// A pulse: every 30 frames the colour ramps over 25 frames, then back over 15.
// D0 = the ramp slot, or -1 when none was free.
void pulse(native_ctx_t* c, native_regs_t* r, uint32_t obj) {
    const uint8_t n = rd8(c, obj + PULSE_COUNT);
    wr8(c, obj + PULSE_COUNT, uint8_t(n - 1));
    // Acts on the tick that takes the counter from 1 to 0. A counter that starts at 0 wraps to 255
    // and delays the first pulse by that much.
    if (n != 1) return;
    // The phase flips between 0 and 0xFF, so its complement picks the ramp direction.
    const uint8_t phase = uint8_t(~rd8(c, obj + PULSE_PHASE));
    wr8(c, obj + PULSE_PHASE, phase);
    uint32_t slot;
    if (phase != 0) {
        // The next ramp is due in 30 ticks while this one takes 25, and the way back has 20 for
        // 15, so each ramp ends five ticks before the other begins.
        wr8(c, obj + PULSE_COUNT, 30);
        slot = Pal_QueueRamp(c, POD_COLOUR_B, POD_COLOUR_A, POD_PALETTE, 25, 1);
    } else {
        wr8(c, obj + PULSE_COUNT, 20);
        slot = Pal_QueueRamp(c, POD_COLOUR_A, POD_COLOUR_B, POD_PALETTE, 15, 1);
    }
    r->d[0] = slot != 0 ? slot : 0xFFFFFFFF;
}

// Where the landing burst starts: the probe's column at the burst's height.
void spawn_burst(native_ctx_t* c, native_regs_t* r, uint32_t piece) {
    const uint32_t burst = Enemy_Spawn_Regs(c, r, piece, BURST, SHOT_GROUP_FIRST, 2, 0);
    if (burst == OBJ_NONE) return;
    place(c, burst, piece, s16at(c, piece + PROBE_DX), s16at(c, piece + BURST_DY));
}

int burst_end(native_ctx_t* c, native_regs_t* r, uint32_t piece) {
    // The draw comes first because it can decline; a burst spawned before it would have to be
    // undone.
    if (Obj_DrawSprite_Regs(c, r, piece) < 0) return -1;
    spawn_burst(c, r, piece);
    Obj_StartDying(c, piece);
    return 0;
}

int fragment_start(native_ctx_t* c, native_regs_t* r, bool large) {
    const uint32_t obj = r->a[0];
    // Random jitter of 0..15 gives -23..-8 for a large fragment and -16..-1 for a small one, which
    // spreads the four fragments of a burst sideways.
    add_word(c, obj + OBJ_X, int32_t(Enemy_Next4Way_Regs(c, r) & 15) - (large ? 23 : 16));
    add_word(c, obj + OBJ_Y, large ? -15 : -8);
    Obj_0CEDE4(c, obj, large ? LARGE_REC : ROM_PIECE_RECORD);
    const uint32_t anims = large ? LARGE_ANIMS : SMALL_ANIMS;
    Obj_SetAnim_Regs(c, r, obj, rd32(c, anims + 4 * (Enemy_Next4Way_Regs(c, r) & 3)));
    // Large fragments get speed 25..32, small ones 5..12. Each property takes its own draw from
    // the shared generator, so reordering these calls changes the sequence that later draws see.
    const uint32_t speed = (Enemy_Next4Way_Regs(c, r) & 7) + (large ? 25 : 5);
    const uint32_t k = Enemy_Next4Way_Regs(c, r) & 63;
    // k is 0..63 and the fan tables begin at 58 degrees, so k = 0 gives 58 and k = 63 gives 121.
    set_velocity(c, r, obj, speed, FAN_STEP_X, FAN_STEP_Y, 4 * k);
    if (large) set_coll_homing(c, obj);
    sub_scroll(c, obj);
    if (Obj_DrawSprite_Regs(c, r, obj) < 0) return -1;
    // The state changes only after a successful draw; a declined tick stays in the start state.
    Obj_SetState(c, obj, large ? LARGE : SMALL);
    return 0;
}

// A large fragment's end on terrain or destroyed: it breaks into a small one.
int bounce_end(native_ctx_t* c, native_regs_t* r, uint32_t obj) {
    if (!Sprite_FrameFits(c, rd32(c, obj + OBJ_FRAME))) return -1;  // before the sound
    Sound_PlayHooked(c, SOUND_VOLLEY);
    Obj_DrawSprite_Regs(c, r, obj);
    const uint32_t small = Enemy_Spawn_Regs(c, r, obj, SMALL_START, SHOT_GROUP_FIRST, 2, 0);
    // The offset (15, 15) starts the small fragment inside the large one's picture rather than at
    // its corner.
    if (small != OBJ_NONE) place(c, small, obj, 15, 15);
    Obj_StartDying(c, obj);
    return 0;
}

}  // namespace

// All or nothing: spawns n children and lists them in order in RAM_CHILD_LIST for the caller to
// link. If the pool runs out at child 3, children 0 to 2 are freed again and the result is false.
bool Pod_SpawnChain(native_ctx_t* c, native_regs_t* r, uint32_t parent, uint32_t state, uint32_t n) {
    for (uint32_t i = 0; i < n; i++) {
        const uint32_t child = Enemy_Spawn_Regs(c, r, parent, state, ENEMY_GROUP_FIRST, GROUP_PAIR, 0);
        wr32(c, RAM_CHILD_LIST + 4 * i, child);
        if (child == OBJ_NONE) {
            for (uint32_t j = 0; j < i; j++) Obj_Free(c, rd32(c, RAM_CHILD_LIST + 4 * j));
            return false;
        }
        // Clears the item on each child, so a caller that wants one of them to carry it must set
        // it after this call.
        wr8(c, child + OBJ_ITEM, 0);
    }
    return true;
}

int Pod_Tick(native_ctx_t* c, native_regs_t* r, const pod_kind_t& k) {
    const uint32_t pod = r->a[0];
    // The test is signed, so damage that takes the hit points below zero counts as destroyed too.
    if (int32_t(rd32(c, pod + OBJ_HP)) <= 0) {
        // The last draw comes after the sound, which no decline takes back.
        if (!Sprite_FrameFits(c, rd32(c, pod + OBJ_FRAME))) return -1;
        r->d[0] = POD_POINTS;
        r->a[1] = Obj_0CBDDE(c, pod);
        Obj_0D0E04(c, pod, POD_POINTS);
        r->d[1] = rd32(c, pod + OBJ_X);
        // Becomes false when the pool runs out. Pieces already thrown stay, the serpent is left
        // out, and the pod still makes its sound and dies.
        bool all = true;
        for (uint32_t i = 0; i < 6 && all; i++) {
            const pod_piece_t& p = k.pieces[i];
            const uint32_t piece = Enemy_Spawn_Regs(c, r, pod, PIECE_START, SHOT_GROUP_FIRST, 2, 0);
            if (piece == OBJ_NONE) {
                all = false;
                break;
            }
            r->a[1] = piece;
            place(c, piece, pod, p.dx, p.dy);
            wr16(c, piece + MOVE_SPEED, k.piece_speed);
            wr16(c, piece + MOVE_HEADING, p.heading);
            // The index shares its place with the frame, so it lasts only until Fn_10ECF6 sets the
            // frame.
            wr16(c, piece + PIECE_INDEX, p.piece);
        }
        if (all) {
            const uint32_t serpent =
                Enemy_Spawn_Regs(c, r, pod, PULSE_POD_STATE_SERPENT_SETUP, ENEMY_GROUP_FIRST, GROUP_PAIR, 0);
            if (serpent != OBJ_NONE) place(c, serpent, pod, k.serpent_dx, k.serpent_dy);
        }
        Sound_PlayHooked(c, SOUND_WRECK);
        Obj_DrawSprite_Regs(c, r, pod);
        Obj_StartDying(c, pod);
        return 0;
    }
    // This path removes the pod without points, pieces or serpent.
    if (clear_all(c)) {
        Obj_StartDying(c, pod);
        return 0;
    }
    pulse(c, r, pod);
    sub_scroll(c, pod);
    if (s16at(c, pod + OBJ_X) < LEFT_EDGE) {
        Obj_StartDying(c, pod);
        return 0;
    }
    Coll_AddEnemyHazard_Regs(c, r, pod);
    Obj_BlinkColour(c, pod);
    return Obj_DrawSprite_Regs(c, r, pod);
}

int Fn_10E9E2(native_ctx_t* c, native_regs_t* r) { return Pod_Tick(c, r, POD66); }

int Fn_10ECF6(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    // The row must be worked out before Obj_SetFrame, which ends the life of the piece index.
    const uint32_t row = PIECE_RECORDS + 8u * rd16(c, obj + PIECE_INDEX);
    Obj_0CEDE4(c, obj, rd32(c, row));
    Obj_SetFrame(c, obj, rd32(c, row + 4));
    // The shape record is copied as the 68k does, a long over +64/+66 whose
    // high word the landing dy then replaces.
    const uint32_t shape = rd32(c, obj + SHAPE_DATA);
    wr16(c, obj + PROBE_DX, rd16(c, shape));
    wr16(c, obj + BURST_DY, rd16(c, shape + 2));
    // Must come before the word write to LAND_DY. This long fills PROBE_DY with its low word, and
    // done later it would overwrite the landing offset.
    wr32(c, obj + LAND_DY, rd32(c, shape + 4));
    wr16(c, obj + LAND_DX, rd16(c, shape + 8));
    wr16(c, obj + LAND_DY, rd16(c, shape + 10));
    wr32(c, obj + LAND_ANIM, rd32(c, shape + 12));
    const uint32_t first = Enemy_Next4Way_Regs(c, r), second = Enemy_Next4Way_Regs(c, r);
    const uint32_t speed = uint16_t((first & 3) + rd16(c, obj + MOVE_SPEED));
    // Turns the heading by -8..+7 degrees: a base of 75 gives 67..82. The remainder can be
    // negative in C++, so -5 is brought to 355 before it indexes the tables.
    int32_t heading = (int32_t(s16at(c, obj + MOVE_HEADING)) + int32_t(second & 15) - 8) % 360;
    if (heading < 0) heading += 360;
    wr16(c, obj + MOVE_HEADING, uint16_t(heading));
    set_velocity(c, r, obj, speed, MOVE_STEP_X, MOVE_STEP_Y, 4 * uint32_t(heading));
    set_coll_homing(c, obj);
    sub_scroll(c, obj);
    if (Obj_DrawSprite_Regs(c, r, obj) < 0) return -1;
    Obj_SetState(c, obj, PIECE);
    return 0;
}

int Fn_10EDA0(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    // A landed piece only plays its landing script and scrolls with the ground until the script
    // timer reaches 0; it no longer collides or takes damage here.
    if (rd8(c, obj + LANDED) != 0) {
        Obj_StepScript_Regs(c, r, obj);
        if (rd16(c, obj + OBJ_BEHAVIOUR_TIMER) == 0) {
            Obj_StartDying(c, obj);
            return 0;
        }
        sub_scroll(c, obj);
        return Obj_DrawSprite_Regs(c, r, obj);
    }
    // Tested before the hit points, so a piece caught by the vortex ends here without leaving a
    // burst.
    if (Obj_InVortex(c, obj)) {
        wr8(c, obj + OBJ_COLOUR, rd8(c, obj + OBJ_BASE_COLOUR));
        Obj_RelayTimer(c, PIECE_POINTS);
        if (Obj_0CEF0E(c, obj) < 0) return -1;
        r->d[0] = PIECE_POINTS;
        r->a[1] = rd32(c, RAM_SCORING_PLAYER);
        return 0;
    }
    if (int32_t(rd32(c, obj + OBJ_HP)) <= 0) {
        r->a[1] = Obj_0CBDDE(c, obj);
        r->d[0] = PIECE_POINTS;
        Obj_0D0E04(c, obj, PIECE_POINTS);
        return burst_end(c, r, obj);
    }
    if (clear_all(c)) return burst_end(c, r, obj);
    // Leaving the screen at the bottom removes the piece with no burst and no points.
    if (!fly(c, obj)) {
        Obj_StartDying(c, obj);
        return 0;
    }
    bool on_terrain = false;
    if (rd8(c, COLL_TERRAIN_OFF) == 0) {
        // The probe point is the piece's corner plus the shape's offset, cut to 16 bits so that a
        // negative corner works: -10 + 16 wraps to 6.
        on_terrain = Terrain_TestPoint_Regs(c, r, uint16_t(rd16(c, obj + OBJ_X) + rd16(c, obj + PROBE_DX)),
                                            uint16_t(rd16(c, obj + OBJ_Y) + rd16(c, obj + PROBE_DY))) != 0;
    }
    if (on_terrain) {
        // The burst takes its place from the flying position, so it must be spawned before the
        // landing offsets shift the piece.
        spawn_burst(c, r, obj);
        Obj_SetAnim_Regs(c, r, obj, rd32(c, obj + LAND_ANIM));
        add_word(c, obj + OBJ_X, s16at(c, obj + LAND_DX));
        add_word(c, obj + OBJ_Y, s16at(c, obj + LAND_DY));
        wr8(c, obj + OBJ_COLOUR, 0);
        if (Obj_DrawSprite_Regs(c, r, obj) < 0) return -1;
        // Set last, once the landing frame has been drawn; from the next tick the landed branch
        // takes over.
        wr8(c, obj + LANDED, 1);
        return 0;
    }
    Coll_AddEnemyHazard_Regs(c, r, obj);
    Obj_BlinkColour(c, obj);
    if (Obj_DrawSprite_Regs(c, r, obj) < 0) return -1;
    // Gravity acts after the move, so this tick flew with the old velocity and the next uses the
    // new one.
    fall(c, obj, HEAVY_GRAVITY);
    return 0;
}

int Fn_10F2EE(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    Sound_PlayHooked(c, SOUND_VOLLEY);
    // Worked out once so that the four fragments share one origin; their own start states add the
    // jitter.
    const uint32_t x = rd32(c, obj + OBJ_X) - rd32(c, RAM_SCROLL_VEL);
    const uint32_t y = rd32(c, obj + OBJ_Y) - rd32(c, RAM_SCROLL_VEL_Y);
    for (uint32_t i = 0; i < 4; i++) {
        // Bit 7 of the random value gives each fragment an even choice of size.
        const uint32_t state = (Enemy_Next4Way_Regs(c, r) & 0x80) ? SMALL_START : LARGE_START;
        const uint32_t frag = Enemy_Spawn_Regs(c, r, obj, state, SHOT_GROUP_FIRST, 2, 0);
        // With the pool full the burst settles for the fragments it has. It lives for a single
        // tick either way.
        if (frag == OBJ_NONE) break;
        wr32(c, frag + OBJ_X, x);
        wr32(c, frag + OBJ_Y, y);
    }
    Obj_StartDying(c, obj);
    return 0;
}

int Fn_10F38A(native_ctx_t* c, native_regs_t* r) { return fragment_start(c, r, true); }
int Fn_10F706(native_ctx_t* c, native_regs_t* r) { return fragment_start(c, r, false); }

int Fn_10F41A(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    if (Obj_InVortex(c, obj)) {
        wr8(c, obj + OBJ_COLOUR, rd8(c, obj + OBJ_BASE_COLOUR));
        Score_AddCurrent(c, FRAGMENT_POINTS);
        if (Obj_0CEF0E(c, obj) < 0) return -1;
        r->d[0] = FRAGMENT_POINTS;
        r->a[1] = rd32(c, RAM_SCORING_PLAYER);
        return 0;
    }
    if (int32_t(rd32(c, obj + OBJ_HP)) <= 0) {
        Score_OnHit_Regs(c, r, obj, FRAGMENT_POINTS);
        return bounce_end(c, r, obj);
    }
    if (clear_all(c)) return bounce_end(c, r, obj);
    // Below the floor line the fragment goes quietly, while the other endings through bounce_end
    // leave a small fragment.
    if (!fly(c, obj)) {
        Obj_StartDying(c, obj);
        return 0;
    }
    if (Terrain_TestPoint_Regs(c, r, uint16_t(rd16(c, obj + OBJ_X) + 15), uint16_t(rd16(c, obj + OBJ_Y) + 24)))
        return bounce_end(c, r, obj);
    Obj_StepScript_Regs(c, r, obj);
    Coll_AddEnemyHazard_Regs(c, r, obj);
    Obj_HitFlash(c, obj);
    if (Obj_DrawSprite_Regs(c, r, obj) < 0) return -1;
    fall(c, obj, HEAVY_GRAVITY);
    return 0;
}

// A small fragment is decoration: it adds no hazard, has no hit point test, and ends without a
// successor on terrain or below the floor.
int Fn_10F786(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    if (!fly(c, obj)) {
        Obj_StartDying(c, obj);
        return 0;
    }
    if (rd8(c, COLL_TERRAIN_OFF) == 0 &&
        Terrain_TestPoint_Regs(c, r, uint16_t(rd16(c, obj + OBJ_X) + 8), uint16_t(rd16(c, obj + OBJ_Y) + 8))) {
        Obj_StartDying(c, obj);
        return 0;
    }
    Obj_StepScript_Regs(c, r, obj);
    if (Obj_DrawSprite_Regs(c, r, obj) < 0) return -1;
    fall(c, obj, SMALL_GRAVITY);
    return 0;
}

TQ_WRAP_FN(10E9E2)
TQ_WRAP_FN(10ECF6)
TQ_WRAP_FN(10EDA0)
TQ_WRAP_FN(10F2EE)
TQ_WRAP_FN(10F38A)
TQ_WRAP_FN(10F41A)
TQ_WRAP_FN(10F706)
TQ_WRAP_FN(10F786)

namespace {

// Each state function needs both its TQ_WRAP_FN line above and its row here.
constexpr native_entry_t ROWS[] = {TQ_ROW_FN(10E9E2), TQ_ROW_FN(10ECF6), TQ_ROW_FN(10EDA0), TQ_ROW_FN(10F2EE),
                                   TQ_ROW_FN(10F38A), TQ_ROW_FN(10F41A), TQ_ROW_FN(10F706), TQ_ROW_FN(10F786)};

}  // namespace

const tq_native_group_t tq_rows_fn_10E9E2 = {"fn_10E9E2", TQ_SUB_STAGE_ENEMIES_3, ROWS, std::size(ROWS), nullptr, 0};
