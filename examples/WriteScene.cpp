// The demo: builds an animated, skinned and textured character scene in
// memory, writes it as a binary, an ASCII and an enciphered native file,
// reads each file back through the importer into a new scene, says whether
// that scene matches the one written and prints what it holds. Last, it
// writes the scene as a version-5800 binary file through the exporter,
// reads that back too and says what differs beside what the version-5
// layout cannot hold (samples/Version5Losses.h).
//
//   WriteScene [output folder] [--password=TEXT]
//
// The output folder (made when missing; by default a fresh folder beside
// the program) receives walker-binary.mox, walker-ascii.mox,
// walker-protected.mox, walker-5800.mox and the texture's image, skin.tif. The enciphered
// file's password is TEXT, else the built-in default "walker"
// (kDefaultPassword below); a password given on the command line is never
// printed. The program fails (exit status 1, the writer's or reader's text
// on the error stream) when a file cannot be written, does not read back,
// or reads back other than written.
#include <cstdint>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "examples/AsciiPreview.h"
#include "examples/SceneReport.h"
#include "fileio/YMoxExporter.h"
#include "fileio/YMoxFormatRegistry.h"
#include "fileio/YMoxImporter.h"
#include "fileio/YStreamOptionsMox.h"
#include "fileio/native/YMoxWriterMox6.h"
#include "kernel/YMoxVersion.h"
#include "samples/DemoScene.h"
#include "samples/SceneCompare.h"
#include "samples/Version5Losses.h"
#include "scene/YMoxObjectManager.h"
#include "scene/YMoxScene.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kImageName = moxsamples::kDemoImageName;
// The enciphered file's password when the command line gives none.
constexpr const char* kDefaultPassword = "walker";
constexpr const char* kUsage =
    "WriteScene [output folder] [--password=TEXT]\n"
    "  output folder    where the files go (default: a new demo-output folder beside the program)\n"
    "  --password=TEXT  the password of walker-protected.mox, never printed (default: the built-in\n"
    "                   \"walker\", kDefaultPassword in examples/WriteScene.cpp)";

// A failure the demo reports and ends on.
struct Failure {
    std::string text;
};

// The file the demo writes in each format.
struct Output {
    int format;
    const char* fileName;
    const char* label;
};

const Output kOutputs[] = {
    {YMoxWriterMox6::eFormatBinary, "walker-binary.mox", "binary"},
    {YMoxWriterMox6::eFormatAscii, "walker-ascii.mox", "ASCII"},
    {YMoxWriterMox6::eFormatEncrypted, "walker-protected.mox", "enciphered, password protected"},
};

// The version-5800 file, written through the exporter's format index.
constexpr const char* kVersion5800File = "walker-5800.mox";

struct Arguments {
    fs::path folder;
    std::string password = kDefaultPassword;
    bool passwordGiven = false;
    bool help = false;
};

// --- writing and reading back --------------------------------------------------------------------

void WriteFile(YMoxObjectManager& manager, YMoxScene& scene, const Output& output, const std::string& path,
               const std::string& password)
{
    YMoxWriterMox6 writer(&manager, nullptr);
    writer.SetFileFormat(output.format);
    std::unique_ptr<YStreamOptionsMox> options = YStreamOptionsMox::Create();
    if (output.format == YMoxWriterMox6::eFormatEncrypted) {
        options->SetPasswordProtection(true);
        options->SetPassword(password.c_str());
    }
    const bool written = writer.Open(path.c_str()) && writer.Write(&scene, options.get()) && writer.Close();
    if (!written)
        throw Failure{"cannot write " + path + ": " + writer.GetLastErrorString()};
}

// Writes the scene as a version-5800 binary file through the exporter, as a
// program choosing that format would.
void WriteVersion5800(YMoxObjectManager& manager, YMoxScene& scene, const std::string& path)
{
    YMoxExporter* exporter = manager.CreateExporter();
    if (!exporter)
        throw Failure{"cannot make an exporter to write " + path};
    exporter->SetFileFormat(eWriterMox5Binary);
    const bool written = exporter->Initialize(path.c_str()) && exporter->Export(&scene);
    const std::string error = written ? "" : exporter->GetLastErrorString();
    static_cast<void>(manager.DestroyExporter(exporter));
    if (!written)
        throw Failure{"cannot write " + path + ": " + error};
}

// A scene read from a file, in a manager of its own, as a program that only
// reads the file would have it.
struct ReadScene {
    std::unique_ptr<YMoxObjectManager> manager = std::make_unique<YMoxObjectManager>();
    YMoxScene* scene = nullptr; // the manager's
    std::string notes;          // what the reader refused or changed
};

std::unique_ptr<ReadScene> ReadBack(const std::string& path, const std::string& password)
{
    auto read = std::make_unique<ReadScene>();
    read->scene = read->manager->CreateScene();
    YMoxImporter* importer = read->manager->CreateImporter();
    if (!read->scene || !importer)
        throw Failure{"cannot make a scene and an importer to read " + path};
    importer->SetPassword(password.c_str());
    const bool imported = importer->Initialize(path.c_str()) && importer->Import(read->scene);
    const std::string error = imported ? "" : importer->GetLastErrorString();
    YString notes;
    importer->GetMessage(notes);
    read->notes = notes.Buffer() ? notes.Buffer() : "";
    static_cast<void>(read->manager->DestroyImporter(importer));
    if (!imported)
        throw Failure{"cannot read " + path + " back: " + error};
    return read;
}

// --- the report -------------------------------------------------------------------------------

// Differences listed per file before the rest is only counted.
constexpr size_t kDifferencesShown = 5;

// A take whose information names no import name reads back with the
// take's own name there: the reader fills it in, as it does for every file.
bool IsImportNameFilledIn(const std::string& difference)
{
    const std::string marker = ": import name \"\" != \"";
    const size_t at = difference.find(marker);
    if (at == std::string::npos || difference.back() != '"')
        return false;
    const size_t from = at + marker.size();
    const std::string name = difference.substr(from, difference.size() - 1 - from);
    const std::string where = "take information/" + name;
    return at >= where.size() && difference.compare(at - where.size(), where.size(), where) == 0;
}

// Prints whether the scene read matches the one written; true when it does.
bool PrintComparison(YMoxScene& written, const ReadScene& read, const char* fileName)
{
    moxsamples::SceneCompareSettings settings;
    settings.maxDifferences = 0;
    std::vector<std::string> differences = moxsamples::CompareScenes(written, *read.scene, settings);
    differences.erase(std::remove_if(differences.begin(), differences.end(), IsImportNameFilledIn), differences.end());
    if (differences.empty())
        std::printf("  %-22s matches what was written\n", fileName);
    else
        std::printf("  %-22s differs from what was written; the first differences:\n", fileName);
    for (size_t i = 0; i < differences.size() && i < kDifferencesShown; ++i)
        std::printf("    %s\n", differences[i].c_str());
    if (differences.size() > kDifferencesShown)
        std::printf("    and more\n");
    if (!read.notes.empty())
        std::printf("    the reader notes: %s\n", read.notes.c_str());
    return differences.empty();
}

// What the version-5800 file lost: the differences the layout explains
// (each kind named once, in the table's order) and the others.
struct Version5Comparison {
    std::vector<const moxsamples::Version5Loss*> explained;
    std::vector<std::string> unexpected;
};

Version5Comparison CompareVersion5800(YMoxScene& written, const ReadScene& read)
{
    moxsamples::SceneCompareSettings settings;
    settings.maxDifferences = 0;
    Version5Comparison out;
    for (const std::string& difference : moxsamples::CompareScenes(written, *read.scene, settings)) {
        if (IsImportNameFilledIn(difference))
            continue;
        const moxsamples::Version5Loss* loss = moxsamples::FindVersion5Loss(difference);
        if (!loss)
            out.unexpected.push_back(difference);
        else if (std::find(out.explained.begin(), out.explained.end(), loss) == out.explained.end())
            out.explained.push_back(loss);
    }
    return out;
}

// The demo's last lines: whether the version-5800 file reads back as the
// scene written, apart from what that layout cannot hold; true when it
// does.
bool PrintVersion5800(YMoxScene& written, const ReadScene& read, uintmax_t size)
{
    const Version5Comparison comparison = CompareVersion5800(written, read);
    std::printf("\n%s (file version 5800, binary, %ju bytes), written through the exporter and read back:\n",
                kVersion5800File, size);
    if (comparison.unexpected.empty()) {
        std::printf("  matches what was written");
        const char* separator = ", apart from: ";
        for (const moxsamples::Version5Loss* loss : comparison.explained) {
            std::printf("%s%s", separator, loss->name);
            separator = "; ";
        }
        std::printf("%s\n", comparison.explained.empty() ? "" : " (samples/Version5Losses.h says why)");
    } else {
        std::printf("  differs from what was written beyond what the version-5 layout cannot hold:\n");
        for (size_t i = 0; i < comparison.unexpected.size() && i < kDifferencesShown; ++i)
            std::printf("    %s\n", comparison.unexpected[i].c_str());
        if (comparison.unexpected.size() > kDifferencesShown)
            std::printf("    and %zu more\n", comparison.unexpected.size() - kDifferencesShown);
    }
    if (!read.notes.empty())
        std::printf("  the reader notes: %s\n", read.notes.c_str());
    return comparison.unexpected.empty();
}

void PrintWritten(const Arguments& arguments, const std::vector<uintmax_t>& sizes)
{
    std::printf("Wrote into %s:\n", fs::absolute(arguments.folder).lexically_normal().c_str());
    for (size_t i = 0; i < sizes.size(); ++i) {
        const Output& output = kOutputs[i];
        std::printf("  %-22s %9ju bytes  (%s)\n", output.fileName, sizes[i], output.label);
    }
    const uintmax_t version5800Size = fs::file_size(arguments.folder / kVersion5800File);
    std::printf("  %-22s %9ju bytes  (file version 5800, binary)\n", kVersion5800File, version5800Size);
    const uintmax_t imageSize = fs::file_size(arguments.folder / kImageName);
    std::printf("  %-22s %9ju bytes  (the texture's image)\n", kImageName, imageSize);
    if (arguments.passwordGiven)
        std::printf("%s is protected by the password given with --password (not shown).\n",
                    kOutputs[2].fileName);
    else
        std::printf("%s is protected by the built-in default password \"%s\" (kDefaultPassword in\n"
                    "examples/WriteScene.cpp). Give your own with --password=TEXT.\n",
                    kOutputs[2].fileName, kDefaultPassword);
}

// A new folder beside the program: demo-output, or demo-output-N for the
// first N not taken.
fs::path FreshFolder(const char* program)
{
    const fs::path base = fs::absolute(fs::path(program)).lexically_normal().parent_path() / "demo-output";
    fs::path folder = base;
    for (int n = 1; fs::exists(folder); ++n)
        folder = base.string() + "-" + std::to_string(n);
    return folder;
}

Arguments ParseArguments(int argc, char** argv)
{
    Arguments arguments;
    const std::string passwordOption = "--password=";
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            arguments.help = true;
        } else if (a.compare(0, passwordOption.size(), passwordOption) == 0) {
            arguments.password = a.substr(passwordOption.size());
            arguments.passwordGiven = true;
        } else if (a.empty() || a[0] == '-' || !arguments.folder.empty()) {
            throw Failure{std::string("usage: ") + kUsage};
        } else {
            arguments.folder = a;
        }
    }
    if (arguments.password.empty())
        throw Failure{"the password must not be empty"};
    if (arguments.folder.empty())
        arguments.folder = FreshFolder(argv[0]);
    return arguments;
}

void MakeFolder(const fs::path& folder)
{
    std::error_code error;
    fs::create_directories(folder, error);
    if (error || !fs::is_directory(folder))
        throw Failure{"cannot make the folder " + folder.string() + (error ? ": " + error.message() : "")};
}

void Run(const Arguments& arguments)
{
    MakeFolder(arguments.folder);
    const std::unique_ptr<YMoxObjectManager> manager = std::make_unique<YMoxObjectManager>();
    // The texture names its image by an absolute path, as every file read
    // back gives it, whatever folder the demo was given.
    moxsamples::DemoScene demo(*manager, fs::absolute(arguments.folder).lexically_normal());
    try {
        demo.Build();
    } catch (const moxsamples::SceneBuildError& error) {
        throw Failure{error.what()};
    }
    std::vector<uintmax_t> sizes;
    for (const Output& output : kOutputs) {
        const std::string path = (arguments.folder / output.fileName).string();
        WriteFile(*manager, *demo.GetScene(), output, path, arguments.password);
        sizes.push_back(fs::file_size(path));
    }
    const std::string version5800 = (arguments.folder / kVersion5800File).string();
    WriteVersion5800(*manager, *demo.GetScene(), version5800);
    std::printf("MOX library %s, build %s (each file's creator text names the build)\n\n", moxversion::kVersionText,
                moxversion::kBuildText);
    PrintWritten(arguments, sizes);

    std::printf("\nEach file read back through the importer into a new scene:\n");
    std::unique_ptr<ReadScene> first;
    const char* differing = nullptr;
    for (const Output& output : kOutputs) {
        std::unique_ptr<ReadScene> read = ReadBack((arguments.folder / output.fileName).string(), arguments.password);
        if (!PrintComparison(*demo.GetScene(), *read, output.fileName) && !differing)
            differing = output.fileName;
        if (!first)
            first = std::move(read);
    }
    std::printf("\nThe scene read from %s:\n", kOutputs[0].fileName);
    moxdemo::PrintScene(*first->scene, stdout);

    const std::string ascii = (arguments.folder / kOutputs[1].fileName).string();
    std::printf("\n%s in part, with line numbers: its header, its first model and the first\n"
                "keyed channel of its first take:\n",
                kOutputs[1].fileName);
    if (!moxdemo::PrintAsciiPreview(ascii, stdout))
        throw Failure{"cannot read " + ascii};

    const std::unique_ptr<ReadScene> older = ReadBack(version5800, "");
    const bool olderMatches = PrintVersion5800(*demo.GetScene(), *older, fs::file_size(version5800));
    if (differing)
        throw Failure{std::string(differing) + " does not read back as written"};
    if (!olderMatches)
        throw Failure{std::string(kVersion5800File) + " does not read back as written"};
}

} // namespace

int main(int argc, char** argv)
{
    try {
        const Arguments arguments = ParseArguments(argc, argv);
        if (arguments.help) {
            std::printf("usage: %s\n", kUsage);
            return 0;
        }
        Run(arguments);
    } catch (const Failure& failure) {
        std::fflush(stdout);
        std::fprintf(stderr, "WriteScene: %s\n", failure.text.c_str());
        return 1;
    }
    return 0;
}
