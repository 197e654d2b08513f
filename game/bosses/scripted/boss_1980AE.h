#pragma once
// The boss with the two arms: the words of the scripted bosses' block it
// gives meanings of its own. The core raises the attack bits, the arms
// report whether they are away from home, the gun answers a fire request,
// and the sprite chains between the parts read the part objects kept here.
#include <cstdint>

#include "native/vq_native.h"

// Byte 0x40CBA8: the arms and the effects. Bits 1 and 5-7 are raised by the
// game's own routines; the translated ones only read them.
inline constexpr uint32_t ARMS_BYTE = 0x40CBA8;
// Byte 0x40CBA9: which target points the core's scripts pick.
inline constexpr uint32_t ARMS_TARGETS = 0x40CBA9;
enum : uint8_t {
    ARMS_GUN_FIRE = 0x02,    // the gun on arm A fires its fan
    ARMS_HOME_LATCH = 0x04,  // both arms were home last frame: the burst has been thrown
    ARMS_B_AWAY = 0x08,
    ARMS_A_AWAY = 0x10,
    ARMS_BIT_10_GATE = 0x20,  // the last attack set raises attack bit 10 at each script's end
};
enum : uint8_t {
    TARGETS_LEFT_LOW = 0x40,   // byte 0x40CBA9: the left target point lower and nearer the middle
    TARGETS_RIGHT_LOW = 0x20,  // the same for the right one
};

enum : uint32_t {
    ARM_A_OBJ = 0x40CBAA,      // u32
    ARM_B_OBJ = 0x40CBAE,      // u32
    ARM_SCRIPT_PICK = 0x40CBB2,  // u16 0-3: which of the four scripts the arms take next
    ARM_A_PART_1 = 0x40CBB4,   // u32 three of arm A's parts, the ends of the second chain
    ARM_A_PART_2 = 0x40CBB8,
    ARM_A_PART_3 = 0x40CBBC,
};

// The arms' records in ROM: {first script, second script, four scripts to pick from}.
inline constexpr uint32_t ARM_A_RECORD = 0x1989DA, ARM_B_RECORD = 0x1989F2;
inline constexpr uint32_t ARM_INDEX_A = 3, ARM_INDEX_B = 4;

// attack_bits, numbered from the word's top bit.
inline constexpr uint16_t attack_bit(uint32_t n) { return uint16_t(0x8000 >> n); }
inline constexpr uint16_t ATK_ATTACHMENT_SWITCH = attack_bit(0);
inline constexpr uint16_t ATK_STARTED = attack_bit(3);
inline constexpr uint16_t ATK_BAND = attack_bit(5);
inline constexpr uint16_t ATK_ARMS_ATTACK = attack_bit(6);
inline constexpr uint16_t ATK_CHAIN_1 = attack_bit(7);
inline constexpr uint16_t ATK_BIT_10 = attack_bit(10);
inline constexpr uint16_t ATK_SCENE = attack_bit(15);

// ---- the sprite chains between the parts ---------------------------------------------------

// Chain 1, between the arms while attack bit 7 is set: set-up, then every frame.
int Fn_198CD2(native_ctx_t* ctx, native_regs_t* regs);
int Fn_198CEC(native_ctx_t* ctx, native_regs_t* regs);
// Chain 2, between parts of arm A while its record's bit of the arms byte is set.
int Fn_19B646(native_ctx_t* ctx, native_regs_t* regs);
int Fn_19B65A(native_ctx_t* ctx, native_regs_t* regs);

// The scripted sprite: one frame of its list script and its frame list,
// drawn, and freed once the list has ended. 0, or -1 to decline.
int Fn_19AF06(native_ctx_t* ctx, native_regs_t* regs);
