// Breakable ground targets: invisible hit targets that drift with their own
// velocity, shake for ten frames when hit and break into five fragments when
// destroyed. The fragments fly off with a random spread and leave debris.

#include "game/core/collision.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/sounds.h"
#include "game/core/sprite.h"
#include "game/enemies/stage_enemies_1/enemy_common.h"
#include "game/enemies/stage_enemies_2/formation_attackers.h"
#include "game/enemies/stage_enemies_2/obj_0E598C.h"
#include "native/vqmem_shim.h"

namespace {

// Moves a target, registers it for collision without drawing it, and replaces it with five
// fragment objects when it ends inside the play area. The two target ticks share one routine and
// differ only in their piece table. Attack_BreakUp hands each fragment its position, heading,
// speed and kind; the fragment's start tick turns these into a mover, a frame and a velocity, and
// its main tick flies it until it is caught, destroyed or off screen. Movement is kept in a
// separate position pair and copied to the shown one each tick.
constexpr uint32_t FRAGMENT_START = 0x0E5C2A, FRAGMENT_MAIN = 0x0E5CBC;
constexpr uint32_t TARGET_POINTS = 4000, FRAGMENT_POINTS = 100;
constexpr uint8_t SHAKE_FRAMES = 10;
constexpr int16_t LEFT_EDGE = -100;
constexpr int16_t DEBRIS_OFFSET = 20;
constexpr uint16_t MAX_SPEED = 50;

enum : uint32_t {
    T_SHAKE = OBJ_AUX,  // u8 frames of shaking left
    F_KIND = 16,        // u16 on a fragment's entry
};
constexpr uint32_t SUB_STATE = OBJ_TIMER;  // byte +6, below
enum : uint8_t { ENDED = 0, IDLE = 1, SHAKING = 2 };

using Pieces = attack_piece_t[ATTACK_PIECES];
// The last number is the kind that selects a fragment's mover and frame. This table uses 0-4 and
// the next 5-9, so the two targets share no entries.
constexpr Pieces PIECES_E598C = {{0, 0, 135, 0}, {48, 0, 45, 1}, {0, 37, 225, 2}, {18, 38, 270, 3}, {44, 38, 315, 4}};
constexpr Pieces PIECES_E70CE = {{0, 0, 135, 5}, {0, 48, 225, 6}, {32, -4, 45, 7}, {38, 18, 0, 8}, {38, 44, 315, 9}};

// Converts pixels to 16.16. A negative offset works through wraparound: -4 becomes 0xFFFC0000, and
// adding that subtracts four pixels.
uint32_t whole(int16_t pixels) { return uint32_t(uint16_t(pixels)) << 16; }

// Overwriting the shown position from the path position each tick also discards the last shake
// offset, so shaking never shifts the path.
void show_at_position(native_ctx_t* c, uint32_t obj) {
    wr32(c, obj + OBJ_X, rd32(c, obj + OBJ_POS_X));
    wr32(c, obj + OBJ_Y, rd32(c, obj + OBJ_POS_Y));
}

int break_up(native_ctx_t* c, uint32_t obj, const Pieces& pieces) {
    Attack_BreakUp(c, obj, FRAGMENT_START, pieces);
    return 0;
}

// The three endings come before the movement, so the fragments start from the position shown on
// the previous tick. The vortex and lost hit points pass on TARGET_POINTS; the clear-all does not.
int ground_target(native_ctx_t* c, uint32_t obj, const Pieces& pieces) {
    if (Obj_InVortex(c, obj)) {
        wr8(c, obj + OBJ_COLOUR, rd8(c, obj + OBJ_BASE_COLOUR));
        Obj_RelayTimer(c, TARGET_POINTS);
        return break_up(c, obj, pieces);
    }
    if (int32_t(rd32(c, obj + OBJ_HP)) <= 0) {
        Obj_0D0E04(c, obj, TARGET_POINTS);
        return break_up(c, obj, pieces);
    }
    if (Enemy_ClearAll(c)) return break_up(c, obj, pieces);

    wr32(c, obj + OBJ_POS_X, rd32(c, obj + OBJ_POS_X) + rd32(c, obj + ATTACK_VEL_X));
    wr32(c, obj + OBJ_POS_Y, rd32(c, obj + OBJ_POS_Y) + rd32(c, obj + ATTACK_VEL_Y));
    // Only the left side is tested, in whole pixels: -100 stays and -101 ends the target without
    // fragments.
    if (s16at(c, obj + OBJ_POS_X) < LEFT_EDGE) {
        show_at_position(c, obj);
        wr8(c, obj + SUB_STATE, ENDED);
        Obj_StartDying(c, obj);
        return 0;
    }
    show_at_position(c, obj);
    // The sub-state must be idle or shaking by the first tick, as other values, including the
    // ended one, are declined.
    switch (rd8(c, obj + SUB_STATE)) {
    case IDLE:
        if (rd8(c, obj + OBJ_HIT_BY) != 0) {
            // The first shaken tick is the next one, and hits taken while shaking do not restart
            // the count.
            wr8(c, obj + T_SHAKE, SHAKE_FRAMES);
            wr8(c, obj + SUB_STATE, SHAKING);
        }
        break;
    case SHAKING:
        if (Attack_Shake(c, obj) < 0) return -1;
        break;
    default:
        return -1;
    }
    Coll_AddEnemyHazard(c, obj);
    Obj_BlinkColour(c, obj);
    return 0;
}

}  // namespace

// The y part of the curve step on the work block's pairs, for this frame's
// registered position only.
// Fragments in table order up to the first spawn that fails.
void Attack_BreakUp(native_ctx_t* c, uint32_t obj, uint32_t fragment, const attack_piece_t (&pieces)[ATTACK_PIECES]) {
    const uint32_t x = rd32(c, obj + OBJ_X), y = rd32(c, obj + OBJ_Y);
    for (const attack_piece_t& p : pieces) {
        const uint32_t f = Obj_Spawn(c, obj, fragment, ENEMY_GROUP_FIRST, GROUP_PAIR, 0);
        // When the pool is full the remaining pieces are dropped, but the sound and the target's
        // end below still follow.
        if (f == OBJ_NONE) break;
        wr32(c, f + OBJ_X, x + whole(p.dx));
        wr32(c, f + OBJ_Y, y + whole(p.dy));
        wr16(c, f + MOVE_SPEED, 1);
        wr16(c, f + MOVE_HEADING, p.heading);
        wr16(c, f + F_KIND, p.kind);
    }
    Sound_PlayHooked(c, SOUND_LANDING);
    wr8(c, obj + SUB_STATE, ENDED);
    Obj_StartDying(c, obj);
}

// The count must be at least 1 on entry, since 0 would wrap to 255. Starting from 10, the tenth
// call reads 1 and returns to idle but still applies its offset.
int Attack_Shake(native_ctx_t* c, uint32_t obj) {
    const uint8_t left = rd8(c, obj + T_SHAKE);
    wr8(c, obj + T_SHAKE, uint8_t(left - 1));
    if (left == 1) wr8(c, obj + SUB_STATE, IDLE);
    int32_t dx, dy;
    if (Obj_0CF898(c, obj, &dx, &dy) < 0) return -1;
    wr32(c, obj + OBJ_Y, rd32(c, obj + OBJ_Y) + uint32_t(dy));
    return 0;
}

int Obj_E598C_Tick(native_ctx_t* c, uint32_t obj) { return ground_target(c, obj, PIECES_E598C); }
int Obj_E70CE_Tick(native_ctx_t* c, uint32_t obj) { return ground_target(c, obj, PIECES_E70CE); }

int Obj_E5C2A_Tick(native_ctx_t* c, uint32_t obj) {
    const uint32_t kind = rd16(c, obj + F_KIND);
    // Mover and frame pointers alternate in one table of 8-byte entries. Kind 3 takes its mover
    // from 0x0E5DB6 and its frame from 0x0E5DBA.
    Obj_InitMover(c, obj, rd32(c, GROUND_TARGET_FRAGMENT_MOVERS + 8 * kind));
    wr8(c, obj + OBJ_FLAGS, rd8(c, obj + OBJ_FLAGS) | OBJ_FL_OFFSCREEN_CHECK);
    wr8(c, obj + OBJ_COLL_FLAGS, rd8(c, obj + OBJ_COLL_FLAGS) & ~0x02);
    Obj_SetFrame(c, obj, rd32(c, GROUND_TARGET_FRAGMENT_FRAMES + 8 * kind));
    // Attack_BreakUp stores speed 1, so adding 0-3 gives 1 to 4.
    const uint16_t speed = uint16_t(rd16(c, obj + MOVE_SPEED) + (Obj_Next4Way(c) & 3));
    wr16(c, obj + MOVE_SPEED, speed);
    const int16_t h = Attack_Spread(c, s16at(c, obj + MOVE_HEADING));
    if (speed > MAX_SPEED) return -1;
    Attack_Velocity(c, obj, speed, h);
    const uint32_t scroll_x = rd32(c, RAM_SCROLL_VEL);
    wr32(c, obj + OBJ_POS_X, rd32(c, obj + OBJ_POS_X) - scroll_x);
    wr32(c, obj + OBJ_X, rd32(c, obj + OBJ_X) - scroll_x);
    if (Obj_DrawSprite(c, obj) < 0) return -1;
    wr8(c, obj + OBJ_COLL_FLAGS, rd8(c, obj + OBJ_COLL_FLAGS) | 0x04);
    Obj_SetState(c, obj, FRAGMENT_MAIN);
    return 0;
}

// A caught fragment leaves no debris. Under a clear-all it just ends; otherwise the explode tick
// takes over.
int Obj_E5CBC_Tick(native_ctx_t* c, uint32_t obj) {
    if (Obj_InVortex(c, obj)) {
        wr8(c, obj + OBJ_COLOUR, rd8(c, obj + OBJ_BASE_COLOUR));
        Obj_RelayTimer(c, FRAGMENT_POINTS);
        if (Enemy_ClearAll(c)) {
            Obj_StartDying(c, obj);
            return 0;
        }
        return Obj_ExplodeTick(c, obj);
    }
    const bool destroyed = int32_t(rd32(c, obj + OBJ_HP)) <= 0;
    if (destroyed || Enemy_ClearAll(c)) {
        // A clear-all reaches this block too, leaving debris but paying nothing.
        if (destroyed) Obj_0D0E04(c, obj, FRAGMENT_POINTS);
        Attack_Debris(c, obj, DEBRIS_OFFSET);
        Obj_StartDying(c, obj);
        return 0;
    }
    // Only x takes the scroll here; y moves by the fragment's own velocity alone.
    wr32(c, obj + OBJ_POS_X, rd32(c, obj + OBJ_POS_X) + rd32(c, obj + ATTACK_VEL_X) - rd32(c, RAM_SCROLL_VEL));
    wr32(c, obj + OBJ_POS_Y, rd32(c, obj + OBJ_POS_Y) + rd32(c, obj + ATTACK_VEL_Y));
    Obj_FlagOffscreen(c, obj);
    if (rd8(c, obj + OBJ_FLAGS) & OBJ_FL_OFFSCREEN) {
        Obj_StartDying(c, obj);
        return 0;
    }
    show_at_position(c, obj);
    Coll_AddEnemyHazard(c, obj);
    Obj_BlinkColour(c, obj);
    return Obj_DrawSprite(c, obj) < 0 ? -1 : 0;
}
