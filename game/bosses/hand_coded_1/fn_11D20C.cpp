// The hovering boss's gun timer, pieces, cannon and shell. Every piece stands
// at the anchor plus its offset and takes its colour from its parent while
// the parent shows one, else from a ROM colour cycle that the gun timer
// turns by 0.2 a frame: the offset +64 shifts a piece along the first
// table, and an offset of 12 or more picks the second table unshifted.
#include "game/bosses/hand_coded_1/fn_11D20C.h"

#include <array>

#include "game/bosses/hand_coded_1/hand_boss.h"
#include "game/bosses/hand_coded_1/homing_weapons.h"
#include "game/core/collision.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/sounds.h"
#include "game/core/sprite.h"
#include "game/objects/obj_13E4EE.h"
#include "game/objects/objects_rom.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {

constexpr const hand_boss_state_t& HB = RAM_HAND_BOSS;

constexpr uint32_t GUN_TIMER = 0x11D20C, PIECE = 0x11D55C, DESTRUCTIBLE = 0x11DBBA, CANNON = 0x11D88A;
constexpr uint32_t CANNON_WRECK = 0x11D980, SHELL = 0x11E210, SHELL_END = 0x11E252;
constexpr uint16_t EFFECT_GROUP = ENEMY_GROUP_FIRST, EFFECT_GROUPS = GROUP_PAIR;

enum : uint32_t {
    LAST_MODE = 34,     // u8 gun timer: last frame's mode
    GUN_INDEX = 58,     // s16 gun timer: 0-2
    COLOUR_OFFSET = 64, // s16 pieces
    SHELL_HOMING = 34,  // u8 bit 0
};

// Colour phase: integer word 0-11, 0.2 a frame.
constexpr uint32_t COLOUR_STEP = 0x3333;
constexpr int16_t COLOUR_PHASES = 12;
constexpr uint8_t MODE_GUNS = 0x02, MODE_LAST_TIMED = 3;
constexpr uint16_t RANK_TOP = 384, GUN_EVERY_FRAME_BELOW = 8;
constexpr uint32_t GUN_RANK_SCALE = 34, CANNON_RANK_SCALE = 50;
constexpr int16_t GUNS = 3;
constexpr uint32_t GUN_TIMER_D0 = 8, GUN_TIMER_A1 = 0x11D28C;  // left by the game's colour step

constexpr uint32_t DESTROYED_PART_RANK = 76895;  // to ram_rank_aux, twice for a destructible piece
constexpr uint32_t CANNON_DEBRIS = 5, WRECK_DEBRIS = 2, SHELL_DEBRIS = 0;
// Two missiles: offsets (57, 20) and (58, 40) less 8, directions 224 and 32.
constexpr uint32_t MISSILE_UPPER = 0x3914E000, MISSILE_LOWER = 0x3A282000;
constexpr int16_t WRECK_STEP_X = 6, WRECK_STEP_Y = 2;
constexpr uint32_t PUFF_X_BASE = 40, PUFF_Y_BASE = 12;

constexpr uint16_t SHELL_SLOWING = 50;
constexpr int32_t SHELL_HOMING_SPEED = 15;
constexpr uint8_t SHELL_BLINK = 8;
constexpr uint32_t FREE_RETURN = 0x11E25A;  // the shell end's call of the free routine

// cmd0 bits.
constexpr uint8_t CMD0_BURST = 0x01, CMD0_BOUNCE_GUNS = 0x04, CMD0_CANNON = 0x40, CMD0_CANNON_FIRES = 0x80;

uint16_t rank_left(native_ctx_t* c) { return uint16_t(RANK_TOP - rd16(c, RAM_RANK_WORD)); }
uint16_t game_frame(native_ctx_t* c) { return rd16(c, RAM_GAME_FRAME); }

uint8_t colour_rule(native_ctx_t* c, uint32_t obj) {
    const int16_t offset = s16at(c, obj + COLOUR_OFFSET), phase = s16at(c, RAM_HOVER_COLOUR_PHASE);
    if (offset < COLOUR_PHASES) return uint8_t(rd8(c, HOVER_ROM_COLOURS + ext_l(phase + offset)));
    return uint8_t(rd8(c, HOVER_ROM_COLOURS_FIXED + uint32_t(int32_t(phase))));
}

// The parent's colour while it shows one, else the colour cycle's.
void take_colour(native_ctx_t* c, uint32_t obj) {
    const uint8_t parent = rd8(c, rd32(c, obj + OBJ_PARENT) + OBJ_COLOUR);
    wr8(c, obj + OBJ_COLOUR, parent ? parent : colour_rule(c, obj));
}

void raise_rank_aux(native_ctx_t* c) { wr32(c, RAM_RANK_AUX, rd32(c, RAM_RANK_AUX) + DESTROYED_PART_RANK); }

bool left_play_area(native_ctx_t* c, uint32_t obj) {
    const int16_t x = s16at(c, obj + OBJ_X), y = s16at(c, obj + OBJ_Y);
    const uint16_t y_min = rd16(c, ROM_PLAY_Y_MIN);
    return x <= s16at(c, ROM_PLAY_X_MIN) || uint16_t(y - y_min) > uint16_t(rd16(c, ROM_PLAY_Y_MAX) - y_min);
}

// The game frees through a call with the object pushed.
void free_as_shell_end(native_ctx_t* c, const native_regs_t* r, uint32_t obj) {
    wr32(c, r->a[7] - 4, obj);
    wr32(c, r->a[7] - 8, FREE_RETURN);
    Obj_Free(c, obj);
}

}  // namespace

// ---- gun timer ------------------------------------------------------------------------------------

// The cannon's fire bit, once a period while the roaming guns are on and no
// burst runs; each pulse moves on to the next of three guns.
int Fn_11D20C(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    if (HandBoss_PartsEnd(c, obj)) {
        r->a[1] = rd32(c, obj + OBJ_PARENT);
        Obj_Free(c, obj);
        return 0;
    }
    const uint8_t mode = rd8(c, HB.mode);
    if (mode > MODE_LAST_TIMED) return -1;
    add_word(c, obj + OBJ_TIMER, 1);
    if (mode & MODE_GUNS) {
        if (!(rd8(c, obj + LAST_MODE) & MODE_GUNS)) wr16(c, obj + GUN_INDEX, 0);
        if (!(rd8(c, HB.cmd0) & CMD0_BURST)) {
            const uint16_t left = rank_left(c);
            uint16_t period = 1;
            if (left >= GUN_EVERY_FRAME_BELOW) {
                const uint32_t product = uint32_t(left) * GUN_RANK_SCALE;
                r->d[1] = product >> 8 | product << 24;
                period = uint16_t(r->d[1]);
            }
            if (game_frame(c) % period == 0) {
                set_bits(c, HB.cmd0, CMD0_CANNON_FIRES);
                int16_t gun = int16_t(s16at(c, obj + GUN_INDEX) + 1);
                if (gun >= GUNS) gun = 0;
                wr16(c, obj + GUN_INDEX, uint16_t(gun));
            }
        }
    }
    wr8(c, obj + LAST_MODE, mode);
    uint32_t phase = rd32(c, RAM_HOVER_COLOUR_PHASE) + COLOUR_STEP;
    if (int16_t(phase >> 16) >= COLOUR_PHASES) phase &= 0xFFFF;
    wr32(c, RAM_HOVER_COLOUR_PHASE, phase);
    Obj_SetState(c, obj, GUN_TIMER);
    r->d[0] = GUN_TIMER_D0;
    r->a[1] = GUN_TIMER_A1;
    return 0;
}

// ---- pieces ---------------------------------------------------------------------------------------

int Fn_11D55C(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    if (HandBoss_PartsEnd(c, obj)) {
        Obj_Free(c, obj);
        return 0;
    }
    const int32_t index = s16at(c, RAM_HOVER_PIECE_FRAME);
    wr32(c, obj + OBJ_FRAME, rd32(c, rd32(c, obj + OBJ_PARAM) + uint32_t(4 * index)));
    Obj_11B06E(c, obj);
    take_colour(c, obj);
    // The on-screen test reads the frame's size only once the piece's
    // corner lies above and left of the screen's far edges.
    const int16_t x = int16_t(s16at(c, obj + BOSS_PART_X) + s16at(c, obj + BOSS_PART_DRAW_X) + HandBoss_AnchorX(c));
    const int16_t y = int16_t(s16at(c, obj + BOSS_PART_Y) + s16at(c, obj + BOSS_PART_DRAW_Y) + HandBoss_AnchorY(c));
    if (y <= 231 && x < 320) r->a[1] = rd32(c, obj + OBJ_FRAME);
    if (Obj_11B09A_Regs(c, r, obj) < 0) return -1;
    Obj_SetState(c, obj, PIECE);
    return 0;
}

// Its animation list is preceded by its debris offset and its wreck frame.
int Fn_11DBBA(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    const uint32_t anim = rd32(c, obj + OBJ_PARAM);
    if (int32_t(rd32(c, obj + OBJ_HP)) <= 0) {
        raise_rank_aux(c);
        const uint32_t debris = rd32(c, anim - 8);
        Obj_Spawn(c, obj, BOSS_RECOIL_STATE_START, ITEM_GROUP, 1, debris);
        Obj_Spawn(c, obj, BOSS_SMOKE_STATE_START, EFFECT_GROUP, EFFECT_GROUPS, debris);
        wr32(c, obj + OBJ_FRAME, rd32(c, anim - 4));
        const uint16_t score = rd16(c, obj + BOSS_OBJ_SCORE);
        add_long(c, Obj_0CBDDE(c, obj) + coll_rec::SCORE, score);
        raise_rank_aux(c);
        wr8(c, obj + OBJ_COLOUR, rd8(c, obj + OBJ_BASE_COLOUR));
        wr8(c, obj + OBJ_HIT_BY, 0);
        Obj_SetState(c, obj, BOSS_PART_STATE_WRECK);
        r->d[0] = score;
        return 0;
    }
    if (HandBoss_PartsEnd(c, obj)) {
        Obj_Free(c, obj);
        return 0;
    }
    if (Obj_Animate(c, obj, anim) < 0) return -1;
    tq_set_low_word(&r->d[0], rd16(c, obj + OBJ_ANIM_LIST));
    tq_set_low_word(&r->d[1], rd16(c, obj + OBJ_ANIM_TIMER));
    if (HandBoss_CanBeHit(c) && rd32(c, obj + OBJ_BOX_LEFT) != 0) HandBoss_CollJoin(c, obj);
    Obj_11C32C(c, obj);
    wr8(c, obj + OBJ_BASE_COLOUR, colour_rule(c, obj));
    if (Obj_11B09A_Regs(c, r, obj) < 0) return -1;
    Obj_SetState(c, obj, DESTRUCTIBLE);
    return 0;
}

// ---- cannon -----------------------------------------------------------------------------------------

// It shows its firing frame while the controller holds cmd0 bit 6, and
// raises the fire bit exactly while that frame shows.
int Fn_11D88A(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    if (HandBoss_PartsEnd(c, obj)) {
        Obj_Free(c, obj);
        return 0;
    }
    if (HandBoss_Shutdown(c)) {
        wr8(c, obj + OBJ_COLOUR, 0);
        Sound_PlayHooked(c, SOUND_EXPLOSION);
        r->d[0] = Obj_Spawn(c, obj, OBJ_STATE_FRAGMENT, EFFECT_GROUP, EFFECT_GROUPS, Obj_13E4D0(c, obj, CANNON_DEBRIS));
        Obj_SetState(c, obj, CANNON_WRECK);
        return 0;
    }
    if (rd8(c, HB.cmd0) & CMD0_CANNON) wr32(c, obj + OBJ_FRAME, HOVER_ROM_CANNON_FIRING);
    else if (Obj_Animate(c, obj, rd32(c, obj + OBJ_PARAM)) < 0) return -1;
    if (rd32(c, obj + OBJ_FRAME) == HOVER_ROM_CANNON_FIRING) {
        set_bits(c, HB.cmd0, CMD0_CANNON_FIRES);
        tq_set_low_byte(&r->d[0], 0xFF);
    } else {
        wr8(c, HB.cmd0, rd8(c, HB.cmd0) & uint8_t(~CMD0_CANNON_FIRES));
        tq_set_low_byte(&r->d[0], 0);
    }
    if (rd8(c, HB.cmd0) & CMD0_BOUNCE_GUNS) {
        const uint16_t period = uint16_t((uint32_t(rank_left(c)) * CANNON_RANK_SCALE) >> 8);
        if (period == 0 || game_frame(c) % period == 0) {
            Obj_Spawn(c, obj, HOMING_STATE_MISSILE, EFFECT_GROUP, EFFECT_GROUPS, MISSILE_UPPER);
            Obj_Spawn(c, obj, HOMING_STATE_MISSILE, EFFECT_GROUP, EFFECT_GROUPS, MISSILE_LOWER);
        }
    }
    Obj_11B06E(c, obj);
    take_colour(c, obj);
    if (Obj_11B09A_Regs(c, r, obj) < 0) return -1;
    Obj_SetState(c, obj, CANNON);
    return 0;
}

// Drifts up and to the left, smoking, until it passes the play area's left edge.
int Fn_11D980(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    // The draw's decline must come before the sound, which is not undone.
    if (!Sprite_FrameFits(c, rd32(c, obj + OBJ_FRAME))) return -1;
    if ((game_frame(c) & 3) == 0) {
        Sound_PlayHooked(c, SOUND_FLASH);
        Obj_Spawn(c, obj, OBJ_STATE_FRAGMENT, EFFECT_GROUP, EFFECT_GROUPS, Obj_13E4D0(c, obj, WRECK_DEBRIS));
        const uint32_t dx = (HandBoss_Rand(c) & 0x1F) + PUFF_X_BASE;
        const uint32_t dy = (HandBoss_Rand(c) & 0x1F) + PUFF_Y_BASE;
        Obj_Spawn(c, obj, OBJ_STATE_PUFFS, EFFECT_GROUP, EFFECT_GROUPS, dx << 24 | dy << 16);
    }
    add_word(c, obj + OBJ_X, -WRECK_STEP_X);
    add_word(c, obj + OBJ_Y, -WRECK_STEP_Y);
    if (Obj_DrawSprite_Regs(c, r, obj) < 0) return -1;
    const int16_t x = s16at(c, obj + OBJ_X);
    tq_set_low_word(&r->d[0], uint16_t(x));
    if (x > s16at(c, ROM_PLAY_X_MIN)) Obj_SetState(c, obj, CANNON_WRECK);
    else Obj_Free(c, obj);
    return 0;
}

// ---- shell --------------------------------------------------------------------------------------------

// +6 first holds the speed, 50 less each frame; once that runs out the
// shell turns toward the target player once and flies at a rank-scaled speed.
int Fn_11E11C(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    if (int32_t(rd32(c, obj + OBJ_HP)) <= 0 || HandBoss_Shutdown(c) || rd8(c, obj + OBJ_HIT_BY) == 2) {
        Sound_PlayHooked(c, SOUND_FLASH);
        r->d[0] = Obj_Spawn(c, obj, OBJ_STATE_FRAGMENT, EFFECT_GROUP, EFFECT_GROUPS, Obj_13E4D0(c, obj, SHELL_DEBRIS));
        Obj_SetState(c, obj, SHELL_END);
        return 0;
    }
    if (Obj_InVortex(c, obj)) return Obj_ExplodeTick(c, obj);
    bool homing = true;
    if (rd8(c, obj + SHELL_HOMING) == 0) {
        const int16_t speed = int16_t(rd16(c, obj + OBJ_TIMER) - SHELL_SLOWING);
        wr16(c, obj + OBJ_TIMER, uint16_t(speed));
        if (speed >= 0) {
            wr8(c, obj + OBJ_SPEED + 1, uint8_t(speed));
            homing = false;
        }
    }
    if (homing) {
        const uint8_t flags = rd8(c, obj + SHELL_HOMING);
        wr8(c, obj + SHELL_HOMING, flags | 1);
        if (!(flags & 1)) {
            wr16(c, obj + OBJ_TIMER, 1);
            wr16(c, obj + OBJ_SPEED, 0);
            wr16(c, obj + OBJ_ANGLE, uint16_t(Obj_0CC3C6(c, obj, rd32(c, RAM_TARGET_PLAYER))));
        }
        if (Timer_Expired(c, obj + OBJ_TIMER)) {
            const int32_t k = int16_t(8 * rd16(c, RAM_RANK_WORD) + 3072);
            wr16(c, obj + OBJ_SPEED, uint16_t((k * SHELL_HOMING_SPEED) >> 12));
        }
    }
    HandBoss_CollJoin(c, obj);
    r->d[0] = rd16(c, obj + OBJ_ANGLE);
    FnAuto_MoveByAngle(c, r);
    const bool blink = rd8(c, obj + SHELL_HOMING) != 0 && rd8(c, obj + OBJ_COLOUR) == 0;
    wr8(c, obj + OBJ_COLOUR, blink ? SHELL_BLINK : 0);
    if (Obj_Animate(c, obj, HOVER_ROM_SHELL_ANIM) < 0) return -1;
    if (Obj_DrawSprite_Regs(c, r, obj) < 0) return -1;
    tq_set_low_word(&r->d[0], rd16(c, obj + OBJ_X));
    if (left_play_area(c, obj)) {
        free_as_shell_end(c, r, obj);
        return 0;
    }
    Obj_SetState(c, obj, SHELL);
    return 0;
}

int Fn_11E210(native_ctx_t* c, native_regs_t* r) { return Fn_11E11C(c, r); }

int Fn_11E252(native_ctx_t* c, native_regs_t* r) {
    free_as_shell_end(c, r, r->a[0]);
    return 0;
}

// ---- rows -----------------------------------------------------------------------------------------

TQ_WRAP_FN(11D20C)
TQ_WRAP_FN(11D55C)
TQ_WRAP_FN(11DBBA)
TQ_WRAP_FN(11D88A)
TQ_WRAP_FN(11D980)
TQ_WRAP_FN(11E11C)
TQ_WRAP_FN(11E210)
TQ_WRAP_FN(11E252)

namespace {

constexpr native_entry_t ROWS[] = {
    TQ_ROW_FN(11D20C), TQ_ROW_FN(11D55C), TQ_ROW_FN(11D88A), TQ_ROW_FN(11D980),
    TQ_ROW_FN(11DBBA), TQ_ROW_FN(11E11C), TQ_ROW_FN(11E210), TQ_ROW_FN(11E252),
};

}  // namespace

const tq_native_group_t tq_rows_fn_11D20C = {"fn_11D20C", TQ_SUB_HAND_CODED_1, ROWS, std::size(ROWS), nullptr, 0};
