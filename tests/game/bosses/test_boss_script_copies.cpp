// The list-script copies of the phase controllers and of the boss states
// through the controllers' rows: attack bits by number, sounds, the mover
// spawn, aiming at the player's height, what each copy hands to the list-
// script engine, the armed boss's arm operations, the states' own copy, and
// the defeat entry of the boss parts.
#include <vector>

#include "game/bosses/scripted/armed_boss.h"
#include "game/bosses/scripted/boss_phases.h"
#include "game/bosses/scripted/fn_18CAB4.h"
#include "game/bosses/scripted/fn_193096.h"
#include "game/core/list_script.h"
#include "game/core/ram.h"
#include "game/core/sounds.h"
#include "game/objects/objects_ram.h"
#include "tests/game/bosses/script_boss_fixture.h"

namespace {

using namespace tq_test;

constexpr uint32_t C = obj_addr(2, 0);
constexpr uint32_t SHOT = obj_addr(7, 0);
constexpr uint32_t PHASES = 0x1C0000, SCRIPT = 0x1C3000;
constexpr uint32_t AIM_Y = 0x18DA60;
constexpr uint32_t WAKE_ARM = 0x193790, ARMS_REST = 0x1937E4;

class Copies : public ScriptBossTest {
protected:
    Copies() { put_sound_commands(hm, {SOUND_LANDING, SOUND_EXPLOSION}); }

    // The controller in its first attack set, walking SCRIPT from its start.
    void boss(uint32_t row) {
        pool_all_free(hm);
        const uint32_t set = row == REFORM_SELF ? 0x18D0AC : 0x19343C;
        for (uint32_t i = 0; i < 3; i++) hm.poke_rom32(PHASES + 4 * i, set);
        GameObj o = GameObj{}.handler(row).hp(fixed(80)).world_x(fixed(100)).world_y(fixed(60));
        o.script(SCRIPT).script_timer(0).loop_count(0).speed(0).velocity2(0).aux(0).hit_by(0).colour(0);
        o.put<uint32_t>(SBO_PHASE_TABLE, PHASES);
        put_obj(hm, 2, 0, o);
        ScriptBossBlock::after_reset().phase(2).flags(SB_FLAG_PHASE_STARTED).place(hm);
        hm.put8(0x40CB97, 0x40);  // the armed boss's arms at rest: no rank-timed requests
    }
    RowResult frame(uint32_t row) {
        native_regs_t regs = entry_regs();
        regs.a[0] = C;
        return call_row(row, StackCall{}, regs);
    }
};

TEST_F(Copies, AttackBitsAreNumberedFromTheWordsTopBit) {
    struct Case {
        uint32_t op;
        int16_t a, b;
        uint16_t before, after;
    } cases[] = {
        {SCRIPT_OP_ATTACK_BITS_SET, 3, -1, 0x0000, 0x1000},  {SCRIPT_OP_ATTACK_BITS_SET, 9, 15, 0x0000, 0x0041},
        {SCRIPT_OP_ATTACK_BITS_SET, -1, 3, 0x0000, 0x1000},  {SCRIPT_OP_ATTACK_BITS_CLEAR, 3, 9, 0xFFF5, 0xEFB5},
        {SCRIPT_OP_ATTACK_BITS_CLEAR, 15, -5, 0xFFF5, 0xFFF4},
    };
    for (const uint32_t row : {REFORM_SELF, AB_CONTROL_SELF}) {
        for (const Case& k : cases) {
            SCOPED_TRACE(testing::Message() << hex(row) << " " << k.a << "," << k.b);
            boss(row);
            ListScript(hm, SCRIPT).op(k.op, 0, uint16_t(k.a), uint16_t(k.b)).op(SCRIPT_OP_WAIT, ListScript::FOREVER);
            hm.put16(SB_ATTACK_BITS, k.before);
            ASSERT_TRUE(frame(row).done());
            EXPECT_EQ(hm.ram16(SB_ATTACK_BITS), k.after);
        }
    }
}

TEST_F(Copies, PlacingTheAnchorClearsItsFractions) {
    for (const uint32_t row : {REFORM_SELF, AB_CONTROL_SELF}) {
        SCOPED_TRACE(hex(row));
        boss(row);
        hm.put32(C + 80, 0x00641234);
        hm.put32(C + 84, 0x003C5678);
        ListScript(hm, SCRIPT).op(0x178AC6, 0x8000, 0xFFF0, 0x0123);
        hm.put16(C + 72, 0x8000);
        ASSERT_TRUE(frame(row).done());
        EXPECT_EQ(obj(C).world_x(), int32_t(0xFFF00000));
        EXPECT_EQ(obj(C).world_y(), 0x01230000);
    }
}

TEST_F(Copies, SoundsPlayAndStopInScriptOrder) {
    for (const uint32_t row : {REFORM_SELF, AB_CONTROL_SELF}) {
        SCOPED_TRACE(hex(row));
        boss(row);
        ListScript(hm, SCRIPT)
            .op(SCRIPT_OP_SOUND, 0, 37, 22)
            .op(SCRIPT_OP_SOUND, 0, 0xFFFF, 0xFFFF)
            .op(SCRIPT_OP_SOUND_FORCED, 0, 37, 0xFFFF)
            .op(SCRIPT_OP_WAIT, ListScript::FOREVER);
        const RowResult r = frame(row);
        ASSERT_TRUE(r.done());
        const std::vector<uint8_t> p = played(r);
        ASSERT_GE(p.size(), 2u);
        EXPECT_EQ(std::vector<uint8_t>(p.begin(), p.begin() + 2), (std::vector<uint8_t>{37, 22}));
        EXPECT_EQ(stopped(r), std::vector<uint8_t>{37});
    }
}

TEST_F(Copies, TheMoverOperationSpawnsInGroupZeroAndEndsTheSelection) {
    for (const uint32_t row : {REFORM_SELF, AB_CONTROL_SELF}) {
        SCOPED_TRACE(hex(row));
        boss(row);
        ListScript(hm, SCRIPT).op(SCRIPT_OP_MOVER, 0, 0x001C, 0x4000).op(SCRIPT_OP_WAIT, ListScript::FOREVER);
        hm.put8(SB_FLAGS, SB_FLAG_PHASE_STARTED | SB_FLAG_SCRIPT_SELECTED);
        hm.put8(SB_FLAGS + 1, 0x5A);
        fill_group(0);
        obj_set_free(hm, 0, 9, true);
        ASSERT_TRUE(frame(row).done());
        EXPECT_EQ(live(0, 1, 0x17933A), std::vector<uint32_t>{obj_addr(0, 9)});
        EXPECT_EQ(obj(obj_addr(0, 9)).param(), 0x001C4000u);
        EXPECT_TRUE(group_empty(3));
        // Only the selection bit goes; the phase stays started, the byte after the flags untouched.
        EXPECT_EQ(block().flags(), SB_FLAG_PHASE_STARTED);
        EXPECT_EQ(hm.ram8(SB_FLAGS + 1), 0x5A);
    }
}

TEST_F(Copies, AimingAtThePlayersHeightKeepsWithinTheBossesReach) {
    const uint32_t player = PLAYER_RECS[0], player2 = PLAYER_RECS[1];
    struct Case {
        uint32_t target;
        int16_t player_y, want_y;
        uint32_t a1;
    } cases[] = {
        {player, 30, 60, player}, {player, 43, 60, player}, {player, 44, 60, player}, {player, 100, 116, player},
        {player, 155, 171, player}, {player, 156, 171, player}, {player, 200, 171, player}, {0, 100, 120, AIM_Y},
        {0x80000000, 100, 120, AIM_Y}, {player, -40, 60, player},  // signed: above the screen is below 60
        // Player 2 as the target, player 1 elsewhere.
        {player2, 100, 116, player2}, {player2, 30, 60, player2},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << hex(k.target) << " " << k.player_y);
        boss(REFORM_SELF);
        const uint32_t p = k.target == player2 ? 1 : 0;
        put_player(hm, p, PlayerRec{}.pixel_y(k.player_y));
        put_player(hm, 1 - p, PlayerRec{}.pixel_y(int16_t(k.player_y ^ 0x55)));
        hm.put32(RAM_TARGET_PLAYER, k.target);
        ListScript(hm, SCRIPT).op(AIM_Y, 0x8000, 0xFF38, 0);
        hm.put16(C + 72, 0x8000);
        const RowResult r = frame(REFORM_SELF);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(obj(C).target_x(), -200);
        EXPECT_EQ(obj(C).target_y(), k.want_y);
        EXPECT_EQ(r.regs.d[1] & 0xFFFF, uint16_t(k.want_y));
        EXPECT_EQ(r.regs.a[1], k.a1);
    }
    // The armed boss's copy does not list it, nor does the list-script engine.
    boss(AB_CONTROL_SELF);
    ListScript(hm, SCRIPT).op(AIM_Y, 0x8000, 0xFF38, 0);
        hm.put16(C + 72, 0x8000);
    EXPECT_TRUE(declined_clean(frame(AB_CONTROL_SELF)));
}

TEST_F(Copies, AnUnlistedOperationGoesToTheListScriptEngineFromItsEntry) {
    for (const uint32_t row : {REFORM_SELF, AB_CONTROL_SELF}) {
        SCOPED_TRACE(hex(row));
        boss(row);
        ListScript(hm, SCRIPT).op(SCRIPT_OP_WAIT, 0).op(SCRIPT_OP_VELOCITY, 0x8000, 0x0100, 0x0040);
        ASSERT_TRUE(frame(row).done());
        EXPECT_EQ(obj(C).speed(), 0x0100);
        EXPECT_EQ(obj(C).velocity2(), 0x0040);
        EXPECT_EQ(obj(C).script(), SCRIPT + 10);
        // One neither knows declines, sounds before it unplayed.
        boss(row);
        ListScript(hm, SCRIPT).op(SCRIPT_OP_SOUND, 0, 37, 0xFFFF).op(0x123456, 0);
        const RowResult r = frame(row);
        EXPECT_TRUE(declined_clean(r));
        EXPECT_TRUE(r.sound_msgs.empty());
    }
}

// The target point is pulled back by one frame's share of the way from the
// anchor (100, 60), the division truncating toward zero; a hold (negative
// frames) or none takes the point as it stands, and the entry ends at once.
TEST_F(Copies, TheTargetPointTakesOneFramesShareOfTheWay) {
    struct Case {
        uint16_t frames;
        int16_t tx, ty;
        int16_t want_x, want_y;
    } cases[] = {
        {0, 112, 47, 112, 47},
        {0x8000, 112, 47, 112, 47},
        {1, 112, 47, 100, 60},
        {3, 112, 47, 108, 51},    // 12 / 3 = 4; -13 / 3 = -4, not -5
        {3, 88, 73, 92, 69},      // -12 / 3 = -4; 13 / 3 = 4
        {2, -20, 60, 40, 60},     // -120 / 2
    };
    for (const uint32_t row : {REFORM_SELF, AB_CONTROL_SELF}) {
        for (const Case& k : cases) {
            SCOPED_TRACE(testing::Message() << hex(row) << " frames " << hex(k.frames) << " " << k.tx << "," << k.ty);
            boss(row);
            hm.put32(C + 76, 0x5A5B5C5D);
            hm.put16(C + 80 + 2, 0x7F01);  // fractions of the anchor take no part
            hm.put16(C + 84 + 2, 0x7F02);
            ListScript(hm, SCRIPT).op(0x178B7A, k.frames, uint16_t(k.tx), uint16_t(k.ty)).op(SCRIPT_OP_WAIT, ListScript::FOREVER);
            hm.put16(C + 72, k.frames);
            ASSERT_TRUE(frame(row).done());
            EXPECT_EQ(obj(C).target_x(), k.want_x);
            EXPECT_EQ(obj(C).target_y(), k.want_y);
            EXPECT_EQ(obj(C).script(), SCRIPT + 10);
        }
    }
}

// The engine lacks the mover: an operation a copy lists runs in the copy,
// which goes on to the mover in the same frame; one handed to the engine by
// mistake would take the mover with it and decline.
TEST_F(Copies, TheOperationsACopyListsKeepTheWalkInTheCopy) {
    struct Case {
        uint32_t op;
        uint16_t a, b;
    } cases[] = {
        {0x178AC6, 0x0040, 0x0050},  // place
        {0x178B0E, 0x0100, 0x4000},  // speed and heading
        {0x178B20, 0x0100, 0},       // speed
        {0x178B7A, 0x0070, 0x0030},  // target point
        {0x178C06, 0x0020, 0x0100},  // turn and move
        {0x178FCE, 0x0010, 0x0200},  // home turning
        {0x179074, 0x0010, 0x00F0},  // home in fixed directions
        {SCRIPT_OP_WAIT, 0, 0},
        {SCRIPT_OP_ATTACK_BITS_SET, 3, 0xFFFF},
        {SCRIPT_OP_ATTACK_BITS_CLEAR, 3, 0xFFFF},
        {SCRIPT_OP_SOUND, 0xFFFF, 0xFFFF},
    };
    for (const uint32_t row : {REFORM_SELF, AB_CONTROL_SELF}) {
        for (const Case& k : cases) {
            SCOPED_TRACE(testing::Message() << hex(row) << " " << hex(k.op));
            boss(row);
            ListScript(hm, SCRIPT).op(k.op, 0, k.a, k.b).op(SCRIPT_OP_MOVER, 0, 0x001C, 0x4000).op(SCRIPT_OP_WAIT, ListScript::FOREVER);
            ASSERT_TRUE(frame(row).done());
            EXPECT_EQ(live(0, 1, 0x17933A), std::vector<uint32_t>{obj_addr(0, 0)});
            EXPECT_EQ(obj(C).script(), SCRIPT + 20);
        }
    }
}

TEST_F(Copies, EveryThreeHundredAndOneFramesAnArmThatIsLeftIsWoken) {
    struct Case {
        uint16_t frame;
        uint16_t lost;
        uint8_t attack_after;
    } cases[] = {
        {100, 0x0000, 0x02},             // arm 6
        {200, 0x0000, 0x01},             // arm 7: the last bit of the first byte
        {401, 0x0200, 0x10},             // arm 6 lost: arm 3
        {300, 0x0080, 0x04},             // arm 8 lost: arm 5
        {502, 0x0000, 0x00},             // 502 = 301 + 201: not a waking frame
        {200, 0x4900, 0x00},             // arms 7, 4 and 1 all lost
        {200, 0x0900, 0x40},             // arms 7 and 4 lost: arm 1
        {32909, 0x0000, 0x02},           // 109 x 301 + 100, the frame word unsigned: arm 6
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.frame << " " << hex(k.lost));
        boss(AB_CONTROL_SELF);
        ListScript(hm, SCRIPT).op(WAKE_ARM, 0x8000);
        hm.put16(C + 72, 0x8000);
        hm.put16(RAM_GAME_FRAME, k.frame);
        hm.put16(AB_ARMS_LOST, uint16_t(k.lost | 0x0040));
        const RowResult r = frame(AB_CONTROL_SELF);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(block().attack_bits(), k.attack_after);
        EXPECT_EQ(hm.ram16(AB_ARMS_LOST), k.lost);  // at rest no more
        EXPECT_EQ(r.regs.d[1], uint32_t(k.frame % 301) << 16 | uint16_t(k.frame / 301));
    }
    // Arm 8 is the top bit of the second byte on both sides.
    boss(AB_CONTROL_SELF);
    ListScript(hm, SCRIPT).op(WAKE_ARM, 0x8000);
    hm.put16(C + 72, 0x8000);
    hm.put16(RAM_GAME_FRAME, 300);
    hm.put16(AB_ARMS_LOST, 0x0040);
    ASSERT_TRUE(frame(AB_CONTROL_SELF).done());
    EXPECT_EQ(hm.ram16(SB_ATTACK_BITS) & 0xFF80, 0x0080);

    // Resting puts them back to rest and keeps only the low seven attack bits.
    boss(AB_CONTROL_SELF);
    hm.put16(AB_ARMS_LOST, 0x1200);
    hm.put16(SB_ATTACK_BITS, 0xFFF5);
    ListScript(hm, SCRIPT).op(ARMS_REST, 0x8000);
    hm.put16(C + 72, 0x8000);
    ASSERT_TRUE(frame(AB_CONTROL_SELF).done());
    EXPECT_EQ(hm.ram16(AB_ARMS_LOST), 0x1240);
    EXPECT_EQ(hm.ram16(SB_ATTACK_BITS), 0x0075);
}

// ---- the states' own copy --------------------------------------------------------------

TEST_F(Copies, TheStatesCopyRunsItsOwnOperationsAndDeclinesAtAnyOther) {
    pool_all_free(hm);
    put_obj(hm, 2, 0, GameObj{}.world_x(fixed(100)).world_y(fixed(60)).script(SCRIPT).script_timer(0).speed(0x0100));
    hm.put32(RAM_TARGET_PLAYER, PLAYER_RECS[1]);
    ListScript(hm, SCRIPT)
        .op(0x178B02, 0, 0x1111, 0x4080)  // heading
        .op(0x178BB4, 0)                  // target the player
        .op(0x178B0E, 0, 0x00C0, 0x8000)  // speed and heading
        .op(SCRIPT_OP_WAIT, 3);
    int result = 1;
    capture([&] { result = script10_local(&ctx, C); });
    EXPECT_EQ(result, 0);
    const GameObj o = obj(C);
    EXPECT_EQ(o.target(), PLAYER_RECS[1]);
    EXPECT_EQ(o.speed(), 0x00C0);
    EXPECT_EQ(o.angle(), 0x8000);
    EXPECT_EQ(o.script(), SCRIPT + 30);
    EXPECT_EQ(o.script_timer(), 2);

    // A random turn about the heading, then a move along it.
    put_obj(hm, 2, 0, GameObj{}.world_x(fixed(100)).world_y(fixed(60)).script(SCRIPT).speed(0x00E0).angle(0x4000));
    hm.put32(SB_RNG2_SEED, 0);
    ListScript(hm, SCRIPT).op(0x178DB6, 0x8000, 0x0020, 0x0000);
    hm.put16(C + 72, 0x8000);
    capture([&] { result = script10_local(&ctx, C); });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(obj(C).speed(), 0x0100);
    EXPECT_EQ(obj(C).angle(), 0x4000);  // a range of 0 turns by nothing
    EXPECT_EQ(obj(C).world_x(), fixed(100));
    EXPECT_EQ(obj(C).world_y(), fixed(60) + 4 * SIN_ONE);
    EXPECT_EQ(hm.ram32(SB_RNG2_SEED), 0xFFFFFFFFu);  // the seed steps either way

    for (const uint32_t op : {uint32_t{SCRIPT_OP_ATTACK_BITS_SET}, uint32_t{SCRIPT_OP_SOUND}, uint32_t{SCRIPT_OP_MOVER},
                             uint32_t{SCRIPT_OP_SET_POS}}) {
        SCOPED_TRACE(hex(op));
        put_obj(hm, 2, 0, GameObj{}.script(SCRIPT).script_timer(0));
        ListScript(hm, SCRIPT).op(0x178B02, 0, 0, 0x2000).op(op, 0, 1, 2);
        capture([&] { result = script10_local(&ctx, C); });
        EXPECT_EQ(result, -1);
    }
}

// ---- the defeat entry --------------------------------------------------------------------

TEST_F(Copies, TheDefeatEntryLeavesThePieceInD0AndThePlayerInA1) {
    struct Case {
        uint8_t hit_by;
        uint32_t partner, owner;
        bool paid;
        uint32_t a1;
    } cases[] = {
        {1, SHOT, PLAYER_RECS[1], true, PLAYER_RECS[1]},
        {1, SHOT, 0xFFFFFFFF, false, SHOT},
        {2, PLAYER_RECS[1], 0, true, PLAYER_RECS[1]},
        {0, PLAYER_RECS[1], 0, false, 0xA1A1A1A1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << int(k.hit_by) << " " << hex(k.owner));
        pool_all_free(hm);
        put_player(hm, 1, PlayerRec{}.score(2000));
        put_obj(hm, 7, 0, GameObj{}.parent(k.owner));
        put_obj(hm, 3, 0, GameObj{}.hit_by(k.hit_by).hit_partner(k.partner).player_index(0));
        native_regs_t regs = entry_regs();
        regs.a[0] = obj_addr(3, 0);
        regs.a[1] = 0xA1A1A1A1;
        const RowResult r = call_row(0x18BB50, StackCall{}, regs);
        ASSERT_TRUE(r.done());
        native_regs_t want = returned_regs(StackCall{}, regs);
        want.d[0] = obj_addr(5, 0);
        want.a[1] = k.a1;
        EXPECT_TRUE(same_regs(r.regs, want));
        EXPECT_EQ(hm.ram32(PLAYER_RECS[1] + 72), 2000u + (k.paid ? 30000 : 0));
        EXPECT_EQ(live(5, 2, 0x179DEE), std::vector<uint32_t>{obj_addr(5, 0)});
        EXPECT_EQ(played(r), std::vector<uint8_t>{SOUND_BOSS_ALERT});
    }
}

// Every register-form routine group of the scripted bosses and enemies, the
// controllers and the defeat entry among them (but the wrecks' group, one of
// whose rows compares no register).
TEST_F(Copies, TheScriptedRoutinesAreRowsOfTheProgramsTable) {
    const tq_native_group_t* groups[] = {
        &tq_rows_fn_179588, &tq_rows_fn_179D92, &tq_rows_fn_17A85C, &tq_rows_fn_17ABDC, &tq_rows_fn_17B19E,
        &tq_rows_fn_17BEC8, &tq_rows_fn_17D96C, &tq_rows_fn_182026, &tq_rows_fn_183C32,
        &tq_rows_fn_184322, &tq_rows_fn_1849AA, &tq_rows_fn_18767C, &tq_rows_fn_18BB50, &tq_rows_fn_18CAB4,
        &tq_rows_fn_18E05C, &tq_rows_fn_18EC06, &tq_rows_fn_18F3A0, &tq_rows_fn_1917EC, &tq_rows_fn_192954,
        &tq_rows_fn_193096, &tq_rows_fn_1937F2, &tq_rows_fn_193D82, &tq_rows_fn_194814, &tq_rows_fn_1957AE,
        &tq_rows_fn_196A84, &tq_rows_fn_197310, &tq_rows_fn_1980AE, &tq_rows_fn_19853C, &tq_rows_fn_198CD2,
        &tq_rows_fn_198F6E, &tq_rows_fn_199B98, &tq_rows_fn_19A1A0, &tq_rows_fn_19ADE4, &tq_rows_fn_19AF06,
        &tq_rows_fn_19C304, &tq_rows_fn_19D1DA, &tq_rows_fn_19D610, &tq_rows_fn_19D7D2, &tq_rows_fn_19EFAA,
    };
    for (const tq_native_group_t* g : groups) {
        SCOPED_TRACE(g->name);
        EXPECT_GT(g->row_count, 0u);
        EXPECT_TRUE(rts_group_in_program_table(*g, 12, true));
    }
}

}  // namespace
