#pragma once
// The nine-armed boss's crown: six pieces that ride on the boss at fixed
// offsets.
#include <cstdint>

inline constexpr uint32_t AB_CROWN_STATE_PIECE = 0x194860;
inline constexpr uint32_t AB_CROWN_STATE_SHOT = 0x183DBA;
inline constexpr uint32_t AB_CROWN_PIECE_ROWS = 0x194964;
