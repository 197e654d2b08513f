// The armed core's arms. An arm hangs on the core or on another arm; it
// keeps the angles of its three segments, which the core reads to draw it.
// The chain follows a wanted direction, but each segment may bend only as
// far from the one before as the core's opening allows, so a closed core
// holds its arms straight.
#include "game/enemies/stage_enemies_3/fn_103D0A.h"

#include <iterator>

#include "game/core/obj_common.h"
#include "game/core/obj_pool.h"
#include "game/enemies/stage_enemies_1/enemy_common.h"
#include "game/enemies/stage_enemies_1/ground_guns.h"
#include "native/tq_native_groups.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {

constexpr uint32_t ARM_TURN_RATES = 0x10491A;  // u32 by kind: pointer to three 16.16 rates
constexpr uint32_t DEBRIS_HEADINGS = 0x104910; // u16 degrees by attachment index
constexpr uint32_t DEBRIS = 0x0DC49A;

enum : uint32_t {
    CORE_STATE = 6,       // u8: 0 died, 9 left the area
    CORE_OPENING = 8,     // u16: 0 closed .. 10 open
    ARM_DEBRIS_INDEX = 58,  // s16 attachment index
    ARM_KIND = 62,        // u16: 0 on the core, else hung on the arm in +80
    ARM_WANTED = 76,      // u16 degrees
    ARM_MOUNT = 80,       // u32 the arm it hangs on
    ARM_REFERENCE = 88,   // s32 16.16 degrees: the segment before
    ARM_BEND = 92,        // u16 degrees a segment may bend
    ARM_WANDER = 35,      // u8 frames to a new wanted direction
};
constexpr uint32_t ARM_SEGMENTS[3] = {68, 72, 12};  // s32 16.16 degrees each
constexpr uint8_t CORE_DIED = 0, CORE_LEFT = 9;
constexpr uint8_t WANDER_FRAMES = 60;

uint16_t degrees(int32_t a) { return uint16_t(a < 0 ? a + 360 : a >= 360 ? a - 360 : a); }

// The core has died: a small explosion flies off along the arm's heading.
void blow_off(native_ctx_t* c, native_regs_t* r, uint32_t arm) {
    const int16_t index = int16_t(rd16(c, arm + ARM_DEBRIS_INDEX));
    const uint16_t heading = rd16(c, DEBRIS_HEADINGS + uint32_t(2 * int32_t(index)));
    const uint32_t e = Ground_Explode(c, arm, DEBRIS, 8, 8, heading, 5);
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

    const uint32_t rates = rd32(c, ARM_TURN_RATES + 4u * kind);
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

TQ_WRAP_FN(104790)

namespace {

constexpr native_entry_t ROWS[] = {TQ_ROW_FN(104790)};

}  // namespace

const tq_native_group_t tq_rows_fn_103D0A = {"fn_103D0A", 9, ROWS, std::size(ROWS), nullptr, 0};
