#pragma once
// Where the committed fixtures (tests/fixtures) are, for tests that read reference files.
#include <string>

namespace tq_test {

// The fixtures folder of the source tree the tests were built from, so a test program
// finds it from any working folder; TQ_FIXTURES, when set, names another one instead.
std::string fixture_dir();

}  // namespace tq_test
