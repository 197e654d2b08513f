#pragma once
// Runs a program as a user runs it from a shell: in a given folder, with words as its
// arguments (no shell between), judged by its exit code and what it printed.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/argv.h"

namespace tq_test {

struct ProcessResult {
  int exit_code = -1;  // -1: did not end normally
  std::string out, err;
};

using EnvVars = std::vector<std::pair<std::string, std::string>>;

// Where a program's stdout goes instead of ProcessResult::out: into `file` (a device such
// as /dev/full), or nowhere at all, the stream closed.
struct StdoutTo {
  std::string file;
  bool closed = false;
};

inline std::string read_file(const std::filesystem::path& path) {
  std::ifstream f(path, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

// Runs `words` (the program, found on PATH unless it is a path, then its arguments) in
// `dir` with `env` added to the environment. The output is kept outside `dir`, so the
// folder holds only what the program made. A run that outlasts `limit` is killed.
// `file_size_limit` is the limit on the size of the files it writes, as `ulimit -f` sets
// it in a shell; the program meets it with the signal at its default, as from a shell,
// so what it does there is its own doing.
inline ProcessResult run_process(const std::filesystem::path& dir, std::vector<std::string> words,
                                 const EnvVars& env, std::chrono::seconds limit,
                                 const StdoutTo* stdout_to = nullptr, rlim_t file_size_limit = RLIM_INFINITY) {
  ProcessResult r;
  std::string capture = (std::filesystem::temp_directory_path() / "tq_capture_XXXXXX").string();
  if (!mkdtemp(capture.data())) {
    ADD_FAILURE() << "mkdtemp failed";
    return r;
  }
  const std::string out_path = capture + "/stdout";
  const std::string err_path = capture + "/stderr";
  Argv argv(std::move(words));
  const pid_t pid = fork();
  if (pid == 0) {
    const char* out_target = stdout_to && !stdout_to->closed ? stdout_to->file.c_str() : out_path.c_str();
    const int out = open(out_target, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0 || chdir(dir.c_str()) != 0)
      _exit(127);
    if (out > 2) close(out);
    if (err > 2) close(err);
    if (stdout_to && stdout_to->closed) close(1);
    for (const auto& [name, value] : env) setenv(name.c_str(), value.c_str(), 1);
    // An ignored signal stays ignored across exec: the test's own choice must not reach it.
    std::signal(SIGXFSZ, SIG_DFL);
    if (file_size_limit != RLIM_INFINITY) {
      rlimit fsize{};
      getrlimit(RLIMIT_FSIZE, &fsize);
      fsize.rlim_cur = file_size_limit;
      if (setrlimit(RLIMIT_FSIZE, &fsize) != 0) _exit(127);
    }
    execvp(argv.argv()[0], argv.argv());
    _exit(127);
  }
  if (pid < 0) {
    ADD_FAILURE() << "fork failed";
  } else {
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (waitpid(pid, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > deadline) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        ADD_FAILURE() << argv.argv()[0] << " did not end within " << limit.count() << " s";
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (WIFEXITED(status)) r.exit_code = WEXITSTATUS(status);
    r.out = read_file(out_path);
    r.err = read_file(err_path);
  }
  std::error_code ec;
  std::filesystem::remove_all(capture, ec);
  return r;
}

}  // namespace tq_test
