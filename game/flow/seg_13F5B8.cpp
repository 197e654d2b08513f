// The boss phase of a zone. Its fight counter runs even while the game is
// frozen, and the zone clear runs as its subroutine through Seg_Run.
#include "game/flow/seg_13F5B8.h"

#include <array>

#include "game/core/hw.h"
#include "game/core/obj_pool.h"
#include "game/core/ram.h"
#include "game/flow/stage_timeline.h"
#include "game/objects/objects_ram.h"
#include "native/tq_game_ram.h"
#include "native/tq_wrappers.h"

namespace {

constexpr int16_t LAST_STAGE = 7;

// Section 7 of line RAM, one word a line.
constexpr uint32_t LINES = 232;
constexpr uint16_t SECTION7_BOSS = 0xDDDD;

// The boss palette stream of list A: 2 for stages 1-3, 3 for 4-6, 4 for 7.
constexpr uint16_t BOSS_STREAM = 2;
constexpr uint16_t START_FRAMES = 59;  // a DBF count: 60 frames
constexpr uint16_t BOSS_GROUP = EXPLOSION_GROUP_FIRST, BOSS_GROUPS = GROUP_PAIR;

// Each wait PC is where the task yields, and it resumes two bytes later: 0x13F5FE comes back at
// 0x13F600, 0x13F65A at FIGHT.
enum : uint32_t {
    ENTRY = BOSS_PHASE,
    START_WAIT = 0x13F5FE,
    FIGHT_YIELD = 0x13F65A,
    FIGHT = 0x13F65C,
    CLEAR_RETURN = 0x13F69E,
};

title_next_t declined() { return {title_next_t::decline, 0}; }

int16_t stage(native_ctx_t* c) { return s16at(c, RAM_STAGE); }

title_next_t entry(native_ctx_t* c, native_regs_t* r) {
    Obj_ResetGroups(c, BOSS_GROUP, BOSS_GROUPS);
    // One write raises the scene-end bit for the length of the wait and drops a boss-defeated bit
    // left set, which would otherwise keep the fight counter from running.
    wr8(c, RAM_SYS_FLAGS, uint8_t((rd8(c, RAM_SYS_FLAGS) | GAME_FLAG_SCENE_END) & ~GAME_FLAG_BOSS_DEFEATED));
    uint16_t n = BOSS_STREAM;
    if (stage(c) > 3) n++;
    if (stage(c) > 6) n++;
    tq_set_low_word(&r->d[0], n);
    Fx_StartA_Regs(c, r, n & 0xFF);
    return zone_wait(r, START_FRAMES, START_WAIT);
}

title_next_t spawn_boss(native_ctx_t* c, native_regs_t* r) {
    zone_fill_lines(c, HW_LINE_SPRITE_PRIO, SECTION7_BOSS);
    // Undoes the bit that entry raised, now that the wait is over.
    wr8(c, RAM_SYS_FLAGS, rd8(c, RAM_SYS_FLAGS) & ~GAME_FLAG_SCENE_END);
    r->a[0] = BOSS_STARTS;
    const uint16_t zone = rd16(c, RAM_ZONE);
    tq_set_low_word(&r->d[0], zone);
    // The table holds one long per zone, so zone 3 reads BOSS_STARTS + 12. D0 carries the start
    // state into the spawn and then takes its result.
    r->d[0] = rd32(c, BOSS_STARTS + ext_l(uint16_t(zone << 2)));
    r->d[0] = Obj_Spawn(c, r->a[0], r->d[0], BOSS_GROUP, BOSS_GROUPS, 0);
    wr16(c, RAM_ZONE_TIMER, 0);
    return title_yield(FIGHT_YIELD);
}

// Counted every frame, frozen or not, until the boss is defeated.
title_next_t fight(native_ctx_t* c, native_regs_t* r) {
    if (!(rd8(c, RAM_SYS_FLAGS) & GAME_FLAG_BOSS_DEFEATED)) {
        const uint16_t t = uint16_t(rd16(c, RAM_ZONE_TIMER) + 1);
        // A count of 10800 is still stored. 10801 declines before this step has written anything,
        // so the timer in RAM stays at 10800.
        if (int16_t(t) > BOSS_FIGHT_FRAMES_MAX) return declined();
        wr16(c, RAM_ZONE_TIMER, t);
    }
    if (!(rd8(c, RAM_GAME_FLAGS) & GAME_FLAG_SCENE_END)) return title_yield(FIGHT_YIELD);
    // The player loses control before the zone clear starts, and in stage 7 the panel-off bit goes
    // up in the same write.
    uint8_t pf = rd8(c, RAM_PLAYER_FLAGS) | PLAYER_FLAG_CONTROLS_OFF;
    if (stage(c) == LAST_STAGE) pf |= PLAYER_FLAG_PANEL_OFF;
    wr8(c, RAM_PLAYER_FLAGS, pf);
    // The zone clear comes back at CLEAR_RETURN, whose step does nothing but return to the caller
    // of the boss phase.
    return title_call(c, r, ZONE_CLEAR, CLEAR_RETURN);
}

title_next_t step(native_ctx_t* c, native_regs_t* r, uint32_t pc, title_sounds_t*) {
    switch (pc) {
    case ENTRY: return entry(c, r);
    case BOSS_PHASE_START_WOKEN: return zone_waited(c, r, START_WAIT, [&] { return spawn_boss(c, r); });
    case FIGHT: return fight(c, r);
    case CLEAR_RETURN: return title_return(c, r);
    case START_WAIT:
    case FIGHT_YIELD: return title_yield(pc);
    default: return declined();
    }
}

}  // namespace

// The count lives in D7 across the yields, so nothing else may use its low word until the wait
// ends.
title_next_t zone_wait(native_regs_t* r, uint16_t n, uint32_t wait_pc) {
    tq_set_low_word(&r->d[7], n);
    return title_yield(wait_pc);
}

// The test follows the decrement: a count of 59 is over on the 60th call, a count of 0 on the
// first.
bool zone_count_over(uint32_t* reg) {
    tq_set_low_word(reg, *reg - 1);
    return (*reg & 0xFFFF) == 0xFFFF;
}

void zone_fill_lines(native_ctx_t* c, uint32_t table, uint16_t value) {
    const uint32_t t = table + ext_l(rd16(c, RAM_LINE_OFFSET));
    for (uint32_t i = 0; i < LINES; i++) wr16(c, t + 2 * i, value);
}

bool zone_frozen(native_ctx_t* c) { return rd8(c, RAM_GAME_FLAGS) & GAME_FLAG_FROZEN; }

uint32_t Seg_13F5B8(native_ctx_t* c, native_regs_t* regs, uint32_t pc) {
    return title_seg_run(c, regs, pc, *tq_seg_range_of(BOSS_PHASE), step);
}

namespace {

#define POINT(hex) TQ_ROW_SEG(hex, "13F5B8 group", TQ_MASKS_REGS_PC)
// These literals must match the PCs that step handles; a new resume point needs both a case there
// and a row here.
constexpr native_entry_t ROWS[] = {
    POINT(13F5B8), POINT(13F5FE), POINT(13F600), POINT(13F65A), POINT(13F65C), POINT(13F69E),
};
#undef POINT

constexpr tq_seg_group_t SEGS[] = {{BOSS_PHASE, Seg_13F5B8}};

}  // namespace

const tq_native_group_t tq_rows_seg_13F5B8 = {"seg_13F5B8", TQ_SUB_FLOW, ROWS, std::size(ROWS), SEGS, std::size(SEGS)};
