// The serpent: its set-up, which spawns and links nine segments and takes a
// trail buffer, and its core, which steers by a movement script and writes
// its heading into the trail for the segments to replay.
#include <array>

#include "game/core/collision.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/obj_shared.h"
#include "game/core/palette.h"
#include "game/enemies/stage_enemies_1/enemy_common.h"
#include "game/enemies/stage_enemies_3/fn_10F90A.h"
#include "game/enemies/stage_enemies_3/serpent_pod.h"
#include "game/objects/fn_0CEEF0.h"
#include "game/objects/obj_0DC076.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {

// Sets up a serpent and drives its leading object, the core. Set-up claims nine segments and then
// a trail buffer, links core and segments into a chain and hands over to the core state. Each tick
// the core takes its heading from a script, or from the vortex while caught, and appends it to the
// trail ring, from which the segments read at fixed distances behind. The bit for the trail stays
// set in RAM_SLOT_BITS until explode clears it, so an ending that bypassed explode would keep the
// buffer taken.
constexpr uint32_t CORE = 0x10F9E0;
constexpr uint32_t CORE_REC = 0x10FBFE, CORE_SCRIPT = 0x10FC36;
constexpr uint32_t SEG_REC_DX = 4, SEG_REC_DY = 6, SEG_REC_FRAMES = 8;
constexpr uint32_t CORE_COLOUR_A = 0x110050, CORE_COLOUR_B = 0x110064;
constexpr uint16_t CORE_PALETTE = 0x566C, CORE_COLOURS = 5;
constexpr uint32_t SEGMENTS = 9;
constexpr uint8_t ALL_TRAILS_TAKEN = 15;

// Core: +6 moving or caught, +12 its trail descriptor, +34 segment kind,
// +35/+78 the pulse, +84 the first segment, +88 heading, +96 speed word.
enum : uint8_t { ENDED = 0, MOVING = 1, CAUGHT = 2 };
constexpr uint32_t STATE = OBJ_TIMER;  // byte +6
// The pulse phase reuses the item byte, so the core's item has to be handed on before the pulse is
// set up.
constexpr uint32_t KIND = 34, PULSE_COUNT = OBJ_AUX, PULSE_PHASE = OBJ_ITEM;
constexpr uint32_t LINK_BACK = 80, LINK_NEXT = 84;
// Segment: its number, how far behind the core it reads, the trail buffer.
constexpr uint32_t SEG_NUMBER = 16, SEG_TRAIL_OFFSET = 54, SEG_TRAIL = 68;
// Works as a wrap mask only while the buffer size is a power of two.
constexpr uint32_t TRAIL_MASK = TRAIL_BUFFER_BYTES - 1;

constexpr uint32_t CORE_POINTS = 6000;
constexpr int16_t VORTEX_X = 160, VORTEX_Y = 116;
constexpr uint32_t VORTEX_PULL = 7;

// Set-up leaves the counter at 1 and the phase at 0, so the first core tick already starts the
// 25-frame ramp from B to A.
void pulse(native_ctx_t* c, native_regs_t* r, uint32_t obj) {
    const uint8_t n = rd8(c, obj + PULSE_COUNT);
    wr8(c, obj + PULSE_COUNT, uint8_t(n - 1));
    if (n != 1) return;
    const uint8_t phase = uint8_t(~rd8(c, obj + PULSE_PHASE));
    wr8(c, obj + PULSE_PHASE, phase);
    uint32_t slot;
    if (phase != 0) {
        wr8(c, obj + PULSE_COUNT, 30);
        slot = Pal_QueueRamp(c, CORE_COLOUR_B, CORE_COLOUR_A, CORE_PALETTE, 25, CORE_COLOURS);
    } else {
        wr8(c, obj + PULSE_COUNT, 20);
        slot = Pal_QueueRamp(c, CORE_COLOUR_A, CORE_COLOUR_B, CORE_PALETTE, 15, CORE_COLOURS);
    }
    r->d[0] = slot != 0 ? slot : 0xFFFFFFFF;
}

// Every way the core ends passes here, so its trail buffer is always given back.
int explode(native_ctx_t* c, native_regs_t* r, uint32_t core) {
    const uint32_t blast = Enemy_Spawn_Regs(c, r, core, EXPL_STATE_EXPLOSION, EXPLOSION_GROUP_FIRST, 2, 0);
    if (blast != OBJ_NONE) {
        r->a[1] = blast;
        wr32(c, blast + OBJ_X, rd32(c, core + OBJ_POS_X));
        wr32(c, blast + OBJ_Y, rd32(c, core + OBJ_POS_Y));
        wr16(c, blast + MOVE_HEADING, rd16(c, core + MOVE_HEADING));
        wr16(c, blast + MOVE_SPEED, rd16(c, core + MOVE_SPEED));
    }
    const uint8_t number = rd8(c, rd32(c, core + OBJ_PARAM) + TRAIL_NUMBER);
    // Done whether or not a blast could be spawned. Number 2 clears bit 2, so 15 becomes 11 and
    // set-up can again find a trail.
    wr8(c, RAM_SLOT_BITS, uint8_t(rd8(c, RAM_SLOT_BITS) & ~(1u << (number & 7))));
    wr8(c, core + STATE, ENDED);
    Obj_StartDying(c, core);
    return 0;
}

// Moves the 16.16 position by `scale` table units; `at` is a byte offset, four per entry.
void add_step(native_ctx_t* c, uint32_t obj, uint32_t table_x, uint32_t table_y, uint32_t scale, uint32_t at) {
    wr32(c, obj + OBJ_POS_X, rd32(c, obj + OBJ_POS_X) + scale * rd32(c, table_x + at));
    wr32(c, obj + OBJ_POS_Y, rd32(c, obj + OBJ_POS_Y) + scale * rd32(c, table_y + at));
}

}  // namespace

int Fn_10F90A(native_ctx_t* c, native_regs_t* r) {
    const uint32_t core = r->a[0];
    // Four bits stand for four trails. Testing before anything is spawned means a refusal has only
    // the core itself to remove.
    if (rd8(c, RAM_SLOT_BITS) == ALL_TRAILS_TAKEN) {
        Obj_StartDying(c, core);
        return 0;
    }
    if (!Pod_SpawnChain(c, r, core, SERPENT_STATE_SEGMENT_START, SEGMENTS)) {
        Obj_StartDying(c, core);
        return 0;
    }
    const uint32_t tail = rd32(c, RAM_CHILD_LIST + 4 * (SEGMENTS - 1));
    // Only the last segment carries the item, since Pod_SpawnChain cleared the others. The copy
    // must come before the core's item byte is cleared as the pulse phase below.
    wr8(c, tail + OBJ_ITEM, rd8(c, core + OBJ_ITEM));
    Obj_SeedFromParams(c, core, CORE_REC);
    Obj_StartScript(c, core, CORE_SCRIPT);
    add_word(c, core + OBJ_POS_X, 31);
    add_word(c, core + OBJ_POS_Y, 16);

    // Starting from the core makes it the head: its next link is the first segment, whose back
    // link is the core. The last next link becomes -1 as the end mark.
    uint32_t prev = core;
    for (uint32_t k = 0; k < SEGMENTS; k++) {
        const uint32_t seg = rd32(c, RAM_CHILD_LIST + 4 * k);
        wr32(c, prev + LINK_NEXT, seg);
        wr32(c, seg + LINK_BACK, prev);
        prev = seg;
    }
    wr32(c, prev + LINK_NEXT, 0xFFFFFFFF);

    // Called only once all nine segments exist, so a failed chain never leaves a trail taken.
    Fn_0CEF62(c, r);  // D0 = 0xFFFF, D1 = -1, A1 = the buffer
    const uint32_t buffer = r->a[1];
    for (uint32_t k = 1; k <= SEGMENTS; k++) {
        const uint32_t seg = rd32(c, RAM_CHILD_LIST + 4 * (k - 1));
        wr8(c, seg + SEG_NUMBER, uint8_t(k));
        // The core writes one two-byte heading a tick, so 10 bytes are 5 ticks: segment 1 reads 5
        // ticks behind and segment 9 reads 45. The mask wraps the negative offset to the buffer's
        // far end.
        wr16(c, seg + SEG_TRAIL_OFFSET, uint16_t((0u - 10u * k) & TRAIL_MASK));
        wr32(c, seg + SEG_TRAIL, buffer);
    }
    // The trail starts as a curl, so the segments unroll behind the core.
    int16_t heading = 180;
    uint32_t at = 0;
    for (uint32_t i = 0; i < 256; i++) {
        wr16(c, buffer + at, uint16_t(heading));
        // Filled backwards from offset 0, since older headings lie at lower offsets. Five entries
        // of 8 degrees put neighbouring segments 40 degrees apart: segment 1 starts at 140, and
        // segment 9 is back at 180 after a full circle.
        at = (at - 2) & TRAIL_MASK;
        heading = int16_t(heading - 8);
        // The values run 180, 172 and so on down to 4, so the only negative one is -4, which
        // equals 356.
        if (heading < 0) heading = 356;
    }
    wr8(c, core + PULSE_COUNT, 1);
    wr8(c, core + PULSE_PHASE, 0);
    wr8(c, core + STATE, MOVING);
    wr8(c, core + OBJ_COLL_FLAGS, uint8_t((rd8(c, core + OBJ_COLL_FLAGS) & 0xF9) | 0x04));
    Obj_SetState(c, core, CORE);
    return 0;
}

int Fn_10F9E0(native_ctx_t* c, native_regs_t* r) {
    const uint32_t core = r->a[0];
    pulse(c, r, core);
    if (int32_t(rd32(c, core + OBJ_HP)) <= 0) {
        Obj_0D0E04(c, core, CORE_POINTS);
        Enemy_Spawn_Regs(c, r, core, OBJ_STATE_SCORE_POPUP, 0, 1, CORE_POINTS);
        return explode(c, r, core);
    }
    if (Enemy_ClearAll(c)) return explode(c, r, core);
    // The script rests while the core is caught, because the vortex code below then sets the
    // heading.
    if (rd8(c, core + STATE) != CAUGHT && Enemy_StepScript(c, r, core, CORE_REC) < 0) return -1;

    const uint32_t trail = rd32(c, core + OBJ_PARAM);
    const uint16_t at = rd16(c, trail + TRAIL_CLEARED);
    // Written after the script step so the trail gets this tick's heading, and also while caught,
    // so the segments repeat the vortex spin. The offset then moves on one word and wraps.
    wr16(c, rd32(c, trail + TRAIL_BUFFER) + at, rd16(c, core + MOVE_HEADING));
    wr16(c, trail + TRAIL_CLEARED, uint16_t((at + 2) & TRAIL_MASK));

    Enemy_ScrollY_Regs(c, r, core + OBJ_POS_Y);
    const uint32_t rec = rd32(c, ROM_SEGMENT_RECORDS + 4u * rd8(c, core + KIND));
    Obj_0CFA7C(c, core, rd32(c, rec + SEG_REC_FRAMES), rd16(c, core + MOVE_HEADING));
    // The record's offsets are whole pixels; the shift lines them up with the 16.16 position,
    // which turns the steering point into the sprite's corner.
    wr32(c, core + OBJ_X, rd32(c, core + OBJ_POS_X) - (uint32_t(rd16(c, rec + SEG_REC_DX)) << 16));
    wr32(c, core + OBJ_Y, rd32(c, core + OBJ_POS_Y) - (uint32_t(rd16(c, rec + SEG_REC_DY)) << 16));
    Coll_AddEnemyHazard_Regs(c, r, core);
    Obj_BlinkColour(c, core);

    if (!Obj_InVortex(c, core)) {
        // Takes effect on the next tick, when the script resumes steering.
        wr8(c, core + STATE, MOVING);
        return 0;
    }
    wr8(c, core + STATE, CAUGHT);
    // The angle comes from the core's offset to the point (160, 116): a core at (200, 100) passes
    // 40 and -16.
    const uint32_t a = Obj_Atan256(c, int16_t(rd16(c, core + OBJ_POS_X) - VORTEX_X),
                                   int16_t(rd16(c, core + OBJ_POS_Y) - VORTEX_Y));
    add_step(c, core, MOVE_STEP_X, MOVE_STEP_Y, VORTEX_PULL, 4 * a);
    int32_t dx, dy;
    if (Enemy_Curve_Regs(c, r, core, &dx, &dy) < 0) return -1;
    wr32(c, core + OBJ_POS_X, rd32(c, core + OBJ_POS_X) + uint32_t(dx));
    wr32(c, core + OBJ_POS_Y, rd32(c, core + OBJ_POS_Y) + uint32_t(dy));
    // The vortex turns the core 8 degrees a frame; a heading that goes
    // negative becomes 359, not 352.
    int16_t heading = int16_t(s16at(c, core + MOVE_HEADING) - 8);
    if (heading < 0) heading = 359;
    wr16(c, core + MOVE_HEADING, uint16_t(heading));
    return 0;
}

TQ_WRAP_FN(10F90A)
TQ_WRAP_FN(10F9E0)

namespace {

constexpr native_entry_t ROWS[] = {TQ_ROW_FN(10F90A), TQ_ROW_FN(10F9E0)};

}  // namespace

const tq_native_group_t tq_rows_fn_10F90A = {"fn_10F90A", TQ_SUB_STAGE_ENEMIES_3, ROWS, std::size(ROWS), nullptr, 0};
