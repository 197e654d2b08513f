// The riding pod through its two rows: its start, riding below its carrier
// and firing once inside the screen, dropping off to fly its own script,
// what it draws every frame, and its end with the carrier.
#include <string>
#include <vector>

#include "game/enemies/stage_enemies_1/enemy_common.h"
#include "game/enemies/stage_enemies_3/obj_104EFA.h"
#include "game/objects/obj_0D901A.h"
#include "game/objects/obj_0DC076.h"

#include "tests/game/enemies/ground_fixture.h"

namespace {

using namespace tq_test;

// Checks one object of an emulated game a frame at a time. The fixture plants frames, a script and
// a behaviour list at fixed ROM addresses, and put_pair rebuilds the carrier in slot 0 of group 5
// and the pod in slot 1. Tests then adjust single fields, call tick, which empties the sprite list
// and runs the pod's handler once, and compare the object fields, the spawned objects and the
// sprites drawn. Since each test sets its starting state directly, a transition is seen as one
// step and not as a long run.
constexpr uint32_t POD_START = 0x104EFA;
constexpr uint32_t POD_SCRIPT = 0x105160, POD_LIST = 0x105196, SPINNER_FRAMES = 0x105150;
constexpr uint32_t FLASH_FRAME = 0x02B458, FLASH_FIRING_FRAME = 0x02B460;
constexpr uint32_t FRAMES = 0x0E0000, LIST = 0x0E1000, BAD_SCRIPT = 0x0E2000;
constexpr uint16_t CARRIER_TILE = 0x0C0, POD_TILE = 0x0C1, FLASH_TILE = 0x0C2, FLASH_FIRING_TILE = 0x0C3,
                   LIST_TILE = 0x0C4, SPINNER_TILE = 0x0D0;  // + phase
// Frames lie 8 bytes apart in tile order, so a tile number gives its frame address: 0x0C1 gives
// 0x0E0008 and 0x0D0 gives 0x0E0080. A tile below CARRIER_TILE would wrap round, as the
// subtraction ends up unsigned.
constexpr uint32_t frame_at(uint16_t tile) { return FRAMES + 8 * uint32_t(tile - CARRIER_TILE); }

constexpr uint32_t CARRIER = obj_addr(5, 0), PIECE = obj_addr(5, 1);
constexpr uint32_t SPIN_PHASE = 34, SPIN_TIMER = 35;

class RidingPod : public GroundTest {
protected:
    RidingPod() {
        // Fills every slot from 0x0C0 to 0x0D3, so the four spinner phases at 0x0D0 to 0x0D3 have
        // a frame too. With a tile of its own for each frame, a drawn sprite tells which frame it
        // came from.
        for (uint16_t t = CARRIER_TILE; t <= SPINNER_TILE + 3; t++) put_tile_frame(hm, frame_at(t), t);
        // The two flashes are frames themselves, drawn as they stand.
        put_tile_frame(hm, FLASH_FRAME, FLASH_TILE);
        put_tile_frame(hm, FLASH_FIRING_FRAME, FLASH_FIRING_TILE);
        // Unlike the flashes, the spinning part is reached through a table of four 32-bit
        // pointers, one for each phase.
        for (uint32_t p = 0; p < 4; p++) hm.poke_rom32(SPINNER_FRAMES + 4 * p, frame_at(uint16_t(SPINNER_TILE + p)));
        put_mover(hm, ROM_SHARED_RECORD, {.hp = 6, .pair_values = {5, 6, 7, 8}, .pair_rates = {0x10000, 0x20000, 0, 0}});
        put_behaviour(hm, POD_LIST, {{7, 0x0031, frame_at(LIST_TILE), 0}}, 0);
        put_script(hm, POD_SCRIPT, {{OP_WAIT, frames_operand(30)}});
        // Operation 29 stands for a script step that cannot be run; the detached test points the
        // pod here to see the frame declined.
        put_script(hm, BAD_SCRIPT, {{29, 0}});
    }
    GameObj at(uint32_t a) const { return GameObj::at(hm, a); }
    // The carrier at pixel (x, y) in state `state`, the flags beside its state
    // byte not 0; the pod in state `pod_state` riding where it rode last frame,
    // its entry's fire word `fire`.
    void put_pair(uint8_t state, uint8_t pod_state, int16_t x = 250, int16_t y = 60, uint16_t fire = 0) {
        // Freeing the pool first lets a loop call this for each case without shots or explosions
        // of the former case still filling slots.
        pool_all_free(hm);
        // The fractions 0x4000 and 0x2000 show whether the pod takes the carrier's full
        // fixed-point position or just its whole pixels.
        put_obj(hm, 5, 0, GameObj{}.handler(0x105356).timer_byte(state).flags(0x5A).x(fix(x) | 0x4000).y(fix(y) | 0x2000)
                              .frame(frame_at(CARRIER_TILE)).colour(0x35).hit_by(0).zoom_x(0).zoom_y(0).flip(0));
        // The pod starts 2 pixels left of and 4 pixels above its proper riding place, at (248, 80)
        // for a carrier at (250, 60), so a test can tell a fresh position from a stale one. The
        // values 7 and 9 in pos_x and pos_y likewise show whether those fields were written.
        put_obj(hm, 5, 1, GameObj{}.handler(RIDING_POD_STATE_MAIN).timer_byte(pod_state).parent(CARRIER).x(fix(x - 2)).y(fix(y + 20))
                              .pos_x(fix(7)).pos_y(fix(9)).frame(frame_at(POD_TILE)).colour(0x11)
                              .behaviour(LIST).behaviour_timer(9).fire_point(uint32_t(fire) << 16)
                              .player_index(2).aux(4).hit_by(0).flags(0).zoom_x(0).zoom_y(0).flip(0));
    }
    RowResult tick() {
        // The sprite pointer goes back to the first entry before each run, so drawn_sprites
        // returns this frame's sprites and not those of an earlier case.
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        return run_obj(RIDING_POD_STATE_MAIN, PIECE);
    }
};

TEST_F(RidingPod, ItsStartTakesItsRecordScriptAndListAndGoesOn) {
    // aux starts at 0x77 and the flags at 0, so the 10 and the step-done bit expected below must
    // come from the start handler.
    put_obj(hm, 5, 1, GameObj{}.handler(POD_START).parent(CARRIER).aux(0x77).flags(0));
    ASSERT_TRUE(run_obj(POD_START, PIECE).done());
    const GameObj p = at(PIECE);
    EXPECT_EQ(p.handler(), RIDING_POD_STATE_MAIN);
    EXPECT_EQ(p.hp(), fix(6));
    EXPECT_EQ(p.param(), work_block(5, 1));
    EXPECT_EQ(hm.ram32(work_block(5, 1) + 8), 5u << 16);
    EXPECT_EQ(hm.ram32(work_block(5, 1) + 20), 0x20000u);
    EXPECT_EQ(p.script(), POD_SCRIPT);
    // With this bit set, the next frame begins by decoding the first step of the script instead of
    // going on with a current one.
    EXPECT_TRUE(p.flags() & OBJ_STEP_DONE);
    EXPECT_EQ(p.behaviour(), POD_LIST);
    EXPECT_EQ(p.frame(), frame_at(LIST_TILE));
    // The same count of 10 is loaded again each time the spinning part moves to its next phase.
    EXPECT_EQ(p.aux(), 10);
}

// State 0 becomes 1 once x is 300 or less, and that frame fires nothing even when marked. In state
// 1 the limit no longer matters, and bit 15 of the fire word decides whether a shot leaves.
// Carrier states 3 and 0xFF both release the pod into state 2, which comes before firing: the last
// case is marked 0x8000 and still gives no shot.
TEST_F(RidingPod, RidingItTakesItsCarriersPlaceAndColourAndFiresOnlyInsideTheScreen) {
    struct Case {
        const char* what;
        uint8_t carrier_state, pod_state;
        int16_t x;
        uint16_t fire;
        uint8_t state_after;
        bool shot;
    } cases[] = {
        {"off to the right", 1, 0, 301, 0x8000, 0, false},
        {"x 300: firing from the next frame", 1, 0, 300, 0x8000, 1, false},
        {"left of the screen too", 1, 0, -20, 0x8000, 1, false},
        {"firing on a marked frame", 2, 1, 200, 0x8001, 1, true},
        {"a flash without the mark fires nothing", 2, 1, 200, 0x0001, 1, false},
        {"on the far side of x 300 it keeps firing", 1, 1, 320, 0xFFFF, 1, true},
        {"released before it fired", 3, 0, 320, 0x8000, 2, false},
        {"released while firing", 0xFF, 1, 200, 0x8000, 2, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        put_pair(k.carrier_state, k.pod_state, k.x, 60, k.fire);
        // Written after put_pair, so that the 0 expected at this offset in a new shot has to come
        // from the spawning itself.
        hm.put16(obj_addr(9, 0) + 16, 0xABCD);  // what a former shot left
        const RowResult r = tick();
        ASSERT_TRUE(r.done());
        const GameObj p = at(PIECE);
        EXPECT_EQ(sub(p), k.state_after);
        // Drawn back where it rides: the carrier's x, 24 pixels below it.
        EXPECT_EQ(p.x(), fix(k.x) | 0x4000);
        EXPECT_EQ(p.y(), fix(84) | 0x2000);
        EXPECT_EQ(p.colour(), k.state_after == 2 ? 0 : 0x35);
        // On release the riding place is copied to pos_x and pos_y, from which the detached pod
        // then flies; without the copy it would jump to the planted 7 and 9.
        if (k.state_after == 2) {
            EXPECT_EQ(p.pos_x(), fix(k.x) | 0x4000);
            EXPECT_EQ(p.pos_y(), fix(84) | 0x2000);
        }
        EXPECT_EQ(!obj_is_free(hm, 9, 0), k.shot);
        if (k.shot) {
            const GameObj s = at(obj_addr(9, 0));
            EXPECT_EQ(s.param(), 0u) << "spawned with argument 0";
            EXPECT_EQ(s.handler(), SHOT_STATE_HEAVY);
            // The shot starts 15 pixels right of and 34 below the pod's new place, at y 118, and
            // keeps the carrier's fractions.
            EXPECT_EQ(s.x(), fix(k.x + 15) | 0x4000);
            EXPECT_EQ(s.y(), fix(84 + 34) | 0x2000);
            EXPECT_EQ(hm.ram16(obj_addr(9, 0) + 88), 180);
            EXPECT_EQ(hm.ram16(obj_addr(9, 0) + 16), 0);
        }
        // It never offers itself to the players' shots.
        EXPECT_TRUE(coll_list(hm, COLL_TARGETS).empty());
        EXPECT_TRUE(coll_list(hm, COLL_HAZARDS).empty());
    }
}

TEST_F(RidingPod, AFullShotGroupPassesTheShotOnAndTwoSkipIt) {
    put_pair(1, 1, 200, 60, 0x8000);
    // A filled group 9 sends the shot to the first free slot of group 10. The handler 0x0E3000
    // just marks the slots as taken.
    for (uint32_t s = 0; s < OBJ_SLOTS; s++) put_obj(hm, 9, s, GameObj{}.handler(0x0E3000));
    ASSERT_TRUE(tick().done());
    ASSERT_EQ(live(10, SHOT_STATE_HEAVY).size(), 1u);
    EXPECT_EQ(at(live(10, SHOT_STATE_HEAVY)[0]).x(), fix(200 + 15) | 0x4000);

    put_pair(1, 1, 200, 60, 0x8000);
    for (uint32_t g : {9u, 10u})
        for (uint32_t s = 0; s < OBJ_SLOTS; s++) put_obj(hm, g, s, GameObj{}.handler(0x0E3000));
    const RowResult r = tick();
    ASSERT_TRUE(r.done());
    EXPECT_EQ(at(obj_addr(9, 0)).handler(), 0x0E3000u);
    EXPECT_EQ(at(obj_addr(10, 0)).handler(), 0x0E3000u);
    // A shot with no slot is dropped without stopping the frame: the carrier, the pod, the firing
    // flash and the spinning part are still drawn.
    EXPECT_EQ(drawn_sprites(hm).size(), 4u);
}

// The timer is counted down before drawing. From 1 it reaches 0, is set to 10 again and moves the
// phase on, with 3 going back to 0; from 0 it wraps to 255 and leaves the phase alone. The sprite
// shows the phase after this step.
TEST_F(RidingPod, ItDrawsTheCarrierItselfItsFlashAndTheSpinningPartThenPutsItsFrameBack) {
    struct Case {
        const char* what;
        uint16_t fire;
        uint8_t phase, timer;
        uint8_t phase_after, timer_after;
    } cases[] = {
        {"no flash", 0x0000, 1, 5, 1, 4},
        {"the flash", 0x0002, 3, 1, 0, 10},
        {"the firing flash", 0x8000, 2, 1, 3, 10},
        {"a timer at 0 wraps round", 0x0000, 2, 0, 2, 255},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        put_pair(3, 3, 150, 60, k.fire);  // gone below the screen: drawn where it stays
        GameObj p = at(PIECE);
        p.x(fix(120) | 0x1111).y(fix(250) | 0x2222).player_index(k.phase).aux(k.timer).write(hm, PIECE);
        const RowResult r = tick();
        ASSERT_TRUE(r.done());
        std::vector<SpriteDrawn> want = {{CARRIER_TILE, 150, 60, 0}, {POD_TILE, 120, 250, 0}};
        // Any fire word but 0 draws a flash, and bit 15 picks the firing one. It sits 3 pixels
        // right of and 27 below the pod, the spinning part 3 left and 1 up, so (120, 250) gives
        // (123, 277) and (117, 249).
        if (k.fire) want.push_back({k.fire & 0x8000 ? FLASH_FIRING_TILE : FLASH_TILE, 123, 277, 0});
        want.push_back({uint16_t(SPINNER_TILE + k.phase_after), 117, 249, 0});
        EXPECT_EQ(drawn_sprites(hm), want);
        p = at(PIECE);
        EXPECT_EQ(p.frame(), frame_at(POD_TILE));
        // The parts are drawn at offsets from the pod, yet its own position must come out
        // unchanged down to the fraction bits, or it would drift with each frame.
        EXPECT_EQ(p.x(), fix(120) | 0x1111);
        EXPECT_EQ(p.y(), fix(250) | 0x2222);
        EXPECT_EQ(p.pos_x(), fix(120) | 0x1111);
        EXPECT_EQ(p.pos_y(), fix(250) | 0x2222);
        EXPECT_EQ(p.player_index(), k.phase_after);
        EXPECT_EQ(p.aux(), k.timer_after);
        EXPECT_EQ(sub(p), 3);
    }
}

// Any of its four frames too large for the sprite list declines the frame
// with nothing written; it is the one thing that does besides its state and
// its script.
TEST_F(RidingPod, AFrameTooLargeForTheSpriteListDeclinesTheWholeDraw) {
    const struct {
        const char* what;
        uint32_t frame;
        uint16_t fire;
    } cases[] = {
        {"the carrier's", frame_at(CARRIER_TILE), 0},
        {"its own", frame_at(POD_TILE), 0},
        {"the flash", FLASH_FIRING_FRAME, 0x8000},
        {"the spinning part's", frame_at(SPINNER_TILE + 1), 0},
    };
    for (const auto& k : cases) {
        // The normal run comes first as a control, proving that the same setup draws until its
        // frame is made too large.
        for (const bool oversized : {false, true}) {
            SCOPED_TRACE(std::string(k.what) + (oversized ? " oversized" : ""));
            put_pair(3, 3, 150, 60, k.fire);
            GameObj p = at(PIECE);
            // A timer of 5 drops to 4 and keeps the phase at 1, so the spinning frame drawn is the
            // very one the last case enlarges.
            p.y(fix(250)).player_index(1).aux(5).write(hm, PIECE);
            if (oversized) hm.poke_rom32(k.frame, 0x00000003);  // a grid of 0 rows reads as 65536 of them
            const RowResult r = tick();
            if (oversized) {
                EXPECT_TRUE(declined_clean(r));
                // Later cases draw this frame as well, so it is made usable again; its tile may
                // differ, as they just count sprites.
                put_tile_frame(hm, k.frame, 0x0FF);
            } else {
                ASSERT_TRUE(r.done());
                EXPECT_EQ(drawn_sprites(hm).size(), k.fire ? 4u : 3u);
            }
        }
    }
}

TEST_F(RidingPod, DetachedItFliesItsScriptUntilItDropsBelowTheScreen) {
    struct Case {
        const char* what;
        int16_t y;
        uint8_t state_after;
    } cases[] = {{"y 239 flies on", 239, 2}, {"y 240 is gone", 240, 3}, {"above the screen", -300, 2}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        put_pair(4, 2);
        GameObj p = at(PIECE);
        // The position is planted in pos_x and pos_y alone, so finding it in x and y afterwards
        // shows that the detached pod copies it from there.
        p.pos_x(fix(90) | 0x8000).pos_y(fix(k.y)).move_op(OP_WAIT).move_count(12).write(hm, PIECE);
        const RowResult r = tick();
        ASSERT_TRUE(r.done());
        p = at(PIECE);
        EXPECT_EQ(p.move_count(), 11) << "the wait ran";
        EXPECT_EQ(p.x(), fix(90) | 0x8000);
        EXPECT_EQ(p.y(), fix(k.y));
        EXPECT_EQ(p.colour(), 0x11) << "no longer the carrier's";
        EXPECT_EQ(sub(p), k.state_after);
        EXPECT_EQ(drawn_sprites(hm).front(), (SpriteDrawn{CARRIER_TILE, 250, 60, 0}));
    }
    // A new script step is decoded first; a script it cannot run declines the frame.
    put_pair(4, 2);
    GameObj p = at(PIECE);
    // The step-done bit makes the handler decode a new step from BAD_SCRIPT in this frame.
    p.flags(OBJ_STEP_DONE).script(BAD_SCRIPT).write(hm, PIECE);
    EXPECT_TRUE(declined_clean(tick()));
}

// Carrier state 0 means it is gone, and this is tested before the pod's own state, so even state 9
// ends normally here. The pod is freed in every case, with or without an explosion.
TEST_F(RidingPod, WithItsCarrierGoneItExplodesUnlessItHasDroppedOutOfSight) {
    struct Case {
        const char* what;
        uint8_t pod_state;
        bool room, explodes;
        bool group3_full = false;  // the explosion goes to group 4
    } cases[] = {
        {"riding", 0, true, true}, {"firing", 1, true, true}, {"detached", 2, true, true},
        {"group 3 full", 1, true, true, true},
        {"gone below", 3, true, false}, {"no room for the explosion", 1, false, false},
        {"even in an unknown state", 9, true, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        put_pair(0, k.pod_state);
        for (uint32_t g : {3u, 4u}) {
            // Leaves a group free where the case needs room. With group3_full just group 3 is
            // filled, and with no room both are.
            if (g == 3 ? k.room && !k.group3_full : k.room) continue;
            for (uint32_t s = 0; s < OBJ_SLOTS; s++) put_obj(hm, g, s, GameObj{}.handler(0x0E3000));
        }
        const uint32_t group = k.group3_full ? 4 : 3;
        const RowResult r = tick();
        ASSERT_TRUE(r.done());
        EXPECT_EQ(at(PIECE).handler(), OBJ_DYING1);
        EXPECT_TRUE(drawn_sprites(hm).empty());
        EXPECT_EQ(!obj_is_free(hm, group, 0) && at(obj_addr(group, 0)).handler() == EXPL_STATE_SILENT, k.explodes);
        if (k.explodes) {
            const uint32_t e = obj_addr(group, 0);
            EXPECT_EQ(at(e).param(), 0u) << "spawned with argument 0";
            // The explosion is placed from the pod's last position (248, 80), not from the place
            // below the carrier, and lands at (268, 104).
            EXPECT_EQ(at(e).x(), fix(248 + 20));
            EXPECT_EQ(at(e).y(), fix(80 + 24));
            EXPECT_EQ(hm.ram16(e + 88), 0);
            EXPECT_EQ(hm.ram16(e + 96), 0);
        }
    }
}

TEST_F(RidingPod, AnUnknownStateDeclinesWhileItsCarrierIsThere) {
    for (const uint8_t s : {4, 0x80}) {
        put_pair(1, s);
        EXPECT_TRUE(declined_clean(tick())) << int(s);
    }
}

TEST_F(RidingPod, ItsRowsAreObjectRowsOfSubsystemNine) { expect_obj_rows({POD_START, RIDING_POD_STATE_MAIN}, 9); }

}  // namespace
