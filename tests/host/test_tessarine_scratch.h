// Shared by the host tests: scratch folders (the program looks for
// its files in the working folder, so each case gets an empty one of its own).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "tests/support/argv.h"

namespace tq_entry_test {

namespace fs = std::filesystem;

class ScratchDir {
 public:
  ScratchDir() : ScratchDir(fs::temp_directory_path()) {}
  // A folder of its own inside `parent`.
  explicit ScratchDir(const fs::path& parent) {
    std::string tmpl = (parent / "tq_entry_XXXXXX").string();
    if (mkdtemp(tmpl.data())) path_ = tmpl;
    EXPECT_FALSE(path_.empty()) << "mkdtemp failed";
  }
  ~ScratchDir() {
    std::error_code ec;
    if (!path_.empty()) fs::remove_all(path_, ec);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const fs::path& path() const { return path_; }

  // Writes `content` to `name` inside the folder, making sub-folders as needed.
  void write(const std::string& name, const std::string& content) const {
    const fs::path file = path_ / name;
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << content;
  }

  // Names of everything in the folder, sorted, sub-folders' contents as "dir/name".
  std::vector<std::string> listing() const {
    std::vector<std::string> names;
    for (const auto& e : fs::recursive_directory_iterator(path_))
      names.push_back(fs::relative(e.path(), path_).string());
    std::sort(names.begin(), names.end());
    return names;
  }

 private:
  fs::path path_;
};

// Makes `dir` the working folder for the lifetime of the record.
class InDir {
 public:
  explicit InDir(const fs::path& dir) : old_(fs::current_path()) { fs::current_path(dir); }
  // A run as user 65534 may not reach the folder it started in (a checkout in a 0700
  // folder); it stays where it is rather than end the test program.
  ~InDir() {
    std::error_code unreachable;
    fs::current_path(old_, unreachable);
  }
  InDir(const InDir&) = delete;
  InDir& operator=(const InDir&) = delete;

 private:
  fs::path old_;
};

}  // namespace tq_entry_test
