// Registry store folders for the tests of the settings store. The whole test
// program works in a private store folder, so that no test, not even one that
// forgets to set its own, touches the user's configuration; a test fixture
// gives each test a store of its own on top of that.
#pragma once

#include <cstdlib>
#include <gtest/gtest.h>

#include "support/TempDir.h"

namespace moxtest {

// The program's private store folder; null before the environment is set up
// and in a child process (MOX_REGISTRY_CHILD set), which keeps the store its
// parent handed down.
inline TempDir*& ProgramRegistryStore()
{
    static TempDir* store = nullptr;
    return store;
}

// Points the registry back at the program's private store.
inline void UseProgramRegistryStore()
{
    if (ProgramRegistryStore())
        setenv("MOX_REGISTRY_ROOT", ProgramRegistryStore()->Path().c_str(), 1);
}

// Register once per test program with ::testing::AddGlobalTestEnvironment.
class PrivateRegistryStoreEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        if (std::getenv("MOX_REGISTRY_CHILD"))
            return;
        ProgramRegistryStore() = new TempDir;
        UseProgramRegistryStore();
    }
    void TearDown() override
    {
        delete ProgramRegistryStore();
        ProgramRegistryStore() = nullptr;
    }
};

// Each test works in a store of its own (mDir), and the program's private
// store is back in place after it.
class RegistryStoreTest : public ::testing::Test {
protected:
    void SetUp() override { setenv("MOX_REGISTRY_ROOT", mDir.Path().c_str(), 1); }
    void TearDown() override { UseProgramRegistryStore(); }

    TempDir mDir;
};

} // namespace moxtest
