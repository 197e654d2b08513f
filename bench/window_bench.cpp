// Runs the windowed game for a number of seconds and then closes it as a user would.
// Usage: window_bench [SECONDS] [ROMSET.zip]. It runs in a scratch directory of its own,
// so no settings.ini or eeprom.nv of the user's is read or written; everything else
// (SDL_VIDEODRIVER, TQ_ variables) comes from the environment as for the game.
#include <SDL.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "board/vq.h"
#include "host/settings.h"
#include "host/window.h"

int main(int argc, char** argv)
{
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 60;
    const std::string zip = std::filesystem::absolute(argc > 2 ? argv[2] : TQ_SELFTEST_ZIP).string();
    char dir[] = "/tmp/window_bench_XXXXXX";
    if (!mkdtemp(dir) || chdir(dir) != 0) {
        std::perror("scratch directory");
        return 1;
    }
    auto m = std::make_unique<vq_machine_t>();
    char err[256] = {};
    if (vq_init(m.get(), zip.c_str(), err, sizeof err) != 0) {
        std::fprintf(stderr, "window_bench: %s\n", err);
        return 1;
    }
    std::fprintf(stderr, "window_bench: %d s of the windowed game on %s\n", seconds, zip.c_str());
    std::thread closer([seconds] {
        std::this_thread::sleep_for(std::chrono::seconds(seconds) + std::chrono::milliseconds(500));
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
    });
    Settings settings;
    EepromFile eeprom;
    eeprom.path = "eeprom.nv";  // the scratch folder has none to load
    char arg0[] = "window_bench";
    char* game_argv[] = {arg0, nullptr};
    const int rc = tq_window_main(m.get(), settings, eeprom, 1, game_argv);
    closer.join();
    std::filesystem::remove_all(dir);
    return rc;
}
