#pragma once
// The gun carrier's drop pods. A pod hangs on the carrier until the carrier's
// release count passes its index, shakes loose over a few stages, rises, falls
// to the ground and after a pause lets out what it carries.
#include <cstdint>

inline constexpr uint32_t DROP_POD_CONTENTS = 0x0F7B68;  // by pod index, 4 on for coloured pods
inline constexpr uint32_t DROP_POD_MAIN = 0x0F7800;
inline constexpr uint32_t DROP_POD_STAGE_FRAMES = 0x0F7AF2;  // frame record by stage
