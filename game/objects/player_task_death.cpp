// A destroyed ship: its explosion animation, the wait, the rank's fall, the
// respawn in place or the end of its game, and the entry effect of every
// respawn, which for a joining player zooms in while the ship stays hidden.
#include "game/core/gfx.h"
#include "game/core/leaf.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/palette.h"
#include "game/core/soundque.h"
#include "game/core/sounds.h"
#include "game/core/sprite.h"
#include "game/objects/player_task.h"
#include "game/objects/player_task_detail.h"

using namespace player_task;

namespace {

constexpr uint32_t ROM_DYING_ANIM = 0x0C928A;   // {s16 frames, u32 frame}
constexpr uint32_t ROM_EFFECT_ANIM = 0x0C97D6;
constexpr uint32_t EFFECT_FIRST_FRAME = 0x00056ED0;
// Return addresses the 68k code would push; they are only written into the stack image below A7.
constexpr uint32_t RET_AFTER_SPAWN = 0x0C6D2A, RET_AFTER_GAUGES = 0x0C6DC6, RET_AFTER_PANEL = 0x0C6DCA;
constexpr uint32_t RET_AFTER_SCORE_MSG = 0x0C7BD0;
constexpr uint16_t CONTINUE_FRAMES = 1199;

// Entry-effect fields.
enum : uint32_t { FX_RAMP = 34, FX_OFF_X = 44, FX_SPEED_X = 46, FX_OFF_Y = 48, FX_SPEED_Y = 50 };

// A dying step's frames word: negative ends, 0 holds.
int16_t dying_frames(native_ctx_t* c, uint16_t b) { return s16at(c, ROM_DYING_ANIM + b); }

uint32_t join_palette(native_ctx_t* c, uint32_t p) {
    return rd32(c, ROM_JOIN_PALETTES + uint32_t(4 * s16at(c, p + PL_INDEX)));
}

uint32_t normal_palette(native_ctx_t* c, uint32_t p) {
    return rd32(c, ROM_SHIP_PALETTES + uint32_t(4 * s16at(c, p + PL_INDEX)));
}

// The effect's palette goes back to the ship's and the effect is freed.
void effect_finish(native_ctx_t* c, native_regs_t* r, uint32_t a, uint32_t p) {
    // Source and offset are read from the ship's record, not from the effect, so they do not
    // depend on the object that is freed below.
    const uint32_t src = normal_palette(c, p);
    const uint16_t offset = ship_palette_offset(c, p);
    Pal_QueueUpload(c, src, offset, 32);
    Obj_Free(c, a);
    r->d[0] = src;
    r->d[1] = offset;
    r->a[1] = p;
}

// Places the effect on its ship with its drift and zoom, then draws it.
int effect_place_and_draw(native_ctx_t* c, native_regs_t* r, uint32_t a) {
    // The zoom is the high byte of the ramp word and goes into both zoom bytes. The shift of the
    // position follows from it: at zoom 128 and a frame word of 4, z is -128 and the shift is -512
    // >> 5 = -16 pixels. The frame is tested first, so a decline leaves the effect unchanged.
    const uint32_t f = rd32(c, a + PL_FRAME);
    if (!Sprite_FrameFits(c, f)) return -1;
    const uint32_t p = rd32(c, a + OBJ_PARENT);
    const uint8_t zoom = rd8(c, a + FX_RAMP);
    wr8(c, a + PL_ZOOM, zoom);
    wr8(c, a + PL_ZOOM + 1, zoom);
    const int32_t z = int32_t(zoom) - 256;
    const int32_t ty = (z * s16at(c, f)) >> 5;
    const int32_t tx = (z * s16at(c, f + 2)) >> 5;
    // The 32-bit read takes offset and speed together, and the shift by 22 leaves the offset
    // word's top ten bits, so offsets count in 1/64 pixel. The shift is unsigned and needs an
    // offset that is not negative; the speeds set in this file keep it at 0 or above.
    wr16(c, a + PL_X, uint16_t(rd16(c, p + PL_X) + 19 + (rd32(c, a + FX_OFF_X) >> 22) + tx));
    wr16(c, a + PL_Y, uint16_t(rd16(c, p + PL_Y) + 17 + (rd32(c, a + FX_OFF_Y) >> 22) + ty));
    r->d[1] = uint32_t(int32_t(tx));
    Obj_DrawSprite_Regs(c, r, a);
    r->d[0] = (r->d[0] & 0xFFFF0000) | rd16(c, a + FX_SPEED_Y);
    return 0;
}

// The offset takes the current speed before the speed changes, so the first step moves by the full
// starting speed. Swapping the two would shift the whole path and could take the offset below 0.
void effect_drift(native_ctx_t* c, uint32_t a, int32_t speed_change, int32_t ramp) {
    add_word(c, a + FX_OFF_X, rd16(c, a + FX_SPEED_X));
    add_word(c, a + FX_SPEED_X, speed_change);
    add_word(c, a + FX_OFF_Y, rd16(c, a + FX_SPEED_Y));
    add_word(c, a + FX_RAMP, ramp);
}

}  // namespace

// Walks the animation list from the cursor in PL_TILT's upper word, six bytes a step. A step with
// 3 frames shows for counter values 1 to 3; at 4 the cursor moves on, and the next step starts
// with counter 1 in the same tick. A 0 step holds and keeps drawing the last frame, a negative one
// ends the animation.
int Fn_0C7B48(native_ctx_t* c, native_regs_t* r) {
    const uint32_t rec = r->a[0];
    r->a[1] = ROM_DYING_ANIM;
    uint16_t b = rd16(c, rec + PL_TILT);
    uint16_t counter = rd16(c, rec + PL_FX_CURSOR);
    uint32_t guard = 0;
    for (; guard < LOOP_CAP; guard++) {
        const int16_t d = dying_frames(c, b);
        if (d <= 0) break;
        counter = uint16_t(counter + 1);
        if (d >= s16(counter)) {
            wr16(c, rec + PL_FX_CURSOR, counter);
            wr32(c, rec + PL_FRAME, rd32(c, ROM_DYING_ANIM + 2 + b));
            break;
        }
        counter = 0;
        b = uint16_t(b + 6);
        wr16(c, rec + PL_FX_CURSOR, 0);
        wr16(c, rec + PL_TILT, b);
    }
    // A list without an end stops here instead of hanging the frame; the cursor has by then
    // already been moved.
    if (guard == LOOP_CAP) return -1;
    r->d[0] = (r->d[0] & 0xFFFF0000) | b;
    r->d[1] = (r->d[1] & 0xFFFF0000) | counter;
    if (dying_frames(c, b) < 0) {
        // The death state counts this down from 30: 29 ticks only wait, and the 30th does the
        // work.
        wr16(c, rec + PL_TIMER, 30);
        wr32(c, rec + PL_STATE, SHIP_DEATH);
        return 0;
    }
    // A hidden ship skips the frame test as well, so an oversized frame cannot make it decline.
    if (!(rd8(c, rec + PL_PFLAGS) & PL_HIDDEN)) {
        if (!Sprite_FrameFits(c, rd32(c, rec + PL_FRAME))) return -1;
        draw_shaken_regs(c, r, rec);
    }
    wr32(c, rec + PL_STATE, SHIP_DYING);
    return 0;
}

// Counts down the wait, lowers the rank, respawns the ship in place and only then takes a life, so
// the respawn also runs for a player whose game is about to end.
int Fn_0C7B7C(native_ctx_t* c, native_regs_t* r) {
    const uint32_t rec = r->a[0];
    const uint16_t t = rd16(c, rec + PL_TIMER);
    wr16(c, rec + PL_TIMER, uint16_t(t - 1));
    if (s16(uint16_t(t - 1)) >= 1) {
        wr32(c, rec + PL_STATE, SHIP_DEATH);
        return 0;
    }
    wr8(c, rec + OBJ_COLL_FLAGS, 0);
    add_word(c, RAM_RANK_DEATHS, 300);
    const int32_t rank = int32_t(rd32(c, RAM_RANK_ACCUM));
    r->d[0] = uint32_t(rank >> 4);
    // The rank loses a sixteenth: 1600 becomes 1500.
    wr32(c, RAM_RANK_ACCUM, uint32_t(rank - (rank >> 4)));
    wr32(c, RAM_RANK_DEATH, 0x00990000);

    // The respawn as the 68k routine 0x0C6D0E runs it, its frames below A7.
    const uint32_t sp = r->a[7];
    wr32(c, sp - 12, r->d[0]);
    wr32(c, sp - 8, r->d[1]);
    wr32(c, sp - 4, r->a[1]);
    const uint32_t saves = sp - 44;  // D1-D4, A0-A2 below the respawn's return address
    for (uint32_t i = 0; i < 4; i++) wr32(c, saves + 4 * i, r->d[1 + i]);
    for (uint32_t i = 0; i < 3; i++) wr32(c, saves + 16 + 4 * i, r->a[i]);
    // Copied before respawn_fields runs, so the image holds the record's values from before the
    // respawn. The long read takes PL_CONTINUE and the two flag bytes behind it.
    wr32(c, saves - 4, rd32(c, rec + PL_CONTINUE));
    wr16(c, saves - 6, 1);
    wr16(c, saves - 8, 11);
    wr32(c, saves - 12, ENTRY_EFFECT_START);
    wr32(c, saves - 16, RET_AFTER_SPAWN);
    const uint32_t effect = respawn_fields(c, rec);
    wr32(c, saves - 4, RET_AFTER_GAUGES);
    if (draw_both_gauges(c, rec) < 0) return -1;
    wr32(c, saves - 4, RET_AFTER_PANEL);
    // The panel routine works on a copy, so what it leaves in the registers does not reach the
    // caller's set.
    native_regs_t panel = *r;
    panel.d[0] = effect;  // D0 still holds the spawn's result
    panel.a[7] = saves - 4;
    Fn_0C8BCE(c, &panel);
    respawn_timer_and_power(c, r, rec);
    r->d[0] = rd32(c, sp - 12);
    r->d[1] = rd32(c, sp - 8);
    r->a[1] = rd32(c, sp - 4);

    // The test follows the subtraction: 1 life left becomes 0 and the ship flies on, 0 becomes -1,
    // which marks the record as not in play.
    const int16_t lives = int16_t(s16at(c, rec + PL_LIVES) - 1);
    wr16(c, rec + PL_LIVES, uint16_t(lives));
    if (lives >= 0) {
        wr32(c, rec + PL_STATE, SHIP_ALIVE);
        return 0;
    }
    wr8(c, rec + OBJ_COLL_FLAGS, 0xFF);
    // A value of 0 or more here marks a running continue, which coin_check_a and
    // Player_DefeatBookKeeping both test.
    wr16(c, rec + PL_CONTINUE, CONTINUE_FRAMES);
    wr16(c, RAM_CONTINUE_TIMER, CONTINUE_FRAMES);
    // The arguments of the score message as the 68k pushes them: the saved A1 and A0, the stage
    // word, the score and the low byte of the player index, with the return address lowest.
    wr32(c, sp - 4, r->a[1]);
    wr32(c, sp - 8, r->a[0]);
    wr16(c, sp - 10, rd16(c, RAM_STAGE));
    wr32(c, sp - 14, rd32(c, rec + PL_SCORE));
    wr8(c, sp - 16, rd8(c, rec + PL_INDEX + 1));
    wr32(c, sp - 20, RET_AFTER_SCORE_MSG);
    native_regs_t msg = *r;
    msg.a[7] = sp - 20;
    if (Fn_0009E0(c, &msg) < 0) return -1;
    // What the message routine leaves stays, but A0 and A1 come back from their saves.
    msg.a[0] = r->a[0];
    msg.a[1] = r->a[1];
    msg.a[7] = sp;
    *r = msg;
    r->a[2] = ROM_PANEL_ROWS;
    r->a[1] = GFX_TEXT_RAM + ext_l(rd16(c, ROM_PANEL_ROWS + 2u * index_of(c, rec)));
    uint32_t next = 0;
    if (Text_DrawString(c, nullptr, ROM_BLANK_ICONS, r->a[1], 0, &next) < 0) return -1;
    // 128 bytes further is the next text row. The string is the one just drawn, so its end is
    // known and the second result needs no test.
    r->a[1] += 128;
    Text_DrawString(c, nullptr, ROM_BLANK_ICONS, r->a[1], 0, &next);
    r->d[0] = next;
    wr32(c, rec + PL_STATE, SHIP_WAITING);
    return 0;
}

// A parameter of 0 or more skips the show: the ship gets its palette back and the effect is freed
// at once. A negative one hides the ship and locks its fire, and both flags stay set until
// Fn_0C96EE clears them.
int Fn_0C95DE(native_ctx_t* c, native_regs_t* r) {
    const uint32_t a = r->a[0];
    const uint32_t p = rd32(c, a + OBJ_PARENT);
    if (s16at(c, a + OBJ_PARAM) >= 0) {
        effect_finish(c, r, a, p);
        return 0;
    }
    Obj_ResetFields(c, a);
    const uint8_t colour = rd8(c, p + PL_SHIP_COLOUR);
    wr8(c, a + PL_DRAW_COLOUR, colour);
    wr8(c, p + PL_PFLAGS, rd8(c, p + PL_PFLAGS) | PL_FIRE_LOCKED);
    wr8(c, p + PL_PFLAGS, rd8(c, p + PL_PFLAGS) | PL_HIDDEN);
    const uint32_t src = join_palette(c, p);
    const uint16_t offset = ship_palette_offset(c, p);
    Pal_QueueUpload(c, src, offset, 32);
    wr16(c, a + FX_OFF_X, 0);
    wr16(c, a + FX_OFF_Y, 0);
    Sound_PlayHooked(c, SOUND_SHIP_JOIN);
    wr32(c, a + PL_FRAME, EFFECT_FIRST_FRAME);
    // In 1/64 pixel this is 24 pixels a tick; the zoom state takes 1.5 off it each tick.
    wr16(c, a + FX_SPEED_X, 1536);
    wr16(c, a + FX_SPEED_Y, 0);
    wr16(c, a + FX_RAMP, 0);
    wr32(c, a + PL_STATE, ENTRY_EFFECT_ZOOM);
    r->d[0] = src;
    r->d[1] = uint32_t(colour) * 64 + 0x4000;
    r->a[1] = p;
    return 0;
}

int Fn_0C966E(native_ctx_t* c, native_regs_t* r) {
    const uint32_t a = r->a[0];
    const uint32_t p = rd32(c, a + OBJ_PARENT);
    // Tested before the palette upload is queued, so a decline writes nothing. The same frame then
    // passes the test inside effect_place_and_draw, whose result is not looked at for that reason.
    if (!Sprite_FrameFits(c, rd32(c, a + PL_FRAME))) return -1;
    Pal_QueueUpload(c, join_palette(c, p), ship_palette_offset(c, p), 32);
    effect_place_and_draw(c, r, a);
    effect_drift(c, a, -96, 1536);
    // The ramp gains 6 zoom units a tick, so 120 is reached after 20 ticks. By then the offset has
    // peaked at 204 pixels and is back at 195, with the speed at -384.
    if (rd8(c, a + FX_RAMP) < 120) {
        wr32(c, a + PL_STATE, ENTRY_EFFECT_ZOOM);
    } else {
        wr16(c, a + FX_RAMP, 0);
        wr32(c, a + PL_STATE, ENTRY_EFFECT_ANIM);
    }
    return 0;
}

int Fn_0C96EE(native_ctx_t* c, native_regs_t* r) {
    const uint32_t a = r->a[0];
    const uint32_t p = rd32(c, a + OBJ_PARENT);
    if (Obj_Animate(c, a, ROM_EFFECT_ANIM) < 0) return -1;
    if (effect_place_and_draw(c, r, a) < 0) return -1;
    // Slows the return by 6 a tick: from -384 the speed reaches 0 after 64 ticks, exactly when the
    // offset is back at 0. The ramp passes 192 on the 74th tick, with the offset at 4 pixels.
    effect_drift(c, a, 6, 672);
    if (rd8(c, a + FX_RAMP) <= 192) {
        wr32(c, a + PL_STATE, ENTRY_EFFECT_ANIM);
        return 0;
    }
    // Clears PL_FIRE_LOCKED, then PL_HIDDEN, so the ship shows and may fire while the effect still
    // has one tick to run for its clean-up.
    wr8(c, p + PL_PFLAGS, rd8(c, p + PL_PFLAGS) & 0xFD);
    wr8(c, p + PL_PFLAGS, rd8(c, p + PL_PFLAGS) & 0xFB);
    wr32(c, a + PL_STATE, ENTRY_EFFECT_END);
    return 0;
}

int Fn_0C9752(native_ctx_t* c, native_regs_t* r) {
    const uint32_t a = r->a[0];
    effect_finish(c, r, a, rd32(c, a + OBJ_PARENT));
    return 0;
}
