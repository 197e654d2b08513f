#pragma once
// The terrain driller: bores straight along its heading, clearing the
// terrain cells and the playfield tile it passes through, and once its
// timer has run out turns a quarter at the next grid point, left or right
// by its item bits. Its states run in register form and leave the registers
// the game's own steps leave.
#include <cstdint>

// The driller's boring and turning states.
inline constexpr uint32_t DRILL_STATE_MOVE = 0x0D87F2;
inline constexpr uint32_t DRILL_STATE_TURN = 0x0D8922;
