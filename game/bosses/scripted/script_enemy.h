#pragma once
// What the script-driven enemies, their shots and their effects are built
// from: the screen bounds in the ROM, the wait timer, the animation routines
// of list types 0 and 10 that their object files carry, the steps of an
// active enemy's frame, and the launch that places a new enemy, shows its
// start effect and sets it up once the wait is over.
//
// Routines that return int give 0 when done and -1 when they decline; each
// declines before anything it cannot undo.
#include <cstdint>

#include "native/vq_native.h"

// Fields of the script-driven objects beyond the common record.
enum : uint32_t {
    SE_BASE_COLOUR = 34,     // u8 restored after a hit flash
    SE_POINTS = 98,          // u16 score value
    SE_DEATH_ROUTINE = 102,  // u32 68k address of what the object turns into
};

// ---- screen bounds --------------------------------------------------------------------

// Three sets of s16 pixel bounds {x low, x high, y low, y high} in the ROM,
// compared with the anchor's integer words.
enum class EnemyBounds : uint8_t { set1, set2, set3 };
// Whether a position on a bound counts as inside.
enum class BoundsEdge : uint8_t { inside, outside };

bool ScriptEnemy_WithinX(native_ctx_t* ctx, int16_t x, EnemyBounds set, BoundsEdge edge);
bool ScriptEnemy_WithinY(native_ctx_t* ctx, int16_t y, EnemyBounds set, BoundsEdge edge);
// The anchor (+80, +84) on both axes.
bool ScriptEnemy_Within(native_ctx_t* ctx, uint32_t obj, EnemyBounds set, BoundsEdge edge);
// The fixed window of a few routines: x from -16 to 335, y from -16 to 247.
bool ScriptEnemy_InWindow(int16_t x, int16_t y);

// ---- wait timer -----------------------------------------------------------------------

// ---- animation of list types 0 and 10 -----------------------------------------------------

// Starts the list at `list` (its type word first): +64 the type, +58 the
// steps. Type 0 shows its first step, type 10 the frame for the heading; any
// other type declines.
int anim_start(native_ctx_t* ctx, uint32_t obj, uint32_t list);
// One step: type 10 shows the frame for the heading; type 0 counts +62 down,
// moving to the next step or chaining to the next list at the end of a step,
// and leaves +62 at -1 once the list has ended. Other types decline.
int anim_tick(native_ctx_t* ctx, uint32_t obj);
// The record of the 32-direction table at +58 nearest the heading's byte:
// its frame into +16 and its attribute's low byte into +28.
void anim10_tick(native_ctx_t* ctx, uint32_t obj);

// ---- steps of an active enemy's frame ---------------------------------------------------

// A scripted boss's defeat takes every enemy's hit points; true when they
// are gone.
bool ScriptEnemy_Destroyed(native_ctx_t* ctx, uint32_t obj);
// Sprite at the anchor, one animation step, moved from the centre to the top left.
int ScriptEnemy_Show(native_ctx_t* ctx, uint32_t obj);
// Hazard list always (it hurts the ship); target list too when it can be
// shot. Both appends are unguarded, as below.
void ScriptEnemy_Register(native_ctx_t* ctx, uint32_t obj, bool can_be_shot);
// Appends the object at the end of the collision list whose end pointer is
// at `end`, with no test for a full list: the script-driven enemies leave that
// to the collision pass, which resets the end every frame.
void ScriptEnemy_AppendUnguarded(native_ctx_t* ctx, uint32_t end, uint32_t obj);
// One hit shows colour 6 for a frame, then 8, then the base colour again.
void ScriptEnemy_FlashColour(native_ctx_t* ctx, uint32_t obj);
// With the bomb vortex up the bomb's player scores the enemy and the vortex
// takes it over: 1, and the state is not re-armed. 0 without the vortex; -1
// when the hand-over declines.
int ScriptEnemy_Vortex(native_ctx_t* ctx, uint32_t obj);
// The points +98 to whoever destroyed the enemy, if anybody did.
void ScriptEnemy_PayScore(native_ctx_t* ctx, uint32_t obj);

// ---- launch -----------------------------------------------------------------------------

enum class EnemyPlacement : uint8_t {
    polar,  // the parameter's offsets plus its radius along its angle
    plain,  // the parameter's offsets
};

struct EnemyLaunch {
    EnemyPlacement placement;
    bool takes_target;     // aims at the target player; none there: the enemy goes
    bool screen_test;      // outside the bounds the enemy goes
    EnemyBounds bounds;
    BoundsEdge edge;
    uint32_t effect;       // start effect's state (group 11 only), 0 for none
    uint32_t effect_param;
    uint16_t wait;         // frames before the delayed start, into +6
};

// Places the new enemy from its parent and parameter and starts its wait.
// False when it has freed itself (no target, off the screen).
bool ScriptEnemy_Launch(native_ctx_t* ctx, uint32_t obj, const EnemyLaunch& launch);
// The delayed start's set-up: the start record, the animation list (types 0
// and 10) and the list script. A sound of the start goes after it, once
// nothing can decline.
int ScriptEnemy_Activate(native_ctx_t* ctx, uint32_t obj, uint32_t record, uint32_t anim_list, uint32_t script);
