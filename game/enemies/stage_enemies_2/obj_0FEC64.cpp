// The tentacle: the head follows its movement script and writes its heading
// into a 512-byte ring each frame; every segment reads the ring at its own
// offset behind the head and hangs that far along the heading it reads from
// the object before it. A hit segment signals the head, which then draws
// the segments closer by a pixel, at most once every 8 frames.
#include <array>

#include "game/core/collision.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/obj_shared.h"
#include "game/core/sprite.h"
#include "game/enemies/stage_enemies_1/enemy_common.h"
#include "game/enemies/stage_enemies_2/obj_0FEC64.h"
#include "game/enemies/stage_enemies_2/segmented_arms.h"
#include "game/objects/fn_0CEEF0.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {

// Head fields.
constexpr uint32_t SPACING = 8;       // s32 16.16 pixels
constexpr uint32_t RING_RECORD = 12;  // u32: {u16 write offset, u8 buffer number, u32 ring}
constexpr uint32_t HIT_SIGNAL = 34;   // u8
constexpr uint32_t CONTRACT_WAIT = OBJ_AUX;
constexpr uint32_t ENDED = OBJ_TIMER;  // byte +6 of the head: non-zero once it has ended
// Ring record and a segment's work block.
constexpr uint32_t RING_OFFSET = 0, RING_BUFFER = 2, RING_ADDRESS = 4;
// A segment's spawn fields its entry takes them from.
constexpr uint32_t SPAWN_OFFSET = 16, SPAWN_RING = 54;
constexpr uint32_t FROM = 80;  // the object the segment hangs on

constexpr uint32_t RING_MASK = 0x1FF;
constexpr uint16_t FULL_SPACING = 14;
constexpr uint32_t SPACING_GROWTH = 20000;
constexpr uint8_t CONTRACT_PERIOD = 7;
constexpr int16_t LEFT_EDGE = -70;
constexpr uint8_t NEVER_HOMED = 0x08;

uint32_t ring_next(uint32_t offset) { return (offset + 2) & RING_MASK; }

// The chain from the head's first link up to its end: false when the head
// has no first segment or the chain runs past the cap.
bool chain_ends(native_ctx_t* c, uint32_t head) {
    uint32_t s = rd32(c, head + CHAIN_LINK);
    for (uint32_t n = 0; n < CHAIN_CAP; n++) {
        if (int32_t(s) < 0) return n > 0;
        s = rd32(c, s + CHAIN_LINK);
    }
    return false;
}

}  // namespace

int Obj_FEC64_Tick(native_ctx_t* c, uint32_t obj) {
    const bool clear_all = Enemy_ClearAll(c);
    if (!clear_all) {
        const uint8_t flags = rd8(c, obj + OBJ_FLAGS);
        if (flags & OBJ_FL_STEP_DONE) {
            wr8(c, obj + OBJ_FLAGS, flags & ~OBJ_FL_STEP_DONE);
            if (ObjScript_CF1E4(c, obj) < 0) return -1;
        }
        if (rd8(c, obj + OBJ_ANGLE) != 0 && ObjScript_CF4B8(c, obj, ROM_RECORD_0F824C) < 0) return -1;
    }
    Obj_SubScrollVel(c, obj);
    const uint32_t ring = rd32(c, obj + RING_RECORD);
    if (clear_all || s16at(c, obj + OBJ_X) < LEFT_EDGE) {
        const uint8_t n = rd8(c, ring + RING_BUFFER) & 7;
        wr8(c, RAM_SLOT_BITS, rd8(c, RAM_SLOT_BITS) & ~(1u << n));
        wr8(c, obj + ENDED, 1);
        Obj_StartDying(c, obj);
        return 0;
    }
    if (!chain_ends(c, obj)) return -1;

    const uint16_t offset = rd16(c, ring + RING_OFFSET);
    wr16(c, rd32(c, ring + RING_ADDRESS) + offset, rd16(c, obj + MOVE_HEADING));
    wr16(c, ring + RING_OFFSET, uint16_t(ring_next(offset)));

    const uint8_t wait = rd8(c, obj + CONTRACT_WAIT);
    const uint16_t spacing = rd16(c, obj + SPACING);
    if (wait != 0) {
        wr8(c, obj + CONTRACT_WAIT, uint8_t(wait - 1));
        wr8(c, obj + HIT_SIGNAL, 0);  // hits during the wait are dropped
    } else if (rd8(c, obj + HIT_SIGNAL) != 0) {
        wr8(c, obj + HIT_SIGNAL, 0);
        wr8(c, obj + CONTRACT_WAIT, CONTRACT_PERIOD);
        if (spacing != 0) wr16(c, obj + SPACING, uint16_t(spacing - 1));
    } else if (spacing != FULL_SPACING) {
        wr32(c, obj + SPACING, rd32(c, obj + SPACING) + SPACING_GROWTH);
    }

    const uint32_t scroll_y = rd32(c, RAM_SCROLL_VEL_Y);
    for (uint32_t s = rd32(c, obj + CHAIN_LINK); int32_t(s) >= 0; s = rd32(c, s + CHAIN_LINK)) {
        if (rd8(c, s + ENDED) != 0) continue;
        wr32(c, s + OBJ_Y, rd32(c, s + OBJ_Y) - scroll_y);
        if (Obj_DrawSprite(c, s) < 0) return -1;
    }
    return 0;
}

int Obj_FEE74_Tick(native_ctx_t* c, uint32_t obj) {
    const uint32_t work = Obj_SeedFromParams(c, obj, TENTACLE_SEGMENT_RECORD);
    wr16(c, work + RING_OFFSET, rd16(c, obj + SPAWN_OFFSET));
    wr32(c, work + RING_ADDRESS, rd32(c, obj + SPAWN_RING));
    wr8(c, obj + OBJ_FLIP, uint8_t(rd16(c, TENTACLE_SEGMENT_FRAME_ENTRY)));
    wr32(c, obj + OBJ_FRAME, rd32(c, TENTACLE_SEGMENT_FRAME_ENTRY + 2));
    wr32(c, obj + OBJ_FIRE_POINT, rd32(c, TENTACLE_SEGMENT_FRAME_ENTRY + 6));
    wr8(c, obj + OBJ_COLL_FLAGS, rd8(c, obj + OBJ_COLL_FLAGS) | NEVER_HOMED);
    Obj_SetState(c, obj, TENTACLE_SEGMENT_MAIN);
    return 0;
}

int Obj_FEEA0_Tick(native_ctx_t* c, uint32_t obj) {
    const uint32_t head = rd32(c, obj + OBJ_PARENT);
    if (rd8(c, head + ENDED) != 0) {
        Obj_StartDying(c, obj);
        return 0;
    }
    const uint32_t work = rd32(c, obj + OBJ_PARAM);
    const uint16_t offset = rd16(c, work + RING_OFFSET);
    const int16_t heading = s16at(c, rd32(c, work + RING_ADDRESS) + offset);
    wr16(c, obj + MOVE_HEADING, uint16_t(heading));
    wr16(c, work + RING_OFFSET, uint16_t(ring_next(offset)));
    const uint32_t from = rd32(c, obj + FROM);
    wr32(c, obj + OBJ_X, rd32(c, from + OBJ_X));
    wr32(c, obj + OBJ_Y, rd32(c, from + OBJ_Y));
    // A heading never written reads -1: the segment stays on what it hangs on.
    if (from != head && heading >= 0) {
        const int32_t length = s16at(c, head + SPACING);
        const uint32_t a = uint32_t(heading);
        wr32(c, obj + OBJ_X, rd32(c, obj + OBJ_X) + uint32_t(length * int32_t(rd32(c, MOVE_DIR_X1 + 4 * a))));
        wr32(c, obj + OBJ_Y, rd32(c, obj + OBJ_Y) + uint32_t(length * int32_t(rd32(c, MOVE_DIR_Y1 + 4 * a))));
    }
    if (rd8(c, obj + OBJ_HIT_BY) != 0) {
        wr8(c, obj + OBJ_HIT_BY, 0);
        wr8(c, head + HIT_SIGNAL, 1);
    }
    Obj_0D0DC2(c, obj);
    return 0;
}

TQ_WRAP_OBJ(0FEC64, Obj_FEC64_Tick)
TQ_WRAP_OBJ(0FEE74, Obj_FEE74_Tick)
TQ_WRAP_OBJ(0FEEA0, Obj_FEEA0_Tick)

namespace {

constexpr native_entry_t ROWS[] = {TQ_ROW_OBJ(0FEC64), TQ_ROW_OBJ(0FEE74), TQ_ROW_OBJ(0FEEA0)};

}  // namespace

const tq_native_group_t tq_rows_obj_0FEC64 = {"obj_0FEC64", TQ_SUB_STAGE_ENEMIES_2, ROWS, std::size(ROWS), nullptr, 0};
