// Files written by the DXF writer read back by our reader and by an
// independent one, files written by that one read by ours, and real files
// nobody here wrote.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>

#include "fileio/YMoxExporter.h"
#include "fileio/YMoxFormatRegistry.h"
#include "fileio/YMoxImporter.h"
#include "formats/geometry/DxfTestSupport.h"
#include "formats/geometry/YMoxDxfColor.h"
#include "kernel/YFileSystem.h"
#include "kernel/YMatrix.h"
#include "geometry/YMoxLayer.h"
#include "geometry/YMoxLayerElement.h"
#include "support/TestSupport.h"
#include "samples/SceneCompare.h"
#include "support/FileBytes.h"
#include "support/TempDir.h"

using dxftest::AddMeshNode;

namespace {

// --- the scene, and what DXF keeps of it --------------------------------------------

// Nested nodes, meshes with one material and with materials per polygon, a
// pentagon, a hidden mesh, a node without attribute.
void BuildSource(YMoxObjectManager& manager, YMoxScene* scene)
{
    const YMoxColor red(1, 0, 0), orange(1, 0.5, 0), blue(0.2, 0.3, 0.9), grey(0.5, 0.5, 0.5);
    // The five points carry a quad, a pentagon and a triangle. The pentagon is written as three
    // triangles, so the file holds 1 + 3 + 1 = 5 faces for this node.
    YMoxNode* body = AddMeshNode(manager, scene->GetRootNode(), "Body",
                                 {{0, 0, 0, 1}, {1, 0, 0, 1}, {1, 1, 0, 1}, {0, 1, 0, 1}, {-1, 0.5, 0.25, 1}},
                                 {{0, 1, 2, 3}, {0, 1, 2, 3, 4}, {4, 0, 3}}, &red);
    body->SetLclTranslation(YVector4(1, 2, 3, 0));
    // The arm hangs under the body, so its world points take in the body's translation as well as
    // its own rotation and scaling. An error in baking the hierarchy into the points would show
    // here.
    YMoxNode* arm = AddMeshNode(manager, body, "Left Arm", {{0, 0, 0, 1}, {2, 0, 0, 1}, {2, 0, 1, 1}, {0, 0, 1, 1}},
                                {{0, 1, 2}, {0, 2, 3}}, &orange);
    arm->SetLclRotation(YVector4(0, 90, 0, 0));
    arm->SetLclScaling(YVector4(2, 2, 2, 0));
    // A second material, used by the second polygon.
    auto* armMesh = static_cast<YMoxMesh*>(arm->GetNodeAttribute());
    YMoxMaterial* second = manager.CreateMaterial("Blue");
    second->SetDiffuse(blue);
    // The returned index is what the layer's material element must store. Polygon 0 keeps the
    // first material, and polygon 1 is pointed at the new one.
    const int index = armMesh->AddMaterial(second, 0);
    ASSERT_TRUE(armMesh->GetLayer(0)->GetMaterials()->SetIndexAt(1, index));
    YMoxNode* group = manager.CreateNode("Group");
    ASSERT_TRUE(scene->GetRootNode()->AddChild(group));
    // It has a material, so its layer gets a colour that can carry the hidden state.
    YMoxNode* hidden = AddMeshNode(manager, group, "Hidden", {{0, 0, 0, 1}, {0, 1, 0, 1}, {0, 1, 1, 1}}, {{0, 1, 2}}, &grey);
    hidden->SetVisibility(false);
    // No material is given, so this mesh tests the case of no colour, which FaceColor reports as
    // 0.
    AddMeshNode(manager, group, "Plain", {{5, 0, 0, 1}, {6, 0, 0, 1}, {6, 0, 1, 1}}, {{0, 1, 2}});
}

struct MeshNodeOf {
    YMoxNode* node;
    YMoxMesh* mesh;
};

// The source's mesh nodes in the order the reader makes them: by layer
// name, without regard to case.
std::vector<MeshNodeOf> MeshNodesByLayer(YMoxScene* scene)
{
    // The stack visits the nodes in no useful order; the sort at the end decides the result.
    // std::sort does not keep the order of equal keys, so the scene's names must differ even when
    // case is ignored.
    std::vector<MeshNodeOf> out;
    std::vector<YMoxNode*> open{scene->GetRootNode()};
    while (!open.empty()) {
        YMoxNode* node = open.back();
        open.pop_back();
        for (int i = 0; i < node->GetChildCount(); ++i)
            open.push_back(node->GetChild(i));
        YMoxNodeAttribute* attribute = node->GetNodeAttribute();
        if (attribute && attribute->GetAttributeType() == eMoxAttributeMesh)
            out.push_back({node, static_cast<YMoxMesh*>(attribute)});
    }
    auto upper = [](const YString& s) {
        std::string u = s.Buffer();
        // The cast to unsigned char is needed because toupper is undefined for negative values,
        // which a plain char above 127 can be.
        for (char& c : u)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return u;
    };
    std::sort(out.begin(), out.end(),
              [&](const MeshNodeOf& a, const MeshNodeOf& b) { return upper(a.node->GetName()) < upper(b.node->GetName()); });
    return out;
}

// Gives the palette index expected for one polygon, or 0 for no colour. The polygon's own material
// wins when materials are mapped by polygon and it has a palette index above 0; otherwise the
// mesh's colour stands in.
int FaceColor(const YMoxMesh& mesh, int polygon)
{
    const int count = mesh.GetMaterialCount(0);
    // The last material of layer 0 gives the mesh its colour. For the arm this is the blue one
    // added second, not the orange it was made with.
    const int meshColor = count > 0 ? dxf::GetColorIndex(mesh.GetMaterial(count - 1, 0)->GetDiffuse()) : 0;
    const YMoxLayerElementMaterial* element = mesh.GetLayer(0) ? mesh.GetLayer(0)->GetMaterials() : nullptr;
    if (element && mesh.GetMaterialMappingMode() == YMoxMesh::eModeByPolygon) {
        const YMoxMaterial* m = mesh.GetMaterial(element->GetIndexAt(polygon), 0);
        if (m && dxf::GetColorIndex(m->GetDiffuse()) > 0)
            return dxf::GetColorIndex(m->GetDiffuse());
    }
    return meshColor;
}

// What a DXF round trip keeps of the source (the differences the README
// lists): one node per mesh under the file's reference node, no hierarchy,
// points in world space to six decimals, polygons of five or more vertices
// as fans, materials as palette colours "Material0", ... in order of first
// use, a hidden node hidden only when it has a colour.
void BuildExpected(YMoxObjectManager& manager, YMoxScene* expected, YMoxScene* source, const char* stem)
{
    // The reference node is named after the file without its extension, so rt.dxf gives rt_root.
    YMoxNode* top = manager.CreateNode((std::string(stem) + "_root").c_str());
    ASSERT_TRUE(expected->GetRootNode()->AddChild(top));
    // Keyed by palette index and shared by all meshes, so two source colours that fall on the same
    // index become one material.
    std::map<int, YMoxMaterial*> materials;
    for (const MeshNodeOf& item : MeshNodesByLayer(source)) {
        const YMoxMesh& mesh = *item.mesh;
        const YMoxXMatrix global(item.node->GetPivotGlobalTranslation(0, false),
                                 item.node->GetPivotGlobalRotation(0, false),
                                 item.node->GetPivotGlobalScaling(0, false));
        std::vector<YVector4> points;
        // The file holds six decimals, so 1.23456789 comes back as 1.234568. Rounding after the
        // transform copies what the writer does to world coordinates.
        auto six = [](double v) { return std::round(v * 1e6) / 1e6; };
        for (int i = 0; i < mesh.GetControlPointsCount(); ++i) {
            const YVector4 p = global.MultT(mesh.GetControlPoints()[i]);
            points.push_back(YVector4(six(p.x), six(p.y), six(p.z), 1.0));
        }
        auto* copy = static_cast<YMoxMesh*>(manager.CreateMesh());
        ASSERT_TRUE(copy->SetControlPoints(points.data(), static_cast<int>(points.size())));
        // One coloured polygon is enough to give the whole mesh materials by polygon. In such a
        // mesh a polygon without colour takes index 0; in a mesh without any colour the polygons
        // are begun with -1.
        bool colored = false;
        for (int p = 0; p < mesh.GetPolygonCount(); ++p)
            colored = colored || FaceColor(mesh, p) > 0;
        if (colored)
            copy->InitMaterialIndices(YMoxMesh::eModeByPolygon);
        // Material indices belong to one mesh, so this map starts empty for each mesh while the
        // materials themselves are shared.
        std::map<int, int> indexOf;
        for (int p = 0; p < mesh.GetPolygonCount(); ++p) {
            const int color = FaceColor(mesh, p);
            int material = colored ? 0 : -1;
            if (color > 0) {
                YMoxMaterial*& m = materials[color];
                if (!m) {
                    // Looking up materials[color] has already inserted the entry, so the size
                    // counts the new one. The first colour sees size 1 and becomes Material0.
                    m = manager.CreateMaterial(("Material" + std::to_string(materials.size() - 1)).c_str());
                    m->SetDiffuse(dxf::GetColorFromIndex(color));
                }
                if (!indexOf.count(color))
                    indexOf[color] = copy->AddMaterial(m, 0);
                material = indexOf[color];
            }
            const int size = mesh.GetPolygonSize(p);
            // Up to four vertices are copied as one polygon, and the second condition lets sizes
            // below three run once too. A pentagon runs for k = 0, 1 and 2 and gives the fans (0,
            // 1, 2), (0, 2, 3) and (0, 3, 4).
            for (int k = 0; k + 2 < size || (k == 0 && size <= 4); ++k) {
                copy->BeginPolygon(material);
                if (size <= 4) {
                    for (int v = 0; v < size; ++v)
                        copy->AddPolygon(mesh.GetPolygonVertex(p, v));
                    break;
                }
                for (int v : {0, k + 1, k + 2})
                    copy->AddPolygon(mesh.GetPolygonVertex(p, v));
            }
        }
        YMoxNode* node = manager.CreateNode(item.node->GetName().Buffer());
        node->SetNodeAttribute(copy);
        // The test is for a material on the mesh: a hidden node without one is expected to come
        // back visible.
        if (!item.node->GetVisibility() && mesh.GetMaterialCount(0) > 0)
            node->SetVisibility(false);
        ASSERT_TRUE(top->AddChild(node));
    }
}

class YMoxDxfRoundTripTest : public ::testing::Test {
protected:
    // Three managers keep the objects of the source, the read scene and the expected scene apart,
    // so names in one cannot affect another. They are declared before the scenes because members
    // are initialized in the order of declaration.
    YMoxObjectManager sourceManager, readManager, expectedManager;
    YMoxScene* source = sourceManager.CreateScene();
    YMoxScene* read = readManager.CreateScene();
    YMoxScene* expected = expectedManager.CreateScene();
    moxtest::TempDir dir;
    // It uses dir, which therefore has to be declared before it.
    std::string path = dir.File("rt.dxf");

    bool Export()
    {
        YMoxExporter* exporter = sourceManager.CreateExporter();
        exporter->SetFileFormat(eWriterDxf);
        bool ok = exporter->Initialize(path.c_str());
        std::unique_ptr<YStreamOptions> options = exporter->GetExportOptions();
        // Polygons as they are: the fans of the pentagon are the writer's own.
        if (options)
            static_cast<YStreamOptionsDxf*>(options.get())->SetOptionValue(YStreamOptionsBase::eForceTriangulation, 0);
        // Export runs only when initialization succeeded and options were made; the exporter is
        // destroyed on either outcome.
        ok = ok && options && exporter->Export(source, options.get());
        static_cast<void>(sourceManager.DestroyExporter(exporter));
        return ok;
    }
    bool Import(const std::string& file)
    {
        YMoxImporter* importer = readManager.CreateImporter();
        importer->SetFileFormat(eReaderDxf);
        const bool ok = importer->Initialize(file.c_str()) && importer->Import(read);
        static_cast<void>(readManager.DestroyImporter(importer));
        return ok;
    }
};

TEST_F(YMoxDxfRoundTripTest, ReadsBackWhatItWroteUpToTheListedDifferences)
{
    BuildSource(sourceManager, source);
    ASSERT_TRUE(Export());
    ASSERT_TRUE(Import(path));
    BuildExpected(expectedManager, expected, source, "rt");
    moxsamples::SceneCompareSettings settings;
    // Coordinates pass through text with six decimals, so they can be compared no more closely
    // than this.
    settings.tolerance = 1e-6;
    const std::vector<std::string> differences = moxsamples::CompareScenes(*expected, *read, settings);
    EXPECT_TRUE(differences.empty()) << moxsamples::JoinDifferences(differences);
}

TEST_F(YMoxDxfRoundTripTest, WritesAndReadsNumbersInTheCLocaleWhateverTheProcessLocale)
{
    // The shared test main runs under a comma locale when one is installed.
    if (!moxtest::CommaLocaleActive())
        GTEST_SKIP() << "no locale with a decimal comma is installed (scripts/setup makes de_DE.UTF-8)";
    // The fractions 0.5, 0.25 and 0.125 are exact both in binary and in six decimals, so the value
    // read back can be compared for equality.
    AddMeshNode(sourceManager, source->GetRootNode(), "Tri", {{0.5, 0, 0, 1}, {1, 0.25, 0, 1}, {0, 1, 0.125, 1}},
                {{0, 1, 2}});
    ASSERT_TRUE(Export());
    // The value must stand on a line of its own with a point. A number printed under the comma
    // locale would be 0,500000 and would not be found.
    EXPECT_NE(moxtest::ReadAll(path).find("\n0.500000\n"), std::string::npos);
    ASSERT_TRUE(Import(path));
    YVector4 p;
    // Child 0 of the root is the file's reference node, and the mesh node is its first child.
    ASSERT_TRUE(static_cast<YMoxMesh*>(read->GetRootNode()->GetChild(0)->GetChild(0)->GetNodeAttribute())
                    ->GetControlPointAt(2, p));
    EXPECT_EQ(p.z, 0.125);
}

// --- the independent reader and writer -------------------------------------------------

// The system's python with the peer's package, or empty.
std::string PeerPython()
{
    for (const char* python : {"/usr/bin/python3", "python3"}) {
        // The exit status of the import tells whether this interpreter has the package; the output
        // is thrown away because an absent package is an expected case.
        const std::string command = std::string(python) + " -c 'import ezdxf' >/dev/null 2>&1";
        if (std::system(command.c_str()) == 0)
            return python;
    }
    return "";
}

// Runs a python script; its standard output.
std::string RunPython(const std::string& python, const moxtest::TempDir& dir, const std::string& script,
                      const std::string& argument)
{
    const std::string scriptPath = dir.File("peer.py");
    const std::string outPath = dir.File("peer.out");
    moxtest::WriteAll(scriptPath, script);
    // Error output goes to the same file, so a Python traceback ends up in the text that the
    // failed comparison prints.
    const std::string command = python + " " + scriptPath + " '" + argument + "' > " + outPath + " 2>&1";
    const int status = std::system(command.c_str());
    std::string out = moxtest::ReadAll(outPath);
    // The prefix keeps partial output of a failed script from passing as the expected text.
    if (status != 0)
        out = "failed: " + out;
    return out;
}

TEST_F(YMoxDxfRoundTripTest, TheIndependentReaderReadsEveryFaceWeWrite)
{
    const std::string python = PeerPython();
    if (python.empty())
        GTEST_SKIP() << "ezdxf (python3-ezdxf) is not installed; scripts/setup installs it";
    BuildSource(sourceManager, source);
    ASSERT_TRUE(Export());
    // Faces are resolved to their points, so a bad number raises.
    const char* script = R"(import sys, ezdxf
doc = ezdxf.readfile(sys.argv[1])
for e in doc.modelspace().query('POLYLINE'):
    assert e.is_poly_face_mesh
    faces = list(e.faces())
    for f in faces:
        for v in f[:-1]:
            assert v.dxf.flags == 192
    points = sum(1 for v in e.vertices if not v.is_face_record)
    print(e.dxf.layer, points, len(faces), e.dxf.get('color', 0), doc.layers.get(e.dxf.layer).dxf.color)
)";
    // The arm shows 161 for both colours because its last material, the blue one, colours the
    // polyline and the layer. Plain has no material and shows 0 for both.
    const std::string out = RunPython(python, dir, script, path);
    // Layer, points, faces (the pentagon as three), colour of the polyline
    // and of its layer (negative: hidden).
    EXPECT_EQ(out, "Body 5 5 1 1\n"
                   "Left Arm 4 2 161 161\n"
                   "Hidden 3 1 251 -251\n"
                   "Plain 3 1 0 0\n");
}

TEST_F(YMoxDxfRoundTripTest, ReadsPolyfacesAndInsertsTheIndependentWriterWrote)
{
    const std::string python = PeerPython();
    if (python.empty())
        GTEST_SKIP() << "ezdxf (python3-ezdxf) is not installed; scripts/setup installs it";
    const std::string peerFile = dir.File("peer.dxf");
    const char* script = R"(import sys, ezdxf
doc = ezdxf.new('R2000')
doc.layers.add('Shell', color=3)
msp = doc.modelspace()
mesh = msp.add_polyface(dxfattribs={'layer': 'Shell'})
mesh.append_face([(0, 0, 0), (1, 0, 0), (1, 1, 0), (0, 1, 0)])
mesh.append_face([(0, 0, 0), (1, 0, 0), (0, 0, 1)])
mesh.optimize()
block = doc.blocks.new(name='Leg', base_point=(1, 2, 0))
block.add_3dface([(1, 2, 0), (2, 2, 0), (2, 3, 0)])
msp.add_blockref('Leg', (10, 20, 30), dxfattribs={'rotation': 90, 'xscale': 2, 'yscale': 2, 'zscale': 2})
doc.saveas(sys.argv[1])
)";
    // The script prints nothing when it succeeds, so any text here is an error report.
    ASSERT_EQ(RunPython(python, dir, script, peerFile), "");
    dxftest::ReadResult r = dxftest::ReadDxf(readManager, read, peerFile, YStreamOptionsDxf::eByBlock);
    ASSERT_TRUE(r.read) << r.message;
    YMoxNode* root = read->GetRootNode();
    ASSERT_EQ(root->GetChildCount(), 2);
    // The block's node is made as its insert is read, the loose entities'
    // at the section's end.
    YMoxNode* entities = root->GetChild(1);
    EXPECT_STREQ(entities->GetName().Buffer(), "Model::ENTITIES");
    const auto* shell = static_cast<YMoxMesh*>(entities->GetNodeAttribute());
    // The two faces have 4 + 3 = 7 corners. They share (0, 0, 0) and (1, 0, 0), which the script's
    // optimize call merges, so 5 points remain.
    EXPECT_EQ(shell->GetControlPointsCount(), 5);
    EXPECT_EQ(shell->GetPolygonCount(), 2);
    // The polyface was given no colour, so the green comes from colour 3 of its layer.
    EXPECT_EQ(shell->GetMaterial(0, 0)->GetDiffuse().green, 1.0);
    YMoxNode* leg = root->GetChild(0);
    EXPECT_STREQ(leg->GetName().Buffer(), "Model::Leg");
    YVector4 t, p;
    leg->GetLclTranslation(t);
    // The insert at (10, 20, 30) lands at (10, 30, -20): the file's z becomes the scene's y, and
    // its y becomes the scene's -z.
    EXPECT_EQ(t.x, 10.0);
    EXPECT_EQ(t.y, 30.0);
    EXPECT_EQ(t.z, -20.0);
    // The base point is the block's origin.
    ASSERT_TRUE(static_cast<YMoxMesh*>(leg->GetNodeAttribute())->GetControlPointAt(2, p));
    // This corner was drawn at (1, 2, 0), the block's base point, so taking the base point off
    // leaves zero.
    EXPECT_EQ(p.x, 0.0);
    EXPECT_EQ(p.y, 0.0);
    EXPECT_EQ(p.z, 0.0);
}

// --- files nobody here wrote --------------------------------------------------------------

std::string SampleFile(const char* name)
{
    const std::string path = std::string(MOX_SOURCE_ROOT) + "/build/samples/dxsamples/usr/share/dx/samples/util/dxf/" + name;
    // An empty path tells the caller that the sample is absent, and the test is then skipped.
    return FileExists(path.c_str()) ? path : "";
}

TEST_F(YMoxDxfRoundTripTest, ReadsTheSamplePackagesFilesWhole)
{
    const std::string x29 = SampleFile("x29.dxf"), balloon = SampleFile("balloon.dxf");
    if (x29.empty() || balloon.empty())
        GTEST_SKIP() << "the dxsamples files are not in build/samples (scripts/setup takes them out of the package)";
    // 1021 3DFACEs on nine layers, none flat (counted by the independent reader).
    dxftest::ReadResult r = dxftest::ReadDxf(readManager, read, x29);
    ASSERT_TRUE(r.read) << r.message;
    // The nine counts add up to the 1021 faces, so a face put on the wrong layer shows even when
    // the total is right.
    const std::pair<const char*, int> layers[] = {{"Model::0", 130},      {"Model::BODY", 53},  {"Model::CANARD", 32},
                                                  {"Model::CANOPY", 181}, {"Model::CANOPY-WINDOWS", 193},
                                                  {"Model::ENGINE", 218}, {"Model::NOSE", 30}, {"Model::TAIL", 29},
                                                  {"Model::WING", 155}};
    YMoxNode* root = read->GetRootNode();
    ASSERT_EQ(root->GetChildCount(), 9);
    for (int i = 0; i < 9; ++i) {
        EXPECT_STREQ(root->GetChild(i)->GetName().Buffer(), layers[i].first);
        EXPECT_EQ(static_cast<YMoxMesh*>(root->GetChild(i)->GetNodeAttribute())->GetPolygonCount(), layers[i].second)
            << layers[i].first;
    }
    // Two polygon meshes and a 2D polyline: nothing this reader makes meshes of.
    YMoxScene* second = readManager.CreateScene();
    // This file goes into a scene of its own, so the nodes of the first file do not count.
    r = dxftest::ReadDxf(readManager, second, balloon);
    EXPECT_TRUE(r.read) << r.message;
    // A file with nothing to build still reads successfully and leaves the root without children.
    EXPECT_EQ(second->GetRootNode()->GetChildCount(), 0);
}

} // namespace
