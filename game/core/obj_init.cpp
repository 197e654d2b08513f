/*
 * Fills object records from ROM records or spawn parameters, then moves, projects and draws the
 * composite objects built on them. The routines reach a record through its address in the
 * context's memory, so their results are mostly the fields they leave there for the next routine.
 * An initialiser that reads the parent link or spawn parameter relies on Obj_Spawn having set it.
 * The drawing helpers put a temporary position into OBJ_X and OBJ_Y, draw, then take it out again.
 * Rings are painted in two passes, Obj_116F12 for the parts behind and Obj_116FB0 for those in
 * front, both sorting by ring_key.
 */
#include "game/core/obj_init.h"

#include <cstdlib>
#include <initializer_list>

#include "game/core/collision.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_pool.h"
#include "game/core/palette.h"
#include "game/core/rng.h"
#include "game/core/sound_cmd.h"
#include "game/core/sounds.h"
#include "game/core/sprite.h"
#include "native/vqmem_shim.h"

namespace {

// Fields of the object record, by the views these routines use.
enum : uint32_t {
    F_TIMER = OBJ_TIMER,       // word, with the flags byte
    F_COUNTER = 33,
    F_KIND = 34,       // word at +34 with aux
    F_OFFSET_X = 80,   // parts: word offsets from the anchor or the parent
    F_OFFSET_Y = 82,
    F_EXTRA_X = 84,    // boss parts: further offsets
    F_EXTRA_Y = 86,
    F_POINT_X = 84,    // polar point and its projection
    F_POINT_Y = 88,
    F_DEPTH = 88,      // projected bosses
    F_PART_TABLE = 92,
    F_PROJ_DEPTH = 96,
    F_PART_VALUE = 98,
    F_MIRROR = 100,
    F_PART_LONG = 102,
    F_RING_A = 68,     // ring objects: next part of either list
    F_RING_B = 72,
    F_CHAIN = 80,      // drawn chains: next object
    F_RING_SPIN = 84,  // ring parts
};

constexpr uint8_t COLL_TAKES_NO_DAMAGE = 0x02;
constexpr uint8_t COLL_BOSS_PART = 0x08;
constexpr uint8_t COLL_BOMB_WHEN_TRIGGERED = 0x10;

// Chains and rings hold a few dozen objects; a walk longer than this is
// following a broken link.
constexpr uint32_t WALK_CAP = 384;
// Multi-sprite tables hold a handful of parts.
constexpr uint32_t PART_CAP = 256;

// Clears 16-bit words, so a 16.16 field named here loses its integer half and keeps its fraction,
// and a byte field takes the byte after it along.
void zero_words(native_ctx_t* c, uint32_t obj, std::initializer_list<uint32_t> offsets) {
    for (const uint32_t o : offsets) wr16(c, obj + o, 0);
}

// The index counts words and is not masked here. The ring code passes the top byte of a 16-bit
// turn, while Obj_0D8378 passes OBJ_ANGLE as it stands.
int16_t sine(native_ctx_t* c, uint32_t i) { return s16at(c, ROM_SINE + 2 * i); }
int16_t cosine(native_ctx_t* c, uint32_t i) { return s16at(c, ROM_COSINE + 2 * i); }

}  // namespace

// ---- initialisers --------------------------------------------------------------------------

void Obj_InitMoverB(native_ctx_t* c, uint32_t obj, uint32_t rec) {
    wr32(c, obj + OBJ_FLIP, 0);
    // The record's word becomes the integer half of a 16.16 value: 50 is stored as 0x00320000.
    wr32(c, obj + OBJ_HP, uint32_t(rd16(c, rec + 20)) << 16);
    wr32(c, obj + OBJ_ATTACK, uint32_t(rd16(c, rec + 22)) << 16);
    wr32(c, obj + OBJ_BOX_LEFT, rd32(c, rec + 24));
    wr32(c, obj + OBJ_BOX_TOP, rd32(c, rec + 28));
    wr8(c, obj + OBJ_COLL_FLAGS, COLL_TAKES_NO_DAMAGE);
    wr8(c, obj + OBJ_HIT_BY, 0);
    // Clears OBJ_FLAGS as well, the low byte of this word, so flags a class wants must be set
    // after this call.
    wr16(c, obj + F_TIMER, 0);
    wr16(c, obj + OBJ_ANGLE, 0);
    wr16(c, obj + F_KIND, 0);
    // Obj_Spawn does not write a position, so OBJ_X and OBJ_Y must be set before this call, or the
    // previous occupant's place is copied.
    wr32(c, obj + OBJ_POS_X, rd32(c, obj + OBJ_X));
    wr32(c, obj + OBJ_POS_Y, rd32(c, obj + OBJ_Y));
    wr8(c, obj + OBJ_BASE_COLOUR, 0);
}

void Obj_0CEDE4_Regs(native_ctx_t* c, native_regs_t* regs, uint32_t obj, uint32_t rec) {
    Obj_InitMoverB(c, obj, rec);
    regs->a[1] = rec + 28;
}

uint32_t Obj_InitMover(native_ctx_t* c, uint32_t obj, uint32_t rec) {
    Obj_InitMoverB(c, obj, rec);
    const uint32_t slot = rd8(c, obj + OBJ_SLOT);
    // Group 5 uses entries 0-31 and any other group 32-63, so the pair 5-6 never shares a block:
    // slot 3 of group 6 takes entry 35.
    const uint32_t entry = rd8(c, obj + OBJ_GROUP) == 5 ? slot : slot + 32;
    const uint32_t work = rd32(c, ROM_WORK_BLOCKS + 4 * entry);
    // This overwrites the spawn parameter, so a class that needs it must read it before the call.
    wr32(c, obj + OBJ_PARAM, work);
    // Each 6-byte item, a word and a long, expands to 8 bytes, the word moving into the high half
    // of its long. For i = 1 the word at rec + 38 goes to work + 16 and the long at rec + 40 to
    // work + 20. The block's first 8 bytes are left as they were.
    for (uint32_t i = 0; i < 4; i++) {
        wr32(c, work + 8 + 8 * i, uint32_t(rd16(c, rec + 32 + 6 * i)) << 16);
        wr32(c, work + 12 + 8 * i, rd32(c, rec + 34 + 6 * i));
    }
    return work;
}

void Obj_InitPalette(native_ctx_t* c, uint32_t obj) {
    // OBJ_ITEM must already be set, since it is the index into the colour table.
    const uint8_t colour = rd8(c, ROM_CARRIED_ITEM_COLOURS + rd8(c, obj + OBJ_ITEM));
    wr8(c, obj + OBJ_COLOUR, colour);
    wr8(c, obj + OBJ_BASE_COLOUR, colour);
}

void Obj_ResetFields(native_ctx_t* c, uint32_t obj) {
    // The last two words share storage with the integer halves of OBJ_POS_X and OBJ_POS_Y, so a
    // class that uses that view must write its position afterwards.
    zero_words(c, obj, {OBJ_FLIP, OBJ_ZOOM, OBJ_COLL_FLAGS, OBJ_ANIM_LIST, OBJ_ANIM_TIMER});
    wr32(c, obj + OBJ_HP, 0);
    wr32(c, obj + OBJ_ATTACK, 0);
}

void Obj_11B2F6(native_ctx_t* c, uint32_t obj) {
    zero_words(c, obj, {OBJ_FLIP, OBJ_ZOOM, OBJ_COLL_FLAGS, OBJ_ANIM_LIST, OBJ_ANIM_TIMER});
    wr32(c, obj + OBJ_HP, 0);
    // Differs from Obj_ResetFields in an attack of 1, held in the high word, and in a cleared base
    // colour.
    wr32(c, obj + OBJ_ATTACK, 0x10000);
    wr8(c, obj + OBJ_BASE_COLOUR, 0);
}

void Obj_17A7FA(native_ctx_t* c, uint32_t obj) {
    // Only the integer words of OBJ_X and OBJ_Y are cleared; their fractions stay.
    zero_words(c, obj, {OBJ_X, OBJ_Y, OBJ_ANGLE, OBJ_REL_X, OBJ_REL_Y, OBJ_SPEED, 92, 94, 96, OBJ_ZOOM, OBJ_FLIP});
    for (const uint32_t l : {80u, 84u, 88u}) wr32(c, obj + l, 0);
    wr32(c, obj + 76, 0xFFFFFFFF);
    for (const uint32_t b : std::initializer_list<uint32_t>{F_KIND, OBJ_AUX, OBJ_COLL_FLAGS, OBJ_HIT_BY}) wr8(c, obj + b, 0);
}

void Obj_113652(native_ctx_t* c, uint32_t obj) {
    // The parameter packs four bytes: signed x offset, signed y offset, the angle's high byte, and
    // a kind that also mirrors the object. 0xF8104001 gives x -8, y +16, angle 0x4000 and kind 1.
    const uint32_t p = rd32(c, obj + OBJ_PARAM);
    zero_words(c, obj, {OBJ_COLL_FLAGS, OBJ_FLIP, OBJ_ZOOM, OBJ_ANIM_LIST, OBJ_ANIM_TIMER});
    wr8(c, obj + OBJ_BASE_COLOUR, 0);
    wr16(c, obj + F_OFFSET_X, uint16_t(int8_t(p >> 24)));
    wr16(c, obj + F_OFFSET_Y, uint16_t(int8_t(p >> 16)));
    wr16(c, obj + OBJ_ANGLE, uint16_t(p & 0xFF00));
    wr16(c, obj + F_KIND, uint16_t(p & 0xFF));
    // The flip word was cleared above, so the toggle sets bit 0 for any nonzero kind.
    if (p & 0xFF) wr8(c, obj + OBJ_FLIP, rd8(c, obj + OBJ_FLIP) ^ 1);
    const uint32_t parent = rd32(c, obj + OBJ_PARENT);
    // The whole 16.16 position is copied first, so the object shares its parent's fraction, and
    // the offsets then change the integer words alone. The parent must still be a live record
    // here.
    wr32(c, obj + OBJ_X, rd32(c, parent + OBJ_X));
    wr32(c, obj + OBJ_Y, rd32(c, parent + OBJ_Y));
    add_word(c, obj + OBJ_X, s16at(c, obj + F_OFFSET_X));
    add_word(c, obj + OBJ_Y, s16at(c, obj + F_OFFSET_Y));
}

void Obj_184888(native_ctx_t* c, uint32_t obj, uint32_t rec) {
    // Clearing the longs first leaves the low words zero when the record's words fill the high
    // halves below; the division at the end works on the full long and depends on it.
    wr32(c, obj + OBJ_HP, 0);
    wr32(c, obj + OBJ_ATTACK, 0);
    wr8(c, obj + OBJ_COLL_FLAGS, COLL_BOSS_PART);
    wr8(c, obj + OBJ_HIT_BY, 0);
    wr16(c, obj + F_MIRROR, 0);
    wr16(c, obj + OBJ_FLIP, rd16(c, rec + 0));
    wr16(c, obj + OBJ_ZOOM, rd16(c, rec + 2));
    wr16(c, obj + OBJ_HP, rd16(c, rec + 4));
    wr16(c, obj + OBJ_ATTACK, rd16(c, rec + 6));
    wr32(c, obj + OBJ_BOX_LEFT, rd32(c, rec + 8));
    wr32(c, obj + OBJ_BOX_TOP, rd32(c, rec + 12));
    wr16(c, obj + F_PART_VALUE, rd16(c, rec + 16));
    wr32(c, obj + F_PART_LONG, rd32(c, rec + 18));
    // OBJ_COLOUR has to be set before this call, because its present value is what gets kept.
    wr8(c, obj + OBJ_OWN_COLOUR, rd8(c, obj + OBJ_COLOUR));
    // Dividing the 16.16 long keeps the fraction: 25 is 0x00190000 and becomes 0x00028000, or 2.5.
    wr32(c, obj + OBJ_HP, rd32(c, obj + OBJ_HP) / 10);
}

void Obj_1848D6(native_ctx_t* c, uint32_t obj, uint32_t rec) {
    wr32(c, obj + OBJ_FRAME, rd32(c, rec + 0));
    wr16(c, obj + OBJ_FLIP, rd16(c, rec + 4));
    wr16(c, obj + OBJ_ZOOM, rd16(c, rec + 6));
    // Unlike Obj_184888, this record holds hit points and attack as full longs, fraction included,
    // and they are not divided.
    wr32(c, obj + OBJ_HP, rd32(c, rec + 8));
    wr32(c, obj + OBJ_ATTACK, rd32(c, rec + 12));
    // The record keeps its box as left, top, right, bottom.
    wr16(c, obj + OBJ_BOX_LEFT, rd16(c, rec + 16));
    wr16(c, obj + OBJ_BOX_TOP, rd16(c, rec + 18));
    wr16(c, obj + OBJ_BOX_RIGHT, rd16(c, rec + 20));
    wr16(c, obj + OBJ_BOX_BOTTOM, rd16(c, rec + 22));
    wr16(c, obj + OBJ_REL_X, rd16(c, rec + 24));
    wr16(c, obj + OBJ_REL_Y, rd16(c, rec + 26));
    wr16(c, obj + OBJ_COLL_FLAGS, 0);
}

void Obj_18495E(native_ctx_t* c, uint32_t obj) {
    const uint16_t h = rd16(c, obj + OBJ_HP);
    // The rank byte's high four bits pick one of 16 bonuses, applied as a percentage.
    const uint8_t bonus = rd8(c, ROM_RANK_HP_BONUS + (rd8(c, RAM_RANK_BYTE) >> 4));
    // The division comes first, so only whole hundreds earn the bonus: 250 with a bonus of 10
    // gives 250 + 2 * 10 = 270, and anything under 100 is unchanged. A second call would add the
    // bonus again.
    wr16(c, obj + OBJ_HP, uint16_t(h + (h / 100) * bonus));
}

uint32_t Obj_InitPosBox(native_ctx_t* c, uint32_t obj, uint32_t rec) {
    wr16(c, obj + F_OFFSET_X, rd16(c, rec));
    wr16(c, obj + F_OFFSET_Y, rd16(c, rec + 2));
    // Obj_11B09A adds these further offsets to every placement, so a value left by the record's
    // previous occupant would displace the part.
    wr16(c, obj + F_EXTRA_X, 0);
    wr16(c, obj + F_EXTRA_Y, 0);
    // The box is stored as signed bytes and widened to words, so 0xF0 becomes 0xFFF0, or -16.
    wr16(c, obj + OBJ_BOX_LEFT, uint16_t(s8at(c, rec + 4)));
    wr16(c, obj + OBJ_BOX_TOP, uint16_t(s8at(c, rec + 5)));
    wr16(c, obj + OBJ_BOX_RIGHT, uint16_t(s8at(c, rec + 6)));
    wr16(c, obj + OBJ_BOX_BOTTOM, uint16_t(s8at(c, rec + 7)));
    return rec + 8;
}

void Boss_ResetGlobals(native_ctx_t* c, uint32_t obj) {
    const uint32_t b = SB_BLOCK;
    for (const uint32_t w : {0x02u, 0x22u, 0x24u, 0x26u, 0x36u, 0x38u, 0x3Au, 0x20u, 0x34u}) wr16(c, b + w, 0);
    for (const uint32_t l : {0x0Cu, 0x10u, 0x14u}) wr32(c, b + l, 0x10000);
    wr32(c, b + 0x1C, 0);
    wr8(c, b + 0x28, 2);
    wr8(c, b + 0x29, 0);
    for (const uint32_t w : {0x2Au, 0x2Cu, 0x2Eu}) wr16(c, b + w, 100);
    // Takes a copy of the current seed without drawing a number, so the generator's sequence does
    // not move.
    wr32(c, b + 0x3C, rd32(c, RAM_RNG_SEED));
    for (uint32_t i = 0; i < 7; i++) wr16(c, b + 0x44 + 2 * i, 0);
    wr8(c, obj + OBJ_COLL_FLAGS, COLL_BOMB_WHEN_TRIGGERED);
    wr8(c, obj + OBJ_HIT_BY, 0);
    wr8(c, obj + OBJ_AUX, 0);
    wr16(c, obj + OBJ_REL_X, 0);
    wr16(c, obj + OBJ_REL_Y, 0);
}

// ---- shared class routines -------------------------------------------------------------------

int Obj_11B09A(native_ctx_t* c, uint32_t obj) { return Obj_11B09A_Regs(c, nullptr, obj); }

int Obj_11B09A_Regs(native_ctx_t* c, native_regs_t* regs, uint32_t obj) {
    // The sum is cut to 16 bits and read as signed, so a part left of or above the screen gets a
    // negative coordinate.
    const int16_t x = int16_t(rd16(c, obj + F_OFFSET_X) + rd16(c, obj + F_EXTRA_X) + rd16(c, RAM_HAND_BOSS.anchor_x));
    const int16_t y = int16_t(rd16(c, obj + F_OFFSET_Y) + rd16(c, obj + F_EXTRA_Y) + rd16(c, RAM_HAND_BOSS.anchor_y));
    wr16(c, obj + OBJ_X, uint16_t(x));
    wr16(c, obj + OBJ_Y, uint16_t(y));
    const uint32_t frame = rd32(c, obj + OBJ_FRAME);
    int r = 0;
    // The frame starts with its height and width in units of 16 pixels, and the sprite is drawn
    // only if it overlaps the 320 by 232 screen. At x = -40 a width of 3 ends at 8 and is drawn; a
    // width of 2 ends at -8 and is skipped, returning 0.
    if (y <= 231 && x < 320 && int16_t(y + 16 * rd16(c, frame)) > 0 && int16_t(x + 16 * rd16(c, frame + 2)) > 0)
        r = regs ? Obj_DrawSprite_Regs(c, regs, obj) : Obj_DrawSprite(c, obj);
    // Takes the further offset off again, drawn or not, leaving anchor plus base offset in the
    // record. With anchor 100, offset 10 and extra 5 the part is drawn at 115 and left at 110.
    add_word(c, obj + OBJ_X, -s16at(c, obj + F_EXTRA_X));
    add_word(c, obj + OBJ_Y, -s16at(c, obj + F_EXTRA_Y));
    return r;
}

uint32_t Obj_11B39A(native_ctx_t* c, uint32_t obj) {
    // The position, x at the right edge and y from 45 to 172, goes into the spawning object. The
    // new one receives just its parent link and parameter, and the result is OBJ_NONE when groups
    // 5 and 6 are full.
    wr16(c, obj + OBJ_X, 320);
    wr16(c, obj + OBJ_Y, uint16_t((Rng_Next(c) & 0x7F) + 45));
    return Obj_Spawn(c, obj, OBJ_STATE_SPLIT_MINE, ENEMY_GROUP_FIRST, GROUP_PAIR, 0x58000);
}

// Without the video slot the scene still ends; only its line-RAM band is left.
int Obj_11AE2C(native_ctx_t* c, uint32_t obj) {
    wr8(c, RAM_HAND_BOSS.damaged, 0);
    if (c->video_ram) {
        // The offset word is sign-extended before it is added; one word is then written for each
        // of the 232 lines.
        const uint32_t line = HW_LINE_SPRITE_PRIO + ext_l(rd16(c, RAM_LINE_OFFSET));
        for (uint32_t i = 0; i < 232; i++) wr16(c, line + 2 * i, 0xDDDD);
    }
    wr8(c, RAM_SYS_FLAGS, rd8(c, RAM_SYS_FLAGS) | GAME_FLAG_SCENE_END);
    Obj_Free(c, obj);
    return 0;
}

void Obj_BossMapScreenPos(native_ctx_t* c, uint32_t obj) {
    // Drops the depth's lowest byte and its top byte. When nothing remains the position is left
    // alone, so very small depths count as none.
    const uint32_t m = rd32(c, obj + F_DEPTH) & 0xFFFF00;
    if (m == 0) return;
    // Adding 1.0 keeps the divisor above zero. Distances from the centre (144, 130) shrink by it:
    // at depth 0x10000 the divisor is 2.0, so x = 244 lies 100 from the centre and lands at 144 +
    // 50 = 194. Dividing 16.16 by 16.16 yields whole pixels, which go into the integer words only.
    const int32_t d = int32_t(m + 0x10000);
    const int32_t y = int32_t(rd32(c, obj + OBJ_Y) - 0x820000u) / d + 130;
    const int32_t x = int32_t(rd32(c, obj + OBJ_X) - 0x900000u) / d + 144;
    wr16(c, obj + OBJ_Y, uint16_t(y));
    wr16(c, obj + OBJ_X, uint16_t(x));
}

uint32_t Obj_13E4D0(native_ctx_t* c, uint32_t obj, uint32_t value) {
    const uint32_t frame = rd32(c, obj + OBJ_FRAME);
    const uint32_t h = rd16(c, frame), w = rd16(c, frame + 2);
    // Packs half the sprite's size in pixels above the value's low word: width * 8 in the top
    // byte, height * 8 in the next. Height 2, width 3 and value 0x1234 give 0x18101234. Only the
    // low five bits of each size fit.
    return ((h << 19) & 0xFFFFFF) | (value & 0xFFFF) | (w << 27);
}

// Draws the object's current OBJ_FRAME; the frame argument supplies only the size, so both must
// name the same frame.
int Obj_0D8318(native_ctx_t* c, uint32_t obj, uint32_t frame, int16_t dx, int16_t dy) {
    const uint16_t x = rd16(c, obj + OBJ_X), y = rd16(c, obj + OBJ_Y);
    // The toggled flip is not undone here, so the caller has to save and restore OBJ_FLIP, as
    // Obj_0D8294 does.
    if (rd8(c, obj + F_MIRROR)) {
        wr8(c, obj + OBJ_FLIP, rd8(c, obj + OBJ_FLIP) ^ 1);
        dx = int16_t(-dx);
    }
    const int32_t w = s16at(c, frame + 2), h = s16at(c, frame);
    // Zoom 0 gives -256, the full offset, and 255 gives -1, almost none of it.
    const int32_t zx = int32_t(rd8(c, obj + OBJ_ZOOM_X)) - 256, zy = int32_t(rd8(c, obj + OBJ_ZOOM_Y)) - 256;
    // Scales the distance from the object's point to the sprite's corner, 8 * w being half its
    // width. With dx = 40 and w = 1 the distance is 32: zoom 0 draws at x + 32 and zoom 128 at x +
    // 16.
    wr16(c, obj + OBJ_X, uint16_t(x - ((int16_t(dx - 8 * w) * zx) >> 8)));
    wr16(c, obj + OBJ_Y, uint16_t(y - ((int16_t(dy - 8 * h) * zy) >> 8)));
    const int r = Obj_DrawSprite(c, obj);
    wr16(c, obj + OBJ_X, x);
    wr16(c, obj + OBJ_Y, y);
    return r;
}

int Obj_0D8294(native_ctx_t* c, uint32_t obj) {
    const uint16_t flip = rd16(c, obj + OBJ_FLIP);
    // The table opens with four bytes: frame list index, flip, and signed x and y offsets of the
    // animated main sprite. Parts of 8 bytes follow, each a frame address, two offset bytes, a
    // flip and a base colour.
    const uint32_t d = rd32(c, ROM_PART_TABLES + 4u * rd16(c, obj + F_PART_TABLE));
    if (Obj_Animate(c, obj, rd32(c, ROM_PART_LISTS + 4u * rd8(c, d))) < 0) return -1;
    wr8(c, obj + OBJ_FLIP, rd8(c, d + 1));
    wr8(c, obj + OBJ_COLOUR, 130);
    if (Obj_0D8318(c, obj, rd32(c, obj + OBJ_FRAME), s8at(c, d + 2), s8at(c, d + 3)) < 0) return -1;
    wr16(c, obj + OBJ_FLIP, flip);

    uint32_t part = d + 4;
    for (uint32_t n = 0;; n++) {
        if (n == PART_CAP) return -1;
        // Both words are put back after each part, so one part's flip, or a change to the
        // collision word, does not carry into the next.
        const uint16_t coll = rd16(c, obj + OBJ_COLL_FLAGS), kept_flip = rd16(c, obj + OBJ_FLIP);
        wr32(c, obj + OBJ_FRAME, rd32(c, part));
        wr8(c, obj + OBJ_FLIP, rd8(c, part + 6));
        wr8(c, obj + OBJ_BASE_COLOUR, rd8(c, part + 7));
        Obj_BlinkColour(c, obj);
        if (Obj_0D8318(c, obj, rd32(c, obj + OBJ_FRAME), s8at(c, part + 4), s8at(c, part + 5)) < 0)
            return -1;
        wr16(c, obj + OBJ_COLL_FLAGS, coll);
        wr16(c, obj + OBJ_FLIP, kept_flip);
        part += 8;
        // The end is tested after drawing, so a table has at least one part; a word with its top
        // bit set, where the next frame address would start, closes it.
        if (rd16(c, part) & 0x8000) break;
    }
    Obj_BlinkColour(c, obj);
    return 0;
}

void Obj_0D8378(native_ctx_t* c, uint32_t obj) {
    // F_KIND is the phase: zero speeds up by 4 a call until 256, nonzero slows down by 4 until
    // zero or less. A full rise from 0 takes 64 calls.
    if (rd8(c, obj + F_KIND)) {
        const int16_t r = int16_t(rd16(c, obj + OBJ_SPEED) - 4);
        wr16(c, obj + OBJ_SPEED, uint16_t(r));
        if (r <= 0) {
            wr8(c, obj + F_KIND, 0);
            const uint32_t draw = Rng_Next(c);  // the new seed's high word in its low word
            // Adds 120 to 135 to the counter byte, wrapping at 256.
            wr8(c, obj + F_COUNTER, uint8_t(rd8(c, obj + F_COUNTER) + (draw & 15) + 120));
        }
    } else {
        const int16_t r = int16_t(rd16(c, obj + OBJ_SPEED) + 4);
        wr16(c, obj + OBJ_SPEED, uint16_t(r));
        if (r >= 256) wr8(c, obj + F_KIND, 0xFF);
    }
    const uint32_t i = rd16(c, obj + OBJ_ANGLE);
    const int32_t r = s16at(c, obj + OBJ_SPEED);
    // The step uses the speed just updated, and at 256 it equals the table entry. The point is
    // 16.16; Obj_0D825E reads its integer word.
    wr32(c, obj + F_POINT_X, rd32(c, obj + F_POINT_X) + uint32_t((r * cosine(c, i)) >> 8));
    wr32(c, obj + F_POINT_Y, rd32(c, obj + F_POINT_Y) + uint32_t((r * sine(c, i)) >> 8));
}

void Obj_0D825E(native_ctx_t* c, uint32_t obj) {
    const uint16_t z = rd16(c, obj + F_PROJ_DEPTH);
    wr8(c, obj + OBJ_ZOOM_Y, uint8_t(z));
    wr8(c, obj + OBJ_ZOOM_X, uint8_t(z));
    const int32_t e = 256 - int32_t(z);
    // Scales the point toward the screen centre (160, 116) by (256 - z) / 256: x = 40 at z = 128
    // lands at 180. The zoom bytes hold only z's low eight bits, so z belongs in 0-255.
    wr32(c, obj + OBJ_X, uint32_t(s16at(c, obj + F_POINT_X) * e * 256 + (160 << 16)));
    wr32(c, obj + OBJ_Y, uint32_t(s16at(c, obj + F_POINT_Y) * e * 256 + (116 << 16)));
}

namespace {

// A ring part's place on the ring: its spawn parameter, a 16-bit turn in
// the low word, turned by the ring's rotation.
int16_t ring_key(native_ctx_t* c, uint32_t part) {
    // The sum wraps at a full turn and is read as signed: 0x6000 + 0x3000 gives -0x7000. Keys of
    // zero or less count as behind.
    return int16_t(rd16(c, part + OBJ_PARAM + 2) + rd16(c, RAM_RING_ROTATION));
}

}  // namespace

void Obj_116BE6(native_ctx_t* c, uint32_t obj) {
    const uint32_t parent = rd32(c, obj + OBJ_PARENT);
    const int32_t u = cosine(c, uint16_t(ring_key(c, obj)) >> 8);
    const int32_t f = cosine(c, rd16(c, RAM_RING_TILT) >> 8);
    const int32_t d = s16at(c, ROM_SINE + 0x1E8), e = s16at(c, ROM_SINE + 0x268);
    const int32_t l = (u * 3) >> 10;
    // The tilt scales the x term alone; y depends only on the part's place on the ring. The
    // parent's position is read as it is now, so the parent must move first for the part to follow
    // in the same frame.
    wr32(c, obj + OBJ_X, uint32_t(((l * d - 0x220000) >> 14) * f) + rd32(c, parent + OBJ_X));
    wr32(c, obj + OBJ_Y, rd32(c, parent + OBJ_Y) - uint32_t(l * e) + 0x90000);
}

int Obj_117102(native_ctx_t* c, uint32_t obj) {
    uint32_t n = 0;
    for (uint32_t o = obj; o != 0; o = rd32(c, o + F_CHAIN)) {
        // Returns -1 on the 385th object; those before it have already been drawn. A zero address
        // draws nothing and returns 0.
        if (++n > WALK_CAP) return -1;
        const uint16_t x = rd16(c, o + OBJ_X), y = rd16(c, o + OBJ_Y);
        const uint32_t frame = rd32(c, o + OBJ_FRAME);
        // Shifts by half the sprite's size so that it is centred on its position, which is
        // restored after the draw.
        wr16(c, o + OBJ_Y, uint16_t(y - 8 * rd16(c, frame)));
        wr16(c, o + OBJ_X, uint16_t(x - 8 * rd16(c, frame + 2)));
        wr8(c, o + OBJ_FLIP, rd16(c, o + F_RING_SPIN) > 0x4000 ? 1 : 0);
        if (Obj_DrawSprite(c, o) < 0) return -1;
        wr16(c, o + OBJ_X, x);
        wr16(c, o + OBJ_Y, y);
    }
    return 0;
}

void Obj_117186(native_ctx_t* c, uint32_t obj, uint16_t rotation, uint16_t row) {
    const int16_t d = int16_t(rd16(c, obj + OBJ_ANGLE) + 2048);
    // Columns are 5120 units wide and clamped to 0-3: an angle of 4000 makes d 6048 and picks
    // column 1.
    const uint32_t t = d < -5119 ? 0 : d > 20479 ? 3 : uint32_t(d / 5120);
    // Adding half a step rounds to the nearest eighth of a turn, and the 16-bit wrap brings a sum
    // such as 0xF800 round to 0. The row must be 0-3, or the address runs into the next eighth's
    // frames.
    const uint32_t n = uint16_t(rotation + rd16(c, RAM_RING_ROTATION) + 4096) / 8192;
    wr32(c, obj + OBJ_FRAME, rd32(c, ROM_RING_FRAMES + 64 * n + 16u * row + 4 * t));
}

int Obj_116F12(native_ctx_t* c, uint32_t ring) {
    // The ring's own chain goes first, so the parts are painted over it.
    if (Obj_117102(c, ring) < 0) return -1;
    uint32_t a = rd32(c, ring + F_RING_A), b = rd32(c, ring + F_RING_B);
    for (uint32_t n = 0;; n++) {
        if (n == WALK_CAP) return -1;
        // Follows the two lists side by side, painting until each reaches a part with a positive
        // key. If either list has no such part, the cap ends the walk with -1.
        const bool a_behind = ring_key(c, a) <= 0, b_behind = ring_key(c, b) <= 0;
        if (!a_behind && !b_behind) return 0;
        if (a_behind) {
            if (Obj_117102(c, a) < 0) return -1;
            a = rd32(c, a + F_RING_A);
        }
        if (b_behind) {
            if (Obj_117102(c, b) < 0) return -1;
            b = rd32(c, b + F_RING_B);
        }
    }
}

int Obj_116FB0(native_ctx_t* c, uint32_t ring) {
    uint32_t a = rd32(c, ring + F_RING_A), b = rd32(c, ring + F_RING_B);
    // Skips the parts Obj_116F12 has painted. The rotation must not change between the two calls,
    // or a part could be drawn twice or missed.
    for (uint32_t n = 0; ring_key(c, a) <= 0; n++) {
        if (n == WALK_CAP) return -1;
        a = rd32(c, a + F_RING_A);
    }
    for (uint32_t n = 0; ring_key(c, b) <= 0; n++) {
        if (n == WALK_CAP) return -1;
        b = rd32(c, b + F_RING_B);
    }
    // Both walks come round the front of the ring toward each other; the one
    // nearer the side (key + a quarter turn nearer 0) is the farther back.
    for (uint32_t n = 0;; n++) {
        if (n == WALK_CAP) return -1;
        // The walks have met, so this last part is drawn once, on top.
        if (a == b) return Obj_117102(c, a);
        // Widening to 32 bits lets the absolute value of -32768 fit. Keys 0x0800 and 0x3000 give
        // 0x4800 and 0x7000, so the first is painted first; on a tie list B goes first.
        const int32_t ka = std::abs(int32_t(int16_t(ring_key(c, a) + 0x4000)));
        const int32_t kb = std::abs(int32_t(int16_t(ring_key(c, b) + 0x4000)));
        if (ka < kb) {
            if (Obj_117102(c, a) < 0) return -1;
            a = rd32(c, a + F_RING_A);
        } else {
            if (Obj_117102(c, b) < 0) return -1;
            b = rd32(c, b + F_RING_B);
        }
    }
}

void Boss_UploadPalettes(native_ctx_t* c) {
    const uint32_t source = rd16(c, RAM_ZONE) == 1 ? 0x17B6EC : 0x17B4AC;
    // Source blocks lie 64 bytes apart, which is 32 words, while destinations step by 128, from
    // 0x6800 to 0x6B80.
    for (uint32_t i = 0; i < 8; i++) Pal_QueueUpload(c, source + 64 * i, uint16_t(0x6800 + 128 * i), 32);
}

int16_t Sound_PreCmdHook(native_ctx_t* c, int16_t command) {
    // Both ends of the range are included; commands outside it pass through unchanged.
    if (rd8(c, RAM_SND_ALT) != 0 && command >= SOUND_ALT_FIRST && command <= SOUND_ALT_LAST)
        return int16_t(command + SOUND_ALT_SHIFT);
    return command;
}

// Callers pass the plain command number, since the shift is applied here.
void Sound_PlayHooked(native_ctx_t* c, int16_t command) { Sound_PlayCmd(c, Sound_PreCmdHook(c, command)); }

void Mem_WritePair64(native_ctx_t* c, uint32_t a, uint32_t b, uint32_t value1, uint32_t value2) {
    Obj_16AB26(c, a, value1, value2);
    Obj_16AB26(c, b, value1, value2);
}

void Obj_16AB26(native_ctx_t* c, uint32_t a, uint32_t value1, uint32_t value2) {
    wr32(c, a, value1);
    wr32(c, a + 4, value2);
}

void Mem_CopyLongs(native_ctx_t* c, uint32_t from, uint32_t to, uint16_t n) {
    // The count is one less than the number of longs, so 0 copies one and 3 copies 16 bytes.
    // Copying runs upward, so an overlapping destination must lie below the source.
    for (uint32_t i = 0; i <= n; i++) wr32(c, to + 4 * i, rd32(c, from + 4 * i));
}

void Video_ClearRect(native_ctx_t* c, uint32_t header, uint32_t start) {
    // Rows are 128 bytes apart, room for 32 longs, so a wider rectangle would run on into the next
    // row. Zero rows or zero columns write nothing.
    const uint8_t rows = rd8(c, header), columns = rd8(c, header + 1);
    if (columns == 0) return;
    for (uint32_t r = 0; r < rows; r++)
        for (uint32_t k = 0; k < columns; k++) wr32(c, start + 128 * r + 4 * k, 0);
}
