// The writer base: its message table, the chain node and the name check.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fileio/YMoxWriter.h"
#include "fileio/YStreamOptions.h"
#include "scene/YMoxObjectManager.h"
#include "scene/YMoxScene.h"
#include "scene/node/YMoxNode.h"

namespace {

// Checks what the writer base offers to every concrete writer, using a stub whose Open fails on
// purpose and whose other overrides do nothing of note. The first test follows an error from the
// stub's Open through the base's error and message accessors. The fixture below then builds small
// node trees by hand to check the search for the selected chain node and the report of names that
// contain spaces.
class StubWriter : public YMoxWriter {
public:
    using YMoxWriter::YMoxWriter;
    bool Open(const char*) override
    {
        GetError().SetLastError(eFileNotCreated, "cannot create");
        Message() = "seen";
        return false;
    }
    bool Close() override { return true; }
    bool IsOpen() const override { return false; }
    std::unique_ptr<YStreamOptions> CreateOptions() override { return std::make_unique<YStreamOptions>(); }
    bool Write(YMoxScene*, YStreamOptions*) override { return false; }
};

TEST(YMoxWriter, MessageTableAndMessage)
{
    const char* const kTexts[] = {"File is corrupted", "File not opened", "File not created",
                                  "Out of disk space", "Stream options not set", "Unidentified error"};
    StubWriter writer(nullptr);
    // The counts must agree before the loop, which indexes both the writer's table and the
    // expected texts by error code.
    ASSERT_EQ(writer.GetError().GetErrorCount(), YMoxWriter::kErrorCount);
    for (int code = 0; code < YMoxWriter::kErrorCount; ++code) {
        EXPECT_STREQ(writer.GetError().GetErrorString(code), kTexts[code]);
        EXPECT_STREQ(YMoxWriter::GetErrorText(code), kTexts[code]);
    }
    // The static lookup answers an empty text, not null, just below and just above the valid
    // codes.
    EXPECT_STREQ(YMoxWriter::GetErrorText(-1), "");
    EXPECT_STREQ(YMoxWriter::GetErrorText(YMoxWriter::kErrorCount), "");
    EXPECT_EQ(writer.GetLastErrorID(), -1);
    EXPECT_FALSE(writer.Open("x"));
    EXPECT_EQ(writer.GetLastErrorID(), YMoxWriter::eFileNotCreated);
    // The text given with the error wins over the table's "File not created" for the same code.
    EXPECT_STREQ(writer.GetLastErrorString(), "cannot create");
    YString message;
    writer.GetMessage(message);
    EXPECT_STREQ(message, "seen");
    writer.ClearMessage();
    writer.GetMessage(message);
    EXPECT_TRUE(message.IsEmpty());
}

class YMoxWriterScene : public ::testing::Test {
protected:
    YMoxNode* Add(YMoxNode* parent, const char* name)
    {
        YMoxNode* node = manager.CreateNode(name);
        EXPECT_TRUE(parent->AddChild(node));
        return node;
    }

    // The manager must stay the first member, because the initializers of the scene and the writer
    // use it.
    YMoxObjectManager manager;
    YMoxScene* scene = manager.CreateScene();
    StubWriter writer{&manager};
};

TEST_F(YMoxWriterScene, ChainNodeIsTheFirstSelectedNodeOfTheOnlyChildChain)
{
    YMoxNode* root = scene->GetRootNode();
    EXPECT_EQ(writer.FindSelectedChainNode(scene), nullptr); // no child
    YMoxNode* a = Add(root, "a");
    YMoxNode* b = Add(a, "b");
    YMoxNode* c = Add(b, "c");
    EXPECT_EQ(writer.FindSelectedChainNode(scene), nullptr); // nothing selected
    b->SetSelected(true);
    EXPECT_EQ(writer.FindSelectedChainNode(scene), b);
    c->SetSelected(true);
    // With b and c both selected the one nearer the root wins, as the walk goes down from the root
    // and stops at the first hit.
    EXPECT_EQ(writer.FindSelectedChainNode(scene), b);
    b->SetSelected(false);
    EXPECT_EQ(writer.FindSelectedChainNode(scene), c);
    a->SetSelected(true);
    EXPECT_EQ(writer.FindSelectedChainNode(scene), a);
    // The chain ends where a node has two children: c below b is not reached.
    a->SetSelected(false);
    Add(b, "d");
    EXPECT_EQ(writer.FindSelectedChainNode(scene), nullptr);
    // A root with two children: null, even with a child selected.
    YMoxNode* e = Add(root, "e");
    // Both children are selected, so the null below can only come from the branching at the root
    // and not from a missing selection.
    e->SetSelected(true);
    a->SetSelected(true);
    EXPECT_EQ(writer.FindSelectedChainNode(scene), nullptr);
    EXPECT_EQ(writer.FindSelectedChainNode(nullptr), nullptr);
}

TEST_F(YMoxWriterScene, NameSpacesAreReportedInDepthFirstOrder)
{
    YMoxNode* root = scene->GetRootNode();
    YMoxNode* a = Add(root, "a b");
    Add(a, "tab\there");
    // A carriage return is not counted as a space: this name is absent from the expected report,
    // while blank, tab and newline are reported.
    Add(a, "carriage\rreturn");
    Add(root, "new\nline");
    Add(root, "plain");
    YString output("Spaces are not allowed in ASF node names:");
    EXPECT_FALSE(writer.CheckNodeNameSpaces(root, output));
    // Each hit is appended to the caller's text as a newline, four blanks and the prefixed name.
    // The child with the tab comes before its parent's sibling, which shows the depth-first order.
    EXPECT_EQ(std::string(output),
              "Spaces are not allowed in ASF node names:\n    Model::a b\n    Model::tab\there\n    Model::new\nline");

    YString clean;
    // Child 2 is "plain", the third one added to the root. A subtree without hits leaves the
    // output untouched, and a null node counts as having none.
    EXPECT_TRUE(writer.CheckNodeNameSpaces(root->GetChild(2), clean));
    EXPECT_TRUE(clean.IsEmpty());
    EXPECT_TRUE(writer.CheckNodeNameSpaces(nullptr, clean));
}

} // namespace
