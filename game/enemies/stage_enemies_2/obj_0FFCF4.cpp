// The fragmenting target: a large object moved by its movement script and,
// for 10 frames after each hit, pushed by the curved motion. It can be hit
// only above the screen line y = 195, drops debris at random while its
// script allows, and breaks into five fragments when destroyed, when its
// companion (which draws it) signals with +6 = 3, when the vortex takes it
// high enough, or under the clear-all flag.
#include <array>

#include "game/core/collision.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/enemies/stage_enemies_1/enemy_common.h"
#include "game/enemies/stage_enemies_2/drop_emitters.h"
#include "game/enemies/stage_enemies_2/formation_attackers.h"
#include "game/enemies/stage_enemies_2/gun_pods.h"
#include "game/enemies/stage_enemies_2/obj_0FFCF4.h"
#include "native/tq_native_groups.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {

// Fields.
constexpr uint32_t SUB_STATE = OBJ_TIMER;  // byte +6
constexpr uint32_t DEBRIS_ON = OBJ_PLAYER_INDEX;  // u8, set by the movement script
constexpr uint32_t PUSH_FRAMES = OBJ_AUX;  // u8
constexpr uint32_t BOX_BOTTOM = 50;   // s16
constexpr attack_piece_t PIECES[ATTACK_PIECES] = {
    {0, 0, 135, 0}, {48, 0, 45, 1}, {0, 37, 225, 2}, {18, 38, 270, 3}, {44, 38, 315, 4}};

constexpr uint32_t POINTS = 4000;
constexpr int16_t VORTEX_LINE = 115;  // the vortex takes it only at or above this y
constexpr int16_t LEFT_EDGE = -96;
constexpr uint8_t PUSH_LENGTH = 10;
constexpr int16_t HIT_LINE = 195, FLASH_LINE = 130, HIGH_BOX_BOTTOM = 65, BOX_HEIGHT_BELOW = 7;
constexpr uint8_t DEBRIS_CHANCE = 150;  // a random byte at least this drops debris
constexpr int16_t DEBRIS_OFFSET = 40;

// The break-up comes last in every frame that takes it: its sound cannot be undone.
void break_up(native_ctx_t* c, uint32_t obj) { Attack_BreakUp(c, obj, FRAG_TARGET_FRAGMENT, PIECES); }

// After a hit the curved motion pushes it for a while.
int push(native_ctx_t* c, uint32_t obj) {
    switch (rd8(c, obj + SUB_STATE)) {
        case TARGET_IDLE:
            if (rd8(c, obj + OBJ_HIT_BY) != 0) {
                wr8(c, obj + PUSH_FRAMES, PUSH_LENGTH);
                wr8(c, obj + SUB_STATE, TARGET_PUSHED);
            }
            return 0;
        case TARGET_PUSHED: return Attack_Shake(c, obj);
        default: return -1;
    }
}

}  // namespace

int Obj_FFCF4_Tick(native_ctx_t* c, uint32_t obj) {
    if (s16at(c, obj + OBJ_POS_Y) <= VORTEX_LINE && Obj_InVortex(c, obj)) {
        wr8(c, obj + OBJ_COLOUR, rd8(c, obj + OBJ_BASE_COLOUR));
        Obj_RelayTimer(c, POINTS);
        break_up(c, obj);
        return 0;
    }
    if (rd8(c, obj + SUB_STATE) == TARGET_BREAK_UP) {
        break_up(c, obj);
        return 0;
    }
    if (int32_t(rd32(c, obj + OBJ_HP)) <= 0) {
        Obj_0D0E04(c, obj, POINTS);
        break_up(c, obj);
        return 0;
    }
    if (Enemy_ClearAll(c)) {
        break_up(c, obj);
        return 0;
    }
    if (s16at(c, obj + OBJ_POS_X) < LEFT_EDGE) {
        wr8(c, obj + SUB_STATE, TARGET_ENDED);
        Obj_StartDying(c, obj);
        return 0;
    }
    Pod_Scroll(c, obj, OBJ_POS_X, false);
    if (Enemy_StepScript(c, nullptr, obj, FRAG_TARGET_RECORD) < 0) return -1;
    wr32(c, obj + OBJ_X, rd32(c, obj + OBJ_POS_X));
    wr32(c, obj + OBJ_Y, rd32(c, obj + OBJ_POS_Y));
    if (push(c, obj) < 0) return -1;

    // Hit only above the line; the box ends at it, and the flash shows only higher up.
    const int16_t y = s16at(c, obj + OBJ_Y);
    if (int16_t(y + BOX_HEIGHT_BELOW) <= HIT_LINE) {
        if (y < FLASH_LINE) {
            Obj_BlinkColour(c, obj);
            wr16(c, obj + BOX_BOTTOM, uint16_t(HIGH_BOX_BOTTOM));
        } else {
            wr16(c, obj + BOX_BOTTOM, uint16_t(HIT_LINE - y));
        }
        Obj_0D0DC2(c, obj);
    }
    if (rd8(c, obj + DEBRIS_ON) != 0 && (Obj_Next4Way(c) & 0xFF) >= DEBRIS_CHANCE) {
        const uint32_t debris = Obj_Spawn(c, obj, FRAG_TARGET_DEBRIS, ENEMY_GROUP_FIRST, GROUP_PAIR, 0);
        if (debris != OBJ_NONE) Attack_PlaceAt(c, debris, obj, DEBRIS_OFFSET, false);
    }
    return 0;
}

TQ_WRAP_OBJ(0FFCF4, Obj_FFCF4_Tick)

namespace {

constexpr native_entry_t ROWS[] = {TQ_ROW_OBJ(0FFCF4)};

}  // namespace

const tq_native_group_t tq_rows_obj_0FFCF4 = {"obj_0FFCF4", TQ_SUB_STAGE_ENEMIES_2, ROWS, std::size(ROWS), nullptr, 0};
