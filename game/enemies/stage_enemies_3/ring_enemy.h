#pragma once
// The ring enemy: a body inside a closed ring of eight pieces that turns
// around it, tilts, swells and shrinks, drawn back half first and front half
// in depth order. Chain heads sit on the same ring with a tail of three
// pieces that fire the ring shot. Once the enemy has changed sides the body
// follows the capturing ship, fires while its button is held and starts its
// spin attack when the player enters a stick motion followed by the button.
// The beam weapon of the same family is here too.
// The ring's drawers decline where a walk round the ring never ends or a
// frame they draw is too large for the sprite list; the beam where its frame
// or its emitter's is, before its sound. Nothing else here declines.
#include <cstdint>

#include "native/tq_native_rows.h"

// The game's angle routine in register form: D0 = dx and D1 = dy in their
// low words give the byte angle in D0's low word. It saves D1-D3 and A0 below
// A7, and D0's high word is what its sign juggling leaves: D1's when the two
// low words differ in sign, else D0's own. The scripted bosses call it too.
void FnAuto_Angle(native_ctx_t* ctx, native_regs_t* regs);

// Fields of the ring body beside the status fields of multipart.h.
enum : uint32_t {
    RING_HELD_A = 8,         // u32 objects freed with the body
    RING_HELD_B = 12,
    RING_LUNGE = 34,         // s16 lunge phase, -20..2
    RING_TARGET_X = 44,      // s16 pixels (the long is the target's x first)
    RING_TARGET_Y = 48,
    RING_TARGET_PLAYER = 58, // u32 player record
    RING_SPIN = 62,          // s16 added to the ring rotation each frame, 0..1024
    RING_SPIN_FRAMES = 64,   // s16 frames of the spin attack so far
    RING_FIRST = 68,         // u32 first and last element of the ring
    RING_LAST = 72,
};

// Fields of a ring element (ring piece or chain head) and of a tail piece.
enum : uint32_t {
    RING_ANGLE = 12,         // u32 the element's turn on the ring, in the low word
    RING_PREV = 68,          // u32 elements of the closed ring
    RING_NEXT = 72,
    RING_TAIL = 80,          // u32 first tail piece hanging from an element, or the next tail piece
    RING_SHAPE_COPY = 32,    // s16 the ring shape word as the element sees it
    RING_TILT_COPY = 84,     // u16 the tilt word likewise
    TAIL_FOLLOWS = 12,       // u32 the element or tail piece it follows
    TAIL_PLACE = 34,         // s16 1..3 down the tail (the head counts them)
    TAIL_HEADING = 6,        // u16 byte angle of its last move: where its shots go
};

// Fields of the input-sequence recorder.
enum : uint32_t {
    RECORDER_PLAYER = 12,    // u32 the capturing player's record
    RECORDER_WRITE = 58,     // s16 write position in quarter bytes, 0..252
    RECORDER_SAMPLES = 68,   // 64 four-bit samples, the first of a byte in its high nibble
};

inline constexpr uint8_t RING_FIRE = 0x01, RING_SPIN_ATTACK = 0x02;  // requests in MP_FIRE

// The body: builds the ring, closes it and spawns its parts, then steers.
int Obj_1165CC_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_1166EA_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_116802_Tick(native_ctx_t* ctx, uint32_t obj);
// The captured body, in register form.
int Fn_116922(native_ctx_t* ctx, native_regs_t* regs);
// The dying wait after the capture, and the end of the body.
int Obj_11699A_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_1169CA_Tick(native_ctx_t* ctx, uint32_t obj);
inline constexpr uint32_t RING_STATE_CAPTURED = 0x116922, RING_STATE_CAPTURED_DYING = 0x11699A;
// Ring pieces, chain heads and their tail pieces: start and tick each.
int Obj_116DD2_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_116E22_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_116B0C_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_116B86_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_116C48_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_116C9A_Tick(native_ctx_t* ctx, uint32_t obj);
// The two drawing objects: the back halves, then the front halves.
int Obj_116EDC_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_116EE4_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_116F7A_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_116F82_Tick(native_ctx_t* ctx, uint32_t obj);
// The input-sequence recorder of the captured enemy, in register form.
int Fn_1176B4(native_ctx_t* ctx, native_regs_t* regs);
int Fn_1176D0(native_ctx_t* ctx, native_regs_t* regs);
// The beam: start and tick.
int Obj_11792A_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_117980_Tick(native_ctx_t* ctx, uint32_t obj);

// The body's lunge and spin cycle that the free and the captured body share;
// `aim` and `move` are the two calls it makes (aim gives a byte angle from
// dx, dy), so each body makes them in its own form.
struct RingCalls {
    uint32_t (*aim)(native_ctx_t* ctx, void* user, int16_t dx, int16_t dy);
    void (*move)(native_ctx_t* ctx, void* user, uint32_t angle);
    void* user;
};
void Ring_SpinAndLunge(native_ctx_t* ctx, uint32_t body, const RingCalls& calls);

extern const tq_native_group_t tq_rows_obj_1165CC;
extern const tq_native_group_t tq_rows_fn_116922;
extern const tq_native_group_t tq_rows_obj_11792A;
