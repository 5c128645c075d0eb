// The motion demo: builds the demo scene, writes its walking skeleton (the
// "Walk" take, 30 frames per second) through the exporter as BVH, as ASF
// with its AMC motion, and as HTR, reads each file back through the
// importer into a new scene and prints, per format, the joints, frames and
// rate it read. Then it selects the joints and writes them as a marker
// capture (one marker per joint, its global position each frame) as C3D
// and TRC, reads each file back and prints the markers, frames and rate it
// read.
//
//   MotionDemo [output folder]
//
// The output folder (made when missing; by default "motion-demo" in the
// current folder) receives walk.bvh, walk.asf, walk.amc, walk.htr,
// walk.c3d and walk.trc. A format that cannot be written or read back
// prints the writer's or reader's text and the demo goes on with the next;
// the exit status is 1 when any format failed, 0 when all of them read
// back.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "fileio/YMoxExporter.h"
#include "fileio/YMoxFormatRegistry.h"
#include "fileio/YMoxImporter.h"
#include "fileio/YStreamOptionsMotion.h"
#include "kernel/YTime.h"
#include "samples/DemoScene.h"
#include "samples/MarkerFiles.h"
#include "scene/YMoxObjectManager.h"
#include "scene/YMoxScene.h"
#include "scene/attributes/YMoxNodeAttribute.h"
#include "scene/node/YMoxNode.h"

namespace {

constexpr double kFrameRate = 30.0;
constexpr double kWalkSeconds = 4.0;

// One file of a format: its name, writer index and reader id.
struct MotionFile {
    const char* name;
    int writer;
    int reader;
};

// A format: its title and its files, written and read in order with one
// options object (the AMC motion needs what its ASF skeleton left there).
struct MotionFormat {
    const char* title;
    std::vector<MotionFile> files;
};

const std::vector<MotionFormat>& Formats()
{
    static const std::vector<MotionFormat> formats = {
        {"BVH", {{"walk.bvh", eWriterBvh, eReaderBvh}}},
        {"ASF/AMC", {{"walk.asf", eWriterAsf, eReaderAsf}, {"walk.amc", eWriterAmc, eReaderAmc}}},
        {"HTR", {{"walk.htr", eWriterHtr, eReaderHtr}}},
    };
    return formats;
}

// Options for the walk: the skeleton's root as target, the take's frames.
std::unique_ptr<YStreamOptionsMotion> WalkOptions(YMoxNode* root)
{
    std::unique_ptr<YStreamOptionsMotion> options = YStreamOptionsMotion::Create();
    options->SetTargetNode(root, false);
    options->SetStartTime(YTime(0));
    options->SetFrameCount(static_cast<int>(std::lround(kWalkSeconds * kFrameRate)) + 1);
    if (!options->SetTimeMode(0, kFrameRate))
        std::printf("  (the options refused %g frames per second; their default rate stays)\n", kFrameRate);
    return options;
}

// Writes every file of the format; the exporter's text when one fails.
std::string Write(YMoxObjectManager& manager, YMoxScene& scene, const MotionFormat& format,
                  const std::filesystem::path& folder)
{
    std::unique_ptr<YStreamOptionsMotion> options = WalkOptions(scene.GetRootNode()->FindChild("Hips"));
    for (const MotionFile& file : format.files) {
        YMoxExporter* exporter = manager.CreateExporter();
        if (!exporter)
            return "cannot make an exporter";
        const std::string path = (folder / file.name).string();
        exporter->SetFileFormat(file.writer);
        const bool written = exporter->Initialize(path.c_str()) && exporter->Export(&scene, options.get());
        const std::string error = written ? "" : exporter->GetLastErrorString();
        static_cast<void>(manager.DestroyExporter(exporter));
        if (!written)
            return std::string("cannot write ") + file.name + ": " + error;
    }
    return "";
}

// What a format's files read back as.
struct ReadBack {
    std::unique_ptr<YMoxObjectManager> manager = std::make_unique<YMoxObjectManager>();
    YMoxScene* scene = nullptr; // the manager's
    std::unique_ptr<YStreamOptionsMotion> options = YStreamOptionsMotion::Create();
    std::string error;
};

std::unique_ptr<ReadBack> Read(const MotionFormat& format, const std::filesystem::path& folder)
{
    auto read = std::make_unique<ReadBack>();
    read->scene = read->manager->CreateScene();
    for (const MotionFile& file : format.files) {
        YMoxImporter* importer = read->manager->CreateImporter();
        if (!read->scene || !importer) {
            read->error = "cannot make a scene and an importer";
            return read;
        }
        const std::string path = (folder / file.name).string();
        importer->SetFileFormat(file.reader);
        const bool imported = importer->Initialize(path.c_str()) && importer->Import(read->scene, read->options.get());
        const std::string error = imported ? "" : importer->GetLastErrorString();
        static_cast<void>(read->manager->DestroyImporter(importer));
        if (!imported) {
            read->error = std::string("cannot read ") + file.name + " back: " + error;
            return read;
        }
    }
    return read;
}

bool IsJoint(const YMoxNode& node)
{
    const YMoxNodeAttribute* attribute = node.GetNodeAttribute();
    return attribute && attribute->GetAttributeType() == eMoxAttributeSkeleton;
}

// The scene's joints (nodes holding a skeleton) and the span of their keys.
struct SkeletonSummary {
    int joints = 0;
    bool keyed = false;
    YTime start{YTime::kInfinite};
    YTime stop{YTime::kMinusInfinite};
};

SkeletonSummary Summarize(YMoxScene& scene)
{
    SkeletonSummary summary;
    std::vector<YMoxNode*> stack{scene.GetRootNode()};
    while (!stack.empty()) {
        YMoxNode* node = stack.back();
        stack.pop_back();
        if (!node)
            continue;
        if (IsJoint(*node)) {
            ++summary.joints;
            summary.keyed = node->GetSubTreeAnimationInterval(summary.start, summary.stop) || summary.keyed;
        }
        for (int i = 0; i < node->GetChildCount(); ++i)
            stack.push_back(node->GetChild(i));
    }
    return summary;
}

void Report(const MotionFormat& format, const ReadBack& read)
{
    const SkeletonSummary summary = Summarize(*read.scene);
    const double rate = read.options->GetFrameRate();
    const double period = read.options->GetFramePeriod().GetSecondDouble();
    int frames = 0;
    if (summary.keyed && period > 0.0)
        frames = static_cast<int>(std::lround((summary.stop.GetSecondDouble() - summary.start.GetSecondDouble()) /
                                              period)) + 1;
    std::printf("  %-8s %d joints, %d frames at %g frames per second\n", format.title, summary.joints, frames, rate);
}

// --- the joints as a marker capture -------------------------------------------------------

// A marker format: its title, file, writer index and reader id.
struct MarkerFormat {
    const char* title;
    const char* name;
    int writer;
    int reader;
};

const MarkerFormat kMarkerFormats[] = {
    {"C3D", "walk.c3d", eWriterC3d, eReaderC3d},
    {"TRC", "walk.trc", eWriterTrc, eReaderTrc},
};

// Selects every joint (the marker writers write the selected nodes); the
// number selected.
int SelectJoints(YMoxScene& scene)
{
    int selected = 0;
    std::vector<YMoxNode*> stack{scene.GetRootNode()};
    while (!stack.empty()) {
        YMoxNode* node = stack.back();
        stack.pop_back();
        if (!node)
            continue;
        if (IsJoint(*node)) {
            node->SetSelected(true);
            ++selected;
        }
        for (int i = 0; i < node->GetChildCount(); ++i)
            stack.push_back(node->GetChild(i));
    }
    return selected;
}

int CountMarkers(YMoxScene& scene)
{
    int markers = 0;
    std::vector<YMoxNode*> stack{scene.GetRootNode()};
    while (!stack.empty()) {
        YMoxNode* node = stack.back();
        stack.pop_back();
        if (!node)
            continue;
        markers += node->GetMarker() != nullptr;
        for (int i = 0; i < node->GetChildCount(); ++i)
            stack.push_back(node->GetChild(i));
    }
    return markers;
}

// Writes the format's file and reads it back; the failure's text, or "".
std::string WriteAndReadMarkers(YMoxObjectManager& manager, YMoxScene& scene, const MarkerFormat& format,
                                const std::filesystem::path& folder)
{
    const std::string path = (folder / format.name).string();
    const int frames = static_cast<int>(std::lround(kWalkSeconds * kFrameRate)) + 1;
    std::string error = moxsamples::WriteMarkerFile(manager, scene, format.writer, path, YTime(0), frames, kFrameRate);
    if (!error.empty())
        return error;
    YMoxObjectManager readManager;
    YMoxScene* read = readManager.CreateScene();
    if (!read)
        return "cannot make a scene";
    std::unique_ptr<YStreamOptionsMotion> options;
    error = moxsamples::ReadMarkerFile(readManager, *read, format.reader, path, &options);
    if (!error.empty())
        return error;
    std::printf("  %-8s %d markers, %d frames at %g frames per second\n", format.title, CountMarkers(*read),
                options->GetFrameCount(), options->GetFrameRate());
    return "";
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 2) {
        std::fprintf(stderr, "usage: MotionDemo [output folder]\n");
        return 1;
    }
    const std::filesystem::path folder = argc == 2 ? argv[1] : "motion-demo";
    std::error_code made;
    std::filesystem::create_directories(folder, made);
    if (made) {
        std::fprintf(stderr, "MotionDemo: cannot make the folder %s\n", folder.string().c_str());
        return 1;
    }
    YMoxObjectManager manager;
    moxsamples::DemoScene demo(manager, folder);
    try {
        demo.Build();
    } catch (const moxsamples::SceneBuildError& error) {
        std::fprintf(stderr, "MotionDemo: cannot build the demo scene: %s\n", error.what());
        return 1;
    }
    std::printf("The demo's walking skeleton (21 joints, %g s at %g frames per second) written into %s\n"
                "and read back, per format:\n",
                kWalkSeconds, kFrameRate, folder.string().c_str());
    int failed = 0;
    for (const MotionFormat& format : Formats()) {
        std::string error = Write(manager, *demo.GetScene(), format, folder);
        std::unique_ptr<ReadBack> read;
        if (error.empty()) {
            read = Read(format, folder);
            error = read->error;
        }
        if (!error.empty()) {
            std::printf("  %-8s %s\n", format.title, error.c_str());
            ++failed;
            continue;
        }
        Report(format, *read);
    }
    const int joints = SelectJoints(*demo.GetScene());
    std::printf("Its %d joints selected and written as a marker capture, read back per format:\n", joints);
    for (const MarkerFormat& format : kMarkerFormats) {
        const std::string error = WriteAndReadMarkers(manager, *demo.GetScene(), format, folder);
        if (!error.empty()) {
            std::printf("  %-8s %s\n", format.title, error.c_str());
            ++failed;
        }
    }
    const size_t formats = Formats().size() + sizeof kMarkerFormats / sizeof kMarkerFormats[0];
    if (failed)
        std::printf("%d of %zu formats did not read back.\n", failed, formats);
    return failed ? 1 : 0;
}
