// Boss scene objects: vortex drag, playfield body and exit drift.
#include <array>

#include "game/bosses/hand_coded_1/boss_scene.h"
#include "game/bosses/hand_coded_1/hand_boss.h"
#include "game/core/gfx.h"
#include "game/core/hw.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/ram.h"
#include "game/enemies/stage_enemies_1/enemy_common.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {

constexpr const hand_boss_state_t& HB = RAM_HAND_BOSS;

// Vortex drag: +20/+24 hold the displacement it has added to the anchor.
constexpr uint32_t DRAG = 0x11AECE;
constexpr int16_t DRAG_CENTRE_X = 200, DRAG_CENTRE_Y = 116;  // the anchor is dragged around this point
constexpr uint8_t DRAG_SWERVE = 120;  // byte angle from the centre's direction to the drag's
constexpr int16_t DRAG_SPEED_LOW = -2;
constexpr uint32_t DECAY_SHIFT = 5;   // a frame takes back 1/32 of the displacement
constexpr uint32_t DECAY_WHOLE = 32;  // a displacement within -32..31 goes at once

// Playfield body: the ROM record {u32 tilemap, s16 scroll base x, s16 scroll base y}.
constexpr uint32_t BODY_SETUP = 0x11AFE4, BODY = 0x11B022;
constexpr uint32_t BODY_REC_MAP = 0, BODY_REC_BASE_X = 4, BODY_REC_BASE_Y = 6, BODY_REC_SIZE = 8;
constexpr uint32_t BODY_BASE_X = 44, BODY_BASE_Y = 48;  // s16 scroll bases
constexpr uint32_t BODY_LAST_X = 20;                    // s16 the anchor's pixel x a frame ago
constexpr uint16_t PF2_START_X = 0xFEC0, PF2_START_Y = 0xFF18;
constexpr uint32_t PF2_LINES = 232;
constexpr uint16_t PF2_LINE_KEEP = 0x3FFF;
constexpr uint32_t BODY_MAP_MODE = 0x2000000;  // bit 25 into every cell

// Exit drift: 0.1875 and 0.375 pixels a frame.
constexpr uint32_t DRIFT_X = 0x3000, DRIFT_Y = 0x6000;

// The part of a displacement one frame of decay takes back.
int32_t decay_step(int32_t d) { return uint32_t(d) + DECAY_WHOLE < 2 * DECAY_WHOLE ? d : d >> DECAY_SHIFT; }

}  // namespace

// ---- vortex drag ----------------------------------------------------------------------------------

int Obj_11AEBE_Tick(native_ctx_t* c, uint32_t obj) {
    wr32(c, obj + OBJ_X, 0);
    wr32(c, obj + OBJ_Y, 0);
    Obj_SetState(c, obj, DRAG);
    return 0;
}

int Obj_11AECE_Tick(native_ctx_t* c, uint32_t obj) {
    if (HandBoss_PartsEnd(c, obj)) {
        Obj_Free(c, obj);
        return 0;
    }
    if (!HandBoss_CanBeHit(c) || !Bomb_VortexOpen(c)) {
        const int32_t ex = decay_step(int32_t(rd32(c, obj + OBJ_X)));
        const int32_t ey = decay_step(int32_t(rd32(c, obj + OBJ_Y)));
        wr32(c, obj + OBJ_X, rd32(c, obj + OBJ_X) - uint32_t(ex));
        HandBoss_MoveAnchor(c, uint32_t(-ex), 0);
        wr32(c, obj + OBJ_Y, rd32(c, obj + OBJ_Y) - uint32_t(ey));
        HandBoss_MoveAnchor(c, 0, uint32_t(-ey));
    } else if ((HandBoss_Rand(c) & 1) == 0) {
        const int16_t s = int16_t((HandBoss_Rand(c) & 0xF) + DRAG_SPEED_LOW);
        wr16(c, obj + OBJ_SPEED, uint16_t(s));
        const uint32_t a = (Obj_AtanByte(c, int16_t(HandBoss_AnchorX(c) - DRAG_CENTRE_X),
                                         int16_t(HandBoss_AnchorY(c) - DRAG_CENTRE_Y)) +
                            DRAG_SWERVE) & 0xFF;
        const uint32_t dx = uint32_t(s * HandBoss_Cosine(c, a)), dy = uint32_t(s * HandBoss_Sine(c, a));
        wr32(c, obj + OBJ_X, rd32(c, obj + OBJ_X) + dx);
        wr32(c, obj + OBJ_Y, rd32(c, obj + OBJ_Y) + dy);
        HandBoss_MoveAnchor(c, dx, dy);
    }
    Obj_SetState(c, obj, DRAG);
    return 0;
}

// ---- playfield body -------------------------------------------------------------------------------

int Obj_11AFA6_Tick(native_ctx_t* c, uint32_t obj) {
    if (c->video_ram == nullptr) return -1;
    wr16(c, RAM_PF2_SCROLL_X, PF2_START_X);
    wr16(c, RAM_PF2_SCROLL_Y, PF2_START_Y);
    wr16(c, RAM_PF2_POS_X, PF2_START_X);
    wr16(c, RAM_PF2_POS_Y, PF2_START_Y);
    const uint32_t lines = HW_LINE_PRIO_PF2 + ext_l(rd16(c, RAM_LINE_OFFSET));
    for (uint32_t i = 0; i < PF2_LINES; i++) wr16(c, lines + 2 * i, rd16(c, lines + 2 * i) & PF2_LINE_KEEP);
    Obj_SetState(c, obj, BODY_SETUP);
    return 0;
}

int Obj_11AFE4_Tick(native_ctx_t* c, uint32_t obj) {
    if (c->video_ram == nullptr) return -1;
    const uint32_t rec = rd32(c, obj + OBJ_PARAM);
    Gfx_DrawCompressedTilemap(c, rd32(c, rec + BODY_REC_MAP), HW_PF2, BODY_MAP_MODE);
    wr16(c, obj + BODY_BASE_X, rd16(c, rec + BODY_REC_BASE_X));
    wr16(c, obj + BODY_BASE_Y, rd16(c, rec + BODY_REC_BASE_Y));
    wr32(c, obj + OBJ_PARAM, rec + BODY_REC_SIZE);
    wr32(c, obj + OBJ_HP, rd32(c, HB.hp));
    wr8(c, obj + OBJ_HIT_BY, 0);
    wr16(c, obj + BODY_LAST_X, uint16_t(HandBoss_AnchorX(c)));
    Obj_SetState(c, obj, BODY);
    return 0;
}

// The horizontal scroll follows the anchor one frame late, the vertical one at once.
int Obj_11B022_Tick(native_ctx_t* c, uint32_t obj) {
    if (HandBoss_PartsEnd(c, obj)) {
        Gfx_ClearPf0b(c);
        Obj_Free(c, obj);
        return 0;
    }
    wr16(c, RAM_PF2_SCROLL_X, uint16_t(rd16(c, obj + BODY_BASE_X) - rd16(c, obj + BODY_LAST_X)));
    wr16(c, obj + BODY_LAST_X, uint16_t(HandBoss_AnchorX(c)));
    wr16(c, RAM_PF2_SCROLL_Y, uint16_t(rd16(c, obj + BODY_BASE_Y) - uint16_t(HandBoss_AnchorY(c))));
    wr16(c, RAM_PF2_POS_X, rd16(c, RAM_PF2_SCROLL_X));
    wr16(c, RAM_PF2_POS_Y, rd16(c, RAM_PF2_SCROLL_Y));
    Obj_SetState(c, obj, BODY);
    return 0;
}

// ---- exit drift -----------------------------------------------------------------------------------

int Obj_11B35E_Tick(native_ctx_t* c, uint32_t obj) {
    HandBoss_MoveAnchor(c, DRIFT_X, DRIFT_Y);
    if (rd8(c, RAM_GAME_FLAGS) & GAME_FLAG_SCENE_END) Obj_Free(c, obj);
    return 0;
}

// ---- rows -----------------------------------------------------------------------------------------

TQ_WRAP_OBJ(11AEBE, Obj_11AEBE_Tick)
TQ_WRAP_OBJ(11AECE, Obj_11AECE_Tick)
TQ_WRAP_OBJ(11AFA6, Obj_11AFA6_Tick)
TQ_WRAP_OBJ(11AFE4, Obj_11AFE4_Tick)
TQ_WRAP_OBJ(11B022, Obj_11B022_Tick)
TQ_WRAP_OBJ(11B35E, Obj_11B35E_Tick)

namespace {

constexpr native_entry_t ROWS[] = {
    TQ_ROW_OBJ(11AEBE), TQ_ROW_OBJ(11AECE), TQ_ROW_OBJ(11AFA6),
    TQ_ROW_OBJ(11AFE4), TQ_ROW_OBJ(11B022), TQ_ROW_OBJ(11B35E),
};

}  // namespace

const tq_native_group_t tq_rows_obj_11AEBE = {"obj_11AEBE", TQ_SUB_HAND_CODED_1, ROWS, std::size(ROWS), nullptr, 0};
