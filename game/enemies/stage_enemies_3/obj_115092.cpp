// The chain body and its segments. The body homes on a player record it
// picks again every 300 frames, turning at most 3 a frame, and sets the
// offsets of the part it carries by its heading. Each segment follows the
// one before it toward the body, easing its heading after that one's, and
// passes every hit on to the body whole. Captured, the segments are drawn
// mirrored and hurt enemies instead of the player.
#include <algorithm>

#include "game/core/collision.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_pool.h"
#include "game/core/sprite.h"
#include "game/enemies/stage_enemies_3/multipart.h"
#include "game/enemies/stage_enemies_3/obj_115092.h"
#include "game/enemies/stage_enemies_3/steering_bodies.h"
#include "game/flow/obj_118CF6.h"
#include "game/objects/player_shot.h"
#include "native/vqmem_shim.h"

namespace {

// Runs a homing body and the chain of segments hung on it as two sets of ticks that share state
// through the body's memory. The body goes from set-up to its steering tick, and from there to
// dying, captured or freed. A segment links itself into a list once, then on each tick takes its
// place from its neighbour or the body, draws itself and registers for collision. Segments read
// the body's status flags to decide whether to pass on hits, do harm or free themselves. The
// body's set-up must run before the first segment's, which takes its index from a count stored
// there.
constexpr uint32_t BODY_PART = OBJ_PARAM;  // u32 the part whose offsets follow the heading

constexpr uint32_t CAPTURED_FADE_RECORD = 0x1156B2;
constexpr uint32_t PART_OFFSETS = 0x115786;  // {s16 dx, s16 dy} by the top 4 bits of the angle word

constexpr int16_t CHAIN_EXIT_X = 440;
constexpr int16_t TARGET_DX = 16, TARGET_DY = 8;
constexpr int8_t TURN = 3;
constexpr uint16_t RETARGET_FRAMES = 300;
// Segments take 2, 1 and 0 as they set themselves up. Only index 0 is placed without its link
// toward the body, and the last segment made has no such link, so the chain has to be three long.
constexpr uint16_t FIRST_SEGMENT_INDEX = 2;
constexpr int16_t SEGMENT_BOX_LOW = -8, SEGMENT_BOX_HIGH = 7;
constexpr uint32_t ONE = 0x10000;

constexpr uint32_t BODY_CLEARED_BYTES[] = {OBJ_COLL_FLAGS, OBJ_HIT_BY, OBJ_COLOUR, OBJ_BASE_COLOUR};
constexpr uint32_t SEGMENT_CLEARED_WORDS[] = {OBJ_COLL_FLAGS, OBJ_ZOOM, OBJ_FLIP};

void steer(native_ctx_t* c, uint32_t body, uint32_t a) {
    const uint32_t angle = body + OBJ_ANGLE;
    // The cast to a signed byte wraps the difference, so the body turns the shorter way: from 0xFE
    // toward 0x02 it is 4, clamped to 3, and the new heading is 0x01.
    const int8_t d = std::clamp<int8_t>(int8_t(a - rd8(c, angle)), -TURN, TURN);
    wr8(c, angle, uint8_t(rd8(c, angle) + d));
    Obj_MoveByAngle(c, body, rd8(c, angle));
    // A heading word of 0x4A00 picks entry 4, 16 bytes into the table. The part pointer must be
    // set before the body first steers, as both offsets are written through it.
    const uint32_t offsets = PART_OFFSETS + 4u * (rd16(c, angle) >> 12);
    const uint32_t part = rd32(c, body + BODY_PART);
    wr16(c, part + PART_DX, rd16(c, offsets));
    wr16(c, part + PART_DY, rd16(c, offsets + 2));
    const int16_t speed = s16at(c, body + OBJ_SPEED);
    // Extra speed wears off by one a frame after the move, so 9 is back at 6 after three frames; 6
    // or less is left alone.
    if (speed > 6) wr16(c, body + OBJ_SPEED, uint16_t(speed - 1));
}

// The segment's place: on the body for the first, else one step of its
// spacing speed behind the segment before it.
void place_segment(native_ctx_t* c, uint32_t seg, uint32_t body) {
    if (rd16(c, seg + SEGMENT_INDEX) == 0) {
        wr16(c, seg + OBJ_X, rd16(c, body + OBJ_X));
        wr16(c, seg + OBJ_Y, rd16(c, body + OBJ_Y));
        wr16(c, seg + OBJ_ANGLE, rd16(c, body + OBJ_ANGLE));
        return;
    }
    const uint32_t ahead = rd32(c, seg + SEGMENT_TOWARD_BODY);
    // Starting again from the neighbour's full 32-bit position each frame keeps the spacing fixed,
    // as no error builds up from frame to frame.
    wr32(c, seg + OBJ_X, rd32(c, ahead + OBJ_X));
    wr32(c, seg + OBJ_Y, rd32(c, ahead + OBJ_Y));
    const uint16_t own = rd16(c, seg + OBJ_ANGLE);
    // Read as signed 16 bits, the difference goes the short way round: from 0xF000 to 0x1000 it is
    // 0x2000. The mask on the shift below keeps it within the width of an int32.
    const int32_t diff = s16(uint16_t(rd16(c, ahead + OBJ_ANGLE) - own));
    wr16(c, seg + OBJ_ANGLE, uint16_t(own + (diff >> (rd16(c, body + BODY_SEGMENTS) & 31))));
    Obj_MoveByAngle(c, seg, rd16(c, seg + OBJ_ANGLE) >> 8);
}

// Drawn centred on its frame table's entry for its heading, which the
// captured body mirrors.
int draw_segment(native_ctx_t* c, uint32_t seg, uint32_t body) {
    const uint16_t x = rd16(c, seg + OBJ_X), y = rd16(c, seg + OBJ_Y);
    uint8_t flip = 3;
    int8_t w = int8_t(rd16(c, seg + OBJ_ANGLE) >> 8);
    if (Mp_Has(c, body, MP_CAPTURED)) {
        flip ^= 2;
        w = int8_t(-w);
    }
    // Headings half a turn apart share a frame with both flips toggled, so eight entries serve the
    // full circle: 0x10 gives entry 1 with flip 3, and 0x90, which is -112, gives entry 1 with
    // flip 0.
    if (w < 0) flip ^= 3;
    wr8(c, seg + OBJ_FLIP, flip);
    const uint32_t entry = rd32(c, seg + SEGMENT_FRAMES) + 6u * ((w >> 4) & 7);
    int16_t dx = s8at(c, entry), dy = s8at(c, entry + 1);
    // The offsets belong to the unflipped picture, so each is negated along with its axis.
    if (flip & 1) dx = int16_t(-dx);
    if (flip & 2) dy = int16_t(-dy);
    const uint32_t frame = rd32(c, entry + 2);
    wr32(c, seg + OBJ_FRAME, frame);
    wr16(c, seg + OBJ_X, uint16_t(x + dx - 8 * rd16(c, frame + 2)));
    wr16(c, seg + OBJ_Y, uint16_t(y + dy - 8 * rd16(c, frame)));
    if (Obj_DrawSprite(c, seg) < 0) return -1;
    // The shifted position was for drawing only. The next segment and the collision lists need the
    // real one back.
    wr16(c, seg + OBJ_X, x);
    wr16(c, seg + OBJ_Y, y);
    return 0;
}

}  // namespace

int Obj_115092_Tick(native_ctx_t* c, uint32_t body) {
    Obj_SetState(c, body, CHAIN_STATE_SET_UP);
    return 0;
}

int Obj_11509A_Tick(native_ctx_t* c, uint32_t body) {
    Obj_Spawn(c, body, MP_STATE_SMOKE, PART_GROUP_FIRST, PART_GROUP_COUNT, 0);
    for (const uint32_t b : BODY_CLEARED_BYTES) wr8(c, body + b, 0);
    wr16(c, body + BODY_SEGMENTS, FIRST_SEGMENT_INDEX);
    wr16(c, body + OBJ_TIMER, RETARGET_FRAMES);
    wr32(c, body + BODY_TARGET_OBJ, rd32(c, RAM_TARGET_PLAYER));
    Obj_SetState(c, body, CHAIN_STATE_TICK);
    return 0;
}

int Obj_1150E0_Tick(native_ctx_t* c, uint32_t body) {
    if (Body_Ends(c, body)) {
        Body_StartDying(c, body, CHAIN_STATE_DYING);
        return 0;
    }
    if (Mp_Has(c, body, MP_CAPTURED)) {
        // The held object is freed before its pointer is overwritten by the fade that replaces it,
        // or nothing here could reach it again.
        Obj_Free(c, rd32(c, body + BODY_HELD));
        wr32(
            c, body + BODY_HELD,
            Obj_Spawn(c, body, FADE_STATE_START_D, PART_GROUP_FIRST, PART_GROUP_COUNT, CAPTURED_FADE_RECORD));
        Obj_Spawn(c, body, CHAIN_STATE_CAPTURED_HELPER, PART_GROUP_FIRST, PART_GROUP_COUNT,
                  rd32(c, body + OBJ_HIT_PARTNER));
        Body_StartCaptured(c, body, CHAIN_STATE_CAPTURED);
        return 0;
    }
    Obj_BlinkColour(c, body);
    if (!Mp_Has(c, body, MP_CORE_LOST)) {
        // The chosen record is kept between picks but its position is read anew each frame, so the
        // aim moves with that player even if the game's target player changes meanwhile.
        const uint32_t t = rd32(c, body + BODY_TARGET_OBJ);
        uint32_t a;
        if (!Body_Steer(c, body, int16_t(rd16(c, t + OBJ_X) + TARGET_DX), int16_t(rd16(c, t + OBJ_Y) + TARGET_DY),
                        CHAIN_EXIT_X, &a)) {
            Body_Leave(c, body, CHAIN_STATE_FREE, true);
            return 0;
        }
        steer(c, body, a);
    }
    // With the core lost the body no longer steers, yet the vortex pull and the target timer still
    // run.
    Body_VortexPull(c, body);
    if (Timer_Expired(c, body + OBJ_TIMER)) {
        wr16(c, body + OBJ_TIMER, RETARGET_FRAMES);
        wr32(c, body + BODY_TARGET_OBJ, rd32(c, RAM_TARGET_PLAYER));
    }
    Obj_SetState(c, body, CHAIN_STATE_TICK);
    return 0;
}

int Obj_115304_Tick(native_ctx_t* c, uint32_t body) {
    Body_DyingWait(c, body, CHAIN_STATE_DYING, CHAIN_STATE_FREE, true);
    return 0;
}

int Obj_115326_Tick(native_ctx_t* c, uint32_t body) {
    Obj_Free(c, body);
    return 0;
}

// ---- segments ------------------------------------------------------------------------

int Obj_115334_Tick(native_ctx_t* c, uint32_t seg) {
    const uint32_t body = Mp_Body(c, seg);
    const uint32_t spawn_rec = rd32(c, seg + OBJ_PARAM);
    wr16(c, seg + OBJ_SPEED, rd16(c, spawn_rec));
    wr32(c, seg + SEGMENT_FRAMES, rd32(c, spawn_rec + 2));
    wr16(c, seg + OBJ_BOX_LEFT, uint16_t(SEGMENT_BOX_LOW));
    wr16(c, seg + OBJ_BOX_TOP, uint16_t(SEGMENT_BOX_LOW));
    wr16(c, seg + OBJ_BOX_RIGHT, uint16_t(SEGMENT_BOX_HIGH));
    wr16(c, seg + OBJ_BOX_BOTTOM, uint16_t(SEGMENT_BOX_HIGH));
    // Segments are made from the body outward: the last one made sits next to it.
    const uint16_t index = rd16(c, body + BODY_SEGMENTS);
    wr16(c, seg + SEGMENT_INDEX, index);
    wr16(c, body + BODY_SEGMENTS, uint16_t(index - 1));
    wr32(c, seg + SEGMENT_TOWARD_BODY, 0);
    wr32(c, seg + SEGMENT_AWAY, 0);
    const uint32_t newest = rd32(c, body + BODY_NEWEST_SEGMENT);
    // The newest segment so far gets this one as its neighbour toward the body. For A, B, C made
    // in turn, A follows B, B follows C, and C, with index 0, sits on the body. The first one made
    // must find a zero here.
    if (newest != 0) {
        wr32(c, newest + SEGMENT_TOWARD_BODY, seg);
        wr32(c, seg + SEGMENT_AWAY, newest);
    }
    wr32(c, body + BODY_NEWEST_SEGMENT, seg);
    for (const uint32_t w : SEGMENT_CLEARED_WORDS) wr16(c, seg + w, 0);
    wr32(c, seg + OBJ_HP, 0);
    wr16(c, seg + OBJ_ANGLE, rd16(c, body + OBJ_ANGLE));
    wr32(c, seg + OBJ_X, rd32(c, body + OBJ_X));
    wr32(c, seg + OBJ_Y, rd32(c, body + OBJ_Y));
    Obj_SetState(c, seg, CHAIN_STATE_SEGMENT_TICK);
    return 0;
}

int Obj_1153B8_Tick(native_ctx_t* c, uint32_t seg) {
    const uint32_t body = Mp_Body(c, seg);
    if (Mp_Has(c, body, MP_GONE)) {
        Obj_Free(c, seg);
        return 0;
    }
    if (!Mp_Has(c, body, MP_DYING | MP_CAPTURED) && int32_t(rd32(c, body + OBJ_HP)) > 0) Mp_RelaySegment(c, seg, body);
    // Cleared after the relay, and also when nothing was relayed, so that no hit is counted twice
    // or kept for later.
    wr8(c, seg + OBJ_HIT_BY, 0);
    wr8(c, seg + OBJ_COLOUR, rd8(c, body + OBJ_COLOUR));
    place_segment(c, seg, body);
    if (draw_segment(c, seg, body) < 0) return -1;
    // While the core is touched or the body is dying, the segment is still drawn but enters no
    // collision list.
    if (Mp_Has(c, body, MP_CORE_TOUCHED | MP_DYING)) return 0;
    wr32(c, seg + OBJ_ATTACK, ONE);
    if (Mp_Has(c, body, MP_CAPTURED))
        Shot_AppendPlayerShot(c, seg);
    else
        Coll_AddEnemyHazard(c, seg);
    return 0;
}
