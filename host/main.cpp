// Program entry of Tessarine. The modes are tried in order; each one that applies runs
// and ends the program.
#include <cstdio>
#include <cstring>

#include "bezel/bezel_preview.h"
#include "host/sdl_layer.h"

namespace {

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

}  // namespace

int main(int argc, char** argv) {
  if (has_arg(argc, argv, "--list-renderers")) return list_renderers();

  BezelPreviewArgs preview;
  if (bezel_preview_find_args(argc, argv, preview)) return bezel_preview_run(preview);

  // Settings, notice, ROM search, machine, native set-up, headless runner and the
  // windowed game follow here as they are built.
  std::fprintf(stderr, "Tessarine: the game itself cannot run yet; try --list-renderers or "
                       "--bezel-preview OUT [ZONE]\n");
  return 1;
}
