// The starts of the script-driven zone enemies. A kind is started by a
// placement start, which puts the new object beside its parent (often with
// an appearance flash) on its first frame, and a timed start, which waits,
// loads the kind's parameter record, animation and list script, names the
// kind step and hands the object to one of the shared bodies. The steps are
// written once below; the plain starts are rows of data, the others short
// routines made of the same steps.
#include <array>

#include "game/bosses/scripted/fn_17BEC8.h"
#include "game/bosses/scripted/script_boss.h"
#include "game/bosses/scripted/script_enemy.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/sounds.h"
#include "game/objects/objects_ram.h"
#include "native/tq_native_groups.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

int Fn_17D96C(native_ctx_t* ctx, native_regs_t* regs);
int Fn_17EC8C(native_ctx_t* ctx, native_regs_t* regs);
int Fn_17FA00(native_ctx_t* ctx, native_regs_t* regs);
int Fn_17FA66(native_ctx_t* ctx, native_regs_t* regs);
int Fn_17FE40(native_ctx_t* ctx, native_regs_t* regs);
int Fn_17FE9A(native_ctx_t* ctx, native_regs_t* regs);
int Fn_1800C8(native_ctx_t* ctx, native_regs_t* regs);
int Fn_180670(native_ctx_t* ctx, native_regs_t* regs);
int Fn_18098C(native_ctx_t* ctx, native_regs_t* regs);
int Fn_180F24(native_ctx_t* ctx, native_regs_t* regs);
int Fn_180F74(native_ctx_t* ctx, native_regs_t* regs);
int Fn_1812FE(native_ctx_t* ctx, native_regs_t* regs);
int Fn_181556(native_ctx_t* ctx, native_regs_t* regs);
int Fn_181C34(native_ctx_t* ctx, native_regs_t* regs);
int Fn_181D66(native_ctx_t* ctx, native_regs_t* regs);
int Fn_181EA0(native_ctx_t* ctx, native_regs_t* regs);
int Fn_182D24(native_ctx_t* ctx, native_regs_t* regs);
int Fn_183268(native_ctx_t* ctx, native_regs_t* regs);
int Fn_183308(native_ctx_t* ctx, native_regs_t* regs);
int Fn_18339C(native_ctx_t* ctx, native_regs_t* regs);
int Fn_1833EC(native_ctx_t* ctx, native_regs_t* regs);
int Fn_183A2C(native_ctx_t* ctx, native_regs_t* regs);
int Fn_1841D8(native_ctx_t* ctx, native_regs_t* regs);

namespace {

constexpr uint16_t FLASH_GROUP = TASK_GROUP, TRAIL_GROUP = EXPLOSION_GROUP_FIRST, TRAIL_GROUPS = GROUP_PAIR, AFTERIMAGES = 7;

// Fields of the starting enemy.
enum : uint32_t {
    TARGET = OBJ_BEHAVIOUR_TIMER,  // u32 the player it aims at
    COMPANION = 88,                // u32; the trail kinds keep two words here
    DIVE_SPEED = 92,               // s16
    TRAIL = 98,                    // u32 afterimage buffer object
    COUNTER = 100,                 // u16
};

constexpr uint8_t TAKES_NO_DAMAGE = 0x02;

// A word with the sign of a parameter byte in its upper half, as ext.w / ext.l leave it.
uint32_t signed_by(int8_t sign, uint16_t v) { return (sign < 0 ? 0xFFFF0000u : 0u) | v; }
int32_t sine_at(native_ctx_t* c, uint32_t a) { return s16at(c, ROM_SINE + 2 * (a & 0xFF)); }
int32_t cosine_at(native_ctx_t* c, uint32_t a) { return s16at(c, ROM_COSINE + 2 * (a & 0xFF)); }
uint32_t dir16(uint8_t h) { return uint32_t(uint8_t(h + 8)) >> 4; }
uint32_t dir32(uint8_t h) { return uint32_t(uint8_t(h + 4)) >> 3; }
uint8_t heading(native_ctx_t* c, uint32_t obj) { return rd8(c, obj + OBJ_ANGLE); }

// ---- the shared steps ---------------------------------------------------------------------

// Counts +6 down; while it is still positive the start runs again next frame.
bool wait_over(native_ctx_t* c, uint32_t obj, uint32_t self) {
    if (!Timer_Expired(c, obj + OBJ_TIMER)) {
        Obj_SetState(c, obj, self);
        return false;
    }
    return true;
}

// Whether the animation service takes the list at `list`; asked before a
// sound so that nothing declines once the sound has gone out.
bool anim_takes(native_ctx_t* c, uint32_t list) {
    const uint16_t type = rd16(c, list);
    return type <= 16 && type != 13;
}

// The offsets of the parameter from the parent's anchor. D0 and D1 hold the
// new anchor words with the offsets' signs above them, A4 the parent.
void place_offset(native_ctx_t* c, native_regs_t* r, uint32_t obj) {
    Obj_InheritOffsetPos(c, obj);
    r->a[4] = rd32(c, obj + OBJ_PARENT);
    r->d[0] = signed_by(s8at(c, obj + OBJ_PARAM), rd16(c, obj + OBJ_WORLD_X));
    r->d[1] = signed_by(s8at(c, obj + OBJ_PARAM + 1), rd16(c, obj + OBJ_WORLD_Y));
}

// The same moved out by the radius along the heading. The upper words of D0
// and D1 keep the low words of the two products the offsets came from.
void place_polar(native_ctx_t* c, native_regs_t* r, uint32_t obj) {
    Obj_PolarPlace(c, obj);
    const uint32_t radius4 = 4 * uint32_t(rd8(c, obj + OBJ_PARAM + 2));
    const uint32_t a = rd8(c, obj + OBJ_PARAM + 3);
    r->a[4] = rd32(c, obj + OBJ_PARENT);
    r->d[0] = uint32_t(cosine_at(c, a) * int32_t(radius4)) << 16 | rd16(c, obj + OBJ_WORLD_X);
    r->d[1] = uint32_t(sine_at(c, a) * int32_t(radius4)) << 16 | rd16(c, obj + OBJ_WORLD_Y);
    r->d[2] = radius4;
    r->d[3] = a;
    r->a[1] = ROM_SINE;
}

// The play field, x first; outside, the enemy is freed and D0's low word is
// the coordinate that failed.
bool in_field(native_ctx_t* c, native_regs_t* r, uint32_t obj) {
    const int16_t x = s16at(c, obj + OBJ_WORLD_X), y = s16at(c, obj + OBJ_WORLD_Y);
    tq_set_low_word(&r->d[0], uint16_t(x));
    if (ScriptEnemy_WithinX(c, x, EnemyBounds::set1, BoundsEdge::inside)) {
        tq_set_low_word(&r->d[0], uint16_t(y));
        if (ScriptEnemy_WithinY(c, y, EnemyBounds::set1, BoundsEdge::inside)) return true;
    }
    Obj_Free(c, obj);
    return false;
}

// The placement starts that aim at the target player: none there, and the
// enemy goes before it is placed.
bool takes_target(native_ctx_t* c, uint32_t obj) {
    const uint32_t p = rd32(c, RAM_TARGET_PLAYER);
    wr32(c, obj + TARGET, p);
    if (p != 0) return true;
    Obj_Free(c, obj);
    return false;
}

// The appearance flash; the paired timed start sets the kind up next frame.
void flash(native_ctx_t* c, native_regs_t* r, uint32_t obj, uint32_t next) {
    r->d[0] = Obj_Spawn(c, obj, STATE_START_FLASH, FLASH_GROUP, 1, 0);
    wr16(c, obj + OBJ_TIMER, 1);
    Obj_SetState(c, obj, next);
}

// Parameter record, animation and list script. 0, or -1 when the animation
// service declines.
int set_up(native_ctx_t* c, uint32_t obj, uint32_t record, uint32_t anim, uint32_t script) {
    Obj_184888(c, obj, record);
    if (ScriptBoss_StartAnim(c, obj, anim) < 0) return -1;
    ScriptBoss_BeginScript(c, obj, script);
    return 0;
}

// D0 after a set-up whose animation start leaves it alone: the whole hit
// points from the record's division above the animation type.
uint32_t hp_over_type(native_ctx_t* c, uint32_t obj) {
    return uint32_t(rd16(c, obj + OBJ_HP)) << 16 | rd16(c, obj + OBJ_ANIM_TYPE);
}

// The afterimage buffer of the trail body. False when there was no room and
// the enemy has freed itself; else the offsets take the frame's half size.
bool trail(native_ctx_t* c, native_regs_t* r, uint32_t obj) {
    const uint32_t buffer = Obj_Spawn(c, obj, STATE_TRAIL_BUFFER, TRAIL_GROUP, TRAIL_GROUPS, AFTERIMAGES);
    wr32(c, obj + TRAIL, buffer);
    r->d[0] = buffer;
    if (int32_t(buffer) <= 0) {
        Obj_Free(c, obj);
        return false;
    }
    const uint32_t frame = rd32(c, obj + OBJ_FRAME);
    const uint16_t half_w = uint16_t(8 * rd16(c, frame + 2)), half_h = uint16_t(8 * rd16(c, frame));
    wr16(c, obj + OBJ_REL_X, half_w);
    wr16(c, obj + OBJ_REL_Y, half_h);
    wr16(c, obj + COMPANION, 0);
    wr16(c, obj + COMPANION + 2, 0);
    tq_set_low_word(&r->d[0], half_w);
    tq_set_low_word(&r->d[1], half_h);
    r->a[1] = frame + 4;
    return true;
}

// ---- the plain timed starts -----------------------------------------------------------------

// What D0 holds when a plain start returns (A1 holds the script).
enum class D0Is : uint8_t {
    hp_over_type,  // see hp_over_type
    attribute16,   // the attribute word of the 16-direction record the animation started on
    dir32,         // the 32-direction index of the heading
};

struct TimedStart {
    uint32_t self;
    int16_t sound;  // 0: none
    uint32_t record, anim, script;
    uint32_t kind;        // 0: +12 is left alone
    uint8_t coll_flags;   // 0: the record's flags stay
    uint32_t body;
    D0Is d0;
};

constexpr TimedStart START_17D96C{0x17D96C, SOUND_LAUNCH, 0x17DAB4, 0x17DACA, 0x17DB2C, 0x17D9CE, 0, STATE_LISTED,
                                  D0Is::attribute16};
constexpr TimedStart START_17EC8C{0x17EC8C, SOUND_LAUNCH, 0x17ECEE, 0x182956, 0x17ED04, 0x1828E6, 0, STATE_LISTED,
                                  D0Is::attribute16};
constexpr TimedStart START_180F74{0x180F74, SOUND_BEAM, 0x181026, 0x18103C, 0x181050, 0x180FDC, 3, STATE_KIND_BODY,
                                  D0Is::hp_over_type};
constexpr TimedStart START_181C34{0x181C34, SOUND_BEAM, 0x181CDE, 0x181CF4, 0x181D20, 0x181C96, 0, STATE_LISTED,
                                  D0Is::hp_over_type};
constexpr TimedStart START_1833EC{0x1833EC, 0, 0x183438, 0x18390C, 0x18345C, 0, TAKES_NO_DAMAGE, STATE_SCRIPT_ENEMY,
                                  D0Is::dir32};

int timed_start(native_ctx_t* c, native_regs_t* r, const TimedStart& s) {
    const uint32_t obj = r->a[0];
    if (!wait_over(c, obj, s.self)) return 0;
    if (!anim_takes(c, s.anim)) return -1;
    if (s.sound != 0) Sound_PlayHooked(c, s.sound);
    if (set_up(c, obj, s.record, s.anim, s.script) < 0) return -1;
    if (s.kind != 0) wr32(c, obj + KIND_STEP, s.kind);
    if (s.coll_flags != 0) wr8(c, obj + OBJ_COLL_FLAGS, s.coll_flags);
    Obj_SetState(c, obj, s.body);
    switch (s.d0) {
    case D0Is::hp_over_type: r->d[0] = hp_over_type(c, obj); break;
    case D0Is::attribute16: r->d[0] = rd16(c, s.anim + 2 + 6 * dir16(heading(c, obj)) + 4); break;
    case D0Is::dir32: r->d[0] = dir32(heading(c, obj)); break;
    }
    r->a[1] = s.script;
    return 0;
}

// ---- the placement starts with a flash --------------------------------------------------------

struct FlashStart {
    bool aims;      // takes the target player first
    bool polar;     // else the plain offsets
    bool turns;     // heading word = the parameter's angle byte << 8
    uint32_t next;  // the paired timed start
};

int flash_start(native_ctx_t* c, native_regs_t* r, const FlashStart& s) {
    const uint32_t obj = r->a[0];
    if (s.aims && !takes_target(c, obj)) return 0;
    if (s.polar) place_polar(c, r, obj);
    else place_offset(c, r, obj);
    if (s.turns) wr16(c, obj + OBJ_ANGLE, uint16_t(rd8(c, obj + OBJ_PARAM + 3) << 8));
    if (!in_field(c, r, obj)) return 0;
    flash(c, r, obj, s.next);
    return 0;
}

}  // namespace

// ---- timed starts ----------------------------------------------------------------------------------

int Fn_17D96C(native_ctx_t* c, native_regs_t* r) { return timed_start(c, r, START_17D96C); }
int Fn_17EC8C(native_ctx_t* c, native_regs_t* r) { return timed_start(c, r, START_17EC8C); }
int Fn_180F74(native_ctx_t* c, native_regs_t* r) { return timed_start(c, r, START_180F74); }
int Fn_181C34(native_ctx_t* c, native_regs_t* r) { return timed_start(c, r, START_181C34); }
int Fn_1833EC(native_ctx_t* c, native_regs_t* r) { return timed_start(c, r, START_1833EC); }

// The kind comes from a table by the parameter's kind index: its script and
// its kind step; the animation faces the way the heading points.
int Fn_17FA66(native_ctx_t* c, native_regs_t* r) {
    constexpr uint32_t SELF = 0x17FA66, RECORD = 0x17FAF6, ANIM_UP = 0x17FB0C, ANIM_DOWN = 0x17FB5C;
    constexpr uint32_t KINDS = 0x17FACE;  // {u32 script, u32 kind step} by kind index
    constexpr uint16_t KIND_WAIT = 64;
    const uint32_t obj = r->a[0];
    if (!wait_over(c, obj, SELF)) return 0;
    const uint32_t k = rd8(c, obj + OBJ_PARAM + 2);
    const uint32_t script = rd32(c, KINDS + 8 * k);
    if (set_up(c, obj, RECORD, (heading(c, obj) & 0x80) ? ANIM_UP : ANIM_DOWN, script) < 0) return -1;
    wr32(c, obj + KIND_STEP, rd32(c, KINDS + 4 + 8 * k));
    wr16(c, obj + OBJ_TIMER, KIND_WAIT);
    Obj_SetState(c, obj, STATE_LISTED);
    r->d[0] = k;
    r->a[1] = script;
    r->a[2] = KINDS + 8 + 8 * k;
    return 0;
}

// Its hit points grow with the rank.
int Fn_17FE9A(native_ctx_t* c, native_regs_t* r) {
    constexpr uint32_t SELF = 0x17FE9A, RECORD = 0x17FF3C, ANIM = 0x17FF52, SCRIPT = 0x17FF72, KIND = 0x17FF02;
    const uint32_t obj = r->a[0];
    if (!wait_over(c, obj, SELF)) return 0;
    if (!anim_takes(c, ANIM)) return -1;
    Sound_PlayHooked(c, SOUND_LAUNCH);
    if (set_up(c, obj, RECORD, ANIM, SCRIPT) < 0) return -1;
    r->d[0] = hp_over_type(c, obj);
    wr32(c, obj + KIND_STEP, KIND);
    Obj_18495E(c, obj);
    Obj_SetState(c, obj, STATE_LISTED);
    r->a[1] = SCRIPT;
    return 0;
}

// Placed 8 pixels out along its heading, it trails afterimages.
int Fn_1800C8(native_ctx_t* c, native_regs_t* r) {
    constexpr uint32_t SELF = 0x1800C8, RECORD = 0x17E444, ANIM = 0x17E45A, SCRIPT = 0x18017E, KIND = TICK_TRAIL;
    constexpr uint8_t RADIUS = 8;
    const uint32_t obj = r->a[0];
    if (!wait_over(c, obj, SELF)) return 0;
    wr8(c, obj + OBJ_PARAM + 2, RADIUS);
    Obj_PolarPlace(c, obj);
    if (!anim_takes(c, ANIM)) return -1;
    const uint32_t y_product = uint32_t(sine_at(c, rd8(c, obj + OBJ_PARAM + 3)) * int32_t(4 * RADIUS));
    r->d[1] = y_product << 16 | y_product >> 16;
    Sound_PlayHooked(c, SOUND_WRECK);
    if (set_up(c, obj, RECORD, ANIM, SCRIPT) < 0) return -1;
    r->a[1] = ANIM + 2 + 4 * dir32(heading(c, obj));
    wr32(c, obj + KIND_STEP, KIND);
    if (!trail(c, r, obj)) return 0;
    wr8(c, obj + OBJ_COLL_FLAGS, TAKES_NO_DAMAGE);
    Obj_SetState(c, obj, STATE_PLAIN_TRAIL);
    return 0;
}

// The record goes in field by field, the animation is started as a
// 32-direction table with an attribute whatever its type word says.
int Fn_180670(native_ctx_t* c, native_regs_t* r) {
    constexpr uint32_t SELF = 0x180670, RECORD = 0x1806CA, ANIM = 0x1806E0, SCRIPT = 0x1807A2;
    constexpr uint32_t DIRECTION = 6;  // bytes of a {frame, attribute} record
    const uint32_t obj = r->a[0];
    if (!wait_over(c, obj, SELF)) return 0;
    Sound_PlayHooked(c, SOUND_BEAM);
    Obj_184888(c, obj, RECORD);
    wr16(c, obj + OBJ_ANIM_TYPE, rd16(c, ANIM));
    wr32(c, obj + OBJ_ANIM_LIST, ANIM + 2);
    wr16(c, obj + OBJ_ANIM_TIMER, 1);
    const uint32_t e = ANIM + 2 + DIRECTION * dir32(heading(c, obj));
    wr32(c, obj + OBJ_FRAME, rd32(c, e));
    wr8(c, obj + OBJ_FLIP, rd8(c, e + 5));
    ScriptBoss_BeginScript(c, obj, SCRIPT);
    Obj_SetState(c, obj, STATE_SCRIPT_ENEMY);
    r->d[0] = rd16(c, e + 4);
    r->a[1] = SCRIPT;
    return 0;
}

int Fn_181556(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    if (wait_over(c, obj, 0x181556)) Obj_SetState(c, obj, STATE_SCRIPT_ENEMY);
    return 0;
}

// It checks the play field before it loads anything, and sets off on a
// random heading.
int Fn_183A2C(native_ctx_t* c, native_regs_t* r) {
    constexpr uint32_t SELF = 0x183A2C, RECORD = 0x183B64, ANIM = 0x183B7A, SCRIPT = 0x183B94, KIND = 0x183AB0;
    constexpr uint16_t HEADINGS = 255, COUNT = 64;
    const uint32_t obj = r->a[0];
    if (!wait_over(c, obj, SELF)) return 0;
    if (!in_field(c, r, obj)) return 0;
    if (set_up(c, obj, RECORD, ANIM, SCRIPT) < 0) return -1;
    wr32(c, obj + KIND_STEP, KIND);
    const int16_t h = Obj_RandRange(c, HEADINGS);
    wr8(c, obj + OBJ_ANGLE, uint8_t(h));
    wr16(c, obj + COUNTER, COUNT);
    Obj_SetState(c, obj, STATE_LISTED);
    r->d[0] = uint32_t(int32_t(h));
    r->a[1] = SCRIPT;
    return 0;
}

// The kind is the 12-byte record {u32 parameter record, u32 animation, u32
// script} at A2; A2 moves on to the next one, so that a caller can start a
// row of kinds.
int Fn_1841D8(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    if (!wait_over(c, obj, 0x1841D8)) return 0;
    const uint32_t kind = r->a[2];
    const uint32_t script = rd32(c, kind + 8);
    if (set_up(c, obj, rd32(c, kind), rd32(c, kind + 4), script) < 0) return -1;
    Obj_SetState(c, obj, STATE_SCRIPT_ENEMY);
    r->a[2] = kind + 12;
    r->d[0] = hp_over_type(c, obj);
    r->a[1] = script;
    return 0;
}

// ---- placement starts ------------------------------------------------------------------------------

int Fn_17FA00(native_ctx_t* c, native_regs_t* r) { return flash_start(c, r, {true, false, true, 0x17FA66}); }
int Fn_17FE40(native_ctx_t* c, native_regs_t* r) { return flash_start(c, r, {true, false, false, 0x17FE9A}); }
int Fn_180F24(native_ctx_t* c, native_regs_t* r) { return flash_start(c, r, {false, true, false, 0x180F74}); }
int Fn_18339C(native_ctx_t* c, native_regs_t* r) { return flash_start(c, r, {false, true, false, 0x1833EC}); }

int Fn_181D66(native_ctx_t* c, native_regs_t* r) {
    constexpr uint32_t RECORD = 0x181E42, ANIM = 0x181E58, SCRIPT = 0x181E78, KIND = 0x181DD8;
    const uint32_t obj = r->a[0];
    place_polar(c, r, obj);
    if (!in_field(c, r, obj)) return 0;
    if (set_up(c, obj, RECORD, ANIM, SCRIPT) < 0) return -1;
    wr8(c, obj + OBJ_COLL_FLAGS, TAKES_NO_DAMAGE);
    wr32(c, obj + KIND_STEP, KIND);
    Obj_SetState(c, obj, STATE_LISTED);
    r->d[0] = rd32(c, obj + OBJ_HP);
    r->a[1] = SCRIPT;
    return 0;
}

// Announced by its sound wherever it lands, then kept only inside the field.
int Fn_1812FE(native_ctx_t* c, native_regs_t* r) {
    constexpr uint32_t RECORD = 0x1813F8, ANIM = 0x18140E, SCRIPT = 0x181490, KIND = 0x1813C6;
    const uint32_t obj = r->a[0];
    Obj_PolarPlace(c, obj);
    const bool inside = ScriptEnemy_Within(c, obj, EnemyBounds::set1, BoundsEdge::inside);
    if (inside && !anim_takes(c, ANIM)) return -1;
    Sound_PlayHooked(c, SOUND_BEAM);
    if (!in_field(c, r, obj)) return 0;
    if (set_up(c, obj, RECORD, ANIM, SCRIPT) < 0) return -1;
    if (!trail(c, r, obj)) return 0;
    wr8(c, obj + OBJ_COLL_FLAGS, TAKES_NO_DAMAGE);
    wr32(c, obj + KIND_STEP, KIND);
    Obj_SetState(c, obj, STATE_PLAIN_TRAIL);
    return 0;
}

// Started where a boss puts it, with no test of the field.
int Fn_183268(native_ctx_t* c, native_regs_t* r) {
    constexpr uint32_t RECORD = 0x1832B2, ANIM = 0x1832C8, SCRIPT = 0x1832F4;
    const uint32_t obj = r->a[0];
    place_polar(c, r, obj);
    if (set_up(c, obj, RECORD, ANIM, SCRIPT) < 0) return -1;
    wr8(c, obj + OBJ_COLL_FLAGS, TAKES_NO_DAMAGE);
    Obj_SetState(c, obj, STATE_SCRIPT_ENEMY);
    r->d[0] = hp_over_type(c, obj);
    r->a[1] = SCRIPT;
    return 0;
}

int Fn_183308(native_ctx_t* c, native_regs_t* r) {
    constexpr uint32_t RECORD = 0x183352, ANIM = 0x183368, SCRIPT = 0x183388;
    const uint32_t obj = r->a[0];
    place_offset(c, r, obj);
    if (set_up(c, obj, RECORD, ANIM, SCRIPT) < 0) return -1;
    wr8(c, obj + OBJ_COLL_FLAGS, TAKES_NO_DAMAGE);
    Obj_SetState(c, obj, STATE_SCRIPT_ENEMY);
    r->d[0] = hp_over_type(c, obj);
    r->a[1] = SCRIPT;
    return 0;
}

// A diving enemy: a random dive speed of at most 512, or 512 itself when it
// starts left of its parent.
int Fn_18098C(native_ctx_t* c, native_regs_t* r) {
    constexpr uint32_t RECORD = 0x180A26, ANIM = 0x180A3C, SCRIPT = 0x180A5C;
    constexpr uint32_t ROM_DIVE_MASK = 0x17953E;
    constexpr int16_t DIVE_MAX = 512;
    constexpr uint16_t SPEED = 0xFF00;
    const uint32_t obj = r->a[0];
    if (!takes_target(c, obj)) return 0;
    place_offset(c, r, obj);
    if (!in_field(c, r, obj)) return 0;
    if (!anim_takes(c, ANIM)) return -1;
    const uint32_t seed = rd32(c, SB_RNG2_SEED);
    int16_t d = DIVE_MAX;
    if (s8at(c, obj + OBJ_PARAM) >= 0) {
        const int16_t u = s16(rd16(c, ROM_DIVE_MASK) & (seed >> 16));
        d = u <= DIVE_MAX ? u : int16_t(u - DIVE_MAX);
    }
    const uint32_t next = seed * 5 - 1;
    wr32(c, SB_RNG2_SEED, next << 16 | next >> 16);
    Sound_PlayHooked(c, SOUND_DROP);
    if (set_up(c, obj, RECORD, ANIM, SCRIPT) < 0) return -1;
    wr16(c, obj + OBJ_SPEED, SPEED);
    wr16(c, obj + DIVE_SPEED, uint16_t(-d));
    Obj_SetState(c, obj, STATE_STEERED);
    tq_set_low_word(&r->d[0], uint16_t(-d));
    r->a[1] = SCRIPT;
    return 0;
}

// The lurking enemy: it waits on its parent with a companion in group 9,
// which it moves into before it attacks. It is drawn flipped unless its
// heading is 128.
int Fn_182D24(native_ctx_t* c, native_regs_t* r) {
    constexpr uint32_t RECORD = 0x183032, ANIM = 0x183048, SCRIPT = 0x1831D8, KIND = 0x182DD4;
    constexpr uint32_t STATE_COMPANION = 0x183014;
    constexpr uint16_t COMPANION_GROUP = SHOT_GROUP_FIRST, COMPANION_GROUPS = GROUP_PAIR;
    constexpr uint8_t UNFLIPPED_HEADING = 128;
    const uint32_t obj = r->a[0];
    place_offset(c, r, obj);
    wr8(c, obj + OBJ_ANGLE, rd8(c, obj + OBJ_PARAM + 3));
    wr8(c, obj + KIND_TIMER, rd8(c, obj + OBJ_PARAM + 2));
    if (!in_field(c, r, obj)) return 0;
    const uint32_t companion = Obj_Spawn(c, obj, STATE_COMPANION, COMPANION_GROUP, COMPANION_GROUPS, 0);
    if (int32_t(companion) <= 0) {
        r->d[0] = companion;
        Obj_Free(c, obj);
        return 0;
    }
    wr32(c, obj + COMPANION, companion);
    if (set_up(c, obj, RECORD, ANIM, SCRIPT) < 0) return -1;
    if (heading(c, obj) != UNFLIPPED_HEADING) wr8(c, obj + OBJ_FLIP, 1);
    wr32(c, obj + KIND_STEP, KIND);
    Obj_SetState(c, obj, STATE_KIND_BODY);
    r->d[0] = hp_over_type(c, obj);
    r->a[1] = SCRIPT;
    return 0;
}

// Two escorts left and right of it, then it waits five frames.
int Fn_181EA0(native_ctx_t* c, native_regs_t* r) {
    constexpr uint32_t STATE_ESCORT = 0x181FA8, NEXT = 0x181EF0;
    constexpr uint32_t ESCORT_LEFT = 0xFFB40010, ESCORT_RIGHT = 0x004C0010;
    constexpr uint16_t ESCORT_GROUP = SHOT_GROUP_FIRST, ESCORT_GROUPS = GROUP_PAIR, WAIT = 5;
    const uint32_t obj = r->a[0];
    place_offset(c, r, obj);
    for (const uint32_t param : {ESCORT_LEFT, ESCORT_RIGHT})
        r->d[0] = Obj_Spawn(c, obj, STATE_ESCORT, ESCORT_GROUP, ESCORT_GROUPS, param);
    wr16(c, obj + OBJ_TIMER, WAIT);
    Obj_SetState(c, obj, NEXT);
    return 0;
}

TQ_WRAP_FN(17D96C)
TQ_WRAP_FN(17EC8C)
TQ_WRAP_FN(17FA00)
TQ_WRAP_FN(17FA66)
TQ_WRAP_FN(17FE40)
TQ_WRAP_FN(17FE9A)
TQ_WRAP_FN(1800C8)
TQ_WRAP_FN(180670)
TQ_WRAP_FN(18098C)
TQ_WRAP_FN(180F24)
TQ_WRAP_FN(180F74)
TQ_WRAP_FN(1812FE)
TQ_WRAP_FN(181556)
TQ_WRAP_FN(181C34)
TQ_WRAP_FN(181D66)
TQ_WRAP_FN(181EA0)
TQ_WRAP_FN(182D24)
TQ_WRAP_FN(183268)
TQ_WRAP_FN(183308)
TQ_WRAP_FN(18339C)
TQ_WRAP_FN(1833EC)
TQ_WRAP_FN(183A2C)
TQ_WRAP_FN(1841D8)

namespace {

constexpr native_entry_t ROWS[] = {
    TQ_ROW_FN(17D96C), TQ_ROW_FN(17EC8C), TQ_ROW_FN(17FA00), TQ_ROW_FN(17FA66), TQ_ROW_FN(17FE40),
    TQ_ROW_FN(17FE9A), TQ_ROW_FN(1800C8), TQ_ROW_FN(180670), TQ_ROW_FN(18098C), TQ_ROW_FN(180F24),
    TQ_ROW_FN(180F74), TQ_ROW_FN(1812FE), TQ_ROW_FN(181556), TQ_ROW_FN(181C34), TQ_ROW_FN(181D66),
    TQ_ROW_FN(181EA0), TQ_ROW_FN(182D24), TQ_ROW_FN(183268), TQ_ROW_FN(183308), TQ_ROW_FN(18339C),
    TQ_ROW_FN(1833EC), TQ_ROW_FN(183A2C), TQ_ROW_FN(1841D8),
};

}  // namespace

const tq_native_group_t tq_rows_fn_17D96C = {"fn_17D96C", TQ_SUB_SCRIPTED, ROWS, std::size(ROWS), nullptr, 0};
