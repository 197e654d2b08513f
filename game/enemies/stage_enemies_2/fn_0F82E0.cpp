// Ground walkers of types 143, 144, 166 and 167, each a body that walks,
// turns at walls, aims and fires, with an upper part that sits on it and
// draws both; the landing carriers of types 163 and 164 that turn into
// walkers of types 166 and 167; and a destroyed carrier's wreck, spark
// emitter and sparks. All run in register form.
#include <array>

#include "game/core/collision.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/obj_shared.h"
#include "game/core/sound_cmd.h"
#include "game/core/sounds.h"
#include "game/core/sprite.h"
#include "game/enemies/stage_enemies_1/enemy_common.h"
#include "game/enemies/stage_enemies_2/fn_0F82E0.h"
#include "game/objects/fn_0D9622.h"
#include "game/objects/obj_0DC076.h"
#include "native/tq_native_groups.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

// Each tick routine takes its object from A0, works on memory through the rd/wr helpers and leaves
// results in the emulated registers; -1 means the frame is declined. A body moves, aims and fires
// by the sub-state at +6, but does not draw itself. Its upper part, linked through OBJ_PARENT,
// reads that sub-state, copies position, colour and heading, and draws both. A carrier spawns an
// upper part and then turns its own object into the body, so the link stays valid. A destroyed
// carrier sheds a wreck and an emitter, and the emitter throws sparks.
int Fn_0F82E0(native_ctx_t* ctx, native_regs_t* regs);  // body MAIN, type 143
int Fn_0F8836(native_ctx_t* ctx, native_regs_t* regs);  // body MAIN, type 144
int Fn_0F95FE(native_ctx_t* ctx, native_regs_t* regs);  // body MAIN, type 166
int Fn_0F9AD4(native_ctx_t* ctx, native_regs_t* regs);  // body MAIN, type 167
int Fn_0F8692(native_ctx_t* ctx, native_regs_t* regs);  // upper part A START
int Fn_0F86B4(native_ctx_t* ctx, native_regs_t* regs);  // upper part A MAIN
int Fn_0F8C1E(native_ctx_t* ctx, native_regs_t* regs);  // upper part B START
int Fn_0F8C3E(native_ctx_t* ctx, native_regs_t* regs);  // upper part B MAIN
int Fn_0F8D54(native_ctx_t* ctx, native_regs_t* regs);  // carrier MAIN, type 163
int Fn_0F922C(native_ctx_t* ctx, native_regs_t* regs);  // carrier MAIN, type 164
int Fn_0F8F52(native_ctx_t* ctx, native_regs_t* regs);  // wreck START of the type-163 carrier
int Fn_0F9428(native_ctx_t* ctx, native_regs_t* regs);  // wreck START of the type-164 carrier
int Fn_0F8F6E(native_ctx_t* ctx, native_regs_t* regs);  // wreck MAIN
int Fn_0F9108(native_ctx_t* ctx, native_regs_t* regs);  // spark emitter START
int Fn_0F9120(native_ctx_t* ctx, native_regs_t* regs);  // spark emitter MAIN
int Fn_0F917A(native_ctx_t* ctx, native_regs_t* regs);  // spark START
int Fn_0F91CA(native_ctx_t* ctx, native_regs_t* regs);  // spark MAIN

namespace {

// State values are the addresses in the function names: 0x0F8692 goes with Fn_0F8692, and so on
// for the wreck, emitter and spark states below.
constexpr uint32_t UPPER_A_START = 0x0F8692;
constexpr uint32_t UPPER_B_START = 0x0F8C1E;
constexpr uint32_t WRECK_MAIN = 0x0F8F6E, EMITTER_START = 0x0F9108, EMITTER_MAIN = 0x0F9120;
constexpr uint32_t SPARK_START = 0x0F917A;
constexpr uint32_t UPPER_A_TABLE = 0x0F8762, UPPER_B_TABLE = 0x0F8CBA;
constexpr uint32_t UPPER_TABLE_SPAN = 60;  // the second table of a pair follows the first
constexpr uint32_t SHELL_LARGE = 0x0D9992;

// Body fields.
constexpr uint32_t SUB = OBJ_TIMER;  // byte +6
constexpr uint32_t LIFETIME = 12;     // word over the high half of the work-block pointer
constexpr uint32_t COUNTDOWN = 34;    // u8 frames to the next aim
constexpr uint32_t FIRE_REQUEST = OBJ_AUX; // u8
constexpr uint32_t BEH_DATA = 104;    // u32 data long of the current behaviour entry
// Both lie inside the big-endian long at +104: byte 105 is bits 16 to 23 and word 106 is the low
// half. A data long of 0x00400003 gives zoom 0x40 and lift 3.
constexpr uint32_t DATA_ZOOM = 105, DATA_LIFT = 106;
// Record fields.
constexpr uint32_t REC_SCRIPT = 56, REC_FIRING = 92;
// Emitter and spark fields.
constexpr uint32_t EMITTER_LEFT = 33;
constexpr uint32_t SPARK_SPEED = 84;  // s32 16.16 vertical speed

// Walkers use two headings, 0 for right and 180 for left.
constexpr uint16_t LEFT = 180;
constexpr uint32_t POINTS = 800;
constexpr uint16_t LIFETIME_FRAMES = 900;
constexpr uint8_t LANDED_COLOUR = 124;
constexpr uint8_t EMITTER_FRAMES = 20;
constexpr uint8_t SPARK_CHANCE = 70;
constexpr uint8_t SPARK_COLOUR = 90;
// Added to the 16.16 speed each frame, about 0.21 pixel. A spark starting at -7 pixels per frame
// turns downward after about 33 frames (7 * 65536 / 14000).
constexpr uint32_t SPARK_FALL = 14000;
constexpr uint8_t TAKES_NO_DAMAGE = 0x02;

// Body sub-states. The order matters: the upper part compares them with < as well as ==, and takes
// GONE as the signal to end itself.
enum : uint8_t { GONE = 0, ENTERING = 1, WALKING = 2, FIRING = 3, LEAVING = 4 };
// Carrier sub-states, kept in the same byte +6 as the body's. FLYING and ENTERING are both 1, so
// the number has a meaning only together with the object's current state routine.
enum : uint8_t { WAITING = 0, FLYING = 1, WRECKED = 2 };

uint8_t sub_of(native_ctx_t* c, uint32_t o) { return rd8(c, o + SUB); }
void set_sub(native_ctx_t* c, uint32_t o, uint8_t s) { wr8(c, o + SUB, s); }
bool flag(native_ctx_t* c, uint32_t o, uint8_t bit) { return rd8(c, o + OBJ_FLAGS) & bit; }
void clear_no_damage(native_ctx_t* c, uint32_t o) {
    wr8(c, o + OBJ_COLL_FLAGS, rd8(c, o + OBJ_COLL_FLAGS) & ~TAKES_NO_DAMAGE);
}

uint32_t scroll_x(native_ctx_t* c) { return rd32(c, RAM_SCROLL_VEL); }
uint32_t scroll_y(native_ctx_t* c) { return rd32(c, RAM_SCROLL_VEL_Y); }
// Subtracts a scroll velocity from a position long; D0 keeps the velocity.
void drift(native_ctx_t* c, native_regs_t* r, uint32_t at, uint32_t vel) {
    // Moving against the scroll keeps an object fixed to the ground. When two drifts follow each
    // other, D0 ends with the second velocity.
    wr32(c, at, rd32(c, at) - vel);
    r->d[0] = vel;
}

uint8_t draw_random(native_ctx_t* c, native_regs_t* r) {
    const uint8_t v = uint8_t(Rng_Mix1D60(c));
    // The byte is zero-extended into the low word; D0's high word stays as it was.
    tq_set_low_word(&r->d[0], v);
    return v;
}

// A spawn leaves its result in D0.
uint32_t spawn(native_ctx_t* c, native_regs_t* r, uint32_t parent, uint32_t state, uint32_t first) {
    const uint32_t o = Obj_Spawn(c, parent, state, uint16_t(first), 2, 0);
    // D0 is written on failure too, so it then holds OBJ_NONE.
    r->d[0] = o;
    return o;
}

// ---- bodies --------------------------------------------------------------------

struct body_kind_t {
    // Used for movement and aiming, and the firing animation table lies at REC_FIRING bytes into
    // it.
    uint32_t record;
    bool strict_substate;   // an unknown sub-state declines
    bool enters_by_script;  // walks in on its script until x 40, else drifts in from the right
    bool terrain_entry;     // also enters on terrain ahead
    bool register_steps;    // the movement step leaves D0/D1
    bool nearer_by_max;     // both players: the smaller larger axis wins
    // Pixel offsets from the anchor's x at which walls are tested, the left one while heading left
    // and the right one while heading right.
    int16_t probe_left, probe_right;
    uint32_t shell;
    int16_t shell_dx;
    // The pause after firing is (random & mask) + 1 frames: 1 to 32 for 0x1F, 1 to 16 for 0x0F.
    uint8_t countdown_mask;
    int16_t blast_dx;
    AimOrder order;
    bool scoring_a1;        // a vortex catch leaves the scoring player in A1
    // What D0's low word holds once the vertical scroll is applied: zero, the sub-state, or still
    // the scroll velocity's low word.
    enum { d0_clear, d0_substate, d0_kept } d0_after_scroll;
};

int movement_step(native_ctx_t* c, native_regs_t* r, uint32_t obj, const body_kind_t& k) {
    const uint8_t flags = rd8(c, obj + OBJ_FLAGS);
    // Cleared from a saved copy before the script call, so if that call raises the flag again it
    // stays raised for the next frame.
    wr8(c, obj + OBJ_FLAGS, flags & ~OBJ_FL_STEP_DONE);
    if ((flags & OBJ_FL_STEP_DONE) && ObjScript_CF1E4(c, obj) < 0) return -1;
    // Read after the script call, so a zero set there already stops this frame's movement.
    if (rd8(c, obj + OBJ_ANGLE) == 0) return 0;
    return k.register_steps ? ObjScript_CF4B8_Regs(c, r, obj, k.record) : ObjScript_CF4B8(c, obj, k.record);
}

bool terrain_at(native_ctx_t* c, native_regs_t* r, uint32_t obj, int16_t dx) {
    // The probe is 16 pixels below the anchor. The test also writes registers, so whether and in
    // which order probes run is part of the result.
    return Terrain_TestPoint_Regs(c, r, uint16_t(rd16(c, obj + OBJ_POS_X) + dx),
                                  uint16_t(rd16(c, obj + OBJ_POS_Y) + 16)) != 0;
}

int walk(native_ctx_t* c, native_regs_t* r, uint32_t obj, const body_kind_t& k) {
    // Only a walking body looks at its lifetime, so one whose time runs out during FIRING finishes
    // the firing animation first. It neither moves nor aims in the frame that switches it to
    // LEAVING.
    if (rd16(c, obj + LIFETIME) == 0) {
        set_sub(c, obj, LEAVING);
        return 0;
    }
    const uint8_t wait = rd8(c, obj + COUNTDOWN);
    if (wait != 0) {
        wr8(c, obj + COUNTDOWN, uint8_t(wait - 1));
        // On the frame the countdown runs out, a draw with bit 7 clear turns the body round. 0xB4
        // is 180, so the XOR swaps headings 0 and 180; the low byte is enough because both have a
        // zero high byte.
        if (wait == 1 && !(draw_random(c, r) & 0x80))
            wr8(c, obj + MOVE_HEADING + 1, rd8(c, obj + MOVE_HEADING + 1) ^ 0xB4);
    }
    if (movement_step(c, r, obj, k) < 0) return -1;
    // Tested after the decrement, so the frame that reaches zero aims at once. The countdown then
    // stays at zero and the body aims every walking frame until a shot is requested.
    if (rd8(c, obj + COUNTDOWN) == 0) {
        Enemy_AimByWindow(c, r, obj, k.record, k.order, k.nearer_by_max ? AimTie::larger_axis : AimTie::smaller_axis,
                          ROM_AIM_FIRE_CHANCE);
        if (rd8(c, obj + FIRE_REQUEST) != 0) {
            Obj_SetAnim_Regs(c, r, obj, k.record + REC_FIRING);
            // The request is used up here; left set, it would start another firing as soon as the
            // body next aimed.
            wr8(c, obj + FIRE_REQUEST, 0);
            set_sub(c, obj, FIRING);
            return 0;
        }
    }
    // The two turns run in this order: a body just turned right by a wall is tested on its right
    // in the same frame. With walls on both sides, or past x 295, it ends up heading left.
    if (rd16(c, obj + MOVE_HEADING) != 0 && terrain_at(c, r, obj, k.probe_left)) wr16(c, obj + MOVE_HEADING, 0);
    if (rd16(c, obj + MOVE_HEADING) == 0 && (s16at(c, obj + OBJ_POS_X) > 295 || terrain_at(c, r, obj, k.probe_right)))
        wr16(c, obj + MOVE_HEADING, LEFT);
    return 0;
}

void fire(native_ctx_t* c, native_regs_t* r, uint32_t obj, const body_kind_t& k) {
    // A firing body stands still on the ground, so it takes the horizontal scroll directly instead
    // of a movement step.
    drift(c, r, obj + OBJ_POS_X, scroll_x(c));
    // The high word of the animation entry's data long is the command: negative spawns a shell in
    // each frame that reads it, positive ends the firing, zero just waits.
    const int16_t command = int16_t(rd32(c, obj + BEH_DATA) >> 16);
    if (command < 0) {
        const uint32_t shell = spawn(c, r, obj, k.shell, SHOT_GROUP_FIRST);
        // With no free record the shot is lost, but the body stays in FIRING and the animation
        // goes on to its end command.
        if (shell == OBJ_NONE) return;
        // Taken from the anchor, because the shown position still holds the previous frame's value
        // until body_tick copies it after the sub-state has run.
        wr32(c, shell + OBJ_X, rd32(c, obj + OBJ_POS_X));
        add_word(c, shell + OBJ_X, k.shell_dx);
        wr32(c, shell + OBJ_Y, rd32(c, obj + OBJ_POS_Y));
        add_word(c, shell + OBJ_Y, 10);
    } else if (command > 0) {
        // With mask 0x1F a draw of 0x7F gives 31 + 1 = 32 frames. The added 1 keeps the countdown
        // from starting at zero, so there is at least one chance to turn before the next aim.
        wr8(c, obj + COUNTDOWN, uint8_t((draw_random(c, r) & k.countdown_mask) + 1));
        set_sub(c, obj, WALKING);
    }
}

int enter(native_ctx_t* c, native_regs_t* r, uint32_t obj, const body_kind_t& k) {
    if (!k.enters_by_script) {
        // Such a body only rides the scroll until x is 295 or less. The position is tested before
        // this frame's drift, so the change comes one frame after the drift that crossed the line.
        if (s16at(c, obj + OBJ_POS_X) <= 295) {
            set_bits(c, obj + OBJ_FLAGS, OBJ_FL_OFFSCREEN_CHECK);
            set_sub(c, obj, WALKING);
        }
        drift(c, r, obj + OBJ_POS_X, scroll_x(c));
        return 0;
    }
    if (movement_step(c, r, obj, k) < 0) return -1;
    const int16_t x = s16at(c, obj + OBJ_POS_X);
    bool in = x >= 40;
    // Type 167 may also start walking short of x 40 when terrain lies 47 pixels ahead: at x 10 it
    // is tested at x 57.
    if (!in && k.terrain_entry && x <= 295) in = terrain_at(c, r, obj, 47);
    if (in) {
        // The off-screen check is switched on only together with WALKING, so a body still on its
        // way in from outside is not meant to be ended by it.
        set_bits(c, obj + OBJ_FLAGS, OBJ_FL_OFFSCREEN_CHECK);
        // 0 to 31 frames; a draw of 0 makes the body aim in its first walking frame.
        wr8(c, obj + COUNTDOWN, draw_random(c, r) & 0x1F);
        set_sub(c, obj, WALKING);
    }
    return 0;
}

void explode_and_end(native_ctx_t* c, native_regs_t* r, uint32_t obj, const body_kind_t& k) {
    // The explosion is optional: without a free record A1 keeps its value and the body still ends
    // below.
    const uint32_t e = spawn(c, r, obj, EXPL_STATE_SMALL_BURST_SCROLLED, EXPLOSION_GROUP_FIRST);
    if (e != OBJ_NONE) {
        // This runs before the frame's scroll and movement, so the blast appears where the body
        // was last shown.
        wr32(c, e + OBJ_X, rd32(c, obj + OBJ_X));
        add_word(c, e + OBJ_X, k.blast_dx);
        wr32(c, e + OBJ_Y, rd32(c, obj + OBJ_Y));
        add_word(c, e + OBJ_Y, 24);
        wr16(c, e + MOVE_HEADING, 0);
        wr16(c, e + MOVE_SPEED, 0);
        r->a[1] = e;
    }
    // The upper part reads this byte through its parent link; without GONE it would go on
    // following and drawing a body that has ended.
    set_sub(c, obj, GONE);
    Obj_StartDying(c, obj);
}

int body_tick(native_ctx_t* c, native_regs_t* r, const body_kind_t& k) {
    const uint32_t obj = r->a[0];
    // Capture, destruction and the clear-all come before any movement, in that order. A captured
    // body scores without an explosion, a destroyed one scores and explodes, and a cleared one
    // explodes without points.
    if (Obj_InVortex(c, obj)) {
        wr8(c, obj + OBJ_COLOUR, rd8(c, obj + OBJ_BASE_COLOUR));
        Score_AddCurrent_Regs(c, r, POINTS);
        set_sub(c, obj, GONE);
        Obj_0CEF0E(c, obj);
        if (k.scoring_a1) r->a[1] = rd32(c, RAM_SCORING_PLAYER);
        return 0;
    }
    // The signed comparison also catches hit points that went below zero.
    if (int32_t(rd32(c, obj + OBJ_HP)) <= 0) {
        Score_OnHit_Regs(c, r, obj, POINTS);
        explode_and_end(c, r, obj, k);
        return 0;
    }
    if (Enemy_ClearAll(c)) {
        explode_and_end(c, r, obj, k);
        return 0;
    }
    const uint16_t life = rd16(c, obj + LIFETIME);
    // Stops at zero instead of wrapping to 65535. Counted before the sub-states run, so a lifetime
    // of 900 reads as zero in the 900th tick, and a body walking in that tick leaves in it.
    if (life != 0) wr16(c, obj + LIFETIME, uint16_t(life - 1));
    drift(c, r, obj + OBJ_POS_Y, scroll_y(c));
    const uint8_t s = sub_of(c, obj);
    if (k.d0_after_scroll == body_kind_t::d0_clear) tq_set_low_word(&r->d[0], 0);
    if (k.d0_after_scroll == body_kind_t::d0_substate) tq_set_low_word(&r->d[0], s);

    switch (s) {
    case ENTERING:
        if (enter(c, r, obj, k) < 0) return -1;
        break;
    case WALKING:
        if (walk(c, r, obj, k) < 0) return -1;
        break;
    case FIRING:
        fire(c, r, obj, k);
        break;
    case LEAVING:
        drift(c, r, obj + OBJ_POS_X, scroll_x(c));
        break;
    default:
        if (k.strict_substate) return -1;
        break;
    }

    // The anchor is now final for this frame. The off-screen test, the hazard entry and the upper
    // part all come after this copy.
    wr32(c, obj + OBJ_X, rd32(c, obj + OBJ_POS_X));
    wr32(c, obj + OBJ_Y, rd32(c, obj + OBJ_POS_Y));
    Obj_FlagOffscreen(c, obj);
    if (flag(c, obj, OBJ_FL_OFFSCREEN)) {
        set_sub(c, obj, GONE);
        Obj_StartDying(c, obj);
        return 0;
    }
    // The animation advances after the sub-state code, so a firing table chosen in this frame is
    // stepped once before fire() first reads its command.
    Obj_StepScript_Regs(c, r, obj);
    Coll_AddEnemyHazard_Regs(c, r, obj);
    Obj_HitFlash(c, obj);
    return 0;
}

// record, strict, by script, terrain, register steps, by max, probes, shell and its x, countdown mask, blast x
constexpr body_kind_t BODY_143{0x0F854E, true, false, false, false, true, 0, 31, SEEK_STATE_START, 24, 0x1F, 16,
                               AimOrder::dx_dy, false, body_kind_t::d0_clear};
// CARRIER_163 loads the same record address when it lands; the two must stay equal.
constexpr body_kind_t BODY_166_KIND{0x0F986C, false, false, false, false, false, 0, 31, SEEK_STATE_START, 24, 0x0F,
                                    16, AimOrder::dx_dy, false, body_kind_t::d0_substate};
constexpr body_kind_t BODY_144{0x0F8ADA, false, true, false, true, false, 16, 47, SHELL_LARGE, 23, 0x1F, 32,
                               AimOrder::dx_dy, false, body_kind_t::d0_substate};
// Shares its record address with CARRIER_164. It is the only kind that also enters on terrain and
// leaves the scoring player in A1.
constexpr body_kind_t BODY_167_KIND{0x0F9D9E, false, true, true, true, true, 16, 47, SHELL_LARGE, 23, 0x0F, 32,
                                    AimOrder::dy_dx, true, body_kind_t::d0_kept};

// ---- upper parts --------------------------------------------------------------

struct upper_kind_t {
    uint32_t right_table, left_table;  // for heading 0, and any other heading
    int16_t lift_x;
    // The body's GONE has already ended the tick when this is compared, so a value of 3 means
    // ENTERING or WALKING.
    uint8_t moves_below;  // moves while the body's sub-state is below this (and not 0)
    uint8_t moves_at;     // or exactly at this one
};

void upper_start(native_ctx_t* c, native_regs_t* r, uint32_t table, uint16_t heading, uint32_t main) {
    const uint32_t obj = r->a[0];
    Obj_SeedFromParams(c, obj, GROUND_WALKER_UPPER_RECORD);
    Obj_SetAnim_Regs(c, r, obj, table);
    // The heading must match the table just set. upper_tick changes tables only when the body's
    // heading differs from this one, so a wrong pair would show the wrong side until the next
    // turn.
    wr16(c, obj + MOVE_HEADING, heading);
    Obj_SetState(c, obj, main);
}

int upper_tick(native_ctx_t* c, native_regs_t* r, const upper_kind_t& k) {
    const uint32_t obj = r->a[0], body = rd32(c, obj + OBJ_PARENT);
    const uint8_t s = sub_of(c, body);
    if (s == GONE) {
        Obj_StartDying(c, obj);
        return 0;
    }
    // Copied afresh each frame, so the offsets added below do not build up.
    wr32(c, obj + OBJ_X, rd32(c, body + OBJ_X));
    wr32(c, obj + OBJ_Y, rd32(c, body + OBJ_Y));
    add_word(c, obj + OBJ_Y, 1);
    if (k.lift_x) add_word(c, obj + OBJ_X, k.lift_x);
    // Carries the body's colour changes, such as a hit flash, over to the upper part.
    wr8(c, obj + OBJ_COLOUR, rd8(c, body + OBJ_COLOUR));
    const uint16_t heading = rd16(c, body + MOVE_HEADING);
    if (heading != rd16(c, obj + MOVE_HEADING)) {
        wr16(c, obj + MOVE_HEADING, heading);
        // Tables laid out alike: the same offset keeps the animation's phase.
        const int16_t phase = int16_t(rd32(c, obj + BEH_DATA) >> 16);
        // The high word of the data long is the entry's signed byte offset. For part A, turning
        // right at offset 20 gives 0x0F8762 + 60 + 20 = 0x0F87B2.
        Obj_SetAnim_Regs(c, r, obj, (heading == 0 ? k.right_table : k.left_table) + uint32_t(int32_t(phase)));
    }
    // Outside these sub-states the upper part holds its current frame, still following the body
    // but with no motion or animation of its own.
    if (s == k.moves_at || s < k.moves_below) {
        int32_t dx = 0, dy = 0;
        if (Obj_0CF898(c, obj, &dx, &dy) < 0) return -1;
        r->d[0] = uint32_t(dx);
        r->d[1] = uint32_t(dy);
        // Only the vertical part of the curve moves it; the horizontal part goes no further than
        // D0.
        wr32(c, obj + OBJ_Y, rd32(c, obj + OBJ_Y) + uint32_t(dy));
        Obj_StepScript_Regs(c, r, obj);
    }
    // The body is drawn first, then the upper part, both from this one tick.
    if (Obj_DrawSprite_Regs(c, r, body) < 0) return -1;
    return Obj_DrawSprite_Regs(c, r, obj);
}

// A moves_below of 0 never matches an unsigned sub-state, so part A moves only while its body
// walks. Part B also moves during ENTERING, when its body comes in on its script.
constexpr upper_kind_t UPPER_A{UPPER_A_TABLE + UPPER_TABLE_SPAN, UPPER_A_TABLE, 0, 0, WALKING};
constexpr upper_kind_t UPPER_B{UPPER_B_TABLE, UPPER_B_TABLE + UPPER_TABLE_SPAN, 16, 3, WALKING};

// ---- carriers -----------------------------------------------------------------

struct carrier_kind_t {
    // wrecked_table is the carrier's own animation once destroyed; wreck is the START state of the
    // piece it sheds.
    uint32_t wrecked_table, wreck;
    int16_t wreck_dx, emitter_dx, land_dx;
    // All of this is applied to the carrier's own object at landing, except upper, which is
    // spawned as a separate one.
    uint32_t upper, body_record, body_script, body_table, body;
};

constexpr carrier_kind_t CARRIER_163{0x0F8F0A, 0x0F8F52, 10, 22, 26, UPPER_A_START,
                                     0x0F986C, 0x0F98A4, 0x0F9A54, GROUND_WALKER_BODY_166};
constexpr carrier_kind_t CARRIER_164{0x0F93E0, 0x0F9428, 6, 17, -9, UPPER_B_START,
                                     0x0F9D9E, 0x0F9DD6, 0x0F9F86, GROUND_WALKER_BODY_167};

// A piece spawned into the shot groups at the carrier's anchor moved by
// (dx, dy) pixels; A1 keeps it when there was room.
uint32_t shed_piece(native_ctx_t* c, native_regs_t* r, uint32_t obj, uint32_t state, int16_t dx, int16_t dy) {
    const uint32_t piece = spawn(c, r, obj, state, SHOT_GROUP_FIRST);
    // A1 is left alone on failure, so after shed() it names the last piece that was really
    // spawned.
    if (piece == OBJ_NONE) return piece;
    r->a[1] = piece;
    wr32(c, piece + OBJ_X, rd32(c, obj + OBJ_POS_X));
    add_word(c, piece + OBJ_X, dx);
    wr32(c, piece + OBJ_Y, rd32(c, obj + OBJ_POS_Y));
    add_word(c, piece + OBJ_Y, dy);
    return piece;
}

// The wreck, and only with it the spark emitter.
void shed(native_ctx_t* c, native_regs_t* r, uint32_t obj, const carrier_kind_t& k) {
    if (shed_piece(c, r, obj, k.wreck, k.wreck_dx, 22) != OBJ_NONE) shed_piece(c, r, obj, EMITTER_START, k.emitter_dx, 38);
}

// Hanging at the anchor while the table runs; on its hold entry it lands.
int carrier_flies(native_ctx_t* c, native_regs_t* r, uint32_t obj, const carrier_kind_t& k) {
    // Ends the carrier without an explosion or debris, whether it was still intact or already
    // wrecked.
    if (Enemy_ClearAll(c)) {
        Obj_StartDying(c, obj);
        return 0;
    }
    drift(c, r, obj + OBJ_POS_X, scroll_x(c));
    drift(c, r, obj + OBJ_POS_Y, scroll_y(c));
    Obj_FlagOffscreen(c, obj);
    if (flag(c, obj, OBJ_FL_OFFSCREEN)) {
        Obj_StartDying(c, obj);
        return 0;
    }
    wr32(c, obj + OBJ_X, rd32(c, obj + OBJ_POS_X));
    wr32(c, obj + OBJ_Y, rd32(c, obj + OBJ_POS_Y));
    // Until it comes on screen the carrier keeps its no-damage flag; arming clears that flag and
    // starts the off-screen check together. A WRECKED carrier skips this step.
    if (sub_of(c, obj) == WAITING) {
        Obj_ArmOnScreen(c, obj);
        if (!flag(c, obj, OBJ_FL_WAIT_ONSCREEN)) {
            set_bits(c, obj + OBJ_FLAGS, OBJ_FL_OFFSCREEN_CHECK);
            clear_no_damage(c, obj);
            set_sub(c, obj, FLYING);
        }
    }
    Obj_StepScript_Regs(c, r, obj);
    // A nonzero timer means the table is still running. A wrecked carrier takes the same test, so
    // it too lands as a walker if its table reaches an entry with timer 0.
    if (rd16(c, obj + OBJ_BEHAVIOUR_TIMER) != 0) {
        int32_t dx = 0, dy = 0;
        if (Obj_0CF898(c, obj, &dx, &dy) < 0) return -1;
        r->d[0] = uint32_t(dx);
        r->d[1] = uint32_t(dy);
        // The curve's offset goes on the shown position only. The anchor keeps just the scroll, so
        // the offset does not add up over frames.
        wr32(c, obj + OBJ_X, rd32(c, obj + OBJ_X) + uint32_t(dx));
        wr32(c, obj + OBJ_Y, rd32(c, obj + OBJ_Y) + uint32_t(dy));
        Obj_HitFlash(c, obj);
        return Obj_DrawSprite_Regs(c, r, obj);
    }
    add_word(c, obj + OBJ_X, k.land_dx);
    add_word(c, obj + OBJ_Y, 20);
    // Spawned before the object is changed: if there is no room the carrier simply ends, because a
    // body without its upper part would never be drawn.
    const uint32_t upper = spawn(c, r, obj, k.upper, ENEMY_GROUP_FIRST);
    if (upper == OBJ_NONE) {
        Obj_StartDying(c, obj);
        return 0;
    }
    Obj_InitMover(c, obj, k.body_record);
    Obj_SetScript(c, obj, k.body_script);
    Obj_SetAnim_Regs(c, r, obj, k.body_table);
    // Base and current colour are set together, so putting the base colour back later does not
    // bring back the carrier's colour.
    wr8(c, obj + OBJ_BASE_COLOUR, LANDED_COLOUR);
    wr8(c, obj + OBJ_COLOUR, LANDED_COLOUR);
    clear_no_damage(c, obj);
    // Kept after Obj_InitMover, since this word lies over part of the work-block pointer and must
    // not be overwritten by the set-up.
    wr16(c, obj + LIFETIME, LIFETIME_FRAMES);
    set_sub(c, obj, ENTERING);
    // From the next tick the same object runs as a body, and the upper part finds it through the
    // parent link it already has.
    Obj_SetState(c, obj, k.body);
    return 0;
}

int carrier_tick(native_ctx_t* c, native_regs_t* r, const carrier_kind_t& k) {
    const uint32_t obj = r->a[0];
    bool sound_due = false;
    // Once wrecked, the carrier no longer enters the hazard list or has its hit points tested, so
    // it sheds its debris and sounds only once.
    if (sub_of(c, obj) != WRECKED) {
        Coll_AddEnemyHazard_Regs(c, r, obj);
        if (int32_t(rd32(c, obj + OBJ_HP)) <= 0) {
            Obj_SetAnim_Regs(c, r, obj, k.wrecked_table);
            set_sub(c, obj, WRECKED);
            sound_due = true;
            shed(c, r, obj, k);
        }
    }
    if (carrier_flies(c, r, obj, k) < 0) return -1;
    // Sound RAM is not undone by a decline: the command goes out only once
    // the frame is sure to complete, and nothing above reads what it writes.
    if (sound_due) Sound_PlayHooked(c, SOUND_SMALL_BURST);
    return 0;
}

// ---- debris -------------------------------------------------------------------

void wreck_start(native_ctx_t* c, native_regs_t* r, uint32_t table) {
    const uint32_t obj = r->a[0];
    Obj_0CEDE4(c, obj, ROM_RECORD_0F824C);
    Obj_SetAnim_Regs(c, r, obj, table);
    Obj_SetState(c, obj, WRECK_MAIN);
}

}  // namespace

// The type-143 body probes and aims with its own code, which leaves D1 alone.
int Fn_0F82E0(native_ctx_t* c, native_regs_t* r) {
    // Saved before the tick because the shared body code changes D1 through its probes and aiming.
    const uint32_t d1 = r->d[1];
    if (body_tick(c, r, BODY_143) < 0) return -1;
    r->d[1] = d1;
    return 0;
}
int Fn_0F8836(native_ctx_t* c, native_regs_t* r) { return body_tick(c, r, BODY_144); }
int Fn_0F95FE(native_ctx_t* c, native_regs_t* r) { return body_tick(c, r, BODY_166_KIND); }
int Fn_0F9AD4(native_ctx_t* c, native_regs_t* r) { return body_tick(c, r, BODY_167_KIND); }

int Fn_0F8692(native_ctx_t* c, native_regs_t* r) {
    // Part A starts on its left-facing table and part B, below, on its right-facing one, which is
    // why their starting headings are 180 and 0.
    upper_start(c, r, UPPER_A_TABLE, LEFT, GROUND_WALKER_UPPER_A_MAIN);
    return 0;
}
int Fn_0F8C1E(native_ctx_t* c, native_regs_t* r) {
    upper_start(c, r, UPPER_B_TABLE, 0, GROUND_WALKER_UPPER_B_MAIN);
    return 0;
}
int Fn_0F86B4(native_ctx_t* c, native_regs_t* r) { return upper_tick(c, r, UPPER_A); }
int Fn_0F8C3E(native_ctx_t* c, native_regs_t* r) { return upper_tick(c, r, UPPER_B); }

int Fn_0F8D54(native_ctx_t* c, native_regs_t* r) { return carrier_tick(c, r, CARRIER_163); }
int Fn_0F922C(native_ctx_t* c, native_regs_t* r) { return carrier_tick(c, r, CARRIER_164); }

int Fn_0F8F52(native_ctx_t* c, native_regs_t* r) {
    wreck_start(c, r, 0x0F8FAC);
    return 0;
}
int Fn_0F9428(native_ctx_t* c, native_regs_t* r) {
    wreck_start(c, r, 0x0F943A);
    return 0;
}

int Fn_0F8F6E(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    // X scrolls in place, but Y is rebuilt from its anchor each frame because the lift is added to
    // it below; scrolling the shown Y directly would pile up the lifts.
    wr32(c, obj + OBJ_X, rd32(c, obj + OBJ_X) - scroll_x(c));
    drift(c, r, obj + OBJ_POS_Y, scroll_y(c));
    wr32(c, obj + OBJ_Y, rd32(c, obj + OBJ_POS_Y));
    Obj_StepScript_Regs(c, r, obj);
    // An entry with timer 0 marks the end of the table; the wreck ends there without being drawn
    // again.
    if (rd16(c, obj + OBJ_BEHAVIOUR_TIMER) == 0) {
        Obj_StartDying(c, obj);
        return 0;
    }
    wr8(c, obj + OBJ_ZOOM, rd8(c, obj + DATA_ZOOM));
    // Signed pixels: a low word of 0xFFFC moves the wreck up by 4.
    add_word(c, obj + OBJ_Y, s16at(c, obj + DATA_LIFT));
    return Obj_DrawSprite_Regs(c, r, obj);
}

int Fn_0F9108(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    Obj_0CEDE4(c, obj, ROM_RECORD_0F824C);
    r->a[1] = ROM_RECORD_0F824C + 28;
    wr8(c, obj + EMITTER_LEFT, EMITTER_FRAMES);
    Obj_SetState(c, obj, EMITTER_MAIN);
    return 0;
}

int Fn_0F9120(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    drift(c, r, obj + OBJ_X, scroll_x(c));
    drift(c, r, obj + OBJ_Y, scroll_y(c));
    if (Timer8_ReachedZero(c, obj + EMITTER_LEFT)) {
        Obj_StartDying(c, obj);
        return 0;
    }
    // Draws of 0 to 70 release a spark, 71 of the 256 byte values. At most one spark leaves per
    // frame, and the emitter itself draws nothing.
    if (draw_random(c, r) > SPARK_CHANCE) return 0;
    const uint32_t spark = spawn(c, r, obj, SPARK_START, SHOT_GROUP_FIRST);
    if (spark == OBJ_NONE) return 0;
    wr32(c, spark + OBJ_X, rd32(c, obj + OBJ_X));
    wr32(c, spark + OBJ_Y, rd32(c, obj + OBJ_Y));
    r->a[1] = spark;
    return 0;
}

int Fn_0F917A(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    Obj_0CEDE4(c, obj, ROM_RECORD_0F824C);
    // Three random draws follow in a fixed order: table, sideways shift, then rise. Swapping them
    // would change which value each one gets from the shared generator.
    const uint32_t table = rd32(c, ROM_DRIP_LISTS + 4 * (Rng_Mix1D60(c) & 3));
    Obj_SetAnim_Regs(c, r, obj, table);
    // Spreads the sparks from -8 to +7 pixels round the emitter; it relies on the emitter having
    // written the position before this START runs.
    add_word(c, obj + OBJ_X, int32_t(Rng_Mix1D60(c) & 15) - 8);
    // Only the whole pixels are set: the fraction keeps what the record held.
    const uint16_t rise = uint16_t(int32_t(Rng_Mix1D60(c) & 3) - 7);
    // Whole pixels per frame from -7 to -4, upward. A draw of 2 gives -5, stored as 0xFFFB in the
    // high half of the 16.16 speed.
    wr16(c, obj + SPARK_SPEED, rise);
    wr8(c, obj + OBJ_COLOUR, SPARK_COLOUR);
    Obj_SetState(c, obj, GROUND_WALKER_SPARK_MAIN);
    tq_set_low_word(&r->d[0], rise);
    return 0;
}

int Fn_0F91CA(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    wr32(c, obj + OBJ_X, rd32(c, obj + OBJ_X) - scroll_x(c));
    wr32(c, obj + OBJ_Y, rd32(c, obj + OBJ_Y) - scroll_y(c));
    // The anchor's Y only scrolls with the ground, so it serves as the level at which the spark
    // ends.
    wr32(c, obj + OBJ_POS_Y, rd32(c, obj + OBJ_POS_Y) - scroll_y(c));
    const uint32_t speed = rd32(c, obj + SPARK_SPEED);
    // Moves by the old speed first, then adds the fall, so the first frame uses the full starting
    // rise.
    wr32(c, obj + OBJ_Y, rd32(c, obj + OBJ_Y) + speed);
    wr32(c, obj + SPARK_SPEED, speed + SPARK_FALL);
    // Compares whole signed pixels; a spark level with the anchor lives on, and one pixel lower
    // ends it undrawn.
    if (s16at(c, obj + OBJ_POS_Y) < s16at(c, obj + OBJ_Y)) {
        r->d[0] = (speed & 0xFFFF0000u) | rd16(c, obj + OBJ_Y);
        Obj_StartDying(c, obj);
        return 0;
    }
    Obj_StepScript_Regs(c, r, obj);
    return Obj_DrawSprite_Regs(c, r, obj);
}

// The same 17 functions are listed in ROWS below; a new routine needs an entry in both lists.
TQ_WRAP_FN(0F82E0)
TQ_WRAP_FN(0F8692)
TQ_WRAP_FN(0F86B4)
TQ_WRAP_FN(0F8836)
TQ_WRAP_FN(0F8C1E)
TQ_WRAP_FN(0F8C3E)
TQ_WRAP_FN(0F8D54)
TQ_WRAP_FN(0F8F52)
TQ_WRAP_FN(0F8F6E)
TQ_WRAP_FN(0F9108)
TQ_WRAP_FN(0F9120)
TQ_WRAP_FN(0F917A)
TQ_WRAP_FN(0F91CA)
TQ_WRAP_FN(0F922C)
TQ_WRAP_FN(0F9428)
TQ_WRAP_FN(0F95FE)
TQ_WRAP_FN(0F9AD4)

namespace {

constexpr native_entry_t ROWS[] = {TQ_ROW_FN(0F82E0), TQ_ROW_FN(0F8692), TQ_ROW_FN(0F86B4), TQ_ROW_FN(0F8836),
                                   TQ_ROW_FN(0F8C1E), TQ_ROW_FN(0F8C3E), TQ_ROW_FN(0F8D54), TQ_ROW_FN(0F8F52),
                                   TQ_ROW_FN(0F8F6E), TQ_ROW_FN(0F9108), TQ_ROW_FN(0F9120), TQ_ROW_FN(0F917A),
                                   TQ_ROW_FN(0F91CA), TQ_ROW_FN(0F922C), TQ_ROW_FN(0F9428), TQ_ROW_FN(0F95FE),
                                   TQ_ROW_FN(0F9AD4)};

}  // namespace

// The row count comes from the array itself, so adding a row needs no change here.
const tq_native_group_t tq_rows_fn_0F82E0 = {"fn_0F82E0", TQ_SUB_STAGE_ENEMIES_2, ROWS, std::size(ROWS), nullptr, 0};
