// Explosions and impact sprites through their rows: sounds, the random choice
// of animation, the spread of the drift, the zoomed member, the register form,
// and the ticks with their different landings of a looping table.
#include <algorithm>
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/sound_cmd.h"
#include "game/core/sprite.h"
#include "game/objects/obj_0D901A.h"
#include "game/objects/obj_0DBDA2.h"
#include "game/objects/obj_0DC076.h"
#include "tests/support/game_kit.h"
#include "tests/support/game_records.h"
#include "tests/support/m68k_asm.h"
#include "tests/support/rom_tables.h"
#include "tests/game/objects/object_rows.h"

namespace {

using namespace tq_test;

constexpr uint32_t GRID = 0x181000;  // a 2 x 3 grid frame
constexpr uint32_t SOUND_TABLE = 0x185000, SOUND_RECORDS = 0x186000;

constexpr uint32_t velocity_long(uint32_t i) { return 0x00004000 + i * 0x0203; }
constexpr uint32_t zoom_long(uint32_t i) { return 0x00010000 + i * 0x00012345; }

// The random byte ram_rng3_seed gives at its next step, and a seed whose next
// byte lies in lo..hi and, when asked, whose byte after that has these low six bits.
uint32_t next_byte(uint16_t seed) { return uint16_t(seed * 5 + 1) >> 8; }
uint16_t seed_giving(uint32_t lo, uint32_t hi, uint32_t then_low6 = 64) {
    for (uint32_t s = 0; s < 0x10000; s++) {
        const uint32_t b = next_byte(uint16_t(s));
        if (b < lo || b > hi) continue;
        // The second draw has bit 6 set above its six bits, so a wider mask shows.
        if (then_low6 < 64 && (next_byte(uint16_t(s * 5 + 1)) & 127) != (then_low6 | 64)) continue;
        return uint16_t(s);
    }
    ADD_FAILURE() << "no seed";
    return 0;
}
uint16_t seed_giving(uint32_t b) { return seed_giving(b, b); }

class Effects : public ObjectRowTest {
protected:
    const uint32_t obj = obj_addr(3, 2);
    const uint32_t parent = obj_addr(9, 5);

    Effects() {
        hm.poke_rom_bytes(GRID, {0, 2, 0, 3});
        // Spawn record: hit points 0x0104 and attack 0x0206 at +20, the box at +24.
        hm.poke_rom16(EXPL_SPAWN_RECORD + 20, 0x0104);
        hm.poke_rom16(EXPL_SPAWN_RECORD + 22, 0x0206);
        hm.poke_rom32(EXPL_SPAWN_RECORD + 24, 0xFFF0000F);
        hm.poke_rom32(EXPL_SPAWN_RECORD + 28, 0xFFEE0011);
        entry(EXPL_TABLE1, 4, 0x0101, frame_rec(1), 0xF1000001);
        entry(EXPL_TABLE2, 5, 0x0202, frame_rec(2), 0xF2000002);
        entry(EXPL_TABLE3, 6, 0x0303, frame_rec(3), 0xF3000003);
        entry(IMPACT_TABLE_SMALL, 7, 0x0404, frame_rec(4), 0xF4000004);
        entry(IMPACT_TABLE_BURST, 8, 0x0505, frame_rec(5), 0xF5000005);
        rom_longs(hm, MOVE_STEP_X, 450, velocity_long);
        rom_longs(hm, ROM_DEPTH_SCALE, 256, zoom_long);
        // Sound command n plays {3, 0x81, n & 0x1F} and {4, 0x86, n & 0x1F, n}.
        hm.poke_rom16(ROM_SND_LAST, 200);
        hm.put32(RAM_SND_TABLE, SOUND_TABLE);
        for (uint32_t n = 0; n < 200; n++) {  // command 0 too: the silent starts must not play it
            hm.poke_rom32(SOUND_TABLE + 4 * n, SOUND_RECORDS + 4 * n);
            hm.poke_rom_bytes(SOUND_RECORDS + 4 * n, {0, uint8_t(n & 0x1F), uint8_t(n)});
        }
    }

    // An explosion as a spawner leaves it: centre (100, 90), direction and speed.
    void put_explosion(uint32_t state, uint16_t direction, uint16_t speed, uint32_t frame_word = 0) {
        put_obj(hm, 3, 2, GameObj().handler(state).x(0x00648000).y(0x005A4000).frame(frame_word).flip(0x77)
                              .colour(0x66).zoom_y(0x55).zoom_x(0x44).timer(0x1234).coll_flags(0x99).base_colour(0x88));
        hm.put16(obj + MOVE_HEADING, direction);
        hm.put16(obj + MOVE_SPEED, speed);
    }
    // The register form's results have a test of their own.
    RowResult call_obj(uint32_t row) { return ObjectRowTest::call_obj(row, obj, row == 0x0DC340); }
    GameObj rec() const { return GameObj::at(hm, obj); }
    // The commands played, from the value byte of each command's second message.
    static std::vector<uint32_t> sounds(const RowResult& r) {
        std::vector<uint32_t> out;
        for (const auto& m : r.sound_msgs)
            if (m.size() == 4 && m[1] == 0x86) out.push_back(m[3]);
        return out;
    }
};

// ---- explosion starts ----------------------------------------------------------------------

struct StartCase {
    uint32_t row;
    uint32_t sound;  // 0: none
    bool spread;
    bool scroll_x;
    uint32_t next;
};

constexpr StartCase STARTS[] = {
    {0x0DC076, 0, false, false, 0x0DC0F8},  {0x0DC328, 51, false, false, 0x0DC0F8},
    {0x0DC340, 22, false, false, 0x0DC0F8}, {0x0DC358, 53, false, true, 0x0DC3F6},
    {0x0DC43E, 52, false, true, 0x0DC3F6},  {0x0DC456, 51, false, true, 0x0DC3F6},
    {0x0DC46E, 22, false, true, 0x0DC3F6},  {0x0DC486, 53, true, false, 0x0DC542},
    {0x0DC49A, 0, true, false, 0x0DC542},   {0x0DC56E, 50, true, false, 0x0DC542},
    {0x0DC586, 52, true, false, 0x0DC542},  {0x0DC5B6, 22, true, false, 0x0DC542},
};

TEST_F(Effects, EveryStartSoundsPlacesPicksAnAnimationAndDrifts) {
    for (const bool alt : {false, true}) {
        for (const StartCase& k : STARTS) {
            SCOPED_TRACE(hex(k.row) + (alt ? " alternative" : ""));
            hm.put8(RAM_SND_ALT, alt ? 1 : 0);
            hm.put32(RAM_SPRITE_PTR, SPRITE_START);
            // A random byte of 52..153 picks table 2; the spread draw's low six bits are 40.
            hm.put16(RAM_RNG3_SEED, seed_giving(52, 153, 40));
            put_explosion(k.row, 20, 3);
            const RowResult r = call_obj(k.row);
            ASSERT_TRUE(r.done());
            EXPECT_EQ(sounds(r), k.sound ? std::vector<uint32_t>{alt ? k.sound + 83 : k.sound} : std::vector<uint32_t>{});
            if (!k.sound) { EXPECT_TRUE(r.sound_msgs.empty()) << "not even command 0"; }
            const GameObj o = rec();
            EXPECT_EQ(o.handler(), k.next);
            // Centre to corner, then the scroll.
            EXPECT_EQ(o.x(), 0x004C8000 - (k.scroll_x ? int32_t(SCROLL_X) : 0));
            EXPECT_EQ(o.y(), 0x00424000 - int32_t(SCROLL_Y));
            EXPECT_EQ(o.pos_x(), 0x004C8000);
            EXPECT_EQ(o.pos_y(), 0x00424000);
            EXPECT_EQ(o.hp(), 0x01040000);
            EXPECT_EQ(o.attack(), 0x02060000);
            EXPECT_EQ(o.box_left(), -16);
            EXPECT_EQ(o.box_right(), 15);
            EXPECT_EQ(o.box_top(), -18);
            EXPECT_EQ(o.box_bottom(), 17);
            EXPECT_EQ(o.coll_flags(), 0x02);
            EXPECT_EQ(o.hit_by(), 0);
            EXPECT_EQ(o.colour(), 0);
            EXPECT_EQ(o.zoom_y(), 0);
            EXPECT_EQ(o.base_colour(), 0);
            EXPECT_EQ(o.behaviour(), EXPL_TABLE2);
            EXPECT_EQ(o.behaviour_timer(), 5);
            EXPECT_EQ(o.flip(), 0x02);
            EXPECT_EQ(o.frame(), frame_rec(2));
            EXPECT_EQ(o.fire_point(), 0xF2000002u);
            const uint32_t d = k.spread ? 20 + 40 - 32 : 20;
            EXPECT_EQ(uint32_t(o.world_x()), 3 * velocity_long(d));
            EXPECT_EQ(uint32_t(o.world_y()), 3 * velocity_long(d + 90));
            EXPECT_EQ(hm.ram32(RAM_SPRITE_PTR), SPRITE_START + 16);
            EXPECT_EQ(hm.ram16(RAM_RNG3_SEED), uint16_t(seed_giving(52, 153, 40) * (k.spread ? 25 : 5) + (k.spread ? 6 : 1)));
        }
    }
    hm.put8(RAM_SND_ALT, 0);
}

TEST_F(Effects, AnInvalidDirectionOrSpeedStillSoundsThenDiesUndrawn) {
    for (const auto& [direction, speed] : {std::pair<uint16_t, uint16_t>{360, 0}, {0, 51}, {0xFFFF, 0}}) {
        for (const StartCase& k : STARTS) {
            SCOPED_TRACE(hex(k.row) + " " + std::to_string(direction) + "/" + std::to_string(speed));
            hm.put16(RAM_RNG3_SEED, 0x4321);
            put_explosion(k.row, direction, speed);
            const RowResult r = call_obj(k.row);
            ASSERT_TRUE(r.done());
            EXPECT_EQ(sounds(r), k.sound ? std::vector<uint32_t>{k.sound} : std::vector<uint32_t>{});
            EXPECT_EQ(rec().handler(), OBJ_DYING1);
            EXPECT_TRUE(writes_only(r, {{obj, obj + 3}, {RAM_SND_CHANNELS, 0x406C4F}}));  // the sound's own bookkeeping
            EXPECT_EQ(hm.ram16(RAM_RNG3_SEED), 0x4321);
            EXPECT_EQ(hm.ram32(RAM_SPRITE_PTR), SPRITE_START);
        }
    }
    // Direction 359 and speed 50 are still valid (the no-sound start takes
    // directions up to 50 only, so 50 there).
    for (const StartCase& k : STARTS) {
        SCOPED_TRACE(hex(k.row) + " at the limits");
        hm.put32(RAM_SPRITE_PTR, SPRITE_START);
        put_explosion(k.row, k.row == 0x0DC076 ? 50 : 359, 50);
        ASSERT_TRUE(call_obj(k.row).done());
        EXPECT_EQ(rec().handler(), k.next);
        EXPECT_EQ(hm.ram32(RAM_SPRITE_PTR), SPRITE_START + 16);
    }
}

TEST_F(Effects, TheRandomByteChoosesTheTableAtItsBoundaries) {
    const std::pair<uint32_t, uint32_t> picks[] = {
        {0, EXPL_TABLE1}, {51, EXPL_TABLE1}, {52, EXPL_TABLE2}, {153, EXPL_TABLE2}, {154, EXPL_TABLE3}, {255, EXPL_TABLE3}};
    for (const auto& [byte, table] : picks) {
        SCOPED_TRACE(byte);
        hm.put16(RAM_RNG3_SEED, seed_giving(byte));
        put_explosion(0x0DC328, 0, 0);
        ASSERT_TRUE(call_obj(0x0DC328).done());
        EXPECT_EQ(rec().behaviour(), table);
    }
}

TEST_F(Effects, SpreadDirectionsWrapAroundTheCircle) {
    const struct {
        uint16_t direction;
        uint32_t low6;
        uint32_t want;
    } cases[] = {{0, 0, 328}, {359, 63, 30}, {31, 0, 359}, {32, 0, 0}, {328, 63, 359}, {329, 63, 0}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.direction);
        hm.put16(RAM_RNG3_SEED, seed_giving(0, 255, k.low6));
        put_explosion(0x0DC486, k.direction, 2);
        ASSERT_TRUE(call_obj(0x0DC486).done());
        EXPECT_EQ(uint32_t(rec().world_x()), 2 * velocity_long(k.want));
        EXPECT_EQ(uint32_t(rec().world_y()), 2 * velocity_long(k.want + 90));
    }
}

TEST_F(Effects, TheNoSoundStartLeavesDirectionsAbove50ToTheInterpreter) {
    const struct {
        uint16_t direction, speed;
        bool declines;
        uint32_t handler;
    } cases[] = {{50, 0, false, 0x0DC0F8}, {51, 0, true, 0},           {359, 50, true, 0}, {360, 0, false, OBJ_DYING1},
                 {51, 51, false, OBJ_DYING1}, {50, 50, false, 0x0DC0F8}, {50, 51, false, OBJ_DYING1}};
    for (const auto& k : cases) {
        SCOPED_TRACE(std::to_string(k.direction) + "/" + std::to_string(k.speed));
        put_explosion(0x0DC076, k.direction, k.speed);
        const RowResult r = call_obj(0x0DC076);
        if (k.declines) {
            EXPECT_TRUE(declined_clean(r));
        } else {
            ASSERT_TRUE(r.done());
            EXPECT_EQ(rec().handler(), k.handler);
        }
    }
}

TEST_F(Effects, AnOversizedFirstFrameDeclinesBeforeTheSound) {
    // A grid one cell down and 0 (65536) across.
    hm.poke_rom32(EXPL_TABLE2 + 4, GRID + 0x100);
    hm.poke_rom32(GRID + 0x100, 0x00010000);
    hm.put16(RAM_RNG3_SEED, seed_giving(100));
    put_explosion(0x0DC328, 0, 0);
    EXPECT_TRUE(declined_clean(call_obj(0x0DC328)));
    hm.put16(RAM_RNG3_SEED, seed_giving(10));  // table 1 draws
    put_explosion(0x0DC328, 0, 0);
    EXPECT_TRUE(call_obj(0x0DC328).done());

    // The impact burst sounds after its draw: that draw declines first.
    entry(IMPACT_TABLE_BURST, 8, 0x0505, GRID + 0x100, 0xF5000005);
    put_obj(hm, 3, 2, GameObj().handler(IMPACT_TARGET).parent(parent));
    EXPECT_TRUE(declined_clean(call_obj(0x0DBF16)));
}

TEST_F(Effects, TheZoomedStartOffsetsByItsZoomSize) {
    for (const uint32_t zoom : {0x0000u, 0x40C0u, 0xFF00u}) {
        SCOPED_TRACE(zoom);
        hm.put16(RAM_RNG3_SEED, seed_giving(200));
        put_explosion(0x0DC6D0, 90, 1, zoom << 16);
        const RowResult r = call_obj(0x0DC6D0);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(sounds(r), std::vector<uint32_t>{51});
        const GameObj o = rec();
        const int32_t h = int32_t((zoom_long(zoom >> 8) * 24) >> 16) << 16;
        EXPECT_EQ(o.get<uint16_t>(30), zoom);
        EXPECT_EQ(o.x(), 0x00648000 - h);
        EXPECT_EQ(o.y(), 0x005A4000 - h - int32_t(SCROLL_Y));
        EXPECT_EQ(o.pos_x(), 0x00648000);  // the point before the offset
        EXPECT_EQ(o.pos_y(), 0x005A4000);
        EXPECT_EQ(o.behaviour(), EXPL_TABLE3);
        EXPECT_EQ(o.handler(), 0x0DC674u);
    }
}

TEST_F(Effects, TheRegisterFormLeavesTheDrawsRegisters) {
    const StackCall stack;
    // A one-tile frame: D0 = x pixel << 16 | the attribute drawn, D1.w = the flip bits.
    hm.put16(RAM_RNG3_SEED, seed_giving(100));
    put_explosion(0x0DC340, 0, 0);
    native_regs_t regs = entry_regs();
    regs.a[0] = obj;
    RowResult r = call_row(0x0DC340, stack, regs);
    ASSERT_TRUE(r.done());
    native_regs_t want = returned_regs(stack, regs);
    want.d[0] = (0x004Cu << 16) | (0x0A32 ^ 0x0200);
    want.d[1] = (regs.d[1] & 0xFFFF0000) | 0x0200;
    want.a[1] = SPRITE_START + 16;
    EXPECT_TRUE(same_regs(r.regs, want));
    EXPECT_EQ(sounds(r), std::vector<uint32_t>{22});

    // A grid frame: D0 = 0xFFFF, D1 = (height << 16) - 1.
    hm.poke_rom32(EXPL_TABLE2 + 4, GRID);
    hm.put32(RAM_SPRITE_PTR, SPRITE_START);
    hm.put16(RAM_RNG3_SEED, seed_giving(100));
    put_explosion(0x0DC340, 0, 0);
    r = call_row(0x0DC340, stack, regs);
    ASSERT_TRUE(r.done());
    want.d[0] = 0x0000FFFF;
    want.d[1] = (2u << 16) - 1;
    want.a[1] = hm.ram32(RAM_SPRITE_PTR);  // where the grid's entries ended
    EXPECT_GT(want.a[1], SPRITE_START + 16);
    EXPECT_TRUE(same_regs(r.regs, want));

    // Ended at the validity test: nothing but the sound and the dying state.
    put_explosion(0x0DC340, 400, 0);
    r = call_row(0x0DC340, stack, regs);
    ASSERT_TRUE(r.done());
    EXPECT_TRUE(same_regs(r.regs, returned_regs(stack, regs)));
    EXPECT_EQ(rec().handler(), OBJ_DYING1);
}

// ---- explosion and impact ticks -----------------------------------------------------------

// A table of one entry of `frames` frames and a marker whose back offset is o.
constexpr uint32_t LOOP = 0x0C0000;

struct TickCase {
    uint32_t row;
    bool scroll_x;
    uint32_t landing_for_12;  // where a back offset of 12 lands
};

constexpr TickCase TICKS[] = {
    {0x0DC0F8, false, LOOP},     {0x0DC3F6, true, LOOP + 2}, {0x0DC542, false, LOOP + 2},
    {0x0DC674, false, LOOP + 2}, {0x0DBDE8, false, LOOP + 2}, {0x0DBEE6, true, LOOP + 2},
    {0x0DBF70, false, LOOP + 2},
};

class EffectTick : public Effects {
protected:
    void put_ticking(uint32_t row, uint16_t timer, uint32_t cursor = LOOP) {
        put_obj(hm, 3, 2, GameObj().handler(row).x(0x00500000).y(0x00400000).world_x(int32_t(0xFFFE0000))
                              .world_y(0x00008000).behaviour(cursor).behaviour_timer(timer).frame(frame_rec(9)));
    }
};

TEST_F(EffectTick, EachTickMovesAndDrawsWhileItsTimerRuns) {
    entry(LOOP, 3, 0x0606, frame_rec(6), 0xF6000006);
    // Only a count that reaches exactly 0 steps the table: one that was 0, or
    // that falls to 0x8000, runs on.
    for (const uint16_t timer : {uint16_t(2), uint16_t(0), uint16_t(0x8001)}) {
        for (const TickCase& k : TICKS) {
            SCOPED_TRACE(hex(k.row) + " timer " + hex(timer));
            hm.put32(RAM_SPRITE_PTR, SPRITE_START);
            put_ticking(k.row, timer);
            ASSERT_TRUE(call_obj(k.row).done());
            const GameObj o = rec();
            EXPECT_EQ(o.x(), 0x00500000 - 0x00020000 - (k.scroll_x ? int32_t(SCROLL_X) : 0));
            EXPECT_EQ(o.y(), 0x00400000 + 0x00008000 - int32_t(SCROLL_Y));
            EXPECT_EQ(o.behaviour_timer(), uint16_t(timer - 1));
            EXPECT_EQ(o.behaviour(), LOOP);
            EXPECT_EQ(o.handler(), k.row);
            EXPECT_EQ(hm.ram32(RAM_SPRITE_PTR), SPRITE_START + 16);
        }
    }
}

TEST_F(EffectTick, ALoopingEntryLandsWhereEachTickCountsFrom) {
    // Landing two bytes on reads an entry that straddles the first one: its
    // frames word is the attribute 0x0606 and its frame the long 0x00180018.
    entry(LOOP, 3, 0x0606, 0x00190018, 0x00180018);
    entry(LOOP + 12, -1, 12, 0, 0);
    for (const uint32_t at : {0x190018u, 0x180018u}) hm.poke_rom32(at, 0x00010001);
    for (const TickCase& k : TICKS) {
        SCOPED_TRACE(hex(k.row));
        hm.put32(RAM_SPRITE_PTR, SPRITE_START);
        put_ticking(k.row, 1);
        ASSERT_TRUE(call_obj(k.row).done());
        const GameObj o = rec();
        const bool first = k.landing_for_12 == LOOP;
        EXPECT_EQ(o.behaviour(), k.landing_for_12);
        EXPECT_EQ(o.behaviour_timer(), first ? 3 : 0x0606);
        EXPECT_EQ(o.frame(), first ? 0x00190018u : 0x00180018u);
        EXPECT_EQ(o.handler(), k.row);
        EXPECT_EQ(hm.ram32(RAM_SPRITE_PTR), SPRITE_START + 16);
    }
}

TEST_F(EffectTick, AHoldingMarkerOrAnEmptyEntryEndsTheEffectUndrawn) {
    const struct {
        int16_t frames;
        uint16_t second;  // the back offset, or the attribute of an entry
    } ends[] = {{-1, 0}, {int16_t(0x8000), 0}, {0, 0x0707}};
    for (const auto& end : ends) {
        entry(LOOP, 1, 0x0606, frame_rec(6), 0);
        entry(LOOP + 12, end.frames, end.second, frame_rec(7), 0xF7000007);
        for (const TickCase& k : TICKS) {
            SCOPED_TRACE(hex(k.row) + " frames " + std::to_string(end.frames));
            hm.put32(RAM_SPRITE_PTR, SPRITE_START);
            put_ticking(k.row, 1);
            ASSERT_TRUE(call_obj(k.row).done());
            const GameObj o = rec();
            EXPECT_EQ(o.handler(), OBJ_DYING1);
            EXPECT_EQ(o.behaviour(), LOOP + 12);
            EXPECT_EQ(o.behaviour_timer(), 0);
            EXPECT_EQ(o.frame(), end.frames == 0 ? frame_rec(7) : frame_rec(9));
            EXPECT_EQ(hm.ram32(RAM_SPRITE_PTR), SPRITE_START);
        }
    }
}

TEST_F(EffectTick, TheBurstTickKeepsItsCursorIn24Bits) {
    // The marker at the cursor + 12 in 24 bits (0x0B0004 for 0x7F0AFFF8); its
    // offset word 2 bytes on. The borrow is taken from the whole low word, bit
    // 15 included.
    const struct {
        uint32_t cursor;
        uint16_t offset;
        uint32_t lands;
    } cases[] = {{0x7F0AFFF8, 4, 0x0B0002},      {0x7F0AFFF8, 6, 0x0B0000}, {0x7F0AFFF8, 8, 0xFFFFFE},
                 {0x7F0AFFF8, 0x8000, 0xFF8006}, {0x7F0A8FF8, 0x2000, 0x0A7006}};
    for (const auto& k : cases) {
        SCOPED_TRACE(hex(k.cursor) + " " + std::to_string(k.offset));
        entry((k.cursor + 12) & 0xFFFFFF, -1, k.offset, 0, 0);
        put_ticking(0x0DBF70, 1, k.cursor);
        const RowResult r = capture([&] { Obj_DBF70_Tick(&ctx, obj); });
        EXPECT_EQ(rec().behaviour(), k.lands);
    }
    // The other ticks take the offset as signed and keep the whole long.
    entry(0x0B0004, -1, 0x8000, 0, 0);
    put_ticking(0x0DBDE8, 1, 0x7F0AFFF8);
    capture([&] { Obj_DBDE8_Tick(&ctx, obj); });
    EXPECT_EQ(rec().behaviour(), 0x7F0B0006u + 0x8000u);
}

TEST_F(EffectTick, TheStationaryBurstStepsBeforeItMovesAndNotOnItsLastFrame) {
    entry(LOOP, 2, 0x0606, frame_rec(6), 0);
    entry(LOOP + 12, -1, 0, 0, 0);
    put_ticking(0x0DC03A, 2);
    ASSERT_TRUE(call_obj(0x0DC03A).done());
    EXPECT_EQ(rec().x(), 0x00500000 - int32_t(SCROLL_X));  // its velocity is not used
    EXPECT_EQ(rec().y(), 0x00400000 - int32_t(SCROLL_Y));
    EXPECT_EQ(hm.ram32(RAM_SPRITE_PTR), SPRITE_START + 16);
    ASSERT_TRUE(call_obj(0x0DC03A).done());
    EXPECT_EQ(rec().x(), 0x00500000 - int32_t(SCROLL_X));
    EXPECT_EQ(rec().handler(), OBJ_DYING1);
    EXPECT_EQ(hm.ram32(RAM_SPRITE_PTR), SPRITE_START + 16);
}

// The ticks written out in 68k, one text with the parts that differ, over a
// table built to land its loops at each kind of place: back to its first
// entry, below it by a marker whose frames word is 0x8000, an empty entry and
// an ended table, timers at 0, 1 and 0x8000, velocities and scroll of either
// sign. The twins
// keep the registers they use below A7, with the draw's return address under
// them; each runs from a free place in ROM that its row jumps to, as the
// ticks' rows lie close together.
TEST_F(EffectTick, TicksAgreeWithTheir68kTwins) {
    enum class Landing { entry, word, word24 };
    auto tick = [](bool scroll_x, Landing landing, bool step_first) {
        std::string src = "        movem.l %d0/%d1/%a1,-(%sp)\n";
        const std::string move = std::string("        move.l  80(%a0),%d0\n") +
                                 (scroll_x ? "        sub.l   0x40C224,%d0\n" : "") +
                                 "        add.l   %d0,20(%a0)\n"
                                 "        move.l  84(%a0),%d0\n"
                                 "        sub.l   0x40C228,%d0\n"
                                 "        add.l   %d0,24(%a0)\n";
        const std::string scroll = "        move.l  0x40C224,%d0\n"
                                   "        sub.l   %d0,20(%a0)\n"
                                   "        move.l  0x40C228,%d0\n"
                                   "        sub.l   %d0,24(%a0)\n";
        if (!step_first) src += move;
        src += "        subq.w  #1,76(%a0)\n"
               "        bne.s   5f\n"
               "        movea.l 72(%a0),%a1\n"
               "        lea     12(%a1),%a1\n";
        if (landing == Landing::word24)
            src += "        move.l  %a1,%d0\n"
                   "        andi.l  #0xFFFFFF,%d0\n"
                   "        movea.l %d0,%a1\n";
        src += "        move.l  %a1,72(%a0)\n"
               "        tst.w   (%a1)\n"
               "        bpl.s   3f\n"
               "        move.w  2(%a1),%d0\n"
               "        beq.s   5f\n";
        if (landing == Landing::entry) src += "        suba.w  %d0,%a1\n";
        if (landing == Landing::word) src += "        addq.l  #2,%a1\n        suba.w  %d0,%a1\n";
        if (landing == Landing::word24)
            src += "        move.l  %a1,%d1\n"
                   "        addq.l  #2,%d1\n"
                   "        sub.w   %d0,%d1\n"
                   "        bcc.s   4f\n"
                   "        andi.l  #0xFFFF,%d1\n"
                   "        ori.l   #0xFF0000,%d1\n"
                   "4:      movea.l %d1,%a1\n";
        src += "        move.l  %a1,72(%a0)\n"
               "3:      move.w  (%a1),76(%a0)\n"
               "        move.b  3(%a1),28(%a0)\n"
               "        move.l  4(%a1),16(%a0)\n"
               "        move.l  8(%a1),104(%a0)\n"
               "5:      tst.w   76(%a0)\n"
               "        beq.s   6f\n";
        if (step_first) src += scroll;
        src += "        jsr     0x001282\n"
               "        bra.s   7f\n"
               "6:      move.l  #0x0CEE7C,(%a0)\n"
               "7:      movem.l (%sp)+,%d0/%d1/%a1\n"
               "        rts\n";
        const AsmResult a = assemble(src, "-mcpu=68ec020");
        EXPECT_TRUE(a.ok) << a.log;
        return a.bytes;
    };
    struct Tick {
        uint32_t row;
        bool scroll_x;
        Landing landing;
        bool step_first;
    };
    const Tick ticks[] = {
        {0x0DC0F8, false, Landing::entry, false}, {0x0DC3F6, true, Landing::word, false},
        {0x0DC542, false, Landing::word, false},  {0x0DBF70, false, Landing::word24, false},
        {0x0DC03A, true, Landing::word, true},
    };
    // A table at T: two entries, then markers. Every frame long, and the long
    // a landing two bytes on reads as one, names a one-tile frame.
    constexpr uint32_t T = 0x0C0100, F = 0x00190018, P = 0x00180018;
    for (const uint32_t at : {F, P}) {
        hm.poke_rom32(at, 0x00010001);
        hm.poke_rom32(at + 4, 0x01230A55);
    }
    entry(T - 12, 9, 0x1919, F, P);
    entry(T, 3, 0x0606, F, P);
    entry(T + 12, 2, 0x0707, F, P);
    entry(T + 24, -1, 24, 0, 0);                   // back to the first entry (or 2 bytes on)
    entry(T + 36, int16_t(0x8000), 0x0030, 0, 0);  // back below the table
    entry(T + 48, -1, 0, F, 0);                    // the table ends
    entry(T + 60, 0, 0x0B0B, F, P);                // an empty entry
    struct Case {
        uint32_t cursor;
        uint16_t timer;
        uint32_t vx, vy, scroll_x, scroll_y;
    };
    const Case cases[] = {
        {T, 2, 0x00028000, 0xFFFF4000, 0x00003000, 0xFFFFB000},
        {T + 12, 1, 0xFFFE0000, 0x00010000, 0xFFFF8000, 0x00005000},
        {T + 24, 1, 0x00000001, 0x7FFF0000, 0x00000000, 0x00000000},
        {T + 36, 1, 0x00010000, 0x00010000, 0x00003000, 0x00005000},
        {T + 48, 1, 0x00010000, 0x00010000, 0x00003000, 0x00005000},
        {T + 60, 1, 0x00010000, 0x00010000, 0x00003000, 0x00005000},
        {T, 0, 0x00010000, 0x00010000, 0x00003000, 0x00005000},
        {T, 0x8001, 0x00010000, 0x00010000, 0x00003000, 0x00005000},
        {T + 48, 0, 0x00010000, 0x00010000, 0x00003000, 0x00005000},
    };
    constexpr uint32_t AT = 0x1D8000;
    for (const Tick& k : ticks) {
        hm.poke_rom_bytes(AT, tick(k.scroll_x, k.landing, k.step_first));
        const std::vector<uint8_t> jump = jmp_to(AT);
        for (const Case& c : cases) {
            SCOPED_TRACE(hex(k.row) + " cursor " + hex(c.cursor) + " timer " + hex(c.timer));
            pool_all_free(hm);
            hm.put32(RAM_SPRITE_PTR, SPRITE_START);
            hm.put32(RAM_SCROLL_VEL, c.scroll_x);
            hm.put32(RAM_SCROLL_VEL + 4, c.scroll_y);
            put_obj(hm, 3, 2, GameObj().handler(k.row).x(0x00501234).y(0x00405678).world_x(int32_t(c.vx))
                                  .world_y(int32_t(c.vy)).behaviour(c.cursor).behaviour_timer(c.timer)
                                  .frame(frame_rec(9)).flip(0x2C).colour(0x3D).fire_point(0x4E4E4E4E));
            native_regs_t in = entry_regs();
            in.a[0] = obj;
            const TwinResult t = twin(k.row, jump, StackCall{}, in);
            ASSERT_TRUE(t.interp_returned) << "the twin stopped at " << hex(t.interp.regs.pc);
            EXPECT_TRUE(t.native.done());
            EXPECT_TRUE(twins_agree(t, 16));
        }
    }
}

// ---- impact starts -----------------------------------------------------------------------

TEST_F(Effects, ImpactsCarryOnWithTheirParentsMotion) {
    const struct {
        uint32_t row;
        bool follows;
        uint32_t table;
        bool scroll_x;
        uint32_t sound;
        uint32_t next;
    } cases[] = {
        {0x0DBDA2, true, IMPACT_TABLE_SMALL, false, 0, 0x0DBDE8},
        {0x0DBE98, true, IMPACT_TABLE_SMALL, true, 0, 0x0DBEE6},
        {0x0DBF16, true, IMPACT_TABLE_BURST, false, 53, 0x0DBF70},
        {0x0DC008, false, IMPACT_TABLE_BURST, true, 0, 0x0DC03A},
    };
    for (const bool alt : {false, true}) {
        for (const auto& k : cases) {
            SCOPED_TRACE(hex(k.row) + (alt ? " alternative" : ""));
            hm.put8(RAM_SND_ALT, alt);
            hm.put32(RAM_SPRITE_PTR, SPRITE_START);
            put_obj(hm, 9, 5, GameObj().x(0x00304321).y(0x00208765).world_x(int32_t(0xFFFE0000)).world_y(0x00010000));
            put_obj(hm, 3, 2, GameObj().handler(k.row).parent(parent).x(0x00700000).y(0x00600000)
                                  .world_x(0x11111111).world_y(0x22222222).colour(0x33).flip(0x77));
            const RowResult r = call_obj(k.row);
            ASSERT_TRUE(r.done());
            const GameObj o = rec();
            const int32_t x = k.follows ? 0x00304321 : 0x00700000, y = k.follows ? 0x00208765 : 0x00600000;
            EXPECT_EQ(o.pos_x(), x);
            EXPECT_EQ(o.pos_y(), y);
            EXPECT_EQ(o.x(), x - (k.scroll_x ? int32_t(SCROLL_X) : 0));
            EXPECT_EQ(o.y(), y - int32_t(SCROLL_Y));
            EXPECT_EQ(o.world_x(), k.follows ? int32_t(0xFFFE0000) : 0x11111111);
            EXPECT_EQ(o.world_y(), k.follows ? 0x00010000 : 0x22222222);
            EXPECT_EQ(o.hp(), 0x01040000);
            EXPECT_EQ(o.coll_flags(), 0x02);
            EXPECT_EQ(o.colour(), 0);
            EXPECT_EQ(o.behaviour(), k.table);
            EXPECT_EQ(o.frame(), k.table == IMPACT_TABLE_SMALL ? frame_rec(4) : frame_rec(5));
            // The table's entry comes after the record's clear of the flip long.
            EXPECT_EQ(o.flip(), k.table == IMPACT_TABLE_SMALL ? 0x04 : 0x05);
            EXPECT_EQ(o.behaviour_timer(), k.table == IMPACT_TABLE_SMALL ? 7 : 8);
            EXPECT_EQ(o.fire_point(), k.table == IMPACT_TABLE_SMALL ? 0xF4000004u : 0xF5000005u);
            EXPECT_EQ(o.handler(), k.next);
            EXPECT_EQ(hm.ram32(RAM_SPRITE_PTR), SPRITE_START + 16);
            EXPECT_EQ(sounds(r), k.sound ? std::vector<uint32_t>{alt ? k.sound + 83 : k.sound} : std::vector<uint32_t>{});
            EXPECT_TRUE(writes_only(r, {{obj, obj + tq_test::OBJ_SIZE - 1}, {RAM_SPRITE_PTR, RAM_SPRITE_PTR + 3},
                                        {SPRITE_START, SPRITE_START + 15}, {RAM_SND_CHANNELS, 0x406C4F}}));
        }
    }
    hm.put8(RAM_SND_ALT, 0);
}

TEST_F(Effects, ABulletsBurstKeepsMovingAtTheBulletsSpeed) {
    entry(IMPACT_TABLE_SMALL, 5, 0x0404, frame_rec(4), 0);
    put_obj(hm, 9, 5, GameObj().x(0x00300000).y(0x00200000).world_x(int32_t(0xFFFE0000)));
    put_obj(hm, 3, 2, GameObj().handler(IMPACT_SMALL).parent(parent));
    ASSERT_TRUE(call_obj(0x0DBDA2).done());
    Obj_Free(&ctx, parent);  // the parent may go; the burst no longer reads it
    int32_t x = rec().x();
    for (int i = 0; i < 3; i++) {
        ASSERT_TRUE(call_obj(rec().handler()).done());
        x -= 0x00020000;
        EXPECT_EQ(rec().x(), x);
    }
}

TEST(EffectRows, ExplosionAndImpactRowsOfSubsystemFive) {
    const tq_native_table_t* t = tq_native_program_table();
    ASSERT_NE(t, nullptr);
    const uint32_t rows[] = {0x0DBDA2, 0x0DBDE8, 0x0DBE98, 0x0DBEE6, 0x0DBF16, 0x0DBF70, 0x0DC008, 0x0DC03A,
                             0x0DC076, 0x0DC0F8, 0x0DC328, 0x0DC340, 0x0DC358, 0x0DC3F6, 0x0DC43E, 0x0DC456,
                             0x0DC46E, 0x0DC486, 0x0DC49A, 0x0DC542, 0x0DC56E, 0x0DC586, 0x0DC5B6, 0x0DC674,
                             0x0DC6D0};
    for (uint32_t addr : rows) {
        const auto it = std::find_if(t->rows.begin(), t->rows.end(), [&](const native_entry_t& e) { return e.addr == addr; });
        ASSERT_NE(it, t->rows.end()) << hex(addr);
        EXPECT_EQ(t->subsystem[size_t(it - t->rows.begin())], 5u) << hex(addr);
        EXPECT_EQ(it->kind, uint32_t(NATIVE_KIND_RTS)) << hex(addr);
        if (addr == 0x0DC340) {
            EXPECT_STREQ(it->desc, "Fn 0x0DC340 auto");
            EXPECT_EQ(it->mask[0], 0xFFFFFFFFu);
        } else {
            EXPECT_EQ(std::string(it->desc), "Obj " + hex(addr));
        }
    }
}

}  // namespace
