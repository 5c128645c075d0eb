// The version-5800 writer's "Takes" section: its records by name, order and
// value, the take selected again after it, and animated scenes of several
// takes and every key kind round-tripped through the exporter and importer.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "animation/YFCurve.h"
#include "animation/YFCurveNode.h"
#include "fileio/YMoxIO.h"
#include "fileio/YStreamOptionsMox.h"
#include "fileio/YMoxObjectStore.h"
#include "fileio/native/YMoxReaderMox.h"
#include "fileio/native/YMoxWriterMox5.h"
#include "geometry/YMoxMaterial.h"
#include "geometry/YMoxTexture.h"
#include "scene/YMoxObjectManager.h"
#include "scene/YMoxScene.h"
#include "scene/YMoxSceneInfo.h"
#include "scene/YMoxSceneRegistry.h"
#include "scene/YMoxTakeNode.h"
#include "scene/YMoxTakeNodeContainer.h"
#include "scene/YTakeInfo.h"
#include "scene/node/YMoxNode.h"
#include "support/FieldTree.h"
#include "support/WriterSceneTest.h"

// The native reader's step that reads one object's block of a take.
class YMoxReaderMoxTestAccess {
public:
    static void ReadObjectTake(YMoxReaderMox& reader, YMoxTakeNodeContainer& object, const char* take)
    {
        reader.ReadObjectTake(*reader.GetFile(), object, YString(take), false, false);
    }
};

namespace {

using moxtest::FieldNode;
using Names = std::vector<std::string>;
using K = YFCurveKey;

constexpr int64_t kSecond = YTime::kTicksPerSecond;

// The names of the fields of an ASCII file's block in file order (the field
// reader groups a block's fields by name): the block is reached by the
// names of the blocks that hold it, each the first of its name from the
// top; comments are left out.
Names TextBlockOrder(const std::string& path, const Names& blocks)
{
    std::ifstream in(path);
    std::string line;
    Names out;
    size_t matched = 0; // blocks of the path entered
    int depth = 0;
    while (std::getline(in, line)) {
        const size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line[start] == ';')
            continue;
        line = line.substr(start);
        if (line == "}") {
            if (depth-- == static_cast<int>(blocks.size()) && matched == blocks.size())
                return out;
            continue;
        }
        const std::string name = line.substr(0, line.find(':'));
        const bool opens = line.back() == '{';
        if (depth == static_cast<int>(blocks.size()) && matched == blocks.size())
            out.push_back(name);
        if (opens) {
            if (depth == static_cast<int>(matched) && matched < blocks.size() && name == blocks[matched])
                ++matched;
            ++depth;
        }
    }
    return out;
}

// What a progress callback heard.
std::vector<std::pair<std::string, float>>& Heard()
{
    static std::vector<std::pair<std::string, float>> heard;
    return heard;
}
void RecordProgress(int, const char* text, float percentage) { Heard().emplace_back(text ? text : "", percentage); }

// Why the layout tests' scenes do not round-trip.
constexpr char kSurfacesOutsideGeometry[] =
    "the layout holds a texture or material only in the records of a geometry that uses it";

class YMoxWriterMox5TakesTest : public moxtest::WriterSceneTest {
public:
    YMoxWriterMox5TakesTest()
    {
        RoundTripAtEnd();
        roundTrip.encodings = {moxtest::Encoding::eBinary5800, moxtest::Encoding::eAscii5800};
    }

    YMoxNode* Node(const char* name, YMoxNode* parent = nullptr)
    {
        YMoxNode* node = manager->CreateNode(name);
        EXPECT_TRUE((parent ? parent : scene->GetRootNode())->AddChild(node));
        return node;
    }

    // Writes the scene into a new file; its path, or "" when the writer failed.
    std::string Write(int format, YMoxIO* io = nullptr)
    {
        YMoxWriterMox5 writer(manager.get(), io);
        writer.SetFileFormat(format);
        const std::string path = NextFile();
        if (!writer.Open(path.c_str()))
            return "";
        const bool written = writer.Write(scene, options.get());
        EXPECT_EQ(writer.GetLastErrorID(), -1) << writer.GetLastErrorString();
        return writer.Close() && written ? path : "";
    }

    // The binary file's document and Summary.
    void WriteBinary(FieldNode* document, FieldNode* summary)
    {
        const std::string path = Write(YMoxWriterMox5::eFormatBinary);
        ASSERT_FALSE(path.empty());
        ASSERT_TRUE(moxtest::ReadFieldFile(path, document, summary));
    }
};

// The curve of a channel of the object's take (made current on it).
YFCurve* Channel(YMoxTakeNodeContainer* object, const char* take, const char* channel)
{
    EXPECT_TRUE(object->SetCurrentTakeNodeByName(take));
    YFCurveNode* node = object->GetCurrentTakeNode()->GetCurveNode()->Find(channel);
    EXPECT_NE(node, nullptr) << channel;
    return node ? node->GetFCurve() : nullptr;
}

// Keys at the whole seconds with the values.
void AddKeys(YFCurve* curve, const std::vector<std::pair<int, float>>& keys)
{
    ASSERT_NE(curve, nullptr);
    for (const auto& [seconds, value] : keys)
        curve->KeySetValue(curve->KeyInsert(YTime(seconds * kSecond)), value);
}

// The scene of the layout tests: nodes Hip (child Knee) and Foot, with
// surfaces a texture and a material, takes "Walk Cycle" (keys on Hip from 1
// to 3 s, comments, a thumbnail and a local span of its own) and "Run\tFast"
// (keys on Knee and the material, no information), "Walk Cycle" current.
struct TwoTakes {
    YMoxNode* hip;
    YMoxNode* knee;
    YMoxNode* foot;
    YMoxTexture* texture;
    YMoxMaterial* material;
};

TwoTakes BuildTwoTakes(YMoxObjectManager& manager, YMoxScene& scene, bool withSurfaces = true)
{
    TwoTakes t{};
    t.hip = manager.CreateNode("Hip");
    t.knee = manager.CreateNode("Knee");
    t.foot = manager.CreateNode("Foot");
    EXPECT_TRUE(scene.GetRootNode()->AddChild(t.hip));
    EXPECT_TRUE(t.hip->AddChild(t.knee));
    EXPECT_TRUE(scene.GetRootNode()->AddChild(t.foot));
    if (withSurfaces) {
        t.texture = manager.CreateTexture("Fade");
        t.material = manager.CreateMaterial("Glow");
        EXPECT_TRUE(scene.GetSceneRegistry()->AddTexture(t.texture));
        EXPECT_TRUE(scene.GetSceneRegistry()->AddMaterial(t.material));
    }
    EXPECT_TRUE(scene.CreateTake("Walk Cycle"));
    EXPECT_TRUE(scene.CreateTake("Run\tFast"));
    AddKeys(Channel(t.hip, "Walk Cycle", "T/X"), {{1, 0.0f}, {3, 2.0f}});
    AddKeys(Channel(t.knee, "Run\tFast", "R/Y"), {{2, 10.0f}, {6, -5.0f}});
    if (withSurfaces)
        AddKeys(Channel(t.material, "Run\tFast", "Shininess"), {{2, 0.5f}, {4, 0.25f}});
    YTakeInfo info;
    info.mName = "Walk Cycle";
    info.mComments = "left foot first";
    info.mLocalTimeStart = YTime(kSecond / 2);
    info.mLocalTimeStop = YTime(4 * kSecond);
    YMoxThumbnail* thumbnail = manager.CreateThumbnail();
    thumbnail->SetDataFormat(0);
    thumbnail->SetSize(64);
    const std::vector<uint8_t> pixels(static_cast<size_t>(thumbnail->GetSizeInBytes()), 7);
    EXPECT_TRUE(thumbnail->SetThumbnailImage(pixels.data()));
    info.SetTakeThumbnail(thumbnail);
    EXPECT_TRUE(scene.SetTakeInfo(info));
    EXPECT_TRUE(scene.SetCurrentTake("Walk Cycle"));
    return t;
}

std::string Ticks(int64_t ticks) { return std::to_string(ticks); }

// --- layout ---------------------------------------------------------------------------------------

TEST_F(YMoxWriterMox5TakesTest, TwoTakesInOrderWithTheirSpansCommentsThumbnailAndChannelBlocks)
{
    SkipRoundTrip(kSurfacesOutsideGeometry);
    const TwoTakes t = BuildTwoTakes(*manager, *scene);
    FieldNode doc, summary;
    WriteBinary(&doc, &summary);
    const FieldNode& takes = doc.Get("Takes");
    EXPECT_EQ(takes.Get("Current").S(), "Walk Cycle");
    ASSERT_EQ(takes.Count("Take"), 2);
    const FieldNode& walk = *takes.Find("Take", 0);
    const FieldNode& run = *takes.Find("Take", 1);
    EXPECT_EQ(walk.S(), "Walk Cycle");
    EXPECT_EQ(run.S(), "Run\tFast");
    EXPECT_EQ(walk.Get("FileName").S(), "Walk_Cycle.tak");
    EXPECT_EQ(run.Get("FileName").S(), "Run_Fast.tak");
    // Walk's own local span; its zero reference span from its keys alone.
    EXPECT_EQ(walk.Get("LocalTime").values, (Names{Ticks(kSecond / 2), Ticks(4 * kSecond)}));
    EXPECT_EQ(walk.Get("ReferenceTime").values, (Names{Ticks(kSecond), Ticks(3 * kSecond)}));
    // Run's spans from its keys, the material's among them.
    for (const char* span : {"LocalTime", "ReferenceTime"})
        EXPECT_EQ(run.Get(span).values, (Names{Ticks(2 * kSecond), Ticks(6 * kSecond)})) << span;
    EXPECT_EQ(walk.Get("Comments").S(), "left foot first");
    EXPECT_EQ(run.Find("Comments"), nullptr);
    EXPECT_EQ(walk.Get("Thumbnail/Size").I(), 64);
    EXPECT_EQ(run.Find("Thumbnail"), nullptr);
    // A block per object that has the take, and only then.
    for (const FieldNode* take : {&walk, &run}) {
        Names models;
        for (const FieldNode* m : take->All("Model"))
            models.push_back(m->S());
        EXPECT_EQ(models, (Names{"Model::Camera Switcher", "Model::Hip", "Model::Knee", "Model::Foot"})) << take->S();
        EXPECT_EQ(take->Get("Texture").S(), "Texture::Fade");
        EXPECT_EQ(take->Get("Material").S(), "Material::Glow");
        for (const FieldNode* block : take->All("Model"))
            EXPECT_EQ(block->Get("Version").D(), 1.1);
    }
    // Channels only where the take is not the object's default one; the
    // keys written by name, with the short transform names.
    const FieldNode& hip = *walk.All("Model")[1];
    EXPECT_EQ(hip.Get("Channel").S(), "Transform");
    EXPECT_EQ(hip.Get("Channel/Channel").S(), "T");
    EXPECT_EQ(hip.Get("Channel/Channel/Channel").S(), "X");
    EXPECT_EQ(hip.Get("Channel/Channel/Channel/KeyCount").I(), 2);
    EXPECT_EQ(hip.Get("Channel/Channel/Channel/Key").D(1), 0.0);
    EXPECT_EQ(run.All("Model")[2]->Get("Channel").Find("Channel", 1)->S(), "R");
    // The material's shininess in 0 to 100 in the file, 0 to 1 in the scene.
    const FieldNode* shininess = nullptr;
    for (const FieldNode* c : run.Get("Material").All("Channel"))
        if (c->S() == "Shininess")
            shininess = c;
    ASSERT_NE(shininess, nullptr);
    EXPECT_EQ(shininess->Get("Key").D(1), 50.0);
    YFCurve* curve = Channel(t.material, "Run\tFast", "Shininess");
    ASSERT_NE(curve, nullptr);
    EXPECT_EQ(curve->KeyGetValue(0), 0.5f);
    EXPECT_EQ(curve->KeyGetValue(1), 0.25f);

    // The take without information has selected information now, its spans
    // stored; the Summary lists both takes.
    const YTakeInfo* info = scene->GetTakeInfo("Run\tFast");
    ASSERT_NE(info, nullptr);
    EXPECT_TRUE(info->mSelected);
    EXPECT_EQ(info->mLocalTimeStop, YTime(6 * kSecond));
    EXPECT_EQ(summary.Get("Summary/Takes").Count("Take"), 2);
}

TEST_F(YMoxWriterMox5TakesTest, TheTakeRecordsFollowTheLayoutsOrder)
{
    SkipRoundTrip(kSurfacesOutsideGeometry);
    BuildTwoTakes(*manager, *scene);
    const std::string path = Write(YMoxWriterMox5::eFormatAscii);
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(TextBlockOrder(path, {"Takes"}), (Names{"Current", "Take", "Take"}));
    EXPECT_EQ(TextBlockOrder(path, {"Takes", "Take"}),
              (Names{"FileName", "LocalTime", "ReferenceTime", "Comments", "Thumbnail", "Model", "Model", "Model",
                     "Model", "Texture", "Material"}));
    // "Takes" after the last "Model" record and "NodeId"'s place.
    const Names top = TextBlockOrder(path, {});
    size_t lastModel = 0, takes = 0;
    for (size_t i = 0; i < top.size(); ++i) {
        if (top[i] == "Model")
            lastModel = i;
        if (top[i] == "Takes")
            takes = i;
    }
    EXPECT_GT(takes, lastModel);
    // The section's titles are comments of the ASCII file.
    std::ifstream in(path);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (const char* title : {";Takes and animation section", ";Models animation", ";Textures animation",
                              ";Materials animation"})
        EXPECT_NE(text.find(title), std::string::npos) << title;
}

TEST_F(YMoxWriterMox5TakesTest, TheTakeCurrentBeforeTheSectionIsCurrentAfterIt)
{
    // Each written take is selected on the objects it writes; the last is
    // "Run\tFast". The Summary and the scene's objects find "Walk Cycle".
    SkipRoundTrip(kSurfacesOutsideGeometry);
    const TwoTakes t = BuildTwoTakes(*manager, *scene);
    FieldNode doc, summary;
    WriteBinary(&doc, &summary);
    EXPECT_EQ(summary.Get("Summary/Takes/Current").S(), "Walk Cycle");
    EXPECT_STREQ(scene->GetCurrentTakeName().Buffer(), "Walk Cycle");
    for (YMoxTakeNodeContainer* object :
         {static_cast<YMoxTakeNodeContainer*>(t.hip), static_cast<YMoxTakeNodeContainer*>(t.knee),
          static_cast<YMoxTakeNodeContainer*>(t.material)}) {
        ASSERT_NE(object->GetCurrentTakeNode(), nullptr);
        EXPECT_STREQ(object->GetCurrentTakeNode()->GetName(), "Walk Cycle");
    }
}

TEST_F(YMoxWriterMox5TakesTest, OnlyTheDefaultTakeGivesTakesWithoutATake)
{
    Node("Hip");
    FieldNode doc, summary;
    WriteBinary(&doc, &summary);
    const FieldNode& takes = doc.Get("Takes");
    EXPECT_EQ(takes.Count("Take"), 0);
    EXPECT_EQ(takes.Get("Current").S(), scene->GetCurrentTakeName().Buffer());
}

TEST_F(YMoxWriterMox5TakesTest, AnUnselectedTakeIsLeftOutAndAKeylessOneSpansOneSecond)
{
    SkipRoundTrip("the unselected take is left out of the file on purpose");
    Node("Hip");
    ASSERT_TRUE(scene->CreateTake("Kept"));
    ASSERT_TRUE(scene->CreateTake("Skipped"));
    YTakeInfo info;
    info.mName = "Skipped";
    info.mSelected = false;
    ASSERT_TRUE(scene->SetTakeInfo(info));
    FieldNode doc, summary;
    WriteBinary(&doc, &summary);
    ASSERT_EQ(doc.Get("Takes").Count("Take"), 1);
    const FieldNode& kept = doc.Get("Takes/Take");
    EXPECT_EQ(kept.S(), "Kept");
    for (const char* span : {"LocalTime", "ReferenceTime"})
        EXPECT_EQ(kept.Get(span).values, (Names{"0", Ticks(kSecond)})) << span;
    EXPECT_EQ(scene->GetTakeInfo("Kept")->mReferenceTimeStop, YTime(kSecond));
}

TEST_F(YMoxWriterMox5TakesTest, EachTakeReportsItsNameAndOnePercentagePerNodeTextureAndMaterial)
{
    SkipRoundTrip("the progress is what this test looks at");
    BuildTwoTakes(*manager, *scene);
    YMoxIO io(manager.get());
    auto progress = YStreamOptionsMox::Create();
    progress->SetProgressCallback(&RecordProgress);
    io.SetCurrentOptions(progress.get());
    Heard().clear();
    ASSERT_FALSE(Write(YMoxWriterMox5::eFormatBinary, &io).empty());
    // Three nodes below the root, a texture and a material: five counted,
    // six percentages (the root's visit too) per take.
    const std::vector<std::pair<std::string, float>> take = {{"", 0.0f},  {"", 20.0f}, {"", 40.0f},
                                                             {"", 60.0f}, {"", 80.0f}, {"", 100.0f}};
    for (const char* name : {"Storing take Walk Cycle", "Storing take Run\tFast"}) {
        auto at = std::find(Heard().begin(), Heard().end(), std::make_pair(std::string(name), 0.0f));
        ASSERT_NE(at, Heard().end()) << name;
        const std::vector<std::pair<std::string, float>> heard(at + 1, at + 1 + static_cast<long>(take.size()));
        EXPECT_EQ(heard, take) << name;
    }
}

TEST_F(YMoxWriterMox5TakesTest, AMaterialsShininessCurveReadsBackInItsOwnRange)
{
    // The layout's 0 to 100 in the file; the reader's material block of a
    // take gives back 0 to 1.
    SkipRoundTrip(kSurfacesOutsideGeometry);
    BuildTwoTakes(*manager, *scene);
    const std::string path = Write(YMoxWriterMox5::eFormatBinary);
    ASSERT_FALSE(path.empty());
    YMoxReaderMox reader(manager.get(), nullptr);
    ASSERT_TRUE(reader.Open(path.c_str())) << reader.GetLastErrorString();
    YMoxObjectStore& file = *reader.GetFile();
    ASSERT_EQ(file.GetFileVersion(), 5800);
    file.SetVersion5Layout(true); // as reading the document sets it
    ASSERT_TRUE(file.SelectSection(0));
    ASSERT_TRUE(file.FieldReadBegin("Takes") && file.FieldReadBlockBegin());
    ASSERT_TRUE(file.FieldReadBeginInstance("Take", 1) && file.FieldReadBlockBegin());
    ASSERT_TRUE(file.FieldReadBegin("Material"));
    YMoxMaterial* read = manager->CreateMaterial("Read");
    YMoxReaderMoxTestAccess::ReadObjectTake(reader, *read, "Run\tFast");
    YFCurve* shininess = Channel(read, "Run\tFast", "Shininess");
    ASSERT_NE(shininess, nullptr);
    ASSERT_EQ(shininess->KeyGetCount(), 2);
    EXPECT_FLOAT_EQ(shininess->KeyGetValue(0), 0.5f);
    EXPECT_FLOAT_EQ(shininess->KeyGetValue(1), 0.25f);
    static_cast<void>(reader.Close());
}

// --- round trips ------------------------------------------------------------------------------------

// The key kinds of a curve, each key of its own kind, at whole seconds with
// whole values and parameters whose slopes are exact in single precision:
// constant, linear, TCB, user, break, auto, broken auto, weighted ones.
void FillEveryKeyKind(YFCurve* c, int shift)
{
    ASSERT_NE(c, nullptr);
    const float values[] = {0, 2, -1, 3, 1, 2, 0, 4, 1, 2};
    for (int i = 0; i < 10; ++i)
        c->KeyAppend(YTime((i + shift) * kSecond), values[i]);
    const auto at = [&](int i) { return YTime((i + shift) * kSecond); };
    c->KeySet(0, at(0), 0, K::eInterpolationCubic, K::eTangentAuto, 50.0f, 0.0f);
    c->KeySet(1, at(1), 2, K::eInterpolationCubic, K::eTangentUser, 1.5f, -50.0f, K::eWeightedAll, 0.25f, 0.5f);
    c->KeySet(2, at(2), -1, K::eInterpolationCubic, K::eTangentAuto, 0.0f, 25.0f, K::eWeightedRight, 0.25f);
    c->KeySet(3, at(3), 3, K::eInterpolationCubic, K::eTangentBreak, 2.0f, 25.0f);
    c->KeySet(4, at(4), 1, K::eInterpolationCubic, K::eTangentAutoBreak, 25.0f, 50.0f);
    c->KeySet(5, at(5), 2, K::eInterpolationLinear, 0, 0.0f, 0.0f);
    c->KeySetTCB(6, at(6), 0, 0.5f, -0.5f, 0.25f);
    c->KeySet(7, at(7), 4, K::eInterpolationCubic, K::eTangentAuto, 50.0f, 0.0f);
    c->KeySet(8, at(8), 1, K::eInterpolationConstant, K::eConstantNext, 0.0f, 0.0f);
    c->KeySet(9, at(9), 2, K::eInterpolationCubic, K::eTangentAuto, 0.0f, 0.0f);
}

// What the version-5 layout does not hold of the curves of FillEveryKeyKind,
// with the reason; the round trip's comparison (keys by time, value and
// interpolation, and the curve's values between them) shows none of them,
// so its list of expected losses is empty:
// - an auto key comes back a user key of the same derivatives and weights,
//   a broken auto key a break key: the layout's form of auto keys;
// - a plain auto key after a TCB key keeps its parameters and comes back
//   broken when its sides differ: a user key there takes its left side from
//   its own right side.
TEST_F(YMoxWriterMox5TakesTest, AnimatedScenesOfSeveralTakesAndEveryKeyKindRoundTrip)
{
    const TwoTakes t = BuildTwoTakes(*manager, *scene, false);
    ASSERT_TRUE(scene->CreateTake("Jump"));
    FillEveryKeyKind(Channel(t.foot, "Jump", "T/Y"), 0);
    FillEveryKeyKind(Channel(t.hip, "Jump", "R/Z"), 3);
    FillEveryKeyKind(Channel(t.knee, "Walk Cycle", "S/X"), 0);
    FillEveryKeyKind(Channel(scene->GetCameraSwitcherNode(), "Jump", "Camera Index"), 1);
    ASSERT_TRUE(scene->SetCurrentTake("Walk Cycle"));
    // The round trip at the end runs both encodings through the exporter
    // and importer and compares the scenes.
}

} // namespace
