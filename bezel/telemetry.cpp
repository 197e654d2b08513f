/*
 * Turns the work RAM of one emulated frame into the state the bezel draws. update_telemetry reads
 * the player's counters first, then zone and timeline, and last searches the object records for a
 * boss: the zone step needs the fresh in_game, and the boss step overrides the progress set before
 * it. The record is also the memory between frames, holding last zone, timeline baseline, boss hit
 * points and two countdowns, so the same one must be passed in each time.
 */
#include "bezel/telemetry.h"

#include <algorithm>
#include <iterator>

namespace {

constexpr const char* kNames[kTelemetryZones] = {
    "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N",
    "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z", "Z'", "V'"};

// Work-RAM cells the bezel follows (68k addresses).
constexpr uint32_t kScore = 0x41B1D8, kLives = 0x41B1DC, kShield = 0x41B1DE,
                   kEntryTimer = 0x41B1E0, kShot = 0x41B1E4, kBombLevel = 0x41B1E6,
                   kArm = 0x41B1E8, kBombs = 0x41B1F0, kGameFlags = 0x406BB5,
                   kZone = 0x40B2DC, kStage = 0x40B2DE, kTimeline = 0x40B30C;

// The boss lives in object group 3 or 4: free bits, first record, hit-point word offset.
struct ObjGroup { uint32_t free_bits, first; };
constexpr ObjGroup kBossGroups[] = {{0x41000C, 0x4128E0}, {0x410010, 0x413660}};
constexpr uint32_t kObjSize = 108, kObjHp = 36;
constexpr int kBossHpMin = 12, kBossHpMax = 9999;

constexpr float kTimelinePerStage = 5632.0f;
constexpr int kHitFlashFrames = 8, kBossGoneFrames = 90;

// Masking folds a 68k address into the image, 0x41B1D8 to offset 0x1B1D8, and keeps the index in
// bounds. Wider reads come through here bytewise, high byte first.
uint8_t rd8(const uint8_t* wram, uint32_t a) { return wram[a & (kWorkRamSize - 1)]; }
uint16_t rd16(const uint8_t* wram, uint32_t a) {
  return static_cast<uint16_t>(rd8(wram, a) << 8 | rd8(wram, a + 1));
}
int16_t rds16(const uint8_t* wram, uint32_t a) { return static_cast<int16_t>(rd16(wram, a)); }
uint32_t rd32(const uint8_t* wram, uint32_t a) {
  return static_cast<uint32_t>(rd16(wram, a)) << 16 | rd16(wram, a + 2);
}

void read_player(const uint8_t* wram, GameTelemetry& t) {
  int16_t lives = rds16(wram, kLives);
  t.in_game = lives >= 0 && !(rd8(wram, kGameFlags) & 1);
  if (!t.in_game) {
    // The score is not cleared; it keeps its last value until play resumes.
    t.lives = t.shield = t.blink = t.shot = t.bomb_level = t.arm = t.bomb_stock = 0;
    return;
  }
  t.lives = std::min<int>(lives, 9);
  t.shield = std::clamp<int>(rds16(wram, kShield), 0, 20);
  t.blink = std::max<int>(rds16(wram, kEntryTimer), 0);
  t.shot = std::min<int>(rd16(wram, kShot), 24);
  t.bomb_level = std::min<int>(rd16(wram, kBombLevel), 15);
  t.arm = std::min<int>(rd16(wram, kArm), 20);
  t.bomb_stock = std::clamp<int>(rds16(wram, kBombs), 0, 9);
  t.score = rd32(wram, kScore);
}

void latch_baseline(GameTelemetry& t, uint16_t timeline) {
  t.progress_baseline = timeline;
  t.baseline_set = true;
  t.progress = 0.0f;
}

void enter_zone(GameTelemetry& t, int z, uint16_t timeline) {
  if (z == 0 || !t.in_game) {
    t.visited = 1u << z;
    std::fill(std::begin(t.path), std::end(t.path), -1);
    t.path[0] = z;
  } else {
    t.visited |= 1u << z;
    // One slot per level: zone 7 is on level 4 and goes to path[3].
    t.path[telemetry_zone_level(z) - 1] = z;
  }
  t.last_zone = z;
  // Without this reset, follow_boss would take the previous zone's boss as just gone and start its
  // countdown.
  t.boss_hp_max = 0;
  t.last_boss_hp = 0;
  t.boss_active = false;
  t.boss_gone = 0;
  latch_baseline(t, timeline);
}

void follow_progress(GameTelemetry& t, uint16_t p) {
  if (!t.baseline_set) {
    latch_baseline(t, p);
    return;
  }
  // A timeline below the baseline counts as restarted from 0: baseline 5000 and p 1408 give a run
  // of 1408, progress 0.25.
  int run = p >= t.progress_baseline ? p - t.progress_baseline : p;
  t.progress = std::min(1.0f, static_cast<float>(run) / kTimelinePerStage);
}

int scan_boss_hp(const uint8_t* wram) {
  int best = 0;
  for (const ObjGroup& g : kBossGroups) {
    uint32_t free_bits = rd32(wram, g.free_bits);
    if (free_bits == 0xFFFFFFFFu) continue;
    for (uint32_t j = 0; j < 32; ++j) {
      // The top bit stands for record 0, and a set bit marks a free record whose contents must not
      // count.
      if (free_bits & (0x80000000u >> j)) continue;
      int hp = rds16(wram, g.first + j * kObjSize + kObjHp);
      if (hp >= kBossHpMin && hp <= kBossHpMax) best = std::max(best, hp);
    }
  }
  return best;
}

void follow_boss(GameTelemetry& t, int hp) {
  if (hp > 0) {
    t.boss_active = true;
    t.boss_hp = hp;
    t.boss_hp_max = std::max(t.boss_hp_max, hp);
    // Compared before last_boss_hp is updated; a first sighting has 0 there and does not flash.
    if (t.last_boss_hp > hp) t.hit_flash = kHitFlashFrames;
    t.last_boss_hp = hp;
    t.progress = 1.0f;
    t.boss_fraction = std::min(1.0f, static_cast<float>(hp) / static_cast<float>(t.boss_hp_max));
    return;
  }
  // Fires only on the frame the boss vanishes, since boss_active is cleared next.
  if (t.boss_active && t.last_boss_hp > 0) t.boss_gone = kBossGoneFrames;
  t.boss_active = false;
  t.boss_hp = 0;
  t.boss_fraction = 0.0f;
  t.last_boss_hp = 0;
}

}  // namespace

const char* GameTelemetry::zone_name(int zone) {
  return static_cast<unsigned>(zone) < kTelemetryZones ? kNames[zone] : kNames[0];
}

int telemetry_zone_level(int zone) {
  static constexpr int kLevelStarts[] = {1, 3, 6, 10, 15, 21};  // first zone of levels 2..7
  if (zone < 0) return 1;
  int level = 1;
  // Zone 12 passes 1, 3, 6 and 10, giving level 5.
  for (int first : kLevelStarts) level += zone >= first;
  return level;
}

void update_telemetry(const uint8_t* wram, GameTelemetry& t) {
  read_player(wram, t);

  int z = rd16(wram, kZone);
  if (z >= kTelemetryZones) z = 0;
  t.zone = z;
  uint16_t stage = rd16(wram, kStage);
  t.stage_level = stage >= 1 && stage <= 7 ? stage : telemetry_zone_level(z);

  uint16_t timeline = rd16(wram, kTimeline);
  if (z != t.last_zone)
    enter_zone(t, z, timeline);
  else
    follow_progress(t, timeline);

  // Counting down before follow_boss lets a fresh hit show the full 8.
  if (t.hit_flash > 0) --t.hit_flash;
  if (t.boss_gone > 0) --t.boss_gone;
  follow_boss(t, scan_boss_hp(wram));
}
