// Leaves of the collision and player code: bomb power and the trail-buffer reset.
#include "game/core/collision.h"
#include "game/core/leaf.h"
#include "game/core/ram.h"
#include "game/core/rng.h"
#include "native/vqmem_shim.h"

namespace {
constexpr uint32_t PLAYER_INDEX = 34;          // word of a ship record
}  // namespace

// D0 amount, D1 ship record.
void Leaf_0C660A(native_ctx_t* c, native_regs_t* r) {
    const int16_t index = s16at(c, r->d[1] + PLAYER_INDEX);
    const uint32_t power = COLL_BOMB_POWER + uint32_t(int32_t(index) * 4);
    wr32(c, power, rd32(c, power) + r->d[0]);
}

// Frees every trail buffer and reseeds the small generator from the main seed's high word.
void Leaf_0CEC40(native_ctx_t* c) {
    wr16(c, RAM_SLOT_BITS, 0);
    wr16(c, RAM_RNG3_SEED, rd16(c, RAM_RNG_SEED));
}
