// Where the program finds the user's ROM set. Kept apart from the rest of the start-up
// so that the build's set-up step (tq_romset_crcs) finds the very set the program will
// load, without linking the emulator.
#pragma once

#include <string>

#include "host/settings.h"

// Position of the argument that names the ROM set: the first that does not begin with
// '-' and contains ".zip" (an option's argument counts too); 0 when there is none.
int tq_startup_rom_arg(int argc, char** argv);

// The ROM set path: the first argument that does not begin with '-' and contains ".zip",
// else the rom= setting, else "quelmor.zip" or "roms/quelmor.zip" in the working folder,
// else the same two in `exe_folder` (when not empty), each taken when it is a regular
// file that opens for reading. Empty when none of them applies. Paths from the argument
// or the setting are not checked here; loading the set reports them.
std::string tq_startup_find_rom(int argc, char** argv, const Settings& settings,
                                const std::string& exe_folder);

// The folder of the running program; empty when the system does not say.
std::string tq_startup_exe_folder();
