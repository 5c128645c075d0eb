// Image-format functions by file extension.
//
// YImageReaderRegistry maps extensions (without the dot, case ignored) to the
// functions that read a file into a YImage or write one to a file. The
// native file's reader and writer reach texture images through it; the
// plug-in registers the host's formats. The registry owns neither the
// functions nor its owner; it is not copyable.
#pragma once

#include "kernel/YNameMap.h"
#include "kernel/YString.h"

class YImage;

// Reads the file into the image (mode eImageRead) or writes the image to the
// file (eImageWrite); 0 on success.
using YImageFormatFunction = int (*)(int mode, const YString& path, YImage& image);

class YImageReaderRegistry {
public:
    enum EMode { eImageRead = 0, eImageWrite = 1 };

    explicit YImageReaderRegistry(void* owner);
    ~YImageReaderRegistry();
    YImageReaderRegistry(const YImageReaderRegistry&) = delete;
    YImageReaderRegistry& operator=(const YImageReaderRegistry&) = delete;

    // Adds the pair unless the function is null or the extension already has
    // one (the first registration stays). True when the pair was added.
    bool Register(const YString& extension, YImageFormatFunction function);
    // Removes the first entry (in extension order) holding the function.
    void Unregister(YImageFormatFunction function);
    // Calls the function registered for the path's extension (the text after
    // the last "." of the last component, "/" or "\" separating) with
    // (mode, path, image). True when one was found and answered 0; a path
    // without a function leaves the reason in the image's error holder.
    [[nodiscard]] bool Read(int mode, const YString& path, YImage& image);

    // The function registered for an extension, or null.
    YImageFormatFunction Find(const YString& extension);
    int GetCount() const { return mFormats.GetCount(); }
    void* GetOwner() const { return mOwner; }

private:
    YNameMap mFormats; // values are YImageFormatFunction
    void* mOwner;      // borrowed; never used by the registry
};
