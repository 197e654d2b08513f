// Charged shots and turning bombs.
#include <array>

#include "game/objects/obj_0DA64C.h"

#include "game/core/collision.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/sounds.h"
#include "game/core/sprite.h"
#include "game/core/tasks.h"
#include "game/objects/obj_0D901A.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {

// Read through the parent pointer only while the shot or bomb is still growing; after release the
// flight code below no longer consults it.
constexpr uint32_t LAUNCHER_LIVE = OBJ_TIMER;  // byte +6 of the launcher: 0 once it is gone

constexpr uint16_t SPEED_LIMIT = 50;
constexpr uint32_t PLAYER_X = 20, PLAYER_Y = 24;
constexpr uint8_t FLIP_Y = 0x02;

int16_t word_at(native_ctx_t* c, uint32_t obj, uint32_t at) { return s16at(c, obj + at); }

// Changes bit 1 alone, so the other flip bits survive.
void set_flip_y(native_ctx_t* c, uint32_t obj, bool on) {
    const uint8_t f = rd8(c, obj + OBJ_FLIP);
    wr8(c, obj + OBJ_FLIP, on ? uint8_t(f | FLIP_Y) : uint8_t(f & ~FLIP_Y));
}

void show_world(native_ctx_t* c, uint32_t obj) {
    wr32(c, obj + OBJ_X, rd32(c, obj + OBJ_POS_X));
    wr32(c, obj + OBJ_Y, rd32(c, obj + OBJ_POS_Y));
}

// The world position at the parent's pixel position plus the muzzle offsets.
void at_muzzle(native_ctx_t* c, uint32_t obj, uint32_t parent) {
    // Copies the parent's drawn position with its fraction, then adds whole pixels to the upper
    // words. Repeated on each growing frame, it keeps the projectile attached to a moving
    // launcher.
    wr32(c, obj + OBJ_POS_X, rd32(c, parent + OBJ_X));
    wr32(c, obj + OBJ_POS_Y, rd32(c, parent + OBJ_Y));
    add_word(c, obj + OBJ_POS_X, rd16(c, obj + LAUNCH_MUZZLE_X));
    add_word(c, obj + OBJ_POS_Y, rd16(c, obj + LAUNCH_MUZZLE_Y));
}

// The vortex takes it, or it was shot down: 1 when so (0 to go on), -1 to decline.
int taken(native_ctx_t* c, uint32_t obj, bool orbit_debug, native_regs_t* r) {
    // The vortex wins over lost hit points. Both outcomes give 1, which callers turn into a plain
    // 0 return, because the object's frame is already finished.
    if (Obj_InVortex(c, obj)) return (orbit_debug ? Obj_OrbitDebug(c, obj) : Obj_ExplodeTick(c, obj)) < 0 ? -1 : 1;
    if (int32_t(rd32(c, obj + OBJ_HP)) <= 0 || (rd8(c, RAM_GAME_FLAGS) & GAME_FLAG_CLEAR_ALL)) {
        // D0 matters to the caller of the register form; the object states discard it.
        r->d[0] = Obj_Spawn(c, obj, IMPACT_SMALL, SHOT_GROUP_FIRST, GROUP_PAIR, 0);
        Obj_StartDying(c, obj);
        return 1;
    }
    return 0;
}

// ---- starts ------------------------------------------------------------------------------

struct Launch {
    // Added to the rank speed word. Against the limit of 50, an add of 20 allows rank words up to
    // 30, and an add of 30 only up to 20.
    uint16_t speed_add;
    uint32_t record, frame;
    int16_t muzzle_dx, muzzle_dy;  // added to the spawner's offsets
    uint32_t zoom_at;              // the zoom byte that grows: +31 widens, +30 heightens
    // Counts down to exactly 0, which is full size and triggers the release, so it must be a
    // multiple of the flight's step: 248 by 8 takes 31 frames, 240 by 16 takes 15.
    uint8_t zoom;
    uint32_t degrees;
    bool release_sound;            // the bombs sound at launch, the charged shots at release
    uint32_t next;
};

constexpr Launch START_DA64C{20, CHARGED_RECORD, CHARGED_FRAME, 0, -7, 31, 248, 180, false, 0x0DA6C0};
constexpr Launch START_DB26C{30, CHARGED_RECORD, CHARGED_FRAME, 0, -7, 31, 240, 180, false, 0x0DB2E0};
constexpr Launch START_DA82E{20, BOMB_RECORD, BOMB_FRAME, -8, 0, 30, 240, 90, true, 0x0DA8B4};
constexpr Launch START_DAC54{20, BOMB_RECORD, BOMB_FRAME, -8, 0, 30, 240, 270, true, 0x0DACDC};

int launch_start(native_ctx_t* c, uint32_t obj, const Launch& k) {
    const uint16_t speed = uint16_t(Shot_RankSpeed(c) + k.speed_add);
    // Settled before the first write, so a declined launch leaves the object as the spawner made
    // it.
    if (speed > SPEED_LIMIT) return -1;
    Shot_Setup(c, obj, k.record);
    wr16(c, obj + LAUNCH_MUZZLE_X, uint16_t(rd16(c, obj + LAUNCH_SPAWN_DX) + k.muzzle_dx));
    wr16(c, obj + LAUNCH_MUZZLE_Y, uint16_t(rd16(c, obj + LAUNCH_SPAWN_DY) + k.muzzle_dy));
    wr8(c, obj + k.zoom_at, k.zoom);
    wr8(c, obj + OBJ_FLAGS, uint8_t(rd8(c, obj + OBJ_FLAGS) | OBJ_FL_OFFSCREEN_CHECK));
    Obj_SetFrame(c, obj, k.frame);
    // Stored now but not used until release; while growing, the position comes from the launcher.
    Shot_SetVelocity(c, obj, speed, k.degrees);
    const uint32_t parent = rd32(c, obj + OBJ_PARENT);
    wr32(c, obj + OBJ_X, rd32(c, parent + OBJ_X));
    wr32(c, obj + OBJ_Y, rd32(c, parent + OBJ_Y));
    wr8(c, obj + OBJ_COLL_FLAGS, 0);
    if (k.release_sound) Sound_PlayHooked(c, SOUND_BEAM);
    Obj_SetState(c, obj, k.next);
    return 0;
}

// ---- charged shot --------------------------------------------------------------------------

int charged_flight(native_ctx_t* c, uint32_t obj, uint8_t zoom_step) {
    native_regs_t unused{};
    if (const int t = taken(c, obj, false, &unused)) return t < 0 ? -1 : 0;
    if (rd8(c, obj + LAUNCH_PHASE) != 0) {
        // Only the vertical scroll is taken off; x moves by the velocity alone.
        add_long(c, obj + OBJ_POS_X, rd32(c, obj + LAUNCH_VEL_X));
        add_long(c, obj + OBJ_POS_Y, rd32(c, obj + LAUNCH_VEL_Y) - rd32(c, RAM_SCROLL_VEL + 4));
        Obj_FlagOffscreen(c, obj);
        if ((rd8(c, obj + OBJ_FLAGS) & OBJ_FL_OFFSCREEN) ||
            Terrain_TestPoint(c, uint16_t(rd16(c, obj + OBJ_POS_X) + 16), uint16_t(rd16(c, obj + OBJ_POS_Y) + 7))) {
            Obj_StartDying(c, obj);
            return 0;
        }
    } else {
        // If the launcher goes while the shot is still charging, the shot ends with no impact
        // object.
        const uint32_t parent = rd32(c, obj + OBJ_PARENT);
        if (rd8(c, parent + LAUNCHER_LIVE) == 0) {
            Obj_StartDying(c, obj);
            return 0;
        }
        const uint8_t e = uint8_t(rd8(c, obj + OBJ_ZOOM_X) - zoom_step);
        wr8(c, obj + OBJ_ZOOM_X, e);
        if (e == 0) {
            // Released where it was last drawn.
            wr16(c, obj + OBJ_BOX_RIGHT, 28);
            // The charging branch ends here without placing the shot again, so free movement
            // begins on the next frame.
            wr8(c, obj + LAUNCH_PHASE, 1);
            Coll_AddHazard(c, obj);
            if (Obj_DrawSprite(c, obj) < 0) return -1;
            Sound_PlayHooked(c, SOUND_BEAM);
            return 0;
        }
        // The sprite widens leftward from the muzzle.
        at_muzzle(c, obj, parent);
        // Position and box change by the same amount, which pins the right edge to the muzzle: at
        // zoom 128 the shot starts 16 pixels to the left and its box reaches 16 to the right.
        add_word(c, obj + OBJ_POS_X, (e >> 3) - 32);
        wr16(c, obj + OBJ_BOX_RIGHT, uint16_t(32 - (e >> 3)));
    }
    show_world(c, obj);
    Coll_AddHazard(c, obj);
    return Obj_DrawSprite(c, obj) < 0 ? -1 : 0;
}

// ---- turning bomb --------------------------------------------------------------------------

struct Bomb {
    bool limited;       // declines above phase 4 and for a turn faster than the limit
    // Set, the growing bomb keeps its lower edge at the muzzle and extends upward; clear, it keeps
    // its upper edge there and extends downward.
    bool grow_lifts;    // the growing bomb's y follows its height
    bool split;         // the turn of the 270-degree bombs
    bool register_form; // the vortex routine, and the scroll axes it leaves out
};

constexpr Bomb BOMB_DA8B4{true, true, false, false};
constexpr Bomb BOMB_DACDC{false, false, true, false};
constexpr Bomb BOMB_DB896{false, false, true, true};

// D0, D1 and A1 as the 68k routine carries them along.
struct Working {
    uint32_t w0, w1, w2;
};

void put_working(native_regs_t* r, const Working& w) {
    r->d[0] = w.w0;
    r->d[1] = w.w1;
    r->a[1] = w.w2;
}

// Draws from the registers and takes back what the routine leaves in them, so later steps carry on
// from those values. On a decline w stays unchanged.
int draw_working(native_ctx_t* c, uint32_t obj, native_regs_t* r, Working* w) {
    if (Obj_DrawSprite_Regs(c, r, obj) < 0) return -1;
    *w = {r->d[0], r->d[1], r->a[1]};
    return 0;
}

// Level: |y - the player's y - 7| at most 9; else the distance goes into w0's low word.
bool level_with(native_ctx_t* c, uint32_t obj, uint32_t player, Working* w) {
    // With the bomb at y 100, a player at 95 gives -2 and counts as level; a player at 80 gives 13
    // and does not.
    const uint16_t d = uint16_t(abs16(word_at(c, obj, OBJ_POS_Y) - word_at(c, player, PLAYER_Y) - 7));
    if (d <= 9) return true;
    // Replaces the low word only, as a 68k word operation does.
    w->w0 = (w->w0 & 0xFFFF0000) | d;
    return false;
}

int bomb_grow(native_ctx_t* c, uint32_t obj, const Bomb& k, Working* w) {
    const uint32_t parent = rd32(c, obj + OBJ_PARENT);
    w->w2 = parent;
    if (rd8(c, parent + LAUNCHER_LIVE) == 0) {
        // The launcher is gone: the bomb ends at the screen test.
        wr8(c, obj + OBJ_FLAGS, uint8_t(rd8(c, obj + OBJ_FLAGS) | OBJ_FL_OFFSCREEN));
        // Not a decline: bomb_flight carries on to its screen test, which sees the flag and ends
        // the bomb.
        return 0;
    }
    at_muzzle(c, obj, parent);
    // Starting from 240, the height byte reaches 0 on the 15th frame. The first step gives 224, so
    // the box is 16 - 14 = 2 pixels high.
    const uint8_t l = uint8_t(rd8(c, obj + OBJ_ZOOM_Y) - 16);
    wr8(c, obj + OBJ_ZOOM_Y, l);
    if (k.grow_lifts) add_word(c, obj + OBJ_POS_Y, (l >> 4) - 16);
    w->w1 = l >> 4;
    w->w0 = 16 - w->w1;
    wr16(c, obj + OBJ_BOX_BOTTOM, uint16_t(w->w0));
    // Full height: the box is trimmed from 16 to 13 and free flight starts next frame. This frame
    // is still drawn by bomb_flight.
    if (l == 0) {
        wr16(c, obj + OBJ_BOX_BOTTOM, 13);
        wr8(c, obj + LAUNCH_PHASE, 1);
    }
    return 0;
}

int bomb_released(native_ctx_t* c, uint32_t obj, const Bomb& k, native_regs_t* r, Working* w) {
    add_long(c, obj + OBJ_POS_Y, rd32(c, obj + LAUNCH_VEL_Y) - rd32(c, RAM_SCROLL_VEL + 4));
    w->w0 = rd32(c, obj + LAUNCH_VEL_X);
    add_long(c, obj + OBJ_POS_X, k.register_form ? w->w0 : w->w0 - rd32(c, RAM_SCROLL_VEL));
    // Left of the screen's zero column the bomb looks for no player and just flies on.
    if (int32_t(rd32(c, obj + OBJ_POS_X)) < 0) return 0;
    uint32_t target = 0;
    // Player 1 has priority; player 2 is considered only when player 1 is out of play or not
    // level.
    if (Shot_PlayerInPlay(c, PLAYER1_REC) && level_with(c, obj, PLAYER1_REC, w)) target = PLAYER1_REC;
    if (!target) {
        // Set even if player 2 turns out not to be in play, since A1 is part of what the register
        // form hands back.
        w->w2 = PLAYER2_REC;
        if (Shot_PlayerInPlay(c, PLAYER2_REC) && level_with(c, obj, PLAYER2_REC, w)) target = PLAYER2_REC;
    }
    if (!target) return 0;
    // The frame that finds a target is drawn here, because the new phase makes bomb_flight skip
    // its own draw.
    show_world(c, obj);
    const int16_t ahead = int16_t(word_at(c, obj, OBJ_POS_X) - word_at(c, target, PLAYER_X) - 16);
    *w = {(w->w0 & 0xFFFF0000) | uint16_t(ahead), w->w1, target};
    put_working(r, *w);
    if (draw_working(c, obj, r, w) < 0) return -1;
    // A negative `ahead` means the player lies to the right, so the bomb turns to 0 degrees. Bomb
    // x 100 and player x 90 give -6 and phase 3; bomb x 120 gives 14 and phase 2.
    wr8(c, obj + LAUNCH_PHASE, ahead < 0 ? 3 : 2);
    return 0;
}

// One frame of the turn to 0 degrees (phase 3) or to 180 (phase 2): the
// upright sprite flattens while the lying one grows across it.
int bomb_turn(native_ctx_t* c, uint32_t obj, bool to_zero, const Bomb& k, native_regs_t* r, Working* w) {
    // While turning, the bomb only drifts with the scroll; its velocity is not applied.
    if (!k.register_form) wr32(c, obj + OBJ_POS_X, rd32(c, obj + OBJ_POS_X) - rd32(c, RAM_SCROLL_VEL));
    wr32(c, obj + OBJ_POS_Y, rd32(c, obj + OBJ_POS_Y) - rd32(c, RAM_SCROLL_VEL + 4));
    show_world(c, obj);

    // Between frames OBJ_ZOOM_Y holds the progress of the turn: 0 on entry, then 16, 32 and so on
    // up to 240 on the 15th frame.
    const uint8_t zy = uint8_t(rd8(c, obj + OBJ_ZOOM_Y) + 16);
    wr8(c, obj + OBJ_ZOOM_Y, zy);
    // Lowers the upright sprite as it flattens, so it shrinks towards its lower edge. show_world
    // resets OBJ_Y each frame, so the shift does not build up.
    if (k.split) add_word(c, obj + OBJ_Y, zy >> 4);
    wr32(c, obj + OBJ_FRAME, TURN_FRAME_SHRINKING);
    if (Obj_DrawSprite(c, obj) < 0) return -1;
    // The complement makes one sprite grow as the other shrinks: 16 gives 239, and 240 gives 15.
    const uint8_t zx = uint8_t(~zy);
    wr8(c, obj + OBJ_ZOOM_X, zx);
    wr8(c, obj + OBJ_ZOOM_Y, 0);

    // The lying sprite: flipped on the side the 68k routine flips.
    const bool flipped = k.split ? to_zero : !to_zero;
    if (to_zero) {
        add_word(c, obj + OBJ_X, 7);
    } else {
        // The start moves left as the width grows, from +7 at zoom 239 to -7 at zoom 15 in the
        // split form, so the sprite extends leftward. Turning to 0, the fixed +7 lets it extend
        // rightward.
        add_word(c, obj + OBJ_X, (zx >> 4) - (k.split ? 7 : 6));
    }
    if (k.split) {
        // Drops the shift given to the upright sprite above before the lying one is placed.
        wr32(c, obj + OBJ_Y, rd32(c, obj + OBJ_POS_Y));
        add_word(c, obj + OBJ_Y, 8);
    } else {
        add_word(c, obj + OBJ_Y, -8);
    }
    if (flipped) set_flip_y(c, obj, true);
    wr32(c, obj + OBJ_FRAME, TURN_FRAME_GROWING);
    r->d[1] = to_zero ? w->w1 : uint32_t(zx >> 4);
    if (draw_working(c, obj, r, w) < 0) return -1;
    // The flip belongs to the lying sprite alone; left set, it would also turn over the upright
    // one next frame.
    if (flipped) set_flip_y(c, obj, false);

    // Puts the progress back into OBJ_ZOOM_Y (~239 is 16) and restores full width for the next
    // upright draw.
    const uint8_t o = rd8(c, obj + OBJ_ZOOM_X);
    wr8(c, obj + OBJ_ZOOM_Y, uint8_t(~o));
    wr8(c, obj + OBJ_ZOOM_X, 0);
    if (o != 15) {
        w->w0 = (w->w0 & 0xFFFFFF00) | uint8_t(~o);
        return 0;
    }

    // Uses the rank of this moment, not the one at launch, so a bomb can leave the turn faster or
    // slower than it entered.
    const uint16_t speed = uint16_t(Shot_RankSpeed(c) + 20);
    int16_t m;
    if (to_zero) {
        Shot_SetVelocity(c, obj, speed, 0);
        if (k.split) set_flip_y(c, obj, true);
        m = 7;
    } else {
        Shot_SetVelocity(c, obj, speed, 180);
        if (!k.split) set_flip_y(c, obj, true);
        m = k.split ? -8 : -7;
    }
    w->w0 = rd32(c, obj + LAUNCH_VEL_X);
    w->w1 = rd32(c, obj + LAUNCH_VEL_Y);
    // Moves the world position to about where the lying sprite was drawn, as phase 4 draws
    // straight from it.
    add_word(c, obj + OBJ_POS_X, m);
    add_word(c, obj + OBJ_POS_Y, k.split ? 8 : -8);
    wr8(c, obj + OBJ_ZOOM_Y, 0);
    wr8(c, obj + LAUNCH_PHASE, 4);
    // A flat box for the lying bomb. Until now the upright box from the growth stayed in force,
    // through the whole turn.
    wr16(c, obj + OBJ_BOX_LEFT, 2);
    wr16(c, obj + OBJ_BOX_RIGHT, 13);
    wr16(c, obj + OBJ_BOX_TOP, 6);
    wr16(c, obj + OBJ_BOX_BOTTOM, 9);
    return 0;
}

int bomb_flight(native_ctx_t* c, native_regs_t* r, const Bomb& k) {
    const uint32_t obj = r->a[0];
    if (const int t = taken(c, obj, k.register_form, r)) return t < 0 ? -1 : 0;
    const uint8_t phase = rd8(c, obj + LAUNCH_PHASE);
    // The unlimited forms instead let an unknown phase through the switch without moving the bomb.
    if (k.limited && phase > 4) return -1;
    // Starts from the caller's registers, so values that no step below changes are handed back as
    // they came.
    Working w{r->d[0], r->d[1], r->a[1]};
    switch (phase) {
    case 0:
        if (bomb_grow(c, obj, k, &w) < 0) return -1;
        break;
    case 1:
        if (bomb_released(c, obj, k, r, &w) < 0) return -1;
        break;
    case 2:
    case 3:
        // bomb_turn needs this speed only on its last frame, but checking on each turn frame,
        // before it writes, keeps it from having to decline halfway.
        if (k.limited && uint16_t(Shot_RankSpeed(c) + 20) > SPEED_LIMIT) return -1;
        if (bomb_turn(c, obj, phase == 3, k, r, &w) < 0) return -1;
        break;
    case 4: {
        // After the turn, x no longer follows the horizontal scroll, unlike in the phases before
        // it.
        add_long(c, obj + OBJ_POS_X, rd32(c, obj + LAUNCH_VEL_X));
        const uint32_t y_step = rd32(c, obj + LAUNCH_VEL_Y) - rd32(c, RAM_SCROLL_VEL + 4);
        add_long(c, obj + OBJ_POS_Y, y_step);
        w.w0 = y_step;
        break;
    }
    default:
        break;
    }

    put_working(r, w);
    Obj_FlagOffscreen(c, obj);
    if (rd8(c, obj + OBJ_FLAGS) & OBJ_FL_OFFSCREEN) {
        Obj_StartDying(c, obj);
        return 0;
    }
    if (Terrain_TestPoint_Regs(c, r, uint16_t(rd16(c, obj + OBJ_POS_X) + 7), uint16_t(rd16(c, obj + OBJ_POS_Y) + 8))) {
        Obj_StartDying(c, obj);
        return 0;
    }
    show_world(c, obj);
    Coll_AddHazard(c, obj);
    // Read again because the switch may have changed it. Phases 2 and 3 have already drawn
    // themselves; the last turn frame has moved on to 4 and is drawn here as well.
    const uint8_t now = rd8(c, obj + LAUNCH_PHASE);
    if (now == 2 || now == 3) return 0;
    return Obj_DrawSprite_Regs(c, r, obj);
}

// Object states run the same code on registers nobody reads.
int bomb_state(native_ctx_t* c, uint32_t obj, const Bomb& k) {
    native_regs_t scratch{};
    scratch.a[0] = obj;
    return bomb_flight(c, &scratch, k);
}

}  // namespace

int Obj_DA64C_Tick(native_ctx_t* c, uint32_t obj) { return launch_start(c, obj, START_DA64C); }
int Obj_DB26C_Tick(native_ctx_t* c, uint32_t obj) { return launch_start(c, obj, START_DB26C); }
int Obj_DA82E_Tick(native_ctx_t* c, uint32_t obj) { return launch_start(c, obj, START_DA82E); }
int Obj_DAC54_Tick(native_ctx_t* c, uint32_t obj) { return launch_start(c, obj, START_DAC54); }
int Obj_DA6C0_Tick(native_ctx_t* c, uint32_t obj) { return charged_flight(c, obj, 8); }
int Obj_DB2E0_Tick(native_ctx_t* c, uint32_t obj) { return charged_flight(c, obj, 16); }
int Obj_DA8B4_Tick(native_ctx_t* c, uint32_t obj) { return bomb_state(c, obj, BOMB_DA8B4); }
int Obj_DACDC_Tick(native_ctx_t* c, uint32_t obj) { return bomb_state(c, obj, BOMB_DACDC); }
// Takes the object from A0 and returns D0, D1 and A1 to its caller, so the order of the Working
// updates above is part of its result.
int Fn_0DB896(native_ctx_t* c, native_regs_t* r) { return bomb_flight(c, r, BOMB_DB896); }

TQ_WRAP_OBJ(0DA64C, Obj_DA64C_Tick)
TQ_WRAP_OBJ(0DA6C0, Obj_DA6C0_Tick)
TQ_WRAP_OBJ(0DA82E, Obj_DA82E_Tick)
TQ_WRAP_OBJ(0DA8B4, Obj_DA8B4_Tick)
TQ_WRAP_OBJ(0DAC54, Obj_DAC54_Tick)
TQ_WRAP_OBJ(0DACDC, Obj_DACDC_Tick)
TQ_WRAP_OBJ(0DB26C, Obj_DB26C_Tick)
TQ_WRAP_OBJ(0DB2E0, Obj_DB2E0_Tick)
TQ_WRAP_FN(0DB896)

namespace {

// Fn_0DB896 works on registers rather than an object argument, so it uses the FN wrapper and row
// where the eight states use the OBJ ones.
constexpr native_entry_t ROWS[] = {
    TQ_ROW_OBJ(0DA64C), TQ_ROW_OBJ(0DA6C0), TQ_ROW_OBJ(0DA82E), TQ_ROW_OBJ(0DA8B4), TQ_ROW_OBJ(0DAC54),
    TQ_ROW_OBJ(0DACDC), TQ_ROW_OBJ(0DB26C), TQ_ROW_OBJ(0DB2E0), TQ_ROW_FN(0DB896),
};

}  // namespace

const tq_native_group_t tq_rows_obj_0DA64C = {"obj_0DA64C", TQ_SUB_OBJECTS, ROWS, std::size(ROWS), nullptr, 0};
