// The chain boss's grab beam: every frame a row of link sprites is laid from
// the arm's tip toward the target player, each link dragging the ship toward
// a point by the boss's body, harder the longer the beam has been out. The
// boss's release bit or the end of the boss ends it.
#include <algorithm>
#include <array>

#include "game/bosses/hand_coded_1/arm_chain.h"
#include "game/bosses/hand_coded_1/fn_12BB96.h"
#include "game/bosses/hand_coded_1/hand_boss.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/sound_cmd.h"
#include "game/core/sounds.h"
#include "game/core/sprite.h"
#include "game/objects/objects_rom.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {

constexpr const hand_boss_state_t& HB = RAM_HAND_BOSS;

// The stacked sound request leaves two return addresses below A7, where
// nothing reads them back; which addresses the game leaves there is not known,
// so they are written as 0.
constexpr uint32_t SOUND_RETURN = 0;

// +6 the frames out; +54 the current table of eight link frames.
constexpr uint32_t FRAMES_OUT = OBJ_TIMER, LINK_FRAMES = 54;
constexpr int16_t LINK_SPEED = 32;  // half the spacing of the links
constexpr int16_t HEAD_AT_TIP = 8;

constexpr uint8_t CMD1_RELEASE = 0x10;
// The point the ship is pulled toward, from the anchor.
constexpr int16_t PULL_DX = 99, PULL_DY = 14;
constexpr uint16_t PULL_FRAMES_MAX = 240;  // reached after 960 frames out
constexpr uint16_t PULL_RANDOM = 0x1F;
constexpr int32_t PULL_PER_UNIT = 12;
constexpr int16_t REACHED = 16;
constexpr uint16_t DEVIATION = 0x3F, DEVIATION_CENTRE = 32;
constexpr uint32_t LINK_ANGLE_BIAS = 72;

// The link loop ends only when the head reaches the player; the sprite list
// holds far fewer links than this many passes lay.
constexpr uint32_t LINK_PASS_CAP = 128;

// The beam's own angle routine: D0.w = the byte angle of (dx, dy).
uint32_t angle_to_target(native_ctx_t* c, native_regs_t* r, int16_t dx, int16_t dy) {
    const uint32_t a = Obj_AtanByte(c, dx, dy);
    tq_set_low_word(&r->d[0], a);
    return a;
}

int16_t box_centre(native_ctx_t* c, uint32_t rec, uint32_t pos, uint32_t lo, uint32_t hi) {
    return int16_t(s16at(c, rec + pos) + (int16_t(s16at(c, rec + lo) + s16at(c, rec + hi)) >> 1));
}

// The release bit is consumed by the beam it ends.
bool beam_ends(native_ctx_t* c) {
    if (HandBoss_Shutdown(c)) return true;
    const uint8_t cmd1 = rd8(c, HB.cmd1);
    wr8(c, HB.cmd1, cmd1 & ~CMD1_RELEASE);
    return cmd1 & CMD1_RELEASE;
}

void end_beam(native_ctx_t* c, uint32_t beam) {
    Sound_PlayCmdForced(c, Sound_PreCmdHook(c, SOUND_BEAM_LOOP));
    Obj_Free(c, beam);
}

// One pass pulls the ship once; unless the head has reached it, a link is
// laid one step toward it, deviated at random. -1 at the cap or a declined draw.
int lay_links(native_ctx_t* c, native_regs_t* r, uint32_t beam) {
    for (uint32_t pass = 0;; pass++) {
        if (pass == LINK_PASS_CAP) return -1;
        const uint32_t p = rd32(c, HB.target_player);
        const uint16_t draw = HandBoss_Rand(c);
        const uint32_t n = std::min<uint16_t>(rd16(c, beam + FRAMES_OUT) >> 2, PULL_FRAMES_MAX) + (draw & PULL_RANDOM);
        const uint32_t a = angle_to_target(c, r, int16_t(HandBoss_AnchorX(c) - PULL_DX - s16at(c, p + OBJ_X)),
                                           int16_t(HandBoss_AnchorY(c) - PULL_DY - s16at(c, p + OBJ_Y)));
        add_long(c, p + OBJ_X, (HandBoss_Cosine(c, a) * int32_t(PULL_PER_UNIT * n)) >> 8);
        add_long(c, p + OBJ_Y, (HandBoss_Sine(c, a) * int32_t(PULL_PER_UNIT * n)) >> 8);
        const int16_t cx = int16_t(box_centre(c, p, OBJ_X, OBJ_BOX_LEFT, OBJ_BOX_RIGHT) - s16at(c, beam + OBJ_X) - 8);
        const int16_t cy = int16_t(box_centre(c, p, OBJ_Y, OBJ_BOX_TOP, OBJ_BOX_BOTTOM) - s16at(c, beam + OBJ_Y) - 8);
        if (cx >= -REACHED && cx <= REACHED && cy >= -REACHED && cy <= REACHED) return 0;
        const uint32_t b = angle_to_target(c, r, cx, cy);
        const uint32_t g = (b + (HandBoss_Rand(c) & DEVIATION) - DEVIATION_CENTRE) & 0xFF;
        wr16(c, beam + OBJ_ANGLE, uint16_t(g));
        ArmChain_Move(c, r, beam, g);
        const uint32_t k = (g + LINK_ANGLE_BIAS) & 0xFF;
        wr32(c, beam + OBJ_FRAME, rd32(c, rd32(c, beam + LINK_FRAMES) + 4 * ((k >> 4) & 7)));
        wr8(c, beam + OBJ_FLIP, rd8(c, ROM_QUADRANT_FLIP + (k >> 6)));
        if (Obj_DrawSprite_Regs(c, r, beam) < 0) return -1;
        ArmChain_Move(c, r, beam, g);
    }
}

// The beam's frame; false when it has ended. -1 when the animation or the
// link loop declines.
int beam_frame(native_ctx_t* c, native_regs_t* r, uint32_t beam, bool* ended) {
    *ended = beam_ends(c);
    if (*ended) return 0;
    const uint32_t tip = rd32(c, beam + OBJ_PARENT);
    wr32(c, beam + OBJ_X, rd32(c, tip + OBJ_X));
    wr32(c, beam + OBJ_Y, rd32(c, tip + OBJ_Y));
    add_word(c, beam + OBJ_X, HEAD_AT_TIP);
    add_word(c, beam + OBJ_Y, HEAD_AT_TIP);
    if (Obj_Animate(c, beam, GRAB_BEAM_LINK_FRAME_LIST) < 0) return -1;
    wr32(c, beam + LINK_FRAMES, rd32(c, beam + OBJ_FRAME));
    if (lay_links(c, r, beam) < 0) return -1;
    add_word(c, beam + FRAMES_OUT, 1);
    Obj_SetState(c, beam, GRAB_BEAM_FRAME);
    return 0;
}

}  // namespace

// The start sound goes out after the frame has run, so that a decline of the
// frame comes before it; a beam released in its first frame still plays it
// before stopping it.
int Fn_12BB96(native_ctx_t* c, native_regs_t* r) {
    const uint32_t beam = r->a[0];
    Obj_ResetFields(c, beam);
    wr16(c, beam + FRAMES_OUT, 0);
    wr16(c, beam + OBJ_SPEED, uint16_t(LINK_SPEED));
    bool ended = false;
    if (beam_frame(c, r, beam, &ended) < 0) return -1;
    FnAuto_PlayHooked(c, r, SOUND_BEAM_LOOP, SOUND_RETURN, SOUND_RETURN);
    if (ended) end_beam(c, beam);
    return 0;
}

int Fn_12BD14(native_ctx_t* c, native_regs_t* r) {
    const uint32_t beam = r->a[0];
    bool ended = false;
    if (beam_frame(c, r, beam, &ended) < 0) return -1;
    if (ended) end_beam(c, beam);
    return 0;
}

// ---- rows -----------------------------------------------------------------------------------------

TQ_WRAP_FN(12BB96)
TQ_WRAP_FN(12BD14)

namespace {

constexpr native_entry_t ROWS[] = {TQ_ROW_FN(12BB96), TQ_ROW_FN(12BD14)};

}  // namespace

const tq_native_group_t tq_rows_fn_12BB96 = {"fn_12BB96", TQ_SUB_HAND_CODED_1, ROWS, std::size(ROWS), nullptr, 0};
