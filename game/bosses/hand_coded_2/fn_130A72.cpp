// Debris of the boss 0x12CB72 thrown out of the depth: it hovers behind the
// screen while its frame list runs, is thrown at the target player when the
// list signals it, and flies toward the screen plane growing as it comes.
// It hurts while it hovers inside the boss's depth window and in the last
// depths before the plane, and is gone once it has passed the plane.
// Register form, A0 = the debris; its set-up runs as 68k code.
#include <array>

#include "game/bosses/hand_coded_1/hand_boss.h"
#include "game/bosses/hand_coded_2/boss_12CB72.h"
#include "game/bosses/hand_coded_2/hand_boss_2.h"
#include "game/core/collision.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_pool.h"
#include "game/core/sprite.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {

constexpr const hand_boss_state_t& HB = RAM_HAND_BOSS;

constexpr uint32_t HOVERING = 0x130A72, FLYING = 0x130B16;

// Debris fields: the velocities in 3-D units of 1/256, the hover list, and
// the 3-D position (16.16, the integer word of the depth is the one used).
enum : uint32_t {
    VX = 68, VY = 70, VZ = 72,
    HOVER_LIST = 82,
    X3 = 86, Y3 = 90, Z3 = 94,
};

constexpr uint32_t FLIGHT_FRAME = 0x029820;
constexpr uint16_t FLIGHT_DANGER = 104;  // h of depths 0..9

// Projection onto the screen.
constexpr int16_t SCREEN_CX = 160, SCREEN_CY = 116;
constexpr uint16_t EYE_DISTANCE = 100;
constexpr uint32_t ZOOM_SCALE = 25500;

// The throw aims at the world point that projects near the player.
constexpr int32_t AIM_X = 0x880000, AIM_Y = 0x640000;
constexpr int32_t AIM_JITTER = 64;
constexpr uint32_t THROW_SHIFT = 5;

// (zoom - 256) x size / 32 in 16 bits: the corner of the zoomed sprite from the unzoomed one.
int16_t zoom_shift(uint8_t zoom, uint16_t size) {
    return int16_t(int16_t(uint16_t(int16_t(zoom | 0xFF00) * int16_t(size))) >> 5);
}

// Screen position and zoom from the 3-D position; h, the divisor, is given back.
uint16_t project(native_ctx_t* c, uint32_t obj) {
    const uint16_t h = uint16_t((rd16(c, obj + Z3) >> 1) + EYE_DISTANCE);
    const int16_t sx = B12CB72_Divide(int32_t(rd32(c, obj + X3)) >> 8, h);
    const int16_t sy = B12CB72_Divide(int32_t(rd32(c, obj + Y3)) >> 8, h);
    wr16(c, obj + OBJ_X, uint16_t(sx + SCREEN_CX));
    wr16(c, obj + OBJ_Y, uint16_t(sy + SCREEN_CY));
    const uint8_t zoom = uint8_t(255 - ZOOM_SCALE / h);
    wr8(c, obj + OBJ_ZOOM_Y, zoom);
    wr8(c, obj + OBJ_ZOOM_X, zoom);
    return h;
}

// Drawn centred on the projected point.
int centre_and_draw(native_ctx_t* c, native_regs_t* r, uint32_t obj) {
    const uint32_t frame = rd32(c, obj + OBJ_FRAME);
    const int16_t dy = zoom_shift(rd8(c, obj + OBJ_ZOOM_Y), rd16(c, frame));
    const int16_t dx = zoom_shift(rd8(c, obj + OBJ_ZOOM_X), rd16(c, frame + 2));
    wr16(c, obj + OBJ_Y, uint16_t(s16at(c, obj + OBJ_Y) + dy));
    wr16(c, obj + OBJ_X, uint16_t(s16at(c, obj + OBJ_X) + dx));
    return Obj_DrawSprite_Regs(c, r, obj);
}

// Dangerous now: the vortex takes it on screen, else it joins the hazards.
// True when the vortex took it (its frame is over).
bool hurt(native_ctx_t* c, uint32_t obj, int* out) {
    if (Obj_InVortex(c, obj)) {
        *out = Obj_ExplodeTick(c, obj) < 0 ? -1 : 0;
        return true;
    }
    Coll_AddHazard(c, obj);
    return false;
}

// The divisor the velocities share is built in D1, whose high word the
// routine does not clear: only its low word is (Z + 100).
void throw_at_target(native_ctx_t* c, const native_regs_t* r, uint32_t obj) {
    const uint32_t l = (r->d[1] & 0xFFFF0000) | uint16_t(rd16(c, obj + Z3) + EYE_DISTANCE);
    const int32_t e = int32_t(l << THROW_SHIFT);
    const auto along = [&](int32_t dividend) { return e ? dividend / e : dividend; };
    const uint32_t p = rd32(c, HB.target_player);

    const int32_t r1 = int16_t(HandBoss_Rand(c));
    const uint32_t px = uint32_t(int32_t(rd32(c, p + OBJ_X))) + uint32_t(r1 * AIM_JITTER) - AIM_X;
    const int32_t vx = along(int32_t(uint32_t(int32_t(px * 2) / 5) - rd32(c, obj + X3)));
    wr16(c, obj + VX, uint16_t(vx));

    const int32_t r2 = int16_t(HandBoss_Rand(c));
    const uint32_t py = uint32_t(int32_t(rd32(c, p + OBJ_Y))) + uint32_t(r2 * AIM_JITTER) - AIM_Y;
    const int32_t vy = along(int32_t(uint32_t(int32_t(py * 2) / 5) - rd32(c, obj + Y3)));
    wr16(c, obj + VY, uint16_t(vy));

    const int32_t vz = along(int32_t(0u - rd32(c, obj + Z3)));
    wr16(c, obj + VZ, uint16_t(vz));

    wr32(c, obj + OBJ_FRAME, FLIGHT_FRAME);
    wr8(c, obj + OBJ_COLOUR, 0);
    Obj_SetState(c, obj, FLYING);
}

void move_by(native_ctx_t* c, uint32_t obj, uint32_t at, uint32_t velocity) {
    wr32(c, obj + at, rd32(c, obj + at) + uint32_t(int32_t(s16at(c, obj + velocity)) * 256));
}

}  // namespace

int Fn_130A72(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    if (HandBoss_Shutdown(c)) {
        Obj_Free(c, obj);
        return 0;
    }
    const uint32_t list = rd32(c, obj + HOVER_LIST);
    if (Obj_AnimFrameStep(c, obj, list) < 0) return -1;
    if (s16at(c, list + uint32_t(int32_t(s16at(c, obj + OBJ_ANIM_LIST)))) < 0) {
        throw_at_target(c, r, obj);
        return 0;
    }
    const uint16_t h = project(c, obj);
    if (rd16(c, ROM_HIT_DEPTHS) <= h && h <= rd16(c, ROM_HIT_DEPTHS + 2)) {
        int out = 0;
        if (hurt(c, obj, &out)) return out;
    }
    return centre_and_draw(c, r, obj);
}

int Fn_130B16(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    if (HandBoss_Shutdown(c)) {
        Obj_Free(c, obj);
        return 0;
    }
    if (project(c, obj) <= FLIGHT_DANGER) {
        int out = 0;
        if (hurt(c, obj, &out)) return out;
    }
    if (centre_and_draw(c, r, obj) < 0) return -1;
    move_by(c, obj, X3, VX);
    move_by(c, obj, Y3, VY);
    move_by(c, obj, Z3, VZ);
    if (s16at(c, obj + Z3) < 0) Obj_Free(c, obj);
    return 0;
}

TQ_WRAP_FN(130A72)
TQ_WRAP_FN(130B16)

namespace {

constexpr native_entry_t ROWS[] = {TQ_ROW_FN(130A72), TQ_ROW_FN(130B16)};

}  // namespace

const tq_native_group_t tq_rows_fn_130A72 = {"fn_130A72", TQ_SUB_HAND_CODED_2, ROWS, std::size(ROWS), nullptr, 0};
