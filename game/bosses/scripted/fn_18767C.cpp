// The initialisers of the scripted bosses. Each waits out its countdown,
// resets the boss block, reads the boss's parameter block in ROM (phase
// table, first phase, palette sources), queues the palettes, fills the
// block words the boss's parts and controller read, sets the hit points and
// their marks, spawns the parts and installs the next state. They differ
// only in data, so one routine runs them all from a record per boss.
#include <array>

#include "game/bosses/scripted/armed_boss.h"
#include "game/bosses/scripted/chain_boss.h"
#include "game/bosses/scripted/fn_18767C.h"
#include "game/bosses/scripted/script_boss.h"
#include "game/bosses/scripted/script_enemy.h"
#include "game/core/hw.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/palette.h"
#include "game/flow/obj_118CF6.h"
#include "native/tq_native_groups.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

int Fn_18767C(native_ctx_t* ctx, native_regs_t* regs);
int Fn_1897D8(native_ctx_t* ctx, native_regs_t* regs);
int Fn_18C946(native_ctx_t* ctx, native_regs_t* regs);
int Fn_18C964(native_ctx_t* ctx, native_regs_t* regs);
int Fn_18F030(native_ctx_t* ctx, native_regs_t* regs);
int Fn_18F04E(native_ctx_t* ctx, native_regs_t* regs);
int Fn_192C8C(native_ctx_t* ctx, native_regs_t* regs);
int Fn_192CAA(native_ctx_t* ctx, native_regs_t* regs);
int Fn_192CC8(native_ctx_t* ctx, native_regs_t* regs);
int Fn_192F02(native_ctx_t* ctx, native_regs_t* regs);
int Obj_18765E_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_18F012_Tick(native_ctx_t* ctx, uint32_t obj);

namespace {

struct Spawn {
    uint32_t handler;
    uint16_t first_group, groups;
    uint32_t param;
};

struct Upload {
    uint16_t offset, count;
};

// Where a boss's start differs from the others. Lists end at their first
// zero entry.
struct BossStart {
    uint32_t self = 0;
    uint32_t block = 0;           // ROM parameter block, 0 for none
    bool reset = false;           // Boss_ResetGlobals
    bool boss_palettes = false;   // Boss_UploadPalettes
    bool arm_scripts = false;     // the block holds the arm script table after the phase table
    bool fade_in = false;         // the block ends with the record of a fade-in to spawn
    Upload from_block[9] = {};    // palettes from the block's sources, in order
    uint32_t own_source = 0;      // one more 32-colour palette from ROM, 0 for none
    uint16_t own_offset = 0;
    void (*block_words)(native_ctx_t*, uint32_t obj) = nullptr;  // the boss's own words
    uint16_t hit_points = 0;      // whole hit points before the rank, 0: left alone
    uint32_t mark_a_steps = 0, mark_b_steps = 0;
    void (*spawn)(native_ctx_t*, native_regs_t*, uint32_t obj) = nullptr;
    uint32_t next = 0;
};

// ---- block words of each boss ---------------------------------------------------------------

void percentages(native_ctx_t* c, uint16_t shot1, uint16_t shot2) {
    wr16(c, SB_PCT_SHOT1, shot1);
    wr16(c, SB_PCT_SHOT2, shot2);
}

void defeat_params(native_ctx_t* c, uint16_t explosions, uint16_t clear) {
    wr16(c, SB_BURST_PARAM, explosions);
    wr16(c, SB_CLEAR_PARAM, clear);
}

void words_18767C(native_ctx_t* c, uint32_t) {
    percentages(c, 10, 20);
    defeat_params(c, 0x4020, 20);
}

// Line RAM of playfield 2's picture, each table from its last line up.
void lines_1897D8(native_ctx_t* c) {
    const uint32_t prio = ScriptBoss_LineTable(c, HW_LINE_PRIO_PF2);
    for (uint32_t i = SB_LINE_WORDS; i-- > 0;) {
        const uint32_t at = prio + 2 * i;
        wr16(c, at, uint16_t((rd16(c, at) & 0x3FFF) | 0x4000));
    }
    const struct {
        uint32_t base;
        uint16_t value;
    } fills[] = {{HW_LINE_SPRITE_PRIO, 0xDDD9}, {HW_LINE_MODES, 0x02BF}, {HW_LINE_BLEND, 0xBBBB}};
    for (const auto& f : fills) {
        const uint32_t t = ScriptBoss_LineTable(c, f.base);
        for (uint32_t i = SB_LINE_WORDS; i-- > 0;) wr16(c, t + 2 * i, f.value);
    }
}

void words_1897D8(native_ctx_t* c, uint32_t obj) {
    wr16(c, obj + SBO_LAST_PATTERN, 0);
    wr16(c, SB_EVENT_REQ, uint16_t(SB_EVENT_INTRO));
    wr8(c, SB_CTL_BITS, rd8(c, SB_CTL_BITS) | SB_CTL_EVENT);
    wr16(c, SB_MOVE_BITS, 0);
    percentages(c, 60, 70);
    defeat_params(c, 0x4020, 16);
    lines_1897D8(c);
}

void words_18C946(native_ctx_t* c, uint32_t obj) {
    wr16(c, obj + SBO_LAST_PATTERN, 0);
    wr16(c, RAM_REFORM_COUNT, 0xFFFF);
    set_bits16(c, SB_ATTACK_BITS, 0x0002);  // the first re-form request
    percentages(c, 50, 50);
    defeat_params(c, 0x4020, 48);
    wr16(c, SB_FLAGS, rd16(c, SB_FLAGS) & ~(uint16_t(SB_FLAG_PHASE_STARTED) << 8));
}

void words_18F030(native_ctx_t* c, uint32_t obj) {
    wr16(c, obj + SBO_LAST_PATTERN, 0xFFFF);
    percentages(c, 80, 50);
    wr16(c, SB_PCT_CONTACT, 40);
    defeat_params(c, 0x2020, 16);
    for (const uint32_t w : {CB_VOLLEY_PATTERN, CB_SPIN_ANGLE, CB_SPIN_SPEED, CB_PIN_INDEX}) wr16(c, w, 0);
    wr16(c, CB_BEND_FWD_COUNT, 0xFFFF);
    set_bits16(c, SB_ATTACK_BITS, 0x0008);
    wr8(c, CB_DECO_TURN, 7);
    wr16(c, CB_PUFF_COUNT, 0);
    wr16(c, SB_FLAGS, rd16(c, SB_FLAGS) & ~(uint16_t(SB_FLAG_PHASE_STARTED) << 8));
}

void words_192C8C(native_ctx_t* c, uint32_t obj) {
    wr16(c, obj + SBO_LAST_PATTERN, 0);
    defeat_params(c, 0x4020, 32);
    wr16(c, obj + OBJ_WORLD_X, uint16_t(-100));
    wr16(c, obj + OBJ_WORLD_Y, uint16_t(-100));
    wr16(c, AB_ARMS_LOST, 0);  // no arm lost yet
    wr16(c, AB_CROWN_PICK, 0xFFFF);
}

// ---- spawns ---------------------------------------------------------------------------------

uint32_t spawn(native_ctx_t* c, uint32_t obj, const Spawn& s) {
    return Obj_Spawn(c, obj, s.handler, s.first_group, s.groups, s.param);
}

constexpr Spawn PARTS_18767C[] = {
    {STATE_PART, 3, 2, 0x188FD2},       {STATE_PART, 3, 2, 0x188FE2},       {STATE_PART, 3, 2, 0x188FC2},
    {STATE_PART, 3, 2, 0x188FF2},       {STATE_RELAY_PART, 3, 2, 0x189002}, {STATE_RELAY_PART, 3, 2, 0x189012},
    {STATE_PART, 3, 2, 0x189032},       {STATE_PART, 3, 2, 0x189022},       {FADE_STATE_START_B, 3, 2, 0x18931E},
    {FADE_STATE_START_B, 3, 2, 0x18932C}, {BOSS_INIT_STATE_COLOUR_CYCLE, 3, 2, 0},    {STATE_PALETTE_RAMP, 3, 2, 0x187B26},
    {STATE_PALETTE_RAMP, 3, 2, 0x187B3A}, {STATE_PALETTE_RAMP, 3, 2, 0x187B4E}, {STATE_PALETTE_RAMP, 3, 2, 0x187B62},
};

void spawn_18767C(native_ctx_t* c, native_regs_t* r, uint32_t obj) {
    for (const Spawn& s : PARTS_18767C) r->d[0] = spawn(c, obj, s);
}

void spawn_1897D8(native_ctx_t* c, native_regs_t* r, uint32_t obj) {
    wr32(c, SB_CORE_PART, Obj_Spawn(c, obj, STATE_PLAYFIELD_PART, EXPLOSION_GROUP_FIRST, GROUP_PAIR, 0));
    for (const uint32_t rec : {0x18C3E8u, 0x18C3F6u, 0x18C404u}) r->d[0] = Obj_Spawn(c, obj, FADE_STATE_START_B, EXPLOSION_GROUP_FIRST, GROUP_PAIR, rec);
    tq_set_low_word(&r->d[1], 0x4000);
}

void spawn_18C946(native_ctx_t* c, native_regs_t* r, uint32_t obj) {
    for (uint32_t k = 0; k < 4; k++) Obj_Spawn(c, obj, FADE_STATE_START_B, EXPLOSION_GROUP_FIRST, GROUP_PAIR, 0x18EDC0 + 14 * k);
    r->d[0] = Obj_Spawn(c, obj, BOSS_INIT_STATE_COLOUR_CYCLE, EXPLOSION_GROUP_FIRST, GROUP_PAIR, 0);
}

void spawn_18F030(native_ctx_t* c, native_regs_t* r, uint32_t obj) {
    Obj_Spawn(c, obj, 0x19090C, ENEMY_GROUP_FIRST + 1, 1, 0);
    Obj_Spawn(c, obj, FADE_STATE_START_B, ENEMY_GROUP_FIRST, GROUP_PAIR, 0x1927AA);
    r->d[0] = Obj_Spawn(c, obj, STATE_PALETTE_RAMP, EXPLOSION_GROUP_FIRST, GROUP_PAIR, 0x1928B8);
}

void spawn_192C8C(native_ctx_t* c, native_regs_t* r, uint32_t obj) {
    for (uint32_t k = 0; k < 9; k++) Obj_Spawn(c, obj, 0x193EE0, EXPLOSION_GROUP_FIRST, GROUP_PAIR, 0x194A40 + 16 * k);
    Obj_Spawn(c, obj, STATE_PART, EXPLOSION_GROUP_FIRST, GROUP_PAIR, 0x1949D0);
    Obj_Spawn(c, obj, STATE_PART, EXPLOSION_GROUP_FIRST, GROUP_PAIR, 0x1949E0);
    r->d[0] = Obj_Spawn(c, obj, 0x1937F2, EXPLOSION_GROUP_FIRST, GROUP_PAIR, 0);
    // The second stage follows on the next frame.
    wr16(c, obj + OBJ_TIMER, 2);
}

void spawn_192F02(native_ctx_t* c, native_regs_t* r, uint32_t obj) {
    for (uint32_t k = 0; k < 5; k++) Obj_Spawn(c, obj, STATE_PART, EXPLOSION_GROUP_FIRST, GROUP_PAIR, 0x1949F0 + 16 * k);
    for (uint32_t n = 6; n-- > 0;) Obj_Spawn(c, obj, 0x194814, EXPLOSION_GROUP_FIRST, GROUP_PAIR, n);
    for (uint32_t k = 0; k < 4; k++) Obj_Spawn(c, obj, FADE_STATE_START_B, EXPLOSION_GROUP_FIRST, GROUP_PAIR, 0x195392 + 14 * k);
    Obj_Spawn(c, obj, STATE_PALETTE_RAMP, EXPLOSION_GROUP_FIRST, GROUP_PAIR, 0x195676);
    r->d[0] = Obj_Spawn(c, obj, STATE_PALETTE_RAMP, EXPLOSION_GROUP_FIRST, GROUP_PAIR, 0x19568A);
    r->d[1] = 0x0000FFFF;
}

// ---- the bosses ------------------------------------------------------------------------------

// The members of one pair or triple differ only in their address and block.
constexpr BossStart at(BossStart s, uint32_t self, uint32_t block) {
    s.self = self;
    s.block = block;
    return s;
}

constexpr BossStart START_18767C{
    .self = 0x18767C, .block = 0x187634, .reset = true, .boss_palettes = true, .fade_in = true,
    .from_block = {{0x6200, 32}, {0x6180, 32}, {0x6380, 32}, {0x6280, 32}},
    .block_words = words_18767C, .hit_points = 400, .mark_a_steps = 2,
    .spawn = spawn_18767C, .next = 0x187938,
};
constexpr BossStart START_1897D8{
    .self = 0x1897D8, .block = 0x189780, .reset = true, .boss_palettes = true,
    .from_block = {{0x7480, 32}, {0x7400, 32}, {0x7E00, 32}, {0x7E80, 32}, {0x7F00, 32}, {0x5D00, 32}, {0x1980, 32},
                   {0x7D00, 32}, {0x1A00, 32}},
    .own_source = 0x01A880, .own_offset = 0x5780,
    .block_words = words_1897D8, .spawn = spawn_1897D8, .next = 0x1899B0,
};
// The re-forming boss gets its hit points from its controller.
constexpr BossStart START_18C946{
    .self = 0x18C946, .block = 0x18C912, .reset = true, .boss_palettes = true,
    .from_block = {{0x5700, 32}, {0x5580, 32}, {0x5600, 16}},
    .own_source = 0x01A880, .own_offset = 0x5780,
    .block_words = words_18C946, .spawn = spawn_18C946, .next = 0x18CAB4,
};
constexpr BossStart START_18C964 = at(START_18C946, 0x18C964, 0x18C924);
constexpr BossStart START_18F030{
    .self = 0x18F030, .block = 0x18EFDE, .reset = true, .boss_palettes = false,
    .from_block = {{0x5E00, 32}, {0x5E80, 32}, {0x5F00, 32}},
    .own_source = 0x019500, .own_offset = 0x6400,
    .block_words = words_18F030, .hit_points = 2000, .mark_a_steps = 5, .mark_b_steps = 1,
    .spawn = spawn_18F030, .next = 0x18F1C2,
};
constexpr BossStart START_18F04E = at(START_18F030, 0x18F04E, 0x18EFF0);
// The object states that start the same two bosses from their first blocks (their
// rows are with each boss's other states).
constexpr BossStart START_18765E = at(START_18767C, 0x18765E, 0x18761A);
constexpr BossStart START_18F012 = at(START_18F030, 0x18F012, 0x18EFCC);
constexpr BossStart START_192C8C{
    .self = 0x192C8C, .block = 0x192C46, .reset = true, .boss_palettes = true, .arm_scripts = true,
    .from_block = {{0x5380, 32}, {0x5300, 32}},
    .block_words = words_192C8C, .hit_points = 1000, .mark_a_steps = 5, .mark_b_steps = 1,
    .spawn = spawn_192C8C, .next = 0x192F02,
};
constexpr BossStart START_192CAA = at(START_192C8C, 0x192CAA, 0x192C58);
constexpr BossStart START_192CC8 = at(START_192C8C, 0x192CC8, 0x192C6A);
// The second stage of the last three adds parts and palettes to the block
// the first stage set up, which it leaves as it is.
constexpr BossStart START_192F02{
    .self = 0x192F02, .own_source = 0x017300, .own_offset = 0x6540, .spawn = spawn_192F02, .next = 0x193096,
};

// The hit points from `whole`.0 raised by the rank; the marks lie whole
// steps of a tenth below.
void hit_points(native_ctx_t* c, uint32_t obj, const BossStart& s) {
    wr32(c, obj + OBJ_HP, uint32_t(s.hit_points) << 16);
    Obj_18495E(c, obj);
    const uint32_t hp = rd32(c, obj + OBJ_HP);
    const uint32_t step = hp / 10;
    wr32(c, SB_HP, hp);
    wr32(c, SB_HP_STEP, step);
    wr32(c, SB_HP_MARK_A, hp - s.mark_a_steps * step);
    wr32(c, SB_HP_MARK_B, hp - s.mark_b_steps * step);
}

int boss_start(native_ctx_t* c, native_regs_t* r, const BossStart& s) {
    const uint32_t obj = r->a[0];
    if (!Timer_Expired(c, obj + OBJ_TIMER)) {
        Obj_SetState(c, obj, s.self);
        return 0;
    }
    if (s.reset) Boss_ResetGlobals(c, obj);
    if (s.boss_palettes) Boss_UploadPalettes(c);
    if (s.block) {
        uint32_t p = s.block;
        wr32(c, obj + SBO_PHASE_TABLE, rd32(c, p));
        p += 4;
        if (s.arm_scripts) {
            wr32(c, AB_ARM_SCRIPTS, rd32(c, p));
            p += 4;
        }
        wr16(c, SB_PHASE, rd16(c, p));
        p += 2;
        wr8(c, SB_FLAGS, rd8(c, SB_FLAGS) & ~SB_FLAG_PHASE_STARTED);
        for (const Upload& u : s.from_block) {
            if (u.count == 0) break;
            Pal_QueueUpload(c, rd32(c, p), u.offset, u.count);
            p += 4;
        }
        if (s.fade_in) {
            Obj_Spawn(c, obj, FADE_STATE_START_A, EXPLOSION_GROUP_FIRST, GROUP_PAIR, rd32(c, p));
            p += 4;
        }
        r->a[1] = p;
    }
    if (s.own_source) Pal_QueueUpload(c, s.own_source, s.own_offset, 32);
    if (s.block_words) s.block_words(c, obj);
    if (s.hit_points) hit_points(c, obj, s);
    s.spawn(c, r, obj);
    Obj_SetState(c, obj, s.next);
    return 0;
}

}  // namespace

int Fn_18767C(native_ctx_t* c, native_regs_t* r) { return boss_start(c, r, START_18767C); }
int Fn_1897D8(native_ctx_t* c, native_regs_t* r) { return boss_start(c, r, START_1897D8); }
int Fn_18C946(native_ctx_t* c, native_regs_t* r) { return boss_start(c, r, START_18C946); }
int Fn_18C964(native_ctx_t* c, native_regs_t* r) { return boss_start(c, r, START_18C964); }
int Fn_18F030(native_ctx_t* c, native_regs_t* r) { return boss_start(c, r, START_18F030); }
int Fn_18F04E(native_ctx_t* c, native_regs_t* r) { return boss_start(c, r, START_18F04E); }
int Fn_192C8C(native_ctx_t* c, native_regs_t* r) { return boss_start(c, r, START_192C8C); }
int Fn_192CAA(native_ctx_t* c, native_regs_t* r) { return boss_start(c, r, START_192CAA); }
int Fn_192CC8(native_ctx_t* c, native_regs_t* r) { return boss_start(c, r, START_192CC8); }
int Fn_192F02(native_ctx_t* c, native_regs_t* r) { return boss_start(c, r, START_192F02); }

namespace {

// The object states keep no registers: the set-up's own run on a copy.
int object_start(native_ctx_t* c, uint32_t obj, const BossStart& s) {
    native_regs_t scratch{};
    scratch.a[0] = obj;
    return boss_start(c, &scratch, s);
}

}  // namespace

int Obj_18765E_Tick(native_ctx_t* c, uint32_t obj) { return object_start(c, obj, START_18765E); }
int Obj_18F012_Tick(native_ctx_t* c, uint32_t obj) { return object_start(c, obj, START_18F012); }

TQ_WRAP_FN(18767C)
TQ_WRAP_FN(1897D8)
TQ_WRAP_FN(18C946)
TQ_WRAP_FN(18C964)
TQ_WRAP_FN(18F030)
TQ_WRAP_FN(18F04E)
TQ_WRAP_FN(192C8C)
TQ_WRAP_FN(192CAA)
TQ_WRAP_FN(192CC8)
TQ_WRAP_FN(192F02)

namespace {

constexpr native_entry_t ROWS[] = {
    TQ_ROW_FN(18767C), TQ_ROW_FN(1897D8), TQ_ROW_FN(18C946), TQ_ROW_FN(18C964), TQ_ROW_FN(18F030),
    TQ_ROW_FN(18F04E), TQ_ROW_FN(192C8C), TQ_ROW_FN(192CAA), TQ_ROW_FN(192CC8), TQ_ROW_FN(192F02),
};

}  // namespace

const tq_native_group_t tq_rows_fn_18767C = {"fn_18767C", TQ_SUB_SCRIPTED, ROWS, std::size(ROWS), nullptr, 0};
