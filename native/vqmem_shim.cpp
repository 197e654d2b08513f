#include "native/vqmem_shim.h"

#include <cstdio>
#include <cstdlib>

#include "board/vq.h"
#include "native/vq_native_state.h"

tq_mem_map_t tq_mem;

template <class Entry> void tq_log_t<Entry>::grow_and_push(Entry x) {
    const uint32_t bigger = cap ? cap * 2 : first_cap;
    void* grown = bigger > cap ? std::realloc(e, size_t(bigger) * sizeof *e) : nullptr;
    if (!grown) {
        std::fputs("Tessarine: out of memory for the native runtime's write log\n", stderr);
        std::_Exit(1);
    }
    e = static_cast<Entry*>(grown);
    cap = bigger;
    e[n++] = x;
}
template struct tq_log_t<byte_log_entry_t>;
template struct tq_log_t<undo_entry_t>;

namespace {

// Bits 21-23 clear: program ROM and its aliases, which translated code cannot write.
bool rom_range(uint32_t addr) { return (addr & 0xE00000) == 0; }

// The host bytes of the page at `base` when every byte of it is memory of one
// region, laid out in address order; a page part-covered by the loaded ROM is not.
uint8_t* plain_page(vq_machine_t* m, uint32_t base) {
    uint8_t* first = vq_ram_ptr(m, base);
    uint8_t* last = vq_ram_ptr(m, base + TQ_MEM_PAGE_SIZE - 1);
    return first && last == first + (TQ_MEM_PAGE_SIZE - 1) ? first : nullptr;
}

void wr_byte(uint32_t addr, uint8_t v) {
    if (rom_range(addr)) return;
    const uint32_t a = addr & 0xFFFFFF;
    if (uint8_t* p = vq_ram_ptr(tq_ns.G, a)) {
        if (tq_ns.jactive) tq_ns.jbuf.push({a, *p, 1});
        *p = v;
        return;
    }
    if (tq_ns.jactive) tq_ns.jmmio++;
    if (tq_ns.suppress_mmio) tq_ns.nmmio.push({a, v});
    else vq_bus_wr8(tq_ns.G, a, v);
}

}  // namespace

void tq_mem_map_build(vq_machine_t* m) {
    for (uint32_t page = 0; page < TQ_MEM_PAGES; page++) {
        const uint32_t base = page << TQ_MEM_PAGE_BITS;
        uint8_t* p = plain_page(m, base);
        tq_mem.rd[page] = p;
        tq_mem.wr[page] = rom_range(base) ? nullptr : p;
    }
}

// I/O reads have side effects, so the bytes are read one by one in ascending
// order; each address is passed on as given, the bus takes its low 24 bits.
uint32_t tq_nb_rd_bytes(uint32_t addr, uint32_t n) {
    uint32_t v = 0;
    for (uint32_t i = 0; i < n; i++) v = v << 8 | vq_bus_rd8(tq_ns.G, addr + i);
    return v;
}

// Each byte is tested, masked and routed on its own, so a value that straddles
// the ROM limit or a RAM / I/O boundary lands byte by byte where each belongs.
void tq_nb_wr_bytes(uint32_t addr, uint32_t v, uint32_t n) {
    for (uint32_t i = 0; i < n; i++) wr_byte(addr + i, uint8_t(v >> 8 * (n - 1 - i)));
}

int tq_nb_eeprom_advance(uint32_t nanoseconds) {
    if (tq_ns.suppress_mmio) return 1;
    return int(tq_eeprom_advance(&tq_ns.G->eeprom, nanoseconds));
}

int vq_eeprom_advance(native_ctx_t*, uint32_t nanoseconds) { return tq_nb_eeprom_advance(nanoseconds); }
