// The phase effects of the boss 0x1373FC. The object watches the boss phase:
// each step into phase 1, 2, 3 or 5 sets off an explosion at its place on
// the body and redraws pieces of the body layers with their damaged
// tilemaps; phases 3 and 5 also blank the first strip columns. Phase 3 waits
// 120 frames first, counted once for the whole fight. When the end check
// ends, the object clears the body's playfield layers.
#include <array>

#include "game/bosses/hand_coded_1/hand_boss.h"
#include "game/bosses/hand_coded_2/boss_1373FC.h"
#include "game/bosses/hand_coded_2/fn_13AB24.h"
#include "game/core/gfx.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/sounds.h"
#include "game/enemies/stage_enemies_1/enemy_common.h"
#include "game/objects/obj_13E4EE.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {


// Effects fields: +6 the frames waited for phase 3 (never reset), +34 the
// phase seen last.
constexpr uint32_t DELAY = OBJ_TIMER, SEEN_PHASE = 34;
constexpr int16_t PHASE3_DELAY = 120;


// Strip records (first word: the layer) and the layers' playfield windows.
constexpr uint32_t MAP_TORN = 0x08833A, MAP_BROKEN = ROM_MAP_BLANK, MAP_BURNT = 0x0883A2;

// The static table the effects object clears the body's layers through,
// before the third layer and its line tables.
void (*const clear[])(native_ctx_t*) = {Gfx_ClearPf0, Gfx_ClearPf0b};

// An explosion at x offset `dx` on the anchor's row: the object moves there
// itself, so the debris it spawns starts there.
void spawn_effect(native_ctx_t* c, native_regs_t* r, uint32_t e, int16_t dx, uint32_t kind) {
    wr16(c, e + OBJ_X, uint16_t(HandBoss_AnchorX(c) + dx));
    wr16(c, e + OBJ_Y, uint16_t(HandBoss_AnchorY(c)));
    r->d[0] = Obj_Spawn(c, e, OBJ_STATE_FRAGMENT, ENEMY_GROUP_FIRST, GROUP_PAIR, kind);
    Sound_PlayHooked(c, SOUND_EXPLOSION);
}

// The damaged tilemap `map` at column 0, row `row` of the strip's layer.
void draw_strip(native_ctx_t* c, uint32_t strip, uint16_t row, uint32_t map) {
    B1373FC_DrawMapAt(c, rd32(c, B1373FC_LAYER_WINDOWS + 4 * rd16(c, strip)), 0, row, map);
}

}  // namespace

int Fn_13AB24(native_ctx_t* c, native_regs_t* r) {
    const uint32_t e = r->a[0];
    wr16(c, e + DELAY, 0);
    wr16(c, e + SEEN_PHASE, rd16(c, B1373FC_PHASE));
    Obj_SetState(c, e, PHASE_EFFECTS_STATE);
    return 0;
}

int Fn_13AB36(native_ctx_t* c, native_regs_t* r) {
    const uint32_t e = r->a[0];
    if (rd8(c, rd32(c, e + OBJ_PARENT) + B1373FC_DEATH_FLAG)) {
        for (auto* layer : clear) layer(c);
        Gfx_ClearPf1AndLineRam(c);
        Obj_Free(c, e);
        return 0;
    }
    const int16_t phase = s16at(c, B1373FC_PHASE);
    if (s16at(c, e + SEEN_PHASE) != phase) {
        switch (phase) {
        case 1:
            spawn_effect(c, r, e, -640, 5);
            draw_strip(c, B1373FC_FRONT_STRIP, 2, MAP_TORN);
            break;
        case 2:
            spawn_effect(c, r, e, -552, 5);
            draw_strip(c, B1373FC_FRONT_STRIP, 0, MAP_BROKEN);
            draw_strip(c, B1373FC_BACK_STRIP, 1, MAP_BURNT);
            break;
        case 3: {
            const int16_t waited = int16_t(s16at(c, e + DELAY) + 1);
            wr16(c, e + DELAY, uint16_t(waited));
            if (waited < PHASE3_DELAY) return 0;  // the phase is not taken as seen yet
            spawn_effect(c, r, e, -480, 5);
            draw_strip(c, B1373FC_BACK_STRIP, 1, MAP_BROKEN);
            wr16(c, B1373FC_STRIP_DAMAGE, 1);
            break;
        }
        case 5:
            spawn_effect(c, r, e, -216, 0xE00005);
            wr16(c, B1373FC_STRIP_DAMAGE, 3);
            break;
        default:
            break;
        }
    }
    wr16(c, e + SEEN_PHASE, uint16_t(phase));
    return 0;
}

// ---- rows -----------------------------------------------------------------------------------------

TQ_WRAP_FN(13AB24)
TQ_WRAP_FN(13AB36)

namespace {

constexpr native_entry_t ROWS[] = {TQ_ROW_FN(13AB24), TQ_ROW_FN(13AB36)};

}  // namespace

const tq_native_group_t tq_rows_fn_13AB24 = {"fn_13AB24", TQ_SUB_HAND_CODED_2, ROWS, std::size(ROWS), nullptr, 0};
