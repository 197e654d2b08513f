// Sets a build up for the user's ROM set; scripts/run.sh calls it with the arguments it
// is about to run the program with, from the folder it runs it in:
//   tq_romset_crcs [ARGS...]
// The set is the one the program would load: found by the program's own search (an
// argument, rom= in settings.ini, the working folder, the program's folder; this tool
// is built beside the program, so its folder is the program's).
//   - nothing on stdout, exit 0: no set is found, this build recognises it, or the zip
//     cannot be opened (the program reports those itself);
//   - the fourteen CRC-32 values as TQ_ROM_CRCS takes them, exit 0: every member was
//     found by name and length, and the build needs their CRCs;
//   - exit 1: members are missing or have the wrong length, listed on stderr.
#include <cstdio>
#include <string>
#include <vector>

#include "board/romset_match.h"
#include "host/rom_search.h"
#include "host/settings.h"
#include "host/tq_format.h"

int main(int argc, char** argv) {
    // What the settings file has wrong is the program's to say, when it starts.
    Settings settings;
    settings.load("settings.ini");
    const std::string zip = tq_startup_find_rom(argc, argv, settings, tq_startup_exe_folder());
    std::vector<tq_zip_member_t> members;
    if (zip.empty() || !tq_zip_members(zip.c_str(), &members) || tq_romset_recognised(members)) return 0;

    tq_row_match_t rows[TQ_ROM_COUNT];
    if (!tq_romset_match_names(members, rows)) {
        std::fprintf(stderr,
                     "romset: %s is not a ROM set this build knows, and members are missing "
                     "or have the wrong size:\n",
                     tq_shown_path(zip).c_str());
        for (int i = 0; i < TQ_ROM_COUNT; ++i) {
            const auto expected = static_cast<unsigned long long>(ROMS[i].length);
            if (rows[i].state == TQ_ROW_MISSING)
                std::fprintf(stderr, "romset: %s (%llu bytes) missing\n", ROMS[i].name, expected);
            else if (rows[i].state == TQ_ROW_WRONG_SIZE)
                std::fprintf(stderr, "romset: %s (%llu bytes) has %llu bytes\n", ROMS[i].name, expected,
                             static_cast<unsigned long long>(rows[i].size));
        }
        return 1;
    }
    for (int i = 0; i < TQ_ROM_COUNT; ++i)
        std::printf("%s0x%08x", i ? ";" : "", static_cast<unsigned>(rows[i].crc));
    std::printf("\n");
    return 0;
}
