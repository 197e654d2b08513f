#pragma once
// What the player task's files share among themselves.
#include <cstdint>

#include "game/core/gfx.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_pool.h"
#include "game/core/settings.h"
#include "game/objects/objects_ram.h"
#include "game/objects/objects_rom.h"
#include "game/objects/player_task.h"
#include "native/vqmem_shim.h"

namespace player_task {

inline uint16_t index_of(native_ctx_t* c, uint32_t rec) { return rd16(c, rec + PL_INDEX); }
// The drawing gate of the HUD and the score: the video slot of the context.
inline bool can_draw(const native_ctx_t* c) { return c->video_ram != nullptr; }

// Record 7 of object group 0, the one Player_ShotPoolReset resets.
inline constexpr uint32_t SHOT_POOL_REC = obj_record(0, 7);

inline constexpr uint32_t ROM_PANEL_ROWS = 0x0C915A;  // s16 text offset of the panel rows by index
inline constexpr uint32_t ROM_BLANK_ICONS = 0x0C95D3;
inline constexpr uint32_t ROM_PANEL_POS = 0x0C94BA;    // {u16 column, u16 row} by index
inline constexpr uint32_t ROM_START_POS = 0x0C926E;   // {s16 x, s16 y} by index
inline constexpr uint32_t ROM_HUD_PALETTE = 0x0C9242;
inline constexpr uint32_t ROM_JOIN_PALETTES = 0x0C982C;
// Panel strings.
inline constexpr uint32_t TXT_CREDIT = 0x0C951E, TXT_INSERT_COIN = 0x0C950B, TXT_BEFORE_COUNT = 0x0C9531,
                          TXT_ONE_COIN = 0x0C9539, TXT_COINS = 0x0C9543, TXT_BLANK = 0x0C9599, TXT_DEMO = 0x0C954D,
                          TXT_GAME_OVER = 0x0C9586, TXT_CONTINUE = 0x0C9560;
// Data-driven loops stop here and decline: nothing the game holds comes near.
inline constexpr uint32_t LOOP_CAP = 1024;

// The ship palette of a record: 32 colours at bank +12.
inline uint16_t ship_palette_offset(native_ctx_t* c, uint32_t rec) {
    return uint16_t(rd8(c, rec + PL_SHIP_COLOUR) * 64 + 0x4000);
}
// player_draw_shaken with the sprite routine's registers.
int draw_shaken_regs(native_ctx_t* c, native_regs_t* r, uint32_t obj);
// Player_CoinCheckA; with mark false it leaves the continue flag alone.
int32_t coin_check_a(native_ctx_t* c, uint32_t rec, bool mark);
// Whether the live-ship tick would decline (read only).
bool alive_tick_declines(native_ctx_t* c, uint32_t rec, uint32_t input);
// The respawn's field writes; the entry effect it spawned.
uint32_t respawn_fields(native_ctx_t* c, uint32_t rec);
// The end of a respawn: the zone timer loses 1800 frames (not below 0) and
// the player's bomb power gains 5.0, through the leaf routine's registers.
void respawn_timer_and_power(native_ctx_t* c, const native_regs_t* r, uint32_t rec);
// Gauges A and B as the respawn draws them.
int draw_both_gauges(native_ctx_t* c, uint32_t rec);
// Clears the two panel rows of the record's player.
void clear_panel_rows(native_ctx_t* c, uint32_t rec);
// Whether the waiting panel would decline this frame: a join or continue,
// or a panel string without its end.
bool player_waiting_declines(native_ctx_t* c, uint32_t rec);
// Whether Player_Hud would decline, found without writing.
int hud_check(native_ctx_t* c);

}  // namespace player_task
