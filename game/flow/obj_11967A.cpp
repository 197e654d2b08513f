// Fly-by scene objects, 0x11967A-0x119D36.
#include "game/flow/obj_11967A.h"

#include <array>
#include <utility>

#include "game/core/hw.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/palette.h"
#include "game/core/ram.h"
#include "game/core/rng.h"
#include "game/core/sounds.h"
#include "game/core/sprite.h"
#include "game/core/tasks.h"
#include "game/flow/stage_timeline.h"
#include "game/objects/objects_rom.h"
#include "native/tq_wrappers.h"

namespace {

// Runs a scripted fly-by in which each object is a chain of tick handlers, the current one
// choosing its successor with Obj_SetState. The scene spawns the craft, loads three palette lines,
// then feeds timed script entries into six packed slots that it draws through its own object
// fields. The craft waits for the clear-all flag, crosses, spawns burst pieces whose start is
// packed into one parameter word, and restores the palettes on leaving. The flyer is a separate
// chain started by the timeline position. A failed draw or animation makes a handler return -1 at
// once, before its remaining steps.
enum : uint32_t {
    SCENE_SCRIPT = 58,   // u32 cursor into {s16 frame, u16 kind}
    SCENE_FRAME = 62,    // u16 frames since the start
    SCENE_SLOTS = 68,    // six u32: bit 31 active, bits 28-30 kind, bits 0-27 x (signed, 16.16)
    PIECE_VEL_X = 44,    // s32 16.16
    PIECE_VEL_Y = 48,
    PIECE_LIST = 12,     // u32 after the start: the animation list
    FLYER_VEL_X = 12,    // s32 16.16
};
constexpr uint32_t SCENE_SLOT_COUNT = 6;
// The three masks cover all 32 bits without overlap. With 28 bits of a 16.16 value, x can run from
// -2048 to just under 2048 pixels.
constexpr uint32_t SLOT_ACTIVE = 0x80000000, SLOT_KIND = 0x70000000, SLOT_X = 0x0FFFFFFF;
constexpr uint32_t SLOT_LAUNCH = 0x81400000;  // active, x = 320.0
// One unit above -112.0, so the strict comparison in draw_and_move retires a sprite once x is
// -112.0 or less.
constexpr int32_t SLOT_GONE_X = -0x6FFFFF;
// A script has a few dozen entries; more due in one frame means it has no end.
constexpr uint32_t SCRIPT_ENTRY_CAP = 4096;

constexpr uint32_t CRAFT_FRAME = 0x04F2BC, CRAFT_BURST_FRAME = 0x04F730;
constexpr uint32_t VISIBLE_LINES = 232;
constexpr uint32_t BURST_PAIRS = 40;

// The three palette lines the scene loads and those it restores: {load, restore, offset}.
struct PaletteLine {
    // Both sources go to the same offset with the same colour count, so the restore overwrites
    // exactly what the load put there.
    uint32_t load, restore;
    uint16_t offset;
};
constexpr PaletteLine SCENE_PALETTES[] = {
    {0x01BC80, 0x017200, 0x4580}, {0x119874, 0x016900, 0x4080}, {0x1198F4, 0x016980, 0x4100}};
constexpr uint16_t SCENE_PALETTE_COLOURS = 32;

uint32_t slot_at(uint32_t obj, uint32_t i) { return obj + SCENE_SLOTS + 4 * i; }

// Fills the first slot whose bit 31 is clear: kind 3 gives 0x30000000 | 0x81400000 = 0xB1400000.
// With all six active the entry is dropped, as the caller has already moved the cursor past it.
void launch(native_ctx_t* c, uint32_t obj, uint16_t kind) {
    for (uint32_t i = 0; i < SCENE_SLOT_COUNT; i++) {
        if (rd32(c, slot_at(obj, i)) & SLOT_ACTIVE) continue;
        wr32(c, slot_at(obj, i), uint32_t(kind & 7) << 28 | SLOT_LAUNCH);
        return;
    }
}

// Draws one slot with its kind's record and moves it left by its speed.
int draw_and_move(native_ctx_t* c, uint32_t obj, uint32_t at, uint32_t kind) {
    const uint32_t slot = rd32(c, at);
    const uint32_t rec = rd32(c, FLYBY_ROM_KIND_RECORDS + 4 * kind);
    const int16_t speed = s16at(c, rec);
    wr16(c, obj + OBJ_SPEED, uint16_t(speed));
    wr16(c, obj + OBJ_Y, uint16_t(int16_t(s8at(c, rec + 2))));
    wr8(c, obj + OBJ_COLOUR, rd8(c, rec + 3));
    wr32(c, obj + OBJ_FRAME, rd32(c, rec + 4));
    // Shifting up drops the active and kind bits and puts bit 27 in the sign position; shifting
    // back extends it, so 0x0FFF0000 becomes -1.0.
    const int32_t x = int32_t(slot << 4) >> 4;
    wr32(c, obj + OBJ_X, uint32_t(x));
    if (Obj_DrawSprite(c, obj) < 0) return -1;
    // Speed counts in 1/16384 pixel a frame: -16384 gives -65536, one pixel left. The draw used
    // the old x, so a new sprite is first shown at 320.
    const int32_t g = x + 4 * int32_t(speed);
    // A retired slot keeps its kind and old x; only bit 31 marks it free, and launch rewrites the
    // whole word.
    wr32(c, at, g < SLOT_GONE_X ? slot & ~SLOT_ACTIVE : (uint32_t(g) & SLOT_X) | (slot & ~SLOT_X));
    return 0;
}

}  // namespace

// ---- the scene -----------------------------------------------------------------------

int Obj_11967A_Tick(native_ctx_t* c, uint32_t obj) {
    Obj_Spawn(c, obj, FLYBY_STATE_CRAFT, ITEM_GROUP, 1, 0);
    for (const PaletteLine& p : SCENE_PALETTES) Pal_QueueUpload(c, p.load, p.offset, SCENE_PALETTE_COLOURS);
    wr32(c, obj + SCENE_SCRIPT, FLYBY_ROM_SCENE_SCRIPT);
    wr32(c, obj + SCENE_FRAME, 0);
    // Both launch and the end test go by bit 31, so leftovers in a slot would count as flying
    // sprites.
    for (uint32_t i = 0; i < SCENE_SLOT_COUNT; i++) wr32(c, slot_at(obj, i), 0);
    wr16(c, obj + OBJ_ZOOM, 0);
    wr16(c, obj + OBJ_FLIP, 0);
    Obj_SetState(c, obj, FLYBY_STATE_SCENE);
    return 0;
}

// Launches what is due, then either ends or draws. The scene frees itself only when the cursor
// rests on a negative frame and no slot is active, so the last sprites fly out first. It leaves
// the palettes loaded; Obj_119ACA_Tick restores them.
int Obj_119714_Tick(native_ctx_t* c, uint32_t obj) {
    const int16_t now = s16at(c, obj + SCENE_FRAME);
    uint32_t e = rd32(c, obj + SCENE_SCRIPT);
    for (uint32_t n = 0;; n++) {
        const int16_t due = s16at(c, e);
        // The walk stops at the first entry not yet due, so entries must be in ascending frame
        // order or a late one holds up those behind it.
        if (due < 0 || now < due) break;
        if (n == SCRIPT_ENTRY_CAP) return -1;
        const uint16_t kind = rd16(c, e + 2);
        e += 4;
        wr32(c, obj + SCENE_SCRIPT, e);
        launch(c, obj, kind);
    }

    bool active = false;
    for (uint32_t i = 0; i < SCENE_SLOT_COUNT; i++) active |= (rd32(c, slot_at(obj, i)) & SLOT_ACTIVE) != 0;
    if (s16at(c, e) < 0 && !active) {
        Obj_Free(c, obj);
        return 0;
    }

    // Kind 3 lies furthest back; kinds 4-7 are never shown.
    for (int32_t kind = 3; kind >= 0; kind--) {
        // Within a kind the slot index sets the draw order, not the launch order. Moving a slot
        // keeps its kind, so it is handled in just one pass per tick.
        for (uint32_t i = 0; i < SCENE_SLOT_COUNT; i++) {
            const uint32_t slot = rd32(c, slot_at(obj, i));
            if (!(slot & SLOT_ACTIVE) || ((slot & SLOT_KIND) >> 28) != uint32_t(kind)) continue;
            if (draw_and_move(c, obj, slot_at(obj, i), uint32_t(kind)) < 0) return -1;
        }
    }
    add_word(c, obj + SCENE_FRAME, 1);
    return 0;
}

// ---- the craft -------------------------------------------------------------------------

int Obj_119974_Tick(native_ctx_t* c, uint32_t obj) {
    Obj_ResetFields(c, obj);
    wr32(c, obj + OBJ_FRAME, CRAFT_FRAME);
    wr8(c, obj + OBJ_COLOUR, 22);
    Obj_SetState(c, obj, FLYBY_STATE_CRAFT_WAIT);
    return 0;
}

// Polls the flag without drawing, then arms a 150-tick delay before the craft is placed.
int Obj_119990_Tick(native_ctx_t* c, uint32_t obj) {
    if (!(rd8(c, RAM_GAME_FLAGS) & GAME_FLAG_CLEAR_ALL)) return 0;
    wr16(c, obj + OBJ_TIMER, 150);
    Obj_SetState(c, obj, FLYBY_STATE_CRAFT_ENTER);
    return 0;
}

int Obj_1199A8_Tick(native_ctx_t* c, uint32_t obj) {
    if (!Timer_Expired(c, obj + OBJ_TIMER)) return 0;
    // 320.0 and -24.0 in 16.16; the 364 ticks set below are the length of the crossing.
    wr32(c, obj + OBJ_X, 0x1400000);
    wr32(c, obj + OBJ_Y, 0xFFE80000);
    wr16(c, obj + OBJ_TIMER, 364);
    Obj_SetState(c, obj, FLYBY_STATE_CRAFT_CROSS);
    return 0;
}

// The craft moves one pixel left only on ticks when RAM_PF2_VEL_X is nonzero, but the timer runs
// either way, so where it bursts depends on that velocity.
int Obj_1199CC_Tick(native_ctx_t* c, uint32_t obj) {
    if (rd32(c, RAM_PF2_VEL_X) != 0) add_long(c, obj + OBJ_X, 0xFFFF0000);
    if (Obj_DrawSprite(c, obj) < 0) return -1;
    if (!Timer_Expired(c, obj + OBJ_TIMER)) return 0;
    Sound_PlayHooked(c, SOUND_BURST);
    wr32(c, obj + OBJ_FRAME, CRAFT_BURST_FRAME);
    // Done before the pieces are spawned, as they read OBJ_Y: from -24 it becomes -48, and they
    // start at y 82 to 145.
    add_word(c, obj + OBJ_Y, uint16_t(-24));
    // Bits 0-3 of every piece's parameter come from the run bits of the craft's group.
    uint32_t d = rd32(c, OBJ_RUN_BITS + 4 * rd8(c, obj + OBJ_GROUP));
    for (uint32_t pair = 0; pair < BURST_PAIRS; pair++) {
        // Each field of d is cleared before it is refilled, while bits 0-3 carry through all 80
        // pieces. The random draws go x, y, angle; another order would change the burst for the
        // same generator state.
        for (const auto& [group, angle_base] : {std::pair<uint16_t, uint32_t>{5, 128}, {9, 112}}) {
            d &= 0x3FFFFF;
            uint32_t r = Rng_Next(c);
            // Only the low ten bits survive the shift, which also handles negative x: -44 reads as
            // 65492, plus 48 is 65540, and its low ten bits are 4.
            d |= (uint32_t(rd16(c, obj + OBJ_X)) + 48 + (r & 31)) << 22;
            d &= 0xFFC00FFF;
            r = Rng_Next(c);
            d |= ((uint32_t(rd16(c, obj + OBJ_Y)) + 130 + (r & 63)) << 12) & 0x3FF000;
            r = Rng_Next(c);
            d = (d & 0xFFFFF00F) | (((r & 31) + angle_base) & 0xFF) << 4;
            Obj_Spawn(c, obj, FLYBY_STATE_PIECE, group, 2, d);
        }
    }
    Obj_SetState(c, obj, FLYBY_STATE_CRAFT_LEAVE);
    return 0;
}

// Slides the craft out at 20 pixels a tick and frees it at x = -160 or less, queueing the palette
// restore just before.
int Obj_119ACA_Tick(native_ctx_t* c, uint32_t obj) {
    if (Obj_DrawSprite(c, obj) < 0) return -1;
    const int16_t x = int16_t(rd16(c, obj + OBJ_X) - 20);
    wr16(c, obj + OBJ_X, uint16_t(x));
    if (x >= -159) return 0;
    for (const PaletteLine& p : SCENE_PALETTES) Pal_QueueUpload(c, p.restore, p.offset, SCENE_PALETTE_COLOURS);
    Obj_Free(c, obj);
    return 0;
}

// ---- burst pieces ----------------------------------------------------------------------

int Obj_119B40_Tick(native_ctx_t* c, uint32_t obj) {
    Obj_ResetFields(c, obj);
    const uint32_t b = rd32(c, obj + OBJ_PARAM);
    wr16(c, obj + OBJ_X, uint16_t(int32_t(b) >> 22));
    wr16(c, obj + OBJ_Y, uint16_t(int32_t(b << 10) >> 22));
    const uint16_t angle = uint16_t((b >> 4) & 0xFF);
    wr16(c, obj + OBJ_ANGLE, angle);
    // Picks one of four 8-byte records; a second random draw below adds 0 to 3 to its speed.
    const uint32_t variant = FLYBY_ROM_PIECE_VARIANTS + 8 * (Rng_Next(c) & 3);
    wr16(c, obj + OBJ_SPEED, rd16(c, variant));
    wr16(c, obj + OBJ_ANIM_LIST, rd16(c, variant + 2));
    wr32(c, obj + PIECE_LIST, rd32(c, variant + 4));
    const int16_t speed = int16_t(rd16(c, obj + OBJ_SPEED) + (Rng_Next(c) & 3));
    wr16(c, obj + OBJ_SPEED, uint16_t(speed));
    // Added to whatever the record held: a recycled record keeps its old velocity in the sum.
    add_long(c, obj + PIECE_VEL_X, uint32_t(speed * s16at(c, ROM_COSINE + 2u * angle)));
    add_long(c, obj + PIECE_VEL_Y, uint32_t(speed * s16at(c, ROM_SINE + 2u * angle)));
    Obj_SetState(c, obj, FLYBY_STATE_PIECE_FLY);
    return 0;
}

int Obj_119BBE_Tick(native_ctx_t* c, uint32_t obj) {
    add_long(c, obj + OBJ_X, rd32(c, obj + PIECE_VEL_X));
    add_long(c, obj + OBJ_Y, rd32(c, obj + PIECE_VEL_Y));
    // The downward pull scales with the piece's own speed: 64 adds 8192, an eighth of a pixel per
    // tick, each tick. It takes effect from the next move.
    add_long(c, obj + PIECE_VEL_Y, uint32_t(128 * s16at(c, obj + OBJ_SPEED)));
    if (Obj_Animate(c, obj, rd32(c, obj + PIECE_LIST)) < 0) return -1;
    if (Obj_DrawSprite(c, obj) < 0) return -1;
    // Tested after the draw, so a piece that leaves the area is still drawn on that tick. The
    // limits themselves count as inside.
    const int16_t x = s16at(c, obj + OBJ_X), y = s16at(c, obj + OBJ_Y);
    const bool inside = x >= s16at(c, ROM_PLAY_AREA) && x <= s16at(c, ROM_PLAY_AREA + 2) &&
                        y >= s16at(c, ROM_PLAY_AREA + 4) && y <= s16at(c, ROM_PLAY_AREA + 6);
    if (!inside) Obj_Free(c, obj);
    return 0;
}

// ---- the timed flyer -------------------------------------------------------------------

int Obj_119CAC_Tick(native_ctx_t* c, uint32_t obj) {
    Obj_ResetFields(c, obj);
    Obj_SetState(c, obj, FLYBY_STATE_FLYER_WAIT);
    return 0;
}

int Obj_119CBA_Tick(native_ctx_t* c, uint32_t obj) {
    if (s16at(c, RAM_TIMELINE_POS) < 4800) return 0;
    const uint32_t table = HW_LINE_SPRITE_PRIO + rd16(c, RAM_LINE_OFFSET);
    for (uint32_t i = 0; i < VISIBLE_LINES; i++) wr16(c, table + 2 * i, 0x7CCC);
    // Starts at x = -42, y = 97, moving 4096/65536 = 1/16 pixel a tick.
    wr32(c, obj + OBJ_X, 0xFFD60000);
    wr32(c, obj + OBJ_Y, 0x610000);
    wr32(c, obj + FLYER_VEL_X, 4096);
    wr16(c, obj + OBJ_TIMER, 120);
    Obj_SetState(c, obj, FLYBY_STATE_FLYER_DRIFT);
    return 0;
}

int Obj_119D06_Tick(native_ctx_t* c, uint32_t obj) {
    add_long(c, obj + OBJ_X, rd32(c, obj + FLYER_VEL_X));
    if (Obj_Animate(c, obj, FLYBY_ROM_FLYER_DRIFT_LIST) < 0) return -1;
    if (Obj_DrawSprite(c, obj) < 0) return -1;
    // The && skips Timer_Expired while the flag is clear, so the 120 ticks count only while it is
    // set.
    if ((rd8(c, RAM_GAME_FLAGS) & GAME_FLAG_CLEAR_ALL) && Timer_Expired(c, obj + OBJ_TIMER)) Obj_SetState(c, obj, FLYBY_STATE_FLYER_OUT);
    return 0;
}

int Obj_119D36_Tick(native_ctx_t* c, uint32_t obj) {
    add_long(c, obj + OBJ_X, rd32(c, obj + FLYER_VEL_X));
    // Adds 1/128 pixel per tick to the speed: from 1/16, it reaches one pixel a tick after 120
    // ticks. The new speed applies from the next move.
    add_long(c, obj + FLYER_VEL_X, 512);
    if (Obj_Animate(c, obj, FLYBY_ROM_FLYER_OUT_LIST) < 0) return -1;
    if (Obj_DrawSprite(c, obj) < 0) return -1;
    if (s16at(c, obj + OBJ_X) >= 320) Obj_Free(c, obj);
    return 0;
}

// The ids are the state addresses in hex: 1199CC is FLYBY_STATE_CRAFT_CROSS. ROWS below repeats
// the same ids.
TQ_WRAP_OBJ(11967A, Obj_11967A_Tick)
TQ_WRAP_OBJ(119714, Obj_119714_Tick)
TQ_WRAP_OBJ(119974, Obj_119974_Tick)
TQ_WRAP_OBJ(119990, Obj_119990_Tick)
TQ_WRAP_OBJ(1199A8, Obj_1199A8_Tick)
TQ_WRAP_OBJ(1199CC, Obj_1199CC_Tick)
TQ_WRAP_OBJ(119ACA, Obj_119ACA_Tick)
TQ_WRAP_OBJ(119B40, Obj_119B40_Tick)
TQ_WRAP_OBJ(119BBE, Obj_119BBE_Tick)
TQ_WRAP_OBJ(119CAC, Obj_119CAC_Tick)
TQ_WRAP_OBJ(119CBA, Obj_119CBA_Tick)
TQ_WRAP_OBJ(119D06, Obj_119D06_Tick)
TQ_WRAP_OBJ(119D36, Obj_119D36_Tick)

namespace {

constexpr native_entry_t ROWS[] = {
    TQ_ROW_OBJ(11967A), TQ_ROW_OBJ(119714), TQ_ROW_OBJ(119974), TQ_ROW_OBJ(119990), TQ_ROW_OBJ(1199A8),
    TQ_ROW_OBJ(1199CC), TQ_ROW_OBJ(119ACA), TQ_ROW_OBJ(119B40), TQ_ROW_OBJ(119BBE), TQ_ROW_OBJ(119CAC),
    TQ_ROW_OBJ(119CBA), TQ_ROW_OBJ(119D06), TQ_ROW_OBJ(119D36),
};

}  // namespace

const tq_native_group_t tq_rows_obj_11967A = {"obj_11967A", TQ_SUB_FLOW, ROWS, std::size(ROWS), nullptr, 0};
