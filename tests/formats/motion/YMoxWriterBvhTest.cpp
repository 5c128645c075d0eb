// The BVH writer: the lines of the file class against hand-worked text, a
// small skeleton written whole, the writer's options and its refusals.
#include <string>

#include <gtest/gtest.h>

#include "formats/motion/BvhTestSupport.h"
#include "formats/motion/YBvhFile.h"
#include "formats/motion/YBvhFormat.h"
#include "scene/attributes/YMoxSkeleton.h"
#include "support/FileBytes.h"
#include "support/TempDir.h"

namespace {

// The calls come in the order of the lines they put out, and each passes its own depth, which sets
// the indent: none at depth 0, two blanks at depth 1. Each WriteJoint needs a WriteJointEnd of the
// same depth to balance the braces, while WriteEndSite closes its own.
TEST(BvhFileLines, WriteHandCheckedText)
{
    moxtest::TempDir dir;
    const std::string path = dir.File("lines.bvh");
    {
        YBvhFile file(false);
        // Open and Close return true on failure, hence the false asserted here and below.
        ASSERT_FALSE(file.Open(path.c_str(), "w"));
        // 0.000004, 1e-7 and -0.00001 are all expected as a plain 0, the last without a minus
        // sign, so tiny noise does not reach the text. The fourth component is not written.
        const double root[4] = {0.000004, -2.0, 1e-7, 1.0};
        const double spine[4] = {0.0, 10.5, -0.00001, 1.0};
        const double site[4] = {1.25, 0.0, -3.0, 1.0};
        // The last two flags choose the CHANNELS line. The first of them leaves a joint below the
        // root only its three rotations; the root gets six channels in spite of it. The second
        // puts the rotations in the order Z, X, Y, and false, as for Arm, in the order Z, Y, X.
        file.WriteJoint("Hips", true, root, 0, true, true);
        file.WriteJoint("Spine", false, spine, 1, true, true);
        file.WriteEndSite(site, 2);
        file.WriteJointEnd(1);
        file.WriteJoint("Arm", false, spine, 1, true, false);
        file.WriteJointEnd(1);
        file.WriteJoint("Leg", false, spine, 1, false, true);
        file.WriteJointEnd(1);
        file.WriteJointEnd(0);
        // Two frames are announced but one row follows, with values for three of the four joints:
        // the file class writes what it is given, so making counts and rows agree is up to the
        // caller.
        file.WriteMotionHeader(2, 0.04);
        const double t[4] = {1.0, 2.5, -3.0, 1.0};
        const double r[4] = {10.0, 20.0, 30.0, 0.0};
        file.BeginFrame();
        // The angles go out last component first, so {10, 20, 30} becomes 30 20 10. WriteFrame is
        // told nothing of the channel order, so its caller must have put the angles where the
        // CHANNELS line expects them. The translation comes before them for the root, or where the
        // last flag is false.
        file.WriteFrame(true, t, r, true);
        file.WriteFrame(false, t, r, true);
        file.WriteFrame(false, t, r, false);
        file.EndFrame();
        ASSERT_FALSE(file.Close());
    }
    EXPECT_EQ(moxtest::ReadAll(path), "HIERARCHY\n"
                                      "ROOT Hips\n"
                                      "{\n"
                                      "  OFFSET 0 -2 0\n"
                                      "  CHANNELS 6 Xposition Yposition Zposition Zrotation Xrotation Yrotation\n"
                                      "  JOINT Spine\n"
                                      "  {\n"
                                      "    OFFSET 0 10.5 0\n"
                                      "    CHANNELS 3 Zrotation Xrotation Yrotation\n"
                                      "    End Site\n"
                                      "    {\n"
                                      "      OFFSET 1.25 0 -3\n"
                                      "    }\n"
                                      "  }\n"
                                      "  JOINT Arm\n"
                                      "  {\n"
                                      "    OFFSET 0 10.5 0\n"
                                      "    CHANNELS 3 Zrotation Yrotation Xrotation\n"
                                      "  }\n"
                                      "  JOINT Leg\n"
                                      "  {\n"
                                      "    OFFSET 0 10.5 0\n"
                                      "    CHANNELS 6 Xposition Yposition Zposition Zrotation Xrotation Yrotation\n"
                                      "  }\n"
                                      "}\n"
                                      "MOTION\n"
                                      "Frames:\t2\n"
                                      "Frame Time:\t0.04\n"
                                      "1 2.5 -3 30 20 10 30 20 10 1 2.5 -3 30 20 10 \n");
}

// Hips (selected) > Spine (turned 30 degrees about X) > Head, a leaf with
// no take of its own, which becomes an end site.
class BvhWriterTest : public ::testing::Test {
protected:
    // Hips is selected because the writer finds its root by the selection;
    // RefusesBeforeWritingAnything clears it and gets kNoRoot. Each parent is made before its
    // child, since AddJoint attaches the node at once.
    void SetUp() override
    {
        hips = AddJoint("Hips", scene->GetRootNode(), YVector4(0, 100, 0, 1));
        spine = AddJoint("Spine", hips, YVector4(0, 10, 0, 1));
        head = AddJoint("Head", spine, YVector4(0, 5, 0, 1));
        spine->SetLclRotation(YVector4(30, 0, 0, 0));
        hips->SetSelected(true);
    }
    YMoxNode* AddJoint(const char* name, YMoxNode* parent, const YVector4& t)
    {
        YMoxNode* node = manager.CreateNode(name);
        YMoxSkeleton* skeleton = manager.CreateSkeleton();
        skeleton->SetSkeletonType(eMoxSkeletonLimbNode);
        node->SetNodeAttribute(skeleton);
        EXPECT_TRUE(parent->AddChild(node));
        node->SetLclTranslation(t);
        return node;
    }

    moxtest::TempDir dir;
    YMoxObjectManager manager;
    YMoxScene* scene = manager.CreateScene();
    YMoxNode* hips = nullptr;
    YMoxNode* spine = nullptr;
    YMoxNode* head = nullptr;
};

// Deep joints keep the deepest indent: a long chain writes lines of a
// bounded length, not blanks growing with its depth.
TEST(BvhFileLines, IndentStopsGrowingPastItsBound)
{
    moxtest::TempDir dir;
    const std::string path = dir.File("deep.bvh");
    {
        YBvhFile file(false);
        ASSERT_FALSE(file.Open(path.c_str(), "w"));
        const double offset[4] = {0.0, 1.0, 0.0, 1.0};
        file.WriteJoint("Deep", false, offset, 10000, true, true);
        file.WriteEndSite(offset, 10001);
        file.WriteJointEnd(10000);
        ASSERT_FALSE(file.Close());
    }
    const std::string text = moxtest::ReadAll(path);
    // Two blanks for each level, and one level more than the bound for the lines between a joint's
    // braces. With a bound of 3, say, JOINT would start after 6 blanks and OFFSET after 8.
    const std::string deepest(2 * (bvh::kMaxIndent + 1), ' ');
    // One blank more than the deepest indent must be found nowhere. This is the upper limit; the
    // two searches after it would also match inside a longer run of blanks.
    EXPECT_EQ(text.find(deepest + " "), std::string::npos);
    EXPECT_NE(text.find(deepest + "OFFSET 0 1 0"), std::string::npos) << text.substr(0, 200);
    EXPECT_NE(text.find(std::string(2 * bvh::kMaxIndent, ' ') + "JOINT Deep\n"), std::string::npos);
}

// Neither joint has a curve, so both rows repeat the rest pose. A row holds nine numbers, six for
// Hips and three for Spine, whose angles stand in channel order Z, X, Y: 0 30 -0. Head has no
// numbers, being an end site.
TEST_F(BvhWriterTest, WritesTheSkeletonAndItsRows)
{
    const std::string path = dir.File("small.bvh");
    const auto result = bvhtest::Write(manager, scene, path, 2, [](YStreamOptionsMotion& options) {
        ASSERT_TRUE(options.SetTimeMode(0, 25.0));
    });
    ASSERT_TRUE(result.written) << result.text;
    // Zero angles come out as 0 or -0 by the signs of the zeros of the
    // rotation matrix they are extracted from, negated.
    EXPECT_EQ(moxtest::ReadAll(path), "HIERARCHY\n"
                                      "ROOT Hips\n"
                                      "{\n"
                                      "  OFFSET 0 100 0\n"
                                      "  CHANNELS 6 Xposition Yposition Zposition Zrotation Xrotation Yrotation\n"
                                      "  JOINT Spine\n"
                                      "  {\n"
                                      "    OFFSET 0 10 0\n"
                                      "    CHANNELS 3 Zrotation Xrotation Yrotation\n"
                                      "    End Site\n"
                                      "    {\n"
                                      "      OFFSET 0 5 0\n"
                                      "    }\n"
                                      "  }\n"
                                      "}\n"
                                      "MOTION\n"
                                      "Frames:\t2\n"
                                      "Frame Time:\t0.04\n"
                                      "0 100 0 0 0 -0 0 30 -0 \n"
                                      "0 100 0 0 0 -0 0 30 -0 \n");
}

TEST_F(BvhWriterTest, TranslationOptionGivesEveryJointSixChannels)
{
    const std::string path = dir.File("six.bvh");
    const auto result = bvhtest::Write(manager, scene, path, 1, [](YStreamOptionsMotion& options) {
        static_cast<void>(options.SetOption(YStreamOptionsMotion::eTranslation, 1));
    });
    ASSERT_TRUE(result.written) << result.text;
    const std::string text = moxtest::ReadAll(path);
    // Without the option Spine would have three channels. The four blanks in the second search tie
    // it to Spine's line, since the root's, with six channels anyway, is indented by two.
    EXPECT_EQ(text.find("CHANNELS 3"), std::string::npos) << text;
    EXPECT_NE(text.find("    CHANNELS 6"), std::string::npos) << text;
}

TEST_F(BvhWriterTest, KeyedLeafBecomesAJointWithAGeneratedEndSite)
{
    // The take must exist and be current before GetCurrentTakeNode is asked for a curve of Head.
    // The one key makes the difference: without it, Head is written as an end site, as in
    // WritesTheSkeletonAndItsRows.
    ASSERT_TRUE(scene->CreateTake("Walk"));
    ASSERT_TRUE(scene->SetCurrentTake("Walk"));
    YFCurve* curve = head->GetCurrentTakeNode()->GetRotationZ();
    ASSERT_NE(curve, nullptr);
    static_cast<void>(curve->KeyAppend(YTime(0), 5.0f));
    const std::string path = dir.File("leaf.bvh");
    ASSERT_TRUE(bvhtest::Write(manager, scene, path, 1).written);
    const std::string text = moxtest::ReadAll(path);
    EXPECT_NE(text.find("JOINT Head"), std::string::npos) << text;
    // Head is the only leaf, so this end site stands below it: a joint without children still gets
    // one.
    EXPECT_NE(text.find("End Site"), std::string::npos) << text;
}

TEST_F(BvhWriterTest, FromGlobalPositionWritesTheRootInSceneSpace)
{
    YMoxNode* group = manager.CreateNode("Group");
    ASSERT_NE(scene->GetRootNode()->RemoveChild(hips), nullptr);
    ASSERT_TRUE(scene->GetRootNode()->AddChild(group));
    ASSERT_TRUE(group->AddChild(hips));
    // Group moves Hips 10 along X, so its place is (0, 100, 0) seen from Group and (10, 100, 0)
    // seen from the scene.
    group->SetLclTranslation(YVector4(10, 0, 0, 1));
    for (const int global : {0, 1}) {
        SCOPED_TRACE(global);
        const std::string path = dir.File("global.bvh");
        ASSERT_TRUE(bvhtest::Write(manager, scene, path, 1, [global](YStreamOptionsMotion& options) {
            static_cast<void>(options.SetOption(YStreamOptionsMotion::eExportFromGlobalPosition, global));
        }).written);
        const std::string text = moxtest::ReadAll(path);
        EXPECT_NE(text.find(global ? "  OFFSET 10 100 0\n" : "  OFFSET 0 100 0\n"), std::string::npos) << text;
        // The line break before the number ties the match to the start of a row; OFFSET lines
        // start with blanks. The option has to change the offset and the rows together.
        EXPECT_NE(text.find(global ? "\n10 100 0 " : "\n0 100 0 "), std::string::npos) << text;
    }
}

// Solo is a leaf without keys, which below the root would become an end site. At the root it has
// to stay a joint, as the hierarchy starts with a ROOT. It has no skeleton attribute either, and
// the writer takes it all the same.
TEST(BvhWriterRoot, LoneRootIsStillARootWithAnEndSite)
{
    moxtest::TempDir dir;
    YMoxObjectManager manager;
    YMoxScene* scene = manager.CreateScene();
    YMoxNode* solo = manager.CreateNode("Solo");
    ASSERT_TRUE(scene->GetRootNode()->AddChild(solo));
    solo->SetSelected(true);
    const std::string path = dir.File("solo.bvh");
    ASSERT_TRUE(bvhtest::Write(manager, scene, path, 1).written);
    const std::string text = moxtest::ReadAll(path);
    EXPECT_EQ(text.rfind("HIERARCHY\nROOT Solo\n{\n", 0), 0u) << text;
    EXPECT_NE(text.find("End Site"), std::string::npos) << text;
    YMoxObjectManager readManager;
    EXPECT_TRUE(bvhtest::Read(readManager, readManager.CreateScene(), path).read);
}

// The writer refuses a skeleton its reader would refuse: a joint deeper
// than bvh::kMaxDepth below the root (an end site there is still read).
TEST(BvhWriterRoot, RefusesJointsNestedDeeperThanTheReaderReads)
{
    moxtest::TempDir dir;
    // With extra 0 the deepest joint is at the limit itself and the leaf one below it; with extra
    // 1 the deepest joint is one past the limit. The pair pins the bound from both sides.
    for (const int extra : {0, 1}) {
        SCOPED_TRACE(extra);
        YMoxObjectManager manager;
        YMoxScene* scene = manager.CreateScene();
        YMoxNode* node = manager.CreateNode("J0");
        ASSERT_TRUE(scene->GetRootNode()->AddChild(node));
        node->SetSelected(true);
        // Joints J0 to J1000 and a leaf, an end site, below them; with
        // extra, the leaf has a child and is a joint too deep.
        for (int i = 1; i <= bvh::kMaxDepth + 1 + extra; ++i) {
            YMoxNode* child = manager.CreateNode(("J" + std::to_string(i)).c_str());
            ASSERT_TRUE(node->AddChild(child));
            node = child;
        }
        const std::string path = dir.File("deep.bvh");
        moxtest::WriteAll(path, "previous");
        const auto result = bvhtest::Write(manager, scene, path, 1);
        if (extra == 0) {
            ASSERT_TRUE(result.written) << result.text;
            YMoxObjectManager readManager;
            // Reading the file back shows that the two bounds agree: what the writer lets through
            // here, the reader takes.
            const auto read = bvhtest::Read(readManager, readManager.CreateScene(), path);
            EXPECT_TRUE(read.read) << read.text;
        } else {
            EXPECT_FALSE(result.written);
            EXPECT_EQ(result.text, bvh::kTooDeep);
            EXPECT_EQ(moxtest::ReadAll(path), "previous");
        }
    }
}

// The file holds a frame time; its rate reads back as the nearest whole
// number, a half rounding down.
TEST_F(BvhWriterTest, FrameRatesReadBackWhole)
{
    struct Case {
        double written;
        double read;
    };
    // 12.5 is the half that rounds down: it is written as the frame time 0.08, and 1 / 0.08 = 12.5
    // reads back as 12. 29.97 gives about 0.033367 and reads back as 30.
    for (const Case c : {Case{30.0, 30.0}, Case{29.97, 30.0}, Case{12.5, 12.0}, Case{25.0, 25.0}}) {
        SCOPED_TRACE(c.written);
        const std::string path = dir.File("rate.bvh");
        ASSERT_TRUE(bvhtest::Write(manager, scene, path, 2, [&c](YStreamOptionsMotion& options) {
            ASSERT_TRUE(options.SetTimeMode(0, c.written));
        }).written);
        YMoxObjectManager readManager;
        const auto read = bvhtest::Read(readManager, readManager.CreateScene(), path);
        ASSERT_TRUE(read.read) << read.text;
        EXPECT_EQ(read.options->GetFrameRate(), c.read);
    }
}

TEST_F(BvhWriterTest, RefusesBeforeWritingAnything)
{
    {
        YMoxWriterBvh writer(&manager);
        auto options = writer.CreateOptions();
        EXPECT_FALSE(writer.Write(scene, options.get()));
        EXPECT_EQ(writer.GetError().GetLastErrorID(), YMoxWriter::eFileNotOpened);
    }
    const std::string path = dir.File("kept.bvh");
    moxtest::WriteAll(path, "previous");
    {
        // This writer has opened the path, and the refusal must still leave the old file as it
        // was; the content is compared once, after the last refusal on this path.
        YMoxWriterBvh writer(&manager);
        ASSERT_TRUE(writer.Open(path.c_str()));
        EXPECT_FALSE(writer.Write(scene, nullptr));
        EXPECT_EQ(writer.GetError().GetLastErrorID(), YMoxWriter::eOptionsNotSet);
    }
    hips->SetSelected(false);
    auto result = bvhtest::Write(manager, scene, path, 1);
    EXPECT_EQ(result.error, YMoxWriter::eFileNotCreated);
    EXPECT_EQ(result.text, bvh::kNoRoot);
    // The selection is put back so that the blank in the name is the one reason left to refuse.
    hips->SetSelected(true);
    spine->SetName("Upper Spine");
    result = bvhtest::Write(manager, scene, path, 1);
    EXPECT_EQ(result.error, YMoxWriter::eUnidentifiedError);
    EXPECT_NE(result.text.find("Upper Spine"), std::string::npos) << result.text;
    EXPECT_EQ(moxtest::ReadAll(path), "previous");

    result = bvhtest::Write(manager, scene, dir.File("no/such/folder/x.bvh"), 1);
    EXPECT_EQ(result.error, YMoxWriter::eFileNotOpened);
    EXPECT_NE(result.text.find("Cannot open file \""), std::string::npos) << result.text;
}

} // namespace
