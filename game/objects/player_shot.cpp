// Player shots: seven starts 0x0C9978-0x0C9B3E, the shot tick 0x0C9C6A, the
// burst 0x0CA970 and the spark 0x0CAB36.
#include "game/objects/player_shot.h"

#include <array>

#include "game/core/collision.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/rng.h"
#include "game/core/sounds.h"
#include "game/core/sprite.h"
#include "game/objects/objects_rom.h"
#include "native/tq_wrappers.h"

namespace {

// Carries a player's shot from launch to its closing spark. One of seven starts fills the record
// from a constant sort and a ROM record, taking one from the ship's allowance, or frees it when
// the ship may not fire. The tick then moves, lists, animates and draws the shot until it is
// spent, meets terrain or leaves the play area. Each of these endings gives the allowance back
// once, before the record is freed or turned into a spark. The spark reuses the same record and
// overwrites shot fields, so nothing may read those after the burst.
enum : uint32_t {
    SHOT_KIND = 34,      // u8 0, 1 or 2
    SHOT_ANIM = 68,      // u32 the sort's animation list
    SHOT_VEL_X = 72,     // s32 16.16
    SHOT_VEL_Y = OBJ_BEHAVIOUR_TIMER,
    SHOT_ATTACK0 = 80,   // the attack it started with
    SHOT_HIT_COPY = 84,  // u8 hit_by as it was after the draw
};
// These overlay the shot's fields: the centre point lies over its animation list and x velocity,
// and the scroll byte over the start of its y velocity.
enum : uint32_t {
    SPARK_ANIM = 54,                    // u32 frame list
    SPARK_X = 68,                       // s32 16.16 the centre point
    SPARK_Y = 72,
    SPARK_FIXED = OBJ_BEHAVIOUR_TIMER,  // u8 0xFF: not carried by the scroll
};
// Fields of the ship record, reached through the shot's parent. The allowance is signed, goes down
// at a shot's start and up again at its end.
enum : uint32_t {
    SHIP_ALLOWANCE = 90,  // s16 shots the ship may still have alive
    SHIP_FLAGS = 101,     // bit 0: destroyed
};
// Sort record: s16 y offset, s8 box left, top, right, bottom, then the animation list.
enum : uint32_t { SORT_DY = 0, SORT_LEFT = 2, SORT_TOP = 3, SORT_RIGHT = 4, SORT_BOTTOM = 5, SORT_ANIM = 6 };

constexpr int16_t SHOT_LIST_X_MAX = 309;  // further right a shot still flies but hits nothing
constexpr int16_t SHOT_NOSE_DY = 15;
// The zoom byte falls 128, 96, 64, 32, 0, one step per tick.
constexpr uint8_t ZOOM_UNFOLD = 128, ZOOM_UNFOLD_STEP = 32;
constexpr uint16_t SPARK_SPEED_BACKWARD = 26, SPARK_SPEED_FORWARD = 40;

// What sets one start apart from another. Hit points are held in the upper word and tested as a
// signed long, so a value must stay below 0x80000000; 10000 << 16 does.
struct ShotSort {
    uint8_t kind;
    uint32_t sort;
    uint32_t hp;
    uint32_t attack;
    bool unfolds;        // starts squeezed (zoom y 128) and unfolds over four frames
    bool refuse_before;  // the allowance is tested before the decrement, else after it
};

constexpr ShotSort SORT_C9978{0, 0x0C999E, 1u << 16, 0x10000, false, true};
constexpr ShotSort SORT_C99B8{1, 0x0C99DE, 100u << 16, 0x9800, false, false};
constexpr ShotSort SORT_C99F8{1, 0x0C9A1E, 100u << 16, 0x9400, false, false};
constexpr ShotSort SORT_C9A38{1, 0x0C9A5E, 100u << 16, 0x9000, false, false};
constexpr ShotSort SORT_C9A78{2, 0x0C9A9E, 10000u << 16, 0xC800, false, false};
constexpr ShotSort SORT_C9AB8{2, 0x0C9AE4, 10000u << 16, 0xB800, true, false};
constexpr ShotSort SORT_C9B3E{2, 0x0C9B6A, 10000u << 16, 0xB800, true, false};

// Must run exactly once for each accepted shot, while its parent field still names the ship. A
// refused shot is settled in shot_start instead.
void give_back(native_ctx_t* c, uint32_t shot) { add_word(c, rd32(c, shot + OBJ_PARENT) + SHIP_ALLOWANCE, 1); }

// Shared body of the seven starts. The record becomes a live shot only after the allowance and the
// ship's destroyed bit have been checked; a refusal frees it and still returns 0.
int shot_start(native_ctx_t* c, uint32_t obj, const ShotSort& k) {
    wr8(c, obj + SHOT_KIND, k.kind);
    // Holds the start of the sort record for now; an accepted shot gets the list behind the header
    // further down.
    wr32(c, obj + SHOT_ANIM, k.sort);
    wr32(c, obj + OBJ_HP, k.hp);
    wr32(c, obj + OBJ_ATTACK, k.attack);
    if (k.unfolds) {
        wr8(c, obj + OBJ_ZOOM + 1, 0);
        wr8(c, obj + OBJ_ZOOM, ZOOM_UNFOLD);
    } else {
        wr16(c, obj + OBJ_ZOOM, 0);
    }

    const uint32_t ship = rd32(c, obj + OBJ_PARENT);
    const uint16_t before = rd16(c, ship + SHIP_ALLOWANCE);
    const uint16_t after = uint16_t(before - 1);
    wr16(c, ship + SHIP_ALLOWANCE, after);
    // Both tests accept an allowance of 1 and refuse 0. They part only at -32768, where the
    // decrement wraps to 32767 and the later test lets the shot through.
    const bool refused = k.refuse_before ? s16(before) <= 0 : (after & 0x8000) != 0;
    if (refused || (rd8(c, ship + SHIP_FLAGS) & 1)) {
        // Undoes the decrement, so a refused shot leaves the allowance as it found it.
        wr16(c, ship + SHIP_ALLOWANCE, uint16_t(after + 1));
        Obj_Free(c, obj);
        return 0;
    }

    wr32(c, obj + SHOT_HIT_COPY, 0);
    // The tick lowers OBJ_ATTACK after hits; this copy keeps the starting value.
    wr32(c, obj + SHOT_ATTACK0, rd32(c, obj + OBJ_ATTACK));
    wr32(c, obj + OBJ_X, rd32(c, ship + OBJ_X));
    wr32(c, obj + OBJ_Y, rd32(c, ship + OBJ_Y));
    // add_word changes only the whole-pixel word, so the fraction copied from the ship is kept.
    add_word(c, obj + OBJ_Y, uint16_t(SHOT_NOSE_DY));
    add_word(c, obj + OBJ_Y, rd16(c, k.sort + SORT_DY));
    // The box bytes are signed and widened to words: 0xF8 becomes 0xFFF8, 8 pixels before the
    // shot's origin.
    wr16(c, obj + OBJ_BOX_LEFT, uint16_t(s8at(c, k.sort + SORT_LEFT)));
    wr16(c, obj + OBJ_BOX_TOP, uint16_t(s8at(c, k.sort + SORT_TOP)));
    wr16(c, obj + OBJ_BOX_RIGHT, uint16_t(s8at(c, k.sort + SORT_RIGHT)));
    wr16(c, obj + OBJ_BOX_BOTTOM, uint16_t(s8at(c, k.sort + SORT_BOTTOM)));
    wr32(c, obj + SHOT_ANIM, k.sort + SORT_ANIM);
    wr16(c, obj + OBJ_FLIP, 0);
    wr16(c, obj + OBJ_COLL_FLAGS, 0);
    wr16(c, obj + OBJ_ANIM_LIST, 0);
    wr16(c, obj + OBJ_ANIM_TIMER, 0);

    // The pattern entry's launch record: s8 dx, s8 dy, s16 vx, s16 vy in 256ths.
    const uint32_t p = rd32(c, obj + OBJ_PARAM);
    add_word(c, obj + OBJ_X, uint16_t(s8at(c, p)));
    add_word(c, obj + OBJ_Y, uint16_t(s8at(c, p + 1)));
    // Times 256 turns 256ths of a pixel into 16.16: 0x0800, 8 pixels a frame, becomes 0x80000.
    wr32(c, obj + SHOT_VEL_X, uint32_t(int32_t(s16at(c, p + 2)) * 256));
    wr32(c, obj + SHOT_VEL_Y, uint32_t(int32_t(s16at(c, p + 4)) * 256));
    Obj_SetState(c, obj, OBJ_STATE_PLAYER_SHOT);
    return 0;
}

}  // namespace

// COLL_SHOT_END holds the address of the next free slot; the shot's address goes there and the end
// moves on by one long.
void Shot_AppendPlayerShot(native_ctx_t* c, uint32_t shot) {
    const uint32_t end = rd32(c, COLL_SHOT_END);
    wr32(c, end, shot);
    wr32(c, COLL_SHOT_END, end + 4);
}

// Turns the shot's own record into a spark at its nose. Mode 0 sends it forwards; any other mode
// sends it backwards, with the deflect sound unless terrain stopped the shot. The caller gives the
// allowance back first, as this does not.
void PlayerShot_Burst(native_ctx_t* c, uint32_t obj, uint8_t mode) {
    // The centre of the nose: the box's right edge, half way down.
    wr32(c, obj + SPARK_X, rd32(c, obj + OBJ_X) + (uint32_t(rd16(c, obj + OBJ_BOX_RIGHT)) << 16));
    const uint16_t half = uint16_t(uint16_t(rd16(c, obj + OBJ_BOX_TOP) + rd16(c, obj + OBJ_BOX_BOTTOM)) >> 1);
    wr32(c, obj + SPARK_Y, rd32(c, obj + OBJ_Y) + (uint32_t(half) << 16));

    uint32_t list;
    uint16_t direction, speed;
    if (mode) {
        if (mode != SHOT_BURST_TERRAIN) Sound_PlayHooked(c, SOUND_DEFLECT);
        direction = uint16_t((Rng_Next(c) & 0x3F) + 96);  // backwards, 96..159
        speed = SPARK_SPEED_BACKWARD;
        list = ROM_SPARK_BACKWARD;
    } else {
        // The cast wraps negative results within the 256-step turn: a draw of 3 gives -5, which is
        // 251.
        direction = uint8_t((Rng_Next(c) & 0x0F) - 8);  // forwards, 248..7
        speed = SPARK_SPEED_FORWARD;
        list = ROM_SPARK_FORWARD;
    }
    wr32(c, obj + SPARK_ANIM, list);
    wr16(c, obj + OBJ_ANGLE, direction);
    wr16(c, obj + OBJ_SPEED, speed);
    wr8(c, obj + OBJ_FLIP, uint8_t(((Rng_Next(c) >> 1) & 1) * 2));  // a random vertical flip
    wr8(c, obj + OBJ_COLOUR, 0);
    // Nonzero makes the spark's tick leave out the scroll correction.
    wr8(c, obj + SPARK_FIXED, 0xFF);
    wr16(c, obj + OBJ_ZOOM, 0);
    wr16(c, obj + OBJ_ANIM_LIST, 0);
    wr16(c, obj + OBJ_ANIM_TIMER, 0);
    Obj_SetState(c, obj, OBJ_STATE_SHOT_SPARK);
}

// The seven starts differ only in the sort they pass on.
int Obj_C9978_Tick(native_ctx_t* c, uint32_t obj) { return shot_start(c, obj, SORT_C9978); }
int Obj_C99B8_Tick(native_ctx_t* c, uint32_t obj) { return shot_start(c, obj, SORT_C99B8); }
int Obj_C99F8_Tick(native_ctx_t* c, uint32_t obj) { return shot_start(c, obj, SORT_C99F8); }
int Obj_C9A38_Tick(native_ctx_t* c, uint32_t obj) { return shot_start(c, obj, SORT_C9A38); }
int Obj_C9A78_Tick(native_ctx_t* c, uint32_t obj) { return shot_start(c, obj, SORT_C9A78); }
int Obj_C9AB8_Tick(native_ctx_t* c, uint32_t obj) { return shot_start(c, obj, SORT_C9AB8); }
int Obj_C9B3E_Tick(native_ctx_t* c, uint32_t obj) { return shot_start(c, obj, SORT_C9B3E); }

// Endings are checked before the move, so they use the position and hits left from the previous
// frame. Returns 0, or -1 for a boss part or when the animation or draw declines.
int Obj_PlayerShot_Tick(native_ctx_t* c, uint32_t obj) {
    // A boss part just touched: the game's routine does what that needs.
    const uint32_t partner = rd32(c, obj + OBJ_HIT_PARTNER);
    if (rd8(c, obj + OBJ_HIT_BY)) {
        const uint8_t group = rd8(c, partner + OBJ_GROUP);
        // Nothing has been written yet, so the record is handed over exactly as it was.
        if (group == 3 || group == 4) return -1;
    }

    if (int32_t(rd32(c, obj + OBJ_HP)) <= 0) {
        give_back(c, obj);
        // Bit 1 of the partner's collision flags picks the mode: set, it passes 2 and the spark
        // flies backwards with the sound; clear, it passes 0.
        PlayerShot_Burst(c, obj, rd8(c, partner + OBJ_COLL_FLAGS) & 0x02);
        return 0;
    }
    const uint8_t kind = rd8(c, obj + SHOT_KIND);
    // Kind 2, the sorts with 10000 hit points, skips this test and flies through terrain.
    if (kind != 2 && kind != 3) {
        const uint16_t x = uint16_t(rd16(c, obj + OBJ_X) + rd16(c, obj + OBJ_BOX_RIGHT));
        const uint16_t y = uint16_t(rd16(c, obj + OBJ_Y) +
                                    (s16(rd16(c, obj + OBJ_BOX_TOP) + rd16(c, obj + OBJ_BOX_BOTTOM)) >> 1));
        if (Terrain_TestPoint(c, x, y)) {
            give_back(c, obj);
            PlayerShot_Burst(c, obj, SHOT_BURST_TERRAIN);
            return 0;
        }
    }

    // Unsigned addition wraps, so negative 16.16 velocities subtract correctly.
    wr32(c, obj + OBJ_X, rd32(c, obj + OBJ_X) + rd32(c, obj + SHOT_VEL_X));
    wr32(c, obj + OBJ_Y, rd32(c, obj + OBJ_Y) + rd32(c, obj + SHOT_VEL_Y));
    if (s16at(c, obj + OBJ_X) <= SHOT_LIST_X_MAX) Shot_AppendPlayerShot(c, obj);
    if (Obj_Animate(c, obj, rd32(c, obj + SHOT_ANIM)) < 0) return -1;
    if (Obj_DrawSprite(c, obj) < 0) return -1;

    const uint8_t hit = rd8(c, obj + OBJ_HIT_BY);
    wr8(c, obj + SHOT_HIT_COPY, hit);
    if (hit) {
        const int32_t attack = int32_t(rd32(c, obj + OBJ_ATTACK));
        // Takes off half, rounded down: 0x9800 becomes 0x4C00, 5 becomes 3, and 1 stays 1, so hits
        // alone do not bring a positive attack to zero. Clearing hit_by afterwards lets one
        // contact count once.
        wr32(c, obj + OBJ_ATTACK, uint32_t(attack - (attack >> 1)));
        wr8(c, obj + OBJ_HIT_BY, 0);
    }

    const uint8_t zoom = rd8(c, obj + OBJ_ZOOM);
    if (zoom) {
        // The box grows evenly about its middle as the sprite unfolds: with 4 rows, each tick
        // moves the shot up 4 pixels and its bottom edge down 8 relative to it. Over four ticks
        // that is 16 up and 32 more height.
        const uint16_t h = rd16(c, rd32(c, obj + OBJ_FRAME));
        add_word(c, obj + OBJ_Y, uint16_t(-h));
        add_word(c, obj + OBJ_BOX_BOTTOM, uint16_t(2 * h));
        wr8(c, obj + OBJ_ZOOM, zoom < ZOOM_UNFOLD_STEP ? 0 : uint8_t(zoom - ZOOM_UNFOLD_STEP));
    }

    const int16_t x = s16at(c, obj + OBJ_X);
    // Only x is compared with the play area.
    if (x < s16at(c, ROM_PLAY_X_MIN) || x > s16at(c, ROM_PLAY_X_MAX)) {
        give_back(c, obj);
        Obj_Free(c, obj);
        return 0;
    }
    Obj_SetState(c, obj, OBJ_STATE_PLAYER_SHOT);
    return 0;
}

// Moves and draws the spark until its animation ends, then frees the record. The allowance is left
// alone, since the shot returned it before the burst.
int Obj_CAB36_Tick(native_ctx_t* c, uint32_t obj) {
    const uint32_t list = rd32(c, obj + SPARK_ANIM);
    if (Obj_AnimFrameStep(c, obj, list) < 0) return -1;
    const uint32_t step = list + ext_l(rd16(c, obj + OBJ_ANIM_LIST));
    if (s16at(c, step) <= 0) {
        Obj_Free(c, obj);
        return 0;
    }
    // OBJ_X and OBJ_Y still hold last frame's sprite corner, so the centre is loaded back before
    // moving.
    wr32(c, obj + OBJ_X, rd32(c, obj + SPARK_X));
    wr32(c, obj + OBJ_Y, rd32(c, obj + SPARK_Y));
    if (rd8(c, obj + SPARK_FIXED) == 0) Obj_SubScrollVel(c, obj);
    Obj_MoveByAngle(c, obj, rd16(c, obj + OBJ_ANGLE));
    const uint16_t speed = rd16(c, obj + OBJ_SPEED);
    // Loses a quarter each frame, rounded down: 40, 30, 23, 18. From 3 down the quarter is 0 and
    // the speed stays.
    wr16(c, obj + OBJ_SPEED, uint16_t(speed - speed / 4));
    // Saved before the centring below; saving later would shift the spark by half its size every
    // frame.
    wr32(c, obj + SPARK_X, rd32(c, obj + OBJ_X));
    wr32(c, obj + SPARK_Y, rd32(c, obj + OBJ_Y));

    // The sprite is centred on the point.
    const uint32_t f = rd32(c, obj + OBJ_FRAME);
    // Half a 16-pixel tile per row and column: 2 rows by 3 columns move the corner up 16 and left
    // 24.
    add_word(c, obj + OBJ_Y, uint16_t(-8 * rd16(c, f)));
    add_word(c, obj + OBJ_X, uint16_t(-8 * rd16(c, f + 2)));
    if (Obj_DrawSprite(c, obj) < 0) return -1;
    Obj_SetState(c, obj, OBJ_STATE_SHOT_SPARK);
    return 0;
}

TQ_WRAP_OBJ(0C9978, Obj_C9978_Tick)
TQ_WRAP_OBJ(0C99B8, Obj_C99B8_Tick)
TQ_WRAP_OBJ(0C99F8, Obj_C99F8_Tick)
TQ_WRAP_OBJ(0C9A38, Obj_C9A38_Tick)
TQ_WRAP_OBJ(0C9A78, Obj_C9A78_Tick)
TQ_WRAP_OBJ(0C9AB8, Obj_C9AB8_Tick)
TQ_WRAP_OBJ(0C9B3E, Obj_C9B3E_Tick)
TQ_WRAP_OBJ(0C9C6A, Obj_PlayerShot_Tick)
TQ_WRAP_OBJ(0CAB36, Obj_CAB36_Tick)

namespace {
// The shot tick's row is written out to give it its own label; the others use the macro.
constexpr native_entry_t ROWS[] = {
    TQ_ROW_OBJ(0C9978), TQ_ROW_OBJ(0C99B8), TQ_ROW_OBJ(0C99F8), TQ_ROW_OBJ(0C9A38), TQ_ROW_OBJ(0C9A78),
    TQ_ROW_OBJ(0C9AB8), TQ_ROW_OBJ(0C9B3E),
    tq_row(0x0C9C6A, NATIVE_KIND_RTS, rts_native_obj_0C9C6A, "PlayerShot 0x0C9C6A", TQ_MASKS_NONE),
    TQ_ROW_OBJ(0CAB36),
};
}  // namespace

// The count comes from the array, so a new row needs no second edit here.
const tq_native_group_t tq_rows_player_shot = {"player_shot", TQ_SUB_OBJECTS, ROWS, std::size(ROWS), nullptr, 0};
