#pragma once
// A whole machine on the self-test ROM set for the host tests. The set is built into
// the build tree next to this test program's folder.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <unistd.h>

#include "board/vq.h"

namespace tq_host_test {

inline std::string selftest_zip()
{
    char exe[4096];
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    std::string path = n > 0 ? std::string(exe, size_t(n)) : std::string();
    path = path.substr(0, path.rfind('/'));
    return path + "/../fixtures/selftest/selftest.zip";
}

// vq_free may run twice (the headless runner frees the machine itself).
struct MachineDeleter {
    void operator()(vq_machine_t* m) const
    {
        vq_free(m);
        delete m;
    }
};
using MachinePtr = std::unique_ptr<vq_machine_t, MachineDeleter>;

// A started machine, or null with a test failure saying why.
inline MachinePtr start_machine()
{
    MachinePtr m(new vq_machine_t{});
    char err[256] = {};
    if (vq_init(m.get(), selftest_zip().c_str(), err, sizeof err) != 0) {
        ADD_FAILURE() << "self-test machine: " << err;
        m.reset();
    }
    return m;
}

}  // namespace tq_host_test
