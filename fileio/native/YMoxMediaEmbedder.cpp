// The media files a native writer embeds (see YMoxMediaEmbedder.h).
#include "fileio/native/YMoxMediaEmbedder.h"

#include "fileio/native/YMoxFieldFile.h"
#include "kernel/YFile.h"
#include "kernel/YFileSystem.h"
#include "kernel/YImage.h"
#include "kernel/YImageReaderRegistry.h"
#include "kernel/YImageTiff.h"
#include "scene/YMoxObjectManager.h"

namespace {

const char* TextOrEmpty(const char* text) { return text ? text : ""; }

// Name and extension of the embedder's own copy of a picture.
constexpr char kCopyPrefix[] = "mox-clip";
constexpr char kCopyExtension[] = ".tif";

} // namespace

YMoxMediaEmbedder::~YMoxMediaEmbedder() { RemoveCopies(); }

void YMoxMediaEmbedder::SetSizeLimit(int64_t bytes)
{
    mSizeLimit = bytes >= 0 && bytes <= kDefaultSizeLimit ? bytes : kDefaultSizeLimit;
}

const YMoxMediaEmbedder::Source& YMoxMediaEmbedder::Find(YMoxObjectManager* manager, const char* fileName)
{
    fileName = TextOrEmpty(fileName);
    auto [entry, added] = mSources.try_emplace(fileName);
    Source& source = entry->second;
    if (!added)
        return source;
    source.originalName = fileName;
    YImage image;
    image.SetName(YString(fileName));
    const int registries = manager ? manager->GetImageFormatRegistryCount() : 0;
    bool read = false;
    for (int i = 0; i < registries && !read; ++i) {
        YImageReaderRegistry* registry = manager->GetImageFormatRegistry(i);
        read = registry && registry->Read(YImageReaderRegistry::eImageRead, YString(fileName), image);
    }
    source.originalFormat = image.GetFlag();
    source.originalName = TextOrEmpty(image.GetName().Buffer());
    if (read && image.IsAllocated() && image.GetPixels()) {
        // The pixels go into a file of our own, never over the user's.
        const YString temp = MakeTemporaryFileName(nullptr, kCopyPrefix, kCopyExtension);
        if (temp.IsOk() && !temp.IsEmpty()) {
            if (WriteTiffImage(temp, true, image)) {
                source.copy = temp.Buffer();
            } else {
                RemoveFile(temp);
            }
        }
    }
    return source;
}

bool YMoxMediaEmbedder::WriteContent(YMoxFieldFile& file, const Source& source, const std::string& relative,
                                     const char* fileName, YString& message)
{
    fileName = TextOrEmpty(fileName);
    // The file that will be opened: the copy, else the relative name in the
    // project folder, else the name as given.
    std::string path = source.copy;
    if (path.empty()) {
        path = TextOrEmpty(file.GetAbsoluteFilePath(relative.c_str()));
        if (relative.empty() || !FileExists(path.c_str()))
            path = fileName;
    }
    if (FileExists(path.c_str()) && GetFileSizeBytes(path.c_str()) > mSizeLimit) {
        // A file the native file cannot hold stays outside it.
        Tell(message, "Media file too large to embed, not embedded: ", fileName);
        return false;
    }
    const bool embedded = !source.copy.empty() ? file.FieldWriteEmbeddedFile(source.copy.c_str(), nullptr)
                                               : file.FieldWriteEmbeddedFile(relative.c_str(), fileName);
    // A clip without a file has nothing to embed, and a failure of the field
    // file is the write's own error.
    if (!embedded && *fileName && file.GetLastErrorID() == -1)
        Tell(message, "Media file could not be read, not embedded: ", fileName);
    return embedded;
}

void YMoxMediaEmbedder::RemoveCopies()
{
    for (const auto& [name, source] : mSources) {
        if (!source.copy.empty())
            static_cast<void>(RemoveFile(YString(source.copy.c_str())));
    }
    mSources.clear();
}

void YMoxMediaEmbedder::Tell(YString& message, const char* text, const char* fileName)
{
    if (!message.IsEmpty())
        message += "\n";
    message += text;
    message += fileName;
}
