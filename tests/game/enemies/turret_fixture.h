#pragma once
// Set-up shared by the tests of the two turret carriers: each family's ROM
// tables written at its own addresses with values that name the family, the
// gun and the phase they belong to, the five-object chain in work RAM, and
// where each gun's sprites must come out by those tables.
#include <cstdint>
#include <vector>

#include "game/core/obj_common.h"
#include "game/enemies/stage_enemies_1/enemy_common.h"
#include "game/enemies/stage_enemies_3/obj_10252E.h"
#include "game/objects/obj_0D901A.h"
#include "game/objects/obj_0DC076.h"
#include "game/objects/obj_117B44.h"
#include "tests/game/enemies/ground_fixture.h"
#include "tests/support/rom_tables.h"
#include "game/core/obj_pool.h"

namespace tq_test {

struct TurretFamily {
    const char* name;
    bool regs;  // register-form rows
    uint32_t body, piece1, piece2, flap, guns, shot;
    uint32_t homing;
    uint32_t flap_lower, flap_upper;  // frame records of sub-states 1 and 4
    uint32_t positions;               // gun i at positions - 4i
    uint32_t base_frames[2], top_frames[2], top_offsets[2];
    uint32_t window;
    uint32_t headings, probes, boxes;  // the shot's, by direction index
    int16_t piece1_dx, piece2_dx, piece2_dy, flap_dx;
    uint16_t tiles;  // the family's tile words: tiles | index
};

inline constexpr TurretFamily CARRIER{
    "carrier", false, 0x10252E, 0x1027B4, 0x102860, 0x102928, 0x102A9A, 0x102F52, 0x1026FA, 0x102A66, 0x102A5C,
    0x102CFA, {0x102D7A, 0x102DE2}, {0x102DAA, 0x102E12}, {0x102CFE, 0x102D2E}, 0x102C76,
    0x1030AE, 0x1030BC, 0x1030D8, 0, 72, 8, 17, 0x1000};
inline constexpr TurretFamily MIRRORED{
    "mirrored", true, 0x1031A2, 0x103428, 0x1034DA, 0x1035A2, 0x103714, 0x103BAA, 0x10336E, 0x1036E0, 0x1036D6,
    0x103972, {0x1039D6, 0x103A3E}, {0x103A06, 0x103A6E}, {0x103976, 0x1039A6}, 0x1038EE,
    0x103C00, 0x103C0E, 0x103C2A, 64, -24, 8, 31, 0x2000};

// ROM both families read.
inline constexpr uint32_t TURRET_PIECE_LISTS[2] = {0x1027F0, 0x1028A0};

// Tile frames at FRAMES + 8n, frame records {attribute, frame, third long} at RECORDS + 10n.
inline constexpr uint32_t TURRET_FRAMES = 0x0E0000, TURRET_RECORDS = 0x0E8000;
constexpr uint32_t tile_frame_at(uint32_t n) { return TURRET_FRAMES + 8 * n; }
constexpr uint32_t frame_record_at(uint32_t n) { return TURRET_RECORDS + 10 * n; }

// The gun tables by kind: 0 base of guns 0-4, 1 top of guns 0-4, 2 base of 5-9, 3 top of 5-9.
constexpr uint32_t phases_of(uint32_t kind) { return kind % 2 ? 14 : 12; }
// What the fixture writes: gun places, top offsets and the frames' offset words.
constexpr int16_t gun_dx(const TurretFamily& f, uint32_t i) { return int16_t(3 * i + (f.regs ? 11 : 1)); }
constexpr int16_t gun_dy(const TurretFamily& f, uint32_t i) { return int16_t(17 * i + (f.regs ? 7 : 2)); }
constexpr int16_t top_dx(const TurretFamily& f, uint32_t half, uint32_t phase) {
    return int16_t(phase + 20 * half + (f.regs ? 5 : 1));
}
constexpr int16_t top_dy(const TurretFamily& f, uint32_t half, uint32_t phase) {
    return int16_t(-int32_t(phase) - 9 * int32_t(half) - (f.regs ? 6 : 2));
}
// The high word of a gun frame record's third long.
constexpr int16_t frame_shift(uint32_t kind, uint32_t phase) { return int16_t(kind + 2 * phase + 1); }
constexpr uint16_t gun_tile(const TurretFamily& f, uint32_t kind, uint32_t phase) {
    return uint16_t(f.tiles | 0x100 * (kind + 1) | phase);
}
constexpr uint16_t shot_direction(uint32_t top_phase) { return uint16_t((top_phase * 5 + 3) % 7); }

// The tiles of the chain's own frames.
inline constexpr uint16_t BODY_TILE = 0x0B0, P3_TILE = 0x0B1, P2_TILE = 0x0B2, P1_TILE = 0x0B3;

class TurretTest : public GroundTest {
protected:
    static constexpr uint32_t BODY = obj_addr(5, 0), P3 = obj_addr(5, 1), P2 = obj_addr(5, 2), P1 = obj_addr(5, 3),
                              GUNS = obj_addr(5, 4);
    static constexpr uint32_t GUN_WORK = work_block(5, 4);
    uint32_t next_frame_ = 0, next_record_ = 0;

    TurretTest() {
        rom_depth_scale(hm);
        for (const uint16_t t : {BODY_TILE, P3_TILE, P2_TILE, P1_TILE}) tile_frame(t);
        put_mover(hm, ROM_SHARED_RECORD, {.hp = 9, .pair_values = {11, 22, 33, 44}, .pair_rates = {0x10000, 0, 0, 0}});
        put_mover(hm, CARRIER_SHOT_RECORD, {.hp = 1, .attack = 2, .box_x = 0xFFFD0003, .box_y = 0xFFFC0004});
        hm.poke_rom16(CARRIER_MUZZLE, 6);
        hm.poke_rom16(CARRIER_MUZZLE + 2, uint16_t(-4));
        rom_words(hm, CARRIER_SHOT_DIRECTIONS, 14, shot_direction);
        for (uint32_t g = 0; g < 10; g++) {
            // Timers one frame from running out on the odd guns, phases spread.
            hm.poke_rom_bytes(CARRIER_GUN_START_RECORDS + 4 * g,
                              {uint8_t(g % 2 ? 1 : 9), uint8_t(g), uint8_t(g % 2 ? 5 : 1), uint8_t(13 - g)});
        }
        // The players' fire-chance table lets every draw fire; the stage enemies' own never.
        rom_words(hm, ROM_FIRE_CHANCE, 32, [](uint32_t) { return uint16_t(300); });
        rom_words(hm, ROM_AIM_FIRE_CHANCE, 32, [](uint32_t) { return uint16_t(-1000); });
        rom_words(hm, ROM_RANK_SPEED, 32, [](uint32_t i) { return uint16_t(i + 1); });
        hm.put8(RAM_RANK_BYTE, 8 * 4);  // speed 5 + 13
        for (const TurretFamily* f : {&CARRIER, &MIRRORED}) put_family(*f);
    }

    uint32_t tile_frame(uint16_t tile) {
        const uint32_t at = tile_frame_at(next_frame_++);
        put_tile_frame(hm, at, tile, uint16_t(0x0500 | (tile & 0xFF)));
        return at;
    }
    uint32_t frame_record(uint16_t tile, uint16_t attr, uint32_t third) {
        const uint32_t at = frame_record_at(next_record_++);
        hm.poke_rom16(at, attr);
        hm.poke_rom32(at + 2, tile_frame(tile));
        hm.poke_rom32(at + 6, third);
        return at;
    }

    void put_family(const TurretFamily& f) {
        for (uint32_t i = 0; i < 10; i++) {
            hm.poke_rom16(f.positions - 4 * i, uint16_t(gun_dx(f, i)));
            hm.poke_rom16(f.positions - 4 * i + 2, uint16_t(gun_dy(f, i)));
        }
        for (uint32_t kind = 0; kind < 4; kind++) {
            const uint32_t table = kind % 2 ? f.top_frames[kind / 2] : f.base_frames[kind / 2];
            for (uint32_t p = 0; p < phases_of(kind); p++) {
                const uint16_t tile = gun_tile(f, kind, p);
                hm.poke_rom32(table + 4 * p,
                              frame_record(tile, uint16_t(0x1100 + tile % 0x100), uint32_t(frame_shift(kind, p)) << 16 | tile));
            }
        }
        for (uint32_t half = 0; half < 2; half++)
            for (uint32_t p = 0; p < 12; p++) {
                hm.poke_rom16(f.top_offsets[half] + 4 * p, uint16_t(top_dx(f, half, p)));
                hm.poke_rom16(f.top_offsets[half] + 4 * p + 2, uint16_t(top_dy(f, half, p)));
            }
        for (uint32_t d = 0; d < 7; d++) {
            hm.poke_rom16(f.headings + 2 * d, uint16_t(40 * d + (f.regs ? 7 : 3)));
            hm.poke_rom32(f.probes + 4 * d, uint32_t(d + 1) << 16 | ((f.regs ? 0x20 : 0x10) + d));
            for (uint32_t k = 0; k < 4; k++) hm.poke_rom16(f.boxes + 8 * d + 2 * k, uint16_t(int16_t(k * 3 + d) - 5));
        }
        const uint16_t flap_tile = uint16_t(f.tiles | 0xE00);
        for (const uint32_t rec : {f.flap_lower, f.flap_upper}) {
            const uint16_t tile = uint16_t(flap_tile | (rec == f.flap_lower ? 1 : 2));
            hm.poke_rom16(rec, uint16_t(0x3300 | tile % 0x100));
            hm.poke_rom32(rec + 2, tile_frame(tile));
            hm.poke_rom32(rec + 6, 0x00070009);
        }
        // A window of 10..120 pixels over the whole circle, with a fire delay of 7.
        put_mover(hm, f.window, {.hp = 4, .aim_min = 10, .aim_max = 120, .arc_low = 0, .arc_high = 359,
                                 .fire_bias = 0, .fire_delay = 0x0307});
    }

    // ---- the chain ----------------------------------------------------------------

    // A piece with the sub-state, countdowns, hit flash, zoom and flip the
    // chain reads at 0.
    static GameObj part() { return GameObj{}.timer_byte(0).aux(0).flags(0).hit_by(0).zoom_x(0).zoom_y(0).flip(0); }
    // Body at pixel (bx, by), each piece copying its parent; the gun block's
    // base (+58/+62) at (gx, gy); every piece alive.
    void put_chain(const TurretFamily& f, int16_t gx = 100, int16_t gy = 30) {
        put_obj(hm, 5, 0, part().handler(f.body).timer_byte(1).x(fix(150)).y(fix(120)).frame(frame_of(BODY_TILE)));
        put_obj(hm, 5, 1, part().handler(f.piece1).parent(BODY).player_index(1).frame(frame_of(P3_TILE)));
        put_obj(hm, 5, 2, part().handler(f.piece2).parent(P3).player_index(1).frame(frame_of(P2_TILE)));
        put_obj(hm, 5, 3, part().handler(f.flap).parent(P2).player_index(1).frame(frame_of(P1_TILE)).pos_x(fix(gx)).pos_y(fix(gy)).colour(0x44));
        put_obj(hm, 5, 4, part().handler(f.guns).parent(P1).param(GUN_WORK).player_index(1));
        for (uint32_t i = 0; i < 40; i++) hm.put8(GUN_WORK + i, rom8(CARRIER_GUN_START_RECORDS + i));
    }
    uint32_t frame_of(uint16_t tile) const {
        for (uint32_t n = 0; n < next_frame_; n++)
            if (rom16(tile_frame_at(n) + 4) == tile) return tile_frame_at(n);
        ADD_FAILURE() << "no frame for tile " << hex(tile);
        return 0;
    }
    uint8_t rom8(uint32_t a) const { return hm.rom.at(a); }
    uint16_t rom16(uint32_t a) const { return uint16_t(rom8(a) << 8 | rom8(a + 1)); }
    uint32_t rom32(uint32_t a) const { return uint32_t(rom16(a)) << 16 | rom16(a + 2); }

    // Gun i's phases as its record holds them now.
    uint8_t base_phase(uint32_t i) const { return hm.ram8(GUN_WORK + 4 * i + 1); }
    uint8_t top_phase(uint32_t i) const { return hm.ram8(GUN_WORK + 4 * i + 3); }

    // Where gun i's base and top sprites come out with the block's base at
    // (gx, gy) and the phases its record holds now.
    SpriteDrawn gun_base_sprite(const TurretFamily& f, uint32_t i, int16_t gx, int16_t gy) const {
        const uint32_t half = i / 5, bp = base_phase(i);
        return {gun_tile(f, 2 * half, bp), gx + gun_dx(f, i) + frame_shift(2 * half, bp), gy + gun_dy(f, i), 0};
    }
    SpriteDrawn gun_top_sprite(const TurretFamily& f, uint32_t i, int16_t gx, int16_t gy) const {
        const uint32_t half = i / 5, bp = base_phase(i), tp = top_phase(i);
        const SpriteDrawn b = gun_base_sprite(f, i, gx, gy);
        return {gun_tile(f, 2 * half + 1, tp), b.x + top_dx(f, half, bp), b.y + top_dy(f, half, bp) + frame_shift(2 * half + 1, tp),
                0};
    }

    // A row of the family: object rows keep every register, register rows return to their caller.
    RowResult call(const TurretFamily& f, uint32_t row, uint32_t obj, native_regs_t* in = nullptr) {
        if (f.regs) return run_fn(row, obj, in);
        if (in) {
            *in = entry_regs();
            in->a[0] = obj;
        }
        return run_obj(row, obj);
    }
};

}  // namespace tq_test
