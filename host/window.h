// The windowed game: SDL, window and renderer, audio stream, render worker, emulation
// thread, the main loop, and the shut-down that saves eeprom.nv and settings.ini.
#pragma once

#include <SDL.h>

#include <string>

#include "host/run_files.h"
#include "host/settings.h"

struct vq_machine_t;

// Runs the windowed game on a machine made by vq_init (eeprom.nv loaded by
// tq_eeprom_start, which gave `eeprom`; native runtime wired), with the settings the
// start-up loaded; "--renderer" and "--handheld" are read from the arguments,
// TQ_RENDERER and the other TQ_ variables from the environment. Frees the machine.
// Returns the process exit code: 0, or 1 when SDL, the window or every renderer fails,
// or when eeprom.nv or settings.ini cannot be saved at the end (said on stderr with the
// reason).
int tq_window_main(vq_machine_t* m, Settings& settings, EepromFile& eeprom, int argc, char** argv);

// The first renderer of the comma-separated `list` that SDL can create on `window`, then
// SDL's own choice, then "software". A list of just "auto" goes straight to SDL's choice;
// an item that fails, or an "auto" item among others, is reported on stderr and skipped.
// Null when nothing can be created.
SDL_Renderer* tq_choose_renderer(SDL_Window* window, const std::string& list);
