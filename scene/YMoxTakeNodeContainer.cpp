#include "scene/YMoxTakeNodeContainer.h"

#include <algorithm>
#include <atomic>
#include <new>
#include <typeinfo>
#include <unordered_map>

#include "animation/YFCurve.h"
#include "animation/YFCurveNode.h"
#include "kernel/YEditEpoch.h"
#include "kernel/YError.h"
#include "kernel/YVector.h"
#include "object/YDataType.h"
#include "object/YMoxPropertyHandler.h"
#include "object/YMoxUserProperty.h"
#include "object/YProperty.h"
#include "object/YPropertyValueType.h"
#include "scene/YMoxObjectManager.h"

namespace {

const char* const kIndexOutOfRange = "Index out of range";
const char* const kUnknownTakeNodeName = "Unknown take node name";
const char* const kTakeNodeDoesNotExist = "Take node does not exist";
const char* const kCannotRemoveDefault = "Cannot remove default take node";
const char* const kTakeNodeExists = "Take node already exists";
const char* const kTakeNodeNameMissing = "Take node has no name";

// Names of the component channels a property's components get.
constexpr const char* kComponentNames[] = {"X", "Y", "Z", "toto"};
constexpr int kMaxChannelComponents = 4;
// Names of the component channels of a vector or colour user property.
constexpr int kUserVectorComponents = 3;

bool IsThreeComponentType(int valueType)
{
    return valueType == eValueVector3D || valueType == eValueColorRGB;
}

bool IsFourComponentType(int valueType)
{
    return valueType == eValueVector4D || valueType == eValueColorRGBA;
}

// Components of the property's value: the data type's count, else 3 or 4
// for the vector and colour value types, else 1.
int ComponentCountOf(const YProperty* property)
{
    if (const YDataType* type = property->GetDataType())
        return type->GetComponentCount();
    const int valueType = property->GetPropertyType();
    return IsThreeComponentType(valueType) ? 3 : (IsFourComponentType(valueType) ? 4 : 1);
}

// A value read as four doubles: the vector and colour value types (the
// kinds whose records hold four doubles); false for any other.
bool ReadComponents(YProperty* property, double out[4])
{
    const int valueType = property->GetPropertyType();
    if (valueType == eValueVector3D || valueType == eValueVector4D) {
        YVector4 value(0.0, 0.0, 0.0, 1.0);
        property->GetValue(&value, 0, YTime());
        std::copy(value.Buffer(), value.Buffer() + 4, out);
        return true;
    }
    if (valueType == eValueColorRGB || valueType == eValueColorRGBA) {
        YMoxColor value(0.0, 0.0, 0.0, 1.0);
        property->GetValue(&value, 0, YTime());
        for (int i = 0; i < 4; ++i)
            out[i] = value[i];
        return true;
    }
    return false;
}

void WriteComponents(YProperty* property, const double values[4])
{
    const int valueType = property->GetPropertyType();
    if (valueType == eValueVector3D || valueType == eValueVector4D) {
        const YVector4 value(values[0], values[1], values[2], values[3]);
        property->SetValue(&value, 0, YTime());
    } else if (valueType == eValueColorRGB || valueType == eValueColorRGBA) {
        const YMoxColor value(values[0], values[1], values[2], values[3]);
        property->SetValue(&value, 0, YTime());
    }
}

// Sets a curve's key-less value raising no event, so that no callback (no
// binding) hears it; a change held back before is dropped and delivery is
// on afterwards, as when the value's own event was held and dropped.
void SetCurveValueSilently(YFCurve* curve, double value)
{
    curve->EnableChangeEvents(false);
    curve->SetValueUnraised(static_cast<float>(value));
    curve->ResetEventRecord();
    curve->EnableChangeEvents(true);
}

// The property component takes the curve's value, by the kind of value the
// property stores: numbers whole (integer kinds truncated toward zero),
// vectors and colours one component; other kinds nothing. A typed value
// (every number, vector and colour of a data type) takes only a component
// its type has.
void WriteCurveValueToProperty(YProperty* property, int component, float value)
{
    const YDataType* type = property->GetDataType();
    if (type && (component < 0 || component >= std::min(type->GetComponentCount(), kMaxChannelComponents)))
        return;
    const int valueType = property->GetPropertyType();
    switch (valueType) {
    case eValueInt:
    case eValueBool:
    case eValueEnum:
    case eValueFloat:
    case eValueDouble:
        (void)property->SetDouble(value);
        return;
    default:
        break;
    }
    double values[kMaxChannelComponents];
    if (!type || !ReadComponents(property, values))
        return;
    values[component] = value;
    WriteComponents(property, values);
}

bool IsUserVector(const YMoxUserProperty* userProperty)
{
    const int type = userProperty->GetType();
    return type == eUserVector || type == eUserColor;
}

// The channel of "Lcl Translation", "Lcl Rotation" or "Lcl Scaling", null
// for any other name.
const char* TransformChannelOf(const char* name)
{
    const char* channel = GetPropertyChannelName(name);
    return channel != name ? channel : nullptr;
}

// The component child index of a channel, made with a curve when missing.
YFCurveNode* ComponentChannel(YFCurveNode* channel, int index, const char* name)
{
    if (YFCurveNode* child = channel->GetChild(index))
        return child;
    YFCurveNode* child = YFCurveNode::Create(name, nullptr);
    child->SetFCurve(YFCurve::Create(), false);
    channel->AddChild(child);
    return child;
}

YFCurve* CurveOf(YFCurveNode* channel)
{
    if (!channel->GetFCurve())
        channel->SetFCurve(YFCurve::Create(), false);
    return channel->GetFCurve();
}

// A binding to a curve of the default take, with the channel named by the
// names from below the root down to it, so that it can be made again on a
// copy of another default take.
struct YChannelBindingPath {
    YPlugRef property;
    int component = 0;
    std::vector<YString> names;
};

// Every channel of the tree with a curve, by its curve.
void CollectCurveChannels(const YFCurveNode* node, std::unordered_map<const YFCurve*, const YFCurveNode*>& channels)
{
    if (const YFCurve* curve = node->GetFCurve())
        channels.emplace(curve, node);
    for (int i = 0; i < node->GetChildCount(); ++i)
        if (const YFCurveNode* child = node->GetChild(i))
            CollectCurveChannels(child, channels);
}

// The bindings of the container's default-take curves, with their paths.
std::vector<YChannelBindingPath> DefaultTakeBindingPaths(const YMoxTakeNodeContainer& container)
{
    std::vector<YChannelBindingPath> paths;
    const YMoxTakeNode* take = container.GetDefaultTakeNode();
    if (!take || container.GetBindingCount() == 0)
        return paths;
    std::unordered_map<const YFCurve*, const YFCurveNode*> channels;
    CollectCurveChannels(take->GetCurveNode(), channels);
    for (int i = 0; i < container.GetBindingCount(); ++i) {
        const YMoxPropertyChannelBinding* binding = container.GetBinding(i);
        const auto found = channels.find(binding->mCurve);
        if (found == channels.end())
            continue;
        YChannelBindingPath path{binding->mProperty, binding->mComponent, {}};
        for (const YFCurveNode* node = found->second; node->GetParent(); node = node->GetParent())
            path.names.emplace_back(node->GetName());
        std::reverse(path.names.begin(), path.names.end());
        paths.push_back(std::move(path));
    }
    return paths;
}

// The channel at the names below the root, or null.
YFCurveNode* ChannelAt(YFCurveNode* root, const std::vector<YString>& names)
{
    YFCurveNode* node = root;
    for (const YString& name : names) {
        if (!node)
            return nullptr;
        node = node->GetChild(node->FindChildByName(name));
    }
    return node;
}

// Binds each recorded property component, while its property lives, to the
// curve at its channel path in the container's default take.
void RebindDefaultTake(YMoxTakeNodeContainer& container, const std::vector<YChannelBindingPath>& bound)
{
    const YMoxTakeNode* take = container.GetDefaultTakeNode();
    if (!take)
        return;
    for (const YChannelBindingPath& path : bound) {
        const YFCurveNode* channel = ChannelAt(take->GetCurveNode(), path.names);
        if (channel && channel->GetFCurve())
            container.BindPropertyToChannel(YProperty::FromPlug(path.property.Get()), path.component,
                                            channel->GetFCurve());
    }
}

// The mark of a channel made by the added-user-property hook: a change
// callback that does nothing; its data is a number, never dereferenced.
void UserChannelMark(YFCurveNode*, YFCurveNodeEventRecord*, void*) {}

void* MarkData(uintptr_t mark)
{
    return reinterpret_cast<void*>(mark);
}

// A number not given before in the process, so that no channel carries it.
uintptr_t NewMark()
{
    static std::atomic<uintptr_t> last{0};
    return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

void SetMark(YFCurveNode* channel, uintptr_t mark)
{
    channel->AddChangeCallback(&UserChannelMark, MarkData(mark));
}

bool CarriesMark(const YFCurveNode* channel, uintptr_t mark)
{
    return channel->HasChangeCallback(&UserChannelMark, MarkData(mark));
}

} // namespace

YProperty* YMoxPropertyChannelBinding::GetProperty() const
{
    return YProperty::FromPlug(mProperty.Get());
}

void YMoxPropertyChannelBinding::SetProperty(YProperty* property)
{
    mProperty.Set(property);
}

void SetChannelFromProperty(YFCurveNode* channel, YProperty* property)
{
    if (!channel || !property)
        return;
    const int components = ComponentCountOf(property);
    if (components == 3 || components == 4) {
        double values[4] = {0.0, 0.0, 0.0, 0.0};
        if (!ReadComponents(property, values))
            return;
        for (int i = 0; i < components && i < channel->GetChildCount(); ++i)
            if (YFCurve* curve = channel->GetChild(i)->GetFCurve())
                SetCurveValueSilently(curve, values[i]);
        return;
    }
    if (YFCurve* curve = channel->GetFCurve())
        SetCurveValueSilently(curve, property->GetDouble());
}

void SetChannelDefaultsFromUserProperty(YFCurveNode* channel, const YMoxUserProperty* userProperty)
{
    if (!channel || !userProperty)
        return;
    if (IsUserVector(userProperty)) {
        double values[kUserVectorComponents] = {0.0, 0.0, 0.0};
        (void)userProperty->GetVector(values[0], values[1], values[2]);
        for (int k = 0; k < kUserVectorComponents; ++k) {
            YFCurveNode* child = ComponentChannel(channel, k, kComponentNames[k]);
            SetCurveValueSilently(CurveOf(child), values[k]);
        }
        return;
    }
    double value = 0.0;
    (void)userProperty->GetDouble(value);
    SetCurveValueSilently(CurveOf(channel), value);
}

void OnBoundCurveChanged(YFCurve* curve, YFCurveEventRecord* record, void* data)
{
    auto* binding = static_cast<YMoxPropertyChannelBinding*>(data);
    if (!curve || !record || !binding)
        return;
    // Everything is read before anything changes: writing the property may
    // run listeners that unbind this binding or destroy the curve.
    const uint32_t events = record->mType;
    // Only a value event writes the property: most events are key edits,
    // which need not pay for finding it (and checking its class).
    YProperty* property = (events & YFCurve::eEventValue) ? binding->GetProperty() : nullptr;
    const int component = binding->mComponent;
    const float value = curve->GetValue();
    if (events & YFCurve::eEventDestroy) {
        YMoxPropertyChannelBinding* gone = binding;
        binding->mContainer->UnbindPropertyChannel(gone);
    }
    if ((events & YFCurve::eEventValue) && property)
        WriteCurveValueToProperty(property, component, value);
}

YMoxTakeNodeContainer::YMoxTakeNodeContainer(YMoxObjectManager* manager, const char* name, YError* error)
    : YMoxObject(manager, name), mError(error)
{
}

YMoxTakeNodeContainer::~YMoxTakeNodeContainer()
{
    // Out of the scene's selection first, with nothing taken up: the
    // subclass and its error holder are gone.
    if (mSelection)
        mSelection->Unfollow(this);
    // The bindings go first, so that the curves destroyed with the take
    // nodes have nobody left to tell.
    UnbindAllPropertyChannels();
    DeleteAllTakeNodes();
}

void YMoxTakeNodeContainer::Fail(const char* text)
{
    if (YError* error = TakeErrorHolder())
        error->SetLastError(0, text);
}

// ---------------------------------------------------------------------------
// Take nodes

int YMoxTakeNodeContainer::FindTakeNode(const char* name) const
{
    if (!name)
        return -1;
    const int count = static_cast<int>(mTakeNames.size());
    for (int i = 0; i < count; ++i)
        if (*mTakeNames[i] == name)
            return i;
    return -1;
}

int YMoxTakeNodeContainer::CountTakeNodesNamed(const YString& name) const
{
    int count = 0;
    for (const YString* takeName : mTakeNames)
        count += *takeName == name ? 1 : 0;
    return count;
}

void YMoxTakeNodeContainer::AppendTakeNode(std::unique_ptr<YMoxTakeNode> take)
{
    take->mOwner = this;
    mTakeNames.push_back(&take->GetName());
    mTakeNodes.push_back(std::move(take));
    if (mSelection && CountTakeNodesNamed(*mTakeNames.back()) == 1)
        mSelection->TakeNameGained(*mTakeNames.back());
}

void YMoxTakeNodeContainer::TellTakeNames(bool gained)
{
    for (size_t i = 0; i < mTakeNames.size(); ++i) {
        const YString& name = *mTakeNames[i];
        if (FindTakeNode(name.Buffer()) != static_cast<int>(i))
            continue; // counted at its first take node
        if (gained)
            mSelection->TakeNameGained(name);
        else
            mSelection->TakeNameLost(name);
    }
}

void YMoxTakeNodeContainer::TakeUpSelection() const
{
    auto* self = const_cast<YMoxTakeNodeContainer*>(this);
    self->mSelectionSeen = mSelection->mGeneration;
    int index = FindTakeNode(mSelection->mName.Buffer());
    if (index < 0) {
        // The selection is only recorded when every follower has the take
        // and stays pending only while no take changes: as a selection on
        // the container itself would, the default take answers.
        self->Fail(kUnknownTakeNodeName);
        index = 0;
    }
    mCurrentTakeIndex = index;
    self->SceneTakeTakenUp();
}

void YMoxTakeNodeContainer::TakeNodeRenaming(const YMoxTakeNode* take)
{
    SettleCurrentTake();
    if (mSelection && CountTakeNodesNamed(take->GetName()) == 1)
        mSelection->TakeNameLost(take->GetName());
}

void YMoxTakeNodeContainer::TakeNodeRenamed(const YMoxTakeNode* take)
{
    for (size_t i = 0; i < mTakeNodes.size(); ++i)
        if (mTakeNodes[i].get() == take)
            mTakeNames[i] = &take->GetName();
    if (mSelection && CountTakeNodesNamed(take->GetName()) == 1)
        mSelection->TakeNameGained(take->GetName());
}

YMoxTakeNode* YMoxTakeNodeContainer::GetTakeNode(int index)
{
    if (index < 0 || index >= GetTakeNodeCount()) {
        Fail(kTakeNodeDoesNotExist);
        return nullptr;
    }
    return mTakeNodes[index].get();
}

const char* YMoxTakeNodeContainer::GetTakeNodeName(int index)
{
    YMoxTakeNode* take = GetTakeNode(index);
    return take ? take->GetName().Buffer() : nullptr;
}

YMoxTakeNode* YMoxTakeNodeContainer::GetDefaultTakeNode() const
{
    return mTakeNodes.empty() ? nullptr : mTakeNodes.front().get();
}

YMoxTakeNode* YMoxTakeNodeContainer::GetCurrentTakeNode()
{
    return GetTakeNode(GetCurrentTakeNodeIndex());
}

const char* YMoxTakeNodeContainer::GetCurrentTakeNodeName()
{
    return GetTakeNodeName(GetCurrentTakeNodeIndex());
}

bool YMoxTakeNodeContainer::SetCurrentTakeNodeByIndex(int index)
{
    SupersedeSelection();
    if (index < 0 || index >= GetTakeNodeCount()) {
        Fail(kIndexOutOfRange);
        mCurrentTakeIndex = 0;
        return false;
    }
    mCurrentTakeIndex = index;
    return true;
}

bool YMoxTakeNodeContainer::SetCurrentTakeNodeByName(const char* name)
{
    SupersedeSelection();
    const int index = FindTakeNode(name);
    if (index < 0) {
        Fail(kUnknownTakeNodeName);
        mCurrentTakeIndex = 0;
        return false;
    }
    mCurrentTakeIndex = index;
    return true;
}

YMoxTakeNode* YMoxTakeNodeContainer::AddTakeNode(const char* name)
{
    if (!name) {
        Fail(kTakeNodeNameMissing);
        return nullptr;
    }
    if (FindTakeNode(name) >= 0) {
        Fail(kTakeNodeExists);
        return nullptr;
    }
    std::unique_ptr<YMoxTakeNode> take;
    if (const YMoxTakeNode* defaultTake = GetDefaultTakeNode()) {
        take = std::make_unique<YMoxTakeNode>(*defaultTake);
        if (!take->SetName(name))
            throw std::bad_alloc(); // as the copy's own allocations do
        MarkCopiedUserChannels(*take);
    } else {
        take = std::make_unique<YMoxTakeNode>(name);
        CreateTakeNodeChannels(take.get());
    }
    AppendTakeNode(std::move(take));
    yedit::Advance(); // results cached from the takes look again
    return mTakeNodes.back().get();
}

void YMoxTakeNodeContainer::EraseTakeNode(int index)
{
    SettleCurrentTake();
    if (index <= mCurrentTakeIndex)
        --mCurrentTakeIndex;
    // Out of the list first: the curves' destruction events may reach back
    // into this container.
    std::unique_ptr<YMoxTakeNode> take = std::move(mTakeNodes[index]);
    take->mOwner = nullptr;
    mTakeNodes.erase(mTakeNodes.begin() + index);
    mTakeNames.erase(mTakeNames.begin() + index);
    if (mSelection && CountTakeNodesNamed(take->GetName()) == 0)
        mSelection->TakeNameLost(take->GetName());
    // The current take may have moved; channels found in the take are gone.
    yedit::Advance();
}

bool YMoxTakeNodeContainer::RemoveTakeNode(int index)
{
    if (index == 0) {
        Fail(kCannotRemoveDefault);
        return false;
    }
    if (index < 0 || index >= GetTakeNodeCount()) {
        Fail(kIndexOutOfRange);
        return false;
    }
    EraseTakeNode(index);
    return true;
}

bool YMoxTakeNodeContainer::RemoveTakeNodeByName(const char* name)
{
    const int index = FindTakeNode(name);
    if (index == 0) {
        Fail(kCannotRemoveDefault);
        return false;
    }
    if (index < 0) {
        Fail(kUnknownTakeNodeName);
        return false;
    }
    EraseTakeNode(index);
    return true;
}

YMoxTakeNode* YMoxTakeNodeContainer::InitDefaultTakeNode()
{
    YMoxTakeNode* take = AddTakeNode(kDefaultTakeName);
    SupersedeSelection();
    mCurrentTakeIndex = 0;
    return take;
}

void YMoxTakeNodeContainer::DeleteAllTakeNodes()
{
    // No take is left to select.
    SupersedeSelection();
    if (mSelection)
        TellTakeNames(false);
    while (!mTakeNodes.empty()) {
        std::unique_ptr<YMoxTakeNode> last = std::move(mTakeNodes.back());
        last->mOwner = nullptr;
        mTakeNodes.pop_back();
        mTakeNames.pop_back();
    }
    mCurrentTakeIndex = -1;
    yedit::Advance(); // channels found in the takes are gone
}

void YMoxTakeNodeContainer::ResetTakeNodes()
{
    DeleteAllTakeNodes();
    mUserChannels.reset(); // no channel is left that the hook made
    InitDefaultTakeNode();
}

void YMoxTakeNodeContainer::CopyTakeNodes(const YMoxTakeNodeContainer* other)
{
    if (!other || other == this)
        return;
    CopyNames(other);
    // The properties bound to the default take's channels are bound again
    // to the same channels of the copied default take.
    const std::vector<YChannelBindingPath> bound = DefaultTakeBindingPaths(*this);
    other->SettleCurrentTake();
    DeleteAllTakeNodes();
    mTakeNodes.reserve(other->mTakeNodes.size());
    mTakeNames.reserve(other->mTakeNodes.size());
    for (const std::unique_ptr<YMoxTakeNode>& take : other->mTakeNodes)
        AppendTakeNode(std::make_unique<YMoxTakeNode>(*take));
    SupersedeSelection();
    mCurrentTakeIndex = other->mCurrentTakeIndex;
    RebindDefaultTake(*this, bound);
    MarkUserChannelsCopiedFrom(*other);
}

bool YMoxTakeNodeContainer::GetAnimationInterval(YTime& start, YTime& stop)
{
    SettleCurrentTake();
    const YMoxTakeNode* take = mCurrentTakeIndex >= 0 && mCurrentTakeIndex < GetTakeNodeCount()
                                   ? mTakeNodes[mCurrentTakeIndex].get()
                                   : nullptr;
    if (!take)
        return false;
    YTime localStart(YTime::kInfinite), localStop(YTime::kMinusInfinite);
    if (!take->GetAnimationInterval(localStart, localStop))
        return false;
    start = std::min(start, localStart);
    stop = std::max(stop, localStop);
    return true;
}

bool YMoxTakeNodeContainer::IsAnimated(const char* group, const char* channel, const char* component)
{
    for (size_t i = 1; i < mTakeNodes.size(); ++i)
        if (mTakeNodes[i]->IsCurveAnimated(group, channel, component))
            return true;
    return false;
}

bool YMoxTakeNodeContainer::IsAnimatedByType(const char* group, const char* channel, const YDataType* dataType)
{
    for (size_t i = 1; i < mTakeNodes.size(); ++i)
        if (mTakeNodes[i]->IsCurveAnimatedByType(group, channel, dataType))
            return true;
    return false;
}

// ---------------------------------------------------------------------------
// Properties, user properties and channels

void YMoxTakeNodeContainer::GetAnimatableProperties(std::vector<YProperty*>& properties)
{
    const YMoxPropertyHandler* set = GetProperties();
    if (!set)
        return;
    properties.reserve(properties.size() + static_cast<size_t>(set->GetPropertyCount()));
    for (int i = 0; i < set->GetPropertyCount(); ++i)
        properties.push_back(set->GetProperty(i));
}

namespace {

// The properties of the set that no user property of the object wraps yet,
// in the set's order.
std::vector<YProperty*> UnwrappedProperties(const YMoxObject& object, const YMoxPropertyHandler& set)
{
    std::vector<YProperty*> unwrapped;
    unwrapped.reserve(static_cast<size_t>(set.GetPropertyCount()));
    for (int i = 0; i < set.GetPropertyCount(); ++i) {
        YProperty* property = set.GetProperty(i);
        if (property && !object.HasUserPropertyFor(property))
            unwrapped.push_back(property);
    }
    return unwrapped;
}

// Whether every entry of the set names a property (made or not): none of
// them is gone.
bool HasEveryProperty(const YMoxPropertyHandler& set)
{
    for (int i = 0; i < set.GetPropertyCount(); ++i)
        if (!set.PeekPropertyName(i))
            return false;
    return true;
}

} // namespace

void YMoxTakeNodeContainer::CreateUserProperties()
{
    YMoxPropertyHandler* set = GetProperties();
    if (!set)
        return;
    for (YProperty* property : UnwrappedProperties(*this, *set)) {
        if (YMoxUserProperty* userProperty = CreateUserProperty(property)) {
            AddUserProperty(userProperty);
            userProperty->SetOwner(set);
        }
    }
}

void YMoxTakeNodeContainer::CreateUserPropertiesOnDemand()
{
    // Deferring is unseen only when the manager's NewUserProperty is the
    // library's own (a subclass may count, wrap or refuse what it makes).
    YMoxObjectManager* manager = GetManager();
    YMoxPropertyHandler* set = GetProperties();
    if (!manager || !set || typeid(*manager) != typeid(YMoxObjectManager) || HasPendingUserProperties()) {
        CreateUserProperties();
        return;
    }
    // An object without entries wraps none of its set's properties: when
    // none of them is gone, they are all unwrapped, and are counted without
    // making those the set makes on first ask.
    const bool wholeSet = GetUserPropertyCount() == 0 && HasEveryProperty(*set);
    std::vector<YProperty*> unwrapped;
    if (!wholeSet)
        unwrapped = UnwrappedProperties(*this, *set);
    const int count = wholeSet ? set->GetPropertyCount() : static_cast<int>(unwrapped.size());
    uint32_t order = 0;
    if (!manager->ReserveUserPropertyOrders(this, count, order)) {
        CreateUserProperties();
        return;
    }
    // Each property is heard as added through a stand-in handle, which
    // carries what the handle would (it has no owner yet either). Called
    // from a constructor, the hook heard is this class's own, which keeps
    // nothing of the handle (of a channel it makes, only the live property,
    // named weakly) and does nothing for a live property that is not
    // animatable: those are not made for it.
    // When they are the set's whole list, the entries are held as one
    // record until something asks for more than their answers.
    if (wholeSet && AddPendingUserPropertyRun(set, order)) {
        for (int i = 0; i < count; ++i, ++order) {
            if (!(set->PeekPropertyDefinitionFlags(i) & YPropertyDef::kAnimatable))
                continue;
            YMoxUserProperty standIn(0, set->GetProperty(i));
            UserPropertyAdded(&standIn);
        }
        return;
    }
    if (wholeSet)
        unwrapped = UnwrappedProperties(*this, *set);
    ReserveUserProperties(static_cast<int>(unwrapped.size()));
    for (YProperty* property : unwrapped) {
        (void)AddPendingUserProperty(property, order);
        ++order;
        YMoxUserProperty standIn(0, property);
        UserPropertyAdded(&standIn);
    }
}

void YMoxTakeNodeContainer::AddUserPropertyChannels(YMoxUserProperty* userProperty)
{
    if (!userProperty)
        return;
    if (YMoxPropertyHandler* set = GetProperties())
        (void)set->CreatePropertyFromUser(userProperty);
    if (!userProperty->GetFlag(YMoxUserProperty::kAnimatable))
        return;
    if (YProperty* live = userProperty->GetProperty())
        live->ModifyFlag(YProperty::kAnimated, true);
    uintptr_t mark = 0; // given at the first channel made
    for (int i = 0; i < GetTakeNodeCount(); ++i)
        if (YFCurveNode* made = AddUserPropertyChannel(userProperty, i))
            MarkUserChannel(made, *userProperty, mark);
}

YFCurveNode* YMoxTakeNodeContainer::AddUserPropertyChannel(YMoxUserProperty* userProperty, int takeIndex)
{
    YFCurveNode* root = mTakeNodes[takeIndex]->GetCurveNode();
    const YString name = userProperty->GetName();
    if (const char* transform = TransformChannelOf(name)) {
        SetChannelDefaultsFromUserProperty(root->Find(transform), userProperty);
        return nullptr;
    }
    if (YFCurveNode* existing = FindRootChannel(root, name)) {
        SetChannelDefaultsFromUserProperty(existing, userProperty);
        return nullptr;
    }
    const bool vector = IsUserVector(userProperty);
    YFCurveNode* channel = root->FindOrCreate(name, !vector);
    YProperty* live = userProperty->GetProperty();
    if (takeIndex == 0 && live) {
        if (vector) {
            for (int k = 0; k < kUserVectorComponents; ++k)
                BindPropertyToChannel(live, k, ComponentChannel(channel, k, kComponentNames[k])->GetFCurve());
        } else {
            BindPropertyToChannel(live, 0, channel->GetFCurve());
        }
    }
    SetChannelDefaultsFromUserProperty(channel, userProperty);
    return channel;
}

void YMoxTakeNodeContainer::RemoveUserPropertyChannels(YMoxUserProperty* userProperty)
{
    if (!userProperty)
        return;
    // A member the property set declares (a node's "Lcl Translation") is the
    // object's own, not the user property's: it stays, bound to its
    // channel, and only what the user property made goes.
    YMoxPropertyHandler* set = GetProperties();
    if (const YProperty* live = userProperty->GetProperty(); live && set && set->IsDeclaredProperty(*live)) {
        DeleteUserChannels(*userProperty, userProperty->GetName());
        return;
    }
    // No binding may write into the live property once it is destroyed.
    UnbindProperty(userProperty->GetProperty());
    DeleteUserChannels(*userProperty, userProperty->GetName());
    if (set)
        (void)set->DestroyUserPropertyLink(userProperty);
}

// ---------------------------------------------------------------------------
// Channels made by the added-user-property hook

bool YMoxTakeNodeContainer::MadeBy(const UserChannelRecord& record, const YMoxUserProperty& userProperty)
{
    // Handles on one live property are one maker: a handle made after its
    // stand-in was heard (CreateUserPropertiesOnDemand) removes what the
    // stand-in's channels are.
    if (YProperty* live = userProperty.GetProperty())
        return record.property == YPlugRef(live);
    return record.handle == &userProperty;
}

void YMoxTakeNodeContainer::MarkUserChannel(YFCurveNode* channel, const YMoxUserProperty& userProperty,
                                            uintptr_t& mark)
{
    if (mark == 0) {
        UserChannelRecord record;
        YProperty* live = userProperty.GetProperty();
        record.property.Set(live);
        record.handle = live ? nullptr : &userProperty;
        record.mark = NewMark();
        record.name = userProperty.GetName();
        if (!mUserChannels)
            mUserChannels = std::make_unique<std::vector<UserChannelRecord>>();
        mUserChannels->push_back(std::move(record));
        mark = mUserChannels->back().mark;
    }
    SetMark(channel, mark);
}

void YMoxTakeNodeContainer::DeleteUserChannels(const YMoxUserProperty& userProperty, const char* name)
{
    if (!mUserChannels)
        return;
    // By index, and no record held while a channel goes: the curves'
    // listeners may change the takes and the records.
    for (size_t t = 0; t < mTakeNodes.size(); ++t) {
        YFCurveNode* channel = FindRootChannel(mTakeNodes[t]->GetCurveNode(), name);
        if (channel && CarriesMarkOf(*channel, userProperty))
            channel->GetParent()->DeleteChildNode(channel);
    }
    if (!mUserChannels)
        return;
    std::vector<UserChannelRecord>& records = *mUserChannels;
    records.erase(std::remove_if(records.begin(), records.end(),
                                 [&](const UserChannelRecord& record) { return MadeBy(record, userProperty); }),
                  records.end());
    if (records.empty())
        mUserChannels.reset();
}

bool YMoxTakeNodeContainer::CarriesMarkOf(const YFCurveNode& channel, const YMoxUserProperty& userProperty) const
{
    for (const UserChannelRecord& record : UserChannels())
        if (MadeBy(record, userProperty) && CarriesMark(&channel, record.mark))
            return true;
    return false;
}

void YMoxTakeNodeContainer::MarkCopiedUserChannels(const YMoxTakeNode& copy)
{
    const YMoxTakeNode* defaultTake = GetDefaultTakeNode();
    for (const UserChannelRecord& record : UserChannels()) {
        // The copy has the channels of the default take, in their order.
        YFCurveNode* original = FindRootChannel(defaultTake->GetCurveNode(), record.name);
        if (original && CarriesMark(original, record.mark))
            SetMark(FindRootChannel(copy.GetCurveNode(), record.name), record.mark);
    }
}

void YMoxTakeNodeContainer::MarkUserChannelsCopiedFrom(const YMoxTakeNodeContainer& other)
{
    if (!mUserChannels)
        return;
    // Whether the other's channel is one its hook made.
    const auto madeThere = [&other](const YFCurveNode* channel) {
        for (const UserChannelRecord& theirs : other.UserChannels())
            if (CarriesMark(channel, theirs.mark))
                return true;
        return false;
    };
    std::vector<UserChannelRecord>& records = *mUserChannels;
    auto kept = records.begin();
    for (UserChannelRecord& record : records) {
        bool marked = false;
        // Take t is a copy of the other's take t.
        for (size_t t = 0; t < mTakeNodes.size(); ++t) {
            YFCurveNode* source = FindRootChannel(other.mTakeNodes[t]->GetCurveNode(), record.name);
            if (source && madeThere(source)) {
                SetMark(FindRootChannel(mTakeNodes[t]->GetCurveNode(), record.name), record.mark);
                marked = true;
            }
        }
        if (!marked)
            continue;
        if (&*kept != &record)
            *kept = std::move(record);
        ++kept;
    }
    records.erase(kept, records.end());
    if (records.empty())
        mUserChannels.reset();
}

const std::vector<YMoxTakeNodeContainer::UserChannelRecord>& YMoxTakeNodeContainer::UserChannels() const
{
    static const std::vector<UserChannelRecord> none;
    return mUserChannels ? *mUserChannels : none;
}

void YMoxTakeNodeContainer::CreateTakeNodeChannels(YMoxTakeNode* takeNode)
{
    CreateAnimatablePropertyChannels(GetProperties(), takeNode);
}

YMoxUserProperty* YMoxTakeNodeContainer::CreateUserProperty(YProperty* property)
{
    return GetManager() ? GetManager()->CreateUserProperty(property) : nullptr;
}

void YMoxTakeNodeContainer::CreateAnimatablePropertyChannels(YMoxPropertyHandler* set, YMoxTakeNode* takeNode)
{
    if (!set)
        return;
    for (int i = 0; i < set->GetPropertyCount(); ++i)
        if (YProperty* property = set->GetProperty(i); property && property->IsAnimatable())
            CreatePropertyChannel(property, takeNode);
}

void YMoxTakeNodeContainer::CreatePropertyChannel(YProperty* property, YMoxTakeNode* takeNode)
{
    if (!property || !takeNode)
        return;
    const bool isDefault = takeNode->GetName().CompareNoCase(kDefaultTakeName) == 0;
    YFCurveNode* root = takeNode->GetCurveNode();
    if (FindRootChannel(root, property->GetName()))
        return;
    const int components = ComponentCountOf(property);
    if (components > kMaxChannelComponents)
        return;
    if (components >= 2) {
        YFCurveNode* channel = root->FindOrCreate(property->GetName(), false);
        for (int i = 0; i < components; ++i) {
            YFCurve* curve = ComponentChannel(channel, i, kComponentNames[i])->GetFCurve();
            if (isDefault && curve)
                BindPropertyToChannel(property, i, curve);
        }
        SetChannelFromProperty(channel, property);
        return;
    }
    YFCurveNode* channel = root->FindOrCreate(property->GetName(), true);
    if (isDefault)
        BindPropertyToChannel(property, 0, channel->GetFCurve());
    SetChannelFromProperty(channel, property);
}

void YMoxTakeNodeContainer::UpdateChannelDefaults(YMoxUserProperty* userProperty)
{
    if (!userProperty || !userProperty->GetFlag(YMoxUserProperty::kAnimatable))
        return;
    SettleCurrentTake();
    if (mCurrentTakeIndex < 0 || mCurrentTakeIndex >= GetTakeNodeCount())
        return;
    const YString name = userProperty->GetName();
    YFCurveNode* current = FindPropertyChannel(mTakeNodes[mCurrentTakeIndex]->GetCurveNode(), name);
    YFCurveNode* inDefault = FindPropertyChannel(mTakeNodes.front()->GetCurveNode(), name);
    if (current)
        SetChannelDefaultsFromUserProperty(current, userProperty);
    if (inDefault && inDefault != current)
        SetChannelDefaultsFromUserProperty(inDefault, userProperty);
}

void YMoxTakeNodeContainer::UpdateDefaultTakeFromProperties()
{
    const YMoxTakeNode* take = GetDefaultTakeNode();
    if (!take)
        return;
    std::vector<YProperty*> properties;
    GetAnimatableProperties(properties);
    YFCurveNode* root = take->GetCurveNode();
    for (YProperty* property : properties)
        if (property)
            SetChannelFromProperty(FindPropertyChannel(root, property->GetName()), property);
}

// ---------------------------------------------------------------------------
// Bindings

YMoxPropertyChannelBinding* YMoxTakeNodeContainer::BindPropertyToChannel(YProperty* property, int component,
                                                                         YFCurve* curve)
{
    if (!property || !curve)
        return nullptr;
    auto binding = std::make_unique<YMoxPropertyChannelBinding>();
    binding->SetProperty(property);
    binding->mComponent = component;
    binding->mCurve = curve;
    binding->mContainer = this;
    binding->mSlot = GetBindingCount();
    mBindings.push_back(std::move(binding));
    YMoxPropertyChannelBinding* made = mBindings.back().get();
    curve->AddChangeCallback(&OnBoundCurveChanged, made);
    return made;
}

YMoxPropertyChannelBinding* YMoxTakeNodeContainer::GetBinding(int index) const
{
    return index >= 0 && index < GetBindingCount() ? mBindings[index].get() : nullptr;
}

void YMoxTakeNodeContainer::UnbindPropertyChannel(YMoxPropertyChannelBinding*& binding)
{
    if (!binding)
        return;
    // Only a record of this container sits in its slot here.
    const int slot = binding->mSlot;
    if (slot < 0 || slot >= GetBindingCount() || mBindings[slot].get() != binding)
        return;
    if (binding->mCurve)
        binding->mCurve->RemoveChangeCallback(&OnBoundCurveChanged, binding);
    // The last record takes the freed slot: no other record moves.
    std::unique_ptr<YMoxPropertyChannelBinding> gone = std::move(mBindings[slot]);
    if (slot != GetBindingCount() - 1) {
        mBindings[slot] = std::move(mBindings.back());
        mBindings[slot]->mSlot = slot;
    }
    mBindings.pop_back();
    binding = nullptr;
}

void YMoxTakeNodeContainer::UnbindAllPropertyChannels()
{
    while (!mBindings.empty()) {
        YMoxPropertyChannelBinding* last = mBindings.back().get();
        UnbindPropertyChannel(last);
    }
}

void YMoxTakeNodeContainer::UnbindProperty(const YProperty* property)
{
    if (!property)
        return;
    for (int i = GetBindingCount() - 1; i >= 0; --i) {
        YMoxPropertyChannelBinding* binding = mBindings[i].get();
        if (binding->GetProperty() == property)
            UnbindPropertyChannel(binding);
    }
}

// ---------------------------------------------------------------------------
// The selection of a scene

YMoxTakeSelection::~YMoxTakeSelection()
{
    while (mFirst)
        Leave(mFirst);
}

void YMoxTakeSelection::Join(YMoxObject* object)
{
    auto* container = dynamic_cast<YMoxTakeNodeContainer*>(object);
    if (!container)
        return;
    if (container->mSelection) {
        ++mShared;
        return;
    }
    container->mSelection = this;
    container->mSelectionSeen = mGeneration;
    container->mPrevFollower = nullptr;
    container->mNextFollower = mFirst;
    if (mFirst)
        mFirst->mPrevFollower = container;
    mFirst = container;
    ++mFollowers;
    container->TellTakeNames(true);
}

void YMoxTakeSelection::Leave(YMoxObject* object)
{
    auto* container = dynamic_cast<YMoxTakeNodeContainer*>(object);
    if (!container)
        return;
    if (container->mSelection != this) {
        if (mShared > 0)
            --mShared;
        return;
    }
    container->SettleCurrentTake();
    Unfollow(container);
}

void YMoxTakeSelection::Unfollow(YMoxTakeNodeContainer* container)
{
    container->TellTakeNames(false);
    if (container->mPrevFollower)
        container->mPrevFollower->mNextFollower = container->mNextFollower;
    else
        mFirst = container->mNextFollower;
    if (container->mNextFollower)
        container->mNextFollower->mPrevFollower = container->mPrevFollower;
    container->mPrevFollower = container->mNextFollower = nullptr;
    container->mSelection = nullptr;
    --mFollowers;
}

bool YMoxTakeSelection::Select(const char* name)
{
    if (!name || mShared > 0)
        return false;
    const auto found = mTakeCounts.find(name);
    const int having = found == mTakeCounts.end() ? 0 : found->second;
    if (having != mFollowers)
        return false;
    mName = YString(name);
    ++mGeneration;
    // Results cached from the former current takes look again.
    yedit::Advance();
    return true;
}

void YMoxTakeSelection::TakeNameGained(const YString& name) { ++mTakeCounts[name.Buffer()]; }

void YMoxTakeSelection::TakeNameLost(const YString& name)
{
    const auto found = mTakeCounts.find(name.Buffer());
    if (found != mTakeCounts.end() && --found->second <= 0)
        mTakeCounts.erase(found);
}
