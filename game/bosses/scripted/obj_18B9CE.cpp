// The defeat of a scripted boss or of one of its forms: the routine the
// destroyed object calls. It scores the killer, raises the rank, tells the
// boss's main object through the block (which then starts its post-defeat
// mover) and starts the death sequence with a first piece and the sound.
#include "game/bosses/scripted/script_boss.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "native/vqmem_shim.h"

namespace {

constexpr uint32_t PLAYER_SCORE = 72;
constexpr uint32_t DEFEAT_POINTS = 30000;
constexpr uint32_t RAM_RANK_AUX = 0x408886;  // u32, raised at each boss kill
constexpr uint32_t RANK_PER_DEFEAT = 76895;
constexpr uint32_t PIECE_GROUP_FLAG = 34;  // u8: non-zero puts the piece in group 0
constexpr int16_t SOUND_DEFEAT = 19;

}  // namespace

uint32_t Obj_18BB50R(native_ctx_t* c, uint32_t obj, uint32_t* killer) {
    const uint8_t by = rd8(c, obj + OBJ_HIT_BY);
    if (by == 1 || by == 2) {
        const uint32_t k = ScriptBoss_Killer(c, obj);
        if (killer) *killer = k;
        wr32(c, k + PLAYER_SCORE, rd32(c, k + PLAYER_SCORE) + DEFEAT_POINTS);
    }
    wr32(c, RAM_RANK_AUX, rd32(c, RAM_RANK_AUX) + RANK_PER_DEFEAT);

    wr8(c, SB_FLAGS, rd8(c, SB_FLAGS) | SB_FLAG_DEFEAT_REPORTED);
    wr16(c, SB_LAST_HIT_KIND, rd16(c, obj + SBO_HIT_WORD));
    wr32(c, SB_LAST_HITTER, rd32(c, obj + OBJ_HIT_PARTNER));
    wr8(c, obj + SBO_BODY_FLAGS, rd8(c, obj + SBO_BODY_FLAGS) | SBO_DEAD);

    const bool group0 = rd8(c, obj + PIECE_GROUP_FLAG) != 0;
    const uint32_t piece = Obj_Spawn(c, obj, STATE_DEATH_PIECE, group0 ? 0 : 5, group0 ? 1 : 2, 0);
    Sound_PlayHooked(c, SOUND_DEFEAT);
    return piece;
}
