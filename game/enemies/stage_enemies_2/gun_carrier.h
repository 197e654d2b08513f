#pragma once
// The gun carrier with its parts and drop pods, and the type-44 formation
// whose members enter level with the nearer player and whose replacements
// join the type-43 family.
#include <cstdint>

#include "game/core/obj_common.h"
#include "game/core/obj_pool.h"
#include "game/core/obj_shared.h"
#include "native/tq_native_rows.h"

// The carrier: a body on a movement script with a turning gun. Its parts
// hang off a chain of +84 links: 1-3 drawn as a group, 4 beside the body,
// 5-8 the drop pods.
enum : uint32_t {
    CARRIER_SUB = OBJ_TIMER,  // byte +6: 1-3 intact, 4-8 breaking apart, 9 gone, 0 dying
    CARRIER_GUN = 8,          // s32 16.16 degrees, in place of a parent
    CARRIER_RELEASE = 34,     // u8 pods with an index below it leave
    CARRIER_COUNT = OBJ_AUX,  // u8 fire request, cool-down or stage timer
    CARRIER_PODS = OBJ_ITEM,  // u8 bits 0-5 pods attached, 6 arm by height, 7 coloured pods
    CARRIER_CHAIN = 84,       // u32 first part; each part's +84 the next
    CARRIER_FIRING = 104,     // u32 while firing: s16 shot angle, u16 muzzle flash select
};
inline constexpr uint8_t CARRIER_POD_BITS = 0x3F, CARRIER_ARM_BY_HEIGHT = 0x40, CARRIER_COLOURED_PODS = 0x80;

// A drop pod.
enum : uint32_t {
    POD_STAGE = OBJ_TIMER,  // byte +6
    POD_INDEX = 12,         // u16, from the low word of +16 the spawner writes
    POD_TIMER = OBJ_AUX,    // u8
};

// Carrier, hit-box part, wreck and intact decorations, drop pod, muzzle flash.
int Obj_F6700_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_F752E_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_F754C_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_F75DE_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_F7618_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_F7722_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_F773E_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_F778A_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_F7800_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_F7398_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_F73F0_Tick(native_ctx_t* ctx, uint32_t obj);
// Type 44: leader, member START and MAIN, replacement START.
int Obj_F7BD2_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_F7C48_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_F7CDC_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_F8158_Tick(native_ctx_t* ctx, uint32_t obj);

// The n-th link of the carrier's part chain (1 = its +84), or OBJ_NONE when
// a link on the way is not a record.
uint32_t Carrier_Part(native_ctx_t* ctx, uint32_t carrier, uint32_t n);

extern const tq_native_group_t tq_rows_gun_carrier;
extern const tq_native_group_t tq_rows_obj_0F7BD2;
