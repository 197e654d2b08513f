// A ring of eight hazards carried by an invisible centre. The launch object
// becomes the centre: its list script brings it in from outside the screen
// and every frame it publishes how far it moved in +22/+26; the members,
// spawned round it, add that to their own scripted motion. Once the centre
// reaches the screen band it lingers unseen and frees itself, and the
// members drift on with its last movement (read from the freed record)
// until they leave the screen. The members hurt the ship but cannot be shot.
#include <array>

#include "game/bosses/scripted/obj_17E84E.h"
#include "game/bosses/scripted/script_boss.h"
#include "game/bosses/scripted/script_enemy.h"
#include "game/core/collision.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/obj_script10.h"
#include "game/core/sounds.h"
#include "game/core/sprite.h"
#include "native/tq_game_ram.h"
#include "native/tq_native_groups.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

int Obj_17E84E_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_17E89E_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_17E99A_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_17EA0A_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_17EA7E_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_17C4D4_Tick(native_ctx_t* ctx, uint32_t obj);

namespace {

// The one death routine a member is given: it leaves the member in the
// centre's trail-buffer role for the frame, which goes on as usual.

constexpr uint32_t CENTRE_SCRIPT = 0x17EBCE, MEMBER_SCRIPT = 0x17EBF6;
constexpr uint32_t MEMBER_RECORD = 0x17EB36, MEMBER_ANIM = 0x17EB4C;
// The animation types' start routines: the first long of each 8-byte entry.
constexpr uint32_t START_DIR32 = 0x17960A;

// Bounds three as unsigned words {x low, x high, y low, y high}.
constexpr uint32_t ROM_BOUNDS3 = 0x184A08;

constexpr uint16_t MEMBERS = 8, GROUP_MEMBERS = 9, LINGER_FRAMES = 256;
constexpr uint16_t VORTEX_X_SPAN = 294, VORTEX_X_MARGIN = 10;  // sprite x -10..284

bool in_band(native_ctx_t* c, uint16_t v, uint32_t low) { return v >= rd16(c, low) && v <= rd16(c, low + 2); }

}  // namespace

int Obj_17E84E_Tick(native_ctx_t* c, uint32_t obj) {
    constexpr EnemyLaunch LAUNCH{EnemyPlacement::polar, false, true, EnemyBounds::set1, BoundsEdge::outside,
                                 STATE_START_FLASH, 0, 1};
    if (ScriptEnemy_Launch(c, obj, LAUNCH)) Obj_SetState(c, obj, RING_FORMATION_STATE_WAIT);
    return 0;
}

int Obj_17E89E_Tick(native_ctx_t* c, uint32_t obj) {
    if (!Timer_Expired(c, obj + OBJ_TIMER)) {
        Obj_SetState(c, obj, RING_FORMATION_STATE_WAIT);
        return 0;
    }
    Sound_PlayHooked(c, SOUND_BEAM);
    ScriptBoss_BeginScript(c, obj, CENTRE_SCRIPT);
    for (uint16_t n = MEMBERS; n-- > 0;) Obj_Spawn(c, obj, RING_FORMATION_STATE_MEMBER_START, GROUP_MEMBERS, 2, n);
    Obj_SetState(c, obj, RING_FORMATION_STATE_CENTRE);
    return 0;
}

int Obj_17E99A_Tick(native_ctx_t* c, uint32_t obj) {
    if (Obj_Script10(c, obj) < 0) return -1;
    // Unsigned: a centre left of the screen counts as beyond x high.
    const uint16_t x = rd16(c, obj + OBJ_WORLD_X), y = rd16(c, obj + OBJ_WORLD_Y);
    if (in_band(c, x, ROM_BOUNDS3) || in_band(c, y, ROM_BOUNDS3 + 4)) {
        wr16(c, obj + OBJ_TIMER, LINGER_FRAMES);
        Obj_SetState(c, obj, RING_FORMATION_STATE_CENTRE_LINGER);
        return 0;
    }
    // The sprite position only keeps last frame's anchor: the centre is never drawn.
    wr16(c, obj + OBJ_REL_X, uint16_t(x - rd16(c, obj + OBJ_X)));
    wr16(c, obj + OBJ_REL_Y, uint16_t(y - rd16(c, obj + OBJ_Y)));
    wr16(c, obj + OBJ_X, x);
    wr16(c, obj + OBJ_Y, y);
    Obj_SetState(c, obj, RING_FORMATION_STATE_CENTRE);
    return 0;
}

int Obj_17EA0A_Tick(native_ctx_t* c, uint32_t obj) {
    ScriptBoss_BeginScript(c, obj, MEMBER_SCRIPT);
    Obj_184888(c, obj, MEMBER_RECORD);
    const uint16_t type = rd16(c, MEMBER_ANIM);
    wr16(c, obj + OBJ_ANIM_TYPE, type);
    wr32(c, obj + OBJ_ANIM_LIST, MEMBER_ANIM + 2);
    if (rd32(c, ROM_ANIM_TYPES + 8 * uint32_t(type)) != START_DIR32) return -1;
    if (Obj_17960A_Tick(c, obj) < 0) return -1;
    Obj_InheritOffsetPos(c, obj);
    wr8(c, obj + OBJ_ANGLE, uint8_t(rd8(c, obj + OBJ_PARAM + 3) * 32));
    Obj_SetState(c, obj, RING_FORMATION_STATE_MEMBER);
    return 0;
}

int Obj_17EA7E_Tick(native_ctx_t* c, uint32_t obj) {
    if (rd8(c, RAM_SYS_FLAGS) & GAME_FLAG_BOSS_DEFEATED) wr32(c, obj + OBJ_HP, 0);
    if (int32_t(rd32(c, obj + OBJ_HP)) <= 0) {
        if (rd32(c, obj + SE_DEATH_ROUTINE) != STATE_TRAIL_BUFFER) return -1;
        Obj_17C4D4_Tick(c, obj);
    }
    // The script's sounds wait until nothing can decline.
    ScriptSounds sounds;
    if (script_walk_quiet(c, obj, 10, &sounds) < 0) return -1;
    const uint32_t centre = rd32(c, obj + OBJ_PARENT);
    wr16(c, obj + OBJ_WORLD_X, uint16_t(rd16(c, obj + OBJ_WORLD_X) + rd16(c, centre + OBJ_REL_X)));
    wr16(c, obj + OBJ_WORLD_Y, uint16_t(rd16(c, obj + OBJ_WORLD_Y) + rd16(c, centre + OBJ_REL_Y)));
    if (!ScriptEnemy_Within(c, obj, EnemyBounds::set2, BoundsEdge::outside)) {
        Obj_Free(c, obj);
        script_play_sounds(c, sounds);
        return 0;
    }
    wr16(c, obj + OBJ_X, rd16(c, obj + OBJ_WORLD_X));
    wr16(c, obj + OBJ_Y, rd16(c, obj + OBJ_WORLD_Y));
    if (Obj_AnimTick(c, obj, rd16(c, obj + OBJ_ANIM_TYPE)) < 0) return -1;
    sprite_centre(c, obj);
    ScriptEnemy_AppendUnguarded(c, COLL_HAZARD_END, obj);
    if (Obj_DrawSprite(c, obj) < 0) return -1;
    const uint16_t x = rd16(c, obj + OBJ_X);
    if (Bomb_VortexOpen(c) && uint16_t(x + VORTEX_X_MARGIN) <= VORTEX_X_SPAN) {
        if (Obj_ExplodeTick(c, obj) < 0) return -1;
    } else {
        Obj_SetState(c, obj, RING_FORMATION_STATE_MEMBER);
    }
    script_play_sounds(c, sounds);
    return 0;
}

TQ_WRAP_OBJ(17E84E, Obj_17E84E_Tick)
TQ_WRAP_OBJ(17E89E, Obj_17E89E_Tick)
TQ_WRAP_OBJ(17E99A, Obj_17E99A_Tick)
TQ_WRAP_OBJ(17EA0A, Obj_17EA0A_Tick)
TQ_WRAP_OBJ(17EA7E, Obj_17EA7E_Tick)

namespace {

constexpr native_entry_t ROWS[] = {
    TQ_ROW_OBJ(17E84E), TQ_ROW_OBJ(17E89E), TQ_ROW_OBJ(17E99A), TQ_ROW_OBJ(17EA0A), TQ_ROW_OBJ(17EA7E),
};

}  // namespace

const tq_native_group_t tq_rows_obj_17E84E = {"obj_17E84E", TQ_SUB_SCRIPTED, ROWS, std::size(ROWS), nullptr, 0};
