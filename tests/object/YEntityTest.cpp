/*
 * Checks how YEntity holds its members: unique names and namespaces, name lookup, selection,
 * nested entities, and the notifications it passes on. A test typically builds entities first,
 * then the objects that join them, then a Listener, so that scope exit takes the listener off
 * before the members end and the entity goes last. The Listener writes what it hears on four
 * listener lists into one text log, which the tests compare with exact lines. Many tests also act
 * from inside a callback, delete objects directly or close rings of plugs, because names,
 * containers and the walk over sources must survive that.
 */
#include "object/YEntity.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "object/ObjectTestSupport.h"
#include "object/YObjectList.h"

using moxtest::Log;
using moxtest::NameOfPlug;
using moxtest::TestObject;

namespace {

// Records what an entity's four listener lists hear, one line per call:
// "note <member>:<id>[:<object>]", "event <code>:<plug>", "value ...",
// "connect <code>:<plug>:<peer>:<index>".
class Listener : public YCallbackTarget {
    using Operation = bool (YEntity::*)(YCallbackTarget*, YCallback);
    // Pairs the two operations of one listener list with the callback used for both, so that
    // removal passes the same target and callback that were added.
    struct Binding {
        Operation add;
        Operation remove;
        YCallback callback;
    };
    // One table serves the constructor and the destructor. A list added here is therefore also
    // removed, and a fifth list needs just one more row.
    static std::vector<Binding> Bindings()
    {
        return {{&YEntity::AddNotificationListener, &YEntity::RemoveNotificationListener,
                 AsCallback(&Listener::OnNote)},
                {&YEntity::AddEventListener, &YEntity::RemoveEventListener, AsCallback(&Listener::OnEvent)},
                {&YEntity::AddValueListener, &YEntity::RemoveValueListener, AsCallback(&Listener::OnValue)},
                {&YEntity::AddConnectListener, &YEntity::RemoveConnectListener, AsCallback(&Listener::OnConnect)}};
    }

public:
    explicit Listener(YEntity& entity) : mEntity(entity)
    {
        for (const Binding& binding : Bindings())
            EXPECT_TRUE((entity.*binding.add)(this, binding.callback));
    }
    // Takes the listener off the four lists, which needs a living entity. A test that ends the
    // entity first must set listed to false, or this would call through a dangling reference.
    ~Listener()
    {
        if (!listed)
            return;
        for (const Binding& binding : Bindings())
            EXPECT_TRUE((mEntity.*binding.remove)(this, binding.callback));
    }

    void OnNote(YCallbackSender, YEventRecord* event)
    {
        // ASSERT_EQ returns from the handler on a mismatch, so the cast below is reached only with
        // the expected record type. The other three handlers rely on the same guard.
        ASSERT_EQ(event->eventType, 0x3452626);
        auto* record = static_cast<YEntityNotificationRecord*>(event);
        // The name is read at the time of the call, not when the log is compared, so one member
        // can appear under its old and its new name in the same log.
        std::string line = "note " + NameOfPlug(record->member.Get()) + ":" + std::to_string(record->id);
        if (record->object.IsValid())
            line += ":" + NameOfPlug(record->object.Get());
        log.push_back(line);
        // Runs last, after the line is logged, because the hook may rename, remove or release the
        // member or even release the entity. Nothing in the record is read after it returns.
        if (onNote)
            onNote(record->id, record->member);
    }
    void OnEvent(YCallbackSender, YEventRecord* event)
    {
        ASSERT_EQ(event->eventType, 0x3469459);
        auto* record = static_cast<YEntityEventRecord*>(event);
        log.push_back("event " + std::to_string(record->event) + ":" + NameOfPlug(record->plug));
    }
    void OnValue(YCallbackSender, YEventRecord* event)
    {
        ASSERT_EQ(event->eventType, 0x3459438);
        auto* record = static_cast<YEntityValueRecord*>(event);
        log.push_back("value " + std::to_string(record->event) + ":" + NameOfPlug(record->plug) + ":" +
                      std::to_string(record->value3));
    }
    void OnConnect(YCallbackSender, YEventRecord* event)
    {
        ASSERT_EQ(event->eventType, 0x2823037);
        auto* record = static_cast<YEntityConnectRecord*>(event);
        log.push_back("connect " + std::to_string(record->event) + ":" + NameOfPlug(record->plug) + ":" +
                      NameOfPlug(record->peer) + ":" + std::to_string(record->index));
    }

    // The four kinds of lines share one log in the order heard. Filtering by prefix lets a test
    // compare one kind exactly without fixing how it interleaves with the others.
    Log Lines(const std::string& prefix) const { return moxtest::Filter(log, prefix); }
    bool Heard(const std::string& line) const
    {
        for (const std::string& l : log)
            if (l == line)
                return true;
        return false;
    }

    Log log;
    std::function<void(int id, const YPlugRef& member)> onNote;
    bool listed = true; // false once the entity is gone

private:
    YEntity& mEntity;
};

// An object the test owns; Release ends it early.
struct Owned {
    // The object keeps the address of this struct's flag, so an Owned has to stay where it was
    // built. That is why the loops in the tests go over Owned pointers and not over copies.
    explicit Owned(const char* name) : object(new TestObject(name)) { object->deleted = &deleted; }
    ~Owned()
    {
        // Skipped when the flag says the object has already ended, whether the test released it or
        // the entity destroyed it; a second Release would act on a dead object.
        if (!deleted)
            object->Release();
    }
    TestObject* operator->() const { return object; }
    YPlugRef Ref() const { return YPlugRef(object); }
    TestObject* object;
    bool deleted = false;
};

TEST(YEntity, ClassesAndStartState)
{
    YEntity entity;
    EXPECT_STREQ(entity.GetClassName(), "YEntity");
    EXPECT_TRUE(entity.IsA(YObjectSet::StaticClassId()));
    EXPECT_TRUE(entity.IsA(YCVObject::StaticClassId()));
    EXPECT_TRUE(entity.IsA(kObjectClassId));
    EXPECT_EQ(entity.GetObjectContainer(), static_cast<YObjectContainer*>(&entity));
    // A new entity already has its selection plug, before anything asks for a selected count. It
    // can lose the plug later and get it back, as the selection test shows.
    EXPECT_TRUE(entity.HasSelectionPlug());
    EXPECT_FALSE(entity.GetCurrentMember().IsValid());
    EXPECT_EQ(entity.GetSelectedCount(), 0);
}

TEST(YEntity, MembersGetUniqueCurrentNamesAndKeepTheirInitialNames)
{
    YEntity entity;
    Owned a("Cube"), b("Cube"), c("cube");
    EXPECT_TRUE(entity.AddMember(a.Ref()));
    EXPECT_TRUE(entity.AddMember(b.Ref()));
    EXPECT_EQ(a->GetContainerObject(), &entity);
    EXPECT_STREQ(a->GetName(), "Cube");
    // "Cube" is held by the first member, so the second gets the first free number. The initial
    // name stays "Cube", which keeps the requested name apart from the one in use.
    EXPECT_STREQ(b->GetName(), "Cube 1");
    EXPECT_STREQ(b->GetInitialName(), "Cube");
    EXPECT_EQ(entity.FindMemberByName("Cube"), a.object);
    EXPECT_EQ(entity.FindMemberByName("Cube 1"), b.object);
    EXPECT_EQ(entity.FindMemberByName("Cube 2"), nullptr);
    EXPECT_EQ(entity.FindMemberByName(nullptr), nullptr);
    // Names are compared without regard to case.
    entity.AddMember(c.Ref());
    // "cube" clashes with "Cube", and "cube 1" with "Cube 1", so 2 is the first free number. The
    // member keeps its own lower-case spelling.
    EXPECT_STREQ(c->GetName(), "cube 2");
}

TEST(YEntity, RenamingAMemberMakesItsNewNameUnique)
{
    YEntity entity;
    Owned a("Cube"), b("Cube");
    entity.AddMember(a.Ref());
    entity.AddMember(b.Ref());
    b->SetName("Sphere");
    EXPECT_STREQ(b->GetName(), "Sphere");
    EXPECT_EQ(entity.FindMemberByName("Cube 1"), nullptr);
    EXPECT_EQ(entity.FindMemberByName("Sphere"), b.object);
    // Back to "Cube" while the first member holds it.
    b->SetName("Cube");
    // The number is 1 and not 2 because renaming to "Sphere" gave "Cube 1" back. A key left behind
    // by the first rename would show up here as "Cube 2".
    EXPECT_STREQ(b->GetName(), "Cube 1");
    EXPECT_EQ(entity.FindMemberByName("Sphere"), nullptr);
    EXPECT_EQ(entity.FindMemberByName("Cube 1"), b.object);
    EXPECT_EQ(entity.FindMemberByName("Cube"), a.object);
}

TEST(YEntity, RenameRunsThroughRemoveAndAddNotifications)
{
    YEntity entity;
    Owned a("Cube");
    entity.AddMember(a.Ref());
    Listener listener(entity);
    a->SetName("Ball");
    // Lines show the name the member had when each was heard.
    EXPECT_EQ(listener.Lines("note"), (Log{"note Cube:26", "note Cube:8", "note Ball:27", "note Ball:12"}));
    // Notifications and events are numbered separately: 27 is heard here as an event while the
    // member is still "Cube", but as a notification once it is "Ball".
    EXPECT_EQ(listener.Lines("event"), (Log{"event 27:Cube", "event 28:Ball"}));
}

TEST(YEntity, NamespacesAreMadeUniqueFirst)
{
    YEntity entity;
    Owned a("x"), b("x"), c("y");
    a->SetFullName("ns:Cube");
    b->SetFullName("ns:Cube");
    c->SetFullName("Cube");
    entity.AddMember(a.Ref());
    entity.AddMember(b.Ref());
    entity.AddMember(c.Ref());
    EXPECT_STREQ(a->GetFullName(), "ns:Cube");
    // The clash is settled in the namespace: "ns" is taken, so it becomes "ns 1". Inside "ns 1"
    // the name "Cube" is free and gets no number.
    EXPECT_STREQ(b->GetFullName(), "ns 1:Cube");
    EXPECT_STREQ(b->GetInitialNamespace(), "ns");
    // A member without a namespace does not clash with "ns:Cube", because the full name is what
    // has to be unique.
    EXPECT_STREQ(c->GetFullName(), "Cube");
    EXPECT_EQ(entity.FindMemberByName("ns 1:Cube"), b.object);
    // A leading colon looks up a namespace instead of a full name, and the answer is the member
    // that holds it. A member with a namespace thus occupies two keys.
    EXPECT_EQ(entity.FindMemberByName(":ns 1"), b.object);
    // Leaving frees both keys.
    entity.RemoveMember(b.Ref());
    EXPECT_EQ(entity.FindMemberByName("ns 1:Cube"), nullptr);
    EXPECT_EQ(entity.FindMemberByName(":ns 1"), nullptr);
    EXPECT_FALSE(b->GetContainer().IsValid());
}

TEST(YEntity, LongNamesAreKeptWhole)
{
    YEntity entity;
    // With the colon, the full name of b has 3000 + 1 + 5000 = 8001 characters, so names must not
    // pass through a shorter fixed buffer on their way into the index or a lookup.
    const std::string name(5000, 'q');
    const std::string nameSpace(3000, 'n');
    Owned a(name.c_str()), b(name.c_str());
    b->SetNamespace(nameSpace.c_str());
    Owned c(name.c_str());
    c->SetNamespace(nameSpace.c_str());
    for (Owned* owned : {&a, &b, &c})
        entity.AddMember(owned->Ref());
    EXPECT_EQ(a->GetName(), name);
    EXPECT_EQ(b->GetFullName(), nameSpace + ":" + name);
    // Even at this length the number goes on the namespace and the name stays as it was, as with
    // the short "ns 1:Cube".
    EXPECT_EQ(c->GetFullName(), nameSpace + " 1:" + name);
    EXPECT_EQ(entity.FindMemberByName((nameSpace + " 1:" + name).c_str()), c.object);
}

TEST(YEntity, NamesHoldingColonsAreKeptWhole)
{
    YEntity entity;
    // These names are given to the constructor, so their colons belong to the name itself.
    // SetFullName, used in the namespace test, splits at the colon instead.
    Owned a("a:b"), b("a:b"), c("p::q"), d("x:y"), f("u:v");
    d->SetNamespace("ns");
    f->SetNamespace("  pad");
    for (Owned* owned : {&a, &b, &c, &d, &f})
        entity.AddMember(owned->Ref());
    EXPECT_STREQ(f->GetName(), "u:v");
    EXPECT_STREQ(a->GetName(), "a:b");
    // The number follows the whole name. Had "a" been taken for a namespace, the result would have
    // been "a 1:b".
    EXPECT_STREQ(b->GetName(), "a:b 1");
    EXPECT_STREQ(c->GetName(), "p::q");
    EXPECT_STREQ(d->GetName(), "x:y");
    EXPECT_EQ(entity.FindMemberByName("a:b 1"), b.object);
    // The key is the namespace "ns", a colon and the name "x:y". The lookup has to find it
    // although the text holds two colons.
    EXPECT_EQ(entity.FindMemberByName("ns:x:y"), d.object);
    // Leaving gives the name back: the next "a:b" gets it.
    entity.RemoveMember(a.Ref());
    Owned e("a:b");
    entity.AddMember(e.Ref());
    EXPECT_STREQ(e->GetName(), "a:b");
}

// Member i, counted from 0, is named "Bone i", except that member 0 keeps plain "Bone"; the last
// of the 3000 is therefore "Bone 2999". The numbers must have no gaps, since each new member takes
// the first free one.
TEST(YEntity, ManyMembersOfOneNameAreNumberedInOrder)
{
    YEntity entity;
    const int count = 3000;
    std::vector<std::unique_ptr<TestObject>> members;
    for (int i = 0; i < count; ++i) {
        members.emplace_back(new TestObject("Bone"));
        entity.AddMember(YPlugRef(members.back().get()));
    }
    EXPECT_EQ(entity.GetSrcCount(), count);
    EXPECT_STREQ(members[1]->GetName(), "Bone 1");
    EXPECT_STREQ(members[count - 1]->GetName(), ("Bone " + std::to_string(count - 1)).c_str());
    EXPECT_EQ(entity.FindMemberByName("Bone 1234"), members[1234].get());
    entity.DisconnectAllMembers();
    EXPECT_EQ(entity.FindMemberByName("Bone 1234"), nullptr);
}

TEST(YEntity, AMemberMovedToAnotherEntityLeavesTheFirst)
{
    YEntity first, second;
    first.SetName("First");
    Owned a("Cube");
    first.AddMember(a.Ref());
    // Joining the second entity is enough to leave the first; no RemoveMember is called. Names are
    // kept per entity, so "Cube" needs no number in its new place.
    second.AddMember(a.Ref());
    EXPECT_EQ(first.GetSrcCount(), 0);
    EXPECT_EQ(second.GetSrcCount(), 1);
    EXPECT_EQ(a->GetContainerObject(), &second);
    EXPECT_EQ(first.FindMemberByName("Cube"), nullptr);
    EXPECT_EQ(second.FindMemberByName("Cube"), a.object);
}

TEST(YEntity, ConnectingAMemberASecondTimeIsRefused)
{
    YEntity entity;
    Owned a("Cube");
    EXPECT_TRUE(entity.ConnectSrc(a.object));
    // ConnectSrc reports a repeated connection as a failure, while AddMember below returns true
    // for the same state, since its aim is already met.
    EXPECT_FALSE(entity.ConnectSrc(a.object));
    EXPECT_EQ(entity.GetSrcCount(), 1);
    // AddMember sees the membership and does nothing.
    EXPECT_TRUE(entity.AddMember(a.Ref()));
    EXPECT_EQ(entity.GetSrcCount(), 1);
}

TEST(YEntity, ConnectListenersHearTheDestinationSideOnly)
{
    YEntity entity;
    Owned a("A"), b("B");
    entity.AddMember(a.Ref());
    entity.AddMember(b.Ref());
    Listener listener(entity);
    // This makes A a source of B, so the lines name B as the plug and A as its peer. The index is
    // -1 in 0 and 2 and becomes 0 in 4, when A has its place among the sources of B.
    EXPECT_TRUE(ConnectPlugs(a.object, b.object));
    // The source side's copies (1, 3 and 5) are dropped; the new source "A"
    // is already a member, so nothing else joins.
    EXPECT_EQ(listener.Lines("connect"), (Log{"connect 0:B:A:-1", "connect 2:B:A:-1", "connect 4:B:A:0"}));
    EXPECT_TRUE(listener.Heard("note B:4:A"));
    listener.log.clear();
    EXPECT_TRUE(DisconnectPlugs(a.object, b.object));
    EXPECT_EQ(listener.Lines("connect"), (Log{"connect 6:B:A:0", "connect 8:B:A:0"}));
}

TEST(YEntity, ValueAndPlainEventsReachTheirLists)
{
    YEntity entity;
    Owned a("A");
    entity.AddMember(a.Ref());
    Listener listener(entity);
    // The 42 passed here comes out as value3 in the record. The value event goes to the value list
    // alone: the plain event list below holds nothing but 24.
    a->ForwardValueEvent(nullptr, kEventAfterValueSet, a.object, nullptr, nullptr, 42);
    a->ForwardEvent(nullptr, kEventSelected, a.object, nullptr, nullptr, 0);
    EXPECT_EQ(listener.Lines("value"), (Log{"value 21:A:42"}));
    EXPECT_EQ(listener.Lines("event"), (Log{"event 24:A"}));
}

TEST(YEntity, RemovedListenersHearNothingMore)
{
    YEntity entity;
    Owned a("A"), b("B");
    entity.AddMember(a.Ref());
    {
        Listener gone(entity); // its destructor takes it off all four lists
    }
    Listener listener(entity);
    entity.AddMember(b.Ref());
    a->ForwardValueEvent(nullptr, kEventAfterValueSet, a.object, nullptr, nullptr, 42);
    a->ForwardEvent(nullptr, kEventSelected, a.object, nullptr, nullptr, 0);
    // One listener left on each list: each line is heard once.
    EXPECT_EQ(listener.Lines("value"), (Log{"value 21:A:42"}));
    EXPECT_EQ(listener.Lines("event"), (Log{"event 24:A"}));
    // The entity has no name, so nothing stands before the id, and the new member B appears in the
    // object field.
    EXPECT_EQ(listener.Lines("note"), (Log{"note :2:B"}));
}

TEST(YEntity, ASourceOfAMemberJoinsTheEntity)
{
    YEntity entity;
    Owned model("Model"), material("Material");
    entity.AddMember(model.Ref());
    // The connection alone brings the material in, name included; AddMember is called for the
    // model and not for its source.
    EXPECT_TRUE(ConnectPlugs(material.object, model.object));
    EXPECT_EQ(material->GetContainerObject(), &entity);
    EXPECT_EQ(entity.FindMemberByName("Material"), material.object);
}

TEST(YEntity, AddingAnObjectSetAddsItsSources)
{
    YEntity entity;
    auto* set = new YObjectSet;
    set->SetName("Set");
    Owned a("A"), b("B");
    EXPECT_TRUE(set->ConnectSrc(a.object));
    EXPECT_TRUE(set->ConnectSrc(b.object));
    entity.AddMember(YPlugRef(set));
    EXPECT_EQ(entity.GetSrcCount(), 3);
    // The set takes index 0 and its sources follow in the order in which they were connected to
    // it.
    EXPECT_EQ(entity.GetMember(1).Get(), a.object);
    EXPECT_EQ(entity.GetMember(2).Get(), b.object);
    EXPECT_EQ(a->GetContainerObject(), &entity);

    EXPECT_TRUE(entity.RemoveMember(YPlugRef(set)));
    EXPECT_EQ(entity.GetSrcCount(), 0);
    // Removing the set takes its sources out of the entity too, but their connections to the set
    // itself are left alone.
    EXPECT_EQ(set->GetSrcCount(), 2);
    EXPECT_FALSE(a->GetContainer().IsValid());
    // The reference is taken while the set lives and turns invalid on Release. Adding or removing
    // through it must fail with false and not reach the dead object.
    const YPlugRef gone(set);
    set->Release();
    EXPECT_FALSE(entity.AddMember(gone));
    EXPECT_FALSE(entity.RemoveMember(gone));
}

TEST(YEntity, SetsThatHoldEachOtherAreAddedOnce)
{
    YEntity entity;
    YObjectSet first, second;
    EXPECT_TRUE(first.ConnectSrc(&second));
    EXPECT_TRUE(second.ConnectSrc(&first));
    // Each set is entered once, so the walk ends.
    entity.AddMember(YPlugRef(&first));
    EXPECT_EQ(entity.GetSrcCount(), 2);
    entity.DisconnectAllMembers();
}

// A set that refuses to be connected to an entity as a source.
class RefusingSet : public YObjectSet {
public:
    bool ForwardConnectRequest(const YPlugChain* chain, int event, YPlug* plug, int index, YPlug* peer,
                               int connectionType, YPlug* extra) override
    {
        // Refuses just the request that would make this set a source of an entity. Other requests
        // go on to the base class, so sets can still hold each other and plain objects.
        if (event == kEventDestinationRequest && plug == this && peer->IsA(YEntity::StaticClassId()))
            return false;
        return YObjectSet::ForwardConnectRequest(chain, event, plug, index, peer, connectionType, extra);
    }
};

TEST(YEntity, SetsThatRefuseToJoinAndHoldEachOtherEndTheWalk)
{
    YEntity entity;
    RefusingSet first, second;
    Owned a("A");
    EXPECT_TRUE(first.ConnectSrc(&second));
    EXPECT_TRUE(second.ConnectSrc(&first));
    EXPECT_TRUE(second.ConnectSrc(a.object));
    // Neither set becomes a member, so membership cannot tell the walk where it has been; it must
    // remember the sets it entered or go round between the two for ever. A, reached through the
    // second set, still joins.
    entity.AddMember(YPlugRef(&first));
    ASSERT_EQ(entity.GetSrcCount(), 1);
    EXPECT_EQ(entity.GetSrc(0), a.object);
}

TEST(YEntity, LeavingKeepsAContainerClaimedElsewhere)
{
    YEntity entity, other;
    Owned a("A");
    entity.AddMember(a.Ref());
    a->SetContainer(YPlugRef(&other));
    // Leaving clears the container record only if it still names the entity being left. Here it
    // names the other one and must stay.
    EXPECT_TRUE(entity.DisconnectSrc(a.object));
    EXPECT_EQ(a->GetContainerObject(), &other);
    // The other entity was never connected to A, so the record set by hand is also cleared by
    // hand.
    a->SetContainer(YPlugRef());
}

TEST(YEntity, MembersOfANestedEntityStayThereAndTheOuterHearsThem)
{
    YEntity outer, inner;
    outer.SetName("Outer");
    inner.SetName("Inner");
    Owned a("A");
    inner.AddMember(a.Ref());
    outer.AddMember(YPlugRef(&inner));
    EXPECT_EQ(a->GetContainerObject(), &inner);
    // Unlike a plain object set, a nested entity keeps its members to itself: the outer entity
    // gains the inner one and not A.
    EXPECT_EQ(outer.GetSrcCount(), 1);

    Listener outerListener(outer), innerListener(inner);
    // 10 is re-posted for anyone; 11 only for a member.
    a->RaiseObjectEvent(kNoteBeforeCurrentNameChange, YPlugRef(), nullptr, -1);
    a->RaiseObjectEvent(kNoteBeforeCurrentNamespaceChange, YPlugRef(), nullptr, -1);
    EXPECT_EQ(outerListener.Lines("note"), (Log{"note A:10"}));
    EXPECT_EQ(innerListener.Lines("note"), (Log{"note A:10", "note A:11"}));

    // A member destroyed in the inner entity leaves it; the outer hears of
    // it while the inner still holds it.
    outerListener.log.clear();
    a->Release();
    EXPECT_EQ(inner.GetSrcCount(), 0);
    EXPECT_TRUE(outerListener.Heard("note A:1"));
    EXPECT_FALSE(innerListener.Heard("note A:1"));
    EXPECT_TRUE(a.deleted);
}

TEST(YEntity, AnEntityNeverJoinsOneItEncloses)
{
    YEntity outer, inner;
    outer.SetName("Outer");
    inner.SetName("Inner");
    Owned a("A");
    inner.AddMember(a.Ref());
    outer.AddMember(YPlugRef(&inner));

    // Neither through AddMember nor through a plain connection, nor itself.
    inner.AddMember(YPlugRef(&outer));
    EXPECT_FALSE(inner.ConnectSrc(&outer));
    EXPECT_FALSE(outer.ConnectSrc(&outer));
    EXPECT_EQ(inner.GetSrcCount(), 1);
    EXPECT_EQ(outer.GetContainerObject(), nullptr);
    EXPECT_EQ(inner.GetContainerObject(), &outer);

    // A notification still climbs the chain once and ends.
    Listener outerListener(outer);
    a->RaiseObjectEvent(kNoteBeforeCurrentNameChange, YPlugRef(), nullptr, -1);
    EXPECT_EQ(outerListener.Lines("note"), (Log{"note A:10"}));
}

TEST(YEntity, SelectionFollowsTheMembersBits)
{
    YEntity entity;
    Owned a("A"), b("B"), c("C");
    for (Owned* owned : {&a, &b, &c})
        entity.AddMember(owned->Ref());
    a->Select();
    c->Select();
    EXPECT_EQ(entity.GetSelectedCount(), 2);
    EXPECT_EQ(entity.GetSelected(0).Get(), a.object);
    EXPECT_EQ(entity.GetSelected(1).Get(), c.object);
    EXPECT_FALSE(entity.GetSelected(2).IsValid());

    // Notification 7 drops the selection plug; it is rebuilt from the bits.
    c->RaiseObjectEvent(kNoteUnselected, YPlugRef(), nullptr, -1);
    EXPECT_FALSE(entity.HasSelectionPlug());
    // Asking for the count is what rebuilds the selection plug, so the check that it is missing
    // has to come before this call.
    EXPECT_EQ(entity.GetSelectedCount(), 2);
    EXPECT_TRUE(entity.HasSelectionPlug());

    a->Unselect();
    EXPECT_EQ(entity.GetSelectedCount(), 1);
    EXPECT_EQ(entity.GetSelected(0).Get(), c.object);
    // The class argument narrows the count: the remaining selected member is a plain object and no
    // object set, giving 0 here and 1 for the object class.
    EXPECT_EQ(entity.GetSelectedCount(YObjectSet::StaticClassId()), 0);
    EXPECT_EQ(entity.GetSelectedCount(kObjectClassId), 1);
}

TEST(YEntity, ASelectedMemberDeletedWithoutDestroyIsNotCounted)
{
    YEntity entity;
    Owned a("A");
    auto* b = new TestObject("B");
    entity.AddMember(a.Ref());
    entity.AddMember(YPlugRef(b));
    a->Select();
    b->Select();
    // Reading the count first makes sure the selection holds B before it is deleted without
    // Release. The deleted object must then drop out of it, and no empty place may be counted.
    ASSERT_EQ(entity.GetSelectedCount(), 2);
    delete b;
    EXPECT_EQ(entity.GetSelectedCount(), 1);
    EXPECT_EQ(entity.GetSelected(0).Get(), a.object);
}

TEST(YEntity, SelectAllSkipsTheExceptionAndFlaggedMembers)
{
    YEntity entity;
    Owned a("A"), b("B"), c("C");
    for (Owned* owned : {&a, &b, &c})
        entity.AddMember(owned->Ref());
    c->SetObjectFlag(0x100000);
    Listener listener(entity);
    // B is left out as the named exception and C because it carries the flag given as the third
    // argument, which leaves A as the one member selected.
    EXPECT_TRUE(entity.SelectAll(true, b.object, 0x100000));
    EXPECT_TRUE(a->IsSelected());
    EXPECT_FALSE(b->IsSelected());
    EXPECT_FALSE(c->IsSelected());
    const Log notes = listener.Lines("note");
    ASSERT_FALSE(notes.empty());
    // Notifications 23 and 24, the pair also sent by BeginUpdate and EndUpdate, enclose the whole
    // change. They concern the entity, which has no name here, hence the empty field.
    EXPECT_EQ(notes.front(), "note :23");
    EXPECT_EQ(notes.back(), "note :24");
    EXPECT_TRUE(listener.Heard("note A:6"));
    entity.SelectAll(false);
    EXPECT_FALSE(a->IsSelected());
}

TEST(YEntity, MakingAMemberCurrent)
{
    YEntity entity;
    Owned a("A");
    entity.AddMember(a.Ref());
    Listener listener(entity);
    a->MakeCurrentInContainer();
    EXPECT_TRUE(a->IsCurrentInContainer());
    EXPECT_EQ(entity.GetCurrentMember().Get(), a.object);
    EXPECT_EQ(listener.Lines("note"), (Log{"note A:30"}));
}

TEST(YEntity, DestroysOnlyDisposableMembers)
{
    YEntity entity;
    Owned lone("Lone"), linked("Linked"), outside("Outside");
    entity.AddMember(lone.Ref());
    entity.AddMember(linked.Ref());
    // Being a source of something besides the entity is what saves this member. "Lone" has no such
    // connection and is destroyed, although the test created it.
    EXPECT_TRUE(ConnectPlugs(linked.object, outside.object));
    entity.DestroyDisposableMembers(0, kNoClassId);
    EXPECT_TRUE(lone.deleted);
    EXPECT_FALSE(linked.deleted);
    EXPECT_EQ(entity.GetSrcCount(), 1);
    EXPECT_EQ(entity.FindMemberByName("Lone"), nullptr);
    // force makes nothing disposable.
    EXPECT_TRUE(DisconnectPlugs(linked.object, outside.object));
    // The member is now as unattached as "Lone" was, yet it stays: the 1 passed here is the
    // difference from the first call.
    entity.DestroyDisposableMembers(1, kNoClassId);
    EXPECT_FALSE(linked.deleted);
}

TEST(YEntity, AMemberDestroyedOrDeletedLeavesNoName)
{
    YEntity entity;
    Owned a("A");
    auto* b = new TestObject("B");
    entity.AddMember(a.Ref());
    entity.AddMember(YPlugRef(b));
    // One member ends through Release and the other through a plain delete. Either way its
    // connection and its name must go, or a later lookup would find a dead object.
    a->Release();
    delete b;
    EXPECT_EQ(entity.GetSrcCount(), 0);
    EXPECT_EQ(entity.FindMemberByName("A"), nullptr);
    EXPECT_EQ(entity.FindMemberByName("B"), nullptr);
}

TEST(YEntity, ALookupNeverNamesADeadObject)
{
    YEntity entity;
    YEntity other;
    auto* a = new TestObject("A");
    entity.AddMember(YPlugRef(a));
    // Its container record is changed behind the entity's back: leaving no
    // longer clears the name, but the lookup must not hand out the corpse.
    a->SetContainer(YPlugRef(&other));
    delete a;
    // The name may still be in the index at this point, since the container record no longer
    // pointed to this entity when A ended. The lookup therefore has to check that its object is
    // alive.
    EXPECT_EQ(entity.FindMemberByName("A"), nullptr);
}

TEST(YEntity, ListenersMayRemoveOrReleaseMembersWhileTheyAreCalled)
{
    YEntity entity;
    Owned a("Cube"), b("Cube");
    entity.AddMember(a.Ref());
    entity.AddMember(b.Ref());
    Listener listener(entity);
    // Interrupts a rename at two points: B leaves the entity before its new name is set, and A
    // ends right after its own was. The entity must look again at the member's state after a
    // callback.
    listener.onNote = [&](int id, const YPlugRef& member) {
        if (id == kNoteBeforeRename && member.Get() == b.object)
            entity.RemoveMember(member);
        if (id == kNoteRenamed && member.Get() == a.object)
            a->Release();
    };
    b->SetName("Ball");
    EXPECT_EQ(entity.GetSrcCount(), 1);
    EXPECT_FALSE(b->GetContainer().IsValid());
    // The rename is still carried out on the member that left, now without an entity to make the
    // name unique.
    EXPECT_STREQ(b->GetName(), "Ball");
    a->SetName("Box");
    EXPECT_TRUE(a.deleted);
    EXPECT_EQ(entity.GetSrcCount(), 0);
    EXPECT_EQ(entity.FindMemberByName("Box"), nullptr);
}

TEST(YEntity, ListenersMayRenameMembersWhileTheyAreCalled)
{
    YEntity entity;
    Owned a("A"), b("B");
    entity.AddMember(a.Ref());
    entity.AddMember(b.Ref());
    Listener listener(entity);
    // While a's new name is re-posted, b takes the same name and then a's
    // former one.
    listener.onNote = [&](int id, const YPlugRef& member) {
        // Notifications caused by the nested renames name B as their member, so this condition
        // stops the hook from calling itself without end.
        if (id == kNoteRenamed && member.Get() == a.object) {
            // A already holds "Box" here, so B becomes "Box 1" for a moment; the last check of
            // this test finds that name in the log. Then "A", just given up, is free for B to take
            // without a number.
            b->SetName("Box");
            b->SetName("A");
        }
    };
    a->SetName("Box");
    EXPECT_STREQ(a->GetName(), "Box");
    EXPECT_STREQ(b->GetName(), "A");
    EXPECT_EQ(entity.FindMemberByName("Box"), a.object);
    EXPECT_EQ(entity.FindMemberByName("A"), b.object);
    EXPECT_EQ(entity.FindMemberByName("Box 1"), nullptr);
    EXPECT_EQ(entity.FindMemberByName("B"), nullptr);
    EXPECT_TRUE(listener.Heard("note Box 1:12"));
}

TEST(YEntity, AListenerMayReleaseTheEntity)
{
    auto* entity = new YEntity;
    Owned a("A");
    entity->AddMember(a.Ref());
    Listener listener(*entity);
    listener.onNote = [&](int id, const YPlugRef&) {
        if (id == kNoteRenamed && listener.listed) {
            // Set before the release, so that a notification heard during it does not release the
            // entity again, and so that the listener's destructor leaves the dead entity alone.
            listener.listed = false;
            entity->Release();
        }
    };
    a->SetName("B");
    EXPECT_FALSE(listener.listed);
    EXPECT_FALSE(a->GetContainer().IsValid());
}

TEST(YEntity, AReleaseHeardWhileTheEntityIsBeingDeletedChangesNothing)
{
    YEntity outer;
    auto* inner = new YEntity;
    auto* slotted = new TestObject("Slotted");
    outer.AddMember(YPlugRef(inner));
    inner->AddMember(YPlugRef(slotted));
    ASSERT_TRUE(inner->GetSlots().SetSlot(slotted, 0, true));
    // The slotted member leaves the inner entity while that one is being
    // deleted; the outer entity's listener hears it and releases the inner
    // entity once more.
    bool deleting = false;
    int releases = 0;
    Listener listener(outer);
    listener.onNote = [&](int, const YPlugRef&) {
        // The counter goes up with each notification heard during the deletion, but only the first
        // one releases the inner entity again.
        if (deleting && releases++ == 0)
            inner->Release();
    };
    const YPlugRef innerRef(inner), slottedRef(slotted);
    deleting = true;
    inner->Release();
    // Proves that the hook did run during the deletion; without this the test could pass without
    // having tried anything.
    EXPECT_GT(releases, 0);
    EXPECT_FALSE(innerRef.IsValid());
    // The test itself does not release the slotted object: it ends together with the entity that
    // holds it in a slot.
    EXPECT_FALSE(slottedRef.IsValid());
}

// Objects whose namespace is enclosed by the object of this class they are
// connected to as a source.
class Scoped : public TestObject {
    Y_CLASS_DECLARE(Scoped)

public:
    using TestObject::TestObject;
    int GetNamespaceOwnerClass() const override { return StaticClassId(); }
};
Y_CLASS_IMPLEMENT(Scoped, YObject)

TEST(YEntity, NamespaceOwnersKeepTheNamesOfTheObjectsTheyEnclose)
{
    YEntity entity;
    Scoped rig("Rig"), first("x"), second("x");
    rig.SetNamespace("rig");
    first.SetFullName("arm:Hand");
    second.SetFullName("arm:Hand");
    entity.AddMember(YPlugRef(&rig));
    EXPECT_TRUE(ConnectPlugs(&first, &rig));
    EXPECT_TRUE(ConnectPlugs(&second, &rig));
    // Sources of a member join; inside their owner their namespaces are
    // made unique below the owner's.
    EXPECT_EQ(first.GetContainerObject(), &entity);
    EXPECT_EQ(second.GetContainerObject(), &entity);
    EXPECT_STREQ(first.GetNamespace(), "arm");
    // Both sources ask for "arm" inside the same owner, so the second becomes "arm 1". Its full
    // name puts the owner's namespace in front: "rig", then "arm 1", then "Hand".
    EXPECT_STREQ(second.GetNamespace(), "arm 1");
    EXPECT_STREQ(second.GetFullName(), "rig:arm 1:Hand");
    // The lookup key leaves out the owner's namespace, although GetFullName includes it. This is
    // why the same keys still work after "rig" becomes "body".
    EXPECT_EQ(entity.FindMemberByName("arm 1:Hand"), &second);

    // The owner's namespace changing takes the enclosed names out and back.
    rig.SetNamespace("body");
    EXPECT_STREQ(first.GetFullName(), "body:arm:Hand");
    EXPECT_EQ(entity.FindMemberByName("arm:Hand"), &first);
    EXPECT_EQ(entity.FindMemberByName("arm 1:Hand"), &second);

    // A source leaving its owner gives its names up.
    EXPECT_TRUE(DisconnectPlugs(&first, &rig));
    EXPECT_EQ(entity.FindMemberByName("arm:Hand"), nullptr);
    // Leaving the owner is not leaving the entity: the object is still a member, even though its
    // former key finds nothing.
    EXPECT_EQ(first.GetContainerObject(), &entity);
    entity.DisconnectAllMembers();
    EXPECT_EQ(entity.FindMemberByName("arm 1:Hand"), nullptr);
}

TEST(YEntity, BeginAndEndUpdateAreRepostedNotifications)
{
    YEntity entity;
    // The name makes it visible that the entity itself is the member reported in both
    // notifications.
    entity.SetName("E");
    Listener listener(entity);
    EXPECT_TRUE(entity.BeginUpdate());
    EXPECT_TRUE(entity.EndUpdate());
    EXPECT_EQ(listener.Lines("note"), (Log{"note E:23", "note E:24"}));
}

TEST(YEntity, CreateEntityNamesTheNewEntity)
{
    const YPlugRef ref = YEntity::CreateEntity("ns:Rig");
    auto* entity = static_cast<YEntity*>(YObject::FromRef(ref));
    ASSERT_NE(entity, nullptr);
    EXPECT_TRUE(entity->IsA(YEntity::StaticClassId()));
    EXPECT_STREQ(entity->GetFullName(), "ns:Rig");
    // The caller has to end the new entity itself; the returned reference does not keep it alive
    // and turns invalid here.
    entity->Release();
    EXPECT_FALSE(ref.IsValid());
}

TEST(YEntity, DestroyDropsTheSelectionAndEveryMember)
{
    // The pointer holds the entity across Destroy, which empties it but leaves it readable for the
    // checks that follow. The members live on and are released by their Owned holders.
    YPlugPtr<YEntity> entity(new YEntity);
    Owned a("A"), b("B");
    entity->AddMember(a.Ref());
    entity->AddMember(b.Ref());
    a->Select();
    entity->Destroy();
    EXPECT_FALSE(entity->HasSelectionPlug());
    EXPECT_EQ(entity->GetSrcCount(), 0);
    EXPECT_FALSE(a->GetContainer().IsValid());
    EXPECT_FALSE(b->GetContainer().IsValid());
    EXPECT_EQ(entity->FindMemberByName("A"), nullptr);
}

} // namespace

