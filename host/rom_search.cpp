#include "host/rom_search.h"

#include <cstdio>
#include <cstring>
#include <filesystem>

#include "board/tq_file.h"

namespace {

// Searched in the working folder, then beside the program, when neither the command
// line nor the settings name a set.
constexpr const char* kRomCandidates[] = {"quelmor.zip", "roms/quelmor.zip"};

// A FIFO or folder of that name is no set, and opening a FIFO would wait for a writer.
bool can_read(const std::string& path) {
    std::FILE* f = tq_open_regular(path.c_str(), "rb");
    if (!f) return false;
    std::fclose(f);
    return true;
}

}  // namespace

int tq_startup_rom_arg(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (argv[i][0] != '-' && std::strstr(argv[i], ".zip")) return i;
    return 0;
}

std::string tq_startup_find_rom(int argc, char** argv, const Settings& settings,
                                const std::string& exe_folder) {
    if (const int at = tq_startup_rom_arg(argc, argv)) return argv[at];
    if (!settings.rom.empty()) return settings.rom;
    for (const char* candidate : kRomCandidates)
        if (can_read(candidate)) return candidate;
    if (!exe_folder.empty())
        for (const char* candidate : kRomCandidates) {
            const std::string beside = exe_folder + "/" + candidate;
            if (can_read(beside)) return beside;
        }
    return {};
}

std::string tq_startup_exe_folder() {
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : exe.parent_path().string();
}
