#pragma once
// printf-style text of any length, for the host's messages and files, and the user's
// own text as the messages show it.
#include <cstddef>
#include <string>

__attribute__((format(printf, 1, 2))) std::string tq_format(const char* fmt, ...);

// Longest text a message shows of a value, a word or a line of a file.
inline constexpr size_t TQ_SHOWN_MAX = 60;
// Longest path a message shows: no longer one names a file.
inline constexpr size_t TQ_SHOWN_PATH_MAX = 4096;

// `text` as a message shows it, on one line: control characters as \xNN, and a text
// longer than `max` cut there with "..." after it.
std::string tq_shown(const std::string& text, size_t max = TQ_SHOWN_MAX);
// A path as a message shows it: the same, cut only past the longest path there is.
std::string tq_shown_path(const std::string& path);
