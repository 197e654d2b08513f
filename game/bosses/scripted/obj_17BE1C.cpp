// The shared state of the list-script enemies: once set up by their own
// start, they fly their list script, hurt the ship on contact, leave when
// they fly out of the play area or when a scripted boss is defeated, and die
// by the death routine they carry in +102.
#include <array>

#include "game/bosses/scripted/script_boss.h"
#include "game/bosses/scripted/script_enemy.h"
#include "game/core/collision.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/obj_script10.h"
#include "game/core/sound_cmd.h"
#include "game/core/sounds.h"
#include "game/core/sprite.h"
#include "native/tq_game_ram.h"
#include "native/tq_native_groups.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

int Obj_17BE1C_Tick(native_ctx_t* ctx, uint32_t obj);

namespace {

constexpr uint32_t DEATH_ROUTINE = 102;  // u32 68k address
constexpr uint32_t POINTS = 98;          // u16
constexpr uint16_t ANIM_ENDED = 0x8000;

// Sprite at the anchor, one animation step, centred. -1 when the animation declines.
int show(native_ctx_t* c, uint32_t obj) {
    wr16(c, obj + OBJ_X, rd16(c, obj + OBJ_WORLD_X));
    wr16(c, obj + OBJ_Y, rd16(c, obj + OBJ_WORLD_Y));
    if (Obj_AnimTick(c, obj, rd16(c, obj + OBJ_ANIM_TYPE)) < 0) return -1;
    sprite_centre(c, obj);
    return 0;
}

// Three fragments fanned out from the heading.
int split(native_ctx_t* c, uint32_t obj) {
    const uint8_t a = rd8(c, obj + OBJ_ANGLE);
    for (const uint8_t turn : {0, 32, 64}) Obj_Spawn(c, obj, STATE_SPLIT_LAUNCH, SHOT_GROUP_FIRST, GROUP_PAIR, uint8_t(a + turn));
    Sound_PlayCmd(c, rd8(c, RAM_SND_ALT) ? SOUND_BEAM + SOUND_ALT_SHIFT : SOUND_BEAM);
    wr16(c, obj + OBJ_TIMER, 1);
    Obj_SetState(c, obj, STATE_SPLIT_WAIT);
    return 0;
}

}  // namespace

int Obj_17C704_Body(native_ctx_t* c, uint32_t obj) {
    ScriptBoss_PayKiller(c, obj, rd16(c, obj + POINTS));
    if (Obj_AnimList179B06(c, obj) < 0) return -1;
    wr8(c, obj + OBJ_COLOUR, 0);
    if (Obj_Script10(c, obj) < 0 || show(c, obj) < 0) return -1;
    const bool ended = rd16(c, obj + OBJ_ANIM_TIMER) & ANIM_ENDED;
    if (!ended && Obj_DrawSprite(c, obj) < 0) return -1;
    // The sound waits until nothing can decline: sound RAM is not undone.
    Sound_PlayCmd(c, rd8(c, RAM_SND_ALT) ? SOUND_DESTROYED + SOUND_ALT_SHIFT : SOUND_DESTROYED);
    if (ended) Obj_Free(c, obj);
    else Obj_SetState(c, obj, STATE_EXPLODING);
    return 0;
}

int Obj_17BE1C_Tick(native_ctx_t* c, uint32_t obj) {
    if (rd8(c, RAM_SYS_FLAGS) & GAME_FLAG_BOSS_DEFEATED) wr32(c, obj + OBJ_HP, 0);
    if (int32_t(rd32(c, obj + OBJ_HP)) <= 0) {
        switch (rd32(c, obj + DEATH_ROUTINE)) {
        case DEATH_EXPLODE: return Obj_17C704_Body(c, obj);
        case DEATH_SPLIT: return split(c, obj);
        default: return -1;
        }
    }
    // The script's sounds wait until the vortex test below can no longer
    // decline the frame: sound RAM is not undone.
    ScriptSounds sounds;
    if (script_walk_quiet(c, obj, 10, &sounds) < 0) return -1;
    if (!ScriptEnemy_Within(c, obj, EnemyBounds::set1, BoundsEdge::outside)) {
        Obj_Free(c, obj);
        script_play_sounds(c, sounds);
        return 0;
    }
    if (show(c, obj) < 0) return -1;
    // The vortex pulls an enemy whose sprite is on screen (x -10..284) in,
    // which has no native form here; one further out flies on.
    if (Obj_InVortex(c, obj))
        return -1;
    Coll_AddHazard(c, obj);
    if (Obj_DrawSprite(c, obj) < 0) return -1;
    script_play_sounds(c, sounds);
    return 0;
}

TQ_WRAP_OBJ(17BE1C, Obj_17BE1C_Tick)

namespace {

constexpr native_entry_t ROWS[] = {TQ_ROW_OBJ(17BE1C)};

}  // namespace

const tq_native_group_t tq_rows_obj_17BE1C = {"obj_17BE1C", TQ_SUB_SCRIPTED, ROWS, std::size(ROWS), nullptr, 0};
