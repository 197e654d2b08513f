#pragma once
// The two boss blocks in work RAM. The hand-coded bosses and their parts talk
// through hand_boss_state_t, the scripted bosses through script_boss_state_t;
// the services below the bosses (the object set-up, the hit marks, the zone
// start) read and reset fields of both. A boss that uses a block's scratch
// cells for its own purpose names them beside its routines as overlays of the
// block.
#include <cstdint>

// hand_boss_state_t (ram_hand_boss): the block from 0x40B0D2 up to the zone
// variables at 0x40B2DC. Each field is the 68k address of its cell; 16.16
// values keep their integer word at the lower address.
struct hand_boss_state_t {
    uint32_t anchor_x = 0x40B0D2;       // s32 16.16 boss origin
    uint32_t anchor_y = 0x40B0D6;       // s32 16.16
    uint32_t hp = 0x40B0DA;             // s32 16.16 hit points of the whole boss
    uint32_t main_obj = 0x40B0DE;       // u32 the head's first spawn
    uint32_t target_player = 0x40B0E2;  // u32 player record the boss aims at
    uint32_t palette_a = 0x40B0E6;      // u32 ROM palettes of one boss
    uint32_t palette_b = 0x40B0EA;
    uint32_t cmd0 = 0x40B0EE;           // u8 attack bits; the four bytes clear as one long
    uint32_t cmd1 = 0x40B0EF;
    uint32_t cmd2 = 0x40B0F0;
    uint32_t cmd3 = 0x40B0F1;
    uint32_t mode = 0x40B0F2;           // u8 mode number or mode bits, per boss
    uint32_t no_hit = 0x40B0F3;         // u8 0: parts join the lists; 0xFF: they do not
    uint32_t damaged = 0x40B0F4;        // u8 0 or 0xFF
    uint32_t spark_slot = 0x40B0F6;     // u32[8] packed hit sparks, 0 = free
    uint32_t spark_obj = 0x40B116;      // u32 object of the last spark-eligible hit
    uint32_t spark_count = 0x40B11A;    // u16 its further hits on consecutive frames
    uint32_t spark_frame = 0x40B11C;    // u16 game frame of the last hit
    uint32_t hp_palette = 0x40B11E;     // u32[32] colours faded by the hit points
    uint32_t scratch = 0x40B256;        // per-boss words up to 0x40B2DB
    uint32_t end = 0x40B2DC;
};
inline constexpr hand_boss_state_t RAM_HAND_BOSS{};
inline constexpr uint32_t HAND_BOSS_SPARK_SLOTS = 8;
inline constexpr uint32_t HAND_BOSS_HP_COLOURS = 32;

// script_boss_state_t: work RAM 0x40CB00-0x40CBC3, reset at each boss start
// by Boss_ResetGlobals. Fields by their address; 16.16 values keep their
// integer word at the lower address.
inline constexpr uint32_t SB_BLOCK = 0x40CB00;
inline constexpr uint32_t SB_BLOCK_END = SB_BLOCK + 0xC4;  // just past the block: the zone route record
enum : uint32_t {
    SB_PREV_ANCHOR_X = 0x40CB04,   // u16 the core's anchor x before this frame's script step
    SB_SAVED_ANCHOR_Y = 0x40CB08,  // s16 anchor y kept across frames by a body that shakes
    SB_HP = 0x40CB0C,              // s32 16.16 the main object's +36, copied at the start of each frame
    SB_HP_MARK_A = 0x40CB10,       // s32 16.16 lowered by one step a frame while hp is below it
    SB_HP_MARK_B = 0x40CB14,       // s32 16.16 the starting hit points, or a second mark
    SB_HP_STEP = 0x40CB18,         // s32 16.16 a tenth of the starting hit points
    SB_LAST_HITTER = 0x40CB1C,     // u32 +54 of the object whose destruction defeated the boss
    SB_LAST_HIT_KIND = 0x40CB20,   // u16 its +52/+53 word
    SB_ATTACK_GATE = 0x40CB22,     // s16 per boss; above 1 lets the two-form body raise attack bit 2
    SB_DEATH_PIECES = 0x40CB24,    // s16 live pieces of the death sequence
    SB_FLAGS = 0x40CB26,           // u8, bits below
    SB_FLAGS_EXT = 0x40CB27,       // u8, bits below
    SB_FLASH_COLOUR = 0x40CB28,    // u8 colour of a hit flash
    SB_ALT_COLOUR = 0x40CB29,      // u8 colour of the frame after a flash
    SB_PCT_SHOT1 = 0x40CB2A,       // u16 per cent of the damage passed on from shots of kind 1
    SB_PCT_SHOT2 = 0x40CB2C,       // u16 ... of kind 2
    SB_PCT_CONTACT = 0x40CB2E,     // u16 ... from the ship or its bomb (hit_by 2)
    SB_BURST_PARAM = 0x40CB30,     // u16 low word of the explosion emitters' parameter
    SB_CLEAR_PARAM = 0x40CB32,     // u16 parameter of the effect spawned at the final defeat
    SB_BODY_COLOUR = 0x40CB36,     // u8 the colour the main object shows this frame; parts copy it
    SB_PHASE = 0x40CB38,           // s16 index into the main object's phase table
    SB_ATTACK_BITS = 0x40CB3A,     // u8 attack requests to the parts; a word with ctl_bits to the list scripts
    SB_CTL_BITS = 0x40CB3B,        // u8, bits below
    SB_RNG2_SEED = 0x40CB3C,       // u32 seed of Obj_RandRange
    SB_EVENT_REQ = 0x40CB72,       // s16 event request of the core boss
    SB_CORE_PART = 0x40CB74,       // u32 the core boss's playfield part
    SB_MOVE_BITS = 0x40CB7C,       // u8, bits below; cleared as a word with the byte after it
};

// Bits of SB_FLAGS.
enum : uint8_t {
    SB_FLAG_END_OBJECT = 0x02,       // set by the end object
    SB_FLAG_FIGHT_OVER = 0x04,       // the final explosion has begun: the parent movers end
    SB_FLAG_PHASE_STARTED = 0x08,    // the current phase has run its first frame
    SB_FLAG_MARK_LOWERED = 0x10,     // a hit-point mark came down this frame
    SB_FLAG_DEFEAT_REPORTED = 0x20,  // the defeat routine has run; the main object answers it
};
// Bits of SB_FLAGS_EXT.
enum : uint8_t {
    SB_EXT_PALETTE_RAMPS = 0x08,
    SB_EXT_TWO_FORM = 0x80,  // set by the two-form boss's start
};
// Bits of SB_CTL_BITS; bits 2 and 3 mean what each boss makes of them.
enum : uint8_t {
    SB_CTL_SCRIPTED = 0x01,  // a scripted phase runs: the parts stay out of the collision lists
    SB_CTL_EVENT = 0x02,     // an event or the form change is pending
    SB_CTL_BIT2 = 0x04,
    SB_CTL_BIT3 = 0x08,
    SB_CTL_FIRE_A = 0x40,    // fire requests to the parts
    SB_CTL_FIRE_B = 0x80,
};
// Bits of SB_MOVE_BITS.
enum : uint8_t {
    SB_MOVED_LEFT = 0x10,
    SB_MOVED_RIGHT = 0x20,
    SB_PART_DESTROYED = 0x80,  // the boss's destructible part is gone
};
