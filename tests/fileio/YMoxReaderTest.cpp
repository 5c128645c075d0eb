// The reader base: its message table and the duplicate-name check.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fileio/YMoxReader.h"
#include "fileio/YStreamOptions.h"
#include "scene/YMoxObjectManager.h"
#include "scene/node/YMoxNode.h"

namespace {

// A format that reads nothing: the base's own operations are under test.
class StubReader : public YMoxReader {
public:
    using YMoxReader::YMoxReader;
    // Fails on purpose and leaves both traces a failed open can leave: an error code and a message
    // text. MessageTableAndMessage reads each back through the base's getters.
    bool Open(const char*) override
    {
        GetError().SetLastErrorID(eFileNotOpened);
        Message() = "seen";
        return false;
    }
    bool Close() override { return true; }
    bool IsOpen() const override { return false; }
    std::unique_ptr<YStreamOptions> GetReadOptions(bool) override { return nullptr; }
    bool Read(YMoxScene*, YStreamOptions*) override { return false; }
};

TEST(YMoxReader, MessageTableAndMessage)
{
    // Indexed by error code, so the order of the texts matters: entry 0 must be the text of code
    // 0, and so on up to kErrorCount - 1.
    const char* const kTexts[] = {
        "File is corrupted", "File version is not supported yet", "File version is not supported anymore",
        "File not opened",   "File not created",                  "Wrong password",
        "Stream options not set", "Unidentified error",
    };
    YMoxObjectManager manager;
    StubReader reader(&manager);
    EXPECT_EQ(reader.GetManager(), &manager);
    // A new reader reports -1, which lies outside the table's codes 0 to kErrorCount - 1 and so
    // can't be mistaken for an error.
    EXPECT_EQ(reader.GetLastErrorID(), -1);
    // An ASSERT rather than an EXPECT, so a table of another size ends the test before the loop
    // asks for its entries.
    ASSERT_EQ(reader.GetError().GetErrorCount(), YMoxReader::kErrorCount);
    for (int code = 0; code < YMoxReader::kErrorCount; ++code) {
        EXPECT_STREQ(reader.GetError().GetErrorString(code), kTexts[code]);
        EXPECT_STREQ(YMoxReader::GetErrorText(code), kTexts[code]);
    }
    // One step outside the range at either end must give an empty string, not a null pointer.
    EXPECT_STREQ(YMoxReader::GetErrorText(-1), "");
    EXPECT_STREQ(YMoxReader::GetErrorText(YMoxReader::kErrorCount), "");

    EXPECT_FALSE(reader.Open("x"));
    EXPECT_EQ(reader.GetLastErrorID(), YMoxReader::eFileNotOpened);
    EXPECT_STREQ(reader.GetLastErrorString(), "File not opened");
    YString message;
    reader.GetMessage(message);
    EXPECT_STREQ(message, "seen");
    reader.ClearMessage();
    // The same variable still holds "seen" here, so GetMessage has to overwrite it with the
    // cleared text for the next check to pass.
    reader.GetMessage(message);
    EXPECT_TRUE(message.IsEmpty());
}

struct DuplicateCase {
    const char* what;
    // Names of the tree, each with the index of its parent in the list (-1:
    // the root, which is entry 0 and named "Root").
    std::vector<std::pair<const char*, int>> nodes;
    bool unique;
    // Only the text expected after the caller's heading; empty when no name clashes.
    const char* output;
};

class YMoxReaderDuplicates : public ::testing::TestWithParam<DuplicateCase> {};

TEST_P(YMoxReaderDuplicates, ListsEachClashingNameOnceInOrderOfItsSecondOccurrence)
{
    const DuplicateCase& c = GetParam();
    YMoxObjectManager manager;
    StubReader reader(&manager);
    std::vector<YMoxNode*> nodes;
    for (const auto& [name, parent] : c.nodes) {
        nodes.push_back(manager.CreateNode(name));
        if (parent >= 0) {
            // The parent is looked up among the nodes made so far, so a case must list each parent
            // before its children.
            ASSERT_TRUE(nodes[static_cast<size_t>(parent)]->AddChild(nodes.back()));
        }
    }
    // The heading is filled in beforehand because the check must append to the string, and leave
    // it as it was when all names are unique.
    YString output("Duplicate names found in a.bvh");
    EXPECT_EQ(reader.CheckDuplicateNodeNames(nodes[0], output), c.unique);
    EXPECT_EQ(std::string(output), std::string("Duplicate names found in a.bvh") + c.output);
}

INSTANTIATE_TEST_SUITE_P(
    Trees, YMoxReaderDuplicates,
    ::testing::Values(
        DuplicateCase{"unique", {{"Root", -1}, {"A", 0}, {"B", 1}}, true, ""},
        DuplicateCase{"three of one name", {{"Root", -1}, {"A", 0}, {"A", 0}, {"A", 0}}, false, "\n    Model::A"},
        DuplicateCase{"first second first second",
                      {{"Root", -1}, {"first", 0}, {"second", 0}, {"first", 0}, {"second", 0}},
                      false,
                      "\n    Model::first\n    Model::second"},
        // Depth first: the deep "B" below the first "A" comes before the
        // second "A" beside it.
        DuplicateCase{"depth first order",
                      {{"Root", -1}, {"A", 0}, {"B", 1}, {"B", 2}, {"A", 0}},
                      false,
                      "\n    Model::B\n    Model::A"},
        // Case matters; the root takes part.
        DuplicateCase{"case and root", {{"Root", -1}, {"root", 0}, {"Root", 1}}, false, "\n    Model::Root"}),
    [](const ::testing::TestParamInfo<DuplicateCase>& info) {
        // The description becomes part of the test's name, where gtest accepts no spaces: "three
        // of one name" turns into "three_of_one_name".
        std::string name = info.param.what;
        for (char& c : name)
            if (c == ' ')
                c = '_';
        return name;
    });

TEST(YMoxReader, NoRootHasNoClash)
{
    // With neither a manager nor a root, the check must still report unique names and leave the
    // output untouched.
    StubReader reader(nullptr);
    YString output("x");
    EXPECT_TRUE(reader.CheckDuplicateNodeNames(nullptr, output));
    EXPECT_STREQ(output, "x");
}

} // namespace
