// Draw companion, puff emitter and puffs of the ground vehicles.
#include "game/enemies/stage_enemies_1/puff_trail.h"

#include <array>

#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/obj_shared.h"
#include "game/core/sprite.h"
#include "game/enemies/stage_enemies_1/enemy_common.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {

constexpr uint32_t COMPANION_MAIN = 0x0E0278;
constexpr uint32_t EMITTER_MAIN = 0x0E02C4;
constexpr uint32_t PUFF_MAIN = 0x0DF844;
// The puffs start from a record two bytes on from the companion's; the game
// reads it that way, though the two overlap.
constexpr uint32_t PUFF_LIST = 0x0DF880;

constexpr uint32_t SUBSTATE = OBJ_TIMER;  // byte +6; a body's 0 means it is gone
constexpr uint32_t GUN_BODY = 12;   // u32, the gun's body
constexpr uint32_t PREV = 80;       // u32, the puff before (the emitter for the head)
constexpr uint32_t NEXT = 84;       // u32, the next puff; the emitter's head; -1 none
constexpr uint32_t VEL_X = 58;      // puff: s32 16.16 velocity, not a position
constexpr uint32_t VEL_Y = 62;
constexpr uint8_t RELEASE_FRAMES = 7;
constexpr uint8_t BODY_ESCAPING = 5;
constexpr uint32_t LINK_NONE = 0xFFFFFFFF;
constexpr uint32_t WALK_CAP = 384;  // more links than object records: not a list
constexpr uint32_t PUFF_SPEED = 12;
constexpr uint16_t PUFF_ANGLE = 180;  // less 0-15 random degrees

bool linked(uint32_t a) { return int32_t(a) >= 0; }

// The puff's own list step: a back offset counts from the negative frames word.
void puff_step(native_ctx_t* c, uint32_t obj) {
    if (!Timer_ReachedZero(c, obj + OBJ_BEHAVIOUR_TIMER)) return;
    uint32_t e = rd32(c, obj + OBJ_BEHAVIOUR) + 12;
    wr32(c, obj + OBJ_BEHAVIOUR, e);
    if (s16at(c, e) < 0) {
        const uint16_t back = rd16(c, e + 2);
        if (back == 0) return;
        e -= back;
    }
    Obj_SetAnim(c, obj, e);
}

}  // namespace

int Obj_E0266_Tick(native_ctx_t* c, uint32_t obj) {
    Obj_SeedFromParams(c, obj, ROM_PART_RECORD);
    Obj_SetState(c, obj, COMPANION_MAIN);
    return 0;
}

// Draws the body before the gun so that the gun's sprite lies on top.
int Obj_E0278_Tick(native_ctx_t* c, uint32_t obj) {
    const uint32_t gun = rd32(c, obj + OBJ_PARENT);
    const uint32_t body = rd32(c, gun + GUN_BODY);
    if (rd8(c, body + SUBSTATE) == 0) {
        Obj_StartDying(c, obj);
        return 0;
    }
    if (Obj_DrawSprite(c, body) < 0) return -1;
    return Obj_DrawSprite(c, gun);
}

int Obj_E029E_Tick(native_ctx_t* c, uint32_t obj) {
    Obj_SeedFromParams(c, obj, ROM_PART_RECORD);
    wr8(c, obj + ENEMY_COOLDOWN, RELEASE_FRAMES);
    wr32(c, obj + NEXT, LINK_NONE);
    wr8(c, obj + SUBSTATE, 1);
    Obj_SetState(c, obj, EMITTER_MAIN);
    return 0;
}

int Obj_E02C4_Tick(native_ctx_t* c, uint32_t obj) {
    const uint32_t body = rd32(c, obj + OBJ_PARENT);
    if (rd8(c, body + SUBSTATE) == 0) wr8(c, obj + SUBSTATE, 0);
    if (rd8(c, obj + SUBSTATE) != 0) {
        if (Timer8_ReachedZero(c, obj + ENEMY_COOLDOWN)) {
            if (rd8(c, body + SUBSTATE) == BODY_ESCAPING) {
                const uint32_t puff = Obj_Spawn(c, obj, PUFF_STATE_START, SHOT_GROUP_FIRST, GROUP_PAIR, 0);
                if (puff != OBJ_NONE) {
                    const uint32_t head = rd32(c, obj + NEXT);
                    wr8(c, puff + SUBSTATE, 1);
                    wr32(c, puff + PREV, obj);
                    wr32(c, puff + NEXT, head);
                    if (linked(head)) wr32(c, head + PREV, puff);
                    wr32(c, obj + NEXT, puff);
                }
            }
            wr8(c, obj + ENEMY_COOLDOWN, RELEASE_FRAMES);
        }
    }
    uint32_t puff = rd32(c, obj + NEXT);
    if (!linked(puff)) {
        if (rd8(c, obj + SUBSTATE) == 0) Obj_StartDying(c, obj);
        return 0;
    }
    for (uint32_t n = 0; linked(puff); n++) {
        if (n == WALK_CAP) return -1;
        if (rd8(c, puff + SUBSTATE) == 0) {  // its START has run
            wr32(c, puff + OBJ_Y, rd32(c, puff + OBJ_Y) - rd32(c, RAM_SCROLL_VEL_Y));
            if (Obj_DrawSprite(c, puff) < 0) return -1;
        }
        puff = rd32(c, puff + NEXT);
    }
    return 0;
}

int Obj_DF7EA_Tick(native_ctx_t* c, uint32_t obj) {
    Obj_0CEDE4(c, obj, PUFF_TRAIL_RECORD);
    Obj_SetAnim(c, obj, PUFF_LIST);
    const uint32_t body = rd32(c, rd32(c, obj + OBJ_PARENT) + OBJ_PARENT);
    wr32(c, obj + OBJ_X, rd32(c, body + OBJ_POS_X) - (4u << 16));
    wr32(c, obj + OBJ_Y, rd32(c, body + OBJ_POS_Y) - (12u << 16));
    const uint32_t e = PUFF_ANGLE - (Obj_Next4Way(c) & 15);
    wr32(c, obj + VEL_X, PUFF_SPEED * rd32(c, MOVE_STEP_X + 4 * e));
    wr32(c, obj + VEL_Y, PUFF_SPEED * rd32(c, MOVE_STEP_Y + 4 * e));
    Obj_SetState(c, obj, PUFF_MAIN);
    return 0;
}

int Obj_DF844_Tick(native_ctx_t* c, uint32_t obj) {
    wr32(c, obj + OBJ_X, rd32(c, obj + OBJ_X) + rd32(c, obj + VEL_X));
    wr32(c, obj + OBJ_Y, rd32(c, obj + OBJ_Y) + rd32(c, obj + VEL_Y));
    puff_step(c, obj);
    if (rd16(c, obj + OBJ_BEHAVIOUR_TIMER) != 0) return 0;
    const uint32_t prev = rd32(c, obj + PREV), next = rd32(c, obj + NEXT);
    wr32(c, prev + NEXT, next);
    if (linked(next)) wr32(c, next + PREV, prev);
    Obj_StartDying(c, obj);
    return 0;
}

TQ_WRAP_OBJ(0E0266, Obj_E0266_Tick)
TQ_WRAP_OBJ(0E0278, Obj_E0278_Tick)
TQ_WRAP_OBJ(0E029E, Obj_E029E_Tick)
TQ_WRAP_OBJ(0E02C4, Obj_E02C4_Tick)
TQ_WRAP_OBJ(0DF7EA, Obj_DF7EA_Tick)
TQ_WRAP_OBJ(0DF844, Obj_DF844_Tick)

namespace {

constexpr native_entry_t ROWS[] = {TQ_ROW_OBJ(0E0266), TQ_ROW_OBJ(0E0278), TQ_ROW_OBJ(0E029E),
                                   TQ_ROW_OBJ(0E02C4), TQ_ROW_OBJ(0DF7EA), TQ_ROW_OBJ(0DF844)};

}  // namespace

const tq_native_group_t tq_rows_obj_0E0266 = {"obj_0E0266", TQ_SUB_STAGE_ENEMIES_1, ROWS, std::size(ROWS), nullptr, 0};
