// The ASF skeleton file: sections read into the skeleton, hostile files
// refused with a reason, and the printed text checked byte for byte.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "formats/motion/YAsfFile.h"
#include "formats/motion/YMoxAsfScene.h"
#include "object/YPlug.h"
#include "support/FileBytes.h"
#include "support/TempDir.h"

namespace {

// A small skeleton with units, limits over two lines and a channel the
// format knows but this library does not take.
const char kSmallSkeleton[] =
    "# a comment line\n"
    ":version 1.1\n"
    ":name test\n"
    ":units\n"
    "  mass 1.0\n"
    "  length 0.45\n"
    "  angle rad\n"
    ":documentation\n"
    "  free text\n"
    ":root\n"
    "  order TX TY TZ RX RY RZ\n"
    "  axis XYZ\n"
    "  position 1 2 3\n"
    "  orientation 0 0 0\n"
    ":bonedata\n"
    "  begin\n"
    "    id 1\n"
    "    name lhip\n"
    "    direction 0 2 0\n"
    "    length 1\n"
    "    axis 0 0 0 XYZ\n"
    "    dof rx ry rz\n"
    "    limits (-160.0 20.0)\n"
    "           (-inf inf)\n"
    "           (-10 10)\n"
    "  end\n"
    "  begin\n"
    "    id 2\n"
    "    name lfemur\n"
    "    direction 0 1 0\n"
    "    length 2\n"
    "    axis 0 0 90 XYZ\n"
    "    dof rx l\n"
    "  end\n"
    "  begin\n"
    "    name lfoot\n"
    "    direction 1 0 0\n"
    "    length 1\n"
    "    axis 0 0 0 XYZ\n"
    "  end\n"
    "  begin\n"
    "    name Root\n"
    "    direction 1 0 0\n"
    "    length 0\n"
    "    axis 0 0 0 XYZ\n"
    "    dof rz\n"
    "  end\n"
    ":hierarchy\n"
    "  begin\n"
    "    root lhip\n"
    "    lhip lfemur\n"
    "    lfemur lfoot\n"
    "    lhip lfoot\n"
    "  end\n";

// Each test hands a text to Read and then inspects skeleton and failure, which hold the outcome of
// the last read. Pointers got from Bone belong to that skeleton and must not be kept across
// another Read.
class AsfFileTest : public ::testing::Test {
protected:
    // Reads the text into a fresh skeleton; the result of Read.
    bool Read(const std::string& text, bool collapse = false)
    {
        moxtest::WriteAll(path, text);
        YAsfFile file(false);
        // Open returns true on failure, the opposite sense of Read and Write on the same class.
        // Returning here leaves skeleton and failure as the previous read left them.
        if (file.Open(path.c_str(), "r"))
            return false;
        skeleton.reset(new YMoxAsfScene());
        const bool read = file.Read(skeleton.get(), collapse);
        // The text is copied out because file ends with this function, while tests look at failure
        // afterwards. It is taken on success too, so a reason from an earlier read does not
        // linger.
        failure = file.GetFailure().GetBuffer();
        return read;
    }

    // The search starts at the root, so it gives null when no root was read as well as when the
    // name is unknown.
    YAsfBone* Bone(const char* name) { return skeleton->mRoot ? skeleton->mRoot->FindByName(name) : nullptr; }

    // mDof holds channel codes in file order, of which the first mDofCount are in use. Copying
    // them into a vector lets a test compare count, order and values at once.
    std::vector<int> Dof(const YAsfBone& bone) { return std::vector<int>(bone.mDof, bone.mDof + bone.mDofCount); }

    // dir has to stay ahead of path: members are initialised in declaration order, and path asks
    // dir for its file name.
    moxtest::TempDir dir;
    std::string path = dir.File("skeleton.asf");
    YPlugPtr<YMoxAsfScene> skeleton;
    std::string failure;
};

TEST_F(AsfFileTest, ReadsSectionsUnitsChannelsAndHierarchy)
{
    ASSERT_TRUE(Read(kSmallSkeleton)) << failure;
    EXPECT_STREQ(skeleton->GetName(), "test");
    EXPECT_DOUBLE_EQ(skeleton->mLengthUnit, 0.45);
    // The file says "angle rad", so the factor is 180 / pi, turning radians into degrees.
    EXPECT_DOUBLE_EQ(skeleton->mAngleFactor, 57.29577951308232);
    const YAsfBone& root = *skeleton->mRoot;
    EXPECT_EQ(root.mName, "root");
    // The codes for tx ty tz are 0 1 2, but those for rx ry rz run backwards, 5 4 3. The order of
    // the file is kept, not sorted by code.
    EXPECT_EQ(Dof(root), (std::vector<int>{0, 1, 2, 5, 4, 3}));
    EXPECT_DOUBLE_EQ(root.mBindTranslation.y, 2.0); // the root position is not scaled
    YAsfBone* hip = Bone("lhip");
    YAsfBone* femur = Bone("lfemur");
    YAsfBone* foot = Bone("lfoot");
    // "Root" with a capital is an ordinary bone beside the root named "root", so the lookup has to
    // respect case.
    ASSERT_TRUE(hip && femur && foot && Bone("Root"));
    EXPECT_EQ(hip->mParent, &root);
    EXPECT_EQ(femur->mParent, hip);
    // Named twice as a child: the first parent keeps it.
    EXPECT_EQ(foot->mParent, femur);
    // The later line "lhip lfoot" leaves no second entry behind: lfemur stays the single child of
    // lhip.
    EXPECT_EQ(hip->mChildren.size(), 1u);
    // Claimed by no line: stays under the root, after the bones in place.
    EXPECT_EQ(Bone("Root")->mParent, &root);
    EXPECT_EQ(Dof(*hip), (std::vector<int>{5, 4, 3}));
    // The file has "dof rx l" here. The "l" is skipped without failing the read, leaving just the
    // code of rx.
    EXPECT_EQ(Dof(*femur), (std::vector<int>{5}));
    // A length is divided by the unit to get inches and multiplied by 2.54 for centimetres: 1 /
    // 0.45 * 2.54 is about 5.644.
    EXPECT_DOUBLE_EQ(hip->mLength, 2.54 / 0.45);
    EXPECT_DOUBLE_EQ(hip->mDirection.y, 1.0); // normalised
    EXPECT_EQ(femur->mRotationOrder, 0);
}

// The warning callback is a plain function that receives nothing but the text, so it cannot reach
// the fixture. The list therefore lives in a static, shared by whatever records into it, and has
// to be cleared before each use.
std::vector<std::string>& Warnings()
{
    static std::vector<std::string> warnings;
    return warnings;
}
void RecordWarning(const char* text) { Warnings().push_back(text); }

// Any version reads on; only one that is not 1.10 warns, and a number far
// out of range or not a number is compared, never converted.
TEST_F(AsfFileTest, ReadsAnyVersionWarningAboutOthers)
{
    // 1.1 and 1.10 are the same number, which is why neither warns. "abc" is no number at all, yet
    // it costs a warning and not the read.
    const struct {
        const char* version;
        bool warns;
    } cases[] = {{"1.10", false}, {"1.1", false}, {"1.2", true}, {"inf", true}, {"-inf", true},
                 {"1e300", true}, {"-1e300", true}, {"abc", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        // A root and an empty hierarchy are enough for a successful read; no bone data is needed.
        moxtest::WriteAll(path, std::string(":version ") + c.version + "\n:root\n:hierarchy\n");
        YAsfFile file(true);
        file.SetWarningCallback(&RecordWarning);
        ASSERT_FALSE(file.Open(path.c_str(), "r"));
        skeleton.reset(new YMoxAsfScene());
        // Without this, the warning about 1.2 would still be in the list and count for the cases
        // after it.
        Warnings().clear();
        EXPECT_TRUE(file.Read(skeleton.get(), false)) << file.GetFailure().GetBuffer();
        EXPECT_EQ(!Warnings().empty(), c.warns);
    }
}

TEST_F(AsfFileTest, CollapseRemovesBonesWithoutChannels)
{
    // lfoot has no dof line and goes, while lfemur has rx and stays.
    ASSERT_TRUE(Read(kSmallSkeleton, true)) << failure;
    EXPECT_EQ(Bone("lfoot"), nullptr);
    EXPECT_NE(Bone("lfemur"), nullptr);
}

TEST_F(AsfFileTest, ASecondRootTakesOverTheBonesOfTheFirst)
{
    std::string text(kSmallSkeleton);
    // The second hierarchy names no bones, so lhip can only be found below the new root if it was
    // moved there from the old one.
    text += ":root\n  axis ZYX\n  orientation 0 0 90\n:hierarchy\n";
    ASSERT_TRUE(Read(text)) << failure;
    // Rotation orders are stored as codes: 10 for ZYX here, where XYZ gives 0.
    EXPECT_EQ(skeleton->mRoot->mRotationOrder, 10);
    ASSERT_NE(Bone("lhip"), nullptr);
    EXPECT_EQ(Bone("lhip")->mParent, skeleton->mRoot.get());
}

TEST_F(AsfFileTest, KeepsLongNamesWhole)
{
    const std::string name(2000, 'n');
    std::string text(":root\n:bonedata\n begin\n  name ");
    text += name + "\n  direction 0 1 0\n  length 1\n end\n:hierarchy\n begin\n  " + name + " nobody\n end\n";
    // The read is meant to fail, on the child "nobody". The bone was already attached under the
    // root by then, so its full name can still be checked in the skeleton left behind.
    EXPECT_FALSE(Read(text));
    ASSERT_NE(Bone(name.c_str()), nullptr);
    EXPECT_NE(failure.find("Unknown child bone name (nobody)"), std::string::npos) << failure;
    // Messages quoting the name are cut.
    text = ":root\n:bonedata\n begin\n  name a\n  direction 0 1 0\n  length 1\n end\n"
           ":hierarchy\n begin\n  " + name + " a\n end\n";
    EXPECT_FALSE(Read(text));
    // The name alone has 2000 characters, so a message below 1100 proves it was cut.
    EXPECT_LT(failure.size(), 1100u);
    EXPECT_NE(failure.find("Unknown parent bone name (nnnn"), std::string::npos);
}

// Each file fails, and says why.
struct HostileCase {
    const char* name;
    std::string text;
    // A part of the expected message, searched for within the whole failure text, so wording
    // around it may change freely.
    const char* reason;
};

// Name, direction and length are what a bone needs to be accepted; id, axis and dof may be
// missing. The cases below leave out one of the three at a time.
const std::string kBone = " begin\n  name a\n  direction 0 1 0\n  length 1\n end\n";
// Built from kBone, so it must stay below it: globals in one source file are initialised from top
// to bottom.
const std::string kTwoBones = kBone + " begin\n  name b\n  direction 0 1 0\n  length 1\n end\n";

const std::vector<HostileCase>& HostileCases()
{
    // Several texts stop right at the faulty line, so the reason shows that reading ended there
    // and not at the missing "end". In MissingLimits two channels meet a single pair of limits. In
    // TwoBonesEachOthersParent "a b" is fine, and "b a" would then close a loop.
    static const std::vector<HostileCase> cases = {
        {"Empty", "", "no root"},
        {"BoneDataBeforeRoot", ":bonedata\n" + kBone + ":root\n:hierarchy\n", "Bone data before the root"},
        {"EndsInsideRoot", ":root\n  axis xyz\n", "end of file"},
        {"UnknownRootOrder", ":root\n  axis abc\n:hierarchy\n", "Unknown rotation order"},
        {"SevenRootChannels", ":root\n  order tx ty tz rx ry rz tx\n:hierarchy\n", "More than 6 channels"},
        {"SevenBoneChannels", ":root\n:bonedata\n begin\n  name a\n  dof rx ry rz tx ty tz rx\n", "More than 6"},
        {"ForbiddenBoneName", ":root\n:bonedata\n begin\n  name root\n", "Forbidden bone name"},
        {"NoName", ":root\n:bonedata\n begin\n  direction 0 1 0\n  length 1\n end\n", "Bone has no name"},
        {"NoDirection", ":root\n:bonedata\n begin\n  name a\n  length 1\n end\n", "Bone has no direction"},
        {"NoLength", ":root\n:bonedata\n begin\n  name a\n  direction 0 1 0\n end\n", "Bone has no length"},
        {"UnreadableDirection", ":root\n:bonedata\n begin\n  name a\n  direction x\n", "Can't read bone direction"},
        {"UnreadableLength", ":root\n:bonedata\n begin\n  name a\n  length x\n", "Can't read bone length"},
        {"UnreadableAxis", ":root\n:bonedata\n begin\n  name a\n  axis x\n", "local coordinate system"},
        {"UnknownBoneOrder", ":root\n:bonedata\n begin\n  name a\n  axis 0 0 0 abc\n", "Unknown rotation order"},
        {"MissingLimits", ":root\n:bonedata\n begin\n  name a\n  dof rx ry\n  limits (0 1)\n  end\n",
         "Can't read dof limits"},
        {"RecordCutBySection", ":root\n:bonedata\n begin\n  name a\n:hierarchy\n", "without \"end\""},
        {"UnknownParent", ":root\n:bonedata\n" + kBone + ":hierarchy\n begin\n  x a\n end\n",
         "Unknown parent bone name (x)"},
        {"UnknownChild", ":root\n:bonedata\n" + kBone + ":hierarchy\n begin\n  a x\n end\n",
         "Unknown child bone name (x)"},
        {"BoneNamingItself", ":root\n:bonedata\n" + kBone + ":hierarchy\n begin\n  a a\n end\n",
         "can't be its own ancestor"},
        {"TwoBonesEachOthersParent",
         ":root\n:bonedata\n" + kTwoBones + ":hierarchy\n begin\n  a b\n  b a\n end\n", "its own ancestor"},
        {"NoName section", ":name\n:root\n", "Can't read skeleton name"},
    };
    return cases;
}

TEST_F(AsfFileTest, RefusesHostileFiles)
{
    for (const HostileCase& c : HostileCases()) {
        SCOPED_TRACE(c.name);
        // Read starts from a fresh skeleton, so nothing attached by one case reaches the next.
        EXPECT_FALSE(Read(c.text));
        EXPECT_NE(failure.find(c.reason), std::string::npos) << failure;
        // What was attached before the failure is still a tree, deleted
        // with the skeleton: the sanitizers watch.
    }
}

// A chain of bones, each the parent of the next, written top down (the
// order that makes a naive ancestor walk quadratic).
std::string Chain(int count)
{
    std::string text(":root\n:bonedata\n");
    // An estimate to avoid repeated growth: a bone's record and its hierarchy line take 68 bytes
    // together with one-digit numbers and 83 with six-digit ones. The string still grows if it
    // falls short.
    text.reserve(static_cast<size_t>(count) * 80);
    for (int i = 0; i < count; ++i)
        text += " begin\n  name b" + std::to_string(i) + "\n  direction 0 1 0\n  length 1\n  dof rx\n end\n";
    text += ":hierarchy\n begin\n";
    // One link fewer than bones: a count of 3 gives "b0 b1" and "b1 b2". No line claims b0, which
    // therefore stays under the root.
    for (int i = 0; i + 1 < count; ++i)
        text += "  b" + std::to_string(i) + " b" + std::to_string(i + 1) + "\n";
    text += " end\n";
    return text;
}

TEST_F(AsfFileTest, ReadsAChainAsDeepAsTheLimit)
{
    ASSERT_TRUE(Read(Chain(YAsfFile::kMaxDepth))) << failure;
    // Finding b999 needs a limit of at least 1000 bones. Its translation is relative to the
    // parent, so it is one bone length even this far down, not the sum of the chain.
    const YAsfBone* bone = Bone("b999");
    ASSERT_NE(bone, nullptr);
    // Each bone starts at the tip of its parent: one inch further up.
    EXPECT_NEAR(bone->mBindTranslation.y, 2.54, 1e-9);
}

TEST_F(AsfFileTest, RefusesADeeperChainQuickly)
{
    // One bone more than the chain accepted above, which pins the limit from both sides.
    EXPECT_FALSE(Read(Chain(YAsfFile::kMaxDepth + 1)));
    EXPECT_NE(failure.find("deeper than"), std::string::npos) << failure;
    // No time is measured. Walking from each bone up to the root would take about 200000 * 200000
    // / 2, or 20 billion steps, so a slow check would show as a test that hardly ends.
    EXPECT_FALSE(Read(Chain(200000)));
    EXPECT_NE(failure.find("deeper than"), std::string::npos) << failure;
}

// The text of a small skeleton, worked out by hand from the format's
// layout: two blanks per level, "order" followed by " tx" and so on.
const char kWrittenSkeleton[] =
    ":version 1.10\n"
    ":name ASF\n"
    ":units\n"
    "  mass 1\n"
    "  length 1\n"
    "  angle deg\n"
    ":documentation\n"
    "  ASF file generated by Vostrel\n"
    ":root\n"
    "  axis xyz\n"
    "  order  tx ty tz rx ry rz\n"
    "  position 0 0 0\n"
    "  orientation 0 0 0\n"
    ":bonedata\n"
    "  begin\n"
    "    id 1\n"
    "    name hip\n"
    "    direction 0 1 0\n"
    "    length 10\n"
    "    axis 0 0 90 xyz\n"
    "    dof rx ry rz\n"
    "  end\n"
    "  begin\n"
    "    id 2\n"
    "    name knee\n"
    "    direction 1 0 0\n"
    "    length 2.5\n"
    "    axis 0 0 0 xyz\n"
    "  end\n"
    "  begin\n"
    "    id 3\n"
    "    name tail\n"
    "    direction 0 0 -1\n"
    "    length 0.125\n"
    "    axis -45 0 0 xyz\n"
    "    dof tx\n"
    "  end\n"
    ":hierarchy\n"
    "  begin\n"
    "    root hip tail\n"
    "    hip knee\n"
    "  end\n";

// The caller owns the bone until AddChild takes it over. The channel codes are those of the
// reader: 0 1 2 for tx ty tz, 5 4 3 for rx ry rz.
std::unique_ptr<YAsfBone> MakeBone(const char* name, YVector4 direction, double length, YVector4 axis,
                                   std::initializer_list<int> dof)
{
    auto bone = std::make_unique<YAsfBone>(name);
    bone->mDirection = direction;
    bone->mLength = length;
    bone->mAxis = axis;
    // A refused code is reported with EXPECT because ASSERT returns without a value, which does
    // not compile in a function returning a bone.
    for (int code : dof)
        EXPECT_TRUE(bone->AddDof(code));
    return bone;
}

TEST_F(AsfFileTest, WritesTheHandCheckedText)
{
    skeleton.reset(new YMoxAsfScene());
    skeleton->mName = "ASF";
    skeleton->mRoot = MakeBone("root", {}, 0, {}, {0, 1, 2, 5, 4, 3});
    // AddChild returns a plain pointer to the bone it now owns, so hip stays usable for hanging
    // the knee below it.
    YAsfBone* hip = skeleton->mRoot->AddChild(MakeBone("hip", {0, 1, 0, 1}, 10, {0, 0, 90, 0}, {5, 4, 3}));
    // The empty last list means no channels, and the expected text has no dof line for the knee.
    // The tail's {0} is a list with one code, tx. Ids run depth first, so the knee gets 2 and the
    // tail 3.
    hip->AddChild(MakeBone("knee", {1, 0, 0, 1}, 2.5, {}, {}));
    skeleton->mRoot->AddChild(MakeBone("tail", {0, 0, -1, 1}, 0.125, {-45, 0, 0, 0}, {0}));
    {
        YAsfFile file(false);
        ASSERT_FALSE(file.Open(path.c_str(), "w"));
        ASSERT_TRUE(file.Write(skeleton.get()));
        // Closed before the bytes are compared, since buffered text may not have reached the disk
        // earlier. Like Open, Close returns true on failure.
        ASSERT_FALSE(file.Close());
    }
    EXPECT_EQ(moxtest::ReadAll(path), kWrittenSkeleton);

    // And it reads back: the same tree, channels, and lengths in
    // centimetres (the unit is one inch).
    ASSERT_TRUE(Read(kWrittenSkeleton)) << failure;
    // Looked up by name again, because the hip pointer above belongs to the skeleton that Read has
    // just replaced.
    ASSERT_NE(Bone("knee"), nullptr);
    EXPECT_EQ(Bone("knee")->mParent, Bone("hip"));
    EXPECT_EQ(Dof(*Bone("tail")), (std::vector<int>{0}));
    // 10 inches at a unit of 1 become 10 * 2.54 = 25.4. The axis below is already in degrees and
    // comes back unchanged.
    EXPECT_DOUBLE_EQ(Bone("hip")->mLength, 25.4);
    EXPECT_DOUBLE_EQ(Bone("hip")->mAxis.z, 90.0);
}

} // namespace
