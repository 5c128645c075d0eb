// Helpers shared by the test programs.
#pragma once

#include <string>

// The build passes the fixture folder; a test compiled by hand from the
// project root finds it relative to there.
#ifndef MOX_TEST_DATA
#define MOX_TEST_DATA "tests/data"
#endif

namespace moxtest {

// True when the process runs under a locale whose decimal point is ","
// (set by the shared test main when such a locale is installed).
bool CommaLocaleActive();

// Folder of the checked-in fixtures (tests/data).
inline std::string DataPath(const std::string& relative)
{
    return std::string(MOX_TEST_DATA) + "/" + relative;
}

} // namespace moxtest
