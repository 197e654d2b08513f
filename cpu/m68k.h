#pragma once
// Tessarine's 68000 / 68EC020 interpreter core.
//
// One CPU is live in the core at a time. Its whole state (registers, pending
// interrupt level, CPU type, callbacks, instruction hook) is a plain record that
// m68k_get_context / m68k_set_context copy out and in, so several CPUs can share
// the core by swapping contexts between runs.
//
// The embedding program defines the six memory callbacks below; instruction
// fetches go through them too. Addresses passed to them are 24 bits wide.
// The core is built with link-time optimisation in release builds: an
// embedder whose callbacks are built the same way gets them inlined into the
// instruction handlers (worth about a fifth of the speed on cpu_bench).

enum : unsigned {
    M68K_CPU_TYPE_68000 = 1,
    M68K_CPU_TYPE_68EC020 = 2,
};

// Answers of the interrupt-acknowledge callback besides a vector number 0-255.
constexpr int M68K_INT_ACK_AUTOVECTOR = static_cast<int>(0xFFFFFFFFu);
constexpr int M68K_INT_ACK_SPURIOUS = static_cast<int>(0xFFFFFFFEu);

typedef enum {
    M68K_REG_D0 = 0, M68K_REG_D1, M68K_REG_D2, M68K_REG_D3,
    M68K_REG_D4, M68K_REG_D5, M68K_REG_D6, M68K_REG_D7,
    M68K_REG_A0 = 8, M68K_REG_A1, M68K_REG_A2, M68K_REG_A3,
    M68K_REG_A4, M68K_REG_A5, M68K_REG_A6, M68K_REG_A7,  // A7: the active stack pointer
    M68K_REG_SP = M68K_REG_A7,
    M68K_REG_PC = 16,
    M68K_REG_SR = 17,
    M68K_REG_USP,       // user stack pointer
    M68K_REG_ISP,       // interrupt (supervisor) stack pointer
    M68K_REG_MSP,       // master stack pointer (68EC020)
    M68K_REG_VBR,
    M68K_REG_SFC,
    M68K_REG_DFC,
    M68K_REG_CACR,
    M68K_REG_CAAR,
    M68K_REG_PPC,       // address of the instruction last started
    M68K_REG_CPU_TYPE,  // read only
    M68K_REG_IRQ,       // pending interrupt level (read only; use m68k_set_irq)
    M68K_REG_STOPPED,   // 1 while halted by STOP (read only)
} m68k_register_t;

// Memory callbacks, defined by the embedding program.
unsigned m68k_read_memory_8(unsigned address);
unsigned m68k_read_memory_16(unsigned address);
unsigned m68k_read_memory_32(unsigned address);
void m68k_write_memory_8(unsigned address, unsigned value);
void m68k_write_memory_16(unsigned address, unsigned value);
void m68k_write_memory_32(unsigned address, unsigned value);

// Builds the decoder tables (once) and resets the live context's callbacks to
// their defaults: autovectored interrupts, no instruction hook. A context that
// has no CPU type yet becomes a 68000.
void m68k_init(void);
void m68k_set_cpu_type(unsigned type);
void m68k_set_int_ack_callback(int (*callback)(int level));
// Setting the hook drops any filter: it is called before every instruction.
void m68k_set_instr_hook_callback(void (*callback)(unsigned pc));
// Narrows the live context's hook to the PCs up to `limit` whose bit
// ((pc >> 1) & 7) of bits[pc >> 4] is set; null bits: every PC again. The
// bits stay the caller's and must outlive the filter.
void m68k_set_instr_hook_filter(const unsigned char* bits, unsigned limit);

// Supervisor state, interrupt mask 7, then SSP and PC from the longs at 0 and 4.
void m68k_pulse_reset(void);

// Runs at least one instruction and stops after the one that uses up the budget.
// Returns the cycles used (a CPU halted by STOP uses the whole budget).
int m68k_execute(int cycles);
int m68k_cycles_run(void);
int m68k_cycles_remaining(void);
// Adds delta to the cycles left in the running slice without changing what is
// reported as run.
void m68k_modify_timeslice(int delta);
// Ends the running slice after the current instruction.
void m68k_end_timeslice(void);
// Pending interrupt level 0-7 of the live context; taken at the next
// instruction boundary when above the mask (level 7 on its rising edge).
void m68k_set_irq(unsigned level);

unsigned m68k_context_size(void);
unsigned m68k_get_context(void* dst);
void m68k_set_context(void* src);

// context null = the live one.
unsigned m68k_get_reg(void* context, int reg);
void m68k_set_reg(int reg, unsigned value);
