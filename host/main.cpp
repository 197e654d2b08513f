// Program entry of Tessarine. The modes are tried in order; each one that applies runs
// and ends the program. Exit code 0 on success, 1 on every start-up failure.
#include <cstdio>
#include <cstring>
#include <string>

#include "bezel/bezel_preview.h"
#include "board/vq.h"
#include "host/headless.h"
#include "host/sdl_layer.h"
#include "host/settings.h"
#include "host/startup.h"

namespace {

// The one emulated machine; every board call receives it.
vq_machine_t M;

constexpr const char* kNotice =
    "Tessarine recompiles the game code of Korlith. It does NOT include the game: you must "
    "own an original\ncopy (the quelmor.zip ROM set from your own arcade board or a legally "
    "obtained dump) and supply it yourself.\nThe recompiled routines are derived from that "
    "game's program; do not redistribute them or the ROM.\n";

constexpr const char* kRomNotFound =
    "Tessarine: ROM not found. Put your quelmor.zip next to the executable, in roms/, or pass "
    "it as an argument (or rom= in settings.ini).\nYou need your own original copy of the "
    "game; it is not provided.\n";

// ---- Native runtime hand-off ------------------------------------------------------------
// The native runtime is not part of the build yet. These stand-ins answer as its absence
// does: no rows hooked, so every instruction is interpreted whatever the options say, and
// no profile can be read. When the runtime lands, this table becomes
//   vq_native_set_filter, vq_native_enable, vq_native_profile_load, and a function that
//   calls vq_native_profile_load_string(tq_native_profile_text).
const NativeRuntimeOps kNativeRuntime = {
    [](const uint32_t*, int, const uint32_t*, int) {},
    [](vq_machine_t*, int) {},
    [](const char*) { return -1; },
    [] {},
};
// -----------------------------------------------------------------------------------------

bool has_arg(int argc, char** argv, const char* option) {
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], option) == 0) return true;
  return false;
}

int list_renderers() {
  if (!tqsdl_init_video()) {
    std::fprintf(stderr, "SDL_Init failed: %s\n", SDL_GetError());
    return 1;
  }
  std::printf("video driver: %s\nrender drivers:", tqsdl_current_video_driver());
  for (int i = 0; i < tqsdl_num_render_drivers(); ++i) std::printf(" %s", tqsdl_render_driver_name(i));
  std::printf("\n");
  SDL_Quit();
  return 0;
}

// Settings, notice, ROM set, machine and eeprom.nv. False, with the reason on stderr,
// when the machine could not be built.
bool start_machine(int argc, char** argv) {
  Settings settings;
  settings.load("settings.ini");
  std::fprintf(stderr, "%s", kNotice);

  const std::string rom = tq_startup_find_rom(argc, argv, settings);
  if (rom.empty()) {
    std::fprintf(stderr, "%s", kRomNotFound);
    return false;
  }
  char err[256] = {};
  if (vq_init(&M, rom.c_str(), err, sizeof err) != 0) {
    std::fprintf(stderr, "Tessarine: %s\n", err);
    return false;
  }
  // A missing or short eeprom.nv leaves the EEPROM as a fresh board has it.
  vq_eeprom_load(&M, "eeprom.nv");
  return true;
}

int run_windowed() {
  std::fprintf(stderr, "Tessarine: the windowed game is not built yet; run it with "
                       "--headless N OUT [SCALE]\n");
  vq_free(&M);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (has_arg(argc, argv, "--list-renderers")) return list_renderers();

  BezelPreviewArgs preview;
  if (bezel_preview_find_args(argc, argv, preview)) return bezel_preview_run(preview);

  if (!start_machine(argc, argv)) return 1;
  tq_startup_native(&M, tq_startup_native_options(argc, argv), kNativeRuntime);

  HeadlessArgs headless;
  if (tq_headless_parse(argc, argv, &headless)) return tq_headless_run(&M, headless);
  return run_windowed();
}
