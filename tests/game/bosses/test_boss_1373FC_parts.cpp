// The body parts of the boss 0x1373FC through their two rows: the start
// from the ROM record, the damage rule, the dispatch and its decline, the
// alive and destroyed paths, and each part type's step with the phase
// chain that ties them together.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "game/bosses/hand_coded_1/hand_boss.h"
#include "game/bosses/hand_coded_2/fn_1387B2.h"
#include "game/core/collision.h"
#include "game/core/hw.h"
#include "game/core/obj_pool.h"
#include "game/core/sounds.h"
#include "game/objects/obj_13E4EE.h"
#include "tests/game/bosses/boss_1373FC_fixture.h"
#include "tests/support/game_views.h"

namespace {

using namespace tq_test;

// The handler each part is placed with. One step of it loads the record and switches the part to
// BODY_PART_STATE, whose own steps then act by the type.
constexpr uint32_t START = 0x1387B2;
constexpr uint32_t VENT = 0x1388A0;
// Types are told apart by an address held in the record's kind field, so the same constants serve
// as arguments to part() and as case labels in the tables below.
constexpr uint32_t ROTOR = 0x1392FE, PINCER = 0x13942C, ARM = 0x139564, HATCH = 0x139DE8;
// Handler of the objects both wings throw; the tests count the volleys by looking for live objects
// that carry it.
constexpr uint32_t MINE = 0x13C2A8;

// REC is where part() writes its record in ROM. The start leaves the part's param 12 bytes into
// it, at 0x1A400C.
constexpr uint32_t REC = 0x1A4000, WRECK_FRAME = 0x1A3000;
constexpr int16_t OFF_X = 30, OFF_Y = -12;  // the part at (150, 88) from the anchor (120, 100)
constexpr uint16_t POINTS = 700;

// Fixed frames drawn by the types, each a one-tile frame whose tile is its
// address's low word; the ROM frame tables point at frames of their own.
constexpr uint32_t VENT_REST = 0x03B30C, VENT_OPEN = 0x03B514, VENT_GLOW = 0x03B5E4, HATCH_FRAME = 0x03BF30;
// The first is drawn by both wings, the second by the pincer beneath its jaws.
constexpr uint32_t WING_MOUNT = 0x03B80C, PINCER_BASE = 0x03BBE8;
constexpr uint32_t ARM_BASE = 0x03BC8C, ARM_EMPTY = 0x03BC80, ARM_FULL = 0x03BC44;
// In the order of the types array in EachArmourPlateFallsAtItsPhase: entry i is the frame of plate
// i, so both lists have to be reordered together.
constexpr uint32_t ARMOUR_FRAMES[] = {0x03BD8C, 0x03BDE0, 0x03BE34, 0x03BE88, 0x03BEDC};
// Two animation lists read by the steps. An entry is a duration word followed by a long, six bytes
// in all, and 0xFFFF ends the list. In the vent's list a duration of 0 is a bare two-byte fragment
// marker with no long after it.
constexpr uint32_t VENT_LIST = 0x138952, PINCER_LIST = 0x13953E;
// Bases 0x100 apart with entries every 8 bytes: the eight wing frames end at 0x1A5040, well short
// of the rotor's at 0x1A5100. The low words therefore stay distinct, and a drawn tile names both
// its table and its index.
constexpr uint32_t WING_FRAMES = 0x1A5000, ROTOR_FRAMES = 0x1A5100, GROWING_FRAMES = 0x1A5200, VENT_A = 0x1A5300;
// Keeps the low 16 bits, so 0x03B30C gives tile 0xB30C. Frames whose low words were equal could
// not be told apart in a sprite check.
constexpr uint16_t tile_of(uint32_t frame) { return uint16_t(frame); }

// The part lives in group 4 and its hitter in group 7, outside the groups 5, 6 and 9 to 11 that
// the parts spawn into, so neither takes a slot from a volley under test.
constexpr uint32_t PART = obj_addr(4, 0), SHOT_OBJ = obj_addr(7, 0);

// Fixture for one part at a time in slot PART. A test sets the phase, starts the part with part(),
// optionally prepares a hit() or command bits, and runs frame(); it then reads the object, the
// spawned objects, the sprites and the sounds.
class Boss1373FCParts : public B1373FCTest {
protected:
    // Gives the frames and tables used here known one-tile contents before a part steps, so that
    // each sprite can be identified by its tile alone.
    Boss1373FCParts() {
        // Commands are set up for the shifted codes alone, which is why the expected sounds below
        // all carry SOUND_ALT_SHIFT.
        put_sound_commands(hm, {SOUND_LAUNCH + SOUND_ALT_SHIFT, SOUND_EXPLOSION + SOUND_ALT_SHIFT,
                                SOUND_BEAM + SOUND_ALT_SHIFT, SOUND_VOLLEY + SOUND_ALT_SHIFT});
        // Sounds are heard from the alternative set: each code + 83.
        hm.put8(RAM_SND_ALT, 1);
        // Every frame gets its own low word as tile. A test that spoils one of them must put it
        // back if a later case in the same test draws it.
        for (uint32_t f : {VENT_REST, VENT_OPEN, VENT_GLOW, HATCH_FRAME, WING_MOUNT, PINCER_BASE, BODY_PART_PINCER_JAW, ARM_BASE,
                           ARM_EMPTY, ARM_FULL, WRECK_FRAME, VENT_A})
            put_tile_frame(hm, f, tile_of(f));
        for (uint32_t f : ARMOUR_FRAMES) put_tile_frame(hm, f, tile_of(f));
        // The table holds pointers, so both the frame and its table entry are written. Entry i
        // points at WING_FRAMES + 8 * i, which lets a test recover the flap's index by subtracting
        // the base and dividing by 8.
        for (uint32_t i = 0; i < 8; i++) {
            put_tile_frame(hm, WING_FRAMES + 8 * i, tile_of(WING_FRAMES + 8 * i));
            hm.poke_rom32(BODY_PART_WING_FRAMES + 4 * i, WING_FRAMES + 8 * i);
        }
        // Four frames are enough for both tables: the rotor's angle wraps at 0x400 and takes its
        // index from the high byte, giving 0 to 3, and a growing arm segment is expected to show
        // frames 0 to 3.
        for (uint32_t i = 0; i < 4; i++) {
            put_tile_frame(hm, ROTOR_FRAMES + 8 * i, tile_of(ROTOR_FRAMES + 8 * i));
            hm.poke_rom32(BODY_PART_ROTOR_FRAMES + 4 * i, ROTOR_FRAMES + 8 * i);
            put_tile_frame(hm, GROWING_FRAMES + 8 * i, tile_of(GROWING_FRAMES + 8 * i));
            hm.poke_rom32(BODY_PART_ARM_GROWING + 4 * i, GROWING_FRAMES + 8 * i);
        }
    }

    // A part of `type` started through the start row.
    uint32_t part(uint32_t type, uint16_t hp = 5, BossPartRec rec = {}) {
        // These six fields overwrite whatever the caller's rec held, so of the fields the record
        // test sets, a rec argument can change just the box edges.
        rec.x = OFF_X;
        rec.y = OFF_Y;
        rec.hp = hp;
        rec.score = POINTS;
        rec.kind = type;
        rec.wreck = WRECK_FRAME;
        put_boss_part_rec(hm, REC, rec);
        // The parent is the boss object at END_CHECK, whose death flag also ends the part. The
        // slot is written outright, so a test may call this again for the same slot, usually after
        // emptying the pool.
        put_obj(hm, 4, 0, GameObj{}.handler(START).parent(END_CHECK).param(REC));
        // This single step is the start alone. The type's own first step comes with the next
        // frame(), so command bits, phase and object fields written after part() are still in time
        // for it.
        EXPECT_TRUE(step(PART).done());
        return PART;
    }
    // A hit this frame: the collision pass took `damage` from +36, the
    // hitter a shot of `kind` of player 1 (hit_by 1) or a ship (hit_by 2).
    void hit(int32_t damage, uint8_t kind = 0, uint8_t hit_by = 1) {
        // The shot's kind travels in its player_index byte, and its parent is the record of player
        // 1, which is where a destroyed part's points are paid.
        put_obj(hm, 7, 0, GameObj{}.handler(0x0C0000).parent(PLAYER_RECS[1]).player_index(kind));
        // Damage is not stored anywhere: the part finds it as the difference between +68, the hit
        // points after its last frame, and +36. Five points hit for 5.0 therefore leave +36 at 0,
        // and a negative damage raises +36 above +68, as a heal.
        hm.put32(PART + 36, hm.ram32(PART + 68) - uint32_t(damage));
        // +53 tells the part that it was hit and by what, and it also starts the flash. Several
        // tests write this byte alone to get a flash without any damage.
        hm.put8(PART + 53, hit_by);
        // The part reaches the shot through this pointer, both for its kind in the damage rule and
        // for the player to pay.
        hm.put32(PART + 54, SHOT_OBJ);
    }
    // Runs one step of whatever handler the part now has. After a break this is the wreck state
    // or, with the death flag set, the step that frees the slot.
    RowResult frame() { return step(PART); }
    // The phase is one word shared by all the parts: each break moves it on and each part compares
    // it with its own gate. It is stored as 16 bits but read back signed, so tests can write
    // negative phases.
    void phase(int16_t p) const { hm.put16(B1373FC_PHASE, uint16_t(p)); }
    int16_t phase() const { return s16(B1373FC_PHASE); }
    void frame_no(uint16_t f) const { hm.put16(RAM_GAME_FRAME, f); }
    // Collects the params of the live objects with the given handler. Expected lists are compared
    // element by element, so they must follow the order in which the objects were spawned.
    std::vector<uint32_t> params(uint32_t first_group, uint32_t groups, uint32_t state) const {
        std::vector<uint32_t> out;
        for (uint32_t o : live(first_group, groups, state)) out.push_back(obj(o).param());
        return out;
    }
    // Tiles in drawing order, one per sprite, so a comparison checks the order as well as the
    // choice of frames.
    std::vector<uint16_t> tiles() const {
        std::vector<uint16_t> out;
        for (const SpriteDrawn& s : drawn_sprites(hm)) out.push_back(s.tile);
        return out;
    }
    // Rewinds the sprite pointer and empties both collision lists, as happens between real frames.
    // Without it the sprites and list entries of earlier steps would still be there and the exact
    // comparisons would fail.
    void new_frame() const {
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        put_coll_list(hm, COLL_TARGETS, {});
        put_coll_list(hm, COLL_HAZARDS, {});
    }
};

// ---- start, damage rule and dispatch ----------------------------------------------------------------

TEST_F(Boss1373FCParts, TheStartFillsThePartFromItsRecord) {
    // Values picked to show how each field is widened: negative and positive edges for the sign,
    // 300 for a position that needs more than a byte, and 0x8123 hit points, whose top bit is set
    // and must land unchanged in the high word.
    put_boss_part_rec(hm, REC, BossPartRec{.x = -7, .y = 300, .left = -100, .top = -3, .right = 20, .bottom = 127,
                                           .hp = 0x8123, .score = 4321, .kind = VENT, .wreck = WRECK_FRAME});
    // Fields start with leftovers that the start has to overwrite. Coll flags of 0x41 must come
    // out as 0x14, which shows that the old bits are dropped rather than combined with the new
    // ones.
    put_obj(hm, 4, 0, GameObj{}.handler(START).parent(END_CHECK).param(REC).coll_flags(0x41).flip(3).hp(0x12345)
                          .base_colour(9));
    // More leftovers: the draw offsets at +84, the timer word at +34 and the death flag at +89. A
    // death flag left set would free the part on its first real step.
    hm.put32(PART + 84, 0x11112222);
    hm.put16(PART + 34, 0x5555);
    hm.put8(PART + 89, 0xFF);
    const RowResult r = run(START, PART);
    ASSERT_TRUE(r.done());
    const GameObj o = obj(PART);
    EXPECT_EQ(o.handler(), BODY_PART_STATE);
    EXPECT_EQ(s16(PART + 80), -7);
    EXPECT_EQ(s16(PART + 82), 300);
    EXPECT_EQ(hm.ram32(PART + 84), 0u);
    EXPECT_EQ(o.box_left(), -100);
    EXPECT_EQ(o.box_top(), -3);
    EXPECT_EQ(o.box_right(), 20);
    EXPECT_EQ(o.box_bottom(), 127);
    EXPECT_EQ(uint32_t(o.hp()), 0x81230000u);
    // +68 must start equal to +36. Otherwise the first frame would take the difference between
    // them for damage.
    EXPECT_EQ(hm.ram32(PART + 68), 0x81230000u);
    EXPECT_EQ(o.attack(), fix(1));
    EXPECT_EQ(o.behaviour_timer(), 4321) << "+76, the points";
    EXPECT_EQ(o.param(), REC + 12);
    EXPECT_EQ(o.coll_flags(), 0x14) << "cleared, then bomb-while-triggered and preferred target";
    EXPECT_EQ(o.flip(), 0);
    EXPECT_EQ(o.base_colour(), 0);
    EXPECT_EQ(hm.ram16(PART + 34), 0);
    EXPECT_EQ(hm.ram8(PART + 89), 0);
    // The start may write within its own object and nowhere else.
    EXPECT_TRUE(writes_only(r, {{PART, PART + OBJ_SIZE - 1}}));
}

// A shot loses one halving per 50 pixels of box width plus one, the count
// taken modulo 64, for every kind but 0 (and 4, the bomb bit); kinds other
// than 1 (and 5) are halved once more; a ship or a bomb counts in full, and
// a negative width skips only the width's halvings.
TEST_F(Boss1373FCParts, TheDamageRuleReducesShotsByTheBoxWidthAndTheShotKind) {
    // Damage and taken are 16.16 values. For the first row 100 / 50 + 1 gives 3 halvings, and
    // 0x40000 (4.0) becomes 0x8000 (0.5); kind 2 adds one more, giving 0x4000. The halvings are
    // arithmetic shifts, so a tiny negative value settles at -1 and not at 0.
    struct Case {
        const char* what;
        int16_t left, right;
        uint8_t kind, hit_by;
        int32_t damage, taken;
    } cases[] = {
        {"kind 1, 100 wide: 3 halvings", -50, 50, 1, 1, 0x40000, 0x8000},
        {"kind 2, 100 wide: 4", -50, 50, 2, 1, 0x40000, 0x4000},
        {"kind 5 as kind 1", -50, 50, 5, 1, 0x40000, 0x8000},
        {"kind 6 as kind 2", -50, 50, 6, 1, 0x40000, 0x4000},
        {"kind 0 in full", -50, 50, 0, 1, 0x40000, 0x40000},
        {"kind 4 in full", -50, 50, 4, 1, 0x40000, 0x40000},
        {"a ship in full", -50, 50, 2, 2, 0x40000, 0x40000},
        {"49 wide: 1 halving", 0, 49, 1, 1, 0x40000, 0x20000},
        {"50 wide: 2", 0, 50, 1, 1, 0x40000, 0x10000},
        {"0 wide: 1", 10, 10, 1, 1, 0x40000, 0x20000},
        {"negative width, kind 1: in full", 10, -10, 1, 1, 0x40000, 0x40000},
        {"negative width, kind 2: halved", 10, -10, 2, 1, 0x40000, 0x20000},
        {"1600 wide: 33 halvings leave the sign", -800, 800, 1, 1, 0x40000, 0},
        {"1600 wide, a heal: -1", -800, 800, 1, 1, -0x40000, -1},
        {"3150 wide: 64 halvings are none", -1575, 1575, 1, 1, 0x40000, 0x40000},
        {"3200 wide: 65 are one", -1600, 1600, 1, 1, 0x40000, 0x20000},
        {"reduced to nothing", -50, 50, 2, 1, 0xF, 0},
        {"the sign kept", -50, 50, 1, 1, -0x40000, -0x8000},
    };
    // The hatch at phase 5 can be hit, and with 100 hit points it survives the largest row, 4.0,
    // so the case sees the damage rule and no destruction.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        pool_all_free(hm);
        phase(5);
        part(HATCH, 100);
        // The box is changed after the start, straight in the object's words at +44 and +46. The
        // width used by the rule is right minus left: for -1575 and 1575 that is 3150, so 3150 /
        // 50 + 1 = 64, which is 0 modulo 64 and leaves the damage whole.
        hm.put16(PART + 44, uint16_t(k.left));
        hm.put16(PART + 46, uint16_t(k.right));
        hit(k.damage, k.kind, k.hit_by);
        ASSERT_TRUE(frame().done());
        EXPECT_EQ(obj(PART).hp(), fix(100) - k.taken);
        EXPECT_EQ(int32_t(hm.ram32(PART + 68)), fix(100) - k.taken) << "the next frame's base";
        EXPECT_EQ(obj(PART).handler(), BODY_PART_STATE);
    }
}

// Neither 0 nor 0x1388A2, two bytes past the vent's address, may pass for a known type. The
// pending hit of kind 1 gives the damage rule something to write, so the check shows those writes
// taken back, and cmd0 is full of bits that no step may consume.
TEST_F(Boss1373FCParts, ATypeOutsideTheFifteenDeclinesWithItsDamageUndone) {
    for (uint32_t type : {0u, 0x1388A2u, 0x139E5Eu, 0x13AD4Cu}) {
        SCOPED_TRACE(hex(type));
        pool_all_free(hm);
        part(type);
        hit(0x10000, 1);
        hm.put8(RAM_HAND_BOSS.cmd0, 0xFF);
        EXPECT_TRUE(declined_clean(frame()));
    }
}

// A frame the sprite list cannot take (a grid of 256 x 256) declines the
// frame of each type that draws, with the frame's damage undone.
TEST_F(Boss1373FCParts, AFrameTheSpriteListCannotTakeDeclinesEachDrawingType) {
    // Mount words for the two wing cases, the same values as in the wing fixture; less 391 they
    // put the left wing at 109 and the right one at 59 from the anchor.
    hm.put16(B1373FC_WING_LEFT_X, 500);
    hm.put16(B1373FC_WING_LEFT_Y, 180);
    hm.put16(B1373FC_WING_RIGHT_X, 450);
    hm.put16(B1373FC_WING_RIGHT_Y, 20);
    // A list of one entry, zoom 0x2040 with jaw offset 5, so the pincer's cases have jaws to draw.
    hm.poke_rom16(PINCER_LIST, 1);
    hm.poke_rom32(PINCER_LIST + 2, 0x20400005);
    hm.poke_rom16(PINCER_LIST + 6, 0xFFFF);
    // Frame is the ROM frame to be spoiled, which is not always the first one the type draws. The
    // later pincer rows break a jaw after the base has already been drawn, so a decline there also
    // has sprites to undo.
    struct Case {
        const char* what;
        uint32_t type, frame;
        int16_t phase = 0;
        int16_t anchor_x = 120, anchor_y = 100;
    } cases[] = {
        {"the vent at rest", VENT, VENT_REST},
        {"the rotor", ROTOR, ROTOR_FRAMES},
        {"the spinning rotor", ROTOR, ROTOR_FRAMES, 3},
        {"the spinning rotor, drawn at the anchor off screen", ROTOR, ROTOR_FRAMES, 3, 400},
        {"the hatch", HATCH, HATCH_FRAME},
        {"a wing's mount", BODY_PART_WING_LEFT, WING_MOUNT},
        {"a wing's flap", BODY_PART_WING_RIGHT, WING_FRAMES},
        {"the pincer's base", PINCER, PINCER_BASE},
        {"the pincer's jaws", PINCER, BODY_PART_PINCER_JAW},
        {"the pincer's upper jaw, the lower one below the screen", PINCER, BODY_PART_PINCER_JAW, 0, 120, 220},
        {"the arm's base", ARM, ARM_BASE},
        {"an armour plate", 0x13971C, ARMOUR_FRAMES[0], 5},
    };
    // Each case steps twice. The first frame, with good ROM, proves that the type draws at this
    // phase and anchor; the second differs by the spoiled frame, so the decline can come from
    // nothing else.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        pool_all_free(hm);
        new_frame();
        block().anchor_x(fix(k.anchor_x)).anchor_y(fix(k.anchor_y)).write(hm);
        phase(k.phase);
        part(k.type);
        hit(0x10000, 1);
        ASSERT_TRUE(frame().done()) << "drawn as it is";
        EXPECT_FALSE(drawn_sprites(hm).empty());
        new_frame();
        // A fresh hit for the second frame, since the first one has already used up its own. It
        // gives the decline a change of hit points to take back.
        hit(0x10000, 1);
        hm.poke_rom32(k.frame, 0x01000100);
        EXPECT_TRUE(declined_clean(frame()));
        // Puts the frame back for the cases that follow: three rows share ROTOR_FRAMES and two
        // share the jaw, and their first step has to succeed.
        put_tile_frame(hm, k.frame, tile_of(k.frame));
    }
}

// The flags are tested before the damage rule and before the type's step. The hit left pending
// would otherwise show up as writes to the part, while the free bit is all that may change.
TEST_F(Boss1373FCParts, ThePartsOwnOrItsParentsDeathFlagFreesItAndNothingElse) {
    for (uint32_t who : {END_CHECK, PART}) {
        SCOPED_TRACE(hex(who));
        pool_all_free(hm);
        // Clears the flag set by the first pass. Left set, it would free the part in the second
        // pass too, and the part's own flag would go untested.
        hm.put8(END_CHECK + B1373FC_DEATH_FLAG, 0);
        phase(5);
        part(HATCH);
        hit(0x10000, 0);
        hm.put8(who + B1373FC_DEATH_FLAG, 0x01);
        const RowResult r = frame();
        ASSERT_TRUE(r.done());
        EXPECT_TRUE(obj_is_free(hm, 4, 0));
        // Each group has one long of free bits, so group 4 has bytes 16 to 19.
        EXPECT_TRUE(writes_only(r, {{OBJ_FREE_BITS + 16, OBJ_FREE_BITS + 19}})) << "the free bit only";
    }
}

// Alive: listed for collisions (A1 the hazard list's new end) unless the
// boss cannot be hit, with the hit flash, and +68 follows +36.
TEST_F(Boss1373FCParts, AnAlivePartIsListedAndFlashes) {
    // Phase 1 is where the outer shield can be hit. The hit of kind 0 counts in full, half a point
    // out of five, so the part flashes and lives.
    for (uint8_t no_hit : {0, 0xFF}) {
        SCOPED_TRACE(int(no_hit));
        pool_all_free(hm);
        new_frame();
        hm.put8(RAM_HAND_BOSS.no_hit, no_hit);
        phase(1);
        part(BODY_PART_OUTER_SHIELD);
        hit(0x8000, 0);
        // The second form also checks register A1. A list entry is 4 bytes, so after one part is
        // listed the end is start + 4; for a part that is not listed no change of A1 is expected.
        const RowResult r = no_hit ? run(BODY_PART_STATE, PART) : run(BODY_PART_STATE, PART, {.a1 = COLL_HAZARDS.start + 4});
        ASSERT_TRUE(r.done());
        const std::vector<uint32_t> listed = no_hit ? std::vector<uint32_t>{} : std::vector<uint32_t>{PART};
        EXPECT_EQ(coll_list(hm, COLL_TARGETS), listed);
        EXPECT_EQ(coll_list(hm, COLL_HAZARDS), listed);
        EXPECT_EQ(obj(PART).colour(), 6);
        EXPECT_EQ(obj(PART).hp(), fix(5) - 0x8000);
        EXPECT_EQ(int32_t(hm.ram32(PART + 68)), fix(5) - 0x8000);
    }
}

// Destroyed: the wreck frame, the points to the shot's player, the rank's
// second counter, the own colour, and the wreck state; the hatch's own
// destruction effects run first.
TEST_F(Boss1373FCParts, ADestroyedPartBecomesAWreckAndPaysItsPoints) {
    // One hit point at phase 5, with a hit of exactly 1.0 that leaves 0: reaching zero is enough
    // to destroy.
    phase(5);
    part(HATCH, 1);
    hm.put32(RAM_RANK_AUX, 1000);
    hit(0x10000, 0);
    // Player 1 starts from a score other than zero, so the check shows the 700 points being added,
    // 70000 to 70700, and player 0 left alone.
    put_player(hm, 1, PlayerRec::at(hm, PLAYER_RECS[1]).score(70000));
    // An old flash colour, which the wreck must not keep.
    hm.put8(PART + 29, 8);
    const RowResult r = frame();
    ASSERT_TRUE(r.done());
    const GameObj o = obj(PART);
    EXPECT_EQ(o.handler(), BOSS_PART_STATE_WRECK);
    EXPECT_EQ(o.frame(), WRECK_FRAME);
    EXPECT_EQ(score(1), 70000u + POINTS);
    EXPECT_EQ(score(0), 0u);
    EXPECT_EQ(hm.ram32(RAM_RANK_AUX), 1000u + 76895);
    EXPECT_EQ(o.colour(), o.base_colour());
    EXPECT_EQ(o.hit_by(), 0);
    // 11 is past the gate of every armour plate, the last of which falls at 10, so breaking the
    // hatch brings down the plates still standing.
    EXPECT_EQ(phase(), 11);
    EXPECT_EQ(params(5, 2, OBJ_STATE_FRAGMENT), (std::vector<uint32_t>{0x30200005}));
    EXPECT_EQ(r.regs.d[0], obj_addr(5, 0)) << "the debris spawn";
    EXPECT_EQ(played(r), (std::vector<uint8_t>{SOUND_EXPLOSION + SOUND_ALT_SHIFT}));
    // A part destroyed in this step is not listed for collisions any more, so it cannot be hit
    // again in the same frame.
    EXPECT_TRUE(coll_list(hm, COLL_TARGETS).empty());
    EXPECT_EQ(hm.ram32(PART + 68), 0x10000u) << "left as the previous frame's";
}

// ---- vent --------------------------------------------------------------------------------------------

// The list: a frame, two fragment markers, the open frame for two frames, the end.
TEST_F(Boss1373FCParts, TheVentAnimatesOnCmd0Bit7ThrowingAFragmentPerMarker) {
    // The layout in bytes: 0 holds duration 1 and VENT_A, 6 and 8 are markers, 10 holds duration 2
    // and VENT_OPEN, 16 is the end.
    hm.poke_rom16(VENT_LIST, 1);
    hm.poke_rom32(VENT_LIST + 2, VENT_A);
    hm.poke_rom16(VENT_LIST + 6, 0);
    hm.poke_rom16(VENT_LIST + 8, 0);
    hm.poke_rom16(VENT_LIST + 10, 2);
    hm.poke_rom32(VENT_LIST + 12, VENT_OPEN);
    hm.poke_rom16(VENT_LIST + 16, 0xFFFF);
    part(VENT);
    // Bit 7 runs the animation; bit 0 is there to show that finishing it clears bit 7 alone and
    // leaves 0x01.
    hm.put8(RAM_HAND_BOSS.cmd0, 0x81);
    struct Step {
        std::vector<uint16_t> tiles;
        uint32_t fragments;
        uint8_t cmd0;
    } steps[] = {
        {{tile_of(VENT_A)}, 0, 0x81},
        {{tile_of(VENT_GLOW), tile_of(VENT_OPEN)}, 2, 0x81},
        {{tile_of(VENT_GLOW), tile_of(VENT_OPEN)}, 2, 0x81},
        {{tile_of(VENT_REST)}, 2, 0x01},
        {{tile_of(VENT_REST)}, 2, 0x01},
    };
    // Markers take no time of their own. The second step reads both of them and goes on to the
    // open frame, so two fragments and the new frame appear together. The third step is the open
    // frame's second one, and the fourth meets the end, clears the bit and shows the rest frame.
    for (const Step& s : steps) {
        SCOPED_TRACE(&s - steps);
        new_frame();
        ASSERT_TRUE(frame().done());
        EXPECT_EQ(tiles(), s.tiles);
        EXPECT_EQ(live(0, 1, 0x13A7C4).size(), s.fragments);
        EXPECT_EQ(hm.ram8(RAM_HAND_BOSS.cmd0), s.cmd0);
    }
    for (uint32_t f : live(0, 1, 0x13A7C4)) {
        EXPECT_EQ(obj(f).param(), 0u);
        EXPECT_EQ(obj(f).parent(), PART);
    }
    // +58 is the byte offset into the list and +62 the time left on the current entry. Both are
    // back at 0, so the next order to animate starts at the first entry.
    EXPECT_EQ(hm.ram16(PART + 58), 0);
    EXPECT_EQ(hm.ram16(PART + 62), 0);
    // The glow sprite 32 below the vent, then the vent.
    new_frame();
    hm.put8(RAM_HAND_BOSS.cmd0, 0x80);
    // Offset 10 with no time left makes the step read the entry of the open frame at once, without
    // passing the markers, so the glow can be checked in a single frame.
    hm.put16(PART + 58, 10);
    hm.put16(PART + 62, 0);
    ASSERT_TRUE(frame().done());
    const std::vector<SpriteDrawn> sprites = drawn_sprites(hm);
    ASSERT_EQ(sprites.size(), 2u);
    // The anchor plus the part's offset: 120 + 30 = 150 across and 100 - 12 = 88 down.
    EXPECT_EQ(sprites[0].x, 150);
    EXPECT_EQ(sprites[0].y, 88 + 32);
    EXPECT_EQ(sprites[1].y, 88);
    // The 32 pixels belong to the glow alone. Left in the draw offsets, they would shift the
    // sprites that follow.
    EXPECT_EQ(hm.ram32(PART + 84), 0u);
    // A glow frame the sprite list cannot take (a grid of 256 x 256) declines the frame.
    new_frame();
    hm.put8(RAM_HAND_BOSS.cmd0, 0x80);
    hm.put16(PART + 58, 10);
    hm.put16(PART + 62, 0);
    hm.poke_rom32(VENT_GLOW, 0x01000100);
    EXPECT_TRUE(declined_clean(frame()));
}

// A run of fragment markers beyond one group's worth comes only from a
// broken list; the frame declines rather than walk it.
TEST_F(Boss1373FCParts, TheVentDeclinesOnMoreThan32MarkersInARow) {
    // Tests both sides of the limit: 32 markers fill the 32 slots of group 0 and the frame goes
    // through, while 33 make it decline and leave no fragment behind.
    for (uint32_t n : {32u, 33u}) {
        SCOPED_TRACE(n);
        pool_all_free(hm);
        // More markers than either case needs, so the run stops just where the next two lines
        // place a real entry: after n markers, with duration 5.
        for (uint32_t i = 0; i < 40; i++) hm.poke_rom16(VENT_LIST + 2 * i, 0);
        hm.poke_rom16(VENT_LIST + 2 * n, 5);
        hm.poke_rom32(VENT_LIST + 2 * n + 2, VENT_A);
        part(VENT);
        hm.put8(RAM_HAND_BOSS.cmd0, 0x80);
        const RowResult r = frame();
        if (n == 33) {
            EXPECT_TRUE(declined_clean(r));
            continue;
        }
        ASSERT_TRUE(r.done());
        EXPECT_EQ(live(0, 1, 0x13A7C4).size(), 32u);
        EXPECT_EQ(obj(PART).frame(), VENT_A);
    }
}

// Its destruction writes phase 1 whatever the phase was; any phase above 0
// ends it on its next frame.
TEST_F(Boss1373FCParts, TheVentSetsPhase1AndEndsOncePastIt) {
    // The row that starts at 6 shows the phase moving backwards to 1, since the write does not
    // look at the old value. The row at -1 shows the gate as a signed test for above 0.
    struct Case {
        int16_t before;
        bool destroyed;
        int16_t after;
        bool ends;
    } cases[] = {{0, false, 0, false}, {0, true, 1, true}, {6, true, 1, true}, {2, false, 2, true}, {-1, false, -1, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.before) + (k.destroyed ? " destroyed" : ""));
        pool_all_free(hm);
        phase(k.before);
        part(VENT);
        // Kind 0 counts in full, so 5.0 takes all five hit points.
        if (k.destroyed) hit(fix(5), 0);
        ASSERT_TRUE(frame().done());
        EXPECT_EQ(phase(), k.after);
        // In the destroyed rows the flag is set in the same step that writes phase 1: the vent
        // tests its gate after its destruction has run. The arm does it the other way round.
        EXPECT_EQ(hm.ram8(PART + B1373FC_DEATH_FLAG), k.ends ? 0xFF : 0);
        EXPECT_EQ(obj(PART).handler(), k.destroyed ? BOSS_PART_STATE_WRECK : BODY_PART_STATE);
    }
}

// ---- shields --------------------------------------------------------------------------------------------

TEST_F(Boss1373FCParts, TheOuterShieldIsInvulnerableUntilPhase1AndFlashesThroughThePalette) {
    // At phase 0 the part has a hitter noted but must neither flash nor upload a palette. It still
    // follows the anchor, so it is in place when phase 1 exposes it.
    phase(0);
    part(BODY_PART_OUTER_SHIELD);
    hm.put8(PART + 52, 0x14);
    hm.put8(PART + 53, 1);
    hm.put8(PART + 79, 0x21);
    hm.put8(PART + 29, 0x30);
    ASSERT_TRUE(frame().done());
    // 0x14 with bit 1 added. That bit is what makes a part invulnerable, and the other parts with
    // a gate use the same one.
    EXPECT_EQ(obj(PART).coll_flags(), 0x16);
    EXPECT_EQ(obj(PART).colour(), 0x21) << "its own colour, no flash";
    EXPECT_EQ(obj(PART).pixel_x(), 150);
    EXPECT_EQ(obj(PART).pixel_y(), 88);
    EXPECT_TRUE(pal_uploads(hm).empty());
    EXPECT_TRUE(drawn_sprites(hm).empty());

    phase(1);
    ASSERT_TRUE(frame().done());
    // The bit has to be cleared again once the phase is reached, or the shield could not be
    // destroyed and the chain would stop here.
    EXPECT_EQ(obj(PART).coll_flags(), 0x14);
    EXPECT_EQ(pal_uploads(hm), (std::vector<PalUpload>{{32, 0x026240, 0x1F00}}));
    hm.put8(PART + 29, 6);  // flashing
    ASSERT_TRUE(frame().done());
    // While flashing, the source depends on the colour, 64 bytes for each: colour 6 reads from
    // 0x444000 + 384 = 0x444180.
    EXPECT_EQ(pal_uploads(hm).back(), (PalUpload{32, 0x444000 + 64 * 6, 0x1F00}));
}

// 0x0D has bits 3, 2 and 0 set. The step takes the two it answers to and leaves 0x01, so each
// order is carried out once.
TEST_F(Boss1373FCParts, TheOuterShieldFiresItsBurstAndFanOnCmd0Bits3And2) {
    phase(1);
    part(BODY_PART_OUTER_SHIELD);
    hm.put8(RAM_HAND_BOSS.cmd0, 0x0D);
    const RowResult r = frame();
    ASSERT_TRUE(r.done());
    EXPECT_EQ(hm.ram8(RAM_HAND_BOSS.cmd0), 0x01);
    EXPECT_EQ(params(11, 1, 0x13A548), (std::vector<uint32_t>{0}));
    EXPECT_EQ(params(5, 2, 0x0CDDA6), (std::vector<uint32_t>{0x5ADEC800, 0x5AE5B000, 0x5AF19800, 0x5A008000,
                                                             0x5A0F6800, 0x5A1B5000, 0x5A223800}));
    EXPECT_EQ(obj(live(5, 2, 0x0CDDA6)[0]).parent(), PART);
    // The shield is still listed for collisions after its spawns, and A1 must hold the hazard
    // list's end and not something the spawning left in it.
    EXPECT_EQ(r.regs.a[1], hm.ram32(COLL_HAZARDS.end_ptr));
    EXPECT_EQ(r.regs.d[0], obj_addr(5, 6)) << "the last shot";
}

// Destruction writes phase 2, and the gate, tested after it, sets the death flag in the same step.
// In the second half the phase is already past the shield: it then writes no phase, leaves no
// wreck and is freed on the next frame.
TEST_F(Boss1373FCParts, TheOuterShieldSetsPhase2WhenDestroyedAndEndsPastPhase1) {
    phase(1);
    part(BODY_PART_OUTER_SHIELD);
    hit(fix(5), 0);
    ASSERT_TRUE(frame().done());
    EXPECT_EQ(phase(), 2);
    EXPECT_EQ(hm.ram8(PART + B1373FC_DEATH_FLAG), 0xFF);
    EXPECT_EQ(obj(PART).handler(), BOSS_PART_STATE_WRECK);

    pool_all_free(hm);
    phase(3);
    part(BODY_PART_OUTER_SHIELD);
    // A flash colour from the frame before. The expected upload shows that the shield's own
    // palette is put back, so the body does not keep the flash after the shield has gone.
    hm.put8(PART + 29, 6);
    ASSERT_TRUE(frame().done());
    EXPECT_EQ(phase(), 3);
    EXPECT_EQ(hm.ram8(PART + B1373FC_DEATH_FLAG), 0xFF);
    EXPECT_EQ(pal_uploads(hm).back(), (PalUpload{32, 0x026240, 0x1F00})) << "own colour before the flash";
    ASSERT_TRUE(frame().done());
    EXPECT_TRUE(obj_is_free(hm, 4, 0));
}

// Adds what the inner shield's break needs: it redraws a piece of the body in playfield memory, so
// that memory and the tables which lead to it must exist.
class Boss1373FCInnerShield : public Boss1373FCParts {
protected:
    Boss1373FCInnerShield() {
        set_slots({.video_ram = true});
        // One pointer for each of four playfields, 0x1000 bytes apart.
        for (uint32_t l = 0; l < 4; l++) hm.poke_rom32(0x138622 + 4 * l, HW_PF_RAM + 0x1000 * l);
        hm.poke_rom16(0x13863A, 2);
        hm.poke_rom_bytes(BODY_PART_INNER_WRECK_MAP, {1, 1, 0, 0});
        // The one value the redraw writes. The break test looks for it at HW_PF3 + 0x80.
        hm.poke_rom32(BODY_PART_INNER_WRECK_MAP + 4, 0xCAFE1234);
    }
};

// Alive when the phase passes 2, it still breaks with all its effects, once,
// writes phase 3 over a higher phase and goes on its next frame, no wreck;
// destroyed at phase 2 it leaves its wreck.
TEST_F(Boss1373FCInnerShield, ItBreaksOnceWhenDestroyedOrWhenThePhasePassesIt) {
    // State is the handler expected after the break: the wreck state if hit points ran out, and
    // the unchanged body state if the phase alone ended the shield.
    struct Case {
        int16_t before;
        bool destroyed;
        uint32_t state;
    } cases[] = {{2, true, BOSS_PART_STATE_WRECK}, {7, false, BODY_PART_STATE}, {3, false, BODY_PART_STATE}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.before);
        pool_all_free(hm);
        // Wipes the cell before each case. The value written by the case before would otherwise
        // pass for this one's redraw.
        hm.put32(HW_PF3 + 0x80, 0);
        phase(k.before);
        part(BODY_PART_INNER_SHIELD);
        if (k.destroyed) hit(fix(5), 0);
        hm.put8(PART + 29, 6);  // flashing: the break puts its own colour back before the body's palette
        const RowResult r = frame();
        ASSERT_TRUE(r.done());
        EXPECT_EQ(pal_uploads(hm).back(), (PalUpload{32, 0x026240, 0x1F00}));
        // The break writes 3 from 2, from 3 and from 7 alike, so here too the phase can go back.
        EXPECT_EQ(phase(), 3);
        EXPECT_EQ(obj(PART).handler(), k.state);
        EXPECT_EQ(obj(PART).frame(), k.destroyed ? WRECK_FRAME : 0x028740u);
        // A destroyed shield has no flag, since it goes on as a wreck. A shield passed by the
        // phase sets it, and this is what frees it on the next step.
        EXPECT_EQ(hm.ram8(PART + B1373FC_DEATH_FLAG), k.destroyed ? 0 : 0xFF);
        EXPECT_EQ(played(r), (std::vector<uint8_t>{SOUND_EXPLOSION + SOUND_ALT_SHIFT}));
        EXPECT_EQ(params(5, 2, OBJ_STATE_FRAGMENT), (std::vector<uint32_t>{0x18000005}));
        EXPECT_EQ(params(5, 2, OBJ_STATE_ITEM), (std::vector<uint32_t>{2}));
        EXPECT_EQ(hm.ram32(HW_PF3 + 0x80), 0xCAFE1234u);
        if (k.destroyed) continue;
        // The second step must free the slot without a sound: the flag is looked at before the
        // type's step, so the break cannot run twice.
        const RowResult again = frame();
        ASSERT_TRUE(again.done());
        EXPECT_TRUE(obj_is_free(hm, 4, 0));
        EXPECT_TRUE(again.sound_msgs.empty());
    }
}

// Every spawn into two groups takes its first group while it has room, the
// second once the first is full, and none past them: each object of a
// volley. The inner shield's fixture has the body window its breaking redraws.
TEST_F(Boss1373FCInnerShield, EachSpawnTakesItsFirstGroupThenTheNext) {
    // First is the lower of the two groups a spawn may use, and count is how many objects of that
    // handler one step makes.
    struct Case {
        const char* what;
        uint32_t handler, first;
        size_t count;  // objects of the handler spawned
        std::function<void()> set_up;
    };
    const auto volley = [&] {
        // The conditions for the volley: frame 8 has bit 3 set and lies below the period, 12 at
        // rank 0. The common set-up uses rank 128 and frame 0, at which it would not fire.
        phase(2);
        part(BODY_PART_INNER_SHIELD);
        hm.put16(RAM_RANK_WORD, 0);
        frame_no(8);
        hm.put8(RAM_HAND_BOSS.cmd0, 0x01);
    };
    const Case cases[] = {
        {"outer shield fan", 0x0CDDA6, 5, 7, [&] { phase(1); part(BODY_PART_OUTER_SHIELD); hm.put8(RAM_HAND_BOSS.cmd0, 0x04); }},
        {"inner shield debris", OBJ_STATE_FRAGMENT, 5, 1, [&] { phase(3); part(BODY_PART_INNER_SHIELD); }},
        {"inner shield item", OBJ_STATE_ITEM, 5, 1, [&] { phase(3); part(BODY_PART_INNER_SHIELD); }},
        {"inner shield pod", 0x13BF9E, 5, 1, [&] { phase(2); part(BODY_PART_INNER_SHIELD); hm.put8(RAM_HAND_BOSS.cmd1, 0x80); }},
        {"inner shield volley", 0x0CCF72, 9, 2, volley},
        {"inner shield volley's second shot", 0x0CDCA0, 9, 2, volley},
        {"rotor ring", 0x0CCDB6, 9, 32, [&] {
             // One step short of the burst: speed 256 means the rotor is loose, and the timer goes
             // from 149 to 150. The ring's 32 shots fill a whole group, so a single slot taken
             // beforehand would split it.
             phase(3);
             part(ROTOR);
             hm.put16(PART + 62, 256);
             hm.put16(PART + 34, 149);
         }},
        {"rotor debris", OBJ_STATE_FRAGMENT, 5, 1, [&] { phase(1); part(ROTOR); hit(fix(5), 0); }},
        {"hatch debris", OBJ_STATE_FRAGMENT, 5, 1, [&] { phase(5); part(HATCH); hit(fix(5), 0); }},
        {"left wing mines, bit 4", MINE, 5, 5, [&] { part(BODY_PART_WING_LEFT); hm.put8(RAM_HAND_BOSS.cmd1, 0x10); }},
        {"left wing mines, bit 3", MINE, 5, 8, [&] { part(BODY_PART_WING_LEFT); hm.put8(RAM_HAND_BOSS.cmd1, 0x08); }},
        {"right wing mines, bit 4", MINE, 5, 5, [&] { part(BODY_PART_WING_RIGHT); hm.put8(RAM_HAND_BOSS.cmd1, 0x10); }},
        {"right wing mines, bit 3", MINE, 5, 8, [&] { part(BODY_PART_WING_RIGHT); hm.put8(RAM_HAND_BOSS.cmd1, 0x08); }},
        {"wing item", OBJ_STATE_ITEM, 5, 1, [&] { phase(3); part(BODY_PART_WING_LEFT); hit(fix(5), 0); }},
        {"wing debris", OBJ_STATE_FRAGMENT, 5, 2, [&] { phase(3); part(BODY_PART_WING_LEFT); hit(fix(5), 0); }},
        {"armour pieces", 0x13A608, 5, 10, [&] { phase(6); part(0x13971C); }},
        {"arm pair", 0x13BCAE, 5, 2, [&] { part(ARM, 20); hm.put8(RAM_HAND_BOSS.cmd2, 0x40); }},
        {"arm item", OBJ_STATE_ITEM, 5, 1, [&] { phase(2); part(ARM, 20); hit(fix(20), 0); }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // Brings the shared state back to neutral before set_up, which then changes what its case
        // needs. In the other order the case's phase, orders and rank would be lost.
        const auto run = [&] {
            new_frame();
            phase(0);
            hm.put32(RAM_HAND_BOSS.cmd0, 0);
            hm.put16(RAM_RANK_WORD, 128);
            frame_no(0);
            k.set_up();
            ASSERT_TRUE(frame().done());
        };
        // The objects found in the group below, the two groups and the one
        // above, with none, the first and both of the two groups full.
        std::vector<size_t> found;
        // Full counts the groups blocked from the first upward: none, the first, or both.
        for (uint32_t full : {0u, 1u, 2u}) {
            // Looks one group to either side as well, so a spawn that strays below or above its
            // pair is seen. For a first group of 5 this range includes group 4, where set_up then
            // places the part again.
            for (uint32_t g = k.first - 1; g <= k.first + 2; g++)
                for (uint32_t s = 0; s < OBJ_SLOTS; s++) {
                    // Handlers are zeroed so that objects of the pass before are not counted. A
                    // blocked slot is marked as taken but has no handler, so it keeps spawns out
                    // without counting as one.
                    hm.put32(obj_addr(g, s), 0);
                    obj_set_free(hm, g, s, !(g >= k.first && g < k.first + full));
                }
            run();
            for (uint32_t g = k.first - 1; g <= k.first + 2; g++) found.push_back(live(g, 1, k.handler).size());
        }
        const size_t n = k.count;
        // Three runs of four groups each: {0, n, 0, 0} with room in the first, {0, 0, n, 0} with
        // the first full, and four zeros with both full.
        EXPECT_EQ(found, (std::vector<size_t>{0, n, 0, 0, 0, 0, n, 0, 0, 0, 0, 0}));
    }
}

// At phase 1 the noted hitter is discarded, so a hit made too early cannot cause a flash once
// phase 2 opens the shield.
TEST_F(Boss1373FCInnerShield, ItWaitsInvulnerableUntilPhase2) {
    phase(1);
    part(BODY_PART_INNER_SHIELD);
    hm.put8(PART + 53, 2);
    ASSERT_TRUE(frame().done());
    EXPECT_EQ(obj(PART).coll_flags() & 2, 2);
    EXPECT_EQ(obj(PART).hit_by(), 0);
    EXPECT_TRUE(pal_uploads(hm).empty());
    phase(2);
    ASSERT_TRUE(frame().done());
    EXPECT_EQ(obj(PART).coll_flags() & 2, 0);
    EXPECT_EQ(pal_uploads(hm), (std::vector<PalUpload>{{32, 0x026240, 0x1F00}}));
    EXPECT_EQ(phase(), 2);
}

// The volley fires while the frame is below the period and has bit 3 set:
// at rank 0 (period 12) on frames 8 to 11; at rank 128 (period 8) never.
TEST_F(Boss1373FCInnerShield, ItsVolleyFiresBelowThePeriodOnFramesWithBit3) {
    // The rows at rank 96 bound its period: frame 8 fires and frame 9, which also has bit 3, does
    // not, so the period is 9. Frame 24 has the bit but lies past 12, and frame 7 is below the
    // period without the bit.
    struct Case {
        uint16_t rank, frame;
        bool fires;
    } cases[] = {{0, 8, true}, {0, 11, true}, {0, 7, false}, {0, 12, false}, {0, 24, false}, {0, 0, false},
                 {128, 8, false}, {128, 7, false}, {96, 8, true}, {96, 9, false}, {384, 0, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.rank) + " " + std::to_string(k.frame));
        pool_all_free(hm);
        phase(2);
        part(BODY_PART_INNER_SHIELD);
        hm.put16(RAM_RANK_WORD, k.rank);
        frame_no(k.frame);
        hm.put8(RAM_HAND_BOSS.cmd0, 0x01);
        const RowResult r = frame();
        ASSERT_TRUE(r.done());
        // The order stays set, so the shield fires on every frame of the window and not just once.
        EXPECT_EQ(hm.ram8(RAM_HAND_BOSS.cmd0), 0x01) << "not cleared";
        if (!k.fires) {
            EXPECT_TRUE(live(9, 2, 0x0CCF72).empty());
            EXPECT_TRUE(r.sound_msgs.empty());
            continue;
        }
        EXPECT_EQ(params(9, 2, 0x0CCF72), (std::vector<uint32_t>{0xF4F58000, 0xF40B8000}));
        EXPECT_EQ(params(9, 2, 0x0CDCA0), (std::vector<uint32_t>{0xF0F58000, 0xF00B8000}));
        // The two 0x0CCF72 shots are spawned first: they take the first slots.
        std::vector<uint32_t> slots;
        for (uint32_t s = 0; s < 4; s++) slots.push_back(obj(obj_addr(9, s)).handler());
        EXPECT_EQ(slots, (std::vector<uint32_t>{0x0CCF72, 0x0CCF72, 0x0CDCA0, 0x0CDCA0}));
        EXPECT_EQ(played(r), (std::vector<uint8_t>{SOUND_VOLLEY + SOUND_ALT_SHIFT}));
    }
}

// Unlike the volley's order this bit is consumed. The second step finds it clear, so the count
// stays at one pod.
TEST_F(Boss1373FCInnerShield, Cmd1Bit7LaunchesItsPodOnce) {
    phase(2);
    part(BODY_PART_INNER_SHIELD);
    hm.put8(RAM_HAND_BOSS.cmd1, 0x81);
    ASSERT_TRUE(frame().done());
    EXPECT_EQ(hm.ram8(RAM_HAND_BOSS.cmd1), 0x01);
    EXPECT_EQ(params(5, 2, 0x13BF9E), (std::vector<uint32_t>{0x10008000}));
    ASSERT_TRUE(frame().done());
    EXPECT_EQ(live(5, 2, 0x13BF9E).size(), 1u);
}

// ---- rotor, hatch and gun housing -------------------------------------------------------------------------

// Before phase 3 it turns in place; from phase 3 it spins up, drawn at its
// own position and at the anchor, until it comes loose and drifts left.
TEST_F(Boss1373FCParts, TheRotorSpinsUpInPhase3ComesLooseAndDrifts) {
    // The high byte of +58 picks the frame, so 0x0300 shows frame 3, at ROTOR_FRAMES + 24. The
    // angle does not move here because the speed at +62 is still 0.
    phase(2);
    part(ROTOR);
    hm.put16(PART + 58, 0x0300);
    ASSERT_TRUE(frame().done());
    EXPECT_EQ(tiles(), (std::vector<uint16_t>{tile_of(ROTOR_FRAMES + 24)}));
    EXPECT_EQ(obj(PART).base_colour(), 0xDE);
    EXPECT_EQ(hm.ram16(PART + 58), 0x0300);

    phase(3);
    new_frame();
    // One step before the rotor comes loose. The sprite uses the angle from before the turn,
    // 0x03F0, hence frame 3. Then the speed goes from 255 to 256 and the angle to 0x04F0, which
    // the mask 0x3FF brings back to 0x00F0.
    hm.put16(PART + 58, 0x03F0);
    hm.put16(PART + 62, 255);
    // Moves the part away from its anchored position, so that the two sprites of this step can be
    // told apart: 40 where it was and 150 at the anchor.
    hm.put16(PART + 20, 40);
    ASSERT_TRUE(frame().done());
    std::vector<SpriteDrawn> sprites = drawn_sprites(hm);
    ASSERT_EQ(sprites.size(), 2u);
    EXPECT_EQ(sprites[0].tile, tile_of(ROTOR_FRAMES + 24));
    EXPECT_EQ(sprites[0].x, 40) << "first where it was";
    EXPECT_EQ(sprites[1].x, 150) << "then at the anchor";
    EXPECT_EQ(hm.ram16(PART + 62), 256);
    EXPECT_EQ(hm.ram16(PART + 58), (0x03F0 + 256) & 0x3FF);

    new_frame();
    // From here the anchor no longer places the part. Its own position counts, one pixel to the
    // left each frame, while the speed stays at 256 and +34 counts the loose frames.
    const int32_t x = obj(PART).x();
    ASSERT_TRUE(frame().done());
    EXPECT_EQ(drawn_sprites(hm).size(), 1u) << "loose: only where it is";
    EXPECT_EQ(hm.ram16(PART + 62), 256);
    EXPECT_EQ(hm.ram16(PART + 34), 1);
    EXPECT_EQ(obj(PART).x(), x - fix(1));
    EXPECT_EQ(obj(PART).box_left(), 4);
    EXPECT_EQ(obj(PART).box_right(), 52);
}

TEST_F(Boss1373FCParts, TheLooseRotorBurstsIntoARingOfShotsAfter150Frames) {
    phase(3);
    part(ROTOR);
    hm.put16(PART + 62, 256);
    // The first step brings the timer to 149 and nothing happens; the second brings it to 150 and
    // the rotor bursts.
    hm.put16(PART + 34, 148);
    hm.put8(RAM_HAND_BOSS.cmd1, 0x01);
    RowResult r = frame();
    ASSERT_TRUE(r.done());
    EXPECT_TRUE(live(9, 2, 0x0CCDB6).empty());
    r = frame();
    ASSERT_TRUE(r.done());
    std::vector<uint32_t> ring;
    // The low words are 0x800 apart, and 32 of them make 0x10000, so the ring covers the full
    // 16-bit range once without repeating a value.
    for (uint32_t n = 0; n < 32; n++) ring.push_back(0x20200000 + 0x800 * n);
    EXPECT_EQ(params(9, 2, 0x0CCDB6), ring);
    EXPECT_EQ(params(5, 2, OBJ_STATE_FRAGMENT), (std::vector<uint32_t>{0x20200005}));
    EXPECT_EQ(played(r), (std::vector<uint8_t>{SOUND_EXPLOSION + SOUND_ALT_SHIFT}));
    EXPECT_EQ(hm.ram8(PART + B1373FC_DEATH_FLAG), 0xFF);
    // The burst sets bit 6 and keeps bit 0 that was already there. Bit 6 is what lets the wings be
    // hit, so the fight goes on even if the player never destroys the rotor.
    EXPECT_EQ(hm.ram8(RAM_HAND_BOSS.cmd1), 0x41);
    EXPECT_EQ(r.regs.d[0], obj_addr(9, 31)) << "the last shot of the ring";
    EXPECT_EQ(obj(PART).handler(), BODY_PART_STATE) << "no wreck";
}

// Shooting the rotor down has the same result for the wings as letting it burst: bit 6 of cmd1.
// The phase stays at 1, since the rotor reports through that bit and not through the phase.
TEST_F(Boss1373FCParts, ADestroyedRotorOpensTheWings) {
    phase(1);
    part(ROTOR);
    hit(fix(5), 0);
    const RowResult r = frame();
    ASSERT_TRUE(r.done());
    EXPECT_EQ(hm.ram8(RAM_HAND_BOSS.cmd1), 0x40);
    EXPECT_EQ(params(5, 2, OBJ_STATE_FRAGMENT), (std::vector<uint32_t>{0x20200005}));
    EXPECT_EQ(played(r), (std::vector<uint8_t>{SOUND_EXPLOSION + SOUND_ALT_SHIFT}));
    EXPECT_EQ(obj(PART).handler(), BOSS_PART_STATE_WRECK);
    EXPECT_EQ(phase(), 1);
}

// Phase 5 is written when the arm is destroyed. At 4 the hatch is drawn but has the invulnerable
// bit, and a noted hitter gives no flash.
TEST_F(Boss1373FCParts, TheHatchOpensToHitsFromPhase5) {
    for (int16_t p : {4, 5}) {
        SCOPED_TRACE(p);
        pool_all_free(hm);
        new_frame();
        phase(p);
        part(HATCH);
        hm.put8(PART + 53, 1);
        ASSERT_TRUE(frame().done());
        EXPECT_EQ(obj(PART).coll_flags() & 2, p == 4 ? 2 : 0);
        EXPECT_EQ(tiles(), (std::vector<uint16_t>{tile_of(HATCH_FRAME)}));
        EXPECT_EQ(obj(PART).colour(), p == 4 ? 0 : 6) << "the flash only when it can be hit";
    }
}

class Boss1373FCGun : public Boss1373FCParts {
protected:
    Boss1373FCGun() {
        // The parent's colour, 0x2C, differs from its base colour, 0x1B, which is how the housing
        // sees that the boss is flashing.
        put_obj(hm, 3, 0, obj(END_CHECK).colour(0x2C).base_colour(0x1B));
        part(BODY_PART_GUN_HOUSING, 9);
        hm.put16(RAM_RANK_WORD, 128);
    }
};

// The housing cannot be hit itself and copies the parent's state. Colour 0x2C gives the source
// 0x444000 + 64 * 0x2C = 0x444B00; once the parent's colour equals its base, the upload comes from
// 0x025540.
TEST_F(Boss1373FCGun, TheGunHousingShowsItsParentsFlashInItsPaletteAndEndsWithIt) {
    hm.put8(PART + 52, 0x14);
    ASSERT_TRUE(frame().done());
    EXPECT_EQ(obj(PART).coll_flags(), 0x16);
    EXPECT_EQ(obj(PART).box_left(), -264);
    EXPECT_EQ(obj(PART).base_colour(), 0x1B);
    EXPECT_EQ(pal_uploads(hm), (std::vector<PalUpload>{{32, 0x444000 + 64 * 0x2C, 0x1200}}));
    EXPECT_EQ(obj(PART).pixel_x(), 150);
    put_obj(hm, 3, 0, obj(END_CHECK).colour(0x1B));
    ASSERT_TRUE(frame().done());
    EXPECT_EQ(pal_uploads(hm).back(), (PalUpload{32, 0x025540, 0x1200}));
    // The flag is 0x40 here, 0x01 in the general test and 0xFF when a part sets it: what counts is
    // that it is not zero.
    hm.put8(END_CHECK + B1373FC_DEATH_FLAG, 0x40);
    ASSERT_TRUE(frame().done());
    EXPECT_TRUE(obj_is_free(hm, 4, 0));
}

// Bit 4: frames below the period 6 with their low three bits at most 4.
// Bit 3: frames below 100. At rank 384 both periods come out 0 and count
// as 1: frame 0 only. Each volley takes its first group, the next one
// when that is full, and none when both are: the volley is then smaller,
// its sound the same.
TEST_F(Boss1373FCGun, TheGunHousingsVolleysFireBelowTheirPeriods) {
    // Balls and slow say which volley is due by order and frame, and full lists the groups blocked
    // beforehand. With frame 5 at period 6 the low three bits are 5, so nothing fires although the
    // frame is below the period.
    struct Case {
        uint8_t cmd2;
        uint16_t frame;
        bool balls, slow;
        std::vector<uint32_t> full = {};
        uint16_t rank = 128;
    } cases[] = {{0x10, 0, true, false},  {0x10, 4, true, false},  {0x10, 5, false, false}, {0x10, 6, false, false},
                 {0x10, 12, false, false}, {0x08, 99, false, true}, {0x08, 100, false, false}, {0x18, 3, true, true},
                 {0x00, 0, false, false},  {0x18, 3, true, true, {9}}, {0x18, 3, true, true, {9, 10}},
                 {0x18, 3, true, true, {5}}, {0x18, 3, true, true, {5, 6}},
                 {0x18, 0, true, true, {}, 384}, {0x18, 1, false, false, {}, 384}};
    const std::vector<uint32_t> none;
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.cmd2) + " " + std::to_string(k.frame) + " full " + std::to_string(k.full.size()) +
                     " rank " + std::to_string(k.rank));
        // Empties the spawn groups between cases but not group 4, so one housing goes through all
        // the cases.
        for (uint32_t g = 5; g < 12; g++)
            for (uint32_t s = 0; s < 32; s++) {
                hm.put32(obj_addr(g, s), 0);
                obj_set_free(hm, g, s, true);
            }
        for (uint32_t g : k.full) fill_groups(g, 1);
        // Works out the expected group: the first of the pair that is not blocked, or 0 for none.
        // 0 can stand for none because neither volley spawns into group 0.
        const auto group_of = [&](uint32_t first) {
            for (uint32_t g = first; g < first + 2; g++)
                if (std::find(k.full.begin(), k.full.end(), g) == k.full.end()) return g;
            return 0u;
        };
        const uint32_t ball_group = k.balls ? group_of(9) : 0, slow_group = k.slow ? group_of(5) : 0;
        hm.put8(RAM_HAND_BOSS.cmd2, k.cmd2);
        hm.put16(RAM_RANK_WORD, k.rank);
        frame_no(k.frame);
        const RowResult r = frame();
        ASSERT_TRUE(r.done());
        EXPECT_EQ(hm.ram8(RAM_HAND_BOSS.cmd2), k.cmd2) << "not cleared";
        EXPECT_EQ(params(5, 7, 0x0CD956), (ball_group ? std::vector<uint32_t>{0x4CFE0000, 0x4C0A0000} : none));
        EXPECT_EQ(params(5, 7, 0x0CDCA0), (ball_group ? std::vector<uint32_t>{0x50FE0000, 0x500A0000} : none));
        // Depends on the order and not on the group found: with groups 9 and 10 both full no ball
        // appears, yet the sound still plays.
        EXPECT_EQ(played(r), k.balls ? std::vector<uint8_t>{SOUND_BEAM + SOUND_ALT_SHIFT} : std::vector<uint8_t>{});
        EXPECT_EQ(params(5, 7, 0x0CDDB0), (slow_group ? std::vector<uint32_t>{0x50FE0000, 0x500A0000} : none));
        if (ball_group) {
            EXPECT_EQ(live(ball_group, 1, 0x0CD956).size() + live(ball_group, 1, 0x0CDCA0).size(), 4u);
            // The two 0x0CD956 objects are spawned first: they take the first slots.
            std::vector<uint32_t> slots;
            for (uint32_t s = 0; s < 4; s++) slots.push_back(obj(obj_addr(ball_group, s)).handler());
            EXPECT_EQ(slots, (std::vector<uint32_t>{0x0CD956, 0x0CD956, 0x0CDCA0, 0x0CDCA0}));
        }
        if (slow_group) {
            EXPECT_EQ(live(slow_group, 1, 0x0CDDB0).size(), 2u);
        }
    }
}

// ---- wings --------------------------------------------------------------------------------------------

class Boss1373FCWings : public Boss1373FCParts {
protected:
    // Less 391 these give 500 - 391 = 109 and 450 - 391 = 59 across. Down, the left wing has 180 -
    // 64 = 116 and the right one its plain 20.
    Boss1373FCWings() {
        hm.put16(B1373FC_WING_LEFT_X, 500);
        hm.put16(B1373FC_WING_LEFT_Y, 180);
        hm.put16(B1373FC_WING_RIGHT_X, 450);
        hm.put16(B1373FC_WING_RIGHT_Y, 20);
    }
};

// The mount at the wing position less 391 (and 64 up for the left wing),
// drawn 80 to the left; the flap 27 to the left and, for the right wing,
// 32 down and upside down.
TEST_F(Boss1373FCWings, EachWingDrawsItsMountAndFlapFromTheMountWords) {
    // Positions worked out: the left mount at (149, 216) with its flap at (202, 216), the right
    // mount at (99, 120) with its flap at (152, 152).
    struct Case {
        uint32_t type;
        int mx, my, fx, fy;
        uint8_t flip;
    } cases[] = {{BODY_PART_WING_LEFT, 120 + 109 - 80, 100 + 116, 120 + 109 - 27, 100 + 116, 0},
                 {BODY_PART_WING_RIGHT, 120 + 59 - 80, 100 + 20, 120 + 59 - 27, 100 + 20 + 32, 2}};
    for (const Case& k : cases) {
        SCOPED_TRACE(hex(k.type));
        pool_all_free(hm);
        new_frame();
        part(k.type);
        hm.put16(PART + 60, 0);  // the opening's fraction: the start leaves it
        // The second frame draws where the first did: the offsets the flap
        // leaves are set again for the mount.
        for (int f = 0; f < 2; f++) {
            SCOPED_TRACE(f);
            new_frame();
            ASSERT_TRUE(frame().done());
            const std::vector<SpriteDrawn> s = drawn_sprites(hm);
            ASSERT_EQ(s.size(), 2u);
            // The zoom is compared with itself, so only tile and position are checked here.
            EXPECT_EQ(s[0], (SpriteDrawn{tile_of(WING_MOUNT), k.mx, k.my, s[0].zoom}));
            EXPECT_EQ(s[1], (SpriteDrawn{tile_of(WING_FRAMES), k.fx, k.fy, s[1].zoom}));
        }
        const GameObj o = obj(PART);
        EXPECT_EQ(o.flip(), k.flip);
        EXPECT_EQ(o.zoom_x(), 13);
        EXPECT_EQ(o.base_colour(), 0xDE);
        // With no order to open, the opening is raised from 0 to its lower limit, 0x8000 or 0.5,
        // and held there.
        EXPECT_EQ(hm.ram32(PART + 58), 0x8000u);
    }
}

// A quarter pixel a frame between 0.5 and 7.5, held there exactly.
TEST_F(Boss1373FCWings, TheFlapOpensAndClosesByAQuarterFrameAFrame) {
    part(BODY_PART_WING_LEFT);
    hm.put16(PART + 60, 0);  // the opening's fraction: the start leaves it
    // Bit 5 opens the flap while it is set. The opening starts from 0, below the lower limit, so
    // after f + 1 steps it is (f + 1) / 4: frame 1 shows on the fourth step and the limit of 7.5
    // is reached on the thirtieth.
    hm.put8(RAM_HAND_BOSS.cmd1, 0x20);
    std::vector<uint32_t> frames;
    for (int f = 0; f < 34; f++) {
        ASSERT_TRUE(frame().done());
        frames.push_back((obj(PART).frame() - WING_FRAMES) / 8);
    }
    EXPECT_EQ(hm.ram32(PART + 58), 0x78000u);
    for (int f = 0; f < 34; f++) EXPECT_EQ(frames[size_t(f)], std::min(uint32_t(f + 1) / 4, 7u)) << f;
    hm.put8(RAM_HAND_BOSS.cmd1, 0);
    // Closing from 7.5 to 0.5 takes 0x70000 / 0x4000 = 28 steps; the twenty-ninth shows that it
    // stays there.
    for (int f = 0; f < 29; f++) {
        ASSERT_TRUE(frame().done());
        const int32_t open = std::max(0x78000 - 0x4000 * (f + 1), 0x8000);
        EXPECT_EQ(obj(PART).frame(), WING_FRAMES + 8 * uint32_t(open >> 16)) << "closing " << f;
    }
    EXPECT_EQ(hm.ram32(PART + 58), 0x8000u);
    EXPECT_EQ(obj(PART).frame(), WING_FRAMES);
}

// The wings open to hits by the bit the rotor leaves in cmd1 and not by the phase, so both halves
// run at phase 3. The hitter is noted anew for the second frame, where it must give the flash.
TEST_F(Boss1373FCWings, TheWingsCanBeHitOnlyWhileCmd1Bit6IsSet) {
    phase(3);  // the rotor's phase: the wings stay on
    part(BODY_PART_WING_RIGHT);
    hm.put8(PART + 53, 1);
    ASSERT_TRUE(frame().done());
    EXPECT_EQ(obj(PART).coll_flags() & 2, 2);
    EXPECT_EQ(obj(PART).colour(), 0xDE);
    hm.put8(RAM_HAND_BOSS.cmd1, 0x40);
    hm.put8(PART + 53, 1);
    ASSERT_TRUE(frame().done());
    EXPECT_EQ(obj(PART).coll_flags() & 2, 0);
    EXPECT_EQ(obj(PART).colour(), 6);
    EXPECT_EQ(hm.ram8(PART + B1373FC_DEATH_FLAG), 0);
    EXPECT_TRUE(live(5, 2, OBJ_STATE_FRAGMENT).empty());
}

// The left wing reads bits 4 and 3 and leaves them; the right one clears
// them and plays sound 17 for each volley.
TEST_F(Boss1373FCWings, TheLeftWingReadsTheMineBitsAndTheRightWingTakesThem) {
    // Both wings read the same order bits. Because the left one leaves them and the right one
    // clears them, the left wing has to step first in a frame for both to fire.
    part(BODY_PART_WING_LEFT);
    hm.put8(RAM_HAND_BOSS.cmd1, 0x18);
    RowResult r = frame();
    ASSERT_TRUE(r.done());
    EXPECT_EQ(hm.ram8(RAM_HAND_BOSS.cmd1), 0x18);
    // Bit 4's five mines come first and bit 3's eight after them, 13 in all, which fits in the
    // first group.
    EXPECT_EQ(params(5, 2, MINE), (std::vector<uint32_t>{0xEC12C000, 0xFB12C000, 0x0A12C000, 0x1912C000, 0x2912C000,
                                                         0xCE404000, 0xDD404000, 0xEC404000, 0xFB404000, 0x0A404000,
                                                         0x19404000, 0x29404000, 0x38404000}));
    EXPECT_TRUE(r.sound_msgs.empty());

    pool_all_free(hm);
    part(BODY_PART_WING_RIGHT);
    hm.put8(RAM_HAND_BOSS.cmd1, 0x19);
    r = frame();
    ASSERT_TRUE(r.done());
    EXPECT_EQ(hm.ram8(RAM_HAND_BOSS.cmd1), 0x01);
    EXPECT_EQ(params(5, 2, MINE), (std::vector<uint32_t>{0xEC2D4000, 0xFB2D4000, 0x0A2D4000, 0x192D4000, 0x292D4000,
                                                         0xCEFFC000, 0xDDFFC000, 0xECFFC000, 0xFBFFC000, 0x0AFFC000,
                                                         0x19FFC000, 0x29FFC000, 0x38FFC000}));
    EXPECT_EQ(played(r), (std::vector<uint8_t>{SOUND_LAUNCH + SOUND_ALT_SHIFT, SOUND_LAUNCH + SOUND_ALT_SHIFT}));
    EXPECT_EQ(obj(live(5, 2, MINE)[0]).parent(), PART);

    // Each bit its own volley: bit 4 the five, bit 3 the eight.
    struct Single {
        // Cmd1_after shows the difference between the wings: unchanged for the left one, 0 for the
        // right one. First identifies the volley by its first param.
        uint32_t wing;
        uint8_t cmd1, cmd1_after;
        uint32_t first;
        size_t count;
    } singles[] = {{BODY_PART_WING_LEFT, 0x10, 0x10, 0xEC12C000, 5}, {BODY_PART_WING_LEFT, 0x08, 0x08, 0xCE404000, 8},
                   {BODY_PART_WING_RIGHT, 0x10, 0x00, 0xEC2D4000, 5}, {BODY_PART_WING_RIGHT, 0x08, 0x00, 0xCEFFC000, 8}};
    for (const Single& k : singles) {
        SCOPED_TRACE(hex(k.wing) + " " + hex(k.cmd1));
        pool_all_free(hm);
        part(k.wing);
        hm.put8(RAM_HAND_BOSS.cmd1, k.cmd1);
        r = frame();
        ASSERT_TRUE(r.done());
        const std::vector<uint32_t> mines = params(5, 2, MINE);
        ASSERT_EQ(mines.size(), k.count);
        EXPECT_EQ(mines[0], k.first);
        EXPECT_EQ(hm.ram8(RAM_HAND_BOSS.cmd1), k.cmd1_after);
        EXPECT_EQ(played(r), k.wing == BODY_PART_WING_RIGHT ? std::vector<uint8_t>{SOUND_LAUNCH + SOUND_ALT_SHIFT} : std::vector<uint8_t>{});
    }

    // The other bits of cmd1 start no volley on either wing.
    for (const uint32_t wing : {BODY_PART_WING_LEFT, BODY_PART_WING_RIGHT}) {
        pool_all_free(hm);
        part(wing);
        // Bits 0 to 2 are orders for the pincer and the arm, and both wings must pass over them.
        hm.put8(RAM_HAND_BOSS.cmd1, 0x07);
        ASSERT_TRUE(frame().done());
        EXPECT_TRUE(live(5, 2, MINE).empty()) << hex(wing);
    }
}

// Destroying either wing sets phase 4: it throws its debris in that step and
// stays as a wreck; the other wing throws its debris on its next step and
// is gone the frame after.
TEST_F(Boss1373FCWings, ADestroyedWingSetsPhase4AndBothWingsBreakOff) {
    // The item's param and the two pieces of debris differ between the wings, so each row proves
    // that the wing used its own values.
    struct Case {
        uint32_t type;
        uint32_t item;
        std::vector<uint32_t> debris;
    } cases[] = {{BODY_PART_WING_LEFT, 3, {0x14280005, 0x54280005}}, {BODY_PART_WING_RIGHT, 1, {0x14170005, 0x54170005}}};
    for (const Case& k : cases) {
        SCOPED_TRACE(hex(k.type));
        pool_all_free(hm);
        phase(3);
        part(k.type);
        hit(fix(5), 0);
        RowResult r = frame();
        ASSERT_TRUE(r.done());
        EXPECT_EQ(phase(), 4);
        EXPECT_EQ(params(5, 2, OBJ_STATE_ITEM), (std::vector<uint32_t>{k.item}));
        EXPECT_EQ(params(5, 2, OBJ_STATE_FRAGMENT), k.debris);
        EXPECT_EQ(played(r), (std::vector<uint8_t>{SOUND_EXPLOSION + SOUND_ALT_SHIFT}));
        EXPECT_EQ(obj(PART).handler(), BOSS_PART_STATE_WRECK);

        // The phase is still 4 from the break above, so a fresh wing of the same type now plays
        // the wing that was not shot. It throws the same debris but drops no item and leaves no
        // wreck.
        pool_all_free(hm);
        part(k.type);
        r = frame();
        ASSERT_TRUE(r.done());
        EXPECT_EQ(params(5, 2, OBJ_STATE_FRAGMENT), k.debris);
        EXPECT_TRUE(live(5, 2, OBJ_STATE_ITEM).empty());
        EXPECT_EQ(obj(PART).handler(), BODY_PART_STATE);
        ASSERT_TRUE(frame().done());
        EXPECT_TRUE(obj_is_free(hm, 4, 0));
    }
    // Hit points below 0 destroy it too; a fraction left does not.
    for (auto [damage, destroyed] : {std::pair<int32_t, bool>{fix(6), true}, {fix(5) - 0x8000, false}}) {
        // With five hit points, 6.0 leaves -1 and destroys, while 4.5 leaves 0.5 and must not: the
        // whole 16.16 value is compared with 0, not a rounded one.
        SCOPED_TRACE(hex(uint32_t(damage)));
        pool_all_free(hm);
        phase(3);
        part(BODY_PART_WING_LEFT);
        hit(damage, 0);
        ASSERT_TRUE(frame().done());
        EXPECT_EQ(phase(), destroyed ? 4 : 3);
        EXPECT_EQ(live(5, 2, OBJ_STATE_ITEM).size(), destroyed ? 1u : 0u);
        EXPECT_EQ(obj(PART).handler(), destroyed ? BOSS_PART_STATE_WRECK : BODY_PART_STATE);
    }
}

// boss_phase is signed: a phase read as negative has passed no gate.
TEST_F(Boss1373FCParts, APhaseReadAsNegativeEndsNoPart) {
    hm.poke_rom16(PINCER_LIST, 1);
    hm.poke_rom32(PINCER_LIST + 2, 0x20400005);
    hm.poke_rom16(PINCER_LIST + 6, 0xFFFF);
    for (const uint32_t type : {BODY_PART_WING_LEFT, BODY_PART_WING_RIGHT, uint32_t(0x13971C), PINCER, ARM}) {
        SCOPED_TRACE(hex(type));
        pool_all_free(hm);
        new_frame();
        // 0x8000 is -32768 when signed. Read as unsigned it would be 32768, past every gate, and
        // all five types would break at once.
        phase(int16_t(0x8000));
        part(type);
        ASSERT_TRUE(frame().done());
        EXPECT_EQ(hm.ram8(PART + B1373FC_DEATH_FLAG), 0);
        EXPECT_TRUE(live(5, 2, OBJ_STATE_FRAGMENT).empty());
        EXPECT_TRUE(live(5, 2, 0x13A608).empty());
        EXPECT_EQ(phase(), int16_t(0x8000));
    }
}

// ---- armour plates ------------------------------------------------------------------------------------

// Each plate, invulnerable and drawn with its own frame, falls at its own
// phase into ten pieces and is gone on its next frame without a wreck.
TEST_F(Boss1373FCParts, EachArmourPlateFallsAtItsPhase) {
    // Plate i falls from phase 6 + i on, so the first goes at 6 and the fifth at 10. The order
    // here must match ARMOUR_FRAMES.
    const uint32_t types[] = {0x13971C, 0x139878, 0x1399D4, 0x139B30, 0x139C8C};
    const std::vector<uint32_t> pieces = {0x0020DC00, 0x0038EC00, 0x0050FC00, 0x00680C00, 0x007F1C00,
                                          0x1020E400, 0x1038F400, 0x10500400, 0x10681400, 0x107F2400};
    for (uint32_t i = 0; i < 5; i++) {
        SCOPED_TRACE(i);
        // One phase before the gate, the gate itself, and 11, the phase that the hatch's
        // destruction writes. The last shows that a plate whose own phase was skipped still falls.
        for (int16_t p : {int16_t(5 + i), int16_t(6 + i), int16_t(11)}) {
            SCOPED_TRACE(p);
            pool_all_free(hm);
            new_frame();
            phase(p);
            part(types[i]);
            hm.put8(PART + 79, 0x33);
            hm.put8(PART + 29, 6);
            ASSERT_TRUE(frame().done());
            EXPECT_EQ(tiles(), (std::vector<uint16_t>{tile_of(ARMOUR_FRAMES[i])}));
            // The low byte of the word at offset 8 of a sprite entry is its colour. Checking it
            // there shows that the own colour was set before drawing and not just afterwards.
            EXPECT_EQ(hm.ram16(SPRITE_FIRST + 8) & 0xFF, 0x33) << "drawn in its own colour, not the flash's";
            EXPECT_EQ(obj(PART).coll_flags() & 2, 2);
            EXPECT_EQ(obj(PART).colour(), 0x33);
            EXPECT_EQ(obj(PART).box_bottom(), 135);
            const bool falls = p >= int16_t(6 + i);
            EXPECT_EQ(params(5, 2, 0x13A608), falls ? pieces : std::vector<uint32_t>{});
            // The falling plate is still drawn in the step that throws its pieces; the slot is
            // freed on this one.
            ASSERT_TRUE(frame().done());
            EXPECT_EQ(obj_is_free(hm, 4, 0), falls);
        }
    }
}

// ---- pincer ----------------------------------------------------------------------------------------------

class Boss1373FCPincer : public Boss1373FCParts {
protected:
    Boss1373FCPincer() {
        // Two steps of {zoom, jaw offset} pairs.
        hm.poke_rom16(PINCER_LIST, 1);
        // The high word is the zoom and the low word the signed offset w: first 0x2040 with 5,
        // then 0x1008 with 0xFFF6, which is -10.
        hm.poke_rom32(PINCER_LIST + 2, 0x20400005);
        hm.poke_rom16(PINCER_LIST + 6, 1);
        hm.poke_rom32(PINCER_LIST + 8, 0x1008FFF6);
        hm.poke_rom16(PINCER_LIST + 12, 0xFFFF);
        part(PINCER);
        hm.put16(RAM_RANK_WORD, 128);
    }
};

// The base at the part, then two jaws 128 + w to the right at w - 26 and
// w + 42 below it, zoomed by the pair's high word; all in its own colour,
// whatever colour the last frame left.
TEST_F(Boss1373FCPincer, ItDrawsItsBaseAndTwoJawsFromTheListsPairs) {
    // A flash colour from the frame before, which none of the three sprites may take over.
    hm.put8(PART + 29, 6);
    ASSERT_TRUE(frame().done());
    std::vector<SpriteDrawn> s = drawn_sprites(hm);
    ASSERT_EQ(s.size(), 3u);
    for (uint32_t i = 0; i < 3; i++) EXPECT_EQ(hm.ram16(SPRITE_FIRST + 16 * i + 8) & 0xFF, 0xDE) << i;
    EXPECT_EQ(s[0].tile, tile_of(PINCER_BASE));
    EXPECT_EQ(s[0].x, 150);
    EXPECT_EQ(s[0].y, 88);
    EXPECT_EQ(s[1].tile, tile_of(BODY_PART_PINCER_JAW));
    // For w = 5 both jaws are at x 283, with the upper one at y 67 and the lower one at y 135.
    EXPECT_EQ(s[1].x, 150 + 5 + 128);
    EXPECT_EQ(s[1].y, 88 + 5 - 26);
    EXPECT_EQ(s[2].x, 150 + 5 + 128);
    EXPECT_EQ(s[2].y, 88 + 5 + 42);
    EXPECT_EQ(hm.ram16(PART + 30), 0x2040);
    EXPECT_EQ(obj(PART).coll_flags() & 2, 2);
    EXPECT_EQ(obj(PART).colour(), 0xDE);

    new_frame();
    // The second entry has w = -10, so the jaws move to x 268 and the lower one to y 120. The base
    // must not follow: its zoom and offsets are reset before it is drawn.
    ASSERT_TRUE(frame().done());
    s = drawn_sprites(hm);
    ASSERT_EQ(s.size(), 3u);
    EXPECT_EQ(s[0].zoom, 0) << "the base full size, whatever zoom the jaws left";
    EXPECT_EQ(s[0].x, 150) << "and at the part, whatever offsets the jaws left";
    EXPECT_EQ(s[0].y, 88);
    EXPECT_EQ(s[1].zoom, 0x1008);
    EXPECT_EQ(s[1].x, 150 - 10 + 128);
    EXPECT_EQ(s[2].y, 88 - 10 + 42);
    EXPECT_EQ(hm.ram16(PART + 30), 0x1008);
}

// cmd1 bit 1 empties its box, which keeps it out of the collision lists.
TEST_F(Boss1373FCPincer, Cmd1Bit1TakesItOutOfTheCollisionLists) {
    // The order of the two values matters. The first pass leaves a full box, so the second proves
    // that the step empties it and does not just find it empty.
    for (uint8_t cmd1 : {0x00, 0x02}) {
        SCOPED_TRACE(int(cmd1));
        new_frame();
        hm.put8(RAM_HAND_BOSS.cmd1, cmd1);
        ASSERT_TRUE(frame().done());
        const GameObj o = obj(PART);
        if (cmd1) {
            // Left and right are both 0, a box without width. Clearing the bit brings the box
            // back, since the step writes it anew each time.
            EXPECT_EQ(hm.ram32(PART + 44), 0u);
            EXPECT_TRUE(coll_list(hm, COLL_TARGETS).empty());
        } else {
            EXPECT_EQ(o.box_left(), 40);
            EXPECT_EQ(o.box_top(), -24);
            EXPECT_EQ(o.box_right(), 175);
            EXPECT_EQ(o.box_bottom(), 87);
            EXPECT_EQ(coll_list(hm, COLL_HAZARDS), (std::vector<uint32_t>{PART}));
        }
    }
}

TEST_F(Boss1373FCPincer, ItGrabsBelowThePeriodSnapsOnBit2AndEndsPastPhase4) {
    // At rank 128 the grab's period is 50, so frame 49 grabs and frame 50 does not. Bit 0 stays
    // set and repeats the grab; bit 2 is consumed, turning 0x05 into 0x01. Frame 0x8000 would pass
    // the test if the counter were read as signed.
    struct Case {
        uint8_t cmd1;
        uint16_t frame;
        uint32_t grabs, snaps;
        uint8_t cmd1_after;
    } cases[] = {{0x01, 49, 1, 0, 0x01},     {0x01, 50, 0, 0, 0x01}, {0x04, 0, 0, 1, 0x00}, {0x05, 0, 1, 1, 0x01},
                 {0x01, 0x8000, 0, 0, 0x01}};  // the frame counter compares unsigned
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.cmd1) + " " + std::to_string(k.frame));
        // Frees the objects of the case before, as the two spawns have one group each and the
        // counts are exact.
        for (uint32_t s = 0; s < 32; s++) obj_set_free(hm, 0, s, true), obj_set_free(hm, 11, s, true);
        hm.put8(RAM_HAND_BOSS.cmd1, k.cmd1);
        frame_no(k.frame);
        ASSERT_TRUE(frame().done());
        EXPECT_EQ(params(0, 1, 0x13B7B4), std::vector<uint32_t>(k.grabs, 0x48200000));
        EXPECT_EQ(params(11, 1, 0x13A38C), std::vector<uint32_t>(k.snaps, 0));
        EXPECT_EQ(hm.ram8(RAM_HAND_BOSS.cmd1), k.cmd1_after);
    }
    // The gate is above 4, the phase a destroyed wing writes, so the pincer outlives the wings and
    // goes when the arm's destruction writes 5.
    phase(4);
    ASSERT_TRUE(frame().done());
    EXPECT_EQ(hm.ram8(PART + B1373FC_DEATH_FLAG), 0);
    phase(5);
    ASSERT_TRUE(frame().done());
    EXPECT_EQ(hm.ram8(PART + B1373FC_DEATH_FLAG), 0xFF);
}

// The grab takes group 0 alone, the snap group 11 alone: with the group
// full there is none, and the snap's bit is taken all the same.
TEST_F(Boss1373FCPincer, ItsGrabAndSnapStayInTheirOneGroup) {
    // With both groups full, the loop over groups 1 to 10 shows that neither spawn falls back on
    // another group, unlike the volleys that may use two.
    fill_groups(0, 1);
    fill_groups(11, 1);
    hm.put8(RAM_HAND_BOSS.cmd1, 0x05);
    frame_no(0);
    ASSERT_TRUE(frame().done());
    for (uint32_t g = 1; g < 11; g++) {
        EXPECT_TRUE(live(g, 1, 0x13B7B4).empty()) << g;
        EXPECT_TRUE(live(g, 1, 0x13A38C).empty()) << g;
    }
    EXPECT_EQ(hm.ram8(RAM_HAND_BOSS.cmd1), 0x01);
}

// ---- extending arm ----------------------------------------------------------------------------------------

class Boss1373FCArm : public Boss1373FCParts {
protected:
    Boss1373FCArm() {
        part(ARM, 20);
        hm.put16(RAM_RANK_WORD, 128);
    }
    std::vector<uint16_t> segment_tiles() const {
        std::vector<uint16_t> out;
        const std::vector<SpriteDrawn> s = drawn_sprites(hm);
        // The arm draws its base first and then, for each segment, the segment and its mirror
        // image. The segments are therefore the odd entries, 1 to 15.
        for (size_t i = 1; i < s.size(); i += 2) out.push_back(s[i].tile);
        return out;
    }
};

// Segment i shows empty past the extension's whole segments, full below
// them, and the growing frame at them.
TEST_F(Boss1373FCArm, ItsEightSegmentsShowTheExtension) {
    const uint16_t E = tile_of(ARM_EMPTY), F = tile_of(ARM_FULL);
    auto G = [](uint32_t i) { return tile_of(GROWING_FRAMES + 8 * i); };
    // 0x2400 is where the growth stops, and all eight segments are full there. 0x8000 is the same
    // picture because the count is unsigned; as a signed value it would leave the arm empty.
    struct Case {
        uint16_t ext;
        std::vector<uint16_t> tiles;
    } cases[] = {
        {0x0000, {E, E, E, E, E, E, E, E}},
        {0x2400, {F, F, F, F, F, F, F, F}},
        {0x0B00, {F, G(3), G(0), E, E, E, E, E}},
        {0x0500, {G(1), E, E, E, E, E, E, E}},
        {0x1F80, {F, F, F, F, F, F, F, G(3)}},
        {0x8000, {F, F, F, F, F, F, F, F}},  // the count of whole segments is unsigned
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(hex(k.ext));
        new_frame();
        hm.put16(PART + 58, k.ext);
        ASSERT_TRUE(frame().done());
        EXPECT_EQ(segment_tiles(), k.tiles);
        EXPECT_EQ(hm.ram16(PART + 58), k.ext) << "no growth without cmd2 bit 7";
    }
    // A segment frame the sprite list cannot take makes the frame decline.
    hm.poke_rom32(ARM_EMPTY, 0);
    // At extension 0 all eight segments use the empty frame, so the one just spoiled is sure to be
    // drawn.
    hm.put16(PART + 58, 0);
    EXPECT_TRUE(declined_clean(frame()));
}

// The base at the part; segment i at (16 + 8i, 9) from it, its mirror image
// 62 lower and upside down; the position is restored.
TEST_F(Boss1373FCArm, TheSegmentsAndTheirMirrorImagesLieAlongTheArm) {
    hm.put8(PART + 28, 2);  // as the last mirror image of a frame leaves it
    ASSERT_TRUE(frame().done());
    const std::vector<SpriteDrawn> s = drawn_sprites(hm);
    // The base plus eight segments with a mirror image each: 1 + 8 * 2.
    ASSERT_EQ(s.size(), 17u);
    EXPECT_EQ(s[0], (SpriteDrawn{tile_of(ARM_BASE), 150, 88, s[0].zoom}));
    EXPECT_EQ(hm.ram16(SPRITE_FIRST + 8) & 0x0300, 0) << "the base unflipped";
    for (int i = 0; i < 8; i++) {
        SCOPED_TRACE(i);
        // The last segment, i = 7, is at 150 + 16 + 56 = 222; the rows lie at y 97 and y 159.
        EXPECT_EQ(s[size_t(1 + 2 * i)].x, 150 + 16 + 8 * i);
        EXPECT_EQ(s[size_t(1 + 2 * i)].y, 88 + 9);
        EXPECT_EQ(s[size_t(2 + 2 * i)].x, 150 + 16 + 8 * i);
        EXPECT_EQ(s[size_t(2 + 2 * i)].y, 88 + 9 + 62);
        EXPECT_EQ(hm.ram16(SPRITE_FIRST + 16 * uint32_t(1 + 2 * i) + 8) & 0x0300, 0);
        EXPECT_EQ(hm.ram16(SPRITE_FIRST + 16 * uint32_t(2 + 2 * i) + 8) & 0x0300, 0x0200)
            << "the mirror image flipped vertically";
    }
    // Drawing the segments moves the part itself along the arm. The position must be put back, or
    // its collision box would go with it.
    EXPECT_EQ(obj(PART).pixel_x(), 150);
    EXPECT_EQ(obj(PART).pixel_y(), 88);
    EXPECT_EQ(obj(PART).flip(), 2);
    EXPECT_EQ(obj(PART).base_colour(), 0xDE);
}

TEST_F(Boss1373FCArm, Cmd2Bit7GrowsItUntilItsHighByteIsPast35) {
    // Growth is 42 a frame as long as the high byte, read as signed, is at most 35: 0x23FF still
    // grows to 0x2429, 0x2400 stops. 0x8000 and 0xFF00 have negative high bytes and go on growing,
    // although the segment count treats the same word as unsigned.
    struct Case {
        uint16_t before, after;
    } cases[] = {{0x0000, 42}, {0x23FF, 0x23FF + 42}, {0x2400, 0x2400}, {0xFF00, 0xFF2A}, {0x8000, 0x8000 + 42}};
    for (const Case& k : cases) {
        SCOPED_TRACE(hex(k.before));
        hm.put16(PART + 58, k.before);
        hm.put8(RAM_HAND_BOSS.cmd2, 0x80);
        ASSERT_TRUE(frame().done());
        EXPECT_EQ(hm.ram16(PART + 58), k.after);
        // The order is not consumed, so the arm grows on every frame until the bit is cleared or
        // the limit is reached.
        EXPECT_EQ(hm.ram8(RAM_HAND_BOSS.cmd2), 0x80);
    }
}

// Period 10 at rank 128: a pair walking out along the arm each frame below
// it; the walk restarts when the bit is clear.
TEST_F(Boss1373FCArm, Cmd2Bit6FiresPairsWalkingOutAlongTheArm) {
    // N is the walk's position at +62, from 0 to 7: each pair advances it, and 7 goes back to 0.
    // On a frame past the period it waits where it is, so the walk resumes there.
    struct Case {
        uint8_t cmd2;
        uint16_t frame, n;
        bool fires;
        uint16_t n_after;
    } cases[] = {{0x40, 0, 0, true, 1},        {0x40, 9, 7, true, 0}, {0x40, 10, 3, false, 3}, {0x00, 0, 5, false, 0},
                 {0x40, 0x8000, 2, false, 2}};  // the frame counter compares unsigned
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.frame) + " " + std::to_string(k.n));
        for (uint32_t g = 5; g < 7; g++)
            for (uint32_t s = 0; s < 32; s++) obj_set_free(hm, g, s, true);
        hm.put8(RAM_HAND_BOSS.cmd2, k.cmd2);
        hm.put16(PART + 62, k.n);
        frame_no(k.frame);
        const RowResult r = frame();
        ASSERT_TRUE(r.done());
        EXPECT_EQ(hm.ram16(PART + 62), k.n_after);
        // The top byte of the param is the distance along the arm, 20 + 8n: 20 for the first pair
        // and 76 for the last. The two shots of a pair differ in the low 24 bits alone.
        const uint32_t along = uint32_t(20 + 8 * k.n) << 24;
        EXPECT_EQ(params(5, 2, 0x13BCAE),
                  (k.fires ? std::vector<uint32_t>{along | 0x16C000, along | 0x5A4000} : std::vector<uint32_t>{}));
        EXPECT_EQ(played(r), k.fires ? std::vector<uint8_t>{SOUND_LAUNCH + SOUND_ALT_SHIFT} : std::vector<uint8_t>{});
    }
}

TEST_F(Boss1373FCArm, DestroyedItSetsPhase5AndCmd1Bit1WidensItsBox) {
    // Bit 0 is not the arm's to read, so the box keeps its narrow width, -4 to 12. Bit 1 widens it
    // to 8 to 143, the same bit that empties the pincer's box.
    hm.put8(RAM_HAND_BOSS.cmd1, 0x01);
    ASSERT_TRUE(frame().done());
    EXPECT_EQ(obj(PART).box_left(), -4);
    EXPECT_EQ(obj(PART).box_right(), 12);
    hm.put8(RAM_HAND_BOSS.cmd1, 0x02);
    ASSERT_TRUE(frame().done());
    EXPECT_EQ(obj(PART).box_left(), 8);
    EXPECT_EQ(obj(PART).box_right(), 143);
    EXPECT_EQ(obj(PART).box_top(), -6) << "the record's";
    for (const int16_t p : {4, 5}) {
        phase(p);
        ASSERT_TRUE(frame().done());
        EXPECT_EQ(hm.ram8(PART + B1373FC_DEATH_FLAG), p > 4 ? 0xFF : 0) << "it ends past phase 4: " << p;
    }
    // The loop's last pass set the flag; left set, it would free the arm on the next step before
    // the hit could be counted.
    hm.put8(PART + B1373FC_DEATH_FLAG, 0);
    // The arm is destroyed well before its turn to show that 5 is written from any earlier phase.
    // That 5 ends the pincer and opens the hatch to hits.
    phase(2);
    hit(fix(20), 0);
    ASSERT_TRUE(frame().done());
    EXPECT_EQ(phase(), 5);
    EXPECT_EQ(params(5, 2, OBJ_STATE_ITEM), (std::vector<uint32_t>{1}));
    EXPECT_EQ(hm.ram8(PART + B1373FC_DEATH_FLAG), 0) << "the phase is tested before it is written";
    EXPECT_EQ(obj(PART).handler(), BOSS_PART_STATE_WRECK);
    // Below 0 too; a fraction left keeps it.
    for (auto [damage, destroyed] : {std::pair<int32_t, bool>{fix(21), true}, {fix(20) - 0x8000, false}}) {
        // With 20 hit points, 21.0 leaves -1 and destroys, while 19.5 leaves half a point, and
        // with it the phase unchanged and no item.
        SCOPED_TRACE(hex(uint32_t(damage)));
        pool_all_free(hm);
        phase(2);
        part(ARM, 20);
        hit(damage, 0);
        ASSERT_TRUE(frame().done());
        EXPECT_EQ(phase(), destroyed ? 5 : 2);
        EXPECT_EQ(live(5, 2, OBJ_STATE_ITEM).size(), destroyed ? 1u : 0u);
    }
}

}  // namespace
