#pragma once
// A full disk for tests that must see a write fail, whoever runs them: a read-only
// folder does not stop root, but the limit on the size of a process's files holds for
// every user.
#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

namespace tq_test {

// While the record lives, a write that would take any file of this process past `bytes`
// fails with EFBIG instead of raising SIGXFSZ. Only the soft limit moves, so it can be
// put back.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &old_);
        old_handler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = old_;
        limit.rlim_cur = bytes;
        EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, old_handler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit old_{};
    void (*old_handler_)(int) = SIG_DFL;
};

}  // namespace tq_test
