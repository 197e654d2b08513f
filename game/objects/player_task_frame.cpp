// The control frame of both ships with the autopilot of attract mode and
// demo play, the scene set-up that prepares both records, and the choice of
// the ship enemies aim at.
#include "game/core/collision.h"
#include "game/core/obj_pool.h"
#include "game/core/palette.h"
#include "game/core/rng.h"
#include "game/core/settings.h"
#include "game/objects/obj_0CABAC.h"
#include "game/objects/objects_ram.h"
#include "game/objects/player_task.h"
#include "game/objects/player_task_detail.h"
#include "native/tq_game_ram.h"

using namespace player_task;

namespace {

constexpr uint32_t ROM_START_ENTRIES = 0x0C9262;  // {u32 input, u8 colour, u8 byte} by index
constexpr uint32_t SCRATCH_SAVE = 0x41B284;

int16_t word_at(native_ctx_t* c, uint32_t a) { return s16at(c, a); }

bool solid(native_ctx_t* c, int32_t x, int32_t y) { return Terrain_TestPoint(c, uint16_t(x), uint16_t(y)) != 0; }

// The seed is shared game state, so each call also changes what later users of it draw.
uint32_t step_seed(native_ctx_t* c) {
    const uint32_t seed = rng_step(rd32(c, RAM_RNG_SEED));
    wr32(c, RAM_RNG_SEED, seed);
    return seed;
}

// The direction byte the autopilot presses for ship n.
uint8_t autopilot_steer(native_ctx_t* c, uint32_t rec, uint32_t n) {
    // The input is active low: 0x01 is up, 0x02 down, 0x04 left and 0x08 right, and a cleared bit
    // is a pressed direction. The probe looks 8, 16 and 24 pixels ahead of the point (x + 20, y +
    // 14) and stops at the nearest solid one.
    const int16_t x = word_at(c, rec + PL_X), y = word_at(c, rec + PL_Y);
    int hit = 0;
    for (int k = 1; k <= 3 && !hit; k++)
        if (solid(c, x + 20 + 8 * k, y + 14)) hit = k;
    uint8_t v = 0xFF;
    if (hit) {
        // The two nearer hits also press left to back away; the farthest only steers up or down.
        const uint8_t base = hit == 3 ? 0xFE : 0xFA;
        const int16_t px = int16_t(x + 20 + 8 * hit);
        // Searches the blocked column for a gap in steps of 8, below first and then above. A gap
        // below or the upper limit at 30 turns the base's up into down; a gap above or passing 193
        // leaves up pressed.
        int16_t yd = int16_t(y + 14), yu = yd;
        v = base;
        // yd rises by 8 a round until it passes 193: at most 8200 rounds.
        for (;;) {
            yd = int16_t(yd + 8);
            if (yd > 193) break;
            if (!solid(c, px, yd)) {
                v = uint8_t((base | 0x01) & ~0x02);
                break;
            }
            yu = int16_t(yu - 8);
            if (yu <= 30) {
                v = uint8_t((base | 0x01) & ~0x02);
                break;
            }
            if (!solid(c, px, yu)) break;
        }
    } else {
        const uint32_t target = rd32(c, COLL_TARGET_LIST + 4 * n);
        const int16_t g = word_at(c, target + PL_X), h = word_at(c, target + PL_Y);
        // One unsigned compare covers both ends: g must lie in 41 to 259, as smaller values wrap
        // to large ones. The ship then keeps 120 to 150 pixels to the left of its target: for g =
        // 200 it presses right below x = 50 and left above 80.
        if (uint16_t(g - 41) <= 218) {
            if (x < g - 150) v = 0xF7;
            else if (x > g - 120) v = 0xFB;
        }
        if (uint16_t(h - 21) <= 170) {
            // These only clear bits, so the horizontal choice above survives; within 15 pixels of
            // the target's height neither is pressed.
            if (h - 15 > y) v &= uint8_t(~0x02);
            if (h + 15 < y) v &= uint8_t(~0x01);
        }
    }
    // Runs last so that it overrides the choices above: setting a bit releases the direction whose
    // side of the ship touches terrain.
    const int16_t x2 = word_at(c, rec + PL_X), y2 = word_at(c, rec + PL_Y);
    if (solid(c, x2 + 30, y2 + 14)) v |= 0x08;
    if (solid(c, x2 + 10, y2 + 14)) v |= 0x04;
    if (solid(c, x2 + 20, y2 + 24)) v |= 0x02;
    if (solid(c, x2 + 20, y2 + 4)) v |= 0x01;
    return v;
}

void autopilot(native_ctx_t* c, uint32_t rec, uint32_t channel) {
    const uint32_t n = rd16(c, rec + PL_INDEX) % 8;
    const uint8_t pilot = rd8(c, RAM_AUTOPILOT);
    if (!((pilot >> n) & 1)) return;
    // True only until the record points at this channel, so the demo equipment is handed out once.
    // The shown gauge values start one below their targets, 32 against 33 and 13 against 14, which
    // leaves each gauge a step to make.
    if (rd32(c, rec + PL_INPUT) != channel) {
        wr32(c, rec + PL_INPUT, channel);
        if (pilot & AUTOPILOT_DEMO) {
            wr16(c, rec + PL_SHOT_LEVEL, 9);
            wr16(c, rec + PL_MISSILE_LEVEL, 33);
            wr16(c, rec + PL_GAUGE_A, 32);
            wr16(c, rec + PL_ARM_LEVEL, 14);
            wr16(c, rec + PL_GAUGE_B, 13);
            wr16(c, rec + PL_SHIELD, 100);
        }
    }
    uint8_t v = autopilot_steer(c, rec, n);
    // Released on three frames of four, so the button gives a fresh press each time; held down, it
    // would give only one.
    if ((rd16(c, RAM_GAME_FRAME) & 3) == 0) v &= uint8_t(~0x10);
    // Pressed when ten bits of the new seed are all 0, about once in 1024 frames.
    if ((step_seed(c) & 0x03FF0000) == 0) v &= uint8_t(~0x20);
    // The old byte has to be read before it is replaced. Byte 1 holds new presses and byte 3 new
    // releases, both active low: from 0xFF to 0xEF byte 1 becomes 0xEF, and with 0xEF held it
    // returns to 0xFF.
    const uint8_t o = rd8(c, channel);
    wr8(c, channel + 2, o);
    wr8(c, channel, v);
    wr8(c, channel + 1, uint8_t(~o | v));
    wr8(c, channel + 3, uint8_t(~v | o));
    // Attract mode forces presses into the edge byte alone: bit 4 together with up, down or a
    // random direction. The random case steps the seed a second time.
    if (rd8(c, RAM_GAME_FLAGS) & GAME_FLAG_ATTRACT) {
        const uint32_t m = (rd8(c, RAM_DEMO_INPUT) >> 4) & 3;
        uint8_t mask = 0;
        if (m == 2) mask = 0xEE;
        else if (m == 1) mask = 0xED;
        else mask = uint8_t(~((1u << ((step_seed(c) >> 16) & 3)) | 0x10));
        wr8(c, channel + 1, rd8(c, channel + 1) & mask);
    }
    if (word_at(c, rec + PL_LIVES) < 0 && !(rd8(c, RAM_AUTOPILOT) & AUTOPILOT_DEMO))
        wr8(c, channel + 1, rd8(c, channel + 1) & 0x7F);
}

// The records the frame runs: both, or player 1's alone by the setting.
uint32_t records_run(native_ctx_t* c) { return rd8(c, RAM_ONE_PLAYER) != 0 ? 1 : 2; }

// Every reason the rest of the frame declines, known before a ship starts
// a sound: it must not stop after one.
bool frame_declines(native_ctx_t* c) {
    for (uint32_t i = 0; i < records_run(c); i++) {
        const uint32_t rec = PLAYER_RECORD[i];
        const uint32_t state = rd32(c, rec + PL_STATE);
        if (state == SHIP_WAITING) {
            // Only waiting and live ships can run here; any other state makes the whole frame
            // decline.
            if (player_waiting_declines(c, rec)) return true;
        } else if (state != SHIP_ALIVE || alive_tick_declines(c, rec, rd32(c, rec + PL_INPUT))) {
            return true;
        }
    }
    if (hud_check(c) < 0) return true;
    return word_at(c, PLAYER_RECORD[0] + PL_LIVES) < 0 && word_at(c, PLAYER_RECORD[1] + PL_LIVES) < 0;
}

}  // namespace

// The autopilot must come before frame_declines, since the checks read the input the ships will
// then run on. A frozen game still counts its frame but does nothing else.
int PlayerControl_RunFrame(native_ctx_t* c) {
    const uint8_t init = rd8(c, RAM_PLAYER_INIT);
    if (!(init & 1)) return -1;
    wr16(c, RAM_GAME_FRAME, uint16_t(rd16(c, RAM_GAME_FRAME) + 1));
    if (rd8(c, RAM_GAME_FLAGS) & GAME_FLAG_FROZEN) return 0;
    wr32(c, RAM_TARGET_SCAN, COLL_TARGET_LIST);
    autopilot(c, PLAYER_RECORD[0], RAM_AUTOPILOT + 1);
    autopilot(c, PLAYER_RECORD[1], RAM_AUTOPILOT + 5);
    Player_HudRow1(c);
    Player_HudRow2(c);
    // Up to here the frame has only written work RAM; the ships' sounds follow.
    // What frame_declines reads stays true through player 1's tick, which
    // writes only its own record, the sprite list, the text layer, the
    // palette queue, the object pool and the bomb and rank words.
    if (frame_declines(c)) return -1;
    for (uint32_t i = 0; i < records_run(c); i++) {
        const uint32_t rec = PLAYER_RECORD[i];
        // Bit 1 of the player flags becomes bit 0 of each record's collision flags; the other
        // seven bits stay.
        const uint8_t bit = (rd8(c, RAM_PLAYER_FLAGS) >> 1) & 1;
        wr8(c, rec + OBJ_COLL_FLAGS, uint8_t((rd8(c, rec + OBJ_COLL_FLAGS) & 0xFE) | bit));
        const int result = rd32(c, rec + PL_STATE) == SHIP_ALIVE ? Player_AliveShipTick(c, rec, rd32(c, rec + PL_INPUT))
                                                                : Obj_C74CC_Tick(c, rec);
        if (result < 0) return -1;
    }
    // Follows both ship ticks, so the choice rests on the lives they leave behind.
    Player_PickActive(c);
    if (Player_Hud(c) < 0) return -1;
    if (word_at(c, PLAYER_RECORD[0] + PL_LIVES) >= 0) return 0;
    return word_at(c, PLAYER_RECORD[1] + PL_LIVES) < 0 ? -1 : 0;
}

int Player_SceneInit(native_ctx_t* c) {
    wr16(c, RAM_GAME_FRAME, 0);
    wr8(c, RAM_PLAYER_FLAGS, rd8(c, RAM_PLAYER_FLAGS) & 0xE1);
    wr8(c, RAM_BOMB_STATE, 0);
    wr16(c, RAM_SHIP_PHASE, 0);
    wr32(c, RAM_SHAKE, 0);
    wr32(c, RAM_SHAKE + 4, 0);
    wr16(c, RAM_SHIP_SPRITE + PL_ZOOM, 0);
    // The word write clears the colour byte behind PL_FLIP too.
    wr16(c, RAM_SHIP_SPRITE + PL_FLIP, 0);
    for (uint32_t a : {RAM_HUD_ROW1_CURSOR, RAM_HUD_ROW1_COUNT, RAM_HUD_ROW2_CURSOR, RAM_HUD_ROW2_COUNT}) wr16(c, a, 0);
    Pal_QueueUpload(c, ROM_HUD_PALETTE, 0x354, 3);
    Pal_QueueUpload(c, ROM_HUD_PALETTE, 0x360, 8);
    Pal_QueueUpload(c, ROM_HUD_PALETTE, 0x094, 3);
    Pal_QueueUpload(c, ROM_HUD_PALETTE, 0x0A0, 8);
    return -1;
}

// Packs the records in play at the front of the list and picks one with the seed's upper word,
// which it reads without stepping. With only player 2 in play the count is 1, h % 1 is 0 and entry
// 0 is player 2; with nobody in play the target stays 0 and the modulo is skipped.
void Player_PickActive(native_ctx_t* c) {
    wr32(c, RAM_TARGET_PLAYER, 0);
    uint16_t count = 0;
    for (uint32_t rec : PLAYER_RECORD) {
        if (word_at(c, rec + PL_LIVES) < 0) continue;
        wr32(c, RAM_PLAYERS_IN_PLAY + 4u * count, rec);
        count++;
    }
    wr16(c, RAM_PLAYERS_IN_PLAY_COUNT, count);
    if (count > 0) {
        const uint16_t h = uint16_t(rd32(c, RAM_RNG_SEED) >> 16);
        wr32(c, RAM_TARGET_PLAYER, rd32(c, RAM_PLAYERS_IN_PLAY + 4u * (h % count)));
    }
}

// Gives both records their defaults, then respawns the one whose index equals the word in s; any
// value but 0 or 1 leaves both out of play. It also sets the bit without which
// PlayerControl_RunFrame declines.
int Fn_0C6A64(native_ctx_t* c, native_regs_t* r) {
    const uint16_t s = rd16(c, RAM_IN_GAME);
    const uint8_t init = rd8(c, RAM_PLAYER_INIT);
    wr8(c, RAM_PLAYER_INIT, init | 1);
    if (!(init & 1)) {
        wr16(c, RAM_AUTOFIRE_RATE, 29);
        wr8(c, RAM_PLAYER_FLAGS, 0);
    }
    const uint32_t companion = Obj_Spawn(c, r->a[0], COMPANION_START, PLAYER_GROUP_FIRST, GROUP_PAIR, 0);
    // The -1 it returns comes after its writes and is no failure here, so it is ignored.
    Player_SceneInit(c);
    for (uint16_t i = 0; i < 2; i++) {
        const uint32_t rec = PLAYER_RECORD[i];
        const uint32_t entry = ROM_START_ENTRIES + 6u * i;
        Obj_Spawn(c, rec, OBJ_STATE_POD, PLAYER_GROUP_FIRST, GROUP_PAIR, 0xFFF4);
        Obj_Spawn(c, rec, OBJ_STATE_POD, PLAYER_GROUP_FIRST, GROUP_PAIR, 27);
        wr32(c, rec + PL_INPUT, rd32(c, entry));
        wr8(c, rec + PL_SHIP_COLOUR, rd8(c, entry + 4));
        wr8(c, rec + PL_ENTRY_BYTE, rd8(c, entry + 5));
        wr32(c, rec + PL_STATE, SHIP_CLEAR_ICONS);
        wr16(c, rec + PL_INDEX, i);
        wr8(c, rec + PL_GROUP, 0);
        wr8(c, rec + OBJ_COLL_FLAGS, 0xFF);
        wr8(c, rec + PL_FLIP, 0);
        wr16(c, rec + PL_ZOOM, 0);
        wr16(c, rec + PL_LIVES, 0xFFFF);
        for (uint32_t f : {PL_SHOT_LEVEL, PL_MISSILE_LEVEL, PL_ARM_LEVEL}) wr16(c, rec + f, 0);
        wr32(c, rec + PL_SCORE, 0);
        wr16(c, rec + PL_SHIELD, 0);
        wr16(c, rec + PL_SPEED, 12);
        wr16(c, rec + PL_SHOT_ALLOWANCE, 15);
        wr16(c, rec + PL_MISSILE_ALLOWANCE, 12);
        wr16(c, rec + PL_CONTINUE, 0xFFFF);
        wr8(c, rec + PL_BYTE_105, 0);
        wr8(c, rec + PL_STAGE, 0);
        // The word write also fills PL_BYTE_103 with 0xFF; the byte write after it leaves bit 7 of
        // PL_DEFEAT clear, and swapping them would set it.
        wr16(c, rec + PL_DEFEAT, 0xFFFF);
        wr8(c, rec + PL_DEFEAT, 0x7F);
        wr16(c, rec + PL_GAUGE_B, 0);
        wr16(c, rec + PL_GAUGE_A, 0);
        wr16(c, rec + PL_GAUGE_B + GAUGE_STEP, 0xFFFF);
        wr16(c, rec + PL_GAUGE_A + GAUGE_STEP, 0xFFFF);
        if (s != i) continue;
        // Comes after the defaults, so what the respawn writes is not overwritten by them.
        Player_Respawn(c, rec);
        if (draw_both_gauges(c, rec) < 0) return -1;
        clear_panel_rows(c, rec);
        respawn_timer_and_power(c, r, rec);
        Player_ArmRespawn(c, rec);
    }
    Player_ShotPoolReset(c);
    r->d[0] = (companion & 0xFFFF0000) | 0xFFFF;
    r->d[1] = (r->d[1] & 0xFFFF0000) | 2;
    r->a[0] = SHOT_POOL_REC;
    r->a[1] = ROM_START_POS + (s < 2 ? 4u * s : 0);
    r->a[2] = SCRATCH_SAVE;
    return 0;
}
