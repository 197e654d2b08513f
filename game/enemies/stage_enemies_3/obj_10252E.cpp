// The turret carrier: its body, the three pieces hanging on it, the gun block
// and the start of a gun's shot; and what its mirrored twin shares of them.
#include <array>

#include "game/core/collision.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/obj_shared.h"
#include "game/core/sprite.h"
#include "game/enemies/stage_enemies_1/enemy_common.h"
#include "game/enemies/stage_enemies_1/ground_guns.h"
#include "game/enemies/stage_enemies_2/wave_formations.h"
#include "game/enemies/stage_enemies_3/obj_10252E.h"
#include "game/objects/obj_0D901A.h"
#include "game/objects/obj_0DC076.h"
#include "game/objects/objects_rom.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {

// Runs one enemy built from a chain of objects linked by their parent fields, each with a start
// tick that seeds it and a steady tick that follows its parent. Position, colour and an alive byte
// pass down the chain by copying, so a zero written by the body ends the followers one after
// another. The followers and body don't draw themselves: the gun block climbs four parent links
// and draws them around its guns. The Turret_ functions hold the logic and take a register set
// that the ticks here pass as null. A negative result means the tick declines.
constexpr uint32_t BODY_HOMING = 0x1026FA;
constexpr uint32_t FIRST_PIECE = 0x1027B4, FIRST_PIECE_LIST = 0x1027F0;
constexpr uint32_t SECOND_PIECE = 0x102860, SECOND_PIECE_LIST = 0x1028A0;
constexpr uint32_t FLAP = 0x102928, FLAP_UPPER_FRAME = 0x102A5C, FLAP_LOWER_FRAME = 0x102A66;
constexpr uint32_t GUN_BLOCK = 0x102A9A;
constexpr uint32_t SHOT_START = 0x102F52;
constexpr uint32_t EXPLOSIONS[3] = {EXPL_STATE_EXPLOSION_SPREAD, EXPL_STATE_SILENT_SPREAD, EXPL_STATE_SILENT_SPREAD};

// The tables are packed end to end, so the indexes must stay in range. Guns are placed downward
// from 0x102CFA: gun 9 is at 0x102CFA - 36 = 0x102CD6, just where the 40 bytes of start records
// from 0x102CAE end.
constexpr TurretGunLayout GUNS = {
    .positions = 0x102CFA,
    .base_frames = {0x102D7A, 0x102DE2},
    .top_frames = {0x102DAA, 0x102E12},
    .top_offsets = {0x102CFE, 0x102D2E},
    .window = CARRIER_GUN_RECORD,
    .shot = SHOT_START,
};
// Seven directions, 0 to 6, fit each table: 14 bytes of headings, 28 of probes and 56 of boxes,
// which end where the shot's record begins. The frames are the same table as the top frames of
// guns 5-9, here indexed by direction.
constexpr TurretShotLayout SHOTS = {.headings = 0x1030AE, .probes = 0x1030BC, .boxes = 0x1030D8, .frames = 0x102E12};

constexpr uint32_t BODY_POINTS = 6000;
constexpr int16_t LEAVE_X = -100;               // the body leaves past the left edge
constexpr int16_t PULL_X = 128, PULL_Y = 96;    // the vortex pulls toward this point
constexpr uint32_t PULL_SPEED = 7;
constexpr int16_t EXPLOSION_DX[3] = {24, 40, 56}, EXPLOSION_DY = 20;

constexpr uint32_t GUN_COUNT = 10, GUN_RECORDS_BYTES = 40;
// The phase counts are also the table lengths: 12 base frames fill 0x102D7A to 0x102DAA, and 14
// top frames fill 0x102DAA to 0x102DE2. A base cycle takes 12 * 15 = 180 frames, a top cycle 14 *
// 10 = 140.
constexpr uint8_t BASE_PERIOD = 15, BASE_PHASES = 12, TOP_PERIOD = 10, TOP_PHASES = 14;
enum : uint32_t { GUN_BASE_TIMER = 0, GUN_BASE_PHASE = 1, GUN_TOP_TIMER = 2, GUN_TOP_PHASE = 3 };

// The step must divide 255, because the flap tests its zoom for exactly 0xFF and 0. With 15, a
// full sweep between them takes 17 frames.
constexpr uint8_t FLAP_STEP = 15, FLAP_HOLD_FRAMES = 6, FLAP_LAST_SUB = 5;
constexpr int16_t FLAP_UPPER = -5, FLAP_LOWER = 23;
constexpr uint32_t FLAP_SWING = 29;  // pixels the upper place sinks at the depth scale

constexpr uint32_t SHOT_BLINK_AT = 33;  // u8 countdown of the bullet's blink
constexpr uint8_t SHOT_BLINK = 4;
constexpr uint16_t SHOT_BASE_SPEED = 13;
constexpr uint8_t COLL_NO_DAMAGE = 0x02;

// Positions are 16.16 fixed point with the pixel in the high word. The shift is done unsigned so
// that negative offsets wrap correctly: -5 gives 0xFFFB0000.
uint32_t pixels(int32_t n) { return uint32_t(n) << 16; }
uint32_t parent_of(native_ctx_t* c, uint32_t obj) { return rd32(c, obj + OBJ_PARENT); }

int draw(native_ctx_t* c, native_regs_t* r, uint32_t obj) {
    return r ? Obj_DrawSprite_Regs(c, r, obj) : Obj_DrawSprite(c, obj);
}

// With registers present it also leaves the frame record's first word in the low half of D0 and
// the address six bytes into the record in A1, as the register-form caller expects.
void set_frame(native_ctx_t* c, native_regs_t* r, uint32_t obj, uint32_t rec) {
    Obj_SetFrame(c, obj, rec);
    if (r) {
        tq_set_low_word(&r->d[0], rd16(c, rec));
        r->a[1] = rec + 6;
    }
}

// A timer byte that counts down; true on the frame it runs out.
bool runs_out(native_ctx_t* c, uint32_t at) {
    return Timer8_ReachedZero(c, at);
}

// One phase further, back to 0 after the last.
void advance(native_ctx_t* c, uint32_t at, uint8_t phases) {
    // With 12 phases, 11 goes to 12 and so back to 0. Comparing with >= also brings a phase beyond
    // the range back to 0 before it can index a table.
    const uint8_t p = uint8_t(rd8(c, at) + 1);
    wr8(c, at, p >= phases ? 0 : p);
}

// Each gun runs on its own two timers, so the spacing between guns comes entirely from their start
// records; both periods are the same for all ten.
void animate_guns(native_ctx_t* c, uint32_t guns) {
    for (uint32_t i = 0; i < GUN_COUNT; i++) {
        const uint32_t gun = guns + 4 * i;
        if (runs_out(c, gun + GUN_BASE_TIMER)) {
            wr8(c, gun + GUN_BASE_TIMER, BASE_PERIOD);
            advance(c, gun + GUN_BASE_PHASE, BASE_PHASES);
        }
        if (runs_out(c, gun + GUN_TOP_TIMER)) {
            wr8(c, gun + GUN_TOP_TIMER, TOP_PERIOD);
            advance(c, gun + GUN_TOP_PHASE, TOP_PHASES);
        }
    }
}

// A gun of the firing half whose block has cooled down: aims from the
// muzzle and, when the aim re-armed the cooldown, launches its shot.
void gun_fires(native_ctx_t* c, uint32_t obj, const TurretGunLayout& g, uint8_t top_phase) {
    // This overwrites the long that draw_gun reads as the frame's offset, so the call must come
    // after both of the gun's sprites are placed.
    wr32(c, obj + OBJ_FIRE_POINT, CARRIER_MUZZLE);
    Obj_AimAtPlayers(c, obj, g.window);
    // The caller only gets here with the cooldown at 0, so a nonzero value now means the aim has
    // just set it. A failed spawn below leaves it set, and the block waits it out before trying
    // again.
    if (rd8(c, obj + TURRET_COOLDOWN) == 0) return;
    const uint32_t shot = Obj_Spawn(c, obj, g.shot, SHOT_GROUP_FIRST, GROUP_PAIR, 0);
    if (shot == OBJ_NONE) return;
    // The object's draw position still holds the place of the top sprite just drawn, so the shot
    // starts at that gun and not at the block's base.
    wr32(c, shot + OBJ_X, rd32(c, obj + OBJ_X));
    wr32(c, shot + OBJ_Y, rd32(c, obj + OBJ_Y));
    wr16(c, shot + TURRET_SHOT_DIRECTION, rd16(c, CARRIER_SHOT_DIRECTIONS + 2 * uint32_t(top_phase)));
}

// Gun i: its base sprite at the gun's place, shifted by the frame's offset
// long, then its top sprite placed from the base by the base phase.
int draw_gun(native_ctx_t* c, native_regs_t* r, uint32_t obj, const TurretGunLayout& g, uint32_t i) {
    const uint32_t gun = rd32(c, obj + TURRET_GUNS) + 4 * i;
    const uint32_t half = i < GUN_COUNT / 2 ? 0 : 1;
    // All ten guns share the block's one draw position, so it is reset from the base for each;
    // otherwise the offsets of the previous gun would add up.
    wr32(c, obj + OBJ_X, rd32(c, obj + OBJ_POS_X));
    wr32(c, obj + OBJ_Y, rd32(c, obj + OBJ_POS_Y));

    const uint8_t base_phase = rd8(c, gun + GUN_BASE_PHASE);
    wr16(c, obj + TURRET_BASE_PHASE, base_phase);
    Obj_SetFrame(c, obj, rd32(c, g.base_frames[half] + 4 * uint32_t(base_phase)));
    // The table runs backward from gun 0: gun 3 is read 12 bytes below the start.
    const uint32_t place = g.positions - 4 * i;
    add_word(c, obj + OBJ_X, s16at(c, place) + s16at(c, obj + OBJ_FIRE_POINT));
    add_word(c, obj + OBJ_Y, s16at(c, place + 2));
    if (draw(c, r, obj) < 0) return -1;

    const uint8_t top_phase = rd8(c, gun + GUN_TOP_PHASE);
    wr16(c, obj + TURRET_TOP_PHASE, top_phase);
    Obj_SetFrame(c, obj, rd32(c, g.top_frames[half] + 4 * uint32_t(top_phase)));
    // The offset is picked by the base phase, not the top phase, so the top sprite stays seated on
    // the base as the base animates.
    const uint32_t offset = g.top_offsets[half] + 4 * uint32_t(base_phase);
    add_word(c, obj + OBJ_X, s16at(c, offset));
    add_word(c, obj + OBJ_Y, s16at(c, offset + 2) + s16at(c, obj + OBJ_FIRE_POINT));
    if (draw(c, r, obj) < 0) return -1;

    // The cooldown belongs to the whole block. Guns 5-9 are tried in order, and the first whose
    // aim sets it shuts out the rest, so at most one shot leaves per frame.
    if (half == 1 && rd8(c, obj + TURRET_COOLDOWN) == 0) gun_fires(c, obj, g, top_phase);
    return 0;
}

// The three piece starts: the family's record, then each its own looks.
uint32_t piece_start(native_ctx_t* c, uint32_t obj, uint32_t next) {
    const uint32_t work = Obj_InitMover(c, obj, ROM_SHARED_RECORD);
    Obj_SetState(c, obj, next);
    return work;
}

}  // namespace

// ---- shared with the mirrored carrier --------------------------------------------------

int Turret_ScriptSteps(native_ctx_t* c, native_regs_t* r, uint32_t obj, uint32_t homing) {
    if (Enemy_StepScript(c, r, obj, homing) < 0) return -1;
    // OBJ_ANGLE is read after the step, so A1 follows the state the script leaves behind, not the
    // one it began with.
    if (r && rd8(c, obj + OBJ_ANGLE) != 0) r->a[1] = homing;
    return 0;
}

// Unlike the other shared functions, this one needs a register set: it writes through the pointer
// without testing it.
int Turret_VortexPull(native_ctx_t* c, native_regs_t* r, uint32_t obj, int16_t x, int16_t y) {
    constexpr uint32_t PULL_SPEED = 7;
    r->a[1] = rd32(c, obj + OBJ_PARAM);
    int32_t dx, dy;
    if (Obj_0CF898(c, obj, &dx, &dy) < 0) return -1;
    wr32(c, obj + OBJ_X, rd32(c, obj + OBJ_X) + uint32_t(dx));
    wr32(c, obj + OBJ_Y, rd32(c, obj + OBJ_Y) + uint32_t(dy));
    const uint32_t h = Obj_Atan256(c, int16_t(rd16(c, obj + OBJ_POS_X) - x), int16_t(rd16(c, obj + OBJ_POS_Y) - y));
    // The unsigned product wraps, which keeps negative steps right: a step of 0xFFFF8000, minus
    // half a pixel, times 7 gives 0xFFFC8000, minus 3.5 pixels.
    r->d[0] = PULL_SPEED * rd32(c, MOVE_STEP_X + 4 * h);
    r->d[1] = PULL_SPEED * rd32(c, MOVE_STEP_Y + 4 * h);
    wr32(c, obj + OBJ_POS_X, rd32(c, obj + OBJ_POS_X) + r->d[0]);
    wr32(c, obj + OBJ_POS_Y, rd32(c, obj + OBJ_POS_Y) + r->d[1]);
    return 0;
}

void Turret_Explode(native_ctx_t* c, native_regs_t* r, uint32_t obj, const int16_t (&dx)[3]) {
    if (r) r->d[1] = rd32(c, obj + OBJ_Y) + pixels(EXPLOSION_DY);
    const uint16_t heading = rd16(c, obj + MOVE_HEADING), speed = rd16(c, obj + MOVE_SPEED);
    for (uint32_t i = 0; i < std::size(EXPLOSIONS); i++) {
        const uint32_t e = Ground_Explode(c, obj, EXPLOSIONS[i], dx[i], EXPLOSION_DY, heading, speed);
        if (r) r->d[0] = e;
        // On a failed spawn D0 holds OBJ_NONE while A1 keeps the last explosion that was made, or
        // its earlier value if there was none.
        if (e == OBJ_NONE) break;
        if (r) r->a[1] = e;
    }
    // The piece below reads this byte on its own tick. Without the zero the chain would go on
    // following a body that has ended. Points are the caller's affair, since this also runs where
    // none are due.
    wr8(c, obj + TURRET_BODY_ALIVE, 0);
    Obj_StartDying(c, obj);
}

// The alive byte is stored in the piece before it is tested, so the next piece finds the 0 in its
// turn. Callers must stop when the result is false, since the base position has then not been
// updated. The y is read 4 bytes after `base`.
bool Turret_PieceFollows(native_ctx_t* c, native_regs_t* r, uint32_t obj, uint32_t watched, uint32_t base) {
    const uint32_t parent = parent_of(c, obj);
    if (r) r->a[1] = parent;
    wr8(c, obj + OBJ_COLOUR, rd8(c, parent + OBJ_COLOUR));
    const uint8_t alive = rd8(c, parent + watched);
    wr8(c, obj + TURRET_PIECE_ALIVE, alive);
    if (alive == 0) {
        Obj_StartDying(c, obj);
        return false;
    }
    wr32(c, obj + OBJ_POS_X, rd32(c, parent + base));
    wr32(c, obj + OBJ_POS_Y, rd32(c, parent + base + 4));
    return true;
}

// The offset goes only into the draw position; the base keeps the parent's value unshifted. With
// the body drawn at x 200, every follower stores 200, while the second piece is drawn at 272 and
// the flap at 217.
int Turret_PieceHangs(native_ctx_t* c, native_regs_t* r, uint32_t obj, uint32_t watched, uint32_t base, int16_t dx,
                      int16_t dy) {
    if (!Turret_PieceFollows(c, r, obj, watched, base)) return 0;
    wr32(c, obj + OBJ_X, rd32(c, obj + OBJ_POS_X) + pixels(dx));
    wr32(c, obj + OBJ_Y, rd32(c, obj + OBJ_POS_Y) + pixels(dy));
    if (r) Obj_StepScript_Regs(c, r, obj);
    else Obj_StepScript(c, obj);
    return 0;
}

// A six-step cycle kept in the sub-state: four sweeps of the vertical zoom and two holds. From a
// zoom of 0 it lasts 4 * 17 + 2 * 6 = 80 frames. The place and the sinking below use the sub-state
// read at the start, so a change of step shows on the next frame.
int Turret_Flap(native_ctx_t* c, native_regs_t* r, uint32_t obj, int16_t dx, uint32_t lower_frame,
                uint32_t upper_frame) {
    if (!Turret_PieceFollows(c, r, obj, TURRET_PIECE_ALIVE, OBJ_POS_X)) return 0;
    const uint8_t sub = rd8(c, obj + TURRET_FLAP_SUB);
    if (sub > FLAP_LAST_SUB) return -1;
    if (r) tq_set_low_word(&r->d[0], sub);
    wr32(c, obj + OBJ_X, rd32(c, obj + OBJ_POS_X) + pixels(dx));
    wr32(c, obj + OBJ_Y, rd32(c, obj + OBJ_POS_Y));

    // Up and over: the flap grows from its upper place, shows its lower
    // frame shrinking below, holds, grows there and shrinks back above.
    const uint32_t zoom_at = obj + OBJ_ZOOM_Y, hold_at = obj + TURRET_FLAP_HOLD;
    const uint8_t zoom = rd8(c, zoom_at);
    auto next = [&](uint8_t s) { wr8(c, obj + TURRET_FLAP_SUB, s); };
    bool upper = true;
    switch (sub) {
    case 0:
        wr8(c, zoom_at, uint8_t(zoom + FLAP_STEP));
        // The byte must land on 0xFF exactly; a zoom that is not a multiple of 15 would step past
        // it and wrap.
        if (uint8_t(zoom + FLAP_STEP) == 0xFF) next(1);
        break;
    case 1:
        upper = false;
        wr8(c, zoom_at, uint8_t(zoom - FLAP_STEP));
        // The lower frame is set on each frame of this step and then stays through the hold and
        // the growth that follow, until step 4 puts the upper one back.
        set_frame(c, r, obj, lower_frame);
        if (uint8_t(zoom - FLAP_STEP) == 0) {
            wr8(c, hold_at, FLAP_HOLD_FRAMES);
            next(2);
        }
        break;
    case 2:
        upper = false;
        if (runs_out(c, hold_at)) next(3);
        break;
    case 3:
        upper = false;
        wr8(c, zoom_at, uint8_t(zoom + FLAP_STEP));
        if (uint8_t(zoom + FLAP_STEP) == 0xFF) next(4);
        break;
    case 4:
        wr8(c, zoom_at, uint8_t(zoom - FLAP_STEP));
        set_frame(c, r, obj, upper_frame);
        if (uint8_t(zoom - FLAP_STEP) == 0) {
            wr8(c, hold_at, FLAP_HOLD_FRAMES);
            next(5);
        }
        break;
    default:
        // Only sub-state 5 reaches this branch, as larger values have already returned. It is the
        // hold above before the cycle starts again.
        if (runs_out(c, hold_at)) next(0);
        break;
    }
    add_word(c, obj + OBJ_Y, upper ? FLAP_UPPER : FLAP_LOWER);
    // While it grows or shrinks above, the flap sinks with its depth scale.
    if (sub == 0 || sub == 4) {
        // The zoom is read again after its change, and its complement indexes a table of 16.16
        // scales. An entry of 0x8000 gives 0x8000 * 29 = 0x000E8000, so the flap sinks 14 pixels.
        const uint32_t swing = rd32(c, ROM_DEPTH_SCALE + 4 * uint32_t(0xFF - rd8(c, zoom_at))) * FLAP_SWING;
        add_word(c, obj + OBJ_Y, int16_t(swing >> 16));
        if (r) {
            // D0 receives the product with its halves swapped, pixels in the low word: 0x000E8000
            // becomes 0x8000000E.
            r->d[0] = swing << 16 | swing >> 16;
            r->d[1] = FLAP_SWING;
        }
    }
    return 0;
}

// The block copies its parent's base, colour and alive byte itself instead of calling
// Turret_PieceFollows, because A1 is set to the parent only when the block ends.
int Turret_GunBlock(native_ctx_t* c, native_regs_t* r, uint32_t obj, const TurretGunLayout& g) {
    const uint32_t p1 = parent_of(c, obj);
    wr32(c, obj + OBJ_POS_X, rd32(c, p1 + OBJ_POS_X));
    wr32(c, obj + OBJ_POS_Y, rd32(c, p1 + OBJ_POS_Y));
    wr8(c, obj + OBJ_COLOUR, rd8(c, p1 + OBJ_COLOUR));
    const uint8_t alive = rd8(c, p1 + TURRET_PIECE_ALIVE);
    wr8(c, obj + TURRET_PIECE_ALIVE, alive);
    if (alive == 0) {
        if (r) r->a[1] = p1;
        Obj_StartDying(c, obj);
        return 0;
    }
    animate_guns(c, rd32(c, obj + TURRET_GUNS));
    const uint8_t cooldown = rd8(c, obj + TURRET_COOLDOWN);
    // Counted down before the guns are drawn, so a cooldown of 1 reaches 0 here and a gun may
    // already aim on this frame.
    if (cooldown != 0) wr8(c, obj + TURRET_COOLDOWN, uint8_t(cooldown - 1));

    // Depth order: the body and the pieces behind the guns, the first piece
    // in front of them.
    const uint32_t p2 = parent_of(c, p1), p3 = parent_of(c, p2), p4 = parent_of(c, p3);
    for (const uint32_t piece : {p4, p3, p2})
        if (draw(c, r, piece) < 0) return -1;
    for (uint32_t i = 0; i < GUN_COUNT; i++)
        if (draw_gun(c, r, obj, g, i) < 0) return -1;
    if (draw(c, r, p1) < 0) return -1;
    if (r) r->a[0] = p1;
    return 0;
}

// Needs the direction index that gun_fires stores right after the spawn; it selects heading,
// probes, hit box and frame alike. Direction 2 reads its heading at 0x1030B2, probes at 0x1030C4,
// box at 0x1030E8 and frame at 0x102E1A.
int Turret_ShotStart(native_ctx_t* c, native_regs_t* r, uint32_t obj, const TurretShotLayout& t) {
    Obj_InitMoverB(c, obj, CARRIER_SHOT_RECORD);
    wr8(c, obj + SHOT_BLINK_AT, SHOT_BLINK);
    wr8(c, obj + OBJ_FLAGS, rd8(c, obj + OBJ_FLAGS) | OBJ_FL_OFFSCREEN_CHECK);
    wr8(c, obj + OBJ_COLL_FLAGS, rd8(c, obj + OBJ_COLL_FLAGS) & ~COLL_NO_DAMAGE);

    const uint32_t d = ext_l(rd16(c, obj + TURRET_SHOT_DIRECTION));
    wr16(c, obj + MOVE_HEADING, rd16(c, t.headings + 2 * d));
    wr32(c, obj + OBJ_PARAM, rd32(c, t.probes + 4 * d));
    for (uint32_t k = 0; k < 4; k++) wr16(c, obj + OBJ_BOX_LEFT + 2 * k, rd16(c, t.boxes + 8 * d + 2 * k));
    Obj_SetFrame(c, obj, rd32(c, t.frames + 4 * d));

    // The base of 13 is added to a speed that depends on rank, and the sum is stored as well as
    // turned into a velocity along the heading.
    const uint16_t speed = uint16_t(Shot_RankSpeed(c) + SHOT_BASE_SPEED);
    wr16(c, obj + MOVE_SPEED, speed);
    Shot_SetVelocity(c, obj, speed, ext_l(rd16(c, obj + MOVE_HEADING)));
    const uint32_t scroll = rd32(c, RAM_SCROLL_VEL_Y);
    // The scroll is taken off both the world and the draw position, so the two stay together on
    // this first frame.
    wr32(c, obj + OBJ_POS_Y, rd32(c, obj + OBJ_POS_Y) - scroll);
    wr32(c, obj + OBJ_Y, rd32(c, obj + OBJ_Y) - scroll);
    if (r) r->d[1] = rd32(c, obj + OBJ_EFFECT_VEL_Y);
    if (draw(c, r, obj) < 0) return -1;
    // The state changes only after the draw has succeeded; from the next tick on the shared bullet
    // state runs the shot.
    Obj_SetState(c, obj, CARRIER_STATE_ENEMY_BULLET);
    return 0;
}

// ---- the turret carrier ------------------------------------------------------------------

int Obj_10252E_Tick(native_ctx_t* c, uint32_t obj) {
    // The test is signed, so damage that takes the hit points below 0 also counts as a kill. It
    // comes before the clear-all test, so a body killed on that same frame still pays its points.
    if (int32_t(rd32(c, obj + OBJ_HP)) <= 0) {
        Score_OnHit(c, obj, BODY_POINTS);
        Obj_Spawn(c, obj, OBJ_STATE_SCORE_POPUP, ITEM_GROUP, 1, BODY_POINTS);
        Turret_Explode(c, nullptr, obj, EXPLOSION_DX);
        return 0;
    }
    if (Enemy_ClearAll(c)) {
        Turret_Explode(c, nullptr, obj, EXPLOSION_DX);
        return 0;
    }
    // The scroll applies even while the vortex holds the body, as only the script is frozen.
    wr32(c, obj + OBJ_POS_Y, rd32(c, obj + OBJ_POS_Y) - rd32(c, RAM_SCROLL_VEL_Y));
    // The vortex freezes the script while it holds the body.
    if (!Obj_InVortex(c, obj) && Turret_ScriptSteps(c, nullptr, obj, BODY_HOMING) < 0) return -1;
    if (s16at(c, obj + OBJ_POS_X) < LEAVE_X) {
        // Leaving the screen gives no points and no explosions, but the alive byte must still be
        // cleared to end the rest of the chain.
        wr8(c, obj + TURRET_BODY_ALIVE, 0);
        Obj_StartDying(c, obj);
        return 0;
    }
    // The draw position is rebuilt from the world position each tick, so the vortex's sway added
    // below never piles up.
    wr32(c, obj + OBJ_X, rd32(c, obj + OBJ_POS_X));
    wr32(c, obj + OBJ_Y, rd32(c, obj + OBJ_POS_Y));
    Obj_StepScript(c, obj);
    Coll_AddEnemyHazard(c, obj);
    Obj_BlinkColour(c, obj);
    if (!Obj_InVortex(c, obj)) return 0;

    // Held by the vortex: the drawn position swings on the curved step while
    // the world position is drawn toward the pull point.
    int32_t dx, dy;
    Obj_0CF898_Unchecked(c, obj, &dx, &dy);
    wr32(c, obj + OBJ_X, rd32(c, obj + OBJ_X) + uint32_t(dx));
    wr32(c, obj + OBJ_Y, rd32(c, obj + OBJ_Y) + uint32_t(dy));
    const uint32_t h = Angle360(c, int16_t(rd16(c, obj + OBJ_POS_X) - PULL_X), int16_t(rd16(c, obj + OBJ_POS_Y) - PULL_Y));
    // The pull moves only the world position, after the draw position was copied from it, so it
    // shows on the next tick.
    wr32(c, obj + OBJ_POS_X, rd32(c, obj + OBJ_POS_X) + PULL_SPEED * rd32(c, MOVE_STEP_X + 4 * h));
    wr32(c, obj + OBJ_POS_Y, rd32(c, obj + OBJ_POS_Y) + PULL_SPEED * rd32(c, MOVE_STEP_Y + 4 * h));
    return 0;
}

int Obj_102798_Tick(native_ctx_t* c, uint32_t obj) {
    piece_start(c, obj, FIRST_PIECE);
    Obj_SetAnim(c, obj, FIRST_PIECE_LIST);
    return 0;
}

int Obj_102844_Tick(native_ctx_t* c, uint32_t obj) {
    piece_start(c, obj, SECOND_PIECE);
    Obj_SetAnim(c, obj, SECOND_PIECE_LIST);
    return 0;
}

int Obj_10290C_Tick(native_ctx_t* c, uint32_t obj) {
    piece_start(c, obj, FLAP);
    Obj_SetFrame(c, obj, FLAP_UPPER_FRAME);
    return 0;
}

int Obj_102A70_Tick(native_ctx_t* c, uint32_t obj) {
    // The gun records take the place of the motion the record just seeded.
    const uint32_t guns = Obj_InitMover(c, obj, CARRIER_GUN_RECORD);
    // Each pass copies one gun's four bytes as a single long, ten in all, so the work block must
    // hold at least 40 bytes.
    for (uint32_t i = 0; i < GUN_RECORDS_BYTES; i += 4)
        wr32(c, guns + i, rd32(c, CARRIER_GUN_START_RECORDS + i));
    Obj_SetState(c, obj, GUN_BLOCK);
    return 0;
}

int Obj_1027B4_Tick(native_ctx_t* c, uint32_t obj) {
    // The base is the body's draw position, not its world position. That carries the vortex's sway
    // into this piece, and from its base on down the chain.
    return Turret_PieceHangs(c, nullptr, obj, TURRET_BODY_ALIVE, OBJ_X, 0, 16);
}

int Obj_102860_Tick(native_ctx_t* c, uint32_t obj) {
    // The base here is the parent's OBJ_POS_X, because the parent's draw position already includes
    // its own hanging offset, which would otherwise be added a second time.
    return Turret_PieceHangs(c, nullptr, obj, TURRET_PIECE_ALIVE, OBJ_POS_X, 72, 8);
}

int Obj_102928_Tick(native_ctx_t* c, uint32_t obj) {
    // The lower frame is passed before the upper one; swapping them would show each at the other's
    // place.
    return Turret_Flap(c, nullptr, obj, 17, FLAP_LOWER_FRAME, FLAP_UPPER_FRAME);
}

int Obj_102A9A_Tick(native_ctx_t* c, uint32_t obj) { return Turret_GunBlock(c, nullptr, obj, GUNS); }

int Obj_102F52_Tick(native_ctx_t* c, uint32_t obj) { return Turret_ShotStart(c, nullptr, obj, SHOTS); }

TQ_WRAP_OBJ(10252E, Obj_10252E_Tick)
TQ_WRAP_OBJ(102798, Obj_102798_Tick)
TQ_WRAP_OBJ(1027B4, Obj_1027B4_Tick)
TQ_WRAP_OBJ(102844, Obj_102844_Tick)
TQ_WRAP_OBJ(102860, Obj_102860_Tick)
TQ_WRAP_OBJ(10290C, Obj_10290C_Tick)
TQ_WRAP_OBJ(102928, Obj_102928_Tick)
TQ_WRAP_OBJ(102A70, Obj_102A70_Tick)
TQ_WRAP_OBJ(102A9A, Obj_102A9A_Tick)
TQ_WRAP_OBJ(102F52, Obj_102F52_Tick)

namespace {

// Each of the ten ticks wrapped above has its row here, so a state added to this enemy needs both
// a wrapper and a row.
constexpr native_entry_t ROWS[] = {
    TQ_ROW_OBJ(10252E), TQ_ROW_OBJ(102798), TQ_ROW_OBJ(1027B4), TQ_ROW_OBJ(102844), TQ_ROW_OBJ(102860),
    TQ_ROW_OBJ(10290C), TQ_ROW_OBJ(102928), TQ_ROW_OBJ(102A70), TQ_ROW_OBJ(102A9A), TQ_ROW_OBJ(102F52),
};

}  // namespace

const tq_native_group_t tq_rows_obj_10252E = {"obj_10252E", TQ_SUB_STAGE_ENEMIES_3, ROWS, std::size(ROWS), nullptr, 0};
