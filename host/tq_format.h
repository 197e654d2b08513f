#pragma once
// printf-style text of any length, for the host's messages and files.
#include <string>

__attribute__((format(printf, 1, 2))) std::string tq_format(const char* fmt, ...);
