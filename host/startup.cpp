#include "host/startup.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "board/tq_file.h"
#include "board/tq_number.h"
#include "host/emulation.h"
#include "host/headless.h"
#include "host/options.h"
#include "host/rom_search.h"
#include "host/run_files.h"
#include "host/tq_format.h"
#include "native/tq_native_profile.h"
#include "native/vq_native.h"
#include "native/vq_native_profile.h"

namespace {

bool is(const char* arg, const char* option) { return std::strcmp(arg, option) == 0; }

// Highest frame number of N and of a press, and highest ZONE.
constexpr int64_t kMaxWhole = INT32_MAX;

// Every option of the program begins with two dashes; a value never does (a negative
// number is a value, refused as out of range; a path may be "-").
bool is_option(const char* word) { return word[0] == '-' && word[1] == '-'; }

// The values an option cannot go without.
int required_values(const OptionSpec& spec) {
    return spec.value_names[0] ? (spec.value_names[1] ? 2 : 1) : 0;
}

// Whether the values the option at `at` cannot go without are there and no options
// themselves: empty, or what is missing.
std::string check_present(int argc, char** argv, int at, const OptionSpec& spec) {
    for (int k = 0; k < required_values(spec); ++k) {
        const int word = at + 1 + k;
        if (word >= argc)
            return tq_format("%s: %s is missing (%s)", spec.name, spec.value_names[k], spec.usage);
        if (is_option(argv[word]))
            return tq_format("%s: %s is missing, '%s' is an option (%s)", spec.name, spec.value_names[k],
                             tq_shown(argv[word]).c_str(), spec.usage);
    }
    return {};
}

// What is wrong with the values of the option at `at`, or empty; `used` receives how
// many words after the option are its values.
std::string check_values(int argc, char** argv, int at, const OptionSpec& spec, int* used) {
    if (std::string missing = check_present(argc, argv, at, spec); !missing.empty()) return missing;
    *used = required_values(spec);
    const char* value = argv[at + 1];
    const std::string shown = tq_shown(value);
    switch (spec.values) {
        case OptionValues::none:
        case OptionValues::text: break;
        case OptionValues::addresses: {
            std::vector<uint32_t> list;
            if (!vq_native_parse_list(value, list))
                return tq_format("%s: '%s' holds an address outside 0 to %llX", spec.name, shown.c_str(),
                                 static_cast<unsigned long long>(VQ_NATIVE_ADDR_MAX));
            break;
        }
        case OptionValues::press: {
            Press p;
            if (!tq_press_parse_exact(value, &p))
                return tq_format("%s: '%s' is not a press KEY:FROM-TO with whole frame numbers", spec.name,
                                 shown.c_str());
            // Any other key would press nothing, unseen.
            if (!tq_press_key_known(p.key))
                return tq_format("%s: KEY '%s' in '%s' is not one of the keys %s (case counts)", spec.name,
                                 tq_shown(std::string(1, p.key)).c_str(), shown.c_str(), tq_press_key_list());
            break;
        }
        case OptionValues::headless: {
            int32_t n = 0;
            if (!tq_headless_frames(value, &n))
                return tq_format("%s: N '%s' is not a whole number of frames from 0 to %lld", spec.name,
                                 shown.c_str(), static_cast<long long>(kMaxWhole));
            if (tq_headless_has_scale(argc, argv, at)) {
                if (!tq_headless_scale(argv[at + 3], &n))
                    return tq_format("%s: SCALE '%s' is not a whole number from 1 to 4", spec.name,
                                     tq_shown(argv[at + 3]).c_str());
                *used = 3;
            }
            break;
        }
        case OptionValues::preview: {
            int64_t zone = 0;
            if (at + 2 < argc && tq_word_may_be_number(argv[at + 2])) {
                if (!tq_number_whole(argv[at + 2], 0, kMaxWhole, &zone))
                    return tq_format("%s: ZONE '%s' is not a whole number from 0 to %lld", spec.name,
                                     tq_shown(argv[at + 2]).c_str(), static_cast<long long>(kMaxWhole));
                *used = 2;
            }
            break;
        }
    }
    return {};
}

// How many words after the option at `at` its scan would take as values (0 for a flag
// or a word that is no option), as far as the command line goes.
int value_count(int argc, char** argv, int at) {
    const OptionSpec* spec = tq_option_find(argv[at]);
    int n = 0;
    if (spec) switch (spec->values) {
            case OptionValues::none: break;
            case OptionValues::preview:
                n = at + 2 < argc && tq_word_may_be_number(argv[at + 2]) ? 2 : 1;
                break;
            case OptionValues::headless: n = tq_headless_has_scale(argc, argv, at) ? 3 : 2; break;
            default: n = 1;
        }
    return std::min(n, argc - 1 - at);
}

bool mode_fits(OptionMode option, RunMode run) {
    switch (option) {
        case OptionMode::game: return run == RunMode::headless || run == RunMode::windowed;
        case OptionMode::headless: return run == RunMode::headless;
        case OptionMode::windowed: return run == RunMode::windowed;
        case OptionMode::preview: return run == RunMode::preview;
        case OptionMode::list: return run == RunMode::list;
    }
    return false;
}

// What a run of an option's mode says of it elsewhere.
const char* where_it_applies(OptionMode option) {
    switch (option) {
        case OptionMode::game: return "it applies to the game only";
        case OptionMode::headless: return "it applies to headless runs only";
        case OptionMode::windowed: return "it applies to the windowed game only";
        case OptionMode::preview: return "it applies to --bezel-preview only";
        case OptionMode::list: return "it applies to --list-renderers only";
    }
    return "";
}

// The arguments the scans of one mode take.
struct ArgUse {
    int argc;
    char** argv;
    RunMode mode;
    NativeOptions native;
    std::vector<bool> taken;
    std::vector<std::pair<int, std::string>> notes;  // by the argument they are about

    void take(int at, int values) {
        for (int k = 0; k <= values && at + k < argc; ++k) taken[size_t(at + k)] = true;
    }
    bool headless() const { return mode == RunMode::headless; }
    // Whether the option at `at` has the values it cannot go without.
    bool complete(int at, const OptionSpec& spec) const { return at + required_values(spec) < argc; }
    bool needs_met(const OptionSpec& spec) const {
        switch (spec.needs) {
            case OptionNeeds::nothing: return true;
            case OptionNeeds::native: return native.native;
            case OptionNeeds::native_unverified: return native.native && !native.verify;
        }
        return false;
    }
    // Whether the option at `at` is the one of its repeats that counts.
    bool counts(int at, const OptionSpec& spec) const {
        if (spec.repeat == OptionRepeat::each) return true;
        const bool first = spec.repeat == OptionRepeat::first;
        for (int i = first ? 1 : at + 1; i < (first ? at : argc); ++i)
            if (is(argv[i], spec.name) && complete(i, spec)) return false;
        return true;
    }
};

// The entries of an address list the user should hear of: the list is read by the
// runtime's rule all the same.
void note_list(ArgUse& u, int at) {
    const char* option = u.argv[at];
    const char* value = u.argv[at + 1];
    std::vector<uint32_t> list;
    vq_list_notes_t notes;
    vq_native_parse_list(value, list, &notes);
    const std::string shown = tq_shown(value);
    if (list.empty())
        u.notes.push_back(
            {at, tq_format("%s '%s' holds no address, so it changes nothing", option, shown.c_str())});
    for (uint32_t entry : notes.empty_entries)
        u.notes.push_back({at, tq_format("%s '%s': entry %u holds no address and counts as 0", option,
                                         shown.c_str(), entry)});
    if (notes.unread)
        u.notes.push_back({at, tq_format("%s '%s': the list ends before '%s', which is not read", option,
                                         shown.c_str(), tq_shown(notes.unread).c_str())});
}

// A press the headless runner takes: one whose frames run forwards.
bool press_runs(const char* value) {
    Press p;
    return tq_press_parse_exact(value, &p) && p.from <= p.to;
}

// Takes the options the run of `u.mode` reads, with their values.
void take_options(ArgUse& u) {
    for (int i = 1; i < u.argc; ++i) {
        const OptionSpec* spec = tq_option_find(u.argv[i]);
        if (!spec || !mode_fits(spec->mode, u.mode) || !u.complete(i, *spec) || !u.counts(i, *spec) ||
            !u.needs_met(*spec))
            continue;
        if (spec->values == OptionValues::press && !press_runs(u.argv[i + 1])) continue;
        u.take(i, value_count(u.argc, u.argv, i));
        if (spec->values == OptionValues::addresses) note_list(u, i);
    }
}

// Why the argument at `at`, which no scan took, is ignored.
std::string why_ignored(const ArgUse& u, int at) {
    const char* a = u.argv[at];
    if (u.mode == RunMode::list) return "--list-renderers takes no other argument";
    if (u.mode == RunMode::preview) return "the bezel preview takes only OUT [ZONE] and --with-menu";
    const OptionSpec* spec = tq_option_find(a);
    if (!spec) {
        if (a[0] == '-') return "not an option";
        if (std::strstr(a, ".zip")) return "only the first argument holding .zip names the ROM set";
        return "no option takes it";
    }
    if (spec->repeat == OptionRepeat::first && mode_fits(spec->mode, u.mode))
        return tq_format("only the first %s runs", a);
    if (spec->values == OptionValues::press && u.headless() && at + 1 < u.argc) {
        Press p;
        if (tq_press_parse_exact(u.argv[at + 1], &p))
            return tq_format("FROM %d is above TO %d, so it presses nothing", p.from, p.to);
    }
    if (!mode_fits(spec->mode, u.mode)) return where_it_applies(spec->mode);
    if (spec->needs == OptionNeeds::native_unverified && u.native.native && u.native.verify)
        return "verify mode loads no profile";
    if (spec->needs != OptionNeeds::nothing && !u.native.native)
        return "interpreter mode runs no recompiled code";
    if (spec->repeat == OptionRepeat::last) return tq_format("a later %s takes its place", a);
    return "interpreter mode runs no recompiled code";
}

// Drivers tried on a handheld when the user left the choice to SDL.
constexpr const char* kHandheldRenderers = "opengles2,vulkan,software";

// The runtime takes a list with no entries as absent.
const uint32_t* list_or_null(const std::vector<uint32_t>& list) {
    return list.empty() ? nullptr : list.data();
}

}  // namespace

std::string tq_startup_check_args(int argc, char** argv) {
    // First the values that are missing or are options: until each option has its own, the
    // words taken as outputs are not the ones meant, and a clash of them would be blamed
    // for the fault. In the modes checked here a "--bezel-preview" is one that stands last,
    // without OUT: the preview runs whenever it has one.
    for (int i = 1; i < argc; ++i) {
        const OptionSpec* spec = tq_option_find(argv[i]);
        if (!spec || spec->values == OptionValues::none) continue;
        std::string missing = check_present(argc, argv, i, *spec);
        if (!missing.empty()) return missing;
        i += value_count(argc, argv, i);
    }
    // Then the outputs, before the numbers: a picture named x.zip.ppm is the ROM set by the
    // rule of the first zip, and the word after it would only be blamed as a bad SCALE.
    std::vector<RunFile> rom;
    if (const int at = tq_startup_rom_arg(argc, argv)) rom.push_back({"the ROM set", argv[at]});
    const std::string clash = tq_output_clash(rom, tq_run_outputs(argc, argv, nullptr));
    if (!clash.empty()) return clash;
    for (int i = 1; i < argc; ++i) {
        const OptionSpec* spec = tq_option_find(argv[i]);
        if (!spec || spec->values == OptionValues::none) continue;
        int used = 0;
        std::string problem = check_values(argc, argv, i, *spec, &used);
        if (!problem.empty()) return problem;
        i += used;
    }
    return {};
}

std::string tq_startup_check_preview(int argc, char** argv) {
    for (int i = 1; i <= argc - 2; ++i) {
        const OptionSpec* spec = tq_option_find(argv[i]);
        if (spec && spec->values == OptionValues::preview) {
            int used = 0;
            return check_values(argc, argv, i, *spec, &used);
        }
    }
    return {};
}

std::vector<std::string> tq_startup_arg_notes(int argc, char** argv, RunMode mode) {
    ArgUse u{argc, argv, mode, tq_startup_native_options(argc, argv), std::vector<bool>(size_t(argc)), {}};
    if (mode == RunMode::headless || mode == RunMode::windowed)
        if (const int rom = tq_startup_rom_arg(argc, argv)) u.take(rom, 0);
    take_options(u);
    for (int i = 1; i < argc; ++i) {
        if (u.taken[size_t(i)]) continue;
        // An option is named with the values it would have taken.
        const int values = value_count(argc, argv, i);
        std::string words = tq_shown(argv[i]);
        for (int k = 1; k <= values; ++k) words += " " + tq_shown(argv[i + k]);
        u.notes.push_back({i, tq_format("ignoring '%s': %s", words.c_str(), why_ignored(u, i).c_str())});
        i += values;
    }
    std::stable_sort(u.notes.begin(), u.notes.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> lines;
    for (auto& note : u.notes) lines.push_back(std::move(note.second));
    return lines;
}

NativeOptions tq_startup_native_options(int argc, char** argv) {
    NativeOptions o;
    for (int i = 1; i < argc; ++i) {
        const OptionSpec* spec = tq_option_find(argv[i]);
        if (!spec || !spec->native) continue;
        if (spec->values == OptionValues::none) {
            spec->native(o, nullptr);
        } else if (i + 1 < argc) {
            spec->native(o, argv[i + 1]);
            ++i;
        }
    }
    return o;
}

WindowChoice tq_startup_window_choice(int argc, char** argv, Settings& settings, const char* env_renderer) {
    WindowChoice c;
    c.renderers = env_renderer ? env_renderer : settings.renderer;
    for (int i = 1; i < argc; ++i) {
        if (is(argv[i], "--handheld")) c.handheld = true;
        if (is(argv[i], "--renderer")) {
            if (i + 1 >= argc) break;
            c.renderers = argv[++i];
        }
    }
    if (c.handheld) {
        settings.fullscreen = true;
        if (c.renderers == "auto") c.renderers = kHandheldRenderers;
    }
    return c;
}

const NativeRuntimeOps& tq_startup_native_runtime() {
    static const NativeRuntimeOps ops = {
        vq_native_set_filter,
        vq_native_enable,
        [](const char* path, int* matched, std::vector<vq_profile_note_t>* notes) {
            return vq_native_profile_load(path, matched, notes);
        },
        [] { vq_native_profile_load_string(tq_native_profile_text); },
        vq_native_table_fault,
    };
    return ops;
}

void tq_startup_native(vq_machine_t* m, const NativeOptions& o, const NativeRuntimeOps& rt) {
    if (!o.native) {
        std::fprintf(stderr, "interpreter mode (reference)\n");
        return;
    }
    if (const char* fault = rt.table_fault()) {
        std::fprintf(stderr, "recompiled game code off: native table: %s\n", fault);
        return;
    }
    rt.set_filter(list_or_null(o.only), static_cast<uint32_t>(o.only.size()), list_or_null(o.skip),
                  static_cast<uint32_t>(o.skip.size()));
    rt.enable(m, o.verify ? 1 : 0);
    // Verify measures every row afresh, so no profile may switch rows off or charge them.
    if (!o.verify) {
        bool from_file = false;
        if (o.profile) {
            int matched = 0;
            std::vector<vq_profile_note_t> notes;
            errno = 0;
            const int loaded = rt.profile_load(o.profile, &matched, &notes);
            const int err = errno;
            // A profile lists the rows to run: a mistyped line would switch its row off unseen.
            const std::string path = tq_shown_path(o.profile);
            for (const vq_profile_note_t& n : notes)
                std::fprintf(stderr, "profile %s:%d: %s%s\n", path.c_str(), n.line, n.why.c_str(),
                             n.skipped ? "; line skipped" : "");
            if (loaded != 0)
                std::fprintf(stderr, "cannot read profile %s: %s; keeping the built-in profile\n",
                             path.c_str(), tq_file_strerror(err));
            else if (matched == 0)
                std::fprintf(stderr, "profile %s names no row of the table; keeping the built-in profile\n",
                             path.c_str());
            else
                from_file = true;
        }
        // Without a usable profile every row would run, the known-bad ones included.
        if (!from_file) rt.profile_load_builtin();
    }
    std::fprintf(stderr, "recompiled game code enabled%s\n", o.verify ? " (verify)" : "");
}
