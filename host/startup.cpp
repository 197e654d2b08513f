#include "host/startup.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "board/tq_file.h"
#include "host/emulation.h"
#include "host/headless.h"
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
enum class ValueKind { text, addresses, press, headless };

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

// Every option of the program begins with two dashes; a value never does (N may be
// negative, a path may be "-").
bool is_option(const char* word) { return word[0] == '-' && word[1] == '-'; }

// What is wrong with the values of the option at `at`, or empty; `used` receives how
// many words after the option are its values.
std::string check_values(int argc, char** argv, int at, const ValueSpec& spec, int* used) {
  const int count = spec.name[1] ? 2 : 1;
  for (int k = 0; k < count; ++k) {
    const int word = at + 1 + k;
    if (word >= argc) return tq_format("%s: %s is missing (%s)", spec.option, spec.name[k], spec.usage);
    if (is_option(argv[word]))
      return tq_format("%s: %s is missing, '%s' is an option (%s)", spec.option, spec.name[k], argv[word],
                    spec.usage);
  }
  *used = count;
  const char* value = argv[at + 1];
  switch (spec.kind) {
    case ValueKind::text: break;
    case ValueKind::addresses: {
      std::vector<uint32_t> list;
      if (!vq_native_parse_list(value, list))
        return tq_format("%s: '%s' holds an address outside 0 to %llX", spec.option, value,
                      static_cast<unsigned long long>(VQ_NATIVE_ADDR_MAX));
      break;
    }
    case ValueKind::press: {
      Press p;
      if (!tq_press_parse_exact(value, &p))
        return tq_format("%s: '%s' is not a press KEY:FROM-TO with whole frame numbers", spec.option, value);
      break;
    }
    case ValueKind::headless: {
      int32_t n = 0;
      if (!tq_headless_frames(value, &n))
        return tq_format("%s: N '%s' is not a whole number of frames", spec.option, value);
      if (tq_headless_has_scale(argc, argv, at)) {
        if (!tq_headless_scale(argv[at + 3], &n))
          return tq_format("%s: SCALE '%s' is not a whole number from 1 to 4", spec.option, argv[at + 3]);
        *used = 3;
      }
      break;
    }
  }
  return {};
}

// Drivers tried on a handheld when the user left the choice to SDL.
constexpr const char* kHandheldRenderers = "opengles2,vulkan,software";

// The runtime takes a list with no entries as absent.
const uint32_t* list_or_null(const std::vector<uint32_t>& list) {
  return list.empty() ? nullptr : list.data();
}

}  // namespace

std::string tq_startup_check_args(int argc, char** argv) {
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
      vq_native_profile_load,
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
      errno = 0;
      if (rt.profile_load(o.profile, &matched) != 0)
        std::fprintf(stderr, "cannot read profile %s: %s; keeping the built-in profile\n", o.profile,
                     tq_file_strerror(errno));
      else if (matched == 0)
        std::fprintf(stderr, "profile %s names no row of the table; keeping the built-in profile\n",
                     o.profile);
      else
        from_file = true;
    }
    // Without a usable profile every row would run, the known-bad ones included.
    if (!from_file) rt.profile_load_builtin();
  }
  std::fprintf(stderr, "recompiled game code enabled%s\n", o.verify ? " (verify)" : "");
}

void tq_startup_note_headless_only(const NativeOptions& o) {
  if (o.report) std::fprintf(stderr, "--native-report applies to headless runs only; ignored\n");
  if (o.profile_out)
    std::fprintf(stderr, "--native-profile-out applies to headless runs only; ignored\n");
}
