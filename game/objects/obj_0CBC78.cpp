/*
 * Runs groups of enemies from spawn to last exit, moves captured objects round the bomb vortex,
 * and draws one delayed text. Obj_CBEEA starts a group: the spawner makes the members, then polls
 * an alive count that a swarm flyer lowers once however it ends. A second count in the spawner
 * falls just for flyers shot down or caught in the vortex, and decides the group bonus. Handlers
 * do one tick of work and pick the next state with Obj_SetState, so an object must be left alone
 * once it is freed.
 */
#include <array>

#include "game/objects/obj_0CBC78.h"

#include "game/core/collision.h"
#include "game/core/gfx.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/rng.h"
#include "game/core/sprite.h"
#include "game/core/tasks.h"
#include "game/objects/enemy_bullet.h"
#include "game/objects/obj_0CDDA6.h"
#include "game/objects/obj_0D901A.h"
#include "game/objects/obj_117B44.h"
#include "game/objects/obj_13E4EE.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {

constexpr uint32_t SCORE = 72;               // u32 of a ship record
constexpr uint32_t SCREEN_CX = 160, SCREEN_CY = 116;
constexpr int16_t AIM_ABOVE = 60;           // the loop aims this far above the ship
constexpr uint32_t SWARM_SHOT_PARAM = 0x080D6000;

int16_t rom_s16(native_ctx_t* c, uint32_t at) { return s16at(c, at); }

// ---- formation spawner ------------------------------------------------------------

void member_ended(native_ctx_t* c, uint32_t member) {
    // Adding 0xFFFF to a word takes one off it. The parent link is read before the member is
    // freed, and Obj_CBF5E_Tick waits for this count to reach 0, so an exit that skipped it would
    // keep the spawner alive for good.
    add_word(c, rd32(c, member + OBJ_PARENT) + FORM_ALIVE, 0xFFFF);
    Obj_Free(c, member);
}

// ---- swarm flyer --------------------------------------------------------------------

// 0x0CBEC2: speed +66 along the heading's byte angle.
void set_velocity(native_ctx_t* c, uint32_t a) {
    // The heading is a 16-bit value with its high byte first in memory, so this byte read gives 0
    // to 255 at 256 steps a turn.
    const uint32_t h = rd8(c, a + OBJ_ANGLE);
    const int32_t s = s16at(c, a + OBJ_SPEED);
    wr32(c, a + SWARM_VEL_X, uint32_t(s * rom_s16(c, ROM_COSINE + 2 * h)));
    wr32(c, a + SWARM_VEL_Y, uint32_t(s * rom_s16(c, ROM_SINE + 2 * h)));
}

// The loop's aim at a point above the target: the table lookup of the
// arctangent, folded into the left half-turn.
uint16_t swarm_aim(native_ctx_t* c, uint32_t a, uint32_t t) {
    const uint16_t dx = uint16_t(rd16(c, t + OBJ_X) - rd16(c, a + OBJ_X));
    const uint16_t dy = uint16_t(rd16(c, t + OBJ_Y) - AIM_ABOVE - rd16(c, a + OBJ_Y));
    const bool left = s16(dx) < 0, up = s16(dy) < 0;
    // Each quadrant is turned onto the first one, and q picks the base angle to add back. With dx
    // = -50 and dy = 200 the target is left and below, so q = 1, u = 200 and v = 50.
    uint32_t q = 0;
    uint16_t u = dx, v = dy;
    if (left && !up) q = 1, u = dy, v = uint16_t(-dx);
    else if (!left && up) q = 2, u = uint16_t(-dy), v = dx;
    else if (left && up) q = 3, u = uint16_t(-dx), v = uint16_t(-dy);
    const uint16_t m = u > v ? u : v;
    // Negating -32768 gives 0x8000 again, the one way the top bit can be set here; the shift by 10
    // turns it into 32.
    if (m & 0x8000) {
        u = (u >> 10) & 63;
        v = (v >> 10) & 63;
    } else {
        // Both values take the same shift, which puts the larger in 32 to 63 and keeps their
        // ratio. For 200 and 50 the top bit is 7, the shift 2, the result 50 and 12, and the table
        // index 50 + 64 * 12 = 818. Values below 64 go in unshifted.
        for (int bit = 14; bit >= 6; bit--)
            if (m & (1u << bit)) {
                u = uint16_t(u >> (bit - 5));
                v = uint16_t(v >> (bit - 5));
                break;
            }
    }
    const uint8_t angle = rd8(c, ROM_ATAN_TABLE + u + 64u * v);
    const uint16_t base = rd16(c, ROM_ATAN_BASE + 2 * q);
    // The byte angle ends up in 64 to 191: 100 stays 100, while 200 becomes 72 and 10 becomes 138,
    // each turned by half a circle.
    return uint16_t((((base + angle - 64) & 0x7F) + 64) << 8);
}

// The group bonus goes to the member that takes the count from 1 to 0 or below.
void count_down_bonus(native_ctx_t* c, uint32_t a, uint32_t p, uint32_t scorer, uint16_t points) {
    // This is the count before the decrement. Flyers that leave the play area or are cleared do
    // not come here, so the bonus needs the whole group. With 100 points each, the last kill adds
    // 1000.
    const int16_t left = s16at(c, p + FORM_BONUS_LEFT);
    wr16(c, p + FORM_BONUS_LEFT, uint16_t(left - 1));
    if (left > 1) return;
    const uint32_t bonus = 10u * points;
    add_long(c, scorer + SCORE, bonus);
    Obj_Spawn(c, a, OBJ_STATE_SCORE_POPUP, ITEM_GROUP, 1, bonus);
}

// The destruction sound and a debris fragment the size of the frame.
uint32_t break_up(native_ctx_t* c, uint32_t a) {
    Sound_PlayHooked(c, int16_t(rd8(c, a + SWARM_SOUND)));
    const uint32_t f = rd32(c, a + OBJ_FRAME);
    // Frame words 4 and 6 pack as 0x30200002: 6 * 8 in the top byte and 4 * 8 in the next. A word
    // of 32 would wrap to 0.
    const uint32_t size = ((rd16(c, f + 2) * 8u) & 0xFF) << 24 | ((rd16(c, f) * 8u) & 0xFF) << 16 | 2;
    return Obj_Spawn(c, a, OBJ_STATE_FRAGMENT, ITEM_GROUP, 1, size);
}

void drop_item(native_ctx_t* c, uint32_t a, uint32_t param) {
    // An item byte of 0 drops nothing. The rest of the parameter keeps the caller's upper 24 bits.
    const uint8_t item = rd8(c, a + 78);
    if (item) Obj_Spawn(c, a, OBJ_STATE_ITEM, ITEM_GROUP, 1, (param & 0xFFFFFF00) | item);
}

// Returns 0 to carry on, 1 when the flyer has been freed, and -1 when an animation declines or the
// marker is unknown. The marker is compared as a plain number to choose the phase.
int swarm_flight(native_ctx_t* c, uint32_t a, uint32_t p) {
    wr8(c, a + OBJ_FLIP, rd8(c, a + SWARM_MIRROR));
    const uint32_t marker = rd32(c, rd32(c, a + SWARM_PHASES) + 4 * ext_l(rd16(c, a + SWARM_PHASE)));
    const auto next_phase = [&] {
        // Clears the list position and timer so that the next phase's animation starts from its
        // beginning.
        wr16(c, a + OBJ_ANIM_LIST, 0);
        wr16(c, a + OBJ_ANIM_TIMER, 0);
        add_word(c, a + SWARM_PHASE, 1);
    };
    // Bit 1 of the mirror byte is meant for the vertical velocity in Obj_CBF8A_Tick, so it is
    // taken out of the flip copied above.
    const auto no_mirror_y = [&] { wr8(c, a + OBJ_FLIP, rd8(c, a + OBJ_FLIP) & 0xFD); };
    const uint16_t rate = rd16(c, a + SWARM_RATE);
    switch (marker) {
    case SWARM_ENTER:
        if (Obj_Animate(c, a, ROM_SWARM_FLY_ANIM) < 0) return -1;
        no_mirror_y();
        wr16(c, a + OBJ_SPEED, uint16_t(rd16(c, a + SWARM_SPEED_ACC) >> 6));
        set_velocity(c, a);
        if (s16at(c, a + OBJ_X) > 100) next_phase();
        return 0;
    case SWARM_LOOP: {
        if (Obj_AnimFrameStep(c, a, ROM_SWARM_LOOP_ANIM) < 0) return -1;
        // A zero word in the loop's animation list is a cue to toggle the horizontal flip, and is
        // stepped over so that it acts once.
        if (rd16(c, ROM_SWARM_LOOP_ANIM + ext_l(rd16(c, a + OBJ_ANIM_LIST))) == 0) {
            add_word(c, a + OBJ_ANIM_LIST, 2);
            wr8(c, a + SWARM_MIRROR, rd8(c, a + SWARM_MIRROR) ^ 1);
        }
        no_mirror_y();
        const int16_t acc = s16at(c, a + SWARM_SPEED_ACC);
        // Below zero the accumulator holds the speed at 0 while the heading goes on turning, which
        // gives a pause before the dive.
        wr16(c, a + OBJ_SPEED, acc > 0 ? uint16_t(uint16_t(acc) >> 6) : 0);
        set_velocity(c, a);
        add_word(c, a + OBJ_ANGLE, uint16_t(rate >> 1));
        // A rate of 160 takes off (160 - 96) / 4 = 16 a tick, so an accumulator of 256 (speed 4)
        // passes -383 after 40 ticks. A rate of 96 would take off nothing.
        const int16_t slowed = int16_t(acc - (uint16_t(rate - 96) >> 2));
        wr16(c, a + SWARM_SPEED_ACC, uint16_t(slowed));
        if (slowed < -383) {
            wr16(c, a + SWARM_SPEED_ACC, 0);
            // The target is the ship stored when the group started, so the whole group aims at the
            // same one. Clearing the mirror byte also stops the vertical velocity being negated,
            // which would spoil this heading.
            wr16(c, a + OBJ_ANGLE, swarm_aim(c, a, rd32(c, p + FORM_TARGET)));
            wr8(c, a + SWARM_MIRROR, 0);
            next_phase();
        }
        return 0;
    }
    case SWARM_FIRE: {
        if (Obj_Animate(c, a, ROM_SWARM_FLY_ANIM) < 0) return -1;
        no_mirror_y();
        Obj_CBF8A_0D5620(c, a, nullptr);
        wr16(c, a + OBJ_SPEED, uint16_t(rd16(c, a + SWARM_SPEED_ACC) >> 6));
        set_velocity(c, a);
        // A rate of 160 adds 20 a tick, in 1/64 units of speed, until the speed reaches 40.
        if (s16at(c, a + OBJ_SPEED) < (rate >> 2)) add_word(c, a + SWARM_SPEED_ACC, uint16_t(rate >> 3));
        const int16_t x = s16at(c, a + OBJ_X), y = s16at(c, a + OBJ_Y);
        if (x < rom_s16(c, ROM_PLAY_AREA) || x > rom_s16(c, ROM_PLAY_AREA + 2) ||
            y < rom_s16(c, ROM_PLAY_AREA + 4) || y > rom_s16(c, ROM_PLAY_AREA + 6)) {
            // The flyer goes straight from here without a closing state, so it must take itself
            // off the alive count. The bonus count is left as it is, which forfeits the bonus.
            add_word(c, p + FORM_ALIVE, 0xFFFF);
            Obj_Free(c, a);
            return 1;  // gone: no move, no draw
        }
        return 0;
    }
    default: return -1;
    }
}

}  // namespace

int Obj_CBEEA(native_ctx_t* c, uint32_t obj, uint16_t count, uint32_t member_state) {
    // Both fields are stored before the tick, which reads them at once and finds them again on
    // later ticks if no ship can be targeted yet.
    wr16(c, obj + FORM_TO_SPAWN, count);
    wr32(c, obj + FORM_MEMBER_STATE, member_state);
    return Obj_CBF04_Tick(c, obj);
}

int Obj_CBF04_Tick(native_ctx_t* c, uint32_t obj) {
    const uint32_t target = rd32(c, RAM_TARGET_PLAYER);
    wr32(c, obj + FORM_TARGET, target);
    if (target == 0) {
        Obj_SetState(c, obj, OBJ_STATE_FORM_WAIT);
        return 0;
    }
    // A count of 0 wraps and spawns until the groups are full, which bounds the loop.
    uint16_t n = rd16(c, obj + FORM_TO_SPAWN);
    // The count doubles as the index given to each spawn (0, 1, 2 and so on), so it must be zero
    // before the loop.
    wr16(c, obj + FORM_ALIVE, 0);
    const uint32_t state = rd32(c, obj + FORM_MEMBER_STATE);
    for (;;) {
        const uint32_t member = Obj_Spawn(c, obj, state, ENEMY_GROUP_FIRST, GROUP_PAIR, rd16(c, obj + FORM_ALIVE));
        if (member == OBJ_NONE) break;
        add_word(c, obj + FORM_ALIVE, 1);
        // When the pool fills before the count runs out, this branch is not reached and no member
        // gets the item.
        if (--n == 0) {
            wr8(c, member + OBJ_PARAM, rd8(c, obj + 78));  // the last member carries the item
            break;
        }
    }
    const uint16_t alive = rd16(c, obj + FORM_ALIVE);
    // Uses the number really spawned, so a group cut short by a full pool can still earn its
    // bonus.
    wr16(c, obj + FORM_BONUS_LEFT, alive);
    wr16(c, obj + FORM_SPAWNED, alive);
    Obj_SetState(c, obj, alive ? OBJ_STATE_FORM_ALIVE : OBJ_STATE_FORM_FREE);
    return 0;
}

int Obj_CBF5E_Tick(native_ctx_t* c, uint32_t obj) {
    Obj_SetState(c, obj, rd16(c, obj + FORM_ALIVE) ? OBJ_STATE_FORM_ALIVE : OBJ_STATE_FORM_FREE);
    return 0;
}

int Obj_CBF6C_Tick(native_ctx_t* c, uint32_t obj) {
    Obj_Free(c, obj);
    return 0;
}

int Obj_CC05A_Tick(native_ctx_t* c, uint32_t obj) {
    member_ended(c, obj);
    return 0;
}
int Obj_CC0F4_Tick(native_ctx_t* c, uint32_t obj) {
    member_ended(c, obj);
    return 0;
}

int Fn_0CC0F8(native_ctx_t* c, native_regs_t* r) {
    // A1 must take the parent link before the tick below frees the object.
    r->a[1] = rd32(c, r->a[0] + OBJ_PARENT);
    return Obj_CC0F4_Tick(c, r->a[0]);
}

int Obj_CBF8A_Tick(native_ctx_t* c, uint32_t a) {
    const uint32_t p = rd32(c, a + OBJ_PARENT);
    const uint16_t points = rd16(c, a + SWARM_POINTS);
    if (int32_t(rd32(c, a + OBJ_HP)) <= 0) {
        const uint32_t scorer = Obj_0CBDDE(c, a);
        add_long(c, scorer + SCORE, points);
        drop_item(c, a, break_up(c, a));
        count_down_bonus(c, a, p, scorer, points);
        // The alive count is not lowered here: the closing state does that on its next tick. Doing
        // both would count the member twice.
        Obj_SetState(c, a, OBJ_STATE_MEMBER_DOWN);
        return 0;
    }
    if (rd8(c, RAM_GAME_FLAGS) & GAME_FLAG_CLEAR_ALL) {
        // A cleared flyer gives no points and no item, and leaves the bonus count alone.
        break_up(c, a);
        Obj_SetState(c, a, OBJ_STATE_MEMBER_CLEARED);
        return 0;
    }
    if (Obj_InVortex(c, a)) {
        wr8(c, a + OBJ_COLOUR, rd8(c, a + OBJ_BASE_COLOUR));
        const uint32_t scorer = rd32(c, RAM_SCORING_PLAYER);
        add_long(c, scorer + SCORE, points);
        drop_item(c, a, points & 0xFF00);
        count_down_bonus(c, a, p, scorer, points);
        // Obj_ExplodeTick takes over in place of the closing states, so the alive count has to
        // drop here.
        add_word(c, p + FORM_ALIVE, 0xFFFF);
        return Obj_ExplodeTick(c, a);
    }
    const int flight = swarm_flight(c, a, p);
    // A result of 1 means the flyer is already freed, so nothing below may touch it.
    if (flight != 0) return flight < 0 ? -1 : 0;
    const uint32_t vy = rd32(c, a + SWARM_VEL_Y);
    add_long(c, a + OBJ_X, rd32(c, a + SWARM_VEL_X));
    // Negating the vertical speed flies the same path upside down without changing the heading.
    add_long(c, a + OBJ_Y, (rd8(c, a + SWARM_MIRROR) & 2) ? uint32_t(-vy) : vy);
    Coll_AddEnemyHazard(c, a);
    Obj_BlinkColour(c, a);
    if (Obj_DrawSprite(c, a) < 0) return -1;
    Obj_SetState(c, a, OBJ_STATE_SWARM);
    return 0;
}

void Obj_CBF8A_0D5620(native_ctx_t* c, uint32_t a, native_regs_t* regs) {
    const auto set_d0_byte = [&](uint32_t v) {
        if (regs) tq_set_low_byte(&regs->d[0], v);
    };
    // First test: a ship too close holds fire. A count of 0 or less skips the loop.
    const int16_t n = s16at(c, RAM_PLAYERS_IN_PLAY_COUNT);
    const auto bound = [&](uint32_t i) { return rom_s16(c, ROM_SWARM_CLOSE + 2 * i); };
    uint32_t list = RAM_PLAYERS_IN_PLAY;
    for (int32_t i = 0; i < n; i++) {
        const uint32_t pl = rd32(c, list);
        list += 4;
        // Compares box centres, not origins. A box of -8 to 8 at x 100 against one of -10 to 14 at
        // x 60 gives (-4 >> 1) + 40 = 38.
        const int16_t ddx = int16_t(
            (s16(rd16(c, a + OBJ_BOX_LEFT) + rd16(c, a + OBJ_BOX_RIGHT) - rd16(c, pl + OBJ_BOX_LEFT) -
                 rd16(c, pl + OBJ_BOX_RIGHT)) >> 1) + rd16(c, a + OBJ_X) - rd16(c, pl + OBJ_X));
        const int16_t ddy = int16_t(
            (s16(rd16(c, a + OBJ_BOX_TOP) + rd16(c, a + OBJ_BOX_BOTTOM) - rd16(c, pl + OBJ_BOX_TOP) -
                 rd16(c, pl + OBJ_BOX_BOTTOM)) >> 1) + rd16(c, a + OBJ_Y) - rd16(c, pl + OBJ_Y));
        if (ddx >= bound(0) && ddx <= bound(1) && ddy >= bound(2) && ddy <= bound(3)) {
            if (regs) regs->a[1] = list;
            set_d0_byte(0xFF);
            return;
        }
    }
    if (regs) regs->a[1] = list;
    set_d0_byte(0);

    const int16_t cx = int16_t(rd16(c, a + OBJ_X) + (s16(rd16(c, a + OBJ_BOX_LEFT) + rd16(c, a + OBJ_BOX_RIGHT)) >> 1));
    const int16_t cy = int16_t(rd16(c, a + OBJ_Y) + (s16(rd16(c, a + OBJ_BOX_TOP) + rd16(c, a + OBJ_BOX_BOTTOM)) >> 1));
    const auto window = [&](uint32_t i) { return rom_s16(c, ROM_FIRE_WINDOW + 2 * i); };
    if (cx < window(0) || cx > window(1) || cy < window(2) || cy > window(3)) {
        set_d0_byte(0xFF);
        return;
    }

    // Higher rank picks a later entry, one for every 8 steps. An entry of 48 gives o = 64 and t =
    // 32, a chance of 32 in 256 per call.
    const uint16_t o = uint16_t(rd16(c, ROM_FIRE_CHANCE + 2 * (rd8(c, RAM_RANK_BYTE) >> 3)) + 16);
    const uint16_t t = uint16_t(o >> 1);
    const uint32_t seed = rng_step(rd32(c, RAM_RNG_SEED));
    // The seed moves on only once both position tests have passed. Stepping it earlier would
    // change the random sequence for every later user.
    wr32(c, RAM_RNG_SEED, seed);
    const uint32_t w = seed << 16 | seed >> 16;
    if (o & 0x8000) {
        if (regs) {
            // Matches a signed halving of o: 0xFFF0 gives t = 0x7FF8 and then 0xFFF8, or -8. A
            // negative chance does not fire.
            tq_set_low_word(&regs->d[1], uint16_t(t - 0x8000));
            regs->d[0] = (w & 0xFFFF0000) | 0xFF;
        }
        return;
    }
    if (regs) tq_set_low_word(&regs->d[1], t);
    if ((w & 0xFF) < t) {
        const uint32_t shot = Obj_Spawn(c, a, SHOT_STATE_AT_PARENT, SHOT_GROUP_FIRST, GROUP_PAIR, SWARM_SHOT_PARAM);
        if (regs) regs->d[0] = shot;
    } else if (regs) {
        regs->d[0] = (w & 0xFFFF0000) | 0xFF;
    }
}

int Obj_CBC78_Tick(native_ctx_t* c, uint32_t obj) {
    const int16_t t = int16_t(rd16(c, obj + CAPTURE_TIMER) - 2);
    wr16(c, obj + CAPTURE_TIMER, uint16_t(t));
    if (t <= 0 || !Bomb_VortexOpen(c)) {
        Obj_SetState(c, obj, COLL_STATE_VORTEX_END);
        return 0;
    }
    const uint16_t angle = uint16_t(rd16(c, obj + CAPTURE_ANGLE) + 0x200);  // two angle steps a frame
    wr16(c, obj + CAPTURE_ANGLE, angle);
    if (const uint8_t mode = rd8(c, obj + CAPTURE_FRAMES)) {
        // A mode of 0 keeps the current frame, and bits 4 or 5 force frame 0. Otherwise the mode
        // is a shift: mode 12 at angle 0x1000 gives 0x5800 >> 12 = frame 5.
        const uint32_t k = (mode & 0x30) ? 0 : uint32_t(uint16_t(angle + 0x4800) >> (mode & 0x1F));
        wr32(c, obj + OBJ_FRAME, rd32(c, rd32(c, obj + OBJ_PARAM) + 4 * k));
    }
    uint16_t radius = rd16(c, obj + CAPTURE_RADIUS);
    // Loses 1/32 a tick, so 6400 (100 pixels) becomes 6200. Below 32 the shift gives 0 and it
    // stops shrinking, less than a pixel from the vortex radius.
    radius = uint16_t(radius - (radius >> 5));
    wr16(c, obj + CAPTURE_RADIUS, radius);
    const int32_t r = int16_t(rd16(c, RAM_VORTEX_RADIUS) + (radius >> 6));
    const uint32_t a = angle >> 8;
    wr32(c, obj + OBJ_X, uint32_t(r * rom_s16(c, ROM_COSINE + 2 * a)) + (SCREEN_CX << 16));
    wr32(c, obj + OBJ_Y, uint32_t(r * rom_s16(c, ROM_SINE + 2 * a)) + (SCREEN_CY << 16));
    // Shrinks as the timer runs down, kept centred by the frame's first word.
    const uint8_t z = uint8_t(-t);
    wr8(c, obj + OBJ_ZOOM + 1, z);
    wr8(c, obj + OBJ_ZOOM, z);
    // For a timer of 1 to 256 the first factor equals -t. With t = 64 and a frame word of 2 the
    // offset is -128 >> 5 = -4 pixels on both axes. The frame must be chosen before this.
    const int16_t d =
        int16_t(s16(uint32_t(int16_t(z | 0xFF00) * rom_s16(c, rd32(c, obj + OBJ_FRAME)))) >> 5);
    add_word(c, obj + OBJ_X, uint16_t(d));
    add_word(c, obj + OBJ_Y, uint16_t(d));
    if (Obj_DrawSprite(c, obj) < 0) return -1;
    Obj_SetState(c, obj, COLL_STATE_VORTEX);
    return 0;
}

int Obj_CBC88_Tick(native_ctx_t* c, uint32_t obj) {
    // This state and the next one do nothing but pass a tick, so the object is freed on the third.
    Obj_SetState(c, obj, OBJ_STATE_CAPTURE_END2);
    return 0;
}
int Obj_CBC90_Tick(native_ctx_t* c, uint32_t obj) {
    Obj_SetState(c, obj, OBJ_STATE_CAPTURE_END3);
    return 0;
}
int Obj_CBC98_Tick(native_ctx_t* c, uint32_t obj) {
    Obj_Free(c, obj);
    return 0;
}

int Fn_0CC1A2(native_ctx_t* c, native_regs_t* r) {
    constexpr uint32_t TEXT = 0x0CC1D7, AT = 0x61C7A0;
    constexpr uint16_t COLOUR = 8;
    const uint32_t obj = r->a[0];
    const uint16_t t = rd16(c, obj + OBJ_TIMER);
    // Times from 2 to 0x8000 keep counting; 1, 0 and anything above 0x8000 draw the text now.
    if (uint16_t(t - 2) < 0x7FFF) {
        wr16(c, obj + OBJ_TIMER, uint16_t(t - 1));
        return 0;
    }
    // Checked before anything is written, so a decline leaves the timer and the stack as they
    // were.
    if (gfx_string_length(c, TEXT) < 0) return -1;  // the text's own cap: no end within the layer
    wr16(c, obj + OBJ_TIMER, uint16_t(t - 1));
    const uint32_t sp = r->a[7];
    // Leaves the call's arguments in memory below A7, which itself does not move. The later write
    // at sp - 4 overlaps the colour and part of the address, so it has to stay after these.
    wr16(c, sp - 2, COLOUR);
    wr32(c, sp - 6, AT);
    wr32(c, sp - 10, TEXT);
    uint32_t next = 0;
    Text_DrawString(c, nullptr, TEXT, AT, COLOUR, &next);
    r->d[0] = next;
    wr32(c, sp - 4, obj);
    Obj_Free(c, obj);
    return 0;
}

TQ_WRAP_OBJ(0CBC78, Obj_CBC78_Tick)
TQ_WRAP_OBJ(0CBC88, Obj_CBC88_Tick)
TQ_WRAP_OBJ(0CBC90, Obj_CBC90_Tick)
TQ_WRAP_OBJ(0CBC98, Obj_CBC98_Tick)
TQ_WRAP_OBJ(0CBF5E, Obj_CBF5E_Tick)
TQ_WRAP_OBJ(0CBF6C, Obj_CBF6C_Tick)
TQ_WRAP_OBJ(0CBF8A, Obj_CBF8A_Tick)
TQ_WRAP_OBJ(0CC05A, Obj_CC05A_Tick)
TQ_WRAP_OBJ(0CC0F4, Obj_CC0F4_Tick)
TQ_WRAP_FN(0CC0F8)
TQ_WRAP_FN(0CC1A2)

namespace {

// A0 the spawner, D1 the member count (word), A1 the members' first state.
int rts_ad_0CBEEA(native_ctx_t* c, native_regs_t* r) {
    // Obj_CBEEA returns 0 on both of its paths, so the result can be ignored.
    return tq_wrap_never(r, [&] { Obj_CBEEA(c, r->a[0], uint16_t(r->d[1]), r->a[1]); });
}

constexpr native_entry_t ROWS[] = {
    TQ_ROW_OBJ(0CBC78), TQ_ROW_OBJ(0CBC88), TQ_ROW_OBJ(0CBC90), TQ_ROW_OBJ(0CBC98),
    tq_row(0x0CBEEA, NATIVE_KIND_RTS, rts_ad_0CBEEA, "Fn 0x0CBEEA Obj_CBEEA", TQ_MASKS_NONE),
    TQ_ROW_OBJ(0CBF5E), TQ_ROW_OBJ(0CBF6C), TQ_ROW_OBJ(0CBF8A), TQ_ROW_OBJ(0CC05A),
    TQ_ROW_OBJ(0CC0F4), TQ_ROW_FN(0CC0F8), TQ_ROW_FN(0CC1A2),
};

}  // namespace

const tq_native_group_t tq_rows_obj_0CBC78 = {"obj_0CBC78", TQ_SUB_OBJECTS, ROWS, std::size(ROWS), nullptr, 0};
