// The nine-armed boss's arms. Each hangs from the boss at its own offset and
// waits at a rest heading; when the boss raises its attack bit and there is
// a player to attack, it runs an attack list script from the boss's table
// with its heading spinning up, then steers back to its rest point and
// swings home. While it can be hurt it throws back the shots that hit it.
// It trails fading copies of its last positions, and when destroyed scores
// 30000 and marks itself lost.
// The trail is kept in a buffer object of its own.
#include <array>

#include "game/bosses/scripted/armed_boss.h"
#include "game/bosses/scripted/boss_phases.h"
#include "game/bosses/scripted/chain_boss.h"
#include "game/bosses/scripted/fn_193D82.h"
#include "game/bosses/scripted/script_boss.h"
#include "game/bosses/scripted/script_enemy.h"
#include "game/core/collision.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/ram.h"
#include "game/core/sounds.h"
#include "game/core/sprite.h"
#include "game/objects/objects_ram.h"
#include "game/objects/objects_rom.h"
#include "native/tq_native_groups.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

int Fn_193D82(native_ctx_t* ctx, native_regs_t* regs);
int Fn_193DB4(native_ctx_t* ctx, native_regs_t* regs);
int Fn_193EE0(native_ctx_t* ctx, native_regs_t* regs);
int Fn_193F22(native_ctx_t* ctx, native_regs_t* regs);
int Fn_193F30(native_ctx_t* ctx, native_regs_t* regs);

namespace {

// Arm fields.
enum : uint32_t {
    ARM_ENTRY = 12,                    // u32 ROM entry; its long at +4 is the arm's definition
    ARM_INDEX = 34,                    // u8 n: attack bit n starts the arm's attack
    ARM_TARGET = OBJ_BEHAVIOUR_TIMER,  // u32 the player attacked, or the rest point (x << 16 | y) on the way back
    ARM_TRAIL = 88,                    // u32 the trail buffer object
    ARM_TRAIL_SLOT = 98,               // u16 this frame's slot, 0..7
    ARM_SPIN = 100,                    // s16 added to the heading each frame
    ARM_SCRIPT_HEADING = 102,          // u16 the heading the list script steers
    ARM_TRAIL_RING = 104,              // u32 the ring in the buffer object
};

// Arm definition.
enum : uint32_t {
    DEF_HP = 0, DEF_ATTACK = 2, DEF_BOX_X = 4, DEF_BOX_Y = 8, DEF_HIT_WORD = 12, DEF_DX = 14, DEF_DY = 16,
    DEF_REST_LIST = 18, DEF_INDEX = 22, DEF_ATTACK_LIST = 24, DEF_HEADING = 28,
};

// The trail ring: 8 slots of {s16 x, s16 y, u16 flip word, u32 frame}.
constexpr uint32_t TRAIL_SLOTS = 8, SLOT_SIZE = 10, RING_AT = 16;
constexpr uint32_t SLOT_X = 0, SLOT_Y = 2, SLOT_FLIP = 4, SLOT_FRAME = 6;
constexpr int16_t SLOT_UNSEEN = -100;
constexpr uint32_t TRAIL_AGES[] = {6, 4, 2};
constexpr uint8_t TRAIL_COLOUR = 2;

// Frame-record lists (animation type 13): 18-byte records {u16 timer, u32
// frame, u16 attribute, u32 box x, u32 box y, s8 dx, s8 dy}, each followed by
// a word: positive the next record, negative hold, 0 then a u32 next list.
constexpr uint16_t TYPE_FRAME_RECORDS = 13, TYPE_TIMED_RECORD = 11;
constexpr uint32_t REC_DX = 16, REC_DY = 17, REC_NEXT = 18, REC_NEXT_LIST = 20, REC_SIZE = 18;

constexpr uint8_t ATTACK_HIT_FLAGS = 20;
constexpr int16_t SPIN_START = 256, SPIN_STEP = 32, SPIN_MAX = 2048;
constexpr int16_t SPIN_REST = 1024, SPIN_BRAKE = 128;
constexpr int16_t RECOIL_X = 5;
constexpr uint8_t HOME_MASK = 0xFC, HOME_BEFORE = 16;
constexpr uint32_t RETURN_SCRIPT = 0x19476C, RETURN_SCRIPT_END = 0x194776;
constexpr uint32_t DEBRIS_PIECES = 4;
constexpr uint32_t VORTEX_SPEED = 1024;

constexpr uint32_t RANK_PER_ARM = 76895;
constexpr uint32_t ARM_POINTS = 30000;

uint32_t definition(native_ctx_t* c, uint32_t arm) { return rd32(c, rd32(c, arm + ARM_ENTRY) + 4); }

// Sounds wait for the end of the frame, after everything that can decline.
struct Sounds {
    int16_t cmds[4] = {};
    uint32_t n = 0;
    void add(int16_t s) { cmds[n++] = s; }
    void play(native_ctx_t* c) const {
        for (uint32_t i = 0; i < n; i++) Sound_PlayHooked(c, cmds[i]);
    }
};

// A1 and D1 as the game's start of animation type t on the list steps at l
// leaves them, h the heading byte.
void start_regs(native_ctx_t* c, native_regs_t* r, uint16_t t, uint32_t l, uint8_t h) {
    const uint32_t o = ((h + 8u) >> 4) & 15, m = ((h + 4u) >> 3) & 31;
    const auto byte_at = [&](uint32_t a) { return extb_l(rd8(c, a)); };
    switch (t) {
    case 0: r->a[1] = l + 6; break;
    case 1: r->a[1] = l + 4 * o; break;
    case 2: r->a[1] = l + 4 * m; break;
    case 3: r->a[1] = l + 14; break;
    case 4: r->a[1] = l + 12 * o + 12; break;
    case 5: r->a[1] = l + 14; r->d[1] = byte_at(l + 15); break;
    case 6: r->a[1] = l + 14 * o + 12; r->d[1] = byte_at(l + 14 * o + 13); break;
    case 7: r->a[1] = l + 14 * m + 12; r->d[1] = byte_at(l + 14 * m + 13); break;
    case 8: r->a[1] = l + 8; break;
    case 9: r->a[1] = l + 6 * o + 6; break;
    case 10: r->a[1] = l + 6 * m + 6; break;
    case 11: r->a[1] = l + 16; break;
    case 12: r->a[1] = l + 14 * o + 12; break;
    case 13: r->a[1] = l + 16; r->d[1] = byte_at(l + 17); break;
    case 14: {
        const uint32_t at = l + ((h + 8u) & 0xF0);
        r->a[1] = at + 14;
        r->d[1] = byte_at(at + 15);
        break;
    }
    case 15: r->a[1] = l + 16 * m + 14; r->d[1] = byte_at(l + 16 * m + 15); break;
    default: {
        const int8_t tilt = int8_t(uint8_t(h - 32));
        const uint32_t j = tilt < 0 ? 0 : tilt > 64 ? 16 : ((h - 30u) >> 2) & 31;
        r->a[1] = l + 6 + 6 * j;
        break;
    }
    }
}

void swap_headings(native_ctx_t* c, uint32_t arm) {
    const uint16_t h = rd16(c, arm + OBJ_ANGLE);
    wr16(c, arm + OBJ_ANGLE, rd16(c, arm + ARM_SCRIPT_HEADING));
    wr16(c, arm + ARM_SCRIPT_HEADING, h);
}

// The list script steers its own heading word.
int run_script(native_ctx_t* c, uint32_t arm) {
    swap_headings(c, arm);
    const int stepped = script10_local(c, arm);
    swap_headings(c, arm);
    return stepped;
}

void sprite_at_anchor(native_ctx_t* c, uint32_t arm) {
    wr16(c, arm + OBJ_X, rd16(c, arm + OBJ_WORLD_X));
    wr16(c, arm + OBJ_Y, rd16(c, arm + OBJ_WORLD_Y));
}

void turn(native_ctx_t* c, uint32_t arm) {
    wr16(c, arm + OBJ_ANGLE, uint16_t(rd16(c, arm + OBJ_ANGLE) + rd16(c, arm + ARM_SPIN)));
}

void debris(native_ctx_t* c, uint32_t arm, uint16_t spread_from) {
    for (uint32_t i = 0; i < DEBRIS_PIECES; i++)
        Obj_Spawn(c, arm, STATE_FLUNG_DEBRIS, ENEMY_GROUP_FIRST, GROUP_PAIR, uint8_t(Obj_RandRange(c, 16) - spread_from));
}

bool attack_bit(native_ctx_t* c, uint8_t n) {
    return (rd8(c, ab_bit_byte(SB_ATTACK_BITS, n)) & ab_bit_mask(n)) != 0;
}

// Destroyed: the points, the arm marked lost, the death sequence, and the
// boss told of it unless an attack was under way.
void destroyed(native_ctx_t* c, native_regs_t* r, uint32_t arm, Sounds* sounds) {
    BossPhase_Award(c, r, arm, ARM_POINTS);
    wr32(c, RAM_RANK_AUX, rd32(c, RAM_RANK_AUX) + RANK_PER_ARM);
    const uint8_t n = rd8(c, arm + ARM_INDEX);
    const uint32_t lost = ab_bit_byte(AB_ARMS_LOST, n);
    wr8(c, lost, rd8(c, lost) | ab_bit_mask(n));
    r->d[0] = Obj_Spawn(c, arm, STATE_DEATH_PIECE, EXPLOSION_GROUP_FIRST, GROUP_PAIR, 0);
    sounds->add(SOUND_EXPLOSION);
    if (int32_t(rd32(c, arm + OBJ_SCRIPT)) < 1) {
        wr8(c, SB_FLAGS, rd8(c, SB_FLAGS) | SB_FLAG_DEFEAT_REPORTED);
        wr16(c, SB_LAST_HIT_KIND, rd16(c, arm + SBO_HIT_WORD));
        wr32(c, SB_LAST_HITTER, rd32(c, arm + OBJ_HIT_PARTNER));
    }
    Obj_Free(c, rd32(c, arm + ARM_TRAIL));
    Obj_Free(c, arm);
}

// Attacking: the first frame starts the attack from the table; each frame
// the script runs unless a hit pushes the arm back, and the spin grows.
// 1, or 0 when there is no player to attack, -1 to decline.
int attack(native_ctx_t* c, uint32_t arm, uint32_t def, Sounds* sounds) {
    if (int32_t(rd32(c, arm + OBJ_SCRIPT)) < 1) {
        const uint32_t target = rd32(c, RAM_TARGET_PLAYER);
        wr32(c, arm + ARM_TARGET, target);
        if (target == 0) return 0;
        if (ScriptBoss_StartFrameList(c, arm, rd32(c, def + DEF_ATTACK_LIST)) < 0) return -1;
        wr16(c, arm + OBJ_ANGLE, rd16(c, def + DEF_HEADING));
        wr8(c, arm + OBJ_COLL_FLAGS, ATTACK_HIT_FLAGS);
        wr16(c, arm + ARM_SPIN, uint16_t(SPIN_START));
        const uint8_t n = rd8(c, arm + ARM_INDEX);
        ScriptBoss_BeginScript(c, arm, rd32(c, rd32(c, AB_ARM_SCRIPTS) + 4 * n));
        sounds->add(SOUND_RELEASE);
        debris(c, arm, 128);
    }
    if (rd8(c, arm + OBJ_HIT_BY) != 0) {
        // A hit knocks the arm back instead of its script step.
        wr16(c, arm + OBJ_WORLD_X, uint16_t(rd16(c, arm + OBJ_WORLD_X) + RECOIL_X));
        wr16(c, arm + OBJ_WORLD_Y, uint16_t(rd16(c, arm + OBJ_WORLD_Y) + Obj_RandRange(c, 5)));
    } else if (run_script(c, arm) < 0) {
        return -1;
    }
    sprite_at_anchor(c, arm);
    ScriptBoss_VortexReaction(c, arm, VORTEX_SPEED);
    const int16_t spin = s16at(c, arm + ARM_SPIN);
    wr16(c, arm + ARM_SPIN, uint16_t(spin <= SPIN_MAX - 1 ? spin + SPIN_STEP : SPIN_MAX));
    turn(c, arm);
    if (s16at(c, SB_PHASE) != 0 && (rd16(c, RAM_GAME_FRAME) & 0x1F) == 0) sounds->add(SOUND_AIM);
    return 1;
}

// Not attacking: a script still running is replaced by the way back to the
// rest point; with none, the arm swings until its heading is home and then
// takes up its rest list.
int rest(native_ctx_t* c, uint32_t arm, uint32_t def, Sounds* sounds) {
    const int32_t script = int32_t(rd32(c, arm + OBJ_SCRIPT));
    if (script < 0) {
        if (rd16(c, arm + OBJ_ANIM_TYPE) != TYPE_FRAME_RECORDS) {
            const int16_t spin = s16at(c, arm + ARM_SPIN);
            const uint8_t home = uint8_t(rd8(c, def + DEF_HEADING) - HOME_BEFORE) & HOME_MASK;
            if (spin > SPIN_REST || (rd8(c, arm + OBJ_ANGLE) & HOME_MASK) != home) {
                wr16(c, arm + ARM_SPIN, uint16_t(spin >= SPIN_REST + 1 ? spin - SPIN_BRAKE : SPIN_REST));
                turn(c, arm);
            } else {
                if (ScriptBoss_StartFrameList(c, arm, rd32(c, def + DEF_REST_LIST)) < 0) return -1;
                wr8(c, arm + OBJ_COLL_FLAGS, rd8(c, def + DEF_HIT_WORD));
                sounds->add(SOUND_RELEASE);
                debris(c, arm, 0);
            }
        }
        ScriptBoss_FollowParent(c, arm);
        return 0;
    }
    if (uint32_t(script) < RETURN_SCRIPT_END) ScriptBoss_BeginScript(c, arm, RETURN_SCRIPT);
    const uint32_t boss = rd32(c, arm + OBJ_PARENT);
    const uint16_t x = uint16_t(rd16(c, boss + OBJ_WORLD_X) + rd16(c, arm + OBJ_REL_X));
    const uint16_t y = uint16_t(rd16(c, boss + OBJ_WORLD_Y) + rd16(c, arm + OBJ_REL_Y));
    wr32(c, arm + ARM_TARGET, uint32_t(x) << 16 | y);
    if (run_script(c, arm) < 0) return -1;
    sprite_at_anchor(c, arm);
    ScriptBoss_VortexReaction(c, arm, VORTEX_SPEED);
    turn(c, arm);
    return 0;
}

// One frame of a frame-record list: a record whose time is up hands on to
// the next record or list (which shows itself at once), or holds.
int step_records(native_ctx_t* c, uint32_t arm) {
    const int16_t t = s16at(c, arm + OBJ_ANIM_TIMER);
    const uint32_t rec = rd32(c, arm + OBJ_ANIM_LIST);
    if (t > 0) wr16(c, arm + OBJ_ANIM_TIMER, uint16_t(t - 1));
    const int16_t next = s16at(c, rec + REC_NEXT);
    if (t == 0 && next >= 0) {
        if (next > 0) {
            wr32(c, arm + OBJ_ANIM_LIST, rec + REC_SIZE);
            anim13_init(c, arm);
        } else if (ScriptBoss_StartFrameList(c, arm, rd32(c, rec + REC_NEXT_LIST)) < 0) {
            return -1;
        }
        wr16(c, arm + OBJ_ANIM_TIMER, uint16_t(rd16(c, arm + OBJ_ANIM_TIMER) - 1));
        return 0;
    }
    wr16(c, arm + OBJ_X, uint16_t(rd16(c, arm + OBJ_X) + s8at(c, rec + REC_DX)));
    wr16(c, arm + OBJ_Y, uint16_t(rd16(c, arm + OBJ_Y) + s8at(c, rec + REC_DY)));
    return 0;
}

uint32_t trail_slot(native_ctx_t* c, uint32_t arm, uint32_t age) {
    const uint32_t k = (rd16(c, arm + ARM_TRAIL_SLOT) - age) & (TRAIL_SLOTS - 1);
    return rd32(c, arm + ARM_TRAIL_RING) + SLOT_SIZE * k;
}

void load_slot(native_ctx_t* c, uint32_t arm, uint32_t slot) {
    wr16(c, arm + OBJ_X, rd16(c, slot + SLOT_X));
    wr16(c, arm + OBJ_Y, rd16(c, slot + SLOT_Y));
    wr16(c, arm + OBJ_FLIP, rd16(c, slot + SLOT_FLIP));
    wr32(c, arm + OBJ_FRAME, rd32(c, slot + SLOT_FRAME));
}

// The arm and, but for frame-record lists, its fading trail behind it.
int draw(native_ctx_t* c, native_regs_t* r, uint32_t arm, Sounds* sounds) {
    if (rd16(c, arm + OBJ_ANIM_TYPE) == TYPE_FRAME_RECORDS) {
        ArmedBoss_PartColour(c, arm);
        return Obj_DrawSprite_Regs(c, r, arm);
    }
    if (ChainBoss_Deflect(c, arm)) sounds->add(SOUND_DEFLECT);
    for (const uint32_t age : TRAIL_AGES) {
        load_slot(c, arm, trail_slot(c, arm, age));
        wr8(c, arm + OBJ_COLOUR, TRAIL_COLOUR);
        if (Obj_DrawSprite_Regs(c, r, arm) < 0) return -1;
    }
    load_slot(c, arm, trail_slot(c, arm, 0));
    wr8(c, arm + OBJ_COLOUR, rd8(c, arm + OBJ_HIT_BY) != 0 ? 6 : 0);
    wr8(c, arm + OBJ_HIT_BY, 0);
    if (Obj_DrawSprite_Regs(c, r, arm) < 0) return -1;
    tq_set_low_word(&r->d[0], 0xFFFF);
    return 0;
}

}  // namespace

int Fn_193D82(native_ctx_t* c, native_regs_t* r) {
    const uint32_t buffer = r->a[0];
    const uint32_t arm = rd32(c, buffer + OBJ_PARENT);
    wr32(c, arm + ARM_TRAIL_RING, buffer + RING_AT);
    wr16(c, arm + ARM_TRAIL_SLOT, 0);
    for (uint32_t k = 0; k < TRAIL_SLOTS; k++) {
        const uint32_t slot = buffer + RING_AT + SLOT_SIZE * k;
        wr16(c, slot + SLOT_X, uint16_t(SLOT_UNSEEN));
        wr16(c, slot + SLOT_Y, uint16_t(SLOT_UNSEEN));
        wr16(c, slot + SLOT_FLIP, 0);
        wr32(c, slot + SLOT_FRAME, ROM_FRAME_BLANK);
    }
    Obj_SetState(c, buffer, AB_ARM_STATE_TRAIL_IDLE);
    tq_set_low_word(&r->d[0], 0xFFFF);
    r->a[1] = buffer + RING_AT + SLOT_SIZE * TRAIL_SLOTS;
    return 0;
}

int Fn_193DB4(native_ctx_t* c, native_regs_t* r) {
    Obj_SetState(c, r->a[0], AB_ARM_STATE_TRAIL_IDLE);
    return 0;
}

int Fn_193EE0(native_ctx_t* c, native_regs_t* r) {
    const uint32_t arm = r->a[0];
    const uint32_t def = definition(c, arm);
    const uint32_t rest_list = rd32(c, def + DEF_REST_LIST);
    const uint16_t type = rd16(c, rest_list);
    if (type > 16) return -1;

    wr32(c, arm + OBJ_HP, 0);
    wr32(c, arm + OBJ_ATTACK, 0);
    for (const uint32_t f : {uint32_t(OBJ_FLIP), uint32_t(OBJ_ZOOM), uint32_t(ARM_INDEX)}) wr16(c, arm + f, 0);
    wr32(c, arm + ARM_TARGET, 0xFFFFFFFF);
    wr16(c, arm + OBJ_HP, rd16(c, def + DEF_HP));
    wr16(c, arm + OBJ_ATTACK, rd16(c, def + DEF_ATTACK));
    wr32(c, arm + OBJ_BOX_LEFT, rd32(c, def + DEF_BOX_X));
    wr32(c, arm + OBJ_BOX_TOP, rd32(c, def + DEF_BOX_Y));
    wr16(c, arm + SBO_HIT_WORD, rd16(c, def + DEF_HIT_WORD));
    wr16(c, arm + OBJ_REL_X, rd16(c, def + DEF_DX));
    wr16(c, arm + OBJ_REL_Y, rd16(c, def + DEF_DY));
    wr16(c, arm + OBJ_ANIM_TYPE, type);
    wr32(c, arm + OBJ_ANIM_LIST, rest_list + 2);
    int started = 0;
    if (type == TYPE_FRAME_RECORDS) anim13_init(c, arm);
    else if (type == TYPE_TIMED_RECORD) started = Obj_179588_Tick(c, arm);
    else started = Obj_AnimInit(c, arm, type);
    if (started < 0) return -1;
    start_regs(c, r, type, rest_list + 2, rd8(c, arm + OBJ_ANGLE));

    Obj_18495E(c, arm);
    wr16(c, arm + ARM_INDEX, rd16(c, def + DEF_INDEX));
    r->a[2] = def + DEF_ATTACK_LIST;
    wr32(c, arm + OBJ_SCRIPT, SCRIPT_ENDED);
    r->d[0] = Obj_Spawn(c, arm, AB_ARM_STATE_TRAIL, EXPLOSION_GROUP_FIRST, GROUP_PAIR, 0);
    wr32(c, arm + ARM_TRAIL, r->d[0]);
    wr16(c, arm + OBJ_TIMER, 1);
    Obj_SetState(c, arm, AB_ARM_STATE_WAIT);
    return 0;
}

int Fn_193F22(native_ctx_t* c, native_regs_t* r) {
    const uint32_t arm = r->a[0];
    const uint16_t t = uint16_t(rd16(c, arm + OBJ_TIMER) - 1);
    wr16(c, arm + OBJ_TIMER, t);
    Obj_SetState(c, arm, t != 0 ? AB_ARM_STATE_WAIT : AB_ARM_STATE_ARM);
    return 0;
}

int Fn_193F30(native_ctx_t* c, native_regs_t* r) {
    const uint32_t arm = r->a[0];
    Sounds sounds;
    if (s16at(c, SB_PHASE) == SB_PHASE_END) {
        Obj_Free(c, rd32(c, arm + ARM_TRAIL));
        Obj_Free(c, arm);
        return 0;
    }
    if (s16at(c, arm + OBJ_HP) < 1) {
        destroyed(c, r, arm, &sounds);
        sounds.play(c);
        return 0;
    }
    const uint32_t def = definition(c, arm);
    int attacking = 0;
    if (attack_bit(c, rd8(c, arm + ARM_INDEX))) attacking = attack(c, arm, def, &sounds);
    if (attacking < 0) return -1;
    if (attacking == 0 && rest(c, arm, def, &sounds) < 0) return -1;

    if (!(rd8(c, SB_CTL_BITS) & SB_CTL_SCRIPTED)) {
        ScriptEnemy_AppendUnguarded(c, COLL_TARGET_END, arm);
        ScriptEnemy_AppendUnguarded(c, COLL_HAZARD_END, arm);
    }
    if (rd8(c, arm + OBJ_COLL_FLAGS) & 0x02) {
        if (rd8(c, arm + OBJ_HIT_BY) != 0 && Obj_RandRange(c, 5) == 0) {
            // The chain's point rule: any point the frame shows, even one pixel left of the anchor.
            int16_t x, y;
            if (ScriptBoss_HitPoint(c, arm, &x, &y))
                Obj_Spawn(c, arm, OBJ_STATE_SPARK, ENEMY_GROUP_FIRST, GROUP_PAIR, ScriptBoss_FromAnchor(c, arm, x, y));
        }
        // An armoured arm forgets its hit here: a shot that strikes armour
        // already bursts back with its own bounce sound, so only an arm that
        // takes damage throws the shot back itself and flashes below.
        wr8(c, arm + OBJ_HIT_BY, 0);
    }

    if (rd16(c, arm + OBJ_ANIM_TYPE) == TYPE_FRAME_RECORDS) {
        if (step_records(c, arm) < 0) return -1;
    } else if (Obj_AnimTick(c, arm, rd16(c, arm + OBJ_ANIM_TYPE)) < 0) {
        return -1;
    }
    sprite_centre(c, arm);

    const uint16_t k = uint16_t((rd16(c, arm + ARM_TRAIL_SLOT) + 1) & (TRAIL_SLOTS - 1));
    wr16(c, arm + ARM_TRAIL_SLOT, k);
    const uint32_t slot = trail_slot(c, arm, 0);
    wr16(c, slot + SLOT_X, rd16(c, arm + OBJ_X));
    wr16(c, slot + SLOT_Y, rd16(c, arm + OBJ_Y));
    wr16(c, slot + SLOT_FLIP, rd16(c, arm + OBJ_FLIP));
    wr32(c, slot + SLOT_FRAME, rd32(c, arm + OBJ_FRAME));

    if (draw(c, r, arm, &sounds) < 0) return -1;
    Obj_SetState(c, arm, AB_ARM_STATE_ARM);
    sounds.play(c);
    return 0;
}

TQ_WRAP_FN(193D82)
TQ_WRAP_FN(193DB4)
TQ_WRAP_FN(193EE0)
TQ_WRAP_FN(193F22)
TQ_WRAP_FN(193F30)

namespace {

constexpr native_entry_t ROWS[] = {
    TQ_ROW_FN(193D82), TQ_ROW_FN(193DB4), TQ_ROW_FN(193EE0), TQ_ROW_FN(193F22), TQ_ROW_FN(193F30),
};

}  // namespace

const tq_native_group_t tq_rows_fn_193D82 = {"fn_193D82", TQ_SUB_SCRIPTED, ROWS, std::size(ROWS), nullptr, 0};
