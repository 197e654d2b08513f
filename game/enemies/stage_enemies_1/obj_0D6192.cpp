// The pop-up turret: shut and proof against shots until a player comes
// within 140 pixels either side, then it opens and fires pairs of shots
// whenever its firing animation has run out and the frame counter allows,
// faster as the rank rises. The firing state also runs in register form,
// so it leaves the registers the 68k routine leaves.
#include <array>

#include "game/core/collision.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/sprite.h"
#include "game/enemies/stage_enemies_1/drop_turret_pod.h"
#include "game/enemies/stage_enemies_1/enemy_common.h"
#include "game/enemies/stage_enemies_1/obj_0D6192.h"
#include "game/enemies/stage_enemies_1/stat_record.h"
#include "game/enemies/stage_enemies_1/stat_steps.h"
#include "game/enemies/stage_enemies_1/swarm_launchers.h"
#include "game/objects/obj_0D901A.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {

constexpr uint32_t TURRET_END = 0x0D63FE;
constexpr uint32_t FRAME_SHUT = 0x05D830;
constexpr uint32_t LIST_OPENING = 0x0D6426, LIST_FIRING = 0x0D6464;
constexpr uint32_t SHOT_LEFT = 0x0B139B00, SHOT_RIGHT = 0x2513E500;  // x, y offsets and angle byte
constexpr uint32_t OPEN_FLASH = 0x180C0002;
constexpr uint16_t OPEN_REACH = 140;
constexpr uint8_t COLL_NO_DAMAGE = 0x02;
constexpr int16_t VORTEX_CX = 160, VORTEX_CY = 116;

uint32_t rol16(uint32_t v) { return v << 16 | v >> 16; }

// The rhythm divides the frame counter by (384 - rank) / 32; fire on the
// multiples whose quotient has bit 2 clear. A divisor of 0 uses the counter itself.
bool fire_due(native_ctx_t* c) {
    const uint16_t k = uint16_t(384u - rd16(c, RAM_RANK_WORD)) >> 5;
    const uint16_t frame = rd16(c, RAM_GAME_FRAME);
    uint16_t q = frame;
    if (k != 0) {
        if (frame % k != 0) return false;
        q = uint16_t(frame / k);
    }
    return (q & 4) == 0;
}

// Offset of the frame's centre from the object at a zoom byte, as the 68k
// forms it: a signed word product with the byte made negative, asr 5.
int16_t zoomed_half(native_ctx_t* c, uint32_t frame_word, uint8_t zoom) {
    return s16(uint32_t((int32_t(s16at(c, frame_word)) * int32_t(s16(0xFF00u | zoom))) >> 5));
}

// The vortex catch of the firing state, with the registers the pull-in
// leaves: the distance to the vortex centre from the square-root table, then
// the angle when the pull-in let go, or the sprite results when it drew.
int caught(native_ctx_t* c, native_regs_t* r, uint32_t obj) {
    wr32(c, obj + OBJ_FRAME, ROM_FRAME_VORTEX_CAUGHT);
    const int16_t dx = s16(rd16(c, obj + OBJ_X) - uint32_t(VORTEX_CX) -
                           uint32_t(zoomed_half(c, ROM_FRAME_VORTEX_CAUGHT + 2, rd8(c, obj + OBJ_ZOOM + 1))));
    const int16_t dy = s16(rd16(c, obj + OBJ_Y) - uint32_t(VORTEX_CY) -
                           uint32_t(zoomed_half(c, ROM_FRAME_VORTEX_CAUGHT, rd8(c, obj + OBJ_ZOOM))));
    const uint32_t s = 2u * (uint32_t(int32_t(dx) * dx) + uint32_t(int32_t(dy) * dy));
    uint32_t index, shift;
    if (s <= 511) index = s, shift = 4;
    else if (s < 0x20000) index = s >> 8, shift = 8;
    else if (s < 0x2000000) index = s >> 16, shift = 12;
    else index = s >> 24, shift = 16;
    const uint32_t root = rol16(uint32_t(rd16(c, ROM_SQRT_TABLE + 2 * index)) << shift);
    const int16_t reach = s16(4u * root);
    const int16_t radius = s16at(c, RAM_VORTEX_RADIUS);
    const uint32_t entry_d1 = r->d[1];

    if (Stat_VortexCatch(c, obj) < 0) return -1;
    if (reach < radius) {
        r->d[0] = (root & 0xFFFF0000) | uint16_t(reach - radius);
    } else if (!Bomb_VortexOpen(c)) {
        const bool same_sign = (dx < 0) == (dy < 0);
        r->d[0] = ((same_sign ? root : entry_d1) & 0xFFFF0000) | uint16_t(Obj_Atan2(c, dx, dy) << 8);
    } else {
        Obj_DrawSpriteResults(c, r, obj);
        const uint32_t frame = rd32(c, obj + OBJ_FRAME);
        if (rd32(c, frame) == 0x00010001) r->d[1] = uint32_t(rd16(c, obj + OBJ_X)) << 16 | (r->d[1] & 0xFFFF);
        return 0;
    }
    tq_set_low_word(&r->d[1], uint16_t(dy));
    r->a[1] = ROM_FRAME_VORTEX_CAUGHT + 4;
    return 0;
}

int firing(native_ctx_t* c, native_regs_t* r, uint32_t obj) {
    if (Stat_Destroyed(c, obj)) r->a[1] = Obj_0CBDDE(c, obj);
    if (Stat_EndIfDead(c, obj, TURRET_END, &r->d[0])) return 0;
    if (Obj_AnimFrameStep(c, obj, LIST_FIRING) < 0) return -1;
    if (Stat_ListEnded(c, obj, LIST_FIRING)) {
        if (Obj_InVortex(c, obj)) return caught(c, r, obj);
        if (fire_due(c)) {
            Obj_Spawn(c, obj, SHOT_STATE_AT_PARENT_SCROLLED, SHOT_GROUP_FIRST, GROUP_PAIR, SHOT_LEFT);
            Obj_Spawn(c, obj, SHOT_STATE_AT_PARENT_SCROLLED, SHOT_GROUP_FIRST, GROUP_PAIR, SHOT_RIGHT);
            wr16(c, obj + OBJ_ANIM_LIST, 0);
            wr16(c, obj + OBJ_ANIM_TIMER, 0);
        }
    }
    Obj_SubScrollVel(c, obj);
    Coll_AddEnemyHazard(c, obj);
    Obj_BlinkColour(c, obj);
    if (Obj_DrawSprite_Regs(c, r, obj) < 0) return -1;
    const int16_t x = s16at(c, obj + OBJ_X);
    tq_set_low_word(&r->d[0], uint16_t(x));
    if (x < s16at(c, ROM_PLAY_X_MIN) || x > s16at(c, ROM_PLAY_X_MAX))
        Obj_Free(c, obj);
    else
        Obj_SetState(c, obj, POPUP_TURRET_FIRING);
    return 0;
}

}  // namespace

int Obj_D6192_Tick(native_ctx_t* c, uint32_t obj) {
    if (Stat_EndIfDead(c, obj, TURRET_END)) return 0;
    int result;
    if (Stat_CatchIfVortex(c, obj, ROM_FRAME_VORTEX_CAUGHT, &result)) return result;
    wr32(c, obj + OBJ_FRAME, FRAME_SHUT);
    Obj_SubScrollVel(c, obj);
    Coll_AddEnemyHazard(c, obj);
    wr8(c, obj + OBJ_HIT_BY, 0);  // shut, it never flashes
    Obj_BlinkColour(c, obj);
    if (Obj_DrawSprite(c, obj) < 0) return -1;
    const int n = Stat_PlayerCount(c);
    if (n < 0) return -1;
    const uint16_t x = rd16(c, obj + OBJ_X);
    for (int k = 0; k < n; k++) {
        if (uint16_t(rd16(c, Stat_Player(c, k) + OBJ_X) + OPEN_REACH - x) > 2 * OPEN_REACH) continue;
        Obj_Spawn(c, obj, OBJ_MUZZLE_FLASH, ITEM_GROUP, 1, OPEN_FLASH);
        wr8(c, obj + OBJ_COLL_FLAGS, uint8_t(rd8(c, obj + OBJ_COLL_FLAGS) & ~COLL_NO_DAMAGE));
        Obj_SetState(c, obj, POPUP_TURRET_OPENING);
        return 0;
    }
    return 0;
}

int Obj_D6242_Tick(native_ctx_t* c, uint32_t obj) {
    if (Stat_EndIfDead(c, obj, TURRET_END)) return 0;
    if (Obj_AnimFrameStep(c, obj, LIST_OPENING) < 0) return -1;
    if (!Stat_ListEnded(c, obj, LIST_OPENING)) {
        int result;
        if (Stat_CatchIfVortex(c, obj, ROM_FRAME_VORTEX_CAUGHT, &result)) return result;
        return Stat_VisibleFrame(c, obj) < 0 ? -1 : 0;
    }
    wr16(c, obj + OBJ_BOX_LEFT, 10);
    wr16(c, obj + OBJ_BOX_TOP, 12);
    wr16(c, obj + OBJ_BOX_RIGHT, 37);
    wr16(c, obj + OBJ_BOX_BOTTOM, 31);
    // The firing animation starts two steps in.
    wr16(c, obj + OBJ_ANIM_LIST, 12);
    wr16(c, obj + OBJ_ANIM_TIMER, 0);
    native_regs_t scratch{};
    return firing(c, &scratch, obj);
}

int Fn_0D63A8(native_ctx_t* c, native_regs_t* r) { return firing(c, r, r->a[0]); }

int Obj_D63FE_Tick(native_ctx_t* c, uint32_t obj) {
    Obj_Free(c, obj);
    return 0;
}

TQ_WRAP_OBJ(0D6192, Obj_D6192_Tick)
TQ_WRAP_OBJ(0D6242, Obj_D6242_Tick)
TQ_WRAP_FN(0D63A8)
TQ_WRAP_OBJ(0D63FE, Obj_D63FE_Tick)

namespace {
constexpr native_entry_t ROWS[] = {TQ_ROW_OBJ(0D6192), TQ_ROW_OBJ(0D6242), TQ_ROW_FN(0D63A8), TQ_ROW_OBJ(0D63FE)};
}  // namespace

const tq_native_group_t tq_rows_obj_0D6192 = {"obj_0D6192", TQ_SUB_STAGE_ENEMIES_1, ROWS, std::size(ROWS), nullptr, 0};
