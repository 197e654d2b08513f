// Effect sprites, 0x0C061E-0x0C44DC.
#include "game/objects/fn_0C061E.h"

#include <array>

#include "game/core/hw.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/sounds.h"
#include "game/core/sprite.h"
#include "native/tq_wrappers.h"

namespace {

// Past the shared fields the effects reuse the same bytes, each in its own way: +68 is a position
// for a burst piece but a list address for the animated sprite. A name here holds only for the
// routines its note lists, so check who shares an offset before changing its use or width.
enum : uint32_t {
    FX_BASE_X = 68,                     // s32 16.16 (burst pieces, tumbler); speed (sliders); velocity (faller); list (animated)
    FX_BASE_Y = 72,                     // s32 16.16; the marker's list
    FX_FIELD_76 = OBJ_BEHAVIOUR_TIMER,  // burst: animation list; tumbler: x velocity; flipper: base y
    FX_FIELD_80 = 80,                   // burst: x velocity; tumbler: y velocity
    FX_VEL_Y = 84,                      // burst: y velocity
    FX_SLOT_OFFSET = 88,                // timed animation: byte offset of its effect slot
    FX_LIST = 92,                       // drifters and timed animation: animation list; flipper: phase speed
    FX_LIFE = 96,                       // u16; drifters: sine angle; flipper: phase long
    FX_SLOT_INDEX = 15,                 // marker and flipper: byte of the parameter
};

// Each state value is the address in the name of the Fn_ routine that runs it, so STATE_RISER
// leads to Fn_0C0942.
constexpr uint32_t STATE_DRIFTER_A = 0x0C065C, STATE_DRIFTER_B = 0x0C06E0;
constexpr uint32_t STATE_RISER = 0x0C0942, STATE_SLOW_RISER = 0x0C1B3C, STATE_MARKER = 0x0C2332;
constexpr uint32_t LIST_RISER = 0x0C095E;
constexpr uint32_t LIST_MARKER = 0x0C2362;
constexpr uint32_t FRAME_TWO_PART_A = 0x053C84, FRAME_TWO_PART_B = 0x0537D0;
constexpr uint32_t RAM_BOBBER_PHASE = 0x4088F2;
constexpr uint32_t LINE_WIPE_WORDS = 144;
// Return addresses the game's routines leave below the stack.
constexpr uint32_t RET_DRIFTER_B_RESET = 0x0C06B4, RET_RISER_DRAW = 0x0C0954;


uint32_t obj_of(const native_regs_t* r) { return r->a[0]; }
// The table holds words, hence the doubled angle. There is no range check, so callers cut the
// angle to a byte or less first.
int16_t sine(native_ctx_t* c, uint32_t angle) { return s16at(c, ROM_SINE + 2 * angle); }

int16_t frames_at(native_ctx_t* c, uint32_t list, uint32_t obj) {
    // The cursor is a signed byte offset into the list, and the word found there is the entry's
    // frame count.
    return s16at(c, list + ext_l(rd16(c, obj + OBJ_ANIM_LIST)));
}

// The one-shot list step inlined in these routines: D0's low word ends on the
// cursor, D1's on the last count (when one was counted), A1 on the list.
int step_list(native_ctx_t* c, native_regs_t* r, uint32_t obj, uint32_t list) {
    r->a[1] = list;
    uint16_t counter = 0;
    const int stepped = Obj_AnimFrameStepD1(c, obj, list, &counter);
    if (stepped < 0) return -1;
    tq_set_low_word(&r->d[0], rd16(c, obj + OBJ_ANIM_LIST));
    if (stepped > 0) tq_set_low_word(&r->d[1], counter);
    return 0;
}

// Life word +96 counted down: whether it went negative.
bool life_ends(native_ctx_t* c, uint32_t obj) {
    return Timer_WentNegative(c, obj + FX_LIFE);
}

// Takes the slot's address, not its index. The slot is zeroed along with the free so that it no
// longer points at an object that has gone.
void end_in_slot(native_ctx_t* c, uint32_t obj, uint32_t slot) {
    wr32(c, slot, 0);
    Obj_Free(c, obj);
}

// Keeps the list in the object, which lets both drifters share one flight routine. x and y are
// 16.16 positions, and next is the state that takes over.
void drifter_start(native_ctx_t* c, uint32_t obj, uint32_t list, uint32_t x, uint32_t y, uint16_t angle,
                   uint32_t next) {
    wr32(c, obj + FX_LIST, list);
    wr32(c, obj + OBJ_X, x);
    wr32(c, obj + OBJ_Y, y);
    wr16(c, obj + FX_LIFE, angle);
    Obj_SetState(c, obj, next);
}

// Moves first, then steps the animation, and draws only if the list has not ended. dx is the
// steady 16.16 step to the right, slot the address to clear at the end.
int drifter(native_ctx_t* c, native_regs_t* r, uint32_t dx, uint32_t slot) {
    const uint32_t obj = obj_of(r);
    add_long(c, obj + OBJ_X, dx);
    // Only the low byte of the angle word is read, so the angle wraps at 256 by itself. At 2 a
    // frame one full wave takes 128 frames. The signed sine word is added as a 16.16 fraction,
    // which keeps the vertical step within half a pixel.
    const uint32_t s = ext_l(uint16_t(sine(c, rd8(c, obj + FX_LIFE + 1))));
    add_long(c, obj + OBJ_Y, s);
    r->d[0] = s;
    const uint32_t list = rd32(c, obj + FX_LIST);
    if (step_list(c, r, obj, list) < 0) return -1;
    // A count of zero or less marks the end of the list. Testing it before the draw keeps that end
    // entry from being shown as a frame.
    if (frames_at(c, list, obj) <= 0) {
        end_in_slot(c, obj, slot);
        return 0;
    }
    if (Obj_DrawSprite_Regs(c, r, obj) < 0) return -1;
    wr16(c, obj + FX_LIFE, uint16_t(rd16(c, obj + FX_LIFE) + 2));
    return 0;
}

// Draws at the current place, then moves left by the speed at +68, so the new position shows a
// frame later. A negative speed would move it right.
int slider(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = obj_of(r);
    if (Obj_DrawSprite_Regs(c, r, obj) < 0) return -1;
    const uint32_t speed = rd32(c, obj + FX_BASE_X);
    add_long(c, obj + OBJ_X, 0u - speed);
    r->d[0] = speed;
    return 0;
}

// A piece centred on its base point while its zoom word +96 shrinks, falling
// with a growing x drift.
int burst_piece(native_ctx_t* c, native_regs_t* r, uint32_t x_accel, uint32_t slot) {
    const uint32_t obj = obj_of(r);
    const uint16_t z = rd16(c, obj + FX_LIFE);
    // Both zoom bytes get the low byte of the life word, so the countdown is also the shrinking.
    wr8(c, obj + OBJ_ZOOM + 1, uint8_t(z));
    wr8(c, obj + OBJ_ZOOM, uint8_t(z));
    // The offset follows the zoom so that the piece stays centred: at z = 64 it is 64 x 0x3800 =
    // 0xE0000, which is 14 pixels on each axis.
    wr32(c, obj + OBJ_X, rd32(c, obj + FX_BASE_X) + uint32_t(z) * 0x3800);
    wr32(c, obj + OBJ_Y, rd32(c, obj + FX_BASE_Y) + uint32_t(z) * 0x3800);
    if (Obj_Animate(c, obj, rd32(c, obj + FX_FIELD_76)) < 0) return -1;
    if (Obj_DrawSprite_Regs(c, r, obj) < 0) return -1;
    // The base moves by the velocities as they stood before this frame's gain. Swapping these
    // steps would change the path, and D0 must hold the old y velocity.
    add_long(c, obj + FX_BASE_X, rd32(c, obj + FX_FIELD_80));
    const uint32_t v = rd32(c, obj + FX_VEL_Y);
    r->d[0] = v;
    add_long(c, obj + FX_BASE_Y, v);
    add_long(c, obj + FX_FIELD_80, x_accel);
    wr32(c, obj + FX_VEL_Y, v + 512);
    if (life_ends(c, obj)) end_in_slot(c, obj, slot);
    return 0;
}

}  // namespace

int Fn_0C061E(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = obj_of(r);
    wr32(c, RAM_FX_SLOTS, 0);
    // The long just below A7 is written as a push would leave it, while A7 itself stays put.
    wr32(c, r->a[7] - 4, obj);
    Obj_Free(c, obj);
    return 0;
}

// Starts at x 128, y 112, with the angle just past the half turn of 128.
int Fn_0C0630(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = obj_of(r);
    Obj_ResetFields(c, obj);
    drifter_start(c, obj, LIST_DRIFTER_A, 128 << 16, 112 << 16, 132, STATE_DRIFTER_A);
    return 0;
}

// 0x2000 is an eighth of a pixel a frame.
int Fn_0C065C(native_ctx_t* c, native_regs_t* r) { return drifter(c, r, 0x2000, RAM_FX_SLOTS + 8); }

// Starts at the left edge, x 0 and y 64, with its own colour and list. The fields are set after
// the reset, so the reset cannot undo them.
int Fn_0C06AE(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = obj_of(r);
    wr32(c, r->a[7] - 4, RET_DRIFTER_B_RESET);
    Obj_ResetFields(c, obj);
    wr8(c, obj + OBJ_COLOUR, 164);
    drifter_start(c, obj, LIST_DRIFTER_B, 0, 64 << 16, 140, STATE_DRIFTER_B);
    return 0;
}

// 0x4000 is a quarter of a pixel a frame, twice the pace of the first drifter.
int Fn_0C06E0(native_ctx_t* c, native_regs_t* r) { return drifter(c, r, 0x4000, RAM_FX_SLOTS + 12); }

int Fn_0C08AC(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = obj_of(r);
    // An ended list keeps showing its last frame.
    if (step_list(c, r, obj, rd32(c, obj + FX_LIST)) < 0) return -1;
    if (Obj_DrawSprite_Regs(c, r, obj) < 0) return -1;
    if (life_ends(c, obj)) {
        // This is a byte offset, so 8 means the third slot. It is read before the free, while the
        // object still owns its fields.
        const uint16_t offset = rd16(c, obj + FX_SLOT_OFFSET);
        r->d[0] = offset;
        end_in_slot(c, obj, RAM_FX_SLOTS + offset);
    }
    return 0;
}

// Waits without drawing until the timer runs out, then hands over to Fn_0C0942.
int Fn_0C092E(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = obj_of(r);
    if (!Timer_Expired(c, obj + OBJ_TIMER)) return 0;
    wr16(c, obj + FX_LIFE, 30);
    Obj_SetState(c, obj, STATE_RISER);
    return 0;
}

// Animates, draws, then rises half a pixel. The state neither frees the object nor changes state.
int Fn_0C0942(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = obj_of(r);
    if (Obj_Animate(c, obj, LIST_RISER) < 0) return -1;
    r->a[1] = LIST_RISER;
    wr32(c, r->a[7] - 4, RET_RISER_DRAW);
    if (Obj_DrawSprite_Regs(c, r, obj) < 0) return -1;
    add_long(c, obj + OBJ_Y, 0u - 0x8000);
    return 0;
}

// Two addresses with the same behaviour; both stay because an address is what selects a state.
int Fn_0C0D78(native_ctx_t* c, native_regs_t* r) { return slider(c, r); }
int Fn_0C0DF4(native_ctx_t* c, native_regs_t* r) { return slider(c, r); }

int Fn_0C12AA(native_ctx_t* c, native_regs_t* r) { return Obj_DrawSprite_Regs(c, r, obj_of(r)); }

// The list comes from +68 here, not from +92 as in the timed animation.
int Fn_0C12F6(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = obj_of(r);
    if (Obj_Animate(c, obj, rd32(c, obj + FX_BASE_X)) < 0) return -1;
    return Obj_DrawSprite_Regs(c, r, obj);
}

int Fn_0C18AE(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = obj_of(r);
    if (Obj_DrawSprite_Regs(c, r, obj) < 0) return -1;
    const uint32_t v = rd32(c, obj + FX_BASE_X);
    r->d[0] = v;
    add_long(c, obj + OBJ_Y, v);
    // The speed grows by 64, or 1/1024 pixel, after the move: from rest the first frame moves by 0
    // and the second by 64.
    wr32(c, obj + FX_BASE_X, v + 64);
    // A word read at OBJ_Y gives the whole pixels of the 16.16 position. The test follows the
    // draw, so the object ends on a frame it was still shown in.
    if (s16at(c, obj + OBJ_Y) >= 128) end_in_slot(c, obj, RAM_FX_SLOTS + 4);
    return 0;
}

// The two bursts differ in the x gain per frame, 32 against 384, and in the slot they clear.
int Fn_0C1998(native_ctx_t* c, native_regs_t* r) { return burst_piece(c, r, 32, RAM_FX_SLOTS + 16); }
int Fn_0C1A56(native_ctx_t* c, native_regs_t* r) { return burst_piece(c, r, 384, RAM_FX_SLOTS + 20); }

int Fn_0C1B0A(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = obj_of(r);
    if (!Timer_Expired(c, obj + OBJ_TIMER)) return 0;
    // The line offset is in bytes and picks the part of the table to write.
    const uint32_t table = HW_LINE_SPRITE_PRIO + rd16(c, RAM_LINE_OFFSET);
    for (uint32_t i = 0; i < LINE_WIPE_WORDS; i++) wr16(c, table + 2 * i, 0xEEEE);
    r->d[0] = 0x0000EEEE;
    Obj_SetState(c, obj, STATE_SLOW_RISER);
    return 0;
}

int Fn_0C1B3C(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = obj_of(r);
    // Rises a quarter pixel before the draw, where Fn_0C0942 moves after it.
    add_long(c, obj + OBJ_Y, 0u - 0x4000);
    return Obj_DrawSprite_Regs(c, r, obj);
}

int Fn_0C1D30(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = obj_of(r);
    // Two frames are drawn at one position by swapping the frame pointer between draws. Part B
    // stays in the object afterwards, so part A has to be set again on each call.
    wr32(c, obj + OBJ_FRAME, FRAME_TWO_PART_A);
    if (Obj_DrawSprite_Regs(c, r, obj) < 0) return -1;
    wr32(c, obj + OBJ_FRAME, FRAME_TWO_PART_B);
    return Obj_DrawSprite_Regs(c, r, obj);
}

int Fn_0C1D94(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = obj_of(r);
    // The phase is only read here. The mask keeps it within half a turn, and the magnitude below
    // makes any sign count as a rise.
    const int32_t s = sine(c, rd16(c, RAM_BOBBER_PHASE) & 0x7F);
    const int32_t magnitude = s < 0 ? -s : s;
    // y is 136 pixels less magnitude / 512: a magnitude of 8192 lifts the sprite 16 pixels, to
    // 120.
    wr32(c, obj + OBJ_Y, uint32_t(0x880000 - magnitude * 128));
    return Obj_DrawSprite_Regs(c, r, obj);
}

int Fn_0C22E0(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = obj_of(r);
    wr32(c, r->a[7] - 4, obj);
    Sound_PlayHooked(c, SOUND_FANFARE);
    Obj_ResetFields(c, obj);
    // The parameter is read after the reset, so the reset must leave it intact. Its first word is
    // x in whole pixels, its third byte a signed y and its last the slot value.
    wr16(c, obj + OBJ_X, rd16(c, obj + OBJ_PARAM));
    wr16(c, obj + OBJ_Y, uint16_t(int16_t(s8at(c, obj + OBJ_PARAM + 2))));
    const uint8_t slot = rd8(c, obj + OBJ_PARAM + 3);
    // A word: the offset lands in byte +69, and byte +68, which the end reads, stays 0.
    wr16(c, obj + FX_BASE_X, slot);
    tq_set_low_word(&r->d[0], slot);
    wr32(c, obj + FX_BASE_Y, LIST_MARKER);
    wr16(c, obj + FX_LIFE, 38);
    Obj_SetState(c, obj, STATE_MARKER);
    return 0;
}

int Fn_0C2332(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = obj_of(r);
    if (step_list(c, r, obj, rd32(c, obj + FX_BASE_Y)) < 0) return -1;
    if (Obj_DrawSprite_Regs(c, r, obj) < 0) return -1;
    if (life_ends(c, obj)) {
        const uint8_t offset = rd8(c, obj + FX_BASE_X);
        r->d[0] = offset;
        wr16(c, RAM_FX_SLOTS + offset, 0);
        Obj_Free(c, obj);
    }
    return 0;
}

int Fn_0C23EE(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = obj_of(r);
    // Three eighths of the life: 200 gives 75. The result must fit a byte, so 682 is the largest
    // usable life (255); 683 would wrap to 0.
    const uint8_t z = uint8_t((uint32_t(rd16(c, obj + FX_LIFE)) * 3) >> 3);
    wr8(c, obj + OBJ_ZOOM + 1, z);
    wr8(c, obj + OBJ_ZOOM, z);
    // Keeps the shrinking sprite in place around its base: at z = 64 it shifts by 8 pixels in x
    // and 6 in y.
    wr32(c, obj + OBJ_X, rd32(c, obj + FX_BASE_X) + uint32_t(z) * 0x2000);
    wr32(c, obj + OBJ_Y, rd32(c, obj + FX_BASE_Y) + uint32_t(z) * 0x1800);
    if (Obj_DrawSprite_Regs(c, r, obj) < 0) return -1;
    add_long(c, obj + FX_BASE_X, rd32(c, obj + FX_FIELD_76));
    const uint32_t vy = rd32(c, obj + FX_FIELD_80);
    add_long(c, obj + FX_BASE_Y, vy);
    // Both velocities gain 60 after they have been applied, so the path bends equally on each
    // axis.
    add_long(c, obj + FX_FIELD_76, 60);
    add_long(c, obj + FX_FIELD_80, 60);
    if (life_ends(c, obj)) Obj_Free(c, obj);
    r->d[0] = vy;
    return 0;
}

int Fn_0C44DC(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = obj_of(r);
    // Cleared on every call because the branch below only ever sets it.
    wr8(c, obj + OBJ_FLIP, 0);
    // Adding 64, a quarter of the 256-step turn, makes the sine a cosine. The word read is the
    // whole part of the phase long, whose low word is a fraction.
    const int32_t s = sine(c, (rd16(c, obj + FX_LIFE) + 64) & 0xFF);
    // Scales 16384 to 255. The shift rounds down, so 8192 gives 127 while -8192 gives -128 and
    // then 128.
    int16_t v = int16_t((s * 1020) >> 16);
    if (v < 0) {
        wr8(c, obj + OBJ_FLIP, 2);  // upside down while the cosine is negative
        v = int16_t(-v);
    }
    const uint8_t q = uint8_t(v);
    // The zoom byte is the complement: face on, q = 255 stores 0, and edge on, q = 0 stores 255.
    wr8(c, obj + OBJ_ZOOM, uint8_t(~q));
    // Shifts the sprite down as it flattens, so that it turns about its middle: 255 - q = 128 adds
    // 20 pixels.
    wr32(c, obj + OBJ_Y, rd32(c, obj + FX_FIELD_76) + uint32_t(255 - q) * 10240);
    wr32(c, obj + OBJ_FRAME, rd32(c, obj + FX_BASE_X));
    if (Obj_DrawSprite_Regs(c, r, obj) < 0) return -1;
    wr32(c, obj + OBJ_FRAME, rd32(c, obj + FX_BASE_Y));
    if (Obj_DrawSprite_Regs(c, r, obj) < 0) return -1;
    add_long(c, obj + OBJ_X, 0u - 0x3400);
    const int32_t x = int32_t(rd32(c, obj + OBJ_X));
    // Ends 112 pixels left of the origin. The slot value is an index here, so it is multiplied by
    // 4, unlike the byte offset in Fn_0C08AC.
    if (x < -0x700000) {
        const uint8_t index = rd8(c, obj + FX_SLOT_INDEX);
        tq_set_low_word(&r->d[0], index);
        r->a[1] = RAM_FX_SLOTS;
        end_in_slot(c, obj, RAM_FX_SLOTS + 4u * index);
        return 0;
    }
    // Turning starts only once x is 160 or less; further right it just slides. The phase advances
    // by the old speed, then the speed grows by 128.
    if (x <= 0xA00000) {
        const uint32_t speed = rd32(c, obj + FX_LIST);
        r->d[0] = speed;
        add_long(c, obj + FX_LIFE, speed);
        wr32(c, obj + FX_LIST, speed + 128);
    }
    return 0;
}

TQ_WRAP_FN(0C061E)
TQ_WRAP_FN(0C0630)
TQ_WRAP_FN(0C065C)
TQ_WRAP_FN(0C06AE)
TQ_WRAP_FN(0C06E0)
TQ_WRAP_FN(0C08AC)
TQ_WRAP_FN(0C092E)
TQ_WRAP_FN(0C0942)
TQ_WRAP_FN(0C0D78)
TQ_WRAP_FN(0C0DF4)
TQ_WRAP_FN(0C12AA)
TQ_WRAP_FN(0C12F6)
TQ_WRAP_FN(0C18AE)
TQ_WRAP_FN(0C1998)
TQ_WRAP_FN(0C1A56)
TQ_WRAP_FN(0C1B0A)
TQ_WRAP_FN(0C1B3C)
TQ_WRAP_FN(0C1D30)
TQ_WRAP_FN(0C1D94)
TQ_WRAP_FN(0C22E0)
TQ_WRAP_FN(0C2332)
TQ_WRAP_FN(0C23EE)
TQ_WRAP_FN(0C44DC)

namespace {

constexpr native_entry_t ROWS[] = {
    TQ_ROW_FN(0C061E), TQ_ROW_FN(0C0630), TQ_ROW_FN(0C065C), TQ_ROW_FN(0C06AE), TQ_ROW_FN(0C06E0),
    TQ_ROW_FN(0C08AC), TQ_ROW_FN(0C092E), TQ_ROW_FN(0C0942), TQ_ROW_FN(0C0D78), TQ_ROW_FN(0C0DF4),
    TQ_ROW_FN(0C12AA), TQ_ROW_FN(0C12F6), TQ_ROW_FN(0C18AE), TQ_ROW_FN(0C1998), TQ_ROW_FN(0C1A56),
    TQ_ROW_FN(0C1B0A), TQ_ROW_FN(0C1B3C), TQ_ROW_FN(0C1D30), TQ_ROW_FN(0C1D94), TQ_ROW_FN(0C22E0),
    TQ_ROW_FN(0C2332), TQ_ROW_FN(0C23EE), TQ_ROW_FN(0C44DC),
};

}  // namespace

// The row count comes from the array, so an added row needs no other change here.
const tq_native_group_t tq_rows_fn_0C061E = {"fn_0C061E", TQ_SUB_OBJECTS, ROWS, std::size(ROWS), nullptr, 0};
