// Small timed sprites of the cinematic sequences, their spawners and the
// closing grid corner.
#include <array>

#include "game/flow/obj_0BB692.h"

#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/ram.h"
#include "game/core/sounds.h"
#include "game/core/sprite.h"
#include "game/flow/bg_middle.h"
#include "native/tq_wrappers.h"

namespace {

// Steps short-lived sprite objects through small state functions that keep everything in the
// object's own record. A start state fills the record from a table entry and names the state to
// run next; that state then draws, moves or animates the sprite and, in most cases, counts the
// word at F_LIFE down until the object is freed. A draw or animation call that returns a negative
// value makes the tick return -1 before the count is touched. The F_ offsets are reused: F_A, F_B
// and F_VX hold a position, a speed, an animation list or a frame depending on the state, so check
// the state before changing one.
enum : uint32_t { F_FLIP = 28, F_ZOOM = 30, F_A = 68, F_B = 72, F_VX = OBJ_BEHAVIOUR_TIMER, F_FRAME2 = 80, F_LIFE = 96 };

// The mask wraps the index to 256 entries of two bytes, so callers may pass a counter that runs on
// without limit.
int16_t sine(native_ctx_t* c, uint32_t i) { return s16at(c, ROM_SINE + 2 * (i & 0xFF)); }

// The test is for a negative count, so a life of N lasts N + 1 ticks: 63 runs through 63 to 0 and
// the object goes on the 64th. It returns 0 even when it frees, so callers use it as their last
// step and don't touch the record afterwards.
int count_down(native_ctx_t* c, uint32_t obj) {
    const int16_t left = int16_t(rd16(c, obj + F_LIFE) - 1);
    wr16(c, obj + F_LIFE, uint16_t(left));
    if (left < 0) Obj_Free(c, obj);
    return 0;
}
int16_t life(native_ctx_t* c, uint32_t obj) { return s16at(c, obj + F_LIFE); }

// ---- start states ----------------------------------------------------------------------------

struct start_t {
    // Address of the state that takes over on a later tick; a start state itself draws nothing.
    uint32_t next;
    uint16_t life;
    uint32_t rom;              // 0: no ROM record
    // Offset 0 ends the list, so a record long can't be sent to offset 0 of the object. A list
    // using all four places needs no end mark, because the loop in start() stops at four.
    uint32_t fields[4];        // where the record's longs go, 0 ends
    uint32_t frame;            // 0: none
    int16_t x_word, y_word;    // pixel words when non-zero
};
constexpr uint32_t LIST_POS[4] = {F_A, OBJ_X, OBJ_Y, 0};
constexpr uint32_t FRAME_POS[4] = {OBJ_FRAME, OBJ_X, OBJ_Y, 0};
// The fourth long goes to F_A, which Obj_BC4A8_Tick adds to x every tick.
constexpr uint32_t FRAME_POS_VEL[4] = {OBJ_FRAME, OBJ_X, OBJ_Y, F_A};
constexpr uint32_t NONE[4] = {};

// Builds an entry without a fixed frame or pixel words. With NONE the first field is 0, so the
// copy loop never runs and a ROM address of 0 is never read.
template <size_t N> constexpr start_t with(uint32_t next, uint16_t l, uint32_t rom, const uint32_t (&f)[N]) {
    return {next, l, rom, {f[0], f[1], f[2], f[3]}, 0, 0, 0};
}
constexpr start_t S_BBBE0 = with(0x0BBBF4, 63, 0, NONE);
constexpr start_t S_BBCDA = with(0x0BBD00, 127, 0x0BBF14, LIST_POS);
constexpr start_t S_BBD24 = with(0x0BBD4A, 111, 0x0BBF20, LIST_POS);
constexpr start_t S_BBD6E = with(0x0BBD94, 111, 0x0BBF2C, LIST_POS);
constexpr start_t S_BBDE0 = with(0x0BBE06, 111, 0x0BBF38, LIST_POS);
constexpr start_t S_BBE2A = with(0x0BBE50, 111, 0x0BBF44, FRAME_POS);
constexpr start_t S_BBE9A = with(0x0BBEC0, 111, 0x0BBF50, FRAME_POS);
// Only the position is fixed here; Obj_BC008_Tick names its own animation list.
constexpr start_t S_BBFE8 = {0x0BC008, 127, 0, {}, 0, 112, 16};
constexpr start_t S_BC03C = {0x0BC064, 127, 0, {}, 0x0548E8, 16, 96};
constexpr start_t S_BC3FA = with(0x0BC4A8, 134, 0x0BC42C, FRAME_POS_VEL);
constexpr start_t S_BC404 = with(0x0BC4A8, 134, 0x0BC43C, FRAME_POS_VEL);
constexpr start_t S_BC40E = with(0x0BC4A8, 134, 0x0BC44C, FRAME_POS_VEL);
constexpr start_t S_BC418 = with(0x0BC4A8, 134, 0x0BC45C, FRAME_POS_VEL);
constexpr start_t S_BC422 = with(0x0BC4A8, 134, 0x0BC46C, FRAME_POS_VEL);

// Obj_ResetFields comes first so that the values written below stand. The ROM longs go in next,
// then the fixed frame and pixel words where they are non-zero; a wanted coordinate of 0 can't be
// given through x_word or y_word, since 0 means leave alone.
int start(native_ctx_t* c, uint32_t obj, const start_t& s) {
    Obj_ResetFields(c, obj);
    for (uint32_t i = 0; i < 4 && s.fields[i]; i++) wr32(c, obj + s.fields[i], rd32(c, s.rom + 4 * i));
    if (s.frame) wr32(c, obj + OBJ_FRAME, s.frame);
    // A word write at OBJ_X sets the whole-pixel half of the 16.16 position and leaves the
    // fraction as it is.
    if (s.x_word) wr16(c, obj + OBJ_X, uint16_t(s.x_word));
    if (s.y_word) wr16(c, obj + OBJ_Y, uint16_t(s.y_word));
    wr16(c, obj + F_LIFE, s.life);
    Obj_SetState(c, obj, s.next);
    return 0;
}

// ---- spawners and the grid corner ----------------------------------------------------------------

constexpr uint32_t RELEASED[] = {0x0BBD24, 0x0BBD6E, 0x0BBDE0, 0x0BBE2A, 0x0BBE9A, 0x0BC1CE};
// Ticks loaded into the timer between spawning the grid corner and releasing the six states in
// RELEASED.
constexpr uint16_t SPAWNER_WAIT = 80;

constexpr uint32_t CORNER = 0x055220, PIECE_H = 0x055228, PIECE_V = 0x055238;
// 16.16 values: the corner moves 1.75 pixels in x and 1.125 in y per life count, ending at (20,
// 16) when the count is 0. At count 62 it stands at (128.5, 85.75).
constexpr uint32_t CORNER_DX = 0x1C000, CORNER_X0 = 0x140000, CORNER_DY = 0x12000, CORNER_Y0 = 0x100000;
constexpr uint32_t PIECE = 0x100000, RUN_RIGHT = 0x1200000, RUN_BOTTOM = 0xA00000;

// Pieces from `from` toward `limit` one piece apart, the last one clamped to it.
int run(native_ctx_t* c, uint32_t obj, uint32_t from, uint32_t limit, bool across) {
    // The first piece lies one step past `from`, because the corner sprite already covers `from`.
    // The loop tests the unclamped `next`, so it stops after the piece that reaches the limit.
    // From x = 20 with a limit of 288 it draws at 36, 52 and so on to 276, then at 288 instead of
    // 292.
    uint32_t v = from, next;
    do {
        next = v + PIECE;
        v = std::min(next, limit);
        // The fixed coordinate is read back from F_A or F_B, since OBJ_X and OBJ_Y are overwritten
        // by every piece.
        wr32(c, obj + OBJ_X, across ? v : rd32(c, obj + F_A));
        wr32(c, obj + OBJ_Y, across ? rd32(c, obj + F_B) : v);
        wr32(c, obj + OBJ_FRAME, across ? PIECE_H : PIECE_V);
        if (Obj_DrawSprite(c, obj) < 0) return -1;
    } while (next < limit);
    return 0;
}

}  // namespace

int Obj_BBBE0_Tick(native_ctx_t* c, uint32_t obj) { return start(c, obj, S_BBBE0); }
int Obj_BBCDA_Tick(native_ctx_t* c, uint32_t obj) { return start(c, obj, S_BBCDA); }
int Obj_BBD24_Tick(native_ctx_t* c, uint32_t obj) { return start(c, obj, S_BBD24); }
int Obj_BBD6E_Tick(native_ctx_t* c, uint32_t obj) { return start(c, obj, S_BBD6E); }
int Obj_BBDE0_Tick(native_ctx_t* c, uint32_t obj) { return start(c, obj, S_BBDE0); }
int Obj_BBE2A_Tick(native_ctx_t* c, uint32_t obj) { return start(c, obj, S_BBE2A); }
int Obj_BBE9A_Tick(native_ctx_t* c, uint32_t obj) { return start(c, obj, S_BBE9A); }
int Obj_BBFE8_Tick(native_ctx_t* c, uint32_t obj) { return start(c, obj, S_BBFE8); }
int Obj_BC03C_Tick(native_ctx_t* c, uint32_t obj) { return start(c, obj, S_BC03C); }
int Obj_BC3FA_Tick(native_ctx_t* c, uint32_t obj) { return start(c, obj, S_BC3FA); }
int Obj_BC404_Tick(native_ctx_t* c, uint32_t obj) { return start(c, obj, S_BC404); }
int Obj_BC40E_Tick(native_ctx_t* c, uint32_t obj) { return start(c, obj, S_BC40E); }
int Obj_BC418_Tick(native_ctx_t* c, uint32_t obj) { return start(c, obj, S_BC418); }
int Obj_BC422_Tick(native_ctx_t* c, uint32_t obj) { return start(c, obj, S_BC422); }

int Obj_BBD00_Tick(native_ctx_t* c, uint32_t obj) {
    // F_A holds the animation list address that the start state copied from ROM.
    if (Obj_AnimFrameStep(c, obj, rd32(c, obj + F_A)) < 0 || Obj_DrawSprite(c, obj) < 0) return -1;
    return count_down(c, obj);
}

int Obj_BBD4A_Tick(native_ctx_t* c, uint32_t obj) {
    if (Obj_Animate(c, obj, rd32(c, obj + F_A)) < 0 || Obj_DrawSprite(c, obj) < 0) return -1;
    return count_down(c, obj);
}
int Obj_BBE06_Tick(native_ctx_t* c, uint32_t obj) { return Obj_BBD4A_Tick(c, obj); }

int Obj_BBD94_Tick(native_ctx_t* c, uint32_t obj) {
    constexpr uint16_t MIRROR_DY = 80;
    constexpr uint8_t FLIP_Y = 2;
    if (Obj_AnimFrameStep(c, obj, rd32(c, obj + F_A)) < 0) return -1;
    // Drawn on even counts only, which makes the pair flicker; the animation above still steps
    // every tick. With a life of 111 the first tick shows nothing and the second draws.
    if ((life(c, obj) & 1) == 0) {
        if (Obj_DrawSprite(c, obj) < 0) return -1;
        // The same frame is drawn again 80 pixels further along y and flipped. Position and flip
        // are then put back, or the offset would add up from one drawn tick to the next.
        wr16(c, obj + OBJ_Y, uint16_t(rd16(c, obj + OBJ_Y) + MIRROR_DY));
        wr8(c, obj + F_FLIP, FLIP_Y);
        if (Obj_DrawSprite(c, obj) < 0) return -1;
        wr16(c, obj + OBJ_Y, uint16_t(rd16(c, obj + OBJ_Y) - MIRROR_DY));
        wr8(c, obj + F_FLIP, 0);
    }
    return count_down(c, obj);
}

// Blinking sprites: shown while `shown`, with a sound on the frame `beep`.
// The sound follows the draw so that a draw that declines leaves none behind.
int blink(native_ctx_t* c, uint32_t obj, bool shown, bool beep, int16_t sound) {
    if (shown) {
        if (Obj_DrawSprite(c, obj) < 0) return -1;
        if (beep) Sound_PlayHooked(c, sound);
    }
    return count_down(c, obj);
}
int Obj_BBE50_Tick(native_ctx_t* c, uint32_t obj) {
    const int16_t t = life(c, obj);
    // Shown for 16 ticks and hidden for 16. From 111 the sound falls on the first tick of each
    // shown stretch, at 111, 79, 47 and 15; at 95 the low bits match too, but the sprite is hidden
    // and blink() stays silent.
    return blink(c, obj, !(t & 0x10), (t & 0xF) == 0xF, SOUND_EXTEND);
}
int Obj_BBEC0_Tick(native_ctx_t* c, uint32_t obj) {
    const int16_t t = life(c, obj);
    // Nothing shows from 111 down to 40. After that it is visible at 39 to 32, 23 to 16 and 7 to
    // 0, with the sound at 39, 23 and 7.
    return blink(c, obj, t < 40 && !(t & 0x8), (t & 7) == 7, SOUND_CAUGHT);
}

int Obj_BC008_Tick(native_ctx_t* c, uint32_t obj) {
    if (Obj_Animate(c, obj, 0x0BC02E) < 0 || Obj_DrawSprite(c, obj) < 0) return -1;
    return count_down(c, obj);
}

int Obj_BC064_Tick(native_ctx_t* c, uint32_t obj) {
    if (Obj_DrawSprite(c, obj) < 0) return -1;
    return count_down(c, obj);
}

int Obj_BC4A8_Tick(native_ctx_t* c, uint32_t obj) {
    if (Obj_DrawSprite(c, obj) < 0) return -1;
    // Moving after the draw means the first frame appears exactly at the ROM position.
    add_long(c, obj + OBJ_X, int32_t(rd32(c, obj + F_A)));
    return count_down(c, obj);
}

// Circles the centre held in F_A and F_B, with a y swing twice the x swing and y read a quarter
// table ahead. F_LIFE is an angle that counts up here, not a lifetime, and this state never frees
// the object. The angle may overflow freely, as 65536 is a multiple of the table's 256 entries.
int Obj_BB692_Tick(native_ctx_t* c, uint32_t obj) {
    const uint16_t t = rd16(c, obj + F_LIFE);
    // The scroll is subtracted so the centre stays fixed to playfield 2 rather than to the screen.
    wr32(c, obj + OBJ_X, rd32(c, obj + F_A) + uint32_t(32 * int32_t(sine(c, t))) - rd32(c, RAM_PF2_SCROLL_X));
    wr32(c, obj + OBJ_Y, rd32(c, obj + F_B) + uint32_t(64 * int32_t(sine(c, t + 64u))));
    if (Obj_DrawSprite(c, obj) < 0) return -1;
    wr16(c, obj + F_LIFE, uint16_t(t + 1));
    return 0;
}

int Obj_BB746_Tick(native_ctx_t* c, uint32_t obj) {
    constexpr int16_t LEFT_EDGE = -64;
    // F_A is the leftward speed and F_B its gain per tick; x uses the old speed before the gain is
    // added.
    add_long(c, obj + OBJ_X, -int32_t(rd32(c, obj + F_A)));
    add_long(c, obj + F_A, int32_t(rd32(c, obj + F_B)));
    add_long(c, obj + OBJ_Y, -int32_t(rd32(c, RAM_PF4_VEL_Y)));
    if (Obj_Animate(c, obj, 0x0BB786) < 0 || Obj_DrawSprite(c, obj) < 0) return -1;
    // Compares whole pixels as a signed word, so the object goes once x reads -65 or less.
    if (s16at(c, obj + OBJ_X) < LEFT_EDGE) Obj_Free(c, obj);
    return 0;
}

int Obj_BB83E_Tick(native_ctx_t* c, uint32_t obj) {
    Obj_Free(c, obj);
    return 0;
}
int Obj_BC3EC_Tick(native_ctx_t* c, uint32_t obj) { return Obj_BB83E_Tick(c, obj); }

// Draws nothing while it waits, then hands over to the state that frees the object.
int Obj_BC3DE_Tick(native_ctx_t* c, uint32_t obj) {
    if (Timer_Expired(c, obj + OBJ_TIMER)) Obj_SetState(c, obj, 0x0BC3EC);
    return 0;
}

// Draws two sprites about one anchor: a zoomed one first, then a second with its own frame and a
// smaller sway. F_VX is a frame address here, not a speed.
int Obj_BCFF4_Tick(native_ctx_t* c, uint32_t obj) {
    constexpr uint16_t BACK_ZOOM = 0x2020;
    constexpr int32_t SINK = 0x2000;
    const uint16_t t = rd16(c, obj + F_LIFE);
    // Four bytes per count skips every other table entry, so a full pass takes 128 counts; count
    // 32 reads entry 64.
    const int32_t s = s16at(c, ROM_SINE + 4u * (t & 0x7F));
    const uint32_t ax = rd32(c, obj + F_A), ay = rd32(c, obj + F_B);
    wr32(c, obj + OBJ_FRAME, rd32(c, obj + F_FRAME2));
    wr32(c, obj + OBJ_X, ax - 0x310000 + uint32_t(10 * s));
    wr32(c, obj + OBJ_Y, ay - 0x540000);
    wr16(c, obj + F_ZOOM, BACK_ZOOM);
    if (Obj_DrawSprite(c, obj) < 0) return -1;
    wr32(c, obj + OBJ_FRAME, rd32(c, obj + F_VX));
    wr32(c, obj + OBJ_X, ax - 0x300000 + uint32_t(6 * s));
    wr32(c, obj + OBJ_Y, ay - 0x480000);
    wr16(c, obj + F_ZOOM, 0);
    if (Obj_DrawSprite(c, obj) < 0) return -1;
    // Lowers the anchor's y by an eighth of a pixel per tick, after both sprites have used the
    // same value.
    add_long(c, obj + F_B, -SINK);
    return count_down(c, obj);
}

int Obj_C2BBE_Tick(native_ctx_t* c, uint32_t obj) {
    if (Obj_DrawSprite(c, obj) < 0) return -1;
    // No life is counted here, so the object moves on until something else ends it.
    add_long(c, obj + OBJ_X, int32_t(rd32(c, obj + F_VX)));
    return 0;
}
int Obj_C2C02_Tick(native_ctx_t* c, uint32_t obj) { return Obj_C2BBE_Tick(c, obj); }

int Obj_C2C22_Tick(native_ctx_t* c, uint32_t obj) {
    if (!Timer_Expired(c, obj + OBJ_TIMER)) return 0;
    wr16(c, obj + F_A, 127);
    Obj_SetState(c, obj, 0x0C2C36);
    return 0;
}

int Obj_BBAE4_Tick(native_ctx_t* c, uint32_t obj) {
    // A count entered at 0 wraps and waits 65535 more frames.
    if (!Timer_ReachedZero(c, obj + OBJ_TIMER)) return 0;
    // The corner is spawned first and on its own; the timer is reloaded before the state change
    // because Obj_BBB18_Tick waits on the same field.
    Obj_Spawn(c, obj, 0x0BBBE0, ITEM_GROUP, 1, 0);
    wr16(c, obj + OBJ_TIMER, SPAWNER_WAIT);
    Obj_SetState(c, obj, 0x0BBB18);
    return 0;
}

int Obj_BBB18_Tick(native_ctx_t* c, uint32_t obj) {
    if (!Timer_Expired(c, obj + OBJ_TIMER)) return 0;
    // All six go out in one tick, then the spawner frees itself. The last, 0x0BC1CE, is a palette
    // fade rather than a sprite.
    for (uint32_t state : RELEASED) Obj_Spawn(c, obj, state, ITEM_GROUP, 1, 0);
    Obj_Free(c, obj);
    return 0;
}

int Obj_BBBF4_Tick(native_ctx_t* c, uint32_t obj) {
    const uint16_t t = rd16(c, obj + F_LIFE);
    // Works on even counts only, so a life of 63 gives 32 drawn ticks out of 64.
    if ((t & 1) == 0) {
        const uint32_t x = t * CORNER_DX + CORNER_X0, y = t * CORNER_DY + CORNER_Y0;
        // The corner is kept in F_A and F_B because run() needs it after OBJ_X and OBJ_Y have
        // changed.
        wr32(c, obj + F_A, x);
        wr32(c, obj + F_B, y);
        wr32(c, obj + OBJ_X, x);
        wr32(c, obj + OBJ_Y, y);
        wr32(c, obj + OBJ_FRAME, CORNER);
        if (Obj_DrawSprite(c, obj) < 0) return -1;
        if (run(c, obj, x, RUN_RIGHT, true) < 0 || run(c, obj, rd32(c, obj + F_B), RUN_BOTTOM, false) < 0) return -1;
    }
    return count_down(c, obj);
}

namespace {

// Each state address wrapped here also has an entry in ROWS; a new state needs both.
TQ_WRAP_OBJ(0BB692, Obj_BB692_Tick)
TQ_WRAP_OBJ(0BB746, Obj_BB746_Tick)
TQ_WRAP_OBJ(0BB83E, Obj_BB83E_Tick)
TQ_WRAP_OBJ(0BBAE4, Obj_BBAE4_Tick)
TQ_WRAP_OBJ(0BBB18, Obj_BBB18_Tick)
TQ_WRAP_OBJ(0BBBE0, Obj_BBBE0_Tick)
TQ_WRAP_OBJ(0BBBF4, Obj_BBBF4_Tick)
TQ_WRAP_OBJ(0BBCDA, Obj_BBCDA_Tick)
TQ_WRAP_OBJ(0BBD00, Obj_BBD00_Tick)
TQ_WRAP_OBJ(0BBD24, Obj_BBD24_Tick)
TQ_WRAP_OBJ(0BBD4A, Obj_BBD4A_Tick)
TQ_WRAP_OBJ(0BBD6E, Obj_BBD6E_Tick)
TQ_WRAP_OBJ(0BBD94, Obj_BBD94_Tick)
TQ_WRAP_OBJ(0BBDE0, Obj_BBDE0_Tick)
TQ_WRAP_OBJ(0BBE06, Obj_BBE06_Tick)
TQ_WRAP_OBJ(0BBE2A, Obj_BBE2A_Tick)
TQ_WRAP_OBJ(0BBE50, Obj_BBE50_Tick)
TQ_WRAP_OBJ(0BBE9A, Obj_BBE9A_Tick)
TQ_WRAP_OBJ(0BBEC0, Obj_BBEC0_Tick)
TQ_WRAP_OBJ(0BBFE8, Obj_BBFE8_Tick)
TQ_WRAP_OBJ(0BC008, Obj_BC008_Tick)
TQ_WRAP_OBJ(0BC03C, Obj_BC03C_Tick)
TQ_WRAP_OBJ(0BC064, Obj_BC064_Tick)
TQ_WRAP_OBJ(0BC3DE, Obj_BC3DE_Tick)
TQ_WRAP_OBJ(0BC3EC, Obj_BC3EC_Tick)
TQ_WRAP_OBJ(0BC3FA, Obj_BC3FA_Tick)
TQ_WRAP_OBJ(0BC404, Obj_BC404_Tick)
TQ_WRAP_OBJ(0BC40E, Obj_BC40E_Tick)
TQ_WRAP_OBJ(0BC418, Obj_BC418_Tick)
TQ_WRAP_OBJ(0BC422, Obj_BC422_Tick)
TQ_WRAP_OBJ(0BC4A8, Obj_BC4A8_Tick)
TQ_WRAP_OBJ(0BCFF4, Obj_BCFF4_Tick)
TQ_WRAP_OBJ(0C2BBE, Obj_C2BBE_Tick)
TQ_WRAP_OBJ(0C2C02, Obj_C2C02_Tick)
TQ_WRAP_OBJ(0C2C22, Obj_C2C22_Tick)

constexpr native_entry_t ROWS[] = {
    TQ_ROW_OBJ(0BB692), TQ_ROW_OBJ(0BB746), TQ_ROW_OBJ(0BB83E), TQ_ROW_OBJ(0BBAE4), TQ_ROW_OBJ(0BBB18),
    TQ_ROW_OBJ(0BBBE0), TQ_ROW_OBJ(0BBBF4), TQ_ROW_OBJ(0BBCDA), TQ_ROW_OBJ(0BBD00), TQ_ROW_OBJ(0BBD24),
    TQ_ROW_OBJ(0BBD4A), TQ_ROW_OBJ(0BBD6E), TQ_ROW_OBJ(0BBD94), TQ_ROW_OBJ(0BBDE0), TQ_ROW_OBJ(0BBE06),
    TQ_ROW_OBJ(0BBE2A), TQ_ROW_OBJ(0BBE50), TQ_ROW_OBJ(0BBE9A), TQ_ROW_OBJ(0BBEC0), TQ_ROW_OBJ(0BBFE8),
    TQ_ROW_OBJ(0BC008), TQ_ROW_OBJ(0BC03C), TQ_ROW_OBJ(0BC064), TQ_ROW_OBJ(0BC3DE), TQ_ROW_OBJ(0BC3EC),
    TQ_ROW_OBJ(0BC3FA), TQ_ROW_OBJ(0BC404), TQ_ROW_OBJ(0BC40E), TQ_ROW_OBJ(0BC418), TQ_ROW_OBJ(0BC422),
    TQ_ROW_OBJ(0BC4A8), TQ_ROW_OBJ(0BCFF4), TQ_ROW_OBJ(0C2BBE), TQ_ROW_OBJ(0C2C02), TQ_ROW_OBJ(0C2C22),
};

}  // namespace

// The header's extern declaration gives this const object external linkage; without that include
// it would be private to this unit.
const tq_native_group_t tq_rows_obj_0BB692 = {"obj_0BB692", TQ_SUB_FLOW, ROWS, std::size(ROWS), nullptr, 0};
