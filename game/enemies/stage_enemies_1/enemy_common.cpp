/*
 * Gives enemies their shared behaviour: aiming at a player, turning, firing, flying in formation
 * and passing hits between parts. Aiming measures the vector to each player, filters it through
 * the limits in a mover record and stores the chosen angle in the object, where turning and firing
 * pick it up later. Formations share counters in the leader's record, which members reach through
 * their parent pointer. Each member has to be counted off once when it dies, is caught or escapes,
 * because the leader dies when the count reaches zero. The functions ending in _Regs also leave
 * results in the 68k registers for callers that depend on them.
 */
#include "game/enemies/stage_enemies_1/enemy_common.h"

#include <algorithm>

#include "game/core/collision.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_pool.h"
#include "game/core/obj_shared.h"
#include "native/vqmem_shim.h"

namespace {

constexpr uint32_t OBJ_HEADING = 8;  // s32 16.16 degrees, in place of the parent

// |v| as NEG.W leaves it.
uint16_t magnitude(int16_t v) { return uint16_t(v < 0 ? -v : v); }

uint32_t leader_of(native_ctx_t* c, uint32_t member) { return rd32(c, member + OBJ_PARENT); }

// The spawn of the score popup that shows a group bonus.
uint32_t bonus_popup(native_ctx_t* c, uint32_t member, uint32_t bonus) {
    return Obj_Spawn(c, member, OBJ_STATE_SCORE_POPUP, ITEM_GROUP, 1, bonus);
}

// The vector from the player's aim point to the object's fire point.
bool measure(native_ctx_t* c, uint32_t obj, uint32_t player, int16_t* dx, int16_t* dy) {
    // A negative life count rules the player out. dx and dy are then left unset, so callers must
    // test the result before using them.
    if (s16at(c, player + PLAYER_LIVES) < 0) return false;
    // Points to two words, the x and y offset of the muzzle from the object. With object x 200,
    // offset 8 and player x 100, dx is 200 + 8 - 100 - 23 = 85, so a positive dx means the player
    // is to the left.
    const uint32_t fire_point = rd32(c, obj + OBJ_FIRE_POINT);
    *dy = s16(rd16(c, obj + OBJ_Y) + rd16(c, fire_point + 2) - rd16(c, player + OBJ_Y) - 15);
    *dx = s16(rd16(c, obj + OBJ_X) + rd16(c, fire_point) - rd16(c, player + OBJ_X) - 23);
    return true;
}

uint16_t angle_of(native_ctx_t* c, AimOrder order, int16_t dx, int16_t dy) {
    return uint16_t(order == AimOrder::dx_dy ? Obj_Atan256(c, dx, dy) : Obj_Atan256(c, dy, dx));
}

}  // namespace

bool Enemy_ClearAll(native_ctx_t* c) { return rd8(c, RAM_GAME_FLAGS) & GAME_FLAG_CLEAR_ALL; }

uint32_t Enemy_DepthScale(native_ctx_t* c, uint32_t obj) {
    // The zoom byte indexes a table of longs: zoom 3 reads the entry at byte 12.
    return rd32(c, ROM_DEPTH_SCALE + 4 * uint32_t(rd8(c, obj + OBJ_ZOOM)));
}

void Enemy_Aim(native_ctx_t* c, uint32_t obj, uint32_t rec) { Obj_AimAtPlayers(c, obj, rec, ROM_AIM_FIRE_CHANCE); }

int Obj_AimMeasure(native_ctx_t* c, uint32_t obj, uint32_t player, AimOrder order, AimMeasure* out) {
    int16_t dx, dy;
    if (!measure(c, obj, player, &dx, &dy)) return -1;
    *out = {angle_of(c, order, dx, dy), magnitude(dx), magnitude(dy)};
    return 0;
}

int Obj_AimWindowTest(native_ctx_t* c, uint32_t obj, uint32_t player, uint32_t rec, AimOrder order,
                      AimMeasure* out) {
    int16_t dx, dy;
    if (!measure(c, obj, player, &dx, &dy)) return -1;
    const uint16_t min = rd16(c, rec + MOVER_AIM_MIN), max = rd16(c, rec + MOVER_AIM_MAX);
    const uint16_t ady = magnitude(dy), adx = magnitude(dx);
    // Too far on either axis fails; too near fails only when both axes are inside the minimum.
    if (ady > max) return -1;
    if (dx < 0) {
        if (adx > max || (adx < min && ady < min)) return -1;
    } else {
        // The near limit is 30 pixels shorter on this side. With min 64 and ady 10, dx = 40 passes
        // because 40 is not below 34, while dx = -40 fails against the full 64.
        if (uint16_t(dx) > max || (dx < s16(min - 30) && ady < min)) return -1;
    }
    const uint16_t a = angle_of(c, order, dx, dy);
    const uint16_t low = rd16(c, rec + MOVER_ARC_LOW), high = rd16(c, rec + MOVER_ARC_HIGH);
    // An arc whose high end is below its low end runs through zero: low 350 and high 10 accept
    // both 355 and 5.
    const bool in_arc = high < low ? (a >= low || a <= high) : (a >= low && a <= high);
    if (!in_arc) return -1;
    *out = {a, adx, ady};
    return 0;
}

int Enemy_ChoosePlayer(const AimMeasure m[2], const bool passed[2], AimTie rule) {
    if (!passed[0]) return passed[1] ? 1 : -1;
    if (!passed[1]) return 0;
    auto key = [rule](const AimMeasure& k) {
        return rule == AimTie::larger_axis ? std::max(k.adx, k.ady) : std::min(k.adx, k.ady);
    };
    // The strict comparison gives ties to player 1. For axes (30, 80) and (60, 50), larger_axis
    // compares 80 with 60 and picks player 2; the other rule compares 30 with 50 and picks player
    // 1.
    return key(m[1]) < key(m[0]) ? 1 : 0;
}

bool Enemy_AimByWindow(native_ctx_t* c, native_regs_t* r, uint32_t obj, uint32_t rec, AimOrder order, AimTie rule,
                       uint32_t chance_table) {
    const uint32_t point = rd32(c, obj + OBJ_FIRE_POINT);
    // The unsigned subtraction checks both ends at once: the fire point must lie in x 40 to 295
    // and y 16 to 223, and anything lower wraps to a large number.
    if (uint16_t(rd16(c, obj + OBJ_X) + rd16(c, point) - 40) >= 256 ||
        uint16_t(rd16(c, obj + OBJ_Y) + rd16(c, point + 2) - 16) >= 208)
        return false;
    AimMeasure m[2]{};
    const bool passed[2] = {Obj_AimWindowTest(c, obj, PLAYER1_REC, rec, order, &m[0]) == 0,
                            Obj_AimWindowTest(c, obj, PLAYER2_REC, rec, order, &m[1]) == 0};
    const int chosen = Enemy_ChoosePlayer(m, passed, rule);
    if (chosen < 0) return false;
    // The angle is stored even if the draw below does not arm a shot, so the object can keep
    // turning toward its target.
    wr16(c, obj + ENEMY_AIM_ANGLE, m[chosen].angle);
    // Eight rank steps share one table word: rank 20 gives index 2, at byte 4.
    const uint32_t rank = rd8(c, RAM_RANK_BYTE) / 8;
    const int16_t chance = s16(rd16(c, rec + MOVER_FIRE_BIAS) + rd16(c, chance_table + 2 * rank));
    const uint32_t drawn = Obj_Next4Way(c);
    if (r) r->d[0] = (r->d[0] & 0xFFFF0000) | (drawn & 0xFFFF);
    // The draw is 0 to 255, so a chance of 0 or less never arms a shot and 256 or more always
    // does. The +1 takes the low byte of the delay word. The function returns true in either case,
    // meaning that a target was found.
    if (int16_t(drawn & 0xFF) < chance) wr8(c, obj + ENEMY_COOLDOWN, rd8(c, rec + MOVER_FIRE_DELAY + 1));
    return true;
}

bool Enemy_AimTest(native_ctx_t* c, uint32_t obj, uint32_t rec, AimOrder order, AimTie rule) {
    return Enemy_AimByWindow(c, nullptr, obj, rec, order, rule, ROM_AIM_FIRE_CHANCE);
}

uint32_t Enemy_TurnToward(uint32_t heading, uint16_t target, uint32_t step, bool* reached) {
    int16_t d = s16(uint32_t(int16_t(target) - s16(heading >> 16)));
    // Brings the difference into 0 to 359, provided heading and target are both in that range.
    // Heading 350 and target 10 give -340, then 20, so the short way is upward through zero.
    if (d < 0) d = int16_t(d + 360);
    const int16_t whole = s16(step >> 16);
    uint32_t next;
    bool set = false;
    if (d <= 180 && whole < d) {
        next = heading + step;
        if (s16(next >> 16) >= 360) next -= 360u << 16;
    } else if (d > 180 && whole < 360 - d) {
        next = heading - step;
        // Turning down past zero wraps: heading 2 with target 350 and step 4 gives -2, which
        // becomes 358.
        if (int32_t(next) < 0) next += 360u << 16;
    } else {
        // The step would meet or pass the target, so the heading lands on it exactly instead of
        // swinging around it. The fraction of the old heading is kept.
        next = uint32_t(target) << 16 | (heading & 0xFFFF);
        set = true;
    }
    if (reached) *reached = set;
    return next;
}

void Obj_TurnToAim(native_ctx_t* c, uint32_t obj, uint32_t rec) {
    wr32(c, obj + OBJ_HEADING,
         Enemy_TurnToward(rd32(c, obj + OBJ_HEADING), rd16(c, obj + ENEMY_AIM_ANGLE), rd32(c, rec + MOVER_TURN_STEP),
                          nullptr));
}

uint32_t Enemy_LeaderTick(native_ctx_t* c, uint32_t leader, uint32_t member_start, uint8_t period,
                          Enemy_PlaceFn place) {
    // The member count includes members still to be released, so it reaches zero only after every
    // one is accounted for.
    if (Enemy_ClearAll(c) || rd8(c, leader + FORM_MEMBER_COUNT) == 0) {
        Obj_StartDying(c, leader);
        return 0;
    }
    if (rd8(c, leader + FORM_SPAWN_COUNT) == 0) return 0;
    if (!Timer8_ReachedZero(c, leader + FORM_SPAWN_INTERVAL)) return 0;
    const uint8_t left = uint8_t(rd8(c, leader + FORM_SPAWN_COUNT) - 1);
    wr8(c, leader + FORM_SPAWN_COUNT, left);
    wr8(c, leader + FORM_SPAWN_INTERVAL, period);
    const uint32_t member = Obj_Spawn(c, leader, member_start, ENEMY_GROUP_FIRST, GROUP_PAIR, 0);
    if (member == OBJ_NONE) {
        // The failed release has already used up its turn, so it is taken off the member count
        // too; otherwise the leader would wait for a member that does not exist.
        wr8(c, leader + FORM_MEMBER_COUNT, uint8_t(rd8(c, leader + FORM_MEMBER_COUNT) - 1));
        return member;
    }
    place(c, leader, member);
    // Only the last member released carries the leader's item. This is written after place, so it
    // overrides any item set there.
    wr8(c, member + OBJ_ITEM, left == 0 ? rd8(c, leader + OBJ_ITEM) : 0);
    return member;
}

int Enemy_WaitForMembers(native_ctx_t* c, uint32_t leader) {
    if (rd8(c, leader + FORM_MEMBER_COUNT) == 0) Obj_StartDying(c, leader);
    return 0;
}

bool Enemy_CountDown(native_ctx_t* c, uint32_t member, uint8_t n) {
    const uint32_t leader = leader_of(c, member);
    const uint8_t count = uint8_t(rd8(c, leader + FORM_MEMBER_COUNT) - n);
    wr8(c, leader + FORM_MEMBER_COUNT, count);
    // True only for the removal that empties the group, and only if no member has escaped; one
    // escape costs the group bonus for good.
    return count == 0 && !(rd8(c, leader + OBJ_FLAGS) & FORM_ESCAPED);
}

void Enemy_Escape(native_ctx_t* c, uint32_t member, uint8_t n) {
    const uint32_t leader = leader_of(c, member);
    wr8(c, leader + FORM_MEMBER_COUNT, uint8_t(rd8(c, leader + FORM_MEMBER_COUNT) - n));
    wr8(c, leader + OBJ_FLAGS, rd8(c, leader + OBJ_FLAGS) | FORM_ESCAPED);
    Obj_StartDying(c, member);
}

int Enemy_MemberFlies(native_ctx_t* c, uint32_t member, uint32_t mover, Enemy_ArmFn arm) {
    // Taking off the vertical scroll speed first keeps the member fixed to the scenery before its
    // script moves it.
    wr32(c, member + OBJ_POS_Y, rd32(c, member + OBJ_POS_Y) - rd32(c, RAM_SCROLL_VEL_Y));
    if (Enemy_StepScript(c, nullptr, member, mover) < 0) return -1;
    if (arm != nullptr) arm(c, member);
    return Enemy_LeavesOrShows(c, member);
}

int Enemy_LeavesOrShows(native_ctx_t* c, uint32_t member) {
    Obj_FlagOffscreen(c, member);
    if (rd8(c, member + OBJ_FLAGS) & OBJ_FL_OFFSCREEN) {
        // The member is already dying when 0 is returned, so callers should carry on with it only
        // on ENEMY_FLIES_ON.
        Enemy_Escape(c, member, 1);
        return 0;
    }
    wr32(c, member + OBJ_X, rd32(c, member + OBJ_POS_X));
    wr32(c, member + OBJ_Y, rd32(c, member + OBJ_POS_Y));
    return ENEMY_FLIES_ON;
}

uint32_t Enemy_MemberDies(native_ctx_t* c, uint32_t member, uint32_t last, uint32_t bonus) {
    // Counted off before the clear-all test, so the leader's count stays right even when no bonus
    // is paid.
    if (!Enemy_CountDown(c, member, 1)) {
        Obj_DieWithBonusChk(c, member, last);
        return last;
    }
    if (Enemy_ClearAll(c)) {
        Obj_StartDying(c, member);
        return last;
    }
    Obj_0D0E04(c, member, bonus);
    const uint32_t popup = bonus_popup(c, member, bonus);
    Obj_DieWithBonus(c, member, popup);
    return popup;
}

int Enemy_MemberCaught(native_ctx_t* c, uint32_t member, uint32_t value, uint32_t bonus, uint32_t drop) {
    Obj_RelayTimer(c, value);
    const bool group_done = Enemy_CountDown(c, member, 1);
    if (Enemy_ClearAll(c)) {
        Obj_StartDying(c, member);
        return 0;
    }
    if (!group_done) return Obj_DieWithBonusDbg(c, member, drop);
    // The bonus comes on top of the member's own value, and the popup takes the place of the drop.
    Obj_RelayTimer(c, bonus);
    return Obj_DieWithBonusDbg(c, member, bonus_popup(c, member, bonus));
}

void Enemy_RelayHit(native_ctx_t* c, uint32_t part, uint32_t body, uint32_t spare_hp) {
    // A body that already has a hit pending or is out of hit points takes no more; the part then
    // keeps its own hit mark.
    if (rd8(c, body + OBJ_HIT_BY) != 0 || int32_t(rd32(c, body + OBJ_HP)) <= 0) return;
    wr8(c, body + OBJ_HIT_BY, rd8(c, part + OBJ_HIT_BY));
    wr32(c, body + OBJ_HIT_PARTNER, rd32(c, part + OBJ_HIT_PARTNER));
    wr8(c, part + OBJ_HIT_BY, 0);
    if (int32_t(rd32(c, part + OBJ_HP)) > 0) return;
    // A destroyed part gets spare hit points and the body's drop to zero, so it is the body that
    // dies.
    wr32(c, part + OBJ_HP, spare_hp);
    wr32(c, body + OBJ_HP, 0);
}

uint32_t Enemy_Next4Way_Regs(native_ctx_t* c, native_regs_t* r) {
    r->d[0] = Obj_Next4Way(c);
    return r->d[0] & 0xFF;
}

uint32_t Enemy_Spawn_Regs(native_ctx_t* c, native_regs_t* r, uint32_t parent, uint32_t state, uint16_t first_group,
                          uint16_t group_count, uint32_t param) {
    r->d[0] = Obj_Spawn(c, parent, state, first_group, group_count, param);
    return r->d[0];
}

int Enemy_Curve_Regs(native_ctx_t* c, native_regs_t* r, uint32_t obj, int32_t* dx, int32_t* dy) {
    if (Obj_0CF898(c, obj, dx, dy) < 0) return -1;
    r->d[0] = uint32_t(*dx);
    r->d[1] = uint32_t(*dy);
    return 0;
}

int Enemy_StepScript(native_ctx_t* c, native_regs_t* regs, uint32_t obj, uint32_t mover) {
    const uint8_t flags = rd8(c, obj + OBJ_FLAGS);
    wr8(c, obj + OBJ_FLAGS, flags & ~OBJ_FL_STEP_DONE);
    // Tests the copy read before the flag was cleared, so a finished step advances the script
    // once.
    if ((flags & OBJ_FL_STEP_DONE) && ObjScript_CF1E4(c, obj) < 0) return -1;
    if (rd8(c, obj + OBJ_ANGLE) == 0) return 0;
    native_regs_t scratch{};
    return ObjScript_CF4B8_Regs(c, regs ? regs : &scratch, obj, mover);
}

void Enemy_ScrollY_Regs(native_ctx_t* c, native_regs_t* r, uint32_t at) {
    const uint32_t v = rd32(c, RAM_SCROLL_VEL_Y);
    wr32(c, at, rd32(c, at) - v);
    r->d[0] = v;
}

uint32_t Enemy_FireAlongAim(native_ctx_t* c, uint32_t obj, uint32_t state, int16_t dx, int16_t dy) {
    constexpr uint32_t SHOT_LAUNCH = 16;  // the shot's launch distance word
    const uint32_t shot = Obj_Spawn(c, obj, state, SHOT_GROUP_FIRST, GROUP_PAIR, 0);
    if (shot == OBJ_NONE) return shot;
    // The offset is in whole pixels and goes into the high word: -4 becomes 0xFFFC0000, which adds
    // as -4.0 and leaves the fraction alone.
    wr32(c, shot + OBJ_X, rd32(c, obj + OBJ_X) + (uint32_t(uint16_t(dx)) << 16));
    wr32(c, shot + OBJ_Y, rd32(c, obj + OBJ_Y) + (uint32_t(uint16_t(dy)) << 16));
    // The shot flies along the last stored aim angle, so an aim must have succeeded before this is
    // called.
    wr16(c, shot + MOVE_HEADING, rd16(c, obj + ENEMY_AIM_ANGLE));
    wr16(c, shot + SHOT_LAUNCH, 0);
    return shot;
}
