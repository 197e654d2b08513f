#include "game/core/collision.h"

#include <cstdint>

#include "game/core/obj_common.h"
#include "game/core/obj_pool.h"
#include "game/core/sprite.h"
#include "native/tq_wrappers.h"

// The pull into the bomb vortex: the object circles the screen centre on an
// inward spiral, two byte-angle steps a frame, drawn at zoom 0.
namespace {

namespace rec = coll_rec;

constexpr uint32_t SCREEN_CX = 160, SCREEN_CY = 116;  // the vortex centre

// (zoom - 256) x size / 32 in the 68k's 16-bit arithmetic: how far the zoomed
// sprite's corner lies from its unzoomed one.
int16_t zoom_offset(uint8_t zoom, uint16_t size) {
    return int16_t(int16_t(uint16_t(int16_t(zoom | 0xFF00) * int16_t(size))) >> 5);
}

void shift_by_zoom(native_ctx_t* c, uint32_t obj, int sign) {
    const uint32_t frame = rd32(c, obj + OBJ_FRAME);
    const int16_t py = zoom_offset(rd8(c, obj + OBJ_ZOOM_Y), rd16(c, frame));
    const int16_t px = zoom_offset(rd8(c, obj + OBJ_ZOOM_X), rd16(c, frame + 2));
    wr16(c, obj + OBJ_Y, uint16_t(rd16(c, obj + OBJ_Y) + sign * py));
    wr16(c, obj + OBJ_X, uint16_t(rd16(c, obj + OBJ_X) + sign * px));
}

int vortex_pull(native_ctx_t* c, uint32_t obj, bool past_clear) {
    if (!past_clear) wr8(c, obj + rec::FRAME_SELECT, 0);
    wr8(c, obj + OBJ_COLL_FLAGS, 0xFF);
    shift_by_zoom(c, obj, -1);  // to the sprite's centre
    const int16_t dx = int16_t(rd16(c, obj + OBJ_X) - SCREEN_CX);
    const int16_t dy = int16_t(rd16(c, obj + OBJ_Y) - SCREEN_CY);
    const int16_t dist = int16_t(4 * Obj_Distance(c, dx, dy));  // quarter pixels
    const int16_t radius = s16at(c, RAM_VORTEX_RADIUS);
    if (dist < radius) {
        Obj_SetState(c, obj, COLL_STATE_VORTEX_END);
        return 0;
    }
    wr16(c, obj + rec::ORBIT_RADIUS, uint16_t((dist - radius) << 6));
    wr16(c, obj + rec::ORBIT_ANGLE, uint16_t(Obj_Atan2(c, dx, dy) << 8));
    wr16(c, obj + rec::ORBIT_SCALE, 256);
    if (!Bomb_VortexOpen(c)) {
        Obj_SetState(c, obj, COLL_STATE_VORTEX_END);
        return 0;
    }

    const uint16_t angle = uint16_t(rd16(c, obj + rec::ORBIT_ANGLE) + 0x200);  // two steps a frame
    wr16(c, obj + rec::ORBIT_ANGLE, angle);
    if (const uint8_t select = rd8(c, obj + rec::FRAME_SELECT)) {
        const uint32_t k = (select & 0x30) ? 0 : uint16_t(angle + 0x4800) >> (select & 31);
        wr32(c, obj + OBJ_FRAME, rd32(c, rd32(c, obj + OBJ_PARAM) + 4 * k));
    }
    uint16_t orbit = rd16(c, obj + rec::ORBIT_RADIUS);
    orbit = uint16_t(orbit - (orbit >> 5));
    wr16(c, obj + rec::ORBIT_RADIUS, orbit);
    const int32_t k = int16_t((orbit >> 6) + radius);
    const uint32_t a = angle >> 8;
    wr32(c, obj + OBJ_X, uint32_t(k * s16at(c, ROM_COSINE + 2 * a)) + (SCREEN_CX << 16));
    wr32(c, obj + OBJ_Y, uint32_t(k * s16at(c, ROM_SINE + 2 * a)) + (SCREEN_CY << 16));
    const uint8_t zoom = uint8_t(-rd16(c, obj + rec::ORBIT_SCALE));
    wr8(c, obj + OBJ_ZOOM_Y, zoom);
    wr8(c, obj + OBJ_ZOOM_X, zoom);
    shift_by_zoom(c, obj, +1);  // back to the corner
    if (Obj_DrawSprite(c, obj) < 0) return -1;
    Obj_SetState(c, obj, COLL_STATE_VORTEX);
    return 0;
}

}  // namespace

int Obj_OrbitDebug(native_ctx_t* c, uint32_t obj, bool past_clear) { return vortex_pull(c, obj, past_clear); }
int Obj_ExplodeTick(native_ctx_t* c, uint32_t obj, bool past_clear) { return vortex_pull(c, obj, past_clear); }
