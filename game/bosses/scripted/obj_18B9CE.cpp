// The defeat of a scripted boss or of one of its forms, and the destructible
// part whose hit points carry a boss. The defeat routine scores the killer,
// raises the rank, tells the boss's main object through the block (which
// then starts its post-defeat mover) and starts the death sequence with a
// first piece and the sound. The part breaks open at half its hit points,
// which counts as the first defeat, and leaves a wreck at zero.
#include <array>

#include "game/bosses/scripted/obj_18B9CE.h"
#include "game/bosses/scripted/script_boss.h"
#include "game/core/collision.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/ram.h"
#include "game/core/sounds.h"
#include "game/core/sprite.h"
#include "native/tq_native_groups.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

int Obj_18B9CE_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_18B9DE_Tick(native_ctx_t* ctx, uint32_t obj);

namespace {

constexpr uint32_t PLAYER_SCORE = 72;
constexpr uint32_t DEFEAT_POINTS = 30000;
constexpr uint32_t RANK_PER_DEFEAT = 76895;
constexpr uint32_t PIECE_GROUP_FLAG = 34;  // u8: non-zero puts the piece in group 0

// Everything of the defeat but its sound, which a caller that may still
// decline plays once it cannot.
uint32_t defeat(native_ctx_t* c, uint32_t obj, uint32_t* killer) {
    const uint8_t by = rd8(c, obj + OBJ_HIT_BY);
    // A negative record is nobody: no score goes through it.
    const uint32_t k = ScriptBoss_Killer(c, obj);
    if ((by == 1 || by == 2) && int32_t(k) >= 0) {
        if (killer) *killer = k;
        wr32(c, k + PLAYER_SCORE, rd32(c, k + PLAYER_SCORE) + DEFEAT_POINTS);
    }
    wr32(c, RAM_RANK_AUX, rd32(c, RAM_RANK_AUX) + RANK_PER_DEFEAT);

    wr8(c, SB_FLAGS, rd8(c, SB_FLAGS) | SB_FLAG_DEFEAT_REPORTED);
    wr16(c, SB_LAST_HIT_KIND, rd16(c, obj + SBO_HIT_WORD));
    wr32(c, SB_LAST_HITTER, rd32(c, obj + OBJ_HIT_PARTNER));
    wr8(c, obj + SBO_BODY_FLAGS, rd8(c, obj + SBO_BODY_FLAGS) | SBO_DEAD);

    const bool group0 = rd8(c, obj + PIECE_GROUP_FLAG) != 0;
    return Obj_Spawn(c, obj, STATE_DEATH_PIECE, group0 ? 0 : 5, group0 ? 1 : 2, 0);
}

// ---- destructible part ------------------------------------------------------------------

// The descriptor the part was spawned with (+12): its four routines.
enum : uint32_t { D_START = 0, D_DATA = 4, D_LIVE = 8, D_DEATH = 12 };
constexpr uint32_t START_ZOOMED = 0x18BFCC, START_PLAIN = 0x17A870;
constexpr uint32_t LIVE_PART = 0x18BAAE, DEATH_PART = 0x18BB12;

// The data record.
enum : uint32_t {
    R_HP = 0, R_ATTACK = 2, R_BOX_X = 4, R_BOX_Y = 8, R_HIT_WORD = 12, R_REL_X = 14, R_REL_Y = 16, R_ANIM = 18,
    R_WOBBLE = 22, R_ZOOM = 24, R_COLOUR = 26,  // the zoomed start's three extra words
};

// Fields of the part.
constexpr uint32_t CLASS_WORD = 34;  // u16: the piece-group flag and the body flags
constexpr uint32_t POINTS = OBJ_BEHAVIOUR_TIMER;   // u16, -1: the part is worth nothing itself
constexpr uint32_t WOBBLE = 94;   // u16 phase; its high byte indexes the sine table
constexpr uint32_t ZOOM = 100;    // u16; its high byte is the zoom
constexpr uint32_t COLOUR = 102;  // u16; its high byte is the colour when not hit
constexpr uint32_t HALF_HP = 104; // s32 16.16, 0 once the part has broken open

constexpr uint32_t FRAME_BROKEN = 0x4BCC8, FRAME_WRECK = 0x4BD2C;
constexpr uint8_t COLOUR_HIT = 6, COLOUR_HIT_AFTER = 8;

uint32_t descriptor(native_ctx_t* c, uint32_t obj, uint32_t field) { return rd32(c, rd32(c, obj + OBJ_PARAM) + field); }

// How far the zoom moves a frame of `frame`'s height down from its unzoomed place.
uint16_t zoom_drop(native_ctx_t* c, uint32_t obj, uint32_t frame) {
    return uint16_t(rd16(c, frame) * rd8(c, obj + ZOOM)) >> 5;
}

// A new frame placed at (rel_x, rel_y) from the body's anchor, lowered by the zoom.
void reframe(native_ctx_t* c, uint32_t obj, uint32_t frame, int16_t rel_x, int16_t rel_y) {
    wr32(c, obj + OBJ_FRAME, frame);
    wr16(c, obj + OBJ_REL_X, uint16_t(rel_x));
    wr16(c, obj + OBJ_REL_Y, uint16_t(rel_y + zoom_drop(c, obj, frame)));
}

}  // namespace

int Obj_17A870(native_ctx_t* c, uint32_t obj, uint32_t rec) {
    wr32(c, obj + OBJ_HP, 0);
    wr32(c, obj + OBJ_ATTACK, 0);
    wr16(c, obj + OBJ_FLIP, 0);
    wr16(c, obj + OBJ_ZOOM, 0);
    wr16(c, obj + CLASS_WORD, 0);
    wr16(c, obj + POINTS, 0xFFFF);
    wr16(c, obj + OBJ_HP, rd16(c, rec + R_HP));
    wr16(c, obj + OBJ_ATTACK, rd16(c, rec + R_ATTACK));
    wr32(c, obj + OBJ_BOX_LEFT, rd32(c, rec + R_BOX_X));
    wr32(c, obj + OBJ_BOX_TOP, rd32(c, rec + R_BOX_Y));
    wr16(c, obj + SBO_HIT_WORD, rd16(c, rec + R_HIT_WORD));
    wr16(c, obj + OBJ_REL_X, rd16(c, rec + R_REL_X));
    wr16(c, obj + OBJ_REL_Y, rd16(c, rec + R_REL_Y));
    if (ScriptBoss_StartAnim(c, obj, rd32(c, rec + R_ANIM)) < 0) return -1;
    Obj_18495E(c, obj);
    return 0;
}

void ScriptBoss_Ricochet(native_ctx_t* c, uint32_t obj) {
    if (Obj_RandRange(c, 5) != 0) return;
    const uint32_t at = Obj_17BA76(c, obj);
    if (ScriptBoss_HasSparkPoint(at)) Obj_Spawn(c, obj, OBJ_STATE_SPARK, ENEMY_GROUP_FIRST, GROUP_PAIR, at);
}

uint32_t Obj_18BB50R(native_ctx_t* c, uint32_t obj, uint32_t* killer) {
    const uint32_t piece = defeat(c, obj, killer);
    Sound_PlayHooked(c, SOUND_BOSS_ALERT);
    return piece;
}

int Obj_18B9CE_Tick(native_ctx_t* c, uint32_t obj) {
    const uint32_t start = descriptor(c, obj, D_START), rec = descriptor(c, obj, D_DATA);
    if (start != START_ZOOMED && start != START_PLAIN) return -1;
    if (Obj_17A870(c, obj, rec) < 0) return -1;
    if (start == START_ZOOMED) {
        wr16(c, obj + WOBBLE, rd16(c, rec + R_WOBBLE));
        wr16(c, obj + ZOOM, rd16(c, rec + R_ZOOM));
        wr16(c, obj + COLOUR, rd16(c, rec + R_COLOUR));
        wr8(c, obj + OBJ_ZOOM, rd8(c, obj + ZOOM));
        wr16(c, obj + OBJ_REL_Y, uint16_t(rd16(c, obj + OBJ_REL_Y) + zoom_drop(c, obj, rd32(c, obj + OBJ_FRAME))));
        wr32(c, obj + HALF_HP, rd32(c, obj + OBJ_HP) >> 1);
    }
    Obj_SetState(c, obj, BOSS_DEFEAT_STATE_PART_STEP);
    return 0;
}

int Obj_18B9DE_Tick(native_ctx_t* c, uint32_t obj) {
    if (int32_t(rd32(c, obj + OBJ_HP)) <= 0) {
        if (descriptor(c, obj, D_DEATH) != DEATH_PART) return -1;
        reframe(c, obj, FRAME_WRECK, 32, -8);
        Obj_18BB50(c, obj);
        wr8(c, SB_MOVE_BITS, rd8(c, SB_MOVE_BITS) | SB_PART_DESTROYED);
        Obj_SetState(c, obj, STATE_WRECK);
        return 0;
    }
    if (descriptor(c, obj, D_LIVE) != LIVE_PART) return -1;

    // Half the hit points gone: the part breaks open, a smaller target, and
    // the boss's first form counts as defeated. Its sound waits until
    // nothing of this frame can decline.
    bool broke = false;
    if (int32_t(rd32(c, obj + HALF_HP)) >= int32_t(rd32(c, obj + OBJ_HP))) {
        reframe(c, obj, FRAME_BROKEN, 40, -16);
        wr32(c, obj + OBJ_BOX_LEFT, 8u << 16 | 48);
        wr32(c, obj + OBJ_BOX_TOP, 16u << 16 | 72);
        wr32(c, obj + HALF_HP, 0);
        defeat(c, obj, nullptr);
        broke = true;
    }

    // A slow wobble of the horizontal zoom, a full one in 128 frames.
    const uint16_t phase = rd16(c, obj + WOBBLE);
    const int16_t sine = s16at(c, ROM_SINE + 2 * (phase >> 8));
    wr8(c, obj + OBJ_ZOOM_X, uint8_t(rd8(c, obj + ZOOM) + (sine >> 8) + 64));
    wr16(c, obj + WOBBLE, uint16_t(phase + 512));

    if (!(rd8(c, SB_CTL_BITS) & SB_CTL_SCRIPTED)) {
        Obj_0D0DC2(c, obj);
        if ((rd8(c, obj + OBJ_COLL_FLAGS) & 0x02) && rd8(c, obj + OBJ_HIT_BY) != 0) {
            ScriptBoss_Ricochet(c, obj);
            wr8(c, obj + OBJ_HIT_BY, 0);
        }
    }

    ScriptBoss_FollowParent(c, obj);
    if (Obj_AnimTick(c, obj, rd16(c, obj + OBJ_ANIM_TYPE)) < 0) return -1;
    sprite_centre(c, obj);

    const uint8_t colour = rd8(c, obj + OBJ_COLOUR);
    wr8(c, obj + OBJ_COLOUR, colour == COLOUR_HIT         ? COLOUR_HIT_AFTER
                             : rd8(c, obj + OBJ_HIT_BY) ? COLOUR_HIT
                                                        : rd8(c, obj + COLOUR));
    wr8(c, obj + OBJ_HIT_BY, 0);
    if (Obj_DrawSprite(c, obj) < 0) return -1;
    if (broke) Sound_PlayHooked(c, SOUND_BOSS_ALERT);
    return 0;
}

TQ_WRAP_OBJ(18B9CE, Obj_18B9CE_Tick)
TQ_WRAP_OBJ(18B9DE, Obj_18B9DE_Tick)

namespace {

constexpr native_entry_t ROWS[] = {TQ_ROW_OBJ(18B9CE), TQ_ROW_OBJ(18B9DE)};

}  // namespace

const tq_native_group_t tq_rows_obj_18B9CE = {"obj_18B9CE", TQ_SUB_SCRIPTED, ROWS, std::size(ROWS), nullptr, 0};
