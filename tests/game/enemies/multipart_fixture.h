#pragma once
// Set-up of the multi-part enemy tests: the stage-table enemy's ROM (its
// part records, animation lists, frames, colours and the tables around
// them) fabricated at the game's addresses, a builder of a body with its
// parts, and a frame driver that runs the object loop through the real rows
// of whatever states the records hold.
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/palette.h"
#include "game/core/ram.h"
#include "game/core/sounds.h"
#include "game/enemies/stage_enemies_1/enemy_common.h"
#include "game/enemies/stage_enemies_3/fn_112EC0.h"
#include "game/enemies/stage_enemies_3/fn_1131EA.h"
#include "game/enemies/stage_enemies_3/multipart.h"
#include "game/enemies/stage_enemies_3/obj_112BEE.h"
#include "game/enemies/stage_enemies_3/obj_1134B2.h"
#include "game/enemies/stage_enemies_3/obj_1140BE.h"
#include "game/enemies/stage_enemies_3/steering_bodies.h"
#include "game/flow/flow_rom.h"
#include "game/flow/obj_118CF6.h"
#include "game/objects/obj_117B44.h"
#include "game/objects/obj_13E4EE.h"
#include "game/objects/objects_ram.h"
#include "game/objects/objects_rom.h"
#include "native/tq_game_ram.h"
#include "tests/game/enemies/ground_fixture.h"
#include "tests/support/obj_lifecycle.h"

namespace tq_test {

// ---- rows and states ------------------------------------------------------------------

inline constexpr uint32_t MP_TETHER = 0x11320A;

// ---- ROM ----------------------------------------------------------------------------------

inline constexpr uint32_t MP_CORE_CAPTURE_ANIM = STAGE_MP_CORE_RECORD + 22;
inline constexpr uint32_t MP_CAPTURE_FROM = 0x198E;
inline constexpr uint32_t MP_CORE_COLOURS = 0x0E4000, MP_CAPTURED_COLOURS = 0x0E4100;
inline constexpr uint16_t MP_CORE_PALETTE = 0x0420, MP_CORE_RAMP_COUNT = 3;
inline constexpr int16_t MP_CORE_RECORD_HP = 40;
inline constexpr int16_t MP_BOUND_X_MIN = -32, MP_BOUND_X_MAX = 320, MP_BOUND_Y_MIN = -24, MP_BOUND_Y_MAX = 240;

// Tiles name what was drawn: frame t is the one-tile frame of tile t.
inline constexpr uint32_t MP_TILES = 0x0E0000;
constexpr uint32_t mp_tile(uint16_t t) { return MP_TILES + 8u * t; }
inline constexpr uint16_t CORE_TILE = 0x100, ARMOUR_TILE = 0x200, CAPTURE_TILE = 0x300, TETHER_TILE = 0x400;
inline constexpr uint32_t MP_TETHER_TABLES = 0x0E3000;  // two tables of 8 frames
inline constexpr uint32_t MP_DEBRIS_LIST = 0x0E5000;
inline constexpr uint16_t MP_ARMOUR_FRAME_TILE = 0x250;
inline constexpr uint16_t MP_ARMOUR_FRAME_COLUMNS = 3;

// Work RAM.

// Fields beyond game_obj_t's common ones.
inline constexpr uint32_t F_STATUS = 80, F_FIRE = 81, F_TARGET_X = 82, F_TARGET_Y = 84, F_STEER = 86;
inline constexpr uint32_t F_PART_DX = 82, F_PART_DY = 84, F_HP_SEEN = 86, F_TETHER_END = 80;
inline constexpr uint32_t F_CAPTURES = 105;  // player records

// The sound commands the enemy plays, and their alternatives.

// ---- the fixture ------------------------------------------------------------------------

struct PartSpec {
    uint32_t state;
    uint32_t arg;  // the spawn argument: the part's record for the parts that load one
};

class MultipartTest : public GroundTest {
protected:
    static constexpr uint32_t BODY = obj_addr(5, 0);
    static constexpr uint32_t PART = obj_addr(3, 0);

    MultipartTest() {
        put_sound_commands(hm, {SOUND_TETHER_END, SOUND_EXPLOSION, SOUND_CAUGHT, SOUND_TETHER, SOUND_SMALL_BURST, SOUND_DESTROYED,
                                SOUND_TETHER_END + SOUND_ALT_SHIFT, SOUND_EXPLOSION + SOUND_ALT_SHIFT, SOUND_CAUGHT + SOUND_ALT_SHIFT,
                                SOUND_TETHER + SOUND_ALT_SHIFT, SOUND_SMALL_BURST + SOUND_ALT_SHIFT, SOUND_DESTROYED + SOUND_ALT_SHIFT});
        for (uint16_t t = 0; t < 0x500; t++) put_tile_frame(hm, mp_tile(t), t);
        put_grid_frame(hm, STAGE_MP_ARMOUR_FRAME, 2, MP_ARMOUR_FRAME_COLUMNS, MP_ARMOUR_FRAME_TILE);
        // Stage 2 enters the enemy; the stages around it enter something else.
        hm.poke_rom32(STAGE_MP_ENTRIES + 4 * 1, STAGE_MP_STATE_SET_UP + 2);
        hm.poke_rom32(STAGE_MP_ENTRIES + 4 * 2, STAGE_MP_STATE_SET_UP);
        hm.poke_rom32(STAGE_MP_ENTRIES + 4 * 3, 0x113F00);
        hm.put16(RAM_STAGE, 2);
        // Debris of every kind shows one frame and ends; the palette fade only waits.
        put_anim_list(hm, MP_DEBRIS_LIST, {{2, mp_tile(0x4F0)}, {-1, 0}});
        for (uint32_t k = 0; k < 8; k++) hm.poke_rom32(ROM_FRAGMENT_KINDS + 4 * k, MP_DEBRIS_LIST);
        hm.poke_rom16(STAGE_MP_FADE_RECORD, 30000);
        // The animated armour's list lies between the two armour records.
        put_anim_list(hm, STAGE_MP_ARMOUR_ANIM,
                      {{2, mp_tile(ARMOUR_TILE)}, {2, mp_tile(ARMOUR_TILE + 1)}, {2, mp_tile(ARMOUR_TILE + 2)},
                       {2, mp_tile(ARMOUR_TILE + 3)}, {-1, 0}});
        put_part_record(STAGE_MP_ARMOUR_FRONT, -30, -10, -12, -10, 12, 10);
        hm.poke_rom32(STAGE_MP_ARMOUR_FRONT + 6, 0x1140A6);
        put_part_record(STAGE_MP_ARMOUR_BACK, 24, 2, 0, 0, 0, 0);
        hm.poke_rom32(STAGE_MP_ARMOUR_BACK + 6, 0x1140B4);
        put_core_record();
        put_anim_list(hm, ROM_CORE_ANIM, {{3, mp_tile(CORE_TILE)}, {3, mp_tile(CORE_TILE + 1)}, {-1, 0}});
        // The gun parts and their shot show one tile each.
        put_anim_list(hm, SLOT_GUN_ANIM, {{2, mp_tile(0x4E0)}, {-1, 0}});
        // The shot's list ends two bytes short of the fade record.
        put_anim_list(hm, SLOT_GUN_SHOT_ANIM, {{2, mp_tile(0x4E1)}});
        hm.poke_rom16(SLOT_GUN_SHOT_ANIM + 6, 0xFFFF);
        put_anim_list(hm, TETHER_FRAME_TABLES, {{4, MP_TETHER_TABLES}, {4, MP_TETHER_TABLES + 32}, {-1, 0}});
        for (uint32_t i = 0; i < 16; i++) hm.poke_rom32(MP_TETHER_TABLES + 4 * i, mp_tile(uint16_t(TETHER_TILE + i)));
        rom_words(hm, ROM_PLAY_AREA, 4, [](uint32_t i) {
            const int16_t b[4] = {MP_BOUND_X_MIN, MP_BOUND_X_MAX, MP_BOUND_Y_MIN, MP_BOUND_Y_MAX};
            return uint16_t(b[i]);
        });
        hm.poke_rom_bytes(ROM_QUADRANT_FLIP, {0x01, 0x03, 0x02, 0x00});
        // Colours whose channels name their table and index.
        for (uint32_t i = 0; i < 32; i++) {
            hm.poke_rom32(MP_CORE_COLOURS + 4 * i, 0x00102030 + 0x010101 * i);
            hm.poke_rom32(MP_CAPTURED_COLOURS + 4 * i, 0x00C0B0A0 - 0x010101 * i);
            hm.poke_rom32(ROM_CORE_DEATH_COLOURS + 4 * i, 0x00FF0008 + 0x000100 * i);
            hm.poke_rom32(ROM_WARP_COLOURS + 4 * i, 0x00808080 + i);
            hm.poke_rom32(MP_CAPTURE_FROM + 4 * i, 0x00404040 + 0x010000 * i);
        }
        hm.put16(RAM_RANK_WORD, 128);
        hm.put16(RAM_GAME_FRAME, 1);
        hm.put32(RAM_RNG_SEED, 0x13572468);
        hm.put32(RAM_TARGET_PLAYER, PLAYER_RECS[0]);
        put_coll_list(hm, COLL_SHOTS, {});
    }

    void put_part_record(uint32_t at, int8_t dx, int8_t dy, int8_t left, int8_t top, int8_t right, int8_t bottom) {
        hm.poke_rom_bytes(at, {uint8_t(dx), uint8_t(dy), uint8_t(left), uint8_t(top), uint8_t(right), uint8_t(bottom)});
    }
    // The core's record: offsets (-20, 6), box -8..9 by -6..7, 40 hit points,
    // its colours, the captured ones, its palette and ramp count, the
    // captured offsets (12, -4) and a capture animation of one frame and an end.
    void put_core_record(int16_t hp = MP_CORE_RECORD_HP) {
        put_part_record(STAGE_MP_CORE_RECORD, -20, 6, -8, -6, 9, 7);
        hm.poke_rom16(STAGE_MP_CORE_RECORD + 6, uint16_t(hp));
        hm.poke_rom32(STAGE_MP_CORE_RECORD + 8, MP_CORE_COLOURS);
        hm.poke_rom32(STAGE_MP_CORE_RECORD + 12, MP_CAPTURED_COLOURS);
        hm.poke_rom16(STAGE_MP_CORE_RECORD + 16, MP_CORE_PALETTE);
        hm.poke_rom16(STAGE_MP_CORE_RECORD + 18, MP_CORE_RAMP_COUNT);
        hm.poke_rom_bytes(STAGE_MP_CORE_RECORD + 20, {12, uint8_t(-4)});
        put_anim_list(hm, MP_CORE_CAPTURE_ANIM, {{5, mp_tile(CAPTURE_TILE)}, {-1, 0}});
    }

    // A body in group 5 slot 0 and its parts in group 3 from slot 0, in the
    // given order, each with the body as parent and its spawn argument.
    // Returns the parts' addresses.
    std::vector<uint32_t> put_parent_with_parts(const GameObj& body, std::initializer_list<PartSpec> parts) {
        put_obj(hm, 5, 0, body);
        std::vector<uint32_t> out;
        uint32_t slot = 0;
        for (const PartSpec& p : parts)
            out.push_back(put_obj(hm, 3, slot++, GameObj{}.handler(p.state).parent(BODY).param(p.arg)));
        return out;
    }
    // The stage-table body at pixel (x, y), in its steering state unless
    // another is given, with `hp` hit points and status `status`.
    static GameObj body_at(int16_t x, int16_t y, uint8_t status = 0, int32_t hp = fix(250),
                           uint32_t state = BODY_STATE_STAGE_TABLE) {
        GameObj o = GameObj{}.handler(state).x(fix(x)).y(fix(y)).hp(hp).speed(4).angle(48);
        o.put<uint8_t>(F_STATUS, status);
        o.put<uint16_t>(F_STEER, 900);
        o.put<uint16_t>(F_TARGET_X, 200);
        o.put<uint16_t>(F_TARGET_Y, 70);
        return o.timer(180);
    }

    // A new frame's empty sprite and collision lists.
    void fresh_lists() {
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        put_coll_list(hm, COLL_TARGETS, {});
        put_coll_list(hm, COLL_SHOTS, {});
        put_coll_list(hm, COLL_HAZARDS, {});
    }

    uint8_t status() const { return hm.ram8(BODY + F_STATUS); }
    void set_status(uint8_t s) const { hm.put8(BODY + F_STATUS, s); }

    // ---- the object loop ----

    struct LoopFrame {
        std::vector<uint32_t> ran;       // records whose state's row ran, in loop order
        std::vector<uint32_t> no_row;    // records left to the interpreter: states without a row
        std::vector<uint32_t> declined;  // records whose row declined
    };
    // One frame: the frame counter steps, the sprite list and collision lists
    // start empty, and every record live as the loop starts runs once, group
    // by group and slot by slot, through the row of its state. Records spawned
    // during the pass wait for the next frame; records freed during it do not run.
    LoopFrame run_loop() {
        LoopFrame f;
        hm.put16(RAM_GAME_FRAME, uint16_t(hm.ram16(RAM_GAME_FRAME) + 1));
        fresh_lists();
        std::vector<std::pair<uint32_t, uint32_t>> live;
        for (uint32_t g = 0; g < OBJ_GROUPS; g++)
            for (uint32_t s = 0; s < OBJ_SLOTS; s++)
                if (!obj_is_free(hm, g, s)) live.push_back({g, s});
        const RowCaller call = [&](uint32_t addr, const native_regs_t& regs) {
            return call_row(addr, StackCall{}, regs);
        };
        for (const auto& [g, s] : live) {
            if (obj_is_free(hm, g, s)) continue;
            const uint32_t a = obj_addr(g, s);
            const Lifecycle l = run_obj_lifecycle(hm, call, a, 1);
            if (l.end == LifecycleEnd::no_row)
                f.no_row.push_back(a);
            else if (l.end == LifecycleEnd::declined)
                f.declined.push_back(a);
            else
                f.ran.push_back(a);
        }
        return f;
    }
    // Runs `n` frames; none may decline.
    void run_loops(uint32_t n) {
        for (uint32_t i = 0; i < n; i++) {
            const LoopFrame f = run_loop();
            ASSERT_TRUE(f.declined.empty())
                << "frame " << i << ": " << hex(f.declined.front()) << " in " << hex(hm.ram32(f.declined.front()));
        }
    }
    // The records of groups 3-4 in `state`.
    std::vector<uint32_t> parts_in(uint32_t state) const { return live_in(3, state); }
};

}  // namespace tq_test
