// The library's version and build, set here and nowhere else. CMake reads
// the version from the three Y_MOX_VERSION_ lines below (for the project and
// the installed package's version file), and every native file the library
// writes names the version and build in its creator text.
//
// Both change at a release, by hand, never at configure or build time: the
// same sources write the same bytes on every machine, so tests holding
// hand-checked bytes and byte-exact fixtures stay valid until a release
// bumps them. The build text keeps its eight characters (the width a file's
// creator text gives the build), so a release changes the creator's bytes
// and moves no offset in a written file.
#pragma once

#define Y_MOX_VERSION_MAJOR 0
#define Y_MOX_VERSION_MINOR 1
#define Y_MOX_VERSION_PATCH 0
// The release's build of that version, two digits from "01".
#define Y_MOX_BUILD_NUMBER "01"

#define Y_MOX_VERSION_TEXT_(x) #x
#define Y_MOX_VERSION_TEXT(x) Y_MOX_VERSION_TEXT_(x)
// "0.1.0"
#define Y_MOX_VERSION                                                                                          \
    Y_MOX_VERSION_TEXT(Y_MOX_VERSION_MAJOR) "." Y_MOX_VERSION_TEXT(Y_MOX_VERSION_MINOR) "." Y_MOX_VERSION_TEXT( \
        Y_MOX_VERSION_PATCH)
// The version and its build, in the form of a build suffix: "0.1.0+01".
#define Y_MOX_BUILD Y_MOX_VERSION "+" Y_MOX_BUILD_NUMBER

namespace moxversion {

constexpr int kMajor = Y_MOX_VERSION_MAJOR;
constexpr int kMinor = Y_MOX_VERSION_MINOR;
constexpr int kPatch = Y_MOX_VERSION_PATCH;
constexpr char kVersionText[] = Y_MOX_VERSION;
constexpr char kBuildText[] = Y_MOX_BUILD;
constexpr int kBuildTextLength = 8;
static_assert(sizeof(kBuildText) - 1 == kBuildTextLength,
              "the build text keeps its width, so that a release moves no offset in a written file");

} // namespace moxversion
