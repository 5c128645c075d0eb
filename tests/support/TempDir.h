// A private temporary folder for one test, removed with everything in it
// when the object goes out of scope.
#pragma once

#include <string>

namespace moxtest {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& Path() const { return mPath; }
    // Path of an entry inside the folder.
    std::string File(const std::string& name) const { return mPath + "/" + name; }

private:
    std::string mPath;
};

} // namespace moxtest
