// The hanging press with its rods, and the burst emitter. The game program
// creates all three with their fields set; nothing here spawns them.
#include <array>

#include "game/core/collision.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/sound_cmd.h"
#include "game/core/sounds.h"
#include "game/core/sprite.h"
#include "game/enemies/stage_enemies_1/enemy_common.h"
#include "game/enemies/stage_enemies_3/hanging_press.h"
#include "game/enemies/stage_enemies_3/obj_10DBD8.h"
#include "game/objects/obj_0D936A.h"
#include "game/objects/obj_0DBDA2.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {

// Cell frame records {u16 attribute, u32 frame, u32 data}: first, middle, last.
constexpr uint32_t TOP_ROW[3] = {0x10E11E, 0x10E128, 0x10E132};
constexpr uint32_t LOWER_ROW[3] = {0x10E13C, 0x10E146, 0x10E150};
// Unlike the other two rows, these records are not read here: their addresses go to the wreck
// pieces, which load the frame themselves.
constexpr uint32_t WRECK_ROW[3] = {0x10E15A, 0x10E164, 0x10E16E};
constexpr uint32_t ROD_REC = 0x10E28C;
constexpr uint32_t ROD_FRAME = 0x10E2C4;
// Where the piece's set-up and the frame load return to: the second call is
// made from inside the first.
constexpr uint32_t PIECE_INIT_RETURN = 0x10E2D8, PIECE_FRAME_RETURN = 0x10E2E2;

// Press fields.
constexpr uint32_t RODS_GONE = OBJ_FLAGS;  // byte +7, a bit per rod index
// Nothing here clears it, so a press that slides off one ledge and meets another lands silently
// the second time.
constexpr uint32_t LANDED = 32;          // u8: impact sound played while falling
// Counts down to the next engine sound; presetting it to 1 makes the next engine_step sound at
// once.
constexpr uint32_t ENGINE_COUNT = 34;    // u8
constexpr uint32_t WAIT_COUNT = OBJ_AUX;      // u8
// Distance of the head below its raised position, 0 when fully up. The rods' length, their hit box
// and the head's terrain test all follow from it.
constexpr uint32_t LOWERED = OBJ_SPEED;         // u16 pixels
// Both readers subtract the 16 again, and they must agree or the drawn column and the rod's hit
// box part.
constexpr uint32_t RIGHT_COLUMN = 68;    // u16 x offset of the right rod column, plus 16
// Also sets how wide the trigger zone is: idle_step accepts a player within this value plus 30
// pixels.
constexpr uint32_t REACH = 72;           // u16 x offset of the reference point
constexpr uint32_t LEFT_LIMIT = OBJ_BEHAVIOUR_TIMER;      // s16
constexpr uint32_t MIDDLE_CELLS = OBJ_ITEM;    // u8
// The high word is whole pixels per frame; the fraction builds up in the speed and is not carried
// into LOWERED.
constexpr uint32_t FALL_SPEED = 84;      // s32 16.16
constexpr uint32_t LEFT_COLUMN_REC = 96, RIGHT_COLUMN_REC = 100;  // u32 object-shaped sprite records

constexpr uint32_t SUB_STATE = OBJ_TIMER;  // byte +6 of the press, below
// The order matters, as the code compares ranges: up to RAISING the rod columns are drawn, up to
// FALLING the state step runs and the lower row is drawn, and from WRECKED on only the top row is
// left. A new state must fit these ranges.
enum : uint8_t { ENDED = 0, IDLE = 1, LOWERING = 2, RAISING = 3, FALLING = 4, WRECKED = 5, FALLEN = 6 };
constexpr uint8_t BOTH_RODS = 3;
constexpr int16_t SCREEN_BOTTOM = 232, FALLEN_OUT = 270;
// About 0.21 pixels per frame each frame. From a speed of 0 the first five frames move nothing,
// and the sixth, at 70000, moves one pixel.
constexpr uint32_t FALL_ACCEL = 14000;
constexpr uint8_t WAIT_FRAMES = 20, ENGINE_LOWERING = 5, ENGINE_RAISING = 10;

// Rod fields.
constexpr uint32_t ROD_INDEX = OBJ_FLAGS;  // byte +7
constexpr uint32_t ROD_OFFSET = 58;  // u16 x offset from the press
constexpr uint32_t ROD_POINTS = 1000;
constexpr uint32_t PLAYER_SCORE = 72;  // u32 of a player record

// Emitter fields.
constexpr uint32_t SHOT_COUNT = 33, PHASE_COUNT = OBJ_AUX;
// A firing phase gives at most nine shots: on its frames 1, 8, 15 and so on to 57. Frame 60 only
// changes the phase.
constexpr uint8_t SHOT_GAP = 7, PHASE_FRAMES = 60;

constexpr uint8_t COLL_NO_DAMAGE = 0x02;

// The emitter keeps its phase in the same byte, with 0 for resting and 1 for firing.
uint8_t sub_state_of(native_ctx_t* c, uint32_t obj) { return rd8(c, obj + SUB_STATE); }
void set_sub_state(native_ctx_t* c, uint32_t obj, uint8_t s) { wr8(c, obj + SUB_STATE, s); }
uint8_t cells(native_ctx_t* c, uint32_t press) { return uint8_t(rd8(c, press + MIDDLE_CELLS) + 2); }

void play(native_ctx_t* c, int16_t command) { Sound_PlayCmd(c, Sound_PreCmdHook(c, command)); }

// The y words a rod column takes, from the head up to the top of the press;
// more than `cap` gives cap + 1.
uint32_t column_cells(int16_t top, uint16_t lowered, uint32_t cap) {
    // Start, bound and step must match draw_column, or the check and the drawing disagree. With
    // `lowered` 40 the cells lie 40, 24 and 8 pixels above the bound's level, so n is 3; with 0 it
    // is 1, and with -2 none.
    const int16_t bound = int16_t(top - 8);
    int16_t y = int16_t(top + lowered - 8);
    uint32_t n = 0;
    while (y >= bound && n <= cap) {
        n++;
        y = int16_t(y - 16);
    }
    return n;
}

// Whether the frame's drawing can go through without a decline, decided
// before the state step plays any sound.
bool drawing_fits(native_ctx_t* c, uint32_t press) {
    for (const uint32_t* row : {TOP_ROW, LOWER_ROW})
        for (uint32_t k = 0; k < 3; k++)
            if (!Sprite_FrameFits(c, rd32(c, row[k] + 2))) return false;
    // From FALLING on no columns are drawn, and no state leads back to the hanging ones, so their
    // length and frames don't matter.
    if (sub_state_of(c, press) > RAISING) return true;
    const int16_t top = s16at(c, press + OBJ_POS_Y);
    const uint16_t h = rd16(c, press + LOWERED);
    // The state step moves the head by -2 to +4 before the columns are drawn.
    for (const int d : {-2, 0, 4})
        if (column_cells(top, uint16_t(h + d), PRESS_MAX_COLUMN_CELLS) > PRESS_MAX_COLUMN_CELLS) return false;
    // These fields hold addresses of sprite records, so the frame is reached through two reads.
    for (const uint32_t rec : {LEFT_COLUMN_REC, RIGHT_COLUMN_REC})
        if (!Sprite_FrameFits(c, rd32(c, rd32(c, press + rec) + OBJ_FRAME))) return false;
    return true;
}

// Any point of the head's bottom line on terrain.
bool head_meets_terrain(native_ctx_t* c, uint32_t press, int16_t bottom) {
    const int16_t x = s16at(c, press + OBJ_POS_X);
    // One sample in the middle of each 16-pixel cell: with one middle cell the points are x + 8, x
    // + 24 and x + 40.
    for (uint32_t k = 0; k < uint32_t(rd8(c, press + MIDDLE_CELLS)) + 2; k++)
        if (Terrain_TestPoint(c, uint16_t(x + 8 + 16 * k), uint16_t(bottom)) != 0) return true;
    return false;
}

void engine_step(native_ctx_t* c, uint32_t press, uint8_t period) {
    const uint8_t was = rd8(c, press + ENGINE_COUNT);
    wr8(c, press + ENGINE_COUNT, uint8_t(was - 1));
    // A count of 0 wraps to 255 and stays silent for a long while, which is why each change into a
    // moving state presets 1.
    if (was != 1) return;
    wr8(c, press + ENGINE_COUNT, period);
    play(c, SOUND_ENGINE);
}

// Relies on state_preamble having run this tick: OBJ_X must be the reference point, whereas
// draw_press leaves it at the head's left edge.
void idle_step(native_ctx_t* c, uint32_t press) {
    const int16_t x = s16at(c, press + OBJ_X);
    const uint16_t reach = uint16_t(rd16(c, press + REACH) + 30);
    for (const uint32_t p : {PLAYER1_REC, PLAYER2_REC}) {
        // Negative lives mark a player who can't trigger the press.
        if (s16at(c, p + PLAYER_LIVES) < 0) continue;
        const int16_t d = int16_t(x - int16_t(s16at(c, p + OBJ_X) + 23));
        // The edge counts as inside: with REACH 24 a player 54 pixels to either side starts the
        // press, one at 55 does not.
        if (uint16_t(d < 0 ? -d : d) > reach) continue;
        wr8(c, press + ENGINE_COUNT, 1);
        set_sub_state(c, press, LOWERING);
        return;
    }
}

// The head moves 4 pixels a frame until terrain or the screen bottom stops it. Either way it waits
// and then rises, but only terrain gives the landing sound.
void lowering_step(native_ctx_t* c, uint32_t press) {
    engine_step(c, press, ENGINE_LOWERING);
    const int16_t bottom = int16_t(s16at(c, press + OBJ_POS_Y) + rd16(c, press + LOWERED) + 30);
    // With the top at 16 and LOWERED at 186 the bottom is exactly 232, so the head still moves to
    // 190; the next frame sees 236 and turns to RAISING.
    if (bottom <= SCREEN_BOTTOM) {
        if (!head_meets_terrain(c, press, bottom)) {
            add_word(c, press + LOWERED, 4);
            return;
        }
        play(c, SOUND_LANDING);
    }
    // Not used up during the wait, since raising_step returns before engine_step; the sound comes
    // on the first frame after it.
    wr8(c, press + ENGINE_COUNT, 1);
    wr8(c, press + WAIT_COUNT, WAIT_FRAMES);
    set_sub_state(c, press, RAISING);
}

void raising_step(native_ctx_t* c, uint32_t press) {
    const uint8_t wait = rd8(c, press + WAIT_COUNT);
    if (wait != 0) {
        wr8(c, press + WAIT_COUNT, uint8_t(wait - 1));
        return;
    }
    engine_step(c, press, ENGINE_RAISING);
    // Signed, so that going below 0 shows. From 4 the head goes to 2, then 0, and the frame after
    // that gets -2 and returns to IDLE.
    const int16_t h = int16_t(rd16(c, press + LOWERED) - 2);
    if (h >= 0) {
        wr16(c, press + LOWERED, uint16_t(h));
        return;
    }
    wr16(c, press + LOWERED, 0);
    set_sub_state(c, press, IDLE);
}

void falling_step(native_ctx_t* c, uint32_t press) {
    const int16_t bottom = int16_t(s16at(c, press + OBJ_POS_Y) + rd16(c, press + LOWERED) + 30);
    if (bottom > FALLEN_OUT) {
        // No further state step runs, but the tick goes on scrolling the press and drawing its top
        // row until the left limit ends it.
        set_sub_state(c, press, FALLEN);
        return;
    }
    if (head_meets_terrain(c, press, bottom)) {
        // While resting on terrain neither position nor speed changes, so if the ground scrolls
        // away the fall resumes at the speed it had.
        if (rd8(c, press + LANDED) == 0) {
            wr8(c, press + LANDED, 1);
            play(c, SOUND_LANDING);
        }
        return;
    }
    // Moves before accelerating, so the first frame uses the speed the press came with.
    add_word(c, press + LOWERED, s16at(c, press + FALL_SPEED));
    wr32(c, press + FALL_SPEED, rd32(c, press + FALL_SPEED) + FALL_ACCEL);
}

// A rod column: the sprite record drawn from the head up to the top, 16 pixels a cell.
int draw_column(native_ctx_t* c, uint32_t press, uint32_t rec, int16_t dx) {
    // Copies the full 16.16 values, then shifts only the pixel words, which keeps the fraction in
    // step with the press.
    wr32(c, rec + OBJ_X, rd32(c, press + OBJ_POS_X));
    add_word(c, rec + OBJ_X, dx);
    wr32(c, rec + OBJ_Y, rd32(c, press + OBJ_POS_Y));
    add_word(c, rec + OBJ_Y, int16_t(rd16(c, press + LOWERED) - 8));
    const int16_t bound = int16_t(s16at(c, press + OBJ_POS_Y) - 8);
    for (uint32_t n = 0; s16at(c, rec + OBJ_Y) >= bound; n++) {
        // drawing_fits has already counted these cells, so the limit here is a second stop.
        if (n == PRESS_MAX_COLUMN_CELLS || Obj_DrawSprite(c, rec) < 0) return -1;
        add_word(c, rec + OBJ_Y, -16);
    }
    return 0;
}

// One row of head cells at pixel y, the press drawing itself once per cell.
int draw_row(native_ctx_t* c, uint32_t press, const uint32_t (&row)[3], int16_t y) {
    wr32(c, press + OBJ_X, rd32(c, press + OBJ_POS_X));
    wr32(c, press + OBJ_Y, rd32(c, press + OBJ_POS_Y));
    wr16(c, press + OBJ_Y, uint16_t(y));
    const uint32_t n = cells(c, press);
    for (uint32_t k = 0; k < n; k++) {
        // The first cell takes record 0, the last record 2 and those between record 1; with one
        // middle cell that is 0, 1, 2.
        const uint32_t rec = row[k == 0 ? 0 : k + 1 == n ? 2 : 1];
        wr8(c, press + OBJ_FLIP, uint8_t(rd16(c, rec)));
        wr32(c, press + OBJ_FRAME, rd32(c, rec + 2));
        wr32(c, press + OBJ_FIRE_POINT, rd32(c, rec + 6));
        if (Obj_DrawSprite(c, press) < 0) return -1;
        add_word(c, press + OBJ_X, 16);
    }
    return 0;
}

int draw_press(native_ctx_t* c, uint32_t press) {
    // Read again after the state step, so a press that has just lost its rods or been wrecked is
    // drawn in its new form this frame.
    const uint8_t s = sub_state_of(c, press);
    if (s < FALLING) {
        if (draw_column(c, press, rd32(c, press + LEFT_COLUMN_REC), 0) < 0) return -1;
        if (draw_column(c, press, rd32(c, press + RIGHT_COLUMN_REC), int16_t(rd16(c, press + RIGHT_COLUMN) - 16)) < 0)
            return -1;
    }
    const int16_t top = s16at(c, press + OBJ_POS_Y);
    const int16_t head = int16_t(top + rd16(c, press + LOWERED) + 2);
    if (draw_row(c, press, TOP_ROW, top) < 0) return -1;
    if (s < WRECKED && draw_row(c, press, LOWER_ROW, head) < 0) return -1;
    // draw_row has moved OBJ_X past the last cell, so the position is put back to the head's left
    // end.
    wr32(c, press + OBJ_X, rd32(c, press + OBJ_POS_X));
    wr32(c, press + OBJ_Y, rd32(c, press + OBJ_POS_Y));
    wr16(c, press + OBJ_Y, uint16_t(head));
    return 0;
}

}  // namespace

// Returns 1 if the vortex has taken the press, which tells the tick to skip the state step, and 0
// otherwise. In both cases it first puts OBJ_X on the reference point.
int state_preamble(native_ctx_t* c, uint32_t press) {
    wr32(c, press + OBJ_X, rd32(c, press + OBJ_POS_X));
    add_word(c, press + OBJ_X, s16at(c, press + REACH));
    wr32(c, press + OBJ_Y, rd32(c, press + OBJ_POS_Y));
    if (!Obj_InVortex(c, press)) return 0;
    // The rod bits index a table of four-byte entries: with only rod 1 gone the value is 2 and the
    // entry at offset 8 is used.
    Obj_RelayTimer(c, rd32(c, PRESS_SCORE_BY_RODS + 4 * uint32_t(rd8(c, press + RODS_GONE))));
    const uint32_t n = cells(c, press);
    for (uint32_t k = 0; k < n; k++) {
        const uint32_t piece = Obj_Spawn(c, press, PRESS_STATE_WRECK_PIECE, SHOT_GROUP_FIRST, 2, 0);
        // With no free object the wreck just has fewer pieces; the press is still marked WRECKED.
        if (piece == OBJ_NONE) break;
        wr32(c, piece + OBJ_X, rd32(c, press + OBJ_POS_X) + (16 * k << 16));
        wr32(c, piece + OBJ_Y, rd32(c, press + OBJ_POS_Y) + (uint32_t(uint16_t(rd16(c, press + LOWERED) + 2)) << 16));
        // Hands over the record's address, not a frame; Fn_10E2CE passes it to Obj_SetFrame.
        wr32(c, piece + OBJ_FRAME, WRECK_ROW[k == 0 ? 0 : k + 1 == n ? 2 : 1]);
    }
    set_sub_state(c, press, WRECKED);
    return 1;
}

int Obj_10DBD8_Tick(native_ctx_t* c, uint32_t obj) {
    Obj_SetState(c, obj, PRESS_STATE_MAIN);
    return 0;
}

int Obj_10DBE0_Tick(native_ctx_t* c, uint32_t press) {
    wr32(c, press + OBJ_POS_X, rd32(c, press + OBJ_POS_X) - rd32(c, RAM_SCROLL_VEL));
    wr32(c, press + OBJ_POS_Y, rd32(c, press + OBJ_POS_Y) - rd32(c, RAM_SCROLL_VEL_Y));
    if (s16at(c, press + OBJ_POS_X) < s16at(c, press + LEFT_LIMIT) || Enemy_ClearAll(c)) {
        // Must be set as the press goes: the rods read this byte through their parent pointer and
        // end themselves on ENDED.
        set_sub_state(c, press, ENDED);
        Obj_StartDying(c, press);
        return 0;
    }
    // The state at the start of the tick picks the step, so a change made below gets its own step
    // only on the next tick.
    const uint8_t s = sub_state_of(c, press);
    if (s < IDLE || s > FALLEN || !drawing_fits(c, press)) return -1;
    if (s <= FALLING && state_preamble(c, press) == 0) {
        Obj_0D0DC2(c, press);
        // Only both bits together drop the press, and that can happen from idle as well as in
        // motion.
        const bool rods_gone = rd8(c, press + RODS_GONE) == BOTH_RODS;
        switch (s) {
            case IDLE:
                if (rods_gone) set_sub_state(c, press, FALLING);
                else idle_step(c, press);
                break;
            case LOWERING:
                if (rods_gone) set_sub_state(c, press, FALLING);
                else lowering_step(c, press);
                break;
            case RAISING:
                if (rods_gone) set_sub_state(c, press, FALLING);
                else raising_step(c, press);
                break;
            default:
                falling_step(c, press);
                break;
        }
    }
    return draw_press(c, press);
}

int Obj_10E178_Tick(native_ctx_t* c, uint32_t rod) {
    Obj_SeedFromParams(c, rod, ROD_REC);
    // The creator leaves the index in the first byte of the frame field, so it has to be saved
    // before the frame is written below.
    wr8(c, rod + ROD_INDEX, rd8(c, rod + OBJ_FRAME));
    wr8(c, rod + OBJ_FLIP, uint8_t(rd16(c, ROD_FRAME)));
    wr32(c, rod + OBJ_FRAME, rd32(c, ROD_FRAME + 2));
    wr32(c, rod + OBJ_FIRE_POINT, rd32(c, ROD_FRAME + 6));
    const uint32_t press = rd32(c, rod + OBJ_PARENT);
    wr16(c, rod + ROD_OFFSET, rd8(c, rod + ROD_INDEX) == 0 ? 0 : uint16_t(rd16(c, press + RIGHT_COLUMN) - 16));
    wr8(c, rod + OBJ_COLL_FLAGS, rd8(c, rod + OBJ_COLL_FLAGS) & ~COLL_NO_DAMAGE);
    Obj_SetState(c, rod, PRESS_STATE_ROD_MAIN);
    return 0;
}

// A rod has no motion of its own; it hangs 6 pixels below the press's top. It breaks when its hit
// points run out, when the other rod is gone or when the press is wrecked, and only the first of
// these scores.
int Obj_10E1BC_Tick(native_ctx_t* c, uint32_t rod) {
    const uint32_t press = rd32(c, rod + OBJ_PARENT);
    wr32(c, rod + OBJ_X, rd32(c, press + OBJ_POS_X));
    add_word(c, rod + OBJ_X, s16at(c, rod + ROD_OFFSET));
    wr32(c, rod + OBJ_Y, rd32(c, press + OBJ_POS_Y));
    add_word(c, rod + OBJ_Y, 6);
    // The hit box stretches with the column, so a lowered press offers a longer rod to hit.
    wr16(c, rod + OBJ_BOX_BOTTOM, rd16(c, press + LOWERED));
    const uint8_t s = sub_state_of(c, press);
    if (s == ENDED) {
        Obj_StartDying(c, rod);
        return 0;
    }
    if (s != WRECKED) {
        if (int32_t(rd32(c, rod + OBJ_HP)) <= 0) {
            const uint8_t by = rd8(c, rod + OBJ_HIT_BY);
            const uint32_t partner = rd32(c, rod + OBJ_HIT_PARTNER);
            // Depending on OBJ_HIT_BY the partner is either an object whose parent is the player
            // or the player record itself; with other values nobody scores.
            const uint32_t player = by == 1 ? rd32(c, partner + OBJ_PARENT) : by == 2 ? partner : 0;
            if (player != 0) wr32(c, player + PLAYER_SCORE, rd32(c, player + PLAYER_SCORE) + ROD_POINTS);
        } else if (rd8(c, press + RODS_GONE) == 0) {
            // The rod joins the target and hazard lists only while the press is out of IDLE.
            if (s != IDLE) {
                Coll_AddTarget(c, rod);
                Coll_AddHazard(c, rod);
            }
            Obj_BlinkColour(c, rod);
            return 0;
        }
    }
    // The explosions climb the column from the head to the top of the press;
    // how many is decided before the first one is spawned.
    const int16_t bound = int16_t(s16at(c, press + OBJ_POS_Y) - 8);
    // OBJ_Y already includes the 6 pixels, so y starts at top + LOWERED - 2. With LOWERED 40 that
    // is 46 above the bound's level, then 30 and 14, giving three blasts; with 0 there is one.
    int16_t y = int16_t(s16at(c, rod + OBJ_Y) + rd16(c, press + LOWERED) - 8);
    uint32_t blasts = 0;
    for (int16_t at = y; at > bound && blasts <= PRESS_MAX_COLUMN_CELLS; at = int16_t(at - 16)) blasts++;
    if (blasts > PRESS_MAX_COLUMN_CELLS) return -1;
    // The press reads this mask in its own tick, and the other rod breaks on seeing it non-zero,
    // so one broken rod brings down the whole press.
    wr8(c, press + RODS_GONE, uint8_t(rd8(c, press + RODS_GONE) | (1u << (rd8(c, rod + ROD_INDEX) & 7))));
    for (; y > bound; y = int16_t(y - 16)) {
        const uint32_t blast = Obj_Spawn(c, rod, IMPACT_BURST_PLACED, EXPLOSION_GROUP_FIRST, 2, 0);
        if (blast == OBJ_NONE) break;
        wr32(c, blast + OBJ_X, rd32(c, rod + OBJ_X));
        wr16(c, blast + OBJ_Y, uint16_t(y));
    }
    Sound_PlayCmd(c, rd8(c, RAM_SND_ALT) ? SOUND_BREAK_UP + SOUND_ALT_SHIFT : SOUND_BREAK_UP);
    Obj_StartDying(c, rod);
    return 0;
}

// Set-up of a wreck piece. The two return addresses are written below the stack pointer, which
// itself stays put, so stack memory holds what the nested calls leave there.
int Fn_10E2CE(native_ctx_t* c, native_regs_t* r) {
    const uint32_t piece = r->a[0];
    wr32(c, r->a[7] - 4, PIECE_INIT_RETURN);
    r->a[1] = ROM_PIECE_RECORD;
    Obj_InitMoverB(c, piece, ROM_PIECE_RECORD);
    wr32(c, r->a[7] - 8, PIECE_FRAME_RETURN);
    Obj_SetFrame(c, piece, rd32(c, piece + OBJ_FRAME));
    add_word(c, piece + OBJ_X, -8);
    if (Obj_0CEF0E(c, piece) < 0) return -1;
    // Only a piece the vortex took and drew this frame leaves the draw's registers.
    if (rd32(c, piece + OBJ_HANDLER) == COLL_STATE_VORTEX) Obj_DrawSpriteResults(c, r, piece);
    return 0;
}

int Obj_10E316_Tick(native_ctx_t* c, uint32_t e) {
    if (Enemy_ClearAll(c)) {
        Obj_StartDying(c, e);
        return 0;
    }
    wr32(c, e + OBJ_Y, rd32(c, e + OBJ_Y) - rd32(c, RAM_SCROLL_VEL_Y));
    const int32_t x = int32_t(rd32(c, e + OBJ_X) - rd32(c, RAM_SCROLL_VEL));
    wr32(c, e + OBJ_X, uint32_t(x));
    // Tests the full 16.16 value, so the emitter ends as soon as it is any fraction left of 0.
    if (x < 0) {
        Obj_StartDying(c, e);
        return 0;
    }
    const uint8_t phase = rd8(c, e + PHASE_COUNT);
    if (sub_state_of(c, e) == 1) {
        wr8(c, e + PHASE_COUNT, uint8_t(phase - 1));
        if (phase != 1) {
            const uint8_t n = rd8(c, e + SHOT_COUNT);
            wr8(c, e + SHOT_COUNT, uint8_t(n - 1));
            if (n == 1) {
                wr8(c, e + SHOT_COUNT, SHOT_GAP);
                const uint32_t shot = Obj_Spawn(c, e, STEER_STATE_START, SHOT_GROUP_FIRST, 2, 0);
                if (shot != OBJ_NONE) {
                    wr32(c, shot + OBJ_X, rd32(c, e + OBJ_X));
                    wr32(c, shot + OBJ_Y, rd32(c, e + OBJ_Y));
                    // The emitter doesn't change its heading here, so its shots all start in the
                    // same direction.
                    wr16(c, shot + MOVE_HEADING, rd16(c, e + MOVE_HEADING));
                }
            }
            return 0;
        }
        wr8(c, e + PHASE_COUNT, PHASE_FRAMES);
        set_sub_state(c, e, 0);
        return 0;
    }
    wr8(c, e + PHASE_COUNT, uint8_t(phase - 1));
    if (phase != 1) return 0;
    wr8(c, e + PHASE_COUNT, PHASE_FRAMES);
    // Makes the first shot leave on the first firing frame instead of after a gap.
    wr8(c, e + SHOT_COUNT, 1);
    set_sub_state(c, e, 1);
    // Played once as the firing phase begins, not for each shot.
    Sound_PlayCmd(c, rd8(c, RAM_SND_ALT) ? SOUND_FIRE + SOUND_ALT_SHIFT : SOUND_FIRE);
    return 0;
}

TQ_WRAP_OBJ(10DBD8, Obj_10DBD8_Tick)
TQ_WRAP_OBJ(10DBE0, Obj_10DBE0_Tick)
TQ_WRAP_OBJ(10E178, Obj_10E178_Tick)
TQ_WRAP_OBJ(10E1BC, Obj_10E1BC_Tick)
TQ_WRAP_FN(10E2CE)
TQ_WRAP_OBJ(10E316, Obj_10E316_Tick)

namespace {

constexpr native_entry_t ROWS[] = {TQ_ROW_OBJ(10DBD8), TQ_ROW_OBJ(10DBE0), TQ_ROW_OBJ(10E178), TQ_ROW_OBJ(10E1BC),
                                   TQ_ROW_FN(10E2CE),  TQ_ROW_OBJ(10E316)};

}  // namespace

// The row count follows from ROWS, so a new handler needs its wrap line and its row but no change
// here.
const tq_native_group_t tq_rows_obj_10DBD8 = {"obj_10DBD8", TQ_SUB_STAGE_ENEMIES_3, ROWS, std::size(ROWS), nullptr, 0};
