// A beam weapon on a boss or a large enemy: the emitter rides on its carrier
// and charges for 60 frames while particles stream into it; then, if the
// boss fight is on, ten beam segments hang off the carrier to its left for
// 60 frames while the emitter shows its flare, and all of them narrow away.
// The bomb or the boss's defeat cuts the beam short. The segments hurt the
// ship and cannot be shot.
#include <array>

#include "game/bosses/scripted/obj_17F594.h"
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

// Each tick runs one object for one frame, then names its next state or frees it; a return of -1
// declines the frame. The emitter goes from start through charging and firing to fading, and on
// the way spawns particles, which free themselves when their script ends, and segments, which join
// it in the same fading state. Emitter and segments share no timer: each counts down its own word
// at COUNTDOWN and tests for the cut itself. Sounds are sent only after the last step of a frame
// that can decline.
int Obj_17F594_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_17F5DA_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_17F6C8_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_17F74E_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_17F7CE_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_17F812_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_17F8B0_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_17F8FC_Tick(native_ctx_t* ctx, uint32_t obj);

namespace {

constexpr uint32_t PARTICLE_ANIM = 0x17F974, PARTICLE_SCRIPT = 0x17F98E;
constexpr uint32_t SEGMENT_RECORD = 0x17F9B6, SEGMENT_ANIM = 0x17F9CC, FLARE_ANIM = 0x17F9EC;
// The animation types' start routines: the first long of each 8-byte entry.
constexpr uint32_t START_TIMED = 0x179550, START_TIMED_BOXED = 0x179588;

constexpr uint32_t COUNTDOWN = 100;  // s16
constexpr uint16_t CHARGE_FRAMES = 60, FIRE_FRAMES = 60;
constexpr uint16_t SEGMENTS = 10, GROUP_SHOTS = 9, GROUP_SEGMENTS = 5;
// Only the high word carries the offset: segment 1 gets 0xFFE00000, which reads back as -32, and
// segment 10 gets 0xFEC00000, which is -320.
constexpr uint32_t SEGMENT_STEP = 0x00200000;  // 32 pixels in the parameter's high word
constexpr uint16_t FLARE_ATTRIBUTE = 8;
// Fading adds 4 a frame and tests for exactly 240, so from zoom 0 it takes 60 frames. A changed
// step must still land on 240, or the object is not freed on that pass.
constexpr uint8_t ZOOM_FADE_STEP = 4, ZOOM_GONE = 240, ZOOM_GROW_STEP = 4;
constexpr uint16_t ZOOM_SMALLEST = 0xF0F0;
constexpr int16_t PARTICLE_SPREAD = 64;

bool beam_cut(native_ctx_t* c) {
    return (rd8(c, RAM_BOMB_STATE) & BOMB_RUNNING) || (rd8(c, RAM_SYS_FLAGS) & GAME_FLAG_BOSS_DEFEATED);
}

void stop_beam_sound(native_ctx_t* c) { Sound_PlayCmdForced(c, Sound_PreCmdHook(c, SOUND_FIRING)); }

// The emitter and every segment come through here on their own, so one beam can send the sound
// command up to eleven times.
int to_fading(native_ctx_t* c, uint32_t obj) {
    stop_beam_sound(c);
    Obj_SetState(c, obj, BEAM_STATE_FADING);
    return 0;
}

// The type's start routine shows the first frame of a segment; only the two
// timed ones have a form here.
int segment_first_frame(native_ctx_t* c, uint32_t obj, uint16_t type) {
    switch (rd32(c, ROM_ANIM_TYPES + 8 * uint32_t(type))) {
    case START_TIMED: return Obj_179550_Tick(c, obj);
    case START_TIMED_BOXED: return Obj_179588_Tick(c, obj);
    default: return -1;
    }
}

// The sum wraps at 8 bits, 252 + 4 giving 0, so callers must act on the zoom before it gets that
// far.
uint8_t add8(native_ctx_t* c, uint32_t at, uint8_t d) {
    const uint8_t v = uint8_t(rd8(c, at) + d);
    wr8(c, at, v);
    return v;
}

}  // namespace

int Obj_17F594_Tick(native_ctx_t* c, uint32_t obj) {
    Obj_InheritOffsetPos(c, obj);
    // Tested before the charge sound, so an emitter that starts outside the window vanishes
    // silently.
    if (!ScriptEnemy_InWindow(s16at(c, obj + OBJ_WORLD_X), s16at(c, obj + OBJ_WORLD_Y))) {
        Obj_Free(c, obj);
        return 0;
    }
    wr16(c, obj + COUNTDOWN, CHARGE_FRAMES);
    Sound_PlayHooked(c, SOUND_CHARGE);
    Obj_SetState(c, obj, BEAM_STATE_CHARGING);
    return 0;
}

int Obj_17F5DA_Tick(native_ctx_t* c, uint32_t obj) {
    ScriptBoss_FollowParent(c, obj);
    const uint32_t dx = uint32_t(Obj_RandRange(c, PARTICLE_SPREAD)) << 24;
    // Both offsets are packed as signed bytes into the high word: dx -3 and dy 5 give 0xFD050000.
    // Without the mask a negative dy would fill the byte of dx with ones; dx needs none, as its
    // shift drops the upper bits.
    const uint32_t dy = (uint32_t(Obj_RandRange(c, PARTICLE_SPREAD)) & 0xFF) << 16;
    Obj_Spawn(c, obj, BEAM_STATE_PARTICLE_START, GROUP_SHOTS, 2, dx | dy);
    if (!Timer_Expired(c, obj + COUNTDOWN)) {
        Obj_SetState(c, obj, BEAM_STATE_CHARGING);
        return 0;
    }
    // The phase is read only once the charge has run out, so a fight that ends earlier still shows
    // the full charge but gets no beam.
    if (rd16(c, SB_PHASE) == 0) {
        Obj_Free(c, obj);
        Sound_PlayHooked(c, SOUND_CHARGE);
        return 0;
    }
    for (uint32_t k = 1; k <= SEGMENTS; k++) {
        Obj_Spawn(c, obj, BEAM_STATE_SEGMENT_START, GROUP_SEGMENTS, 2, 0u - k * SEGMENT_STEP);
    }
    wr16(c, obj + OBJ_FLIP, FLARE_ATTRIBUTE);
    // The flare's animation can decline: both sounds wait for it.
    if (ScriptBoss_StartAnim(c, obj, FLARE_ANIM) < 0) return -1;
    wr16(c, obj + COUNTDOWN, FIRE_FRAMES);
    // Fading counts up from this zero, so the flare begins to narrow from full height.
    wr16(c, obj + OBJ_ZOOM, 0);
    Sound_PlayHooked(c, SOUND_CHARGE);
    Sound_PlayHooked(c, SOUND_FIRING);
    Obj_SetState(c, obj, BEAM_STATE_FIRING);
    return 0;
}

int Obj_17F6C8_Tick(native_ctx_t* c, uint32_t obj) {
    if (beam_cut(c)) return to_fading(c, obj);
    ScriptBoss_FollowParent(c, obj);
    if (Obj_AnimTick(c, obj, rd16(c, obj + OBJ_ANIM_TYPE)) < 0) return -1;
    sprite_centre(c, obj);
    if (Obj_DrawSprite(c, obj) < 0) return -1;
    // The timer is tested after drawing, so the last firing frame is still shown; a cut, tested
    // first, skips the drawing.
    if (Timer_Expired(c, obj + COUNTDOWN)) return to_fading(c, obj);
    Obj_SetState(c, obj, BEAM_STATE_FIRING);
    return 0;
}

// Emitter and segments alike narrow in height until they are gone.
int Obj_17F74E_Tick(native_ctx_t* c, uint32_t obj) {
    ScriptBoss_FollowParent(c, obj);
    if (Obj_AnimTick(c, obj, rd16(c, obj + OBJ_ANIM_TYPE)) < 0) return -1;
    sprite_centre(c, obj);
    const uint8_t zoom_y = add8(c, obj + OBJ_ZOOM, ZOOM_FADE_STEP);
    const uint32_t height = (uint32_t(rd16(c, rd32(c, obj + OBJ_FRAME))) * 16) & 0xFFFF;
    // Moves the sprite down by half the height it has lost, so it narrows about its middle: a
    // frame word of 4 gives height 64, and at zoom 128 the shift is 64 * 128 / 512 = 16.
    wr16(c, obj + OBJ_Y, uint16_t(rd16(c, obj + OBJ_Y) + ((height * zoom_y) >> 9)));
    if (Obj_DrawSprite(c, obj) < 0) return -1;
    if (zoom_y == ZOOM_GONE) Obj_Free(c, obj);
    else Obj_SetState(c, obj, BEAM_STATE_FADING);
    return 0;
}

int Obj_17F7CE_Tick(native_ctx_t* c, uint32_t obj) {
    Obj_InheritOffsetPos(c, obj);
    if (ScriptBoss_StartAnim(c, obj, PARTICLE_ANIM) < 0) return -1;
    ScriptBoss_BeginScript(c, obj, PARTICLE_SCRIPT);
    wr16(c, obj + OBJ_FLIP, 0);
    wr16(c, obj + OBJ_ZOOM, 0);
    Obj_SetState(c, obj, BEAM_STATE_PARTICLE);
    return 0;
}

// A particle homes on the emitter along its script, shrinking to a point.
int Obj_17F812_Tick(native_ctx_t* c, uint32_t obj) {
    const uint32_t emitter = rd32(c, obj + OBJ_PARENT);
    // Refreshed every frame, so the script steers toward the emitter even while its carrier moves.
    wr16(c, obj + OBJ_TARGET, rd16(c, emitter + OBJ_WORLD_X));
    wr16(c, obj + OBJ_TARGET + 2, rd16(c, emitter + OBJ_WORLD_Y));
    ScriptSounds sounds;
    if (script_walk_quiet(c, obj, 10, &sounds) < 0) return -1;
    wr16(c, obj + OBJ_X, rd16(c, obj + OBJ_WORLD_X));
    wr16(c, obj + OBJ_Y, rd16(c, obj + OBJ_WORLD_Y));
    if (Obj_AnimTick(c, obj, rd16(c, obj + OBJ_ANIM_TYPE)) < 0) return -1;
    sprite_centre(c, obj);
    const uint8_t zoom_y = add8(c, obj + OBJ_ZOOM, ZOOM_GROW_STEP);
    const uint8_t zoom_x = add8(c, obj + OBJ_ZOOM + 1, ZOOM_GROW_STEP);
    // The same half-loss shift as in fading, folded into one step and kept to 7 bits: 4 * 128 / 32
    // = 16. One value serves both axes, and it does not add up over frames because the position is
    // rewritten from the anchor above.
    const uint16_t g = uint16_t(((uint32_t(rd16(c, rd32(c, obj + OBJ_FRAME))) * zoom_x) >> 5) & 0x7F);
    wr16(c, obj + OBJ_X, uint16_t(rd16(c, obj + OBJ_X) + g));
    wr16(c, obj + OBJ_Y, uint16_t(rd16(c, obj + OBJ_Y) + g));
    if (Obj_DrawSprite(c, obj) < 0) return -1;
    // Holds the particle at its smallest: later frames draw it at 244 and come back here. Without
    // this the zoom would wrap to 0 and show it at full size again.
    if (zoom_y >= ZOOM_GONE) wr16(c, obj + OBJ_ZOOM, ZOOM_SMALLEST);
    if (rd32(c, obj + OBJ_SCRIPT) == SCRIPT_ENDED) Obj_Free(c, obj);
    else Obj_SetState(c, obj, BEAM_STATE_PARTICLE);
    script_play_sounds(c, sounds);
    return 0;
}

int Obj_17F8B0_Tick(native_ctx_t* c, uint32_t obj) {
    const uint32_t emitter = rd32(c, obj + OBJ_PARENT);
    wr16(c, obj + OBJ_REL_X, uint16_t(rd32(c, obj + OBJ_PARAM) >> 16));
    wr16(c, obj + OBJ_REL_Y, rd16(c, emitter + OBJ_REL_Y));
    // The segment moves from the emitter to the emitter's carrier, so its offset counts from the
    // carrier and it no longer depends on the emitter's record. Only the vertical offset is taken
    // over from the emitter.
    wr32(c, obj + OBJ_PARENT, rd32(c, emitter + OBJ_PARENT));
    Obj_184888(c, obj, SEGMENT_RECORD);
    const uint16_t type = rd16(c, SEGMENT_ANIM);
    wr16(c, obj + OBJ_ANIM_TYPE, type);
    wr32(c, obj + OBJ_ANIM_LIST, SEGMENT_ANIM + 2);
    if (segment_first_frame(c, obj, type) < 0) return -1;
    wr16(c, obj + COUNTDOWN, FIRE_FRAMES);
    Obj_SetState(c, obj, BEAM_STATE_SEGMENT);
    return 0;
}

int Obj_17F8FC_Tick(native_ctx_t* c, uint32_t obj) {
    if (beam_cut(c)) return to_fading(c, obj);
    ScriptBoss_FollowParent(c, obj);
    if (rd16(c, obj + OBJ_ANIM_TYPE) != 0) return -1;
    if (Obj_AnimTick0(c, obj) < 0) return -1;
    sprite_centre(c, obj);
    if (Obj_DrawSprite(c, obj) < 0) return -1;
    // Entered anew each frame and only here, so a segment stops hurting as soon as it starts to
    // fade.
    Coll_AddHazard(c, obj);
    if (Timer_Expired(c, obj + COUNTDOWN)) return to_fading(c, obj);
    Obj_SetState(c, obj, BEAM_STATE_SEGMENT);
    return 0;
}

TQ_WRAP_OBJ(17F594, Obj_17F594_Tick)
TQ_WRAP_OBJ(17F5DA, Obj_17F5DA_Tick)
TQ_WRAP_OBJ(17F6C8, Obj_17F6C8_Tick)
TQ_WRAP_OBJ(17F74E, Obj_17F74E_Tick)
TQ_WRAP_OBJ(17F7CE, Obj_17F7CE_Tick)
TQ_WRAP_OBJ(17F812, Obj_17F812_Tick)
TQ_WRAP_OBJ(17F8B0, Obj_17F8B0_Tick)
TQ_WRAP_OBJ(17F8FC, Obj_17F8FC_Tick)

namespace {

// A state added to this group needs its wrapper above and its row here; the count in the group
// follows the array.
constexpr native_entry_t ROWS[] = {
    TQ_ROW_OBJ(17F594), TQ_ROW_OBJ(17F5DA), TQ_ROW_OBJ(17F6C8), TQ_ROW_OBJ(17F74E),
    TQ_ROW_OBJ(17F7CE), TQ_ROW_OBJ(17F812), TQ_ROW_OBJ(17F8B0), TQ_ROW_OBJ(17F8FC),
};

}  // namespace

const tq_native_group_t tq_rows_obj_17F594 = {"obj_17F594", TQ_SUB_SCRIPTED, ROWS, std::size(ROWS), nullptr, 0};
