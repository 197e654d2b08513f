/*
 * Drives explosions from a start state through a repeating tick state to the dying sequence. Every
 * start goes through expl_start, which checks heading and speed, plays the sound, picks an
 * animation table at random, turns heading and speed into a velocity and draws the first frame.
 * The tick states share Expl_Tick, which moves the sprite and lets Expl_StepTable advance the
 * table cursor. The behaviour timer links the two: once it stays at zero after a step, the table
 * is over.
 */
#include <array>

#include "game/objects/obj_0DC076.h"

#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/sounds.h"
#include "game/core/sprite.h"
#include "game/objects/obj_0D901A.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {

constexpr uint16_t NO_SOUND = 0;
// The table entry's frame record.
constexpr uint32_t ENTRY_FRAME = 4;

struct ExplStart {
    uint16_t sound;   // normal command; the alternative set adds 83
    bool spread;      // a second draw spreads the direction by -32..+31 degrees
    bool scroll_x;
    bool zoomed;
    uint32_t next;
};

// In these rows next and scroll_x go together: the rows with x scroll lead to 0x0DC3F6, the tick
// state that also takes it off.
constexpr ExplStart START_DC076{NO_SOUND, false, false, false, 0x0DC0F8};
constexpr ExplStart START_DC328{SOUND_SMALL_BURST, false, false, false, 0x0DC0F8};
constexpr ExplStart START_DC340{SOUND_EXPLOSION, false, false, false, 0x0DC0F8};
constexpr ExplStart START_DC358{SOUND_DESTROYED, false, true, false, 0x0DC3F6};
constexpr ExplStart START_DC43E{SOUND_BREAK_UP, false, true, false, 0x0DC3F6};
constexpr ExplStart START_DC456{SOUND_SMALL_BURST, false, true, false, 0x0DC3F6};
constexpr ExplStart START_DC46E{SOUND_EXPLOSION, false, true, false, 0x0DC3F6};
constexpr ExplStart START_DC486{SOUND_DESTROYED, true, false, false, 0x0DC542};
constexpr ExplStart START_DC49A{NO_SOUND, true, false, false, 0x0DC542};
constexpr ExplStart START_DC56E{SOUND_FLASH, true, false, false, 0x0DC542};
constexpr ExplStart START_DC586{SOUND_BREAK_UP, true, false, false, 0x0DC542};
constexpr ExplStart START_DC5B6{SOUND_EXPLOSION, true, false, false, 0x0DC542};
constexpr ExplStart START_DC6D0{SOUND_SMALL_BURST, false, false, true, 0x0DC674};

// For a random byte this gives 52 chances in 256 to the first table and 102 to each of the others:
// 51 picks the first, 52 the second, 154 the third.
uint32_t table_for(uint32_t r) { return r <= 51 ? EXPL_TABLE1 : r <= 153 ? EXPL_TABLE2 : EXPL_TABLE3; }

// The random byte the next draw of ram_rng3_seed gives, without drawing it.
uint32_t next_random_byte(native_ctx_t* c) { return (uint16_t(rd16(c, RAM_RNG3_SEED) * 5 + 1)) >> 8; }

// Corrects by one turn at most, which is enough for a heading of 0..359 spread by -32..+31: -27
// becomes 333 and 370 becomes 10.
uint16_t wrap360(int32_t d) {
    if (d < 0) return uint16_t(d + 360);
    if (d >= 360) return uint16_t(d - 360);
    return uint16_t(d);
}

// -1 declines (before any write), 0 done. `regs` is the register form's context.
int expl_start(native_ctx_t* c, uint32_t obj, const ExplStart& k, native_regs_t* regs) {
    const uint16_t direction = rd16(c, obj + MOVE_HEADING), speed = rd16(c, obj + MOVE_SPEED);
    // The heading indexes the per-degree step tables below, so 360 and up must not get through.
    // Both words are unsigned, so a negative value fails too. An invalid object still plays its
    // sound before it starts dying.
    const bool valid = direction < 360 && speed <= 50;
    // The sound goes out before anything can be undone, so a draw that would
    // decline is found first, from the table the coming draw will pick.
    if (valid && !Sprite_FrameFits(c, rd32(c, table_for(next_random_byte(c)) + ENTRY_FRAME))) return -1;
    if (k.sound != NO_SOUND) Sound_PlayHooked(c, int16_t(k.sound));
    if (!valid) {
        Obj_StartDying(c, obj);
        return 0;
    }
    if (!k.zoomed) {
        add_word(c, obj + OBJ_X, -24);
        add_word(c, obj + OBJ_Y, -24);
    }
    Obj_0CEDE4(c, obj, EXPL_SPAWN_RECORD);
    if (k.zoomed) {
        wr16(c, obj + OBJ_ZOOM, rd16(c, obj + OBJ_FRAME));
        const uint32_t size = rd32(c, ROM_DEPTH_SCALE + 4u * rd8(c, obj + OBJ_ZOOM));
        // The size acts as a 16.16 factor on the 24 pixel offset used without zoom: 0x10000 gives
        // 24, 0x8000 gives 12.
        const uint16_t h = uint16_t((size * 24) >> 16);
        add_word(c, obj + OBJ_X, -int32_t(h));
        add_word(c, obj + OBJ_Y, -int32_t(h));
    }
    // This must stay the first random draw in the routine, because the frame check above predicted
    // its result. The spread draws only afterwards.
    Obj_StartBehaviour(c, obj, table_for(Obj_Next4Way(c) & 0xFFFF));

    uint32_t d = rd16(c, obj + MOVE_HEADING);
    // The mask gives 0..63: heading 350 with a draw of 50 makes 368, which wraps to 8.
    if (k.spread) d = wrap360(int32_t(d) + int32_t(Obj_Next4Way(c) & 63) - 32);
    const uint32_t v = rd16(c, obj + MOVE_SPEED);
    // The WORLD fields hold the velocity from here on: speed times the step for one degree of
    // heading.
    wr32(c, obj + OBJ_WORLD_X, v * rd32(c, MOVE_STEP_X + 4 * d));
    wr32(c, obj + OBJ_WORLD_Y, v * rd32(c, MOVE_STEP_Y + 4 * d));

    wr32(c, obj + OBJ_Y, rd32(c, obj + OBJ_Y) - rd32(c, RAM_SCROLL_VEL + 4));
    if (k.scroll_x) wr32(c, obj + OBJ_X, rd32(c, obj + OBJ_X) - rd32(c, RAM_SCROLL_VEL));
    // The draw's result is not tested, since the sound has already gone out; the chance to decline
    // was before the first write.
    if (regs)
        Obj_DrawSprite_Regs(c, regs, obj);
    else
        Obj_DrawSprite(c, obj);
    Obj_SetState(c, obj, k.next);
    return 0;
}

int expl_start_obj(native_ctx_t* c, uint32_t obj, const ExplStart& k) { return expl_start(c, obj, k, nullptr); }

}  // namespace

// Does nothing until the timer runs out, then moves the cursor on by one 12-byte entry. A first
// word of zero or more is a normal entry; a negative one is a marker whose second word is the
// distance to loop back, or zero at the end. At the end no entry is set, so the timer stays at
// zero for the caller to see.
void Expl_StepTable(native_ctx_t* c, uint32_t obj, ExplLanding landing) {
    if (!Timer_ReachedZero(c, obj + OBJ_BEHAVIOUR_TIMER)) return;
    uint32_t e = rd32(c, obj + OBJ_BEHAVIOUR) + 12;
    if (landing == ExplLanding::offset_word_24) e &= 0xFFFFFF;
    wr32(c, obj + OBJ_BEHAVIOUR, e);
    if (s16at(c, e) >= 0) {
        Obj_SetAnim(c, obj, e);
        return;
    }
    const uint16_t o = rd16(c, e + 2);
    if (o == 0) return;  // the table has ended
    uint32_t n = 0;
    switch (landing) {
    // With the marker at 0x1000 and an offset of 0x18, this form lands on 0xFE8 and the next one
    // on 0xFEA.
    case ExplLanding::entry: n = e - ext_l(o); break;
    case ExplLanding::offset_word: n = e + 2 - ext_l(o); break;
    case ExplLanding::offset_word_24: {
        const uint32_t at = e + 2;
        // Only the low word is subtracted: from 0x0E0010 an offset of 0x20 borrows and gives
        // 0xFFFFF0.
        const uint32_t high = (at & 0xFFFF) < o ? 0xFF0000 : (at & 0xFF0000);
        n = high | ((at - o) & 0xFFFF);
        break;
    }
    }
    Obj_SetAnim(c, obj, n);
}

int Expl_Tick(native_ctx_t* c, uint32_t obj, bool scroll_x, ExplLanding landing) {
    uint32_t dx = rd32(c, obj + OBJ_WORLD_X);
    if (scroll_x) dx -= rd32(c, RAM_SCROLL_VEL);
    wr32(c, obj + OBJ_X, rd32(c, obj + OBJ_X) + dx);
    wr32(c, obj + OBJ_Y, rd32(c, obj + OBJ_Y) + rd32(c, obj + OBJ_WORLD_Y) - rd32(c, RAM_SCROLL_VEL + 4));
    Expl_StepTable(c, obj, landing);
    // The sprite has already moved by now, but on the tick that ends the table it is not drawn
    // again.
    if (rd16(c, obj + OBJ_BEHAVIOUR_TIMER) != 0) return Obj_DrawSprite(c, obj);
    Obj_StartDying(c, obj);
    return 0;
}

int Obj_DC076_Tick(native_ctx_t* c, uint32_t obj) {
    // Only directions up to 50 run here; the start reads +88 again after its
    // draw and leaves larger ones to the interpreter.
    const uint16_t direction = rd16(c, obj + MOVE_HEADING);
    // Heading 51 at speed 10 declines here, while heading 400 goes on to expl_start, which starts
    // it dying.
    if (direction > 50 && direction < 360 && rd16(c, obj + MOVE_SPEED) <= 50) return -1;
    return expl_start_obj(c, obj, START_DC076);
}
int Obj_DC328_Tick(native_ctx_t* c, uint32_t obj) { return expl_start_obj(c, obj, START_DC328); }
// The object address comes in A0, and the registers are passed on so that the draw uses its
// register form.
int Fn_0DC340(native_ctx_t* c, native_regs_t* r) { return expl_start(c, r->a[0], START_DC340, r); }
int Obj_DC358_Tick(native_ctx_t* c, uint32_t obj) { return expl_start_obj(c, obj, START_DC358); }
int Obj_DC43E_Tick(native_ctx_t* c, uint32_t obj) { return expl_start_obj(c, obj, START_DC43E); }
int Obj_DC456_Tick(native_ctx_t* c, uint32_t obj) { return expl_start_obj(c, obj, START_DC456); }
int Obj_DC46E_Tick(native_ctx_t* c, uint32_t obj) { return expl_start_obj(c, obj, START_DC46E); }
int Obj_DC486_Tick(native_ctx_t* c, uint32_t obj) { return expl_start_obj(c, obj, START_DC486); }
int Obj_DC49A_Tick(native_ctx_t* c, uint32_t obj) { return expl_start_obj(c, obj, START_DC49A); }
int Obj_DC56E_Tick(native_ctx_t* c, uint32_t obj) { return expl_start_obj(c, obj, START_DC56E); }
int Obj_DC586_Tick(native_ctx_t* c, uint32_t obj) { return expl_start_obj(c, obj, START_DC586); }
int Obj_DC5B6_Tick(native_ctx_t* c, uint32_t obj) { return expl_start_obj(c, obj, START_DC5B6); }
int Obj_DC6D0_Tick(native_ctx_t* c, uint32_t obj) { return expl_start_obj(c, obj, START_DC6D0); }

int Obj_DC0F8_Tick(native_ctx_t* c, uint32_t obj) { return Expl_Tick(c, obj, false, ExplLanding::entry); }
int Obj_DC3F6_Tick(native_ctx_t* c, uint32_t obj) { return Expl_Tick(c, obj, true, ExplLanding::offset_word); }
int Obj_DC542_Tick(native_ctx_t* c, uint32_t obj) { return Expl_Tick(c, obj, false, ExplLanding::offset_word); }
int Obj_DC674_Tick(native_ctx_t* c, uint32_t obj) { return Expl_Tick(c, obj, false, ExplLanding::offset_word); }

TQ_WRAP_OBJ(0DC076, Obj_DC076_Tick)
TQ_WRAP_OBJ(0DC0F8, Obj_DC0F8_Tick)
TQ_WRAP_OBJ(0DC328, Obj_DC328_Tick)
TQ_WRAP_FN(0DC340)
TQ_WRAP_OBJ(0DC358, Obj_DC358_Tick)
TQ_WRAP_OBJ(0DC3F6, Obj_DC3F6_Tick)
TQ_WRAP_OBJ(0DC43E, Obj_DC43E_Tick)
TQ_WRAP_OBJ(0DC456, Obj_DC456_Tick)
TQ_WRAP_OBJ(0DC46E, Obj_DC46E_Tick)
TQ_WRAP_OBJ(0DC486, Obj_DC486_Tick)
TQ_WRAP_OBJ(0DC49A, Obj_DC49A_Tick)
TQ_WRAP_OBJ(0DC542, Obj_DC542_Tick)
TQ_WRAP_OBJ(0DC56E, Obj_DC56E_Tick)
TQ_WRAP_OBJ(0DC586, Obj_DC586_Tick)
TQ_WRAP_OBJ(0DC5B6, Obj_DC5B6_Tick)
TQ_WRAP_OBJ(0DC674, Obj_DC674_Tick)
TQ_WRAP_OBJ(0DC6D0, Obj_DC6D0_Tick)

namespace {

// 0DC340 needs the FN wrapper and row because its routine takes registers instead of an object
// address.
constexpr native_entry_t ROWS[] = {
    TQ_ROW_OBJ(0DC076), TQ_ROW_OBJ(0DC0F8), TQ_ROW_OBJ(0DC328), TQ_ROW_FN(0DC340),
    TQ_ROW_OBJ(0DC358), TQ_ROW_OBJ(0DC3F6), TQ_ROW_OBJ(0DC43E), TQ_ROW_OBJ(0DC456),
    TQ_ROW_OBJ(0DC46E), TQ_ROW_OBJ(0DC486), TQ_ROW_OBJ(0DC49A), TQ_ROW_OBJ(0DC542),
    TQ_ROW_OBJ(0DC56E), TQ_ROW_OBJ(0DC586), TQ_ROW_OBJ(0DC5B6), TQ_ROW_OBJ(0DC674),
    TQ_ROW_OBJ(0DC6D0),
};

}  // namespace

const tq_native_group_t tq_rows_obj_0DC076 = {"obj_0DC076", TQ_SUB_OBJECTS, ROWS, std::size(ROWS), nullptr, 0};
