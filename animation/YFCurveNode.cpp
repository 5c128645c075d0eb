// The curve-node tree: record, children, lookups, curve and time warp,
// copies, flags and change callbacks.
#include "animation/YFCurveNode.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>
#include <vector>

#include "kernel/YCompiler.h"
#include "kernel/YListenerList.h"
#include "object/YDataType.h"
#include "object/YProperty.h"

// ---------------------------------------------------------------------------
// Callback holder

struct YFCurveNodeCallbacks {
    struct Entry {
        YFCurveNodeCallback function;
        void* data;
    };

    YFCurveNodeEventRecord record;
    // Destroying the holder ends the deliveries running on it.
    YListenerList<Entry> entries;
    bool enabled = true;
};

YFCurveNode::Rare::Rare() { whole = true; }
YFCurveNode::Rare::~Rare() = default;

void YFCurveNode::RareDeleter::operator()(RareHead* block) const
{
    if (block && block->whole)
        delete static_cast<Rare*>(block);
    else
        delete block;
}

namespace {

constexpr size_t kFirstChildRoom = 3;

// Gives back a node's share of its record (the record goes with its last
// user). A constructor that throws runs no destructor, so it holds its
// node's share in one of these until it has finished.
struct RecordShareGiveBack {
    void operator()(YFCurveNode* node) const { node->ShareRecord(nullptr); }
};
using RecordShareHold = std::unique_ptr<YFCurveNode, RecordShareGiveBack>;

const YDataType* DataTypeNamed(const char* name)
{
    return YDataType::Find(name);
}

// Case-insensitive order of two texts with both folded to lower case, so that
// '_' and the other signs between 'Z' and 'a' sort below the letters.
int CompareLowerAscii(const char* a, const char* b)
{
    const unsigned char* x = reinterpret_cast<const unsigned char*>(a ? a : "");
    const unsigned char* y = reinterpret_cast<const unsigned char*>(b ? b : "");
    auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + 32) : c; };
    while (*x && lower(*x) == lower(*y)) {
        ++x;
        ++y;
    }
    const int cx = lower(*x);
    const int cy = lower(*y);
    return cx < cy ? -1 : (cx > cy ? 1 : 0);
}

bool SameNameNoCase(const char* a, const char* b)
{
    return YString(a ? a : "").CompareNoCase(b) == 0;
}

// Whether a name equals a path segment of `length` characters, ASCII case
// folded; the segment need not end in a null. Nothing is allocated: every
// lookup of a channel by name runs it on each child it passes.
bool NameIsSegment(const char* name, const char* segment, size_t length)
{
    auto upper = [](unsigned char c) { return c >= 'a' && c <= 'z' ? static_cast<unsigned char>(c - 32) : c; };
    const unsigned char* a = reinterpret_cast<const unsigned char*>(name ? name : "");
    const unsigned char* b = reinterpret_cast<const unsigned char*>(segment);
    for (size_t i = 0; i < length; ++i, ++a)
        if (*a == 0 || upper(*a) != upper(b[i]))
            return false;
    return *a == 0;
}

// The data type a one-letter segment "T", "R" or "S" also matches, or null.
const YDataType* SegmentDataType(const char* segment, size_t length)
{
    if (length != 1)
        return nullptr;
    switch (segment[0]) {
    case 'T':
        return DataTypeNamed("Lcl Translation");
    case 'R':
        return DataTypeNamed("Lcl Rotation");
    case 'S':
        return DataTypeNamed("Lcl Scaling");
    default:
        return nullptr;
    }
}

// A child matching one path segment: its name, or the data type of "T", "R"
// and "S" (dataType, null for other segments).
bool MatchesSegment(const YFCurveNode* child, const char* segment, size_t length, const YDataType* dataType)
{
    if (NameIsSegment(child->GetName(), segment, length))
        return true;
    return dataType && child->GetDataType() == dataType;
}

// Depth search of one segment below a node: each child is tested, and the
// sub-tree of a child that does not match is searched before the next child.
YFCurveNode* FindSegment(const YFCurveNode* node, const char* segment, size_t length, const YDataType* dataType)
{
    for (int i = 0; i < node->GetChildCount(); ++i) {
        YFCurveNode* child = node->GetChild(i);
        if (!child)
            continue;
        if (MatchesSegment(child, segment, length, dataType))
            return child;
        if (YFCurveNode* deep = FindSegment(child, segment, length, dataType))
            return deep;
    }
    return nullptr;
}

// Whether evaluating `from` can reach one of the targets: its sub-tree, its
// layers and the time warps of all of them. Each node is visited once, so
// warps shared by many nodes cost nothing more.
bool EvaluationReaches(const YFCurveNode* from, const std::unordered_set<const YFCurveNode*>& targets)
{
    std::unordered_set<const YFCurveNode*> visited;
    std::vector<const YFCurveNode*> pending{from};
    while (!pending.empty()) {
        const YFCurveNode* node = pending.back();
        pending.pop_back();
        if (!node || !visited.insert(node).second)
            continue;
        if (targets.count(node))
            return true;
        pending.push_back(node->GetTimeWarp());
        pending.push_back(node->GetLayer());
        for (int i = 0; i < node->GetChildCount(); ++i)
            pending.push_back(node->GetChild(i));
    }
    return false;
}

} // namespace

YFCurveNodeCandidateState::~YFCurveNodeCandidateState()
{
    FreeChildren();
}

void YFCurveNodeCandidateState::FreeChildren()
{
    for (YFCurveNodeCandidateState*& sub : mSubStates) {
        delete sub;
        sub = nullptr;
    }
    delete mLayerState;
    mLayerState = nullptr;
}

// ---------------------------------------------------------------------------
// Construction and destruction

YFCurveNode::YFCurveNode(const char* name, const char* typeName, const YDataType* dataType, int layerType,
                         int layerId)
    : mRecord(new YFCurveNodeRecord)
{
    // Entering a new name and a wide layer type may run out of memory.
    RecordShareHold hold(this);
    mRecord->mName = YFCurveNodeName(name ? name : "");
    // A node whose type name is its name shares one entry.
    mRecord->mTypeName = typeName == name && name ? mRecord->mName : YFCurveNodeName(typeName);
    mRecord->mDataType = dataType;
    InitCandidateState();
    SetLayerType(layerType, nullptr);
    mLayerId = layerId;
    hold.release();
}

YFCurveNode::YFCurveNode(YFCurveNode* above)
{
    if (above)
        ShareRecord(above->mRecord);
    else
        mRecord = new YFCurveNodeRecord;
    // The block that records the link may find no memory.
    RecordShareHold hold(this);
    if (above)
        MakeRare().link = above;
    InitCandidateState();
    if (above) {
        SetLayerType(above->GetLayerType(), nullptr);
        if (above->GetRotationOrder() != 0 || above->GetQuaternionInterpolation()) {
            RareHead& head = MakeHead();
            head.rotationOrder = above->GetRotationOrder();
            head.quaternionInterpolation = above->GetQuaternionInterpolation();
        }
        TakeCandidateStateFrom(*above);
    }
    hold.release();
}

YFCurveNode::~YFCurveNode()
{
    NotifyChange(eChangeDestroy);
    if (Rare* rare = Whole())
        rare->callbacks.reset();
    Clear();
    if (mParent) {
        std::vector<YFCurveNode*>& siblings = mParent->mChildren;
        auto at = std::find(siblings.begin(), siblings.end(), this);
        if (at != siblings.end())
            siblings.erase(at);
    }
    ShareRecord(nullptr);
}

YFCurveNode* YFCurveNode::Create(const char* name, const YDataType* dataType, int layerType, int layerId)
{
    const bool timeWarp = dataType && dataType == DataTypeNamed("TimeWarp");
    YFCurveNode* node = new YFCurveNode(name, timeWarp ? nullptr : name, dataType, layerType, layerId);
    if (timeWarp)
        node->mRecord->mTypeName = YFCurveNodeName(nullptr);
    return node;
}

YFCurveNode* YFCurveNode::CreateByTypeName(const char* name, const char* typeName, const char* dataTypeName,
                                           int layerType, int layerId)
{
    return new YFCurveNode(name, typeName, dataTypeName ? YDataType::Find(dataTypeName) : nullptr, layerType,
                           layerId);
}

YFCurveNode* YFCurveNode::CreateForDataType(const YDataType* dataType, const char* name)
{
    int layerType = eLayerAdditive;
    if (dataType) {
        const char* typeName = dataType->GetName();
        if (SameNameNoCase(typeName, "Lcl Rotation") || SameNameNoCase(typeName, "Matrix Rotation"))
            layerType = eLayerRotation;
        else if (SameNameNoCase(typeName, "Scaling") || SameNameNoCase(typeName, "Lcl Scaling") ||
                 SameNameNoCase(typeName, "Matrix Scaling") || SameNameNoCase(typeName, "Scaling UV"))
            layerType = eLayerScaling;
    }
    // Held until whole: making a component may run out of memory.
    YFCurveNodePtr node(Create(name, dataType, layerType, 0));
    const int components = dataType ? dataType->GetComponentCount() : 0;
    if (components > 1) {
        static const char* const kNames[3] = {"X", "Y", "Z"};
        for (int i = 0; i < components; ++i) {
            YFCurveNodePtr component(Create(i < 3 ? kNames[i] : " ", nullptr, 0, 0));
            node->AddChild(component.get());
            component.release();
        }
    }
    return node.release();
}

YFCurveNode* YFCurveNode::CreateLayerCopy(YFCurveNode* above)
{
    return new YFCurveNode(above);
}

void YFCurveNode::Destroy(YFCurveNode* node)
{
    delete node;
}

void YFCurveNode::Release(YFCurveNode* node)
{
    if (!node)
        return;
    if (node->mReferenceCount <= 1)
        delete node;
    else
        --node->mReferenceCount;
}

// ---------------------------------------------------------------------------
// Record

const char* YFCurveNode::GetName() const
{
    if (!mRecord)
        return "";
    if (mRecord->mProperty) {
        if (const char* name = mRecord->mProperty->GetName())
            return name;
    }
    return mRecord->mName.Buffer();
}

bool YFCurveNode::SetTypeName(const char* text)
{
    return mRecord->mTypeName.Assign(text ? text : "");
}

bool YFCurveNode::SetName(const char* text)
{
    if (!mRecord->mName.Assign(text ? text : ""))
        return false;
    // Channels found by name (a node's transform channels) are looked up again.
    yedit::Advance();
    return true;
}

const char* YFCurveNode::GetDataTypeName() const
{
    const YDataType* type = GetDataType();
    return type ? type->GetName() : "";
}

void YFCurveNode::ShareRecord(YFCurveNodeRecord* record)
{
    // The name and data type may change with the record.
    yedit::Advance();
    if (record) {
        if (record == mRecord)
            return;
        ShareRecord(nullptr);
        mRecord = record;
        ++record->mUseCount;
        return;
    }
    if (mRecord && --mRecord->mUseCount <= 0)
        delete mRecord;
    mRecord = nullptr;
}

void YFCurveNode::SetLayerTop(YFCurveNode* node)
{
    if (node != this) {
        RareHead& head = MakeHead();
        head.layerTop = node;
        head.otherLayerTop = true;
    } else if (mRare) {
        mRare->otherLayerTop = false;
        // A head that holds nothing else goes.
        if (!mRare->whole && mRare->rotationOrder == 0 && !mRare->quaternionInterpolation)
            mRare.reset();
    }
}

void YFCurveNode::LinkTo(YFCurveNode* other)
{
    if (!other || other == this)
        return;
    if (GetLink() != other) {
        MakeRare().link = other;
        ShareRecord(other->mRecord);
    }
    const int count = std::min(GetChildCount(), other->GetChildCount());
    for (int i = 0; i < count; ++i)
        if (mChildren[i] && other->mChildren[i])
            mChildren[i]->LinkTo(other->mChildren[i]);
}

void YFCurveNode::SetReference(YFCurveNode* node, bool recursive)
{
    YFCurveNode* reference = node == this ? nullptr : node;
    if (reference || Whole())
        MakeRare().reference = reference;
    if (recursive && node) {
        const int count = std::min(GetChildCount(), node->GetChildCount());
        for (int i = 0; i < count; ++i)
            if (mChildren[i])
                mChildren[i]->SetReference(node->mChildren[i], true);
    }
}

YFCurveNode* YFCurveNode::GetReferenceEnd()
{
    // A chain that loops back ends at the node before the loop closes.
    YFCurveNode* node = this;
    std::unordered_set<const YFCurveNode*> seen;
    while (node->GetReference()) {
        seen.insert(node);
        if (seen.count(node->GetReference()))
            break;
        node = node->GetReference();
    }
    return node;
}

// ---------------------------------------------------------------------------
// Children

void YFCurveNode::Clear()
{
    // Owned children are destroyed, borrowed ones only let go. While one
    // goes, the next one's curve and block table are fetched, and the node
    // after it: each would otherwise be a wait of its own.
    for (int i = GetChildCount() - 1; i >= 0; --i)
        if (i < GetChildCount()) {
            if (!AreChildrenReferences())
                PrefetchChildAhead(i);
            DeleteChild(i);
        }
    mChildren.clear();
    // Each is taken off the node before it goes (destruction may call back).
    mFCurve.reset();
    Release(ReleaseLayer());
    YFCurveNode* warp = GetTimeWarp();
    if (Rare* rare = Whole())
        rare->timeWarp = nullptr;
    Release(warp);
    SetLayerTop(this);
}

void YFCurveNode::PrefetchChildAhead(int going) const
{
    // Owned children still listed are alive: a child leaves the list as it
    // is destroyed.
    if (going >= 2)
        Y_PREFETCH(&mChildren[going - 2]->mFCurve);
    if (going >= 1)
        if (const YFCurve* curve = mChildren[going - 1]->mFCurve.get())
            curve->PrefetchStorage();
}

int YFCurveNode::AddChild(YFCurveNode* node)
{
    if (!node)
        return kNoIndex;
    // Most parents are vectors of three components: room for them at once
    // rather than growing by doubling.
    if (mChildren.capacity() == 0)
        mChildren.reserve(kFirstChildRoom);
    // Listed first: when the list cannot grow, the child must not name a
    // parent that does not list it.
    mChildren.push_back(node);
    if (!AreChildrenReferences())
        node->SetParent(this);
    yedit::Advance();
    return GetChildCount() - 1;
}

int YFCurveNode::AddChildSorted(YFCurveNode* node)
{
    if (!node)
        return kNoIndex;
    const char* name = node->GetName();
    int at = 0;
    while (at < GetChildCount() && CompareLowerAscii(mChildren[at]->GetName(), name) < 0)
        ++at;
    mChildren.insert(mChildren.begin() + at, node);
    yedit::Advance();
    return at;
}

void YFCurveNode::ReleaseChild(int index, bool destroy)
{
    if (index < 0 || index >= GetChildCount())
        return;
    YFCurveNode* child = mChildren[index];
    const bool owned = !AreChildrenReferences();
    if (owned && child && child->mParent == this)
        child->SetParent(nullptr);
    mChildren.erase(mChildren.begin() + index);
    yedit::Advance();
    if (owned && destroy)
        Destroy(child);
}

void YFCurveNode::RemoveChild(int index)
{
    ReleaseChild(index, false);
}

void YFCurveNode::DeleteChild(int index)
{
    ReleaseChild(index, true);
}

bool YFCurveNode::DeleteChildNode(YFCurveNode* node)
{
    const int index = FindChild(node);
    if (index < 0 || !node)
        return false;
    DeleteChild(index);
    return true;
}

YFCurveNode* YFCurveNode::GetChild(int index) const
{
    return index >= 0 && index < GetChildCount() ? mChildren[index] : nullptr;
}

int YFCurveNode::FindChild(const YFCurveNode* node) const
{
    for (int i = 0; i < GetChildCount(); ++i)
        if (mChildren[i] == node)
            return i;
    return kNoIndex;
}

int YFCurveNode::FindChildByName(const char* name) const
{
    for (int i = 0; i < GetChildCount(); ++i)
        if (mChildren[i] && SameNameNoCase(mChildren[i]->GetName(), name))
            return i;
    return kNoIndex;
}

YFCurveNode* YFCurveNode::GetChildByDataType(const YDataType* dataType) const
{
    for (YFCurveNode* child : mChildren)
        if (child && child->GetDataType() == dataType)
            return child;
    return nullptr;
}

bool YFCurveNode::IsChild(const YFCurveNode* node, bool recursive) const
{
    if (FindChild(node) >= 0)
        return true;
    if (recursive)
        for (const YFCurveNode* child : mChildren)
            if (child && child->IsChild(node, true))
                return true;
    return false;
}

// ---------------------------------------------------------------------------
// Lookups

YFCurveNode* YFCurveNode::Find(const char* path)
{
    return path ? Find(path, std::strlen(path)) : nullptr;
}

YFCurveNode* YFCurveNode::Find(const char* path, size_t length)
{
    if (!path)
        return nullptr;
    YFCurveNode* node = this;
    const char* at = path;
    const char* const stop = path + length;
    while (true) {
        const char* end = static_cast<const char*>(std::memchr(at, '/', static_cast<size_t>(stop - at)));
        const size_t size = static_cast<size_t>((end ? end : stop) - at);
        node = FindSegment(node, at, size, SegmentDataType(at, size));
        if (!node || !end)
            return node;
        at = end + 1;
    }
}

YFCurveNode* YFCurveNode::FindByDataType(const YDataType* dataType)
{
    for (YFCurveNode* child : mChildren) {
        if (!child)
            continue;
        if (child->GetDataType() == dataType)
            return child;
        if (YFCurveNode* deep = child->FindByDataType(dataType))
            return deep;
    }
    return nullptr;
}

YFCurveNode* YFCurveNode::FindOrCreate(const char* name, bool withCurve)
{
    const int index = FindChildByName(name);
    YFCurveNode* child = index >= 0 ? mChildren[index] : nullptr;
    if (!child) {
        // Held until added: the children's room may run out.
        YFCurveNodePtr made(new YFCurveNode(name, name, nullptr, 0, 0));
        AddChild(made.get());
        child = made.release();
    }
    if (withCurve && !child->mFCurve)
        child->SetFCurve(YFCurve::Create(), false);
    return child;
}

bool YFCurveNode::GetTRSCurves(YFCurve** translation, YFCurve** rotation, YFCurve** scaling)
{
    struct Part {
        const char* segment;
        const char* dataType;
        YFCurve** out;
    };
    const Part parts[3] = {{"T", "Lcl Translation", translation},
                           {"R", "Lcl Rotation", rotation},
                           {"S", "Lcl Scaling", scaling}};
    static const char* const kAxes[3] = {"X", "Y", "Z"};
    for (const Part& part : parts) {
        YFCurveNode* node = Find(part.segment);
        if (!node)
            node = FindByDataType(DataTypeNamed(part.dataType));
        if (!node)
            return false;
        for (int i = 0; i < 3; ++i) {
            YFCurveNode* axis = node->Find(kAxes[i]);
            YFCurve* curve = axis ? axis->mFCurve.get() : nullptr;
            if (!curve)
                return false;
            if (part.out)
                part.out[i] = curve;
        }
    }
    return true;
}

void YFCurveNode::EnsureFCurves()
{
    if (mChildren.empty()) {
        if (!mFCurve)
            SetFCurve(YFCurve::Create(), false);
        return;
    }
    for (YFCurveNode* child : mChildren)
        if (child)
            child->EnsureFCurves();
}

bool YFCurveNode::HasAllFCurves() const
{
    if (mChildren.empty())
        return mFCurve != nullptr;
    for (const YFCurveNode* child : mChildren)
        if (child && !child->HasAllFCurves())
            return false;
    return true;
}

// ---------------------------------------------------------------------------
// Curve and time warp

YFCurve* YFCurveNode::SetFCurve(YFCurve* curve, bool destroyOld)
{
    if (curve == mFCurve.get())
        return nullptr;
    std::unique_ptr<YFCurve> old = std::move(mFCurve);
    mFCurve.reset(curve);
    if (destroyOld)
        old.reset();
    NotifyChange(eChangeCurve);
    return old.release(); // the caller's from now on
}

bool YFCurveNode::CanSetExtrapolation(bool respectLock) const
{
    return mFCurve && !(respectLock && IsLocked());
}

bool YFCurveNode::SetPreExtrapolationType(int type, bool respectLock)
{
    if (!CanSetExtrapolation(respectLock))
        return false;
    mFCurve->SetPreExtrapolation(type);
    return true;
}

bool YFCurveNode::SetPreExtrapolationRepetitions(int count, bool respectLock)
{
    if (!CanSetExtrapolation(respectLock))
        return false;
    mFCurve->SetPreExtrapolationCount(count);
    return true;
}

bool YFCurveNode::SetPostExtrapolationType(int type, bool respectLock)
{
    if (!CanSetExtrapolation(respectLock))
        return false;
    mFCurve->SetPostExtrapolation(type);
    return true;
}

bool YFCurveNode::SetPostExtrapolationRepetitions(int count, bool respectLock)
{
    if (!CanSetExtrapolation(respectLock))
        return false;
    mFCurve->SetPostExtrapolationCount(count);
    return true;
}

bool YFCurveNode::GetFCurveColor(float color[3]) const
{
    if (!mFCurve)
        return false;
    std::memcpy(color, mFCurve->GetColor(), 3 * sizeof(float));
    return true;
}

void YFCurveNode::SetFCurveColor(const float color[3])
{
    if (mFCurve)
        mFCurve->SetColor(color);
}

bool YFCurveNode::SetTimeWarp(YFCurveNode* node)
{
    if (node == GetTimeWarp())
        return true;
    // A warp whose own evaluation comes back here, or to a node whose
    // evaluation reaches this one, would never end.
    if (node) {
        std::unordered_set<const YFCurveNode*> callers;
        for (const YFCurveNode* up = this; up; up = up->mParent) {
            callers.insert(up);
            if (const YFCurveNode* top = up->GetLayerTop())
                callers.insert(top);
        }
        if (EvaluationReaches(node, callers))
            return false;
    }
    YFCurveNode* old = GetTimeWarp();
    if (node || Whole())
        MakeRare().timeWarp = node;
    if (node)
        ++node->mReferenceCount;
    Release(old);
    NotifyChange(eChangeTimeWarp);
    return true;
}

// ---------------------------------------------------------------------------
// Copies

YFCurveNode* YFCurveNode::CloneEx(bool asLayerCopy, bool withCurves, bool withEmptyCurves, int layerId)
{
    // Held until it is whole: a copy that runs out of memory is freed.
    YFCurveNodePtr copy;
    if (asLayerCopy) {
        copy.reset(new YFCurveNode(this));
    } else {
        const int id = layerId == -1 ? mLayerId : layerId;
        copy.reset(new YFCurveNode(GetName(), nullptr, GetDataType(), GetLayerType(), id));
        copy->mRecord->mTypeName = mRecord->mTypeName;
        if (GetLockCount() != 0)
            copy->MakeRare().lockCount = GetLockCount();
        copy->SetQuaternionInterpolation(GetQuaternionInterpolation());
        copy->SetRotationOrder(GetRotationOrder());
        copy->mFlags = (copy->mFlags & ~uint32_t(eFlagTagged)) | (mFlags & eFlagTagged);
        if (id != 0)
            copy->SetLayerTop(GetLayerTop());
    }
    if (mFCurve && withCurves) {
        std::unique_ptr<YFCurve> curve(YFCurve::Create());
        curve->CopyFrom(*mFCurve, true);
        copy->SetFCurve(curve.release(), false);
    } else if (mFCurve && withEmptyCurves) {
        copy->SetFCurve(YFCurve::Create(), false);
    }
    copy->mChildren.reserve(mChildren.size());
    for (YFCurveNode* child : mChildren) {
        if (child) {
            YFCurveNodePtr made(child->CloneEx(asLayerCopy, withCurves, withEmptyCurves, layerId));
            copy->AddChild(made.release()); // room reserved: adding does not throw
        }
    }
    return copy.release();
}

// ---------------------------------------------------------------------------
// Flags, lock and tags

void YFCurveNode::SetFlag(uint32_t bit, bool on)
{
    yedit::Advance();
    if (bit == eFlagLayersEnabled)
        SetFlagTree(bit, on);
    else
        mFlags = on ? (mFlags | bit) : (mFlags & ~bit);
}

void YFCurveNode::SetFlagTree(uint32_t bit, bool on)
{
    mFlags = on ? (mFlags | bit) : (mFlags & ~bit);
    for (YFCurveNode* child : mChildren)
        if (child)
            child->SetFlagTree(bit, on);
}

void YFCurveNode::SetTagged(bool value, bool withChildren, bool withLayers, int childIndex)
{
    if (withLayers && Layer())
        Layer()->SetTagged(value, withChildren, true, childIndex);
    if (childIndex == kNoIndex) {
        mFlags = value ? (mFlags | eFlagTagged) : (mFlags & ~uint32_t(eFlagTagged));
        if (withChildren)
            for (YFCurveNode* child : mChildren)
                if (child)
                    child->SetTagged(value, true, false, kNoIndex);
    } else if (YFCurveNode* child = GetChild(childIndex)) {
        child->SetTagged(value, withChildren, false, kNoIndex);
    }
    NotifyChange(eChangeTag);
}

void YFCurveNode::ApplyLock(int delta)
{
    for (YFCurveNode* node = this; node; node = node->Layer()) {
        node->MakeRare().lockCount += delta;
        for (YFCurveNode* child : node->mChildren)
            if (child)
                child->ApplyLock(delta);
    }
}

void YFCurveNode::Lock()
{
    ApplyLock(1);
}

void YFCurveNode::Unlock()
{
    ApplyLock(-1);
}

// ---------------------------------------------------------------------------
// Change callbacks

void YFCurveNode::AddChangeCallback(YFCurveNodeCallback callback, void* data)
{
    Rare& rare = MakeRare();
    if (!rare.callbacks)
        rare.callbacks = std::make_unique<YFCurveNodeCallbacks>();
    rare.callbacks->entries.Add({callback, data});
}

void YFCurveNode::RemoveChangeCallback(YFCurveNodeCallback callback, void* data)
{
    YFCurveNodeCallbacks* callbacks = Callbacks();
    if (!callbacks)
        return;
    YListenerList<YFCurveNodeCallbacks::Entry>& entries = callbacks->entries;
    const int index = entries.FindNewest([&](const YFCurveNodeCallbacks::Entry& e) {
        return e.function == callback && e.data == data;
    });
    if (index >= 0) {
        entries.RemoveAt(index);
        return;
    }
    if (entries.IsEmpty())
        Whole()->callbacks.reset();
}

int YFCurveNode::GetChangeCallbackCount() const
{
    const YFCurveNodeCallbacks* callbacks = Callbacks();
    return callbacks ? callbacks->entries.GetCount() : 0;
}

bool YFCurveNode::HasChangeCallback(YFCurveNodeCallback callback, void* data) const
{
    const YFCurveNodeCallbacks* callbacks = Callbacks();
    return callbacks && callbacks->entries.FindNewest([&](const YFCurveNodeCallbacks::Entry& e) {
        return e.function == callback && e.data == data;
    }) >= 0;
}

bool YFCurveNode::DeliverTo(YFCurveNodeEventRecord* record, bool newestFirst)
{
    // The callbacks present when the delivery starts, each called only while
    // it is still registered: callbacks may remove others or themselves, add
    // new ones (called from the next change on) or destroy this node, which
    // ends the delivery.
    const YWalkOrder order = newestFirst ? YWalkOrder::kNewestFirst : YWalkOrder::kOldestFirst;
    return Callbacks()->entries.Walk(order, [&](const YFCurveNodeCallbacks::Entry& e) {
        e.function(this, record, e.data);
        return true;
    });
}

void YFCurveNode::NotifyChange(uint32_t bits)
{
    // Heard or not, a change moves the edit epoch: matrices cached from the
    // tree's values look again.
    yedit::Advance();
    YFCurveNodeCallbacks* callbacks = Callbacks();
    if (!callbacks)
        return;
    YFCurveNodeEventRecord& record = callbacks->record;
    record.mBits |= bits;
    ++record.mCount;
    ++Whole()->changeCounter;
    if (callbacks->enabled && DeliverTo(&record, true))
        record.Reset();
}

void YFCurveNode::EnableChangeEvents(bool enable)
{
    YFCurveNodeCallbacks* callbacks = Callbacks();
    if (!callbacks || callbacks->enabled == enable)
        return;
    // Stored first, so that changes raised by the callbacks below are
    // delivered rather than merged into the record being delivered.
    callbacks->enabled = enable;
    YFCurveNodeEventRecord& record = callbacks->record;
    if (enable && record.mCount != 0 && DeliverTo(&record, false))
        record.Reset();
}

bool YFCurveNode::AreChangeEventsEnabled() const
{
    const YFCurveNodeCallbacks* callbacks = Callbacks();
    return callbacks ? callbacks->enabled : true;
}

void YFCurveNode::ResetChangeEvent()
{
    if (YFCurveNodeCallbacks* callbacks = Callbacks())
        callbacks->record.Reset();
}

const YFCurveNodeEventRecord* YFCurveNode::GetChangeEvent() const
{
    YFCurveNodeCallbacks* callbacks = Callbacks();
    return callbacks ? &callbacks->record : nullptr;
}

void YFCurveNode::RaiseIndexEvent(int index)
{
    if (!Callbacks())
        return;
    YFCurveNodeEventRecord record;
    record.mBits = eChangeIndex;
    record.mCount = 1;
    record.mIndex = index;
    DeliverTo(&record, true);
}
