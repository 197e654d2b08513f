#pragma once
// A whole machine on the self-test ROM set for the host tests; the build names the set's
// path in TQ_SELFTEST_ZIP_FILE.
#include <gtest/gtest.h>

#include <memory>

#include "board/vq.h"

namespace tq_host_test {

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
    if (vq_init(m.get(), TQ_SELFTEST_ZIP_FILE, err, sizeof err) != 0) {
        ADD_FAILURE() << "self-test machine: " << err;
        m.reset();
    }
    return m;
}

}  // namespace tq_host_test
