// The four swarm launchers. Each START loads the member's stat record and its
// own rates, and either launches the member at once or parks it in a wait
// state for index x delay frames; launching sets the entry side, position and
// velocity the swarm flyer starts from and hands the record over to it.
#include "game/core/collision.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/rng.h"
#include "game/enemies/stage_enemies_1/stat_record.h"
#include "game/enemies/stage_enemies_1/swarm_launchers.h"
#include "game/objects/obj_0CBC78.h"
#include "game/objects/objects_rom.h"
#include "native/vqmem_shim.h"

namespace {

constexpr uint32_t SPAWNER_TARGET = 80;       // the formation spawner's target player record

// What a launcher gives the swarm flyer.
enum : uint32_t {
    M_INDEX = 34,       // u16 member index
    M_STEP_LIST = 80,   // u32 list of sub-state routines
    M_VEL_X = 84,       // s32 16.16
    M_VEL_Y = 88,
    M_STEP_INDEX = 92,  // s16
    M_STEP_AUX = 94,    // u16
    M_TURN_STEP = 96,   // u16
    M_SPEED_X64 = 98,   // s16, 1/64 pixels
    M_DIR_FLAGS = 100,  // u8, copied into +28 by the flyer
};

uint32_t whole(int32_t pixels) { return uint32_t(pixels) << 16; }

// The rank word scaled into the rates, as the 68k truncates it to a word.
int16_t rank_base(native_ctx_t* c) { return s16(rd16(c, RAM_RANK_WORD) * 8u + 3072u); }

void copy_long(native_ctx_t* c, uint32_t to, uint32_t from) { wr32(c, to, rd32(c, from)); }

// Velocity of the speed word +66 along the angle byte (+32's high byte).
void velocity(native_ctx_t* c, uint32_t obj) {
    const int32_t speed = s16at(c, obj + OBJ_SPEED);
    const uint32_t a = rd8(c, obj + OBJ_ANGLE);
    const int32_t sine = s16at(c, ROM_SINE + 2 * a), cosine = s16at(c, ROM_SINE + 2 * (a + 64));
    wr32(c, obj + M_VEL_X, uint32_t(speed * cosine));
    wr32(c, obj + M_VEL_Y, uint32_t(speed * sine));
}

int16_t target_pixel_y(native_ctx_t* c, uint32_t obj) {
    const uint32_t player = rd32(c, rd32(c, obj + OBJ_PARENT) + SPAWNER_TARGET);
    return s16at(c, player + OBJ_Y);
}

struct Launcher {
    uint32_t stats;
    uint16_t delay;  // frames per member index
    uint32_t wait_state;
    uint32_t step_list;
    void (*at_start)(native_ctx_t* c, uint32_t obj, int16_t base);
    void (*at_launch)(native_ctx_t* c, uint32_t obj);
};

void start_D540A(native_ctx_t* c, uint32_t obj, int16_t base) {
    wr16(c, obj + M_TURN_STEP, uint16_t(base >> 4));
    wr16(c, obj + M_SPEED_X64, uint16_t(((int32_t(base) * 30) >> 6) & 0xFFC0));
}

// Enters at the bottom when the target player is in the upper part, at the
// top otherwise, with a random spread of the row.
void launch_D540A(native_ctx_t* c, uint32_t obj) {
    if (target_pixel_y(c, obj) < 108) {
        wr32(c, obj + OBJ_Y, whole(212));
        wr8(c, obj + M_DIR_FLAGS, 3);
    } else {
        wr32(c, obj + OBJ_Y, whole(4));
        wr8(c, obj + M_DIR_FLAGS, 1);
    }
    const uint32_t draw = Rng_Next(c);  // low word: the new seed's high word
    wr16(c, obj + OBJ_Y, uint16_t(rd16(c, obj + OBJ_Y) + (draw & 63) - 32));
    wr32(c, obj + OBJ_X, whole(-32));
    wr16(c, obj + OBJ_ANGLE, 0x0800);
    velocity(c, obj);
}

void start_D56C6(native_ctx_t* c, uint32_t obj, int16_t base) {
    copy_long(c, obj + OBJ_X, rd32(c, obj + OBJ_PARENT) + OBJ_X);
    wr16(c, obj + M_TURN_STEP, uint16_t(base >> 4));
    wr16(c, obj + M_SPEED_X64, uint16_t(((int32_t(base) * 5) >> 4) & 0xFFC0));
    wr16(c, obj + OBJ_ANGLE, 0xE000);
}

void launch_D56C6(native_ctx_t* c, uint32_t obj) {
    if (target_pixel_y(c, obj) <= 108) {
        wr8(c, obj + M_DIR_FLAGS, 0);
        wr32(c, obj + OBJ_Y, whole(232));
    } else {
        wr8(c, obj + M_DIR_FLAGS, 2);
        wr32(c, obj + OBJ_Y, whole(-16));
    }
}

void start_D5974(native_ctx_t* c, uint32_t obj, int16_t base) {
    const uint32_t parent = rd32(c, obj + OBJ_PARENT);
    copy_long(c, obj + OBJ_X, parent + OBJ_X);
    copy_long(c, obj + OBJ_Y, parent + OBJ_Y);
    wr16(c, obj + M_TURN_STEP, uint16_t(base >> 4));
    wr16(c, obj + OBJ_SPEED, uint16_t(int8_t(uint16_t(base) >> 8)));
    wr16(c, obj + OBJ_ANGLE, 0x8000);
    velocity(c, obj);
    wr32(c, obj + OBJ_POS_X, 0x00010000);
    wr8(c, obj + M_DIR_FLAGS, 0);
}

void start_D5C64(native_ctx_t* c, uint32_t obj, int16_t base) {
    const uint32_t parent = rd32(c, obj + OBJ_PARENT);
    copy_long(c, obj + OBJ_X, parent + OBJ_X);
    copy_long(c, obj + OBJ_Y, parent + OBJ_Y);
    wr16(c, obj + M_TURN_STEP, uint16_t(base >> 4));
    const uint16_t speed = uint16_t((int32_t(base) * 30) >> 12);
    wr16(c, obj + M_SPEED_X64, speed);
    wr16(c, obj + OBJ_SPEED, speed);
    wr8(c, obj + M_DIR_FLAGS, 0);
}

void launch_nothing_more(native_ctx_t*, uint32_t) {}

constexpr Launcher L_D540A{0x0D53BC, 10, 0x0D5464, 0x0D54D0, start_D540A, launch_D540A};
constexpr Launcher L_D56C6{0x0D5680, 10, 0x0D572C, 0x0D576C, start_D56C6, launch_D56C6};
constexpr Launcher L_D5974{0x0D5932, 20, 0x0D59F0, 0x0D5A04, start_D5974, launch_nothing_more};
constexpr Launcher L_D5C64{0x0D5BD2, 32, 0x0D5CD0, 0x0D5CE4, start_D5C64, launch_nothing_more};

int launch(native_ctx_t* c, uint32_t obj, const Launcher& l) {
    l.at_launch(c, obj);
    wr32(c, obj + M_STEP_LIST, l.step_list);
    wr32(c, obj + OBJ_FRAME, ROM_FRAME_BLANK);
    Obj_SetState(c, obj, OBJ_STATE_SWARM);
    return 0;
}

int start(native_ctx_t* c, uint32_t obj, const Launcher& l) {
    Obj_ResetFields(c, obj);
    Stat_Load(c, obj, l.stats);
    Obj_InitPalette(c, obj);
    l.at_start(c, obj, rank_base(c));
    wr16(c, obj + M_STEP_INDEX, 0);
    wr16(c, obj + M_STEP_AUX, 0);
    const uint16_t index = rd16(c, obj + M_INDEX);
    if (index != 0) {
        // A 16-bit product: an index large enough to wrap it to 0 launches at once.
        const uint16_t wait = uint16_t(index * l.delay);
        wr16(c, obj + OBJ_TIMER, wait);
        if (wait != 0) {
            Obj_SetState(c, obj, l.wait_state);
            return 0;
        }
    }
    return launch(c, obj, l);
}

int wait(native_ctx_t* c, uint32_t obj, const Launcher& l) {
    const int16_t left = s16(rd16(c, obj + OBJ_TIMER) - 1u);
    wr16(c, obj + OBJ_TIMER, uint16_t(left));
    if (left > 0) return 0;
    return launch(c, obj, l);
}

}  // namespace

int Obj_D540A_Tick(native_ctx_t* c, uint32_t obj) { return start(c, obj, L_D540A); }
int Obj_D5464_Tick(native_ctx_t* c, uint32_t obj) { return wait(c, obj, L_D540A); }
int Obj_D56C6_Tick(native_ctx_t* c, uint32_t obj) { return start(c, obj, L_D56C6); }
int Obj_D572C_Tick(native_ctx_t* c, uint32_t obj) { return wait(c, obj, L_D56C6); }
int Obj_D5974_Tick(native_ctx_t* c, uint32_t obj) { return start(c, obj, L_D5974); }
int Obj_D59F0_Tick(native_ctx_t* c, uint32_t obj) { return wait(c, obj, L_D5974); }
int Obj_D5C64_Tick(native_ctx_t* c, uint32_t obj) { return start(c, obj, L_D5C64); }
int Obj_D5CD0_Tick(native_ctx_t* c, uint32_t obj) { return wait(c, obj, L_D5C64); }
