// The chain boss's body: its start state and its controller.
#include "game/bosses/hand_coded_1/fn_12A606.h"

#include <algorithm>
#include <array>

#include "game/bosses/hand_coded_1/hand_boss.h"
#include "game/bosses/hand_coded_1/homing_weapons.h"
#include "game/core/collision.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/ram.h"
#include "game/core/sounds.h"
#include "game/objects/obj_0CCCA2.h"
#include "game/objects/obj_13E4EE.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {

// Runs the boss's body, the part that takes hits and fires. After a start delay it spawns the tip
// and the turret and hands over to a controller that runs each frame. This moves damage from the
// body to the shared hit points, writes the arm pose for the current mode, turns the body, follows
// the anchor and fires what the two attack bytes ask for. Damage goes first because the broken
// state further down depends on the new total. The movement script raises the attack bits.
constexpr const hand_boss_state_t& HB = RAM_HAND_BOSS;

constexpr uint32_t CONTROLLER = 0x12A666;
constexpr uint32_t ONE_SHOT = 0x12BDB2;
constexpr uint32_t DEBRIS_ARG = 5;
constexpr int16_t BREAK_SOUNDS[] = {SOUND_EXPLOSION, SOUND_ZONE_CLEAR};
constexpr uint16_t PARTS_GROUP = EXPLOSION_GROUP_FIRST, SHOTS_GROUP = SHOT_GROUP_FIRST, PIECES_GROUP = ENEMY_GROUP_FIRST, GROUPS = GROUP_PAIR;
constexpr uint32_t ONE = 0x10000;

// The same number as the script's last mark, but tested each frame: the body breaks at once, while
// the script moves on only at its next gate.
constexpr int16_t BROKEN_BELOW = 500;
constexpr uint16_t BROKEN_HEADING = 0x7800, BROKEN_MUZZLE = 0x6800;
constexpr uint16_t MUZZLE_TURN = 0x6000;  // from the body's heading to the shots' direction
constexpr int16_t BODY_ABOVE_ANCHOR = 64;
constexpr uint16_t HEADING_STEP = 0x100;

constexpr uint32_t KILL_POINTS = 100000;
constexpr uint8_t SHOT_KIND_BOMB_BIT = 0x04;
constexpr uint8_t HITTER_SHIP = 6;  // a player's ship as the hitter's kind byte
constexpr uint8_t HIT_BY_SHIP = 2;

constexpr uint8_t CMD0_VOLLEY = 0x02, CMD0_HELD_VOLLEYS = 0x04, CMD0_TRIPLE = 0x20, CMD0_BURSTS = 0x80;
constexpr uint8_t CMD1_ONE_SHOT = 0x08;
// Rank-timed intervals, (384 - rank) >> shift.
constexpr uint32_t TRIPLE_SHIFT = 4, BURST_SHIFT = 3;
constexpr uint32_t BURST_TICKS = 3;  // of every eight firing ticks, the first three burst
constexpr uint32_t BURST_ARGS[] = {0x471EE000, 0x4A300000, 0x413D2000, 0x3A444000};
constexpr uint16_t TRIPLE_SPREAD = 0x800;
constexpr uint32_t VOLLEY_ARG_HIGH = 0x42410000;
constexpr uint16_t VOLLEY_DIRECTIONS[] = {0x3C00, 0x4200, 0x4800, 0x4E00, 0x5400};
// The count falls from 100 to 0 over the next 100 frames and the frame after that fires, so
// volleys are 101 frames apart. A bit held for 380 frames gives four, at 0, 101, 202 and 303.
constexpr uint8_t VOLLEY_WAIT = 100;

constexpr uint8_t POSE_BLINK = 0x20;  // frame bit that swaps the blinking poses' words

// Direction table: a long to 16 boxes {s8 left, top, right, bottom}, then
// 16 frame records {u32 frame, u8 flip, s8 x, s8 y, u8}.
constexpr uint32_t DIR_FRAMES = 4, DIR_FRAME_SIZE = 8;
constexpr uint8_t HALF_TURN = 0x80;

int16_t hp_word(native_ctx_t* c) { return s16at(c, HB.hp); }
bool broken(native_ctx_t* c, uint32_t body) { return rd8(c, body + CHAIN_BODY_BROKEN) & 1; }

uint32_t spawn(native_ctx_t* c, native_regs_t* r, uint32_t body, uint32_t handler, uint16_t group, uint32_t arg) {
    r->d[0] = Obj_Spawn(c, body, handler, group, GROUPS, arg);
    return r->d[0];
}

// ---- damage -------------------------------------------------------------------------------------

// The body's damage goes to the boss, a quarter or an eighth of it from the
// weaker shot kinds; the transfer that ends the boss pays its scorer.
void pass_damage(native_ctx_t* c, uint32_t body) {
    // At or below zero nothing more is transferred, which also limits the payment at the end to a
    // single time.
    if (int32_t(rd32(c, HB.hp)) <= 0) return;
    const int32_t taken = int32_t(rd32(c, body + OBJ_HP));
    if (taken == 0) return;
    // The cell collects damage from 0; left standing, the same hit would be counted again next
    // frame.
    wr32(c, body + OBJ_HP, 0);
    const uint8_t kind = rd8(c, rd32(c, body + OBJ_HIT_PARTNER) + coll_rec::KIND) & uint8_t(~SHOT_KIND_BOMB_BIT);
    // Damage is negative, in points with a 16-bit fraction. One point, -0x10000, stays whole for
    // kind 0, becomes -0x4000 for kind 1 and -0x2000 for the others. The arithmetic shift rounds
    // down, so even -1 remains -1 and does not vanish. With the bomb bit masked out, kind 4 counts
    // as 0.
    const int32_t d = kind == 0 ? taken : kind == 1 ? taken >> 2 : taken >> 3;
    const int32_t hp = int32_t(rd32(c, HB.hp) + uint32_t(d));
    wr32(c, HB.hp, uint32_t(hp));
    if (hp > 0) return;
    const uint32_t scorer = Obj_0CBDDE(c, body);
    wr32(c, scorer + coll_rec::SCORE, rd32(c, scorer + coll_rec::SCORE) + KILL_POINTS);
}

// ---- pose -------------------------------------------------------------------------------------------

enum class pose_extra_t : uint8_t { none, blink, aim, reach };

struct pose_t {
    uint16_t heading;                    // ARM_BODY_HEADING
    uint16_t a[ARM_POSE_WORDS];          // ARM_POSE_A on
    uint16_t b[ARM_POSE_WORDS];          // ARM_POSE_B on
    int16_t length;                      // the body's +66
    pose_extra_t extra;
    uint16_t blink_a0, blink_b0;         // the first words of each section while the frame bit is up
};

constexpr pose_extra_t NONE = pose_extra_t::none, BLINK = pose_extra_t::blink, AIM = pose_extra_t::aim,
                       REACH = pose_extra_t::reach;

// Modes 0-8; 9-14 leave every word as it is.
// clang-format off
constexpr pose_t POSES[] = {
    {0x0000, {0x2C00, 0x0A00, 0xFF00}, {0x3000, 0x1080, 0x0300},   0, BLINK, 0x1C00, 0x1000},
    {0x0000, {0x3B00, 0x0A00, 0xFF00}, {0x8C00, 0x0A80, 0x0000},  -8, NONE,  0, 0},
    {0x2000, {0x3200, 0x0400, 0x0000}, {0xE600, 0x0000, 0xFE70},  74, NONE,  0, 0},
    {0x3000, {0x0600, 0x1000, 0xFF00}, {0x7700, 0xFE00, 0x0000},  -8, NONE,  0, 0},
    {0x3000, {0x1800, 0x0A00, 0x0100}, {0x8400, 0x0000, 0x0000},   0, BLINK, 0x1800, 0x5C00},
    {0x3000, {0x1300, 0x1000, 0xFF00}, {0x6E00, 0x16A0, 0xFD80},   0, NONE,  0, 0},
    {0x0000, {0x2800, 0x0780, 0x0000}, {0x7400, 0x0B80, 0x0000}, -32, NONE,  0, 0},
    {0x1000, {0x0C00, 0x0A00, 0xFF00}, {0x0000, 0x0800, 0x0000},  -8, AIM,   0, 0},
    {0x0000, {0x2300, 0x0C00, 0xFF00}, {0x7400, 0x0000, 0x0000},   0, REACH, 0, 0},
};
// clang-format on

// Mode 7: section B points from the tip at the middle of the target
// player's box; straight ahead when there is none.
constexpr uint16_t AIM_NO_PLAYER = 0x3A00;
constexpr int16_t AIM_DX = 7, AIM_DY = 2;
constexpr uint8_t AIM_TURN = 0x46;

uint16_t aim_at_player(native_ctx_t* c) {
    const uint32_t tip = rd32(c, ARM_TIP), p = rd32(c, RAM_TARGET_PLAYER);
    if (p == 0) return AIM_NO_PLAYER;
    const int16_t mid_x = int16_t(int16_t(s16at(c, p + OBJ_BOX_LEFT) + s16at(c, p + OBJ_BOX_RIGHT)) >> 1);
    const int16_t mid_y = int16_t(int16_t(s16at(c, p + OBJ_BOX_TOP) + s16at(c, p + OBJ_BOX_BOTTOM)) >> 1);
    const int16_t dx = int16_t(s16at(c, p + OBJ_X) + mid_x - AIM_DX - s16at(c, tip + OBJ_X));
    const int16_t dy = int16_t(s16at(c, p + OBJ_Y) + mid_y - AIM_DY - s16at(c, tip + OBJ_Y));
    // The direction is a byte, 256 to the circle, and the shift turns it into a heading word. A
    // direction of 0x80 gives 0x80 - 0x46 = 0x3A, or 0x3A00, the same value as AIM_NO_PLAYER.
    return uint16_t((Obj_Atan2(c, dx, dy) - AIM_TURN) << 8);
}

// Mode 8: section B bends in as the boss's grab point nears the player.
constexpr int16_t REACH_DX = 99, REACH_DY = 14;
constexpr int16_t REACH_NEAR = 16;
constexpr int16_t REACH_BEND = -0x200, REACH_BEND_CHANGE = 0x300;

void reach_for_player(native_ctx_t* c) {
    const uint32_t p = rd32(c, HB.target_player);
    const int16_t dx = int16_t(HandBoss_AnchorX(c) - REACH_DX - s16at(c, p + OBJ_X));
    const int16_t dy = int16_t(HandBoss_AnchorY(c) - REACH_DY - s16at(c, p + OBJ_Y));
    const int16_t d = int16_t(Obj_Distance(c, dx, dy));
    // Nearer than 16 the term is 0, giving -0x200 and 0x300. Farther out it falls by 4 a unit: at
    // 116 it is -400, and the two words become -912 and 368.
    const int16_t in = d < REACH_NEAR ? int16_t(0) : int16_t((REACH_NEAR - d) * 4);
    wr16(c, ARM_POSE_B + 2, uint16_t(in + REACH_BEND));
    wr16(c, ARM_POSE_B + 4, uint16_t(in + REACH_BEND_CHANGE));
}

void write_pose(native_ctx_t* c, uint32_t body, uint8_t m) {
    if (m >= std::size(POSES)) return;
    const pose_t& p = POSES[m];
    // The bit changes every 32 frames. Mode 0 swaps the first word of both sections; mode 4
    // repeats its own 0x1800, so only section B swaps there, between 0x8400 and 0x5C00.
    const bool blink = p.extra == BLINK && (rd8(c, RAM_GAME_FRAME_LOW) & POSE_BLINK);
    wr16(c, ARM_BODY_HEADING, p.heading);
    for (uint32_t i = 0; i < ARM_POSE_WORDS; i++) {
        wr16(c, ARM_POSE_A + 2 * i, blink && i == 0 ? p.blink_a0 : p.a[i]);
        wr16(c, ARM_POSE_B + 2 * i, blink && i == 0 ? p.blink_b0 : p.b[i]);
    }
    wr16(c, body + CHAIN_BODY_LENGTH, uint16_t(p.length));
    // The table's words must be written first, since both extras replace part of section B: aiming
    // its first word, reaching its second and third.
    if (p.extra == AIM) wr16(c, ARM_POSE_B, aim_at_player(c));
    if (p.extra == REACH) reach_for_player(c);
}

// One step of `step` toward the target, by the sign of the 16-bit difference.
void ease_word(native_ctx_t* c, uint32_t at, uint16_t target, uint16_t step) {
    // The signed difference takes the short way round the circle: from 0xFF00 to 0x0000 it is
    // +0x100, one step up through the wrap. A step is not shortened at the target, so the two must
    // lie whole steps apart or the value would swing around it.
    const uint16_t v = rd16(c, at);
    const int16_t diff = int16_t(target - v);
    if (diff > 0) wr16(c, at, uint16_t(v + step));
    if (diff < 0) wr16(c, at, uint16_t(v - step));
}

// ---- hit sparks ---------------------------------------------------------------------------------

struct box_t {
    int16_t x, y, left, right, top, bottom;
};
box_t box_of(native_ctx_t* c, uint32_t obj) {
    return {s16at(c, obj + OBJ_X), s16at(c, obj + OBJ_Y), s16at(c, obj + OBJ_BOX_LEFT),
            s16at(c, obj + OBJ_BOX_RIGHT), s16at(c, obj + OBJ_BOX_TOP), s16at(c, obj + OBJ_BOX_BOTTOM)};
}

// A ship or a bomb puts its spark anywhere in the body's box, a shot at the
// middle of where the two boxes overlap.
bool spark_at_random(native_ctx_t* c, uint32_t body) {
    return rd8(c, rd32(c, body + OBJ_HIT_PARTNER) + coll_rec::KIND) == HITTER_SHIP ||
           rd8(c, body + OBJ_HIT_BY) == HIT_BY_SHIP;
}

void spark_point(native_ctx_t* c, uint32_t body, int16_t* x, int16_t* y) {
    const box_t m = box_of(c, body);
    if (spark_at_random(c, body)) {
        // The first number serves y and the second x, so swapping the calls would move the sparks.
        // The remainder leaves out the far edge: a box 40 high gives 0 to 39 below its top.
        const uint16_t r1 = HandBoss_Rand(c), r2 = HandBoss_Rand(c);
        *y = int16_t(m.top + m.y + r1 % uint16_t(m.bottom - m.top));
        *x = int16_t(m.left + m.x + r2 % uint16_t(m.right - m.left));
        return;
    }
    const box_t h = box_of(c, rd32(c, body + OBJ_HIT_PARTNER));
    // The overlap runs from the larger low edge to the smaller high edge: spans 100 to 140 and 130
    // to 170 share 130 to 140, with the middle at 135.
    const auto mid = [](int16_t a_lo, int16_t b_lo, int16_t a_hi, int16_t b_hi) {
        return int16_t(int16_t(std::max(a_lo, b_lo) + std::min(a_hi, b_hi)) >> 1);
    };
    *x = mid(int16_t(m.x + m.left), int16_t(h.x + h.left), int16_t(m.x + m.right), int16_t(h.x + h.right));
    *y = mid(int16_t(m.y + m.top), int16_t(h.y + h.top), int16_t(m.y + m.bottom), int16_t(h.y + h.bottom));
}

// The random point divides by the box's height and width.
bool spark_undefined(native_ctx_t* c, uint32_t body) {
    // Only the random branch divides, so a box without height or width matters just when a spark
    // is due and would be placed at random. The controller asks before break_up and returns -1 in
    // that case.
    if (!HandBoss_SparkComing(c, body) || !spark_at_random(c, body)) return false;
    const box_t m = box_of(c, body);
    return m.bottom == m.top || m.right == m.left;
}

// ---- broken look, frame, weapons ----------------------------------------------------------------

void break_up(native_ctx_t* c, native_regs_t* r, uint32_t body) {
    // Must come before the hit cell is cleared, because spark_at_random reads it to choose the
    // spark's place.
    HandBoss_HitSpark(c, body, spark_point);
    const uint32_t parent = rd32(c, body + OBJ_PARENT);
    wr8(c, body + OBJ_HIT_BY, 0);
    wr8(c, body + OBJ_BASE_COLOUR, rd8(c, parent + OBJ_COLOUR));
    wr16(c, body + OBJ_ANGLE, BROKEN_HEADING);
    const uint8_t flags = rd8(c, body + CHAIN_BODY_BROKEN);
    wr8(c, body + CHAIN_BODY_BROKEN, flags | 1);
    if (flags & 1) return;
    spawn(c, r, body, OBJ_STATE_FRAGMENT, PIECES_GROUP, DEBRIS_ARG);
    for (const int16_t s : BREAK_SOUNDS) Sound_PlayHooked(c, s);
}

// Sector s of the heading picks box s and frame s; the second half circle
// shows the first half's frames turned by 180 degrees, with the box as it is.
void frame_by_heading(native_ctx_t* c, uint32_t body) {
    // Adding 4 centres the sectors, each 8 of 256 wide, on their headings. The byte wraps: 0xFE
    // becomes 0x02, sector 0 unturned. 0x80 becomes 0x84, also sector 0 but in the upper half, so
    // it is shown turned.
    const uint8_t u = uint8_t(rd8(c, body + OBJ_ANGLE) + 4);
    const uint32_t s = (u >> 3) & 15;
    const uint32_t table = rd32(c, body + CHAIN_BODY_TABLE);
    const uint32_t box = rd32(c, table) + 4 * s;
    wr16(c, body + OBJ_BOX_LEFT, uint16_t(s8at(c, box)));
    wr16(c, body + OBJ_BOX_TOP, uint16_t(s8at(c, box + 1)));
    wr16(c, body + OBJ_BOX_RIGHT, uint16_t(s8at(c, box + 2)));
    wr16(c, body + OBJ_BOX_BOTTOM, uint16_t(s8at(c, box + 3)));
    const uint32_t f = table + DIR_FRAMES + DIR_FRAME_SIZE * s;
    uint8_t flip = rd8(c, f + 4);
    int16_t x = s8at(c, f + 5), y = s8at(c, f + 6);
    if (u >= HALF_TURN) {
        // Changing both flip bits mirrors both axes, which equals half a turn, so the draw offsets
        // change sign too.
        flip ^= 3;
        x = int16_t(-x);
        y = int16_t(-y);
    }
    wr32(c, body + OBJ_FRAME, rd32(c, f));
    wr8(c, body + OBJ_FLIP, flip);
    wr16(c, body + CHAIN_BODY_DRAW_X, uint16_t(x));
    wr16(c, body + CHAIN_BODY_DRAW_Y, uint16_t(y));
}

// Packs a muzzle's x offset, y offset and shot direction into one spawn argument. Unlike the
// frames, muzzles have an entry for each of 32 sectors. Heading 0x3000 picks entry (0x30 + 4) >> 3
// = 6 and, unbroken, the direction 0x3000 + 0x6000 = 0x9000.
uint32_t pack_muzzle_arg(native_ctx_t* c, uint32_t body) {
    const uint32_t i = ((rd8(c, body + OBJ_ANGLE) + 4) >> 3) & 31;
    const uint32_t x = rd8(c, CHAIN_ROM_MUZZLES + 4 * i + 1), y = rd8(c, CHAIN_ROM_MUZZLES + 4 * i + 3);
    const uint16_t dir = broken(c, body) ? BROKEN_MUZZLE : uint16_t(rd16(c, body + OBJ_ANGLE) + MUZZLE_TURN);
    return x << 24 | y << 16 | dir;
}

uint32_t with_low(uint32_t arg, uint16_t low) { return (arg & 0xFFFF0000) | low; }

void triple_shot(native_ctx_t* c, native_regs_t* r, uint32_t body) {
    if (!HandBoss_RankFires(c, 1, TRIPLE_SHIFT)) return;
    const uint32_t arg = pack_muzzle_arg(c, body);
    spawn(c, r, body, PROJ_STATE_CHARGE, SHOTS_GROUP, arg);
    spawn(c, r, body, PROJ_STATE_CHARGE, SHOTS_GROUP, with_low(arg, uint16_t(arg - TRIPLE_SPREAD)));
    spawn(c, r, body, PROJ_STATE_CHARGE, SHOTS_GROUP, with_low(arg, uint16_t(arg + TRIPLE_SPREAD)));
}

void four_way_bursts(native_ctx_t* c, native_regs_t* r, uint32_t body) {
    // At rank 0 the interval is 384 >> 3 = 48, so in a run of 384 frames bursts come at 0, 48 and
    // 96. An interval of 0 makes each frame a tick and must skip the division.
    const uint32_t p = HandBoss_RankInterval(c, 1, BURST_SHIFT);
    const uint16_t frame = rd16(c, RAM_GAME_FRAME);
    if (p != 0 && frame % p != 0) return;
    const uint32_t tick = p == 0 ? frame : frame / p;
    if ((tick & 7) >= BURST_TICKS) return;
    for (const uint32_t arg : BURST_ARGS) spawn(c, r, body, HOMING_STATE_MISSILE, PIECES_GROUP, arg);
}

// cmd0 bit 0x02 fires one volley; a held 0x04 fires one and then one every
// VOLLEY_WAIT + 1 frames.
void volleys(native_ctx_t* c, native_regs_t* r, uint32_t body) {
    const uint8_t cmd = rd8(c, HB.cmd0);
    // Lowered before the test, so raising 0x02 once makes one volley. That volley ignores the
    // running wait and starts it anew.
    wr8(c, HB.cmd0, cmd & uint8_t(~CMD0_VOLLEY));
    if (!(cmd & CMD0_VOLLEY)) {
        if (!(cmd & CMD0_HELD_VOLLEYS)) {
            // With neither bit up the wait is dropped, so raising 0x04 later fires on its first
            // frame.
            wr8(c, body + CHAIN_BODY_VOLLEY, 0);
            return;
        }
        const uint8_t wait = rd8(c, body + CHAIN_BODY_VOLLEY);
        if (wait != 0) {
            wr8(c, body + CHAIN_BODY_VOLLEY, uint8_t(wait - 1));
            return;
        }
    }
    for (const uint16_t dir : VOLLEY_DIRECTIONS)
        spawn(c, r, body, CHAIN_ORB_EMITTER, SHOTS_GROUP, VOLLEY_ARG_HIGH | dir);
    wr8(c, body + CHAIN_BODY_VOLLEY, VOLLEY_WAIT);
}

}  // namespace

int Fn_12A606(native_ctx_t* c, native_regs_t* r) {
    const uint32_t body = r->a[0];
    const int16_t before = s16at(c, body + OBJ_TIMER);
    wr16(c, body + OBJ_TIMER, uint16_t(before - 1));
    if (before > 1) return 0;
    spawn(c, r, body, CHAIN_TIP, PARTS_GROUP, CHAIN_TIP_ARG);
    spawn(c, r, body, CHAIN_TURRET, PARTS_GROUP, rd32(c, ARM_LINK_4));
    wr32(c, body + OBJ_ATTACK, ONE);
    // The controller counts on these starting values: a leftover total would pass as damage on its
    // first frame, and a set broken bit would hold back the debris and sounds.
    wr32(c, body + OBJ_HP, 0);
    wr32(c, body + OBJ_HIT_PARTNER, 0);
    wr8(c, body + CHAIN_BODY_BROKEN, 0);
    Obj_SetState(c, body, CONTROLLER);
    return 0;
}

int Fn_12A666(native_ctx_t* c, native_regs_t* r) {
    const uint32_t body = r->a[0];
    const uint8_t end = rd8(c, rd32(c, body + OBJ_PARENT) + CHAIN_BODY_END);
    wr8(c, body + CHAIN_BODY_END, end);
    if (end != 0) {
        Obj_Free(c, body);
        return 0;
    }
    pass_damage(c, body);
    const uint8_t m = rd8(c, HB.mode);
    if (m > CHAIN_HIGHEST_MODE) return -1;
    write_pose(c, body, m);
    // The pose's heading is a goal approached by 0x100 a frame. Below the mark, break_up then
    // overrides the angle, and only after that are frame and box chosen from it.
    ease_word(c, body + OBJ_ANGLE, rd16(c, ARM_BODY_HEADING), HEADING_STEP);
    ease_word(c, ARM_LENGTH_OFFSET, rd16(c, body + CHAIN_BODY_LENGTH), 1);
    if (hp_word(c) < BROKEN_BELOW) {
        if (spark_undefined(c, body)) return -1;
        break_up(c, r, body);
    }
    frame_by_heading(c, body);
    Obj_11B06E(c, body);
    wr16(c, body + OBJ_X, uint16_t(HandBoss_AnchorX(c)));
    wr16(c, body + OBJ_Y, uint16_t(HandBoss_AnchorY(c) - BODY_ABOVE_ANCHOR));
    const uint8_t cmd0 = rd8(c, HB.cmd0);
    if (cmd0 & CMD0_TRIPLE) triple_shot(c, r, body);
    if (cmd0 & CMD0_BURSTS) four_way_bursts(c, r, body);
    if (hp_word(c) >= BROKEN_BELOW) {
        volleys(c, r, body);
    } else {
        // A broken body fires no volleys, even with the bit held, while the triple shots, bursts
        // and one-shot go on.
        wr8(c, body + CHAIN_BODY_VOLLEY, 0);
    }
    const uint8_t cmd1 = rd8(c, HB.cmd1);
    // Lowered in the same frame it is seen, so raising the bit once gives one shot.
    wr8(c, HB.cmd1, cmd1 & uint8_t(~CMD1_ONE_SHOT));
    if (cmd1 & CMD1_ONE_SHOT) spawn(c, r, body, ONE_SHOT, SHOTS_GROUP, pack_muzzle_arg(c, body));
    Obj_SetState(c, body, CONTROLLER);
    return 0;
}

// ---- rows -----------------------------------------------------------------------------------------

TQ_WRAP_FN(12A606)
TQ_WRAP_FN(12A666)

namespace {

constexpr native_entry_t ROWS[] = {TQ_ROW_FN(12A606), TQ_ROW_FN(12A666)};

}  // namespace

const tq_native_group_t tq_rows_fn_12A606 = {"fn_12A606", TQ_SUB_HAND_CODED_1, ROWS, std::size(ROWS), nullptr, 0};
