#pragma once
// The list scripts of the scripted enemies and bosses as the game lays them
// out in ROM, and the operation routines their entries name. Every walker of
// these lists (the engine in obj_script10, the bosses' own step copies)
// reads entries through these names.
#include <cstdint>

// An entry: {u32 operation, s16 frames, operands...}. Entries are 10 bytes
// (two operands) or 12 (three). An entry whose operation is 0 ends the list:
// it jumps to the long at +6 as often as its frames word says.
inline constexpr uint32_t E_OP = 0;           // u32 68k address of the operation routine; 0: jump
inline constexpr uint32_t E_FRAMES = 4;       // s16 frames the entry runs; negative: until it ends itself
inline constexpr uint32_t E_O1 = 6;           // u16 operand 1
inline constexpr uint32_t E_O2 = 8;           // u16 operand 2 (often a mask in its low byte, an offset in its high)
inline constexpr uint32_t E_O3 = 10;          // u16 operand 3, 12-byte entries only
inline constexpr uint32_t E_JUMP_TARGET = 6;  // u32 where a jump entry goes (o1:o2)
inline constexpr uint32_t SCRIPT_ENTRY10 = 10, SCRIPT_ENTRY12 = 12;

// Entries one walk runs at most in a frame; a walk that would run more
// declines (a list of zero-frame entries that loops for ever).
inline constexpr uint32_t SCRIPT_STEP_CAP = 256;

// Operation routines, by 68k address. "Move" is: the anchor advances along
// the angle byte by the speed word. Angle is the word at +32, speed +66,
// velocity y +92, target +76 (an object, or x +76 and y +78).
enum : uint32_t {
    SCRIPT_OP_SET_Y = 0x178AB6,                // anchor y = o2
    SCRIPT_OP_SET_POS = 0x178AC6,              // anchor = (o1, o2), fractions 0
    SCRIPT_OP_SET_ANGLE = 0x178B02,            // angle = o2
    SCRIPT_OP_SET_SPEED_ANGLE = 0x178B0E,      // speed = o1, angle = o2
    SCRIPT_OP_SET_SPEED = 0x178B20,            // speed = o1
    SCRIPT_OP_SET_VELOCITY_Y = 0x178B2C,       // velocity y = o2
    SCRIPT_OP_SET_VELOCITIES = 0x178B38,       // speed (velocity x) = o1, velocity y = o2
    SCRIPT_OP_SET_SPEED_RANKED = 0x178B4A,     // speed = o1 raised by the rank's bonus
    SCRIPT_OP_SET_SPEED_TURN_RATE = 0x178B68,  // speed = o1, turn rate +96 = o2
    SCRIPT_OP_SET_TARGET_POINT = 0x178B7A,     // target point = (o1, o2), reached over the entry's frames
    SCRIPT_OP_TARGET_PLAYER = 0x178BB4,        // target object = the target player
    SCRIPT_OP_TURNING = 0x178BBC,              // speed += o1, turn rate += o2, angle += turn rate, move
    SCRIPT_OP_TURN = 0x178C06,                 // speed += o1, angle += o2, move
    SCRIPT_OP_VELOCITY = 0x178CCE,             // velocities += (o1, o2), move by them, angle follows
    SCRIPT_OP_WANDER = 0x178DB6,               // angle += a random turn within o2's low byte, speed += o1, move
    SCRIPT_OP_WANDER_ABOUT = 0x178E00,         // speed += o1, angle = o2's high byte + a random turn (boss seed), move
    SCRIPT_OP_STEER_TO_OBJECT = 0x178E4A,      // steer toward the target object
    SCRIPT_OP_TURN_TO_OBJECT = 0x178ECC,       // toward the target object's point, as SCRIPT_OP_HOME_FIXED
    SCRIPT_OP_TURN_RANKED = 0x178F3E,          // speed = o1 by rank, turn toward the target object by o2 by rank, move
    SCRIPT_OP_HOME_TURNING = 0x178FCE,         // toward the target point, the angle turning by o2 a frame
    SCRIPT_OP_HOME_FIXED = 0x179074,           // toward the target point in the directions o2 allows
    SCRIPT_OP_HOME_SPREAD = 0x17910A,          // toward the target point with a random spread
    SCRIPT_OP_WAIT = 0x17921A,                 // nothing: the entry only takes its frames
    SCRIPT_OP_LOOP_RESET = 0x17921C,           // loop counter +74 = 0
    SCRIPT_OP_ATTACK_BITS_SET = 0x179222,      // set attack bits o1 and o2 of the scripted-boss block
    SCRIPT_OP_ATTACK_BITS_CLEAR = 0x17924C,    // clear them
    SCRIPT_OP_SOUND = 0x179276,                // play sound commands o1 and o2 (negative: none)
    SCRIPT_OP_SOUND_FORCED = 0x1792B0,         // the same, forced: stops what the command started
    SCRIPT_OP_MOVER = 0x1792EA,                // spawn a parent mover (group 0) flying the list o1:o2
    SCRIPT_OP_PART_MOVER = 0x179312,           // the same into groups 3-4
    SCRIPT_OP_PLACE_SCALED = 0x1793C4,         // anchor = (o1, o2), scale high byte = o3 (12-byte entries)
    SCRIPT_OP_SET_VELOCITIES3 = 0x1793F6,      // speed = o1, velocity y = o2, word +94 = o3
    SCRIPT_OP_SPAWN_SHOT = 0x18F5B2,           // spawn the script shot in groups 9-10
};
