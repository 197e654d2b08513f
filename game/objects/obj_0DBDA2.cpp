/*
 * Runs short effect animations as pairs of object states: a start state sets the sprite up, draws
 * it once and names the tick state that follows. The four starts share one routine and differ only
 * in a constant row of settings. Three tick states hand their work to Expl_Tick; the fourth steps
 * the table itself and moves with the scroll alone. Position, table cursor and timer live in the
 * object's own fields, so they carry from one tick to the next.
 */
#include <array>

#include "game/objects/obj_0DBDA2.h"

#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/sounds.h"
#include "game/core/sprite.h"
#include "game/objects/obj_0DC076.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {

constexpr uint16_t NO_SOUND = 0;

struct ImpactStart {
    bool follows_parent;  // takes the parent's position and velocity
    uint32_t table;
    bool scroll_x;
    uint16_t sound;       // after the draw; the alternative set adds 83
    // This tick state must make the same x scroll choice as scroll_x, or the sprite's sideways
    // motion would change after its first frame.
    uint32_t next;
};

constexpr ImpactStart START_DBDA2{true, IMPACT_TABLE_SMALL, false, NO_SOUND, 0x0DBDE8};
constexpr ImpactStart START_DBE98{true, IMPACT_TABLE_SMALL, true, NO_SOUND, 0x0DBEE6};
constexpr ImpactStart START_DBF16{true, IMPACT_TABLE_BURST, false, SOUND_DESTROYED, 0x0DBF70};
constexpr ImpactStart START_DC008{false, IMPACT_TABLE_BURST, true, NO_SOUND, 0x0DC03A};

void sub_scroll(native_ctx_t* c, uint32_t obj, bool x) {
    if (x) wr32(c, obj + OBJ_X, rd32(c, obj + OBJ_X) - rd32(c, RAM_SCROLL_VEL));
    wr32(c, obj + OBJ_Y, rd32(c, obj + OBJ_Y) - rd32(c, RAM_SCROLL_VEL + 4));
}

int impact_start(native_ctx_t* c, uint32_t obj, const ImpactStart& k) {
    if (k.follows_parent) {
        const uint32_t parent = rd32(c, obj + OBJ_PARENT);
        // Expl_Tick later adds the two WORLD fields to the position, so here they are copied as a
        // velocity.
        for (const uint32_t f : {uint32_t(OBJ_X), uint32_t(OBJ_Y), uint32_t(OBJ_WORLD_X), uint32_t(OBJ_WORLD_Y)})
            wr32(c, obj + f, rd32(c, parent + f));
    }
    Obj_0CEDE4(c, obj, EXPL_SPAWN_RECORD);
    Obj_StartBehaviour(c, obj, k.table);
    sub_scroll(c, obj, k.scroll_x);
    if (Obj_DrawSprite(c, obj) < 0) return -1;
    // Sound and state change wait until the draw has succeeded, so a declined draw returns -1 with
    // neither done.
    if (k.sound != NO_SOUND) Sound_PlayHooked(c, int16_t(k.sound));
    Obj_SetState(c, obj, k.next);
    return 0;
}

}  // namespace

int Obj_DBDA2_Tick(native_ctx_t* c, uint32_t obj) { return impact_start(c, obj, START_DBDA2); }
int Obj_DBE98_Tick(native_ctx_t* c, uint32_t obj) { return impact_start(c, obj, START_DBE98); }
int Obj_DBF16_Tick(native_ctx_t* c, uint32_t obj) { return impact_start(c, obj, START_DBF16); }
int Obj_DC008_Tick(native_ctx_t* c, uint32_t obj) { return impact_start(c, obj, START_DC008); }

int Obj_DBDE8_Tick(native_ctx_t* c, uint32_t obj) { return Expl_Tick(c, obj, false, ExplLanding::offset_word); }
int Obj_DBEE6_Tick(native_ctx_t* c, uint32_t obj) { return Expl_Tick(c, obj, true, ExplLanding::offset_word); }
int Obj_DBF70_Tick(native_ctx_t* c, uint32_t obj) { return Expl_Tick(c, obj, false, ExplLanding::offset_word_24); }

// The stationary burst steps before it moves, and on its last frame neither
// moves nor draws.
int Obj_DC03A_Tick(native_ctx_t* c, uint32_t obj) {
    Expl_StepTable(c, obj, ExplLanding::offset_word);
    // At the table's end Expl_StepTable sets no new entry and the timer stays at zero, which is
    // the end signal here.
    if (rd16(c, obj + OBJ_BEHAVIOUR_TIMER) == 0) {
        Obj_StartDying(c, obj);
        return 0;
    }
    sub_scroll(c, obj, true);
    return Obj_DrawSprite(c, obj);
}

TQ_WRAP_OBJ(0DBDA2, Obj_DBDA2_Tick)
TQ_WRAP_OBJ(0DBDE8, Obj_DBDE8_Tick)
TQ_WRAP_OBJ(0DBE98, Obj_DBE98_Tick)
TQ_WRAP_OBJ(0DBEE6, Obj_DBEE6_Tick)
TQ_WRAP_OBJ(0DBF16, Obj_DBF16_Tick)
TQ_WRAP_OBJ(0DBF70, Obj_DBF70_Tick)
TQ_WRAP_OBJ(0DC008, Obj_DC008_Tick)
TQ_WRAP_OBJ(0DC03A, Obj_DC03A_Tick)

namespace {

constexpr native_entry_t ROWS[] = {
    TQ_ROW_OBJ(0DBDA2), TQ_ROW_OBJ(0DBDE8), TQ_ROW_OBJ(0DBE98), TQ_ROW_OBJ(0DBEE6),
    TQ_ROW_OBJ(0DBF16), TQ_ROW_OBJ(0DBF70), TQ_ROW_OBJ(0DC008), TQ_ROW_OBJ(0DC03A),
};

}  // namespace

const tq_native_group_t tq_rows_obj_0DBDA2 = {"obj_0DBDA2", TQ_SUB_OBJECTS, ROWS, std::size(ROWS), nullptr, 0};
