// The game state the cockpit bezel draws from, derived from work RAM after every
// emulated frame. A plain record, copied whole between the threads.
#pragma once

#include <cstdint>

struct GameTelemetry {
  // Player 1's controls; only the main thread sets them, on its own copy.
  bool up = false, down = false, left = false, right = false;
  bool button1 = false, button2 = false, button3 = false, button4 = false;
  bool start = false, coin = false;

  bool in_game = false;
  int zone = 0;
  int stage_level = 1;
  float progress = 0.0f;
  uint32_t visited = 1;
  int path[7] = {0, -1, -1, -1, -1, -1, -1};
  int lives = 3, shield = 0, blink = 0, shot = 0, bomb_level = 0, arm = 0, bomb_stock = 0;
  uint32_t score = 0;
  bool boss_active = false;
  int boss_hp = 0, boss_hp_max = 0;
  float boss_fraction = 0.0f;
  int hit_flash = 0, boss_gone = 0;
  int last_zone = -1;
  int last_boss_hp = 0;
  int progress_baseline = 0;
  bool baseline_set = false;

  // Letter text of a zone ("A" .. "Z", "Z'", "V'"); "A" outside 0..27.
  static const char* zone_name(int zone);
};

inline constexpr int kTelemetryZones = 28;
inline constexpr uint32_t kWorkRamSize = 0x20000;  // behind 0x400000, mirrored by address AND 0x1FFFF

// Level (1..7) of a zone on the route tree; zones outside 0..27 count as level 1.
int telemetry_zone_level(int zone);

// Steps `t` by one emulated frame from the 128 KB work RAM image `wram`.
// Runs on the emulation thread; the ten control fields are left alone.
void update_telemetry(const uint8_t* wram, GameTelemetry& t);
