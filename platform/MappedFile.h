// Stand-in for the system's file mapping (a read-only view of a whole file).
//
// A MappedFile shows the bytes of a regular file as one block of memory,
// read-only, for as long as it lives; the pages are loaded up front so that
// walking them costs no more than reading memory. It owns the mapping and
// nothing else: the file is not kept open. A file that another process
// shortens while it is mapped can no longer be read safely, so callers map
// only files they opened themselves and map again after changing them.
#pragma once

#include <cstdint>

namespace platform {

class MappedFile {
public:
    MappedFile() = default;
    ~MappedFile();
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    // Maps the whole regular file at path (an empty file maps to no bytes).
    // False, with nothing mapped, when it is no regular file or cannot be
    // opened or mapped.
    bool Map(const char* path);
    void Unmap();
    // Exchanges the mappings of two objects.
    void Swap(MappedFile& other);

    const unsigned char* Data() const { return mData; }
    uint64_t Size() const { return mSize; }

private:
    const unsigned char* mData = nullptr;
    uint64_t mSize = 0;
};

} // namespace platform
