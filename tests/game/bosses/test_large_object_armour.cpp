// The armour pieces of the large objects through their register-form rows:
// kind A's records by pose or animation, its aimed shots on the rank-scaled
// chance, destruction, the wreck and the flight away once the boss is
// beaten; kind B's animated records, its wreck and its fall; the two record
// loaders that 68k callers use.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "game/bosses/hand_coded_1/boss_121AC0.h"
#include "game/bosses/hand_coded_1/fn_12001C.h"
#include "game/core/obj_common.h"
#include "game/core/sounds.h"
#include "game/objects/obj_0CCCA2.h"
#include "game/objects/obj_13E4EE.h"
#include "tests/game/bosses/boss_fixture.h"

namespace {

using namespace tq_test;

constexpr uint32_t PIECE_A = 0x12001C, WRECK_A = 0x120114, FLYING = 0x120174, LOAD_A = 0x1201E0;
constexpr uint32_t PIECE_B = 0x12031A, WRECK_B = 0x1203C0, FALLING = 0x1203FE, LOAD_AT = 0x12048C;

// Kind-A data block: the records of poses 1-4, then an animation of two
// records; each record's frame, wreck and fire point differ.
constexpr uint32_t BLOCK_A = 0x1D0000, RECS = 0x1D0100, FRAMES = 0x1E0000;
constexpr uint32_t rec(uint32_t i) { return RECS + 16 * i; }
constexpr uint32_t frame(uint32_t i) { return FRAMES + 8 * i; }
constexpr uint32_t wreck_frame(uint32_t i) { return FRAMES + 0x100 + 8 * i; }
constexpr uint16_t tile(uint32_t i) { return uint16_t(0x700 + i); }
constexpr uint16_t wreck_tile(uint32_t i) { return uint16_t(0x780 + i); }
// Record i: offset (20 + i, -10 - i), box (-4 - i, -6, 12 + i, 14 + 2i), fire point (5 + i, 3 - i).
struct RecA {
    int8_t x, y, left, top, right, bottom, fire_dx, fire_dy;
};
constexpr RecA rec_a(uint32_t i) {
    const int8_t n = int8_t(i);
    return {int8_t(20 + n), int8_t(-10 - n), int8_t(-4 - n), -6, int8_t(12 + n), int8_t(14 + 2 * n), int8_t(5 + n),
            int8_t(3 - n)};
}

// Kind-B data block: the wreck frame, then an animation of 8-byte records.
constexpr uint32_t BLOCK_B = 0x1D0400, RECS_B = 0x1D0500, WRECK_B_FRAME = 0x1E0400;

class Armour : public BossTest {
protected:
    static constexpr uint32_t P = obj_addr(4, 5);

    Armour() {
        hm.put8(HEAD + 89, 0);  // +89 clear: the head is still alive
        for (uint32_t i = 0; i < 6; i++) {
            put_tile_frame(hm, frame(i), tile(i));
            put_tile_frame(hm, wreck_frame(i), wreck_tile(i));
            const RecA a = rec_a(i);
            hm.poke_rom_bytes(rec(i), {uint8_t(a.x), uint8_t(a.y)});
            hm.poke_rom32(rec(i) + 2, frame(i));
            hm.poke_rom_bytes(rec(i) + 6, {uint8_t(a.left), uint8_t(a.top), uint8_t(a.right), uint8_t(a.bottom)});
            hm.poke_rom32(rec(i) + 10, wreck_frame(i));
            hm.poke_rom_bytes(rec(i) + 14, {uint8_t(a.fire_dx), uint8_t(a.fire_dy)});
        }
        for (uint32_t n = 0; n < 4; n++) hm.poke_rom32(BLOCK_A + 4 * n, rec(n));
        put_anim_list(hm, BLOCK_A + 16, {{3, rec(4)}, {3, rec(5)}, {-1, 0}});

        put_tile_frame(hm, WRECK_B_FRAME, 0x7EE);
        hm.poke_rom32(BLOCK_B, WRECK_B_FRAME);
        for (uint32_t i = 0; i < 2; i++) {
            hm.poke_rom32(RECS_B + 8 * i, frame(i + 2));
            hm.poke_rom_bytes(RECS_B + 8 * i + 4, {uint8_t(-3 - int(i)), 0xF9, uint8_t(9 + i), uint8_t(11 + i)});
        }
        put_anim_list(hm, BLOCK_B + 4, {{2, RECS_B}, {2, RECS_B + 8}, {-1, 0}});

        put_sound_commands(hm, {SOUND_EXPLOSION, SOUND_EXPLOSION + SOUND_ALT_SHIFT});
        hm.put8(RAM_PIECES_LEFT_A, 3);
        hm.put8(RAM_PIECES_LEFT_B, 2);
        hm.put32(RAM_RANK_AUX, 1000);
        hm.put16(RAM_RANK_WORD, 128);
        // A target whose box centre lies right of and below the pieces.
        put_player(hm, 0, PlayerRec{}.lives(2).pixel_x(180).pixel_y(120).box_left(0).box_right(16).box_top(0).box_bottom(16));
    }
    // A started piece: unzoomed, not hit, its animation at its first entry, on the anchor (kind B's
    // records carry no offset), no extra offset.
    void piece(uint32_t state, uint32_t block, int32_t hp = fix(4)) {
        put_obj(hm, 4, 5,
                GameObj{}.handler(state).parent(HEAD).param(block).hp(hp).colour(3).base_colour(0x44).pixel_x(140).pixel_y(90)
                    .zoom_y(0).zoom_x(0).hit_by(0).anim_list(0).anim_timer(0).move_rem_x(0).move_rem_y(0));
        hm.put16(P + 76, 900);  // its points
    }
    void shot_by_player2() {
        const uint32_t shot = put_obj(hm, 8, 0, GameObj{}.parent(PLAYER_RECS[1]));
        hm.put8(P + 53, 1);
        hm.put32(P + 54, shot);
    }
    void seed(uint32_t s) { hm.put32(RAM_RNG_SEED, s); }
    native_regs_t in = entry_regs();
    RowResult run(uint32_t row, native_regs_t* want = nullptr) {
        in.a[0] = P;
        stale_state(P);
        const StackCall stack;
        const RowResult r = call_row(row, stack, in);
        if (r.done()) {
            EXPECT_TRUE(returned_to_caller(hm, r, stack)) << hex(row);
            if (want) *want = returned_regs(stack, in);
        }
        return r;
    }
    GameObj p() const { return obj(P); }
    // Obj_13E4D0 of a one-tile frame: its height and width of 1 and the kind.
    static constexpr uint32_t tile_debris(uint32_t kind) { return 1u << 19 | 1u << 27 | kind; }
};

// The armour pieces' rows belong to the boss that carries them: they share the row
// group of boss 0x121AC0, and each row is named by its own address.
TEST(ArmourPieceRows, EightRowsShareTheBossRowGroupAndAreNamedByTheirAddresses) {
    const tq_native_table_t* t = tq_native_program_table();
    ASSERT_NE(t, nullptr) << tq_native_program_table_fault();
    for (uint32_t a : {PIECE_A, WRECK_A, FLYING, LOAD_A, PIECE_B, WRECK_B, FALLING, LOAD_AT}) {
        const auto it = std::find_if(t->rows.begin(), t->rows.end(), [&](const native_entry_t& e) { return e.addr == a; });
        ASSERT_NE(it, t->rows.end()) << hex(a);
        EXPECT_EQ(t->subsystem[size_t(it - t->rows.begin())], tq_rows_fn_121AC0.subsystem) << hex(a);
        EXPECT_EQ(std::string(it->desc), "Fn " + hex(a) + " auto");
        EXPECT_EQ(it->kind, uint32_t(NATIVE_KIND_RTS)) << hex(a);
        for (uint32_t m = 0; m < NATIVE_MASK_COUNT; m++)
            EXPECT_EQ(it->mask[m], (m == 0 || m == 1 || m == 8 || m == 9) ? 0xFFFFFFFFu : 0u) << hex(a) << " mask " << m;
    }
}

// ---- kind A ---------------------------------------------------------------------------------------

TEST_F(Armour, APoseShowsItsFixedRecordAndPoseZeroTheOwnAnimation) {
    struct Case {
        uint8_t pose;
        uint32_t shown;
    } cases[] = {{0, 4}, {1, 0}, {2, 1}, {3, 2}, {4, 3}};
    for (const Case& k : cases) {
        SCOPED_TRACE(int(k.pose));
        piece(PIECE_A, BLOCK_A);
        hm.put16(P + 84, 2);
        hm.put16(P + 86, uint16_t(-1));
        hm.put8(RAM_PIECES_POSE, k.pose);
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        const RowResult r = run(PIECE_A);
        ASSERT_TRUE(r.done());
        const RecA a = rec_a(k.shown);
        const GameObj o = p();
        EXPECT_EQ(o.get<int16_t>(80), a.x);
        EXPECT_EQ(o.get<int16_t>(82), a.y);
        EXPECT_EQ(o.frame(), frame(k.shown));
        EXPECT_EQ(o.box_left(), a.left);
        EXPECT_EQ(o.box_top(), a.top);
        EXPECT_EQ(o.box_right(), a.right);
        EXPECT_EQ(o.box_bottom(), a.bottom);
        EXPECT_EQ(o.behaviour(), rec(k.shown) + 14) << "+72: the record's fire point";
        // Placed at the anchor plus the offsets; the extra offset counts only while drawing.
        EXPECT_EQ(o.pixel_x(), 120 + a.x);
        EXPECT_EQ(o.pixel_y(), 100 + a.y);
        EXPECT_EQ(drawn_sprites(hm), (std::vector<SpriteDrawn>{{tile(k.shown), 122 + a.x, 99 + a.y, 0}}));
        EXPECT_EQ(o.handler(), PIECE_A);
        EXPECT_EQ(r.regs.a[1], hm.ram32(RAM_SPRITE_PTR)) << "the draw's registers";
        // A pose leaves the animation's cursor where it was.
        EXPECT_EQ(o.anim_list() != 0 || o.anim_timer() != 0, k.pose == 0);
    }
}

// The record's box is loaded before the piece is listed: with no box yet it
// is listed in that frame.
TEST_F(Armour, ALivePieceJoinsTheListsWhileTheBossCanBeHitAndFlashes) {
    for (const uint8_t no_hit : {uint8_t(0), uint8_t(0xFF)}) {
        SCOPED_TRACE(int(no_hit));
        piece(PIECE_A, BLOCK_A, 1);  // the least it can have left
        hm.put32(P + 44, 0);         // no box: left and right 0
        block().no_hit(no_hit).write(hm);
        put_coll_list(hm, COLL_TARGETS, {});
        put_coll_list(hm, COLL_HAZARDS, {});
        hm.put8(P + 53, 2);
        ASSERT_TRUE(run(PIECE_A).done());
        const std::vector<uint32_t> want = no_hit ? std::vector<uint32_t>{} : std::vector<uint32_t>{P};
        EXPECT_EQ(coll_list(hm, COLL_TARGETS), want);
        EXPECT_EQ(coll_list(hm, COLL_HAZARDS), want);
        EXPECT_EQ(p().colour(), 6);
        EXPECT_EQ(p().handler(), PIECE_A);
    }
}

TEST_F(Armour, AnOffScreenPieceIsNotDrawnAndKeepsTheLoadersRegisters) {
    piece(PIECE_A, BLOCK_A);
    hm.put8(RAM_PIECES_POSE, 2);
    block().anchor_x(fix(320)).write(hm);
    native_regs_t want;
    const RowResult r = run(PIECE_A, &want);
    ASSERT_TRUE(r.done());
    EXPECT_TRUE(drawn_sprites(hm).empty());
    want.a[1] = rec(1) + 10;
    want.d[0] = uint32_t(int32_t(rec_a(1).bottom));
    EXPECT_TRUE(same_regs(r.regs, want));
}

// The chance n = (384 - rank) >> 4: a shot when the draw is a multiple of n,
// every frame once n is 0 or 1. The draw is made whenever cmd0 bit 3 is set.
TEST_F(Armour, AimedShotsComeOnTheRankScaledChanceFromTheFirePoint) {
    // Draws of 0x10 (a multiple of 16 but not of 3) and 0x0B (a multiple of neither).
    const uint32_t even = seed_where(1, [](const auto& d) { return (d[0] & 0xFFFF) == 0x0010; });
    const uint32_t odd = seed_where(1, [](const auto& d) { return (d[0] & 0xFFFF) % 2 == 1 && (d[0] & 0xFFFF) % 3 == 1; });
    // Above rank 384 the difference is an unsigned word: (0xFFF0 >> 4) = 4095 divides this draw.
    const uint32_t d4095 = seed_where(1, [](const auto& d) { return (d[0] & 0xFFFF) == 4095; });
    // A draw of 0x18: a multiple of 8 but not of 16.
    const uint32_t eighth = seed_where(1, [](const auto& d) { return (d[0] & 0xFFFF) == 0x0018; });
    struct Case {
        int16_t rank;
        uint32_t seed;
        bool shot;
    } cases[] = {
        {128, even, true},  {128, odd, false}, {128, eighth, false}, {336, odd, false}, {352, odd, false},
        {353, odd, true},   {368, odd, true},  {369, odd, true},  {384, odd, true},
        {400, d4095, true}, {400, odd, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.rank) + " seed " + hex(k.seed));
        pool_all_free(hm);
        put_obj(hm, 3, 0, GameObj{}.handler(0x123FCA));
        hm.put8(HEAD + 89, 0);
        piece(PIECE_A, BLOCK_A);
        hm.put8(RAM_PIECES_POSE, 1);
        block().cmd0(0x08).write(hm);
        hm.put16(RAM_RANK_WORD, uint16_t(k.rank));
        seed(k.seed);
        ASSERT_TRUE(run(PIECE_A).done());
        EXPECT_EQ(hm.ram32(RAM_RNG_SEED), step_main(k.seed)) << "one draw";
        const std::vector<uint32_t> shots = live(9, 2, PROJ_STATE_SLOW);
        ASSERT_EQ(shots.size(), k.shot ? 1u : 0u);
        if (!k.shot) continue;
        // From (140 + 5, 90 + 3), the last frame's place plus the fire point, to (188, 128).
        const uint32_t a = angle_of(188 - 145, 128 - 93);
        EXPECT_EQ(obj(shots[0]).param(), 0x05030000u | a << 8);
        EXPECT_EQ(obj(shots[0]).parent(), P);
    }
    piece(PIECE_A, BLOCK_A);
    block().cmd0(0xF7).write(hm);
    seed(even);
    ASSERT_TRUE(run(PIECE_A).done());
    EXPECT_EQ(hm.ram32(RAM_RNG_SEED), even) << "no draw without bit 3";
    EXPECT_TRUE(live(9, 2, PROJ_STATE_SLOW).empty());
}

TEST_F(Armour, WithoutATargetPlayerTheShotGoesAtItsDefaultHeadingAndFullGroupsLoseIt) {
    piece(PIECE_A, BLOCK_A);
    hm.put8(RAM_PIECES_POSE, 4);
    block().cmd0(0x08).write(hm);
    hm.put16(RAM_RANK_WORD, 380);
    hm.put32(RAM_TARGET_PLAYER, 0);
    ASSERT_TRUE(run(PIECE_A).done());
    const std::vector<uint32_t> shots = live(9, 2, PROJ_STATE_SLOW);
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(obj(shots[0]).param(), 0x08000000u | 128u << 8) << "fire point (8, 0) of the fourth record";
    fill_groups(9, 2);
    ASSERT_TRUE(run(PIECE_A).done());
    EXPECT_EQ(p().handler(), PIECE_A);
    EXPECT_TRUE(obj_is_free(hm, 11, 0)) << "groups 9 and 10 only";
}

// Every spawn lands in its own groups; the spawning record sits in group 1, away from them.
TEST_F(Armour, EverySpawnTakesItsOwnGroups) {
    const uint32_t q = obj_addr(1, 5);
    const auto row = [&](uint32_t state, uint32_t block_at, int32_t hp, uint16_t frame_no) {
        return [this, q, state, block_at, hp, frame_no] {
            put_obj(hm, 1, 5, GameObj{}.handler(state).parent(HEAD).param(block_at).hp(hp).frame(frame(0)).pixel_x(140));
            hm.put8(RAM_PIECES_POSE, 1);
            hm.put16(RAM_RANK_WORD, 384);
            block().cmd0(0x08).write(hm);
            hm.put16(RAM_GAME_FRAME, frame_no);
            native_regs_t regs = entry_regs();
            regs.a[0] = q;
            ASSERT_TRUE(call_row(state, StackCall{}, regs).done());
        };
    };
    struct Case {
        const char* what;
        uint32_t first, count, handler;
        std::function<void()> run;
    } cases[] = {
        {"kind A's shot", 9, 2, PROJ_STATE_SLOW, row(PIECE_A, BLOCK_A, fix(4), 0)},
        {"kind A's debris", 5, 2, OBJ_STATE_FRAGMENT, row(PIECE_A, BLOCK_A, 0, 0)},
        {"flight's debris", 5, 2, OBJ_STATE_FRAGMENT, row(FLYING, BLOCK_A, fix(4), 2)},
        {"kind B's debris", 5, 2, OBJ_STATE_FRAGMENT, row(PIECE_B, BLOCK_B, 0, 0)},
        {"fall's debris", 5, 2, OBJ_STATE_FRAGMENT, row(FALLING, BLOCK_B, fix(4), 2)},
    };
    for (const Case& k : cases)
        EXPECT_EQ(landings(k.first, k.count, k.handler, k.run), landing_groups(k.first, k.count)) << k.what;
}

TEST_F(Armour, ADestroyedPiecePaysCountsDownAndStaysAsAWreck) {
    for (const int32_t hp : {0, -1}) {
        SCOPED_TRACE(hp);
        pool_all_free(hm);
        put_obj(hm, 3, 0, GameObj{}.handler(0x123FCA));
        hm.put8(HEAD + 89, 0);
        piece(PIECE_A, BLOCK_A, hp);
        hm.put32(P + 16, frame(1));
        hm.put8(RAM_PIECES_LEFT_A, 3);
        hm.put32(RAM_RANK_AUX, 1000);
        shot_by_player2();
        hm.put8(RAM_SND_ALT, hp < 0);  // the second time, the other set
        const uint32_t before = score(1);
        const RowResult r = run(PIECE_A);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(hm.ram8(RAM_PIECES_LEFT_A), 2);
        EXPECT_EQ(hm.ram32(RAM_RANK_AUX), 1000u + 76895);
        EXPECT_EQ(score(1), before + 900);
        EXPECT_EQ(p().colour(), 0x44);
        EXPECT_EQ(played(r), std::vector<uint8_t>{uint8_t(hp < 0 ? 105 : 22)});
        const std::vector<uint32_t> debris = live(5, 2, OBJ_STATE_FRAGMENT);
        ASSERT_EQ(debris.size(), 1u);
        EXPECT_EQ(obj(debris[0]).param(), tile_debris(3));
        EXPECT_EQ(obj(debris[0]).parent(), P);
        EXPECT_EQ(p().handler(), WRECK_A);
        EXPECT_TRUE(drawn_sprites(hm).empty());
    }
}

TEST_F(Armour, TheWreckShowsItsRecordsWreckFrameWithoutJoiningTheLists) {
    for (const uint8_t pose : {uint8_t(0), uint8_t(3)}) {
        SCOPED_TRACE(int(pose));
        piece(WRECK_A, BLOCK_A, 0);
        hm.put8(RAM_PIECES_POSE, pose);
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        ASSERT_TRUE(run(WRECK_A).done());
        const uint32_t shown = pose ? 2 : 4;
        EXPECT_EQ(p().frame(), wreck_frame(shown));
        EXPECT_EQ(tiles_from(SPRITE_FIRST), std::vector<uint16_t>{wreck_tile(shown)});
        EXPECT_EQ(p().pixel_x(), 120 + rec_a(shown).x);
        EXPECT_TRUE(coll_list(hm, COLL_TARGETS).empty());
        EXPECT_EQ(p().handler(), WRECK_A);
    }
}

TEST_F(Armour, APieceWhoseAnimationShowsNoFrameDeclines) {
    put_anim_list(hm, BLOCK_A + 16, {{0, rec(4)}, {-1, 0}});
    for (const uint32_t row : {PIECE_A, WRECK_A, LOAD_A}) {
        piece(row, BLOCK_A);
        EXPECT_TRUE(declined_clean(run(row))) << hex(row);
    }
    // So does one whose frame is a grid of 2^32 cells (no rows, no columns).
    hm.poke_rom32(frame(0), 0);
    hm.poke_rom32(wreck_frame(0), 0);
    hm.put8(RAM_PIECES_POSE, 1);
    for (const uint32_t row : {PIECE_A, WRECK_A}) {
        piece(row, BLOCK_A);
        EXPECT_TRUE(declined_clean(run(row))) << hex(row);
    }
}

// Once the boss is beaten one draw a frame decides: byte 16-23 of the new seed 0
// (the leaving draw has bit 24 set, which is not looked at).
TEST_F(Armour, AfterTheBossIsBeatenAPieceLeavesAtARandomFrameBeforeItCanBeScored) {
    const uint32_t leave = seed_where(1, [](const auto& d) { return (d[0] & 0x1FF) == 0x100; });
    const uint32_t stay = seed_where(1, [](const auto& d) { return (d[0] & 0xFF) == 0x80; });
    hm.put8(RAM_GAME_FLAGS, FLAG_BOSS_SHUTDOWN);
    for (const uint32_t row : {PIECE_A, WRECK_A}) {
        SCOPED_TRACE(hex(row));
        piece(row, BLOCK_A, 0);
        hm.put8(RAM_PIECES_LEFT_A, 3);
        shot_by_player2();
        const uint32_t before = score(1);
        seed(leave);
        const RowResult r = run(row);
        ASSERT_TRUE(r.done());
        // Away from the anchor (120, 100) from (140, 90): dx 20, dy -10.
        EXPECT_EQ(p().angle(), (256 - angle_of(20, 10)) & 0xFF);
        EXPECT_EQ(p().speed(), 24);
        EXPECT_EQ(p().colour(), 0);
        EXPECT_EQ(p().handler(), FLYING);
        EXPECT_EQ(score(1), before);
        EXPECT_EQ(hm.ram8(RAM_PIECES_LEFT_A), 3);
        EXPECT_TRUE(played(r).empty());
    }
    // A draw that keeps it: the piece goes on as before, so a destroyed one pays.
    piece(PIECE_A, BLOCK_A, 0);
    shot_by_player2();
    seed(stay);
    ASSERT_TRUE(run(PIECE_A).done());
    EXPECT_EQ(p().handler(), WRECK_A);
    EXPECT_EQ(hm.ram8(RAM_PIECES_LEFT_A), 2);
    piece(WRECK_A, BLOCK_A, 0);
    seed(stay);
    ASSERT_TRUE(run(WRECK_A).done());
    EXPECT_EQ(p().handler(), WRECK_A);
    EXPECT_EQ(drawn_sprites(hm).size(), 1u);
}

TEST_F(Armour, WhenTheHeadEndsItsPiecesOneIsFreedAndAWreckFliesOff) {
    end_parts();
    piece(PIECE_A, BLOCK_A);
    ASSERT_TRUE(run(PIECE_A).done());
    EXPECT_TRUE(obj_is_free(hm, 4, 5));
    piece(WRECK_A, BLOCK_A, 0);
    seed(0x1234);
    ASSERT_TRUE(run(WRECK_A).done());
    EXPECT_EQ(p().handler(), FLYING);
    EXPECT_EQ(hm.ram32(RAM_RNG_SEED), 0x1234u) << "no draw";
}

TEST_F(Armour, AFlyingPieceTrailsDebrisOnEvenFramesAndIsFreedOutsideTheBounds) {
    struct Case {
        int16_t x, y;  // the place after this frame's move
        uint16_t frame;
        bool debris, kept;
    } cases[] = {
        {100, 100, 2, true, true},   {100, 100, 3, false, true},   {PLAY_X_MIN, 0, 4, true, true},
        {PLAY_X_MIN - 1, 0, 4, true, false}, {PLAY_X_MAX, 0, 5, false, true}, {PLAY_X_MAX + 1, 0, 5, false, false},
        {0, PLAY_Y_MIN, 6, true, true}, {0, PLAY_Y_MIN - 1, 6, true, false}, {0, PLAY_Y_MAX, 6, true, true},
        {0, PLAY_Y_MAX + 1, 6, true, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.x) + "," + std::to_string(k.y) + " frame " + std::to_string(k.frame));
        pool_all_free(hm);
        put_obj(hm, 3, 0, GameObj{}.handler(0x123FCA));
        hm.put8(HEAD + 89, 0);
        // Heading 0x40 (down) at speed 24: the move adds 24 x sine(0x40) to y and 24 x cosine to x.
        const int32_t dx = 24 * int32_t(sin_entry(0x80)), dy = 24 * int32_t(sin_entry(0x40));
        put_obj(hm, 4, 5, GameObj{}.handler(FLYING).parent(HEAD).frame(frame(0)).angle(0x0040).speed(24)
                              .x(fix(k.x) - dx).y(fix(k.y) - dy));
        hm.put16(RAM_GAME_FRAME, k.frame);
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        const RowResult r = run(FLYING);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(live(5, 2, OBJ_STATE_FRAGMENT).size(), k.debris ? 1u : 0u);
        if (k.debris) {
            EXPECT_EQ(obj(live(5, 2, OBJ_STATE_FRAGMENT)[0]).param(), tile_debris(3));
        }
        EXPECT_EQ(tiles_from(SPRITE_FIRST), std::vector<uint16_t>{tile(0)}) << "drawn before the bounds test";
        EXPECT_EQ(r.regs.a[1], hm.ram32(RAM_SPRITE_PTR));
        EXPECT_EQ(obj_is_free(hm, 4, 5), !k.kept);
        if (k.kept) {
            EXPECT_EQ(p().x(), fix(k.x));
            EXPECT_EQ(p().y(), fix(k.y));
            EXPECT_EQ(p().handler(), FLYING);
        } else {
            EXPECT_TRUE(obj_is_free(hm, 4, 5));
        }
    }
}

// ---- the record loaders ------------------------------------------------------------------------------

TEST_F(Armour, TheLoadersLeaveTheRecordPastItsBoxInA1AndItsBottomInD0AndKeepTheState) {
    piece(STALE_STATE, BLOCK_A);
    const uint32_t fire_point = p().behaviour();
    hm.put8(RAM_PIECES_POSE, 3);
    native_regs_t want;
    RowResult r = run(LOAD_A, &want);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(p().frame(), frame(2));
    EXPECT_EQ(p().get<int16_t>(82), rec_a(2).y);
    EXPECT_EQ(p().box_bottom(), rec_a(2).bottom);
    EXPECT_EQ(p().handler(), STALE_STATE) << "the state is not written";
    EXPECT_EQ(p().behaviour(), fire_point) << "no fire point";
    want.a[1] = rec(2) + 10;
    want.d[0] = uint32_t(int32_t(rec_a(2).bottom));
    EXPECT_TRUE(same_regs(r.regs, want));

    // From A1, whatever the pose; a negative bottom is sign-extended.
    hm.poke_rom8(rec(5) + 9, 0xF0);
    piece(STALE_STATE, BLOCK_A);
    in.a[1] = rec(5);
    r = run(LOAD_AT, &want);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(p().frame(), frame(5));
    EXPECT_EQ(p().get<int16_t>(80), rec_a(5).x);
    EXPECT_EQ(p().get<int16_t>(82), rec_a(5).y);
    EXPECT_EQ(p().box_left(), rec_a(5).left);
    EXPECT_EQ(p().box_top(), rec_a(5).top);
    EXPECT_EQ(p().box_right(), rec_a(5).right);
    EXPECT_EQ(p().box_bottom(), -16);
    EXPECT_EQ(p().handler(), STALE_STATE) << "the state is not written";
    EXPECT_EQ(p().anim_list(), 0u);
    want.a[1] = rec(5) + 10;
    want.d[0] = 0xFFFFFFF0u;
    EXPECT_TRUE(same_regs(r.regs, want));
}

// ---- kind B ---------------------------------------------------------------------------------------

// The box is taken before the piece is listed: with no box yet it is listed
// in its first frame.
TEST_F(Armour, AKindBPieceShowsTheFrameAndBoxOfItsAnimationsRecord) {
    piece(PIECE_B, BLOCK_B);
    hm.put32(P + 44, 0);  // no box: left and right 0
    hm.put16(P + 80, uint16_t(-7));
    hm.put16(P + 82, 5);
    std::vector<uint16_t> tiles;
    for (int f = 0; f < 3; f++) {
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        put_coll_list(hm, COLL_TARGETS, {});
        ASSERT_TRUE(run(PIECE_B).done());
        const std::vector<uint16_t> t = tiles_from(SPRITE_FIRST);
        ASSERT_EQ(t.size(), 1u);
        tiles.push_back(t[0]);
        EXPECT_EQ(coll_list(hm, COLL_TARGETS), std::vector<uint32_t>{P});
    }
    EXPECT_EQ(tiles, (std::vector<uint16_t>{tile(2), tile(2), tile(3)}));
    EXPECT_EQ(p().frame(), frame(3));
    EXPECT_EQ(p().box_left(), -4);
    EXPECT_EQ(p().box_top(), -7);
    EXPECT_EQ(p().box_right(), 10);
    EXPECT_EQ(p().box_bottom(), 12);
    EXPECT_EQ(p().pixel_x(), 113);
    EXPECT_EQ(p().pixel_y(), 105);
    EXPECT_EQ(p().handler(), PIECE_B);
    put_anim_list(hm, BLOCK_B + 4, {{0, RECS_B}, {-1, 0}});
    piece(PIECE_B, BLOCK_B);
    EXPECT_TRUE(declined_clean(run(PIECE_B)));
}

TEST_F(Armour, ADestroyedKindBPieceShowsItsWreckFrameAndItsDebrisTakesThatFramesSize) {
    put_grid_frame(hm, WRECK_B_FRAME, 2, 3, 0x7E0);
    piece(PIECE_B, BLOCK_B, 0);
    shot_by_player2();
    hm.put8(RAM_SND_ALT, 1);
    const uint32_t before = score(1);
    const RowResult r = run(PIECE_B);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(hm.ram8(RAM_PIECES_LEFT_B), 1);
    EXPECT_EQ(hm.ram8(RAM_PIECES_LEFT_A), 3);
    EXPECT_EQ(hm.ram32(RAM_RANK_AUX), 1000u + 76895);
    EXPECT_EQ(score(1), before + 900);
    EXPECT_EQ(p().frame(), WRECK_B_FRAME);
    EXPECT_EQ(p().colour(), 0x44);
    EXPECT_EQ(played(r), std::vector<uint8_t>{SOUND_EXPLOSION + SOUND_ALT_SHIFT}) << "sound 22 in the other set";
    const std::vector<uint32_t> debris = live(5, 2, OBJ_STATE_FRAGMENT);
    ASSERT_EQ(debris.size(), 1u);
    EXPECT_EQ(obj(debris[0]).param(), 2u << 19 | 3u << 27 | 3u);
    EXPECT_EQ(p().handler(), WRECK_B);

    hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
    ASSERT_TRUE(run(WRECK_B).done());
    EXPECT_EQ(drawn_sprites(hm).size(), 6u);
    EXPECT_EQ(p().handler(), WRECK_B);
}

// Kind B tests bits 16-22 only: a draw of 0x80 there lets it go, not kind A.
TEST_F(Armour, AfterTheBossIsBeatenKindBPiecesAndWrecksJumpOffOnSevenBitsOfTheDraw) {
    const uint32_t go = seed_where(1, [](const auto& d) { return (d[0] & 0xFF) == 0x80; });
    const uint32_t stay = seed_where(1, [](const auto& d) { return (d[0] & 0xFF) == 0x40; });
    hm.put8(RAM_GAME_FLAGS, FLAG_BOSS_SHUTDOWN);
    for (const uint32_t row : {PIECE_B, WRECK_B}) {
        SCOPED_TRACE(hex(row));
        piece(row, BLOCK_B);
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        seed(go);
        ASSERT_TRUE(run(row).done());
        EXPECT_EQ(p().speed(), -32);
        EXPECT_EQ(p().colour(), 0);
        EXPECT_EQ(p().handler(), FALLING);
        EXPECT_TRUE(drawn_sprites(hm).empty());
        piece(row, BLOCK_B);
        hm.put32(P + 16, frame(1));
        const int16_t speed = p().speed();
        seed(stay);
        ASSERT_TRUE(run(row).done());
        EXPECT_EQ(p().handler(), row);
        EXPECT_EQ(p().speed(), speed);
    }
    end_parts();
    for (const uint32_t row : {PIECE_B, WRECK_B}) {
        piece(row, BLOCK_B);
        ASSERT_TRUE(run(row).done());
        EXPECT_TRUE(obj_is_free(hm, 4, 5)) << hex(row);
    }
}

// The lowest y at which a falling wreck is kept on the screen.
constexpr int32_t WRECK_LOWEST_Y = 231;

// From speed -32 the wreck rises 31 frames, stands a frame and falls faster
// and faster until its y is past the lowest kept, trailing debris on even frames.
TEST_F(Armour, AFallingWreckRisesThenFallsAndIsFreedOnItsFirstFramePastTheBottom) {
    put_obj(hm, 4, 5, GameObj{}.handler(FALLING).parent(HEAD).frame(frame(1)).speed(-32).x(fix(150)).y(fix(200)));
    int32_t y = fix(200);
    int frames = 0, rising = 0, debris = 0;
    for (; frames < 200 && !obj_is_free(hm, 4, 5); frames++) {
        SCOPED_TRACE(frames);
        hm.put16(RAM_GAME_FRAME, uint16_t(frames));
        const int32_t step = int16_t(p().speed() + 1) * int32_t(sin_entry(0x40));
        for (const uint32_t d : live(5, 2, OBJ_STATE_FRAGMENT)) hm.put32(d, 0);  // counted
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        ASSERT_TRUE(run(FALLING).done());
        ASSERT_LE(y >> 16, WRECK_LOWEST_Y) << "it was kept";
        y += step;
        if (step < 0) rising++;
        const std::vector<uint32_t> thrown = live(5, 2, OBJ_STATE_FRAGMENT);
        debris += int(thrown.size());
        for (const uint32_t d : thrown) ASSERT_EQ(obj(d).param(), tile_debris(2)) << "kind 2";
        ASSERT_EQ(tiles_from(SPRITE_FIRST), std::vector<uint16_t>{tile(1)});
        if (!obj_is_free(hm, 4, 5)) {
            ASSERT_EQ(p().y(), y);
            ASSERT_EQ(p().handler(), FALLING);
        }
    }
    EXPECT_EQ(rising, 31);
    EXPECT_GT(y >> 16, WRECK_LOWEST_Y);
    EXPECT_EQ(debris, (frames + 1) / 2) << "on even frames, from frame 0";
}

// At y 231 it is still kept and one past it freed; a y word of -1 is above
// the bottom: the test is signed.
TEST_F(Armour, AFallingWreckIsKeptAtY231AndFreedAt232) {
    struct Case {
        int16_t y_after;
        bool kept;
    } cases[] = {{231, true}, {232, false}, {-1, true}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.y_after);
        // Speed 3 moves it down one pixel this frame.
        put_obj(hm, 4, 5, GameObj{}.handler(FALLING).parent(HEAD).frame(frame(1)).speed(3).x(fix(150)).y(fix(k.y_after - 1)));
        hm.put16(RAM_GAME_FRAME, 1);
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        ASSERT_TRUE(run(FALLING).done());
        EXPECT_EQ(obj_is_free(hm, 4, 5), !k.kept);
        if (k.kept) {
            EXPECT_EQ(p().pixel_y(), k.y_after);
        }
    }
}

TEST_F(Armour, TheFallingWrecksDriftIsItsTableEntryInPixelsAFrame) {
    for (const int16_t index : {-1, 0, 3}) {
        SCOPED_TRACE(index);
        hm.poke_rom16(PIECES_ROM_DRIFT - 2, uint16_t(-5));
        hm.poke_rom16(PIECES_ROM_DRIFT, 7);
        hm.poke_rom16(PIECES_ROM_DRIFT + 6, uint16_t(-2));
        const int16_t drift = index == -1 ? -5 : index == 0 ? 7 : -2;
        // Heading 64 moves x by speed x cosine(64), 0 in the fabricated table only if that entry is 0.
        put_obj(hm, 4, 5, GameObj{}.handler(FALLING).parent(HEAD).frame(frame(1)).speed(-1).x(fix(150) + 0x77).y(fix(200)));
        hm.put16(P + 34, uint16_t(index));
        hm.put16(RAM_GAME_FRAME, 1);
        ASSERT_TRUE(run(FALLING).done());
        EXPECT_EQ(p().x(), fix(150 + drift) + 0x77) << "speed 0 this frame: only the drift";
        EXPECT_EQ(p().y(), fix(200));
    }
}

}  // namespace
