/*
 * Resets the collision lists, runs the shot and player tests and the terrain upkeep, and can draw
 * a marker at each corner of the hit boxes. The tests themselves are done by shared helpers; the
 * code around them rebuilds the register values the game's own loops would leave. Shots, targets
 * and hazards sit in lists of object addresses, each bounded by an end pointer just past its last
 * entry. The markers are appended to the sprite list through its pointer in RAM, with tile,
 * attribute and coordinate mask passed along in D6, D5 and D4.
 */
#include <array>

#include "game/objects/fn_0C640A.h"

#include "game/core/collision.h"
#include "game/core/leaf.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/sprite.h"
#include "game/objects/objects_ram.h"
#include "game/objects/objects_rom.h"
#include "native/tq_wrappers.h"

namespace {

namespace rec = coll_rec;

// The loops step by this from the first player record to the second, so it must equal the distance
// between them.
constexpr uint32_t PLAYER_REC_SIZE = 138;
constexpr uint8_t CF_NO_HARM = 0x01, CF_NO_DAMAGE = 0x02, CF_PASS_THROUGH = 0x40;
constexpr uint8_t PF_HIDDEN = 0x04;

// The two longs overlap by a word; masking each to its high word separates tile code from
// attribute.
constexpr uint32_t ROM_CORNER_TILE = 0x05A4F4;  // high word: the corner's tile code
constexpr uint32_t ROM_CORNER_ATTR = 0x05A4F6;  // high word: its attribute word
constexpr uint16_t CORNER_MASK = 0x0FFF;
constexpr uint32_t ATTR_FLIP_X = 1u << 24, ATTR_FLIP_Y = 1u << 25;

// Where the overlay's calls return to in the game's loop.
constexpr uint32_t RET_HAZARD_BOX = 0x0C67A8, RET_SHOT_BOX = 0x0C67C0, RET_SHIP_BOX = 0x0C67D8;

uint16_t word_at(native_ctx_t* c, uint32_t obj, uint32_t off) { return rd16(c, obj + off); }

void push32(native_ctx_t* c, native_regs_t* r, uint32_t v) {
    r->a[7] -= 4;
    wr32(c, r->a[7], v);
}

// Sprite entry {tile long, x, y, attribute long, 0} at the list pointer.
void corner(native_ctx_t* c, native_regs_t* r) {
    // The pointer is fetched and stored back for every marker, so successive calls append. An
    // entry takes 16 bytes, of which the last two are not written.
    r->a[1] = rd32(c, RAM_SPRITE_PTR);
    wr32(c, r->a[1], r->d[6]);
    wr16(c, r->a[1] + 4, uint16_t(r->d[0] & r->d[4]));
    wr16(c, r->a[1] + 6, uint16_t(r->d[1] & r->d[4]));
    wr32(c, r->a[1] + 8, r->d[5]);
    wr16(c, r->a[1] + 12, 0);
    // The masked coordinates stay in D0 and D1, where box_corners steps from one corner to the
    // next.
    tq_set_low_word(&r->d[0], r->d[0] & r->d[4]);
    tq_set_low_word(&r->d[1], r->d[1] & r->d[4]);
    wr32(c, RAM_SPRITE_PTR, r->a[1] + 16);
    r->a[1] += 16;
}

// Corners clockwise from the top left, each flipped to face outward.
void box_corners(native_ctx_t* c, native_regs_t* r) {
    const uint32_t o = r->a[0];
    const uint16_t left = word_at(c, o, OBJ_BOX_LEFT), right = word_at(c, o, OBJ_BOX_RIGHT);
    const uint16_t top = word_at(c, o, OBJ_BOX_TOP), bottom = word_at(c, o, OBJ_BOX_BOTTOM);
    tq_set_low_word(&r->d[0], left + word_at(c, o, OBJ_X));
    tq_set_low_word(&r->d[1], top + word_at(c, o, OBJ_Y));
    // These are negative distances, so subtracting them moves right and down. With left -16 and
    // right 16, w is -17: the marker goes from -16 to 1, and its 16 pixels end exactly on 16.
    const uint16_t w = uint16_t(left - right + 15), h = uint16_t(top - bottom + 15);
    // Only the y flip is cleared here. The x flip must be clear on entry, and the last corner
    // leaves it clear for the next box.
    r->d[5] &= ~ATTR_FLIP_Y;
    corner(c, r);
    r->d[5] |= ATTR_FLIP_X;
    tq_set_low_word(&r->d[0], r->d[0] - w);
    corner(c, r);
    r->d[5] |= ATTR_FLIP_Y;
    tq_set_low_word(&r->d[1], r->d[1] - h);
    corner(c, r);
    r->d[5] &= ~ATTR_FLIP_X;
    tq_set_low_word(&r->d[0], r->d[0] + w);
    corner(c, r);
    tq_set_low_word(&r->d[2], w);
    tq_set_low_word(&r->d[3], h);
}

// As the 68k's JSR: the return address sits below A7 while the corners are drawn.
void box_corners_from(native_ctx_t* c, native_regs_t* r, uint32_t ret) {
    push32(c, r, ret);
    box_corners(c, r);
    r->a[7] += 4;
}

// An end pointer the lists cannot reach means a list gone wild; its walk would run away.
bool list_sane(native_ctx_t* c, uint32_t end_ptr, uint32_t start, uint32_t area_end) {
    const uint32_t e = rd32(c, end_ptr);
    // An end below the start also passes, because the walk then has nothing to visit.
    return e <= area_end || e < start;
}

}  // namespace

int Fn_0C640A(native_ctx_t* c, native_regs_t* r) {
    Coll_ResetLists(c);
    tq_set_low_word(&r->d[0], 0xFFFF);
    r->a[0] = COLL_TARGET_LIST;
    return 0;
}

int Fn_0C6446(native_ctx_t* c, native_regs_t* r) {
    const uint32_t e = rd32(c, COLL_SHOT_END), t = rd32(c, COLL_TARGET_END);
    // With no shots there is no target scan to rebuild, so only D0, A0 and D1 need values.
    if (e <= COLL_SHOT_LIST) {
        Coll_PlayerShotsVsEnemies(c);
        r->d[0] = r->a[0] = e;
        r->d[1] = COLL_TARGET_LIST;
        return 0;
    }
    // The game's loop leaves the registers of its last shot's target scan.
    if (e > COLL_HAZARD_LIST || t > COLL_SHOT_LIST) return -1;
    // The last entry lies 4 below the end pointer. Its box is read before the collision pass so
    // that the pass cannot alter the values used below.
    const uint32_t s = rd32(c, e - 4);
    const uint16_t x = word_at(c, s, OBJ_X), y = word_at(c, s, OBJ_Y);
    const uint16_t left = word_at(c, s, OBJ_BOX_LEFT), right = word_at(c, s, OBJ_BOX_RIGHT);
    const uint16_t top = word_at(c, s, OBJ_BOX_TOP), bottom = word_at(c, s, OBJ_BOX_BOTTOM);
    Coll_PlayerShotsVsEnemies(c);
    r->a[2] = s;
    r->d[0] = r->a[0] = e;
    r->d[1] = COLL_TARGET_LIST;
    // The sums are full longs of unsigned words, carry included: x = 100 with left = -16 gives
    // 0x10054. The comparisons use only the low word, here 84.
    r->d[2] = uint32_t(x) + left;
    r->d[3] = uint32_t(x) + right;
    r->d[4] = uint32_t(y) + top;
    r->d[5] = uint32_t(y) + bottom;
    const int16_t s_left = int16_t(r->d[2]), s_right = int16_t(r->d[3]);
    const int16_t s_top = int16_t(r->d[4]), s_bottom = int16_t(r->d[5]);

    // t lies at most at the shot list, checked above: the walk down from it
    // ends within the target list's 150 entries.
    uint32_t a1 = t;
    while (a1 > COLL_TARGET_LIST) {
        a1 -= 4;
        const uint32_t o = rd32(c, a1);
        r->a[3] = o;
        const uint16_t ox = word_at(c, o, OBJ_X), oy = word_at(c, o, OBJ_Y);
        const int16_t o_right = int16_t(word_at(c, o, OBJ_BOX_RIGHT) + ox);
        const int16_t o_left = int16_t(word_at(c, o, OBJ_BOX_LEFT) + ox);
        const int16_t o_bottom = int16_t(word_at(c, o, OBJ_BOX_BOTTOM) + oy);
        const int16_t o_top = int16_t(word_at(c, o, OBJ_BOX_TOP) + oy);
        // Edges that touch count as a hit: a right edge of 50 misses a left edge of 51 but meets
        // one of 50. D6 keeps the last edge compared, which is why each exit stores a different
        // one.
        if (o_right < s_left) {
            tq_set_low_word(&r->d[6], uint16_t(o_right));
            continue;
        }
        if (s_right < o_left) {
            tq_set_low_word(&r->d[6], uint16_t(o_left));
            continue;
        }
        if (o_bottom < s_top) {
            tq_set_low_word(&r->d[6], uint16_t(o_bottom));
            continue;
        }
        tq_set_low_word(&r->d[6], uint16_t(o_top));
        if (s_bottom < o_top) continue;
        const uint8_t flags = rd8(c, o + OBJ_COLL_FLAGS);
        // When neither flag is set the second load wins, leaving the shot's attack long in D6. A
        // pass-through target lets the walk go on, so later targets can overwrite it.
        if (!(flags & CF_NO_HARM)) r->d[6] = rd32(c, o + OBJ_ATTACK);
        if (!(flags & CF_NO_DAMAGE)) r->d[6] = rd32(c, s + OBJ_ATTACK);
        if (!(flags & CF_PASS_THROUGH)) break;
    }
    r->a[1] = a1;
    return 0;
}

int Fn_0C64FC(native_ctx_t* c, native_regs_t* r) {
    const uint32_t h = rd32(c, COLL_HAZARD_END);
    uint32_t b = 0;
    // Picks the last player whose collision flags are zero and who is not hidden, so the second
    // wins if both qualify. This runs before the pass, which might change those flags.
    for (uint32_t p = PLAYER1_REC; p <= PLAYER2_REC; p += PLAYER_REC_SIZE) {
        if (rd8(c, p + OBJ_COLL_FLAGS) != 0) continue;
        if (!(rd8(c, p + rec::PLAYER_FLAGS) & PF_HIDDEN)) b = p;
    }
    Coll_PlayersVsHazards(c);
    r->d[0] = COLL_HAZARD_LIST;
    r->a[0] = RAM_SHIP_SPRITE;
    r->a[1] = COLL_TARGET_LIST;
    r->a[2] = h;
    tq_set_low_word(&r->d[5], 0xFFFF);
    // With no such player, A3 and D1 to D4 keep the caller's values.
    if (b) {
        r->a[3] = COLL_HAZARD_LIST;
        const uint16_t x = word_at(c, b, OBJ_X), y = word_at(c, b, OBJ_Y);
        tq_set_low_word(&r->d[1], x + word_at(c, b, OBJ_BOX_LEFT));
        tq_set_low_word(&r->d[2], x + word_at(c, b, OBJ_BOX_RIGHT));
        tq_set_low_word(&r->d[3], y + word_at(c, b, OBJ_BOX_TOP));
        tq_set_low_word(&r->d[4], y + word_at(c, b, OBJ_BOX_BOTTOM));
    }
    return 0;
}

int Fn_0C6624(native_ctx_t* c, native_regs_t*) {
    Terrain_SyncScroll(c);
    return 0;
}

int Fn_0C6738(native_ctx_t* c, native_regs_t* r) {
    const native_regs_t saved = *r;
    r->a[0] = COLL_TERRAIN_BITS;
    // The zone number selects a run list from a table of longs, hence the factor of 4.
    r->a[1] = rd32(c, ROM_TERRAIN_RUNS + uint32_t(int32_t(s16at(c, RAM_ZONE)) * 4));
    r->a[2] = COLL_TERRAIN_OFF;
    if (Leaf_16A2F6(c, r) < 0) return -1;  // a run list without its end mark
    // Puts back just the registers loaded or used here as scratch; the rest stay as the leaf
    // routine left them.
    r->d[0] = saved.d[0];
    r->d[7] = saved.d[7];
    r->a[0] = saved.a[0];
    r->a[1] = saved.a[1];
    r->a[2] = saved.a[2];
    return 0;
}

int Fn_0C676E(native_ctx_t* c, native_regs_t* r) {
    // Checked before the stack or a register changes, so a decline has no side effects.
    if (!list_sane(c, COLL_HAZARD_END, COLL_HAZARD_LIST, COLL_LIST_AREA_END) ||
        !list_sane(c, COLL_SHOT_END, COLL_SHOT_LIST, COLL_HAZARD_LIST))
        return -1;
    const native_regs_t saved = *r;
    // MOVEM.L D0-D7/A0-A2,-(A7)
    r->a[7] -= 44;
    for (uint32_t i = 0; i < 8; i++) wr32(c, r->a[7] + 4 * i, r->d[i]);
    for (uint32_t i = 0; i < 3; i++) wr32(c, r->a[7] + 32 + 4 * i, r->a[i]);

    if (rd8(c, COLL_OVERLAY_REQUEST)) {
        // Tile, attribute and mask are loaded once for all the boxes, so the drawing code must
        // preserve them apart from the flip bits.
        r->d[6] = rd32(c, ROM_CORNER_TILE) & 0xFFFF0000;
        r->d[5] = rd32(c, ROM_CORNER_ATTR) & 0xFFFF0000;
        tq_set_low_word(&r->d[4], CORNER_MASK);
        const uint32_t hazards_end = rd32(c, COLL_HAZARD_END);
        for (uint32_t at = COLL_HAZARD_LIST; at < hazards_end; at += 4) {
            r->a[0] = rd32(c, at);
            box_corners_from(c, r, RET_HAZARD_BOX);
        }
        const uint32_t shots_end = rd32(c, COLL_SHOT_END);
        for (uint32_t at = COLL_SHOT_LIST; at < shots_end; at += 4) {
            r->a[0] = rd32(c, at);
            box_corners_from(c, r, RET_SHOT_BOX);
        }
        r->a[0] = PLAYER1_REC;
        for (int32_t n = 1; n >= 0; n--) {
            tq_set_low_word(&r->d[7], uint32_t(n));
            // Only players with zero collision flags get a box, though the record pointer advances
            // either way.
            if (rd8(c, r->a[0] + OBJ_COLL_FLAGS) == 0) box_corners_from(c, r, RET_SHIP_BOX);
            r->a[0] += PLAYER_REC_SIZE;
        }
    }
    // The request covers one call, so the overlay has to be asked for again each time.
    wr8(c, COLL_OVERLAY_REQUEST, 0);

    for (uint32_t i = 0; i < 8; i++) r->d[i] = saved.d[i];
    for (uint32_t i = 0; i < 3; i++) r->a[i] = saved.a[i];
    r->a[7] = saved.a[7];
    return 0;
}

// Draws one box for the object in A0 and expects D4 to D6 loaded as in Fn_0C676E; D0 to D3 and A1
// are overwritten.
int Fn_0C67EA(native_ctx_t* c, native_regs_t* r) {
    box_corners(c, r);
    return 0;
}

int Fn_0C6836(native_ctx_t* c, native_regs_t* r) {
    corner(c, r);
    return 0;
}

namespace {

TQ_WRAP_FN(0C640A)
TQ_WRAP_FN(0C6446)
TQ_WRAP_FN(0C64FC)
TQ_WRAP_FN(0C6624)
TQ_WRAP_FN(0C6738)
TQ_WRAP_FN(0C676E)
TQ_WRAP_FN(0C67EA)
TQ_WRAP_FN(0C6836)

constexpr native_entry_t ROWS[] = {
    TQ_ROW_FN(0C640A), TQ_ROW_FN(0C6446), TQ_ROW_FN(0C64FC), TQ_ROW_FN(0C6624),
    TQ_ROW_FN(0C6738), TQ_ROW_FN(0C676E), TQ_ROW_FN(0C67EA), TQ_ROW_FN(0C6836),
};

}  // namespace

const tq_native_group_t tq_rows_fn_0C640A = {"fn_0C640A", TQ_SUB_OBJECTS, ROWS, std::size(ROWS), nullptr, 0};
