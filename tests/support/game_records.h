#pragma once
// Builders of the game's records in work RAM, by field name: object records
// by group and slot with the pool's free bits kept consistent, the two player
// records, the collision lists with their end pointers, task slots with their
// saved context on the slot's stack, and the input ports. A test fills a
// record, writes it at its place and reads the result back by the same names.
#include <array>
#include <cstdint>
#include <vector>

#include "game/core/collision.h"
#include "game/core/kernel.h"
#include "game/core/obj_common.h"
#include "game/core/obj_pool.h"
#include "native/vq_native.h"
#include "tests/support/hand_machine.h"

namespace tq_test {

// ---- records as byte images -------------------------------------------------------

// While one lives, the records built start with every byte 0 instead of
// the fill below: a test whose routine reads fields the test leaves unset,
// and relies on their being 0, says so with one at its top.
class ZeroedRecords {
public:
    ZeroedRecords() { depth()++; }
    ~ZeroedRecords() { depth()--; }
    ZeroedRecords(const ZeroedRecords&) = delete;
    ZeroedRecords& operator=(const ZeroedRecords&) = delete;

    static bool active() { return depth() > 0; }

private:
    static int& depth() {
        static thread_local int n = 0;
        return n;
    }
};

// The bytes of a record a test does not set: 0xA1, 0xA2, ... by offset
// (wrapping within 0x80-0xFF), values no field plausibly holds and never 0,
// so a byte field read as a word, a word written as a long or a long's
// dropped half changes what the routine sees.
constexpr uint8_t unset_byte(uint32_t off) { return uint8_t(0x80 | ((off + 0x21) & 0x7F)); }

template <size_t N> std::array<uint8_t, N> unset_bytes() {
    std::array<uint8_t, N> b{};
    if (!ZeroedRecords::active()) {
        for (uint32_t i = 0; i < N; i++) b[i] = unset_byte(i);
    }
    return b;
}

// A big-endian record of N bytes with typed access at byte offsets.
template <size_t N> struct RecordBytes {
    std::array<uint8_t, N> b = unset_bytes<N>();

    // The same record with every byte 0, for fixtures that need zeros.
    void zero() { b.fill(0); }

    template <class T> T get(uint32_t off) const {
        uint32_t v = 0;
        for (uint32_t i = 0; i < sizeof(T); i++) v = v << 8 | b.at(off + i);
        return T(v);
    }
    template <class T> void put(uint32_t off, T value) {
        const uint32_t v = uint32_t(value);
        for (uint32_t i = 0; i < sizeof(T); i++) b.at(off + i) = uint8_t(v >> (8 * (sizeof(T) - 1 - i)));
    }
    void write(const HandMachine& hm, uint32_t addr) const {
        for (uint32_t i = 0; i < N; i++) hm.put8(addr + i, b[i]);
    }
    void load(const HandMachine& hm, uint32_t addr) {
        for (uint32_t i = 0; i < N; i++) b[i] = hm.ram8(addr + i);
    }
};

// One field: a setter that returns the record for chaining, and a getter.
#define TQ_RECORD_FIELD(name, type, offset)       \
    Self& name(type v) {                          \
        this->template put<type>(offset, v);      \
        return static_cast<Self&>(*this);         \
    }                                             \
    type name() const { return this->template get<type>(offset); }

// The fields and views of the 108-byte object layout, shared by the object
// record and the player records that begin with it.
template <class Self, size_t N> struct ObjFields : RecordBytes<N> {
    // A record whose unset bytes are 0.
    static Self zeroed() {
        Self s{};
        s.zero();
        return s;
    }

    TQ_RECORD_FIELD(handler, uint32_t, 0)
    TQ_RECORD_FIELD(group, uint8_t, 4)
    TQ_RECORD_FIELD(slot, uint8_t, 5)
    TQ_RECORD_FIELD(timer, uint16_t, 6)
    TQ_RECORD_FIELD(timer_byte, uint8_t, 6)  // movement-script classes
    TQ_RECORD_FIELD(flags, uint8_t, 7)
    TQ_RECORD_FIELD(parent, uint32_t, 8)
    TQ_RECORD_FIELD(param, uint32_t, 12)
    TQ_RECORD_FIELD(param_dx, int8_t, 12)  // parts around a parent
    TQ_RECORD_FIELD(param_dy, int8_t, 13)
    TQ_RECORD_FIELD(param_radius, uint8_t, 14)
    TQ_RECORD_FIELD(param_angle, uint8_t, 15)
    TQ_RECORD_FIELD(frame, uint32_t, 16)
    TQ_RECORD_FIELD(x, int32_t, 20)
    TQ_RECORD_FIELD(pixel_x, int16_t, 20)  // the integer word of x
    TQ_RECORD_FIELD(rel_x, int16_t, 22)    // part classes: the fraction word of x
    TQ_RECORD_FIELD(y, int32_t, 24)
    TQ_RECORD_FIELD(pixel_y, int16_t, 24)
    TQ_RECORD_FIELD(rel_y, int16_t, 26)
    TQ_RECORD_FIELD(flip, uint8_t, 28)
    TQ_RECORD_FIELD(colour, uint8_t, 29)
    TQ_RECORD_FIELD(zoom_y, uint8_t, 30)
    TQ_RECORD_FIELD(zoom_x, uint8_t, 31)
    TQ_RECORD_FIELD(angle, uint16_t, 32)
    TQ_RECORD_FIELD(move_op, uint8_t, 32)  // movement-script classes: the current opcode
    TQ_RECORD_FIELD(counter, uint8_t, 33)
    TQ_RECORD_FIELD(player_index, uint8_t, 34)
    TQ_RECORD_FIELD(aux, uint8_t, 35)
    TQ_RECORD_FIELD(hp, int32_t, 36)
    TQ_RECORD_FIELD(attack, int32_t, 40)
    TQ_RECORD_FIELD(box_left, int16_t, 44)
    TQ_RECORD_FIELD(box_right, int16_t, 46)
    TQ_RECORD_FIELD(box_top, int16_t, 48)
    TQ_RECORD_FIELD(box_bottom, int16_t, 50)
    TQ_RECORD_FIELD(coll_flags, uint8_t, 52)
    TQ_RECORD_FIELD(hit_by, uint8_t, 53)
    TQ_RECORD_FIELD(hit_partner, uint32_t, 54)
    // Common view of the class area.
    TQ_RECORD_FIELD(pos_x, int32_t, 58)
    TQ_RECORD_FIELD(pos_y, int32_t, 62)
    TQ_RECORD_FIELD(speed, int16_t, 66)
    TQ_RECORD_FIELD(script, uint32_t, 68)
    TQ_RECORD_FIELD(behaviour, uint32_t, 72)
    TQ_RECORD_FIELD(behaviour_timer, uint16_t, 76)
    TQ_RECORD_FIELD(item, uint8_t, 78)
    TQ_RECORD_FIELD(base_colour, uint8_t, 79)
    TQ_RECORD_FIELD(move_rem_x, int32_t, 80)
    TQ_RECORD_FIELD(move_count, uint16_t, 80)  // ops 12-15 and 20
    TQ_RECORD_FIELD(move_rem_y, int32_t, 84)
    TQ_RECORD_FIELD(heading, int32_t, 88)
    TQ_RECORD_FIELD(turn_rate, int32_t, 92)
    TQ_RECORD_FIELD(move_speed, int32_t, 96)
    TQ_RECORD_FIELD(move_accel, int32_t, 100)
    TQ_RECORD_FIELD(fire_point, uint32_t, 104)
    // Animation view.
    TQ_RECORD_FIELD(anim_list, uint32_t, 58)
    TQ_RECORD_FIELD(anim_timer, uint16_t, 62)
    TQ_RECORD_FIELD(anim_type, uint16_t, 64)
    // List-script view (speed and script as in the common view).
    TQ_RECORD_FIELD(script_timer, uint16_t, 72)
    TQ_RECORD_FIELD(loop_count, uint16_t, 74)
    TQ_RECORD_FIELD(target, uint32_t, 76)
    TQ_RECORD_FIELD(target_x, int16_t, 76)
    TQ_RECORD_FIELD(target_y, int16_t, 78)
    TQ_RECORD_FIELD(world_x, int32_t, 80)
    TQ_RECORD_FIELD(world_pixel_x, int16_t, 80)
    TQ_RECORD_FIELD(world_y, int32_t, 84)
    TQ_RECORD_FIELD(world_pixel_y, int16_t, 84)
    TQ_RECORD_FIELD(velocity2, int16_t, 92)
    TQ_RECORD_FIELD(velocity2_word, uint16_t, 94)
};

// Bits of `flags` (+7) and `coll_flags` (+52).
enum : uint8_t {
    OBJ_STEP_DONE = 0x02,
    OBJ_DECODE_CONTINUE = 0x04,
    OBJ_OFFSCREEN = 0x08,
    OBJ_OFFSCREEN_CHECK = 0x10,
    OBJ_WAIT_ONSCREEN = 0x80,
};
enum : uint8_t {
    COLL_NO_DAMAGE_DEALT = 0x01,
    COLL_NO_DAMAGE_TAKEN = 0x02,
    COLL_HOMING_PREFERRED = 0x04,
    COLL_HOMING_NEVER = 0x08,
    COLL_BOMB_WHEN_TRIGGERED = 0x10,
    COLL_BOMB_IMMUNE = 0x20,
    COLL_SHOTS_PASS = 0x40,
};

// The pool's own figures, so a test that also includes the game's header sees one name.
using ::OBJ_FREE_BITS;
using ::OBJ_GROUPS;
using ::OBJ_POOL;
using ::OBJ_RUN_BITS;
using ::OBJ_SIZE;
inline constexpr uint32_t OBJ_SLOTS = 32;

struct GameObj : ObjFields<GameObj, OBJ_SIZE> {
    static GameObj at(const HandMachine& hm, uint32_t addr) {
        GameObj o;
        o.load(hm, addr);
        return o;
    }
};

constexpr uint32_t obj_addr(uint32_t group, uint32_t slot) { return OBJ_POOL + 3456 * group + OBJ_SIZE * slot; }

// Marks every record of every group free (as after the pool's reset).
void pool_all_free(const HandMachine& hm);
bool obj_is_free(const HandMachine& hm, uint32_t group, uint32_t slot);
void obj_set_free(const HandMachine& hm, uint32_t group, uint32_t slot, bool free);
// Writes the record at its place with group and slot filled in, and marks it used.
uint32_t put_obj(const HandMachine& hm, uint32_t group, uint32_t slot, GameObj obj);
// Marks every record of the group used, so that a spawn into it spills into the next group.
void fill_group(const HandMachine& hm, uint32_t group);

// ---- player records -------------------------------------------------------------

inline constexpr uint32_t PLAYER_REC_SIZE = 138;
inline constexpr uint32_t PLAYER_RECS[2] = {PLAYER1_REC, PLAYER2_REC};
inline constexpr uint8_t PLAYER_HIDDEN = 0x04;  // bit of player_flags: out of the collision pass

struct PlayerRec : ObjFields<PlayerRec, PLAYER_REC_SIZE> {
    using Self = PlayerRec;
    TQ_RECORD_FIELD(score, uint32_t, 72)
    TQ_RECORD_FIELD(lives, int16_t, 76)  // negative while not in play
    TQ_RECORD_FIELD(player_flags, uint8_t, 101)

    static PlayerRec at(const HandMachine& hm, uint32_t addr) {
        PlayerRec p;
        p.load(hm, addr);
        return p;
    }
};

// Writes player record n (0 or 1) and returns its address.
uint32_t put_player(const HandMachine& hm, uint32_t n, const PlayerRec& rec);

// ---- collision lists --------------------------------------------------------------

struct CollList {
    uint32_t start;
    uint32_t capacity;
    uint32_t end_ptr;       // points past the last entry
    uint32_t prev_end_ptr;  // the end of the previous frame
};
inline constexpr CollList COLL_TARGETS{COLL_TARGET_LIST, 150, COLL_TARGET_END, COLL_PREV_ENDS};
inline constexpr CollList COLL_SHOTS{COLL_SHOT_LIST, 64, COLL_SHOT_END, COLL_PREV_ENDS + 4};
inline constexpr CollList COLL_HAZARDS{COLL_HAZARD_LIST, 300, COLL_HAZARD_END, COLL_PREV_ENDS + 8};

// Writes the entries from the list's start and sets its end pointer.
void put_coll_list(const HandMachine& hm, const CollList& list, const std::vector<uint32_t>& objs);
// The entries from the start up to the end pointer (at most the capacity).
std::vector<uint32_t> coll_list(const HandMachine& hm, const CollList& list);

// ---- task slots -------------------------------------------------------------------

inline constexpr uint32_t TASK_SLOTS = 16;
inline constexpr uint32_t TASK_CONTEXT_BYTES = 68;  // D0-D7, A0-A6, then SR, PC, format word

enum : uint32_t {
    TASK_SLEEPING = 0x80000000,
    TASK_BLOCKED = 0x40000000,
    TASK_DELIVER = 0x20000000,
};
constexpr uint32_t task_status(uint32_t flags, uint32_t owner, uint32_t low) { return flags | owner << 16 | (low & 0xFFFF); }

// A slot's fabricated stack top: below the system stack, apart for every slot.
constexpr uint32_t task_stack_top(uint32_t slot) { return 0x4030B4 + 0x300 * slot; }

struct TaskSpec {
    uint32_t status = 0;
    native_regs_t regs{};  // D0-D7 and A0-A6 of the saved context
    uint16_t sr = 0x2000;
    uint32_t pc = 0;
    uint16_t format_vector = 0;
    uint32_t stack_top = 0;  // 0: task_stack_top(slot)
};

// Puts a task into a slot: the ROM stack-top entry, the saved context just
// below the stack top, the context pointer, the active bit and the status.
// Returns the context address.
uint32_t put_task(HandMachine& hm, uint32_t slot, const TaskSpec& task);
// The saved context of a slot as its context pointer finds it.
TaskSpec task_context(const HandMachine& hm, uint32_t slot);

// ---- input ports ------------------------------------------------------------------

using IoImage = std::array<uint8_t, 32>;

// The board's inputs: system byte (coins; bits 0, 2, 3 are the board's own),
// the buttons word (I/O 0x4A0002-3) and the directions word (low byte at 0x4A0007).
void set_inputs(const HandMachine& hm, uint8_t system, uint16_t in0, uint16_t in1);
// The 32 I/O bytes as the game reads them through the bus.
IoImage io_image(const HandMachine& hm);

}  // namespace tq_test
