// Poses: the new state, entries (added once, found by exact name), reads
// out of range, bind-pose agreement across the scenes of one manager,
// copies and the searches.
#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <unordered_map>
#include <vector>

#include "geometry/YMoxPose.h"
#include "scene/YMoxObjectManager.h"
#include "scene/YMoxScene.h"
#include "support/CollidingNames.h"

namespace {

// An identity matrix with x in element (3, 0). Matrices made from different x values differ in
// that one element, which is enough to make two entries disagree.
YXMatrix Translation(double x)
{
    YXMatrix matrix;
    matrix.SetIdentity();
    matrix.Set(3, 0, x);
    return matrix;
}

// Two scenes under one manager, so that tests can tell rules that hold within a pose from rules
// that hold across scenes.
class YMoxPoseTest : public ::testing::Test {
protected:
    // A failed assertion in SetUp keeps the test body from running, so the tests use both scenes
    // without checking them again.
    void SetUp() override
    {
        first = manager.CreateScene();
        second = manager.CreateScene();
        ASSERT_NE(first, nullptr);
        ASSERT_NE(second, nullptr);
    }
    // A pose listed in the scene.
    YMoxPose* Listed(YMoxScene* scene, const char* name, bool bind)
    {
        YMoxPose* pose = manager.CreatePose(name, bind ? 1 : 0);
        // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and do not
        // compile in a function that returns a pointer.
        EXPECT_NE(pose, nullptr);
        EXPECT_TRUE(scene->AddPose(pose));
        return pose;
    }

    YMoxObjectManager manager;
    YMoxScene* first = nullptr;
    YMoxScene* second = nullptr;
};

TEST_F(YMoxPoseTest, NewPoseState)
{
    // The second argument of CreatePose decides the type: 1 makes a bind pose, 'b', and 0 a rest
    // pose, 'r'.
    const struct {
        int flag;
        char type;
        const char* typeName;
    } cases[] = {{1, 'b', "BindPose"}, {0, 'r', "RestPose"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typeName);
        YMoxPose* pose = manager.CreatePose("Model::Stand", c.flag);
        ASSERT_NE(pose, nullptr);
        // The prefix given by the caller is replaced by the pose's own, so "Model::Stand" becomes
        // "Pose::Stand".
        EXPECT_EQ(pose->GetName(), "Pose::Stand");
        EXPECT_EQ(pose->GetObjectKind(), eMoxKindPose);
        EXPECT_EQ(pose->GetPoseType(), c.type);
        EXPECT_EQ(pose->GetTypeName(), c.typeName);
        EXPECT_EQ(pose->GetTypeFlags().GetCount(), 0);
        EXPECT_EQ(pose->GetTakeNodeCount(), 0);
        // A new pose has no take node, so there is no current one to index.
        EXPECT_EQ(pose->GetCurrentTakeNodeIndex(), -1);
        EXPECT_EQ(pose->GetCount(), 0);
        EXPECT_EQ(pose->GetProperties()->GetPropertyCount(), 0);
        EXPECT_TRUE(pose->GetProperties()->IsA(YMoxPoseProperties::StaticClassId()));
    }
}

TEST_F(YMoxPoseTest, FieldKeywords)
{
    const char* const fields[] = {"NbPoseNodes", "PoseNode", "Node", "Matrix", "Local"};
    // Ties this list to the enumeration: with a field added on one side only the test stops here,
    // before the loop could read past the array.
    ASSERT_EQ(std::size(fields), static_cast<size_t>(ePoseFieldCount));
    for (int i = 0; i < ePoseFieldCount; ++i)
        EXPECT_STREQ(GetPoseFieldName(i), fields[i]);
    EXPECT_EQ(GetPoseFieldName(-1), nullptr);
    EXPECT_EQ(GetPoseFieldName(ePoseFieldCount), nullptr);
}

TEST_F(YMoxPoseTest, AnEntryIsAddedOnce)
{
    YMoxPose* pose = Listed(first, "Rest", false);
    // Add answers the index of the entry, a new one or the one already there, and -1 when it
    // refuses.
    EXPECT_EQ(pose->Add("Hip", Translation(1.0), true), 0);
    EXPECT_EQ(pose->Add("Knee", Translation(2.0), false), 1);
    // The same name and matrix: the first entry, its flag kept.
    EXPECT_EQ(pose->Add("Hip", Translation(1.0 + 1e-9), false), 0);
    // The repeated Add passed false, yet the entry stays local. The matrix was 1e-9 off and still
    // counted as the same, so matrices are compared with a tolerance, while the 0.5 difference
    // below is beyond it.
    EXPECT_TRUE(pose->IsLocalMatrix(0));
    // Another matrix for the name is refused.
    EXPECT_EQ(pose->Add("Hip", Translation(1.5), true), -1);
    EXPECT_EQ(pose->Add(nullptr, Translation(1.0), true), -1);
    // Neither the repeat nor the two refusals added an entry.
    EXPECT_EQ(pose->GetCount(), 2);
    EXPECT_EQ(pose->GetMatrix(1), Translation(2.0));

    // Names are found byte for byte.
    EXPECT_EQ(pose->Find("Knee"), 1);
    EXPECT_EQ(pose->Find("hip"), -1);
    EXPECT_EQ(pose->Find(nullptr), -1);

    // Removal moves later entries up; renaming moves the name.
    pose->Remove(0);
    // Knee moved from index 1 to 0, so whatever Find uses for its lookups must follow the shift.
    EXPECT_EQ(pose->Find("Knee"), 0);
    EXPECT_EQ(pose->Find("Hip"), -1);
    pose->SetNodeName(0, "Shin");
    EXPECT_EQ(pose->GetNodeName(0), "Shin");
    EXPECT_EQ(pose->Find("Shin"), 0);
    EXPECT_EQ(pose->Find("Knee"), -1);
}

TEST_F(YMoxPoseTest, RenamesAndRemovalsKeepFindOnTheFirstEntryOfEachName)
{
    // Renaming makes names repeat; each step's Find must answer what a walk
    // of the entries answers.
    YMoxPose* pose = Listed(first, "Rest", false);
    const char* names[] = {"A", "B", "C", "D", "E", "F"};
    for (int i = 0; i < 6; ++i)
        ASSERT_EQ(pose->Add(names[i], Translation(i), false), i);
    // The reference answer: a plain scan for the first entry with the name. Find must agree with
    // it however it does its own lookup.
    const auto walk = [pose](const char* name) {
        for (int i = 0; i < pose->GetCount(); ++i)
            if (pose->GetNodeName(i) == name)
                return i;
        return -1;
    };
    struct Step {
        bool remove;
        int index;
        const char* name;
    };
    // The names go ABCDEF, ABCDBF, BBCDBF, BCDBF, BCBBF, CBBF, CZBF, CZBF again (renamed to its
    // own name), CZB, ZZB, ZB, B. On the way Find("B") has to move from 1 to 0, stay 0 when the
    // first B is removed and a later one takes its place, and then go to 1 and 2.
    const Step steps[] = {{false, 4, "B"}, {false, 0, "B"}, {true, 0, nullptr}, {false, 2, "B"},
                          {true, 0, nullptr}, {false, 1, "Z"}, {false, 1, "Z"}, {true, 3, nullptr},
                          {false, 0, "Z"}, {true, 0, nullptr}, {true, 0, nullptr}};
    for (const Step& step : steps) {
        if (step.remove)
            pose->Remove(step.index);
        else
            pose->SetNodeName(step.index, step.name);
        // All seven names are asked after each step, so a name that has gone must answer -1 and
        // not an old index.
        for (const char* name : {"A", "B", "C", "D", "E", "F", "Z"})
            EXPECT_EQ(pose->Find(name), walk(name)) << name << " after " << (step.remove ? "removing " : "renaming ")
                                                    << step.index;
    }
    // Six entries less five removals.
    EXPECT_EQ(pose->GetCount(), 1);
}

TEST_F(YMoxPoseTest, ReadsAndChangesOutOfRange)
{
    YMoxPose* pose = Listed(first, "Rest", false);
    ASSERT_EQ(pose->Add("Hip", Translation(4.0), true), 0);
    const YXMatrix identity = YXMatrix().SetIdentity();
    // With one entry only index 0 is valid: -1 lies below it, 1 is the first past the end and 1000
    // is far out.
    for (int index : {-1, 1, 1000}) {
        SCOPED_TRACE(index);
        EXPECT_EQ(pose->GetMatrix(index), identity);
        EXPECT_TRUE(pose->GetNodeName(index).IsEmpty());
        // The one entry is local, so false shows that the index was refused and not moved to the
        // nearest entry.
        EXPECT_FALSE(pose->IsLocalMatrix(index));
        pose->SetNodeName(index, "Other");
        pose->Remove(index);
        // Neither the rename nor the removal may touch the valid entry.
        EXPECT_EQ(pose->GetCount(), 1);
        EXPECT_EQ(pose->Find("Other"), -1);
    }
    // The identity answered is the caller's own copy.
    YXMatrix answered = pose->GetMatrix(-1);
    answered.Set(0, 0, 9.0);
    // A second read still gives the identity after the caller changed the first answer.
    EXPECT_EQ(pose->GetMatrix(-1), identity);

    // A null or empty name renames nothing.
    pose->SetNodeName(0, nullptr);
    pose->SetNodeName(0, "");
    EXPECT_EQ(pose->GetNodeName(0), "Hip");
}

TEST_F(YMoxPoseTest, BindPosesOfAllScenesAgree)
{
    // The two bind poses are in different scenes, so the refusal below can only come from a check
    // across the manager's scenes.
    YMoxPose* bindA = Listed(first, "A", true);
    YMoxPose* bindB = Listed(second, "B", true);
    YMoxPose* rest = Listed(second, "R", false);
    ASSERT_EQ(bindA->Add("Hip", Translation(1.0), false), 0);

    EXPECT_EQ(bindB->Add("Hip", Translation(2.0), false), -1);
    EXPECT_EQ(bindB->GetCount(), 0);
    // The same name with the same matrix is accepted, and gets index 0 because the refused Add
    // left nothing behind.
    EXPECT_EQ(bindB->Add("Hip", Translation(1.0), false), 0);
    // Rest poses answer only to themselves.
    EXPECT_EQ(rest->Add("Hip", Translation(2.0), true), 0);

    // A bind pose outside every scene is still checked against them.
    YMoxPose* loose = manager.CreatePose("Loose", 1);
    EXPECT_EQ(loose->Add("Hip", Translation(3.0), false), -1);
    // No listed bind pose has a Spine, so there is nothing to disagree with.
    EXPECT_EQ(loose->Add("Spine", Translation(3.0), false), 0);
}

TEST_F(YMoxPoseTest, CopyTakesEntriesAndType)
{
    YMoxPose* source = Listed(first, "Source", false);
    ASSERT_EQ(source->Add("Hip", Translation(1.0), true), 0);
    ASSERT_EQ(source->Add("Knee", Translation(2.0), false), 1);
    // The target starts as a bind pose with an entry of its own, so the copy has to change the
    // type and replace the entries, not append to them.
    YMoxPose* target = manager.CreatePose("Target", 1);
    ASSERT_EQ(target->Add("Old", Translation(7.0), false), 0);

    ASSERT_TRUE(target->Copy(source));
    EXPECT_EQ(target->GetPoseType(), 'r');
    ASSERT_EQ(target->GetCount(), 2);
    EXPECT_EQ(target->GetNodeName(1), "Knee");
    EXPECT_EQ(target->GetMatrix(0), Translation(1.0));
    EXPECT_TRUE(target->IsLocalMatrix(0));
    EXPECT_EQ(target->Find("Knee"), 1);
    // The lookup by name must forget the old entries along with the list.
    EXPECT_EQ(target->Find("Old"), -1);
    // The copy keeps its own name.
    EXPECT_EQ(target->GetName(), "Pose::Target");

    // Copying onto itself succeeds and must not clear the entries before reading them; a null
    // source is refused and changes nothing.
    EXPECT_TRUE(target->Copy(target));
    EXPECT_EQ(target->GetCount(), 2);
    EXPECT_FALSE(target->Copy(nullptr));
    EXPECT_EQ(target->GetCount(), 2);

    // A bind pose whose entries disagree with a listed bind pose is not
    // copied.
    // (The unlisted pose took its entry before the listed one existed.)
    YMoxPose* otherBind = manager.CreatePose("Other", 1);
    // Accepted, because no listed bind pose has a Hip yet: the poses listed so far in this test
    // are rest poses.
    ASSERT_EQ(otherBind->Add("Hip", Translation(6.0), false), 0);
    YMoxPose* listedBind = Listed(second, "Listed", true);
    // Also accepted, though the other bind pose has Hip at 6.0: that one is in no scene, so the
    // check does not see it.
    ASSERT_EQ(listedBind->Add("Hip", Translation(5.0), false), 0);
    // Now 6.0 meets the listed 5.0. The refusal must leave the target whole, with both its type
    // and its entries as they were.
    EXPECT_FALSE(target->Copy(otherBind));
    EXPECT_EQ(target->GetPoseType(), 'r');
    EXPECT_EQ(target->GetMatrix(0), Translation(1.0));
}

TEST_F(YMoxPoseTest, SearchesWalkScenesThenPoses)
{
    YMoxPose* bindA = Listed(first, "A", true);
    YMoxPose* restA = Listed(first, "RA", false);
    YMoxPose* restB = Listed(second, "RB", false);
    ASSERT_EQ(bindA->Add("Hip", Translation(1.0), false), 0);
    // Spine goes in first so that Hip lands at index 1 here and at 0 elsewhere; a search that
    // answered a fixed 0 would fail.
    ASSERT_EQ(restA->Add("Spine", Translation(0.0), false), 0);
    ASSERT_EQ(restA->Add("Hip", Translation(3.0), false), 1);
    ASSERT_EQ(restB->Add("Hip", Translation(4.0), false), 0);

    using Search = bool (*)(YMoxObjectManager*, const char*, std::vector<YMoxPose*>&, std::vector<int>&);
    // Poses and indices are parallel lists: entry i of the second is where the name sits in pose i
    // of the first. The first scene's poses come before the second's, in the order they were
    // listed.
    const struct {
        const char* what;
        Search search;
        std::vector<YMoxPose*> poses;
        std::vector<int> indices;
    } cases[] = {
        {"all", &YMoxPose::FindPosesContaining, {bindA, restA, restB}, {0, 1, 0}},
        {"bind", &YMoxPose::FindBindPosesContaining, {bindA}, {0}},
        {"rest", &YMoxPose::FindRestPosesContaining, {restA, restB}, {1, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<YMoxPose*> poses;
        std::vector<int> indices;
        EXPECT_TRUE(c.search(&manager, "Hip", poses, indices));
        EXPECT_EQ(poses, c.poses);
        EXPECT_EQ(indices, c.indices);
        // Emptied, so that the check at the end sees only what the three failing searches leave.
        poses.clear();
        indices.clear();
        EXPECT_FALSE(c.search(&manager, "hip", poses, indices));
        EXPECT_FALSE(c.search(nullptr, "Hip", poses, indices));
        EXPECT_FALSE(c.search(&manager, nullptr, poses, indices));
        EXPECT_TRUE(poses.empty());
    }
}

TEST_F(YMoxPoseTest, ManyEntriesBuildInLinearTime)
{
    // 100,000 entries and as many lookups: a scan per addition would take
    // minutes under the sanitizers.
    YMoxPose* pose = Listed(first, "Big", true);
    constexpr int kCount = 100000;
    for (int i = 0; i < kCount; ++i)
        ASSERT_EQ(pose->Add(("Bone" + std::to_string(i)).c_str(), Translation(i), false), i);
    // The last entry, the worst case for a lookup that walks from the front.
    EXPECT_EQ(pose->Find("Bone99999"), kCount - 1);
}

TEST_F(YMoxPoseTest, NamesCraftedForOneBucketAreFoundQuickly)
{
    // Node names that a file could choose to share one bucket of a table
    // hashed without a key: were they to share it, each of these 240,000
    // lookups would walk all 2,400 names (some 15 s under the sanitizers).
    const std::vector<std::string> names = moxtest::NamesSharingOneBucket("Bone", 2400);
    // A table with the standard hash, used to prove that the names collide before the pose is
    // timed on them.
    std::unordered_map<std::string, int> plain;
    for (const std::string& name : names)
        plain.emplace(name, 0);
    // Without this a change in the library's hash or bucket growth would leave the names spread
    // out, and the timing below would pass without testing anything.
    ASSERT_EQ(plain.bucket_size(plain.bucket(names[0])), names.size()); // they do share one there
    YMoxPose* pose = Listed(first, "Crafted", false);
    // std::clock counts processor time of this process, so waiting for other processes does not
    // count against the limit.
    const std::clock_t started = std::clock();
    for (size_t i = 0; i < names.size(); ++i)
        ASSERT_EQ(pose->Add(names[i].c_str(), Translation(static_cast<double>(i)), false), static_cast<int>(i));
    // Wrong answers are summed and checked once, which keeps 240,000 gtest assertions out of the
    // timed part.
    size_t wrong = 0;
    for (int round = 0; round < 100; ++round)
        for (size_t i = 0; i < names.size(); ++i)
            wrong += pose->Find(names[i].c_str()) != static_cast<int>(i);
    EXPECT_EQ(wrong, 0u);
    // The limit covers the additions and the lookups together and lies well below the 15 s that
    // walking the shared bucket would take.
    EXPECT_LT(static_cast<double>(std::clock() - started) / CLOCKS_PER_SEC, 2.0);
}

} // namespace
