// Radial burst: the emitter (0x13E9E8, 0x13EA38) and its rays (0x13EA54, 0x13EB4C).
#include "game/objects/obj_13E9E8.h"

#include <algorithm>
#include <array>

#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/kernel.h"
#include "game/core/palette.h"
#include "game/core/rng.h"
#include "game/core/sounds.h"
#include "game/core/sprite.h"
#include "game/core/tasks.h"
#include "native/tq_wrappers.h"

namespace {

// Emitter fields.
enum : uint32_t {
    EMIT_SPEED_PARAM = 14,   // u16, the low word of the spawn parameter
    // Raised by each ray's own start routine and not by the emitter, so a spawn that fails is not
    // counted.
    EMIT_STARTED = 34,       // u16 rays started
    EMIT_USED = 58,          // u32, a bit per direction
    EMIT_SPEED = OBJ_SPEED,  // u16 base speed of the rays
};
// Ray fields.
enum : uint32_t {
    RAY_NUMBER = 34,
    // Whole-pixel offset from the effect centre, fixed at the start and added to the focus each
    // tick: the ray follows the focus but does not travel outward.
    RAY_DX = 44,
    RAY_DY = 48,
    // Bit 0 is set once the colour ramp has been queued, so held frames do not queue it again.
    RAY_RAMPED = 53,
};
constexpr uint32_t RAY_FIRST_GROUP = SHOT_GROUP_FIRST, RAY_GROUPS = GROUP_PAIR;
constexpr uint32_t RAY_INTERVAL = 16;
constexpr uint32_t RAY_COUNT = 10;
constexpr uint16_t RAY_COLOURS = 6;
constexpr int16_t RAY_RAMP_FRAMES = 40;

// The ray's spawn parameter from the draw R that chose its direction: the
// low word of the new seed above, the direction below.
uint32_t ray_param(uint32_t r) { return (r & 0xFFFF0000u) | (r & 15); }

// Palette offset of the ray's colour line for its octant.
uint16_t ray_palette(native_ctx_t* c, uint32_t obj) {
    // The angle's low byte is sixteen times the direction, so this is the direction modulo 8:
    // directions 3 and 11 share octant 3 and are told apart by their quadrant.
    const uint32_t octant = (rd8(c, obj + OBJ_ANGLE + 1) >> 4) & 7;
    return uint16_t(rd8(c, obj + OBJ_COLOUR) * 64 + rd16(c, ROM_RAY_PAL_OFFSETS + 2 * octant) + 0x4004);
}

}  // namespace

// Starts the first ray at once and leaves the others to the tick. The direction bit is marked
// taken whether or not the spawn succeeds.
int Obj_13E9E8_Tick(native_ctx_t* c, uint32_t obj) {
    wr16(c, obj + EMIT_STARTED, 0);
    wr16(c, obj + EMIT_SPEED, uint16_t(rd16(c, obj + EMIT_SPEED_PARAM) << 2));
    const uint32_t r = Rng_Next(c);
    wr32(c, obj + EMIT_USED, 1u << (r & 15));
    Obj_Spawn(c, obj, OBJ_STATE_RAY, RAY_FIRST_GROUP, RAY_GROUPS, ray_param(r));
    wr16(c, obj + OBJ_TIMER, RAY_INTERVAL);
    Obj_SetState(c, obj, OBJ_STATE_RAY_EMITTER_TICK);
    return 0;
}

// Starts one more ray each time the timer runs out. Once ten have started, the next expiry frees
// the emitter instead.
int Obj_13EA38_Tick(native_ctx_t* c, uint32_t obj) {
    if (Timer_Expired(c, obj + OBJ_TIMER)) {
        if (s16at(c, obj + EMIT_STARTED) > int16_t(RAY_COUNT - 1)) {
            Obj_Free(c, obj);
            return 0;
        }
        // Failed spawns leave their direction taken; once all sixteen are, the
        // game's search would never end, so the burst stops here.
        const uint32_t used = rd32(c, obj + EMIT_USED);
        if ((used & 0xFFFF) == 0xFFFF) {
            Obj_Free(c, obj);
            return 0;
        }
        uint32_t r = 0;
        uint32_t draws = 0;
        // Draws again until the low four bits name a free direction. With used at 0x0021, draws
        // ending in 0 or 5 are rejected and one ending in 3 makes it 0x0029.
        do {
            if (++draws > RAY_SEARCH_CAP) return -1;
            r = Rng_Next(c);
        } while (used & (1u << (r & 15)));
        wr32(c, obj + EMIT_USED, used | 1u << (r & 15));
        Obj_Spawn(c, obj, OBJ_STATE_RAY, RAY_FIRST_GROUP, RAY_GROUPS, ray_param(r));
        wr16(c, obj + OBJ_TIMER, RAY_INTERVAL);
    }
    Obj_SetState(c, obj, OBJ_STATE_RAY_EMITTER_TICK);
    return 0;
}

// Fixes the ray's place, flip, colours and palette for its whole life. The emitter's count and
// base speed are read here only, so the ray's tick goes on after the emitter has freed itself.
int Obj_13EA54_Tick(native_ctx_t* c, uint32_t obj) {
    Obj_ResetFields(c, obj);
    const uint32_t emitter = rd32(c, obj + OBJ_PARENT);
    const uint16_t number = rd16(c, emitter + EMIT_STARTED);
    // Taking the count before raising it numbers the rays from 0. The number's parity later
    // decides the sound and the blink phase.
    wr16(c, obj + RAY_NUMBER, number);
    wr16(c, emitter + EMIT_STARTED, uint16_t(number + 1));

    // The sum runs from 64 to 319 and is cut at 256, so a ray gets between a quarter and all of
    // the base speed: a base of 400 and a draw of 64 give 400 * 128 / 256 = 200.
    const int32_t spread = std::min<int32_t>(256, int32_t(Rng_Next(c) & 0xFF) + 64);
    wr16(c, obj + OBJ_SPEED, uint16_t((s16at(c, emitter + EMIT_SPEED) * spread) >> 8));

    const uint32_t g = rd32(c, obj + OBJ_PARAM);
    // Sixteen directions share a turn of 256, four to a quadrant: direction 9 gives angle 0x90 and
    // quadrant 2.
    wr16(c, obj + OBJ_ANGLE, uint16_t((g & 0xFF00) | ((g & 15) << 4)));
    const uint32_t quadrant = (g >> 2) & 3;
    wr8(c, obj + OBJ_FLIP, rd8(c, ROM_QUADRANT_FLIP + quadrant));
    const int16_t stage = s16at(c, RAM_STAGE);
    const uint32_t colours = ROM_RAY_COLOURS + (stage <= 3 ? 0 : stage <= 6 ? 4 : 8);
    wr8(c, obj + OBJ_COLOUR, rd8(c, colours + quadrant));

    const uint32_t jitter = Rng_Next(c) & 15;
    wr32(c, obj + OBJ_X, 0);
    wr32(c, obj + OBJ_Y, 0);
    // Moving once from zero turns the speed into a distance from the centre. The jitter of -8 to
    // +7 stays within half a step of 16, so neighbouring directions do not overlap; the stored
    // angle keeps the exact direction for the octant lookups.
    Obj_MoveByAngle(c, obj, (rd8(c, obj + OBJ_ANGLE + 1) + jitter - 8) & 0xFF);
    wr16(c, obj + RAY_DX, rd16(c, obj + OBJ_X));
    wr16(c, obj + RAY_DY, rd16(c, obj + OBJ_Y));

    Pal_QueueUpload(c, ROM_RAY_PALETTE, ray_palette(c, obj), RAY_COLOURS);
    if ((number & 1) == 0) Sound_PlayHooked(c, SOUND_RAY);
    Obj_SetState(c, obj, OBJ_STATE_RAY_TICK);
    return 0;
}

// Animates, places, clips and draws the ray. It does not end with its animation: the scene-end
// flag is what frees it.
int Obj_13EB4C_Tick(native_ctx_t* c, uint32_t obj) {
    if (rd8(c, RAM_GAME_FLAGS) & GAME_FLAG_SCENE_END) {
        Obj_Free(c, obj);
        return 0;
    }
    if (Obj_AnimFrameStep(c, obj, ROM_RAY_ANIM) < 0) return -1;
    bool draw = true;
    // A list word of 0 or less marks the end of the animation. The final octant table is set again
    // on every held frame because the lookup below overwrites OBJ_FRAME with a single frame.
    if (s16at(c, ROM_RAY_ANIM + rd16(c, obj + OBJ_ANIM_LIST)) <= 0) {
        wr32(c, obj + OBJ_FRAME, ROM_RAY_FINAL);
        const uint8_t ramped = rd8(c, obj + RAY_RAMPED);
        wr8(c, obj + RAY_RAMPED, uint8_t(ramped | 1));
        if (!(ramped & 1))
            Pal_QueueRamp(c, ROM_RAY_RAMP_FROM, ROM_RAY_PALETTE, ray_palette(c, obj), RAY_RAMP_FRAMES, RAY_COLOURS);
        // Held rays blink, odd and even ones on alternate frames.
        if ((rd16(c, obj + RAY_NUMBER) ^ rd16(c, KERN_FRAME_COUNT)) & 1) draw = false;
    }
    if (draw) {
        wr32(c, obj + OBJ_X, rd32(c, RAM_FOCUS));
        wr32(c, obj + OBJ_Y, rd32(c, RAM_FOCUS + 2));
        // Only the upper word of each coordinate is the pixel position, so the offsets are added
        // there.
        wr16(c, obj + OBJ_X, uint16_t(rd16(c, obj + OBJ_X) + rd16(c, obj + RAY_DX)));
        wr16(c, obj + OBJ_Y, uint16_t(rd16(c, obj + OBJ_Y) + rd16(c, obj + RAY_DY)));

        const uint32_t octant = (rd8(c, obj + OBJ_ANGLE + 1) >> 4) & 7;
        // Eight bytes per octant: the s16 x and y offsets of the anchored end, then the address of
        // the frame, which begins with its rows and columns.
        const uint32_t rec = rd32(c, obj + OBJ_FRAME) + 8 * octant;
        const int16_t dx = s16at(c, rec), dy = s16at(c, rec + 2);
        const uint32_t frame = rd32(c, rec + 4);
        wr32(c, obj + OBJ_FRAME, frame);
        const int16_t down = s16at(c, frame), across = s16at(c, frame + 2);
        const uint8_t flip = rd8(c, obj + OBJ_FLIP);
        const int16_t x = s16at(c, obj + OBJ_X), y = s16at(c, obj + OBJ_Y);
        const int16_t x1 = int16_t(flip & 1 ? x - dx : x + dx);

        // The ray is clipped to the screen from its anchored end; a ray whose
        // end lies off screen is not drawn at all.
        int16_t rows = 0, cols = 0;
        if (flip & 2) {
            const int16_t y1 = int16_t(y - dy);
            wr16(c, obj + OBJ_X, uint16_t(x1));
            wr16(c, obj + OBJ_Y, uint16_t(y1));
            if (y1 > 231 || y1 <= -16) draw = false;
            else {
                // Here y1 is the bottom edge and the sprite reaches upward. At y1 = 100 at most
                // (116 >> 4) + 1 = 8 rows are kept, and the top edge moves to 100 - 128 = -28,
                // just past the screen's top.
                rows = std::min<int16_t>(down, int16_t((uint16_t(y1 + 16) >> 4) + 1));
                wr16(c, obj + OBJ_Y, uint16_t(y1 - 16 * rows));
            }
        } else {
            const int16_t y1 = int16_t(y + dy);
            wr16(c, obj + OBJ_X, uint16_t(x1));
            wr16(c, obj + OBJ_Y, uint16_t(y1));
            if (y1 < -15 || int16_t(232 - y1) <= 0) draw = false;
            else rows = std::min<int16_t>(down, int16_t((uint16_t(232 - y1) >> 4) + 1));
        }
        if (draw) {
            if (flip & 1) {
                if (x1 > 319 || x1 <= -16) draw = false;
                else {
                    cols = std::min<int16_t>(across, int16_t((uint16_t(x1 + 16) >> 4) + 1));
                    wr16(c, obj + OBJ_X, uint16_t(x1 - 16 * cols));
                }
            } else {
                // Unflipped columns grow to the right from x1: at 300 at most (20 >> 4) + 1 = 2
                // are kept, reaching 332.
                if (x1 < -15 || int16_t(320 - x1) <= 0) draw = false;
                else cols = std::min<int16_t>(across, int16_t((uint16_t(320 - x1) >> 4) + 1));
            }
        }
        if (draw && Obj_DrawSpriteSub(c, obj, uint16_t(cols), uint16_t(rows), 0) < 0) return -1;
    }
    // Reached for blinked and off-screen rays too, so they carry on next frame.
    Obj_SetState(c, obj, OBJ_STATE_RAY_TICK);
    return 0;
}

TQ_WRAP_OBJ(13E9E8, Obj_13E9E8_Tick)
TQ_WRAP_OBJ(13EA38, Obj_13EA38_Tick)
TQ_WRAP_OBJ(13EA54, Obj_13EA54_Tick)
TQ_WRAP_OBJ(13EB4C, Obj_13EB4C_Tick)

namespace {
constexpr native_entry_t ROWS[] = {
    TQ_ROW_OBJ(13E9E8),
    TQ_ROW_OBJ(13EA38),
    TQ_ROW_OBJ(13EA54),
    TQ_ROW_OBJ(13EB4C),
};
}  // namespace

// The extern declaration in the header gives this const object external linkage; without it the
// name would be local to this file.
const tq_native_group_t tq_rows_obj_13E9E8 = {"obj_13E9E8", TQ_SUB_OBJECTS, ROWS, std::size(ROWS), nullptr, 0};
