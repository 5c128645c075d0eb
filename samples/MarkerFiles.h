// A marker capture written to a file and read back through the format
// classes the registry makes (fileio/YMoxFormatRegistry.h), as the demo,
// the benchmark and the round-trip tests do it.
//
// Writing takes the writer's own default options (CreateOptions) and sets
// the range: frames from start at the rate. Reading takes the options the
// reader finds in the file (GetReadOptions) and keeps them for the caller
// (rate, frame count, start time). Each step answers "" on success and
// otherwise a text naming the step and the format's reason, for instance
// "no reader is built for format 8" or "cannot write c.c3d: <error>".
#pragma once

#include <memory>
#include <string>

#include "kernel/YTime.h"

class YMoxObjectManager;
class YMoxScene;
class YStreamOptionsMotion;

namespace moxsamples {

// Writes the scene's selected nodes with the writer of that index.
std::string WriteMarkerFile(YMoxObjectManager& manager, YMoxScene& scene, int writerIndex, const std::string& path,
                            YTime start, int frameCount, double frameRate);

// Reads the file with the reader of that id into the scene; readOptions,
// when given, receives the options read from the file (null on failure).
std::string ReadMarkerFile(YMoxObjectManager& manager, YMoxScene& scene, int readerId, const std::string& path,
                           std::unique_ptr<YStreamOptionsMotion>* readOptions = nullptr);

} // namespace moxsamples
