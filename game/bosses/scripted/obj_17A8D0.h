#pragma once
// The parts of the part-class boss: gun turrets, launchers, hatches, armour
// plates and a shutter, each a part object described by a ROM descriptor
// {start routine, data record, class routine}.
#include <cstdint>

inline constexpr uint32_t PCB_PARTS_STATE_OWN_HP = 0x17A8E0;
inline constexpr uint32_t PCB_PARTS_STATE_PART_LINGER = 0x17ABC8;
inline constexpr uint32_t PCB_PARTS_STATE_RELAY = 0x17AAFE;
inline constexpr uint32_t PCB_PARTS_STATE_SMOKE_B = 0x179D26;
inline constexpr uint32_t PCB_PARTS_FRAME_SHUTTER_OPEN = 0x33F0C;
inline constexpr uint32_t PCB_PARTS_FRAME_SHUTTER_SHUT = 0x33E40;
inline constexpr uint32_t PCB_PARTS_LONE_PLATE = 0x189022;  // the attack plate that ends the plates' show
