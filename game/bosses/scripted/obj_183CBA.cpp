// Invisible firing objects that ride on a boss part or a large enemy: two
// guns that stream aimed shots at a rank-scaled rate for a fixed time, and a
// burst emitter that releases four small enemies at a time until its time
// budget is spent. Also a decoration that runs its script until it has
// scrolled off to the left, taking a companion object with it.
#include <array>

#include "game/bosses/scripted/obj_183CBA.h"
#include "game/bosses/scripted/script_boss.h"
#include "game/bosses/scripted/script_enemy.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_pool.h"
#include "game/core/obj_script10.h"
#include "game/core/sprite.h"
#include "game/objects/objects_ram.h"
#include "native/tq_native_groups.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

int Obj_183CBA_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_183CF6_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_183EDA_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_183F18_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_185EB2_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_185F0E_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_185C18_Tick(native_ctx_t* ctx, uint32_t obj);

namespace {

constexpr uint32_t AIMED_SHOT = 0x18415A;
constexpr uint16_t GROUP_SHOTS = 9;

constexpr uint32_t COUNTDOWN = 100;  // s16 the gun's firing time left
constexpr uint32_t FIRING_TIME = 14; // u16 of the start parameter
constexpr uint8_t PARENT_STOPS_GUNS = 0x04;  // bit 2 of the parent's +35

struct Gun {
    uint32_t firing, end;
    uint16_t every_from;     // rank from which it fires every frame
    uint32_t rank_mul;       // interval ((384 - rank) x mul) >> 7
    uint16_t end_wait;       // frames in the end state
    bool pair;               // two shots 5 steps either side; else one with a random spread
};
constexpr Gun GUN_A{0x183CF6, 0x183DA6, 359, 5, 1, true};
constexpr Gun GUN_B{0x183F18, 0x183FB0, 342, 3, 2, false};
constexpr uint32_t RANK_SHIFT = 7;
constexpr uint8_t PAIR_SPREAD = 5;
constexpr uint16_t RANDOM_SPREAD = 8;

// Burst emitter: the interval and the time budget it spends, as words.
constexpr uint32_t BURST_INTERVAL = 68, BURST_BUDGET = 72;
constexpr uint32_t BURST_RANK_MUL = 5;
constexpr uint16_t BUDGET = 60;
// The four enemies' start parameters, released from the last one back.
constexpr uint32_t ROM_BURST_PARAMS[] = {0x185F2E, 0x185F2A, 0x185F26, 0x185F22};

constexpr uint32_t COMPANION = 100;  // u32
constexpr int16_t DECORATION_GONE_X = -31;

int launch(native_ctx_t* c, uint32_t obj, const Gun& gun) {
    const uint32_t target = rd32(c, RAM_TARGET_PLAYER);
    wr32(c, obj + OBJ_TARGET, target);
    if (int32_t(target) <= 0) {
        Obj_Free(c, obj);
        return 0;
    }
    Obj_InheritOffsetPos(c, obj);
    if (!ScriptEnemy_Within(c, obj, EnemyBounds::set1, BoundsEdge::inside)) {
        Obj_Free(c, obj);
        return 0;
    }
    wr16(c, obj + COUNTDOWN, rd16(c, obj + FIRING_TIME));
    Obj_SetState(c, obj, gun.firing);
    return 0;
}

int firing(native_ctx_t* c, uint32_t obj, const Gun& gun) {
    if (rd8(c, rd32(c, obj + OBJ_PARENT) + OBJ_AUX) & PARENT_STOPS_GUNS) {
        wr16(c, obj + OBJ_TIMER, gun.end_wait);
        Obj_SetState(c, obj, gun.end);
        return 0;
    }
    // The product is kept whole, so past rank 384 the interval is long, never 0.
    const int fire = ScriptBoss_RankFire(c, gun.every_from, gun.rank_mul, RANK_SHIFT, RankProduct::whole);
    if (fire < 0) return -1;
    if (fire) {
        // The gun only follows its parent on the frames it fires.
        ScriptBoss_FollowParent(c, obj);
        const uint8_t a = uint8_t(Obj_AimAtPlayer17AF9A(c, rd32(c, obj + OBJ_TARGET), s16at(c, obj + OBJ_WORLD_X),
                                                        s16at(c, obj + OBJ_WORLD_Y)));
        if (gun.pair) {
            Obj_Spawn(c, obj, AIMED_SHOT, GROUP_SHOTS, 2, uint8_t(a - PAIR_SPREAD));
            Obj_Spawn(c, obj, AIMED_SHOT, GROUP_SHOTS, 2, uint8_t(a + PAIR_SPREAD));
        } else {
            Obj_Spawn(c, obj, AIMED_SHOT, GROUP_SHOTS, 2, uint8_t(a + Obj_RandRange(c, RANDOM_SPREAD)));
        }
    }
    if (Timer_Expired(c, obj + COUNTDOWN)) {
        wr16(c, obj + OBJ_TIMER, gun.end_wait);
        Obj_SetState(c, obj, gun.end);
    } else {
        Obj_SetState(c, obj, gun.firing);
    }
    return 0;
}

// Four enemies from the parent's anchor.
void burst(native_ctx_t* c, uint32_t obj) {
    const uint32_t parent = rd32(c, obj + OBJ_PARENT);
    wr32(c, obj + OBJ_WORLD_X, rd32(c, parent + OBJ_WORLD_X));
    wr32(c, obj + OBJ_WORLD_Y, rd32(c, parent + OBJ_WORLD_Y));
    for (const uint32_t at : ROM_BURST_PARAMS) Obj_Spawn(c, obj, STATE_LAUNCH, GROUP_SHOTS, 2, rd32(c, at));
}

}  // namespace

int Obj_183CBA_Tick(native_ctx_t* c, uint32_t obj) { return launch(c, obj, GUN_A); }
int Obj_183CF6_Tick(native_ctx_t* c, uint32_t obj) { return firing(c, obj, GUN_A); }
int Obj_183EDA_Tick(native_ctx_t* c, uint32_t obj) { return launch(c, obj, GUN_B); }
int Obj_183F18_Tick(native_ctx_t* c, uint32_t obj) { return firing(c, obj, GUN_B); }

int Obj_185EB2_Tick(native_ctx_t* c, uint32_t obj) {
    // Like the guns' intervals, from the whole product; 0 becomes 1.
    const uint16_t i = ScriptBoss_RankPeriod(c, BURST_RANK_MUL, RANK_SHIFT);
    wr16(c, obj + BURST_INTERVAL, i);
    wr16(c, obj + BURST_BUDGET, BUDGET);
    burst(c, obj);
    wr16(c, obj + OBJ_TIMER, i);
    Obj_SetState(c, obj, RIDING_GUNS_STATE_BURSTS);
    return 0;
}

int Obj_185F0E_Tick(native_ctx_t* c, uint32_t obj) {
    if (Timer_Expired(c, obj + OBJ_TIMER)) {
        const uint16_t i = rd16(c, obj + BURST_INTERVAL);
        const int16_t budget = int16_t(rd16(c, obj + BURST_BUDGET) - i);
        wr16(c, obj + BURST_BUDGET, uint16_t(budget));
        if (budget <= 0) {
            wr16(c, obj + OBJ_TIMER, 1);
            Obj_SetState(c, obj, RIDING_GUNS_STATE_BURSTS_END);
            return 0;
        }
        burst(c, obj);
        wr16(c, obj + OBJ_TIMER, i);
    }
    Obj_SetState(c, obj, RIDING_GUNS_STATE_BURSTS);
    return 0;
}

int Obj_185C18_Tick(native_ctx_t* c, uint32_t obj) {
    if (s16at(c, obj + OBJ_WORLD_X) < DECORATION_GONE_X) {
        Obj_Free(c, rd32(c, obj + COMPANION));
        Obj_Free(c, obj);
        return 0;
    }
    ScriptSounds sounds;
    if (script_walk_quiet(c, obj, 10, &sounds) < 0) return -1;
    wr16(c, obj + OBJ_X, rd16(c, obj + OBJ_WORLD_X));
    wr16(c, obj + OBJ_Y, rd16(c, obj + OBJ_WORLD_Y));
    if (Obj_AnimTick(c, obj, rd16(c, obj + OBJ_ANIM_TYPE)) < 0) return -1;
    sprite_centre(c, obj);
    if (Obj_DrawSprite(c, obj) < 0) return -1;
    Obj_SetState(c, obj, RIDING_GUNS_STATE_DECORATION);
    script_play_sounds(c, sounds);
    return 0;
}

TQ_WRAP_OBJ(183CBA, Obj_183CBA_Tick)
TQ_WRAP_OBJ(183CF6, Obj_183CF6_Tick)
TQ_WRAP_OBJ(183EDA, Obj_183EDA_Tick)
TQ_WRAP_OBJ(183F18, Obj_183F18_Tick)
TQ_WRAP_OBJ(185EB2, Obj_185EB2_Tick)
TQ_WRAP_OBJ(185F0E, Obj_185F0E_Tick)
TQ_WRAP_OBJ(185C18, Obj_185C18_Tick)

namespace {

constexpr native_entry_t ROWS[] = {
    TQ_ROW_OBJ(183CBA), TQ_ROW_OBJ(183CF6), TQ_ROW_OBJ(183EDA), TQ_ROW_OBJ(183F18),
    TQ_ROW_OBJ(185EB2), TQ_ROW_OBJ(185F0E), TQ_ROW_OBJ(185C18),
};

}  // namespace

const tq_native_group_t tq_rows_obj_183CBA = {"obj_183CBA", TQ_SUB_SCRIPTED, ROWS, std::size(ROWS), nullptr, 0};
