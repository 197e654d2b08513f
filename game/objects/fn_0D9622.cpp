// Level-seeking beams and the swerving beam.
#include <array>

#include "game/objects/fn_0D9622.h"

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

// Flies two families of beam that start at an angle or level and turn when a player comes into
// line. The start routines set speed, velocity and a short hold, then pass to a flight state,
// which counts the hold down, moves the beam, lets it turn, tests the limits and terrain, and
// finally draws it. SEEK_PHASE ties these steps together: it selects the turn, the terrain probe
// and the place of the impact. A result of -1 means a helper failed or the phase or speed is
// outside what is handled here.
constexpr uint16_t SPEED_LIMIT = 50;
// The flight counts down before it tests, so a beam can first turn on its fifth flight tick.
constexpr uint8_t HOLD_FRAMES = 5;
constexpr uint32_t PLAYER_X = 20, PLAYER_Y = 24;

int16_t word_at(native_ctx_t* c, uint32_t obj, uint32_t at) { return s16at(c, obj + at); }

void set_box(native_ctx_t* c, uint32_t obj, int16_t left, int16_t right, int16_t top, int16_t bottom) {
    wr16(c, obj + OBJ_BOX_LEFT, uint16_t(left));
    wr16(c, obj + OBJ_BOX_RIGHT, uint16_t(right));
    wr16(c, obj + OBJ_BOX_TOP, uint16_t(top));
    wr16(c, obj + OBJ_BOX_BOTTOM, uint16_t(bottom));
}

// The clear-all flag brings a beam down just as lost hit points do, impact included.
bool shot_down(native_ctx_t* c, uint32_t obj) {
    return int32_t(rd32(c, obj + OBJ_HP)) <= 0 || (rd8(c, RAM_GAME_FLAGS) & GAME_FLAG_CLEAR_ALL);
}

// The terrain probe of a phase from its {dx, dy} table.
bool terrain_at_phase(native_ctx_t* c, uint32_t obj, uint32_t table, uint8_t phase) {
    // Entries are 4 bytes, so phase 2 reads at table + 8. The sums wrap at 16 bits, which lets
    // negative offsets work.
    const uint32_t e = table + 4u * phase;
    return Terrain_TestPoint(c, uint16_t(rd16(c, obj + OBJ_X) + rd16(c, e)), uint16_t(rd16(c, obj + OBJ_Y) + rd16(c, e + 2))) != 0;
}

// ---- level-seeking beam ----------------------------------------------------------------

struct SeekFlight {
    bool second;             // the variant whose start runs interpreted
    int16_t zero_bias;       // turns to 0 degrees when x + bias - the player's x < 0
    int16_t zero_shift;      // x shifts of the turns to 0 and to 180 degrees
    int16_t back_shift;
    uint32_t terrain;
};

constexpr SeekFlight SEEK_A{false, -16, -76, -5, SEEK_TERRAIN_A};
constexpr SeekFlight SEEK_B{true, 1, -59, 12, SEEK_TERRAIN_B};

// D0, D1 and A1 as the 68k routine carries them along.
struct Working {
    uint32_t w0, w1, w2;
};

// Level: the beam's y 3 to 9 pixels below the player's; else the distance
// goes into w0's low word, as the second variant leaves it.
bool level_with(native_ctx_t* c, uint32_t obj, uint32_t player, Working* w) {
    const uint16_t d = uint16_t(abs16(word_at(c, obj, OBJ_Y) - word_at(c, player, PLAYER_Y) - 6));
    if (d <= 3) return true;
    w->w0 = (w->w0 & 0xFFFF0000) | d;
    return false;
}

// The horizontal beam it turns into: toward 0 degrees (the player is ahead
// of it to the right) or back toward 180.
struct SeekTurn {
    uint32_t list;
    int16_t box_left, box_right;
    uint32_t degrees;
    uint8_t phase;
};
constexpr SeekTurn TURN_ZERO{SEEK_LIST_ZERO, 80, 87, 0, 2};
constexpr SeekTurn TURN_BACK{SEEK_LIST_BACK, 8, 15, 180, 1};

// Runs at most once per beam, because it sets a phase other than 0 and the search for a player
// needs phase 0.
void seek_turn(native_ctx_t* c, uint32_t obj, uint32_t player, const SeekFlight& k, Working* w) {
    const uint16_t speed = uint16_t(rd16(c, obj + SEEK_SPEED) + 3);
    wr16(c, obj + SEEK_SPEED, speed);
    // The bias moves the point of decision: SEEK_A goes to 0 degrees while x is less than the
    // player's x + 16, SEEK_B while x is less than the player's x - 1.
    const bool zero = int16_t(word_at(c, obj, OBJ_X) + k.zero_bias - word_at(c, player, PLAYER_X)) < 0;
    const SeekTurn& t = zero ? TURN_ZERO : TURN_BACK;
    Obj_SetAnim(c, obj, t.list);
    // Makes up for the longer picture. For SEEK_A turning to 0 degrees, x drops by 76 while the
    // box is 80 to 87, so the box lies 4 to 11 pixels right of the old x.
    add_word(c, obj + OBJ_X, zero ? k.zero_shift : k.back_shift);
    wr16(c, obj + OBJ_BOX_LEFT, uint16_t(t.box_left));
    wr16(c, obj + OBJ_BOX_RIGHT, uint16_t(t.box_right));
    Shot_SetVelocity(c, obj, speed, t.degrees);
    wr8(c, obj + SEEK_PHASE, t.phase);
    add_word(c, obj + OBJ_Y, 2);
    wr16(c, obj + OBJ_BOX_TOP, 4);
    wr16(c, obj + OBJ_BOX_BOTTOM, 9);
    *w = {rd32(c, obj + SEEK_VEL_X), rd32(c, obj + SEEK_VEL_Y), t.list};
}

int seek_flight(native_ctx_t* c, native_regs_t* r, const SeekFlight& k) {
    const uint32_t obj = r->a[0];
    if (Obj_InVortex(c, obj)) return (k.second ? Obj_OrbitDebug(c, obj) : Obj_ExplodeTick(c, obj)) < 0 ? -1 : 0;
    uint8_t phase = rd8(c, obj + SEEK_PHASE);
    if (shot_down(c, obj)) {
        // The impact is placed at the visible end of the beam.
        if (phase == 2) add_word(c, obj + OBJ_X, 79);
        if (k.second && phase == 0) add_word(c, obj + OBJ_X, 16);
        r->d[0] = Obj_Spawn(c, obj, IMPACT_SMALL, SHOT_GROUP_FIRST, GROUP_PAIR, 0);
        Obj_StartDying(c, obj);
        return 0;
    }
    const uint8_t hold = rd8(c, obj + SEEK_HOLD);
    if (hold) wr8(c, obj + SEEK_HOLD, uint8_t(hold - 1));
    uint32_t vx = rd32(c, obj + SEEK_VEL_X);
    // The scroll is taken off x only before the turn; y is corrected in every phase.
    if (phase == 0) vx -= rd32(c, RAM_SCROLL_VEL);
    add_long(c, obj + OBJ_X, vx);
    const uint32_t y_step = rd32(c, obj + SEEK_VEL_Y) - rd32(c, RAM_SCROLL_VEL + 4);
    add_long(c, obj + OBJ_Y, y_step);
    Working w{y_step, r->d[1], r->a[1]};
    if (!k.second && phase > 2) return -1;

    const int16_t x = word_at(c, obj, OBJ_X);
    // A turn needs phase 0, the hold run out and an x the variant accepts: up to 288 for the
    // second, 0 or more for the first.
    if (phase == 0 && rd8(c, obj + SEEK_HOLD) == 0 && (k.second ? x <= 288 : x >= 0)) {
        uint32_t target = 0;
        if (Shot_PlayerInPlay(c, PLAYER1_REC) && level_with(c, obj, PLAYER1_REC, &w)) target = PLAYER1_REC;
        if (!target) {
            // Set before player 2 is tested, so A1 carries this record even when that player is
            // not in play or not level.
            w.w2 = PLAYER2_REC;
            if (Shot_PlayerInPlay(c, PLAYER2_REC) && level_with(c, obj, PLAYER2_REC, &w)) target = PLAYER2_REC;
        }
        if (target) seek_turn(c, obj, target, k, &w);
    }

    // Read again because a turn just now changes it, and the terrain probe must fit the new shape.
    phase = rd8(c, obj + SEEK_PHASE);
    // One unsigned compare covers both sides: x from -112 to 431 stays, while -113 wraps to 65535
    // and is out.
    if (uint16_t(word_at(c, obj, OBJ_X) + 112) >= 544) {
        Obj_StartDying(c, obj);
        if (k.second) {
            r->d[0] = w.w0, r->d[1] = w.w1, r->a[1] = w.w2;
        } else {
            r->d[0] = y_step;
        }
        return 0;
    }
    if (terrain_at_phase(c, obj, k.terrain, phase)) {
        Obj_StartDying(c, obj);
        if (k.second) {
            // Here the second variant leaves 1 in D0's low byte and A1 on the dy word of the
            // probe's entry.
            r->d[0] = (w.w0 & 0xFFFFFF00) | 1, r->d[1] = w.w1, r->a[1] = k.terrain + 4u * phase + 2;
        } else {
            r->d[0] = y_step;
        }
        return 0;
    }
    Obj_StepScript(c, obj);
    Coll_AddHazard(c, obj);
    if (k.second) r->d[0] = w.w0, r->d[1] = w.w1, r->a[1] = w.w2;
    return Obj_DrawSprite_Regs(c, r, obj);
}

// ---- swerving beam -----------------------------------------------------------------------

// A change of speed that would take it past the limit is left to the interpreter.
bool speed_ok(uint16_t speed) { return speed <= SPEED_LIMIT; }

// Phases 2 and 5: once the list's step has no fire point, off at 90 or 270 degrees.
int swerve_off(native_ctx_t* c, uint32_t obj, int16_t dy, int16_t top, uint32_t degrees, uint8_t next) {
    if (rd16(c, obj + OBJ_FIRE_POINT) != 0) return 0;
    // The turn took 10 off, so the beam leaves 3 faster than it came: 30 becomes 20, then 33. An
    // arrival speed above 47 would pass the limit here.
    const uint16_t speed = uint16_t(rd16(c, obj + SEEK_SPEED) + 13);
    if (!speed_ok(speed)) return -1;
    add_word(c, obj + OBJ_X, 10);
    add_word(c, obj + OBJ_Y, dy);
    wr16(c, obj + SEEK_SPEED, speed);
    set_box(c, obj, 4, 11, top, int16_t(top + 7));
    Shot_SetVelocity(c, obj, speed, degrees);
    wr8(c, obj + SEEK_PHASE, next);
    return 0;
}

// Phase 0 looks for a player and branches to 1 or 4. Phases 1, 2 and 3 lead off at 90 degrees, 4,
// 5 and 6 at 270; 3 and 6 fly straight on with nothing left to decide.
int swerve_step(native_ctx_t* c, uint32_t obj, uint8_t phase) {
    const bool held = rd8(c, obj + SEEK_HOLD) != 0;
    switch (phase) {
    case 0:
        if (held) return 0;
        for (const uint32_t p : {PLAYER1_REC, PLAYER2_REC}) {
            if (!Shot_PlayerInPlay(c, p)) continue;
            // The player must be no further off in x than the speed value. At speed 30 and player
            // x 100, a beam at x 139 turns and one at 140 waits.
            if (rd16(c, obj + SEEK_SPEED) < uint16_t(abs16(word_at(c, obj, OBJ_X) - 9 - word_at(c, p, PLAYER_X)))) continue;
            const uint16_t speed = uint16_t(rd16(c, obj + SEEK_SPEED) - 10);
            // The subtraction is unsigned, so a speed below 10 wraps to a large number and is
            // refused by the same test.
            if (!speed_ok(speed)) return -1;
            wr16(c, obj + SEEK_SPEED, speed);
            Shot_SetVelocity(c, obj, speed, 180);
            wr8(c, obj + SEEK_HOLD, 6);
            wr8(c, obj + SEEK_PHASE, int16_t(word_at(c, obj, OBJ_Y) - 8 - word_at(c, p, PLAYER_Y)) >= 0 ? 1 : 4);
            return 0;
        }
        return 0;
    case 1:
        if (held) return 0;
        Obj_SetAnim(c, obj, SWERVE_LIST_DOWN);
        set_box(c, obj, 13, 20, 4, 11);
        wr8(c, obj + SEEK_PHASE, 2);
        return 0;
    case 2:
        return swerve_off(c, obj, -7, 11, 90, 3);
    case 4:
        if (held) return 0;
        // Moves up 32 while the box goes to 36..43, so the box ends where phase 1's 4..11 would
        // have been.
        add_word(c, obj + OBJ_Y, -32);
        Obj_SetAnim(c, obj, SWERVE_LIST_UP);
        set_box(c, obj, 13, 20, 36, 43);
        wr8(c, obj + SEEK_PHASE, 5);
        return 0;
    case 5:
        return swerve_off(c, obj, -9, 45, 270, 6);
    default:
        return 0;
    }
}

}  // namespace

int Fn_0D9622(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    add_word(c, obj + OBJ_X, -7);
    add_word(c, obj + OBJ_Y, -9);
    Obj_0CEDE4(c, obj, SEEK_SPAWN_RECORD);
    // Must follow the setup from the spawn record above, which would otherwise come after the
    // cleared bit.
    wr8(c, obj + OBJ_COLL_FLAGS, uint8_t(rd8(c, obj + OBJ_COLL_FLAGS) & ~0x02));
    Obj_StartBehaviour(c, obj, SEEK_LIST_START);
    wr8(c, obj + OBJ_COLOUR, rd8(c, rd32(c, obj + OBJ_PARENT) + OBJ_BASE_COLOUR));
    const uint16_t speed = uint16_t(Shot_RankSpeed(c) + 25);
    wr16(c, obj + SEEK_SPEED, speed);
    Shot_SetVelocity(c, obj, speed, 135);
    wr32(c, obj + OBJ_X, rd32(c, obj + OBJ_X) - rd32(c, RAM_SCROLL_VEL));
    wr32(c, obj + OBJ_Y, rd32(c, obj + OBJ_Y) - rd32(c, RAM_SCROLL_VEL + 4));
    r->d[1] = rd32(c, obj + SEEK_VEL_Y);
    // The hold, sound and state change wait until the draw has succeeded, so a -1 leaves them
    // undone.
    if (Obj_DrawSprite_Regs(c, r, obj) < 0) return -1;
    wr8(c, obj + SEEK_HOLD, HOLD_FRAMES);
    Sound_PlayHooked(c, SOUND_LAUNCH);
    Obj_SetState(c, obj, SEEK_STATE_FLIGHT);
    return 0;
}

int Fn_0D96B2(native_ctx_t* c, native_regs_t* r) { return seek_flight(c, r, SEEK_A); }
int Fn_0D9A24(native_ctx_t* c, native_regs_t* r) { return seek_flight(c, r, SEEK_B); }

int Obj_DA20E_Tick(native_ctx_t* c, uint32_t obj) {
    const uint16_t speed = uint16_t(Shot_RankSpeed(c) + 20);
    // Tested before anything is written, so a refused speed leaves the object untouched.
    if (!speed_ok(speed)) return -1;
    add_word(c, obj + OBJ_X, -24);
    add_word(c, obj + OBJ_Y, -8);
    Shot_Setup(c, obj, SWERVE_RECORD, false);
    Obj_StartBehaviour(c, obj, SWERVE_LIST_START);
    wr8(c, obj + OBJ_COLL_FLAGS, 0);
    wr16(c, obj + SEEK_SPEED, speed);
    Shot_SetVelocity(c, obj, speed, 180);
    // The drawn position only: the world position keeps the launch point.
    wr32(c, obj + OBJ_Y, rd32(c, obj + OBJ_Y) - rd32(c, RAM_SCROLL_VEL + 4));
    if (Obj_DrawSprite(c, obj) < 0) return -1;
    wr8(c, obj + SEEK_HOLD, HOLD_FRAMES);
    Sound_PlayHooked(c, SOUND_LAUNCH);
    Obj_SetState(c, obj, SWERVE_STATE_FLIGHT);
    return 0;
}

int Obj_DA28C_Tick(native_ctx_t* c, uint32_t obj) {
    if (Obj_InVortex(c, obj)) return Obj_ExplodeTick(c, obj) < 0 ? -1 : 0;
    const uint8_t phase = rd8(c, obj + SEEK_PHASE);
    if (shot_down(c, obj)) {
        // Phases 5 and 6 have their box about 48 pixels below the object's y, 45 to 52 in phase 6,
        // so the impact is moved down to meet it.
        if (phase > 4) add_word(c, obj + OBJ_Y, 48);
        Obj_Spawn(c, obj, IMPACT_SMALL, SHOT_GROUP_FIRST, GROUP_PAIR, 0);
        Obj_StartDying(c, obj);
        return 0;
    }
    if (phase > 6) return -1;
    const uint8_t hold = rd8(c, obj + SEEK_HOLD);
    if (hold) wr8(c, obj + SEEK_HOLD, uint8_t(hold - 1));
    add_long(c, obj + OBJ_X, rd32(c, obj + SEEK_VEL_X));
    add_long(c, obj + OBJ_Y, rd32(c, obj + SEEK_VEL_Y) - rd32(c, RAM_SCROLL_VEL + 4));
    if (swerve_step(c, obj, phase) < 0) return -1;

    const int16_t x = word_at(c, obj, OBJ_X), y = word_at(c, obj, OBJ_Y);
    // There is no limit on the right. The phase is read afresh because swerve_step may have
    // changed it, and a beam that fails here dies without an impact.
    if (x >= -64 && y >= -64 && y <= 296 && !terrain_at_phase(c, obj, SWERVE_TERRAIN, rd8(c, obj + SEEK_PHASE))) {
        Obj_StepScript(c, obj);
        Coll_AddHazard(c, obj);
        return Obj_DrawSprite(c, obj) < 0 ? -1 : 0;
    }
    Obj_StartDying(c, obj);
    return 0;
}

TQ_WRAP_FN(0D9622)
TQ_WRAP_FN(0D96B2)
TQ_WRAP_FN(0D9A24)
TQ_WRAP_OBJ(0DA20E, Obj_DA20E_Tick)
TQ_WRAP_OBJ(0DA28C, Obj_DA28C_Tick)

namespace {

constexpr native_entry_t ROWS[] = {
    TQ_ROW_FN(0D9622), TQ_ROW_FN(0D96B2), TQ_ROW_FN(0D9A24), TQ_ROW_OBJ(0DA20E), TQ_ROW_OBJ(0DA28C),
};

}  // namespace

const tq_native_group_t tq_rows_fn_0D9622 = {"fn_0D9622", TQ_SUB_OBJECTS, ROWS, std::size(ROWS), nullptr, 0};
