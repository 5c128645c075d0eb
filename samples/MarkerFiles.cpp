/*
 * Carries a scene's markers out to a file through a registered format writer, and back in through
 * a registered reader. Both directions keep the same order: make the format object by its number,
 * open the path, obtain its options as motion options, run the transfer, close. The first step
 * that fails decides the text returned, and an empty text means success.
 */
#include "samples/MarkerFiles.h"

#include <filesystem>

#include "fileio/YMoxFormatRegistry.h"
#include "fileio/YMoxReader.h"
#include "fileio/YMoxWriter.h"
#include "fileio/YStreamOptionsMotion.h"
#include "scene/YMoxObjectManager.h"

namespace moxsamples {
namespace {

// The options as motion options, or null when they are of another class
// (or none).
std::unique_ptr<YStreamOptionsMotion> AsMotion(std::unique_ptr<YStreamOptions> options)
{
    // The class is tested before release(): on a mismatch the unique_ptr still owns the options
    // and deletes them, while after release() the new pointer is their only owner.
    if (!options || !options->IsA(YStreamOptionsMotion::StaticClassId()))
        return nullptr;
    return std::unique_ptr<YStreamOptionsMotion>(static_cast<YStreamOptionsMotion*>(options.release()));
}

std::string FileName(const std::string& path) { return std::filesystem::path(path).filename().string(); }

std::string Failure(const char* what, const std::string& path, const char* why)
{
    return std::string(what) + " " + FileName(path) + ": " + (why && *why ? why : "no reason given");
}

} // namespace

std::string WriteMarkerFile(YMoxObjectManager& manager, YMoxScene& scene, int writerIndex, const std::string& path,
                            YTime start, int frameCount, double frameRate)
{
    const YMoxWriterMaker maker = GetWriterFormatMaker(writerIndex);
    std::unique_ptr<YMoxWriter> writer = maker ? maker(&manager) : nullptr;
    if (!writer)
        return "no writer is built for format " + std::to_string(writerIndex);
    if (!writer->Open(path.c_str()))
        return Failure("cannot open", path, writer->GetLastErrorString());
    std::unique_ptr<YStreamOptionsMotion> options = AsMotion(writer->CreateOptions());
    if (!options)
        return "the writer of format " + std::to_string(writerIndex) + " gives no motion options";
    options->SetStartTime(start);
    options->SetFrameCount(frameCount);
    if (!options->SetTimeMode(0, frameRate))
        return "the options refuse " + std::to_string(frameRate) + " frames per second";
    const bool written = writer->Write(&scene, options.get());
    // Close runs even when the write failed, and both results are kept so that a write failure is
    // reported ahead of a close failure.
    const bool closed = writer->Close();
    if (!written)
        return Failure("cannot write", path, writer->GetLastErrorString());
    if (!closed)
        return Failure("cannot close", path, writer->GetLastErrorString());
    return "";
}

std::string ReadMarkerFile(YMoxObjectManager& manager, YMoxScene& scene, int readerId, const std::string& path,
                           std::unique_ptr<YStreamOptionsMotion>* readOptions)
{
    // Emptied first, so that every early return leaves the caller with null and not with the
    // options of an earlier call.
    if (readOptions)
        readOptions->reset();
    const YMoxReaderMaker maker = GetReaderFormatMaker(readerId);
    std::unique_ptr<YMoxReader> reader = maker ? maker(&manager) : nullptr;
    if (!reader)
        return "no reader is built for format " + std::to_string(readerId);
    if (!reader->Open(path.c_str()))
        return Failure("cannot open", path, reader->GetLastErrorString());
    std::unique_ptr<YStreamOptionsMotion> options = AsMotion(reader->GetReadOptions(false));
    if (!options)
        return Failure("cannot read the options of", path, reader->GetLastErrorString());
    const bool read = reader->Read(&scene, options.get());
    static_cast<void>(reader->Close());
    if (!read)
        return Failure("cannot read", path, reader->GetLastErrorString());
    // Handed over only after a successful read, since Read uses them through options.get() until
    // then.
    if (readOptions)
        *readOptions = std::move(options);
    return "";
}

} // namespace moxsamples
