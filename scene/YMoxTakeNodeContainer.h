// Base of every animatable scene object: its takes and the bindings of its
// properties to the channels of its default take.
//
// YMoxTakeNodeContainer owns one take node (YMoxTakeNode.h) per take. The
// first is always the default take, "Default"; a take added while it exists
// is a copy of it, and one added without it is built by the subclass
// (CreateTakeNodeChannels). One take node is current: readers, writers and
// the plug-in work on its channels.
//
// A binding joins one component of a property to one curve of the default
// take: when the curve's key-less value changes, the property follows. The
// other way, property values are written into the channel defaults with the
// curve's events held, so that no binding hears them: values pass one way
// only. A curve being destroyed unbinds itself. The container owns its
// bindings and keeps them in a list in which each record knows its slot, so
// unbinding one costs the same however many there are; the callbacks live in
// the curves' own listener lists, which stay safe while they fire.
//
// The container borrows its subclass's error holder, given at construction
// or answered by TakeErrorHolder (for a holder made by the first failure).
// Failures record code 0 with the container's own text there and answer
// false or null:
// "Index out of range", "Unknown take node name", "Take node does not
// exist", "Cannot remove default take node", "Take node already exists",
// and "Take node has no name" for a take added without a name.
// A failed selection of the current take makes index 0 current.
//
// The added-user-property hook makes the channel of a user property in
// every take that has none of its name; the removed-user-property hook
// deletes only channels the added hook made for that user property, never
// one that was there before (another property's, or one made by hand).
// Each channel the hook makes carries a mark: a change callback that does
// nothing, whose data is a number given once in the process to the user
// property (known by its live property, else by its handle), so such a
// channel counts one callback more. A mark lives and dies with its
// channel, so a channel made since at the same address, or under the same
// name, never passes for it. Copies of the default take (new takes) and of
// another container's takes (CopyTakeNodes) carry the marks on, as
// AddTakeNode and CopyTakeNodes describe. A hook that finds the channel
// there records nothing.
//
// A scene selects a take on all its objects at once through the selection
// its registry keeps (YMoxTakeSelection): when every object of the scene
// has a take node of the name, the selection is only recorded, and each
// object takes it up the next time its current take matters (asked for,
// selected, or its takes changed). So selecting a take costs the same for
// ten objects as for a hundred thousand, and every answer is the one an
// object-by-object selection would have given.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "kernel/YCompiler.h"
#include "kernel/YKeyedHash.h"
#include "kernel/YString.h"
#include "kernel/YTime.h"
#include "object/YPlugRef.h"
#include "scene/YMoxObject.h"
#include "scene/YMoxTakeNode.h"

class YDataType;
class YError;
class YFCurve;
class YFCurveNode;
class YMoxTakeNodeContainer;
struct YFCurveEventRecord;

// One property component bound to one curve of a default-take channel.
struct YMoxPropertyChannelBinding {
    // The bound property, or null once it is destroyed.
    YProperty* GetProperty() const;
    void SetProperty(YProperty* property);

    YPlugRef mProperty;                          // weak: a destroyed property is never written
    int32_t mComponent = 0;                      // component within the property's value
    int32_t mSlot = -1;                          // position in the owner's list
    YFCurve* mCurve = nullptr;                   // borrowed: the channel owns it
    YMoxTakeNodeContainer* mContainer = nullptr; // the owner of the record
};

// The take a scene selected last, for the take-node containers of the
// scene to take up when next asked.
//
// A container joins the selection of the first scene that lists it, and
// follows it until it leaves that scene; a container that follows another
// scene's selection already counts as shared here. The selection counts,
// per take name, the containers following it that have a take node of that
// name, so that it knows without visiting them whether each would find the
// take. Select records the name only when each does and none is shared;
// otherwise the caller selects on every object, as any selection that
// fails somewhere must record its error on the objects concerned.
// Destroying the selection makes every container take up the pending
// selection and leave. Not copyable.
class YMoxTakeSelection {
public:
    YMoxTakeSelection() = default;
    ~YMoxTakeSelection();
    YMoxTakeSelection(const YMoxTakeSelection&) = delete;
    YMoxTakeSelection& operator=(const YMoxTakeSelection&) = delete;

    // The object, when it is a take-node container, follows this selection
    // from now on, its current take unchanged; or counts as shared when it
    // follows another selection.
    void Join(YMoxObject* object);
    // The object, when it follows this selection, takes up what is pending
    // and stops following it; a shared object counts no more.
    void Leave(YMoxObject* object);
    // Records the take as selected on every follower, to be taken up when
    // each is next asked; false, nothing recorded, when some follower has no
    // take node of the name, some object is shared, or the name is null.
    [[nodiscard]] bool Select(const char* name);

    int GetFollowerCount() const { return mFollowers; }
    int GetSharedCount() const { return mShared; }

private:
    friend class YMoxTakeNodeContainer;

    // Takes the follower out of the list and its names out of the counts.
    void Unfollow(YMoxTakeNodeContainer* container);
    // A follower gained its first, or lost its last, take node of the name.
    void TakeNameGained(const YString& name);
    void TakeNameLost(const YString& name);

    YString mName;             // the take selected last
    uint64_t mGeneration = 0;  // raised by each Select
    int mFollowers = 0;
    int mShared = 0;
    YMoxTakeNodeContainer* mFirst = nullptr; // the followers, linked through their own records
    // Followers having a take node of the name; take names come from files,
    // so they are placed by the keyed hash.
    std::unordered_map<std::string, int, YKeyedNameHash> mTakeCounts;
};

class YMoxTakeNodeContainer : public YMoxObject {
public:
    // Name of the default take.
    static constexpr const char* kDefaultTakeName = "Default";

    // No take node yet: each subclass calls InitDefaultTakeNode once it can
    // build its channels. The error holder is borrowed (null: none, unless
    // TakeErrorHolder answers one).
    YMoxTakeNodeContainer(YMoxObjectManager* manager, const char* name, YError* error);
    // Every binding removed, every take node deleted (last first).
    ~YMoxTakeNodeContainer() override;

    // --- operations of the object base -----------------------------------------
    // Every property of the property set, in its order.
    void GetAnimatableProperties(std::vector<YProperty*>& properties) override;
    void UserPropertyAdded(YMoxUserProperty* userProperty) override { AddUserPropertyChannels(userProperty); }
    void UserPropertyRemoved(YMoxUserProperty* userProperty) override { RemoveUserPropertyChannels(userProperty); }

    // --- own virtual operations ---------------------------------------------------
    // The first take node of that name (case-sensitive) becomes current.
    [[nodiscard]] virtual bool SetCurrentTakeNodeByName(const char* name);
    [[nodiscard]] virtual bool SetCurrentTakeNodeByIndex(int index);
    // Widens start and stop by the key range of the current take; false,
    // both unchanged, without a current take or keys.
    [[nodiscard]] virtual bool GetAnimationInterval(YTime& start, YTime& stop);
    // Builds the object's channels in a take node that is not a copy of the
    // default take: here those of the animatable properties of its property
    // set (GetProperties), in the set's order.
    virtual void CreateTakeNodeChannels(YMoxTakeNode* takeNode);
    // A user property wrapping one of the object's properties, made by the
    // object's manager; null without a manager.
    virtual YMoxUserProperty* CreateUserProperty(YProperty* property);

    // --- take nodes ------------------------------------------------------------------
    int GetTakeNodeCount() const { return static_cast<int>(mTakeNodes.size()); }
    int GetCurrentTakeNodeIndex() const
    {
        SettleCurrentTake();
        return mCurrentTakeIndex;
    }
    // Takes up a take its scene selected since the container was last
    // asked: the current index becomes that of the take.
    void SettleCurrentTake() const
    {
        if (Y_UNLIKELY(mSelection && mSelectionSeen != mSelection->mGeneration))
            TakeUpSelection();
    }
    YMoxTakeNode* GetTakeNode(int index);
    const char* GetTakeNodeName(int index);
    // The first take node, null (no error) when there is none.
    YMoxTakeNode* GetDefaultTakeNode() const;
    YMoxTakeNode* GetCurrentTakeNode();
    const char* GetCurrentTakeNodeName();
    // A copy of the default take under the name, or a new take built by
    // CreateTakeNodeChannels when there is none; appended, the current index
    // unchanged. The copy of a channel a user property made is that user
    // property's too. Null when a take node has the name (case-sensitive) or
    // the name is null.
    [[nodiscard]] YMoxTakeNode* AddTakeNode(const char* name);
    // Removes and deletes a take node other than the default take. The take
    // that was current stays current; when it is the one removed, the take
    // before it becomes current.
    [[nodiscard]] bool RemoveTakeNode(int index);
    [[nodiscard]] bool RemoveTakeNodeByName(const char* name);
    // AddTakeNode("Default") made current.
    YMoxTakeNode* InitDefaultTakeNode();
    // Every take node deleted, then a new default take: its channels are
    // the object's, none made by a user property.
    void ResetTakeNodes();
    // The other's names (same kind only) and deep copies of its take nodes
    // replace this container's; the current index follows. Each property
    // bound to a channel of the deleted default take is bound to the channel
    // of the same path in the copied default take, when it has a curve
    // there; other bindings stay as they are. A copied channel is a user
    // property's of this container when that user property had made the
    // channel of the name here and a user property of the other had made
    // the channel copied.
    void CopyTakeNodes(const YMoxTakeNodeContainer* other);
    // Whether the curve at the path has keys on a take node other than the
    // default take.
    bool IsAnimated(const char* group, const char* channel, const char* component);
    bool IsAnimatedByType(const char* group, const char* channel, const YDataType* dataType);

    // --- properties, user properties and channels ------------------------------------
    // A user property for every property of the property set that none
    // wraps yet, added to the object and owned by the set.
    void CreateUserProperties();
    // The added-user-property hook: the live property, and its channel in
    // every take (bound in the default take). A take whose tree has the
    // channel already gets only the value written into it.
    void AddUserPropertyChannels(YMoxUserProperty* userProperty);
    // The removed-user-property hook: in every take, the root channel named
    // like the user property is deleted when this hook made it for the user
    // property (or it is a copy of one it made); the live property is then
    // destroyed, after its bindings are removed, unless it is a member the
    // property set declares, which stays with its bindings.
    void RemoveUserPropertyChannels(YMoxUserProperty* userProperty);
    // The channel of one property in one take node, bound in the default
    // take; nothing when the channel exists. Properties of more than four
    // components get no channel.
    void CreatePropertyChannel(YProperty* property, YMoxTakeNode* takeNode);
    // CreatePropertyChannel for every animatable property the set lists,
    // in its order; an entry whose property is gone (listed by the set,
    // destroyed by another object) is passed over. Nothing for a null set.
    void CreateAnimatablePropertyChannels(YMoxPropertyHandler* set, YMoxTakeNode* takeNode);
    // Writes an animatable user property's value into its channel of the
    // current and of the default take.
    void UpdateChannelDefaults(YMoxUserProperty* userProperty);
    // Writes the value of every animatable property into its default-take
    // channel.
    void UpdateDefaultTakeFromProperties();
    // A new binding, heard through the curve's change callbacks; null for a
    // null property or curve.
    YMoxPropertyChannelBinding* BindPropertyToChannel(YProperty* property, int component, YFCurve* curve);
    // Removes and deletes one of this container's bindings and nulls the
    // caller's pointer; null and other containers' bindings are left alone.
    void UnbindPropertyChannel(YMoxPropertyChannelBinding*& binding);
    void UnbindAllPropertyChannels();
    int GetBindingCount() const { return static_cast<int>(mBindings.size()); }
    YMoxPropertyChannelBinding* GetBinding(int index) const;

protected:
    // The current take was set from the scene's selection: a subclass drops
    // what it kept from the former current take.
    virtual void SceneTakeTakenUp() {}
    // Where failures are recorded: the holder given at construction, or
    // null for none.
    virtual YError* TakeErrorHolder() { return mError; }
    // CreateUserProperties for a constructor: with the library's own
    // manager the handles are made when first asked for (YMoxObject.h), and
    // this class's added-user-property hook hears a stand-in for each;
    // otherwise, or when the object already has pending entries, they are
    // made now.
    void CreateUserPropertiesOnDemand();

private:
    friend class YMoxTakeNode;      // tells its owner of a new name
    friend class YMoxTakeSelection; // links its followers

    // SettleCurrentTake's work: the first take node of the selected name
    // becomes current (the default take, with the error, when none has it).
    void TakeUpSelection() const;
    // A selection made on this container itself overrides a pending one.
    void SupersedeSelection()
    {
        if (mSelection)
            mSelectionSeen = mSelection->mGeneration;
    }
    // Counts of the followed selection: the take names of this container
    // as it joins or leaves, one name gained or lost.
    void TellTakeNames(bool gained);
    int CountTakeNodesNamed(const YString& name) const;

    // Records code 0 with the text in the subclass's holder.
    void Fail(const char* text);
    // Reads the name index only, so a selection across a large scene
    // touches one small block per object instead of every take node.
    int FindTakeNode(const char* name) const;
    // Appends the take node and its name, and makes this its owner.
    void AppendTakeNode(std::unique_ptr<YMoxTakeNode> take);
    // Before and after a take node's rename: the pending selection is
    // taken up first, and the index follows the new name.
    void TakeNodeRenaming(const YMoxTakeNode* take);
    void TakeNodeRenamed(const YMoxTakeNode* take);
    // Removes take index (1 to count - 1) and keeps the current take current.
    void EraseTakeNode(int index);
    void DeleteAllTakeNodes();
    // Every binding of the property, removed.
    void UnbindProperty(const YProperty* property);
    // The channel of a user property in one take (i: take index); the
    // channel when this made it, null when it was there or is a transform
    // channel.
    YFCurveNode* AddUserPropertyChannel(YMoxUserProperty* userProperty, int takeIndex);

    // The channels the added-user-property hook made for one user property
    // under one name, and the mark they carry.
    struct UserChannelRecord {
        YPlugRef property;                        // the maker's live property, when it had one
        const YMoxUserProperty* handle = nullptr; // the maker when it had none; only compared
        uintptr_t mark = 0;                       // data of the channels' mark
        YString name;
    };
    // The record for a channel the hook just made, its mark set; made and
    // appended at the user property's first channel.
    void MarkUserChannel(YFCurveNode* channel, const YMoxUserProperty& userProperty, uintptr_t& mark);
    // Whether the user property made the record's channels.
    static bool MadeBy(const UserChannelRecord& record, const YMoxUserProperty& userProperty);
    // Whether the channel carries a mark of the user property's records.
    bool CarriesMarkOf(const YFCurveNode& channel, const YMoxUserProperty& userProperty) const;
    // Deletes, in every take, the channel of the name when it carries a
    // mark of the user property's records, and drops those records.
    void DeleteUserChannels(const YMoxUserProperty& userProperty, const char* name);
    // Marks the channels of a new copy of the default take that copy a
    // marked one.
    void MarkCopiedUserChannels(const YMoxTakeNode& copy);
    // After CopyTakeNodes: marks each copied channel of a record's name that
    // copies one the other's hook made; drops records left without one.
    void MarkUserChannelsCopiedFrom(const YMoxTakeNodeContainer& other);
    // The records; empty when there are none.
    const std::vector<UserChannelRecord>& UserChannels() const;

    std::vector<std::unique_ptr<YMoxTakeNode>> mTakeNodes; // owned; 0 is the default take
    // The name of take node i at i, borrowed from the take node's shared
    // name; kept in step by adds, removals and renames.
    std::vector<const YString*> mTakeNames;
    std::vector<std::unique_ptr<YMoxPropertyChannelBinding>> mBindings; // owned; record i has slot i
    // Null unless a user property's hook made a channel (one word a node:
    // few objects have such user properties).
    std::unique_ptr<std::vector<UserChannelRecord>> mUserChannels;
    mutable int32_t mCurrentTakeIndex = -1;
    YError* mError; // borrowed: the subclass's holder
    // The selection of the scene the container follows, the generation of
    // it last taken up, and the neighbours in its list of followers.
    YMoxTakeSelection* mSelection = nullptr; // borrowed
    mutable uint64_t mSelectionSeen = 0;
    YMoxTakeNodeContainer* mPrevFollower = nullptr;
    YMoxTakeNodeContainer* mNextFollower = nullptr;
};

// Writes the property's value into the channel defaults: a vector of three
// or four components into the curves of the channel's children, any other
// value into the channel's own curve; no binding hears it.
void SetChannelFromProperty(YFCurveNode* channel, YProperty* property);
// Writes a user property's value into the channel defaults: a vector or
// colour into the children "X", "Y", "Z" (made, with curves, when missing),
// any other type into the channel's own curve (made when missing).
void SetChannelDefaultsFromUserProperty(YFCurveNode* channel, const YMoxUserProperty* userProperty);
// The change callback of every binding: a value change goes into the bound
// property component; a curve being destroyed unbinds the binding.
void OnBoundCurveChanged(YFCurve* curve, YFCurveEventRecord* record, void* binding);
