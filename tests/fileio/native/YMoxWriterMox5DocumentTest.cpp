// The version-5800 document of the demo's scene, its top-level records
// checked by name and order: "Media", "Switcher", one "Model" per node
// (depth first, each parent before its children), the password's "NodeId"
// after the last "Model" and before "Takes", "GoboManager", "CHARACTER",
// "SceneGenericPersistence", "Constraints", the settings, then the Summary
// section. The field reader hands fields out grouped by name, so the order
// is read from the binary file's bytes: each top-level record's header
// gives where the next one starts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "fileio/YMoxExporter.h"
#include "fileio/YMoxFormatRegistry.h"
#include "fileio/native/YMoxByteCodec.h"
#include "fileio/native/YMoxFileFormat.h"
#include "kernel/YString.h"
#include "samples/DemoScene.h"
#include "scene/YMoxObjectManager.h"
#include "scene/YMoxScene.h"
#include "scene/node/YMoxNode.h"
#include "support/FieldTree.h"
#include "support/FileBytes.h"
#include "support/TempDir.h"

namespace {

using Names = std::vector<std::string>;

uint32_t Load32(const std::string& bytes, size_t at)
{
    return moxcodec::Load32(reinterpret_cast<const unsigned char*>(bytes.data() + at), false);
}

// The names of the first section's top-level records in file order, the
// header's own included; a walk that leaves the file, or goes backwards,
// adds "<broken>" and stops.
Names TopLevelNames(const std::string& bytes)
{
    Names names;
    size_t at = moxfmt::kBinaryHeaderSize;
    while (at + moxfmt::kRecordHeaderSize <= bytes.size()) {
        const uint32_t end = Load32(bytes, at);
        if (end == 0)
            return names; // the null record closing the section's list
        const size_t length = static_cast<unsigned char>(bytes[at + moxfmt::kRecordHeaderSize - 1]);
        if (end > bytes.size() || at + moxfmt::kRecordHeaderSize + length > end)
            break;
        names.emplace_back(bytes, at + moxfmt::kRecordHeaderSize, length);
        at = end;
    }
    names.emplace_back("<broken>");
    return names;
}

// The names with the file header's records left out.
Names DocumentNames(const Names& all)
{
    Names out;
    for (const std::string& name : all) {
        if (name != moxfmt::kHeaderExtensionName && name != "FileId" && name != "CreationTime" && name != "Creator")
            out.push_back(name);
    }
    return out;
}

// The name of every node below the root, depth first, each
// parent before its children.
void ModelNames(YMoxNode* node, Names& out)
{
    for (int i = 0; i < node->GetChildCount(); ++i) {
        YMoxNode* child = node->GetChild(i);
        const YString& name = child->GetName();
        out.emplace_back(name.Buffer() ? name.Buffer() : "");
        ModelNames(child, out);
    }
}

// Whether the names are those of the order in the same order, each at most
// as often as there (a subsequence).
bool InOrder(const Names& names, const Names& order)
{
    size_t at = 0;
    for (const std::string& name : names) {
        while (at < order.size() && order[at] != name)
            ++at;
        if (at == order.size())
            return false;
        if (name != "Model")
            ++at; // "Model" repeats; every other record comes once
    }
    return true;
}

class YMoxWriterMox5DocumentTest : public ::testing::Test {
public:
    void SetUp() override
    {
        demo.Build();
        path = dir.File("walker-5800.mox");
        YMoxExporter* exporter = manager.CreateExporter();
        ASSERT_NE(exporter, nullptr);
        exporter->SetFileFormat(eWriterMox5Binary);
        exporter->SetPassword("walker");
        const bool written = exporter->Initialize(path.c_str()) && exporter->Export(demo.GetScene());
        EXPECT_TRUE(written) << exporter->GetLastErrorString();
        static_cast<void>(manager.DestroyExporter(exporter));
        bytes = moxtest::ReadAll(path);
        ASSERT_FALSE(bytes.empty());
        names = DocumentNames(TopLevelNames(bytes));
        ModelNames(demo.GetScene()->GetRootNode(), models);
    }

    // The records of the whole document in their order, "Model" once for
    // all of them.
    static Names FullOrder()
    {
        return {"Media",           "Switcher",
                "Model",           "NodeId",
                "Takes",           "GoboManager",
                "CHARACTER",       "SceneGenericPersistence",
                "Constraints",     "AmbientRenderSettings",
                "FogOptions",      "ShadowPlanes",
                "RendererSetting", "Settings"};
    }

    moxtest::TempDir dir;
    YMoxObjectManager manager;
    moxsamples::DemoScene demo{manager, dir.Path()};
    std::string path, bytes;
    Names names, models;
};

TEST_F(YMoxWriterMox5DocumentTest, RecordsComeInTheDocumentsOrder)
{
    ASSERT_FALSE(names.empty());
    EXPECT_NE(names.back(), "<broken>");
    EXPECT_TRUE(InOrder(names, FullOrder())) << ::testing::PrintToString(names);
    // One "Model" per node, in a row, and "NodeId" right behind the last.
    const auto first = std::find(names.begin(), names.end(), "Model");
    ASSERT_NE(first, names.end());
    const auto last = std::find_if(first, names.end(), [](const std::string& name) { return name != "Model"; });
    EXPECT_EQ(static_cast<size_t>(last - first), models.size());
    EXPECT_EQ(std::count(names.begin(), names.end(), "Model"), static_cast<long>(models.size()));
    ASSERT_NE(last, names.end());
    EXPECT_EQ(*last, "NodeId");
}

TEST_F(YMoxWriterMox5DocumentTest, ModelsFollowTheTreeDepthFirst)
{
    moxtest::FieldNode document, summary;
    ASSERT_TRUE(moxtest::ReadFieldFile(path, &document, &summary, "walker"));
    Names written;
    for (const moxtest::FieldNode* model : document.All("Model"))
        written.push_back(model->S());
    EXPECT_EQ(written, models);
    // The Summary is the second section.
    EXPECT_NE(summary.Find("Summary"), nullptr);
}

// The whole document once every record is written: every record of the
// order, each in its place, the demo having a clip, a camera, takes, a
// character, a bind pose and the global settings ("ShadowPlanes" only
// comes with a shadow plane, and the demo has none).
TEST_F(YMoxWriterMox5DocumentTest, TheDemosDocumentHoldsEveryRecord)
{
    Names expected = {"Media", "Switcher"};
    expected.insert(expected.end(), models.size(), "Model");
    const Names rest = {"NodeId",
                        "Takes",
                        "GoboManager",
                        "CHARACTER",
                        "SceneGenericPersistence",
                        "Constraints",
                        "AmbientRenderSettings",
                        "FogOptions",
                        "RendererSetting",
                        "Settings"};
    expected.insert(expected.end(), rest.begin(), rest.end());
    EXPECT_EQ(names, expected);
}

// The walk over the bytes is what the order rests on: a record whose
// header points backwards or past the file is named, not followed.
TEST(YMoxWriterMox5DocumentWalk, ABrokenRecordHeaderStopsTheWalk)
{
    std::string bytes(moxfmt::kBinaryHeaderSize, '\0');
    std::string record(moxfmt::kRecordHeaderSize, '\0');
    record.back() = 4;
    record += "Name";
    const uint32_t end = static_cast<uint32_t>(bytes.size() + record.size());
    record[0] = static_cast<char>(end & 0xff);
    std::string good = bytes + record + std::string(moxfmt::kNullRecordSize, '\0');
    EXPECT_EQ(TopLevelNames(good), (Names{"Name"}));
    std::string past = good;
    past[moxfmt::kBinaryHeaderSize] = static_cast<char>(0xff);
    EXPECT_EQ(TopLevelNames(past), (Names{"<broken>"}));
    std::string backwards = good;
    backwards[moxfmt::kBinaryHeaderSize] = 1;
    EXPECT_EQ(TopLevelNames(backwards), (Names{"<broken>"}));
}

} // namespace
