// The block column: an invisible controller spawns a block at its own place
// whenever the newest block has fallen far enough below it, and draws the
// whole column; each block falls until it rests on the block below it or
// reaches the bottom line. The blocks form a list from the controller down.
#include <array>

#include "game/core/collision.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/sprite.h"
#include "game/enemies/stage_enemies_1/enemy_common.h"
#include "game/enemies/stage_enemies_2/drop_emitters.h"
#include "game/enemies/stage_enemies_2/gun_pods.h"
#include "game/enemies/stage_enemies_2/obj_0FF3E4.h"
#include "game/objects/obj_0DC076.h"
#include "native/tq_native_groups.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {

constexpr uint32_t BLOCK_START = 0x0FF4A8, BLOCK_MAIN = 0x0FF4E0;
constexpr uint32_t BLOCK_RECORD = 0x0FF5E8;

// +6 (u8): the controller sets it when it ends; a block holds 1 from its
// spawn until its START has run.
constexpr uint32_t ENDED = OBJ_TIMER;  // byte +6

constexpr int16_t LEFT_EDGE = -16;
constexpr int16_t SPAWN_DROP = 25;   // the newest block this far below the controller makes room
constexpr int16_t BOTTOM_LINE = 217;
constexpr uint16_t REST_GAP = 16;    // a block rests this close above the one below
constexpr int16_t FALL = 2;
constexpr uint32_t BLOCK_POINTS = 100;
// More links than the pool has records: the column is broken.
constexpr uint32_t COLUMN_CAP = OBJ_GROUPS * OBJ_PER_GROUP;

void end_controller(native_ctx_t* c, uint32_t obj) {
    wr8(c, obj + ENDED, 1);
    Obj_StartDying(c, obj);
}

void add_block(native_ctx_t* c, uint32_t controller) {
    const uint32_t newest = rd32(c, controller + BLOCK_BELOW);
    const uint32_t block = Obj_Spawn(c, controller, BLOCK_START, ENEMY_GROUP_FIRST, GROUP_PAIR, 0);
    if (block == OBJ_NONE) return;
    wr8(c, block + ENDED, 1);
    wr32(c, block + BLOCK_ABOVE, controller);
    wr32(c, block + BLOCK_BELOW, newest);
    wr32(c, controller + BLOCK_BELOW, block);
    if (newest != BLOCK_NONE) wr32(c, newest + BLOCK_ABOVE, block);
}

// Takes the block out of the column.
void unlink(native_ctx_t* c, uint32_t block) {
    const uint32_t above = rd32(c, block + BLOCK_ABOVE), below = rd32(c, block + BLOCK_BELOW);
    wr32(c, above + BLOCK_BELOW, below);
    if (below != BLOCK_NONE) wr32(c, below + BLOCK_ABOVE, above);
}

void explode(native_ctx_t* c, uint32_t block) {
    Pod_Explosion(c, block, EXPL_STATE_BREAK_UP_SCROLLED, 8, 8, 0, 0);
    unlink(c, block);
    Obj_StartDying(c, block);
}

}  // namespace

int Obj_FF3E4_Tick(native_ctx_t* c, uint32_t obj) {
    if (Enemy_ClearAll(c)) {
        end_controller(c, obj);
        return 0;
    }
    Pod_Scroll(c, obj, OBJ_X, true);
    if (s16at(c, obj + OBJ_X) < LEFT_EDGE) {
        end_controller(c, obj);
        return 0;
    }
    const uint32_t newest = rd32(c, obj + BLOCK_BELOW);
    if (newest == BLOCK_NONE ||
        (rd8(c, newest + ENDED) == 0 && s16(rd16(c, newest + OBJ_Y) - rd16(c, obj + OBJ_Y)) > SPAWN_DROP))
        add_block(c, obj);
    // The blocks neither scroll nor draw themselves.
    uint32_t block = rd32(c, obj + BLOCK_BELOW);
    for (uint32_t n = 0; block != BLOCK_NONE; n++) {
        if (n == COLUMN_CAP) return -1;
        if (rd8(c, block + ENDED) == 0) {
            Pod_Scroll(c, block, OBJ_X, true);
            if (Obj_DrawSprite(c, block) < 0) return -1;
        }
        block = rd32(c, block + BLOCK_BELOW);
    }
    return 0;
}

int Obj_FF4A8_Tick(native_ctx_t* c, uint32_t obj) {
    Obj_InitMover(c, obj, BLOCK_RECORD);
    Obj_StartBehaviour(c, obj, BLOCK_BEHAVIOUR);
    const uint32_t controller = rd32(c, obj + OBJ_PARENT);
    wr32(c, obj + OBJ_X, rd32(c, controller + OBJ_X));
    wr32(c, obj + OBJ_Y, rd32(c, controller + OBJ_Y));
    wr8(c, obj + OBJ_COLL_FLAGS, uint8_t((rd8(c, obj + OBJ_COLL_FLAGS) & ~0x02) | 0x04));
    Obj_SetState(c, obj, BLOCK_MAIN);
    return 0;
}

int Obj_FF4E0_Tick(native_ctx_t* c, uint32_t obj) {
    if (Enemy_ClearAll(c)) {
        explode(c, obj);
        return 0;
    }
    if (rd8(c, rd32(c, obj + OBJ_PARENT) + ENDED) != 0) {
        Obj_StartDying(c, obj);
        return 0;
    }
    if (Obj_InVortex(c, obj)) {
        wr8(c, obj + OBJ_COLOUR, rd8(c, obj + OBJ_BASE_COLOUR));
        Obj_RelayTimer(c, BLOCK_POINTS);
        unlink(c, obj);
        return Obj_0CEF0E(c, obj) < 0 ? -1 : 0;
    }
    if (int32_t(rd32(c, obj + OBJ_HP)) <= 0) {
        Obj_0D0E04(c, obj, BLOCK_POINTS);
        explode(c, obj);
        return 0;
    }
    if (s16at(c, obj + OBJ_Y) < BOTTOM_LINE) {
        const uint32_t below = rd32(c, obj + BLOCK_BELOW);
        if (below == BLOCK_NONE || uint16_t(rd16(c, below + OBJ_Y) - rd16(c, obj + OBJ_Y)) > REST_GAP)
            add_word(c, obj + OBJ_Y, FALL);
    }
    Obj_StepScript(c, obj);
    Obj_0D0DC2(c, obj);
    Obj_BlinkColour(c, obj);
    return 0;
}

TQ_WRAP_OBJ(0FF3E4, Obj_FF3E4_Tick)
TQ_WRAP_OBJ(0FF4A8, Obj_FF4A8_Tick)
TQ_WRAP_OBJ(0FF4E0, Obj_FF4E0_Tick)

namespace {

constexpr native_entry_t ROWS[] = {TQ_ROW_OBJ(0FF3E4), TQ_ROW_OBJ(0FF4A8), TQ_ROW_OBJ(0FF4E0)};

}  // namespace

const tq_native_group_t tq_rows_obj_0FF3E4 = {"obj_0FF3E4", TQ_SUB_STAGE_ENEMIES_2, ROWS, std::size(ROWS), nullptr, 0};
