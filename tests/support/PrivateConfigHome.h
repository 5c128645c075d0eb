// A private home for the whole test program: HOME, XDG_CONFIG_HOME and
// MOX_REGISTRY_ROOT point into one temporary folder, so that no test touches
// the user's configuration (settings files, registry store).
#pragma once

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "support/TempDir.h"

namespace moxtest {

class PrivateConfigHomeEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        mHome = new TempDir;
        setenv("HOME", mHome->Path().c_str(), 1);
        setenv("XDG_CONFIG_HOME", ConfigHome().c_str(), 1);
        setenv("MOX_REGISTRY_ROOT", (mHome->Path() + "/registry").c_str(), 1);
    }
    void TearDown() override
    {
        delete mHome;
        mHome = nullptr;
    }

    static std::string ConfigHome() { return std::string(std::getenv("HOME")) + "/config"; }

private:
    TempDir* mHome = nullptr;
};

} // namespace moxtest
