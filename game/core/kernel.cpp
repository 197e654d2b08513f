#include "game/core/kernel.h"

#include "game/core/devboard.h"
#include "game/core/input.h"
#include "game/core/palette.h"
#include "game/core/soundque.h"
#include "game/core/sprite.h"

#include <array>
#include <initializer_list>

#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {

// Return addresses the 68k frame tick and the preemption leave on the stack.
constexpr uint32_t RET_TICK_FROM_IDLE = 0x00226C;
constexpr uint32_t RET_TICK_FROM_TASK = 0x00225A;
constexpr uint32_t RET_SCROLL = 0x001A16;
constexpr uint32_t RET_SCROLL_INNER = 0x001D88;
constexpr uint32_t RET_POLL = 0x001A1A;
constexpr uint32_t RET_POLL_INNER = 0x001B8C;
constexpr uint32_t RET_COINS = 0x001A1E;
constexpr uint32_t RET_PAL_FLUSH = 0x001A22;
constexpr uint32_t RET_SOUND = 0x001A26;

constexpr uint16_t SR_X = 0x0010;
constexpr uint16_t SR_N = 0x0008;

// The scan visits positions 0-31; 16-31 never hold an active slot.
constexpr uint32_t SCAN_POSITIONS = 32;

uint32_t cur_slot(native_ctx_t* c) { return rd16(c, KERN_CUR_SLOT); }
uint32_t status_addr(uint32_t slot) { return KERN_STATUS + 4 * slot; }
uint32_t mailbox_addr(uint32_t slot) { return KERN_MAILBOX + 4 * slot; }
uint32_t events_addr(uint32_t slot) { return KERN_EVENTS + 2 * slot; }
uint32_t event_cell_addr(uint32_t receiver, uint32_t sender) { return KERN_EVENT_CELLS + 16 * receiver + 4 * sender; }
// A bit number taken by a 68k bit operation on a data register.
uint32_t bit(uint32_t n) { return 1u << (n & 31); }

// Saves the registers, lowers A7 past them and makes the running context pointer point there.
void save_running_context(native_ctx_t* c, native_regs_t* r) {
    kern_save_regs(c, r, r->a[7]);
    r->a[7] -= KERN_SAVE_BYTES;
    wr32(c, rd32(c, KERN_CTX_CELL), r->a[7]);
}

// Clears the sleeping and blocked bits of the current status; returns its new high word.
uint16_t make_current_runnable(native_ctx_t* c) {
    const uint32_t cell = rd32(c, KERN_STATUS_CELL);
    const uint16_t high = rd16(c, cell) & 0x3FFF;
    wr16(c, cell, high);
    return high;
}

// Stores the given registers below A7 in MOVEM order (the lowest-numbered
// register at the lowest address) without moving A7.
void save_some(native_ctx_t* c, const native_regs_t* r, std::initializer_list<uint32_t> regs) {
    uint32_t at = r->a[7] - 4 * uint32_t(regs.size());
    for (uint32_t n : regs) {
        wr32(c, at, n < 8 ? r->d[n] : r->a[n - 8]);
        at += 4;
    }
}

}  // namespace

// A TRAP service that is its own table wrapper: its body, then the way out it chose.
static int trap_return_after(uint32_t (*body)(native_ctx_t*, native_regs_t*), native_ctx_t* c, native_regs_t* r) {
    Kern_TrapReturn(c, r, body(c, r));
    return 0;
}

// ---- helpers --------------------------------------------------------------------------

void kern_save_regs(native_ctx_t* c, const native_regs_t* r, uint32_t below) {
    // MOVEM.L D0-D7/A0-A6,-(A7) stores A6 first, D0 last and lowest.
    for (int i = 6; i >= 0; i--) wr32(c, below - 4 * (7 - i), r->a[i]);
    for (int i = 7; i >= 0; i--) wr32(c, below - 28 - 4 * (8 - i), r->d[i]);
}

void kern_load_context(native_ctx_t* c, native_regs_t* r, uint32_t h) {
    for (int i = 0; i < 8; i++) r->d[i] = rd32(c, h + 4 * i);
    for (int i = 0; i < 7; i++) r->a[i] = rd32(c, h + 32 + 4 * i);
    r->a[7] = h + KERN_SAVE_BYTES;
}

void kern_rte(native_ctx_t* c, native_regs_t* r) {
    r->sr = rd16(c, r->a[7]);
    r->pc = rd32(c, r->a[7] + 2);
    r->a[7] += 8;
}

void Kern_TrapReturn(native_ctx_t* c, native_regs_t* r, uint32_t continuation) {
    if (continuation != KERN_SCHEDULER) {
        kern_rte(c, r);
        return;
    }
    r->pc = KERN_SCHEDULER;
    r->sr = uint16_t((r->sr & 0xF8F0) | 0x0700 | (r->d[0] & 0x80000000 ? SR_N : 0));
}

// ---- scheduler ------------------------------------------------------------------------

uint32_t kern_schedule(native_ctx_t* c, native_regs_t* r, int32_t start) {
    // The scan position lives in the current slot word and the current status
    // cell; it is kept here and stored whenever the scan stops, which leaves
    // RAM as the 68k scan leaves it without journaling every step of a long
    // scan.
    uint32_t s = start >= 0 ? uint32_t(start) & 0xFFFF : cur_slot(c);
    auto stop_at = [&](uint32_t pos) {
        wr16(c, KERN_CUR_SLOT, uint16_t(pos));
        wr32(c, KERN_STATUS_CELL, status_addr(pos));
    };
    bool at_start = start >= 0;
    // With the spin byte set and no slot able to run, the 68k scan goes round
    // until an interrupt. A pass from slot 0 that meets neither a runnable nor
    // a sleeping slot shows that nothing can change before then, so the
    // interpreter is handed the scan at its entry; while a sleeper exists the
    // passes go on, since every pass lowers its count and one wakes within
    // 65536 passes.
    bool full_pass = at_start && s == 0;
    bool sleeper_seen = false;
    bool moved = at_start;
    for (;;) {
        if (!at_start) {
            if (s == SCAN_POSITIONS - 1) {
                const bool spin = rd8(c, KERN_SPIN) != 0;
                if (!spin && rd8(c, KERN_FROM_IDLE) != 0) {
                    if (moved) stop_at(s);
                    wr8(c, KERN_IDLE_FLAG, 0xFF);
                    wr32(c, KERN_CTX_CELL, KERN_IDLE_CTX);
                    kern_load_context(c, r, rd32(c, KERN_IDLE_CTX));
                    return KERN_IDLE_CODE;
                }
                if (spin && full_pass && !sleeper_seen) {
                    if (moved) stop_at(s);
                    return KERN_SCHEDULER;
                }
                wr8(c, KERN_FROM_IDLE, 0xFF);
                r->a[7] = KERN_SYSTEM_STACK;
                s = 0;
                full_pass = true;
                sleeper_seen = false;
            } else {
                s = (s + 1) & 0xFFFF;
            }
        }
        at_start = false;
        moved = true;
        uint32_t st = rd32(c, status_addr(s));
        if (!(rd32(c, KERN_ACTIVE) & bit(s)) || (st & KERN_ST_BLOCKED)) continue;
        if (st & KERN_ST_SLEEP) {
            sleeper_seen = true;
            st = (st & 0xFFFF0000) | ((st - 1) & 0xFFFF);
            wr32(c, status_addr(s), st);
            if (st & 0xFFFF) continue;
            wr16(c, status_addr(s), uint16_t((st >> 16) & 0x3FFF));
            st &= 0x3FFFFFFF;
        }
        stop_at(s);
        const uint32_t ctx_ptr = KERN_TASK_CTX + 4 * s;
        wr32(c, KERN_CTX_CELL, ctx_ptr);
        const uint32_t h = rd32(c, ctx_ptr);
        if (st & KERN_ST_DELIVER) {
            wr32(c, status_addr(s), st & ~KERN_ST_DELIVER);
            wr32(c, h, rd32(c, mailbox_addr(s)));
        }
        kern_load_context(c, r, h);
        return KERN_RESUME;
    }
}

uint32_t Kern_Schedule(native_ctx_t* c, native_regs_t* r) { return kern_schedule(c, r, -1); }

// ---- frame tick and preemption ---------------------------------------------------------

const kern_tick_calls_t kern_tick_calls = {
    // It declines only without sprite RAM, which the tick has refused already.
    [](native_ctx_t* c, native_regs_t* r) { Video_UploadScroll_Regs(c, r); },
    IO_PollInputs,
    Fn_000DFA,
    Fn_00161E,
    Sound_PushCmd,
};

int kern_frame_tick(native_ctx_t* c, native_regs_t regs, const uint8_t* io, uint32_t ret,
                    const kern_tick_calls_t* calls) {
    // Everything that can make the tick decline is settled before the first
    // write the runtime cannot undo. The scroll upload would leave the sprite
    // scroll stale without sprite RAM and still report success, so a missing
    // slot declines like a missing routine.
    if (!calls->upload_scroll || !calls->poll_inputs || !calls->coins || !calls->pal_flush || !calls->push_sound)
        return -1;
    if (!c->sprite_ram) return -1;

    native_regs_t* r = &regs;
    r->a[7] -= 4;
    wr32(c, r->a[7], ret);
    kern_save_regs(c, r, r->a[7]);
    r->a[7] -= KERN_SAVE_BYTES;
    const uint32_t sp = r->a[7];
    // Each call as the 68k JSR makes it: the return address at the next long,
    // A7 pointing at it while the callee runs, popped after.
    auto push_call = [&](uint32_t call_ret) {
        r->a[7] = sp - 4;
        wr32(c, r->a[7], call_ret);
    };

    push_call(RET_SCROLL);
    wr32(c, sp - 8, RET_SCROLL_INNER);
    calls->upload_scroll(c, r);
    r->a[7] = sp;

    push_call(RET_POLL);
    wr32(c, sp - 8, RET_POLL_INNER);
    calls->poll_inputs(c, io);
    r->a[7] = sp;

    // The coin handler can reach shared sound RAM, which no decline undoes;
    // the palette flush's own refusal is therefore read before it.
    if (Pal_FlushDeclines(c)) return -1;

    push_call(RET_COINS);
    if (calls->coins(c, r) < 0) return -1;
    r->a[7] = sp;

    push_call(RET_PAL_FLUSH);
    if (calls->pal_flush(c, r) < 0) return -1;
    r->a[7] = sp;

    push_call(RET_SOUND);
    calls->push_sound(c);
    r->a[7] = sp;

    wr16(c, KERN_FRAME_COUNT, uint16_t(rd16(c, KERN_FRAME_COUNT) + 1));
    return 0;
}

uint32_t kern_preempt(native_ctx_t* c, native_regs_t* r, const uint8_t* io, const kern_tick_calls_t* calls) {
    if (!io) return 0;
    save_running_context(c, r);
    r->a[6] = rd32(c, KERN_CTX_CELL);
    const uint8_t idle = rd8(c, KERN_IDLE_FLAG);
    wr8(c, KERN_FROM_IDLE, idle);
    int32_t start;
    uint32_t ret;
    if (idle) {
        wr8(c, KERN_IDLE_FLAG, 0);
        ret = RET_TICK_FROM_IDLE;
        start = 0;
    } else {
        // The interrupted task goes on first, whatever its status said.
        make_current_runnable(c);
        r->a[7] = KERN_SYSTEM_STACK;
        ret = RET_TICK_FROM_TASK;
        start = int32_t(cur_slot(c));
    }
    if (kern_frame_tick(c, *r, io, ret, calls) < 0) return 0;
    return kern_schedule(c, r, start);
}

uint32_t Kern_00222E(native_ctx_t* c, native_regs_t* r, const uint8_t* io, uint32_t*) {
    return kern_preempt(c, r, io, &kern_tick_calls);
}

uint32_t Kern_001A34(native_ctx_t* c, native_regs_t* r, const uint8_t* io, uint32_t* stack_value) {
    wr8(c, KERN_VBLANK_FLAG, 0xFF);
    wr8(c, KERN_LEVEL3_FLAG, 0);
    return Kern_00222E(c, r, io, stack_value);
}

uint32_t Kern_001A54(native_ctx_t* c, native_regs_t* r, const uint8_t* io, uint32_t* stack_value) {
    // Exactly one frame tick a frame: here only when the vblank interrupt was missed.
    if (rd8(c, KERN_VBLANK_FLAG) == 0) return Kern_00222E(c, r, io, stack_value);
    wr8(c, KERN_LEVEL3_FLAG, 0xFF);
    wr8(c, KERN_VBLANK_FLAG, 0);
    return KERN_LEVEL3_DONE;
}

int Fn_000400(native_ctx_t* c, native_regs_t* r) {
    kern_rte(c, r);
    return 0;
}

int Fn_001A6C(native_ctx_t* c, native_regs_t* r) {
    wr16(c, KERN_IRQ5_COUNT, uint16_t(rd16(c, KERN_IRQ5_COUNT) + 1));
    kern_rte(c, r);
    return 0;
}

// ---- TRAPs 1-5 and the yield subroutine ------------------------------------------------

uint32_t Kern_001E76(native_ctx_t* c, native_regs_t* r) {
    const uint32_t start_addr = rd32(c, r->a[7] + 8);
    const uint32_t request = rd32(c, r->a[7] + 12);
    const uint32_t param = rd32(c, r->a[7] + 16);
    const uint32_t active = rd32(c, KERN_ACTIVE);
    auto is_free = [&](uint32_t n) { return !(active & bit(n)); };

    int32_t n = -1;
    const uint16_t want = uint16_t(request);
    if (request == 0) {
        for (uint32_t k = 0; k < 16 && n < 0; k++)
            if (is_free(k)) n = int32_t(k);
    } else if (want < 16) {
        if (is_free(want)) n = want;
    } else {
        for (int32_t k = 15; k >= 1 && n < 0; k--)
            if (is_free(uint32_t(k))) n = k;
        if (n < 0 && is_free(0)) n = 0;
    }
    if (n < 0) {
        r->d[0] = 0;
        return KERN_CREATE_DONE;
    }
    const uint32_t slot = uint32_t(n);
    wr32(c, KERN_ACTIVE, active | bit(slot));
    wr16(c, events_addr(slot), 0xFFFF);
    wr32(c, status_addr(slot), cur_slot(c) << 16);

    // The new task's stack: its parameter above the return address that ends
    // it, the exception frame its first resume returns through, and the
    // creator's registers with D0 = the slot.
    const uint32_t top = rd32(c, KERN_STACK_TOPS + 4 * slot);
    wr32(c, top - 4, param);
    wr32(c, top - 8, KERN_TRAP_END);
    wr16(c, top - 10, 0);
    wr32(c, top - 14, start_addr);
    wr16(c, top - 16, 0x2000);
    native_regs_t init = *r;
    init.d[0] = slot;
    kern_save_regs(c, &init, top - 16);
    wr32(c, KERN_TASK_CTX + 4 * slot, top - 76);
    r->d[0] = slot;
    return KERN_CREATE_DONE;
}

uint32_t Kern_001E0E(native_ctx_t* c, native_regs_t* r) {
    const uint32_t kill = rd32(c, r->a[7] + 8) & ~1u & ~bit(cur_slot(c));
    wr32(c, KERN_ACTIVE, rd32(c, KERN_ACTIVE) & ~kill);
    return KERN_KILL_DONE;
}

uint32_t Kern_001E48(native_ctx_t* c, native_regs_t* r) {
    const uint32_t cur = cur_slot(c);
    uint32_t active = rd32(c, KERN_ACTIVE);
    r->d[0] = active;
    r->d[1] = (r->d[1] & 0xFFFF0000) | cur;
    if (cur == 0) return KERN_END_SLOT0;
    active &= ~bit(cur);
    wr32(c, KERN_ACTIVE, active);
    r->d[0] = active;
    return kern_schedule(c, r, -1);
}

uint32_t Kern_001F30(native_ctx_t* c, native_regs_t* r) {
    const uint16_t frames = rd16(c, r->a[7] + 10);
    save_running_context(c, r);
    const uint32_t cur = cur_slot(c);
    const uint32_t status = (cur | 0xA000) << 16 | frames;
    wr32(c, rd32(c, KERN_STATUS_CELL), status);
    wr32(c, mailbox_addr(cur), 0);
    r->d[0] = status;
    return kern_schedule(c, r, -1);
}

uint32_t Kern_001F78(native_ctx_t* c, native_regs_t* r) {
    save_running_context(c, r);
    r->d[0] = (r->d[0] & 0xFFFF0000) | make_current_runnable(c);
    return kern_schedule(c, r, -1);
}

int Fn_001F62(native_ctx_t* c, native_regs_t* r) {
    const uint16_t s = r->sr ? r->sr : 0x200C;
    wr16(c, KERN_YIELD_SR, s);
    const uint32_t a7 = r->a[7];
    const uint32_t ret = rd32(c, a7);
    wr32(c, a7 - 2, ret);
    wr16(c, a7 + 2, 0);
    wr16(c, a7 - 4, s);
    r->a[7] = a7 - 4;
    return 0;
}

// ---- TRAPs 6-12 ---------------------------------------------------------------------------

uint32_t Kern_001FE8_Body(native_ctx_t* c, native_regs_t* r) {
    const uint32_t sender = rd32(c, r->a[7] + 8) & 0xF;
    const uint32_t b = 1u << sender;
    const uint32_t save = r->a[7] - KERN_SAVE_BYTES;
    kern_save_regs(c, r, r->a[7]);
    wr32(c, rd32(c, KERN_CTX_CELL), save);
    const uint32_t cur = cur_slot(c);
    if (cur >= 16) return KERN_RETURN_RTE;
    const uint16_t w = rd16(c, events_addr(cur));
    if (w & b) {
        const uint32_t status = 0x60000000 | cur << 16 | b;
        wr32(c, rd32(c, KERN_STATUS_CELL), status);
        r->d[0] = status;
        r->a[7] = save;
        r->sr &= ~SR_X;
        return KERN_SCHEDULER;
    }
    wr16(c, events_addr(cur), uint16_t(w | b));
    wr8(c, rd32(c, KERN_STATUS_CELL) + 1, uint8_t(sender));
    r->d[0] = rd32(c, event_cell_addr(cur, sender));
    wr32(c, save, r->d[0]);
    return KERN_RETURN_RTE;
}

int Fn_001FE8(native_ctx_t* c, native_regs_t* r) { return trap_return_after(Kern_001FE8_Body, c, r); }

uint32_t Kern_001FAC_Body(native_ctx_t* c, native_regs_t* r) {
    const uint16_t wait = rd16(c, r->a[7] + 10);
    save_running_context(c, r);
    const uint32_t status = KERN_ST_BLOCKED | cur_slot(c) << 16 | wait;
    wr32(c, rd32(c, KERN_STATUS_CELL), status);
    r->d[0] = status;
    return KERN_SCHEDULER;
}

int Fn_001FAC(native_ctx_t* c, native_regs_t* r) { return trap_return_after(Kern_001FAC_Body, c, r); }

uint32_t Kern_00205C(native_ctx_t* c, native_regs_t* r) {
    save_some(c, r, {0, 1, 2, 11, 12});
    const uint32_t cur = cur_slot(c);
    if (cur >= 16) return KERN_RETURN_RTE;
    const uint32_t me = 1u << cur;
    const uint32_t mask = rd32(c, r->a[7] + 8) & ~me;
    for (uint32_t k = 0; k < 16; k++) {
        if (!(mask & (1u << k))) continue;
        const uint32_t st = rd32(c, status_addr(k));
        if (st & KERN_ST_BLOCKED)
            wr32(c, status_addr(k), st | KERN_ST_BLOCKED | me);
        else
            wr32(c, status_addr(k), (st & KERN_ST_DELIVER) | KERN_ST_BLOCKED | me);
        wr16(c, events_addr(k), uint16_t(rd16(c, events_addr(k)) | me));
    }
    return KERN_RETURN_RTE;
}

uint32_t Kern_0020C8(native_ctx_t* c, native_regs_t* r) {
    save_some(c, r, {0, 1, 2, 3, 12});
    const uint32_t from = cur_slot(c);
    const uint32_t target = rd16(c, r->a[7] + 10);
    if (from >= 16 || target >= 16) return KERN_RETURN_RTE;
    const uint32_t value = rd32(c, r->a[7] + 12);
    const uint32_t b = 1u << from;
    const uint32_t st = rd32(c, status_addr(target));
    if ((st & KERN_ST_BLOCKED) && (st & b)) {
        uint32_t next = st & ~b;
        if ((next & 0xFFFF) == 0) {
            wr32(c, mailbox_addr(target), value);
            next = (((st >> 16) & 0x2000) | from) << 16;
        }
        wr32(c, status_addr(target), next);
        wr16(c, events_addr(target), uint16_t(rd16(c, events_addr(target)) | b));
    } else {
        wr16(c, events_addr(target), uint16_t(rd16(c, events_addr(target)) & ~b));
        wr32(c, event_cell_addr(target, from), value);
    }
    return KERN_RETURN_RTE;
}

uint32_t Kern_002156(native_ctx_t* c, native_regs_t* r) {
    save_some(c, r, {0, 1, 2, 12});
    const uint32_t cur = cur_slot(c);
    if (cur >= 16) return KERN_RETURN_RTE;
    const uint32_t me = 1u << cur;
    const uint32_t mask = rd32(c, r->a[7] + 8) & ~me;
    for (uint32_t k = 0; k < 16; k++) {
        if (!(mask & (1u << k))) continue;
        const uint32_t st = rd32(c, status_addr(k));
        if (!(st & KERN_ST_BLOCKED) || !(st & me)) continue;
        const uint32_t next = st & ~me;
        if (next & 0xFFFF) {
            wr32(c, status_addr(k), next);
            continue;
        }
        if (next & KERN_ST_DELIVER) wr32(c, mailbox_addr(k), 0);
        wr32(c, status_addr(k), cur << 16);
    }
    return KERN_RETURN_RTE;
}

uint32_t Kern_0021BE(native_ctx_t* c, native_regs_t* r) {
    save_some(c, r, {0, 1, 2, 12});
    // Five bits: targets 16-31 land in the arrays after the status longs.
    const uint32_t t = rd32(c, r->a[7] + 8) & 0x1F;
    const uint32_t st = rd32(c, status_addr(t));
    wr32(c, status_addr(t), (st & KERN_ST_DELIVER) | ((cur_slot(c) << 16) & 0x00FF0000));
    wr32(c, mailbox_addr(t), rd32(c, r->a[7] + 12));
    return KERN_RETURN_RTE;
}

uint32_t Kern_00220E(native_ctx_t* c, native_regs_t* r) {
    save_some(c, r, {2, 3, 12});
    const uint32_t at = events_addr(cur_slot(c));
    wr16(c, at, uint16_t(rd16(c, at) | rd16(c, r->a[7] + 10)));
    return KERN_RETURN_RTE;
}

// TRAPs 8-12 leave through the return from exception their bodies ask for.
int Fn_00205C(native_ctx_t* c, native_regs_t* r) { return trap_return_after(Kern_00205C, c, r); }
int Fn_0020C8(native_ctx_t* c, native_regs_t* r) { return trap_return_after(Kern_0020C8, c, r); }
int Fn_002156(native_ctx_t* c, native_regs_t* r) { return trap_return_after(Kern_002156, c, r); }
int Fn_0021BE(native_ctx_t* c, native_regs_t* r) { return trap_return_after(Kern_0021BE, c, r); }
int Fn_00220E(native_ctx_t* c, native_regs_t* r) { return trap_return_after(Kern_00220E, c, r); }

// ---- table rows ----------------------------------------------------------------------------

TQ_WRAP_IRQ(001A34, Kern_001A34)
TQ_WRAP_IRQ(001A54, Kern_001A54)
TQ_WRAP_IRQ(00222E, Kern_00222E)
TQ_WRAP_TRAP(001E0E, Kern_001E0E)
TQ_WRAP_TRAP(001E48, Kern_001E48)
TQ_WRAP_TRAP(001E76, Kern_001E76)
TQ_WRAP_TRAP(001F30, Kern_001F30)
TQ_WRAP_TRAP(001F78, Kern_001F78)
TQ_WRAP_TRAP(002274, Kern_Schedule)
TQ_WRAP_FIXED(001F62, Fn_001F62)

// The level-1 interrupt is the preemption under an entry of its own.
int native_001A66(native_ctx_t* c, native_regs_t* r) { return tq_wrap_irq(Kern_00222E, c, r); }

namespace {

constexpr native_entry_t KERNEL_ROWS[] = {
    tq_row(0x000400, NATIVE_KIND_PC_SR, Fn_000400, "Kernel 0x000400 RTE", TQ_MASKS_ALL),
    TQ_ROW_TRAP(001A34, "IRQ2 VBlank"),
    TQ_ROW_TRAP(001A54, "IRQ3"),
    tq_row(0x001A66, NATIVE_KIND_PC_SR, native_001A66, "Kernel 0x001A66 IRQ1", TQ_MASKS_NONE),
    tq_row(0x001A6C, NATIVE_KIND_PC_SR, Fn_001A6C, "Kernel 0x001A6C IRQ5", TQ_MASKS_ALL),
    TQ_ROW_TRAP(001E0E, "TRAP 2"),
    TQ_ROW_TRAP(001E48, "TRAP 3"),
    TQ_ROW_TRAP(001E76, "TRAP 1"),
    TQ_ROW_TRAP(001F30, "TRAP 4"),
    TQ_ROW_FIXED(001F62, "yield", TQ_MASKS_REGS),
    TQ_ROW_TRAP(001F78, "TRAP 5"),
    tq_row(0x001FAC, NATIVE_KIND_PC_SR, Fn_001FAC, "Kernel 0x001FAC TRAP 7", TQ_MASKS_ALL),
    tq_row(0x001FE8, NATIVE_KIND_PC_SR, Fn_001FE8, "Kernel 0x001FE8 TRAP 6 RTE", TQ_MASKS_ALL),
    tq_row(0x00205C, NATIVE_KIND_PC_SR, Fn_00205C, "Kernel 0x00205C TRAP 8", TQ_MASKS_ALL),
    tq_row(0x0020C8, NATIVE_KIND_PC_SR, Fn_0020C8, "Kernel 0x0020C8 TRAP 9", TQ_MASKS_ALL),
    tq_row(0x002156, NATIVE_KIND_PC_SR, Fn_002156, "Kernel 0x002156 TRAP 10", TQ_MASKS_ALL),
    tq_row(0x0021BE, NATIVE_KIND_PC_SR, Fn_0021BE, "Kernel 0x0021BE TRAP 11", TQ_MASKS_ALL),
    tq_row(0x00220E, NATIVE_KIND_PC_SR, Fn_00220E, "Kernel 0x00220E TRAP 12", TQ_MASKS_ALL),
    TQ_ROW_TRAP(00222E, "preempt Z01"),
    tq_row(0x002274, NATIVE_KIND_PC, ad_k_002274, "Kernel 0x002274 scheduler", TQ_MASKS_REGS_PC),
};

}  // namespace

const tq_native_group_t tq_rows_kernel = {"kernel", TQ_SUB_CORE, KERNEL_ROWS, std::size(KERNEL_ROWS), nullptr, 0};
