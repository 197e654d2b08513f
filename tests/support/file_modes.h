#pragma once
// Whether file modes stop this process. Root, or any process allowed to pass over file
// permissions, reads and writes a file of mode 0444 or 000 all the same, so a test of
// what such a mode refuses has nothing to show when run that way; the CI may run as
// root. The answer comes from trying, not from the user id.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace tq_test {

inline bool file_modes_bind(const std::filesystem::path& dir) {
  const std::filesystem::path probe = dir / ".mode-probe";
  std::ofstream(probe) << "x";
  ::chmod(probe.c_str(), 0444);
  const int fd = ::open(probe.c_str(), O_WRONLY);
  if (fd >= 0) ::close(fd);
  std::filesystem::remove(probe);
  return fd < 0;
}

}  // namespace tq_test
