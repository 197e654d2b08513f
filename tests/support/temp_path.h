#pragma once
// Paths in the temporary directory for tests that write files.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>

namespace tq_test {

// A path in the temporary directory, unique to this process.
inline std::string temp_path(const std::string& name) {
    return ::testing::TempDir() + "tq_" + std::to_string(::getpid()) + "_" + name;
}

// The same, removed (file or empty directory) when the test is done with it.
struct TempPath {
    std::string s;

    explicit TempPath(const std::string& name) : s(temp_path(name)) {
        std::remove(s.c_str());
    }
    ~TempPath() { std::remove(s.c_str()); }
    TempPath(const TempPath&) = delete;
    TempPath& operator=(const TempPath&) = delete;
    const char* c_str() const { return s.c_str(); }
};

}  // namespace tq_test
