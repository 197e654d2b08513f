// Player missiles through their rows: launch steering and allowance, the
// flight to the screen edge, the blast and spark ends, and boss hit marks.
#include "game/core/boss_blocks.h"
#include "game/core/sounds.h"
#include "game/flow/obj_11800C.h"
#include "game/objects/obj_0C9D7E.h"

#include <algorithm>
#include <string>
#include <tuple>

#include "game/core/collision.h"
#include "game/core/obj_init.h"
#include "game/core/rng.h"
#include "game/objects/obj_13E4EE.h"
#include "tests/game/objects/effect_fixture.h"
#include "tests/support/rom_tables.h"

namespace {

using namespace tq_test;

// The ship's script pointer leads to this byte. Its bits are low while held: 0xFF is no input,
// 0xFB left, 0xF7 right and 0xF3 both.
constexpr uint32_t INPUT = 0x40A000;
constexpr uint32_t LAUNCH_REC = 0x1D7000;  // s8 dx, s8 dy, direction, blast size
// Eight frames of 8 bytes fill FRAMES to FRAMES + 0x3F. Direction 0's frame doubles as the blast's
// frame, and HitMarks puts its larger frame right behind them at + 0x40.
constexpr uint32_t FRAMES = 0x1D8000;
// One-tile frames by direction, tile 0x0F01 + index; the flight tables hold
// them in order and the exhaust table reversed, so an index off shows.
constexpr uint32_t dir_frame(uint32_t i) { return FRAMES + 8 * i; }
constexpr uint16_t dir_tile(uint32_t i) { return uint16_t(0x0F01 + i); }

// Holds one missile, one ship and the ROM tables the missile rows read. The poked values differ
// from entry to entry, so a wrong index changes a result. The cases of a test share this memory,
// so each case has to write again whatever an earlier one changed.
class Missiles : public EffectTest {
protected:
    // The missile under test sits in group 7, record 4. Once the row frees it, the record must be
    // put again before the next run.
    const uint32_t msl = obj_addr(7, 4);
    // The flight's own fields of a missile put straight into its tick: no
    // curve flown yet, not homing, no blast, not a ground missile, no
    // animation step.
    void missile_fields() const {
        // Call this after put_obj has written the record and before setting single fields such as
        // the blast size at 77 or the homing byte at 76, since it zeroes those as well.
        hm.put16(msl + 70, 0);
        hm.put8(msl + 76, 0);
        hm.put8(msl + 77, 0);
        hm.put8(msl + 78, 0);
        hm.put16(msl + 58, 0);
        hm.put16(msl + 62, 0);
    }
    // The missile's parent. The allowance a launch takes from, and an ended missile gives back to,
    // is the word at offset 92 of this record.
    const uint32_t ship = PLAYER_RECS[0];

    Missiles() {
        rom_geometry(hm);
        for (uint32_t i = 0; i < 8; i++) put_tile_frame(hm, dir_frame(i), dir_tile(i));
        // The three flight tables are filled alike, so the drawn tile tells the direction only.
        // Which table was chosen shows in the behaviour field: 0x0CA910 for blast size 0, 0x0CA930
        // for size 3 and 0x0CA950 for a ground missile.
        for (uint32_t t : {0x0CA910u, 0x0CA930u, 0x0CA950u}) rom_longs(hm, t, 8, dir_frame);
        // A single step of 100 outlasts the 20 ticks of a blast, so the closing entry is not
        // reached in the blast tests.
        put_anim_list(hm, 0x0CA2CC, {{100, FRAMES}, {-1, 0}});
        // The order is x min, x max, y min, y max. The negative bounds are stored as words, so -16
        // becomes 0xFFF0.
        rom_words(hm, 0x0CC112, 4, [](uint32_t i) { return uint16_t(std::array<int16_t, 4>{-16, 320, -16, 232}[i]); });
        // Launch entries {heading, turn} by direction: index-revealing.
        for (uint32_t d = 0; d < 4; d++) {
            // The headings are 0x1000, 0x1100, 0x9000 and 0x1300. Only direction 2 has the sign
            // bit set, which is what reverses the steering.
            hm.poke_rom16(0x0C9E86 + 4 * d, uint16_t(d == 2 ? 0x9000 : 0x1000 + 0x100 * d));
            // The turns by direction are -64, -80, -96 and -112, each a signed word right after
            // its heading in the 4-byte entry.
            hm.poke_rom16(0x0C9E88 + 4 * d, uint16_t(-(int)(64 + 16 * d)));
        }
        // Eight blast entries of 4 bytes: near box edge, far box edge, zoom and an unused zero.
        // Entry 0 is {-1, 21, 0xC2, 0} and entry 3 would be {-4, 33, 0xCE, 0}, so the entry used
        // can be read off the box.
        rom_bytes(hm, 0x0CA2EC, 32, [](uint32_t i) { return uint8_t(i % 4 == 0 ? -(int)(i / 4) - 1 : i % 4 == 1 ? 20 + i : i % 4 == 2 ? 0xC0 + i : 0); });
        // Both numbers of the burst sound need a command, because RAM_SND_ALT moves the request up
        // by SOUND_ALT_SHIFT.
        put_sound_commands(hm, {SOUND_SMALL_BURST, SOUND_SMALL_BURST + SOUND_ALT_SHIFT});
        put_coll_list(hm, COLL_SHOTS, {});
        put_coll_list(hm, COLL_TARGETS, {});
        put_ship(12, 0);
        hm.put8(INPUT, 0xFF);
    }
    // Puts the ship at pixel (100, 80). The word at 86 is the 6 that enters the missile's attack,
    // and flag bit 0 makes a launch refuse. Calling it again also resets the allowance.
    void put_ship(int16_t allowance, uint8_t flags) {
        PlayerRec p;
        p.x(0x00640000).y(0x00500000).player_flags(flags).script(INPUT);
        p.put<uint16_t>(86, 6);
        p.put<int16_t>(92, allowance);
        put_player(hm, 0, p);
    }
    // The offsets are signed bytes: 0xFC is -4 and 0x06 is +6, so a missile from the ship at (100,
    // 80) starts at (96, 86).
    void launch_rec(uint8_t dir, uint8_t size) { hm.poke_rom_bytes(LAUNCH_REC, {0xFC, 0x06, dir, size}); }
    // Read as a signed word, because a case with an allowance of -3 must compare as negative.
    int16_t allowance() const { return int16_t(hm.ram16(ship + 92)); }
    GameObj rec() const { return GameObj::at(hm, msl); }
};

// Left adds 3072 to the heading and right takes off 4096; a heading with the sign bit set swaps
// the two signs. The turn grows either way, by a quarter for left and an eighth for right: -80
// becomes -100 or -90, and -96 becomes -120 or -108.
TEST_F(Missiles, LaunchSteeringLeftWinsAndNegativeHeadingsSubtract) {
    struct Case {
        uint8_t dir, input;
        uint16_t heading;
        int16_t turn;
    };
    // Direction 1: heading 0x1100, turn -80; direction 2: heading 0x9000 (negative), turn -96.
    const Case cases[] = {
        {1, 0xFF, 0x1100, -80},
        {1, 0xFB, 0x1100 + 3072, -80 + (-80 >> 2)},           // left
        {1, 0xF7, uint16_t(0x1100 - 4096), -80 + (-80 >> 3)},  // right
        {1, 0xF3, 0x1100 + 3072, -100},                        // both: left
        {2, 0xFB, 0x9000 - 3072, -96 - 24},                    // negative heading
        {6, 0xF7, 0x9000 + 4096, -96 - 12},                    // direction AND 3
    };
    // The ship is put again in each round, so the allowance goes from 12 to 11 every time instead
    // of running down over the cases.
    for (const Case& k : cases) {
        launch_rec(k.dir, 0);
        hm.put8(INPUT, k.input);
        put_ship(12, 0);
        // The record starts with leftovers in flip, colour, collision flags, hit byte, zoom and
        // animation. The zeros expected below therefore prove that the launch clears these fields
        // itself.
        put_obj(hm, 7, 4, GameObj().handler(OBJ_STATE_MISSILE).parent(ship).param(LAUNCH_REC).flip(5).hp(-1).colour(9)
                              .coll_flags(0x3F).hit_by(1).zoom_y(3).zoom_x(4).anim_list(0x00120000).anim_timer(7));
        ASSERT_TRUE(run_obj(OBJ_STATE_MISSILE, msl).done());
        EXPECT_EQ(rec().angle(), k.heading) << int(k.dir) << " " << hex(k.input);
        EXPECT_EQ(rec().get<int16_t>(68), k.turn) << int(k.dir) << " " << hex(k.input);
        EXPECT_EQ(rec().pixel_x(), 100 - 4);
        EXPECT_EQ(rec().pixel_y(), 80 + 6);
        EXPECT_EQ(rec().speed(), 8);
        // One hit point in 16.16 fixed point. The tick treats any positive value as alive, down to
        // 1/65536.
        EXPECT_EQ(rec().hp(), 0x10000);
        // The box spans 2 to 13 on both axes, so its centre by whole division is (2 + 13) / 2 = 7.
        // HitMarks::hit relies on that centre.
        EXPECT_EQ(rec().box_left(), 2);
        EXPECT_EQ(rec().box_right(), 13);
        EXPECT_EQ(rec().box_top(), 2);
        EXPECT_EQ(rec().box_bottom(), 13);
        // The base is 0x18000 and each unit of the ship's word at 86 adds 1024: 6 * 1024 = 0x1800,
        // giving 0x19800.
        EXPECT_EQ(rec().attack(), 0x18000 + 6 * 1024);
        EXPECT_EQ(rec().behaviour(), 0x0CA910u);
        EXPECT_EQ(allowance(), 11);
        EXPECT_EQ(rec().handler(), OBJ_STATE_MISSILE_TICK);
        EXPECT_EQ(rec().player_index(), 4) << "a missile's shot kind";
        EXPECT_EQ(rec().parent(), ship);
        EXPECT_EQ(hm.ram16(msl + 52), 0) << "collision flags and hit byte";
        EXPECT_EQ(hm.ram16(msl + 28), 0) << "flip and colour";
        EXPECT_EQ(hm.ram16(msl + 30), 0) << "zoom";
        EXPECT_EQ(hm.ram16(msl + 58), 0) << "animation cursor";
        EXPECT_EQ(rec().anim_timer(), 0);
    }
}

// A launch needs an allowance above 0 as a signed word and a ship without flag bit 0. A refusal
// costs nothing but the missile's own record.
TEST_F(Missiles, AllowanceAndDestroyedShipsRefuseTheLaunch) {
    struct Case {
        uint32_t row;
        int16_t allowance;
        uint8_t flags;
        bool launched;
        uint32_t table;
    };
    const Case cases[] = {
        {OBJ_STATE_MISSILE, 1, 0, true, 0x0CA930},  {OBJ_STATE_MISSILE, 0, 0, false, 0}, {OBJ_STATE_MISSILE, -3, 0, false, 0},
        {OBJ_STATE_GROUND_MISSILE, 1, 0, true, 0x0CA950}, {OBJ_STATE_GROUND_MISSILE, 0, 0, false, 0}, {OBJ_STATE_MISSILE, 5, 1, false, 0},
    };
    // Blast size 3 is what selects table 0x0CA930 for the plain missile; the ground missile takes
    // 0x0CA950 with the same launch record.
    launch_rec(0, 3);
    for (const Case& k : cases) {
        put_ship(k.allowance, k.flags);
        put_obj(hm, 7, 4, GameObj().handler(k.row).parent(ship).param(LAUNCH_REC));
        ASSERT_TRUE(run_obj(k.row, msl).done());
        // A refused launch frees the record it was running in, so nothing is left in the group to
        // tick.
        EXPECT_EQ(obj_is_free(hm, 7, 4), !k.launched) << hex(k.row) << " " << k.allowance;
        EXPECT_EQ(allowance(), k.launched ? k.allowance - 1 : k.allowance);
        if (k.launched) {
            EXPECT_EQ(rec().behaviour(), k.table);
            // The byte at 78 is what the shared tick later reads to tell a ground missile from a
            // plain one, as both rows hand over to the same handler.
            EXPECT_EQ(hm.ram8(msl + 78), k.row == OBJ_STATE_GROUND_MISSILE ? 0xFF : 0);
        }
    }
}

// From 0x1000 the heading falls by 80 a frame for 36 frames, 2880 in all, and then stays at 0x04C0
// until the missile is off the screen.
TEST_F(Missiles, FlightCurvesThirtySixFramesThenLeavesTheScreenGivingBackOnce) {
    launch_rec(0, 0);
    put_ship(12, 0);
    put_obj(hm, 7, 4, GameObj().handler(OBJ_STATE_MISSILE).parent(ship).param(LAUNCH_REC));
    ASSERT_TRUE(run_obj(OBJ_STATE_MISSILE, msl).done());
    int frames = 0;
    uint16_t heading = 0x1000;
    // The limit of 200 ends the loop if the missile does not leave; the check after the loop then
    // fails instead of the test hanging.
    while (!obj_is_free(hm, 7, 4) && frames < 200) {
        // A tick adds the missile to the shot list and draws at the sprite pointer. Both are
        // rewound each frame so that exactly one entry and one tile are expected below.
        put_coll_list(hm, COLL_SHOTS, {});
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        // Rounds the heading's high byte to the nearest of 16 steps and keeps three bits, so
        // opposite headings share a frame. 0x1000 gives (0x10 + 8) >> 4 = 1; below 0x0800 it
        // becomes 0. It is worked out before the tick because the tick draws first and turns
        // afterwards.
        const uint32_t dir = ((heading >> 8) + 8) >> 4 & 7;  // from the heading flown this frame
        ASSERT_TRUE(run_obj(OBJ_STATE_MISSILE_TICK, msl).done());
        frames++;
        if (obj_is_free(hm, 7, 4)) break;
        EXPECT_EQ(tiles_from(SPRITE_FIRST), std::vector<uint16_t>{dir_tile(dir)}) << frames;
        EXPECT_EQ(hm.ram16(msl + 34), dir) << frames;
        if (frames <= 36) heading = uint16_t(heading - 64 - 16);
        EXPECT_EQ(rec().angle(), heading) << frames;
        EXPECT_EQ(coll_list(hm, COLL_SHOTS), std::vector<uint32_t>{msl});
    }
    EXPECT_LT(frames, 200);
    // The launch took 12 down to 11, so 12 here means the missile gave back exactly one on
    // leaving.
    EXPECT_EQ(allowance(), 12);
    // The speed climbs by one a frame up to 32.
    for (const auto& [before, after] : {std::pair{31, 32}, std::pair{32, 32}}) {
        put_obj(hm, 7, 4, GameObj().handler(OBJ_STATE_MISSILE_TICK).hit_by(0).parent(ship).param(LAUNCH_REC).hp(0x10000).pixel_x(100)
                              .pixel_y(100).speed(int16_t(before)).angle(0));
        missile_fields();
        hm.put32(msl + 72, 0x0CA910);
        // With 36 curve frames already flown the heading stays put, which leaves the speed as the
        // thing that changes.
        hm.put16(msl + 70, 36);
        hm.put8(msl + 76, 0);
        hm.put8(msl + 77, 3);  // a blast size beside the homing byte: still no exhaust
        hm.put8(msl + 78, 0);
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        ASSERT_TRUE(run_obj(OBJ_STATE_MISSILE_TICK, msl).done());
        EXPECT_EQ(rec().speed(), after) << before;
        EXPECT_EQ(drawn_sprites(hm).size(), 1u);
    }
}

TEST_F(Missiles, BlastSizeEightStillBlastsForTwentyFrames) {
    launch_rec(0, 8);
    put_ship(11, 0);
    // No hit points left and no hit recorded: with a blast size in byte 77 the tick turns the same
    // record into a blast.
    put_obj(hm, 7, 4, GameObj().handler(OBJ_STATE_MISSILE_TICK).hit_by(0).parent(ship).param(LAUNCH_REC).hp(0).pixel_x(50).pixel_y(60)
                          .coll_flags(0x21));
    missile_fields();
    // Size 8 wraps to entry 0 of the eight blast entries, yet it is not zero, so it still means a
    // blast and not a spark.
    hm.put8(msl + 77, 8);
    hm.put16(msl + 58, 0x0012);  // an exhaust animation part-way through
    hm.put16(msl + 62, 7);
    ASSERT_TRUE(run_obj(OBJ_STATE_MISSILE_TICK, msl).done());
    GameObj o = rec();
    EXPECT_EQ(o.handler(), OBJ_STATE_MISSILE_BLAST);
    EXPECT_EQ(o.player_index(), 5);
    // The whole points sit in the high word: 10000 hit points in 16.16.
    EXPECT_EQ(o.hp(), 10000 << 16);
    EXPECT_EQ(o.attack(), 0x1400);
    EXPECT_EQ(o.box_left(), -1);   // entry 0
    EXPECT_EQ(o.box_right(), 21);
    EXPECT_EQ(o.box_top(), -1);
    EXPECT_EQ(o.box_bottom(), 21);
    EXPECT_EQ(o.coll_flags(), 0x21) << "the box words are written alone";
    // Both zooms come from the entry's third byte, 0xC0 + 2. In the centring, 255 - 0xC2 is 61 and
    // 61 >> 4 is 3, which leaves the 4 pixels expected next.
    EXPECT_EQ(o.zoom_y(), 0xC2);
    EXPECT_EQ(o.zoom_x(), 0xC2);
    // Centred by 7 - ((255 - 0xC2) >> 4) = 4 on both axes.
    EXPECT_EQ(o.pixel_x(), 50 + 4);
    EXPECT_EQ(o.pixel_y(), 60 + 4);
    EXPECT_EQ(hm.ram16(msl + 58), 0) << "animation cursor";
    EXPECT_EQ(o.anim_timer(), 0);
    EXPECT_EQ(o.timer(), 20);
    int ticks = 0;
    while (!obj_is_free(hm, 7, 4) && ticks < 30) {
        ASSERT_TRUE(run_obj(OBJ_STATE_MISSILE_BLAST, msl).done());
        ticks++;
    }
    // The timer starts at 20 and the tick that finds it at 1 is the last, so the blast runs 20
    // ticks.
    EXPECT_EQ(ticks, 20);
    // The blast's end gives the allowance back. Had the change from flight to blast done so too,
    // this would read 13.
    EXPECT_EQ(allowance(), 12);
}

// The blast's timer goes on while its value before the count, as an unsigned
// word, lies in 2..32768; a blast without hit points ends at once undrawn.
TEST_F(Missiles, BlastTimerAndHitPointsEndTheBlast) {
    struct Case {
        uint16_t timer;
        int32_t hp;
        bool goes_on;
    };
    // The blast goes on while the counted-down word is positive when signed: 0x8000 - 1 = 0x7FFF
    // is, while 0x8001 - 1 = 0x8000 is not, and 0 - 1 wraps to -1.
    for (const Case k : {Case{2, 1, true}, Case{1, 1, false}, Case{0, 1, false}, Case{0x8000, 1, true},
                         Case{0x8001, 1, false}, Case{20, 0, false}, Case{20, -1, false}}) {
        SCOPED_TRACE(hex(k.timer) + " hp " + std::to_string(k.hp));
        put_ship(11, 0);
        put_obj(hm, 7, 4, GameObj().handler(OBJ_STATE_MISSILE_BLAST).parent(ship).hp(k.hp).timer(k.timer));
        hm.put16(msl + 58, 0);  // the animation as the blast's start leaves it
        hm.put16(msl + 62, 0);
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        put_coll_list(hm, COLL_SHOTS, {});
        ASSERT_TRUE(run_obj(OBJ_STATE_MISSILE_BLAST, msl).done());
        EXPECT_EQ(obj_is_free(hm, 7, 4), !k.goes_on);
        EXPECT_EQ(allowance(), k.goes_on ? 11 : 12);
        // A moved sprite pointer means something was drawn. With hit points left the blast draws
        // on its last tick as well, though its record is freed in that tick.
        EXPECT_EQ(hm.ram32(RAM_SPRITE_PTR) != SPRITE_FIRST, k.hp > 0);
        if (k.hp > 0) {
            // The record's bytes outlive its release, so the counted timer can be read after the
            // last tick too; a timer of 0 wraps to 0xFFFF.
            EXPECT_EQ(rec().timer(), uint16_t(k.timer - 1));
        }
    }
}

TEST_F(Missiles, AnimationsOrFramesThatCannotBeShownDeclineUntouched) {
    // A blast list without a step that shows a frame.
    put_anim_list(hm, 0x0CA2CC, {{-1, 0}});
    // Hit points and timer would let the blast go on, so the animation list is the one reason left
    // to decline.
    put_obj(hm, 7, 4, GameObj().handler(OBJ_STATE_MISSILE_BLAST).parent(ship).hp(10000 << 16).timer(20));
    EXPECT_TRUE(declined_clean(run_obj(OBJ_STATE_MISSILE_BLAST, msl))) << "blast";

    // An exhaust frame of 0 x 0 cells (65536 of each), after the missile itself drew.
    const uint32_t exhaust = 0x1D9000, huge = 0x1D9100;
    // One zero long is the whole frame header, which gives the 0 x 0 cells.
    hm.poke_rom32(huge, 0);
    rom_longs(hm, exhaust, 8, [=](uint32_t) { return huge; });
    put_anim_list(hm, 0x0CA116, {{5, exhaust}, {-1, 0}});
    put_obj(hm, 7, 4, GameObj().handler(OBJ_STATE_MISSILE_TICK).hit_by(0).parent(ship).param(LAUNCH_REC).hp(0x10000).pixel_x(100)
                          .pixel_y(100).angle(0));
    missile_fields();
    hm.put32(msl + 72, 0x0CA910);
    // The exhaust is drawn for a homing missile only, so this byte is needed to reach the bad
    // frame at all.
    hm.put8(msl + 76, 0xFF);
    hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
    EXPECT_TRUE(declined_clean(run_obj(OBJ_STATE_MISSILE_TICK, msl))) << "exhaust";
}

TEST_F(Missiles, DestroyedMissileBecomesASparkDeflectedByHardTargets) {
    for (bool hard : {false, true}) {
        // The target's collision flags decide the spark: one that takes no damage deflects it,
        // while a plain one lets it keep the missile's heading.
        const uint32_t target = put_obj(hm, 6, 0, GameObj().coll_flags(hard ? COLL_NO_DAMAGE_TAKEN : 0));
        put_ship(11, 0);
        // A fixed seed lets the random part of the deflection be worked out again below with
        // step_main.
        hm.put32(RAM_RNG_SEED, 0x12345678);
        put_obj(hm, 7, 4, GameObj().handler(OBJ_STATE_MISSILE_TICK).parent(ship).param(LAUNCH_REC).hp(0).angle(0x4080)
                              .hit_by(1).hit_partner(target).x(0x00320000).y(0x00280000).colour(9)
                              .zoom_y(2).zoom_x(2).anim_list(0x000C0000).anim_timer(3));
        missile_fields();
        hm.put8(msl + 77, 0);
        hm.put8(msl + 76, 0xFF);  // homing: the spark is carried by the scroll all the same
        ASSERT_TRUE(run_obj(OBJ_STATE_MISSILE_TICK, msl).done());
        const GameObj o = rec();
        EXPECT_EQ(o.handler(), OBJ_STATE_SHOT_SPARK);
        EXPECT_EQ(hm.ram8(msl + 76), 0);
        EXPECT_EQ(allowance(), 12);
        // Moved 16 along 0x40 (straight down): the centre is 8 further.
        EXPECT_EQ(o.script(), 0x00320000u + 0x80000);
        EXPECT_EQ(o.behaviour(), 0x00280000u + uint32_t(16 * sin_entry(0x40)) + 0x80000);
        // Six random bits give 0 to 63, so a deflected heading is turned by 96 to 159 steps of
        // 256, about 135 to 224 degrees, which throws the spark back the way it came.
        const uint32_t r = (step_main(0x12345678) >> 16) & 0x3F;
        EXPECT_EQ(o.counter(), hard ? uint8_t(0x40 + r + 96) : 0x40);
        EXPECT_EQ(o.hit_partner(), hard ? 0x0CAB02u : 0x0CAAE8u);
        EXPECT_EQ(o.speed(), 0);
        EXPECT_EQ(o.colour(), 0);
        EXPECT_EQ(hm.ram16(msl + 30), 0) << "zoom";
        EXPECT_EQ(hm.ram16(msl + 58), 0) << "animation cursor";
        EXPECT_EQ(o.anim_timer(), 0);
        EXPECT_EQ(hm.ram8(msl + 32), 0) << "the heading byte moved down and cleared";
    }
    // Terrain under the centre (pixel + 8) deflects it into a spark; terrain a
    // cell lower does not.
    for (const bool under : {true, false}) {
        SCOPED_TRACE(under);
        for (uint32_t i = 0; i < 64 * 80; i++) hm.put8(COLL_TERRAIN_BITS + i, 0);
        // The terrain map holds one bit per 8-pixel cell, 640 cells to a row. The centre (108, 68)
        // is column 13 of row 8: cell 8 * 640 + 13 = 5133, which is byte 641, bit 0x04. The other
        // case sets the same column in row 9.
        const uint32_t cell = (under ? 68 / 8 : 76 / 8) * 640 + 108 / 8;
        hm.put8(COLL_TERRAIN_BITS + cell / 8, uint8_t(0x80 >> (cell % 8)));
        put_ship(11, 0);
        // Speed 0 keeps the missile in place for this tick, so the centre stays in the chosen
        // cell.
        put_obj(hm, 7, 4, GameObj().handler(OBJ_STATE_MISSILE_TICK).hit_by(0).parent(ship).param(LAUNCH_REC).hp(0x10000)
                              .pixel_x(100).pixel_y(60).speed(0).angle(0));
        missile_fields();
        hm.put32(msl + 72, 0x0CA910);
        hm.put16(msl + 70, 36);
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        ASSERT_TRUE(run_obj(OBJ_STATE_MISSILE_TICK, msl).done());
        EXPECT_EQ(rec().handler(), under ? OBJ_STATE_SHOT_SPARK : OBJ_STATE_MISSILE_TICK);
        if (under) {
            EXPECT_EQ(rec().hit_partner(), 0x0CAB02u) << "deflected";
        }
    }
    // The last terrain bit would still be set here; the map is emptied so that only the hit points
    // decide the next case.
    for (uint32_t i = 0; i < 64 * 80; i++) hm.put8(COLL_TERRAIN_BITS + i, 0);
    // Hit points of 1 (1/65536) still fly.
    put_obj(hm, 7, 4, GameObj().handler(OBJ_STATE_MISSILE_TICK).hit_by(0).parent(ship).param(LAUNCH_REC).hp(1).pixel_x(100)
                          .pixel_y(100).speed(0).angle(0));
    missile_fields();
    hm.put32(msl + 72, 0x0CA910);
    hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
    ASSERT_TRUE(run_obj(OBJ_STATE_MISSILE_TICK, msl).done());
    EXPECT_EQ(rec().handler(), OBJ_STATE_MISSILE_TICK);
}

// The bounds {x min -16, x max 320, y min -16, y max 232}, each on both sides.
TEST_F(Missiles, TheFlightEndsOutsideTheBounds) {
    const std::tuple<int16_t, int16_t, bool> cases[] = {
        {-16, 100, false}, {-17, 100, true}, {320, 100, false}, {321, 100, true},
        {100, -16, false}, {100, -17, true}, {100, 232, false}, {100, 233, true},
    };
    for (const auto& [x, y, gone] : cases) {
        SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
        put_ship(11, 0);
        // With speed 0 the position tested against the bounds is the very one given here. The
        // bounds themselves still count as inside.
        put_obj(hm, 7, 4, GameObj().handler(OBJ_STATE_MISSILE_TICK).hit_by(0).parent(ship).param(LAUNCH_REC).hp(0x10000).pixel_x(x)
                              .pixel_y(y).speed(0).angle(0));
        missile_fields();
        hm.put32(msl + 72, 0x0CA910);
        hm.put16(msl + 70, 36);
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        ASSERT_TRUE(run_obj(OBJ_STATE_MISSILE_TICK, msl).done());
        EXPECT_EQ(obj_is_free(hm, 7, 4), gone);
        EXPECT_EQ(allowance(), gone ? 12 : 11);
    }
}

TEST_F(Missiles, GroundMissileSwitchesToHomingNearTheScreenEdgeOrTerrainAhead) {
    launch_rec(5, 0);
    // The switch to homing takes its new heading from this table of words by launch direction.
    // Entry 5 is filled because the launch record says 5, and unlike the launch table it is not
    // indexed by the low two bits, which would give entry 1.
    hm.poke_rom16(0x0CA204 + 2 * 5, 0xA500);
    for (int16_t y : {int16_t(223), int16_t(224), int16_t(-7), int16_t(-8)}) {
        put_obj(hm, 7, 4, GameObj().handler(OBJ_STATE_MISSILE_TICK).hit_by(0).parent(ship).param(LAUNCH_REC).hp(0x10000).pixel_x(100)
                              .pixel_y(y).speed(8).angle(0));
        missile_fields();
        hm.put32(msl + 72, 0x0CA950);
        hm.put16(msl + 70, 36);
        hm.put8(msl + 78, 0xFF);
        ASSERT_TRUE(run_obj(OBJ_STATE_MISSILE_TICK, msl).done());
        // 223 + 7 = 230 is still inside and 224 + 7 = 231 is not. At the top, -7 + 7 = 0 is
        // inside, while -8 + 7 = -1 reads as 0xFFFF and is far above 230.
        const bool switched = y == 224 || y == -8;  // look-ahead y + 7 above 230 as an unsigned word
        EXPECT_EQ(hm.ram8(msl + 76), switched ? 0xFF : 0) << y;
        EXPECT_EQ(hm.ram8(msl + 78), switched ? 0 : 0xFF);
        // Switching quarters the speed before the usual gain of one: 8 / 4 + 1 = 3. A missile that
        // does not switch goes from 8 to 9.
        EXPECT_EQ(rec().speed(), switched ? 8 / 4 + 1 : 9);
        EXPECT_EQ(rec().angle(), switched ? 0xA500 : 0);
    }
    // Heading 0x4000 looks straight down: cosine 0 keeps the look-ahead x on
    // the first pixel of cell column 13 (96 + 8), so a cosine read from the
    // wrong entry drops it into column 12. y 98.5 moves 4 px and looks 8 px
    // further: 110 + 8 = 118, cell row 14; the missile's own cell (row 13)
    // stays clear.
    const uint32_t ahead_row = 14;
    // One terrain cell is set at a time. Columns 12 and 14 must not trigger the switch, which pins
    // the look-ahead x to column 13 from both sides.
    for (uint32_t column : {12u, 13u, 14u}) {
        put_obj(hm, 7, 4, GameObj().handler(OBJ_STATE_MISSILE_TICK).hit_by(0).parent(ship).param(LAUNCH_REC).hp(0x10000)
                              .x(96 << 16).y(98 << 16 | 0x8000).speed(8).angle(0x4000));
        missile_fields();
        hm.put32(msl + 72, 0x0CA950);
        hm.put16(msl + 70, 36);
        hm.put8(msl + 78, 0xFF);
        // Terrain checking is left on and the map unscrolled, so the cell worked out below is the
        // one the missile looks at.
        hm.put8(COLL_TERRAIN_OFF, 0);
        hm.put32(COLL_TERRAIN_SCROLL, 0);
        for (uint32_t i = 0; i < 64 * 80; i++) hm.put8(COLL_TERRAIN_BITS + i, 0);
        const uint32_t cell = ahead_row * 640 + column;
        hm.put8(COLL_TERRAIN_BITS + cell / 8, uint8_t(0x80 >> (cell % 8)));
        ASSERT_TRUE(run_obj(OBJ_STATE_MISSILE_TICK, msl).done());
        const bool switched = column == 13;
        EXPECT_EQ(hm.ram8(msl + 76), switched ? 0xFF : 0) << column;
        EXPECT_EQ(rec().angle(), switched ? 0xA500 : 0x4000) << column;
        EXPECT_EQ(rec().speed(), switched ? 8 / 4 + 1 : 9) << column;
    }
}

TEST_F(Missiles, HomingTurnsAtMost512TowardTheChosenTarget) {
    const uint32_t exhaust = 0x1D9000;
    rom_longs(hm, exhaust, 8, [](uint32_t i) { return dir_frame(7 - i); });
    put_anim_list(hm, 0x0CA116, {{5, exhaust}, {-1, 0}});
    // The box of 0 to 16 puts the target's middle 8 pixels in, level with the missile's own
    // centre. Right therefore lies at heading 0 exactly and below at 0x4000.
    const uint32_t right = put_obj(hm, 6, 0, GameObj().pixel_x(150).pixel_y(100).box_top(0).box_bottom(16));
    const uint32_t below = put_obj(hm, 6, 1, GameObj().pixel_x(100).pixel_y(150).box_left(0).box_right(16));
    // A target with this flag is passed over even when it comes first in the list, and alone it
    // leaves the missile without a target.
    const uint32_t never = put_obj(hm, 6, 2, GameObj().coll_flags(COLL_HOMING_NEVER));
    put_obj(hm, 7, 3, GameObj());  // the record before the missile: none of its bytes is 0
    struct Case {
        uint16_t from;
        std::vector<uint32_t> list;
        std::vector<uint8_t> flags;  // of right, below
        uint16_t to;
        uint32_t dir = 0;  // of the heading flown this frame
    };
    // A difference under 512 is halved with an arithmetic shift and a larger one is cut to 512.
    // The shift rounds down, so the two signs differ: -511 becomes -256 (0x01FF to 0x00FF) and 511
    // becomes 255 (0xFE01 to 0xFF00).
    const Case cases[] = {
        {0x0000, {never, below}, {0, 0}, 0x0200},           // a quarter turn away: 512
        {0x01FF, {right}, {0, 0}, 0x00FF},                  // -511: half of it
        {0x0200, {right}, {0, 0}, 0x0000},                  // -512: the clamp
        {0x0000, {below, right}, {0, 4}, 0x0000},           // below preferred: the first plain entry, right
        {0x0000, {right, below}, {4, 4}, 0x0200},           // only preferred ones: the last, below
        {0x4000, {right}, {0, 0}, 0x3E00, 4},               // facing down: the exhaust of direction 4
        {0xFE00, {right}, {0, 0}, 0x0000},                  // exactly 512: turns by 512
        {0xFE01, {right}, {0, 0}, 0xFF00},                  // 511: half of it
        {0x0100, {never}, {0, 0}, 0x0100},                  // no target: no turn
    };
    for (const Case& k : cases) {
        // Only the collision flags change between cases, so they are written straight into the two
        // target records.
        hm.put8(right + 52, k.flags[0]);
        hm.put8(below + 52, k.flags[1]);
        put_coll_list(hm, COLL_TARGETS, k.list);
        put_obj(hm, 7, 4, GameObj().handler(OBJ_STATE_MISSILE_TICK).hit_by(0).parent(ship).param(LAUNCH_REC).hp(0x10000).x(100 << 16)
                              .y(100 << 16).speed(0).angle(k.from));
        missile_fields();
        hm.put32(msl + 72, 0x0CA910);
        hm.put8(msl + 76, 0xFF);
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        ASSERT_TRUE(run_obj(OBJ_STATE_MISSILE_TICK, msl).done());
        EXPECT_EQ(rec().angle(), k.to) << hex(k.from);
        // The exhaust is drawn through the missile's own record, which is moved back and then
        // restored; a lost restore would show here as a jump.
        EXPECT_EQ(rec().pixel_x(), 100);  // the exhaust's move is undone
        EXPECT_EQ(rec().pixel_y(), 100);
        EXPECT_EQ(rec().speed(), 1) << "its speed back, then one more";
        // The exhaust 56 back along the heading's high byte.
        const uint32_t a = k.from >> 8;
        const std::vector<SpriteDrawn> drawn = drawn_sprites(hm);
        ASSERT_EQ(drawn.size(), 2u);
        EXPECT_EQ(drawn[1].x, (((rec().x() - 56 * sin_entry(a + 64)) >> 16) & 0xFFF)) << hex(k.from);
        EXPECT_EQ(drawn[1].y, (((rec().y() - 56 * sin_entry(a)) >> 16) & 0xFFF)) << hex(k.from);
        // The missile draws first and the exhaust second. For direction 0 the tiles are 0x0F01 and
        // then 0x0F08 from the reversed table.
        EXPECT_EQ(tiles_from(SPRITE_FIRST), (std::vector<uint16_t>{dir_tile(k.dir), dir_tile(7 - k.dir)}));
        EXPECT_EQ(rec().frame(), dir_frame(7 - k.dir)) << "the exhaust's frame stays";
    }
}

// Adds a damaged boss anchored at (200, 100). Marks are kept as 16-pixel cells relative to that
// anchor, so the tests give hits as offsets from it.
class HitMarks : public Missiles {
protected:
    HitMarks() {
        hm.put8(RAM_HAND_BOSS.damaged, 1);
        hm.put16(RAM_HAND_BOSS.anchor_x, 200);
        hm.put16(RAM_HAND_BOSS.anchor_y, 100);
        put_grid_frame(hm, FRAMES + 0x40, 3, 5, 0x0F10);
    }
    // A missile that hit a boss part (group 3) whose box centre lands on (x, y).
    RowResult hit(int16_t x, int16_t y, uint32_t group = 3) {
        // The part takes record 31, out of the way of record 0, where the tests look for the newly
        // made follower.
        const uint32_t part = put_obj(hm, group, 31, GameObj());
        // The box from 2 to 13 has its centre at 7, so placing the missile 7 pixels up and left
        // makes the hit land on (x, y).
        put_obj(hm, 7, 4, GameObj().handler(OBJ_STATE_MISSILE_TICK).parent(ship).param(LAUNCH_REC).hp(0x10000).hit_by(1)
                              .hit_partner(part).pixel_x(int16_t(x - 7)).pixel_y(int16_t(y - 7)).box_left(2)
                              .box_right(13).box_top(2).box_bottom(13).frame(FRAMES + 0x40));
        missile_fields();
        hm.put32(msl + 72, 0x0CA910);
        return run_obj(OBJ_STATE_MISSILE_TICK, msl);
    }
};

TEST_F(HitMarks, CellsAreDividedTowardZeroAndCountedUpToThirtyTwo) {
    struct Case {
        uint16_t count;
        int16_t x, y;
        bool marked;
        uint32_t cell;
    };
    // The cell's y goes in the high word and its x in the low word. Rounding down instead would
    // turn the -15 of the second case into -1 and give 0xFFFF0000.
    const Case cases[] = {
        {0, 200 - 17, 100 + 33, true, 0x0002FFFF},   // -17 / 16 = -1, 33 / 16 = 2
        {31, 200 + 15, 100 - 15, true, 0x00000000},  // the 32nd mark
        {32, 200 + 40, 100, false, 0},
    };
    for (const Case& k : cases) {
        hm.put16(RAM_HIT_MARK_COUNT, k.count);
        // The earlier marks hold values that match no cell hit here, so a case cannot be skipped
        // as already marked.
        for (uint32_t i = 0; i < k.count; i++) hm.put32(RAM_HIT_MARKS + 4 * i, 0x7F000000 | i);
        const RowResult r = hit(k.x, k.y);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(hm.ram16(RAM_HIT_MARK_COUNT), k.count + k.marked);
        EXPECT_EQ(played(r), k.marked ? std::vector<uint8_t>{SOUND_SMALL_BURST} : std::vector<uint8_t>{});
        if (!k.marked) continue;
        EXPECT_EQ(hm.ram32(RAM_HIT_MARKS + 4 * k.count), k.cell);
        const GameObj follower = GameObj::at(hm, obj_addr(3, 0));
        EXPECT_EQ(follower.handler(), OBJ_STATE_FOLLOWER);
        // The follower gets the offset in pixels, not in cells, and with x in the high word, the
        // reverse of the stored mark.
        EXPECT_EQ(follower.param(), uint32_t(uint16_t(k.x - 200)) << 16 | uint16_t(k.y - 100));
        const GameObj frag = GameObj::at(hm, obj_addr(5, 0));
        EXPECT_EQ(frag.handler(), OBJ_STATE_FRAGMENT);
        // The 40 and 24 are eight times the 5 and 3 of the grid frame the missile carries.
        EXPECT_EQ(frag.param(), uint32_t(40) << 24 | uint32_t(24) << 16 | 2);
        // The follower and the fragment are released so that the next case finds them in record 0
        // again.
        obj_set_free(hm, 3, 0, true);
        obj_set_free(hm, 5, 0, true);
    }
    // With groups 3 and 5 full the follower and the fragment go on into 4 and 6.
    hm.put16(RAM_HIT_MARK_COUNT, 0);
    fill_group(hm, 3);
    fill_group(hm, 5);
    ASSERT_TRUE(hit(200 + 40, 100).done());
    EXPECT_EQ(hm.ram16(RAM_HIT_MARK_COUNT), 1);
    EXPECT_EQ(GameObj::at(hm, obj_addr(4, 0)).handler(), OBJ_STATE_FOLLOWER);
    EXPECT_EQ(GameObj::at(hm, obj_addr(6, 0)).handler(), OBJ_STATE_FRAGMENT);
    // The search stops at the first group with room, so nothing has spilled over into group 7.
    EXPECT_TRUE(obj_is_free(hm, 7, 0));
}

// Only a hit on a part of group 3 or 4 marks, and only while the boss is
// damaged; the hit is taken off the missile wherever the group allows a mark.
TEST_F(HitMarks, OnlyHitsOnGroupsThreeAndFourOfADamagedBossMark) {
    struct Case {
        uint32_t group;
        uint8_t damaged;
        bool marked, hit_taken;
    };
    for (const Case k : {Case{3, 1, true, true}, Case{4, 1, true, true}, Case{2, 1, false, false},
                         Case{5, 1, false, false}, Case{4, 0, false, true}}) {
        SCOPED_TRACE(std::to_string(k.group) + " damaged " + std::to_string(k.damaged));
        // Parts, followers and fragments from the previous case would otherwise stay in the pool.
        pool_all_free(hm);
        hm.put8(RAM_HAND_BOSS.damaged, k.damaged);
        hm.put16(RAM_HIT_MARK_COUNT, 0);
        const RowResult r = hit(200 + 40, 100, k.group);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(hm.ram16(RAM_HIT_MARK_COUNT), k.marked ? 1 : 0);
        EXPECT_EQ(played(r), k.marked ? std::vector<uint8_t>{SOUND_SMALL_BURST} : std::vector<uint8_t>{});
        // Group 4 of an undamaged boss takes the hit off without a mark, so the group is what
        // decides this and not the damage.
        EXPECT_EQ(rec().hit_by(), k.hit_taken ? 0 : 1);
    }
}

TEST_F(HitMarks, AMarkedCellIsSkippedAndAFailedFollowerLeavesItUncounted) {
    hm.put16(RAM_HIT_MARK_COUNT, 1);
    // An offset of (20, 20) divides to 20 / 16 = 1 on both axes, the cell stored here as already
    // marked.
    hm.put32(RAM_HIT_MARKS, 0x00010001);
    RowResult r = hit(200 + 20, 100 + 20);
    EXPECT_TRUE(played(r).empty());
    EXPECT_EQ(hm.ram16(RAM_HIT_MARK_COUNT), 1);

    // With no free record in groups 3 and 4 the follower cannot be made.
    for (uint32_t g = 3; g <= 4; g++) hm.put32(OBJ_FREE_BITS + 4 * g, 0);
    hm.put8(RAM_SND_ALT, 1);
    r = hit(200 + 40, 100);
    EXPECT_TRUE(played(r).empty());
    EXPECT_EQ(hm.ram16(RAM_HIT_MARK_COUNT), 1);
    // The cell is written before the follower is made, but without the count it is not a mark: the
    // same hit can be tried again and uses the same entry.
    EXPECT_EQ(hm.ram32(RAM_HIT_MARKS + 4), 0x00000002u);

    // Frees 31 records of group 3. The same hit now succeeds, since the failed one was not
    // counted, and plays the burst under its alternate number.
    hm.put32(OBJ_FREE_BITS + 12, 0x7FFFFFFF);
    r = hit(200 + 40, 100);
    EXPECT_EQ(played(r), std::vector<uint8_t>{SOUND_SMALL_BURST + SOUND_ALT_SHIFT});
    EXPECT_EQ(hm.ram16(RAM_HIT_MARK_COUNT), 2);
}

TEST(MissileRows, FourRowsOfSubsystemFive) {
    const tq_native_table_t* t = tq_native_program_table();
    ASSERT_NE(t, nullptr);
    for (uint32_t addr : {OBJ_STATE_MISSILE, OBJ_STATE_GROUND_MISSILE, OBJ_STATE_MISSILE_TICK, OBJ_STATE_MISSILE_BLAST}) {
        const auto it = std::find_if(t->rows.begin(), t->rows.end(), [&](const native_entry_t& e) { return e.addr == addr; });
        ASSERT_NE(it, t->rows.end()) << hex(addr);
        // The subsystem list runs parallel to the rows, so a row's position is also the index of
        // its subsystem.
        EXPECT_EQ(t->subsystem[size_t(it - t->rows.begin())], 5u) << hex(addr);
    }
}

}  // namespace
