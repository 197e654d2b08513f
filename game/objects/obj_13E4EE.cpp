// Debris fragments (0x13E4EE, 0x13E5B2) and puff trails (0x13EE08, 0x13EE50).
#include "game/objects/obj_13E4EE.h"

#include <array>

#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/rng.h"
#include "game/core/sprite.h"
#include "native/tq_wrappers.h"

namespace {

// Fragment fields.
enum : uint32_t {
    FRAG_VEL_X = 68,                     // s32 16.16
    FRAG_VEL_Y = 72,
    // The centre point lies over the behaviour timer, so a fragment cannot run a behaviour table
    // as well.
    FRAG_POINT_X = OBJ_BEHAVIOUR_TIMER,  // s32 16.16 centre point
    FRAG_POINT_Y = 80,
};

// Puff trail fields.
enum : uint32_t {
    PUFF_DX = 44,            // s16 offset from the parent
    PUFF_DY = 48,
    PUFF_DRIFT = OBJ_SPEED,  // s16 pixels a frame, subtracted from x
    // Each slot packs one puff: x in bits 22-31, y in bits 13-21, the animation cursor in bits
    // 5-12 and its timer in bits 0-4. Zero marks a free slot.
    PUFF_SLOTS = 68,         // u32[10]
};
constexpr uint32_t PUFF_SLOT_COUNT = 10;

// The animation entry the cursor +58 stands on: its frames word.
int16_t entry_frames(native_ctx_t* c, uint32_t obj, uint32_t list) {
    return s16at(c, list + ext_l(rd16(c, obj + OBJ_ANIM_LIST)));
}

}  // namespace

int Obj_13E4EE_Tick(native_ctx_t* c, uint32_t obj) {
    const uint32_t src = rd32(c, obj + OBJ_PARENT);
    wr16(c, obj + OBJ_FLIP, 0);
    wr16(c, obj + FRAG_POINT_X, rd16(c, src + OBJ_X));
    wr16(c, obj + FRAG_POINT_Y, rd16(c, src + OBJ_Y));
    wr16(c, obj + OBJ_ZOOM, 0);

    // Speed is 0..7 and the angle one of 256 steps. The order of the generator calls decides which
    // value gets which number.
    const uint32_t speed = Rng_Next(c) & 7;
    const uint32_t angle = Rng_Next(c) & 0xFF;
    wr32(c, obj + FRAG_VEL_X, uint32_t(int32_t(speed) * s16at(c, ROM_COSINE + 2 * angle)));
    wr32(c, obj + FRAG_VEL_Y, uint32_t(int32_t(speed) * s16at(c, ROM_SINE + 2 * angle)));

    // The parameter packs a signed x offset, a signed y offset and the kind: 0xF8100003 means 8
    // left, 16 down, kind 3. It has to be read before the field is overwritten below.
    const uint32_t g = rd32(c, obj + OBJ_PARAM);
    wr16(c, obj + FRAG_POINT_X, uint16_t(rd16(c, obj + FRAG_POINT_X) + s8(g >> 24)));
    wr16(c, obj + FRAG_POINT_Y, uint16_t(rd16(c, obj + FRAG_POINT_Y) + s8(g >> 16)));

    // The three larger kinds are re-drawn among themselves, weighted toward 3 and 4.
    int16_t kind = s16(g);
    if (kind >= 2 && kind <= 4) {
        // Of 16 draws, three give kind 2, six give kind 3, six give kind 4, and zero keeps the
        // kind as it was. Other kinds do not step the generator here.
        const uint32_t n = Rng_Next(c) & 15;
        if (n >= 1 && n <= 3) kind = 2;
        else if (n >= 4 && n <= 9) kind = 3;
        else if (n >= 10) kind = 4;
    }
    // From here on the field holds the fragment's animation list, which the tick state reads back.
    wr32(c, obj + OBJ_PARAM, rd32(c, ROM_FRAGMENT_KINDS + uint32_t(4 * int32_t(kind))));

    wr8(c, obj + OBJ_FLIP, uint8_t(Rng_Next(c) & 3));
    wr16(c, obj + OBJ_ANIM_LIST, 0);
    wr16(c, obj + OBJ_ANIM_TIMER, 0);
    Obj_SetState(c, obj, OBJ_STATE_FRAGMENT_TICK);
    return 0;
}

int Obj_13E5B2_Tick(native_ctx_t* c, uint32_t obj) {
    const uint32_t list = rd32(c, obj + OBJ_PARAM);
    if (Obj_AnimFrameStep(c, obj, list) < 0) return -1;
    // A negative frames word ends the list, and the fragment is freed without another draw.
    if (entry_frames(c, obj, list) < 0) {
        Obj_Free(c, obj);
        return 0;
    }
    // The point is the frame's centre: the frame's cells (down, then across) put the top-left.
    const uint32_t frame = rd32(c, obj + OBJ_FRAME);
    // Eight pixels a cell is half a cell's size: a frame two cells high centred on 100 starts at
    // 84.
    wr16(c, obj + OBJ_Y, uint16_t(rd16(c, obj + FRAG_POINT_Y) - 8 * rd16(c, frame)));
    wr16(c, obj + OBJ_X, uint16_t(rd16(c, obj + FRAG_POINT_X) - 8 * rd16(c, frame + 2)));

    // The sprite position was set above, so this move shows only on the next frame.
    uint32_t px = rd32(c, obj + FRAG_POINT_X) + rd32(c, obj + FRAG_VEL_X);
    uint32_t py = rd32(c, obj + FRAG_POINT_Y) + rd32(c, obj + FRAG_VEL_Y);
    px += 0x10000;  // a steady drift of a pixel a frame to the right
    px -= rd32(c, RAM_SCROLL_VEL);
    py -= rd32(c, RAM_SCROLL_VEL + 4);
    wr32(c, obj + FRAG_POINT_X, px);
    wr32(c, obj + FRAG_POINT_Y, py);

    if (Obj_DrawSprite(c, obj) < 0) return -1;
    Obj_SetState(c, obj, OBJ_STATE_FRAGMENT_TICK);
    return 0;
}

int Obj_13EE08_Tick(native_ctx_t* c, uint32_t obj) {
    Obj_ResetFields(c, obj);
    wr16(c, obj + PUFF_DX, uint16_t(s8at(c, obj + OBJ_PARAM)));
    wr16(c, obj + PUFF_DY, uint16_t(s8at(c, obj + OBJ_PARAM + 1)));
    wr16(c, obj + PUFF_DRIFT, uint16_t(s8at(c, obj + OBJ_PARAM + 2)));
    // All slots must start at zero, or the tick state would take leftover values for live puffs.
    for (uint32_t i = 0; i < PUFF_SLOT_COUNT; i++) wr32(c, obj + PUFF_SLOTS + 4 * i, 0);
    wr8(c, obj + OBJ_FLIP, 1);
    wr16(c, obj + OBJ_TIMER, 16);
    Obj_SetState(c, obj, OBJ_STATE_PUFFS_TICK);
    return 0;
}

int Obj_13EE50_Tick(native_ctx_t* c, uint32_t obj) {
    const uint16_t t = rd16(c, obj + OBJ_TIMER);
    const uint16_t left = uint16_t(t - 1);
    wr16(c, obj + OBJ_TIMER, left);

    // The timer starts at 16 and a puff is added when the count left is odd, so at 15, 13 and so
    // on down to 1. That makes eight at most, which fit in the ten slots.
    if (s16(t) > 0 && (left & 1)) {
        for (uint32_t i = 0; i < PUFF_SLOT_COUNT; i++) {
            const uint32_t slot = obj + PUFF_SLOTS + 4 * i;
            if (rd32(c, slot) != 0) continue;
            const uint32_t parent = rd32(c, obj + OBJ_PARENT);
            // The seed's high word jitters the height without stepping the generator.
            const uint32_t x = uint32_t(rd16(c, parent + OBJ_X) + rd16(c, obj + PUFF_DX) - 8);
            const uint32_t y =
                uint32_t(rd16(c, parent + OBJ_Y) + rd16(c, obj + PUFF_DY) + (rd16(c, RAM_RNG_SEED) & 3) - 10);
            // Cursor and timer start at zero. For x 100 and y 50 the slot becomes 0x19064000.
            wr32(c, slot, x << 22 | ((y << 13) & 0x3FE000));
            break;
        }
    }

    for (uint32_t i = 0; i < PUFF_SLOT_COUNT; i++) {
        const uint32_t slot = obj + PUFF_SLOTS + 4 * i;
        const uint32_t b = rd32(c, slot);
        if (b == 0) continue;
        // The object's own position and animation fields are loaded from each slot in turn, so the
        // shared animation and draw routines can serve every puff. The signed shift keeps an x
        // left of the screen negative.
        wr16(c, obj + OBJ_X, uint16_t(int32_t(b) >> 22));
        // The drift changes only the x bits and counts from the next frame: with a drift of 2, a
        // puff drawn at 100 is stored at 98.
        const uint32_t v = b - (uint32_t(rd16(c, obj + PUFF_DRIFT)) << 22);
        wr16(c, obj + OBJ_Y, uint16_t(int16_t(uint16_t(((b >> 13) & 0x1FF) << 7)) >> 7));  // bits 13-21, signed
        wr16(c, obj + OBJ_ANIM_LIST, uint16_t((b >> 5) & 0xFF));
        wr16(c, obj + OBJ_ANIM_TIMER, uint16_t(b & 31));
        if (Obj_AnimFrameStep(c, obj, ROM_PUFF_ANIM) < 0) return -1;
        if (entry_frames(c, obj, ROM_PUFF_ANIM) > 0) {
            // Only 8 bits of cursor and 5 of timer are kept, so the puff animation must stay
            // within offset 255 and 31 frames an entry.
            const uint32_t kept = (v & ~uint32_t(0x1FFF)) | (uint32_t(rd16(c, obj + OBJ_ANIM_LIST)) & 0xFF) << 5 |
                                  (rd16(c, obj + OBJ_ANIM_TIMER) & 31);
            wr32(c, slot, kept);
            if (Obj_DrawSprite(c, obj) < 0) return -1;
        } else {
            wr32(c, slot, 0);
        }
    }
    bool any = false;
    for (uint32_t i = 0; i < PUFF_SLOT_COUNT; i++) any = any || rd32(c, obj + PUFF_SLOTS + 4 * i) != 0;
    // The object lives only as long as some puff does; the timer alone neither keeps it nor frees
    // it.
    if (!any) {
        Obj_Free(c, obj);
        return 0;
    }
    Obj_SetState(c, obj, OBJ_STATE_PUFFS_TICK);
    return 0;
}

TQ_WRAP_OBJ(13E4EE, Obj_13E4EE_Tick)
TQ_WRAP_OBJ(13E5B2, Obj_13E5B2_Tick)
TQ_WRAP_OBJ(13EE08, Obj_13EE08_Tick)
TQ_WRAP_OBJ(13EE50, Obj_13EE50_Tick)

namespace {
constexpr native_entry_t ROWS[] = {
    TQ_ROW_OBJ(13E4EE),
    TQ_ROW_OBJ(13E5B2),
    TQ_ROW_OBJ(13EE08),
    TQ_ROW_OBJ(13EE50),
};
}  // namespace

const tq_native_group_t tq_rows_obj_13E4EE = {"obj_13E4EE", TQ_SUB_OBJECTS, ROWS, std::size(ROWS), nullptr, 0};
