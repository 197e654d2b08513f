#include "host/settings.h"

#include "board/tq_file.h"
#include "board/tq_number.h"

#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <fstream>

namespace {

struct TextKey {
    const char* key;
    std::string Settings::*field;
};
struct IntKey {
    const char* key;
    int Settings::*field;
    int lo, hi;  // outside this range the default comes back
};
struct BoolKey {
    const char* key;
    bool Settings::*field;
};

constexpr TextKey kTextKeys[] = {{"rom", &Settings::rom}, {"renderer", &Settings::renderer}};
constexpr IntKey kIntKeys[] = {
    {"window_scale", &Settings::window_scale, 1, 8}, {"render_scale", &Settings::render_scale, 1, 4},
    {"aspect", &Settings::aspect, 0, 2},             {"volume", &Settings::volume, 0, 100},
    {"boost_db", &Settings::boost_db, 0, 24},        {"scanlines", &Settings::scanlines, 0, 2},
};
constexpr BoolKey kBoolKeys[] = {
    {"linear", &Settings::linear},         {"show_fps", &Settings::show_fps},
    {"fullscreen", &Settings::fullscreen}, {"audio_remaster", &Settings::audio_remaster},
    {"hd_textures", &Settings::hd_textures}, {"bezel", &Settings::bezel},
    {"bezel_controls", &Settings::bezel_controls}, {"bezel_hud", &Settings::bezel_hud},
};

template <class Table, class Fn>
void apply_key(const Table& table, const std::string& key, Fn&& set) {
    for (const auto& k : table)
        if (key == k.key) set(k);
}

void apply_line(Settings& s, const std::string& line) {
    if (line.empty() || line[0] == '#') return;
    const size_t eq = line.find('=');
    if (eq == std::string::npos) return;
    const std::string key = line.substr(0, eq);
    std::string value = line.substr(eq + 1);
    value.erase(std::min(value.find_first_of("\r\n"), value.size()));
    apply_key(kTextKeys, key, [&](const TextKey& k) { s.*k.field = value; });
    apply_key(kIntKeys, key, [&](const IntKey& k) { s.*k.field = tq_atoi(value.c_str()); });
    apply_key(kBoolKeys, key, [&](const BoolKey& k) { s.*k.field = tq_atoi(value.c_str()) != 0; });
}

void repair(Settings& s) {
    const Settings defaults;
    for (const IntKey& k : kIntKeys)
        if (s.*k.field < k.lo || s.*k.field > k.hi) s.*k.field = defaults.*k.field;
}

__attribute__((format(printf, 1, 2))) std::string format(const char* fmt, ...) {
    va_list ap, copy;
    va_start(ap, fmt);
    va_copy(copy, ap);
    const int n = std::vsnprintf(nullptr, 0, fmt, copy);
    va_end(copy);
    std::string out(n > 0 ? size_t(n) : 0, '\0');
    if (n > 0) std::vsnprintf(out.data(), out.size() + 1, fmt, ap);
    va_end(ap);
    return out;
}

}  // namespace

void Settings::reset_defaults() {
    std::string keep = std::move(rom);
    *this = Settings();
    rom = std::move(keep);
}

void Settings::load(const char* path) {
    std::ifstream in(path);
    if (!in) return;
    // Whole lines of any length, so a long value never spills into a line of its own.
    for (std::string line; std::getline(in, line);) apply_line(*this, line);
    repair(*this);
}

int Settings::save(const char* path) const {
    const std::string text = format(
        "# Tessarine settings\nrom=%s\nwindow_scale=%d\nrender_scale=%d\naspect=%d\nlinear=%d\n"
        "show_fps=%d\nfullscreen=%d\nvolume=%d\nboost_db=%d\naudio_remaster=%d\nhd_textures=%d\n"
        "bezel=%d\nbezel_controls=%d\nbezel_hud=%d\nscanlines=%d\nrenderer=%s\n",
        rom.c_str(), window_scale, render_scale, aspect, int(linear), int(show_fps),
        int(fullscreen), volume, boost_db, int(audio_remaster), int(hd_textures), int(bezel),
        int(bezel_controls), int(bezel_hud), scanlines, renderer.c_str());
    return tq_replace_file(path, text.data(), text.size());
}
