// Type 56: the leader, its members and their companions. The member shows a
// rotation frame by its heading and draws nothing itself: its companion,
// hidden until the member freezes, draws itself and then the member, so the
// companion always lies under it in the sprite list.
#include <array>

#include "game/core/collision.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/obj_shared.h"
#include "game/core/sound_cmd.h"
#include "game/core/sounds.h"
#include "game/core/sprite.h"
#include "game/enemies/stage_enemies_1/enemy_common.h"
#include "game/enemies/stage_enemies_3/obj_10AAC2.h"
#include "game/enemies/stage_enemies_3/scripted_squadron.h"
#include "game/objects/obj_0DC076.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {

constexpr uint32_t FIRE_POINT = 0x10AFB6;
constexpr uint32_t PLACEMENTS = 0x10B05E;  // {u32 animation list, s16 dx, s16 dy}
constexpr uint8_t PERIOD = 15;
constexpr uint32_t MEMBER_VALUE = 400, SQUADRON_BONUS = 4000;

// Member fields.
constexpr uint32_t SHOWN_HEADING = 8;  // s32: the heading as last shown
constexpr uint32_t LEADER_OF = 12;     // u32
constexpr uint32_t FRAME_DATA = 104;   // the data long of the rotation frame shown

constexpr uint32_t SUB_STATE = OBJ_TIMER;  // byte +6 of a member, below
enum : uint8_t { ENDED = 0, FLYING = 1, FREEZE_ASKED = 3, FROZEN = 4 };

// Companion fields.
constexpr uint32_t SHOWN = OBJ_TIMER;  // byte +6: 1 from the member's first frozen frame
constexpr uint32_t OFFSET_X = 80, OFFSET_Y = 84;
constexpr uint32_t HIT_BOX = 104;  // the animation entry's data long: four box words

constexpr uint8_t COLL_NO_DAMAGE = 0x02, COLL_HOMING_PREFERRED = 0x04;
constexpr uint32_t FIX_ONE = 0x10000;

uint32_t leader(native_ctx_t* c, uint32_t member) { return rd32(c, member + LEADER_OF); }

// The member's leader is at +12: its +8 holds the heading it shows.
void count_down(native_ctx_t* c, uint32_t lead) {
    wr8(c, lead + FORM_MEMBER_COUNT, uint8_t(rd8(c, lead + FORM_MEMBER_COUNT) - 1));
}

// The last member has ended and none escaped.
bool squadron_done(native_ctx_t* c, uint32_t lead) {
    return rd8(c, lead + FORM_MEMBER_COUNT) == 0 && !(rd8(c, lead + OBJ_FLAGS) & FORM_ESCAPED);
}

// A member that is gone before its time: no squadron bonus any more.
void lost(native_ctx_t* c, uint32_t member) {
    wr8(c, member + SUB_STATE, ENDED);
    const uint32_t lead = leader(c, member);
    count_down(c, lead);
    wr8(c, lead + OBJ_FLAGS, rd8(c, lead + OBJ_FLAGS) | FORM_ESCAPED);
    Obj_StartDying(c, member);
}

// Destroyed or cleared: the explosion drifts on with the member's motion.
void member_ends(native_ctx_t* c, uint32_t m) {
    wr8(c, m + SUB_STATE, ENDED);
    const uint32_t blast = Obj_Spawn(c, m, EXPL_STATE_DESTROYED_SPREAD, EXPLOSION_GROUP_FIRST, 2, 0);
    if (blast != OBJ_NONE) {
        wr32(c, blast + OBJ_X, rd32(c, m + OBJ_X));
        wr32(c, blast + OBJ_Y, rd32(c, m + OBJ_Y));
        add_word(c, blast + OBJ_X, 16);
        add_word(c, blast + OBJ_Y, 16);
        wr16(c, blast + MOVE_HEADING, rd16(c, m + MOVE_HEADING));
        wr16(c, blast + MOVE_SPEED, rd16(c, m + MOVE_SPEED));
    }
    const uint32_t lead = leader(c, m);
    count_down(c, lead);
    if (Enemy_ClearAll(c)) {
        Obj_StartDying(c, m);
        return;
    }
    // The item takes its upper bytes from the last spawn, as the 68k register did.
    uint32_t last = blast;
    if (squadron_done(c, lead)) {
        Score_OnHit(c, m, SQUADRON_BONUS);
        last = Obj_Spawn(c, m, OBJ_STATE_SCORE_POPUP, ITEM_GROUP, 1, SQUADRON_BONUS);
    }
    Obj_DieWithBonus(c, m, last);
}

// Taken by the vortex: the member's value and, for the last one, the bonus go
// to the scoring player; then the pull-in. Negative when the pull-in declines.
int member_caught(native_ctx_t* c, uint32_t m) {
    wr8(c, m + OBJ_COLOUR, rd8(c, m + OBJ_BASE_COLOUR));
    wr8(c, m + SUB_STATE, ENDED);
    Obj_RelayTimer(c, MEMBER_VALUE);
    const uint32_t lead = leader(c, m);
    count_down(c, lead);
    if (Enemy_ClearAll(c)) {
        Obj_StartDying(c, m);
        return 0;
    }
    if (!squadron_done(c, lead)) return Obj_DieWithBonusDbg(c, m, 0);
    Obj_RelayTimer(c, SQUADRON_BONUS);
    return Obj_DieWithBonusDbg(c, m, Obj_Spawn(c, m, OBJ_STATE_SCORE_POPUP, ITEM_GROUP, 1, SQUADRON_BONUS));
}

void show_rotation_frame(native_ctx_t* c, uint32_t m) {
    const uint32_t r = rd16(c, ROM_FRAME_SET_OFFS + 2 * uint32_t(rd16(c, m + SHOWN_HEADING)));
    const uint32_t entry = SCRIPTED_ROTATION_FRAMES + r;
    wr8(c, m + OBJ_FLIP, uint8_t(rd16(c, entry)));
    wr32(c, m + OBJ_FRAME, rd32(c, entry + 2));
    wr32(c, m + FRAME_DATA, rd32(c, entry + 6));
}

void hold_position(native_ctx_t* c, uint32_t m) {
    wr32(c, m + OBJ_X, rd32(c, m + OBJ_POS_X));
    wr32(c, m + OBJ_Y, rd32(c, m + OBJ_POS_Y));
}

}  // namespace

int Obj_10AAC2_Tick(native_ctx_t* c, uint32_t obj) {
    Enemy_LeaderTick(c, obj, SCRIPTED_STATE_MEMBER_START, PERIOD, [](native_ctx_t*, uint32_t, uint32_t) {});
    return 0;
}

int Obj_10AB30_Tick(native_ctx_t* c, uint32_t m) {
    Obj_InitMover(c, m, SCRIPTED_MEMBER_REC);
    Obj_InitPalette(c, m);
    wr32(c, m + LEADER_OF, rd32(c, m + OBJ_PARENT));
    wr8(c, m + SUB_STATE, FLYING);
    if (Obj_Spawn(c, m, SCRIPTED_STATE_COMPANION_START, SHOT_GROUP_FIRST, 2, 0) == OBJ_NONE) {
        lost(c, m);
        return 0;
    }
    Obj_StartScript(c, m, SCRIPTED_SCRIPT_DEFAULT);
    wr32(c, m + OBJ_POS_X, 320 * FIX_ONE);
    wr32(c, m + OBJ_POS_Y, 16 * FIX_ONE);
    wr32(c, m + OBJ_X, 279 * FIX_ONE);
    wr32(c, m + OBJ_Y, 116 * FIX_ONE);
    wr32(c, m + OBJ_FIRE_POINT, FIRE_POINT);

    uint32_t player = 0;
    Obj_AimAtPlayers(c, m, SCRIPTED_MEMBER_REC, ROM_FIRE_CHANCE, &player);
    if (rd8(c, m + ENEMY_COOLDOWN) != 0) {
        wr16(c, m + OBJ_POS_X, uint16_t(rd16(c, player + OBJ_X) + 292));
        if (rd16(c, m + ENEMY_AIM_ANGLE) < 180) {
            wr16(c, m + OBJ_POS_Y, uint16_t(rd16(c, player + OBJ_Y) + 179));
            Obj_StartScript(c, m, SCRIPTED_SCRIPT_FROM_BELOW);
        } else {
            wr16(c, m + OBJ_POS_Y, uint16_t(rd16(c, player + OBJ_Y) - 181));
        }
    }
    add_word(c, m + OBJ_POS_X, int16_t(Obj_Next4Way(c) & 0x1F));
    wr8(c, m + OBJ_COLL_FLAGS, uint8_t((rd8(c, m + OBJ_COLL_FLAGS) & ~COLL_NO_DAMAGE) | COLL_HOMING_PREFERRED));
    Obj_SetState(c, m, SCRIPTED_STATE_MEMBER_MAIN);
    return 0;
}

int Obj_10AC10_Tick(native_ctx_t* c, uint32_t m) {
    if (int32_t(rd32(c, m + OBJ_HP)) <= 0) {
        Score_OnHit(c, m, MEMBER_VALUE);
        member_ends(c, m);
        return 0;
    }
    if (Enemy_ClearAll(c)) {
        member_ends(c, m);
        return 0;
    }
    wr32(c, m + OBJ_POS_Y, rd32(c, m + OBJ_POS_Y) - rd32(c, RAM_SCROLL_VEL_Y));
    if (Enemy_StepScript(c, nullptr, m, SCRIPTED_MEMBER_REC) < 0) return -1;
    Obj_FlagOffscreen(c, m);
    if (rd8(c, m + OBJ_FLAGS) & OBJ_FL_OFFSCREEN) {
        lost(c, m);
        return 0;
    }
    switch (rd8(c, m + SUB_STATE)) {
        case FREEZE_ASKED:
            hold_position(c, m);
            wr32(c, m + MOVE_HEADING, rd32(c, m + SHOWN_HEADING));
            wr8(c, m + SUB_STATE, FROZEN);
            Sound_PlayCmd(c, rd8(c, RAM_SND_ALT) ? SOUND_LAUNCH + SOUND_ALT_SHIFT : SOUND_LAUNCH);
            break;
        case FROZEN:
            hold_position(c, m);
            break;
        case FLYING:
            hold_position(c, m);
            wr32(c, m + SHOWN_HEADING, rd32(c, m + MOVE_HEADING));
            break;
        default:
            return -1;
    }
    show_rotation_frame(c, m);
    Coll_AddTarget(c, m);
    Coll_AddHazard(c, m);
    Obj_BlinkColour(c, m);
    if (!Obj_InVortex(c, m)) return 0;
    return member_caught(c, m) < 0 ? -1 : 0;
}

int Obj_10AFBA_Tick(native_ctx_t* c, uint32_t obj) {
    Obj_InitMoverB(c, obj, SCRIPTED_COMPANION_REC);
    Obj_SetState(c, obj, SCRIPTED_STATE_COMPANION_MAIN);
    return 0;
}

int Obj_10AFCC_Tick(native_ctx_t* c, uint32_t obj) {
    const uint32_t m = rd32(c, obj + OBJ_PARENT);
    const uint8_t state = rd8(c, m + SUB_STATE);
    if (state == ENDED) {
        Obj_StartDying(c, obj);
        return 0;
    }
    if (state == FROZEN) {
        if (rd8(c, obj + SHOWN) == 0) {
            wr8(c, obj + SHOWN, 1);
            const uint32_t row = PLACEMENTS + 8 * uint32_t(rd16(c, m + FRAME_DATA));
            Obj_SetAnim(c, obj, rd32(c, row));
            wr16(c, obj + OFFSET_X, rd16(c, row + 4));
            wr16(c, obj + OFFSET_Y, rd16(c, row + 6));
        }
        wr32(c, obj + OBJ_X, rd32(c, m + OBJ_X));
        wr32(c, obj + OBJ_Y, rd32(c, m + OBJ_Y));
        add_word(c, obj + OBJ_X, s16at(c, obj + OFFSET_X));
        add_word(c, obj + OBJ_Y, s16at(c, obj + OFFSET_Y));
        Obj_StepScript(c, obj);
        Coll_AddHazard(c, obj);
        if (Obj_DrawSprite(c, obj) < 0) return -1;
        const uint32_t box = rd32(c, obj + HIT_BOX);
        for (uint32_t k = 0; k < 4; k++) wr16(c, obj + OBJ_BOX_LEFT + 2 * k, rd16(c, box + 2 * k));
    }
    return Obj_DrawSprite(c, m) < 0 ? -1 : 0;
}

TQ_WRAP_OBJ(10AAC2, Obj_10AAC2_Tick)
TQ_WRAP_OBJ(10AB30, Obj_10AB30_Tick)
TQ_WRAP_OBJ(10AC10, Obj_10AC10_Tick)
TQ_WRAP_OBJ(10AFBA, Obj_10AFBA_Tick)
TQ_WRAP_OBJ(10AFCC, Obj_10AFCC_Tick)

namespace {

constexpr native_entry_t ROWS[] = {TQ_ROW_OBJ(10AAC2), TQ_ROW_OBJ(10AB30), TQ_ROW_OBJ(10AC10), TQ_ROW_OBJ(10AFBA),
                                   TQ_ROW_OBJ(10AFCC)};

}  // namespace

const tq_native_group_t tq_rows_obj_10AAC2 = {"obj_10AAC2", TQ_SUB_STAGE_ENEMIES_3, ROWS, std::size(ROWS), nullptr, 0};
