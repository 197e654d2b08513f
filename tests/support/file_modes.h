#pragma once
// Whether file modes stop this process. Root, or any process allowed to pass over file
// permissions, reads and writes a file of mode 0444 or 000 all the same, so a test of
// what such a mode refuses has nothing to show when run that way; the CI may run as
// root. The answer comes from trying, not from the user id.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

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

// A copy of `file` in `dir` that every user may read (and run, when it is a program).
// The user run_where_file_modes_bind becomes reaches only `dir`: the build tree, with the
// ROM set and the program in it, may lie in a folder that only its owner may enter.
inline std::filesystem::path readable_copy(const std::filesystem::path& file, const std::filesystem::path& dir) {
  const std::filesystem::path copy = dir / file.filename();
  std::filesystem::copy_file(file, copy, std::filesystem::copy_options::overwrite_existing);
  const bool program = ::access(file.c_str(), X_OK) == 0;
  ::chmod(copy.c_str(), program ? 0755 : 0644);
  return copy;
}

// Runs `body` where file modes bind: in this process when they already do there, else,
// when this process is root, in a child that has become the unprivileged user 65534, so
// the cases of modes run on a CI that runs as root too. `dir` (the body's working
// folder) is opened to that user; what else the body reads it must reach from there
// (readable_copy). The child's failures are printed as they happen and fail the test
// here. False, with nothing run, when neither is possible.
inline bool run_where_file_modes_bind(const std::filesystem::path& dir, const std::function<void()>& body) {
  if (file_modes_bind(dir)) {
    body();
    return true;
  }
  if (::geteuid() != 0) return false;
  constexpr uid_t kNobody = 65534;
  if (::chmod(dir.c_str(), 0777) != 0) return false;
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid < 0) return false;
  if (pid == 0) {
    // 3: the user could not be taken on, so nothing ran.
    int code = 3;
    if (::setgroups(0, nullptr) == 0 && ::setgid(kNobody) == 0 && ::setuid(kNobody) == 0 &&
        file_modes_bind(dir)) {
      body();
      code = ::testing::Test::HasFailure() ? 1 : 0;
    }
    std::fflush(nullptr);
    ::_exit(code);
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  EXPECT_TRUE(WIFEXITED(status)) << "the run as user 65534 ended by signal " << WTERMSIG(status);
  if (WIFEXITED(status) && WEXITSTATUS(status) == 3) return false;
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the run as user 65534 failed (its failures are printed above)";
  return true;
}

// Runs `body` as this process and, when this process passes over file modes (root), once
// more as the unprivileged user 65534 (run_where_file_modes_bind): what a file's own mode
// decides holds for root and an ordinary user alike, so CI shows both wherever it runs.
// Each run is given an empty folder of its own in `dir`, made by the user it runs as;
// the body tells the two apart by ::geteuid(). False when the ordinary user's run could
// not be made.
inline bool run_as_root_and_user(const std::filesystem::path& dir,
                                 const std::function<void(const std::filesystem::path&)>& body) {
  auto in_own_folder = [&] {
    const std::filesystem::path own = dir / ("user-" + std::to_string(::geteuid()));
    std::filesystem::create_directory(own);
    body(own);
  };
  in_own_folder();
  if (file_modes_bind(dir)) return true;
  return run_where_file_modes_bind(dir, in_own_folder);
}

}  // namespace tq_test
