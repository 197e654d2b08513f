// Main states of the script-driven enemies that fly a list script and can be
// shot: the steered enemy of 0x17C05E with its death routines (shrink away,
// explode, split into three trail enemies), the split's wait at 0x17E108,
// the explosion that plays out along the script at 0x17C660, and 0x17C14C,
// whose per-frame routine and death routine are 68k addresses it knows.
//
// The list script can send sounds, which cannot be taken back: every frame
// holds them until nothing can decline any more.
#include <array>

#include "game/bosses/scripted/obj_17C05E.h"
#include "game/bosses/scripted/script_boss.h"
#include "game/bosses/scripted/script_enemy.h"
#include "game/bosses/scripted/script_step.h"
#include "game/core/collision.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/obj_script10.h"
#include "game/core/sound_cmd.h"
#include "game/core/sounds.h"
#include "game/core/sprite.h"
#include "game/objects/enemy_bullet.h"
#include "game/objects/obj_0CBC78.h"
#include "native/tq_native_groups.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

int Obj_17C05E_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_17E108_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_17C660_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_17C14C_Tick(native_ctx_t* ctx, uint32_t obj);

namespace {

constexpr int16_t SMALL_BOX_WIDTH = 8;
constexpr uint8_t SHRUNK = 240, ZOOM_STEP = 16;

// Per-frame routines 0x17C14C knows.
constexpr uint32_t SMOKE_PUFF = 0x17A3F4;
constexpr uint32_t SMOKE_COUNT = 100;  // s16
constexpr int16_t SMOKE_EVERY = 2;

constexpr uint8_t TAKES_NO_DAMAGE = 0x02;

void place_sprite(native_ctx_t* c, uint32_t obj) {
    wr16(c, obj + OBJ_X, rd16(c, obj + OBJ_WORLD_X));
    wr16(c, obj + OBJ_Y, rd16(c, obj + OBJ_WORLD_Y));
}

// A zoom byte 16 steps smaller and the sprite moved by the half of a cell
// count the smaller image leaves empty.
uint16_t shrink_axis(native_ctx_t* c, uint32_t obj, uint32_t zoom_at, uint16_t cells, uint32_t pos_at) {
    const uint8_t zoom = uint8_t(rd8(c, obj + zoom_at) + ZOOM_STEP);
    wr8(c, obj + zoom_at, zoom);
    const uint16_t g = uint16_t(((uint32_t(cells) * zoom) >> 5) & 0x7F);
    wr16(c, obj + pos_at, uint16_t(rd16(c, obj + pos_at) + g));
    return g;
}

// An enemy that takes no damage shrinks away along its script; 0x17C700 goes on with it.
int shrink_step(native_ctx_t* c, uint32_t obj) {
    if (Obj_178982(c, obj, ScriptStepOps::speed_steer) < 0) return -1;
    place_sprite(c, obj);
    const uint32_t frame = rd32(c, obj + OBJ_FRAME);
    shrink_axis(c, obj, OBJ_ZOOM + 1, rd16(c, frame + 2), OBJ_X);
    shrink_axis(c, obj, OBJ_ZOOM, rd16(c, frame), OBJ_Y);
    if (anim_tick(c, obj) < 0) return -1;
    sprite_centre(c, obj);
    if (Obj_DrawSprite(c, obj) < 0) return -1;
    Obj_SetState(c, obj, OBJ_STATE_SHRINK_EXIT);
    return 0;
}

// Destroyed: the killer scores, and a blast sized by the hit box plays along the script.
int destroyed_step(native_ctx_t* c, uint32_t obj) {
    ScriptEnemy_PayScore(c, obj);
    wr16(c, obj + OBJ_ZOOM, 0);
    wr16(c, obj + OBJ_FLIP, 0);
    const int16_t width = s16(rd16(c, obj + OBJ_BOX_RIGHT) - rd16(c, obj + OBJ_BOX_LEFT));
    if (anim_start(c, obj, width > SMALL_BOX_WIDTH ? ROM_BLAST_LARGE : ROM_BLAST_SMALL) < 0) return -1;
    if (Obj_178982(c, obj, ScriptStepOps::speed_steer) < 0) return -1;
    place_sprite(c, obj);
    if (anim_tick(c, obj) < 0) return -1;
    sprite_centre(c, obj);
    if (s16at(c, obj + OBJ_ANIM_TIMER) < 0) {
        Obj_Free(c, obj);
        return 0;
    }
    if (Obj_DrawSprite(c, obj) < 0) return -1;
    Obj_SetState(c, obj, STATE_EXPLODING);
    return 0;
}

bool shrunk(native_ctx_t* c, uint32_t obj) {
    return rd8(c, obj + OBJ_ZOOM) >= SHRUNK || rd8(c, obj + OBJ_ZOOM + 1) >= SHRUNK;
}

// Three trail enemies fanned out round the heading.
int split(native_ctx_t* c, uint32_t obj) {
    const uint8_t heading = rd8(c, obj + OBJ_ANGLE);
    for (const uint8_t turn : {uint8_t(-32), uint8_t(0), uint8_t(32)})
        Obj_Spawn(c, obj, STATE_SPLIT_LAUNCH, SHOT_GROUP_FIRST, GROUP_PAIR, uint8_t(heading + turn));
    Sound_PlayHooked(c, SOUND_BEAM);
    wr16(c, obj + OBJ_TIMER, 1);
    Obj_SetState(c, obj, STATE_SPLIT_WAIT);
    return 0;
}

// The per-frame routines of 0x17C14C, by their 68k address.
bool dispatch_known(uint32_t routine) {
    return routine == DEATH_EXPLODE || routine == TICK_SMOKE || routine == SE_STEERED_TICK_FOLLOW_PARENT;
}

int dispatch_tick(native_ctx_t* c, uint32_t obj, uint32_t routine) {
    switch (routine) {
    case DEATH_EXPLODE: return Obj_17C704_Body(c, obj);
    case TICK_SMOKE: {
        const int16_t count = int16_t(s16at(c, obj + SMOKE_COUNT) + 1);
        wr16(c, obj + SMOKE_COUNT, uint16_t(count));
        if (count > SMOKE_EVERY) {
            Obj_Spawn(c, obj, SMOKE_PUFF, ENEMY_GROUP_FIRST, GROUP_PAIR, 0);
            wr16(c, obj + SMOKE_COUNT, 0);
        }
        return 0;
    }
    case SE_STEERED_TICK_FOLLOW_PARENT: {
        const uint32_t parent = rd32(c, obj + OBJ_PARENT);
        wr16(c, obj + OBJ_Y, rd16(c, parent + OBJ_Y));
        wr16(c, obj + OBJ_X, rd16(c, parent + OBJ_X));
        return 0;
    }
    default: return -1;
    }
}

}  // namespace

int Obj_17C05E_Tick(native_ctx_t* c, uint32_t obj) {
    if (ScriptEnemy_Destroyed(c, obj)) {
        switch (rd32(c, obj + SE_DEATH_ROUTINE)) {
        case DEATH_SHRINK:
            if (!(rd8(c, obj + OBJ_COLL_FLAGS) & TAKES_NO_DAMAGE)) return destroyed_step(c, obj);
            if (shrunk(c, obj)) {
                Obj_Free(c, obj);
                return 0;
            }
            return shrink_step(c, obj);
        case DEATH_SPLIT: return split(c, obj);
        default: return -1;
        }
    }
    if (Obj_178982(c, obj, ScriptStepOps::speed_steer) < 0) return -1;
    if (!ScriptEnemy_Within(c, obj, EnemyBounds::set1, BoundsEdge::inside)) {
        Obj_Free(c, obj);
        return 0;
    }
    if (ScriptEnemy_Show(c, obj) < 0) return -1;
    ScriptEnemy_FlashColour(c, obj);
    ScriptEnemy_Register(c, obj, true);
    if (Obj_DrawSprite(c, obj) < 0) return -1;
    const int vortex = ScriptEnemy_Vortex(c, obj);
    if (vortex < 0) return -1;
    if (vortex == 0) Obj_SetState(c, obj, STATE_STEERED);
    return 0;
}

int Obj_17E108_Tick(native_ctx_t* c, uint32_t obj) {
    if (!Timer_Expired(c, obj + OBJ_TIMER)) {
        Obj_SetState(c, obj, STATE_SPLIT_WAIT);
        return 0;
    }
    if (!(rd8(c, obj + OBJ_COLL_FLAGS) & TAKES_NO_DAMAGE)) return destroyed_step(c, obj);
    if (shrunk(c, obj)) {
        Obj_Free(c, obj);
        return 0;
    }
    return shrink_step(c, obj);
}

int Obj_17C660_Tick(native_ctx_t* c, uint32_t obj) {
    const uint16_t type = rd16(c, obj + OBJ_ANIM_TYPE);
    ScriptSounds sounds;
    if (script_walk_quiet(c, obj, 10, &sounds) < 0) return -1;
    place_sprite(c, obj);
    if (Obj_AnimTick(c, obj, type) < 0) return -1;
    sprite_centre(c, obj);
    if (s16at(c, obj + OBJ_ANIM_TIMER) < 0) {
        Obj_Free(c, obj);
    } else {
        if (Obj_DrawSprite(c, obj) < 0) return -1;
        Obj_SetState(c, obj, STATE_EXPLODING);
    }
    script_play_sounds(c, sounds);
    return 0;
}

int Obj_17C14C_Tick(native_ctx_t* c, uint32_t obj) {
    if (ScriptEnemy_Destroyed(c, obj)) {
        const uint32_t death = rd32(c, obj + SE_DEATH_ROUTINE);
        if (death == 0) return -1;
        return dispatch_tick(c, obj, death);
    }
    const uint32_t routine = rd32(c, obj + OBJ_PARAM);
    if (!dispatch_known(routine)) return -1;
    ScriptSounds sounds;
    if (script_walk_quiet(c, obj, 10, &sounds) < 0) return -1;
    if (!ScriptEnemy_Within(c, obj, EnemyBounds::set1, BoundsEdge::outside)) {
        Obj_Free(c, obj);
        script_play_sounds(c, sounds);
        return 0;
    }
    place_sprite(c, obj);
    if (Obj_AnimTick(c, obj, rd16(c, obj + OBJ_ANIM_TYPE)) < 0) return -1;
    sprite_centre(c, obj);
    if (dispatch_tick(c, obj, routine) < 0) return -1;
    ScriptEnemy_Register(c, obj, true);
    ScriptEnemy_FlashColour(c, obj);
    if (Obj_DrawSprite(c, obj) < 0) return -1;
    if (Bomb_VortexOpen(c)) {
        Obj_RelayTimer(c, rd16(c, obj + SE_POINTS));
        wr8(c, obj + OBJ_COLOUR, rd8(c, obj + SE_BASE_COLOUR));
        if (Obj_ExplodeTick(c, obj) < 0) return -1;
        // The vortex state Obj_ExplodeTick installs gives way to the capture.
        Obj_SetState(c, obj, OBJ_STATE_VORTEX_CAPTURE);
    } else {
        Obj_SetState(c, obj, STATE_LISTED);
    }
    script_play_sounds(c, sounds);
    return 0;
}

TQ_WRAP_OBJ(17C05E, Obj_17C05E_Tick)
TQ_WRAP_OBJ(17E108, Obj_17E108_Tick)
TQ_WRAP_OBJ(17C660, Obj_17C660_Tick)
TQ_WRAP_OBJ(17C14C, Obj_17C14C_Tick)

namespace {

constexpr native_entry_t ROWS[] = {TQ_ROW_OBJ(17C05E), TQ_ROW_OBJ(17E108), TQ_ROW_OBJ(17C660), TQ_ROW_OBJ(17C14C)};

}  // namespace

const tq_native_group_t tq_rows_obj_17C05E = {"obj_17C05E", TQ_SUB_SCRIPTED, ROWS, std::size(ROWS), nullptr, 0};
