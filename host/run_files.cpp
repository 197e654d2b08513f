#include "host/run_files.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "board/tq_file.h"
#include "board/vq.h"
#include "host/headless.h"
#include "host/rom_search.h"
#include "host/startup.h"
#include "host/tq_format.h"

namespace {

constexpr long long kEepromBytes = 128;
// Names tried for a copy of eeprom.nv before giving up: eeprom.nv.old, eeprom.nv.old-2...
constexpr int kMaxAsideNames = 1000;

bool is_regular(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The first name beside `path` that nothing has, link or file; empty when all are taken.
std::string free_aside_name(const std::string& path) {
    for (int k = 1; k <= kMaxAsideNames; ++k) {
        const std::string name = path + ".old" + (k == 1 ? std::string() : "-" + std::to_string(k));
        struct stat st;
        if (::lstat(name.c_str(), &st) != 0 && errno == ENOENT) return name;
    }
    return {};
}

std::string clash_message(const RunFile& out, const RunFile& other) {
    return tq_format("%s '%s' is the same file as %s '%s'; nothing is written", out.what,
                     tq_shown_path(out.path).c_str(), other.what, tq_shown_path(other.path).c_str());
}

}  // namespace

bool tq_same_file(const std::string& a, const std::string& b) {
    struct stat sa, sb;
    const bool has_a = ::stat(a.c_str(), &sa) == 0, has_b = ::stat(b.c_str(), &sb) == 0;
    if (has_a && has_b)
        return S_ISREG(sa.st_mode) && S_ISREG(sb.st_mode) && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    if (has_a || has_b) return false;
    // Neither is there yet: one place however it is reached ("x.ppm", "./x.ppm", a link
    // to the folder, a link left dangling towards the other's name).
    const std::string pa = tq_file_place(a.c_str()), pb = tq_file_place(b.c_str());
    return !pa.empty() && pa == pb;
}

std::string tq_output_clash(const std::vector<RunFile>& inputs, const std::vector<RunFile>& outputs) {
    for (size_t o = 0; o < outputs.size(); ++o) {
        const RunFile& out = outputs[o];
        for (const RunFile& in : inputs)
            if (tq_same_file(out.path, in.path)) return clash_message(out, in);
        for (size_t k = 0; k < o; ++k)
            if (tq_same_file(out.path, outputs[k].path)) return clash_message(out, outputs[k]);
    }
    return {};
}

std::vector<RunFile> tq_run_outputs(int argc, char** argv, const char* menu_shot) {
    std::vector<RunFile> out;
    HeadlessArgs run;
    if (!tq_headless_parse(argc, argv, &run)) {
        if (menu_shot) out.push_back({"the menu shot", menu_shot});
        return out;
    }
    out.push_back({"the picture output", run.out});
    if (run.wav) out.push_back({"the WAV output", run.wav});
    if (run.native_profile_out) out.push_back({"the profile output", run.native_profile_out});
    return out;
}

std::vector<RunFile> tq_run_inputs(int argc, char** argv, const std::string& rom) {
    std::vector<RunFile> in = {
        {"the ROM set", rom}, {"the settings file", "settings.ini"}, {"the EEPROM file", "eeprom.nv"}};
    // Named as an input whether or not this mode reads it: the user pointed at a file of
    // theirs, and a profile output of the same name would put a measured one in its place.
    if (const char* profile = tq_startup_native_options(argc, argv).profile)
        in.push_back({"the profile", profile});
    return in;
}

std::string tq_preview_clash(int argc, char** argv, const char* out) {
    std::vector<RunFile> kept;
    // Only a set that is there: a picture named "shot.zip.bmp" is no set of the user's.
    struct stat st;
    if (const int rom = tq_startup_rom_arg(argc, argv); rom && ::stat(argv[rom], &st) == 0)
        kept.push_back({"the ROM set", argv[rom]});
    kept.push_back({"the settings file", "settings.ini"});
    kept.push_back({"the EEPROM file", "eeprom.nv"});
    return tq_output_clash(kept, {{"the preview output", out}});
}

EepromFile tq_eeprom_start(vq_machine_t* m, const char* path, bool saves) {
    EepromFile f;
    f.path = path;
    struct stat st;
    const bool regular = ::stat(path, &st) == 0 && S_ISREG(st.st_mode);
    errno = 0;
    const int loaded = vq_eeprom_load(m, path);
    const int err = errno;
    // A missing file is a fresh board; a short one reads without an error of its own.
    if (loaded != 0 && err != 0 && err != ENOENT) {
        // What it holds was never seen, so the end of the game leaves it alone. A device or
        // FIFO in its place is no file of the user's to keep.
        f.unread = regular;
        std::fprintf(stderr, "cannot read %s: %s; the EEPROM starts erased%s\n", path, tq_file_strerror(err),
                     regular ? ", and the file is kept as it was" : "");
        return f;
    }
    if (!regular || st.st_size == kEepromBytes) return f;
    f.size = static_cast<long long>(st.st_size);
    const char* start = loaded == 0 ? "the EEPROM takes its first 128" : "the EEPROM starts erased";
    // A run that never saves has nothing to promise about the file.
    if (f.size == 0 || !saves) {
        if (f.size == 0)
            std::fprintf(stderr, "%s is empty: the EEPROM starts erased\n", path);
        else
            std::fprintf(stderr, "%s holds %lld bytes, not 128: %s\n", path, f.size, start);
        return f;
    }
    f.aside = free_aside_name(path);
    if (f.aside.empty()) {
        f.unread = true;
        std::fprintf(
            stderr,
            "%s holds %lld bytes, not 128: %s; no name is free to keep it under, so it is not saved over\n",
            path, f.size, start);
        return f;
    }
    std::fprintf(stderr, "%s holds %lld bytes, not 128: %s; a save first keeps this file as %s\n", path,
                 f.size, start, f.aside.c_str());
    return f;
}

bool tq_eeprom_end(const vq_machine_t* m, EepromFile& f) {
    const char* path = f.path.c_str();
    if (f.unread) {
        std::fprintf(stderr, "cannot save %s: %s\n", path, tq_file_strerror(TQ_EUNREAD));
        return false;
    }
    // A file the save may not replace (read-only, or in a folder it may not write in) is
    // refused before its copy is made: a copy promised only for a new image that never
    // comes would be one more file for nothing.
    if (!f.aside.empty()) {
        TqOutput probe;
        if (tq_output_open(probe, path) != 0) {
            std::fprintf(stderr, "cannot save %s: %s\n", path, tq_file_strerror(errno));
            return false;
        }
        tq_output_abort(probe);
    }
    while (!f.aside.empty()) {
        if (tq_copy_to_new_file(path, f.aside.c_str()) == 0) {
            std::fprintf(stderr, "%s: the old file of %lld bytes is kept as %s\n", path, f.size,
                         f.aside.c_str());
            f.aside.clear();
            break;
        }
        // Gone since the start: there is nothing left to keep.
        if (errno == ENOENT && !is_regular(f.path)) {
            f.aside.clear();
            break;
        }
        // Someone took the name since the start: the next free one will do.
        const int err = errno;
        const std::string next = err == EEXIST ? free_aside_name(f.path) : std::string();
        if (next.empty()) {
            std::fprintf(stderr, "cannot save %s: cannot keep the old file as %s: %s\n", path,
                         f.aside.c_str(), tq_file_strerror(err));
            return false;
        }
        f.aside = next;
    }
    if (vq_eeprom_save(m, path) != 0) {
        std::fprintf(stderr, "cannot save %s: %s\n", path, tq_file_strerror(errno));
        return false;
    }
    return true;
}
