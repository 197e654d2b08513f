/*
 * Tests how update_telemetry turns a work-RAM image into a GameTelemetry record. Each test pokes
 * values at 68k addresses through WorkRam and calls step once for each simulated update. State
 * that spans updates, such as the route, progress baseline, boss maximum and countdowns, lives in
 * the GameTelemetry passed in, so the order of steps matters and a fresh record starts a fresh
 * history.
 */
#include <gtest/gtest.h>

#include <vector>

#include "bezel/telemetry.h"

namespace {

// A work-RAM image addressed by 68k address; starts with player 1 in play in zone 0
// and both boss object groups free.
struct WorkRam {
  // Addresses are reduced with size - 1 as a mask, which works only while kWorkRamSize is a power
  // of two: 0x41B1DC becomes offset 0x1B1DC.
  std::vector<uint8_t> bytes = std::vector<uint8_t>(kWorkRamSize, 0);
  WorkRam() {
    w16(0x41B1DC, 3);
    // A set bit means a free record, so all ones empties a group. Left at zero, all 32 records
    // would count as in use.
    w32(0x41000C, 0xFFFFFFFF);
    w32(0x410010, 0xFFFFFFFF);
  }
  void w8(uint32_t a, uint8_t v) { bytes[a & (kWorkRamSize - 1)] = v; }
  // The 68k is big-endian, so the high byte goes to the lower address.
  void w16(uint32_t a, uint16_t v) {
    w8(a, static_cast<uint8_t>(v >> 8));
    w8(a + 1, static_cast<uint8_t>(v));
  }
  void w32(uint32_t a, uint32_t v) {
    w16(a, static_cast<uint16_t>(v >> 16));
    w16(a + 2, static_cast<uint16_t>(v));
  }
  void zone(uint16_t z) { w16(0x40B2DC, z); }
  void stage(uint16_t s) { w16(0x40B2DE, s); }
  void timeline(uint16_t p) { w16(0x40B30C, p); }
  // Puts record j of group 3 or 4 in use with the given hit points, or frees it.
  void boss(int group, int j, int16_t hp, bool in_use = true) {
    uint32_t bits_addr = group == 3 ? 0x41000C : 0x410010;
    // The current bits are read back first so that changing one record leaves the others in the
    // group as they were.
    uint32_t bits = static_cast<uint32_t>(bytes[bits_addr & 0x1FFFF]) << 24 |
                    bytes[(bits_addr + 1) & 0x1FFFF] << 16 | bytes[(bits_addr + 2) & 0x1FFFF] << 8 |
                    bytes[(bits_addr + 3) & 0x1FFFF];
    // Record 0 is the top bit, so j must stay within 0 to 31.
    uint32_t bit = 0x80000000u >> j;
    w32(bits_addr, in_use ? bits & ~bit : bits | bit);
    // Records are 108 bytes apart with the hit points at offset 36: record 5 of group 3 has them
    // at 0x4128E0 + 576 = 0x412B20. They are written even when the record is freed, which leaves
    // stale values for the scan to ignore.
    w16((group == 3 ? 0x4128E0 : 0x413660) + 108 * j + 36, static_cast<uint16_t>(hp));
  }
  void step(GameTelemetry& t) const { update_telemetry(bytes.data(), t); }
};

TEST(Telemetry, DefaultRecord) {
  GameTelemetry t;
  EXPECT_EQ(t.last_zone, -1);
  EXPECT_EQ(t.path[0], 0);
  for (int k = 1; k < 7; ++k) EXPECT_EQ(t.path[k], -1);
  EXPECT_EQ(t.stage_level, 1);
  EXPECT_EQ(t.visited, 1u);
  EXPECT_EQ(t.lives, 3);
  EXPECT_FALSE(t.in_game);
}

struct PlayerCase {
  uint16_t lives, shield, blink, shot, bomb_level, arm, bombs;
  int e_lives, e_shield, e_blink, e_shot, e_bomb_level, e_arm, e_bombs;
};

// The third row separates the two readings. 0xFFF0 as a shield is -16 and clamps to 0, while the
// same word as a shot value is 65520 and clamps to 24. Zero lives still counts as being in play.
TEST(Telemetry, PlayerValuesAreClampedAsSignedOrUnsignedWords) {
  const PlayerCase cases[] = {
      {3, 8, 0, 9, 6, 11, 2, 3, 8, 0, 9, 6, 11, 2},
      {12, 25, 500, 30, 16, 21, 3, 9, 20, 500, 24, 15, 20, 3},
      {0, 0xFFF0, 0xFFFF, 0xFFF0, 0xFFFF, 0xFFFF, 0xFFFE, 0, 0, 0, 24, 15, 20, 0},
      {9, 20, 7, 24, 15, 20, 10, 9, 20, 7, 24, 15, 20, 9},
  };
  for (const PlayerCase& c : cases) {
    WorkRam ram;
    ram.w16(0x41B1DC, c.lives);
    ram.w16(0x41B1DE, c.shield);
    ram.w16(0x41B1E0, c.blink);
    ram.w16(0x41B1E4, c.shot);
    ram.w16(0x41B1E6, c.bomb_level);
    ram.w16(0x41B1E8, c.arm);
    ram.w16(0x41B1F0, c.bombs);
    ram.w32(0x41B1D8, 123450);
    GameTelemetry t;
    ram.step(t);
    SCOPED_TRACE(c.lives);
    EXPECT_TRUE(t.in_game);
    EXPECT_EQ(t.lives, c.e_lives);
    EXPECT_EQ(t.shield, c.e_shield);
    EXPECT_EQ(t.blink, c.e_blink);
    EXPECT_EQ(t.shot, c.e_shot);
    EXPECT_EQ(t.bomb_level, c.e_bomb_level);
    EXPECT_EQ(t.arm, c.e_arm);
    EXPECT_EQ(t.bomb_stock, c.e_bombs);
    EXPECT_EQ(t.score, 123450u);
  }
}

TEST(Telemetry, OutOfPlayZeroesPlayerValuesAndKeepsScore) {
  struct Case { uint16_t lives; uint8_t flags; };
  // Play ends when lives read as negative, here 0xFFFF, or when bit 0 of the flag byte is set.
  for (Case c : {Case{0xFFFF, 0}, Case{3, 1}, Case{3, 0x81}}) {
    WorkRam ram;
    ram.w16(0x41B1DE, 8);
    ram.w16(0x41B1E4, 5);
    ram.w32(0x41B1D8, 5000);
    GameTelemetry t;
    // The first step runs in play and stores a score of 5000; the 9999 written afterwards must not
    // replace it.
    ram.step(t);
    ram.w16(0x41B1DC, c.lives);
    ram.w8(0x406BB5, c.flags);
    ram.w32(0x41B1D8, 9999);
    ram.step(t);
    EXPECT_FALSE(t.in_game);
    EXPECT_EQ(t.lives + t.shield + t.blink + t.shot + t.bomb_level + t.arm + t.bomb_stock, 0);
    EXPECT_EQ(t.score, 5000u);
  }
  WorkRam ram;
  ram.w8(0x406BB5, 0xFE);  // other flag bits do not matter
  GameTelemetry t;
  ram.step(t);
  EXPECT_TRUE(t.in_game);
}

// A stage word from 1 to 7 sets the level directly; 0 or 8 makes the level follow from the zone.
// The path slot depends on the zone alone: zone 10 with stage 1 shows level 1 but is stored in
// slot 4. Zone 40 is out of range and reads as 0.
TEST(Telemetry, ZoneAndStageLevel) {
  struct Case { uint16_t zone, stage; int e_zone, e_level, e_path_index; };
  const Case cases[] = {
      {40, 0, 0, 1, 0}, {7, 2, 7, 2, 3},  {7, 0, 7, 4, 3},   {2, 0, 2, 2, 1},  {5, 8, 5, 3, 2},
      {14, 0, 14, 5, 4}, {15, 0, 15, 6, 5}, {27, 0, 27, 7, 6}, {21, 7, 21, 7, 6}, {10, 1, 10, 1, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zone);
    WorkRam ram;
    GameTelemetry t;
    ram.step(t);  // zone 0 first, so the next zone extends the route
    ram.zone(c.zone);
    ram.stage(c.stage);
    ram.step(t);
    EXPECT_EQ(t.zone, c.e_zone);
    EXPECT_EQ(t.stage_level, c.e_level);
    if (c.e_zone != 0) {
      EXPECT_EQ(t.path[c.e_path_index], c.e_zone);
    }
  }
}

TEST(Telemetry, RouteGrowsInPlayAndRestartsOutOfPlayOrAtZoneZero) {
  WorkRam ram;
  GameTelemetry t;
  for (uint16_t z : {0, 2, 5}) {
    ram.zone(z);
    ram.step(t);
  }
  EXPECT_EQ(t.visited, (1u << 0) | (1u << 2) | (1u << 5));
  const int expected[7] = {0, 2, 5, -1, -1, -1, -1};
  for (int k = 0; k < 7; ++k) EXPECT_EQ(t.path[k], expected[k]);

  // Out of play the route is reduced to the current zone, which goes into slot 0 even though zone
  // 9 would otherwise belong in slot 3.
  ram.w16(0x41B1DC, 0xFFFF);
  ram.zone(9);
  ram.step(t);
  EXPECT_EQ(t.visited, 1u << 9);
  const int restarted[7] = {9, -1, -1, -1, -1, -1, -1};
  for (int k = 0; k < 7; ++k) EXPECT_EQ(t.path[k], restarted[k]);

  ram.w16(0x41B1DC, 2);
  ram.zone(13);
  ram.step(t);
  ram.zone(0);
  ram.step(t);
  EXPECT_EQ(t.visited, 1u);
  EXPECT_EQ(t.path[0], 0);
  // Zone 13 had filled slot 4, so -1 here shows that the return to zone 0 cleared the old route.
  EXPECT_EQ(t.path[4], -1);
}

// The first step latches the timeline as the baseline, and progress is the distance from it over
// 5632, capped at 1: 2816 / 5632 = 0.5. A timeline below the baseline is measured from 0 instead,
// so 1408 gives 0.25.
TEST(Telemetry, ProgressFromTheZoneBaseline) {
  struct Case { uint16_t baseline, now; float progress; };
  const Case cases[] = {
      {1000, 1000 + 2816, 0.5f}, {1000, 1000 + 6000, 1.0f}, {1000, 1000, 0.0f},
      {3000, 1408, 0.25f},  // timeline restarted within the zone: measured from 0
      {0, 5632, 1.0f},
  };
  for (const Case& c : cases) {
    WorkRam ram;
    ram.timeline(c.baseline);
    GameTelemetry t;
    ram.step(t);
    EXPECT_EQ(t.progress_baseline, c.baseline);
    EXPECT_TRUE(t.baseline_set);
    EXPECT_EQ(t.progress, 0.0f);
    ram.timeline(c.now);
    ram.step(t);
    EXPECT_FLOAT_EQ(t.progress, c.progress) << c.baseline << " -> " << c.now;
  }
}

TEST(Telemetry, BaselineLatchedInZoneWhenNotSet) {
  WorkRam ram;
  ram.zone(4);
  ram.timeline(700);
  GameTelemetry t;
  // Matching last_zone to the current zone hides the zone change, so the baseline can only be set
  // because none has been latched yet.
  t.last_zone = 4;
  t.progress = 0.5f;
  ram.step(t);
  EXPECT_TRUE(t.baseline_set);
  EXPECT_EQ(t.progress_baseline, 700);
  EXPECT_EQ(t.progress, 0.0f);
  EXPECT_EQ(t.visited, 1u);  // no zone change: the route is untouched
}

// Hit points count from 12 to 9999, as the cases at 11 and 10000 show. Both groups are searched
// together, and the word is signed, so -200 is passed over.
TEST(Telemetry, BossScanTakesLargestInRangeFromUsedRecords) {
  struct Rec { int group, j; int16_t hp; bool in_use; };
  struct Case { std::vector<Rec> recs; int boss; };
  const Case cases[] = {
      {{{3, 0, 11, true}}, 0},
      {{{3, 0, 10000, true}}, 0},
      {{{3, 0, 12, true}}, 12},
      {{{4, 31, 9999, true}}, 9999},
      {{{3, 2, 300, true}, {4, 7, 500, true}}, 500},
      {{{3, 2, 300, true}, {3, 5, 500, false}}, 300},  // a free record's leftover hit points
      {{{3, 1, -200, true}, {4, 0, 40, true}}, 40},
  };
  for (const Case& c : cases) {
    WorkRam ram;
    for (const Rec& r : c.recs) ram.boss(r.group, r.j, r.hp, r.in_use);
    GameTelemetry t;
    ram.step(t);
    EXPECT_EQ(t.boss_hp, c.boss);
    EXPECT_EQ(t.boss_active, c.boss > 0);
  }
}

TEST(Telemetry, RecordJFollowsBit31MinusJ) {
  WorkRam ram;
  ram.w16(0x4128E0 + 108 * 5 + 36, 250);
  ram.w32(0x41000C, ~(1u << 26));  // bit 31 - 5
  GameTelemetry t;
  ram.step(t);
  EXPECT_EQ(t.boss_hp, 250);
  // Now bit 5 is clear, which marks record 26 as used. Its hit points are 0, and record 5 with its
  // 250 is free again.
  ram.w32(0x41000C, ~(1u << 5));
  ram.step(t);
  EXPECT_EQ(t.boss_hp, 0);
}

TEST(Telemetry, HitFlashAndFractionFollowBossDamage) {
  WorkRam ram;
  GameTelemetry t;
  ram.boss(3, 0, 500);
  ram.step(t);
  EXPECT_EQ(t.hit_flash, 0);
  EXPECT_FLOAT_EQ(t.boss_fraction, 1.0f);
  ram.timeline(4000);
  ram.boss(3, 0, 480);
  ram.step(t);
  // A drop in hit points starts the flash at 8, and the next step without damage counts it down to
  // 7. The fraction is 480 / 500 = 0.96, taken from the highest value seen.
  EXPECT_EQ(t.hit_flash, 8);
  EXPECT_FLOAT_EQ(t.boss_fraction, 0.96f);
  EXPECT_EQ(t.boss_hp_max, 500);
  EXPECT_EQ(t.progress, 1.0f);  // whatever the timeline says
  ram.step(t);
  EXPECT_EQ(t.hit_flash, 7);
}

// The countdown starts at 90 on the step in which the boss disappears, and its first decrement
// comes one step later.
TEST(Telemetry, BossGoneCountdownAfterLastRecordFreed) {
  WorkRam ram;
  GameTelemetry t;
  ram.boss(4, 3, 20);
  ram.step(t);
  ram.boss(4, 3, 20, false);
  ram.step(t);
  EXPECT_EQ(t.boss_gone, 90);
  EXPECT_FALSE(t.boss_active);
  EXPECT_EQ(t.boss_hp, 0);
  EXPECT_EQ(t.boss_fraction, 0.0f);
  EXPECT_EQ(t.last_boss_hp, 0);
  ram.step(t);
  EXPECT_EQ(t.boss_gone, 89);
}

TEST(Telemetry, ZoneChangeResetsBossStateButKeepsHitFlash) {
  WorkRam ram;
  GameTelemetry t;
  ram.boss(3, 0, 900);
  ram.step(t);
  ram.boss(3, 0, 800);
  ram.step(t);
  ram.boss(3, 0, 800, false);
  // The boss is freed and the zone changed before the same step, so the reset has to win over the
  // countdown that would otherwise start.
  ram.zone(1);
  ram.step(t);
  EXPECT_EQ(t.boss_hp_max, 0);
  EXPECT_EQ(t.boss_gone, 0);  // cleared by the zone change; the boss had vanished with it
  EXPECT_EQ(t.hit_flash, 7);
  ram.boss(3, 0, 100);
  ram.step(t);
  EXPECT_EQ(t.boss_hp_max, 100);
  // Had the old maximum of 900 survived, the new boss would start at 100 / 900 = 0.11 instead of
  // full.
  EXPECT_FLOAT_EQ(t.boss_fraction, 1.0f);
}

// The update must not touch the button and stick fields, whether they are set or clear, so the
// caller can fill them in before or after it.
TEST(Telemetry, ControlFieldsAreLeftAlone) {
  WorkRam ram;
  GameTelemetry t;
  t.up = t.coin = t.button3 = true;
  ram.step(t);
  EXPECT_TRUE(t.up && t.coin && t.button3);
  EXPECT_FALSE(t.down || t.start);
}

// Zones 0 to 25 are the letters A to Z and the last two carry a prime. A number outside 0 to 27
// gives "A", the name of zone 0.
TEST(Telemetry, ZoneNames) {
  struct Case { int zone; const char* name; };
  for (Case c : {Case{0, "A"}, Case{10, "K"}, Case{25, "Z"}, Case{26, "Z'"}, Case{27, "V'"},
                 Case{28, "A"}, Case{-1, "A"}, Case{1 << 30, "A"}})
    EXPECT_STREQ(GameTelemetry::zone_name(c.zone), c.name) << c.zone;
}

}  // namespace
