/*
 * Formats printf-style text into a string by measuring first and writing second, and escapes
 * control bytes of user text through that same formatter.
 */
#include "host/tq_format.h"

#include <cstdarg>
#include <cstdio>

std::string tq_format(const char* fmt, ...) {
    va_list ap, copy;
    va_start(ap, fmt);
    // A va_list is used up by one vsnprintf call, so the measuring pass takes the copy.
    va_copy(copy, ap);
    const int n = std::vsnprintf(nullptr, 0, fmt, copy);
    va_end(copy);
    std::string out(n > 0 ? size_t(n) : 0, '\0');
    if (n > 0) std::vsnprintf(out.data(), out.size() + 1, fmt, ap);
    va_end(ap);
    return out;
}

std::string tq_shown(const std::string& text, size_t max) {
    std::string out;
    for (size_t i = 0; i < text.size() && i < max; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        out += c < 0x20 || c == 0x7F ? tq_format("\\x%02X", c) : std::string(1, char(c));
    }
    if (text.size() > max) out += "...";
    return out;
}

std::string tq_shown_path(const std::string& path) { return tq_shown(path, TQ_SHOWN_PATH_MAX); }
