/*
 * Finds once a frame which objects have struck each other and takes the damage off their hit
 * points. Callers append object addresses to three lists in work RAM; TaskCollision_Frame tests
 * shots against targets and players against hazards, then empties the lists, so an object must be
 * registered again for each pass. The passes leave their result in OBJ_HIT_BY, OBJ_HIT_PARTNER and
 * OBJ_HP, from which the flash, score and part routines work. The terrain test uses a copy of the
 * scroll taken in the same frame step.
 */
#include "game/core/collision.h"

#include <algorithm>
#include <array>

#include "game/core/boss_blocks.h"
#include "game/core/obj_common.h"
#include "game/core/obj_pool.h"
#include "game/core/tasks.h"
#include "native/tq_wrappers.h"

namespace {

namespace rec = coll_rec;

// Bits of OBJ_COLL_FLAGS on a target or hazard. With CF_BOMB_ON_TRIGGER bomb power hurts it only
// while BOMB_RUNNING is set; CF_BOMB_IMMUNE skips the bomb altogether; CF_PASS_THROUGH lets a shot
// go on to further targets.
enum : uint8_t {
    CF_NO_HARM = 0x01,    // deals no damage to what it touches
    CF_NO_DAMAGE = 0x02,  // takes no damage
    CF_BOMB_ON_TRIGGER = 0x10,
    CF_BOMB_IMMUNE = 0x20,
    CF_PASS_THROUGH = 0x40,
};
enum : uint8_t { HIT_BY_SHOT = 1, HIT_BY_PLAYER = 2, HIT_SHOT_HIT = 0xFF };
constexpr uint8_t PF_HIDDEN = 0x04;
constexpr uint8_t RELAY_BLOCKED = 0x1E, RELAY_KILLED = 0x40;

constexpr uint32_t PLAYER_RECS[2] = {PLAYER1_REC, PLAYER2_REC};

constexpr uint32_t RELAY_KILL_POINTS = 20000;

// Entries fill [start, area_end); end_ptr is the RAM cell that holds the address just past the
// last entry, not that address itself.
struct list_t {
    uint32_t start, area_end, end_ptr;
};
constexpr list_t TARGETS{COLL_TARGET_LIST, COLL_SHOT_LIST, COLL_TARGET_END};
constexpr list_t SHOTS{COLL_SHOT_LIST, COLL_HAZARD_LIST, COLL_SHOT_END};
constexpr list_t HAZARDS{COLL_HAZARD_LIST, COLL_LIST_AREA_END, COLL_HAZARD_END};

void append(native_ctx_t* c, const list_t& l, uint32_t obj) {
    const uint32_t e = rd32(c, l.end_ptr);
    if (e < l.start || e + 4 > l.area_end) return;  // full (or a wild end): dropped
    wr32(c, e, obj);
    wr32(c, l.end_ptr, e + 4);
}

// The end of a list's entries, never past its area.
uint32_t list_end(native_ctx_t* c, const list_t& l) { return std::min(rd32(c, l.end_ptr), l.area_end); }

struct box_t {
    int16_t left, right, top, bottom;
};

// Sums are cut to 16 bits and read as signed, so a box may reach below 0: x 10 with a left offset
// of 0xFFF0 gives -6.
box_t box_of(native_ctx_t* c, uint32_t o) {
    const uint16_t x = rd16(c, o + OBJ_X), y = rd16(c, o + OBJ_Y);
    return {int16_t(x + rd16(c, o + OBJ_BOX_LEFT)), int16_t(x + rd16(c, o + OBJ_BOX_RIGHT)),
            int16_t(y + rd16(c, o + OBJ_BOX_TOP)), int16_t(y + rd16(c, o + OBJ_BOX_BOTTOM))};
}

// Touching edges overlap.
bool overlap(const box_t& a, const box_t& b) {
    return a.left <= b.right && a.right >= b.left && a.top <= b.bottom && a.bottom >= b.top;
}

// One hit lasts three calls: first colour, then second colour with the hit mark cleared, then the
// base colour. An object struck again before every call alternates between the two colours and
// does not return to its base colour.
void flash(native_ctx_t* c, uint32_t obj, uint8_t first, uint8_t second) {
    if (rd8(c, obj + OBJ_HIT_BY) == 0) {
        wr8(c, obj + OBJ_COLOUR, rd8(c, obj + OBJ_BASE_COLOUR));
    } else if (rd8(c, obj + OBJ_COLOUR) == first) {
        wr8(c, obj + OBJ_HIT_BY, 0);
        wr8(c, obj + OBJ_COLOUR, second);
    } else {
        wr8(c, obj + OBJ_COLOUR, first);
    }
}

bool clear_all(native_ctx_t* c) { return rd8(c, RAM_GAME_FLAGS) & GAME_FLAG_CLEAR_ALL; }

// A dying object the open vortex can reach is pulled in, its flash colour
// dropped; any other goes on to its end state.
int pull_or_end(native_ctx_t* c, uint32_t obj, uint32_t end_state) {
    if (!Obj_InVortex(c, obj)) {
        Obj_SetState(c, obj, end_state);
        return 0;
    }
    wr8(c, obj + OBJ_COLOUR, rd8(c, obj + OBJ_BASE_COLOUR));
    return Obj_OrbitDebug(c, obj);
}

// The item number replaces the low byte of the spawn parameter: 0x12345678 with item 3 gives
// 0x12345603. Item 0 drops nothing.
void drop_item(native_ctx_t* c, uint32_t obj, uint32_t param_high) {
    const uint8_t item = rd8(c, obj + OBJ_ITEM);
    if (item) Obj_Spawn(c, obj, OBJ_STATE_ITEM, ITEM_GROUP, 1, (param_high & 0xFFFFFF00) | item);
}

}  // namespace

// ---- registration ---------------------------------------------------------------

void Coll_AddEnemyHazard(native_ctx_t* c, uint32_t obj) {
    append(c, TARGETS, obj);
    append(c, HAZARDS, obj);
}

void Coll_AddEnemy(native_ctx_t* c, uint32_t obj) {
    if (rd8(c, obj + OBJ_FLAGS) & OBJ_FL_WAIT_ONSCREEN) return;
    Coll_AddEnemyHazard(c, obj);
}

void Coll_AddHazard(native_ctx_t* c, uint32_t obj) { append(c, HAZARDS, obj); }

void Coll_AddTarget(native_ctx_t* c, uint32_t obj) { append(c, TARGETS, obj); }

// A1 is the hazard list's end after the append; when that list is full it is the unchanged end.
void Coll_AddEnemyHazard_Regs(native_ctx_t* c, native_regs_t* regs, uint32_t obj) {
    Coll_AddEnemyHazard(c, obj);
    regs->a[1] = rd32(c, COLL_HAZARD_END);
}

void Coll_AddEnemy_Regs(native_ctx_t* c, native_regs_t* regs, uint32_t obj) {
    if (rd8(c, obj + OBJ_FLAGS) & OBJ_FL_WAIT_ONSCREEN) return;
    Coll_AddEnemyHazard_Regs(c, regs, obj);
}

int Obj_11B06E(native_ctx_t* c, uint32_t obj) {
    // The long read at OBJ_BOX_LEFT also takes in the word after it; an object with both words 0
    // stays out of the lists but still runs its flash.
    if (rd8(c, RAM_HAND_BOSS.no_hit) == 0 && rd32(c, obj + OBJ_BOX_LEFT) != 0) Coll_AddEnemyHazard(c, obj);
    Obj_11C32C(c, obj);
    return 0;
}

// ---- the pass -------------------------------------------------------------------

void Coll_PlayerShotsVsEnemies(native_ctx_t* c) {
    const uint32_t shots_end = list_end(c, SHOTS), targets_end = list_end(c, TARGETS);
    for (uint32_t se = SHOTS.start; se < shots_end; se += 4) {
        const uint32_t shot = rd32(c, se);
        const box_t sb = box_of(c, shot);
        // Walks from the newest entry to the oldest. te points just past its entry, hence the read
        // at te - 4, and an empty list gives no turn.
        for (uint32_t te = targets_end; te > TARGETS.start; te -= 4) {
            const uint32_t t = rd32(c, te - 4);
            if (!overlap(sb, box_of(c, t))) continue;
            const uint8_t tf = rd8(c, t + OBJ_COLL_FLAGS);
            wr8(c, t + OBJ_HIT_BY, HIT_BY_SHOT);
            wr8(c, shot + OBJ_HIT_BY, HIT_SHOT_HIT);
            wr32(c, t + OBJ_HIT_PARTNER, shot);
            // A shot that passes through several targets keeps only the last one as its partner.
            wr32(c, shot + OBJ_HIT_PARTNER, t);
            if (!(tf & CF_NO_HARM)) sub_long(c, shot + OBJ_HP, rd32(c, t + OBJ_ATTACK));
            if (!(tf & CF_NO_DAMAGE)) sub_long(c, t + OBJ_HP, rd32(c, shot + OBJ_ATTACK));
            if (!(tf & CF_PASS_THROUGH)) break;
        }
    }
}

void Coll_PlayersVsHazards(native_ctx_t* c) {
    const uint32_t hazards_end = list_end(c, HAZARDS);
    for (uint32_t p = 0; p < 2; p++) {
        const uint32_t player = PLAYER_RECS[p];
        // A player skipped here also deals no bomb damage in this pass, as the bomb is handled
        // inside the hazard walk.
        if (rd8(c, player + OBJ_COLL_FLAGS) != 0 || (rd8(c, player + rec::PLAYER_FLAGS) & PF_HIDDEN)) continue;
        const box_t pb = box_of(c, player);
        for (uint32_t he = hazards_end; he > HAZARDS.start; he -= 4) {
            const uint32_t h = rd32(c, he - 4);
            const uint8_t hf = rd8(c, h + OBJ_COLL_FLAGS);
            if (!(hf & CF_BOMB_IMMUNE)) {
                const uint8_t bomb = rd8(c, RAM_BOMB_STATE);
                const int32_t power = int32_t(rd32(c, COLL_BOMB_POWER + 4 * p));
                // Bomb damage needs no overlap: positive power reaches every listed hazard that is
                // not immune.
                if (power > 0 && ((bomb & BOMB_RUNNING) || !(hf & CF_BOMB_ON_TRIGGER))) {
                    wr8(c, h + OBJ_HIT_BY, HIT_BY_PLAYER);
                    wr32(c, h + OBJ_HIT_PARTNER, player);
                    if (!(hf & CF_NO_DAMAGE)) sub_long(c, h + OBJ_HP, uint32_t(power));
                }
                // This does not depend on this player's own power, so one running bomb shields
                // both players. Immune hazards never get here and still collide.
                if (bomb & BOMB_RUNNING) continue;  // the bomb keeps hazards off the ships
            }
            if (!overlap(box_of(c, h), pb)) continue;
            wr8(c, h + OBJ_HIT_BY, HIT_BY_PLAYER);
            wr32(c, h + OBJ_HIT_PARTNER, player);
            // The player's own OBJ_HIT_BY is not written; the partner and the lowered hit points
            // are what a contact leaves on the player.
            wr32(c, player + OBJ_HIT_PARTNER, h);
            if (!(hf & CF_NO_DAMAGE)) sub_long(c, h + OBJ_HP, rd32(c, player + OBJ_ATTACK));
            if (!(hf & CF_NO_HARM)) sub_long(c, player + OBJ_HP, rd32(c, h + OBJ_ATTACK));
        }
    }
}

// Playfield 1's scroll: x long, then y long.
void Terrain_SyncScroll(native_ctx_t* c) {
    wr16(c, COLL_TERRAIN_SCROLL, rd16(c, RAM_PF_SCROLL));
    wr16(c, COLL_TERRAIN_SCROLL + 2, rd16(c, RAM_PF_SCROLL + PF1_Y));
}

// Moving the end back to the start is enough to empty a list; the old entries stay in memory. The
// ends are saved first, in the order targets, shots, hazards. Bomb power is cleared too, so it
// must be set again for each pass it should count in.
void Coll_ResetLists(native_ctx_t* c) {
    const list_t lists[] = {TARGETS, SHOTS, HAZARDS};
    for (uint32_t i = 0; i < 3; i++) {
        wr32(c, COLL_PREV_ENDS + 4 * i, rd32(c, lists[i].end_ptr));
        wr32(c, lists[i].end_ptr, lists[i].start);
    }
    wr32(c, COLL_BOMB_POWER, 0);
    wr32(c, COLL_BOMB_POWER + 4, 0);
}

void TaskCollision_Init(native_ctx_t* c) {
    wr8(c, COLL_TERRAIN_OFF, 0);
    Coll_ResetLists(c);
}

// The reset comes last because both passes read the lists and the bomb power it clears.
void TaskCollision_Frame(native_ctx_t* c) {
    wr8(c, COLL_PASS + 1, rd8(c, COLL_PASS));
    Coll_PlayerShotsVsEnemies(c);
    Coll_PlayersVsHazards(c);
    Terrain_SyncScroll(c);
    Coll_ResetLists(c);
}

// ---- terrain --------------------------------------------------------------------

uint32_t Terrain_TestPoint_Regs(native_ctx_t* c, native_regs_t* regs, uint16_t x, uint16_t y) {
    if (rd8(c, COLL_TERRAIN_OFF)) {
        regs->d[0] &= 0xFFFFFF00;
        return 0;
    }
    // Cells are 8 pixels wide and high, and the masks wrap at 1024 columns and 64 rows: x 100 with
    // scroll 28 is column 16.
    const uint32_t column = (uint16_t(x + rd16(c, COLL_TERRAIN_SCROLL)) >> 3) & 1023;
    const uint32_t row = (uint16_t(y + rd16(c, COLL_TERRAIN_SCROLL + 2)) >> 3) & 63;
    // Rows are 640 cells; columns past 639 run on into the next row.
    const uint32_t index = row * 640 + column;
    // The highest bit of a byte is its leftmost cell: index 10 is bit 5 of byte 1.
    const uint32_t hit = (rd8(c, COLL_TERRAIN_BITS + index / 8) >> (7 - index % 8)) & 1;
    regs->d[1] = row * 640;
    // The upper 24 bits are the cell index's: a hit at index 0x789 gives 0x7FF.
    regs->d[0] = ((regs->d[1] + column) & 0xFFFFFF00) | (hit ? 0xFF : 0x00);
    return hit;
}

uint32_t Terrain_TestPoint(native_ctx_t* c, uint16_t x, uint16_t y) {
    native_regs_t scratch{};
    return Terrain_TestPoint_Regs(c, &scratch, x, y);
}

// Tests a point given inside an 80 by 64 picture placed at the object's position. Mirror bit 0
// flips it across, bit 1 up and down: px 10 becomes 69.
uint32_t Obj_0D70AE(native_ctx_t* c, uint32_t obj, uint16_t px, uint16_t py) {
    const uint8_t mirror = rd8(c, obj + rec::MIRROR);
    const uint16_t x = uint16_t(rd16(c, obj + OBJ_X) + ((mirror & 1) ? 79 - px : px));
    const uint16_t y = uint16_t(rd16(c, obj + OBJ_Y) + ((mirror & 2) ? 63 - py : py));
    return Terrain_TestPoint(c, x, y);
}

// ---- hit reactions --------------------------------------------------------------

void Obj_HitFlash(native_ctx_t* c, uint32_t obj) { flash(c, obj, 0x40, 0x42); }
void Obj_11C32C(native_ctx_t* c, uint32_t obj) { flash(c, obj, 6, 8); }

void Score_OnHit(native_ctx_t* c, uint32_t obj, uint32_t points) {
    const uint8_t by = rd8(c, obj + OBJ_HIT_BY);
    if (by != HIT_BY_SHOT && by != HIT_BY_PLAYER) return;  // a shot's own 0xFF scores nothing
    const uint32_t partner = rd32(c, obj + OBJ_HIT_PARTNER);
    // A shot is credited to its parent; in a contact or bomb hit the partner is the player record
    // itself.
    const uint32_t scorer = by == HIT_BY_SHOT ? rd32(c, partner + OBJ_PARENT) : partner;
    add_long(c, scorer + rec::SCORE, points);
}

void Score_AddCurrent(native_ctx_t* c, uint32_t points) {
    add_long(c, rd32(c, RAM_SCORING_PLAYER) + rec::SCORE, points);
}

void Score_OnHit_Regs(native_ctx_t* c, native_regs_t* regs, uint32_t obj, uint32_t points) {
    Score_OnHit(c, obj, points);
    // D0 takes the points even when the hit mark let nothing be scored.
    regs->d[0] = points;
}

void Score_AddCurrent_Regs(native_ctx_t* c, native_regs_t* regs, uint32_t points) {
    Score_AddCurrent(c, points);
    regs->d[0] = points;
}

// Unlike Score_OnHit this does not check the mark: any value but HIT_BY_SHOT, 0 included, returns
// the partner as it stands.
uint32_t Obj_0CBDDE(native_ctx_t* c, uint32_t obj) {
    const uint32_t partner = rd32(c, obj + OBJ_HIT_PARTNER);
    return rd8(c, obj + OBJ_HIT_BY) == HIT_BY_SHOT ? rd32(c, partner + OBJ_PARENT) : partner;
}

// ---- deaths ---------------------------------------------------------------------

int Obj_DieWithBonus(native_ctx_t* c, uint32_t obj, uint32_t value) {
    drop_item(c, obj, value);
    Obj_StartDying(c, obj);
    return 0;
}

int Obj_DieWithBonusChk(native_ctx_t* c, uint32_t obj, uint32_t value) {
    if (!clear_all(c)) drop_item(c, obj, value);
    Obj_StartDying(c, obj);
    return 0;
}

// The item is dropped before the vortex test, so an object that is pulled in leaves one too.
int Obj_DieWithBonusDbg(native_ctx_t* c, uint32_t obj, uint32_t value) {
    drop_item(c, obj, value);
    return pull_or_end(c, obj, COLL_STATE_OFF_VORTEX);
}

int Obj_DieWithBonusDbgChk(native_ctx_t* c, uint32_t obj, uint32_t value) {
    if (!clear_all(c)) return Obj_DieWithBonusDbg(c, obj, value);
    Obj_StartDying(c, obj);
    return 0;
}

int Obj_0CEE48(native_ctx_t* c, uint32_t obj) {
    if (!clear_all(c)) drop_item(c, obj, 0);
    Obj_StartDying(c, obj);
    return 0;
}

// Drops no item in either case. During a clear-all the vortex is not asked and the object goes
// straight to dying.
int Obj_0CEF0E(native_ctx_t* c, uint32_t obj) {
    if (clear_all(c)) {
        Obj_StartDying(c, obj);
        return 0;
    }
    return pull_or_end(c, obj, COLL_STATE_DYING_OFF_VORTEX);
}

// ---- parts ----------------------------------------------------------------------

void Obj_1170EE(native_ctx_t* c, uint32_t part, uint32_t parent) {
    // The marks are combined with OR so that an unhit part does not wipe out what another part
    // passed on.
    wr8(c, parent + OBJ_HIT_BY, rd8(c, parent + OBJ_HIT_BY) | rd8(c, part + OBJ_HIT_BY));
    wr8(c, part + OBJ_COLOUR, rd8(c, parent + OBJ_COLOUR));
    wr8(c, part + OBJ_HIT_BY, 0);
}

// Moves the damage a part has collected to its parent. A part's hit points serve as a negative
// sum, so adding them lowers the parent's: 0x10000 with -0x18000 gives -0x8000, a kill.
void Obj_117058(native_ctx_t* c, uint32_t part, uint32_t parent) {
    if (!(rd8(c, parent + rec::RELAY) & RELAY_BLOCKED) && int32_t(rd32(c, parent + OBJ_HP)) > 0) {
        int32_t damage = int32_t(rd32(c, part + OBJ_HP));  // parts collect their damage in hp
        if (damage != 0) {
            wr32(c, part + OBJ_HP, 0);
            const uint8_t kind = rd8(c, rd32(c, part + OBJ_HIT_PARTNER) + rec::KIND);
            // Damage from partners of kind 0, 4 or 5 counts in full, from others by half.
            if (kind != 0 && kind != 4 && kind != 5) damage >>= 1;
        }
        const int32_t hp = int32_t(rd32(c, parent + OBJ_HP) + uint32_t(damage));
        wr32(c, parent + OBJ_HP, uint32_t(hp));
        if (hp <= 0) {
            // The scorer comes from the parent's own hit cells, before this part's mark is merged
            // below. A value with its top bit set scores nothing.
            const uint32_t player = Obj_0CBDDE(c, parent);
            if (int32_t(player) >= 0) add_long(c, player + rec::SCORE, RELAY_KILL_POINTS);
            // RELAY_KILLED is not among the RELAY_BLOCKED bits; the test for hit points above 0
            // keeps later calls from awarding the points again.
            wr8(c, parent + rec::RELAY, rd8(c, parent + rec::RELAY) | RELAY_KILLED);
        } else {
            Obj_0D0DC2(c, parent);
        }
    }
    // Runs for a blocked or dead parent too: the part's mark is cleared, while its collected
    // damage stays in its hit points.
    Obj_1170EE(c, part, parent);
}

// ---- rows -----------------------------------------------------------------------

int ad_task_coll_init(native_ctx_t* c, native_regs_t* r) {
    // Makes no pass; it ends at the same yield as a frame of the loop.
    return tq_wrap_task_fixed(r, COLLISION_TASK_YIELD, [&] { TaskCollision_Init(c); });
}

int ad_task_coll(native_ctx_t* c, native_regs_t* r) {
    return tq_wrap_task_fixed(r, COLLISION_TASK_YIELD, [&] { TaskCollision_Frame(c); });
}

namespace {
constexpr native_entry_t ROWS[] = {
    tq_row(0x0C63E8, NATIVE_KIND_PC, ad_task_coll_init, "Task 0x0C63E8 Collision init", TQ_MASKS_NONE),
    tq_row(0x0C63F2, NATIVE_KIND_PC, ad_task_coll, "Task 0x0C63F2 Collision loop", TQ_MASKS_NONE),
};
}  // namespace

const tq_native_group_t tq_rows_collision = {"collision", TQ_SUB_CORE, ROWS, std::size(ROWS), nullptr, 0};
