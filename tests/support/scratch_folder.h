#pragma once
// The tests' scratch folder: a TemporaryFolder named for the running test as well.

#include "temporary_folder.h"

#include <gtest/gtest.h>

#include <string>

namespace corvida::testing {

// The running test's suite and name (parameterised names hold slashes, which the folder's name
// replaces), or nothing outside a test.
inline std::string runningTestName() {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    return test ? std::string(test->test_suite_name()) + "-" + test->name() : std::string();
}

class ScratchFolder : public TemporaryFolder {
  public:
    ScratchFolder() : TemporaryFolder(runningTestName()) {}
};

} // namespace corvida::testing
