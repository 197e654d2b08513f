// What the hanging-chain boss's links carry and throw, through their rows:
// decorations that open in turn, the tip's mouth, splashes, the puff
// emitter and its puffs.
#include <algorithm>
#include <vector>

#include "game/bosses/scripted/chain_boss.h"
#include "game/bosses/scripted/obj_19090C.h"
#include "game/bosses/scripted/obj_190FD0.h"
#include "game/bosses/scripted/obj_191486.h"
#include "game/core/collision.h"
#include "game/core/obj_common.h"
#include "game/core/obj_script10.h"
#include "game/core/ram.h"
#include "game/core/sounds.h"
#include "game/objects/objects_ram.h"
#include "tests/game/bosses/script_boss_fixture.h"
#include "tests/support/game_views.h"

namespace {

using namespace tq_test;

// A record with one more field set.
template <class T> GameObj with(GameObj o, uint32_t off, T v) {
    o.put<T>(off, v);
    return o;
}


// CLOSED_ANIM and OPEN_ANIM name the word before a list, so the entries start 2 bytes later. The
// 32 offset pairs end right where FRAME_OFFSETS begins; a 33rd would overwrite the tip's rows.
constexpr uint32_t FRAME = 0x1C0000, FRAME_OPEN = 0x1C0008, CLOSED_ANIM = 0x1C4000, OPEN_ANIM = 0x1C4020;
constexpr uint32_t OFFSETS = 0x1C4100, FRAME_OFFSETS = 0x1C4140, REC = 0x1C4200, TIP_REC = 0x1C4220;

// C is the parent of the link L, O is the record whose state each test runs, and SHOT is the
// record that hits the mouth.
constexpr uint32_t C = obj_addr(2, 0), L = obj_addr(6, 0), O = obj_addr(5, 0), SHOT = obj_addr(7, 0);

// Builds the tables the decoration states read, with a different offset at each index so that a
// wrong row shows up in the position. The tests then set a link and its record, run one state on O
// and read RAM and the sprites back.
class ChainEffects : public ScriptBossTest {
protected:
    ChainEffects() {
        put_tile_frame(hm, FRAME, 0x700);
        put_tile_frame(hm, FRAME_OPEN, 0x701);
        // The word before a list must be one the animation service accepts: 0 is, while the tests
        // write 13 here to make a state decline.
        hm.poke_rom16(CLOSED_ANIM, 0);
        put_anim_list(hm, CLOSED_ANIM + 2, {{5, FRAME}, {-1, 0}});
        hm.poke_rom16(OPEN_ANIM, 0);
        put_anim_list(hm, OPEN_ANIM + 2, {{7, FRAME_OPEN}, {-1, 0}});
        // Offsets {dx, dy} by index; the tip's by the tip's frame, then the default past the rows.
        for (uint32_t i = 0; i < 32; i++) hm.poke_rom_bytes(OFFSETS + 2 * i, {uint8_t(i), uint8_t(-int(i) - 1)});
        for (uint32_t r = 0; r < 3; r++) {
            hm.poke_rom32(FRAME_OFFSETS + 6 * r, 0x1D0000 + 0x10 * r);
            hm.poke_rom_bytes(FRAME_OFFSETS + 6 * r + 4, {uint8_t(20 + r), uint8_t(-30 - int(r))});
        }
        // Three rows end at byte 18, and a search that runs off them still takes its pair 4 bytes
        // on, at byte 22: 127 and -128 as signed bytes.
        hm.poke_rom_bytes(FRAME_OFFSETS + 22, {0x7F, 0x80});
        record(REC, 0x0800, 16, 8);
        record(TIP_REC, 0x0A00, 0, 32);
        hm.poke_rom32(TIP_REC + 16, FRAME_OFFSETS);
        for (uint32_t r = 0; r < 8; r++) {
            hm.poke_rom16(0x17BD48 + 4 * r, uint16_t(r + 1));
            hm.poke_rom16(0x17BD4A + 4 * r, uint16_t(-int(r) - 10));
        }
        put_sound_commands(hm, {SOUND_DEFLECT, SOUND_DEFLECT + SOUND_ALT_SHIFT, SOUND_IMPACT,
                                SOUND_IMPACT + SOUND_ALT_SHIFT});
        put_player(hm, 0, PlayerRec{}.score(1000).x(fixed(40)).y(fixed(150)));
        hm.put32(RAM_TARGET_PLAYER, PLAYER_RECS[0]);
    }
    // The offset index is the high byte of the link's angle plus the bias, kept to 8 bits, over
    // the divisor. The decoration's number is the high byte of its word, so 0x0800 is decoration
    // 8. The tip's record goes on with a long at +16, the address of its rows by frame.
    void record(uint32_t at, uint16_t number, uint8_t bias, uint8_t divisor) {
        hm.poke_rom16(at, number);
        hm.poke_rom32(at + 2, CLOSED_ANIM);
        hm.poke_rom32(at + 6, OPEN_ANIM);
        hm.poke_rom32(at + 10, OFFSETS);
        hm.poke_rom8(at + 14, bias);
        hm.poke_rom8(at + 15, divisor);
    }
    // A link at (150, 100) and its decoration, started from `rec`, closed.
    void decoration(uint32_t rec, uint16_t number, uint16_t link_angle = 0) {
        pool_all_free(hm);
        GameObj{}.write(hm, obj_addr(4, OBJ_SLOTS - 1));  // set bytes just before the decoration's record
        put_obj(hm, 2, 0, GameObj{}.handler(0x18F1C2));
        put_obj(hm, 6, 0, GameObj{}.handler(0x190B1A).parent(C).world_x(fixed(150, 0x4444)).world_y(fixed(100)).angle(link_angle).anim_type(0));
        // The start has already taken the number word, so the argument points 2 bytes into the
        // record. Timer 3 differs from the 5 of a fresh closed list, which tells a restart from a
        // plain tick.
        GameObj d = GameObj{}.handler(CB_DECO_STATE_DECORATION).parent(L).param(rec + 2).frame(FRAME).anim_list(CLOSED_ANIM + 2).anim_timer(3);
        d.anim_type(0).aux(0);
        // The number word covers +34 and +35. Its low byte is what aux reads, with bit 0 meaning
        // open, so 0x0800 leaves the decoration closed.
        put_obj(hm, 5, 0, with<uint16_t>(d, 34, number));
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        hm.put8(SB_CTL_BITS, 0x02);
        hm.put8(CB_DECO_TURN, 7);
    }
    RowResult run(uint32_t state) { return run_obj(state, O); }
};

// ---- decorations ---------------------------------------------------------------------

TEST_F(ChainEffects, ADecorationStartsClosedFromItsRecord) {
    // These fields start dirty to show what the start overwrites: the world position goes to 0,
    // while hp and attack get 1 in the integer word and keep 0x1111 and 0x2222 below it.
    put_obj(hm, 5, 0, GameObj{}.handler(CB_CHAIN_STATE_DECORATION).parent(L).param(REC).world_x(fixed(9)).hp(fixed(5, 0x1111)).attack(fixed(4, 0x2222)));
    ASSERT_TRUE(run(CB_CHAIN_STATE_DECORATION).done());
    const GameObj d = obj(O);
    EXPECT_EQ(d.handler(), CB_DECO_STATE_DECORATION);
    EXPECT_EQ(hm.ram16(O + 34), 0x0800);
    EXPECT_EQ(d.param(), REC + 2);
    EXPECT_EQ(d.frame(), FRAME);
    EXPECT_EQ(d.anim_timer(), 5);
    EXPECT_EQ(d.hp(), fixed(1, 0x1111));
    EXPECT_EQ(d.attack(), fixed(1, 0x2222));  // the integer words only
    EXPECT_EQ(d.coll_flags(), 10);
    EXPECT_EQ(d.world_x(), 0);
    hm.poke_rom16(CLOSED_ANIM, 13);
    put_obj(hm, 5, 0, GameObj{}.handler(CB_CHAIN_STATE_DECORATION).parent(L).param(REC));
    EXPECT_TRUE(declined_clean(run(CB_CHAIN_STATE_DECORATION)));
}

// Decorations 7, 8 and 9 open in turn at phases 31, 63 and 95 of a 128-frame
// cycle; the tip's opens at 127 whatever the turn.
TEST_F(ChainEffects, DecorationsOpenInTurnWhileTheChainHangsStill) {
    // The phase is the frame AND 127, so frame 159 counts as 31. Decoration 8 at phase 63 opens
    // only when the turn is 8, and then moves it on to 9. Bit 0x20 in ctl holds back decoration 7
    // but not the tip, which is number 10.
    struct Case {
        uint8_t n, turn, ctl;
        uint16_t frame;
        bool opens;
        uint8_t turn_after;
    } cases[] = {
        {7, 7, 0x02, 31, true, 8},     {7, 7, 0x02, 159, true, 8}, {7, 7, 0x02, 30, false, 7},
        {8, 7, 0x02, 63, false, 7},    {8, 8, 0x02, 63, true, 9},  {9, 9, 0x02, 95, true, 10},
        {7, 7, 0x22, 31, false, 7},    {10, 7, 0x22, 127, true, 7}, {10, 9, 0x02, 95, false, 9},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << int(k.n) << " turn " << int(k.turn) << " frame " << k.frame);
        record(REC, uint16_t(k.n << 8), 16, 8);
        decoration(REC, uint16_t(k.n << 8));
        hm.put8(CB_DECO_TURN, k.turn);
        hm.put8(SB_CTL_BITS, k.ctl);
        hm.put16(RAM_GAME_FRAME, k.frame);
        ASSERT_TRUE(run(CB_DECO_STATE_DECORATION).done());
        EXPECT_EQ(obj(O).frame(), k.opens ? FRAME_OPEN : FRAME);
        EXPECT_EQ(obj(O).aux(), k.opens ? 1 : 0);
        EXPECT_EQ(hm.ram8(CB_DECO_TURN), k.turn_after);
    }
    // Open, it stays open; any angle of the link closes it and starts the turns again.
    record(REC, 0x0800, 16, 8);
    decoration(REC, 0x0800);
    // Frame 63 with turn 8 is the very moment a closed decoration 8 would open, so the turn
    // staying at 8 shows that an open one is passed over and does not advance it again.
    hm.put8(O + 35, 0x01);
    hm.put16(RAM_GAME_FRAME, 63);
    hm.put8(CB_DECO_TURN, 8);
    ASSERT_TRUE(run(CB_DECO_STATE_DECORATION).done());
    EXPECT_EQ(hm.ram8(CB_DECO_TURN), 8);
    decoration(REC, 0x0800, 0x0100);
    // Bit 7 is set along with the open bit: closing clears bit 0 alone and leaves 0x80.
    hm.put8(O + 35, 0x81);
    hm.put8(CB_DECO_TURN, 9);
    ASSERT_TRUE(run(CB_DECO_STATE_DECORATION).done());
    EXPECT_EQ(obj(O).aux(), 0x80);
    EXPECT_EQ(obj(O).anim_timer(), 4) << "the closed animation again, then its tick";
    EXPECT_EQ(hm.ram8(CB_DECO_TURN), 7);
    // An opening or closing list the engine has no form of declines the frame, the turn kept.
    for (const uint32_t list : {OPEN_ANIM, CLOSED_ANIM}) {
        SCOPED_TRACE(hex(list));
        // The angle picks the path: 0x0100 sends the decoration to its closed list, while 0 at
        // frame 63 with turn 8 sends it to the open one. Only the list on that path is spoiled.
        decoration(REC, 0x0800, list == CLOSED_ANIM ? 0x0100 : 0);
        hm.put8(O + 35, 0x00);
        hm.put16(RAM_GAME_FRAME, 63);
        hm.put8(CB_DECO_TURN, 8);
        hm.put8(SB_CTL_BITS, 0x02);
        hm.poke_rom16(list, 13);
        EXPECT_TRUE(declined_clean(run(CB_DECO_STATE_DECORATION)));
        // Put back at once, or the closed list's pass would run with a bad open list as well.
        hm.poke_rom16(list, 0);
    }
}

TEST_F(ChainEffects, ADecorationSitsOnItsLinkByTheAngleOrTheTipsFrame) {
    struct Case {
        uint32_t rec;
        uint16_t link_angle, link_anim_type;
        uint32_t link_frame;
        int dx, dy;
    } cases[] = {
        {REC, 0x0000, 0, FRAME, 2, -3},          // (0 + 16) / 8 = pair 2
        {REC, 0xF800, 0, FRAME, 1, -2},          // (0xF8 + 16) AND 0xFF = 8: pair 1, the bias wraps
        {TIP_REC, 0x4000, 0, FRAME, 2, -3},      // the tip's by angle too while its jaw is still: 64 / 32
        {TIP_REC, 0x0000, 5, 0x1D0010, 21, -31}, // its jaw moving: by the tip's frame
        {TIP_REC, 0x0000, 5, 0x1D0030, 0x7F, -128},  // a frame without a row: the bytes past them
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << hex(k.rec) << " " << hex(k.link_angle) << " " << hex(k.link_frame));
        decoration(k.rec, k.rec == REC ? 0x0800 : 0x0A00, k.link_angle);
        // A nonzero word at +64 means the tip's jaw is moving, and the frame at +16 then picks the
        // row. Frame 0x1D0010 is row 1, giving 21 and -31, where angle 0 would give pair 0, which
        // is 0 and -1.
        hm.put16(L + 64, k.link_anim_type);
        hm.put32(L + 16, k.link_frame);
        hm.put8(O + 35, 0x01);  // open: nothing to switch
        ASSERT_TRUE(run(CB_DECO_STATE_DECORATION).done());
        const GameObj d = obj(O);
        EXPECT_EQ(d.world_pixel_x(), 150 + k.dx);
        EXPECT_EQ(d.world_pixel_y(), 100 + k.dy);
        EXPECT_EQ(uint16_t(d.world_x()), 0x4444) << "the link's anchor, fraction and all";
        EXPECT_EQ(d.angle(), k.link_angle);
        EXPECT_EQ(drawn_sprites(hm)[0].x, 150 + k.dx - 8);
    }
    // Wobbling with the chain: row (n + frame / 8) AND 7.
    decoration(REC, 0x0800);
    hm.put8(SB_CTL_BITS, 0);
    hm.put8(O + 35, 0x01);
    hm.put16(RAM_GAME_FRAME, 16);
    ASSERT_TRUE(run(CB_DECO_STATE_DECORATION).done());
    EXPECT_EQ(drawn_sprites(hm)[0].x, 150 + 2 - 8 + 3);  // row (8 + 2) & 7 = 2: dx 3
    EXPECT_EQ(drawn_sprites(hm)[0].y, 100 - 3 - 8 - 12);
    // A divisor of 0 is the game's to divide by; the end of the fight frees it.
    record(REC, 0x0800, 16, 0);
    decoration(REC, 0x0800);
    EXPECT_TRUE(declined_clean(run(CB_DECO_STATE_DECORATION)));
    decoration(REC, 0x0800);
    // The record still has its divisor of 0 here, so the run succeeds only if the end of the fight
    // is looked at before the division.
    hm.put16(SB_PHASE, 0xFFFF);
    ASSERT_TRUE(run(CB_DECO_STATE_DECORATION).done());
    EXPECT_TRUE(obj_is_free(hm, 5, 0));
}

// ---- mouth -------------------------------------------------------------------------------

class Mouth : public ChainEffects {
protected:
    // A row is 12 bytes: the tip's frame, then two longs that each hold two box edges as words. A
    // search that went one row too far would match frame 0x1D0040.
    Mouth() {
        for (uint32_t r = 0; r < 5; r++) {  // four rows, and the bytes after them laid out as a fifth
            hm.poke_rom32(0x191456 + 12 * r, 0x1D0000 + 0x10 * r);
            hm.poke_rom32(0x191456 + 12 * r + 4, 0xFFF00010 + r);
            hm.poke_rom32(0x191456 + 12 * r + 8, 0xFFE00020 + r);
        }
    }
    // The tip's four coordinates have different fractions, 1 to 4, so one copied from the wrong
    // field or without its low word shows. The box edges 1, 2, 3, 4 read back as the longs
    // 0x00010002 and 0x00030004, and both collision lists start empty.
    void mouth(uint16_t tip_type, uint32_t tip_frame) {
        pool_all_free(hm);
        GameObj tip = GameObj{}.handler(0x190B1A).world_x(fixed(200, 1)).world_y(fixed(120, 2)).x(fixed(190, 3)).y(fixed(110, 4));
        put_obj(hm, 6, 0, tip.anim_type(tip_type).frame(tip_frame).anim_timer(10));
        put_obj(hm, 5, 0, GameObj{}.handler(CB_DECO_STATE_MOUTH).parent(L).box_left(1).box_right(2).box_top(3).box_bottom(4));
        hm.put32(COLL_HAZARD_END, COLL_HAZARD_LIST);
        hm.put32(COLL_TARGET_END, COLL_TARGET_LIST);
    }
};

// The tip's word at +64 must be nonzero for the mouth to take a box from the table or be listed as
// a target, and control bit 0 must also be clear for the listing. The box is still updated when
// only the second condition fails.
TEST_F(Mouth, TheMouthStartsWithOneHitPointAndSitsOnTheTip) {
    put_obj(hm, 5, 0, GameObj{}.handler(CB_CHAIN_STATE_MOUTH).parent(L));
    ASSERT_TRUE(run(CB_CHAIN_STATE_MOUTH).done());
    EXPECT_EQ(obj(O).handler(), CB_DECO_STATE_MOUTH);
    EXPECT_EQ(obj(O).hp(), fixed(1));
    EXPECT_EQ(obj(O).attack(), fixed(1));
    EXPECT_EQ(obj(O).coll_flags(), 10);

    struct Case {
        uint16_t type;
        uint32_t frame;
        uint8_t ctl;
        uint32_t box_x, box_y;
        bool registers;
    } cases[] = {
        {5, 0x1D0020, 0, 0xFFF00012, 0xFFE00022, true},
        {5, 0x1D0030, 0, 0xFFF00013, 0xFFE00023, true},   // the last of the four rows
        {5, 0x1D0050, 0, 0x00010002, 0x00030004, true},   // no row: the box stays
        {5, 0x1D0040, 0, 0x00010002, 0x00030004, true},   // the long past the table is no row
        {5, 0x1D0020, 1, 0xFFF00012, 0xFFE00022, false},  // scripted phase: not hittable
        {0, 0x1D0020, 0, 0x00010002, 0x00030004, false},  // the jaw is still: nothing
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.type << " " << hex(k.frame) << " " << int(k.ctl));
        mouth(k.type, k.frame);
        hm.put8(SB_CTL_BITS, k.ctl);
        // A hit is left pending from before. Joining the target list clears it, while a mouth that
        // does not join keeps the 2.
        hm.put8(O + 53, 2);
        ASSERT_TRUE(run(CB_DECO_STATE_MOUTH).done());
        const GameObj m = obj(O);
        EXPECT_EQ(m.world_x(), fixed(200, 1));
        EXPECT_EQ(m.world_y(), fixed(120, 2));
        EXPECT_EQ(m.x(), fixed(190, 3));
        EXPECT_EQ(m.y(), fixed(110, 4));
        EXPECT_EQ(hm.ram32(O + 44), k.box_x);
        EXPECT_EQ(hm.ram32(O + 48), k.box_y);
        EXPECT_EQ(hm.ram32(COLL_TARGET_END), COLL_TARGET_LIST + (k.registers ? 4 : 0));
        EXPECT_EQ(m.hit_by(), k.registers ? 0 : 2);
    }
}

TEST_F(Mouth, TheOpenMouthBouncesShotsAndSpitsAimedShots) {
    mouth(5, 0x1D0000);
    // The bounce negates the long at +72, sets colour 4 and takes the shot's attack away, so each
    // of these starts with a value that must change. The mouth then clears its own hit mark.
    put_obj(hm, 7, 0, with<uint16_t>(with<int32_t>(GameObj{}.player_index(2).attack(fixed(1)), 72, fixed(5)), 76, 7));
    hm.put8(O + 53, 1);
    hm.put32(O + 54, SHOT);
    hm.put8(RAM_SND_ALT, 1);  // the deflection's sound from the other set
    const RowResult r = run(CB_DECO_STATE_MOUTH);
    ASSERT_TRUE(r.done());
    hm.put8(RAM_SND_ALT, 0);
    EXPECT_EQ(played(r), std::vector<uint8_t>{SOUND_DEFLECT + SOUND_ALT_SHIFT});
    EXPECT_EQ(hm.ram32(SHOT + 72), uint32_t(-fixed(5)));
    EXPECT_EQ(obj(SHOT).colour(), 4);
    EXPECT_EQ(obj(SHOT).attack(), 0);
    EXPECT_EQ(obj(O).hit_by(), 0);

    // A spit needs attack bit 0x08, the one tip frame and the tip's animation timer at exactly 10;
    // the second to fourth cases each break one of these. The tip's word at +64 is 0 here, so
    // spitting does not depend on a moving jaw.
    struct Case {
        uint8_t attack;
        uint32_t frame;
        uint16_t timer;
        bool spits;
        bool nine_full = false;  // the shot's groups are 9 and 10
    } cases[] = {{0x08, CB_DECO_FRAME_TIP_SPITS, 10, true},  {0x00, CB_DECO_FRAME_TIP_SPITS, 10, false},       {0x08, CB_DECO_FRAME_TIP_SPITS, 9, false},
                 {0x08, 0x1D0000, 10, false}, {0x08, CB_DECO_FRAME_TIP_SPITS, 10, true, true}};
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << hex(k.attack) << " " << hex(k.frame) << " " << k.timer);
        mouth(0, k.frame);
        hm.put16(L + 62, k.timer);
        hm.put8(SB_ATTACK_BITS, k.attack);
        if (k.nine_full) fill_group(9);
        ASSERT_TRUE(run(CB_DECO_STATE_MOUTH).done());
        EXPECT_TRUE(group_empty(11));
        const std::vector<uint32_t> shots = live(k.nine_full ? 10 : 9, 1, 0x1802A4);
        ASSERT_EQ(shots.size(), k.spits ? 1u : 0u);
        if (!k.spits) continue;
        // The aim starts from the tip's world position less (117, 23), here (83, 97), toward the
        // target player. Its low byte becomes the low byte of the shot's argument.
        const uint32_t aim = Obj_AimAtPlayer17AF9A(&ctx, PLAYER_RECS[0], 200 - 117, 120 - 23);
        EXPECT_EQ(obj(shots[0]).param(), 0x8AE90000u | uint8_t(aim));
    }
}

// ---- splashes ------------------------------------------------------------------------------

TEST_F(ChainEffects, ASplashRisesFromTheWaterLineAndDriftsBack) {
    hm.poke_rom16(CB_WATER_SPLASH_LIST - 2, 0);
    put_anim_list(hm, CB_WATER_SPLASH_LIST, {{1, FRAME}, {-1, 0}});
    hm.poke_rom16(CB_WATER_SPLASH_LIST_DEEP - 2, 0);
    put_anim_list(hm, CB_WATER_SPLASH_LIST_DEEP, {{2, FRAME_OPEN}, {-1, 0}});
    // Zone 15 comes first because the last part of the test relies on zone 14 being left in RAM:
    // that zone plays the list spoiled there. Zone 15 plays the deep list and starts 8 pixels
    // lower.
    for (const uint16_t zone : {15, 14}) {
        SCOPED_TRACE(zone);
        pool_all_free(hm);
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        hm.put16(RAM_ZONE, zone);
        put_obj(hm, 6, 0, GameObj{}.world_x(fixed(150)).world_y(fixed(240)));
        // The argument's top byte, 0x20, puts the splash 32 pixels right of the link: 150 + 32 =
        // 182.
        put_obj(hm, 5, 0, GameObj{}.handler(CB_CHAIN_STATE_SPLASH).parent(L).param(0x20000000).hp(7));
        ASSERT_TRUE(run(CB_CHAIN_STATE_SPLASH).done());
        GameObj s = obj(O);
        EXPECT_EQ(s.handler(), CB_WATER_STATE_SPLASH);
        EXPECT_EQ(s.world_pixel_x(), 182);
        EXPECT_EQ(s.world_pixel_y(), zone == 15 ? 218 : 210);
        EXPECT_EQ(s.frame(), zone == 15 ? FRAME_OPEN : FRAME);
        EXPECT_EQ(hm.ram16(O + 28), 122);
        EXPECT_EQ(s.speed(), -512);
        const Lifecycle life = run_life(O, 10);
        EXPECT_EQ(life.end, LifecycleEnd::freed);
        ASSERT_EQ(life.frames.size(), zone == 15 ? 3u : 2u);
        // Speed -576, then -640: x moves by (speed asr 6) quarter pixels.
        EXPECT_EQ(life.frames[0].after.world_x(), fixed(182) - 9 * 0x4000);
        // The speed falls by 64 before each move, so the starting -512 itself moves nothing. The
        // passes add -9 and -10 quarters, 19 in all or 4.75 pixels to the left.
        EXPECT_EQ(life.frames[1].after.world_x(), fixed(182) - 19 * 0x4000);
    }
    // A list the animation service leaves to the game declines the start.
    hm.poke_rom16(CB_WATER_SPLASH_LIST - 2, 13);
    pool_all_free(hm);
    put_obj(hm, 6, 0, GameObj{}.world_x(fixed(150)).world_y(fixed(240)));
    put_obj(hm, 5, 0, GameObj{}.handler(CB_CHAIN_STATE_SPLASH).parent(L).param(0x20000000));
    EXPECT_TRUE(declined_clean(run(CB_CHAIN_STATE_SPLASH)));
}

// ---- puffs ---------------------------------------------------------------------------------

TEST_F(ChainEffects, TheEmitterLaysSixteenPuffsOutAndSixteenBack) {
    pool_all_free(hm);
    put_obj(hm, 5, 0, GameObj{}.handler(OBJ_STATE_SCRIPT_SHOT).world_x(fixed(7)));
    hm.put16(CB_PUFF_COUNT, 4);
    // The countdown is 5 plus a draw of the second generator, at the start and at each puff.
    const auto countdown_from = [&](uint32_t seed) {
        // Draws the countdown the state is about to draw, then puts the seed back so that the
        // state gets the same number. It has to run just before the state, with no other draw
        // between them.
        hm.put32(SB_RNG2_SEED, seed);
        const int16_t n = int16_t(5 + Obj_RandRange(&ctx, 5));
        hm.put32(SB_RNG2_SEED, seed);
        return n;
    };
    const int16_t first = countdown_from(0x0BADCAFE);
    ASSERT_TRUE(run(OBJ_STATE_SCRIPT_SHOT).done());
    EXPECT_EQ(obj(O).handler(), CB_WATER_STATE_OUT);
    EXPECT_EQ(obj(O).pixel_x(), 314);
    EXPECT_EQ(obj(O).pixel_y(), 168);
    EXPECT_EQ(hm.ram16(CB_PUFF_COUNT), 0);
    EXPECT_EQ(int16_t(hm.ram16(RAM_PUFF_COUNTDOWN)), first);

    std::vector<uint32_t> puffs;
    std::vector<uint8_t> sounds;
    std::vector<uint16_t> puff_frames;
    std::vector<int16_t> reloads;
    uint32_t frames = 0;
    for (uint16_t f = 1; f < 1000 && hm.ram32(O) != CB_WATER_STATE_EMITTER_END; f++, frames++) {
        hm.put16(RAM_GAME_FRAME, f);
        // Marking group 6 free before each pass also means that live() afterwards reports just the
        // puff laid in this pass, so none is counted twice.
        hm.put32(tq_test::OBJ_FREE_BITS + 4 * 6, 0xFFFFFFFF);  // the puffs leave at once
        const uint32_t state = hm.ram32(O);
        hm.put8(RAM_SND_ALT, state == CB_WATER_STATE_BACK);  // the way back plays from the other set
        const uint32_t seed = hm.ram32(SB_RNG2_SEED);
        const int16_t reload = countdown_from(seed);
        const RowResult r = run(state);
        ASSERT_TRUE(r.done());
        for (const uint8_t s : played(r)) sounds.push_back(s);
        // The sound comes on frames divisible by 16, whether or not a puff is due. The other set's
        // numbers are 83 higher, so 36 becomes 119 on the way back.
        EXPECT_EQ(played(r), (f & 15) == 0 ? std::vector<uint8_t>{uint8_t(state == CB_WATER_STATE_BACK ? 36 + 83 : 36)}
                                           : std::vector<uint8_t>{}) << f;
        const std::vector<uint32_t> now = live(6, 1, CB_WATER_STATE_PUFF);
        for (const uint32_t p : now) puffs.push_back(obj(p).param());
        if (!now.empty()) {
            puff_frames.push_back(f);
            reloads.push_back(int16_t(hm.ram16(RAM_PUFF_COUNTDOWN)));
            EXPECT_EQ(reloads.back(), reload) << f;
        }
    }
    ASSERT_EQ(puffs.size(), 32u);
    // Each puff comes in the frame its countdown reaches 0 (at once for a countdown of 0 or less).
    uint16_t due = 0;
    for (size_t i = 0; i < puff_frames.size(); i++) {
        // A countdown counts as at least 1: a first one of 7 puts the first puff in frame 7, and a
        // reload of 0 puts the next in frame 8.
        due = uint16_t(due + std::max<int16_t>(i == 0 ? first : reloads[i - 1], 1));
        EXPECT_EQ(puff_frames[i], due) << i;
    }
    for (uint32_t i = 0; i < 16; i++) {
        // The way out runs from (314, 168) to (254, 108) in steps of 4. The way back begins one
        // step further on, at (250, 104), and ends at (310, 164).
        EXPECT_EQ(puffs[i], uint32_t(314 - 4 * i) << 16 | uint32_t(168 - 4 * i)) << i;
        EXPECT_EQ(puffs[16 + i], uint32_t(314 - 64 + 4 * i) << 16 | uint32_t(168 - 64 + 4 * i)) << i;
    }
    EXPECT_EQ(obj(O).timer(), 2);
    EXPECT_EQ(sounds.size(), frames / 16) << "sound 36 every sixteenth frame";
    const Lifecycle life = run_life(O, 4);
    EXPECT_EQ(life.states(), (std::vector<uint32_t>{CB_WATER_STATE_EMITTER_END, CB_WATER_STATE_EMITTER_END}));
    EXPECT_EQ(life.end, LifecycleEnd::freed);

    // The puffs take group 6 only: with it full a due puff is not laid anywhere.
    pool_all_free(hm);
    put_obj(hm, 5, 0, GameObj{}.handler(CB_WATER_STATE_OUT).pixel_x(314).pixel_y(168));
    fill_group(6);
    hm.put16(RAM_PUFF_COUNTDOWN, 1);
    hm.put16(RAM_GAME_FRAME, 1);
    ASSERT_TRUE(run(CB_WATER_STATE_OUT).done());
    EXPECT_TRUE(live(7, 1, CB_WATER_STATE_PUFF).empty());
}

TEST_F(ChainEffects, APuffSquashesStretchesAndLeavesAndTheEleventhIsRefused) {
    pool_all_free(hm);
    for (const uint16_t count : {10, 9}) {  // ten live puffs refuse the eleventh; nine take a tenth
        SCOPED_TRACE(count);
        hm.put16(CB_PUFF_COUNT, count);
        put_obj(hm, 5, 0, GameObj{}.handler(CB_WATER_STATE_PUFF).param(0x01000080));
        ASSERT_TRUE(run(CB_WATER_STATE_PUFF).done());
        // A refused puff frees its record and leaves the count at 10; an accepted one raises 9 to
        // 10, so both cases end on the same count.
        EXPECT_EQ(obj_is_free(hm, 5, 0), count == 10);
        EXPECT_EQ(hm.ram16(CB_PUFF_COUNT), 10);
    }

    hm.put16(CB_PUFF_COUNT, 3);
    // The argument is two words, 0x0100 and 0x0080: x 256 and y 128. The old fraction 5 must go,
    // since x is compared as a whole long.
    put_obj(hm, 5, 0, GameObj{}.handler(CB_WATER_STATE_PUFF).param(0x01000080).world_x(fixed(1, 5)));
    ASSERT_TRUE(run(CB_WATER_STATE_PUFF).done());
    GameObj p = obj(O);
    EXPECT_EQ(hm.ram16(CB_PUFF_COUNT), 4);
    EXPECT_EQ(p.handler(), CB_WATER_STATE_SQUASH);
    EXPECT_EQ(p.world_x(), fixed(256));
    EXPECT_EQ(p.world_pixel_y(), 128);
    EXPECT_EQ(p.frame(), 0x2DFB0u);
    EXPECT_EQ(hm.ram8(O + 31), 96);
    EXPECT_EQ(hm.ram8(O + 30), 240);
    EXPECT_EQ(p.colour(), 124);

    put_tile_frame(hm, 0x2DFB0, 0x7AA);
    hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
    const Lifecycle life = run_life(O, 60);
    EXPECT_EQ(life.end, LifecycleEnd::freed);
    uint32_t squash = 0;
    for (const auto& f : life.frames) squash += f.state == CB_WATER_STATE_SQUASH;
    EXPECT_EQ(squash, 15u);
    // Squash: +30 down by 16 and +31 by 2 a frame, the sprite lowered by half of +30.
    EXPECT_EQ(life.frames[0].after.zoom_y(), 224);
    EXPECT_EQ(life.frames[0].after.zoom_x(), 94);
    EXPECT_EQ(life.frames[0].after.pixel_x(), 251);
    EXPECT_EQ(life.frames[0].after.pixel_y(), 128 + 112);
    EXPECT_EQ(life.frames[14].after.handler(), CB_WATER_STATE_STRETCH);
    // The growth word starts at 0x0400, a step of 4, and gains 64 a pass, so the step goes up by
    // one every fourth pass.
    EXPECT_EQ(life.frames[14].after.get<uint16_t>(96), 1024);
    // Stretch: +30 grows by the high byte of +96 (4, 4, 4, 4, 5, ...) until it would pass 256.
    EXPECT_EQ(life.frames[15].after.zoom_y(), 4);
    EXPECT_EQ(life.frames[15].after.pixel_y(), 128 + 4 / 2);
    // Squashing takes 2 a pass from +31, 96 down to 66 in 15 passes; stretching takes 1, so its
    // first pass leaves 65.
    EXPECT_EQ(life.frames[15].after.zoom_x(), 96 - 2 * 15 - 1);
    uint32_t zoom = 0, growth = 1024, stretched = 0;
    // Repeats the stretch to count its passes. Steps of 4 to 11, four passes each, reach 240 after
    // 32 passes; a step of 12 makes 252 and the next would make 264, so 33 passes stay. With 15
    // squash passes and the one that leaves, the life is 49 passes, inside the limit of 60.
    while ((growth >> 8) + zoom <= 256) {
        zoom += growth >> 8;
        growth += 64;
        stretched++;
    }
    EXPECT_EQ(life.frames.size(), 15u + stretched + 1);
    EXPECT_EQ(hm.ram16(CB_PUFF_COUNT), 3);
    // The pass that leaves draws nothing, so there is one sprite fewer than there are passes: 48.
    EXPECT_EQ(drawn_sprites(hm).size(), 15u + stretched);

    // It leaves only when the sum passes 256; at 256 exactly the zoom byte wraps to 0.
    struct Case {
        uint8_t zoom;
        bool leaves;
    } cases[] = {{250, false}, {251, true}};
    for (const Case& k : cases) {
        SCOPED_TRACE(int(k.zoom));
        hm.put16(CB_PUFF_COUNT, 3);
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        // 0x0600 is a step of 6: 250 + 6 is exactly 256 and stays, while 251 + 6 is 257 and
        // leaves, lowering the count from 3 to 2.
        put_obj(hm, 5, 0, with<uint16_t>(GameObj{}.handler(CB_WATER_STATE_STRETCH).frame(0x2DFB0).zoom_y(k.zoom), 96, 0x0600));
        ASSERT_TRUE(run(CB_WATER_STATE_STRETCH).done());
        EXPECT_EQ(obj_is_free(hm, 5, 0), k.leaves);
        EXPECT_EQ(hm.ram16(CB_PUFF_COUNT), k.leaves ? 2 : 3);
        if (!k.leaves) {
            EXPECT_EQ(hm.ram8(O + 30), 0);
            EXPECT_EQ(hm.ram16(O + 96), 0x0640);
        }
    }
}

}  // namespace
