// The two-form boss's ground track through its rows: the debris emitter
// under the body, the flying and bouncing debris it throws, and the painter
// that stamps tile blocks into playfields 1 to 3 where the emitter is.
#include <vector>

#include "game/bosses/scripted/obj_184A10.h"
#include "game/bosses/scripted/obj_187024.h"
#include "game/bosses/scripted/script_boss.h"
#include "game/core/hw.h"
#include "game/core/obj_anim.h"
#include "game/core/ram.h"
#include "native/tq_game_ram.h"
#include "tests/game/bosses/script_enemy_fixture.h"

namespace {

using namespace script_enemy_fx;

constexpr uint32_t PF1_TAG = 0x1870BA, PF2_TAG = 0x18712A, PF3_TAG = 0x18719A;
constexpr uint32_t FLYING_ANIM = 0x18743C;
constexpr uint32_t BLOCKS = 0x1CB000;  // one-cell tile blocks, 8 bytes apart

constexpr uint32_t BODY = PARENT;
constexpr uint32_t EM = obj_addr(3, 0);
constexpr uint32_t D = obj_addr(5, 0);

// A sprite coordinate drawn at a depth of 1.0: halfway to the centre (144, 130).
int16_t at_depth_one(int16_t v, int16_t centre) { return int16_t((v - centre) / 2 + centre); }

class TwoFormDebris : public ScriptEnemyTest {
protected:
    TwoFormDebris() {
        // Rows: thresholds 50, 100, 150, 200, 250, each with five flag words.
        for (uint32_t r = 0; r < 5; r++) {
            hm.poke_rom16(TWO_FORM_DEBRIS_ROM_ROWS + 12 * r, uint16_t(50 * (r + 1)));
            for (uint32_t w = 0; w < 5; w++) hm.poke_rom16(TWO_FORM_DEBRIS_ROM_ROWS + 12 * r + 2 + 2 * w, 0xFF);
        }
        // Strips: playfield 1, an unknown tag, playfields 2, 3 and 1 again; y offsets 16 k.
        const uint32_t tags[] = {PF1_TAG, 0x1870C0, PF2_TAG, PF3_TAG, PF1_TAG};
        for (uint32_t i = 0; i < 5; i++) {
            hm.poke_rom32(TWO_FORM_DEBRIS_ROM_STRIPS + 10 * i, tags[i]);
            hm.poke_rom32(TWO_FORM_DEBRIS_ROM_STRIPS + 10 * i + 4, BLOCKS + 8 * i);
            hm.poke_rom16(TWO_FORM_DEBRIS_ROM_STRIPS + 10 * i + 8, uint16_t(16 * i));
            hm.poke_rom_bytes(BLOCKS + 8 * i, {1, 1, 0, 0});
            hm.poke_rom32(BLOCKS + 8 * i + 4, 0xCE110000 + i);
        }
        hm.poke_rom16(FLYING_ANIM, 0);
        put_anim_list(hm, FLYING_ANIM + 2, {{2, F1}, {-1, 0}});
        hm.poke_rom32(TWO_FORM_DEBRIS_ROM_BOUNCING_ANIM_A, LIST_HOLD);
        hm.poke_rom32(TWO_FORM_DEBRIS_ROM_BOUNCING_ANIM_B, LIST_SHORT);
        for (uint32_t k = 0; k < 4; k++) put_tile_frame(hm, TWO_FORM_DEBRIS_ROM_LANDED_FRAMES + 0x100 + 8 * k, uint16_t(0x500 + k));
        for (uint32_t k = 0; k < 4; k++) hm.poke_rom32(TWO_FORM_DEBRIS_ROM_LANDED_FRAMES + 4 * k, TWO_FORM_DEBRIS_ROM_LANDED_FRAMES + 0x100 + 8 * k);
        body(100, 180);
    }
    void body(int16_t x, int16_t y) {
        GameObj b = GameObj{}.handler(0x184D6C).world_x(fixed(x)).world_y(fixed(y)).zoom_y(0x12).zoom_x(0x34);
        put_obj(hm, 2, 0, b);
    }
    // Playfield cells written: address of every cell that is not 0.
    std::vector<uint32_t> cells() const {
        std::vector<uint32_t> out;
        for (uint32_t a = HW_PF1; a < HW_PF3 + 0x1000; a += 4)
            if (hm.ram32(a) != 0) out.push_back(a);
        return out;
    }
    // A fresh pool with the body at (100, 180) ploughing and its emitter about to run on `frame`.
    void ploughing_emitter(uint16_t frame) {
        reset_pool();
        body(100, 180);
        block().ctl_bits(0x04).place(hm);
        hm.put16(RAM_GAME_FRAME, frame);
        put_obj(hm, 3, 0, GameObj{}.handler(TWO_FORM_DEBRIS_STATE_EMITTER).parent(BODY));
    }
    // The debris D on the emitter at (120, 234), a depth of 1.0, with its parameter.
    void debris(uint32_t state, uint32_t param) {
        put_obj(hm, 3, 0, GameObj{}.handler(TWO_FORM_DEBRIS_STATE_EMITTER).parent(BODY).world_x(fixed(120)).world_y(fixed(234)).zoom_y(5)
                              .zoom_x(6));
        hm.put32(EM + 88, 0x00010033);
        // The start writes the anchor's integer words: the fractions are the record's.
        put_obj(hm, 5, 0, GameObj{}.handler(state).parent(EM).param(param).flip(9).world_x(0).world_y(0));
    }
};

TEST_F(TwoFormDebris, TheStartsHandOverToTheirStates) {
    put_obj(hm, 3, 0, GameObj{}.handler(TWO_FORM_PART_187024).parent(BODY));
    RowResult r = run_obj(TWO_FORM_PART_187024, EM);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(obj(EM).handler(), TWO_FORM_DEBRIS_STATE_PAINTER);
    EXPECT_TRUE(writes_only(r, {{EM, EM + 4}}));
    put_obj(hm, 3, 0, GameObj{}.handler(TWO_FORM_PART_187246).parent(BODY));
    r = run_obj(TWO_FORM_PART_187246, EM);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(obj(EM).handler(), TWO_FORM_DEBRIS_STATE_EMITTER);
    EXPECT_TRUE(writes_only(r, {{EM, EM + 4}}));
}

// While the body ploughs (ctl bit 2) the emitter sits at its anchor +
// (15, 54), publishes its sprite position less 63 in x, and while the body is
// below y 173 and bit 3 is clear throws one piece a frame by the frame's low bits.
TEST_F(TwoFormDebris, TheEmitterFollowsTheBodyAndThrowsAPieceAFrame) {
    struct Case {
        uint8_t ctl;
        int16_t body_y;
        uint16_t frame;
        uint32_t state;  // 0: none
        uint32_t group, param;
    } cases[] = {
        {0x04, 180, 0, TWO_FORM_DEBRIS_STATE_FLYING_START, 5, 0xFFE80000},   {0x04, 180, 1, TWO_FORM_DEBRIS_STATE_BOUNCING_START, 5, 0xFFF80000},
        {0x04, 180, 6, TWO_FORM_DEBRIS_STATE_FLYING_START, 0, 0xEBD80000},   {0x04, 180, 7, TWO_FORM_DEBRIS_STATE_BOUNCING_START, 0, 0xEBE80000},
        {0x04, 173, 0, 0, 0, 0},                       {0x04, 174, 0, TWO_FORM_DEBRIS_STATE_FLYING_START, 5, 0xFFE80000},
        {0x0C, 180, 0, 0, 0, 0},
        {0x04, -180, 0, 0, 0, 0},  // the compare is signed
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << hex(k.ctl) << " y " << k.body_y << " frame " << k.frame);
        reset_pool();
        body(100, k.body_y);
        block().ctl_bits(k.ctl).place(hm);
        hm.put32(BODY + 88, 0x00010044);  // a depth of 1.0: the sprite is drawn halfway to the centre
        hm.put16(RAM_GAME_FRAME, k.frame);
        put_obj(hm, 3, 0, GameObj{}.handler(TWO_FORM_DEBRIS_STATE_EMITTER).parent(BODY).x(0).y(0));  // no fractions to round
        ASSERT_TRUE(run_obj(TWO_FORM_DEBRIS_STATE_EMITTER, EM).done());
        const GameObj e = obj(EM);
        EXPECT_EQ(e.handler(), TWO_FORM_DEBRIS_STATE_EMITTER);
        EXPECT_EQ(e.world_x() >> 16, 115);
        EXPECT_EQ(e.world_y() >> 16, k.body_y + 54);
        const int16_t x = at_depth_one(115, 144), y = at_depth_one(int16_t(k.body_y + 54), 130);
        EXPECT_EQ(e.pixel_x(), x);
        EXPECT_EQ(e.pixel_y(), y);
        EXPECT_EQ(e.get<uint16_t>(30), 0x1234);
        EXPECT_EQ(e.get<uint32_t>(88), 0x10044u);
        EXPECT_EQ(hm.ram16(TWO_FORM_DEBRIS_SB_TRACK_X), uint16_t(x - 63));
        EXPECT_EQ(hm.ram16(SB_TF_PART_Y), uint16_t(y));
        std::vector<uint32_t> pieces;
        for (uint32_t g = 0; g < 7; g++)
            for (uint32_t s = 0; s < 32; s++)
                if (!obj_is_free(hm, g, s) && obj_addr(g, s) != BODY && obj_addr(g, s) != EM &&
                    obj_addr(g, s) != PARENT)
                    pieces.push_back(obj_addr(g, s));
        ASSERT_EQ(pieces.size(), k.state ? 1u : 0u);
        if (!k.state) continue;
        EXPECT_EQ(obj(pieces[0]).handler(), k.state);
        EXPECT_EQ(pieces[0], obj_addr(k.group, 0));
        EXPECT_EQ(obj(pieces[0]).param(), k.param);
        EXPECT_EQ(obj(pieces[0]).parent(), EM);
        EXPECT_TRUE(drawn_sprites(hm).empty());
    }
    // The frame's groups full (5 and 6, or 0 alone): no piece goes further up.
    for (const uint16_t frame : {0, 1, 2, 3}) {
        SCOPED_TRACE(frame);
        ploughing_emitter(frame);
        if (frame < 2) {
            fill_group(5);
            fill_group(6);
        } else {
            fill_group(0);
        }
        ASSERT_TRUE(run_obj(TWO_FORM_DEBRIS_STATE_EMITTER, EM).done());
        EXPECT_TRUE(live(0, 8, frame & 1 ? TWO_FORM_DEBRIS_STATE_BOUNCING_START : TWO_FORM_DEBRIS_STATE_FLYING_START).empty());
    }
    // With group 5 alone full the pieces of frames 0 and 1 go into group 6.
    for (const uint16_t frame : {0, 1}) {
        SCOPED_TRACE(frame);
        ploughing_emitter(frame);
        fill_group(5);
        ASSERT_TRUE(run_obj(TWO_FORM_DEBRIS_STATE_EMITTER, EM).done());
        const std::vector<uint32_t> spilled = live(6, 1, frame ? TWO_FORM_DEBRIS_STATE_BOUNCING_START : TWO_FORM_DEBRIS_STATE_FLYING_START);
        ASSERT_EQ(spilled, std::vector<uint32_t>{obj_addr(6, 0)});
        EXPECT_EQ(obj(spilled[0]).param(), frame ? 0xFFF80000u : 0xFFE80000u);
    }
    // Without the plough bit nothing moves.
    reset_pool();
    block().ctl_bits(0).place(hm);
    body(100, 180);
    put_obj(hm, 3, 0, GameObj{}.handler(TWO_FORM_DEBRIS_STATE_EMITTER).parent(BODY).world_x(fixed(7)));
    const RowResult r = run_obj(TWO_FORM_DEBRIS_STATE_EMITTER, EM);
    ASSERT_TRUE(r.done());
    EXPECT_TRUE(writes_only(r, {{EM, EM + 4}}));
}

// The row is the first whose threshold lies above the anchor's y; its flag
// words go to the strips of known playfields in order (the unknown tag takes
// none); a clear bit 7 - k draws block column k.
TEST_F(TwoFormDebris, ThePainterStampsTheStripsOfTheRowUnderTheEmitter) {
    // Row 3 (y 100..149): strip words 0x00 (pf1: eight columns), 0x7E (pf2:
    // columns 0 and 7), 0xFD (pf3: column 6), 0xFE (pf1, the fifth strip: column 7).
    const uint16_t flags[] = {0x00, 0x7E, 0xFD, 0xFE, 0x00};
    for (uint32_t w = 0; w < 5; w++) hm.poke_rom16(TWO_FORM_DEBRIS_ROM_ROWS + 24 + 2 + 2 * w, flags[w]);
    block().ctl_bits(0x04).place(hm);
    hm.put16(TWO_FORM_DEBRIS_SB_TRACK_X, uint16_t(40));
    hm.put16(SB_TF_PART_Y, 120);
    hm.put16(RAM_PF1_SCROLL_X, 8);    // pf1 x scroll: column (8 + 40) >> 4 = 3
    hm.put16(RAM_PF1_SCROLL_Y, 300);  // pf1 y scroll: row (300 + 0) >> 4 = 18, fifth strip (300 + 64) >> 4 = 22
    hm.put16(RAM_PF2_SCROLL_X, 450);  // pf2: column (450 + 40) >> 4 = 30, wrapping
    hm.put16(RAM_PF2_SCROLL_Y, 1);    // pf2 row (1 + 32) >> 4 = 2
    hm.put16(RAM_PF3_SCROLL_X, 100);  // pf3: column (100 + 40) >> 4 = 8
    hm.put16(RAM_PF3_SCROLL_Y, 70);   // pf3 row (70 + 48) >> 4 = 7
    put_obj(hm, 3, 0, GameObj{}.handler(TWO_FORM_DEBRIS_STATE_PAINTER).parent(BODY));
    ASSERT_TRUE(run_obj(TWO_FORM_DEBRIS_STATE_PAINTER, EM).done());
    EXPECT_EQ(obj(EM).handler(), TWO_FORM_DEBRIS_STATE_PAINTER);
    EXPECT_EQ(obj(EM).world_x() >> 16, 40);
    EXPECT_EQ(obj(EM).world_y() >> 16, 120);
    std::vector<uint32_t> want;
    for (uint32_t k = 0; k < 8; k++) want.push_back(HW_PF1 + 4 * (3 + k + 32 * 18));
    want.push_back(HW_PF1 + 4 * (10 + 32 * 22));
    want.push_back(HW_PF2 + 4 * (30 + 32 * 2));
    want.push_back(HW_PF2 + 4 * ((30 + 7) % 32 + 32 * 2));
    want.push_back(HW_PF3 + 4 * (8 + 6 + 32 * 7));
    std::sort(want.begin(), want.end());
    EXPECT_EQ(cells(), want);
    EXPECT_EQ(hm.ram32(HW_PF1 + 4 * (3 + 32 * 18)), 0xCE110000u);
    EXPECT_EQ(hm.ram32(HW_PF1 + 4 * (10 + 32 * 22)), 0xCE110004u);
    EXPECT_EQ(hm.ram32(HW_PF2 + 4 * (30 + 32 * 2)), 0xCE110002u);
    EXPECT_EQ(hm.ram32(HW_PF3 + 4 * (8 + 6 + 32 * 7)), 0xCE110003u);
}

// Past every threshold the flags run on into the words after the table.
TEST_F(TwoFormDebris, ThePainterReadsItsFlagsFrom0x187248PastTheLastRow) {
    struct Case {
        int16_t y, x;
        uint8_t ctl;
        bool paints;
        uint32_t flags_at;
        int16_t first_threshold = 50;  // thresholds are signed
    } cases[] = {
        {300, 40, 0x04, true, 0x187248}, {250, 40, 0x04, true, 0x187248}, {249, 40, 0x04, true, TWO_FORM_DEBRIS_ROM_ROWS + 48 + 2},
        {-5, 40, 0x04, true, TWO_FORM_DEBRIS_ROM_ROWS + 2},  {120, -29, 0x04, true, TWO_FORM_DEBRIS_ROM_ROWS + 24 + 2}, {120, -30, 0x04, false, 0},
        {120, 40, 0x00, false, 0},       {-5, 40, 0x04, true, TWO_FORM_DEBRIS_ROM_ROWS + 12 + 2, -20},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.y << " x " << k.x << " ctl " << int(k.ctl));
        reset_pool();
        for (uint32_t a = HW_PF1; a < HW_PF3 + 0x1000; a += 4) hm.put32(a, 0);
        for (uint32_t r = 0; r < 5; r++)
            for (uint32_t w = 0; w < 5; w++) hm.poke_rom16(TWO_FORM_DEBRIS_ROM_ROWS + 12 * r + 2 + 2 * w, 0xFF);
        for (uint32_t a = 0x187248; a < 0x187252; a += 2) hm.poke_rom16(a, 0xFF);
        hm.poke_rom16(TWO_FORM_DEBRIS_ROM_ROWS, uint16_t(k.first_threshold));
        if (k.paints) hm.poke_rom16(k.flags_at, 0x7F);
        block().ctl_bits(k.ctl).place(hm);
        hm.put16(TWO_FORM_DEBRIS_SB_TRACK_X, uint16_t(k.x));
        hm.put16(SB_TF_PART_Y, uint16_t(k.y));
        put_obj(hm, 3, 0, GameObj{}.handler(TWO_FORM_DEBRIS_STATE_PAINTER).parent(BODY));
        ASSERT_TRUE(run_obj(TWO_FORM_DEBRIS_STATE_PAINTER, EM).done());
        const uint32_t col = (uint16_t(k.x) >> 4) & 31;
        EXPECT_EQ(cells(), k.paints ? std::vector<uint32_t>{HW_PF1 + 4 * col} : std::vector<uint32_t>{});
        EXPECT_EQ(obj(EM).world_y() >> 16, k.y);
    }
}

TEST_F(TwoFormDebris, FlyingDebrisStartsOnTheEmitterAndFliesOffFasterUntilItsListEnds) {
    debris(TWO_FORM_DEBRIS_STATE_FLYING_START, 0xEBD80000);
    ASSERT_TRUE(run_obj(TWO_FORM_DEBRIS_STATE_FLYING_START, D).done());
    GameObj d = obj(D);
    EXPECT_EQ(d.handler(), TWO_FORM_DEBRIS_STATE_FLYING);
    EXPECT_EQ(d.world_x() >> 16, 120 - 21);
    EXPECT_EQ(d.world_y() >> 16, 234 - 40);
    EXPECT_EQ(d.get<uint32_t>(88), 0x10033u);
    EXPECT_EQ(d.get<uint16_t>(30), 0x0506);
    EXPECT_EQ(d.get<uint16_t>(28), 146);
    EXPECT_EQ(d.speed(), -768);
    EXPECT_EQ(d.frame(), F1);
    EXPECT_EQ(d.anim_timer(), 2);

    // 3.5 pixels on the first frame, half a pixel more each frame after;
    // drawn on every frame, the one its list ends on too, then freed.
    std::vector<int32_t> moved;
    for (int f = 0; f < 10 && !obj_is_free(hm, 5, 0); f++) {
        const int32_t before = obj(D).world_x();
        ASSERT_TRUE(run_obj(TWO_FORM_DEBRIS_STATE_FLYING, D).done());
        moved.push_back(obj(D).world_x() - before);
        EXPECT_EQ(drawn_sprites(hm).size(), size_t(f + 1));
        // The anchor's whole pixels, drawn at its depth.
        EXPECT_EQ(obj(D).pixel_x(), at_depth_one(int16_t((obj(D).world_x() >> 16) - 8), 144));
    }
    ASSERT_EQ(moved.size(), 3u) << "freed on the frame its list ends";
    EXPECT_EQ(moved[0], -0x38000);
    EXPECT_EQ(moved[1], -0x40000);
    EXPECT_EQ(moved[2], -0x48000);

    // The frame routine of the list's type shows the first frame; a type the
    // engine has no form of is left to the 68k.
    hm.poke_rom16(FLYING_ANIM, 13);
    debris(TWO_FORM_DEBRIS_STATE_FLYING_START, 0);
    EXPECT_TRUE(declined_clean(run_obj(TWO_FORM_DEBRIS_STATE_FLYING_START, D)));
    // So is a flying piece's step of such a list.
    debris(TWO_FORM_DEBRIS_STATE_FLYING, 0);
    hm.put16(D + 64, 13);
    EXPECT_TRUE(declined_clean(run_obj(TWO_FORM_DEBRIS_STATE_FLYING, D)));

    // Each other type's own routine: the fields it gives a bare record on the
    // same list and heading, from a list of unlike bytes so that a record of
    // another size or another sector count reads other values.
    struct Typed {
        uint16_t type;
        int (*routine)(native_ctx_t*, uint32_t);
    } types[] = {{1, Obj_1795F6_Tick}, {2, Obj_17960A_Tick}, {3, Obj_179572_Tick}, {5, Obj_1795A4_Tick},
                 {6, Obj_179632_Tick}, {7, Obj_179646_Tick}, {9, Obj_179600_Tick}, {10, Obj_179614_Tick}};
    for (uint32_t i = 0; i < 0x240; i++) hm.poke_rom8(FLYING_ANIM + 2 + i, uint8_t(i * 7 + 3));
    constexpr uint32_t REF = obj_addr(6, 0);
    const auto shown = [&](uint32_t o) {
        return std::vector<uint32_t>{hm.ram32(o + 16), hm.ram16(o + 62), hm.ram32(o + 58), hm.ram32(o + 44),
                                     hm.ram32(o + 48), hm.ram16(o + 20), hm.ram16(o + 24)};
    };
    std::vector<std::vector<uint32_t>> seen;
    for (const Typed& k : types) {
        SCOPED_TRACE(k.type);
        hm.poke_rom16(FLYING_ANIM, k.type);
        reset_pool();
        debris(TWO_FORM_DEBRIS_STATE_FLYING_START, 0);
        hm.put16(D + 32, 0x5A00);
        ASSERT_TRUE(run_obj(TWO_FORM_DEBRIS_STATE_FLYING_START, D).done());
        put_obj(hm, 6, 0, GameObj{}.world_x(0).world_y(0));
        hm.put16(REF + 32, 0x5A00);
        hm.put16(REF + 64, k.type);
        hm.put32(REF + 58, FLYING_ANIM + 2);
        ASSERT_GE(k.routine(&ctx, REF), 0);
        EXPECT_EQ(shown(D), shown(REF));
        EXPECT_EQ(obj(D).anim_type(), k.type);
        for (const auto& other : seen) EXPECT_NE(shown(REF), other) << "each type's fields its own";
        seen.push_back(shown(REF));
    }
}

// Its list by bit 1 of the seed word; thrown up at 512 plus a draw below
// 512 (the draw's 10-bit mask, less 512 above 512) and left at 1536: 1.75 to
// 3.75 pixels up and 6 to the left on its first frame.
TEST_F(TwoFormDebris, BouncingDebrisIsThrownUpAndToTheLeft) {
    struct Case {
        uint16_t seed, draw_seed;
        int16_t up;
    } cases[] = {{0x1234, 0x0000, -512}, {0x1236, 0x0305, -773}, {0x1234, 0x0200, -1024}};
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << hex(k.seed) << " draw " << hex(k.draw_seed));
        reset_pool();
        debris(TWO_FORM_DEBRIS_STATE_BOUNCING_START, 0xFFF80000);
        hm.put16(RAM_RNG_SEED, k.seed);
        hm.put32(SB_RNG2_SEED, uint32_t(k.draw_seed) << 16 | 0x0077);
        ASSERT_TRUE(run_obj(TWO_FORM_DEBRIS_STATE_BOUNCING_START, D).done());
        const uint16_t seed = k.seed;
        const GameObj d = obj(D);
        EXPECT_EQ(d.handler(), TWO_FORM_DEBRIS_STATE_BOUNCING);
        EXPECT_EQ(d.frame(), seed & 2 ? F2 : F1);
        EXPECT_EQ(d.get<uint16_t>(28), 0);
        EXPECT_EQ(d.speed(), -1536);
        EXPECT_EQ(d.get<int16_t>(100), 226);
        const int16_t up = d.get<int16_t>(92);
        EXPECT_EQ(up, k.up);
        ASSERT_TRUE(run_obj(TWO_FORM_DEBRIS_STATE_BOUNCING, D).done());
        const GameObj e = obj(D);
        EXPECT_EQ(e.world_x(), fixed(120 - 1 - 6));
        EXPECT_EQ(e.world_y(), fixed(226) + ((up + 64) >> 6) * 0x4000);
        EXPECT_EQ(e.get<int16_t>(92), up + 64);
        EXPECT_EQ(drawn_sprites(hm).size(), 1u);
        EXPECT_EQ(e.pixel_x(), at_depth_one(120 - 1 - 6 - 8, 144));
    }
}

// Left of x -99 it is gone; back on its floor it breaks, or with the vortex
// up takes one of four frames by the seed word and goes to the vortex.
TEST_F(TwoFormDebris, BouncingDebrisEndsOffTheLeftOrWhereItLands) {
    struct Case {
        int16_t x, y, speed_y;
        uint8_t bomb;
        uint16_t seed;
        bool freed, vortex;
        uint32_t frame;
        int16_t floor = 200;  // y and floor compare signed
    } cases[] = {
        {-97, 150, 0, 0, 0, false, false, F1}, {-98, 150, 0, 0, 0, true, false, 0},
        {50, -5, 0, 0, 0, false, false, F1},   {50, -5, 0, 0, 0, true, false, 0, -10},
        {50, 199, 0, 0, 0, false, false, F1},  {50, 200, -64, 0, 0, false, false, F1},
        {50, 200, 0, 0, 0, true, false, 0},    {50, 200, 0, 2, 0x0003, false, true, TWO_FORM_DEBRIS_ROM_LANDED_FRAMES + 0x100 + 8 * 1},
        {50, 200, 0, 2, 0x0006, false, true, TWO_FORM_DEBRIS_ROM_LANDED_FRAMES + 0x100 + 8 * 3},
        {50, 200, 0, 2, 0x000B, false, true, TWO_FORM_DEBRIS_ROM_LANDED_FRAMES + 0x100 + 8 * 1},  // 0x16: bit 4 is not the mask's
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.x << "," << k.y << " bomb " << int(k.bomb));
        reset_pool();
        GameObj d = GameObj{}.handler(TWO_FORM_DEBRIS_STATE_BOUNCING).parent(EM).world_x(fixed(k.x)).world_y(fixed(k.y)).speed(0);
        d.frame(F1).anim_list(LIST_HOLD + 2).anim_timer(50).anim_type(0);
        d.put<int16_t>(92, int16_t(k.speed_y - 64));
        d.put<int16_t>(100, k.floor);
        put_obj(hm, 5, 0, d);
        hm.put16(D + 66, uint16_t(-384));  // 1.5 pixels left
        hm.put8(RAM_BOMB_STATE, k.bomb);
        hm.put16(RAM_RNG_SEED, k.seed);
        ASSERT_TRUE(run_obj(TWO_FORM_DEBRIS_STATE_BOUNCING, D).done());
        EXPECT_EQ(obj_is_free(hm, 5, 0), k.freed);
        if (k.freed) continue;
        const uint32_t h = obj(D).handler();
        if (k.vortex) {
            EXPECT_TRUE(h == COLL_STATE_VORTEX || h == COLL_STATE_VORTEX_END) << hex(h);
            EXPECT_EQ(obj(D).frame(), k.frame);
        } else {
            EXPECT_EQ(h, TWO_FORM_DEBRIS_STATE_BOUNCING);
            EXPECT_EQ(drawn_sprites(hm).size(), 1u);
        }
    }
}

}  // namespace
