#pragma once
// Set-up of the tests of the boss 0x125DC2's parts and weapons: the head in
// group 3 with the anchor where every part is on screen, the ROM frames,
// animation lists, records and tables they read at the game's addresses
// (each frame names itself by its tile word, each table is asymmetric so
// that a wrong index shows), the explosion records behind the shared
// pointers, and sound commands that name themselves.
#include <cstdint>
#include <vector>

#include "game/bosses/hand_coded_1/homing_weapons.h"
#include "game/bosses/hand_coded_1/obj_125DC2.h"
#include "game/bosses/hand_coded_1/obj_126D92.h"
#include "game/bosses/hand_coded_1/obj_1281C4.h"
#include "game/core/sounds.h"
#include "game/enemies/stage_enemies_1/enemy_common.h"
#include "game/objects/obj_0CBC78.h"
#include "game/objects/obj_0CCCA2.h"
#include "game/objects/obj_0CDDA6.h"
#include "game/objects/obj_13E4EE.h"
#include "game/objects/objects_rom.h"
#include "tests/game/bosses/boss_fixture.h"
#include "tests/support/obj_lifecycle.h"

// Its own namespace: these names mean other things in other fixtures of the
// same test program.
namespace tq_test::boss_125DC2 {

// Frames the routines name themselves.
inline constexpr uint32_t HULL_FRAME = 0x042F6C, CLAW_REST_FRAME = 0x043204;
inline constexpr uint32_t DRONE_FRAME = 0x043BF4, BOMB_FRAME = 0x02B010;
// Frames the lists and tables name: tile 0x0900 + i.
inline constexpr uint32_t LIST_FRAMES = 0x1E4000;
constexpr uint32_t lf(uint32_t i) { return LIST_FRAMES + 8 * i; }

// Animation lists and records.
inline constexpr uint32_t SPARK_ANIM = 0x127052, GUN_ANIM = 0x12725C;
inline constexpr uint32_t CLAW_REC = 0x127FD8, JOINT_REC = 0x128008, TRIGGER_REC = 0x1280F8;
inline constexpr uint32_t TRIGGER_LIST_A = 0x128100, TRIGGER_LIST_B = 0x128134, TRIGGER_LIST_C = 0x128168;
inline constexpr uint32_t JOINT_TABLE = 0x128098;
inline constexpr uint32_t POD_ANIM = 0x128462, WING_ANIM = 0x128D58;
inline constexpr uint32_t MISSILE_LAUNCH_FRAMES = 0x128FCE, MISSILE_FLIGHT_FRAMES = 0x12902E;
inline constexpr uint32_t RAY_PICTURES = 0x12857C, DROP_KINDS = 0x128904, RISING_FRAMES = 0x1289DA;
inline constexpr uint32_t EXPLOSION_RECS = 0x1D5000, RAY_END_LIST = 0x0CD49A;
constexpr uint32_t explosion_rec(uint32_t k) { return EXPLOSION_RECS + 0x40 * k; }
constexpr uint8_t flip_of(uint32_t q) { return uint8_t(0x30 + 0x11 * q); }

// States and handlers.
inline constexpr uint32_t HULL_START = 0x126D92, HULL = 0x126DEC, CLAW_START = 0x126E84, CLAW = 0x126EB4;
inline constexpr uint32_t SPARK_START = 0x126FA4, SPARK = 0x126FF6, GUN_START = 0x12706C, GUN = 0x1270BE;
inline constexpr uint32_t JOINT_START = 0x12737E, TRIGGER_START = 0x127560;
inline constexpr uint32_t POD_SLIDE = 0x128226, POD_FLIGHT = 0x1282B4, POD_END = 0x128454;
inline constexpr uint32_t DRONE_START = 0x128B44, DRONE_WAIT = 0x128B9E;
inline constexpr uint32_t DRONE = 0x128BB2, DRONE_END = 0x128D4A;
inline constexpr uint32_t MISSILE_START = 0x128D6C, MISSILE_LAUNCH = 0x128E44;
inline constexpr uint32_t RAY_START = 0x128476, RAY = 0x1284D4;
inline constexpr uint32_t BOMB_START = 0x1285FC, BOMB_GROWING = 0x128660, BOMB_FALLING = 0x1286E2, BOMB_DONE = 0x1287A4;
inline constexpr uint32_t DROP_START = 0x1287C4, DROP = 0x12886A, RISING = 0x1289A6;

inline constexpr int16_t ANCHOR_X = 200, ANCHOR_Y = 100;

class Boss125DC2Parts : public BossTest {
protected:
    Boss125DC2Parts() {
        block().anchor_x(fix(ANCHOR_X)).anchor_y(fix(ANCHOR_Y)).no_hit(0).write(hm);
        hm.put16(RAM_RANK_WORD, 128);
        put_tile_frame(hm, HULL_FRAME, 0x0801);
        put_tile_frame(hm, CLAW_REST_FRAME, 0x0802);
        put_tile_frame(hm, ROM_FRAME_BLANK, 0x0803);
        put_tile_frame(hm, DRONE_FRAME, 0x0804);
        put_grid_frame(hm, ROM_FRAME_VORTEX_CAUGHT, 2, 1, 0x0810);
        put_grid_frame(hm, BOMB_FRAME, 3, 2, 0x0820);
        for (uint32_t i = 0; i < 48; i++) put_tile_frame(hm, lf(i), uint16_t(0x0900 + i));
        put_anim_list(hm, SPARK_ANIM, {{2, lf(0)}, {2, lf(1)}, {-1, 0}});
        put_anim_list(hm, GUN_ANIM, {{2, lf(2)}, {2, lf(3)}, {-1, 0}});
        put_anim_list(hm, POD_ANIM, {{2, lf(4)}, {2, lf(5)}, {-1, 0}});
        put_anim_list(hm, WING_ANIM, {{2, lf(6)}, {2, lf(7)}, {-1, 0}});
        rom_bytes(hm, ROM_QUADRANT_FLIP, 4, flip_of);
        for (uint32_t k = 0; k < 3; k++) {
            hm.poke_rom32(ROM_DEATH_EFFECTS + 4 * k, explosion_rec(k));
            hm.poke_rom16(explosion_rec(k), uint16_t(40 + k));
        }
        put_sound_commands(hm, {SOUND_BURST, SOUND_BURST + SOUND_ALT_SHIFT, SOUND_LANDING,
                                SOUND_LANDING + SOUND_ALT_SHIFT, 40, 123, SOUND_CHARGE_HUM,
                                SOUND_CHARGE_HUM + SOUND_ALT_SHIFT, SOUND_BEAM, SOUND_BEAM + SOUND_ALT_SHIFT,
                                SOUND_BREAK_UP, SOUND_BREAK_UP + SOUND_ALT_SHIFT});
    }

    GameObj at(uint32_t a) const { return GameObj::at(hm, a); }
    RowResult tick(uint32_t row, uint32_t o) {
        stale_state(o);
        return call_obj_row(row, o, RegsAfter::kept);
    }
    Lifecycle run(uint32_t o, uint32_t frames) {
        return run_obj_lifecycle(
            hm, [&](uint32_t addr, const native_regs_t& regs) { return call_row(addr, StackCall{}, regs); }, o, frames);
    }
    // Every object spawned into a group range, with the handler it was given.
    std::vector<uint32_t> spawned(uint32_t first_group, uint32_t groups, uint32_t handler) const {
        return live(first_group, groups, handler);
    }
    std::vector<uint32_t> params(const std::vector<uint32_t>& objs) const {
        std::vector<uint32_t> out;
        for (uint32_t o : objs) out.push_back(at(o).param());
        return out;
    }
    // A clean sprite list and clean collision lists before a further frame.
    void new_frame() const {
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        put_coll_list(hm, COLL_TARGETS, {});
        put_coll_list(hm, COLL_HAZARDS, {});
    }
};

}  // namespace tq_test::boss_125DC2
