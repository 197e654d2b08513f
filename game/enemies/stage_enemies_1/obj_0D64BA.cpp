// The dart pod and its darts. The pod drifts in until its phase counter
// fills, opens, and launches bursts of three darts with a pause between
// bursts. A dart tumbles out under gravity with a decaying spin, then turns
// into a homing missile that speeds up, steers at the target player for 300
// frames and leaves a puff of smoke every eighth frame.
#include <array>

#include "game/core/collision.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/rng.h"
#include "game/core/sounds.h"
#include "game/core/sprite.h"
#include "game/enemies/stage_enemies_1/drop_turret_pod.h"
#include "game/enemies/stage_enemies_1/enemy_common.h"
#include "game/enemies/stage_enemies_1/obj_0D64BA.h"
#include "game/enemies/stage_enemies_1/stat_record.h"
#include "game/enemies/stage_enemies_1/stat_steps.h"
#include "game/enemies/stage_enemies_1/swarm_launchers.h"
#include "game/objects/obj_0CDDA6.h"
#include "game/objects/objects_rom.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {

// Runs two kinds of record as state machines: a tick does one frame's work, and Obj_SetState picks
// the routine for a later frame by its address. The pod goes from closed to opening to launching,
// then swings between launching and pause until it dies or is freed off screen. A dart is a record
// of its own that runs start, tumble, homing and end; the pod hands it a position and keeps no
// link to it. Ticks test for death first and drop the rest of the frame if it happened, and a
// helper's negative result goes back to the caller as -1.
constexpr uint32_t POD_PAUSE = 0x0D66BA, POD_END = 0x0D6794;
constexpr uint32_t DART_END = 0x0D6ACA;
constexpr uint32_t FRAME_POD = 0x0645C8, FRAME_POD_CAUGHT = 0x0646C4;
constexpr uint32_t LIST_OPENING = 0x0D67BC, LIST_LAUNCHING = 0x0D67D0;
constexpr uint32_t DART_STATS = 0x0D6AD8;
constexpr uint32_t ROM_TUMBLE_FRAMES = 0x0D6AE4, ROM_HOMING_FRAMES = 0x0D6B04;  // u32 by eighth
constexpr uint32_t ROM_HOMING_FLIPS = 0x0D6B24;  // u8 by quarter
constexpr uint32_t MUZZLE_PARAM = 0x14180000;
constexpr uint16_t DEBRIS_DART = 1, DEBRIS_POD = 2;
constexpr int16_t BURST = 3;
constexpr int16_t TUMBLE_FRAMES = 66, HOMING_FRAMES = 300;
// A sixteenth of a pixel per frame, gained every frame: 66 tumble frames add 66/16, a little over
// 4 pixels per frame, to the downward speed.
constexpr int32_t GRAVITY = 0x1000;
// In the 16-bit angle this is 2.5 steps of the angle byte, so a full turn takes about 103 frames.
constexpr uint16_t TURN = 640;

// Pod and dart fields overlap because they belong to different records. Within a dart, D_LIFE
// counts down while tumbling and up while homing, and D_SPIN_RATE changes from a number to a
// record address, so tumble code must not run on a homing dart.
enum : uint32_t {
    P_LEFT = OBJ_TIMER,  // s16 darts left in the burst
    P_PHASE = 94,       // u16, its high byte signed
    P_PHASE_STEP = 96,  // u16
    D_LIFE = OBJ_TIMER,  // s16 tumble frames left; homing frames
    D_TOP_SPEED = 34,   // s16
    D_SPIN = 58,        // u32 16.16, integer word 0..15
    D_SPIN_RATE = 62,   // u32; the target player once homing
    D_VEL_X = 84,       // s32 16.16
    D_VEL_Y = 88,
};

void restart_list(native_ctx_t* c, uint32_t obj) {
    wr16(c, obj + OBJ_ANIM_LIST, 0);
    wr16(c, obj + OBJ_ANIM_TIMER, 0);
}

// Adds `step` to the phase; its high byte, signed, afterwards.
int8_t advance_phase(native_ctx_t* c, uint32_t obj, uint16_t step) {
    // The sum wraps at 16 bits, and from 0x8000 up the high byte reads as negative, which fails
    // the callers' thresholds. With a step of 0x0100 the result rises by one a frame.
    const uint16_t phase = uint16_t(rd16(c, obj + P_PHASE) + step);
    wr16(c, obj + P_PHASE, phase);
    return int8_t(phase >> 8);
}

void launch_dart(native_ctx_t* c, uint32_t pod) {
    Obj_Spawn(c, pod, OBJ_MUZZLE_FLASH, ITEM_GROUP, 1, MUZZLE_PARAM);
    const uint32_t dart = Obj_Spawn(c, pod, DART_POD_DART_START, SHOT_GROUP_FIRST, GROUP_PAIR, 0);
    // A full pool costs the burst this dart: callers count it as launched either way.
    if (dart == OBJ_NONE) return;
    // Adding to the whole 16.16 long keeps the pod's fraction; the dart appears 12 pixels right of
    // and 16 below the pod's position.
    wr32(c, dart + OBJ_X, rd32(c, pod + OBJ_X) + (12u << 16));
    wr32(c, dart + OBJ_Y, rd32(c, pod + OBJ_Y) + (16u << 16));
}

bool off_screen(native_ctx_t* c, uint32_t obj) {
    // The unsigned wrap makes one compare test both sides: x from -32 to 320 and y from -32 to 232
    // count as on screen, while x = -33 becomes 65535 and fails.
    return uint16_t(rd16(c, obj + OBJ_X) + 32u) > 352 || uint16_t(rd16(c, obj + OBJ_Y) + 32u) > 264;
}

// A dart leaves past the left edge or outside the top and bottom limits.
bool dart_gone(native_ctx_t* c, uint32_t obj) {
    const int16_t y = s16at(c, obj + OBJ_Y);
    // There is no limit on the right, so a dart flying out that way lives on and can still turn
    // back.
    return s16at(c, obj + OBJ_X) < -15 || y < s16at(c, ROM_PLAY_Y_MIN) || y > s16at(c, ROM_PLAY_Y_MAX);
}

// A dart destroyed or cleared: debris first, then its own sound.
bool dart_dies(native_ctx_t* c, uint32_t obj) {
    // Being shot is tested before the general clear, so a kill credits its player even when both
    // fall in the same frame. On true the caller must stop, since the dart is already in its end
    // state.
    if (Stat_Destroyed(c, obj))
        Stat_CreditKiller(c, obj);
    else if (!Enemy_ClearAll(c))
        return false;
    Stat_Debris(c, obj, DEBRIS_DART);
    Sound_PlayHooked(c, SOUND_FLASH);
    Obj_SetState(c, obj, DART_END);
    return true;
}

void arm_homing(native_ctx_t* c, uint32_t obj) {
    wr16(c, obj + OBJ_SPEED, 0);
    const int16_t base = s16(rd16(c, RAM_RANK_WORD) * 8u + 3072u);
    // At rank word 0 the base is 3072 and the top speed 27648 >> 11 = 13; at 128 the base is 4096
    // and the speed 18.
    wr16(c, obj + D_TOP_SPEED, uint16_t((int32_t(base) * 9) >> 11));
    // One spin step is a sixteenth of a turn, and step 0 maps to 0xC000, straight up. An
    // uninterrupted tumble totals about 20.2 steps, which wraps to 4 and gives angle 0, to the
    // right.
    wr16(c, obj + OBJ_ANGLE, uint16_t((rd16(c, obj + D_SPIN) & 7u) * 4096u - 0x4000u));
    wr16(c, obj + OBJ_BOX_LEFT, 1);
    wr16(c, obj + OBJ_BOX_TOP, 1);
    wr16(c, obj + OBJ_BOX_RIGHT, 14);
    wr16(c, obj + OBJ_BOX_BOTTOM, 14);
    wr16(c, obj + D_LIFE, 0);
    // The target is fixed here; steer keeps following this record even if RAM_TARGET_PLAYER
    // changes later.
    wr32(c, obj + D_SPIN_RATE, rd32(c, RAM_TARGET_PLAYER));
    Obj_SetState(c, obj, DART_POD_DART_HOMING);
}

void steer(native_ctx_t* c, uint32_t obj) {
    const uint8_t heading = rd8(c, obj + OBJ_ANGLE);
    // The signed byte gives the shorter way round: heading 0xF0 and bearing 0x10 differ by +32,
    // not -224.
    const int8_t d = int8_t(uint8_t(Obj_0CC3C6(c, obj, rd32(c, obj + D_SPIN_RATE)) - heading));
    if (d < -2)
        wr16(c, obj + OBJ_ANGLE, uint16_t(rd16(c, obj + OBJ_ANGLE) - TURN));
    else if (d < 3)
        wr8(c, obj + OBJ_ANGLE, uint8_t(heading + (d >> 1)));
    else
        wr16(c, obj + OBJ_ANGLE, uint16_t(rd16(c, obj + OBJ_ANGLE) + TURN));
}

}  // namespace

int Obj_D64BA_Tick(native_ctx_t* c, uint32_t obj) {
    if (Stat_Destroyed(c, obj)) {
        Sound_PlayHooked(c, int16_t(rd8(c, obj + STAT_DEATH_SOUND)));
        Obj_SetState(c, obj, POD_END);
        return 0;
    }
    if (Enemy_ClearAll(c)) {
        Sound_PlayHooked(c, int16_t(rd8(c, obj + STAT_DEATH_SOUND)));
        Obj_Spawn(c, obj, OBJ_STATE_FRAGMENT, 1, 0, DEBRIS_POD);
        Obj_SetState(c, obj, POD_END);
        return 0;
    }
    wr32(c, obj + OBJ_FRAME, FRAME_POD);
    // The catch in this state is left to the 68k routine.
    if (Obj_InVortex(c, obj)) return -1;
    if (Stat_VisibleFrame(c, obj) < 0) return -1;
    // The phase advances only once the pod is left of the right limit, because the && skips the
    // call before that. With a step of 0x0100 the pod opens after 30 such frames.
    if (s16at(c, obj + OBJ_X) < s16at(c, ROM_PLAY_X_MAX) &&
        advance_phase(c, obj, rd16(c, obj + P_PHASE_STEP)) > 29) {
        restart_list(c, obj);
        Obj_SetState(c, obj, DART_POD_OPENING);
    }
    return 0;
}

int Obj_D653C_Tick(native_ctx_t* c, uint32_t obj) {
    if (Stat_EndIfDead(c, obj, POD_END)) return 0;
    if (Obj_AnimFrameStep(c, obj, LIST_OPENING) < 0) return -1;
    if (Stat_ListEnded(c, obj, LIST_OPENING)) {
        // The first dart of the first burst leaves here, so the launching state adds two more
        // before P_LEFT runs out.
        launch_dart(c, obj);
        wr16(c, obj + P_LEFT, BURST);
        wr16(c, obj + P_PHASE, 0);
        Obj_SetState(c, obj, DART_POD_LAUNCHING);
        return 0;
    }
    int result;
    if (Stat_CatchIfVortex(c, obj, FRAME_POD_CAUGHT, &result)) return result;
    if (Stat_VisibleFrame(c, obj) < 0) return -1;
    if (off_screen(c, obj)) Obj_Free(c, obj);
    return 0;
}

// Has no off-screen test, unlike the opening and pause states, so a burst under way is finished
// even outside the screen.
int Obj_D6636_Tick(native_ctx_t* c, uint32_t obj) {
    if (Stat_EndIfDead(c, obj, POD_END)) return 0;
    int result;
    if (Stat_CatchIfVortex(c, obj, FRAME_POD_CAUGHT, &result)) return result;
    if (Stat_VisibleFrame(c, obj) < 0) return -1;
    if (Obj_AnimFrameStep(c, obj, LIST_LAUNCHING) < 0) return -1;
    // The phase starts to count when the launch animation has ended, so the gap between darts is
    // the animation plus the frames needed to reach 10.
    if (!Stat_ListEnded(c, obj, LIST_LAUNCHING) || advance_phase(c, obj, rd16(c, obj + P_PHASE_STEP)) <= 9) return 0;
    const int16_t left = s16(rd16(c, obj + P_LEFT) - 1u);
    wr16(c, obj + P_LEFT, uint16_t(left));
    wr16(c, obj + P_PHASE, 0);
    // P_LEFT goes 3, 2, 1, 0: a dart leaves at 2 and at 1, and 0 starts the pause with the phase
    // already cleared.
    if (left <= 0) {
        Obj_SetState(c, obj, POD_PAUSE);
        return 0;
    }
    restart_list(c, obj);
    launch_dart(c, obj);
    return 0;
}

int Obj_D66BA_Tick(native_ctx_t* c, uint32_t obj) {
    if (Stat_EndIfDead(c, obj, POD_END)) return 0;
    int result;
    if (Stat_CatchIfVortex(c, obj, FRAME_POD_CAUGHT, &result)) return result;
    if (Stat_VisibleFrame(c, obj) < 0) return -1;
    if (off_screen(c, obj)) {
        Obj_Free(c, obj);
        return 0;
    }
    // The doubled step makes 60 take as long as 30 would at the normal rate: 30 frames for a step
    // of 0x0100.
    if (advance_phase(c, obj, uint16_t(2u * rd16(c, obj + P_PHASE_STEP))) < 60) return 0;
    wr16(c, obj + P_LEFT, BURST);
    restart_list(c, obj);
    wr16(c, obj + P_PHASE, 0);
    launch_dart(c, obj);
    Obj_SetState(c, obj, DART_POD_LAUNCHING);
    return 0;
}

int Obj_D67F6_Tick(native_ctx_t* c, uint32_t obj) {
    Obj_ResetFields(c, obj);
    Stat_Load(c, obj, DART_STATS);
    // The new seed's high word, which Rng_Next hands back in its low word.
    const uint32_t seed_high = Rng_Next(c) & 0xFFFF;
    // Random headings 0xC8 to 0xCF, upward and slightly to the right.
    wr16(c, obj + OBJ_ANGLE, uint16_t(((seed_high & 7) | 0xC8) << 8));
    wr16(c, obj + OBJ_SPEED, 8);
    const int32_t speed = 8;
    const uint32_t a = rd8(c, obj + OBJ_ANGLE);
    // The cosine is the sine a quarter turn on. The index is not masked and reaches 0xCF + 64 =
    // 271, so the table must run on past one full turn.
    wr32(c, obj + D_VEL_X, uint32_t(speed * s16at(c, ROM_SINE + 2 * (a + 64))));
    wr32(c, obj + D_VEL_Y, uint32_t(speed * s16at(c, ROM_SINE + 2 * a)));
    wr8(c, obj + OBJ_BASE_COLOUR, 0);
    wr32(c, obj + D_SPIN, 0);
    // About 0.72 spin steps per frame to begin with.
    wr32(c, obj + D_SPIN_RATE, 0x0000B800);
    wr16(c, obj + D_LIFE, TUMBLE_FRAMES);
    Obj_SetState(c, obj, DART_POD_DART_TUMBLE);
    return 0;
}

int Obj_D6846_Tick(native_ctx_t* c, uint32_t obj) {
    if (dart_dies(c, obj)) return 0;
    const uint32_t rate = rd32(c, obj + D_SPIN_RATE);
    wr32(c, obj + D_SPIN, rd32(c, obj + D_SPIN) + rate);
    const uint16_t spin = rd16(c, obj + D_SPIN) & 15;
    // Writes back just the integer word, so the fraction in the low word carries over to the next
    // frame.
    wr16(c, obj + D_SPIN, spin);
    wr32(c, obj + D_SPIN_RATE, rate - rate / 32);
    // Eight pictures cover sixteen spin steps with the help of the flip: step 13 uses picture 5
    // with flip entry 3.
    wr32(c, obj + OBJ_FRAME, rd32(c, ROM_TUMBLE_FRAMES + 4u * (spin & 7u)));
    wr8(c, obj + OBJ_FLIP, rd8(c, ROM_QUADRANT_FLIP + ((spin >> 2) & 3u)));

    int result;
    // A caught dart returns before moving or counting down, yet its spin has already advanced this
    // frame.
    if (Stat_CatchIfVortex(c, obj, ROM_FRAME_VORTEX_CAUGHT, &result)) return result;
    wr32(c, obj + OBJ_X, rd32(c, obj + OBJ_X) + rd32(c, obj + D_VEL_X));
    wr32(c, obj + OBJ_Y, rd32(c, obj + OBJ_Y) + rd32(c, obj + D_VEL_Y));
    wr32(c, obj + D_VEL_Y, rd32(c, obj + D_VEL_Y) + uint32_t(GRAVITY));
    if (Stat_VisibleFrame(c, obj) < 0) return -1;

    if (dart_gone(c, obj)) {
        Obj_SetState(c, obj, DART_END);
        return 0;
    }
    const int16_t left = s16(rd16(c, obj + D_LIFE) - 1u);
    wr16(c, obj + D_LIFE, uint16_t(left));
    if (left <= 0) arm_homing(c, obj);
    return 0;
}

int Obj_D6958_Tick(native_ctx_t* c, uint32_t obj) {
    if (dart_dies(c, obj)) return 0;
    // Adds half a sixteenth of a turn so the picture is the nearest one: 0x07FF still picks entry
    // 0, 0x0800 picks entry 1, and 0xF800 wraps to 0.
    const uint16_t w = uint16_t(rd16(c, obj + OBJ_ANGLE) + 0x0800u);
    wr32(c, obj + OBJ_FRAME, rd32(c, ROM_HOMING_FRAMES + 4u * ((w >> 12) & 7u)));
    wr8(c, obj + OBJ_FLIP, rd8(c, ROM_HOMING_FLIPS + ((w >> 14) & 3u)));

    int result;
    if (Stat_CatchIfVortex(c, obj, ROM_FRAME_VORTEX_CAUGHT, &result)) return result;
    Obj_MoveByAngle(c, obj, rd8(c, obj + OBJ_ANGLE));
    Coll_AddEnemyHazard(c, obj);
    Obj_BlinkColour(c, obj);
    if (Obj_DrawSprite(c, obj) < 0) return -1;

    const int16_t speed = s16at(c, obj + OBJ_SPEED);
    // D_LIFE stands still until top speed is reached, so the dart flies straight while it
    // accelerates. It then steers while the count is 1 to 299, and afterwards holds its last
    // heading.
    if (speed < s16at(c, obj + D_TOP_SPEED)) {
        wr16(c, obj + OBJ_SPEED, uint16_t(speed + 1));
    } else {
        const int16_t life = s16(rd16(c, obj + D_LIFE) + 1u);
        wr16(c, obj + D_LIFE, uint16_t(life));
        if (life < HOMING_FRAMES) steer(c, obj);
    }
    // During acceleration D_LIFE is still 0, so a puff is spawned every frame; the eight-frame
    // spacing begins with the count.
    if ((rd16(c, obj + D_LIFE) & 7) == 0) Obj_Spawn(c, obj, OBJ_SMOKE_PUFF, SHOT_GROUP_FIRST, GROUP_PAIR, 0);
    if (dart_gone(c, obj)) Obj_SetState(c, obj, DART_END);
    return 0;
}

int Obj_D6794_Tick(native_ctx_t* c, uint32_t obj) {
    Obj_Free(c, obj);
    return 0;
}
int Obj_D6ACA_Tick(native_ctx_t* c, uint32_t obj) {
    Obj_Free(c, obj);
    return 0;
}

TQ_WRAP_OBJ(0D64BA, Obj_D64BA_Tick)
TQ_WRAP_OBJ(0D653C, Obj_D653C_Tick)
TQ_WRAP_OBJ(0D6636, Obj_D6636_Tick)
TQ_WRAP_OBJ(0D66BA, Obj_D66BA_Tick)
TQ_WRAP_OBJ(0D6794, Obj_D6794_Tick)
TQ_WRAP_OBJ(0D67F6, Obj_D67F6_Tick)
TQ_WRAP_OBJ(0D6846, Obj_D6846_Tick)
TQ_WRAP_OBJ(0D6958, Obj_D6958_Tick)
TQ_WRAP_OBJ(0D6ACA, Obj_D6ACA_Tick)

namespace {
// A state needs both its wrapper above and a row here, under the same address that Obj_SetState is
// given.
constexpr native_entry_t ROWS[] = {
    TQ_ROW_OBJ(0D64BA), TQ_ROW_OBJ(0D653C), TQ_ROW_OBJ(0D6636), TQ_ROW_OBJ(0D66BA), TQ_ROW_OBJ(0D6794),
    TQ_ROW_OBJ(0D67F6), TQ_ROW_OBJ(0D6846), TQ_ROW_OBJ(0D6958), TQ_ROW_OBJ(0D6ACA),
};
}  // namespace

const tq_native_group_t tq_rows_obj_0D64BA = {"obj_0D64BA", TQ_SUB_STAGE_ENEMIES_1, ROWS, std::size(ROWS), nullptr, 0};
