// The segmented boss's intro emitter and its particles. For 150 frames the
// emitter, riding on the anchor, sprays a falling particle every frame and
// a pair of ground particles running left and right every eighth frame;
// for 80 frames more a falling particle every second frame; then it frees
// itself. Each particle flies its list script with its animation and
// frees itself once the animation has run out.
#include <array>

#include "game/bosses/scripted/boss_phases.h"
#include "game/bosses/scripted/script_boss.h"
#include "game/bosses/scripted/script_enemy.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/obj_script10.h"
#include "game/core/sprite.h"
#include "native/tq_native_groups.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

int Fn_19EFAA(native_ctx_t* ctx, native_regs_t* regs);
int Fn_19EFB8(native_ctx_t* ctx, native_regs_t* regs);
int Fn_19F046(native_ctx_t* ctx, native_regs_t* regs);
int Fn_19F096(native_ctx_t* ctx, native_regs_t* regs);
int Fn_19F0B2(native_ctx_t* ctx, native_regs_t* regs);
int Fn_19F0CE(native_ctx_t* ctx, native_regs_t* regs);
int Fn_19F1A2(native_ctx_t* ctx, native_regs_t* regs);

namespace {

constexpr uint32_t SPRAYING = 0x19EFB8, TRAILING = 0x19F046, PARTICLE = 0x19F1A2;
constexpr uint32_t GROUND_LEFT = 0x19F096, GROUND_RIGHT = 0x19F0B2, FALLING = 0x19F0CE;
constexpr uint16_t SPRAY_FRAMES = 150, TRAIL_FRAMES = 80;

constexpr uint32_t GROUND_ANIM = 0x19F1F2, FALLING_ANIM = 0x19F226;  // type word, then the list
constexpr uint32_t PARTICLE_SCRIPT = 0x19F266;
constexpr int16_t GROUND_Y = 209;
constexpr uint16_t PARTICLE_ATTR = 110, PARTICLE_ATTR_FLIPPED = 366;  // colour 110, and with the X flip

void spawn_particle(native_ctx_t* c, native_regs_t* r, uint32_t obj, uint32_t state) {
    r->d[0] = Obj_Spawn(c, obj, state, SHOT_GROUP_FIRST, GROUP_PAIR, 0);
}

// The emitter rides on the anchor.
void follow(native_ctx_t* c, native_regs_t* r, uint32_t obj) {
    const uint32_t p = rd32(c, obj + OBJ_PARENT);
    r->a[4] = p;
    wr16(c, obj + OBJ_WORLD_X, rd16(c, p + OBJ_WORLD_X));
    wr16(c, obj + OBJ_WORLD_Y, rd16(c, p + OBJ_WORLD_Y));
}

struct Particle {
    uint16_t attr;  // the +28 word
    uint32_t anim;
};

// The start all particles share once their heading, speed and position are
// in: their animation and their script.
int start_particle(native_ctx_t* c, native_regs_t* r, uint32_t obj, const Particle& p) {
    wr16(c, obj + OBJ_FLIP, p.attr);
    const uint16_t type = rd16(c, p.anim);
    wr16(c, obj + OBJ_ANIM_TYPE, type);
    wr32(c, obj + OBJ_ANIM_LIST, p.anim + 2);
    if (Obj_AnimInit(c, obj, type) < 0) return -1;
    ScriptBoss_BeginScript(c, obj, PARTICLE_SCRIPT);
    r->a[1] = PARTICLE_SCRIPT;
    r->a[4] = rd32(c, obj + OBJ_PARENT);
    Obj_SetState(c, obj, PARTICLE);
    return 0;
}

// A ground particle runs along the floor from below the anchor.
int ground_particle(native_ctx_t* c, native_regs_t* r, uint32_t obj, uint16_t attr, uint16_t heading) {
    Obj_17A7FA(c, obj);
    wr16(c, obj + OBJ_ANGLE, heading);
    wr16(c, obj + OBJ_SPEED, 512);
    const uint32_t p = rd32(c, obj + OBJ_PARENT);
    wr16(c, obj + OBJ_WORLD_X, rd16(c, p + OBJ_WORLD_X));
    wr16(c, obj + OBJ_WORLD_Y, uint16_t(GROUND_Y));
    if (start_particle(c, r, obj, {attr, GROUND_ANIM}) < 0) return -1;
    r->d[0] = rd16(c, GROUND_ANIM);
    return 0;
}

}  // namespace

int Fn_19EFAA(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    wr16(c, obj + OBJ_TIMER, SPRAY_FRAMES);
    Obj_SetState(c, obj, SPRAYING);
    return 0;
}

int Fn_19EFB8(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    follow(c, r, obj);
    if ((rd16(c, RAM_GAME_FRAME) & 7) == 0) {
        spawn_particle(c, r, obj, GROUND_LEFT);
        spawn_particle(c, r, obj, GROUND_RIGHT);
    }
    spawn_particle(c, r, obj, FALLING);
    if (!Timer_Expired(c, obj + OBJ_TIMER)) {
        Obj_SetState(c, obj, SPRAYING);
        return 0;
    }
    wr16(c, obj + OBJ_TIMER, TRAIL_FRAMES);
    Obj_SetState(c, obj, TRAILING);
    return 0;
}

int Fn_19F046(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    follow(c, r, obj);
    const uint16_t odd = rd16(c, RAM_GAME_FRAME) & 1;
    tq_set_low_word(&r->d[0], odd);
    if (!odd) spawn_particle(c, r, obj, FALLING);
    if (!Timer_Expired(c, obj + OBJ_TIMER)) {
        Obj_SetState(c, obj, TRAILING);
        return 0;
    }
    Obj_Free(c, obj);
    return 0;
}

int Fn_19F096(native_ctx_t* c, native_regs_t* r) {
    return ground_particle(c, r, r->a[0], PARTICLE_ATTR, 0x8000);
}

int Fn_19F0B2(native_ctx_t* c, native_regs_t* r) {
    return ground_particle(c, r, r->a[0], PARTICLE_ATTR_FLIPPED, 0);
}

// A falling particle leaves somewhere around the anchor, heading down
// within a few degrees of straight, at a random speed.
int Fn_19F0CE(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    Obj_17A7FA(c, obj);
    wr8(c, obj + OBJ_ANGLE, uint8_t(64 + Obj_RandRange(c, 16)));
    wr16(c, obj + OBJ_SPEED, uint16_t(384 + Obj_RandRange(c, 80)));
    const uint32_t p = rd32(c, obj + OBJ_PARENT);
    wr16(c, obj + OBJ_WORLD_X, uint16_t(rd16(c, p + OBJ_WORLD_X) + Obj_RandRange(c, 48)));
    const uint16_t dy = uint16_t(Obj_RandRange(c, 48) - 20);
    wr16(c, obj + OBJ_WORLD_Y, uint16_t(rd16(c, p + OBJ_WORLD_Y) + dy));
    if (start_particle(c, r, obj, {PARTICLE_ATTR, FALLING_ANIM}) < 0) return -1;
    r->d[0] = dy;
    return 0;
}

int Fn_19F1A2(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    // What the 68k's turning operation leaves in D1 before the engine takes
    // the frame: the move's y step.
    const uint32_t entry = rd32(c, obj + OBJ_SCRIPT);
    if (rd32(c, entry) == SCRIPT_OP_TURN) {
        const int32_t n = int16_t(rd16(c, obj + OBJ_SPEED) + rd16(c, entry + E_O1) + 32) >> 6;
        const uint8_t angle = uint8_t((rd16(c, obj + OBJ_ANGLE) + rd16(c, entry + E_O2)) >> 8);
        r->d[1] = uint32_t(n * s16at(c, ROM_SINE + 2 * uint32_t(angle)));
    }
    ScriptSounds sounds;
    if (script_walk_quiet(c, obj, 10, &sounds) < 0) return -1;
    wr16(c, obj + OBJ_X, rd16(c, obj + OBJ_WORLD_X));
    wr16(c, obj + OBJ_Y, rd16(c, obj + OBJ_WORLD_Y));
    if (Obj_AnimTick(c, obj, rd16(c, obj + OBJ_ANIM_TYPE)) < 0) return -1;
    sprite_centre(c, obj);
    if (Obj_DrawSprite_Regs(c, r, obj) < 0) return -1;
    if (rd16(c, obj + OBJ_ANIM_TIMER) & 0x8000) Obj_Free(c, obj);
    else Obj_SetState(c, obj, PARTICLE);
    script_play_sounds(c, sounds);
    return 0;
}

TQ_WRAP_FN(19EFAA)
TQ_WRAP_FN(19EFB8)
TQ_WRAP_FN(19F046)
TQ_WRAP_FN(19F096)
TQ_WRAP_FN(19F0B2)
TQ_WRAP_FN(19F0CE)
TQ_WRAP_FN(19F1A2)

namespace {

constexpr native_entry_t ROWS[] = {TQ_ROW_FN(19EFAA), TQ_ROW_FN(19EFB8), TQ_ROW_FN(19F046), TQ_ROW_FN(19F096),
                                   TQ_ROW_FN(19F0B2), TQ_ROW_FN(19F0CE), TQ_ROW_FN(19F1A2)};

}  // namespace

const tq_native_group_t tq_rows_fn_19EFAA = {"fn_19EFAA", TQ_SUB_SCRIPTED, ROWS, std::size(ROWS), nullptr, 0};
