/*
 * Resolves the fixtures folder: a set environment variable wins, even when empty.
 */
#include "tests/support/fixtures.h"

#include <cstdlib>

namespace tq_test {

std::string fixture_dir() {
    if (const char* env = std::getenv("TQ_FIXTURES")) return env;
    return TQ_FIXTURES_DIR;
}

}  // namespace tq_test
