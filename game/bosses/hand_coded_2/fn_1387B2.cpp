// The body parts of the boss 0x1373FC. The body itself is tilemaps in a
// playfield layer; the parts are mostly invisible hit boxes over it, one
// object each, all running the one frame routine. A part's ROM record names
// its type, the place in that routine that gives it its behaviour: the
// vent, the shields, the wings, the rotor, the pincer, the extending arm,
// five armour plates, the hatch and the gun housing.
//
// The boss phase word chains them into one destruction sequence: most
// parts can be hit only from a given phase on, raise the phase when they
// are destroyed and end themselves once it has passed them. A destroyed
// part leaves a wreck sprite; a part that ends itself leaves nothing.
#include <array>

#include "game/bosses/hand_coded_1/hand_boss.h"
#include "game/bosses/hand_coded_2/boss_1373FC.h"
#include "game/bosses/hand_coded_2/fn_1387B2.h"
#include "game/bosses/hand_coded_2/hand_boss_2.h"
#include "game/core/collision.h"
#include "game/core/gfx.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/palette.h"
#include "game/core/sounds.h"
#include "game/core/sprite.h"
#include "game/objects/obj_0CCCA2.h"
#include "game/objects/obj_0CD504.h"
#include "game/objects/obj_0CDDA6.h"
#include "game/objects/obj_13E4EE.h"
#include "game/objects/objects_rom.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {

constexpr const hand_boss_state_t& HB = RAM_HAND_BOSS;


// Fields of a boss part beside the framework's: a per-type counter, the per-type
// animation words, and the hit points as the previous frame left them.
constexpr uint32_t COUNTER = 34, ANIM = OBJ_ANIM_LIST, ANIM_COUNT = OBJ_ANIM_TIMER, LAST_HP = 68;
constexpr uint32_t DEATH_FLAG = B1373FC_DEATH_FLAG;
constexpr uint8_t DEATH = 0xFF;

constexpr uint8_t NO_DAMAGE = 0x02, PREFERRED_TARGET = 0x04, BOMB_WHILE_TRIGGERED = 0x10;
constexpr uint8_t HIT_BY_SHOT = 1, SHOT_KIND_BOMB_BIT = 0x04;
// Wide parts take less from a shot: one more halving per 50 pixels of box.
constexpr uint16_t WIDTH_PER_HALVING = 50;

constexpr int32_t RANK_AUX_PER_KILL = 76895;
constexpr uint8_t PART_COLOUR = 0xDE;

// Palettes the hit flash reloads: 32 colours from ROM while the part shows
// its own colour, else the flash colour's palette from palette RAM.
constexpr uint32_t SPRITE_PALETTES = PAL_RAM + 0x4000, PALETTE_BYTES = 64;  // the palette a colour byte picks
constexpr uint16_t FLASH_COLOURS = 32;
constexpr uint32_t BODY_PALETTE = 0x026240, GUN_PALETTE = 0x025540;
constexpr uint16_t BODY_PALETTE_AT = 0x1F00, GUN_PALETTE_AT = 0x1200;


// ---- the part types ----------------------------------------------------------------------------

enum : uint32_t {
    VENT = 0x1388A0,
    ROTOR = 0x1392FE,
    PINCER = 0x13942C,
    ARM = 0x139564,
    ARMOUR_1 = 0x13971C,
    ARMOUR_2 = 0x139878,
    ARMOUR_3 = 0x1399D4,
    ARMOUR_4 = 0x139B30,
    ARMOUR_5 = 0x139C8C,
    HATCH = 0x139DE8,
};

// Vent: a frame list whose zero words each throw out a spinning fragment.
constexpr uint32_t VENT_LIST = 0x138952, VENT_REST = 0x03B30C, VENT_OPEN = 0x03B514, VENT_GLOW = 0x03B5E4;
constexpr int16_t VENT_GLOW_DY = 32;
constexpr uint32_t FRAGMENT = 0x13A7C4;
// Markers in a row beyond one fragment group's worth come only from a
// broken list, which the frame would walk without end.
constexpr uint32_t VENT_MARKERS_MAX = OBJ_PER_GROUP;

// Outer shield: the seven shots of its fan, {s8 dx, s8 dy, heading}.
constexpr uint32_t SHIELD_BURST = 0x13A548;
constexpr uint32_t FAN[] = {0x5ADEC800, 0x5AE5B000, 0x5AF19800, 0x5A008000, 0x5A0F6800, 0x5A1B5000, 0x5A223800};

// Inner shield: its frame, the body piece drawn over it when it goes and
// the cell the piece goes to (a layer's window from the strips' table).
constexpr uint32_t INNER_WRECK_CELL = 0x80;
constexpr uint32_t INNER_LAUNCHER = 0x13BF9E, INNER_LAUNCHER_ARG = 0x10008000;
constexpr uint32_t INNER_AIMED[] = {0xF4F58000, 0xF40B8000}, INNER_PAIRED[] = {0xF0F58000, 0xF00B8000};

// Rotor: four frames of a turn; it spins up, comes loose and drifts off.
constexpr int16_t ROTOR_FULL_SPIN = 256, ROTOR_DRIFT_FRAMES = 149;
constexpr uint16_t ROTOR_TURN_MASK = 0x3FF;
constexpr int16_t ROTOR_LOOSE_LEFT = 4, ROTOR_LOOSE_RIGHT = 52;
constexpr uint32_t RING_SHOT_ARG = 0x20200000, RING_STEP = 0x800, RING_SHOTS = 32;
constexpr uint8_t CMD1_WINGS_OPEN = 0x40;

// Hatch.
constexpr uint32_t HATCH_FRAME = 0x03BF30;

// Gun housing: one shot pair of each kind either side.
constexpr int16_t GUN_BOX_LEFT = -264;
constexpr uint32_t GUN_BALLS[] = {0x4CFE0000, 0x4C0A0000};
constexpr uint32_t GUN_PAIRED[] = {0x50FE0000, 0x500A0000};
constexpr uint32_t GUN_SLOW_SHOTS[] = {0x50FE0000, 0x500A0000};

// Wings: a mount sprite and a flap that opens in quarter pixels from 0.5 to
// 7.5, each wing upside down from the other.
constexpr uint32_t WING_MOUNT = 0x03B80C;
constexpr int16_t WING_MOUNT_DX = -391, WING_LEFT_MOUNT_DY = -64, WING_MOUNT_DRAW_X = -80, WING_FLAP_DRAW_X = -27;
constexpr int16_t WING_FLAP_DRAW_Y = 32;
constexpr uint8_t WING_ZOOM_X = 13;
constexpr int32_t WING_STEP = 0x4000, WING_OPEN = 0x78000, WING_SHUT = 0x8000;
constexpr uint32_t MINE = 0x13C2A8;
constexpr uint32_t MINES_5_LEFT[] = {0xEC12C000, 0xFB12C000, 0x0A12C000, 0x1912C000, 0x2912C000};
constexpr uint32_t MINES_5_RIGHT[] = {0xEC2D4000, 0xFB2D4000, 0x0A2D4000, 0x192D4000, 0x292D4000};
constexpr uint32_t MINES_8_LEFT[] = {0xCE404000, 0xDD404000, 0xEC404000, 0xFB404000,
                                     0x0A404000, 0x19404000, 0x29404000, 0x38404000};
constexpr uint32_t MINES_8_RIGHT[] = {0xCEFFC000, 0xDDFFC000, 0xECFFC000, 0xFBFFC000,
                                      0x0AFFC000, 0x19FFC000, 0x29FFC000, 0x38FFC000};
struct wing_t {
    uint8_t side;  // 0 left, 1 right, drawn upside down
    uint32_t mount_x, mount_y;
    int16_t mount_dy;
    uint16_t item;
    uint32_t debris[2];
};
constexpr wing_t LEFT_WING = {0, B1373FC_WING_LEFT_X, B1373FC_WING_LEFT_Y, WING_LEFT_MOUNT_DY, 3,
                              {0x14280005, 0x54280005}};
constexpr wing_t RIGHT_WING = {1, B1373FC_WING_RIGHT_X, B1373FC_WING_RIGHT_Y, 0, 1, {0x14170005, 0x54170005}};

// Armour plates: each falls at its phase, breaking into ten pieces.
constexpr int16_t ARMOUR_BOX_BOTTOM = 135;
constexpr uint32_t ARMOUR_PIECE = 0x13A608;
constexpr uint32_t ARMOUR_PIECES[] = {0x0020DC00, 0x0038EC00, 0x0050FC00, 0x00680C00, 0x007F1C00,
                                      0x1020E400, 0x1038F400, 0x10500400, 0x10681400, 0x107F2400};

// Pincer: a base and two jaws that open and zoom by a list of {zoom, jaw offset} pairs.
constexpr uint32_t PINCER_BASE = 0x03BBE8, PINCER_LIST = 0x13953E;
constexpr int16_t JAW_DX = 128, UPPER_JAW_DY = -26, LOWER_JAW_DY = 42;
constexpr int16_t PINCER_BOX_LEFT = 40, PINCER_BOX_TOP = -24, PINCER_BOX_RIGHT = 175, PINCER_BOX_BOTTOM = 87;
constexpr uint32_t PINCER_GRAB = 0x13B7B4, PINCER_GRAB_ARG = 0x48200000, PINCER_SNAP = 0x13A38C;

// Extending arm: eight segments, each drawn with its mirror image below.
constexpr uint32_t ARM_BASE = 0x03BC8C, ARM_EMPTY = 0x03BC80, ARM_FULL = 0x03BC44;
constexpr int16_t ARM_DX = 16, ARM_DY = 9, ARM_SEGMENT_DX = 8, ARM_MIRROR_DY = 62;
constexpr uint32_t ARM_SEGMENTS = 8;
constexpr uint16_t ARM_SEGMENT_STEP = 128, ARM_GROWTH = 42;
constexpr int8_t ARM_LONGEST = 35;
constexpr int16_t ARM_BOX_LEFT = 8, ARM_BOX_RIGHT = 143;
constexpr uint32_t ARM_SHOT = 0x13BCAE, ARM_SHOT_UPPER = 0x16C000, ARM_SHOT_LOWER = 0x5A4000;
constexpr uint16_t ARM_PAIRS = 8;

// ---- small steps -----------------------------------------------------------------------------

int32_t hp_of(native_ctx_t* c, uint32_t part) { return int32_t(rd32(c, part + OBJ_HP)); }

int16_t phase(native_ctx_t* c) { return s16at(c, B1373FC_PHASE); }
void set_phase(native_ctx_t* c, int16_t p) { wr16(c, B1373FC_PHASE, uint16_t(p)); }

bool bit(native_ctx_t* c, uint32_t cmd, uint8_t mask) { return rd8(c, cmd) & mask; }
// Clears the bit and tells whether it was set.
bool take_bit(native_ctx_t* c, uint32_t cmd, uint8_t mask) {
    const uint8_t v = rd8(c, cmd);
    wr8(c, cmd, v & uint8_t(~mask));
    return v & mask;
}

void spawn(native_ctx_t* c, native_regs_t* r, uint32_t part, uint32_t handler, uint16_t group, uint16_t groups,
           uint32_t param) {
    r->d[0] = Obj_Spawn(c, part, handler, group, groups, param);
}
template <size_t N>
void spawn_all(native_ctx_t* c, native_regs_t* r, uint32_t part, uint32_t handler, uint16_t group, uint16_t groups,
               const uint32_t (&params)[N]) {
    for (uint32_t p : params) spawn(c, r, part, handler, group, groups, p);
}
void debris(native_ctx_t* c, native_regs_t* r, uint32_t part, uint32_t param) {
    spawn(c, r, part, OBJ_STATE_FRAGMENT, 5, 2, param);
}

void invulnerable(native_ctx_t* c, uint32_t part) {
    wr8(c, part + OBJ_COLL_FLAGS, rd8(c, part + OBJ_COLL_FLAGS) | NO_DAMAGE);
    wr8(c, part + OBJ_HIT_BY, 0);
    wr8(c, part + OBJ_COLOUR, rd8(c, part + OBJ_BASE_COLOUR));
}
void vulnerable(native_ctx_t* c, uint32_t part) {
    wr8(c, part + OBJ_COLL_FLAGS, rd8(c, part + OBJ_COLL_FLAGS) & uint8_t(~NO_DAMAGE));
}

void set_draw_offset(native_ctx_t* c, uint32_t part, int16_t dx, int16_t dy) {
    wr16(c, part + BOSS_PART_DRAW_X, uint16_t(dx));
    wr16(c, part + BOSS_PART_DRAW_Y, uint16_t(dy));
}
int draw_at_anchor(native_ctx_t* c, native_regs_t* r, uint32_t part) { return Obj_11B09A_Regs(c, r, part); }
// Where drawing at the anchor would put it, without drawing.
void place(native_ctx_t* c, uint32_t part) {
    wr16(c, part + OBJ_X, uint16_t(HandBoss_AnchorX(c) + s16at(c, part + BOSS_PART_X)));
    wr16(c, part + OBJ_Y, uint16_t(HandBoss_AnchorY(c) + s16at(c, part + BOSS_PART_Y)));
}

// The parts without a sprite flash by reloading their palette.
void flash_palette(native_ctx_t* c, uint32_t part, uint32_t own, uint16_t offset) {
    const uint8_t colour = rd8(c, part + OBJ_COLOUR);
    const uint32_t from = colour == rd8(c, part + OBJ_BASE_COLOUR) ? own : SPRITE_PALETTES + PALETTE_BYTES * colour;
    Pal_QueueUpload(c, from, offset, FLASH_COLOURS);
}

// A rank volley fires while the frame counter is below its period, not on
// the period's multiples as the other bosses' volleys do.
bool volley_due(native_ctx_t* c, uint32_t k, uint32_t s) {
    uint16_t period = uint16_t(HandBoss_RankInterval(c, k, s));
    if (period == 0) period = 1;
    return rd16(c, RAM_GAME_FRAME) < period;
}

// ---- the damage rule -------------------------------------------------------------------------

int32_t asr(int32_t v, uint32_t count) { return v >> (count > 31 ? 31 : count); }

// The collision pass took the hit from +36; the part takes it again from
// the previous frame's value, reduced for a player shot by its box width
// and the shot's kind.
void take_damage(native_ctx_t* c, uint32_t part) {
    const int32_t before = int32_t(rd32(c, part + LAST_HP));
    int32_t d = int32_t(uint32_t(before) - rd32(c, part + OBJ_HP));
    if (d == 0) return;
    wr32(c, part + OBJ_HP, uint32_t(before));
    if (rd8(c, part + OBJ_HIT_BY) == HIT_BY_SHOT) {
        const int16_t width = int16_t(rd16(c, part + OBJ_BOX_RIGHT) - rd16(c, part + OBJ_BOX_LEFT));
        const uint8_t kind = rd8(c, rd32(c, part + OBJ_HIT_PARTNER) + coll_rec::KIND) & uint8_t(~SHOT_KIND_BOMB_BIT);
        if (kind != 0) {
            if (width >= 0) d = asr(d, (uint16_t(width) / WIDTH_PER_HALVING + 1) & 63);
            if (kind != 1) d >>= 1;
        }
    }
    wr32(c, part + OBJ_HP, uint32_t(before) - uint32_t(d));
}

// ---- types of this part of the body --------------------------------------------------------------

int vent(native_ctx_t* c, native_regs_t* r, uint32_t part) {
    bool resting = true;
    if (bit(c, HB.cmd0, 0x80)) {
        for (uint32_t markers = 0;; markers++) {
            if (Obj_AnimFrameStep(c, part, VENT_LIST) < 0) return -1;
            const int16_t count = s16at(c, VENT_LIST + uint32_t(int32_t(s16at(c, part + ANIM))));
            if (count > 0) {
                resting = false;
                break;
            }
            if (count < 0) break;
            if (markers == VENT_MARKERS_MAX) return -1;
            spawn(c, r, part, FRAGMENT, 0, 1, 0);
            wr16(c, part + ANIM, uint16_t(rd16(c, part + ANIM) + 2));
        }
    }
    if (resting) {
        wr8(c, HB.cmd0, rd8(c, HB.cmd0) & 0x7F);
        wr16(c, part + ANIM, 0);
        wr16(c, part + ANIM_COUNT, 0);
        wr32(c, part + OBJ_FRAME, VENT_REST);
    }
    if (rd32(c, part + OBJ_FRAME) == VENT_OPEN) {
        wr32(c, part + OBJ_FRAME, VENT_GLOW);
        set_draw_offset(c, part, 0, VENT_GLOW_DY);
        if (draw_at_anchor(c, r, part) < 0) return -1;
        set_draw_offset(c, part, 0, 0);
        wr32(c, part + OBJ_FRAME, VENT_OPEN);
    }
    if (draw_at_anchor(c, r, part) < 0) return -1;
    if (hp_of(c, part) < 1) set_phase(c, 1);
    if (phase(c) > 0) wr8(c, part + DEATH_FLAG, DEATH);
    return 0;
}

int outer_shield(native_ctx_t* c, native_regs_t* r, uint32_t part) {
    if (phase(c) <= 0) {
        invulnerable(c, part);
        place(c, part);
        return 0;
    }
    vulnerable(c, part);
    if (hp_of(c, part) <= 0) set_phase(c, 2);
    if (phase(c) > 1) {
        wr8(c, part + DEATH_FLAG, DEATH);
        wr8(c, part + OBJ_COLOUR, rd8(c, part + OBJ_BASE_COLOUR));
    }
    flash_palette(c, part, BODY_PALETTE, BODY_PALETTE_AT);
    if (take_bit(c, HB.cmd0, 0x08)) spawn(c, r, part, SHIELD_BURST, 11, 1, 0);
    if (take_bit(c, HB.cmd0, 0x04)) spawn_all(c, r, part, EMIT_STATE_START4, 5, 2, FAN);
    place(c, part);
    return 0;
}

// Alive when the phase passes it, it still goes with all its effects,
// leaving no wreck.
int inner_shield(native_ctx_t* c, native_regs_t* r, uint32_t part) {
    wr32(c, part + OBJ_FRAME, ROM_FRAME_BLANK);
    if (phase(c) <= 1) {
        invulnerable(c, part);
        place(c, part);
        return 0;
    }
    vulnerable(c, part);
    if (hp_of(c, part) <= 0 || phase(c) > 2) {
        if (phase(c) > 2) wr8(c, part + DEATH_FLAG, DEATH);
        wr8(c, part + OBJ_COLOUR, rd8(c, part + OBJ_BASE_COLOUR));
        debris(c, r, part, 0x18000005);
        Sound_PlayHooked(c, SOUND_EXPLOSION);
        const uint32_t window = rd32(c, B1373FC_LAYER_WINDOWS + 4 * rd16(c, B1373FC_BACK_STRIP));
        Gfx_DrawCompressedTilemap(c, BODY_PART_INNER_WRECK_MAP, window + INNER_WRECK_CELL, 0);
        set_phase(c, 3);
        spawn(c, r, part, OBJ_STATE_ITEM, 5, 2, 2);
    }
    flash_palette(c, part, BODY_PALETTE, BODY_PALETTE_AT);
    if (take_bit(c, HB.cmd1, 0x80)) spawn(c, r, part, INNER_LAUNCHER, 5, 2, INNER_LAUNCHER_ARG);
    // Bit 3 of the frame set and the frame below the period: at rank 128
    // (period 8) that never happens.
    if (bit(c, HB.cmd0, 0x01) && volley_due(c, 1, 5) && (rd16(c, RAM_GAME_FRAME) & 0x08)) {
        spawn_all(c, r, part, PROJ_STATE_PAIRED, 9, 2, INNER_AIMED);
        spawn_all(c, r, part, SPARK_STATE_START, 9, 2, INNER_PAIRED);
        Sound_PlayHooked(c, SOUND_VOLLEY);
    }
    place(c, part);
    return 0;
}

int rotor(native_ctx_t* c, native_regs_t* r, uint32_t part) {
    wr8(c, part + OBJ_BASE_COLOUR, PART_COLOUR);
    wr32(c, part + OBJ_FRAME, rd32(c, BODY_PART_ROTOR_FRAMES + 4 * rd8(c, part + ANIM)));
    if (phase(c) <= 2) {
        if (draw_at_anchor(c, r, part) < 0) return -1;
    } else {
        if (Obj_DrawSprite_Regs(c, r, part) < 0) return -1;
        const int16_t spin = int16_t(s16at(c, part + ANIM_COUNT) + 1);
        wr16(c, part + ANIM_COUNT, uint16_t(spin));
        if (spin <= ROTOR_FULL_SPIN) {
            if (draw_at_anchor(c, r, part) < 0) return -1;
        } else {
            // Loose: it drifts left a pixel a frame and bursts after 150 frames.
            wr16(c, part + ANIM_COUNT, uint16_t(ROTOR_FULL_SPIN));
            const int16_t drift = int16_t(s16at(c, part + COUNTER) + 1);
            wr16(c, part + COUNTER, uint16_t(drift));
            wr32(c, part + OBJ_X, rd32(c, part + OBJ_X) - 0x10000);
            wr16(c, part + OBJ_BOX_LEFT, uint16_t(ROTOR_LOOSE_LEFT));
            wr16(c, part + OBJ_BOX_RIGHT, uint16_t(ROTOR_LOOSE_RIGHT));
            if (drift > ROTOR_DRIFT_FRAMES) {
                debris(c, r, part, 0x20200005);
                Sound_PlayHooked(c, SOUND_EXPLOSION);
                for (uint32_t n = 0; n < RING_SHOTS; n++) spawn(c, r, part, PROJ_STATE_MEDIUM, 9, 2, RING_SHOT_ARG + RING_STEP * n);
                wr8(c, part + DEATH_FLAG, DEATH);
                set_bits(c, HB.cmd1, CMD1_WINGS_OPEN);
            }
        }
    }
    wr16(c, part + ANIM, uint16_t(rd16(c, part + ANIM) + rd16(c, part + ANIM_COUNT)) & ROTOR_TURN_MASK);
    if (hp_of(c, part) <= 0) {
        debris(c, r, part, 0x20200005);
        Sound_PlayHooked(c, SOUND_EXPLOSION);
        set_bits(c, HB.cmd1, CMD1_WINGS_OPEN);
    }
    return 0;
}

int hatch(native_ctx_t* c, native_regs_t* r, uint32_t part) {
    wr32(c, part + OBJ_FRAME, HATCH_FRAME);
    if (draw_at_anchor(c, r, part) < 0) return -1;
    if (phase(c) <= 4) {
        invulnerable(c, part);
    } else {
        vulnerable(c, part);
    }
    if (hp_of(c, part) <= 0) {
        debris(c, r, part, 0x30200005);
        Sound_PlayHooked(c, SOUND_EXPLOSION);
        set_phase(c, 11);
    }
    return 0;
}

// Never hit itself; it shows its parent's flash in its own palette and
// ends with its parent.
int gun_housing(native_ctx_t* c, native_regs_t* r, uint32_t part) {
    const uint32_t parent = rd32(c, part + OBJ_PARENT);
    wr8(c, part + OBJ_COLL_FLAGS, rd8(c, part + OBJ_COLL_FLAGS) | NO_DAMAGE);
    wr16(c, part + OBJ_BOX_LEFT, uint16_t(GUN_BOX_LEFT));
    wr8(c, part + OBJ_BASE_COLOUR, rd8(c, parent + OBJ_BASE_COLOUR));
    wr8(c, part + OBJ_COLOUR, rd8(c, parent + OBJ_COLOUR));
    flash_palette(c, part, GUN_PALETTE, GUN_PALETTE_AT);
    place(c, part);
    wr8(c, part + DEATH_FLAG, rd8(c, parent + DEATH_FLAG));
    const uint16_t frame = rd16(c, RAM_GAME_FRAME);
    if (bit(c, HB.cmd2, 0x10) && volley_due(c, 3, 7) && (frame & 7) <= 4) {
        spawn_all(c, r, part, BEND_STATE_START, 9, 2, GUN_BALLS);
        spawn_all(c, r, part, SPARK_STATE_START, 9, 2, GUN_PAIRED);
        Sound_PlayHooked(c, SOUND_BEAM);
    }
    if (bit(c, HB.cmd2, 0x08) && volley_due(c, 100, 8)) spawn_all(c, r, part, EMIT_STATE_START8, 5, 2, GUN_SLOW_SHOTS);
    return 0;
}

// ---- wings, armour plates, pincer and extending arm ----------------------------------------------

// Hit only while cmd1 bit 6 is set. The left wing reads the mine bits and
// leaves them; the right wing clears them, so the left one fires only when
// it runs first in the frame.
int wing(native_ctx_t* c, native_regs_t* r, uint32_t part, const wing_t& w) {
    wr8(c, part + OBJ_BASE_COLOUR, PART_COLOUR);
    wr8(c, part + OBJ_ZOOM_X, WING_ZOOM_X);
    wr8(c, part + OBJ_FLIP, uint8_t(2 * w.side));
    if (bit(c, HB.cmd1, CMD1_WINGS_OPEN)) {
        vulnerable(c, part);
    } else {
        invulnerable(c, part);
    }
    wr32(c, part + OBJ_FRAME, WING_MOUNT);
    wr16(c, part + BOSS_PART_X, uint16_t(s16at(c, w.mount_x) + WING_MOUNT_DX));
    wr16(c, part + BOSS_PART_Y, uint16_t(s16at(c, w.mount_y) + w.mount_dy));
    set_draw_offset(c, part, WING_MOUNT_DRAW_X, 0);
    if (draw_at_anchor(c, r, part) < 0) return -1;

    int32_t open = int32_t(rd32(c, part + ANIM));
    if (bit(c, HB.cmd1, 0x20)) {
        open += WING_STEP;
        if (open > WING_OPEN) open = WING_OPEN;
    } else {
        open -= WING_STEP;
        if (open < WING_SHUT) open = WING_SHUT;
    }
    wr32(c, part + ANIM, uint32_t(open));
    wr32(c, part + OBJ_FRAME, rd32(c, BODY_PART_WING_FRAMES + uint32_t(4 * int32_t(s16at(c, part + ANIM)))));
    set_draw_offset(c, part, WING_FLAP_DRAW_X, int16_t(WING_FLAP_DRAW_Y * w.side));
    if (draw_at_anchor(c, r, part) < 0) return -1;

    if (w.side == 0) {
        if (bit(c, HB.cmd1, 0x10)) spawn_all(c, r, part, MINE, 5, 2, MINES_5_LEFT);
        if (bit(c, HB.cmd1, 0x08)) spawn_all(c, r, part, MINE, 5, 2, MINES_8_LEFT);
    } else {
        if (take_bit(c, HB.cmd1, 0x10)) {
            spawn_all(c, r, part, MINE, 5, 2, MINES_5_RIGHT);
            Sound_PlayHooked(c, SOUND_LAUNCH);
        }
        if (take_bit(c, HB.cmd1, 0x08)) {
            spawn_all(c, r, part, MINE, 5, 2, MINES_8_RIGHT);
            Sound_PlayHooked(c, SOUND_LAUNCH);
        }
    }
    if (hp_of(c, part) <= 0) {
        set_phase(c, 4);
        spawn(c, r, part, OBJ_STATE_ITEM, 5, 2, w.item);
    }
    if (phase(c) > 3) {
        wr8(c, part + DEATH_FLAG, DEATH);
        for (uint32_t d : w.debris) debris(c, r, part, d);
        Sound_PlayHooked(c, SOUND_EXPLOSION);
    }
    return 0;
}

int armour(native_ctx_t* c, native_regs_t* r, uint32_t part, uint32_t frame, int16_t gate) {
    wr8(c, part + OBJ_COLL_FLAGS, rd8(c, part + OBJ_COLL_FLAGS) | NO_DAMAGE);
    wr8(c, part + OBJ_COLOUR, rd8(c, part + OBJ_BASE_COLOUR));
    wr16(c, part + OBJ_BOX_BOTTOM, uint16_t(ARMOUR_BOX_BOTTOM));
    wr32(c, part + OBJ_FRAME, frame);
    if (draw_at_anchor(c, r, part) < 0) return -1;
    if (phase(c) >= gate) {
        wr8(c, part + DEATH_FLAG, DEATH);
        spawn_all(c, r, part, ARMOUR_PIECE, 5, 2, ARMOUR_PIECES);
    }
    return 0;
}

// Never takes damage; cmd1 bit 1 takes it out of the collision lists.
int pincer(native_ctx_t* c, native_regs_t* r, uint32_t part) {
    wr8(c, part + OBJ_BASE_COLOUR, PART_COLOUR);
    wr8(c, part + OBJ_COLL_FLAGS, rd8(c, part + OBJ_COLL_FLAGS) | NO_DAMAGE);
    wr8(c, part + OBJ_COLOUR, rd8(c, part + OBJ_BASE_COLOUR));
    set_draw_offset(c, part, 0, 0);
    wr16(c, part + OBJ_ZOOM, 0);
    wr32(c, part + OBJ_FRAME, PINCER_BASE);
    if (draw_at_anchor(c, r, part) < 0) return -1;
    if (Obj_Animate(c, part, PINCER_LIST) < 0) return -1;
    const uint32_t pair = rd32(c, part + OBJ_FRAME);
    const int16_t jaw = int16_t(pair);
    wr16(c, part + OBJ_ZOOM, uint16_t(pair >> 16));
    wr16(c, part + BOSS_PART_DRAW_X, uint16_t(jaw + JAW_DX));
    wr32(c, part + OBJ_FRAME, BODY_PART_PINCER_JAW);
    wr16(c, part + BOSS_PART_DRAW_Y, uint16_t(jaw + UPPER_JAW_DY));
    if (draw_at_anchor(c, r, part) < 0) return -1;
    wr16(c, part + BOSS_PART_DRAW_Y, uint16_t(jaw + LOWER_JAW_DY));
    if (draw_at_anchor(c, r, part) < 0) return -1;
    if (phase(c) > 4) wr8(c, part + DEATH_FLAG, DEATH);
    if (bit(c, HB.cmd1, 0x02)) {
        wr32(c, part + OBJ_BOX_LEFT, 0);
    } else {
        wr16(c, part + OBJ_BOX_LEFT, uint16_t(PINCER_BOX_LEFT));
        wr16(c, part + OBJ_BOX_TOP, uint16_t(PINCER_BOX_TOP));
        wr16(c, part + OBJ_BOX_RIGHT, uint16_t(PINCER_BOX_RIGHT));
        wr16(c, part + OBJ_BOX_BOTTOM, uint16_t(PINCER_BOX_BOTTOM));
    }
    if (bit(c, HB.cmd1, 0x01) && volley_due(c, 50, 8)) spawn(c, r, part, PINCER_GRAB, 0, 1, PINCER_GRAB_ARG);
    if (take_bit(c, HB.cmd1, 0x04)) spawn(c, r, part, PINCER_SNAP, 11, 1, 0);
    return 0;
}

// The extension +58 counts whole segments in bits 10-15 and the growing
// segment's frame in bits 8-9; it only ever grows.
int extending_arm(native_ctx_t* c, native_regs_t* r, uint32_t part) {
    wr8(c, part + OBJ_BASE_COLOUR, PART_COLOUR);
    wr8(c, part + OBJ_FLIP, 0);
    wr32(c, part + OBJ_FRAME, ARM_BASE);
    if (draw_at_anchor(c, r, part) < 0) return -1;

    const int16_t x0 = s16at(c, part + OBJ_X), y0 = s16at(c, part + OBJ_Y);
    wr16(c, part + OBJ_X, uint16_t(x0 + ARM_DX));
    wr16(c, part + OBJ_Y, uint16_t(y0 + ARM_DY));
    uint16_t b = rd16(c, part + ANIM);
    for (uint32_t i = 1; i <= ARM_SEGMENTS; i++, b = uint16_t(b + ARM_SEGMENT_STEP)) {
        const uint32_t n = b >> 10;
        const uint32_t frame = i > n ? ARM_EMPTY : i < n ? ARM_FULL : rd32(c, BODY_PART_ARM_GROWING + 4 * ((b >> 8) & 3));
        wr32(c, part + OBJ_FRAME, frame);
        wr8(c, part + OBJ_FLIP, 0);
        if (Obj_DrawSprite_Regs(c, r, part) < 0) return -1;
        wr16(c, part + OBJ_Y, uint16_t(s16at(c, part + OBJ_Y) + ARM_MIRROR_DY));
        wr8(c, part + OBJ_FLIP, 2);
        if (Obj_DrawSprite_Regs(c, r, part) < 0) return -1;
        wr16(c, part + OBJ_Y, uint16_t(s16at(c, part + OBJ_Y) - ARM_MIRROR_DY));
        wr16(c, part + OBJ_X, uint16_t(s16at(c, part + OBJ_X) + ARM_SEGMENT_DX));
    }
    wr16(c, part + OBJ_X, uint16_t(x0));
    wr16(c, part + OBJ_Y, uint16_t(y0));

    if (bit(c, HB.cmd2, 0x80) && s8at(c, part + ANIM) <= ARM_LONGEST)
        wr16(c, part + ANIM, uint16_t(rd16(c, part + ANIM) + ARM_GROWTH));
    if (phase(c) > 4) wr8(c, part + DEATH_FLAG, DEATH);
    if (bit(c, HB.cmd1, 0x02)) {
        wr16(c, part + OBJ_BOX_LEFT, uint16_t(ARM_BOX_LEFT));
        wr16(c, part + OBJ_BOX_RIGHT, uint16_t(ARM_BOX_RIGHT));
    }
    if (hp_of(c, part) <= 0) {
        set_phase(c, 5);
        spawn(c, r, part, OBJ_STATE_ITEM, 5, 2, 1);
    }
    if (!bit(c, HB.cmd2, 0x40)) {
        wr16(c, part + ANIM_COUNT, 0);
    } else if (volley_due(c, 5, 7)) {
        // Pairs of shots walking out along the arm, one pair a volley.
        const uint16_t n = rd16(c, part + ANIM_COUNT);
        const uint32_t along = uint32_t(uint8_t(20 + 8 * n)) << 24;
        spawn(c, r, part, ARM_SHOT, 5, 2, along | ARM_SHOT_UPPER);
        spawn(c, r, part, ARM_SHOT, 5, 2, along | ARM_SHOT_LOWER);
        Sound_PlayHooked(c, SOUND_LAUNCH);
        wr16(c, part + ANIM_COUNT, uint16_t((n + 1) & (ARM_PAIRS - 1)));
    }
    return 0;
}

// The type's step, or 1 for a type this frame routine does not have.
int run_type(native_ctx_t* c, native_regs_t* r, uint32_t part, uint32_t type) {
    switch (type) {
    case VENT: return vent(c, r, part);
    case BODY_PART_OUTER_SHIELD: return outer_shield(c, r, part);
    case BODY_PART_INNER_SHIELD: return inner_shield(c, r, part);
    case BODY_PART_WING_LEFT: return wing(c, r, part, LEFT_WING);
    case BODY_PART_WING_RIGHT: return wing(c, r, part, RIGHT_WING);
    case ROTOR: return rotor(c, r, part);
    case PINCER: return pincer(c, r, part);
    case ARM: return extending_arm(c, r, part);
    case ARMOUR_1: return armour(c, r, part, 0x03BD8C, 6);
    case ARMOUR_2: return armour(c, r, part, 0x03BDE0, 7);
    case ARMOUR_3: return armour(c, r, part, 0x03BE34, 8);
    case ARMOUR_4: return armour(c, r, part, 0x03BE88, 9);
    case ARMOUR_5: return armour(c, r, part, 0x03BEDC, 10);
    case HATCH: return hatch(c, r, part);
    case BODY_PART_GUN_HOUSING: return gun_housing(c, r, part);
    default: return 1;
    }
}

}  // namespace

int Fn_1387B2(native_ctx_t* c, native_regs_t* r) {
    const uint32_t part = r->a[0];
    const uint32_t rec = rd32(c, part + OBJ_PARAM);
    Obj_11B2F6(c, part);
    Obj_InitPosBox(c, part, rec);
    wr32(c, part + OBJ_HP, uint32_t(rd16(c, rec + PART_REC_HP)) << 16);
    wr16(c, part + BOSS_OBJ_SCORE, rd16(c, rec + PART_REC_SCORE));
    wr32(c, part + OBJ_PARAM, rec + PART_REC_KEPT);
    wr8(c, part + OBJ_COLL_FLAGS, rd8(c, part + OBJ_COLL_FLAGS) | BOMB_WHILE_TRIGGERED | PREFERRED_TARGET);
    wr16(c, part + COUNTER, 0);
    wr8(c, part + DEATH_FLAG, 0);
    wr32(c, part + LAST_HP, rd32(c, part + OBJ_HP));
    Obj_SetState(c, part, BODY_PART_STATE);
    return 0;
}

int Fn_1387F0(native_ctx_t* c, native_regs_t* r) {
    const uint32_t part = r->a[0];
    if (HandBoss_PartsEnd(c, part) || rd8(c, part + DEATH_FLAG)) {
        Obj_Free(c, part);
        return 0;
    }
    take_damage(c, part);
    const uint32_t kept = rd32(c, part + OBJ_PARAM);
    const int step = run_type(c, r, part, rd32(c, kept));
    if (step != 0) return -1;
    if (hp_of(c, part) > 0) {
        Obj_11B06E_Regs(c, r, part);
        wr32(c, part + LAST_HP, rd32(c, part + OBJ_HP));
        Obj_SetState(c, part, BODY_PART_STATE);
        return 0;
    }
    wr32(c, part + OBJ_FRAME, rd32(c, kept + PART_REC_WRECK - PART_REC_KEPT));
    const uint32_t scorer = Obj_0CBDDE(c, part);
    wr32(c, scorer + coll_rec::SCORE, rd32(c, scorer + coll_rec::SCORE) + rd16(c, part + BOSS_OBJ_SCORE));
    wr32(c, RAM_RANK_AUX, rd32(c, RAM_RANK_AUX) + RANK_AUX_PER_KILL);
    wr8(c, part + OBJ_COLOUR, rd8(c, part + OBJ_BASE_COLOUR));
    wr8(c, part + OBJ_HIT_BY, 0);
    Obj_SetState(c, part, BOSS_PART_STATE_WRECK);
    return 0;
}

// ---- rows -----------------------------------------------------------------------------------------

TQ_WRAP_FN(1387B2)
TQ_WRAP_FN(1387F0)

namespace {

constexpr native_entry_t ROWS[] = {TQ_ROW_FN(1387B2), TQ_ROW_FN(1387F0)};

}  // namespace

const tq_native_group_t tq_rows_fn_1387B2 = {"fn_1387B2", TQ_SUB_HAND_CODED_2, ROWS, std::size(ROWS), nullptr, 0};
