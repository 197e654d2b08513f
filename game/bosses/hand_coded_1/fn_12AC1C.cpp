// The chain boss's jaw: an element of the arm chain that swings within a band
// of headings, shows one of three sets of frames by band and fires bursts of
// charging shots from the band's muzzle. The tip's walk draws it.
#include <array>

#include "game/bosses/hand_coded_1/arm_chain.h"
#include "game/bosses/hand_coded_1/fn_12AC1C.h"
#include "game/bosses/hand_coded_1/hand_boss.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_pool.h"
#include "game/objects/obj_0CCCA2.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {

constexpr const hand_boss_state_t& HB = RAM_HAND_BOSS;

constexpr int16_t JAW_LENGTH = 192;

// +6 holds the band's muzzle {s8 dx, s8 dy}; +58 the animation phase, its
// high word the record 0..3 of the band's table.
constexpr uint32_t MUZZLE = OBJ_TIMER, PHASE = OBJ_ANIM_LIST;
constexpr uint32_t PHASE_STEP = 0x2000;  // eight frames a record
constexpr uint16_t LAST_RECORD = 3;

struct band_t {
    int16_t up_to;  // the highest heading of the band
    uint16_t muzzle;
    uint32_t table;  // box bytes {left, top, right, bottom}, then four 8-byte frame records
};
constexpr band_t BANDS[] = {{50, 0x1221, 0x12C90E}, {57, 0x0C1F, 0x12C8EA}, {0x7FFF, 0x0C22, 0x12C8C6}};
constexpr uint32_t BAND_RECORDS = 4, BAND_RECORD_SIZE = 8;
constexpr uint32_t REC_FLIP = 4, REC_DX = 5, REC_DY = 6;

constexpr uint8_t CMD0_JAW_FIRE = 0x10;
constexpr uint32_t BURST_SHIFT = 5;      // firing points (384 - rank) / 32 frames apart
constexpr uint16_t BURST_ON = 3, BURST_CYCLE = 7;  // four firing points on, four off
constexpr uint32_t SHOT_DIRECTION = 0x8000;  // toward -x

uint16_t w16(native_ctx_t* c, uint32_t a) { return rd16(c, a); }

bool jaw_fires(native_ctx_t* c) {
    const uint16_t d = uint16_t(384 - rd16(c, RAM_RANK_WORD)) >> BURST_SHIFT;
    const uint16_t frame = rd16(c, RAM_GAME_FRAME);
    if (d == 0) return (frame & BURST_CYCLE) <= BURST_ON;
    return frame % d == 0 && ((frame / d) & BURST_CYCLE) <= BURST_ON;
}

}  // namespace

// The jaw's spawn parameter is no set-up record: +12 is cleared first, so the
// set-up reads its length and table from address 0, and both are replaced.
int Fn_12AC1C(native_ctx_t* c, native_regs_t* r) {
    const uint32_t jaw = r->a[0];
    wr32(c, jaw + OBJ_PARAM, 0);
    if (ArmChain_SetUp(c, jaw) < 0) return -1;
    wr16(c, jaw + ARM_ELEM_LENGTH, uint16_t(JAW_LENGTH));
    ArmChain_HitDefaults(c, jaw);
    wr32(c, jaw + OBJ_FRAME, JAW_ROM_START_FRAME);
    wr16(c, jaw + ARM_ELEM_DRAW_X, 0);
    wr16(c, jaw + ARM_ELEM_DRAW_Y, 0);
    wr32(c, jaw + PHASE, 0);
    Obj_SetState(c, jaw, JAW_STATE_FRAME);
    return 0;
}

int Fn_12AC6C(native_ctx_t* c, native_regs_t* r) {
    const uint32_t jaw = r->a[0];
    if (!ArmChain_Attached(c, jaw)) return 0;
    const uint32_t prev = rd32(c, jaw + ARM_ELEM_PREV);
    wr16(c, jaw + OBJ_ANGLE, uint16_t(w16(c, prev + OBJ_ANGLE) + w16(c, ARM_BEND)));
    wr16(c, ARM_BEND, uint16_t(w16(c, ARM_BEND) + w16(c, ARM_BEND_STEP)));

    // The bend squeezed into a swing of about 6..101 around 54.
    const int8_t x = int8_t(rd8(c, jaw + OBJ_ANGLE) - 80);
    const int16_t m = int16_t((x >> 2) + (x >> 3) + 54);
    ArmChain_Move(c, r, jaw, uint32_t(m));

    const band_t* band = BANDS;
    while (m > band->up_to) band++;
    wr16(c, jaw + MUZZLE, band->muzzle);
    wr16(c, jaw + OBJ_BOX_LEFT, uint16_t(s8at(c, band->table)));
    wr16(c, jaw + OBJ_BOX_TOP, uint16_t(s8at(c, band->table + 1)));
    wr16(c, jaw + OBJ_BOX_RIGHT, uint16_t(s8at(c, band->table + 2)));
    wr16(c, jaw + OBJ_BOX_BOTTOM, uint16_t(s8at(c, band->table + 3)));
    const uint32_t rec = band->table + BAND_RECORDS + BAND_RECORD_SIZE * w16(c, jaw + PHASE);
    wr32(c, jaw + OBJ_FRAME, rd32(c, rec));
    wr8(c, jaw + OBJ_FLIP, rd8(c, rec + REC_FLIP));
    wr16(c, jaw + ARM_ELEM_DRAW_X, uint16_t(s8at(c, rec + REC_DX)));
    wr16(c, jaw + ARM_ELEM_DRAW_Y, uint16_t(s8at(c, rec + REC_DY)));

    wr32(c, jaw + PHASE, rd32(c, jaw + PHASE) + PHASE_STEP);
    if (w16(c, jaw + PHASE) > LAST_RECORD) wr16(c, jaw + PHASE, 0);

    ArmChain_Flash(c, jaw);
    if ((rd8(c, HB.cmd0) & CMD0_JAW_FIRE) && jaw_fires(c))
        r->d[0] = Obj_Spawn(c, jaw, PROJ_STATE_CHARGE_LONG, SHOT_GROUP_FIRST, GROUP_PAIR, uint32_t(w16(c, jaw + MUZZLE)) << 16 | SHOT_DIRECTION);
    Obj_SetState(c, jaw, JAW_STATE_FRAME);
    return 0;
}

// ---- rows -----------------------------------------------------------------------------------------

TQ_WRAP_FN(12AC1C)
TQ_WRAP_FN(12AC6C)

namespace {

constexpr native_entry_t ROWS[] = {TQ_ROW_FN(12AC1C), TQ_ROW_FN(12AC6C)};

}  // namespace

const tq_native_group_t tq_rows_fn_12AC1C = {"fn_12AC1C", TQ_SUB_HAND_CODED_1, ROWS, std::size(ROWS), nullptr, 0};
