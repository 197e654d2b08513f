// The enemy type dispatcher: a table of the kinds, each an ordered list of actions.
#include "game/objects/obj_0CC11C.h"

#include <initializer_list>
#include <array>

#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/obj_shared.h"
#include "game/core/ram.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {

// Byte offsets into the event record that the dispatcher's parameter points to: two position
// words, then the item and kind bytes.
constexpr uint32_t EV_X = 0, EV_Y = 2, EV_ITEM = 4, EV_KIND = 5;
// These offsets serve different uses by kind: +32 is written as a word for kind 110, as a byte of
// 1 for kind 158 and as a count by lead_44.
constexpr uint32_t F_ANGLE = 32, F_SPAWN_LEFT = 33, F_ALIVE = 34, F_LEADER = OBJ_AUX;
constexpr uint32_t F_STAT_EXTRA = 101;

// run_action gives these their meaning. Its switch has no default, so a new action without a case
// there would do nothing and still report success. Keep init first: it has the value 0, which the
// unused slots of a kind also hold.
enum class Op : uint8_t {
    init,        // enemy record load from a
    look,        // look load from a
    stat,        // stat-block load from a
    anim,        // Obj_SetAnim a
    script,      // Obj_StartScript a
    lead_r,      // +33, +34 <- R + a; +35 <- 1
    lead,        // +33, +34 <- a; +35 <- 1
    count_r,     // +33 <- R + a
    lead_44,     // +33, +32, +34 <- R + a; +35 <- 1
    solid,       // +7 |= 0x80
    hit,         // +52 &= 0xFD
    rnd,         // +33 <- Obj_Next4Way
    reset,       // Obj_ResetFields
    guard,       // spawn a in groups b, b + 1; the dispatcher dies when it fails
    pair,        // a in groups 5-6 chained; first child's state <- b
    pair_162,    // a twice in groups 3-4, both with the dispatcher as parent; first's state <- b
    row3,        // row of three of a, step b (signed)
    copy_spawn,  // a in groups 3-4 with the dispatcher's position and item
    twin_127,    // two of a side by side
    spawn_param, // a in groups 5-6 with parameter b, result not tested
    item_colour, // +29, +79 <- byte ROM_CARRIED_ITEM_COLOURS + item
    look_at,     // look load from a + s16 word b
    set8, set16, set32, or8, add16,  // field b (op) value a
};

// What a and b mean depends on the action. For the field writes at the end of Op, a is the value
// and b the offset.
struct act_t {
    Op op;
    uint32_t a = 0;
    uint32_t b = 0;
};

// The array has a fixed size so that the table can be a constant. Slots past n are zero and would
// read as an init from address 0, so loops must stop at n.
struct kind_t {
    uint8_t kind;
    uint32_t first_state;  // 0: the kind ends the dispatcher
    uint8_t n;
    act_t acts[12];
};

constexpr act_t I(uint32_t e) { return {Op::init, e}; }
constexpr act_t L(uint32_t a) { return {Op::look, a}; }
constexpr act_t S(uint32_t a) { return {Op::stat, a}; }
constexpr act_t A(uint32_t a) { return {Op::anim, a}; }
constexpr act_t SC(uint32_t a) { return {Op::script, a}; }
constexpr act_t LR(uint32_t n) { return {Op::lead_r, n}; }
constexpr act_t G(uint32_t x, uint32_t g) { return {Op::guard, x, g}; }
// The field writers take the field first and the value second, the reverse of how act_t stores
// them.
constexpr act_t B8(uint32_t f, uint32_t v) { return {Op::set8, v, f}; }
constexpr act_t W16(uint32_t f, uint32_t v) { return {Op::set16, v, f}; }
constexpr act_t L32(uint32_t f, uint32_t v) { return {Op::set32, v, f}; }
constexpr act_t OR(uint32_t f, uint32_t v) { return {Op::or8, v, f}; }
// A negative amount is kept as its unsigned bit pattern and turned back into a signed one in
// run_action, so -16 survives the trip.
constexpr act_t ADD(uint32_t f, int32_t v) { return {Op::add16, uint32_t(v), f}; }
constexpr act_t ROW(uint32_t x, int32_t s) { return {Op::row3, x, uint32_t(s)}; }
constexpr act_t SOLID{Op::solid}, HIT{Op::hit}, RND{Op::rnd}, RESET{Op::reset};
constexpr act_t T1 = B8(6, 1);
// Needed beside count_r, which sets only the number left to spawn; the lead actions write this
// byte themselves.
constexpr act_t LEADER = B8(F_LEADER, 1);

// Counts the actions from the list itself, so n cannot drift from the entries. More than 12
// actions will not compile.
#define K(kind, state, ...) kind_t{kind, state, uint8_t(std::size(std::initializer_list<act_t>{__VA_ARGS__})), {__VA_ARGS__}}

// Order inside a kind matters. Guards and pairs come first, so that a failed spawn ends the kind
// before the dispatcher is set up. Field changes follow the record load that would overwrite them:
// kind 111 sets its collision bit after the stat load, which replaces that whole byte. Kinds 96
// and 120 store their speed twice, as a word and shifted up 16 bits in OBJ_PARENT: 113 is 0x71 and
// 247 is 0xF7.
constexpr kind_t KINDS[] = {
    K(3, 0x0EBA96, I(0x0EABE2), LR(8)),
    K(5, 0x0ECA04, I(0x0EABE2), LR(8)),
    K(10, 0x0F302E, I(0x0F8214), act_t{Op::lead, 4}),
    K(24, 0x0F0788, I(0x0EABE2), LR(7)),
    K(27, 0x0F1E84, I(0x0EABE2), LR(4)),
    K(29, 0x0F34F6, I(0x0F8214), LR(5)),
    K(32, 0x0F4D52, I(0x0F8214), LR(4)),
    K(34, 0, act_t{Op::copy_spawn, 0x0F4A6C}),
    K(35, 0, act_t{Op::copy_spawn, 0x0F18E8}),
    K(36, 0, act_t{Op::copy_spawn, 0x0F54F8}),
    K(41, 0x0ED214, I(0x0EABE2), LR(6)),
    K(42, 0x0EF366, I(0x0EABE2), LR(5)),
    K(43, 0x0EC65E, I(0x0EABE2), LR(8)),
    K(44, 0x0F7BD2, I(0x0F8214), act_t{Op::lead_44, 4}),
    K(45, 0x0F1D5C, I(0x0F3AF0), act_t{Op::item_colour}, SC(0x0F3B28), A(0x0F3B40), HIT, OR(OBJ_COLL_FLAGS, 4)),
    K(48, 0x0F28EA, I(0x0EABE2), LR(3)),
    K(49, 0x1095B0, I(0x108734), LR(5)),
    K(52, 0x108D8E, I(0x108734), LR(5)),
    K(53, 0x1094A6, I(0x108734), LR(5)),
    K(54, 0x109AEC, I(0x108734), LR(8)),
    K(56, 0x10AAC2, I(0x108734), LR(5)),
    K(57, 0x10B83E, I(0x108734), LR(4), L32(OBJ_X, 0x01400000), L32(OBJ_Y, 0x00740000), L32(OBJ_FIRE_POINT, 0x0010B8F4)),
    K(58, 0x10BE6C, G(0x10C160, 9), I(0x10C05C), A(0x10C0CC), SOLID, T1),
    K(59, 0x10C548, G(0x10C800, 9), I(0x10C734), A(0x10C76C), SOLID, T1),
    K(66, 0x10E9E2, I(0x10ECAC), L(0x10ECE4), LEADER, HIT),
    K(67, 0x110328, I(0x10ECAC), L(0x1105E0), LEADER, HIT),
    K(96, 0x0DC8BE, I(0x0DCAEE), SOLID, HIT, W16(OBJ_SPEED, 113), L32(OBJ_PARENT, 0x00710000), act_t{Op::look_at, 0x0DCB26, 0x0CFB78}),
    K(97, 0x0DD314, I(0x0DD5D2), SOLID, HIT, L(0x0DD642)),
    K(98, 0x0DDAE0, I(0x0DDC86), SOLID, HIT, L(0x0DDCBE)),
    K(101, 0, ROW(0x0E12AA, 40)),
    K(102, 0x0E1BAE, act_t{Op::pair, 0x0E2318, 0x0E226C}, I(0x0E1DF6), SC(0x0E1E2E), L(0x0E1EA6), T1, OR(OBJ_COLL_FLAGS, 4)),
    K(103, 0x0E262A, G(0x0E27C0, 5), I(0x0E2774), SOLID, HIT, L(0x0E27AC), T1),
    K(105, 0x0E4D8E, G(0x0E4EBC, 5), I(0x0E4E56), HIT, RND, T1),
    K(106, 0x0E8516, I(0x0E88C4), SOLID, HIT, RND),
    K(107, 0x0E8DFE, act_t{Op::pair, 0x0E949E, 0x0E940A}, I(0x0E9250), SC(0x0E9288), L(0x0E930C), T1, OR(OBJ_COLL_FLAGS, 4)),
    K(109, 0x0E9DE0, G(0x0EA28C, 5), I(0x0EA03C), SC(0x0EA074), T1),
    K(110, 0x0D5EE8, B8(100, 0), W16(F_ANGLE, 0x4000), RESET, S(0x0D6108), B8(OBJ_BASE_COLOUR, 0), W16(OBJ_SPEED, 4),
      B8(F_ALIVE, 0), W16(OBJ_TIMER, 0)),
    K(111, 0x0D6192, B8(100, 0), RESET, S(0x0D641A), OR(OBJ_COLL_FLAGS, 2), B8(OBJ_BASE_COLOUR, 0)),
    K(120, 0x0DCDF2, I(0x0DD020), SOLID, HIT, W16(OBJ_SPEED, 247), L32(OBJ_PARENT, 0x00F70000), act_t{Op::look_at, 0x0DD058, 0x0CFC84}),
    K(121, 0x0DD6FC, I(0x0DD9B6), SOLID, HIT, L(0x0DDA26)),
    K(122, 0x0E8494, I(0x0EABAA), B8(F_SPAWN_LEFT, 5), LEADER),
    K(123, 0x0DE214, I(0x0DE3B6), SOLID, HIT, L(0x0DE3EE)),
    K(124, 0x0E5372, G(0x0E54A0, 5), I(0x0E543A), HIT, RND, T1),
    K(127, 0, act_t{Op::twin_127, 0x0EA418}),
    K(128, 0, ROW(0x0DF972, -40)),
    K(130, 0, ROW(0x0E0424, -40)),
    K(131, 0, ROW(0x0E405C, 40)),
    K(133, 0, ROW(0x0E48B8, 40)),
    K(143, 0x0F82E0, G(0x0F8692, 5), I(0x0F854E), SC(0x0F8586), A(0x0F8676), HIT, W16(OBJ_PARAM, 900), T1),
    K(144, 0x0F8836, G(0x0F8C1E, 5), I(0x0F8ADA), SC(0x0F8B12), A(0x0F8C02), HIT, W16(OBJ_PARAM, 900), T1),
    K(145, 0x0FE0AA, I(0x0FE350), A(0x0FE388), SOLID),
    K(146, 0x0FE724, I(0x0FE9CA), A(0x0FEA02), SOLID),
    K(148, 0x0FF3E4, I(0x0F824C), L32(84, 0xFFFFFFFF)),
    K(150, 0x0FEF76, I(0x0FF0F8), L(0x0FF130), SOLID),
    K(151, 0x0FF66C, I(0x0FF828), A(0x0FF898), SOLID, T1),
    K(152, 0x0FF990, I(0x0FFB4A), A(0x0FFBBA), SOLID, T1),
    K(155, 0x100BDE, I(0x1086FC), act_t{Op::count_r, 20}, LEADER),
    K(156, 0x100BDE, I(0x1086FC), T1, act_t{Op::count_r, 20}, LEADER),
    K(157, 0x0F9FCC, I(0x0FA114), A(0x0FA14C), T1, LEADER, HIT),
    K(158, 0x0F9FCC, I(0x0FA114), B8(F_ANGLE, 1), A(0x0FA14C), T1, LEADER, HIT),
    K(161, 0x0E04CC, act_t{Op::pair, 0x0E0266, 0x0DEC9E}, act_t{Op::spawn_param, 0x0E029E, 0}, I(0x0E022E), SC(0x0E06CC),
      A(0x0DEC56), T1),
    K(162, 0x0FFCF4, act_t{Op::pair_162, 0x1002B0, 0x1000DE}, L32(OBJ_Y, 0x00E80000), I(0x0FFFE2), SC(0x10001A), L(0x1000D4),
      B8(OBJ_COLOUR, 202), B8(OBJ_BASE_COLOUR, 202), HIT, OR(OBJ_COLL_FLAGS, 4), T1),
    K(163, 0x0F8D54, I(0x0F8EBA), A(0x0F8EF2), SOLID),
    K(164, 0x0F922C, I(0x0F9390), A(0x0F93C8), SOLID),
    K(165, 0x101E68, G(0x101FE6, 3), I(0x101F90), L(0x101FC8), HIT, T1),
    K(166, 0x0F95FE, G(0x0F8692, 5), I(0x0F986C), SC(0x0F98A4), A(0x0F9A54), B8(OBJ_BASE_COLOUR, 124), B8(OBJ_COLOUR, 124), HIT,
      W16(OBJ_PARAM, 900), T1),
    K(167, 0x0F9AD4, G(0x0F8C1E, 5), I(0x0F9D9E), SC(0x0F9DD6), A(0x0F9F86), B8(OBJ_BASE_COLOUR, 124), B8(OBJ_COLOUR, 124), HIT,
      W16(OBJ_PARAM, 900), T1),
    K(172, 0x0D8AF2, RESET, B8(OBJ_BASE_COLOUR, 0), ADD(OBJ_X, -16), ADD(OBJ_Y, -16), S(0x0D8BBA), W16(OBJ_POS_X, 54),
      L32(OBJ_FRAME, 0x0005ED2C)),
    K(193, 0x0D8C7E, act_t{Op::spawn_param, 0x0D8D30, 2}, act_t{Op::spawn_param, 0x0D8D30, 1}, act_t{Op::spawn_param, 0x0D8D30, 3},
      act_t{Op::spawn_param, 0x0D8D30, 0}),
    K(194, 0x0D8CEE, act_t{Op::spawn_param, 0x0D8D30, 4}, act_t{Op::spawn_param, 0x0D8D30, 5}, act_t{Op::spawn_param, 0x0D8D30, 6}),
    K(195, 0x0D8D22, act_t{Op::spawn_param, 0x0D8D30, 7}),
};
#undef K

const kind_t* find_kind(uint8_t k) {
    // The first match wins, so a second entry for the same kind would not be reached.
    for (const kind_t& e : KINDS)
        if (e.kind == k) return &e;
    return nullptr;
}

// The signed test treats 0 and values with the top bit set alike as a failed spawn.
bool exists(uint32_t r) { return int32_t(r) > 0; }
void copy_pos(native_ctx_t* c, uint32_t to, uint32_t from) {
    // Copies whole longs, so the fraction of a pixel goes along with the position.
    wr32(c, to + OBJ_X, rd32(c, from + OBJ_X));
    wr32(c, to + OBJ_Y, rd32(c, from + OBJ_Y));
}

void lead(native_ctx_t* c, uint32_t obj, uint8_t n) {
    // The number left to spawn and the number alive start out equal. Both are bytes, so the sum
    // passed in must stay below 256.
    wr8(c, obj + F_SPAWN_LEFT, n);
    wr8(c, obj + F_ALIVE, n);
    wr8(c, obj + F_LEADER, 1);
}

// Two listed children; a failed spawn frees the ones listed before it. False when it failed.
bool spawn_pair(native_ctx_t* c, uint32_t obj, uint32_t state, uint16_t group, bool chain) {
    const uint32_t first = Obj_Spawn(c, obj, state, group, 2, 0);
    // The list entry is stored before the test, so after a failure it holds the failed result and
    // must not be used as a child.
    wr32(c, RAM_CHILD_LIST, first);
    if (!exists(first)) return false;
    wr8(c, first + OBJ_ITEM, 0);
    // When chained, the second child is spawned from the first instead of from the dispatcher.
    const uint32_t second = Obj_Spawn(c, chain ? first : obj, state, group, 2, 0);
    wr32(c, RAM_CHILD_LIST + 4, second);
    if (!exists(second)) {
        Obj_Free(c, first);
        return false;
    }
    wr8(c, second + OBJ_ITEM, 0);
    // The second child alone takes the dispatcher's item; the first was set to 0 above, so a pair
    // carries one item at most.
    wr8(c, second + OBJ_ITEM, rd8(c, obj + OBJ_ITEM));
    return true;
}

void row_of_three(native_ctx_t* c, uint32_t obj, uint32_t state, int16_t step) {
    // The dispatcher moves along as a cursor. From x 200 with step 40 the three stand at 120, 160
    // and 200, each 5 lower than the one before; step -40 gives 280, 240 and 200.
    add_word(c, obj + OBJ_X, -2 * step);
    for (int k = 0; k < 3; k++) {
        const uint32_t r = Obj_Spawn(c, obj, state, ENEMY_GROUP_FIRST, GROUP_PAIR, 0);
        // A failed spawn ends the row but keeps those already placed.
        if (!exists(r)) return;
        copy_pos(c, r, obj);
        if (k == 2) return;
        add_word(c, obj + OBJ_X, step);
        add_word(c, obj + OBJ_Y, 5);
    }
}

// False when the kind ends here with the dispatcher dying.
bool run_action(native_ctx_t* c, uint32_t obj, const act_t& a) {
    switch (a.op) {
    case Op::init: Obj_InitMover(c, obj, a.a); break;
    case Op::look: Obj_SetFrame(c, obj, a.a); break;
    case Op::stat: Obj_0CBE66(c, obj, a.a); break;
    case Op::anim: Obj_SetAnim(c, obj, a.a); break;
    case Op::script: Obj_StartScript(c, obj, a.a); break;
    case Op::lead_r: lead(c, obj, uint8_t(Disp_RankCount(c) + a.a)); break;
    case Op::lead: lead(c, obj, uint8_t(a.a)); break;
    case Op::count_r: wr8(c, obj + F_SPAWN_LEFT, uint8_t(Disp_RankCount(c) + a.a)); break;
    case Op::lead_44: {
        // The rank count is read once, so the three fields cannot differ.
        const uint8_t n = uint8_t(Disp_RankCount(c) + a.a);
        wr8(c, obj + F_SPAWN_LEFT, n);
        wr8(c, obj + F_ANGLE, n);
        wr8(c, obj + F_ALIVE, n);
        wr8(c, obj + F_LEADER, 1);
        break;
    }
    case Op::solid: wr8(c, obj + OBJ_FLAGS, uint8_t(rd8(c, obj + OBJ_FLAGS) | OBJ_FL_WAIT_ONSCREEN)); break;
    case Op::hit: wr8(c, obj + OBJ_COLL_FLAGS, uint8_t(rd8(c, obj + OBJ_COLL_FLAGS) & 0xFD)); break;
    case Op::rnd: wr8(c, obj + F_SPAWN_LEFT, uint8_t(Obj_Next4Way(c))); break;
    case Op::reset: Obj_ResetFields(c, obj); break;
    case Op::guard:
        // The kind cannot go on without this child: false makes the caller start the dispatcher
        // dying and skips the actions that follow.
        if (!exists(Obj_Spawn(c, obj, a.a, uint16_t(a.b), 2, 0))) return false;
        break;
    case Op::pair:
    case Op::pair_162:
        if (!spawn_pair(c, obj, a.a, a.op == Op::pair ? 5 : 3, a.op == Op::pair)) return false;
        // The state is the first long of an object. Both children are spawned with state a, and
        // the first is then switched to b: for kind 102 the second keeps 0x0E2318 and the first
        // gets 0x0E226C.
        wr32(c, rd32(c, RAM_CHILD_LIST), a.b);
        break;
    case Op::row3: row_of_three(c, obj, a.a, int16_t(a.b)); break;
    case Op::copy_spawn: {
        const uint32_t r = Obj_Spawn(c, obj, a.a, EXPLOSION_GROUP_FIRST, GROUP_PAIR, 0);
        // Unlike guard, a failed spawn is passed over and the kind carries on to its normal end.
        if (exists(r)) {
            copy_pos(c, r, obj);
            wr8(c, r + OBJ_ITEM, rd8(c, obj + OBJ_ITEM));
        }
        break;
    }
    case Op::twin_127: {
        // From x 200, y 50 the first child stands at 280, 50 and the second at 200, 55. If the
        // first cannot be spawned, the second is not tried.
        add_word(c, obj + OBJ_X, 80);
        const uint32_t r = Obj_Spawn(c, obj, a.a, ENEMY_GROUP_FIRST, GROUP_PAIR, 0);
        if (!exists(r)) break;
        copy_pos(c, r, obj);
        add_word(c, obj + OBJ_X, -80);
        add_word(c, obj + OBJ_Y, 5);
        const uint32_t s = Obj_Spawn(c, obj, a.a, ENEMY_GROUP_FIRST, GROUP_PAIR, 0);
        if (exists(s)) copy_pos(c, s, obj);
        break;
    }
    case Op::spawn_param: Obj_Spawn(c, obj, a.a, ENEMY_GROUP_FIRST, GROUP_PAIR, a.b); break;
    case Op::item_colour: {
        const uint8_t v = rd8(c, ROM_CARRIED_ITEM_COLOURS + rd8(c, obj + OBJ_ITEM));
        // Writes the base colour too, because that is the copy other code goes back to, as
        // Obj_CBF8A_Tick does in the vortex.
        wr8(c, obj + OBJ_COLOUR, v);
        wr8(c, obj + OBJ_BASE_COLOUR, v);
        break;
    }
    // The signed word is read from memory on each run, so the look can lie before or after the
    // address in a.
    case Op::look_at: Obj_SetFrame(c, obj, a.a + s16at(c, a.b)); break;
    case Op::set8: wr8(c, obj + a.b, uint8_t(a.a)); break;
    case Op::set16: wr16(c, obj + a.b, uint16_t(a.a)); break;
    case Op::set32: wr32(c, obj + a.b, a.a); break;
    case Op::or8: wr8(c, obj + a.b, uint8_t(rd8(c, obj + a.b) | a.a)); break;
    // On a position field this changes the whole-pixel word and leaves the fraction alone.
    case Op::add16: add_word(c, obj + a.b, int32_t(a.a)); break;
    }
    return true;
}

}  // namespace

// 0x0CBE66: the last two writes read whatever the parameter long holds.
void Obj_0CBE66(native_ctx_t* c, uint32_t obj, uint32_t rec) {
    wr16(c, obj + 76, rd16(c, rec));
    // Hit points and attack are words in the record but 16.16 in the object, so 3 is stored as
    // 0x30000.
    wr32(c, obj + OBJ_HP, uint32_t(rd16(c, rec + 2)) << 16);
    wr32(c, obj + OBJ_ATTACK, uint32_t(rd16(c, rec + 4)) << 16);
    // The box edges are signed bytes widened to words: 0xF8 becomes 0xFFF8, which is -8.
    wr16(c, obj + OBJ_BOX_LEFT, uint16_t(s8at(c, rec + 6)));
    wr16(c, obj + OBJ_BOX_TOP, uint16_t(s8at(c, rec + 7)));
    wr16(c, obj + OBJ_BOX_RIGHT, uint16_t(s8at(c, rec + 8)));
    wr16(c, obj + OBJ_BOX_BOTTOM, uint16_t(s8at(c, rec + 9)));
    // Replaces the whole byte, so collision bits set before this call are lost.
    wr8(c, obj + OBJ_COLL_FLAGS, rd8(c, rec + 10));
    wr8(c, obj + F_STAT_EXTRA, rd8(c, rec + 11));
    // A word write, so it fills the leader byte at +35 as well as the alive count at +34. When the
    // dispatcher calls this, the parameter is still the event's address, and parts of that address
    // land in these fields. That is why kind 110 clears its alive byte after the stat load.
    wr16(c, obj + F_ALIVE, rd16(c, obj + OBJ_PARAM + 2));
    wr8(c, obj + OBJ_ITEM, rd8(c, obj + OBJ_PARAM));
}

// The rank byte selects one of 32 words, moving on every 8 steps: rank 20 reads entry 2.
uint16_t Disp_RankCount(native_ctx_t* c) { return rd16(c, ROM_RANK_COUNTS + 2 * (rd8(c, RAM_RANK_BYTE) >> 3)); }

// Uses the same lookup as the tick, so a kind refused here is exactly one for which Obj_CC11C_Tick
// returns -1.
bool Disp_Accepts(uint8_t kind) { return find_kind(kind) != nullptr; }

int Obj_CC11C_Tick(native_ctx_t* c, uint32_t obj) {
    const uint32_t ev = rd32(c, obj + OBJ_PARAM);
    const kind_t* k = find_kind(rd8(c, ev + EV_KIND));
    // Leaves before the first write, so an unknown kind finds the object untouched.
    if (!k) return -1;

    // Only the fraction of the negated scroll survives, as the next line replaces the whole-pixel
    // word. A scroll of 0x00123400 negates to 0xFFEDCC00, and an event x of 0x50 makes it
    // 0x0050CC00. The order of the two writes therefore matters, here and for y.
    wr32(c, obj + OBJ_X, uint32_t(-int32_t(rd32(c, RAM_PF1_SCROLL_X))));
    wr16(c, obj + OBJ_X, rd16(c, ev + EV_X));
    wr32(c, obj + OBJ_Y, uint32_t(-int32_t(rd32(c, RAM_PF1_SCROLL_Y))));
    wr16(c, obj + OBJ_Y, rd16(c, ev + EV_Y));
    // Word writes to byte fields, so the byte after each is cleared too. These defaults must come
    // before the actions, which set and clear single bits on top of them.
    wr16(c, obj + OBJ_FLIP, 0);
    wr8(c, obj + OBJ_ITEM, rd8(c, ev + EV_ITEM));
    wr16(c, obj + OBJ_COLL_FLAGS, 0);
    // An attack of 1 in 16.16, which holds unless the kind's own actions replace it.
    wr32(c, obj + OBJ_ATTACK, 0x10000);

    for (uint8_t i = 0; i < k->n; i++) {
        if (!run_action(c, obj, k->acts[i])) {
            // The event is used up even when a needed child could not be spawned: the result is
            // still 0, and first_state is not entered.
            Obj_StartDying(c, obj);
            return 0;
        }
    }
    // These kinds exist just to place other objects, so the dispatcher has no state of its own to
    // go on to.
    if (k->first_state == 0)
        Obj_StartDying(c, obj);
    else
        Obj_SetState(c, obj, k->first_state);
    return 0;
}

TQ_WRAP_OBJ(0CC11C, Obj_CC11C_Tick)

namespace {

// The row relies on the wrapper defined above for the same address, so the two must be added or
// removed together.
constexpr native_entry_t ROWS[] = {TQ_ROW_OBJ(0CC11C)};

}  // namespace

const tq_native_group_t tq_rows_obj_0CC11C = {"obj_0CC11C", TQ_SUB_OBJECTS, ROWS, std::size(ROWS), nullptr, 0};
