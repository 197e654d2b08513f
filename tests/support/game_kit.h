#pragma once
// The kit translated game routines are tested with. There is no ROM: a test
// builds the memory a routine reads (ROM tables, RAM records, I/O inputs),
// calls the routine's real table row once through the runtime's hook, and
// checks everything the call left: registers, A7 and the caller's stack,
// every RAM byte that changed, the I/O writes in order, the messages added to
// the sound ring and the bytes sent on the serial sound line. The
// interpreter never runs fixture bytes, except in a twin run, where a test
// that has the 68k code of a row runs it against the native call.
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/core/hw.h"
#include "game/core/sound_cmd.h"
#include "native/tq_native_table.h"
#include "native/vq_native.h"
#include "tests/support/hand_machine.h"

namespace tq_test {

inline constexpr uint32_t STACK_TOP = 0x41F000;       // A7 before a caller pushes anything
inline constexpr uint32_t CALLER_RETURN = 0x000F00;   // the return address a caller pushes

struct MmioWrite {
    uint32_t addr;
    uint8_t value;
    bool operator==(const MmioWrite&) const = default;
};

struct RamChange {
    uint32_t addr;
    uint8_t before;
    uint8_t after;
    bool operator==(const RamChange&) const = default;
};

// Addresses lo to hi, both included.
struct AddrRange {
    uint32_t lo;
    uint32_t hi;
};

enum class RowOutcome { done, declined, not_run };

// What one call left behind.
struct RowResult {
    RowOutcome outcome = RowOutcome::not_run;
    native_regs_t regs{};  // the CPU's registers after the call; pc is where the core goes on
    std::vector<RamChange> ram;  // every RAM-backed byte that changed, by address
    std::vector<MmioWrite> mmio;  // I/O byte writes, in order
    std::vector<std::vector<uint8_t>> sound_msgs;  // messages added to the sound ring, length byte first
    std::vector<uint8_t> serial_bits;  // bits clocked out on the serial line
    std::vector<uint8_t> serial;       // bytes of the complete frames among them
    uint32_t serial_framing_errors = 0;

    bool done() const { return outcome == RowOutcome::done; }
    bool declined() const { return outcome == RowOutcome::declined; }
    // Whether the RAM byte at a changed.
    bool changed(uint32_t a) const;
    // The I/O writes to one address, in order.
    std::vector<uint8_t> mmio_at(uint32_t a) const;
};

// A 68k caller's stack: arguments as the caller pushes them and the return
// address JSR pushes. Arguments are given in address order, the first one at
// entry A7 + 4.
struct StackCall {
    uint32_t top = STACK_TOP;
    uint32_t return_address = CALLER_RETURN;
    std::vector<uint8_t> args;

    StackCall& word(uint16_t v);
    StackCall& dword(uint32_t v);
    // move.b to -(A7): a word slot whose first (lower) byte is the value.
    StackCall& byte(uint8_t v);

    uint32_t entry_a7() const { return top - uint32_t(args.size()) - 4; }
    // Writes the return address and the arguments into RAM.
    void place(const HandMachine& hm) const;
};

// Registers a row is entered with unless a test says otherwise: every value
// distinct and none an address the routine could mean, so a register that is
// used unset or left changed shows. A5 holds the game's global base.
native_regs_t entry_regs();

// The entry registers as a routine that changed none of them leaves them when
// it returns like RTS to the caller of `stack`: A7 above the return address
// and PC at it. Tests set on top what the routine changes.
native_regs_t returned_regs(const StackCall& stack, native_regs_t entry = entry_regs());

// The ctx slots of a test: which parts of the machine translated code may
// touch. The program's context has dpram and eeprom set.
struct CtxSlots {
    bool dpram = true;
    bool sprite_ram = false;
    bool video_ram = false;
    bool eeprom = true;
};

// Sends of the serial sound line decoded from the port writes: a rising clock
// (bit 1) samples the data bit (bit 0); an idle line waits for a start bit 0,
// then 8 data bits, least significant first, and a stop bit 1.
void decode_serial(const std::vector<MmioWrite>& writes, RowResult* out);
// Messages between the ring's write index before and after a call.
std::vector<std::vector<uint8_t>> sound_ring_messages(const uint8_t* dpram_before, const uint8_t* dpram_after);

// The two runs of one call: natively and on the interpreter.
struct TwinResult {
    RowResult native;
    RowResult interp;
    std::vector<uint8_t> native_ram;  // whole RAM snapshots after each run
    std::vector<uint8_t> interp_ram;
    bool interp_returned = false;     // the interpreter reached the caller's return
    uint32_t entry_a7 = 0;            // A7 at the call, the return address on top
    native_regs_t entry{};            // the registers both runs were entered with
    std::vector<uint8_t> args;        // the caller's arguments, from entry A7 + 4 up
};

// A test on a machine without a ROM set: zeroed ROM and RAM, the native
// runtime enabled over the program's table, no profile, and the runtime put
// back as it was after every test.
class GameTest : public testing::Test {
protected:
    GameTest();
    ~GameTest() override;

    HandMachine hm;
    native_ctx_t ctx{};
    // Called after each I/O write is recorded, while a call runs: a seam
    // through which a test changes a device between two writes of a routine.
    std::function<void(uint32_t addr, uint8_t value)> mmio_seam;

    // Enables the runtime again over the given table (null: the program's own)
    // with the given rows filtered out.
    void enable(const tq_native_table_t* table = nullptr, std::vector<uint32_t> skip = {});
    void set_slots(const CtxSlots& slots);

    // One call of the row at addr through the hook, with these registers
    // (pc and the row's address are the same; sr as given).
    RowResult call_row(uint32_t addr, native_regs_t regs);
    // The same with a caller's stack: it is placed, and A7 is its entry A7.
    RowResult call_row(uint32_t addr, const StackCall& stack, native_regs_t regs = entry_regs());
    // An object state row with A0 = obj from a plain JSR; a completed call
    // is checked to have returned to its caller and, with RegsAfter::kept
    // (a state that is not a register form), to have left every register as
    // it was; with RegsAfter::scratch, every register but D0, D1 and A1,
    // which a register-form routine may leave as it likes. `in` gives the
    // other entry registers.
    enum class RegsAfter { any, kept, scratch };
    RowResult call_obj_row(uint32_t addr, uint32_t obj, RegsAfter regs_after = RegsAfter::any,
                           native_regs_t in = entry_regs());
    // The registers such a call returns with when the row changes none: the
    // entry registers with A0 = obj, as the caller's return leaves them.
    static native_regs_t obj_row_returned_regs(uint32_t obj);

    // Runs translated code directly (a plain function a row calls) and
    // reports what it left as a call does; the registers are the CPU's.
    RowResult capture(const std::function<void()>& body);

    // Twin run: the call natively, then from the same state with the row
    // filtered out on the interpreter, which runs `code` placed at the row's
    // address until the caller's return. The machine keeps the interpreted
    // state; the runtime is enabled over the program's table again.
    TwinResult twin(uint32_t addr, const std::vector<uint8_t>& code, const StackCall& stack,
              native_regs_t regs = entry_regs());

private:
    uint8_t slot_bytes_[4] = {};
    const tq_native_table_t* table_ = nullptr;
    RowResult observe(const std::function<RowOutcome()>& body);
    RowResult finish(RowOutcome outcome, const std::vector<uint8_t>& before, const uint8_t* dpram_before,
                     std::vector<MmioWrite> mmio);
};

// ---- checks ---------------------------------------------------------------------

// D0-D7, A0-A7 and PC equal, naming each register that differs.
testing::AssertionResult same_regs(const native_regs_t& got, const native_regs_t& want);
// Every changed RAM byte lies in one of the ranges.
testing::AssertionResult writes_only(const RowResult& r, std::initializer_list<AddrRange> ranges);
// Declined with RAM as it was and no I/O write.
testing::AssertionResult declined_clean(const RowResult& r);
// A routine that returned like RTS to the caller of `stack`: continues at the
// return address with A7 above it, and the arguments are still in place.
testing::AssertionResult returned_to_caller(const HandMachine& hm, const RowResult& r, const StackCall& stack);
// The n bytes just below the caller's entry A7 (inner return addresses, register saves).
std::vector<uint8_t> below_entry_a7(const HandMachine& hm, const StackCall& stack, uint32_t n);
// Both runs of a twin left the same registers, the same RAM (the stack below
// A7 included) and the same I/O writes. A hand-written 68k twin that saves
// registers on the stack leaves them below the entry A7, where the native
// routine writes nothing: `left_out_below_a7` bytes there are not compared.
// When the native run declined it says what the wrapper was given (registers
// and arguments) and which I/O writes, the only effects a decline keeps, it
// had made by then.
testing::AssertionResult twins_agree(const TwinResult& t, uint32_t left_out_below_a7 = 0);

std::string hex(uint32_t v);

}  // namespace tq_test
