// Program entry of Tessarine. The modes are tried in order; each one that applies runs
// and ends the program. Exit code 0 on success, 1 on every start-up failure.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bezel/bezel_preview.h"
#include "board/vq.h"
#include "host/headless.h"
#include "host/rom_search.h"
#include "host/run_files.h"
#include "host/sdl_layer.h"
#include "host/settings.h"
#include "host/startup.h"
#include "host/tq_format.h"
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

void print_arg_notes(int argc, char** argv, RunMode mode) {
    for (const std::string& note : tq_startup_arg_notes(argc, argv, mode))
        std::fprintf(stderr, "Tessarine: %s\n", note.c_str());
}

// Settings, notice, ROM set, machine and eeprom.nv (`saves`: whether this run saves it at
// the end). False, with the reason on stderr, when the machine could not be built or an
// output of the run is one of its inputs.
bool start_machine(int argc, char** argv, bool saves, Settings& settings, EepromFile& eeprom) {
    for (const std::string& problem : settings.load("settings.ini"))
        std::fprintf(stderr, "%s\n", problem.c_str());
    std::fprintf(stderr, "%s", kNotice);

    const std::string rom = tq_startup_find_rom(argc, argv, settings, tq_startup_exe_folder());
    if (rom.empty()) {
        std::fprintf(stderr, "%s", kRomNotFound);
        return false;
    }
    // Compared as files, so a link or "./" to the set is caught as well as its own name.
    const std::string clash = tq_output_clash(tq_run_inputs(argc, argv, rom),
                                              tq_run_outputs(argc, argv, std::getenv("TQ_MENU_SHOT")));
    if (!clash.empty()) {
        std::fprintf(stderr, "Tessarine: %s\n", clash.c_str());
        return false;
    }
    // Room for every missing member of the set, named in one message.
    char err[1024] = {};
    if (vq_init(&M, rom.c_str(), err, sizeof err) != 0) {
        // The message holds the set's path as the user gave it.
        std::fprintf(stderr, "Tessarine: %s\n", tq_shown_path(err).c_str());
        return false;
    }
    eeprom = tq_eeprom_start(&M, "eeprom.nv", saves);
    return true;
}

// A standard stream the program was started without keeps its number taken, by a file
// no write goes through: else the first output the run opens would take that number,
// and the native report or a message would land in the picture.
void hold_standard_streams() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        const int held = ::open("/dev/null", O_RDONLY);
        if (held >= 0 && held != fd) {
            ::dup2(held, fd);
            ::close(held);
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    hold_standard_streams();
    // An output that is a pipe or FIFO whose reader went away fails its write, which is
    // said like any other, instead of ending the program without a word.
    std::signal(SIGPIPE, SIG_IGN);
    // Likewise a write past the limit on file size (ulimit -f) fails as a full disk does,
    // named, with the old file kept and the temporary removed, instead of killing the run.
    std::signal(SIGXFSZ, SIG_IGN);
    if (has_arg(argc, argv, "--list-renderers")) {
        print_arg_notes(argc, argv, RunMode::list);
        return list_renderers();
    }

    BezelPreviewArgs preview;
    if (bezel_preview_find_args(argc, argv, preview)) {
        std::string bad = tq_startup_check_preview(argc, argv);
        if (bad.empty()) bad = tq_preview_clash(argc, argv, preview.out);
        if (!bad.empty()) {
            std::fprintf(stderr, "Tessarine: %s\n", bad.c_str());
            return 1;
        }
        print_arg_notes(argc, argv, RunMode::preview);
        return bezel_preview_run(preview);
    }

    // A command line with a bad value does nothing else: a typo must not run as another
    // number or write to a file named after an option.
    const std::string bad = tq_startup_check_args(argc, argv);
    if (!bad.empty()) {
        std::fprintf(stderr, "Tessarine: %s\n", bad.c_str());
        return 1;
    }
    HeadlessArgs headless;
    const bool is_headless = tq_headless_parse(argc, argv, &headless);
    // What no scan takes still runs, but never unseen: a typo of an option would.
    print_arg_notes(argc, argv, is_headless ? RunMode::headless : RunMode::windowed);

    Settings settings;
    EepromFile eeprom;
    if (!start_machine(argc, argv, !is_headless, settings, eeprom)) return 1;
    tq_startup_native(&M, tq_startup_native_options(argc, argv), tq_startup_native_runtime());

    if (is_headless) return tq_headless_run(&M, headless);
    // The windowed game frees the machine itself, in its shut-down order.
    return tq_window_main(&M, settings, eeprom, argc, argv);
}
