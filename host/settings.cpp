#include "host/settings.h"

#include "board/tq_file.h"
#include "board/tq_number.h"
#include "host/tq_format.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>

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
    {"window_scale", &Settings::window_scale, 1, 8},
    {"render_scale", &Settings::render_scale, 1, 4},
    {"aspect", &Settings::aspect, 0, 2},
    {"volume", &Settings::volume, 0, 100},
    {"boost_db", &Settings::boost_db, 0, 24},
    {"scanlines", &Settings::scanlines, 0, 2},
};
constexpr BoolKey kBoolKeys[] = {
    {"linear", &Settings::linear},
    {"show_fps", &Settings::show_fps},
    {"fullscreen", &Settings::fullscreen},
    {"audio_remaster", &Settings::audio_remaster},
    {"hd_textures", &Settings::hd_textures},
    {"bezel", &Settings::bezel},
    {"bezel_controls", &Settings::bezel_controls},
    {"bezel_hud", &Settings::bezel_hud},
};

template <class Table, class Fn>
void apply_key(const Table& table, const std::string& key, Fn&& set) {
    for (const auto& k : table)
        if (key == k.key) set(k);
}

bool is_known_key(const std::string& key) {
    bool known = false;
    auto find = [&](const auto& table) {
        for (const auto& k : table) known = known || key == k.key;
    };
    find(kTextKeys);
    find(kIntKeys);
    find(kBoolKeys);
    return known;
}

// The key of a line that sets a known setting, else empty: blank lines, comments, lines
// with a NUL byte or without '=' and unknown keys set nothing.
std::string setting_key(std::string line) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.find_first_not_of(" \t\r") == std::string::npos || line[0] == '#') return {};
    if (line.find('\0') != std::string::npos) return {};
    const size_t eq = line.find('=');
    if (eq == std::string::npos) return {};
    std::string key = line.substr(0, eq);
    return is_known_key(key) ? key : std::string();
}

// A key=value line of a known setting.
struct Entry {
    int line;
    std::string key, value;
};

// What the user hears of, by the line it is about.
using Problems = std::vector<std::pair<int, std::string>>;

// A value that is no number, or one out of range, gives the field its default, and the
// user hears of it: read as atoi would, "volume=abc" would mute the game.
void apply_entry(Settings& s, const Entry& e, const char* path, Problems& problems) {
    const Settings defaults;
    apply_key(kTextKeys, e.key, [&](const TextKey& k) { s.*k.field = e.value; });
    apply_key(kIntKeys, e.key, [&](const IntKey& k) {
        int64_t v = 0;
        if (tq_number_whole(e.value.c_str(), k.lo, k.hi, &v)) {
            s.*k.field = int(v);
            return;
        }
        s.*k.field = defaults.*k.field;
        problems.push_back(
            {e.line, tq_format("%s:%d: %s=%s is not a whole number from %d to %d; using %d", path, e.line,
                               k.key, tq_shown(e.value).c_str(), k.lo, k.hi, s.*k.field)});
    });
    apply_key(kBoolKeys, e.key, [&](const BoolKey& k) {
        int64_t v = 0;
        if (tq_number_whole(e.value.c_str(), INT64_MIN, INT64_MAX, &v)) {
            s.*k.field = v != 0;
            return;
        }
        s.*k.field = defaults.*k.field;
        problems.push_back({e.line, tq_format("%s:%d: %s=%s is not a whole number; using %d", path, e.line,
                                              k.key, tq_shown(e.value).c_str(), int(s.*k.field))});
    });
}

// The known key=value lines of the file in order; every other line that says anything
// is named in `problems`, since the next save writes the file without it.
std::vector<Entry> read_entries(const std::vector<std::string>& lines, const char* path, Problems& problems) {
    std::vector<Entry> entries;
    for (size_t i = 0; i < lines.size(); ++i) {
        const int number = int(i + 1);
        std::string line = lines[i];
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Blank lines and comments say nothing.
        if (line.find_first_not_of(" \t\r") == std::string::npos || line[0] == '#') continue;
        auto ignored = [&](const std::string& why) {
            problems.push_back({number, tq_format("%s:%d: '%s' ignored: %s", path, number,
                                                  tq_shown(line).c_str(), why.c_str())});
        };
        // A path or a list cut at a NUL would name something else than the line shows.
        if (line.find('\0') != std::string::npos) {
            ignored("it holds a NUL byte");
            continue;
        }
        const size_t eq = line.find('=');
        if (eq == std::string::npos) {
            ignored("not a key=value line");
            continue;
        }
        const std::string key = line.substr(0, eq);
        if (!is_known_key(key)) {
            ignored(tq_format("no setting is named '%s'", tq_shown(key).c_str()));
            continue;
        }
        std::string value = line.substr(eq + 1);
        value.erase(std::min(value.find_first_of("\r\n"), value.size()));
        entries.push_back({number, key, value});
    }
    return entries;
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
    std::string unread = std::move(unread_);
    std::vector<std::string> lines = std::move(lines_);
    *this = Settings();
    rom = std::move(keep);
    unread_ = std::move(unread);
    // The file is still the user's: its own lines stay through the next save.
    lines_ = std::move(lines);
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
        // No file at all is the usual first run, nothing to speak of. A file of the
        // user's that could not be read is never written over with the defaults; a
        // device or FIFO in its place is no such file.
        struct stat st;
        const bool regular = ::stat(path, &st) == 0 && S_ISREG(st.st_mode);
        if (regular) unread_ = path;
        if (err != ENOENT)
            problems.push_back(tq_format("cannot read %s: %s; using the defaults%s", path,
                                         tq_file_strerror(err),
                                         regular ? ", and the file is kept as it was" : ""));
        return problems;
    }
    lines_ = lines;
    Problems said;
    const std::vector<Entry> entries = read_entries(lines, path, said);
    for (size_t i = 0; i < entries.size(); ++i) {
        const Entry& e = entries[i];
        const auto later = std::find_if(entries.begin() + long(i) + 1, entries.end(),
                                        [&](const Entry& o) { return o.key == e.key; });
        if (later != entries.end()) {
            said.push_back(
                {e.line, tq_format("%s:%d: '%s=%s' ignored: line %d sets %s again", path, e.line,
                                   e.key.c_str(), tq_shown(e.value).c_str(), later->line, e.key.c_str())});
            continue;
        }
        apply_entry(*this, e, path, said);
    }
    repair(*this);
    std::stable_sort(said.begin(), said.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& line : said) problems.push_back(std::move(line.second));
    return problems;
}

int Settings::save(const char* path) const {
    if (!unread_.empty() && unread_ == path) {
        errno = TQ_EUNREAD;
        return -1;
    }
    // Every setting's line, in the order of the record.
    const std::pair<const char*, std::string> own[] = {
        {"rom", rom},
        {"window_scale", std::to_string(window_scale)},
        {"render_scale", std::to_string(render_scale)},
        {"aspect", std::to_string(aspect)},
        {"linear", std::to_string(int(linear))},
        {"show_fps", std::to_string(int(show_fps))},
        {"fullscreen", std::to_string(int(fullscreen))},
        {"volume", std::to_string(volume)},
        {"boost_db", std::to_string(boost_db)},
        {"audio_remaster", std::to_string(int(audio_remaster))},
        {"hd_textures", std::to_string(int(hd_textures))},
        {"bezel", std::to_string(int(bezel))},
        {"bezel_controls", std::to_string(int(bezel_controls))},
        {"bezel_hud", std::to_string(int(bezel_hud))},
        {"scanlines", std::to_string(scanlines)},
        {"renderer", renderer},
    };
    // The line each setting took its value from: the last one of its key.
    std::vector<std::string> keys(lines_.size());
    for (size_t i = 0; i < lines_.size(); ++i) keys[i] = setting_key(lines_[i]);
    auto last_line = [&](const char* key) {
        for (size_t i = keys.size(); i-- > 0;)
            if (keys[i] == key) return i;
        return keys.size();
    };
    std::vector<std::string> text_lines = lines_;
    std::string added;
    for (const auto& [key, value] : own) {
        const size_t at = last_line(key);
        if (at == keys.size()) {
            added += std::string(key) + "=" + value + "\n";
            continue;
        }
        // A file with CRLF line ends keeps them.
        const bool cr = !text_lines[at].empty() && text_lines[at].back() == '\r';
        text_lines[at] = std::string(key) + "=" + value + (cr ? "\r" : "");
    }
    std::string text = lines_.empty() ? "# Tessarine settings\n" : "";
    for (const std::string& line : text_lines) text += line + "\n";
    text += added;
    return tq_replace_file(path, text.data(), text.size());
}
