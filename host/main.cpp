// Program entry of Tessarine. The modes are tried in order; each one that applies runs
// and ends the program. Exit code 0 on success, 1 on every start-up failure.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "bezel/bezel_preview.h"
#include "board/tq_file.h"
#include "board/vq.h"
#include "host/headless.h"
#include "host/rom_search.h"
#include "host/sdl_layer.h"
#include "host/settings.h"
#include "host/startup.h"
#include "host/window.h"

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
bool start_machine(int argc, char** argv, Settings& settings) {
  for (const std::string& problem : settings.load("settings.ini"))
    std::fprintf(stderr, "%s\n", problem.c_str());
  std::fprintf(stderr, "%s", kNotice);

  const std::string rom = tq_startup_find_rom(argc, argv, settings, tq_startup_exe_folder());
  if (rom.empty()) {
    std::fprintf(stderr, "%s", kRomNotFound);
    return false;
  }
  char err[256] = {};
  if (vq_init(&M, rom.c_str(), err, sizeof err) != 0) {
    std::fprintf(stderr, "Tessarine: %s\n", err);
    return false;
  }
  // A missing or short eeprom.nv leaves the EEPROM as a fresh board has it. One that is
  // there and cannot be read is said, since the end of the game will write over it.
  if (vq_eeprom_load(&M, "eeprom.nv") != 0 && errno != 0 && errno != ENOENT)
    std::fprintf(stderr, "cannot read eeprom.nv: %s; the EEPROM starts erased\n", tq_file_strerror(errno));
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (has_arg(argc, argv, "--list-renderers")) return list_renderers();

  BezelPreviewArgs preview;
  if (bezel_preview_find_args(argc, argv, preview)) return bezel_preview_run(preview);

  // A command line with a bad value does nothing else: a typo must not run as another
  // number or write to a file named after an option.
  const std::string bad = tq_startup_check_args(argc, argv);
  if (!bad.empty()) {
    std::fprintf(stderr, "Tessarine: %s\n", bad.c_str());
    return 1;
  }

  Settings settings;
  if (!start_machine(argc, argv, settings)) return 1;
  const NativeOptions native = tq_startup_native_options(argc, argv);
  tq_startup_native(&M, native, tq_startup_native_runtime());

  HeadlessArgs headless;
  if (tq_headless_parse(argc, argv, &headless)) return tq_headless_run(&M, headless);
  tq_startup_note_headless_only(native);
  // The windowed game frees the machine itself, in its shut-down order.
  return tq_window_main(&M, settings, argc, argv);
}
