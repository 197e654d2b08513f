// The riding pod. Its carrier's state byte +6 rules it: above 2 it lets the
// pod go, at 0 (the carrier is gone) the pod blows up with it, unless it has
// already dropped out of sight.
#include "game/enemies/stage_enemies_3/obj_104EFA.h"

#include <array>

#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/obj_shared.h"
#include "game/core/sprite.h"
#include "game/enemies/stage_enemies_1/enemy_common.h"
#include "game/enemies/stage_enemies_1/ground_guns.h"
#include "game/objects/obj_0D901A.h"
#include "game/objects/obj_0DC076.h"
#include "native/tq_native_groups.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {

constexpr uint32_t POD_SCRIPT = 0x105160, POD_LIST = 0x105196;
constexpr uint32_t SPINNER_FRAMES = 0x105150;  // u32 frame by phase
constexpr uint32_t FLASH_FRAME = 0x02B458, FLASH_FIRING_FRAME = 0x02B460;
constexpr uint32_t SHOT_LAUNCH = 16;  // words of the shot

enum : uint32_t {
    POD_STATE = OBJ_TIMER,      // byte +6, below
    POD_SPIN_PHASE = 34,        // u8 0..3
    POD_SPIN_TIMER = OBJ_AUX,   // u8 frames to the next phase
    CARRIER_STATE = OBJ_TIMER,  // byte +6: 0 gone, above 2 lets the pod go
};
enum : uint8_t { RIDING_IN, RIDING_FIRING, DETACHED, GONE };

constexpr uint8_t SPIN_PERIOD = 10, SPIN_PHASES = 4;
constexpr uint8_t CARRIER_LETS_GO = 2;
constexpr int16_t RIDE_DY = 24, FIRING_X = 300, BOTTOM_Y = 240;
constexpr uint16_t SHOT_DOWN = 180;
constexpr uint16_t FIRE_MARK = 0x8000;  // in the entry's fire word: fire, and the second flash

uint32_t carrier_of(native_ctx_t* c, uint32_t pod) { return rd32(c, pod + OBJ_PARENT); }
uint16_t fire_word(native_ctx_t* c, uint32_t pod) { return rd16(c, pod + OBJ_FIRE_POINT); }

// The pod 24 pixels below its carrier, in its colour.
uint32_t follow_parent(native_ctx_t* c, uint32_t pod) {
    const uint32_t carrier = carrier_of(c, pod);
    wr8(c, pod + OBJ_COLOUR, rd8(c, carrier + OBJ_COLOUR));
    wr32(c, pod + OBJ_X, rd32(c, carrier + OBJ_X));
    wr32(c, pod + OBJ_Y, rd32(c, carrier + OBJ_Y));
    add_word(c, pod + OBJ_Y, RIDE_DY);
    return carrier;
}

// From now on the pod flies its own script from where it rode.
void detach(native_ctx_t* c, uint32_t pod) {
    wr32(c, pod + OBJ_POS_X, rd32(c, pod + OBJ_X));
    wr32(c, pod + OBJ_POS_Y, rd32(c, pod + OBJ_Y));
    wr8(c, pod + OBJ_COLOUR, 0);
    wr8(c, pod + POD_STATE, DETACHED);
}

void fire_down(native_ctx_t* c, uint32_t pod) {
    const uint32_t shot = Obj_Spawn(c, pod, SHOT_STATE_HEAVY, SHOT_GROUP_FIRST, GROUP_PAIR, 0);
    if (shot == OBJ_NONE) return;
    wr32(c, shot + OBJ_X, rd32(c, pod + OBJ_X));
    wr32(c, shot + OBJ_Y, rd32(c, pod + OBJ_Y));
    add_word(c, shot + OBJ_X, 15);
    add_word(c, shot + OBJ_Y, 34);
    wr16(c, shot + MOVE_HEADING, SHOT_DOWN);
    wr16(c, shot + SHOT_LAUNCH, 0);
}

int draw_frame(native_ctx_t* c, uint32_t pod, uint32_t frame) {
    wr32(c, pod + OBJ_FRAME, frame);
    return Obj_DrawSprite(c, pod);
}

// The carrier, the pod, the flash below its gun on marked frames and the
// spinning part; the pod's frame and place are put back afterwards, its
// place by way of +58/+62, which a detached pod's script has just set to it.
int draw_all(native_ctx_t* c, uint32_t pod) {
    if (Obj_DrawSprite(c, carrier_of(c, pod)) < 0 || Obj_DrawSprite(c, pod) < 0) return -1;
    const uint32_t frame = rd32(c, pod + OBJ_FRAME);
    wr32(c, pod + OBJ_POS_X, rd32(c, pod + OBJ_X));
    wr32(c, pod + OBJ_POS_Y, rd32(c, pod + OBJ_Y));
    add_word(c, pod + OBJ_X, 3);
    add_word(c, pod + OBJ_Y, 27);
    const uint16_t fire = fire_word(c, pod);
    if (fire != 0 && draw_frame(c, pod, fire & FIRE_MARK ? FLASH_FIRING_FRAME : FLASH_FRAME) < 0) return -1;
    add_word(c, pod + OBJ_X, -6);
    add_word(c, pod + OBJ_Y, -28);
    if (Timer8_ReachedZero(c, pod + POD_SPIN_TIMER)) {
        wr8(c, pod + POD_SPIN_TIMER, SPIN_PERIOD);
        wr8(c, pod + POD_SPIN_PHASE, uint8_t((rd8(c, pod + POD_SPIN_PHASE) + 1) & (SPIN_PHASES - 1)));
    }
    if (draw_frame(c, pod, rd32(c, SPINNER_FRAMES + 4u * rd8(c, pod + POD_SPIN_PHASE))) < 0) return -1;
    wr32(c, pod + OBJ_FRAME, frame);
    wr32(c, pod + OBJ_X, rd32(c, pod + OBJ_POS_X));
    wr32(c, pod + OBJ_Y, rd32(c, pod + OBJ_POS_Y));
    return 0;
}

}  // namespace

int Obj_104EFA_Tick(native_ctx_t* c, uint32_t obj) {
    Obj_InitMover(c, obj, ROM_SHARED_RECORD);
    Obj_StartScript(c, obj, POD_SCRIPT);
    Obj_SetAnim(c, obj, POD_LIST);
    wr8(c, obj + POD_SPIN_TIMER, SPIN_PERIOD);
    Obj_SetState(c, obj, RIDING_POD_STATE_MAIN);
    return 0;
}

int Obj_104F26_Tick(native_ctx_t* c, uint32_t obj) {
    const uint8_t state = rd8(c, obj + POD_STATE);
    if (rd8(c, carrier_of(c, obj) + CARRIER_STATE) == 0) {
        // A pod that has dropped out of sight just goes.
        if (state != GONE) Ground_Explode(c, obj, EXPL_STATE_SILENT, 20, 24, 0, 0);
        Obj_StartDying(c, obj);
        return 0;
    }
    if (state > GONE) return -1;
    Obj_StepScript(c, obj);
    switch (state) {
    case RIDING_IN:
    case RIDING_FIRING: {
        const uint32_t carrier = follow_parent(c, obj);
        if (rd8(c, carrier + CARRIER_STATE) > CARRIER_LETS_GO) {
            detach(c, obj);
        } else if (state == RIDING_IN) {
            if (s16at(c, obj + OBJ_X) <= FIRING_X) wr8(c, obj + POD_STATE, RIDING_FIRING);
        } else if (fire_word(c, obj) & FIRE_MARK) {
            fire_down(c, obj);
        }
        break;
    }
    case DETACHED:
        if (Enemy_StepScript(c, nullptr, obj, ROM_SHARED_RECORD) < 0) return -1;
        wr32(c, obj + OBJ_X, rd32(c, obj + OBJ_POS_X));
        wr32(c, obj + OBJ_Y, rd32(c, obj + OBJ_POS_Y));
        if (s16at(c, obj + OBJ_Y) >= BOTTOM_Y) wr8(c, obj + POD_STATE, GONE);
        break;
    default:
        break;
    }
    return draw_all(c, obj);
}

TQ_WRAP_OBJ(104EFA, Obj_104EFA_Tick)
TQ_WRAP_OBJ(104F26, Obj_104F26_Tick)

namespace {

constexpr native_entry_t ROWS[] = {TQ_ROW_OBJ(104EFA), TQ_ROW_OBJ(104F26)};

}  // namespace

const tq_native_group_t tq_rows_obj_104EFA = {"obj_104EFA", TQ_SUB_STAGE_ENEMIES_3, ROWS, std::size(ROWS), nullptr, 0};
