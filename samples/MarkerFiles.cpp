#include "samples/MarkerFiles.h"

#include <filesystem>

#include "fileio/YMoxFormatAgent.h"
#include "fileio/YMoxFormatRegistry.h"
#include "fileio/YMoxReader.h"
#include "fileio/YMoxWriter.h"
#include "fileio/YStreamOptionsMotion.h"
#include "kernel/YString.h"
#include "scene/YMoxObjectManager.h"

namespace moxsamples {
namespace {

// The options as motion options, or null when they are of another class
// (or none).
std::unique_ptr<YStreamOptionsMotion> AsMotion(std::unique_ptr<YStreamOptions> options)
{
    if (!options || !options->IsA(YStreamOptionsMotion::StaticClassId()))
        return nullptr;
    return std::unique_ptr<YStreamOptionsMotion>(static_cast<YStreamOptionsMotion*>(options.release()));
}

std::string FileName(const std::string& path) { return std::filesystem::path(path).filename().string(); }

// "<what> <file>: <error>", with the agent's message after it when it has
// one (the format's own words of what went wrong).
std::string Failure(const char* what, const std::string& path, const YMoxFormatAgent& agent)
{
    const char* error = agent.GetLastErrorString();
    std::string text = std::string(what) + " " + FileName(path) + ": " + (error && *error ? error : "no reason given");
    YString message;
    agent.GetMessage(message);
    if (!message.IsEmpty())
        text += std::string(" (") + message.Buffer() + ")";
    return text;
}

} // namespace

std::string WriteMarkerFile(YMoxObjectManager& manager, YMoxScene& scene, int writerIndex, const std::string& path,
                            YTime start, int frameCount, double frameRate, const MarkerOptionsStep& adjust)
{
    const YMoxWriterMaker maker = GetWriterFormatMaker(writerIndex);
    std::unique_ptr<YMoxWriter> writer = maker ? maker(&manager) : nullptr;
    if (!writer)
        return "no writer is built for format " + std::to_string(writerIndex);
    if (!writer->Open(path.c_str()))
        return Failure("cannot open", path, *writer);
    std::unique_ptr<YStreamOptionsMotion> options = AsMotion(writer->CreateOptions());
    if (!options)
        return "the writer of format " + std::to_string(writerIndex) + " gives no motion options";
    options->SetStartTime(start);
    options->SetFrameCount(frameCount);
    if (!options->SetTimeMode(0, frameRate))
        return "the options refuse " + std::to_string(frameRate) + " frames per second";
    if (adjust)
        adjust(*options);
    const bool written = writer->Write(&scene, options.get());
    const bool closed = writer->Close();
    if (!written)
        return Failure("cannot write", path, *writer);
    if (!closed)
        return Failure("cannot close", path, *writer);
    return "";
}

std::string ReadMarkerFile(YMoxObjectManager& manager, YMoxScene& scene, int readerId, const std::string& path,
                           std::unique_ptr<YStreamOptionsMotion>* readOptions, const MarkerOptionsStep& adjust)
{
    if (readOptions)
        readOptions->reset();
    const YMoxReaderMaker maker = GetReaderFormatMaker(readerId);
    std::unique_ptr<YMoxReader> reader = maker ? maker(&manager) : nullptr;
    if (!reader)
        return "no reader is built for format " + std::to_string(readerId);
    if (!reader->Open(path.c_str()))
        return Failure("cannot open", path, *reader);
    std::unique_ptr<YStreamOptionsMotion> options = AsMotion(reader->GetReadOptions(false));
    if (!options)
        return Failure("cannot read the options of", path, *reader);
    if (adjust)
        adjust(*options);
    const bool read = reader->Read(&scene, options.get());
    static_cast<void>(reader->Close());
    if (!read)
        return Failure("cannot read", path, *reader);
    if (readOptions)
        *readOptions = std::move(options);
    return "";
}

} // namespace moxsamples
