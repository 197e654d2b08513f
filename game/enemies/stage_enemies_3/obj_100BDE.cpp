// The right-edge swarms: both spawners, the two kinds of flyer of the first
// and the flyer of the second.
#include <array>

#include "game/core/collision.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/sounds.h"
#include "game/core/sprite.h"
#include "game/enemies/stage_enemies_1/enemy_common.h"
#include "game/enemies/stage_enemies_1/ground_guns.h"
#include "game/enemies/stage_enemies_3/obj_100BDE.h"
#include "game/enemies/stage_enemies_2/formation_attackers.h"
#include "game/objects/obj_0D901A.h"
#include "game/objects/obj_0DC076.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {

// Runs two spawners that release flyers at the right edge, and the flyers themselves. Each spawner
// counts down an interval and a number of releases, then gives the new flyer its position, heading
// and speed; the flyer's start routine turns these into a velocity and sets its flight state. The
// first spawner mixes two kinds, of which kind B breaks into two of kind A however it ends. The
// flyers share one straight-flight step, which moves the true position and copies it to the drawn
// one only while on screen.
constexpr uint32_t SLOW_START = 0x101B20, SLOW_RECORD = 0x101D40, SLOW_FRAMES = 0x101D78;

// Spawner fields.
constexpr uint32_t LAST_KIND = OBJ_TIMER;  // byte +6: non-zero ends the stream with a kind-B flyer
constexpr uint8_t PERIOD = 10;
constexpr uint16_t KIND_A_UP_TO = 170;  // a random byte plus rank / 4 up to this gives kind A

// Size records: {u16 zoom word, s16 box left, right, top, bottom, s16 explosion dx, dy}.
enum : uint32_t { SIZE_ZOOM = 0, SIZE_BOX = 2, SIZE_OFFSETS = 10 };
constexpr uint32_t FLYER_OFFSETS = 12;  // {s16 dx, s16 dy}: where its explosion goes

constexpr int16_t EDGE_X = 320, BAND_TOP = 29;
constexpr uint16_t FAST = 23, SLOW_SPEED = 5;
constexpr uint16_t MAX_SPEED = 50;
constexpr uint32_t POINTS = 100;
constexpr int16_t SPLIT_DX = 16, SPLIT_DY = 32, KIND_B_RISE = 32;
constexpr uint16_t SPLIT_TURN = 15;
constexpr uint8_t COLL_NO_DAMAGE = 0x02, COLL_HOMING_PREFERRED = 0x04;

void can_be_hit(native_ctx_t* c, uint32_t obj) {
    wr8(c, obj + OBJ_COLL_FLAGS, uint8_t((rd8(c, obj + OBJ_COLL_FLAGS) & ~COLL_NO_DAMAGE) | COLL_HOMING_PREFERRED));
}

// Depends on heading and speed already stored in the object by the spawner or by a splitting
// flyer, so it must run after those are set. The heading is read as a signed word.
void set_velocity(native_ctx_t* c, uint32_t obj) {
    Shot_SetVelocity(c, obj, rd16(c, obj + MOVE_SPEED), uint32_t(int32_t(s16at(c, obj + MOVE_HEADING))));
}

// A flyer starts at the right edge at a random height of the band, heading
// for a random point of the same band on the left.
// Two draws, the first for the band's coarse part: separate statements, since
// the operands of one sum may be evaluated in either order.
int16_t band_height(native_ctx_t* c) {
    // The sum runs from 29 to 29 + 127 + 63 = 219. Adding two draws makes heights in the middle of
    // the band more likely than those at its ends.
    const uint32_t coarse = Rng_Mix1D60(c) & 127;
    const uint32_t fine = Rng_Mix1D60(c) & 63;
    return int16_t(BAND_TOP + coarse + fine);
}

void aim_across(native_ctx_t* c, uint32_t flyer, uint16_t speed, uint16_t speed_mask) {
    wr16(c, flyer + OBJ_X, uint16_t(EDGE_X));
    const int16_t y = band_height(c);
    wr16(c, flyer + OBJ_Y, uint16_t(y));
    const int16_t aim = band_height(c);
    // The slope is the height difference over the full 320 pixels of width; equal heights give a
    // level flight. The mask must be a run of low one bits: 23 with mask 7 gives speeds 23 to 30,
    // and 5 with mask 3 gives 5 to 8, all below MAX_SPEED.
    wr16(c, flyer + MOVE_HEADING, uint16_t(Obj_Atan256(c, int16_t(y - aim), EDGE_X)));
    wr16(c, flyer + MOVE_SPEED, uint16_t(speed + (Rng_Mix1D60(c) & speed_mask)));
}

// Its size: zoom, hit box and explosion offsets, the whole flyer raised by the size's dy.
void take_size(native_ctx_t* c, uint32_t obj, uint32_t size) {
    wr16(c, obj + OBJ_ZOOM, rd16(c, size + SIZE_ZOOM));
    for (uint32_t k = 0; k < 4; k++) wr16(c, obj + OBJ_BOX_LEFT + 2 * k, rd16(c, size + SIZE_BOX + 2 * k));
    wr32(c, obj + FLYER_OFFSETS, rd32(c, size + SIZE_OFFSETS));
    const int16_t dy = s16at(c, obj + FLYER_OFFSETS + 2);
    // True and drawn y both move, or the next flight step would undo the shift. explode adds the
    // same dy back, so an explosion appears level with the height at which the flyer would be
    // without the raise.
    add_word(c, obj + OBJ_POS_Y, -dy);
    add_word(c, obj + OBJ_Y, -dy);
}

// One frame of straight flight: x without the scroll, y with it. False when
// it left the screen.
bool fly(native_ctx_t* c, uint32_t obj) {
    wr32(c, obj + OBJ_POS_X, rd32(c, obj + OBJ_POS_X) + rd32(c, obj + OBJ_EFFECT_VEL_X));
    wr32(c, obj + OBJ_POS_Y, rd32(c, obj + OBJ_POS_Y) + rd32(c, obj + OBJ_EFFECT_VEL_Y) - rd32(c, RAM_SCROLL_VEL_Y));
    // The test uses the new true position before it is copied. On false the drawn position is
    // still the last one on screen, which is where split places the new flyers.
    Obj_FlagOffscreen(c, obj);
    if (rd8(c, obj + OBJ_FLAGS) & OBJ_FL_OFFSCREEN) return false;
    wr32(c, obj + OBJ_X, rd32(c, obj + OBJ_POS_X));
    wr32(c, obj + OBJ_Y, rd32(c, obj + OBJ_POS_Y));
    return true;
}

// Returns OBJ_NONE when no slot is free, and the callers end the flyer all the same. Heading and
// speed are passed on so the explosion can drift the way the flyer was going. take_size must have
// filled the offsets first.
uint32_t explode(native_ctx_t* c, uint32_t obj, uint32_t state, uint32_t first_group) {
    const uint32_t e = Obj_Spawn(c, obj, state, first_group, GROUP_PAIR, 0);
    if (e == OBJ_NONE) return e;
    wr32(c, e + OBJ_X, rd32(c, obj + OBJ_X));
    wr32(c, e + OBJ_Y, rd32(c, obj + OBJ_Y));
    add_word(c, e + OBJ_X, s16at(c, obj + FLYER_OFFSETS));
    add_word(c, e + OBJ_Y, s16at(c, obj + FLYER_OFFSETS + 2));
    wr16(c, e + MOVE_HEADING, rd16(c, obj + MOVE_HEADING));
    wr16(c, e + MOVE_SPEED, rd16(c, obj + MOVE_SPEED));
    return e;
}

// A kind-B flyer ends in two kind-A flyers turned 15 degrees either way.
void split(native_ctx_t* c, uint32_t obj) {
    Sound_PlayHooked(c, SOUND_HOLD);
    const uint16_t heading = rd16(c, obj + MOVE_HEADING);
    // Both results stay within 0 to 359: heading 10 gives 355 and 25, and heading 350 gives 335
    // and 5.
    const uint16_t headings[2] = {uint16_t(heading < SPLIT_TURN ? heading + 360 - SPLIT_TURN : heading - SPLIT_TURN),
                                  uint16_t(heading >= 360 - SPLIT_TURN ? heading + SPLIT_TURN - 360 : heading + SPLIT_TURN)};
    for (const uint16_t h : headings) {
        const uint32_t a = Obj_Spawn(c, obj, SWARM_STATE_KIND_A_START, ENEMY_GROUP_FIRST, GROUP_PAIR, 0);
        // If a spawn fails the second one is not tried, and the kind-B flyer still ends below.
        if (a == OBJ_NONE) break;
        wr32(c, a + OBJ_X, rd32(c, obj + OBJ_X));
        wr32(c, a + OBJ_Y, rd32(c, obj + OBJ_Y));
        add_word(c, a + OBJ_X, SPLIT_DX);
        // Kind B was raised 32 pixels at its start, so this brings the pair back to its unraised
        // height. Both take the parent's speed and item.
        add_word(c, a + OBJ_Y, SPLIT_DY);
        wr16(c, a + MOVE_SPEED, rd16(c, obj + MOVE_SPEED));
        wr8(c, a + OBJ_ITEM, rd8(c, obj + OBJ_ITEM));
        wr16(c, a + MOVE_HEADING, h);
    }
    Obj_StartDying(c, obj);
}

bool counts_down(native_ctx_t* c, uint32_t spawner, uint8_t reload) {
    if (!Timer8_ReachedZero(c, spawner + FORM_SPAWN_INTERVAL)) return false;
    // The count drops when the interval runs out, before any spawn is tried, so a release that
    // finds no free slot is lost and not repeated.
    wr8(c, spawner + FORM_SPAWN_COUNT, uint8_t(rd8(c, spawner + FORM_SPAWN_COUNT) - 1));
    wr8(c, spawner + FORM_SPAWN_INTERVAL, reload);
    return true;
}

bool spawner_ends(native_ctx_t* c, uint32_t spawner) {
    // Tested before counts_down, so a count of 0 ends the spawner before it could wrap to 255. The
    // last flyer is released on the tick that brings the count to 0; the spawner ends on the next
    // one.
    if (!Enemy_ClearAll(c) && rd8(c, spawner + FORM_SPAWN_COUNT) != 0) return false;
    Obj_StartDying(c, spawner);
    return true;
}

}  // namespace

// ---- the first swarm --------------------------------------------------------------------------

int Obj_100BDE_Tick(native_ctx_t* c, uint32_t obj) {
    if (spawner_ends(c, obj) || !counts_down(c, obj, PERIOD)) return 0;
    // The count has already been lowered for this release, so 0 means the last flyer. Only that
    // one carries the spawner's item, and its kind is fixed by LAST_KIND instead of chance.
    const bool last = rd8(c, obj + FORM_SPAWN_COUNT) == 0;
    bool kind_b;
    // Rank raises the share of kind B: a rank of 80 adds 20, so a random 150 makes 170 and gives
    // kind A, while 151 makes 171 and gives kind B.
    if (!last) kind_b = uint16_t(Rng_Mix1D60(c) + (rd8(c, RAM_RANK_BYTE) >> 2)) > KIND_A_UP_TO;
    else kind_b = rd8(c, obj + LAST_KIND) != 0;
    const uint32_t flyer = Obj_Spawn(c, obj, kind_b ? SWARM_STATE_KIND_B_START : SWARM_STATE_KIND_A_START,
                                     ENEMY_GROUP_FIRST, GROUP_PAIR, 0);
    if (flyer == OBJ_NONE) return 0;
    aim_across(c, flyer, FAST, 7);
    wr8(c, flyer + OBJ_ITEM, last ? rd8(c, obj + OBJ_ITEM) : 0);
    return 0;
}

int Obj_100CF8_Tick(native_ctx_t* c, uint32_t obj) {
    Obj_InitMover(c, obj, SWARM_KIND_A_RECORD);
    Obj_ClassColour(c, obj);
    Obj_SetAnim(c, obj, rd32(c, SWARM_KIND_A_LISTS + 4 * (Rng_Mix1D60(c) & 7)));
    wr8(c, obj + OBJ_FLAGS, rd8(c, obj + OBJ_FLAGS) | OBJ_FL_OFFSCREEN_CHECK);
    can_be_hit(c, obj);
    // Shot_SetVelocity is reached only for speeds up to 50. The spawner gives at most 30, and a
    // flyer from a split takes over its parent's speed, so both stay inside the limit.
    if (rd16(c, obj + MOVE_SPEED) > MAX_SPEED) return -1;
    set_velocity(c, obj);
    // The table holds pointers to size records, one of four picked at random. take_size comes
    // after Obj_InitMover, so the size's zoom and hit box replace whatever the kind's shared
    // record set.
    take_size(c, obj, rd32(c, SWARM_KIND_A_SIZES + 4 * (Rng_Mix1D60(c) & 3)));
    Obj_SetState(c, obj, SWARM_STATE_KIND_A);
    return 0;
}

int Obj_100D86_Tick(native_ctx_t* c, uint32_t obj) {
    if (Obj_InVortex(c, obj)) {
        wr8(c, obj + OBJ_COLOUR, rd8(c, obj + OBJ_BASE_COLOUR));
        Obj_RelayTimer(c, POINTS);
        return Obj_DieWithBonusDbgChk(c, obj, POINTS);
    }
    // Running out of hit points pays and explodes; a clear of all enemies explodes without paying;
    // leaving the screen, tested later, does neither.
    const bool destroyed = int32_t(rd32(c, obj + OBJ_HP)) <= 0;
    if (destroyed) Obj_0D0E04(c, obj, POINTS);
    if (destroyed || Enemy_ClearAll(c)) {
        explode(c, obj, ATTACK_DEBRIS, SHOT_GROUP_FIRST);
        return Obj_0CEE48(c, obj);
    }
    if (!fly(c, obj)) {
        Obj_StartDying(c, obj);
        return 0;
    }
    Obj_StepScript(c, obj);
    Obj_0D0DC2(c, obj);
    Obj_BlinkColour(c, obj);
    return Obj_DrawSprite(c, obj);
}

int Obj_101332_Tick(native_ctx_t* c, uint32_t obj) {
    // Raises the drawn position before Obj_InitMover runs, whereas take_size runs after it and has
    // to shift the true position as well.
    add_word(c, obj + OBJ_Y, -KIND_B_RISE);
    Obj_InitMover(c, obj, SWARM_KIND_B_RECORD);
    Obj_InitPalette(c, obj);
    Obj_SetAnim(c, obj, rd32(c, SWARM_KIND_B_LISTS + 4 * (Rng_Mix1D60(c) & 7)));
    wr8(c, obj + OBJ_FLAGS, rd8(c, obj + OBJ_FLAGS) | OBJ_FL_OFFSCREEN_CHECK);
    can_be_hit(c, obj);
    set_velocity(c, obj);
    Obj_SetState(c, obj, SWARM_STATE_KIND_B);
    return 0;
}

int Obj_101390_Tick(native_ctx_t* c, uint32_t obj) {
    if (Obj_InVortex(c, obj)) {
        wr8(c, obj + OBJ_COLOUR, rd8(c, obj + OBJ_BASE_COLOUR));
    } else if (int32_t(rd32(c, obj + OBJ_HP)) > 0 && !Enemy_ClearAll(c) && fly(c, obj)) {
        Obj_StepScript(c, obj);
        Obj_0D0DC2(c, obj);
        Obj_BlinkColour(c, obj);
        return Obj_DrawSprite(c, obj);
    }
    split(c, obj);
    return 0;
}

// ---- the second swarm --------------------------------------------------------------------------

int Obj_101A6C_Tick(native_ctx_t* c, uint32_t obj) {
    // Its item byte is the release interval: 0 wraps the countdown to 256 frames.
    if (spawner_ends(c, obj) || !counts_down(c, obj, rd8(c, obj + OBJ_ITEM))) return 0;
    const uint32_t flyer = Obj_Spawn(c, obj, SLOW_START, ENEMY_GROUP_FIRST, GROUP_PAIR, 0);
    if (flyer == OBJ_NONE) return 0;
    aim_across(c, flyer, SLOW_SPEED, 3);
    return 0;
}

int Obj_101B20_Tick(native_ctx_t* c, uint32_t obj) {
    // Declines before the object is touched or the generator advanced. The second spawner gives
    // speeds of 5 to 8, well inside the limit.
    if (rd16(c, obj + MOVE_SPEED) > MAX_SPEED) return -1;
    Obj_SeedFromParams(c, obj, SLOW_RECORD);
    Obj_SetFrame(c, obj, rd32(c, SLOW_FRAMES + 4 * (Obj_Next4Way(c) & 15)));
    wr8(c, obj + OBJ_FLIP, uint8_t(Obj_Next4Way(c) & 3));
    wr8(c, obj + OBJ_FLAGS, rd8(c, obj + OBJ_FLAGS) | OBJ_FL_OFFSCREEN_CHECK);
    can_be_hit(c, obj);
    set_velocity(c, obj);
    // The address of the size table comes from OBJ_FIRE_POINT, so each frame can bring its own
    // four sizes. Obj_SetFrame therefore has to come before this line.
    take_size(c, obj, rd32(c, rd32(c, obj + OBJ_FIRE_POINT) + 4 * (Obj_Next4Way(c) & 3)));
    Obj_SetState(c, obj, SWARM_STATE_SLOW);
    return 0;
}

int Obj_101BB6_Tick(native_ctx_t* c, uint32_t obj) {
    if (Obj_InVortex(c, obj)) {
        wr8(c, obj + OBJ_COLOUR, rd8(c, obj + OBJ_BASE_COLOUR));
        Score_AddCurrent(c, POINTS);
        // In the vortex the points are added directly and no explosion object is spawned: the
        // flyer either ends at once during a clear or turns into the explosion itself through
        // Obj_ExplodeTick.
        if (Enemy_ClearAll(c)) {
            Obj_StartDying(c, obj);
            return 0;
        }
        return Obj_ExplodeTick(c, obj);
    }
    const bool destroyed = int32_t(rd32(c, obj + OBJ_HP)) <= 0;
    if (destroyed) Score_OnHit(c, obj, POINTS);
    if (destroyed || Enemy_ClearAll(c)) {
        // The sound is played here once, and the explosion is started in a separate silent state.
        // Points were added above only if the hit points ran out.
        Sound_PlayHooked(c, SOUND_HOLD);
        explode(c, obj, EXPL_STATE_SILENT_SPREAD, EXPLOSION_GROUP_FIRST);
        Obj_StartDying(c, obj);
        return 0;
    }
    if (!fly(c, obj)) {
        Obj_StartDying(c, obj);
        return 0;
    }
    // Listed after the move, so collisions use this frame's position, and reached only by a flyer
    // still alive and on screen. Unlike the first swarm's flyers it steps no script and keeps the
    // frame chosen at its start.
    Coll_AddEnemyHazard(c, obj);
    Obj_BlinkColour(c, obj);
    return Obj_DrawSprite(c, obj);
}

TQ_WRAP_OBJ(100BDE, Obj_100BDE_Tick)
TQ_WRAP_OBJ(100CF8, Obj_100CF8_Tick)
TQ_WRAP_OBJ(100D86, Obj_100D86_Tick)
TQ_WRAP_OBJ(101332, Obj_101332_Tick)
TQ_WRAP_OBJ(101390, Obj_101390_Tick)
TQ_WRAP_OBJ(101A6C, Obj_101A6C_Tick)
TQ_WRAP_OBJ(101B20, Obj_101B20_Tick)
TQ_WRAP_OBJ(101BB6, Obj_101BB6_Tick)

namespace {

// Each row needs its matching wrapper above. The array can stay private to this file because other
// code reaches it through the group below.
constexpr native_entry_t ROWS[] = {
    TQ_ROW_OBJ(100BDE), TQ_ROW_OBJ(100CF8), TQ_ROW_OBJ(100D86), TQ_ROW_OBJ(101332),
    TQ_ROW_OBJ(101390), TQ_ROW_OBJ(101A6C), TQ_ROW_OBJ(101B20), TQ_ROW_OBJ(101BB6),
};

}  // namespace

const tq_native_group_t tq_rows_obj_100BDE = {"obj_100BDE", TQ_SUB_STAGE_ENEMIES_3, ROWS, std::size(ROWS), nullptr, 0};
