// The 68EC020's additions to the 68000 set, and its full extension-word addressing.
#include "cpu/m68k_cpu.h"

namespace m68k {

// Full-format extension word: optional base and index suppression, base and
// outer displacements, and memory indirection before or after indexing.
uint32_t ea_full_extension(uint32_t base, uint32_t ext) {
    auto disp = [](uint32_t size) -> uint32_t {
        switch (size & 3) {
        case 2: return uint32_t(int32_t(int16_t(fetch16())));
        case 3: return fetch32();
        default: return 0;  // null (or reserved) displacement
        }
    };
    if (ext & 0x80) base = 0;
    uint32_t index = (ext & 0x40) ? 0 : ext_index<M020>(ext);
    base += disp(ext >> 4);
    uint32_t iis = ext & 7;
    if (iis == 0) return base + index;
    bool post = (iis & 4) && !(ext & 0x40);
    uint32_t pointer = rd32(post ? base : base + index);
    return pointer + (post ? index : 0) + disp(iis);
}

void build_020(const Table& t) { (void)t; }

}  // namespace m68k
