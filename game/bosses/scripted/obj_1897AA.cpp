// The core boss: a main object that carries the boss's hit points and list
// script while its body is a tile picture on playfield 2, moved by a part
// object. Each frame the core copies its hit points into the block, walks
// the script of its phase, reports which way it moved, starts the intro
// chain when asked, and shows the hit flash and lowers the hit-point mark.
// The nine flash states let an event chain hand the object back to the core
// after a few frames, keeping the flash and the marks going meanwhile.
#include <array>

#include "game/bosses/scripted/obj_1897AA.h"
#include "game/bosses/scripted/script_boss.h"
#include "game/core/hw.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/obj_script10.h"
#include "game/core/palette.h"
#include "game/flow/obj_118CF6.h"
#include "native/tq_native_groups.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

int Obj_1897AA_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_1897BA_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_1899B0_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_1899EC_Tick(native_ctx_t* ctx, uint32_t obj);

namespace {

// Set-up tables in ROM.
constexpr uint16_t PALETTE_OFFSETS[9] = {0x7480, 0x7400, 0x7E00, 0x7E80, 0x7F00, 0x5D00, 0x1980, 0x7D00, 0x1A00};
constexpr uint32_t FADE_RECORDS[3] = {0x18C3E8, 0x18C3F6, 0x18C404};
constexpr uint32_t ROM_LAST_PALETTE = 0x01A880;

// The one phase the core runs natively: the list script 0x18A684.
constexpr uint32_t PHASE_SCRIPTED = 0x18A632;
constexpr uint32_t PHASE_SCRIPT = 0x18A684;
constexpr int16_t PHASE_AFTER_SCRIPT = 2;

// Line RAM the picture is shown through.

void fill_lines(native_ctx_t* c, uint32_t base, uint16_t value) {
    const uint32_t t = ScriptBoss_LineTable(c, base);
    for (uint32_t i = 0; i < SB_LINE_WORDS; i++) wr16(c, t + 2 * i, value);
}

void set_up(native_ctx_t* c, uint32_t obj) {
    Boss_ResetGlobals(c, obj);
    Boss_UploadPalettes(c);
    wr32(c, obj + SBO_PHASE_TABLE, rd32(c, CORE_BOSS_ROM_PHASE_TABLE_PTR));
    wr16(c, SB_PHASE, rd16(c, CORE_BOSS_ROM_FIRST_PHASE));
    wr8(c, SB_FLAGS, rd8(c, SB_FLAGS) & ~SB_FLAG_PHASE_STARTED);
    for (uint32_t i = 0; i < std::size(PALETTE_OFFSETS); i++)
        Pal_QueueUpload(c, rd32(c, CORE_BOSS_ROM_PALETTES + 4 * i), PALETTE_OFFSETS[i], 32);

    wr16(c, obj + SBO_LAST_PATTERN, 0);
    wr16(c, SB_EVENT_REQ, uint16_t(SB_EVENT_INTRO));
    wr8(c, SB_CTL_BITS, rd8(c, SB_CTL_BITS) | SB_CTL_EVENT);
    wr16(c, SB_MOVE_BITS, 0);
    wr16(c, SB_PCT_SHOT1, 60);
    wr16(c, SB_PCT_SHOT2, 70);
    wr16(c, SB_BURST_PARAM, 0x4020);
    wr16(c, SB_CLEAR_PARAM, 16);

    // Line RAM for the picture on playfield 2: every line's priority field,
    // then its scene and section words and the blend the fades start from.
    const uint32_t prio = ScriptBoss_LineTable(c, HW_LINE_PRIO_PF2);
    for (uint32_t i = 0; i < SB_LINE_WORDS; i++) {
        const uint32_t at = prio + 2 * i;
        wr16(c, at, uint16_t((rd16(c, at) & 0x3FFF) | 0x4000));
    }
    fill_lines(c, HW_LINE_SPRITE_PRIO, 0xDDD9);
    fill_lines(c, HW_LINE_MODES, 0x02BF);
    fill_lines(c, HW_LINE_BLEND, 0xBBBB);

    wr32(c, SB_CORE_PART, Obj_Spawn(c, obj, STATE_PLAYFIELD_PART, EXPLOSION_GROUP_FIRST, GROUP_PAIR, 0));
    for (const uint32_t rec : FADE_RECORDS) Obj_Spawn(c, obj, FADE_STATE_START_B, EXPLOSION_GROUP_FIRST, GROUP_PAIR, rec);
    Pal_QueueUpload(c, ROM_LAST_PALETTE, 0x5780, 32);
    Obj_SetState(c, obj, CORE_BOSS_STATE_CORE);
}

// The only event the core starts itself is the intro; a pending request for
// any other (nor "none") is left to the game's own core.
bool event_known(native_ctx_t* c) {
    if (!(rd8(c, SB_CTL_BITS) & SB_CTL_EVENT)) return true;
    const int16_t req = s16at(c, SB_EVENT_REQ);
    return req == SB_EVENT_INTRO || req == SB_EVENT_NONE;
}

uint32_t phase_handler(native_ctx_t* c, uint32_t obj) {
    const int16_t index = int16_t(s16at(c, SB_PHASE) * 4);
    return rd32(c, rd32(c, obj + SBO_PHASE_TABLE) + uint32_t(int32_t(index)));
}

void start_phase_script(native_ctx_t* c, uint32_t obj) {
    wr8(c, SB_FLAGS, rd8(c, SB_FLAGS) | SB_FLAG_PHASE_STARTED);
    wr32(c, obj + OBJ_SCRIPT, PHASE_SCRIPT);
    wr16(c, obj + OBJ_SCRIPT_TIMER, rd16(c, PHASE_SCRIPT + E_FRAMES));
    wr16(c, obj + OBJ_LOOP_COUNT, 0);
    wr8(c, SB_CTL_BITS, rd8(c, SB_CTL_BITS) | SB_CTL_SCRIPTED);
}

void end_phase_script(native_ctx_t* c) {
    wr16(c, SB_PHASE, uint16_t(PHASE_AFTER_SCRIPT));
    wr8(c, SB_FLAGS, rd8(c, SB_FLAGS) & ~SB_FLAG_PHASE_STARTED);
    wr8(c, SB_CTL_BITS, rd8(c, SB_CTL_BITS) & ~SB_CTL_SCRIPTED);
}

void report_movement(native_ctx_t* c, uint32_t obj) {
    uint8_t bits = rd8(c, SB_MOVE_BITS) & ~(SB_MOVED_LEFT | SB_MOVED_RIGHT);
    const int16_t x = s16at(c, obj + OBJ_WORLD_X), before = s16at(c, SB_PREV_ANCHOR_X);
    if (x > before) bits |= SB_MOVED_RIGHT;
    if (x < before) bits |= SB_MOVED_LEFT;
    wr8(c, SB_MOVE_BITS, bits);
}

void start_intro(native_ctx_t* c, uint32_t obj) {
    wr8(c, obj + OBJ_COLOUR, 0);
    wr16(c, SB_EVENT_REQ, 0);
    Obj_Spawn(c, obj, STATE_ESCORT_RELAY, EXPLOSION_GROUP_FIRST, GROUP_PAIR, 0);
    wr16(c, obj + OBJ_TIMER, 2);
    Obj_SetState(c, obj, CORE_BOSS_STATE_INTRO);
}

// The nine flash states: one routine that each of the nine addresses runs,
// re-arming itself by its own address while it waits.
int flash_state(native_ctx_t* c, uint32_t obj, uint32_t self) {
    ScriptBoss_FlashStep(c, obj);
    ScriptBoss_MarkStep(c);
    if (!ScriptBoss_WaitOver(c, obj)) {
        Obj_SetState(c, obj, self);
        return 0;
    }
    wr16(c, obj + OBJ_TIMER, 0);
    Obj_SetState(c, obj, CORE_BOSS_STATE_CORE);
    return 0;
}

}  // namespace

int Obj_1897AA_Tick(native_ctx_t* c, uint32_t obj) {
    wr16(c, obj + OBJ_TIMER, 10);
    Obj_SetState(c, obj, CORE_BOSS_STATE_SET_UP);
    return 0;
}

int Obj_1897BA_Tick(native_ctx_t* c, uint32_t obj) {
    if (ScriptBoss_WaitOver(c, obj)) set_up(c, obj);
    return 0;
}

int Obj_1899B0_Tick(native_ctx_t* c, uint32_t obj) {
    wr32(c, SB_HP, rd32(c, obj + OBJ_HP));
    if (s16at(c, SB_PHASE) == SB_PHASE_END) {
        ScriptBoss_End(c, obj, CORE_BOSS_STATE_END);
        return 0;
    }
    // A phase handler of the game's own is known at once; the event waits
    // for the script, which can clear its bit (or raise it) this frame.
    if (phase_handler(c, obj) != PHASE_SCRIPTED) return -1;

    if (rd8(c, SB_FLAGS) & SB_FLAG_DEFEAT_REPORTED) {
        wr8(c, SB_FLAGS, rd8(c, SB_FLAGS) & ~SB_FLAG_DEFEAT_REPORTED);
        Obj_Spawn(c, obj, STATE_POST_DEFEAT, ITEM_GROUP, 1, ROM_POST_DEFEAT_SCRIPT);
    }
    ScriptBoss_VortexReaction(c, obj, 128);
    wr16(c, SB_PREV_ANCHOR_X, rd16(c, obj + OBJ_WORLD_X));

    if (!(rd8(c, SB_FLAGS) & SB_FLAG_PHASE_STARTED)) start_phase_script(c, obj);
    ScriptSounds sounds;
    if (script_walk_quiet(c, obj, 10, &sounds) < 0) return -1;
    // The event is judged after the script's steps, which reach ctl_bits,
    // and before the script's sounds go out.
    if (!event_known(c)) return -1;
    script_play_sounds(c, sounds);
    if (rd32(c, obj + OBJ_SCRIPT) == SCRIPT_ENDED) end_phase_script(c);

    report_movement(c, obj);
    const uint8_t ctl = rd8(c, SB_CTL_BITS);
    if (ctl & SB_CTL_EVENT) {
        wr8(c, SB_CTL_BITS, ctl & ~SB_CTL_EVENT);
        if (s16at(c, SB_EVENT_REQ) == SB_EVENT_INTRO) {
            start_intro(c, obj);
            return 0;
        }
    }
    ScriptBoss_FlashStep(c, obj);
    ScriptBoss_MarkStep(c);
    return 0;
}

int Obj_1899EC_Tick(native_ctx_t* c, uint32_t obj) {
    if (ScriptBoss_WaitOver(c, obj)) Obj_Free(c, obj);
    return 0;
}

int Obj_189C7C_Tick(native_ctx_t* c, uint32_t obj) { return flash_state(c, obj, 0x189C7C); }
int Obj_189D20_Tick(native_ctx_t* c, uint32_t obj) { return flash_state(c, obj, 0x189D20); }
int Obj_189E6A_Tick(native_ctx_t* c, uint32_t obj) { return flash_state(c, obj, 0x189E6A); }
int Obj_189EDC_Tick(native_ctx_t* c, uint32_t obj) { return flash_state(c, obj, 0x189EDC); }
int Obj_18A01E_Tick(native_ctx_t* c, uint32_t obj) { return flash_state(c, obj, 0x18A01E); }
int Obj_18A0C2_Tick(native_ctx_t* c, uint32_t obj) { return flash_state(c, obj, 0x18A0C2); }
int Obj_18A20C_Tick(native_ctx_t* c, uint32_t obj) { return flash_state(c, obj, 0x18A20C); }
int Obj_18A27E_Tick(native_ctx_t* c, uint32_t obj) { return flash_state(c, obj, 0x18A27E); }
int Obj_18A4CA_Tick(native_ctx_t* c, uint32_t obj) { return flash_state(c, obj, 0x18A4CA); }

TQ_WRAP_OBJ(1897AA, Obj_1897AA_Tick)
TQ_WRAP_OBJ(1897BA, Obj_1897BA_Tick)
TQ_WRAP_OBJ(1899B0, Obj_1899B0_Tick)
TQ_WRAP_OBJ(1899EC, Obj_1899EC_Tick)
TQ_WRAP_OBJ(189C7C, Obj_189C7C_Tick)
TQ_WRAP_OBJ(189D20, Obj_189D20_Tick)
TQ_WRAP_OBJ(189E6A, Obj_189E6A_Tick)
TQ_WRAP_OBJ(189EDC, Obj_189EDC_Tick)
TQ_WRAP_OBJ(18A01E, Obj_18A01E_Tick)
TQ_WRAP_OBJ(18A0C2, Obj_18A0C2_Tick)
TQ_WRAP_OBJ(18A20C, Obj_18A20C_Tick)
TQ_WRAP_OBJ(18A27E, Obj_18A27E_Tick)
TQ_WRAP_OBJ(18A4CA, Obj_18A4CA_Tick)

namespace {

constexpr native_entry_t ROWS[] = {
    TQ_ROW_OBJ(1897AA), TQ_ROW_OBJ(1897BA), TQ_ROW_OBJ(1899B0), TQ_ROW_OBJ(1899EC), TQ_ROW_OBJ(189C7C),
    TQ_ROW_OBJ(189D20), TQ_ROW_OBJ(189E6A), TQ_ROW_OBJ(189EDC), TQ_ROW_OBJ(18A01E), TQ_ROW_OBJ(18A0C2),
    TQ_ROW_OBJ(18A20C), TQ_ROW_OBJ(18A27E), TQ_ROW_OBJ(18A4CA),
};

}  // namespace

const tq_native_group_t tq_rows_obj_1897AA = {"obj_1897AA", TQ_SUB_SCRIPTED, ROWS, std::size(ROWS), nullptr, 0};
