// The armed core and its arms. The core opens its arms and can be shot;
// shot once it closes up, slides out to one side and back, opens again and
// fires at the players until it is shot a second time. It draws every arm as
// three jointed segments. An arm hangs on the core or on another arm; it
// keeps the angles of its three segments, which the core reads to draw it.
// The chain follows a wanted direction, but each segment may bend only as
// far from the one before as the core's opening allows, so a closed core
// holds its arms straight.
#include "game/enemies/stage_enemies_3/fn_103D0A.h"

#include <array>

#include "game/core/collision.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_pool.h"
#include "game/core/obj_shared.h"
#include "game/core/sprite.h"
#include "game/enemies/stage_enemies_1/enemy_common.h"
#include "game/enemies/stage_enemies_1/ground_guns.h"
#include "game/enemies/stage_enemies_3/obj_10252E.h"
#include "game/objects/obj_0D901A.h"
#include "game/objects/obj_0DC076.h"
#include "native/tq_native_groups.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {

constexpr uint32_t DEBRIS_HEADINGS = 0x104910;  // u16 degrees by attachment index

enum : uint32_t {
    CORE_STATE = OBJ_TIMER,            // byte +6: 0 died, 9 left the area
    CORE_OPENING = 8,                  // u16: 0 closed .. 10 open
    ARM_ATTACHMENT = 58,               // s16 attachment index
    ARM_KIND = 62,                     // u16: 0 on the core, else hung on the arm in +80
    ARM_WANTED = OBJ_BEHAVIOUR_TIMER,  // u16 degrees
    ARM_MOUNT = 80,                    // u32 the arm it hangs on
    ARM_REFERENCE = 88,                // s32 16.16 degrees: the segment before
    ARM_BEND = 92,                     // u16 degrees a segment may bend
    ARM_WANDER = OBJ_AUX,              // u8 frames to a new wanted direction
};
constexpr uint32_t ARM_SEGMENTS[3] = {68, 72, 12};  // s32 16.16 degrees each
constexpr uint8_t CORE_DIED = 0, CORE_LEFT = 9;
constexpr uint8_t WANDER_FRAMES = 60;

uint16_t degrees(int32_t a) { return uint16_t(a < 0 ? a + 360 : a >= 360 ? a - 360 : a); }

// The core has died: a small explosion flies off along the arm's heading.
void blow_off(native_ctx_t* c, native_regs_t* r, uint32_t arm) {
    const int16_t index = s16at(c, arm + ARM_ATTACHMENT);
    const uint16_t heading = rd16(c, DEBRIS_HEADINGS + uint32_t(2 * int32_t(index)));
    const uint32_t e = Ground_Explode(c, arm, EXPL_STATE_SILENT_SPREAD, 8, 8, heading, 5);
    r->d[0] = e;
    if (e != OBJ_NONE) {
        r->a[1] = e;
        tq_set_low_word(&r->d[0], uint16_t(index));
    }
}

// A kind-0 arm picks a new wanted direction, 0..349 degrees, every 60 frames.
void wander(native_ctx_t* c, native_regs_t* r, uint32_t arm) {
    const uint8_t left = rd8(c, arm + ARM_WANDER);
    wr8(c, arm + ARM_WANDER, uint8_t(left - 1));
    if (left != 1) return;
    const uint32_t r1 = Rng_Mix1D60(c), r2 = Rng_Mix1D60(c), r3 = Rng_Mix1D60(c);
    const uint16_t w = uint16_t(r1 + (r2 & 63) + (r3 & 31));
    wr16(c, arm + ARM_WANTED, w);
    wr8(c, arm + ARM_WANDER, WANDER_FRAMES);
    tq_set_low_word(&r->d[2], w);
}

}  // namespace

uint16_t sub_1048B2(native_ctx_t* c, uint32_t arm) {
    const int32_t b = rd16(c, arm + ARM_REFERENCE), bend = rd16(c, arm + ARM_BEND);
    const uint16_t w = rd16(c, arm + ARM_WANTED);
    const uint16_t hi = degrees(b + bend), lo = degrees(b - bend);
    const bool inside = lo <= hi ? (w >= lo && w <= hi) : (w >= lo || w <= hi);
    if (inside) return w;
    return degrees(int32_t(w) - b) < 180 ? hi : lo;
}

int Fn_104790(native_ctx_t* c, native_regs_t* r) {
    const uint32_t arm = r->a[0], core = rd32(c, arm + OBJ_PARENT);
    r->a[1] = core;
    const uint8_t state = rd8(c, core + CORE_STATE);
    if (state == CORE_LEFT || state == CORE_DIED) {
        if (state == CORE_LEFT) tq_set_low_byte(&r->d[0], state);
        else blow_off(c, r, arm);
        Obj_StartDying(c, arm);
        return 0;
    }
    wr8(c, arm + OBJ_COLOUR, rd8(c, core + OBJ_COLOUR));
    wr16(c, arm + ARM_BEND, rd16(c, core + CORE_OPENING));

    const uint16_t kind = rd16(c, arm + ARM_KIND);
    if (kind != 0) {
        // The chain goes on from the arm it hangs on.
        const uint32_t mount = rd32(c, arm + ARM_MOUNT);
        wr16(c, arm + ARM_REFERENCE, rd16(c, mount + ARM_REFERENCE));
        wr16(c, arm + ARM_WANTED, rd16(c, mount + ARM_WANTED));
    } else {
        wr16(c, arm + ARM_REFERENCE, rd16(c, arm + ARM_SEGMENTS[0]));
        wander(c, r, arm);
    }

    const uint32_t rates = rd32(c, ARMED_CORE_ARM_TURN_RATES + 4u * kind);
    for (uint32_t i = 0; i < 3; i++) {
        const uint32_t rate = rd32(c, rates + 4 * i);
        const uint16_t target = sub_1048B2(c, arm);
        tq_set_low_word(&r->d[2], target);
        bool set = false;
        const uint32_t angle = Enemy_TurnToward(rd32(c, arm + ARM_SEGMENTS[i]), target, rate, &set);
        wr32(c, arm + ARM_SEGMENTS[i], angle);
        wr32(c, arm + ARM_REFERENCE, angle);
        r->d[0] = angle;
        r->d[1] = set ? (rate << 16 | rate >> 16) : rate;
    }
    return 0;
}

// ---- the core ------------------------------------------------------------------------

namespace {

constexpr uint32_t CORE_RECORD = 0x10423C;  // homing point, then the aim window
constexpr uint32_t ARM_OFFSETS = 0x104228;  // {s16 dx, s16 dy} of a kind-0 arm by attachment index
constexpr uint32_t FRAME_OPENING = 0x02BD60, FRAME_REOPENING = 0x02BDA4, FRAME_SLID_OUT = 0x02BDE8,
                   FRAME_SLID_BACK = 0x02BE2C, FRAME_SLIDE = 0x02BE70;

enum : uint32_t {
    CORE_ARM_LENGTH = 72,       // u16, the whole word of a 16.16 long: 0..7
    CORE_SLIDE = 31,            // u8 0..180
    CORE_ARMS = 84,             // u32 the first arm
    ARM_STATE = OBJ_TIMER,      // byte +6: drawn by the core only while 0
    ARM_NEXT = 84,              // u32; a negative long ends the list
    ARM_CORE_STATE = OBJ_ITEM,  // u8 the core's state this frame
    ARM_LENGTH = 96,            // u16 of each segment
};
enum : uint8_t { IDLE = 1, OPENING, OPEN, CLOSING, SLIDING_OUT, SLIDING_BACK, REOPENING, FIRING };

constexpr uint32_t POINTS = 6000;
constexpr uint32_t LIFE = 15u << 16;
constexpr uint8_t COLL_TAKES_NO_DAMAGE = 0x02;
constexpr uint32_t ARM_GROWTH = 21000, OPENING_STEP = 0xFFFF;  // 16.16 a frame
constexpr uint16_t ARM_OPEN = 7, ARM_CLOSED = 1, OPEN_WIDE = 10;
constexpr uint8_t SLIDE_STEP = 15, SLIDE_FAR = 180;
constexpr uint8_t FLASH = 112;
constexpr int16_t BLAST_OFFSET = 31, SHOT_DX = 32, SHOT_DY = 33;
constexpr uint16_t AREA_MARGIN = 110, AREA_X_SPAN = 476, AREA_Y_SPAN = 388;
constexpr int16_t PULL_X = 129, PULL_Y = 85;  // the vortex pulls toward this point
// More arms than the pool holds only come from a list that loops.
constexpr uint32_t ARM_WALK_CAP = OBJ_GROUPS * OBJ_PER_GROUP;

uint8_t core_state(native_ctx_t* c, uint32_t core) { return rd8(c, core + CORE_STATE); }
void set_core_state(native_ctx_t* c, uint32_t core, uint8_t s) { wr8(c, core + CORE_STATE, s); }

// A 16.16 counter steps once a frame until its whole word reaches `end`.
void step_until(native_ctx_t* c, uint32_t at, uint16_t end, uint32_t step) {
    if (rd16(c, at) != end) wr32(c, at, rd32(c, at) + step);
}
uint16_t arm_and_opening(native_ctx_t* c, uint32_t core) {
    return uint16_t(rd16(c, core + CORE_ARM_LENGTH) + rd16(c, core + CORE_OPENING));
}

// The hitter's player gets the points; A1 names it.
void credit(native_ctx_t* c, native_regs_t* r, uint32_t core) {
    Obj_0D0E04(c, core, POINTS);
    const uint8_t by = rd8(c, core + OBJ_HIT_BY);
    if (by == 1 || by == 2) r->a[1] = Obj_0CBDDE(c, core);
}

int blow_up(native_ctx_t* c, native_regs_t* r, uint32_t core) {
    r->d[0] = Ground_Explode(c, core, EXPL_STATE_EXPLOSION_SPREAD, BLAST_OFFSET, BLAST_OFFSET,
                             rd16(c, core + MOVE_HEADING), rd16(c, core + MOVE_SPEED));
    if (r->d[0] != OBJ_NONE) r->a[1] = r->d[0];
    set_core_state(c, core, CORE_DIED);
    Obj_StartDying(c, core);
    return 0;
}

// Opening, in states 2 and 7: the arms grow to 7 and spread to 10, and
// once both are there the core can be hit again.
void state_expand(native_ctx_t* c, native_regs_t* r, uint32_t core, uint32_t frame, uint8_t next, bool set_check) {
    wr32(c, core + OBJ_FRAME, frame);
    step_until(c, core + CORE_ARM_LENGTH, ARM_OPEN, ARM_GROWTH);
    step_until(c, core + CORE_OPENING, OPEN_WIDE, OPENING_STEP);
    const uint16_t sum = arm_and_opening(c, core);
    tq_set_low_word(&r->d[0], sum);
    if (sum != ARM_OPEN + OPEN_WIDE) return;
    wr32(c, core + OBJ_HP, LIFE);
    wr8(c, core + OBJ_COLL_FLAGS, rd8(c, core + OBJ_COLL_FLAGS) & ~COLL_TAKES_NO_DAMAGE);
    if (set_check) wr8(c, core + OBJ_FLAGS, rd8(c, core + OBJ_FLAGS) | OBJ_FL_OFFSCREEN_CHECK);
    set_core_state(c, core, next);
}

void state_close(native_ctx_t* c, native_regs_t* r, uint32_t core) {
    step_until(c, core + CORE_ARM_LENGTH, ARM_CLOSED, uint32_t(-int32_t(ARM_GROWTH)));
    step_until(c, core + CORE_OPENING, 0, uint32_t(-int32_t(OPENING_STEP)));
    const uint16_t sum = arm_and_opening(c, core);
    tq_set_low_word(&r->d[0], sum);
    if (sum != ARM_CLOSED) return;
    wr32(c, core + OBJ_FRAME, FRAME_SLID_OUT);
    set_core_state(c, core, SLIDING_OUT);
}

// Sliding out (+1) or back (-1), 15 a frame: the depth scale of the slide
// sets how far the extra sprite and the core stand off to the right.
int state_sweep(native_ctx_t* c, native_regs_t* r, uint32_t core, int direction) {
    const bool out = direction > 0;
    const uint8_t s = uint8_t(rd8(c, core + CORE_SLIDE) + (out ? SLIDE_STEP : -SLIDE_STEP));
    wr8(c, core + CORE_SLIDE, s);
    if (out && s == SLIDE_FAR) set_core_state(c, core, SLIDING_BACK);
    if (!out && s == 0) set_core_state(c, core, REOPENING);
    const uint32_t t = rd32(c, ROM_DEPTH_SCALE + 4u * uint8_t(255 - s));
    const uint32_t extra = (out ? 40 : 32) * t, body = (out ? 32 : 40) * t;
    r->d[0] = swap_halves(extra);
    r->d[1] = swap_halves(body);
    wr16(c, core + OBJ_X, uint16_t(rd16(c, core + OBJ_X) + (extra >> 16)));
    wr32(c, core + OBJ_FRAME, FRAME_SLIDE);
    if (Obj_DrawSprite_Regs(c, r, core) < 0) return -1;
    tq_set_low_word(&r->d[0], body >> 16);
    wr32(c, core + OBJ_X, rd32(c, core + OBJ_POS_X));
    wr16(c, core + OBJ_X, uint16_t(rd16(c, core + OBJ_X) + (body >> 16)));
    wr32(c, core + OBJ_FRAME, out ? FRAME_SLID_OUT : FRAME_SLID_BACK);
    return 0;
}

// The cooldown runs down; the frame it is out the core aims, and fires when
// the aim set a new one.
void state_fire(native_ctx_t* c, native_regs_t* r, uint32_t core) {
    uint8_t left = rd8(c, core + ENEMY_COOLDOWN);
    if (left != 0) wr8(c, core + ENEMY_COOLDOWN, --left);
    if (left != 0) return;
    Obj_AimAtPlayers(c, core, CORE_RECORD);
    if (rd8(c, core + ENEMY_COOLDOWN) == 0) return;
    r->d[0] = Enemy_FireAlongAim(c, core, SHOT_STATE_HEAVY, SHOT_DX, SHOT_DY);
    if (r->d[0] != OBJ_NONE) wr8(c, core + OBJ_COLOUR, FLASH);
}

// Steps 3 to 7 of a frame the core lives through: 1 when it left the area.
int core_frame(native_ctx_t* c, native_regs_t* r, uint32_t core) {
    Enemy_ScrollY_Regs(c, r, core + OBJ_POS_Y);
    if (!Obj_InVortex(c, core) && Turret_ScriptSteps(c, r, core, CORE_RECORD) < 0) return -1;
    if ((rd8(c, core + OBJ_FLAGS) & OBJ_FL_OFFSCREEN_CHECK) &&
        (uint16_t(rd16(c, core + OBJ_POS_X) + AREA_MARGIN) > AREA_X_SPAN ||
         uint16_t(rd16(c, core + OBJ_POS_Y) + AREA_MARGIN) > AREA_Y_SPAN)) {
        set_core_state(c, core, CORE_LEFT);
        Obj_StartDying(c, core);
        return 1;
    }
    Coll_AddEnemyHazard_Regs(c, r, core);
    Obj_BlinkColour(c, core);
    wr32(c, core + OBJ_X, rd32(c, core + OBJ_POS_X));
    wr32(c, core + OBJ_Y, rd32(c, core + OBJ_POS_Y));
    const uint8_t s = core_state(c, core);
    tq_set_low_word(&r->d[0], s);
    switch (s) {
    case IDLE:
    case OPEN: break;
    case OPENING: state_expand(c, r, core, FRAME_OPENING, OPEN, true); break;
    case CLOSING: state_close(c, r, core); break;
    case SLIDING_OUT:
    case SLIDING_BACK:
        if (state_sweep(c, r, core, s == SLIDING_OUT ? 1 : -1) < 0) return -1;
        break;
    case REOPENING: state_expand(c, r, core, FRAME_REOPENING, FIRING, false); break;
    case FIRING: state_fire(c, r, core); break;
    default: return -1;
    }
    if (Obj_InVortex(c, core) && Turret_VortexPull(c, r, core, PULL_X, PULL_Y) < 0) return -1;
    return 0;
}

// One arm as three segments from its start point, each L pixels on along
// its angle, drawn with the frame of that angle.
int draw_arm(native_ctx_t* c, native_regs_t* r, uint32_t arm, uint32_t parent) {
    const uint8_t ps = rd8(c, parent + CORE_STATE);
    wr8(c, arm + ARM_CORE_STATE, ps);
    const uint16_t length = rd16(c, parent + CORE_ARM_LENGTH);
    wr16(c, arm + ARM_LENGTH, length);
    const uint16_t kind = rd16(c, arm + ARM_KIND);
    const uint32_t set = rd32(
        c, (ps < SLIDING_BACK ? ARMED_CORE_ARM_FRAME_SETS_CLOSED : ARMED_CORE_ARM_FRAME_SETS) + 4u * kind);
    if (kind != 0) {
        const uint32_t mount = rd32(c, arm + ARM_MOUNT);
        wr32(c, arm + OBJ_X, rd32(c, mount + OBJ_X));
        wr32(c, arm + OBJ_Y, rd32(c, mount + OBJ_Y));
    } else {
        const uint32_t offset = ARM_OFFSETS + uint32_t(4 * int32_t(s16at(c, arm + ARM_ATTACHMENT)));
        wr32(c, arm + OBJ_X, rd32(c, parent + OBJ_POS_X));
        wr32(c, arm + OBJ_Y, rd32(c, parent + OBJ_Y));
        wr16(c, arm + OBJ_X, uint16_t(rd16(c, arm + OBJ_X) + rd16(c, offset)));
        wr16(c, arm + OBJ_Y, uint16_t(rd16(c, arm + OBJ_Y) + rd16(c, offset + 2)));
    }
    for (uint32_t i = 0; i < 3; i++) {
        const uint16_t g = rd16(c, arm + ARM_SEGMENTS[i]);
        wr32(c, arm + OBJ_X, rd32(c, arm + OBJ_X) + length * rd32(c, MOVE_DIR_X1 + 4u * g));
        wr32(c, arm + OBJ_Y, rd32(c, arm + OBJ_Y) + length * rd32(c, MOVE_DIR_Y1 + 4u * g));
        Obj_0CFA7C(c, arm, rd32(c, set + 4 * i), g);
        if (Obj_DrawSprite_Regs(c, r, arm) < 0) return -1;
    }
    if (ps != OPENING && ps != CLOSING && ps != REOPENING) Coll_AddEnemyHazard_Regs(c, r, arm);
    return 0;
}

// Every arm of the list still hanging (+6 of 0); `last_parent` gets the
// parent of the last one walked, which the core's frame draws.
int draw_arms(native_ctx_t* c, native_regs_t* r, uint32_t core, uint32_t* last_parent) {
    uint32_t arm = rd32(c, core + CORE_ARMS);
    for (uint32_t n = 0; n < ARM_WALK_CAP; n++) {
        const uint32_t parent = rd32(c, arm + OBJ_PARENT);
        *last_parent = parent;
        if (rd8(c, arm + ARM_STATE) == 0 && draw_arm(c, r, arm, parent) < 0) return -1;
        const uint32_t next = rd32(c, arm + ARM_NEXT);
        if (int32_t(next) < 0) return 0;
        arm = next;
    }
    return -1;
}

}  // namespace

int Fn_103D0A(native_ctx_t* c, native_regs_t* r) {
    const uint32_t core = r->a[0];
    if (!(rd8(c, core + OBJ_COLL_FLAGS) & COLL_TAKES_NO_DAMAGE) && int32_t(rd32(c, core + OBJ_HP)) <= 0) {
        // Shot while open it only closes up; shot again after reopening it dies.
        if (core_state(c, core) != OPEN) {
            credit(c, r, core);
            r->d[0] = Obj_Spawn(c, core, OBJ_STATE_SCORE_POPUP, ITEM_GROUP, 1, POINTS);
            return blow_up(c, r, core);
        }
        wr8(c, core + OBJ_COLL_FLAGS, rd8(c, core + OBJ_COLL_FLAGS) | COLL_TAKES_NO_DAMAGE);
        set_core_state(c, core, CLOSING);
    } else {
        if (Enemy_ClearAll(c)) return blow_up(c, r, core);
        const int lived = core_frame(c, r, core);
        if (lived != 0) return lived < 0 ? -1 : 0;
    }
    uint32_t drawn = core;
    const uint8_t s = core_state(c, core);
    if (s != IDLE && s != SLIDING_OUT && s != SLIDING_BACK && draw_arms(c, r, core, &drawn) < 0) return -1;
    if (Obj_DrawSprite_Regs(c, r, drawn) < 0) return -1;
    wr32(c, drawn + OBJ_X, rd32(c, drawn + OBJ_POS_X));
    r->a[0] = drawn;
    return 0;
}

TQ_WRAP_FN(103D0A)
TQ_WRAP_FN(104790)

namespace {

constexpr native_entry_t ROWS[] = {TQ_ROW_FN(103D0A), TQ_ROW_FN(104790)};

}  // namespace

const tq_native_group_t tq_rows_fn_103D0A = {"fn_103D0A", TQ_SUB_STAGE_ENEMIES_3, ROWS, std::size(ROWS), nullptr, 0};
