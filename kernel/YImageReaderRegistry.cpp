/*
 * Dispatches image reading and writing to functions looked up by file extension in a name map.
 * Register fills the map and Read takes the extension from the path, finds its function and runs
 * it, turning its status into a bool.
 */
#include "kernel/YImageReaderRegistry.h"

#include "kernel/YImage.h"
#include "kernel/YPath.h"

namespace {

// The map stores untyped pointers; function pointers pass through them
// unchanged on this platform.
void* ToValue(YImageFormatFunction function)
{
    return reinterpret_cast<void*>(function);
}

YImageFormatFunction ToFunction(void* value)
{
    return reinterpret_cast<YImageFormatFunction>(value);
}

} // namespace

YImageReaderRegistry::YImageReaderRegistry(void* owner)
    : mFormats(20, false)
    , mOwner(owner)
{
}

YImageReaderRegistry::~YImageReaderRegistry() = default;

bool YImageReaderRegistry::Register(const YString& extension, YImageFormatFunction function)
{
    if (!function || mFormats.Find(extension))
        return false;
    // Success is judged by the result of Add exceeding the earlier count.
    const int before = mFormats.GetCount();
    return mFormats.Add(extension, ToValue(function)) > before;
}

void YImageReaderRegistry::Unregister(YImageFormatFunction function)
{
    if (!function)
        return;
    for (int i = 0; i < mFormats.GetCount(); ++i) {
        if (mFormats.GetFromIndex(i) == ToValue(function)) {
            // Returning at once keeps the loop from running on over shifted indexes; a function
            // registered for several extensions needs one call for each.
            mFormats.RemoveAt(i);
            return;
        }
    }
}

YImageFormatFunction YImageReaderRegistry::Find(const YString& extension)
{
    return ToFunction(mFormats.Find(extension));
}

bool YImageReaderRegistry::Read(int mode, const YString& path, YImage& image)
{
    const YString extension = GetExtension(path);
    const YImageFormatFunction function = Find(extension);
    if (!function) {
        image.GetError().SetLastError(YImage::eNoFormat,
                                      "No image format for the extension \"" + extension
                                          + "\" of " + path);
        return false;
    }
    // A nonzero status becomes false with no error set here, so the reason is up to the function.
    return function(mode, path, image) == 0;
}
