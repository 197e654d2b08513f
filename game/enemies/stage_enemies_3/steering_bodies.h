#pragma once
// The bodies of the mid-size multi-part enemies. They share one frame: end
// into a dying state when all stage enemies are told to end or the hit
// points are gone, hand over to a captured state once the enemy has changed
// sides, otherwise flash when hit, steer toward a target point for a number
// of frames and then fly off to the right and leave, raise fire requests for
// their parts at a rank-scaled period, and get pulled around while the
// player's bomb vortex is open. The steps they share are here for every
// body of this shape; each body's own routine keeps its differences. The
// chain body also drags a chain of segments that pass their hits on whole.
#include <cstdint>

#include "native/tq_native_rows.h"

// Fields of a steering body beside the status fields of multipart.h.
enum : uint32_t {
    BODY_HELD = 8,           // u32 object the body frees when it leaves (its fade object, or a part)
    BODY_FIRE_READY = 34,    // u8 255 once the first fire cycle is over
    BODY_TARGET_OBJ = 58,    // u32 record steered toward (bodies 0x11464E and 0x1150E0)
    BODY_SEGMENTS = 34,      // s16 chain body: position the next segment takes, -1 once all are made
    BODY_NEWEST_SEGMENT = 72,  // u32 chain body
};

// Fields of a chain segment.
enum : uint32_t {
    SEGMENT_FRAMES = 12,   // u32 8 entries of {s8 dx, s8 dy, u32 frame}
    SEGMENT_INDEX = 34,    // s16 0 next to the body
    SEGMENT_TOWARD_BODY = 68,  // u32 the next segment toward the body
    SEGMENT_AWAY = 72,         // u32 the segment further away
};

inline constexpr int16_t BODY_EXIT_X = 420;
inline constexpr uint8_t BODY_EXIT_ANGLE = 240;  // up and to the right
inline constexpr uint16_t BODY_DYING_FRAMES = 120, BODY_CAPTURED_FRAMES = 1200;

// All stage enemies are told to end, or the hit points are gone.
bool Body_Ends(native_ctx_t* ctx, uint32_t body);
// Colour back to the base colour, MP_DYING, 120 frames, `next`.
void Body_StartDying(native_ctx_t* ctx, uint32_t body, uint32_t next);
// Colour back to the base colour, 1200 frames, `next`.
void Body_StartCaptured(native_ctx_t* ctx, uint32_t body, uint32_t next);
// Leaves the screen: MP_GONE, the held object freed when `free_held`, `next`.
void Body_Leave(native_ctx_t* ctx, uint32_t body, uint32_t next, bool free_held);
// A dying state `self`: counts the timer down, then leaves into `next`.
void Body_DyingWait(native_ctx_t* ctx, uint32_t body, uint32_t self, uint32_t next, bool free_held);
// Byte angle from the body's position to the point (x, y).
uint32_t Body_AimAt(native_ctx_t* ctx, uint32_t body, int16_t x, int16_t y);
// Counts the steering frames down and gives the heading to steer by: toward
// (x, y) while they last, up and to the right (240) after them. False once
// they are over with the body at x `exit_x` or beyond: it is to leave.
bool Body_Steer(native_ctx_t* ctx, uint32_t body, int16_t x, int16_t y, int16_t exit_x, uint32_t* heading);
// Turns the low byte of the angle word by `step` toward byte angle `target`.
void Body_Turn(native_ctx_t* ctx, uint32_t body, uint32_t target, uint8_t step);
// Moves along the angle word, then a speed above 6 loses 1.
void Body_MoveAndSlow(native_ctx_t* ctx, uint32_t body);
// While the vortex holds the body: one move at a random speed around the
// screen's centre, the body's own speed kept.
void Body_VortexPull(native_ctx_t* ctx, uint32_t body);
// 384 less the rank word, as an unsigned word.
uint16_t Body_Headroom(native_ctx_t* ctx);
// The rank scale: 4096 at the starting rank.
int16_t Body_RankScale(native_ctx_t* ctx);
// A fire period of `divisor` frames: true on its frames, and always for 0.
bool Body_OnPeriod(native_ctx_t* ctx, uint16_t divisor);

// The model body and its dying states.
int Obj_1138BC_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_113A2C_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_113A4E_Tick(native_ctx_t* ctx, uint32_t obj);
// The stage-table enemy's body.
int Obj_113ED0_Tick(native_ctx_t* ctx, uint32_t obj);
inline constexpr uint32_t BODY_STATE_STAGE_TABLE = 0x113ED0;  // the steering the set-up hands over to
int Obj_114092_Tick(native_ctx_t* ctx, uint32_t obj);
// The body that follows a player's height.
int Obj_11464E_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_114800_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_114814_Tick(native_ctx_t* ctx, uint32_t obj);
// The accelerating body.
int Obj_114E0E_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_114F38_Tick(native_ctx_t* ctx, uint32_t obj);
// The chain body and its segments. A segment declines only where the frame
// its heading picks is too large for the sprite list; nothing else here
// declines.
int Obj_115092_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_11509A_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_1150E0_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_115304_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_115326_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_115334_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_1153B8_Tick(native_ctx_t* ctx, uint32_t obj);
// The body with a second weapon request.
int Obj_115B3E_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_115D14_Tick(native_ctx_t* ctx, uint32_t obj);

extern const tq_native_group_t tq_rows_obj_1138BC;
