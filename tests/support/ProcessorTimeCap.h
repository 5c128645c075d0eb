// Runs a piece of a test in a child process whose processor time is capped,
// for the guards that keep a count from a file from driving a loop by
// itself: without the guard, a count of 2^31 - 1 keeps the loop busy for
// minutes, and the child is stopped at the cap instead of the whole test
// at its time limit. Not a speed measure: the guarded work takes a small
// fraction of the cap.
#pragma once

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdlib>
#include <functional>

namespace moxtest {

// Expects body, run in a child held to seconds of processor time, to end
// within them without a failed expectation (the child's failures are
// printed with its output).
inline void ExpectEndsWithinProcessorSeconds(int seconds, const std::function<void()>& body)
{
    const auto runCapped = [seconds, &body] {
        const rlim_t cap = static_cast<rlim_t>(seconds);
        const rlimit limit{cap, cap + 1};
        (void)setrlimit(RLIMIT_CPU, &limit);
        // The child inherits the test's earlier results: only its own count.
        const ::testing::TestResult& result = *::testing::UnitTest::GetInstance()->current_test_info()->result();
        const int before = result.total_part_count();
        body();
        for (int i = before; i < result.total_part_count(); ++i) {
            if (result.GetTestPartResult(i).failed())
                std::_Exit(1);
        }
        std::_Exit(0);
    };
    EXPECT_EXIT(runCapped(), ::testing::ExitedWithCode(0), "");
}

} // namespace moxtest
