// Curve-node names: one counted entry per distinct text, shared by every
// name of that text and freed with the last of them, from any thread.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "animation/YFCurveNode.h"
#include "animation/YFCurveNodeName.h"

namespace {

TEST(YFCurveNodeName, NodesOfOneNameShareOneText)
{
    const int before = YFCurveNodeName::GetEntryCount();
    {
        // The count is compared with its value on entry, because names held elsewhere in the
        // process may already have entries.
        YFCurveNodePtr a(YFCurveNode::Create("Shared Channel", nullptr));
        YFCurveNodePtr b(YFCurveNode::Create("Shared Channel", nullptr));
        YFCurveNodePtr c(YFCurveNode::Create("Other Channel", nullptr));
        EXPECT_EQ(YFCurveNodeName::GetEntryCount(), before + 2);
        // EXPECT_EQ on two char pointers compares addresses, so this asks for one shared buffer
        // and not just equal characters.
        EXPECT_EQ(a->GetName(), b->GetName());
        EXPECT_EQ(a->GetTypeName().Buffer(), a->GetName());
        EXPECT_STREQ(c->GetName(), "Other Channel");
        // A rename names another entry; the others keep theirs.
        ASSERT_TRUE(b->SetName("Renamed Channel"));
        EXPECT_STREQ(a->GetName(), "Shared Channel");
        EXPECT_STREQ(b->GetName(), "Renamed Channel");
        // The rename adds an entry without freeing one: a still holds "Shared Channel", so the
        // texts alive are shared, other and renamed, which makes 3.
        EXPECT_EQ(YFCurveNodeName::GetEntryCount(), before + 3);
    }
    EXPECT_EQ(YFCurveNodeName::GetEntryCount(), before);
}

TEST(YFCurveNodeName, EmptyAndNullTextsAreFixed)
{
    const int before = YFCurveNodeName::GetEntryCount();
    // Neither the empty nor the null text adds to the count, and a copy of a null name stays null
    // instead of turning into an empty one.
    const YFCurveNodeName empty(""), none(nullptr), copy(none);
    EXPECT_TRUE(empty.Get().IsOk());
    EXPECT_TRUE(empty.Get().IsEmpty());
    EXPECT_FALSE(none.Get().IsOk());
    EXPECT_FALSE(copy.Get().IsOk());
    EXPECT_STREQ(YFCurveNodeName().Buffer(), "");
    EXPECT_EQ(YFCurveNodeName::GetEntryCount(), before);
}

TEST(YFCurveNodeName, ThreadsMakeAndDropTheSameTexts)
{
    const int before = YFCurveNodeName::GetEntryCount();
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([] {
            for (int i = 0; i < 2000; ++i) {
                // Four threads cycle through the same three texts, so the last name of a text can
                // go in one thread while another asks for that text.
                const YFCurveNodeName name(("Text " + std::to_string(i % 3)).c_str());
                YFCurveNodeName copy = name;
                if (std::string(copy.Buffer()) != "Text " + std::to_string(i % 3))
                    ADD_FAILURE() << copy.Buffer();
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(YFCurveNodeName::GetEntryCount(), before);
}

} // namespace
