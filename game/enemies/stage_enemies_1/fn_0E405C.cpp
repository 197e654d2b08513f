// The type-131 and type-133 turret walkers, the walker MAIN started elsewhere
// in the game, and the type-131 walker's parts: the overlay that draws the
// walker with a second sprite on top, and the emitter that trails puffs. The
// parts follow the walker's zoom through the depth scale table.
#include <array>

#include "game/core/collision.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/obj_shared.h"
#include "game/core/sprite.h"
#include "game/enemies/stage_enemies_1/enemy_common.h"
#include "game/enemies/stage_enemies_1/fn_0E405C.h"
#include "game/enemies/stage_enemies_1/ground_guns.h"
#include "game/enemies/stage_enemies_1/register_walkers.h"
#include "game/objects/obj_0DC076.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {

// Runs the turret walkers through one shared tick, whose walker_kind_t picks the script decoder,
// the blast, the hit rule and whether the tick draws. Fn_0E405C also spawns an overlay and an
// emitter as children; both read position, zoom and sub-state out of the walker's record, and
// sub-state 0 there tells them to end. The emitter heads a doubly linked list of puffs that it
// fills and draws, while the puffs move and unlink themselves. A negative result declines the
// tick, and the writes to r leave the register values that go with each path.
constexpr uint32_t OVERLAY_START = 0x0E4310;
constexpr uint32_t EMITTER_START = 0x0E437E;
constexpr uint32_t PUFF_START = 0x0E4440;
constexpr uint32_t SCRIPT = 0x0E429E;
constexpr uint32_t DIR_90 = 0x0D0168;  // the direction-table entry for 90 degrees

// Byte offset of the zoom word in the explosion's record, filled only for the scaled blast.
constexpr uint32_t EXPLOSION_ZOOM = 16;
constexpr uint8_t FL_MAY_AIM = 0x20;  // set and cleared by the script
constexpr uint32_t POINTS = 300;
constexpr uint16_t LEFTWARD = 180;
constexpr uint16_t FACING = 90;
constexpr uint8_t PUFF_EVERY = 7;
// The pool holds no more records than this, so a puff list with more links must loop or point
// astray.
constexpr uint32_t LIST_CAP = OBJ_GROUPS * OBJ_PER_GROUP;

// WALKER_FIRING suspends the script, the off-screen test and the aiming in Walker_RegisterTick.
// WALKER_GONE has to be written when a walker ends, because its overlay, emitter and puffs learn
// of it only from this byte.
enum : uint8_t { WALKER_GONE = 0, WALKER_WALKING = 1, WALKER_FIRING = 2, WALKER_COOLING = 3 };
constexpr uint8_t PARENT_ESCAPING = 5;  // a depth vehicle's sub-state once it runs

uint8_t sub_of(native_ctx_t* c, uint32_t obj) { return rd8(c, obj + GROUND_SUBSTATE); }
void set_sub(native_ctx_t* c, uint32_t obj, uint8_t s) { wr8(c, obj + GROUND_SUBSTATE, s); }

// The 16.16 depth scale of a zoom byte.
uint32_t depth_scale(native_ctx_t* c, uint32_t obj) { return Enemy_DepthScale(c, obj); }
// The scale's integer part times the pixels at scale 1.0.
uint32_t scaled(uint32_t z, uint16_t pixels) { return uint32_t(uint16_t(z >> 16)) * pixels; }

// The script step of the type-131 walker: its decoder stops on an opcode
// above 28 without declining and leaves the script there; only a run of
// instructions that never reaches a motion declines.
int own_script_step(native_ctx_t* c, native_regs_t* r, uint32_t obj) {
    // The old flags are kept because the done bit is cleared at once, yet still decides whether
    // the decoder runs. A negative decoder result declines only if the word at the script pointer
    // is no greater than MOVE_OP_LAST; otherwise the walker carries on with this frame.
    const uint8_t flags = rd8(c, obj + OBJ_FLAGS);
    wr8(c, obj + OBJ_FLAGS, flags & ~OBJ_FL_STEP_DONE);
    if ((flags & OBJ_FL_STEP_DONE) && ObjScript_CF1E4(c, obj) < 0 &&
        rd16(c, rd32(c, obj + MOVE_SCRIPT)) <= MOVE_OP_LAST)
        return -1;
    if (rd8(c, obj + OBJ_ANGLE) != 0) ObjScript_CF4B8_Regs(c, r, obj, WALKER_RECORD);
    return 0;
}

// The script's aim bit gates the aiming, not a count-down already running.
void aim_and_fire(native_ctx_t* c, uint32_t obj, uint32_t anim_set) {
    if (rd8(c, obj + ENEMY_COOLDOWN) == 0 && !(rd8(c, obj + OBJ_FLAGS) & FL_MAY_AIM)) return;
    Walker_AimAndFire(c, obj, anim_set);
}

void explode(native_ctx_t* c, uint32_t obj, bool scaled_blast) {
    const uint16_t speed = rd16(c, obj + MOVE_SPEED);
    if (!scaled_blast) {
        Ground_Explode(c, obj, EXPL_STATE_SMALL_BURST, 16, 16, LEFTWARD, speed);
        return;
    }
    // Sixteen pixels times the scale, with the fraction counted before it is cut off: a scale of
    // 0x00018000 (1.5) gives 24. scaled() would cut first and give 16.
    const int16_t offset = int16_t((depth_scale(c, obj) << 4) >> 16);
    const uint32_t e = Ground_Explode(c, obj, EXPL_STATE_SMALL_BURST_ZOOMED, offset, offset, LEFTWARD, speed);
    // The explosion takes over the walker's zoom; the spawn can fail, and then there is no record
    // to write to.
    if (e != OBJ_NONE) wr16(c, e + EXPLOSION_ZOOM, rd16(c, obj + OBJ_ZOOM));
}

// Steps 3 to 6 of both STARTs: D0's low word and A1 as the animation start leaves them.
void start_walker(native_ctx_t* c, native_regs_t* r, uint32_t obj, uint32_t anim_set, uint32_t main) {
    Obj_InitMover(c, obj, WALKER_RECORD);
    Obj_SetScript(c, obj, SCRIPT);
    Obj_ResetAnimKey(c, obj);
    wr16(c, obj + ENEMY_AIM_ANGLE, FACING);
    // The gun angle is 16.16 degrees, so 90 is stored as 0x005A0000 and the whole degrees can be
    // read as the upper word.
    wr32(c, obj + WALKER_GUN_ANGLE, uint32_t(FACING) << 16);
    const uint16_t dir = rd16(c, DIR_90);
    // The direction entry is a signed byte offset into the set's table of animation addresses. An
    // address of 0 means no animation, and then neither the key nor the animation is touched.
    const uint32_t anim = rd32(c, anim_set + ext_l(dir));
    // Only the low half of D0 changes here, so each START must set the upper half before calling.
    tq_set_low_word(&r->d[0], dir);
    r->a[1] = anim;
    if (anim != 0) {
        wr32(c, rd32(c, obj + OBJ_PARAM) + ANIM_KEY, anim);
        Obj_SetAnim_Regs(c, r, obj, anim);
    }
    set_sub(c, obj, WALKER_WALKING);
    Obj_SetState(c, obj, main);
}

// Spawns a trail part of `state` and pushes it at the head of the emitter's
// list; the part, or 0 when no record was free.
uint32_t push_new(native_ctx_t* c, uint32_t emitter, uint32_t state) {
    const uint32_t part = Obj_Spawn(c, emitter, state, SHOT_GROUP_FIRST, GROUP_PAIR, 0);
    if (part == OBJ_NONE) return 0;
    set_sub(c, part, 1);  // not shown until its START has run
    const uint32_t head = rd32(c, emitter + EXHAUST_NEXT);
    // The emitter itself serves as the predecessor of the first part, so unlinking needs no
    // special case for the head. Pushing B onto emitter, A gives emitter, B, A, with A's back link
    // moved from the emitter to B.
    wr32(c, part + EXHAUST_PREV, emitter);
    wr32(c, part + EXHAUST_NEXT, head);
    wr32(c, emitter + EXHAUST_NEXT, part);
    // A negative link marks the end of the list; with no old head there is no back link to
    // correct.
    if (int32_t(head) >= 0) wr32(c, head + EXHAUST_PREV, part);
    return part;
}

}  // namespace

// Advances a walker by one frame in a fixed order: scroll, vortex, destruction, script and aim,
// animation, registration, drawing. With zoomed_hits set it registers only at zoom byte 0; without
// it, at every zoom.
int Walker_RegisterTick(native_ctx_t* c, native_regs_t* r, const walker_kind_t& kind) {
    const uint32_t obj = r->a[0];
    Walker_Scroll(c, obj);

    if (Obj_InVortex(c, obj)) return Ground_Caught(c, obj, POINTS);
    const bool destroyed = int32_t(rd32(c, obj + OBJ_HP)) <= 0;
    // Clear-all ends the walker with the same blast as a kill, but only a walker whose hit points
    // ran out pays points.
    if (destroyed || Enemy_ClearAll(c)) {
        if (destroyed) Obj_0D0E04(c, obj, POINTS);
        explode(c, obj, kind.scaled_blast);
        set_sub(c, obj, WALKER_GONE);
        Obj_StartDying(c, obj);
        return 0;
    }
    // While the burst runs the walker holds its place in the script, and it cannot end by leaving
    // the screen until the burst is over.
    if (sub_of(c, obj) != WALKER_FIRING) {
        if (kind.own_decoder ? own_script_step(c, r, obj) < 0 : Enemy_StepScript(c, r, obj, WALKER_RECORD) < 0)
            return -1;
        Obj_ArmOnScreen(c, obj);
        Obj_FlagOffscreen(c, obj);
        if (rd8(c, obj + OBJ_FLAGS) & OBJ_FL_OFFSCREEN) {
            set_sub(c, obj, WALKER_GONE);
            Obj_StartDying(c, obj);
            return 0;
        }
        // The script moves the separate POS pair; it reaches the drawn position only after the
        // off-screen test has passed.
        wr32(c, obj + OBJ_X, rd32(c, obj + OBJ_POS_X));
        wr32(c, obj + OBJ_Y, rd32(c, obj + OBJ_POS_Y));
        aim_and_fire(c, obj, kind.anim_set);
    }
    Obj_StepScript_Regs(c, r, obj);
    // A zoomed walker is off the playfield plane: it neither hurts nor can be hit.
    if (!kind.zoomed_hits || rd8(c, obj + OBJ_ZOOM) == 0) Coll_AddEnemyHazard_Regs(c, r, obj);
    Obj_BlinkColour(c, obj);
    return kind.draws ? Obj_DrawSprite_Regs(c, r, obj) : 0;
}

int Fn_0E405C(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    // The overlay comes first because the walker is given up without it. The emitter spawned next
    // is optional, and its failure only costs the puffs.
    if (Obj_Spawn(c, obj, OVERLAY_START, ENEMY_GROUP_FIRST, GROUP_PAIR, 0) == OBJ_NONE) {
        // Without its overlay the walker could never be seen.
        Obj_StartDying(c, obj);
        r->d[0] = 0xFFFFFFFF;
        return 0;
    }
    const uint32_t emitter = Obj_Spawn(c, obj, EMITTER_START, ENEMY_GROUP_FIRST, GROUP_PAIR, 0);
    // Keeps the upper half of the second spawn's result, since start_walker replaces just the
    // lower half.
    r->d[0] = emitter & 0xFFFF0000;
    start_walker(c, r, obj, WALKER_ANIMS_A, WALKER_131_MAIN);
    return 0;
}

int Fn_0E48B8(native_ctx_t* c, native_regs_t* r) {
    r->d[0] = 0;
    start_walker(c, r, r->a[0], WALKER_ANIMS_B, WALKER_133_MAIN);
    return 0;
}

int Fn_0E40DE(native_ctx_t* c, native_regs_t* r) {
    // This kind leaves drawing to Fn_0E432C, which draws the walker beneath the overlay; drawing
    // in the tick too would show it twice.
    static constexpr walker_kind_t KIND{WALKER_ANIMS_A, true, false, true, true};
    if (Walker_RegisterTick(c, r, KIND) < 0) return -1;
    // A7 moves only when the tick was carried out; a declined tick must leave it as it was.
    r->a[7] += 4;
    return 0;
}

int Fn_0E48FA(native_ctx_t* c, native_regs_t* r) {
    static constexpr walker_kind_t KIND{WALKER_ANIMS_B, true, true, true, false};
    return Walker_RegisterTick(c, r, KIND);
}

int Fn_0E4560(native_ctx_t* c, native_regs_t* r) {
    static constexpr walker_kind_t KIND{WALKER_ANIMS_B, false, true, false, false};
    return Walker_RegisterTick(c, r, KIND);
}

void Walker_OverlayStart(native_ctx_t* c, native_regs_t* r, uint32_t main) {
    const uint32_t obj = r->a[0];
    Obj_SeedFromParams(c, obj, ROM_PART_RECORD);
    Obj_SetAnim_Regs(c, r, obj, OVERLAY_BEHAVIOUR);
    Obj_SetState(c, obj, main);
}

int Fn_0E4310(native_ctx_t* c, native_regs_t* r) {
    Walker_OverlayStart(c, r, WALKER_OVERLAY_MAIN);
    return 0;
}

int Fn_0E432C(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0], walker = rd32(c, obj + OBJ_PARENT);
    if (sub_of(c, walker) == WALKER_GONE) {
        Obj_StartDying(c, obj);
        r->a[1] = walker;
        return 0;
    }
    // Zoom and position are copied afresh each frame, so the offsets added below never build up.
    // The zoom must come first because depth_scale reads it from the overlay's own record.
    wr16(c, obj + OBJ_ZOOM, rd16(c, walker + OBJ_ZOOM));
    wr32(c, obj + OBJ_X, rd32(c, walker + OBJ_X));
    wr32(c, obj + OBJ_Y, rd32(c, walker + OBJ_Y));
    const uint32_t z = depth_scale(c, obj);
    // Only whole scale steps count: at 0x00020000 the offset is 34 pixels, at 0x00018000 still 17,
    // and below 1.0 it is 0. The word added is the pixel half of the position, so the fraction
    // stays.
    add_word(c, obj + OBJ_X, scaled(z, 17));
    const uint32_t down = scaled(z, 23);
    add_word(c, obj + OBJ_Y, down);
    r->d[1] = swap_halves(down);
    // The walker is drawn from its own record before the overlay, which puts the overlay on top.
    if (Obj_DrawSprite_Regs(c, r, walker) < 0) return -1;
    Obj_StepScript_Regs(c, r, obj);
    return Obj_DrawSprite_Regs(c, r, obj);
}

void Walker_EmitterStart(native_ctx_t* c, native_regs_t* r, uint32_t main) {
    const uint32_t obj = r->a[0];
    Obj_InitMover(c, obj, ROM_PART_RECORD);
    wr8(c, obj + EXHAUST_COUNTDOWN, PUFF_EVERY);
    // The list must be marked empty before the first tick, since a link of 0 is not negative and
    // would be followed as a record.
    wr32(c, obj + EXHAUST_NEXT, 0xFFFFFFFF);
    set_sub(c, obj, 1);
    Obj_SetState(c, obj, main);
    // D0 keeps the work block's table index, A1 the end of the record's pairs.
    const uint32_t slot = rd8(c, obj + OBJ_SLOT);
    // The second group of the pair continues the numbering after 32 slots: slot 5 there becomes
    // 37.
    r->d[0] = rd8(c, obj + OBJ_GROUP) == ENEMY_GROUP_FIRST ? slot : slot + 32;
    r->a[1] = ROM_PART_RECORD + 0x34;
    r->a[7] += 4;
}

int Fn_0E437E(native_ctx_t* c, native_regs_t* r) {
    Walker_EmitterStart(c, r, WALKER_EMITTER_MAIN);
    return 0;
}

int Fn_0E43A4(native_ctx_t* c, native_regs_t* r) { return Walker_EmitterTick(c, r, PUFF_START); }

int Walker_EmitterTick(native_ctx_t* c, native_regs_t* r, uint32_t puff_state, uint32_t escape_puff) {
    const uint32_t obj = r->a[0], walker = rd32(c, obj + OBJ_PARENT);
    // A list that does not end within the pool is not the game's.
    uint32_t link = rd32(c, obj + EXHAUST_NEXT);
    // The whole list is checked before anything is written, so a declined tick leaves the objects
    // unchanged.
    for (uint32_t n = 0; int32_t(link) >= 0; n++) {
        if (n == LIST_CAP) return -1;
        link = rd32(c, link + EXHAUST_NEXT);
    }
    // A one-way switch: the emitter stops spawning for good but goes on drawing the puffs it still
    // has.
    if (sub_of(c, walker) == WALKER_GONE) set_sub(c, obj, 0);
    uint32_t spawned = 0;
    if (sub_of(c, obj) != 0) {
        if (Timer8_ReachedZero(c, obj + EXHAUST_COUNTDOWN)) {
            // Reloaded before the spawn is tried, so a full pool skips this puff and the next try
            // waits for the countdown again.
            wr8(c, obj + EXHAUST_COUNTDOWN, PUFF_EVERY);
            // Taken before the push, which always leaves a head when it succeeds. The extra escape
            // puff needs an older part in the list, a successful first push and a non-zero
            // escape_puff.
            const bool had_head = int32_t(rd32(c, obj + EXHAUST_NEXT)) >= 0;
            spawned = push_new(c, obj, puff_state);
            if (spawned != 0 && escape_puff != 0 && had_head && sub_of(c, walker) == PARENT_ESCAPING) {
                const uint32_t puff = push_new(c, obj, escape_puff);
                if (puff != 0) spawned = puff;
            }
        }
    }
    r->a[1] = spawned != 0 ? spawned : walker;
    uint32_t at = obj;
    for (link = rd32(c, obj + EXHAUST_NEXT); int32_t(link) >= 0; link = rd32(c, at + EXHAUST_NEXT)) {
        at = link;
        if (sub_of(c, at) != 0) continue;
        // The emitter applies the vertical scroll for its puffs, whose own tick does not.
        wr32(c, at + OBJ_Y, rd32(c, at + OBJ_Y) - rd32(c, RAM_SCROLL_VEL_Y));
        if (Obj_DrawSprite_Regs(c, r, at) < 0) return -1;
    }
    r->a[0] = at;
    r->d[0] = link;
    // The emitter has to outlive its puffs: they reach the walker through its parent link, and the
    // first one unlinks itself by writing to it.
    if (sub_of(c, obj) == 0 && int32_t(rd32(c, obj + EXHAUST_NEXT)) < 0) Obj_StartDying(c, obj);
    return 0;
}

// Takes the puff out of the list before it dies, so that the emitter's next walk cannot run
// through a freed record. For the first puff, prev is the emitter and its head link is what
// changes.
void Walker_PuffEnds(native_ctx_t* c, native_regs_t* r, uint32_t puff) {
    const uint32_t prev = rd32(c, puff + EXHAUST_PREV), next = rd32(c, puff + EXHAUST_NEXT);
    wr32(c, prev + EXHAUST_NEXT, next);
    if (int32_t(next) >= 0) wr32(c, next + EXHAUST_PREV, prev);
    r->a[1] = prev;
    Obj_StartDying(c, puff);
}

int Fn_0E4440(native_ctx_t* c, native_regs_t* r) {
    // Two parent links lead to the walker: puff to emitter, emitter to walker.
    const uint32_t obj = r->a[0], walker = rd32(c, rd32(c, obj + OBJ_PARENT) + OBJ_PARENT);
    Obj_0CEDE4(c, obj, ROM_PART_RECORD);
    Obj_SetAnim(c, obj, PUFF_BEHAVIOUR);
    wr16(c, obj + OBJ_ZOOM, rd16(c, walker + OBJ_ZOOM));
    wr32(c, obj + OBJ_X, rd32(c, walker + OBJ_X));
    wr32(c, obj + OBJ_Y, rd32(c, walker + OBJ_Y));
    const uint32_t z = depth_scale(c, obj);
    add_word(c, obj + OBJ_X, scaled(z, 14));
    add_word(c, obj + OBJ_Y, scaled(z, 22));
    // The drift is fixed at birth as 16.16 pixels per frame: 2 pixels at scale 1.0, 3 at 1.5. A
    // later zoom change does not alter it.
    wr32(c, obj + EXHAUST_DRIFT, 2 * z);
    wr8(c, obj + EXHAUST_ATTACHED, 1);
    Obj_SetState(c, obj, WALKER_PUFF_MAIN);
    r->d[0] = 2 * z;
    r->d[1] = 2;
    r->a[1] = walker;
    return 0;
}

int Fn_0E44A6(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0], walker = rd32(c, rd32(c, obj + OBJ_PARENT) + OBJ_PARENT);
    // While attached, the puff takes its height from the walker each frame, using the walker's
    // current zoom; X is left to the drift. Once cleared, the flag is not set again here.
    if (rd8(c, obj + EXHAUST_ATTACHED) != 0) {
        if (sub_of(c, walker) != WALKER_GONE) {
            wr32(c, obj + OBJ_Y, rd32(c, walker + OBJ_Y));
            add_word(c, obj + OBJ_Y, scaled(depth_scale(c, walker), 22));
            r->d[1] = 22;
            r->a[1] = walker;
        } else {
            // The walker is gone: the puff keeps its height from here on.
            wr8(c, obj + EXHAUST_ATTACHED, 0);
            r->a[1] = walker;
        }
    }
    Walker_PuffDrifts(c, r, obj);
    return 0;
}

void Walker_PuffDrifts(native_ctx_t* c, native_regs_t* r, uint32_t puff) {
    const uint32_t drift = rd32(c, puff + EXHAUST_DRIFT);
    wr32(c, puff + OBJ_X, rd32(c, puff + OBJ_X) - drift);
    r->d[0] = drift;
    Obj_StepScript_Regs(c, r, puff);
    // A behaviour timer of 0 after the step marks the end of the animation, and with it the puff's
    // life.
    if (rd16(c, puff + OBJ_BEHAVIOUR_TIMER) == 0) Walker_PuffEnds(c, r, puff);
}

TQ_WRAP_FN(0E405C)
TQ_WRAP_FN(0E40DE)
TQ_WRAP_FN(0E4310)
TQ_WRAP_FN(0E432C)
TQ_WRAP_FN(0E437E)
TQ_WRAP_FN(0E43A4)
TQ_WRAP_FN(0E4440)
TQ_WRAP_FN(0E44A6)
TQ_WRAP_FN(0E4560)
TQ_WRAP_FN(0E48B8)
TQ_WRAP_FN(0E48FA)

namespace {

// Each function wrapped above needs its row here; the group below takes its count from the array.
constexpr native_entry_t ROWS[] = {TQ_ROW_FN(0E405C), TQ_ROW_FN(0E40DE), TQ_ROW_FN(0E4310), TQ_ROW_FN(0E432C),
                                   TQ_ROW_FN(0E437E), TQ_ROW_FN(0E43A4), TQ_ROW_FN(0E4440), TQ_ROW_FN(0E44A6),
                                   TQ_ROW_FN(0E4560), TQ_ROW_FN(0E48B8), TQ_ROW_FN(0E48FA)};

}  // namespace

const tq_native_group_t tq_rows_fn_0E405C = {"fn_0E405C", TQ_SUB_STAGE_ENEMIES_1, ROWS, std::size(ROWS), nullptr, 0};
