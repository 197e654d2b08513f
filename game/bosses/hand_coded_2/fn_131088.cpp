// The lightning chain of the boss 0x12CB72. An emitter rides on its parent
// and, at one moment of its countdown, throws a zigzag of up to ten linked
// segments toward a goal: each segment sits half a link along its parent's
// direction and half a link along its own, aims at what is left of the
// vector with a random bend and spawns the next. When the emitter ends, the
// chain comes apart from the top, one segment a frame.
// Register form, A0 = the emitter or segment; the emitter's set-up runs as
// 68k code.
#include <array>

#include "game/bosses/hand_coded_1/hand_boss.h"
#include "game/bosses/hand_coded_2/boss_12CB72.h"
#include "game/bosses/hand_coded_2/fn_131088.h"
#include "game/core/collision.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/sounds.h"
#include "game/core/sprite.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {

constexpr uint32_t SEGMENT = 0x131272;

// Emitter and segment fields. A segment follows its link up and is
// followed by its link down; each carries what is left of the vector to
// the goal and its own offset from its link up.
enum : uint32_t {
    COUNTDOWN = OBJ_TIMER,  // emitter
    FLICKER = OBJ_TIMER,    // u8 segment frame counter
    OFFSET_DX = 12,         // s8 emitter offsets from the parent
    OFFSET_DY = 13,
    DIRECTION = 32,         // u16 byte angle
    DIRECTION_LOW = 33,
    INDEX = 34,             // u16 place in the chain
    LINK_UP = 68,
    LINK_DOWN = 72,
    LEFT_X = 80,            // s16 vector to the goal
    LEFT_Y = 82,
    FROM_UP_X = 84,         // s16 pixels from the link up
    FROM_UP_Y = 86,
    FRAME_A = 88,           // u32 the two flicker frames
    FRAME_B = 92,
};

constexpr uint16_t THROW_AT = 320;
constexpr int16_t LAST_INDEX = 9;
constexpr int16_t DRAW_BACK = 16, DRAW_FORTH = 8;
constexpr uint8_t COLOUR = 120;
constexpr uint16_t ATTACK = 1;
constexpr int16_t BOX_NEAR = 2, BOX_FAR = 13;
constexpr uint8_t FLICKER_BIT = 0x02;
constexpr uint8_t BEND_BITS = 63, BEND_MID = 32;


void put16(native_ctx_t* c, uint32_t a, int32_t v) { wr16(c, a, uint16_t(v)); }

// offset_segment: half a link along `direction` taken from the vector left
// and added to the segment's offset.
void offset_segment(native_ctx_t* c, uint32_t seg, uint16_t direction) {
    const int16_t dx = int16_t(s16at(c, ROM_SINE + 2 * (uint32_t(direction) + 64)) >> 11);
    const int16_t dy = int16_t(s16at(c, ROM_SINE + 2 * uint32_t(direction)) >> 11);
    add_word(c, seg + LEFT_X, -dx);
    add_word(c, seg + FROM_UP_X, dx);
    add_word(c, seg + LEFT_Y, -dy);
    add_word(c, seg + FROM_UP_Y, dy);
}

// Cuts the segment below loose; it goes on its next frame.
void cut_below(native_ctx_t* c, uint32_t obj) {
    const uint32_t below = rd32(c, obj + LINK_DOWN);
    if (below) wr32(c, below + LINK_UP, 0);
}

int end_emitter(native_ctx_t* c, uint32_t emitter) {
    cut_below(c, emitter);
    Obj_Free(c, emitter);
    return 0;
}

}  // namespace

int Fn_131088(native_ctx_t* c, native_regs_t* r) {
    const uint32_t e = r->a[0];
    if (HandBoss_Shutdown(c) || Bomb_VortexOpen(c)) return end_emitter(c, e);

    const uint32_t parent = rd32(c, e + OBJ_PARENT);
    wr32(c, e + OBJ_X, rd32(c, parent + OBJ_X));
    wr32(c, e + OBJ_Y, rd32(c, parent + OBJ_Y));
    add_word(c, e + OBJ_X, s8at(c, e + OFFSET_DX));
    add_word(c, e + OBJ_Y, s8at(c, e + OFFSET_DY));

    if (Obj_Animate(c, e, LIGHTNING_ROM_EMITTER_LIST) < 0) return -1;
    add_word(c, e + OBJ_X, -DRAW_BACK);
    add_word(c, e + OBJ_Y, -DRAW_BACK);
    if (Obj_DrawSprite_Regs(c, r, e) < 0) return -1;
    add_word(c, e + OBJ_X, DRAW_FORTH);
    add_word(c, e + OBJ_Y, DRAW_FORTH);

    if (rd16(c, e + COUNTDOWN) == THROW_AT) {
        Sound_PlayHooked(c, SOUND_THROW);
        r->d[0] = Obj_Spawn(c, e, LIGHTNING_SEGMENT_START, ENEMY_GROUP_FIRST, GROUP_PAIR, 0);
    }
    if (Timer_WasAtMostOne(c, e + OBJ_TIMER)) return end_emitter(c, e);
    return 0;
}

int Fn_131144(native_ctx_t* c, native_regs_t* r) {
    const uint32_t s = r->a[0];
    Obj_ResetFields(c, s);
    wr8(c, s + OBJ_COLOUR, COLOUR);
    wr16(c, s + OBJ_ATTACK, ATTACK);
    put16(c, s + OBJ_BOX_LEFT, BOX_NEAR);
    put16(c, s + OBJ_BOX_TOP, BOX_NEAR);
    put16(c, s + OBJ_BOX_RIGHT, BOX_FAR);
    put16(c, s + OBJ_BOX_BOTTOM, BOX_FAR);

    const uint32_t p = rd32(c, s + OBJ_PARENT);
    wr32(c, s + LINK_UP, p);
    wr32(c, p + LINK_DOWN, s);
    wr32(c, s + LINK_DOWN, 0);
    wr16(c, s + LEFT_X, rd16(c, p + LEFT_X));
    wr16(c, s + LEFT_Y, rd16(c, p + LEFT_Y));
    wr16(c, s + FROM_UP_X, 0);
    wr16(c, s + FROM_UP_Y, 0);

    offset_segment(c, s, rd16(c, p + DIRECTION));
    wr16(c, s + DIRECTION, uint16_t(Obj_Atan2(c, s16at(c, s + LEFT_X), s16at(c, s + LEFT_Y))));
    const uint8_t bend = uint8_t(HandBoss_Rand(c) & BEND_BITS);
    wr8(c, s + DIRECTION_LOW, uint8_t(rd8(c, s + DIRECTION_LOW) + bend - BEND_MID));
    const uint16_t own = rd16(c, s + DIRECTION);
    offset_segment(c, s, own);

    const uint32_t sector = ((own + 4u) >> 3) & 31;
    wr32(c, s + FRAME_A, rd32(c, LIGHTNING_ROM_FRAMES_A + 4 * sector));
    wr32(c, s + FRAME_B, rd32(c, LIGHTNING_ROM_FRAMES_B + 4 * sector));
    wr8(c, s + FLICKER, 0);

    const int16_t index = int16_t(s16at(c, p + INDEX) + 1);
    put16(c, s + INDEX, index);
    if (index <= LAST_INDEX) r->d[0] = Obj_Spawn(c, s, LIGHTNING_SEGMENT_START, ENEMY_GROUP_FIRST, GROUP_PAIR, 0);
    Obj_SetState(c, s, SEGMENT);
    return 0;
}

int Fn_131272(native_ctx_t* c, native_regs_t* r) {
    const uint32_t s = r->a[0];
    const uint32_t up = rd32(c, s + LINK_UP);
    if (up == 0) {
        Obj_SetState(c, s, LIGHTNING_SEGMENT_GONE);
        return 0;
    }
    put16(c, s + OBJ_X, s16at(c, up + OBJ_X) + s16at(c, s + FROM_UP_X));
    put16(c, s + OBJ_Y, s16at(c, up + OBJ_Y) + s16at(c, s + FROM_UP_Y));
    if (!HandBoss_Shutdown(c)) Coll_AddHazard(c, s);
    const uint8_t flicker = rd8(c, s + FLICKER);
    wr32(c, s + OBJ_FRAME, rd32(c, s + ((flicker & FLICKER_BIT) ? FRAME_A : FRAME_B)));
    wr8(c, s + FLICKER, uint8_t(flicker + 1));
    return Obj_DrawSprite_Regs(c, r, s) < 0 ? -1 : 0;
}

int Fn_1312D2(native_ctx_t* c, native_regs_t* r) {
    const uint32_t s = r->a[0];
    cut_below(c, s);
    Obj_Free(c, s);
    return 0;
}

TQ_WRAP_FN(131088)
TQ_WRAP_FN(131144)
TQ_WRAP_FN(131272)
TQ_WRAP_FN(1312D2)

namespace {

constexpr native_entry_t ROWS[] = {TQ_ROW_FN(131088), TQ_ROW_FN(131144), TQ_ROW_FN(131272), TQ_ROW_FN(1312D2)};

}  // namespace

const tq_native_group_t tq_rows_fn_131088 = {"fn_131088", TQ_SUB_HAND_CODED_2, ROWS, std::size(ROWS), nullptr, 0};
