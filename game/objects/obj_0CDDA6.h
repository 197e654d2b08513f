#pragma once
// Homing segment chains: an emitter releases four or eight segments one frame
// apart; the head homes on the targeted player and every other segment
// retraces its predecessor's path two updates behind, read from a ring of four
// packed positions in the predecessor. The last segment moves and draws the
// whole chain.
#include <cstdint>

#include "game/core/obj_common.h"
#include "game/objects/objects_ram.h"
#include "native/tq_native_rows.h"
#include "native/vq_native.h"

enum : uint32_t {
    SEG_FACED = 62,                  // u8 0xFF once the head has faced its target
    SEG_END_FLAGS = 63,              // u8 bit 0 ended by the level or a bomb, bit 1 ending
    SEG_PRED = 68,                   // u32 the segment nearer the head; 0 for the head
    SEG_SUCC = 72,                   // u32 the segment nearer the tail; 0 for the last
    SEG_RING = OBJ_BEHAVIOUR_TIMER,  // u32[4] packed entries
    SEG_CURSOR = 58,                 // u16 next ring slot to write
    EMIT_RELEASED = 34,              // u16 segments started so far
    EMIT_LAST = 68,                  // u32 last segment spawned
};

inline constexpr uint32_t SEG_STATE_START = 0x0CDE50;
inline constexpr uint32_t SEG_STATE_TICK = 0x0CDF68;
inline constexpr uint32_t SEG_STATE_ENDING = 0x0CDF84;
inline constexpr uint32_t EMIT_STATE_START4 = 0x0CDDA6;  // releases four segments
inline constexpr uint32_t EMIT_STATE_START8 = 0x0CDDB0;  // releases eight
inline constexpr uint32_t EMIT_STATE_TICK = 0x0CDDF8;
// Followers of a chain longer than this come only from broken links.
inline constexpr uint32_t SEG_MAX_CHAIN = 384;

// The packed ring entry of a position, direction, attack bit, end flags and turn bits.
uint32_t Seg_Pack(int16_t x, int16_t y, uint8_t dir, uint32_t attack_bit, uint32_t flags, uint32_t turn);

// A launched part at its parent plus its parameter bytes' offsets less
// `bias` pixels (kept at +80/+82), its angle from the third parameter byte,
// without a collision word and with one point of attack.
void Launch_PlaceAtParent(native_ctx_t* ctx, uint32_t obj, int16_t bias);

// The states return 0 and decline only at the caps that broken data reach:
// the emitter tick on an animation list that shows no frame or a frame too
// large for the sprite list; the segment start and tick, through the tail's
// walk, on a chain longer than SEG_MAX_CHAIN or a segment frame too large to
// draw (a segment that is not the tail draws nothing and cannot decline).
int Obj_CDDA6_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_CDDB0_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_CDDF8_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_CDE50_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_CDEF4_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_CDF68_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_CDF84_Tick(native_ctx_t* ctx, uint32_t obj);

extern const tq_native_group_t tq_rows_obj_0CDDA6;
