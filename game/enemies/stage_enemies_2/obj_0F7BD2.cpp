// Type 44: a leader releases a member every 40 frames. A member enters from
// above or below by where the nearer player is, shoots with a cool-down until
// a player comes level with it and then moves on. A destroyed member leaves
// a replacement of the type-43 family in its place; the last member the
// leader spawned, when none escaped, is worth a group bonus.
#include <array>

#include "game/core/collision.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/obj_shared.h"
#include "game/core/sprite.h"
#include "game/enemies/stage_enemies_1/enemy_common.h"
#include "game/enemies/stage_enemies_2/gun_carrier.h"
#include "game/enemies/stage_enemies_2/gun_pods.h"
#include "game/enemies/stage_enemies_2/obj_0F7BD2.h"
#include "game/enemies/stage_enemies_2/wave_formations.h"
#include "game/objects/obj_0DC076.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {

// The leader's own count beside the shared formation fields: members it
// spawned that are neither destroyed nor escaped.
enum : uint32_t { LEADER_LIVE = 32 };
// Both are bits in the leader's OBJ_FLAGS. ESCAPED is also set when a replacement finds no slot;
// that alone does not cost the group bonus, which depends on NO_BONUS.
constexpr uint8_t ESCAPED = 0x01, NO_BONUS = 0x02;

constexpr uint32_t MEMBER_START = 0x0F7C48, REPLACEMENT = 0x0F8158;
constexpr uint8_t PERIOD = 40;

constexpr uint32_t SCRIPT_FROM_ABOVE = 0x0F80B4, SCRIPT_FROM_BELOW = 0x0F8078;
constexpr uint32_t ANIM_SHOOTING = 0x0F80F0, ANIM_MOVING_ON = 0x0F8120;
// The aim at the start is measured from this point, not from the place where the member comes in.
constexpr int16_t ENTRY_X = 320, ENTRY_Y = 116;
constexpr int32_t ABOVE_Y = -32, BELOW_Y = 232;
constexpr uint16_t DEFAULT_AIM = 180;
constexpr uint8_t ENTRY_X_BASE = 176;
constexpr int16_t LEVEL_REACH = 36;
constexpr int16_t SHOT_DX = 2, SHOT_DY = 15;

constexpr uint32_t SECOND_FRAME_UP = 0x062F54, SECOND_FRAME_LEVEL = 0x062F68, SECOND_FRAME_DOWN = 0x062F7C;
constexpr uint16_t HEADING_UP = 100, HEADING_DOWN = 260;

constexpr uint32_t REPLACEMENT_SCRIPT = 0x0F817E, REPLACEMENT_ANIM = 0x0F81B4;
constexpr int16_t REPLACEMENT_DX = 32;

constexpr uint32_t POINTS = 1000, BONUS = 10000;
constexpr uint8_t COLL_NO_DAMAGE = 0x02, COLL_TARGETED = 0x04;

constexpr uint32_t SUB_STATE = OBJ_TIMER;  // byte +6, below
enum : uint8_t { SHOOTING = 0, MOVING_ON = 1 };

// Pixels go into the high word of a 16.16 position; -32 becomes 0xFFE00000.
uint32_t fix(int32_t pixels) { return uint32_t(pixels) << 16; }
uint32_t leader_of(native_ctx_t* c, uint32_t obj) { return rd32(c, obj + OBJ_PARENT); }
// Zero lives still counts as in play; a negative count does not.
bool in_play(native_ctx_t* c, uint32_t player) { return s16at(c, player + PLAYER_LIVES) >= 0; }

// Returns the value from before the step, so 1 means the count has just reached 0. A count already
// at 0 wraps to 255, so callers must not take off more than was put in.
uint8_t count_down(native_ctx_t* c, uint32_t leader, uint32_t field) {
    const uint8_t n = rd8(c, leader + field);
    wr8(c, leader + field, uint8_t(n - 1));
    return n;
}

// The leader's live count goes down; true when this was the last member it
// spawned and none escaped.
bool last_of_group(native_ctx_t* c, uint32_t leader) {
    // The count is on the left of the test so that it goes down whatever the flag says. Call this
    // once per lost member: a second call would bring the bonus forward.
    return count_down(c, leader, LEADER_LIVE) == 1 && !(rd8(c, leader + OBJ_FLAGS) & NO_BONUS);
}

void popup(native_ctx_t* c, uint32_t obj) { Obj_Spawn(c, obj, OBJ_STATE_SCORE_POPUP, ITEM_GROUP, 1, BONUS); }

// The nearer player in play, measured from the entry point, without a window.
void aim_from_entry(native_ctx_t* c, uint32_t obj) {
    // The fire point's two words shift the muzzle from the entry point, and 23 and 15 shift the
    // target from the player's position. With the player at x 100, dx is 320 + fx - 123.
    const int16_t fx = s16at(c, SQUAD44_FIRE_POINT), fy = s16at(c, SQUAD44_FIRE_POINT + 2);
    AimMeasure m[2] = {};
    bool passed[2] = {};
    const uint32_t players[2] = {PLAYER1_REC, PLAYER2_REC};
    for (uint32_t i = 0; i < 2; i++) {
        if (!in_play(c, players[i])) continue;
        const int16_t dx = int16_t(ENTRY_X + fx - s16at(c, players[i] + OBJ_X) - 23);
        const int16_t dy = int16_t(ENTRY_Y + fy - s16at(c, players[i] + OBJ_Y) - 15);
        m[i] = {uint16_t(Angle360(c, dx, dy)), uint16_t(dx < 0 ? -dx : dx), uint16_t(dy < 0 ? -dy : dy)};
        passed[i] = true;
    }
    const int chosen = Enemy_ChoosePlayer(m, passed, AimTie::larger_axis);
    // With nobody in play the angle keeps the default the caller stored beforehand, so that store
    // must come first.
    if (chosen >= 0) wr16(c, obj + ENEMY_AIM_ANGLE, m[chosen].angle);
}

void shooting(native_ctx_t* c, uint32_t obj) {
    const uint8_t n = rd8(c, obj + ENEMY_COOLDOWN);
    if (n != 0) wr8(c, obj + ENEMY_COOLDOWN, uint8_t(n - 1));
    // The cool-down is now 0, either just run out or already there, so the member aims. A
    // cool-down that is nonzero afterwards is the sign that a shot is due; if it stays 0 the aim
    // is tried again on the next frame.
    if (n == 0 || n == 1) {
        Obj_AimAtPlayers(c, obj, SQUAD44_MOVER);
        if (rd8(c, obj + ENEMY_COOLDOWN) != 0) {
            const uint32_t shot = Pod_SpawnAt(c, obj, SHOT_STATE_LAUNCHED, SHOT_DX, SHOT_DY);
            if (shot != OBJ_NONE) {
                wr16(c, shot + MOVE_HEADING, rd16(c, obj + ENEMY_AIM_ANGLE));
                wr16(c, shot + OBJ_FRAME, 0);
            }
        }
    }
    const int16_t y = s16at(c, obj + OBJ_Y);
    for (const uint32_t player : {PLAYER1_REC, PLAYER2_REC}) {
        if (!in_play(c, player)) continue;
        // Level means a distance under 36 after adding 1: for a member at y 100 that is a player
        // from y 66 to 136. Either player in play is enough, and a shot due this frame has already
        // gone out.
        const int16_t d = int16_t(y - s16at(c, player + OBJ_Y) + 1);
        if ((d < 0 ? -d : d) < LEVEL_REACH) {
            Obj_SetAnim(c, obj, ANIM_MOVING_ON);
            wr8(c, obj + OBJ_FLAGS, rd8(c, obj + OBJ_FLAGS) | OBJ_FL_STEP_DONE);
            wr8(c, obj + SUB_STATE, MOVING_ON);
            return;
        }
    }
}

// The gun drawn beside the body, its frame by the heading.
int draw_second_sprite(native_ctx_t* c, uint32_t obj) {
    // The same object is drawn twice, so frame, flip and position are borrowed for the gun and put
    // back after it. The position comes back from OBJ_POS, which the tick copied to OBJ_X and
    // OBJ_Y this frame.
    const uint32_t frame = rd32(c, obj + OBJ_FRAME);
    const uint16_t heading = rd16(c, obj + MOVE_HEADING);
    wr8(c, obj + OBJ_FLIP, 1);
    // The headings are matched exactly; 101 already gets the level frame.
    if (heading == HEADING_UP) {
        wr32(c, obj + OBJ_FRAME, SECOND_FRAME_UP);
        add_word(c, obj + OBJ_X, 34);
        add_word(c, obj + OBJ_Y, 6);
    } else if (heading == HEADING_DOWN) {
        wr32(c, obj + OBJ_FRAME, SECOND_FRAME_DOWN);
        add_word(c, obj + OBJ_X, 34);
        add_word(c, obj + OBJ_Y, -6);
    } else {
        wr32(c, obj + OBJ_FRAME, SECOND_FRAME_LEVEL);
        add_word(c, obj + OBJ_X, 36);
    }
    if (Obj_DrawSprite(c, obj) < 0) return -1;
    wr32(c, obj + OBJ_FRAME, frame);
    wr32(c, obj + OBJ_X, rd32(c, obj + OBJ_POS_X));
    wr32(c, obj + OBJ_Y, rd32(c, obj + OBJ_POS_Y));
    wr8(c, obj + OBJ_FLIP, 0);
    return 0;
}

int member_destroyed(native_ctx_t* c, uint32_t obj) {
    const uint32_t leader = leader_of(c, obj);
    Pod_Explosion(c, obj, EXPL_STATE_BREAK_UP_SPREAD, 24, 16, rd16(c, obj + MOVE_HEADING),
                  rd16(c, obj + MOVE_SPEED));
    // The count goes down on every destruction, but a clear-all pays no bonus and ends the last
    // member here without a replacement.
    if (last_of_group(c, leader)) {
        if (Enemy_ClearAll(c)) {
            Obj_StartDying(c, obj);
            return 0;
        }
        Obj_0D0E04(c, obj, BONUS);
        popup(c, obj);
    }
    // The replacement inherits item and leader and takes over the member's place in
    // FORM_MEMBER_COUNT, so that count is not lowered here. It keeps the leader going after the
    // live count has reached 0.
    const uint32_t next = Obj_Spawn(c, obj, REPLACEMENT, ENEMY_GROUP_FIRST, GROUP_PAIR, 0);
    if (next != OBJ_NONE) {
        wr32(c, next + OBJ_X, rd32(c, obj + OBJ_X));
        wr32(c, next + OBJ_Y, rd32(c, obj + OBJ_Y));
        add_word(c, next + OBJ_X, REPLACEMENT_DX);
        wr8(c, next + OBJ_ITEM, rd8(c, obj + OBJ_ITEM));
        wr32(c, next + OBJ_PARENT, leader);
    } else {
        // With no replacement nobody is left to hold the place, so it is given up now; otherwise
        // the leader would wait for it for ever.
        count_down(c, leader, FORM_MEMBER_COUNT);
        wr8(c, leader + OBJ_FLAGS, rd8(c, leader + OBJ_FLAGS) | ESCAPED);
    }
    return Obj_DieWithBonusChk(c, obj, 0);
}

}  // namespace

int Obj_F7BD2_Tick(native_ctx_t* c, uint32_t leader) {
    // The leader stays after its last release until both counts are 0, because members and
    // replacements still write to it through OBJ_PARENT.
    if (Enemy_ClearAll(c) || (rd8(c, leader + LEADER_LIVE) == 0 && rd8(c, leader + FORM_MEMBER_COUNT) == 0)) {
        Obj_StartDying(c, leader);
        return 0;
    }
    if (rd8(c, leader + FORM_SPAWN_COUNT) == 0) return 0;
    // The release happens on the frame the interval goes from 1 to 0, and it is then set back to
    // 40.
    if (count_down(c, leader, FORM_SPAWN_INTERVAL) != 1) return 0;
    count_down(c, leader, FORM_SPAWN_COUNT);
    wr8(c, leader + FORM_SPAWN_INTERVAL, PERIOD);
    const uint32_t member = Obj_Spawn(c, leader, MEMBER_START, ENEMY_GROUP_FIRST, GROUP_PAIR, 0);
    if (member == OBJ_NONE) {
        // Spawning does not raise either count, so both must start at the full group size. A
        // member that could not be made is taken off both, or they would never reach 0.
        count_down(c, leader, LEADER_LIVE);
        count_down(c, leader, FORM_MEMBER_COUNT);
        return 0;
    }
    // The spawn count was lowered above, so 0 here means this is the final member. It alone
    // carries the leader's item.
    const bool last = rd8(c, leader + FORM_SPAWN_COUNT) == 0;
    wr8(c, member + OBJ_ITEM, last ? rd8(c, leader + OBJ_ITEM) : 0);
    return 0;
}

int Obj_F7C48_Tick(native_ctx_t* c, uint32_t obj) {
    Obj_InitMover(c, obj, SQUAD44_MOVER);
    Obj_InitPalette(c, obj);
    wr32(c, obj + OBJ_X, fix(ENTRY_X));
    wr32(c, obj + OBJ_Y, fix(ENTRY_Y));
    wr32(c, obj + OBJ_FIRE_POINT, SQUAD44_FIRE_POINT);
    wr16(c, obj + ENEMY_AIM_ANGLE, DEFAULT_AIM);
    aim_from_entry(c, obj);
    // The angle chooses the side: 200 enters from above at y -32, 90 from below at y 232. The
    // default of 180 counts as above.
    if (s16at(c, obj + ENEMY_AIM_ANGLE) >= int16_t(DEFAULT_AIM)) {
        wr32(c, obj + OBJ_POS_Y, fix(ABOVE_Y));
        Obj_SetScript(c, obj, SCRIPT_FROM_ABOVE);
    } else {
        wr32(c, obj + OBJ_POS_Y, fix(BELOW_Y));
        Obj_SetScript(c, obj, SCRIPT_FROM_BELOW);
    }
    Obj_SetAnim(c, obj, ANIM_SHOOTING);
    // The random part is 0 to 127, which gives a start between x 176 and 303.
    wr32(c, obj + OBJ_POS_X, fix((Rng_Mix1D60(c) & 0x7F) + ENTRY_X_BASE));
    wr8(c, obj + OBJ_FLAGS, rd8(c, obj + OBJ_FLAGS) | OBJ_FL_OFFSCREEN_CHECK);
    // Clears the no-damage bit and leaves the targeted bit set, whatever both were before.
    wr8(c, obj + OBJ_COLL_FLAGS, uint8_t((rd8(c, obj + OBJ_COLL_FLAGS) & ~(COLL_NO_DAMAGE | COLL_TARGETED)) | COLL_TARGETED));
    Obj_SetState(c, obj, SQUAD44_MEMBER_MAIN);
    return 0;
}

int Obj_F7CDC_Tick(native_ctx_t* c, uint32_t obj) {
    const uint32_t leader = leader_of(c, obj);
    if (Obj_InVortex(c, obj)) {
        wr8(c, obj + OBJ_COLOUR, rd8(c, obj + OBJ_BASE_COLOUR));
        Obj_RelayTimer(c, POINTS);
        if (last_of_group(c, leader)) {
            // On a clear-all the leader ends by itself, so the member count can be left as it is.
            if (Enemy_ClearAll(c)) {
                Obj_StartDying(c, obj);
                return 0;
            }
            Obj_RelayTimer(c, BONUS);
            popup(c, obj);
        }
        // The vortex leaves no replacement, so the member count goes down here, where
        // member_destroyed would hand the place on.
        count_down(c, leader, FORM_MEMBER_COUNT);
        return Obj_DieWithBonusDbgChk(c, obj, 0);
    }
    if (int32_t(rd32(c, obj + OBJ_HP)) <= 0) {
        Obj_0D0E04(c, obj, POINTS);
        return member_destroyed(c, obj);
    }
    // A clear-all takes the same way out as a defeat, but without the member's points.
    if (Enemy_ClearAll(c)) return member_destroyed(c, obj);

    wr32(c, obj + OBJ_POS_Y, rd32(c, obj + OBJ_POS_Y) - rd32(c, RAM_SCROLL_VEL_Y));
    if (Enemy_StepScript(c, nullptr, obj, SQUAD44_MOVER) < 0) return -1;
    Obj_FlagOffscreen(c, obj);
    if (rd8(c, obj + OBJ_FLAGS) & OBJ_FL_OFFSCREEN) {
        // Leaving the screen lowers both counts without an explosion or replacement. NO_BONUS then
        // stays with the leader, so even destroying all the others pays no group bonus.
        count_down(c, leader, LEADER_LIVE);
        count_down(c, leader, FORM_MEMBER_COUNT);
        wr8(c, leader + OBJ_FLAGS, rd8(c, leader + OBJ_FLAGS) | ESCAPED | NO_BONUS);
        Obj_StartDying(c, obj);
        return 0;
    }
    // The copy comes before the sub-state, so the shot and the level test use this frame's
    // position.
    wr32(c, obj + OBJ_X, rd32(c, obj + OBJ_POS_X));
    wr32(c, obj + OBJ_Y, rd32(c, obj + OBJ_POS_Y));
    switch (rd8(c, obj + SUB_STATE)) {
    case SHOOTING: shooting(c, obj); break;
    case MOVING_ON: break;
    default: return -1;
    }
    // Stepping after the sub-state lets a member that has just begun to move on start its new
    // animation in the same frame.
    Obj_AnimStep(c, obj);
    Obj_0D0DC2(c, obj);
    Obj_BlinkColour(c, obj);
    if (Obj_DrawSprite(c, obj) < 0) return -1;
    return draw_second_sprite(c, obj);
}

int Obj_F8158_Tick(native_ctx_t* c, uint32_t obj) {
    // Position, item and leader were written by member_destroyed right after the spawn. This sets
    // up script and animation, and the object goes on as a wave member.
    Wave_Start(c, obj, ROM_MOVER_0EC8EE, REPLACEMENT_SCRIPT, REPLACEMENT_ANIM, WAVE_STATE_MEMBER);
    return 0;
}

TQ_WRAP_OBJ(0F7BD2, Obj_F7BD2_Tick)
TQ_WRAP_OBJ(0F7C48, Obj_F7C48_Tick)
TQ_WRAP_OBJ(0F7CDC, Obj_F7CDC_Tick)
TQ_WRAP_OBJ(0F8158, Obj_F8158_Tick)

namespace {

// Four states have a wrapper above and a row here; a new one needs both.
constexpr native_entry_t ROWS[] = {TQ_ROW_OBJ(0F7BD2), TQ_ROW_OBJ(0F7C48), TQ_ROW_OBJ(0F7CDC), TQ_ROW_OBJ(0F8158)};

}  // namespace

const tq_native_group_t tq_rows_obj_0F7BD2 = {"obj_0F7BD2", TQ_SUB_STAGE_ENEMIES_2, ROWS, std::size(ROWS), nullptr, 0};
