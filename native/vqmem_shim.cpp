#include "native/vqmem_shim.h"

#include <cstdio>
#include <cstdlib>

#include "board/vq.h"
#include "native/vq_native_state.h"

void tq_byte_log_push(byte_log_t* log, uint32_t addr, uint8_t value) {
    if (log->n == log->cap) {
        const uint32_t cap = log->cap ? log->cap * 2 : log->first_cap;
        void* grown = cap > log->cap ? std::realloc(log->e, size_t(cap) * sizeof *log->e) : nullptr;
        if (!grown) {
            std::fputs("Tessarine: out of memory for the native runtime's write log\n", stderr);
            std::_Exit(1);
        }
        log->e = static_cast<byte_log_entry_t*>(grown);
        log->cap = cap;
    }
    log->e[log->n++] = {addr, value};
}

uint8_t tq_nb_rd8(uint32_t addr) { return vq_bus_rd8(tq_ns.G, addr); }

// I/O reads have side effects, so the bytes are read one by one in ascending order.
uint16_t tq_nb_rd16(uint32_t addr) {
    const uint32_t hi = tq_nb_rd8(addr);
    return uint16_t(hi << 8 | tq_nb_rd8(addr + 1));
}

uint32_t tq_nb_rd32(uint32_t addr) {
    const uint32_t hi = tq_nb_rd16(addr);
    return hi << 16 | tq_nb_rd16(addr + 2);
}

void tq_nb_wr8(uint32_t addr, uint8_t v) {
    if ((addr & 0xE00000) == 0) return;  // program ROM and its aliases
    const uint32_t a = addr & 0xFFFFFF;
    if (uint8_t* p = vq_ram_ptr(tq_ns.G, a)) {
        if (tq_ns.jactive) tq_byte_log_push(&tq_ns.jbuf, a, *p);
        *p = v;
        return;
    }
    if (tq_ns.jactive) tq_ns.jmmio++;
    if (tq_ns.suppress_mmio) tq_byte_log_push(&tq_ns.nmmio, a, v);
    else vq_bus_wr8(tq_ns.G, a, v);
}

// Each byte is routed on its own, so a value that straddles the ROM limit or
// a RAM / I/O boundary lands byte by byte where each belongs.
void tq_nb_wr16(uint32_t addr, uint16_t v) {
    tq_nb_wr8(addr, uint8_t(v >> 8));
    tq_nb_wr8(addr + 1, uint8_t(v));
}

void tq_nb_wr32(uint32_t addr, uint32_t v) {
    tq_nb_wr16(addr, uint16_t(v >> 16));
    tq_nb_wr16(addr + 2, uint16_t(v));
}

int tq_nb_eeprom_advance(uint32_t nanoseconds) {
    if (tq_ns.suppress_mmio) return 1;
    return int(tq_eeprom_advance(&tq_ns.G->eeprom, nanoseconds));
}

uint8_t rd8(native_ctx_t*, uint32_t addr) { return tq_nb_rd8(addr); }
uint16_t rd16(native_ctx_t*, uint32_t addr) { return tq_nb_rd16(addr); }
uint32_t rd32(native_ctx_t*, uint32_t addr) { return tq_nb_rd32(addr); }
void wr8(native_ctx_t*, uint32_t addr, uint8_t v) { tq_nb_wr8(addr, v); }
void wr16(native_ctx_t*, uint32_t addr, uint16_t v) { tq_nb_wr16(addr, v); }
void wr32(native_ctx_t*, uint32_t addr, uint32_t v) { tq_nb_wr32(addr, v); }
int vq_eeprom_advance(native_ctx_t*, uint32_t nanoseconds) { return tq_nb_eeprom_advance(nanoseconds); }
