// The two-form boss's arm: five links hung from a root that rides on the
// body. Each frame the root feeds a drive angle in at the tip and passes it
// down the chain with damping, each link's bend kept within reach of its
// neighbour's, then hangs the links one after another at fixed distances
// along the sum of their angles. The links are shields: they take no damage,
// hurt the ship, throw sparks when shot and wobble while the arm is at rest.
// The words of the chain in the boss block are those of the hanging chain.
#include <array>

#include "game/bosses/scripted/chain_boss.h"
#include "game/bosses/scripted/obj_186326.h"
#include "game/bosses/scripted/script_boss.h"
#include "game/core/collision.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/sprite.h"
#include "native/tq_native_groups.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

int Obj_186326_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_186388_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_186406_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_186482_Tick(native_ctx_t* ctx, uint32_t obj);

namespace {

constexpr uint16_t LINKS = 5, LAST_LINK = LINKS - 1, GROUP_LINKS = 3, GROUP_SPARK = 11;
constexpr uint32_t LINK_PARAM = 0xFFFF0000;
constexpr uint16_t BEND_SHIFT = 3, BEND_FULL = 512;
// A pin index below 0 sends the bend pass round the ring, as many links as
// the words ask; a longer walk than this is left to the 68k.
constexpr uint32_t BEND_WALK_CAP = 256;
constexpr uint16_t ROOT_LENGTH = 0x4000;  // 64 pixels to the first link
constexpr int16_t MOUNT_X = 60, MOUNT_Y = 17, MOUNT_X_FORMED = 43, MOUNT_Y_FORMED = 30;

// Fields of the links besides the chain's.
constexpr uint32_t ALT_POSE = 12;  // u8
constexpr uint32_t DEPTH = 88;     // s32, the root's
constexpr uint8_t LINK_HIT_FLAGS = 26;  // no damage, never a homing target
constexpr uint32_t ONE = 0x10000;
constexpr uint16_t SPARK_CHANCE = 5;

bool ended(native_ctx_t* c, uint32_t obj) {
    if (s16at(c, SB_PHASE) != SB_PHASE_END) return false;
    Obj_Free(c, obj);
    return true;
}

// The drive fed in at the tip: the body's angle byte says which way, or
// with none the tip straightens by the side it bends to.
int16_t drive_input(native_ctx_t* c, uint32_t tip, int16_t v) {
    const uint8_t dir = rd8(c, CB_BEND_DIR);
    if (dir == 0) return ChainBoss_Straighten(c, tip, v);
    return (dir & 0x80) ? v : int16_t(-v);
}

}  // namespace

int Obj_186326_Tick(native_ctx_t* c, uint32_t obj) {
    uint32_t previous = obj;
    for (uint16_t n = LINKS; n-- > 0;) {
        const uint32_t link = Obj_Spawn(c, obj, TWO_FORM_ARM_STATE_LINK_START, GROUP_LINKS, 2, LINK_PARAM | n);
        wr32(c, previous + CB_PREV, link);
        wr32(c, link + CB_NEXT, previous);
        previous = link;
    }
    wr32(c, obj + CB_NEXT, previous);
    wr32(c, previous + CB_PREV, obj);
    wr16(c, obj + OBJ_REL_X, uint16_t(MOUNT_X));
    wr16(c, obj + OBJ_REL_Y, uint16_t(MOUNT_Y));
    wr16(c, obj + CB_LENGTH, ROOT_LENGTH);
    for (const uint32_t f : {CB_ANGLE_OFFSET, CB_SPIN, CB_BEND}) wr16(c, obj + f, 0);
    Obj_SetState(c, obj, TWO_FORM_ARM_STATE_ROOT);
    return 0;
}

int Obj_186388_Tick(native_ctx_t* c, uint32_t obj) {
    if (ended(c, obj)) return 0;
    if (rd8(c, SB_CTL_BITS) & SB_CTL_EVENT) {
        wr16(c, obj + OBJ_REL_X, uint16_t(MOUNT_X_FORMED));
        wr16(c, obj + OBJ_REL_Y, uint16_t(MOUNT_Y_FORMED));
    }
    const uint32_t body = rd32(c, obj + OBJ_PARENT);
    ScriptBoss_FollowParent(c, obj);
    wr16(c, obj + OBJ_ZOOM, rd16(c, body + OBJ_ZOOM));
    wr32(c, obj + DEPTH, rd32(c, body + DEPTH));
    wr16(c, CB_LAST_LINK, LAST_LINK);
    wr16(c, CB_BEND_FULL, BEND_FULL);
    wr16(c, CB_BEND_SHIFT, BEND_SHIFT);

    const int16_t walk = int16_t(LAST_LINK - rd16(c, CB_PIN_INDEX));
    if (walk >= 0) {
        if (uint32_t(walk) + 1 > BEND_WALK_CAP) return -1;
        const int16_t v = (rd8(c, SB_FLAGS_EXT) & SB_EXT_TWO_FORM) ? s16at(c, CB_BEND_FULL)
                                                                   : int16_t(s16at(c, CB_BEND_STEP) >> BEND_SHIFT);
        wr16(c, CB_BEND_STEP, uint16_t(v));
        const uint32_t tip = rd32(c, obj + CB_PREV);
        ChainBoss_BendPass(c, tip, uint32_t(walk) + 1, CB_PREV, drive_input(c, tip, v), BEND_SHIFT);
    }
    ChainBoss_Place(c, obj);
    Obj_SetState(c, obj, TWO_FORM_ARM_STATE_ROOT);
    return 0;
}

int Obj_186406_Tick(native_ctx_t* c, uint32_t obj) {
    const uint16_t n = uint16_t(rd32(c, obj + OBJ_PARAM));
    wr8(c, obj + CB_LINK_INDEX, uint8_t(n));
    for (const uint32_t f : {CB_LENGTH, CB_ANGLE_OFFSET, CB_SPIN, CB_BEND}) wr16(c, obj + f, 0);
    const uint32_t rec = TWO_FORM_ARM_ROM_LINKS + 16 * uint32_t(n);
    if (ScriptBoss_StartAnim(c, obj, rd32(c, rec)) < 0) return -1;
    wr32(c, obj + OBJ_BOX_LEFT, rd32(c, rec + 4));
    wr32(c, obj + OBJ_BOX_TOP, rd32(c, rec + 8));
    wr8(c, obj + CB_LENGTH, rd8(c, rec + 12));
    wr8(c, obj + CB_ANGLE_OFFSET, rd8(c, rec + 13));
    wr8(c, obj + CB_SPIN, rd8(c, rec + 14));
    wr8(c, obj + ALT_POSE, rd8(c, rec + 15));
    wr16(c, obj + OBJ_FLIP, 0);
    wr8(c, obj + OBJ_HIT_BY, 0);
    wr8(c, obj + OBJ_COLL_FLAGS, LINK_HIT_FLAGS);
    wr32(c, obj + OBJ_HP, ONE);
    wr32(c, obj + OBJ_ATTACK, ONE);
    Obj_SetState(c, obj, TWO_FORM_ARM_STATE_LINK);
    return 0;
}

int Obj_186482_Tick(native_ctx_t* c, uint32_t obj) {
    if (ended(c, obj)) return 0;
    const uint8_t ctl = rd8(c, SB_CTL_BITS);
    if (ctl & SB_CTL_EVENT) wr8(c, obj + CB_SPIN, rd8(c, obj + ALT_POSE));
    if (!(ctl & SB_CTL_SCRIPTED)) {
        Coll_AddTarget(c, obj);
        Coll_AddHazard(c, obj);
    }
    wr16(c, obj + OBJ_X, rd16(c, obj + OBJ_WORLD_X));
    wr16(c, obj + OBJ_Y, rd16(c, obj + OBJ_WORLD_Y));
    if (Obj_AnimTick(c, obj, rd16(c, obj + OBJ_ANIM_TYPE)) < 0) return -1;
    sprite_centre(c, obj);
    ChainBoss_Wobble(c, obj, rd8(c, obj + CB_LINK_INDEX));
    const uint32_t root = rd32(c, obj + OBJ_PARENT);
    wr32(c, obj + DEPTH, rd32(c, root + DEPTH));
    wr16(c, obj + OBJ_ZOOM, rd16(c, root + OBJ_ZOOM));
    Obj_BossMapScreenPos(c, obj);
    if (rd8(c, obj + OBJ_HIT_BY) != 0 && Obj_RandRange(c, SPARK_CHANCE) == 0)
        Obj_Spawn(c, obj, OBJ_STATE_SPARK, GROUP_SPARK, 1, 0);
    wr8(c, obj + OBJ_COLOUR, rd8(c, SB_BODY_COLOUR));
    wr8(c, obj + OBJ_HIT_BY, 0);
    if (Obj_DrawSprite(c, obj) < 0) return -1;
    Obj_SetState(c, obj, TWO_FORM_ARM_STATE_LINK);
    return 0;
}

TQ_WRAP_OBJ(186326, Obj_186326_Tick)
TQ_WRAP_OBJ(186388, Obj_186388_Tick)
TQ_WRAP_OBJ(186406, Obj_186406_Tick)
TQ_WRAP_OBJ(186482, Obj_186482_Tick)

namespace {

constexpr native_entry_t ROWS[] = {
    TQ_ROW_OBJ(186326), TQ_ROW_OBJ(186388), TQ_ROW_OBJ(186406), TQ_ROW_OBJ(186482),
};

}  // namespace

const tq_native_group_t tq_rows_obj_186326 = {"obj_186326", TQ_SUB_SCRIPTED, ROWS, std::size(ROWS), nullptr, 0};
