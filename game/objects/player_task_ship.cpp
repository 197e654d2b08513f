// The ship record's live state: score, box, controls, volleys, the attached
// and muzzle sprites, the entry flash and the hit; its movement; respawn and
// arming.
#include "game/core/collision.h"
#include "game/core/gfx.h"
#include "game/core/leaf.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/palette.h"
#include "game/core/ram.h"
#include "game/core/rng.h"
#include "game/core/sound_cmd.h"
#include "game/core/sprite.h"
#include "game/objects/obj_0CAEBA.h"
#include "game/objects/objects_rom.h"
#include "game/objects/player_task.h"
#include "game/objects/player_task_detail.h"

using namespace player_task;

namespace {

constexpr uint32_t RAM_STAGE_LOW = 0x40B2DF;

// A negative entry stands for no direction, and Player_MoveAndBounds then does not move the ship.
constexpr uint32_t ROM_HEADINGS = 0x0C9462;     // s16 by input nibble
constexpr uint32_t ROM_SHIELD_BOXES = 0x0C9482; // {long left/right, long top/bottom} by shield
constexpr uint32_t ROM_SHOT_PATTERNS = 0x0CA55C;
constexpr uint32_t ROM_MISSILE_PATTERNS = 0x0CA778;
constexpr uint32_t ROM_MUZZLE_SCRIPT = 0x0C8914;
// Two bytes past the start of the row 2 script, so the row's byte cursor reaches the current
// step's frame without adjustment.
constexpr uint32_t ROM_ROW2_FRAMES = 0x0C8884;  // frame long of each row-2 step
// The base is the level frame in the middle of the table; tilt -2 reads 8 bytes before it.
constexpr uint32_t ROM_TILT_FRAMES = 0x0C927E;  // by tilt -2..2
constexpr uint32_t ROM_ENTRY_SPRITE = 0x0C94A2; // {s16 dx, s16 dy, u32 frame} by index
// Two sound words, one per ship; the palette addresses follow directly, so an index above 1 would
// read into them.
constexpr uint32_t ROM_DEATH_SOUNDS = 0x0C92CE;
constexpr uint32_t ROM_DEATH_PALETTES = 0x0C92D2;
constexpr uint32_t FRAME_PHASE_MID = 0x0002A3B4, FRAME_PHASE_LATE = 0x0002A3D0;

// 1.0 in 16.16 fixed point, the unit for positions, tilt and hit points.
constexpr uint32_t ONE = 0x10000;

void play_hooked(native_ctx_t* c, uint32_t at) { Sound_PlayHooked(c, s16at(c, at)); }

// A volley pattern: its first word against the allowance, then its entries.
struct Volley {
    // Both kinds hold a sound word per ship at 4 and 6 and entries from 8. For missiles, word 0 is
    // the allowance needed and word 2 the count, with 8-byte entries. For shots, word 0 is both
    // allowance and count, word 2 the muzzle script cursor, and entries take 10 bytes.
    uint32_t pattern = 0;
    bool fires = false;
};

Volley missile_volley(native_ctx_t* c, uint32_t rec) {
    // Three missile levels share a pattern: 0 to 2 use the first, 3 to 5 the second. The shot
    // level below indexes its table directly.
    const int32_t level = s16at(c, rec + PL_MISSILE_LEVEL) / 3;
    Volley v;
    v.pattern = rd32(c, ROM_MISSILE_PATTERNS + uint32_t(4 * level));
    v.fires = s16at(c, rec + PL_MISSILE_ALLOWANCE) >= s16at(c, v.pattern);
    return v;
}

Volley shot_volley(native_ctx_t* c, uint32_t rec) {
    Volley v;
    v.pattern = rd32(c, ROM_SHOT_PATTERNS + 4u * rd16(c, rec + PL_SHOT_LEVEL));
    v.fires = s16at(c, rec + PL_SHOT_ALLOWANCE) >= s16at(c, v.pattern);
    return v;
}

// The autofire word after this frame's controls, as the tick computes it.
uint16_t autofire_after_controls(native_ctx_t* c, uint32_t rec, uint32_t input, bool controls) {
    // The high byte is the trigger and the low byte a fraction. A press sets 256 and fires at
    // once; holding adds the rate. At a rate of 64 a press gives 320, fires and keeps 64, and the
    // third held frame after it reaches 256 and fires again.
    uint16_t a = rd16(c, rec + PL_AUTOFIRE);
    if (!controls) return a;
    // Input bits are clear while active: the second byte reports new presses, the first one held
    // buttons.
    if (!(rd8(c, input + 1) & 0x10)) a = 256;
    if (!(rd8(c, input) & 0x10)) a = uint16_t(a + rd16(c, RAM_AUTOFIRE_RATE));
    return a;
}

bool controls_on(native_ctx_t* c, uint32_t rec) {
    return !(rd8(c, RAM_PLAYER_FLAGS) & PLAYER_FLAG_CONTROLS_OFF) && !(rd8(c, rec + PL_PFLAGS) & PL_FIRE_LOCKED);
}

uint32_t ship_frame(native_ctx_t* c, uint32_t rec) {
    const uint16_t phase = rd16(c, RAM_SHIP_PHASE);
    // Phases 0 to 4 show the frame for the integer part of the tilt, 5 to 9 the middle frame and
    // 10 upwards the late one.
    if (phase < 5) return rd32(c, ROM_TILT_FRAMES + uint32_t(4 * s16at(c, rec + PL_TILT)));
    return phase < 10 ? FRAME_PHASE_MID : FRAME_PHASE_LATE;
}

}  // namespace

// Everything of the tick that could decline, found before its first sound:
// the volleys and the muzzle script are bounded, and every frame it will draw
// must fit.
bool player_task::alive_tick_declines(native_ctx_t* c, uint32_t rec, uint32_t input) {
    const bool controls = controls_on(c, rec);
    const bool volley = (autofire_after_controls(c, rec, input, controls) >> 8) != 0;
    uint16_t cursor = rd16(c, rec + PL_FX_CURSOR);
    int16_t count = s16at(c, rec + PL_FX_COUNT);
    if (volley) {
        const Volley m = missile_volley(c, rec);
        if (m.fires && rd16(c, m.pattern + 2) > LOOP_CAP) return true;
        const Volley s = shot_volley(c, rec);
        if (s.fires) {
            if (uint16_t(s16at(c, s.pattern)) > LOOP_CAP) return true;
            // A shot volley restarts the muzzle script before it is drawn, so the check has to
            // follow the cursor fire_volley will store, not the present one.
            cursor = rd16(c, s.pattern + 2);
            count = 0;
        }
    }
    // A hidden ship draws nothing, but its volleys still fire, so this exit must come after their
    // bounds.
    if (rd8(c, rec + PL_PFLAGS) & PL_HIDDEN) return false;
    if (rd16(c, RAM_SHIP_PHASE) == 0 && !Sprite_FrameFits(c, rd32(c, ROM_ROW2_FRAMES + rd16(c, RAM_HUD_ROW2_CURSOR))))
        return true;
    const uint32_t w = ROM_MUZZLE_SCRIPT + cursor;
    if (s16at(c, w) > 0) {
        // Mirrors draw_muzzle: a fresh script begins with a count word, while a running one
        // continues straight at its entries.
        const bool fresh = count <= 0;
        const uint32_t n = fresh ? ext_l(rd16(c, w)) : uint32_t(count);
        if (n > LOOP_CAP) return true;
        uint32_t e = fresh ? w + 2 : w;
        for (uint32_t i = 0; i < n; i++, e += 6)
            if (!Sprite_FrameFits(c, rd32(c, e + 2))) return true;
    }
    if (!Sprite_FrameFits(c, ship_frame(c, rec))) return true;
    if (s16at(c, rec + PL_ENTRY_TIMER) > 0 &&
        !Sprite_FrameFits(c, rd32(c, ROM_ENTRY_SPRITE + 4 + 8u * index_of(c, rec))))
        return true;
    return false;
}

namespace {

void spawn_entries(native_ctx_t* c, uint32_t rec, uint32_t first, uint32_t n, uint32_t stride) {
    // An entry starts with the long handed to Obj_Spawn; the address of the data behind it goes
    // along as the last argument.
    for (uint32_t i = 0, e = first; i < n; i++, e += stride) Obj_Spawn(c, rec, rd32(c, e), PLAYER_GROUP_FIRST, GROUP_PAIR, e + 4);
}

void fire_volley(native_ctx_t* c, uint32_t rec) {
    // Offset 4 for the first ship and 6 for the second, in both kinds of pattern.
    const uint32_t sound_at = 4 + 2u * index_of(c, rec);
    const Volley m = missile_volley(c, rec);
    if (m.fires) {
        play_hooked(c, m.pattern + sound_at);
        spawn_entries(c, rec, m.pattern + 8, rd16(c, m.pattern + 2), 8);
    }
    const Volley s = shot_volley(c, rec);
    if (s.fires) {
        // Clearing the count makes draw_muzzle read the new script's count word on this same tick.
        wr16(c, rec + PL_FX_CURSOR, rd16(c, s.pattern + 2));
        wr16(c, rec + PL_FX_COUNT, 0);
        play_hooked(c, s.pattern + sound_at);
        spawn_entries(c, rec, s.pattern + 8, ext_l(rd16(c, s.pattern)), 10);
    }
}

// Sets position and frame alone; zoom, flip and colour stay as the scratch sprite's last user left
// them, so callers set what they depend on.
void draw_scratch(native_ctx_t* c, int16_t x, int16_t y, uint32_t frame) {
    wr16(c, RAM_SHIP_SPRITE + PL_X, uint16_t(x));
    wr16(c, RAM_SHIP_SPRITE + PL_Y, uint16_t(y));
    wr32(c, RAM_SHIP_SPRITE + PL_FRAME, frame);
    player_draw_shaken(c, RAM_SHIP_SPRITE);
}

void draw_muzzle(native_ctx_t* c, uint32_t rec, int16_t x, int16_t y) {
    wr8(c, RAM_SHIP_SPRITE + PL_DRAW_COLOUR, 0);
    const uint32_t w = ROM_MUZZLE_SCRIPT + rd16(c, rec + PL_FX_CURSOR);
    // The word at the cursor is tested on every tick; zero or less stops the drawing and leaves
    // the cursor in place.
    if (s16at(c, w) <= 0) return;
    uint32_t n = 0, e = w;
    // The count is read once and then reused. With a count of 2 at cursor 100, the first tick
    // draws entries 102 and 108 and stops at 114; the next draws 114 and 120 without reading a
    // count.
    if (s16at(c, rec + PL_FX_COUNT) <= 0) {
        n = ext_l(rd16(c, w));
        wr16(c, rec + PL_FX_COUNT, uint16_t(n));
        add_word(c, rec + PL_FX_CURSOR, 2);
        e = w + 2;
    } else {
        n = ext_l(rd16(c, rec + PL_FX_COUNT));
    }
    for (uint32_t i = 0; i < n; i++, e += 6) {
        draw_scratch(c, int16_t(x + s8at(c, e)), int16_t(y + s8at(c, e + 1)), rd32(c, e + 2));
        add_word(c, rec + PL_FX_CURSOR, 6);
    }
}

void destroy_ship(native_ctx_t* c, uint32_t rec) {
    const uint16_t i = index_of(c, rec);
    // This flag makes Player_MoveAndBounds return at once, so the wreck is neither steered nor
    // clamped.
    wr8(c, rec + PL_PFLAGS, uint8_t(rd8(c, rec + PL_PFLAGS) | PL_DESTROYED));
    play_hooked(c, ROM_DEATH_SOUNDS + 2u * i);
    Pal_QueueUpload(c, rd32(c, ROM_DEATH_PALETTES + 4u * i), ship_palette_offset(c, rec), 32);
    wr8(c, rec + OBJ_COLL_FLAGS, 0xFF);
    wr16(c, rec + PL_TILT, 0);
    wr16(c, rec + PL_FX_CURSOR, 0);
    add_word(c, rec + PL_X, -32);
    add_word(c, rec + PL_Y, -17);
    // The tick must return right after this call, since its last step would set the state back to
    // alive.
    wr32(c, rec + PL_STATE, SHIP_DYING);
}

bool terrain_cell_solid(native_ctx_t* c, uint32_t rec) {
    // Cells are 8 pixels wide, 640 to a row, one bit each with the highest bit first. With no
    // scroll, x = 100 and y = 50 give column 15 and row 8, cell 5135, which is the lowest bit of
    // byte 641.
    const uint16_t column =
        uint16_t(uint16_t(rd16(c, rec + PL_X) + rd16(c, COLL_TERRAIN_SCROLL) + 20) >> 3) & 0x3FF;
    const uint16_t row = uint16_t(uint16_t(rd16(c, rec + PL_Y) + rd16(c, COLL_TERRAIN_SCROLL + 2) + 14) >> 3) & 63;
    const uint32_t i = row * 640u + column;
    return (rd8(c, COLL_TERRAIN_BITS + (i >> 3)) >> (7 - (i & 7))) & 1;
}

void clamp_word(native_ctx_t* c, uint32_t at, int16_t lo, int16_t hi) {
    // Works on the integer word; the fraction in the word after it is left as it is.
    const int16_t v = s16at(c, at);
    if (v < lo) wr16(c, at, uint16_t(lo));
    if (v > hi) wr16(c, at, uint16_t(hi));
}

}  // namespace

int player_draw_shaken(native_ctx_t* c, uint32_t obj) {
    // The shake is added for the draw and then taken back by restoring both words, so it never
    // builds up in the record.
    const uint16_t x = rd16(c, obj + PL_X), y = rd16(c, obj + PL_Y);
    wr16(c, obj + PL_X, uint16_t(x + rd16(c, RAM_SHAKE)));
    wr16(c, obj + PL_Y, uint16_t(y + rd16(c, RAM_SHAKE + 4)));
    const int result = Obj_DrawSprite(c, obj);
    wr16(c, obj + PL_X, x);
    wr16(c, obj + PL_Y, y);
    return result;
}

int player_task::draw_shaken_regs(native_ctx_t* c, native_regs_t* r, uint32_t obj) {
    const uint16_t x = rd16(c, obj + PL_X), y = rd16(c, obj + PL_Y);
    wr16(c, obj + PL_X, uint16_t(x + rd16(c, RAM_SHAKE)));
    wr16(c, obj + PL_Y, uint16_t(y + rd16(c, RAM_SHAKE + 4)));
    const int result = Obj_DrawSprite_Regs(c, r, obj);
    wr16(c, obj + PL_X, x);
    wr16(c, obj + PL_Y, y);
    return result;
}

int Player_AliveShipTick(native_ctx_t* c, uint32_t rec, uint32_t input) {
    // Must stay ahead of every write and sound: a refusal then leaves the record as it was.
    if (alive_tick_declines(c, rec, input)) return -1;
    wr8(c, rec + PL_STAGE, rd8(c, RAM_STAGE_LOW));
    wr8(c, rec + PL_DEFEAT, rd8(c, rec + PL_DEFEAT) & 0x7F);
    const uint16_t index = index_of(c, rec);

    int32_t score = int32_t(rd32(c, rec + PL_SCORE));
    // Keeps the score within the eight digits drawn. The clamped value is stored even on frames
    // without the drawing slot.
    if (score < 0) score = 0;
    if (score >= 100000000) score = 99999999;
    wr32(c, rec + PL_SCORE, uint32_t(score));
    if (can_draw(c))
        Gfx_DrawDecimal(c, uint32_t(score), 8, index == 0 ? GFX_TEXT_RAM + 0x010 : GFX_TEXT_RAM + 0x03C, 7);

    const int16_t shield = s16at(c, rec + PL_SHIELD);
    // The hit box depends on the shield; levels of 2 and more share the third entry.
    const int32_t k = shield < 3 ? shield : 2;
    wr32(c, rec + PL_BOX_LR, rd32(c, ROM_SHIELD_BOXES + uint32_t(8 * k)));
    wr32(c, rec + PL_BOX_TB, rd32(c, ROM_SHIELD_BOXES + 4 + uint32_t(8 * k)));

    if (controls_on(c, rec)) {
        if (!(rd8(c, input + 1) & 0x20) && s16at(c, rec + PL_BOMBS) > 0) {
            const uint8_t bomb = rd8(c, RAM_BOMB_STATE);
            const bool starts = !(bomb & BOMB_RUNNING);
            // A press while a bomb runs leaves the state as it was. A new bomb sets the running
            // bit and clears bit 7 in the same write.
            wr8(c, RAM_BOMB_STATE, uint8_t((bomb | BOMB_RUNNING) & (starts ? 0x7F : 0xFF)));
            if (starts) {
                Obj_Spawn(c, rec, OBJ_STATE_BOMB, BOMB_GROUP_FIRST, GROUP_PAIR, input);
                // The icon finds its place in the text layer from the panel rows' table.
                Obj_Spawn(c, rec, OBJ_STATE_BOMB_ICON, BOMB_GROUP_FIRST, GROUP_PAIR, ROM_PANEL_ROWS);
            }
        }
        if (!(rd8(c, input + 1) & 0x10)) {
            wr16(c, rec + PL_AUTOFIRE, 256);
            // Added once per press; holding the button does not raise it.
            wr32(c, RAM_RANK_AUX, rd32(c, RAM_RANK_AUX) + 48);
        }
        if (!(rd8(c, input) & 0x10)) add_word(c, rec + PL_AUTOFIRE, rd16(c, RAM_AUTOFIRE_RATE));
    }
    if (rd8(c, rec + PL_AUTOFIRE) != 0) {
        // Just the high byte is cleared, so the fraction carries over and the firing rate stays
        // even. The sums above must match autofire_after_controls, or the check would judge the
        // wrong volley.
        wr8(c, rec + PL_AUTOFIRE, 0);
        fire_volley(c, rec);
    }

    const bool hidden = rd8(c, rec + PL_PFLAGS) & PL_HIDDEN;
    // Taken before the entry drift below, so the attached and muzzle sprites use the position from
    // the start of the tick.
    const int16_t x = s16at(c, rec + PL_X), y = s16at(c, rec + PL_Y);
    if (!hidden && rd16(c, RAM_SHIP_PHASE) == 0) {
        // The companion's shield drawing leaves its own zoom in the shared scratch sprite, so it
        // is reset here.
        wr16(c, RAM_SHIP_SPRITE + PL_ZOOM, 0);
        wr16(c, RAM_SHIP_SPRITE + PL_FLIP, 0);
        wr8(c, RAM_SHIP_SPRITE + PL_DRAW_COLOUR, 0);
        draw_scratch(c, int16_t(x - 8), int16_t(y + 7), rd32(c, ROM_ROW2_FRAMES + rd16(c, RAM_HUD_ROW2_CURSOR)));
    }
    if (!hidden) draw_muzzle(c, rec, x, y);
    wr32(c, rec + PL_FRAME, ship_frame(c, rec));

    const int16_t entry = s16at(c, rec + PL_ENTRY_TIMER);
    if (entry > 0) {
        wr16(c, rec + PL_ENTRY_TIMER, uint16_t(entry - 1));
        // The drift is 1.5 pixels a tick. From a timer of 210 it runs for 60 ticks, 90 pixels in
        // all, and the last 150 ticks pass without it.
        if (entry - 1 >= 150) wr32(c, rec + PL_X, rd32(c, rec + PL_X) + 0x18000);
        if (!(rd8(c, rec + PL_PFLAGS) & PL_HIDDEN)) {
            // Bit 2 of the timer flips every four ticks, so the ship alternates between colour 8
            // and its own.
            if (!(rd8(c, rec + PL_ENTRY_TIMER + 1) & 0x04)) wr8(c, rec + PL_DRAW_COLOUR, 8);
            player_draw_shaken(c, rec);
            wr8(c, rec + PL_DRAW_COLOUR, rd8(c, rec + PL_SHIP_COLOUR));
            const uint32_t fx = ROM_ENTRY_SPRITE + 8u * index;
            const uint16_t px = rd16(c, rec + PL_X), py = rd16(c, rec + PL_Y);
            // The entry sprite is drawn through the ship's own record, so the position is put back
            // afterwards. The frame is not, as the next tick sets it again.
            wr16(c, rec + PL_X, uint16_t(px + rd16(c, fx)));
            wr16(c, rec + PL_Y, uint16_t(py + rd16(c, fx + 2)));
            wr32(c, rec + PL_FRAME, rd32(c, fx + 4));
            player_draw_shaken(c, rec);
            wr16(c, rec + PL_X, px);
            wr16(c, rec + PL_Y, py);
        }
        // Restoring the hit points each tick makes the ship immune until the entry timer runs out.
        wr32(c, rec + OBJ_HP, ONE);
    } else {
        if (!hidden) player_draw_shaken(c, rec);
        wr8(c, rec + PL_DRAW_COLOUR, rd8(c, rec + PL_SHIP_COLOUR));
        if (int32_t(rd32(c, rec + OBJ_HP)) <= 0) {
            if (s16at(c, rec + PL_SHIELD) <= 0) {
                destroy_ship(c, rec);
                return 0;
            }
            wr32(c, rec + OBJ_HP, ONE);
            // The timer is started here and the shield itself is taken by the companion when it
            // runs out, so further hits within those ten frames cost nothing more.
            if (s16at(c, rec + PL_SHIELD_TIMER) <= 0) {
                wr16(c, rec + PL_SHIELD_TIMER, 10);
                Sound_PlayCmd(c, rd8(c, RAM_SND_ALT) ? 97 : 14);
            }
        }
    }
    wr32(c, rec + PL_STATE, SHIP_ALIVE);
    return 0;
}

void Player_MoveAndBounds(native_ctx_t* c, uint32_t rec) {
    if (rd8(c, rec + PL_PFLAGS) & PL_DESTROYED) return;
    // Compared with the final position at the end to choose the tilt.
    const int16_t old_y = s16at(c, rec + PL_Y);
    const uint8_t flags = rd8(c, RAM_PLAYER_FLAGS);
    int16_t heading = -1;
    if (!(flags & PLAYER_FLAG_NO_STEERING)) {
        const uint32_t input = rd32(c, rec + PL_INPUT);
        heading = s16at(c, ROM_HEADINGS + 2u * (rd8(c, input) & 0x0F));
        wr16(c, rec + PL_HEADING, uint16_t(heading));
        if (heading >= 0) Obj_MoveByAngle(c, rec, uint16_t(heading));
    } else {
        // Without steering the last heading is kept; it moves nothing by itself but still gives
        // the direction for the terrain bounce.
        heading = s16at(c, rec + PL_HEADING);
    }
    if (flags & PLAYER_FLAG_JITTER) {
        for (uint32_t at : {rec + PL_X, rec + PL_Y}) {
            // Each axis takes its own random step. The signed high half of the seed, doubled, is a
            // shift of at most one pixel either way.
            const uint32_t seed = rng_step(rd32(c, RAM_RNG_SEED));
            wr32(c, RAM_RNG_SEED, seed);
            wr32(c, at, rd32(c, at) + uint32_t(2 * int32_t(s16(seed >> 16))));
        }
    }
    if (s16at(c, rec + PL_ENTRY_TIMER) <= 0 && rd8(c, COLL_TERRAIN_OFF) == 0 && terrain_cell_solid(c, rec)) {
        // Takes the one hit point a live ship has, so the next alive tick handles the contact as a
        // hit.
        wr32(c, rec + OBJ_HP, rd32(c, rec + OBJ_HP) - ONE);
        if (s16at(c, rec + PL_ARM_LEVEL) > 9) {
            // An arm level of 10 or more survives contact: this frame's scroll is undone and the
            // ship is pushed back the opposite way.
            wr32(c, rec + PL_X, rd32(c, rec + PL_X) - rd32(c, RAM_SCROLL_VEL));
            wr32(c, rec + PL_Y, rd32(c, rec + PL_Y) - rd32(c, RAM_SCROLL_VEL + 4));
            if (heading >= 0) {
                wr16(c, rec + PL_SPEED, 9);
                const uint16_t h = uint16_t(heading);
                // Half a turn is 128 in the low byte, so heading 0x40 becomes 0xC0; the high byte
                // is kept. The speed is 9 for this one move and is then set to 12, not to its
                // earlier value.
                Obj_MoveByAngle(c, rec, uint16_t((h & 0xFF00) | ((h - 128) & 0xFF)));
                wr16(c, rec + PL_SPEED, 12);
            }
        } else {
            // With no shield left, the next alive tick destroys the ship.
            wr16(c, rec + PL_SHIELD, 0);
        }
    }
    // Comes after steering, jitter and bounce, so none of them can leave the ship outside the play
    // area.
    clamp_word(c, rec + PL_X, -8, 280);
    clamp_word(c, rec + PL_Y, 14, 210);

    const int16_t y = s16at(c, rec + PL_Y);
    const int16_t t = s16at(c, rec + PL_TILT);
    int32_t step = 0;
    // Tilt moves by an eighth per frame, so a new frame appears about every eight. The limits keep
    // its integer part within -2 to 2, the range of the frame table. A ship held against the edge
    // has an unchanged y and levels out again.
    if (y < old_y) step = t <= 1 ? 0x2000 : 0;
    else if (y > old_y) step = t >= -1 ? -0x2000 : 0;
    else step = t < 0 ? 0x2000 : t > 0 ? -0x2000 : 0;
    if (step != 0) wr32(c, rec + PL_TILT, rd32(c, rec + PL_TILT) + uint32_t(step));
}

uint32_t player_task::respawn_fields(native_ctx_t* c, uint32_t rec) {
    const uint32_t effect = Obj_Spawn(c, rec, ENTRY_EFFECT_START, TASK_GROUP, 1, rd32(c, rec + PL_CONTINUE));
    const uint16_t index = index_of(c, rec);
    wr8(c, rec + PL_PFLAGS, 0);
    wr16(c, rec + PL_X, rd16(c, ROM_START_POS + 4u * index));
    wr16(c, rec + PL_Y, rd16(c, ROM_START_POS + 2 + 4u * index));
    wr32(c, rec + OBJ_HP, ONE);
    wr32(c, rec + OBJ_ATTACK, ONE);
    wr16(c, rec + PL_ENTRY_TIMER, 210);
    const uint16_t shot = rd16(c, rec + PL_SHOT_LEVEL);
    // A ship at shot level 3 or more drops to the start of the group of three below: 8 becomes 3
    // and 3 becomes 0. Levels 0 to 2 are kept.
    if (shot / 3 != 0) wr16(c, rec + PL_SHOT_LEVEL, uint16_t(shot - 3 - shot % 3));
    const uint16_t arm = rd16(c, rec + PL_ARM_LEVEL);
    // Arm level falls to the multiple of five at or below it, so 13 becomes 10.
    wr16(c, rec + PL_ARM_LEVEL, uint16_t(arm - arm % 5));
    wr8(c, rec + OBJ_COLL_FLAGS, 0);
    wr32(c, rec + PL_TILT, 0);
    wr16(c, rec + PL_FX_CURSOR, 0);
    wr16(c, rec + PL_FX_COUNT, 0);
    wr16(c, rec + PL_SHIELD, 0);
    wr16(c, rec + PL_BOMBS, rd16(c, RAM_START_BOMBS));
    // The shown levels jump to the reduced ones and both gauges go idle, since the gauge update
    // cannot count down.
    wr16(c, rec + PL_GAUGE_A + GAUGE_SHOWN, rd16(c, rec + PL_MISSILE_LEVEL));
    wr16(c, rec + PL_GAUGE_A + GAUGE_STEP, 0xFFFF);
    wr16(c, rec + PL_GAUGE_B + GAUGE_SHOWN, rd16(c, rec + PL_ARM_LEVEL));
    wr16(c, rec + PL_GAUGE_B + GAUGE_STEP, 0xFFFF);
    return effect;
}

void player_task::respawn_timer_and_power(native_ctx_t* c, const native_regs_t* r, uint32_t rec) {
    // The zone timer loses 1800 but stops at 0.
    const int16_t timer = s16(uint16_t(rd16(c, RAM_ZONE_TIMER) - 1800));
    wr16(c, RAM_ZONE_TIMER, uint16_t(timer < 0 ? 0 : timer));
    // The routine works on a copy, so the two values loaded for it do not reach the caller's
    // registers.
    native_regs_t leaf = *r;
    leaf.d[0] = 0x50000;
    leaf.d[1] = rec;
    Leaf_0C660A(c, &leaf);
}

int Player_Respawn(native_ctx_t* c, uint32_t rec, uint32_t* spawned) {
    // The record is changed before the -1 below, so that result does not mean nothing happened;
    // the effect's address is still handed back if asked for.
    const uint32_t effect = respawn_fields(c, rec);
    if (spawned) *spawned = effect;
    // The 68k routine also draws the gauges and clears the panel rows; its
    // callers finish that themselves or decline.
    return -1;
}

void Player_ArmRespawn(native_ctx_t* c, uint32_t rec) {
    wr32(c, rec + PL_STATE, SHIP_ARMING);
    // Lives of zero or more are what the HUD and the companion take as a ship in play.
    wr16(c, rec + PL_LIVES, rd16(c, RAM_START_LIVES));
    wr16(c, rec + PL_BOMBS, rd16(c, RAM_START_BOMBS));
    wr16(c, rec + PL_SHIELD_TIMER, 0);
    wr16(c, rec + PL_AUTOFIRE, 0);
    wr16(c, rec + PL_CONTINUE, 0);
    wr8(c, rec + PL_ARM_BITS, rd8(c, rec + PL_ARM_BITS) & 0xFE);
}

void Player_ShotPoolReset(native_ctx_t* c) {
    // The 68k loop writes this one record 64 times over.
    wr32(c, SHOT_POOL_REC + PL_FRAME, ROM_FRAME_BLANK);
    wr16(c, SHOT_POOL_REC + PL_ZOOM, 0);
    wr8(c, SHOT_POOL_REC + OBJ_COLL_FLAGS, 0xFF);
    // The 0xFF collision flags match those of a destroyed ship, and the blank frame goes with a
    // cleared zoom.
    wr8(c, SHOT_POOL_REC + OBJ_HIT_BY, 0);
}

int Fn_0C793E(native_ctx_t* c, native_regs_t* r) {
    // Sets just the state; the fields of the record must already be in place for the alive tick.
    wr32(c, r->a[0] + PL_STATE, SHIP_ALIVE);
    return 0;
}
