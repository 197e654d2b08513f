// The main task (slot 0) as resumable segments: boot message, start-up
// sounds, the scene reset, the attract wait, the game wait and the service
// entry. Each resume point runs to its next kernel request and returns the
// address of that request's TRAP, with the request's arguments pushed.
#include <array>

#include "game/core/boot.h"
#include "game/core/devboard.h"
#include "game/core/gfx.h"
#include "game/core/input.h"
#include "game/core/kernel.h"
#include "game/core/palette.h"
#include "game/core/ram.h"
#include "game/core/settings.h"
#include "game/core/sound_cmd.h"
#include "game/core/sounds.h"
#include "game/core/sprite.h"
#include "game/core/tasks.h"
#include "game/objects/player_task.h"
#include "game/core/nested_call.h"
#include "native/tq_game_ram.h"

namespace {

constexpr uint32_t DECLINE = 0xFFFFFFFF;
constexpr uint32_t ROM_BOOT_TEXT = 0x01047A;
constexpr uint32_t BOOT_TEXT_CELL = 0x61C79C;
constexpr uint32_t RAM_BOOT_SWITCHES = 0x406BB6;
constexpr uint32_t DAEMON_TASK = 0x0038AC, GAME_TASK = 0x004146;
constexpr uint32_t KILL_BUT_0_15 = 0x7FFE, KILL_ALL_BUT_0 = 0xFFFE;
constexpr uint16_t BOOT_SLEEP = 180;

// The TRAPs of the main task's requests.
enum : uint32_t {
    TRAP_SLEEP_BOOT = 0x0101A6,
    TRAP_SLEEP_SOUNDS = 0x0101F8,
    TRAP_CREATE_SLOT4 = 0x01026E,
    TRAP_CREATE_DAEMON = 0x01027E,
    TRAP_YIELD_DAEMON = 0x010282,
    TRAP_CREATE_TITLE = 0x010296,
    TRAP_YIELD_ATTRACT = 0x01029A,
    TRAP_KILL_ATTRACT = 0x010306,
    TRAP_CREATE_GAME = 0x010316,
    TRAP_YIELD_GAME = 0x010320,
    TRAP_KILL_GAME = 0x010334,
    TRAP_KILL_SERVICE = 0x010438,
    TRAP_CREATE_SERVICE = 0x01044C,
    TRAP_YIELD_SERVICE = 0x010474,
};

void push(native_ctx_t* c, native_regs_t* r, uint32_t v) {
    r->a[7] -= 4;
    wr32(c, r->a[7], v);
}
void pop(native_regs_t* r, uint32_t longs) { r->a[7] += 4 * longs; }
void replace_top(native_ctx_t* c, const native_regs_t* r, uint32_t v) { wr32(c, r->a[7], v); }

void clear_text_and_playfields(native_ctx_t* c) {
    Gfx_ClearTextLayerFrom(c, GFX_TEXT_RAM);
    Gfx_ClearPlayfields(c);
}

// The scene reset, ending with the request for the slot-4 task.
uint32_t scene_reset(native_ctx_t* c, native_regs_t* r) {
    // Sound RAM writes cannot be undone: the palette load's decline is decided first.
    if (!Pal_BankListsFit_0014DA(c)) return DECLINE;
    Fn_005A3A(c, r);
    wr8(c, RAM_SYS_FLAGS, 0);
    wr8(c, RAM_GAME_FLAGS, 0);
    wr8(c, KERN_SPIN, 0);
    Sound_StopAll(c);
    if (nested_call(c, r, Fn_001070) < 0) return DECLINE;
    Sprite_ClearAll(c);
    clear_text_and_playfields(c);
    Gfx_InitLineRam_Regs(c, r);
    if (nested_call(c, r, Fn_0014DA) < 0) return DECLINE;
    push(c, r, 4);
    push(c, r, SLOT4_TASK);
    return TRAP_CREATE_SLOT4;
}

uint32_t to_service(native_ctx_t* c, native_regs_t* r) {
    push(c, r, KILL_ALL_BUT_0);
    return TRAP_KILL_SERVICE;
}

// The waits' credit line. Its decline on a service edge is the service
// request; its decline at its cap, on a text without its end, declines the
// wait as well.
bool credit_line(native_ctx_t* c, native_regs_t* r, uint32_t* next) {
    if (nested_call(c, r, Fn_01033C) >= 0) return true;
    *next = boot_service_edge(c) ? to_service(c, r) : DECLINE;
    return false;
}

// Whether the attract ends: a credit, coins toward one, a start in free
// play or a random draw.
bool attract_starts(native_ctx_t* c, native_regs_t* r) {
    if (rd8(c, RAM_RANDOM_START)) {
        tq_set_low_word(&r->d[0], rd16(c, RAM_RNG_SEED) & 0x07FF);
        if ((r->d[0] & 0xFFFF) == 0) return true;
    }
    if (rd8(c, RAM_FREE_PLAY)) {
        wr16(c, RAM_IN_GAME, 0);
        if (!(rd8(c, RAM_P1_PRESSED) & 0x80)) return true;
        if (rd8(c, RAM_ONE_PLAYER)) return false;
        wr16(c, RAM_IN_GAME, 1);
        return !(rd8(c, RAM_P2_PRESSED) & 0x80);
    }
    int8_t deciding;
    if (rd16(c, RAM_COINS_FIRST) != 0) {
        if (rd16(c, RAM_CREDITS) != 0) return true;
        const uint16_t n = rd16(c, RAM_COUNT_A);
        deciding = n != 0 ? int8_t(rd16(c, RAM_SET_A) - n) : int8_t(Coin_CheckStartReady(c));
    } else {
        deciding = int8_t(Coin_CheckStartReady(c));
    }
    return deciding >= 0;
}

uint32_t attract_wait(native_ctx_t* c, native_regs_t* r) {
    uint32_t declined;
    if (!credit_line(c, r, &declined)) return declined;
    if (!attract_starts(c, r)) return TRAP_YIELD_ATTRACT;
    Sound_StopAll(c);
    Sprite_ClearAll(c);
    clear_text_and_playfields(c);
    push(c, r, KILL_BUT_0_15);
    return TRAP_KILL_ATTRACT;
}

uint32_t game_wait(native_ctx_t* c, native_regs_t* r) {
    uint32_t declined;
    if (!credit_line(c, r, &declined)) return declined;
    if (!(rd8(c, RAM_GAME_FLAGS) & GAME_FLAG_OVER)) return TRAP_YIELD_GAME;
    push(c, r, KILL_ALL_BUT_0);
    return TRAP_KILL_GAME;
}

uint32_t boot_message(native_ctx_t* c, native_regs_t* r) {
    if (gfx_string_length(c, ROM_BOOT_TEXT) < 0) return DECLINE;
    Fn_005A3A(c, r);
    if (nested_call(c, r, Fn_0050DC) < 0) return DECLINE;
    if (r->d[0] != 0) return to_service(c, r);
    boot_draw_text(c, r, ROM_BOOT_TEXT, BOOT_TEXT_CELL, 7);
    push(c, r, BOOT_SLEEP);
    return TRAP_SLEEP_BOOT;
}

uint32_t startup_sounds(native_ctx_t* c, native_regs_t* r) {
    pop(r, 1);
    Sound_PlayCmd(c, SOUND_SILENCE);
    Sound_PlayCmd(c, SOUND_BOOT);
    const uint8_t sys = rd8(c, RAM_SYS_HELD);
    uint8_t switches = 0;
    if (!(sys & 0x10)) switches |= 0x80;
    if (!(sys & 0x08)) switches |= 0x40;
    wr8(c, RAM_BOOT_SWITCHES, switches);
    tq_set_low_byte(&r->d[0], (sys & 0x08) ? 0 : 0xFF);
    push(c, r, BOOT_SLEEP);
    return TRAP_SLEEP_SOUNDS;
}

uint32_t volume_and_scene(native_ctx_t* c, native_regs_t* r) {
    if (!Pal_BankListsFit_0014DA(c)) return DECLINE;
    pop(r, 1);
    Sound_PlayCmd(c, SOUND_BOOT_VOLUME);
    const uint16_t v = rd16(c, RAM_VOLUME);
    const uint8_t hi = uint8_t(v >> 8), lo = uint8_t(v);
    nested_call(c, r, Fn_003CBA, {hi, lo, hi, lo, hi, lo, hi, lo});
    Gfx_ClearTextLayerFrom(c, GFX_TEXT_RAM);
    return scene_reset(c, r);
}

uint32_t service_entry(native_ctx_t* c, native_regs_t* r) {
    if (!Pal_BankListsFit_0014DA(c)) return DECLINE;
    pop(r, 3);
    wr8(c, RAM_COIN_MECH, 0);
    wr8(c, RAM_COIN_OUT, 0);
    wr8(c, RAM_SND_MUTE, 0);
    Sprite_ClearAll(c);
    clear_text_and_playfields(c);
    if (nested_call(c, r, Fn_0014DA) < 0) return DECLINE;
    Sound_StopAll(c);
    return TRAP_YIELD_SERVICE;
}

}  // namespace

uint32_t Seg_Task0_Main(native_ctx_t* ctx, native_regs_t* regs, uint32_t pc) {
    // Work on a copy: a decline leaves the registers as they were.
    native_regs_t r = *regs;
    uint32_t next = DECLINE;
    switch (pc) {
    case 0x010174: next = boot_message(ctx, &r); break;
    case 0x0101A8: next = startup_sounds(ctx, &r); break;
    case 0x0101FA: next = volume_and_scene(ctx, &r); break;
    case 0x010236: next = scene_reset(ctx, &r); break;
    case 0x010270:
        pop(&r, 1);
        replace_top(ctx, &r, 15);
        push(ctx, &r, DAEMON_TASK);
        next = TRAP_CREATE_DAEMON;
        break;
    case 0x010280:
        pop(&r, 2);
        next = TRAP_YIELD_DAEMON;
        break;
    case 0x010284:
        wr8(ctx, RAM_SND_MUTE, rd8(ctx, RAM_ATTRACT_MUTE));
        push(ctx, &r, 1);
        push(ctx, &r, TITLE_TASK);
        next = TRAP_CREATE_TITLE;
        break;
    case 0x010298:
        pop(&r, 2);
        next = TRAP_YIELD_ATTRACT;
        break;
    case 0x01029C: next = attract_wait(ctx, &r); break;
    case 0x010308:
        replace_top(ctx, &r, 1);
        push(ctx, &r, GAME_TASK);
        next = TRAP_CREATE_GAME;
        break;
    case 0x010318:
        pop(&r, 2);
        wr8(ctx, RAM_SND_MUTE, 0);
        next = TRAP_YIELD_GAME;
        break;
    case 0x010322: next = game_wait(ctx, &r); break;
    case 0x010336:
        pop(&r, 1);
        next = scene_reset(ctx, &r);
        break;
    case 0x010432: next = to_service(ctx, &r); break;
    case 0x01043A:
        pop(&r, 1);
        push(ctx, &r, rd32(ctx, 0));
        push(ctx, &r, 1);
        push(ctx, &r, SERVICE_TASK);
        next = TRAP_CREATE_SERVICE;
        break;
    case 0x01044E: next = service_entry(ctx, &r); break;
    case 0x010476: next = TRAP_YIELD_SERVICE; break;
    default: break;
    }
    if (next != DECLINE) *regs = r;
    return next;
}

namespace {

// Of the seventeen resume points, those of the start-up and attract part of
// the routine at 0x010172 compare nothing; those from the game start on
// compare the whole register image.
#define SEG_START(hex) TQ_ROW_SEG(hex, "fn_010172", TQ_MASKS_NONE)
#define SEG_MAIN(hex) TQ_ROW_SEG(hex, "Task0_Main", TQ_MASKS_ALL)
constexpr native_entry_t ROWS[] = {
    SEG_START(010174), SEG_START(0101A8), SEG_START(0101FA), SEG_START(010236), SEG_START(010270),
    SEG_START(010280), SEG_START(010284), SEG_START(010298), SEG_START(01029C), SEG_MAIN(010308),
    SEG_MAIN(010318),  SEG_MAIN(010322),  SEG_MAIN(010336),  SEG_MAIN(010432),  SEG_MAIN(01043A),
    SEG_MAIN(01044E),  SEG_MAIN(010476),
};
#undef SEG_START
#undef SEG_MAIN

constexpr tq_seg_group_t SEGS[] = {{TQ_SEG_TASK0.lo, Seg_Task0_Main}};

}  // namespace

const tq_native_group_t tq_rows_task0 = {"task0", TQ_SUB_CORE, ROWS, std::size(ROWS), SEGS, std::size(SEGS)};
