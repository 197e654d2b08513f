#pragma once
// The boss whose start state is 0x12CB72: a chain of eight body members that
// moves through a small pseudo-3-D space in front of the player. A start
// object sets the boss block up and spawns a controller, the boss object and
// the effect objects; the controller's script steers the lead member through
// the chain words of the block and raises the attack bits; the boss object
// heads the chain and publishes the lead's screen position as the anchor;
// each member follows its predecessor, fires what its kind answers, keeps
// the depth-sorted draw list in order and projects itself; a drawer at the
// end of the list draws them farthest first.
#include <cstdint>

#include "game/core/boss_blocks.h"
#include "native/tq_native_rows.h"

// Overlays of the hand-coded boss block's scratch cells, as this boss uses them.
inline constexpr uint32_t B12CB72_DROP_INDEX = RAM_HAND_BOSS.scratch + 0x46;     // 0x40B29C u8 drop lists key
inline constexpr uint32_t B12CB72_DROP_DONE = RAM_HAND_BOSS.scratch + 0x47;      // 0x40B29D u8 a member dropped
inline constexpr uint32_t B12CB72_ARM_WEAPON = RAM_HAND_BOSS.scratch + 0x48;     // 0x40B29E s16
inline constexpr uint32_t B12CB72_NECK_EXTRA = RAM_HAND_BOSS.scratch + 0x4A;     // 0x40B2A0 s16 the neck's extra length
inline constexpr uint32_t B12CB72_CHAIN_HEADING = RAM_HAND_BOSS.scratch + 0x4C;  // 0x40B2A2 u16, high byte the angle
inline constexpr uint32_t B12CB72_CHAIN_CURL = RAM_HAND_BOSS.scratch + 0x4E;     // 0x40B2A4 s16 added by each follower
inline constexpr uint32_t B12CB72_CHAIN_SPEED = RAM_HAND_BOSS.scratch + 0x50;    // 0x40B2A6 s16 3-D units a frame
inline constexpr uint32_t B12CB72_CHAIN_FOLLOW = RAM_HAND_BOSS.scratch + 0x52;   // 0x40B2A8 u16 a follower's turn shift
// 0x40B2AA u32 the boss object, head of both lists
inline constexpr uint32_t B12CB72_BOSS_OBJ = RAM_HAND_BOSS.scratch + 0x54;
inline constexpr uint32_t B12CB72_WANDER_ON = RAM_HAND_BOSS.scratch + 0x58;      // 0x40B2AE u8

// Bits of the block's mode byte.
inline constexpr uint8_t B12CB72_ENDING = 0x01, B12CB72_DYING = 0x02, B12CB72_LEFT = 0x04;
inline constexpr uint16_t B12CB72_REST_HEADING = 0x8000;

// Fields of the boss object and the members beyond the shared layout.
enum : uint32_t {
    B12CB72_START_OVER = 89,   // u8 start object: 0xFF once the encounter is over
    B12CB72_SWINGS = 62,       // s16 controller: swings left
    B12CB72_INDEX = 34,        // s16 place in the chain; the boss object's next index
    B12CB72_FRAMES = 58,       // u32 member: frame table
    B12CB72_ARM_OPEN = 62,     // u8 member: non-zero shows the open frame
    B12CB72_PREV = 68,         // u32 chain links
    B12CB72_NEXT = 72,
    B12CB72_SPACING = 80,      // s16
    B12CB72_KIND = 82,         // u32
    B12CB72_X3 = 86,           // s32 16.16 3-D position
    B12CB72_Y3 = 90,
    B12CB72_Z3 = 94,
    B12CB72_DRAW_PREV = 98,    // u32 draw-list links
    B12CB72_DRAW_NEXT = 102,
};

// The lead member: the boss object's successor in the chain.
uint32_t B12CB72_Lead(native_ctx_t* ctx);

// Start object.
int Obj_12CB72_Tick(native_ctx_t* ctx, uint32_t obj);  // full fight
int Obj_12CC44_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_12CE5A_Tick(native_ctx_t* ctx, uint32_t obj);  // passing appearance
int Obj_12CFD4_Tick(native_ctx_t* ctx, uint32_t obj);  // waits for the end
int Obj_12D0AE_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_12D0C4_Tick(native_ctx_t* ctx, uint32_t obj);

// Controller script of the full fight, in address order.
int Obj_12D0E6_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_12D10C_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_12D140_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_12D17E_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_12D1C6_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_12D1E0_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_12D22C_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_12D244_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_12D284_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_12D2B4_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_12D2D4_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_12D2FC_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_12D31A_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_12D350_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_12D36C_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_12D382_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_12D39C_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_12D3FA_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_12D414_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_12D446_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_12D466_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_12D482_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_12D49E_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_12D4BA_Tick(native_ctx_t* ctx, uint32_t obj);

// Entry script of the later controller, in register form (A0 = the
// controller, kept). Fn_12D542 leaves A1 = the lead as it places it,
// Fn_12D570 D0 = its spawn's result, Fn_12D594 A1 = the lead every frame;
// Fn_12D5C4 on firing leaves the low words D0 = the heading's distance from
// rest and D1 = the arrival window, and A1 = where the script goes on.
// Fn_12E442 turns the chain heading; on arrival it leaves A1 = the
// continuation it ran and D0's low word = the distance. Only the
// continuation 0x12D62C has a native form; on arrival at any other it
// declines.
int Fn_12D542(native_ctx_t* ctx, native_regs_t* regs);
int Fn_12D570(native_ctx_t* ctx, native_regs_t* regs);
int Fn_12D594(native_ctx_t* ctx, native_regs_t* regs);
int Fn_12D5C4(native_ctx_t* ctx, native_regs_t* regs);
int Fn_12E442(native_ctx_t* ctx, native_regs_t* regs);

// Controller of the passing appearance.
int Obj_12E19A_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_12E1BE_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_12E1FA_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_12E21A_Tick(native_ctx_t* ctx, uint32_t obj);

// Boss object, member start, member, drawer. The member declines for a kind
// it does not know, for a draw list that does not end within the pool's
// size, and for a hit spark placed at random inside a box with a negative
// side; the member start and the drawer decline for a chain that does not end.
int Obj_12EA24_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_12EA9E_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_12EAD4_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_12EB0E_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_12EB90_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_12EDA8_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_12EE24_Tick(native_ctx_t* ctx, uint32_t obj);

// The kind steps a member runs first in its frame: its motion and then what
// it fires and drops. Kinds are the 68k addresses of the game's steps.
inline constexpr uint32_t B12CB72_KIND_LEAD = 0x12F70A, B12CB72_KIND_GUNNER = 0x12F8CA,
                          B12CB72_KIND_TURRETS = 0x12FA80, B12CB72_KIND_DROPPER = 0x12FC28,
                          B12CB72_KIND_VOLLEY = 0x12FC5A, B12CB72_KIND_NECK = 0x12FD4C;
bool B12CB72_KnownKind(uint32_t kind);
// The kind step of a known kind; -1 when a drop list or a stretched sprite declines.
int B12CB72_KindStep(native_ctx_t* ctx, uint32_t obj, uint32_t kind);
// The ending's step of every kind but the stretched one: spin and drift outward.
void B12CB72_SpinAway(native_ctx_t* ctx, uint32_t obj);
// Perspective projection of the 3-D position onto the screen, with zoom,
// frame, box and the collision lists; nothing for a negative depth.
void B12CB72_Project(native_ctx_t* ctx, uint32_t obj);
// x / d as the 68k's 32-by-16 signed division leaves it: a quotient that does
// not fit in 16 bits leaves the dividend's low word. d is never 0 here.
int16_t B12CB72_Divide(int32_t x, uint16_t d);
// The timer of the start object and the script states: +6 less 1; true on
// the frame its value before was 1 or less.
bool B12CB72_WaitOver(native_ctx_t* ctx, uint32_t obj);

// The hazard beam the lead launches: set-up, charging, opening, firing and
// closing, and the particles that stream into its emitter. Under the bomb
// vortex each beam state hands over to the collapse, 0x1305C2.
inline constexpr uint32_t B12CB72_STATE_BEAM = 0x130360;
inline constexpr uint32_t B12CB72_STATE_BEAM_COLLAPSE = 0x1305C2;
int Obj_130360_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_1303AC_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_130482_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_1304E2_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_130546_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_130794_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_1307E0_Tick(native_ctx_t* ctx, uint32_t obj);
// The beam's row of sprites from its emitter to the left edge, with its
// flicker, palette window and box, thickened by the zoom byte; the palette
// window goes through the register-form upload when `regs` is given (its
// image below A7), else straight into the queue. -1 when a draw declines.
int B12CB72_BeamRow(native_ctx_t* ctx, native_regs_t* regs, uint32_t obj);
// The base of the emitter drawn full size at the parent, in its colour; the
// beam's position and zoom stay. With `regs`, the draw's registers.
int B12CB72_BeamBase(native_ctx_t* ctx, native_regs_t* regs, uint32_t obj);
// The collapse under the vortex, in register form: thinner each frame,
// harmless, then it stops the firing sound and frees the beam. Leaves the
// glow's draw registers.
int Fn_1305C2(native_ctx_t* ctx, native_regs_t* regs);

// Turret part a member of kind 0x12FA80 grows; it declines in its firing
// sub-state for the firing routines other than 0x1316D2.
inline constexpr uint32_t B12CB72_STATE_TURRET = 0x1314C2;
int Obj_1314C2_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_13151E_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_13157A_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_131616_Tick(native_ctx_t* ctx, uint32_t obj);
// Its aimed spread, run each firing frame.
inline constexpr uint32_t B12CB72_TURRET_AIMED_SPREAD = 0x1316D2;
void Obj_1316D2_Callback(native_ctx_t* ctx, uint32_t obj);

// Weapon-arm hook: finds the member of index 1 (declines when the chain does
// not reach one) and parks the arm until the open command.
inline constexpr uint32_t B12CB72_STATE_ARM_PARKED = 0x12EF40;
inline constexpr uint32_t B12CB72_STATE_ARM_OPENING = 0x12EF86;
inline constexpr uint32_t B12CB72_ARM_OPENING_LIST = 0x12F176;  // the arm's segment list as it opens
int Obj_12EF24_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_12EF40_Tick(native_ctx_t* ctx, uint32_t obj);
// The weapon arm in register form (A0 = the arm, kept): opening, extended,
// retracting, closing. D0, D1 and A1 hold what the last draw, move or spawn
// of the frame left. A weapon selector whose table entry names none of the
// three weapon routines fires nothing.
int Fn_12EF86(native_ctx_t* ctx, native_regs_t* regs);
int Fn_12EFFE(native_ctx_t* ctx, native_regs_t* regs);
int Fn_12F0A8(native_ctx_t* ctx, native_regs_t* regs);
int Fn_12F13C(native_ctx_t* ctx, native_regs_t* regs);
// The arm at the end of its opening list: its rest chain, then the extended
// state's end step (a pending retract goes straight to the closing list).
// -1 when the closing list does not end.
int B12CB72_ArmOpened(native_ctx_t* ctx, uint32_t arm);
// The homing shot of weapon 0, in register form: set-up and flight.
int Fn_130EE2(native_ctx_t* ctx, native_regs_t* regs);
int Fn_130F58(native_ctx_t* ctx, native_regs_t* regs);

// Water reflection and wake under the boss, in register form (A0 = the
// effect, kept): set-up, reflection while the boss hangs low, fade-out once
// it can be hit. The draws leave their registers; the fade-out's spawn D0.
int Fn_13272E(native_ctx_t* ctx, native_regs_t* regs);
int Fn_132752(native_ctx_t* ctx, native_regs_t* regs);
int Fn_1327D4(native_ctx_t* ctx, native_regs_t* regs);
// Debris thrown out of the depth: hover (with the throw), flight.
int Fn_130A72(native_ctx_t* ctx, native_regs_t* regs);
int Fn_130B16(native_ctx_t* ctx, native_regs_t* regs);
// Diving mine: dive with its fuse, blast, removal. The fuse's look over the
// players in play declines for a count beyond the two records.
int Fn_130D18(native_ctx_t* ctx, native_regs_t* regs);
int Fn_130E3A(native_ctx_t* ctx, native_regs_t* regs);
int Fn_130EA6(native_ctx_t* ctx, native_regs_t* regs);
// Lightning chain: emitter, segment set-up, segment frame, segment removal.
int Fn_131088(native_ctx_t* ctx, native_regs_t* regs);
int Fn_131144(native_ctx_t* ctx, native_regs_t* regs);
int Fn_131272(native_ctx_t* ctx, native_regs_t* regs);
int Fn_1312D2(native_ctx_t* ctx, native_regs_t* regs);
// Escort flyer.
int Fn_1318F2(native_ctx_t* ctx, native_regs_t* regs);
// Spread gun part riding on another object of the boss.
int Fn_1319FE(native_ctx_t* ctx, native_regs_t* regs);

// Wander object: bobs the lead member around its path while wander_on is set.
inline constexpr uint32_t B12CB72_STATE_WANDER = 0x12F26A;
int Obj_12F26A_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_12F27A_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_12F29E_Tick(native_ctx_t* ctx, uint32_t obj);
// Palette cyclers of the body colours and of the colour ring.
int Obj_130044_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_130054_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_131408_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_131414_Tick(native_ctx_t* ctx, uint32_t obj);
// Push object (drives the players left) and dust object (streams particles
// across the lower screen), each for the frame count it was spawned with.
// The push declines for a count of players in play beyond the two records.
int Obj_13029E_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_1302B8_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_1302F8_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_130312_Tick(native_ctx_t* ctx, uint32_t obj);
// The dust frame with the particle parameter's low byte as the state gets it in D3.
int Obj_130312_TickD3(native_ctx_t* ctx, uint32_t obj, uint32_t d3);

extern const tq_native_group_t tq_rows_obj_12CB72;
extern const tq_native_group_t tq_rows_obj_12D0E6;
extern const tq_native_group_t tq_rows_fn_12D542;
extern const tq_native_group_t tq_rows_obj_12EA24;
extern const tq_native_group_t tq_rows_obj_130360;
extern const tq_native_group_t tq_rows_fn_1305C2;
extern const tq_native_group_t tq_rows_obj_1314C2;
extern const tq_native_group_t tq_rows_obj_12EF24;
extern const tq_native_group_t tq_rows_fn_12EF86;
extern const tq_native_group_t tq_rows_fn_130EE2;
extern const tq_native_group_t tq_rows_obj_12F26A;
extern const tq_native_group_t tq_rows_obj_130044;
extern const tq_native_group_t tq_rows_obj_131408;
extern const tq_native_group_t tq_rows_obj_13029E;
extern const tq_native_group_t tq_rows_fn_13272E;
extern const tq_native_group_t tq_rows_fn_130A72;
extern const tq_native_group_t tq_rows_fn_130D18;
extern const tq_native_group_t tq_rows_fn_131088;
extern const tq_native_group_t tq_rows_fn_1318F2;
extern const tq_native_group_t tq_rows_fn_1319FE;
