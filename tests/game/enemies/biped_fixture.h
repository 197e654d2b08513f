/*
 * Gives the walker's tests a set-up in which a looked-up record can be recognised by its numbers.
 * The fixture's constructor fills the ROM tables, and the walker itself goes into object RAM only
 * when a test calls link_walker. A test can then run a state and read the outcome back through the
 * byte, word and long readers. Helpers such as centre_dx and table_target serve both sides: the
 * constructor writes ROM from them, and a test can work out its expected value from the same
 * formula.
 */
#pragma once
// The two-legged walker as its 68k start leaves it: the body in group 5
// slot 0 and its eight pieces in slots 1-8, linked into the body's ring
// (leg 1's hip piece, foot, lower and upper segment, then leg 2's), with the
// ROM records, frame sets, angle tables and lists they read. Frame sets and
// offset tables are fabricated so that each degree's record names itself.
#include <cstdint>
#include <vector>

#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_pool.h"
#include "game/core/sound_cmd.h"
#include "game/core/sounds.h"
#include "game/enemies/stage_enemies_3/biped_walker.h"
#include "game/enemies/stage_enemies_3/obj_105ED6.h"
#include "game/enemies/stage_enemies_3/obj_1070DA.h"
#include "game/objects/fn_0CEEF0.h"
#include "game/objects/obj_0D901A.h"
#include "game/objects/obj_0DC076.h"
#include "game/objects/obj_117B44.h"
#include "tests/game/enemies/ground_fixture.h"

namespace tq_test {

inline constexpr uint32_t BIPED_START = 0x105ED6, BIPED_DECIDE = 0x1065B6;
inline constexpr uint32_t FOOT1_START = 0x1070DA, FOOT2_START = 0x10747E;
inline constexpr uint32_t LOWER1_START = 0x107786, LOWER2_START = 0x107B6E;
inline constexpr uint32_t UPPER1_START = 0x107DB2, UPPER2_START = 0x1080A4;
inline constexpr uint32_t HIP1_START = 0x108294, HIP2_START = 0x1084C0;

// ROM the walker reads.
inline constexpr uint32_t FOOT_STANDING = 0x10741E, FOOT_AIRBORNE = 0x10744E;
inline constexpr uint32_t LOWER_TABLES = 0x107A12, UPPER_TABLES = 0x107FAC;
inline constexpr uint32_t LOWER_FRAMES = 0x107A6A, UPPER_FRAMES = 0x108004, HIP_FRAMES = 0x108420;
inline constexpr uint32_t LOWER_CENTRES = 0x1079D2;
inline constexpr uint32_t GUN_WINDOW = 0x1069BA, FAN_WINDOW = 0x1069F2, GUN_FRAMES = 0x106A12;
inline constexpr uint32_t FIRING_LISTS = 0x106B52, FAN_LIST = 0x10700A, FLASHES = 0x10695A;
inline constexpr uint32_t ROM_FIRING_LIST_OFFS = 0x0D03A8;
inline constexpr uint32_t HOMING_SHOT = 0x108624;

// Fabricated ROM of the tests.
inline constexpr uint32_t BIPED_FRAMES = 0x0E0000;
// A frame record takes 8 bytes, so frame 0x35 is at 0x0E01A8, and btile gives it tile 0x135.
constexpr uint32_t bframe(uint32_t i) { return BIPED_FRAMES + 8 * i; }
constexpr uint16_t btile(uint32_t i) { return uint16_t(0x100 + i); }
inline constexpr uint32_t EXHAUST_REC = 0x0E2000;  // {s16 dx, s16 dy, four frames}
inline constexpr uint32_t ANGLE_ENTRIES = 0x0E3000;
inline constexpr uint32_t BURST_LISTS = 0x0E4000;  // 7 lists, 0x40 apart
inline constexpr uint32_t GUN_POINT = 0x0E4800;    // {8, 8}
inline constexpr uint32_t BODY_LIST = 0x0E4810;

// Records of each set by degree: 13 records of the lower, upper and hip
// sets, 11 of the gun's, 13 lower centres, 7 firing lists.
constexpr uint32_t set_index(uint32_t deg) { return deg % 13; }
// A different modulus from set_index, so the gun's record number usually parts from a segment's:
// 100 degrees gives record 1 here and 9 there.
constexpr uint32_t gun_index(uint32_t deg) { return deg % 11; }
constexpr uint32_t list_index(uint32_t deg) { return deg % 7; }
// Tiles of the records: lower 0x20+, upper 0x30+, hip 0x40+, gun 0x50+,
// exhaust 0x60+, foot 0x70/0x71, bursts 0x80+, fan 0x90+, flashes 0xA0+,
// body 0x00, pieces as started 0x10+.
constexpr int16_t centre_dx(uint32_t i) { return int16_t(i + 1); }
// The vertical offsets are negative and step by 2 where centre_dx steps by 1, so swapped axes or a
// lost sign show up. Record 6 is (7, -15).
constexpr int16_t centre_dy(uint32_t i) { return int16_t(-(2 * int32_t(i) + 3)); }
constexpr int16_t upper_dx(uint32_t i) { return int16_t(i + 2); }
constexpr int16_t upper_dy(uint32_t i) { return int16_t(-int32_t(i) - 5); }
constexpr int16_t flash_dx(uint32_t i) { return int16_t(5 + i); }
constexpr int16_t flash_dy(uint32_t i) { return int16_t(-3 - int32_t(i)); }
inline constexpr int16_t EXHAUST_DX = 3, EXHAUST_DY = -4;

// The target angle an angle table gives: table t (0 lower, 1 upper), slot
// j (0-6 standing by mode, 7-13 swinging), gait step s.
constexpr uint16_t table_target(uint32_t t, uint32_t j, uint32_t s) {
    // Mode, gait step, swing and table each add their own amount. Lower table, slot 8, step 2
    // gives 10 + 20 + 6 + 50 + 0 = 86 degrees.
    return uint16_t(10 + 20 * (j % 7) + 3 * s + 50 * (j / 7) + 7 * t);
}
inline constexpr uint32_t TABLE_RATE = 0x00020000;  // 2 degrees a frame
constexpr uint32_t angle_entries(uint32_t t, uint32_t j) { return ANGLE_ENTRIES + 0x100 * (14 * t + j); }

// The pieces: slot n of group 5, n = 1..8.
inline constexpr uint32_t WB = obj_addr(5, 0);
// n must be 1 to 8 for a piece; 0 gives the body's own slot, WB.
constexpr uint32_t piece(uint32_t n) { return obj_addr(5, n); }
inline constexpr uint32_t H1 = piece(1), F1 = piece(2), L1 = piece(3), U1 = piece(4);
inline constexpr uint32_t H2 = piece(5), F2 = piece(6), L2 = piece(7), U2 = piece(8);

inline constexpr uint32_t P_SUB = 6, P_VEL = 58, SEG_EXHAUST = 12, SEG_FLAG = 66, SEG_END = 68;
// SEG_MOUNT and SEG_VEL are the same offset, 80, so a test that writes one replaces what
// attached() stored as the other.
inline constexpr uint32_t SEG_PHASE = 76, SEG_MOUNT = 80, SEG_VEL = 80, SEG_ANGLE = 88, RING = 84;

// Builds a 16.16 angle: deg(100) is 0x00640000 and deg(45, 0x8000) is 45.5 degrees. The fraction
// must stay below 0x10000, or it runs into the whole degrees.
inline uint32_t deg(uint32_t whole, uint32_t fraction = 0) { return whole << 16 | fraction; }

// Tests derive from this and call link_walker before they resume a state; changes to single fields
// belong after that call, since it writes the body and all eight pieces afresh.
class BipedTest : public GroundTest {
protected:
    BipedTest() {
        rom_work_blocks(hm);
        // Covers every frame number used below, the highest being flash frame 0xA3; a new set
        // numbered from 0xB0 up needs a higher limit.
        for (uint32_t i = 0; i < 0xB0; i++) put_tile_frame(hm, bframe(i), btile(i));
        // The four records hold different hit points, 5 to 8, so a value taken from the wrong
        // record can be told apart.
        put_record(BIPED_LEGS_FOOT_RECORD, 5);
        put_record(BIPED_LEGS_LOWER_RECORD, 6);
        put_record(BIPED_LEGS_UPPER_RECORD, 7);
        put_record(BIPED_LEGS_HIP_RECORD, 8);
        // attached() puts both feet on this list with 7, this entry's last value, as their fire
        // point; change the two together.
        put_behaviour(hm, FOOT_STANDING, {{60, 0x71, bframe(0x70), 0x00000007}}, 0);
        put_behaviour(hm, FOOT_AIRBORNE, {{60, 0x72, bframe(0x71), 0xFFFF0000}}, 0);
        // The offsets are in bytes, already multiplied by the record size: 45 degrees is record 6,
        // so 60 here for 10-byte frame records and 24 in ROM_ANIM_DIR_OFFS for 4-byte centre
        // pairs.
        rom_words(hm, ROM_FRAME_SET_OFFS, 360, [](uint32_t n) { return uint16_t(10 * set_index(n)); });
        rom_words(hm, ROM_FRAME_SET_DIR_OFFS, 360, [](uint32_t n) { return uint16_t(10 * gun_index(n)); });
        rom_words(hm, ROM_ANIM_DIR_OFFS, 360, [](uint32_t n) { return uint16_t(4 * set_index(n)); });
        rom_words(hm, ROM_FIRING_LIST_OFFS, 360, [](uint32_t n) { return uint16_t(4 * list_index(n)); });
        for (uint32_t i = 0; i < 13; i++) {
            // Even records point at the exhaust data and odd ones hold 0, so both cases can be
            // reached by angle: 45 degrees is record 6, with exhaust, and 46 is record 7, without.
            put_frame_rec(LOWER_FRAMES + 10 * i, 0x20 + i, bframe(0x20 + i), i % 2 == 0 ? EXHAUST_REC : 0);
            // The third long packs dx above dy. The inner casts to 16 bits keep a negative dy from
            // spreading its sign into dx: record 5 holds (7, -10) as 0x0007FFF6.
            put_frame_rec(UPPER_FRAMES + 10 * i, 0x30 + i, bframe(0x30 + i),
                          uint32_t(uint16_t(upper_dx(i))) << 16 | uint16_t(upper_dy(i)));
            put_frame_rec(HIP_FRAMES + 10 * i, 0x40 + i, bframe(0x40 + i), 0);
            hm.poke_rom16(LOWER_CENTRES + 4 * i, uint16_t(centre_dx(i)));
            hm.poke_rom16(LOWER_CENTRES + 4 * i + 2, uint16_t(centre_dy(i)));
        }
        // All eleven gun records share one fire point, so only the attribute and the frame tell
        // which angle was looked up.
        for (uint32_t i = 0; i < 11; i++) put_frame_rec(GUN_FRAMES + 10 * i, 0x50 + i, bframe(0x50 + i), GUN_POINT);
        hm.poke_rom16(EXHAUST_REC, uint16_t(EXHAUST_DX));
        hm.poke_rom16(EXHAUST_REC + 2, uint16_t(EXHAUST_DY));
        // The frame pointers start after the two offset words, at byte 4, and run from frame 0x60
        // to 0x63.
        for (uint32_t i = 0; i < 4; i++) hm.poke_rom32(EXHAUST_REC + 4 + 4 * i, bframe(0x60 + i));
        for (uint32_t t = 0; t < 2; t++)
            for (uint32_t j = 0; j < 14; j++) {
                hm.poke_rom32((t ? UPPER_TABLES : LOWER_TABLES) + 4 * j, angle_entries(t, j));
                for (uint32_t s = 0; s < 6; s++) {
                    const uint32_t e = angle_entries(t, j) + 8 * s;
                    // An entry is 8 bytes: a word alternating 0 and 1 by step, the target in whole
                    // degrees, then the 16.16 rate.
                    hm.poke_rom16(e, uint16_t(s % 2));
                    hm.poke_rom16(e + 2, table_target(t, j, s));
                    hm.poke_rom32(e + 4, TABLE_RATE);
                }
            }
        for (uint32_t k = 0; k < 7; k++) {
            hm.poke_rom32(FIRING_LISTS + 4 * k, BURST_LISTS + 0x40 * k);
            // The high word of the last value names the list: list 2, which 100 degrees selects,
            // holds 25 there, with 1 in the low word.
            put_behaviour(hm, BURST_LISTS + 0x40 * k, {{3, 0x80, bframe(0x80 + k), (10 * k + 5) << 16 | 1}});
        }
        for (uint32_t i = 0; i < 4; i++) {
            // Flash records are 8 bytes, two offset words and a frame pointer; record 2 is (7, -5)
            // with frame 0xA2.
            hm.poke_rom16(FLASHES + 8 * i, uint16_t(flash_dx(i)));
            hm.poke_rom16(FLASHES + 8 * i + 2, uint16_t(flash_dy(i)));
            hm.poke_rom32(FLASHES + 8 * i + 4, bframe(0xA0 + i));
        }
        hm.poke_rom32(GUN_POINT, 0x00080008);
        put_behaviour(hm, FAN_LIST, {{4, 0x95, bframe(0x95), 0xFFFFFFFF}});
        put_behaviour(hm, BODY_LIST, {{300, 0x01, bframe(0), GUN_POINT}}, 0);
        // The two windows have the same limits and differ in turn and delay, 9 against 5, so a
        // delay read from the wrong window is noticeable. A test wanting narrower limits can call
        // put_window again.
        put_window(GUN_WINDOW, 0x00040000, 0, 1000, 0, 359, -1000, 9);
        put_window(FAN_WINDOW, 0, 0, 1000, 0, 359, -1000, 5);
        // The stage enemies' own rank table, and one that would always fire.
        rom_words(hm, ROM_AIM_FIRE_CHANCE, 32, [](uint32_t) { return uint16_t(0); });
        rom_words(hm, ROM_FIRE_CHANCE, 32, [](uint32_t) { return uint16_t(2000); });
        put_sound_commands(hm, {SOUND_LAUNCH, SOUND_SMOKE, SOUND_HOLD});
        clear_terrain(hm);
        put_player(hm, 0, PlayerRec{}.lives(-1));
        put_player(hm, 1, PlayerRec{}.lives(-1));
    }

    void put_record(uint32_t rec, uint16_t hp) {
        hm.poke_rom16(rec + 20, hp);
        hm.poke_rom16(rec + 22, 1);
        hm.poke_rom32(rec + 24, 0xFFF8000A);
        hm.poke_rom32(rec + 28, 0xFFF4000C);
    }
    // The fields fill 10 bytes, a word and two longs, which is the step the frame-set offset
    // tables and the loops above count in.
    void put_frame_rec(uint32_t at, uint16_t attr, uint32_t frame, uint32_t third) {
        hm.poke_rom16(at, attr);
        hm.poke_rom32(at + 2, frame);
        hm.poke_rom32(at + 6, third);
    }
    void put_window(uint32_t at, uint32_t turn, uint16_t min, uint16_t max, uint16_t low, uint16_t high, int16_t bias,
                    uint16_t delay) {
        // The first long of the window is left as it was; the six words follow the turn, from byte
        // 8 to byte 19.
        hm.poke_rom32(at + 4, turn);
        const uint16_t w[6] = {min, max, low, high, uint16_t(bias), delay};
        for (uint32_t i = 0; i < 6; i++) hm.poke_rom16(at + 8 + 2 * i, w[i]);
    }

    // The body standing on leg 1 with its pixel position at (x, y): leg 1's
    // hip at (x + 39, y + 45), leg 2's elsewhere.
    GameObj body(uint8_t mode = BIPED_SETTLING, uint8_t step = 0, int16_t x = 101, int16_t y = 80) const {
        // Position fields and pixel position start equal, both whole pixels, so a later difference
        // between them comes from the code under test.
        GameObj o = GameObj{}
                        .handler(BIPED_STATE_BODY_MAIN)
                        .timer_byte(mode)
                        .param(work_block(5, 0))
                        .frame(bframe(0))
                        .pos_x(fix(x))
                        .pos_y(fix(y))
                        .x(fix(x))
                        .y(fix(y))
                        .hp(fix(20))
                        .behaviour(BODY_LIST)
                        .behaviour_timer(200)
                        .fire_point(GUN_POINT)
                        .colour(0x21)
                        .base_colour(0x21)
                        .flags(0);
        o.put<uint8_t>(BIPED_STEP, step);
        o.put<uint8_t>(BIPED_GUN_STATE, 0);
        o.put<uint8_t>(BIPED_GUN_COUNT, 0);
        o.put<uint16_t>(BIPED_AIM, 0);
        o.put<uint8_t>(BIPED_FLAGS, 0);
        // 100 degrees selects gun record 1 and firing list 2, two different numbers, so mixing up
        // the two lookups is visible.
        o.put<uint32_t>(BIPED_GUN_ANGLE, deg(100));
        o.put<uint16_t>(BIPED_TIMER, 100);
        o.put<uint32_t>(BIPED_RING, H1);
        o.put<int32_t>(BIPED_HIP1, fix(x + 39));
        o.put<int32_t>(BIPED_HIP1 + 4, fix(y + 45));
        // Leg 2's hip differs from leg 1's on both axes: with the default position it is (151,
        // 127) against (140, 125).
        o.put<int32_t>(BIPED_HIP2, fix(x + 50));
        o.put<int32_t>(BIPED_HIP2 + 4, fix(y + 47));
        return o;
    }
    // An attached piece n (1-8) in its MAIN state, linked to the next.
    GameObj attached(uint32_t n) const {
        // Entry 0 is only a filler that lets n index the table directly; n outside 1 to 8 is not
        // valid here.
        static constexpr uint32_t MAIN[9] = {0, BIPED_LEGS_STATE_HIP_MAIN1, BIPED_LEGS_STATE_FOOT_MAIN1, BIPED_LEGS_STATE_LOWER_MAIN1, BIPED_LEGS_STATE_UPPER_MAIN1, BIPED_LEGS_STATE_HIP_MAIN2, BIPED_LEGS_STATE_FOOT_MAIN2, BIPED_LEGS_STATE_LOWER_MAIN2, BIPED_LEGS_STATE_UPPER_MAIN2};
        // The kinds repeat for the second leg: piece 7 gives 6 % 4 = 2, a lower segment like piece
        // 3.
        const uint32_t kind = (n - 1) % 4;  // 0 hip, 1 foot, 2 lower, 3 upper
        GameObj o = GameObj{}
                        .handler(MAIN[n])
                        .timer_byte(1)
                        .parent(WB)
                        .frame(bframe(0x10 + n))
                        .pos_x(fix(0))
                        .pos_y(fix(0))
                        .x(fix(60 + 10 * int32_t(n)))
                        .y(fix(100 + int32_t(n)))
                        .hp(fix(5))
                        .behaviour(kind == 1 ? FOOT_STANDING : 0)
                        .behaviour_timer(50)
                        .fire_point(kind == 1 ? 7 : 0)
                        .flags(0);
        // Piece 8 links back to piece 1, as 8 % 8 + 1 = 1, which closes the ring; the body is not
        // a member and enters it through BIPED_RING, set to H1.
        o.put<uint32_t>(RING, piece(n % 8 + 1));
        o.put<int32_t>(P_VEL, 0);
        o.put<int32_t>(P_VEL + 4, 0);
        o.put<uint16_t>(SEG_FLAG, 0);
        // A lower segment mounts on its leg's foot and an upper one on the lower segment before
        // it, so 3 points to 2 and 4 to 3. This relies on the slot order within a leg.
        if (kind == 2) o.put<uint32_t>(SEG_MOUNT, piece(n - 1));
        if (kind == 3) o.put<uint32_t>(SEG_MOUNT, piece(n - 1));
        if (kind >= 2) {
            // 45 and 135 degrees fall on records 6 and 5, so the lower and upper segments start
            // from different records.
            o.put<uint32_t>(SEG_ANGLE, deg(kind == 2 ? 45 : 135));
            // The far end starts 10 pixels right of and 10 above the piece's own position: piece 3
            // is at (90, 103) and its end at (100, 93).
            o.put<int32_t>(SEG_END, fix(70 + 10 * int32_t(n)));
            o.put<int32_t>(SEG_END + 4, fix(90 + int32_t(n)));
        }
        if (kind == 0) o.put<uint32_t>(SEG_ANGLE, deg(135));
        if (kind == 2) o.param(0);
        return o;
    }
    // Pass an altered body() to start from another mode, step or position. The pieces' places are
    // fixed and do not follow the body's x and y.
    void link_walker(const GameObj& b) {
        put_obj(hm, 5, 0, b);
        for (uint32_t n = 1; n <= 8; n++) put_obj(hm, 5, n, attached(n));
    }
    void link_walker() { link_walker(body()); }

    // The readers go to object RAM at each call, so they show the state after the last resume and
    // not the GameObj that was put there.
    uint8_t byte(uint32_t a, uint32_t off) const { return hm.ram8(a + off); }
    uint16_t word(uint32_t a, uint32_t off) const { return hm.ram16(a + off); }
    uint32_t lng(uint32_t a, uint32_t off) const { return hm.ram32(a + off); }
    uint8_t mode() const { return byte(WB, BIPED_MODE); }
    uint8_t step() const { return byte(WB, BIPED_STEP); }
    uint8_t walker_flags() const { return byte(WB, BIPED_FLAGS); }
};

}  // namespace tq_test
