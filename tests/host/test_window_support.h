// A scratch working directory for tests that run the windowed game, which reads and
// writes settings.ini and eeprom.nv where it runs.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace tq_window_test {

class Scratch {
public:
    Scratch()
    {
        char name[] = "/tmp/tq_window_XXXXXX";
        dir = mkdtemp(name);
        previous = std::filesystem::current_path();
        std::filesystem::current_path(dir);
    }
    ~Scratch()
    {
        std::filesystem::current_path(previous);
        std::filesystem::remove_all(dir);
    }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;

    void write(const char* name, const std::string& text) const { std::ofstream(dir / name) << text; }
    std::string read(const char* name) const
    {
        std::stringstream s;
        s << std::ifstream(dir / name).rdbuf();
        return s.str();
    }

    std::filesystem::path dir;

private:
    std::filesystem::path previous;
};

}  // namespace tq_window_test
