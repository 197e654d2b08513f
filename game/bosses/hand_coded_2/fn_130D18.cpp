// The diving mine of the boss 0x12CB72. It speeds up along a heading that
// bends toward straight down; a player in play less than 100 pixels below it
// (or anywhere above) lights its fuse, and 16 frames later it bursts into a
// large blast that hurts for 100 frames. Shot down it pays the shooter and
// breaks into debris; the bomb's vortex takes it and pays the bomber.
// Register form, A0 = the mine; its set-up runs as 68k code.
#include <array>

#include "game/bosses/hand_coded_1/arm_chain.h"
#include "game/bosses/hand_coded_1/hand_boss.h"
#include "game/bosses/hand_coded_2/boss_12CB72.h"
#include "game/bosses/hand_coded_2/fn_130D18.h"
#include "game/core/collision.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/sounds.h"
#include "game/core/sprite.h"
#include "game/objects/obj_13E4EE.h"
#include "game/objects/objects_ram.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {

constexpr uint32_t DIVING = 0x130D18, BLASTING = 0x130E3A, REMOVED = 0x130EA6;

// Mine fields: +6 is the 8.8 speed while diving and the blast's frames
// after; the fuse is unlit while negative.
enum : uint32_t { SPEED_ACC = OBJ_TIMER, BLAST_FRAMES = OBJ_TIMER, HEADING = 32, FUSE = 34 };
constexpr int16_t FUSE_LIT = 120, FUSE_STEP = 8;
constexpr int16_t FUSE_REACH = 99;  // pixels below the mine
constexpr uint16_t SPEED_STEP = 64;
constexpr uint16_t STRAIGHT_DOWN = 0x4000;
constexpr uint8_t BOTH_FLIPS = 3;
constexpr int16_t BOTTOM = 231;


// The blast: a 64 x 64 box from 16 pixels up and left of where the mine was.
constexpr int16_t BLAST_SHIFT = 24, BLAST_NEAR = 8, BLAST_FAR = 71;
constexpr int16_t BLAST_LENGTH = 100;

constexpr uint32_t DEBRIS_KIND = 2;

// Players in play: two records at most; the count is game data.
constexpr int16_t IN_PLAY_MAX = 2;

// Only a score that lies in work RAM is paid (a record of 0 is not).
constexpr uint32_t WORK_RAM_BITS = 0x00E00000;

void pay(native_ctx_t* c, uint32_t mine, uint32_t player) {
    const uint32_t score = player + coll_rec::SCORE;
    if (score & WORK_RAM_BITS) wr32(c, score, rd32(c, score) + rd16(c, mine + BOSS_OBJ_SCORE));
}

int death(native_ctx_t* c, native_regs_t* r, uint32_t mine) {
    r->d[0] = Obj_Spawn(c, mine, OBJ_STATE_FRAGMENT, ENEMY_GROUP_FIRST, GROUP_PAIR, DEBRIS_KIND);
    Sound_PlayHooked(c, SOUND_BREAK_UP);
    Obj_SetState(c, mine, REMOVED);
    return 0;
}

int blast(native_ctx_t* c, uint32_t mine) {
    Sound_PlayHooked(c, SOUND_CHARGE_HUM);
    wr16(c, mine + OBJ_X, uint16_t(s16at(c, mine + OBJ_X) - BLAST_SHIFT));
    wr16(c, mine + OBJ_Y, uint16_t(s16at(c, mine + OBJ_Y) - BLAST_SHIFT));
    wr16(c, mine + OBJ_BOX_LEFT, BLAST_NEAR);
    wr16(c, mine + OBJ_BOX_TOP, BLAST_NEAR);
    wr16(c, mine + OBJ_BOX_RIGHT, BLAST_FAR);
    wr16(c, mine + OBJ_BOX_BOTTOM, BLAST_FAR);
    wr16(c, mine + OBJ_FLIP, 0);
    wr16(c, mine + BLAST_FRAMES, BLAST_LENGTH);
    Obj_SetState(c, mine, BLASTING);
    return 0;
}

// Whether a player in play is close enough below (or anywhere above) to
// light the fuse; -1 for a count beyond the two records.
int player_near(native_ctx_t* c, uint32_t mine) {
    const int16_t n = s16at(c, RAM_PLAYERS_IN_PLAY_COUNT);
    if (n > IN_PLAY_MAX) return -1;
    const int16_t y = s16at(c, mine + OBJ_Y);
    for (int16_t i = 0; i < n; i++) {
        const uint32_t p = rd32(c, RAM_PLAYERS_IN_PLAY + 4 * uint32_t(i));
        if (int16_t(s16at(c, p + OBJ_Y) - y) <= FUSE_REACH) return 1;
    }
    return 0;
}

}  // namespace

int Fn_130D18(native_ctx_t* c, native_regs_t* r) {
    const uint32_t mine = r->a[0];
    if (HandBoss_Shutdown(c)) return death(c, r, mine);
    if (int32_t(rd32(c, mine + OBJ_HP)) <= 0) {
        pay(c, mine, Obj_0CBDDE(c, mine));
        return death(c, r, mine);
    }

    // Unlit: look for a player and light it; lit: count down.
    const int16_t fuse = s16at(c, mine + FUSE);
    if (fuse < 0) {
        const int near = player_near(c, mine);
        if (near < 0) return -1;
        if (near) wr16(c, mine + FUSE, FUSE_LIT);
    } else {
        const int16_t left = int16_t(fuse - FUSE_STEP);
        wr16(c, mine + FUSE, uint16_t(left));
        if (left < 0) return blast(c, mine);
    }

    const uint8_t g = uint8_t(rd8(c, mine + HEADING) + 64);
    wr8(c, mine + OBJ_FLIP, g >= 128 ? BOTH_FLIPS : 0);
    wr32(c, mine + OBJ_FRAME, rd32(c, DIVING_MINE_ROM_DIVE_FRAMES + 4 * ((g >> 4) & 7)));

    if (Obj_InVortex(c, mine)) {
        wr8(c, mine + OBJ_COLOUR, rd8(c, mine + OBJ_BASE_COLOUR));
        pay(c, mine, rd32(c, RAM_SCORING_PLAYER));
        return Obj_ExplodeTick(c, mine) < 0 ? -1 : 0;
    }

    const uint16_t h = rd16(c, mine + HEADING);
    const uint16_t steered = uint16_t(h - (int16_t(h - STRAIGHT_DOWN) >> 5));
    wr16(c, mine + HEADING, steered);
    wr16(c, mine + OBJ_SPEED, rd8(c, mine + SPEED_ACC));
    wr16(c, mine + SPEED_ACC, uint16_t(rd16(c, mine + SPEED_ACC) + SPEED_STEP));
    ArmChain_Move(c, r, mine, steered >> 8);

    Coll_AddEnemyHazard_Regs(c, r, mine);
    Obj_11C32C(c, mine);
    if (Obj_DrawSprite_Regs(c, r, mine) < 0) return -1;
    if (s16at(c, mine + OBJ_Y) > BOTTOM) Obj_SetState(c, mine, REMOVED);
    return 0;
}

int Fn_130E3A(native_ctx_t* c, native_regs_t* r) {
    const uint32_t mine = r->a[0];
    if (Obj_Animate(c, mine, DIVING_MINE_ROM_BLAST_LIST) < 0) return -1;
    Coll_AddHazard(c, mine);
    if (Obj_DrawSprite_Regs(c, r, mine) < 0) return -1;
    if (Timer_WasAtMostOne(c, mine + OBJ_TIMER)) Obj_SetState(c, mine, REMOVED);
    return 0;
}

int Fn_130EA6(native_ctx_t* c, native_regs_t* r) {
    Obj_Free(c, r->a[0]);
    return 0;
}

TQ_WRAP_FN(130D18)
TQ_WRAP_FN(130E3A)
TQ_WRAP_FN(130EA6)

namespace {

constexpr native_entry_t ROWS[] = {TQ_ROW_FN(130D18), TQ_ROW_FN(130E3A), TQ_ROW_FN(130EA6)};

}  // namespace

const tq_native_group_t tq_rows_fn_130D18 = {"fn_130D18", TQ_SUB_HAND_CODED_2, ROWS, std::size(ROWS), nullptr, 0};
