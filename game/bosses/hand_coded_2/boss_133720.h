#pragma once
// The jointed boss: a skeleton of part objects hanging from the boss anchor,
// posed by fourteen joint angle words in the boss block. A script object
// moves the anchor and writes the mode byte and the command bits; the pose
// controller turns the joints toward the targets of the mode and walks the
// legs; each part places itself from its joint, runs its behaviour (a core
// that relays damage, guns, animated pieces) and draws itself clipped to the
// screen.
#include <cstdint>

#include "game/core/boss_blocks.h"
#include "game/core/obj_pool.h"
#include "native/tq_native_rows.h"

// Overlays of the hand-coded boss block's scratch cells, as this boss uses
// them: the joint words, 8.8 byte angles (0x4000 down, 0x8000 left), root
// first, and the colour the limb tips take.
inline constexpr uint32_t B133720_LIMB1_ROOT = RAM_HAND_BOSS.scratch + 0x60;  // 0x40B2B6 three-joint limbs
inline constexpr uint32_t B133720_LIMB1_MID = RAM_HAND_BOSS.scratch + 0x62;   // 0x40B2B8
inline constexpr uint32_t B133720_LIMB1_TIP = RAM_HAND_BOSS.scratch + 0x64;   // 0x40B2BA
inline constexpr uint32_t B133720_LIMB2_ROOT = RAM_HAND_BOSS.scratch + 0x5A;  // 0x40B2B0
inline constexpr uint32_t B133720_LIMB2_MID = RAM_HAND_BOSS.scratch + 0x5C;   // 0x40B2B2
inline constexpr uint32_t B133720_LIMB2_TIP = RAM_HAND_BOSS.scratch + 0x5E;   // 0x40B2B4
inline constexpr uint32_t B133720_LIMB3_ROOT = RAM_HAND_BOSS.scratch + 0x6A;  // 0x40B2C0 two-joint legs
inline constexpr uint32_t B133720_LIMB3_KNEE = RAM_HAND_BOSS.scratch + 0x6C;  // 0x40B2C2
inline constexpr uint32_t B133720_LIMB4_ROOT = RAM_HAND_BOSS.scratch + 0x66;  // 0x40B2BC
inline constexpr uint32_t B133720_LIMB4_KNEE = RAM_HAND_BOSS.scratch + 0x68;  // 0x40B2BE
inline constexpr uint32_t B133720_LIMB5_ROOT = RAM_HAND_BOSS.scratch + 0x72;  // 0x40B2C8
inline constexpr uint32_t B133720_LIMB5_KNEE = RAM_HAND_BOSS.scratch + 0x74;  // 0x40B2CA
inline constexpr uint32_t B133720_LIMB6_ROOT = RAM_HAND_BOSS.scratch + 0x6E;  // 0x40B2C4
inline constexpr uint32_t B133720_LIMB6_KNEE = RAM_HAND_BOSS.scratch + 0x70;  // 0x40B2C6
inline constexpr uint32_t B133720_TIP_COLOUR = RAM_HAND_BOSS.scratch + 0x76;  // 0x40B2CC u8

// Bits of the command bytes this boss uses beyond the guns' bits of cmd0.
inline constexpr uint8_t B133720_CMD1_MODE_ENTERED = 0x08;  // a new mode byte waits for its entry action
inline constexpr uint8_t B133720_CMD1_WALK_BACK = 0x10;     // the legs walk the other way
inline constexpr uint8_t B133720_CMD1_STEP_EVENT = 0x20;    // a step of a pose sequence ended

// Movement script, in address order (A0 = the script object). None declines;
// 0x13311A and 0x1330EE leave A1 = the target player when they read it.
int Fn_132EDE(native_ctx_t* ctx, native_regs_t* regs);
int Fn_132F06(native_ctx_t* ctx, native_regs_t* regs);
int Fn_132F28(native_ctx_t* ctx, native_regs_t* regs);
int Fn_132F60(native_ctx_t* ctx, native_regs_t* regs);
int Fn_132F9C(native_ctx_t* ctx, native_regs_t* regs);
int Fn_132FC6(native_ctx_t* ctx, native_regs_t* regs);
int Fn_133002(native_ctx_t* ctx, native_regs_t* regs);
int Fn_133046(native_ctx_t* ctx, native_regs_t* regs);
int Fn_13305A(native_ctx_t* ctx, native_regs_t* regs);
int Fn_13309A(native_ctx_t* ctx, native_regs_t* regs);
int Fn_1330D0(native_ctx_t* ctx, native_regs_t* regs);
int Fn_1330EE(native_ctx_t* ctx, native_regs_t* regs);
int Fn_13311A(native_ctx_t* ctx, native_regs_t* regs);
int Fn_13314C(native_ctx_t* ctx, native_regs_t* regs);
int Fn_133178(native_ctx_t* ctx, native_regs_t* regs);
int Fn_1331C6(native_ctx_t* ctx, native_regs_t* regs);
int Fn_133218(native_ctx_t* ctx, native_regs_t* regs);
int Fn_133240(native_ctx_t* ctx, native_regs_t* regs);
int Fn_133262(native_ctx_t* ctx, native_regs_t* regs);
int Fn_13328E(native_ctx_t* ctx, native_regs_t* regs);
int Fn_1332BA(native_ctx_t* ctx, native_regs_t* regs);
int Fn_1332DA(native_ctx_t* ctx, native_regs_t* regs);
int Fn_133326(native_ctx_t* ctx, native_regs_t* regs);
int Fn_13334E(native_ctx_t* ctx, native_regs_t* regs);
int Fn_133370(native_ctx_t* ctx, native_regs_t* regs);
int Fn_133396(native_ctx_t* ctx, native_regs_t* regs);
int Fn_1333C2(native_ctx_t* ctx, native_regs_t* regs);

// Pose controller (A0 = the controller). Declines for a mode byte above 8
// and for a walk record whose remaining frames leave no quotient (0, or
// -32768 over -1).
int Fn_133720(native_ctx_t* ctx, native_regs_t* regs);

// The boss's parts: start (declines for an init code it does not know), frame
// (declines for a behaviour code it does not know, for a looping list that
// would restart twice in one frame, and for an animation or a draw that
// declines), and the extra hit box's start and frame.
int Fn_13467E(native_ctx_t* ctx, native_regs_t* regs);
int Fn_1346B6(native_ctx_t* ctx, native_regs_t* regs);
int Fn_134844(native_ctx_t* ctx, native_regs_t* regs);
int Fn_13486A(native_ctx_t* ctx, native_regs_t* regs);

// ---- between the part frame and its behaviours -------------------------------------------------

// Fields of a part beyond the shared layout.
enum : uint32_t {
    B133720_PART_SHIELD_HIT = OBJ_TIMER,  // byte +6 of a shield: set while its hit list runs
    B133720_PART_KILL = 89,               // u8 copied from the parent every frame
    B133720_PART_BEHAVIOUR = 90,          // u32 behaviour code
    B133720_PART_FRAMES = 94,             // u32 base of the part's 16-byte frame records
    B133720_PART_FLAGS = 98,              // u8 bit 0: drawn mirrored
    B133720_PART_FRAME_INDEX = 99,        // u8 read by the child parts and the hit boxes
};

// What a behaviour of the part frame leaves for the frame's common steps: a
// sound that waits until nothing can decline, and whether it spawned.
struct b133720_behaviour_t {
    int16_t sound = 0;  // 0: none
    bool spawned = false;
    uint32_t spawn_result = 0;  // the last spawn's result, the 68k D0
};

// The behaviours that are not joint placements: each leaves in +16 the
// address of the frame record to draw. Negative when the behaviour
// declines; 1 when `code` is not one of them.
int B133720_RunPartBehaviour(native_ctx_t* ctx, uint32_t part, uint32_t code, b133720_behaviour_t* out);

extern const tq_native_group_t tq_rows_fn_132EDE;
extern const tq_native_group_t tq_rows_fn_133720;
extern const tq_native_group_t tq_rows_fn_13467E;
