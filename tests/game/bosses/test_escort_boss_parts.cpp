// The destructible parts and the escort of the boss with the escort,
// through their rows: the part set-up with each animation type and the
// registers it leaves, the death and its award, the draw with its swing,
// flash and collision lists, the moving part's straightening, firing and
// script, the dead part's relay and the wreck's end; the escort's set-up,
// its ride, its leaving with the core's shake, and its end.
#include <vector>

#include "game/bosses/scripted/fn_1957AE.h"
#include "game/bosses/scripted/fn_197310.h"
#include "game/bosses/scripted/script_boss.h"
#include "game/core/list_script.h"
#include "game/core/obj_init.h"
#include "game/core/ram.h"
#include "game/core/sounds.h"
#include "game/objects/objects_ram.h"
#include "tests/game/bosses/script_boss_fixture.h"

namespace {

using namespace tq_test;

constexpr uint32_t CORE = obj_addr(2, 0);
constexpr uint32_t P = obj_addr(5, 4);
constexpr uint32_t SHOT = obj_addr(7, 0);
constexpr uint32_t LINKED = obj_addr(5, 9);
constexpr uint32_t SETUP = 0x196A84, DEAD = 0x196BE8, WRECK = 0x196C0A, STANDING = 0x196C40, MOVING = 0x196C86;
constexpr uint32_t RIDING = 0x197370, LEAVING = 0x1973BE, ENDING = 0x19742A;
constexpr uint32_t RECORD = 0x1C2000;  // a part's animation record
constexpr uint32_t GRID = 0x1C2800;    // a frame of 2 cells down, 3 across
constexpr uint32_t TILE = 0x1C2900;
constexpr uint32_t SCRIPT = 0x1C3000;

constexpr uint16_t bit(uint32_t n) { return uint16_t(0x8000 >> n); }

class EscortBossParts : public ScriptBossTest {
protected:
    EscortBossParts() {
        rom_roots(hm);
        rom_bytes(hm, ROM_RANK_HP_BONUS, 16, [](uint32_t i) { return uint8_t(i == 3 ? 10 : 40 + i); });
        hm.put8(RAM_RANK_BYTE, 0x35);
        put_grid_frame(hm, GRID, 2, 3, 0x300);
        put_tile_frame(hm, TILE, 0x777);
        // A timed animation that holds on GRID.
        hm.poke_rom16(RECORD, 0);
        put_anim_list(hm, RECORD + 2, {{1000, GRID}});
        put_sound_commands(hm, {SOUND_LANDING, SOUND_EXPLOSION});
        scene();
    }

    // The core at (150, 90), a shot of player 2, both players, the lists,
    // the block as the reset leaves it with the core's colour 0x21.
    void scene() {
        pool_all_free(hm);
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        put_coll_list(hm, COLL_TARGETS, {CORE});
        put_coll_list(hm, COLL_HAZARDS, {CORE, SHOT});
        put_player(hm, 0, PlayerRec{}.score(1000).pixel_x(100).pixel_y(150));
        put_player(hm, 1, PlayerRec{}.score(2000));
        put_obj(hm, 7, 0, GameObj{}.parent(PLAYER_RECS[1]));
        put_obj(hm, 2, 0, GameObj{}.handler(0x195BAA).hp(fixed(300)).world_x(fixed(150)).world_y(fixed(90)));
        ScriptBossBlock::after_reset().body_colour(0x21).place(hm);
    }

    // A live part at anchor (60, 80) whose animation holds on GRID.
    void part(uint32_t state, GameObj o = GameObj{}.hit_by(0)) {
        scene();
        o.handler(state).parent(CORE).hp(fixed(20)).world_x(fixed(60, 0x1234)).world_y(fixed(80, 0x5678));
        o.anim_type(0).anim_list(RECORD + 2).anim_timer(500).frame(GRID);
        o.script(SCRIPT).script_timer(ListScript::FOREVER);
        o.put<uint32_t>(98, LINKED);
        put_obj(hm, 5, 4, o);
        ListScript(hm, SCRIPT).op(SCRIPT_OP_WAIT, ListScript::FOREVER);
    }
    RowResult call(uint32_t row, uint32_t obj, native_regs_t regs = entry_regs()) {
        regs.a[0] = obj;
        return call_row(row, StackCall{}, regs);
    }
    native_regs_t after(uint32_t obj) const {
        native_regs_t regs = entry_regs();
        regs.a[0] = obj;
        return returned_regs(StackCall{}, regs);
    }
    uint32_t score(uint32_t player) const { return hm.ram32(PLAYER_RECS[player] + 72); }
};

// ---- set-up ------------------------------------------------------------------------------

// Every type's entry carries fields that name themselves: frame 0xF0000 +
// the type, attribute 0xA100 + type, boxes 0x0B0C0D0E / 0x01020304, offset
// (-3, +5). Direction tables give their first entry (the set-up turns the
// part to angle 0 first) and an entry past it that must not be read.
TEST_F(EscortBossParts, TheSetUpStartsEachAnimationTypeWithItsRegisters) {
    struct Type {
        uint16_t type;
        bool timed, attr, box, offset;
    } types[] = {
        {0, true, false, false, false},  {1, false, false, false, false}, {2, false, false, false, false},
        {3, true, false, true, false},   {4, false, false, true, false},  {5, true, false, true, true},
        {6, false, false, true, true},   {7, false, false, true, true},   {8, true, true, false, false},
        {9, false, true, false, false},  {10, false, true, false, false}, {11, true, true, true, false},
        {12, false, true, true, false},  {13, true, true, true, true},    {14, false, true, true, true},
        {15, false, true, true, true},   {16, false, true, false, false},
    };
    for (const Type& t : types) {
        SCOPED_TRACE(t.type);
        part(SETUP, GameObj{}.pixel_x(40).pixel_y(50).angle(0xC855).flip(0x55).zoom_y(9).zoom_x(9).hit_by(1).aux(0x84));
        hm.put32(P + 12, RECORD);
        hm.put16(P + 34, 0x1234);
        hm.poke_rom16(RECORD, t.type);
        uint32_t at = RECORD + 2;
        if (t.timed) hm.poke_rom16(at, 0x0107), at += 2;
        const uint32_t entry = at;
        for (int copy = 0; copy < 2; copy++) {
            hm.poke_rom32(at, 0xF0000 + t.type + 0x100 * copy);
            at += 4;
            if (t.attr) hm.poke_rom16(at, uint16_t(0xA100 + t.type)), at += 2;
            if (t.box) hm.poke_rom32(at, 0x0B0C0D0E), hm.poke_rom32(at + 4, 0x01020304), at += 8;
            if (t.offset) hm.poke_rom_bytes(at, {0xFD, 0x05}), at += 2;
        }
        const RowResult r = call(SETUP, P);
        ASSERT_TRUE(r.done());

        const GameObj o = obj(P);
        EXPECT_EQ(o.handler(), SETUP);
        EXPECT_EQ(o.frame(), 0xF0000u + t.type);
        EXPECT_EQ(o.anim_timer(), t.timed ? 0x0107 : 1);
        EXPECT_EQ(o.anim_type(), t.type);
        EXPECT_EQ(o.anim_list(), RECORD + 2);
        EXPECT_EQ(o.flip(), t.attr ? 0x00 + t.type : 0);
        EXPECT_EQ(o.get<uint32_t>(44), t.box ? 0x0B0C0D0Eu : 0x4000Bu);
        EXPECT_EQ(o.get<uint32_t>(48), t.box ? 0x01020304u : 0x4000Bu);
        EXPECT_EQ(o.pixel_x(), t.offset ? 37 : 40);
        EXPECT_EQ(o.pixel_y(), t.offset ? 55 : 50);
        EXPECT_EQ(o.angle(), 0);
        EXPECT_EQ(o.zoom_y(), 0);
        EXPECT_EQ(o.zoom_x(), 0);
        EXPECT_EQ(o.get<uint16_t>(34), 0);
        EXPECT_EQ(o.hit_by(), 0);
        // 200.0 raised twice by 10 for each whole hundred: 220, then 240.
        EXPECT_EQ(o.hp(), fixed(240));
        EXPECT_EQ(o.attack(), fixed(1));

        native_regs_t want = after(P);
        want.d[0] = t.timed ? (want.d[0] & 0xFFFF0000) | t.type : 0;
        if (t.attr) want.d[0] = 0xA100u + t.type;
        if (t.offset) want.d[0] = 0xFFFFFFFD, want.d[1] = 5;
        want.a[1] = entry + 4 + (t.attr ? 2 : 0) + (t.box ? 8 : 0);
        EXPECT_TRUE(same_regs(r.regs, want));
    }
}

TEST_F(EscortBossParts, TheSetUpDeclinesOnATypeAboveSixteen) {
    part(SETUP);
    hm.put32(P + 12, RECORD);
    hm.poke_rom16(RECORD, 17);
    EXPECT_TRUE(declined_clean(call(SETUP, P)));
}

// ---- death -----------------------------------------------------------------------------------

TEST_F(EscortBossParts, ADeadPartPaysItsKillerAndReportsTheDefeat) {
    struct Case {
        uint8_t hit_by;
        uint32_t partner;
        uint32_t score0, score1;
        uint32_t a1;  // 0: left as it came
        uint32_t hp;  // 0 or below, a signed long
    } cases[] = {
        {1, SHOT, 1000, 32000, PLAYER_RECS[1], 0},
        {2, PLAYER_RECS[0], 31000, 2000, PLAYER_RECS[0], 0xFFFF0000},
        {0, SHOT, 1000, 2000, 0, 0x80000000},
    };
    for (const uint32_t row : {STANDING, MOVING}) {
        for (const Case& k : cases) {
            SCOPED_TRACE(testing::Message() << hex(row) << " " << int(k.hit_by));
            hm.put32(RAM_RANK_AUX, 100);
            part(row, GameObj{}.coll_flags(0x42).hit_by(k.hit_by).hit_partner(k.partner).aux(0x01));
            hm.put32(P + 36, k.hp);
            const RowResult r = call(row, P);
            ASSERT_TRUE(r.done());
            native_regs_t want = after(P);
            want.d[0] = obj_addr(5, 0);
            if (k.a1) want.a[1] = k.a1;
            EXPECT_TRUE(same_regs(r.regs, want));
            EXPECT_EQ(score(0), k.score0);
            EXPECT_EQ(score(1), k.score1);
            EXPECT_EQ(hm.ram32(RAM_RANK_AUX), 100u + 76895);
            const ScriptBossBlock b = block();
            EXPECT_EQ(b.flags(), SB_FLAG_DEFEAT_REPORTED);
            EXPECT_EQ(b.last_hit_kind(), uint16_t(0x4200 | k.hit_by));
            EXPECT_EQ(b.last_hitter(), k.partner);
            EXPECT_EQ(obj(P).aux(), 0x05);
            EXPECT_EQ(live(5, 2, 0x179D92), std::vector<uint32_t>{obj_addr(5, 0)});
            EXPECT_EQ(obj(P).handler(), DEAD);
            EXPECT_EQ(obj(P).timer(), 2);
            // Nothing drawn, nothing listed.
            EXPECT_EQ(hm.ram32(RAM_SPRITE_PTR), SPRITE_FIRST);
            EXPECT_EQ(coll_list(hm, COLL_HAZARDS), (std::vector<uint32_t>{CORE, SHOT}));
        }
    }
    // With group 5 full beside the part the debris goes into group 6.
    part(STANDING, GameObj{}.hit_by(0));
    fill_group(5);
    hm.put32(P, STANDING);
    hm.put32(P + 36, 0);
    const RowResult spilled = call(STANDING, P);
    ASSERT_TRUE(spilled.done());
    EXPECT_EQ(live(6, 1, 0x179D92), std::vector<uint32_t>{obj_addr(6, 0)});
    EXPECT_EQ(spilled.regs.d[0], obj_addr(6, 0));
    // A shot without an owner: nobody paid, A1 the shot.
    part(STANDING, GameObj{}.hit_by(1).hit_partner(SHOT));
    hm.put32(SHOT + 8, 0x80000000);
    hm.put32(P + 36, 0);
    const RowResult r = call(STANDING, P);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(r.regs.a[1], SHOT);
    EXPECT_EQ(score(1), 2000u);
}

TEST_F(EscortBossParts, APartWithHitPointsLeftLives) {
    part(STANDING);
    hm.put32(P + 36, 1);
    ASSERT_TRUE(call(STANDING, P).done());
    EXPECT_EQ(obj(P).handler(), STANDING);
    EXPECT_EQ(block().flags(), 0);
}

// ---- draw -------------------------------------------------------------------------------------

TEST_F(EscortBossParts, AHitSwingsThePartAndFlashesIt) {
    part(STANDING, GameObj{}.angle(0));
    hm.put8(P + 96, 0x0C);
    struct Frame {
        uint8_t hit_by;
        uint8_t angle, colour;
    } frames[] = {{1, 0x0C, 6}, {1, 0x00, 8}, {0, 0x00, 0x21}, {2, 0x0C, 6}};
    for (const Frame& f : frames) {
        hm.put8(P + 53, f.hit_by);
        ASSERT_TRUE(call(STANDING, P).done());
        EXPECT_EQ(obj(P).angle() >> 8, f.angle);
        EXPECT_EQ(obj(P).colour(), f.colour);
        EXPECT_EQ(obj(P).hit_by(), 0);
    }
    // Below zero as a signed byte the heading swings up, above zero down.
    part(STANDING, GameObj{}.angle(0x9000));
    hm.put8(P + 96, 0x0C);
    hm.put8(P + 53, 1);
    ASSERT_TRUE(call(STANDING, P).done());
    EXPECT_EQ(obj(P).angle(), 0x9C00);
    part(STANDING, GameObj{}.angle(0x7000));
    hm.put8(P + 96, 0x0C);
    hm.put8(P + 53, 1);
    ASSERT_TRUE(call(STANDING, P).done());
    EXPECT_EQ(obj(P).angle(), 0x6400);
}

TEST_F(EscortBossParts, ThePartDrawsCentredOnItsAnchorAndEntersBothLists) {
    for (const uint32_t row : {STANDING, MOVING}) {
        SCOPED_TRACE(hex(row));
        part(row);
        const RowResult r = call(row, P);
        ASSERT_TRUE(r.done());
        native_regs_t want = after(P);
        // A grid frame's draw: D0 0xFFFF, D1 the rows less one in its high word.
        want.d[0] = 0x0000FFFF;
        want.d[1] = (2u << 16) - 1;
        want.a[1] = hm.ram32(COLL_HAZARDS.end_ptr);
        EXPECT_TRUE(same_regs(r.regs, want));
        // Centred: 8 x the 3 columns left, 8 x the 2 rows up.
        EXPECT_EQ(obj(P).pixel_x(), 60 - 24);
        EXPECT_EQ(obj(P).pixel_y(), 80 - 16);
        EXPECT_EQ(drawn_sprites(hm).size(), 6u);
        EXPECT_EQ(coll_list(hm, COLL_TARGETS), (std::vector<uint32_t>{CORE, P}));
        EXPECT_EQ(coll_list(hm, COLL_HAZARDS), (std::vector<uint32_t>{CORE, SHOT, P}));
        EXPECT_EQ(obj(P).handler(), row);
        EXPECT_EQ(obj(P).colour(), 0x21);
    }
    // In the core's scenes the part only draws.
    part(STANDING);
    hm.put16(SB_ATTACK_BITS, bit(15));
    const RowResult r = call(STANDING, P);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(r.regs.a[1], hm.ram32(RAM_SPRITE_PTR));
    EXPECT_EQ(coll_list(hm, COLL_TARGETS), std::vector<uint32_t>{CORE});
    EXPECT_EQ(coll_list(hm, COLL_HAZARDS), (std::vector<uint32_t>{CORE, SHOT}));
}

TEST_F(EscortBossParts, AnAnimationTheServiceCannotStepDeclinesThePart) {
    for (const uint32_t row : {STANDING, MOVING}) {
        SCOPED_TRACE(hex(row));
        part(row);
        hm.put16(P + 64, 13);
        EXPECT_TRUE(declined_clean(call(row, P)));
    }
}

// ---- the moving part ----------------------------------------------------------------------------

TEST_F(EscortBossParts, TheMovingPartStraightensByFourFromEitherSide) {
    struct Case {
        uint8_t before, after;
    } cases[] = {{0x10, 0x0C}, {0xF0, 0xF4}, {0x80, 0x84}, {0x7F, 0x7B}, {0x00, 0xFC}};
    for (const Case& k : cases) {
        SCOPED_TRACE(int(k.before));
        part(MOVING, GameObj{}.angle(uint16_t(k.before << 8 | 0x21)).hit_by(0));
        hm.put16(SB_ATTACK_BITS, bit(14));
        ASSERT_TRUE(call(MOVING, P).done());
        EXPECT_EQ(obj(P).angle(), uint16_t(k.after << 8 | 0x21));
    }
    part(MOVING, GameObj{}.angle(0x1000).hit_by(0));
    ASSERT_TRUE(call(MOVING, P).done());
    EXPECT_EQ(obj(P).angle(), 0x1000);
}

// The target is the player; the part fires at 80 or more away, on frames
// that are a multiple of ((384 - rank) x 5) / 64, on every frame once that
// is 0.
TEST_F(EscortBossParts, TheMovingPartFiresOnTheRanksFrames) {
    struct Case {
        uint16_t rank, frame;
        int16_t target_x;  // the player's x; the part's anchor is 60 and it aims 24 right of the player
        uint16_t bits;
        std::vector<uint32_t> shots;
        int16_t target_y = 64;  // the part's anchor is 80 and it aims 16 below the player
    } cases[] = {
        {372, 7, 116, bit(12), {0x18339C}},             // interval 0
        {384, 7, 116, bit(13), {0x180F24}},             // interval 0
        {0, 60, 116, bit(12), {0x18339C}},              // interval 30
        {0, 61, 116, bit(12), {}},
        {0, 32790, 116, bit(12), {0x18339C}},           // 1093 x 30: the frame word unsigned
        {371, 0, 116, bit(12), {0x18339C}},             // interval 1
        {400, 5118, 116, bit(12), {0x18339C}},          // 384 - 400 as a word: interval 5118
        {400, 30, 116, bit(12), {}},
        {372, 7, 115, bit(12), {}},                     // 79 away
        {372, 7, -44, bit(12), {0x18339C}},             // 80 away on the left
        {372, 7, -43, bit(12), {}},                     // 79 away on the left
        {372, 7, 116, bit(12) | bit(13), {0x18339C, 0x180F24}},
        {372, 7, 116, 0, {}},
        // Straight above or below: the distance goes by y.
        {372, 7, 36, bit(12), {0x18339C}, 144},         // 80 below
        {372, 7, 36, bit(12), {}, 143},                 // 79 below
        {372, 7, 36, bit(12), {0x18339C}, -16},         // 80 above
        {372, 7, 36, bit(12), {}, -15},                 // 79 above
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.rank << " " << k.frame << " " << k.target_x << "," << k.target_y << " " << hex(k.bits));
        part(MOVING, GameObj{}.angle(0x3700));
        put_player(hm, 0, PlayerRec{}.pixel_x(k.target_x).pixel_y(k.target_y));
        hm.put32(P + 76, PLAYER_RECS[0]);
        hm.put16(RAM_RANK_WORD, k.rank);
        hm.put16(RAM_GAME_FRAME, k.frame);
        hm.put16(SB_ATTACK_BITS, k.bits);
        ASSERT_TRUE(call(MOVING, P).done());
        std::vector<uint32_t> shots;
        for (uint32_t s = 0; s < OBJ_SLOTS; s++)
            if (!obj_is_free(hm, 9, s)) {
                shots.push_back(hm.ram32(obj_addr(9, s)));
                EXPECT_EQ(obj(obj_addr(9, s)).param(), 0x37u);
            }
        EXPECT_EQ(shots, k.shots);
    }
    // With group 9 full both shots go into group 10.
    part(MOVING, GameObj{}.angle(0x3700));
    put_player(hm, 0, PlayerRec{}.pixel_x(116).pixel_y(64));
    hm.put32(P + 76, PLAYER_RECS[0]);
    hm.put16(RAM_RANK_WORD, 372);
    hm.put16(SB_ATTACK_BITS, bit(12) | bit(13));
    fill_group(9);
    ASSERT_TRUE(call(MOVING, P).done());
    EXPECT_EQ(hm.ram32(obj_addr(10, 0)), 0x18339Cu);
    EXPECT_EQ(hm.ram32(obj_addr(10, 1)), 0x180F24u);
    EXPECT_EQ(obj(obj_addr(10, 1)).param(), 0x37u);
    // With groups 9 and 10 full the shots find no room; group 11 is not searched.
    part(MOVING);
    put_player(hm, 0, PlayerRec{}.pixel_x(116).pixel_y(64));
    hm.put32(P + 76, PLAYER_RECS[0]);
    hm.put16(RAM_RANK_WORD, 372);
    hm.put16(SB_ATTACK_BITS, bit(12) | bit(13));
    fill_group(9);
    fill_group(10);
    ASSERT_TRUE(call(MOVING, P).done());
    EXPECT_TRUE(group_empty(11));
    // No target, or a negative one: no shot.
    for (const uint32_t target : {0u, 0x80000000u}) {
        part(MOVING);
        hm.put32(P + 76, target);
        hm.put16(RAM_RANK_WORD, 372);
        hm.put16(SB_ATTACK_BITS, bit(12));
        ASSERT_TRUE(call(MOVING, P).done());
        EXPECT_TRUE(group_empty(9));
    }
}

TEST_F(EscortBossParts, TheMovingPartsScriptTakesTheTargetAndHandsTheRestToTheEngine) {
    part(MOVING);
    ListScript(hm, SCRIPT).op(0x178BB4, 0).op(SCRIPT_OP_SOUND, 0, 37, 0xFFFF).op(SCRIPT_OP_WAIT, ListScript::FOREVER);
    hm.put16(P + 72, 0);
    hm.put32(RAM_TARGET_PLAYER, PLAYER_RECS[1]);
    const RowResult r = call(MOVING, P);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(obj(P).target(), PLAYER_RECS[1]);
    EXPECT_EQ(obj(P).script(), SCRIPT + 20);
    EXPECT_EQ(played(r), std::vector<uint8_t>{SOUND_LANDING});
    EXPECT_EQ(obj(P).handler(), MOVING);

    // The wander is the part's own (the engine lacks it): the turn is drawn
    // from the low byte of operand 2 and the speed grows by operand 1.
    part(MOVING, GameObj{}.hit_by(0).speed(0x0100));
    ListScript(hm, SCRIPT).op(0x178DB6, 0, 0x0020, 0x0004).op(SCRIPT_OP_WAIT, ListScript::FOREVER);
    hm.put16(P + 72, 0);
    ASSERT_TRUE(call(MOVING, P).done());
    EXPECT_EQ(obj(P).speed(), 0x0120);
    EXPECT_EQ(obj(P).script(), SCRIPT + 10);

    // An operation the engine does not know declines, its sound unsent.
    part(MOVING);
    ListScript(hm, SCRIPT).op(SCRIPT_OP_SOUND, 0, 37, 0xFFFF).op(SCRIPT_OP_MOVER, 0, 1, 2).op(SCRIPT_OP_WAIT, ListScript::FOREVER);
    hm.put16(P + 72, 0);
    EXPECT_TRUE(declined_clean(call(MOVING, P)));

    // Nor does a sound go out when the draw declines after the script.
    part(MOVING);
    ListScript(hm, SCRIPT).op(SCRIPT_OP_SOUND, 0, 37, 0xFFFF).op(SCRIPT_OP_WAIT, ListScript::FOREVER);
    hm.put16(P + 72, 0);
    hm.put16(P + 64, 13);
    EXPECT_TRUE(declined_clean(call(MOVING, P)));
}

// ---- after the death ------------------------------------------------------------------------------

TEST_F(EscortBossParts, TheDeadPartPassesItsBlowToTheLinkedPart) {
    // The countdown goes down first and the blow passes once it is 0 or
    // below: 0x8000 goes down to 0x7FFF and waits.
    struct Count {
        uint16_t timer;
        bool passes;
    } counts[] = {{2, false}, {1, true}, {0, true}, {0xFFF0, true}, {0x8000, false}};
    for (const Count& k : counts) {
        SCOPED_TRACE(hex(k.timer));
        part(DEAD, GameObj{}.timer(k.timer).hit_by(1).hit_partner(SHOT));
        put_obj(hm, 5, 9, GameObj{}.hp(fixed(40)));
        ASSERT_TRUE(call(DEAD, P).done());
        EXPECT_EQ(obj(P).timer(), uint16_t(k.timer - 1));
        EXPECT_EQ(obj(P).handler(), k.passes ? WRECK : DEAD);
        EXPECT_EQ(obj(LINKED).hp(), k.passes ? 0 : fixed(40));
    }

    part(DEAD, GameObj{}.timer(2).coll_flags(0x42).hit_by(1).hit_partner(SHOT));
    put_obj(hm, 5, 9, GameObj{}.handler(0x17A8E0).hp(fixed(40)).coll_flags(0x10));
    ASSERT_TRUE(call(DEAD, P).done());
    EXPECT_EQ(obj(P).handler(), DEAD);
    EXPECT_EQ(obj(LINKED).hp(), fixed(40));

    const RowResult r = call(DEAD, P);
    ASSERT_TRUE(r.done());
    EXPECT_TRUE(same_regs(r.regs, after(P)));
    EXPECT_EQ(obj(P).handler(), WRECK);
    const GameObj l = obj(LINKED);
    EXPECT_EQ(l.hp(), 0);
    EXPECT_EQ(l.hit_partner(), SHOT);
    EXPECT_EQ(l.coll_flags(), 0x42);
    EXPECT_EQ(l.hit_by(), 1);
    EXPECT_EQ(l.handler(), 0x17A8E0u);
}

TEST_F(EscortBossParts, TheWreckStaysUntilTheCoreIsGone) {
    part(WRECK);
    ASSERT_TRUE(call(WRECK, P).done());
    EXPECT_FALSE(obj_is_free(hm, 5, 4));
    EXPECT_EQ(obj(P).handler(), WRECK);

    // A fraction of a point is still above 0.
    hm.put32(CORE + 36, 1);
    ASSERT_TRUE(call(WRECK, P).done());
    EXPECT_FALSE(obj_is_free(hm, 5, 4));

    // The core's hit points are a signed long.
    part(WRECK);
    hm.put32(CORE + 36, 0x80000000);
    ASSERT_TRUE(call(WRECK, P).done());
    EXPECT_TRUE(obj_is_free(hm, 5, 4));

    part(WRECK);
    hm.put32(CORE + 36, 0);
    const RowResult r = call(WRECK, P);
    ASSERT_TRUE(r.done());
    EXPECT_TRUE(same_regs(r.regs, after(P)));
    EXPECT_TRUE(obj_is_free(hm, 5, 4));
    // The free call's stack: the object, the return, A1, the object, D0.
    const native_regs_t in = entry_regs();
    const uint32_t a7 = after(P).a[7] - 4;
    EXPECT_EQ(hm.ram32(a7 - 4), P);
    EXPECT_EQ(hm.ram32(a7 - 8), 0x196C1Cu);
    EXPECT_EQ(hm.ram32(a7 - 12), in.a[1]);
    EXPECT_EQ(hm.ram32(a7 - 16), P);
    EXPECT_EQ(hm.ram32(a7 - 20), in.d[0]);
}

// ---- the escort ---------------------------------------------------------------------------------

constexpr uint32_t E = obj_addr(6, 0);

class EscortBossEscort : public EscortBossParts {
protected:
    EscortBossEscort() {
        hm.poke_rom16(ESCORT_BOSS_ESCORT_ANIMATION, 0);
        put_anim_list(hm, ESCORT_BOSS_ESCORT_ANIMATION + 2, {{9, TILE}});
    }
    void escort(uint32_t state, GameObj o = GameObj{}) {
        scene();
        o.handler(state).parent(CORE).frame(TILE).rel_x(32).rel_y(8).hp(fixed(1));
        put_obj(hm, 6, 0, o);
    }
};

TEST_F(EscortBossEscort, ASetUpWhoseAnimationTheServiceCannotStartIsTheGames) {
    hm.poke_rom16(ESCORT_BOSS_ESCORT_ANIMATION, 13);
    escort(ESCORT_BOSS_STATE_ESCORT);
    EXPECT_TRUE(declined_clean(call(ESCORT_BOSS_STATE_ESCORT, E)));
}

TEST_F(EscortBossEscort, TheSetUpClearsTheEscortAndSpawnsItsCompanion) {
    GameObj o = GameObj{}.pixel_x(5).pixel_y(6).angle(7).speed(8).flip(9).zoom_y(1).coll_flags(3).hit_by(1).aux(4);
    o.put<uint32_t>(80, 0x11111111);
    o.put<uint32_t>(88, 0x22222222);
    o.put<uint16_t>(92, 0x3333);
    escort(ESCORT_BOSS_STATE_ESCORT, o);
    hm.put32(E + 36, uint32_t(fixed(77)));
    const RowResult r = call(ESCORT_BOSS_STATE_ESCORT, E);
    ASSERT_TRUE(r.done());
    native_regs_t want = after(E);
    want.d[0] = obj_addr(3, 0);
    want.a[1] = 0x197C16;
    EXPECT_TRUE(same_regs(r.regs, want));
    const GameObj e = obj(E);
    EXPECT_EQ(e.handler(), RIDING);
    EXPECT_EQ(e.rel_x(), 32);
    EXPECT_EQ(e.rel_y(), 8);
    EXPECT_EQ(e.pixel_x(), 0);
    EXPECT_EQ(e.pixel_y(), 0);
    EXPECT_EQ(e.angle(), 0);
    EXPECT_EQ(e.speed(), 0);
    EXPECT_EQ(e.flip(), 0);
    EXPECT_EQ(e.coll_flags(), 0);
    EXPECT_EQ(e.hit_by(), 0);
    EXPECT_EQ(e.aux(), 0);
    EXPECT_EQ(e.world_x(), 0);
    EXPECT_EQ(e.get<uint32_t>(88), 0u);
    EXPECT_EQ(e.get<uint16_t>(92), 0);
    EXPECT_EQ(e.target(), 0xFFFFFFFFu);
    EXPECT_EQ(e.anim_type(), 0);
    EXPECT_EQ(e.anim_timer(), 9);
    EXPECT_EQ(e.frame(), TILE);
    EXPECT_EQ(e.hp(), fixed(1));
    EXPECT_EQ(e.param(), obj_addr(3, 0));
    EXPECT_EQ(live(3, 2, 0x17A5A8), std::vector<uint32_t>{obj_addr(3, 0)});
    EXPECT_EQ(obj(obj_addr(3, 0)).param(), 0x6020u);

    // With group 3 full the companion goes into group 4.
    escort(ESCORT_BOSS_STATE_ESCORT);
    fill_group(3);
    ASSERT_TRUE(call(ESCORT_BOSS_STATE_ESCORT, E).done());
    EXPECT_EQ(obj(E).param(), obj_addr(4, 0));
    EXPECT_EQ(live(4, 1, 0x17A5A8), std::vector<uint32_t>{obj_addr(4, 0)});

    // No room for the companion: the failed spawn is kept.
    escort(ESCORT_BOSS_STATE_ESCORT);
    fill_group(3);
    fill_group(4);
    const RowResult full = call(ESCORT_BOSS_STATE_ESCORT, E);
    ASSERT_TRUE(full.done());
    EXPECT_EQ(full.regs.d[0], 0xFFFFFFFFu);
    EXPECT_EQ(obj(E).param(), 0xFFFFFFFFu);
}

TEST_F(EscortBossEscort, TheEscortRidesWithTheCoreUntilReleased) {
    for (const uint8_t release : {uint8_t(0x7F), uint8_t(0x80)}) {
        SCOPED_TRACE(int(release));
        escort(RIDING);
        hm.put8(RAM_ESCORT, release);
        // The core's scene changes nothing for the escort.
        hm.put16(SB_ATTACK_BITS, bit(15));
        const RowResult r = call(RIDING, E);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(obj(E).world_pixel_x(), 182);
        EXPECT_EQ(obj(E).world_pixel_y(), 98);
        EXPECT_EQ(obj(E).pixel_x(), 182 - 8);
        EXPECT_EQ(obj(E).pixel_y(), 98 - 8);
        EXPECT_EQ(drawn_sprites(hm).size(), 1u);
        EXPECT_EQ(r.regs.a[1], hm.ram32(RAM_SPRITE_PTR));
        EXPECT_EQ(obj(E).handler(), release & 0x80 ? LEAVING : RIDING);
        EXPECT_EQ(coll_list(hm, COLL_TARGETS), std::vector<uint32_t>{CORE});
    }
}

// Leaving, the escort moves 3 pixels a frame to the left, and the core's
// anchor and the escort's sprite shake down by the same random step.
TEST_F(EscortBossEscort, TheLeavingEscortShakesTheCoreAndEndsPastTheEdge) {
    escort(LEAVING, GameObj{}.world_x(fixed(20, 0x4000)).world_y(fixed(98)));
    hm.put32(SB_RNG2_SEED, 0x2468ACE1);
    bool shook = false;
    for (int n = 1; n <= 8; n++) {
        const int16_t core_y = obj(CORE).world_pixel_y();
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        const uint32_t seed = hm.ram32(SB_RNG2_SEED);
        const int16_t want = Obj_RandRange(&ctx, 1);
        hm.put32(SB_RNG2_SEED, seed);
        hm.put32(E, RIDING);  // the leaving state writes itself back
        const RowResult r = call(LEAVING, E);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(obj(E).world_x(), fixed(20 - 3 * n, 0x4000)) << n;
        const int j = obj(CORE).world_pixel_y() - core_y;
        EXPECT_EQ(j, want) << n;
        shook |= j != 0;
        EXPECT_EQ(obj(E).pixel_y(), 98 - 8 + j) << n;
        EXPECT_EQ(obj(E).pixel_x(), 20 - 3 * n - 8) << n;
        EXPECT_EQ(obj(E).world_pixel_y(), 98);
        EXPECT_EQ(r.regs.a[1], hm.ram32(RAM_SPRITE_PTR));
        EXPECT_EQ(obj(E).handler(), LEAVING);
    }
    EXPECT_TRUE(shook);

    // -196 moves to -199, still on its way; -197 to -200, gone.
    for (const auto& [from, gone] : {std::pair{-196, false}, std::pair{-197, true}}) {
        SCOPED_TRACE(from);
        escort(LEAVING, GameObj{}.world_x(fixed(from)).param(obj_addr(3, 2)));
        put_obj(hm, 3, 2, GameObj{}.handler(0x17A5C4));
        ASSERT_TRUE(call(LEAVING, E).done());
        EXPECT_EQ(obj(E).handler(), gone ? ENDING : LEAVING);
        EXPECT_EQ(obj_is_free(hm, 3, 2), gone);
        EXPECT_EQ(obj(E).hp(), gone ? 0 : fixed(1));
        if (gone) {
            EXPECT_EQ(obj(E).timer(), 2);
        }
    }
    // A companion that was never spawned frees nothing.
    escort(LEAVING, GameObj{}.world_x(fixed(-197)).param(0xFFFFFFFF));
    const uint32_t bits[2] = {hm.ram32(OBJ_FREE_BITS), hm.ram32(OBJ_FREE_BITS + 4 * 11)};
    ASSERT_TRUE(call(LEAVING, E).done());
    EXPECT_EQ(obj(E).handler(), ENDING);
    EXPECT_EQ(hm.ram32(OBJ_FREE_BITS), bits[0]);
    EXPECT_EQ(hm.ram32(OBJ_FREE_BITS + 4 * 11), bits[1]);
}

// A frame record the sprite service cannot draw (no height, no width)
// declines the riding and the leaving escort.
TEST_F(EscortBossEscort, AFrameThatCannotBeDrawnDeclines) {
    constexpr uint32_t BROKEN = 0x1C2A00;
    hm.poke_rom32(BROKEN, 0);
    for (const uint32_t row : {RIDING, LEAVING}) {
        SCOPED_TRACE(hex(row));
        escort(row, GameObj{}.world_x(fixed(20)));
        hm.put32(E + 16, BROKEN);
        EXPECT_TRUE(declined_clean(call(row, E)));
    }
}

TEST_F(EscortBossEscort, TheEndingEscortFreesItselfAfterItsCountdown) {
    escort(ENDING, GameObj{}.timer(2));
    ASSERT_TRUE(call(ENDING, E).done());
    EXPECT_EQ(obj(E).handler(), ENDING);
    EXPECT_FALSE(obj_is_free(hm, 6, 0));
    const RowResult r = call(ENDING, E);
    ASSERT_TRUE(r.done());
    EXPECT_TRUE(same_regs(r.regs, after(E)));
    EXPECT_TRUE(obj_is_free(hm, 6, 0));
}

}  // namespace
