// The scheduler's scan, the interrupt entries with the preemption and its frame
// tick, and the system tasks' frames.
#include <string>

#include "game/core/devboard.h"
#include "game/core/input.h"
#include "game/core/kernel.h"
#include "game/core/obj_pool.h"
#include "game/core/palette.h"
#include "game/core/sound_cmd.h"
#include "game/core/tasks.h"
#include "game/service/fn_0910CC.h"
#include "kernel_fixture.h"
#include "native/vqmem_shim.h"

namespace {

using namespace kernel_test;

constexpr uint32_t IRQ1 = 0x001A66, IRQ2 = 0x001A34, IRQ3 = 0x001A54, PREEMPT = 0x00222E;
constexpr uint32_t SLOT15_LOOP = 0x0038B2, GROUP11_INIT = 0x010516;
constexpr uint32_t IDLE_H = 0x41DE00;  // the idle code's saved context

class Sched : public KernelTest {
protected:
    Sched() {
        put_context(IDLE_H, regs_tagged(0x1D));
        hm.put32(KERN_IDLE_CTX, IDLE_H);
    }
};

// Slot states: A active and runnable, B blocked, S<n> sleeping n frames, - free.
struct Layout {
    const char* slots;  // 16 characters
    uint32_t cur;
    uint8_t from_idle;
    uint8_t spin;
};

TEST_F(Sched, ScanResumesTheNextRunnableSlotOrIdles) {
    struct Case {
        const char* what;
        Layout l;
        int resumed;          // slot, or -1 for the idle code
        uint32_t passes;      // how often the sleepers were passed
    } cases[] = {
        {"next runnable after the current slot", {"A-B-A-2---A-----", 2, 0xFF, 0}, 4, 1},
        {"sleeper with one frame left wakes", {"A---1-A---------", 2, 0xFF, 0}, 4, 1},
        {"nothing after the current slot: idle", {"A-A--B2---------", 5, 0xFF, 0}, -1, 1},
        {"overrun: second pass from slot 0", {"A-A--B2---------", 5, 0x00, 0}, 0, 1},
        {"second pass wakes a sleeper", {"B-B--B2---------", 5, 0x00, 0}, 6, 2},
        {"spin: no idling", {"B-A------5------", 2, 0xFF, 1}, 2, 1},
        {"overrun with nothing to run: two passes, then idle", {"B-B--B5---------", 2, 0x00, 0}, -1, 2},
        {"a count of 0 sleeps on", {"A-B---0---------", 3, 0xFF, 0}, -1, 1},
        {"a count of 0x8001 steps to 0x8000 and sleeps on", {"A-B---X---------", 3, 0xFF, 0}, -1, 1},
        // Entered at the end of the scan: straight to the idle decision, the
        // scan position and its status cell untouched.
        {"entered at position 31", {"A-A-------------", 31, 0xFF, 0}, -1, 0},
    };
    // A digit is a sleeper with that many frames left, X one with 0x8001.
    const auto sleep_count = [](char c) { return c == 'X' ? 0x8001 : c >= '0' && c <= '9' ? c - '0' : -1; };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        uint32_t mask = 0;
        native_regs_t parked[16];
        uint32_t h[16] = {};
        for (uint32_t n = 0; n < 16; n++) {
            const char c = k.l.slots[n];
            hm.put32(status_of(n), 0);
            if (c == '-') continue;
            mask |= 1u << n;
            parked[n] = regs_tagged(0x40 + n);
            uint32_t status = 0x00000000;
            if (c == 'B') status = 0x40000001;
            if (sleep_count(c) >= 0) status = 0xA0000000 | uint32_t(n) << 16 | uint32_t(sleep_count(c));
            h[n] = park(n, status, parked[n]);
            hm.put32(mailbox_of(n), 0x3A000000 | n);
        }
        active(mask);
        running(k.l.cur);
        // A status cell out of step with the position: every slot the scan
        // stands on rewrites it.
        constexpr uint32_t STALE_CELL = status_of(12);
        hm.put32(KERN_STATUS_CELL, STALE_CELL);
        hm.put8(KERN_FROM_IDLE, k.l.from_idle);
        hm.put8(KERN_SPIN, k.l.spin);
        hm.put8(KERN_IDLE_FLAG, 0);
        const RowResult r = call_at(KERN_SCHEDULER, TASK_STACK, regs_tagged(0x41));
        ASSERT_TRUE(r.done());
        if (k.resumed < 0) {
            EXPECT_EQ(r.regs.pc, KERN_IDLE_CODE);
            native_regs_t want = regs_tagged(0x1D);
            want.a[7] = IDLE_H + 60;
            want.pc = KERN_IDLE_CODE;
            EXPECT_TRUE(same_regs(r.regs, want));
            EXPECT_EQ(hm.ram8(KERN_IDLE_FLAG), 0xFF);
            EXPECT_EQ(hm.ram32(KERN_CTX_CELL), KERN_IDLE_CTX);
            EXPECT_EQ(hm.ram16(KERN_CUR_SLOT), 31);
            EXPECT_EQ(hm.ram32(KERN_STATUS_CELL), k.l.cur == 31 ? STALE_CELL : status_of(31));
        } else {
            const uint32_t s = uint32_t(k.resumed);
            native_regs_t want = parked[s];
            want.a[7] = h[s] + 60;
            want.pc = KERN_RESUME;
            const bool woke = sleep_count(k.l.slots[s]) >= 0;
            if (woke) want.d[0] = 0x3A000000 | s;  // the deliver flag hands over the mailbox
            EXPECT_TRUE(same_regs(r.regs, want));
            EXPECT_EQ(hm.ram16(KERN_CUR_SLOT), s);
            EXPECT_EQ(hm.ram32(KERN_CTX_CELL), ctx_ptr_of(s));
            EXPECT_EQ(hm.ram32(KERN_STATUS_CELL), status_of(s));
            if (woke) {
                EXPECT_EQ(hm.ram32(status_of(s)), s << 16);
            }
        }
        // Each pass decrements a sleeper it meets once; a sleeper behind the
        // resumed slot was not met.
        for (uint32_t n = 0; n < 16; n++) {
            const char c = k.l.slots[n];
            if (sleep_count(c) < 0 || int(n) == k.resumed) continue;
            const uint32_t before = uint32_t(sleep_count(c));
            const bool met_first = n > k.l.cur && (k.resumed < 0 || int(n) < k.resumed || k.resumed <= int(k.l.cur));
            const uint32_t passes = met_first ? k.passes : k.passes - 1;
            EXPECT_EQ(hm.ram32(status_of(n)), 0xA0000000 | n << 16 | ((before - passes) & 0xFFFF)) << "slot " << n;
        }
    }
}

// With the spin byte set and every slot blocked, the scan would go round until
// an interrupt; one pass shows that nothing can change, and the interpreter
// is given the scan at its entry in the state that pass left.
TEST_F(Sched, SpinWithEverySlotBlockedHandsTheScanBackAfterOnePass) {
    for (uint32_t n : {0u, 3u, 7u}) park(n, 0x40000001, regs_tagged(0x40 + n));
    active(0x89);
    running(3);
    hm.put8(KERN_SPIN, 1);
    hm.put8(KERN_FROM_IDLE, 0x00);
    const native_regs_t regs = regs_tagged(0x42);
    const RowResult r = call_at(KERN_SCHEDULER, TASK_STACK, regs);
    ASSERT_TRUE(r.done());
    EXPECT_TRUE(same_regs(r.regs, moved(regs, KERN_SYSTEM_STACK, KERN_SCHEDULER)));
    EXPECT_EQ(hm.ram16(KERN_CUR_SLOT), 31);
    EXPECT_EQ(hm.ram32(KERN_STATUS_CELL), status_of(31));
    EXPECT_EQ(hm.ram8(KERN_FROM_IDLE), 0xFF);
    EXPECT_TRUE(writes_only(r, {{KERN_FROM_IDLE, KERN_FROM_IDLE}, {KERN_CUR_SLOT, KERN_CUR_SLOT + 1},
                                {KERN_STATUS_CELL, KERN_STATUS_CELL + 3}}));

    // Handed back at that state, the next call finds the same and changes nothing.
    const RowResult again = call_at(KERN_SCHEDULER, KERN_SYSTEM_STACK, regs);
    ASSERT_TRUE(again.done());
    EXPECT_EQ(again.regs.pc, KERN_SCHEDULER);
    EXPECT_TRUE(again.ram.empty());

    // A sleeper keeps the passes going until it wakes.
    park(9, 0xA0090003, regs_tagged(0x49));
    active(0x289);
    const RowResult woke = call_at(KERN_SCHEDULER, KERN_SYSTEM_STACK, regs);
    ASSERT_TRUE(woke.done());
    EXPECT_EQ(woke.regs.pc, KERN_RESUME);
    EXPECT_EQ(hm.ram16(KERN_CUR_SLOT), 9);
    EXPECT_EQ(hm.ram32(status_of(9)), 0x00090000u);

    // A count of 0 runs out after 65,536 passes, all within the one call.
    park(9, 0x80090000, regs_tagged(0x49));
    const RowResult longest = call_at(KERN_SCHEDULER, KERN_SYSTEM_STACK, regs);
    ASSERT_TRUE(longest.done());
    EXPECT_EQ(longest.regs.pc, KERN_RESUME);
    EXPECT_EQ(hm.ram32(status_of(9)), 0x00090000u);
}

// ---- interrupts and the preemption -------------------------------------------------------

TEST_F(Sched, Level3RunsTheTickOnlyWhenTheVblankWasMissed) {
    hm.put8(KERN_VBLANK_FLAG, 0xFF);
    hm.put8(KERN_LEVEL3_FLAG, 0x00);
    const uint32_t a7 = trap_frame(TASK_STACK, {}, 0x2000, 0x1B0100, 0x006C);
    const native_regs_t regs = regs_tagged(0x43);
    RowResult r = call_at(IRQ3, a7, regs);
    ASSERT_TRUE(r.done());
    EXPECT_TRUE(same_regs(r.regs, moved(regs, a7, KERN_LEVEL3_DONE)));
    EXPECT_EQ(hm.ram8(KERN_VBLANK_FLAG), 0);
    EXPECT_EQ(hm.ram8(KERN_LEVEL3_FLAG), 0xFF);
    EXPECT_TRUE(writes_only(r, {FRAME_VARS}));

    // Flag clear: the preemption, whose frame tick the program cannot run natively yet.
    r = call_at(IRQ3, a7, regs);
    EXPECT_TRUE(declined_clean(r));
}

// Without sprite RAM, or when the coin handler refuses (the coin channel's
// bit 0 reads 0 while the coin mechanism is on), the preemption declines
// whole and the interpreter runs the 68k one; otherwise the frame tick has
// every routine and the preemption runs natively.
TEST_F(Sched, PreemptionEntriesDeclineWhenTheFrameTickCannotRun) {
    struct Case {
        const char* name;
        bool sprite_ram;
        uint16_t buttons;  // the coin channel's low bits come from its high byte
        bool declines;
    };
    const Case cases[] = {
        {"no sprite RAM", false, 0xFFFF, true},
        {"the coin handler refuses", true, 0xFEFF, true},
        {"every routine runs", true, 0xFFFF, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        set_slots({.sprite_ram = k.sprite_ram});
        set_inputs(hm, 0xFF, k.buttons, 0xFFFF);
        for (uint32_t row : {IRQ1, IRQ2, IRQ3, PREEMPT}) {
            SCOPED_TRACE(hex(row));
            running(5);
            active(0x21);
            hm.put8(KERN_VBLANK_FLAG, 0);
            hm.put8(KERN_LEVEL3_FLAG, 0x5A);
            hm.put16(KERN_FRAME_COUNT, 7);
            hm.put8(RAM_COIN_MECH, 0xFF);  // coin mechanism on
            hm.put8(RAM_COIN_HELD, 0xFF);  // the coin switches were up: nothing is released
            const uint32_t a7 = trap_frame(TASK_STACK, {}, 0x2000, 0x1B0100, 0x0068);
            const RowResult r = call_at(row, a7, regs_tagged(0x44));
            if (k.declines) {
                EXPECT_TRUE(declined_clean(r));
            } else {
                EXPECT_TRUE(r.done());
                EXPECT_TRUE(r.changed(KERN_FRAME_COUNT + 1)) << "the frame tick ran";
                // Only the vblank entry marks the frame, so a level-3 interrupt after it does nothing.
                EXPECT_EQ(hm.ram8(KERN_VBLANK_FLAG), row == IRQ2 ? 0xFF : 0);
                EXPECT_EQ(hm.ram8(KERN_LEVEL3_FLAG), row == IRQ2 ? 0 : 0x5A);
            }
        }
    }
}

// Callees of the frame tick that log what they see.
struct TickLog {
    std::string calls;
    std::vector<uint32_t> a7;
    std::vector<uint32_t> ret;    // the long at A7 when called
    std::vector<uint32_t> inner;  // the long below it
    int coins_result = 0;
    bool coins_sound = false;
};
TickLog* g_tick = nullptr;

void seen(native_ctx_t* c, const char* what, uint32_t a7) {
    g_tick->calls += what;
    g_tick->a7.push_back(a7);
    g_tick->ret.push_back(rd32(c, a7));
    g_tick->inner.push_back(rd32(c, a7 - 4));
}
// The poll cannot see A7; the tick's JSR leaves it 4 bytes below the saves,
// which the log takes from the scroll upload before it.
const kern_tick_calls_t LOGGING_CALLS = {
    [](native_ctx_t* c, native_regs_t* r) {
        seen(c, "S", r->a[7]);
        r->d[0] = 0x5C5C5C5C;  // what the upload leaves reaches the later callees
    },
    [](native_ctx_t* c, const uint8_t* io) {
        seen(c, "P", g_tick->a7.back());
        g_tick->calls += char('0' + io[0x11] % 10);
    },
    [](native_ctx_t* c, native_regs_t* r) {
        seen(c, "C", r->a[7]);
        EXPECT_EQ(r->d[0], 0x5C5C5C5Cu);
        if (g_tick->coins_sound) wr8(c, SND_RING, 0x11);
        return g_tick->coins_result;
    },
    [](native_ctx_t* c, native_regs_t* r) {
        seen(c, "F", r->a[7]);
        return 0;
    },
    [](native_ctx_t* c) -> uint32_t {
        seen(c, "Q", g_tick->a7.back());
        return 0;
    },
};

class Preempt : public Sched {
protected:
    Preempt() {
        g_tick = &log;
        set_slots({.sprite_ram = true});
        io[0x11] = 7;
    }
    ~Preempt() override { g_tick = nullptr; }
    TickLog log;
    uint8_t io[32] = {};
};

TEST_F(Preempt, AnInterruptedTaskGoesOnFirstAfterTheTickOnTheSystemStack) {
    running(5);
    active(0x221);
    const native_regs_t five = regs_tagged(0x05);
    hm.put32(status_of(5), 0xC0050003);  // whatever it said, it goes on
    park(9, 0, regs_tagged(0x09));
    park(0, 0, regs_tagged(0x00));
    hm.put16(KERN_FRAME_COUNT, 0xFFFF);
    const uint32_t a7 = trap_frame(task_stack_top(5) - 0x80, {}, 0x2000, 0x1B0100, 0x0068);
    native_regs_t regs = five;
    regs.a[7] = a7;
    regs.sr = 0x2200;
    const uint32_t pc = kern_preempt(&ctx, &regs, io, &LOGGING_CALLS);
    EXPECT_EQ(pc, KERN_RESUME);
    // Slot 5's registers come back as they were, over its interrupt frame.
    native_regs_t want = five;
    want.a[7] = a7;
    want.pc = 0;
    regs.pc = 0;
    EXPECT_TRUE(same_regs(regs, want));
    EXPECT_EQ(hm.ram32(status_of(5)), 0x00050003u);
    EXPECT_EQ(hm.ram32(ctx_ptr_of(5)), a7 - 60);
    EXPECT_EQ(hm.ram16(KERN_FRAME_COUNT), 0);
    EXPECT_EQ(hm.ram8(KERN_FROM_IDLE), 0);

    // The tick ran below the system stack: its return address, the registers
    // as the preemption had them (A6 = the context cell's address), and each
    // call's return address at the next long, with the inner ones below.
    const uint32_t s = KERN_SYSTEM_STACK;
    EXPECT_EQ(hm.ram32(s - 4), 0x00225Au);
    native_regs_t saved = five;
    saved.a[6] = ctx_ptr_of(5);
    saved.a[7] = s - 4;
    EXPECT_TRUE(same_regs(context_at(s - 64), saved));
    EXPECT_EQ(log.calls, "SP7CFQ");
    const uint32_t inner = s - 64 - 4;
    EXPECT_EQ(log.a7, (std::vector<uint32_t>{inner, inner, inner, inner, inner}));
    EXPECT_EQ(log.ret, (std::vector<uint32_t>{0x001A16, 0x001A1A, 0x001A1E, 0x001A22, 0x001A26}));
    EXPECT_EQ(log.inner[0], 0x001D88u);
    EXPECT_EQ(log.inner[1], 0x001B8Cu);
}

TEST_F(Preempt, FromIdleTheTickRunsOnTheIdleStackAndTheScanStartsAtSlot0) {
    running(31);
    hm.put32(KERN_CTX_CELL, KERN_IDLE_CTX);
    hm.put8(KERN_IDLE_FLAG, 0xFF);
    active(0x18);
    park(3, 0xA0030002, regs_tagged(0x03));  // sleeps one more frame
    const native_regs_t four = regs_tagged(0x04);
    const uint32_t h4 = park(4, 0, four);
    const uint32_t a7 = trap_frame(IDLE_H + 68, {}, 0x2000, 0x1C0010, 0x0068);
    native_regs_t regs = regs_tagged(0x1D);
    regs.a[7] = a7;
    const uint32_t pc = kern_preempt(&ctx, &regs, io, &LOGGING_CALLS);
    EXPECT_EQ(pc, KERN_RESUME);
    native_regs_t want = four;
    want.a[7] = h4 + 60;
    want.pc = 0;
    regs.pc = 0;
    EXPECT_TRUE(same_regs(regs, want));
    EXPECT_EQ(hm.ram32(KERN_IDLE_CTX), IDLE_H);  // the idle context is saved where it was
    EXPECT_EQ(hm.ram8(KERN_IDLE_FLAG), 0);
    EXPECT_EQ(hm.ram8(KERN_FROM_IDLE), 0xFF);
    EXPECT_EQ(hm.ram32(status_of(3)), 0xA0030001u);
    EXPECT_EQ(hm.ram32(IDLE_H - 4), 0x00226Cu);
    EXPECT_EQ(log.a7.front(), IDLE_H - 4 - 60 - 4);
}

// Every refusal is settled before anything the runtime cannot take back:
// the coin handler's sound goes to shared sound RAM, so the palette flush's
// refusal is read before the coin handler runs.
TEST_F(Preempt, DeclinesBeforeTheFirstWriteThatCannotBeUndone) {
    struct Case {
        const char* what;
        bool sprite_ram;
        uint16_t pal_pending;
        int coins_result;
        bool drop_sound_push;
        const char* calls;
    } cases[] = {
        {"no sprite RAM", false, 2, 0, false, ""},
        {"a callee missing", true, 2, 0, true, ""},
        {"the flush would refuse", true, 3, 0, false, "SP7"},
        {"the coin handler refuses", true, 2, -1, false, "SP7C"},
        {"all run", true, 2, 0, false, "SP7CFQ"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        log = {};
        log.coins_result = k.coins_result;
        log.coins_sound = k.coins_result == 0;
        set_slots({.sprite_ram = k.sprite_ram});
        running(5);
        active(0x20);
        park(5, 0, regs_tagged(0x05));
        hm.put16(PAL_QUEUE_PENDING, k.pal_pending);
        kern_tick_calls_t calls = LOGGING_CALLS;
        if (k.drop_sound_push) calls.push_sound = nullptr;
        hm.sound.dpram[0] = 0;
        const uint32_t a7 = trap_frame(task_stack_top(5) - 0x80, {}, 0x2000, 0x1B0100, 0x0068);
        native_regs_t regs = regs_tagged(0x05);
        regs.a[7] = a7;
        const uint32_t pc = kern_preempt(&ctx, &regs, io, &calls);
        EXPECT_EQ(log.calls, k.calls);
        const bool all_ran = std::string(k.calls) == "SP7CFQ";
        EXPECT_EQ(pc != 0, all_ran);
        EXPECT_EQ(hm.sound.dpram[0], all_ran ? 0x11 : 0);
    }
    // No I/O image: nothing at all.
    native_regs_t regs = regs_tagged(0x05);
    log = {};
    EXPECT_EQ(kern_preempt(&ctx, &regs, nullptr, &LOGGING_CALLS), 0u);
    EXPECT_EQ(log.calls, "");
}

// ---- system tasks ---------------------------------------------------------------------------

TEST_F(Sched, Group11InitFreesAndClearsItsRecords) {
    for (uint32_t a = ::OBJ_FREE_BITS; a < ::OBJ_POOL; a++) hm.put8(a, 0x5A);
    for (uint32_t a = obj_record(10, 31); a <= CHK_LIST; a++) hm.put8(a, 0xA5);
    const StackCall stack;
    const RowResult r = call_row(GROUP11_INIT, stack);
    ASSERT_TRUE(returned_to_caller(hm, r, stack));
    EXPECT_EQ(hm.ram32(::OBJ_FREE_BITS + 44), 0xFFFFFFFFu);
    EXPECT_EQ(hm.ram32(::OBJ_RUN_BITS + 44), 0xFFFFFFFFu);
    EXPECT_EQ(hm.ram32(::OBJ_FREE_BITS + 40), 0x5A5A5A5Au);
    for (uint32_t a = obj_record(11, 0); a < obj_record(11, 0) + ::OBJ_GROUP_SIZE; a++) ASSERT_EQ(hm.ram8(a), 0) << hex(a);
    EXPECT_EQ(hm.ram8(obj_record(11, 0) - 1), 0xA5);
    EXPECT_EQ(hm.ram8(CHK_LIST), 0xA5);
}

// Frozen, the frame only counts the held inputs and yields (the unfrozen frame
// is run with the hit-box overlay it calls).
TEST_F(Sched, Slot15FrameThroughItsRow) {
    hm.put8(RAM_GAME_FLAGS, GAME_FLAG_FROZEN);
    hm.put8(input_channel_addr(2) + INPUT_CURRENT, 0x7E);
    hm.put8(input_channel_addr(2) + INPUT_PREVIOUS, 0x7F);
    hm.put8(input_channel_addr(3) + INPUT_CURRENT, 0x85);
    hm.put8(input_channel_addr(3) + INPUT_PREVIOUS, 0x85);
    hm.put8(RAM_INPUT_REPEAT, 9);
    hm.put8(RAM_INPUT_REPEAT + 1, 4);
    const native_regs_t regs = regs_tagged(0x45);
    const RowResult r = call_at(SLOT15_LOOP, TASK_STACK, regs);
    ASSERT_TRUE(r.done());
    native_regs_t want = moved(regs, TASK_STACK, SLOT15_YIELD);
    want.d[0] = 0xFFFFFF85;
    EXPECT_TRUE(same_regs(r.regs, want));
    EXPECT_EQ(hm.ram8(RAM_INPUT_REPEAT), 0);
    EXPECT_EQ(hm.ram8(RAM_INPUT_REPEAT + 1), 5);
    EXPECT_EQ(hm.ram32(TASK_STACK - 4), 0x00390Eu);
    EXPECT_TRUE(writes_only(r, {{RAM_INPUT_REPEAT, RAM_INPUT_REPEAT + 1}, {TASK_STACK - 4, TASK_STACK - 1}}));
}

std::string* g_slot15 = nullptr;
int slot15_step(native_ctx_t* c, native_regs_t* r, char what, int result) {
    *g_slot15 += what;
    *g_slot15 += std::to_string(rd32(c, r->a[7]) & 0xFF);
    r->d[0] += 1;
    return result;
}

TEST_F(Sched, Slot15FrameRunsItsStepsUnlessFrozen) {
    std::string calls;
    g_slot15 = &calls;
    task_slot15_calls_t steps = {
        [](native_ctx_t* c, native_regs_t* r) { return slot15_step(c, r, 'R', 0); },
        [](native_ctx_t* c, native_regs_t* r) { return slot15_step(c, r, 'H', 0); },
        [](native_ctx_t* c, native_regs_t* r) { return slot15_step(c, r, 'E', 0); },
        [](native_ctx_t* c, native_regs_t* r) { return slot15_step(c, r, 'I', 0); },
    };
    for (uint32_t i = 0; i < 10; i++) hm.put32(RAM_PF_SCROLL + 4 * i, 0x10000 * i + 0x3A);
    struct Case {
        uint8_t flags;
        char declines;  // the step that declines, if any
        const char* calls;
        uint32_t pc;
    } cases[] = {
        {0x00, 0, "R194H200E206I14", SLOT15_YIELD},
        {0x02, 0, "I14", SLOT15_YIELD},
        {0x00, 'H', "R194H200", 0},
        {0x00, 'I', "R194H200E206I14", 0},
        {0x00, 'R', "R194", 0},
        {0x00, 'E', "R194H200E206", 0},
        // A missing step is a decline before anything runs.
        {0x00, 'r', "", 0},
        {0x02, 'i', "", 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.calls);
        calls.clear();
        for (uint32_t i = 0; i < 10; i++) hm.put32(RAM_PF_SCROLL_COMMIT + 4 * i, 0);
        hm.put32(RAM_PF_SCROLL_COMMIT + 40, 0x5EA1ED);  // just past the ten longs
        hm.put8(RAM_GAME_FLAGS, k.flags);
        task_slot15_calls_t use = steps;
        if (k.declines == 'H') use.hitbox_overlay = [](native_ctx_t* c, native_regs_t* r) { return slot15_step(c, r, 'H', -1); };
        if (k.declines == 'I') use.input_repeat = [](native_ctx_t* c, native_regs_t* r) { return slot15_step(c, r, 'I', -1); };
        if (k.declines == 'R') use.pal_ramps = [](native_ctx_t* c, native_regs_t* r) { return slot15_step(c, r, 'R', -1); };
        if (k.declines == 'E') use.sprite_frame_end = [](native_ctx_t* c, native_regs_t* r) { return slot15_step(c, r, 'E', -1); };
        if (k.declines == 'r') use.pal_ramps = nullptr;
        if (k.declines == 'i') use.input_repeat = nullptr;
        native_regs_t regs = regs_tagged(0x46);
        regs.a[7] = TASK_STACK;
        EXPECT_EQ(task_slot15_frame(&ctx, &regs, &use), k.pc);
        EXPECT_EQ(calls, k.calls);
        EXPECT_EQ(regs.a[7], TASK_STACK);
        const bool stopped = k.declines == 'R' || k.declines == 'H' || k.declines == 'E' || k.declines == 'r';
        const bool copied = !stopped && !(k.flags & 2);
        for (uint32_t i = 0; i < 10; i++)
            EXPECT_EQ(hm.ram32(RAM_PF_SCROLL_COMMIT + 4 * i), copied ? 0x10000 * i + 0x3A : 0u) << i;
        EXPECT_EQ(hm.ram32(RAM_PF_SCROLL_COMMIT + 40), 0x5EA1EDu) << "only ten longs are committed";
    }
    g_slot15 = nullptr;
}

}  // namespace
