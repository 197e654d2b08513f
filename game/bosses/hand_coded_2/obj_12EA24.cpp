// The body of the boss 0x12CB72: the boss object that heads the chain, the
// members' start and frame, and the drawer at the end of the draw list.
//
// Each member keeps two doubly linked lists in order: the chain (+68/+72),
// fixed once it has joined, along which it follows its predecessor; and the
// draw list (+98/+102), which it re-sorts itself into each frame by depth so
// that the drawer can draw the body farthest first.
#include <algorithm>
#include <array>

#include "game/bosses/hand_coded_1/hand_boss.h"
#include "game/bosses/hand_coded_2/boss_12CB72.h"
#include "game/bosses/hand_coded_2/hand_boss_2.h"
#include "game/bosses/hand_coded_2/obj_12EA24.h"
#include "game/core/collision.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_pool.h"
#include "game/core/sprite.h"
#include "game/objects/obj_13E4EE.h"
#include "game/objects/objects_rom.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {

constexpr const hand_boss_state_t& HB = RAM_HAND_BOSS;

constexpr uint32_t BOSS_WAIT = 0x12EA9E, BOSS_MAIN = 0x12EAD4;
constexpr uint32_t MEMBER_START = 0x12EB0E, MEMBER = 0x12EB90, DRAWER_START = 0x12EDA8, DRAWER = 0x12EE24;
constexpr uint32_t ARM_HOOK = 0x12EF24;
constexpr uint32_t START_RECORDS = 0x131DE6, START_RECORD_SIZE = 8, MEMBERS = 8;
constexpr uint16_t BOSS_WAIT_FRAMES = 4;
constexpr uint32_t OPEN_FRAME = 0x030C74;
constexpr uint32_t ONE = 0x10000;
constexpr uint32_t NEAREST = 0xFFFFFFFF, FARTHEST = 0x7FFFFFFF;  // depths of the list's two ends
constexpr uint32_t POOL_SIZE = OBJ_GROUPS * OBJ_PER_GROUP;        // no list is longer

// Projection.
constexpr int16_t SCREEN_CX = 160, SCREEN_CY = 116;
constexpr uint16_t EYE_DISTANCE = 100;
constexpr uint32_t ZOOM_SCALE = 25500;
enum : uint32_t {  // a frame table entry, 12 bytes
    VIEW_FRAME = 0, VIEW_FLIP = 4, VIEW_DX = 6, VIEW_DY = 7,
    VIEW_LEFT = 8, VIEW_TOP = 9, VIEW_RIGHT = 10, VIEW_BOTTOM = 11, VIEW_SIZE = 12,
};
constexpr int16_t DEPTH_MAX = 4000;

// Credit.
constexpr uint8_t HITTER_BODY = 6;  // a player's ship as the hitter's kind byte
constexpr uint8_t HIT_BY_SHIP = 2;

// Drawer.
constexpr uint8_t DRAWER_COLL_FLAGS = 0x10;
constexpr int16_t DRAWER_TOP = 65, DRAWER_BOTTOM = 104;

uint32_t boss(native_ctx_t* c) { return rd32(c, B12CB72_BOSS_OBJ); }

// Takes the boss object's next index.
void take_index(native_ctx_t* c, uint32_t obj) {
    const uint32_t b = boss(c);
    const uint16_t index = rd16(c, b + B12CB72_INDEX);
    wr16(c, obj + B12CB72_INDEX, index);
    wr16(c, b + B12CB72_INDEX, uint16_t(index + 1));
}

// Joins the end of the chain and, behind the same node, the draw list.
// -1 when the chain does not end within the pool's size.
int link_at_chain_end(native_ctx_t* c, uint32_t obj) {
    for (uint32_t link : {B12CB72_PREV, B12CB72_NEXT, B12CB72_DRAW_PREV, B12CB72_DRAW_NEXT}) wr32(c, obj + link, 0);
    uint32_t last = boss(c);
    for (uint32_t n = 0;; n++) {
        if (n == POOL_SIZE) return -1;
        const uint32_t after = rd32(c, last + B12CB72_NEXT);
        if (after == 0) break;
        last = after;
    }
    wr32(c, obj + B12CB72_PREV, last);
    wr32(c, last + B12CB72_NEXT, obj);
    wr32(c, obj + B12CB72_DRAW_PREV, last);
    wr32(c, last + B12CB72_DRAW_NEXT, obj);
    return 0;
}

// ---- hit sparks -------------------------------------------------------------------------------

struct box_t {
    int16_t x, y, left, right, top, bottom;
};
box_t box_of(native_ctx_t* c, uint32_t obj) {
    return {s16at(c, obj + OBJ_X), s16at(c, obj + OBJ_Y), s16at(c, obj + OBJ_BOX_LEFT),
            s16at(c, obj + OBJ_BOX_RIGHT), s16at(c, obj + OBJ_BOX_TOP), s16at(c, obj + OBJ_BOX_BOTTOM)};
}

// A ship or a bomb puts its spark anywhere in the member's box, a shot at the
// middle of where the two boxes overlap.
bool spark_at_random(native_ctx_t* c, uint32_t obj) {
    return rd8(c, rd32(c, obj + OBJ_HIT_PARTNER) + coll_rec::KIND) == HITTER_BODY ||
           rd8(c, obj + OBJ_HIT_BY) == HIT_BY_SHIP;
}

// A random offset into a side of the box; a side of 0 gives 0.
int16_t into(uint16_t r, int16_t side) { return side == 0 ? 0 : int16_t(r % uint16_t(side)); }

void spark_point(native_ctx_t* c, uint32_t obj, int16_t* x, int16_t* y) {
    const box_t m = box_of(c, obj);
    if (spark_at_random(c, obj)) {
        const uint16_t r1 = HandBoss_Rand(c), r2 = HandBoss_Rand(c);
        *y = int16_t(m.y + m.top + into(r1, int16_t(m.bottom - m.top)));
        *x = int16_t(m.x + m.left + into(r2, int16_t(m.right - m.left)));
        return;
    }
    const box_t h = box_of(c, rd32(c, obj + OBJ_HIT_PARTNER));
    const auto mid = [](int a_lo, int b_lo, int a_hi, int b_hi) {
        return int16_t(int16_t(std::max(a_lo, b_lo) + std::min(a_hi, b_hi)) >> 1);
    };
    *x = mid(int16_t(m.x + m.left), int16_t(h.x + h.left), int16_t(m.x + m.right), int16_t(h.x + h.right));
    *y = mid(int16_t(m.y + m.top), int16_t(h.y + h.top), int16_t(m.y + m.bottom), int16_t(h.y + h.bottom));
}

// The random point is defined only for boxes whose sides are not negative.
bool spark_undefined(native_ctx_t* c, uint32_t obj) {
    if (!HandBoss_SparkComing(c, obj) || !spark_at_random(c, obj)) return false;
    const box_t m = box_of(c, obj);
    return int16_t(m.bottom - m.top) < 0 || int16_t(m.right - m.left) < 0;
}

// ---- depth order ------------------------------------------------------------------------------

int16_t depth(native_ctx_t* c, uint32_t n) { return s16at(c, n + B12CB72_Z3); }
int16_t index_of(native_ctx_t* c, uint32_t n) { return s16at(c, n + B12CB72_INDEX); }

// Whether the draw list runs off both ways from the member within the pool's size.
bool draw_list_ends(native_ctx_t* c, uint32_t obj) {
    uint32_t steps = 0;
    for (uint32_t link : {B12CB72_DRAW_PREV, B12CB72_DRAW_NEXT})
        for (uint32_t n = rd32(c, obj + link); n != 0; n = rd32(c, n + link))
            if (++steps >= POOL_SIZE) return false;
    return true;
}

void unlink(native_ctx_t* c, uint32_t obj) {
    const uint32_t prev = rd32(c, obj + B12CB72_DRAW_PREV), after = rd32(c, obj + B12CB72_DRAW_NEXT);
    wr32(c, prev + B12CB72_DRAW_NEXT, after);
    wr32(c, after + B12CB72_DRAW_PREV, prev);
}

void insert_after(native_ctx_t* c, uint32_t obj, uint32_t at) {
    const uint32_t after = rd32(c, at + B12CB72_DRAW_NEXT);
    wr32(c, obj + B12CB72_DRAW_PREV, at);
    wr32(c, obj + B12CB72_DRAW_NEXT, after);
    wr32(c, after + B12CB72_DRAW_PREV, obj);
    wr32(c, at + B12CB72_DRAW_NEXT, obj);
}

void insert_before(native_ctx_t* c, uint32_t obj, uint32_t at) {
    const uint32_t prev = rd32(c, at + B12CB72_DRAW_PREV);
    wr32(c, obj + B12CB72_DRAW_NEXT, at);
    wr32(c, obj + B12CB72_DRAW_PREV, prev);
    wr32(c, prev + B12CB72_DRAW_NEXT, obj);
    wr32(c, at + B12CB72_DRAW_PREV, obj);
}

// The node the member stops at walking along `link`: the first it does not
// pass, or the end of the list. 0 when the walk does not end.
template <class Passes> uint32_t walk(native_ctx_t* c, uint32_t obj, uint32_t link, Passes passes) {
    uint32_t n = rd32(c, obj + link);
    for (uint32_t steps = 0; steps < POOL_SIZE; steps++) {
        if (!passes(n)) return n;
        const uint32_t beyond = rd32(c, n + link);
        if (beyond == 0) return n;
        n = beyond;
    }
    return 0;
}

// The draw list runs from the nearest-looking head through the members,
// deepest first and of equal depths the higher index first, to the drawer.
int keep_depth_order(native_ctx_t* c, uint32_t obj) {
    const int16_t z = depth(c, obj), i = index_of(c, obj);
    const uint32_t up = walk(c, obj, B12CB72_DRAW_PREV, [&](uint32_t n) {
        return depth(c, n) < z || (depth(c, n) == z && index_of(c, n) <= i);
    });
    if (up == 0) return -1;
    unlink(c, obj);
    insert_after(c, obj, up);
    const uint32_t down = walk(c, obj, B12CB72_DRAW_NEXT, [&](uint32_t n) {
        return depth(c, n) > z || (depth(c, n) == z && index_of(c, n) >= i);
    });
    if (down == 0) return -1;
    unlink(c, obj);
    insert_before(c, obj, down);
    return 0;
}

}  // namespace

int16_t B12CB72_Divide(int32_t x, uint16_t d) {
    const int32_t q = x / int32_t(d);
    return q == int16_t(q) ? int16_t(q) : int16_t(x);
}

void B12CB72_Project(native_ctx_t* c, uint32_t obj) {
    const int16_t z = s16at(c, obj + B12CB72_Z3);
    if (z < 0) return;
    const uint16_t d = uint16_t((z >> 1) + EYE_DISTANCE);
    const int16_t sx = B12CB72_Divide(int32_t(rd32(c, obj + B12CB72_X3)) >> 8, d);
    const int16_t sy = B12CB72_Divide(int32_t(rd32(c, obj + B12CB72_Y3)) >> 8, d);
    wr16(c, obj + OBJ_X, uint16_t(sx + SCREEN_CX));
    wr16(c, obj + OBJ_Y, uint16_t(sy + SCREEN_CY));
    const uint16_t l = uint16_t(ZOOM_SCALE / d);
    const uint8_t zoom = uint8_t(255 - (l & 0xFF));
    wr8(c, obj + OBJ_ZOOM_Y, zoom);
    wr8(c, obj + OBJ_ZOOM_X, zoom);
    if (HandBoss_CanBeHit(c) && rd16(c, ROM_HIT_DEPTHS) <= d && d <= rd16(c, ROM_HIT_DEPTHS + 2))
        Coll_AddEnemyHazard(c, obj);

    const uint16_t view = uint16_t(rd16(c, obj + OBJ_ANGLE) + 8 * sx);
    const uint32_t e = rd32(c, obj + B12CB72_FRAMES) + VIEW_SIZE * rd8(c, MEMBER_ROM_VIEW_FRAMES + (view >> 10));
    wr32(c, obj + OBJ_FRAME, rd32(c, e + VIEW_FRAME));
    wr8(c, obj + OBJ_FLIP, rd8(c, e + VIEW_FLIP));
    const int16_t scale = int16_t(l + 1);
    wr16(c, obj + OBJ_X, uint16_t(rd16(c, obj + OBJ_X) + (int16_t(scale * s8at(c, e + VIEW_DX)) >> 8)));
    wr16(c, obj + OBJ_Y, uint16_t(rd16(c, obj + OBJ_Y) + (int16_t(scale * s8at(c, e + VIEW_DY)) >> 8)));
    wr16(c, obj + OBJ_BOX_LEFT, uint16_t(s8at(c, e + VIEW_LEFT)));
    wr16(c, obj + OBJ_BOX_TOP, uint16_t(s8at(c, e + VIEW_TOP)));
    wr16(c, obj + OBJ_BOX_RIGHT, uint16_t(s8at(c, e + VIEW_RIGHT)));
    wr16(c, obj + OBJ_BOX_BOTTOM, uint16_t(s8at(c, e + VIEW_BOTTOM)));
}

// ---- boss object ------------------------------------------------------------------------------

int Obj_12EA24_Tick(native_ctx_t* c, uint32_t obj) {
    wr32(c, B12CB72_BOSS_OBJ, obj);
    for (uint32_t link : {B12CB72_PREV, B12CB72_NEXT, B12CB72_DRAW_PREV, B12CB72_DRAW_NEXT}) wr32(c, obj + link, 0);
    wr16(c, obj + B12CB72_INDEX, 0);
    wr32(c, obj + B12CB72_Z3, NEAREST);
    for (uint32_t n = 0; n < MEMBERS; n++) Obj_Spawn(c, obj, MEMBER_START, EXPLOSION_GROUP_FIRST, GROUP_PAIR, START_RECORDS + START_RECORD_SIZE * n);
    Obj_Spawn(c, obj, DRAWER_START, EXPLOSION_GROUP_FIRST, GROUP_PAIR, 0);
    wr16(c, obj + OBJ_TIMER, BOSS_WAIT_FRAMES);
    Obj_SetState(c, obj, BOSS_WAIT);
    return 0;
}

int Obj_12EA9E_Tick(native_ctx_t* c, uint32_t obj) {
    if (!B12CB72_WaitOver(c, obj)) {
        Obj_SetState(c, obj, BOSS_WAIT);
        return 0;
    }
    Obj_Spawn(c, obj, ARM_HOOK, EXPLOSION_GROUP_FIRST + 1, 1, 0);
    wr16(c, obj + OBJ_COLL_FLAGS, 0);
    wr8(c, obj + OBJ_COLOUR, 0);
    wr8(c, obj + OBJ_BASE_COLOUR, 0);
    Obj_SetState(c, obj, BOSS_MAIN);
    return 0;
}

// The members' hits flash the boss object, whose colour they all take; the
// lead's screen position is the anchor the parts sit round.
int Obj_12EAD4_Tick(native_ctx_t* c, uint32_t obj) {
    if (rd8(c, HB.mode) & (B12CB72_DYING | B12CB72_LEFT)) {
        Obj_Free(c, obj);
        return 0;
    }
    Obj_11C35E(c, obj);
    const uint32_t lead = rd32(c, obj + B12CB72_NEXT);
    wr32(c, HB.anchor_x, rd32(c, lead + OBJ_X));
    wr32(c, HB.anchor_y, rd32(c, lead + OBJ_Y));
    Obj_SetState(c, obj, BOSS_MAIN);
    return 0;
}

// ---- member -----------------------------------------------------------------------------------

// The parameter is the member's start record {frame set, kind}; a frame set
// is the spacing word followed by the frame table.
int Obj_12EB0E_Tick(native_ctx_t* c, uint32_t obj) {
    const uint32_t rec = rd32(c, obj + OBJ_PARAM);
    wr32(c, obj + B12CB72_KIND, rd32(c, rec + 4));
    const uint32_t set = rd32(c, rec);
    wr16(c, obj + B12CB72_SPACING, rd16(c, set));
    wr32(c, obj + B12CB72_FRAMES, set + 2);
    take_index(c, obj);
    if (link_at_chain_end(c, obj) < 0) return -1;
    wr16(c, obj + OBJ_COLL_FLAGS, 0);
    wr16(c, obj + OBJ_ZOOM, 0);
    wr16(c, obj + OBJ_FLIP, 0);
    wr32(c, obj + OBJ_ATTACK, ONE);
    wr32(c, obj + OBJ_HP, 0);
    wr16(c, obj + OBJ_ANGLE, rd16(c, B12CB72_CHAIN_HEADING));
    wr8(c, obj + B12CB72_ARM_OPEN, 0);
    wr32(c, obj + OBJ_FRAME, ROM_FRAME_BLANK);
    Obj_SetState(c, obj, MEMBER);
    return 0;
}

// The kind steps set +52 bit 1 and clear +53 before the damage and the
// relay: a member takes only damage that another routine writes, and sparks
// come only from hits in the ending.
int Obj_12EB90_Tick(native_ctx_t* c, uint32_t obj) {
    const uint32_t kind = rd32(c, obj + B12CB72_KIND);
    if (!B12CB72_KnownKind(kind) || !draw_list_ends(c, obj)) return -1;
    const uint8_t mode = rd8(c, HB.mode);
    if (mode & B12CB72_ENDING) {
        if (kind != B12CB72_KIND_NECK) B12CB72_SpinAway(c, obj);
    } else if (B12CB72_KindStep(c, obj, kind) < 0) {
        return -1;
    }
    HandBoss2_RelayDamage(c, obj);
    if (spark_undefined(c, obj)) return -1;
    HandBoss_HitSpark(c, obj, spark_point);
    wr8(c, obj + OBJ_HIT_BY, 0);
    wr8(c, obj + OBJ_COLOUR, rd8(c, rd32(c, obj + OBJ_PARENT) + OBJ_COLOUR));

    const int16_t z = s16at(c, obj + B12CB72_Z3);
    if (z < 0) wr16(c, obj + B12CB72_Z3, 0);
    if (z > DEPTH_MAX) wr16(c, obj + B12CB72_Z3, uint16_t(DEPTH_MAX));
    if (keep_depth_order(c, obj) < 0) return -1;
    B12CB72_Project(c, obj);
    if (rd8(c, obj + B12CB72_ARM_OPEN)) wr32(c, obj + OBJ_FRAME, OPEN_FRAME);

    if (mode & B12CB72_DYING) {
        wr32(c, obj + OBJ_PARENT, obj);
        wr32(c, obj + OBJ_PARAM, 4);
        return Obj_13E4EE_Tick(c, obj);
    }
    if (mode & B12CB72_LEFT) {
        Obj_Free(c, obj);
        return 0;
    }
    Obj_SetState(c, obj, MEMBER);
    return 0;
}

// ---- drawer -----------------------------------------------------------------------------------

int Obj_12EDA8_Tick(native_ctx_t* c, uint32_t obj) {
    take_index(c, obj);
    if (link_at_chain_end(c, obj) < 0) return -1;
    wr32(c, obj + B12CB72_Z3, FARTHEST);
    wr32(c, obj + OBJ_FRAME, ROM_FRAME_BLANK);
    wr8(c, obj + OBJ_COLOUR, 0);
    wr16(c, obj + OBJ_COLL_FLAGS, 0);
    wr8(c, obj + OBJ_COLL_FLAGS, DRAWER_COLL_FLAGS);
    wr16(c, obj + OBJ_BOX_TOP, uint16_t(DRAWER_TOP));
    wr16(c, obj + OBJ_BOX_BOTTOM, uint16_t(DRAWER_BOTTOM));
    wr32(c, obj + OBJ_ATTACK, ONE);
    wr32(c, obj + OBJ_HP, 0);
    Obj_SetState(c, obj, DRAWER);
    return 0;
}

// Draws the list from behind the head up to itself, which it leaves out.
int Obj_12EE24_Tick(native_ctx_t* c, uint32_t obj) {
    if (rd8(c, HB.mode) & (B12CB72_DYING | B12CB72_LEFT)) {
        Obj_Free(c, obj);
        return 0;
    }
    uint32_t n = rd32(c, boss(c) + B12CB72_DRAW_NEXT);
    for (uint32_t steps = 0; rd32(c, n + B12CB72_DRAW_NEXT) != 0; steps++) {
        if (steps == POOL_SIZE || Obj_DrawSprite(c, n) < 0) return -1;
        n = rd32(c, n + B12CB72_DRAW_NEXT);
    }
    Obj_SetState(c, obj, DRAWER);
    return 0;
}

// ---- rows -------------------------------------------------------------------------------------

TQ_WRAP_OBJ(12EA24, Obj_12EA24_Tick)
TQ_WRAP_OBJ(12EA9E, Obj_12EA9E_Tick)
TQ_WRAP_OBJ(12EAD4, Obj_12EAD4_Tick)
TQ_WRAP_OBJ(12EB0E, Obj_12EB0E_Tick)
TQ_WRAP_OBJ(12EB90, Obj_12EB90_Tick)
TQ_WRAP_OBJ(12EDA8, Obj_12EDA8_Tick)
TQ_WRAP_OBJ(12EE24, Obj_12EE24_Tick)

namespace {

constexpr native_entry_t ROWS[] = {
    TQ_ROW_OBJ(12EA24), TQ_ROW_OBJ(12EA9E), TQ_ROW_OBJ(12EAD4), TQ_ROW_OBJ(12EB0E),
    TQ_ROW_OBJ(12EB90), TQ_ROW_OBJ(12EDA8), TQ_ROW_OBJ(12EE24),
};

}  // namespace

const tq_native_group_t tq_rows_obj_12EA24 = {"obj_12EA24", TQ_SUB_HAND_CODED_2, ROWS, std::size(ROWS), nullptr, 0};
