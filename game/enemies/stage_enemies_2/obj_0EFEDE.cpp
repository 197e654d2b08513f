// The kind-driven flyer: its kind picks the mover record its script moves
// by; it aims until a shot is due (which the interpreter fires), then leaves
// along one of two exit scripts chosen at random. Destroyed it throws two
// fragments; its group pays 30000.
#include <array>

#include "game/core/collision.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/obj_script10.h"
#include "game/core/obj_shared.h"
#include "game/core/sprite.h"
#include "game/enemies/stage_enemies_1/enemy_common.h"
#include "game/enemies/stage_enemies_1/ground_guns.h"
#include "game/enemies/stage_enemies_2/leaping_formations.h"
#include "game/enemies/stage_enemies_2/obj_0EFEDE.h"
#include "game/objects/obj_0D901A.h"
#include "game/objects/obj_0DC076.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {

constexpr uint32_t RECORD_SIZE = 56;
constexpr uint8_t LAST_KIND = 5;
constexpr uint32_t EXIT_A = 0x0F043E, EXIT_B = 0x0F045C;
constexpr uint32_t FIRE_POINT = 0x0F075A;
constexpr uint32_t POINTS = 3000, BONUS = 30000;
constexpr uint32_t SPAWN_KIND = 16;   // u8 left by the spawner
constexpr uint32_t SPAWN_ANGLE = 54;  // u16 left by the spawner
constexpr uint32_t KIND = 34;
enum : uint8_t { AIMING = 0, CHOOSE_EXIT = 1, EXITING = 2 };
constexpr int16_t EXIT_LEFT = -80, EXIT_RIGHT = 320, EXIT_TOP = -80, EXIT_BOTTOM = 232;
constexpr int16_t FRAGMENT_SPREAD = 40;
constexpr uint32_t FORTY_PIXELS = 0x280000;

// Each turn folds on its own side only: a word already past 359 stays past it.
uint16_t turned_down(uint16_t a, int32_t by) { return uint16_t(int32_t(a) - by < 0 ? int32_t(a) - by + 360 : int32_t(a) - by); }
uint16_t turned_up(uint16_t a, int32_t by) { return uint16_t(int32_t(a) + by >= 360 ? int32_t(a) + by - 360 : int32_t(a) + by); }

bool fragment(native_ctx_t* c, uint32_t obj, bool up) {
    const uint32_t f = Obj_Spawn(c, obj, SHOT_STATE_FRAGMENT, SHOT_GROUP_FIRST, GROUP_PAIR, 0);
    if (f == OBJ_NONE) return false;
    wr32(c, f + OBJ_X, rd32(c, obj + OBJ_X) + FORTY_PIXELS);
    wr32(c, f + OBJ_Y, rd32(c, obj + OBJ_Y) + FORTY_PIXELS);
    wr16(c, f + MOVE_SPEED, uint16_t(rd16(c, obj + MOVE_SPEED) + 2));
    const uint16_t heading = rd16(c, obj + MOVE_HEADING);
    wr16(c, f + MOVE_HEADING, up ? turned_up(heading, FRAGMENT_SPREAD) : turned_down(heading, FRAGMENT_SPREAD));
    return true;
}

void dies(native_ctx_t* c, uint32_t obj) {
    Ground_Explode(c, obj, EXPL_STATE_DESTROYED_SPREAD, 40, 40, rd16(c, obj + MOVE_HEADING), rd16(c, obj + MOVE_SPEED));
    if (Enemy_CountDown(c, obj, 1)) {
        if (Enemy_ClearAll(c)) {
            Obj_StartDying(c, obj);
            return;
        }
        wr16(c, obj + OBJ_X, uint16_t(rd16(c, obj + OBJ_X) + 24));
        wr16(c, obj + OBJ_Y, uint16_t(rd16(c, obj + OBJ_Y) + 24));
        Obj_0D0E04(c, obj, BONUS);
        Obj_Spawn(c, obj, OBJ_STATE_SCORE_POPUP, ITEM_GROUP, 1, BONUS);
    }
    Obj_0CEE48(c, obj);
}

// The script's decode and motion by the kind's record; negative when a kind
// without a record has a step to move by, or a step declines.
int step_script(native_ctx_t* c, uint32_t obj) {
    const uint8_t flags = rd8(c, obj + OBJ_FLAGS);
    wr8(c, obj + OBJ_FLAGS, flags & ~OBJ_FL_STEP_DONE);
    if ((flags & OBJ_FL_STEP_DONE) && ObjScript_CF1E4(c, obj) < 0) return -1;
    if (rd8(c, obj + OBJ_ANGLE) == 0) return 0;
    const uint8_t kind = rd8(c, obj + KIND);
    if (kind > LAST_KIND) return -1;
    native_regs_t scratch{};
    return ObjScript_CF4B8_Regs(c, &scratch, obj, KIND_FLYER_RECORDS + RECORD_SIZE * kind);
}

}  // namespace

int Obj_EFEDE_Tick(native_ctx_t* c, uint32_t obj) {
    Obj_SeedFromParams(c, obj, KIND_FLYER_RECORDS);
    wr8(c, obj + KIND, rd8(c, obj + SPAWN_KIND));
    Obj_ClassColour(c, obj);
    wr32(c, obj + OBJ_SCRIPT, KIND_FLYER_SCRIPT);
    wr8(c, obj + OBJ_FLAGS, rd8(c, obj + OBJ_FLAGS) | OBJ_FL_STEP_DONE);
    Obj_ResetAnimKey(c, obj);
    wr32(c, obj + OBJ_FIRE_POINT, FIRE_POINT);
    wr16(c, obj + MOVE_HEADING, turned_down(rd16(c, obj + SPAWN_ANGLE), 180));
    wr8(c, obj + OBJ_COLL_FLAGS, uint8_t((rd8(c, obj + OBJ_COLL_FLAGS) & 0xF9) | 0x04));
    Obj_SetState(c, obj, KIND_FLYER_MAIN);
    return 0;
}

int Obj_EFF34_Tick(native_ctx_t* c, uint32_t obj) {
    if (int32_t(rd32(c, obj + OBJ_HP)) <= 0) {
        Obj_0D0E04(c, obj, POINTS);
        // The second fragment only follows a first that found room.
        if (fragment(c, obj, false)) fragment(c, obj, true);
        dies(c, obj);
        return 0;
    }
    if (Enemy_ClearAll(c)) {
        dies(c, obj);
        return 0;
    }
    wr32(c, obj + OBJ_POS_Y, rd32(c, obj + OBJ_POS_Y) - rd32(c, RAM_SCROLL_VEL_Y));
    if (step_script(c, obj) < 0) return -1;
    wr32(c, obj + OBJ_X, rd32(c, obj + OBJ_POS_X));
    wr32(c, obj + OBJ_Y, rd32(c, obj + OBJ_POS_Y));
    switch (rd8(c, obj + GROUND_SUBSTATE)) {
    case AIMING:
        // A due shot is fired by the interpreter.
        Obj_AimAtPlayers(c, obj, KIND_FLYER_RECORDS);
        if (rd8(c, obj + ENEMY_COOLDOWN) != 0) return -1;
        break;
    case CHOOSE_EXIT:
        Obj_StartScript(c, obj, (Obj_Next4Way(c) & 0x80) ? EXIT_B : EXIT_A);
        wr8(c, obj + GROUND_SUBSTATE, EXITING);
        break;
    case EXITING: {
        const int16_t x = s16at(c, obj + OBJ_X), y = s16at(c, obj + OBJ_Y);
        if (x < EXIT_LEFT || x > EXIT_RIGHT || y < EXIT_TOP || y > EXIT_BOTTOM)
            wr8(c, obj + OBJ_FLAGS, rd8(c, obj + OBJ_FLAGS) | OBJ_FL_OFFSCREEN);
        break;
    }
    default: return -1;
    }
    if (rd8(c, obj + OBJ_FLAGS) & OBJ_FL_OFFSCREEN) {
        Enemy_Escape(c, obj, 1);
        return 0;
    }
    Obj_SetAnimByDir(c, obj, KIND_FLYER_DIRECTION_ANIMS, rd16(c, obj + MOVE_HEADING));
    Obj_StepScript(c, obj);
    Obj_0D0DC2(c, obj);
    Obj_BlinkColour(c, obj);
    if (Obj_DrawSprite(c, obj) < 0) return -1;
    if (!Obj_InVortex(c, obj)) return 0;
    // The catch itself is the interpreter's.
    return -1;
}

TQ_WRAP_OBJ(0EFEDE, Obj_EFEDE_Tick)
TQ_WRAP_OBJ(0EFF34, Obj_EFF34_Tick)

namespace {

constexpr native_entry_t ROWS[] = {TQ_ROW_OBJ(0EFEDE), TQ_ROW_OBJ(0EFF34)};

}  // namespace

const tq_native_group_t tq_rows_obj_0EFEDE = {"obj_0EFEDE", TQ_SUB_STAGE_ENEMIES_2, ROWS, std::size(ROWS), nullptr, 0};
