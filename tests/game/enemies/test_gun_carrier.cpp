// The gun carrier with its parts and drop pods, and the type-44 formation,
// each called through its row on a fabricated carrier chain, frame tables,
// behaviour tables and scripts.
#include <algorithm>
#include <vector>

#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_pool.h"
#include "game/core/sounds.h"
#include "game/enemies/stage_enemies_1/enemy_common.h"
#include "game/enemies/stage_enemies_2/gun_carrier.h"
#include "game/enemies/stage_enemies_2/obj_0F6700.h"
#include "game/enemies/stage_enemies_2/obj_0F7398.h"
#include "game/enemies/stage_enemies_2/obj_0F778A.h"
#include "game/enemies/stage_enemies_2/obj_0F7BD2.h"
#include "game/enemies/stage_enemies_2/wave_formations.h"
#include "game/objects/obj_0D901A.h"
#include "game/objects/obj_0DC076.h"
#include "game/objects/obj_117B44.h"
#include "tests/game/enemies/ground_fixture.h"
#include "tests/game/enemies/hit_flash_check.h"
#include "tests/game/enemies/mounted_fixture.h"
#include "tests/support/game_kit.h"
#include "tests/support/game_records.h"
#include "tests/support/rng_kit.h"

namespace {

using namespace tq_test;

// Rows.
constexpr uint32_t CARRIER = 0x0F6700;
constexpr uint32_t FLASH_MAIN = 0x0F73F0;
constexpr uint32_t HITBOX_START = 0x0F752E;
constexpr uint32_t WRECK_DECOR_START = 0x0F75DE;
constexpr uint32_t INTACT_DECOR_START = 0x0F7722;
constexpr uint32_t POD_START = 0x0F778A;
constexpr uint32_t LEADER = 0x0F7BD2, MEMBER_START = 0x0F7C48, REPLACEMENT = 0x0F8158;
// ROM.
constexpr uint32_t MOVER = 0x0F706A, CRASH_SCRIPT = 0x0F7114;
constexpr uint32_t GUN_FRAMES = 0x0F7168;
constexpr uint32_t FIRING_TABLES = 0x0F7208;
constexpr uint32_t WRECK_FRAME = 0x0F738A, WRECK_PIECES = 0x0F7344;
constexpr uint32_t POD_OFFSETS = 0x0F6EFA, POD_MOUNTS = 0x0F6FAA, POD_MOUNTS_COLOURED = 0x0F700A;
constexpr uint32_t POD_FRAME_REC = 0x0F7B22;
constexpr uint32_t POD_REC = 0x0F7AD2, HITBOX_REC = 0x0F75BE;
constexpr uint32_t FLASH_ROWS = 0x0F743E, WRECK_OFFSETS = 0x0F766E, INTACT_TABLE = 0x0F7766;
// Objects and states.
constexpr uint32_t C = obj_addr(5, 0);
constexpr uint32_t PART[5] = {0, obj_addr(5, 1), obj_addr(5, 2), obj_addr(5, 3), obj_addr(5, 4)};
constexpr uint32_t PODS[4] = {obj_addr(5, 5), obj_addr(5, 6), obj_addr(5, 7), obj_addr(5, 8)};

// Tiles name what was drawn: the body by gun octant, the parts, the pods, their mounts, the wreck pieces.
constexpr uint32_t TILES = 0x0E0000;
uint32_t tile_frame(uint16_t tile) { return TILES + 8u * tile; }
constexpr uint16_t BODY_TILE = 0x100, PART_TILE = 0x200, POD_TILE = 0x300, MOUNT_TILE = 0x310;
constexpr uint16_t PIECE_TILE = 0x320, WRECK_TILE = 0x330, STAGE_TILE = 0x340;
constexpr uint32_t FRAME_RECS = 0x0E8000;  // 10-byte frame records for pods by stage and the wreck

struct Drawn {
    uint16_t tile;
    int16_t x, y;
    bool operator==(const Drawn&) const = default;
};

class CarrierTest : public GroundTest {
protected:
    CarrierTest() {
        put_sound_commands(hm, {SOUND_EXPLOSION});
        clear_terrain(hm);
        put_degree_bases(hm, 10, 100, 200, 300);
        MoverSpec m;
        m.turn = 4u << 16;
        m.aim_min = 0;
        m.aim_max = 400;
        m.fire_bias = 0x7000;
        m.fire_delay = 2;
        put_mover(hm, MOVER, m);
        for (uint16_t t = 0; t < 0x400; t++) put_tile_frame(hm, tile_frame(t), t);
        // Gun frames and firing tables by octant and by quadrant of the gun's degree.
        for (uint32_t n = 0; n < 360; n++) {
            hm.poke_rom16(ROM_FRAME_SET_OFFS + 2 * n, uint16_t(10 * (n / 45)));
            hm.poke_rom16(ROM_ANIM_DIR_OFFS + 2 * n, uint16_t(4 * (n / 90)));
        }
        for (uint32_t k = 0; k < 8; k++) frame_rec(GUN_FRAMES + 10 * k, uint16_t(BODY_TILE + k));
        for (uint32_t q = 0; q < 4; q++) {
            hm.poke_rom32(FIRING_TABLES + 4 * q, firing_table(q));
            // Two shots at 10q + 5 degrees, muzzle row 1, then a frame without a shot.
            put_behaviour(hm, firing_table(q),
                          {{2, 0, tile_frame(0x3F0), uint32_t(10 * q + 5) << 16 | 0xFFFE},
                           {1, 0, tile_frame(0x3F1), 0xFFFF0000u}});
        }
        frame_rec(WRECK_FRAME, WRECK_TILE);
        for (uint32_t k = 0; k < 7; k++) frame_rec(WRECK_PIECES + 10 * k, uint16_t(PIECE_TILE + k));
        // Pod offsets: pod i by carrier sub-state s at (40 + 10 i + s, 5 i - s).
        for (uint32_t i = 0; i < 4; i++) {
            hm.poke_rom32(POD_OFFSETS + 4 * i, 0x0E9000 + 0x40 * i);
            for (uint32_t s = 0; s < 10; s++) {
                hm.poke_rom16(0x0E9000 + 0x40 * i + 4 * s, uint16_t(40 + 10 * i + s));
                hm.poke_rom16(0x0E9000 + 0x40 * i + 4 * s + 2, uint16_t(5 * i - s));
            }
        }
        // Mounts by pod stage: plain at (1, 2 + stage), coloured at (-1, -stage).
        for (uint32_t s = 0; s < 12; s++) {
            hm.poke_rom16(POD_MOUNTS + 8 * s, 1);
            hm.poke_rom16(POD_MOUNTS + 8 * s + 2, uint16_t(2 + s));
            hm.poke_rom32(POD_MOUNTS + 8 * s + 4, tile_frame(uint16_t(MOUNT_TILE + s)));
            hm.poke_rom16(POD_MOUNTS_COLOURED + 8 * s, 0xFFFF);
            hm.poke_rom16(POD_MOUNTS_COLOURED + 8 * s + 2, uint16_t(-int(s)));
            hm.poke_rom32(POD_MOUNTS_COLOURED + 8 * s + 4, tile_frame(uint16_t(MOUNT_TILE + 0x20 + s)));
            hm.poke_rom32(DROP_POD_STAGE_FRAMES + 4 * s, FRAME_RECS + 10 * s);
            frame_rec(FRAME_RECS + 10 * s, uint16_t(STAGE_TILE + s));
        }
        hm.put32(RAM_SCROLL_VEL, 0);
        hm.put32(RAM_SCROLL_VEL_Y, 0);
    }
    static uint32_t firing_table(uint32_t q) { return 0x0EA000 + 0x40 * q; }
    void frame_rec(uint32_t at, uint16_t tile) {
        hm.poke_rom16(at, 0);
        hm.poke_rom32(at + 2, tile_frame(tile));
        hm.poke_rom32(at + 6, 0);
    }
    GameObj obj(uint32_t a) const { return GameObj::at(hm, a); }
    std::vector<Drawn> drawn() const {
        std::vector<Drawn> out;
        for (uint32_t a = SPRITE_FIRST; a < hm.ram32(RAM_SPRITE_PTR); a += 16)
            out.push_back({hm.ram16(a), int16_t(int16_t(hm.ram16(a + 4) << 4) >> 4), int16_t(int16_t(hm.ram16(a + 6) << 4) >> 4)});
        return out;
    }
    std::vector<uint16_t> tiles() const { return tiles_from(SPRITE_FIRST); }

    // The carrier at pixel (150, 80) in sub-state `s`, gun at `gun` degrees,
    // its four parts and four pods chained behind it; pods with `pods` bits attached.
    void build(uint8_t s, uint32_t gun = 100u << 16, uint8_t pods = 0x0F) {
        put_obj(hm, 5, 0,
                GameObj{}
                    .handler(CARRIER)
                    .timer(uint16_t(s << 8))
                    .parent(gun)
                    .param(work_block(5, 0))
                    .frame(tile_frame(BODY_TILE))
                    .x(fix(150))
                    .y(fix(80))
                    .pos_x(fix(150))
                    .pos_y(fix(80))
                    .hp(fix(5))
                    .item(pods)
                    .move_op(0)  // no motion op running
                    .counter(0)
                    .player_index(0)
                    .aux(0)
                    .heading(0x01230000)
                    .move_speed(0x00450000));
        hm.put32(C + CARRIER_CHAIN, PART[1]);
        for (uint32_t n = 1; n <= 4; n++) {
            put_obj(hm, 5, n,
                    GameObj{}.handler(0x0F0000 + n).timer(0x0100).parent(C).frame(tile_frame(uint16_t(PART_TILE + n)))
                        .x(0)
                        .y(0));  // parts 1-3 are drawn where they stand; part 4 is placed by the carrier
            hm.put32(PART[n] + CARRIER_CHAIN, n < 4 ? PART[n + 1] : PODS[0]);
        }
        for (uint32_t i = 0; i < 4; i++) {
            put_obj(hm, 5, 5 + i,
                    GameObj{}
                        .handler(DROP_POD_MAIN)
                        .timer(0x0100)
                        .parent(C)
                        .param(i << 16)
                        .frame(tile_frame(uint16_t(POD_TILE + i)))
                        .x(fix(10))
                        .y(fix(10))
                        .hp(fix(1))
                        .base_colour(0));  // no colour: plain mounts and contents
            hm.put32(PODS[i] + CARRIER_CHAIN, i < 3 ? PODS[i + 1] : 0xFFFFFFFF);
        }
    }
    uint8_t sub_of(uint32_t a) const { return hm.ram8(a + 6); }
    // The parts' shared record: hit points, attack and box of their own.
    void put_part_rec() {
        hm.poke_rom16(ROM_RECORD_0F8214 + 20, 0x21);
        hm.poke_rom16(ROM_RECORD_0F8214 + 22, 0x22);
        hm.poke_rom32(ROM_RECORD_0F8214 + 24, 0x00230024);
        hm.poke_rom32(ROM_RECORD_0F8214 + 28, 0x00250026);
    }
    void expect_part_rec(uint32_t a) const {
        const GameObj o = obj(a);
        EXPECT_EQ(o.hp(), fix(0x21));
        EXPECT_EQ(o.attack(), fix(0x22));
        EXPECT_EQ(o.box_left(), 0x23);
        EXPECT_EQ(o.box_right(), 0x24);
        EXPECT_EQ(o.box_top(), 0x25);
        EXPECT_EQ(o.box_bottom(), 0x26);
    }
    RowResult frame(uint32_t row, uint32_t o) {
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        return run_obj(row, o);
    }
};

TEST_F(CarrierTest, RowsAreInTheTable) {
    expect_obj_rows({CARRIER, GUN_CARRIER_MUZZLE_FLASH, FLASH_MAIN, HITBOX_START, CARRIER_PART_HITBOX_MAIN, WRECK_DECOR_START, CARRIER_PART_WRECK_MAIN,
                     INTACT_DECOR_START, CARRIER_PART_INTACT_MAIN, POD_START, DROP_POD_MAIN, LEADER, MEMBER_START, SQUAD44_MEMBER_MAIN, REPLACEMENT},
                    8);
}

// The aim finds player 1, the fire request counts down, the firing table of
// the gun's quadrant runs with a muzzle flash, its shots go out while its
// entries last, and ten frames of cooling lead back to tracking.
TEST_F(CarrierTest, TracksFiresAndCoolsDown) {
    build(1, 200u << 16);
    constexpr uint32_t NO_OFFSET = 0x0E7F00;  // a fire point {0, 0}
    hm.put32(C + 104, NO_OFFSET);
    std::vector<uint8_t> subs;
    std::vector<uint32_t> shots;
    for (int f = 0; f < 16; f++) {
        ASSERT_TRUE(frame(CARRIER, C).done()) << f;
        subs.push_back(sub_of(C));
        for (uint32_t s = 0; s < 32; s++)
            if (!obj_is_free(hm, 9, s) && obj(obj_addr(9, s)).handler() == SHOT_STATE_LAUNCHED) {
                shots.push_back(hm.ram16(obj_addr(9, s) + 88));
                obj_set_free(hm, 9, s, true);
                hm.put32(obj_addr(9, s), 0);
            }
        if (f == 1) {
            // The flash took the firing entry's select word; the gun turned toward player 1.
            EXPECT_EQ(obj(obj_addr(9, 0)).handler(), GUN_CARRIER_MUZZLE_FLASH);
            EXPECT_EQ(hm.ram16(obj_addr(9, 0) + 16), 0xFFFE);
        }
    }
    const std::vector<uint8_t> want = {1, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 1, 1};
    EXPECT_EQ(subs, want);
    // Gun at 200 -> quadrant 2's table: one shot at 25 degrees while its first entry lasts.
    EXPECT_EQ(shots, (std::vector<uint32_t>{25}));
    // From (150, 80) to player 1's aim point (123, 165).
    EXPECT_EQ(hm.ram16(C + 66), uint16_t(Angle360(&ctx, 27, -85)));
}

// d = (aim - gun) mod 360: the short way round, snapping with the fraction kept.
TEST_F(CarrierTest, GunTurnsTheShortWayAndSnaps) {
    struct Case {
        uint32_t gun;
        uint16_t aim;
        uint32_t want;
    } cases[] = {
        {0x00008000, 350, 0x01648000},      // 0.5 -> 356.5 through 0
        {0x000A4000, 12, 0x000C4000},       // within the rate: snaps, fraction kept
        {0x01660000, 5, 0x00020000},        // 358 -> 2 through 360
        {0x00B40000, 0, 0x00B80000},        // d = 180 turns up
        {0x00B40000, 100, 0x00B00000},      // down by the rate
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(hex(k.gun) + " to " + std::to_string(k.aim));
        build(1, k.gun);
        // Off the aim's screen: the aim leaves +66 as it is.
        hm.put32(C + 58, fix(20));
        hm.put16(C + 66, k.aim);
        ASSERT_TRUE(frame(CARRIER, C).done());
        EXPECT_EQ(hm.ram32(C + 8), k.want);
        EXPECT_EQ(tiles().at(4), BODY_TILE + (k.want >> 16) / 45) << "the gun frame of the new angle";
    }
}

// The first defeat breaks the carrier apart without points; its crash sound
// goes out once, and not at all when the frame declines.
TEST_F(CarrierTest, FirstDefeatCrashesOnceWithItsSound) {
    put_script(hm, CRASH_SCRIPT, {{OP_WAIT, frames_operand(50)}});
    build(2);
    hm.put32(C + 36, 0);
    hm.put32(C + 58, fix(140));  // the motion position lags: the crash takes the drawn one
    hm.put32(C + 62, fix(90));
    RowResult r = frame(CARRIER, C);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(played(r), std::vector<uint8_t>{SOUND_EXPLOSION});
    EXPECT_EQ(obj(C).pos_x(), fix(150));
    EXPECT_EQ(obj(C).pos_y(), fix(80));
    EXPECT_EQ(obj(C).y(), fix(80));
    EXPECT_EQ(sub_of(C), 4);
    EXPECT_EQ(hm.ram8(C + CARRIER_COUNT), 1) << "its first breaking frame already counted";
    EXPECT_EQ(obj(C).hp(), fix(30));
    EXPECT_EQ(obj(C).script(), CRASH_SCRIPT + 6);
    EXPECT_EQ(PlayerRec::at(hm, PLAYER_RECS[0]).score(), 0u);

    // A crash script the script decoder refuses: nothing written, no sound.
    put_script(hm, CRASH_SCRIPT, {{29, 0}});
    build(1);
    hm.put32(C + 36, 0);
    EXPECT_TRUE(declined_clean(frame(CARRIER, C)));
}

// Breaking apart: two frames a stage, then the wreck frame 5 pixels higher,
// drawn as seven pieces 16 pixels apart climbing by the stage.
TEST_F(CarrierTest, BreaksApartInStagesAndDrawsTheWreckInPieces) {
    put_script(hm, CRASH_SCRIPT, {{OP_WAIT, frames_operand(50)}});
    build(6);
    hm.put8(C + CARRIER_COUNT, 2);
    ASSERT_TRUE(frame(CARRIER, C).done());
    EXPECT_EQ(sub_of(C), 6);
    std::vector<Drawn> want;
    for (int k = 0; k < 7; k++) want.push_back({uint16_t(PIECE_TILE + k), int16_t(150 + 16 * k), int16_t(80 - 2 * k)});
    const std::vector<Drawn> got = drawn();
    ASSERT_GE(got.size(), 10u);
    EXPECT_EQ(got[0].tile, PART_TILE + 1) << "the parts first";
    EXPECT_EQ(std::vector<Drawn>(got.begin() + 3, got.begin() + 10), want);
    EXPECT_EQ(obj(C).pixel_x(), 150) << "back at its motion position";

    ASSERT_TRUE(frame(CARRIER, C).done());
    EXPECT_EQ(sub_of(C), 7);
    ASSERT_TRUE(frame(CARRIER, C).done());
    EXPECT_EQ(sub_of(C), 8);
    EXPECT_EQ(obj(C).pixel_y(), 75);
    EXPECT_EQ(hm.ram16(C + 62), 75);
}

// Intact: parts 1-3, the side part beside the body, the body, then each pod
// with its mount; a part 1 without a frame hides the group.
TEST_F(CarrierTest, DrawsItsPartsAndPods) {
    build(1, 100u << 16, 0x0B);
    hm.put8(C + CARRIER_COUNT, 9);
    hm.put8(PODS[2] + 6, 0);
    hm.put8(PODS[1] + 79, 0x21);  // a pod with a colour takes its mount from the coloured rows
    // A released pod (stage 7 on) is drawn where it is, with its stage's mount.
    hm.put8(PODS[3] + 6, 7);
    hm.put32(PODS[3] + 20, uint32_t(fix(30)));
    hm.put32(PODS[3] + 24, uint32_t(fix(40)));
    ASSERT_TRUE(frame(CARRIER, C).done());
    const std::vector<Drawn> got = drawn();
    const std::vector<Drawn> want = {
        {PART_TILE + 1, 0, 0},
        {PART_TILE + 2, 0, 0},
        {PART_TILE + 3, 0, 0},
        {PART_TILE + 4, 150 + 92, 80 + 28},
        {BODY_TILE, 150, 80},
        {POD_TILE + 0, 150 + 40 + 1, 80 - 1},
        {MOUNT_TILE + 1, 150 + 40 + 1 + 1, 80 - 1 + 3},
        {POD_TILE + 1, 150 + 50 + 1, 80 + 5 - 1},
        {MOUNT_TILE + 0x20 + 1, 150 + 51 - 1, 80 + 4 - 1},
        {POD_TILE + 3, 30, 40},
        {MOUNT_TILE + 7, 30 + 1, 40 + 9},
    };
    EXPECT_EQ(got, want);
    EXPECT_EQ(obj(PODS[0]).pixel_x(), 191) << "placed, then back from its mount";

    // What hides a piece: part 1's frame at 2 or below hides parts 1-3; part 4
    // needs both a frame and a non-zero +6 to be placed and drawn; the first
    // pod's frame at 3 or below (signed) hides every pod.
    const std::vector<uint16_t> group = {PART_TILE + 1, PART_TILE + 2, PART_TILE + 3, PART_TILE + 4, BODY_TILE};
    const std::vector<uint16_t> no_side = {PART_TILE + 1, PART_TILE + 2, PART_TILE + 3, BODY_TILE};
    struct Hide {
        const char* what;
        uint32_t at, value;
        bool byte;
        uint8_t pods;
        std::vector<uint16_t> tiles;
    } hides[] = {
        {"part 1 frame 2", PART[1] + 16, 2, false, 0, {PART_TILE + 4, BODY_TILE}},
        {"part 4 without a frame", PART[4] + 16, 0, false, 0, no_side},
        {"part 4 at +6 = 0", PART[4] + 6, 0, true, 0, no_side},
        {"first pod frame 3", PODS[0] + 16, 3, false, 0x0B, group},
        {"first pod frame negative", PODS[0] + 16, 0x80000000, false, 0x0B, group},
        {"part 1 at +6 = 0", PART[1] + 6, 0, true, 0, {PART_TILE + 4, BODY_TILE}},
    };
    for (const Hide& k : hides) {
        build(1, 100u << 16, k.pods);
        hm.put8(C + CARRIER_COUNT, 9);
        if (k.byte) hm.put8(k.at, uint8_t(k.value));
        else hm.put32(k.at, k.value);
        ASSERT_TRUE(frame(CARRIER, C).done()) << k.what;
        EXPECT_EQ(tiles(), k.tiles) << k.what;
        const bool side_drawn = std::find(k.tiles.begin(), k.tiles.end(), PART_TILE + 4) != k.tiles.end();
        EXPECT_EQ(obj(PART[4]).pixel_x(), side_drawn ? 150 + 92 : 0) << k.what << ": placed only when drawn";
    }
}

// Sub-states 0 and above 9 decline; a curve step that cannot finish does not:
// its dy counts as 0. Under the clear-all flag a live carrier blows up without points.
TEST_F(CarrierTest, UncoveredSubStatesDeclineAFailingCurveDoesNotAndClearAllBlowsItUp) {
    for (const uint8_t s : {uint8_t(0), uint8_t(10)}) {
        build(s);
        EXPECT_TRUE(declined_clean(frame(CARRIER, C))) << int(s);
    }
    // Pairs 0 and 2 agree and the direction entry is +1.0: the step asks for -2 units.
    build(1, 100u << 16, 0);
    hm.put8(C + CARRIER_COUNT, 9);
    const uint32_t w = work_block(5, 0);
    for (uint32_t i = 0; i < 8; i++) hm.put32(w + 8 + 4 * i, 0);
    hm.put32(w + 8, 10u << 16);
    hm.put32(w + 16, 2u << 16);
    hm.put32(w + 24, 10u << 16);
    hm.poke_rom32(0x0D2044, 0x00010000);
    ASSERT_TRUE(frame(CARRIER, C).done());
    EXPECT_EQ(obj(C).y(), fix(80));
    EXPECT_EQ(sub_of(C), 1);

    build(1);
    put_player(hm, 0, PlayerRec{}.lives(2).score(0));
    hm.put8(C + 53, 2);
    hm.put32(C + 54, PLAYER_RECS[0]);
    hm.put8(RAM_GAME_FLAGS, GAME_FLAG_CLEAR_ALL);
    ASSERT_TRUE(frame(CARRIER, C).done());
    hm.put8(RAM_GAME_FLAGS, 0);
    EXPECT_EQ(sub_of(C), 9);
    EXPECT_EQ(PlayerRec::at(hm, PLAYER_RECS[0]).score(), 0u);
    EXPECT_EQ(obj(obj_addr(3, 0)).handler(), 0x0DC5B6u);
    EXPECT_EQ(obj(obj_addr(3, 2)).handler(), 0x0DC49Au);

    // Out of hit points in sub-state 0 it is neither defeated for the first time nor
    // paid for: it declines, or blows up unpaid when cleared; above 9 it pays the killer.
    const struct {
        uint8_t sub;
        bool cleared, declines;
        uint32_t points;
    } spent[] = {{0, false, true, 0}, {0, true, false, 0}, {10, false, false, 2000}};
    for (const auto& k : spent) {
        SCOPED_TRACE(testing::Message() << int(k.sub) << (k.cleared ? " cleared" : ""));
        build(k.sub);
        put_player(hm, 0, PlayerRec{}.lives(2).score(0));
        hm.put8(C + 53, 2);
        hm.put32(C + 54, PLAYER_RECS[0]);
        hm.put32(C + 36, 0);
        hm.put8(RAM_GAME_FLAGS, k.cleared ? GAME_FLAG_CLEAR_ALL : 0);
        const RowResult r = frame(CARRIER, C);
        hm.put8(RAM_GAME_FLAGS, 0);
        if (k.declines) {
            EXPECT_TRUE(declined_clean(r));
            continue;
        }
        ASSERT_TRUE(r.done());
        EXPECT_EQ(sub_of(C), 9);
        EXPECT_EQ(PlayerRec::at(hm, PLAYER_RECS[0]).score(), k.points);
    }
}

// +78 bit 6 arms it by its height (y -64..247) instead of by x.
TEST_F(CarrierTest, ArmsByHeightWhenItsPodByteSaysSo) {
    struct Case {
        uint8_t pods;
        int16_t x, y;
        bool armed;
    } cases[] = {{0x40, 340, 247, true}, {0x40, 100, 248, false}, {0x00, 340, 100, false}, {0x00, 335, 300, true}};
    for (const Case& k : cases) {
        build(1, 100u << 16, k.pods);
        hm.put8(C + CARRIER_COUNT, 9);
        hm.put8(C + OBJ_FLAGS, OBJ_WAIT_ONSCREEN);
        hm.put32(C + 58, fix(k.x));
        hm.put32(C + 62, fix(k.y));
        ASSERT_TRUE(frame(CARRIER, C).done()) << k.x << "," << k.y;
        EXPECT_EQ(hm.ram8(C + OBJ_FLAGS), k.armed ? OBJ_STEP_DONE : OBJ_WAIT_ONSCREEN) << int(k.pods) << " " << k.x << "," << k.y;
    }
}

TEST_F(CarrierTest, ABrokenChainDeclines) {
    build(1);
    hm.put8(C + CARRIER_COUNT, 9);
    hm.put32(PART[2] + CARRIER_CHAIN, 0x80000000);
    EXPECT_TRUE(declined_clean(frame(CARRIER, C)));
    build(1);
    hm.put8(C + CARRIER_COUNT, 9);
    hm.put32(PODS[1] + CARRIER_CHAIN, 0xFFFFFFFF);
    EXPECT_TRUE(declined_clean(frame(CARRIER, C)));
}

// A second defeat pays 2000 and blows the wreck up in three blasts, each
// spawned only after the one before; the wreck on the ground blows up without
// points. A carrier with pods still attached stays to draw them.
TEST_F(CarrierTest, WreckExplodesInThreeBlastsAndWaitsForItsPods) {
    struct Case {
        const char* what;
        bool shot, ground;
        uint32_t free_blasts, points, blasts;
    } cases[] = {
        {"shot again", true, false, 3, 2000, 3},
        {"on the ground", false, true, 3, 0, 3},
        {"one blast record", true, false, 1, 2000, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        build(8);
        put_player(hm, 0, PlayerRec{}.lives(2).pixel_x(100).pixel_y(150).score(0));
        clear_terrain(hm);
        for (uint32_t g = 3; g <= 4; g++)
            for (uint32_t s = 0; s < 32; s++) obj_set_free(hm, g, s, g == 3 && s < k.free_blasts);
        if (k.shot) {
            hm.put32(C + 36, 0);
            hm.put8(C + 53, 2);
            hm.put32(C + 54, PLAYER_RECS[0]);
        }
        if (k.ground) put_terrain(hm, 150 + 24, 80 + 32);
        ASSERT_TRUE(frame(CARRIER, C).done());
        EXPECT_EQ(sub_of(C), 9);
        EXPECT_EQ(PlayerRec::at(hm, PLAYER_RECS[0]).score(), k.points);
        const uint32_t want_states[3] = {0x0DC5B6, 0x0DC49A, 0x0DC49A};
        const int16_t dx[3] = {32, 52, 72}, dy[3] = {24, 20, 16};
        for (uint32_t b = 0; b < k.blasts; b++) {
            const GameObj blast = obj(obj_addr(3, b));
            EXPECT_EQ(blast.handler(), want_states[b]) << b;
            EXPECT_EQ(blast.pixel_x(), 150 + dx[b]) << b;
            EXPECT_EQ(blast.pixel_y(), 80 + dy[b]) << b;
            EXPECT_EQ(hm.ram16(obj_addr(3, b) + 88), 0x0123) << b;
            EXPECT_EQ(hm.ram16(obj_addr(3, b) + 96), 0x0045) << b;
        }
        EXPECT_EQ(obj(C).handler(), CARRIER) << "pods still attached";
        EXPECT_EQ(tiles().size(), 8u) << "the four pods and their mounts";
    }
    // Gone with no pod left: it ends.
    hm.put8(C + CARRIER_PODS, 0);
    ASSERT_TRUE(frame(CARRIER, C).done());
    EXPECT_EQ(sub_of(C), 0);
    EXPECT_EQ(obj(C).handler(), OBJ_DYING1);
}

TEST_F(CarrierTest, LeavingTheScreenGoesWithoutBlasts) {
    build(1);
    hm.put32(C + 58, fix(-121));
    ASSERT_TRUE(frame(CARRIER, C).done());
    EXPECT_EQ(sub_of(C), 9);
    EXPECT_TRUE(obj_is_free(hm, 3, 0));
    build(1, 0, 0);
    hm.put32(C + 62, fix(295));
    ASSERT_TRUE(frame(CARRIER, C).done());
    EXPECT_NE(obj(C).handler(), OBJ_DYING1) << "the bottom edge itself is still on screen";
    build(1, 0, 0);
    hm.put32(C + 62, fix(296));
    ASSERT_TRUE(frame(CARRIER, C).done());
    EXPECT_EQ(obj(C).handler(), OBJ_DYING1);
}

TEST_F(CarrierTest, VortexShowsTheWreckAndPaysTheScoringPlayer) {
    build(2);
    hm.put8(RAM_BOMB_STATE, BOMB_VORTEX);
    hm.put8(C + 79, 0x21);
    ASSERT_TRUE(frame(CARRIER, C).done());
    EXPECT_EQ(sub_of(C), 0);
    EXPECT_EQ(obj(C).colour(), 0x21);
    EXPECT_EQ(PlayerRec::at(hm, PLAYER_RECS[1]).score(), 2000u);
}

// The carrier follows the y scroll only, and flashes while hit.
TEST_F(CarrierTest, FollowsTheYScrollAndFlashesWhileHit) {
    build(8);
    hm.put32(RAM_SCROLL_VEL, fix(2));
    hm.put32(RAM_SCROLL_VEL_Y, fix(3));
    ASSERT_TRUE(frame(CARRIER, C).done());
    EXPECT_EQ(obj(C).pos_x(), fix(150));
    EXPECT_EQ(obj(C).pos_y(), fix(77));
    hm.put32(RAM_SCROLL_VEL, 0);
    hm.put32(RAM_SCROLL_VEL_Y, 0);
    build(3);
    expect_hit_flash(hm, [this](uint32_t r, uint32_t a) { return frame(r, a); }, CARRIER, 5, 0,
                     obj(C).aux(5).base_colour(0x2C));
}

// With the first group of each pair full: the muzzle flash and the shots in
// group 10, the blasts in group 4.
TEST_F(CarrierTest, SpawnsSpillIntoTheNextGroup) {
    fill_group(9);
    build(1, 200u << 16);
    hm.put8(C + 35, 1);
    hm.put16(C + 106, 0xFFFE);
    ASSERT_TRUE(frame(CARRIER, C).done());
    ASSERT_EQ(live(10, GUN_CARRIER_MUZZLE_FLASH).size(), 1u);
    EXPECT_EQ(hm.ram16(live(10, GUN_CARRIER_MUZZLE_FLASH)[0] + 16), 0xFFFE);
    ASSERT_TRUE(frame(CARRIER, C).done());
    ASSERT_EQ(live(10, SHOT_STATE_LAUNCHED).size(), 1u);
    EXPECT_EQ(obj(live(10, SHOT_STATE_LAUNCHED)[0]).pixel_x(), 166);
    EXPECT_EQ(obj(live(10, SHOT_STATE_LAUNCHED)[0]).pixel_y(), 113);

    pool_all_free(hm);
    fill_group(3);
    build(8);
    hm.put32(C + 36, 0);
    ASSERT_TRUE(frame(CARRIER, C).done());
    EXPECT_EQ(live(4, 0x0DC5B6).size(), 1u);
    EXPECT_EQ(live(4, 0x0DC49A).size(), 2u);
}

// ---- parts --------------------------------------------------------------------------

TEST_F(CarrierTest, HitBoxPartPassesItsHitsOn) {
    build(2);
    hm.poke_rom16(HITBOX_REC + 20, 15);
    ASSERT_TRUE(frame(HITBOX_START, PART[1]).done());
    EXPECT_EQ(obj(PART[1]).handler(), CARRIER_PART_HITBOX_MAIN);
    EXPECT_EQ(obj(PART[1]).coll_flags(), 0x04);
    EXPECT_EQ(obj(PART[1]).hp(), fix(15));

    hm.put32(C + 36, 0x00051234);  // the whole long is cleared, fraction included
    hm.put32(PART[1] + 36, 0);
    hm.put8(PART[1] + 53, 2);
    hm.put32(PART[1] + 54, PLAYER_RECS[0]);
    put_coll_list(hm, COLL_TARGETS, {});
    put_coll_list(hm, COLL_HAZARDS, {});
    ASSERT_TRUE(frame(CARRIER_PART_HITBOX_MAIN, PART[1]).done());
    EXPECT_EQ(coll_list(hm, COLL_TARGETS), std::vector<uint32_t>{PART[1]}) << "on both lists";
    EXPECT_EQ(coll_list(hm, COLL_HAZARDS), std::vector<uint32_t>{PART[1]});
    EXPECT_EQ(obj(C).hp(), 0);
    EXPECT_EQ(hm.ram32(C + 54), PLAYER_RECS[0]);
    EXPECT_EQ(obj(C).hit_by(), 2);
    EXPECT_EQ(obj(PART[1]).hit_by(), 0);
    EXPECT_EQ(obj(PART[1]).hp(), fix(15));
    EXPECT_EQ(obj(PART[1]).pixel_x(), 186);
    EXPECT_EQ(obj(PART[1]).pixel_y(), 114);
    EXPECT_TRUE(tiles().empty());

    for (const uint8_t s : {5, 6}) {
        hm.put8(C + 6, s);
        ASSERT_TRUE(frame(CARRIER_PART_HITBOX_MAIN, PART[1]).done());
        EXPECT_EQ(obj(PART[1]).pixel_y(), s > 5 ? 106 : 114) << "lower on a wreck past stage 5: " << int(s);
    }
    for (uint8_t gone : {0, 9}) {
        hm.put8(C + 6, gone);
        ASSERT_TRUE(frame(CARRIER_PART_HITBOX_MAIN, PART[1]).done());
        EXPECT_EQ(obj(PART[1]).handler(), OBJ_DYING1);
        hm.put32(PART[1], CARRIER_PART_HITBOX_MAIN);
    }
}

// The wreck decoration shows from stage 4 at its variant's offset for the
// stage; the intact one steps while the carrier is intact; both end with it.
TEST_F(CarrierTest, DecorationsFollowTheCarriersStage) {
    build(4);  // the wreck decoration takes variant 3 from the low word of +16
    hm.poke_rom32(WRECK_OFFSETS + 12, 0x0EB000);
    for (uint32_t s = 0; s < 10; s++) {
        hm.poke_rom16(0x0EB000 + 4 * s, uint16_t(s * 3));
        hm.poke_rom16(0x0EB000 + 4 * s + 2, uint16_t(-int(s)));
    }
    put_part_rec();
    // The timer is the random byte's low three bits plus 1: 1 to 8.
    for (const uint32_t draw : {0u, 7u}) {
        hm.put16(RAM_RNG3_SEED, seed_byte_for([](uint16_t s) { return uint32_t(s >> 8) & 7; }, draw));
        hm.put32(PART[2], WRECK_DECOR_START);
        hm.put32(PART[2] + 16, 0x00000003);
        ASSERT_TRUE(frame(WRECK_DECOR_START, PART[2]).done());
        EXPECT_EQ(obj(PART[2]).behaviour_timer(), draw + 1);
    }
    EXPECT_EQ(obj(PART[2]).handler(), CARRIER_PART_WRECK_MAIN);
    EXPECT_EQ(obj(PART[2]).param(), 0x0EB000u);
    expect_part_rec(PART[2]);
    // Shown and hidden in turn, so each hidden stage has to clear the shown flag itself.
    struct Case {
        uint8_t carrier;
        uint8_t shown;
    } cases[] = {{4, 1}, {1, 0}, {8, 1}, {3, 0}, {5, 1}, {9, 0}};
    for (const Case& k : cases) {
        SCOPED_TRACE(int(k.carrier));
        hm.put8(C + 6, k.carrier);
        hm.put32(PART[2] + 20, 0);
        ASSERT_TRUE(frame(CARRIER_PART_WRECK_MAIN, PART[2]).done());
        EXPECT_EQ(obj(PART[2]).handler(), CARRIER_PART_WRECK_MAIN);
        EXPECT_EQ(sub_of(PART[2]), k.shown);
        if (k.shown) {
            EXPECT_EQ(obj(PART[2]).pixel_x(), 150 + 3 * k.carrier);
            EXPECT_EQ(obj(PART[2]).pixel_y(), 80 - k.carrier);
        } else {
            EXPECT_EQ(obj(PART[2]).pixel_x(), 0);
        }
    }
    put_behaviour(hm, INTACT_TABLE, {{3, 0, tile_frame(0x3D0), 0}});
    ASSERT_TRUE(frame(INTACT_DECOR_START, PART[3]).done());
    EXPECT_EQ(obj(PART[3]).handler(), CARRIER_PART_INTACT_MAIN);
    EXPECT_EQ(obj(PART[3]).behaviour(), INTACT_TABLE);
    EXPECT_EQ(obj(PART[3]).frame(), tile_frame(0x3D0));
    expect_part_rec(PART[3]);
    for (uint8_t s : {2, 5}) {
        hm.put8(C + 6, s);
        ASSERT_TRUE(frame(CARRIER_PART_INTACT_MAIN, PART[3]).done());
        EXPECT_EQ(sub_of(PART[3]), s <= 3 ? 1 : 0);
    }
    hm.put8(C + 6, 0);
    ASSERT_TRUE(frame(CARRIER_PART_WRECK_MAIN, PART[2]).done());
    ASSERT_TRUE(frame(CARRIER_PART_INTACT_MAIN, PART[3]).done());
    EXPECT_EQ(obj(PART[2]).handler(), OBJ_DYING1);
    EXPECT_EQ(obj(PART[3]).handler(), OBJ_DYING1);
}

// The select word -1 picks row 0, -2 row 1; the flash follows the gun while
// its animation lasts and the carrier is intact.
TEST_F(CarrierTest, MuzzleFlashFollowsWhileTheCarrierIsIntact) {
    build(2);
    for (uint32_t n = 0; n < 2; n++) {
        hm.poke_rom16(FLASH_ROWS + 8 * n, uint16_t(7 + n));
        hm.poke_rom16(FLASH_ROWS + 8 * n + 2, uint16_t(-3 - int(n)));
        hm.poke_rom32(FLASH_ROWS + 8 * n + 4, 0x0EC000 + 0x20 * n);
        put_behaviour(hm, 0x0EC000 + 0x20 * n, {{2, 0, tile_frame(uint16_t(0x3E0 + n)), 0}});
    }
    const uint32_t F = obj_addr(9, 0);
    put_part_rec();
    put_obj(hm, 9, 0, GameObj{}.handler(GUN_CARRIER_MUZZLE_FLASH).parent(C).frame(0xFFFE0000));  // select word -2
    ASSERT_TRUE(frame(GUN_CARRIER_MUZZLE_FLASH, F).done());
    EXPECT_EQ(obj(F).handler(), FLASH_MAIN);
    expect_part_rec(F);
    EXPECT_EQ(drawn(), (std::vector<Drawn>{{0x3E1, 158, 76}}));
    hm.put32(C + 20, fix(160));
    ASSERT_TRUE(frame(FLASH_MAIN, F).done());
    EXPECT_EQ(drawn(), (std::vector<Drawn>{{0x3E1, 168, 76}}));
    // Intact is sub-state 1 to 3: past it, or at 0, the flash ends.
    for (const uint8_t s : {uint8_t(4), uint8_t(0)}) {
        SCOPED_TRACE(int(s));
        hm.put8(C + 6, 2);
        put_obj(hm, 9, 0, GameObj{}.handler(GUN_CARRIER_MUZZLE_FLASH).parent(C).frame(0xFFFE0000));
        ASSERT_TRUE(frame(GUN_CARRIER_MUZZLE_FLASH, F).done());
        hm.put8(C + 6, s);
        ASSERT_TRUE(frame(FLASH_MAIN, F).done());
        EXPECT_EQ(obj(F).handler(), OBJ_DYING1);
    }
}

// ---- drop pods ----------------------------------------------------------------------

class PodTest : public CarrierTest {
protected:
    PodTest() {
        build(1);
        hm.poke_rom16(POD_FRAME_REC, 0x0011);
        hm.poke_rom32(POD_FRAME_REC + 2, tile_frame(POD_TILE));
        hm.poke_rom16(POD_REC + 20, 3);
        hm.poke_rom32(ROM_RISE_FACTORS, 0xFFFF0000);  // one pixel up per unit of speed
        hm.poke_rom32(ROM_FALL_FACTORS, 0x00008000);  // half a pixel down
        for (uint32_t k = 0; k < 8; k++) hm.poke_rom32(DROP_POD_CONTENTS + 4 * k, 0x0F9000 + k);
    }
    uint8_t stage(uint32_t i) const { return hm.ram8(PODS[i] + 6); }
};

TEST_F(PodTest, StartHangsThePodUnderTheCarrier) {
    for (const bool coloured : {false, true}) {
        SCOPED_TRACE(coloured);
        hm.put8(C + CARRIER_PODS, coloured ? 0x8F : 0x0F);
        put_obj(hm, 5, 6, GameObj{}.handler(POD_START).parent(C).frame(0x00000002));
        ASSERT_TRUE(frame(POD_START, PODS[1]).done());
        const GameObj p = obj(PODS[1]);
        EXPECT_EQ(p.handler(), DROP_POD_MAIN);
        EXPECT_EQ(hm.ram16(PODS[1] + 12), 2);
        EXPECT_EQ(p.frame(), tile_frame(POD_TILE));
        EXPECT_EQ(hm.ram16(PODS[1] + 88), 270);
        EXPECT_EQ(hm.ram16(PODS[1] + 96), 10) << "the speed's whole word";
        EXPECT_EQ(p.move_accel(), 40000);
        EXPECT_EQ(stage(1), 1);
        EXPECT_EQ(p.coll_flags(), 0x04);
        EXPECT_EQ(p.colour(), coloured ? 110 : 0x11 >> 8);
        EXPECT_EQ(p.base_colour(), coloured ? 110 : 0);
        EXPECT_EQ(p.pixel_x(), 179);
        EXPECT_EQ(p.pixel_y(), 81);
        EXPECT_EQ(p.hp(), fix(3));
    }
}

// Released pod 1: 4 + 4 + 6 + 6 frames of shaking, rising until its speed
// runs out, falling to the ground, 6 + 15 frames, then its content.
TEST_F(PodTest, ReleaseSequenceRisesFallsAndLetsItsContentOut) {
    hm.put8(C + CARRIER_RELEASE, 2);
    hm.put32(PODS[1] + 96, fix(10));
    hm.put32(PODS[1] + 100, 40000);
    put_terrain(hm, 10 + 16, 120 + 28);
    hm.put32(PODS[1] + 24, fix(100));
    std::vector<std::pair<uint8_t, int>> runs;
    for (int f = 0; f < 200 && stage(1) != 0; f++) {
        ASSERT_TRUE(frame(DROP_POD_MAIN, PODS[1]).done()) << f;
        if (runs.empty() || runs.back().first != stage(1)) runs.push_back({stage(1), 0});
        runs.back().second++;
        // The fall starts from rest, not from what was left of the rise.
        if (stage(1) == 8 && runs.back().second == 1) {
            EXPECT_EQ(hm.ram32(PODS[1] + 96), 0u);
        }
        if (stage(1) == 8 && obj(PODS[1]).pixel_y() < 120) hm.put32(PODS[1] + 24, fix(120));
    }
    // Rising: 10.0 less 40000/65536 a frame stays positive for 16 frames.
    const std::vector<std::pair<uint8_t, int>> want = {{3, 4}, {4, 4}, {5, 4}, {6, 6}, {7, 17},
                                                       {8, 1}, {9, 6}, {10, 15}, {0, 1}};
    EXPECT_EQ(runs, want);
    EXPECT_EQ(obj(obj_addr(5, 9)).handler(), 0x0F9001u) << "pod index 1's content";
    EXPECT_EQ(obj(obj_addr(5, 9)).param(), 0u);
    EXPECT_EQ(hm.ram8(C + CARRIER_PODS), 0x0D);
}

// Opened, a pod with a colour lets out the content four entries on; the colour is a byte.
TEST_F(PodTest, AColouredPodLetsOutItsOwnContent) {
    struct Case {
        uint8_t base_colour, after_it;
        uint32_t content;
    } cases[] = {{110, 0, 0x0F9005}, {0, 0x33, 0x0F9001}};
    for (const Case& k : cases) {
        SCOPED_TRACE(int(k.base_colour));
        pool_all_free(hm);
        hm.put8(PODS[1] + 6, 10);
        hm.put8(PODS[1] + 35, 1);
        hm.put8(PODS[1] + 79, k.base_colour);
        hm.put8(PODS[1] + 80, k.after_it);
        hm.put32(PODS[1] + 24, fix(120));
        ASSERT_TRUE(frame(DROP_POD_MAIN, PODS[1]).done());
        EXPECT_EQ(stage(1), 0) << "done: off the carrier's mask";
        EXPECT_EQ(obj(obj_addr(5, 0)).handler(), k.content);
    }
}

TEST_F(PodTest, TheRiseEndsOnlyWhenTheSpeedWouldDropBelowZero) {
    hm.put8(C + CARRIER_RELEASE, 4);
    for (const auto& [speed, stage_after] : {std::pair{40000u, 7}, std::pair{39999u, 8}}) {
        hm.put8(PODS[2] + 6, 7);
        hm.put32(PODS[2] + 96, speed);
        hm.put32(PODS[2] + 100, 40000);
        ASSERT_TRUE(frame(DROP_POD_MAIN, PODS[2]).done());
        EXPECT_EQ(stage(2), stage_after) << speed;
        EXPECT_EQ(hm.ram32(PODS[2] + 96), 0u) << speed;
    }
}

// Falling from pixel y 100: the speed word is capped at 50 with its fraction
// kept, and the ground is probed 16 right and 28 below the pod.
TEST_F(PodTest, AFallIsCappedAtFiftyAndProbesTheGroundSixteenRightAndTwentyEightDown) {
    struct Case {
        const char* what;
        int16_t x, y;
        uint32_t speed, speed_after;
        int16_t ground_x, ground_y;
        int32_t y_after;
        uint8_t stage_after;
    } cases[] = {
        {"49 stays", 100, 100, 0x00310000, 0x00319C40, 0, 0, fix(100) + 49 * 0x8000, 8},
        {"51 capped", 100, 100, 0x00328000, 0x00321C40, 0, 0, fix(125), 8},
        {"probe in the cell's last column", 15, 100, 0, 0x9C40, 31, 128, fix(100), 9},
        {"probe past it", 16, 100, 0, 0x9C40, 31, 128, fix(100), 8},
        {"probe in the row's last line", 100, 99, 0, 0x9C40, 116, 127, fix(99), 9},
        {"probe below it", 100, 100, 0, 0x9C40, 116, 127, fix(100), 8},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        clear_terrain(hm);
        if (k.ground_x) put_terrain(hm, k.ground_x, k.ground_y);
        hm.put8(PODS[1] + 6, 8);
        hm.put32(PODS[1] + 20, fix(k.x));
        hm.put32(PODS[1] + 24, fix(k.y));
        hm.put32(PODS[1] + 96, k.speed);
        hm.put32(PODS[1] + 100, 40000);
        hm.put8(PODS[1] + POD_TIMER, 0x33);
        ASSERT_TRUE(frame(DROP_POD_MAIN, PODS[1]).done());
        EXPECT_EQ(hm.ram32(PODS[1] + 96), k.speed_after);
        EXPECT_EQ(obj(PODS[1]).y(), k.y_after);
        EXPECT_EQ(stage(1), k.stage_after);
        EXPECT_EQ(hm.ram8(PODS[1] + POD_TIMER), k.stage_after == 9 ? 6 : 0x33) << "landing times its stage anew";
    }
}

// Rising and falling pods are carried by the vertical scroll; landed ones by both.
TEST_F(PodTest, ReleasedPodsFollowTheScroll) {
    hm.put32(RAM_SCROLL_VEL, fix(2));
    hm.put32(RAM_SCROLL_VEL_Y, fix(3));
    struct Case {
        uint8_t stage;
        int16_t dx, dy;
    } cases[] = {{6, 0, 0}, {7, 0, -9 - 3}, {8, 0, -3}, {9, -2, -3}};
    for (const Case& k : cases) {
        SCOPED_TRACE(int(k.stage));
        hm.put8(PODS[1] + 6, k.stage);
        hm.put8(PODS[1] + 35, 5);
        hm.put32(PODS[1] + 20, fix(100));
        hm.put32(PODS[1] + 24, fix(100));
        hm.put32(PODS[1] + 96, k.stage == 7 ? fix(10) : 0);  // rising 9 pixels this frame
        hm.put32(PODS[1] + 100, 40000);
        ASSERT_TRUE(frame(DROP_POD_MAIN, PODS[1]).done());
        EXPECT_EQ(stage(1), k.stage);
        EXPECT_EQ(obj(PODS[1]).x(), fix(100 + k.dx));
        EXPECT_EQ(obj(PODS[1]).y(), fix(100 + k.dy));
    }
}

TEST_F(PodTest, AReleasedPodFlashesWhileHitAndItsSpawnsSpill) {
    put_obj(hm, 5, 6, obj(PODS[1]).timer_byte(9).aux(5).y(fix(100)));
    expect_hit_flash(hm, [this](uint32_t r, uint32_t a) { return frame(r, a); }, DROP_POD_MAIN, 5, 6,
                     obj(PODS[1]).base_colour(0x2C));
    // Its content in group 6, its explosion in group 4.
    fill_group(5);
    put_obj(hm, 5, 6, obj(PODS[1]).timer_byte(10).aux(1).base_colour(0));
    ASSERT_TRUE(frame(DROP_POD_MAIN, PODS[1]).done());
    ASSERT_EQ(live(6, 0x0F9001).size(), 1u);
    EXPECT_EQ(obj(live(6, 0x0F9001)[0]).y(), fix(100));
    fill_group(3);
    put_obj(hm, 5, 6, obj(PODS[1]).timer_byte(7).hp(0));
    ASSERT_TRUE(frame(DROP_POD_MAIN, PODS[1]).done());
    ASSERT_EQ(live(4, 0x0DC586).size(), 1u);
}

TEST_F(PodTest, StagesOnAWreckAndItsEnds) {
    // Attached to a wreck it waits in stage 2 and starts its release at stage 6.
    hm.put8(C + 6, 5);
    ASSERT_TRUE(frame(DROP_POD_MAIN, PODS[0]).done());
    EXPECT_EQ(stage(0), 2);
    hm.put8(C + CARRIER_RELEASE, 1);
    ASSERT_TRUE(frame(DROP_POD_MAIN, PODS[0]).done());
    EXPECT_EQ(stage(0), 6);
    EXPECT_EQ(hm.ram8(PODS[0] + 35), 6);

    // Falling past y 250: dropped from the mask, nothing released.
    hm.put8(PODS[2] + 6, 8);
    hm.put8(PODS[2] + 7, 0x10);
    hm.put32(PODS[2] + 24, fix(251));
    ASSERT_TRUE(frame(DROP_POD_MAIN, PODS[2]).done());
    EXPECT_EQ(stage(2), 0);
    EXPECT_EQ(hm.ram8(PODS[2] + 7), 0x10) << "the stage is a byte";
    EXPECT_EQ(hm.ram8(C + CARRIER_PODS), 0x0B);
    EXPECT_TRUE(obj_is_free(hm, 5, 9));

    // Shot: 400 to the killer, an explosion, its bit cleared.
    hm.put32(PODS[3] + 36, 0);
    hm.put8(PODS[3] + 53, 2);
    hm.put32(PODS[3] + 54, PLAYER_RECS[0]);
    ASSERT_TRUE(frame(DROP_POD_MAIN, PODS[3]).done());
    EXPECT_EQ(stage(3), 0);
    EXPECT_EQ(hm.ram8(C + CARRIER_PODS), 0x03);
    EXPECT_EQ(obj(obj_addr(3, 0)).handler(), EXPL_STATE_BREAK_UP_SPREAD);
    EXPECT_EQ(obj(obj_addr(3, 0)).pixel_x(), 26);

    // Finished: it ends once the carrier has (the flags beside the stage byte do not count).
    hm.put8(PODS[3] + 7, 0x10);
    ASSERT_TRUE(frame(DROP_POD_MAIN, PODS[3]).done());
    EXPECT_EQ(obj(PODS[3]).handler(), DROP_POD_MAIN);
    hm.put8(C + 6, 0);
    ASSERT_TRUE(frame(DROP_POD_MAIN, PODS[3]).done());
    EXPECT_EQ(obj(PODS[3]).handler(), OBJ_DYING1);

    // Under the clear-all flag an attached pod explodes without points.
    hm.put8(C + 6, 5);
    hm.put8(RAM_GAME_FLAGS, GAME_FLAG_CLEAR_ALL);
    const uint32_t score_before = PlayerRec::at(hm, PLAYER_RECS[0]).score();
    ASSERT_TRUE(frame(DROP_POD_MAIN, PODS[1]).done());
    hm.put8(RAM_GAME_FLAGS, 0);
    EXPECT_EQ(stage(1), 0);
    EXPECT_EQ(hm.ram8(C + CARRIER_PODS), 0x01);
    EXPECT_EQ(PlayerRec::at(hm, PLAYER_RECS[0]).score(), score_before);
}

TEST_F(PodTest, AnAttachedPodGoesWithTheCarrierAndAnUnknownStageDeclines) {
    // Still attached up to the last shaking stage; rising, it is on its own.
    struct Case {
        uint8_t stage;
        bool blows_up;
    } cases[] = {{1, true}, {6, true}, {7, false}};
    hm.put8(C + 6, 9);
    for (const Case& k : cases) {
        SCOPED_TRACE(int(k.stage));
        put_obj(hm, 3, 0, GameObj{}.handler(0));
        obj_set_free(hm, 3, 0, true);
        hm.put8(PODS[0] + 6, k.stage);
        hm.put32(PODS[0] + 96, fix(10));
        hm.put32(PODS[0] + 100, 40000);
        ASSERT_TRUE(frame(DROP_POD_MAIN, PODS[0]).done());
        EXPECT_EQ(stage(0), k.blows_up ? 0 : k.stage);
        EXPECT_EQ(obj(obj_addr(3, 0)).handler(), k.blows_up ? 0x0DC586u : 0u);
    }
    hm.put8(C + 6, 1);
    hm.put8(PODS[1] + 6, 12);
    EXPECT_TRUE(declined_clean(frame(DROP_POD_MAIN, PODS[1])));
}

// Attached, a pod waits for its release, on the intact carrier in stage 1 and
// on the wreck in stage 2; the vortex takes it off the mask and pulls it in;
// one that entered its last stage is dropped from the mask.
TEST_F(PodTest, APodWaitsForItsReleaseTheVortexTakesItAndAFinishedOneIsDropped) {
    hm.put8(C + CARRIER_RELEASE, 1);  // pod 0 only
    for (const auto& [carrier_sub, pod_stage] : {std::pair{uint8_t(3), uint8_t(1)}, std::pair{uint8_t(5), uint8_t(2)}}) {
        hm.put8(C + 6, carrier_sub);
        hm.put8(PODS[1] + 6, pod_stage);
        hm.put8(PODS[1] + 35, 0x55);
        ASSERT_TRUE(frame(DROP_POD_MAIN, PODS[1]).done()) << int(pod_stage);
        EXPECT_EQ(stage(1), pod_stage);
        EXPECT_EQ(hm.ram8(PODS[1] + 35), 0x55);
    }
    hm.put8(C + 6, 1);
    put_player(hm, 1, PlayerRec{}.lives(2).score(0));
    hm.put32(RAM_SCORING_PLAYER, PLAYER_RECS[1]);
    frame_rec(0x0F7B40, 0x3FF);
    hm.put8(PODS[2] + 6, 7);
    hm.put8(PODS[2] + 79, 0x21);
    hm.put8(PODS[2] + 29, 0x40);
    hm.put8(RAM_BOMB_STATE, BOMB_VORTEX);
    ASSERT_TRUE(frame(DROP_POD_MAIN, PODS[2]).done());
    hm.put8(RAM_BOMB_STATE, 0);
    EXPECT_EQ(hm.ram8(C + CARRIER_PODS), 0x0B);
    EXPECT_EQ(obj(PODS[2]).frame(), tile_frame(0x3FF));
    EXPECT_EQ(obj(PODS[2]).colour(), 0x21);
    EXPECT_EQ(PlayerRec::at(hm, PLAYER_RECS[1]).score(), 400u);
    EXPECT_EQ(obj(PODS[2]).handler(), COLL_STATE_VORTEX);

    hm.put8(PODS[3] + 6, 11);
    ASSERT_TRUE(frame(DROP_POD_MAIN, PODS[3]).done());
    EXPECT_EQ(stage(3), 0);
    EXPECT_EQ(hm.ram8(C + CARRIER_PODS), 0x03);
    EXPECT_TRUE(obj_is_free(hm, 5, 9)) << "nothing released";
}

// ---- type 44 -------------------------------------------------------------------------

class Type44Test : public CarrierTest {
protected:
    static constexpr uint32_t L = obj_addr(6, 0);
    static constexpr uint32_t M = obj_addr(5, 0);
    Type44Test() {
        MoverSpec m;
        m.aim_min = 0;
        m.aim_max = 400;
        m.fire_bias = 0x7000;
        m.fire_delay = 5;
        put_mover(hm, SQUAD44_MOVER, m);
        hm.poke_rom16(SQUAD44_FIRE_POINT, 4);
        hm.poke_rom16(SQUAD44_FIRE_POINT + 2, 6);
        put_obj(hm, 6, 0,
                GameObj{}.handler(LEADER).player_index(3).counter(3).aux(1).item(0x41).flags(0));
        hm.put8(L + 32, 3);
        // Degree angles by quadrant alone.
        rom_bytes(hm, ROM_ATAN_DEG, 64 * 64, [](uint32_t) { return uint8_t(0); });
        put_behaviour(hm, 0x0F80F0, {{4, 0, tile_frame(0x3D0), SQUAD44_FIRE_POINT}});
        put_behaviour(hm, 0x0F8120, {{4, 0, tile_frame(0x3D0), SQUAD44_FIRE_POINT}});
        for (uint32_t i = 0; i < 3; i++) put_tile_frame(hm, 0x062F54 + 0x14 * i, uint16_t(0x3D1 + i));
    }
    GameObj member(uint8_t sub, int16_t x, int16_t y) const {
        return GameObj{}
            .handler(SQUAD44_MEMBER_MAIN)
            .timer(uint16_t(sub << 8))
            .parent(L)
            .frame(tile_frame(0x3D0))
            .pos_x(fix(x))
            .pos_y(fix(y))
            .x(fix(x))
            .y(fix(y))
            .hp(fix(2))
            .move_op(0)  // no motion op running
            .counter(0)
            .player_index(0)
            .aux(0)
            .item(0x17);
    }
};

TEST_F(Type44Test, LeaderSpawnsEveryFortyFramesAndEndsWhenAllAreGone) {
    std::vector<int> spawned_at;
    for (int f = 0; f < 100; f++) {
        ASSERT_TRUE(frame(LEADER, L).done());
        for (uint32_t s = 0; s < 32; s++)
            if (!obj_is_free(hm, 5, s) && obj(obj_addr(5, s)).handler() == MEMBER_START) {
                spawned_at.push_back(f);
                EXPECT_EQ(obj(obj_addr(5, s)).item(), spawned_at.size() == 3 ? 0x41 : 0);
                hm.put32(obj_addr(5, s), 0x0F0000);
            }
    }
    EXPECT_EQ(spawned_at, (std::vector<int>{0, 40, 80}));
    EXPECT_EQ(hm.ram8(L + 33), 0);

    // No room: the member is lost from both counts.
    hm.put8(L + 33, 1);
    hm.put8(L + 35, 1);
    for (uint32_t g = 5; g <= 6; g++)
        for (uint32_t s = 0; s < 32; s++) obj_set_free(hm, g, s, false);
    ASSERT_TRUE(frame(LEADER, L).done());
    EXPECT_EQ(hm.ram8(L + 32), 2);
    EXPECT_EQ(hm.ram8(L + 34), 2);

    hm.put8(L + 32, 0);
    ASSERT_TRUE(frame(LEADER, L).done());
    EXPECT_EQ(obj(L).handler(), LEADER) << "members still counted";
    hm.put8(L + 34, 0);
    ASSERT_TRUE(frame(LEADER, L).done());
    EXPECT_EQ(obj(L).handler(), OBJ_DYING1);
    // The spawned ones gone but replacements still counted: it waits; under clear-all it ends.
    put_obj(hm, 6, 0, obj(L).handler(LEADER));
    hm.put8(L + 32, 0);
    hm.put8(L + 34, 1);
    ASSERT_TRUE(frame(LEADER, L).done());
    EXPECT_EQ(obj(L).handler(), LEADER);
    hm.put8(L + 32, 1);
    hm.put8(L + 34, 0);
    ASSERT_TRUE(frame(LEADER, L).done());
    EXPECT_EQ(obj(L).handler(), LEADER) << "a spawned one still counted";
    hm.put8(L + 32, 2);
    hm.put8(L + 34, 2);
    hm.put8(RAM_GAME_FLAGS, GAME_FLAG_CLEAR_ALL);
    ASSERT_TRUE(frame(LEADER, L).done());
    hm.put8(RAM_GAME_FLAGS, 0);
    EXPECT_EQ(obj(L).handler(), OBJ_DYING1);
}

// The nearer player decides the side: 200 degrees (player below the entry
// point) enters from the top, 10 degrees from the bottom.
TEST_F(Type44Test, MemberEntersOnTheSideOfTheNearerPlayer) {
    struct Case {
        const char* what;
        int16_t p1_lives, p1_y, p2_lives, p2_y;
        uint16_t aim;
        int32_t entry_y;
        uint32_t script;
    } cases[] = {
        {"player 1 below", 2, 150, -1, 0, 200, -32, 0x0F80B4},
        {"player 1 above", 2, 50, -1, 0, 10, 232, 0x0F8078},
        {"player 2 nearer", 2, 20, 1, 140, 200, -32, 0x0F80B4},
        {"nobody in play", -1, 50, -1, 0, 180, -32, 0x0F80B4},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        put_player(hm, 0, PlayerRec{}.lives(k.p1_lives).pixel_x(100).pixel_y(k.p1_y).score(0));
        put_player(hm, 1, PlayerRec{}.lives(k.p2_lives).pixel_x(300).pixel_y(k.p2_y).score(0));
        // Its entry x takes seven bits of the draw 0xC9.
        put_obj(hm, 5, 0, GameObj{}.handler(MEMBER_START).parent(L));
        hm.put16(RAM_RNG3_SEED, seed_byte_for([](uint16_t s) { return uint32_t(s >> 8); }, 0xC9));
        ASSERT_TRUE(frame(MEMBER_START, M).done());
        const GameObj m = obj(M);
        EXPECT_EQ(m.handler(), SQUAD44_MEMBER_MAIN);
        EXPECT_EQ(hm.ram16(M + 66), k.aim);
        EXPECT_EQ(m.pos_y(), fix(k.entry_y));
        EXPECT_EQ(m.script(), k.script);
        EXPECT_EQ(m.x(), fix(320));
        EXPECT_EQ(m.y(), fix(116));
        EXPECT_EQ(m.pos_x(), fix(176 + 0x49));
        EXPECT_EQ(m.fire_point(), SQUAD44_FIRE_POINT);
        EXPECT_EQ(m.coll_flags(), 0x04);
        EXPECT_EQ(m.flags(), 0x12) << "the script's step bit, then the off-screen check";
    }
}

// It shoots with its cool-down until a player comes within 36 pixels in
// height, then moves on; a second sprite beside it follows the heading.
TEST_F(Type44Test, MemberShootsUntilLevelThenMovesOn) {
    put_player(hm, 0, PlayerRec{}.lives(2).pixel_x(100).pixel_y(150).score(0));
    put_obj(hm, 5, 0, member(0, 200, 100));
    std::vector<int> shots;
    for (int f = 0; f < 12; f++) {
        hm.put16(obj_addr(9, 0) + 88, 0xBEEF);  // what a freed shot record held
        ASSERT_TRUE(frame(SQUAD44_MEMBER_MAIN, M).done()) << f;
        for (uint32_t s = 0; s < 32; s++)
            if (!obj_is_free(hm, 9, s)) {
                shots.push_back(f);
                EXPECT_EQ(obj(obj_addr(9, s)).pixel_x(), 202);
                EXPECT_EQ(obj(obj_addr(9, s)).pixel_y(), 115);
                EXPECT_EQ(hm.ram16(obj_addr(9, s) + 88), hm.ram16(M + 66)) << "along the aim";
                obj_set_free(hm, 9, s, true);
            }
    }
    // Fire value 5: a shot on the first frame, then every fifth.
    EXPECT_EQ(shots, (std::vector<int>{0, 5, 10}));
    EXPECT_EQ(sub_of(M), 0);

    // Nobody in play to aim at: no fire request, so no shot.
    put_player(hm, 0, PlayerRec{}.lives(-1).score(0));
    put_player(hm, 1, PlayerRec{}.lives(-1).score(0));
    put_obj(hm, 5, 0, member(0, 200, 100));
    hm.put32(RAM_SCROLL_VEL_Y, 0x00010000);
    ASSERT_TRUE(frame(SQUAD44_MEMBER_MAIN, M).done());
    hm.put32(RAM_SCROLL_VEL_Y, 0);
    EXPECT_EQ(hm.ram8(M + 35), 0);
    EXPECT_TRUE(obj_is_free(hm, 9, 0));
    EXPECT_EQ(obj(M).pos_y(), fix(99)) << "scrolled";
    EXPECT_EQ(obj(M).y(), fix(99));

    struct Case {
        int16_t player_y;
        uint8_t sub;
    } cases[] = {{100 + 1 + 35, 1}, {100 + 1 + 36, 0}, {100 + 1 - 35, 1}, {100 + 1 - 36, 0}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.player_y);
        put_obj(hm, 5, 0, member(0, 200, 100).flags(0x10));
        hm.put8(M + 35, 3);
        put_player(hm, 0, PlayerRec{}.lives(2).pixel_x(100).pixel_y(k.player_y).score(0));
        ASSERT_TRUE(frame(SQUAD44_MEMBER_MAIN, M).done());
        EXPECT_EQ(sub_of(M), k.sub);
        EXPECT_EQ(obj(M).flags(), k.sub == 1 ? 0x12 : 0x10) << "the step bit added";
    }

    struct Gun {
        uint16_t heading;
        Drawn second;
    } guns[] = {{100, {0x3D1, 234, 106}}, {260, {0x3D3, 234, 94}}, {180, {0x3D2, 236, 100}}};
    for (const Gun& g : guns) {
        SCOPED_TRACE(g.heading);
        put_obj(hm, 5, 0, member(1, 200, 100));
        hm.put16(M + 88, g.heading);
        ASSERT_TRUE(frame(SQUAD44_MEMBER_MAIN, M).done());
        EXPECT_EQ(drawn(), (std::vector<Drawn>{{0x3D0, 200, 100}, g.second}));
        EXPECT_EQ(obj(M).frame(), tile_frame(0x3D0));
        EXPECT_EQ(obj(M).flip(), 0);
    }
    put_obj(hm, 5, 0, member(2, 200, 100));
    EXPECT_TRUE(declined_clean(frame(SQUAD44_MEMBER_MAIN, M)));
}

// Destroyed: 1000 points, an explosion, a replacement 32 pixels on with the
// item and the leader; the last of the group adds 10000 and a popup unless
// one escaped; with no room the member is lost and counts as escaped.
TEST_F(Type44Test, DestroyedMemberLeavesAReplacement) {
    struct Case {
        const char* what;
        uint8_t live, leader_flags;
        bool room;
        uint32_t points;
        bool popup;
        bool cleared = false, replaced = true;
    } cases[] = {
        {"not the last", 2, 0, true, 1000, false},
        {"the last", 1, 0, true, 11000, true},
        {"the last after an escape", 1, 0x02, true, 1000, false},
        {"no room", 2, 0, false, 1000, false},
        // Cleared with hit points left: no points; the last one leaves no replacement.
        {"cleared, not the last", 2, 0, true, 0, false, true},
        {"cleared, the last", 1, 0, true, 0, false, true, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        pool_all_free(hm);
        put_player(hm, 0, PlayerRec{}.lives(2).pixel_x(100).pixel_y(150).score(0));
        put_obj(hm, 6, 0, GameObj{}.handler(LEADER).player_index(3).flags(k.leader_flags));
        hm.put8(L + 32, k.live);
        hm.put8(RAM_GAME_FLAGS, k.cleared ? GAME_FLAG_CLEAR_ALL : 0);
        put_obj(hm, 5, 0,
                member(0, 200, 100).hp(k.cleared ? fix(1) : 0).hit_by(2).hit_partner(PLAYER_RECS[0]).heading(0x00070000));
        if (!k.room)
            for (uint32_t s = 1; s < 32; s++) obj_set_free(hm, 5, s, false);
        if (!k.room)
            for (uint32_t s = 0; s < 32; s++) obj_set_free(hm, 6, s, false);
        ASSERT_TRUE(frame(SQUAD44_MEMBER_MAIN, M).done());
        EXPECT_EQ(PlayerRec::at(hm, PLAYER_RECS[0]).score(), k.points);
        EXPECT_EQ(hm.ram8(L + 32), k.live - 1);
        EXPECT_EQ(obj(obj_addr(3, 0)).handler(), EXPL_STATE_BREAK_UP_SPREAD);
        EXPECT_EQ(obj(obj_addr(3, 0)).pixel_x(), 224);
        EXPECT_EQ(hm.ram16(obj_addr(3, 0) + 88), 7);
        EXPECT_EQ(!obj_is_free(hm, 0, 0) && obj(obj_addr(0, 0)).handler() == OBJ_STATE_SCORE_POPUP, k.popup);
        EXPECT_EQ(obj(M).handler(), OBJ_DYING1);
        if (!k.replaced) {
            EXPECT_TRUE(obj_is_free(hm, 5, 1));
            EXPECT_EQ(hm.ram8(L + 34), 3);
        } else if (k.room) {
            const GameObj r = obj(obj_addr(5, 1));
            EXPECT_EQ(r.handler(), REPLACEMENT);
            EXPECT_EQ(r.pixel_x(), 232);
            EXPECT_EQ(r.pixel_y(), 100);
            EXPECT_EQ(r.item(), 0x17);
            EXPECT_EQ(r.parent(), L);
            EXPECT_EQ(hm.ram8(L + 34), 3);
        } else {
            EXPECT_EQ(hm.ram8(L + 34), 2);
            EXPECT_TRUE(obj(L).flags() & 0x01);
        }
    }
}

TEST_F(Type44Test, AMemberFlashesWhileHitFollowsTheYScrollOnlyAndItsSpawnsSpill) {
    put_player(hm, 0, PlayerRec{}.lives(-1).score(0));
    expect_hit_flash(hm, [this](uint32_t r, uint32_t a) { return frame(r, a); }, SQUAD44_MEMBER_MAIN, 5, 0,
                     member(1, 200, 100).base_colour(0x2C));
    hm.put32(RAM_SCROLL_VEL, fix(2));
    hm.put32(RAM_SCROLL_VEL_Y, fix(3));
    put_obj(hm, 5, 0, member(1, 200, 100));
    ASSERT_TRUE(frame(SQUAD44_MEMBER_MAIN, M).done());
    EXPECT_EQ(obj(M).pos_x(), fix(200));
    EXPECT_EQ(obj(M).pos_y(), fix(97));
    hm.put32(RAM_SCROLL_VEL, 0);
    hm.put32(RAM_SCROLL_VEL_Y, 0);

    // The leader's member, the replacement and the member's shot and explosion.
    fill_group(5);
    ASSERT_TRUE(frame(LEADER, L).done());
    EXPECT_EQ(live(6, MEMBER_START).size(), 1u);
    pool_all_free(hm);
    put_obj(hm, 6, 0, GameObj{}.handler(LEADER).player_index(3));
    hm.put8(L + 32, 3);
    fill_group(3);
    for (uint32_t s = 1; s < 32; s++) obj_set_free(hm, 5, s, false);
    put_obj(hm, 5, 0, member(0, 200, 100).hp(0));
    ASSERT_TRUE(frame(SQUAD44_MEMBER_MAIN, M).done());
    ASSERT_EQ(live(4, 0x0DC586).size(), 1u);
    ASSERT_EQ(live(6, REPLACEMENT).size(), 1u);
    EXPECT_EQ(obj(live(6, REPLACEMENT)[0]).pixel_x(), 232);
    pool_all_free(hm);
    put_obj(hm, 6, 0, GameObj{}.handler(LEADER).player_index(3));
    fill_group(9);
    put_player(hm, 0, PlayerRec{}.lives(2).pixel_x(100).pixel_y(150).score(0));
    put_obj(hm, 5, 0, member(0, 200, 100));
    ASSERT_TRUE(frame(SQUAD44_MEMBER_MAIN, M).done());
    ASSERT_EQ(live(10, SHOT_STATE_LAUNCHED).size(), 1u);
    EXPECT_EQ(obj(live(10, SHOT_STATE_LAUNCHED)[0]).pixel_x(), 202);
}

TEST_F(Type44Test, EscapeVortexAndTheReplacementsStart) {
    put_obj(hm, 5, 0, member(0, 200, 100));
    hm.put32(M + 58, fix(-100));
    hm.put8(M + 7, 0x10);
    ASSERT_TRUE(frame(SQUAD44_MEMBER_MAIN, M).done());
    EXPECT_EQ(obj(M).handler(), OBJ_DYING1);
    EXPECT_EQ(hm.ram8(L + 32), 2);
    EXPECT_EQ(hm.ram8(L + 34), 2);
    EXPECT_EQ(obj(L).flags() & 0x03, 0x03);

    // Caught as the last one, no escape flagged: 1000 + 10000 to the scoring player.
    put_obj(hm, 6, 0, GameObj{}.handler(LEADER).player_index(2));
    hm.put8(L + 32, 1);
    put_obj(hm, 5, 0, member(0, 200, 100).base_colour(0x2C));
    hm.put8(RAM_BOMB_STATE, BOMB_VORTEX);
    ASSERT_TRUE(frame(SQUAD44_MEMBER_MAIN, M).done());
    EXPECT_EQ(PlayerRec::at(hm, PLAYER_RECS[1]).score(), 11000u);
    EXPECT_EQ(hm.ram8(L + 34), 1);
    EXPECT_EQ(obj(M).colour(), 0x2C);
    ASSERT_FALSE(obj_is_free(hm, 0, 0));
    EXPECT_EQ(obj(obj_addr(0, 0)).handler(), OBJ_STATE_SCORE_POPUP) << "the bonus shows";
    EXPECT_EQ(obj(obj_addr(0, 0)).param(), 10000u);
    // Caught under clear-all, last or not: it ends there, in its base colour.
    hm.put8(RAM_GAME_FLAGS, GAME_FLAG_CLEAR_ALL);
    for (const uint8_t left : {1, 2}) {
        put_obj(hm, 6, 0, GameObj{}.handler(LEADER).player_index(2));
        hm.put8(L + 32, left);
        put_obj(hm, 5, 0, member(0, 200, 100).colour(0x40).base_colour(0x2C));
        ASSERT_TRUE(frame(SQUAD44_MEMBER_MAIN, M).done()) << int(left);
        EXPECT_EQ(obj(M).handler(), OBJ_DYING1) << int(left);
        EXPECT_EQ(obj(M).colour(), 0x2C) << int(left);
    }
    hm.put8(RAM_GAME_FLAGS, 0);
    hm.put8(RAM_BOMB_STATE, 0);

    const uint32_t R = obj_addr(5, 3);
    put_obj(hm, 5, 3, GameObj{}.handler(REPLACEMENT).parent(L));
    ASSERT_TRUE(frame(REPLACEMENT, R).done());
    EXPECT_EQ(obj(R).handler(), WAVE_STATE_MEMBER);
    EXPECT_EQ(obj(R).script(), 0x0F817Eu);
    EXPECT_EQ(obj(R).coll_flags() & 0x06, 0x04);
}

}  // namespace
