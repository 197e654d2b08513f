// Launch chains of the trail enemies: a first state places the enemy and
// shows its start effect, a delayed start loads its start values, its
// animation and list script, spawns its trail buffer and hands it to one of
// the two trail states. Also the split's launch without a wait, and the
// ring that sends out eight trail enemies at once.
#include <array>

#include "game/bosses/scripted/obj_17D394.h"
#include "game/bosses/scripted/script_boss.h"
#include "game/bosses/scripted/script_enemy.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/obj_script10.h"
#include "game/core/sound_cmd.h"
#include "game/objects/objects_ram.h"
#include "native/tq_native_groups.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

int Obj_17D394_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_17D3E6_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_17E188_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_17E1DA_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_17F43C_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_17F48E_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_17E6B6_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_17ED40_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_17EFC8_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_17F260_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_17F006_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_17F038_Tick(native_ctx_t* ctx, uint32_t obj);

namespace {

constexpr uint32_t RING_MEMBER = 0x17EFC8;

constexpr uint32_t DRAW_DX = 88, DRAW_DY = 90;  // s16
constexpr uint32_t BUFFER = 98;                 // u32
constexpr uint8_t TAKES_NO_DAMAGE = 2;

// How the delayed start places the enemy before it starts.
enum class Replace : uint8_t {
    follow_parent,  // anchor and sprite at the parent's anchor plus the offsets
    offsets_byte,   // parameter byte +13 = 8, offsets from the parameter, heading from its angle
    polar_radius,   // parameter byte +14 (the radius) = 8, polar placement again
};
// What a failed trail buffer spawn does.
enum class NoBuffer : uint8_t { decline, free_enemy };

// What the start leaves in +12 (and +68).
enum class Routine : uint8_t {
    none,
    per_frame,         // +12 = 0x17D4C0
    per_frame_script,  // +68 and +12 = 0x17D4C0: +72 keeps the frames of the script just begun
};

struct TrailStart {
    uint32_t self;
    Replace replace;
    int16_t sound;
    bool remapped;
    uint32_t record, anim, script;  // script 0: keeps the one the launch set
    uint16_t afterimages;
    NoBuffer no_buffer;
    uint32_t main;
    bool heads_left;  // heading 0x8000 once placed 16 pixels left
    Routine routine;
    bool off_bounds_only = false;  // starts natively only with its anchor off bounds one on both axes
};

constexpr TrailStart START_17D3E6{0x17D3E6, Replace::follow_parent, 42, false, 0x17D4C2, 0x17D4D8, 0x17D4E0,
                                  0, NoBuffer::decline, STATE_PLAIN_TRAIL, true, Routine::per_frame};
constexpr TrailStart START_17E1DA{0x17E1DA, Replace::offsets_byte, 26, false, 0x17E290, 0x17E2A6, 0x17E328,
                                  7, NoBuffer::decline, STATE_PLAIN_TRAIL, false, Routine::per_frame_script};
constexpr TrailStart START_17F48E{0x17F48E, Replace::follow_parent, 42, true, 0x17F562, 0x17F578, 0x17F580,
                                  0, NoBuffer::decline, STATE_PLAIN_TRAIL, false, Routine::per_frame};
constexpr TrailStart START_17F260{0x17F260, Replace::polar_radius, 42, true, 0x17F2FA, 0x17F310, 0,
                                  7, NoBuffer::free_enemy, STATE_GRADED_TRAIL, false, Routine::none};
constexpr TrailStart START_17F038{0x17F038, Replace::offsets_byte, 42, false, 0x17F2FA, 0x17F310, 0x17F40A,
                                  7, NoBuffer::decline, STATE_GRADED_TRAIL, false, Routine::none, true};

constexpr uint32_t RECORD_17E6B6 = 0x17E762, ANIM_17E6B6 = 0x17E778, SCRIPT_17E6B6 = 0x17E83A;
constexpr uint32_t SCRIPT_RING_MEMBER = 0x17F3C4;

void play(native_ctx_t* c, int16_t sound, bool remapped) {
    if (remapped) Sound_PlayHooked(c, sound);
    else Sound_PlayCmd(c, sound);
}

// The first state of a chain: placed, on screen, its effect shown, waiting.
void first_state(native_ctx_t* c, uint32_t obj, EnemyPlacement placement, BoundsEdge edge, uint32_t effect_param,
                 uint16_t wait, uint32_t next) {
    const EnemyLaunch launch{placement, false, true, EnemyBounds::set1, edge, SE_TRAIL_LAUNCH_EFFECT_GROW, effect_param, wait};
    if (ScriptEnemy_Launch(c, obj, launch)) Obj_SetState(c, obj, next);
}

// Sizes for the trail drawing, no damage taken.
void trail_sizes(native_ctx_t* c, uint32_t obj) {
    const uint32_t frame = rd32(c, obj + OBJ_FRAME);
    wr16(c, obj + OBJ_REL_X, uint16_t(8 * rd16(c, frame + 2)));
    wr16(c, obj + OBJ_REL_Y, uint16_t(8 * rd16(c, frame)));
    wr16(c, obj + DRAW_DX, 0);
    wr16(c, obj + DRAW_DY, 0);
    wr8(c, obj + OBJ_COLL_FLAGS, TAKES_NO_DAMAGE);
}

// The trail buffer (groups 3-4); false when none was free.
bool spawn_buffer(native_ctx_t* c, uint32_t obj, uint16_t afterimages) {
    const uint32_t buffer = Obj_Spawn(c, obj, STATE_TRAIL_BUFFER, EXPLOSION_GROUP_FIRST, GROUP_PAIR, afterimages);
    wr32(c, obj + BUFFER, buffer);
    return int32_t(buffer) > 0;
}

// Steps 4 to 9 of a delayed start; the sound, the only write that cannot be
// undone, goes last. 0, or -1 to decline.
int start_trail(native_ctx_t* c, uint32_t obj, const TrailStart& s) {
    Obj_184888(c, obj, s.record);
    if (ScriptBoss_StartAnim(c, obj, s.anim) < 0) return -1;
    if (s.script != 0) ScriptBoss_BeginScript(c, obj, s.script);
    if (s.replace == Replace::follow_parent) {
        wr16(c, obj + OBJ_WORLD_X, uint16_t(rd16(c, obj + OBJ_WORLD_X) - 16));
        if (s.heads_left) wr16(c, obj + OBJ_ANGLE, 0x8000);
    }
    if (!spawn_buffer(c, obj, s.afterimages)) {
        if (s.no_buffer == NoBuffer::decline) return -1;
        Obj_Free(c, obj);
        play(c, s.sound, s.remapped);
        return 0;
    }
    trail_sizes(c, obj);
    if (s.routine == Routine::per_frame_script) wr32(c, obj + OBJ_SCRIPT, TICK_TRAIL);
    if (s.routine != Routine::none) wr32(c, obj + OBJ_PARAM, TICK_TRAIL);
    Obj_SetState(c, obj, s.main);
    play(c, s.sound, s.remapped);
    return 0;
}

int delayed_start(native_ctx_t* c, uint32_t obj, const TrailStart& s) {
    if (!Timer_Expired(c, obj + OBJ_TIMER)) {
        Obj_SetState(c, obj, s.self);
        return 0;
    }
    switch (s.replace) {
    case Replace::follow_parent: ScriptBoss_FollowParent(c, obj); break;
    case Replace::offsets_byte:
        wr8(c, obj + OBJ_PARAM + 1, 8);
        wr16(c, obj + OBJ_REL_X, uint16_t(s8at(c, obj + OBJ_PARAM)));
        wr16(c, obj + OBJ_REL_Y, uint16_t(s8at(c, obj + OBJ_PARAM + 1)));
        wr8(c, obj + OBJ_ANGLE, rd8(c, obj + OBJ_PARAM + 3));
        break;
    case Replace::polar_radius:
        wr8(c, obj + OBJ_PARAM + 2, 8);
        Obj_PolarPlace(c, obj);
        break;
    }
    if (s.off_bounds_only) {
        const int16_t x = s16at(c, obj + OBJ_WORLD_X), y = s16at(c, obj + OBJ_WORLD_Y);
        if (ScriptEnemy_WithinX(c, x, EnemyBounds::set1, BoundsEdge::inside) ||
            ScriptEnemy_WithinY(c, y, EnemyBounds::set1, BoundsEdge::inside))
            return -1;
    }
    return start_trail(c, obj, s);
}

// The ring member's start, in the launch frame or after its flash.
int ring_member_start(native_ctx_t* c, uint32_t obj) {
    Obj_184888(c, obj, START_17F260.record);
    if (ScriptBoss_StartAnim(c, obj, START_17F260.anim) < 0) return -1;
    if (!spawn_buffer(c, obj, START_17F260.afterimages)) {
        Obj_Free(c, obj);
    } else {
        trail_sizes(c, obj);
        Obj_SetState(c, obj, START_17F260.main);
    }
    Sound_PlayHooked(c, START_17F260.sound);
    return 0;
}

}  // namespace

// ---- chain 1: offsets, grow effect, plain trail ----------------------------------------------

int Obj_17D394_Tick(native_ctx_t* c, uint32_t obj) {
    first_state(c, obj, EnemyPlacement::plain, BoundsEdge::outside, 0x140000, 35, START_17D3E6.self);
    return 0;
}

int Obj_17D3E6_Tick(native_ctx_t* c, uint32_t obj) { return delayed_start(c, obj, START_17D3E6); }

// ---- chain 2: polar, short grow effect, seven afterimages -------------------------------------

int Obj_17E188_Tick(native_ctx_t* c, uint32_t obj) {
    first_state(c, obj, EnemyPlacement::polar, BoundsEdge::inside, 0x20000, 17, START_17E1DA.self);
    return 0;
}

int Obj_17E1DA_Tick(native_ctx_t* c, uint32_t obj) { return delayed_start(c, obj, START_17E1DA); }

// ---- chain 3: polar, grow effect, plain trail ---------------------------------------------------

int Obj_17F43C_Tick(native_ctx_t* c, uint32_t obj) {
    first_state(c, obj, EnemyPlacement::polar, BoundsEdge::inside, 0x140000, 35, START_17F48E.self);
    return 0;
}

int Obj_17F48E_Tick(native_ctx_t* c, uint32_t obj) { return delayed_start(c, obj, START_17F48E); }

// ---- the split's trail enemy: no wait, no effect ------------------------------------------------

int Obj_17E6B6_Tick(native_ctx_t* c, uint32_t obj) {
    Obj_PolarPlace(c, obj);
    if (!ScriptEnemy_Within(c, obj, EnemyBounds::set1, BoundsEdge::inside)) {
        Obj_Free(c, obj);
        return 0;
    }
    if (ScriptEnemy_Activate(c, obj, RECORD_17E6B6, ANIM_17E6B6, SCRIPT_17E6B6) < 0) return -1;
    if (!spawn_buffer(c, obj, 7)) {
        Obj_Free(c, obj);
        return 0;
    }
    trail_sizes(c, obj);
    Obj_SetState(c, obj, STATE_GRADED_TRAIL);
    return 0;
}

// ---- the ring of eight --------------------------------------------------------------------------

int Obj_17ED40_Tick(native_ctx_t* c, uint32_t obj) {
    const uint32_t target = rd32(c, RAM_TARGET_PLAYER);
    wr32(c, obj + OBJ_TARGET, target);
    if (int32_t(target) <= 0) {
        Obj_Free(c, obj);
        return 0;
    }
    Obj_InheritOffsetPos(c, obj);
    if (!ScriptEnemy_Within(c, obj, EnemyBounds::set1, BoundsEdge::outside)) {
        Obj_Free(c, obj);
        return 0;
    }
    for (uint32_t angle = 224;; angle -= 32) {
        Obj_Spawn(c, obj, RING_MEMBER, SHOT_GROUP_FIRST, GROUP_PAIR, angle);
        if (angle == 0) break;
    }
    wr16(c, obj + OBJ_TIMER, 2);
    Obj_SetState(c, obj, SE_TRAIL_LAUNCH_STATE_RING_DONE);
    return 0;
}

int Obj_17EFC8_Tick(native_ctx_t* c, uint32_t obj) {
    const uint32_t target = rd32(c, rd32(c, obj + OBJ_PARENT) + OBJ_TARGET);
    wr32(c, obj + OBJ_TARGET, target);
    if (int32_t(target) <= 0) {
        Obj_Free(c, obj);
        return 0;
    }
    ScriptBoss_BeginScript(c, obj, SCRIPT_RING_MEMBER);
    Obj_PolarPlace(c, obj);
    if (!ScriptEnemy_Within(c, obj, EnemyBounds::set1, BoundsEdge::outside)) {
        Obj_Free(c, obj);
        return 0;
    }
    const uint32_t flash = Obj_Spawn(c, obj, STATE_START_FLASH, TASK_GROUP, 1, 0);
    wr16(c, obj + OBJ_TIMER, 1);
    if (flash != OBJ_NONE) {
        Obj_SetState(c, obj, START_17F260.self);
        return 0;
    }
    // No room for the flash: the enemy starts at once. The game sets the
    // parameter's y offset here where its delayed start sets the radius.
    wr8(c, obj + OBJ_PARAM + 1, 8);
    Obj_PolarPlace(c, obj);
    return ring_member_start(c, obj);
}

int Obj_17F260_Tick(native_ctx_t* c, uint32_t obj) { return delayed_start(c, obj, START_17F260); }

// ---- chain 6: polar, no screen test, coloured grow effect -----------------------------------------

int Obj_17F006_Tick(native_ctx_t* c, uint32_t obj) {
    const EnemyLaunch launch{EnemyPlacement::polar, false, false, EnemyBounds::set1, BoundsEdge::inside,
                             SE_TRAIL_LAUNCH_EFFECT_GROW, 0x140006, 35};
    ScriptEnemy_Launch(c, obj, launch);
    Obj_SetState(c, obj, START_17F038.self);
    return 0;
}

int Obj_17F038_Tick(native_ctx_t* c, uint32_t obj) { return delayed_start(c, obj, START_17F038); }

TQ_WRAP_OBJ(17D394, Obj_17D394_Tick)
TQ_WRAP_OBJ(17D3E6, Obj_17D3E6_Tick)
TQ_WRAP_OBJ(17E188, Obj_17E188_Tick)
TQ_WRAP_OBJ(17E1DA, Obj_17E1DA_Tick)
TQ_WRAP_OBJ(17F43C, Obj_17F43C_Tick)
TQ_WRAP_OBJ(17F48E, Obj_17F48E_Tick)
TQ_WRAP_OBJ(17E6B6, Obj_17E6B6_Tick)
TQ_WRAP_OBJ(17ED40, Obj_17ED40_Tick)
TQ_WRAP_OBJ(17EFC8, Obj_17EFC8_Tick)
TQ_WRAP_OBJ(17F260, Obj_17F260_Tick)
TQ_WRAP_OBJ(17F006, Obj_17F006_Tick)
TQ_WRAP_OBJ(17F038, Obj_17F038_Tick)

namespace {

constexpr native_entry_t ROWS[] = {
    TQ_ROW_OBJ(17D394), TQ_ROW_OBJ(17D3E6), TQ_ROW_OBJ(17E188), TQ_ROW_OBJ(17E1DA),
    TQ_ROW_OBJ(17F43C), TQ_ROW_OBJ(17F48E), TQ_ROW_OBJ(17E6B6), TQ_ROW_OBJ(17ED40),
    TQ_ROW_OBJ(17EFC8), TQ_ROW_OBJ(17F260), TQ_ROW_OBJ(17F006), TQ_ROW_OBJ(17F038),
};

}  // namespace

const tq_native_group_t tq_rows_obj_17D394 = {"obj_17D394", TQ_SUB_SCRIPTED, ROWS, std::size(ROWS), nullptr, 0};
