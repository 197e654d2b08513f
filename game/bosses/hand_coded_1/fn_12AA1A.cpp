// The arm chain of the chain boss: link start and frame, the tip's start and
// frame (which draws the chain and fires), and the subroutines the boss's
// other routines call: element set-up, shot deflection, the prediction of
// section B's end and the aim at the target player.
#include <array>

#include "game/bosses/hand_coded_1/arm_chain.h"
#include "game/bosses/hand_coded_1/fn_12AA1A.h"
#include "game/bosses/hand_coded_1/hand_boss.h"
#include "game/core/collision.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/rng.h"
#include "game/core/sounds.h"
#include "game/core/sprite.h"
#include "game/objects/obj_0CCCA2.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {

constexpr const hand_boss_state_t& HB = RAM_HAND_BOSS;

// The spawn record at +12.
constexpr uint32_t REC_LENGTH = 0, REC_TABLE = 2;
// The direction frame table: a box table address, then 8-byte frame records.
constexpr uint32_t DIR_RECORDS = 4, DIR_RECORD_SIZE = 8;
constexpr uint32_t DIR_FLIP = 4, DIR_DX = 5, DIR_DY = 6;
constexpr uint32_t BOX_LEFT = 0, BOX_TOP = 1, BOX_RIGHT = 2, BOX_BOTTOM = 3;
constexpr uint32_t MIRRORED = 128;  // the frames cover half a turn

constexpr uint16_t START_HEADING = 0x4000;
constexpr int32_t ONE = 0x10000;  // 1.0 in 16.16
// Takes no damage, never a homing target, bomb power only while the bomb is triggered.
constexpr uint8_t ELEM_COLL_FLAGS = 0x02 | 0x08 | 0x10;

constexpr uint16_t SECTION_A_HEAD = 0, SECTION_B_HEAD = 7, SECTION_B_LAST = 16;
constexpr uint16_t FIRST_GUN_LINK = 1, LAST_GUN_LINK = 5, TURRET_LINK = 4;
constexpr uint32_t POSE_BEND = 2, POSE_BEND_STEP = 4;

// Hitters are player shots: kind +34 and velocity +72/+76.
constexpr uint32_t SHOT_KIND = 34, SHOT_VEL_X = 72, SHOT_VEL_Y = OBJ_BEHAVIOUR_TIMER;
constexpr uint8_t HIT_BY_SHIP = 2;

constexpr uint8_t CMD0_SCALES = 0x04, CMD0_GRAB = 0x20, CMD0_TIP_SHOTS = 0x40;
constexpr uint8_t CMD1_SCALES = 0x04;
constexpr uint32_t TIP_RANK_K = 26, TIP_RANK_S = 8;
constexpr uint16_t TIP_SPREAD = 0x1000;

// The tip's chain walk centres each element on its position: 8 pixels a tile.
constexpr int16_t HALF_TILE = 8;

uint16_t w16(native_ctx_t* c, uint32_t a) { return rd16(c, a); }

// The 68k subroutine 0x12ABFC: a section head eases its heading 1/8, its bend
// and change of bend 1/4 of the way to the pose, and starts its section's bend.
void ease_section_head(native_ctx_t* c, uint32_t elem, uint32_t pose) {
    add_word(c, elem + OBJ_ANGLE, int16_t(w16(c, pose) - w16(c, elem + OBJ_ANGLE)) >> 3);
    add_word(c, elem + ARM_ELEM_BEND, int16_t(w16(c, pose + POSE_BEND) - w16(c, elem + ARM_ELEM_BEND)) >> 2);
    add_word(c, elem + ARM_ELEM_BEND_STEP,
             int16_t(w16(c, pose + POSE_BEND_STEP) - w16(c, elem + ARM_ELEM_BEND_STEP)) >> 2);
    wr16(c, ARM_BEND, w16(c, elem + ARM_ELEM_BEND));
    wr16(c, ARM_BEND_STEP, w16(c, elem + ARM_ELEM_BEND_STEP));
}

// Any other element turns 1/8 of the way (toward zero) to the previous
// element's heading bent by the accumulator, which then takes its step.
void bend_toward_previous(native_ctx_t* c, uint32_t elem) {
    const uint16_t h = w16(c, elem + OBJ_ANGLE);
    const uint32_t prev = rd32(c, elem + ARM_ELEM_PREV);
    const int16_t v = int16_t(w16(c, prev + OBJ_ANGLE) + w16(c, ARM_BEND) - h);
    wr16(c, elem + OBJ_ANGLE, uint16_t(h + v / 8));
    add_word(c, ARM_BEND, w16(c, ARM_BEND_STEP));
}

// The deflection of a player shot that hit the element: a shot of a kind
// other than 0 and 4-6 moving right is sent back left at 1/8 of its speed
// with a random vertical speed, its sprite mirrored.
void deflect(native_ctx_t* c, uint32_t elem, bool swapped_draw) {
    const uint32_t shot = rd32(c, elem + OBJ_HIT_PARTNER);
    if (!shot) return;
    wr32(c, elem + OBJ_HIT_PARTNER, 0);
    const uint8_t kind = rd8(c, shot + SHOT_KIND);
    if (kind == 0 || (kind >= 4 && kind <= 6)) return;
    const int32_t vx = int32_t(rd32(c, shot + SHOT_VEL_X));
    if (vx <= 0) return;
    wr32(c, shot + SHOT_VEL_X, uint32_t(int32_t(0u - uint32_t(vx)) >> 3));
    const uint32_t swapped = Rng_Next(c);
    wr32(c, shot + SHOT_VEL_Y, swapped_draw ? swapped : ext_l(swapped));
    wr8(c, shot + OBJ_FLIP, rd8(c, shot + OBJ_FLIP) | 0x01);
    Sound_PlayHooked(c, SOUND_DEFLECT);
}

// The tip's drawing walk: from the tip back to the body, every element
// centred on its position and drawn. -1 at the walk's cap or a declined draw.
int draw_chain(native_ctx_t* c, native_regs_t* r, uint32_t tip) {
    uint32_t e = tip;
    for (uint32_t n = 0; e != 0; n++) {
        if (n == ARM_WALK_CAP) return -1;
        const uint32_t frame = rd32(c, e + OBJ_FRAME);
        add_word(c, e + OBJ_Y, s16at(c, e + ARM_ELEM_DRAW_Y) - HALF_TILE * s16at(c, frame));
        add_word(c, e + OBJ_X, s16at(c, e + ARM_ELEM_DRAW_X) - HALF_TILE * s16at(c, frame + 2));
        if (Obj_DrawSprite_Regs(c, r, e) < 0) return -1;
        e = rd32(c, e + ARM_ELEM_PREV);
    }
    return 0;
}

uint32_t spawn(native_ctx_t* c, native_regs_t* r, uint32_t parent, uint32_t handler, uint16_t group, uint32_t param) {
    r->d[0] = Obj_Spawn(c, parent, handler, group, 2, param);
    return r->d[0];
}

}  // namespace

// ---- shared with the arm's weapons ----------------------------------------------------------

int ArmChain_SetUp(native_ctx_t* c, uint32_t elem) {
    const uint32_t rec = rd32(c, elem + OBJ_PARAM);
    const uint32_t parent = rd32(c, elem + OBJ_PARENT);
    wr16(c, elem + OBJ_ANGLE, START_HEADING);
    wr16(c, elem + ARM_ELEM_LENGTH, rd16(c, rec + REC_LENGTH));
    wr32(c, elem + ARM_ELEM_TABLE, rd32(c, rec + REC_TABLE));
    const uint16_t index = rd16(c, parent + ARM_ELEM_INDEX);
    wr16(c, elem + ARM_ELEM_INDEX, index);
    wr16(c, parent + ARM_ELEM_INDEX, uint16_t(index + 1));
    wr32(c, elem + ARM_ELEM_PREV, 0);
    wr32(c, elem + ARM_ELEM_NEXT, 0);
    uint32_t last = parent;
    for (uint32_t n = 0;; n++) {
        const uint32_t after = rd32(c, last + ARM_ELEM_NEXT);
        if (after == 0) break;
        if (n == ARM_WALK_CAP) return -1;
        last = after;
    }
    wr32(c, elem + ARM_ELEM_PREV, last);
    wr32(c, last + ARM_ELEM_NEXT, elem);
    wr32(c, elem + OBJ_HIT_PARTNER, 0);
    wr16(c, elem + OBJ_COLL_FLAGS, 0);
    wr16(c, elem + OBJ_ZOOM, 0);
    wr16(c, elem + OBJ_FLIP, 0);
    wr16(c, elem + BOSS_PART_DRAW_X, 0);
    wr16(c, elem + BOSS_PART_DRAW_Y, 0);
    wr8(c, elem + OBJ_BASE_COLOUR, 0);
    return 0;
}

void ArmChain_SelectDirection(native_ctx_t* c, uint32_t elem, uint32_t table) {
    const uint32_t u = (uint32_t(rd8(c, elem + OBJ_ANGLE)) + 4) & 0xFF;
    const uint32_t i = (u >> 3) & 15;
    const uint32_t box = rd32(c, table) + 4 * i;
    wr16(c, elem + OBJ_BOX_LEFT, uint16_t(s8at(c, box + BOX_LEFT)));
    wr16(c, elem + OBJ_BOX_TOP, uint16_t(s8at(c, box + BOX_TOP)));
    wr16(c, elem + OBJ_BOX_RIGHT, uint16_t(s8at(c, box + BOX_RIGHT)));
    wr16(c, elem + OBJ_BOX_BOTTOM, uint16_t(s8at(c, box + BOX_BOTTOM)));
    const uint32_t rec = table + DIR_RECORDS + DIR_RECORD_SIZE * i;
    wr32(c, elem + OBJ_FRAME, rd32(c, rec));
    uint8_t flip = rd8(c, rec + DIR_FLIP);
    int16_t dx = s8at(c, rec + DIR_DX), dy = s8at(c, rec + DIR_DY);
    if (u >= MIRRORED) {
        flip ^= 0x03;
        dx = int16_t(-dx);
        dy = int16_t(-dy);
    }
    wr8(c, elem + OBJ_FLIP, flip);
    wr16(c, elem + ARM_ELEM_DRAW_X, uint16_t(dx));
    wr16(c, elem + ARM_ELEM_DRAW_Y, uint16_t(dy));
}

void ArmChain_HitDefaults(native_ctx_t* c, uint32_t obj) {
    wr32(c, obj + OBJ_ATTACK, ONE);
    wr32(c, obj + OBJ_HP, ONE);
    wr8(c, obj + OBJ_COLL_FLAGS, rd8(c, obj + OBJ_COLL_FLAGS) | ELEM_COLL_FLAGS);
}

bool ArmChain_Killed(native_ctx_t* c, uint32_t obj) {
    const uint8_t kill = rd8(c, rd32(c, obj + OBJ_PARENT) + ARM_ELEM_KILL);
    wr8(c, obj + ARM_ELEM_KILL, kill);
    if (kill) Obj_Free(c, obj);
    return kill != 0;
}

bool ArmChain_Attached(native_ctx_t* c, uint32_t elem) {
    if (ArmChain_Killed(c, elem)) return false;
    const uint32_t prev = rd32(c, elem + ARM_ELEM_PREV);
    wr32(c, elem + OBJ_X, rd32(c, prev + OBJ_X));
    wr32(c, elem + OBJ_Y, rd32(c, prev + OBJ_Y));
    return true;
}

void ArmChain_Flash(native_ctx_t* c, uint32_t elem) {
    wr8(c, elem + OBJ_HIT_BY, 0);
    Obj_11B06E(c, elem);
    const uint32_t body = rd32(c, rd32(c, elem + OBJ_PARENT) + OBJ_PARENT);
    wr8(c, elem + OBJ_BASE_COLOUR, rd8(c, body + OBJ_COLOUR));
}

void ArmChain_Move(native_ctx_t* c, native_regs_t* r, uint32_t obj, uint32_t angle) {
    native_regs_t m = *r;
    m.a[0] = obj;
    m.d[0] = angle & 0xFF;
    FnAuto_MoveByAngle(c, &m);
    r->d[1] = m.d[1];
}

// ---- links ------------------------------------------------------------------------------------

int Fn_12AA1A(native_ctx_t* c, native_regs_t* r) {
    const uint32_t link = r->a[0];
    if (ArmChain_SetUp(c, link) < 0) return -1;
    ArmChain_HitDefaults(c, link);
    wr16(c, link + ARM_ELEM_BEND, 0);
    wr16(c, link + ARM_ELEM_BEND_STEP, 0);
    const uint16_t index = rd16(c, link + ARM_ELEM_INDEX);
    if (index >= FIRST_GUN_LINK && index <= LAST_GUN_LINK) spawn(c, r, link, ARM_JOINT_GUN, 3, 0);
    if (index == TURRET_LINK) wr32(c, ARM_LINK_4, link);
    Obj_SetState(c, link, ARM_LINK_FRAME);
    return 0;
}

int Fn_12AA8E(native_ctx_t* c, native_regs_t* r) {
    const uint32_t link = r->a[0];
    if (!ArmChain_Attached(c, link)) return 0;
    const uint16_t index = rd16(c, link + ARM_ELEM_INDEX);
    if (index == SECTION_A_HEAD) {
        add_word(c, link + OBJ_X, 1);
        add_word(c, link + OBJ_Y, 2);
        ease_section_head(c, link, ARM_POSE_A);
    } else if (index == SECTION_B_HEAD) {
        wr32(c, ARM_SECTION_B, link);
        ease_section_head(c, link, ARM_POSE_B);
    } else {
        bend_toward_previous(c, link);
    }
    ArmChain_Move(c, r, link, rd8(c, link + OBJ_ANGLE));
    ArmChain_SelectDirection(c, link, rd32(c, link + ARM_ELEM_TABLE));
    ArmChain_Flash(c, link);
    if (index >= SECTION_B_HEAD && index <= SECTION_B_LAST) {
        deflect(c, link, false);
        if (rd8(c, HB.cmd1) & CMD1_SCALES) spawn(c, r, link, ARM_SCALE, 5, rd32(c, link + ARM_ELEM_TABLE));
    }
    Obj_SetState(c, link, ARM_LINK_FRAME);
    return 0;
}

int Fn_12AB7C(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    if (rd8(c, obj + OBJ_HIT_BY) != HIT_BY_SHIP) deflect(c, obj, false);
    return 0;
}

// ---- subroutines ---------------------------------------------------------------------------------

// Where section B would end nine links on from its head, the pose taken as reached.
int Fn_12B17A(native_ctx_t* c, native_regs_t* r) {
    uint32_t e = rd32(c, ARM_SECTION_B);
    uint32_t x = rd32(c, e + OBJ_X), y = rd32(c, e + OBJ_Y);
    uint16_t h = w16(c, ARM_POSE_B), b = w16(c, ARM_POSE_B + POSE_BEND);
    const uint16_t k = w16(c, ARM_POSE_B + POSE_BEND_STEP);
    for (int i = 0; i < 9; i++) {
        e = rd32(c, e + ARM_ELEM_NEXT);
        h = uint16_t(h + b);
        const int32_t length = s16at(c, e + ARM_ELEM_LENGTH);
        x += uint32_t(length * HandBoss_Cosine(c, h >> 8));
        y += uint32_t(length * HandBoss_Sine(c, h >> 8));
        b = uint16_t(b + k);
    }
    r->d[0] = x;
    r->d[1] = y;
    tq_set_low_word(&r->d[2], h);
    return 0;
}

// The byte angle from the point (D0.w, D1.w) toward the target player's box centre.
int Fn_12B1CC(native_ctx_t* c, native_regs_t* r) {
    const uint32_t p = rd32(c, HB.target_player);
    const int16_t cx = int16_t(s16at(c, p + OBJ_X) + (int16_t(s16at(c, p + OBJ_BOX_LEFT) + s16at(c, p + OBJ_BOX_RIGHT)) >> 1));
    const int16_t cy = int16_t(s16at(c, p + OBJ_Y) + (int16_t(s16at(c, p + OBJ_BOX_TOP) + s16at(c, p + OBJ_BOX_BOTTOM)) >> 1));
    const uint32_t a = Obj_Atan2(c, int16_t(int16_t(r->d[0]) - cx), int16_t(int16_t(r->d[1]) - cy));
    r->d[0] = (a - 128) & 0xFF;
    return 0;
}

int Fn_12B386(native_ctx_t* c, native_regs_t* r) { return ArmChain_SetUp(c, r->a[0]); }

// ---- tip -----------------------------------------------------------------------------------------

int Fn_12B204(native_ctx_t* c, native_regs_t* r) {
    const uint32_t tip = r->a[0];
    wr32(c, ARM_TIP, tip);
    if (ArmChain_SetUp(c, tip) < 0) return -1;
    ArmChain_HitDefaults(c, tip);
    Obj_SetState(c, tip, ARM_TIP_FRAME);
    return 0;
}

int Fn_12B236(native_ctx_t* c, native_regs_t* r) {
    const uint32_t tip = r->a[0];
    if (!ArmChain_Attached(c, tip)) return 0;
    bend_toward_previous(c, tip);
    ArmChain_Move(c, r, tip, rd8(c, tip + OBJ_ANGLE));
    ArmChain_SelectDirection(c, tip, rd32(c, tip + ARM_ELEM_TABLE));
    ArmChain_Flash(c, tip);
    if (draw_chain(c, r, tip) < 0) return -1;
    deflect(c, tip, true);
    const uint8_t cmd0 = rd8(c, HB.cmd0);
    if ((cmd0 & CMD0_TIP_SHOTS) && HandBoss_RankFires(c, TIP_RANK_K, TIP_RANK_S)) {
        const uint16_t h = w16(c, tip + OBJ_ANGLE) & 0xFF00;
        spawn(c, r, tip, PROJ_STATE_MEDIUM, 9, h);
        spawn(c, r, tip, PROJ_STATE_MEDIUM, 9, uint16_t(h + TIP_SPREAD));
        spawn(c, r, tip, PROJ_STATE_MEDIUM, 9, uint16_t(h - TIP_SPREAD));
    }
    if (rd8(c, HB.cmd0) & CMD0_GRAB) {
        wr8(c, HB.cmd0, rd8(c, HB.cmd0) & ~CMD0_GRAB);
        spawn(c, r, tip, ARM_GRAB_BEAM, 5, 0);
    }
    if (rd8(c, HB.cmd0) & CMD0_SCALES) spawn(c, r, tip, ARM_SCALE, 5, rd32(c, tip + ARM_ELEM_TABLE));
    Obj_SetState(c, tip, ARM_TIP_FRAME);
    return 0;
}

// ---- rows -----------------------------------------------------------------------------------------

TQ_WRAP_FN(12AA1A)
TQ_WRAP_FN(12AA8E)
TQ_WRAP_FN(12AB7C)
TQ_WRAP_FN(12B17A)
TQ_WRAP_FN(12B1CC)
TQ_WRAP_FN(12B204)
TQ_WRAP_FN(12B236)
TQ_WRAP_FN(12B386)

namespace {

constexpr native_entry_t ROWS[] = {
    TQ_ROW_FN(12AA1A), TQ_ROW_FN(12AA8E), TQ_ROW_FN(12AB7C), TQ_ROW_FN(12B17A), TQ_ROW_FN(12B1CC),
    TQ_ROW_FN(12B204), tq_row(0x12B236, NATIVE_KIND_RTS, rts_Fn_12B236, "Fn 0x12B236 auto", TQ_MASKS_NONE),
    TQ_ROW_FN(12B386),
};

}  // namespace

const tq_native_group_t tq_rows_fn_12AA1A = {"fn_12AA1A", TQ_SUB_HAND_CODED_1, ROWS, std::size(ROWS), nullptr, 0};
