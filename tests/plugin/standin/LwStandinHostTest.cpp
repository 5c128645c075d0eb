// The stand-in host: items and their walks, the service lookup, the log and
// the scripted answers.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "plugin/host/LwItemServices.h"
#include "plugin/host/LwMessageServices.h"
#include "plugin/standin/LwStandinHost.h"

namespace {

TEST(LwStandinItems, TakenNamesAreNumberedFromTwo)
{
    LwStandinItems items;
    struct Case {
        int type;
        const char* name;
        const char* given;
    };
    // Names are shared by all types, so the light becomes "Null (3)". "Null (5)" is free and kept
    // as given; the next two "Null" items then get 4 and, since 5 is taken, 6. A suffix in the
    // request is not parsed: a second "Null (2)" becomes "Null (2) (2)".
    const Case cases[] = {
        {kLwItemObject, "Null", "Null"},         {kLwItemObject, "Null", "Null (2)"},
        {kLwItemLight, "Null", "Null (3)"},      {kLwItemObject, "Null (5)", "Null (5)"},
        {kLwItemObject, "Null", "Null (4)"},     {kLwItemObject, "Null", "Null (6)"},
        {kLwItemCamera, "Camera", "Camera"},     {kLwItemBone, "Null (2)", "Null (2) (2)"},
    };
    for (const Case& c : cases) {
        const LwItemId id = items.Add(c.type, c.name);
        ASSERT_NE(id, kLwNoItem);
        EXPECT_EQ(items.Find(id)->name, c.given);
    }
}

TEST(LwStandinItems, RefusesUnknownParentsAndTypes)
{
    LwStandinItems items;
    const LwItemId root = items.Add(kLwItemObject, "Root");
    // root + 1 has not been handed out yet, so it names no parent. Refused items leave no trace:
    // the count stays at 1.
    EXPECT_EQ(items.Add(kLwItemBone, "Bone", root + 1), kLwNoItem);
    EXPECT_EQ(items.Add(4, "Odd"), kLwNoItem);
    EXPECT_EQ(items.Add(-1, "Odd"), kLwNoItem);
    EXPECT_EQ(items.Count(), 1u);
    EXPECT_EQ(items.Find(kLwNoItem), nullptr);
    EXPECT_EQ(items.Find(2), nullptr);
}

class LwStandinHostTest : public ::testing::Test {
protected:
    // The record is fetched anew on each call, through the lookup and not from the host object
    // directly.
    LwItemInfoFuncs* ItemInfo() { return LwFetchService<LwItemInfoFuncs>(mHost.Global(), kLwItemInfoService); }
    LwMessageFuncs* Messages() { return LwFetchService<LwMessageFuncs>(mHost.Global(), kLwMessagesService); }

    LwStandinHost mHost;
};

TEST_F(LwStandinHostTest, TheItemServiceWalksTypesAndChildren)
{
    LwStandinItems& items = mHost.Items();
    const LwItemId body = items.Add(kLwItemObject, "Body");
    const LwItemId light = items.Add(kLwItemLight, "Key");
    const LwItemId hips = items.Add(kLwItemBone, "Hips", body);
    const LwItemId spine = items.Add(kLwItemBone, "Spine", body);
    const LwItemId prop = items.Add(kLwItemObject, "Prop", body);
    const LwItemId head = items.Add(kLwItemBone, "Head", spine);

    LwItemInfoFuncs* info = ItemInfo();
    ASSERT_NE(info, nullptr);
    std::vector<LwItemId> objects;
    // next() takes no type; it goes on with the type of the item it is given. Prop is found here
    // although it is a child of Body.
    for (LwItemId id = info->first(kLwItemObject, kLwNoItem); id != kLwNoItem; id = info->next(id))
        objects.push_back(id);
    EXPECT_EQ(objects, (std::vector<LwItemId>{body, prop}));
    EXPECT_EQ(info->first(kLwItemLight, kLwNoItem), light);
    EXPECT_EQ(info->first(kLwItemCamera, kLwNoItem), kLwNoItem);

    std::vector<LwItemId> children;
    // Children come in the order they were added, bones and objects mixed. Head is missing because
    // it hangs under Spine, one level lower.
    for (LwItemId c = info->firstChild(body); c != kLwNoItem; c = info->nextChild(body, c))
        children.push_back(c);
    EXPECT_EQ(children, (std::vector<LwItemId>{hips, spine, prop}));
    EXPECT_EQ(info->parent(head), spine);
    EXPECT_EQ(info->parent(body), kLwNoItem);
    EXPECT_EQ(info->type(head), kLwItemBone);
    EXPECT_STREQ(info->name(spine), "Spine");
}

TEST_F(LwStandinHostTest, BonesAreWalkedPerOwner)
{
    LwStandinItems& items = mHost.Items();
    const LwItemId body = items.Add(kLwItemObject, "Body");
    const LwItemId prop = items.Add(kLwItemObject, "Prop");
    const LwItemId hips = items.Add(kLwItemBone, "Hips", body);
    const LwItemId lid = items.Add(kLwItemBone, "Lid", prop);
    // Spine hangs under Hips but still belongs to Body's walk, and Lid was added between the two,
    // so next() has to skip a bone of another owner.
    const LwItemId spine = items.Add(kLwItemBone, "Spine", hips);
    const LwItemId hinge = items.Add(kLwItemBone, "Hinge", lid);

    LwItemInfoFuncs* info = ItemInfo();
    const auto walk = [info](LwItemId owner) {
        std::vector<LwItemId> bones;
        for (LwItemId id = info->first(kLwItemBone, owner); id != kLwNoItem; id = info->next(id))
            bones.push_back(id);
        return bones;
    };
    EXPECT_EQ(walk(body), (std::vector<LwItemId>{hips, spine}));
    EXPECT_EQ(walk(prop), (std::vector<LwItemId>{lid, hinge}));
    EXPECT_EQ(info->first(kLwItemBone, hips), kLwNoItem) << "a bone owns no bones";
    EXPECT_EQ(info->first(kLwItemObject, body), body) << "other types ignore the second argument";
}

TEST_F(LwStandinHostTest, TheItemServiceAnswersNothingForIdsItNeverGave)
{
    const LwItemId body = mHost.Items().Add(kLwItemObject, "Body");
    const LwItemId other = mHost.Items().Add(kLwItemObject, "Other");
    // Body needs children of its own, so that nextChild() would have something to return if it
    // failed to check its second argument.
    mHost.Items().Add(kLwItemBone, "First", body);
    mHost.Items().Add(kLwItemBone, "Second", body);
    const LwItemId elsewhere = mHost.Items().Add(kLwItemBone, "Elsewhere", other);
    LwItemInfoFuncs* info = ItemInfo();
    EXPECT_EQ(info->next(77), kLwNoItem);
    EXPECT_EQ(info->firstChild(77), kLwNoItem);
    // Other and Elsewhere are real items but not children of Body, so they are refused just like
    // the unknown id 77.
    EXPECT_EQ(info->nextChild(body, other), kLwNoItem);
    EXPECT_EQ(info->nextChild(body, elsewhere), kLwNoItem);
    EXPECT_EQ(info->nextChild(body, 77), kLwNoItem);
    EXPECT_EQ(info->parent(77), kLwNoItem);
    EXPECT_EQ(info->type(77), -1);
    EXPECT_EQ(info->name(77), nullptr);
}

TEST_F(LwStandinHostTest, LookupsAnswerOfferedServicesUnlessWithheld)
{
    for (const std::string& name : mHost.ServiceNames())
        EXPECT_NE(mHost.Global()(name.c_str(), 0), nullptr) << name;
    mHost.Withhold(kLwBoneInfoService);
    EXPECT_EQ(mHost.Global()(kLwBoneInfoService, 0), nullptr);
    EXPECT_EQ(mHost.Global()("No Such Service", 0), nullptr);
    EXPECT_EQ(mHost.Global()(nullptr, 0), nullptr);
    // Failed lookups are recorded as well; the last one passed null, which is kept as an empty
    // name.
    const LwStandinLookup& last = mHost.Lookups().back();
    EXPECT_EQ(last.name, "");
    EXPECT_FALSE(last.answered);
}

TEST_F(LwStandinHostTest, MessagesAndCommandsAreLoggedAndQuestionsFollowTheScript)
{
    LwMessageFuncs* messages = Messages();
    // The questions use these up in order: yesNo gets 0 and okCancel gets 1. The info and warning
    // calls take none.
    mHost.ScriptAnswers({0, 1});
    messages->info("T", "info");
    messages->warning("T", nullptr);
    EXPECT_EQ(messages->yesNo("Q", "first?", "more"), 0);
    EXPECT_EQ(messages->okCancel("Q", "second?", nullptr), 1);
    // The script is used up by now, so the third question falls back on this default.
    mHost.SetDefaultAnswer(0);
    EXPECT_EQ(messages->yesNo("Q", "third?", ""), 0);
    auto* local = static_cast<LwLayoutGeneric*>(mHost.Local());
    EXPECT_EQ(local->evaluate(local->data, "AddNull Hips"), 1);

    const std::vector<LwStandinLogEntry>& log = mHost.Log();
    // Two messages, three questions and one command. ASSERT, because the indexing below would run
    // past the end of a shorter log.
    ASSERT_EQ(log.size(), 6u);
    EXPECT_EQ(log[0].kind, LwStandinEvent::Info);
    // The warning's null text is logged as an empty string.
    EXPECT_EQ(log[1].text, "");
    EXPECT_EQ(log[2].second, "more");
    EXPECT_EQ(log[3].kind, LwStandinEvent::OkCancel);
    EXPECT_EQ(log[3].answer, 1);
    EXPECT_EQ(log[5].kind, LwStandinEvent::Command);
    EXPECT_EQ(log[5].text, "AddNull Hips");
    EXPECT_EQ(mHost.LogOf(LwStandinEvent::YesNo).size(), 2u);
}

TEST(LwStandinHostNesting, TheLookupReachesTheHostMadeLast)
{
    LwStandinHost outer;
    outer.Withhold(kLwItemInfoService);
    {
        LwStandinHost inner;
        EXPECT_NE(inner.Global()(kLwItemInfoService, 0), nullptr);
    }
    // With the inner host gone the lookup returns to the outer one, whose withheld service is
    // still withheld; the inner host's answer changed nothing there.
    EXPECT_EQ(outer.Global()(kLwItemInfoService, 0), nullptr);
    auto* messages = LwFetchService<LwMessageFuncs>(outer.Global(), kLwMessagesService);
    messages->error("T", "back");
    ASSERT_EQ(outer.Log().size(), 1u);
}

TEST(LwStandinHostNesting, AHostEndingOutOfOrderLeavesTheChain)
{
    // Owned by pointers so that the outer host can end first, which nested scopes would not allow.
    auto outer = std::make_unique<LwStandinHost>();
    auto inner = std::make_unique<LwStandinHost>();
    // Copied out because it is called again after the host it came from has been destroyed.
    const LwGlobalFunc global = inner->Global();
    outer.reset();
    EXPECT_NE(global(kLwItemInfoService, 0), nullptr);
    inner.reset();
    EXPECT_EQ(global(kLwItemInfoService, 0), nullptr) << "no host is left";
}

TEST_F(LwStandinHostTest, ItemNamesStayPutWhileItemsAreAdded)
{
    const LwItemId first = mHost.Items().Add(kLwItemObject, "First");
    // The pointer leads into the item's own storage. A name this short usually sits inside the
    // string object itself, so a table that moved its items while growing would leave it dangling.
    const char* name = ItemInfo()->name(first);
    for (int i = 0; i < 1000; ++i)
        mHost.Items().Add(kLwItemObject, "Null");
    EXPECT_STREQ(name, "First");
}

TEST(LwStandinHostNesting, ServicesAnswerNothingWithoutAHost)
{
    LwItemInfoFuncs* info;
    LwGlobalFunc global;
    {
        LwStandinHost host;
        host.Items().Add(kLwItemObject, "Gone");
        // Kept beyond the block: the lookup function can still be called after its host has ended
        // and then answers null.
        global = host.Global();
        info = LwFetchService<LwItemInfoFuncs>(global, kLwItemInfoService);
        ASSERT_NE(info, nullptr);
    }
    EXPECT_EQ(global(kLwItemInfoService, 0), nullptr);
}

} // namespace
