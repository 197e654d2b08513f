// Main states of three script-driven enemies that aim: 0x17D586 flies in
// from the distance and fires once it has arrived, 0x17D72C turns its body
// toward the player apart from its path and trails smoke, 0x17DC1E fires one
// shot after its own countdown and leaves.
//
// The list script can send sounds, which cannot be taken back: every frame
// holds them until nothing can decline any more.
#include <array>

#include "game/bosses/scripted/obj_17D586.h"
#include "game/bosses/scripted/script_boss.h"
#include "game/bosses/scripted/script_enemy.h"
#include "game/core/collision.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/obj_script10.h"
#include "game/core/ram.h"
#include "game/core/sound_cmd.h"
#include "game/core/sounds.h"
#include "game/core/sprite.h"
#include "game/objects/objects_ram.h"
#include "native/tq_game_ram.h"
#include "native/tq_native_groups.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

int Obj_17D586_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_17D72C_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_17DC1E_Tick(native_ctx_t* ctx, uint32_t obj);

namespace {

constexpr uint32_t STATE_GONE_AFTER_SHOT = 0x17D640, STATE_GONE_AFTER_FIRE = 0x17DD46;
constexpr uint32_t AIMED_SHOT = 0x17DDD0;

// 0x17D586: depth 16.16 (0 nearest) and its velocity.
constexpr uint32_t DEPTH = 88, DEPTH_VEL = 94;
constexpr uint32_t SCRIPT12_OPERAND3 = 10;  // of the current 12-byte entry

// 0x17D72C.
constexpr uint32_t FACING = OBJ_PARAM;  // u16, the body's angle word apart from the heading
constexpr uint32_t SMOKE_COUNT = 100;   // s16
constexpr int16_t SMOKE_EVERY = 2;
constexpr uint16_t TURN_STEP = 0x0400;

// 0x17DC1E: it reads its own copies of two flag words.
constexpr uint32_t FIRE_COUNT = 100;       // s16
constexpr uint32_t FLAGS_408EB4 = 0x408EB4;  // low byte bit 4: defeat
constexpr uint16_t FLAGS_DEFEAT = 0x0010, BOMB_PULLS = 0x0002;
constexpr int16_t WARN_FRAMES = 60;
constexpr uint8_t COLOUR_HIT = 6, COLOUR_HIT_AFTER = 8, COLOUR_WARN = 48;
constexpr uint32_t SHOT_LEFT = 128;

void place_sprite(native_ctx_t* c, uint32_t obj) {
    wr16(c, obj + OBJ_X, rd16(c, obj + OBJ_WORLD_X));
    wr16(c, obj + OBJ_Y, rd16(c, obj + OBJ_WORLD_Y));
}

// The sprite at the anchor, one animation step of the type +64, centred.
int show(native_ctx_t* c, uint32_t obj) {
    place_sprite(c, obj);
    if (Obj_AnimTick(c, obj, rd16(c, obj + OBJ_ANIM_TYPE)) < 0) return -1;
    sprite_centre(c, obj);
    return 0;
}

// The byte angle from the anchor to the aim point of a player record, 24
// pixels right of and 16 below its sprite corner.
uint8_t aim_at(native_ctx_t* c, uint32_t obj, uint32_t target) {
    const int16_t dx = s16(rd16(c, target + OBJ_X) + 24 - rd16(c, obj + OBJ_WORLD_X));
    const int16_t dy = s16(rd16(c, target + OBJ_Y) + 16 - rd16(c, obj + OBJ_WORLD_Y));
    return uint8_t(Obj_AtanByte(c, dx, dy));
}

void swap_heading_and_facing(native_ctx_t* c, uint32_t obj) {
    const uint16_t heading = rd16(c, obj + OBJ_ANGLE);
    wr16(c, obj + OBJ_ANGLE, rd16(c, obj + FACING));
    wr16(c, obj + FACING, heading);
}

// The killer of 0x17D72C: a ship or its bomb is named by +54 with its top byte cleared.
uint32_t turret_killer(native_ctx_t* c, uint32_t obj) {
    const uint8_t by = rd8(c, obj + OBJ_HIT_BY);
    const uint32_t hitter = rd32(c, obj + OBJ_HIT_PARTNER);
    if (by == 1) return rd32(c, hitter + OBJ_PARENT);
    if (by == 2) return hitter & 0x00FFFFFF;
    return 0;
}

int turret_destroyed(native_ctx_t* c, uint32_t obj) {
    const uint32_t killer = turret_killer(c, obj);
    if (int32_t(killer) > 0) wr32(c, killer + 72, rd32(c, killer + 72) + rd16(c, obj + SE_POINTS));
    if (ScriptBoss_StartAnim(c, obj, ROM_BLAST_WRECK) < 0) return -1;
    wr8(c, obj + OBJ_COLOUR, 0);
    ScriptSounds sounds;
    if (script_walk_quiet(c, obj, 10, &sounds) < 0) return -1;
    if (show(c, obj) < 0) return -1;
    if (s16at(c, obj + OBJ_ANIM_TIMER) < 0) {
        Obj_Free(c, obj);
    } else {
        if (Obj_DrawSprite(c, obj) < 0) return -1;
        Obj_SetState(c, obj, STATE_EXPLODING);
    }
    Sound_PlayHooked(c, SOUND_DESTROYED);
    script_play_sounds(c, sounds);
    return 0;
}

}  // namespace

int Obj_17D586_Tick(native_ctx_t* c, uint32_t obj) {
    if (rd8(c, RAM_SYS_FLAGS) & GAME_FLAG_BOSS_DEFEATED) wr32(c, obj + OBJ_HP, 0);
    const uint16_t vel = uint16_t(rd16(c, obj + DEPTH_VEL) + rd16(c, rd32(c, obj + OBJ_SCRIPT) + SCRIPT12_OPERAND3));
    wr16(c, obj + DEPTH_VEL, vel);
    const uint32_t depth = rd32(c, obj + DEPTH);
    const uint32_t deeper = depth + (ext_l(vel) << 8);
    wr32(c, obj + DEPTH, int32_t(deeper) < 0 ? depth & 0xF : deeper);
    ScriptSounds sounds;
    if (script_walk_quiet(c, obj, 12, &sounds) < 0) return -1;
    const uint32_t z = 0x1000000u / ((rd32(c, obj + DEPTH) & 0xFFFF00) + 0x10000);
    const uint8_t zoom = uint8_t(256 - z);
    wr8(c, obj + OBJ_ZOOM, zoom);
    wr8(c, obj + OBJ_ZOOM + 1, zoom);
    if (!ScriptEnemy_Within(c, obj, EnemyBounds::set2, BoundsEdge::outside)) {
        Obj_Free(c, obj);
        script_play_sounds(c, sounds);
        return 0;
    }
    if (show(c, obj) < 0) return -1;
    Obj_BossMapScreenPos(c, obj);
    if (Obj_DrawSprite(c, obj) < 0) return -1;
    if (rd8(c, obj + OBJ_ZOOM) != 0) {
        Obj_SetState(c, obj, STATE_APPROACH);
    } else {
        // Arrived: one shot at the player, then gone.
        const uint32_t target = rd32(c, RAM_TARGET_PLAYER);
        wr32(c, obj + OBJ_TARGET, target);
        const uint8_t angle = target != 0 ? aim_at(c, obj, target) : 0;
        Obj_Spawn(c, obj, AIMED_SHOT, SHOT_GROUP_FIRST, GROUP_PAIR, angle);
        wr16(c, obj + OBJ_TIMER, 1);
        Obj_SetState(c, obj, STATE_GONE_AFTER_SHOT);
    }
    script_play_sounds(c, sounds);
    return 0;
}

int Obj_17D72C_Tick(native_ctx_t* c, uint32_t obj) {
    if (ScriptEnemy_Destroyed(c, obj)) return turret_destroyed(c, obj);
    ScriptSounds sounds;
    if (script_walk_quiet(c, obj, 10, &sounds) < 0) return -1;
    if (!ScriptEnemy_Within(c, obj, EnemyBounds::set3, BoundsEdge::outside)) {
        Obj_Free(c, obj);
        script_play_sounds(c, sounds);
        return 0;
    }
    ScriptEnemy_Register(c, obj, true);
    place_sprite(c, obj);
    // The direction frames follow the facing: it stands in the heading's
    // place while the animation steps.
    swap_heading_and_facing(c, obj);
    const uint32_t entry = rd32(c, obj + OBJ_SCRIPT);
    const uint32_t target = rd32(c, obj + OBJ_TARGET);
    if (entry == SE_AIMER_ENTRY_AIMING && int32_t(target) > 0) {
        const int8_t off = int8_t(uint8_t(aim_at(c, obj, target) - rd8(c, obj + OBJ_ANGLE)));
        if (off < 0) wr16(c, obj + OBJ_ANGLE, uint16_t(rd16(c, obj + OBJ_ANGLE) - TURN_STEP));
        else if (off > 0) wr16(c, obj + OBJ_ANGLE, uint16_t(rd16(c, obj + OBJ_ANGLE) + TURN_STEP));
    }
    if (Obj_AnimTick(c, obj, rd16(c, obj + OBJ_ANIM_TYPE)) < 0) return -1;
    sprite_centre(c, obj);
    swap_heading_and_facing(c, obj);
    if (Obj_DrawSprite(c, obj) < 0) return -1;
    if (rd32(c, obj + OBJ_SCRIPT) != SE_AIMER_ENTRY_NO_SMOKE) {
        const int16_t count = int16_t(s16at(c, obj + SMOKE_COUNT) + 1);
        wr16(c, obj + SMOKE_COUNT, uint16_t(count));
        if (count > SMOKE_EVERY) {
            Obj_Spawn(c, obj, SE_AIMER_SMOKE_PUFF, ENEMY_GROUP_FIRST, GROUP_PAIR, 0);
            wr16(c, obj + SMOKE_COUNT, 0);
        }
    }
    const int vortex = ScriptEnemy_Vortex(c, obj);
    if (vortex < 0) return -1;
    if (vortex == 0) Obj_SetState(c, obj, STATE_TURRET);
    script_play_sounds(c, sounds);
    return 0;
}

int Obj_17DC1E_Tick(native_ctx_t* c, uint32_t obj) {
    if (rd16(c, FLAGS_408EB4) & FLAGS_DEFEAT) wr32(c, obj + OBJ_HP, 0);
    if (int32_t(rd32(c, obj + OBJ_HP)) <= 0) {
        if (rd32(c, obj + SE_DEATH_ROUTINE) != STATE_DEATH_PIECE) return -1;
        return Obj_179DEE_Tick(c, obj);
    }
    // The pull into the vortex is the game's; known before the script can sound.
    if (rd16(c, RAM_BOMB_STATE) & BOMB_PULLS) return -1;
    ScriptSounds sounds;
    if (script_walk_quiet(c, obj, 10, &sounds) < 0) return -1;
    if (!ScriptEnemy_Within(c, obj, EnemyBounds::set2, BoundsEdge::inside)) {
        Obj_Free(c, obj);
        script_play_sounds(c, sounds);
        return 0;
    }
    ScriptEnemy_Register(c, obj, true);
    // The last frames before the shot show the warning colour.
    const uint8_t colour = rd8(c, obj + OBJ_COLOUR) == COLOUR_HIT           ? COLOUR_HIT_AFTER
                           : rd8(c, obj + OBJ_HIT_BY) != 0                  ? COLOUR_HIT
                           : s16at(c, obj + FIRE_COUNT) <= WARN_FRAMES ? COLOUR_WARN
                                                                            : rd8(c, obj + SE_BASE_COLOUR);
    wr8(c, obj + OBJ_COLOUR, colour);
    wr8(c, obj + OBJ_HIT_BY, 0);
    if (show(c, obj) < 0) return -1;
    if (Obj_DrawSprite(c, obj) < 0) return -1;
    const uint16_t before = rd16(c, obj + FIRE_COUNT);
    wr16(c, obj + FIRE_COUNT, uint16_t(before - 1));
    if (before < 2 || before > 32768) {
        Obj_Spawn(c, obj, AIMED_SHOT, SHOT_GROUP_FIRST, GROUP_PAIR, SHOT_LEFT);
        wr16(c, obj + OBJ_TIMER, 1);
        Obj_SetState(c, obj, STATE_GONE_AFTER_FIRE);
    } else {
        Obj_SetState(c, obj, STATE_FIRE_ONCE);
    }
    script_play_sounds(c, sounds);
    return 0;
}

TQ_WRAP_OBJ(17D586, Obj_17D586_Tick)
TQ_WRAP_OBJ(17D72C, Obj_17D72C_Tick)
TQ_WRAP_OBJ(17DC1E, Obj_17DC1E_Tick)

namespace {

constexpr native_entry_t ROWS[] = {TQ_ROW_OBJ(17D586), TQ_ROW_OBJ(17D72C), TQ_ROW_OBJ(17DC1E)};

}  // namespace

const tq_native_group_t tq_rows_obj_17D586 = {"obj_17D586", TQ_SUB_SCRIPTED, ROWS, std::size(ROWS), nullptr, 0};
