// The chain boss's shard: a hazard that drifts away from its parent and bursts
// into the shared explosion when the boss is over or broken below 500 hit
// points, or when the bomb goes off.
#include <array>

#include "game/bosses/hand_coded_1/arm_chain.h"
#include "game/bosses/hand_coded_1/hand_boss.h"
#include "game/core/collision.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_pool.h"
#include "game/core/sprite.h"
#include "game/objects/obj_0CCCA2.h"
#include "game/objects/objects_rom.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {

constexpr const hand_boss_state_t& HB = RAM_HAND_BOSS;

// The stacked sound request leaves two return addresses below A7, where
// nothing reads them back; which addresses the game leaves there is not known,
// so they are written as 0.
constexpr uint32_t SOUND_RETURN = 0;

// +68/+72 the 16.16 offset from the parent; +32 the direction 0..255.
constexpr uint32_t OFFSET_X = 68, OFFSET_Y = 72;
constexpr uint32_t PARENT_MARK = 34;
constexpr uint8_t MARKED = 0xFF;
constexpr uint8_t COLOUR_BLINK = 0x2E;
constexpr uint32_t SHARD_FRAMES = 0x12C0A6;  // 32 frame records by direction
constexpr int16_t BROKEN_HP = 500;
constexpr int16_t BURST_SPEED = 10;
constexpr int16_t EXPLOSION = 1;  // the record behind the long at 0x0CD448

bool within(native_ctx_t* c, int16_t v, uint32_t bounds) {
    return v >= s16at(c, bounds) && v <= s16at(c, bounds + 2);
}

}  // namespace

int Fn_12BF92(native_ctx_t* c, native_regs_t* r) {
    const uint32_t shard = r->a[0];
    const uint32_t parent = rd32(c, shard + OBJ_PARENT);
    wr8(c, parent + PARENT_MARK, MARKED);
    if (!HandBoss_Shutdown(c) && s16at(c, HB.hp) >= BROKEN_HP) {
        const uint16_t dir = rd16(c, shard + OBJ_ANGLE);
        const int32_t speed = s16at(c, shard + OBJ_SPEED);
        wr32(c, shard + OFFSET_X, rd32(c, shard + OFFSET_X) + uint32_t(speed * HandBoss_Cosine(c, dir)));
        wr32(c, shard + OFFSET_Y, rd32(c, shard + OFFSET_Y) + uint32_t(speed * HandBoss_Sine(c, dir)));
        wr8(c, shard + OBJ_COLOUR, rd8(c, shard + OBJ_COLOUR) ^ COLOUR_BLINK);
        wr32(c, shard + OBJ_FRAME, rd32(c, SHARD_FRAMES + 4 * (((dir + 4u) & 0xFF) >> 3)));
        Coll_AddHazard(c, shard);
        if (!(rd8(c, RAM_BOMB_STATE) & BOMB_RUNNING)) {
            const int16_t x = int16_t(s16at(c, parent + OBJ_X) + s16at(c, shard + OFFSET_X));
            if (!within(c, x, ROM_PLAY_AREA)) {
                Obj_Free(c, shard);
                return 0;
            }
            wr16(c, shard + OBJ_X, uint16_t(x));
            const int16_t y = int16_t(s16at(c, parent + OBJ_Y) + s16at(c, shard + OFFSET_Y));
            if (!within(c, y, ROM_PLAY_AREA + 4)) {
                Obj_Free(c, shard);
                return 0;
            }
            wr16(c, shard + OBJ_Y, uint16_t(y));
            return Obj_DrawSprite_Regs(c, r, shard) < 0 ? -1 : 0;
        }
    }
    wr16(c, shard + OBJ_X, uint16_t(s16at(c, parent + OBJ_X) + s16at(c, shard + OFFSET_X)));
    wr16(c, shard + OBJ_Y, uint16_t(s16at(c, parent + OBJ_Y) + s16at(c, shard + OFFSET_Y)));
    wr16(c, shard + OBJ_SPEED, uint16_t(BURST_SPEED));
    const uint32_t effect = rd32(c, ROM_DEATH_EFFECTS + 4 * EXPLOSION);
    const uint16_t sound = rd16(c, effect);
    if (sound) FnAuto_PlayHooked(c, r, int16_t(sound), SOUND_RETURN, SOUND_RETURN);
    wr32(c, shard + DEATH_LIST, effect + 2);
    wr16(c, shard + OBJ_ANIM_LIST, 0);
    wr16(c, shard + OBJ_ANIM_TIMER, 0);
    wr16(c, shard + OBJ_ZOOM, 0);
    wr16(c, shard + OBJ_FLIP, 0);
    Obj_SetState(c, shard, PROJ_STATE_DEATH);
    return 0;
}

// ---- rows -----------------------------------------------------------------------------------------

TQ_WRAP_FN(12BF92)

namespace {

constexpr native_entry_t ROWS[] = {TQ_ROW_FN(12BF92)};

}  // namespace

const tq_native_group_t tq_rows_fn_12BF92 = {"fn_12BF92", TQ_SUB_HAND_CODED_1, ROWS, std::size(ROWS), nullptr, 0};
