#pragma once
// What the segmented boss's own objects share: the block words only it
// keeps (overlays of block cells the other bosses use for their own), its
// animation tick with the direction frame the game's type 10 shows there,
// and the aim-and-move operation of its list scripts.
//
// Routines that return int give 0 when done and -1 when they decline.
#include <cstdint>

#include "native/vq_native.h"

enum : uint32_t {
    SEG_PARTS_LOST = 0x40CB22,     // u16 segments destroyed in the fight
    SEG_SORTIE = 0x40CB40,         // u32 the sortie object
    SEG_BITS_COPY = 0x40CBC0,      // u16 attack_bits as the controller saw them this frame
    SEG_SEGMENTS_LOST = 0x40CBC2,  // s16 segments destroyed, 0 at the start
};

inline constexpr uint16_t SEG_ANIM_DIRECTIONS = 10;  // the animation type shown by direction

// The frame of 32 directions for the heading byte from the table at +58:
// entries {u32 frame, u16 attribute}, the attribute's low byte to +28.
void SegBoss_DirectionFrame(native_ctx_t* ctx, uint32_t obj);
// The animation tick of the boss's objects: the direction frame for type
// 10, Obj_AnimTick for any other. 0, or -1 when the tick declines.
int SegBoss_AnimTick(native_ctx_t* ctx, uint32_t obj);

// Operation 0x178ECC of the entry at +68: toward the target object (+76)
// when it is above 0, with the engine's aim, and the move; D0 = n x cos and
// D1 = n x sin of that move. Nothing without a target.
void SegBoss_AimAndMove(native_ctx_t* ctx, native_regs_t* regs, uint32_t obj);
