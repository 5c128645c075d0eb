// The version-6000 writer over holders whose borrowed object the manager
// destroyed: each holder (a mesh layer's material and texture, the scene's
// poses and scene information, the thumbnails of a scene and a take
// information) answers null once its object is gone, and the file written
// afterwards leaves the object out and reads back whole with the field
// file's own reader. Run under the address sanitizer, any read of the
// freed object fails the test.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fileio/native/YMoxWriterMox6.h"
#include "geometry/YMoxMaterial.h"
#include "geometry/YMoxMesh.h"
#include "geometry/YMoxPose.h"
#include "geometry/YMoxTexture.h"
#include "scene/YMoxObjectManager.h"
#include "scene/YMoxScene.h"
#include "scene/YMoxSceneInfo.h"
#include "scene/YTakeInfo.h"
#include "scene/node/YMoxNode.h"
#include "support/FieldTree.h"
#include "support/WriterSceneTest.h"

namespace {

using moxtest::FieldNode;

// Each test follows the same path: create an object through the manager, hand it to a holder,
// destroy it through the manager, check what the holder now answers, then write the scene and
// search the file that was read back. The order matters, because the destroy has to come after the
// attach and before the write for the writer to meet an emptied holder. The helpers build the
// holders and flatten the parsed field tree into names and counts. An object can leave traces in
// the object list, the definitions, the connections and the summary, so the tests look in those of
// these places that suit its kind.
class YMoxWriterMox6GoneObjectsTest : public moxtest::WriterSceneTest {
public:
    // Set in the constructor so that it holds for every test here; a test whose scene cannot come
    // back equal opts out with SkipRoundTrip.
    YMoxWriterMox6GoneObjectsTest() { RoundTripAtEnd(); }

    // A triangle mesh on a node under the root.
    YMoxMesh* Mesh()
    {
        auto* mesh = static_cast<YMoxMesh*>(manager->CreateMesh());
        const YVector4 points[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
        EXPECT_TRUE(mesh->SetControlPoints(points, 3));
        mesh->BeginPolygon();
        for (int index : {0, 1, 2})
            mesh->AddPolygon(index);
        mesh->EndPolygon();
        // The mesh has to hang on a node under the root to be part of the scene that is written.
        // This node also adds one to the number of "Model" objects in the file.
        YMoxNode* node = manager->CreateNode("Holder");
        EXPECT_TRUE(scene->GetRootNode()->AddChild(node));
        EXPECT_EQ(node->SetNodeAttribute(mesh), nullptr);
        return mesh;
    }

    // The thumbnail is returned unattached: the caller gives it to a holder and later destroys it.
    YMoxThumbnail* Thumbnail()
    {
        YMoxThumbnail* thumbnail = manager->CreateThumbnail();
        thumbnail->SetSize(YMoxThumbnail::kSmallSize);
        return thumbnail;
    }

    // Writes the scene (binary) and reads the document and the summary back.
    void WriteAndRead(FieldNode& doc, FieldNode& summary)
    {
        YMoxWriterMox6 writer(manager.get(), nullptr);
        const std::string path = NextFile();
        // A failed ASSERT leaves only the function it stands in and needs a void return type, so
        // the results go out through the reference parameters.
        ASSERT_TRUE(writer.Open(path.c_str()));
        EXPECT_TRUE(writer.Write(scene, options.get()));
        // An error ID of -1 means that no error was reported.
        EXPECT_EQ(writer.GetLastErrorID(), -1) << writer.GetLastErrorString();
        // The file is read back only once Close has succeeded.
        ASSERT_TRUE(writer.Close());
        ASSERT_TRUE(moxtest::ReadFieldFile(path, &doc, &summary));
    }

    // The names of the objects of a kind in "Objects".
    static std::vector<std::string> ObjectNames(const FieldNode& doc, const char* kind)
    {
        std::vector<std::string> names;
        // The first value of an object's record is its name with the kind in front, such as
        // "Pose::Kept".
        for (const FieldNode* object : doc.Get("Objects").All(kind))
            names.push_back(object->S(0));
        return names;
    }

    // The "Count" of the kind's "ObjectType" in "Definitions"; -1 without one.
    static int64_t DefinedCount(const FieldNode& doc, const char* kind)
    {
        for (const FieldNode* type : doc.Get("Definitions").All("ObjectType"))
            if (type->S(0) == kind)
                return type->Get("Count").I();
        // -1 keeps a kind that has no entry at all apart from one listed with a count of 0.
        return -1;
    }

    // Every text value of the "Connections" block's records.
    static std::vector<std::string> ConnectedNames(const FieldNode& doc)
    {
        std::vector<std::string> names;
        // Records of every type are taken, and all their values, so a name is found whichever end
        // of a connection it stands at.
        for (const FieldNode& connection : doc.Get("Connections").children)
            names.insert(names.end(), connection.values.begin(), connection.values.end());
        return names;
    }

    static bool Contains(const std::vector<std::string>& names, const std::string& name)
    {
        return std::find(names.begin(), names.end(), name) != names.end();
    }
};

TEST_F(YMoxWriterMox6GoneObjectsTest, ALayerMaterialDestroyedIsLeftOut)
{
    SkipRoundTrip("the layer's element holds only the destroyed material, which the file leaves out");
    YMoxMesh* mesh = Mesh();
    YMoxMaterial* skin = manager->CreateMaterial("Skin");
    ASSERT_EQ(mesh->AddMaterial(skin, 0), 0);
    ASSERT_TRUE(manager->DestroyMaterial(skin));
    // The slot outlives its material: the count stays 1 while the entry answers null, so code
    // walking the layer must expect null below the count.
    EXPECT_EQ(mesh->GetMaterialCount(0), 1);
    EXPECT_EQ(mesh->GetMaterial(0, 0), nullptr);

    FieldNode doc, summary;
    WriteAndRead(doc, summary);
    EXPECT_TRUE(ObjectNames(doc, "Material").empty());
    // The kind must lose its whole definition entry, not just drop to a count of 0.
    EXPECT_EQ(DefinedCount(doc, "Material"), -1);
    EXPECT_FALSE(Contains(ConnectedNames(doc), "Material::Skin"));
    EXPECT_EQ(ObjectNames(doc, "Model").size(), 9u); // 7 producer cameras, the switcher, the holder
}

TEST_F(YMoxWriterMox6GoneObjectsTest, ALayerTextureDestroyedIsLeftOut)
{
    SkipRoundTrip("the layer's element holds only the destroyed texture, which the file leaves out");
    YMoxMesh* mesh = Mesh();
    YMoxTexture* grain = manager->CreateTexture("Grain");
    ASSERT_EQ(mesh->AddTexture(grain, 0), 0);
    ASSERT_TRUE(manager->DestroyTexture(grain));
    EXPECT_EQ(mesh->GetTexture(0, 0), nullptr);

    FieldNode doc, summary;
    WriteAndRead(doc, summary);
    EXPECT_TRUE(ObjectNames(doc, "Texture").empty());
    EXPECT_EQ(DefinedCount(doc, "Texture"), -1);
    EXPECT_FALSE(Contains(ConnectedNames(doc), "Texture::Grain"));
}

TEST_F(YMoxWriterMox6GoneObjectsTest, AScenePoseDestroyedIsLeftOutAndUncounted)
{
    YMoxPose* kept = manager->CreatePose("Kept", YMoxPose::eBindPose);
    YMoxPose* gone = manager->CreatePose("Gone", YMoxPose::eBindPose);
    // The doomed pose is added first, so that its loss would show if later poses moved up: index 0
    // turns null, "Kept" stays at index 1, and the live count is 1 for two slots.
    ASSERT_TRUE(scene->AddPose(gone));
    ASSERT_TRUE(scene->AddPose(kept));
    ASSERT_TRUE(manager->DestroyPose(gone));
    EXPECT_EQ(scene->GetPose(0), nullptr);
    EXPECT_EQ(scene->GetPose(1), kept);
    EXPECT_EQ(scene->GetLivePoseCount(), 1);

    FieldNode doc, summary;
    WriteAndRead(doc, summary);
    EXPECT_EQ(ObjectNames(doc, "Pose"), std::vector<std::string>{"Pose::Kept"});
    EXPECT_EQ(DefinedCount(doc, "Pose"), 1);
}

TEST_F(YMoxWriterMox6GoneObjectsTest, TheSceneInformationDestroyedIsLeftOut)
{
    YMoxSceneInfo* info = manager->CreateSceneInfo();
    info->mTitle = "Gone";
    scene->SetSceneInfo(info);
    ASSERT_TRUE(manager->DestroySceneInfo(info));
    EXPECT_EQ(scene->GetSceneInfo(), nullptr);

    FieldNode doc, summary;
    WriteAndRead(doc, summary);
    EXPECT_TRUE(ObjectNames(doc, "SceneInfo").empty());
    EXPECT_EQ(DefinedCount(doc, "SceneInfo"), -1);
    // The scene information is looked for in the summary as well as among the objects, and has to
    // be absent from both.
    EXPECT_EQ(summary.At("Summary/SceneInfo"), nullptr);
}

TEST_F(YMoxWriterMox6GoneObjectsTest, TheSceneThumbnailDestroyedIsLeftOut)
{
    YMoxSceneInfo* info = manager->CreateSceneInfo();
    info->mTitle = "Kept";
    YMoxThumbnail* thumbnail = Thumbnail();
    info->SetSceneThumbnail(thumbnail);
    scene->SetSceneInfo(info);
    ASSERT_TRUE(manager->DestroyThumbnail(thumbnail));
    EXPECT_EQ(info->GetSceneThumbnail(), nullptr);

    FieldNode doc, summary;
    WriteAndRead(doc, summary);
    const FieldNode* written = summary.At("Summary/SceneInfo");
    ASSERT_NE(written, nullptr);
    EXPECT_EQ(written->Find("Thumbnail"), nullptr);
    // The title shows that only the thumbnail was dropped and the information around it was still
    // written.
    EXPECT_EQ(written->Get("MetaData/Title").S(), "Kept");
}

TEST_F(YMoxWriterMox6GoneObjectsTest, ATakeThumbnailDestroyedIsLeftOut)
{
    ASSERT_TRUE(scene->CreateTake("Walk"));
    YMoxThumbnail* thumbnail = Thumbnail();
    YTakeInfo info;
    info.mName = "Walk";
    info.SetTakeThumbnail(thumbnail);
    ASSERT_TRUE(scene->SetTakeInfo(info));
    ASSERT_TRUE(manager->DestroyThumbnail(thumbnail));
    EXPECT_EQ(scene->GetTakeInfo("Walk")->GetTakeThumbnail(), nullptr);
    // The information reached through the scene and the local one were both given the thumbnail,
    // so both must answer null.
    EXPECT_EQ(info.GetTakeThumbnail(), nullptr);

    FieldNode doc, summary;
    WriteAndRead(doc, summary);
    const FieldNode& take = doc.Get("Takes/Take");
    // Checking the name first makes sure that the missing thumbnail is not just the result of a
    // missing take; the summary's own take entry is checked the same way.
    EXPECT_EQ(take.S(), "Walk");
    EXPECT_EQ(take.Find("Thumbnail"), nullptr);
    const FieldNode& summaryTake = summary.Get("Summary/Takes/Take");
    EXPECT_EQ(summaryTake.S(), "Walk");
    EXPECT_EQ(summaryTake.Find("Thumbnail"), nullptr);
}

} // namespace
