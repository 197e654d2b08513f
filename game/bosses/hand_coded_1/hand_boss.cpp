// The boss block's conventions and the hit-spark rule, shared by every
// hand-coded boss's states.
#include "game/bosses/hand_coded_1/hand_boss.h"

#include "game/bosses/hand_coded_1/fn_19FFF0.h"
#include "game/core/collision.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/rng.h"
#include "game/core/sound_cmd.h"
#include "game/core/sounds.h"
#include "game/enemies/stage_enemies_1/enemy_common.h"
#include "game/objects/fn_0C061E.h"
#include "native/vqmem_shim.h"

namespace {

// The members are work-RAM addresses, not values, so they go through rd and wr; HB.spark_slot + 4
// * i is the address of slot i.
constexpr const hand_boss_state_t& HB = RAM_HAND_BOSS;

// A spark is made at once after a pause of this many frames.
constexpr int16_t SPARK_PAUSE = 2;
// Consecutive hits of one object that pass before the next spark.
constexpr int16_t SPARK_REPEAT = 3;

constexpr uint8_t HIT_FLASH_COLOUR = 16;

// Whether this hit makes a spark, by the throttle of the last hit's frame
// and object.
bool spark_due(native_ctx_t* c, uint32_t obj) {
    const uint16_t frame = rd16(c, RAM_GAME_FRAME);
    const uint16_t last = rd16(c, HB.spark_frame);
    // Stored whether or not a spark follows, so the pause is measured from the last hit, not from
    // the last spark.
    wr16(c, HB.spark_frame, frame);
    // The signed 16-bit difference survives the frame counter's wrap: 0x0001 - 0xFFFF is 2.
    // Returning here leaves spark_obj as it was.
    if (int16_t(frame - last) >= SPARK_PAUSE) return true;
    const uint32_t last_obj = rd32(c, HB.spark_obj);
    wr32(c, HB.spark_obj, obj);
    if (last_obj != obj) return true;
    // HandBoss_HitSpark zeroes the count when a spark is due, so further hits make it 1, 2 and 3
    // and are dropped; the fourth makes it 4 and passes.
    const uint16_t count = uint16_t(rd16(c, HB.spark_count) + 1);
    wr16(c, HB.spark_count, count);
    return int16_t(count) > SPARK_REPEAT;
}

// The first free slot, marking every slot visited as in use; 0 when all are busy.
uint32_t take_slot(native_ctx_t* c) {
    for (uint32_t i = 0; i < HAND_BOSS_SPARK_SLOTS; i++) {
        const uint32_t slot = HB.spark_slot + 4 * i;
        const uint8_t top = rd8(c, slot);
        wr8(c, slot, top | 0x80);
        if (!(top & 0x80)) return slot;
    }
    return 0;
}

constexpr uint16_t RANK_TOP = 384;  // the rank at which every interval is 0

}  // namespace

int16_t HandBoss_AnchorX(native_ctx_t* c) { return s16at(c, HB.anchor_x); }
int16_t HandBoss_AnchorY(native_ctx_t* c) { return s16at(c, HB.anchor_y); }

// Unsigned wrap carries negative steps: dx = 0xFFFF8000 lowers x by half a pixel.
void HandBoss_MoveAnchor(native_ctx_t* c, uint32_t dx, uint32_t dy) {
    wr32(c, HB.anchor_x, rd32(c, HB.anchor_x) + dx);
    wr32(c, HB.anchor_y, rd32(c, HB.anchor_y) + dy);
}

bool HandBoss_CanBeHit(native_ctx_t* c) { return rd8(c, HB.no_hit) == 0; }
bool HandBoss_Shutdown(native_ctx_t* c) { return rd8(c, RAM_GAME_FLAGS) & GAME_FLAG_BOSS_DEFEATED; }

bool HandBoss_PartsEnd(native_ctx_t* c, uint32_t obj) {
    return rd8(c, rd32(c, obj + OBJ_PARENT) + BOSS_HEAD_PARTS_END) != 0;
}

// Borrows the object's own position for the move: the anchor goes in, is moved and comes back, so
// the object ends on the anchor. FnAuto_MoveByAngle gets only the registers, so they must already
// address obj.
void HandBoss_MoveAnchor_Regs(native_ctx_t* c, native_regs_t* r, uint32_t obj) {
    wr32(c, obj + OBJ_X, rd32(c, HB.anchor_x));
    wr32(c, obj + OBJ_Y, rd32(c, HB.anchor_y));
    r->d[0] = rd8(c, obj + OBJ_ANGLE);
    FnAuto_MoveByAngle(c, r);
    wr32(c, HB.anchor_x, rd32(c, obj + OBJ_X));
    wr32(c, HB.anchor_y, rd32(c, obj + OBJ_Y));
}

uint16_t HandBoss_Rand(native_ctx_t* c) { return uint16_t(Rng_Next(c)); }

void HandBoss_CollJoin(native_ctx_t* c, uint32_t obj) { Coll_AddEnemyHazard(c, obj); }


// The mask wraps the angle to one turn: 0x140 reads entry 0x40, 128 bytes into the table.
int16_t HandBoss_Sine(native_ctx_t* c, uint32_t angle) { return s16at(c, ROM_SINE + 2 * (angle & 0xFF)); }
int16_t HandBoss_Cosine(native_ctx_t* c, uint32_t angle) { return s16at(c, ROM_COSINE + 2 * (angle & 0xFF)); }

void HandBoss_SpawnTable(native_ctx_t* c, uint32_t head, uint32_t table) {
    for (uint32_t i = 0; i < HAND_BOSS_SPAWN_ROWS; i++) {
        const uint32_t row = table + SPAWN_ENTRY_SIZE * i;
        Obj_Spawn(c, head, rd32(c, row + SPAWN_ENTRY_HANDLER), rd16(c, row + SPAWN_ENTRY_GROUP),
                  rd16(c, row + SPAWN_ENTRY_COUNT), rd32(c, row + SPAWN_ENTRY_ARG));
    }
}

void HandBoss_SpawnRows(native_ctx_t* c, uint32_t head, const hand_boss_spawn_t (&rows)[HAND_BOSS_SPAWN_ROWS]) {
    for (const hand_boss_spawn_t& row : rows) Obj_Spawn(c, head, row.handler, row.group, row.groups, row.arg);
}

void FnAuto_PlayHooked(native_ctx_t* c, const native_regs_t* r, int16_t code, uint32_t first_return,
                       uint32_t second_return) {
    const uint32_t word = r->a[7] - 2, ret = word - 4;
    const int16_t played = Sound_PreCmdHook(c, code);
    wr16(c, word, uint16_t(played));
    wr32(c, ret, first_return);
    wr32(c, ret, second_return);
    Sound_PlayCmd(c, played);
}

uint32_t HandBoss_HitSpark(native_ctx_t* c, uint32_t obj, HandBoss_SparkPoint point) {
    const uint8_t hit = rd8(c, obj + OBJ_HIT_BY);
    if (hit == 0) return 0;
    const uint32_t parent = rd32(c, obj + OBJ_PARENT);
    wr8(c, parent + OBJ_HIT_BY, rd8(c, parent + OBJ_HIT_BY) | hit);
    uint32_t slot = 0;
    // The flag is tested first, so a hit that does no damage leaves the throttle's frame, object
    // and count alone.
    if (!(rd8(c, obj + OBJ_COLL_FLAGS) & 0x02) && spark_due(c, obj)) {
        // A due hit restarts the count even when take_slot then finds every slot busy.
        wr16(c, HB.spark_count, 0);
        slot = take_slot(c);
        if (slot && point) {
            int16_t x = 0, y = 0;
            point(c, obj, &x, &y);
            const int16_t dx = int16_t(x - HandBoss_AnchorX(c)), dy = int16_t(y - HandBoss_AnchorY(c));
            // The offsets are cut to 10 and 9 bits, so only -512 to 511 and -256 to 255 survive.
            // dx = -1 with dy = 2 gives 0x7FE02000, beside the in-use bit that take_slot has just
            // set.
            wr32(c, slot, (rd32(c, slot) & SPARK_KEPT_BITS) | spark_offsets(dx, dy));
        }
    }
    wr8(c, obj + OBJ_HIT_BY, 0);
    return slot;
}

void Obj_11C35E(native_ctx_t* c, uint32_t obj) {
    // A hit arriving during the flash stays marked here, so the next call flashes again: steady
    // hits alternate between flash and base colour.
    if (rd8(c, obj + OBJ_HIT_BY) == 0 || rd8(c, obj + OBJ_COLOUR) == HIT_FLASH_COLOUR) {
        wr8(c, obj + OBJ_COLOUR, rd8(c, obj + OBJ_BASE_COLOUR));
        return;
    }
    wr8(c, obj + OBJ_HIT_BY, 0);
    wr8(c, obj + OBJ_COLOUR, HIT_FLASH_COLOUR);
    Sound_PlayHooked(c, SOUND_HIT);
}

uint8_t HandBoss_AdjustByHeld(native_ctx_t* c, native_regs_t* r, uint8_t held, uint8_t value, int16_t min,
                              int16_t max, int16_t step, uint32_t return_address) {
    const auto push16 = [&](uint16_t v) { wr16(c, r->a[7] -= 2, v); };
    const auto push32 = [&](uint32_t v) { wr32(c, r->a[7] -= 4, v); };
    // A0 is saved because Fn_19FFF0 leaves it on its counter. The arguments follow last first,
    // which puts the buttons at A7 + 4 and the step at A7 + 12 for the callee.
    push32(r->a[0]);
    push16(uint16_t(step));
    push16(uint16_t(max));
    push16(uint16_t(min));
    push16(value);
    push16(uint16_t(int16_t(int8_t(held))));
    push32(return_address);
    Fn_19FFF0(c, r);
    // Drops the return address and the five argument words, leaving A7 on the saved A0.
    r->a[7] += 4 + 10;
    r->a[0] = rd32(c, r->a[7]);
    r->a[7] += 4;
    return uint8_t(r->d[0]);
}

uint32_t HandBoss_RankInterval(native_ctx_t* c, uint32_t k, uint32_t s) {
    // Rank 128 with k = 3 and s = 4 gives 256 * 3 >> 4 = 48 frames; rank 385 wraps to 65535 before
    // scaling.
    const uint32_t left = uint16_t(RANK_TOP - rd16(c, RAM_RANK_WORD));
    return (left * k) >> s;
}

bool HandBoss_RankFires(native_ctx_t* c, uint32_t k, uint32_t s) {
    const uint32_t n = HandBoss_RankInterval(c, k, s);
    // The zero test also guards the modulo. An interval of 48 fires on frames 0, 48 and 96.
    return n == 0 || rd16(c, RAM_GAME_FRAME) % n == 0;
}

// The throttle of HandBoss_HitSpark: after a pause of two frames, on a new
// object, or on the fourth further hit of the same one.
bool HandBoss_SparkComing(native_ctx_t* c, uint32_t obj) {
    if (rd8(c, obj + OBJ_HIT_BY) == 0 || (rd8(c, obj + OBJ_COLL_FLAGS) & 0x02)) return false;
    // Repeats spark_due without its writes and with SPARK_PAUSE and SPARK_REPEAT as plain numbers,
    // so a change to either constant belongs here too. Ask before HandBoss_HitSpark runs, since
    // that moves the throttle on.
    const bool due = int16_t(rd16(c, RAM_GAME_FRAME) - rd16(c, HB.spark_frame)) > 1 || rd32(c, HB.spark_obj) != obj ||
                     int16_t(rd16(c, HB.spark_count) + 1) > 3;
    if (!due) return false;
    for (uint32_t i = 0; i < HAND_BOSS_SPARK_SLOTS; i++)
        if (!(rd8(c, HB.spark_slot + 4 * i) & 0x80)) return true;
    return false;
}
