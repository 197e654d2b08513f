#pragma once
// The memory accessors of translated code: the only way it reaches the emulated
// 68k address space. Addresses are 68k addresses, values big-endian; writes to
// the program ROM range (24-bit addresses below 0x200000) are dropped. The
// context argument is ignored; the accessors work on the machine given to
// vq_native_enable.
//
// What an access does is defined byte by byte (tq_nb_rd_bytes, tq_nb_wr_bytes):
// each byte goes through the bus's decoding on its own, in ascending address
// order, and each RAM byte written is journaled for a decline. Most accesses,
// though, lie in one page of plain memory, where decoding byte by byte cannot
// change the outcome: there the bytes are read or written in one step from the
// host page, big-endian, and a write is journaled as one record. Any access
// that touches a page without a plain-memory mapping (I/O, shared sound RAM,
// unmapped space, the ROM range for writes) or crosses a page edge takes the
// byte path. Every memory region starts and ends on a page edge, so an access
// that straddles two regions always crosses one; a page the loaded ROM covers
// only in part has no mapping, so an access over the ROM's end is a byte access.
//
// The one-step path is inline: translated routines call these everywhere.
#include <cstdint>
#include <cstring>

#include "native/vq_native.h"
#include "native/vq_native_state.h"

inline constexpr uint32_t TQ_MEM_PAGE_BITS = 13;
inline constexpr uint32_t TQ_MEM_PAGE_SIZE = 1u << TQ_MEM_PAGE_BITS;
inline constexpr uint32_t TQ_MEM_PAGES = 0x1000000 >> TQ_MEM_PAGE_BITS;

// Host bytes of each page of the 24-bit address space that is plain memory as
// a whole, or null. Program ROM and RAM pages are readable; RAM pages only are
// writable.
struct tq_mem_map_t {
    const uint8_t* rd[TQ_MEM_PAGES];
    uint8_t* wr[TQ_MEM_PAGES];
};
extern tq_mem_map_t tq_mem;

// Maps the pages of the machine's program ROM and RAM; vq_native_enable calls it.
void tq_mem_map_build(vq_machine_t* m);

// The byte path, for accesses of n = 1, 2 or 4 bytes.
uint32_t tq_nb_rd_bytes(uint32_t addr, uint32_t n);
void tq_nb_wr_bytes(uint32_t addr, uint32_t v, uint32_t n);

namespace tq_mem_detail {

// The host bytes of an N-byte access at addr when all of them lie in one
// mapped page, else null.
template <uint32_t N, class Byte> inline Byte* page_bytes(Byte* const* pages, uint32_t addr) {
    const uint32_t a = addr & 0xFFFFFF;
    const uint32_t off = a & (TQ_MEM_PAGE_SIZE - 1);
    if (off > TQ_MEM_PAGE_SIZE - N) return nullptr;
    Byte* page = pages[a >> TQ_MEM_PAGE_BITS];
    return page ? page + off : nullptr;
}

// The emulated memory holds the 68k's bytes in address order.
template <uint32_t N> inline uint32_t load_be(const uint8_t* p) {
    if constexpr (N == 1) {
        return *p;
    } else if constexpr (N == 2) {
        uint16_t v;
        std::memcpy(&v, p, 2);
        return __builtin_bswap16(v);
    } else {
        static_assert(N == 4);
        uint32_t v;
        std::memcpy(&v, p, 4);
        return __builtin_bswap32(v);
    }
}

template <uint32_t N> inline void store_be(uint8_t* p, uint32_t v) {
    if constexpr (N == 1) {
        *p = uint8_t(v);
    } else if constexpr (N == 2) {
        const uint16_t be = __builtin_bswap16(uint16_t(v));
        std::memcpy(p, &be, 2);
    } else {
        static_assert(N == 4);
        const uint32_t be = __builtin_bswap32(v);
        std::memcpy(p, &be, 4);
    }
}

template <uint32_t N> inline uint32_t rd(uint32_t addr) {
    if (const uint8_t* p = page_bytes<N>(tq_mem.rd, addr)) return load_be<N>(p);
    return tq_nb_rd_bytes(addr, N);
}

template <uint32_t N> inline void wr(uint32_t addr, uint32_t v) {
    uint8_t* p = page_bytes<N>(tq_mem.wr, addr);
    if (!p) return tq_nb_wr_bytes(addr, v, N);
    const uint32_t old = load_be<N>(p);
    store_be<N>(p, v);
    if (tq_ns.jactive) tq_ns.jbuf.push({addr & 0xFFFFFF, old, N});
}

}  // namespace tq_mem_detail

inline uint8_t tq_nb_rd8(uint32_t addr) { return uint8_t(tq_mem_detail::rd<1>(addr)); }
inline uint16_t tq_nb_rd16(uint32_t addr) { return uint16_t(tq_mem_detail::rd<2>(addr)); }
inline uint32_t tq_nb_rd32(uint32_t addr) { return tq_mem_detail::rd<4>(addr); }
inline void tq_nb_wr8(uint32_t addr, uint8_t v) { tq_mem_detail::wr<1>(addr, v); }
inline void tq_nb_wr16(uint32_t addr, uint16_t v) { tq_mem_detail::wr<2>(addr, v); }
inline void tq_nb_wr32(uint32_t addr, uint32_t v) { tq_mem_detail::wr<4>(addr, v); }
int tq_nb_eeprom_advance(uint32_t nanoseconds);

inline uint8_t rd8(native_ctx_t*, uint32_t addr) { return tq_nb_rd8(addr); }
inline uint16_t rd16(native_ctx_t*, uint32_t addr) { return tq_nb_rd16(addr); }
inline uint32_t rd32(native_ctx_t*, uint32_t addr) { return tq_nb_rd32(addr); }
inline void wr8(native_ctx_t*, uint32_t addr, uint8_t v) { tq_nb_wr8(addr, v); }
inline void wr16(native_ctx_t*, uint32_t addr, uint16_t v) { tq_nb_wr16(addr, v); }
inline void wr32(native_ctx_t*, uint32_t addr, uint32_t v) { tq_nb_wr32(addr, v); }

// The 68k's signed views of a byte and a word (the low bits of any value), the
// same read from memory, and add.w to memory. The word add keeps the low 16
// bits of the sum, so a delta of any width or sign moves the word alike; the
// sum is taken unsigned so that no delta overflows.
inline int8_t s8(uint32_t v) { return int8_t(uint8_t(v)); }
inline int16_t s16(uint32_t v) { return int16_t(uint16_t(v)); }
inline int8_t s8at(native_ctx_t* c, uint32_t at) { return int8_t(rd8(c, at)); }
inline int16_t s16at(native_ctx_t* c, uint32_t at) { return int16_t(rd16(c, at)); }
// ext.l and extb.l: the low word, or the low byte, sign-extended to a long.
inline uint32_t ext_l(uint32_t v) { return uint32_t(int32_t(int16_t(uint16_t(v)))); }
inline uint32_t extb_l(uint32_t v) { return uint32_t(int32_t(int8_t(uint8_t(v)))); }
// swap: the two words of a long exchanged.
inline uint32_t swap_halves(uint32_t v) { return v << 16 | v >> 16; }
// The magnitude of the low word, as neg.w after a negative test leaves it:
// 0x8000 stays 0x8000, which reads -32768 signed and 32768 unsigned.
inline int16_t abs16(int32_t v) {
    const int16_t w = int16_t(v);
    return int16_t(w < 0 ? -w : w);
}
inline void add_word(native_ctx_t* c, uint32_t at, int32_t d) {
    wr16(c, at, uint16_t(rd16(c, at) + uint32_t(d)));
}
// A countdown: the word at `at` less 1, then the test its routine makes. The
// tests part where the word was 0x8000: its new value 0x7FFF is above 0, though
// the old one was below 1.
// The new value is 0 or below, signed (the usual test).
inline bool Timer_Expired(native_ctx_t* c, uint32_t at) {
    const uint16_t t = uint16_t(rd16(c, at) - 1);
    wr16(c, at, t);
    return int16_t(t) <= 0;
}
// The old value, signed, was at most 1: ends at 0x8000 too.
inline bool Timer_WasAtMostOne(native_ctx_t* c, uint32_t at) {
    const int16_t before = int16_t(rd16(c, at));
    wr16(c, at, uint16_t(before - 1));
    return before <= 1;
}
// The new value is 0 exactly: a count of 0 runs on through 0xFFFF.
inline bool Timer_ReachedZero(native_ctx_t* c, uint32_t at) {
    const uint16_t t = uint16_t(rd16(c, at) - 1);
    wr16(c, at, t);
    return t == 0;
}
// The new value is below 0, signed: a count of n runs n + 1 times.
inline bool Timer_WentNegative(native_ctx_t* c, uint32_t at) {
    const uint16_t t = uint16_t(rd16(c, at) - 1);
    wr16(c, at, t);
    return int16_t(t) < 0;
}
// The old value, unsigned, was above 1 (a branch on "higher" after the
// subtraction): 0 and 1 end the count, 0x8000 runs on.
inline bool Timer_WasAboveOneUnsigned(native_ctx_t* c, uint32_t at) {
    const uint16_t before = rd16(c, at);
    wr16(c, at, uint16_t(before - 1));
    return before > 1;
}
// The same tests on counters the game keeps in a byte.
inline bool Timer8_Expired(native_ctx_t* c, uint32_t at) {
    const uint8_t t = uint8_t(rd8(c, at) - 1);
    wr8(c, at, t);
    return int8_t(t) <= 0;
}
inline bool Timer8_ReachedZero(native_ctx_t* c, uint32_t at) {
    const uint8_t t = uint8_t(rd8(c, at) - 1);
    wr8(c, at, t);
    return t == 0;
}
// add.l and sub.l to memory, modulo 2^32 like the 68k's.
inline void add_long(native_ctx_t* c, uint32_t at, uint32_t d) { wr32(c, at, rd32(c, at) + d); }
inline void sub_long(native_ctx_t* c, uint32_t at, uint32_t d) { wr32(c, at, rd32(c, at) - d); }
// or and and-not of a byte or a word in memory: the bits given are set or cleared,
// the others kept.
inline void set_bits(native_ctx_t* c, uint32_t at, uint8_t bits) { wr8(c, at, uint8_t(rd8(c, at) | bits)); }
inline void clear_bits(native_ctx_t* c, uint32_t at, uint8_t bits) { wr8(c, at, uint8_t(rd8(c, at) & ~bits)); }
inline void set_bits16(native_ctx_t* c, uint32_t at, uint16_t bits) { wr16(c, at, uint16_t(rd16(c, at) | bits)); }
inline void clear_bits16(native_ctx_t* c, uint32_t at, uint16_t bits) {
    wr16(c, at, uint16_t(rd16(c, at) & ~bits));
}
// Lets EEPROM time pass; returns the busy time left (1 while I/O is held back).
int vq_eeprom_advance(native_ctx_t* ctx, uint32_t nanoseconds);
// Whether this native call's I/O writes are held back (a verified run): a
// device driven through the ports, such as the EEPROM, cannot answer then.
inline bool vq_native_io_held(native_ctx_t*) { return tq_ns.suppress_mmio != 0; }
