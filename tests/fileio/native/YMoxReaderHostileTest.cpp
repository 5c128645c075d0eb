// Hostile native files read through the importer front end, as an
// application reads them: one table of small files, each made from a file
// the writer wrote (its ASCII text edited) or written field by field in the
// version-5 layout, and each read to its sound outcome: what the scene holds
// afterwards and what the importer's message names. Every case runs in a
// child held to a few seconds of processor time, so that a count from the
// file driving a loop by itself fails the case instead of the whole test.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "animation/YFCurve.h"
#include "animation/YFCurveNode.h"
#include "character/YMoxCharacter.h"
#include "character/YMoxCharacterPose.h"
#include "fileio/YMoxImporter.h"
#include "fileio/YStreamOptionsMox.h"
#include "fileio/native/YMoxFieldFile.h"
#include "fileio/native/YMoxWriterMox6.h"
#include "geometry/YMoxCluster.h"
#include "geometry/YMoxLayer.h"
#include "geometry/YMoxLayerElement.h"
#include "geometry/YMoxMesh.h"
#include "geometry/YMoxNurb.h"
#include "geometry/YMoxPose.h"
#include "geometry/YMoxShape.h"
#include "kernel/YMatrix.h"
#include "scene/YMoxObjectManager.h"
#include "scene/YMoxScene.h"
#include "scene/YMoxSceneInfo.h"
#include "scene/YMoxTakeNode.h"
#include "scene/YTakeInfo.h"
#include "scene/attributes/YMoxCamera.h"
#include "scene/attributes/YMoxSkeleton.h"
#include "scene/node/YMoxNode.h"
#include "support/HeapPeak.h"
#include "support/ProcessorTimeCap.h"
#include "support/TempDir.h"

namespace {

constexpr int64_t kSecond = YTime::kTicksPerSecond;
// Shared by the writer of the locked file and the case that opens it, so the two cannot drift
// apart.
constexpr const char* kPassword = "right";

// Binary mode keeps the bytes as they are, which matters twice: the edits search for exact text
// with its line ends, and ReadCase takes the file's size from the length of the result. A file
// that cannot be opened gives an empty string.
std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteText(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// The name is given bare, while the names read back carry a prefix: "Hips" here is compared as
// "Model::Hips" in the checks. The failure is only recorded, because a function that returns a
// value cannot use the fatal assertions.
YMoxNode* AddNode(YMoxObjectManager& manager, const char* name, YMoxNode* parent)
{
    YMoxNode* node = manager.CreateNode(name);
    EXPECT_TRUE(parent->AddChild(node)) << name;
    return node;
}

// The take must exist already, so BuildBase creates it first. Two keys go on the X translation,
// 1.0 at one second and 3.0 at two, and KeyCount later looks for exactly these two on the same
// curve.
void AddKeys(YMoxNode* node, const char* take)
{
    ASSERT_TRUE(node->SetCurrentTakeNodeByName(take));
    YFCurveNode* x = node->GetCurrentTakeNode()->GetCurveNode()->Find("T/X");
    ASSERT_NE(x, nullptr);
    YFCurve* curve = x->GetFCurve();
    curve->KeySetValue(curve->KeyInsert(YTime(kSecond)), 1.0f);
    curve->KeySetValue(curve->KeyInsert(YTime(2 * kSecond)), 3.0f);
}

// The numbers here decide the text that the cases search for, so a change to them must be matched
// in the table's edits. The points are (0,0,0), (1,2,0), (2,4,0) and (3,6,0).
void AddMesh(YMoxObjectManager& manager, YMoxNode* body, YMoxNode* link)
{
    auto* mesh = static_cast<YMoxMesh*>(manager.CreateMesh());
    body->SetNodeAttribute(mesh);
    ASSERT_TRUE(mesh->InitControlPoints(4));
    for (int i = 0; i < 4; ++i)
        mesh->GetControlPoints()[i] = YVector4(i, i * 2, 0, 1);
    // Two triangles, 0,1,2 and 1,2,3. In the file the last vertex of each polygon is stored as its
    // complement, ~2 = -3 and ~3 = -4, hence the "0,1,-3,1,2,-4" that the polygon cases replace.
    for (int first : {0, 1}) {
        mesh->BeginPolygon();
        for (int k = 0; k < 3; ++k)
            mesh->AddPolygon(first + k);
        mesh->EndPolygon();
    }
    YMoxLayer* layer = mesh->GetLayer(mesh->CreateLayer());
    auto* normals = layer->SetNormals(std::make_unique<YMoxLayerElementNormal>());
    normals->SetMappingMode(YMoxLayerElement::eByVertice);
    for (int i = 0; i < 4; ++i)
        normals->AddDirect(YVector4(0, 0, 1));
    auto* uvs = layer->SetUVs(std::make_unique<YMoxLayerElementUV>());
    uvs->SetMappingMode(YMoxLayerElement::eByPolygonVertex);
    uvs->SetReferenceMode(YMoxLayerElement::eIndexToDirect);
    uvs->AddDirect(YVector2(0, 0));
    uvs->AddDirect(YVector2(1, 0.5));
    // One index for each of the six polygon vertices of the two triangles, written as "UVIndex:
    // 0,1,1,0,1,1".
    for (int i : {0, 1, 1, 0, 1, 1})
        uvs->AddIndex(i);
    YMoxShape* shape = manager.CreateShape();
    ASSERT_TRUE(shape->InitControlPoints(4));
    // Only point 2 is set. Points 1 and 3 differ from the mesh as well, because the mesh has moved
    // them away from the origin, so the shape's list in the file is "Indexes: 1,2,3".
    shape->GetControlPoints()[2] = YVector4(5, 5, 5, 1);
    ASSERT_GE(mesh->AddShape(shape, "Smile"), 0);
    YMoxCluster* cluster = manager.CreateCluster();
    cluster->SetLink(link);
    // These two give the list "Indexes: 1,2", which the cluster case must tell apart from the
    // shape's longer list.
    cluster->AddControlPointIndex(1, 0.5);
    cluster->AddControlPointIndex(2, 1.0);
    ASSERT_GE(mesh->AddCluster(cluster), 0);
}

// The scene every edited case starts from: a hierarchy, a camera aiming at
// a bone, a mesh with a layer, a shape and a cluster, a nurb, a bind pose,
// a take with keys and one without, a thumbnail and a character.
void BuildBase(YMoxObjectManager& manager, YMoxScene& scene)
{
    // Each part exists for some row of the table: the camera's look-at link for the target cycles,
    // the mesh for the index rows, the nurb and the thumbnail for the size rows, and the second
    // take for the offset row. Removing one makes the edits that search for its text fail.
    YMoxNode* root = scene.GetRootNode();
    YMoxNode* hips = AddNode(manager, "Hips", root);
    AddNode(manager, "Knee", hips);
    YMoxNode* eye = AddNode(manager, "Eye", root);
    eye->SetNodeAttribute(manager.CreateCamera());
    YMoxNode* bone = AddNode(manager, "Bone", root);
    bone->SetNodeAttribute(manager.CreateSkeleton());
    ASSERT_TRUE(eye->SetLookAtNode(bone));
    AddMesh(manager, AddNode(manager, "Body", root), hips);
    auto* nurb = static_cast<YMoxNurb*>(manager.CreateNurb());
    AddNode(manager, "Sheet", root)->SetNodeAttribute(nurb);
    // A grid of 2 by 3 is what appears in the file as the text in kDimensions.
    ASSERT_TRUE(nurb->InitControlPoints(2, YMoxNurb::eOpen, 3, YMoxNurb::eOpen));
    ASSERT_TRUE(nurb->SetOrder(2, 3));
    YMoxPose* pose = manager.CreatePose("Bind", YMoxPose::eBindPose);
    pose->Add("Model::Hips", YXMatrix(YVector4(1, 2, 3), YVector4(), YVector4(1, 1, 1)), false);
    ASSERT_TRUE(scene.AddPose(pose));
    ASSERT_TRUE(scene.CreateTake("Walk"));
    AddKeys(hips, "Walk");
    // Left without keys on purpose: the offset case needs a take that has no first key to measure
    // from.
    ASSERT_TRUE(scene.CreateTake("Still"));
    YMoxSceneInfo* info = manager.CreateSceneInfo();
    info->mTitle = "Base";
    YMoxThumbnail* thumbnail = manager.CreateThumbnail();
    thumbnail->SetDataFormat(0);
    thumbnail->SetSize(64);
    // The buffer's size is asked only after the format and the size are set, since the byte count
    // depends on them.
    std::vector<uint8_t> pixels(static_cast<size_t>(thumbnail->GetSizeInBytes()), 7);
    ASSERT_TRUE(thumbnail->SetThumbnailImage(pixels.data()));
    info->SetSceneThumbnail(thumbnail);
    scene.SetSceneInfo(info);
    ASSERT_NE(scene.GetCharacter(scene.CreateCharacter("Body")), nullptr);
}

// Writes the scene with the version-6000 writer.
void WriteScene(YMoxObjectManager& manager, YMoxScene& scene, const std::string& path, int format,
                bool locked = false)
{
    // Fatal assertions leave only this function, not its caller. A failed write therefore still
    // lets the caller return a path, and the test body checks HasFailure before it reads the file.
    auto options = YStreamOptionsMox::Create();
    options->SetBoolOption(YStreamOptionsMox::eCharacters, true);
    if (locked) {
        options->SetPasswordProtection(true);
        options->SetPassword(kPassword);
    }
    YMoxWriterMox6 writer(&manager, nullptr);
    writer.SetFileFormat(format);
    ASSERT_TRUE(writer.Open(path.c_str()));
    ASSERT_TRUE(writer.Write(&scene, options.get())) << writer.GetLastErrorString();
    ASSERT_TRUE(writer.Close());
}

// One replacement of a file's text: the first occurrence of from.
struct Edit {
    // The text to look for, matched exactly, with blanks and line ends. When it occurs more than
    // once, enough of its surroundings must be included to pick the right place.
    std::string from;
    std::string to;
};

// The files of the cases, each made in the test's folder.
class HostileFiles {
public:
    // The base scene's ASCII text with the edits made.
    std::string Edited(std::initializer_list<Edit> edits)
    {
        // A copy, so the edits of one call leave the cached base text as it was.
        std::string text = BaseText();
        for (const Edit& e : edits) {
            // Each edit searches from the start of the text as the earlier edits left it. A text
            // that is not found fails the test, because otherwise the case would read an unedited
            // file and could pass without testing anything.
            const size_t at = text.find(e.from);
            if (at == std::string::npos) {
                ADD_FAILURE() << "the base file holds no \"" << e.from << "\"";
                continue;
            }
            text.replace(at, e.from.size(), e.to);
        }
        return Write(text);
    }

    // The base scene's header followed by the text.
    std::string HeaderAnd(const std::string& body)
    {
        const std::string& base = BaseText();
        // The search text begins with the line break before the definitions, and end + 1 keeps
        // that break as the end of the header. If it is missing, npos + 1 wraps to 0, the header
        // is empty, and the failed expectation marks the case.
        const size_t end = base.find("\n; Object definitions");
        EXPECT_NE(end, std::string::npos);
        return Write(base.substr(0, end + 1) + body);
    }

    // The base scene written locked with the test's password.
    std::string Locked()
    {
        // Builds the scene afresh rather than from the cached text, because the lock is applied by
        // the writer through its options.
        YMoxObjectManager manager;
        YMoxScene* scene = manager.CreateScene();
        BuildBase(manager, *scene);
        const std::string path = Next();
        WriteScene(manager, *scene, path, YMoxWriterMox6::eFormatBinary, true);
        return path;
    }

    // A version-5 file of whatever fill writes, in either encoding.
    std::string Version5(const std::function<void(YMoxFieldFile&)>& fill, bool binary = true)
    {
        const std::string path = Next();
        YMoxFieldFile f;
        // The header passed to the writer sets the file version to 5800, which puts the file in
        // the older layout. The fields themselves are left to fill, so a row can write
        // combinations that do not agree with each other.
        YMoxFileHeaderInfo header;
        header.mFileVersion = 5800;
        EXPECT_TRUE(f.ProjectCreate(path.c_str(), binary, false, &header)) << f.GetLastErrorString();
        fill(f);
        EXPECT_TRUE(f.ProjectClose()) << f.GetLastErrorString();
        return path;
    }

    // A scene built by the caller, written in ASCII.
    std::string Scene(const std::function<void(YMoxObjectManager&, YMoxScene&)>& build)
    {
        // The file is written with eFormatBinary, so a row that builds its scene this way states
        // its content in the callback and not through text edits.
        YMoxObjectManager manager;
        YMoxScene* scene = manager.CreateScene();
        build(manager, *scene);
        const std::string path = Next();
        WriteScene(manager, *scene, path, YMoxWriterMox6::eFormatBinary);
        return path;
    }

    std::string Write(const std::string& text)
    {
        const std::string path = Next();
        WriteText(path, text);
        return path;
    }

    const moxtest::TempDir& Folder() const { return mDir; }

private:
    // The number rises before it is used, so names run case1.mox, case2.mox and so on. The base
    // file takes a number too, which keeps it from being overwritten by the edited copy made after
    // it.
    std::string Next() { return mDir.File("case" + std::to_string(++mFiles) + ".mox"); }

    // Built on first use and kept, with an empty string meaning not built yet. Rows that write
    // their own fields never pay for the base scene. The reference returned stays valid as long as
    // this object.
    const std::string& BaseText()
    {
        if (mBase.empty()) {
            YMoxObjectManager manager;
            YMoxScene* scene = manager.CreateScene();
            BuildBase(manager, *scene);
            const std::string path = Next();
            WriteScene(manager, *scene, path, YMoxWriterMox6::eFormatAscii);
            mBase = ReadText(path);
        }
        return mBase;
    }

    moxtest::TempDir mDir;
    int mFiles = 0;
    std::string mBase;
};

// --- version-5 records ------------------------------------------------------------------------

void BeginBlock(YMoxFieldFile& f, const char* name, const char* value = nullptr)
{
    f.FieldWriteBegin(name);
    if (value)
        f.FieldWriteString(value);
    f.FieldWriteBlockBegin();
}

// Closes in the reverse of the opening order, the block first and then the field around it.
void EndBlock(YMoxFieldFile& f)
{
    f.FieldWriteBlockEnd();
    f.FieldWriteEnd();
}

// A version-5 model of a Null with the fields fill writes.
void Model(YMoxFieldFile& f, const char* name, const std::function<void(YMoxFieldFile&)>& fill = nullptr)
{
    BeginBlock(f, "Model", name);
    f.WriteField("Type", "Null");
    if (fill)
        fill(f);
    EndBlock(f);
}

// The length written is the true length of the list. A count that disagrees with it is written by
// the row as a field of its own, such as "UVIdCount" beside "UVId".
void Ints(YMoxFieldFile& f, const char* name, std::initializer_list<int32_t> values)
{
    const std::vector<int32_t> list(values);
    f.WriteFieldArray(name, list.data(), static_cast<int>(list.size()));
}

void Doubles(YMoxFieldFile& f, const char* name, std::initializer_list<double> values)
{
    const std::vector<double> list(values);
    f.WriteFieldArray(name, list.data(), static_cast<int>(list.size()));
}

void InlineTexture(YMoxFieldFile& f, const char* name)
{
    BeginBlock(f, "Texture", name);
    f.WriteField("Media", "grain.png");
    EndBlock(f);
}

// A "GeometryLayer" with the "LayerIndex" given, holding a
// "LayerTextureInfo" of the fields fill writes.
void GeometryLayer(YMoxFieldFile& f, int32_t layerIndex, const std::function<void(YMoxFieldFile&)>& fill)
{
    // Two nested blocks, so two closings follow. The layer number sits in the outer block, while
    // fill writes inside the inner one.
    BeginBlock(f, "GeometryLayer");
    f.WriteField("LayerIndex", layerIndex);
    BeginBlock(f, "LayerTextureInfo");
    fill(f);
    EndBlock(f);
    EndBlock(f);
}

// A version-5 mesh "Model::M" of five points and three triangles (nine
// polygon vertices), its geometry version given, with the fields fill
// writes.
void MeshModel(YMoxFieldFile& f, int32_t geometryVersion, const std::function<void(YMoxFieldFile&)>& fill)
{
    BeginBlock(f, "Model", "Model::M");
    // The fields under test come before the version, the points and the polygons, so a row's
    // values stand in the file ahead of the sizes they are checked against.
    fill(f);
    f.WriteField("GeometryVersion", geometryVersion);
    Doubles(f, "Vertices", {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, -1, 1, 0});
    // The complement marks the last vertex of a polygon: ~2 is stored as -3. The three triangles
    // are 0,1,2 then 0,2,3 then 0,3,4, a fan around point 0 that uses all five points.
    Ints(f, "PolygonVertexIndex", {0, 1, ~2, 0, 2, ~3, 0, 3, ~4});
    EndBlock(f);
}

// --- what a case checks ----------------------------------------------------------------------

YMoxNode* Find(YMoxScene& scene, const char* name)
{
    // The search goes through all levels and takes the name without its "Model::" prefix. It gives
    // null when the reader left the node out, so callers test the result first.
    return scene.GetRootNode()->FindChild(name, true);
}

const char* ParentName(YMoxScene& scene, const char* name)
{
    YMoxNode* node = Find(scene, name);
    // Missing nodes and parents give a fixed text, so a string comparison fails with a readable
    // message instead of receiving null. The other pointer belongs to the parent's name and is
    // good only while that node lives.
    return node && node->GetParent() ? node->GetParent()->GetName().Buffer() : "(none)";
}

YMoxMesh* ModelMesh(YMoxScene& scene)
{
    YMoxNode* node = Find(scene, "M");
    // A model that was read with another kind of attribute gives null as well, through the dynamic
    // cast.
    return node ? dynamic_cast<YMoxMesh*>(node->GetNodeAttribute()) : nullptr;
}

// Null covers three cases alike: no mesh, no such layer, or a layer without textures. The rows
// that accept an empty element therefore assert that it exists before they look at its counts.
const YMoxLayerElementTexture* MeshTextures(YMoxScene& scene, int layer)
{
    YMoxMesh* mesh = ModelMesh(scene);
    YMoxLayer* held = mesh ? mesh->GetLayer(layer) : nullptr;
    return held ? held->GetTextures() : nullptr;
}

const YMoxLayerElementUV* MeshUVs(YMoxScene& scene, int layer)
{
    YMoxMesh* mesh = ModelMesh(scene);
    YMoxLayer* held = mesh ? mesh->GetLayer(layer) : nullptr;
    return held ? held->GetUVs() : nullptr;
}

YMoxMesh* BodyMesh(YMoxScene& scene)
{
    YMoxNode* body = Find(scene, "Body");
    return body ? dynamic_cast<YMoxMesh*>(body->GetNodeAttribute()) : nullptr;
}

// A missing node, take or curve gives -1, which keeps it apart from a curve that is there with 0
// keys. As a side effect, the node's current take is changed to the one asked for.
int KeyCount(YMoxNode* node, const char* take)
{
    if (!node || !node->SetCurrentTakeNodeByName(take))
        return -1;
    YFCurveNode* x = node->GetCurrentTakeNode()->GetCurveNode()->Find("T/X");
    return x && x->GetFCurve() ? x->GetFCurve()->KeyGetCount() : -1;
}

// Follows the first pose of each scene and counts one for each scene that has a pose. A base scene
// without poses gives 0, and the walk ends at the first scene that holds none.
int PoseChainDepth(const YMoxScene* scene)
{
    int depth = 0;
    while (scene && scene->GetCharacterPoseCount() > 0) {
        scene = scene->GetCharacterPose(0)->GetPoseScene();
        ++depth;
    }
    return depth;
}

// The base scene's content, all of it read.
void ExpectBaseRead(YMoxScene& scene)
{
    // Used by rows whose damage must stay local: whatever the edit broke, the hierarchy, both
    // polygons, both keys and the pose must still be there. The mesh is asserted because the next
    // line goes through it.
    EXPECT_STREQ(ParentName(scene, "Knee"), "Model::Hips");
    ASSERT_NE(BodyMesh(scene), nullptr);
    EXPECT_EQ(BodyMesh(scene)->GetPolygonCount(), 2);
    EXPECT_EQ(KeyCount(Find(scene, "Hips"), "Walk"), 2);
    ASSERT_EQ(scene.GetPoseCount(), 1);
    EXPECT_EQ(scene.GetPose(0)->GetCount(), 1);
}

// --- the table ---------------------------------------------------------------------------------

struct HostileCase {
    const char* what;
    // Makes the file and returns its path. It runs in the test body before the read starts, so
    // building the file is not charged to the read.
    std::function<std::string(HostileFiles&)> file;
    // Whether Import succeeds. A refused part of a file still counts as success, with a message; a
    // row that sets this to false is also held to the password error by ReadCase.
    bool imports;
    // Texts the importer's message holds after the read (its error text
    // when the read fails).
    std::vector<std::string> message;
    // Runs after a failed read too, to look at what the scene then holds.
    std::function<void(YMoxScene&)> check;
    // The importer's password; its take records may be changed before the
    // read.
    const char* password = nullptr;
    // Called between Initialize and Import, when the importer already lists the file's takes.
    std::function<void(YMoxImporter&)> prepare = nullptr;
};

// A take block naming its take file and holding no channels.
std::string TakeNamed(const std::string& fileName)
{
    // The file name goes between the quotes unchanged. The times span one second, 0 to 46186158000
    // ticks. Having no channels, the block leaves the name as the only thing for the reader to
    // resolve.
    return "Takes:  {\n    Current: \"Walk\"\n    Take: \"Walk\" {\n        FileName: \"" + fileName +
           "\"\n        LocalTime: 0,46186158000\n        ReferenceTime: 0,46186158000\n    }\n}\n";
}

const std::string kPoseNodes = "NbPoseNodes: 1";
// Long enough that the cost shows: link i has about i targets behind it, so walking each chain in
// full would take about 4000 * 4000 / 2, or 8 million steps.
constexpr int kLongChain = 4000;
const std::string kDimensions = "Dimensions: 2,3";

// The test names come from the position in this table, so a row put in the middle renumbers those
// after it. Unless a row gives a password or a prepare step, both stay null.
const HostileCase kCases[] = {
    // --- cycles ---
    {"children naming each other", [](HostileFiles& h) {
         // The first model's claim makes B a child of A. The second would put A under B, which is
         // now its own descendant, so that link is dropped and A stays at the root.
         return h.Version5([](YMoxFieldFile& f) {
             Model(f, "Model::A", [](YMoxFieldFile& g) { g.WriteField("Children", "B"); });
             Model(f, "Model::B", [](YMoxFieldFile& g) { g.WriteField("Children", "A"); });
         });
     },
     true, {"\"Model::A\" of \"Model::B\" skipped: it would be its own ancestor"},
     [](YMoxScene& s) {
         EXPECT_STREQ(ParentName(s, "B"), "Model::A");
         EXPECT_STREQ(ParentName(s, "A"), s.GetRootNode()->GetName().Buffer());
     }},
    {"an \"OO\" connection making a node its child's child", [](HostileFiles& h) {
         // The sound connection is kept and the reverse one added right after it, so the order of
         // the lines decides which link stands.
         return h.Edited({{"Connect: \"OO\", \"Model::Knee\", \"Model::Hips\"",
                           "Connect: \"OO\", \"Model::Knee\", \"Model::Hips\"\n"
                           "    Connect: \"OO\", \"Model::Hips\", \"Model::Knee\""}});
     },
     true, {"Connection of Model::Hips to Model::Knee skipped"},
     [](YMoxScene& s) {
         ExpectBaseRead(s);
         EXPECT_STREQ(ParentName(s, "Hips"), s.GetRootNode()->GetName().Buffer());
     }},
    {"look-at and up-vector targets of the version-5 layout aiming at each other", [](HostileFiles& h) {
         // A aims at B and C aims at A, both by look-at. The up-vector link from B to C would then
         // close the ring C, A, B, C, so it is the one refused although B stands before C in the
         // file.
         return h.Version5([](YMoxFieldFile& f) {
             Model(f, "Model::A", [](YMoxFieldFile& g) { g.WriteField("LookAtModel", "B"); });
             Model(f, "Model::B", [](YMoxFieldFile& g) { g.WriteField("UpVectorModel", "C"); });
             Model(f, "Model::C", [](YMoxFieldFile& g) { g.WriteField("LookAtModel", "A"); });
         });
     },
     // Look-at targets are resolved before up-vector ones.
     true, {"Model::B: up-vector target \"C\" refused: it would close a cycle of targets"},
     [](YMoxScene& s) {
         YMoxNode* a = Find(s, "A");
         YMoxNode* b = Find(s, "B");
         YMoxNode* c = Find(s, "C");
         ASSERT_TRUE(a && b && c);
         EXPECT_EQ(a->GetLookAtNode(), b);
         EXPECT_EQ(c->GetLookAtNode(), a);
         EXPECT_EQ(b->GetUpVectorNode(), nullptr);
     }},
    {"a model connected as its own look-at target", [](HostileFiles& h) {
         // The sound line is replaced rather than followed by another, so Eye ends with no target
         // at all.
         return h.Edited({{"Connect: \"OP\", \"Model::Bone\", \"Model::Eye\", \"LookAtProperty\"",
                           "Connect: \"OP\", \"Model::Eye\", \"Model::Eye\", \"LookAtProperty\""}});
     },
     true, {"Connection of Model::Eye to Model::Eye.LookAtProperty skipped: it would close a cycle of targets"},
     [](YMoxScene& s) {
         YMoxNode* eye = Find(s, "Eye");
         ASSERT_NE(eye, nullptr);
         EXPECT_EQ(eye->GetLookAtNode(), nullptr);
     }},
    {"look-at targets aiming at each other", [](HostileFiles& h) {
         // Here the sound line stays: Eye keeps Bone, and only the later link back from Bone is
         // refused.
         return h.Edited({{"Connect: \"OP\", \"Model::Bone\", \"Model::Eye\", \"LookAtProperty\"",
                           "Connect: \"OP\", \"Model::Bone\", \"Model::Eye\", \"LookAtProperty\"\n"
                           "    Connect: \"OP\", \"Model::Eye\", \"Model::Bone\", \"LookAtProperty\""}});
     },
     true, {"Connection of Model::Eye to Model::Bone.LookAtProperty skipped: it would close a cycle of targets"},
     [](YMoxScene& s) {
         YMoxNode* eye = Find(s, "Eye");
         YMoxNode* bone = Find(s, "Bone");
         ASSERT_TRUE(eye && bone);
         EXPECT_EQ(eye->GetLookAtNode(), bone);
         EXPECT_EQ(bone->GetLookAtNode(), nullptr);
     }},
    {"a model naming itself as look-at and up-vector target", [](HostileFiles& h) {
         // Both kinds of target must be checked for the node itself, each with its own message,
         // since refusing one says nothing about the other.
         return h.Version5([](YMoxFieldFile& f) {
             Model(f, "Model::Eye", [](YMoxFieldFile& g) {
                 g.WriteField("LookAtModel", "Eye");
                 g.WriteField("UpVectorModel", "Eye");
             });
         });
     },
     true, {"Model::Eye: look-at target naming the node itself refused",
            "Model::Eye: up-vector target naming the node itself refused"},
     [](YMoxScene& s) {
         YMoxNode* eye = Find(s, "Eye");
         ASSERT_NE(eye, nullptr);
         EXPECT_EQ(eye->GetLookAtNode(), nullptr);
         EXPECT_EQ(eye->GetUpVectorNode(), nullptr);
     }},
    {"a chain of 4,000 look-at targets, each named before the chain behind it", [](HostileFiles& h) {
         return h.Version5([](YMoxFieldFile& f) {
             Model(f, "Model::N0");
             for (int i = 1; i < kLongChain; ++i) {
                 const std::string name = "Model::N" + std::to_string(i);
                 const std::string target = "N" + std::to_string(i - 1);
                 Model(f, name.c_str(), [&](YMoxFieldFile& g) { g.WriteField("LookAtModel", target.c_str()); });
             }
         });
     },
     // Every link walks the chain behind it: once the read's walk budget
     // is spent, a link whose chain is longer than a short walk is refused,
     // and the links read first stay.
     true, {"refused: the chain of targets behind it is too long to check for a cycle"},
     [](YMoxScene& s) {
         YMoxNode* first = Find(s, "N0");
         YMoxNode* second = Find(s, "N1");
         YMoxNode* hundredth = Find(s, "N100");
         ASSERT_TRUE(first && second && hundredth);
         EXPECT_EQ(second->GetLookAtNode(), first);
         EXPECT_EQ(hundredth->GetLookAtNode(), Find(s, "N99"));
         // The count is exactly the models of the file. The node that ReadCase put into the scene
         // beforehand is not among them, so a successful read has replaced the old content.
         ASSERT_EQ(s.GetRootNode()->GetChildCount(), kLongChain);
         int aiming = 0;
         for (int i = 0; i < s.GetRootNode()->GetChildCount(); ++i)
             aiming += s.GetRootNode()->GetChild(i)->GetLookAtNode() ? 1 : 0;
         // The exact place where the refusals begin is left open. N0 aims at nothing, so 3999
         // would mean that no link was refused; the lower bound demands that many ordinary links
         // survive.
         EXPECT_GT(aiming, 1000);
         EXPECT_LT(aiming, kLongChain - 1);
     }},
    // --- counts of 2^31 - 1 ---
    {"\"Count\" of 2^31 - 1 in the definitions", [](HostileFiles& h) {
         // The old number is moved behind a new field name, so the line still parses and only the
         // count is changed. Nothing is asked of the message, only that the content is read as
         // usual.
         return h.Edited({{"    Count: ", "    Count: 2147483647\n    Ignored: "}});
     },
     true, {}, ExpectBaseRead},
    {"\"NbPoseNodes\" of 2^31 - 1 with one pose node", [](HostileFiles& h) {
         return h.Edited({{kPoseNodes, "NbPoseNodes: 2147483647"}});
     },
     true, {"1 of the 2147483647 nodes"}, ExpectBaseRead},
    {"a thumbnail \"Size\" of 2^31 - 1", [](HostileFiles& h) {
         return h.Edited({{"Size: 64", "Size: 2147483647"}});
     },
     true, {"Thumbnail of size 2147483647 refused"},
     [](YMoxScene& s) {
         // The picture alone is lost. The scene info that held it must still be there, along with
         // the rest of the scene.
         ExpectBaseRead(s);
         ASSERT_NE(s.GetSceneInfo(), nullptr);
         EXPECT_EQ(s.GetSceneInfo()->GetSceneThumbnail(), nullptr);
     }},
    {"a thumbnail of 100 pixels a side", [](HostileFiles& h) {
         // A small size that would cost little memory is refused as well, so the check is on the
         // permitted sizes and not only on an upper limit.
         return h.Edited({{"Size: 64", "Size: 100"}});
     },
     true, {"Thumbnail of size 100 refused"},
     [](YMoxScene& s) {
         ASSERT_NE(s.GetSceneInfo(), nullptr);
         EXPECT_EQ(s.GetSceneInfo()->GetSceneThumbnail(), nullptr);
     }},
    {"nurb \"Dimensions\" of 65536 x 65536", [](HostileFiles& h) {
         // The product is 2^32, which becomes 0 when kept in 32 bits and would pass a plain limit
         // check. The nurb stays on its node with no points.
         return h.Edited({{kDimensions, "Dimensions: 65536,65536"}});
     },
     true, {"Nurb:"},
     [](YMoxScene& s) {
         ExpectBaseRead(s);
         YMoxNode* sheet = Find(s, "Sheet");
         ASSERT_NE(sheet, nullptr);
         auto* nurb = dynamic_cast<YMoxNurb*>(sheet->GetNodeAttribute());
         ASSERT_NE(nurb, nullptr);
         EXPECT_EQ(nurb->GetControlPointsCount(), 0);
     }},
    // --- indices out of range ---
    {"a polygon naming a missing point", [](HostileFiles& h) {
         // -100 is the complement of 99, and the mesh has points 0 to 3. The second triangle is
         // dropped whole, and the first stays with its three vertices.
         return h.Edited({{"PolygonVertexIndex: 0,1,-3,1,2,-4", "PolygonVertexIndex: 0,1,-3,1,2,-100"}});
     },
     true, {"PolygonVertexIndex: 1"},
     [](YMoxScene& s) {
         ASSERT_NE(BodyMesh(s), nullptr);
         EXPECT_EQ(BodyMesh(s)->GetPolygonCount(), 1);
         EXPECT_EQ(BodyMesh(s)->GetPolygonSize(0), 3);
     }},
    {"a polygon vertex of -2^31", [](HostileFiles& h) {
         // -2^31 is the complement of 2147483647, so the value both ends the first polygon and
         // names a missing point. Reading has to go on behind it: 1,2,-4 is still a sound triangle
         // and is the one that remains.
         return h.Edited({{"PolygonVertexIndex: 0,1,-3,1,2,-4", "PolygonVertexIndex: 0,1,-2147483648,1,2,-4"}});
     },
     true, {"PolygonVertexIndex: 1"},
     [](YMoxScene& s) {
         ASSERT_NE(BodyMesh(s), nullptr);
         EXPECT_EQ(BodyMesh(s)->GetPolygonCount(), 1);
     }},
    {"a \"Layer\" beyond the layers", [](HostileFiles& h) {
         return h.Edited({{"Layer: 0 {", "Layer: 5 {"}});
     },
     true, {"Layer 5: LayerElementNormal 0 names no layer"},
     [](YMoxScene& s) {
         ASSERT_NE(BodyMesh(s), nullptr);
         for (int i = 0; i < BodyMesh(s)->GetLayerCount(); ++i) {
             EXPECT_EQ(BodyMesh(s)->GetLayer(i)->GetNormals(), nullptr);
             EXPECT_EQ(BodyMesh(s)->GetLayer(i)->GetUVs(), nullptr);
         }
     }},
    {"a \"TypedIndex\" beyond the elements", [](HostileFiles& h) {
         // The first "TypedIndex: 0" belongs to the normals, so only they lose their element. The
         // UVs' own reference further on is untouched, and they must still be attached.
         return h.Edited({{"TypedIndex: 0", "TypedIndex: 7"}});
     },
     true, {"Layer 0: LayerElementNormal 7 is not among the file's elements"},
     [](YMoxScene& s) {
         ASSERT_NE(BodyMesh(s), nullptr);
         ASSERT_EQ(BodyMesh(s)->GetLayerCount(), 1);
         EXPECT_EQ(BodyMesh(s)->GetLayer(0)->GetNormals(), nullptr);
         EXPECT_NE(BodyMesh(s)->GetLayer(0)->GetUVs(), nullptr);
     }},
    {"UV ids beyond the UVs", [](HostileFiles& h) {
         return h.Edited({{"UVIndex: 0,1,1,0,1,1", "UVIndex: 0,1,1,0,1,2147483647"}});
     },
     true, {},
     [](YMoxScene& s) {
         ASSERT_NE(BodyMesh(s), nullptr);
         ASSERT_EQ(BodyMesh(s)->GetLayerCount(), 1);
         const YMoxLayerElementUV* uvs = BodyMesh(s)->GetLayer(0)->GetUVs();
         ASSERT_NE(uvs, nullptr);
         // Kept as read, so that the file reads back the same; it names no
         // UV where one is looked up.
         ASSERT_EQ(uvs->GetIndexCount(), 6);
         EXPECT_EQ(uvs->GetIndexAt(5), 2147483647);
         EXPECT_EQ(uvs->GetDirectIndexOfItem(5), -1);
         EXPECT_EQ(uvs->GetDirectIndexOfItem(1), 1);
     }},
    {"shape indices beyond the points", [](HostileFiles& h) {
         return h.Edited({{"Indexes: 1,2,3", "Indexes: 1,2,99999"}});
     },
     true, {"difference(s) beyond the index list or naming no point"},
     [](YMoxScene& s) {
         ASSERT_NE(BodyMesh(s), nullptr);
         ASSERT_EQ(BodyMesh(s)->GetShapeCount(), 1);
     }},
    {"cluster indices beyond the points", [](HostileFiles& h) {
         // The line end in the search text keeps the edit off the shape's "Indexes: 1,2,3", which
         // begins the same way.
         return h.Edited({{"Indexes: 1,2\n", "Indexes: 1,2147483647\n"}});
     },
     true, {},
     [](YMoxScene& s) {
         ASSERT_NE(BodyMesh(s), nullptr);
         ASSERT_EQ(BodyMesh(s)->GetClusterCount(), 1);
         // Kept as read: the deformers that use them skip what names no point.
         EXPECT_EQ(BodyMesh(s)->GetCluster(0)->GetControlPointIndicesCount(), 2);
     }},
    // --- version-5 geometry ---
    {"a legacy texture layer index of 2^31 - 1", [](HostileFiles& h) {
         return h.Version5([](YMoxFieldFile& f) {
             MeshModel(f, 100, [](YMoxFieldFile& g) {
                 InlineTexture(g, "Texture::Wood");
                 InlineTexture(g, "Texture::Stone");
                 GeometryLayer(g, 0, [](YMoxFieldFile& l) {
                     l.WriteField("TextureMode", int32_t{2});
                     Ints(l, "TextureId", {1});
                 });
                 g.WriteField("TextureMode", "ByPolygon");
                 // One index for each of the three triangles. The second names no texture and is
                 // looked up as -1, while the list keeps its three entries and the textures stay
                 // at two.
                 Ints(g, "TextureId", {0, 2147483647, 0});
             });
         });
     },
     // The list supplies no more than its own two textures.
     true, {"Texture layer 0: index 2147483647 past the model's 2 texture(s) names no texture"},
     [](YMoxScene& s) {
         const YMoxLayerElementTexture* textures = MeshTextures(s, 0);
         ASSERT_NE(textures, nullptr);
         EXPECT_EQ(textures->GetDirectCount(), 2);
         EXPECT_EQ(textures->GetIndexCount(), 3);
         EXPECT_EQ(textures->GetDirectIndexOfItem(1), -1);
     }},
    {"layer \"TextureId\" values of 2^31 - 1 and -2^31 by polygon", [](HostileFiles& h) {
         return h.Version5([](YMoxFieldFile& f) {
             MeshModel(f, 124, [](YMoxFieldFile& g) {
                 InlineTexture(g, "Texture::Wood");
                 GeometryLayer(g, 0, [](YMoxFieldFile& l) {
                     l.WriteField("TextureMode", int32_t{6});
                     l.WriteField("TextureIdCount", int32_t{2147483647});
                     // The lowest value is written as a subtraction because 2147483648 does not
                     // fit an int before its sign is applied. The two extremes are read as
                     // position 0 beside the sound 0, giving 0,0,0.
                     Ints(l, "TextureId", {2147483647, 0, -2147483647 - 1});
                 });
             });
         });
     },
     true, {"2 \"TextureId\" value(s) outside the model's 1 texture(s) read as position 0"},
     [](YMoxScene& s) {
         const YMoxLayerElementTexture* textures = MeshTextures(s, 1);
         ASSERT_NE(textures, nullptr);
         EXPECT_EQ(textures->GetDirectCount(), 1);
         EXPECT_EQ(textures->GetIndexArray(), (std::vector<int>{0, 0, 0}));
     }},
    {"a layer \"TextureId\" of 2^31 - 1 for the whole layer", [](HostileFiles& h) {
         return h.Version5([](YMoxFieldFile& f) {
             MeshModel(f, 124, [](YMoxFieldFile& g) {
                 InlineTexture(g, "Texture::Wood");
                 GeometryLayer(g, 0, [](YMoxFieldFile& l) {
                     l.WriteField("TextureMode", int32_t{2});
                     Ints(l, "TextureId", {2147483647});
                 });
             });
         });
     },
     true, {"\"TextureId\" 2147483647 names none of the model's 1 texture(s); skipped"},
     [](YMoxScene& s) {
         const YMoxLayerElementTexture* textures = MeshTextures(s, 1);
         // With its only index skipped, the element still exists but is empty. That differs from
         // the row by polygon, where bad values fall back to position 0.
         ASSERT_NE(textures, nullptr);
         EXPECT_EQ(textures->GetDirectCount(), 0);
         EXPECT_EQ(textures->GetIndexCount(), 0);
     }},
    {"a layer \"UVCount\" of 2^31 - 1 with two UVs", [](HostileFiles& h) {
         return h.Version5([](YMoxFieldFile& f) {
             MeshModel(f, 124, [](YMoxFieldFile& g) {
                 InlineTexture(g, "Texture::Wood");
                 GeometryLayer(g, 0, [](YMoxFieldFile& l) {
                     l.WriteField("TextureMode", int32_t{2});
                     Ints(l, "TextureId", {0});
                     l.WriteField("UVMode", int32_t{3});
                     l.WriteField("UVCount", int32_t{2147483647});
                     // Four numbers are two pairs, and they set the size of the result; the
                     // claimed count is only reported.
                     Doubles(l, "UV", {0, 0, 1, 1});
                 });
             });
         });
     },
     true, {"UVCount 2147483647 with 2 UV pair(s); those read"},
     [](YMoxScene& s) {
         const YMoxLayerElementUV* uvs = MeshUVs(s, 1);
         ASSERT_NE(uvs, nullptr);
         EXPECT_EQ(uvs->GetDirectCount(), 2);
     }},
    {"layer UV ids beyond the UVs and counts of 2^31 - 1", [](HostileFiles& h) {
         return h.Version5([](YMoxFieldFile& f) {
             MeshModel(f, 124, [](YMoxFieldFile& g) {
                 InlineTexture(g, "Texture::Wood");
                 GeometryLayer(g, 0, [](YMoxFieldFile& l) {
                     l.WriteField("TextureMode", int32_t{2});
                     Ints(l, "TextureId", {0});
                     l.WriteField("UVMode", int32_t{8});
                     l.WriteField("UVCount", int32_t{2});
                     Doubles(l, "UV", {0, 0, 1, 1});
                     l.WriteField("UVIdCount", int32_t{2147483647});
                     Ints(l, "UVId", {0, 1, 2147483647, 1, -1, 0, 1});
                 });
             });
         });
     },
     // Two ids out of range and two missing of the nine polygon vertices.
     true, {"UVId: 4 of 9 value(s) missing or outside the 2 UV(s), read as 0"},
     [](YMoxScene& s) {
         const YMoxLayerElementUV* uvs = MeshUVs(s, 1);
         ASSERT_NE(uvs, nullptr);
         // Places 2 and 4 held 2147483647 and -1, and places 7 and 8 had no value in the list of
         // seven. All four become 0, which fills the nine entries.
         EXPECT_EQ(uvs->GetIndexArray(), (std::vector<int>{0, 1, 0, 1, 0, 0, 1, 0, 0}));
     }},
    {"\"GeometryLayer\" numbers of 2^31 - 1 and -2^31", [](HostileFiles& h) {
         return h.Version5([](YMoxFieldFile& f) {
             MeshModel(f, 124, [](YMoxFieldFile& g) {
                 InlineTexture(g, "Texture::Wood");
                 InlineTexture(g, "Texture::Stone");
                 for (int32_t number : {2147483647, -2147483647 - 1})
                     GeometryLayer(g, number, [](YMoxFieldFile& l) {
                         l.WriteField("TextureMode", int32_t{2});
                         Ints(l, "TextureId", {1});
                     });
             });
         });
     },
     // Placed by their order: layers 1 and 2.
     true, {"GeometryLayer 0: \"LayerIndex\" 2147483647 ignored; read in order",
            "GeometryLayer 1: \"LayerIndex\" -2147483648 ignored; read in order"},
     [](YMoxScene& s) {
         ASSERT_NE(ModelMesh(s), nullptr);
         // Layer 0 and one for each of the two blocks. Had the number been used as a position, the
         // layers would have had to grow to 2^31 - 1.
         EXPECT_EQ(ModelMesh(s)->GetLayerCount(), 3);
         ASSERT_NE(MeshTextures(s, 2), nullptr);
         EXPECT_EQ(MeshTextures(s, 2)->GetDirectCount(), 1);
     }},
    {"version-5 mesh arrays of mismatched lengths", [](HostileFiles& h) {
         return h.Version5([](YMoxFieldFile& f) {
             MeshModel(f, 124, [](YMoxFieldFile& g) {
                 Ints(g, "PolygonGroup", {4, 5});
                 BeginBlock(g, "VertexColorInfo");
                 g.WriteField("MappingInformationType", "ByVertice");
                 Doubles(g, "Colors", {1, 0, 0, 1, 0, 1, 0, 1});
                 Ints(g, "ColorIndex", {0, 1, 1});
                 EndBlock(g);
                 BeginBlock(g, "GeometryUVInfo");
                 g.WriteField("MappingInformationType", "ByVertice");
                 // Seven pairs for a mesh of five points. The two lists above are off as well: two
                 // groups for three polygons, and three colour indices where five points would
                 // need one each.
                 Doubles(g, "TextureUV", {0, 0, 1, 1, 0.5, 0.5, 2, 2, 3, 3, 4, 4, 5, 5});
                 EndBlock(g);
             });
         });
     },
     true, {"PolygonGroup: 2 groups for 3 polygons; every polygon read in group 0",
            "VertexColorInfo: 2 colour(s) and 3 index(es) do not fit"},
     [](YMoxScene& s) {
         YMoxMesh* mesh = ModelMesh(s);
         ASSERT_NE(mesh, nullptr);
         EXPECT_EQ(mesh->GetPolygonGroup(2), 0);
         ASSERT_NE(mesh->GetLayer(0), nullptr);
         // The groups are dropped as a whole rather than filled up, so polygon 2 answers the
         // default 0 and the layer holds no group element. The colours differ: their element
         // stays, with no entries.
         EXPECT_EQ(mesh->GetLayer(0)->GetPolygonGroups(), nullptr);
         ASSERT_NE(mesh->GetLayer(0)->GetVertexColors(), nullptr);
         EXPECT_EQ(mesh->GetLayer(0)->GetVertexColors()->GetDirectCount(), 0);
         // One UV a point: the pairs past the points are not read.
         EXPECT_EQ(mesh->GetTextureUVCount(), 5);
     }},
    // --- paths ---
    {"a take file named through \"../\"", [](HostileFiles& h) { return h.HeaderAnd(TakeNamed("../../outside/Walk.tak")); },
     true, {"Take file name \"../../outside/Walk.tak\" read as \"Walk.tak\" inside the project folder"},
     [](YMoxScene& s) { EXPECT_NE(s.GetTakeInfo("Walk"), nullptr); }},
    {"an absolute take file name", [](HostileFiles& h) { return h.HeaderAnd(TakeNamed("/etc/Walk.tak")); },
     true, {"Take file name \"/etc/Walk.tak\" read as \"Walk.tak\" inside the project folder"},
     [](YMoxScene& s) { EXPECT_NE(s.GetTakeInfo("Walk"), nullptr); }},
    {"a take file named \"..\"", [](HostileFiles& h) { return h.HeaderAnd(TakeNamed("..")); },
     true, {"Take file name \"..\" refused: it names no file inside the project folder"},
     [](YMoxScene& s) { EXPECT_NE(s.GetTakeInfo("Walk"), nullptr); }},
    // --- nesting and size ---
    {"character poses nested past the bound", [](HostileFiles& h) {
         return h.Scene([](YMoxObjectManager&, YMoxScene& scene) {
             YMoxScene* level = &scene;
             for (int i = 0; i < 12 && level; ++i) {
                 const std::string name = "Level" + std::to_string(i);
                 // Each pose owns a scene in which the next pose is made, so twelve rounds nest
                 // twelve levels. The read must stop at eight and keep those.
                 level = level->GetCharacterPose(level->CreateCharacterPose(name.c_str()))->GetPoseScene();
             }
         });
     },
     true, {"more than 8 levels"},
     [](YMoxScene& s) { EXPECT_EQ(PoseChainDepth(&s), 8); }},
    {"10 MB of empty \"CHARACTER\" blocks", [](HostileFiles& h) {
         // Written in ASCII so that the block can be found and repeated as text. One such block is
         // 16 bytes, so filling 10 MB takes 655360 copies.
         const std::string one = h.Version5([](YMoxFieldFile& f) {
             Model(f, "Model::Hips");
             BeginBlock(f, "CHARACTER");
             EndBlock(f);
         }, false);
         std::string text = ReadText(one);
         const std::string block = "CHARACTER:  {\n}\n";
         const size_t at = text.find(block);
         EXPECT_NE(at, std::string::npos) << text;
         // Returns a usable path even then; the expectation above has already failed the case, and
         // the test body stops before reading.
         if (at == std::string::npos)
             return one;
         std::string blocks;
         blocks.reserve(10u << 20);
         while (blocks.size() < (10u << 20))
             blocks += block;
         text.replace(at, block.size(), blocks);
         return h.Write(text);
     },
     true, {"\"CHARACTER\" block(s) holding no character"},
     [](YMoxScene& s) {
         EXPECT_EQ(s.GetCharacterCount(), 0);
         EXPECT_NE(Find(s, "Hips"), nullptr);
     }},
    // --- takes and names ---
    {"a take without keys moved to start at 1 s", [](HostileFiles& h) {
         return h.Edited({});
     },
     true, {},
     [](YMoxScene& s) {
         EXPECT_EQ(KeyCount(Find(s, "Hips"), "Walk"), 2);
         YTakeInfo* still = s.GetTakeInfo("Still");
         ASSERT_NE(still, nullptr);
         // An hour either way is a loose bound. It does not fix where an empty take starts; it
         // rules out a time thrown far off by an offset measured from a first key that does not
         // exist.
         EXPECT_LT(still->mLocalTimeStart.Get(), 3600 * kSecond);
         EXPECT_GT(still->mLocalTimeStart.Get(), -3600 * kSecond);
         EXPECT_LT(still->mLocalTimeStop.Get(), 3600 * kSecond);
     },
     nullptr,
     [](YMoxImporter& importer) {
         for (int i = 0; i < importer.GetTakeCount(); ++i) {
             YTakeInfo* take = importer.GetTakeInfo(i);
             // Applied to both takes, so the row also shows that the take with keys keeps its two
             // keys when it is moved.
             take->mImportOffsetMode = 0;
             take->mImportOffset = YTime(kSecond);
         }
     }},
    {"two models of one name", [](HostileFiles& h) {
         return h.Version5([](YMoxFieldFile& f) {
             Model(f, "Model::Twin", [](YMoxFieldFile& g) { g.WriteField("Children", "Kid"); });
             Model(f, "Model::Twin");
             Model(f, "Model::Kid");
         });
     },
     true, {"Model name repeated: \"Model::Twin\" read again as \""},
     [](YMoxScene& s) {
         // Counted over all levels: the two twins and the one child. The child goes to the first
         // of the twins, which keeps the name, and the second is found under a new one.
         EXPECT_EQ(s.GetRootNode()->GetChildCount(true), 3);
         YMoxNode* first = Find(s, "Twin");
         ASSERT_NE(first, nullptr);
         ASSERT_EQ(first->GetChildCount(), 1);
         EXPECT_STREQ(first->GetChild(0)->GetName().Buffer(), "Model::Kid");
     }},
    // --- the password ---
    {"a wrong password", [](HostileFiles& h) { return h.Locked(); }, false,
     {"File is password protected and the provided password is wrong."},
     [](YMoxScene& s) {
         // The scene must be exactly as ReadCase prepared it, with its one node and no scene info.
         // A refused read may not clear the scene before it has checked the password.
         ASSERT_EQ(s.GetRootNode()->GetChildCount(), 1);
         EXPECT_STREQ(s.GetRootNode()->GetChild(0)->GetName().Buffer(), "Model::Kept");
         EXPECT_EQ(s.GetSceneInfo(), nullptr);
     },
     "wrong"},
    {"the right password", [](HostileFiles& h) { return h.Locked(); }, true, {}, ExpectBaseRead, kPassword},
};

// Found by the test library through the type's namespace. Without it a failure would show the
// parameter as raw bytes instead of the row's description.
void PrintTo(const HostileCase& c, std::ostream* os) { *os << c.what; }

class YMoxReaderHostileTest : public ::testing::TestWithParam<HostileCase> {
public:
    // The fixture is made anew for each row, so each has its own folder, numbering and base text.
    HostileFiles files;
};

// Reads the file through the importer into a scene holding one node, and
// checks the case's outcome.
void ReadCase(const HostileCase& c, const std::string& path)
{
    YMoxObjectManager manager;
    YMoxScene* scene = manager.CreateScene();
    // Gives the read something to replace when it succeeds and something to leave alone when it
    // fails.
    ASSERT_TRUE(scene->GetRootNode()->AddChild(manager.CreateNode("Kept")));
    YMoxImporter* importer = manager.CreateImporter();
    // The password goes in before the file is opened. Initialize must succeed even with a wrong
    // one; the refusal is expected from Import.
    if (c.password)
        importer->SetPassword(c.password);
    ASSERT_TRUE(importer->Initialize(path.c_str())) << importer->GetLastErrorString();
    if (c.prepare)
        c.prepare(*importer);
    // Started just before the import, so building the scene and opening the file stay outside the
    // measured stretch.
    const moxtest::HeapPeak heap;
    const bool imported = importer->Import(scene);
    // The heap at its peak stays in proportion to the file.
    const int64_t size = static_cast<int64_t>(ReadText(path).size());
    // The fixed 4 MiB lets tiny files pay for the reader's own needs: a file of 1000 bytes may use
    // 256000 + 4194304 bytes. An allocation sized by a count of 2^31 - 1 goes far past that.
    EXPECT_LE(heap.Bytes(), 256 * size + (4 << 20)) << "for a file of " << size << " bytes";
    YString text;
    importer->GetMessage(text);
    const std::string message = imported ? text.Buffer() : importer->GetLastErrorString();
    EXPECT_EQ(imported, c.imports) << message;
    if (!c.imports) {
        // The one reason for failure the table knows. A row that fails for another reason needs
        // its own expected code here.
        EXPECT_EQ(importer->GetLastErrorID(), YMoxIO::ePasswordError);
    }
    for (const std::string& part : c.message)
        EXPECT_NE(message.find(part), std::string::npos) << "\"" << part << "\" not in:\n" << message;
    c.check(*scene);
    EXPECT_TRUE(manager.DestroyImporter(importer));
}

TEST_P(YMoxReaderHostileTest, ReadsToItsSoundOutcome)
{
    const HostileCase& c = GetParam();
    const std::string path = c.file(files);
    // The assertions used while the file was made do not stop this function, so the check here
    // keeps a half-made file from being read.
    ASSERT_FALSE(HasFailure());
    // The limit is in processor seconds, so a busy machine does not fail a case that is merely
    // waiting. The file is made outside, in the parent, and only the read falls under the limit.
    moxtest::ExpectEndsWithinProcessorSeconds(120, [&] { ReadCase(c, path); });
}

INSTANTIATE_TEST_SUITE_P(Table, YMoxReaderHostileTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<HostileCase>& info) {
                             // Numbers are used because the library allows only letters, digits
                             // and underscores in such names, and the rows' descriptions hold
                             // blanks and quotes.
                             return "Case" + std::to_string(info.index);
                         });

} // namespace
