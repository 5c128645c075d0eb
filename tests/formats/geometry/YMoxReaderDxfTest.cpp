/*
 * Builds small DXF drawings as text, reads them back through the DXF reader and checks the nodes,
 * meshes, materials and messages that come out. The text helpers stack: Groups writes raw code and
 * value pairs, Line, Polyface and Layers make entities and tables from it, and Entities wraps
 * these in sections. The fixture's Read writes the text to one temporary path and reads it into
 * the scene member, which Child and MeshOf also look at. A test that reads more than once
 * therefore gives that member a new scene before each read, or its child counts would mix.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "formats/geometry/DxfTestSupport.h"
#include "support/FileBytes.h"
#include "support/TempDir.h"

using dxftest::ReadDxf;

namespace {

// Text of DXF groups: pairs of code and value.
std::string Groups(std::initializer_list<std::pair<int, const char*>> groups)
{
    // Each pair becomes two lines, so {0, "LINE"} gives "0\nLINE\n". The value is appended as a C
    // string: it must not be null.
    std::string text;
    for (const auto& g : groups)
        text += std::to_string(g.first) + "\n" + g.second + "\n";
    return text;
}

std::string Entities(const std::string& body, const std::string& blocks = "", const std::string& tables = "")
{
    std::string text;
    // An empty argument leaves its whole section out, so a test without tables or blocks also
    // covers a file that lacks those sections.
    if (!tables.empty())
        text += Groups({{0, "SECTION"}, {2, "TABLES"}}) + tables + Groups({{0, "ENDSEC"}});
    if (!blocks.empty())
        text += Groups({{0, "SECTION"}, {2, "BLOCKS"}}) + blocks + Groups({{0, "ENDSEC"}});
    // The ENTITIES section is written even for an empty body, so Entities("") is still a complete
    // file with its end marks.
    return text + Groups({{0, "SECTION"}, {2, "ENTITIES"}}) + body + Groups({{0, "ENDSEC"}, {0, "EOF"}});
}

// Coordinates are texts, not doubles, so that a test can write "1e999" or "nan" exactly as the
// reader shall meet them.
std::string Line(const char* layer, const char* x0, const char* y0, const char* x1, const char* y1)
{
    return Groups({{0, "LINE"}, {8, layer}, {10, x0}, {20, y0}, {30, "0"}, {11, x1}, {21, y1}, {31, "0"}});
}

// The second text of each pair is the layer's colour number; a negative one hides the layer, as
// "-3" does in the layer colour test.
std::string Layers(std::initializer_list<std::pair<const char*, const char*>> layers)
{
    std::string text = Groups({{0, "TABLE"}, {2, "LAYER"}, {70, "1"}});
    for (const auto& l : layers)
        text += Groups({{0, "LAYER"}, {2, l.first}, {70, "0"}, {62, l.second}});
    return text + Groups({{0, "ENDTAB"}});
}

// A polyface mesh of the square's four points and the face records given
// (each the 71.. numbers, as texts).
std::string Polyface(const char* layer, std::initializer_list<std::initializer_list<const char*>> faces,
                     const char* color = nullptr)
{
    std::string text = Groups({{0, "POLYLINE"}, {8, layer}, {66, "1"}, {70, "64"}, {71, "4"}, {72, "1"}});
    // The colour must come before the first VERTEX, since a group belongs to the entity begun by
    // the last 0 group.
    if (color)
        text += Groups({{62, color}});
    // Face records count these from 1: 1 is (0, 0), 2 is (1, 0), 3 is (1, 1) and 4 is (0, 1).
    const char* xy[4][2] = {{"0", "0"}, {"1", "0"}, {"1", "1"}, {"0", "1"}};
    for (const auto& p : xy)
        text += Groups({{0, "VERTEX"}, {8, layer}, {10, p[0]}, {20, p[1]}, {30, "0"}, {70, "192"}});
    for (const auto& face : faces) {
        // In DXF, flag 128 without 64 marks a face record. Its own coordinates say nothing; the
        // points above carry 192, which is 128 + 64.
        text += Groups({{0, "VERTEX"}, {8, layer}, {10, "0"}, {20, "0"}, {30, "0"}, {70, "128"}});
        int code = 71;
        // The codes run up from 71, so the face {"1", "-2", "3"} is written as 71 = 1, 72 = -2, 73
        // = 3.
        for (const char* number : face)
            text += std::to_string(code++) + "\n" + number + "\n";
    }
    return text + Groups({{0, "SEQEND"}});
}

class YMoxReaderDxfTest : public ::testing::Test {
protected:
    // Inserts bounded to a work the sanitizers get through quickly.
    dxftest::ReadResult Read(const std::string& text, int mode = YStreamOptionsDxf::eByLayer, bool weld = true)
    {
        // The same file is overwritten by each call, so only the latest text can be read again.
        moxtest::WriteAll(path, text);
        // The last argument is the bound on insert work. Tests that want the reader's default
        // bound call ReadDxf themselves with 0.
        return ReadDxf(manager, scene, path, mode, weld, false, 20000);
    }
    YMoxNode* Child(int index) const { return scene->GetRootNode()->GetChild(index); }
    // Gives null for a missing node or a node without an attribute. The cast does not look at the
    // attribute's type, so call this only where a mesh is expected.
    YMoxMesh* MeshOf(int index) const
    {
        YMoxNode* node = Child(index);
        return node ? static_cast<YMoxMesh*>(node->GetNodeAttribute()) : nullptr;
    }
    // Collects the control point indices in the polygon's own order, so a comparison also catches
    // a reversed or rotated face.
    std::vector<int> Polygon(const YMoxMesh& mesh, int p) const
    {
        std::vector<int> out;
        for (int v = 0; v < mesh.GetPolygonSize(p); ++v)
            out.push_back(mesh.GetPolygonVertex(p, v));
        return out;
    }

    // Members are initialised in the order they stand: scene needs manager, and path needs dir.
    YMoxObjectManager manager;
    YMoxScene* scene = manager.CreateScene();
    moxtest::TempDir dir;
    std::string path = dir.File("in.dxf");
};

TEST_F(YMoxReaderDxfTest, WeldsLineEndsOfOneLayerWhenAsked)
{
    // Four line ends at three places, since both lines touch (1, 0). Welding merges that pair: 3
    // control points instead of 4.
    const std::string text = Entities(Line("Walls", "0", "0", "1", "0") + Line("Walls", "1", "0", "1", "1"));
    for (bool weld : {true, false}) {
        SCOPED_TRACE(weld);
        scene = manager.CreateScene();
        ASSERT_TRUE(Read(text, YStreamOptionsDxf::eByLayer, weld).read);
        ASSERT_EQ(scene->GetRootNode()->GetChildCount(), 1);
        EXPECT_STREQ(Child(0)->GetName().Buffer(), "Model::Walls");
        EXPECT_EQ(MeshOf(0)->GetControlPointsCount(), weld ? 3 : 4);
        // A line is stored as a polygon of three indices, start, end and start again. The first
        // line's ends are points 0 and 1 whether welded or not.
        EXPECT_EQ(Polygon(*MeshOf(0), 0), (std::vector<int>{0, 1, 0}));
    }
}

TEST_F(YMoxReaderDxfTest, ReadsPolyfaceFacesInReverseOrderWithSignsDropped)
{
    ASSERT_TRUE(Read(Entities(Polyface("Left Arm", {{"1", "-2", "3"}, {"1", "2", "3", "4"}}))).read);
    // Layer names are whole lines: blanks stay.
    EXPECT_STREQ(Child(0)->GetName().Buffer(), "Model::Left Arm");
    const YMoxMesh& mesh = *MeshOf(0);
    // Face 1, -2, 3 loses its sign, becomes 0, 1, 2 counted from zero, and is stored backwards as
    // 2, 1, 0.
    EXPECT_EQ(Polygon(mesh, 0), (std::vector<int>{2, 1, 0}));
    EXPECT_EQ(Polygon(mesh, 1), (std::vector<int>{3, 2, 1, 0}));
    YVector4 p;
    ASSERT_TRUE(mesh.GetControlPointAt(3, p));
    // DXF (0, 1, 0) is the scene's (0, 0, -1).
    EXPECT_EQ(p.y, 0.0);
    EXPECT_EQ(p.z, -1.0);
}

TEST_F(YMoxReaderDxfTest, DropsFacesNamingPointsTheirPolylineDoesNotHave)
{
    // The polyline has four points. 5 lies beyond them, 0 names none because numbers start at 1,
    // 2147483648 does not fit a 32-bit int, and -2147483648 has no positive int once its sign is
    // dropped. Only {1, 2, 3} is left.
    const dxftest::ReadResult r =
        Read(Entities(Polyface("A", {{"1", "2", "5"}, {"1", "2", "3"}, {"0", "1", "2"}, {"1", "2147483648", "3"},
                                     {"1", "-2147483648", "3"}})));
    ASSERT_TRUE(r.read);
    EXPECT_EQ(MeshOf(0)->GetPolygonCount(), 1);
    // Dropped faces do not fail the read; the message is where the loss shows.
    EXPECT_NE(r.message.find("Faces naming points their polyline does not have"), std::string::npos);
}

TEST_F(YMoxReaderDxfTest, FaceNumbersCountFromTheirOwnPolyline)
{
    // The second polyline's numbers never reach back into the first's points.
    ASSERT_TRUE(Read(Entities(Polyface("A", {{"1", "2", "3"}}) + Polyface("A", {{"4", "3", "2"}, {"5", "1", "2"}}))).read);
    const YMoxMesh& mesh = *MeshOf(0);
    // Three faces are written, but {5, 1, 2} goes: its polyline has four points, even though the
    // mesh holds eight by then.
    ASSERT_EQ(mesh.GetPolygonCount(), 2);
    // The second polyline's points follow the first's four, so 4, 3, 2 become 7, 6, 5 and are
    // stored backwards as 5, 6, 7. These indices also show that points of two polyfaces stay apart
    // at equal coordinates, though welding is on.
    EXPECT_EQ(Polygon(mesh, 1), (std::vector<int>{5, 6, 7}));
}

TEST_F(YMoxReaderDxfTest, LayerColoursGiveMaterialsAndHideNegativeLayers)
{
    // The sign only hides the layer; the number behind it still gives the colour, so -3 is an
    // invisible layer in colour 3, green.
    const std::string tables = Layers({{"Hidden", "-3"}, {"Red", "1"}});
    ASSERT_TRUE(Read(Entities(Line("Hidden", "0", "0", "1", "0") + Line("red", "0", "0", "0", "1"), "", tables)).read);
    ASSERT_EQ(scene->GetRootNode()->GetChildCount(), 2);
    EXPECT_FALSE(Child(0)->GetVisibility());
    EXPECT_TRUE(Child(1)->GetVisibility());
    const YMoxMaterial* green = MeshOf(0)->GetMaterial(0, 0);
    ASSERT_TRUE(green);
    // Materials are numbered from 0 and named by that number, not by layer or colour.
    EXPECT_STREQ(green->GetName().Buffer(), "Material::Material0");
    EXPECT_EQ(green->GetDiffuse().green, 1.0);
    // Layer names match without regard to case.
    const YMoxMaterial* red = MeshOf(1)->GetMaterial(0, 0);
    ASSERT_TRUE(red);
    EXPECT_STREQ(red->GetName().Buffer(), "Material::Material1");
    EXPECT_EQ(red->GetDiffuse().red, 1.0);
}

TEST_F(YMoxReaderDxfTest, PerEntityNamesEachNodeUniquelyAndNeverTwice)
{
    // A block named "POLYLINE1" takes that name first: the numbered names
    // skip it.
    const std::string blocks =
        Groups({{0, "BLOCK"}, {2, "POLYLINE1"}, {10, "0"}}) + Line("0", "0", "0", "1", "0") + Groups({{0, "ENDBLK"}});
    // The insert stands first, so its node takes "POLYLINE1" before any polyline is named. The
    // three polylines then get "POLYLINE", "POLYLINE2" and "POLYLINE3", and the line, first of its
    // kind, gets "LINE" without a number.
    const std::string text =
        Entities(Groups({{0, "INSERT"}, {2, "POLYLINE1"}}) + Polyface("0", {{"1", "2", "3"}}) +
                     Polyface("0", {{"1", "2", "3"}}) + Polyface("0", {{"1", "2", "3"}}) + Line("0", "0", "0", "1", "1"),
                 blocks);
    ASSERT_TRUE(Read(text, YStreamOptionsDxf::eByEntity).read);
    ASSERT_EQ(scene->GetRootNode()->GetChildCount(), 5);
    const char* names[] = {"Model::POLYLINE1", "Model::POLYLINE", "Model::POLYLINE2", "Model::POLYLINE3", "Model::LINE"};
    for (int i = 0; i < 5; ++i)
        EXPECT_STREQ(Child(i)->GetName().Buffer(), names[i]);
    EXPECT_EQ(Child(4)->GetShadingMode(), 1);
}

TEST_F(YMoxReaderDxfTest, ABlockNamedLikeTheLooseEntitiesNodeIsNumbered)
{
    const std::string blocks =
        Groups({{0, "BLOCK"}, {2, "ENTITIES"}, {10, "0"}}) + Line("0", "0", "0", "1", "0") + Groups({{0, "ENDBLK"}});
    const std::string text = Entities(Groups({{0, "INSERT"}, {2, "ENTITIES"}}) + Line("0", "0", "0", "0", "1"), blocks);
    ASSERT_TRUE(Read(text, YStreamOptionsDxf::eByBlock).read);
    ASSERT_EQ(scene->GetRootNode()->GetChildCount(), 2);
    // The block's node comes first and still gets the number: the plain name is kept for the node
    // that gathers the loose entities.
    EXPECT_STREQ(Child(0)->GetName().Buffer(), "Model::ENTITIES1");
    EXPECT_STREQ(Child(1)->GetName().Buffer(), "Model::ENTITIES");
}

TEST_F(YMoxReaderDxfTest, ThreeDFacesRepeatingTheirThirdCornerAreTrianglesAndFlatOnesAreDropped)
{
    // The third and fourth corners are both (1, 1, 0), which is how a 3DFACE states a triangle;
    // the polygon must have 3 corners, not 4.
    const std::string face3 = Groups({{0, "3DFACE"}, {8, "F"}, {10, "0"}, {20, "0"}, {30, "0"}, {11, "1"}, {21, "0"},
                                      {31, "0"}, {12, "1"}, {22, "1"}, {32, "0"}, {13, "1"}, {23, "1"}, {33, "0"}});
    // Three corners share x = 2 and the fourth has x = 3, with no other coordinates given. Two
    // distinct places span no area, so the face is dropped.
    const std::string flat = Groups({{0, "3DFACE"}, {8, "F"}, {10, "2"}, {11, "2"}, {12, "2"}, {13, "3"}});
    ASSERT_TRUE(Read(Entities(face3 + flat)).read);
    const YMoxMesh& mesh = *MeshOf(0);
    ASSERT_EQ(mesh.GetPolygonCount(), 1);
    EXPECT_EQ(mesh.GetPolygonSize(0), 3);
}

TEST_F(YMoxReaderDxfTest, PlacesAnInsertedBlockWithItsBasePointOnTheInsertionPoint)
{
    // The block's line starts exactly on the base point (5, 6, 0), which lets the test see the
    // base point taken off the first control point.
    const std::string blocks = Groups({{0, "BLOCK"}, {8, "0"}, {2, "Door"}, {70, "0"}, {10, "5"}, {20, "6"}, {30, "0"}}) +
                               Line("0", "5", "6", "6", "6") + Groups({{0, "ENDBLK"}});
    const std::string insert = Groups({{0, "INSERT"}, {8, "0"}, {2, "Door"}, {10, "1"}, {20, "2"}, {30, "3"},
                                       {41, "2"}, {42, "3"}, {43, "4"}, {50, "90"}});
    ASSERT_TRUE(Read(Entities(insert, blocks), YStreamOptionsDxf::eByBlock).read);
    // Only the block's node: the loose entities are none.
    ASSERT_EQ(scene->GetRootNode()->GetChildCount(), 1);
    YMoxNode* door = Child(0);
    EXPECT_STREQ(door->GetName().Buffer(), "Model::Door");
    YVector4 t, r, s;
    door->GetLclTranslation(t);
    door->GetLclRotation(r);
    door->GetLclScaling(s);
    // Axes turn as for points: DXF (x, y, z) is the scene's (x, z, -y), so the insertion point (1,
    // 2, 3) becomes (1, 3, -2).
    EXPECT_EQ(t.x, 1.0);
    EXPECT_EQ(t.y, 3.0);
    EXPECT_EQ(t.z, -2.0);
    // A turn about DXF's z axis is one about the scene's y axis, with the same sign.
    EXPECT_EQ(r.y, 90.0);
    // Scales swap y and z but take no minus sign: 2, 3, 4 becomes 2, 4, 3. Negating here as for a
    // point would mirror the block.
    EXPECT_EQ(s.x, 2.0);
    EXPECT_EQ(s.y, 4.0);
    EXPECT_EQ(s.z, 3.0);
    // The base point (5, 6, 0) lands on the node's origin.
    YVector4 p;
    ASSERT_TRUE(static_cast<YMoxMesh*>(door->GetNodeAttribute())->GetControlPointAt(0, p));
    EXPECT_EQ(p.x, 0.0);
    EXPECT_EQ(p.y, 0.0);
    EXPECT_EQ(p.z, 0.0);
}

TEST_F(YMoxReaderDxfTest, ClosedThreeDPolylinesCloseOnlyWhenTheyHavePoints)
{
    // Flag 9 is 8 + 1 in DXF, a 3D polyline that is closed.
    const std::string path3d = Groups({{0, "POLYLINE"}, {8, "Path"}, {70, "9"}, {0, "VERTEX"}, {10, "0"}, {70, "32"},
                                       {0, "VERTEX"}, {10, "1"}, {70, "32"}, {0, "VERTEX"}, {10, "2"}, {20, "1"},
                                       {70, "32"}, {0, "SEQEND"}});
    // Closing needs a first point to go back to. Without points there is no segment, and the layer
    // "Empty" gets no node at all.
    const std::string empty = Groups({{0, "POLYLINE"}, {8, "Empty"}, {70, "9"}, {0, "SEQEND"}});
    ASSERT_TRUE(Read(Entities(path3d + empty)).read);
    ASSERT_EQ(scene->GetRootNode()->GetChildCount(), 1);
    const YMoxMesh& mesh = *MeshOf(0);
    // Three points give the segments 0-1 and 1-2, and closing adds 2-0.
    ASSERT_EQ(mesh.GetPolygonCount(), 3);
    // Polyline segments run end, start, end, unlike a LINE entity, which runs start, end, start.
    // The closing one goes from point 2 to point 0, hence {0, 2, 0}.
    EXPECT_EQ(Polygon(mesh, 0), (std::vector<int>{1, 0, 1}));
    EXPECT_EQ(Polygon(mesh, 2), (std::vector<int>{0, 2, 0}));
}

TEST_F(YMoxReaderDxfTest, AnEntityWithoutALayerIsOnLayerZero)
{
    // There is no group 8 here, the group that names an entity's layer.
    const std::string face = Groups({{0, "3DFACE"}, {10, "0"}, {11, "1"}, {12, "1"}, {22, "1"}});
    ASSERT_TRUE(Read(Entities(face, "", Layers({{"0", "5"}}))).read);
    ASSERT_EQ(scene->GetRootNode()->GetChildCount(), 1);
    EXPECT_STREQ(Child(0)->GetName().Buffer(), "Model::0");
    // Its colour is layer 0's.
    ASSERT_TRUE(MeshOf(0)->GetMaterial(0, 0));
    EXPECT_EQ(MeshOf(0)->GetMaterial(0, 0)->GetDiffuse().blue, 1.0);
}

// --- hostile files ------------------------------------------------------------------

struct Hostile {
    // Given to SCOPED_TRACE, so that a failure inside the loop says which case it belongs to.
    const char* name;
    std::string text;
    bool read;            // the read succeeds
    const char* message;  // part of the reader's message, or null
};

// A inserts B and B inserts A, so a check that only compares a block with its direct parent would
// miss the circle.
std::string SelfInsertingBlocks()
{
    const std::string blocks =
        Groups({{0, "BLOCK"}, {2, "A"}, {10, "0"}}) + Line("0", "0", "0", "1", "0") +
        Groups({{0, "INSERT"}, {2, "B"}, {0, "ENDBLK"}, {0, "BLOCK"}, {2, "B"}, {10, "0"}}) +
        Groups({{0, "INSERT"}, {2, "A"}, {0, "ENDBLK"}});
    return Entities(Groups({{0, "INSERT"}, {2, "A"}}), blocks);
}

// Block Ln inserts L(n+1) twice: 2^depth inserts from a small file.
std::string DoublingBlocks(int depth)
{
    // Blocks L0 to L(depth - 1) are defined. The last one inserts L(depth), which has no
    // definition, so the chain ends in a missing block and not in a circle.
    std::string blocks;
    for (int i = 0; i < depth; ++i) {
        // Named strings, because Groups takes plain pointers; these must stay valid until the call
        // has copied their text.
        const std::string self = "L" + std::to_string(i), next = "L" + std::to_string(i + 1);
        blocks += Groups({{0, "BLOCK"}, {2, self.c_str()}}) + Line("0", "0", "0", "1", "0") +
                  Groups({{0, "INSERT"}, {2, next.c_str()}, {0, "INSERT"}, {2, next.c_str()}, {0, "ENDBLK"}});
    }
    return Entities(Groups({{0, "INSERT"}, {2, "L0"}}), blocks);
}

TEST_F(YMoxReaderDxfTest, HostileFilesFailOrPassWithoutHarm)
{
    const std::string longLine(10000, 'x');
    // Reads succeed once the entities have ended or the end mark is met: "header only" has its
    // EOF, and the file cut in its BLOCKS section had closed ENTITIES before. The cuts are counted
    // in characters: 60 falls behind the line "31" of the LINE, so its value is missing, and 200
    // falls just inside the face record, after all four points.
    const Hostile cases[] = {
        {"empty", "", false, "ends before its entities end"},
        {"header only", Groups({{0, "SECTION"}, {2, "HEADER"}, {0, "ENDSEC"}, {0, "EOF"}}), true, nullptr},
        {"cut inside the entities", Entities(Line("A", "0", "0", "1", "0")).substr(0, 60), false, "ends before"},
        {"cut inside a polyline", Entities(Polyface("A", {{"1", "2", "3"}})).substr(0, 200), false, "ends before"},
        {"value line missing", "0\nSECTION\n2\nENTITIES\n0\nLINE\n8", false, "ends before"},
        {"self-inserting blocks", SelfInsertingBlocks(), true, "inserts itself"},
        {"inserts doubling 40 times", DoublingBlocks(40), true, "nested deeper than"},
        {"a 10,000-character layer", Entities(Line(longLine.c_str(), "0", "0", "1", "0")), true, nullptr},
        {"numbers out of range", Entities(Line("A", "1e999", "nan", "-1e999", "0x1p99999") +
                                          Groups({{0, "LINE"}, {62, "99999999999"}, {10, "1"}})), true, nullptr},
        {"polyline stating a billion faces",
         Entities(Groups({{0, "POLYLINE"}, {70, "64"}, {71, "2000000000"}, {72, "2000000000"}, {0, "SEQEND"}})), true,
         nullptr},
        {"cut after a layer entry's start", "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n0\nLAYER\n", false,
         "ends before"},
        {"cut after a block's start",
         "0\nSECTION\n2\nENTITIES\n0\nINSERT\n2\nA\n0\nENDSEC\n0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n", true, nullptr},
        {"colours outside the palette",
         Entities(Groups({{0, "LINE"}, {62, "300"}, {11, "1"}, {0, "LINE"}, {62, "-5"}, {11, "2"}, {0, "LINE"}, {8, "L"},
                          {11, "3"}, {0, "LINE"}, {62, "1"}, {11, "4"}}),
                  "", Layers({{"L", "-2147483648"}})),
         true, nullptr},
        {"insert of a missing block", Entities(Groups({{0, "INSERT"}, {2, "Nowhere"}})), true, nullptr},
        {"lone carriage returns", "0\rSECTION\r2\rENTITIES\r0\rLINE\r10\r1\r0\rENDSEC\r0\rEOF\r", true, nullptr},
    };
    for (const Hostile& c : cases) {
        SCOPED_TRACE(c.name);
        scene = manager.CreateScene();
        // Runs under the fixture's bound of 20000, which keeps the doubling blocks short.
        const dxftest::ReadResult r = Read(c.text);
        EXPECT_EQ(r.read, c.read);
        // The error is looked at only after a failed read, and is the same for every way a file
        // can be cut short.
        if (!c.read) {
            EXPECT_EQ(r.error, YMoxReader::eFileCorrupted);
        }
        // For cases that read, the message is the only sign of what was left out, such as inserts
        // going in a circle.
        if (c.message) {
            EXPECT_NE(r.message.find(c.message), std::string::npos) << r.message;
        }
    }
}

TEST_F(YMoxReaderDxfTest, NumbersNoDrawingHoldsReadAsZero)
{
    ASSERT_TRUE(Read(Entities(Line("A", "1e999", "nan", "-inf", "2"))).read);
    YVector4 p;
    ASSERT_TRUE(MeshOf(0)->GetControlPointAt(0, p));
    // Only the number at fault becomes zero; the rest of its point stays, as y = 2 of the second
    // end shows by arriving as z = -2.
    EXPECT_EQ(p.x, 0.0);
    // The scene's z is the negated DXF y. A negative zero would pass too, since -0.0 equals 0.0.
    EXPECT_EQ(p.z, 0.0);
    ASSERT_TRUE(MeshOf(0)->GetControlPointAt(1, p));
    EXPECT_EQ(p.x, 0.0);
    EXPECT_EQ(p.z, -2.0);
}

TEST_F(YMoxReaderDxfTest, InsertWorkIsBoundedBelowTheNestingLimit)
{
    // 2^20 inserts nest within the depth limit, yet the work bound stops them.
    scene = manager.CreateScene();
    // Twenty levels of doubling ask for 1,048,576 inserts, far over the 20000 that Read allows,
    // without reaching the depth limit that forty levels run into.
    const dxftest::ReadResult r = Read(DoublingBlocks(20));
    // Hitting the bound is not a failure: the scene keeps what was made until then.
    EXPECT_TRUE(r.read);
    EXPECT_NE(r.message.find("too much work"), std::string::npos) << r.message;
}

TEST_F(YMoxReaderDxfTest, ASmallFileMakesFewNodesThroughItsInsertsByDefault)
{
    // Doubling inserts stopped by the default bound, not after millions of
    // nodes and gigabytes.
    moxtest::WriteAll(path, DoublingBlocks(40));
    // The 0 asks for the reader's default bound, the one in force when a caller sets none.
    const dxftest::ReadResult r = ReadDxf(manager, scene, path, YStreamOptionsDxf::eByLayer, true, false, 0);
    EXPECT_TRUE(r.read);
    EXPECT_NE(r.message.find("too much work"), std::string::npos) << r.message;
    int nodes = 0;
    // Walks the tree with a stack of its own instead of recursion, as inserts may nest deeply. The
    // root counts as a node too.
    std::vector<YMoxNode*> open{scene->GetRootNode()};
    while (!open.empty()) {
        YMoxNode* node = open.back();
        open.pop_back();
        ++nodes;
        for (int i = 0; i < node->GetChildCount(); ++i)
            open.push_back(node->GetChild(i));
    }
    EXPECT_LT(nodes, 20000);
}

TEST_F(YMoxReaderDxfTest, OpensOnlyRegularFilesAndReadsOnlyWithItsOptions)
{
    YMoxReaderDxf reader(&manager);
    const std::string fifo = dir.File("fifo.dxf");
    // Opening a FIFO for reading normally waits until someone opens it for writing, and nobody
    // does here, so a reader that tried it would hang.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& bad : {fifo, dir.Path(), dir.File("missing.dxf")}) {
        EXPECT_FALSE(reader.Open(bad.c_str())) << bad;
        EXPECT_EQ(reader.GetLastErrorID(), YMoxReader::eFileNotOpened);
    }
    // The options are right this time: the read is refused only because no open succeeded.
    EXPECT_FALSE(reader.Read(scene, YStreamOptionsDxf::Create().get()));
    EXPECT_EQ(reader.GetLastErrorID(), YMoxReader::eFileNotOpened);
    // A complete file, so the two refusals below can only come from the options.
    moxtest::WriteAll(path, Entities(""));
    ASSERT_TRUE(reader.Open(path.c_str()));
    // Options of the OBJ reader. They are told apart by their type and refused instead of being
    // used as DXF options.
    YStreamOptionsObj foreign;
    EXPECT_FALSE(reader.Read(scene, &foreign));
    EXPECT_EQ(reader.GetLastErrorID(), YMoxReader::eOptionsNotSet);
    EXPECT_FALSE(reader.Read(scene, nullptr));
    EXPECT_EQ(reader.GetLastErrorID(), YMoxReader::eOptionsNotSet);
}

} // namespace
