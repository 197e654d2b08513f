// The smoke puffs of the hanging-chain boss's scene: an emitter that leaves
// a puff behind every few frames until its count runs out, and the puffs,
// which drift left, squash flat and then swell until they burst. No more
// than ten puffs live at once.
#include <array>

#include "game/bosses/scripted/chain_boss.h"
#include "game/bosses/scripted/fn_1917EC.h"
#include "game/bosses/scripted/script_boss.h"
#include "game/bosses/scripted/script_enemy.h"
#include "game/core/obj_common.h"
#include "game/core/obj_pool.h"
#include "game/core/sprite.h"
#include "native/tq_native_groups.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

// Runs the emitter and its puffs as state machines, one step a call, in which a handler that
// carries on names the state for the next call. The emitter counts down in a word of global RAM,
// not in its own object, and hands each puff its position through the spawn parameter. A puff
// begins, squashes and swells in that order, the squash leaving the zero height and starting
// growth that the swell builds on.
int Fn_1917EC(native_ctx_t* ctx, native_regs_t* regs);
int Fn_19182C(native_ctx_t* ctx, native_regs_t* regs);
int Fn_191840(native_ctx_t* ctx, native_regs_t* regs);
int Fn_191882(native_ctx_t* ctx, native_regs_t* regs);
int Fn_1918BA(native_ctx_t* ctx, native_regs_t* regs);

namespace {

constexpr uint32_t PUFFS_LEFT = 34;                // s16
constexpr uint16_t PUFF_GROUP = ENEMY_GROUP_FIRST + 1, PUFF_GROUPS = 1;

// Puffs.
constexpr uint16_t PUFF_FLIP_WORD = 0x0200;
constexpr uint32_t GROWTH = 96;  // u16; its high byte swells the zoom at +30
// In high-byte terms growth starts at 4 a frame and gains one every fourth frame, since 64 is a
// quarter of 256.
constexpr uint16_t GROWTH_START = 1024, GROWTH_STEP = 64;
constexpr uint32_t ZOOM_BURST = 256;
constexpr int16_t DRIFT = 5;

// The sum wraps at a byte, so stepping below 0 comes back near 255.
void add8(native_ctx_t* c, uint32_t at, int d) { wr8(c, at, uint8_t(rd8(c, at) + d)); }

// Drifts left and puts the sprite on the anchor.
void drift(native_ctx_t* c, uint32_t obj) {
    const uint16_t x = uint16_t(rd16(c, obj + OBJ_WORLD_X) - DRIFT);
    wr16(c, obj + OBJ_WORLD_X, x);
    wr16(c, obj + OBJ_X, x);
    wr16(c, obj + OBJ_Y, rd16(c, obj + OBJ_WORLD_Y));
}

}  // namespace

int Fn_1917EC(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    const int16_t countdown = int16_t(s16at(c, RAM_PUFF_COUNTDOWN) - 1);
    wr16(c, RAM_PUFF_COUNTDOWN, uint16_t(countdown));
    if (countdown <= 0) {
        // Packs x in the high word and y in the low word.
        r->d[1] = uint32_t(rd16(c, obj + OBJ_X)) << 16 | rd16(c, obj + OBJ_Y);
        r->d[0] = Obj_Spawn(c, obj, CB_PUFFS_STATE_PUFF, PUFF_GROUP, PUFF_GROUPS, r->d[1]);
        const int16_t left = int16_t(s16at(c, obj + PUFFS_LEFT) - 1);
        wr16(c, obj + PUFFS_LEFT, uint16_t(left));
        if (left <= 0) {
            // The last puff leaves the countdown spent, without a reload; the emitter then waits
            // out this timer before it is freed.
            wr16(c, obj + OBJ_TIMER, 2);
            Obj_SetState(c, obj, CB_PUFFS_STATE_EMITTER_END);
            return 0;
        }
        r->d[0] = uint16_t(Obj_RandRange(c, 5) + 5);
        wr16(c, RAM_PUFF_COUNTDOWN, uint16_t(r->d[0]));
    }
    Obj_SetState(c, obj, CB_PUFFS_STATE_EMITTER);
    return 0;
}

int Fn_19182C(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    if (!Timer_Expired(c, obj + OBJ_TIMER)) {
        Obj_SetState(c, obj, CB_PUFFS_STATE_EMITTER_END);
        return 0;
    }
    // Writes the long just below the stack pointer without moving it.
    wr32(c, r->a[7] - 4, obj);
    Obj_Free(c, obj);
    return 0;
}

int Fn_191840(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    if (!ChainBoss_PuffBegins(c, obj)) return 0;
    wr16(c, obj + OBJ_FLIP, PUFF_FLIP_WORD);
    Obj_SetState(c, obj, CB_PUFFS_STATE_SQUASH);
    return 0;
}

int Fn_191882(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    drift(c, obj);
    add8(c, obj + OBJ_ZOOM_X, -2);
    add8(c, obj + OBJ_ZOOM_Y, -16);
    if (Obj_DrawSprite_Regs(c, r, obj) < 0) return -1;
    // Only an exact 0 ends the squash, so the height must start as a multiple of 16: 32 goes 16,
    // 0, but 8 would wrap to 248 and miss it.
    if (rd8(c, obj + OBJ_ZOOM_Y) != 0) {
        Obj_SetState(c, obj, CB_PUFFS_STATE_SQUASH);
        return 0;
    }
    wr16(c, obj + GROWTH, GROWTH_START);
    Obj_SetState(c, obj, CB_PUFFS_STATE_SWELL);
    return 0;
}

int Fn_1918BA(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    drift(c, obj);
    add8(c, obj + OBJ_ZOOM_X, -1);
    // Summed in 32 bits so that passing 255 shows. From 0 the height runs 4, 8, 12, 16, 21 and
    // reaches 252 on the 33rd frame; the next sum, 264, bursts the puff undrawn.
    const uint32_t zoom = uint32_t(rd8(c, obj + GROWTH)) + rd8(c, obj + OBJ_ZOOM_Y);
    if (zoom > ZOOM_BURST) {
        // A burst gives its place in the shared count back; leaving this out would keep the count
        // too high.
        wr16(c, CB_PUFF_COUNT, uint16_t(rd16(c, CB_PUFF_COUNT) - 1));
        Obj_Free(c, obj);
        r->d[0] = zoom;
        r->d[1] = rd8(c, obj + OBJ_ZOOM_Y);
        return 0;
    }
    wr8(c, obj + OBJ_ZOOM_Y, uint8_t(zoom));
    // Growth rises after its use, so the first swelling frame adds the plain starting 4.
    wr16(c, obj + GROWTH, uint16_t(rd16(c, obj + GROWTH) + GROWTH_STEP));
    if (Obj_DrawSprite_Regs(c, r, obj) < 0) return -1;
    Obj_SetState(c, obj, CB_PUFFS_STATE_SWELL);
    return 0;
}

TQ_WRAP_FN(1917EC)
TQ_WRAP_FN(19182C)
TQ_WRAP_FN(191840)
TQ_WRAP_FN(191882)
TQ_WRAP_FN(1918BA)

namespace {

constexpr native_entry_t ROWS[] = {
    TQ_ROW_FN(1917EC), TQ_ROW_FN(19182C), TQ_ROW_FN(191840), TQ_ROW_FN(191882), TQ_ROW_FN(1918BA),
};

}  // namespace

const tq_native_group_t tq_rows_fn_1917EC = {"fn_1917EC", TQ_SUB_SCRIPTED, ROWS, std::size(ROWS), nullptr, 0};
