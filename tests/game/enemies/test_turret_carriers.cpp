// The turret carrier and its mirrored twin through their rows: the pieces and
// their chain, the flap cycle, the gun block's animation, drawing order and
// fire, and the shot start, each for both families where they share it; the
// bodies, which differ, each on their own; and the register results of the
// twin's rows path by path.
#include <vector>

#include "game/core/obj_common.h"
#include "game/core/obj_pool.h"
#include "game/core/ram.h"
#include "tests/game/enemies/turret_fixture.h"

namespace {

using namespace tq_test;

// Runs single handlers of the turret carrier pair against a small object pool and compares the
// object fields, sprites, spawned shots and, for the twin, the registers they leave. A typical
// test empties the pool, places the parent or the whole chain, sets the few bytes that select a
// path and calls the handler for one frame. The links depend on each other only through object
// memory: a child reads its parent's alive byte, position and colour, and the gun block reads the
// pieces to draw them. Expected values come from the same fixture tables the handlers read, so a
// test must set phases, players and the sprite pointer before the call.
constexpr const TurretFamily* BOTH[] = {&CARRIER, &MIRRORED};

constexpr uint32_t PIECE_LIST = 0x0E6000;  // behaviour lists the tests give the pieces
constexpr uint32_t FIRE_POINT = 0x0E6800;

// Adds to the fixture the set-ups that the gun tests share. The object pool is not emptied between
// the cases of a loop by anything here, so each looping test calls pool_all_free itself where it
// reuses slots.
class TurretCarriers : public TurretTest {
protected:
    TurretCarriers() {
        // An entry takes 12 bytes, so PIECE_LIST + 12 is the second one and PIECE_LIST + 24 the
        // word after both; the tests below compare cursors with these addresses.
        put_behaviour(hm, PIECE_LIST, {{2, 0x0021, frame_of(P3_TILE), FIRE_POINT}, {4, 0x0122, frame_of(P2_TILE), FIRE_POINT + 4}}, 0);
        // Lives of -1 take both players out of the aiming, so a gun finds no target until a test
        // puts a player with lives in.
        put_player(hm, 0, PlayerRec{}.lives(-1));
        put_player(hm, 1, PlayerRec{}.lives(-1));
    }
    GameObj at(uint32_t a) const { return GameObj::at(hm, a); }
    // Every gun's timers far from running out, its phases given.
    void still_guns(uint8_t base, uint8_t top) {
        // A gun record is four bytes: base timer, base phase, top timer, top phase. With the
        // timers at 9 a single frame brings them to 8, so the phases given are the ones the frame
        // draws and fires with.
        for (uint32_t i = 0; i < 10; i++) hm.put_bytes(GUN_WORK + 4 * i, {9, base, 9, top});
    }
    // The window of the family with its own near and far distances and arc.
    void window(const TurretFamily& f, uint16_t far, uint16_t low = 0, uint16_t high = 359, int16_t bias = 0) {
        // The low byte of fire_delay, 7, is the cooldown that the firing cases expect afterwards.
        // aim_min does not hold fire in these tests: a player right at the muzzle, at distance 0,
        // is still expected to be shot at.
        put_mover(hm, f.window, {.aim_min = 10, .aim_max = far, .arc_low = low, .arc_high = high, .fire_bias = bias,
                                 .fire_delay = 0x0307});
    }
    // Player n with its aim point (x + 23, y + 15) at the muzzle of gun i
    // moved by (dx, dy).
    void player_at_gun(const TurretFamily& f, uint32_t n, uint32_t i, int16_t dx, int16_t dy, int16_t gx = 100,
                       int16_t gy = 30) {
        // The muzzle lies 6 right of and 4 above the gun's top sprite, which is why the sprite is
        // worked out first. The offsets are muzzle less aim point, the order Angle360 gets them
        // in: dy = -30 puts the player's aim point 30 pixels below the muzzle, dy = 5 puts it 5
        // above. The defaults 100 and 30 are the base position that put_chain gives the gun block.
        const SpriteDrawn top = gun_top_sprite(f, i, gx, gy);
        put_player(hm, n, PlayerRec{}.lives(1).pixel_x(int16_t(top.x + 6 - 23 - dx)).pixel_y(int16_t(top.y - 4 - 15 - dy)));
    }
};

// ---- pieces ---------------------------------------------------------------------

TEST_F(TurretCarriers, PieceStartsTakeTheFamilyRecordAndTheirLooks) {
    // STARTS and NEXT pair up by index: each start routine has to hand its object over to the
    // handler in the same place of the other array.
    constexpr uint32_t STARTS[] = {0x102798, 0x102844, 0x10290C};
    constexpr uint32_t NEXT[] = {0x1027B4, 0x102860, 0x102928};
    // Only the first two pieces take their looks from a behaviour list. The third gets a fixed
    // frame and fire point, which the else branch below checks.
    put_behaviour(hm, TURRET_PIECE_LISTS[0], {{6, 0x0031, frame_of(P3_TILE), FIRE_POINT}}, 0);
    put_behaviour(hm, TURRET_PIECE_LISTS[1], {{7, 0x0032, frame_of(P2_TILE), FIRE_POINT + 4}}, 0);
    for (uint32_t k = 0; k < 3; k++) {
        SCOPED_TRACE(k);
        // The old hp of 1 is there to be overwritten, and only the drawn position is set, so a
        // pos_x of 40 afterwards can only have been copied from x.
        const uint32_t o = put_obj(hm, 5, 3, GameObj{}.handler(STARTS[k]).x(fix(40)).y(fix(50)).base_colour(9).hp(1));
        ASSERT_TRUE(run_obj(STARTS[k], o).done());
        const GameObj g = at(o);
        EXPECT_EQ(g.handler(), NEXT[k]);
        EXPECT_EQ(g.hp(), fix(9));
        EXPECT_EQ(g.coll_flags(), 0x02);
        EXPECT_EQ(g.pos_x(), fix(40));
        EXPECT_EQ(g.param(), work_block(5, 3));
        // The work block keeps a value and its rate as neighbouring 16.16 longs from +8 on: here
        // the first value is 11 and its rate 1.
        EXPECT_EQ(hm.ram32(work_block(5, 3) + 8), 11u << 16);
        EXPECT_EQ(hm.ram32(work_block(5, 3) + 12), 0x10000u);
        if (k < 2) {
            EXPECT_EQ(g.behaviour(), TURRET_PIECE_LISTS[k]);
            // The entry is loaded whole without counting the start frame: piece 0 gets timer 6 and
            // flip 0x31, piece 1 timer 7 and flip 0x32, the flip being the low byte of the
            // attribute word.
            EXPECT_EQ(g.behaviour_timer(), 6 + k);
            EXPECT_EQ(g.flip(), 0x31 + k);
            EXPECT_EQ(g.fire_point(), FIRE_POINT + 4 * k);
        } else {
            EXPECT_EQ(g.frame(), frame_of(CARRIER.tiles | 0xE02)) << "the upper frame";
            EXPECT_EQ(g.fire_point(), 0x00070009u);
        }
    }
}

TEST_F(TurretCarriers, TheGunBlockStartsFromItsRecordWithTheGunRecordsOverItsMotion) {
    // The set-up from this record fills the work block with motion values first. The non-zero
    // pairs make leftovers visible in the byte by byte comparison at the end if the gun records
    // did not go over them.
    put_mover(hm, CARRIER_GUN_RECORD, {.hp = 4, .pair_values = {1, 2, 3, 4}, .pair_rates = {5, 6, 7, 8}});
    // Slot 4 matters: its work block is GUN_WORK, where the guns' records are looked for.
    const uint32_t o = put_obj(hm, 5, 4, GameObj{}.handler(0x102A70).x(fix(70)));
    // A mark just behind the ten records of four bytes, bytes 0 to 39. A copy running one record
    // too far would overwrite it.
    hm.put32(GUN_WORK + 40, 0xA5A5A5A5);
    ASSERT_TRUE(run_obj(0x102A70, o).done());
    EXPECT_EQ(hm.ram32(GUN_WORK + 40), 0xA5A5A5A5u) << "ten records, no more";
    EXPECT_EQ(at(o).handler(), 0x102A9Au);
    EXPECT_EQ(at(o).hp(), fix(4));
    EXPECT_EQ(at(o).param(), GUN_WORK);
    for (uint32_t i = 0; i < 40; i++) EXPECT_EQ(hm.ram8(GUN_WORK + i), rom8(CARRIER_GUN_START_RECORDS + i)) << i;
}

TEST_F(TurretCarriers, PiecesFollowTheirParentUntilItsAliveByteIsZero) {
    struct Case {
        bool second;  // the piece watching +34 of a piece, else +6 of the body
        uint8_t alive;
    };
    for (const TurretFamily* f : BOTH)
        for (const Case k : {Case{false, 3}, Case{false, 0}, Case{true, 2}, Case{true, 0}}) {
            SCOPED_TRACE(std::string(f->name) + (k.second ? " second" : " first") + " alive " + std::to_string(k.alive));
            pool_all_free(hm);
            // The parent's drawn and world positions differ, so the base shows which it took.
            GameObj parent = GameObj{}.x(0x00960000 | 0x4000).y(0x00780000 | 0x8000).pos_x(fix(60)).pos_y(fix(70)).colour(0x55);
            // The two pieces watch different bytes, because the body keeps its alive byte at +6
            // and a piece keeps its own at +34. Setting just the one under test shows that the
            // handler reads the right one.
            if (k.second) parent.player_index(k.alive);
            else parent.timer_byte(k.alive);
            put_obj(hm, 5, 0, parent);
            const uint32_t row = k.second ? f->piece2 : f->piece1;
            // The 7 and the base x of 1 are marks: the first must be replaced by the parent's
            // byte, the second must survive when the piece ends. A behaviour timer of 1 runs out
            // in this very call, so the list steps on.
            const uint32_t o = put_obj(hm, 5, 1, GameObj{}.handler(row).parent(BODY).player_index(7).pos_x(fix(1)).behaviour(PIECE_LIST).behaviour_timer(1));
            const RowResult r = call(*f, row, o);
            ASSERT_TRUE(r.done());
            const GameObj g = at(o);
            EXPECT_EQ(g.colour(), 0x55);
            // The byte is copied on even when it is zero. That is how an ending travels: the next
            // link watches this piece's +34 and ends in its turn.
            EXPECT_EQ(g.player_index(), k.alive);
            if (k.alive == 0) {
                // The ending piece still took over the colour and the alive byte, but neither the
                // base position nor a behaviour step, so the alive test comes between the two.
                EXPECT_EQ(g.handler(), OBJ_DYING1);
                EXPECT_EQ(g.pos_x(), fix(1)) << "no base taken";
                EXPECT_EQ(g.behaviour(), PIECE_LIST);
                continue;
            }
            EXPECT_EQ(g.handler(), row);
            // The first piece follows the body's drawn place, 150.25 and 120.5 here, and so moves
            // with a body that is swung about. The second takes its parent's base position
            // instead, so the offset of the first piece is not added twice.
            const int32_t bx = k.second ? fix(60) : 0x00964000, by = k.second ? fix(70) : 0x00788000;
            EXPECT_EQ(g.pos_x(), bx);
            EXPECT_EQ(g.pos_y(), by);
            EXPECT_EQ(g.x(), bx + fix(k.second ? f->piece2_dx : f->piece1_dx));
            EXPECT_EQ(g.y(), by + fix(k.second ? f->piece2_dy : 16));
            // From the first entry to the second, 12 bytes on; the flip 0x22 is the low byte of
            // that entry's 0x0122.
            EXPECT_EQ(g.behaviour(), PIECE_LIST + 12) << "stepped";
            EXPECT_EQ(g.flip(), 0x22);
        }
}

TEST_F(TurretCarriers, TheTwinsPiecesLeaveTheParentOrTheBehaviourStepInTheirRegisters) {
    struct Case {
        const char* what;
        uint8_t alive;
        uint16_t timer;
        uint32_t cursor;
        bool d0_attr, d0_marker;
        uint32_t a1;
    };
    // Both entries take 24 bytes, so this is the address of the word that follows them. The hold
    // case expects A1 two bytes past it, after that word was read.
    const uint32_t marker = PIECE_LIST + 24;
    const Case cases[] = {
        {"timer runs on", 1, 3, PIECE_LIST, false, false, BODY},
        {"next entry loaded", 1, 1, PIECE_LIST, true, false, PIECE_LIST + 12 + 8},
        {"hold marker", 1, 1, PIECE_LIST + 12, false, true, marker + 2},
        {"ending", 0, 1, PIECE_LIST, false, false, BODY},
    };
    // Written again without the closing argument the constructor passes, since the hold case needs
    // the word 0x8000 after the second entry.
    put_behaviour(hm, PIECE_LIST, {{2, 0x0021, frame_of(P3_TILE), FIRE_POINT}, {4, 0x0122, frame_of(P2_TILE), FIRE_POINT + 4}});
    for (const uint32_t row : {MIRRORED.piece1, MIRRORED.piece2})
        for (const Case& k : cases) {
            SCOPED_TRACE(std::string(k.what) + " " + hex(row));
            pool_all_free(hm);
            put_obj(hm, 5, 0, GameObj{}.timer_byte(k.alive).player_index(k.alive));
            const uint32_t o = put_obj(hm, 5, 1, GameObj{}.handler(row).parent(BODY).behaviour(k.cursor).behaviour_timer(k.timer));
            native_regs_t in{};
            const RowResult r = run_fn(row, o, &in);
            ASSERT_TRUE(r.done());
            // Only the low word of D0 may change: to the loaded attribute, to the marker, or not
            // at all. The upper half is compared with what the call was given, so a write of the
            // full long would show.
            const uint16_t low = k.d0_attr ? 0x0122 : k.d0_marker ? 0x8000 : uint16_t(in.d[0]);
            EXPECT_EQ(r.regs.d[0], (in.d[0] & 0xFFFF0000) | low);
            EXPECT_EQ(r.regs.d[1], in.d[1]);
            EXPECT_EQ(r.regs.a[0], o);
            EXPECT_EQ(r.regs.a[1], k.a1);
        }
}

// ---- the flap ----------------------------------------------------------------------

// The flap's y at the depth scale of its zoom: the high word of the scale x 29.
int16_t swing(uint8_t zoom) { return int16_t((depth_scale(255 - zoom) * 29) >> 16); }

TEST_F(TurretCarriers, TheFlapGrowsAboveFlipsBelowHoldsAndComesBackInEightyFrames) {
    for (const TurretFamily* f : BOTH) {
        SCOPED_TRACE(f->name);
        pool_all_free(hm);
        // The fraction 0x4000 in the base y must come through unchanged on each frame, which
        // proves that the flap's offset is added in whole pixels.
        put_obj(hm, 5, 2, GameObj{}.player_index(1).pos_x(fix(90)).pos_y(fix(60) | 0x4000).colour(0x17));
        // The frame is an arbitrary mark. It has to stay through sub-state 0, which changes only
        // zoom and y, until sub-state 1 puts in the lower frame.
        const uint32_t o = put_obj(hm, 5, 3, part().handler(f->flap).parent(P2).frame(0x123456));
        struct Seen {
            uint8_t sub_before, zoom;
            int16_t y;
            uint32_t frame;
        };
        std::vector<Seen> seen;
        // The cycle is 80 frames: four zoom runs of 17 and two holds of 6, 4 * 17 + 2 * 6 = 80.
        // The 81st call is there to show the flap back in sub-state 0.
        for (int n = 0; n < 81; n++) {
            // Read before the call, because the last frame of a sub-state already leaves the next
            // one in the object.
            const uint8_t before = at(o).timer_byte();
            ASSERT_TRUE(call(*f, f->flap, o).done()) << n;
            const GameObj g = at(o);
            ASSERT_EQ(g.x(), fix(90 + f->flap_dx));
            ASSERT_EQ(g.y() & 0xFFFF, 0x4000);
            seen.push_back({before, g.zoom_y(), g.pixel_y(), g.frame()});
        }
        // Leaves out the 81st frame, which belongs to the next cycle and would make sub-state 0
        // count 18.
        auto frames_in = [&](uint8_t s) { return std::count_if(seen.begin(), seen.end() - 1, [&](const Seen& e) { return e.sub_before == s; }); };
        // The zoom moves by 15 a frame, so it needs 255 / 15 = 17 frames from one end to the
        // other.
        EXPECT_EQ(frames_in(0), 17);
        EXPECT_EQ(frames_in(1), 17);
        EXPECT_EQ(frames_in(2), 6);
        EXPECT_EQ(frames_in(3), 17);
        EXPECT_EQ(frames_in(4), 17);
        EXPECT_EQ(frames_in(5), 6);
        const uint32_t lower = frame_of(f->tiles | 0xE01), upper = frame_of(f->tiles | 0xE02);
        struct Key {
            int n;
            uint8_t sub_before, zoom;
            int16_t y;
            uint32_t frame;
        };
        // The first and last frames of the sub-states, where an off by one would show. Above, in
        // sub-states 0 and 4, y is the base less 5 plus the swing at the new zoom; in 1 to 3 it
        // stands at 23 below the base. For example, frame 57 is the first of sub-state 4: zoom 255
        // - 15 = 240, and the frame changes to the upper one.
        const Key keys[] = {
            {0, 0, 15, int16_t(60 - 5 + swing(15)), 0x123456},
            {16, 0, 255, int16_t(60 - 5 + swing(255)), 0x123456},  // the last growing frame: index 0
            {17, 1, 240, 60 + 23, lower},
            {33, 1, 0, 60 + 23, lower},
            {34, 2, 0, 60 + 23, lower},
            {39, 2, 0, 60 + 23, lower},
            {40, 3, 15, 60 + 23, lower},
            {57, 4, 240, int16_t(60 - 5 + swing(240)), upper},
            {73, 4, 0, int16_t(60 - 5 + swing(0)), upper},
            {74, 5, 0, 60 - 5, upper},
            {80, 0, 15, int16_t(60 - 5 + swing(15)), upper},
        };
        for (const Key& k : keys) {
            SCOPED_TRACE(k.n);
            EXPECT_EQ(seen[k.n].sub_before, k.sub_before);
            EXPECT_EQ(seen[k.n].zoom, k.zoom);
            EXPECT_EQ(seen[k.n].y, k.y);
            EXPECT_EQ(seen[k.n].frame, k.frame);
        }
        EXPECT_EQ(at(o).colour(), 0x17);
    }
}

TEST_F(TurretCarriers, TheFlapDeclinesOnAnUnknownSubStateUnlessItsParentIsGone) {
    for (const TurretFamily* f : BOTH) {
        SCOPED_TRACE(f->name);
        // Sub-states run from 0 to 5, so 6 has no code. With the parent gone the flap ends all the
        // same, because the alive byte is tested before the sub-state is looked at.
        for (const uint8_t alive : {1, 0}) {
            pool_all_free(hm);
            put_obj(hm, 5, 2, GameObj{}.player_index(alive));
            const uint32_t o = put_obj(hm, 5, 3, GameObj{}.handler(f->flap).parent(P2).timer_byte(6));
            const RowResult r = call(*f, f->flap, o);
            if (alive) {
                EXPECT_TRUE(declined_clean(r));
            } else {
                ASSERT_TRUE(r.done());
                EXPECT_EQ(at(o).handler(), OBJ_DYING1);
            }
        }
    }
}

TEST_F(TurretCarriers, TheTwinsFlapRegistersBySubState) {
    const uint32_t lower = MIRRORED.flap_lower, upper = MIRRORED.flap_upper;
    struct Case {
        uint8_t sub, zoom, hold, alive;
        int d0;  // 0 entry, 1 swing, 2 lower attribute, 3 the sub-state
        uint32_t a1;
    };
    // The A1 column tells how far the path got: still the parent P2 where no frame record was
    // loaded, 6 past the lower or upper record where one was.
    const Case cases[] = {
        {0, 30, 0, 1, 1, P2},     {1, 30, 0, 1, 2, lower + 6}, {2, 0, 3, 1, 3, P2}, {3, 30, 0, 1, 3, P2},
        {4, 30, 0, 1, 1, upper + 6}, {5, 0, 3, 1, 3, P2},         {4, 30, 0, 0, 0, P2},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.sub) + (k.alive ? "" : " ending"));
        pool_all_free(hm);
        put_obj(hm, 5, 2, GameObj{}.player_index(k.alive));
        const uint32_t o = put_obj(hm, 5, 3, GameObj{}.handler(MIRRORED.flap).parent(P2).timer_byte(k.sub).zoom_y(k.zoom).aux(k.hold));
        native_regs_t in{};
        const RowResult r = run_fn(MIRRORED.flap, o, &in);
        ASSERT_TRUE(r.done());
        // Taken after the call, since the swing is worked out from the zoom already stepped: from
        // 30, sub-state 0 goes to 45 and sub-state 4 to 15, so the scales used are those of 210
        // and 240.
        const uint8_t zoom = at(o).zoom_y();
        const uint32_t product = depth_scale(255 - zoom) * 29;
        switch (k.d0) {
        case 0: EXPECT_EQ(r.regs.d[0], in.d[0]); break;
        // The product with its halves swapped, which brings the high word, the swing in pixels,
        // into the low word. The factor 29 is still in D1 on this path alone.
        case 1: EXPECT_EQ(r.regs.d[0], product << 16 | product >> 16); break;
        case 2: EXPECT_EQ(r.regs.d[0], (in.d[0] & 0xFFFF0000) | rom16(lower)); break;
        // Sub-states 2, 3 and 5 do no swing and load no record, so the number of the sub-state
        // itself is what remains in the low word.
        default: EXPECT_EQ(r.regs.d[0], (in.d[0] & 0xFFFF0000) | k.sub); break;
        }
        EXPECT_EQ(r.regs.d[1], k.d0 == 1 ? 29u : in.d[1]);
        EXPECT_EQ(r.regs.a[1], k.a1);
        EXPECT_EQ(r.regs.a[0], o);
    }
}

// ---- the gun block ---------------------------------------------------------------------

TEST_F(TurretCarriers, TheGunBlockDrawsBodyAndPiecesBehindItsTenGunsAndTheFirstPieceLast) {
    for (const TurretFamily* f : BOTH) {
        SCOPED_TRACE(f->name);
        pool_all_free(hm);
        put_chain(*f);
        // Distinct places for the three pieces, so the list of sprites shows which piece was drawn
        // at which position in the order.
        GameObj p3 = at(P3), p2 = at(P2), p1 = at(P1);
        p3.x(fix(10)).y(fix(11)).write(hm, P3);
        p2.x(fix(20)).y(fix(21)).write(hm, P2);
        p1.x(fix(30)).y(fix(31)).write(hm, P1);
        // Back to the start of the sprite list, for drawn_sprites to see this call's sprites alone
        // and for A1 below to be a fixed address.
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        native_regs_t in{};
        const RowResult r = call(*f, f->guns, GUNS, &in);
        ASSERT_TRUE(r.done());
        // The expected order is the drawing order: body, two pieces, then base and top of each
        // gun, then the first piece, 3 + 2 * 10 + 1 = 24 sprites of 16 bytes.
        std::vector<SpriteDrawn> want = {{BODY_TILE, 150, 120, 0}, {P3_TILE, 10, 11, 0}, {P2_TILE, 20, 21, 0}};
        for (uint32_t i = 0; i < 10; i++) {
            want.push_back(gun_base_sprite(*f, i, 100, 30));
            want.push_back(gun_top_sprite(*f, i, 100, 30));
        }
        want.push_back({P1_TILE, 30, 31, 0});
        EXPECT_EQ(drawn_sprites(hm), want);
        const GameObj g = at(GUNS);
        EXPECT_EQ(g.pos_x(), fix(100));
        EXPECT_EQ(g.colour(), 0x44);
        EXPECT_EQ(g.player_index(), 1);
        // +68 and +70 are overwritten gun by gun, so after the loop they hold the phases of gun 9.
        EXPECT_EQ(hm.ram16(GUNS + 68), base_phase(9));
        EXPECT_EQ(hm.ram16(GUNS + 70), top_phase(9));
        // Gun i has its base at index 3 + 2 * i and its top right after it, so gun 9's top is 3 +
        // 18 + 1 = 22. The block's own x is used as the pen for the guns, while its base stays in
        // pos_x.
        EXPECT_EQ(g.x(), fix(want[22].x)) << "left at gun 9's top sprite";
        if (f->regs) {
            // The first piece drawn last as a one tile frame with flip 0.
            EXPECT_EQ(r.regs.a[0], P1);
            EXPECT_EQ(r.regs.d[0], 30u << 16 | 0x0544) << "its colour over the attribute's low byte";
            EXPECT_EQ(r.regs.d[1], in.d[1] & 0xFFFF0000);
            EXPECT_EQ(r.regs.a[1], SPRITE_FIRST + 16 * 24);
        }
    }
}

TEST_F(TurretCarriers, GunTimersRunOutIntoTheNextPhaseAndPhasesWrap) {
    struct Gun {
        uint8_t timer, phase;  // before
        uint8_t timer_after, phase_after;
    };
    // Base phases wrap after 11 with a period of 15, top phases after 13 with 10.
    const Gun base[] = {{1, 3, 15, 4}, {1, 11, 15, 0}, {2, 11, 1, 11}, {0, 5, 255, 5}, {1, 10, 15, 11}};
    // The timer is counted down before it is tested for zero. One of 1 therefore runs out and
    // reloads, whereas one of 0 goes round to 255 and leaves the phase alone.
    const Gun top[] = {{1, 13, 10, 0}, {1, 12, 10, 13}, {5, 13, 4, 13}, {0, 0, 255, 0}, {1, 0, 10, 1}};
    for (const TurretFamily* f : BOTH) {
        SCOPED_TRACE(f->name);
        pool_all_free(hm);
        put_chain(*f);
        // The top rows are shifted by two against the base rows, so one gun mixes different cases
        // and a swap of its two halves shows: gun 0 steps its base from {1, 3} to {15, 4} while
        // its top only counts from 5 to 4. Ten guns go through each row twice.
        for (uint32_t i = 0; i < 10; i++)
            hm.put_bytes(GUN_WORK + 4 * i, {base[i % 5].timer, base[i % 5].phase, top[(i + 2) % 5].timer, top[(i + 2) % 5].phase});
        ASSERT_TRUE(call(*f, f->guns, GUNS).done());
        for (uint32_t i = 0; i < 10; i++) {
            SCOPED_TRACE(i);
            EXPECT_EQ(hm.ram8(GUN_WORK + 4 * i), base[i % 5].timer_after);
            EXPECT_EQ(hm.ram8(GUN_WORK + 4 * i + 1), base[i % 5].phase_after);
            EXPECT_EQ(hm.ram8(GUN_WORK + 4 * i + 2), top[(i + 2) % 5].timer_after);
            EXPECT_EQ(hm.ram8(GUN_WORK + 4 * i + 3), top[(i + 2) % 5].phase_after);
        }
    }
}

TEST_F(TurretCarriers, OnlyTheFiringHalfAimsAndTheFirstGunWhoseAimPassesFiresOnce) {
    // The guns lie 17 pixels apart, so a window of 5 holds one gun's muzzle.
    struct Case {
        const char* what;
        uint8_t cooldown;
        uint16_t far;
        int p1_gun;            // the gun player 1 sits at, -1 none
        int16_t dy;            // muzzle y less its aim point's
        int p2_gun;            // the same for player 2
        uint16_t low, high;    // arc
        int16_t bias;          // window fire bias, beside the rank word 300
        int full_groups;       // 1: group 9 full, the shot goes to group 10; 2: both
        int fires;             // the gun whose shot comes out, -1 none
        int aims;              // generator steps
        uint8_t cooldown_after;
    };
    // The cooldown is counted down first, so 1 still lets a gun fire in this frame. A gun then
    // needs a player within the far distance, limit included, and inside the arc, and only then
    // draws. The chance is the bias plus 300: 92 beats a draw of 91, 91 does not, and -100 fails
    // for all five guns, which costs five draws and starts no cooldown. Once a draw passes, the
    // cooldown becomes 7 even when no slot is free for the shot.
    const Case cases[] = {
        {"player at gun 7", 0, 5, 7, 0, -1, 0, 359, 0, 0, 7, 1, 7},
        {"exactly at the far distance", 0, 5, 7, 5, -1, 0, 359, 0, 0, 7, 1, 7},
        {"one pixel beyond", 0, 5, 7, 6, -1, 0, 359, 0, 0, -1, 0, 0},
        {"guns 0-4 never aim", 0, 5, 2, 0, -1, 0, 359, 0, 0, -1, 0, 0},
        {"gun 5 comes first", 0, 200, 9, 0, -1, 0, 359, 0, 0, 5, 1, 7},
        {"cooling down", 3, 200, 9, 0, -1, 0, 359, 0, 0, -1, 0, 2},
        {"cooled down this frame", 1, 200, 9, 0, -1, 0, 359, 0, 0, 5, 1, 7},
        {"a failed draw lets the next gun aim", 0, 200, 9, 0, -1, 0, 359, -400, 0, -1, 5, 0},
        // Gun 5 draws 91, guns 6-9 199, 227, 113 and 56 against the bias plus the rank word 300.
        {"a draw one below the chance fires", 0, 200, 9, 0, -1, 0, 359, 92 - 300, 0, 5, 1, 7},
        {"a draw at the chance does not", 0, 200, 9, 0, -1, 0, 359, 91 - 300, 0, 9, 5, 7},
        {"no room for the shot", 0, 200, 9, 0, -1, 0, 359, 0, 2, -1, 1, 7},
        {"group 9 full", 0, 200, 9, 0, -1, 0, 359, 0, 1, 5, 1, 7},
        {"out of the arc", 0, 5, 7, 0, -1, 100, 200, 0, 0, -1, 0, 0},
        {"a wrapping arc holds angle 0", 0, 5, 7, 0, -1, 300, 10, 0, 0, 7, 1, 7},
        {"a wrapping arc holds its high end", 0, 5, 7, 5, -1, 300, 90, 0, 0, 7, 1, 7},
        {"player 2 alone", 0, 5, -1, 0, 8, 0, 359, 0, 0, 8, 1, 7},
    };
    for (const TurretFamily* f : BOTH)
        for (const Case& k : cases) {
            SCOPED_TRACE(std::string(f->name) + ": " + k.what);
            pool_all_free(hm);
            put_chain(*f);
            still_guns(4, 6);
            hm.put8(GUNS + 35, k.cooldown);
            // A mark in the aim angle. It must still be there in the cases where no gun gets as
            // far as a draw.
            hm.put16(GUNS + 66, 0xEEEE);
            window(*f, k.far, k.low, k.high, k.bias);
            // Both players are taken out again, as an earlier case may have left one in the
            // window.
            put_player(hm, 0, PlayerRec{}.lives(-1));
            put_player(hm, 1, PlayerRec{}.lives(-1));
            if (k.p1_gun >= 0) player_at_gun(*f, 0, uint32_t(k.p1_gun), 0, k.dy);
            if (k.p2_gun >= 0) player_at_gun(*f, 1, uint32_t(k.p2_gun), 0, k.dy);
            if (k.full_groups >= 1) fill_group(9);
            if (k.full_groups == 2) fill_group(10);
            hm.put16(RAM_RNG3_SEED, 0x1234);
            ASSERT_TRUE(call(*f, f->guns, GUNS).done());
            uint16_t seed = 0x1234;
            // One generator step for each gun that draws. The first is 0x1234 * 5 + 1 = 0x5B05,
            // and its high byte 0x5B is the 91 that gun 5 draws.
            for (int n = 0; n < k.aims; n++) seed = uint16_t(seed * 5 + 1);
            EXPECT_EQ(hm.ram16(RAM_RNG3_SEED), seed);
            EXPECT_EQ(at(GUNS).aux(), k.cooldown_after);
            // In these cases the player stands straight at the firing gun, so dx is 0 and the
            // angle follows from dy. When gun 5 fires at a player by gun 9 the angle is another
            // one and is not checked here.
            if (k.fires == 7 || k.fires == 8) {
                EXPECT_EQ(hm.ram16(GUNS + 66), Angle360(&ctx, 0, k.dy));
            }
            if (k.aims == 0) {
                EXPECT_EQ(hm.ram16(GUNS + 66), 0xEEEE);
            }
            // A full group keeps the records of earlier cases.
            const std::vector<uint32_t> shots = k.full_groups == 2 ? std::vector<uint32_t>{}
                                                : live(k.full_groups == 1 ? 10 : 9, f->shot);
            if (k.fires < 0) {
                EXPECT_TRUE(shots.empty());
                continue;
            }
            ASSERT_EQ(shots.size(), 1u);
            const GameObj s = at(shots[0]);
            const SpriteDrawn top = gun_top_sprite(*f, uint32_t(k.fires), 100, 30);
            EXPECT_EQ(s.parent(), GUNS);
            EXPECT_EQ(s.param(), 0u);
            // The shot starts at the place of the gun's top sprite, not at the muzzle the aim was
            // measured from. Its direction comes from the top phase, 6 by still_guns.
            EXPECT_EQ(s.x(), fix(top.x));
            EXPECT_EQ(s.y(), fix(top.y));
            EXPECT_EQ(hm.ram16(shots[0] + 16), shot_direction(6));
        }
}

TEST_F(TurretCarriers, OfTwoPlayersInTheWindowTheNearerOneIsAimedAtAndATieGoesToPlayerOne) {
    // Player 1 30 pixels below gun 5's muzzle, player 2 above it.
    for (const TurretFamily* f : BOTH)
        for (const int16_t p2_dy : {20, 30, 40}) {
            SCOPED_TRACE(std::string(f->name) + " " + std::to_string(p2_dy));
            pool_all_free(hm);
            put_chain(*f);
            still_guns(4, 6);
            // Far enough for both players, with no bias: the chance of 300 is above any draw, so
            // gun 5 fires first and no later gun writes its own angle over the one checked.
            window(*f, 200);
            player_at_gun(*f, 0, 5, 0, -30);
            player_at_gun(*f, 1, 5, 0, p2_dy);
            ASSERT_TRUE(call(*f, f->guns, GUNS).done());
            // At 20 player 2 is nearer than player 1's 30 and is taken; at 30 the distances are
            // equal and at 40 player 2 is farther, so player 1's angle is expected in both.
            EXPECT_EQ(hm.ram16(GUNS + 66), p2_dy < 30 ? Angle360(&ctx, 0, p2_dy) : Angle360(&ctx, 0, -30));
        }
}

TEST_F(TurretCarriers, TheGunBlockEndsWhenTheFirstPieceHasEnded) {
    for (const TurretFamily* f : BOTH) {
        SCOPED_TRACE(f->name);
        pool_all_free(hm);
        put_chain(*f);
        GameObj p1 = at(P1);
        // Clears only the byte the gun block watches. P1 itself keeps its handler, as the block
        // goes by this byte.
        p1.player_index(0).write(hm, P1);
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        native_regs_t in{};
        const RowResult r = call(*f, f->guns, GUNS, &in);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(at(GUNS).handler(), OBJ_DYING1);
        EXPECT_EQ(at(GUNS).player_index(), 0);
        EXPECT_EQ(at(GUNS).colour(), 0x44);
        EXPECT_EQ(at(GUNS).pos_x(), fix(100)) << "the base is taken before the test";
        EXPECT_EQ(at(GUNS).pos_y(), fix(30));
        EXPECT_TRUE(drawn_sprites(hm).empty());
        EXPECT_EQ(hm.ram8(GUN_WORK + 1), rom8(CARRIER_GUN_START_RECORDS + 1)) << "no animation";
        if (f->regs) {
            EXPECT_EQ(r.regs.a[0], GUNS);
            EXPECT_EQ(r.regs.a[1], P1);
            EXPECT_EQ(r.regs.d[0], in.d[0]);
            EXPECT_EQ(r.regs.d[1], in.d[1]);
        }
    }
}

TEST_F(TurretCarriers, TheTwinsGunBlockLeavesTheFirstPiecesGridDrawInItsRegisters) {
    // A grid frame of 3 x 2 for the first piece: D0 = 0xFFFF, D1 = (3 << 16) - 1.
    constexpr uint32_t GRID = 0x0E7000;
    // The grid adds 3 * 2 = 6 sprites to the 23 of the body, two pieces and guns drawn before it,
    // which is why A1 ends 29 sprites after the first.
    put_grid_frame(hm, GRID, 3, 2, 0x700);
    pool_all_free(hm);
    put_chain(MIRRORED);
    GameObj p1 = at(P1);
    p1.frame(GRID).x(fix(40)).y(fix(50)).write(hm, P1);
    hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
    const RowResult r = run_fn(MIRRORED.guns, GUNS);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(r.regs.a[0], P1);
    EXPECT_EQ(r.regs.d[0], 0x0000FFFFu);
    EXPECT_EQ(r.regs.d[1], 0x0002FFFFu);
    EXPECT_EQ(r.regs.a[1], SPRITE_FIRST + 16 * (23 + 6));
}

// ---- the shot start -----------------------------------------------------------------------

TEST_F(TurretCarriers, AShotTakesItsHeadingProbeBoxAndFrameByItsDirectionAndHandsOverToTheBullet) {
    // One and a half pixels a frame, so the fraction counts too: y 80 becomes 78.5 and the sprite
    // is drawn at 78.
    constexpr uint32_t SCROLL = 0x00018000;
    hm.put32(RAM_SCROLL_VEL_Y, SCROLL);
    hm.put32(RAM_SCROLL_VEL_Y - 4, 0x00050000);  // x is not scrolled
    for (const TurretFamily* f : BOTH)
        for (const uint16_t d : {0, 5}) {
            SCOPED_TRACE(std::string(f->name) + " direction " + std::to_string(d));
            pool_all_free(hm);
            hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
            // The flags 0x01 and 0xFF are leftovers that the set-up has to remove. The fraction in
            // x shows that x passes through untouched, without scroll and without a first step of
            // the new velocity.
            const uint32_t o = put_obj(hm, 9, 0, GameObj{}.handler(f->shot).x(fix(120) | 0x2000).y(fix(80)).flags(0x01).coll_flags(0xFF));
            hm.put16(o + 16, d);
            native_regs_t in{};
            const RowResult r = call(*f, f->shot, o, &in);
            ASSERT_TRUE(r.done());
            const GameObj s = at(o);
            // Read from the family's own table: direction 5 gives 203 for the carrier and 207 for
            // its twin, so a handler using the other family's table fails.
            const uint16_t heading = uint16_t(40 * d + (f->regs ? 7 : 3));
            EXPECT_EQ(s.handler(), CARRIER_STATE_ENEMY_BULLET);
            EXPECT_EQ(s.hp(), fix(1));
            EXPECT_EQ(s.attack(), fix(2));
            EXPECT_EQ(s.counter(), 4);
            EXPECT_EQ(s.flags(), 0x10) << "the record's set-up clears +6 and +7 first";
            EXPECT_EQ(s.coll_flags(), 0x00);
            EXPECT_EQ(hm.ram16(o + 88), heading);
            EXPECT_EQ(s.param(), uint32_t(d + 1) << 16 | ((f->regs ? 0x20u : 0x10u) + d));
            // Four signed words from +44 on, picked by direction: -5, -2, 1, 4 for direction 0 and
            // 0, 3, 6, 9 for direction 5.
            for (uint32_t k = 0; k < 4; k++) EXPECT_EQ(hm.ram16(o + 44 + 2 * k), uint16_t(int16_t(k * 3 + d) - 5)) << k;
            const uint16_t tile = gun_tile(*f, 3, d);
            EXPECT_EQ(s.flip(), tile % 0x100);
            EXPECT_EQ(s.fire_point(), uint32_t(frame_shift(3, d)) << 16 | tile);
            EXPECT_EQ(hm.ram16(o + 96), 18);
            // The velocity is the speed at +96 times the one-unit step of the heading. The y part
            // reads the same table 90 entries further on.
            EXPECT_EQ(uint32_t(s.move_rem_x()), 18u * uint32_t(motion_step_entry(heading)));
            EXPECT_EQ(uint32_t(s.move_rem_y()), 18u * uint32_t(motion_step_entry(heading + 90)));
            EXPECT_EQ(s.pos_x(), fix(120) | 0x2000);
            EXPECT_EQ(s.pos_y(), fix(80) - int32_t(SCROLL));
            EXPECT_EQ(s.y(), fix(80) - int32_t(SCROLL));
            const std::vector<SpriteDrawn> want = {{tile, 120, 78, 0}};
            EXPECT_EQ(drawn_sprites(hm), want);
            if (f->regs) {
                const uint32_t attr = (0x0500 ^ uint32_t(tile % 0x100) << 8) & 0xFF00;
                EXPECT_EQ(r.regs.d[0], 120u << 16 | attr | (tile & 0xFF));
                EXPECT_EQ(r.regs.d[1], (uint32_t(s.move_rem_y()) & 0xFFFF0000) | (uint32_t(tile % 0x100) << 8));
                EXPECT_EQ(r.regs.a[1], SPRITE_FIRST + 16);
            }
        }
}

// A frame record whose grid could not be drawn (a zero height reads as
// 65536 rows) makes its draw decline, and the routine with it.
TEST_F(TurretCarriers, AFrameTooLargeToDrawDeclinesTheGunBlockAndTheShot) {
    constexpr uint32_t BROKEN_FRAME = 0x0E7800, BROKEN_RECORD = 0x0E7900;
    // A record in the frame tables has its frame pointer at +2, so this one leads to the broken
    // frame.
    hm.poke_rom32(BROKEN_RECORD + 2, BROKEN_FRAME);
    enum Broken { BODY_FRAME, GUN_BASE, GUN_TOP, FIRST_PIECE };
    for (const TurretFamily* f : BOTH)
        for (const Broken b : {BODY_FRAME, GUN_BASE, GUN_TOP, FIRST_PIECE}) {
            SCOPED_TRACE(std::string(f->name) + " " + std::to_string(b));
            pool_all_free(hm);
            put_chain(*f);
            still_guns(4, 5);
            // The tables by the phases of gun 3 (base) and of gun 8 (top), used by no other gun.
            hm.put8(GUN_WORK + 4 * 3 + 1, 7);
            hm.put8(GUN_WORK + 4 * 8 + 3, 9);
            // Guns 0 to 4 draw from the first table of each pair and guns 5 to 9 from the second,
            // hence index 0 for gun 3's base and 1 for gun 8's top. An entry is a four byte
            // pointer chosen by the phase.
            const uint32_t base_entry = f->base_frames[0] + 4 * 7, top_entry = f->top_frames[1] + 4 * 9;
            const uint32_t base_was = rom32(base_entry), top_was = rom32(top_entry);
            if (b == GUN_BASE) hm.poke_rom32(base_entry, BROKEN_RECORD);
            if (b == GUN_TOP) hm.poke_rom32(top_entry, BROKEN_RECORD);
            // Zero stands for the two cases where the broken record sits in a gun table and the
            // chain's objects stay as they are.
            const uint32_t broken_piece = b == BODY_FRAME ? BODY : b == FIRST_PIECE ? P1 : 0;
            if (broken_piece) {
                GameObj piece = at(broken_piece);
                piece.frame(BROKEN_FRAME).write(hm, broken_piece);
            }
            // The first piece is the hardest of the four: it comes last in the drawing order,
            // after the 23 other sprites.
            EXPECT_TRUE(declined_clean(call(*f, f->guns, GUNS)));
            // The tables outlast pool_all_free, so the entries go back before the next case, which
            // must fail by its own frame alone.
            hm.poke_rom32(base_entry, base_was);
            hm.poke_rom32(top_entry, top_was);
        }
    for (const TurretFamily* f : BOTH) {
        SCOPED_TRACE(std::string(f->name) + " shot");
        // The shot looks its frame up in the second top table by its direction, so entry 6 is the
        // one that direction 6 at +16 selects.
        hm.poke_rom32(f->top_frames[1] + 4 * 6, BROKEN_RECORD);
        const uint32_t o = put_obj(hm, 9, 0, GameObj{}.handler(f->shot).x(fix(120)).y(fix(80)));
        hm.put16(o + 16, 6);
        EXPECT_TRUE(declined_clean(call(*f, f->shot, o)));
    }
}

}  // namespace
