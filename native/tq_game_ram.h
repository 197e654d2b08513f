#pragma once
// The game's work-RAM words and ports that the runtime's own wrappers read
// (the timeline loop, the random step at 0x001D8A, the interrupt kernel's
// port bytes). They are the game's: game/core/ram.h, which holds the rest of
// the game's shared variables, takes them from here.
#include <cstdint>

inline constexpr uint32_t HW_IO_PORTS = 0x4A0000;  // the 32 bytes of input ports; a byte write at +0 kicks the watchdog
inline constexpr uint32_t HW_IO_BYTES = 32;

inline constexpr uint32_t RAM_RNG_SEED = 0x406BAA;  // u32 seed of the game's main random generator

// u8: the latched copy of ram_sys_flags (0x406BB4) that the game's handlers
// read; the credit line copies it once a frame. The bits are the same in both
// bytes.
inline constexpr uint32_t RAM_GAME_FLAGS = 0x406BB5;
enum : uint8_t {
    GAME_FLAG_OVER = 0x01,           // the game is over: the main task returns to attract; the object checker and the scene viewer end through it
    GAME_FLAG_FROZEN = 0x02,         // the developer pause: the timeline and object group 11 stand still
    GAME_FLAG_ATTRACT = 0x04,        // the attract demo: demo input drives the ships; the zone cue and the clear particles end
    GAME_FLAG_SCENE_END = 0x08,      // the boss scene is over and the zone ends
    GAME_FLAG_BOSS_DEFEATED = 0x10,  // the boss is defeated: its parts and shots end themselves, its music stops
    GAME_FLAG_CLEAR_ALL = 0x20,      // stage enemies and their shots end themselves without score
    GAME_FLAG_CREDIT_LINE = 0x80,    // a one-frame request for the credit line (a continuing player)
};

// u32 the stage timeline's next event (timeline_event_t); the position long
// follows it (RAM_TIMELINE_POS).
inline constexpr uint32_t RAM_TIMELINE_EVENT = 0x40B308;
