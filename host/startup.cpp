#include "host/startup.h"

#include <cstdio>
#include <cstring>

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

// Searched in the working folder when neither the command line nor the settings name a set.
constexpr const char* kRomCandidates[] = {"quelmor.zip", "roms/quelmor.zip"};

// Drivers tried on a handheld when the user left the choice to SDL.
constexpr const char* kHandheldRenderers = "opengles2,vulkan,software";

bool can_read(const char* path) {
  std::FILE* f = std::fopen(path, "rb");
  if (!f) return false;
  std::fclose(f);
  return true;
}

// The runtime takes a list with no entries as absent.
const uint32_t* list_or_null(const std::vector<uint32_t>& list) {
  return list.empty() ? nullptr : list.data();
}

}  // namespace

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

std::string tq_startup_find_rom(int argc, char** argv, const Settings& settings) {
  for (int i = 1; i < argc; ++i)
    if (argv[i][0] != '-' && std::strstr(argv[i], ".zip")) return argv[i];
  if (!settings.rom.empty()) return settings.rom;
  for (const char* candidate : kRomCandidates)
    if (can_read(candidate)) return candidate;
  return {};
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
      if (rt.profile_load(o.profile, &matched) != 0)
        std::fprintf(stderr, "cannot read profile %s\n", o.profile);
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
