/*
 * Checks what a scene becomes when it is written as a 3DS file: bytes, names, node links, keys and
 * messages, and what stays untouched in the scene and on disk. A typical test builds a small scene
 * through the fixture's manager, writes it to a temporary path, reads the bytes back and parses
 * them into a tree of chunks. A chunk's data member is an offset into those bytes, so string and
 * tree have to be kept together while values are read. One test compares a whole file with bytes
 * laid out by hand. Loops that write again reuse one path, so they read and parse afresh each
 * time.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sys/stat.h>

#include "animation/YFCurve.h"
#include "fileio/YMoxExporter.h"
#include "fileio/YMoxFormatRegistry.h"
#include "formats/geometry/DxfTestSupport.h"
#include "formats/geometry/ThreeDsTestSupport.h"
#include "geometry/YMoxLayer.h"
#include "geometry/YMoxLayerElement.h"
#include "geometry/YMoxTexture.h"
#include "scene/attributes/YMoxNull.h"
#include "kernel/YMatrix.h"
#include "scene/YMoxSceneLightSettings.h"
#include "scene/YMoxTakeNode.h"
#include "scene/attributes/YMoxCamera.h"
#include "scene/attributes/YMoxLight.h"
#include "support/FileBytes.h"
#include "support/TempDir.h"

using dxftest::AddMeshNode;
using tdstest::Chunk;
using tdstest::Write3ds;

namespace {

// Bytes as the file tables give them, for the hand-worked layout below.
struct Expected {
    std::string bytes;
    // Low byte first. The comma operator runs its operands from left to right, so the two appends
    // cannot change places; the chained calls in the layout test below rely on the same order.
    void U16(unsigned v) { bytes += static_cast<char>(v & 0xFF), bytes += static_cast<char>((v >> 8) & 0xFF); }
    // Low word first, which with U16 gives four little-endian bytes: 679, or 0x2A7, becomes A7 02
    // 00 00.
    void U32(unsigned long v) { U16(v & 0xFFFF), U16((v >> 16) & 0xFFFF); }
    void F(float v)
    {
        // memcpy takes the bits of the float without breaking the aliasing rules, and U32 then
        // lays them out by shifting, so the order in the string does not depend on the machine.
        // 1.0f is 0x3F800000 and is appended as 00 00 80 3F.
        uint32_t bits = 0;
        std::memcpy(&bits, &v, 4);
        U32(bits);
    }
    // The length counts this head of 6 bytes, the chunk's own data and its child chunks. A change
    // deep in the layout therefore changes the length of each chunk around it too.
    void Head(unsigned id, unsigned long length) { U16(id), U32(length); }
    // The + 1 takes the terminating zero along, so "Tri" fills 4 bytes. Leaving it out would shift
    // whatever follows the name.
    void Text(const char* text) { bytes.append(text, std::strlen(text) + 1); }
    // The colour sits in a child chunk: 6 bytes of head and three floats make 18, and the outer
    // head brings it to 24.
    void Color(unsigned id, float r, float g, float b) { Head(id, 24), Head(0x0010, 18), F(r), F(g), F(b); }
    // The inner chunk is 8 bytes, a head of 6 and a 16-bit value; with the outer head that makes
    // 14.
    void Percent(unsigned id, unsigned value) { Head(id, 14), Head(0x0030, 8), U16(value); }
    // A key head takes 18 bytes: 4 for the frame, 2 for the flags and 12 for the three floats. The
    // track lengths below count on this.
    void Key() { U32(0), U16(7), F(0), F(0), F(0); } // frame 0, tension, continuity and bias 0
};

// googletest builds a new fixture for each test, so the tests share no scene and no folder. The
// members are initialised in the order they stand here: the scene needs the manager, the root
// needs the scene and the path needs the folder, so none may move above what it uses.
class YMoxWriter3dsTest : public ::testing::Test {
protected:
    YMoxObjectManager manager;
    YMoxScene* scene = manager.CreateScene();
    YMoxNode* root = scene->GetRootNode();
    moxtest::TempDir dir;
    std::string path = dir.File("out.3ds");

    // Adds a right triangle with legs of length 1 in the plane z = 0. When a colour is given the
    // mesh has a material, which the file names after the node, as in "TriMaterial"; tests without
    // a colour depend on the mesh having none.
    YMoxNode* Triangle(YMoxNode* parent, const char* name, const YMoxColor* color = nullptr)
    {
        return AddMeshNode(manager, parent, name, {YVector4(0, 0, 0, 1), YVector4(1, 0, 0, 1), YVector4(0, 1, 0, 1)},
                           {{0, 1, 2}}, color);
    }
    // Makes a node without geometry, which the writer turns into a "$$$DUMMY" keyframer node that
    // carries the node's name as its instance name. The check on AddChild is an EXPECT because the
    // ASSERT macros return without a value and cannot stand in a function that returns one.
    YMoxNode* Null(YMoxNode* parent, const char* name)
    {
        YMoxNode* node = manager.CreateNode(name);
        node->SetNodeAttribute(manager.CreateNull());
        EXPECT_TRUE(parent->AddChild(node));
        return node;
    }
    // Reads the file afresh on each call, so it has to come after the write it is meant to check.
    // Callers keep the result in a variable because chunk offsets point into it.
    std::string Bytes() const { return moxtest::ReadAll(path); }
};

TEST_F(YMoxWriter3dsTest, WritesOneTriangleWithOneMaterialAsTheTablesGiveIt)
{
    const YMoxColor red(1, 0, 0);
    YMoxNode* node = Triangle(root, "Tri", &red);
    YMoxMaterial* material = static_cast<YMoxMesh*>(node->GetNodeAttribute())->GetMaterial(0, 0);
    // The values that reach the material chunk are set here rather than left to defaults, so the
    // percentages and colours expected below follow from this test alone.
    material->SetAmbient(YMoxColor(0, 0, 0));
    material->SetSpecular(YMoxColor(0, 0, 0));
    material->SetEmissive(YMoxColor(0, 0, 0));
    material->SetShininess(0.0);
    material->SetOpacity(1.0);
    // Three different values, so that exchanged channels would show, and each one is exact in
    // binary, so the float bytes can be compared.
    scene->GetGlobalLightSettings()->SetAmbientColor(YMoxColor(0.5, 0.25, 0));
    ASSERT_TRUE(Write3ds(manager, scene, path).written);

    Expected e;
    // Head 6, version 10, mesh section 432 and keyframer 231 make 679. To change the layout,
    // correct the innermost length first and carry the difference outwards.
    e.Head(0x4D4D, 679);
    e.Head(0x0002, 10), e.U32(3);
    e.Head(0x3D3D, 432);
    e.Head(0x3D3E, 10), e.U32(3);
    // Head 6, name 18, three colours of 24, four percentages of 14 and an empty chunk of 6 make
    // 158. The name chunk is 18 because "TriMaterial" takes 12 bytes with its zero.
    e.Head(0xAFFF, 158);
    e.Head(0xA000, 18), e.Text("TriMaterial");
    e.Color(0xA010, 0, 0, 0), e.Color(0xA020, 1, 0, 0), e.Color(0xA030, 0, 0, 0);
    e.Percent(0xA040, 0), e.Percent(0xA041, 0), e.Percent(0xA050, 0), e.Percent(0xA084, 0);
    e.Head(0xA081, 6);
    e.Head(0x0100, 10), e.F(static_cast<float>(1 / 2.54));    // master scale
    e.Head(0x1400, 10), e.F(1), e.Head(0x1420, 8), e.U16(500); // shadow bias and map size
    e.Head(0x1450, 10), e.F(3), e.Head(0x1460, 10), e.F(3);    // shadow filter, ray bias
    e.Head(0x1500, 18), e.F(0), e.F(0), e.F(0);
    e.Head(0x2100, 24), e.Head(0x0010, 18), e.F(0.5), e.F(0.25), e.F(0);
    e.Head(0x4000, 168), e.Text("Tri");
    // The object's 168 bytes are its head of 6, the name of 4, this chunk of 152 and the empty
    // chunk of 6 that follows it. The 152 are a head of 6 with points 44, matrix 54 and faces 48.
    e.Head(0x4100, 152);
    e.Head(0x4110, 44), e.U16(3);
    // The comparison is by bytes, so the sign of a zero counts: a z of 0 that was negated to -0.0f
    // would end in the byte 80 and fail here, although the two zeros compare equal as floats.
    for (float v : {0, 0, 0, 1, 0, 0, 0, 0, 1}) // (x, y, z) written (x, -z, y)
        e.F(v);
    // Twelve floats: three unit axes and then an origin of zero. Together with the head they take
    // 54 bytes.
    e.Head(0x4160, 54);
    for (float v : {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0})
        e.F(v);
    // One face: its count, three point indices and a flag word. The length of 48 also covers the
    // two chunks nested after the face, the material group of 22 and the smoothing group of 10: 6
    // + 2 + 8 + 22 + 10.
    e.Head(0x4120, 48), e.U16(1), e.U16(0), e.U16(1), e.U16(2), e.U16(7);
    e.Head(0x4130, 22), e.Text("TriMaterial"), e.U16(1), e.U16(0);
    e.Head(0x4150, 10), e.U32(1);
    e.Head(0x4014, 6);
    e.Head(0xB000, 231);
    e.Head(0xB00A, 13), e.U16(5), e.Text(""), e.U32(100); // no keys: 100 frames
    e.Head(0xB009, 10), e.U32(0);
    e.Head(0xB002, 202);
    e.Head(0xB030, 8), e.U16(0);
    // 0xFFFF is the parent of a node at the top level. ReadNodeHeader gives it back as -1, which
    // is the value the other tests compare with.
    e.Head(0xB010, 16), e.Text("Tri"), e.U16(0), e.U16(0), e.U16(0xFFFF);
    e.Head(0xB013, 18), e.F(0), e.F(0), e.F(0);
    // A track is a head of 6, a flag word, two unused words of 4 bytes, a key count of 4, and then
    // each key: 18 bytes of key head and its values. One key with three floats gives 20 + 18 + 12
    // = 50; the rotation below has four floats and so 54.
    e.Head(0xB020, 50), e.U16(0), e.U32(0), e.U32(0), e.U32(1), e.Key(), e.F(0), e.F(0), e.F(0);
    // The four values are the angle and then the axis. With no turn the angle is 0, yet the axis
    // is still a unit vector, (-1, 0, 0), rather than zero.
    e.Head(0xB021, 54), e.U16(0), e.U32(0), e.U32(0), e.U32(1), e.Key(), e.F(0), e.F(-1), e.F(0), e.F(0);
    e.Head(0xB022, 50), e.U16(0), e.U32(0), e.U32(0), e.U32(1), e.Key(), e.F(1), e.F(1), e.F(1);
    // Stops at a miscounted layout first, so that a slip in the hand-worked bytes is not taken for
    // a fault of the writer.
    ASSERT_EQ(e.bytes.size(), 679u);
    EXPECT_EQ(Bytes(), e.bytes);
}

// Three nodes share a name, one of them as the child of another, so uniqueness has to hold over
// the whole file and not just among siblings. The numbers follow the order of the nodes in the
// tree: the child is reached before the second top-level node and gets "Cube1".
TEST_F(YMoxWriter3dsTest, GivesUniqueShortNamesAndLeavesTheSceneAlone)
{
    YMoxNode* first = Triangle(root, "Cube");
    Triangle(first, "Cube");
    Triangle(root, "Cube");
    Triangle(root, "LongNodeName");
    ASSERT_TRUE(Write3ds(manager, scene, path).written);
    const std::string bytes = Bytes();
    const Chunk file = tdstest::Parse(bytes);
    // "LongNodeName" is cut to its first 7 characters. The cut name is what the file holds, so
    // lookups in the parsed tree have to use it.
    for (const char* name : {"Cube", "Cube1", "Cube2", "LongNod"})
        EXPECT_NE(tdstest::FindObject(bytes, file, name), nullptr) << name;
    // The child links to its parent by the parent's 3DS name.
    const std::vector<const Chunk*> nodes = tdstest::KeyframerNodes(file);
    ASSERT_EQ(nodes.size(), 4u);
    EXPECT_EQ(tdstest::ReadNodeHeader(bytes, *nodes[1]).name, "Cube1");
    EXPECT_EQ(tdstest::ReadNodeHeader(bytes, *nodes[1]).parent, tdstest::ReadNodeHeader(bytes, *nodes[0]).id);
    // The shortened and numbered names belong to the file. The scene still answers to the full
    // names, here and in the lookup on the next line.
    EXPECT_STREQ(first->GetName().Buffer(), "Model::Cube");
    EXPECT_EQ(root->FindChild("LongNodeName", true) != nullptr, true);
}

// A 3DS mesh stores its point and face counts in 16 bits, so 65535 is the most one object can
// hold. Both counts are exceeded here: 65536 points and 70000 faces. Each part is expected to
// carry just the points its own faces use, which is why two parts are enough.
TEST_F(YMoxWriter3dsTest, SplitsMeshesTheSixteenBitCountsCannotHold)
{
    // 65,536 points, of which the faces use 4; 70,000 faces over them.
    std::vector<YVector4> points(tds::kMaxCount + 1, YVector4(0, 0, 0, 1));
    points[1] = YVector4(1, 0, 0, 1);
    points[2] = YVector4(0, 1, 0, 1);
    points[tds::kMaxCount] = YVector4(1, 1, 0, 1);
    const YMoxColor red(1, 0, 0);
    std::vector<std::vector<int>> triangles(70000, std::vector<int>{0, 1, 2});
    // Only the last face uses the point with index 65535, so that point has to travel into the
    // second part and be renumbered there.
    triangles.back() = {2, 1, tds::kMaxCount};
    YMoxNode* big = AddMeshNode(manager, root, "Big", points, triangles, &red);
    Triangle(big, "Small");
    const tdstest::WriteResult result = Write3ds(manager, scene, path);
    ASSERT_TRUE(result.written);
    // The numbers in the message are those of the mesh in the scene, before it is divided.
    EXPECT_NE(result.message.find("\"Big\" has 65536 vertices and 70000 faces"), std::string::npos) << result.message;
    const std::string bytes = Bytes();
    const Chunk file = tdstest::Parse(bytes);
    const Chunk* first = tdstest::FindObject(bytes, file, "Big");
    const Chunk* second = tdstest::FindObject(bytes, file, "Big1");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    const Chunk* firstMesh = first->Find(tds::kTriangleObject);
    const Chunk* secondMesh = second->Find(tds::kTriangleObject);
    // The first 65535 faces are all (0, 1, 2), so this part keeps 3 points. The other 4465 faces
    // go to the second part, which needs the same 3 and the last one, 4 in all.
    EXPECT_EQ(tdstest::U16(bytes, firstMesh->Find(tds::kPointArray)->data), 3);
    EXPECT_EQ(tdstest::U16(bytes, firstMesh->Find(tds::kFaceArray)->data), 65535);
    EXPECT_EQ(tdstest::U16(bytes, secondMesh->Find(tds::kPointArray)->data), 4);
    EXPECT_EQ(tdstest::U16(bytes, secondMesh->Find(tds::kFaceArray)->data), 70000 - 65535);
    // The last face names the parts' own points: (2, 1, 3) of the second.
    const Chunk* faces = secondMesh->Find(tds::kFaceArray);
    // Skips the 16-bit count and then 4464 face records of 8 bytes each, three indices and a flag
    // word, to reach the last one. At last + 4 stands the third index: 65535 in the scene, 3 among
    // the part's own points.
    const size_t last = faces->data + 2 + 8 * (70000 - 65535 - 1);
    EXPECT_EQ(tdstest::U16(bytes, last), 2);
    EXPECT_EQ(tdstest::U16(bytes, last + 4), 3);
    // Both parts use the one material; the child hangs under the first part.
    const Chunk* main = file.Find(tds::kMain);
    EXPECT_EQ(main->Find(tds::kMeshData)->FindAll(tds::kMaterialEntry).size(), 1u);
    EXPECT_EQ(tdstest::CString(bytes, faces->Find(tds::kMeshMaterialGroup)->data), "BigMaterial");
    const std::vector<const Chunk*> nodes = tdstest::KeyframerNodes(file);
    ASSERT_EQ(nodes.size(), 3u);
    EXPECT_EQ(tdstest::ReadNodeHeader(bytes, *nodes[0]).name, "Big");
    EXPECT_EQ(tdstest::ReadNodeHeader(bytes, *nodes[1]).name, "Big1");
    // The second part stands beside the first at the top level and not under it. The child's
    // parent is 0, the id of the first node written.
    EXPECT_EQ(tdstest::ReadNodeHeader(bytes, *nodes[1]).parent, -1);
    EXPECT_EQ(tdstest::ReadNodeHeader(bytes, *nodes[2]).name, "Small");
    EXPECT_EQ(tdstest::ReadNodeHeader(bytes, *nodes[2]).parent, 0);
}

// Bad references are handled in two ways. A polygon that names a missing point is dropped and
// reported, while one with a missing material keeps its face and loses just the material. Of the
// three polygons, two faces remain, and one of them is in the material group.
TEST_F(YMoxWriter3dsTest, LeavesOutPolygonsNamingMissingPointsAndMaterialsOutOfRange)
{
    const YMoxColor red(1, 0, 0);
    YMoxNode* node = AddMeshNode(manager, root, "Bad",
                                 {YVector4(0, 0, 0, 1), YVector4(1, 0, 0, 1), YVector4(0, 1, 0, 1)},
                                 {{0, 1, 2}, {0, 1, 7}, {2, 1, 0}}, &red);
    auto* mesh = static_cast<YMoxMesh*>(node->GetNodeAttribute());
    // The index counts the polygons of the scene mesh, so 2 is the third one, (2, 1, 0), even
    // though it becomes the second face in the file.
    ASSERT_TRUE(mesh->GetLayer(0)->GetMaterials()->SetIndexAt(2, 5)); // no such material
    const tdstest::WriteResult result = Write3ds(manager, scene, path);
    ASSERT_TRUE(result.written);
    EXPECT_NE(result.message.find("1 polygons that name points"), std::string::npos) << result.message;
    const std::string bytes = Bytes();
    const Chunk parsed = tdstest::Parse(bytes);
    const Chunk* object = tdstest::FindObject(bytes, parsed, "Bad");
    ASSERT_NE(object, nullptr);
    const Chunk* faces = object->Find(tds::kTriangleObject)->Find(tds::kFaceArray);
    EXPECT_EQ(tdstest::U16(bytes, faces->data), 2);
    ASSERT_EQ(faces->FindAll(tds::kMeshMaterialGroup).size(), 1u);
    const Chunk* group = faces->Find(tds::kMeshMaterialGroup);
    const std::string name = tdstest::CString(bytes, group->data);
    EXPECT_EQ(name, "BadMaterial");
    // The group's data is the material name with its zero and then the face count, so the count
    // starts at name.size() + 1.
    EXPECT_EQ(tdstest::U16(bytes, group->data + name.size() + 1), 1); // the second face lost its material
}

// 3DS keeps one UV for each point. A mesh whose polygons bring their own UVs either shares points,
// and then each point gets one of them, or is divided so that each polygon corner becomes a point:
// 6 quads of 4 corners give 24 instead of 8.
TEST_F(YMoxWriter3dsTest, SplitsMeshesWithUVsPerPolygonVertexWhenAsked)
{
    // A cube of 6 quads, each polygon vertex with a UV of its own.
    std::vector<YVector4> points;
    // The bits of i are the coordinates: 5 is binary 101 and gives (1, 0, 1). The quads below name
    // corners by these numbers.
    for (int i = 0; i < 8; ++i)
        points.emplace_back(i & 1, (i >> 1) & 1, (i >> 2) & 1, 1);
    const std::vector<std::vector<int>> quads = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1},
                                                 {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
    YMoxNode* node = AddMeshNode(manager, root, "Cube", points, {});
    auto* mesh = static_cast<YMoxMesh*>(node->GetNodeAttribute());
    YMoxTexture* texture = manager.CreateTexture("Wood");
    ASSERT_TRUE(texture->SetFileName("wood.png"));
    texture->SetMappingType(eMoxMappingUV);
    texture->SetTextureUse(0); // colour
    mesh->AddTexture(texture, 0);
    mesh->InitTextureUVIndices(YMoxMesh::eModeByPolygonVertex);
    for (const std::vector<int>& quad : quads) {
        // The -1 stands for no material and the 0 for the texture added above, so the faces are
        // textured but have no material of their own.
        mesh->BeginPolygon(-1, 0);
        for (int v : quad)
            mesh->AddPolygon(v, mesh->AddTextureUV(YVector2(0.25 * v, 0.5)));
    }
    // Both settings write the same scene to the same path. The second pass is meaningful only if
    // the first left the mesh as it was, which the checks after the loop confirm with 8 control
    // points.
    for (bool split : {false, true}) {
        const tdstest::WriteResult result = Write3ds(manager, scene, path, [split](YStreamOptions3ds& options) {
            options.SetOptionValue(YStreamOptionsBase::eUVPerPolygon, split ? 1 : 0);
        });
        ASSERT_TRUE(result.written);
        const std::string bytes = Bytes();
        const Chunk parsed = tdstest::Parse(bytes);
        const Chunk* object = tdstest::FindObject(bytes, parsed, "Cube");
        ASSERT_NE(object, nullptr);
        const Chunk* triangles = object->Find(tds::kTriangleObject);
        EXPECT_EQ(tdstest::U16(bytes, triangles->Find(tds::kPointArray)->data), split ? 24 : 8);
        EXPECT_EQ(tdstest::U16(bytes, triangles->Find(tds::kTextureVertices)->data), split ? 24 : 8);
        // Each quad becomes two triangles, so the 12 faces do not depend on whether the points
        // were divided.
        EXPECT_EQ(tdstest::U16(bytes, triangles->Find(tds::kFaceArray)->data), 12);
        // A textured mesh without material gets a "Default" one in the file
        // only: the scene keeps its mesh and has no material.
        const Chunk* group = triangles->Find(tds::kFaceArray)->Find(tds::kMeshMaterialGroup);
        ASSERT_NE(group, nullptr);
        EXPECT_EQ(tdstest::CString(bytes, group->data), "1.Mat0Tex0"); // the first mesh of each writer
    }
    EXPECT_EQ(mesh->GetControlPointsCount(), 8);
    EXPECT_EQ(mesh->GetMaterialCount(0), 0);
    EXPECT_EQ(manager.GetMaterialCount(), 0);
}

// Covers indices that lead nowhere. A UV index past the end or below zero has to give (0, 0)
// instead of a read outside the array, and a texture index without a texture has to leave the face
// untextured.
TEST_F(YMoxWriter3dsTest, GivesMissingUVsZeroAndIgnoresTexturesOutOfRange)
{
    YMoxNode* node = Triangle(root, "Tri");
    auto* mesh = static_cast<YMoxMesh*>(node->GetNodeAttribute());
    YMoxTexture* texture = manager.CreateTexture("Wood");
    ASSERT_TRUE(texture->SetFileName("wood.png"));
    texture->SetMappingType(eMoxMappingUV);
    texture->SetTextureUse(0);
    mesh->AddTexture(texture, 0);
    mesh->InitTextureIndices(YMoxMesh::eModeByPolygon);
    ASSERT_TRUE(mesh->GetLayer(0)->GetTextures()->SetIndexArray(std::vector<int>{5}.data(), 1)); // no such texture
    mesh->InitTextureUVIndices(YMoxMesh::eModeByPolygonVertex);
    mesh->AddTextureUV(YVector2(0.5, 0.25));
    // There is one UV, so 0 is the only valid index. Corner 0 gets (0.5, 0.25) and the other two
    // corners get the zeros in the expected array.
    ASSERT_TRUE(mesh->SetTextureUVIndex(0, 0, 0));
    ASSERT_TRUE(mesh->SetTextureUVIndex(0, 1, 7)); // past the UVs
    ASSERT_TRUE(mesh->SetTextureUVIndex(0, 2, -3));
    ASSERT_TRUE(Write3ds(manager, scene, path).written);
    const std::string bytes = Bytes();
    const Chunk file = tdstest::Parse(bytes);
    const Chunk* object = tdstest::FindObject(bytes, file, "Tri");
    ASSERT_NE(object, nullptr);
    const Chunk* uvs = object->Find(tds::kTriangleObject)->Find(tds::kTextureVertices);
    ASSERT_NE(uvs, nullptr);
    const float expected[6] = {0.5f, 0.25f, 0, 0, 0, 0};
    // The data starts with a 16-bit count, hence the 2; after it come U and V in turn, 4 bytes
    // each.
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ(tdstest::F32(bytes, uvs->data + 2 + 4 * i), expected[i]) << i;
    // The face has no texture: its group is the "Default" material, untextured.
    const Chunk* group = object->Find(tds::kTriangleObject)->Find(tds::kFaceArray)->Find(tds::kMeshMaterialGroup);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(tdstest::CString(bytes, group->data), "Default");
    const Chunk* material = file.Find(tds::kMain)->Find(tds::kMeshData)->Find(tds::kMaterialEntry);
    EXPECT_EQ(material->Find(tds::kTextureMap1), nullptr);
}

// A lens length is found by dividing by the field of view, so an angle of 0 would put an infinity
// into the file. The aperture height of 0 adds a second way to reach a value that is not finite.
TEST_F(YMoxWriter3dsTest, KeepsTheCameraLensFiniteForAFieldOfViewOfZero)
{
    YMoxNode* node = manager.CreateNode("Cam");
    YMoxCamera* camera = manager.CreateCamera();
    node->SetNodeAttribute(camera);
    ASSERT_TRUE(root->AddChild(node));
    camera->SetApertureMode(2);
    camera->SetApertureHeight(0.0);
    YFCurve* fov = node->GetCurrentTakeNode()->GetFieldOfView();
    ASSERT_NE(fov, nullptr);
    fov->KeyAppend(YTime(0), 0.0f); // no lens has it: the record keeps 45 degrees
    fov->KeyAppend(YTime(YTime::GetFramePeriod(YTime::eFrames30)), 0.0f);
    ASSERT_TRUE(Write3ds(manager, scene, path).written);
    const std::string bytes = Bytes();
    const Chunk file = tdstest::Parse(bytes);
    const Chunk* record = tdstest::FindObject(bytes, file, "Cam")->Find(tds::kCamera);
    // The camera record starts with 8 floats: position at 0, target at 12, roll at 24 and lens at
    // 28.
    for (size_t at = 0; at < 32; at += 4)
        EXPECT_TRUE(std::isfinite(tdstest::F32(bytes, record->data + at))) << at;
    // The lens is 2400 divided by the angle in degrees, so the 45 degrees kept here give about
    // 53.33.
    EXPECT_FLOAT_EQ(tdstest::F32(bytes, record->data + 28), static_cast<float>(2400.0 / 45.0));
}

// Follows one texture through three file names: one that cannot be found, one that is copied, and
// one too long for a map name. The scene stays the same and just the name changes between the
// writes.
TEST_F(YMoxWriter3dsTest, CopiesTextureFilesAndNamesTheirMaps)
{
    moxtest::TempDir images;
    moxtest::WriteAll(images.File("wood.jpg"), "wood");
    // The members are strings and not literals because two of the paths contain the temporary
    // folder, whose name is known only when the test runs.
    struct Case {
        std::string file;
        std::string map;
        std::string message;
    };
    const Case cases[] = {
        {"C:\\maps\\wood.jpg", "wood.jpg", "Unable to locate texture file \"C:\\maps\\wood.jpg\""},
        {images.File("wood.jpg"), "wood.jpg", ""}, // copied beside the file
        {images.File("a_rather_long_name.jpg"), "Tex0",
         "Texture name file: \"a_rather_long_name.jpg\" is too long.\nChange manually texture name: \"Tex0\" in "
         "material \"1.Mat0Tex0\" by \"" + images.File("a_rather_long_name.jpg") + "\" for proper work"},
    };
    YMoxNode* node = Triangle(root, "Tri");
    auto* mesh = static_cast<YMoxMesh*>(node->GetNodeAttribute());
    YMoxTexture* texture = manager.CreateTexture("Map");
    texture->SetMappingType(eMoxMappingUV);
    texture->SetTextureUse(0);
    mesh->AddTexture(texture, 0);
    for (const Case& c : cases) {
        ASSERT_TRUE(texture->SetFileName(c.file.c_str()));
        const tdstest::WriteResult result = Write3ds(manager, scene, path);
        ASSERT_TRUE(result.written);
        // Looks for the text inside the message, so other remarks around it do not matter.
        EXPECT_NE(result.message.find(c.message), std::string::npos) << c.file << ": " << result.message;
        const std::string bytes = Bytes();
        const Chunk file = tdstest::Parse(bytes);
        const Chunk* map = file.Find(tds::kMain)->Find(tds::kMeshData)->Find(tds::kMaterialEntry)->Find(tds::kTextureMap1);
        ASSERT_NE(map, nullptr);
        EXPECT_EQ(tdstest::CString(bytes, map->Find(tds::kMapName)->data), c.map);
    }
    // The image was made in a different temporary folder, so finding it beside the output shows
    // that the writer copied it.
    EXPECT_EQ(moxtest::ReadAll(dir.File("wood.jpg")), "wood");
}

// Scale and offset are written as separate values. Working out the offset by dividing by a scale
// of 0 would give an infinity or NaN, so this checks that the four numbers stay finite.
TEST_F(YMoxWriter3dsTest, WritesFiniteOffsetsForATextureScalingOfZero)
{
    YMoxNode* node = Triangle(root, "Tri");
    auto* mesh = static_cast<YMoxMesh*>(node->GetNodeAttribute());
    YMoxTexture* texture = manager.CreateTexture("Flat");
    ASSERT_TRUE(texture->SetFileName("flat.png"));
    texture->SetMappingType(eMoxMappingUV);
    texture->SetTextureUse(0);
    texture->SetScale(0.0, 0.0);
    texture->SetTranslation(0.25, 0.5);
    mesh->AddTexture(texture, 0);
    ASSERT_TRUE(Write3ds(manager, scene, path).written);
    const std::string bytes = Bytes();
    const Chunk file = tdstest::Parse(bytes);
    const Chunk* main = file.Find(tds::kMain);
    const Chunk* map = main->Find(tds::kMeshData)->Find(tds::kMaterialEntry)->Find(tds::kTextureMap1);
    ASSERT_NE(map, nullptr);
    for (uint16_t id : {tds::kMapUScale, tds::kMapVScale, tds::kMapUOffset, tds::kMapVOffset}) {
        ASSERT_NE(map->Find(id), nullptr);
        EXPECT_TRUE(std::isfinite(tdstest::F32(bytes, map->Find(id)->data))) << id;
    }
    // With a scale of 0 the U offset is the translation with its sign changed: 0.25 becomes -0.25.
    EXPECT_FLOAT_EQ(tdstest::F32(bytes, map->Find(tds::kMapUOffset)->data), -0.25f);
}

// The rotations a reader gets back from relative keys: each key's turn (the
// file's angle and axis read in the scene's axes) after the ones before.
std::vector<YVector4> AccumulatedRotations(const std::vector<std::vector<float>>& keys)
{
    std::vector<YVector4> rotations;
    YMathQuaternion q(0, 0, 0, 1);
    for (const std::vector<float>& key : keys) {
        // Undoes the change of axes. The file holds (x, -z, y), so the scene's y is the file's
        // third value and its z is the second one negated. Index 0 of a key is the angle.
        YMathVector3 axis(key[1], key[3], -key[2]);
        const double length = std::sqrt(axis.x * axis.x + axis.y * axis.y + axis.z * axis.z);
        // The angle changes sign between file and scene, and a quaternion takes half of it. A key
        // of -10 degrees about x gives h = 5 degrees and so the quaternion (sin 5, 0, 0, cos 5), a
        // turn of +10 degrees about the scene's x.
        const double h = -key[0] / 2.0;
        // Dividing by the length accepts axes that are not quite unit vectors. An axis of zero
        // length gives s = 0 and no division by zero.
        const double s = length > 0 ? std::sin(h) / length : 0.0;
        const YMathQuaternion turn(axis.x * s, axis.y * s, axis.z * s, std::cos(h));
        // The new turn is applied on top of the sum so far. Turns about different axes do not
        // commute, so exchanging the two factors would give other angles from the first change of
        // axis on.
        QuaternionMultiply(q, turn, q);
        YMathMatrix m;
        QuaternionToMatrix(m, q);
        YVector4 euler;
        MatrixToEulerXYZ(euler, m);
        rotations.push_back(euler);
    }
    return rotations;
}

// Rotation keys in 3DS are steps and not absolute angles, so one wrong key spoils each one after
// it. The third key turns about x and y together, which has no simple angle to compare; the test
// therefore adds the steps up and compares the resulting angles.
TEST_F(YMoxWriter3dsTest, WritesEachRotationKeyRelativeToTheOneBefore)
{
    YMoxNode* node = Null(root, "Spin");
    YFCurve* x = node->GetCurrentTakeNode()->GetRotationX();
    YFCurve* y = node->GetCurrentTakeNode()->GetRotationY();
    ASSERT_NE(x, nullptr);
    const int64_t frame = YTime::GetFramePeriod(YTime::eFrames30);
    for (int i = 0; i < 3; ++i) {
        // Gives x the angles 0, 10 and 20, and y the angles 0, 0 and 30. The step from key 0 to
        // key 1 is thus about x alone and can be checked directly.
        x->KeyAppend(YTime(i * frame), static_cast<float>(10 * i));
        y->KeyAppend(YTime(i * frame), i == 2 ? 30.0f : 0.0f);
    }
    ASSERT_TRUE(Write3ds(manager, scene, path).written);
    const std::string bytes = Bytes();
    const Chunk file = tdstest::Parse(bytes);
    const std::vector<const Chunk*> nodes = tdstest::KeyframerNodes(file);
    ASSERT_EQ(nodes.size(), 1u);
    EXPECT_EQ(tdstest::ReadNodeHeader(bytes, *nodes[0]).name, "$$$DUMMY");
    EXPECT_EQ(tdstest::ReadNodeHeader(bytes, *nodes[0]).instance, "Spin");
    const std::vector<std::vector<float>> keys = tdstest::TrackValues(bytes, *nodes[0]->Find(tds::kRotationTrack), 4);
    ASSERT_EQ(keys.size(), 3u);
    // The first key: no turn. The second: 10 degrees about x, written as
    // angle -10 degrees about the file's x.
    EXPECT_FLOAT_EQ(keys[0][0], 0.0f);
    EXPECT_NEAR(keys[1][0], -10.0 * M_PI / 180.0, 1e-6);
    EXPECT_NEAR(keys[1][1], 1.0, 1e-6);
    const std::vector<YVector4> back = AccumulatedRotations(keys);
    const double expected[3][3] = {{0, 0, 0}, {10, 0, 0}, {20, 30, 0}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(back[static_cast<size_t>(i)].x, expected[i][0], 1e-3) << i;
        EXPECT_NEAR(back[static_cast<size_t>(i)].y, expected[i][1], 1e-3) << i;
        EXPECT_NEAR(back[static_cast<size_t>(i)].z, expected[i][2], 1e-3) << i;
    }
    // Keys end at frame 2: the keyframer runs 2 frames at 30 per second.
    const Chunk* header = file.Find(tds::kMain)->Find(tds::kKeyframer)->Find(tds::kKeyframerHeader);
    // The length comes from the last key. Without keys the layout test above expects 100 instead.
    EXPECT_EQ(tdstest::U32(bytes, header->data + 3), 2u);
}

// For a turn of 0.0001 degrees the cosine of the half angle differs from 1 by about 4e-13, far
// less than a float can hold. An angle taken from a float cosine would be 0, and the node would
// stand still instead of reaching 0.01 degrees after 100 frames.
TEST_F(YMoxWriter3dsTest, KeepsTurnsTooSmallToSeeBetweenTwoKeys)
{
    // 0.0001 degrees a frame: each key's turn is tiny, their sum is not.
    YMoxNode* node = Null(root, "Slow");
    YFCurve* x = node->GetCurrentTakeNode()->GetRotationX();
    const int64_t frame = YTime::GetFramePeriod(YTime::eFrames30);
    for (int i = 0; i <= 100; ++i)
        x->KeyAppend(YTime(i * frame), static_cast<float>(0.0001 * i));
    ASSERT_TRUE(Write3ds(manager, scene, path).written);
    const std::string bytes = Bytes();
    const Chunk file = tdstest::Parse(bytes);
    const std::vector<const Chunk*> nodes = tdstest::KeyframerNodes(file);
    ASSERT_EQ(nodes.size(), 1u);
    const std::vector<std::vector<float>> keys = tdstest::TrackValues(bytes, *nodes[0]->Find(tds::kRotationTrack), 4);
    ASSERT_EQ(keys.size(), 101u);
    // The expected angle is about -1.7e-6 radians, so the tolerance has to be far below that, or a
    // key of 0 would pass.
    EXPECT_NEAR(keys[1][0], -0.0001 * M_PI / 180.0, 1e-9);
    EXPECT_NEAR(keys[1][1], 1.0, 1e-6);
    EXPECT_NEAR(AccumulatedRotations(keys).back().x, 0.01, 1e-5);
}

// The keys in the scene are at frames 10 and 20, but the track is expected to start at frame 0 and
// hold one key for each frame up to 20, which makes 21. An index into the keys is therefore also a
// frame number.
TEST_F(YMoxWriter3dsTest, KeepsTheSpanOfATakeWhoseKeysStartLate)
{
    YMoxNode* node = Null(root, "Late");
    YFCurve* x = node->GetCurrentTakeNode()->GetTranslationX();
    const int64_t frame = YTime::GetFramePeriod(YTime::eFrames30);
    x->KeyAppend(YTime(10 * frame), 1.0f);
    x->KeyAppend(YTime(20 * frame), 2.0f);
    ASSERT_TRUE(Write3ds(manager, scene, path).written);
    const std::string bytes = Bytes();
    const Chunk file = tdstest::Parse(bytes);
    const std::vector<const Chunk*> nodes = tdstest::KeyframerNodes(file);
    const std::vector<std::vector<float>> keys = tdstest::TrackValues(bytes, *nodes[0]->Find(tds::kPositionTrack), 3);
    ASSERT_EQ(keys.size(), 21u);
    EXPECT_FLOAT_EQ(keys[10][0], 1.0f);
    EXPECT_FLOAT_EQ(keys[20][0], 2.0f);
    const Chunk* header = file.Find(tds::kMain)->Find(tds::kKeyframer)->Find(tds::kKeyframerHeader);
    EXPECT_EQ(tdstest::U32(bytes, header->data + 3), 20u);
}

// A node without geometry still has to be written, because its child's parent link needs an id to
// point to. The optional reference node puts one more dummy above the others, so the same chain is
// checked with and without it.
TEST_F(YMoxWriter3dsTest, LinksNodesThroughDummiesAndTheReferenceNode)
{
    YMoxNode* group = Null(root, "Group");
    Triangle(group, "Tri");
    for (bool reference : {false, true}) {
        ASSERT_TRUE(Write3ds(manager, scene, path, [reference](YStreamOptions3ds& options) {
                        options.SetOptionValue(YStreamOptionsBase::eCreateReferenceNode, reference ? 1 : 0);
                    }).written);
        const std::string bytes = Bytes();
        const Chunk file = tdstest::Parse(bytes);
        const std::vector<const Chunk*> nodes = tdstest::KeyframerNodes(file);
        std::vector<tdstest::NodeHeader> headers;
        for (const Chunk* node : nodes)
            headers.push_back(tdstest::ReadNodeHeader(bytes, *node));
        ASSERT_EQ(headers.size(), reference ? 3u : 2u);
        // The reference node comes first when it is there and moves the other nodes up by one.
        const size_t first = reference ? 1 : 0;
        if (reference) {
            EXPECT_EQ(headers[0].name, "$$$DUMMY");
            // The name is cut to 7 characters, like those of ordinary nodes.
            EXPECT_EQ(headers[0].instance, "RootNod");
        }
        EXPECT_EQ(headers[first].instance, "Group");
        // The group hangs under the reference node if there is one and is at the top otherwise.
        // The triangle's link to the group is the same either way.
        EXPECT_EQ(headers[first].parent, reference ? headers[0].id : -1);
        EXPECT_EQ(headers[first + 1].name, "Tri");
        EXPECT_EQ(headers[first + 1].parent, headers[first].id);
        const Chunk* box = nodes[first]->Find(tds::kBoundingBox);
        ASSERT_NE(box, nullptr);
        EXPECT_FLOAT_EQ(tdstest::F32(bytes, box->data), -0.5f);
    }
}

// A node named "Mox_Root" stands in for the scene's root, and its scaling goes into the master
// scale instead of a node. The scale without it is 1 / 2.54, so a scaling of 2.54 gives exactly 1.
// The result is expected to be the same with the rescale switch on or off.
TEST_F(YMoxWriter3dsTest, SetsTheMasterScaleFromTheRootStandIn)
{
    YMoxNode* stand = Null(root, "Mox_Root");
    stand->SetLclScaling(YVector4(2.54, 2.54, 2.54, 1));
    Triangle(stand, "Tri");
    for (bool rescale : {true, false}) {
        ASSERT_TRUE(Write3ds(manager, scene, path, [rescale](YStreamOptions3ds& options) {
                        options.SetOptionValue(YStreamOptionsBase::eRescale, rescale ? 1 : 0);
                    }).written);
        const std::string bytes = Bytes();
        const Chunk file = tdstest::Parse(bytes);
        const Chunk* scale = file.Find(tds::kMain)->Find(tds::kMeshData)->Find(tds::kMasterScale);
        EXPECT_FLOAT_EQ(tdstest::F32(bytes, scale->data), 1.0f);
        // The stand-in writes no node; its child is at the top.
        const std::vector<const Chunk*> nodes = tdstest::KeyframerNodes(file);
        ASSERT_EQ(nodes.size(), 1u);
        EXPECT_EQ(tdstest::ReadNodeHeader(bytes, *nodes[0]).parent, -1);
    }
}

// A spotlight is written as two keyframer nodes, the light and its target, and its target position
// also stands in the mesh section. An infinite light is left out and named in the message, so the
// two nodes counted below both belong to the spotlight.
TEST_F(YMoxWriter3dsTest, WritesSpotLightsWithTheirTargets)
{
    YMoxNode* node = manager.CreateNode("Spot");
    YMoxLight* light = manager.CreateLight();
    node->SetNodeAttribute(light);
    light->SetLightType(eMoxLightSpot);
    light->SetDefaultConeAngle(60.0);
    // Intensity is a percentage in the scene and a factor in the file, so 50 is read back as 0.5.
    light->SetDefaultIntensity(50.0);
    node->SetLclTranslation(YVector4(1, 2, 3, 1));
    ASSERT_TRUE(root->AddChild(node));
    YMoxNode* infinite = manager.CreateNode("Sun");
    YMoxLight* sun = manager.CreateLight();
    sun->SetLightType(eMoxLightInfinite);
    infinite->SetNodeAttribute(sun);
    ASSERT_TRUE(root->AddChild(infinite));

    const tdstest::WriteResult result = Write3ds(manager, scene, path);
    ASSERT_TRUE(result.written);
    EXPECT_NE(result.message.find("\"Sun\" is an infinite light"), std::string::npos);
    const std::string bytes = Bytes();
    const Chunk file = tdstest::Parse(bytes);
    EXPECT_EQ(tdstest::FindObject(bytes, file, "Sun"), nullptr);
    const Chunk* object = tdstest::FindObject(bytes, file, "Spot");
    ASSERT_NE(object, nullptr);
    const Chunk* lightChunk = object->Find(tds::kDirectLight);
    EXPECT_FLOAT_EQ(tdstest::F32(bytes, lightChunk->data + 4), -3.0f); // (1, 2, 3) written (1, -3, 2)
    EXPECT_FLOAT_EQ(tdstest::F32(bytes, lightChunk->Find(tds::kLightMultiplier)->data), 0.5f);
    const Chunk* spot = lightChunk->Find(tds::kSpotlight);
    ASSERT_NE(spot, nullptr);
    // The target 10 units along the light's -y: (1, -8, 3), written (1, -3, -8).
    EXPECT_FLOAT_EQ(tdstest::F32(bytes, spot->data), 1.0f);
    EXPECT_FLOAT_EQ(tdstest::F32(bytes, spot->data + 4), -3.0f);
    EXPECT_FLOAT_EQ(tdstest::F32(bytes, spot->data + 8), -8.0f);
    EXPECT_FLOAT_EQ(tdstest::F32(bytes, spot->data + 12), 60.0f); // hotspot
    EXPECT_FLOAT_EQ(tdstest::F32(bytes, spot->data + 16), 60.0f); // falloff at least the hotspot
    const std::vector<const Chunk*> nodes = tdstest::KeyframerNodes(file);
    ASSERT_EQ(nodes.size(), 2u);
    EXPECT_EQ(nodes[0]->id, tds::kSpotlightNode);
    EXPECT_EQ(nodes[1]->id, tds::kLightTargetNode);
    EXPECT_EQ(tdstest::TrackValues(bytes, *nodes[0]->Find(tds::kFalloffTrack), 1)[0][0], 60.0f);
    const std::vector<std::vector<float>> target = tdstest::TrackValues(bytes, *nodes[1]->Find(tds::kPositionTrack), 3);
    EXPECT_EQ(target[0], (std::vector<float>{1.0f, -3.0f, -8.0f}));
}

// The roll is an angle about the view axis, so moving the camera must not change it. The target is
// 10 units away, and at x = 1000 a roll worked out from rounded positions could drift a little;
// that is why the rolls are compared for exact equality at the end.
TEST_F(YMoxWriter3dsTest, GivesCamerasARollThatDoesNotDependOnWhereTheyStand)
{
    std::vector<float> rolls;
    for (double x : {0.0, 1000.0, -1000.0}) {
        YMoxNode* node = manager.CreateNode(("Cam" + std::to_string(rolls.size())).c_str());
        YMoxCamera* camera = manager.CreateCamera();
        node->SetNodeAttribute(camera);
        node->SetLclTranslation(YVector4(x, 0, 50, 1));
        node->SetLclRotation(YVector4(15, 0, 0, 1)); // banked about its view axis
        ASSERT_TRUE(root->AddChild(node));
        ASSERT_TRUE(Write3ds(manager, scene, path).written);
        const std::string bytes = Bytes();
        const Chunk file = tdstest::Parse(bytes);
        const std::vector<const Chunk*> nodes = tdstest::KeyframerNodes(file);
        // The camera's node is followed by that of its target, so it is the last but one.
        const Chunk* cameraNode = nodes[nodes.size() - 2];
        ASSERT_EQ(cameraNode->id, tds::kCameraNode);
        rolls.push_back(tdstest::TrackValues(bytes, *cameraNode->Find(tds::kRollTrack), 1)[0][0]);
        // The mesh-section record carries the real target, 10 along its x.
        const Chunk parsed = tdstest::Parse(bytes);
        const Chunk* object = tdstest::FindObject(bytes, parsed,
                                                  tdstest::ReadNodeHeader(bytes, *cameraNode).name);
        const Chunk* record = object->Find(tds::kCamera);
        EXPECT_FLOAT_EQ(tdstest::F32(bytes, record->data + 12), static_cast<float>(x + 10.0));
        // The roll is in the file twice, in the camera record and in the roll track, and both have
        // to agree.
        EXPECT_NEAR(tdstest::F32(bytes, record->data + 24), rolls.back(), 1e-5);
        // Taking the camera out leaves the next file with just one, so the lookup from the end of
        // the node list finds the right one.
        root->RemoveChild(node);
    }
    // The bank in degrees of 180 / 3.1416 per radian, as files carry it.
    EXPECT_NEAR(rolls[0], 90.0 - 105.0 * M_PI / 3.1416, 1e-5);
    EXPECT_EQ(rolls[1], rolls[0]);
    EXPECT_EQ(rolls[2], rolls[0]);
}

TEST_F(YMoxWriter3dsTest, GivesALevelCameraTheRollFilesCarry)
{
    YMoxNode* node = manager.CreateNode("Level");
    node->SetNodeAttribute(manager.CreateCamera());
    ASSERT_TRUE(root->AddChild(node));
    ASSERT_TRUE(Write3ds(manager, scene, path).written);
    const std::string bytes = Bytes();
    const Chunk file = tdstest::Parse(bytes);
    const std::vector<const Chunk*> nodes = tdstest::KeyframerNodes(file);
    ASSERT_EQ(nodes.size(), 2u);
    ASSERT_EQ(nodes[0]->id, tds::kCameraNode);
    // A level camera does not get exactly 0. The same sum without the bank is 90 - 90 * pi /
    // 3.1416, which leaves about 0.00021; the tolerance of 1e-7 makes sure that this remainder is
    // kept.
    EXPECT_NEAR(tdstest::TrackValues(bytes, *nodes[0]->Find(tds::kRollTrack), 1)[0][0], 0.000210459, 1e-7);
}

// The camera is at the top level and the node it looks at is inside a rig. The target has to hang
// under the rig, so that it moves with the rig and not with the camera. The second half checks how
// the field of view is converted in two aperture modes.
TEST_F(YMoxWriter3dsTest, HangsATargetUnderItsLookAtNodesOwnParent)
{
    YMoxNode* rig = Null(root, "Rig");
    YMoxNode* aim = Null(rig, "Aim");
    aim->SetLclTranslation(YVector4(5, 6, 7, 1));
    YMoxNode* node = manager.CreateNode("Cam");
    YMoxCamera* camera = manager.CreateCamera();
    node->SetNodeAttribute(camera);
    ASSERT_TRUE(root->AddChild(node));
    ASSERT_TRUE(node->SetLookAtNode(aim));
    camera->SetApertureWidth(1.0);
    camera->SetApertureHeight(0.5);
    camera->SetSqueezeRatio(1.0);
    YFCurve* fov = node->GetCurrentTakeNode()->GetFieldOfView();
    fov->KeyAppend(YTime(0), 40.0f);
    fov->KeyAppend(YTime(YTime::GetFramePeriod(YTime::eFrames30)), 40.0f);
    ASSERT_TRUE(Write3ds(manager, scene, path).written);
    const std::string bytes = Bytes();
    const Chunk file = tdstest::Parse(bytes);
    std::map<std::string, int> ids;
    const Chunk* target = nullptr;
    const Chunk* cameraNode = nullptr;
    for (const Chunk* kf : tdstest::KeyframerNodes(file)) {
        const tdstest::NodeHeader header = tdstest::ReadNodeHeader(bytes, *kf);
        // Dummies all carry the name "$$$DUMMY", so they are told apart by their instance name;
        // other nodes have none and go by their own name.
        ids[header.instance.empty() ? header.name : header.instance] = header.id;
        if (kf->id == tds::kTargetNode)
            target = kf;
        if (kf->id == tds::kCameraNode)
            cameraNode = kf;
    }
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(tdstest::ReadNodeHeader(bytes, *target).parent, ids["Rig"]);
    // Rig is given no transform, so the target's position is that of Aim: (5, 6, 7), written (5,
    // -7, 6).
    EXPECT_EQ(tdstest::TrackValues(bytes, *target->Find(tds::kPositionTrack), 3)[0],
              (std::vector<float>{5.0f, -7.0f, 6.0f}));
    const Chunk* record = tdstest::FindObject(bytes, file, "Cam")->Find(tds::kCamera);
    EXPECT_FLOAT_EQ(tdstest::F32(bytes, record->data + 12), 5.0f);
    // 40 degrees on a film twice as wide as high: about 72.1 across.
    EXPECT_NEAR(tdstest::TrackValues(bytes, *cameraNode->Find(tds::kFovTrack), 1)[1][0], 72.1, 0.05);
    // The conversion must not reach the scene: the curve still holds 40. Otherwise a second write,
    // like the one below, would convert the angle again.
    EXPECT_FLOAT_EQ(fov->KeyGetValue(0), 40.0f);
    // In horizontal mode the keys are the view across already.
    camera->SetApertureMode(eMoxApertureHorizontal);
    ASSERT_TRUE(Write3ds(manager, scene, path).written);
    const std::string again = Bytes();
    const Chunk parsed = tdstest::Parse(again);
    const Chunk* across = nullptr;
    for (const Chunk* kf : tdstest::KeyframerNodes(parsed))
        if (kf->id == tds::kCameraNode)
            across = kf->Find(tds::kFovTrack);
    ASSERT_NE(across, nullptr);
    EXPECT_FLOAT_EQ(tdstest::TrackValues(again, *across, 1)[1][0], 40.0f);
}

// The camera comes before the rig in the tree, so the target's parent is a node that appears later
// in the scene. The link has to name the id that the rig really gets.
TEST_F(YMoxWriter3dsTest, HangsATargetUnderAParentWrittenAfterItsCamera)
{
    YMoxNode* node = manager.CreateNode("Cam");
    node->SetNodeAttribute(manager.CreateCamera());
    ASSERT_TRUE(root->AddChild(node));
    YMoxNode* rig = Null(root, "Rig");
    YMoxNode* aim = Null(rig, "Aim");
    ASSERT_TRUE(node->SetLookAtNode(aim));
    ASSERT_TRUE(Write3ds(manager, scene, path).written);
    const std::string bytes = Bytes();
    const Chunk file = tdstest::Parse(bytes);
    // The two start values differ from each other and from -1, the id for no parent. If either
    // node were missing, the comparison at the end would fail instead of matching by chance.
    int target = -2, rigId = -3;
    for (const Chunk* kf : tdstest::KeyframerNodes(file)) {
        const tdstest::NodeHeader header = tdstest::ReadNodeHeader(bytes, *kf);
        if (kf->id == tds::kTargetNode)
            target = header.parent;
        if (header.instance == "Rig")
            rigId = header.id;
    }
    EXPECT_EQ(target, rigId);
}

TEST_F(YMoxWriter3dsTest, LetsTheTargetCarryALookAtNodeWithoutChildren)
{
    // Aim is only the camera's target: the target node carries it. Hub has
    // a child, whose parent link needs Hub's dummy.
    YMoxNode* aim = Null(root, "Aim");
    YMoxNode* hub = Null(root, "Hub");
    Null(hub, "Leaf");
    for (const char* name : {"CamA", "CamB"}) {
        YMoxNode* node = manager.CreateNode(name);
        node->SetNodeAttribute(manager.CreateCamera());
        ASSERT_TRUE(root->AddChild(node));
        // The fourth character of the name picks the node: CamA looks at Aim and CamB at Hub.
        ASSERT_TRUE(node->SetLookAtNode(name[3] == 'A' ? aim : hub));
    }
    ASSERT_TRUE(Write3ds(manager, scene, path).written);
    const std::string bytes = Bytes();
    const Chunk file = tdstest::Parse(bytes);
    std::vector<std::string> dummies;
    int targets = 0;
    for (const Chunk* kf : tdstest::KeyframerNodes(file)) {
        const tdstest::NodeHeader header = tdstest::ReadNodeHeader(bytes, *kf);
        if (kf->id == tds::kObjectNode)
            dummies.push_back(header.instance);
        targets += kf->id == tds::kTargetNode;
    }
    // Aim is missing from the list because it has no children that would need it as a parent. Both
    // cameras still get a target.
    EXPECT_EQ(dummies, (std::vector<std::string>{"Hub", "Leaf"}));
    EXPECT_EQ(targets, 2);
}

// A point light has no direction, so it is written without a spotlight chunk and without a target
// node; one node is the whole result.
TEST_F(YMoxWriter3dsTest, WritesPointLightsAsOmniLights)
{
    YMoxNode* node = manager.CreateNode("Bulb");
    YMoxLight* light = manager.CreateLight();
    node->SetNodeAttribute(light);
    light->SetLightType(eMoxLightPoint);
    light->SetDefaultColor(YMoxColor(1, 0.5, 0.25));
    ASSERT_TRUE(root->AddChild(node));
    ASSERT_TRUE(Write3ds(manager, scene, path).written);
    const std::string bytes = Bytes();
    const Chunk file = tdstest::Parse(bytes);
    const Chunk* lightChunk = tdstest::FindObject(bytes, file, "Bulb")->Find(tds::kDirectLight);
    EXPECT_EQ(lightChunk->Find(tds::kSpotlight), nullptr);
    // The data is three floats, so + 4 is green. The three channels differ, which would show a
    // changed order.
    EXPECT_FLOAT_EQ(tdstest::F32(bytes, lightChunk->Find(tds::kColorFloat)->data + 4), 0.5f);
    const std::vector<const Chunk*> nodes = tdstest::KeyframerNodes(file);
    ASSERT_EQ(nodes.size(), 1u);
    EXPECT_EQ(nodes[0]->id, tds::kLightNode);
    EXPECT_EQ(tdstest::TrackValues(bytes, *nodes[0]->Find(tds::kColorTrack), 3)[0],
              (std::vector<float>{1.0f, 0.5f, 0.25f}));
}

// Goes the way an application does: the format picks the writer, Initialize opens it, and the
// exporter hands out options that have to be of the 3DS kind before they are passed back to
// Export.
TEST_F(YMoxWriter3dsTest, IsMadeAndDrivenByTheExporter)
{
    Triangle(root, "Tri");
    YMoxExporter* exporter = manager.CreateExporter();
    exporter->SetFileFormat(eWriter3ds);
    ASSERT_TRUE(exporter->Initialize(path.c_str()));
    std::unique_ptr<YStreamOptions> options = exporter->GetExportOptions();
    ASSERT_TRUE(options && options->IsA(YStreamOptions3ds::StaticClassId()));
    EXPECT_TRUE(exporter->Export(scene, options.get()));
    static_cast<void>(manager.DestroyExporter(exporter));
    const std::string bytes = Bytes();
    // The parsed tree is a temporary that ends with this statement. That is enough for a
    // comparison with null, but a pointer kept for later needs a named tree, as in the other
    // tests.
    EXPECT_NE(tdstest::FindObject(bytes, tdstest::Parse(bytes), "Tri"), nullptr);
}

TEST_F(YMoxWriter3dsTest, KeepsThePreviousFileWhenTheWriteFails)
{
    Triangle(root, "Tri");
    moxtest::WriteAll(path, "previous");
    // A folder in the place of the temporary file makes opening it for writing fail, whatever
    // rights the user has. The old file has to survive because the writer does not touch it until
    // the new one is complete.
    ASSERT_EQ(mkdir((path + ".tmp").c_str(), 0700), 0); // where the new file would be made
    const tdstest::WriteResult result = Write3ds(manager, scene, path);
    EXPECT_FALSE(result.written);
    EXPECT_EQ(result.error, YMoxWriter::eOutOfDiskSpace);
    EXPECT_EQ(Bytes(), "previous");
}

// Open has to refuse a folder, a null name and a path whose folder does not exist. The same writer
// must then still accept a good path, so a failed Open leaves nothing behind that blocks the next
// one.
TEST_F(YMoxWriter3dsTest, RefusesFoldersAndMissingScenes)
{
    YMoxWriter3ds writer(&manager);
    EXPECT_FALSE(writer.Open(dir.Path().c_str()));
    EXPECT_EQ(writer.GetLastErrorID(), YMoxWriter::eFileNotOpened);
    EXPECT_FALSE(writer.Open(nullptr));
    EXPECT_FALSE(writer.Open(dir.File("missing/out.3ds").c_str()));
    ASSERT_TRUE(writer.Open(path.c_str()));
    std::unique_ptr<YStreamOptions> options = writer.CreateOptions();
    // Without a scene the write fails even though the file was opened, and it reports the same
    // error as a failed Open.
    EXPECT_FALSE(writer.Write(nullptr, options.get()));
    EXPECT_EQ(writer.GetLastErrorID(), YMoxWriter::eFileNotOpened);
}

TEST_F(YMoxWriter3dsTest, WritesWithItsOwnSwitchesWhenTheOptionsAreMissing)
{
    Triangle(root, "Tri");
    YMoxWriter3ds writer(&manager);
    ASSERT_TRUE(writer.Open(path.c_str()));
    // Options of another class count as missing. The write succeeds with the writer's own
    // settings, yet the last error is set, so callers have to go by the return value to learn
    // whether a file was written.
    std::unique_ptr<YStreamOptionsObj> wrong = YStreamOptionsObj::Create();
    EXPECT_TRUE(writer.Write(scene, wrong.get()));
    EXPECT_EQ(writer.GetLastErrorID(), YMoxWriter::eOptionsNotSet);
    const std::string bytes = Bytes();
    EXPECT_NE(tdstest::FindObject(bytes, tdstest::Parse(bytes), "Tri"), nullptr);
}

// The conversions are static functions and need no scene, so this test does without the fixture.
// Translation maps (x, y, z) to (x, -z, y); scaling exchanges y and z but keeps their signs, since
// a scale has no direction.
TEST(YMoxWriter3dsAxes, ConvertsToTheFileAxes)
{
    const YVector4 t = YMoxWriter3ds::ConvertTranslation(YVector4(1, 2, 3, 0));
    EXPECT_EQ(t, YVector4(1, -3, 2, 0));
    const YVector4 s = YMoxWriter3ds::ConvertScaling(YVector4(2, 3, 4, 0));
    EXPECT_EQ(s, YVector4(2, 4, 3, 0));
    struct Case {
        YVector4 in, out;
    };
    // The first three cases turn about one axis: x stays, y becomes z, and z becomes y with its
    // sign changed. The last one shows that this does not carry over to combined turns. Angle by
    // angle it would give (10, -30, 20), but the exchanged axes also change the order of the
    // turns, so the angles have to be taken anew from the whole rotation.
    const Case cases[] = {{YVector4(30, 0, 0, 0), YVector4(30, 0, 0, 0)},
                          {YVector4(0, 30, 0, 0), YVector4(0, 0, 30, 0)},
                          {YVector4(0, 0, 30, 0), YVector4(0, -30, 0, 0)},
                          {YVector4(10, 20, 30, 0), YVector4(-1.170229, -28.024321, 22.795877, 0)}};
    for (const Case& c : cases) {
        const YVector4 r = YMoxWriter3ds::ConvertRotation(c.in);
        EXPECT_NEAR(r.x, c.out.x, 1e-5);
        EXPECT_NEAR(r.y, c.out.y, 1e-5);
        EXPECT_NEAR(r.z, c.out.z, 1e-5);
    }
}

} // namespace
