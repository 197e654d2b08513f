#pragma once
// The stage-table multi-part enemy: the body's entry through the table of
// entries by stage, its set-up with the parts it spawns, the armour parts
// that pass their hits on halved, and the core with its own hit points,
// which, once destroyed, is knocked off the body.
#include <cstdint>

inline constexpr uint32_t STAGE_MP_ENTRIES = 0x112BFA;  // u32 entry routine by stage
inline constexpr uint32_t STAGE_MP_STATE_SET_UP = 0x113DA8;
inline constexpr uint32_t STAGE_MP_FADE_RECORD = 0x1143EC;
inline constexpr uint32_t STAGE_MP_STATE_CORE_START = 0x112D1A;
inline constexpr uint32_t STAGE_MP_CORE_RECORD = 0x1143FA;
inline constexpr uint32_t STAGE_MP_STATE_ARMOUR_START = 0x112C1A;
inline constexpr uint32_t STAGE_MP_ARMOUR_FRONT = 0x1144D6;
inline constexpr uint32_t STAGE_MP_ARMOUR_BACK = 0x1144B2;
inline constexpr uint32_t STAGE_MP_STATE_GUN_START = 0x1140BE;
inline constexpr uint32_t STAGE_MP_STATE_ARMOUR_TICK = 0x112C3C;
inline constexpr uint32_t STAGE_MP_ARMOUR_ANIM = 0x1144BC;
inline constexpr uint32_t STAGE_MP_ARMOUR_FRAME = 0x4DD60;
inline constexpr uint32_t STAGE_MP_STATE_CORE_TICK = 0x112D88;
