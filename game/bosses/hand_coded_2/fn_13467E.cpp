// The parts of the jointed boss. A part starts from its ROM part record:
// the init code names its type (starting direction, spawned child part or
// extra hit box), the behaviour code its frame routine, and a base its
// frame records. Every frame a part places itself from its joint word (a
// root at the anchor, a child at its parent's per-frame offset), runs its
// behaviour, draws itself with the rows and columns off the screen left out,
// and joins the collision lists. An extra hit box follows a part with a box
// chosen by the part's frame.
#include <array>

#include "game/bosses/hand_coded_1/hand_boss.h"
#include "game/bosses/hand_coded_2/boss_133720.h"
#include "game/bosses/hand_coded_2/fn_13467E.h"
#include "game/core/collision.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/sprite.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {

constexpr const hand_boss_state_t& HB = RAM_HAND_BOSS;

constexpr uint32_t PART_START = 0x13467E, PART_FRAME = 0x1346B6, BOX_START = 0x134844, BOX_FRAME = 0x13486A;
constexpr uint16_t PARTS_GROUP = EXPLOSION_GROUP_FIRST, PARTS_GROUPS = GROUP_PAIR;

// The part record in ROM, 14 bytes.
enum : uint32_t { REC_INIT = 0, REC_BEHAVIOUR = 4, REC_FRAMES = 8, REC_FLAGS = 12 };
// A frame record, 16 bytes.
enum : uint32_t {
    FR_SPRITE = 0, FR_DX = 4, FR_DY = 6, FR_LEFT = 8, FR_TOP = 10, FR_RIGHT = 12, FR_BOTTOM = 14, FR_SIZE = 16,
};
constexpr uint8_t MIRRORED = 0x01;

// +52 bits.
constexpr uint8_t NO_DAMAGE = 0x02, SHIELD = 0x04, NOT_HOMED = 0x08, CORE = 0x10;

constexpr int16_t SCREEN_W = 320, SCREEN_H = 232, CELL = 16;

uint32_t parent_of(native_ctx_t* c, uint32_t obj) { return rd32(c, obj + OBJ_PARENT); }

// ---- start ---------------------------------------------------------------------------------------

constexpr uint16_t KEEP = 0xFFFF;  // the direction +32 stays as it was

struct part_type_t {
    uint32_t init;
    uint16_t direction;
    enum class Extra : uint8_t { none, speed0, spin10, spin20, spin0, core, shield } extra;
    uint32_t child_record;  // 0: none
    bool hit_box;
};
using Extra = part_type_t::Extra;

constexpr part_type_t PART_TYPES[] = {
    {0x1352FE, KEEP, Extra::core, 0, false},
    {0x135340, 0x8000, Extra::speed0, 0x1361AE, false},
    {0x13536A, 0x8000, Extra::speed0, 0x1361BC, false},
    {0x135446, 0x4000, Extra::speed0, 0, false},
    {0x135452, 0x4000, Extra::speed0, 0, false},
    {0x1354CA, KEEP, Extra::spin10, 0, false},
    {0x135554, KEEP, Extra::spin20, 0, false},
    {0x1355DE, 0xA000, Extra::none, 0x13641E, false},
    {0x135604, 0xA000, Extra::none, 0x13642C, false},
    {0x1356C2, 0x4000, Extra::none, 0, false},
    {0x1356CA, 0x4000, Extra::none, 0, false},
    {0x135762, 0xA000, Extra::none, 0x136676, false},
    {0x135788, 0xA000, Extra::none, 0x136684, false},
    {0x135846, 0x6000, Extra::none, 0x1367A2, false},
    {0x13586C, 0x6000, Extra::none, 0x1367B0, false},
    {0x13594A, 0x4000, Extra::none, 0, true},
    {0x135970, 0x4000, Extra::none, 0, true},
    {0x135A98, KEEP, Extra::spin0, 0, false},
    {0x135C7A, KEEP, Extra::spin0, 0, false},
    {0x135B3C, KEEP, Extra::shield, 0, false},
    {0x135E1C, 0xC000, Extra::none, 0, false},
    {0x135CE8, KEEP, Extra::none, 0, false},
    {0x136006, KEEP, Extra::none, 0, false},
};

constexpr const part_type_t* part_type(uint32_t init) {
    for (const part_type_t& t : PART_TYPES)
        if (t.init == init) return &t;
    return nullptr;
}

// ---- placement -------------------------------------------------------------------------------------

enum class Joint : uint8_t {
    root_60_A0,  // legs: 0x6000-0xA000, frame by the angle from 0x6000
    root_40_C0,  // arms: 0x4000-0xC000, frame by the angle from 0x4000
    knee,        // at most 0x8000, chained
    middle,      // 0x4000-0xC000, chained
    tip,         // 0-0x6000 as a signed word, chained, takes the tips' colour
};
struct placement_t {
    uint32_t code;
    uint32_t joint;
    Joint kind;
};
constexpr placement_t PLACEMENTS[] = {
    {0x135394, B133720_LIMB5_ROOT, Joint::root_60_A0}, {0x1353E0, B133720_LIMB6_ROOT, Joint::root_60_A0},
    {0x13562A, B133720_LIMB3_ROOT, Joint::root_60_A0}, {0x135676, B133720_LIMB4_ROOT, Joint::root_60_A0},
    {0x1357AE, B133720_LIMB1_ROOT, Joint::root_40_C0}, {0x1357FA, B133720_LIMB2_ROOT, Joint::root_40_C0},
    {0x13545E, B133720_LIMB5_KNEE, Joint::knee},       {0x135494, B133720_LIMB6_KNEE, Joint::knee},
    {0x1356D2, B133720_LIMB3_KNEE, Joint::knee},       {0x135708, B133720_LIMB4_KNEE, Joint::knee},
    {0x135892, B133720_LIMB1_MID, Joint::middle},      {0x1358CC, B133720_LIMB2_MID, Joint::middle},
    {0x135996, B133720_LIMB1_TIP, Joint::tip},         {0x1359CE, B133720_LIMB2_TIP, Joint::tip},
};

uint16_t clamp_word(uint16_t w, uint16_t lo, uint16_t hi) { return w < lo ? lo : w > hi ? hi : w; }

// The frame index of a root part from its clamped angle.
uint8_t clamp_part_60_A0(uint16_t w) { return uint8_t(((w >> 8) - 0x60) >> 3); }
uint8_t clamp_part_40_C0(uint16_t w) { return uint8_t(((w >> 8) - 0x40) >> 3); }

// The 68k subroutine 0x135A4A: a child's frame by the sharper of its own and
// its parent's angle, and its place at the end of the parent's frame.
uint8_t chain(native_ctx_t* c, uint32_t obj, uint32_t table, uint8_t base) {
    const uint32_t parent = parent_of(c, obj);
    const uint8_t own = rd8(c, obj + OBJ_ANGLE), theirs = rd8(c, parent + OBJ_ANGLE);
    const uint8_t index = uint8_t(((own < theirs ? own : theirs) - base) >> 3) & 31;
    const uint32_t at = table + 4 * uint32_t(rd8(c, parent + B133720_PART_FRAME_INDEX));
    wr16(c, obj + BOSS_PART_X, uint16_t(rd16(c, at) + rd16(c, parent + BOSS_PART_X)));
    wr16(c, obj + BOSS_PART_Y, uint16_t(rd16(c, at + 2) + rd16(c, parent + BOSS_PART_Y)));
    return index;
}

// The joint word is clamped where it lies, so the pose controller's word
// itself stays in the part's range.
void place(native_ctx_t* c, uint32_t obj, const placement_t& p) {
    uint16_t w = rd16(c, p.joint);
    switch (p.kind) {
    case Joint::root_60_A0: w = clamp_word(w, 0x6000, 0xA000); break;
    case Joint::root_40_C0:
    case Joint::middle: w = clamp_word(w, 0x4000, 0xC000); break;
    case Joint::knee: w = clamp_word(w, 0, 0x8000); break;
    case Joint::tip: w = int16_t(w) < 0 ? 0 : clamp_word(w, 0, 0x6000); break;
    }
    wr16(c, p.joint, w);
    wr16(c, obj + OBJ_ANGLE, w);
    uint8_t index = 0;
    switch (p.kind) {
    case Joint::root_60_A0: index = clamp_part_60_A0(w); break;
    case Joint::root_40_C0: index = clamp_part_40_C0(w); break;
    case Joint::knee: index = chain(c, obj, JOINT_PART_ROM_KNEE_OFFSETS, 0); break;
    case Joint::middle: index = chain(c, obj, JOINT_PART_ROM_MIDDLE_OFFSETS, 0x40); break;
    case Joint::tip:
        wr8(c, obj + OBJ_COLOUR, rd8(c, B133720_TIP_COLOUR));
        index = chain(c, obj, JOINT_PART_ROM_TIP_OFFSETS, 0);
        break;
    }
    wr8(c, obj + B133720_PART_FRAME_INDEX, index);
    wr32(c, obj + OBJ_FRAME, rd32(c, obj + B133720_PART_FRAMES) + FR_SIZE * index);
}

// Stretching parts: their drop below the anchor grows as the boss rises
// above y 116, up to 64 pixels shifted down.
struct stretch_t {
    uint32_t code;
    uint32_t list;
    uint8_t shift;
};
constexpr stretch_t STRETCHES[] = {
    {0x1354D2, 0x13553A, 3}, {0x135506, 0x13553A, 3}, {0x13555C, 0x1355C4, 2}, {0x135590, 0x1355C4, 2}};
constexpr int16_t STRETCH_FROM_Y = 116, STRETCH_MOST = 64;

int stretch(native_ctx_t* c, uint32_t obj, const stretch_t& s) {
    if (Obj_Animate(c, obj, s.list) < 0) return -1;
    wr32(c, obj + OBJ_FRAME, rd32(c, obj + B133720_PART_FRAMES) + rd32(c, obj + OBJ_FRAME));
    int16_t drop = int16_t(STRETCH_FROM_Y - HandBoss_AnchorY(c));
    if (drop > STRETCH_MOST) drop = STRETCH_MOST;
    wr16(c, obj + BOSS_PART_DRAW_Y, uint16_t(drop >> s.shift));
    return 0;
}

// 0 when the code is a placement or stretching code and ran, -1 when it
// declined, 1 when the code is another.
int placement_behaviour(native_ctx_t* c, uint32_t obj, uint32_t code) {
    for (const placement_t& p : PLACEMENTS)
        if (p.code == code) {
            place(c, obj, p);
            return 0;
        }
    for (const stretch_t& s : STRETCHES)
        if (s.code == code) return stretch(c, obj, s);
    return 1;
}

// ---- drawing ---------------------------------------------------------------------------------------

// The frame record's sprite, offsets and box; mirrored parts have their box
// turned within the frame's width and are placed by their right edge.
void apply_frame_record(native_ctx_t* c, uint32_t obj) {
    const uint32_t rec = rd32(c, obj + OBJ_FRAME);
    const uint32_t sprite = rd32(c, rec + FR_SPRITE);
    wr32(c, obj + OBJ_FRAME, sprite);
    wr16(c, obj + BOSS_PART_X, uint16_t(rd16(c, obj + BOSS_PART_X) + rd16(c, rec + FR_DX)));
    wr16(c, obj + BOSS_PART_Y, uint16_t(rd16(c, obj + BOSS_PART_Y) + rd16(c, rec + FR_DY)));
    wr16(c, obj + OBJ_BOX_LEFT, rd16(c, rec + FR_LEFT));
    wr16(c, obj + OBJ_BOX_TOP, rd16(c, rec + FR_TOP));
    wr16(c, obj + OBJ_BOX_RIGHT, rd16(c, rec + FR_RIGHT));
    wr16(c, obj + OBJ_BOX_BOTTOM, rd16(c, rec + FR_BOTTOM));
    const uint8_t mirrored = rd8(c, obj + B133720_PART_FLAGS) & MIRRORED;
    wr8(c, obj + OBJ_FLIP, mirrored);
    int16_t x = s16at(c, obj + BOSS_PART_X);
    if (mirrored) {
        const uint16_t w = uint16_t(rd16(c, sprite + 2) * CELL);
        const uint16_t left = rd16(c, obj + OBJ_BOX_LEFT), right = rd16(c, obj + OBJ_BOX_RIGHT);
        wr16(c, obj + OBJ_BOX_LEFT, uint16_t(w - right - 1));
        wr16(c, obj + OBJ_BOX_RIGHT, uint16_t(w - left - 1));
        x = int16_t(-x - w);
    }
    wr16(c, obj + OBJ_X, uint16_t(HandBoss_AnchorX(c) + x));
    wr16(c, obj + OBJ_Y, uint16_t(HandBoss_AnchorY(c) + s16at(c, obj + BOSS_PART_Y)));
}

// Draws the rows and columns of the grid frame that can be on the screen.
// True when something was drawn; -1 in *result when the draw declined.
bool draw_clipped(native_ctx_t* c, uint32_t obj, int* result) {
    *result = 0;
    const uint32_t sprite = rd32(c, obj + OBJ_FRAME);
    int16_t x = s16at(c, obj + OBJ_X), y = s16at(c, obj + OBJ_Y);
    int16_t rows = s16at(c, sprite), columns = s16at(c, sprite + 2);
    if (y >= SCREEN_H) return false;
    if (y < -CELL) {
        const int16_t drop = int16_t((-CELL - y) >> 4);
        rows = int16_t(rows - drop);
        y = int16_t(y + drop * CELL);
        if (rows <= 0) return false;
    }
    if (rd8(c, obj + OBJ_FLIP) & MIRRORED) {
        const int16_t right = int16_t(x + columns * CELL);
        if (right < -(CELL - 1)) return false;
        if (right > SCREEN_W) {
            columns = int16_t(columns - ((right - SCREEN_W) >> 4));
            if (columns <= 0) return false;
        }
    } else {
        if (x > SCREEN_W - 1) return false;
        if (x < -CELL) {
            const int16_t drop = int16_t((-CELL - x) >> 4);
            x = int16_t(x + drop * CELL);
            columns = int16_t(columns - drop);
            if (columns <= 0) return false;
        }
    }
    wr16(c, obj + OBJ_X, uint16_t(x));
    wr16(c, obj + OBJ_Y, uint16_t(y));
    *result = Obj_DrawSpriteSub(c, obj, uint16_t(columns), uint16_t(rows), 3);
    return *result == 0;
}

}  // namespace

// ---- part start ----------------------------------------------------------------------------------------

int Fn_13467E(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    const uint32_t rec = rd32(c, obj + OBJ_PARAM);
    const part_type_t* t = part_type(rd32(c, rec + REC_INIT));
    if (!t) return -1;
    Obj_ResetFields(c, obj);
    wr16(c, obj + OBJ_ATTACK, 1);
    wr8(c, obj + OBJ_BASE_COLOUR, 0);
    wr8(c, obj + OBJ_COLL_FLAGS, rd8(c, obj + OBJ_COLL_FLAGS) | NO_DAMAGE | NOT_HOMED);
    wr32(c, obj + B133720_PART_BEHAVIOUR, rd32(c, rec + REC_BEHAVIOUR));
    wr32(c, obj + B133720_PART_FRAMES, rd32(c, rec + REC_FRAMES));
    wr8(c, obj + B133720_PART_FLAGS, rd8(c, rec + REC_FLAGS));
    if (t->direction != KEEP) wr16(c, obj + OBJ_ANGLE, t->direction);
    const uint8_t flags = rd8(c, obj + OBJ_COLL_FLAGS);
    switch (t->extra) {
    case Extra::none: break;
    case Extra::speed0: wr8(c, obj + OBJ_SPEED, 0); break;
    case Extra::spin10: wr16(c, obj + OBJ_ANIM_TIMER, 10); break;
    case Extra::spin20: wr16(c, obj + OBJ_ANIM_TIMER, 20); break;
    case Extra::spin0: wr16(c, obj + OBJ_ANIM_TIMER, 0); break;
    case Extra::core: wr8(c, obj + OBJ_COLL_FLAGS, uint8_t((flags & ~(NO_DAMAGE | NOT_HOMED)) | CORE)); break;
    case Extra::shield:
        wr8(c, obj + OBJ_COLL_FLAGS, uint8_t((flags & ~NO_DAMAGE) | SHIELD));
        wr16(c, obj + OBJ_HP, 100);
        wr8(c, obj + B133720_PART_SHIELD_HIT, 0);
        break;
    }
    if (t->child_record) r->d[0] = Obj_Spawn(c, obj, PART_START, PARTS_GROUP, PARTS_GROUPS, t->child_record);
    if (t->hit_box) r->d[0] = Obj_Spawn(c, obj, BOX_START, PARTS_GROUP, PARTS_GROUPS, JOINT_PART_ROM_BOX_TABLE);
    Obj_SetState(c, obj, PART_FRAME);
    return 0;
}

// ---- part frame --------------------------------------------------------------------------------------

int Fn_1346B6(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    const uint8_t kill = rd8(c, parent_of(c, obj) + B133720_PART_KILL);
    wr8(c, obj + B133720_PART_KILL, kill);
    if (kill) {
        Obj_Free(c, obj);
        return 0;
    }
    for (uint32_t f : {BOSS_PART_X, BOSS_PART_Y, BOSS_PART_DRAW_X, BOSS_PART_DRAW_Y}) wr16(c, obj + f, 0);

    const uint32_t code = rd32(c, obj + B133720_PART_BEHAVIOUR);
    b133720_behaviour_t done;
    int ran = placement_behaviour(c, obj, code);
    if (ran == 1) ran = B133720_RunPartBehaviour(c, obj, code, &done);
    if (ran != 0) return -1;
    if (done.spawned) r->d[0] = done.spawn_result;

    apply_frame_record(c, obj);
    const uint16_t x = rd16(c, obj + OBJ_X), y = rd16(c, obj + OBJ_Y);
    wr16(c, obj + OBJ_X, uint16_t(x + rd16(c, obj + BOSS_PART_DRAW_X)));
    wr16(c, obj + OBJ_Y, uint16_t(y + rd16(c, obj + BOSS_PART_DRAW_Y)));
    int drawn = 0;
    if (draw_clipped(c, obj, &drawn)) Obj_DrawSpriteResults(c, r, obj);
    if (drawn < 0) return -1;
    wr16(c, obj + OBJ_X, x);
    wr16(c, obj + OBJ_Y, y);

    if (HandBoss_CanBeHit(c) && rd32(c, obj + OBJ_BOX_TOP) != 0) Coll_AddEnemyHazard_Regs(c, r, obj);
    // Sound RAM is not undone by a decline: the behaviour's sound goes out
    // once the draw can no longer decline.
    if (done.sound) Sound_PlayHooked(c, done.sound);
    return 0;
}

// ---- extra hit box ---------------------------------------------------------------------------------

int Fn_134844(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    Obj_ResetFields(c, obj);
    wr16(c, obj + OBJ_ATTACK, 1);
    wr16(c, obj + OBJ_HP, 1);
    wr8(c, obj + OBJ_COLL_FLAGS, rd8(c, obj + OBJ_COLL_FLAGS) | NO_DAMAGE | NOT_HOMED);
    Obj_SetState(c, obj, BOX_FRAME);
    return 0;
}

int Fn_13486A(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    const uint32_t parent = parent_of(c, obj);
    const uint8_t kill = rd8(c, parent + B133720_PART_KILL);
    wr8(c, obj + B133720_PART_KILL, kill);
    if (kill) {
        Obj_Free(c, obj);
        return 0;
    }
    wr16(c, obj + OBJ_X, rd16(c, parent + OBJ_X));
    wr16(c, obj + OBJ_Y, rd16(c, parent + OBJ_Y));
    const uint32_t box = rd32(c, obj + OBJ_PARAM) + 8 * uint32_t(rd8(c, parent + B133720_PART_FRAME_INDEX));
    uint16_t left = rd16(c, box), right = rd16(c, box + 4);
    if (rd8(c, parent + B133720_PART_FLAGS)) {
        const uint16_t w = uint16_t(rd16(c, rd32(c, parent + OBJ_FRAME) + 2) * CELL);
        const uint16_t was_left = left;
        left = uint16_t(w - right - 1);
        right = uint16_t(w - was_left - 1);
    }
    wr16(c, obj + OBJ_BOX_LEFT, left);
    wr16(c, obj + OBJ_BOX_TOP, rd16(c, box + 2));
    wr16(c, obj + OBJ_BOX_RIGHT, right);
    wr16(c, obj + OBJ_BOX_BOTTOM, rd16(c, box + 6));
    if (HandBoss_CanBeHit(c) && rd32(c, obj + OBJ_BOX_TOP) != 0) Coll_AddEnemyHazard_Regs(c, r, obj);
    return 0;
}

// ---- rows -----------------------------------------------------------------------------------------

TQ_WRAP_FN(13467E)
TQ_WRAP_FN(1346B6)
TQ_WRAP_FN(134844)
TQ_WRAP_FN(13486A)

namespace {

constexpr native_entry_t ROWS[] = {TQ_ROW_FN(13467E), TQ_ROW_FN(1346B6), TQ_ROW_FN(134844), TQ_ROW_FN(13486A)};

}  // namespace

const tq_native_group_t tq_rows_fn_13467E = {"fn_13467E", TQ_SUB_HAND_CODED_2, ROWS, std::size(ROWS), nullptr, 0};
