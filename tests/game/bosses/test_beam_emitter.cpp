// The charging beam emitter through its rows: the start's window, charging
// with its particles, the beam of ten segments (or none without a fight),
// firing and its cut by the bomb or the boss's defeat, and the fade.
#include <vector>

#include "game/bosses/scripted/obj_17F594.h"
#include "game/bosses/scripted/script_boss.h"
#include "game/core/list_script.h"
#include "game/core/sound_cmd.h"
#include "game/core/sounds.h"
#include "tests/game/bosses/script_enemy_fixture.h"

namespace {

using namespace script_enemy_fx;

constexpr uint32_t START = 0x17F594;
constexpr uint32_t PARTICLE_ANIM = 0x17F974, PARTICLE_SCRIPT = 0x17F98E, SEGMENT_RECORD = 0x17F9B6;
constexpr uint32_t SEGMENT_ANIM = 0x17F9CC, FLARE_ANIM = 0x17F9EC;

constexpr uint32_t CARRIER = PARENT;     // anchor (100, 50)
constexpr uint32_t EM = obj_addr(5, 0);  // the emitter
constexpr uint32_t P = obj_addr(9, 0);   // a particle
constexpr uint32_t S = obj_addr(5, 1);   // a segment

class BeamEmitter : public ScriptEnemyTest {
protected:
    BeamEmitter() {
        put_sound_commands(hm, {SOUND_FIRING, SOUND_CHARGE, SOUND_FIRING + 83, SOUND_CHARGE + 83});
        // The flare and the particles: timed lists of distinct frames.
        hm.poke_rom16(FLARE_ANIM, 0);
        put_anim_list(hm, FLARE_ANIM + 2, {{40, GRID}});
        hm.poke_rom16(PARTICLE_ANIM, 0);
        put_anim_list(hm, PARTICLE_ANIM + 2, {{40, WIDE}});
        ListScript(hm, PARTICLE_SCRIPT).op(SCRIPT_OP_WAIT, 0x0432);
        // Segments: 1.5 hit points, colour 0x2C, box -16..16 x -4..4; a timed list.
        const uint16_t rec[] = {0x012C, 0, 15, 1, uint16_t(-16), 16, uint16_t(-4), 4, 0, 0, 0};
        for (uint32_t i = 0; i < 11; i++) hm.poke_rom16(SEGMENT_RECORD + 2 * i, rec[i]);
        hm.poke_rom16(SEGMENT_ANIM, 0);
        put_anim_list(hm, SEGMENT_ANIM + 2, {{30, F2}});
        for (uint32_t t = 0; t < 17; t++) hm.poke_rom32(ROM_ANIM_TYPES + 8 * t, 0x179700 + 0x10 * t);
        hm.poke_rom32(ROM_ANIM_TYPES, 0x179550);
        hm.poke_rom32(ROM_ANIM_TYPES + 8, 0x179588);
        put_obj(hm, 2, 0, GameObj{}.handler(0x123456).world_x(fixed(100)).world_y(fixed(50)).rel_y(-9));
        block().phase(2).place(hm);
    }

    void emitter(uint32_t state, uint16_t countdown) {
        GameObj e = GameObj{}.handler(state).parent(CARRIER).rel_x(-20).rel_y(6).frame(GRID).anim_type(0);
        e.anim_list(FLARE_ANIM + 2).anim_timer(30);
        e.put<uint16_t>(100, countdown);
        put_obj(hm, 5, 0, e);
    }
    void playing(uint8_t code) const { hm.put8(RAM_SND_CHANNELS + code, code); }
    static bool stopped(const RowResult& r, uint8_t code) {
        for (const auto& m : r.sound_msgs)
            if (m == std::vector<uint8_t>{4, 0x86, code, 0}) return true;
        return false;
    }
};

// The anchor must lie in x -16..335, y -16..247.
TEST_F(BeamEmitter, TheStartKeepsAnEmitterInsideTheFixedWindowAndSoundsTheCharge) {
    struct Case {
        int16_t px, py;
        int8_t dx, dy;
        bool stays;
    } cases[] = {
        {0, 50, -16, 0, true}, {0, 50, -17, 0, false}, {300, 50, 35, 0, true}, {300, 50, 36, 0, false},
        {100, 0, 0, -16, true}, {100, 0, 0, -17, false}, {100, 200, 0, 47, true}, {100, 200, 0, 48, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.px + k.dx << "," << k.py + k.dy);
        reset_pool();
        put_obj(hm, 2, 0, GameObj{}.handler(0x123456).world_x(fixed(k.px)).world_y(fixed(k.py)));
        put_obj(hm, 5, 0, GameObj{}.handler(START).parent(CARRIER).param(uint32_t(uint8_t(k.dx)) << 24 |
                                                                          uint32_t(uint8_t(k.dy)) << 16));
        const bool alt = k.py == 200;  // the lower ones sound from the other set
        hm.put8(RAM_SND_ALT, alt);
        const RowResult r = run_obj(START, EM);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(e_free(), !k.stays);
        EXPECT_EQ(played(r), k.stays ? std::vector<uint8_t>{uint8_t(alt ? SOUND_CHARGE + 83 : SOUND_CHARGE)}
                                     : std::vector<uint8_t>{});
        if (!k.stays) continue;
        EXPECT_EQ(obj(EM).handler(), BEAM_STATE_CHARGING);
        EXPECT_EQ(obj(EM).get<uint16_t>(100), 60);
    }
}

TEST_F(BeamEmitter, ChargingFollowsTheCarrierAndSpawnsOneParticleAFrame) {
    emitter(BEAM_STATE_CHARGING, 60);
    const uint32_t seed = 0x2468ACE1;
    hm.put32(SB_RNG2_SEED, seed);
    const RowResult r = run_obj(BEAM_STATE_CHARGING, EM);
    ASSERT_TRUE(r.done());
    const GameObj e = obj(EM);
    EXPECT_EQ(e.handler(), BEAM_STATE_CHARGING);
    EXPECT_EQ(e.get<uint16_t>(100), 59);
    EXPECT_EQ(e.world_x() >> 16, 80);
    EXPECT_EQ(e.world_y() >> 16, 56);
    EXPECT_EQ(e.pixel_x(), 80);
    EXPECT_EQ(e.pixel_y(), 56);
    EXPECT_TRUE(drawn_sprites(hm).empty());
    EXPECT_TRUE(played(r).empty());
    const std::vector<uint32_t> particles = live(9, 2, BEAM_STATE_PARTICLE_START);
    ASSERT_EQ(particles.size(), 1u);
    EXPECT_EQ(obj(particles[0]).parent(), EM);
    EXPECT_EQ(obj(particles[0]).param() & 0xFFFF, 0u) << "two s8 offsets";
    EXPECT_NE(hm.ram32(SB_RNG2_SEED), seed);
    // Two ranged numbers of range 64, x first: the seed's 7 low bits of its
    // high word (64 stays, 127 folds to 63) and its bit 24 (the sign).
    struct Offsets {
        uint32_t raw_x, raw_y;
        int8_t dx, dy;
    } offsets[] = {{0x040, 0x17F, 64, -63}, {0x17F, 0x040, -63, 64}, {0x003, 0x111, 3, -17}};
    const auto raw = [](uint32_t s) { return (s >> 16) & 0x17F; };
    const DrawOf32 both = [&](uint32_t s) { return raw(s) << 16 | raw(step_ranged(s)); };
    for (const Offsets& k : offsets) {
        SCOPED_TRACE(testing::Message() << int(k.dx) << "," << int(k.dy));
        emitter(BEAM_STATE_CHARGING, 60);
        obj_set_free(hm, 9, 0, true);
        hm.put32(SB_RNG2_SEED, seed_ranged_for(both, k.raw_x << 16 | k.raw_y));
        ASSERT_TRUE(run_obj(BEAM_STATE_CHARGING, EM).done());
        EXPECT_EQ(obj(P).param(), uint32_t(uint8_t(k.dx)) << 24 | uint32_t(uint8_t(k.dy)) << 16);
    }
    // The particles' groups are 9 and 10: with 9 full, 10.
    emitter(BEAM_STATE_CHARGING, 60);
    fill_group(9);
    ASSERT_TRUE(run_obj(BEAM_STATE_CHARGING, EM).done());
    EXPECT_EQ(live(10, 1, BEAM_STATE_PARTICLE_START).size(), 1u);
    EXPECT_TRUE(group_empty(11));
    // With 10 full as well the particle is lost: group 11 is not searched.
    emitter(BEAM_STATE_CHARGING, 60);
    fill_group(10);
    ASSERT_TRUE(run_obj(BEAM_STATE_CHARGING, EM).done());
    EXPECT_TRUE(group_empty(11));
    EXPECT_EQ(obj(EM).get<uint16_t>(100), 59);
}

TEST_F(BeamEmitter, WithoutAFightTheEmitterVanishesAtTheEndOfCharging) {
    for (const bool alt : {false, true}) {
        SCOPED_TRACE(alt);
        emitter(BEAM_STATE_CHARGING, 1);
        block().phase(0).place(hm);
        hm.put8(RAM_SND_ALT, alt);
        const RowResult r = run_obj(BEAM_STATE_CHARGING, EM);
        ASSERT_TRUE(r.done());
        EXPECT_TRUE(e_free());
        EXPECT_EQ(played(r), std::vector<uint8_t>{uint8_t(alt ? SOUND_CHARGE + 83 : SOUND_CHARGE)});
    }
    EXPECT_TRUE(live(5, 2, BEAM_STATE_SEGMENT_START).empty());
}

// Ten segments at x offsets -32 to -320 from the carrier, each at the
// emitter's y offset; the flare starts; sounds 35 and then 34. The fight
// need only not be at phase 0.
TEST_F(BeamEmitter, AtTheEndOfChargingTenSegmentsHangOffTheCarrier) {
    for (const uint8_t alt : {0, 1}) {
        SCOPED_TRACE(int(alt));
        reset_pool();
        put_obj(hm, 2, 0, GameObj{}.handler(0x123456).world_x(fixed(100)).world_y(fixed(50)).rel_y(-9));
        hm.put8(RAM_SND_ALT, alt);
        // Any phase but 0 fires: the finished boss's -1 too.
        block().phase(alt ? -1 : 2).place(hm);
        emitter(BEAM_STATE_CHARGING, 1);
        // The segments' groups are 5 and 6: the second run fills 5 beside the emitter.
        if (alt)
            for (uint32_t s = 1; s < OBJ_SLOTS; s++) obj_set_free(hm, 5, s, false);
        hm.put16(EM + 30, 0x4444);
        hm.put16(EM + 32, 0x5A3C);  // the word after the zoom is not the zoom's
        const RowResult r = run_obj(BEAM_STATE_CHARGING, EM);
        ASSERT_TRUE(r.done());
        const uint8_t off = alt ? 83 : 0;
        EXPECT_EQ(played(r), (std::vector<uint8_t>{uint8_t(SOUND_CHARGE + off), uint8_t(SOUND_FIRING + off)}));
        const GameObj e = obj(EM);
        EXPECT_EQ(e.handler(), BEAM_STATE_FIRING);
        EXPECT_EQ(e.get<uint16_t>(100), 60);
        EXPECT_EQ(e.get<uint16_t>(28), 8);
        EXPECT_EQ(e.get<uint16_t>(30), 0);
        EXPECT_EQ(e.get<uint16_t>(32), 0x5A3C);
        EXPECT_EQ(e.anim_list(), FLARE_ANIM + 2);
        EXPECT_EQ(live(9, 2, BEAM_STATE_PARTICLE_START).size(), 1u) << "the last frame's particle before the countdown ends";
        const std::vector<uint32_t> segments = live(alt ? 6 : 5, 1, BEAM_STATE_SEGMENT_START);
        ASSERT_EQ(segments.size(), 10u);
        EXPECT_TRUE(live(7, 1, BEAM_STATE_SEGMENT_START).empty());
        for (uint32_t k = 0; k < 10; k++) {
            SCOPED_TRACE(k);
            const uint32_t s = segments[k];
            EXPECT_EQ(obj(s).param(), 0u - (k + 1) * 0x200000);
            ASSERT_TRUE(run_obj(BEAM_STATE_SEGMENT_START, s).done());
            EXPECT_EQ(obj(s).parent(), CARRIER);
            ASSERT_TRUE(run_obj(BEAM_STATE_SEGMENT, s).done());
            EXPECT_EQ(obj(s).world_x() >> 16, 100 - 32 * int(k + 1));
            EXPECT_EQ(obj(s).world_y() >> 16, 56);
        }
    }
    // The flare's animation can decline: nothing sounds then.
    reset_pool();
    hm.poke_rom16(FLARE_ANIM, 13);
    emitter(BEAM_STATE_CHARGING, 1);
    EXPECT_TRUE(declined_clean(run_obj(BEAM_STATE_CHARGING, EM)));
}

// The flare is drawn on the carrier while its countdown runs; the end of it,
// the bomb or the boss's defeat stop the beam's sound and start the fade.
// Segments end the same way, as hazards meanwhile.
TEST_F(BeamEmitter, TheBeamEndsOnItsCountdownTheBombOrTheDefeatStoppingItsSound) {
    struct Case {
        uint8_t bomb, sys;
        uint16_t countdown;
        bool drawn, fades;
    } cases[] = {
        {0, 0, 30, true, false}, {0, 0, 2, true, false}, {0, 0, 1, true, true},
        {1, 0, 30, false, true}, {2, 0, 30, true, false}, {0, 0x10, 30, false, true},
    };
    for (const uint32_t state : {BEAM_STATE_FIRING, BEAM_STATE_SEGMENT}) {
        for (const Case& k : cases) {
            SCOPED_TRACE(testing::Message() << hex(state) << " bomb " << int(k.bomb) << " sys " << int(k.sys)
                                            << " countdown " << k.countdown);
            reset_pool();
            put_obj(hm, 2, 0, GameObj{}.handler(0x123456).world_x(fixed(100)).world_y(fixed(50)));
            hm.put8(RAM_SND_ALT, 1);
            playing(SOUND_FIRING + 83);
            emitter(state, k.countdown);
            hm.put8(RAM_BOMB_STATE, k.bomb);
            hm.put8(RAM_SYS_FLAGS, k.sys);
            const RowResult r = run_obj(state, EM);
            ASSERT_TRUE(r.done());
            EXPECT_EQ(obj(EM).handler(), k.fades ? BEAM_STATE_FADING : state);
            EXPECT_EQ(stopped(r, SOUND_FIRING + 83), k.fades);
            EXPECT_EQ(drawn_sprites(hm).size(), k.drawn ? 6u : 0u);
            EXPECT_EQ(hazards(), state == BEAM_STATE_SEGMENT && k.drawn ? 1u : 0u);
            EXPECT_EQ(targets(), 0u);
            if (k.drawn) {
                EXPECT_EQ(obj(EM).get<uint16_t>(100), uint16_t(k.countdown - 1));
                EXPECT_EQ(obj(EM).pixel_x(), 80 - 8 * 2);
                EXPECT_EQ(obj(EM).pixel_y(), 56 - 8 * 3);
            }
        }
    }
    // Only a timed list is stepped by a segment.
    reset_pool();
    hm.put8(RAM_BOMB_STATE, 0);
    hm.put8(RAM_SYS_FLAGS, 0);
    emitter(BEAM_STATE_SEGMENT, 30);
    hm.put16(EM + 64, 10);
    EXPECT_TRUE(declined_clean(run_obj(BEAM_STATE_SEGMENT, EM)));
    // A timed list that chains on to a list the service leaves to the game
    // declines the segment's frame, and a type left to the game the beam's.
    constexpr uint32_t CHAINING = 0x1C9300;
    put_anim_list(hm, CHAINING, {{1, F2}, {0, LIST_ODD}});
    emitter(BEAM_STATE_SEGMENT, 30);
    hm.put32(EM + 58, CHAINING);
    hm.put16(EM + 62, 0);
    EXPECT_TRUE(declined_clean(run_obj(BEAM_STATE_SEGMENT, EM)));
    emitter(BEAM_STATE_FIRING, 30);
    hm.put16(EM + 64, 13);
    EXPECT_TRUE(declined_clean(run_obj(BEAM_STATE_FIRING, EM)));
}

// The sprite narrows: zoom y grows by 4 a frame and the sprite moves down by
// (rows x 16 x zoom y) >> 9, until zoom y is 240.
TEST_F(BeamEmitter, FadingNarrowsTheSpriteUntilZoom240) {
    struct Case {
        uint8_t zoom_before;
        int16_t down;
        bool freed;
    } cases[] = {{0, 0, false}, {28, 3, false}, {232, 22, false}, {236, 22, true},
                 {240, 22, false},  // past 240 without meeting it: only 240 itself frees
                 {252, 0, false}};  // the byte wraps to 0
    for (const Case& k : cases) {
        SCOPED_TRACE(int(k.zoom_before));
        reset_pool();
        emitter(BEAM_STATE_FADING, 0);
        hm.put8(EM + 30, k.zoom_before);
        hm.put8(EM + 31, 0x11);
        ASSERT_TRUE(run_obj(BEAM_STATE_FADING, EM).done());
        EXPECT_EQ(e_free(), k.freed);
        EXPECT_EQ(drawn_sprites(hm).size(), 6u) << "drawn on its last frame too";
        EXPECT_EQ(obj(EM).zoom_y(), uint8_t(k.zoom_before + 4));
        EXPECT_EQ(obj(EM).zoom_x(), 0x11);
        EXPECT_EQ(obj(EM).pixel_y(), 56 - 24 + k.down);
        if (!k.freed) {
            EXPECT_EQ(obj(EM).handler(), BEAM_STATE_FADING);
        }
    }
    // A frame the sprite list cannot take declines the fade.
    constexpr uint32_t NO_ROWS = 0x1C0300;
    hm.poke_rom32(NO_ROWS, 0x00000002);  // no rows, two columns
    reset_pool();
    emitter(BEAM_STATE_FADING, 0);
    hm.put32(EM + 16, NO_ROWS);
    hm.put8(EM + 30, 0);
    EXPECT_TRUE(declined_clean(run_obj(BEAM_STATE_FADING, EM)));
}

TEST_F(BeamEmitter, ASegmentStartsFromItsParameterTheEmitterAndTheSegmentRecord) {
    for (const uint32_t start : {0x179550u, 0x179588u, 0x17960Au}) {
        SCOPED_TRACE(hex(start));
        reset_pool();
        hm.poke_rom32(ROM_ANIM_TYPES, start);
        emitter(BEAM_STATE_FIRING, 60);
        put_obj(hm, 5, 1, GameObj{}.handler(BEAM_STATE_SEGMENT_START).parent(EM).param(0xFF400000).anim_timer(-1));
        const RowResult r = run_obj(BEAM_STATE_SEGMENT_START, S);
        if (start == 0x17960A) {
            EXPECT_TRUE(declined_clean(r));
            continue;
        }
        ASSERT_TRUE(r.done());
        const GameObj s = obj(S);
        EXPECT_EQ(s.handler(), BEAM_STATE_SEGMENT);
        EXPECT_EQ(s.rel_x(), -192);
        EXPECT_EQ(s.rel_y(), 6);
        EXPECT_EQ(s.parent(), CARRIER);
        EXPECT_EQ(s.hp(), 0x18000);
        EXPECT_EQ(s.frame(), F2);
        EXPECT_EQ(s.anim_timer(), 30);
        EXPECT_EQ(s.get<uint16_t>(100), 60);
    }
}

TEST_F(BeamEmitter, AParticleStartsOnTheEmitterAndShrinksIntoItUntilItsScriptEnds) {
    emitter(BEAM_STATE_CHARGING, 50);
    hm.put32(EM + 80, uint32_t(fixed(90, 0x8000)));
    hm.put32(EM + 84, uint32_t(fixed(40)));
    put_obj(hm, 9, 0, GameObj{}.handler(BEAM_STATE_PARTICLE_START).parent(EM).param(0xF00A0000).flip(3).zoom_y(9));
    ASSERT_TRUE(run_obj(BEAM_STATE_PARTICLE_START, P).done());
    GameObj p = obj(P);
    EXPECT_EQ(p.handler(), BEAM_STATE_PARTICLE);
    EXPECT_EQ(p.world_x() >> 16, 74);
    EXPECT_EQ(p.world_y() >> 16, 50);
    EXPECT_EQ(p.frame(), WIDE);
    EXPECT_EQ(p.script(), PARTICLE_SCRIPT);
    EXPECT_EQ(p.script_timer(), 0x0432);
    EXPECT_EQ(p.get<uint16_t>(28), 0);
    EXPECT_EQ(p.get<uint16_t>(30), 0);

    // Each frame: the target is the emitter's anchor, both zooms grow by 4 and
    // the sprite moves right and down by ((rows x zoom x) >> 5) AND 0x7F.
    // The record before the particle's holds set bytes (not a running object).
    GameObj{}.write(hm, obj_addr(8, OBJ_SLOTS - 1));
    // A frame nine rows down shifts past 63.
    constexpr uint32_t TALL = 0x1C0400;
    put_grid_frame(hm, TALL, 9, 1, 0x330);
    struct Case {
        uint8_t zoom_before;
        int16_t shift;
        uint16_t zoom_after;
        uint8_t zoom_x_before;
        uint32_t frame = WIDE;
        int16_t left = 32, up = 8;  // the centring: 8 x columns, 8 x rows
    } cases[] = {{0, 0, 0x0404, 0},     {36, 1, 0x2828, 36},   {232, 7, 0xECEC, 232}, {236, 7, 0xF0F0, 236},
                 {240, 7, 0xF0F0, 240}, {236, 0, 0xF0F0, 0x10},  // zoom y alone reaching 240 sets both
                 {236, (9 * 240) >> 5, 0xF0F0, 236, TALL, 8, 72}};
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << int(k.zoom_before) << " " << int(k.zoom_x_before) << " " << hex(k.frame));
        hm.put8(P + 30, k.zoom_before);
        hm.put8(P + 31, k.zoom_x_before);
        hm.put32(P + 16, k.frame);
        hm.put32(P, 0x00ABCDEF);  // whatever +0 holds, the state re-arms its own address
        const RowResult r = run_obj(BEAM_STATE_PARTICLE, P);
        ASSERT_TRUE(r.done());
        p = obj(P);
        EXPECT_EQ(p.get<uint16_t>(76), 90);
        EXPECT_EQ(p.get<uint16_t>(78), 40);
        EXPECT_EQ(p.get<uint16_t>(30), k.zoom_after);
        EXPECT_EQ(p.pixel_x(), 74 - k.left + k.shift);
        EXPECT_EQ(p.pixel_y(), 50 - k.up + k.shift);
        EXPECT_EQ(p.handler(), BEAM_STATE_PARTICLE);
    }
    // The target point is the emitter's anchor before the script steps: a
    // homing entry turns the particle toward where the emitter is now (below
    // it), not toward last frame's point (to its right).
    ListScript(hm, 0x1C9300).op(SCRIPT_OP_HOME_FIXED, ListScript::FOREVER, 0, 0x00FF);
    hm.put32(P + 68, 0x1C9300);
    hm.put16(P + 72, 0xFFFF);
    hm.put16(P + 66, 0);
    hm.put32(P + 80, uint32_t(fixed(74)));
    hm.put32(P + 84, uint32_t(fixed(50)));
    hm.put16(P + 76, 200);
    hm.put16(P + 78, 50);
    hm.put32(EM + 80, uint32_t(fixed(74)));
    hm.put32(EM + 84, uint32_t(fixed(90)));
    ASSERT_TRUE(run_obj(BEAM_STATE_PARTICLE, P).done());
    EXPECT_EQ(obj(P).angle() >> 8, 64);
    EXPECT_EQ(obj(P).get<uint16_t>(78), 90);
    // A script step the engine has no form of declines the particle, its script's sound held back.
    ListScript(hm, 0x1C9400).op(SCRIPT_OP_SOUND, 0, 42, 0xFFFF).op(OP_UNKNOWN, ListScript::FOREVER);
    hm.put32(P + 68, 0x1C9400);
    hm.put16(P + 72, 0);
    const RowResult declined = run_obj(BEAM_STATE_PARTICLE, P);
    EXPECT_TRUE(declined_clean(declined));
    EXPECT_TRUE(declined.sound_msgs.empty());
    // The end of its script frees it.
    ListScript(hm, 0x1C9200).end();
    hm.put32(P + 68, 0x1C9200);
    hm.put16(P + 72, 0);
    ASSERT_TRUE(run_obj(BEAM_STATE_PARTICLE, P).done());
    EXPECT_TRUE(obj_is_free(hm, 9, 0));
}

}  // namespace
