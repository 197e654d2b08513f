// The hazard beam of the boss 0x12CB72. Launched by the lead member, it
// charges at an emitter below the lead while particles stream in, opens over
// four frames, fires for a time that grows with the rank and closes over
// sixteen. While it is open it is one long hazard from the emitter to the
// left edge, a row of 32-pixel sprites under a sliding palette window, and
// its recoil pushes the lead back. The bomb vortex collapses it (0x1305C2).
#include <array>

#include "game/bosses/hand_coded_1/hand_boss.h"
#include "game/bosses/hand_coded_2/boss_12CB72.h"
#include "game/core/collision.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/palette.h"
#include "game/core/rng.h"
#include "game/core/sound_cmd.h"
#include "game/core/sounds.h"
#include "game/core/sprite.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {

constexpr uint32_t CHARGING = 0x1303AC, OPENING = 0x130482, FIRING = 0x1304E2, CLOSING = 0x130546;
constexpr uint32_t PARTICLE = 0x130794, PARTICLE_FLIGHT = 0x1307E0;

// Beam fields.
enum : uint32_t { FIRE_FRAMES = 34, WINDOW = 58 };
constexpr uint8_t BEAM_COLL_FLAGS = 0x0A;  // takes no damage, never a homing target
constexpr uint32_t ONE = 0x10000;

constexpr int16_t RECOIL = -12;

// The firing time from the rank: f = (8 r + 3072) x 2400 >> 16, the charge 200 - f.
constexpr int16_t FIRE_RANK_SCALE = 8, FIRE_RANK_BASE = 3072, FIRE_RANK_MUL = 2400;
constexpr int16_t CHARGE_TOTAL = 200;
constexpr int16_t PREVIEW_FROM = 20;  // the preview shows in the charge's last 19 frames
constexpr uint16_t OPEN_FRAMES = 4, CLOSE_FRAMES = 16, VORTEX_FRAMES = 16;
constexpr uint8_t OPEN_ZOOM = 160, OPEN_ZOOM_STEP = 40, FIRING_ZOOM = 8, CLOSE_ZOOM_STEP = 15;

// The vortex test takes x = 160, which always lies inside its window.
constexpr int16_t VORTEX_X = 160, VORTEX_X_MIN = -10, VORTEX_SPAN = 294;

// Sprites and palette.
constexpr uint32_t BEAM_FRAME = 0x037FB0, BASE_FRAME = 0x037FCC;
constexpr uint32_t PREVIEW_FRAMES = 0x130788, GLOW_LIST = 0x130774, PARTICLE_FRAMES = 0x130828;
constexpr uint32_t COLOUR_RING = 0x132476;
constexpr uint16_t WINDOW_OFFSET = 0x7784, WINDOW_COLOURS = 29, WINDOW_LAST = 28;
constexpr uint8_t BEAM_COLOUR = 222;
constexpr int16_t STEP = 32, LAST_X = -31;              // beam sprites
constexpr int16_t PREVIEW_STEP = 128, PREVIEW_LAST_X = -127;
constexpr int16_t BASE_BELOW = 56, GLOW_BELOW = 64;
constexpr int16_t PREVIEW_CHARGING = -16, PREVIEW_HIGH = -30, PREVIEW_LOW = -2;

// Particles.
constexpr uint8_t PARTICLE_COLOUR = 126;
constexpr int16_t PARTICLE_SPEED = 240, PARTICLE_ANGLE = 122, PARTICLE_SLOW = 8;
constexpr int16_t PARTICLE_DX = -8, PARTICLE_DY = 4;

void put16(native_ctx_t* c, uint32_t at, int32_t v) { wr16(c, at, uint16_t(v)); }
uint32_t parent(native_ctx_t* c, uint32_t obj) { return rd32(c, obj + OBJ_PARENT); }

void place_at_emitter(native_ctx_t* c, uint32_t obj) {
    const uint32_t p = parent(c, obj);
    put16(c, obj + OBJ_X, s16at(c, p + OBJ_X) + s8at(c, obj + OBJ_PARAM));
    put16(c, obj + OBJ_Y, s16at(c, p + OBJ_Y) + s8at(c, obj + OBJ_PARAM + 1));
}

void stop(native_ctx_t* c, int16_t sound) { Sound_PlayCmdForced(c, Sound_PreCmdHook(c, sound)); }

// The checks every beam state makes first; true when they end the frame.
bool ended_or_collapsing(native_ctx_t* c, uint32_t obj) {
    if (HandBoss_Shutdown(c)) {
        stop(c, SOUND_FIRING);
        Obj_Free(c, obj);
        return true;
    }
    put16(c, obj + OBJ_X, VORTEX_X);
    if (Bomb_VortexOpen(c) && uint16_t(VORTEX_X - VORTEX_X_MIN) <= VORTEX_SPAN) {
        wr16(c, obj + OBJ_TIMER, VORTEX_FRAMES);
        Obj_SetState(c, obj, B12CB72_STATE_BEAM_COLLAPSE);
        return true;
    }
    return false;
}

// The timer of the beam's phases: true on the frame its value before was 1 or less.
bool phase_over(native_ctx_t* c, uint32_t obj) { return B12CB72_WaitOver(c, obj); }

// The flickering preview of the beam, every other frame, a row of 128-pixel
// sprites `dy` from the emitter; the game's subroutine 0x130706.
int preview(native_ctx_t* c, uint32_t obj, int16_t dy) {
    if (rd8(c, RAM_GAME_FRAME + 1) & 1) return 0;
    const uint32_t x = rd32(c, obj + OBJ_X), y = rd32(c, obj + OBJ_Y);
    const uint16_t zoom = rd16(c, obj + OBJ_ZOOM);
    wr8(c, obj + OBJ_COLOUR, 0);
    place_at_emitter(c, obj);
    put16(c, obj + OBJ_Y, s16at(c, obj + OBJ_Y) + dy);
    const uint32_t seed = rd32(c, RAM_RNG_SEED) * 7 + 5;
    wr32(c, RAM_RNG_SEED, seed);
    wr8(c, obj + OBJ_FLIP, uint8_t((seed / 0x30000) & 2));
    wr32(c, obj + OBJ_FRAME, rd32(c, PREVIEW_FRAMES + 4 * ((seed >> 16) % 3)));
    for (;;) {
        const int16_t at = int16_t(s16at(c, obj + OBJ_X) - PREVIEW_STEP);
        put16(c, obj + OBJ_X, at);
        if (at < PREVIEW_LAST_X) break;
        if (Obj_DrawSprite(c, obj) < 0) return -1;
    }
    wr32(c, obj + OBJ_X, x);
    wr32(c, obj + OBJ_Y, y);
    wr16(c, obj + OBJ_ZOOM, zoom);
    return 0;
}

// The beam body of the opening, firing and closing states, with the
// firing state's previews between the row and the base.
int body(native_ctx_t* c, uint32_t obj, bool previews) {
    if (B12CB72_BeamRow(c, nullptr, obj) < 0) return -1;
    if (previews && (preview(c, obj, PREVIEW_HIGH) < 0 || preview(c, obj, PREVIEW_LOW) < 0)) return -1;
    if (B12CB72_BeamBase(c, nullptr, obj) < 0) return -1;
    Coll_AddHazard(c, obj);
    return 0;
}

}  // namespace

int B12CB72_BeamRow(native_ctx_t* c, native_regs_t* r, uint32_t obj) {
    place_at_emitter(c, obj);
    const int16_t recoil = s16at(c, B12CB72_CHAIN_SPEED);
    if (recoil != 0) put16(c, B12CB72_CHAIN_SPEED, recoil + 1);
    wr8(c, obj + OBJ_FLIP, (rd8(c, RAM_GAME_FRAME + 1) >> 1) & 1);
    wr8(c, obj + OBJ_COLOUR, BEAM_COLOUR);
    const uint16_t window = rd16(c, obj + WINDOW);
    const uint32_t source = COLOUR_RING + 4 * ext_l(window);
    if (r)
        FnAuto_QueuePalette(c, r, source, WINDOW_OFFSET, WINDOW_COLOURS, 0);
    else
        Pal_QueueUpload(c, source, WINDOW_OFFSET, WINDOW_COLOURS);

    wr32(c, obj + OBJ_FRAME, BEAM_FRAME);
    const int16_t n = s16at(c, BEAM_FRAME);
    const int16_t t = int16_t(int16_t(n * (rd8(c, obj + OBJ_ZOOM) - 256)) >> 5);
    put16(c, obj + OBJ_Y, s16at(c, obj + OBJ_Y) + t);
    put16(c, obj + OBJ_BOX_LEFT, 0);
    put16(c, obj + OBJ_BOX_TOP, 0);
    put16(c, obj + OBJ_BOX_RIGHT, -1);
    put16(c, obj + OBJ_BOX_BOTTOM, -2 * t);
    for (;;) {
        const int16_t at = int16_t(s16at(c, obj + OBJ_X) - STEP);
        put16(c, obj + OBJ_X, at);
        put16(c, obj + OBJ_BOX_RIGHT, s16at(c, obj + OBJ_BOX_RIGHT) + STEP);
        if (at < LAST_X) break;
        if (Obj_DrawSprite(c, obj) < 0) return -1;
    }
    wr16(c, obj + WINDOW, window >= WINDOW_LAST ? 0 : uint16_t(window + 1));
    return 0;
}

int B12CB72_BeamBase(native_ctx_t* c, native_regs_t* r, uint32_t obj) {
    const uint32_t p = parent(c, obj);
    const uint16_t x = rd16(c, obj + OBJ_X), y = rd16(c, obj + OBJ_Y), zoom = rd16(c, obj + OBJ_ZOOM);
    wr16(c, obj + OBJ_X, rd16(c, p + OBJ_X));
    put16(c, obj + OBJ_Y, s16at(c, p + OBJ_Y) + BASE_BELOW);
    wr16(c, obj + OBJ_ZOOM, 0);
    wr8(c, obj + OBJ_FLIP, 0);
    wr8(c, obj + OBJ_COLOUR, rd8(c, p + OBJ_COLOUR));
    wr32(c, obj + OBJ_FRAME, BASE_FRAME);
    if ((r ? Obj_DrawSprite_Regs(c, r, obj) : Obj_DrawSprite(c, obj)) < 0) return -1;
    wr16(c, obj + OBJ_ZOOM, zoom);
    wr16(c, obj + OBJ_Y, y);
    wr16(c, obj + OBJ_X, x);
    return 0;
}

int Obj_130360_Tick(native_ctx_t* c, uint32_t obj) {
    Obj_ResetFields(c, obj);
    wr32(c, obj + OBJ_ATTACK, ONE);
    wr8(c, obj + OBJ_COLL_FLAGS, rd8(c, obj + OBJ_COLL_FLAGS) | BEAM_COLL_FLAGS);
    Sound_PlayHooked(c, SOUND_CHARGE);
    const int16_t rank = s16at(c, RAM_RANK_WORD);
    const int16_t f = int16_t((int32_t(int16_t(FIRE_RANK_SCALE * rank + FIRE_RANK_BASE)) * FIRE_RANK_MUL) >> 16);
    put16(c, obj + FIRE_FRAMES, f);
    put16(c, obj + OBJ_TIMER, CHARGE_TOTAL - f);
    Obj_SetState(c, obj, CHARGING);
    return 0;
}

int Obj_1303AC_Tick(native_ctx_t* c, uint32_t obj) {
    if (ended_or_collapsing(c, obj)) return 0;
    if (s16at(c, obj + OBJ_TIMER) < PREVIEW_FROM && preview(c, obj, PREVIEW_CHARGING) < 0) return -1;

    const uint32_t p = parent(c, obj);
    wr16(c, obj + OBJ_X, rd16(c, p + OBJ_X));
    put16(c, obj + OBJ_Y, s16at(c, p + OBJ_Y) + GLOW_BELOW);
    if (Obj_Animate(c, obj, GLOW_LIST) < 0 || Obj_DrawSprite(c, obj) < 0) return -1;
    place_at_emitter(c, obj);
    if (B12CB72_BeamBase(c, nullptr, obj) < 0) return -1;
    Obj_Spawn(c, obj, PARTICLE, ITEM_GROUP, 1, 0);

    if (!phase_over(c, obj)) {
        Obj_SetState(c, obj, CHARGING);
        return 0;
    }
    stop(c, SOUND_CHARGE);
    Sound_PlayHooked(c, SOUND_FIRING);
    put16(c, B12CB72_CHAIN_SPEED, RECOIL);
    wr8(c, obj + OBJ_ZOOM, OPEN_ZOOM);
    wr16(c, obj + OBJ_TIMER, OPEN_FRAMES);
    Obj_SetState(c, obj, OPENING);
    return 0;
}

int Obj_130482_Tick(native_ctx_t* c, uint32_t obj) {
    if (ended_or_collapsing(c, obj)) return 0;
    wr8(c, obj + OBJ_ZOOM, uint8_t(rd8(c, obj + OBJ_ZOOM) - OPEN_ZOOM_STEP));
    if (body(c, obj, false) < 0) return -1;
    if (!phase_over(c, obj)) {
        Obj_SetState(c, obj, OPENING);
        return 0;
    }
    wr8(c, obj + OBJ_ZOOM, FIRING_ZOOM);
    wr16(c, obj + OBJ_TIMER, rd16(c, obj + FIRE_FRAMES));
    Obj_SetState(c, obj, FIRING);
    return 0;
}

int Obj_1304E2_Tick(native_ctx_t* c, uint32_t obj) {
    if (ended_or_collapsing(c, obj)) return 0;
    if (body(c, obj, true) < 0) return -1;
    if (!phase_over(c, obj)) {
        Obj_SetState(c, obj, FIRING);
        return 0;
    }
    wr16(c, obj + OBJ_TIMER, CLOSE_FRAMES);
    Obj_SetState(c, obj, CLOSING);
    return 0;
}

int Obj_130546_Tick(native_ctx_t* c, uint32_t obj) {
    if (ended_or_collapsing(c, obj)) return 0;
    wr8(c, obj + OBJ_ZOOM, uint8_t(rd8(c, obj + OBJ_ZOOM) + CLOSE_ZOOM_STEP));
    if (body(c, obj, false) < 0) return -1;
    if (!phase_over(c, obj)) {
        Obj_SetState(c, obj, CLOSING);
        return 0;
    }
    stop(c, SOUND_FIRING);
    Obj_Free(c, obj);
    return 0;
}

// ---- particles ----------------------------------------------------------------------------------

int Obj_130794_Tick(native_ctx_t* c, uint32_t obj) {
    Obj_ResetFields(c, obj);
    wr8(c, obj + OBJ_COLOUR, PARTICLE_COLOUR);
    put16(c, obj + OBJ_SPEED, PARTICLE_SPEED + (HandBoss_Rand(c) & 0x1F));
    put16(c, obj + OBJ_ANGLE, PARTICLE_ANGLE + (HandBoss_Rand(c) & 0x1F));
    wr32(c, obj + OBJ_FRAME, rd32(c, PARTICLE_FRAMES + 4 * (rd8(c, RAM_RNG_SEED) & 3)));
    Obj_SetState(c, obj, PARTICLE_FLIGHT);
    return 0;
}

// Placed at the emitter and thrown out along its angle by a speed that
// shrinks every frame: the particle closes in on the emitter.
int Obj_1307E0_Tick(native_ctx_t* c, uint32_t obj) {
    if (HandBoss_Shutdown(c)) {
        Obj_Free(c, obj);
        return 0;
    }
    const uint32_t p = parent(c, obj);
    put16(c, obj + OBJ_X, s16at(c, p + OBJ_X) + PARTICLE_DX);
    put16(c, obj + OBJ_Y, s16at(c, p + OBJ_Y) + PARTICLE_DY);
    Obj_MoveByAngle(c, obj, rd8(c, obj + OBJ_ANGLE + 1));
    if (Obj_DrawSprite(c, obj) < 0) return -1;
    const int16_t speed = int16_t(s16at(c, obj + OBJ_SPEED) - PARTICLE_SLOW);
    put16(c, obj + OBJ_SPEED, speed);
    if (speed >= 1) {
        Obj_SetState(c, obj, PARTICLE_FLIGHT);
        return 0;
    }
    Obj_Free(c, obj);
    return 0;
}

// ---- rows -------------------------------------------------------------------------------------

TQ_WRAP_OBJ(130360, Obj_130360_Tick)
TQ_WRAP_OBJ(1303AC, Obj_1303AC_Tick)
TQ_WRAP_OBJ(130482, Obj_130482_Tick)
TQ_WRAP_OBJ(1304E2, Obj_1304E2_Tick)
TQ_WRAP_OBJ(130546, Obj_130546_Tick)
TQ_WRAP_OBJ(130794, Obj_130794_Tick)
TQ_WRAP_OBJ(1307E0, Obj_1307E0_Tick)

namespace {

constexpr native_entry_t ROWS[] = {
    TQ_ROW_OBJ(130360), TQ_ROW_OBJ(1303AC), TQ_ROW_OBJ(130482), TQ_ROW_OBJ(1304E2),
    TQ_ROW_OBJ(130546), TQ_ROW_OBJ(130794), TQ_ROW_OBJ(1307E0),
};

}  // namespace

const tq_native_group_t tq_rows_obj_130360 = {"obj_130360", TQ_SUB_HAND_CODED_2, ROWS, std::size(ROWS), nullptr, 0};
