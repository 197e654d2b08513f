// The gun carrier's small parts: the muzzle flash that follows the gun while
// it fires, the hit-box part that passes its hits on to the carrier, and the
// two decorations shown while the carrier is intact or wrecked. Each part has
// the carrier at +8 and goes when the carrier's sub-state says so.
#include "game/core/collision.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/sprite.h"
#include "game/enemies/stage_enemies_1/enemy_common.h"
#include "game/enemies/stage_enemies_2/gun_carrier.h"
#include "game/enemies/stage_enemies_2/gun_pods.h"
#include "game/enemies/stage_enemies_2/obj_0F7398.h"
#include "native/vqmem_shim.h"

namespace {

constexpr uint32_t FLASH_MAIN = 0x0F73F0;
constexpr uint32_t FLASH_ROWS = 0x0F743E;  // {s16 dx, s16 dy, u32 animation}
constexpr uint32_t HITBOX_REC = 0x0F75D2 - MOVER_HP;
constexpr uint32_t WRECK_OFFSETS = 0x0F766E;  // per variant: {s16 dx, s16 dy} by carrier sub-state
constexpr uint32_t WRECK_TABLE = 0x0F76E6;
constexpr uint32_t INTACT_TABLE = 0x0F7766;

// A follower's offset from the carrier, kept where the flash keeps it.
enum : uint32_t { FOLLOW_DX = 80, FOLLOW_DY = 84, DECOR_VARIANT = 18 };

constexpr uint8_t HITBOX_FLAGS = 0x04;  // takes damage, preferred homing target
constexpr uint32_t HITBOX_HP = 15u << 16;
constexpr int16_t HITBOX_DX = 36, HITBOX_DY = 34, HITBOX_DY_BROKEN = 26;
constexpr uint8_t INTACT_LAST = 3, GONE = 9, BROKEN_PAST = 5;

uint32_t carrier_of(native_ctx_t* c, uint32_t obj) { return rd32(c, obj + OBJ_PARENT); }
uint8_t carrier_sub(native_ctx_t* c, uint32_t obj) { return rd8(c, carrier_of(c, obj) + CARRIER_SUB); }
bool intact(uint8_t s) { return s >= 1 && s <= INTACT_LAST; }

// At the carrier's position plus (dx, dy) pixels.
void place(native_ctx_t* c, uint32_t obj, int16_t dx, int16_t dy) {
    const uint32_t carrier = carrier_of(c, obj);
    wr32(c, obj + OBJ_X, rd32(c, carrier + OBJ_X));
    wr32(c, obj + OBJ_Y, rd32(c, carrier + OBJ_Y));
    add_word(c, obj + OBJ_X, dx);
    add_word(c, obj + OBJ_Y, dy);
}

int follow_and_draw(native_ctx_t* c, uint32_t obj) {
    place(c, obj, s16at(c, obj + FOLLOW_DX), s16at(c, obj + FOLLOW_DY));
    return Obj_DrawSprite(c, obj);
}

}  // namespace

// The carrier wrote its muzzle select word into +16: -1 picks row 0.
int Obj_F7398_Tick(native_ctx_t* c, uint32_t obj) {
    Obj_0CEDE4(c, obj, ROM_RECORD_0F8214);
    const uint16_t n = uint16_t(~rd16(c, obj + OBJ_FRAME));
    const uint32_t row = FLASH_ROWS + 8u * n;
    wr16(c, obj + FOLLOW_DX, rd16(c, row));
    wr16(c, obj + FOLLOW_DY, rd16(c, row + 2));
    Obj_SetAnim(c, obj, rd32(c, row + 4));
    if (follow_and_draw(c, obj) < 0) return -1;
    Obj_SetState(c, obj, FLASH_MAIN);
    return 0;
}

int Obj_F73F0_Tick(native_ctx_t* c, uint32_t obj) {
    Obj_StepScript(c, obj);
    if (rd16(c, obj + OBJ_BEHAVIOUR_TIMER) != 0 && intact(carrier_sub(c, obj))) return follow_and_draw(c, obj);
    Obj_StartDying(c, obj);
    return 0;
}

int Obj_F752E_Tick(native_ctx_t* c, uint32_t obj) {
    Obj_0CEDE4(c, obj, HITBOX_REC);
    wr8(c, obj + OBJ_COLL_FLAGS, HITBOX_FLAGS);
    Obj_SetState(c, obj, CARRIER_PART_HITBOX_MAIN);
    return 0;
}

// Hits on the part are the carrier's: its hit points run out at once.
int Obj_F754C_Tick(native_ctx_t* c, uint32_t obj) {
    const uint32_t carrier = carrier_of(c, obj);
    const uint8_t s = rd8(c, carrier + CARRIER_SUB);
    if (s == 0 || s == GONE) {
        Obj_StartDying(c, obj);
        return 0;
    }
    if (int32_t(rd32(c, obj + OBJ_HP)) <= 0) {
        wr32(c, obj + OBJ_HP, HITBOX_HP);
        wr32(c, carrier + OBJ_HP, 0);
        wr32(c, carrier + OBJ_HIT_PARTNER, rd32(c, obj + OBJ_HIT_PARTNER));
    }
    if (const uint8_t hit = rd8(c, obj + OBJ_HIT_BY)) {
        wr8(c, carrier + OBJ_HIT_BY, hit);
        wr8(c, obj + OBJ_HIT_BY, 0);
    }
    place(c, obj, HITBOX_DX, s > BROKEN_PAST ? HITBOX_DY_BROKEN : HITBOX_DY);
    Coll_AddTarget(c, obj);
    Coll_AddHazard(c, obj);
    return 0;
}

int Obj_F75DE_Tick(native_ctx_t* c, uint32_t obj) {
    wr32(c, obj + OBJ_PARAM, rd32(c, WRECK_OFFSETS + 4u * rd16(c, obj + DECOR_VARIANT)));
    Obj_0CEDE4(c, obj, ROM_RECORD_0F8214);
    Obj_StartBehaviour(c, obj, WRECK_TABLE);
    wr16(c, obj + OBJ_BEHAVIOUR_TIMER, uint16_t((Obj_Next4Way(c) & 7) + 1));
    Obj_SetState(c, obj, CARRIER_PART_WRECK_MAIN);
    return 0;
}

// Shown at an offset per carrier sub-state once the carrier breaks apart;
// the carrier draws it.
int Obj_F7618_Tick(native_ctx_t* c, uint32_t obj) {
    wr8(c, obj + CARRIER_SUB, 0);
    const uint8_t s = carrier_sub(c, obj);
    if (s == 0) {
        Obj_StartDying(c, obj);
        return 0;
    }
    if (intact(s) || s == GONE) return 0;
    wr8(c, obj + CARRIER_SUB, 1);
    const uint32_t pair = rd32(c, obj + OBJ_PARAM) + 4u * s;
    place(c, obj, s16at(c, pair), s16at(c, pair + 2));
    Obj_StepScript(c, obj);
    return 0;
}

int Obj_F7722_Tick(native_ctx_t* c, uint32_t obj) {
    Obj_0CEDE4(c, obj, ROM_RECORD_0F8214);
    Obj_StartBehaviour(c, obj, INTACT_TABLE);
    Obj_SetState(c, obj, CARRIER_PART_INTACT_MAIN);
    return 0;
}

int Obj_F773E_Tick(native_ctx_t* c, uint32_t obj) {
    wr8(c, obj + CARRIER_SUB, 0);
    const uint8_t s = carrier_sub(c, obj);
    if (s == 0) {
        Obj_StartDying(c, obj);
        return 0;
    }
    if (intact(s)) {
        wr8(c, obj + CARRIER_SUB, 1);
        Obj_StepScript(c, obj);
    }
    return 0;
}
