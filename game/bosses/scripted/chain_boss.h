#pragma once
// The hanging-chain boss: a head and eleven links hang from one pinned
// object of the chain under its controller, bend under an impulse that runs
// along the chain and turn together by a spin angle. Its words in the
// scripted bosses' block, and what its links share with their decorations
// and the mouth on the tip.
#include <cstdint>

#include "game/core/obj_common.h"
#include "native/vq_native.h"

// Words of this boss in script_boss_state_t: overlays of the block's cells,
// which the other scripted bosses use for their own.
enum : uint32_t {
    CB_BEND_STEP = 0x40CB00,       // s16 the bending impulse of this frame
    CB_BEND_FWD_COUNT = 0x40CB44,  // s16 objects bent from the head on, minus one; -1: none
    CB_PIN_INDEX = 0x40CB46,       // u16 the pinned object: 0 the head, k link k - 1
    CB_LAST_LINK = 0x40CB48,       // u16 index of the last link
    CB_BEND_SHIFT = 0x40CB4A,      // u16 how fast the impulse dies away along the chain
    CB_BEND_FULL = 0x40CB4C,       // s16 the impulse a reset loads
    CB_BEND_DIR = 0x40CB4E,        // u8 0 straighten, bit 7 one way, else the other
    CB_SPIN_ANGLE = 0x40CB80,      // u16 the chain's turn, byte angle in the high byte
    CB_SPIN_SPEED = 0x40CB82,      // s16 added to the turn every frame
    CB_PIN_OBJ = 0x40CB84,         // u32
    CB_PIN_ANGLE = 0x40CB88,       // u16 the pinned object's bend angle
    CB_PIN_X = 0x40CB8A,           // s16 where the pinned object goes this frame
    CB_PIN_Y = 0x40CB8C,
    CB_DECO_TURN = 0x40CB8E,       // u8 the link decoration (7-9) whose turn it is to open
    CB_VOLLEY_PATTERN = 0x40CB90,  // u16 row of the volley pattern table
    CB_PUFF_COUNT = 0x40CB92,      // u16 live puffs
};

// s16 frames to the next puff of smoke; the boss's emitters share it.
inline constexpr uint32_t RAM_PUFF_COUNTDOWN = 0x408006;

// Fields of the chain's objects.
enum : uint32_t {
    CB_LINK_INDEX = 34,     // u8 0-10
    CB_LENGTH = OBJ_SPEED,  // u16 the segment's length in the high byte
    CB_VOLLEY_STEP = 88,    // u16 0-11
    CB_ANGLE_OFFSET = 92,// u16 fixed angle in the high byte
    CB_SPIN = 94,        // u16 copy of the spin angle
    CB_BEND = 96,        // u16 bend angle, high byte used
    CB_PREV = 98,        // u32 the object toward the head; the head's: the last link
    CB_NEXT = 102,       // u32 the object toward the tail
};

inline constexpr uint32_t CB_CHAIN_OBJECTS = 12;  // the head and eleven links
inline constexpr uint8_t CB_TIP = 10;

// ctl_bits of this boss.
enum : uint8_t { CB_CTL_STILL = 0x02, CB_CTL_DECOS_HELD = 0x20 };

// A player shot (not of the kinds 0 and 4-6) that hits the spinning chain
// bounces back, turned a little, flipped, harmless. True when one did, and
// its sound is due.
bool ChainBoss_Deflect(native_ctx_t* ctx, uint32_t obj);

// A new puff of smoke joins the live ones, at most ten: it starts squashed
// wide at the point of its parameter (x high word, y low word). False when
// ten live already; the puff has then freed itself.
bool ChainBoss_PuffBegins(native_ctx_t* ctx, uint32_t obj);

// While the chain is not held still, the sprite sways by a row of the wobble
// table, a row a frame every 8 frames, the rows of neighbours apart by `n`.
void ChainBoss_Wobble(native_ctx_t* ctx, uint32_t obj, uint8_t n);

// The impulse a chain end takes when nothing drives it: toward straight, by
// the sign of the high byte of its bend (+96), none once it hangs straight.
int16_t ChainBoss_Straighten(native_ctx_t* ctx, uint32_t obj, int16_t step);

// One pass of the bending impulse `d` over `count` objects from `from`, each
// compared with its neighbour along the link field `toward` (+98 or +102): a
// link that would end up more than 4096 from it keeps its bend, a bend whose
// high byte comes out 0xFF snaps to 0, and the impulse carries on from the
// difference the pass leaves, shifted right by `shift`.
void ChainBoss_BendPass(native_ctx_t* ctx, uint32_t from, uint32_t count, uint32_t toward, int16_t d, uint16_t shift);

// Hangs the chain from `head` along +102: the head's angle byte from its bend
// and spin, then for each of the last link + 1 objects the next one at the
// object's length (high byte of +66) along its bend, spin and fixed angle.
void ChainBoss_Place(native_ctx_t* ctx, uint32_t head);
