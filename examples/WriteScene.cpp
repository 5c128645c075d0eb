// The demo: builds an animated, skinned and textured character scene in
// memory, writes it as a binary, an ASCII and an enciphered native file,
// reads each file back with the field file's own reader and says what it
// holds.
//
//   WriteScene [output folder] [--password=TEXT]
//
// The output folder (made when missing; by default a fresh folder beside
// the program) receives walker-binary.mox, walker-ascii.mox,
// walker-protected.mox and the texture's image, skin.tif. The password
// protects the enciphered file and is never printed. The program fails
// (exit status 1, the writer's or reader's text on the error stream) when
// a file cannot be written or does not read back.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "fileio/YStreamOptionsMox.h"
#include "fileio/native/YMoxFieldFile.h"
#include "fileio/native/YMoxWriterMox6.h"
#include "samples/DemoScene.h"
#include "scene/YMoxObjectManager.h"
#include "scene/YMoxScene.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kImageName = moxsamples::kDemoImageName;
constexpr const char* kDefaultPassword = "walker";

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
    {YMoxWriterMox6::eFormatEncrypted, "walker-protected.mox", "enciphered"},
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

// What a written file holds: its objects by kind (models by their type)
// and its takes.
struct Contents {
    std::map<std::string, int> objects;
    std::vector<std::string> takes;
};

void ReadObjects(YMoxFieldFile& file, Contents& contents)
{
    if (!file.FieldReadBegin("Objects"))
        throw Failure{"no \"Objects\""};
    if (!file.FieldReadBlockBegin())
        throw Failure{"\"Objects\" holds no block"};
    for (int n = 0; n < file.FieldReadGetNameCount(); ++n) {
        const std::string kind = file.FieldReadGetName(n);
        const int count = file.FieldReadGetInstanceCount(kind.c_str());
        for (int k = 0; k < count; ++k) {
            if (!file.FieldReadBeginByIndex(n, k))
                continue;
            static_cast<void>(file.FieldReadString()); // the object's name
            const char* type = file.FieldReadString();
            ++contents.objects[type && *type ? kind + " (" + type + ")" : kind];
            file.FieldReadEnd();
        }
    }
    file.FieldReadBlockEnd();
    file.FieldReadEnd();
}

void ReadTakes(YMoxFieldFile& file, Contents& contents)
{
    if (!file.FieldReadBegin("Takes") || !file.FieldReadBlockBegin())
        throw Failure{"no \"Takes\""};
    for (int k = 0; k < file.FieldReadGetInstanceCount("Take"); ++k) {
        if (!file.FieldReadBeginInstance("Take", k))
            continue;
        const char* name = file.FieldReadString();
        contents.takes.emplace_back(name ? name : "");
        file.FieldReadEnd();
    }
    file.FieldReadBlockEnd();
    file.FieldReadEnd();
}

Contents ReadBack(const std::string& path, const std::string& password)
{
    YMoxFieldFile file;
    Contents contents;
    try {
        if (!file.OpenFile(path.c_str()))
            throw Failure{file.GetLastErrorString()};
        if (file.IsProtected() && !file.CheckPassword(password.c_str()))
            throw Failure{"the password does not open it"};
        ReadObjects(file, contents);
        ReadTakes(file, contents);
    } catch (const Failure& failure) {
        static_cast<void>(file.ProjectClose());
        throw Failure{"cannot read " + path + " back: " + failure.text};
    }
    static_cast<void>(file.ProjectClose());
    return contents;
}

// --- the report -------------------------------------------------------------------------------

void PrintHead(const std::string& path, int lines)
{
    std::ifstream in(path);
    std::string line;
    std::printf("\nThe first %d lines of %s:\n", lines, fs::path(path).filename().c_str());
    for (int i = 0; i < lines && std::getline(in, line); ++i)
        std::printf("  %s\n", line.c_str());
}

void PrintContents(const Contents& contents)
{
    int total = 0;
    std::printf("\nObjects read back, by kind:\n");
    for (const auto& entry : contents.objects) {
        std::printf("  %-28s %4d\n", entry.first.c_str(), entry.second);
        total += entry.second;
    }
    std::printf("  %-28s %4d\n", "all", total);
    std::printf("\nTakes:");
    for (const std::string& take : contents.takes)
        std::printf(" \"%s\"", take.c_str());
    std::printf("\n");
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

struct Arguments {
    fs::path folder;
    std::string password = kDefaultPassword;
};

Arguments ParseArguments(int argc, char** argv)
{
    Arguments arguments;
    const std::string passwordOption = "--password=";
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a.compare(0, passwordOption.size(), passwordOption) == 0)
            arguments.password = a.substr(passwordOption.size());
        else if (a.empty() || a[0] == '-' || !arguments.folder.empty())
            throw Failure{"usage: WriteScene [output folder] [--password=TEXT]"};
        else
            arguments.folder = a;
    }
    if (arguments.password.empty())
        throw Failure{"the password must not be empty"};
    if (arguments.folder.empty())
        arguments.folder = FreshFolder(argv[0]);
    return arguments;
}

void Run(const Arguments& arguments)
{
    std::error_code error;
    fs::create_directories(arguments.folder, error);
    if (error || !fs::is_directory(arguments.folder))
        throw Failure{"cannot make the folder " + arguments.folder.string() +
                      (error ? ": " + error.message() : "")};
    const std::unique_ptr<YMoxObjectManager> manager = std::make_unique<YMoxObjectManager>();
    moxsamples::DemoScene demo(*manager, arguments.folder);
    try {
        demo.Build();
    } catch (const moxsamples::SceneBuildError& error) {
        throw Failure{error.what()};
    }
    Contents first;
    std::vector<uintmax_t> sizes;
    for (const Output& output : kOutputs) {
        const std::string path = (arguments.folder / output.fileName).string();
        WriteFile(*manager, *demo.GetScene(), output, path, arguments.password);
        const Contents contents = ReadBack(path, arguments.password);
        if (&output == &kOutputs[0])
            first = contents;
        else if (contents.objects != first.objects || contents.takes != first.takes)
            throw Failure{path + " reads back other objects or takes than " + kOutputs[0].fileName};
        sizes.push_back(fs::file_size(path));
    }
    std::printf("Wrote into %s:\n", fs::absolute(arguments.folder).lexically_normal().c_str());
    for (size_t i = 0; i < sizes.size(); ++i) {
        const Output& output = kOutputs[i];
        std::printf("  %-22s %9ju bytes  (%s%s)\n", output.fileName, sizes[i], output.label,
                    output.format == YMoxWriterMox6::eFormatEncrypted ? ", password protected" : "");
    }
    const uintmax_t imageSize = fs::file_size(arguments.folder / kImageName);
    std::printf("  %-22s %9ju bytes  (the texture's image)\n", kImageName, imageSize);
    PrintContents(first);
    PrintHead((arguments.folder / kOutputs[1].fileName).string(), 25);
}

} // namespace

int main(int argc, char** argv)
{
    try {
        Run(ParseArguments(argc, argv));
    } catch (const Failure& failure) {
        std::fflush(stdout);
        std::fprintf(stderr, "WriteScene: %s\n", failure.text.c_str());
        return 1;
    }
    return 0;
}
