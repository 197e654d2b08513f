#pragma once
// The beam weapon of the ring enemy's family: for 180 frames an emitter
// sprite glows beside its owner body; after a silent charge of 60 frames a
// row of beam sprites runs from the owner to the edge of the screen, its
// pattern sliding two pixels a frame, and the beam's hit box grows with the
// row. The beam of an enemy that changed sides runs right and hurts enemies.
#include <cstdint>

inline constexpr uint32_t RING_BEAM_STATE_TICK = 0x117980;
