// Three-way gun turrets of types 97 and 121: two aim decisions, a wind-up
// list, then a fire list whose firing frames release a fan of three shots.
// They never turn: only the aim angle changes.
#include <array>

#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_pool.h"
#include "game/enemies/stage_enemies_1/enemy_common.h"
#include "game/enemies/stage_enemies_1/gun_turrets.h"
#include "game/objects/obj_0D901A.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {

// Gives Turret_Tick a five-step work function for turrets that fire fixed fans. TYPE_97 and
// TYPE_121 reach the shared fan_work through small functions that add their Fan data. The cooldown
// byte serves the aim delays, the wind-up and the rest in turn, so each step has to leave it as
// the next one expects: zero before an aim, a fresh count before a timed wait.
constexpr uint32_t SHOT_LAUNCH = 16;  // the shot's launch distance word
constexpr uint16_t LAUNCH = 27;
constexpr uint8_t WIND_UP_FRAMES = 10;
constexpr uint8_t REST_FRAMES = 30;  // less rank / 16

struct Fan {
    uint32_t rec_b;  // second aim record
    uint32_t rest_frame, wind_up, fire;
    int16_t muzzle_y;
    uint16_t angles[3];
};

// The second fan mirrors the first: 360 less 128, 148 and 167 gives 232, 212 and 193.
constexpr Fan FAN_97{0x0DD60A, 0x0DD642, 0x0DD64C, 0x0DD670, 44, {128, 148, 167}};
constexpr Fan FAN_121{0x0DD9EE, 0x0DDA26, 0x0DDA30, 0x0DDA54, 3, {232, 212, 193}};

// Shots leave in the order of the angles, so when objects run out the later ones are missing and
// the fan stays partial.
void fan_out(native_ctx_t* c, uint32_t obj, const Fan& f) {
    for (const uint16_t angle : f.angles) {
        const uint32_t shot = Obj_Spawn(c, obj, SHOT_STATE_LAUNCHED_SCROLLED, SHOT_GROUP_FIRST, GROUP_PAIR, 0);
        if (shot == OBJ_NONE) return;
        wr32(c, shot + OBJ_X, rd32(c, obj + OBJ_X) + (39u << 16));
        wr32(c, shot + OBJ_Y, rd32(c, obj + OBJ_Y) + (uint32_t(int32_t(f.muzzle_y)) << 16));
        wr16(c, shot + MOVE_HEADING, angle);
        wr16(c, shot + SHOT_LAUNCH, LAUNCH);
    }
}

int fan_work(native_ctx_t* c, uint32_t obj, const Turret& t, const Fan& f) {
    const uint32_t cd = obj + ENEMY_COOLDOWN;
    switch (rd8(c, obj + TURRET_SUBSTATE)) {
    case 1:
        if (rd8(c, cd) == 0) Enemy_Aim(c, obj, t.rec);
        // An aim that sets the count also starts it in this tick.
        if (rd8(c, cd) != 0 && Timer8_ReachedZero(c, cd)) {
            Obj_StartBehaviour(c, obj, f.wind_up);
            wr8(c, cd, WIND_UP_FRAMES);
            wr8(c, obj + TURRET_SUBSTATE, 2);
        }
        break;
    case 2:
        Obj_StepScript(c, obj);
        // The count ends the wind-up, not the end of its list. It leaves zero behind, which lets
        // step 3 aim with the second record.
        if (Timer8_ReachedZero(c, cd)) wr8(c, obj + TURRET_SUBSTATE, 3);
        break;
    case 3:
        if (rd8(c, cd) == 0) Enemy_Aim(c, obj, f.rec_b);
        if (rd8(c, cd) != 0 && Timer8_ReachedZero(c, cd)) {
            Obj_StartBehaviour(c, obj, f.fire);
            wr8(c, obj + TURRET_SUBSTATE, 4);
        }
        break;
    case 4:
        Obj_StepScript(c, obj);
        if (rd16(c, obj + OBJ_BEHAVIOUR_TIMER) != 0) {
            // The angle here only says whether the frame fires; the directions come from the Fan.
            if (int16_t(rd32(c, obj + OBJ_FIRE_POINT) >> 16) >= 0) fan_out(c, obj, f);
        } else {
            Obj_SetFrame(c, obj, f.rest_frame);
            // Higher rank shortens the rest: rank 0 gives 30 frames and rank 255 gives 30 - 15 =
            // 15, so the count never starts at zero.
            wr8(c, cd, uint8_t(REST_FRAMES - rd8(c, RAM_RANK_BYTE) / 16));
            wr8(c, obj + TURRET_SUBSTATE, 5);
        }
        break;
    case 5:
        if (Timer8_ReachedZero(c, cd)) wr8(c, obj + TURRET_SUBSTATE, 1);
        break;
    // Sub-state 0 does not come here, since Turret_Tick handles the wait itself.
    default:  // no work
        break;
    }
    return 0;
}

int work_97(native_ctx_t* c, uint32_t obj, const Turret& t) { return fan_work(c, obj, t, FAN_97); }
int work_121(native_ctx_t* c, uint32_t obj, const Turret& t) { return fan_work(c, obj, t, FAN_121); }

// The list must stay 0, because Turret_Tick declines sub-states above 1 for turrets that have one,
// and fan_work goes up to 5.
constexpr Turret TYPE_97{0x0DD5D2, 800, 0x05C454, {16, 21}, 800, {36, 39}, {0, 0}, 0, work_97};
constexpr Turret TYPE_121{0x0DD9B6, 800, 0x05C454, {16, -7}, 800, {36, 8}, {0, 0}, 0, work_121};

}  // namespace

int Obj_DD314_Tick(native_ctx_t* c, uint32_t obj) { return Turret_Tick(c, obj, TYPE_97); }
int Obj_DD6FC_Tick(native_ctx_t* c, uint32_t obj) { return Turret_Tick(c, obj, TYPE_121); }

TQ_WRAP_OBJ(0DD314, Obj_DD314_Tick)
TQ_WRAP_OBJ(0DD6FC, Obj_DD6FC_Tick)

namespace {

constexpr native_entry_t ROWS[] = {TQ_ROW_OBJ(0DD314), TQ_ROW_OBJ(0DD6FC)};

}  // namespace

const tq_native_group_t tq_rows_obj_0DD314 = {"obj_0DD314", TQ_SUB_STAGE_ENEMIES_1, ROWS, std::size(ROWS), nullptr, 0};
