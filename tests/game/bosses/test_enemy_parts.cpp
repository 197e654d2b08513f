// Parts of the large scripted enemies: the damage relay to the parent, the
// hit colours, a live frame, the destruction into a wreck, the wreck until
// its parent ends its parts, the frame step over the animation types, and
// the declines that come before any write.
#include <vector>

#include "game/bosses/scripted/fn_18182C.h"
#include "game/bosses/scripted/script_boss.h"
#include "game/core/collision.h"
#include "game/core/obj_common.h"
#include "game/core/ram.h"
#include "game/core/sounds.h"
#include "tests/game/bosses/script_boss_fixture.h"

namespace {

using namespace tq_test;

constexpr uint32_t O = obj_addr(3, 1), PARENT = obj_addr(2, 0), SHOT = obj_addr(7, 0);
constexpr uint32_t WRECK_OLD = 0x181914;
constexpr uint32_t LISTS = 0x1C2000;
constexpr int16_t X = 100, Y = 70;
constexpr uint8_t HEADING = 0x5C;  // 16 directions: 6; 32: 12; lower arc: 15

uint32_t frame_at(uint32_t i) { return 0x1C0000 + 0x10 * i; }
std::vector<uint8_t> longs_bytes(std::initializer_list<uint32_t> longs) {
    std::vector<uint8_t> out;
    for (const uint32_t v : longs)
        for (int s = 24; s >= 0; s -= 8) out.push_back(uint8_t(v >> s));
    return out;
}

// Record layouts by animation type: size, attribute, hit box, offsets.
struct Layout {
    uint32_t size;
    bool attr, box, offsets;
};
constexpr Layout TIMED_LAYOUT[17] = {
    {6, false, false, false}, {}, {}, {14, false, true, false}, {}, {16, false, true, true}, {}, {},
    {8, true, false, false},  {}, {}, {16, true, true, false},  {}, {18, true, true, true},  {}, {}, {},
};

// A timed record of `type` at `at`: {timer, frame, [attribute], [box], [dx, dy]}.
void put_timed(HandMachine& hm, uint32_t at, uint16_t type, int16_t timer, uint32_t frame, uint16_t attr = 0,
               uint32_t box = 0, int8_t dx = 0, int8_t dy = 0) {
    const Layout& l = TIMED_LAYOUT[type];
    hm.poke_rom16(at, uint16_t(timer));
    hm.poke_rom32(at + 2, frame);
    uint32_t p = at + 6;
    if (l.attr) {
        hm.poke_rom16(p, attr);
        p += 2;
    }
    if (l.box) {
        hm.poke_rom32(p, box);
        hm.poke_rom32(p + 4, box + 0x00010001);
        p += 8;
    }
    if (l.offsets) {
        hm.poke_rom8(p, uint8_t(dx));
        hm.poke_rom8(p + 1, uint8_t(dy));
    }
}
// A list jump {0, new list} at `at`.
void put_jump(HandMachine& hm, uint32_t at, uint32_t list) {
    hm.poke_rom16(at, 0);
    hm.poke_rom32(at + 2, list);
}

// Set up, the base fixture's records included, on records whose unset bytes are 0.
class EnemyParts : public ScriptBossTest {
protected:
    EnemyParts() {
        for (uint32_t i = 0; i < 48; i++) put_tile_frame(hm, frame_at(i), uint16_t(0x400 + i), 0x0005);
        put_sound_commands(hm, {SOUND_BREAK, SOUND_BREAK + SOUND_ALT_SHIFT});
        put_player(hm, 0, PlayerRec{}.score(1000));
        put_player(hm, 1, PlayerRec{}.score(2000));
        put_obj(hm, 2, 0, GameObj{}.hp(fixed(500)).aux(0));
        put_obj(hm, 7, 0, GameObj{}.parent(PLAYER_RECS[1]).player_index(1));
        hm.put32(COLL_HAZARD_END, COLL_HAZARD_LIST);
        hm.put32(COLL_TARGET_END, COLL_TARGET_LIST);
        // The wreck's animation: two records of type 0, then the end.
        hm.poke_rom16(ROM_BLAST_WRECK, 0);
        put_timed(hm, ROM_BLAST_WRECK + 2, 0, 2, frame_at(40));
        put_timed(hm, ROM_BLAST_WRECK + 8, 0, 3, frame_at(41));
        hm.poke_rom16(ROM_BLAST_WRECK + 14, 0xFFFF);
        // The live parts' list: one long type-0 record.
        put_timed(hm, LISTS, 0, 50, frame_at(1));
    }
    static GameObj part(uint32_t handler = ENEMY_PARTS_STATE_PART_STEP) {
        return GameObj{}.handler(handler).parent(PARENT).attack(fixed(20)).frame(frame_at(1)).anim_type(0)
            .anim_list(LISTS).anim_timer(10).world_x(fixed(X)).world_y(fixed(Y)).angle(uint16_t(HEADING << 8))
            .colour(0xB8).flip(0).zoom_y(0).zoom_x(0).hit_by(0);
    }
    void place(const GameObj& o) { put_obj(hm, 3, 1, o); }
    native_regs_t regs() const {
        native_regs_t r = entry_regs();
        r.a[0] = O;
        return r;
    }
    RowResult run(uint32_t row = ENEMY_PARTS_STATE_PART_STEP) { return call_row(row, StackCall{}, regs()); }
    native_regs_t kept() const { return returned_regs(StackCall{}, regs()); }
    uint32_t score(uint32_t p) const { return hm.ram32(PLAYER_RECS[p] + 72); }
};

// ---- damage relay -----------------------------------------------------------------------------

// The relay long divided by 100 toward zero, times the percentage of the
// hitter: the ship (hit-by 2) or a shot of kind 1 or 2; other shots pass it whole.
TEST_F(EnemyParts, TheDamageRelayPassesItsShareToTheParentWithTheHitter) {
    const struct {
        uint8_t hit_by, kind;
        int32_t relay, passed;
    } cases[] = {
        {1, 2, fixed(-1000), fixed(-500)},  // 50 per cent
        {1, 2, -50, 0},                      // below 100 units
        {1, 1, fixed(-10), -6553 * 30},      // 30 per cent, truncated toward zero
        {1, 1, 150, 30},
        {1, 0, fixed(-7), fixed(-7)},
        {1, 3, -123457, -123457},
        {2, 1, fixed(-8), -5242 * 25},       // the contact percentage, whatever the kind
    };
    ScriptBossBlock::after_reset().pct_shot1(30).pct_shot2(50).pct_contact(25).place(hm);
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << int(k.hit_by) << " kind " << int(k.kind) << " relay " << k.relay);
        put_obj(hm, 2, 0, GameObj{}.hp(fixed(500)).aux(0));
        hm.put8(SHOT + 34, k.kind);
        place(part().hp(k.relay).hit_by(k.hit_by).coll_flags(0x21).hit_partner(SHOT));
        const RowResult r = run();
        ASSERT_TRUE(r.done());
        // D1 took the percentage as a long, where one was used; the draw
        // then sets only its low word.
        const bool scaled = k.hit_by == 2 || k.kind == 1 || k.kind == 2;
        EXPECT_EQ(r.regs.d[1] >> 16, scaled ? 0u : entry_regs().d[1] >> 16);
        EXPECT_EQ(obj(PARENT).hp(), fixed(500) + k.passed);
        EXPECT_EQ(obj(O).hp(), 0);
        EXPECT_EQ(obj(PARENT).hit_partner(), SHOT);
        EXPECT_EQ(obj(PARENT).coll_flags(), 0x21);
        EXPECT_EQ(obj(PARENT).hit_by(), k.hit_by);
        EXPECT_EQ(obj(O).hit_by(), 0);
    }
    // Without a hit nothing moves.
    put_obj(hm, 2, 0, GameObj{}.hp(fixed(500)));
    place(part().hp(fixed(-3)));
    ASSERT_TRUE(run().done());
    EXPECT_EQ(obj(PARENT).hp(), fixed(500));
    EXPECT_EQ(obj(O).hp(), fixed(-3));
}

TEST_F(EnemyParts, AHitShowsColour6ThenColour8ThenThePlainColour) {
    place(part().hit_by(1).hit_partner(SHOT));
    const uint8_t colours[] = {6, 8, 0xB8, 0xB8};
    for (const uint8_t c : colours) {
        ASSERT_TRUE(run().done());
        EXPECT_EQ(obj(O).colour(), c);
        EXPECT_EQ(obj(O).hit_by(), 0);
    }
    // A hit in the frame after a flash still shows 8.
    place(part().colour(6).hit_by(2).hit_partner(PLAYER_RECS[0]));
    ASSERT_TRUE(run().done());
    EXPECT_EQ(obj(O).colour(), 8);
}

TEST_F(EnemyParts, ALivePartDrawsJoinsBothListsAndRearms) {
    // The strength is a signed 16.16 long: a fraction alone keeps the part alive.
    place(part().attack(0x00008000));
    const RowResult r = run();
    ASSERT_TRUE(r.done());
    EXPECT_EQ(obj(O).handler(), ENEMY_PARTS_STATE_PART_STEP);
    EXPECT_EQ(obj(O).pixel_x(), X - 8);
    EXPECT_EQ(obj(O).pixel_y(), Y - 8);
    EXPECT_EQ(obj(O).anim_timer(), 9);
    EXPECT_EQ(coll_list(hm, COLL_TARGETS), std::vector<uint32_t>{O});
    EXPECT_EQ(coll_list(hm, COLL_HAZARDS), std::vector<uint32_t>{O});
    EXPECT_EQ(drawn_sprites(hm).size(), 1u);
    native_regs_t want = kept();
    want.d[0] = uint32_t(uint16_t(X - 8) & 0xFFF) << 16 | 0x00B8;  // the colour replaces the attribute's low byte
    want.d[1] = want.d[1] & 0xFFFF0000u;
    want.a[1] = COLL_HAZARD_LIST + 4;
    want.a[4] = PARENT;
    EXPECT_TRUE(same_regs(r.regs, want));
}

// The parent ends its parts: a live part or a wreck is freed at once, with
// the free's frame below A7.
TEST_F(EnemyParts, APartOrWreckIsFreedWhenItsParentEndsItsParts) {
    hm.put8(PARENT + 35, 0x04);
    for (const uint32_t row : {ENEMY_PARTS_STATE_PART_STEP, ENEMY_PARTS_STATE_WRECK_STEP, WRECK_OLD}) {
        SCOPED_TRACE(hex(row));
        pool_all_free(hm);
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        place(part(row).attack(0).anim_type(row == ENEMY_PARTS_STATE_PART_STEP ? 17 : 0));
        const RowResult r = run(row);
        ASSERT_TRUE(r.done());
        EXPECT_TRUE(obj_is_free(hm, 3, 1));
        EXPECT_TRUE(drawn_sprites(hm).empty());
        EXPECT_TRUE(r.sound_msgs.empty());
        if (row == ENEMY_PARTS_STATE_PART_STEP) {
            // Before anything else: no points, no sound, no frame step.
            EXPECT_TRUE(same_regs(r.regs, [&] {
                native_regs_t w = kept();
                w.a[4] = PARENT;
                return w;
            }()));
            const native_regs_t in = regs();
            EXPECT_EQ(below_entry_a7(hm, StackCall{}, 20), longs_bytes({in.d[0], O, in.a[1], 0x17C796, O}));
        } else {
            // After the wreck's frame step: D0 the half width, A1 the frame's cells.
            EXPECT_EQ(r.regs.d[0], 8u);
            EXPECT_EQ(r.regs.a[1], frame_at(1) + 4);
            EXPECT_EQ(below_entry_a7(hm, StackCall{}, 20), longs_bytes({8, O, frame_at(1) + 4, 0x17C796, O}));
        }
    }
}

// ---- destruction and wreck --------------------------------------------------------------------

TEST_F(EnemyParts, APartWithoutStrengthScoresExplodesAndBecomesAWreck) {
    const struct {
        uint8_t hit_by;
        uint32_t partner;
        uint32_t score0, score1;
        uint32_t strength = 0;  // at or below 0, signed
    } cases[] = {
        {1, SHOT, 1000, 3000},             // the shot's player
        {2, PLAYER_RECS[0], 2000, 2000},   // the ship itself
        {0, SHOT, 1000, 2000},
        {3, PLAYER_RECS[0], 1000, 2000},
        {1, SHOT, 1000, 3000, 0xFFFF8000},
        {2, PLAYER_RECS[0], 2000, 2000, 0x80000000},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << int(k.hit_by) << " strength " << hex(k.strength));
        put_player(hm, 0, PlayerRec{}.score(1000));
        put_player(hm, 1, PlayerRec{}.score(2000));
        hm.put32(COLL_HAZARD_END, COLL_HAZARD_LIST);
        hm.put32(COLL_TARGET_END, COLL_TARGET_LIST);
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        place(part().attack(k.strength).hit_by(k.hit_by).hit_partner(k.partner).colour(6));
        hm.put8(RAM_SND_ALT, k.hit_by == 2);  // the other sound set: 64 is the last it remaps
        const RowResult r = run();
        ASSERT_TRUE(r.done());
        EXPECT_EQ(score(0), k.score0);
        EXPECT_EQ(score(1), k.score1);
        EXPECT_EQ(played(r), std::vector<uint8_t>{uint8_t(k.hit_by == 2 ? 64 + 83 : 64)});
        const GameObj o = obj(O);
        EXPECT_EQ(o.handler(), ENEMY_PARTS_STATE_WRECK_STEP);
        EXPECT_EQ(o.anim_type(), 0);
        EXPECT_EQ(o.anim_list(), ROM_BLAST_WRECK + 2);
        EXPECT_EQ(o.frame(), frame_at(40));
        EXPECT_EQ(o.anim_timer(), 1);  // the first record's 2, stepped once
        EXPECT_EQ(o.colour(), 0);
        EXPECT_EQ(o.hit_by(), k.hit_by);  // not cleared: the part no longer takes hits
        EXPECT_TRUE(coll_list(hm, COLL_TARGETS).empty());
        EXPECT_TRUE(coll_list(hm, COLL_HAZARDS).empty());
        EXPECT_EQ(drawn_sprites(hm).size(), 1u);
        native_regs_t want = kept();
        want.d[0] = uint32_t(uint16_t(X - 8) & 0xFFF) << 16 | 0x0005;
        want.d[1] = want.d[1] & 0xFFFF0000u;
        want.a[1] = SPRITE_FIRST + 16;
        want.a[4] = PARENT;
        EXPECT_TRUE(same_regs(r.regs, want));
    }
}

// Once its list has ended the wreck keeps showing its last frame.
TEST_F(EnemyParts, AWreckWhoseListHasEndedKeepsDrawingItsLastFrame) {
    place(part(ENEMY_PARTS_STATE_WRECK_STEP).anim_list(ROM_BLAST_WRECK + 8).anim_timer(0).frame(frame_at(41)));
    for (int i = 0; i < 3; i++) {
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        const RowResult r = run(i == 1 ? WRECK_OLD : ENEMY_PARTS_STATE_WRECK_STEP);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(obj(O).anim_timer(), 0xFFFF);
        EXPECT_EQ(obj(O).frame(), frame_at(41));
        EXPECT_EQ(obj(O).handler(), ENEMY_PARTS_STATE_WRECK_STEP);
        EXPECT_EQ(drawn_sprites(hm).size(), 1u);
    }
}

// ---- declines -------------------------------------------------------------------------------------

TEST_F(EnemyParts, ATypeWithoutALayoutDeclinesBeforeAnyWrite) {
    // A list whose second record is followed by a jump to a list of type 17;
    // the record before it is a plain one.
    constexpr uint32_t LIST = LISTS + 0x100, JUMPING = LIST + 6, BAD = LISTS + 0x180;
    put_timed(hm, LIST, 0, 3, frame_at(2));
    put_timed(hm, JUMPING, 0, 0, frame_at(2));
    put_jump(hm, JUMPING + 6, BAD);
    hm.poke_rom16(BAD, 17);
    for (const uint32_t row : {ENEMY_PARTS_STATE_PART_STEP, ENEMY_PARTS_STATE_WRECK_STEP, WRECK_OLD}) {
        SCOPED_TRACE(hex(row));
        place(part(row).anim_type(17).hit_by(1).hit_partner(SHOT).hp(fixed(-5)));
        EXPECT_TRUE(declined_clean(run(row)));
        place(part(row).anim_list(JUMPING).anim_timer(0).hit_by(1).hit_partner(SHOT).hp(fixed(-5)));
        EXPECT_TRUE(declined_clean(run(row)));
        // Not yet at the jump: the frame runs.
        place(part(row).anim_list(JUMPING).anim_timer(1));
        EXPECT_TRUE(run(row).done());
    }
    // A next record whose timer is below 256 is no jump, whatever the first
    // word of its frame: a frame 17 cells tall is not taken for a type.
    constexpr uint32_t TALL_LIST = LISTS + 0x200, TALL = 0x1C0800;
    put_grid_frame(hm, TALL, 17, 1, 0x500);
    put_timed(hm, TALL_LIST, 0, 0, frame_at(2));
    put_timed(hm, TALL_LIST + 6, 0, 5, TALL);
    for (const uint32_t row : {ENEMY_PARTS_STATE_PART_STEP, ENEMY_PARTS_STATE_WRECK_STEP, WRECK_OLD}) {
        SCOPED_TRACE(hex(row));
        place(part(row).anim_list(TALL_LIST).anim_timer(0));
        ASSERT_TRUE(run(row).done());
        EXPECT_EQ(obj(O).frame(), TALL);
        EXPECT_EQ(obj(O).anim_timer(), 4);
    }
}

// The destruction tests the animation its frame will run, so nothing is
// played ahead of a decline.
TEST_F(EnemyParts, ADestructionWhoseWreckAnimationWouldDeclinePlaysNothing) {
    constexpr uint32_t BAD = LISTS + 0x180;
    hm.poke_rom16(BAD, 0xFFFF);
    for (const int variant : {0, 1}) {
        SCOPED_TRACE(variant);
        if (variant == 0) {
            hm.poke_rom16(ROM_BLAST_WRECK, 17);
        } else {
            hm.poke_rom16(ROM_BLAST_WRECK, 0);
            put_timed(hm, ROM_BLAST_WRECK + 2, 0, 0, frame_at(40));
            put_jump(hm, ROM_BLAST_WRECK + 8, BAD);
        }
        place(part().attack(0).hit_by(2).hit_partner(PLAYER_RECS[0]));
        const RowResult r = run();
        EXPECT_TRUE(declined_clean(r));
        EXPECT_TRUE(r.sound_msgs.empty());
    }
    // A live part whose own type is bad but which is being destroyed runs the
    // wreck's, whatever type that is up to 16.
    hm.poke_rom16(ROM_BLAST_WRECK, 0);
    put_timed(hm, ROM_BLAST_WRECK + 2, 0, 2, frame_at(40));
    place(part().attack(0).anim_type(17));
    EXPECT_TRUE(run().done());
    hm.poke_rom16(ROM_BLAST_WRECK, 16);
    for (uint32_t i = 0; i < 17; i++) hm.poke_rom32(ROM_BLAST_WRECK + 2 + 6 * i, frame_at(40));
    place(part().attack(0).anim_type(17));
    EXPECT_TRUE(run().done());
    EXPECT_EQ(obj(O).anim_type(), 16);
}

// ---- frame step -----------------------------------------------------------------------------------

// Through the wreck row, which runs the frame step and draws. Sprite
// positions are the anchor plus offsets less 8 (one-tile frames).
TEST_F(EnemyParts, TheFrameStepCoversTimedListsJumpsAndDirectionTables) {
    struct Case {
        const char* what;
        uint16_t type;
        int16_t timer;          // +62 before
        uint32_t cursor;        // +58 before
        uint16_t type_after;
        uint32_t cursor_after;
        int16_t timer_after;
        uint32_t frame;
        int16_t dx, dy;         // sprite offset from the anchor, before centring
        uint8_t flip;           // 0xEE: not written
        uint32_t box_left;      // 0: not written
        uint8_t heading = HEADING;
    };
    // Lists: A (type 5, offsets), B (type 0 jumping to C of type 8), D (type 13),
    // E (type 0 jumping to F of type 9), direction tables G (type 4), H (type 7), K (type 16).
    const uint32_t A = LISTS + 0x200, B = LISTS + 0x300, C = LISTS + 0x340, D = LISTS + 0x400, E = LISTS + 0x500,
                   F = LISTS + 0x540, G = LISTS + 0x600, H = LISTS + 0x700, K = LISTS + 0x800;
    put_timed(hm, A, 5, 1, frame_at(3), 0, 0x00020003, 2, -3);
    put_timed(hm, A + 16, 5, 4, frame_at(4), 0, 0x00040005, -5, 6);
    hm.poke_rom16(A + 32, 0x8000);
    put_timed(hm, B, 0, 0, frame_at(5));
    put_jump(hm, B + 6, C);
    hm.poke_rom16(C, 8);
    put_timed(hm, C + 2, 8, 7, frame_at(6), 0x1234);
    put_timed(hm, D, 13, 0, frame_at(7), 0x0077, 0x00060007, 1, 1);
    put_timed(hm, D + 18, 13, 2, frame_at(8), 0x0042, 0x00080009, -1, 4);
    put_timed(hm, E, 0, 0, frame_at(9));
    put_jump(hm, E + 6, F);
    hm.poke_rom16(F, 9);
    for (uint32_t i = 0; i < 16; i++) {
        hm.poke_rom32(F + 2 + 6 * i, frame_at(10 + i));
        hm.poke_rom16(F + 2 + 6 * i + 4, uint16_t(0x5000 + i));
        hm.poke_rom32(G + 12 * i, frame_at(10 + i));
        hm.poke_rom32(G + 12 * i + 4, 0x00100000 + i);
        hm.poke_rom32(G + 12 * i + 8, 0x00100000 + i + 0x00010001);
    }
    for (uint32_t i = 0; i < 32; i++) {
        hm.poke_rom32(H + 14 * i, frame_at(i % 30 + 10));
        hm.poke_rom32(H + 14 * i + 4, 0x00200000 + i);
        hm.poke_rom32(H + 14 * i + 8, 0x00200000 + i + 0x00010001);
        hm.poke_rom8(H + 14 * i + 12, uint8_t(i));
        hm.poke_rom8(H + 14 * i + 13, uint8_t(-int(i)));
    }
    const uint32_t M = LISTS + 0x900;  // type 12: {frame, attribute, box}
    const uint32_t N = LISTS + 0xA00;  // type 14: {frame, attribute, box, offsets}
    for (uint32_t i = 0; i < 16; i++) {
        hm.poke_rom32(N + 16 * i, frame_at(30 + i));
        hm.poke_rom16(N + 16 * i + 4, uint16_t(0x7100 + i));
        hm.poke_rom32(N + 16 * i + 6, 0x00400000 + i);
        hm.poke_rom32(N + 16 * i + 10, 0x00400000 + i + 0x00010001);
        hm.poke_rom8(N + 16 * i + 14, uint8_t(-int(i)));
        hm.poke_rom8(N + 16 * i + 15, uint8_t(i));
        hm.poke_rom32(M + 14 * i, frame_at(20 + i));
        hm.poke_rom16(M + 14 * i + 4, uint16_t(0x7000 + i));
        hm.poke_rom32(M + 14 * i + 6, 0x00300000 + i);
        hm.poke_rom32(M + 14 * i + 10, 0x00300000 + i + 0x00010001);
    }
    for (uint32_t i = 0; i < 17; i++) {
        hm.poke_rom32(K + 6 * i, frame_at(10 + i));
        hm.poke_rom16(K + 6 * i + 4, uint16_t(0x6000 + i));
    }
    const uint32_t P = LISTS + 0xB00;  // type 15: {frame, attribute, box, offsets}, 32 directions
    for (uint32_t i = 0; i < 32; i++) {
        hm.poke_rom32(P + 16 * i, frame_at(i % 30 + 10));
        hm.poke_rom16(P + 16 * i + 4, uint16_t(0x7200 + i));
        hm.poke_rom32(P + 16 * i + 6, 0x00500000 + i);
        hm.poke_rom32(P + 16 * i + 10, 0x00500000 + i + 0x00010001);
        hm.poke_rom8(P + 16 * i + 14, uint8_t(2 * i));
        hm.poke_rom8(P + 16 * i + 15, uint8_t(-2 * int(i)));
    }
    // R, S, T: tables of frames alone (types 1 and 2) and of frames and attributes in 32 directions (type 10).
    const uint32_t R = LISTS + 0xE00, S = LISTS + 0xF00, T = LISTS + 0x1000;
    for (uint32_t i = 0; i < 32; i++) {
        if (i < 16) hm.poke_rom32(R + 4 * i, frame_at(10 + i));
        hm.poke_rom32(S + 4 * i, frame_at(10 + i));
        hm.poke_rom32(T + 6 * i, frame_at(10 + i));
        hm.poke_rom16(T + 6 * i + 4, uint16_t(0x5100 + i));
    }
    // J: a type-0 record jumping to L16, a list of the lower arc (type 16, the last with a layout).
    const uint32_t J = LISTS + 0x1300, L16 = LISTS + 0x1200;
    put_timed(hm, J, 0, 0, frame_at(9));
    put_jump(hm, J + 6, L16);
    hm.poke_rom16(L16, 16);
    for (uint32_t i = 0; i < 17; i++) {
        hm.poke_rom32(L16 + 2 + 6 * i, frame_at(10 + i));
        hm.poke_rom16(L16 + 2 + 6 * i + 4, uint16_t(0x6000 + i));
    }
    // Q: a type-0 record followed by one shown for a single frame.
    const uint32_t Q = LISTS + 0xD00;
    put_timed(hm, Q, 0, 0, frame_at(2));
    put_timed(hm, Q + 6, 0, 1, frame_at(5));
    const Case cases[] = {
        {"counting down, offsets again", 5, 1, A, 5, A, 0, frame_at(3), 2, -3, 0xEE, 0},
        {"next record", 5, 0, A, 5, A + 16, 3, frame_at(4), -5, 6, 0xEE, 0x00040005},
        {"list over, offsets again", 5, 0, A + 16, 5, A + 16, -1, frame_at(3), -5, 6, 0xEE, 0},
        {"held, offsets again", 5, -1, A + 16, 5, A + 16, -1, frame_at(3), -5, 6, 0xEE, 0},
        {"jump to a timed list", 0, 0, B, 8, C + 2, 6, frame_at(6), 0, 0, 0x34, 0},
        {"all fields", 13, 0, D, 13, D + 18, 1, frame_at(8), -1, 4, 0x42, 0x00080009},
        {"jump to a direction table", 0, 0, E, 9, F + 2, 0, frame_at(16), 0, 0, 0x06, 0},
        {"direction, 16 with box", 4, 9, G, 4, G, 9, frame_at(16), 0, 0, 0xEE, 0x00100006},
        {"direction, 32 with offsets", 7, 9, H, 7, H, 9, frame_at(22), 12, -12, 0xEE, 0x0020000C},
        {"lower arc", 16, 9, K, 16, K, 9, frame_at(25), 0, 0, 0x0F, 0},
        {"direction, 16 with attribute and box", 12, 9, M, 12, M, 9, frame_at(26), 0, 0, 0x06, 0x00300006},
        {"direction, 16 with everything", 14, 9, N, 14, N, 9, frame_at(36), -6, 6, 0x06, 0x00400006},
        {"direction, 32 with everything", 15, 9, P, 15, P, 9, frame_at(22), 24, -24, 0x0C, 0x0050000C},
        {"lower arc, rounded up", 16, 9, K, 16, K, 9, frame_at(11), 0, 0, 0x01, 0, 0x22},
        {"lower arc, before its start", 16, 9, K, 16, K, 9, frame_at(10), 0, 0, 0x00, 0, 0x10},
        {"lower arc, a signed byte: 0x80 below its start", 16, 9, K, 16, K, 9, frame_at(10), 0, 0, 0x00, 0, 0xA0},
        {"lower arc, past its end", 16, 9, K, 16, K, 9, frame_at(26), 0, 0, 0x10, 0, 0x70},
        {"next record of a single frame", 0, 0, Q, 0, Q + 6, 0, frame_at(5), 0, 0, 0xEE, 0},
        {"direction, 16 frames alone", 1, 9, R, 1, R, 9, frame_at(16), 0, 0, 0xEE, 0},
        {"jump to the lower arc", 0, 0, J, 16, L16 + 2, 0, frame_at(25), 0, 0, 0x0F, 0},
        // Headings past 124: (heading + 4) is taken as a byte, unsigned.
        {"direction, 32 frames alone", 2, 9, S, 2, S, 9, frame_at(40), 0, 0, 0xEE, 0, 0xF0},
        {"direction, 32 with attribute", 10, 9, T, 10, T, 9, frame_at(27), 0, 0, 0x11, 0, 0x84},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        place(part(ENEMY_PARTS_STATE_WRECK_STEP).anim_type(k.type).anim_timer(uint16_t(k.timer)).anim_list(k.cursor).frame(frame_at(3))
                  .flip(0xEE).box_left(0).box_right(0).angle(uint16_t(k.heading << 8)));
        const RowResult r = run(ENEMY_PARTS_STATE_WRECK_STEP);
        ASSERT_TRUE(r.done());
        const GameObj o = obj(O);
        EXPECT_EQ(o.anim_type(), k.type_after);
        EXPECT_EQ(o.anim_list(), k.cursor_after);
        EXPECT_EQ(int16_t(o.anim_timer()), k.timer_after);
        EXPECT_EQ(o.frame(), k.frame);
        EXPECT_EQ(o.pixel_x(), X + k.dx - 8);
        EXPECT_EQ(o.pixel_y(), Y + k.dy - 8);
        EXPECT_EQ(o.flip(), k.flip);
        EXPECT_EQ(hm.ram32(O + 44), k.box_left);
        if (k.box_left) {
            EXPECT_EQ(hm.ram32(O + 48), k.box_left + 0x00010001u);
        }
        EXPECT_EQ(drawn_sprites(hm).size(), 1u);
    }
}

}  // namespace
