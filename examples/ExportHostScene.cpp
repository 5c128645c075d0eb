// The export demo: the stand-in host loads the built plug-in module as a
// host would, holds a small animated scene (examples/HostDemoScene.h),
// presets a silent export in a private registry and activates the module's
// "MOXSceneExporter" server. The file the server wrote is then read back
// through the library's importer into a new scene, and the demo prints what
// it holds: the nodes with their attribute kinds, the export take's keyed
// channels, the mesh's counts, materials and textures, clusters and shapes.
//
//   ExportHostScene [output folder] [--module=PATH]
//
// The output folder (made when missing; by default a fresh folder beside the
// program) receives host-scene.mox, the texture's image and the folder
// "registry", where the registry stand-in keeps the preset settings: the
// demo never touches the user's own settings. The module is the one the
// build made, unless --module names another. The program fails (exit
// status 1, the reason on the error stream) when the module does not load,
// the export reports an error or writes nothing, or the file does not read
// back.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "animation/YFCurve.h"
#include "animation/YFCurveNode.h"
#include "examples/HostDemoScene.h"
#include "examples/SceneReport.h"
#include "fileio/YMoxImporter.h"
#include "geometry/YMoxCluster.h"
#include "geometry/YMoxMesh.h"
#include "kernel/YRegistry.h"
#include "platform/Registry.h"
#include "plugin/LwSettingsKeys.h"
#include "plugin/standin/LwStandinHost.h"
#include "plugin/standin/LwStandinModule.h"
#include "scene/YMoxObjectManager.h"
#include "scene/YMoxScene.h"
#include "scene/YMoxTakeNode.h"
#include "scene/attributes/YMoxNodeAttribute.h"
#include "scene/node/YMoxNode.h"

namespace fs = std::filesystem;

namespace {

constexpr const char kOutputFile[] = "host-scene.mox";
constexpr const char kRegistryFolder[] = "registry";
constexpr const char kExportServer[] = "MOXSceneExporter";
// The take a silent export writes.
constexpr const char kSilentTake[] = "MyTake";
constexpr const char kUsage[] =
    "ExportHostScene [output folder] [--module=PATH]\n"
    "  output folder   where the file, its image and the private registry go (default: a new\n"
    "                  host-export folder beside the program)\n"
    "  --module=PATH   the plug-in module to load (default: the one this build made)";

struct Failure {
    std::string text;
};

struct Arguments {
    fs::path folder;
    std::string module = MOX_PLUGIN_MODULE;
    bool help = false;
};

std::string Text(const YString& text) { return text.Buffer() ? text.Buffer() : ""; }

// --- the silent export ---------------------------------------------------------------------

// The registry stand-in keeps its store in the folder from now on.
void UsePrivateRegistry(const fs::path& folder)
{
    std::error_code error;
    fs::create_directories(folder, error);
    if (error)
        throw Failure{"cannot make the registry folder " + folder.string() + ": " + error.message()};
    setenv("MOX_REGISTRY_ROOT", folder.c_str(), 1);
}

// What the server reads in a silent run: no panels, and the file to write.
void PresetSilentExport(const std::string& file)
{
    YRegistry registry;
    const std::string key = std::string(kLwSettingsKeyPath) + "\\" + kLwSettingsSubKey + "\\";
    const bool preset = registry.Connect(platform::kRegCurrentUser) && registry.CreateKey(key.c_str()) &&
                        registry.WriteDword(kLwShowUIValue, 0u) && registry.WriteString(kLwMoxFileValue, file.c_str());
    if (!preset)
        throw Failure{"cannot preset the silent export in the private registry"};
}

// Loads the module, activates the export server on the host and fails on
// any error the export showed or when it wrote no file.
void RunSilentExport(const Arguments& arguments, LwStandinHost& host, const std::string& file)
{
    LwStandinModule module;
    if (!module.Load(arguments.module.c_str()))
        throw Failure{"cannot load the module " + arguments.module + ": " + module.GetError().GetLastErrorString()};
    const int answer = module.Activate(kExportServer, host);
    std::printf("Activated \"%s\" of %s: it answered %d; the host logged %zu messages and commands.\n",
                kExportServer, fs::path(arguments.module).filename().c_str(), answer, host.Log().size());
    for (const LwStandinLogEntry& entry : host.LogOf(LwStandinEvent::Warning))
        std::printf("  warning: %s\n", entry.text.c_str());
    const std::vector<LwStandinLogEntry> errors = host.LogOf(LwStandinEvent::Error);
    if (answer != 0 || !errors.empty())
        throw Failure{"the export failed" + (errors.empty() ? std::string() : ": " + errors.front().text)};
    if (!fs::is_regular_file(file))
        throw Failure{"the export wrote no file " + file};
}

// --- the file read back ----------------------------------------------------------------------

struct ReadScene {
    std::unique_ptr<YMoxObjectManager> manager = std::make_unique<YMoxObjectManager>();
    YMoxScene* scene = nullptr; // the manager's
};

std::unique_ptr<ReadScene> ReadBack(const std::string& path)
{
    auto read = std::make_unique<ReadScene>();
    read->scene = read->manager->CreateScene();
    YMoxImporter* importer = read->manager->CreateImporter();
    if (!read->scene || !importer)
        throw Failure{"cannot make a scene and an importer to read " + path};
    const bool imported = importer->Initialize(path.c_str()) && importer->Import(read->scene);
    const std::string error = imported ? "" : importer->GetLastErrorString();
    static_cast<void>(read->manager->DestroyImporter(importer));
    if (!imported)
        throw Failure{"cannot read " + path + " back: " + error};
    return read;
}

// Every node below the root, depth first, children in order.
std::vector<YMoxNode*> Nodes(YMoxScene& scene)
{
    std::vector<YMoxNode*> nodes;
    std::vector<YMoxNode*> stack{scene.GetRootNode()};
    while (!stack.empty()) {
        YMoxNode* node = stack.back();
        stack.pop_back();
        if (!node)
            continue;
        if (node != scene.GetRootNode())
            nodes.push_back(node);
        for (int i = node->GetChildCount() - 1; i >= 0; --i)
            stack.push_back(node->GetChild(i));
    }
    return nodes;
}

YMoxTakeNode* TakeOf(YMoxNode& node, const char* take)
{
    for (int i = 0; i < node.GetTakeNodeCount(); ++i)
        if (const char* name = node.GetTakeNodeName(i); name && std::string(name) == take)
            return node.GetTakeNode(i);
    return nullptr;
}

// "T/X 3, R/Z 2": each keyed curve below the channel node by its path and
// key count.
void KeyedChannels(YFCurveNode& channel, const std::string& path, std::string& out)
{
    if (YFCurve* curve = channel.GetFCurve(); curve && curve->KeyGetCount() > 0)
        out += (out.empty() ? "" : ", ") + path + " " + std::to_string(curve->KeyGetCount());
    for (int i = 0; i < channel.GetChildCount(); ++i)
        if (YFCurveNode* child = channel.GetChild(i)) {
            const char* name = child->GetName();
            KeyedChannels(*child, path + (path.empty() ? "" : "/") + (name ? name : "?"), out);
        }
}

void PrintKeyedChannels(YMoxScene& scene)
{
    std::printf("  Keyed channels of the take \"%s\" (channel path and key count):\n", kSilentTake);
    for (YMoxNode* node : Nodes(scene)) {
        YMoxTakeNode* take = TakeOf(*node, kSilentTake);
        std::string channels;
        if (take && take->GetCurveNode())
            KeyedChannels(*take->GetCurveNode(), "", channels);
        if (!channels.empty())
            std::printf("    %-14s %s\n", Text(node->GetNameWithoutPrefix()).c_str(), channels.c_str());
    }
}

// Each mesh's clusters (the bone each follows and the points it moves) and
// shapes.
void PrintDeformers(YMoxScene& scene)
{
    for (YMoxNode* node : Nodes(scene)) {
        YMoxNodeAttribute* attribute = node->GetNodeAttribute();
        if (!attribute || attribute->GetAttributeType() != eMoxAttributeMesh)
            continue;
        auto& mesh = static_cast<YMoxMesh&>(*attribute);
        std::string clusters, shapes;
        for (int i = 0; i < mesh.GetClusterCount(); ++i) {
            const YMoxCluster* cluster = mesh.GetCluster(i);
            const YMoxNode* link = cluster ? cluster->GetLink() : nullptr;
            if (cluster)
                clusters += (clusters.empty() ? "" : ", ") +
                            (link ? Text(link->GetNameWithoutPrefix()) : std::string("no bone")) + " " +
                            std::to_string(cluster->GetControlPointIndicesCount()) + " points";
        }
        for (int i = 0; i < mesh.GetShapeCount(); ++i)
            if (const char* name = mesh.GetShapeName(i))
                shapes += (shapes.empty() ? "" : ", ") + std::string(name);
        const std::string name = Text(node->GetNameWithoutPrefix());
        std::printf("  %s's mesh: clusters %s\n", name.c_str(), clusters.empty() ? "none" : clusters.c_str());
        std::printf("  %s's mesh: shapes %s\n", name.c_str(), shapes.empty() ? "none" : shapes.c_str());
    }
}

// --- the program ---------------------------------------------------------------------------

fs::path FreshFolder(const char* program)
{
    const fs::path base = fs::absolute(fs::path(program)).lexically_normal().parent_path() / "host-export";
    fs::path folder = base;
    for (int n = 1; fs::exists(folder); ++n)
        folder = base.string() + "-" + std::to_string(n);
    return folder;
}

Arguments ParseArguments(int argc, char** argv)
{
    Arguments arguments;
    const std::string moduleOption = "--module=";
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--help" || a == "-h")
            arguments.help = true;
        else if (a.compare(0, moduleOption.size(), moduleOption) == 0 && a.size() > moduleOption.size())
            arguments.module = a.substr(moduleOption.size());
        else if (a.empty() || a[0] == '-' || !arguments.folder.empty())
            throw Failure{std::string("usage: ") + kUsage};
        else
            arguments.folder = a;
    }
    if (arguments.folder.empty())
        arguments.folder = FreshFolder(argv[0]);
    arguments.folder = fs::absolute(arguments.folder).lexically_normal();
    return arguments;
}

void Run(const Arguments& arguments)
{
    std::error_code error;
    fs::create_directories(arguments.folder, error);
    if (error || !fs::is_directory(arguments.folder))
        throw Failure{"cannot make the folder " + arguments.folder.string()};
    const std::string file = (arguments.folder / kOutputFile).string();
    // A file of an earlier run must not pass for this run's.
    fs::remove(file, error);
    UsePrivateRegistry(arguments.folder / kRegistryFolder);
    PresetSilentExport(file);

    LwStandinHost host;
    std::string buildError;
    if (!moxdemo::BuildHostDemoScene(host, arguments.folder.string(), buildError))
        throw Failure{buildError};
    std::printf("The host scene, in the stand-in host:\n%s", moxdemo::DescribeHostDemoScene());
    std::printf("A silent export is preset in the private registry %s\n(\"%s\" 0, \"%s\" the file below).\n",
                (arguments.folder / kRegistryFolder).c_str(), kLwShowUIValue, kLwMoxFileValue);
    RunSilentExport(arguments, host, file);
    std::printf("It wrote %s (%ju bytes).\n", file.c_str(), static_cast<uintmax_t>(fs::file_size(file)));

    const std::unique_ptr<ReadScene> read = ReadBack(file);
    std::printf("\nThe scene read back from %s through the importer:\n", kOutputFile);
    moxdemo::PrintScene(*read->scene, stdout);
    PrintKeyedChannels(*read->scene);
    PrintDeformers(*read->scene);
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
        std::fprintf(stderr, "ExportHostScene: %s\n", failure.text.c_str());
        return 1;
    }
    return 0;
}
