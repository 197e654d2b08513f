// Warp capsules of types 34 and 36, which drift in, shrink away and grow back
// to release a gunner; the type-34 gunner, a hovering body whose beam child
// charges, aims and sweeps a beam of up to 20 segments out and back; and the
// single five-way shooter the type-36 capsule releases. All run in register
// form.
#include <algorithm>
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
#include "game/enemies/stage_enemies_2/five_way_shooters.h"
#include "game/enemies/stage_enemies_2/fn_0F4586.h"
#include "game/objects/obj_0DC076.h"
#include "native/tq_native_groups.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

int Fn_0F4A6C(native_ctx_t* ctx, native_regs_t* regs);  // capsule START, type 34
int Fn_0F54F8(native_ctx_t* ctx, native_regs_t* regs);  // capsule START, type 36
int Fn_0F4AA6(native_ctx_t* ctx, native_regs_t* regs);  // capsule MAIN, type 34
int Fn_0F5532(native_ctx_t* ctx, native_regs_t* regs);  // capsule MAIN, type 36
int Fn_0F4C8C(native_ctx_t* ctx, native_regs_t* regs);  // beam gunner START
int Fn_0F4586(native_ctx_t* ctx, native_regs_t* regs);  // beam gunner body MAIN
int Fn_0F4846(native_ctx_t* ctx, native_regs_t* regs);  // beam START
int Fn_0F4858(native_ctx_t* ctx, native_regs_t* regs);  // beam MAIN
int Fn_0F5718(native_ctx_t* ctx, native_regs_t* regs);  // single five-way shooter START
int Fn_0F5750(native_ctx_t* ctx, native_regs_t* regs);  // single five-way shooter MAIN

namespace {

constexpr uint32_t GUNNER_START = 0x0F4C8C;
constexpr uint32_t GUNNER_SCRIPT = 0x0F4CD4;
constexpr uint32_t BEAM_START = 0x0F4846;
constexpr uint32_t BEAM_SEGMENT = 0x0F4A16, BEAM_HEAD = 0x0F4A20;  // {attribute, frame, data}
constexpr uint32_t BEAM_FIRE_POINT = 0x0F4A2A;
constexpr uint32_t SINGLE_START = 0x0F5718;

// Capsule fields.
constexpr uint32_t SUB = OBJ_TIMER;  // byte +6
constexpr uint32_t GROW = 12;      // u16, 0 to 64250
constexpr uint32_t VANISH = OBJ_AUX;    // u8 frames left once the gunner is out
constexpr uint32_t DELAY = OBJ_ITEM;     // u8, twice the item byte
constexpr uint32_t ATTR_LOW = 28;  // the attribute word's low byte
// Beam gunner and beam fields.
constexpr uint32_t FIRE_REQUEST = OBJ_AUX;
constexpr uint32_t CHARGE = OBJ_AUX;
constexpr uint32_t SHOWN = 33;     // u8 segments shown
constexpr uint32_t LEFT = 34;      // u8 segments still to draw
constexpr uint32_t STEP_X = 80, STEP_Y = 84;  // s32 16.16 per segment

constexpr uint16_t CAPSULE_ZOOM = 0x8080, SHRINK = 1028, GROWTH = 1285, GROWN = 64250;
constexpr uint8_t CAPSULE_COLOUR = 222;
constexpr uint32_t GUNNER_POINTS = 3000, SHOOTER_POINTS = 4000;
constexpr uint8_t CHARGE_FRAMES = 30, MOST_SEGMENTS = 20;
constexpr int16_t BEAM_LOWEST = 155, BEAM_HIGHEST = 190;
constexpr uint16_t BEAM_UNAIMED = 180;
constexpr uint8_t COLL_HOMING_PREFERRED = 0x04;

enum : uint8_t { WAITING = 0, DRIFTING = 1, DELAYING = 2, SHRINKING = 3, GROWING = 4, VANISHING = 5 };
enum : uint8_t { GUNNER_GONE = 0, GUNNER_ENTERING = 1, GUNNER_ACTIVE = 2, GUNNER_FIRING = 3, GUNNER_BEAM_OVER = 4 };
enum : uint8_t { BEAM_IDLE = 0, BEAM_CHARGING = 1, BEAM_EXTENDING = 2, BEAM_RETRACTING = 3 };

uint8_t sub_of(native_ctx_t* c, uint32_t o) { return rd8(c, o + SUB); }
void set_sub(native_ctx_t* c, uint32_t o, uint8_t s) { wr8(c, o + SUB, s); }
bool flag(native_ctx_t* c, uint32_t o, uint8_t bit) { return rd8(c, o + OBJ_FLAGS) & bit; }
void show_at_script_position(native_ctx_t* c, uint32_t obj) {
    wr32(c, obj + OBJ_X, rd32(c, obj + OBJ_POS_X));
    wr32(c, obj + OBJ_Y, rd32(c, obj + OBJ_POS_Y));
}
void prefer_as_homing_target(native_ctx_t* c, uint32_t obj) {
    wr8(c, obj + OBJ_COLL_FLAGS, rd8(c, obj + OBJ_COLL_FLAGS) | COLL_HOMING_PREFERRED);
}

// A random draw of these starts sets only D0's low word (the byte drawn).
uint32_t draw_low_word(native_ctx_t* c, native_regs_t* r) {
    const uint32_t v = Obj_Next4Way(c);
    tq_set_low_word(&r->d[0], v);
    return v & 0xFF;
}

// The mover initialisation as register-form callers see it: D0's low word
// the work block's index, A1 past the last sub-record, A2 the block.
uint32_t seed(native_ctx_t* c, native_regs_t* r, uint32_t obj, uint32_t rec) {
    const uint32_t work = Obj_SeedFromParams(c, obj, rec);
    const uint32_t slot = rd8(c, obj + OBJ_SLOT);
    tq_set_low_word(&r->d[0], rd8(c, obj + OBJ_GROUP) == ENEMY_GROUP_FIRST ? slot : slot + 32);
    r->a[1] = rec + 52;
    r->a[2] = work;
    return work;
}

// Off screen (armed): ends.
bool left_screen(native_ctx_t* c, uint32_t obj) {
    Obj_FlagOffscreen(c, obj);
    if (!flag(c, obj, OBJ_FL_OFFSCREEN)) return false;
    Obj_StartDying(c, obj);
    return true;
}

// ---- warp capsules ------------------------------------------------------------

struct capsule_kind_t {
    uint32_t script, frame_entry, main, gunner;
    uint8_t vanish_frames;
    bool register_steps;  // the movement step leaves D0/D1
    bool strict;          // an unknown sub-state declines, else ends the frame undrawn
};

constexpr capsule_kind_t CAPSULE_34{0x0F4C58, 0x0F4C82, 0x0F4AA6, GUNNER_START, 2, true, true};
constexpr capsule_kind_t CAPSULE_36{0x0F56E4, 0x0F570E, 0x0F5532, SINGLE_START, 1, false, false};

void capsule_start(native_ctx_t* c, native_regs_t* r, const capsule_kind_t& k) {
    const uint32_t obj = r->a[0];
    Obj_0CEDE4(c, obj, ROM_RECORD_0F8214);
    Obj_StartScript(c, obj, k.script);
    const uint16_t attr = rd16(c, k.frame_entry);
    wr8(c, obj + ATTR_LOW, uint8_t(attr));
    wr32(c, obj + OBJ_FRAME, rd32(c, k.frame_entry + 2));
    wr32(c, obj + OBJ_FIRE_POINT, rd32(c, k.frame_entry + 6));
    wr8(c, obj + OBJ_COLOUR, CAPSULE_COLOUR);
    wr16(c, obj + OBJ_ZOOM, CAPSULE_ZOOM);
    const uint8_t item = rd8(c, obj + DELAY);
    wr8(c, obj + DELAY, uint8_t(item * 2));
    Obj_SetState(c, obj, k.main);
    tq_set_low_word(&r->d[0], (attr & 0xFF00) | item);
    r->a[1] = k.frame_entry + 6;
}

// Keeps the shrinking or growing sprite centred on the capsule: the
// horizontal zoom byte's scale moves the drawing point.
void centre(native_ctx_t* c, uint32_t obj) {
    const uint32_t f = rd32(c, ROM_DEPTH_SCALE + 4 * (255 - uint32_t(rd8(c, obj + OBJ_ZOOM + 1))));
    add_word(c, obj + OBJ_X, int32_t((f * 29) >> 16));
    add_word(c, obj + OBJ_Y, int32_t((f * 5) >> 14));
}

// The growing frame: drawn at zoom 0 in its own colours, then either the
// gunner comes out (the frame ends) or it grows a step; 1 when the frame ends.
int capsule_grows(native_ctx_t* c, native_regs_t* r, uint32_t obj, const capsule_kind_t& k) {
    wr8(c, obj + OBJ_COLOUR, 0);
    wr16(c, obj + OBJ_ZOOM, 0);
    // Both draws show the same frame, so the first is the only one that can decline.
    if (Obj_DrawSprite_Regs(c, r, obj) < 0) return -1;
    const uint16_t g = rd16(c, obj + GROW);
    if (g != GROWN) {
        wr16(c, obj + GROW, uint16_t(g + GROWTH));
        wr16(c, obj + OBJ_ZOOM, uint16_t(g + GROWTH));
        centre(c, obj);
        wr8(c, obj + OBJ_COLOUR, CAPSULE_COLOUR);
        return 0;
    }
    const uint32_t gunner = Enemy_Spawn_Regs(c, r, obj, k.gunner, ENEMY_GROUP_FIRST, GROUP_PAIR, 0);
    if (gunner == OBJ_NONE) {
        set_bits(c, obj + OBJ_FLAGS, OBJ_FL_OFFSCREEN);  // ends in its next frame
        return 1;
    }
    r->a[1] = gunner;
    wr32(c, gunner + OBJ_X, rd32(c, obj + OBJ_X));
    wr32(c, gunner + OBJ_Y, rd32(c, obj + OBJ_Y));
    wr8(c, gunner + OBJ_ITEM, 0);
    wr8(c, obj + VANISH, k.vanish_frames);
    set_sub(c, obj, VANISHING);
    return 1;
}

int capsule_tick(native_ctx_t* c, native_regs_t* r, const capsule_kind_t& k) {
    const uint32_t obj = r->a[0];
    Enemy_ScrollY_Regs(c, r, obj + OBJ_POS_Y);
    if (sub_of(c, obj) <= DELAYING && Enemy_StepScript(c, k.register_steps ? r : nullptr, obj, ROM_RECORD_0F8214) < 0)
        return -1;
    if (left_screen(c, obj)) return 0;
    show_at_script_position(c, obj);
    const uint8_t s = sub_of(c, obj);
    tq_set_low_word(&r->d[0], s);
    switch (s) {
    case WAITING:
        Obj_ArmOnScreen(c, obj);
        if (!flag(c, obj, OBJ_FL_WAIT_ONSCREEN)) set_sub(c, obj, rd8(c, obj + DELAY) == 0 ? DRIFTING : DELAYING);
        break;
    case DRIFTING:
        break;
    case DELAYING: {
        if (Timer8_ReachedZero(c, obj + DELAY)) {
            // Where the grown sprite will be centred.
            add_word(c, obj + OBJ_POS_X, -14);
            add_word(c, obj + OBJ_POS_Y, -9);
            set_sub(c, obj, SHRINKING);
        }
        break;
    }
    case SHRINKING: {
        const uint16_t zoom = uint16_t(rd16(c, obj + OBJ_ZOOM) - SHRINK);
        wr16(c, obj + OBJ_ZOOM, zoom);
        if (zoom != 0) {
            centre(c, obj);
        } else {
            wr16(c, obj + GROW, 0);
            set_sub(c, obj, GROWING);
        }
        break;
    }
    case GROWING: {
        const int grown = capsule_grows(c, r, obj, k);
        if (grown != 0) return grown < 0 ? -1 : 0;
        break;
    }
    case VANISHING: {
        const uint8_t left = rd8(c, obj + VANISH);
        wr8(c, obj + VANISH, uint8_t(left - 1));
        if (left == 1) set_bits(c, obj + OBJ_FLAGS, OBJ_FL_OFFSCREEN);
        break;
    }
    default:
        return k.strict ? -1 : 0;
    }
    return Obj_DrawSprite_Regs(c, r, obj);
}

// ---- beam gunner --------------------------------------------------------------

// Destroyed or cleared: the explosion, then the end with its item.
void gunner_blast(native_ctx_t* c, native_regs_t* r, uint32_t obj) {
    const uint32_t blast = Ground_Explode(c, obj, EXPL_STATE_DESTROYED_SPREAD, 28, 16, rd16(c, obj + MOVE_HEADING),
                                          rd16(c, obj + MOVE_SPEED));
    r->d[0] = blast;
    if (blast != OBJ_NONE) r->a[1] = blast;
    set_sub(c, obj, GUNNER_GONE);
    Obj_DieWithBonusChk(c, obj, blast);
}

// The beam decides when the firing pose ends; the body only waits for it.
int gunner_acts(native_ctx_t* c, uint32_t obj) {
    switch (sub_of(c, obj)) {
    case GUNNER_BEAM_OVER:
        Obj_SetAnim(c, obj, WARP_GUNNER_WALK_TABLE);
        set_sub(c, obj, GUNNER_ACTIVE);
        return 0;
    case GUNNER_ENTERING:
        Obj_ArmOnScreen(c, obj);
        if (!flag(c, obj, OBJ_FL_WAIT_ONSCREEN)) set_sub(c, obj, GUNNER_ACTIVE);
        return 0;
    case GUNNER_ACTIVE:
        // Only entries with a fire point aim.
        if (rd32(c, obj + OBJ_FIRE_POINT) == 0) return 0;
        Obj_AimAtPlayers(c, obj, WARP_GUNNER_RECORD);
        if (rd8(c, obj + FIRE_REQUEST) != 0) {
            Obj_SetAnim(c, obj, WARP_GUNNER_FIRING_TABLE);
            wr8(c, obj + FIRE_REQUEST, 0);
            set_sub(c, obj, GUNNER_FIRING);
        }
        return 0;
    case GUNNER_FIRING:
        return 0;
    default:
        return -1;
    }
}

// ---- beam ---------------------------------------------------------------------

// Charged: aims from its own fire point at the nearer player (180 degrees
// with nobody in play) and sets the step of one segment, its direction kept
// within 155..190 while +66 keeps the aim.
void beam_aims(native_ctx_t* c, uint32_t obj) {
    wr32(c, obj + OBJ_FIRE_POINT, BEAM_FIRE_POINT);
    wr16(c, obj + ENEMY_AIM_ANGLE, BEAM_UNAIMED);
    AimMeasure m[2]{};
    const bool measured[2] = {Obj_AimMeasure(c, obj, PLAYER1_REC, AimOrder::dy_dx, &m[0]) == 0,
                              Obj_AimMeasure(c, obj, PLAYER2_REC, AimOrder::dy_dx, &m[1]) == 0};
    const int chosen = Enemy_ChoosePlayer(m, measured, AimTie::larger_axis);
    if (chosen >= 0) wr16(c, obj + ENEMY_AIM_ANGLE, m[chosen].angle);
    const uint32_t a = uint32_t(std::clamp(s16at(c, obj + ENEMY_AIM_ANGLE), BEAM_LOWEST, BEAM_HIGHEST));
    wr32(c, obj + STEP_X, rd32(c, MOVE_DIR_X1 + 4 * a) << 2);
    wr32(c, obj + STEP_Y, rd32(c, MOVE_DIR_Y1 + 4 * a) << 2);
    wr8(c, obj + SHOWN, 0);
    set_sub(c, obj, BEAM_EXTENDING);
}

// True when this frame draws the beam.
bool beam_state(native_ctx_t* c, uint32_t obj, uint32_t body) {
    switch (sub_of(c, obj)) {
    case BEAM_IDLE:
        if (sub_of(c, body) == GUNNER_FIRING) {
            wr8(c, obj + CHARGE, CHARGE_FRAMES);
            set_sub(c, obj, BEAM_CHARGING);
        }
        return false;
    case BEAM_CHARGING: {
        const uint8_t left = rd8(c, obj + CHARGE);
        wr8(c, obj + CHARGE, uint8_t(left - 1));
        if (left == 1) beam_aims(c, obj);
        return false;
    }
    case BEAM_EXTENDING: {
        const uint8_t shown = rd8(c, obj + SHOWN);
        if (shown != MOST_SEGMENTS) {
            wr8(c, obj + SHOWN, uint8_t(shown + 1));
            wr8(c, obj + LEFT, uint8_t(shown + 1));
            return true;
        }
        set_sub(c, obj, BEAM_RETRACTING);
        [[fallthrough]];
    }
    case BEAM_RETRACTING: {
        const uint8_t shown = rd8(c, obj + SHOWN);
        if (shown == 1) {
            set_sub(c, body, GUNNER_BEAM_OVER);
            set_sub(c, obj, BEAM_IDLE);
            return false;
        }
        wr8(c, obj + SHOWN, uint8_t(shown - 1));
        wr8(c, obj + LEFT, uint8_t(shown - 1));
        return true;
    }
    default:
        return false;
    }
}

void show_piece(native_ctx_t* c, uint32_t obj, uint32_t entry) {
    wr8(c, obj + ATTR_LOW, rd8(c, entry + 1));
    wr32(c, obj + OBJ_FRAME, rd32(c, entry + 2));
    wr32(c, obj + OBJ_FIRE_POINT, rd32(c, entry + 6));
}

// The segments from the gun outward, then the head, the only part that hurts.
// The caller has held the segment count to MOST_SEGMENTS and checked every frame.
void draw_beam(native_ctx_t* c, uint32_t obj) {
    show_piece(c, obj, BEAM_SEGMENT);
    for (;;) {
        const uint8_t left = uint8_t(rd8(c, obj + LEFT) - 1);
        wr8(c, obj + LEFT, left);
        if (left == 0xFF) break;
        Obj_DrawSprite(c, obj);
        wr32(c, obj + OBJ_X, rd32(c, obj + OBJ_X) + rd32(c, obj + STEP_X));
        wr32(c, obj + OBJ_Y, rd32(c, obj + OBJ_Y) + rd32(c, obj + STEP_Y));
    }
    show_piece(c, obj, BEAM_HEAD);
    Obj_DrawSprite(c, obj);
    Coll_AddHazard(c, obj);
}

// ---- single five-way shooter -----------------------------------------------------

// Each player through the window test; the smaller of the smaller axis
// distances wins.
void single_aim(native_ctx_t* c, native_regs_t* r, uint32_t obj) {
    Enemy_AimByWindow(c, r, obj, ROM_SHOOTER_RECORD, AimOrder::dy_dx, AimTie::smaller_axis, ROM_FIRE_CHANCE);
}

}  // namespace

int Fn_0F4A6C(native_ctx_t* c, native_regs_t* r) {
    capsule_start(c, r, CAPSULE_34);
    return 0;
}
int Fn_0F54F8(native_ctx_t* c, native_regs_t* r) {
    capsule_start(c, r, CAPSULE_36);
    return 0;
}
int Fn_0F4AA6(native_ctx_t* c, native_regs_t* r) { return capsule_tick(c, r, CAPSULE_34); }
int Fn_0F5532(native_ctx_t* c, native_regs_t* r) { return capsule_tick(c, r, CAPSULE_36); }

int Fn_0F4C8C(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    if (Enemy_Spawn_Regs(c, r, obj, BEAM_START, ENEMY_GROUP_FIRST, GROUP_PAIR, 0) == OBJ_NONE) {
        Obj_StartDying(c, obj);
        return 0;
    }
    // The steps after the spawn set only D0's low word: its high word stays the beam's.
    const uint32_t work = seed(c, r, obj, WARP_GUNNER_RECORD);
    if (!(draw_low_word(c, r) & 0x80)) wr16(c, work + WORK_PAIR0, 180);
    Obj_StartScript(c, obj, GUNNER_SCRIPT);
    Obj_SetAnim_Regs(c, r, obj, WARP_GUNNER_FIRST_TABLE);
    set_sub(c, obj, GUNNER_ENTERING);
    prefer_as_homing_target(c, obj);
    Obj_SetState(c, obj, WARP_GUNNER_MAIN);
    return 0;
}

int Fn_0F4586(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    if (Obj_InVortex(c, obj)) {
        wr8(c, obj + OBJ_COLOUR, rd8(c, obj + OBJ_BASE_COLOUR));
        Score_AddCurrent_Regs(c, r, GUNNER_POINTS);
        r->a[1] = rd32(c, RAM_SCORING_PLAYER);
        set_sub(c, obj, GUNNER_GONE);
        return Obj_DieWithBonusDbgChk(c, obj, GUNNER_POINTS) < 0 ? -1 : 0;
    }
    if (int32_t(rd32(c, obj + OBJ_HP)) <= 0) {
        Score_OnHit_Regs(c, r, obj, GUNNER_POINTS);
        gunner_blast(c, r, obj);
        return 0;
    }
    if (Enemy_ClearAll(c)) {
        gunner_blast(c, r, obj);
        return 0;
    }
    Enemy_ScrollY_Regs(c, r, obj + OBJ_POS_Y);
    if (Enemy_StepScript(c, nullptr, obj, WARP_GUNNER_RECORD) < 0) return -1;
    Obj_FlagOffscreen(c, obj);
    if (flag(c, obj, OBJ_FL_OFFSCREEN)) {
        set_sub(c, obj, GUNNER_GONE);
        Obj_StartDying(c, obj);
        return 0;
    }
    show_at_script_position(c, obj);
    if (gunner_acts(c, obj) < 0) return -1;
    // The body hovers: only the curve's vertical part moves it, and of its
    // registers only D1 stays.
    int32_t dx = 0, dy = 0;
    if (Obj_0CF898(c, obj, &dx, &dy) < 0) return -1;
    r->d[1] = uint32_t(dy);
    wr32(c, obj + OBJ_Y, rd32(c, obj + OBJ_Y) + uint32_t(dy));
    Obj_StepScript_Regs(c, r, obj);
    Coll_AddEnemyHazard_Regs(c, r, obj);
    Obj_HitFlash(c, obj);
    return 0;
}

int Fn_0F4846(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    seed(c, r, obj, WARP_BEAM_RECORD);
    Obj_SetState(c, obj, WARP_BEAM_MAIN);
    return 0;
}

int Fn_0F4858(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0], body = rd32(c, obj + OBJ_PARENT);
    if (sub_of(c, body) == GUNNER_GONE) {
        Obj_StartDying(c, obj);
        r->a[1] = body;
        return 0;
    }
    wr32(c, obj + OBJ_X, rd32(c, body + OBJ_X));
    add_word(c, obj + OBJ_X, 17);
    wr32(c, obj + OBJ_Y, rd32(c, body + OBJ_Y));
    add_word(c, obj + OBJ_Y, 11);
    wr8(c, obj + OBJ_COLOUR, rd8(c, body + OBJ_COLOUR));
    const bool beam = beam_state(c, obj, body);
    // Every draw of the frame must fit before the first one is written; a
    // count beyond the longest beam comes only from a broken record.
    if (beam && (rd8(c, obj + LEFT) > MOST_SEGMENTS || !Sprite_FrameFits(c, rd32(c, BEAM_SEGMENT + 2)) ||
                 !Sprite_FrameFits(c, rd32(c, BEAM_HEAD + 2)) || !Sprite_FrameFits(c, rd32(c, body + OBJ_FRAME))))
        return -1;
    if (beam) draw_beam(c, obj);
    if (Obj_DrawSprite_Regs(c, r, body) < 0) return -1;
    r->a[0] = body;
    return 0;
}

int Fn_0F5718(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    seed(c, r, obj, ROM_SHOOTER_RECORD);
    Obj_StartScript(c, obj, rd32(c, ROM_SHOOTER_SCRIPTS + 4 * (draw_low_word(c, r) & 3)));
    Obj_SetAnim_Regs(c, r, obj, WARP_SHOOTER_FIRST_TABLE);
    prefer_as_homing_target(c, obj);
    Obj_SetState(c, obj, WARP_SINGLE_MAIN);
    return 0;
}

int Fn_0F5750(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    if (Obj_InVortex(c, obj)) {
        wr8(c, obj + OBJ_COLOUR, rd8(c, obj + OBJ_BASE_COLOUR));
        Score_AddCurrent_Regs(c, r, SHOOTER_POINTS);
        return Obj_0CEF0E(c, obj) < 0 ? -1 : 0;
    }
    const bool destroyed = int32_t(rd32(c, obj + OBJ_HP)) <= 0;
    if (destroyed || Enemy_ClearAll(c)) {
        uint32_t last = OBJ_NONE;
        if (destroyed) {
            Score_OnHit_Regs(c, r, obj, SHOOTER_POINTS);
            r->d[0] = FiveWay_FanAndBlast(c, obj, &last);
        } else {
            r->d[0] = last = FiveWay_Blast(c, obj);
        }
        if (last != OBJ_NONE) r->a[1] = last;
        Obj_StartDying(c, obj);
        return 0;
    }
    Enemy_ScrollY_Regs(c, r, obj + OBJ_POS_Y);
    if (Enemy_StepScript(c, nullptr, obj, ROM_SHOOTER_RECORD) < 0) return -1;
    if (left_screen(c, obj)) return 0;
    show_at_script_position(c, obj);
    FiveWay_SubState(c, obj);  // other sub-states do nothing
    Obj_StepScript(c, obj);
    Coll_AddEnemyHazard(c, obj);
    Obj_BlinkColour(c, obj);
    if (Obj_DrawSprite_Regs(c, r, obj) < 0) return -1;
    const FiveWayGun gun = FiveWay_Gun(c, r, obj, single_aim);
    if (!gun.aimed) return 0;
    r->a[1] = ROM_SHOOTER_RECORD;
    if (gun.tried) r->d[0] = gun.shot;
    if (gun.shot != OBJ_NONE) r->a[1] = gun.shot;
    return 0;
}

TQ_WRAP_FN(0F4586)
TQ_WRAP_FN(0F4846)
TQ_WRAP_FN(0F4858)
TQ_WRAP_FN(0F4A6C)
TQ_WRAP_FN(0F4AA6)
TQ_WRAP_FN(0F4C8C)
TQ_WRAP_FN(0F54F8)
TQ_WRAP_FN(0F5532)
TQ_WRAP_FN(0F5718)
TQ_WRAP_FN(0F5750)

namespace {

constexpr native_entry_t ROWS[] = {TQ_ROW_FN(0F4586), TQ_ROW_FN(0F4846), TQ_ROW_FN(0F4858), TQ_ROW_FN(0F4A6C),
                                   TQ_ROW_FN(0F4AA6), TQ_ROW_FN(0F4C8C), TQ_ROW_FN(0F54F8), TQ_ROW_FN(0F5532),
                                   TQ_ROW_FN(0F5718), TQ_ROW_FN(0F5750)};

}  // namespace

const tq_native_group_t tq_rows_fn_0F4586 = {"fn_0F4586", TQ_SUB_STAGE_ENEMIES_2, ROWS, std::size(ROWS), nullptr, 0};
