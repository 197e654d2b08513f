#pragma once
// A 68k subroutine call made from translated code: while the callee runs, its return
// address sits below A7 where the game's JSR leaves it (some callees store under it),
// and A7 is back when the call is over.
#include <cstdint>

#include "native/vq_native.h"
#include "native/vqmem_shim.h"

struct ReturnFrame {
    native_regs_t* r;
    ReturnFrame(native_ctx_t* c, native_regs_t* regs, uint32_t ret) : r(regs) {
        r->a[7] -= 4;
        wr32(c, r->a[7], ret);
    }
    ~ReturnFrame() { r->a[7] += 4; }
    ReturnFrame(const ReturnFrame&) = delete;
    ReturnFrame& operator=(const ReturnFrame&) = delete;
};
