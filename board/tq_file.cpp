#include "board/tq_file.h"

#include <cstdio>
#include <string>

int tq_replace_file(const char* path, const void* data, size_t size) {
    const std::string tmp = std::string(path) + ".tmp";
    std::FILE* f = std::fopen(tmp.c_str(), "wb");
    if (!f) return -1;
    const bool written = std::fwrite(data, 1, size, f) == size;
    const bool closed = std::fclose(f) == 0;
    if (written && closed && std::rename(tmp.c_str(), path) == 0) return 0;
    std::remove(tmp.c_str());
    return -1;
}
