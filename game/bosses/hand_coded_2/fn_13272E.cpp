// The water reflection of the boss 0x12CB72: while the boss hangs low over
// the water line, a head sprite and a wake of up to 16 thinning sprites are
// drawn at the line under the anchor, each once upright and once mirrored
// below it. Once the boss can be hit the wake drifts off to the left and
// fades. Register form, A0 = the effect object.
#include <array>

#include "game/bosses/hand_coded_1/hand_boss.h"
#include "game/bosses/hand_coded_2/boss_12CB72.h"
#include "game/bosses/hand_coded_2/fn_13272E.h"
#include "game/core/collision.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/sprite.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {

constexpr const hand_boss_state_t& HB = RAM_HAND_BOSS;

constexpr uint32_t REFLECTING = 0x132752, FADING = 0x1327D4;

// Effect fields: S and H are 8.8 words whose high bytes are used.
enum : uint32_t {
    PLACED = 34,  // u8 bit 0: x has been snapped under the anchor
    SPREAD = 44,  // S: the wake's horizontal zoom and step
    HEIGHT = 48,  // H: the vertical zoom the wake starts from
    PHASE = 58,   // u16 its high byte picks the frames, 0..3
};
constexpr uint8_t PLACED_BIT = 0x01, MIRRORED = 0x02;
constexpr uint8_t COLOUR = 4;
constexpr uint16_t SPREAD_START = 0xFE00, SPREAD_STEP = 0x200;
constexpr uint16_t HEIGHT_START = 0xF000, HEIGHT_FALL = 0x2000, HEIGHT_RISE = 0x800, HEIGHT_GONE = 0xF800;
constexpr uint16_t PHASE_STEP = 128;

// ROM.
constexpr uint32_t X_OFFSETS = 0x13291C;  // s16 by height step 0..20
constexpr uint32_t HEAD_FRAMES = 0x1328FC, WAKE_FRAMES = 0x13290C;

// Where the reflection is shown: the anchor's y from 23 to 190.
constexpr int16_t LINE_Y = 142, SHOWN_BELOW = 191, STEP_BASE = 190;
constexpr uint16_t STEPS = 20;
constexpr uint32_t WAKE_SPRITES = 16;
constexpr uint8_t WAKE_LAST_ZOOM = 240, WAKE_ZOOM_STEP = 16;
constexpr int16_t WAKE_DROP = 3;
constexpr int32_t WAKE_STEP_BASE = 0x1F8000, WAKE_STEP_UNIT = 0x2000;
constexpr uint32_t DRIFT = 0x60000;  // six pixels a frame in the fade-out

// Takes `by` off the word at `a`, stopping at 0.
void fall_to_zero(native_ctx_t* c, uint32_t a, uint16_t by) {
    const uint16_t v = rd16(c, a);
    wr16(c, a, v <= by ? 0 : uint16_t(v - by));
}

// 0x1328B8: the sprite as set up, drawn again vertically flipped below
// itself at an eighth of its height; position and zoom are put back.
int draw_reflection(native_ctx_t* c, native_regs_t* r, uint32_t obj) {
    const uint16_t y = rd16(c, obj + OBJ_Y);
    const uint16_t zoom = rd16(c, obj + OBJ_ZOOM);
    const int16_t m = int16_t(rd8(c, obj + OBJ_ZOOM_Y) - 256);
    wr16(c, obj + OBJ_Y, uint16_t(int16_t(y) - ((3 * m) >> 4)));
    wr8(c, obj + OBJ_ZOOM_Y, uint8_t(256 + (m >> 3)));
    wr8(c, obj + OBJ_FLIP, rd8(c, obj + OBJ_FLIP) | MIRRORED);
    if (Obj_DrawSprite_Regs(c, r, obj) < 0) return -1;
    wr8(c, obj + OBJ_FLIP, rd8(c, obj + OBJ_FLIP) & uint8_t(~MIRRORED));
    wr16(c, obj + OBJ_ZOOM, zoom);
    wr16(c, obj + OBJ_Y, y);
    return 0;
}

int draw_both(native_ctx_t* c, native_regs_t* r, uint32_t obj) {
    if (Obj_DrawSprite_Regs(c, r, obj) < 0) return -1;
    return draw_reflection(c, r, obj);
}

// The head and the wake from where the object stands; the position is put back.
int wake(native_ctx_t* c, native_regs_t* r, uint32_t obj) {
    const uint32_t x = rd32(c, obj + OBJ_X), y = rd32(c, obj + OBJ_Y);

    wr16(c, obj + PHASE, uint16_t(rd16(c, obj + PHASE) + PHASE_STEP));
    const uint8_t p = rd8(c, obj + PHASE) & 3;
    wr8(c, obj + PHASE, p);

    wr16(c, obj + OBJ_ZOOM, 0);
    const uint8_t height = rd8(c, obj + HEIGHT);
    wr8(c, obj + OBJ_ZOOM_Y, height);
    add_word(c, obj + OBJ_Y, (height / 16) * 3);

    wr32(c, obj + OBJ_FRAME, rd32(c, HEAD_FRAMES + 4 * p));
    if (draw_both(c, r, obj) < 0) return -1;

    const uint8_t spread = rd8(c, obj + SPREAD);
    wr8(c, obj + OBJ_ZOOM_X, spread);
    const uint32_t step = uint32_t(int32_t(spread) * WAKE_STEP_UNIT - WAKE_STEP_BASE);
    for (uint32_t i = 0, k = p; i < WAKE_SPRITES; i++, k = (k + 1) & 3) {
        wr32(c, obj + OBJ_X, rd32(c, obj + OBJ_X) + step);
        wr32(c, obj + OBJ_FRAME, rd32(c, WAKE_FRAMES + 4 * k));
        if (draw_both(c, r, obj) < 0) return -1;
        const uint8_t zoom = rd8(c, obj + OBJ_ZOOM_Y);
        wr8(c, obj + OBJ_ZOOM_Y, uint8_t(zoom + WAKE_ZOOM_STEP));
        if (zoom >= WAKE_LAST_ZOOM) break;
        add_word(c, obj + OBJ_Y, WAKE_DROP);
    }

    fall_to_zero(c, obj + SPREAD, SPREAD_STEP);
    wr32(c, obj + OBJ_X, x);
    wr32(c, obj + OBJ_Y, y);
    return 0;
}

}  // namespace

int Fn_13272E(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    Obj_ResetFields(c, obj);
    wr8(c, obj + OBJ_COLOUR, COLOUR);
    wr16(c, obj + SPREAD, SPREAD_START);
    wr16(c, obj + HEIGHT, HEIGHT_START);
    wr8(c, obj + PLACED, 0);
    Obj_SetState(c, obj, REFLECTING);
    return 0;
}

int Fn_132752(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    const int16_t ay = HandBoss_AnchorY(c);
    const uint16_t e = uint16_t(STEP_BASE - ay) >> 3;
    if (ay < SHOWN_BELOW && e <= STEPS) {
        wr32(c, obj + OBJ_Y, uint32_t(LINE_Y) << 16);
        const int16_t tx = int16_t(HandBoss_AnchorX(c) + s16at(c, X_OFFSETS + 2 * e));
        if (!(rd8(c, obj + PLACED) & PLACED_BIT)) wr16(c, obj + OBJ_X, uint16_t(tx));
        wr8(c, obj + PLACED, rd8(c, obj + PLACED) | PLACED_BIT);
        const int16_t gap = int16_t(tx - s16at(c, obj + OBJ_X));
        wr32(c, obj + OBJ_X, rd32(c, obj + OBJ_X) + uint32_t(int32_t(gap) * 8192));
        if (wake(c, r, obj) < 0) return -1;
        fall_to_zero(c, obj + HEIGHT, HEIGHT_FALL);
    }
    if (rd8(c, HB.no_hit) == 0) {
        r->d[0] = Obj_Spawn(c, obj, REFLECTION_SINKING_BACKGROUND, ENEMY_GROUP_FIRST, GROUP_PAIR, 0);
        Obj_SetState(c, obj, FADING);
    }
    return 0;
}

int Fn_1327D4(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    wr32(c, obj + OBJ_X, rd32(c, obj + OBJ_X) - DRIFT);
    if (wake(c, r, obj) < 0) return -1;
    const uint16_t h = rd16(c, obj + HEIGHT);
    wr16(c, obj + HEIGHT, uint16_t(h + HEIGHT_RISE));
    if (h >= HEIGHT_GONE) Obj_Free(c, obj);
    return 0;
}

TQ_WRAP_FN(13272E)
TQ_WRAP_FN(132752)
TQ_WRAP_FN(1327D4)

namespace {

constexpr native_entry_t ROWS[] = {TQ_ROW_FN(13272E), TQ_ROW_FN(132752), TQ_ROW_FN(1327D4)};

}  // namespace

const tq_native_group_t tq_rows_fn_13272E = {"fn_13272E", TQ_SUB_HAND_CODED_2, ROWS, std::size(ROWS), nullptr, 0};
