#include "host/startup.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "board/tq_file.h"
#include "board/tq_number.h"
#include "host/emulation.h"
#include "host/headless.h"
#include "host/rom_search.h"
#include "host/run_files.h"
#include "host/tq_format.h"
#include "native/tq_native_profile.h"
#include "native/vq_native.h"
#include "native/vq_native_profile.h"

namespace {

bool is(const char* arg, const char* option) { return std::strcmp(arg, option) == 0; }

struct FlagOption {
  const char* name;
  void (*apply)(NativeOptions&);
};

struct ValueOption {
  const char* name;
  void (*apply)(NativeOptions&, const char* value);
};

// Of the three mode switches the last one given wins; verify, once asked for, stays.
constexpr FlagOption kNativeFlags[] = {
    {"--interpreter", [](NativeOptions& o) { o.native = false; }},
    {"--native", [](NativeOptions& o) { o.native = true; }},
    {"--native-verify", [](NativeOptions& o) { o.native = o.verify = true; }},
    {"--native-report", [](NativeOptions& o) { o.report = true; }},
};

constexpr ValueOption kNativeValues[] = {
    {"--native-profile", [](NativeOptions& o, const char* v) { o.profile = v; }},
    {"--native-profile-out", [](NativeOptions& o, const char* v) { o.profile_out = v; }},
    {"--native-only", [](NativeOptions& o, const char* v) { vq_native_parse_list(v, o.only); }},
    {"--native-skip", [](NativeOptions& o, const char* v) { vq_native_parse_list(v, o.skip); }},
};

// An option that takes values, with what they must be.
enum class ValueKind { text, addresses, press, headless, preview };

struct ValueSpec {
  const char* option;
  const char* usage;    // the option and its values as the messages show them
  const char* name[2];  // the values it cannot go without
  ValueKind kind;
};

constexpr ValueSpec kValueOptions[] = {
    {"--native-profile", "--native-profile PATH", {"PATH"}, ValueKind::text},
    {"--native-profile-out", "--native-profile-out PATH", {"PATH"}, ValueKind::text},
    {"--native-only", "--native-only LIST", {"LIST"}, ValueKind::addresses},
    {"--native-skip", "--native-skip LIST", {"LIST"}, ValueKind::addresses},
    {"--headless", "--headless N OUT [SCALE]", {"N", "OUT"}, ValueKind::headless},
    {"--press", "--press KEY:FROM-TO", {"KEY:FROM-TO"}, ValueKind::press},
    {"--wav", "--wav PATH", {"PATH"}, ValueKind::text},
    {"--renderer", "--renderer LIST", {"LIST"}, ValueKind::text},
};

// Checked by tq_startup_check_preview alone: in the other modes a "--bezel-preview" is
// one that stands last, without OUT, and is only named.
constexpr ValueSpec kPreviewOption = {"--bezel-preview", "--bezel-preview OUT [ZONE]", {"OUT"},
                                      ValueKind::preview};

// Highest frame number of N and of a press, and highest ZONE.
constexpr int64_t kMaxWhole = INT32_MAX;

// Every option of the program begins with two dashes; a value never does (a negative
// number is a value, refused as out of range; a path may be "-").
bool is_option(const char* word) { return word[0] == '-' && word[1] == '-'; }

// What is wrong with the values of the option at `at`, or empty; `used` receives how
// many words after the option are its values.
std::string check_values(int argc, char** argv, int at, const ValueSpec& spec, int* used) {
  const int count = spec.name[1] ? 2 : 1;
  for (int k = 0; k < count; ++k) {
    const int word = at + 1 + k;
    if (word >= argc) return tq_format("%s: %s is missing (%s)", spec.option, spec.name[k], spec.usage);
    if (is_option(argv[word]))
      return tq_format("%s: %s is missing, '%s' is an option (%s)", spec.option, spec.name[k],
                       tq_shown(argv[word]).c_str(), spec.usage);
  }
  *used = count;
  const char* value = argv[at + 1];
  const std::string shown = tq_shown(value);
  switch (spec.kind) {
    case ValueKind::text: break;
    case ValueKind::addresses: {
      std::vector<uint32_t> list;
      if (!vq_native_parse_list(value, list))
        return tq_format("%s: '%s' holds an address outside 0 to %llX", spec.option, shown.c_str(),
                         static_cast<unsigned long long>(VQ_NATIVE_ADDR_MAX));
      break;
    }
    case ValueKind::press: {
      Press p;
      if (!tq_press_parse_exact(value, &p))
        return tq_format("%s: '%s' is not a press KEY:FROM-TO with whole frame numbers", spec.option,
                         shown.c_str());
      break;
    }
    case ValueKind::headless: {
      int32_t n = 0;
      if (!tq_headless_frames(value, &n))
        return tq_format("%s: N '%s' is not a whole number of frames from 0 to %lld", spec.option, shown.c_str(),
                         static_cast<long long>(kMaxWhole));
      if (tq_headless_has_scale(argc, argv, at)) {
        if (!tq_headless_scale(argv[at + 3], &n))
          return tq_format("%s: SCALE '%s' is not a whole number from 1 to 4", spec.option,
                           tq_shown(argv[at + 3]).c_str());
        *used = 3;
      }
      break;
    }
    case ValueKind::preview: {
      int64_t zone = 0;
      if (at + 2 < argc && tq_word_may_be_number(argv[at + 2])) {
        if (!tq_number_whole(argv[at + 2], 0, kMaxWhole, &zone))
          return tq_format("%s: ZONE '%s' is not a whole number from 0 to %lld", spec.option,
                           tq_shown(argv[at + 2]).c_str(), static_cast<long long>(kMaxWhole));
        *used = 2;
      }
      break;
    }
  }
  return {};
}

constexpr const char* kFlagOptions[] = {"--list-renderers", "--with-menu",   "--interpreter", "--native",
                                        "--native-verify",  "--native-report", "--handheld"};

// How many words after the option at `at` its scan would take as values (0 for a flag
// or a word that is no option), as far as the command line goes.
int value_count(int argc, char** argv, int at) {
  int n = 0;
  if (is(argv[at], kPreviewOption.option)) n = at + 2 < argc && tq_word_may_be_number(argv[at + 2]) ? 2 : 1;
  for (const ValueSpec& spec : kValueOptions)
    if (is(argv[at], spec.option))
      n = spec.kind == ValueKind::headless ? (tq_headless_has_scale(argc, argv, at) ? 3 : 2) : 1;
  return std::min(n, argc - 1 - at);
}

bool is_known_option(const char* word) {
  for (const char* flag : kFlagOptions)
    if (is(word, flag)) return true;
  for (const ValueSpec& spec : kValueOptions)
    if (is(word, spec.option)) return true;
  return is(word, kPreviewOption.option);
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
    u.notes.push_back({at, tq_format("%s '%s' holds no address, so it changes nothing", option, shown.c_str())});
  for (uint32_t entry : notes.empty_entries)
    u.notes.push_back(
        {at, tq_format("%s '%s': entry %u holds no address and counts as 0", option, shown.c_str(), entry)});
  if (notes.unread)
    u.notes.push_back({at, tq_format("%s '%s': the list ends before '%s', which is not read", option,
                                     shown.c_str(), tq_shown(notes.unread).c_str())});
}

// A press the headless runner takes: one whose frames run forwards.
bool press_runs(const char* value) {
  Press p;
  return tq_press_parse_exact(value, &p) && p.from <= p.to;
}

// The native options, by the scan of tq_startup_native_options.
void take_native(ArgUse& u) {
  for (int i = 1; i < u.argc; ++i) {
    const char* a = u.argv[i];
    if (is(a, "--interpreter") || is(a, "--native") || is(a, "--native-verify")) u.take(i, 0);
    if (is(a, "--native-report") && u.headless()) u.take(i, 0);
    for (const ValueOption& v : kNativeValues) {
      if (!is(a, v.name) || i + 1 >= u.argc) continue;
      const bool list = is(a, "--native-only") || is(a, "--native-skip");
      // Of a repeated profile option the last one wins: its value is the one kept.
      const bool used = is(a, "--native-profile-out") ? u.headless() && u.argv[i + 1] == u.native.profile_out
                        : is(a, "--native-profile")
                            ? u.native.native && !u.native.verify && u.argv[i + 1] == u.native.profile
                            : u.native.native;
      if (used) u.take(i, 1);
      if (used && list) note_list(u, i);
      ++i;
      break;
    }
  }
}

// Why the argument at `at`, which no scan took, is ignored.
std::string why_ignored(const ArgUse& u, int at) {
  const char* a = u.argv[at];
  const bool known = is_known_option(a);
  if (u.mode == RunMode::list) return "--list-renderers takes no other argument";
  if (u.mode == RunMode::preview) return "the bezel preview takes only OUT [ZONE] and --with-menu";
  if (is(a, "--headless")) return "only the first --headless runs";
  if (is(a, "--press") && u.headless() && at + 1 < u.argc) {
    Press p;
    if (tq_press_parse_exact(u.argv[at + 1], &p))
      return tq_format("FROM %d is above TO %d, so it presses nothing", p.from, p.to);
  }
  const bool headless_only =
      is(a, "--press") || is(a, "--wav") || is(a, "--native-report") || is(a, "--native-profile-out");
  if (headless_only && !u.headless()) return "it applies to headless runs only";
  const bool window_only = is(a, "--renderer") || is(a, "--handheld");
  if (window_only && u.headless()) return "it applies to the windowed game only";
  if (is(a, "--with-menu")) return "it applies to --bezel-preview only";
  if (is(a, "--bezel-preview")) return "OUT is missing";
  if (is(a, "--native-profile") && u.native.native && u.native.verify) return "verify mode loads no profile";
  if (is(a, "--native-profile") && !u.native.native) return "interpreter mode runs no recompiled code";
  // The options of which the last one given wins.
  if (is(a, "--wav") || is(a, "--renderer") || is(a, "--native-profile") || is(a, "--native-profile-out"))
    return tq_format("a later %s takes its place", a);
  if (known) return "interpreter mode runs no recompiled code";
  if (a[0] == '-') return "not an option";
  if (std::strstr(a, ".zip")) return "only the first argument holding .zip names the ROM set";
  return "no option takes it";
}

// Drivers tried on a handheld when the user left the choice to SDL.
constexpr const char* kHandheldRenderers = "opengles2,vulkan,software";

// The runtime takes a list with no entries as absent.
const uint32_t* list_or_null(const std::vector<uint32_t>& list) {
  return list.empty() ? nullptr : list.data();
}

}  // namespace

std::string tq_startup_check_args(int argc, char** argv) {
  // Before the values: a picture named x.zip.ppm is the ROM set by the rule of the first
  // zip, and the word after it would only be blamed as a bad SCALE.
  std::vector<RunFile> rom;
  if (const int at = tq_startup_rom_arg(argc, argv)) rom.push_back({"the ROM set", argv[at]});
  const std::string clash = tq_output_clash(rom, tq_run_outputs(argc, argv, nullptr));
  if (!clash.empty()) return clash;
  for (int i = 1; i < argc; ++i)
    for (const ValueSpec& spec : kValueOptions) {
      if (!is(argv[i], spec.option)) continue;
      int used = 0;
      std::string problem = check_values(argc, argv, i, spec, &used);
      if (!problem.empty()) return problem;
      i += used;
      break;
    }
  return {};
}

std::string tq_startup_check_preview(int argc, char** argv) {
  for (int i = 1; i <= argc - 2; ++i)
    if (is(argv[i], kPreviewOption.option)) {
      int used = 0;
      return check_values(argc, argv, i, kPreviewOption, &used);
    }
  return {};
}

std::vector<std::string> tq_startup_arg_notes(int argc, char** argv, RunMode mode) {
  ArgUse u{argc, argv, mode, tq_startup_native_options(argc, argv), std::vector<bool>(size_t(argc)), {}};
  if (mode == RunMode::list) {
    for (int i = 1; i < argc; ++i)
      if (is(argv[i], "--list-renderers")) u.take(i, 0);
  } else if (mode == RunMode::preview) {
    for (int i = 1; i <= argc - 2; ++i)
      if (is(argv[i], "--bezel-preview")) {
        u.take(i, value_count(argc, argv, i));
        break;
      }
    for (int i = 1; i < argc; ++i)
      if (is(argv[i], "--with-menu")) u.take(i, 0);
  } else {
    if (const int rom = tq_startup_rom_arg(argc, argv)) u.take(rom, 0);
    take_native(u);
    if (u.headless()) {
      if (const int at = tq_headless_at(argc, argv)) u.take(at, value_count(argc, argv, at));
      int wav = 0;  // the last one is the WAV path
      for (int i = 1; i <= argc - 2; ++i) {
        if (is(argv[i], "--press") && press_runs(argv[i + 1])) u.take(i, 1);
        if (is(argv[i], "--wav")) wav = i;
      }
      if (wav) u.take(wav, 1);
    } else {
      int renderer = 0;  // the last one is the list tried
      for (int i = 1; i < argc; ++i) {
        if (is(argv[i], "--handheld")) u.take(i, 0);
        if (is(argv[i], "--renderer") && i + 1 < argc) renderer = i++;
      }
      if (renderer) u.take(renderer, 1);
    }
  }
  for (int i = 1; i < argc; ++i) {
    if (u.taken[size_t(i)]) continue;
    // An option is named with the values it would have taken.
    const int values = is_known_option(argv[i]) ? value_count(argc, argv, i) : 0;
    std::string words = tq_shown(argv[i]);
    for (int k = 1; k <= values; ++k) words += " " + tq_shown(argv[i + k]);
    u.notes.push_back({i, tq_format("ignoring '%s': %s", words.c_str(), why_ignored(u, i).c_str())});
    i += values;
  }
  std::stable_sort(u.notes.begin(), u.notes.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::string> lines;
  for (auto& note : u.notes) lines.push_back(std::move(note.second));
  return lines;
}

NativeOptions tq_startup_native_options(int argc, char** argv) {
  NativeOptions o;
  for (int i = 1; i < argc; ++i) {
    for (const FlagOption& f : kNativeFlags)
      if (is(argv[i], f.name)) f.apply(o);
    for (const ValueOption& v : kNativeValues)
      if (is(argv[i], v.name) && i + 1 < argc) {
        v.apply(o, argv[i + 1]);
        ++i;
        break;
      }
  }
  return o;
}

WindowChoice tq_startup_window_choice(int argc, char** argv, Settings& settings,
                                      const char* env_renderer) {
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
        std::fprintf(stderr, "cannot read profile %s: %s; keeping the built-in profile\n", path.c_str(),
                     tq_file_strerror(err));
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
