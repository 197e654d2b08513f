// Sprites that fake depth: each draws with a zoom word and moves its top-left
// corner by the zoom so that the picture shrinks or grows about its anchor.
#include <array>

#include "game/flow/obj_0BB5C2.h"

#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/sound_cmd.h"
#include "game/core/sounds.h"
#include "game/core/sprite.h"
#include "native/tq_wrappers.h"

namespace {

// Object fields of these states.
enum : uint32_t {
    // The states share these slots and give them different meanings, so a use holds only within
    // its own state. The burst columns, for instance, keep a Y base in F_WX and a list address in
    // F_WY, while the flash keeps its speed in F_WX.
    F_WX = 68,                   // anchor, 16.16
    F_WY = 72,
    F_VX = OBJ_BEHAVIOUR_TIMER,  // velocity, or the flyer's start frame word
    F_VY = 80,                   // velocity, or the craft's 8.8 zoom accumulator word
    F_HALF_W = 84,               // mover size basis, or the craft's path step frame counter
    F_HALF_H = 86,
    F_PERIOD = 88,               // mover zoom period, or the craft's path cursor
    F_COUNT = 92,                // mover zoom countdown, animation list, or a sprite loop counter
    // A word that runs down in the states using life_over, but a hold counter that counts up in
    // Obj_BCC96_Tick and a 32-bit list address in Obj_BB5C2_Tick.
    F_LIFE = 96,
    // Second half of the long at F_LIFE; burst fills both words and reads them back as one packed
    // position.
    F_POS_LOW = 98,
};

// The life word runs down; true once it turned negative (the object is freed).
bool life_over(native_ctx_t* c, uint32_t obj) {
    // The tick that sees life 0 still draws before it gets here, so a life of 11 gives 12 drawn
    // ticks. After a true result the object is gone and its fields must not be used.
    if (!Timer_WentNegative(c, obj + F_LIFE)) return false;
    Obj_Free(c, obj);
    return true;
}

// The zoom anchor: the corner moves by each zoom byte times its family constant.
int draw_anchored(native_ctx_t* c, uint32_t obj, uint32_t kx, uint32_t ky) {
    // Works in 16.16, so a constant of 0x5000 is 0.3125 pixel per zoom unit: zoom byte 128 puts
    // the corner 40 pixels right of the anchor. The anchor itself is not changed, so rounding
    // never builds up from tick to tick.
    wr32(c, obj + OBJ_X, rd32(c, obj + F_WX) + rd8(c, obj + OBJ_ZOOM_X) * kx);
    wr32(c, obj + OBJ_Y, rd32(c, obj + F_WY) + rd8(c, obj + OBJ_ZOOM_Y) * ky);
    return Obj_DrawSprite(c, obj);
}
// 256 zoom units would move the corner 80 pixels across and 64 down, half of a 160 by 128 picture.
constexpr uint32_t K_X = 0x5000, K_Y = 0x4000;

void stop_sound(native_ctx_t* c, int16_t code) { Sound_PlayCmdForced(c, Sound_PreCmdHook(c, code)); }

// ---- movers ------------------------------------------------------------------------------

enum : uint32_t { MR_LIST = 0, MR_LONGS = 4, MR_ZOOM_X = 24, MR_ZOOM_Y = 25, MR_PERIOD = 26 };
// In the order of the record's five longs. The last one fills two words at once, F_HALF_W and the
// F_HALF_H that follows it.
constexpr uint32_t MOVER_LONG_FIELDS[] = {F_WX, F_WY, F_VX, F_VY, F_HALF_W};
constexpr uint16_t MOVER_LIFE = 179;
constexpr uint32_t STATE_MOVER = 0x0BB952;

// Copies a 28-byte ROM record into the object and switches to the mover state; nothing is drawn on
// this tick. The reset comes first so that it cannot undo a copied value. OBJ_PARAM is reused to
// hold the animation list address.
int mover_start(native_ctx_t* c, uint32_t obj, uint32_t rec) {
    Obj_ResetFields(c, obj);
    wr32(c, obj + OBJ_PARAM, rd32(c, rec + MR_LIST));
    for (uint32_t i = 0; i < std::size(MOVER_LONG_FIELDS); i++)
        wr32(c, obj + MOVER_LONG_FIELDS[i], rd32(c, rec + MR_LONGS + 4 * i));
    wr8(c, obj + OBJ_ZOOM_X, rd8(c, rec + MR_ZOOM_X));
    wr8(c, obj + OBJ_ZOOM_Y, rd8(c, rec + MR_ZOOM_Y));
    wr16(c, obj + F_PERIOD, rd16(c, rec + MR_PERIOD));
    // The countdown starts at a full period, so the first zoom step does not come at once.
    wr16(c, obj + F_COUNT, rd16(c, obj + F_PERIOD));
    wr16(c, obj + F_LIFE, MOVER_LIFE);
    Obj_SetState(c, obj, STATE_MOVER);
    return 0;
}

// ---- craft and burst -----------------------------------------------------------------------

constexpr uint32_t CRAFT_LIST = 0x0BCB6E, CRAFT_PATH = 0x0BCA0E, STATE_CRAFT = 0x0BC70A, STATE_CRAFT_END = 0x0BCA00;
// 72 pixels right and 32 down, added to the anchor when the approach in Obj_BC680_Tick hands over
// to the path.
constexpr uint32_t CRAFT_SHIFT_X = 0x480000, CRAFT_SHIFT_Y = 0x200000;
constexpr uint16_t CRAFT_LIFE = 175;
// A path step is four words. The moves are signed 8.8 pixels a tick: 0x0180 times 256 is 0x18000,
// or 1.5 pixels in 16.16. The zoom change is added to an 8.8 accumulator.
enum : uint32_t { PATH_FRAMES = 0, PATH_DX = 2, PATH_DY = 4, PATH_DZOOM = 6, PATH_STEP = 8 };

// One spawn during the craft's flight. `time` is the value of the craft's life word, which runs
// down, so larger times come earlier. `param` is a 16.16 Y: the drawn Y of a band, or the base Y
// of a column.
struct burst_row_t {
    uint16_t time, first_group, group_count;
    uint32_t state, param;
};
constexpr uint32_t BAND = 0x0BCE38, RISING = 0x0BCE8E, FLIPPED = 0x0BCF08, FLASH = 0x0BCD90;
// With the life starting at 175, the row for 112 fires on the 64th tick of the craft state.
constexpr burst_row_t K_BURST[] = {
    {112, 0, 1, BAND, 0xB00000},   {104, 7, 2, FLIPPED, 0x200000}, {64, 0, 1, RISING, 0x780000},
    {52, 7, 2, FLIPPED, 0x900000}, {40, 0, 1, BAND, 0x6C0000},     {16, 0, 1, RISING, 0x500000},
    {14, 0, 1, BAND, 0xD00000},    {4, 7, 2, FLIPPED, 0x580000},
};
constexpr uint16_t BURST_DX = 40, BURST_DY = 32;
constexpr uint32_t BURST_BAND_DY = 0x380000;

// The flash at the packed position of the craft, then a band below it.
void burst(native_ctx_t* c, uint32_t obj) {
    // Packs X into the high word and Y into the low word of one long: an anchor at 100, 50 gives
    // 140 and 82, or 0x008C0052, which Obj_BCD90_Tick takes apart again. This overwrites the life
    // word, so a caller must leave its state afterwards; both callers switch to one that frees the
    // object.
    wr16(c, obj + F_LIFE, uint16_t(rd16(c, obj + F_WX) + BURST_DX));
    wr16(c, obj + F_POS_LOW, uint16_t(rd16(c, obj + F_WY) + BURST_DY));
    Obj_Spawn(c, obj, FLASH, ITEM_GROUP, 1, rd32(c, obj + F_LIFE));
    Sound_PlayHooked(c, SOUND_BANG);
    // Moves the anchor itself down 56 pixels; the whole 16.16 long then becomes the Y of the band.
    add_long(c, obj + F_WY, int32_t(BURST_BAND_DY));
    Obj_Spawn(c, obj, BAND, ITEM_GROUP, 1, rd32(c, obj + F_WY));
    Sound_PlayHooked(c, SOUND_FIRING);
}

// ---- burst children -----------------------------------------------------------------------

constexpr uint32_t FLASH_LIST = 0x0BCDF4, BAND_LIST = 0x0BCF92, RISING_FRAME = 0x03B654, FLIPPED_LIST = 0x0BCFAC;
constexpr uint32_t STATE_FLASH = 0x0BCDC0, STATE_BAND = 0x0BCE52, STATE_RISING = 0x0BCEB0, STATE_FLIPPED = 0x0BCF30;
// The last values are loop counters that include 0: 20 band sprites 16 pixels apart span 320
// pixels, and 7 column sprites 48 pixels apart start at X 0 to 288.
constexpr uint16_t FLASH_LIFE = 15, CHILD_LIFE = 11, BAND_LAST = 19, COLUMN_LAST = 6;
constexpr uint32_t FLASH_SPEED = 0x10000;

// Seven sprites up a column, each zoomed by the child's age.
int column(native_ctx_t* c, uint32_t obj, uint32_t ky, bool animated) {
    // The counter lives in the object and gives X, from 288 down to 0. An animated column advances
    // its list once per sprite, not once per tick. Only the Y zoom changes.
    wr16(c, obj + F_COUNT, COLUMN_LAST);
    while (s16at(c, obj + F_COUNT) >= 0) {
        if (animated && Obj_Animate(c, obj, rd32(c, obj + F_WY)) < 0) return -1;
        // Age times 16: 0 on the first tick and 176 on the last. With ky 0x3000 the last tick
        // lowers the sprites by 33 pixels, with 2048 by 5.5.
        const uint8_t z = uint8_t((CHILD_LIFE - rd16(c, obj + F_LIFE)) << 4);
        wr8(c, obj + OBJ_ZOOM_Y, z);
        wr32(c, obj + OBJ_Y, rd32(c, obj + F_WX) + z * ky);
        wr16(c, obj + OBJ_X, uint16_t(rd16(c, obj + F_COUNT) * 48));
        if (Obj_DrawSprite(c, obj) < 0) return -1;
        wr16(c, obj + F_COUNT, uint16_t(rd16(c, obj + F_COUNT) - 1));
    }
    life_over(c, obj);
    return 0;
}

// ---- steered flyer --------------------------------------------------------------------------

constexpr uint32_t DIRECTION_MAP = 0x0030CC;
// Screen position of the direction map's first cell. A cell is 16 pixels wide and 8 high, and a
// row takes 64 bytes.
constexpr int16_t MAP_TOP = 60, MAP_LEFT = 104;
constexpr uint16_t MAP_ROW_MASK = 0xFFC0;
// 432 and 344 pixels in 16.16, compared with the anchor and not with the drawn corner.
constexpr int32_t FLYER_MAX_X = 0x1B00000, FLYER_MAX_Y = 0x1580000;
constexpr uint32_t FLYER_K = 0x3800;
constexpr uint32_t SHRINK_STEPS = 4;

}  // namespace

// These five entry states differ only in their start record; the records lie 28 bytes apart.
int Obj_BB84C_Tick(native_ctx_t* c, uint32_t obj) { return mover_start(c, obj, 0x0BB87E); }
int Obj_BB856_Tick(native_ctx_t* c, uint32_t obj) { return mover_start(c, obj, 0x0BB89A); }
int Obj_BB860_Tick(native_ctx_t* c, uint32_t obj) { return mover_start(c, obj, 0x0BB8B6); }
int Obj_BB86A_Tick(native_ctx_t* c, uint32_t obj) { return mover_start(c, obj, 0x0BB8D2); }
int Obj_BB874_Tick(native_ctx_t* c, uint32_t obj) { return mover_start(c, obj, 0x0BB8EE); }

int Obj_BB952_Tick(native_ctx_t* c, uint32_t obj) {
    // Tests the X zoom alone, and both bytes step together, so the Y zoom stops wherever it is
    // when X reaches 0.
    if (rd8(c, obj + OBJ_ZOOM_X) != 0) {
        if (Timer_WentNegative(c, obj + F_COUNT)) {
            wr8(c, obj + OBJ_ZOOM_X, uint8_t(rd8(c, obj + OBJ_ZOOM_X) - 1));
            wr8(c, obj + OBJ_ZOOM_Y, uint8_t(rd8(c, obj + OBJ_ZOOM_Y) - 1));
            wr16(c, obj + F_COUNT, rd16(c, obj + F_PERIOD));
        }
    }
    if (Obj_Animate(c, obj, rd32(c, obj + OBJ_PARAM)) < 0) return -1;
    // Half the size basis times 256 is the 16.16 shift per zoom unit: a basis of 160 gives 80 *
    // 256 = 0x5000, the same as K_X.
    const uint32_t kx = uint32_t(rd16(c, obj + F_HALF_W) >> 1) * 256, ky = uint32_t(rd16(c, obj + F_HALF_H) >> 1) * 256;
    if (draw_anchored(c, obj, kx, ky) < 0) return -1;
    // Moving after the draw shows the first frame at the record's own position.
    add_long(c, obj + F_WX, int32_t(rd32(c, obj + F_VX)));
    add_long(c, obj + F_WY, int32_t(rd32(c, obj + F_VY)));
    life_over(c, obj);
    return 0;
}

int Obj_BB5C2_Tick(native_ctx_t* c, uint32_t obj) {
    constexpr int32_t SINK = 0x6000, SPEED_UP = 448;
    constexpr int16_t LEFT_EDGE = -160;
    // F_VX is a leftward speed here, hence the minus sign.
    add_long(c, obj + F_WX, -int32_t(rd32(c, obj + F_VX)));
    add_long(c, obj + F_WY, -SINK);
    if (Obj_Animate(c, obj, rd32(c, obj + F_LIFE)) < 0) return -1;
    if (rd8(c, obj + OBJ_ZOOM_X) != 0) {
        wr8(c, obj + OBJ_ZOOM_X, uint8_t(rd8(c, obj + OBJ_ZOOM_X) - 1));
        wr8(c, obj + OBJ_ZOOM_Y, uint8_t(rd8(c, obj + OBJ_ZOOM_Y) - 1));
    }
    if (draw_anchored(c, obj, K_X, K_Y) < 0) return -1;
    // Adds 448/65536 pixel to the speed, so it gains one pixel a tick in about 146 ticks.
    add_long(c, obj + F_VX, SPEED_UP);
    if (s16at(c, obj + OBJ_X) < LEFT_EDGE) {
        Obj_Free(c, obj);
        return 0;
    }
    wr16(c, obj + F_VY, uint16_t(rd16(c, obj + F_VY) + 1));
    return 0;
}

int Obj_BC540_Tick(native_ctx_t* c, uint32_t obj) {
    Obj_ResetFields(c, obj);
    wr32(c, obj + F_WX, rd32(c, 0x0BC54A));
    wr32(c, obj + F_WY, rd32(c, 0x0BC54E));
    // The next state stays hidden and silent while the life is above 64, which is 70 ticks from
    // 134.
    wr16(c, obj + F_LIFE, 134);
    Obj_SetState(c, obj, 0x0BC576);
    return 0;
}

int Obj_BC576_Tick(native_ctx_t* c, uint32_t obj) {
    constexpr int16_t GROW_FROM = 64;
    const int16_t t = s16at(c, obj + F_LIFE);
    // From 64 down to 0 the zoom byte falls from 128 to 0, and the corner closes in on the anchor
    // from 64 pixels right and 32 down. Odd ticks update the position but skip animation and
    // drawing, so the sprite flickers.
    if (t <= GROW_FROM) {
        const uint8_t z = uint8_t(2 * t);
        wr8(c, obj + OBJ_ZOOM_X, z);
        wr8(c, obj + OBJ_ZOOM_Y, z);
        wr32(c, obj + OBJ_X, rd32(c, obj + F_WX) + (uint32_t(z) << 15));
        wr32(c, obj + OBJ_Y, rd32(c, obj + F_WY) + (uint32_t(z) << 14));
        if ((t & 1) == 0) {
            if (Obj_Animate(c, obj, 0x0BC61C) < 0 || Obj_DrawSprite(c, obj) < 0) return -1;
        }
        // The sound goes after the draw so that a draw that declines leaves no sound behind.
        if (t == GROW_FROM) Sound_PlayHooked(c, SOUND_GROW);
    }
    wr16(c, obj + F_LIFE, uint16_t(t - 1));
    if (int16_t(t - 1) < 0) {
        stop_sound(c, SOUND_GROW);
        Obj_Free(c, obj);
    }
    return 0;
}

int Obj_BC680_Tick(native_ctx_t* c, uint32_t obj) {
    const int16_t t = s16at(c, obj + F_LIFE);
    // Rises by 8 a tick as the life runs down, reaching 120 at life 0.
    const uint8_t z = uint8_t((15 - t) << 3);
    wr8(c, obj + OBJ_ZOOM_X, z);
    wr8(c, obj + OBJ_ZOOM_Y, z);
    if (draw_anchored(c, obj, 0x9800, 0x6000) < 0) return -1;
    wr16(c, obj + F_LIFE, uint16_t(t - 1));
    if (int16_t(t - 1) >= 0) return 0;
    wr32(c, obj + F_COUNT, CRAFT_LIST);
    // The last approach frame had its corner 71.25 pixels right of the old anchor. With the zoom
    // cleared below, the corner coincides with the new anchor at 72, so the picture hardly jumps
    // sideways.
    add_long(c, obj + F_WX, int32_t(CRAFT_SHIFT_X));
    add_long(c, obj + F_WY, int32_t(CRAFT_SHIFT_Y));
    // A word write, so it clears the Y zoom byte and the byte after it.
    wr16(c, obj + OBJ_ZOOM_Y, 0);
    wr16(c, obj + F_VY, 0);
    wr32(c, obj + F_PERIOD, CRAFT_PATH);
    wr16(c, obj + F_HALF_W, 0);
    wr16(c, obj + F_LIFE, CRAFT_LIFE);
    Obj_SetState(c, obj, STATE_CRAFT);
    return 0;
}

int Obj_BC70A_Tick(native_ctx_t* c, uint32_t obj) {
    // The cursor has no end mark to test. The life word alone stops the walk, so the path has to
    // cover the 176 ticks from life 175 to 0.
    const uint32_t p = rd32(c, obj + F_PERIOD);
    add_long(c, obj + F_WX, int32_t(s16at(c, p + PATH_DX)) * 256);
    add_long(c, obj + F_WY, int32_t(s16at(c, p + PATH_DY)) * 256);
    wr16(c, obj + F_VY, uint16_t(rd16(c, obj + F_VY) + rd16(c, p + PATH_DZOOM)));
    // Reads the high byte of the big-endian 8.8 accumulator: 0x0280 gives zoom 2, and the fraction
    // stays for later ticks.
    const uint8_t z = rd8(c, obj + F_VY);
    wr8(c, obj + OBJ_ZOOM_X, z);
    wr8(c, obj + OBJ_ZOOM_Y, z);
    const uint16_t frames = uint16_t(rd16(c, obj + F_HALF_W) + 1);
    wr16(c, obj + F_HALF_W, frames);
    // Equality only: a step of 0 frames is left when the counter wraps.
    if (frames == rd16(c, p + PATH_FRAMES)) {
        wr32(c, obj + F_PERIOD, p + PATH_STEP);
        wr16(c, obj + F_HALF_W, 0);
    }
    if (Obj_AnimFrameStep(c, obj, rd32(c, obj + F_COUNT)) < 0) return -1;
    if (draw_anchored(c, obj, K_X, K_Y) < 0) return -1;
    const uint16_t t = rd16(c, obj + F_LIFE);
    // Compares with the life before it is lowered. Spawning comes after the draw, so a tick that
    // declines returns before any child or sound is started.
    for (const burst_row_t& row : K_BURST) {
        if (row.time != t) continue;
        Obj_Spawn(c, obj, row.state, row.first_group, row.group_count, row.param);
        Sound_PlayHooked(c, SOUND_FIRING);
    }
    wr16(c, obj + F_LIFE, uint16_t(t - 1));
    if (int16_t(t - 1) < 0) {
        burst(c, obj);
        Obj_SetState(c, obj, STATE_CRAFT_END);
    }
    return 0;
}

int Obj_BCA00_Tick(native_ctx_t* c, uint32_t obj) {
    Obj_Free(c, obj);
    return 0;
}
int Obj_BCD82_Tick(native_ctx_t* c, uint32_t obj) { return Obj_BCA00_Tick(c, obj); }

int Obj_BCC96_Tick(native_ctx_t* c, uint32_t obj) {
    constexpr uint8_t FULL = 192, GROWTH = 4;
    constexpr int16_t HOLD = 64;
    const uint8_t z = rd8(c, obj + OBJ_ZOOM_X);
    // An exact match: growing by 4, the byte meets 192 only if it started as a multiple of 4. From
    // 0 that takes 48 ticks.
    if (z == FULL) {
        const uint16_t t = uint16_t(rd16(c, obj + F_LIFE) + 1);
        wr16(c, obj + F_LIFE, t);
        // Counted from 0, the burst comes on the 65th tick at full zoom, and that tick draws
        // nothing. Until then the object keeps drifting by its X velocity.
        if (int16_t(t) > HOLD) {
            burst(c, obj);
            Obj_SetState(c, obj, 0x0BCD82);
            return 0;
        }
    } else {
        wr8(c, obj + OBJ_ZOOM_X, uint8_t(z + GROWTH));
        wr8(c, obj + OBJ_ZOOM_Y, uint8_t(rd8(c, obj + OBJ_ZOOM_Y) + GROWTH));
    }
    add_long(c, obj + F_WX, int32_t(rd32(c, obj + F_VX)));
    return draw_anchored(c, obj, K_X, K_Y);
}

int Obj_BCD90_Tick(native_ctx_t* c, uint32_t obj) {
    Obj_ResetFields(c, obj);
    wr32(c, obj + F_COUNT, FLASH_LIST);
    wr16(c, obj + OBJ_X, rd16(c, obj + OBJ_PARAM));
    wr16(c, obj + OBJ_Y, rd16(c, obj + OBJ_PARAM + 2));
    wr32(c, obj + F_WX, FLASH_SPEED);
    wr16(c, obj + F_LIFE, FLASH_LIFE);
    Obj_SetState(c, obj, STATE_FLASH);
    return 0;
}

int Obj_BCDC0_Tick(native_ctx_t* c, uint32_t obj) {
    if (Obj_AnimFrameStep(c, obj, rd32(c, obj + F_COUNT)) < 0 || Obj_DrawSprite(c, obj) < 0) return -1;
    // The speed starts at one pixel and gains one each tick, so the flash has moved 1 + 2 + ... +
    // 15 = 120 pixels left by its 16th and last draw.
    add_long(c, obj + OBJ_X, -int32_t(rd32(c, obj + F_WX)));
    add_long(c, obj + F_WX, int32_t(FLASH_SPEED));
    life_over(c, obj);
    return 0;
}

int Obj_BCE38_Tick(native_ctx_t* c, uint32_t obj) {
    Obj_ResetFields(c, obj);
    wr32(c, obj + OBJ_Y, rd32(c, obj + OBJ_PARAM));
    wr16(c, obj + F_LIFE, CHILD_LIFE);
    Obj_SetState(c, obj, STATE_BAND);
    return 0;
}

int Obj_BCE52_Tick(native_ctx_t* c, uint32_t obj) {
    // Stepped once before the loop, so all 20 sprites of the band show the same frame.
    if (Obj_AnimFrameStep(c, obj, BAND_LIST) < 0) return -1;
    wr16(c, obj + F_COUNT, BAND_LAST);
    while (s16at(c, obj + F_COUNT) >= 0) {
        wr16(c, obj + OBJ_X, uint16_t(rd16(c, obj + F_COUNT) << 4));
        if (Obj_DrawSprite(c, obj) < 0) return -1;
        wr16(c, obj + F_COUNT, uint16_t(rd16(c, obj + F_COUNT) - 1));
    }
    life_over(c, obj);
    return 0;
}

int Obj_BCE8E_Tick(native_ctx_t* c, uint32_t obj) {
    Obj_ResetFields(c, obj);
    wr32(c, obj + OBJ_FRAME, RISING_FRAME);
    wr32(c, obj + F_WX, rd32(c, obj + OBJ_PARAM));
    wr16(c, obj + F_LIFE, CHILD_LIFE);
    Obj_SetState(c, obj, STATE_RISING);
    return 0;
}

int Obj_BCEB0_Tick(native_ctx_t* c, uint32_t obj) { return column(c, obj, 2048, false); }

int Obj_BCF08_Tick(native_ctx_t* c, uint32_t obj) {
    Obj_ResetFields(c, obj);
    // Set after the reset; column reads the list address from here for each sprite it animates.
    wr32(c, obj + F_WY, FLIPPED_LIST);
    wr32(c, obj + F_WX, rd32(c, obj + OBJ_PARAM));
    wr8(c, obj + OBJ_FLIP, 1);
    wr16(c, obj + F_LIFE, CHILD_LIFE);
    Obj_SetState(c, obj, STATE_FLIPPED);
    return 0;
}

int Obj_BCF30_Tick(native_ctx_t* c, uint32_t obj) { return column(c, obj, 0x3000, true); }

int Obj_BD0EC_Tick(native_ctx_t* c, uint32_t obj) {
    uint8_t z = rd8(c, obj + OBJ_ZOOM_X), w = rd8(c, obj + OBJ_ZOOM_Y);
    // The upward drift grows as the zoom byte falls: 128 * 128 is a quarter pixel a tick at zoom
    // 128, and 256 * 256 a whole pixel at zoom 0.
    const int32_t s = 256 - z;
    add_long(c, obj + F_WY, -s * s);

    const int16_t e = s16at(c, obj + F_VX), f = s16at(c, obj + F_LIFE);
    // The sound of the first steered frame is played once the frame cannot decline.
    const bool starts = e == f;
    // The life runs down, so steering begins on the tick it equals the start word and lasts until
    // the X zoom reaches 0.
    if (e >= f && z != 0) {
        const int16_t xw = s16at(c, obj + F_WX), yw = s16at(c, obj + F_WY);
        // Eight pixels of Y make one 64-byte row, and the mask drops the part within a row. At X
        // 200, Y 100 the row is 320 and the column 96 >> 4 = 6, so the offset is 326.
        const uint16_t row = uint16_t(uint16_t((yw - MAP_TOP) * 8) & MAP_ROW_MASK);
        const int16_t off = int16_t(uint16_t(row + uint16_t(int16_t(xw - MAP_LEFT) >> 4)));
        const uint8_t q = rd8(c, DIRECTION_MAP + uint32_t(int32_t(off)));
        // The map byte is an index into 256 sine words. X reads 96 entries ahead of Y, wrapped by
        // the mask, with a constant 32 added.
        const int32_t u = s16at(c, ROM_SINE + 2u * ((q + 96u) & 0xFF)) + 32;
        const int32_t v = s16at(c, ROM_SINE + 2u * q);
        // The complement is taken as signed, so the strength peaks in mid-zoom: zoom 200 gives 55
        // and 11, zoom 127 gives -128 and 64, zoom 64 gives -65 and 16.
        const int32_t n = int8_t(uint8_t(~z));
        const int32_t g = (n * n) >> 8;
        add_long(c, obj + F_WX, (u * g) >> 2);
        add_long(c, obj + F_WY, (v * g) >> 1);
        // Lowers both zooms by up to four and stops early when Y reaches 0. Equal zooms of 6 go to
        // 2 and then to 0, never past it.
        for (uint32_t i = 0; i < SHRINK_STEPS; i++) {
            z--;
            w--;
            if (w == 0) break;
        }
        wr8(c, obj + OBJ_ZOOM_X, z);
        wr8(c, obj + OBJ_ZOOM_Y, w);
    }

    if (int32_t(rd32(c, obj + F_WX)) > FLYER_MAX_X || int32_t(rd32(c, obj + F_WY)) > FLYER_MAX_Y) {
        // A flyer that leaves on its first steered tick still sends the start before the stop, the
        // same order as when its life ends.
        if (starts) Sound_PlayHooked(c, SOUND_BEAM_LOOP);
        stop_sound(c, SOUND_BEAM_LOOP);
        Obj_Free(c, obj);
        return 0;
    }
    if (Obj_Animate(c, obj, rd32(c, obj + F_COUNT)) < 0) return -1;
    if (draw_anchored(c, obj, FLYER_K, FLYER_K) < 0) return -1;
    if (starts) Sound_PlayHooked(c, SOUND_BEAM_LOOP);
    // life_over has already freed the object, so nothing after it may read the object's fields.
    if (life_over(c, obj)) stop_sound(c, SOUND_BEAM_LOOP);
    return 0;
}

namespace {

// The hex names are the state addresses that Obj_SetState and Obj_Spawn are given above, such as
// 0BC70A for STATE_CRAFT. Each wrapper here has its matching row in ROWS, and the two lists must
// be kept in step.
TQ_WRAP_OBJ(0BB5C2, Obj_BB5C2_Tick)
TQ_WRAP_OBJ(0BB84C, Obj_BB84C_Tick)
TQ_WRAP_OBJ(0BB856, Obj_BB856_Tick)
TQ_WRAP_OBJ(0BB860, Obj_BB860_Tick)
TQ_WRAP_OBJ(0BB86A, Obj_BB86A_Tick)
TQ_WRAP_OBJ(0BB874, Obj_BB874_Tick)
TQ_WRAP_OBJ(0BB952, Obj_BB952_Tick)
TQ_WRAP_OBJ(0BC540, Obj_BC540_Tick)
TQ_WRAP_OBJ(0BC576, Obj_BC576_Tick)
TQ_WRAP_OBJ(0BC680, Obj_BC680_Tick)
TQ_WRAP_OBJ(0BC70A, Obj_BC70A_Tick)
TQ_WRAP_OBJ(0BCA00, Obj_BCA00_Tick)
TQ_WRAP_OBJ(0BCC96, Obj_BCC96_Tick)
TQ_WRAP_OBJ(0BCD82, Obj_BCD82_Tick)
TQ_WRAP_OBJ(0BCD90, Obj_BCD90_Tick)
TQ_WRAP_OBJ(0BCDC0, Obj_BCDC0_Tick)
TQ_WRAP_OBJ(0BCE38, Obj_BCE38_Tick)
TQ_WRAP_OBJ(0BCE52, Obj_BCE52_Tick)
TQ_WRAP_OBJ(0BCE8E, Obj_BCE8E_Tick)
TQ_WRAP_OBJ(0BCEB0, Obj_BCEB0_Tick)
TQ_WRAP_OBJ(0BCF08, Obj_BCF08_Tick)
TQ_WRAP_OBJ(0BCF30, Obj_BCF30_Tick)
TQ_WRAP_OBJ(0BD0EC, Obj_BD0EC_Tick)

constexpr native_entry_t ROWS[] = {
    TQ_ROW_OBJ(0BB5C2), TQ_ROW_OBJ(0BB84C), TQ_ROW_OBJ(0BB856), TQ_ROW_OBJ(0BB860), TQ_ROW_OBJ(0BB86A),
    TQ_ROW_OBJ(0BB874), TQ_ROW_OBJ(0BB952), TQ_ROW_OBJ(0BC540), TQ_ROW_OBJ(0BC576), TQ_ROW_OBJ(0BC680),
    TQ_ROW_OBJ(0BC70A), TQ_ROW_OBJ(0BCA00), TQ_ROW_OBJ(0BCC96), TQ_ROW_OBJ(0BCD82), TQ_ROW_OBJ(0BCD90),
    TQ_ROW_OBJ(0BCDC0), TQ_ROW_OBJ(0BCE38), TQ_ROW_OBJ(0BCE52), TQ_ROW_OBJ(0BCE8E), TQ_ROW_OBJ(0BCEB0),
    TQ_ROW_OBJ(0BCF08), TQ_ROW_OBJ(0BCF30), TQ_ROW_OBJ(0BD0EC),
};

}  // namespace

const tq_native_group_t tq_rows_obj_0BB5C2 = {"obj_0BB5C2", TQ_SUB_FLOW, ROWS, std::size(ROWS), nullptr, 0};
