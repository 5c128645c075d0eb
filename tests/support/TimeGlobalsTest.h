// Fixture for tests that change the process-wide time mode or protocol: it
// puts both back after each test so that no test leaks them into the next.
#pragma once

#include <gtest/gtest.h>

#include "kernel/YTime.h"

namespace moxtest {

class TimeGlobalsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mMode = YTime::GetGlobalTimeMode();
        mProtocol = YTime::GetGlobalTimeProtocol();
    }
    void TearDown() override
    {
        YTime::SetGlobalTimeMode(mMode);
        YTime::SetGlobalTimeProtocol(mProtocol);
    }

private:
    int mMode = 0;
    int mProtocol = 0;
};

} // namespace moxtest
