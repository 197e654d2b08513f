#pragma once
// Character devices for tests of what a save does with them. A save that wrongly took
// one for a file would put a file in its place; run as root, that would be the system's
// own /dev/full or /dev/null. So the device is made afresh in the test's folder when
// this user may make device nodes (root may), and only a user who may not (and so
// cannot replace anything in /dev either) is given the system's.
#include <filesystem>
#include <string>

#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace tq_test {

inline std::filesystem::path device_in(const std::filesystem::path& dir, const char* name,
                                       unsigned minor) {
  const std::filesystem::path node = dir / name;
  if (::mknod(node.c_str(), S_IFCHR | 0666, makedev(1, minor)) == 0) return node;
  return std::filesystem::path("/dev") / name;
}

// Takes no byte: every write fails with ENOSPC.
inline std::filesystem::path full_device(const std::filesystem::path& dir) {
  return device_in(dir, "full", 7);
}

// Takes every byte.
inline std::filesystem::path null_device(const std::filesystem::path& dir) {
  return device_in(dir, "null", 3);
}

}  // namespace tq_test
