// The HTR file: header, hierarchy, base positions and frames parsed into
// segments, the skeleton and keys built from them, and hostile files.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "animation/YFCurve.h"
#include "animation/YFCurveSettings.h"
#include "fileio/YStreamOptionsMotion.h"
#include "formats/motion/YHtrFile.h"
#include "geometry/YMoxPose.h"
#include "kernel/YMatrix.h"
#include "kernel/YSettingsFile.h"
#include "kernel/YSystem.h"
#include "scene/YMoxObjectManager.h"
#include "scene/YMoxScene.h"
#include "scene/YMoxTakeNode.h"
#include "scene/attributes/YMoxSkeleton.h"
#include "scene/node/YMoxNode.h"
#include "scene/node/YMoxNodeLimitsAccessor.h"
#include "support/AddressSpaceLimit.h"
#include "support/TempDir.h"

#ifdef MOX_TEST_SANITIZED
// Read by AddressSanitizer at start-up: a block past 256 MB is reported at
// once, so that an announced count that sizes keys fails fast.
extern "C" const char* __asan_default_options() { return "max_allocation_size_mb=256"; }
#endif

namespace {

// Default tolerance of ExpectVector, for lengths in centimetres and angles in degrees. Rotations
// are compared as matrices in ExpectRotation, with a tighter bound of their own.
constexpr double kTolerance = 1e-4;

// The header of the hand-written sample; tests replace lines of it.
const char* const kHeader = "# hand-written sample\n"
                            "[Header]\n"
                            "FileType htr\n"
                            "DataType HTRS\n"
                            "FileVersion 1\n"
                            "NumSegments 3\n"
                            "NumFrames 2\n"
                            "DataFrameRate 30\n"
                            "EulerRotationOrder ZYX\n"
                            "CalibrationUnits mm\n"
                            "RotationUnits Degrees\n"
                            "GlobalAxisofGravity Y\n"
                            "BoneLengthAxis Y\n"
                            "ScaleFactor 1.0\n";
// GLOBAL in the parent column marks the root. The line order fixes the segment indices: 0 is Hips,
// 1 is Spine, 2 is Head.
const char* const kHierarchy = "[SegmentNames&Hierarchy]\n"
                               "Hips\tGLOBAL\n"
                               "Spine\tHips\n"
                               "Head\tSpine\n";
// Each line holds a name, three translations, three rotations and the bone length. The order
// follows the hierarchy lines; a case in HostileFiles shows that a differing order makes Read
// fail.
const char* const kBase = "[BasePosition]\n"
                          "Hips\t10\t900\t20\t0\t0\t0\t150\n"
                          "Spine\t0\t150\t0\t0\t0\t90\t300\n"
                          "Head\t0\t300\t0\t0\t0\t0\t100\n";
// Blocks in another order than the hierarchy lines.
const char* const kFrames = "[Hips]\n"
                            "1\t0\t0\t0\t0\t0\t0\t1.0\n"
                            "2\t100\t0\t-50\t30\t0\t0\t1.0\n"
                            "[Head]\n"
                            "1\t0\t0\t0\t0\t0\t0\t1.0\n"
                            "2\t0\t0\t0\t0\t45\t0\t1.0\n"
                            "[Spine]\n"
                            "1\t0\t0\t0\t0\t0\t0\t1.0\n"
                            "2\t0\t0\t0\t0\t0\t-90\t1.0\n"
                            "[EndOfFile]\n";

// The complete, valid file. The sections must come in this order, as the reader refuses a
// hierarchy ahead of the header or base positions ahead of the hierarchy.
std::string Sample()
{
    return std::string(kHeader) + kHierarchy + kBase + kFrames;
}

// The text with the first occurrence of from replaced by to.
std::string Replace(std::string text, const std::string& from, const std::string& to)
{
    // Only the first match is replaced, so the search text must be long enough to hit the intended
    // line. "[Head]" needs its closing bracket, for instance, or it would match the start of
    // "[Header]".
    const size_t at = text.find(from);
    // EXPECT rather than ASSERT, as an ASSERT can't be used in a function that returns a value.
    // When nothing matches, the test is marked as failed and the text comes back unchanged.
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

// One list for the whole program, because the callbacks given to the file are plain functions
// without a context argument. The constructor of Htr empties it, so it holds the messages of the
// latest Htr only.
std::vector<std::string>& Messages()
{
    static std::vector<std::string> messages;
    return messages;
}

// Serves as both the error and the warning callback, so a test can't tell the two kinds apart. The
// text is copied into a string and may go away after the call.
void Collect(const char* text)
{
    Messages().push_back(text);
}

// Matches any part of a message, with case. An empty part matches as soon as one message exists,
// and fails when there is none.
bool AnyMessageHolds(const std::string& part)
{
    for (const std::string& m : Messages())
        if (m.find(part) != std::string::npos)
            return true;
    return false;
}

// The import clean-up switched off for the life of a scope, so that every
// key read stays to be checked.
struct NoKeyCleanUp {
    // The member initialisers run before the constructor body, so both fields hold the settings as
    // they were before the body changes them.
    const bool reducer = GetImportConstantKeyReducer();
    const int filter = GetImportRotationFilter();
    NoKeyCleanUp()
    {
        SetImportConstantKeyReducer(false);
        SetImportRotationFilter(0);
    }
    // The settings are global to the process. Without this restore, every later test would run
    // with the clean-up switched off.
    ~NoKeyCleanUp()
    {
        SetImportConstantKeyReducer(reducer);
        SetImportRotationFilter(filter);
    }
};

// One HTR text read step by step as the HTR reader does, into a fresh
// scene below a reference node, without the key clean-up unless asked.
struct Htr {
    // Declared first and so destroyed last: the old settings come back only after the file, the
    // scene and the options are gone. It stays null when a test asks for the clean-up.
    std::unique_ptr<NoKeyCleanUp> noCleanUp;
    moxtest::TempDir dir;
    // Must stay above scene and reference, whose initialisers call it. Members are initialised in
    // the order of their declaration, whatever the order of use.
    YMoxObjectManager manager;
    YMoxScene* scene = manager.CreateScene();
    YMoxNode* reference = manager.CreateNode("HTR:reference");
    std::unique_ptr<YStreamOptionsMotion> options = YStreamOptionsMotion::Create();
    std::unique_ptr<YHtrFile> file = std::make_unique<YHtrFile>(true);

    explicit Htr(const std::string& text, bool minimize = false, bool cleanUp = false)
    {
        if (!cleanUp)
            noCleanUp = std::make_unique<NoKeyCleanUp>();
        // Drops what an earlier Htr reported, so that a message found later belongs to this text.
        Messages().clear();
        const std::string path = dir.File("sample.htr");
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before Open reads it. Binary mode keeps the line ends as they are in the text.
        std::ofstream(path, std::ios::binary) << text;
        // Overrides the value that the YHtrFile constructor took from the settings file, so the
        // results don't depend on the settings of the machine.
        file->SetMinimizeRotationOffset(minimize);
        file->SetErrorCallback(Collect);
        file->SetWarningCallback(Collect);
        // Open returns false on success, the reverse of the reading steps below, which return
        // true.
        EXPECT_FALSE(file->Open(path.c_str(), "r"));
    }

    bool ReadOptions() { return file->ReadOptions(options.get()); }
    // Works with or without ReadOptions before it: the tests call it both ways, and it reads the
    // header itself in either case.
    bool Read() { return file->Read(options.get()); }
    bool Build() { return file->BuildNodes(&manager, reference, "sample", options.get()); }
    // Needs the nodes that Build makes and fails without them. It goes on from the first frame
    // block, where Read stopped, and may lower the frame count in the options to what the file
    // has.
    bool Animate() { return file->ReadAnimation(options.get(), reference); }
    // Every step up to the keys.
    bool ReadAll() { return ReadOptions() && Read() && Build() && Animate(); }

    YHtrSegment* Segment(const char* name) { return file->FindSegment(name); }
    // Takes a curve index such as YHtrSegment::eTX. The result is null for an unknown name, and
    // can be null for a segment whose curves have not been made yet.
    YFCurve* Curve(const char* name, int curve)
    {
        YHtrSegment* segment = Segment(name);
        return segment ? segment->mCurves[curve] : nullptr;
    }
    // The values of key k of TX, TY, TZ (translation) or RX, RY, RZ.
    YVector4 Keys(const char* name, int first, int k)
    {
        // The segment must exist and key k must be present on all three curves. The loop relies on
        // the three curves of a group having consecutive indices, and on x, y and z lying one
        // after the other; w stays 0.
        YVector4 v(0.0, 0.0, 0.0, 0.0);
        for (int c = 0; c < 3; ++c)
            (&v.x)[c] = Curve(name, first + c)->KeyGetValue(k);
        return v;
    }
};

// Leaves w out of the comparison, since it differs between points and angle triples here.
void ExpectVector(const YVector4& actual, double x, double y, double z, double tolerance = kTolerance)
{
    EXPECT_NEAR(actual.x, x, tolerance);
    EXPECT_NEAR(actual.y, y, tolerance);
    EXPECT_NEAR(actual.z, z, tolerance);
}

// The rotation of an Euler XYZ triple as a matrix.
YMathMatrix Rotation(const YVector4& euler)
{
    YMathMatrix m;
    MatrixSetRotation(m, euler.x, euler.y, euler.z);
    return m;
}

// Rotations are compared as matrices because different Euler triples can describe the same turn:
// (180, 180, 0) and (0, 0, 180) are one example. Comparing the angles would reject a right result.
void ExpectRotation(const YMathMatrix& actual, const YMathMatrix& expected)
{
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(actual.m[r][c], expected.m[r][c], 1e-6) << r << "," << c;
}

} // namespace

// --- parsing ----------------------------------------------------------------------------

TEST(HtrFile, ReadsHeaderHierarchyAndBasePositions)
{
    // Every step is run by hand here, as the checks in between look at the state that each one
    // leaves for the next.
    Htr htr(Sample());
    ASSERT_TRUE(htr.ReadOptions());
    EXPECT_EQ(htr.options->GetFrameCount(), 2);
    EXPECT_NEAR(htr.options->GetFrameRate(), 30.0, 1e-9);
    EXPECT_EQ(htr.options->GetOption(YStreamOptionsMotion::eImportCreateReferenceNode), 1);
    ASSERT_TRUE(htr.Read());
    // Read must stop in front of the first frame block without consuming it, because ReadAnimation
    // continues from this position.
    EXPECT_EQ(std::string(htr.file->GetPosition()).substr(0, 6), "[Hips]") << "the first frame block is current";
    EXPECT_EQ(htr.file->GetSection(), YHtrFile::eSectionBasePositionDone);
    EXPECT_EQ(htr.file->GetHeaderSegmentCount(), 3);
    EXPECT_EQ(htr.file->GetHeaderFrameCount(), 2);
    EXPECT_EQ(htr.file->GetFrameRate(), 30);
    EXPECT_EQ(htr.file->GetRotationOrder(), 0);
    // The factor from file units to centimetres: the sample is in millimetres with a scale factor
    // of 1, so 0.1 / 1.0 = 0.1.
    EXPECT_DOUBLE_EQ(htr.file->GetLengthScale(), 0.1);
    ASSERT_EQ(htr.file->GetSegmentCount(), 3);

    const YHtrSegment* spine = htr.file->GetSegment(1);
    EXPECT_STREQ(spine->mName.Buffer(), "Spine");
    EXPECT_STREQ(spine->mParentName.Buffer(), "Hips");
    // 150 mm in the file times 0.1 gives 15 cm; the length goes the same way, from 300 to 30.
    ExpectVector(spine->mBaseTranslation, 0.0, 15.0, 0.0);
    EXPECT_DOUBLE_EQ(spine->mLength, 30.0);
    ExpectRotation(spine->mBaseRotation, Rotation(YVector4(0, 0, 90, 0)));
    ExpectVector(htr.file->GetSegment(0)->mBaseTranslation, 1.0, 90.0, 2.0);
    EXPECT_STREQ(htr.file->GetSegment(2)->mParentName.Buffer(), "Spine");
}

TEST(HtrFile, ReadsHeaderValuesAndUnits)
{
    using Edits = std::vector<std::pair<std::string, std::string>>;
    // Lengths are multiplied by the centimetres in a unit and divided by the scale factor. The 10
    // of the Hips line becomes 10 x 2.54 / 2 = 12.7 for inches with factor 2, and 10 x 1 / 0.5 =
    // 20 for centimetres with factor 0.5.
    struct Case {
        const char* what;
        Edits edits;
        double baseX;          // the Hips base translation x, centimetres
        // In degrees even where the file has radians: its 90 is then 90 radians, about 5156.6
        // degrees, compared modulo full turns through the matrix.
        YVector4 baseRotation; // of Spine, as Euler XYZ
        // 0 for X, 1 for Y, 2 for Z. Without a BoneLengthAxis line it is 1 as well, but the
        // rotation below then stays without a turn of X, unlike in a file that names Y.
        int boneAxis;
        YVector4 boneRow0; // the bone-axis rotation's image of X
    } const cases[] = {
        {"inches with scale factor 2", {{"Units mm", "Units in"}, {"ScaleFactor 1.0", "ScaleFactor 2"}}, 12.7,
         {0, 0, 90, 0}, 1, {0, 1, 0, 0}},
        {"centimetres with scale factor 0.5", {{"Units mm", "Units cm"}, {"ScaleFactor 1.0", "ScaleFactor 0.5"}},
         20.0, {0, 0, 90, 0}, 1, {0, 1, 0, 0}},
        {"unknown units keep millimetres", {{"Units mm", "Units furlongs"}}, 1.0, {0, 0, 90, 0}, 1, {0, 1, 0, 0}},
        {"radians", {{"Units Degrees", "Units Radians"}}, 1.0, {0, 0, 90 * 57.29577951308232, 0}, 1, {0, 1, 0, 0}},
        {"no bone length axis", {{"BoneLengthAxis Y\n", ""}}, 1.0, {0, 0, 90, 0}, 1, {1, 0, 0, 0}},
        {"bone length axis Z", {{"BoneLengthAxis Y", "BoneLengthAxis Z"}}, 1.0, {0, 0, 90, 0}, 2, {0, 0, 1, 0}},
        {"bone length axis X", {{"BoneLengthAxis Y", "BoneLengthAxis X"}}, 1.0, {0, 0, 90, 0}, 0, {1, 0, 0, 0}},
        {"two keys on one line", {{"NumSegments 3\nNumFrames 2\n", "NumSegments 3 NumFrames 2\n"}}, 1.0,
         {0, 0, 90, 0}, 1, {0, 1, 0, 0}},
        {"keywords in any case", {{"FileType htr", "FileType HTR"}, {"Order ZYX", "Order zyx"}}, 1.0,
         {0, 0, 90, 0}, 1, {0, 1, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string text = Sample();
        // Each edit works on the result of the one before, so an edit must not remove the text
        // that a later one looks for.
        for (const auto& edit : c.edits)
            text = Replace(text, edit.first, edit.second);
        Htr htr(text);
        ASSERT_TRUE(htr.Read());
        // Checked in every case, but needed above all for the two keys on one line: a reader that
        // dropped the rest of the line after NumSegments would not get the 2.
        EXPECT_EQ(htr.file->GetHeaderFrameCount(), 2);
        EXPECT_NEAR(htr.file->GetSegment(0)->mBaseTranslation.x, c.baseX, 1e-9);
        ExpectRotation(htr.file->GetSegment(1)->mBaseRotation, Rotation(c.baseRotation));
        EXPECT_EQ(htr.file->GetBoneLengthAxis(), c.boneAxis);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(htr.file->GetBoneAxisRotation().m[0][i], (&c.boneRow0.x)[i], 1e-12);
    }
}

TEST(HtrFile, AppliesEachRotationColumnAboutItsOwnAxis)
{
    // The order lists the axes from the last applied to the first applied.
    const struct {
        const char* order;
        int axes[3]; // in application order, 0 = X
    } orders[] = {{"ZYX", {0, 1, 2}}, {"YXZ", {2, 0, 1}}, {"XZY", {1, 2, 0}},
                  {"ZXY", {1, 0, 2}}, {"YZX", {0, 2, 1}}, {"XYZ", {2, 1, 0}}};
    // The columns of the file are X, Y and Z whatever the order line says; only the sequence of
    // the turns changes. Three different angles make a swapped axis or sequence show up in the
    // matrix.
    const double columns[3] = {10.0, 20.0, 30.0};
    for (const auto& o : orders) {
        SCOPED_TRACE(o.order);
        // The turns composed one by one: the first applied is the leftmost.
        YMathMatrix expected;
        // For "YXZ" the axes are 2, 0, 1: first 30 degrees about Z, then 10 about X, then 20 about
        // Y. The product builds on the default-constructed matrix, which has to be the identity.
        for (const int axis : o.axes) {
            YVector4 turn(0.0, 0.0, 0.0, 0.0);
            (&turn.x)[axis] = columns[axis];
            MatrixMult33(expected, Rotation(turn), expected);
        }
        std::string text = Replace(Sample(), "EulerRotationOrder ZYX", std::string("EulerRotationOrder ") + o.order);
        // The same three angles go into a base position and, below, into a frame line, as both
        // have to obey the order of the header.
        text = Replace(text, "Head\t0\t300\t0\t0\t0\t0\t100", "Head\t0\t300\t0\t10\t20\t30\t100");
        text = Replace(text, "2\t100\t0\t-50\t30\t0\t0\t1.0", "2\t100\t0\t-50\t10\t20\t30\t1.0");
        Htr htr(text);
        // The base rotation is there after Read, but the frame rotation can be seen only in the
        // keys, so all the steps are needed. The keys are Euler XYZ for each of the six orders.
        ASSERT_TRUE(htr.ReadAll());
        ExpectRotation(htr.Segment("Head")->mBaseRotation, expected);
        // The root's frame rotation before its identity base rotation.
        ExpectRotation(Rotation(htr.Keys("Hips", YHtrSegment::eRX, 1)), expected);
    }
}

// --- the skeleton and its keys ------------------------------------------------------------

TEST(HtrFile, BuildsTheSkeletonWithEndNodesAndLimits)
{
    Htr htr(Sample());
    ASSERT_TRUE(htr.Read());
    // Build needs only what Read has left: the default transforms come from the base positions, so
    // no frame has been read in this test.
    ASSERT_TRUE(htr.Build());
    // A single root is required: Build refuses a hierarchy with none or with two, as the cases in
    // HostileFiles show.
    ASSERT_EQ(htr.reference->GetChildCount(), 1);
    YMoxNode* hips = htr.reference->GetChild(0);
    EXPECT_STREQ(hips->GetName().Buffer(), "Model::Hips");
    ASSERT_EQ(hips->GetChildCount(), 1);
    YMoxNode* spine = hips->GetChild(0);
    ASSERT_EQ(spine->GetChildCount(), 1);
    YMoxNode* head = spine->GetChild(0);
    ASSERT_EQ(head->GetChildCount(), 1) << "a leaf gets an end node";
    YMoxNode* end = head->GetChild(0);
    EXPECT_STREQ(end->GetName().Buffer(), "Model::Head_End");
    EXPECT_EQ(end->GetChildCount(), 0);
    for (YMoxNode* node : {hips, spine, head, end}) {
        // The cast is unchecked and relies on Build having given each node a skeleton attribute,
        // the end node included.
        auto* skeleton = static_cast<YMoxSkeleton*>(node->GetNodeAttribute());
        ASSERT_NE(skeleton, nullptr);
        EXPECT_EQ(skeleton->GetSkeletonType(), eMoxSkeletonLimbNode);
    }
    EXPECT_EQ(htr.file->FindSegmentByNode(spine), htr.Segment("Spine"));
    // The end node is made up for the leaf and has no line in the file, so no segment answers for
    // it.
    EXPECT_EQ(htr.file->FindSegmentByNode(end), nullptr);

    // One buffer for all the getters below; each result is checked before the next call overwrites
    // it.
    YVector4 v;
    ExpectVector(spine->GetLclTranslation(v), 0.0, 15.0, 0.0);
    ExpectVector(spine->GetLclRotation(v), 0.0, 0.0, 90.0);
    ExpectVector(spine->GetLclScaling(v), 1.0, 1.0, 1.0);
    // The end node lies along the bone length axis, at the bone's length.
    ExpectVector(end->GetLclTranslation(v), 0.0, 10.0, 0.0);

    // The head's global rotation is the spine's quarter turn about Z; the
    // bone axis Y seen from there is -X, a half turn about Z from X.
    ExpectRotation(htr.Segment("Head")->mRestInverse, Rotation(YVector4(0, 0, -90, 0)));
    YMoxNodeLimitsAccessor limits(&head->GetLimits());
    ExpectRotation(Rotation(limits.GetRotationAxis()), Rotation(YVector4(0, 0, 180, 0)));
    ExpectRotation(Rotation(limits.GetDefault(YMoxNodeLimitsAccessor::eRotation)), Rotation(YVector4(0, 0, 180, 0)));
    // The limits are measured in the turned axes, where X runs along the bone. So the bone may
    // twist about itself by a full 180 degrees each way, while the two bends stop at 150.
    ExpectVector(limits.GetMin(YMoxNodeLimitsAccessor::eRotation), -180.0, -150.0, -150.0);
    ExpectVector(limits.GetMax(YMoxNodeLimitsAccessor::eRotation), 180.0, 150.0, 150.0);
    EXPECT_FALSE(limits.GetAuto(YMoxNodeLimitsAccessor::eRotation));
    EXPECT_FALSE(limits.GetRotationType());
}

TEST(HtrFile, KeysTheFramesAsTheFileComposesThem)
{
    Htr htr(Sample());
    ASSERT_TRUE(htr.ReadAll());
    // The time between two frames, from the 30 frames per second in the header. The file counts
    // its frames from 1 and the keys start at time 0, so frame 2 lies one period in.
    const YTime period = htr.options->GetFramePeriod();
    YFCurve* hipsX = htr.Curve("Hips", YHtrSegment::eTX);
    ASSERT_EQ(hipsX->KeyGetCount(), 2);
    EXPECT_EQ(hipsX->KeyGetTime(0), YTime(0));
    EXPECT_EQ(hipsX->KeyGetTime(1), period);
    EXPECT_EQ(hipsX->KeyGetInterpolation(1), static_cast<uint32_t>(YFCurveKey::eInterpolationCubic));
    EXPECT_EQ(hipsX->KeyGetTangentMode(1), static_cast<uint32_t>(YFCurveKey::eTangentAuto));
    // Translations add to the base; rotations turn before the base's.
    ExpectVector(htr.Keys("Hips", YHtrSegment::eTX, 0), 1.0, 90.0, 2.0);
    // Base plus frame, then to centimetres: x is (10 + 100) x 0.1 = 11, y stays 900 x 0.1 = 90,
    // and z is (20 - 50) x 0.1 = -3.
    ExpectVector(htr.Keys("Hips", YHtrSegment::eTX, 1), 11.0, 90.0, -3.0);
    ExpectVector(htr.Keys("Hips", YHtrSegment::eRX, 1), 30.0, 0.0, 0.0);
    ExpectVector(htr.Keys("Spine", YHtrSegment::eRX, 0), 0.0, 0.0, 90.0);
    // The frame's -90 about Z cancels the base's 90. In the first frame the file has zeros, so the
    // base rotation alone remains.
    ExpectVector(htr.Keys("Spine", YHtrSegment::eRX, 1), 0.0, 0.0, 0.0);
    ExpectVector(htr.Keys("Head", YHtrSegment::eTX, 1), 0.0, 30.0, 0.0);
    ExpectVector(htr.Keys("Head", YHtrSegment::eRX, 1), 0.0, 45.0, 0.0);
    ExpectVector(htr.Keys("Head", YHtrSegment::eSX, 1), 1.0, 1.0, 1.0);
}

TEST(HtrFile, TakesTheRestRotationOutOfTheKeys)
{
    // The second argument asks for the rest rotations to be taken out, in contrast to the test
    // above, which reads the same sample.
    Htr htr(Sample(), true);
    ASSERT_TRUE(htr.ReadAll());
    // The rest frame becomes zero rotations, each segment placed in its
    // parent's frame without the parent's rest rotation.
    ExpectVector(htr.Keys("Hips", YHtrSegment::eTX, 0), 1.0, 90.0, 2.0);
    ExpectVector(htr.Keys("Spine", YHtrSegment::eTX, 0), 0.0, 15.0, 0.0);
    // The head sits 30 cm up the spine's Y axis. With the spine's rest turn of 90 degrees about Z
    // gone from its own keys, that offset has to be turned here instead: Y becomes -X, so (0, 30,
    // 0) becomes (-30, 0, 0).
    ExpectVector(htr.Keys("Head", YHtrSegment::eTX, 0), -30.0, 0.0, 0.0);
    for (const char* name : {"Hips", "Spine", "Head"})
        ExpectVector(htr.Keys(name, YHtrSegment::eRX, 0), 0.0, 0.0, 0.0);
    // Frame 2, worked by hand: the hips turn 30 about X, the spine's frame
    // and the head's turn about Y seen from the re-expressed frames.
    ExpectVector(htr.Keys("Hips", YHtrSegment::eTX, 1), 11.0, 90.0, -3.0);
    ExpectVector(htr.Keys("Hips", YHtrSegment::eRX, 1), 30.0, 0.0, 0.0);
    ExpectVector(htr.Keys("Spine", YHtrSegment::eTX, 1), 0.0, 15.0, 0.0);
    // The spine's rest pose is now zero, so its key is the change from rest: from 90 degrees to 0,
    // which is -90.
    ExpectVector(htr.Keys("Spine", YHtrSegment::eRX, 1), 0.0, 0.0, -90.0);
    ExpectVector(htr.Keys("Head", YHtrSegment::eTX, 1), -30.0, 0.0, 0.0);
    // The file turns the head 45 degrees about Y. Seen through the rest turn of 90 about Z that
    // axis is -X, and 45 about -X is -45 about X.
    ExpectVector(htr.Keys("Head", YHtrSegment::eRX, 1), -45.0, 0.0, 0.0);
    // The end node follows the bone in the re-expressed frame; the default
    // transforms keep the file's base positions.
    YMoxNode* head = htr.Segment("Head")->mNode;
    YVector4 v;
    ExpectVector(head->GetChild(0)->GetLclTranslation(v), -10.0, 0.0, 0.0);
    ExpectVector(htr.Segment("Spine")->mNode->GetLclRotation(v), 0.0, 0.0, 90.0);
}

TEST(HtrFile, RunsTheImportKeyCleanUp)
{
    const bool reducer = GetImportConstantKeyReducer();
    SetImportConstantKeyReducer(true);
    {
        // With cleanUp set, no NoKeyCleanUp is made, so the reducer switched on above is in force
        // while the keys are read.
        Htr htr(Sample(), false, true);
        ASSERT_TRUE(htr.ReadAll());
        // The head never moves: its translation keys reduce; the hips move.
        EXPECT_LT(htr.Curve("Head", YHtrSegment::eTY)->KeyGetCount(), 2);
        // The two keys hold 1 and 11, so neither can go without changing the motion.
        EXPECT_EQ(htr.Curve("Hips", YHtrSegment::eTX)->KeyGetCount(), 2);
        EXPECT_EQ(htr.Curve("Head", YHtrSegment::eSX)->KeyGetCount(), 2) << "scaling is not reduced";
    }
    // Comes after the inner scope, so the switch stays on for the whole life of the Htr.
    SetImportConstantKeyReducer(reducer);
}

TEST(HtrFile, ReadsTheRotationOffsetSettingAtConstruction)
{
    moxtest::TempDir folder;
    // A copy, since the buffer belongs to the settings folder that the next line replaces.
    const std::string saved = GetSettingsFolder().GetBuffer();
    SetSettingsFolder(folder.Path().c_str());
    // The temporary folder is still empty here, so this sees the default and not a stored value.
    EXPECT_TRUE(YHtrFile(false).GetMinimizeRotationOffset()) << "on without a setting";
    YSettingsFile settings("@Application.txt", folder.Path().c_str());
    for (const char* value : {"No", "yes", "YES", "maybe"}) {
        ASSERT_TRUE(settings.SetValue("MotionImportHTR", "MinimizeRotationOffset", value));
        // A new YHtrFile for each value, because the setting is read in the constructor only.
        // "yes" counts in any case and everything else in the list turns the option off; looking
        // at the first letter is enough to tell these four values apart.
        EXPECT_EQ(YHtrFile(false).GetMinimizeRotationOffset(), value[0] == 'y' || value[0] == 'Y') << value;
    }
    SetSettingsFolder(saved.c_str());
}

TEST(HtrFile, KeysOnlyTheFramesTheOptionsAsk)
{
    const std::string text = Sample();
    {
        Htr htr(text);
        ASSERT_TRUE(htr.ReadOptions() && htr.Read() && htr.Build());
        // Has to come after ReadOptions, which puts the file's own count of 2 into the options.
        htr.options->SetFrameCount(1);
        ASSERT_TRUE(htr.Animate());
        EXPECT_EQ(htr.options->GetFrameCount(), 1);
        EXPECT_EQ(htr.Curve("Head", YHtrSegment::eRY)->KeyGetCount(), 1);
        // The spine's block is the last in the file. Its first key is right only if the rows not
        // asked for in the blocks of Hips and Head were passed over.
        ExpectVector(htr.Keys("Spine", YHtrSegment::eRX, 0), 0.0, 0.0, 90.0);
    }
    {
        Htr htr(text);
        ASSERT_TRUE(htr.ReadOptions() && htr.Read() && htr.Build());
        // More frames than the file holds are no error: the count is lowered and the read
        // succeeds.
        htr.options->SetFrameCount(30);
        ASSERT_TRUE(htr.Animate());
        EXPECT_EQ(htr.options->GetFrameCount(), 2) << "lowered to the file's frames";
        EXPECT_EQ(htr.Curve("Head", YHtrSegment::eRY)->KeyGetCount(), 2);
    }
}

TEST(HtrFile, BuildsAndFindsTheRestPose)
{
    Htr htr(Sample());
    ASSERT_TRUE(htr.ReadAll());
    const char* name = htr.reference->GetName().Buffer();
    ASSERT_TRUE(htr.file->BuildRestPose(&htr.manager, htr.scene, name));
    YMoxPose* pose = YHtrFile::FindRestPose(htr.scene, name);
    ASSERT_NE(pose, nullptr);
    EXPECT_EQ(pose->GetPoseType(), YMoxPose::eRestPose);
    EXPECT_EQ(YHtrFile::FindRestPose(htr.scene, "Model::Other"), nullptr);
    // As many entries as there are segments, although the skeleton has a fourth node, the end node
    // of the head.
    ASSERT_EQ(pose->GetCount(), 3);
    const int spine = pose->Find(htr.Segment("Spine")->mNode->GetName().Buffer());
    ASSERT_GE(spine, 0);
    EXPECT_TRUE(pose->IsLocalMatrix(spine));
    const YXMatrix matrix = pose->GetMatrix(spine);
    // Row 3 holds the translation and column 1 is Y, so this is the spine's 15 cm relative to the
    // hips. Row 0 is the image of X, which a turn of 90 degrees about Z puts on Y.
    EXPECT_NEAR(matrix.Get(3, 1), 15.0, 1e-9);
    EXPECT_NEAR(matrix.Get(0, 1), 1.0, 1e-9) << "X turned onto Y";
}

// --- writing ---------------------------------------------------------------------------------

TEST(HtrFile, WritesItsLinesAsTheFormatSpellsThem)
{
    moxtest::TempDir dir;
    const std::string path = dir.File("written.htr");
    {
        YHtrFile file(false);
        ASSERT_FALSE(file.Open(path.c_str(), "w"));
        // Segment count, frame count and rate, in that order. The calls below have to follow the
        // sequence of the sections and match these counts for the result to be readable.
        file.WriteHeader(2, 1, 25);
        file.WriteHierarchySection();
        // A null parent is written as GLOBAL and makes the segment the root.
        file.WriteHierarchy("Hips", nullptr);
        file.WriteHierarchy("Spine", "Hips");
        file.WriteBasePositionSection();
        // Lengths go out as they are given, in millimetres and without a conversion, and w is not
        // written.
        file.WriteBasePosition("Hips", YVector4(10, 900.5, -20, 1), YVector4(0, 90, 0, 0), 150);
        file.WriteBasePosition("Spine", YVector4(0, 150, 0, 1), YVector4(0, 0, 0, 0), 0.25);
        file.WriteFrameSection("Hips");
        // The scale column is not an argument; the expected text shows 1.0 in every frame line.
        file.WriteFrame(1, YVector4(1, 2, 3, 1), YVector4(4, 5, 6, 0));
        file.WriteFrameSection("Spine");
        file.WriteFrame(1, YVector4(0, 0, 0, 1), YVector4(-30, 0, 0.5, 0));
        file.WriteEndOfFile();
        // The file must be closed before it is read back below, or lines still in a buffer could
        // be absent. Like Open, Close returns false on success.
        ASSERT_FALSE(file.Close());
    }
    std::ifstream in(path, std::ios::binary);
    // The extra parentheses round the first iterator keep this from being parsed as the
    // declaration of a function.
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "[Header]\nFileType HTR\nDataType HTRS\nFileVersion 1\nNumSegments 2\nNumFrames 1\n"
                    "DataFrameRate 25\nEulerRotationOrder ZYX\nCalibrationUnits mm\nRotationUnits Degrees\n"
                    "GlobalAxisofGravity Y\nBoneLengthAxis Y\nScaleFactor 1.0\n"
                    "[SegmentNames&Hierarchy]\nHips\tGLOBAL\nSpine\tHips\n"
                    "[BasePosition]\nHips\t10\t900.5\t-20\t0\t90\t0\t150\nSpine\t0\t150\t0\t0\t0\t0\t0.25\n"
                    "[Hips]\n1\t1\t2\t3\t4\t5\t6\t1.0\n[Spine]\n1\t0\t0\t0\t-30\t0\t0.5\t1.0\n[EndOfFile]\n");
    // Read back: millimetres to centimetres, the segments and one key each.
    Htr htr(text);
    // Read without the rest rotations taken out, so the keys can be compared with the angles that
    // were written.
    ASSERT_TRUE(htr.ReadAll());
    ExpectVector(htr.Segment("Hips")->mBaseTranslation, 1.0, 90.05, -2.0);
    ExpectVector(htr.Keys("Spine", YHtrSegment::eRX, 0), -30.0, 0.0, 0.5);
}

// --- hostile files -------------------------------------------------------------------------

namespace {

// In the order in which the steps run: the test turns the index of a step into a Stage by a cast.
// None follows the four steps and stands for success.
enum class Stage { ReadOptions, Read, Build, Animate, None };

struct Hostile {
    const char* what;
    std::string text;
    Stage fails;         // the first step that fails
    const char* message; // a part of a reported message, or "" for none
};

// A chain in which each segment hangs below the one before: Chain(2) has the lines "s0 GLOBAL" and
// "s1 s0". Every base position has a turn of 5 degrees about Z. Frame blocks are left to the
// caller, as Read needs at least one after the base positions.
std::string Chain(int count)
{
    std::string text = "[Header]\nNumSegments " + std::to_string(count) + "\nNumFrames 1\n[SegmentNames&Hierarchy]\n";
    // With six-digit indices a segment takes 16 characters in the hierarchy and 22 in the base
    // positions, 38 in all, so 40 avoids growing the string for 200,000 segments.
    text.reserve(static_cast<size_t>(count) * 40);
    for (int i = 0; i < count; ++i)
        text += "s" + std::to_string(i) + " " + (i ? "s" + std::to_string(i - 1) : std::string("GLOBAL")) + "\n";
    text += "[BasePosition]\n";
    for (int i = 0; i < count; ++i)
        text += "s" + std::to_string(i) + " 0 1 0 0 0 5 1\n";
    return text;
}

std::vector<Hostile> HostileFiles()
{
    const std::string header = kHeader;
    const std::string sample = Sample();
    // Goes into the hierarchy and the base positions but not into the frame blocks, so that [Head]
    // names no segment any more and the failure comes in Animate.
    const std::string longName(2000, 'n');
    // Most cases change one spot of the valid sample, so the step that fails can be put down to
    // that spot. In the case of two segments each other's parent, Hips is still a root, so finding
    // a root is not enough to rule out a cycle.
    return {
        {"scale factor 0", Replace(sample, "ScaleFactor 1.0", "ScaleFactor 0"), Stage::ReadOptions,
         "Can't read scale factor"},
        {"scale factor not finite", Replace(sample, "ScaleFactor 1.0", "ScaleFactor inf"), Stage::ReadOptions,
         "Can't read scale factor"},
        {"scale factor nan", Replace(sample, "ScaleFactor 1.0", "ScaleFactor nan"), Stage::ReadOptions,
         "Can't read scale factor"},
        {"unknown file type", Replace(sample, "FileType htr", "FileType bvh"), Stage::ReadOptions,
         "Unknown file type"},
        {"unknown order", Replace(sample, "EulerRotationOrder ZYX", "EulerRotationOrder ZZZ"), Stage::ReadOptions,
         "Unknown euler rotation order"},
        {"segment count not a number", Replace(sample, "NumSegments 3", "NumSegments x"), Stage::ReadOptions,
         "Can't read segment count"},
        {"header only", header, Stage::ReadOptions, ""},
        {"hierarchy before header", std::string(kHierarchy) + header, Stage::ReadOptions, "Header not found"},
        {"base positions before hierarchy", header + kBase + kFrames, Stage::Read, "Hierarchy not found"},
        {"fewer hierarchy lines than segments", Replace(sample, "Head\tSpine\n", ""), Stage::Read,
         "Bad segment count"},
        {"a huge segment count", Replace(sample, "NumSegments 3", "NumSegments 2000000000"), Stage::Read,
         "Bad segment count"},
        {"a negative segment count", Replace(sample, "NumSegments 3", "NumSegments -3"), Stage::Read,
         "Bad segment count"},
        {"end of file after base positions", header + kHierarchy + kBase + "[EndOfFile]\n", Stage::Read,
         "Animation data not found"},
        {"base positions out of order", Replace(sample, "Hips\t10", "Spine\t10"), Stage::Read, ""},
        {"base position cut short", Replace(sample, "\t0\t0\t0\t150\n", "\n"), Stage::Read,
         "Can't read segment base rotation"},
        {"a parent name missing", Replace(sample, "Spine\tHips\n", "Spine\n"), Stage::Read,
         "Can't read parent name"},
        {"a segment its own parent", Replace(sample, "Head\tSpine", "Head\tHead"), Stage::Build, "cycle"},
        {"two segments each other's parent",
         Replace(sample, "Spine\tHips", "Spine\tHead"), Stage::Build,
         "cycle"},
        {"no root", Replace(sample, "Hips\tGLOBAL", "Hips\tHead"), Stage::Build, "No segment without parent"},
        {"two roots", Replace(sample, "Spine\tHips", "Spine\tGLOBAL"), Stage::Build, "both have no parent"},
        {"a block naming no segment", Replace(sample, "[Head]", "[Neck]"), Stage::Animate, ""},
        {"a block name in another case", Replace(sample, "[Head]", "[head]"), Stage::Animate, ""},
        {"a block name without brackets", Replace(sample, "[Head]", "(Head)"), Stage::Animate, ""},
        {"a block name of one bracket", Replace(sample, "[Head]", "["), Stage::Animate, ""},
        {"an empty block name", Replace(sample, "[Head]", "[]"), Stage::Animate, ""},
        {"a block given twice, another missing", Replace(sample, "[Head]", "[Spine]"), Stage::Animate,
         "No frames for segment Head"},
        {"a frame line without scale", Replace(sample, "2\t0\t0\t0\t0\t45\t0\t1.0", "2\t0\t0\t0\t0\t45\t0"),
         Stage::Animate, "Can't read frame scaling"},
        {"a frame line without rotation", Replace(sample, "2\t0\t0\t0\t0\t45\t0\t1.0", "2\t0\t0\t0"), Stage::Animate,
         "Can't read frame rotation"},
        {"frames cut short", Replace(sample, "2\t0\t0\t0\t0\t0\t-90\t1.0\n[EndOfFile]\n", ""), Stage::Animate,
         "Unexpected end of file"},
        {"a huge frame count", Replace(sample, "NumFrames 2", "NumFrames 2000000000"), Stage::Animate, ""},
        {"a name of 2,000 characters", Replace(Replace(sample, "Head\tSpine", longName + "\tSpine"),
                                               "Head\t0\t300", longName + "\t0\t300"),
         Stage::Animate, ""},
        {"no segments and an empty hierarchy",
         "[Header]\nNumSegments 0\n[SegmentNames&Hierarchy]\n[BasePosition]\n[EndOfFile]\n", Stage::Build,
         "No segment"},
        {"a rate of zero", Replace(sample, "DataFrameRate 30", "DataFrameRate 0"), Stage::None, ""},
        {"a negative rate", Replace(sample, "DataFrameRate 30", "DataFrameRate -30"), Stage::None, ""},
    };
}

} // namespace

TEST(HtrFile, RefusesHostileFilesAtTheRightStep)
{
    for (const Hostile& h : HostileFiles()) {
        SCOPED_TRACE(h.what);
        Htr htr(h.text, true);
        // The elements of a braced list are evaluated from left to right, so the steps run in
        // order. All four run even after a failure, which checks that a later step copes with what
        // a failed one left behind.
        const bool steps[] = {htr.ReadOptions(), htr.Read(), htr.Build(), htr.Animate()};
        Stage failed = Stage::None;
        for (int s = 0; s < 4; ++s) {
            if (!steps[s]) {
                failed = static_cast<Stage>(s);
                break;
            }
        }
        EXPECT_EQ(static_cast<int>(failed), static_cast<int>(h.fails));
        // An empty message means that nothing is checked here, not that the step must be silent.
        if (*h.message) {
            EXPECT_TRUE(AnyMessageHolds(h.message)) << (Messages().empty() ? "" : Messages().back());
        }
        // The bound holds even for the name of 2,000 characters, so long input must be cut before
        // it reaches a message.
        for (const std::string& m : Messages())
            EXPECT_LE(m.size(), 1023u);
        // Whatever failed, the records and the keys made stay consistent.
        for (int i = 0; i < htr.file->GetSegmentCount(); ++i) {
            const YHtrSegment* segment = htr.file->GetSegment(i);
            EXPECT_LE(segment->mName.GetLen(), 255);
            // A curve may be null when the failure came before the keys were made.
            for (const YFCurve* curve : segment->mCurves) {
                if (curve) {
                    // No block of the sample has more than two rows. This also covers the block
                    // given twice, whose rows must not add up to four keys, and the announced two
                    // billion frames.
                    EXPECT_LE(curve->KeyGetCount(), 2);
                }
            }
        }
    }
}

TEST(HtrFile, KeepsTheRowsReadOfACutBlock)
{
    // Two billion frames announced, two written: nothing is sized by the
    // announcement, and the block cut short keeps its rows.
    const moxtest::AddressSpaceLimit limit(moxtest::kTwoGiB);
    std::string text = Replace(Sample(), "NumFrames 2", "NumFrames 2000000000");
    Htr htr(text);
    ASSERT_TRUE(htr.ReadOptions());
    // ReadOptions passes on the announced number unchecked; the shortage is noticed only when the
    // rows are read.
    EXPECT_EQ(htr.options->GetFrameCount(), 2000000000);
    ASSERT_TRUE(htr.Read() && htr.Build());
    // The Hips block comes first: after its two rows the reader meets "[Head]" where the third row
    // should be, and stops there.
    EXPECT_FALSE(htr.Animate());
    YFCurve* x = htr.Curve("Hips", YHtrSegment::eTX);
    EXPECT_EQ(x->KeyGetCount(), 2);
    // The room is what is allocated, not what is filled. It may run ahead of the two keys by a
    // fixed amount, but must not follow the announced count.
    EXPECT_LE(x->KeyGetRoom(), 1024);
    ExpectVector(htr.Keys("Hips", YHtrSegment::eTX, 1), 11.0, 90.0, -3.0);
}

TEST(HtrFile, ReadsARateItRefusesAsTheDefaultMode)
{
    // Taken from fresh options, so the test holds whatever the default is.
    const int defaultMode = YStreamOptionsMotion::Create()->GetTimeMode();
    for (const char* rate : {"0", "-30"}) {
        Htr htr(Replace(Sample(), "DataFrameRate 30", std::string("DataFrameRate ") + rate));
        ASSERT_TRUE(htr.ReadOptions());
        EXPECT_EQ(htr.options->GetTimeMode(), defaultMode) << rate;
        // Key times advance by the period, so a zero or negative one would pile up the frames or
        // run them backwards.
        EXPECT_GT(htr.options->GetFramePeriod().Get(), 0) << rate;
    }
}

TEST(HtrFile, ReadsAnEmptyHierarchyOfNoSegments)
{
    // The hierarchy of no segments is complete at once: a surplus line is
    // skipped, and no base-position line is read.
    for (const char* lines : {"", "Hips GLOBAL\n"}) {
        Htr htr(std::string("[Header]\nNumSegments 0\n[SegmentNames&Hierarchy]\n") + lines +
                "[BasePosition]\n[EndOfFile]\n");
        ASSERT_TRUE(htr.Read()) << lines;
        EXPECT_EQ(htr.file->GetSegmentCount(), 0);
        // Read accepts the empty hierarchy, so the refusal has to come from Build.
        EXPECT_FALSE(htr.Build()) << "a skeleton needs a root";
    }
}

TEST(HtrFile, AnimatesOnlyAfterBuildingTheNodes)
{
    Htr htr(Sample());
    // Read has filled the segments, but they have no nodes yet whose curves could take keys.
    ASSERT_TRUE(htr.Read());
    EXPECT_FALSE(htr.Animate());
}

TEST(HtrFile, LinksAChainOfTwoHundredThousandSegments)
{
    // Deep trees are walked without recursion, in time linear in the size.
    const int count = 200000;
    // The one frame block is there so that Read finds animation data after the base positions. Its
    // content is never used, as Animate is not called.
    Htr htr(Chain(count) + "[s0]\n1 0 0 0 0 0 0 1\n");
    ASSERT_TRUE(htr.Read());
    ASSERT_EQ(htr.file->GetSegmentCount(), count);
    // Called directly instead of through Build, which checks the linking on its own without
    // creating 200,000 nodes.
    EXPECT_TRUE(htr.file->LinkSegments());
    // mParent is an index into the segments and not a pointer: segment 199,999 hangs below
    // 199,998.
    EXPECT_EQ(htr.file->GetSegment(count - 1)->mParent, count - 2);
}

TEST(HtrFile, BuildsAndKeysADeepChain)
{
    // Every segment turns 5 degrees about Z and every frame line is zero:
    // the keys, once the rest rotations are out, turn nothing.
    const int count = 3000;
    // The replacement has to come before the blocks are added, so that the header announces the
    // two rows each of them has.
    std::string text = Replace(Chain(count), "NumFrames 1", "NumFrames 2");
    for (int i = 0; i < count; ++i)
        text += "[s" + std::to_string(i) + "]\n1 0 0 0 0 0 0 1\n2 0 0 0 0 0 0 1\n";
    Htr htr(text, true);
    ASSERT_TRUE(htr.ReadAll());
    const YHtrSegment* last = htr.file->GetSegment(count - 1);
    // The last segment is the only leaf of the chain, so it carries an end node.
    ASSERT_EQ(last->mNode->GetChildCount(), 1);
    // 3,000 x 5 degrees is 15,000: 240 degrees into the turn.
    ExpectRotation(last->mRestInverse, Rotation(YVector4(0, 0, 120, 0)));
    // A wider tolerance than the default, since this key depends on rest rotations composed
    // through 3,000 levels and rounding adds up along the way.
    ExpectVector(htr.Keys("s2999", YHtrSegment::eRX, 1), 0.0, 0.0, 0.0, 1e-3);
    EXPECT_TRUE(htr.file->BuildRestPose(&htr.manager, htr.scene, "Model::chain"));
}
