// The two-form boss. Its body is a phase machine over the phase table at
// +100: it flies in, fights by scaling toward and away from the screen in
// patterns of its own, falls when its first form is destroyed, rises as a
// second form with fresh hit points, and explodes. Each phase drives the
// body through a script; the parts that ride on the body read the block.
#include <array>

#include "game/bosses/scripted/body_script.h"
#include "game/bosses/scripted/obj_184A10.h"
#include "game/bosses/scripted/script_boss.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/obj_script10.h"
#include "game/core/palette.h"
#include "game/core/ram.h"
#include "game/core/sound_cmd.h"
#include "game/core/sounds.h"
#include "game/flow/obj_118CF6.h"
#include "game/objects/obj_13E9E8.h"
#include "native/tq_game_ram.h"
#include "native/tq_native_groups.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

int Obj_184A10_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_184A20_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_184BAE_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_184D6C_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_184DA8_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_184EDE_Tick(native_ctx_t* ctx, uint32_t obj);

namespace {

// Parts (their start records are ROM descriptors) and effects.
constexpr uint16_t PODS = 11;

// Phase handlers and their scripts.
constexpr uint32_t SCRIPT_ENTRY = 0x185112, SCRIPT_FALL = 0x1856C4, SCRIPT_RISE = 0x1857C4;

// Fight-pattern operations (12-byte entries).
enum : uint32_t { FIGHT_OP_HOME = 0x185626 };

// Body fields.
constexpr uint32_t EFFECT = 12;        // u32 the object the current phase spawned
constexpr uint32_t SCALE_VELOCITY = 94;  // s16

// attack_bits.
constexpr uint8_t ATTACK_MARK = 0x01, ATTACK_WORN = 0x02, ATTACK_2 = 0x04, ATTACK_ENTERED = 0x08;
constexpr uint8_t ATTACK_FIRE = 0x40;

constexpr int16_t FIGHT_TIME_OUT = 7199, SECOND_FORM_TIME_OUT = 14399;

int16_t anchor_y(native_ctx_t* c, uint32_t obj) { return s16at(c, obj + OBJ_WORLD_Y); }

// A handler's first frame runs while the phase has not started.
bool first_frame(native_ctx_t* c) {
    if (rd8(c, SB_FLAGS) & SB_FLAG_PHASE_STARTED) return false;
    set_bits(c, SB_FLAGS, SB_FLAG_PHASE_STARTED);
    return true;
}

void change_phase(native_ctx_t* c, int16_t phase) {
    wr16(c, SB_PHASE, uint16_t(phase));
    clear_bits(c, SB_FLAGS, SB_FLAG_PHASE_STARTED);
}

void begin_script(native_ctx_t* c, uint32_t obj, uint32_t script) {
    wr32(c, obj + OBJ_SCRIPT, script);
    wr16(c, obj + OBJ_SCRIPT_TIMER, rd16(c, script + E_FRAMES));
    wr16(c, obj + OBJ_LOOP_COUNT, 0);
}

bool script_ended(native_ctx_t* c, uint32_t obj) { return rd32(c, obj + OBJ_SCRIPT) == SCRIPT_ENDED; }

bool hp_gone(native_ctx_t* c) { return int32_t(rd32(c, SB_HP)) <= 0; }

// The body keeps its height in the block so that a shake lasts one frame.
void restore_y(native_ctx_t* c, uint32_t obj) { wr16(c, obj + OBJ_WORLD_Y, rd16(c, SB_SAVED_ANCHOR_Y)); }
void save_y(native_ctx_t* c, uint32_t obj) { wr16(c, SB_SAVED_ANCHOR_Y, rd16(c, obj + OBJ_WORLD_Y)); }

void show_angle(native_ctx_t* c, uint32_t obj) { wr16(c, SB_TF_BODY_ANGLE, rd16(c, obj + OBJ_ANGLE)); }

// ---- set-up --------------------------------------------------------------------------

struct Upload {
    uint32_t source;
    uint16_t offset, count;
};
constexpr Upload PALETTES[] = {
    {0x019500, 0x6400, 32}, {0x019400, 0x6300, 32}, {0x01E4C0, 0x6480, 16},
    {0x016900, 0x6500, 32}, {0x019500, 0x6680, 32},
};

void set_up(native_ctx_t* c, uint32_t obj) {
    // The 68k subroutines 0x1847E8 (the block's reset) and 0x17B3AE (the boss palettes).
    Boss_ResetGlobals(c, obj);
    Boss_UploadPalettes(c);
    wr8(c, SB_FLASH_COLOUR, 148);
    wr16(c, SB_PCT_SHOT1, 25);
    wr16(c, SB_PCT_SHOT2, 50);
    wr16(c, SB_BURST_PARAM, 0x4020);
    wr16(c, SB_CLEAR_PARAM, 24);
    wr16(c, SB_TF_PART_Y, 224);
    wr32(c, SB_TF_PART_FRAME, 0x031C70);
    wr16(c, SB_TF_WORD46, 0);
    set_bits(c, SB_FLAGS_EXT, SB_EXT_TWO_FORM);

    wr32(c, obj + SBO_PHASE_TABLE, TWO_FORM_ROM_PHASE_TABLE);
    wr16(c, SB_PHASE, 1);
    clear_bits(c, SB_FLAGS, SB_FLAG_PHASE_STARTED);

    // Off the screen's top left, full size, no pattern yet.
    wr16(c, obj + OBJ_WORLD_X, uint16_t(-100));
    wr16(c, obj + OBJ_WORLD_Y, uint16_t(-100));
    wr32(c, obj + SBO_SCALE, 0);
    wr16(c, obj + OBJ_ZOOM, 0);
    wr16(c, obj + SCALE_VELOCITY, 0);
    wr16(c, obj + SBO_LAST_PATTERN, 0xFFFF);

    ScriptBoss_StartHitPoints(c, obj, 300, 5);
    for (const Upload& u : PALETTES) Pal_QueueUpload(c, u.source, u.offset, u.count);
    wr32(c, SB_TF_PART_CB66, Obj_Spawn(c, obj, TWO_FORM_PART_RELAY, EXPLOSION_GROUP_FIRST, GROUP_PAIR, 0x186B6A));
    Obj_Spawn(c, obj, TWO_FORM_PART_186326, EXPLOSION_GROUP_FIRST, GROUP_PAIR, 0);
}

void spawn_parts(native_ctx_t* c, uint32_t obj) {
    const auto part = [&](uint32_t state, uint32_t param) { return Obj_Spawn(c, obj, state, EXPLOSION_GROUP_FIRST, GROUP_PAIR, param); };
    wr32(c, SB_TF_PART_CB5E, part(TWO_FORM_PART_DESCRIBED, 0x186972));
    part(TWO_FORM_PART_DESCRIBED, 0x186908);
    part(TWO_FORM_PART_DESCRIBED, 0x186930);
    wr32(c, SB_TF_PART_CB62, part(TWO_FORM_PART_RELAY, 0x186B3A));
    part(TWO_FORM_PART_DESCRIBED, 0x186A42);
    part(TWO_FORM_PART_DESCRIBED, 0x186A1A);
    part(TWO_FORM_PART_DESCRIBED, 0x1869F2);
    wr32(c, SB_TF_PART_CB56, part(TWO_FORM_PART_DESCRIBED, 0x186876));
    wr32(c, SB_TF_PART_CB5A, part(TWO_FORM_PART_DESCRIBED, 0x18689E));
    part(TWO_FORM_PART_187246, 0);
    part(TWO_FORM_PART_187024, 0);
    part(FADE_STATE_START_B, 0x187008);
    part(FADE_STATE_START_B, 0x187016);
    part(STATE_PALETTE_RAMP, 0x184F56);
}

// ---- fight ----------------------------------------------------------------------------

bool fight_step(native_ctx_t* c, uint32_t obj, uint32_t op, ScriptSounds*) {
    const uint32_t e = rd32(c, obj + OBJ_SCRIPT);
    switch (op) {
    case FIGHT_OP_HOME:
        wr32(c, obj + OBJ_WORLD_X, 260u << 16);
        wr32(c, obj + OBJ_WORLD_Y, 174u << 16);
        wr32(c, obj + SBO_SCALE, 0);
        wr16(c, obj + OBJ_SPEED, 0);
        wr16(c, obj + OBJ_VELOCITY2, 0);
        wr16(c, obj + SCALE_VELOCITY, 0);
        return true;
    case SCRIPT_OP_PLACE_SCALED:
        wr32(c, obj + OBJ_WORLD_X, uint32_t(rd16(c, e + E_O1)) << 16);
        wr32(c, obj + OBJ_WORLD_Y, uint32_t(rd16(c, e + E_O2)) << 16);
        wr32(c, obj + SBO_SCALE, uint32_t(rd16(c, e + E_O3)) << 8 | (rd32(c, obj + SBO_SCALE) & 0xFF));
        return true;
    case SCRIPT_OP_VELOCITY: Obj_Script10_Velocity(c, obj); return true;
    default: return false;
    }
}

// The scale follows its velocity, which each pattern entry's third operand
// changes; below 0 it falls back to the low four bits it had.
void scale(native_ctx_t* c, uint32_t obj) {
    const uint16_t v = uint16_t(rd16(c, obj + SCALE_VELOCITY) + rd16(c, rd32(c, obj + OBJ_SCRIPT) + E_O3));
    wr16(c, obj + SCALE_VELOCITY, v);
    const uint32_t old = rd32(c, obj + SBO_SCALE);
    const int32_t s = int32_t(old + uint32_t(int32_t(int16_t(v)) * 256));
    wr32(c, obj + SBO_SCALE, s >= 0 ? uint32_t(s) : old & 0x0F);
}

// Zoom byte of the scale: 0 (full size) at 0, 0x80 at 1.0.
void zoom(native_ctx_t* c, uint32_t obj) {
    const uint32_t d = (rd32(c, obj + SBO_SCALE) & 0x00FFFF00) + 0x10000;
    const uint8_t z = uint8_t(-(0x1000000 / d));
    wr8(c, obj + OBJ_ZOOM_X, z);
    wr8(c, obj + OBJ_ZOOM, z);
}

int fight(native_ctx_t* c, uint32_t obj) {
    if (first_frame(c)) {
        // The patterns rotate through one of two tables of 16, the second
        // once the hit points are down to the mark.
        uint32_t table = TWO_FORM_ROM_PATTERNS_FRESH;
        if (int32_t(rd32(c, SB_HP_MARK_A)) >= int32_t(rd32(c, SB_HP))) {
            table = TWO_FORM_ROM_PATTERNS_WORN;
            set_bits(c, SB_ATTACK_BITS, ATTACK_WORN);
        }
        const uint16_t n = (rd16(c, obj + SBO_LAST_PATTERN) + 1) & 15;
        wr16(c, obj + SBO_LAST_PATTERN, n);
        begin_script(c, obj, rd32(c, table + 4 * n));
    }
    restore_y(c, obj);
    scale(c, obj);
    ScriptSounds none;
    if (script_walk_with(c, obj, 12, &none, fight_step) != 0) return -1;
    zoom(c, obj);
    save_y(c, obj);
    wr16(c, SB_TF_BODY_ANGLE, 0);
    if (script_ended(c, obj)) change_phase(c, 2);

    set_bits(c, SB_CTL_BITS, SB_CTL_SCRIPTED);
    if (rd16(c, obj + OBJ_ZOOM) != 0) return 0;
    // At full size the body can be hit and attacks.
    clear_bits(c, SB_CTL_BITS, SB_CTL_SCRIPTED);
    ScriptBoss_Shake(c, obj);
    if (s16at(c, SB_ATTACK_GATE) > 1) set_bits(c, SB_ATTACK_BITS, ATTACK_2);
    if (ScriptBoss_RankTick(c, 180, 8)) set_bits(c, SB_ATTACK_BITS, ATTACK_FIRE);
    if (s16at(c, RAM_ZONE_TIMER) > FIGHT_TIME_OUT) wr32(c, obj + OBJ_HP, 0);
    if (hp_gone(c)) {
        change_phase(c, 3);
        ScriptBoss_PayKiller(c, obj, 30000);
        clear_bits(c, SB_ATTACK_BITS, 0x8E);
    }
    return 0;
}

// ---- the other phases ---------------------------------------------------------------

int entry(native_ctx_t* c, uint32_t obj) {
    if (first_frame(c)) {
        begin_script(c, obj, SCRIPT_ENTRY);
        set_bits(c, SB_CTL_BITS, SB_CTL_SCRIPTED);
        save_y(c, obj);
    }
    restore_y(c, obj);
    if (script10_step(c, obj) < 0) return -1;
    show_angle(c, obj);
    save_y(c, obj);
    if (anchor_y(c, obj) > 173) {
        ScriptBoss_Shake(c, obj);
        set_bits(c, SB_CTL_BITS, SB_CTL_BIT2);
    }
    if (script_ended(c, obj)) {
        change_phase(c, 2);
        clear_bits(c, SB_CTL_BITS, SB_CTL_SCRIPTED);
        set_bits(c, SB_ATTACK_BITS, ATTACK_ENTERED);
    }
    return 0;
}

int fall(native_ctx_t* c, uint32_t obj) {
    if (first_frame(c)) begin_script(c, obj, SCRIPT_FALL);
    restore_y(c, obj);
    if (script10_step(c, obj) < 0) return -1;
    wr16(c, SB_TF_BODY_ANGLE, 0);
    save_y(c, obj);
    ScriptBoss_Shake(c, obj);
    if (s16at(c, obj + OBJ_SPEED) <= 0) {
        change_phase(c, 4);
        clear_bits(c, SB_CTL_BITS, SB_CTL_BIT2);
        Sound_PlayCmdForced(c, Sound_PreCmdHook(c, SOUND_RUMBLE));
    }
    return 0;
}

int rise(native_ctx_t* c, uint32_t obj) {
    if (first_frame(c)) {
        begin_script(c, obj, SCRIPT_RISE);
        wr32(c, obj + EFFECT, Obj_Spawn(c, obj, STATE_SMOKE_EMITTER, EXPLOSION_GROUP_FIRST, GROUP_PAIR, 0x4020));
    }
    if (script10_step(c, obj) < 0) return -1;
    show_angle(c, obj);
    if (anchor_y(c, obj) <= 80) {
        change_phase(c, 5);
        set_bits(c, SB_CTL_BITS, SB_CTL_EVENT);
        ScriptBoss_StartHitPoints(c, obj, 300, 2);
        Obj_Spawn(c, obj, STATE_DEATH_PIECE, ENEMY_GROUP_FIRST, GROUP_PAIR, 0);
        Sound_PlayHooked(c, SOUND_BOSS_ALERT);
        Obj_Free(c, rd32(c, obj + EFFECT));
    }
    return 0;
}

// The second form asks its parts to fire: bit 6 on a rank-timed interval,
// bit 7 always, and a fire word from a ring of eight that steps on its own
// interval. The ring's index is a byte offset into the words, so the words
// read overlap.
void fire_requests(native_ctx_t* c) {
    if (ScriptBoss_RankTick(c, 240, 8)) set_bits(c, SB_CTL_BITS, SB_CTL_FIRE_A);
    set_bits(c, SB_CTL_BITS, SB_CTL_FIRE_B);
    wr16(c, SB_TF_FIRE_WORD, 0);
    if (!ScriptBoss_RankTick(c, 5, 6)) return;
    const uint16_t n = rd16(c, SB_TF_FIRE_INDEX);
    wr16(c, SB_TF_FIRE_WORD, rd16(c, TWO_FORM_ROM_FIRE_WORDS + n));
    wr16(c, SB_TF_FIRE_INDEX, uint16_t((n + 1) & 7));
}

int second_form(native_ctx_t* c, uint32_t obj) {
    if (first_frame(c)) {
        begin_script(c, obj, TWO_FORM_SCRIPT_SECOND_FORM);
        wr16(c, SB_TF_PART_Y, 240);
        set_bits(c, SB_ATTACK_BITS, ATTACK_2);
    }
    if (script10_step(c, obj) < 0) return -1;
    show_angle(c, obj);
    fire_requests(c);
    // The time-out empties the hit points; the test below reads the copy
    // taken at the frame's start, so it pays out on the next frame.
    if (s16at(c, RAM_ZONE_TIMER) > SECOND_FORM_TIME_OUT) wr32(c, obj + OBJ_HP, 0);
    if (hp_gone(c)) {
        change_phase(c, 0);
        ScriptBoss_PayKiller(c, obj, 100000);
        clear_bits(c, SB_ATTACK_BITS, 0x05);
        clear_bits(c, SB_CTL_BITS, 0xC0);
        wr16(c, SB_TF_FIRE_WORD, 0);
    }
    return 0;
}

int explosion(native_ctx_t* c, uint32_t obj) {
    if (first_frame(c)) {
        begin_script(c, obj, ROM_DEFEAT_SCRIPT);
        const uint32_t at = uint32_t(rd8(c, obj + OBJ_REL_X + 1)) << 24 | uint32_t(rd8(c, obj + OBJ_REL_Y + 1)) << 16;
        wr32(c, obj + EFFECT, Obj_Spawn(c, obj, STATE_BURST_EMITTER, ENEMY_GROUP_FIRST, GROUP_PAIR, at | rd16(c, SB_BURST_PARAM)));
        set_bits(c, SB_CTL_BITS, SB_CTL_SCRIPTED);
        set_bits(c, RAM_SYS_FLAGS, GAME_FLAG_BOSS_DEFEATED);
        set_bits(c, SB_FLAGS, SB_FLAG_FIGHT_OVER);
        Obj_Spawn(c, obj, OBJ_STATE_RAY_EMITTER, ITEM_GROUP, 1, rd16(c, SB_CLEAR_PARAM));
    }
    if (script10_step(c, obj) < 0) return -1;
    wr16(c, RAM_FOCUS, uint16_t(rd16(c, obj + OBJ_WORLD_X) + rd16(c, obj + OBJ_REL_X)));
    wr16(c, RAM_FOCUS + 2, uint16_t(rd16(c, obj + OBJ_WORLD_Y) + rd16(c, obj + OBJ_REL_Y)));
    if (script_ended(c, obj)) {
        change_phase(c, SB_PHASE_END);
        Obj_Free(c, rd32(c, obj + EFFECT));
    }
    return 0;
}

using PhaseFn = int (*)(native_ctx_t*, uint32_t);

PhaseFn phase_fn(uint32_t handler) {
    switch (handler) {
    case TWO_FORM_PHASE_ENTRY: return entry;
    case TWO_FORM_PHASE_FIGHT: return fight;
    case TWO_FORM_PHASE_FALL: return fall;
    case TWO_FORM_PHASE_RISE: return rise;
    case TWO_FORM_PHASE_SECOND_FORM: return second_form;
    case PHASE_DEFEAT: return explosion;
    default: return nullptr;
    }
}

// The first form's relay part gives way to the second form's parts and pods.
void change_form(native_ctx_t* c, uint32_t obj) {
    Obj_Free(c, rd32(c, SB_TF_PART_CB62));
    Obj_Spawn(c, obj, TWO_FORM_PART_SECOND_FORM, EXPLOSION_GROUP_FIRST, GROUP_PAIR, 0x186C0E);
    Obj_Spawn(c, obj, TWO_FORM_PART_RELAY, EXPLOSION_GROUP_FIRST, GROUP_PAIR, 0x186B9A);
    for (uint16_t n = PODS; n-- > 0;) Obj_Spawn(c, obj, TWO_FORM_PART_POD, EXPLOSION_GROUP_FIRST, GROUP_PAIR, n);
    wr16(c, obj + OBJ_TIMER, 1);
    Obj_SetState(c, obj, TWO_FORM_STATE_FORM_CHANGE);
}

}  // namespace

int Obj_184A10_Tick(native_ctx_t* c, uint32_t obj) {
    wr16(c, obj + OBJ_TIMER, 10);
    Obj_SetState(c, obj, TWO_FORM_STATE_SET_UP);
    return 0;
}

int Obj_184A20_Tick(native_ctx_t* c, uint32_t obj) {
    if (!ScriptBoss_WaitOver(c, obj)) return 0;
    set_up(c, obj);
    wr16(c, obj + OBJ_TIMER, 2);
    Obj_SetState(c, obj, TWO_FORM_STATE_PARTS);
    return 0;
}

int Obj_184BAE_Tick(native_ctx_t* c, uint32_t obj) {
    if (!ScriptBoss_WaitOver(c, obj)) return 0;
    spawn_parts(c, obj);
    Obj_SetState(c, obj, TWO_FORM_STATE_BODY);
    return 0;
}

int Obj_184D6C_Tick(native_ctx_t* c, uint32_t obj) {
    wr32(c, SB_HP, rd32(c, obj + OBJ_HP));
    const int16_t phase = s16at(c, SB_PHASE);
    if (phase == SB_PHASE_END) {
        ScriptBoss_End(c, obj, TWO_FORM_STATE_END);
        return 0;
    }
    const int16_t index = int16_t(phase * 4);
    const PhaseFn run = phase_fn(rd32(c, rd32(c, obj + SBO_PHASE_TABLE) + uint32_t(int32_t(index))));
    if (!run) return -1;
    if (phase > 2) ScriptBoss_VortexReaction(c, obj, 256);
    if (run(c, obj) < 0) return -1;
    ScriptBoss_FlashStep(c, obj);
    if (phase == 5 && ScriptBoss_MarkStep(c)) set_bits(c, SB_ATTACK_BITS, ATTACK_MARK);
    if (rd8(c, SB_CTL_BITS) & SB_CTL_EVENT) change_form(c, obj);
    return 0;
}

int Obj_184EDE_Tick(native_ctx_t* c, uint32_t obj) {
    if (!ScriptBoss_WaitOver(c, obj)) return 0;
    for (const uint32_t part : {SB_TF_PART_CB66, SB_TF_PART_CB5E, SB_TF_PART_CB56, SB_TF_PART_CB5A})
        Obj_Free(c, rd32(c, part));
    clear_bits(c, SB_CTL_BITS, SB_CTL_EVENT);
    Obj_SetState(c, obj, TWO_FORM_STATE_BODY);
    return 0;
}

int Obj_184DA8_Tick(native_ctx_t* c, uint32_t obj) {
    if (ScriptBoss_WaitOver(c, obj)) Obj_Free(c, obj);
    return 0;
}

TQ_WRAP_OBJ(184A10, Obj_184A10_Tick)
TQ_WRAP_OBJ(184A20, Obj_184A20_Tick)
TQ_WRAP_OBJ(184BAE, Obj_184BAE_Tick)
TQ_WRAP_OBJ(184D6C, Obj_184D6C_Tick)
TQ_WRAP_OBJ(184DA8, Obj_184DA8_Tick)
TQ_WRAP_OBJ(184EDE, Obj_184EDE_Tick)

namespace {

constexpr native_entry_t ROWS[] = {
    TQ_ROW_OBJ(184A10), TQ_ROW_OBJ(184A20), TQ_ROW_OBJ(184BAE),
    TQ_ROW_OBJ(184D6C), TQ_ROW_OBJ(184DA8), TQ_ROW_OBJ(184EDE),
};

}  // namespace

const tq_native_group_t tq_rows_obj_184A10 = {"obj_184A10", TQ_SUB_SCRIPTED, ROWS, std::size(ROWS), nullptr, 0};
