#include "tests/support/segment_scenario.h"

#include "board/vq.h"
#include "cpu/m68k.h"
#include "game/core/kernel.h"

namespace tq_test {

namespace {

constexpr uint16_t OP_RTE = 0x4E73;
constexpr uint16_t OP_TRAP_SLEEP = 0x4E44;  // TRAP #4
constexpr uint16_t OP_TRAP_YIELD = 0x4E45;  // TRAP #5
constexpr uint16_t OP_POP_LONG = 0x588F;    // ADDQ.L #4,A7
constexpr uint16_t OP_TRAP_END = 0x4E43;    // TRAP #3
constexpr uint16_t OP_STOP = 0x4E72;
constexpr uint16_t OP_BRA_BACK_4 = 0x60FC, OP_BRA_BACK_6 = 0x60FA;

constexpr uint32_t IDLE_LOOP = 0x1C0000;
constexpr uint32_t IDLE_STACK = 0x41E000;
constexpr uint16_t SR_TASK = 0x2000;
constexpr uint32_t VECTORS = 256;

// Vectors 25-31 (interrupt levels 1-7) and 33-44 (TRAPs 1-12): the kernel's entries.
constexpr uint32_t LEVEL_VECTORS[] = {0x001A66, 0x001A34, 0x001A54, 0x000400, 0x001A6C, 0x000400, 0x000400};
constexpr uint32_t TRAP_VECTORS[] = {0x001E76, 0x001E0E, 0x001E48, 0x001F30, 0x001F78, 0x001FE8,
                                     0x001FAC, 0x00205C, 0x0020C8, 0x002156, 0x0021BE, 0x00220E};
// Where the kernel's rows hand the CPU back to 68k code that only returns
// from the exception.
constexpr uint32_t RTE_POINTS[] = {0x000400, KERN_LEVEL3_DONE, KERN_KILL_DONE, KERN_END_SLOT0,
                                   KERN_CREATE_DONE, 0x002044, KERN_RESUME, KERN_IDLE_CODE};

}  // namespace

SegmentScenario::SegmentScenario() {
    set_slots({.dpram = true, .sprite_ram = true, .video_ram = true, .eeprom = true});
    for (uint32_t v = 2; v < VECTORS; v++) hm.poke_rom32(4 * v, 0x000400);
    hm.poke_rom32(0, IDLE_STACK);
    hm.poke_rom32(4, IDLE_LOOP);
    for (uint32_t i = 0; i < std::size(LEVEL_VECTORS); i++) hm.poke_rom32(4 * (25 + i), LEVEL_VECTORS[i]);
    for (uint32_t i = 0; i < std::size(TRAP_VECTORS); i++) hm.poke_rom32(4 * (33 + i), TRAP_VECTORS[i]);
    for (uint32_t a : RTE_POINTS) hm.poke_rom16(a, OP_RTE);
    // A row that hands the CPU a new PC leaves its first instruction to the
    // interpreter; a task body that returns into the end-of-task entry gets
    // there through the entry's own TRAP.
    hm.poke_rom16(KERN_TRAP_END, OP_TRAP_END);
    for (uint32_t n = 0; n < TASK_SLOTS; n++) hm.poke_rom32(KERN_STACK_TOPS + 4 * n, task_stack_top(n));
    hm.poke_rom16(IDLE_LOOP, OP_STOP);
    hm.poke_rom16(IDLE_LOOP + 2, SR_TASK);
    hm.poke_rom16(IDLE_LOOP + 4, OP_BRA_BACK_6);
}

void SegmentScenario::sleep_at(uint32_t pc) {
    hm.poke_rom16(pc, OP_TRAP_SLEEP);
    hm.poke_rom16(pc + 2, OP_POP_LONG);
}

void SegmentScenario::yield_at(uint32_t pc) { hm.poke_rom16(pc, OP_TRAP_YIELD); }

void SegmentScenario::sleeps_at(std::initializer_list<uint32_t> pcs) {
    for (uint32_t pc : pcs) sleep_at(pc);
}

void SegmentScenario::yields_at(std::initializer_list<uint32_t> pcs) {
    for (uint32_t pc : pcs) yield_at(pc);
}

void SegmentScenario::stand_in_task(uint32_t start) {
    hm.poke_rom16(start, OP_TRAP_YIELD);
    hm.poke_rom16(start + 2, OP_BRA_BACK_4);
    stand_ins_.push_back(start);
}

void SegmentScenario::start_task(uint32_t slot, uint32_t pc) {
    // The frame of the kernel's create service: the registers with D0 = the
    // slot, the exception frame the first resume returns through, and the
    // end-of-task address a body that returns lands in.
    const uint32_t top = task_stack_top(slot);
    hm.put32(top - 4, 0);
    hm.put32(top - 8, KERN_TRAP_END);
    hm.put16(top - 10, 0);
    hm.put32(top - 14, pc);
    hm.put16(top - 16, SR_TASK);
    const uint32_t ctx = top - 76;
    for (uint32_t i = 0; i < 15; i++) hm.put32(ctx + 4 * i, i == 0 ? slot : 0);
    hm.put32(KERN_TASK_CTX + 4 * slot, ctx);
    hm.put32(KERN_ACTIVE, hm.ram32(KERN_ACTIVE) | 1u << slot);
    hm.put32(KERN_STATUS + 4 * slot, 0);
    hm.put16(KERN_EVENTS + 2 * slot, 0xFFFF);
}

std::vector<ScenarioFrame> SegmentScenario::run(uint32_t frames, const std::function<void(uint32_t)>& before) {
    if (!started_) {
        started_ = true;
        enable(nullptr, stand_ins_);
        // The processor idles until the first vertical blank.
        hm.put8(KERN_IDLE_FLAG, 0xFF);
        hm.put32(KERN_CTX_CELL, KERN_IDLE_CTX);
        m68k_set_reg(M68K_REG_SR, SR_TASK);
        m68k_set_reg(M68K_REG_A7, IDLE_STACK);
        m68k_set_reg(M68K_REG_PC, IDLE_LOOP);
    }
    std::vector<ScenarioFrame> out;
    out.reserve(frames);
    for (uint32_t f = 0; f < frames; f++, frame_++) {
        if (before) before(frame_);
        native_stats_t s0, s1;
        vq_native_stats(&s0);
        vq_run_frame(hm.m.get());
        vq_native_stats(&s1);
        calls_ += s1.calls - s0.calls;
        declines_ += s1.bailouts - s0.bailouts;
        ScenarioFrame rec;
        rec.active = hm.ram32(KERN_ACTIVE);
        for (uint32_t n = 0; n < TASK_SLOTS; n++)
            if (rec.active & 1u << n) rec.resume[n] = hm.ram32(hm.ram32(KERN_TASK_CTX + 4 * n) + 62);
        out.push_back(rec);
    }
    return out;
}

bool SegmentScenario::run_until(uint32_t slot, uint32_t pc, uint32_t max_frames, std::vector<ScenarioFrame>* into,
                                const std::function<void(uint32_t)>& before) {
    for (uint32_t f = 0; f < max_frames; f++) {
        const ScenarioFrame rec = run(1, before).front();
        into->push_back(rec);
        if ((rec.active & 1u << slot) && rec.resume[slot] == pc) return true;
    }
    return false;
}

uint32_t frames_at(const std::vector<ScenarioFrame>& frames, uint32_t slot, uint32_t pc) {
    uint32_t n = 0;
    for (const ScenarioFrame& f : frames) n += (f.active & 1u << slot) && f.resume[slot] == pc;
    return n;
}

int32_t first_frame_at(const std::vector<ScenarioFrame>& frames, uint32_t slot, uint32_t pc, uint32_t from) {
    for (uint32_t i = from; i < frames.size(); i++)
        if ((frames[i].active & 1u << slot) && frames[i].resume[slot] == pc) return int32_t(i);
    return -1;
}

}  // namespace tq_test
