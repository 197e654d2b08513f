#pragma once
// The chain boss's grab beam: every frame a row of link sprites is laid from
// the arm's tip toward the target player, each link dragging the ship toward
// a point by the boss's body, harder the longer the beam has been out. The
// boss's release bit or the end of the boss ends it.
#include <cstdint>

// The beam's frame state and its links' animation list.
inline constexpr uint32_t GRAB_BEAM_FRAME = 0x12BD14;
inline constexpr uint32_t GRAB_BEAM_LINK_FRAME_LIST = 0x12BD3E;
