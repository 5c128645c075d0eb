// The version-5800 writer's scene records ("Switcher",
// "SceneGenericPersistence", "Constraints"), checked by name, order and
// value, and character poses written at version 5800 (and still at 6000)
// read back through the importer.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "character/YCharacterLinkTable.h"
#include "character/YMoxCharacter.h"
#include "character/YMoxCharacterLink.h"
#include "character/YMoxCharacterPose.h"
#include "fileio/YIONotifier.h"
#include "fileio/YMoxExporter.h"
#include "fileio/YMoxObjectStore.h"
#include "fileio/YStreamOptionsMox.h"
#include "fileio/native/YMoxWriterMox5.h"
#include "fileio/native/YMoxWriterMox6.h"
#include "geometry/YMoxPose.h"
#include "kernel/YMatrix.h"
#include "scene/YMoxObjectManager.h"
#include "scene/YMoxScene.h"
#include "scene/YMoxSceneInfo.h"
#include "scene/attributes/YMoxCamera.h"
#include "scene/attributes/YMoxCameraSwitcher.h"
#include "scene/attributes/YMoxSkeleton.h"
#include "scene/node/YMoxNode.h"
#include "support/FieldTree.h"
#include "support/RoundTrip.h"
#include "support/TestSupport.h"
#include "support/TextFieldTree.h"
#include "support/WriterSceneTest.h"

namespace {

using moxtest::FieldNode;
using moxtest::TextField;
using Names = std::vector<std::string>;

// A scene whose character pose holds a small tree and a character linked
// into it: the hips and spine below the root, "Body" linking both with an
// offset, the pose "Stance" copied from them, and a rest pose of the hips.
void BuildCharacterPoseScene(YMoxObjectManager& manager, YMoxScene& scene)
{
    // The whole tree is linked below the root before anything is copied, because the pose further
    // down takes its nodes from the scene as it stands at that moment. A node added after the copy
    // would be in the scene but not in "Stance".
    YMoxNode* hips = manager.CreateNode("Hips");
    YMoxNode* spine = manager.CreateNode("Spine");
    static_cast<void>(scene.GetRootNode()->AddChild(hips));
    static_cast<void>(hips->AddChild(spine));
    static_cast<void>(hips->SetNodeAttribute(manager.CreateSkeleton()));
    YMoxCharacter* body = scene.GetCharacter(scene.CreateCharacter("Body"));
    int hipsId = -1;
    int spineId = -1;
    // The link ids come from the character link table by name, so this scene does not depend on
    // how the table numbers its links.
    static_cast<void>(GetCharacterLinkIdByName("Hips", hipsId));
    static_cast<void>(GetCharacterLinkIdByName("Spine", spineId));
    YMoxCharacterLink link;
    link.node = hips;
    link.translationOffset = YVector4(1, 2, 3, 1);
    static_cast<void>(body->SetCharacterLink(hipsId, link, true));
    // The link is reset before it is used again. Without this the spine would inherit the hips'
    // offset of (1, 2, 3), and the two links would no longer differ in both offset and name.
    link = YMoxCharacterLink();
    link.node = spine;
    link.name = "Chest";
    static_cast<void>(body->SetCharacterLink(spineId, link, true));
    YMoxCharacterPose* pose = scene.GetCharacterPose(scene.CreateCharacterPose("Stance"));
    // The node tree is copied before the character, since the character's copy is given the pose's
    // own root and its links have to refer to nodes below that root rather than to the scene's.
    pose->CopyNodeTree(scene.GetRootNode(), pose->GetRootNode());
    pose->CopyCharacter(*body, *pose->GetCharacter(), pose->GetRootNode());
    YMoxPose* rest = manager.CreatePose("Rest", 0);
    YXMatrix matrix;
    // Row 3 holds the translation, so this moves the hips by 5 along X and leaves the rest of the
    // matrix as constructed.
    matrix.Set(3, 0, 5.0);
    static_cast<void>(rest->Add("Hips", matrix, true));
    static_cast<void>(scene.AddPose(rest));
}

// What a save announced to its notifier.
class CountingNotifier : public YDefaultIONotifier {
public:
    void BeginOperation() override { ++begun; }
    void EndOperation() override { ++ended; }
    // The announced number of steps is ignored and only the calls are counted, so a nested write
    // that announced steps of its own would show as a second count.
    void SetStepCount(int) override { ++counts; }
    int begun = 0, ended = 0, counts = 0;
};

// An exporter whose progress report runs out of memory: the nested write
// it makes fails with the field file sound.
class FailingExporter : public YMoxExporter {
public:
    using YMoxExporter::YMoxExporter;
    // The exception leaves through the exporter's own write, so the outer writer has to turn it
    // into a failed Write. If it escaped, the test would end with an exception instead of a false
    // result.
    void Status(int, const char*, const char*, float) override { throw std::bad_alloc(); }
};

// A manager that lends the failing exporter, or none at all.
class ExporterManager : public YMoxObjectManager {
public:
    explicit ExporterManager(bool none) : mNone(none) {}
    // Each call makes a new exporter bound to this manager, or gives null. The choice is fixed at
    // construction, so one manager stands for one kind of failure throughout a test.
    YMoxExporter* NewExporter() override { return mNone ? nullptr : new FailingExporter(this); }

private:
    bool mNone;
};

// Builds a scene through the base fixture's manager, writes it with the version 5 writer and hands
// back the fields as a tree. ASCII trees serve for checks of order and literal text, binary trees
// for typed values. Every Document or Text call writes the scene again as it then stands, so a
// test can change the scene or the options between two calls and compare the results.
class YMoxWriterMox5SceneTest : public moxtest::WriterSceneTest {
public:
    // Without a parent the node goes below the scene root. Nodes are appended in call order, which
    // the tests on record order rely on.
    YMoxNode* Node(const char* name, YMoxNodeAttribute* attribute = nullptr, YMoxNode* parent = nullptr)
    {
        YMoxNode* node = manager->CreateNode(name);
        EXPECT_TRUE((parent ? parent : scene->GetRootNode())->AddChild(node));
        if (attribute)
            static_cast<void>(node->SetNodeAttribute(attribute));
        return node;
    }

    // Writes the scene in the format into a new file; its path, or "" when
    // the writer failed.
    std::string Write(int format)
    {
        YMoxWriterMox5 writer(manager.get(), nullptr);
        writer.SetFileFormat(format);
        const std::string path = NextFile();
        if (!writer.Open(path.c_str()))
            return "";
        const bool written = writer.Write(scene, options.get());
        // An error id of -1 means that no error was recorded. The check does not stop the helper,
        // so the file is still closed after a failed write.
        EXPECT_EQ(writer.GetLastErrorID(), -1) << writer.GetLastErrorString();
        // Close is called first and the write result tested second, so the file is closed even
        // when the write failed. With the operands swapped, a failed write would skip the explicit
        // Close.
        return writer.Close() && written ? path : "";
    }

    // The binary file's first section (values and their types).
    FieldNode Document()
    {
        const std::string path = Write(YMoxWriterMox5::eFormatBinary);
        EXPECT_FALSE(path.empty());
        // The reader fills both sections, but only the document is returned. The summary is there
        // because the call takes it.
        FieldNode document, summary;
        EXPECT_TRUE(moxtest::ReadFieldFile(path, &document, &summary));
        return document;
    }

    // The ASCII file's fields in file order.
    TextField Text()
    {
        const std::string path = Write(YMoxWriterMox5::eFormatAscii);
        EXPECT_FALSE(path.empty());
        return moxtest::ReadTextFields(path);
    }

    // Every field gets its own name as its value, so two fields swapped by the writer show up in a
    // comparison of values and not only of names.
    YMoxSceneInfo* AddSceneInfo()
    {
        YMoxSceneInfo* info = manager->CreateSceneInfo();
        info->mTitle = "Title";
        info->mSubject = "Subject";
        info->mAuthor = "Author";
        info->mKeywords = "Keywords";
        info->mRevision = "Revision";
        info->mComment = "Comment";
        scene->SetSceneInfo(info);
        return info;
    }
};

// --- "Switcher" -------------------------------------------------------------------------------

TEST_F(YMoxWriterMox5SceneTest, ASceneWithoutCamerasWritesNoSwitcher)
{
    // A node without an attribute still gives one "Model" record. The count below therefore shows
    // that the scene was written, and that "Switcher" is not missing merely because the document
    // is empty.
    Node("Null");
    const FieldNode document = Document();
    EXPECT_EQ(document.Find("Switcher"), nullptr);
    EXPECT_EQ(document.Count("Model"), 1);
}

// "Near" sits below "Rig" and "Far" beside it. A depth-first walk meets Rig, Near, Far and names
// Near first; a level-by-level walk would meet Rig, Far, Near and name Far first. The expected
// order accepts only the depth-first walk.
TEST_F(YMoxWriterMox5SceneTest, TheSwitcherNamesTheCamerasInTheOrderOfTheTreeWalk)
{
    YMoxNode* rig = Node("Rig");
    Node("Near", manager->CreateCamera(), rig);
    Node("Far", manager->CreateCamera());
    const TextField text = Text();
    // Before the models, and holding the switcher node's body.
    Names top = text.ChildNames();
    const auto switcher = std::find(top.begin(), top.end(), "Switcher");
    ASSERT_NE(switcher, top.end());
    // The first model must follow directly, so a record slipped in between the switcher and the
    // models fails here, even if the switcher still came earlier.
    EXPECT_EQ(*std::next(switcher), "Model");
    const TextField* record = text.Find("Switcher");
    EXPECT_EQ(record->values, "");
    const Names body = record->ChildNames();
    ASSERT_FALSE(body.empty());
    EXPECT_EQ(body.front(), "Version");
    EXPECT_EQ(body.back(), "CameraIndexName");
    EXPECT_EQ(record->Find("Hidden")->values, "\"True\"");
    // In the ASCII tree a field's values are one string as it stands in the file, with quotes and
    // commas. The binary tree below gives the same names as separate strings without quotes.
    EXPECT_EQ(record->Find("CameraIndexName")->values, "\"Model::Near\", \"Model::Far\"");

    const FieldNode document = Document();
    const FieldNode& names = document.Get("Switcher/CameraIndexName");
    EXPECT_EQ(names.values, (Names{"Model::Near", "Model::Far"}));
    EXPECT_EQ(document.Get("Switcher/Version").I(), 194);
    // The index is compared with the switcher's current value instead of a number, so the test
    // does not depend on which camera is the default.
    EXPECT_EQ(document.Get("Switcher/CameraId").I(), scene->GetCameraSwitcher()->GetDefaultCameraIndex());
    EXPECT_EQ(document.Get("Switcher/Type").S(), "CameraSwitcher");
    RoundTripAtEnd();
    roundTrip.encodings = {moxtest::Encoding::eBinary5800, moxtest::Encoding::eAscii5800};
}

// --- "SceneGenericPersistence" -------------------------------------------------------------------

TEST_F(YMoxWriterMox5SceneTest, SceneInformationAloneIsTheOnlyRecordOfGenericPersistence)
{
    // The scene has no poses or characters, so the scene information alone has to bring the
    // persistence record into the file.
    AddSceneInfo();
    const TextField text = Text();
    const TextField* persistence = text.Find("SceneGenericPersistence");
    ASSERT_NE(persistence, nullptr);
    EXPECT_EQ(persistence->ChildNames(), Names{"SceneInfo"});
    const TextField* info = persistence->Find("SceneInfo");
    EXPECT_EQ(info->values, "\"SceneInfo::GlobalInfo\", \"UserData\"");
    EXPECT_EQ(info->ChildNames(), (Names{"Type", "Version", "MetaData"}));
    EXPECT_EQ(info->Find("Type")->values, "\"UserData\"");
    EXPECT_EQ(info->Find("Version")->values, "100");
    const TextField* meta = info->Find("MetaData");
    EXPECT_EQ(meta->ChildNames(), (Names{"Version", "Title", "Subject", "Author", "Keywords", "Revision", "Comment"}));
    EXPECT_EQ(meta->Find("Keywords")->values, "\"Keywords\"");
    // Before the settings.
    const Names top = text.ChildNames();
    // Iterators into the same vector compare by position, so "less than" here means "earlier in
    // the file".
    const auto at = std::find(top.begin(), top.end(), "SceneGenericPersistence");
    EXPECT_LT(at, std::find(top.begin(), top.end(), "AmbientRenderSettings"));
    RoundTripAtEnd();
    roundTrip.encodings = {moxtest::Encoding::eBinary5800, moxtest::Encoding::eAscii5800};
}

// One scene is written three times with only the options and the poses changing. The record is
// first absent, then holds the rest pose alone, then holds both poses, which shows that the option
// filters character poses and leaves the other kinds untouched.
TEST_F(YMoxWriterMox5SceneTest, CharacterPosesAreLeftOutWithCharactersOff)
{
    ASSERT_EQ(scene->CreateCharacterPose("Stance"), 0);
    options->SetBoolOption(YStreamOptionsMox::eCharacters, false);
    // With its only candidate filtered out, the record is left out altogether rather than written
    // empty.
    EXPECT_EQ(Document().Find("SceneGenericPersistence"), nullptr);

    YMoxPose* rest = manager->CreatePose("Rest", 0);
    ASSERT_TRUE(scene->AddPose(rest));
    const FieldNode document = Document();
    const FieldNode& persistence = document.Get("SceneGenericPersistence");
    ASSERT_EQ(persistence.Count("Pose"), 1);
    EXPECT_EQ(persistence.Get("Pose/Type").S(), "RestPose");

    // The options object is shared by all writes of the test, so the switch has to be turned back
    // on before the character pose can appear.
    options->SetBoolOption(YStreamOptionsMox::eCharacters, true);
    const TextField text = Text();
    const TextField* both = text.Find("SceneGenericPersistence");
    ASSERT_NE(both, nullptr);
    EXPECT_EQ(both->ChildNames(), (Names{"Pose", "Pose"}));
    EXPECT_EQ(both->Find("Pose", 0)->values, "\"Pose::Stance\"");
    EXPECT_EQ(both->Find("Pose", 0)->Find("Type")->values, "\"CharacterPose\"");
    EXPECT_EQ(both->Find("Pose", 1)->values, "\"Pose::Rest\"");
}

// The second argument of CreatePose picks the kind: 0 is written as "RestPose" and 1 as
// "BindPose". The rest pose has one local and one global node, so both values of the flag reach
// the file.
TEST_F(YMoxWriterMox5SceneTest, RestAndBindPosesWriteTheirTypeAndNodes)
{
    YMoxPose* rest = manager->CreatePose("Rest", 0);
    YMoxPose* bind = manager->CreatePose("Bind", 1);
    YXMatrix moved;
    moved.Set(3, 0, 5.0);
    moved.Set(3, 2, -2.5);
    ASSERT_GE(rest->Add("Hips", moved, true), 0);
    ASSERT_GE(rest->Add("Spine", YXMatrix(), false), 0);
    // The flag is false here as it is for "Spine", yet the records differ: a rest pose node writes
    // "Local" with 0, while a bind pose node has no "Local" field at all.
    ASSERT_GE(bind->Add("Hips", moved, false), 0);
    ASSERT_TRUE(scene->AddPose(rest));
    ASSERT_TRUE(scene->AddPose(bind));

    const TextField text = Text();
    const TextField* persistence = text.Find("SceneGenericPersistence");
    ASSERT_NE(persistence, nullptr);
    const TextField* restRecord = persistence->Find("Pose", 0);
    EXPECT_EQ(restRecord->values, "\"Pose::Rest\"");
    EXPECT_EQ(restRecord->ChildNames(), (Names{"Type", "NbPoseNodes", "PoseNode", "PoseNode"}));
    EXPECT_EQ(restRecord->Find("PoseNode")->ChildNames(), (Names{"Node", "Matrix", "Local"}));
    const TextField* bindRecord = persistence->Find("Pose", 1);
    EXPECT_EQ(bindRecord->values, "\"Pose::Bind\"");
    EXPECT_EQ(bindRecord->ChildNames(), (Names{"Type", "NbPoseNodes", "PoseNode"}));
    EXPECT_EQ(bindRecord->Find("PoseNode")->ChildNames(), (Names{"Node", "Matrix"}));

    const FieldNode document = Document();
    const std::vector<const FieldNode*> poses = document.Get("SceneGenericPersistence").All("Pose");
    // Both poses are indexed below, so a wrong count has to end the test here.
    ASSERT_EQ(poses.size(), 2u);
    EXPECT_EQ(poses[0]->Get("Type").S(), "RestPose");
    EXPECT_EQ(poses[0]->Get("NbPoseNodes").I(), 2);
    const std::vector<const FieldNode*> nodes = poses[0]->All("PoseNode");
    EXPECT_EQ(nodes[0]->Get("Node").S(), "Hips");
    // The matrix is written row by row, so element (r, c) lands at index 4 * r + c. The 5 set at
    // (3, 0) is at index 12 and the -2.5 set at (3, 2) at index 14; the other values are those of
    // the identity.
    const std::vector<double> expected = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 0, -2.5, 1};
    EXPECT_EQ(nodes[0]->Get("Matrix").Doubles(), expected);
    EXPECT_EQ(nodes[0]->Get("Local").I(), 1);
    EXPECT_EQ(nodes[1]->Get("Node").S(), "Spine");
    EXPECT_EQ(nodes[1]->Get("Local").I(), 0);
    EXPECT_EQ(poses[1]->Get("Type").S(), "BindPose");
    EXPECT_EQ(poses[1]->Get("NbPoseNodes").I(), 1);
    RoundTripAtEnd();
    roundTrip.encodings = {moxtest::Encoding::eBinary5800, moxtest::Encoding::eAscii5800};
}

// --- "Constraints" -----------------------------------------------------------------------------

TEST_F(YMoxWriterMox5SceneTest, TwoCharactersMakeOneGroupOfTwoConstraints)
{
    RoundTripAtEnd();
    roundTrip.encodings = {moxtest::Encoding::eBinary5800, moxtest::Encoding::eAscii5800};
    // The returned indices are asserted because the loop below expects "Body" at 0 and "Double" at
    // 1 in the file.
    ASSERT_EQ(scene->CreateCharacter("Body"), 0);
    ASSERT_EQ(scene->CreateCharacter("Double"), 1);
    const TextField text = Text();
    const TextField* constraints = text.Find("Constraints");
    ASSERT_NE(constraints, nullptr);
    EXPECT_EQ(constraints->ChildNames(), (Names{"Version", "Group"}));
    const TextField* group = constraints->Find("Group");
    EXPECT_EQ(group->values, "\"Constraint Group\"");
    EXPECT_EQ(group->ChildNames(), (Names{"Constraint", "Constraint"}));
    const char* const names[] = {"\"Constraint::Body\"", "\"Constraint::Double\""};
    for (int i = 0; i < 2; ++i) {
        const TextField* constraint = group->Find("Constraint", i);
        EXPECT_EQ(constraint->values, names[i]);
        EXPECT_EQ(constraint->ChildNames(), (Names{"Type", "MultiLayer", "Flags", "Description"}));
    }
    // After the characters and the generic persistence.
    const Names top = text.ChildNames();
    const auto at = std::find(top.begin(), top.end(), "Constraints");
    // A missing "CHARACTER" would be found as the end of the list, which is not before
    // "Constraints", so its absence fails this check as well.
    EXPECT_LT(std::find(top.begin(), top.end(), "CHARACTER"), at);

    const FieldNode document = Document();
    EXPECT_DOUBLE_EQ(document.Get("Constraints/Version").D(), 4.0);
    // The second constraint is the one examined, so a body written only for the first character of
    // the group would not pass.
    const FieldNode& second = *document.Get("Constraints/Group").All("Constraint")[1];
    EXPECT_EQ(second.Get("Type").S(), "Character");
    EXPECT_EQ(second.Get("MultiLayer").I(), 1);
    EXPECT_EQ(second.Get("Flags").S(), "Active");
    EXPECT_EQ(second.Get("Description").S(), "Character");

    options->SetBoolOption(YStreamOptionsMox::eCharacters, false);
    // The constraints here stem from the characters alone, so with characters switched off no
    // empty "Constraints" record remains.
    EXPECT_EQ(Document().Find("Constraints"), nullptr);
}

// --- character poses ------------------------------------------------------------------------

TEST_F(YMoxWriterMox5SceneTest, ACharacterPoseHoldsItsSceneInThisLayout)
{
    BuildCharacterPoseScene(*manager, *scene);
    const FieldNode document = Document();
    const std::vector<const FieldNode*> poses = document.Get("SceneGenericPersistence").All("Pose");
    ASSERT_EQ(poses.size(), 2u);
    EXPECT_EQ(poses[0]->values, Names{"Pose::Stance"});
    EXPECT_EQ(poses[0]->Get("Type").S(), "CharacterPose");
    // The pose scene's own version-5 document: its models, its character
    // and its constraint; no takes, media or settings, and no Summary.
    const FieldNode& poseScene = poses[0]->Get("PoseScene");
    // The two models are the copies of "Hips" and "Spine". The pose scene's root is not counted as
    // a model.
    EXPECT_EQ(poseScene.Count("Model"), 2);
    // The character inside the pose scene goes by "PoseCharacter" and not by the name "Body" of
    // the character it was copied from.
    EXPECT_EQ(poseScene.Get("CHARACTER/CONSTRAINT").S(), "Constraint::PoseCharacter");
    EXPECT_EQ(poseScene.Count("Constraints"), 1);
    for (const char* absent : {"Takes", "Media", "GoboManager", "Settings", "Summary", "Definitions", "Objects"})
        EXPECT_EQ(poseScene.Find(absent), nullptr) << absent;
    EXPECT_EQ(poses[1]->Get("Type").S(), "RestPose");
}

TEST_F(YMoxWriterMox5SceneTest, ACharacterPoseReadsBackThroughTheImporterWithItsScene)
{
    BuildCharacterPoseScene(*manager, *scene);
    roundTrip.encodings = {moxtest::Encoding::eBinary5800, moxtest::Encoding::eAscii5800};
    // The round trip is run inside the test so that its differences can be checked here, after the
    // losses listed for these encodings have been taken out. The fixture is then told to skip its
    // own.
    const std::vector<std::string> differences =
        WithoutLosses(moxtest::RoundTrip(*manager, *scene, dir.Path(), roundTrip), roundTrip.encodings);
    EXPECT_TRUE(differences.empty()) << moxsamples::JoinDifferences(differences);
    SkipRoundTrip("round-tripped above");
}

// Covers two causes with one expected outcome: no exporter to write the pose scene with, and an
// exporter that throws halfway. In both cases Write returns false, the error text speaks of the
// character pose, and Close reports failure too.
TEST_F(YMoxWriterMox5SceneTest, APoseSceneThatCouldNotBeWrittenFailsTheWrite)
{
    for (bool none : {true, false}) {
        SCOPED_TRACE(none ? "no exporter" : "a failing exporter");
        // The manager is declared before the writer that points to it, so the writer is destroyed
        // first at the end of each pass.
        ExporterManager lender(none);
        YMoxScene* own = lender.CreateScene();
        BuildCharacterPoseScene(lender, *own);
        YMoxWriterMox5 writer(&lender, nullptr);
        ASSERT_TRUE(writer.Open(NextFile().c_str()));
        EXPECT_FALSE(writer.Write(own, options.get()));
        EXPECT_EQ(writer.GetLastErrorID(), YMoxWriter::eUnidentifiedError);
        EXPECT_NE(std::string(writer.GetLastErrorString()).find("character pose"), std::string::npos)
            << writer.GetLastErrorString();
        // The exporter's own error is only a code: its text is not the cause.
        EXPECT_EQ(std::string(writer.GetLastErrorString()).find("disk space"), std::string::npos)
            << writer.GetLastErrorString();
        EXPECT_FALSE(writer.Close());
    }
}

TEST_F(YMoxWriterMox5SceneTest, PoseScenesNestedPastTheWritersBoundFailTheWrite)
{
    // Each level's pose scene holds the next level's character pose.
    const auto chain = [](YMoxScene& top, int levels) {
        YMoxScene* at = &top;
        for (int i = 0; i < levels && at; ++i)
            at = at->GetCharacterPose(at->CreateCharacterPose("Level"))->GetPoseScene();
        return at != nullptr;
    };
    constexpr int kDepth = YMoxWriterNative::kMaxPoseSceneDepth;
    for (bool version6 : {false, true}) {
        // Both sides of the bound are tried: exactly kMaxPoseSceneDepth levels must be written,
        // and one level more must fail. A comparison that is off by one breaks one of the two
        // cases.
        for (int levels : {kDepth, kDepth + 1}) {
            SCOPED_TRACE(std::string(version6 ? "6000, " : "5800, ") + std::to_string(levels) + " levels");
            // Every case gets its own top scene, because the chain is built into it and a second
            // chain would add to the first.
            YMoxScene* top = manager->CreateScene();
            ASSERT_TRUE(chain(*top, levels));
            // The writer is held by its native base class, so the checks below are the same for
            // both versions.
            std::unique_ptr<YMoxWriterNative> writer;
            if (version6)
                writer = std::make_unique<YMoxWriterMox6>(manager.get(), nullptr);
            else
                writer = std::make_unique<YMoxWriterMox5>(manager.get(), nullptr);
            ASSERT_TRUE(writer->Open(NextFile().c_str()));
            const bool deeper = levels > kDepth;
            EXPECT_EQ(writer->Write(top, options.get()), !deeper) << writer->GetLastErrorString();
            EXPECT_EQ(writer->Close(), !deeper);
            if (deeper) {
                // The text spells out 64, so a changed kMaxPoseSceneDepth needs this string
                // changed with it.
                EXPECT_NE(std::string(writer->GetLastErrorString()).find("nested more than 64 levels"),
                          std::string::npos)
                    << writer->GetLastErrorString();
            }
            static_cast<void>(manager->DestroyScene(top, true));
        }
    }
    SkipRoundTrip("no scene of the fixture's written");
}

TEST_F(YMoxWriterMox5SceneTest, AWriteIntoACallersFileIsPartOfTheCallersSave)
{
    BuildCharacterPoseScene(*manager, *scene);
    CountingNotifier notifier;
    YMoxWriterMox5 writer(manager.get(), nullptr);
    writer.SetIONotifier(&notifier);
    ASSERT_TRUE(writer.Open(NextFile().c_str()));
    EXPECT_TRUE(writer.Write(scene, options.get()));
    EXPECT_TRUE(writer.Close());
    // The scene contains a character pose, so a second, nested scene is written during this save.
    // Counts of exactly one show that the nested write announced nothing to the caller's notifier.
    EXPECT_EQ(notifier.begun, 1);
    EXPECT_EQ(notifier.ended, 1);
    EXPECT_EQ(notifier.counts, 1);

    // The writer the exporter lends a nested scene reports nothing of its own.
    YMoxObjectStore::Ptr store = YMoxObjectStore::Create();
    ASSERT_TRUE(store->ProjectCreate(NextFile().c_str(), true));
    CountingNotifier nested;
    YMoxWriterMox5 inner(manager.get(), nullptr);
    inner.SetIONotifier(&nested);
    // The store passed as third argument takes the place of an opened file, so inner writes
    // without a call to Open.
    EXPECT_TRUE(inner.Write(scene, options.get(), store.get()));
    EXPECT_EQ(nested.begun, 0);
    EXPECT_EQ(nested.counts, 0);
    static_cast<void>(store->ProjectClose());
    // And the writer is its own again for a save of its own.
    ASSERT_TRUE(inner.Open(NextFile().c_str()));
    EXPECT_TRUE(inner.Write(scene, options.get()));
    EXPECT_TRUE(inner.Close());
    // The notifier is still the one that stood at 0 after the write into the store, so this 1
    // comes from the second write alone.
    EXPECT_EQ(nested.begun, 1);
}

TEST_F(YMoxWriterMox5SceneTest, AVersion6000FileWithACharacterPoseIsWrittenAsBefore)
{
    BuildCharacterPoseScene(*manager, *scene);
    YMoxWriterMox6 writer(manager.get(), nullptr);
    writer.SetFileFormat(YMoxWriterMox6::eFormatAscii);
    const std::string path = NextFile();
    ASSERT_TRUE(writer.Open(path.c_str()));
    EXPECT_TRUE(writer.Write(scene, options.get()));
    // The file is compared by path, so it has to be closed and complete before the comparison
    // opens it.
    ASSERT_TRUE(writer.Close());
    // The fixture was written by the writer before both writers shared the
    // character-pose record and the pose nodes.
    const std::vector<std::string> differences = moxtest::CompareWrittenFiles(
        moxtest::DataPath("fileio/native/character_pose_6000.mox"), path, moxtest::Encoding::eAscii);
    EXPECT_TRUE(differences.empty()) << moxsamples::JoinDifferences(differences);
    RoundTripAtEnd();
}

} // namespace
