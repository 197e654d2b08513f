// Ship transition sequence, 0x0C7DBA-0x0C823E.
#include "game/objects/obj_0C7DBA.h"

#include <array>

#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/palette.h"
#include "game/core/rng.h"
#include "game/core/sounds.h"
#include "game/core/sprite.h"
#include "game/objects/fn_0C061E.h"
#include "game/objects/objects_ram.h"
#include "game/objects/objects_rom.h"
#include "native/tq_wrappers.h"

namespace {

// Runs a timed ship effect as a set of object state machines: a controller spawns two overlays, a
// palette blend and a stream of particles, and each of these then runs on its own and frees
// itself. A tick does its state's work and names the next state through Obj_SetState. The parts
// read the same ship records and draw on one random seed but do not signal each other, so
// constants and ROM scripts alone keep them in step. Field offsets overlap because they belong to
// different kinds of object; offset 12 holds the argument given to Obj_Spawn.
enum : uint32_t {
    CTRL_CHANCE = 34,      // s16 particle chance, against a random byte
    OVERLAY_SCRIPT = 12,   // u32 cursor into {s16 frames, u32 animation list}
    OVERLAY_LIST = 54,     // u32 the entry's animation list
    PARTICLE_SHIP = 12,    // u32 its ship record
    PARTICLE_DIR = 32,     // u16 byte angle
    PARTICLE_SPEED = 34,   // u16, the speed is its high byte
    PARTICLE_PHASE = 58,   // u16 wobble phase, its low byte advancing
    PARTICLE_AMP = 62,     // s16 wobble amplitude
    PARTICLE_DX = 44,      // s32 wobble offset, high word in pixels
    PARTICLE_DY = 48,
    BLEND_LEVEL = 68,      // u16 per player, 0..100
    BLEND_RING = 34,       // u16, high byte the ring entry
};
// Ship record fields.
enum : uint32_t {
    SHIP_COLOUR = 12,
    SHIP_INDEX = 34,
    SHIP_SHIELD = OBJ_ITEM,
    SHIP_PFLAGS = 101,
};
constexpr uint8_t SHIP_HIDDEN = 0x04;

constexpr uint32_t ROM_PARTICLE_FRAMES = 0x0C81F8;
constexpr uint32_t ROM_BLEND_TARGETS = ROM_SHIP_PALETTES + 8;  // 0x0C92E2
constexpr uint32_t ROM_COLOUR_RING = 0x0C83A8;
constexpr uint16_t RING_COLOURS = 23, RING_PALETTE = 0x4504;
constexpr uint16_t STREAM_SOUND_FRAME = 158;
// The two limits belong together: falling from level 100 takes 100 frames, so frame 249 makes it
// 99 and frame 348 makes it 0. Raising the first alone would free the object before the source
// colours are back.
constexpr uint16_t BLEND_RISE_FRAMES = 249, BLEND_LAST_FRAME = 348;

// Asked afresh at each use, so a ship whose lives go below zero, or that becomes hidden midway,
// drops out of the effect from that tick. Zero lives still counts as shown.
bool ship_shown(native_ctx_t* c, uint32_t ship) {
    return s16at(c, ship + PLAYER_LIVES) >= 0 && !(rd8(c, ship + SHIP_PFLAGS) & SHIP_HIDDEN);
}

// Loads the overlay's next script entry; a negative frames word ends it.
void overlay_next_entry(native_ctx_t* c, uint32_t obj) {
    const uint32_t e = rd32(c, obj + OVERLAY_SCRIPT);
    const uint16_t frames = rd16(c, e);
    wr16(c, obj + OBJ_TIMER, frames);
    if (s16(frames) < 0) {
        Obj_Free(c, obj);
        return;
    }
    // An entry is 6 bytes: frames at e, the list at e + 2, the next entry at e + 6. The list
    // position and timer are cleared below so that nothing of the old animation carries into the
    // new one.
    wr32(c, obj + OVERLAY_LIST, rd32(c, e + 2));
    wr32(c, obj + OVERLAY_SCRIPT, e + 6);
    wr16(c, obj + OBJ_ANIM_LIST, 0);
    wr16(c, obj + OBJ_ANIM_TIMER, 0);
    Obj_SetState(c, obj, TRANSITION_STATE_OVERLAY_TICK);
}

// Returns the whole new seed; callers pick bits from 16 upward. The seed is shared, so adding,
// dropping or reordering a draw changes the results of the later ones.
uint32_t random_seed_step(native_ctx_t* c) {
    const uint32_t seed = rng_step(rd32(c, RAM_RNG_SEED));
    wr32(c, RAM_RNG_SEED, seed);
    return seed;
}

// One player's colours at blend level l, from its source toward its target set.
void blend_colours(native_ctx_t* c, uint32_t ship, uint32_t buffer, int32_t l) {
    const uint32_t index = rd16(c, ship + SHIP_INDEX);
    // The source set's first long is skipped, while the target set is read from its start, so
    // colour k of one pairs with colour k of the other only with this + 4.
    const uint32_t src = rd32(c, ROM_SHIP_PALETTES + 4 * index) + 4;
    const uint32_t tgt = rd32(c, ROM_BLEND_TARGETS + 4 * index);
    for (uint32_t k = 0; k < SHIP_BLEND_COLOURS; k++) {
        uint32_t colour = 0;
        for (uint32_t b = 1; b <= 3; b++) {
            const int32_t s = rd8(c, src + 4 * k + b), t = rd8(c, tgt + 4 * k + b);
            // Level 0 gives the source exactly and 100 the target. From 200 toward 100 at level 25
            // it is 200 + 25 * -100 / 100 = 175. Any level from 0 to 100 stays between the two, so
            // the cast to a byte loses nothing.
            colour = colour << 8 | uint8_t(s + l * (t - s) / 100);
        }
        wr32(c, buffer + 4 * k, colour);
    }
    Pal_QueueUpload(c, buffer, uint16_t(rd8(c, ship + SHIP_COLOUR) * 64 + 0x4004), SHIP_BLEND_COLOURS);
}

}  // namespace

// ---- controller --------------------------------------------------------------------

int Obj_C7DBA_Tick(native_ctx_t* c, uint32_t obj) {
    wr16(c, obj + OBJ_TIMER, 44);
    Obj_SetState(c, obj, TRANSITION_STATE_CTRL_WAIT);
    return 0;
}

int Obj_C7DCA_Tick(native_ctx_t* c, uint32_t obj) {
    if (!Timer_Expired(c, obj + OBJ_TIMER)) return 0;
    // Within this sequence only the end of Obj_C7EF4_Tick clears this flag, so the controller has
    // to run through to its last state before the controls return.
    wr8(c, RAM_PLAYER_FLAGS, rd8(c, RAM_PLAYER_FLAGS) | PLAYER_FLAG_CONTROLS_OFF);
    Obj_SetState(c, obj, TRANSITION_STATE_CTRL_RAISE);
    return 0;
}

int Obj_C7DDE_Tick(native_ctx_t* c, uint32_t obj) {
    const uint16_t phase = uint16_t(rd16(c, RAM_SHIP_PHASE) + 1);
    wr16(c, RAM_SHIP_PHASE, phase);
    // From 0 this takes fifteen ticks and leaves the counter at 15, the height Obj_C7EF4_Tick
    // later counts down from.
    if (s16(phase) <= 14) return 0;
    Obj_Spawn(c, obj, TRANSITION_STATE_OVERLAY, SHOT_GROUP_FIRST, GROUP_PAIR, TRANSITION_ROM_OVERLAY_SCRIPT_A);
    Obj_SetState(c, obj, TRANSITION_STATE_CTRL_SPAWN);
    return 0;
}

int Obj_C7E10_Tick(native_ctx_t* c, uint32_t obj) {
    Obj_Spawn(c, obj, TRANSITION_STATE_OVERLAY, TASK_GROUP, 1, TRANSITION_ROM_OVERLAY_SCRIPT_B);
    Obj_Spawn(c, obj, TRANSITION_STATE_BLEND, TASK_GROUP, 1, 0);
    wr16(c, obj + OBJ_TIMER, 268);
    wr16(c, obj + CTRL_CHANCE, 7);
    Obj_SetState(c, obj, TRANSITION_STATE_CTRL_STREAM);
    return 0;
}

int Obj_C7E5E_Tick(native_ctx_t* c, uint32_t obj) {
    const uint32_t r = (random_seed_step(c) >> 16) & 0xFF;
    // The chance starts at 7, which passes for 8 of the 256 byte values, and grows by one each
    // tick. On the 249th tick it reaches 255 and passes for every value. One draw serves both
    // ships, so they emit together.
    if (s16at(c, obj + CTRL_CHANCE) >= int32_t(r)) {
        for (uint32_t ship : {PLAYER1_REC, PLAYER2_REC})
            if (ship_shown(c, ship)) Obj_Spawn(c, obj, TRANSITION_STATE_PARTICLE, 3, 4, ship);
    }
    if (rd16(c, obj + OBJ_TIMER) == STREAM_SOUND_FRAME)
        Sound_PlayHooked(c, SOUND_FIRE);
    wr16(c, obj + CTRL_CHANCE, uint16_t(rd16(c, obj + CTRL_CHANCE) + 1));
    if (!Timer_Expired(c, obj + OBJ_TIMER)) return 0;
    wr16(c, obj + OBJ_TIMER, 30);
    Obj_SetState(c, obj, TRANSITION_STATE_CTRL_HOLD);
    return 0;
}

int Obj_C7EE6_Tick(native_ctx_t* c, uint32_t obj) {
    if (Timer_Expired(c, obj + OBJ_TIMER)) Obj_SetState(c, obj, TRANSITION_STATE_CTRL_LOWER);
    return 0;
}

int Obj_C7EF4_Tick(native_ctx_t* c, uint32_t obj) {
    const uint16_t old = rd16(c, RAM_SHIP_PHASE);
    wr16(c, RAM_SHIP_PHASE, uint16_t(old - 1));
    // The unsigned compare keeps the state while the new value is still above zero: an old value
    // of 2 gives 0 here and goes on, 1 wraps to 0xFFFF and ends with the counter at 0.
    if (uint16_t(old - 2) < 0x7FFF) return 0;
    wr8(c, RAM_PLAYER_FLAGS, rd8(c, RAM_PLAYER_FLAGS) & ~PLAYER_FLAG_CONTROLS_OFF);
    Obj_Free(c, obj);
    return 0;
}

// ---- overlays -----------------------------------------------------------------------

int Obj_C7F14_Tick(native_ctx_t* c, uint32_t obj) {
    // The reset must leave offset 12 alone, since the script cursor placed there by the spawn is
    // read straight afterwards.
    Obj_ResetFields(c, obj);
    overlay_next_entry(c, obj);
    return 0;
}

int Obj_C7F3E_Tick(native_ctx_t* c, uint32_t obj) {
    // The animation advances once per tick, outside the loop, so both ships show the same frame.
    // The one overlay object is then moved to each shown ship in turn and drawn there.
    if (Obj_Animate(c, obj, rd32(c, obj + OVERLAY_LIST)) < 0) return -1;
    for (uint32_t ship : {PLAYER1_REC, PLAYER2_REC}) {
        if (!ship_shown(c, ship)) continue;
        const bool shield_down = s16at(c, ship + SHIP_SHIELD) <= 0;
        wr16(c, obj + OBJ_X, uint16_t(rd16(c, ship + OBJ_X) - (shield_down ? 35 : 32)));
        wr16(c, obj + OBJ_Y, uint16_t(rd16(c, ship + OBJ_Y) - (shield_down ? 43 : 37)));
        if (Obj_DrawSprite(c, obj) < 0) return -1;
    }
    // Comes after drawing, so an entry's last tick is still seen. This may free the object, hence
    // nothing may touch it afterwards.
    if (Timer_Expired(c, obj + OBJ_TIMER)) overlay_next_entry(c, obj);
    return 0;
}

// ---- particles ----------------------------------------------------------------------

int Obj_C80DC_Tick(native_ctx_t* c, uint32_t obj) {
    Obj_ResetFields(c, obj);
    const uint32_t ship = rd32(c, obj + PARTICLE_SHIP);
    // The longs carry the fraction of the 16.16 position over; the pixel offsets are then added to
    // the high words only.
    wr32(c, obj + OBJ_X, rd32(c, ship + OBJ_X));
    wr32(c, obj + OBJ_Y, rd32(c, ship + OBJ_Y));
    wr16(c, obj + OBJ_X, uint16_t(rd16(c, obj + OBJ_X) + 48));
    wr16(c, obj + OBJ_Y, uint16_t(rd16(c, obj + OBJ_Y) + 46));
    // This speed, 240 to 271, serves only for the single jump below that sets the starting
    // distance. Obj_C8168_Tick replaces it from PARTICLE_SPEED before each move.
    wr16(c, obj + OBJ_SPEED, uint16_t(240 + ((random_seed_step(c) >> 16) & 31)));
    const uint16_t direction = uint16_t(147 + ((random_seed_step(c) >> 16) & 31));
    wr16(c, obj + PARTICLE_DIR, direction);
    Obj_MoveByAngle(c, obj, direction);
    wr32(c, obj + OBJ_FRAME, rd32(c, ROM_PARTICLE_FRAMES + 4 * ((random_seed_step(c) >> 16) & 3)));
    // One random bit picks phase 0 or 128, half a wave apart, so particles swing to opposite sides
    // at first.
    wr16(c, obj + PARTICLE_PHASE, uint16_t(128 * ((random_seed_step(c) >> 23) & 1)));
    wr16(c, obj + PARTICLE_AMP, uint16_t((random_seed_step(c) >> 16) & 31));
    wr16(c, obj + PARTICLE_SPEED, 4096);
    Obj_SetState(c, obj, TRANSITION_STATE_PARTICLE_TICK);
    return 0;
}

int Obj_C8168_Tick(native_ctx_t* c, uint32_t obj) {
    // The speed starts at 4096, a step of 16, and loses 32 per tick, so the step drops by one
    // every eight ticks. The particle frees itself on its 96th tick, when 4096 - 96 * 32 reaches
    // 1024.
    wr16(c, obj + OBJ_SPEED, uint16_t(rd16(c, obj + PARTICLE_SPEED) >> 8));
    const uint16_t direction = rd16(c, obj + PARTICLE_DIR);
    Obj_MoveByAngle(c, obj, direction);
    const uint16_t b = rd16(c, obj + PARTICLE_PHASE);
    // Only the low byte is written, so the phase wraps from 252 to 0 without a carry and the table
    // index stays within 0 to 255. At 4 per tick a full wave takes 64 ticks.
    wr8(c, obj + PARTICLE_PHASE + 1, uint8_t(rd8(c, obj + PARTICLE_PHASE + 1) + 4));
    const int32_t wave = s16at(c, ROM_SINE + 2 * uint32_t(b));
    const int16_t h = int16_t((wave * s16at(c, obj + PARTICLE_AMP)) >> 14);
    // Minus sine for x and cosine for y put the offset at right angles to the heading, so the
    // particle weaves across its path. An amplitude of 0 leaves it straight.
    const int32_t dx = s16at(c, ROM_SINE + 2 * uint32_t(direction)) * int32_t(int16_t(-h));
    const int32_t dy = s16at(c, ROM_COSINE + 2 * uint32_t(direction)) * int32_t(h);
    wr32(c, obj + PARTICLE_DX, uint32_t(dx));
    wr32(c, obj + PARTICLE_DY, uint32_t(dy));
    const uint16_t x = rd16(c, obj + OBJ_X), y = rd16(c, obj + OBJ_Y);
    wr16(c, obj + OBJ_X, uint16_t(x + rd16(c, obj + PARTICLE_DX)));
    wr16(c, obj + OBJ_Y, uint16_t(y + rd16(c, obj + PARTICLE_DY)));
    if (Obj_DrawSprite(c, obj) < 0) return -1;
    // The wobble is for drawing only. Without putting the position back, the offsets would add up
    // and bend the path.
    wr16(c, obj + OBJ_X, x);
    wr16(c, obj + OBJ_Y, y);
    const uint16_t speed = uint16_t(rd16(c, obj + PARTICLE_SPEED) - 32);
    wr16(c, obj + PARTICLE_SPEED, speed);
    if (s16(speed) <= 1024) Obj_Free(c, obj);
    return 0;
}

// ---- palette blend ---------------------------------------------------------------------

int Obj_C8208_Tick(native_ctx_t* c, uint32_t obj) {
    wr16(c, obj + OBJ_TIMER, 20);
    Obj_SetState(c, obj, TRANSITION_STATE_BLEND_WAIT);
    return 0;
}

int Obj_C8218_Tick(native_ctx_t* c, uint32_t obj) {
    if (!Timer_Expired(c, obj + OBJ_TIMER)) return 0;
    wr16(c, obj + BLEND_LEVEL, 0);
    wr16(c, obj + BLEND_LEVEL + 2, 0);
    wr16(c, obj + BLEND_RING, 0);
    // From here the timer counts up from 0 as the frame number, where the waiting state used it as
    // a delay.
    wr16(c, obj + OBJ_TIMER, 0);
    Obj_SetState(c, obj, TRANSITION_STATE_BLEND_RUN);
    return 0;
}

int Obj_C823E_Tick(native_ctx_t* c, uint32_t obj) {
    const uint16_t frame = rd16(c, obj + OBJ_TIMER);
    const uint32_t ships[2] = {PLAYER1_REC, PLAYER2_REC};
    for (uint32_t p = 0; p < 2; p++) {
        const uint32_t ship = ships[p];
        if (!ship_shown(c, ship)) continue;
        const uint32_t level_at = obj + BLEND_LEVEL + 2 * p;
        int16_t level = s16at(c, level_at);
        // A ship with a shield left fades back even during the rising frames; from frame 249 on,
        // both fall whatever the shield. A ship that is not shown keeps its level and gets no
        // upload.
        if (frame < BLEND_RISE_FRAMES && s16at(c, ship + SHIP_SHIELD) <= 0) {
            if (level < 100) level++;
        } else if (level > 0) {
            level--;
        }
        wr16(c, level_at, uint16_t(level));
        // Each player has a separate stretch of 31 longs, so the second blend does not overwrite
        // colours already queued for the first.
        blend_colours(c, ship, RAM_SHIP_BLEND + 4 * SHIP_BLEND_COLOURS * p, level);
    }
    const uint16_t ring = rd16(c, obj + BLEND_RING);
    const uint32_t e = ring >> 8;
    // Each tick takes off half an entry, so an entry lasts two ticks once the ring is under way.
    // From 0 the step gives 0xFF80, whose high byte is negative; adding 23 entries makes it
    // 0x1680, entry 22.
    uint16_t next = uint16_t(ring - 128);
    if (int8_t(next >> 8) < 0)
        next = uint16_t(next + (RING_COLOURS << 8));
    else if (int8_t(next >> 8) > 22)
        next = uint16_t(next - (RING_COLOURS << 8));
    wr16(c, obj + BLEND_RING, next);
    // Uses the entry from before the step. All 23 colours are read in one run from entry e, so
    // with e = 22 the table is read up to long 44.
    Pal_QueueUpload(c, ROM_COLOUR_RING + 4 * e, RING_PALETTE, RING_COLOURS);
    wr16(c, obj + OBJ_TIMER, uint16_t(frame + 1));
    if (uint16_t(frame + 1) > BLEND_LAST_FRAME) Obj_Free(c, obj);
    return 0;
}

TQ_WRAP_OBJ(0C7DBA, Obj_C7DBA_Tick)
TQ_WRAP_OBJ(0C7DCA, Obj_C7DCA_Tick)
TQ_WRAP_OBJ(0C7DDE, Obj_C7DDE_Tick)
TQ_WRAP_OBJ(0C7E10, Obj_C7E10_Tick)
TQ_WRAP_OBJ(0C7E5E, Obj_C7E5E_Tick)
TQ_WRAP_OBJ(0C7EE6, Obj_C7EE6_Tick)
TQ_WRAP_OBJ(0C7EF4, Obj_C7EF4_Tick)
TQ_WRAP_OBJ(0C7F14, Obj_C7F14_Tick)
TQ_WRAP_OBJ(0C7F3E, Obj_C7F3E_Tick)
TQ_WRAP_OBJ(0C80DC, Obj_C80DC_Tick)
TQ_WRAP_OBJ(0C8168, Obj_C8168_Tick)
TQ_WRAP_OBJ(0C8208, Obj_C8208_Tick)
TQ_WRAP_OBJ(0C8218, Obj_C8218_Tick)
TQ_WRAP_OBJ(0C823E, Obj_C823E_Tick)

namespace {

// The addresses are the same ones the TRANSITION_STATE constants hold, so a state that is added or
// moved needs its constant, its wrapper and its row changed together.
constexpr native_entry_t ROWS[] = {
    TQ_ROW_OBJ(0C7DBA), TQ_ROW_OBJ(0C7DCA), TQ_ROW_OBJ(0C7DDE), TQ_ROW_OBJ(0C7E10), TQ_ROW_OBJ(0C7E5E),
    TQ_ROW_OBJ(0C7EE6), TQ_ROW_OBJ(0C7EF4), TQ_ROW_OBJ(0C7F14), TQ_ROW_OBJ(0C7F3E), TQ_ROW_OBJ(0C80DC),
    TQ_ROW_OBJ(0C8168), TQ_ROW_OBJ(0C8208), TQ_ROW_OBJ(0C8218), TQ_ROW_OBJ(0C823E),
};

}  // namespace

const tq_native_group_t tq_rows_obj_0C7DBA = {"obj_0C7DBA", TQ_SUB_OBJECTS, ROWS, std::size(ROWS), nullptr, 0};
