/*
 * Checks how scene objects name themselves, keep their user properties and report changes, using
 * GoogleTest. An initial and a current name travel as a pair: most tests set one through the
 * object or the pair and read both back, since some calls move only the current name. KindObject
 * supplies the kind that selects a prefix, and both recorders turn callbacks into strings, so
 * comparing whole vectors checks the number and order of calls as well as their content. Watchers
 * are registered by address and also hear the end of a name, so each recorder is declared before
 * the name it watches and outlives it.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "kernel/YUniqueNameList.h"
#include "object/YMoxUserProperty.h"
#include "object/YObject.h"
#include "object/YProperty.h"
#include "object/YPropertyValueType.h"
#include "scene/YMoxObject.h"
#include "support/ReusedHandleCell.h"

namespace {

// A scene object of any kind, recording its user-property hooks.
class KindObject : public YMoxObject {
public:
    // The base constructor runs before mKind is set, and a virtual call made from it would not
    // reach GetObjectKind here. The name is therefore kept as given, without a prefix, until
    // SetName is called.
    KindObject(int kind, const char* name) : YMoxObject(nullptr, name), mKind(kind) {}
    int GetObjectKind() const override { return mKind; }
    // The name is copied into the log, so entries stay valid after the property is gone. Two
    // properties with the same name leave identical entries.
    void UserPropertyAdded(YMoxUserProperty* u) override { heard.push_back("added " + std::string(u->GetName())); }
    void UserPropertyRemoved(YMoxUserProperty* u) override { heard.push_back("removed " + std::string(u->GetName())); }

    std::vector<std::string> heard;

private:
    int mKind;
};

// Records what a watched name pair reports.
class NameLog : public YMoxObjectNameWatcher {
public:
    // The key is the number given to AddWatcher, so a line such as "4:a->b" shows which
    // registration was answered.
    void CurrentNameChanged(uint64_t key, const YString& previous, const YString& current) override
    {
        lines.push_back(std::to_string(key) + ":" + std::string(previous) + "->" + std::string(current));
    }
    void WatchedNameDestroyed(uint64_t key, const YString& current) override
    {
        lines.push_back(std::to_string(key) + ":end " + std::string(current));
    }
    std::vector<std::string> lines;
};

TEST(YMoxObjectNaming, PrefixesOfKinds)
{
    // The index is the kind. Several kinds share a prefix (4 and 5, 6 and 8, 9 and 11), so a
    // prefix cannot be turned back into one kind. A new kind needs an entry here and a higher loop
    // bound below.
    const char* expected[] = {"",          "Model::", "Texture::",     "Material::", "Video::", "Video::",
                              "Constraint::", "MarkerSet::", "Constraint::", "Pose::", "", "Pose::",
                              "ControlSetPlug::", ""};
    for (int kind = 0; kind <= 13; ++kind)
        EXPECT_EQ(GetNamePrefixOfKind(kind), expected[kind]) << "kind " << kind;
    EXPECT_EQ(GetNamePrefixOfKind(-1), "");
}

TEST(YMoxObjectNaming, BuildPrefixedNameAndNameParts)
{
    struct Case {
        const char* prefix;
        const char* name;
        const char* built;
    };
    // Text up to the first "::" is dropped before the prefix goes on, so "a::b::c" leaves "b::c"
    // and gives "Model::b::c". When nothing is left, or the name is null, "Name" takes its place.
    // A single colon does not separate, and an empty or null prefix still strips the old one.
    const Case cases[] = {
        {"Model::", "Foo", "Model::Foo"},         {"Model::", "Texture::Foo", "Model::Foo"},
        {"Model::", "a::b::c", "Model::b::c"},   {"Model::", "", "Model::Name"},
        {"Model::", nullptr, "Model::Name"},      {"Model::", "Texture::", "Model::Name"},
        {"", "Texture::Foo", "Foo"},              {nullptr, "x::", "Name"},
        {"", "a:b", "a:b"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BuildPrefixedName(c.prefix, c.name), c.built) << (c.name ? c.name : "(null)");

    // Here the last single colon decides, unlike the first "::" above, so "a::b:c" gives "c" and a
    // trailing colon gives an empty string.
    EXPECT_EQ(GetNameAfterLastColon("a::b:c"), "c");
    EXPECT_EQ(GetNameAfterLastColon("plain"), "plain");
    EXPECT_EQ(GetNameAfterLastColon("ends:"), "");
    // The deformer type is matched without regard to case; a null type gets the same prefix as
    // "Skin".
    EXPECT_STREQ(GetDeformerNamePrefix("cLuStEr"), "SubDeformer::");
    EXPECT_STREQ(GetDeformerNamePrefix("Skin"), "Deformer::");
    EXPECT_STREQ(GetDeformerNamePrefix(nullptr), "Deformer::");
}

TEST(YMoxObject, SetNameKeepsInitialNameAndAddsPrefix)
{
    KindObject node(eMoxKindNode, "Cube");
    EXPECT_EQ(node.GetName(), "Cube");
    EXPECT_EQ(node.GetInitialName(), "Cube");
    EXPECT_TRUE(node.GetNames().IsNameUnchanged());
    // The same text still changes the current name, because the prefix is added to it. The initial
    // name stays, so the pair no longer counts as unchanged.
    node.SetName("Cube");
    EXPECT_EQ(node.GetName(), "Model::Cube");
    EXPECT_EQ(node.GetInitialName(), "Cube");
    EXPECT_FALSE(node.GetNames().IsNameUnchanged());

    KindObject material(eMoxKindMaterial, "m");
    material.SetName("Texture::Wood");
    EXPECT_EQ(material.GetName(), "Material::Wood");
    material.SetName("");
    EXPECT_EQ(material.GetName(), "Material::Name");
    // SetInitialName writes both names exactly as given, so the foreign prefix survives here,
    // while SetName above replaced it.
    material.SetInitialName("Texture::Raw");
    EXPECT_EQ(material.GetName(), "Texture::Raw");
    EXPECT_EQ(material.GetInitialName(), "Texture::Raw");
}

TEST(YMoxObject, NameWithoutPrefix)
{
    struct Case {
        int kind;
        const char* current;
        const char* plain;
    };
    // For a node, whatever stands before the first "::" goes, even another kind's prefix, and
    // later separators stay: "Model::a::b" gives "a::b". The last two rows show kinds whose names
    // come back whole.
    const Case cases[] = {
        {eMoxKindNode, "Model::Arm", "Arm"},
        {eMoxKindNode, "Texture::Arm", "Arm"},
        {eMoxKindNode, "Arm", "Arm"},
        {eMoxKindNode, "Model:Arm", "Model:Arm"},
        {eMoxKindNode, "Model::a::b", "a::b"},
        {eMoxKindGenericNode, "Deformer::Skin Arm", "Deformer::Skin Arm"},
        {13, "Model::x", "Model::x"},
    };
    for (const Case& c : cases) {
        KindObject object(c.kind, c.current);
        EXPECT_EQ(object.GetNameWithoutPrefix(), c.plain) << c.current;
    }
}

TEST(YMoxObject, CopyNamesOnlyBetweenObjectsOfOneKind)
{
    KindObject texture(eMoxKindTexture, "t");
    texture.SetName("Wood");
    KindObject material(eMoxKindMaterial, "m");
    // The kinds differ, so neither name is taken over.
    material.CopyNames(&texture);
    EXPECT_EQ(material.GetName(), "m");
    EXPECT_EQ(material.GetInitialName(), "m");

    KindObject other(eMoxKindTexture, "o");
    other.CopyNames(&texture);
    EXPECT_EQ(other.GetName(), "Texture::Wood");
    // The copy takes both names: the source's initial name "t" replaces "o", since SetName("Wood")
    // had left it alone.
    EXPECT_EQ(other.GetInitialName(), "t");
    other.CopyNames(nullptr);
    EXPECT_EQ(other.GetName(), "Texture::Wood");
}

TEST(YMoxObject, UserPropertyListIgnoresNullAndRepeats)
{
    KindObject node(eMoxKindNode, "n");
    YMoxUserProperty a(0, "A", "Real", "a"), b(0, "B", "Bool", "b"), c(0, "A", "Integer", "c");
    node.AddUserProperty(&a);
    node.AddUserProperty(&a);
    node.AddUserProperty(nullptr);
    node.AddUserProperty(&b);
    // Entries are told apart by address, not by name, so c joins the list although a is also
    // called "A".
    node.AddUserProperty(&c);
    EXPECT_EQ(node.GetUserPropertyCount(), 3);
    EXPECT_EQ(node.GetUserProperty(0), &a);
    EXPECT_EQ(node.GetUserProperty(3), nullptr);
    EXPECT_EQ(node.GetUserProperty(-1), nullptr);
    // Lookup is case-sensitive and returns the first match in list order, which is why c is found
    // only after a has been removed.
    EXPECT_EQ(node.FindUserProperty("A"), &a);
    EXPECT_EQ(node.FindUserProperty("a"), nullptr);
    EXPECT_EQ(node.FindUserProperty(nullptr), nullptr);
    EXPECT_EQ(node.FindUserPropertyFor(nullptr), nullptr);

    node.RemoveUserProperty(&a);
    node.RemoveUserProperty(&a);
    node.RemoveUserProperty(nullptr);
    EXPECT_EQ(node.GetUserPropertyCount(), 2);
    EXPECT_EQ(node.GetUserProperty(0), &b);
    EXPECT_EQ(node.FindUserProperty("A"), &c);
    // Five adds and three removes yield four entries, because the hooks stay silent for null, for
    // a repeated add and for a property already removed.
    const std::vector<std::string> expected{"added A", "added B", "added A", "removed A"};
    EXPECT_EQ(node.heard, expected);
}

// A pending entry whose property is gone, its cell taken again with the very
// serial by a plug of another class, answers as a property gone: no name,
// no flags, and it names no property.
TEST(YMoxObject, PendingEntryWhoseCellHoldsAnotherPlugIsGone)
{
    KindObject node(eMoxKindNode, "n");
    auto* object = new YObject;
    YProperty* property = object->CreateProperty("Live", eValueDouble, nullptr, true, true, nullptr);
    ASSERT_TRUE(node.AddPendingUserProperty(property, 1));
    // The cell and serial are read now because the property pointer must not be used once its
    // object is released.
    const YHandleCell* cell = property->GetHandle();
    const uint32_t serial = property->GetSerial();
    object->Release();
    // Stays in scope through the checks below, so the plugs it owns go on occupying the cell while
    // the node is queried.
    std::vector<std::unique_ptr<YPlug>> plugs;
    // A fatal failure inside a helper only leaves the helper; this wrapper ends the test too, so
    // the checks never run without the cell being retaken.
    ASSERT_NO_FATAL_FAILURE(moxtest::TakeCellAgain(cell, serial, plugs));
    EXPECT_EQ(node.GetUserPropertyCountWithFlag(YMoxUserProperty::kAnimatable), 0);
    EXPECT_EQ(node.FindUserProperty("Live"), nullptr);
}

TEST(YMoxObject, CountsUserPropertiesWithFlag)
{
    KindObject node(eMoxKindNode, "n");
    YMoxUserProperty plain(0, "P", eUserReal, "p", 0);
    YMoxUserProperty animated(0, "A", eUserReal, "a", YMoxUserProperty::kAnimatable);
    YMoxUserProperty both(0, "B", eUserReal, "b", YMoxUserProperty::kAnimatable | YMoxUserProperty::kUserDefined);
    for (YMoxUserProperty* u : {&plain, &animated, &both})
        node.AddUserProperty(u);
    // A property counts under each flag it carries, so "both" appears in this count and in the
    // next.
    EXPECT_EQ(node.GetUserPropertyCountWithFlag(YMoxUserProperty::kAnimatable), 2);
    EXPECT_EQ(node.GetUserPropertyCountWithFlag(YMoxUserProperty::kUserDefined), 1);
    EXPECT_EQ(node.GetUserPropertyCountWithFlag(YMoxUserProperty::kThirdFlag), 0);
}

TEST(YMoxObject, BaseQueriesAnswerNothing)
{
    KindObject node(eMoxKindNode, "n");
    EXPECT_EQ(node.GetProperties(), nullptr);
    EXPECT_TRUE(node.GetTypeName().IsEmpty());
    EXPECT_EQ(node.GetTypeFlags().GetCount(), 0);
    std::vector<YProperty*> properties;
    node.GetAnimatableProperties(properties);
    EXPECT_TRUE(properties.empty());
}

TEST(YMoxObjectName, NullNameIsInvalidAndCopiesCarryNamesOnly)
{
    YMoxObjectName none(nullptr);
    EXPECT_FALSE(none.GetCurrentNameString().IsOk());
    // The string object reports itself invalid, yet the C-string getter returns empty text rather
    // than null.
    EXPECT_STREQ(none.GetCurrentName(), "");

    NameLog log;
    YMoxObjectName watched("a");
    watched.AddWatcher(&log, 7);
    YMoxObjectName copy(watched);
    EXPECT_EQ(copy.GetWatcherCount(), 0);
    copy.SetCurrentName("b");
    // Assignment brings over the names but leaves the target's own watchers registered, just as
    // the copy above started with none.
    watched = copy;
    EXPECT_TRUE(watched.IsWatchedBy(&log));
    EXPECT_STREQ(watched.GetInitialName(), "a");
    EXPECT_STREQ(watched.GetCurrentName(), "b");
}

TEST(YMoxObjectName, EveryWatcherHearsWithItsOwnKeyUntilItLeaves)
{
    NameLog first, second, third;
    {
        YMoxObjectName name("a");
        name.AddWatcher(&first, 1);
        name.AddWatcher(&second, 2);
        name.AddWatcher(&third, 3); // past the places kept in the record
        name.AddWatcher(&first, 4); // known: the key changes, no second place
        name.AddWatcher(nullptr, 5);
        EXPECT_EQ(name.GetWatcherCount(), 3);
        name.SetCurrentName("b");
        name.RemoveWatcher(&second);
        name.RemoveWatcher(&second);
        EXPECT_FALSE(name.IsWatchedBy(&second));
        EXPECT_FALSE(name.IsWatchedBy(nullptr));
        name.SetCurrentName("c");
    }
    // Key 1 never shows, since key 4 replaced it before the first change. The second watcher left
    // after "b" and so hears neither "c" nor the end.
    EXPECT_EQ(first.lines, (std::vector<std::string>{"4:a->b", "4:b->c", "4:end c"}));
    EXPECT_EQ(second.lines, (std::vector<std::string>{"2:a->b"}));
    EXPECT_EQ(third.lines, (std::vector<std::string>{"3:a->b", "3:b->c", "3:end c"}));
}

TEST(YMoxObjectName, WatcherHearsEveryChangeOfTheCurrentName)
{
    NameLog log;
    KindObject node(eMoxKindNode, "Cube");
    node.GetNames().AddWatcher(&log, 3);
    node.SetName("Cube");
    node.SetName("Cube");                 // unchanged: not told
    node.SetInitialName("Ball");
    // The argument points into the pair being changed, so the setter has to cope with its own
    // storage as input. The text is equal, so nothing is reported.
    node.GetNames().SetInitialName(node.GetNames().GetCurrentName()); // its own text
    KindObject other(eMoxKindNode, "Cone");
    node.CopyNames(&other);
    // The uniquifier renames through the kernel's name access.
    YUniqueNameList unique;
    KindObject twin(eMoxKindNode, "Cone");
    // The twin is the first to use "Cone" and keeps it, hence false. The node then meets a taken
    // name and becomes "Cone1".
    EXPECT_FALSE(unique.MakeUnique(&twin.GetNames()));
    EXPECT_TRUE(unique.MakeUnique(&node.GetNames()));
    const std::vector<std::string> expected{"3:Cube->Model::Cube", "3:Model::Cube->Ball", "3:Ball->Cone",
                                            "3:Cone->Cone1"};
    EXPECT_EQ(log.lines, expected);
    // Making the name unique changed only the current name; the initial one still holds what
    // CopyNames brought.
    EXPECT_STREQ(node.GetNames().GetInitialName(), "Cone");
}

} // namespace
