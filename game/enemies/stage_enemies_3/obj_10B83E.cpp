// Type 57: the leader, its members and their markers. The leader picks the
// entry side with its own copy of the degree angle routine, which treats
// distances of 0x8000 and more apart from the shared one.
#include <array>

#include "game/core/collision.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/obj_shared.h"
#include "game/core/sprite.h"
#include "game/enemies/stage_enemies_1/enemy_common.h"
#include "game/enemies/stage_enemies_3/obj_10B83E.h"
#include "game/enemies/stage_enemies_3/stealing_squadron.h"
#include "game/objects/obj_0DC076.h"
#include "game/objects/objects_rom.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {

constexpr uint32_t TRACK_ANGLE_OFFSET = 0x10BC14;  // s16, STEALING_MEMBER_REC + 2
constexpr uint32_t TRACK_NO_TURN = 0x10BC18;       // u8, STEALING_MEMBER_REC + 6
constexpr uint32_t ANIM_CLING = 0x10BCA4;
constexpr uint32_t MEMBER_GROUP = TASK_GROUP;
constexpr uint8_t PERIOD = 40;
constexpr uint32_t MEMBER_VALUE = 500, CAUGHT_VALUE = 5000, SQUADRON_BONUS = 5000;

// The leader's angle routine: a wide distance takes its base word from past the
// quadrants' words.
constexpr uint32_t ANGLE_BASE_A_WIDE = ROM_ATAN_DEG_BASE + 4;      // 0x0D0EB8
constexpr uint32_t ANGLE_BASE_B_WIDE = ROM_ATAN_DEG_BASE + 8;      // 0x0D0EBC
constexpr uint32_t ANGLE_BASE_BOTH_WIDE = ROM_ATAN_DEG_BASE + 12;  // 0x0D0EC0

// Leader: +66 the entry side, 180 (from above) or the angle to the player found.
constexpr uint32_t ENTRY_SIDE = OBJ_SPEED;
constexpr uint16_t FROM_ABOVE = 180;
constexpr int16_t ENTRY_X_SPREAD = 63, ENTRY_X_HALF = 32;

// Member: +6 state; +12 the object it clings to, then its reserve hit points.
enum : uint8_t { TRACKING = 0, SCRIPTED = 1, CLINGING = 2, FLYING_OFF = 3 };
constexpr uint32_t STATE = OBJ_TIMER;  // byte +6
constexpr uint32_t HOLD = 12, CLING_COUNT = OBJ_AUX;
constexpr uint32_t CARRIED = OBJ_ITEM;   // u16 of the object clung to: the value it carries
constexpr uint32_t OWNER_INDEX = 34;  // u16 of the object clung to: its player index
constexpr uint32_t FIX_ONE = 0x10000;

// Marker: +16 its colour until the animation takes the field; +80/+84 offset.
constexpr uint32_t MARKER_COLOUR = 16, OFFSET_X = 80, OFFSET_Y = 84;
constexpr int16_t MARKER_DX = -22, MARKER_DY = -4;

constexpr uint8_t COLL_NO_DAMAGE = 0x02, COLL_HOMING_PREFERRED = 0x04;

uint32_t leader_of(native_ctx_t* c, uint32_t m) { return rd32(c, m + OBJ_PARENT); }
uint8_t sub_state_of(native_ctx_t* c, uint32_t m) { return rd8(c, m + STATE); }
void set_sub_state(native_ctx_t* c, uint32_t m, uint8_t s) { wr8(c, m + STATE, s); }
uint16_t magnitude(int16_t v) { return uint16_t(v < 0 ? -v : v); }

// 0x0D0E52 as the leader's file carries it, on two unsigned distances.
uint16_t leader_angle(native_ctx_t* c, uint16_t a, uint16_t b) {
    uint32_t base = ROM_ATAN_DEG_BASE;
    const bool a_wide = a & 0x8000, b_wide = b & 0x8000;
    if (a_wide && b_wide) {
        a = 32;
        b = 32;
        base = ANGLE_BASE_BOTH_WIDE;
    } else if (a_wide) {
        a = (b >> 10) & 63;
        b = 32;
        base = ANGLE_BASE_A_WIDE;
    } else if (b_wide) {
        b = (a >> 10) & 63;
        a = 32;
        base = ANGLE_BASE_B_WIDE;
    } else {
        // Bit 14 of the larger shifts by 9, bit 6 by 1; six bits need none.
        const uint16_t larger = a > b ? a : b;
        for (int bit = 14; bit >= 6; bit--)
            if (larger & (1u << bit)) {
                a = uint16_t(a >> (bit - 5));
                b = uint16_t(b >> (bit - 5));
                break;
            }
    }
    const uint16_t angle = uint16_t(rd8(c, ROM_ATAN_DEG_TABLE + b + 64u * a) + rd16(c, base));
    return angle == 360 ? 0 : angle;
}

// The leader's eye {dx, dy} to a player's centre, as distances on each axis.
void distances(native_ctx_t* c, uint32_t from, uint32_t player, uint16_t* adx, uint16_t* ady) {
    const uint32_t eye = rd32(c, from + OBJ_FIRE_POINT);
    *adx = magnitude(int16_t(rd16(c, from + OBJ_X) + rd16(c, eye) - (rd16(c, player + OBJ_X) + 23)));
    *ady = magnitude(int16_t(rd16(c, from + OBJ_Y) + rd16(c, eye + 2) - (rd16(c, player + OBJ_Y) + 15)));
}

bool in_play(native_ctx_t* c, uint32_t player) { return s16at(c, player + PLAYER_LIVES) >= 0; }

// Which way the next member enters: the angle to the player in play, the
// nearer by the larger axis distance when both are, player 1 on a tie.
void choose_entry_side(native_ctx_t* c, uint32_t lead) {
    wr16(c, lead + ENTRY_SIDE, FROM_ABOVE);
    bool found = false;
    uint16_t best_reach = 0;
    for (const uint32_t p : {PLAYER1_REC, PLAYER2_REC}) {
        if (!in_play(c, p)) continue;
        uint16_t adx, ady;
        distances(c, lead, p, &adx, &ady);
        const uint16_t reach = adx > ady ? adx : ady;
        if (found && reach >= best_reach) continue;
        found = true;
        best_reach = reach;
        wr16(c, lead + ENTRY_SIDE, leader_angle(c, adx, ady));
    }
}

// The leader's count drops; true when that was its last member and the
// squadron bonus is due.
bool last_of_squadron(native_ctx_t* c, uint32_t m) {
    const uint32_t lead = leader_of(c, m);
    const uint8_t was = rd8(c, lead + FORM_MEMBER_COUNT);
    wr8(c, lead + FORM_MEMBER_COUNT, uint8_t(was - 1));
    return was == 1 && !(rd8(c, lead + OBJ_FLAGS) & FORM_ESCAPED) && !Enemy_ClearAll(c);
}

// Tracking: the member turns its heading toward player 1 (the vector taken
// with both offsets from the eye's second word), is shot at and drawn.
void track(native_ctx_t* c, uint32_t m, int* drawn) {
    if (!in_play(c, PLAYER1_REC)) return;
    const uint32_t eye_dy = rd16(c, rd32(c, m + OBJ_FIRE_POINT) + 2);
    const int16_t ady =
        int16_t(magnitude(int16_t(rd16(c, m + OBJ_Y) + eye_dy - (rd16(c, PLAYER1_REC + OBJ_Y) + 15))));
    const int16_t adx =
        int16_t(magnitude(int16_t(rd16(c, m + OBJ_X) + eye_dy - (rd16(c, PLAYER1_REC + OBJ_X) + 23))));
    const uint32_t t = Obj_Atan2(c, ady, adx);
    if (rd8(c, TRACK_NO_TURN) != 0) return;
    if (rd8(c, m + OBJ_COLOUR) == 0) wr16(c, m + MOVE_HEADING, uint16_t((t - rd16(c, TRACK_ANGLE_OFFSET)) & 0xFF));
    Coll_AddTarget(c, m);
    *drawn = Obj_DrawSprite(c, m);
}

// The member holds on; at the end of the count it flies off, taking over
// what the object carried as hit points held back for later.
void cling(native_ctx_t* c, uint32_t m) {
    const uint32_t o = rd32(c, m + HOLD);
    wr32(c, m + OBJ_X, rd32(c, o + OBJ_X));
    add_word(c, m + OBJ_X, -3);
    wr32(c, m + OBJ_Y, rd32(c, o + OBJ_Y));
    add_word(c, m + OBJ_Y, -5);
    if (!Timer8_ReachedZero(c, m + CLING_COUNT)) return;
    const uint32_t r = Obj_Next4Way(c);
    wr16(c, m + MOVE_HEADING, uint16_t(328 + (r & 15) - 16 * ((r >> 4) & 3)));
    Obj_SetScript(c, m, STEALING_SCRIPT_FLY_OFF);
    Obj_SetAnim(c, m, STEALING_ANIM_FLY_OFF);
    wr32(c, m + OBJ_POS_X, rd32(c, m + OBJ_X));
    wr32(c, m + OBJ_POS_Y, rd32(c, m + OBJ_Y));
    wr32(c, m + HOLD, 0);
    set_sub_state(c, m, FLYING_OFF);
    const uint16_t carried = rd16(c, o + CARRIED);
    if (carried == 0) return;
    wr32(c, m + HOLD, rd32(c, m + OBJ_HP));
    wr16(c, m + OBJ_HP, carried);
    wr16(c, o + CARRIED, 0);
    const uint32_t marker = Obj_Spawn(c, m, STEALING_STATE_MARKER_START, SHOT_GROUP_FIRST, 2, 0);
    if (marker != OBJ_NONE) wr8(c, marker + MARKER_COLOUR, rd8(c, ROM_PLAYER_BANKS + rd16(c, o + OWNER_INDEX)));
}

void follow_member(native_ctx_t* c, uint32_t marker, uint32_t m) {
    wr32(c, marker + OBJ_X, rd32(c, m + OBJ_X));
    wr32(c, marker + OBJ_Y, rd32(c, m + OBJ_Y));
    add_word(c, marker + OBJ_X, s16at(c, marker + OFFSET_X));
    add_word(c, marker + OBJ_Y, s16at(c, marker + OFFSET_Y));
}

}  // namespace

int boss_body(native_ctx_t* c, uint32_t m) {
    wr32(c, m + OBJ_POS_Y, rd32(c, m + OBJ_POS_Y) - rd32(c, RAM_SCROLL_VEL_Y));
    if (sub_state_of(c, m) != CLINGING && Enemy_StepScript(c, nullptr, m, STEALING_MEMBER_REC) < 0) return -1;
    Obj_FlagOffscreen(c, m);
    if (rd8(c, m + OBJ_FLAGS) & OBJ_FL_OFFSCREEN) {
        set_sub_state(c, m, TRACKING);
        Enemy_Escape(c, m, 1);
        return 0;
    }
    wr32(c, m + OBJ_X, rd32(c, m + OBJ_POS_X));
    wr32(c, m + OBJ_Y, rd32(c, m + OBJ_POS_Y));
    int drawn = 0;
    if (sub_state_of(c, m) == TRACKING) {
        track(c, m, &drawn);
        if (drawn < 0) return -1;
        if (rd8(c, m + CLING_COUNT) != 0) {
            Obj_SetAnim(c, m, ANIM_CLING);
            set_sub_state(c, m, CLINGING);
        }
    }
    if (sub_state_of(c, m) == CLINGING) cling(c, m);
    Obj_StepScript(c, m);
    Coll_AddTarget(c, m);
    Obj_BlinkColour(c, m);
    return Obj_DrawSprite(c, m) < 0 ? -1 : 0;
}

void boss_despawn(native_ctx_t* c, uint32_t m) {
    set_sub_state(c, m, TRACKING);
    const uint32_t blast = Obj_Spawn(c, m, EXPL_STATE_DESTROYED_SPREAD, EXPLOSION_GROUP_FIRST, 2, 0);
    if (blast != OBJ_NONE) {
        wr32(c, blast + OBJ_X, rd32(c, m + OBJ_X));
        wr32(c, blast + OBJ_Y, rd32(c, m + OBJ_Y));
        add_word(c, blast + OBJ_X, 24);
        add_word(c, blast + OBJ_Y, 16);
        wr16(c, blast + MOVE_HEADING, rd16(c, m + MOVE_HEADING));
        wr16(c, blast + MOVE_SPEED, rd16(c, m + MOVE_SPEED));
    }
    if (last_of_squadron(c, m)) {
        Score_OnHit(c, m, SQUADRON_BONUS);
        Obj_Spawn(c, m, OBJ_STATE_SCORE_POPUP, ITEM_GROUP, 1, SQUADRON_BONUS);
    }
    Obj_StartDying(c, m);
}

int Obj_10B83E_Tick(native_ctx_t* c, uint32_t lead) {
    if (Enemy_ClearAll(c) || rd8(c, lead + FORM_MEMBER_COUNT) == 0) {
        Obj_StartDying(c, lead);
        return 0;
    }
    const uint8_t to_release = rd8(c, lead + FORM_SPAWN_COUNT);
    if (to_release == 0) return 0;
    if (!Timer8_ReachedZero(c, lead + FORM_SPAWN_INTERVAL)) return 0;
    wr8(c, lead + FORM_SPAWN_COUNT, uint8_t(to_release - 1));
    wr8(c, lead + FORM_SPAWN_INTERVAL, PERIOD);
    const uint32_t m = Obj_Spawn(c, lead, STEALING_STATE_MEMBER_START, MEMBER_GROUP, 1, 0);
    if (m == OBJ_NONE) {
        wr8(c, lead + FORM_MEMBER_COUNT, uint8_t(rd8(c, lead + FORM_MEMBER_COUNT) - 1));
        return 0;
    }
    wr32(c, m + OBJ_X, rd32(c, lead + OBJ_POS_X));
    add_word(c, m + OBJ_X, int32_t(Obj_Next4Way(c) & ENTRY_X_SPREAD) - ENTRY_X_HALF);
    wr32(c, m + OBJ_Y, uint32_t(-32 * int32_t(FIX_ONE)));
    wr32(c, m + MOVE_HEADING, 270 * FIX_ONE);
    choose_entry_side(c, lead);
    if (rd16(c, lead + ENTRY_SIDE) < FROM_ABOVE) {
        wr32(c, m + OBJ_Y, 232 * FIX_ONE);
        wr32(c, m + MOVE_HEADING, 90 * FIX_ONE);
    }
    wr8(c, m + OBJ_ITEM, to_release == 1 ? rd8(c, lead + OBJ_ITEM) : 0);
    return 0;
}

int Obj_10B8F8_Tick(native_ctx_t* c, uint32_t m) {
    Obj_0CEDE4(c, m, STEALING_MEMBER_REC);
    Obj_InitPalette(c, m);
    Obj_SetScript(c, m, STEALING_SCRIPT_START);
    Obj_SetAnim(c, m, STEALING_ANIM_START);
    set_sub_state(c, m, SCRIPTED);
    wr8(c, m + OBJ_COLL_FLAGS, uint8_t((rd8(c, m + OBJ_COLL_FLAGS) & ~COLL_NO_DAMAGE) | COLL_HOMING_PREFERRED));
    wr8(c, m + OBJ_FLAGS, rd8(c, m + OBJ_FLAGS) | OBJ_FL_OFFSCREEN_CHECK);
    Obj_SetState(c, m, STEALING_STATE_MEMBER_MAIN);
    return 0;
}

int Obj_10B93C_Tick(native_ctx_t* c, uint32_t m) {
    if (Obj_InVortex(c, m)) {
        wr8(c, m + OBJ_COLOUR, rd8(c, m + OBJ_BASE_COLOUR));
        set_sub_state(c, m, TRACKING);
        Obj_RelayTimer(c, CAUGHT_VALUE);
        if (last_of_squadron(c, m)) {
            Obj_RelayTimer(c, SQUADRON_BONUS);
            Obj_Spawn(c, m, OBJ_STATE_SCORE_POPUP, ITEM_GROUP, 1, SQUADRON_BONUS);
        }
        Obj_StartDying(c, m);
        return 0;
    }
    if (int32_t(rd32(c, m + OBJ_HP)) <= 0) {
        const uint32_t reserve = rd32(c, m + HOLD);
        if (sub_state_of(c, m) != FLYING_OFF || reserve == 0) {
            Score_OnHit(c, m, MEMBER_VALUE);
            boss_despawn(c, m);
            return 0;
        }
        wr32(c, m + OBJ_HP, reserve);
        wr32(c, m + HOLD, 0);
    }
    if (Enemy_ClearAll(c)) {
        boss_despawn(c, m);
        return 0;
    }
    return boss_body(c, m);
}

int Obj_10BD20_Tick(native_ctx_t* c, uint32_t marker) {
    const uint32_t m = rd32(c, marker + OBJ_PARENT);
    Obj_0CEDE4(c, marker, STEALING_LEADER_RECORD);
    wr8(c, marker + OBJ_COLOUR, rd8(c, marker + MARKER_COLOUR));
    Obj_StartBehaviour(c, marker,
                       s16at(c, m + OBJ_HP) < 2 ? STEALING_MARKER_ANIM_WEAK : STEALING_MARKER_ANIM);
    wr16(c, marker + OFFSET_X, uint16_t(MARKER_DX));
    wr16(c, marker + OFFSET_Y, uint16_t(MARKER_DY));
    follow_member(c, marker, m);
    if (Obj_DrawSprite(c, marker) < 0) return -1;
    Obj_SetState(c, marker, STEALING_STATE_MARKER_MAIN);
    return 0;
}

int Obj_10BD88_Tick(native_ctx_t* c, uint32_t marker) {
    const uint32_t m = rd32(c, marker + OBJ_PARENT);
    if (sub_state_of(c, m) == 0) {
        Obj_StartDying(c, marker);
        return 0;
    }
    follow_member(c, marker, m);
    Obj_StepScript(c, marker);
    return Obj_DrawSprite(c, marker) < 0 ? -1 : 0;
}

TQ_WRAP_OBJ(10B83E, Obj_10B83E_Tick)
TQ_WRAP_OBJ(10B8F8, Obj_10B8F8_Tick)
TQ_WRAP_OBJ(10B93C, Obj_10B93C_Tick)
TQ_WRAP_OBJ(10BD20, Obj_10BD20_Tick)
TQ_WRAP_OBJ(10BD88, Obj_10BD88_Tick)

namespace {

constexpr native_entry_t ROWS[] = {TQ_ROW_OBJ(10B83E), TQ_ROW_OBJ(10B8F8), TQ_ROW_OBJ(10B93C), TQ_ROW_OBJ(10BD20),
                                   TQ_ROW_OBJ(10BD88)};

}  // namespace

const tq_native_group_t tq_rows_obj_10B83E = {"obj_10B83E", TQ_SUB_STAGE_ENEMIES_3, ROWS, std::size(ROWS), nullptr, 0};
