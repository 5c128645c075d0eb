/*
 * Finds, makes and drives the stream object that loads or saves one object. The extension of a
 * file name picks the stream class through the type registry; the functions then set the file
 * name, hand over the object's handle, run Load or Save and release the stream. A handle does not
 * own the stream it names, so a stream that is not passed on to the caller must be released before
 * the function returns. The default search folder is one process-wide string, filled when first
 * read.
 */
#include "fileio/YStream.h"

#include "kernel/YFileSystem.h"
#include "kernel/YPath.h"
#include "kernel/YProcessState.h"
#include "object/YTypeRegistry.h"

Y_CLASS_IMPLEMENT_EXPLICIT(YStream, YObject)

namespace {

// A local static is constructed on first use, even when load-time code of another unit gets here
// first.
YString& SystemFolder()
{
    static YString folder;
    return folder;
}

void ResetStreamSystemFolder() { SystemFolder().Clear(); }

[[maybe_unused]] const bool kSystemFolderResetRegistered =
    RegisterProcessStateReset("stream system folder", &ResetStreamSystemFolder);

// The stream the registry makes for the path's extension, or null. An object
// that is not a stream is released.
YStream* MakeStream(const char* path, const char* typePath)
{
    // Lower case matches the registered extensions: "Part.ABC" and "part.abc" pick the same
    // creator.
    const YString extension = GetExtension(path).Lower();
    YPlug* made = YTypeRegistry::Create(typePath ? typePath : "", extension, 0, 0, 0);
    if (!made)
        return nullptr;
    // Must come before the cast, as the registry may answer a plug of another class.
    if (!made->IsA(YStream::StaticClassId())) {
        made->Release();
        return nullptr;
    }
    return static_cast<YStream*>(made);
}

// Sets the stream's file name to the path and answers whether it exists.
bool TryFile(YStream* stream, const char* path)
{
    // The name stays on the stream, so after a hit it already carries the path that was found.
    stream->SetFileName(path);
    return stream->FileExists();
}

} // namespace

// --- YStream -------------------------------------------------------------------

YStream::YStream() = default;

YStream::~YStream() = default;

void YStream::SetFileName(const char* name) { mFileName = name ? name : ""; }

const char* YStream::GetFileName() const { return mFileName.Buffer(); }

// The :: is needed: inside the class the plain name finds this member, which takes no argument.
bool YStream::FileExists() const { return ::FileExists(mFileName); }

bool YStream::IsValid() const { return FileExists(); }

int YStream::ReservedQueryA() const { return 0; }

int YStream::ReservedQueryB() const { return 0; }

void YStream::ReservedNotice(int) {}

// A stream class that keeps this Save makes SaveObjectToStream answer false; one that keeps the
// Load below makes LoadObjectFromStream answer the empty handle.
bool YStream::Save(const YPlugRef&) { return false; }

bool YStream::Load(const YPlugRef&) { return false; }

bool YStream::Close() { return false; }

bool YStream::ReservedQueryC() const { return false; }

// --- functions -----------------------------------------------------------------

YPlugRef OpenStream(const char* path, const char* typePath, bool searchSystemFolder)
{
    // A null path names no file: whatever stream is made finds none.
    YStream* stream = MakeStream(path, typePath);
    if (!stream)
        return YPlugRef();
    if (TryFile(stream, path))
        return YPlugRef(stream);
    if (searchSystemFolder) {
        // With the folder "/app/system", the path "a/b.x" is tried as "/app/system/a/b.x".
        const YString inSystemFolder = GetStreamSystemFolder() + "/" + path;
        if (TryFile(stream, inSystemFolder))
            return YPlugRef(stream);
    }
    stream->Release();
    return YPlugRef();
}

YPlugRef CreateStream(const char* path, const char* typePath)
{
    // Unlike OpenStream, nothing here would notice that a null path names no file.
    if (!path)
        return YPlugRef();
    YStream* stream = MakeStream(path, typePath);
    if (!stream)
        return YPlugRef();
    stream->SetFileName(path);
    return YPlugRef(stream);
}

YPlugRef LoadObjectFromStream(const char* path, const YPlugRef& object, const char* typePath, bool searchSystemFolder)
{
    YStream* stream = GetStreamFromHandle(OpenStream(path, typePath, searchSystemFolder));
    if (!stream)
        return YPlugRef();
    YPlugRef result;
    if (stream->IsValid()) {
        stream->SetObjectHandle(object);
        if (stream->Load(YPlugRef())) {
            // Read back from the stream, since Load may have set another handle, and before the
            // stream is released.
            result = stream->GetObjectHandle();
            (void)stream->Close();
        }
    }
    stream->Release();
    return result;
}

bool SaveObjectToStream(const char* path, const YPlugRef& object, const char* typePath)
{
    YStream* stream = GetStreamFromHandle(CreateStream(path, typePath));
    if (!stream)
        return false;
    stream->SetObjectHandle(object);
    const bool saved = stream->Save(YPlugRef());
    if (saved)
        (void)stream->Close();
    stream->Release();
    return saved;
}

bool SetStreamSystemFolder(const char* folder)
{
    SystemFolder() = folder ? folder : "";
    return true;
}

const YString& GetStreamSystemFolder()
{
    // Fills the shared string itself, so the default is built again only after the folder was
    // emptied by a null, an empty text or the process-state reset.
    YString& folder = SystemFolder();
    if (folder.IsEmpty())
        folder = GetSystemPathString() + "/system";
    return folder;
}

YStream* GetStreamFromHandle(const YPlugRef& handle)
{
    YPlug* plug = handle.Get();
    if (!plug || !plug->IsA(YStream::StaticClassId()))
        return nullptr;
    return static_cast<YStream*>(plug);
}
