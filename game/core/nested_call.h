#pragma once
// A translated routine calling another register-form routine as the 68k code
// does: the arguments pushed, then JSR. The callee's return address is not
// reproduced. The registers come back as the callee leaves them, A7 as before.
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "native/tq_wrappers.h"

// Argument bytes as pushed, lowest address first.
inline std::vector<uint8_t> nested_long_args(std::initializer_list<uint32_t> longs) {
    std::vector<uint8_t> out;
    for (uint32_t v : longs)
        for (int s = 24; s >= 0; s -= 8) out.push_back(uint8_t(v >> s));
    return out;
}

inline int nested_call(native_ctx_t* c, native_regs_t* r, native_reg_fn fn, const std::vector<uint8_t>& args = {}) {
    const uint32_t a7 = r->a[7];
    const uint32_t at = a7 - uint32_t(args.size());
    for (uint32_t i = 0; i < args.size(); i++) wr8(c, at + i, args[i]);
    r->a[7] = at - 4;
    const int result = fn(c, r);
    r->a[7] = a7;
    return result;
}
