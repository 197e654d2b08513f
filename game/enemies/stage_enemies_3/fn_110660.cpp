// The tilemap enemy of playfield 3 with its detachable piece and its three
// arms. The enemy's picture is the playfield itself, so each frame it moves
// the playfield's scroll by as much as it moves against the stage scroll.
#include <array>

#include "game/core/collision.h"
#include "game/core/gfx.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/obj_shared.h"
#include "game/core/palette.h"
#include "game/core/ram.h"
#include "game/core/sounds.h"
#include "game/core/sprite.h"
#include "game/enemies/stage_enemies_1/enemy_common.h"
#include "game/enemies/stage_enemies_3/fn_110660.h"
#include "game/enemies/stage_enemies_3/serpent_pod.h"
#include "game/enemies/stage_enemies_3/tilemap_enemy.h"
#include "game/objects/fn_0CEEF0.h"
#include "game/objects/obj_0DC076.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {

// Runs one enemy as a set of state routines that pass control on by storing the next routine's
// address in the object. Setup draws the picture and spawns a piece and up to three arms as
// children, then hands over to the tick. The tick owns the stage and flash bytes, and the children
// read them through OBJ_PARENT to choose their colour, break off, sink or die. The stage goes to
// TME_SECOND, then TME_SINKING, and back to TME_UNSTARTED as the sign for the children to end. A
// routine returns -1 when it declines the frame and 0 when it has handled it.
constexpr uint32_t SETUP = 0x110668, TICK = 0x110756;
constexpr uint32_t PIECE_START = 0x110C5E, ARM_START = 0x110DCC;
constexpr uint32_t BLAST_B = 0x0DC36C;

// The picture: three tilemaps, and the blank one that clears their places.
constexpr uint32_t MAPS[3] = {0x09062C, 0x090658, 0x090674};
constexpr uint32_t MAP_PLACES[3] = {0x612400, 0x612020, 0x612420};

constexpr uint32_t BOX_SETS = 0x110B78;  // 8 bytes an index: left, right, top, bottom
// The flash and the pulse share one palette without touching: 26 colours of 4 bytes are 0x68, so
// 0x1F80 + 0x68 is PULSE_PALETTE and FLASH_BASE + 0x68 is PULSE_A. The sink fade's 32 colours run
// across both ranges.
constexpr uint32_t FLASH_LIT = 0x16B00, FLASH_FADE = 0x16B80, FLASH_BASE = 0x0262C0;
constexpr uint16_t FLASH_PALETTE = 0x1F80, FLASH_COLOURS = 26;
constexpr uint32_t PULSE_A = 0x026328, PULSE_B = 0x110B88;
constexpr uint16_t PULSE_PALETTE = 0x1FE8, PULSE_COLOURS = 5;
constexpr uint32_t SINK_COLOURS = 0x110B9C;
constexpr uint16_t SINK_FADE_COLOURS = 32;
constexpr uint32_t ARM_COLOURS = 0x17D00;
constexpr uint16_t ARM_PALETTE = 0x5900, ARM_PALETTE_COLOURS = 32;

constexpr uint32_t PIECE_FRAME = 0x110DC2;
constexpr uint32_t ARM_SCRIPTS = 0x111044;    // u32 by arm kind
constexpr uint32_t FAN32_X = 0x0D2E50, FAN32_Y = 0x0D2FB8;

// Tilemap enemy fields.
constexpr uint32_t SINK_BLASTS = 33, PULSE_PHASE = 34, PULSE_COUNT = OBJ_AUX, BOX_INDEX = OBJ_SPEED, BOX_TOGGLE = 67;
constexpr int16_t GONE_X = -279, SINK_BOTTOM = 256;
// Positions are 16.16 fixed point, so 25000 is about 0.38 pixels a frame.
constexpr uint32_t SINK_STEP = 25000;
// Counts frames in which a blast may appear, not blasts: it drops by one each sinking frame
// whether or not one is spawned.
constexpr uint8_t SINK_BLAST_BUDGET = 240;
// Hit points sit in the high word of the long that the tick tests, so this is 8 points with a
// clear low word.
constexpr uint32_t SECOND_STAGE_HP = 8u << 16;
constexpr uint32_t TME_POINTS = 6000;
// The offsets are added to a base of (120, 136) from the enemy, so the first row bursts at (111,
// 181).
struct blast_row_t {
    uint32_t state;
    int16_t dx, dy;
};
constexpr blast_row_t DEATH_BLASTS[5] = {
    {EXPL_STATE_SMALL_BURST_SCROLLED, -9, 45}, {BLAST_B, 20, 51}, {BLAST_B, 50, 42}, {BLAST_B, 78, 26},
    {BLAST_B, 109, 19},
};

// Piece fields: +6 attached, +80/+84 its velocity once it falls.
constexpr uint32_t ATTACHED = OBJ_TIMER;  // byte +6
constexpr uint32_t VEL_X = 80, VEL_Y = 84;
constexpr int16_t PIECE_DX = 151, PIECE_DY = 105;
constexpr int16_t FLOOR_Y = 232, LEFT_EDGE = -64;
// Also 16.16: the fall gains about 0.21 pixels a frame, each frame.
constexpr uint32_t GRAVITY = 14000;

// Arm fields.
enum : uint8_t { ARM_ENDED = 0, ARM_ALIVE = 1, ARM_SINKING = 2 };
constexpr uint32_t ARM_START_DELAY = OBJ_AUX, ARM_REACH = 72, ARM_X_OFFSET = OBJ_BEHAVIOUR_TIMER, ARM_KIND = OBJ_ITEM;
constexpr int16_t ARM_DY = 163;
constexpr uint8_t ARM_DELAY = 50;
// The reach is 16.16 too, and its whole part is tested against ARM_REACH_MAX. 46 steps give
// 920000, just past 14 * 65536 = 917504, so after the 50 frame delay the reach grows for 46
// frames.
constexpr uint32_t ARM_REACH_STEP = 20000;
constexpr int16_t ARM_REACH_MAX = 14;
constexpr uint8_t ARM_WITH_BODY_SPRITE = 2;
constexpr int16_t BODY_SPRITE_DX = 96, BODY_SPRITE_DY = 112;
// Segment fields the arm writes for the segment start.
constexpr uint32_t SEG_TRAIL_OFFSET = 16, SEG_TRAIL = 54, SEG_SPACING = 14;

uint8_t stage_of(native_ctx_t* c, uint32_t tme) { return rd8(c, tme + TME_STAGE); }

// Copies the full 16.16 position and then adds to the whole-pixel word, so the fraction of the
// source carries over and the two objects move in step.
void place(native_ctx_t* c, uint32_t to, uint32_t from, int16_t dx, int16_t dy) {
    wr32(c, to + OBJ_X, rd32(c, from + OBJ_X));
    wr32(c, to + OBJ_Y, rd32(c, from + OBJ_Y));
    add_word(c, to + OBJ_X, dx);
    add_word(c, to + OBJ_Y, dy);
}

// Leaves the blast's address in a1 and clears its heading and speed.
void blast_at(native_ctx_t* c, native_regs_t* r, uint32_t blast, uint32_t from, int16_t dx, int16_t dy) {
    r->a[1] = blast;
    place(c, blast, from, dx, dy);
    wr16(c, blast + MOVE_HEADING, 0);
    wr16(c, blast + MOVE_SPEED, 0);
}

// Colour by the enemy's hit flash: 64 while lit, 66 while fading, else 0.
uint8_t flash_colour(native_ctx_t* c, uint32_t tme) {
    const int8_t f = s8at(c, tme + TME_FLASH);
    return f > 0 ? 0x40 : f < 0 ? 0x42 : 0;
}

// A queue result of 0 is turned into -1 in d0; other slots pass through unchanged.
void ramp(native_ctx_t* c, native_regs_t* r, uint32_t from, uint32_t to, uint16_t offset, int16_t frames,
          uint16_t count) {
    const uint32_t slot = Pal_QueueRamp(c, from, to, offset, frames, count);
    r->d[0] = slot != 0 ? slot : 0xFFFFFFFF;
}

void draw_picture(native_ctx_t* c, const uint32_t (&maps)[3]) {
    for (uint32_t i = 0; i < 3; i++) Gfx_DrawCompressedTilemap(c, maps[i], MAP_PLACES[i], 0);
}

// Takes one step a frame: a hit uploads the lit colours (flash 1), the next frame the fading ones
// (-1), the one after the base ones (0). The hit byte is cleared as it is taken, and a new hit at
// any step starts again from lit. The children's colours follow the same byte through
// flash_colour.
void hit_flash(native_ctx_t* c, uint32_t tme) {
    if (rd8(c, tme + OBJ_HIT_BY) != 0) {
        wr8(c, tme + OBJ_HIT_BY, 0);
        Pal_QueueUpload(c, FLASH_LIT, FLASH_PALETTE, FLASH_COLOURS);
        wr8(c, tme + TME_FLASH, 1);
    } else if (s8at(c, tme + TME_FLASH) > 0) {
        Pal_QueueUpload(c, FLASH_FADE, FLASH_PALETTE, FLASH_COLOURS);
        wr8(c, tme + TME_FLASH, 0xFF);
    } else if (s8at(c, tme + TME_FLASH) < 0) {
        Pal_QueueUpload(c, FLASH_BASE, FLASH_PALETTE, FLASH_COLOURS);
        wr8(c, tme + TME_FLASH, 0);
    }
}

// Acts when the count goes from 1 to 0; a count of 0 wraps to 255, so the swap then comes on the
// 256th call. The phase flips between 0 and 0xFF. Each ramp is shorter than the wait after it (28
// of 30 frames, 25 of 35), so it has its full length before the opposite one is queued.
void pulse(native_ctx_t* c, native_regs_t* r, uint32_t tme) {
    const uint8_t n = rd8(c, tme + PULSE_COUNT);
    wr8(c, tme + PULSE_COUNT, uint8_t(n - 1));
    if (n != 1) return;
    const uint8_t phase = uint8_t(~rd8(c, tme + PULSE_PHASE));
    wr8(c, tme + PULSE_PHASE, phase);
    if (phase != 0) {
        wr8(c, tme + PULSE_COUNT, 30);
        ramp(c, r, PULSE_A, PULSE_B, PULSE_PALETTE, 28, PULSE_COLOURS);
    } else {
        wr8(c, tme + PULSE_COUNT, 35);
        ramp(c, r, PULSE_B, PULSE_A, PULSE_PALETTE, 25, PULSE_COLOURS);
    }
}

// Sinking: the picture goes down with the enemy while random blasts burst on it.
void sink(native_ctx_t* c, native_regs_t* r, uint32_t tme) {
    // The enemy's y rises while the playfield's scroll falls by the same step, which keeps the
    // picture on the object. Both stop together at SINK_BOTTOM, but the blasts go on until their
    // budget is spent.
    if (s16at(c, tme + OBJ_Y) < SINK_BOTTOM) {
        add_long(c, tme + OBJ_Y, SINK_STEP);
        add_long(c, RAM_PF3_SCROLL_Y, 0u - SINK_STEP);
        add_long(c, RAM_PF3_POS_Y, 0u - SINK_STEP);
    }
    const uint8_t left = rd8(c, tme + SINK_BLASTS);
    if (left == 0) return;
    wr8(c, tme + SINK_BLASTS, uint8_t(left - 1));
    if (uint16_t(Enemy_Next4Way_Regs(c, r)) > 30) return;
    const uint32_t blast = Enemy_Spawn_Regs(c, r, tme, EXPL_STATE_SMALL_BURST_SCROLLED, EXPLOSION_GROUP_FIRST, 2, 0);
    if (blast == OBJ_NONE) return;
    // The blast lands 106 to 233 pixels right of the enemy and 108 to 171 below it. These two
    // numbers are drawn after the spawn has succeeded, so a failed spawn uses up fewer random
    // numbers.
    const int16_t dx = int16_t((Enemy_Next4Way_Regs(c, r) & 127) + 106);
    const int16_t dy = int16_t((Enemy_Next4Way_Regs(c, r) & 63) + 108);
    blast_at(c, r, blast, tme, dx, dy);
}

// The called routine takes its object in a0, so a0 is swapped and put back. a1 is left as the call
// set it, because the arm start reads the trail buffer from there.
void take_trail(native_ctx_t* c, native_regs_t* r, uint32_t obj) {
    const uint32_t a0 = r->a[0];
    r->a[0] = obj;
    Fn_0CEF62(c, r);
    r->a[0] = a0;
}

}  // namespace

int Fn_110660(native_ctx_t* c, native_regs_t* r) {
    Obj_SetState(c, r->a[0], SETUP);
    return 0;
}

int Fn_110668(native_ctx_t* c, native_regs_t* r) {
    const uint32_t tme = r->a[0];
    draw_picture(c, MAPS);
    Enemy_Spawn_Regs(c, r, tme, PIECE_START, EXPLOSION_GROUP_FIRST, 2, 0);
    // A failed spawn ends the loop, so the arms that exist always have the lowest kinds. The kind
    // selects an arm's x offset and script.
    for (uint8_t kind = 0; kind < 3; kind++) {
        const uint32_t arm = Enemy_Spawn_Regs(c, r, tme, ARM_START, ENEMY_GROUP_FIRST, GROUP_PAIR, 0);
        if (arm == OBJ_NONE) break;
        wr8(c, arm + ARM_KIND, kind);
    }
    Obj_SetState(c, tme, TICK);
    return 0;
}

int Fn_110756(native_ctx_t* c, native_regs_t* r) {
    const uint32_t tme = r->a[0];
    const uint32_t vx = rd32(c, RAM_SCROLL_VEL), vy = rd32(c, RAM_SCROLL_VEL_Y);
    // Enemy and playfield change by the same amount with opposite signs. Changing one without the
    // other would part the hit box and the children from the picture.
    wr32(c, tme + OBJ_X, rd32(c, tme + OBJ_X) - vx);
    add_long(c, RAM_PF3_SCROLL_X, vx);
    add_long(c, RAM_PF3_POS_X, vx);
    wr32(c, tme + OBJ_Y, rd32(c, tme + OBJ_Y) - vy);
    add_long(c, RAM_PF3_SCROLL_Y, vy);
    add_long(c, RAM_PF3_POS_Y, vy);

    const uint8_t stage = stage_of(c, tme);
    // A sinking enemy has no hit points left, so its stage is tested first. Without that it would
    // fall through to the end of the routine and be given the second stage again.
    if (stage == TME_SINKING || int32_t(rd32(c, tme + OBJ_HP)) > 0) {
        // On leaving, the blank maps overwrite the three places the picture was drawn to, and the
        // stage byte tells the piece and the arms to end on their own ticks.
        if (Enemy_ClearAll(c) || s16at(c, tme + OBJ_X) < GONE_X) {
            const uint32_t blank[3] = {ROM_MAP_BLANK, ROM_MAP_BLANK, ROM_MAP_BLANK};
            draw_picture(c, blank);
            wr8(c, tme + TME_STAGE, TME_UNSTARTED);
            Obj_StartDying(c, tme);
            return 0;
        }
        if (stage == TME_UNSTARTED || stage > TME_SINKING) return -1;
        if (stage == TME_SINKING) {
            sink(c, r, tme);
            return 0;
        }
        wr8(c, tme + BOX_TOGGLE, rd8(c, tme + BOX_TOGGLE) ^ 1);
        // Two long copies move four words: left and right, then top and bottom. PULSE_B starts 16
        // bytes after the table, which leaves room for indexes 0 and 1. The box has to be in place
        // before the hazard is registered.
        const uint32_t box = BOX_SETS + 8u * rd16(c, tme + BOX_INDEX);
        wr32(c, tme + OBJ_BOX_LEFT, rd32(c, box));
        wr32(c, tme + OBJ_BOX_TOP, rd32(c, box + 4));
        Coll_AddEnemyHazard_Regs(c, r, tme);
        hit_flash(c, tme);
        pulse(c, r, tme);
        return 0;
    }
    // Hit points gone in the second stage: the points are awarded and the sinking starts. The
    // stage changes here, so this runs once. A failed spawn drops the remaining blasts but not the
    // sinking.
    if (stage == TME_SECOND) {
        ramp(c, r, FLASH_BASE, SINK_COLOURS, FLASH_PALETTE, 60, SINK_FADE_COLOURS);
        r->a[1] = Obj_0CBDDE(c, tme);
        Obj_0D0E04(c, tme, TME_POINTS);
        wr8(c, tme + SINK_BLASTS, SINK_BLAST_BUDGET);
        wr8(c, tme + TME_STAGE, TME_SINKING);
        for (const blast_row_t& b : DEATH_BLASTS) {
            const uint32_t blast = Enemy_Spawn_Regs(c, r, tme, b.state, EXPLOSION_GROUP_FIRST, 2, 0);
            if (blast == OBJ_NONE) break;
            blast_at(c, r, blast, tme, int16_t(120 + b.dx), int16_t(136 + b.dy));
        }
        return 0;
    }
    if (stage > TME_SINKING) return -1;
    // The first stage's hit points run out into the second stage.
    wr32(c, tme + OBJ_HP, SECOND_STAGE_HP);
    // This is also what makes the piece break off, when its own tick next reads the stage.
    wr8(c, tme + TME_STAGE, TME_SECOND);
    return 0;
}

int Fn_110C5E(native_ctx_t* c, native_regs_t* r) {
    const uint32_t piece = r->a[0];
    Obj_0CEDE4(c, piece, ROM_PIECE_RECORD);
    Obj_SetFrame(c, piece, PIECE_FRAME);
    wr8(c, piece + ATTACHED, 1);
    Pal_QueueUpload(c, ARM_COLOURS, ARM_PALETTE, ARM_PALETTE_COLOURS);
    Obj_SetState(c, piece, TILEMAP_STATE_PIECE_TICK);
    return 0;
}

// While attached, the piece is placed from its parent each frame. Once it has broken off it no
// longer reads the parent and moves by its own velocity, so it can outlast the enemy.
int Fn_110C9C(native_ctx_t* c, native_regs_t* r) {
    const uint32_t piece = r->a[0];
    if (rd8(c, piece + ATTACHED) != 0) {
        const uint32_t tme = rd32(c, piece + OBJ_PARENT);
        place(c, piece, tme, PIECE_DX, PIECE_DY);
        const uint8_t stage = stage_of(c, tme);
        if (s16at(c, piece + OBJ_X) < LEFT_EDGE || stage == TME_UNSTARTED) {
            Obj_StartDying(c, piece);
            return 0;
        }
        // It takes the enemy's flash while it rides; the frame it breaks off
        // clears its colour for the fall.
        wr8(c, piece + OBJ_COLOUR, stage != TME_SECOND ? flash_colour(c, tme) : 0);
        if (stage != TME_SECOND) return Obj_DrawSprite_Regs(c, r, piece);
        // The enemy entered its second stage: the piece breaks off. Its fall
        // is drawn after the sound, so a frame that cannot be drawn declines first.
        if (!Sprite_FrameFits(c, rd32(c, piece + OBJ_FRAME))) return -1;
        wr8(c, piece + ATTACHED, 0);
        Sound_PlayHooked(c, SOUND_WRECK);
        const uint32_t rnd = Rng_Mix1D60(c);
        const uint32_t d = 4 * (Rng_Mix1D60(c) & 31);
        // Speed is 20 to 27, and the second random number picks one of 32 directions, times 4 for
        // the byte offset. The unsigned product wraps to the right bits for negative table entries
        // too.
        const uint32_t speed = (rnd & 7) + 20;
        wr32(c, piece + VEL_X, speed * rd32(c, FAN32_X + d));
        wr32(c, piece + VEL_Y, speed * rd32(c, FAN32_Y + d));
        const uint32_t blast = Enemy_Spawn_Regs(c, r, piece, BLAST_B, EXPLOSION_GROUP_FIRST, 2, 0);
        if (blast != OBJ_NONE) blast_at(c, r, blast, piece, 32, 16);
    }
    add_long(c, piece + OBJ_X, rd32(c, piece + VEL_X));
    add_long(c, piece + OBJ_Y, rd32(c, piece + VEL_Y) - rd32(c, RAM_SCROLL_VEL_Y));
    if (s16at(c, piece + OBJ_Y) > FLOOR_Y) {
        Obj_StartDying(c, piece);
        return 0;
    }
    // Gravity is added after the move, so the first falling frame, which is the one that breaks
    // off, uses the launch velocity unchanged.
    add_long(c, piece + VEL_Y, GRAVITY);
    return Obj_DrawSprite_Regs(c, r, piece);
}

int Fn_110DCC(native_ctx_t* c, native_regs_t* r) {
    const uint32_t arm = r->a[0], tme = rd32(c, arm + OBJ_PARENT);
    const uint8_t kind = rd8(c, arm + ARM_KIND);
    wr16(c, arm + ARM_X_OFFSET, rd16(c, TILEMAP_ARM_X_OFFSETS + 2u * kind));
    place(c, arm, tme, s16at(c, arm + ARM_X_OFFSET), ARM_DY);
    // Four set bits mean that all the trail slots are taken, so the arm gives up before it spawns
    // any segments.
    if (rd8(c, RAM_SLOT_BITS) == 15) {
        Obj_StartDying(c, arm);
        return 0;
    }
    if (!Pod_SpawnChain(c, r, arm, TILEMAP_STATE_SEGMENT_START, ARM_SEGMENTS)) {
        Obj_StartDying(c, arm);
        return 0;
    }
    // Of the segments, the last one alone is given the arm's kind.
    wr8(c, rd32(c, RAM_CHILD_LIST + 4 * (ARM_SEGMENTS - 1)) + ARM_KIND, kind);
    Obj_SeedFromParams(c, arm, ROM_PIECE_RECORD);
    Obj_StartScript(c, arm, rd32(c, ARM_SCRIPTS + 4u * kind));
    wr8(c, arm + ARM_START_DELAY, ARM_DELAY);
    wr32(c, arm + ARM_REACH, 0);
    wr8(c, arm + ARM_STATE, ARM_ALIVE);

    uint32_t prev = arm;
    // Links arm and segments both ways in list order. The end mark 0xFFFFFFFF reads as negative,
    // which is what stops the walk in the arm's tick.
    for (uint32_t k = 0; k < ARM_SEGMENTS; k++) {
        const uint32_t seg = rd32(c, RAM_CHILD_LIST + 4 * k);
        wr32(c, prev + CHAIN_NEXT, seg);
        wr32(c, seg + CHAIN_BACK, prev);
        wr8(c, seg + ARM_STATE, 1);
        prev = seg;
    }
    wr32(c, prev + CHAIN_NEXT, 0xFFFFFFFF);

    take_trail(c, r, arm);
    const uint32_t buffer = r->a[1];
    for (uint32_t k = 0; k < ARM_SEGMENTS; k++) {
        const uint32_t seg = rd32(c, RAM_CHILD_LIST + 4 * k);
        wr32(c, seg + OBJ_X, rd32(c, arm + OBJ_X));
        wr32(c, seg + OBJ_Y, rd32(c, arm + OBJ_Y));
        // Each segment starts 14 bytes, or 7 recorded headings, behind the one before: segment 0
        // at 0, segment 1 at 14 bytes before the buffer's end. The mask needs TRAIL_BUFFER_BYTES
        // to be a power of two.
        wr16(c, seg + SEG_TRAIL_OFFSET, uint16_t((0u - SEG_SPACING * k) & (TRAIL_BUFFER_BYTES - 1)));
        wr32(c, seg + SEG_TRAIL, buffer);
    }
    Pal_QueueUpload(c, ARM_COLOURS, ARM_PALETTE, ARM_PALETTE_COLOURS);
    Obj_SetState(c, arm, TILEMAP_STATE_ARM_TICK);
    return 0;
}

int Fn_110EC6(native_ctx_t* c, native_regs_t* r) {
    const uint32_t arm = r->a[0], tme = rd32(c, arm + OBJ_PARENT);
    const uint32_t trail = rd32(c, arm + OBJ_PARAM);
    const uint8_t tme_stage = stage_of(c, tme);
    // The enemy is gone: the arm gives its trail slot back by clearing its bit, so number 2 turns
    // 0x0F into 0x0B. Skipping this would keep the slot taken for later arms.
    if (tme_stage == TME_UNSTARTED) {
        const uint8_t number = rd8(c, trail + TRAIL_NUMBER);
        wr8(c, RAM_SLOT_BITS, uint8_t(rd8(c, RAM_SLOT_BITS) & ~(1u << (number & 7))));
        wr8(c, arm + ARM_STATE, ARM_ENDED);
        Obj_StartDying(c, arm);
        return 0;
    }
    // Runs once, since the arm's own state changes with it. The colour is cleared here because a
    // sinking arm no longer copies the flash.
    if (tme_stage == TME_SINKING && rd8(c, arm + ARM_STATE) != ARM_SINKING) {
        wr8(c, arm + OBJ_COLOUR, 0);
        wr8(c, arm + ARM_STATE, ARM_SINKING);
        ramp(c, r, ARM_COLOURS, SINK_COLOURS, ARM_PALETTE, 60, ARM_PALETTE_COLOURS);
    }
    place(c, arm, tme, s16at(c, arm + ARM_X_OFFSET), ARM_DY);
    if (Enemy_StepScript(c, r, arm, ROM_PIECE_RECORD) < 0) return -1;

    // Records one heading word a frame, after the script step, and moves the write offset on by 2,
    // wrapping at the buffer's end. The segments' spacing in frames relies on this rate.
    const uint16_t at = rd16(c, trail + TRAIL_CLEARED);
    wr16(c, rd32(c, trail + TRAIL_BUFFER) + at, rd16(c, arm + MOVE_HEADING));
    wr16(c, trail + TRAIL_CLEARED, uint16_t((at + 2) & (TRAIL_BUFFER_BYTES - 1)));

    const uint8_t state = rd8(c, arm + ARM_STATE);
    if (state == ARM_ALIVE) {
        const uint8_t delay = rd8(c, arm + ARM_START_DELAY);
        if (delay != 0) {
            wr8(c, arm + ARM_START_DELAY, uint8_t(delay - 1));
        } else if (s16at(c, arm + ARM_REACH) < ARM_REACH_MAX) {
            add_long(c, arm + ARM_REACH, ARM_REACH_STEP);
        }
        wr8(c, arm + OBJ_COLOUR, flash_colour(c, tme));
    } else if (state != ARM_SINKING) {
        return -1;
    }

    uint32_t seg = rd32(c, arm + CHAIN_NEXT);
    // Segments whose state is 0 are drawn from here and follow the vertical scroll. The cap ends
    // the walk if the links ever form a loop.
    for (uint32_t n = 0; int32_t(seg) >= 0; n++) {
        if (n == ARM_CHAIN_CAP) return -1;
        if (rd8(c, seg + ARM_STATE) == 0) {
            wr32(c, seg + OBJ_Y, rd32(c, seg + OBJ_Y) - rd32(c, RAM_SCROLL_VEL_Y));
            if (Obj_DrawSprite_Regs(c, r, seg) < 0) return -1;
        }
        seg = rd32(c, seg + CHAIN_NEXT);
    }

    // One arm draws the enemy's own sprite, after the loose segments. The enemy's position is
    // shifted for the draw and restored before the result is tested, so a declined draw does not
    // leave it displaced.
    if (rd8(c, arm + ARM_KIND) == ARM_WITH_BODY_SPRITE && tme_stage != TME_SINKING) {
        const uint32_t x = rd32(c, tme + OBJ_X), y = rd32(c, tme + OBJ_Y);
        add_word(c, tme + OBJ_X, BODY_SPRITE_DX);
        add_word(c, tme + OBJ_Y, BODY_SPRITE_DY);
        const int drawn = Obj_DrawSprite_Regs(c, r, tme);
        wr32(c, tme + OBJ_X, x);
        wr32(c, tme + OBJ_Y, y);
        if (drawn < 0) return -1;
    }
    return 0;
}

TQ_WRAP_FN(110660)
TQ_WRAP_FN(110668)
TQ_WRAP_FN(110756)
TQ_WRAP_FN(110C5E)
TQ_WRAP_FN(110C9C)
TQ_WRAP_FN(110DCC)
TQ_WRAP_FN(110EC6)

namespace {

// The state constants hold these same addresses, so a state stored by Obj_SetState, such as TICK,
// 0x110756, matches the row of its routine.
constexpr native_entry_t ROWS[] = {TQ_ROW_FN(110660), TQ_ROW_FN(110668), TQ_ROW_FN(110756), TQ_ROW_FN(110C5E),
                                   TQ_ROW_FN(110C9C), TQ_ROW_FN(110DCC), TQ_ROW_FN(110EC6)};

}  // namespace

const tq_native_group_t tq_rows_fn_110660 = {"fn_110660", TQ_SUB_STAGE_ENEMIES_3, ROWS, std::size(ROWS), nullptr, 0};
