// Two tiny register routines of the swarm code's stretch: the rank-scaled
// formation size the enemy type dispatcher also reads, and an empty
// subroutine.
#include "game/enemies/stage_enemies_1/swarm_launchers.h"
#include "game/objects/obj_0CC11C.h"
#include "native/tq_wrappers.h"

int Fn_0D0C7A(native_ctx_t* c, native_regs_t* r) {
    tq_set_low_word(&r->d[0], Disp_RankCount(c));
    return 0;
}

int Fn_0D4FF6(native_ctx_t*, native_regs_t* r) {
    r->a[7] += 4;
    return 0;
}
