#pragma once

#include <gtest/gtest.h>

#include <iostream>

namespace tandrel::test {

// A test program registered as one ctest case would show "Passed" with every case skipped: a run
// that skipped any case and failed none ends with this code instead, which ctest shows as skipped
// (SKIP_RETURN_CODE). A code, not a line of output: a failure after the line was printed (a leak
// report at exit) still changes the code and fails the case.
inline constexpr int kSkippedExitCode = TANDREL_TEST_SKIPPED_EXIT_CODE;

// The exit code of a program whose RUN_ALL_TESTS() gave `result`.
inline int exitCodeWithSkips(int result)
{
    const auto& unit = *::testing::UnitTest::GetInstance();
    if (result != 0 || unit.skipped_test_count() == 0)
        return result;
    std::cout << "SKIPPED: " << unit.skipped_test_count() << " of " << unit.test_to_run_count()
              << " cases skipped, none failed\n";
    return kSkippedExitCode;
}

} // namespace tandrel::test
