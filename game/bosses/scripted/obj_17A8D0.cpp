// The parts of the part-class boss: gun turrets, launchers, hatches, armour
// plates and a shutter, each a part object described by a ROM descriptor
// {start routine, data record, class routine}. Two states carry them all:
// one for parts that pass the damage they take on to the boss body, one for
// parts with hit points of their own. Both ride on the body, mirror
// themselves when the boss turns round for its second form, take the body's
// colour and can only be hit while no scripted phase runs; the class routine
// decides what the part does on top of that.
#include <array>

#include "game/bosses/scripted/obj_17A8D0.h"
#include "game/bosses/scripted/script_boss.h"
#include "game/core/collision.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/obj_script10.h"
#include "game/core/ram.h"
#include "game/core/sprite.h"
#include "game/objects/objects_ram.h"
#include "game/objects/objects_rom.h"
#include "native/tq_game_ram.h"
#include "native/tq_native_groups.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

int Obj_17A8D0_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_17A8E0_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_17AAEE_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_17AAFE_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_17ABC8_Tick(native_ctx_t* ctx, uint32_t obj);

namespace {

constexpr uint32_t SHOT_BURST = 0x17E000, SHOT_FAN = 0x184170, SHOT_HEAVY = 0x17E4F0;
constexpr uint32_t SHOT_HATCH_A = 0x17E188, SHOT_HATCH_B = 0x17E33C;

// The descriptor (+12) and the data record it names.
enum : uint32_t { D_START = 0, D_DATA = 4, D_CLASS = 8 };
enum : uint32_t { R_REL_X = 14, R_REL_Y = 16, R_ANIM = 18, R_ATTR = 22 };
constexpr uint32_t START_PLAIN = 0x188DE6, START_DOUBLE = 0x188DFE;
constexpr uint32_t DOUBLE_ANIM = 0x189316;

// Fields of a part.
constexpr uint32_t AIM_TARGET = OBJ_BEHAVIOUR_TIMER;     // u32 player record the fan aims at
constexpr uint32_t BOX_X_PLAIN = 88;    // u32 box left/right before mirroring
constexpr uint32_t SWEEP = 98;          // u16: the fan's step in the high byte; the plates' timer
constexpr uint32_t BURST_LEFT = 100;    // s16
constexpr uint32_t BOX_Y_PLAIN = 104;   // u32 box top/bottom
constexpr uint8_t ARMOURED = 0x02;      // of the collision byte +52

// attack_bits and ctl_bits as the parts read them.
enum : uint8_t {
    ATK_HATCH_OPEN = 0x01, ATK_HEAVY = 0x02, ATK_LAUNCH = 0x04, ATK_BURST = 0x08, ATK_FAN = 0x10,
    ATK_SHUTTER = 0x20, ATK_SHUTTER_SHUT = 0x40, ATK_PLATES = 0x80,
};
enum : uint8_t { CTL_SECOND_FORM = 0x02, CTL_PLATES_SHOWN = 0x04, CTL_HATCH_KIND = 0x40, CTL_VOLLEY = 0x80 };

constexpr uint32_t ANIM_SHUTTER_SHUT = 0x1892AE, ANIM_SHUTTER_OPEN = 0x189292;
constexpr uint32_t BURST_PARAMS = 0x188880, BURST_PARAMS_MIRRORED = 0x188888;
constexpr uint16_t BURST_FRAMES = 20;
constexpr uint16_t PLATE_FRAMES = 40;
constexpr uint8_t FAN_WIDEST = 23;

// Frame-to-box tables: 12-byte rows {u32 frame, u32 box left/right, u32 box top/bottom}.
struct BoxTable {
    uint32_t at, rows;
};
constexpr BoxTable BOXES_HATCH_A{0x188B5C, 13}, BOXES_HATCH_B{0x188BF8, 10}, BOXES_PLATE_A{0x188C70, 6};
// Hatch tables: {frame A, frame B, animation A, animation B, shot list, mirrored shot list}.
enum : uint32_t { H_FRAME_A = 0, H_FRAME_B = 4, H_ANIM_A = 8, H_ANIM_B = 12, H_SHOTS = 16, H_SHOTS_MIRRORED = 20 };
constexpr uint32_t HATCH_A = 0x188AB0, HATCH_B = 0x188AC8;
constexpr uint32_t HATCH_SHOTS = 6;

enum class PartClass { turret, plate, launcher, hatch_a, hatch_b, shutter, attack_plate_a, attack_plate_b };
struct ClassRow {
    uint32_t routine;
    PartClass cls;
};
constexpr ClassRow CLASSES[] = {
    {0x188758, PartClass::turret},  {0x188890, PartClass::plate},   {0x18890A, PartClass::launcher},
    {0x1889BA, PartClass::hatch_a}, {0x1889D2, PartClass::hatch_b}, {0x188CB8, PartClass::shutter},
    {0x188E78, PartClass::attack_plate_a}, {0x188E84, PartClass::attack_plate_b},
};

uint32_t descriptor(native_ctx_t* c, uint32_t obj, uint32_t field) { return rd32(c, rd32(c, obj + OBJ_PARAM) + field); }
uint32_t record(native_ctx_t* c, uint32_t obj) { return descriptor(c, obj, D_DATA); }
uint32_t frame(native_ctx_t* c, uint32_t obj) { return rd32(c, obj + OBJ_FRAME); }

bool part_class(native_ctx_t* c, uint32_t obj, PartClass* out) {
    const uint32_t routine = descriptor(c, obj, D_CLASS);
    for (const ClassRow& row : CLASSES)
        if (row.routine == routine) {
            *out = row.cls;
            return true;
        }
    return false;
}

uint8_t attack_bits(native_ctx_t* c) { return rd8(c, SB_ATTACK_BITS); }
uint8_t ctl_bits(native_ctx_t* c) { return rd8(c, SB_CTL_BITS); }
bool second_form(native_ctx_t* c) { return ctl_bits(c) & CTL_SECOND_FORM; }
bool anim_ended(native_ctx_t* c, uint32_t obj) { return s16at(c, obj + OBJ_ANIM_TIMER) < 0; }
bool every_kth_frame(native_ctx_t* c, uint16_t k) { return k == 0 || rd16(c, RAM_GAME_FRAME) % k == 0; }
// The turret's and the launcher's interval: (384 - rank) >> 5, every frame at 0.
bool rank_tick32(native_ctx_t* c) { return every_kth_frame(c, uint16_t(384 - rd16(c, RAM_RANK_WORD)) >> 5); }

void shot(native_ctx_t* c, uint32_t obj, uint32_t state, uint32_t param) { Obj_Spawn(c, obj, state, SHOT_GROUP_FIRST, GROUP_PAIR, param); }

// Follows the body: anchor and sprite at its anchor plus the offsets, then
// the sprite moved from the frame's centre to its corner.
void follow_and_centre(native_ctx_t* c, uint32_t obj) {
    ScriptBoss_FollowParent(c, obj);
    sprite_centre(c, obj);
}

// ---- steps every class ends with ---------------------------------------------------

// The offsets, attribute and box of the record, turned round for the
// second form about the frame's width.
void mirror(native_ctx_t* c, uint32_t obj) {
    const uint32_t rec = record(c, obj);
    int16_t rel_x = s16at(c, rec + R_REL_X);
    wr16(c, obj + OBJ_REL_Y, rd16(c, rec + R_REL_Y));
    wr8(c, obj + OBJ_FLIP, rd8(c, rec + R_ATTR));
    wr32(c, obj + OBJ_BOX_LEFT, rd32(c, obj + BOX_X_PLAIN));
    wr32(c, obj + OBJ_BOX_TOP, rd32(c, obj + BOX_Y_PLAIN));
    if (second_form(c)) {
        wr8(c, obj + OBJ_FLIP, rd8(c, obj + OBJ_FLIP) ^ 0x01);
        const int16_t width = int16_t(16 * rd16(c, frame(c, obj) + 2));
        const int16_t left = s16at(c, obj + BOX_X_PLAIN), right = s16at(c, obj + BOX_X_PLAIN + 2);
        wr16(c, obj + OBJ_BOX_LEFT, uint16_t(width - right - 1));
        wr16(c, obj + OBJ_BOX_RIGHT, uint16_t(width - left - 1));
        rel_x = int16_t(16 - rel_x);
    }
    wr16(c, obj + OBJ_REL_X, uint16_t(rel_x));
    follow_and_centre(c, obj);
}

// Out of sight: no box, no offsets, the blank frame.
void hide(native_ctx_t* c, uint32_t obj) {
    wr32(c, obj + OBJ_BOX_LEFT, 0);
    wr32(c, obj + OBJ_BOX_TOP, 0);
    wr16(c, obj + OBJ_REL_X, 0);
    wr16(c, obj + OBJ_REL_Y, 0);
    wr32(c, obj + OBJ_FRAME, ROM_FRAME_BLANK);
    ScriptBoss_FollowParent(c, obj);
}

int restart_anim(native_ctx_t* c, uint32_t obj) { return ScriptBoss_StartAnim(c, obj, rd32(c, record(c, obj) + R_ANIM)); }

// Hidden while the attack plates are shown; back with its animation after.
int tail(native_ctx_t* c, uint32_t obj) {
    if (ctl_bits(c) & CTL_PLATES_SHOWN) {
        hide(c, obj);
        return 0;
    }
    if (frame(c, obj) == ROM_FRAME_BLANK && restart_anim(c, obj) < 0) return -1;
    mirror(c, obj);
    return 0;
}

// The other way round: shown only with the plates, for PLATE_FRAMES from
// each request.
int attack_plate(native_ctx_t* c, uint32_t obj) {
    if (!(ctl_bits(c) & CTL_PLATES_SHOWN)) {
        hide(c, obj);
        return 0;
    }
    if (attack_bits(c) & ATK_PLATES) {
        if (restart_anim(c, obj) < 0) return -1;
        wr16(c, obj + SWEEP, PLATE_FRAMES);
    }
    mirror(c, obj);
    const int16_t left = int16_t(rd16(c, obj + SWEEP) - 1);
    wr16(c, obj + SWEEP, uint16_t(left));
    if (left < 0 && rd32(c, obj + OBJ_PARAM) == PCB_PARTS_LONE_PLATE) wr8(c, SB_CTL_BITS, ctl_bits(c) & ~CTL_PLATES_SHOWN);
    return 0;
}

// The unmirrored box that goes with the current frame. Without a row for it
// the search ends on the two longs just past the table.
void box_for_frame(native_ctx_t* c, uint32_t obj, const BoxTable& t) {
    const uint32_t f = frame(c, obj);
    uint32_t row = t.at;
    uint32_t n = 0;
    for (; n < t.rows && rd32(c, row) != f; n++) row += 12;
    const uint32_t box = n < t.rows ? row + 4 : row;
    wr32(c, obj + BOX_X_PLAIN, rd32(c, box));
    wr32(c, obj + BOX_Y_PLAIN, rd32(c, box + 4));
}

// Now and then a puff of smoke somewhere on a damaged part.
void smoke(native_ctx_t* c, uint32_t obj) {
    if (Obj_RandRange(c, 20) != 0) return;
    const uint32_t state = (rd8(c, RAM_RNG_SEED) & 0x01) ? STATE_PIECE_BURST : PCB_PARTS_STATE_SMOKE_B;
    const uint16_t dx = uint16_t(Obj_RandRange(c, 16));
    const uint16_t dy = uint16_t(Obj_RandRange(c, 16));
    Obj_Spawn(c, obj, state, EXPLOSION_GROUP_FIRST, GROUP_PAIR, uint32_t(dx) << 16 | dy);
}

// ---- the classes -------------------------------------------------------------------

void turret_burst(native_ctx_t* c, uint32_t obj) {
    if (attack_bits(c) & ATK_BURST) {
        if (!Timer_WentNegative(c, obj + BURST_LEFT)) {
            if (rank_tick32(c)) {
                const uint32_t params = second_form(c) ? BURST_PARAMS_MIRRORED : BURST_PARAMS;
                shot(c, obj, SHOT_BURST, rd32(c, params));
                shot(c, obj, SHOT_BURST, rd32(c, params + 4));
            }
            return;
        }
    }
    clear_bits(c, SB_ATTACK_BITS, ATK_BURST);
    wr16(c, obj + BURST_LEFT, BURST_FRAMES);
}

// The fan opens one angle step a frame around the aim and fires a pair on
// every fourth step; between fans the turret keeps aiming at the player.
void turret_fan(native_ctx_t* c, uint32_t obj) {
    if (attack_bits(c) & ATK_FAN) {
        const uint16_t sweep = uint16_t(rd16(c, obj + SWEEP) + 0x100);
        wr16(c, obj + SWEEP, sweep);
        const uint8_t s = uint8_t(sweep >> 8);
        if (s <= FAN_WIDEST && rd32(c, obj + AIM_TARGET) != 0) {
            if ((s & 3) == 0) {
                const uint8_t aim = rd8(c, obj + OBJ_ANGLE);
                const uint32_t high = second_form(c) ? 0x03FC0000 : 0xFCFC0000;
                shot(c, obj, SHOT_FAN, high | uint8_t(aim + s));
                shot(c, obj, SHOT_FAN, high | uint8_t(aim - s - 1));
            }
            return;
        }
    }
    clear_bits(c, SB_ATTACK_BITS, ATK_FAN);
    wr16(c, obj + SWEEP, 0);
    const uint32_t player = rd32(c, RAM_TARGET_PLAYER);
    wr32(c, obj + AIM_TARGET, player);
    const int16_t dx = int16_t(rd16(c, player + OBJ_X) + 24 - rd16(c, obj + OBJ_WORLD_X));
    const int16_t dy = int16_t(rd16(c, player + OBJ_Y) + 16 - rd16(c, obj + OBJ_WORLD_Y));
    wr8(c, obj + OBJ_ANGLE, uint8_t(Obj_Atan2(c, dx, dy)));
}

int launcher(native_ctx_t* c, uint32_t obj) {
    const bool mirrored = second_form(c);
    if ((attack_bits(c) & ATK_LAUNCH) && rank_tick32(c)) {
        const uint8_t angle = uint8_t(Obj_RandRange(c, 8) - (mirrored ? 128 : 0));
        shot(c, obj, STATE_LAUNCH, (mirrored ? 0x04000000u : 0xFB000000u) | angle);
    }
    if (attack_bits(c) & ATK_HEAVY) {
        const int fire = ScriptBoss_RankFire(c, 381, 5, 4, RankProduct::word);
        if (fire < 0) return -1;
        if (fire) shot(c, obj, SHOT_HEAVY, mirrored ? 0x06000080 : 0xFB000000);
    }
    if (s16at(c, SB_PHASE) >= 5) smoke(c, obj);
    return tail(c, obj);
}

int hatch(native_ctx_t* c, uint32_t obj, uint32_t t) {
    if (anim_ended(c, obj)) {
        const bool open = attack_bits(c) & ATK_HATCH_OPEN;
        const uint32_t f = frame(c, obj);
        uint32_t anim = 0;
        if (open && f == rd32(c, t + H_FRAME_A)) anim = rd32(c, t + H_ANIM_A);
        if (!open && f == rd32(c, t + H_FRAME_B)) anim = rd32(c, t + H_ANIM_B);
        if (anim != 0 && ScriptBoss_StartAnim(c, obj, anim) < 0) return -1;
    }
    const uint8_t ctl = ctl_bits(c);
    if ((ctl & CTL_VOLLEY) && frame(c, obj) == rd32(c, t + H_FRAME_B)) {
        const uint32_t list = rd32(c, t + ((ctl & CTL_SECOND_FORM) ? H_SHOTS_MIRRORED : H_SHOTS));
        const uint32_t state = (ctl & CTL_HATCH_KIND) ? SHOT_HATCH_A : SHOT_HATCH_B;
        for (uint32_t i = HATCH_SHOTS; i-- > 0;) shot(c, obj, state, rd32(c, list + 4 * i));
    }
    return tail(c, obj);
}

int shutter(native_ctx_t* c, uint32_t obj) {
    const uint32_t f = frame(c, obj);
    wr8(c, obj + OBJ_COLL_FLAGS, f == PCB_PARTS_FRAME_SHUTTER_SHUT || f == ROM_FRAME_BLANK ? 10 : 16);
    if (anim_ended(c, obj)) {
        const bool shut = attack_bits(c) & ATK_SHUTTER_SHUT;
        uint32_t anim = 0;
        if (!shut && f == PCB_PARTS_FRAME_SHUTTER_OPEN) anim = ANIM_SHUTTER_SHUT;
        if (shut && f == PCB_PARTS_FRAME_SHUTTER_SHUT) anim = ANIM_SHUTTER_OPEN;
        if (anim != 0 && ScriptBoss_StartAnim(c, obj, anim) < 0) return -1;
    }
    if (frame(c, obj) == PCB_PARTS_FRAME_SHUTTER_OPEN && (attack_bits(c) & ATK_SHUTTER)) {
        const int fire = ScriptBoss_RankFire(c, 372, 5, 6, RankProduct::word);
        if (fire < 0) return -1;
        if (fire) {
            uint32_t param = second_form(c) ? 0x08F00000 : 0xF7F00080;
            for (const int8_t step : {16, 16, -48, -16}) {
                param = (param & ~0xFFu) | uint8_t(param + step);
                shot(c, obj, STATE_AIMED_SHOT_THIRD, param);
            }
        }
    }
    return tail(c, obj);
}

int class_step(native_ctx_t* c, uint32_t obj, PartClass cls) {
    switch (cls) {
    case PartClass::turret:
        turret_burst(c, obj);
        turret_fan(c, obj);
        return tail(c, obj);
    case PartClass::plate:
        if (s16at(c, SB_PHASE) >= 3) smoke(c, obj);
        return tail(c, obj);
    case PartClass::launcher: return launcher(c, obj);
    case PartClass::hatch_a: box_for_frame(c, obj, BOXES_HATCH_A); return hatch(c, obj, HATCH_A);
    case PartClass::hatch_b: box_for_frame(c, obj, BOXES_HATCH_B); return hatch(c, obj, HATCH_B);
    case PartClass::shutter: return shutter(c, obj);
    case PartClass::attack_plate_a: box_for_frame(c, obj, BOXES_PLATE_A); return attack_plate(c, obj);
    case PartClass::attack_plate_b: return attack_plate(c, obj);
    }
    return -1;
}

// ---- the two states ------------------------------------------------------------------

// Rides on the body, animates and runs the class step.
int ride(native_ctx_t* c, uint32_t obj, PartClass cls) {
    ScriptBoss_FollowParent(c, obj);
    if (Obj_AnimTick(c, obj, rd16(c, obj + OBJ_ANIM_TYPE)) < 0) return -1;
    sprite_centre(c, obj);
    return class_step(c, obj, cls);
}

bool hittable(native_ctx_t* c) { return !(ctl_bits(c) & SB_CTL_SCRIPTED); }
bool armoured(native_ctx_t* c, uint32_t obj) { return rd8(c, obj + OBJ_COLL_FLAGS) & ARMOURED; }

int part_start(native_ctx_t* c, uint32_t obj, uint32_t next) {
    const uint32_t start = descriptor(c, obj, D_START), rec = record(c, obj);
    if (start != START_PLAIN && start != START_DOUBLE) return -1;
    if (Obj_17A870(c, obj, rec) < 0) return -1;
    wr16(c, obj + OBJ_FLIP, rd16(c, rec + R_ATTR));
    if (start == START_DOUBLE && ScriptBoss_StartAnim(c, obj, DOUBLE_ANIM) < 0) return -1;
    wr32(c, obj + BOX_X_PLAIN, rd32(c, obj + OBJ_BOX_LEFT));
    wr32(c, obj + BOX_Y_PLAIN, rd32(c, obj + OBJ_BOX_TOP));
    Obj_SetState(c, obj, next);
    return 0;
}

// Where the hit shows, when it shows at all.
void spark_at_hit(native_ctx_t* c, uint32_t obj, uint32_t state) {
    const uint32_t at = Obj_17BA76(c, obj);
    if (ScriptBoss_HasSparkPoint(at)) Obj_Spawn(c, obj, state, ENEMY_GROUP_FIRST, GROUP_PAIR, at);
}

}  // namespace

int Obj_17A8D0_Tick(native_ctx_t* c, uint32_t obj) { return part_start(c, obj, PCB_PARTS_STATE_OWN_HP); }
int Obj_17AAEE_Tick(native_ctx_t* c, uint32_t obj) { return part_start(c, obj, PCB_PARTS_STATE_RELAY); }

int Obj_17AAFE_Tick(native_ctx_t* c, uint32_t obj) {
    if (s16at(c, SB_PHASE) == SB_PHASE_END || int32_t(rd32(c, obj + OBJ_ATTACK)) < 0) {
        wr16(c, obj + OBJ_TIMER, 2);
        Obj_SetState(c, obj, PCB_PARTS_STATE_PART_LINGER);
        return 0;
    }
    PartClass cls;
    if (!part_class(c, obj, &cls)) return -1;

    const bool hit = rd8(c, obj + OBJ_HIT_BY) != 0;
    if (armoured(c, obj)) {
        if (hit) ScriptBoss_Ricochet(c, obj);
        wr8(c, obj + OBJ_HIT_BY, 0);
        // The bomb wears armour down a quarter point a frame.
        if (rd8(c, RAM_BOMB_STATE) & BOMB_BURST) {
            wr8(c, obj + OBJ_HIT_BY, 1);
            wr32(c, obj + OBJ_HIT_PARTNER, rd32(c, RAM_LINK_OBJ));
            wr32(c, obj + OBJ_HP, rd32(c, obj + OBJ_HP) - 0x4000);
        }
    } else if (hit) {
        spark_at_hit(c, obj, STATE_FLASH_PIECE);
    }
    ScriptBoss_RelayHit(c, obj);

    if (ride(c, obj, cls) < 0) return -1;
    if (hittable(c)) Obj_0D0DC2(c, obj);
    wr8(c, obj + OBJ_COLOUR, rd8(c, SB_BODY_COLOUR));
    wr8(c, obj + OBJ_HIT_BY, 0);
    return Obj_DrawSprite(c, obj);
}

int Obj_17A8E0_Tick(native_ctx_t* c, uint32_t obj) {
    // A part shot to pieces goes the 68k's way.
    if (int32_t(rd32(c, obj + OBJ_HP)) <= 0) return -1;
    PartClass cls;
    if (!part_class(c, obj, &cls)) return -1;
    if (ride(c, obj, cls) < 0) return -1;
    if (hittable(c)) {
        Obj_0D0DC2(c, obj);
        if (armoured(c, obj) && rd8(c, obj + OBJ_HIT_BY) != 0) {
            ScriptBoss_Ricochet(c, obj);
            wr8(c, obj + OBJ_HIT_BY, 0);
        }
    }
    const uint8_t colour = rd8(c, obj + OBJ_COLOUR);
    wr8(c, obj + OBJ_COLOUR, colour == 6 ? 8 : rd8(c, obj + OBJ_HIT_BY) != 0 ? 6 : rd8(c, SB_BODY_COLOUR));
    wr8(c, obj + OBJ_HIT_BY, 0);
    return Obj_DrawSprite(c, obj);
}

int Obj_17ABC8_Tick(native_ctx_t* c, uint32_t obj) {
    if (ScriptBoss_WaitOver(c, obj)) Obj_Free(c, obj);
    return 0;
}

TQ_WRAP_OBJ(17A8D0, Obj_17A8D0_Tick)
TQ_WRAP_OBJ(17A8E0, Obj_17A8E0_Tick)
TQ_WRAP_OBJ(17AAEE, Obj_17AAEE_Tick)
TQ_WRAP_OBJ(17AAFE, Obj_17AAFE_Tick)
TQ_WRAP_OBJ(17ABC8, Obj_17ABC8_Tick)

namespace {

constexpr native_entry_t ROWS[] = {
    TQ_ROW_OBJ(17A8D0), TQ_ROW_OBJ(17A8E0), TQ_ROW_OBJ(17AAEE), TQ_ROW_OBJ(17AAFE), TQ_ROW_OBJ(17ABC8),
};

}  // namespace

const tq_native_group_t tq_rows_obj_17A8D0 = {"obj_17A8D0", TQ_SUB_SCRIPTED, ROWS, std::size(ROWS), nullptr, 0};
