#pragma once
// Launch chains of the script-driven enemies and shots that leave no trail:
// a first state places the new object from its parent and parameter, tests
// that it is on screen and shows a start effect; a delayed start (or the
// same frame, for the chains without a wait) loads its start record,
// animation and list script and hands it to its main state.
#include <cstdint>

inline constexpr uint32_t SE_LAUNCH_RIDING_FLASH = 0x17DA00;
inline constexpr uint32_t SE_LAUNCH_TURNED_FLASH = 0x17C908;
