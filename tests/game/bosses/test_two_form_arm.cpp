// The two-form boss's arm through its rows: the root that spawns and joins
// five links, bends them with a damped drive and hangs them one after the
// other, and the links as shields that wobble and spark.
#include <array>
#include <vector>

#include "game/bosses/scripted/chain_boss.h"
#include "game/bosses/scripted/obj_184A10.h"
#include "game/bosses/scripted/obj_186326.h"
#include "game/bosses/scripted/obj_19090C.h"
#include "game/core/boss_blocks.h"
#include "game/core/obj_anim.h"
#include "game/core/ram.h"
#include "tests/game/bosses/script_enemy_fixture.h"

namespace {

using namespace script_enemy_fx;

constexpr uint32_t LINKS_ROM = 0x18652E;

constexpr uint32_t BODY = PARENT;         // anchor (100, 50)
constexpr uint32_t R = obj_addr(3, 0);    // the root
// The links as the root's start spawns them: L4 first.
constexpr uint32_t L(uint32_t n) { return obj_addr(3, 5 - n); }

class TwoFormArm : public ScriptEnemyTest {
protected:
    TwoFormArm() {
        // Link n: a held list, box, distance 20 + n, fixed angle 0x10 n, pose 0x40 + n, alternate pose 0x80 + n.
        for (uint32_t n = 0; n < 5; n++) {
            const uint32_t rec = LINKS_ROM + 16 * n;
            hm.poke_rom32(rec, LIST_HOLD);
            hm.poke_rom32(rec + 4, 0xFFF80009 + n);
            hm.poke_rom32(rec + 8, 0xFFF6000B + 0x10000 * n);
            hm.poke_rom_bytes(rec + 12, {uint8_t(20 + n), uint8_t(0x10 * n), uint8_t(0x40 + n), uint8_t(0x80 + n)});
        }
        for (uint32_t k = 0; k < 8; k++) {
            hm.poke_rom16(CB_CHAIN_ROM_WOBBLE + 4 * k, uint16_t(k + 1));
            hm.poke_rom16(CB_CHAIN_ROM_WOBBLE + 4 * k + 2, uint16_t(-int(10 * (k + 1))));
        }
        body();
    }
    void body() {
        put_obj(hm, 2, 0,
                GameObj{}.handler(0x184D6C).world_x(fixed(100)).world_y(fixed(50)).zoom_y(0x12).zoom_x(0x34));
        block().phase(2).body_colour(0x1E).place(hm);
    }
    // The root and its links joined as the start joins them, all straight.
    void chain() {
        GameObj root = GameObj{}.handler(TWO_FORM_ARM_STATE_ROOT).parent(BODY).rel_x(60).rel_y(17).world_x(0).world_y(0);
        for (const uint32_t off : {92u, 94u, 96u}) root.put<uint16_t>(off, 0);
        put_obj(hm, 3, 0, root);
        hm.put16(R + 66, 0x4000);
        for (uint32_t n = 0; n < 5; n++) {
            GameObj l = GameObj{}.handler(TWO_FORM_ARM_STATE_LINK).parent(R).frame(F1).anim_list(LIST_HOLD + 2).anim_timer(50).anim_type(0);
            l.put<uint8_t>(34, uint8_t(n));
            l.put<uint8_t>(66, uint8_t(20 + n));
            l.put<uint8_t>(92, uint8_t(0x10 * n));
            l.put<uint8_t>(94, uint8_t(0x40 + n));
            l.put<uint8_t>(12, uint8_t(0x80 + n));
            l.put<uint16_t>(96, 0);
            l.hit_by(0);
            l.put<uint32_t>(98, n == 0 ? R : L(n - 1));
            l.put<uint32_t>(102, n == 4 ? R : L(n + 1));
            put_obj(hm, 3, 5 - n, l);
        }
        hm.put32(R + 98, L(4));
        hm.put32(R + 102, L(0));
    }
    std::array<uint16_t, 5> bends() const {
        std::array<uint16_t, 5> b{};
        for (uint32_t n = 0; n < 5; n++) b[n] = hm.ram16(L(n) + 96);
        return b;
    }
};

TEST_F(TwoFormArm, TheRootSpawnsFiveLinksAndJoinsThemInARingBothWays) {
    put_obj(hm, 3, 0, GameObj{}.handler(TWO_FORM_PART_186326).parent(BODY).rel_x(5).speed(0x1234));
    hm.put16(R + 96, 0x7777);
    ASSERT_TRUE(run_obj(TWO_FORM_PART_186326, R).done());
    const std::vector<uint32_t> links = live(3, 2, TWO_FORM_ARM_STATE_LINK_START);
    ASSERT_EQ(links.size(), 5u);
    for (uint32_t n = 0; n < 5; n++) {
        SCOPED_TRACE(n);
        EXPECT_EQ(links[4 - n], L(n));
        EXPECT_EQ(obj(L(n)).param(), 0xFFFF0000 | n);
        EXPECT_EQ(obj(L(n)).parent(), R);
        EXPECT_EQ(obj(L(n)).get<uint32_t>(98), n == 0 ? R : L(n - 1)) << "forward: root, L4 ... L0, root";
        EXPECT_EQ(obj(L(n)).get<uint32_t>(102), n == 4 ? R : L(n + 1)) << "placing: root, L0 ... L4, root";
    }
    const GameObj r = obj(R);
    EXPECT_EQ(r.get<uint32_t>(98), L(4));
    EXPECT_EQ(r.get<uint32_t>(102), L(0));
    EXPECT_EQ(r.rel_x(), 60);
    EXPECT_EQ(r.rel_y(), 17);
    EXPECT_EQ(r.get<uint16_t>(66), 0x4000);
    EXPECT_EQ(r.get<uint16_t>(92) | r.get<uint16_t>(94) | r.get<uint16_t>(96), 0);
    EXPECT_EQ(r.handler(), TWO_FORM_ARM_STATE_ROOT);

    // The links' groups are 3 and 4: with two records left in 3, the last three links go to 4.
    reset_pool();
    fill_group(3);
    obj_set_free(hm, 3, OBJ_SLOTS - 2, true);
    obj_set_free(hm, 3, OBJ_SLOTS - 1, true);
    put_obj(hm, 3, 0, GameObj{}.handler(TWO_FORM_PART_186326).parent(BODY).rel_x(5).speed(0x1234));
    ASSERT_TRUE(run_obj(TWO_FORM_PART_186326, R).done());
    EXPECT_EQ(live(3, 1, TWO_FORM_ARM_STATE_LINK_START).size(), 2u);
    EXPECT_EQ(live(4, 1, TWO_FORM_ARM_STATE_LINK_START).size(), 3u);
    EXPECT_TRUE(group_empty(5));
}

TEST_F(TwoFormArm, ALinkStartsFromItsRecordAsAShield) {
    put_obj(hm, 3, 1, GameObj{}.handler(TWO_FORM_ARM_STATE_LINK_START).parent(R).param(0xFFFF0003).flip(5).hit_by(2));
    hm.put16(L(4) + 96, 0x5555);
    ASSERT_TRUE(run_obj(TWO_FORM_ARM_STATE_LINK_START, L(4)).done());
    const GameObj l = obj(L(4));
    EXPECT_EQ(l.handler(), TWO_FORM_ARM_STATE_LINK);
    EXPECT_EQ(l.get<uint8_t>(34), 3);
    EXPECT_EQ(l.frame(), F1);
    EXPECT_EQ(l.get<uint32_t>(44), 0xFFF8000Cu);
    EXPECT_EQ(l.get<uint32_t>(48), 0xFFF9000Bu);
    EXPECT_EQ(l.get<uint16_t>(66), 23 << 8);
    EXPECT_EQ(l.get<uint16_t>(92), 0x30 << 8);
    EXPECT_EQ(l.get<uint16_t>(94), 0x43 << 8);
    EXPECT_EQ(l.get<uint16_t>(96), 0);
    EXPECT_EQ(l.get<uint8_t>(12), 0x83);
    EXPECT_EQ(l.get<uint16_t>(28), 0);
    EXPECT_EQ(l.coll_flags(), 26);
    EXPECT_EQ(l.hit_by(), 0);
    EXPECT_EQ(l.hp(), 0x10000);
    EXPECT_EQ(l.attack(), 0x10000);
    hm.poke_rom32(LINKS_ROM + 16 * 3, LIST_ODD);
    put_obj(hm, 3, 1, GameObj{}.handler(TWO_FORM_ARM_STATE_LINK_START).parent(R).param(3));
    EXPECT_TRUE(declined_clean(run_obj(TWO_FORM_ARM_STATE_LINK_START, L(4))));
}

// The drive fed in at the tip (L4) runs down to L0 along +98, shifted right
// 3 bits from link to link; a bend that would end more than 4096 from the
// next keeps its value, one whose high byte comes out 0xFF snaps to 0.
TEST_F(TwoFormArm, TheRootBendsTheChainFromTheTip) {
    struct Case {
        const char* what;
        uint8_t dir, ext;
        int16_t step, pin;
        std::array<int16_t, 5> before;  // L0..L4
        std::array<int16_t, 5> after;
        int16_t step_after;
    } cases[] = {
        {"driven one way", 0x80, 0x80, 0, 0, {0, 0, 0, 0, 0}, {0, 1, 8, 64, 512}, 512},
        {"pinned at 3", 0x80, 0x80, 0, 3, {0, 0, 0, 0, 0}, {0, 0, 0, 64, 512}, 512},
        {"driven the other way", 0x01, 0x80, 0, 0, {0, 0, 0, 0, 0}, {0, 0, 0, 0, -512}, 512},
        {"out of reach", 0x80, 0x80, 0, 0, {0, 0, 0, -4000, 0}, {0, 0, -438, -3500, 0}, 512},
        {"straightening from bit 7", 0, 0, 512, 0, {0, 0, 0, 0, -32768}, {0, 0, -512, -4096, -32768}, 64},
        {"straightening the other way", 0, 0, 512, 0, {0, 0, 0, 0, 256}, {0, 0, 3, 24, 192}, 64},
        {"straight", 0, 0, 512, 0, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, 64},
        {"nothing to bend", 0x80, 0x80, 77, 5, {1, 2, 3, 4, 5}, {1, 2, 3, 4, 5}, 77},
        // Seven links along the ring: L4..L0, the root (straight, it pulls
        // the impulse back by (0 - 512) >> 3), then L4 a second time.
        {"pinned below the head", 0x80, 0x80, 0, -2, {0, 0, 0, 0, 0}, {0, 1, 8, 64, 448}, 512},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        reset_pool();
        body();
        chain();
        for (uint32_t n = 0; n < 5; n++) hm.put16(L(n) + 96, uint16_t(k.before[n]));
        hm.put8(CB_BEND_DIR, k.dir);
        hm.put8(SB_FLAGS_EXT, k.ext);
        hm.put16(CB_BEND_STEP, uint16_t(k.step));
        hm.put16(CB_PIN_INDEX, uint16_t(k.pin));
        hm.put16(CB_LAST_LINK, 9);
        ASSERT_TRUE(run_obj(TWO_FORM_ARM_STATE_ROOT, R).done());
        std::array<uint16_t, 5> want{};
        for (uint32_t n = 0; n < 5; n++) want[n] = uint16_t(k.after[n]);
        EXPECT_EQ(bends(), want);
        EXPECT_EQ(int16_t(hm.ram16(CB_BEND_STEP)), k.step_after);
        EXPECT_EQ(hm.ram16(CB_LAST_LINK), 4);
        EXPECT_EQ(hm.ram16(CB_BEND_FULL), 512);
        EXPECT_EQ(hm.ram16(CB_BEND_SHIFT), 3);
    }
    // The walk round the ring goes up to 256 links (here a straight chain
    // with no drive, which it leaves straight); a longer one is left to the 68k.
    for (const int16_t pin : {-251, -252}) {
        SCOPED_TRACE(pin);
        reset_pool();
        body();
        chain();
        hm.put8(CB_BEND_DIR, 0);
        hm.put8(SB_FLAGS_EXT, 0);
        hm.put16(CB_BEND_STEP, 0);
        hm.put16(CB_PIN_INDEX, uint16_t(pin));
        const RowResult r = run_obj(TWO_FORM_ARM_STATE_ROOT, R);
        if (pin == -251) {
            ASSERT_TRUE(r.done());
            EXPECT_EQ(bends(), (std::array<uint16_t, 5>{}));
            EXPECT_EQ(obj(R).handler(), TWO_FORM_ARM_STATE_ROOT);
        } else {
            EXPECT_TRUE(declined_clean(r));
        }
    }
}

TEST_F(TwoFormArm, WithoutADriveTheBendStepDiesAwayByEighths) {
    chain();
    hm.put16(CB_BEND_STEP, 512);
    std::vector<int16_t> steps;
    for (int f = 0; f < 4; f++) {
        ASSERT_TRUE(run_obj(TWO_FORM_ARM_STATE_ROOT, R).done());
        steps.push_back(int16_t(hm.ram16(CB_BEND_STEP)));
    }
    EXPECT_EQ(steps, (std::vector<int16_t>{64, 8, 1, 0}));
}

// The root rides on the body at (60, 17), or (43, 30) once the form changes;
// each link hangs at the previous one's distance along the sum of its bend,
// pose and fixed angle, and faces its bend plus pose.
TEST_F(TwoFormArm, TheRootHangsTheLinksOneAfterAnother) {
    for (const uint8_t ctl : {0x00, 0x02}) {
        SCOPED_TRACE(int(ctl));
        reset_pool();
        body();
        block().phase(2).ctl_bits(ctl).place(hm);
        hm.put32(BODY + 88, 0x00ABCD00);
        chain();
        hm.put16(R + 94, 0x2000);
        hm.put16(R + 92, 0x0100);
        hm.put16(R + 96, 0x0300);
        hm.put16(L(2) + 96, 0x0500);
        hm.put16(CB_PIN_INDEX, 5);  // no bend this frame
        hm.put32(R, 0);             // the state writes itself back
        ASSERT_TRUE(run_obj(TWO_FORM_ARM_STATE_ROOT, R).done());
        const GameObj r = obj(R);
        EXPECT_EQ(r.handler(), TWO_FORM_ARM_STATE_ROOT);
        const int16_t rx = ctl ? 143 : 160, ry = ctl ? 80 : 67;
        EXPECT_EQ(r.world_x(), fixed(rx));
        EXPECT_EQ(r.world_y(), fixed(ry));
        EXPECT_EQ(r.pixel_x(), rx);
        EXPECT_EQ(r.get<uint16_t>(30), 0x1234);
        EXPECT_EQ(r.get<uint32_t>(88), 0x00ABCD00u);
        EXPECT_EQ(r.angle() >> 8, 0x23);
        int32_t x = fixed(rx), y = fixed(ry);
        uint32_t len = 64, w = 0x24;
        for (uint32_t n = 0; n < 5; n++) {
            SCOPED_TRACE(n);
            x += int32_t(len) * sin_entry((w + 64) & 0xFF);
            y += int32_t(len) * sin_entry(w & 0xFF);
            const GameObj l = obj(L(n));
            EXPECT_EQ(l.world_x(), x);
            EXPECT_EQ(l.world_y(), y);
            const uint32_t bend = n == 2 ? 5 : 0;
            EXPECT_EQ(l.angle() >> 8, (bend + 0x40 + n) & 0xFF);
            len = 20 + n;
            w = (bend + 0x40 + n + 0x10 * n) & 0xFF;
        }
    }
    // At phase -1 the root only frees itself: no placing, no bend, no block word.
    reset_pool();
    body();
    block().phase(-1).ctl_bits(0x02).place(hm);
    chain();
    hm.put16(CB_PIN_INDEX, 0);
    hm.put16(CB_BEND_STEP, 512);
    const RowResult r = run_obj(TWO_FORM_ARM_STATE_ROOT, R);
    ASSERT_TRUE(r.done());
    EXPECT_TRUE(obj_is_free(hm, 3, 0));
    EXPECT_TRUE(writes_only(r, {{OBJ_FREE_BITS, OBJ_FREE_BITS + 4 * OBJ_GROUPS - 1}}));
}

// A link: freed with the boss; registered unless a scripted phase runs;
// wobbling by the table row ((frame >> 3) + n) AND 7 unless the form change
// holds it in its alternate pose; the root's depth and zoom; the body's colour.
TEST_F(TwoFormArm, ALinkWobblesRegistersAndTakesItsAlternatePose) {
    struct Case {
        uint16_t frame;
        uint8_t ctl;
        int row;  // -1: no wobble
    } cases[] = {{0, 0, 2}, {7, 0, 2}, {8, 0, 3}, {48, 0, 0}, {63, 0, 1}, {8, 0x02, -1}, {8, 0x01, 3}};
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "frame " << k.frame << " ctl " << int(k.ctl));
        reset_pool();
        body();
        chain();
        block().phase(2).body_colour(0x1E).ctl_bits(k.ctl).place(hm);
        hm.put32(L(2) + 80, uint32_t(fixed(150)));
        hm.put32(L(2) + 84, uint32_t(fixed(90)));
        hm.put16(R + 30, 0x0506);
        hm.put32(R + 88, 0x00000007);
        hm.put16(RAM_GAME_FRAME, k.frame);
        ASSERT_TRUE(run_obj(TWO_FORM_ARM_STATE_LINK, L(2)).done());
        const GameObj l = obj(L(2));
        EXPECT_EQ(l.handler(), TWO_FORM_ARM_STATE_LINK);
        const int dx = k.row < 0 ? 0 : k.row + 1, dy = k.row < 0 ? 0 : -10 * (k.row + 1);
        EXPECT_EQ(l.pixel_x(), 150 - 8 + dx);
        EXPECT_EQ(l.pixel_y(), 90 - 8 + dy);
        EXPECT_EQ(l.get<uint8_t>(94), k.ctl & 0x02 ? 0x82 : 0x42);
        EXPECT_EQ(l.get<uint16_t>(30), 0x0506);
        EXPECT_EQ(l.get<uint32_t>(88), 7u);
        EXPECT_EQ(l.colour(), 0x1E);
        EXPECT_EQ(targets(), k.ctl & 0x01 ? 0u : 1u);
        EXPECT_EQ(hazards(), k.ctl & 0x01 ? 0u : 1u);
        EXPECT_EQ(drawn_sprites(hm).size(), 1u);
    }
    block().phase(-1).place(hm);
    ASSERT_TRUE(run_obj(TWO_FORM_ARM_STATE_LINK, L(2)).done());
    EXPECT_TRUE(obj_is_free(hm, 3, 3));
}

// A hit link throws a spark (group 11) when the ranged generator draws 0 of
// -5..5; without a hit the generator is not touched.
TEST_F(TwoFormArm, AHitLinkThrowsASparkOnADrawOfZero) {
    for (const int32_t draw : {-1, 0, 1, -5, 5}) {
        SCOPED_TRACE(draw);
        reset_pool();
        body();
        chain();
        const uint32_t seed = ranged_seed(5, draw);
        hm.put32(SB_RNG2_SEED, seed);
        hm.put8(L(1) + 53, 1);
        ASSERT_TRUE(run_obj(TWO_FORM_ARM_STATE_LINK, L(1)).done());
        EXPECT_EQ(hm.ram32(SB_RNG2_SEED), step_ranged(seed));
        const std::vector<uint32_t> s = live(11, 1, OBJ_STATE_SPARK);
        ASSERT_EQ(s.size(), draw == 0 ? 1u : 0u);
        if (!s.empty()) {
            EXPECT_EQ(obj(s[0]).param(), 0u);
            EXPECT_EQ(obj(s[0]).parent(), L(1));
        }
        EXPECT_EQ(obj(L(1)).hit_by(), 0);
    }
    reset_pool();
    body();
    chain();
    hm.put32(SB_RNG2_SEED, ranged_seed(5, 0));
    const uint32_t untouched = hm.ram32(SB_RNG2_SEED);
    ASSERT_TRUE(run_obj(TWO_FORM_ARM_STATE_LINK, L(1)).done());
    EXPECT_EQ(hm.ram32(SB_RNG2_SEED), untouched);
    EXPECT_TRUE(live(11, 1, OBJ_STATE_SPARK).empty());

    // Group 11 is the pool's last: with it full there is no spark, and the
    // word after its free bits is not searched.
    reset_pool();
    body();
    chain();
    fill_group(11);
    hm.put32(OBJ_RUN_BITS, 0xFFFFFFFF);
    hm.put32(SB_RNG2_SEED, ranged_seed(5, 0));
    hm.put8(L(1) + 53, 1);
    ASSERT_TRUE(run_obj(TWO_FORM_ARM_STATE_LINK, L(1)).done());
    EXPECT_EQ(hm.ram32(OBJ_RUN_BITS), 0xFFFFFFFFu);
}

}  // namespace
