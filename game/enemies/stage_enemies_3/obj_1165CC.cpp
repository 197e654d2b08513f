// The ring enemy's body and its ring. The body builds a closed ring of eight
// pieces, adds its core, armour, smoke and the two objects that draw the
// ring, then steers in a cycle of aiming, swelling and lunging while the
// ring turns around it; every 512 frames on the right half of the screen it
// starts a spin attack. Chain heads share the ring with the pieces and drag
// a tail of three pieces that fire the ring shot.
#include <array>

#include "game/core/collision.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/enemies/stage_enemies_1/enemy_common.h"
#include "game/enemies/stage_enemies_3/multipart.h"
#include "game/enemies/stage_enemies_3/obj_112BEE.h"
#include "game/enemies/stage_enemies_3/obj_1165CC.h"
#include "game/enemies/stage_enemies_3/ring_enemy.h"
#include "game/enemies/stage_enemies_3/steering_bodies.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {

// State values are handed to Obj_SetState and Obj_Spawn, and they match the numbers in the tick
// names: 0x116802 is run by Obj_116802_Tick. The START states run once and then switch the object
// to its steady state.
constexpr uint32_t TICK = 0x116802;
constexpr uint32_t DYING = 0x116992;
constexpr uint32_t PIECE_START = 0x116DD2, PIECE = 0x116E22, HEAD = 0x116B86;
constexpr uint32_t TAIL_START = 0x116C48, TAIL = 0x116C9A;
constexpr uint32_t BACK_START = 0x116EDC, BACK = 0x116EE4, FRONT_START = 0x116F7A, FRONT = 0x116F82;
constexpr uint32_t CORE_RECORD = 0x1175DE;
constexpr uint32_t ARMOUR_RECORDS[] = {0x1176AA, 0x117696, 0x1176A0};


constexpr uint32_t PIECES = 8, TAIL_PIECES = 3;
// Angles are 16-bit, so eight steps of 0x2000 make exactly one full turn: the pieces stand at
// 0x1000, 0x3000 and so on up to 0xF000. Changing PIECES means changing the step with it, or the
// ring has a gap or an overlap.
constexpr uint32_t FIRST_PIECE_ANGLE = 0x1000, PIECE_ANGLE_STEP = 0x2000;
constexpr uint16_t CLOSING_FRAMES = 2, FIRE_CYCLE = 180;
constexpr int16_t SHAPE_START = 0x3A00, SHAPE_MOST = 0x5000, SHAPE_LEAST = -2048;
// The test adds 0x5000 to the turn and compares unsigned, so it accepts turns 0xB000 to 0xD000,
// both ends included. The window is as wide as the piece spacing, so one of the eight pieces is
// inside it at any rotation.
constexpr uint16_t FRONT_WINDOW = 0x2001, FRONT_OFFSET = 0x5000;
constexpr int16_t ELEMENT_BOX = 4;
constexpr uint16_t ELEMENT_ATTACK = 1;

constexpr int16_t TARGET_DX = 140, TARGET_DY = 16;
constexpr int16_t LEAVE_X = 440, FAR_TARGET_X = 600, FAR_TARGET_Y = 80;
constexpr int16_t SPIN_STEP = 16, SPIN_MOST = 1024, SPIN_ATTACK_FRAMES = 220;
constexpr int16_t SHAPE_SPIN_STEP = 256, SHAPE_SWELL = 512, SHAPE_LUNGE = 1024, SHAPE_CORE_LOST = 256;
// Positions are 16.16 fixed point with the pixel in the first word, so 0x4000 is a quarter pixel a
// frame and 0x2000 an eighth.
constexpr uint32_t DRIFT = 0x4000, SWELL_DRIFT_Y = 0x2000;
constexpr int16_t LUNGE_SPEED = 20, LUNGE_REST = -20;
constexpr uint16_t TILT_CAPTURING = 0x8000;
constexpr int16_t SPIN_ATTACK_X = 160;
constexpr uint16_t SPIN_ATTACK_PERIOD = 0x1FF;
constexpr uint16_t SHOT_PERIOD = 15;
constexpr uint8_t SHOT_CAPTURED = 0xFF;
constexpr int32_t PIECE_SPEED = 224, TAIL_SPEED = 240;
constexpr uint8_t RING_HEADING = 116;

int16_t shape(native_ctx_t* c) { return s16at(c, RAM_MP_RING_SHAPE); }
void set_shape(native_ctx_t* c, int32_t v) { wr16(c, RAM_MP_RING_SHAPE, uint16_t(v)); }
void shrink_shape(native_ctx_t* c, int16_t by) { set_shape(c, std::max<int32_t>(shape(c) - by, SHAPE_LEAST)); }

uint16_t rotation(native_ctx_t* c) { return rd16(c, RAM_RING_ROTATION); }
// The angle sits in the low word of the long, hence the +2. The sum wraps at 16 bits, which is one
// full turn, so no range check is needed.
uint16_t ring_turn(native_ctx_t* c, uint32_t element) { return uint16_t(rd16(c, element + RING_ANGLE + 2) + rotation(c)); }

// The status the shooting parts need: captured, or the core still on.
bool fights(uint8_t status) { return (status & MP_CAPTURED) || !(status & MP_CORE_LOST); }

// The element joins the body's ring after its last element; the first one
// is linked to the body itself.
void append_to_ring(native_ctx_t* c, uint32_t body, uint32_t element) {
    // On the body, RING_FIRST and RING_LAST lie at the same offsets, 68 and 72, as RING_PREV and
    // RING_NEXT on an element. For the first element, the write to prev's RING_NEXT therefore
    // repeats the one to RING_LAST. The new element's own RING_NEXT is left unset until a later
    // element joins or the ring is closed.
    uint32_t prev = rd32(c, body + RING_LAST);
    if (prev == 0) {
        prev = body;
        wr32(c, body + RING_FIRST, element);
    }
    wr32(c, body + RING_LAST, element);
    wr32(c, prev + RING_NEXT, element);
    wr32(c, element + RING_PREV, prev);
}

void start_element(native_ctx_t* c, uint32_t obj) {
    Obj_ResetFields(c, obj);
    wr16(c, obj + OBJ_ATTACK, ELEMENT_ATTACK);
    wr16(c, obj + OBJ_BOX_LEFT, uint16_t(-ELEMENT_BOX));
    wr16(c, obj + OBJ_BOX_TOP, uint16_t(-ELEMENT_BOX));
    wr16(c, obj + OBJ_BOX_RIGHT, uint16_t(ELEMENT_BOX));
    wr16(c, obj + OBJ_BOX_BOTTOM, uint16_t(ELEMENT_BOX));
}

// Takes the ring's shape and tilt; the element at the front records itself
// in `front`.
void see_ring(native_ctx_t* c, uint32_t element, uint32_t front) {
    // If two elements stand exactly on the two ends of the window, both write and the one that
    // runs later stays recorded. The drawing objects start their walks from this record.
    if (uint16_t(ring_turn(c, element) + FRONT_OFFSET) < FRONT_WINDOW) wr32(c, front, element);
    wr16(c, element + RING_SHAPE_COPY, rd16(c, RAM_MP_RING_SHAPE));
    wr16(c, element + RING_TILT_COPY, rd16(c, RAM_RING_TILT));
}

int32_t sine_word(native_ctx_t* c, uint32_t table, uint32_t index) { return s16at(c, table + 2 * index); }

// The speed along the ring's plane at the element's turn: the plane is
// slanted by the shape word.
int16_t plane_speed(native_ctx_t* c, uint32_t turn_index, int32_t scale) {
    // The product is cut to its top byte, a table index that wraps from 0 to 255. With a shape of
    // 0x4000 and a sine word of 0x4000 it is 0x40000000, giving index 64; a sine word of -0x4000
    // gives 192. A cosine word of 0x4000 with scale 224 then yields a speed of 56.
    const int32_t s = sine_word(c, ROM_SINE, turn_index);
    const uint32_t index = uint32_t(int64_t(shape(c)) * s * 4) >> 24;
    return int16_t((sine_word(c, ROM_COSINE, index) * scale) >> 16);
}

// The heading of the plane's slant at the turn, for the element's own shape copy.
uint8_t plane_heading(native_ctx_t* c, uint32_t obj, uint32_t turn_index) {
    // The shift leaves a signed swing around RING_HEADING, and the cast wraps it to a byte angle.
    // With a shape copy of 0x3A00 and a cosine word of 0x4000 the swing is 58 and the heading 174;
    // with -0x4000 it is 58.
    const int32_t k = sine_word(c, ROM_COSINE, turn_index);
    return uint8_t(((s16at(c, obj + RING_SHAPE_COPY) * k) >> 22) + RING_HEADING);
}

}  // namespace

// ---- the body ---------------------------------------------------------------------------

int Obj_1165CC_Tick(native_ctx_t* c, uint32_t body) {
    if (!Timer_Expired(c, body + OBJ_TIMER)) {
        Obj_SetState(c, body, RING_STATE_BUILDING);
        return 0;
    }
    // Out of the list it was created in; the list's own links are written as
    // the game writes them.
    const uint32_t prev = rd32(c, body + RING_PREV), next = rd32(c, body + RING_NEXT);
    wr32(c, next + RING_NEXT, prev);
    wr32(c, prev + RING_PREV, next);
    // These two fields share their offsets with the list links read above, so they may be cleared
    // only after the old neighbours are rewritten. A zero RING_LAST is what append_to_ring takes
    // for an empty ring.
    wr32(c, body + RING_FIRST, 0);
    wr32(c, body + RING_LAST, 0);
    for (uint32_t i = 0; i < PIECES; i++)
        Obj_Spawn(c, body, PIECE_START, PART_GROUP_FIRST, PART_GROUP_COUNT, FIRST_PIECE_ANGLE + PIECE_ANGLE_STEP * i);
    // The pieces link themselves in their own start tick, not in the spawn call, so the ring must
    // not be closed before they have run.
    wr16(c, body + OBJ_TIMER, CLOSING_FRAMES);
    Obj_SetState(c, body, RING_STATE_CLOSING);
    return 0;
}

int Obj_1166EA_Tick(native_ctx_t* c, uint32_t body) {
    if (!Timer_Expired(c, body + OBJ_TIMER)) {
        Obj_SetState(c, body, RING_STATE_CLOSING);
        return 0;
    }
    // Joining the last element to the first drops the body out of the chain, which until now was
    // the first element's predecessor. All elements must have joined by now: append_to_ring does
    // not link a later one on to the first, which would leave the walk open.
    const uint32_t first = rd32(c, body + RING_FIRST), last = rd32(c, body + RING_LAST);
    wr32(c, last + RING_NEXT, first);
    wr32(c, first + RING_PREV, last);
    // The back half's drawer comes before the parts and the front half's after
    // them, so the ring is drawn around the body.
    Obj_Spawn(c, body, BACK_START, PART_GROUP_FIRST, PART_GROUP_COUNT, 0);
    Obj_Spawn(c, body, STAGE_MP_STATE_CORE_START, PART_GROUP_FIRST, PART_GROUP_COUNT, CORE_RECORD);
    for (const uint32_t rec : ARMOUR_RECORDS)
        Obj_Spawn(c, body, STAGE_MP_STATE_ARMOUR_START, PART_GROUP_FIRST, PART_GROUP_COUNT, rec);
    Obj_Spawn(c, body, FRONT_START, PART_GROUP_FIRST, PART_GROUP_COUNT, 0);
    Obj_Spawn(c, body, MP_STATE_SMOKE, PART_GROUP_FIRST, PART_GROUP_COUNT, 0);
    for (const uint32_t b : {uint32_t(OBJ_COLL_FLAGS), uint32_t(OBJ_HIT_BY), uint32_t(OBJ_COLOUR), uint32_t(OBJ_BASE_COLOUR)})
        wr8(c, body + b, 0);
    // The ring shape is one global word, which the elements copy in see_ring, so it has to be set
    // before the body starts steering.
    set_shape(c, SHAPE_START);
    for (const uint32_t w : {RING_SPIN, RING_SPIN_FRAMES, RING_LUNGE}) wr16(c, body + w, 0);
    wr16(c, body + OBJ_TIMER, FIRE_CYCLE);
    wr32(c, body + RING_TARGET_PLAYER, rd32(c, RAM_TARGET_PLAYER));
    Obj_SetState(c, body, TICK);
    return 0;
}

// A spin attack takes the place of the lunge cycle while its request bit is set. RING_LUNGE is not
// touched meanwhile, so the cycle resumes at the phase where it stopped.
void Ring_SpinAndLunge(native_ctx_t* c, uint32_t body, const RingCalls& calls) {
    const uint32_t spin = body + RING_SPIN;
    if (rd8(c, body + MP_FIRE) & RING_SPIN_ATTACK) {
        // From rest the spin reaches 1024 after 64 frames; at that rate the ring makes a full turn
        // every 64 frames.
        wr16(c, spin, uint16_t(std::min<int32_t>(s16at(c, spin) + SPIN_STEP, SPIN_MOST)));
        // A shrunken ring opens by 256 a frame, but one swollen beyond 0x3A00 drops back to it in
        // a single frame.
        set_shape(c, std::min<int32_t>(shape(c) + SHAPE_SPIN_STEP, SHAPE_START));
        add_long(c, body + OBJ_X, 0u - DRIFT);
        add_long(c, body + OBJ_Y, DRIFT);
        const int16_t frames = int16_t(rd16(c, body + RING_SPIN_FRAMES) + 1);
        wr16(c, body + RING_SPIN_FRAMES, uint16_t(frames));
        // The count is raised before the test, so the attack ends on its 221st frame. Only its own
        // bit is cleared, which leaves a pending RING_FIRE alone.
        if (frames > SPIN_ATTACK_FRAMES) {
            wr16(c, body + RING_SPIN_FRAMES, 0);
            wr8(c, body + MP_FIRE, rd8(c, body + MP_FIRE) & ~RING_SPIN_ATTACK);
        }
    } else {
        wr16(c, spin, uint16_t(std::max<int32_t>(s16at(c, spin) - SPIN_STEP, 0)));
        const int16_t phase = s16at(c, body + RING_LUNGE);
        // Negative phases are a rest that counts up to zero: after a lunge the body drifts for 20
        // frames, aims on the next one and goes on to phase 1.
        if (phase <= 0) {
            if (phase == 0) {
                // The aim is taken once per cycle, here. Changes of the target during the swell or
                // the lunge have no effect until the next pass through phase 0.
                const int16_t dx = int16_t(rd16(c, body + RING_TARGET_X) - rd16(c, body + OBJ_X));
                const int16_t dy = int16_t(rd16(c, body + RING_TARGET_Y) - rd16(c, body + OBJ_Y));
                wr16(c, body + OBJ_ANGLE, uint16_t(calls.aim(c, calls.user, dx, dy)));
                wr16(c, body + OBJ_SPEED, LUNGE_SPEED);
            }
            wr16(c, body + RING_LUNGE, uint16_t(phase + 1));
            add_long(c, body + OBJ_X, 0u - DRIFT);
            add_long(c, body + OBJ_Y, DRIFT);
        } else if (phase == 1) {
            // Swelling while it drifts down and back, until the ring is at its widest.
            set_shape(c, shape(c) + SHAPE_SWELL);
            add_long(c, body + OBJ_X, 0u - DRIFT);
            add_long(c, body + OBJ_Y, SWELL_DRIFT_Y);
            // Each frame adds 512, so a ring at 0x3A00 takes 11 frames to reach 0x5000, and one
            // fully shrunk to -2048 takes 44.
            if (shape(c) > SHAPE_MOST - 1) {
                set_shape(c, SHAPE_MOST);
                wr16(c, body + RING_LUNGE, 2);
            }
        } else if (phase == 2) {
            // The lunge: the ring snaps shut while the body flies at its aim
            // and slows every other frame until it rests.
            shrink_shape(c, SHAPE_LUNGE);
            calls.move(c, calls.user, rd16(c, body + OBJ_ANGLE));
            // The speed word doubles as the countdown that ends the lunge. The frame test must
            // stay on the left: the short circuit keeps Timer_Expired from running on odd frames,
            // and without it the body would slow twice as fast.
            if ((rd16(c, RAM_GAME_FRAME) & 1) == 0 && Timer_Expired(c, body + OBJ_SPEED))
                wr16(c, body + RING_LUNGE, uint16_t(LUNGE_REST));
        }
    }
    // This runs in both branches, so a ring left spinning by an attack coasts down by 16 a frame
    // instead of stopping dead.
    wr16(c, RAM_RING_ROTATION, uint16_t(rotation(c) + rd16(c, spin)));
}

namespace {

uint32_t aim_by_table(native_ctx_t* c, void*, int16_t dx, int16_t dy) { return Obj_Atan2(c, dx, dy); }
// The user pointer holds the address of a variable with the body's object address. That variable
// lives in the caller's frame, so the calls must not be kept beyond Ring_SpinAndLunge.
void move_by_angle(native_ctx_t* c, void* user, uint32_t angle) {
    Obj_MoveByAngle(c, *static_cast<uint32_t*>(user), angle);
}

void start_dying(native_ctx_t* c, uint32_t body, uint32_t next) {
    wr8(c, body + MP_FIRE, 0);
    Body_StartDying(c, body, next);
}

// The body is not freed at once. Pieces, heads, tails and drawers look for MP_GONE on it in their
// own ticks and free themselves, so its status must stay readable until RING_STATE_FREE runs.
void leave(native_ctx_t* c, uint32_t body) {
    Mp_Set(c, body, MP_GONE);
    Obj_Free(c, rd32(c, body + RING_HELD_A));
    Obj_Free(c, rd32(c, body + RING_HELD_B));
    Obj_SetState(c, body, RING_STATE_FREE);
}

}  // namespace

int Obj_116802_Tick(native_ctx_t* c, uint32_t body) {
    // The end of the body is tested before the capture, so a body that meets both conditions in
    // one frame dies.
    if (Body_Ends(c, body)) {
        start_dying(c, body, DYING);
        return 0;
    }
    if (Mp_Has(c, body, MP_CAPTURED)) {
        Obj_Spawn(c, body, RING_STATE_RECORDER, PART_GROUP_FIRST, PART_GROUP_COUNT,
                  rd32(c, body + OBJ_HIT_PARTNER));
        // Both requests and the whole spin and lunge cycle are reset, so that the captured body,
        // which shares Ring_SpinAndLunge, starts from rest at phase 0.
        wr8(c, body + MP_FIRE, 0);
        for (const uint32_t w : {RING_SPIN, RING_SPIN_FRAMES, RING_LUNGE}) wr16(c, body + w, 0);
        Body_StartCaptured(c, body, RING_STATE_CAPTURED);
        return 0;
    }
    Obj_BlinkColour(c, body);
    // Without its core the body neither aims nor turns the ring, since Ring_SpinAndLunge is
    // skipped. The ring shrinks by 256 a frame, which takes 66 frames from 0x3A00 to the lower
    // limit.
    if (Mp_Has(c, body, MP_CORE_LOST)) {
        shrink_shape(c, SHAPE_CORE_LOST);
    } else {
        const uint32_t player = rd32(c, body + RING_TARGET_PLAYER);
        // The whole fixed-point position is copied first and the offset is then added to the pixel
        // word, so the target lies 140 pixels right of the player and 16 below.
        wr32(c, body + RING_TARGET_X, rd32(c, player + OBJ_X));
        wr32(c, body + RING_TARGET_Y, rd32(c, player + OBJ_Y));
        add_word(c, body + RING_TARGET_X, TARGET_DX);
        add_word(c, body + RING_TARGET_Y, TARGET_DY);
        // Once the steering time is up, the target becomes a point beyond the right edge, and the
        // usual lunges carry the body there. At x 440 it leaves; the early return is needed,
        // because the end of this tick would overwrite the state set by leave.
        if (Timer_Expired(c, body + MP_STEER_LEFT)) {
            if (s16at(c, body + OBJ_X) >= LEAVE_X) {
                leave(c, body);
                return 0;
            }
            wr16(c, body + RING_TARGET_X, uint16_t(FAR_TARGET_X));
            wr16(c, body + RING_TARGET_Y, uint16_t(FAR_TARGET_Y));
        }
        uint32_t self = body;
        Ring_SpinAndLunge(c, body, {aim_by_table, move_by_angle, &self});
    }
    // The game adds a sixth of a turn to the tilt and then forces it to the
    // half turn whenever the sum is not already there: so it is the half turn.
    if (Mp_Has(c, body, MP_CAPTURING)) wr16(c, RAM_RING_TILT, TILT_CAPTURING);
    Body_VortexPull(c, body);
    if (s16at(c, body + OBJ_X) > SPIN_ATTACK_X && (rd16(c, RAM_GAME_FRAME) & SPIN_ATTACK_PERIOD) == 0)
        wr8(c, body + MP_FIRE, rd8(c, body + MP_FIRE) | RING_SPIN_ATTACK);
    // Every 180 frames the body picks its target player anew and, while steering time remains,
    // asks the tails to fire. This tick withdraws the request only on death or capture.
    if (Timer_Expired(c, body + OBJ_TIMER)) {
        if (s16at(c, body + MP_STEER_LEFT) > 0) wr8(c, body + MP_FIRE, rd8(c, body + MP_FIRE) | RING_FIRE);
        wr16(c, body + OBJ_TIMER, FIRE_CYCLE);
        wr32(c, body + RING_TARGET_PLAYER, rd32(c, RAM_TARGET_PLAYER));
    }
    Obj_SetState(c, body, TICK);
    return 0;
}

int Obj_11699A_Tick(native_ctx_t* c, uint32_t body) {
    if (Timer_Expired(c, body + OBJ_TIMER))
        leave(c, body);
    else
        Obj_SetState(c, body, RING_STATE_CAPTURED_DYING);
    return 0;
}

int Obj_1169CA_Tick(native_ctx_t* c, uint32_t body) {
    Obj_Free(c, body);
    return 0;
}

// ---- ring pieces, chain heads and tails ---------------------------------------------------

int Obj_116DD2_Tick(native_ctx_t* c, uint32_t piece) {
    start_element(c, piece);
    append_to_ring(c, Mp_Body(c, piece), piece);
    // A plain piece carries no tail, and zero is how an element without one is marked.
    wr32(c, piece + RING_TAIL, 0);
    Obj_SetState(c, piece, PIECE);
    return 0;
}

int Obj_116E22_Tick(native_ctx_t* c, uint32_t piece) {
    const uint32_t body = Mp_Body(c, piece);
    if (Mp_Has(c, body, MP_GONE)) {
        Obj_Free(c, piece);
        return 0;
    }
    // Pieces take no damage; a hit only makes the body flash.
    Obj_1170EE(c, piece, body);
    // This must come before plane_heading, which reads the shape copy refreshed here, while
    // plane_speed reads the global shape directly.
    see_ring(c, piece, RAM_MP_FRONT_PIECE);
    Obj_116BE6(c, piece);
    // The high byte of the 16-bit turn is the index into the 256-step sine tables: a turn of
    // 0x3000 gives 0x30.
    const uint32_t turn_index = ring_turn(c, piece) >> 8;
    wr16(c, piece + OBJ_SPEED, uint16_t(plane_speed(c, turn_index, PIECE_SPEED)));
    Obj_117154(c, piece, plane_heading(c, piece, turn_index));
    Obj_117186(c, piece, rd16(c, piece + RING_ANGLE + 2), 0);
    Obj_SetState(c, piece, PIECE);
    return 0;
}

int Obj_116B0C_Tick(native_ctx_t* c, uint32_t head) {
    start_element(c, head);
    // The head's own TAIL_PLACE is a counter from which each tail piece takes its number when it
    // starts.
    wr16(c, head + TAIL_PLACE, 1);
    uint32_t follows = head;
    // Each piece is told to follow the one spawned before it, the first one the head itself. All
    // three have the head as their parent, so Mp_Body of a tail piece gives the head and not the
    // ring body.
    for (uint32_t i = 0; i < TAIL_PIECES; i++)
        follows = Obj_Spawn(c, head, TAIL_START, PART_GROUP_FIRST, PART_GROUP_COUNT, follows);
    append_to_ring(c, Mp_Body(c, head), head);
    // The first tail piece writes its address into this field in its start tick, so the clearing
    // has to be done before that tick runs.
    wr32(c, head + RING_TAIL, 0);
    Obj_SetState(c, head, HEAD);
    return 0;
}

int Obj_116B86_Tick(native_ctx_t* c, uint32_t head) {
    const uint32_t body = Mp_Body(c, head);
    if (Mp_Has(c, body, MP_GONE)) {
        Obj_Free(c, head);
        return 0;
    }
    Obj_117058(c, head, body);
    see_ring(c, head, RAM_MP_CHAIN_HEAD);
    Obj_116BE6(c, head);
    Obj_117186(c, head, rd16(c, head + RING_ANGLE + 2), 0);
    Obj_SetState(c, head, HEAD);
    return 0;
}

int Obj_116C48_Tick(native_ctx_t* c, uint32_t tail) {
    start_element(c, tail);
    const uint32_t head = Mp_Body(c, tail);
    // The three pieces take places 1, 2 and 3 in the order in which they start, and leave the
    // counter at 4.
    const uint16_t place = rd16(c, head + TAIL_PLACE);
    wr16(c, tail + TAIL_PLACE, place);
    wr16(c, head + TAIL_PLACE, uint16_t(place + 1));
    wr16(c, tail + RING_SHAPE_COPY, rd16(c, RAM_MP_RING_SHAPE));
    wr16(c, tail + RING_TILT_COPY, rd16(c, RAM_RING_TILT));
    // A piece clears its own link and then hooks itself on to the one it follows. The pieces must
    // therefore start from the head downward, or a later clear would wipe a link already made. The
    // last piece keeps zero.
    wr32(c, tail + RING_TAIL, 0);
    wr32(c, rd32(c, tail + TAIL_FOLLOWS) + RING_TAIL, tail);
    Obj_SetState(c, tail, TAIL);
    return 0;
}

int Obj_116C9A_Tick(native_ctx_t* c, uint32_t tail) {
    const uint32_t head = Mp_Body(c, tail), body = Mp_Body(c, head);
    if (Mp_Has(c, body, MP_GONE)) {
        Obj_Free(c, tail);
        return 0;
    }
    Obj_117058(c, tail, body);
    // Each piece eases an eighth of the way toward the one it follows.
    const uint32_t follows = rd32(c, tail + TAIL_FOLLOWS);
    // The 16-bit difference makes the tilt ease the shorter way round. The shift rounds down: a
    // gap of 80 moves by 10, a copy that is up to 7 too low stays there, and one that is too high
    // still closes the gap by 1 at a time.
    for (const uint32_t w : {uint32_t(RING_SHAPE_COPY), uint32_t(RING_TILT_COPY)})
        add_word(c, tail + w, int16_t(int16_t(rd16(c, follows + w) - rd16(c, tail + w)) >> 3));
    // The turn comes from the head, because a tail piece has none: offset 12, the angle on a ring
    // element, holds TAIL_FOLLOWS here.
    const uint32_t turn_index = ring_turn(c, head) >> 8;
    wr16(c, tail + OBJ_SPEED, uint16_t(plane_speed(c, turn_index, TAIL_SPEED)));
    wr32(c, tail + OBJ_X, rd32(c, follows + OBJ_X));
    wr32(c, tail + OBJ_Y, rd32(c, follows + OBJ_Y));
    // The heading uses the piece's own eased shape copy, whereas the speed above uses the current
    // global shape, so the tail bends after the ring with a delay.
    const uint8_t heading = plane_heading(c, tail, turn_index);
    wr16(c, tail + TAIL_HEADING, heading);
    Obj_117154(c, tail, heading);
    Obj_117186(c, tail, rd16(c, head + RING_ANGLE + 2), rd16(c, tail + TAIL_PLACE));
    const uint8_t status = Mp_Status(c, body);
    // Only the last piece, with nothing hanging from it, fires, once every 16 frames while the
    // request stands. The shot's parameter packs the heading above a side byte: heading 0xAE gives
    // 0xAE00, or 0xAEFF once the enemy is captured.
    if (rd32(c, tail + RING_TAIL) == 0 && (rd8(c, body + MP_FIRE) & RING_FIRE) && fights(status) &&
        (rd16(c, RAM_GAME_FRAME) & SHOT_PERIOD) == 0)
        Obj_Spawn(c, tail, RING_STATE_SHOT, SHOT_GROUP_FIRST, 2,
                  uint32_t(heading) << 8 | ((status & MP_CAPTURED) ? SHOT_CAPTURED : 0));
    Obj_SetState(c, tail, TAIL);
    return 0;
}

// ---- the drawing objects ------------------------------------------------------------------

namespace {

// Both halves start at the front piece and then at the chain head; a walk
// that finds no end declines.
int draw_half(native_ctx_t* c, uint32_t obj, uint32_t self, int (*walk)(native_ctx_t*, uint32_t)) {
    if (Mp_Has(c, Mp_Body(c, obj), MP_GONE)) {
        Obj_Free(c, obj);
        return 0;
    }
    // A failed walk returns before the state is set, and the short circuit skips the second walk
    // if the first one fails.
    if (walk(c, rd32(c, RAM_MP_FRONT_PIECE)) < 0 || walk(c, rd32(c, RAM_MP_CHAIN_HEAD)) < 0) return -1;
    Obj_SetState(c, obj, self);
    return 0;
}

}  // namespace

// The first run only switches state and draws nothing.
int Obj_116EDC_Tick(native_ctx_t* c, uint32_t obj) {
    Obj_SetState(c, obj, BACK);
    return 0;
}

int Obj_116EE4_Tick(native_ctx_t* c, uint32_t obj) { return draw_half(c, obj, BACK, Obj_116F12); }

int Obj_116F7A_Tick(native_ctx_t* c, uint32_t obj) {
    Obj_SetState(c, obj, FRONT);
    return 0;
}

int Obj_116F82_Tick(native_ctx_t* c, uint32_t obj) { return draw_half(c, obj, FRONT, Obj_116FB0); }

// ---- rows --------------------------------------------------------------------------

TQ_WRAP_OBJ(1165CC, Obj_1165CC_Tick)
TQ_WRAP_OBJ(1166EA, Obj_1166EA_Tick)
TQ_WRAP_OBJ(116802, Obj_116802_Tick)
TQ_WRAP_OBJ(11699A, Obj_11699A_Tick)
TQ_WRAP_OBJ(1169CA, Obj_1169CA_Tick)
TQ_WRAP_OBJ(116DD2, Obj_116DD2_Tick)
TQ_WRAP_OBJ(116E22, Obj_116E22_Tick)
TQ_WRAP_OBJ(116B0C, Obj_116B0C_Tick)
TQ_WRAP_OBJ(116B86, Obj_116B86_Tick)
TQ_WRAP_OBJ(116C48, Obj_116C48_Tick)
TQ_WRAP_OBJ(116C9A, Obj_116C9A_Tick)
TQ_WRAP_OBJ(116EDC, Obj_116EDC_Tick)
TQ_WRAP_OBJ(116EE4, Obj_116EE4_Tick)
TQ_WRAP_OBJ(116F7A, Obj_116F7A_Tick)
TQ_WRAP_OBJ(116F82, Obj_116F82_Tick)

namespace {

// Each tick needs both its TQ_WRAP_OBJ line above and a row here. The rows stand in ascending
// order of address, unlike the wrappers.
constexpr native_entry_t ROWS[] = {
    TQ_ROW_OBJ(1165CC), TQ_ROW_OBJ(1166EA), TQ_ROW_OBJ(116802), TQ_ROW_OBJ(11699A), TQ_ROW_OBJ(1169CA),
    TQ_ROW_OBJ(116B0C), TQ_ROW_OBJ(116B86), TQ_ROW_OBJ(116C48), TQ_ROW_OBJ(116C9A), TQ_ROW_OBJ(116DD2),
    TQ_ROW_OBJ(116E22), TQ_ROW_OBJ(116EDC), TQ_ROW_OBJ(116EE4), TQ_ROW_OBJ(116F7A), TQ_ROW_OBJ(116F82),
};

}  // namespace

const tq_native_group_t tq_rows_obj_1165CC = {"obj_1165CC", TQ_SUB_STAGE_ENEMIES_3, ROWS, std::size(ROWS), nullptr, 0};
