#pragma once
// Command lines for tests of argument parsing and program entry points.
#include <string>
#include <utility>
#include <vector>

namespace tq_test {

// A command line as main() receives it: the words as they stand (argv[0]
// among them), then a null after the last.
class Argv {
 public:
  explicit Argv(std::vector<std::string> words) : words_(std::move(words)) {
    for (std::string& s : words_) ptrs_.push_back(s.data());
    ptrs_.push_back(nullptr);
  }
  Argv(const Argv&) = delete;
  Argv& operator=(const Argv&) = delete;

  int argc() const { return static_cast<int>(words_.size()); }
  char** argv() { return ptrs_.data(); }

 private:
  std::vector<std::string> words_;
  std::vector<char*> ptrs_;
};

// The program's name, then args.
inline Argv command_line(std::vector<std::string> args) {
  args.insert(args.begin(), "tessarine");
  return Argv(std::move(args));
}

}  // namespace tq_test
