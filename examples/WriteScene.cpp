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
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "character/YCharacterLinkTable.h"
#include "character/YMoxCharacter.h"
#include "character/YMoxCharacterLink.h"
#include "animation/YFCurve.h"
#include "fileio/YStreamOptionsMox.h"
#include "fileio/native/YMoxFieldFile.h"
#include "fileio/native/YMoxWriterMox6.h"
#include "geometry/YMoxCluster.h"
#include "geometry/YMoxMaterial.h"
#include "geometry/YMoxMesh.h"
#include "geometry/YMoxPose.h"
#include "geometry/YMoxTexture.h"
#include "geometry/YSceneConnectionPasses.h"
#include "kernel/YImage.h"
#include "kernel/YImageTiff.h"
#include "kernel/YMatrix.h"
#include "kernel/YTime.h"
#include "kernel/YVector.h"
#include "scene/YMoxObjectManager.h"
#include "scene/YMoxScene.h"
#include "scene/YMoxTakeNode.h"
#include "scene/attributes/YMoxCamera.h"
#include "scene/attributes/YMoxLight.h"
#include "scene/attributes/YMoxNull.h"
#include "scene/attributes/YMoxSkeleton.h"
#include "scene/node/YMoxNode.h"

namespace fs = std::filesystem;

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr const char* kImageName = "skin.tif";
constexpr const char* kDefaultPassword = "walker";

// A failure the demo reports and ends on.
struct Failure {
    std::string text;
};

// One joint of the skeleton: its name (also its character slot), its
// parent's index (-1 for the root) and its offset from the parent, in
// centimetres.
struct JointSpec {
    const char* name;
    int parent;
    double x, y, z;
};

const JointSpec kJoints[] = {
    {"Hips", -1, 0, 100, 0},          // 0
    {"Spine", 0, 0, 10, 0},           // 1
    {"Spine1", 1, 0, 15, 0},          // 2
    {"Neck", 2, 0, 20, 0},            // 3
    {"Head", 3, 0, 10, 0},            // 4
    {"LeftShoulder", 2, 5, 15, 0},    // 5
    {"LeftArm", 5, 12, 0, 0},         // 6
    {"LeftForeArm", 6, 25, 0, 0},     // 7
    {"LeftHand", 7, 25, 0, 0},        // 8
    {"RightShoulder", 2, -5, 15, 0},  // 9
    {"RightArm", 9, -12, 0, 0},       // 10
    {"RightForeArm", 10, -25, 0, 0},  // 11
    {"RightHand", 11, -25, 0, 0},     // 12
    {"LeftUpLeg", 0, 10, -5, 0},      // 13
    {"LeftLeg", 13, 0, -45, 0},       // 14
    {"LeftFoot", 14, 0, -45, 0},      // 15
    {"LeftToeBase", 15, 0, -5, 12},   // 16
    {"RightUpLeg", 0, -10, -5, 0},    // 17
    {"RightLeg", 17, 0, -45, 0},      // 18
    {"RightFoot", 18, 0, -45, 0},     // 19
    {"RightToeBase", 19, 0, -5, 12},  // 20
};
constexpr int kJointCount = static_cast<int>(sizeof kJoints / sizeof kJoints[0]);

// A swinging rotation: joint, axis (0 X, 1 Y, 2 Z), amplitude in degrees
// and phase in cycles; the swing repeats once per stride.
struct Swing {
    int joint;
    int axis;
    double amplitude;
    double phase;
};

const Swing kSwings[] = {
    {0, 1, 6, 0},     {1, 1, -4, 0},     {4, 0, 3, 0.25},
    {6, 0, 25, 0.5},  {7, 0, 15, 0.6},   {10, 0, 25, 0},  {11, 0, 15, 0.1},
    {13, 0, 30, 0},   {14, 0, 25, 0.15}, {15, 0, 10, 0.3},
    {17, 0, 30, 0.5}, {18, 0, 25, 0.65}, {19, 0, 10, 0.8},
};

// A take: its name, length and stride in seconds, and how wide it swings.
struct TakeSpec {
    const char* name;
    double seconds;
    double stride;
    double scale;
};

const TakeSpec kTakes[] = {{"Walk", 4.0, 1.0, 1.0}, {"Run", 3.0, 0.6, 1.8}};
constexpr int kKeysPerStride = 8;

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

YVector4 Vector(double x, double y, double z) { return YVector4(x, y, z, 0.0); }

// --- the scene ---------------------------------------------------------------------------------

class DemoScene {
public:
    DemoScene(YMoxObjectManager& manager, const fs::path& folder) : mManager(manager), mFolder(folder) {}

    void Build()
    {
        mScene = mManager.CreateScene();
        if (!mScene)
            throw Failure{"cannot make a scene"};
        BuildSkeleton();
        AddCameraAndLight();
        AddSkinnedMesh();
        AddBindPose();
        AddCharacter();
        Animate();
    }

    YMoxScene* GetScene() const { return mScene; }

private:
    YMoxNode* AddNode(const char* name, YMoxNode* parent, const YVector4& translation)
    {
        YMoxNode* node = mManager.CreateNode(name);
        if (!node || !parent->AddChild(node))
            throw Failure{std::string("cannot add the node ") + name};
        node->SetLclTranslation(translation);
        return node;
    }

    void BuildSkeleton()
    {
        for (const JointSpec& spec : kJoints) {
            YMoxNode* parent = spec.parent < 0 ? mScene->GetRootNode() : mJoints[spec.parent];
            YMoxNode* joint = AddNode(spec.name, parent, Vector(spec.x, spec.y, spec.z));
            YMoxSkeleton* skeleton = mManager.CreateSkeleton();
            skeleton->SetSkeletonType(spec.parent < 0 ? eMoxSkeletonRoot : eMoxSkeletonLimbNode);
            joint->SetNodeAttribute(skeleton);
            mJoints.push_back(joint);
        }
    }

    void AddCameraAndLight()
    {
        YMoxNode* target = AddNode("CameraTarget", mScene->GetRootNode(), Vector(0, 100, 0));
        target->SetNodeAttribute(mManager.CreateNull());
        YMoxNode* camera = AddNode("Camera", mScene->GetRootNode(), Vector(150, 130, 400));
        camera->SetNodeAttribute(mManager.CreateCamera());
        if (!camera->SetLookAtNode(target))
            throw Failure{"cannot aim the camera at its target"};
        YMoxNode* light = AddNode("KeyLight", mScene->GetRootNode(), Vector(200, 300, 200));
        light->SetNodeAttribute(mManager.CreateLight());
    }

    // The joint that moves a point of the body at that height, on the
    // side its x gives.
    int JointAt(double height, double x) const
    {
        const bool left = x >= 0;
        if (height < 12)
            return left ? 15 : 19;
        if (height < 55)
            return left ? 14 : 18;
        if (height < 92)
            return left ? 13 : 17;
        if (height < 110)
            return 0;
        if (height < 125)
            return 1;
        if (height < 145)
            return 2;
        return height < 160 ? 3 : 4;
    }

    void AddSkinnedMesh();
    void BuildBody(YMoxMesh& mesh);
    void SkinBody(YMoxMesh& mesh);
    void AddMaterialAndTexture(YMoxMesh& mesh);
    void AddBindPose();
    void AddCharacter();
    void Animate();
    void KeyTake(const TakeSpec& take);

    static constexpr int kSegments = 12; // points around the body
    static constexpr int kRings = 18;    // rings from the feet to the head

    YMoxObjectManager& mManager;
    fs::path mFolder;
    YMoxScene* mScene = nullptr;    // the manager's
    std::vector<YMoxNode*> mJoints; // the manager's, in kJoints order
    YMoxNode* mBody = nullptr;
};

void DemoScene::AddSkinnedMesh()
{
    mBody = AddNode("Body", mScene->GetRootNode(), Vector(0, 0, 0));
    auto* mesh = static_cast<YMoxMesh*>(mManager.CreateMesh());
    if (!mesh)
        throw Failure{"cannot make a mesh"};
    mBody->SetNodeAttribute(mesh);
    BuildBody(*mesh);
    SkinBody(*mesh);
    AddMaterialAndTexture(*mesh);
}

// A closed tube from the feet to the top of the head: kRings rings of
// kSegments points, quads between neighbouring rings, one UV per point.
void DemoScene::BuildBody(YMoxMesh& mesh)
{
    if (!mesh.InitControlPoints(kSegments * kRings))
        throw Failure{"cannot size the mesh's points"};
    YVector4* points = mesh.GetControlPoints();
    mesh.InitTextureUVIndices(YMoxMesh::eModeByPolygonVertex);
    for (int ring = 0; ring < kRings; ++ring) {
        const double height = 180.0 * ring / (kRings - 1);
        const double radius = 12.0 + 6.0 * std::sin(kPi * ring / (kRings - 1));
        for (int s = 0; s < kSegments; ++s) {
            const double angle = 2 * kPi * s / kSegments;
            points[ring * kSegments + s] = YVector4(radius * std::cos(angle), height, radius * std::sin(angle), 1.0);
            mesh.AddTextureUV(YVector2(double(s) / kSegments, double(ring) / (kRings - 1)));
        }
    }
    (void)mesh.ReservePolygons((kRings - 1) * kSegments, 4 * (kRings - 1) * kSegments);
    for (int ring = 0; ring + 1 < kRings; ++ring) {
        for (int s = 0; s < kSegments; ++s) {
            const int corners[4] = {ring * kSegments + s, ring * kSegments + (s + 1) % kSegments,
                                    (ring + 1) * kSegments + (s + 1) % kSegments, (ring + 1) * kSegments + s};
            mesh.BeginPolygon(0, 0);
            for (int corner : corners)
                mesh.AddPolygon(corner, corner);
            mesh.EndPolygon();
        }
    }
}

// One cluster per joint that moves points: each point follows the joint at
// its height with its full weight.
void DemoScene::SkinBody(YMoxMesh& mesh)
{
    std::vector<YMoxCluster*> clusters(kJointCount, nullptr);
    const YVector4* points = mesh.GetControlPoints();
    for (int i = 0; i < mesh.GetControlPointsCount(); ++i) {
        const int joint = JointAt(points[i][1], points[i][0]);
        if (!clusters[joint]) {
            clusters[joint] = mManager.CreateCluster();
            clusters[joint]->SetLink(mJoints[joint]);
            clusters[joint]->SetTransformMatrix(mBody->GetDefaultGlobalMatrix());
            clusters[joint]->SetTransformLinkMatrix(mJoints[joint]->GetDefaultGlobalMatrix());
            if (mesh.AddCluster(clusters[joint]) < 0)
                throw Failure{"cannot add a cluster to the mesh"};
        }
        clusters[joint]->AddControlPointIndex(i, 1.0);
    }
}

// A material and a texture whose video clip shows the image the demo
// writes beside the scene files.
void DemoScene::AddMaterialAndTexture(YMoxMesh& mesh)
{
    YImage image;
    constexpr int kSide = 32;
    if (!image.Init(kSide, kSide, true, YImage::ePixelRGB, 3))
        throw Failure{"cannot make the texture image"};
    unsigned char* pixel = image.GetPixels();
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x, pixel += 3) {
            const bool light = ((x / 8) + (y / 8)) % 2 == 0;
            pixel[0] = light ? 230 : 160;
            pixel[1] = light ? 190 : 120;
            pixel[2] = light ? 160 : 90;
        }
    const std::string imagePath = (mFolder / kImageName).string();
    if (!WriteTiffImage(YString(imagePath.c_str()), true, image))
        throw Failure{"cannot write " + imagePath + ": " + image.GetError().GetLastErrorString()};

    YMoxMaterial* material = mManager.CreateMaterial("Skin");
    material->SetDiffuse(YMoxColor(0.8, 0.6, 0.5));
    YMoxTexture* texture = mManager.CreateTexture("SkinPattern");
    if (!texture->SetFileName(imagePath.c_str()) || !texture->SetRelativeFileName(kImageName))
        throw Failure{"cannot name the texture's image"};
    // Connected to the body's node, material and texture join its scene,
    // and so does the clip connected to the texture afterwards.
    if (!mBody->GetProperties()->ConnectSrc(material->GetProperties()) ||
        !mBody->GetProperties()->ConnectSrc(texture->GetProperties()) || mesh.AddMaterial(material, 0) < 0 ||
        mesh.AddTexture(texture, 0) < 0)
        throw Failure{"cannot give the mesh its material and texture"};
    if (!CreateAndConnectVideo(texture, imagePath.c_str(), kImageName, "SkinImage", "SkinImage", &mManager))
        throw Failure{"cannot give the texture its video clip"};
}

// The bind pose: the global matrix of every joint and of the body.
void DemoScene::AddBindPose()
{
    YMoxPose* pose = mManager.CreatePose("BindPose", 1);
    if (!pose || !mScene->AddPose(pose))
        throw Failure{"cannot make the bind pose"};
    std::vector<YMoxNode*> nodes = mJoints;
    nodes.push_back(mBody);
    for (YMoxNode* node : nodes) {
        if (pose->Add(node->GetName().Buffer(), YXMatrix(node->GetDefaultGlobalMatrix()), false) < 0)
            throw Failure{std::string("cannot add ") + node->GetName().Buffer() + " to the bind pose"};
    }
}

// A character whose slots are the joints of the same names.
void DemoScene::AddCharacter()
{
    YMoxCharacter* character = mScene->GetCharacter(mScene->CreateCharacter("Walker"));
    if (!character)
        throw Failure{"cannot make the character"};
    for (int i = 0; i < kJointCount; ++i) {
        int id = 0;
        if (!GetCharacterLinkIdByName(kJoints[i].name, id))
            continue;
        YMoxCharacterLink link;
        link.node = mJoints[i];
        link.name = mJoints[i]->GetName();
        if (!character->SetCharacterLink(id, link, true))
            throw Failure{std::string("cannot link the character's ") + kJoints[i].name};
    }
}

void DemoScene::Animate()
{
    for (const TakeSpec& take : kTakes) {
        if (!mScene->CreateTake(take.name) || !mScene->SetCurrentTake(take.name))
            throw Failure{std::string("cannot make the take ") + take.name};
        KeyTake(take);
    }
    if (!mScene->SetCurrentTake(kTakes[0].name))
        throw Failure{"cannot select the first take"};
}

// Keys the swings on the current take, kKeysPerStride per stride, and a
// bounce of the hips twice per stride.
void DemoScene::KeyTake(const TakeSpec& take)
{
    const int keys = static_cast<int>(std::lround(take.seconds / take.stride * kKeysPerStride)) + 1;
    const auto timeOf = [&](int k) {
        return YTime(static_cast<int64_t>(std::llround(take.seconds * k / (keys - 1) * YTime::kTicksPerSecond)));
    };
    for (const Swing& swing : kSwings) {
        YMoxTakeNode* takeNode = mJoints[swing.joint]->GetCurrentTakeNode();
        YFCurve* curve = swing.axis == 0 ? takeNode->GetRotationX()
                         : swing.axis == 1 ? takeNode->GetRotationY()
                                           : takeNode->GetRotationZ();
        if (!curve)
            throw Failure{"a joint has no rotation curve"};
        for (int k = 0; k < keys; ++k) {
            const double cycles = take.seconds * k / (keys - 1) / take.stride + swing.phase;
            curve->KeyAppend(timeOf(k), static_cast<float>(take.scale * swing.amplitude * std::sin(2 * kPi * cycles)));
        }
    }
    YFCurve* bounce = mJoints[0]->GetCurrentTakeNode()->GetTranslationY();
    for (int k = 0; bounce && k < keys; ++k) {
        const double cycles = take.seconds * k / (keys - 1) / take.stride;
        bounce->KeyAppend(timeOf(k), static_cast<float>(kJoints[0].y + 2 * take.scale * std::cos(4 * kPi * cycles)));
    }
}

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
    DemoScene demo(*manager, arguments.folder);
    demo.Build();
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
