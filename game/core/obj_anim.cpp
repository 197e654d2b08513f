/*
 * Steps the animation of game objects in emulated memory and passes the results to drawing and
 * collision. Three schemes live side by side: behaviour tables walked by a cursor and a timer,
 * plain frame lists walked by a byte offset, and numbered controller types that run timed lists or
 * pick a record by the object's angle. OBJ_ANIM_LIST is a 16-bit offset to the frame lists but a
 * 32-bit address to the controllers, so one object can't use both at once. The controllers need
 * their init before their tick, because the tick relies on the timer and list address already in
 * the record. Negative results decline, and the record may already have been changed by then.
 */
#include <array>

#include "game/core/obj_anim.h"

#include "game/core/collision.h"
#include "game/core/obj_common.h"
#include "game/core/obj_pool.h"
#include "game/core/sprite.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {

// behaviour_entry_t
constexpr uint32_t BEH_FRAMES = 0, BEH_ATTR = 2, BEH_FRAME = 4, BEH_FIRE_POINT = 8, BEH_SIZE = 12;

// Frame lists never hold this many steps; a walk that gets this far is
// reading something that is not a list.
constexpr uint32_t FRAME_LIST_STEP_CAP = 4096;

// Loads a behaviour entry into the record.
void load_behaviour(native_ctx_t* c, uint32_t obj, uint32_t e, native_regs_t* regs) {
    // An entry is 12 bytes: frame count, attribute, frame address and fire point address. The
    // caller must have ruled out a negative count, because the word at +2 is then a jump distance
    // and not an attribute.
    wr16(c, obj + OBJ_BEHAVIOUR_TIMER, rd16(c, e + BEH_FRAMES));
    const uint16_t attr = rd16(c, e + BEH_ATTR);
    wr8(c, obj + OBJ_FLIP, uint8_t(attr));
    wr32(c, obj + OBJ_FRAME, rd32(c, e + BEH_FRAME));
    wr32(c, obj + OBJ_FIRE_POINT, rd32(c, e + BEH_FIRE_POINT));
    if (regs) {
        // The register form leaves the whole attribute word in D0 and the address of the entry's
        // fire point field in A1. Callers without registers pass null and get the same memory
        // writes.
        tq_set_low_word(&regs->d[0], attr);
        regs->a[1] = e + BEH_FIRE_POINT;
    }
}

void set_anim(native_ctx_t* c, uint32_t obj, uint32_t entry, native_regs_t* regs) {
    wr32(c, obj + OBJ_BEHAVIOUR, entry);
    load_behaviour(c, obj, entry, regs);
}

// Nothing is read from the table until the timer runs out. The cursor is then moved to the next
// entry and stored before that entry is examined, so on a hold it rests on the marker.
void step_behaviour(native_ctx_t* c, uint32_t obj, native_regs_t* regs) {
    if (!Timer_ReachedZero(c, obj + OBJ_BEHAVIOUR_TIMER)) return;
    uint32_t e = rd32(c, obj + OBJ_BEHAVIOUR) + BEH_SIZE;
    wr32(c, obj + OBJ_BEHAVIOUR, e);
    const uint16_t frames = rd16(c, e + BEH_FRAMES);
    // A negative count marks the end of the table, and the word after it tells how far to go back.
    if (s16(frames) < 0) {
        const uint32_t back_at = e + 2;
        const uint16_t back = rd16(c, back_at);
        if (back == 0) {
            // Hold: the cursor stays on the marker and the timer at 0, so the
            // next step runs it down from 65535.
            if (regs) {
                tq_set_low_word(&regs->d[0], frames);
                regs->a[1] = back_at;
            }
            return;
        }
        // The distance counts from the word that holds it, not from the start of the marker. To
        // return to an entry 24 bytes before the marker the word must be 26: e + 2 - 26 = e - 24.
        e = back_at - back;
        wr32(c, obj + OBJ_BEHAVIOUR, e);
    }
    load_behaviour(c, obj, e, regs);
}

}  // namespace

// ---- behaviour tables ----------------------------------------------------------------

void Obj_SetAnim(native_ctx_t* c, uint32_t obj, uint32_t entry) { set_anim(c, obj, entry, nullptr); }
void Obj_SetAnim_Regs(native_ctx_t* c, native_regs_t* regs, uint32_t obj, uint32_t entry) {
    set_anim(c, obj, entry, regs);
}

void Obj_StepScript(native_ctx_t* c, uint32_t obj) { step_behaviour(c, obj, nullptr); }
void Obj_StepScript_Regs(native_ctx_t* c, native_regs_t* regs, uint32_t obj) { step_behaviour(c, obj, regs); }

// Shows one fixed picture from a 10-byte record that has no frame count: attribute, frame, fire
// point. The behaviour cursor and timer keep their values.
void Obj_SetFrame(native_ctx_t* c, uint32_t obj, uint32_t rec) {
    wr8(c, obj + OBJ_FLIP, uint8_t(rd16(c, rec)));
    wr32(c, obj + OBJ_FRAME, rd32(c, rec + 2));
    wr32(c, obj + OBJ_FIRE_POINT, rd32(c, rec + 6));
}

// The index selects a signed word in a ROM offset table, and that offset is added to base, so
// records may also lie below it. The record's address is returned for callers that go on reading
// it.
uint32_t Obj_0CFA7C(native_ctx_t* c, uint32_t obj, uint32_t base, uint16_t n) {
    const uint32_t rec = base + ext_l(rd16(c, ROM_FRAME_SET_OFFS + 2u * n));
    Obj_SetFrame(c, obj, rec);
    return rec;
}

void Obj_SetAnimByDir(native_ctx_t* c, uint32_t obj, uint32_t set, uint16_t n) {
    const uint32_t entry = rd32(c, set + ext_l(rd16(c, ROM_ANIM_DIR_OFFS + 2u * n)));
    const uint32_t key_at = rd32(c, obj + OBJ_PARAM) + ANIM_KEY;
    // The entry last chosen is kept in the block OBJ_PARAM points to. Without this test a call on
    // every frame would reload the first step each time and the animation would never advance.
    if (rd32(c, key_at) == entry) return;
    wr32(c, key_at, entry);
    Obj_SetAnim(c, obj, entry);
}

// Clearing the key makes the next Obj_SetAnimByDir start its entry afresh, even if it is the one
// already running.
void Obj_ResetAnimKey(native_ctx_t* c, uint32_t obj) { wr32(c, rd32(c, obj + OBJ_PARAM) + ANIM_KEY, 0); }

int Obj_E8B72_Tick(native_ctx_t* c, uint32_t obj) {
    // Positions are longs with whole pixels in the high word and the fraction in the low word.
    // Subtracting the scroll velocity keeps the object's motion relative to the scrolling
    // background.
    wr32(c, obj + OBJ_X, rd32(c, obj + OBJ_X) + rd32(c, obj + OBJ_EFFECT_VEL_X) - rd32(c, RAM_SCROLL_VEL));
    wr32(c, obj + OBJ_Y, rd32(c, obj + OBJ_Y) + rd32(c, obj + OBJ_EFFECT_VEL_Y) - rd32(c, RAM_SCROLL_VEL + 4));
    Obj_AnimStep(c, obj);
    // A timer still at zero after the step means that the animation is over. The object then
    // starts dying and is not drawn on that frame.
    if (rd16(c, obj + OBJ_BEHAVIOUR_TIMER) != 0) return Obj_DrawSprite(c, obj);
    Obj_StartDying(c, obj);
    return 0;
}

// ---- frame lists -----------------------------------------------------------------------

int Obj_Animate(native_ctx_t* c, uint32_t obj, uint32_t list) {
    uint32_t restarts = 0;
    for (uint32_t steps = 0; steps < FRAME_LIST_STEP_CAP; steps++) {
        const uint16_t o = rd16(c, obj + OBJ_ANIM_LIST);
        // Steps are 6 bytes, a signed count and a frame address, and the record holds the byte
        // offset of the current one.
        const uint32_t e = list + ext_l(o);
        const int16_t n = s16at(c, e);
        if (n >= 0) {
            const uint16_t t = uint16_t(rd16(c, obj + OBJ_ANIM_TIMER) + 1);
            wr16(c, obj + OBJ_ANIM_TIMER, t);
            // The timer counts up from 1, so a count of 3 shows the frame for t = 1, 2 and 3. The
            // fourth call finds t = 4, clears the timer and gives the next step its t = 1 in the
            // same call. A count of 0 is passed over without being shown.
            if (n >= s16(t)) {
                wr32(c, obj + OBJ_FRAME, rd32(c, e + 2));
                return 0;
            }
            wr16(c, obj + OBJ_ANIM_TIMER, 0);
            wr16(c, obj + OBJ_ANIM_LIST, uint16_t(o + 6));
        } else {
            // A list without a step of a positive count would loop for ever.
            if (++restarts == 2) return -1;
            wr16(c, obj + OBJ_ANIM_LIST, 0);
        }
    }
    return -1;
}

// The one-shot form of Obj_Animate: it stops at the end of the list instead of starting again. It
// returns 1 while a frame is shown or when this call moved past a step, 0 once it was already at
// the end, and -1 at the step cap.
int Obj_AnimFrameStepD1(native_ctx_t* c, uint32_t obj, uint32_t list, uint16_t* counter) {
    int advanced = 0;
    for (uint32_t steps = 0; steps < FRAME_LIST_STEP_CAP; steps++) {
        const uint16_t o = rd16(c, obj + OBJ_ANIM_LIST);
        const uint32_t e = list + ext_l(o);
        const int16_t n = s16at(c, e);
        // Zero ends the list here as well as a negative count. The offset stays on the end marker
        // and the last frame stays in the record. With the list {2, A}, {0} the first three calls
        // return 1 and later ones 0.
        if (n <= 0) return advanced;
        const uint16_t t = uint16_t(rd16(c, obj + OBJ_ANIM_TIMER) + 1);
        wr16(c, obj + OBJ_ANIM_TIMER, t);
        // The caller's counter receives the value before any reset, and is left untouched when the
        // list had already ended.
        if (counter) *counter = t;
        if (n >= s16(t)) {
            wr32(c, obj + OBJ_FRAME, rd32(c, e + 2));
            return 1;
        }
        wr16(c, obj + OBJ_ANIM_TIMER, 0);
        wr16(c, obj + OBJ_ANIM_LIST, uint16_t(o + 6));
        advanced = 1;
    }
    return -1;
}

int Obj_AnimFrameStep(native_ctx_t* c, uint32_t obj, uint32_t list) {
    return Obj_AnimFrameStepD1(c, obj, list, nullptr);
}

// ---- typed controller and part controller ------------------------------------------------

namespace {

// What an entry or record holds after its frame (and, in timed lists, after
// its duration), in this order.
enum : uint32_t {
    F_ATTR = 1,  // u16 attribute, its low byte to flip
    F_BOX = 2,   // the four hit-box words
    F_DXDY = 4,  // s8 dx, s8 dy added to the pixel position
};

// The base is a frame address, plus a duration word in timed lists. With all three fields a timed
// entry takes 6 + 2 + 8 + 2 = 18 bytes and a direction record 16. This must agree with the way
// apply_fields advances, or the walk loses its place.
constexpr uint32_t layout_size(bool timed, uint32_t f) {
    return (timed ? 6 : 4) + (f & F_ATTR ? 2 : 0) + (f & F_BOX ? 8 : 0) + (f & F_DXDY ? 2 : 0);
}

// Only the pixel words are changed, so the fractions survive. The offset accumulates: every call
// moves the object again.
void add_offset(native_ctx_t* c, uint32_t obj, uint32_t at) {
    wr16(c, obj + OBJ_X, uint16_t(rd16(c, obj + OBJ_X) + s8at(c, at)));
    wr16(c, obj + OBJ_Y, uint16_t(rd16(c, obj + OBJ_Y) + s8at(c, at + 1)));
}

// Applies the fields of `f` from a record laid out as `layout` (the record
// may carry an attribute the caller does not apply).
void apply_fields(native_ctx_t* c, uint32_t obj, uint32_t at, uint32_t layout, uint32_t f) {
    wr32(c, obj + OBJ_FRAME, rd32(c, at));
    at += 4;
    // The address advances by what the record contains, even when the attribute is not applied.
    // Otherwise the box and offset would be read two bytes too early.
    if (layout & F_ATTR) {
        if (f & F_ATTR) wr8(c, obj + OBJ_FLIP, rd8(c, at + 1));
        at += 2;
    }
    if (layout & F_BOX) {
        wr32(c, obj + OBJ_BOX_LEFT, rd32(c, at));
        wr32(c, obj + OBJ_BOX_TOP, rd32(c, at + 4));
        at += 8;
    }
    if (layout & F_DXDY) add_offset(c, obj, at);
}

// The duration is stored in full. Whether the loading frame already counts against it is up to the
// caller.
void apply_timed(native_ctx_t* c, uint32_t obj, uint32_t e, uint32_t layout) {
    wr16(c, obj + OBJ_ANIM_TIMER, rd16(c, e));
    apply_fields(c, obj, e + 2, layout, layout);
}

uint8_t byte_angle(native_ctx_t* c, uint32_t obj) { return rd8(c, obj + OBJ_ANGLE); }

enum class Sector { dir16, dir32, arc, start_quarter };

// Turns an angle of 256 steps to the circle into a record number. Adding half a sector centres the
// sectors on their directions: for dir16 the angles 0xF8 to 0x07 all give 0, and 0x08 gives 1. The
// 8-bit cast makes the top of the circle wrap to record 0.
uint32_t sector(Sector s, uint8_t a) {
    switch (s) {
    case Sector::dir16: return uint8_t(a + 8) >> 4;
    case Sector::dir32: return uint8_t(a + 4) >> 3;
    // Two whole sectors are added and no half sector, so angle 0 gives record 2 and angle 15 still
    // does.
    case Sector::start_quarter: return uint8_t(a + 32) >> 4;
    case Sector::arc: {
        // Covers angles 32 to 96 with 17 records: 32 gives 0, 64 gives 8 and 96 gives 16. Angles
        // outside are clamped to an end, 97 to 159 to record 16 and 160 round through 31 to record
        // 0, so the table is never read beyond its 17 records.
        int32_t d = int8_t(uint8_t(a - 32));
        d = d < 0 ? 0 : d > 64 ? 64 : d;
        return uint32_t(d + 2) >> 2;
    }
    }
    return 0;
}

// Applies record n of the direction table at anim_list.
void apply_dir(native_ctx_t* c, uint32_t obj, Sector s, uint32_t layout, uint32_t f, bool set_timer) {
    if (set_timer) wr16(c, obj + OBJ_ANIM_TIMER, 1);
    // In direction types the list address is the base of a table and stays put; only the angle
    // selects the record.
    const uint32_t table = rd32(c, obj + OBJ_ANIM_LIST);
    apply_fields(c, obj, table + layout_size(false, layout) * sector(s, byte_angle(c, obj)), layout, f);
}

enum class Kind { none, timed, dir };

// One controller type as data. The layout sets both which fields are applied and the size of an
// entry, so changing it changes how the ROM list is walked. Kind::none makes the start or the tick
// decline.
struct TypeRule {
    Kind start;
    Kind tick;
    uint32_t layout;
    Sector sector;
    bool dxdy_every_frame;  // timed: the current offset is added on every frame
};

// The typed controller. Type 1 starts on a sector a quarter turn on from its
// frame step's; type 10 applies its attribute only at the start.
constexpr TypeRule ANIM_TYPES[17] = {
    {Kind::timed, Kind::timed, 0, Sector::dir16, false},
    {Kind::dir, Kind::dir, 0, Sector::dir16, false},
    {Kind::dir, Kind::dir, 0, Sector::dir32, false},
    {Kind::timed, Kind::none, F_BOX, Sector::dir16, false},
    {Kind::dir, Kind::dir, F_BOX, Sector::dir16, false},
    {Kind::timed, Kind::timed, F_BOX | F_DXDY, Sector::dir16, true},
    {Kind::dir, Kind::dir, F_BOX | F_DXDY, Sector::dir16, false},
    {Kind::dir, Kind::dir, F_BOX | F_DXDY, Sector::dir32, false},
    {Kind::timed, Kind::timed, F_ATTR, Sector::dir16, false},
    {Kind::dir, Kind::dir, F_ATTR, Sector::dir16, false},
    {Kind::dir, Kind::dir, F_ATTR, Sector::dir32, false},
    {Kind::timed, Kind::none, F_ATTR | F_BOX, Sector::dir16, false},
    {Kind::dir, Kind::dir, F_ATTR | F_BOX, Sector::dir16, false},
    {Kind::none, Kind::none, 0, Sector::dir16, false},
    {Kind::dir, Kind::dir, F_ATTR | F_BOX | F_DXDY, Sector::dir16, false},
    {Kind::dir, Kind::dir, F_ATTR | F_BOX | F_DXDY, Sector::dir32, false},
    {Kind::dir, Kind::dir, F_ATTR, Sector::arc, false},
};

// The part controller: types 3, 11 and 13 step as timed lists too.
constexpr TypeRule PART_TYPES[17] = {
    ANIM_TYPES[0],
    ANIM_TYPES[1],
    ANIM_TYPES[2],
    {Kind::timed, Kind::timed, F_BOX, Sector::dir16, false},
    ANIM_TYPES[4],
    ANIM_TYPES[5],
    ANIM_TYPES[6],
    ANIM_TYPES[7],
    ANIM_TYPES[8],
    ANIM_TYPES[9],
    ANIM_TYPES[10],
    {Kind::timed, Kind::timed, F_ATTR | F_BOX, Sector::dir16, false},
    ANIM_TYPES[12],
    {Kind::timed, Kind::timed, F_ATTR | F_BOX | F_DXDY, Sector::dir16, true},
    ANIM_TYPES[14],
    ANIM_TYPES[15],
    ANIM_TYPES[16],
};

// Selects the rule table, and also how timed_step finishes the frame on which it follows a chain.
enum class Ctl { anim, part };

int ctl_init(native_ctx_t* c, uint32_t obj, uint16_t type, Ctl ctl);

int start_type11(native_ctx_t* c, uint32_t obj) {
    Obj_179588_Tick(c, obj);
    const uint32_t e = rd32(c, obj + OBJ_ANIM_LIST);
    // The first load treats the entry as having an attribute and a box. If its duration is 0 and a
    // positive word follows 6 bytes on, the size of a plain timed entry, the list moves there and
    // is loaded as one.
    if (rd16(c, e) == 0 && s16at(c, e + 6) > 0) {
        wr32(c, obj + OBJ_ANIM_LIST, e + 6);
        Obj_179550_Tick(c, obj);
    }
    // The starting frame counts here, so a duration of 5 leaves 4 in the timer.
    wr16(c, obj + OBJ_ANIM_TIMER, uint16_t(rd16(c, obj + OBJ_ANIM_TIMER) - 1));
    return 0;
}

int ctl_init(native_ctx_t* c, uint32_t obj, uint16_t type, Ctl ctl) {
    // Both rule tables have 17 rows, 0 to 16. Types come from ROM lists and object records, so
    // this test guards the table access.
    if (type > 16) return -1;
    if (ctl == Ctl::anim && type == 11) return start_type11(c, obj);
    const TypeRule& t = (ctl == Ctl::anim ? ANIM_TYPES : PART_TYPES)[type];
    switch (t.start) {
    case Kind::none: return -1;
    case Kind::timed: apply_timed(c, obj, rd32(c, obj + OBJ_ANIM_LIST), t.layout); return 0;
    case Kind::dir: {
        const Sector s = ctl == Ctl::anim && type == 1 ? Sector::start_quarter : t.sector;
        apply_dir(c, obj, s, t.layout, t.layout, true);
        return 0;
    }
    }
    return -1;
}

// Acts on the timer left by the previous frame: negative holds the entry, positive counts down,
// and zero looks at the next entry. There a positive duration loads it, a negative one holds the
// current entry, and zero leads to another list.
int timed_step(native_ctx_t* c, uint32_t obj, const TypeRule& t, Ctl ctl) {
    const uint32_t size = layout_size(true, t.layout);
    const uint32_t cur = rd32(c, obj + OBJ_ANIM_LIST);
    const uint32_t offset_at = cur + size - 2;  // the last two bytes of an entry with an offset
    const int16_t timer = s16at(c, obj + OBJ_ANIM_TIMER);
    if (timer < 0) {
        // A held entry still moves its object by the current offset on each tick.
        if (t.dxdy_every_frame) add_offset(c, obj, offset_at);
        return 0;
    }
    if (timer > 0) {
        wr16(c, obj + OBJ_ANIM_TIMER, uint16_t(timer - 1));
        if (t.dxdy_every_frame) add_offset(c, obj, offset_at);
        return 0;
    }
    const uint32_t next = cur + size;
    const int16_t duration = s16at(c, next);
    if (duration > 0) {
        wr32(c, obj + OBJ_ANIM_LIST, next);
        // Loading applies the new entry's offset once, so an object with a moving list moves
        // exactly once on this frame too.
        apply_timed(c, obj, next, t.layout);
    } else if (duration < 0) {
        // The list address stays on the current entry. The timer then goes from 0 to -1, and the
        // test for a negative timer holds the entry from the next tick on.
        if (t.dxdy_every_frame) add_offset(c, obj, offset_at);
    } else {
        // A chain: the new list begins with its type, then its entries.
        const uint32_t list = rd32(c, next + 2);
        const uint16_t type = rd16(c, list);
        wr16(c, obj + OBJ_ANIM_TYPE, type);
        // The new type and address must be in the record before ctl_init runs, because it reads
        // the first entry through OBJ_ANIM_LIST.
        wr32(c, obj + OBJ_ANIM_LIST, list + 2);
        // The part controller hands the frame to the new list's start; the
        // typed controller still counts the frame down after it.
        const int r = ctl_init(c, obj, type, ctl);
        if (ctl == Ctl::part || r < 0) return r;
    }
    // The frame that loads an entry is its first. A duration of 3 leaves 2 here, two ticks bring
    // it to 0, and the next one moves on: three ticks in all. An entry loaded by an init call
    // skips this step and so stays through three further ticks.
    wr16(c, obj + OBJ_ANIM_TIMER, uint16_t(rd16(c, obj + OBJ_ANIM_TIMER) - 1));
    return 0;
}

int ctl_tick(native_ctx_t* c, uint32_t obj, uint16_t type, Ctl ctl) {
    if (type > 16) return -1;
    const TypeRule& t = (ctl == Ctl::anim ? ANIM_TYPES : PART_TYPES)[type];
    switch (t.tick) {
    case Kind::none: return -1;
    case Kind::timed: return timed_step(c, obj, t, ctl);
    case Kind::dir: {
        // Type 10 keeps the attribute its start applied.
        const uint32_t f = ctl == Ctl::anim && type == 10 ? t.layout & ~F_ATTR : t.layout;
        // The record is chosen again from the angle on each tick, so the picture follows a turning
        // object. The timer plays no part and is left as it is.
        apply_dir(c, obj, t.sector, t.layout, f, false);
        return 0;
    }
    }
    return -1;
}

}  // namespace

int Obj_AnimInit(native_ctx_t* c, uint32_t obj, uint16_t type) { return ctl_init(c, obj, type, Ctl::anim); }
int Obj_AnimTick(native_ctx_t* c, uint32_t obj, uint16_t type) { return ctl_tick(c, obj, type, Ctl::anim); }
// The part controller's pair. It differs from the typed one in the rules for types 3, 11 and 13,
// in type 1 starting on the same sector as its tick, and in type 10 applying its attribute on
// every tick.
int scr_init(native_ctx_t* c, uint32_t obj, uint16_t type) { return ctl_init(c, obj, type, Ctl::part); }
int scr_tick(native_ctx_t* c, uint32_t obj, uint16_t type) { return ctl_tick(c, obj, type, Ctl::part); }

// Starts one of two ROM lists picked at random. As in a chain, the list begins with its type word
// and the entries follow it.
int Obj_AnimList179B06(native_ctx_t* c, uint32_t obj) {
    const uint32_t list = Obj_RandRange(c, 1) != 0 ? ROM_ANIM_LIST_B : ROM_ANIM_LIST_A;
    const uint16_t type = rd16(c, list);
    wr16(c, obj + OBJ_ANIM_TYPE, type);
    wr32(c, obj + OBJ_ANIM_LIST, list + 2);
    return Obj_AnimInit(c, obj, type);
}

namespace {

int apply_current_timed(native_ctx_t* c, uint32_t obj, uint32_t layout) {
    apply_timed(c, obj, rd32(c, obj + OBJ_ANIM_LIST), layout);
    return 0;
}

// These single-layout routines bypass the type tables: they apply what OBJ_ANIM_LIST points to and
// always return 0.
int apply_current_dir(native_ctx_t* c, uint32_t obj, Sector s, uint32_t layout, bool set_timer) {
    apply_dir(c, obj, s, layout, layout, set_timer);
    return 0;
}

}  // namespace

int Obj_179550_Tick(native_ctx_t* c, uint32_t obj) { return apply_current_timed(c, obj, 0); }
int Obj_17955E_Tick(native_ctx_t* c, uint32_t obj) { return apply_current_timed(c, obj, F_ATTR); }
int Obj_179572_Tick(native_ctx_t* c, uint32_t obj) { return apply_current_timed(c, obj, F_BOX); }
int Obj_179588_Tick(native_ctx_t* c, uint32_t obj) { return apply_current_timed(c, obj, F_ATTR | F_BOX); }
int Obj_1795A4_Tick(native_ctx_t* c, uint32_t obj) { return apply_current_timed(c, obj, F_BOX | F_DXDY); }
int Obj_1795CA_Tick(native_ctx_t* c, uint32_t obj) { return apply_current_timed(c, obj, F_ATTR | F_BOX | F_DXDY); }
int Obj_1795F6_Tick(native_ctx_t* c, uint32_t obj) { return apply_current_dir(c, obj, Sector::start_quarter, 0, true); }
int Obj_179600_Tick(native_ctx_t* c, uint32_t obj) { return apply_current_dir(c, obj, Sector::dir16, F_ATTR, true); }
int Obj_17960A_Tick(native_ctx_t* c, uint32_t obj) { return apply_current_dir(c, obj, Sector::dir32, 0, true); }
int Obj_179614_Tick(native_ctx_t* c, uint32_t obj) { return apply_current_dir(c, obj, Sector::dir32, F_ATTR, true); }
int Obj_17961E_Tick(native_ctx_t* c, uint32_t obj) { return apply_current_dir(c, obj, Sector::dir16, F_BOX, true); }
int Obj_179632_Tick(native_ctx_t* c, uint32_t obj) {
    return apply_current_dir(c, obj, Sector::dir16, F_BOX | F_DXDY, true);
}
// This one and Obj_179650_Tick leave the timer alone; the other direction routines set it to 1.
int Obj_17963C_Tick(native_ctx_t* c, uint32_t obj) {
    return apply_current_dir(c, obj, Sector::dir16, F_ATTR | F_BOX | F_DXDY, false);
}
int Obj_179646_Tick(native_ctx_t* c, uint32_t obj) {
    return apply_current_dir(c, obj, Sector::dir32, F_BOX | F_DXDY, true);
}
int Obj_179650_Tick(native_ctx_t* c, uint32_t obj) {
    return apply_current_dir(c, obj, Sector::dir32, F_ATTR | F_BOX | F_DXDY, false);
}

// ---- part state --------------------------------------------------------------------------

namespace {

constexpr uint8_t HIT_BY_SHOT = 1, HIT_BY_SHIP = 2;
constexpr uint8_t PART_COLOUR_FLASH = 6, PART_COLOUR_FLASH2 = 8;
constexpr uint8_t SHOT_KIND_PLAIN = 0x04;  // the one shot-kind bit that still sparks on every frame
constexpr uint16_t SPARK_CHANCE = 5;
constexpr uint16_t SPARK_FIRST_GROUP = ENEMY_GROUP_FIRST, SPARK_GROUPS = GROUP_PAIR;

int16_t word_at(native_ctx_t* c, uint32_t a) { return s16at(c, a); }

// The centre of the overlap of two boxes along one axis: the larger near
// edge plus half the distance to the smaller far edge.
int16_t overlap_centre(int16_t near_a, int16_t far_a, int16_t near_b, int16_t far_b) {
    const int16_t lo = near_a > near_b ? near_a : near_b;
    const int16_t hi = far_a < far_b ? far_a : far_b;
    // Boxes from 10 to 40 and from 30 to 50 overlap from 30 to 40, which gives 30 + 5 = 35. The
    // boxes have to overlap, since the halving is unsigned.
    return int16_t(lo + (uint16_t(hi - lo) >> 1));
}

}  // namespace

int Obj_179628_Tick(native_ctx_t* c, uint32_t obj) {
    // The animation goes first, so that the hazard entry and the spark position use this frame's
    // box.
    if (scr_tick(c, obj, rd16(c, obj + OBJ_ANIM_TYPE)) < 0) return -1;
    Coll_AddEnemyHazard(c, obj);

    const uint8_t hit_by = rd8(c, obj + OBJ_HIT_BY);
    const uint8_t colour = rd8(c, obj + OBJ_COLOUR);
    // A part hit on every frame alternates between the two flash colours. The second colour always
    // follows the first, even without a new hit; after it comes the first again if hit, or else
    // the part's own colour.
    if (colour == PART_COLOUR_FLASH) wr8(c, obj + OBJ_COLOUR, PART_COLOUR_FLASH2);
    else wr8(c, obj + OBJ_COLOUR, hit_by ? PART_COLOUR_FLASH : rd8(c, obj + OBJ_OWN_COLOUR));

    if (rd8(c, obj + OBJ_COLL_FLAGS) & 0x02) {
        // The order of the tests matters: a random number is drawn only for a part that was hit.
        if (hit_by != 0 && Obj_RandRange(c, SPARK_CHANCE) == 0) {
            const uint16_t frame = rd16(c, RAM_GAME_FRAME);
            const int16_t x = word_at(c, obj + OBJ_X), y = word_at(c, obj + OBJ_Y);
            const int16_t left = word_at(c, obj + OBJ_BOX_LEFT), right = word_at(c, obj + OBJ_BOX_RIGHT);
            const int16_t top = word_at(c, obj + OBJ_BOX_TOP), bottom = word_at(c, obj + OBJ_BOX_BOTTOM);
            bool spark = false;
            int16_t sx = 0, sy = 0;
            if (hit_by == HIT_BY_SHIP) {
                if (frame % 3 == 0) {
                    const uint16_t h = uint16_t(bottom - top) >> 1;
                    const uint16_t w = uint16_t(right - left) >> 1;
                    const int16_t r1 = Obj_RandRange(c, h);
                    const int16_t r2 = Obj_RandRange(c, w);
                    // The half sizes plus the left and top edges give the centre of the box, to
                    // which the random amounts are added. The height is drawn before the width;
                    // swapping the calls would give each axis the other's draw.
                    sx = int16_t(w + r2 + x + left);
                    sy = int16_t(h + r1 + y + top);
                    spark = true;
                }
            } else if (hit_by == HIT_BY_SHOT) {
                const uint32_t shot = rd32(c, obj + OBJ_HIT_PARTNER);
                // Shots with any kind bit other than 0x04 can spark only on every fourth game
                // frame. The early exit must clear the hit and draw the part, just as the normal
                // end does.
                if ((rd8(c, shot + OBJ_OWN_COLOUR) & ~SHOT_KIND_PLAIN) != 0 && frame % 4 != 0) {
                    wr8(c, obj + OBJ_HIT_BY, 0);
                    return Obj_DrawSprite(c, obj);
                }
                const int16_t shot_x = word_at(c, shot + OBJ_X), shot_y = word_at(c, shot + OBJ_Y);
                sx = overlap_centre(int16_t(x + left), int16_t(x + right), int16_t(shot_x + word_at(c, shot + OBJ_BOX_LEFT)),
                                    int16_t(shot_x + word_at(c, shot + OBJ_BOX_RIGHT)));
                sy = overlap_centre(int16_t(y + top), int16_t(y + bottom), int16_t(shot_y + word_at(c, shot + OBJ_BOX_TOP)),
                                    int16_t(shot_y + word_at(c, shot + OBJ_BOX_BOTTOM)));
                spark = true;
            }
            if (spark && sx >= 0) {
                // The spark's place is passed relative to the part's world position, x in the high
                // word and y in the low. An x of 120 against 100 and a y of 50 against 60 give
                // 0x0014FFF6. The 16-bit cast keeps a negative y from spilling into x.
                const uint32_t param = uint32_t(uint16_t(sx - rd16(c, obj + OBJ_WORLD_X))) << 16 |
                                       uint16_t(sy - rd16(c, obj + OBJ_WORLD_Y));
                Obj_Spawn(c, obj, OBJ_STATE_SPARK, SPARK_FIRST_GROUP, SPARK_GROUPS, param);
            }
        }
        // The hit is used up here, so the next frame reacts only to a new one. Parts without flag
        // 0x02 keep the value.
        wr8(c, obj + OBJ_HIT_BY, 0);
    }
    return Obj_DrawSprite(c, obj);
}

// ---- table rows --------------------------------------------------------------------------

TQ_WRAP_OBJ(0E8B72, Obj_E8B72_Tick)
TQ_WRAP_OBJ(179550, Obj_179550_Tick)
TQ_WRAP_OBJ(17955E, Obj_17955E_Tick)
TQ_WRAP_OBJ(179572, Obj_179572_Tick)
TQ_WRAP_OBJ(1795A4, Obj_1795A4_Tick)
TQ_WRAP_OBJ(1795CA, Obj_1795CA_Tick)
TQ_WRAP_OBJ(1795F6, Obj_1795F6_Tick)
TQ_WRAP_OBJ(179600, Obj_179600_Tick)
TQ_WRAP_OBJ(17960A, Obj_17960A_Tick)
TQ_WRAP_OBJ(179614, Obj_179614_Tick)
TQ_WRAP_OBJ(17961E, Obj_17961E_Tick)
TQ_WRAP_OBJ(179628, Obj_179628_Tick)
TQ_WRAP_OBJ(179632, Obj_179632_Tick)
TQ_WRAP_OBJ(17963C, Obj_17963C_Tick)
TQ_WRAP_OBJ(179646, Obj_179646_Tick)
TQ_WRAP_OBJ(179650, Obj_179650_Tick)

// These rows print their address with seven digits.
#define ANIM_ROW7(hex) tq_row(0x##hex, NATIVE_KIND_RTS, rts_native_obj_##hex, "Obj 0x0" #hex, TQ_MASKS_NONE)

namespace {

// A row made with ANIM_ROW7 names its handler by its hex digits, so a new row needs a wrapper with
// the same digits. Obj_179588_Tick has no row here; start_type11 calls it directly.
constexpr native_entry_t ROWS[] = {
    TQ_ROW_OBJ(0E8B72), ANIM_ROW7(179550), ANIM_ROW7(17955E), ANIM_ROW7(179572), ANIM_ROW7(1795A4),
    ANIM_ROW7(1795CA),  ANIM_ROW7(1795F6), ANIM_ROW7(179600), ANIM_ROW7(17960A), ANIM_ROW7(179614),
    ANIM_ROW7(17961E),  ANIM_ROW7(179628), ANIM_ROW7(179632), ANIM_ROW7(17963C), ANIM_ROW7(179646),
    ANIM_ROW7(179650),
};

}  // namespace

const tq_native_group_t tq_rows_obj_anim = {"obj_anim", TQ_SUB_CORE, ROWS, std::size(ROWS), nullptr, 0};
