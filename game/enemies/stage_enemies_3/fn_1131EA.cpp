// The tether a carried core throws to the body: each frame it starts at the
// core and walks toward the core's place on the body, drawing a sprite every
// two steps along a path that wanders for its first ten sprites, until it is
// within 16 pixels of that place or has drawn 20 sprites. It ends, with its
// sound, when the core marks the carry over.
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/sound_cmd.h"
#include "game/core/sounds.h"
#include "game/core/sprite.h"
#include "game/enemies/stage_enemies_3/fn_1131EA.h"
#include "game/enemies/stage_enemies_3/multipart.h"
#include "game/objects/objects_rom.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {

constexpr uint32_t CORE_TETHER_END = 80;  // u8 of the core
constexpr uint32_t TETHER_FRAMES = 54;    // u32 the frame table of the current animation step
constexpr uint32_t STEPS = OBJ_TIMER;     // u16 sprites drawn this frame

constexpr uint16_t TETHER_SPEED = 32;
constexpr int16_t NEAR = 16;
constexpr uint16_t MOST_SPRITES = 20, WANDERING_SPRITES = 10;

bool near(int16_t d) { return d >= -NEAR && d <= NEAR; }

int tick(native_ctx_t* c, native_regs_t* r, uint32_t tether) {
    const uint32_t core = rd32(c, tether + OBJ_PARENT);
    r->a[1] = core;
    if (rd8(c, core + CORE_TETHER_END) != 0) {
        Sound_PlayCmdForced(c, Sound_PreCmdHook(c, SOUND_TETHER));
        Sound_PlayHooked(c, SOUND_TETHER_END);
        Obj_Free(c, tether);
        return 0;
    }
    const uint32_t body = rd32(c, core + OBJ_PARENT);
    wr32(c, tether + OBJ_X, rd32(c, core + OBJ_X));
    wr32(c, tether + OBJ_Y, rd32(c, core + OBJ_Y));
    wr16(c, tether + STEPS, 0);
    if (Obj_Animate(c, tether, TETHER_FRAME_TABLES) < 0) return -1;
    const uint32_t frames = rd32(c, tether + OBJ_FRAME);
    wr32(c, tether + TETHER_FRAMES, frames);
    for (;;) {
        const int16_t dx = int16_t(rd16(c, body + OBJ_X) + rd16(c, core + PART_DX) - rd16(c, tether + OBJ_X));
        const int16_t dy = int16_t(rd16(c, body + OBJ_Y) + rd16(c, core + PART_DY) - rd16(c, tether + OBJ_Y));
        tq_set_low_word(&r->d[0], uint16_t(dx));
        tq_set_low_word(&r->d[1], uint16_t(dy));
        if (near(dx) && near(dy)) break;
        const uint32_t a = Polar_Angle256(c, dx, dy);
        const uint16_t n = uint16_t(rd16(c, tether + STEPS) + 1);
        wr16(c, tether + STEPS, n);
        if (n > MOST_SPRITES) break;
        const uint8_t heading = n <= WANDERING_SPRITES ? uint8_t(a + (Mp_Random(c) & 63) - 32) : uint8_t(a);
        wr16(c, tether + OBJ_ANGLE, heading);
        Obj_MoveByAngle(c, tether, heading);
        wr32(c, tether + OBJ_FRAME, rd32(c, frames + 4 * ((((heading + 72u) & 255) >> 4) & 7)));
        wr8(c, tether + OBJ_FLIP, rd8(c, ROM_QUADRANT_FLIP + ((((heading + 8u) >> 6) + 1) & 3)));
        if (Obj_DrawSprite_Regs(c, r, tether) < 0) return -1;
        Obj_MoveByAngle(c, tether, heading);
    }
    r->a[1] = core;
    Obj_SetState(c, tether, TETHER_STATE_TICK);
    return 0;
}

}  // namespace

int Fn_1131EA(native_ctx_t* c, native_regs_t* r) {
    const uint32_t tether = r->a[0];
    Obj_ResetFields(c, tether);
    wr16(c, tether + OBJ_SPEED, TETHER_SPEED);
    if (rd8(c, rd32(c, tether + OBJ_PARENT) + CORE_TETHER_END) != 0) {
        Sound_PlayHooked(c, SOUND_TETHER);
        return tick(c, r, tether);
    }
    // Sound RAM is not undone by a decline: the start sound goes out once
    // the frame's sprites are sure to be drawn.
    if (tick(c, r, tether) < 0) return -1;
    Sound_PlayHooked(c, SOUND_TETHER);
    return 0;
}

int Fn_11320A(native_ctx_t* c, native_regs_t* r) { return tick(c, r, r->a[0]); }
int Fn_113300(native_ctx_t* c, native_regs_t* r) { return tick(c, r, r->a[0]); }
