#pragma once
// The boss whose end check starts at 0x1373FC. Its body is drawn in playfield
// layers that strip objects scroll after the anchor and stream column by
// column; a movement script on the main object moves the anchor through six
// phases and raises the attack bits its parts read; a chain of six armoured
// segments swings from the body and is let go tail first in the last phase.
// An end-check object watches the hit points and the zone timer and runs the
// death sequence. A developers' tuning display can stand in for the script.
#include <cstdint>

#include "game/core/boss_blocks.h"
#include "native/tq_native_rows.h"

// Overlays of the hand-coded boss block's scratch cells, as this boss uses
// them: the wing mounts (moved in phase 3), the script phase and destruction
// stage, the strip columns below which the strips are blank, the starts and
// ends of the segmented arms, and the tuning display's selected bit.
inline constexpr uint32_t B1373FC_WING_LEFT_X = RAM_HAND_BOSS.scratch + 0x78;   // 0x40B2CE s16
inline constexpr uint32_t B1373FC_WING_LEFT_Y = RAM_HAND_BOSS.scratch + 0x7A;   // 0x40B2D0 s16
inline constexpr uint32_t B1373FC_WING_RIGHT_X = RAM_HAND_BOSS.scratch + 0x7C;  // 0x40B2D2 s16
inline constexpr uint32_t B1373FC_WING_RIGHT_Y = RAM_HAND_BOSS.scratch + 0x7E;  // 0x40B2D4 s16
inline constexpr uint32_t B1373FC_PHASE = RAM_HAND_BOSS.scratch + 0x80;         // 0x40B2D6 s16
inline constexpr uint32_t B1373FC_STRIP_DAMAGE = RAM_HAND_BOSS.scratch + 0x82;  // 0x40B2D8 s16
inline constexpr uint32_t B1373FC_ARM_EVENTS = RAM_HAND_BOSS.scratch + 0x84;    // 0x40B2DA u8
inline constexpr uint32_t B1373FC_TUNE_BIT = RAM_HAND_BOSS.scratch + 0x85;      // 0x40B2DB u8

// ROM: the strips' layer windows (u32 by layer), and the strip records of
// the front and back strips (u16 layer first).
inline constexpr uint32_t B1373FC_LAYER_WINDOWS = 0x138622;
inline constexpr uint32_t B1373FC_BACK_STRIP = 0x13863A, B1373FC_FRONT_STRIP = 0x13870A;

// The bits 22-27 of the command bit string (bit n: byte 0x40B0EE + n / 8,
// mask 0x80 >> n mod 8) let the chain segments go, the tail's first.
inline constexpr uint32_t B1373FC_RELEASE_BIT = 22;

// End-check object: the death flag byte its children copy.
inline constexpr uint32_t B1373FC_DEATH_FLAG = 89;

// Whether bit n of the command bit string is set.
bool B1373FC_CmdBit(native_ctx_t* ctx, uint32_t n);
void B1373FC_ToggleCmdBit(native_ctx_t* ctx, uint32_t n);
void B1373FC_SetCmdBit(native_ctx_t* ctx, uint32_t n);

// End check, death start and death sequence of the end-check object, in
// register form (A0 = the object, kept). The death sequence's last frame
// masks line RAM only when the context has video RAM; none declines.
int Fn_1373FC(native_ctx_t* ctx, native_regs_t* regs);
int Fn_137424(native_ctx_t* ctx, native_regs_t* regs);
int Fn_137460(native_ctx_t* ctx, native_regs_t* regs);

// Movement script of the main object, in address order. A state that moves
// the anchor leaves D1 = the x step of that move; none declines.
int Fn_137542(native_ctx_t* ctx, native_regs_t* regs);
int Fn_137558(native_ctx_t* ctx, native_regs_t* regs);
int Fn_137594(native_ctx_t* ctx, native_regs_t* regs);
int Fn_1375C6(native_ctx_t* ctx, native_regs_t* regs);
int Fn_1375FC(native_ctx_t* ctx, native_regs_t* regs);
int Fn_137678(native_ctx_t* ctx, native_regs_t* regs);
int Fn_1376B8(native_ctx_t* ctx, native_regs_t* regs);
int Fn_137726(native_ctx_t* ctx, native_regs_t* regs);
int Fn_137758(native_ctx_t* ctx, native_regs_t* regs);
int Fn_137794(native_ctx_t* ctx, native_regs_t* regs);
int Fn_1377E8(native_ctx_t* ctx, native_regs_t* regs);
int Fn_13781A(native_ctx_t* ctx, native_regs_t* regs);
int Fn_137868(native_ctx_t* ctx, native_regs_t* regs);
int Fn_13789C(native_ctx_t* ctx, native_regs_t* regs);
int Fn_1378F6(native_ctx_t* ctx, native_regs_t* regs);
int Fn_13791E(native_ctx_t* ctx, native_regs_t* regs);
int Fn_13794C(native_ctx_t* ctx, native_regs_t* regs);
int Fn_137968(native_ctx_t* ctx, native_regs_t* regs);
int Fn_137996(native_ctx_t* ctx, native_regs_t* regs);
int Fn_1379CC(native_ctx_t* ctx, native_regs_t* regs);
int Fn_137A38(native_ctx_t* ctx, native_regs_t* regs);
int Fn_137A4C(native_ctx_t* ctx, native_regs_t* regs);
int Fn_137A92(native_ctx_t* ctx, native_regs_t* regs);
int Fn_137B52(native_ctx_t* ctx, native_regs_t* regs);
int Fn_137B80(native_ctx_t* ctx, native_regs_t* regs);
int Fn_137B9C(native_ctx_t* ctx, native_regs_t* regs);
int Fn_137BB6(native_ctx_t* ctx, native_regs_t* regs);
int Fn_137BF2(native_ctx_t* ctx, native_regs_t* regs);
int Fn_137C16(native_ctx_t* ctx, native_regs_t* regs);
int Fn_137C5C(native_ctx_t* ctx, native_regs_t* regs);
int Fn_137C8A(native_ctx_t* ctx, native_regs_t* regs);
int Fn_137CA4(native_ctx_t* ctx, native_regs_t* regs);
int Fn_137CF6(native_ctx_t* ctx, native_regs_t* regs);
int Fn_137D3E(native_ctx_t* ctx, native_regs_t* regs);
int Fn_137D5A(native_ctx_t* ctx, native_regs_t* regs);
int Fn_137D76(native_ctx_t* ctx, native_regs_t* regs);
int Fn_137DA4(native_ctx_t* ctx, native_regs_t* regs);

// Developers' tuning display on the main object: leaves the selector's new
// value in the low words of D0 and D1 while the button is up.
int Fn_137DE4(native_ctx_t* ctx, native_regs_t* regs);

// Segment chain: head start, head attached, segment start, segment attached,
// destroyed, released in flight, freed. The head's five spawns are not
// tested: a failed one becomes the next segment's link.
int Fn_137F9C(native_ctx_t* ctx, native_regs_t* regs);
int Fn_13801E(native_ctx_t* ctx, native_regs_t* regs);
int Fn_1380B4(native_ctx_t* ctx, native_regs_t* regs);
int Fn_13811A(native_ctx_t* ctx, native_regs_t* regs);
int Fn_1381E0(native_ctx_t* ctx, native_regs_t* regs);
int Fn_138334(native_ctx_t* ctx, native_regs_t* regs);
int Fn_138382(native_ctx_t* ctx, native_regs_t* regs);

// Body strips: start and frame of a strip object.
int Fn_138470(native_ctx_t* ctx, native_regs_t* regs);
int Fn_1384B0(native_ctx_t* ctx, native_regs_t* regs);
// Draws the compressed tilemap named by `map` (bits 0-30 its address, bit 31
// drawn flipped) at column `column` and row `row` of the layer whose map
// starts at `base` (128-byte rows; the offset is taken as a signed word).
void B1373FC_DrawMapAt(native_ctx_t* ctx, uint32_t base, uint16_t column, uint16_t row, uint32_t map);
// The same in register form: D0 column, D1 row, D2 the map long, A1 the base.
int Fn_1385B2(native_ctx_t* ctx, native_regs_t* regs);

// Body parts: start and frame. A part's ROM record names its type, a place
// in the frame routine; the frame applies the damage rule, runs the type
// and either keeps the part listed for collisions or leaves its wreck. A
// type the frame does not know declines, and so does a vent whose frame
// list holds a run of more fragment markers than a fragment group has room for.
int Fn_1387B2(native_ctx_t* ctx, native_regs_t* regs);
int Fn_1387F0(native_ctx_t* ctx, native_regs_t* regs);

// The core that relays hits into the boss's hit points once the hatch is
// gone: start and frame. Declines when a hit would put a spark at random in
// a box of no width or height.
int Fn_139FB6(native_ctx_t* ctx, native_regs_t* regs);
int Fn_139FE4(native_ctx_t* ctx, native_regs_t* regs);

// Pop-up turret of phase 2: start, waiting, emerging, glow, opening, aiming.
int Fn_13AD4C(native_ctx_t* ctx, native_regs_t* regs);
int Fn_13AD8A(native_ctx_t* ctx, native_regs_t* regs);
int Fn_13ADD4(native_ctx_t* ctx, native_regs_t* regs);
int Fn_13AE20(native_ctx_t* ctx, native_regs_t* regs);
int Fn_13AEB2(native_ctx_t* ctx, native_regs_t* regs);
int Fn_13AEFC(native_ctx_t* ctx, native_regs_t* regs);

// Beam emitter: start, and each frame: charges while cmd2 bit 2 is held,
// then fires a beam to the left edge.
int Fn_13A0C0(native_ctx_t* ctx, native_regs_t* regs);
int Fn_13A0EE(native_ctx_t* ctx, native_regs_t* regs);

// Spinning fragments of the vent: the frame under both of its entries, and
// the frame after the burst that frees the record.
int Fn_13A6A2(native_ctx_t* ctx, native_regs_t* regs);
int Fn_13A748(native_ctx_t* ctx, native_regs_t* regs);
int Fn_13A796(native_ctx_t* ctx, native_regs_t* regs);

// Phase effects: start and frame; explosions and damaged body tilemaps at
// the phase changes, the body's layers cleared when the end check ends.
int Fn_13AB24(native_ctx_t* ctx, native_regs_t* regs);
int Fn_13AB36(native_ctx_t* ctx, native_regs_t* regs);

// Palette cycler: start and frame.
int Fn_13B0B4(native_ctx_t* ctx, native_regs_t* regs);
int Fn_13B0E0(native_ctx_t* ctx, native_regs_t* regs);

// Segmented arms: start, at rest, growing and holding, folding, destroyed
// (first countdown), shedding its links. None declines but where a frame it
// draws is too large for the sprite list.
int Fn_13B214(native_ctx_t* ctx, native_regs_t* regs);
int Fn_13B25E(native_ctx_t* ctx, native_regs_t* regs);
int Fn_13B2B0(native_ctx_t* ctx, native_regs_t* regs);
int Fn_13B3A6(native_ctx_t* ctx, native_regs_t* regs);
int Fn_13B498(native_ctx_t* ctx, native_regs_t* regs);
int Fn_13B4EA(native_ctx_t* ctx, native_regs_t* regs);

// Launcher pods: start, attached, first and second launch animation, rotor
// phase with fire, freed after a burst.
int Fn_13C5E8(native_ctx_t* ctx, native_regs_t* regs);
int Fn_13C652(native_ctx_t* ctx, native_regs_t* regs);
int Fn_13C6DE(native_ctx_t* ctx, native_regs_t* regs);
int Fn_13C852(native_ctx_t* ctx, native_regs_t* regs);
int Fn_13C9AA(native_ctx_t* ctx, native_regs_t* regs);
int Fn_13C9F8(native_ctx_t* ctx, native_regs_t* regs);

extern const tq_native_group_t tq_rows_fn_1373FC;
extern const tq_native_group_t tq_rows_fn_137542;
extern const tq_native_group_t tq_rows_fn_137DE4;
extern const tq_native_group_t tq_rows_fn_137F9C;
extern const tq_native_group_t tq_rows_fn_138470;
extern const tq_native_group_t tq_rows_fn_1387B2;
extern const tq_native_group_t tq_rows_fn_139FB6;
extern const tq_native_group_t tq_rows_fn_13AD4C;
extern const tq_native_group_t tq_rows_fn_13A0C0;
extern const tq_native_group_t tq_rows_fn_13A6A2;
extern const tq_native_group_t tq_rows_fn_13AB24;
extern const tq_native_group_t tq_rows_fn_13B0B4;
extern const tq_native_group_t tq_rows_fn_13B214;
extern const tq_native_group_t tq_rows_fn_13C5E8;
