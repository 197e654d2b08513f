#include "host/settings.h"

#include "board/tq_file.h"
#include "board/tq_number.h"
#include "host/tq_format.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>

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

// A value that is no number, or one out of range, gives the field its default, and the
// user hears of it: read as atoi would, "volume=abc" would mute the game.
void apply_line(Settings& s, const std::string& line, const char* path, std::vector<std::string>& problems) {
    if (line.empty() || line[0] == '#') return;
    const size_t eq = line.find('=');
    if (eq == std::string::npos) return;
    const std::string key = line.substr(0, eq);
    std::string value = line.substr(eq + 1);
    value.erase(std::min(value.find_first_of("\r\n"), value.size()));
    const Settings defaults;
    apply_key(kTextKeys, key, [&](const TextKey& k) { s.*k.field = value; });
    apply_key(kIntKeys, key, [&](const IntKey& k) {
        int64_t v = 0;
        if (tq_number_whole(value.c_str(), k.lo, k.hi, &v)) {
            s.*k.field = int(v);
            return;
        }
        s.*k.field = defaults.*k.field;
        problems.push_back(tq_format("%s: %s=%s is not a whole number from %d to %d; using %d", path, k.key,
                                  value.c_str(), k.lo, k.hi, s.*k.field));
    });
    apply_key(kBoolKeys, key, [&](const BoolKey& k) {
        int64_t v = 0;
        if (tq_number_whole(value.c_str(), INT64_MIN, INT64_MAX, &v)) {
            s.*k.field = v != 0;
            return;
        }
        s.*k.field = defaults.*k.field;
        problems.push_back(
            tq_format("%s: %s=%s is not a whole number; using %d", path, k.key, value.c_str(), int(s.*k.field)));
    });
}

// Whole lines of any length, so a long value never spills into a line of its own.
bool read_lines(std::FILE* f, std::vector<std::string>& lines) {
    std::string text;
    char buf[4096];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) text.append(buf, n);
    if (std::ferror(f)) return false;
    for (size_t begin = 0; begin < text.size();) {
        const size_t end = std::min(text.find('\n', begin), text.size());
        lines.push_back(text.substr(begin, end - begin));
        begin = end + 1;
    }
    return true;
}

void repair(Settings& s) {
    const Settings defaults;
    for (const IntKey& k : kIntKeys)
        if (s.*k.field < k.lo || s.*k.field > k.hi) s.*k.field = defaults.*k.field;
}

}  // namespace

void Settings::reset_defaults() {
    std::string keep = std::move(rom);
    *this = Settings();
    rom = std::move(keep);
}

std::vector<std::string> Settings::load(const char* path) {
    std::vector<std::string> problems;
    // A FIFO in the file's place would hold the start until someone wrote to it.
    std::FILE* f = tq_open_regular(path, "r");
    std::vector<std::string> lines;
    const bool read = f && read_lines(f, lines);
    const int err = errno;
    if (f) std::fclose(f);
    if (!read) {
        // No file at all is the usual first run, nothing to speak of.
        if (err != ENOENT)
            problems.push_back(tq_format("cannot read %s: %s; using the defaults", path, tq_file_strerror(err)));
        return problems;
    }
    for (const std::string& line : lines) apply_line(*this, line, path, problems);
    repair(*this);
    return problems;
}

int Settings::save(const char* path) const {
    const std::string text = tq_format(
        "# Tessarine settings\nrom=%s\nwindow_scale=%d\nrender_scale=%d\naspect=%d\nlinear=%d\n"
        "show_fps=%d\nfullscreen=%d\nvolume=%d\nboost_db=%d\naudio_remaster=%d\nhd_textures=%d\n"
        "bezel=%d\nbezel_controls=%d\nbezel_hud=%d\nscanlines=%d\nrenderer=%s\n",
        rom.c_str(), window_scale, render_scale, aspect, int(linear), int(show_fps),
        int(fullscreen), volume, boost_db, int(audio_remaster), int(hd_textures), int(bezel),
        int(bezel_controls), int(bezel_hud), scanlines, renderer.c_str());
    return tq_replace_file(path, text.data(), text.size());
}
