// Type 32: a leader releases five-way shooters every 40 frames at its own
// position scattered up and down; each flies one of four scripts picked at
// random, fires single aimed shots with a cool-down and, destroyed, sprays a
// fan of five shots before it explodes.
#include <array>

#include "game/core/collision.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/obj_shared.h"
#include "game/enemies/stage_enemies_1/enemy_common.h"
#include "game/enemies/stage_enemies_1/ground_guns.h"
#include "game/enemies/stage_enemies_2/aimed_squadrons.h"
#include "game/enemies/stage_enemies_2/five_way_shooters.h"
#include "game/enemies/stage_enemies_2/obj_0F4D52.h"
#include "game/objects/obj_0D901A.h"
#include "game/objects/obj_0DC076.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {

// Runs a leader and the shooters it releases, with the parts of the shooter's behaviour split into
// FiveWay functions that have external linkage. The start tick picks a flight script, and the main
// tick handles capture and death first, then flies, settles the sub-state, steps the script, draws
// and works the gun last. The sub-state byte is shared with the script, which writes animation
// requests into it that FiveWay_SubState answers. The fire point field is shared too: the gun
// borrows it while aiming and puts it back.
constexpr uint32_t ANIM_REQUESTS[] = {0x0F53F6, 0x0F544A, 0x0F549E};  // sub-states 2, 3, 4
constexpr uint8_t PERIOD = 40;
constexpr Squadron TYPE_32{4000, 24, 16};

// Headings in degrees, 20 apart and centred on 180.
constexpr uint16_t FAN[] = {140, 160, 180, 200, 220};
constexpr uint8_t COLL_HOMING_PREFERRED = 0x04;

enum : uint8_t { WAITING = 0, FLYING = 1, ANIM_REQUEST_FIRST = 2, ANIM_REQUEST_LAST = 4 };

// Drops the register argument to match the aim callback's signature, which is why the main tick
// can pass a null pointer for it.
void member_aim(native_ctx_t* c, native_regs_t*, uint32_t obj) { Obj_AimAtPlayers(c, obj, ROM_SHOOTER_RECORD); }

}  // namespace

uint32_t FiveWay_Blast(native_ctx_t* c, uint32_t obj) {
    return Ground_Explode(c, obj, EXPL_STATE_DESTROYED_SPREAD, TYPE_32.blast_dx, TYPE_32.blast_dy,
                          rd16(c, obj + MOVE_HEADING), rd16(c, obj + MOVE_SPEED));
}

// Returns the blast's record, or OBJ_NONE as soon as a spawn fails; last_spawned reports the
// newest record that was made. If the third shot finds no record, two shots fly on, last_spawned
// is the second, and there is no blast.
uint32_t FiveWay_FanAndBlast(native_ctx_t* c, uint32_t obj, uint32_t* last_spawned) {
    *last_spawned = OBJ_NONE;
    for (const uint16_t angle : FAN) {
        const uint32_t shot = Obj_Spawn(c, obj, SHOT_STATE_FAN, SHOT_GROUP_FIRST, GROUP_PAIR, 0);
        if (shot == OBJ_NONE) return shot;
        *last_spawned = shot;
        // Positions are 16.16, so the shifts add 24 and 16 whole pixels, the same offsets the
        // blast and the aimed shot use.
        wr32(c, shot + OBJ_X, rd32(c, obj + OBJ_X) + (24u << 16));
        wr32(c, shot + OBJ_Y, rd32(c, obj + OBJ_Y) + (16u << 16));
        wr16(c, shot + MOVE_SPEED, rd16(c, obj + MOVE_SPEED));
        wr16(c, shot + MOVE_HEADING, angle);
    }
    const uint32_t blast = FiveWay_Blast(c, obj);
    if (blast != OBJ_NONE) *last_spawned = blast;
    return blast;
}

void FiveWay_SubState(native_ctx_t* c, uint32_t obj) {
    // The script writes the sub-state itself, so it is read after the step.
    const uint8_t sub = rd8(c, obj + GROUND_SUBSTATE);
    if (sub == WAITING) {
        Obj_ArmOnScreen(c, obj);
        if (!(rd8(c, obj + OBJ_FLAGS) & OBJ_FL_WAIT_ONSCREEN)) wr8(c, obj + GROUND_SUBSTATE, FLYING);
    } else if (sub >= ANIM_REQUEST_FIRST && sub <= ANIM_REQUEST_LAST && (rd32(c, obj + OBJ_FIRE_POINT) >> 16) != 0) {
        // Only a behaviour entry whose data long has a high word allows the change.
        Obj_SetAnim(c, obj, ANIM_REQUESTS[sub - ANIM_REQUEST_FIRST]);
        // Sub-state 3, for example, takes entry 1, 0x0F544A, and then goes back to flying. A
        // request that is held back keeps its number and is looked at again on the next frame.
        wr8(c, obj + GROUND_SUBSTATE, FLYING);
    }
}

// The cool-down counts to 1, and the frame it leaves 1 aims again.
FiveWayGun FiveWay_Gun(native_ctx_t* c, native_regs_t* r, uint32_t obj, FiveWay_AimFn aim) {
    // The result tells the caller how far the gun got: still cooling, aimed, or tried to fire, and
    // with which shot record.
    FiveWayGun gun;
    const uint32_t delay = obj + ENEMY_COOLDOWN;
    const uint8_t cool = rd8(c, delay);
    if (cool != 0) {
        wr8(c, delay, uint8_t(cool - 1));
        if (cool > 1) return gun;
    }
    gun.aimed = true;
    // FiveWay_SubState tests the high word of this same field, so the aim's fire point must not
    // stay behind in it.
    const uint32_t kept = rd32(c, obj + OBJ_FIRE_POINT);
    wr32(c, obj + OBJ_FIRE_POINT, FIVE_WAY_AIM_FIRE_POINT);
    aim(c, r, obj);
    wr32(c, obj + OBJ_FIRE_POINT, kept);
    // The delay is 0 whenever the aim is called, so a value here comes from the aim. It allows the
    // shot at once and then serves as the cool-down, even when no shot record was found.
    // Squadron_GunWork differs in that it counts the delay down before firing.
    if (rd8(c, delay) == 0) return gun;
    gun.tried = true;
    gun.shot = Enemy_FireAlongAim(c, obj, SHOT_STATE_LAUNCHED, 24, 16);
    return gun;
}

int Obj_F4D52_Tick(native_ctx_t* c, uint32_t obj) {
    Enemy_LeaderTick(c, obj, FIVE_WAY_MEMBER_START, PERIOD, Squadron_PlaceScattered);
    return 0;
}

int Obj_F4DDE_Tick(native_ctx_t* c, uint32_t obj) {
    Obj_SeedFromParams(c, obj, ROM_SHOOTER_RECORD);
    Obj_InitPalette(c, obj);
    // The low two bits choose one of four script pointers, each 4 bytes long.
    Obj_StartScript(c, obj, rd32(c, ROM_SHOOTER_SCRIPTS + 4 * (Obj_Next4Way(c) & 3)));
    Obj_StartBehaviour(c, obj, ANIM_REQUESTS[0]);
    wr8(c, obj + OBJ_COLL_FLAGS, rd8(c, obj + OBJ_COLL_FLAGS) | COLL_HOMING_PREFERRED);
    Obj_SetState(c, obj, FIVE_WAY_MEMBER_MAIN);
    return 0;
}

int Obj_F4E1E_Tick(native_ctx_t* c, uint32_t obj) {
    if (Obj_InVortex(c, obj)) return Squadron_Caught(c, obj, TYPE_32);
    if (int32_t(rd32(c, obj + OBJ_HP)) <= 0) {
        Obj_0D0E04(c, obj, TYPE_32.value);
        uint32_t last_spawned;
        // The group value is ten times the member's, 40000. A clear-all below passes the same
        // value but adds no points of its own and sprays no fan.
        Enemy_MemberDies(c, obj, FiveWay_FanAndBlast(c, obj, &last_spawned), 10 * TYPE_32.value);
        return 0;
    }
    if (Enemy_ClearAll(c)) {
        Enemy_MemberDies(c, obj, FiveWay_Blast(c, obj), 10 * TYPE_32.value);
        return 0;
    }
    // Declines before the member is moved, since FiveWay_SubState knows no sub-state above 4.
    if (rd8(c, obj + GROUND_SUBSTATE) > ANIM_REQUEST_LAST) return -1;
    if (const int flown = Enemy_MemberFlies(c, obj, ROM_SHOOTER_RECORD); flown != ENEMY_FLIES_ON) return flown;
    FiveWay_SubState(c, obj);
    Obj_StepScript(c, obj);
    if (Squadron_Show(c, obj) < 0) return -1;
    // Comes after drawing, so a frame declined there has neither aimed nor spawned a shot.
    FiveWay_Gun(c, nullptr, obj, member_aim);
    return 0;
}

TQ_WRAP_OBJ(0F4D52, Obj_F4D52_Tick)
TQ_WRAP_OBJ(0F4DDE, Obj_F4DDE_Tick)
TQ_WRAP_OBJ(0F4E1E, Obj_F4E1E_Tick)

namespace {

constexpr native_entry_t ROWS[] = {TQ_ROW_OBJ(0F4D52), TQ_ROW_OBJ(0F4DDE), TQ_ROW_OBJ(0F4E1E)};

}  // namespace

const tq_native_group_t tq_rows_obj_0F4D52 = {"obj_0F4D52", TQ_SUB_STAGE_ENEMIES_2, ROWS, std::size(ROWS), nullptr, 0};
