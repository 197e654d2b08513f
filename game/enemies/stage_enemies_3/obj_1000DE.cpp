// The hovering heavy enemy's turret, shadow, drops, wreckage pieces and the
// small explosion of a piece shot down.
#include <array>

#include "game/core/collision.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/sound_cmd.h"
#include "game/core/sounds.h"
#include "game/core/sprite.h"
#include "game/enemies/stage_enemies_1/enemy_common.h"
#include "game/enemies/stage_enemies_1/ground_guns.h"
#include "game/enemies/stage_enemies_3/obj_1000DE.h"
#include "game/enemies/stage_enemies_2/formation_attackers.h"
#include "game/objects/obj_0D901A.h"
#include "game/objects/obj_0DC076.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {

// Runs the objects that hang on a hovering enemy's body or come off it. A start routine loads a
// ROM record, picks a list or frame and sets the state that runs on later ticks. Turret and shadow
// find the body through OBJ_PARENT and stop when its byte +6 is 0; the turret also draws the body
// and writes 3 there when it is destroyed. A wreckage piece ends in a blast if destroyed or in a
// crater if it lands, handing over position and motion through the new object's fields. A tick
// returns 0 when done and -1 to decline.
constexpr uint32_t TURRET_RECORD = 0x100228, TURRET_LIST = 0x100248, TURRET = 0x10010C;
constexpr uint32_t TURRET_TOP_FRAME = 0x065A68;  // its second sprite
constexpr uint32_t SHADOW_RECORD = 0x100278, SHADOW_LIST = 0x10036A, SHADOW = 0x1002CC;
constexpr uint32_t DROP_LISTS = 0x10093A, SPLASH_LIST = 0x100A0E, DROP = 0x1008E2;
constexpr uint32_t WRECK_KINDS = 0x1005C2, WRECK = 0x10048C;  // {u32 record, u32 frame record} by kind
constexpr uint32_t CRATER_START = 0x100A32, BLAST_START = 0x100B94;
constexpr uint32_t CRATER_KINDS = 0x100B00, CRATER_LIST = 0x100B28, CRATER = 0x100A98;
// Crater kinds: {s16 dx, s16 dy, u16 second sprite's x offset, u16 third's}.
enum : uint32_t { KIND_DX = 0, KIND_DY = 2, KIND_SECOND_DX = 4, KIND_THIRD_DX = 6 };
constexpr uint32_t SECOND_DX = 88, THIRD_DX = 96;  // u16 of the crater

// The body's +6: 0 once it has ended; 3 tells it its turret is gone.
constexpr uint32_t BODY_ALIVE = OBJ_TIMER;  // byte +6
constexpr uint8_t TURRET_GONE = 3;
constexpr uint32_t DROP_SPLASHING = OBJ_TIMER;  // byte +6
constexpr uint32_t KIND = 16;           // s16 on spawn: a wreckage piece's or a crater's kind

constexpr uint8_t TURRET_COLOUR = 238, TURRET_TOP_COLOUR = 204, WRECK_COLOUR = 202;
constexpr uint32_t TURRET_POINTS = 400, WRECK_POINTS = 100;
constexpr int16_t TURRET_WAITS_TO_X = -80;
constexpr int16_t TURRET_DX = 28, TURRET_DY = 94, TURRET_BLAST_DX = 36, TURRET_BLAST_DY = 80;
constexpr int16_t TURRET_TARGET_DY = 72, TURRET_TARGET_BELOW = 165;  // a target only up to y 93

constexpr int16_t GROUND = 172, SHADOW_DX = -34;
constexpr uint16_t SHADOW_SCALED = 0x8000;
constexpr int16_t SHADOW_HEIGHT_DY = 10, SHADOW_SCALED_DX = 48, SHADOW_SCALED_DY = 28;
constexpr int16_t SHADOW_FLAT_DX = 20, SHADOW_FLAT_Y = 164;
constexpr uint16_t WIDTH_SELECTOR = 28, HEIGHT_SELECTOR = 24;

constexpr int16_t DROP_FLOOR = 180, SPLASH_RISE = 16;
constexpr int16_t WRECK_LANDS = 175;
constexpr uint32_t GRAVITY = 5000;
constexpr int16_t WRECK_BLAST_D = 20;
constexpr uint16_t BLAST_MAX_SPEED = 50;
constexpr int16_t BLAST_DX = -24, BLAST_DY = -16;

constexpr uint8_t COLL_NO_DAMAGE = 0x02, COLL_HOMING_PREFERRED = 0x04;

uint32_t body_of(native_ctx_t* c, uint32_t obj) { return rd32(c, obj + OBJ_PARENT); }

// Moves the drawn position against the scroll, so an object without motion of its own stays put on
// the background. The subtraction covers the full 32 bits, fraction included; OBJ_POS_X and
// OBJ_POS_Y are not touched, so this suits objects that never integrate them.
void scroll_drawn(native_ctx_t* c, uint32_t obj) {
    wr32(c, obj + OBJ_X, rd32(c, obj + OBJ_X) - rd32(c, RAM_SCROLL_VEL));
    wr32(c, obj + OBJ_Y, rd32(c, obj + OBJ_Y) - rd32(c, RAM_SCROLL_VEL_Y));
}

// Clears COLL_NO_DAMAGE and sets the bits of `also` in one write, leaving the other collision
// flags as the record loaded them. It therefore has to follow the routine that loads the record.
void can_be_hit(native_ctx_t* c, uint32_t obj, uint8_t also) {
    wr8(c, obj + OBJ_COLL_FLAGS, uint8_t((rd8(c, obj + OBJ_COLL_FLAGS) & ~COLL_NO_DAMAGE) | also));
}

// Tells the body before the turret ends itself. A drawn frame leaves the turret's position on the
// body's corner, not at the gun, so the blast offsets 36 and 80 differ from the gun's own 28 and
// 94.
void turret_dies(native_ctx_t* c, uint32_t obj) {
    wr8(c, body_of(c, obj) + BODY_ALIVE, TURRET_GONE);
    Ground_Explode(c, obj, EXPL_STATE_BREAK_UP_SCROLLED, TURRET_BLAST_DX, TURRET_BLAST_DY, 0, 0);
    Obj_StartDying(c, obj);
}

// Its drawn position is its parent's, moved by (dx, dy) pixels.
void place_on(native_ctx_t* c, uint32_t obj, uint32_t parent, int16_t dx, int16_t dy) {
    // The whole 32-bit coordinates are copied first, so the object shares its parent's fraction
    // and does not jitter against it by a pixel; the offsets then go into the pixel words alone.
    wr32(c, obj + OBJ_X, rd32(c, parent + OBJ_X));
    wr32(c, obj + OBJ_Y, rd32(c, parent + OBJ_Y));
    add_word(c, obj + OBJ_X, dx);
    add_word(c, obj + OBJ_Y, dy);
}

}  // namespace

// Mostly the selector itself, with gaps: 1 gives 2, 11 gives 11, 12 gives 13, 38 gives 39, 39
// gives 41, 50 gives 52. 51 gives 0, 53 starts again at 2, and 62 gives 11. Selectors in no
// branch, such as 0, 52, negative ones and those above 63, keep the factor 1. The shadow's 28 and
// 24 become 29 and 25.
uint32_t sub_0D4E5A_scale(uint32_t value, int16_t selector) {
    int32_t factor = 1;
    if (selector == 1 || selector == 2) factor = 2;
    else if (selector >= 3 && selector <= 11) factor = selector;
    else if (selector >= 12 && selector <= 38) factor = selector + 1;
    else if (selector >= 39 && selector <= 50) factor = selector + 2;
    else if (selector == 51) factor = 0;
    else if (selector >= 53 && selector <= 62) factor = selector - 51;
    else if (selector == 63) factor = 13;
    // Unsigned multiplication, so a product too large for 32 bits wraps instead of being
    // undefined.
    return value * uint32_t(factor);
}

// ---- the turret ---------------------------------------------------------------------------

int Obj_1000DE_Tick(native_ctx_t* c, uint32_t obj) {
    Obj_0CEDE4(c, obj, TURRET_RECORD);
    Obj_StartBehaviour(c, obj, TURRET_LIST);
    wr8(c, obj + OBJ_COLOUR, TURRET_COLOUR);
    wr8(c, obj + OBJ_BASE_COLOUR, TURRET_COLOUR);
    can_be_hit(c, obj, 0);
    Obj_SetState(c, obj, TURRET);
    return 0;
}

// Tests the body's end, then the clearing of all enemies, then the hit points, and draws only if
// none applies. Three sprites follow in a fixed order: the body, the gun, and the second sprite
// laid over the body's position. The object's own position, base colour and frame are reused for
// the last two, so each has to be set again for its sprite.
int Obj_10010C_Tick(native_ctx_t* c, uint32_t obj) {
    const uint32_t body = body_of(c, obj);
    // Once the body has ended the turret waits off to the left.
    if (rd8(c, body + BODY_ALIVE) == 0) {
        if (s16at(c, obj + OBJ_X) < TURRET_WAITS_TO_X) Obj_StartDying(c, obj);
        return 0;
    }
    // Tested before the hit points, so a turret removed along with all enemies pays no points even
    // if its hit points ran out in the same frame.
    if (Enemy_ClearAll(c)) {
        turret_dies(c, obj);
        return 0;
    }
    if (int32_t(rd32(c, obj + OBJ_HP)) <= 0) {
        Score_OnHit(c, obj, TURRET_POINTS);
        turret_dies(c, obj);
        return 0;
    }
    if (Obj_DrawSprite(c, body) < 0) return -1;
    place_on(c, obj, body, TURRET_DX, TURRET_DY);
    // The second sprite left its own base colour, 204, here on the previous frame. Without this
    // line the gun's blink would return to that colour instead of 238.
    wr8(c, obj + OBJ_BASE_COLOUR, TURRET_COLOUR);
    Obj_StepScript(c, obj);
    Obj_BlinkColour(c, obj);
    if (Obj_DrawSprite(c, obj) < 0) return -1;

    // The second sprite sits on the body in its own colour; the flash the
    // first blink ended shows the base colour here.
    place_on(c, obj, body, 0, 0);
    wr8(c, obj + OBJ_BASE_COLOUR, TURRET_TOP_COLOUR);
    Obj_BlinkColour(c, obj);
    // The script owns OBJ_FRAME, so the gun's frame is kept while the fixed second frame is drawn.
    // It is put back before the draw result is tested, so a declined draw does not leave the wrong
    // frame behind.
    const uint32_t frame = rd32(c, obj + OBJ_FRAME);
    wr32(c, obj + OBJ_FRAME, TURRET_TOP_FRAME);
    const int drawn = Obj_DrawSprite(c, obj);
    wr32(c, obj + OBJ_FRAME, frame);
    if (drawn < 0) return -1;
    // The y read here is the body's, since the second sprite was just placed with no offset. A
    // body at y 93 gives 165 and is listed; at 94 it gives 166 and the turret cannot be targeted
    // that frame.
    if (int16_t(rd16(c, obj + OBJ_Y) + TURRET_TARGET_DY) <= TURRET_TARGET_BELOW) Coll_AddEnemyHazard(c, obj);
    return 0;
}

// ---- the shadow ----------------------------------------------------------------------------

int Obj_1002B0_Tick(native_ctx_t* c, uint32_t obj) {
    Obj_InitMoverB(c, obj, SHADOW_RECORD);
    Obj_SetAnim(c, obj, SHADOW_LIST);
    Obj_SetState(c, obj, SHADOW);
    return 0;
}

int Obj_1002CC_Tick(native_ctx_t* c, uint32_t obj) {
    const uint32_t body = body_of(c, obj);
    if (rd8(c, body + BODY_ALIVE) == 0) {
        Obj_StartDying(c, obj);
        return 0;
    }
    // Only x follows the body; y is pinned to the ground line and adjusted below according to the
    // list entry. The script is stepped before the control word is read, so that word belongs to
    // the entry drawn this frame.
    wr32(c, obj + OBJ_X, rd32(c, body + OBJ_X));
    add_word(c, obj + OBJ_X, SHADOW_DX);
    wr16(c, obj + OBJ_Y, uint16_t(GROUND));
    Obj_StepScript(c, obj);

    // The entry's control word: a scaled shadow that narrows and rises with
    // the body's height, or a flat one whose word 0 also plays its sound.
    const uint16_t k = uint16_t(rd32(c, obj + OBJ_FIRE_POINT) >> 16);
    if (k & SHADOW_SCALED) {
        // Distance of the body from the ground line, used as the zoom for both axes. A body at y
        // 60 gives 60 + 10 - 172 = -102, so a zoom of 102; a larger zoom packs the cells closer
        // and shrinks the shadow. The distance fits the byte for body y from -93 to 417.
        const int16_t height = int16_t(rd16(c, body + OBJ_Y) + SHADOW_HEIGHT_DY - GROUND);
        const uint8_t zoom = uint8_t(height < 0 ? -height : height);
        wr8(c, obj + OBJ_ZOOM, zoom);
        wr8(c, obj + OBJ_ZOOM + 1, zoom);
        const uint32_t r = rd32(c, ROM_DEPTH_SCALE + 4 * uint32_t(k));
        // With the factors 29 and 25 the x shift is 48 - 58r and y becomes 200 - 25r, so a larger
        // r moves the shadow left and up.
        add_word(c, obj + OBJ_X, SHADOW_SCALED_DX - 2 * int32_t(sub_0D4E5A_scale(r, WIDTH_SELECTOR)));
        wr16(c, obj + OBJ_Y, uint16_t(GROUND + SHADOW_SCALED_DY - sub_0D4E5A_scale(r, HEIGHT_SELECTOR)));
    } else {
        // The sound cannot be taken back: a draw that would decline does so first.
        if (!Sprite_FrameFits(c, rd32(c, obj + OBJ_FRAME))) return -1;
        if (k == 0) Sound_PlayCmd(c, SOUND_IMPACT);
        // Added to the earlier -34, this puts the flat shadow 14 pixels left of the body's x. Its
        // y is fixed at 164 whatever the body's height.
        add_word(c, obj + OBJ_X, SHADOW_FLAT_DX);
        wr16(c, obj + OBJ_Y, uint16_t(SHADOW_FLAT_Y));
    }
    return Obj_DrawSprite(c, obj);
}

// ---- the drops --------------------------------------------------------------------------------

int Obj_1008A6_Tick(native_ctx_t* c, uint32_t obj) {
    Obj_SeedFromParams(c, obj, ROM_SHARED_RECORD);
    // Picks one of eight lists, then shifts x by -32 to 31 pixels. The two draws are separate
    // statements in this order because they advance the same generator; swapping them would change
    // both results.
    Obj_StartBehaviour(c, obj, rd32(c, DROP_LISTS + 4 * (Obj_Next4Way(c) & 7)));
    add_word(c, obj + OBJ_X, int32_t(Obj_Next4Way(c) & 63) - 32);
    Obj_SetState(c, obj, DROP);
    return 0;
}

int Obj_1008E2_Tick(native_ctx_t* c, uint32_t obj) {
    scroll_drawn(c, obj);
    if (rd8(c, obj + DROP_SPLASHING) == 0) {
        // Falls one pixel a frame on top of the scroll until y reaches 180, then switches once to
        // the splash list, raised by 16. That puts y at 164, above the floor again, so without the
        // flag the drop would resume falling and restart its splash over and over.
        if (s16at(c, obj + OBJ_Y) < DROP_FLOOR) {
            add_word(c, obj + OBJ_Y, 1);
        } else {
            Obj_StartBehaviour(c, obj, SPLASH_LIST);
            add_word(c, obj + OBJ_Y, -SPLASH_RISE);
            wr8(c, obj + DROP_SPLASHING, 1);
        }
    }
    Obj_StepScript(c, obj);
    // A list that ended, or held, ends the drop.
    if (rd16(c, obj + OBJ_BEHAVIOUR_TIMER) == 0) {
        Obj_StartDying(c, obj);
        return 0;
    }
    return Obj_DrawSprite(c, obj);
}

// ---- the wreckage ------------------------------------------------------------------------------

int Obj_1003E2_Tick(native_ctx_t* c, uint32_t obj) {
    // Entries are 8 bytes, so kind 2 reads its record pointer at +16 and its frame pointer at +20.
    // The kind is a signed word with no range check here: whoever spawns the piece must store a
    // valid one first.
    const uint32_t kind = WRECK_KINDS + 8 * uint32_t(int32_t(s16at(c, obj + KIND)));
    Obj_InitMover(c, obj, rd32(c, kind));
    Obj_SetFrame(c, obj, rd32(c, kind + 4));
    wr8(c, obj + OBJ_COLOUR, WRECK_COLOUR);
    wr8(c, obj + OBJ_BASE_COLOUR, WRECK_COLOUR);
    wr8(c, obj + OBJ_FLAGS, rd8(c, obj + OBJ_FLAGS) | OBJ_FL_OFFSCREEN_CHECK);
    can_be_hit(c, obj, COLL_HOMING_PREFERRED);

    // Thrown out a little faster and up to 32 degrees off the body's heading.
    const uint16_t speed = uint16_t(rd16(c, obj + MOVE_SPEED) + (Obj_Next4Way(c) & 3));
    // The raised speed, 0 to 3 above the record's, is written back because the blast of a
    // destroyed piece copies it. The heading spread below goes into the velocity only;
    // MOVE_HEADING keeps the unspread value.
    wr16(c, obj + MOVE_SPEED, speed);
    int32_t h = int32_t(s16at(c, obj + MOVE_HEADING)) + int32_t(Obj_Next4Way(c) & 63) - 32;
    // One correction is enough for a heading of 0 to 359, as the spread is -32 to 31. Heading 10
    // with -32 gives -22 and becomes 338; 350 with 31 gives 381 and becomes 21.
    if (h < 0) h += 360;
    else if (h >= 360) h -= 360;
    Shot_SetVelocity(c, obj, speed, uint32_t(h));

    // True and drawn positions both take this frame's scroll, so the piece is drawn in step with
    // the background on its first frame. Its own velocity is first applied by the flight tick.
    const uint32_t sx = rd32(c, RAM_SCROLL_VEL), sy = rd32(c, RAM_SCROLL_VEL_Y);
    wr32(c, obj + OBJ_POS_X, rd32(c, obj + OBJ_POS_X) - sx);
    wr32(c, obj + OBJ_X, rd32(c, obj + OBJ_X) - sx);
    wr32(c, obj + OBJ_POS_Y, rd32(c, obj + OBJ_POS_Y) - sy);
    wr32(c, obj + OBJ_Y, rd32(c, obj + OBJ_Y) - sy);
    if (Obj_DrawSprite(c, obj) < 0) return -1;
    Obj_SetState(c, obj, WRECK);
    return 0;
}

int Obj_10048C_Tick(native_ctx_t* c, uint32_t obj) {
    // A piece held by the vortex skips the flight altogether. Its base colour is restored in case
    // a hit flash was showing, and the points are paid through Obj_RelayTimer; it then ends at
    // once if all enemies are being cleared, or else passes to the shared vortex death state.
    if (Obj_InVortex(c, obj)) {
        wr8(c, obj + OBJ_COLOUR, rd8(c, obj + OBJ_BASE_COLOUR));
        wr16(c, obj + OBJ_Y, 0);
        Obj_RelayTimer(c, WRECK_POINTS);
        if (Enemy_ClearAll(c)) Obj_StartDying(c, obj);
        else Obj_SetState(c, obj, COLL_STATE_DYING_OFF_VORTEX);
        return 0;
    }
    // Points are paid only for hit points that ran out; a clear of all enemies gives the same
    // blast without a score. The piece ends even when no slot is free for the blast.
    const bool destroyed = int32_t(rd32(c, obj + OBJ_HP)) <= 0;
    if (destroyed) Score_OnHit(c, obj, WRECK_POINTS);
    if (destroyed || Enemy_ClearAll(c)) {
        const uint32_t e = Obj_Spawn(c, obj, BLAST_START, SHOT_GROUP_FIRST, GROUP_PAIR, 0);
        if (e != OBJ_NONE) {
            // The blast's start routine moves it by -24 and -16, so these 20 pixels leave it 4
            // left of and 4 below the piece's corner. Heading and speed have to be stored here
            // because that routine builds the velocity from them.
            place_on(c, e, obj, WRECK_BLAST_D, WRECK_BLAST_D);
            wr16(c, e + MOVE_HEADING, rd16(c, obj + MOVE_HEADING));
            wr16(c, e + MOVE_SPEED, rd16(c, obj + MOVE_SPEED));
        }
        Obj_StartDying(c, obj);
        return 0;
    }

    // Flight is integrated in the true position; the drawn one is copied from it only after the
    // screen and landing tests. The sums are unsigned, so negative velocities work by wrapping
    // around.
    wr32(c, obj + OBJ_POS_X, rd32(c, obj + OBJ_POS_X) + rd32(c, obj + OBJ_EFFECT_VEL_X) - rd32(c, RAM_SCROLL_VEL));
    wr32(c, obj + OBJ_POS_Y, rd32(c, obj + OBJ_POS_Y) + rd32(c, obj + OBJ_EFFECT_VEL_Y) - rd32(c, RAM_SCROLL_VEL_Y));
    Obj_FlagOffscreen(c, obj);
    if (rd8(c, obj + OBJ_FLAGS) & OBJ_FL_OFFSCREEN) {
        Obj_StartDying(c, obj);
        return 0;
    }
    if (s16at(c, obj + OBJ_POS_Y) < WRECK_LANDS) {
        wr32(c, obj + OBJ_X, rd32(c, obj + OBJ_POS_X));
        wr32(c, obj + OBJ_Y, rd32(c, obj + OBJ_POS_Y));
        Coll_AddEnemyHazard(c, obj);
        Obj_BlinkColour(c, obj);
        if (Obj_DrawSprite(c, obj) < 0) return -1;
        // Gravity is added after the move and so acts from the next frame. At 65536 units a pixel,
        // 5000 is about 0.08 pixels a frame each frame: 13 frames add 65000, nearly one pixel a
        // frame of fall speed.
        wr32(c, obj + OBJ_EFFECT_VEL_Y, rd32(c, obj + OBJ_EFFECT_VEL_Y) + GRAVITY);
        return 0;
    }
    // Landed: a crater of the kind the frame names burns where it came down.
    const uint32_t crater = Obj_Spawn(c, obj, CRATER_START, ENEMY_GROUP_FIRST, GROUP_PAIR, 0);
    if (crater != OBJ_NONE) {
        // Taken from the true position, since the drawn one is not updated on the landing frame
        // and is still a step behind. The kind must be stored too: the crater's start uses it to
        // index its table.
        wr32(c, crater + OBJ_X, rd32(c, obj + OBJ_POS_X));
        wr32(c, crater + OBJ_Y, rd32(c, obj + OBJ_POS_Y));
        wr16(c, crater + KIND, uint16_t(rd32(c, obj + OBJ_FIRE_POINT) >> 16));
    }
    Obj_StartDying(c, obj);
    return 0;
}

// ---- the small explosion of a piece shot down -----------------------------------------------------

int Obj_100B94_Tick(native_ctx_t* c, uint32_t obj) {
    // Checked before anything is changed, so a blast that is too fast is declined with its object
    // untouched.
    const uint16_t speed = rd16(c, obj + MOVE_SPEED);
    if (speed > BLAST_MAX_SPEED) return -1;
    add_word(c, obj + OBJ_X, BLAST_DX);
    add_word(c, obj + OBJ_Y, BLAST_DY);
    Obj_0CEDE4(c, obj, ROM_SHARED_RECORD);
    wr8(c, obj + OBJ_COLOUR, WRECK_COLOUR);
    Obj_StartBehaviour(c, obj, ROM_BLAST_LIST);
    Shot_SetVelocity(c, obj, rd16(c, obj + MOVE_SPEED), uint32_t(int32_t(s16at(c, obj + MOVE_HEADING))));
    scroll_drawn(c, obj);
    if (Obj_DrawSprite(c, obj) < 0) return -1;
    // Played only after the draw has succeeded, because a sound cannot be undone if the tick
    // declines. The blast has no tick of its own here and carries on in the shared debris state.
    Sound_PlayHooked(c, SOUND_HOLD);
    Obj_SetState(c, obj, ATTACK_DEBRIS_MAIN);
    return 0;
}

// ---- the crater ------------------------------------------------------------------------------------

namespace {

// What the game's grid loop leaves in D2-D7, A2 and A3 after drawing a grid
// frame of w cells a column and h columns; a one-tile frame leaves them.
void grid_loop_regs(native_ctx_t* c, native_regs_t* r, uint32_t obj) {
    const uint32_t frame = rd32(c, obj + OBJ_FRAME);
    if (rd32(c, frame) == 0x00010001) return;
    const uint32_t w = rd16(c, frame), h = rd16(c, frame + 2);
    const uint8_t flip = rd8(c, obj + OBJ_FLIP), colour = rd8(c, obj + OBJ_COLOUR);
    const uint8_t zoom_y = rd8(c, obj + OBJ_ZOOM), zoom_x = rd8(c, obj + OBJ_ZOOM + 1);
    const uint16_t advance = uint16_t(256 - zoom_y), y16 = uint16_t(rd16(c, obj + OBJ_Y) * 16);
    // Cells are 4 bytes and follow a 4-byte size header. Flip bit 0 walks the columns backwards
    // and bit 1 the cells within a column, each starting from the far end. For w 2, h 3 and both
    // bits set, the start is frame + 4 + 16 + 4 = frame + 24, the last of the six cells.
    const int32_t cell_step = flip & 2 ? -4 : 4, row_step = flip & 1 ? -4 * int32_t(w) : 4 * int32_t(w);
    uint32_t p0 = frame + 4;
    if (flip & 1) p0 += 4 * w * (h - 1);
    if (flip & 2) p0 += 4 * (w - 1);
    r->d[6] = (r->d[6] & 0xFFFF0000) | uint16_t(cell_step);
    r->d[7] = (r->d[7] & 0xFFFF0000) | uint16_t(row_step);
    // A3 ends on the start of the last column walked and A2 one column step beyond it. D2 is the y
    // below a column's last cell in sixteenths of a pixel: at zoom 0 a cell advances 256, which is
    // 16 pixels.
    r->a[3] = p0 + uint32_t((int32_t(h) - 1) * row_step);
    r->a[2] = r->a[3] + uint32_t(row_step);
    r->d[2] = uint16_t(y16 + w * advance);
    r->d[5] = (uint32_t(uint16_t((0xFF00 | zoom_x) - 1)) << 16) | (0xFF00 | zoom_y);

    uint32_t d4 = (r->d[4] & 0xFFFF0000) | (uint32_t(flip) << 8);
    for (uint32_t row = 0; row < h; row++) {
        // Every column starts with bits 31, 13 and 12 of D4 clear. Bit 12 marks a run of filled
        // cells in progress, and bit 31 records that the column had a filled cell.
        d4 &= 0x7FFFCFFF;
        uint16_t v = y16;
        for (uint32_t i = 0; i < w; i++) {
            const uint32_t cell = p0 + uint32_t(int32_t(row) * row_step + int32_t(i) * cell_step);
            if (rd16(c, cell) != 0) {
                // The first filled cell of a run leaves its y in D3; later ones leave their
                // attribute word combined with D4, its low byte replaced by the object's colour if
                // that is not 0. An empty cell ends the run and leaves D3 alone, so filled,
                // filled, empty ends with the second cell's attribute.
                if (d4 & 0x1000) {
                    uint16_t d3 = uint16_t(d4 ^ rd16(c, cell + 2));
                    if (colour != 0) d3 = uint16_t((d3 & 0xFF00) | colour);
                    r->d[3] = d3;
                } else {
                    r->d[3] = uint16_t(v >> 4);
                    d4 = (d4 & 0x7FFF0FFF) | 0x80007000;
                }
            } else {
                d4 &= ~uint32_t(0x3000);
            }
            v = uint16_t(v + advance);
        }
        d4 |= 0x8000;
        if (!(d4 & 0x80000000)) d4 |= 0x4000;
    }
    r->d[4] = d4;
}

int crater_draw(native_ctx_t* c, native_regs_t* r, uint32_t obj) {
    // The registers are worked out from the object's current frame, flip, zoom and y, so this must
    // run before the caller changes them for the next sprite.
    if (Obj_DrawSprite_Regs(c, r, obj) < 0) return -1;
    grid_loop_regs(c, r, obj);
    return 0;
}

}  // namespace

int Fn_100A32(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    const uint32_t kind = CRATER_KINDS + 8 * uint32_t(int32_t(s16at(c, obj + KIND)));
    Obj_InitMover(c, obj, ROM_SHARED_RECORD);
    // The kind's offsets place the crater, and its two flame offsets are copied into the object,
    // so the tick does not need the kind table again.
    add_word(c, obj + OBJ_X, s16at(c, kind + KIND_DX));
    add_word(c, obj + OBJ_Y, s16at(c, kind + KIND_DY));
    wr16(c, obj + SECOND_DX, rd16(c, kind + KIND_SECOND_DX));
    wr16(c, obj + THIRD_DX, rd16(c, kind + KIND_THIRD_DX));
    Obj_SetAnim(c, obj, CRATER_LIST);
    scroll_drawn(c, obj);
    if (crater_draw(c, r, obj) < 0) return -1;
    Sound_PlayHooked(c, SOUND_IMPACT);
    Obj_SetState(c, obj, CRATER);
    return 0;
}

int Fn_100A98(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    scroll_drawn(c, obj);
    r->d[0] = rd32(c, RAM_SCROLL_VEL_Y);
    Obj_StepScript_Regs(c, r, obj);
    if (rd16(c, obj + OBJ_BEHAVIOUR_TIMER) == 0) {
        Obj_StartDying(c, obj);
        return 0;
    }
    if (crater_draw(c, r, obj) < 0) return -1;

    // The flames either side: the entry's second frame at two offsets, the
    // second flipped; the crater's own x, flip and frame come back from the stack.
    const uint32_t sp = r->a[7] - 8;
    // The values are stored in the 8 bytes below A7 without moving A7, so the stack memory ends up
    // as the pushes would leave it. Saving the x word is enough, because add_word changes only the
    // pixel part.
    wr16(c, sp, rd16(c, obj + OBJ_X));
    wr8(c, sp + 2, rd8(c, obj + OBJ_FLIP));
    wr32(c, sp + 4, rd32(c, obj + OBJ_FRAME));
    wr32(c, obj + OBJ_FRAME, rd32(c, obj + OBJ_FIRE_POINT));
    tq_set_low_word(&r->d[0], rd16(c, obj + SECOND_DX));
    add_word(c, obj + OBJ_X, s16at(c, obj + SECOND_DX));
    if (crater_draw(c, r, obj) < 0) return -1;
    wr8(c, obj + OBJ_FLIP, 1);
    tq_set_low_word(&r->d[0], rd16(c, obj + THIRD_DX));
    // The offsets add up: the third sprite's is counted from the second, not from the crater.
    // Offsets of -10 and 30 would put the flames at -10 and +20.
    add_word(c, obj + OBJ_X, s16at(c, obj + THIRD_DX));
    if (crater_draw(c, r, obj) < 0) return -1;
    wr16(c, obj + OBJ_X, rd16(c, sp));
    wr8(c, obj + OBJ_FLIP, rd8(c, sp + 2));
    wr32(c, obj + OBJ_FRAME, rd32(c, sp + 4));
    return 0;
}

// The crater's two routines use the function wrapper because they take the register block and
// leave results in it; the others need only the object. A new routine needs both a wrapper here
// and a row in ROWS.
TQ_WRAP_OBJ(1000DE, Obj_1000DE_Tick)
TQ_WRAP_OBJ(10010C, Obj_10010C_Tick)
TQ_WRAP_OBJ(1002B0, Obj_1002B0_Tick)
TQ_WRAP_OBJ(1002CC, Obj_1002CC_Tick)
TQ_WRAP_OBJ(1008A6, Obj_1008A6_Tick)
TQ_WRAP_OBJ(1008E2, Obj_1008E2_Tick)
TQ_WRAP_OBJ(1003E2, Obj_1003E2_Tick)
TQ_WRAP_OBJ(10048C, Obj_10048C_Tick)
TQ_WRAP_OBJ(100B94, Obj_100B94_Tick)
TQ_WRAP_FN(100A32)
TQ_WRAP_FN(100A98)

namespace {

constexpr native_entry_t ROWS[] = {
    TQ_ROW_OBJ(1000DE), TQ_ROW_OBJ(10010C), TQ_ROW_OBJ(1002B0), TQ_ROW_OBJ(1002CC), TQ_ROW_OBJ(1008A6),
    TQ_ROW_OBJ(1008E2), TQ_ROW_OBJ(1003E2), TQ_ROW_OBJ(10048C), TQ_ROW_OBJ(100B94), TQ_ROW_FN(100A32),
    TQ_ROW_FN(100A98),
};

}  // namespace

// A namespace-scope const is private to its source file in C++ unless declared extern first, so
// the include of this file's own header is what makes the group visible elsewhere. The row count
// is taken from ROWS and follows any change to it.
const tq_native_group_t tq_rows_obj_1000DE = {"obj_1000DE", TQ_SUB_STAGE_ENEMIES_3, ROWS, std::size(ROWS), nullptr, 0};
