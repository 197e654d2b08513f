/*
 * Turns records built by a test into bytes in the machine's RAM and reads them back. Writers keep
 * linked state in step: an object with its group's free bit, a collision list with its end
 * pointer, a task's saved context with its pointer, active bit and status. Nothing is cached here,
 * so a reader called after a routine sees what that routine left.
 */
#include "tests/support/game_records.h"

#include "board/vq.h"
#include "native/tq_game_ram.h"

namespace tq_test {

namespace {

// Record j of a group owns bit 31 - j of the group's free long.
uint32_t free_bit(uint32_t slot) { return 0x80000000u >> slot; }

}  // namespace

void pool_all_free(const HandMachine& hm) {
    for (uint32_t g = 0; g < OBJ_GROUPS; g++) hm.put32(OBJ_FREE_BITS + 4 * g, 0xFFFFFFFF);
}

void fill_group(const HandMachine& hm, uint32_t group) { hm.put32(OBJ_FREE_BITS + 4 * group, 0); }

bool obj_is_free(const HandMachine& hm, uint32_t group, uint32_t slot) {
    return (hm.ram32(OBJ_FREE_BITS + 4 * group) & free_bit(slot)) != 0;
}

// Only this slot's bit changes, so the group's other 31 records keep their state; slot 3 has mask
// 0x10000000. The slot must be 0 to 31, as a larger shift is undefined.
void obj_set_free(const HandMachine& hm, uint32_t group, uint32_t slot, bool free) {
    const uint32_t a = OBJ_FREE_BITS + 4 * group;
    const uint32_t bits = hm.ram32(a);
    hm.put32(a, free ? bits | free_bit(slot) : bits & ~free_bit(slot));
}

// The record is taken by value, so the group and slot set here do not reach the caller's copy.
uint32_t put_obj(const HandMachine& hm, uint32_t group, uint32_t slot, GameObj obj) {
    const uint32_t addr = obj_addr(group, slot);
    obj.group(uint8_t(group)).slot(uint8_t(slot)).write(hm, addr);
    obj_set_free(hm, group, slot, false);
    return addr;
}

uint32_t put_player(const HandMachine& hm, uint32_t n, const PlayerRec& rec) {
    rec.write(hm, PLAYER_RECS[n]);
    return PLAYER_RECS[n];
}

// An empty list leaves the end pointer equal to the start, which coll_list reads back as no
// entries.
void put_coll_list(const HandMachine& hm, const CollList& list, const std::vector<uint32_t>& objs) {
    for (size_t i = 0; i < objs.size(); i++) hm.put32(list.start + 4 * uint32_t(i), objs[i]);
    hm.put32(list.end_ptr, list.start + 4 * uint32_t(objs.size()));
}

std::vector<uint32_t> coll_list(const HandMachine& hm, const CollList& list) {
    std::vector<uint32_t> out;
    const uint32_t end = hm.ram32(list.end_ptr);
    // The capacity test ends the loop even when a routine left the end pointer far too high.
    for (uint32_t a = list.start; a < end && out.size() < list.capacity; a += 4) out.push_back(hm.ram32(a));
    return out;
}

uint32_t put_task(HandMachine& hm, uint32_t slot, const TaskSpec& task) {
    const uint32_t top = task.stack_top ? task.stack_top : task_stack_top(slot);
    hm.poke_rom32(KERN_STACK_TOPS + 4 * slot, top);
    // With no stack top given, slot 2 has its top at 0x4036B4 and its context 68 bytes lower, at
    // 0x403670.
    const uint32_t ctx = top - TASK_CONTEXT_BYTES;
    for (uint32_t i = 0; i < 8; i++) hm.put32(ctx + 4 * i, task.regs.d[i]);
    for (uint32_t i = 0; i < 7; i++) hm.put32(ctx + 32 + 4 * i, task.regs.a[i]);
    hm.put16(ctx + 60, task.sr);
    hm.put32(ctx + 62, task.pc);
    hm.put16(ctx + 66, task.format_vector);
    hm.put32(KERN_TASK_CTX + 4 * slot, ctx);
    // Task bits count up from bit 0, unlike the pool's free bits, and the OR keeps other tasks
    // active.
    hm.put32(KERN_ACTIVE, hm.ram32(KERN_ACTIVE) | 1u << slot);
    hm.put32(KERN_STATUS + 4 * slot, task.status);
    return ctx;
}

TaskSpec task_context(const HandMachine& hm, uint32_t slot) {
    TaskSpec t;
    const uint32_t ctx = hm.ram32(KERN_TASK_CTX + 4 * slot);
    for (uint32_t i = 0; i < 8; i++) t.regs.d[i] = hm.ram32(ctx + 4 * i);
    for (uint32_t i = 0; i < 7; i++) t.regs.a[i] = hm.ram32(ctx + 32 + 4 * i);
    // A7 has no place in the context: it is the address just past it, where the stack pointer
    // stands once all 68 bytes are popped.
    t.regs.a[7] = ctx + TASK_CONTEXT_BYTES;
    t.sr = hm.ram16(ctx + 60);
    t.pc = hm.ram32(ctx + 62);
    t.format_vector = hm.ram16(ctx + 66);
    t.status = hm.ram32(KERN_STATUS + 4 * slot);
    t.stack_top = ctx + TASK_CONTEXT_BYTES;
    return t;
}

void set_inputs(const HandMachine& hm, uint8_t system, uint16_t in0, uint16_t in1) {
    hm.m->system_in = system;
    hm.m->in0 = in0;
    hm.m->in1 = in1;
}

IoImage io_image(const HandMachine& hm) {
    IoImage io{};
    for (uint32_t i = 0; i < io.size(); i++) io[i] = vq_bus_rd8(hm.m.get(), HW_IO_PORTS + i);
    return io;
}

}  // namespace tq_test
