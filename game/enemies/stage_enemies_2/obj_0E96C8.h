#pragma once
// The triple gunner: a scripted enemy whose list fires three shots down and to
// both sides on the frames that ask for it, and that can be hit only while its
// script says so.
#include <cstdint>

inline constexpr uint32_t TRIPLE_GUNNER_LISTS = 0x0E9B5A;  // u32 list by request
