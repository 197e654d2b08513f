/*
 * Runs the bomb as a chain of per-frame states: a state does one frame's work, then names its
 * successor with Obj_SetState or frees the object. The controller's states hand zoom, timer and
 * frame on to each other, so the values one leaves behind are the next one's starting point. The
 * other objects follow the controller through shared RAM: particles take their distance from
 * RAM_VORTEX_RADIUS, the flasher polls Bomb_VortexOpen, and the icon waits for BOMB_BURST_OVER in
 * RAM_BOMB_STATE. A state that returns -1 has not set a successor.
 */
#include <array>

#include "game/objects/obj_0CAEBA.h"

#include "game/core/collision.h"
#include "game/core/gfx.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/palette.h"
#include "game/core/rng.h"
#include "game/core/sounds.h"
#include "game/core/sprite.h"
#include "game/objects/obj_0CABAC.h"
#include "game/objects/player_shot.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {

constexpr uint32_t FLASH_ZOOM = OBJ_TIMER + 1;  // byte +7, the low byte of the flash's count: its zoom

// Offset 34 has a different meaning in the ship, controller, particle and flasher records, so
// choose the constant by the record at hand, not by its value.
constexpr uint32_t SHIP_INDEX = 34;   // u16 player index of the ship record
constexpr uint32_t SHOT_KIND = 34;    // u16 of the controller during the burst
constexpr uint32_t HEADING = 32;      // u16, high byte the byte angle
constexpr uint32_t PARTICLE_START = 14;  // u16 the start heading from the parameter
constexpr uint32_t PARTICLE_SPIN = 34;   // s16
constexpr uint32_t FLASH_PHASE = 34;     // flasher: 0 or 0xFF in its first byte
constexpr uint16_t CX = 160, CY = 116;
constexpr uint32_t SINGLE_TILE = 0x00010001;
constexpr uint16_t BURST_KIND = 6;
constexpr uint32_t BURST_ATTACK = 0x6000;
constexpr uint32_t BURST_POWER = 0xC000;  // 0.75 every other frame
constexpr uint32_t BURST_FRAMES = 60;
constexpr uint32_t TEXT_ROW = 128;
constexpr uint32_t GLYPH_FIRST = 0x010B79;  // low byte of the icon block's first cell
constexpr uint32_t CHAR_SLOTS = 256;        // 32-byte patterns in character RAM

uint16_t zoom_word(native_ctx_t* c, uint32_t obj) { return rd16(c, obj + OBJ_ZOOM); }
void set_zoom_word(native_ctx_t* c, uint32_t obj, uint16_t z) { wr16(c, obj + OBJ_ZOOM, z); }

// How far a zoomed sprite's corner lies from its unzoomed one: the frame's
// first word times (zoom - 256), over 32. The flash keeps the whole 32-bit
// product; the other states cut it to 16 bits first.
int16_t centring(native_ctx_t* c, uint32_t obj, bool wide) {
    // A larger zoom byte means a smaller picture. For a first word of 10, zoom 0 gives 10 * -256
    // >> 5 = -80 and zoom 0xD8 gives -400 >> 5 = -13. The wide and cut forms differ once the
    // product leaves 16 bits, as with a word of 129 at zoom 0.
    const int32_t w = s16at(c, rd32(c, obj + OBJ_FRAME));
    const int32_t product = w * (int32_t(rd8(c, obj + OBJ_ZOOM)) - 256);
    return wide ? int16_t(product >> 5) : int16_t(s16(uint32_t(product)) >> 5);
}

// Centres the controller on the screen centre and publishes the vortex radius.
void centre_controller(native_ctx_t* c, uint32_t obj, bool wide) {
    const int16_t e = centring(c, obj, wide);
    wr16(c, obj + OBJ_X, uint16_t(CX + e));
    wr16(c, obj + OBJ_Y, uint16_t(CY + e));
    // The offset is negative for a positive frame word, so the radius comes out positive: -80
    // gives 320.
    wr16(c, RAM_VORTEX_RADIUS, uint16_t(-4 * e));
}

void set_bomb_bits(native_ctx_t* c, uint8_t set, uint8_t clear) {
    wr8(c, RAM_BOMB_STATE, uint8_t((rd8(c, RAM_BOMB_STATE) | set) & ~clear));
}

// Four particles a quarter-turn apart, turning with the game frame.
void spawn_particles(native_ctx_t* c, uint32_t obj, uint16_t size) {
    const uint16_t frame = rd16(c, RAM_GAME_FRAME);
    for (uint32_t k = 0; k < 4; k++) {
        // The start heading advances by 0x200 a frame; on frame 4 the four are 0x0800, 0x4800,
        // 0x8800 and 0xC800. It travels in the parameter's low word, which Obj_CB2C6_Tick reads as
        // PARTICLE_START.
        const uint16_t h = uint16_t((frame << 9) + k * 0x4000);
        Obj_Spawn(c, obj, OBJ_STATE_BOMB_PARTICLE, BOMB_GROUP_FIRST, GROUP_PAIR, uint32_t(size) << 16 | h);
    }
}

// True on two frames out of four: 0 and 1, then 4 and 5.
bool particles_due(native_ctx_t* c) { return !(rd16(c, RAM_GAME_FRAME) & 2); }

// Animation, centring and draw of the vortex states.
int vortex_frame(native_ctx_t* c, uint32_t obj) {
    // Animation comes first because the centring reads the size from the frame it selects.
    if (Obj_Animate(c, obj, ROM_BOMB_VORTEX_ANIM) < 0) return -1;
    centre_controller(c, obj, false);
    return Obj_DrawSprite(c, obj);
}

// The burst's own walk of its animation list, from +58, while the timer is
// above 5; an ended list restarts with a random flip.
int burst_animate(native_ctx_t* c, uint32_t obj) {
    if (rd16(c, obj + OBJ_TIMER) <= 5) return 0;
    for (uint32_t turns = 0; turns < BOMB_BURST_WALK_CAP; turns++) {
        // An entry is six bytes: a count and a frame address. With a count of 3 the frame shows
        // three times; the fourth call moves on and shows the next entry in the same pass, so no
        // frame is lost. A count of zero or less ends the list, and the cap stops a list that has
        // no positive count from looping forever.
        const uint32_t e = ROM_BOMB_BURST_ANIM + ext_l(rd16(c, obj + OBJ_ANIM_LIST));
        const int16_t count = s16at(c, e);
        if (count > 0) {
            const uint16_t shown = uint16_t(rd16(c, obj + OBJ_ANIM_TIMER) + 1);
            wr16(c, obj + OBJ_ANIM_TIMER, shown);
            if (s16(shown) <= count) {
                wr32(c, obj + OBJ_FRAME, rd32(c, e + 2));
                return 0;
            }
            wr16(c, obj + OBJ_ANIM_TIMER, 0);
            wr16(c, obj + OBJ_ANIM_LIST, uint16_t(rd16(c, obj + OBJ_ANIM_LIST) + 6));
        } else {
            wr16(c, obj + OBJ_ANIM_LIST, 0);
            const uint32_t seed = rng_step(rd32(c, RAM_RNG_SEED));
            wr32(c, RAM_RNG_SEED, seed);
            wr8(c, obj + OBJ_FLIP, uint8_t((seed >> 16) & 3));
        }
    }
    return -1;
}

// The icon's glyphs: glyph g of the frame's list into character slot t + k,
// eight longs with their halves swapped. False when the list would run past
// character RAM.
bool glyphs_fit(native_ctx_t* c, uint32_t obj) {
    // The list holds n + 1 glyphs, so the last slot used is first + n. From slot 250, n = 5 ends
    // in slot 255 and fits; n = 6 does not.
    const uint32_t n = rd16(c, rd32(c, obj + OBJ_FRAME));
    return rd8(c, GLYPH_FIRST) + n < CHAR_SLOTS;
}
void upload_glyphs(native_ctx_t* c, uint32_t obj) {
    const uint32_t f = rd32(c, obj + OBJ_FRAME);
    const uint32_t n = rd16(c, f);
    const uint32_t t = rd8(c, GLYPH_FIRST);
    for (uint32_t k = 0; k <= n; k++) {
        const uint32_t src = GFX_FONT + 32 * uint32_t(rd16(c, f + 2 + 2 * k));
        const uint32_t dst = GFX_CHAR_RAM + 32 * (t + k);
        for (uint32_t i = 0; i < 32; i += 4) {
            const uint32_t v = rd32(c, src + i);
            wr32(c, dst + i, v << 16 | v >> 16);
        }
    }
}

// The removal list's step; at its end the icon's two text rows are cleared.
int icon_remove_step(native_ctx_t* c, uint32_t obj) {
    if (Obj_AnimFrameStep(c, obj, ROM_BOMB_ICON_REMOVE) < 0) return -1;
    const uint32_t step = ROM_BOMB_ICON_REMOVE + ext_l(rd16(c, obj + OBJ_ANIM_LIST));
    // The end is tested before the glyphs, since the closing entry ends the icon and its frame is
    // not used. The stored cell must be read before the object is freed.
    if (s16at(c, step) < 0) {
        const uint32_t cell = rd32(c, obj + BOMB_ICON_CELL);
        wr32(c, cell, 0);
        wr32(c, cell + TEXT_ROW, 0);
        Obj_Free(c, obj);
        return 0;
    }
    if (!glyphs_fit(c, obj)) return -1;
    upload_glyphs(c, obj);
    Obj_SetState(c, obj, 0x0CBA34);
    return 0;
}

bool known_block_order(uint32_t order) {
    return order == 0x005626 || order == 0x005630 || order == 0x00563E || order == 0x005650;
}

}  // namespace

int Obj_CAEBA_Tick(native_ctx_t* c, uint32_t obj) {
    Sound_PlayHooked(c, SOUND_BLAST);
    wr32(c, RAM_LINK_OBJ, obj);
    const uint32_t ship = rd32(c, obj + OBJ_PARENT);
    // At least one bomb must be left on entry: the subtraction would turn 0 into 0xFFFF.
    wr16(c, ship + BOMB_SHIP_STOCK, uint16_t(rd16(c, ship + BOMB_SHIP_STOCK) - 1));
    wr32(c, RAM_SCORING_PLAYER, ship);
    Obj_Spawn(c, obj, OBJ_STATE_BOMB_FLASHER, ITEM_GROUP, 1, 0);
    Obj_ResetFields(c, obj);
    wr16(c, RAM_BOMB_WORD, 0);
    wr16(c, obj + OBJ_TIMER, 0);
    wr32(c, obj + OBJ_FRAME, ROM_BOMB_FLASH_FRAME);
    Obj_SetState(c, obj, 0x0CAF1A);
    return 0;
}

int Obj_CAF1A_Tick(native_ctx_t* c, uint32_t obj) {
    // The timer grows by 48 a frame and its low byte is the zoom: 0, 48, 96, 144, 192, 240. The
    // next value, 288, has a nonzero high byte, which ends the flash after six frames.
    const uint8_t z = rd8(c, obj + FLASH_ZOOM);
    wr8(c, obj + OBJ_ZOOM, z);
    wr8(c, obj + OBJ_ZOOM + 1, z);
    centre_controller(c, obj, true);
    if (Obj_DrawSprite(c, obj) < 0) return -1;
    const uint16_t t = uint16_t(rd16(c, obj + OBJ_TIMER) + 48);
    wr16(c, obj + OBJ_TIMER, t);
    Obj_SetState(c, obj, (t >> 8) ? 0x0CAF3E : 0x0CAF1A);
    return 0;
}

int Obj_CAF3E_Tick(native_ctx_t* c, uint32_t obj) {
    // The flash leaves 0xF0F0, so this single frame is drawn at 0xE0E0. The vortex frame and zoom
    // are set after the draw, ready for the next state.
    set_zoom_word(c, obj, uint16_t(zoom_word(c, obj) - 0x1010));
    centre_controller(c, obj, false);
    if (Obj_DrawSprite(c, obj) < 0) return -1;
    wr32(c, obj + OBJ_FRAME, ROM_BOMB_VORTEX_FRAME);
    set_zoom_word(c, obj, 0xD8D8);
    Obj_SetState(c, obj, 0x0CAF5E);
    return 0;
}

int Obj_CAF5E_Tick(native_ctx_t* c, uint32_t obj) {
    if (vortex_frame(c, obj) < 0) return -1;
    const uint16_t old = zoom_word(c, obj);
    set_zoom_word(c, obj, uint16_t(old - 0x1010));
    // Testing the zoom from before the subtraction catches the borrow: 0xD8D8 falls to 0x0808 over
    // 14 frames, and the wrapped value after that is replaced by 0.
    if (old > 0x1010) {
        Obj_SetState(c, obj, 0x0CAF5E);
        return 0;
    }
    set_bomb_bits(c, BOMB_VORTEX, 0);
    set_zoom_word(c, obj, 0);
    wr16(c, obj + OBJ_TIMER, 60);
    Obj_SetState(c, obj, 0x0CAF90);
    return 0;
}

int Obj_CAF90_Tick(native_ctx_t* c, uint32_t obj) {
    if (vortex_frame(c, obj) < 0) return -1;
    if (particles_due(c)) {
        const uint32_t frame = rd32(c, obj + OBJ_FRAME);
        // The game's own routine sizes the particles from a grid frame only.
        if (rd32(c, frame) == SINGLE_TILE) return -1;
        spawn_particles(c, obj, uint16_t(rd16(c, frame) - 1));
    }
    const uint16_t old = rd16(c, obj + OBJ_TIMER);
    wr16(c, obj + OBJ_TIMER, uint16_t(old - 1));
    // The old count is tested, so a timer of 60 gives exactly 60 frames.
    if (old > 1) {
        Obj_SetState(c, obj, 0x0CAF90);
        return 0;
    }
    set_zoom_word(c, obj, 0);
    Obj_SetState(c, obj, 0x0CAFB8);
    return 0;
}

int Obj_CAFB8_Tick(native_ctx_t* c, uint32_t obj) {
    if (Obj_Animate(c, obj, ROM_BOMB_VORTEX_ANIM) < 0) return -1;
    centre_controller(c, obj, false);
    const uint32_t frame = rd32(c, obj + OBJ_FRAME);
    const uint16_t m = rd32(c, frame) == SINGLE_TILE ? 0 : uint16_t(rd16(c, frame) - 1);
    if (Obj_DrawSprite(c, obj) < 0) return -1;
    if (particles_due(c)) spawn_particles(c, obj, m);
    const uint16_t z = uint16_t(zoom_word(c, obj) + 0x0404);
    set_zoom_word(c, obj, z);
    // From 0 in steps of 0x0404 the zoom still passes at 0xF8F8 and ends at 0xFCFC, after 63
    // frames and before the word can wrap.
    if (z <= 0xF8F8) {
        Obj_SetState(c, obj, 0x0CAFB8);
        return 0;
    }
    // The vortex has closed: the burst starts.
    Sound_PlayHooked(c, SOUND_BOMB_BURST);
    set_bomb_bits(c, 0, BOMB_VORTEX);
    // Keeps the picture blank for the first six burst frames, during which burst_animate leaves
    // the frame alone.
    wr32(c, obj + OBJ_FRAME, ROM_FRAME_BLANK);
    wr16(c, obj + OBJ_ANIM_LIST, 0);
    wr16(c, obj + OBJ_ANIM_TIMER, 0);
    set_zoom_word(c, obj, 0);
    // With the object at 0, 0 the box edges below are screen coordinates, a square of 120 pixels
    // around the centre.
    wr16(c, obj + OBJ_X, 0);
    wr16(c, obj + OBJ_Y, 0);
    wr16(c, obj + SHOT_KIND, BURST_KIND);
    wr16(c, RAM_VORTEX_RADIUS, 160);
    wr16(c, obj + OBJ_BOX_LEFT, 100);
    wr16(c, obj + OBJ_BOX_TOP, 56);
    wr16(c, obj + OBJ_BOX_RIGHT, 219);
    wr16(c, obj + OBJ_BOX_BOTTOM, 175);
    wr32(c, obj + OBJ_ATTACK, BURST_ATTACK);
    set_bomb_bits(c, BOMB_BURST, 0);
    wr16(c, obj + OBJ_TIMER, 0);
    Obj_SetState(c, obj, 0x0CB054);
    return 0;
}

int Obj_CB054_Tick(native_ctx_t* c, uint32_t obj) {
    if (burst_animate(c, obj) < 0) return -1;
    if (Obj_DrawSprite(c, obj) < 0) return -1;
    // Grows by a quarter a frame in 16 bits, so it wraps late in the burst.
    const int16_t r = s16at(c, RAM_VORTEX_RADIUS);
    wr16(c, RAM_VORTEX_RADIUS, uint16_t(r + (r >> 2)));
    const uint16_t t = rd16(c, obj + OBJ_TIMER);
    // Even counts from 0 to 58 add power 30 times, 22.5 in 16.16 over the whole burst, to the
    // entry of the player who owns the ship.
    if (!(t & 1)) {
        const uint32_t ship = rd32(c, obj + OBJ_PARENT);
        const uint32_t power = COLL_BOMB_POWER + 4 * uint32_t(rd16(c, ship + SHIP_INDEX));
        wr32(c, power, rd32(c, power) + BURST_POWER);
    }
    Shot_AppendPlayerShot(c, obj);
    wr16(c, obj + OBJ_TIMER, uint16_t(t + 1));
    if (uint16_t(t + 1) >= BURST_FRAMES) {
        set_bomb_bits(c, BOMB_BURST_OVER, BOMB_BURST);
        Obj_SetState(c, obj, 0x0CB0DA);
    } else {
        Obj_SetState(c, obj, 0x0CB054);
    }
    return 0;
}

int Obj_CB0DA_Tick(native_ctx_t* c, uint32_t obj) {
    // BOMB_RUNNING is cleared one tick after BOMB_BURST_OVER was set, and the ship's flag is
    // released along with it.
    set_bomb_bits(c, 0, BOMB_RUNNING);
    const uint32_t ship = rd32(c, obj + OBJ_PARENT);
    wr8(c, ship + BOMB_SHIP_FLAGS, rd8(c, ship + BOMB_SHIP_FLAGS) & ~1);
    Obj_Free(c, obj);
    return 0;
}

int Obj_CB2C6_Tick(native_ctx_t* c, uint32_t obj) {
    Obj_ResetFields(c, obj);
    wr8(c, obj + OBJ_COLOUR, 46);
    wr16(c, obj + HEADING, rd16(c, obj + PARTICLE_START));
    wr16(c, obj + PARTICLE_SPIN, 0x7800);
    wr16(c, obj + OBJ_TIMER, 192);
    Obj_SetState(c, obj, 0x0CB2EC);
    return 0;
}

int Obj_CB2EC_Tick(native_ctx_t* c, uint32_t obj) {
    // A step of 0x0800 is a 32nd of a turn, so the 24 frames of a particle's life carry it three
    // quarters of the way round.
    wr16(c, obj + HEADING, uint16_t(rd16(c, obj + HEADING) + 0x0800));
    int16_t s = s16at(c, obj + PARTICLE_SPIN);
    // The spin loses an eighth a frame and its 64th is added to the radius: 0x7800 becomes 26880,
    // or 420 extra, then 23520, or 367. The position restarts at the centre below, so the speed
    // acts as distance and the particle spirals in towards the vortex radius.
    s = int16_t(s - (s >> 3));
    wr16(c, obj + PARTICLE_SPIN, uint16_t(s));
    wr16(c, obj + OBJ_SPEED, uint16_t(rd16(c, RAM_VORTEX_RADIUS) + ((int32_t(s) << 8) >> 14)));
    wr32(c, obj + OBJ_X, uint32_t(CX) << 16);
    wr32(c, obj + OBJ_Y, uint32_t(CY) << 16);
    Obj_MoveByAngle(c, obj, rd8(c, obj + HEADING));
    const uint16_t d = rd16(c, obj + OBJ_TIMER);
    uint8_t zoom = 0;
    // The far frame runs from zoom 64 to 120 over eight frames. At 128 the near frame takes over
    // at zoom 0, because 256 - 256 is cut to a byte, and reaches 240 on its sixteenth and last
    // frame.
    if (d > 128) {
        wr32(c, obj + OBJ_FRAME, ROM_BOMB_PARTICLE_FAR);
        zoom = uint8_t(256 - d);
    } else {
        wr32(c, obj + OBJ_FRAME, ROM_BOMB_PARTICLE_NEAR);
        zoom = uint8_t(256 - 2 * d);
    }
    wr8(c, obj + OBJ_ZOOM, zoom);
    wr8(c, obj + OBJ_ZOOM + 1, zoom);
    const int16_t e = centring(c, obj, false);
    wr16(c, obj + OBJ_X, uint16_t(rd16(c, obj + OBJ_X) + e));
    wr16(c, obj + OBJ_Y, uint16_t(rd16(c, obj + OBJ_Y) + e));
    if (Obj_DrawSprite(c, obj) < 0) return -1;
    const int16_t left = int16_t(d - 8);
    wr16(c, obj + OBJ_TIMER, uint16_t(left));
    if (left > 0) Obj_SetState(c, obj, 0x0CB2EC);
    else Obj_Free(c, obj);
    return 0;
}

int Obj_CB406_Tick(native_ctx_t* c, uint32_t obj) {
    wr16(c, obj + FLASH_PHASE, 0);
    Obj_SetState(c, obj, 0x0CB412);
    return 0;
}

int Obj_CB412_Tick(native_ctx_t* c, uint32_t obj) {
    Obj_SetState(c, obj, Bomb_VortexOpen(c) ? 0x0CB422 : 0x0CB412);
    return 0;
}

int Obj_CB422_Tick(native_ctx_t* c, uint32_t obj) {
    const uint32_t list = rd32(c, ROM_BOMB_PALETTES + 4 * uint32_t(rd16(c, RAM_ZONE)));
    // Records are counted up to the one whose first word has its top bit set before anything is
    // queued, so a list without an end is declined with no palette half changed.
    uint32_t records = 0;
    while (!(rd16(c, list + 8 * records) & 0x8000))
        if (++records == BOMB_PALETTE_CAP) return -1;
    // Flash colours on one frame, the zone's own on the next.
    const uint8_t g = rd8(c, obj + FLASH_PHASE);
    for (uint32_t i = 0; i < records; i++) {
        const uint32_t r = list + 8 * i;
        const int32_t first = s8at(c, r + 6);
        // The same offset of four bytes per unit is applied to source and destination, so a record
        // starting at 16 skips 64 bytes in both.
        const uint32_t source = (g ? rd32(c, r) : ROM_BOMB_FLASH_COLOURS) + uint32_t(4 * first);
        Pal_QueueUpload(c, source, uint16_t(rd16(c, r + 4) + 4 * first), uint16_t(int16_t(s8at(c, r + 7))));
    }
    const uint8_t next = uint8_t(~g);
    wr8(c, obj + FLASH_PHASE, next);
    // After flash colours the next phase is 0xFF, which forces one more tick even if the vortex
    // has closed. The flasher is therefore freed only after queueing the zone's own colours.
    if (next || Bomb_VortexOpen(c)) Obj_SetState(c, obj, 0x0CB422);
    else Obj_Free(c, obj);
    return 0;
}

int Obj_CB97E_Tick(native_ctx_t* c, uint32_t obj) {
    const uint32_t order = rd32(c, ROM_BLOCK_ORDER);
    if (known_block_order(order) && !gfx_block_fits_text_layer(c, ROM_BOMB_ICON_BLOCK)) return -1;
    const uint32_t ship = rd32(c, obj + OBJ_PARENT);
    // On entry BOMB_ICON_CELL points to a table of row offsets by player; below it is overwritten
    // with the icon's text address, so this state can run just once per icon. A stock of 2 places
    // the icon 8 bytes along the row.
    const int16_t row = s16at(c, rd32(c, obj + BOMB_ICON_CELL) + 2 * uint32_t(rd16(c, ship + SHIP_INDEX)));
    const uint32_t cell = GFX_TEXT_RAM + uint32_t(int32_t(row)) + 4 * ext_l(rd16(c, ship + BOMB_SHIP_STOCK));
    wr32(c, obj + BOMB_ICON_CELL, cell);
    if (known_block_order(order)) Gfx_DrawTilemapBlock(c, ROM_BOMB_ICON_BLOCK, cell, 0, nullptr);
    // 126 bytes before the list: the first step reads ahead of it, as the game does.
    wr16(c, obj + OBJ_ANIM_LIST, 0xFF82);
    wr16(c, obj + OBJ_ANIM_TIMER, 0);
    if (Obj_Animate(c, obj, ROM_BOMB_ICON_ANIM) < 0) return -1;
    if (!glyphs_fit(c, obj)) return -1;
    upload_glyphs(c, obj);
    Obj_SetState(c, obj, 0x0CB9EE);
    return 0;
}

int Obj_CB9EE_Tick(native_ctx_t* c, uint32_t obj) {
    if (rd8(c, RAM_BOMB_STATE) & BOMB_BURST_OVER) {
        // The list position is an offset into whichever list is in use, so it must restart at 0
        // when switching to the removal list.
        wr16(c, obj + OBJ_ANIM_LIST, 0);
        wr16(c, obj + OBJ_ANIM_TIMER, 0);
        return icon_remove_step(c, obj);
    }
    if (Obj_Animate(c, obj, ROM_BOMB_ICON_ANIM) < 0) return -1;
    if (!glyphs_fit(c, obj)) return -1;
    upload_glyphs(c, obj);
    Obj_SetState(c, obj, 0x0CB9EE);
    return 0;
}

int Obj_CBA34_Tick(native_ctx_t* c, uint32_t obj) { return icon_remove_step(c, obj); }

TQ_WRAP_OBJ(0CAEBA, Obj_CAEBA_Tick)
TQ_WRAP_OBJ(0CAF1A, Obj_CAF1A_Tick)
TQ_WRAP_OBJ(0CAF3E, Obj_CAF3E_Tick)
TQ_WRAP_OBJ(0CAF5E, Obj_CAF5E_Tick)
TQ_WRAP_OBJ(0CAF90, Obj_CAF90_Tick)
TQ_WRAP_OBJ(0CAFB8, Obj_CAFB8_Tick)
TQ_WRAP_OBJ(0CB054, Obj_CB054_Tick)
TQ_WRAP_OBJ(0CB0DA, Obj_CB0DA_Tick)
TQ_WRAP_OBJ(0CB2C6, Obj_CB2C6_Tick)
TQ_WRAP_OBJ(0CB2EC, Obj_CB2EC_Tick)
TQ_WRAP_OBJ(0CB406, Obj_CB406_Tick)
TQ_WRAP_OBJ(0CB412, Obj_CB412_Tick)
TQ_WRAP_OBJ(0CB422, Obj_CB422_Tick)
TQ_WRAP_OBJ(0CB97E, Obj_CB97E_Tick)
TQ_WRAP_OBJ(0CB9EE, Obj_CB9EE_Tick)
TQ_WRAP_OBJ(0CBA34, Obj_CBA34_Tick)

namespace {

// A new state needs a wrapper above and a row here under the same address.
constexpr native_entry_t ROWS[] = {
    TQ_ROW_OBJ(0CAEBA), TQ_ROW_OBJ(0CAF1A), TQ_ROW_OBJ(0CAF3E), TQ_ROW_OBJ(0CAF5E),
    TQ_ROW_OBJ(0CAF90), TQ_ROW_OBJ(0CAFB8), TQ_ROW_OBJ(0CB054), TQ_ROW_OBJ(0CB0DA),
    TQ_ROW_OBJ(0CB2C6), TQ_ROW_OBJ(0CB2EC), TQ_ROW_OBJ(0CB406), TQ_ROW_OBJ(0CB412),
    TQ_ROW_OBJ(0CB422), TQ_ROW_OBJ(0CB97E), TQ_ROW_OBJ(0CB9EE), TQ_ROW_OBJ(0CBA34),
};

}  // namespace

const tq_native_group_t tq_rows_obj_0CAEBA = {"obj_0CAEBA", TQ_SUB_OBJECTS, ROWS, std::size(ROWS), nullptr, 0};
