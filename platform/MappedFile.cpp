#include "platform/MappedFile.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

namespace platform {

MappedFile::~MappedFile()
{
    Unmap();
}

bool MappedFile::Map(const char* path)
{
    Unmap();
    if (!path)
        return false;
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info {};
    bool ok = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size >= 0;
    if (ok && info.st_size > 0) {
        // Populated at once: the reader walks the whole file anyway, and one
        // call that fills the page tables costs less than a fault per page.
        void* p = mmap(nullptr, static_cast<size_t>(info.st_size), PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
        if (p == MAP_FAILED) {
            ok = false;
        } else {
            mData = static_cast<const unsigned char*>(p);
            mSize = static_cast<uint64_t>(info.st_size);
        }
    }
    close(fd);
    return ok;
}

void MappedFile::Swap(MappedFile& other)
{
    std::swap(mData, other.mData);
    std::swap(mSize, other.mSize);
}

void MappedFile::Unmap()
{
    if (mData)
        munmap(const_cast<unsigned char*>(mData), static_cast<size_t>(mSize));
    mData = nullptr;
    mSize = 0;
}

} // namespace platform
