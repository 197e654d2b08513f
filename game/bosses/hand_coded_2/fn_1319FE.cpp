// The spread gun of the boss 0x12CB72: a part that rides on another object
// of the boss, flashes with it and plays its frame list; at a hold marker
// in the list it fires three-way spreads for 220 frames before the list
// goes on, and the end of the list removes it. Register form, A0 = the gun;
// its set-up, 0x1319D6, runs as 68k code.
#include <array>

#include "game/bosses/hand_coded_1/hand_boss.h"
#include "game/bosses/hand_coded_2/boss_12CB72.h"
#include "game/core/collision.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/sounds.h"
#include "game/core/sprite.h"
#include "game/objects/obj_0CCCA2.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {

constexpr const hand_boss_state_t& HB = RAM_HAND_BOSS;

// Gun fields: its list, its offset from the parent in the box words, the
// middle shot's parameter; +62 counts the frames of a hold.
enum : uint32_t { LIST = OBJ_PARAM, OFFSET_X = 44, OFFSET_Y = 48, SHOT_ARG = 54, HOLD = OBJ_ANIM_TIMER };

constexpr uint16_t HOLD_FRAMES = 220, HOLD_QUIET = 32, SPREAD_EVERY = 12;
constexpr uint32_t MARKER_SIZE = 2;
constexpr uint16_t SIDE_TURN = 0x800;  // eight byte-angle steps in the parameter's angle byte

uint32_t with_low_word(uint32_t v, uint32_t low) { return (v & 0xFFFF0000) | (low & 0xFFFF); }

void spread(native_ctx_t* c, native_regs_t* r, uint32_t gun) {
    const uint32_t middle = rd32(c, gun + SHOT_ARG);
    const uint32_t up = with_low_word(middle, middle + SIDE_TURN);
    const uint32_t down = with_low_word(up, up - 2 * SIDE_TURN);
    for (uint32_t arg : {middle, up, down}) r->d[0] = Obj_Spawn(c, gun, PROJ_STATE_CHARGE, SHOT_GROUP_FIRST, GROUP_PAIR, arg);
}

}  // namespace

int Fn_1319FE(native_ctx_t* c, native_regs_t* r) {
    const uint32_t gun = r->a[0];
    if (rd8(c, HB.mode) & B12CB72_ENDING) {
        Obj_Free(c, gun);
        return 0;
    }
    const uint32_t list = rd32(c, gun + LIST);
    if (Obj_AnimFrameStep(c, gun, list) < 0) return -1;
    const int16_t k = s16at(c, list + uint32_t(int32_t(s16at(c, gun + OBJ_ANIM_LIST))));
    if (k < 0) {
        Obj_Free(c, gun);
        return 0;
    }
    if (k == 0) {
        if (!Sprite_FrameFits(c, rd32(c, gun + OBJ_FRAME))) return -1;
        const uint16_t t = rd16(c, gun + HOLD);
        if (t == 0) Sound_PlayHooked(c, SOUND_HOLD);
        if (t > HOLD_QUIET && t % SPREAD_EVERY == 0) spread(c, r, gun);
        if (uint16_t(t + 1) == HOLD_FRAMES) {
            wr16(c, gun + HOLD, 0);
            wr16(c, gun + OBJ_ANIM_LIST, uint16_t(rd16(c, gun + OBJ_ANIM_LIST) + MARKER_SIZE));
        } else {
            wr16(c, gun + HOLD, uint16_t(t + 1));
        }
    }

    const uint32_t parent = rd32(c, gun + OBJ_PARENT);
    wr16(c, gun + OBJ_X, uint16_t(s16at(c, parent + OBJ_X) + s16at(c, gun + OFFSET_X)));
    wr16(c, gun + OBJ_Y, uint16_t(s16at(c, parent + OBJ_Y) + s16at(c, gun + OFFSET_Y)));
    const uint32_t boss = rd32(c, B12CB72_BOSS_OBJ);
    const uint8_t flash = rd8(c, boss + OBJ_COLOUR);
    wr8(c, gun + OBJ_COLOUR, flash != rd8(c, boss + OBJ_BASE_COLOUR) ? flash : rd8(c, gun + OBJ_BASE_COLOUR));
    return Obj_DrawSprite_Regs(c, r, gun) < 0 ? -1 : 0;
}

TQ_WRAP_FN(1319FE)

namespace {

constexpr native_entry_t ROWS[] = {TQ_ROW_FN(1319FE)};

}  // namespace

const tq_native_group_t tq_rows_fn_1319FE = {"fn_1319FE", TQ_SUB_HAND_CODED_2, ROWS, std::size(ROWS), nullptr, 0};
