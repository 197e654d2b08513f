// Ground walkers: walk the terrain, climb low steps, jump walls of four cells
// or more, stop at random to aim the gun at the nearer player and fire, turn
// around for a target behind, and at last walk off to the left. Every frame
// draws the body and a second part placed by the current part record.
#include <array>

#include "game/core/collision.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/obj_shared.h"
#include "game/core/sounds.h"
#include "game/core/sprite.h"
#include "game/enemies/stage_enemies_1/enemy_common.h"
#include "game/enemies/stage_enemies_2/ground_walkers.h"
#include "game/enemies/stage_enemies_2/gun_pods.h"
#include "game/objects/obj_0D901A.h"
#include "game/objects/obj_0D936A.h"
#include "game/objects/obj_0DC076.h"
#include "native/tq_native_groups.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {

// Runs each walker as a state machine, one sub-state a frame. An entry handler sets a variant,
// fills the object and its work record in Obj_FB52A_Body and hands over to the main state, where
// walker_main takes the exits first. Sub-states pass control on through SUB_STATE, or through
// BEHAVIOUR, which plays a behaviour out and then enters WALKER_NEXT_SUB_STATE. The position is
// kept twice: OBJ_POS_X/Y is the lasting one, OBJ_X/Y a working copy that is shifted, written back
// and drawn. A result of -1 is a declined call and goes straight up.
constexpr uint32_t MAIN_A = 0x0FB584, MAIN_B = 0x0FCC4C;

// ROM shared by both walkers.
constexpr uint32_t AIM_CHANCES = 0x0FBCE2;  // u16 by chance index
// One word for each of the 14 sub-states; zero switches terrain following off for that sub-state.
constexpr uint32_t PROBE_DEPTHS = 0x0FBCEA;  // u16 by sub-state
constexpr uint32_t RECORD = 0x0FBD06;
// Seven script addresses each, entry 0 for height 4 and entry 6 for height 10, the value
// probe_wall gives when no probe is free.
constexpr uint32_t JUMPS_LEFT = 0x0FBD3E, JUMPS_RIGHT = 0x0FBD5A;  // by wall height 4-10
constexpr uint32_t WALK_LEFT = 0x0FBD76, STOP_LEFT = 0x0FBDAC, WALK_RIGHT = 0x0FBDCA, STOP_RIGHT = 0x0FBE00;
constexpr uint32_t GUN_POINT = 0x0FCBC0;
constexpr uint32_t FIRST_BEHAVIOUR = 0x0FC446;

// Fields.
constexpr uint32_t SUB_STATE = OBJ_TIMER;  // byte +6
// The whole degrees are the high word, so a 16-bit read at this offset gives the angle without its
// fraction.
constexpr uint32_t GUN_ANGLE = 8;      // s32 16.16 degrees
constexpr uint32_t WORK = 12;          // u32
constexpr uint32_t FIRE_DELAY = OBJ_AUX;    // u8
constexpr uint32_t AIM_ANGLE = OBJ_SPEED;     // u16 degrees
// Address of the current part record. aim() lends this field to the aim test for a moment, so it
// must be put back before anything else reads it.
constexpr uint32_t PART_RECORD = 104;  // u32

// part_record.
constexpr uint32_t PART_X_SHIFT = 0, PART_DX = 2, PART_DY = 4, PART_FRAME = 6, PART_FLIP = 10, PART_FIRE = 11,
                   PART_SHOT_DX = 12, PART_SHOT_DY = 14, PART_SHOT_ANGLE = 16;

// Frames until decide() considers leaving; walker_main counts them down.
constexpr uint16_t IDLE_FIRST = 1800, IDLE_RENEWED = 3600;
constexpr uint16_t AIM_FRAMES = 30, FIRE_FRAMES = 60;
// Mirror images about the vertical: 180 - 157 = 23.
constexpr uint16_t FACE_LEFT_DEG = 157, FACE_RIGHT_DEG = 23;
constexpr uint8_t FIRED_COLOUR = 112;
constexpr uint32_t VORTEX_POINTS = 400, KILL_POINTS = 400;
constexpr int WALL_PROBES = 10, WALL_LOWEST_JUMP = 4;

// The numbers index PROBE_DEPTHS and leave_behaviour, so a sub-state can't be renumbered or
// inserted without the ROM tables.
enum : uint8_t {
    DECIDE = 0, BEHAVIOUR = 1, AIM = 2, FIRE = 3, WALK_LEFT_FRAME = 4, WALKING_LEFT = 5, LAND_LEFT = 6,
    WALK_RIGHT_FRAME = 7, WALKING_RIGHT = 8, LAND_RIGHT = 9, JUMP_LEFT = 10, STOP_LEFT_STATE = 11,
    JUMP_RIGHT = 12, STOP_RIGHT_STATE = 13,
};

// What separates the two MAIN states.
struct walker_t {
    // A zero entry means that the running behaviour is kept when that sub-state begins.
    uint32_t leave_behaviour;  // u32 per next sub-state
    uint32_t gun_directions;   // 10-byte entries for Obj_0CFA7C
    // The direction offset is a signed byte offset and is added to this address unscaled.
    uint32_t fire_behaviours;  // u32 by direction offset
    // The "faced" entries serve a walker whose facing is exactly WALKER_FACES_LEFT; every other
    // value, walking left included, takes the "other" entry.
    uint32_t walk_left_faced, walk_left_other;
    uint32_t walk_right_faced, walk_right_other;
    uint32_t turn_right, turn_left;
    uint32_t jump_left, stop_left, land_left;
    uint32_t jump_right, stop_right, land_right;
    // Also picks the state of the spawned shot and whether FIRE ends by its own timer or with the
    // behaviour.
    bool timed_fire;  // fire timer, sound and the fired colour
};
constexpr walker_t WALKER_A{0x0FC20E, 0x0FC246, 0x0FC2E6, 0x0FC46A, 0x0FC5BA, 0x0FC4EE, 0x0FC536, 0x0FC49A,
                            0x0FC566, 0x0FC61A, 0x0FC64A, 0x0FC662, 0x0FC6AA, 0x0FC6DA, 0x0FC6F2, true};
constexpr walker_t WALKER_B{0x0FD382, 0x0FD3BA, 0x0FD45A, 0x0FD6FE, 0x0FD84E, 0x0FD776, 0x0FD7D6, 0x0FD73A,
                            0x0FD812, 0x0FD8AE, 0x0FD8DE, 0x0FD8F6, 0x0FD93E, 0x0FD96E, 0x0FD986, false};

int16_t px(native_ctx_t* c, uint32_t obj) { return s16at(c, obj + OBJ_X); }
int16_t py(native_ctx_t* c, uint32_t obj) { return s16at(c, obj + OBJ_Y); }
uint8_t random_byte(native_ctx_t* c) { return uint8_t(Obj_Next4Way(c)); }
bool solid(native_ctx_t* c, int32_t x, int32_t y) { return Terrain_TestPoint(c, uint16_t(x), uint16_t(y)) != 0; }

// Drops whatever was added to the working position since OBJ_POS_X/Y was last written, fractions
// included.
void sync_pixels(native_ctx_t* c, uint32_t obj) {
    wr32(c, obj + OBJ_X, rd32(c, obj + OBJ_POS_X));
    wr32(c, obj + OBJ_Y, rd32(c, obj + OBJ_POS_Y));
}

// Sets the wanted angle and the gun together, so no turn is left over from the old facing.
void face(native_ctx_t* c, uint32_t obj, uint16_t degrees) {
    wr16(c, obj + AIM_ANGLE, degrees);
    wr32(c, obj + GUN_ANGLE, uint32_t(degrees) << 16);
}

// The behaviour is chosen by the facing before the walk overwrites it.
void walk(native_ctx_t* c, uint32_t obj, uint32_t work, const walker_t& k, bool left, int32_t offset) {
    const bool faced = rd16(c, work + WALKER_FACING) == WALKER_FACES_LEFT;
    // The offset is relative to 128 or 288. Leaving passes -228, which gives -100, left of the
    // screen; a normal walk passes -32 to 31, which gives 96 to 159 going left and 256 to 319
    // going right.
    wr16(c, work + WALKER_WALK_TARGET_X, uint16_t(offset + (left ? 128 : 288)));
    face(c, obj, left ? FACE_LEFT_DEG : FACE_RIGHT_DEG);
    Obj_StartScript(c, obj, left ? WALK_LEFT : WALK_RIGHT);
    Obj_StartBehaviour(c, obj, left ? (faced ? k.walk_left_faced : k.walk_left_other)
                                    : (faced ? k.walk_right_faced : k.walk_right_other));
    wr16(c, work + WALKER_FACING, left ? WALKER_WALKS_LEFT : WALKER_WALKS_RIGHT);
    // The walk begins once the starting behaviour has run out, as behaviour() then enters this
    // sub-state.
    wr16(c, work + WALKER_NEXT_SUB_STATE, left ? WALK_LEFT_FRAME : WALK_RIGHT_FRAME);
    wr8(c, obj + SUB_STATE, BEHAVIOUR);
}

// The walker dies even when no slot is free for the blast. The offset of 16 pixels goes into the
// high word, so the fraction of the position is kept.
void death_explosion(native_ctx_t* c, uint32_t obj) {
    const uint32_t blast = Obj_Spawn(c, obj, EXPL_STATE_SMALL_BURST_SCROLLED, EXPLOSION_GROUP_FIRST, 2, 0);
    if (blast != OBJ_NONE) {
        wr32(c, blast + OBJ_X, rd32(c, obj + OBJ_X) + (16u << 16));
        wr32(c, blast + OBJ_Y, rd32(c, obj + OBJ_Y) + (16u << 16));
        wr16(c, blast + MOVE_HEADING, 0);
        wr16(c, blast + MOVE_SPEED, 0);
    }
    Obj_StartDying(c, obj);
}

// The script's own motion; its bit 1 of +7 asks for the next instruction.
int script_motion(native_ctx_t* c, uint32_t obj) {
    const uint8_t flags = rd8(c, obj + OBJ_FLAGS);
    if (flags & OBJ_FL_STEP_DONE) {
        // Cleared before the call, so that a step bit set during it is not wiped out.
        wr8(c, obj + OBJ_FLAGS, flags & ~OBJ_FL_STEP_DONE);
        if (ObjScript_CF1E4(c, obj) < 0) return -1;
    }
    if (ObjScript_CF4B8(c, obj, RECORD) < 0) return -1;
    // The script moves OBJ_POS_X/Y; the callers test terrain and targets on the working copy, so
    // it has to follow at once.
    sync_pixels(c, obj);
    return 0;
}

void decide(native_ctx_t* c, uint32_t obj, uint32_t work, const walker_t& k) {
    // A walker still waiting beyond the left edge heads right, to a target between 160 and 223,
    // whatever its idle timer says.
    if ((rd8(c, obj + OBJ_FLAGS) & OBJ_FL_WAIT_ONSCREEN) && px(c, obj) < 0) {
        walk(c, obj, work, k, false, int32_t(random_byte(c) & 63) - 128);
        return;
    }
    if (rd16(c, work + WALKER_IDLE_TIMER) == 0) {
        // 128 of the 256 byte values send the walker off to the left. Otherwise it stays for
        // another period, and its variant's aim chance is replaced by row 0.
        if (random_byte(c) > 127) {
            walk(c, obj, work, k, true, -228);
            return;
        }
        wr16(c, work + WALKER_IDLE_TIMER, IDLE_RENEWED);
        wr16(c, work + WALKER_CHANCE_INDEX, 0);
    }
    // A table value of n makes n of the 256 byte values choose aiming: 0 rules it out, 256 would
    // make it certain.
    if (random_byte(c) < rd16(c, AIM_CHANCES + 2 * uint32_t(rd16(c, work + WALKER_CHANCE_INDEX)))) {
        wr16(c, work + WALKER_AIM_TIMER, AIM_FRAMES);
        wr8(c, obj + SUB_STATE, AIM);
        return;
    }
    const int32_t offset = int32_t(random_byte(c) & 63) - 32;
    // The walk leads towards the other half of the screen: x = 160 goes left, x = 159 goes right.
    walk(c, obj, work, k, px(c, obj) > 159, offset);
}

void behaviour(native_ctx_t* c, uint32_t obj, uint32_t work, const walker_t& k) {
    Obj_StepScript(c, obj);
    // The timer is read after the step, so the sub-state changes in the same frame in which the
    // behaviour runs out.
    if (rd16(c, obj + OBJ_BEHAVIOUR_TIMER) != 0) return;
    const uint16_t next = rd16(c, work + WALKER_NEXT_SUB_STATE);
    wr8(c, obj + SUB_STATE, uint8_t(next));
    const uint32_t entry = rd32(c, k.leave_behaviour + 4 * uint32_t(next));
    if (entry != 0) Obj_StartBehaviour(c, obj, entry);
}

// Both ends count as left: 90 and 269 are in, 89 and 270 are out.
bool left_half(uint16_t degrees) { return degrees >= 90 && degrees <= 269; }

// The fire sound is only noted here: the walker's frame still draws after it and a
// draw can decline, so the frame plays it once nothing can decline any more.
void count_fire_delay(native_ctx_t* c, uint32_t obj, uint32_t work, const walker_t& k, bool* fire_sound) {
    if (!Timer8_ReachedZero(c, obj + FIRE_DELAY)) return;
    const uint16_t gun = rd16(c, obj + GUN_ANGLE);
    // Two lookups: the gun's whole degrees pick a signed word in the direction table, and that
    // word is the byte offset of the behaviour's address in fire_behaviours.
    const int16_t offset = s16at(c, ROM_ANIM_DIR_OFFS + 2 * uint32_t(gun));
    Obj_StartBehaviour(c, obj, rd32(c, uint32_t(int32_t(k.fire_behaviours) + offset)));
    wr8(c, obj + SUB_STATE, FIRE);
    if (k.timed_fire) {
        wr16(c, work + WALKER_FIRE_TIMER, FIRE_FRAMES);
        *fire_sound = true;
    }
}

void aim(native_ctx_t* c, uint32_t obj, uint32_t work, const walker_t& k, bool* fire_sound) {
    // This timer runs in AIM alone, so frames spent turning around don't shorten the aiming time.
    if (Timer_ReachedZero(c, work + WALKER_AIM_TIMER)) {
        wr8(c, obj + SUB_STATE, DECIDE);
        return;
    }
    // With a shot already pending, the gun holds still and the delay is counted down without a new
    // aim test.
    if (rd8(c, obj + FIRE_DELAY) != 0) {
        count_fire_delay(c, obj, work, k, fire_sound);
        return;
    }
    // The aim test gets GUN_POINT as its fire point through PART_RECORD. The real record must be
    // back before the early return below, since walker_main compares and draws from it in the same
    // frame. The save slot is shared with draw_body_and_part, which uses it later in the frame.
    wr32(c, work + WALKER_SAVED_LONG, rd32(c, obj + PART_RECORD));
    wr32(c, obj + PART_RECORD, GUN_POINT);
    Enemy_AimTest(c, obj, RECORD, AimOrder::dx_dy, AimTie::larger_axis);
    wr32(c, obj + PART_RECORD, rd32(c, work + WALKER_SAVED_LONG));

    const uint16_t target = rd16(c, obj + AIM_ANGLE);
    // True for 80 to 100 degrees, a target nearly in line with the vertical; 79 wraps to 65535 and
    // fails. The pending shot is dropped and the gun doesn't turn.
    if (uint16_t(target - 80) <= 20) {
        wr8(c, obj + FIRE_DELAY, 0);
        return;
    }
    Obj_TurnToAim(c, obj, RECORD);
    const uint16_t gun = rd16(c, obj + GUN_ANGLE);
    // Compares the target with the gun after its turn. With the gun at 60 and the target at 120,
    // the gun is on the right, so the walker turns left, its gun jumps to 157 and AIM resumes when
    // the turn behaviour ends.
    if (left_half(target) != left_half(gun)) {
        wr8(c, obj + FIRE_DELAY, 0);
        wr16(c, work + WALKER_NEXT_SUB_STATE, AIM);
        wr8(c, obj + SUB_STATE, BEHAVIOUR);
        const bool to_left = !left_half(gun);
        Obj_StartBehaviour(c, obj, to_left ? k.turn_left : k.turn_right);
        face(c, obj, to_left ? FACE_LEFT_DEG : FACE_RIGHT_DEG);
        wr16(c, work + WALKER_FACING, to_left ? WALKER_FACES_LEFT : WALKER_FACES_RIGHT);
        return;
    }
    Obj_0CFA7C(c, obj, k.gun_directions, gun);
    // A delay set by the aim test above has its first count in this same frame.
    if (rd8(c, obj + FIRE_DELAY) != 0) count_fire_delay(c, obj, work, k, fire_sound);
}

void fire(native_ctx_t* c, uint32_t obj, uint32_t work, const walker_t& k) {
    if (k.timed_fire) {
        // The timed walker tests its end before stepping the behaviour, the other one after it,
        // because there the behaviour's own timer is the end.
        if (Timer_ReachedZero(c, work + WALKER_FIRE_TIMER)) {
            wr8(c, obj + SUB_STATE, DECIDE);
            return;
        }
        Obj_StepScript(c, obj);
    } else {
        Obj_StepScript(c, obj);
        if (rd16(c, obj + OBJ_BEHAVIOUR_TIMER) == 0) {
            wr8(c, obj + SUB_STATE, DECIDE);
            return;
        }
    }
    // Read after the step, so a record the step has just brought in can fire in this frame. Each
    // frame on a record with PART_FIRE set spawns a shot.
    const uint32_t part = rd32(c, obj + PART_RECORD);
    if (rd8(c, part + PART_FIRE) == 0) return;
    const uint32_t shot =
        Obj_Spawn(c, obj, k.timed_fire ? STEER_STATE_START : SHOT_STATE_LAUNCHED, SHOT_GROUP_FIRST, 2, 0);
    // With no free slot the shot is lost, and the fired colour stays off too.
    if (shot == OBJ_NONE) return;
    wr32(c, shot + OBJ_X, rd32(c, obj + OBJ_X));
    add_word(c, shot + OBJ_X, s16at(c, part + PART_SHOT_DX));
    wr32(c, shot + OBJ_Y, rd32(c, obj + OBJ_Y));
    add_word(c, shot + OBJ_Y, s16at(c, part + PART_SHOT_DY));
    wr16(c, shot + MOVE_HEADING, rd16(c, part + PART_SHOT_ANGLE));
    // The colour holds for this frame's drawing; walker_main sets the base colour back to 0 at the
    // end of the frame.
    if (k.timed_fire)
        wr8(c, obj + OBJ_BASE_COLOUR, FIRED_COLOUR);
    else
        wr16(c, shot + OBJ_FRAME, 0);
}

// A wall of four cells or more ahead stops the walk; a lower one is climbed.
void probe_wall(native_ctx_t* c, uint32_t obj, uint32_t work, int32_t probe_dx, uint32_t stop_script,
                uint32_t stop_behaviour, uint8_t next) {
    // Cleared on every probe, so land_check never jumps for a wall met earlier.
    wr16(c, work + WALKER_WALL_HEIGHT, 0);
    int height = WALL_PROBES;
    for (int i = 0; i < WALL_PROBES; i++) {
        // Probes go up in steps of 8 pixels from y + 16 to y - 56, and the first free one gives
        // the height. Solid at +16, +8, 0 and -8 but free at -16 gives 4, the lowest wall that is
        // jumped.
        if (!solid(c, px(c, obj) + probe_dx, py(c, obj) + 16 - 8 * i)) {
            height = i;
            break;
        }
    }
    // Heights 0 to 3 let the walk go on, and follow_terrain lifts the walker over them.
    if (height < WALL_LOWEST_JUMP) return;
    wr16(c, work + WALKER_WALL_HEIGHT, uint16_t(height));
    Obj_StartScript(c, obj, stop_script);
    Obj_StartBehaviour(c, obj, stop_behaviour);
    wr8(c, obj + SUB_STATE, next);
}

int walking(native_ctx_t* c, uint32_t obj, uint32_t work, const walker_t& k, bool left) {
    Obj_StepScript(c, obj);
    if (script_motion(c, obj) < 0) return -1;
    const int16_t target = s16at(c, work + WALKER_WALK_TARGET_X);
    if (left ? target < px(c, obj) : px(c, obj) < target) {
        // Both probes lie 32 pixels ahead of x + 16, the column that the landing and terrain tests
        // use.
        probe_wall(c, obj, work, left ? -16 : 48, left ? STOP_LEFT : STOP_RIGHT, left ? k.stop_left : k.stop_right,
                   left ? LAND_LEFT : LAND_RIGHT);
        return 0;
    }
    // The same stop as at a wall, but with no wall height noted, so land_check ends the walk
    // instead of jumping.
    Obj_StartScript(c, obj, left ? STOP_LEFT : STOP_RIGHT);
    Obj_StartBehaviour(c, obj, left ? k.stop_left : k.stop_right);
    wr8(c, obj + SUB_STATE, left ? LAND_LEFT : LAND_RIGHT);
    return 0;
}

// Keeps the script moving until the ground reaches the point (x + 16, y + 28), then either jumps
// the noted wall or ends the walk with a landing behaviour that leads to DECIDE.
int land_check(native_ctx_t* c, uint32_t obj, uint32_t work, const walker_t& k, bool left) {
    if (script_motion(c, obj) < 0) return -1;
    if (!solid(c, px(c, obj) + 16, py(c, obj) + 28)) return 0;
    const uint16_t wall = rd16(c, work + WALKER_WALL_HEIGHT);
    if (wall != 0) {
        const uint32_t jumps = left ? JUMPS_LEFT : JUMPS_RIGHT;
        // Height 4 takes entry 0 and height 10 entry 6; heights below 4 are never stored, so the
        // index can't go negative.
        Obj_StartScript(c, obj, rd32(c, jumps + 4 * uint32_t(wall - WALL_LOWEST_JUMP)));
        Obj_StartBehaviour(c, obj, left ? k.jump_left : k.jump_right);
        wr8(c, obj + SUB_STATE, left ? JUMP_LEFT : JUMP_RIGHT);
        // Without this the next landing would start the same jump again.
        wr16(c, work + WALKER_WALL_HEIGHT, 0);
        return 0;
    }
    Obj_StartBehaviour(c, obj, left ? k.land_left : k.land_right);
    wr16(c, work + WALKER_FACING, left ? WALKER_FACES_LEFT : WALKER_FACES_RIGHT);
    wr16(c, work + WALKER_NEXT_SUB_STATE, DECIDE);
    wr8(c, obj + SUB_STATE, BEHAVIOUR);
    return 0;
}

int run_sub_state(native_ctx_t* c, uint32_t obj, uint32_t work, const walker_t& k, bool* fire_sound) {
    switch (rd8(c, obj + SUB_STATE)) {
        case DECIDE: decide(c, obj, work, k); return 0;
        case BEHAVIOUR: behaviour(c, obj, work, k); return 0;
        case AIM: aim(c, obj, work, k, fire_sound); return 0;
        case FIRE: fire(c, obj, work, k); return 0;
        // These four step the behaviour and move by script; the cases themselves leave SUB_STATE
        // alone.
        case WALK_LEFT_FRAME:
        case WALK_RIGHT_FRAME:
        case JUMP_LEFT:
        case JUMP_RIGHT: Obj_StepScript(c, obj); return script_motion(c, obj);
        case WALKING_LEFT: return walking(c, obj, work, k, true);
        case WALKING_RIGHT: return walking(c, obj, work, k, false);
        case LAND_LEFT: return land_check(c, obj, work, k, true);
        case LAND_RIGHT: return land_check(c, obj, work, k, false);
        // Starts the stop behaviour but no new motion script; land_check takes over in the next
        // frame.
        case STOP_LEFT_STATE:
            Obj_StartBehaviour(c, obj, k.stop_left);
            wr8(c, obj + SUB_STATE, LAND_LEFT);
            return 0;
        case STOP_RIGHT_STATE:
            Obj_StartBehaviour(c, obj, k.stop_right);
            wr8(c, obj + SUB_STATE, LAND_RIGHT);
            return 0;
        // An unknown sub-state does nothing, but the walker is still scrolled and drawn.
        default: return 0;
    }
}

// The terrain following of the sub-states with a probe depth: down 2 pixels
// over a free point, up 2 where the ground reaches 3 pixels above it.
void follow_terrain(native_ctx_t* c, uint32_t obj) {
    const uint16_t depth = rd16(c, PROBE_DEPTHS + 2 * uint32_t(rd8(c, obj + SUB_STATE)));
    if (depth == 0) return;
    // The walker rests while the ground's top row is the probed row or up to 2 pixels above it.
    // From 1 pixel above the ground or 3 pixels below its top, a step of 2 lands in the middle of
    // that band, so it doesn't jitter.
    const int32_t x = px(c, obj) + 16, y = py(c, obj) + depth;
    if (!solid(c, x, y))
        add_word(c, obj + OBJ_Y, 2);
    else if (solid(c, x, y - 3))
        add_word(c, obj + OBJ_Y, -2);
}

int draw_body_and_part(native_ctx_t* c, uint32_t obj, uint32_t work) {
    if (Obj_DrawSprite(c, obj) < 0) return -1;
    const uint32_t part = rd32(c, obj + PART_RECORD);
    // The second part is drawn with the same object, so frame and flip are saved and swapped for
    // the part's values.
    wr32(c, work + WALKER_SAVED_LONG, rd32(c, obj + OBJ_FRAME));
    wr8(c, work + WALKER_SAVED_FLIP, rd8(c, obj + OBJ_FLIP));
    add_word(c, obj + OBJ_X, s16at(c, part + PART_DX));
    add_word(c, obj + OBJ_Y, s16at(c, part + PART_DY));
    wr32(c, obj + OBJ_FRAME, rd32(c, part + PART_FRAME));
    wr8(c, obj + OBJ_FLIP, rd8(c, part + PART_FLIP));
    if (Obj_DrawSprite(c, obj) < 0) return -1;
    wr32(c, obj + OBJ_FRAME, rd32(c, work + WALKER_SAVED_LONG));
    wr8(c, obj + OBJ_FLIP, rd8(c, work + WALKER_SAVED_FLIP));
    // Takes the part's offset out again. This works because walker_main has written OBJ_POS_X/Y
    // just before.
    sync_pixels(c, obj);
    return 0;
}

int walker_main(native_ctx_t* c, uint32_t obj, const walker_t& k) {
    if (Obj_InVortex(c, obj)) {
        wr8(c, obj + OBJ_COLOUR, rd8(c, obj + OBJ_BASE_COLOUR));
        Obj_RelayTimer(c, VORTEX_POINTS);
        return Obj_0CEF0E(c, obj) < 0 ? -1 : 0;
    }
    // Signed, so damage beyond zero counts as dead too.
    if (int32_t(rd32(c, obj + OBJ_HP)) < 1) {
        Obj_0D0E04(c, obj, KILL_POINTS);
        death_explosion(c, obj);
        return 0;
    }
    // Same explosion as a kill, but without the points call.
    if (Enemy_ClearAll(c)) {
        death_explosion(c, obj);
        return 0;
    }
    Pod_Scroll(c, obj, OBJ_POS_X, true);
    const uint8_t kept = rd8(c, obj + OBJ_FLAGS);
    bool waiting = false;
    if (!(kept & OBJ_FL_OFFSCREEN_CHECK)) {
        Obj_ArmOnScreen(c, obj);
        waiting = rd8(c, obj + OBJ_FLAGS) & OBJ_FL_WAIT_ONSCREEN;
        // Rebuilt from the value before the call: the game loses the step
        // bit the arming may have set.
        if (!waiting)
            wr8(c, obj + OBJ_FLAGS,
                uint8_t((kept & ~(OBJ_FL_WAIT_ONSCREEN | OBJ_FL_OFFSCREEN_CHECK)) | OBJ_FL_OFFSCREEN_CHECK));
    }
    if (!waiting) {
        // Tested only after arming; before that, a walker that starts beyond the edge would be
        // removed at once.
        Obj_FlagOffscreen(c, obj);
        if (rd8(c, obj + OBJ_FLAGS) & OBJ_FL_OFFSCREEN) {
            Obj_StartDying(c, obj);
            return 0;
        }
    }
    const uint32_t work = rd32(c, obj + WORK);
    const uint16_t idle = rd16(c, work + WALKER_IDLE_TIMER);
    // Stops at 0, the value decide() waits for; a further decrement would wrap to 65535.
    if (idle != 0) wr16(c, work + WALKER_IDLE_TIMER, uint16_t(idle - 1));
    sync_pixels(c, obj);
    bool fire_sound = false;
    if (run_sub_state(c, obj, work, k, &fire_sound) < 0) return -1;

    const uint32_t part = rd32(c, obj + PART_RECORD);
    // The record's x shift is applied once, when the record changes, and not in every frame it
    // stays current.
    if (part != rd32(c, work + WALKER_LAST_PART_RECORD)) {
        wr32(c, work + WALKER_LAST_PART_RECORD, part);
        add_word(c, obj + OBJ_X, s16at(c, part + PART_X_SHIFT));
    }
    follow_terrain(c, obj);
    // The shift and the terrain step become lasting here. It must come after both and before
    // drawing, whose sync_pixels would otherwise throw them away.
    wr32(c, obj + OBJ_POS_X, rd32(c, obj + OBJ_X));
    wr32(c, obj + OBJ_POS_Y, rd32(c, obj + OBJ_Y));
    Obj_0D0DC2(c, obj);
    Obj_BlinkColour(c, obj);
    if (draw_body_and_part(c, obj, work) < 0) return -1;
    if (fire_sound) Sound_PlayHooked(c, SOUND_FIRE);
    if (k.timed_fire) wr8(c, obj + OBJ_BASE_COLOUR, 0);
    return 0;
}

// The start body at 0x0FB52A that the four entry states share.
int Obj_FB52A_Body(native_ctx_t* c, uint32_t obj) {
    Obj_InitMover(c, obj, RECORD);
    const uint32_t work = rd32(c, obj + WORK);
    wr16(c, work + WALKER_IDLE_TIMER, IDLE_FIRST);
    wr16(c, work + WALKER_NEXT_SUB_STATE, DECIDE);
    // The variant that enter() left in OBJ_FRAME becomes the row of AIM_CHANCES, 0 to 3.
    wr16(c, work + WALKER_CHANCE_INDEX, rd16(c, obj + OBJ_FRAME));
    wr16(c, work + WALKER_FACING, WALKER_FACES_LEFT);
    wr8(c, obj + SUB_STATE, BEHAVIOUR);
    face(c, obj, FACE_LEFT_DEG);
    wr8(c, obj + OBJ_FLAGS, OBJ_FL_WAIT_ONSCREEN);
    wr8(c, obj + OBJ_COLL_FLAGS, rd8(c, obj + OBJ_COLL_FLAGS) & ~0x02);
    Obj_StartBehaviour(c, obj, FIRST_BEHAVIOUR);
    // Taken after the behaviour has started, so the first record is not treated as a change and
    // its x shift is not applied.
    wr32(c, work + WALKER_LAST_PART_RECORD, rd32(c, obj + PART_RECORD));
    if (Obj_DrawSprite(c, obj) < 0) return -1;
    // Reached only when the draw succeeded; a declined draw leaves the object in its entry state.
    Obj_SetState(c, obj, MAIN_A);
    return 0;
}

// The variant must be in place before the body runs, as the body reads it back from OBJ_FRAME.
int enter(native_ctx_t* c, uint32_t obj, uint16_t variant) {
    wr16(c, obj + OBJ_FRAME, variant);
    return Obj_FB52A_Body(c, obj);
}

}  // namespace

int Obj_FB526_Tick(native_ctx_t* c, uint32_t obj) { return enter(c, obj, 0); }
int Obj_FCBC4_Tick(native_ctx_t* c, uint32_t obj) { return enter(c, obj, 1); }
int Obj_FCBCE_Tick(native_ctx_t* c, uint32_t obj) { return enter(c, obj, 2); }
int Obj_FCBD8_Tick(native_ctx_t* c, uint32_t obj) { return enter(c, obj, 3); }
int Obj_FB584_Tick(native_ctx_t* c, uint32_t obj) { return walker_main(c, obj, WALKER_A); }
int Obj_FCC4C_Tick(native_ctx_t* c, uint32_t obj) { return walker_main(c, obj, WALKER_B); }

TQ_WRAP_OBJ(0FB526, Obj_FB526_Tick)
TQ_WRAP_OBJ(0FCBC4, Obj_FCBC4_Tick)
TQ_WRAP_OBJ(0FCBCE, Obj_FCBCE_Tick)
TQ_WRAP_OBJ(0FCBD8, Obj_FCBD8_Tick)
TQ_WRAP_OBJ(0FB584, Obj_FB584_Tick)
TQ_WRAP_OBJ(0FCC4C, Obj_FCC4C_Tick)

namespace {

// The same six addresses as the wrap lines above; the two lists have to stay in step.
constexpr native_entry_t ROWS[] = {TQ_ROW_OBJ(0FB526), TQ_ROW_OBJ(0FB584), TQ_ROW_OBJ(0FCBC4),
                                   TQ_ROW_OBJ(0FCBCE), TQ_ROW_OBJ(0FCBD8), TQ_ROW_OBJ(0FCC4C)};

}  // namespace

const tq_native_group_t tq_rows_obj_0FB526 = {"obj_0FB526", TQ_SUB_STAGE_ENEMIES_2, ROWS, std::size(ROWS), nullptr, 0};
