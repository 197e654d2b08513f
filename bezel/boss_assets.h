// Boss table, zone-to-boss map and the procedurally drawn boss portraits.
#pragma once

#include <cstdint>

// One portrait design per value.
enum class BossId : int32_t {
  armoured_fish = 0,
  tentacle_fan_warm = 1,
  tentacle_fan_cold = 2,
  clawed_crustacean = 3,
  toothed_oval_fish = 4,
  cone_cephalopod = 5,
  lure_fish = 6,
  spiral_shell = 7,
  segmented_crawler = 8,
  punching_crustacean = 9,
  disc_fish = 10,
  t_headed_fish = 11,
  stalked_slug = 12,
  block_whale = 13,
  winged_flat_fish = 14,
  long_jawed_fish = 15,
  bead_chain = 16,
};

inline constexpr int kBossCount = 17;

struct BossInfo {
  BossId id;
  const char* name;     // display name, upper case
  const char* species;  // line under the name, upper case
  uint32_t accent;      // 0xRRGGBBAA: halo and scan-line colour of the portrait
};

extern const BossInfo kBossTable[kBossCount];
extern const int32_t kZoneMap[28];

// The boss waiting at the end of `zone`; zones outside 0..27 give row 0. Never null.
const BossInfo* tq_boss_for_zone(int zone);

// Paints the portrait of design `id` at time `t` into `pixels` (w x h RGBA8888, row-major).
// Buffers smaller than 5 x 5 or missing are left alone; ids outside 0..15 draw design 16.
void tq_boss_render_portrait(uint32_t* pixels, int w, int h, BossId id, float t, bool boss_active,
                             float hp_fraction, bool hit_flash, bool dying);
