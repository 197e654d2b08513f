// Beam launchers: four mounted guns, two firing sideways and two vertically,
// all one routine driven by their table. A launcher opens when a player is
// level with it (or at random, more often at higher rank), runs a firing list
// that spawns its muzzle flash and its beam, and closes again, alternating
// sides. Destroyed, it explodes once and then only draws its parent.
#include <array>

#include "game/core/collision.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/sounds.h"
#include "game/core/sprite.h"
#include "game/enemies/stage_enemies_1/enemy_common.h"
#include "game/enemies/stage_enemies_2/beam_launchers.h"
#include "game/enemies/stage_enemies_2/gun_pods.h"
#include "game/objects/obj_0DC076.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {

// Drives four launchers, their flashes and their beams from constant tables, with a start and a
// main routine for each kind of object. A launcher's start hands over to its main, which waits for
// a reason to fire, steps a firing list that spawns a flash or a beam, then pauses before it is
// ready again. Flash and beam copy the launcher's side when they start, follow its position and
// end once its sub-state byte is 0. The launcher watches the same byte in its own parent, which it
// also draws.
struct Offset {
    int16_t dx, dy;
};

// The mover is reached backwards from the address of its hit point word, hence hp_word - MOVER_HP.
// The start offset serves only the setup tick and place each normal tick after it; the two differ
// in rows 1 and 3. The closed frames are picked by the side after the toggle, unlike the firing
// lists.
struct Launcher {
    uint32_t main;
    bool vertical;  // fires along y; compares and steps on the other axis
    uint32_t hp_word;
    uint32_t closed[2];
    Offset start, place;
    int16_t level_bias;
    uint32_t lists[2];  // by the side bit before the toggle
    uint32_t flash, beam;
    int16_t explosion_limit;
    Offset explosion;
};

// Row order ties the tables together: the flash and beam addresses in row n belong to the ticks
// that use FLASHES[n] and BEAMS[n]. Row 1 spawns 0x0E6C36 and 0x0E6E0E, which run FLASHES[1] and
// BEAMS[1].
constexpr Launcher LAUNCHERS[4] = {
    {0x0E61AA, false, 0x0E63E2, {0x0E63EE, 0x0E63F8}, {10, -25}, {10, -25}, 4, {0x0E6402, 0x0E646E}, 0x0E64DA,
     0x0E66B2, -80, {32, 16}},
    {0x0E6906, false, 0x0E6B3E, {0x0E6B4A, 0x0E6B54}, {14, -66}, {14, 66}, -5, {0x0E6B5E, 0x0E6BCA}, 0x0E6C36,
     0x0E6E0E, -70, {32, 16}},
    {0x0E739E, true, 0x0E75D6, {0x0E75E2, 0x0E75EC}, {-25, 10}, {-25, 10}, 12, {0x0E7662, 0x0E75F6}, 0x0E76CE,
     0x0E78A6, -80, {16, 32}},
    {0x0E7ABE, true, 0x0E7CF6, {0x0E7D02, 0x0E7D0C}, {-66, 14}, {66, 14}, 3, {0x0E7D16, 0x0E7D82}, 0x0E7DEE,
     0x0E7FC6, -25, {16, 32}},
};

// These lists are picked by the side after the toggle. A launcher going from side 0 to 1 runs its
// own lists[0], while its flash plays lists[1] here.
struct Flash {
    uint32_t main;
    bool vertical;
    uint32_t lists[2];
};
constexpr Flash FLASHES[4] = {
    {0x0E6508, false, {0x0E654A, 0x0E65FE}},
    {0x0E6C64, false, {0x0E6CA6, 0x0E6D5A}},
    {0x0E76FC, true, {0x0E773E, 0x0E77F2}},
    {0x0E7E1C, true, {0x0E7E5E, 0x0E7F12}},
};

// The side offset places the first sprite, and the rest follow at 16-pixel steps toward smaller
// coordinates. A horizontal beam on side 0 runs from 365 down to 61 relative to the launcher, and
// on side 1 from -13 down to -317.
struct Beam {
    uint32_t main;
    bool vertical;
    uint32_t mover, first_frame, frame_table;
    int16_t side_offset[2];  // along the beam, by side 0 / not 0
    int16_t cross_offset;
    uint8_t sprites;
    bool checks_index;  // declines on an index out of its table
};
constexpr Beam BEAMS[4] = {
    {0x0E66F8, false, 0x0E6856 - MOVER_HP, 0x0E6872, 0x0E6862, {365, -13}, 0, 20, false},
    {0x0E6E54, false, 0x0E6FB8 - MOVER_HP, 0x0E6FD4, 0x0E6FC4, {365, -13}, 16, 20, true},
    {0x0E78EC, true, 0x0E79FA, 0x0E7A2A, 0x0E7A1A, {285, -13}, 0, 15, false},
    {0x0E800C, true, 0x0E8120, 0x0E8150, 0x0E8140, {285, -13}, 16, 15, false},
};

constexpr uint32_t DRAWER_MAIN = 0x0E7036;
constexpr uint32_t POINTS = 400;
constexpr int16_t LEVEL_REACH = 10;
constexpr uint8_t CLOSING_FRAMES = 30;
constexpr int16_t FLASH_OFFSET[2] = {47, -31};
constexpr uint8_t BEAM_FIRST_FRAMES = 28, BEAM_FRAMES = 4, BEAM_LAST_INDEX = 3;
constexpr int16_t BEAM_STEP = -16;

enum : uint32_t {
    F_SUB_STATE = OBJ_TIMER,   // launcher: byte +6, below
    F_BEAM_INDEX = OBJ_TIMER,  // beam: byte +6, the frame table's entry shown
    F_SIDE = 34,
    F_COUNT = OBJ_AUX,
};
enum : uint8_t { DESTROYED = 0, READY = 1, FIRING = 2, CLOSING = 3 };

uint32_t parent(native_ctx_t* c, uint32_t obj) { return rd32(c, obj + OBJ_PARENT); }
// Works on launchers and on their parents alike, so a parent must keep its byte +6 nonzero for as
// long as it lives.
bool alive(native_ctx_t* c, uint32_t obj) { return rd8(c, obj + F_SUB_STATE) != 0; }
// Reduces the byte to 0 or 1 so that it can index the two-entry tables.
uint32_t side(native_ctx_t* c, uint32_t obj) { return rd8(c, obj + F_SIDE) != 0 ? 1 : 0; }

// Copies the full 16.16 position and then adds whole pixels, so the fraction of the object it
// follows is kept.
void place(native_ctx_t* c, uint32_t obj, uint32_t at, Offset o) {
    wr32(c, obj + OBJ_X, rd32(c, at + OBJ_X));
    wr32(c, obj + OBJ_Y, rd32(c, at + OBJ_Y));
    add_word(c, obj + OBJ_X, o.dx);
    add_word(c, obj + OBJ_Y, o.dy);
}

// Offset along (`along`) or across a launcher's axis.
Offset on_axis(bool vertical, int16_t along, int16_t across) {
    return vertical ? Offset{across, along} : Offset{along, across};
}

// Compares on the axis across the line of fire and skips a player whose lives are negative. With
// bias 4 and the launcher at y 100, a player from y 86 to 106 counts as level.
bool player_level(native_ctx_t* c, uint32_t obj, const Launcher& l) {
    const uint32_t at = l.vertical ? OBJ_X : OBJ_Y;
    for (const uint32_t player : {PLAYER1_REC, PLAYER2_REC}) {
        if (s16at(c, player + PLAYER_LIVES) < 0) continue;
        const int16_t d = s16(uint32_t(s16at(c, obj + at) - s16at(c, player + at) - l.level_bias));
        if ((d < 0 ? -d : d) <= LEVEL_REACH) return true;
    }
    return false;
}

// The limits apply along the firing axis and include both ends. Outside them the launcher neither
// looks for a player nor draws a random number.
bool in_ready_window(native_ctx_t* c, uint32_t obj, const Launcher& l) {
    if (l.vertical) {
        const int16_t y = s16at(c, obj + OBJ_Y);
        return y >= -32 && y <= 199;
    }
    const int16_t x = s16at(c, obj + OBJ_X);
    return x >= 40 && x <= 319;
}

void ready(native_ctx_t* c, uint32_t obj, const Launcher& l) {
    if (!in_ready_window(c, obj, l)) return;
    if (!player_level(c, obj, l)) {
        const uint32_t r = Obj_Next4Way(c) & 0xFF;
        // The rank byte over 8 gives 0-31, and the launcher opens when the random byte is no
        // larger. Rank 80 gives 10, so 11 of the 256 values open it; rank 0 leaves only one.
        if (uint32_t(rd8(c, RAM_RANK_BYTE) >> 3) < r) return;
    }
    // The old side picks the firing list, while the toggled one is stored first so that the flash
    // and beam spawned later copy the new side.
    const uint8_t was = rd8(c, obj + F_SIDE);
    wr8(c, obj + F_SIDE, was ^ 1);
    Obj_StartBehaviour(c, obj, l.lists[was & 1]);
    wr8(c, obj + F_SUB_STATE, FIRING);
}

void firing(native_ctx_t* c, uint32_t obj, const Launcher& l) {
    Obj_StepScript(c, obj);
    // The list has run out: show the closed frame for the current side and start the pause. This
    // comes before the fire point is read, so a finished list spawns nothing.
    if (rd16(c, obj + OBJ_BEHAVIOUR_TIMER) == 0) {
        Obj_SetFrame(c, obj, l.closed[side(c, obj)]);
        wr8(c, obj + F_COUNT, CLOSING_FRAMES);
        wr8(c, obj + F_SUB_STATE, CLOSING);
        return;
    }
    const int16_t v = s16at(c, obj + OBJ_FIRE_POINT);
    if (v < 0) return;
    // A fire point of 0 spawns the flash and a positive one the beam. The result is not checked,
    // so a failed spawn is simply skipped and the list goes on.
    Obj_Spawn(c, obj, v == 0 ? l.flash : l.beam, SHOT_GROUP_FIRST, GROUP_PAIR, 0);
}

int launcher_start(native_ctx_t* c, uint32_t obj, const Launcher& l) {
    Obj_InitMoverB(c, obj, l.hp_word - MOVER_HP);
    wr8(c, obj + OBJ_COLL_FLAGS, rd8(c, obj + OBJ_COLL_FLAGS) & ~0x02);
    Obj_SetFrame(c, obj, l.closed[0]);
    wr8(c, obj + F_SUB_STATE, READY);
    place(c, obj, parent(c, obj), l.start);
    Obj_SetState(c, obj, l.main);
    return 0;
}

// Lost hit points, a clear-all and the parent's end all meet in the block at the bottom, but only
// lost hit points score. The destroyed state is tested before the hit points, otherwise a launcher
// at 0 would score again each tick.
int launcher_main(native_ctx_t* c, uint32_t obj, const Launcher& l) {
    const uint32_t p = parent(c, obj);
    if (!Enemy_ClearAll(c) && alive(c, p)) {
        const uint8_t sub = rd8(c, obj + F_SUB_STATE);
        if (sub == DESTROYED) return Obj_DrawSprite(c, p) < 0 ? -1 : 0;
        if (int32_t(rd32(c, obj + OBJ_HP)) > 0) {
            if (sub > CLOSING) return -1;
            place(c, obj, p, l.place);
            if (sub == READY) {
                ready(c, obj, l);
            } else if (sub == FIRING) {
                firing(c, obj, l);
            } else {
                // The count starts at 30, so the thirtieth closing tick reads 1 and makes the
                // launcher ready again.
                const uint8_t n = rd8(c, obj + F_COUNT);
                wr8(c, obj + F_COUNT, uint8_t(n - 1));
                if (n == 1) wr8(c, obj + F_SUB_STATE, READY);
            }
            Obj_0D0DC2(c, obj);
            Obj_BlinkColour(c, obj);
            if (Obj_DrawSprite(c, obj) < 0) return -1;
            return Obj_DrawSprite(c, p) < 0 ? -1 : 0;
        }
        Score_OnHit(c, obj, POINTS);
    }
    // Changing the state first thing limits the explosion to one. The limit is compared with x for
    // all four launchers, including the vertical ones, and a launcher further left goes without an
    // explosion.
    if (rd8(c, obj + F_SUB_STATE) != DESTROYED) {
        wr8(c, obj + F_SUB_STATE, DESTROYED);
        if (s16at(c, obj + OBJ_X) >= l.explosion_limit)
            Pod_Explosion(c, obj, EXPL_STATE_DESTROYED_SCROLLED, l.explosion.dx, l.explosion.dy, 0, 0);
    }
    // A destroyed launcher stays in the pool while its parent lives because it still has to draw
    // the parent.
    if (alive(c, p)) return Obj_DrawSprite(c, p) < 0 ? -1 : 0;
    Obj_StartDying(c, obj);
    return 0;
}

// The side is copied once, so a later toggle by the launcher cannot move a flash that is already
// showing.
int flash_start(native_ctx_t* c, uint32_t obj, const Flash& f) {
    Obj_InitMoverB(c, obj, ROM_EFFECT_MOVER);
    wr8(c, obj + F_SIDE, rd8(c, parent(c, obj) + F_SIDE));
    Obj_SetAnim(c, obj, f.lists[side(c, obj)]);
    Obj_SetState(c, obj, f.main);
    return 0;
}

// Ends with its list or with its launcher. The launcher is checked first, so a flash is not drawn
// once that is destroyed.
int flash_main(native_ctx_t* c, uint32_t obj, const Flash& f) {
    const uint32_t l = parent(c, obj);
    if (!alive(c, l)) {
        Obj_StartDying(c, obj);
        return 0;
    }
    place(c, obj, l, on_axis(f.vertical, FLASH_OFFSET[side(c, obj)], 0));
    Obj_StepScript(c, obj);
    if (rd16(c, obj + OBJ_BEHAVIOUR_TIMER) == 0) {
        Obj_StartDying(c, obj);
        return 0;
    }
    return Obj_DrawSprite(c, obj) < 0 ? -1 : 0;
}

int beam_start(native_ctx_t* c, uint32_t obj, const Beam& b) {
    Obj_InitMoverB(c, obj, b.mover);
    Obj_SetFrame(c, obj, b.first_frame);
    wr8(c, obj + F_SIDE, rd8(c, parent(c, obj) + F_SIDE));
    wr8(c, obj + F_COUNT, BEAM_FIRST_FRAMES);
    wr8(c, obj + F_BEAM_INDEX, BEAM_LAST_INDEX);
    Sound_PlayHooked(c, SOUND_BEAM);
    Obj_SetState(c, obj, b.main);
    return 0;
}

// The first frame record shows until the count runs out, then the table's
// entries from the last down to 0, after which the beam ends.
int beam_main(native_ctx_t* c, uint32_t obj, const Beam& b) {
    const uint32_t l = parent(c, obj);
    if (!alive(c, l)) {
        Obj_StartDying(c, obj);
        return 0;
    }
    const uint8_t count = rd8(c, obj + F_COUNT);
    const uint8_t index = rd8(c, obj + F_BEAM_INDEX);
    // Indexes 1-3 step to a table entry, while 0 and 129-255 step to a value with the top bit set
    // and end the beam. Only 4-128 are declined, before this tick has written anything.
    if (b.checks_index && count == 1 && index >= 4 && index <= 128) return -1;
    place(c, obj, l, on_axis(b.vertical, b.side_offset[side(c, obj)], b.cross_offset));
    wr8(c, obj + F_COUNT, uint8_t(count - 1));
    // The index is stepped before it is used. From count 28 and index 3, the first frame shows for
    // 27 ticks, then entries 2, 1 and 0 for four ticks each, and the fortieth tick ends the beam.
    if (count == 1) {
        const uint8_t next = uint8_t(index - 1);
        wr8(c, obj + F_BEAM_INDEX, next);
        if (next & 0x80) {
            Obj_StartDying(c, obj);
            return 0;
        }
        Obj_SetFrame(c, obj, rd32(c, b.frame_table + 4u * next));
        wr8(c, obj + F_COUNT, BEAM_FRAMES);
    }
    // Registered before the loop, because the loop moves the object's position along the beam with
    // each sprite.
    Coll_AddHazard(c, obj);
    const uint32_t along = obj + (b.vertical ? OBJ_Y : OBJ_X);
    for (uint8_t i = 0; i < b.sprites; i++) {
        // The steps do not add up over time, as the next tick places the beam from its launcher
        // again.
        if (i != 0) add_word(c, along, BEAM_STEP);
        if (Obj_DrawSprite(c, obj) < 0) return -1;
    }
    return 0;
}

}  // namespace

// Each tick only binds a table row. The index must match the addresses in that row, since a start
// routine switches to the main address stored there.
int Obj_E6166_Tick(native_ctx_t* c, uint32_t obj) { return launcher_start(c, obj, LAUNCHERS[0]); }
int Obj_E68C2_Tick(native_ctx_t* c, uint32_t obj) { return launcher_start(c, obj, LAUNCHERS[1]); }
int Obj_E735A_Tick(native_ctx_t* c, uint32_t obj) { return launcher_start(c, obj, LAUNCHERS[2]); }
int Obj_E7A7A_Tick(native_ctx_t* c, uint32_t obj) { return launcher_start(c, obj, LAUNCHERS[3]); }
int Obj_E61AA_Tick(native_ctx_t* c, uint32_t obj) { return launcher_main(c, obj, LAUNCHERS[0]); }
int Obj_E6906_Tick(native_ctx_t* c, uint32_t obj) { return launcher_main(c, obj, LAUNCHERS[1]); }
int Obj_E739E_Tick(native_ctx_t* c, uint32_t obj) { return launcher_main(c, obj, LAUNCHERS[2]); }
int Obj_E7ABE_Tick(native_ctx_t* c, uint32_t obj) { return launcher_main(c, obj, LAUNCHERS[3]); }
int Obj_E64DA_Tick(native_ctx_t* c, uint32_t obj) { return flash_start(c, obj, FLASHES[0]); }
int Obj_E6C36_Tick(native_ctx_t* c, uint32_t obj) { return flash_start(c, obj, FLASHES[1]); }
int Obj_E76CE_Tick(native_ctx_t* c, uint32_t obj) { return flash_start(c, obj, FLASHES[2]); }
int Obj_E7DEE_Tick(native_ctx_t* c, uint32_t obj) { return flash_start(c, obj, FLASHES[3]); }
int Obj_E6508_Tick(native_ctx_t* c, uint32_t obj) { return flash_main(c, obj, FLASHES[0]); }
int Obj_E6C64_Tick(native_ctx_t* c, uint32_t obj) { return flash_main(c, obj, FLASHES[1]); }
int Obj_E76FC_Tick(native_ctx_t* c, uint32_t obj) { return flash_main(c, obj, FLASHES[2]); }
int Obj_E7E1C_Tick(native_ctx_t* c, uint32_t obj) { return flash_main(c, obj, FLASHES[3]); }
int Obj_E66B2_Tick(native_ctx_t* c, uint32_t obj) { return beam_start(c, obj, BEAMS[0]); }
int Obj_E6E0E_Tick(native_ctx_t* c, uint32_t obj) { return beam_start(c, obj, BEAMS[1]); }
int Obj_E78A6_Tick(native_ctx_t* c, uint32_t obj) { return beam_start(c, obj, BEAMS[2]); }
int Obj_E7FC6_Tick(native_ctx_t* c, uint32_t obj) { return beam_start(c, obj, BEAMS[3]); }
int Obj_E66F8_Tick(native_ctx_t* c, uint32_t obj) { return beam_main(c, obj, BEAMS[0]); }
int Obj_E6E54_Tick(native_ctx_t* c, uint32_t obj) { return beam_main(c, obj, BEAMS[1]); }
int Obj_E78EC_Tick(native_ctx_t* c, uint32_t obj) { return beam_main(c, obj, BEAMS[2]); }
int Obj_E800C_Tick(native_ctx_t* c, uint32_t obj) { return beam_main(c, obj, BEAMS[3]); }

int Obj_E7024_Tick(native_ctx_t* c, uint32_t obj) {
    Obj_InitMoverB(c, obj, ROM_EFFECT_MOVER);
    Obj_SetState(c, obj, DRAWER_MAIN);
    return 0;
}

// Draws nothing of its own: it shows its parent while the parent's byte +6 is nonzero and then
// ends.
int Obj_E7036_Tick(native_ctx_t* c, uint32_t obj) {
    const uint32_t p = parent(c, obj);
    if (alive(c, p)) return Obj_DrawSprite(c, p) < 0 ? -1 : 0;
    Obj_StartDying(c, obj);
    return 0;
}

// The turret body and gun are registered here along with the launchers. The wrappers and the rows
// below name the same 29 addresses, so a new tick needs an entry in both lists.
TQ_WRAP_OBJ(0E5372, Obj_E5372_Tick)
TQ_WRAP_OBJ(0E54A0, Obj_E54A0_Tick)
TQ_WRAP_OBJ(0E54EE, Obj_E54EE_Tick)
TQ_WRAP_OBJ(0E6166, Obj_E6166_Tick)
TQ_WRAP_OBJ(0E68C2, Obj_E68C2_Tick)
TQ_WRAP_OBJ(0E735A, Obj_E735A_Tick)
TQ_WRAP_OBJ(0E7A7A, Obj_E7A7A_Tick)
TQ_WRAP_OBJ(0E61AA, Obj_E61AA_Tick)
TQ_WRAP_OBJ(0E6906, Obj_E6906_Tick)
TQ_WRAP_OBJ(0E739E, Obj_E739E_Tick)
TQ_WRAP_OBJ(0E7ABE, Obj_E7ABE_Tick)
TQ_WRAP_OBJ(0E64DA, Obj_E64DA_Tick)
TQ_WRAP_OBJ(0E6C36, Obj_E6C36_Tick)
TQ_WRAP_OBJ(0E76CE, Obj_E76CE_Tick)
TQ_WRAP_OBJ(0E7DEE, Obj_E7DEE_Tick)
TQ_WRAP_OBJ(0E6508, Obj_E6508_Tick)
TQ_WRAP_OBJ(0E6C64, Obj_E6C64_Tick)
TQ_WRAP_OBJ(0E76FC, Obj_E76FC_Tick)
TQ_WRAP_OBJ(0E7E1C, Obj_E7E1C_Tick)
TQ_WRAP_OBJ(0E66B2, Obj_E66B2_Tick)
TQ_WRAP_OBJ(0E6E0E, Obj_E6E0E_Tick)
TQ_WRAP_OBJ(0E78A6, Obj_E78A6_Tick)
TQ_WRAP_OBJ(0E7FC6, Obj_E7FC6_Tick)
TQ_WRAP_OBJ(0E66F8, Obj_E66F8_Tick)
TQ_WRAP_OBJ(0E6E54, Obj_E6E54_Tick)
TQ_WRAP_OBJ(0E78EC, Obj_E78EC_Tick)
TQ_WRAP_OBJ(0E800C, Obj_E800C_Tick)
TQ_WRAP_OBJ(0E7024, Obj_E7024_Tick)
TQ_WRAP_OBJ(0E7036, Obj_E7036_Tick)

namespace {

constexpr native_entry_t ROWS[] = {
    TQ_ROW_OBJ(0E5372), TQ_ROW_OBJ(0E54A0), TQ_ROW_OBJ(0E54EE), TQ_ROW_OBJ(0E6166), TQ_ROW_OBJ(0E68C2),
    TQ_ROW_OBJ(0E735A), TQ_ROW_OBJ(0E7A7A), TQ_ROW_OBJ(0E61AA), TQ_ROW_OBJ(0E6906), TQ_ROW_OBJ(0E739E),
    TQ_ROW_OBJ(0E7ABE), TQ_ROW_OBJ(0E64DA), TQ_ROW_OBJ(0E6C36), TQ_ROW_OBJ(0E76CE), TQ_ROW_OBJ(0E7DEE),
    TQ_ROW_OBJ(0E6508), TQ_ROW_OBJ(0E6C64), TQ_ROW_OBJ(0E76FC), TQ_ROW_OBJ(0E7E1C), TQ_ROW_OBJ(0E66B2),
    TQ_ROW_OBJ(0E6E0E), TQ_ROW_OBJ(0E78A6), TQ_ROW_OBJ(0E7FC6), TQ_ROW_OBJ(0E66F8), TQ_ROW_OBJ(0E6E54),
    TQ_ROW_OBJ(0E78EC), TQ_ROW_OBJ(0E800C), TQ_ROW_OBJ(0E7024), TQ_ROW_OBJ(0E7036),
};

}  // namespace

// The row count comes from the array itself, so it stays right when rows are added.
const tq_native_group_t tq_rows_beam_launchers = {"beam_launchers", TQ_SUB_STAGE_ENEMIES_2, ROWS, std::size(ROWS), nullptr, 0};
