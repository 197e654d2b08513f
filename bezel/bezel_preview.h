// The bezel preview: the cockpit drawn once from sample telemetry into a BMP file.
#pragma once

#include "bezel/telemetry.h"

struct BezelPreviewArgs {
  const char* out = nullptr;  // BMP path
  int zone = 0;
  bool with_menu = false;  // "--with-menu": the menu drawn over the cockpit
};

// Finds "--bezel-preview OUT [ZONE]" among the arguments; false when absent or OUT is
// missing. ZONE is 0 when absent or when the next argument begins with '-'. "--with-menu"
// counts wherever it stands.
bool bezel_preview_find_args(int argc, char** argv, BezelPreviewArgs& args);

// Sample record the preview draws: in game, a boss up, the given zone on the route.
GameTelemetry bezel_preview_telemetry(int zone);

// Opens a 1280 x 720 software-rendered window, draws the bezel (and the menu on its AUDIO
// tab with the default settings when asked) and writes the BMP.
// Returns the process exit code: 0 on success, 1 with a message on stderr on failure.
int bezel_preview_run(const BezelPreviewArgs& args);
