// The media files a native writer embeds into a binary file: both native
// writers store a clip's picture the same way, through one of these.
//
// Embedding never touches the user's files: a picture an image service turns
// into pixels of its own is stored as a TIFF in a temporary file of the
// embedder's own (a new, exclusively created name in the temporary folder),
// embedded from there and removed by RemoveCopies or, at the latest, by the
// destructor, so that a write stopped part way leaves none behind. Any other
// file is embedded as it is. A file that cannot be read, or is larger than a
// native file can hold, is not embedded: its "Content" field gets no value
// and the writer's message names the file.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

#include "fileio/native/YMoxStream.h"
#include "kernel/YKeyedHash.h"
#include "kernel/YString.h"

class YMoxFieldFile;
class YMoxObjectManager;

class YMoxMediaEmbedder {
public:
    // Bytes a raw value adds before its data: the largest file that fits.
    static constexpr int64_t kDefaultSizeLimit = YMoxStream::kMaxPosition - 5;

    // What one media file embeds: the copy made of it (empty: the file
    // itself), and the format flag and name its image service left.
    struct Source {
        std::string copy;
        int originalFormat = 1;
        std::string originalName;
    };

    YMoxMediaEmbedder() = default;
    ~YMoxMediaEmbedder();
    YMoxMediaEmbedder(const YMoxMediaEmbedder&) = delete;
    YMoxMediaEmbedder& operator=(const YMoxMediaEmbedder&) = delete;

    // A value outside 0 .. kDefaultSizeLimit restores the default.
    void SetSizeLimit(int64_t bytes);
    int64_t GetSizeLimit() const { return mSizeLimit; }

    // The source of the file, made at the first call for its name: the
    // manager's image services (may be null: none) are offered the file in
    // turn until one reads it.
    const Source& Find(YMoxObjectManager* manager, const char* fileName);
    // The value of the open "Content" field: the copy, else the relative
    // name in the project folder, else the name as given. True when the
    // file's bytes are in the file (now, or by an earlier clip); false when
    // they are not: a file that cannot be read or is too large is named in
    // message, a failure of the field file stays in its error holder.
    bool WriteContent(YMoxFieldFile& file, const Source& source, const std::string& relative,
                      const char* fileName, YString& message);
    // Removes every copy made and forgets the sources.
    void RemoveCopies();

private:
    static void Tell(YString& message, const char* text, const char* fileName);

    // Sources by the clip's file name, during one write.
    std::unordered_map<std::string, Source, YKeyedNameHash> mSources;
    int64_t mSizeLimit = kDefaultSizeLimit;
};
