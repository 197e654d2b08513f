// The scripted sprite of the boss with the two arms, through its row: its
// own four script operations and the hand-over of the others, the three
// record layouts it steps itself (their loads, links and ends), the offsets
// of type 13 rebuilt on the anchor every frame, the other types through the
// animation service, and the draw, the registers and the free at the end.
#include <iterator>
#include <vector>

#include "game/bosses/scripted/fn_19AF06.h"
#include "game/core/boss_blocks.h"
#include "game/core/list_script.h"
#include "game/core/obj_common.h"
#include "tests/game/bosses/arms_boss_fixture.h"

namespace {

using namespace tq_arms_boss;

constexpr uint32_t S = obj_addr(3, 8);
constexpr uint32_t SCRIPT = 0x19C400, IDLE_SCRIPT = 0x19C4F0;

// Frame n: 2 cells down, 3 across, its tiles from 0x100 n (the high byte of
// a drawn tile names its frame); the sprite's top left corner lies 24 left
// of and 16 above its point.
constexpr uint32_t FRAMES = 0x1C3000;
constexpr uint32_t frame(uint32_t n) { return FRAMES + 0x40 * n; }
constexpr int16_t HALF_W = 24, HALF_H = 16;
constexpr int16_t AX = 130, AY = 70;  // the sprite's anchor

// Frame lists: a type word, then records {s16 duration, u32 frame, u16
// attribute (types 11, 13), u32 box, u32 box, s8 dx, s8 dy (type 13)}.
struct Rec {
    int16_t duration;
    uint32_t frame;  // the list a link (duration 0) names
    uint16_t attr = 0;
    uint32_t box_x = 0, box_y = 0;
    int8_t dx = 0, dy = 0;
};
constexpr Rec END{-1, 0};
constexpr Rec link_to(uint32_t list) { return {0, list}; }

constexpr uint32_t rec_size(uint16_t type) { return type == 3 ? 14 : type == 11 ? 16 : 18; }
// Each record names itself: frame n, attribute 0x5A00 + 0x11 n, boxes that
// differ in every word.
Rec rec(uint32_t n, int16_t duration, int8_t dx = 0, int8_t dy = 0) {
    return {duration, frame(n), uint16_t(0x5A00 + 0x11 * n), 0x00030009u + 0x10001u * n, 0x000C0021u + 0x10001u * n,
            dx, dy};
}

class ArmsBossSprite : public ArmsBossTest {
protected:
    ArmsBossSprite() {
        for (uint16_t n = 0; n < 8; n++) put_grid_frame(hm, frame(n), 2, 3, uint16_t(0x100 * n));
        ListScript(hm, IDLE_SCRIPT).op(SCRIPT_OP_WAIT, 100);
        scene();
    }
    // The list at `at`: its type word and records; the cursor of record i.
    uint32_t put_list(uint32_t at, uint16_t type, std::vector<Rec> recs) {
        hm.poke_rom16(at, type);
        uint32_t p = at + 2;
        for (const Rec& r : recs) {
            hm.poke_rom16(p, uint16_t(r.duration));
            hm.poke_rom32(p + 2, r.frame);
            uint32_t q = p + 6;
            if (type != 3) {
                hm.poke_rom16(q, r.attr);
                q += 2;
            }
            hm.poke_rom32(q, r.box_x);
            hm.poke_rom32(q + 4, r.box_y);
            if (type == 13) hm.poke_rom_bytes(q + 8, {uint8_t(r.dx), uint8_t(r.dy)});
            p += rec_size(type);
        }
        return at + 2;
    }
    // The sprite on its anchor, idle in its script, showing `shown` of a
    // list of `type` with the cursor at `cursor`.
    void sprite(uint16_t type, uint32_t cursor, uint32_t shown, int16_t timer, uint32_t script = IDLE_SCRIPT) {
        GameObj o = GameObj{}.handler(ARMS_SPRITE_SELF).world_x(fixed(AX)).world_y(fixed(AY)).script(script);
        o.script_timer(uint16_t(hm.rom.at(script + 4) << 8 | hm.rom.at(script + 5)));
        o.anim_type(type).anim_list(cursor).frame(shown).anim_timer(uint16_t(timer));
        o.flip(0x81).box_left(-1).box_right(-2).box_top(-3).box_bottom(-4);
        put_obj(hm, 3, 8, o);
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
    }
    bool freed() const { return obj_is_free(hm, 3, 8); }
    // The registers of a frame drawn from a two-cell-high grid.
    native_regs_t drawn_regs() const {
        native_regs_t want = after(S);
        want.d[0] = 0xFFFF;
        want.d[1] = 0x1FFFF;
        want.a[1] = SPRITE_FIRST + 6 * 16;
        return want;
    }
    // What record `r` loads: frame, boxes and, with an attribute, the flip.
    void expect_loaded(const Rec& r, bool attr) const {
        const GameObj o = obj(S);
        EXPECT_EQ(o.frame(), r.frame);
        EXPECT_EQ(hm.ram32(S + 44), r.box_x);
        EXPECT_EQ(hm.ram32(S + 48), r.box_y);
        EXPECT_EQ(o.flip(), attr ? uint8_t(r.attr) : 0x81);
    }
};

constexpr uint32_t L3 = 0x19C200, L11 = 0x19C260, L13 = 0x19C2C0, L13B = 0x19C300, L0 = 0x19C340, L20 = 0x19C380;

// ---- the frame lists ---------------------------------------------------------------------------

// Types 3 and 11 count their record down, load the next one when its time
// is up (type 3 without an attribute), and end on a negative duration: the
// timer goes to -1 and the sprite is freed after drawing its last frame.
TEST_F(ArmsBossSprite, ListsOfType3And11LoadTheirRecordsAndEnd) {
    struct Case {
        uint16_t type;
        uint32_t at;
        int16_t timer;
        uint32_t cursor_rec;  // the record shown before the call
        uint32_t want_rec;    // the record shown after it
        int16_t want_timer;
    } cases[] = {
        {3, L3, 3, 0, 0, 2},  {3, L3, 0, 0, 1, 4},  {3, L3, 0, 1, 1, -1}, {3, L3, -1, 1, 1, -1},
        {11, L11, 1, 0, 0, 0}, {11, L11, 0, 0, 1, 4}, {11, L11, 0, 1, 1, -1}, {11, L11, -7, 1, 1, -7},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.type << " " << k.timer << " " << k.cursor_rec);
        scene();
        const Rec recs[] = {rec(2, 5), rec(3, 5), END};
        const uint32_t first = put_list(k.at, k.type, {recs[0], recs[1], recs[2]});
        const uint32_t size = rec_size(k.type);
        sprite(k.type, first + size * k.cursor_rec, recs[k.cursor_rec].frame, k.timer);
        hm.put32(S, 0);  // a sprite that goes on writes its own state back
        const RowResult r = call(ARMS_SPRITE_SELF, S);
        ASSERT_TRUE(r.done());
        const GameObj o = obj(S);
        EXPECT_EQ(o.anim_list(), first + size * k.want_rec);
        EXPECT_EQ(int16_t(o.anim_timer()), k.want_timer);
        EXPECT_EQ(o.anim_type(), k.type);
        if (k.want_rec != k.cursor_rec) expect_loaded(recs[k.want_rec], k.type == 11);
        else EXPECT_EQ(o.frame(), recs[k.cursor_rec].frame);
        EXPECT_EQ(o.pixel_x(), AX - HALF_W);
        EXPECT_EQ(o.pixel_y(), AY - HALF_H);
        const std::vector<SpriteDrawn> drawn = drawn_sprites(hm);
        ASSERT_EQ(drawn.size(), 6u);
        EXPECT_EQ(drawn[0].tile >> 8, 2 + k.want_rec);
        EXPECT_TRUE(same_regs(r.regs, drawn_regs()));
        EXPECT_EQ(freed(), k.want_timer < 0);
        EXPECT_EQ(o.handler(), k.want_timer < 0 ? 0u : ARMS_SPRITE_SELF);
    }
}

// Type 13 adds the record's offsets to the sprite's point on every frame it
// shows, from the anchor afresh each time, and ends like the others.
TEST_F(ArmsBossSprite, Type13OffsetsTheSpriteOnEveryFrameOfItsRecord) {
    const Rec recs[] = {rec(4, 2, 3, -5), rec(5, 1, -7, 2)};
    const uint32_t first = put_list(L13, 13, {recs[0], recs[1], END});
    sprite(13, first, frame(4), 2);
    struct Step {
        uint32_t rec;
        int16_t timer;
    } steps[] = {{0, 1}, {0, 0}, {1, 0}, {1, -1}};
    for (uint32_t f = 0; f < std::size(steps); f++) {
        SCOPED_TRACE(f);
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        const RowResult r = call(ARMS_SPRITE_SELF, S);
        ASSERT_TRUE(r.done());
        const Rec& want = recs[steps[f].rec];
        const GameObj o = obj(S);
        EXPECT_EQ(o.anim_list(), first + 18 * steps[f].rec);
        EXPECT_EQ(int16_t(o.anim_timer()), steps[f].timer);
        EXPECT_EQ(o.world_pixel_x(), AX);
        EXPECT_EQ(o.pixel_x(), AX + want.dx - HALF_W);
        EXPECT_EQ(o.pixel_y(), AY + want.dy - HALF_H);
        if (steps[f].rec == 1) expect_loaded(want, true);
        const std::vector<SpriteDrawn> drawn = drawn_sprites(hm);
        ASSERT_EQ(drawn.size(), 6u);
        EXPECT_EQ(drawn[0].tile >> 8, 4 + steps[f].rec);
        EXPECT_EQ(freed(), steps[f].timer < 0);
        if (freed()) break;
    }
    EXPECT_TRUE(freed());

    // A timer already run out keeps the offsets and stays.
    scene();
    sprite(13, first + 18, frame(5), -1);
    ASSERT_TRUE(call(ARMS_SPRITE_SELF, S).done());
    EXPECT_EQ(int16_t(obj(S).anim_timer()), -1);
    EXPECT_EQ(obj(S).pixel_x(), AX - 7 - HALF_W);
    EXPECT_EQ(obj(S).pixel_y(), AY + 2 - HALF_H);
    EXPECT_TRUE(freed());
}

// A link starts the list it names, type word first: a type-13 list by its
// own load (its offsets at once), the others by the animation service. A
// list the service cannot start is left as it stands in types 3 and 11,
// and declines in type 13. The new record's timer is lowered on the frame.
TEST_F(ArmsBossSprite, ALinkStartsTheListItNames) {
    const Rec to13 = rec(6, 4, -9, 11);
    put_list(L13, 13, {to13, END});
    hm.poke_rom16(L0, 0);
    put_anim_list(hm, L0 + 2, {{7, frame(7)}, {-1, 0}});
    hm.poke_rom16(L20, 20);
    struct Case {
        uint16_t from;
        uint32_t from_at, to;
        bool done;
        uint16_t want_type;
        uint32_t want_frame;
        int16_t want_timer, dx, dy;
    } cases[] = {
        {3, L3, L13, true, 13, frame(6), 3, -9, 11}, {11, L11, L13, true, 13, frame(6), 3, -9, 11},
        {13, L13B, L13, true, 13, frame(6), 3, -9, 11}, {3, L3, L0, true, 0, frame(7), 6, 0, 0},
        {13, L13B, L0, true, 0, frame(7), 6, 0, 0},   {3, L3, L20, true, 20, frame(1), -1, 0, 0},
        {11, L11, L20, true, 20, frame(1), -1, 0, 0},       {13, L13B, L20, false, 0, 0, 0, 0, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.from << " to " << hex(k.to));
        scene();
        const uint32_t first = put_list(k.from_at, k.from, {rec(1, 2, 1, 1), link_to(k.to)});
        sprite(k.from, first, frame(1), 0);
        const RowResult r = call(ARMS_SPRITE_SELF, S);
        if (!k.done) {
            EXPECT_TRUE(declined_clean(r));
            continue;
        }
        ASSERT_TRUE(r.done());
        const GameObj o = obj(S);
        EXPECT_EQ(o.anim_type(), k.want_type);
        EXPECT_EQ(o.anim_list(), k.to + 2);
        EXPECT_EQ(o.frame(), k.want_frame);
        EXPECT_EQ(int16_t(o.anim_timer()), k.want_timer);
        EXPECT_EQ(o.pixel_x(), AX + k.dx - HALF_W);
        EXPECT_EQ(o.pixel_y(), AY + k.dy - HALF_H);
        if (k.want_type == 13) expect_loaded(to13, true);
        EXPECT_EQ(freed(), k.want_timer < 0);
    }
}

// Other types go to the animation service; one it cannot step declines.
TEST_F(ArmsBossSprite, OtherTypesAreSteppedByTheAnimationService) {
    hm.poke_rom16(L0, 0);
    const uint32_t first = L0 + 2;
    put_anim_list(hm, first, {{1, frame(2)}, {3, frame(3)}, {-1, 0}});
    sprite(0, first, frame(2), 0);
    const RowResult r = call(ARMS_SPRITE_SELF, S);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(obj(S).anim_list(), first + 6);
    EXPECT_EQ(obj(S).frame(), frame(3));
    EXPECT_EQ(drawn_sprites(hm)[0].tile >> 8, 3);
    EXPECT_TRUE(same_regs(r.regs, drawn_regs()));
    EXPECT_FALSE(freed());

    sprite(17, first, frame(2), 0);
    EXPECT_TRUE(declined_clean(call(ARMS_SPRITE_SELF, S)));
}

// ---- the script ----------------------------------------------------------------------------------

// Heading, target and homing are the sprite's own operations; the rest go
// to the engine, whose sounds wait for the frame's end. The sprite stands
// on the anchor the script leaves.
TEST_F(ArmsBossSprite, TheScriptRunsItsOwnOperationsAndHandsTheRestOn) {
    const uint32_t first = put_list(L3, 3, {rec(2, 5), END});
    hm.put32(RAM_TARGET_PLAYER, PLAYER_RECS[1]);
    ListScript(hm, SCRIPT)
        .op(SCRIPT_OP_SET_ANGLE, 0, 0x1111, 0x4080)
        .op(SCRIPT_OP_TARGET_PLAYER, 0)
        .op(SCRIPT_OP_SET_SPEED, 0, 0x00C0, 0x2222)
        .op(SCRIPT_OP_SOUND, 0, 37, 0xFFFF)
        .op(SCRIPT_OP_WAIT, 5);
    sprite(3, first, frame(2), 3, SCRIPT);
    RowResult r = call(ARMS_SPRITE_SELF, S);
    ASSERT_TRUE(r.done());
    GameObj o = obj(S);
    EXPECT_EQ(o.angle(), 0x4080);
    EXPECT_EQ(o.target(), PLAYER_RECS[1]);
    EXPECT_EQ(o.speed(), 0x00C0);
    EXPECT_EQ(o.script(), SCRIPT + 40);
    EXPECT_EQ(o.script_timer(), 4);
    EXPECT_EQ(played(r), std::vector<uint8_t>({37}));
    EXPECT_TRUE(same_regs(r.regs, drawn_regs()));

    // Homing on a target within reach ends at once; the next entry runs.
    ListScript(hm, SCRIPT).op(SCRIPT_OP_HOME_TURNING, 0x8000, 0x10, 0x0400).op(SCRIPT_OP_WAIT, 7);
    sprite(3, first, frame(2), 3, SCRIPT);
    hm.put16(S + 66, 0x0200);
    hm.put16(S + 76, AX + 2);
    hm.put16(S + 78, AY - 1);
    ASSERT_TRUE(call(ARMS_SPRITE_SELF, S).done());
    EXPECT_EQ(obj(S).script(), SCRIPT + 10);
    EXPECT_EQ(obj(S).script_timer(), 6);
    EXPECT_EQ(obj(S).speed(), 0x0200);

    // Out of reach it turns toward the target and moves along the heading.
    sprite(3, first, frame(2), 3, SCRIPT);
    hm.put16(S + 66, 0x00E0);
    hm.put16(S + 76, AX + 100);
    hm.put16(S + 78, AY);
    hm.put16(S + 32, 0x4000);
    ASSERT_TRUE(call(ARMS_SPRITE_SELF, S).done());
    o = obj(S);
    EXPECT_EQ(o.script(), SCRIPT);
    EXPECT_EQ(o.speed(), 0x00F0);
    EXPECT_EQ(o.angle(), 0x4000 - 0x0400);
    const uint8_t a = 0x3C;
    EXPECT_EQ(o.world_x(), fixed(AX) + 4 * sin_entry(uint8_t(a + 64)));
    EXPECT_EQ(o.world_y(), fixed(AY) + 4 * sin_entry(a));
    EXPECT_EQ(o.pixel_x(), o.world_pixel_x() - HALF_W);
    EXPECT_EQ(o.pixel_y(), o.world_pixel_y() - HALF_H);

    // A random turn of the heading, then a move along it.
    const uint32_t seed = 0x2468ACE1;
    hm.put32(SB_RNG2_SEED, seed);
    const int16_t turn = Obj_RandRange(&ctx, 0x1F);
    ListScript(hm, SCRIPT).op(SCRIPT_OP_WANDER, 3, 0x0020, 0x221F);
    sprite(3, first, frame(2), 3, SCRIPT);
    hm.put32(SB_RNG2_SEED, seed);
    hm.put16(S + 66, 0x00E0);
    hm.put16(S + 32, 0x4000);
    ASSERT_TRUE(call(ARMS_SPRITE_SELF, S).done());
    o = obj(S);
    const uint8_t w = uint8_t(0x40 + turn);
    EXPECT_EQ(o.angle() >> 8, w);
    EXPECT_EQ(o.speed(), 0x0100);
    EXPECT_EQ(o.world_x(), fixed(AX) + 4 * sin_entry(uint8_t(w + 64)));
    EXPECT_EQ(o.world_y(), fixed(AY) + 4 * sin_entry(w));
    EXPECT_EQ(o.script_timer(), 2);
}

// An operation neither the sprite nor the engine knows declines, and so
// does a frame the animation cannot step or the draw cannot draw, its
// script's sounds unsent.
TEST_F(ArmsBossSprite, WhatNeitherTheSpriteNorTheEngineRunsDeclines) {
    const uint32_t first = put_list(L3, 3, {rec(2, 5), END});
    ListScript(hm, SCRIPT).op(SCRIPT_OP_SET_ANGLE, 0, 0, 0x2000).op(0x19AFF0, 0, 1, 2).op(SCRIPT_OP_WAIT, 5);
    sprite(3, first, frame(2), 3, SCRIPT);
    EXPECT_TRUE(declined_clean(call(ARMS_SPRITE_SELF, S)));

    ListScript(hm, SCRIPT).op(SCRIPT_OP_SOUND, 0, 37, 0xFFFF).op(SCRIPT_OP_WAIT, 5);
    sprite(20, first, frame(2), 3, SCRIPT);
    EXPECT_TRUE(declined_clean(call(ARMS_SPRITE_SELF, S)));

    // A frame record with no cells down is one the sprite draw refuses.
    put_grid_frame(hm, frame(2), 0, 3, 0x200);
    sprite(3, first, frame(2), 3, SCRIPT);
    EXPECT_TRUE(declined_clean(call(ARMS_SPRITE_SELF, S)));
}

TEST_F(ArmsBossSprite, TheSpriteIsARowOfTheProgramsTable) {
    EXPECT_TRUE(rts_group_in_program_table(tq_rows_fn_19AF06, 12, true));
}

}  // namespace
