// The register subroutines the swarm flyer's sub-states call: the fire tests
// (near a player: no shot; off screen: no shot; else a chance by rank) and the
// animation steps, four of which take the sprite flip bits out of the top of
// each frame pointer. Each leaves D0, D1 and A1 as the 68k routine does.
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_pool.h"
#include "game/core/rng.h"
#include "game/enemies/stage_enemies_1/enemy_common.h"
#include "game/enemies/stage_enemies_1/swarm_launchers.h"
#include "game/objects/enemy_bullet.h"
#include "game/objects/obj_0CBC78.h"
#include "game/objects/obj_0D901A.h"
#include "game/objects/objects_ram.h"
#include "game/objects/objects_rom.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {

// The list of players in play has room for two records, and its count word
// comes right after it: with a count above 2 the 68k would read that word and
// the variables beyond it as records. The near tests (and the waypoint flyer's
// run, which calls one) decline there and leave such a walk to the interpreter.
constexpr uint32_t PLAYERS_CAP = 2;
constexpr uint32_t AIMED_SHOT_PARAM = 0x10100000;  // x offset 16, y offset 16, the angle byte above bit 8
constexpr int16_t MUZZLE = 16;

int16_t half_box(native_ctx_t* c, uint32_t obj, uint32_t lo) { return int16_t(s16(rd16(c, obj + lo) + rd16(c, obj + lo + 2)) >> 1); }
// The near test and the screen test read their windows {s16 low, s16 high}
// for x and, 4 bytes on, for y (0x0CC246, 0x0CC28C).
bool within(native_ctx_t* c, uint32_t window, int16_t v) {
    return v >= s16at(c, window) && v <= s16at(c, window + 2);
}

// Box-centre difference from a player on one axis.
int16_t near_delta(native_ctx_t* c, uint32_t obj, uint32_t player, uint32_t pos, uint32_t box) {
    const int16_t boxes = int16_t(s16(rd16(c, obj + box) + rd16(c, obj + box + 2) - rd16(c, player + box) -
                                      rd16(c, player + box + 2)) >> 1);
    return s16(rd16(c, obj + pos) + boxes - rd16(c, player + pos));
}

// The frame steps of the flipping swarm: the list step, then the flip bits
// of the frame pointer's top two bits moved into +28.
int flip_step(native_ctx_t* c, native_regs_t* r, uint32_t list, bool looping) {
    const uint32_t obj = r->a[0];
    r->a[1] = list;
    if ((looping ? Obj_Animate(c, obj, list) : Obj_AnimFrameStep(c, obj, list)) < 0) return -1;
    tq_set_low_word(&r->d[0], rd16(c, obj + OBJ_ANIM_LIST));
    const uint16_t top = rd16(c, obj + OBJ_FRAME);
    r->d[1] = top >> 14;
    wr8(c, obj + OBJ_FLIP, uint8_t(rd8(c, obj + OBJ_FLIP) ^ r->d[1]));
    wr16(c, obj + OBJ_FRAME, top & 0x3FFF);
    r->a[7] += 4;
    return 0;
}

}  // namespace

bool Swarm_CentreOnScreen(native_ctx_t* c, uint32_t obj, int16_t* tested) {
    *tested = s16(rd16(c, obj + OBJ_X) + half_box(c, obj, OBJ_BOX_LEFT));
    if (!within(c, ROM_FIRE_WINDOW, *tested)) return false;
    *tested = s16(rd16(c, obj + OBJ_Y) + half_box(c, obj, OBJ_BOX_TOP));
    return within(c, ROM_FIRE_WINDOW + 4, *tested);
}

int Swarm_PlayerNear(native_ctx_t* c, uint32_t obj) {
    const int16_t n = s16at(c, RAM_PLAYERS_IN_PLAY_COUNT);
    if (n > int16_t(PLAYERS_CAP)) return -1;
    for (int16_t k = 0; k < n; k++) {
        const uint32_t player = rd32(c, RAM_PLAYERS_IN_PLAY + 4u * uint32_t(k));
        if (within(c, ROM_SWARM_CLOSE, near_delta(c, obj, player, OBJ_X, OBJ_BOX_LEFT)) &&
            within(c, ROM_SWARM_CLOSE + 4, near_delta(c, obj, player, OBJ_Y, OBJ_BOX_TOP)))
            return 1;
    }
    return 0;
}

// The plain fire test is the swarm flyer's own, in its register form.
int Fn_0D5620(native_ctx_t* c, native_regs_t* r) {
    if (s16at(c, RAM_PLAYERS_IN_PLAY_COUNT) > int16_t(PLAYERS_CAP)) return -1;
    Obj_CBF8A_0D5620(c, r->a[0], r);
    r->a[7] += 4;
    return 0;
}

int Fn_0D58BE(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    const int16_t n = s16at(c, RAM_PLAYERS_IN_PLAY_COUNT);
    if (n > int16_t(PLAYERS_CAP)) return -1;
    uint32_t entry = RAM_PLAYERS_IN_PLAY;
    // The loop counts D0's low word down from n - 1 to 0xFFFF.
    for (int16_t left = int16_t(n - 1); left >= 0; left--) {
        const uint32_t player = rd32(c, entry);
        entry += 4;
        const int16_t dx = near_delta(c, obj, player, OBJ_X, OBJ_BOX_LEFT);
        tq_set_low_word(&r->d[1], uint16_t(dx));
        if (!within(c, ROM_SWARM_CLOSE, dx)) continue;
        const int16_t dy = near_delta(c, obj, player, OBJ_Y, OBJ_BOX_TOP);
        tq_set_low_word(&r->d[1], uint16_t(dy));
        if (!within(c, ROM_SWARM_CLOSE + 4, dy)) continue;
        tq_set_low_word(&r->d[0], uint16_t(left) | 0x00FF);
        r->a[1] = entry;
        r->a[7] += 4;
        return 0;
    }
    tq_set_low_word(&r->d[0], 0xFFFF);
    r->a[1] = entry;

    int16_t tested;
    if (!Swarm_CentreOnScreen(c, obj, &tested)) {
        tq_set_low_word(&r->d[1], uint16_t(tested));
        r->a[7] += 4;
        return 0;
    }
    const int16_t chance = int16_t(s16(2u + Diff_FireChance(c)) >> 1);
    tq_set_low_word(&r->d[1], uint16_t(chance));
    const uint32_t draw = Rng_Next(c);
    if (int16_t(draw & 0xFF) < chance) {
        const uint32_t target = rd32(c, RAM_TARGET_PLAYER);
        r->d[2] = target;
        uint32_t angle = 128;
        r->a[1] = 0xFFFFFFFF;
        if (target != 0) {
            r->a[1] = target;
            const int16_t dx = s16(rd16(c, target + OBJ_X) + half_box(c, target, OBJ_BOX_LEFT) - MUZZLE - rd16(c, obj + OBJ_X));
            const int16_t dy = s16(rd16(c, target + OBJ_Y) + half_box(c, target, OBJ_BOX_TOP) - MUZZLE - rd16(c, obj + OBJ_Y));
            angle = Obj_Atan2(c, dx, dy) & 0xFF;
        }
        r->d[1] = AIMED_SHOT_PARAM | angle << 8;
        r->d[0] = Obj_Spawn(c, obj, SHOT_STATE_AT_PARENT, SHOT_GROUP_FIRST, GROUP_PAIR, r->d[1]);
    } else {
        r->d[0] = (draw & 0xFFFF0000) | 0x00FF;
    }
    r->a[7] += 4;
    return 0;
}

int Fn_0D5880(native_ctx_t* c, native_regs_t* r) {
    constexpr uint32_t LIST = 0x0D568C;
    const uint32_t obj = r->a[0];
    r->a[1] = LIST;
    if (Obj_Animate(c, obj, LIST) < 0) return -1;
    tq_set_low_word(&r->d[0], rd16(c, obj + OBJ_ANIM_LIST));
    tq_set_low_word(&r->d[1], rd16(c, obj + OBJ_ANIM_TIMER));
    r->a[7] += 4;
    return 0;
}

// Frame by eighth of a turn of the angle word, flip by quarter turn.
int Fn_0D588C(native_ctx_t* c, native_regs_t* r) {
    constexpr uint32_t FRAMES = 0x0D56A6;     // u32 by eighth
    const uint32_t obj = r->a[0];
    const uint16_t w = uint16_t(rd16(c, obj + OBJ_ANGLE) + 0x0800);
    wr32(c, obj + OBJ_FRAME, rd32(c, FRAMES + 4 * ((w >> 12) & 7)));
    r->d[1] = w >> 14;
    const uint8_t flip = uint8_t(rd8(c, ROM_QUADRANT_FLIP + r->d[1]) ^ 3);
    tq_set_low_word(&r->d[0], flip);
    wr8(c, obj + OBJ_FLIP, uint8_t(rd8(c, obj + OBJ_FLIP) ^ flip));
    r->a[1] = ROM_QUADRANT_FLIP;
    r->a[7] += 4;
    return 0;
}

int Fn_0D5DE6(native_ctx_t* c, native_regs_t* r) { return flip_step(c, r, 0x0D5BDE, true); }
int Fn_0D5E02(native_ctx_t* c, native_regs_t* r) { return flip_step(c, r, 0x0D5BFE, false); }
int Fn_0D5E1E(native_ctx_t* c, native_regs_t* r) { return flip_step(c, r, 0x0D5C1E, true); }
int Fn_0D5E3A(native_ctx_t* c, native_regs_t* r) { return flip_step(c, r, 0x0D5C44, false); }
