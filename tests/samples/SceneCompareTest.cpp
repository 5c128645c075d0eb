// The scene comparison helper of the round-trip tests: a scene equals one
// built the same way, and one changed value of each kind the helper
// covers is reported, named where it is.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "animation/YFCurve.h"
#include "animation/YFCurveNode.h"
#include "character/YCharacterParameters.h"
#include "character/YMoxCharacter.h"
#include "character/YMoxCharacterLink.h"
#include "geometry/YMoxCluster.h"
#include "geometry/YMoxLayer.h"
#include "geometry/YMoxLayerElement.h"
#include "geometry/YMoxMaterial.h"
#include "geometry/YMoxMesh.h"
#include "geometry/YMoxNurb.h"
#include "geometry/YMoxPatch.h"
#include "geometry/YMoxPose.h"
#include "geometry/YMoxShape.h"
#include "geometry/YMoxTexture.h"
#include "geometry/YMoxVideo.h"
#include "kernel/YMatrix.h"
#include "scene/YMoxObjectManager.h"
#include "scene/YMoxScene.h"
#include "scene/YMoxSceneInfo.h"
#include "scene/YMoxSceneRegistry.h"
#include "scene/YMoxTakeNode.h"
#include "scene/YTakeInfo.h"
#include "scene/attributes/YMoxNull.h"
#include "scene/node/YMoxNode.h"
#include "samples/SceneCompare.h"

namespace {

constexpr int64_t kSecond = YTime::kTicksPerSecond;

// One scene with something of every kind the helper compares, built the
// same way each time.
struct Built {
    // Creates all the objects the pointers below refer to. It is held by the struct, so those
    // pointers are good for as long as the Built object lives.
    std::unique_ptr<YMoxObjectManager> manager = std::make_unique<YMoxObjectManager>();
    // The pointers are kept so that a test can change one exact object after the build without
    // searching for it.
    YMoxScene* scene = nullptr;
    YMoxNode* hips = nullptr;
    YMoxNode* knee = nullptr;
    YMoxNode* cap = nullptr;
    YMoxNode* sheet = nullptr;
    YMoxMesh* mesh = nullptr;
    YMoxLayer* layer = nullptr;
    YMoxNurb* nurb = nullptr;
    YMoxShape* shape = nullptr;
    YMoxCluster* cluster = nullptr;
    YMoxMaterial* material = nullptr;
    YMoxTexture* texture = nullptr;
    YMoxVideo* video = nullptr;
    YMoxVideo* loose = nullptr;
    YMoxPose* pose = nullptr;
    YMoxCharacter* character = nullptr;
    YMoxThumbnail* thumbnail = nullptr;

    // Creates a node and hangs it under the parent. A failed check is recorded but does not stop
    // the build, so the node is returned either way.
    YMoxNode* Node(const char* name, YMoxNode* parent)
    {
        YMoxNode* node = manager->CreateNode(name);
        EXPECT_TRUE(parent->AddChild(node));
        return node;
    }

    // Finds a curve by its path below the take's curve node, such as "T/X" for translation in x.
    // It makes the named take the object's current one and leaves it so. A wrong path records a
    // failure and returns null, which the callers that fill curves test for.
    YFCurve* Curve(YMoxTakeNodeContainer* object, const char* take, const char* path)
    {
        EXPECT_TRUE(object->SetCurrentTakeNodeByName(take));
        YFCurveNode* node = object->GetCurrentTakeNode()->GetCurveNode()->Find(path);
        EXPECT_NE(node, nullptr) << path;
        return node ? node->GetFCurve() : nullptr;
    }

    // The order of the steps matters: nodes come first, then the mesh and the material, texture
    // and video, because the layer, the cluster, the takes and the character built afterwards
    // refer to them.
    Built()
    {
        scene = manager->CreateScene();
        YMoxNode* root = scene->GetRootNode();
        hips = Node("Hips", root);
        knee = Node("Knee", hips);
        sheet = Node("Sheet", root);
        cap = Node("Cap", root);
        hips->SetLclTranslation(YVector4(1, 2, 3));

        mesh = static_cast<YMoxMesh*>(manager->CreateMesh());
        knee->SetNodeAttribute(mesh);
        EXPECT_TRUE(mesh->InitControlPoints(4));
        for (int i = 0; i < 4; ++i)
            mesh->GetControlPoints()[i] = YVector4(i, i * 2, 0, 1);
        // Two triangles over the four points, 0-1-2 and 1-2-3. They make two polygons and six
        // polygon vertices, the counts the layer elements have to match.
        for (int first : {0, 1}) {
            mesh->BeginPolygon();
            for (int k = 0; k < 3; ++k)
                mesh->AddPolygon(first + k);
            mesh->EndPolygon();
        }
        material = manager->CreateMaterial("Red");
        texture = manager->CreateTexture("Wood");
        video = manager->CreateVideo("Grain");
        EXPECT_TRUE(video->SetFileName("grain.png"));
        // Connects the video as the texture's clip; the comparison reaches this one through its
        // texture, unlike the loose video added later.
        EXPECT_TRUE(texture->GetProperties()->ConnectSrc(video->GetProperties()));
        EXPECT_TRUE(scene->GetSceneRegistry()->AddMaterial(material));
        EXPECT_TRUE(scene->GetSceneRegistry()->AddTexture(texture));
        AddLayer();
        AddDeformersAndSurfaces();
        AddTakes();
        AddPoseCharacterAndInformation();
    }

    void AddLayer()
    {
        // CreateLayer returns an index, which GetLayer turns into the layer. Reported differences
        // call it "layer 1".
        layer = mesh->GetLayer(mesh->CreateLayer());
        auto* normals = layer->SetNormals(std::make_unique<YMoxLayerElementNormal>());
        // One normal per polygon, so two for the two triangles.
        normals->SetMappingMode(YMoxLayerElement::eByPolygon);
        normals->AddDirect(YVector4(0, 0, 1));
        normals->AddDirect(YVector4(0, 1, 0));
        auto* uvs = layer->SetUVs(std::make_unique<YMoxLayerElementUV>());
        uvs->SetMappingMode(YMoxLayerElement::eByPolygonVertex);
        // Two coordinates are stored and the six polygon vertices choose between them by index.
        // This gives the tests an index array as well as a direct array to change.
        uvs->SetReferenceMode(YMoxLayerElement::eIndexToDirect);
        uvs->AddDirect(YVector2(0, 0));
        uvs->AddDirect(YVector2(1, 0.5));
        for (int i : {0, 1, 1, 0, 1, 1})
            uvs->AddIndex(i);
        auto* materials = layer->SetMaterials(std::make_unique<YMoxLayerElementMaterial>());
        materials->SetMappingMode(YMoxLayerElement::eAllSame);
        // Holds a reference to the material object, not numbers, so the comparison has to follow
        // it.
        materials->AddDirect(material);
        auto* textures = layer->SetTextures(std::make_unique<YMoxLayerElementTexture>());
        textures->SetMappingMode(YMoxLayerElement::eAllSame);
        textures->AddDirect(texture);
        auto* colors = layer->SetVertexColors(std::make_unique<YMoxLayerElementVertexColor>());
        colors->SetMappingMode(YMoxLayerElement::eAllSame);
        colors->AddDirect(YMoxColor(0.25, 0.5, 0.75, 1.0));

    }

    void AddDeformersAndSurfaces()
    {
        shape = manager->CreateShape();
        // As many points as the mesh has; only point 2 is set, which later makes its differences
        // easy to count.
        EXPECT_TRUE(shape->InitControlPoints(4));
        shape->GetControlPoints()[2] = YVector4(5, 5, 5, 1);
        EXPECT_GE(mesh->AddShape(shape, "Smile"), 0);
        cluster = manager->CreateCluster();
        // Points 1 and 2 follow the hips, with the weights 0.5 and 1.0.
        cluster->SetLink(hips);
        cluster->AddControlPointIndex(1, 0.5);
        cluster->AddControlPointIndex(2, 1.0);
        // Both matrices are away from identity and differ from each other, so mixing them up would
        // show.
        cluster->SetTransformMatrix(YMoxXMatrix(YVector4(1, 0, 0), YVector4(0, 0, 90), YVector4(1, 1, 1)));
        cluster->SetTransformLinkMatrix(YMoxXMatrix(YVector4(10, 0, 0), YVector4(), YVector4(1, 1, 1)));
        EXPECT_GE(mesh->AddCluster(cluster), 0);

        nurb = static_cast<YMoxNurb*>(manager->CreateNurb());
        sheet->SetNodeAttribute(nurb);
        // 2 by 3 points make six. Their w is 1 and acts as a weight, unlike the w of a mesh point.
        EXPECT_TRUE(nurb->InitControlPoints(2, YMoxNurb::eOpen, 3, YMoxNurb::eOpen));
        for (int i = 0; i < nurb->GetControlPointsCount(); ++i)
            nurb->GetControlPoints()[i] = YVector4(i, 0, i, 1);
        // No pointer is kept: the patch is only there so that the cap has an attribute, which one
        // test takes away.
        auto* patch = static_cast<YMoxPatch*>(manager->CreatePatch());
        cap->SetNodeAttribute(patch);
        EXPECT_TRUE(patch->InitControlPoints(1, 0, 1, 0));

    }

    void AddTakes()
    {
        EXPECT_TRUE(scene->CreateTake("Walk"));
        YFCurve* x = Curve(hips, "Walk", "T/X");
        if (x) {
            // KeyInsert returns the index of the new key, which KeySetValue needs. The value runs
            // from 1 at 0 s to 4 at 2 s, so halfway, at 1 s, it is 2.5, the number the test of the
            // curve's shape expects.
            x->KeySetValue(x->KeyInsert(YTime(0)), 1.0f);
            x->KeySetValue(x->KeyInsert(YTime(2 * kSecond)), 4.0f);
        }
        // A longer curve: a change of one key's slope shows only between
        // that key and the next.
        if (YFCurve* y = Curve(knee, "Walk", "T/Y"))
            for (int k = 0; k < 60; ++k)
                y->KeySetValue(y->KeyInsert(YTime(k * kSecond / 10)), static_cast<float>(k % 7));
        // Connected to no texture, so it can be found only through the scene's registry; that is
        // why it has to be added there.
        loose = manager->CreateVideo("Loose");
        EXPECT_TRUE(loose->SetFileName("loose.avi"));
        EXPECT_TRUE(scene->GetSceneRegistry()->AddVideo(loose));
        // The take named here has to exist already; it was created at the top of this method.
        YTakeInfo info;
        info.mName = "Walk";
        info.mComments = "slow";
        info.mLocalTimeStop = YTime(2 * kSecond);
        info.mReferenceTimeStop = YTime(2 * kSecond);
        EXPECT_TRUE(scene->SetTakeInfo(info));

    }

    void AddPoseCharacterAndInformation()
    {
        pose = manager->CreatePose("Bind", YMoxPose::eBindPose);
        // The entry refers to its node by name, with the "Model::" prefix the reports use, and not
        // by pointer.
        pose->Add("Model::Hips", YXMatrix(YVector4(1, 2, 3), YVector4(), YVector4(1, 1, 1)), false);
        EXPECT_TRUE(scene->AddPose(pose));

        // CreateCharacter returns an index, which is then used to fetch the character.
        character = scene->GetCharacter(scene->CreateCharacter("Body"));
        YMoxCharacterLink link;
        link.node = hips;
        link.translationOffset = YVector4(0, 1, 0, 1);
        // Link 1 and, below, parameter 1 are the numbers the tests look for in the reported lines.
        EXPECT_TRUE(character->SetCharacterLink(1, link, false));
        character->GetParameters()->SetParameterValue(1, 1.0);

        YMoxSceneInfo* sceneInfo = manager->CreateSceneInfo();
        sceneInfo->mTitle = "Walker";
        sceneInfo->mAuthor = "Tests";
        thumbnail = manager->CreateThumbnail();
        thumbnail->SetDataFormat(0);
        thumbnail->SetSize(64);
        // The byte count depends on the format and size set just before, so those calls have to
        // come first. All bytes are 7, so a single other value is a difference.
        std::vector<uint8_t> pixels(static_cast<size_t>(thumbnail->GetSizeInBytes()), 7);
        EXPECT_TRUE(thumbnail->SetThumbnailImage(pixels.data()));
        sceneInfo->SetSceneThumbnail(thumbnail);
        scene->SetSceneInfo(sceneInfo);
    }
};

TEST(MoxSceneCompare, ASceneEqualsOneBuiltTheSameWay)
{
    Built a, b;
    const std::vector<std::string> differences = moxsamples::CompareScenes(*a.scene, *b.scene);
    EXPECT_TRUE(differences.empty()) << moxsamples::JoinDifferences(differences);
    // Comparing a scene with itself must work too, with both arguments naming the same objects.
    const std::vector<std::string> self = moxsamples::CompareScenes(*a.scene, *a.scene);
    EXPECT_TRUE(self.empty()) << moxsamples::JoinDifferences(self);
}

TEST(MoxSceneCompare, EachKindOfChangeIsReportedWhereItIs)
{
    // One row per kind of change: a label for the failure message, the change made to the second
    // scene, and the pieces of text its report must contain.
    struct Case {
        const char* what;
        std::function<void(Built&)> change;
        std::vector<const char*> reported; // every piece appears in one line
    } cases[] = {
        {"node name", [](Built& s) { s.knee->SetName("Model::Shin"); }, {"Hips", "child \"Model::Knee\" missing"}},
        {"hierarchy",
         [](Built& s) {
             // Moves the cap from the root to the hips; the root is then short of one child.
             s.scene->GetRootNode()->RemoveChild(s.cap);
             EXPECT_TRUE(s.hips->AddChild(s.cap));
         },
         {"child \"Model::Cap\" missing"}},
        {"child order",
         [](Built& s) {
             // Removing and adding again puts the hips last: Hips, Sheet, Cap becomes Sheet, Cap,
             // Hips. The set of children stays the same, so only their order can be reported.
             s.scene->GetRootNode()->RemoveChild(s.hips);
             EXPECT_TRUE(s.scene->GetRootNode()->AddChild(s.hips));
         },
         {"child order differs"}},
        {"attribute",
         [](Built& s) { s.cap->SetNodeAttribute(nullptr); },
         {"Model::Cap", "attribute present on one side only"}},
        {"property value",
         [](Built& s) { s.hips->SetLclTranslation(YVector4(1, 2, 3.5)); },
         {"Model::Hips", "\"Lcl Translation\"", "3.5"}},
        {"curve key",
         [](Built& s) { s.Curve(s.hips, "Walk", "T/X")->KeySetValue(1, 5.0f); },
         {"Model::Hips take/Walk/Transform/T/X", "key 1 value 4 != 5"}},
        {"curve shape",
         [](Built& s) { s.Curve(s.hips, "Walk", "T/X")->KeySetInterpolation(0, YFCurveKey::eInterpolationConstant); },
         {"Model::Hips take/Walk/Transform/T/X", "value at 1 s 2.5 != "}},
        {"one slope of a long curve",
         [](Built& s) {
             YFCurve* y = s.Curve(s.knee, "Walk", "T/Y");
             // User mode comes first, so that the slope written next counts. Key 50 stands at 5 s;
             // its time and value stay as they are, and the change is expected to show in a sample
             // just before it, from 4.9 s on.
             y->KeySetTangentMode(50, YFCurveKey::eTangentUser);
             y->KeySetDataFloat(50, 0, 40.0f);
         },
         {"Model::Knee take/Walk/Transform/T/Y", "value at 4.9"}},
        {"a second child of one name",
         [](Built& s) { s.Node("Cap", s.scene->GetRootNode()); },
         {"child \"Model::Cap#2\" not expected"}},
        {"take offset",
         [](Built& s) {
             // Works on a copy and stores it back, so all fields but the offset keep their values.
             YTakeInfo info = *s.scene->GetTakeInfo("Walk");
             info.mImportOffset = YTime(kSecond);
             EXPECT_TRUE(s.scene->SetTakeInfo(info));
         },
         {"take information/Walk", "offset"}},
        {"clip of no texture",
         [](Built& s) { EXPECT_TRUE(s.loose->SetFileName("other.avi")); },
         {"clips/Video::Loose", "file name"}},
        {"take span",
         [](Built& s) {
             YTakeInfo info = *s.scene->GetTakeInfo("Walk");
             info.mLocalTimeStop = YTime(3 * kSecond);
             EXPECT_TRUE(s.scene->SetTakeInfo(info));
         },
         {"take information/Walk", "local stop"}},
        {"mesh point", [](Built& s) { s.mesh->GetControlPoints()[3].z = 1; }, {"Model::Knee", "control point 3"}},
        {"polygon", [](Built& s) { s.mesh->BeginPolygon(); s.mesh->AddPolygon(0); }, {"polygon count 2 != 3"}},
        {"element mapping",
         [](Built& s) { s.layer->GetNormals()->SetMappingMode(YMoxLayerElement::eByVertice); },
         {"layer 1 normals", "mapping"}},
        {"element index",
         [](Built& s) { EXPECT_TRUE(s.layer->GetUVs()->SetIndexAt(2, 0)); },
         {"layer 1 uvs", "index[2]"}},
        {"element direct",
         [](Built& s) { EXPECT_TRUE(s.layer->GetUVs()->SetDirectAt(1, YVector2(1, 0.25))); },
         {"layer 1 uvs", "direct[1].v"}},
        {"element object",
         [](Built& s) { s.layer->GetMaterials()->AddDirect(s.material); },
         {"layer 1 materials", "direct count 1 != 2"}},
        {"nurb weight", [](Built& s) { s.nurb->GetControlPoints()[4].w = 0.5; }, {"Model::Sheet", "control point 4[3]"}},
        {"shape", [](Built& s) { s.shape->GetControlPoints()[2].x = 6; }, {"shape 0", "control point 2[0]"}},
        {"material",
         [](Built& s) { s.material->SetDefaultDiffuse(0.5, 0, 0); },
         {"materials/Material::Red", "Diffuse"}},
        {"shading model",
         [](Built& s) { s.material->SetShadingModel("lambert"); },
         {"materials/Material::Red", "shading model \"phong\" != \"lambert\""}},
        {"clip",
         [](Built& s) { EXPECT_TRUE(s.video->SetFileName("other.png")); },
         {"textures/Texture::Wood clip", "file name"}},
        {"cluster link matrix",
         [](Built& s) {
             // Moves the translation in x from 10 to 11. The report names it (3,0), because the
             // matrix keeps its translation in the last row.
             s.cluster->SetTransformLinkMatrix(YMoxXMatrix(YVector4(11, 0, 0), YVector4(), YVector4(1, 1, 1)));
         },
         {"cluster 0", "transform link(3,0)"}},
        {"cluster weight", [](Built& s) { s.cluster->AddControlPointIndex(3, 0.25); }, {"cluster 0", "index count"}},
        {"pose",
         [](Built& s) {
             // Removes the entry and adds a changed one in its place. It has to become entry 0
             // again, or the two poses would differ in more than the matrix.
             s.pose->Remove(0);
             EXPECT_EQ(s.pose->Add("Model::Hips", YXMatrix(YVector4(1, 2, 4), YVector4(), YVector4(1, 1, 1)), false),
                       0);
         },
         {"poses/Pose::Bind entry 0", "matrix"}},
        {"character link",
         [](Built& s) {
             // Starts from the existing record, so the linked node and the translation offset stay
             // equal and only the rotation offset differs.
             YMoxCharacterLink link = *s.character->GetLinkRecord(1);
             link.rotationOffset = YVector4(0, 0, 45, 1);
             EXPECT_TRUE(s.character->SetCharacterLink(1, link, false));
         },
         {"link 1", "rotation offset[2]"}},
        {"character parameter",
         [](Built& s) { s.character->GetParameters()->SetParameterValue(1, 0.0); },
         {"parameter 1", "value"}},
        {"scene information", [](Built& s) { s.scene->GetSceneInfo()->mTitle = "Runner"; }, {"title", "Runner"}},
        {"thumbnail",
         [](Built& s) { s.thumbnail->GetThumbnailImage()[100] = 8; },
         {"scene information", "thumbnail pixels differ"}},
    };
    for (const Case& c : cases) {
        // A new pair for each case, so the changes of earlier rows do not pile up.
        Built a, b;
        c.change(b);
        const std::vector<std::string> differences = moxsamples::CompareScenes(*a.scene, *b.scene);
        // The pieces have to appear together in one line; spread over several lines they do not
        // count. Other lines are allowed, since one change can have more than one effect.
        bool found = false;
        for (const std::string& line : differences) {
            bool all = true;
            for (const char* piece : c.reported)
                all = all && line.find(piece) != std::string::npos;
            found = found || all;
        }
        EXPECT_TRUE(found) << c.what << ":\n" << moxsamples::JoinDifferences(differences);
    }
}

TEST(MoxSceneCompare, PointsCountWhereThePivotPlacesThemAndTheirWOnlyAsANurbsWeight)
{
    // A pivot moving x by 1 and doubling y, and the mesh's and its shape's
    // points moved back so that it places them where they were.
    YMoxXMatrix pivot;
    // Element 5 of the 16 is row 1, column 1, the scale in y; element 12 is row 3, column 0, the
    // translation in x.
    pivot.SetIdentity();
    pivot.Buffer()[5] = 2.0;
    pivot.Buffer()[12] = 1.0;
    // The inverse of that pivot, with w left alone: point 3 at (3, 6, 0) becomes (2, 3, 0), which
    // the pivot places at (3, 6, 0) again.
    const auto unplace = [](YMoxGeometryBase& geometry) {
        for (int i = 0; i < geometry.GetControlPointsCount(); ++i) {
            YVector4& p = geometry.GetControlPoints()[i];
            p = YVector4(p.x - 1, p.y / 2, p.z, p.w);
        }
    };
    // Stricter than the table of the test before: here the whole list must match, so an empty one
    // means that the scenes count as equal.
    struct Case {
        const char* what;
        std::function<void(Built&)> change;
        std::vector<std::string> reported;
    } cases[] = {
        {"points placed alike by another pivot",
         [&](Built& s) {
             s.mesh->SetPivot(pivot);
             unplace(*s.mesh);
             // The mesh's pivot places the shape's points too, so they have to be moved back along
             // with the mesh.
             unplace(*s.shape);
         },
         {}},
        {"a shape placed elsewhere by the pivot",
         [&](Built& s) {
             s.mesh->SetPivot(pivot);
             unplace(*s.mesh);
             unplace(*s.shape);
             // Moving back had turned this point's y from 5 into 2.5. Set to 5, it is placed at
             // 10, which gives the "5 != 10" expected below.
             s.shape->GetControlPoints()[2].y = 5;
         },
         {"Model::Hips/Model::Knee shape 0: control point 2[1] 5 != 10"}},
        {"a mesh point's w", [](Built& s) { s.mesh->GetControlPoints()[1].w = 0; }, {}},
        {"a shape point's w", [](Built& s) { s.shape->GetControlPoints()[2].w = 0; }, {}},
        {"a shading model's case", [](Built& s) { s.material->SetShadingModel("PHONG"); }, {}},
        {"a nurb's weight",
         [](Built& s) { s.nurb->GetControlPoints()[1].w = 2; },
         {"Model::Sheet: control point 1[3] 1 != 2"}},
    };
    for (const Case& c : cases) {
        Built a, b;
        c.change(b);
        EXPECT_EQ(moxsamples::CompareScenes(*a.scene, *b.scene), c.reported) << c.what;
    }
    // A pivot alone moves every point.
    Built a, b;
    // The points stay as they were, so each one is now placed elsewhere.
    b.mesh->SetPivot(pivot);
    const std::vector<std::string> differences = moxsamples::CompareScenes(*a.scene, *b.scene);
    EXPECT_EQ(differences.front(), "Model::Hips/Model::Knee: control point 0[0] 0 != 1");
    // The shift in x changes all four mesh points and all four shape points, 8 lines. Doubling y
    // shows only where y is not 0: mesh points 1 to 3 and shape point 2, 4 more. Together that
    // makes 12.
    EXPECT_EQ(differences.size(), 12u) << moxsamples::JoinDifferences(differences);
}

TEST(MoxSceneCompare, NormalsCountTurnedByThePivotsRotationAlone)
{
    // A pivot turning a quarter about z (and scaling and moving, which a
    // normal ignores): normals turned back the other way compare equal,
    // unturned ones do not.
    const YMoxXMatrix pivot(YVector4(5, 0, 0), YVector4(0, 0, 90), YVector4(2, 2, 2));
    // Sets the pivot and moves the mesh points back through its inverse. The pivot takes (x, y) to
    // (5 - 2y, 2x), so the point stored for (3, 6, 0) is (3, 1, 0), placed at (3, 6, 0) again. The
    // right side is built in full before it is assigned, so it still reads the old coordinates.
    const auto placeAlike = [&](Built& s) {
        s.mesh->SetPivot(pivot);
        for (int i = 0; i < s.mesh->GetControlPointsCount(); ++i) {
            YVector4& p = s.mesh->GetControlPoints()[i];
            p = YVector4(p.y / 2, (5 - p.x) / 2, p.z / 2, p.w);
        }
    };
    Built a, b;
    placeAlike(b);
    auto& normals = b.layer->GetNormals()->GetDirectArray();
    // Collects the normals turned by -90 degrees about z: (0, 1, 0) becomes (1, 0, 0), which the
    // pivot turns back to (0, 1, 0). They are gathered apart because the loop is still reading the
    // array they will replace.
    std::vector<YVector4> turnedBack;
    for (const YVector4& n : normals)
        turnedBack.emplace_back(n.y, -n.x, n.z, n.w);
    ASSERT_TRUE(b.layer->GetNormals()->SetDirectArray(turnedBack.data(), static_cast<int>(turnedBack.size())));
    const std::vector<std::string> equal = moxsamples::CompareScenes(*a.scene, *b.scene);
    // Only lines about normals matter. The shape's points were not moved back, so the list as a
    // whole need not be empty.
    for (const std::string& line : equal)
        EXPECT_EQ(line.find("normals"), std::string::npos) << line;

    Built c, d;
    placeAlike(d);
    const std::vector<std::string> unturned = moxsamples::CompareScenes(*c.scene, *d.scene);
    // The second normal, (0, 1, 0), is turned to (-1, 0, 0) by the pivot, so its first component
    // reads 0 on one side and -1 on the other.
    EXPECT_NE(std::find(unturned.begin(), unturned.end(), "Model::Hips/Model::Knee layer 1 normals: direct[1][0] 0 != -1"),
              unturned.end())
        << moxsamples::JoinDifferences(unturned);
}

TEST(MoxSceneCompare, ListsStopAtTheLimit)
{
    Built a, b;
    // All three coordinates of the four points change, which would give 12 lines and so goes well
    // past the limit of 3.
    for (int i = 0; i < 4; ++i)
        b.mesh->GetControlPoints()[i] = YVector4(9, 9, 9, 9);
    moxsamples::SceneCompareSettings settings;
    settings.maxDifferences = 3;
    EXPECT_EQ(moxsamples::CompareScenes(*a.scene, *b.scene, settings).size(), 3u);
}

TEST(MoxSceneCompare, ANullOfTheDefaultSizeStandsForNoAttributeOnlyWhenAsked)
{
    // One node without attribute, the same node with a null of the given
    // size (0: none) on the other side.
    const auto differences = [](double size, bool nullStands) {
        YMoxObjectManager bareManager, nullManager;
        YMoxScene* bare = bareManager.CreateScene();
        YMoxScene* withNull = nullManager.CreateScene();
        EXPECT_TRUE(bare->GetRootNode()->AddChild(bareManager.CreateNode("Spot")));
        YMoxNode* node = nullManager.CreateNode("Spot");
        EXPECT_TRUE(withNull->GetRootNode()->AddChild(node));
        if (size > 0) {
            YMoxNull* null = nullManager.CreateNull();
            null->SetSize(size);
            // The node had no attribute before, so nothing is handed back as the replaced one.
            EXPECT_EQ(node->SetNodeAttribute(null), nullptr);
        }
        moxsamples::SceneCompareSettings settings;
        settings.nullStandsForNoAttribute = nullStands;
        return moxsamples::CompareScenes(*bare, *withNull, settings).size() +
               moxsamples::CompareScenes(*withNull, *bare, settings).size();
    };
    // One difference in each direction makes 2: without the setting, a null and no attribute are
    // not the same.
    EXPECT_EQ(differences(YMoxNull::kDefaultSize, false), 2u);
    EXPECT_EQ(differences(YMoxNull::kDefaultSize, true), 0u);
    // The setting covers the default size only; a null of size 5 carries information that a
    // missing attribute would lose.
    EXPECT_EQ(differences(5.0, true), 2u);
    // Without a null on either side the setting has nothing to excuse and must not invent a
    // difference.
    EXPECT_EQ(differences(0.0, true), 0u);
}

} // namespace
