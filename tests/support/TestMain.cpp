// Test entry point shared by every test program.
//
// The tests run under a locale whose decimal point is ",", when one is
// installed, so that any number printed or parsed through the locale shows up
// as a failure: the library's texts and files must not depend on it.
#include <clocale>
#include <gtest/gtest.h>

#include "support/TestSupport.h"

namespace moxtest {

bool CommaLocaleActive()
{
    const std::lconv* conv = std::localeconv();
    return conv && conv->decimal_point && conv->decimal_point[0] == ',';
}

} // namespace moxtest

int main(int argc, char** argv)
{
    const char* candidates[] = {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8"};
    for (const char* name : candidates) {
        if (std::setlocale(LC_ALL, name))
            break;
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
