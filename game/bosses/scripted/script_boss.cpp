/*
 * Shared steps for scripted bosses and their parts: hit points, hit effects, scoring,
 * rank-dependent firing, animation starts and the closing wait. They keep no state of their own
 * and work on object records and the shared SB_ fields in emulated memory.
 * ScriptBoss_StartHitPoints has to fill the hit-point fields before ScriptBoss_MarkStep compares
 * against them. Damage gathered by a part goes through ScriptBoss_RelayHit to its parent, while
 * the flash step clears the hit mark that the relay, scoring and hit-point code read, so it
 * belongs after them. Animation lists start with a type word, and type 13 has its own loader and
 * tick here.
 */
#include "game/bosses/scripted/script_boss.h"

#include "game/bosses/scripted/script_enemy.h"

#include "game/core/collision.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/obj_script10.h"
#include "game/core/rng.h"
#include "native/vqmem_shim.h"

namespace {

constexpr uint32_t PLAYER_SCORE = 72;  // u32 of the record credited with a kill
constexpr uint32_t SHOT_KIND = 34;     // u8 of a player shot
constexpr uint8_t PLAIN_SHOT_KINDS = 0x04;

struct Span {
    int16_t low, high;
};
// One axis of an object's box on the screen: its pixel word plus the box words.
Span box_span(native_ctx_t* c, uint32_t obj, uint32_t pos, uint32_t box_low) {
    const int16_t p = s16at(c, obj + pos);
    // The high edge is the word right after the low one, so one offset is enough to name both.
    return {int16_t(p + s16at(c, obj + box_low)), int16_t(p + s16at(c, obj + box_low + 2))};
}

// Takes the larger low end and the smaller high end and goes halfway between them: 10..30 and
// 20..50 share 20..30, giving 25. The spans must overlap, because the width is halved as an
// unsigned number.
int16_t overlap_middle(Span a, Span b) {
    const int16_t low = a.low > b.low ? a.low : b.low;
    const int16_t high = a.high < b.high ? a.high : b.high;
    return int16_t(low + (uint16_t(high - low) >> 1));
}

// The box's centre moved by up to half its size.
int16_t random_in(native_ctx_t* c, Span s) {
    const int16_t half = int16_t(s.high - s.low) >> 1;
    return int16_t(Obj_RandRange(c, uint16_t(half)) + s.low + half);
}

}  // namespace

// Starting from 2 it answers false once and then true; 0 or 1 is over at once. The final value is
// not stored, so further calls keep answering true.
bool ScriptBoss_WaitOver(native_ctx_t* c, uint32_t obj) {
    const int16_t t = int16_t(rd16(c, obj + OBJ_TIMER) - 1);
    if (t <= 0) return true;
    wr16(c, obj + OBJ_TIMER, uint16_t(t));
    return false;
}

uint8_t Obj_FlashColour(native_ctx_t* c, uint32_t obj, uint8_t flash, uint8_t after) {
    // An object already in the flash colour changes to the after colour even if it was hit again,
    // so steady fire alternates the two instead of holding the flash. Without a hit the colour
    // then returns to 0.
    const uint8_t colour = rd8(c, obj + OBJ_COLOUR) == flash ? after : rd8(c, obj + OBJ_HIT_BY) != 0 ? flash : 0;
    wr8(c, obj + OBJ_COLOUR, colour);
    wr8(c, obj + OBJ_HIT_BY, 0);
    return colour;
}

void ScriptBoss_FlashStep(native_ctx_t* c, uint32_t obj) {
    wr8(c, SB_BODY_COLOUR, Obj_FlashColour(c, obj, rd8(c, SB_FLASH_COLOUR), rd8(c, SB_ALT_COLOUR)));
}

bool ScriptBoss_MarkStep(native_ctx_t* c) {
    // The flag describes this call alone, so it is cleared before the comparison.
    wr8(c, SB_FLAGS, rd8(c, SB_FLAGS) & ~SB_FLAG_MARK_LOWERED);
    const uint32_t mark = rd32(c, SB_HP_MARK_A);
    if (int32_t(rd32(c, SB_HP)) >= int32_t(mark)) return false;
    // The mark falls by one step a call. With a mark of 900, a step of 100 and 650 hit points
    // left, three calls in a row return true and leave the mark at 600.
    wr32(c, SB_HP_MARK_A, mark - rd32(c, SB_HP_STEP));
    wr8(c, SB_FLAGS, rd8(c, SB_FLAGS) | SB_FLAG_MARK_LOWERED);
    return true;
}

void ScriptBoss_StartHitPoints(native_ctx_t* c, uint32_t obj, uint16_t whole, uint32_t steps_down) {
    wr32(c, obj + OBJ_HP, uint32_t(whole) << 16);
    Obj_18495E(c, obj);
    // Read back after Obj_18495E instead of reusing whole, so the shared total and marks match
    // what the object really holds.
    const uint32_t hp = rd32(c, obj + OBJ_HP);
    wr32(c, SB_HP, hp);
    wr32(c, SB_HP_MARK_B, hp);
    const uint32_t step = hp / 10;
    wr32(c, SB_HP_STEP, step);
    // Mark A starts steps_down tenths below the full total; with 0 the first loss of any size
    // passes it.
    wr32(c, SB_HP_MARK_A, hp - steps_down * step);
}

bool ScriptBoss_HitPoint(native_ctx_t* c, uint32_t obj, int16_t* x, int16_t* y) {
    const uint16_t frame = rd16(c, RAM_GAME_FRAME);
    const Span px = box_span(c, obj, OBJ_X, OBJ_BOX_LEFT), py = box_span(c, obj, OBJ_Y, OBJ_BOX_TOP);
    if (rd8(c, obj + OBJ_HIT_BY) != 2) {
        const uint32_t shot = rd32(c, obj + OBJ_HIT_PARTNER);
        // Kinds 0 and 4 give a point on every frame, other shots on every fourth. On false, x and
        // y stay unset.
        if ((rd8(c, shot + SHOT_KIND) & ~PLAIN_SHOT_KINDS) != 0 && (frame & 3) != 0) return false;
        *x = overlap_middle(px, box_span(c, shot, OBJ_X, OBJ_BOX_LEFT));
        *y = overlap_middle(py, box_span(c, shot, OBJ_Y, OBJ_BOX_TOP));
    } else {
        if (frame % 3 != 0) return false;
        *y = random_in(c, py);
        *x = random_in(c, px);
    }
    return true;
}

uint32_t ScriptBoss_FromAnchor(native_ctx_t* c, uint32_t obj, int16_t x, int16_t y) {
    const uint16_t dx = uint16_t(x - s16at(c, obj + OBJ_WORLD_X));
    const uint16_t dy = uint16_t(y - s16at(c, obj + OBJ_WORLD_Y));
    // Each difference is cut to 16 bits before packing, so a negative y cannot disturb x: -3 and
    // -5 give 0xFFFDFFFB.
    return uint32_t(dx) << 16 | dy;
}

uint32_t Obj_17BA76(native_ctx_t* c, uint32_t obj) {
    int16_t x, y;
    if (!ScriptBoss_HitPoint(c, obj, &x, &y)) return uint32_t(uint16_t(SPARK_POINT_NONE)) << 16;
    return ScriptBoss_FromAnchor(c, obj, x, y);
}

uint32_t ScriptBoss_Killer(native_ctx_t* c, uint32_t obj) {
    const uint8_t by = rd8(c, obj + OBJ_HIT_BY);
    if (by != 1 && by != 2) return 0;
    const uint32_t hitter = rd32(c, obj + OBJ_HIT_PARTNER);
    // For a hit of kind 1 the partner is the shot, and the credit goes to its parent; for kind 2
    // the partner itself is credited.
    return by == 1 ? rd32(c, hitter + OBJ_PARENT) : hitter;
}

void ScriptBoss_PayKiller(native_ctx_t* c, uint32_t obj, uint32_t points) {
    const uint8_t by = rd8(c, obj + OBJ_HIT_BY);
    if (by != 1 && by != 2) return;
    // A record of 0 puts the score into the ROM range, where the write is dropped.
    const uint32_t killer = ScriptBoss_Killer(c, obj);
    wr32(c, killer + PLAYER_SCORE, rd32(c, killer + PLAYER_SCORE) + points);
}

void ScriptBoss_RelayHit(native_ctx_t* c, uint32_t obj) { ScriptBoss_RelayHit_Regs(c, nullptr, obj); }

void ScriptBoss_RelayHit_Regs(native_ctx_t* c, native_regs_t* r, uint32_t obj) {
    if (rd8(c, obj + OBJ_HIT_BY) == 0) return;
    // A part's hit-point field serves as a store of damage since the last relay, which is why it
    // is set back to 0 below; otherwise the same damage would be passed on again.
    const int32_t damage = int32_t(rd32(c, obj + OBJ_HP));
    uint32_t pct_at = 0;
    if (rd8(c, obj + OBJ_HIT_BY) == 2) {
        pct_at = SB_PCT_CONTACT;
    } else {
        const uint8_t kind = rd8(c, rd32(c, obj + OBJ_HIT_PARTNER) + SHOT_KIND);
        if (kind == 1) pct_at = SB_PCT_SHOT1;
        if (kind == 2) pct_at = SB_PCT_SHOT2;
    }
    // Dividing first keeps the product small but drops the remainder: at 50 percent, -250 becomes
    // -2 * 50 = -100. Shot kinds other than 1 and 2 pass their damage whole.
    const int32_t passed = pct_at == 0 ? damage : int32_t(uint32_t(damage / 100) * rd16(c, pct_at));
    if (r) {
        r->d[0] = uint32_t(passed);
        if (pct_at != 0) r->d[1] = rd16(c, pct_at);
    }
    const uint32_t parent = rd32(c, obj + OBJ_PARENT);
    wr32(c, parent + OBJ_HP, rd32(c, parent + OBJ_HP) + uint32_t(passed));
    wr32(c, obj + OBJ_HP, 0);
    wr32(c, parent + OBJ_HIT_PARTNER, rd32(c, obj + OBJ_HIT_PARTNER));
    wr16(c, parent + SBO_HIT_WORD, rd16(c, obj + SBO_HIT_WORD));
}

int ScriptBoss_RankFire(native_ctx_t* c, uint16_t every_from, uint32_t mul, uint32_t shift, RankProduct product) {
    const uint16_t rank = rd16(c, RAM_RANK_WORD);
    // From every_from up to 384 it fires on every frame, and the formula is skipped.
    if (rank >= every_from && rank <= 384) return 1;
    uint32_t p = uint32_t(uint16_t(384 - rank)) * mul;
    if (product == RankProduct::word) p = uint16_t(p);
    const uint32_t k = p >> shift;
    // A period of 0 cannot be used as a divisor, so it is reported as -1, apart from the 1 and 0
    // for firing or not.
    if (k == 0) return -1;
    return rd16(c, RAM_GAME_FRAME) % k == 0 ? 1 : 0;
}

uint16_t ScriptBoss_RankPeriod(native_ctx_t* c, uint32_t mul, uint32_t shift) {
    const uint32_t left = uint16_t(384 - rd16(c, RAM_RANK_WORD));
    // Rank 128 with mul 3 and shift 4 gives 256 * 3 / 16 = 48 frames. At rank 384 the result is 0,
    // which becomes 1, so that ScriptBoss_RankTick can divide by it and fires every frame.
    const uint16_t k = uint16_t((left * mul) >> shift);
    return k == 0 ? 1 : k;
}

bool ScriptBoss_RankTick(native_ctx_t* c, uint32_t mul, uint32_t shift) {
    return rd16(c, RAM_GAME_FRAME) % ScriptBoss_RankPeriod(c, mul, shift) == 0;
}

void ScriptBoss_Shake(native_ctx_t* c, uint32_t obj) {
    // Rng_Next gives the new seed with its halves swapped: bits 16-17 come first.
    const uint32_t down = Rng_Next(c) & 3;
    // This moves the anchor down by 0 to 3 pixels and never back, so the caller has to set the
    // position again.
    wr16(c, obj + OBJ_WORLD_Y, uint16_t(rd16(c, obj + OBJ_WORLD_Y) + down));
}

void ScriptBoss_VortexReaction(native_ctx_t* c, uint32_t obj, uint32_t param) {
    if (!Bomb_VortexOpen(c)) return;
    const uint8_t f = rd8(c, obj + SBO_BODY_FLAGS);
    if (f & SBO_VORTEX_REACTION) return;
    // Set before the spawn and not cleared here, so an object gets one reaction however long the
    // vortex stays open.
    wr8(c, obj + SBO_BODY_FLAGS, f | SBO_VORTEX_REACTION);
    Obj_Spawn(c, obj, STATE_VORTEX_REACTION, EXPLOSION_GROUP_FIRST, GROUP_PAIR, param);
}

void ScriptBoss_End(native_ctx_t* c, uint32_t obj, uint32_t end_state) {
    Obj_Spawn(c, obj, STATE_END_OBJECT, ITEM_GROUP, 1, 0);
    wr16(c, obj + OBJ_TIMER, 1);
    Obj_SetState(c, obj, end_state);
}

void ScriptBoss_EndWait(native_ctx_t* c, uint32_t obj, uint32_t self) {
    if (Timer_Expired(c, obj + OBJ_TIMER)) Obj_Free(c, obj);
    else Obj_SetState(c, obj, self);
}

uint32_t ScriptBoss_LineTable(native_ctx_t* c, uint32_t base) {
    // The offset is sign-extended, so a negative one reaches below base.
    return base + ext_l(rd16(c, RAM_LINE_OFFSET));
}

void ScriptBoss_FollowParent(native_ctx_t* c, uint32_t obj) {
    const uint32_t parent = rd32(c, obj + OBJ_PARENT);
    const uint16_t x = uint16_t(rd16(c, parent + OBJ_WORLD_X) + rd16(c, obj + OBJ_REL_X));
    const uint16_t y = uint16_t(rd16(c, parent + OBJ_WORLD_Y) + rd16(c, obj + OBJ_REL_Y));
    wr16(c, obj + OBJ_WORLD_X, x);
    wr16(c, obj + OBJ_X, x);
    wr16(c, obj + OBJ_WORLD_Y, y);
    wr16(c, obj + OBJ_Y, y);
}

void sprite_centre(native_ctx_t* c, uint32_t obj) {
    const uint32_t frame = rd32(c, obj + OBJ_FRAME);
    // Shifts by 8 pixels per unit of the frame's size words, x from +2 and y from +0. It subtracts
    // in place, so call it once after the position was set afresh and the animation has chosen the
    // frame.
    wr16(c, obj + OBJ_X, uint16_t(rd16(c, obj + OBJ_X) - 8 * rd16(c, frame + 2)));
    wr16(c, obj + OBJ_Y, uint16_t(rd16(c, obj + OBJ_Y) - 8 * rd16(c, frame)));
}

int ScriptBoss_StartAnim(native_ctx_t* c, uint32_t obj, uint32_t list) {
    const uint16_t type = rd16(c, list);
    wr16(c, obj + OBJ_ANIM_TYPE, type);
    wr32(c, obj + OBJ_ANIM_LIST, list + 2);
    return Obj_AnimInit(c, obj, type);
}

namespace {

constexpr uint16_t ANIM_FRAME_RECORDS = 13;
// {s16 duration, u32 frame, u16 attribute, u32 box, u32 box, s8 dx, s8 dy};
// a duration of 0 makes the record a link {u16 0, u32 list}, a negative one
// ends the list.
constexpr uint32_t FRAME_RECORD = 18, FRAME_RECORD_DX = 16, FRAME_RECORD_DY = 17, LINK_LIST = 2;

void lower_anim_timer(native_ctx_t* c, uint32_t obj) {
    wr16(c, obj + OBJ_ANIM_TIMER, uint16_t(rd16(c, obj + OBJ_ANIM_TIMER) - 1));
}

}  // namespace

// The animation service's load of the same record (0x1795CA) does exactly this.
void anim13_init(native_ctx_t* c, uint32_t obj) { Obj_1795CA_Tick(c, obj); }

int ScriptBoss_StartFrameList(native_ctx_t* c, uint32_t obj, uint32_t list) {
    // A link can lead to a list of another type, which then goes through the general start.
    if (rd16(c, list) != ANIM_FRAME_RECORDS) return ScriptBoss_StartAnim(c, obj, list);
    wr16(c, obj + OBJ_ANIM_TYPE, ANIM_FRAME_RECORDS);
    wr32(c, obj + OBJ_ANIM_LIST, list + 2);
    anim13_init(c, obj);
    return 0;
}

int anim13_tick(native_ctx_t* c, uint32_t obj) {
    const int16_t t = s16at(c, obj + OBJ_ANIM_TIMER);
    const uint32_t rec = rd32(c, obj + OBJ_ANIM_LIST);
    if (t == 0) {
        const uint32_t next = rec + FRAME_RECORD;
        const int16_t duration = s16at(c, next);
        if (duration > 0) {
            wr32(c, obj + OBJ_ANIM_LIST, next);
            anim13_init(c, obj);
        } else if (duration == 0 && ScriptBoss_StartFrameList(c, obj, rd32(c, next + LINK_LIST)) < 0) {
            return -1;
        }
        // The tick that changes records also counts against the new one, and returns without
        // applying dx and dy.
        if (duration >= 0) {
            lower_anim_timer(c, obj);
            return 0;
        }
    }
    wr16(c, obj + OBJ_X, uint16_t(rd16(c, obj + OBJ_X) + s8at(c, rec + FRAME_RECORD_DX)));
    wr16(c, obj + OBJ_Y, uint16_t(rd16(c, obj + OBJ_Y) + s8at(c, rec + FRAME_RECORD_DY)));
    // At the end of the list the timer goes from 0 to -1 and stays there, so the last record is
    // held and its offset still applied on each tick.
    if (t >= 0) lower_anim_timer(c, obj);
    return 0;
}

int ScriptBoss_StartAnim_Regs(native_ctx_t* c, native_regs_t* r, uint32_t obj, uint32_t list) {
    if (ScriptBoss_StartAnim(c, obj, list) < 0) return -1;
    // Leaves in a1 the address a caller working with registers expects: past the type word, or,
    // for type 0, 6 bytes past the list position that the start left in the object.
    r->a[1] = rd16(c, list) == 0 ? rd32(c, obj + OBJ_ANIM_LIST) + 6 : list + 2;
    return 0;
}

void ScriptBoss_BeginScript(native_ctx_t* c, uint32_t obj, uint32_t script) {
    wr32(c, obj + OBJ_SCRIPT, script);
    // The wait comes from the script's first entry, so that entry runs its full length, and the
    // loop count of an earlier script is dropped.
    wr16(c, obj + OBJ_SCRIPT_TIMER, rd16(c, script + E_FRAMES));
    wr16(c, obj + OBJ_LOOP_COUNT, 0);
}
