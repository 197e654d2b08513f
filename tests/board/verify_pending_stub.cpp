// The native runtime is not linked into the board tests; this definition stands in for it
// so a test can keep a verify run pending for a number of asks. It lives outside the test
// files because those may be compiled together, each inside a namespace of its own.
#include "board/vq.h"
#include "tests/board/test_vq_support.h"

namespace vq_test {
int verify_pending_left = 0;
int verify_asks = 0;
}  // namespace vq_test

uint32_t vq_native_verify_pending() {
    vq_test::verify_asks++;
    if (vq_test::verify_pending_left == 0) return 0;
    vq_test::verify_pending_left--;
    return 1;
}
