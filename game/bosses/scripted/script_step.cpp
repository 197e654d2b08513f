#include "game/bosses/scripted/script_step.h"

#include "native/vqmem_shim.h"

namespace {

bool in(uint32_t a, uint32_t lo, uint32_t hi) { return a >= lo && a <= hi; }

// Script reads of one call: a guarded read of memory the walker may not
// reach (unmapped, or sprite and video RAM the context lacks) gives 0
// without touching the bus.
struct ScriptReader {
    native_ctx_t* c;
    ListReads mode;

    bool reaches(uint32_t a) const { return mode == ListReads::bus || list_readable(c, a); }
    uint32_t long_at(uint32_t a) const { return reaches(a) ? rd32(c, a) : 0; }
    uint16_t word_at(uint32_t a) const { return reaches(a) ? rd16(c, a) : 0; }
};

struct Walk {
    native_ctx_t* c;
    native_regs_t* r;
    uint32_t obj;
    ScriptReader read;

    void a1(uint32_t v) {
        if (r) r->a[1] = v;
    }
    // The entry at n becomes current; its operation first runs next frame.
    void enter(uint32_t n) {
        wr32(c, obj + OBJ_SCRIPT, n);
        a1(n);
        wr16(c, obj + OBJ_SCRIPT_TIMER, read.word_at(n + E_FRAMES));
    }
    // An end marker at m: jumps while its loop count runs, then falls through.
    void marker(uint32_t m) {
        int16_t k = s16at(c, obj + OBJ_LOOP_COUNT);
        bool jump = true;
        if (k >= 0) {
            if (k == 0) k = s16(read.word_at(m + E_FRAMES));
            k = int16_t(k - 1);
            wr16(c, obj + OBJ_LOOP_COUNT, uint16_t(k));
            jump = k != 0;
        }
        enter(jump ? read.long_at(m + E_JUMP_TARGET) : m + SCRIPT_ENTRY10);
    }
    bool run(const ListStepCopy& copy, uint32_t op, uint32_t entry, ScriptSounds* sounds) {
        if (!r || copy.op_return == 0) return copy.run(c, r, obj, op, entry, sounds);
        r->a[7] -= 4;
        wr32(c, r->a[7], copy.op_return);
        const bool listed = copy.run(c, r, obj, op, entry, sounds);
        r->a[7] += 4;
        return listed;
    }
};

}  // namespace

bool list_readable(const native_ctx_t* c, uint32_t addr) {
    const uint32_t a = addr & 0xFFFFFF;
    if ((a & 0xE00000) == 0) return true;
    if (in(a, 0x400000, 0x43FFFF)) return true;
    if (in(a, 0x600000, 0x60FFFF)) return c->sprite_ram != nullptr;
    if (in(a, 0x610000, 0x62FFFF)) return c->video_ram != nullptr;
    if (in(a, 0xC00000, 0xC007FF)) return c->dpram != nullptr;
    return false;
}

void stack_below(native_ctx_t* c, uint32_t a7, std::initializer_list<uint32_t> longs) {
    for (const uint32_t v : longs) wr32(c, a7 -= 4, v);
}

int list_step(native_ctx_t* c, native_regs_t* r, uint32_t obj, const ListStepCopy& copy, ScriptSounds* sounds) {
    Walk w{c, r, obj, {c, copy.reads}};
    uint32_t p = rd32(c, obj + OBJ_SCRIPT);
    for (uint32_t n = 0; n < SCRIPT_STEP_CAP; n++) {
        w.a1(p);
        const uint32_t op = w.read.long_at(p);
        if (op == 0) {
            w.marker(p);
            return 0;
        }
        w.a1(op);
        if (!w.run(copy, op, p, sounds)) {
            if (copy.unlisted == ListUnlisted::decline) return -1;
            // The engine starts again at this entry, whose address +68 holds.
            if (copy.unlisted == ListUnlisted::hand_over)
                return script_walk_quiet(c, obj, SCRIPT_ENTRY10, sounds) < 0 ? -1 : 0;
        }
        // An operation may have started another script: the frames and the
        // next entry are those of the entry +68 now holds.
        p = rd32(c, obj + OBJ_SCRIPT);
        const int16_t f = s16at(c, obj + OBJ_SCRIPT_TIMER);
        if (f < 0) return 0;
        if (f > 0) {
            wr16(c, obj + OBJ_SCRIPT_TIMER, uint16_t(f - 1));
            if (f != 1) return 0;
            // The last frame: the next entry waits for the next frame, but a
            // marker there (or anything not positive) is taken at once.
            const uint32_t next = p + SCRIPT_ENTRY10;
            if (int32_t(w.read.long_at(next)) > 0) w.enter(next);
            else w.marker(next);
            return 0;
        }
        // No frames, or the operation ended itself: the next entry runs now.
        p += SCRIPT_ENTRY10;
        wr32(c, obj + OBJ_SCRIPT, p);
        wr16(c, obj + OBJ_SCRIPT_TIMER, w.read.word_at(p + E_FRAMES));
    }
    return -1;
}

// ---- the copies of 0x178982 --------------------------------------------------------

namespace {

bool knows(ScriptStepOps ops, uint32_t op) {
    switch (ops) {
    case ScriptStepOps::speed_steer: return op == SCRIPT_OP_SET_SPEED || op == SCRIPT_OP_STEER_TO_OBJECT;
    case ScriptStepOps::place_turn:
        return op == SCRIPT_OP_SET_POS || op == SCRIPT_OP_SET_SPEED_ANGLE || op == SCRIPT_OP_TURN;
    }
    return false;
}

template <ScriptStepOps Ops>
bool step(native_ctx_t* c, native_regs_t*, uint32_t obj, uint32_t op, uint32_t, ScriptSounds* sounds) {
    return knows(Ops, op) && Obj_Script10_RunStep(c, obj, op, sounds);
}

constexpr ListStepCopy COPY_SPEED_STEER{step<ScriptStepOps::speed_steer>, ListUnlisted::decline, ListReads::bus, 0};
constexpr ListStepCopy COPY_PLACE_TURN{step<ScriptStepOps::place_turn>, ListUnlisted::decline, ListReads::bus, 0};

}  // namespace

int Obj_178982(native_ctx_t* c, uint32_t obj, ScriptStepOps ops) {
    // None of these operations sends a sound.
    ScriptSounds none;
    const ListStepCopy& copy = ops == ScriptStepOps::speed_steer ? COPY_SPEED_STEER : COPY_PLACE_TURN;
    return list_step(c, nullptr, obj, copy, &none) == 0 ? 0 : -1;
}

int Obj_178982_Check(native_ctx_t* c, uint32_t script, int16_t timer, ScriptStepOps ops) {
    // None of the operations changes the entry's frames, so the walk only
    // goes on past entries that have none; an end entry ends the frame.
    for (uint32_t n = 0; n < SCRIPT_STEP_CAP; n++) {
        const uint32_t op = rd32(c, script);
        if (op == 0) return 0;
        if (!knows(ops, op)) return -1;
        if (timer != 0) return 0;
        script += SCRIPT_ENTRY10;
        timer = s16at(c, script + E_FRAMES);
    }
    return -1;
}
