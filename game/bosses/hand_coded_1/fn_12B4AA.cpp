// Guns of the chain boss's arm and body: the turret on the link of index 4,
// the joint guns on the links of index 1 to 5, and the mouth drawn beside the
// body with its opening animation.
#include <array>

#include "game/bosses/hand_coded_1/arm_chain.h"
#include "game/bosses/hand_coded_1/fn_12B4AA.h"
#include "game/bosses/hand_coded_1/hand_boss.h"
#include "game/core/collision.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/sounds.h"
#include "game/core/sprite.h"
#include "game/objects/obj_0CCCA2.h"
#include "game/objects/obj_0CDDA6.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {

// The turret, joint guns and mouth each pair a setup function, which fills in the object's fields
// and ends by setting the frame state, with a frame function that runs from then on. The frame
// functions take their orders from bits in the boss's cmd0 and cmd1 bytes, some of which they
// clear, and place themselves afresh from their carrier on each run. The joint guns also write
// back to the arm by setting the length of the link they ride. A return of -1 declines the frame,
// so the fit of a sprite is settled before any sound goes out.
constexpr const hand_boss_state_t& HB = RAM_HAND_BOSS;

// A frame record begins with two words, the first for Y and the second for X. Multiplying them by
// -8 moves the sprite back by half its size, so a first word of 4 moves it up 32.
constexpr int16_t HALF_TILE = 8;

// Turret: +12 the carrying link, +58 its direction frame table.
constexpr uint32_t TURRET_LINK = OBJ_PARAM;
constexpr uint32_t TURRET_TABLE = 0x12C842;
constexpr uint32_t TURRET_MUZZLES = 0x12C3E2;  // 16 entries {u16 dx, u16 dy}, low bytes used
constexpr uint16_t TURRET_AIM_BACK = 0x800;
constexpr uint8_t CMD0_TURRET = 0x01, CMD1_TURRET_ONCE = 0x80;
constexpr uint32_t TURRET_RANK_K = 60, TURRET_RANK_S = 8;

// Joint gun: +34 the carrying link's length at the start, +68 the element
// before that link, +58/+62 the cursor and count of its list.
constexpr uint32_t GUN_BASE_LENGTH = 34, GUN_BEFORE = ARM_ELEM_PREV;
constexpr int16_t GUN_BOX_NEAR = 7, GUN_BOX_FAR = 25;
constexpr int16_t GUN_LENGTH_BACK = 48;
constexpr uint32_t GUN_LIST = 0x12B7AC;
// Cursors are signed byte offsets from the list's address, so negative ones lie before it. A gun
// may fire only at a cursor of 0 or more, which makes the stretch from -12 a lead-in that has to
// play out first.
constexpr int16_t GUN_IDLE_CURSOR = -12, GUN_FIRED_CURSOR = 2;
constexpr int16_t GUN_RECOIL_CURSOR = -6, GUN_RECOIL_COUNT = 10;
constexpr uint32_t GUN_SHOTS[] = {0x02108000, 0xFFFF9000, 0x00007000};
constexpr uint32_t GUN_RANK_K = 30, GUN_RANK_S = 8;
constexpr uint16_t GUN_RIPPLE = 4;  // frames between the guns of neighbouring links
constexpr uint8_t CMD0_GUNS = 0x20;

// Mouth: byte +52 latches the open animation's sound.
constexpr uint32_t MOUTH_LATCH = OBJ_COLL_FLAGS;
constexpr uint32_t MOUTH_LIST = 0x12B8D6, MOUTH_SPRITE = 0x042F5C;
constexpr int16_t MOUTH_DX = 63, MOUTH_DY = 34;
constexpr int16_t MOUTH_HP_FLOOR = 500;
constexpr uint8_t CMD0_MOUTH_OPEN = 0x08, CMD0_MOUTH_ENDS = 0x06;
constexpr uint16_t HOLD_MARKER_SIZE = 2;

void gun_defaults(native_ctx_t* c, uint32_t obj) {
    wr16(c, obj + OBJ_COLL_FLAGS, 0);
    wr16(c, obj + OBJ_ZOOM, 0);
    wr16(c, obj + OBJ_FLIP, 0);
    wr8(c, obj + OBJ_BASE_COLOUR, 0);
}

void turret_shot(native_ctx_t* c, native_regs_t* r, uint32_t turret) {
    const uint16_t h = rd16(c, turret + OBJ_ANGLE);
    // Rounds the heading's high byte to the nearest multiple of 8 and turns it into a byte offset
    // of 4 per step. A high byte of 69 gives 73, then 36, the tenth entry; 252 and above wrap
    // round to offset 0.
    const uint32_t i = ((uint32_t(h >> 8) + 4) >> 1) & 0x7C;
    const uint32_t dx = rd16(c, TURRET_MUZZLES + i) & 0xFF, dy = rd16(c, TURRET_MUZZLES + 2 + i) & 0xFF;
    // The parameter packs dx in the top byte, dy in the next and the heading in the low word. The
    // cast keeps a heading below 0x800 from borrowing out of the offsets: 0x0300 becomes 0xFB00.
    r->d[0] = Obj_Spawn(c, turret, EMIT_STATE_START8, ENEMY_GROUP_FIRST, GROUP_PAIR, dx << 24 | dy << 16 | uint16_t(h - TURRET_AIM_BACK));
}

bool gun_fires(native_ctx_t* c, uint32_t link) {
    const uint32_t p = HandBoss_RankInterval(c, GUN_RANK_K, GUN_RANK_S);
    // With an interval of 60, the gun on link 1 fires at frame 64 and the one on link 2 at frame
    // 68. The subtraction wraps at 16 bits, so early frames give a large value and not a negative
    // one.
    const uint16_t shifted = uint16_t(rd16(c, RAM_GAME_FRAME) - GUN_RIPPLE * rd16(c, link + ARM_ELEM_INDEX));
    // An interval of 0 means fire on each frame, and testing it first keeps the remainder from
    // dividing by zero.
    return p == 0 || shifted % p == 0;
}

}  // namespace

// ---- turret ---------------------------------------------------------------------------------------

int Fn_12B4AA(native_ctx_t* c, native_regs_t* r) {
    const uint32_t turret = r->a[0];
    gun_defaults(c, turret);
    ArmChain_HitDefaults(c, turret);
    wr32(c, turret + ARM_ELEM_TABLE, TURRET_TABLE);
    Obj_SetState(c, turret, CHAIN_GUNS_TURRET_FRAME);
    return 0;
}

int Fn_12B4EC(native_ctx_t* c, native_regs_t* r) {
    const uint32_t turret = r->a[0];
    if (ArmChain_Killed(c, turret)) return 0;
    const uint32_t link = rd32(c, turret + TURRET_LINK);
    wr16(c, turret + OBJ_X, rd16(c, link + OBJ_X));
    wr16(c, turret + OBJ_Y, rd16(c, link + OBJ_Y));
    wr16(c, turret + OBJ_ANGLE, rd16(c, link + OBJ_ANGLE));
    ArmChain_SelectDirection(c, turret, rd32(c, turret + ARM_ELEM_TABLE));
    ArmChain_Flash(c, turret);
    // The position was copied from the link above, so these offsets do not pile up from one frame
    // to the next.
    add_word(c, turret + OBJ_X, s16at(c, turret + ARM_ELEM_DRAW_X));
    add_word(c, turret + OBJ_Y, s16at(c, turret + ARM_ELEM_DRAW_Y));
    // Declining here leaves the single-shot bit set and spawns nothing, so the order is not lost.
    if (Obj_DrawSprite_Regs(c, r, turret) < 0) return -1;
    // The single shot takes precedence over the steady fire and its bit is cleared as it is used,
    // so one order gives one shot and a frame never gives two.
    if (rd8(c, HB.cmd1) & CMD1_TURRET_ONCE) {
        wr8(c, HB.cmd1, rd8(c, HB.cmd1) & ~CMD1_TURRET_ONCE);
        turret_shot(c, r, turret);
    } else if (rd8(c, HB.cmd0) & CMD0_TURRET) {
        // The quotient is tested, not the remainder: the turret fires only in
        // the first E frames after the frame counter starts.
        uint32_t e = HandBoss_RankInterval(c, TURRET_RANK_K, TURRET_RANK_S);
        // Avoids a division by zero; with 1 in its place only frame 0 passes the test below.
        if (e == 0) e = 1;
        if (rd16(c, RAM_GAME_FRAME) / e == 0) turret_shot(c, r, turret);
    }
    Obj_SetState(c, turret, CHAIN_GUNS_TURRET_FRAME);
    return 0;
}

// ---- joint guns -------------------------------------------------------------------------------------

int Fn_12B5BA(native_ctx_t* c, native_regs_t* r) {
    const uint32_t gun = r->a[0];
    const uint32_t link = rd32(c, gun + OBJ_PARENT);
    wr32(c, gun + GUN_BEFORE, rd32(c, link + ARM_ELEM_PREV));
    // The length has to be saved before the frame function first runs, because that function
    // overwrites the link's own length.
    wr16(c, gun + GUN_BASE_LENGTH, rd16(c, link + ARM_ELEM_LENGTH));
    gun_defaults(c, gun);
    wr16(c, gun + OBJ_BOX_LEFT, uint16_t(GUN_BOX_NEAR));
    wr16(c, gun + OBJ_BOX_TOP, uint16_t(GUN_BOX_NEAR));
    wr16(c, gun + OBJ_BOX_RIGHT, uint16_t(GUN_BOX_FAR));
    wr16(c, gun + OBJ_BOX_BOTTOM, uint16_t(GUN_BOX_FAR));
    ArmChain_HitDefaults(c, gun);
    // A cursor of 0 already passes the firing test, so a new gun whose order bit is set can fire
    // without the lead-in.
    wr16(c, gun + OBJ_ANIM_LIST, 0);
    wr16(c, gun + OBJ_ANIM_TIMER, 0);
    Obj_SetState(c, gun, CHAIN_GUNS_GUN_FRAME);
    return 0;
}

// The gun lengthens its link by the boss's length offset and sits half of it
// further out. Its sounds wait for the list step and the draw, which can
// decline, and then go out in the game's order.
int Fn_12B624(native_ctx_t* c, native_regs_t* r) {
    const uint32_t gun = r->a[0];
    if (ArmChain_Killed(c, gun)) return 0;
    const uint32_t link = rd32(c, gun + OBJ_PARENT);
    const uint32_t before = rd32(c, gun + GUN_BEFORE);
    wr32(c, gun + OBJ_X, rd32(c, before + OBJ_X));
    wr32(c, gun + OBJ_Y, rd32(c, before + OBJ_Y));
    // Both lengths are worked out from the saved base, never from the link's current length, or
    // the offset would be added again on each frame. With a base of 80 and an offset of 20 the
    // link becomes 100 and the gun 80 - 48 + 10 = 42.
    const uint16_t base = rd16(c, gun + GUN_BASE_LENGTH), offset = rd16(c, ARM_LENGTH_OFFSET);
    wr16(c, link + ARM_ELEM_LENGTH, uint16_t(base + offset));
    wr16(c, gun + ARM_ELEM_LENGTH, uint16_t(base - GUN_LENGTH_BACK + (offset >> 1)));
    // The gun starts from the element before its link and moves along the link's heading, which is
    // the high byte of the angle word.
    ArmChain_Move(c, r, gun, rd8(c, link + OBJ_ANGLE));

    bool fire_sound = false, recoil_sound = false;
    if (rd8(c, HB.cmd0) & CMD0_GUNS) {
        if (s16at(c, gun + OBJ_ANIM_LIST) >= 0 && gun_fires(c, link)) {
            // One shot is spawned for each parameter, in list order; D0 is left with the result of
            // the last.
            for (uint32_t param : GUN_SHOTS) r->d[0] = Obj_Spawn(c, gun, PROJ_STATE_FAST, SHOT_GROUP_FIRST, GROUP_PAIR, param);
            wr16(c, gun + OBJ_ANIM_LIST, uint16_t(GUN_FIRED_CURSOR));
            wr16(c, gun + OBJ_ANIM_TIMER, 0);
            fire_sound = true;
        }
        if (Obj_AnimFrameStep(c, gun, GUN_LIST) < 0) return -1;
        // Cursor and count must both match, so the sound is tied to one moment of the entry and
        // not to the whole time the cursor rests on it.
        recoil_sound = s16at(c, gun + OBJ_ANIM_LIST) == GUN_RECOIL_CURSOR &&
                       s16at(c, gun + OBJ_ANIM_TIMER) == GUN_RECOIL_COUNT;
    } else {
        // Held at the start of the lead-in while the order bit is off, so each new order plays it
        // again before the gun can fire.
        wr16(c, gun + OBJ_ANIM_LIST, uint16_t(GUN_IDLE_CURSOR));
        wr16(c, gun + OBJ_ANIM_TIMER, 0);
        wr32(c, gun + OBJ_FRAME, CHAIN_GUNS_GUN_IDLE_FRAME);
    }
    if (!Sprite_FrameFits(c, rd32(c, gun + OBJ_FRAME))) return -1;
    if (fire_sound) Sound_PlayHooked(c, SOUND_VOLLEY);
    if (recoil_sound) Sound_PlayHooked(c, SOUND_HOLD);

    wr8(c, gun + OBJ_HIT_BY, 0);
    Obj_11B06E(c, gun);
    wr8(c, gun + OBJ_BASE_COLOUR, rd8(c, link + OBJ_COLOUR));
    const uint32_t frame = rd32(c, gun + OBJ_FRAME);
    add_word(c, gun + OBJ_Y, -HALF_TILE * s16at(c, frame));
    add_word(c, gun + OBJ_X, -HALF_TILE * s16at(c, frame + 2));
    // The result can be dropped because the frame has already passed the fit test above.
    Obj_DrawSprite_Regs(c, r, gun);
    Obj_SetState(c, gun, CHAIN_GUNS_GUN_FRAME);
    return 0;
}

// ---- mouth ----------------------------------------------------------------------------------------

int Fn_12B7C2(native_ctx_t* c, native_regs_t* r) {
    const uint32_t mouth = r->a[0];
    Obj_ResetFields(c, mouth);
    wr8(c, mouth + MOUTH_LATCH, 0);
    Obj_SetState(c, mouth, CHAIN_GUNS_MOUTH_FRAME);
    return 0;
}

// The list's values are offset pairs {dx, dy} of the open mouth, kept in +16
// between frames; the sprite drawn is one fixed frame.
int Fn_12B7D4(native_ctx_t* c, native_regs_t* r) {
    const uint32_t mouth = r->a[0];
    const uint32_t parent = rd32(c, mouth + OBJ_PARENT);
    if (s16at(c, HB.hp) < MOUTH_HP_FLOOR || rd8(c, parent + ARM_ELEM_KILL)) {
        // Clears bits 0x02 and 0x04 of cmd0 and leaves the open bit 0x08 as it was.
        wr8(c, HB.cmd0, rd8(c, HB.cmd0) & ~CMD0_MOUTH_ENDS);
        Obj_Free(c, mouth);
        return 0;
    }
    bool sound = false;
    const bool open = rd8(c, HB.cmd0) & CMD0_MOUTH_OPEN;
    // The latch keeps the list stepping after the open bit has gone, so a mouth that reached the
    // hold still plays its closing entries.
    if (open || rd8(c, mouth + MOUTH_LATCH)) {
        if (Obj_AnimFrameStep(c, mouth, MOUTH_LIST) < 0) return -1;
        // The word at the cursor doubles as a marker: negative ends the list and rewinds it, 0
        // holds the mouth open.
        const int16_t count = s16at(c, MOUTH_LIST + uint32_t(int32_t(s16at(c, mouth + OBJ_ANIM_LIST))));
        if (count < 0) {
            wr8(c, mouth + MOUTH_LATCH, 0);
            wr16(c, mouth + OBJ_ANIM_LIST, 0);
            wr16(c, mouth + OBJ_ANIM_TIMER, 0);
        } else if (count == 0) {
            // The hold is met again on each frame the mouth stays open; the latch limits the sound
            // to the first.
            if (rd8(c, mouth + MOUTH_LATCH) == 0) {
                sound = true;
                wr8(c, mouth + MOUTH_LATCH, 0xFF);
            }
            // Once the open bit is off, the cursor steps over the one-word marker and the entries
            // after it can run.
            if (!open) add_word(c, mouth + OBJ_ANIM_LIST, HOLD_MARKER_SIZE);
        }
    } else {
        // Only the offset is cleared. If the open bit drops before the hold is reached, cursor and
        // timer stay, and the next opening goes on from there.
        wr32(c, mouth + OBJ_FRAME, 0);
    }
    if (!Sprite_FrameFits(c, MOUTH_SPRITE)) return -1;
    if (sound) Sound_PlayHooked(c, SOUND_HOLD);

    // The frame field holds the offset pair, so it is saved here, lent to the sprite for the draw
    // and put back afterwards. Without that, a later frame could take the sprite's address for an
    // offset.
    const uint32_t v = rd32(c, mouth + OBJ_FRAME);
    const uint32_t frame = rd32(c, parent + OBJ_FRAME);
    wr32(c, mouth + OBJ_FRAME, frame);
    wr16(c, mouth + OBJ_X, rd16(c, parent + OBJ_X));
    wr16(c, mouth + OBJ_Y, rd16(c, parent + OBJ_Y));
    wr16(c, mouth + ARM_ELEM_DRAW_X, rd16(c, parent + ARM_ELEM_DRAW_X));
    wr16(c, mouth + ARM_ELEM_DRAW_Y, rd16(c, parent + ARM_ELEM_DRAW_Y));
    // Uses the size of the parent's frame, not the mouth's, so that the fixed offsets below count
    // from the corner of the parent's sprite.
    add_word(c, mouth + OBJ_Y, s16at(c, mouth + ARM_ELEM_DRAW_Y) - HALF_TILE * s16at(c, frame));
    add_word(c, mouth + OBJ_X, s16at(c, mouth + ARM_ELEM_DRAW_X) - HALF_TILE * s16at(c, frame + 2));
    // The high word of the pair is dx and the low word dy, both signed. A pair of 0x0004FFFE moves
    // the mouth by 4 + 63 = 67 across and -2 + 34 = 32 down.
    add_word(c, mouth + OBJ_X, int16_t(v >> 16) + MOUTH_DX);
    add_word(c, mouth + OBJ_Y, int16_t(v) + MOUTH_DY);
    wr32(c, mouth + OBJ_FRAME, MOUTH_SPRITE);
    // The colour comes from two steps up, the parent's own parent.
    const uint32_t body = rd32(c, parent + OBJ_PARENT);
    wr8(c, mouth + OBJ_COLOUR, rd8(c, body + OBJ_COLOUR));
    Obj_DrawSprite_Regs(c, r, mouth);
    wr32(c, mouth + OBJ_FRAME, v);
    Obj_SetState(c, mouth, CHAIN_GUNS_MOUTH_FRAME);
    return 0;
}

// ---- rows -----------------------------------------------------------------------------------------

TQ_WRAP_FN(12B4AA)
TQ_WRAP_FN(12B4EC)
TQ_WRAP_FN(12B5BA)
TQ_WRAP_FN(12B624)
TQ_WRAP_FN(12B7C2)
TQ_WRAP_FN(12B7D4)

namespace {

constexpr native_entry_t ROWS[] = {
    TQ_ROW_FN(12B4AA), TQ_ROW_FN(12B4EC), TQ_ROW_FN(12B5BA),
    tq_row(0x12B624, NATIVE_KIND_RTS, rts_Fn_12B624, "Fn 0x12B624 auto", TQ_MASKS_NONE),
    TQ_ROW_FN(12B7C2), TQ_ROW_FN(12B7D4),
};

}  // namespace

const tq_native_group_t tq_rows_fn_12B4AA = {"fn_12B4AA", TQ_SUB_HAND_CODED_1, ROWS, std::size(ROWS), nullptr, 0};
