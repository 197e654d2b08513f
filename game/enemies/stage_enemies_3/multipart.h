#pragma once
// The multi-part enemies: a parent object (the body) and the part objects it
// spawns into groups 3-4 with itself in their +8. The body moves, counts the
// hit points and publishes its condition in one status byte; every part
// reads that byte each frame, follows the body's position, hands the hits it
// takes to the body and ends itself when the body is gone. This header holds
// what every multi-part enemy shares (the status bits, the part record in
// ROM and its loader, the placement on the body, the damage relays and the
// shared words in work RAM), then the routines of the stage-table enemy
// entered at 0x112BEE: its set-up, armour parts, core, tether and smoke.
#include <cstdint>

#include "game/core/ram.h"
#include "game/objects/objects_ram.h"
#include "native/tq_native_rows.h"

// ---- the body's status byte -----------------------------------------------------------

// Bits of the status byte MP_STATUS, set by the body or its parts.
enum : uint8_t {
    MP_CORE_LOST = 0x01,     // the core's hit points ran out: no more steering or firing
    MP_CORE_TOUCHED = 0x02,  // a ship touched the knocked-off core: parts stop relaying and registering
    MP_CAPTURING = 0x04,     // the caught core's carry ended: armour and guns neither act nor draw
    MP_CAPTURED = 0x08,      // the enemy has changed sides: parts mirror and count as player weapons
    MP_DYING = 0x10,         // hit points gone or all stage enemies told to end
    MP_GONE = 0x20,          // off screen or dying over: every part frees itself
    MP_ARMOUR_KILL = 0x40,   // a relayed hit killed the body (its 20000 points paid)
};

// Fields of a body.
enum : uint32_t {
    MP_STATUS = 80,       // u8
    MP_FIRE = 81,         // u8 fire requests of the steering bodies
    MP_TARGET_X = 82,     // s16 pixels
    MP_TARGET_Y = 84,     // s16 pixels
    MP_STEER_LEFT = 86,   // s16 steering frames left
};

// Fields of a part.
enum : uint32_t {
    PART_RECORD = 12,   // u32 cursor in the part record, advanced as it is consumed
    PART_DX = 82,       // s16 pixels from the body's top-left corner
    PART_DY = 84,       // s16
    PART_HP_SEEN = 86,  // s32 16.16, the core's hit points of the frame before
};

// part_rec_t: six signed bytes every part loads, then the data of its kind.
enum : uint32_t {
    PART_REC_DX = 0,
    PART_REC_DY = 1,
    PART_REC_BOX_LEFT = 2,
    PART_REC_BOX_TOP = 3,
    PART_REC_BOX_RIGHT = 4,
    PART_REC_BOX_BOTTOM = 5,
    PART_REC_KIND = 6,  // armour: u32 drawing routine; core: the core record below
};

// The core's record from its start (the core keeps PART_RECORD at CORE_COLOURS).
enum : uint32_t {
    CORE_HP = 6,              // s16 integer hit points before the rank bonus
    CORE_COLOURS = 8,         // u32 ROM address of its 32 colours
    CORE_CAPTURED_COLOURS = 12,  // u32
    CORE_PALETTE = 16,        // u16 palette offset
    CORE_RAMP_COUNT = 18,     // u16 colours that ramp
    CORE_CAPTURED_DX = 20,    // s8, s8: offsets once captured
    CORE_CAPTURED_DY = 21,
    CORE_CAPTURE_ANIM = 22,   // steps with 2-byte zero words that flip the core, ended by a negative word
};

inline constexpr uint32_t PART_GROUP_FIRST = 3, PART_GROUP_COUNT = 2;
inline constexpr uint32_t MP_KILL_POINTS = 20000;

// ram_multipart, the multi-part enemies' shared words: the ring enemy's chain
// head and front piece, then the ring's rotation, shape and tilt words
// (RAM_RING_ROTATION and RAM_RING_TILT in game/core/ram.h).
inline constexpr uint32_t RAM_MP_CHAIN_HEAD = 0x40B0B2;
inline constexpr uint32_t RAM_MP_FRONT_PIECE = 0x40B0B6;
inline constexpr uint32_t RAM_MP_RING_SHAPE = 0x40B0BC;

// ---- shared routines ------------------------------------------------------------------

// The part's body (+8) and the body's status byte.
uint32_t Mp_Body(native_ctx_t* ctx, uint32_t part);
uint8_t Mp_Status(native_ctx_t* ctx, uint32_t body);
bool Mp_Has(native_ctx_t* ctx, uint32_t body, uint8_t bits);
void Mp_Set(native_ctx_t* ctx, uint32_t body, uint8_t bits);

// One step of the game's generator: the high word of the new seed.
uint16_t Mp_Random(native_ctx_t* ctx);

// Clears the part's hit points and box and its words +28, +30, +52, +58,
// +62, and takes the six signed bytes of the record at PART_RECORD as its
// offsets and box; PART_RECORD then points past them.
void Obj_1133AE_LoadPart(native_ctx_t* ctx, uint32_t part);
// Puts the part's integer x and y words at the body's plus its offsets; once
// the enemy is captured, mirrored about the body's left edge by the width of
// the part's current frame, with its flip bit 0 set.
void Obj_113400_FollowParent(native_ctx_t* ctx, uint32_t part);

// The hit flag and the colour pass between part and body: the body takes the
// part's +53, the part the body's colour.
void Mp_PassHit(native_ctx_t* ctx, uint32_t part, uint32_t body);
// Whether a hitter hurts the armour whole: its +34 kind is 0, 4 or 5.
bool Mp_HitsWhole(native_ctx_t* ctx, uint32_t hitter);
// The armour relay: the part's damage of the frame, halved unless its hitter
// hits whole, goes to the body. A kill pays the scorer 20000 points and sets
// MP_ARMOUR_KILL; otherwise the part joins the target and hazard lists.
void Mp_RelayArmour(native_ctx_t* ctx, uint32_t part, uint32_t body);
// The segment relay: the whole damage, with the kill's 20000 points scored
// from the body's own hit fields.
void Mp_RelaySegment(native_ctx_t* ctx, uint32_t segment, uint32_t body);

// ---- the stage-table enemy ----------------------------------------------------------

// Besides the body's entry for another stage and an armour part's unknown
// drawing routine, these decline only where a frame they draw is too large
// for the sprite list or an animation list they step has no frame (the
// tether's start before its sound), on a colour ramp longer than a slot holds,
// and on a capture animation of nothing but zero words.

// Body entry and set-up; the body then steers as Obj_113ED0_Tick.
int Obj_112BEE_Tick(native_ctx_t* ctx, uint32_t obj);
void Obj_113DA8(native_ctx_t* ctx, uint32_t obj);
// Armour part start and tick; the tick declines for a drawing routine it does not know.
int Obj_112C1A_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_112C3C_Tick(native_ctx_t* ctx, uint32_t obj);
// Core part start, tick and end.
int Obj_112D1A_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_112D88_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_1131A0_Tick(native_ctx_t* ctx, uint32_t obj);
// The knocked-off core in register form: flying away, off screen, carried by a ship.
int Fn_112EC0(native_ctx_t* ctx, native_regs_t* regs);
int Fn_112F42(native_ctx_t* ctx, native_regs_t* regs);
int Fn_112FF6(native_ctx_t* ctx, native_regs_t* regs);
// The tether from the carried core to the body: start, tick and re-entry.
int Fn_1131EA(native_ctx_t* ctx, native_regs_t* regs);
int Fn_11320A(native_ctx_t* ctx, native_regs_t* regs);
int Fn_113300(native_ctx_t* ctx, native_regs_t* regs);
// The smoke emitter: start, wait, emit, free.
int Obj_1134B2_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_1134BA_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_1134E6_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_113644_Tick(native_ctx_t* ctx, uint32_t obj);

// States and objects of the enemy that the code of other enemies starts or tests for.
inline constexpr uint32_t MP_STATE_BODY_ENTRY = 0x112BEE;
inline constexpr uint32_t MP_STATE_SMOKE = 0x1134B2;
inline constexpr uint32_t MP_STATE_CORE_FREE = 0x1131A0;
inline constexpr uint32_t MP_STATE_CORE_KNOCKED_OFF = 0x112EC0;

extern const tq_native_group_t tq_rows_obj_112BEE;
