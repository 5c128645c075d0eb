// Curve-node trees in the native file: one node is one field whose nested
// block holds its type name, time-warp id, curve, child channels, layer id and
// type and the layer below. Files come from anywhere: nesting is limited,
// every block is checked before it is entered and field texts are copied
// before the next read.
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <unordered_map>

#include "animation/YFCurveNode.h"
#include "animation/YFCurveSettings.h"
#include "fileio/native/YMoxFieldFile.h"
#include "kernel/YKeyedHash.h"
#include "object/YDataType.h"

namespace {

// File keys.
constexpr const char* kChannel = "Channel";
constexpr const char* kLayerChannel = "LayerChannel";
constexpr const char* kUserName = "UserName";
constexpr const char* kTimeWarpId = "TimeWarpID";
constexpr const char* kLayerId = "LayerID";
constexpr const char* kLayerType = "LayerType";

// Section version whose files mark some transform components with a layer
// type they do not have.
constexpr int kVersionWithStrayLayerTypes = 4000;

bool IsType(const YFCurveNode* node, const char* name)
{
    const YDataType* type = node->GetDataType();
    return type && type == YDataType::Find(name);
}

const char* ChannelName(const YFCurveNode* node, bool shortNames)
{
    if (shortNames) {
        if (IsType(node, "Lcl Translation"))
            return "T";
        if (IsType(node, "Lcl Rotation"))
            return "R";
        if (IsType(node, "Lcl Scaling"))
            return "S";
    }
    return node->GetName();
}

bool Contains(const char* text, const char* part)
{
    return std::strstr(text, part) != nullptr;
}

} // namespace

// The children of a node whose block is being read, by name without regard
// to case and by data type, each pointing at the first child that has it, so
// that a node with many channels is read in linear time. The first lookups
// search the children directly: a single channel read, or a node with few
// channels, never pays for the index. Children appended meanwhile are taken
// in at the next lookup; a hit is checked against the child before it is
// answered, so a child list changed behind the index's back (by a change
// callback) costs a rebuild, never a wrong child.
struct YFCurveNodeChildIndex {
    explicit YFCurveNodeChildIndex(YFCurveNode* node) : parent(node) {}

    static constexpr int kDirectLookups = 16;
    bool Direct() { return ++lookups <= kDirectLookups; }

    static std::string Key(const char* name) { return std::string(YString(name ? name : "").Lower()); }

    void Update()
    {
        const int count = parent->GetChildCount();
        if (count < indexed) {
            names.clear();
            types.clear();
            indexed = 0;
        }
        for (; indexed < count; ++indexed) {
            if (const YFCurveNode* child = parent->GetChild(indexed)) {
                names.emplace(Key(child->GetName()), indexed);
                types.emplace(child->GetDataType(), indexed);
            }
        }
    }

    // First child whose name equals the name without regard to case.
    YFCurveNode* ByName(const char* name)
    {
        if (Direct())
            return parent->GetChild(parent->FindChildByName(name));
        for (int pass = 0; pass < 2; ++pass) {
            Update();
            const auto at = names.find(Key(name));
            if (at == names.end())
                return nullptr;
            YFCurveNode* child = parent->GetChild(at->second);
            if (child && YString(child->GetName()).CompareNoCase(name) == 0)
                return child;
            indexed = parent->GetChildCount() + 1; // stale: rebuild
        }
        return nullptr;
    }

    // First child with the data type.
    YFCurveNode* ByDataType(const YDataType* type)
    {
        if (Direct())
            return parent->GetChildByDataType(type);
        for (int pass = 0; pass < 2; ++pass) {
            Update();
            const auto at = types.find(type);
            if (at == types.end())
                return nullptr;
            YFCurveNode* child = parent->GetChild(at->second);
            if (child && child->GetDataType() == type)
                return child;
            indexed = parent->GetChildCount() + 1;
        }
        return nullptr;
    }

    // The child of that name of the parent's layer top (of the base channel
    // when the parent is a layer).
    YFCurveNode* TopChildByName(const char* name)
    {
        YFCurveNode* top = parent->GetLayerTop();
        if (!top)
            return nullptr;
        if (!topChildren || topChildren->parent != top)
            topChildren = std::make_unique<YFCurveNodeChildIndex>(top);
        return topChildren->ByName(name);
    }

    YFCurveNode* parent;
    std::unique_ptr<YFCurveNodeChildIndex> topChildren;
    int lookups = 0;
    int indexed = 0;
    std::unordered_map<std::string, int, YKeyedNameHash> names;
    std::unordered_map<const YDataType*, int> types;
};

namespace {

// The child a stored channel name stands for: the transform child of a
// one-letter name, the child of that name in any letter case, or the child
// named like the channel without a trailing " (n)".
YFCurveNode* FindStoredChild(YFCurveNodeChildIndex& children, const YString& channel)
{
    if (channel.GetLen() == 1) {
        const char* type = nullptr;
        switch (channel[0]) {
        case 'R':
            type = "Lcl Rotation";
            break;
        case 'S':
            type = "Lcl Scaling";
            break;
        case 'T':
            type = "Lcl Translation";
            break;
        default:
            break;
        }
        if (type)
            if (YFCurveNode* child = children.ByDataType(YDataType::Find(type)))
                return child;
    }
    YFCurveNode* child = children.ByName(channel);
    if (!child) {
        int cut = channel.Find('(');
        if (cut >= 0) {
            for (int blanks = 0; blanks < 2 && cut > 0 && channel[cut - 1] == ' '; ++blanks)
                --cut;
            child = children.ByName(YString(channel.GetBuffer(), cut));
        }
    }
    return child;
}

// Selects the next "Channel" field that has a block and copies its name (the
// file's text lasts only until its next read); channels without a block are
// passed over, never entered. False when none is left.
bool NextChannelWithBlock(YMoxFieldFile& file, YString& name)
{
    while (file.FieldReadBegin(kChannel)) {
        const char* text = file.FieldReadString();
        name = YString(text ? text : "");
        if (file.FieldReadIsBlock())
            return true;
        file.FieldReadEnd();
    }
    return false;
}

} // namespace

// ---------------------------------------------------------------------------
// Writing

int YFCurveNode::Store(YMoxFieldFile& file, bool defaultOnly, bool shortNames, bool noUserName, const char* fieldName,
                       bool withColor, bool autoAsUser) const
{
    return StoreAt(file, defaultOnly, shortNames, noUserName, fieldName, withColor, autoAsUser, 0);
}

int YFCurveNode::StoreAt(YMoxFieldFile& file, bool defaultOnly, bool shortNames, bool noUserName,
                         const char* fieldName, bool withColor, bool autoAsUser, int depth) const
{
    file.FieldWriteBegin(fieldName ? fieldName : kChannel);
    file.FieldWriteString(ChannelName(this, shortNames));
    file.FieldWriteBlockBegin();
    if (!noUserName && GetTypeName() != GetName()) {
        file.FieldWriteBegin(kUserName);
        file.FieldWriteString(GetTypeName());
        file.FieldWriteEnd();
    }
    int warpId = 0;
    if (GetTimeWarp() && FindTimeWarpId(warpId, GetTimeWarp())) {
        file.FieldWriteBegin(kTimeWarpId);
        file.FieldWriteInt(warpId);
        file.FieldWriteEnd();
    }
    if (mFCurve)
        mFCurve->Store(file, defaultOnly, withColor, autoAsUser);
    for (const YFCurveNode* child : mChildren)
        if (child)
            child->StoreAt(file, defaultOnly, shortNames, noUserName, kChannel, withColor, autoAsUser, depth + 1);
    if (mLayerId != 0) {
        file.FieldWriteBegin(kLayerId);
        file.FieldWriteInt(mLayerId);
        file.FieldWriteEnd();
    }
    if (mLayerType != 0) {
        file.FieldWriteBegin(kLayerType);
        file.FieldWriteInt(GetLayerType());
        file.FieldWriteEnd();
    }
    if (Layer() && !defaultOnly)
        Layer()->StoreAt(file, false, shortNames, noUserName, kLayerChannel, false, autoAsUser, depth + 1);
    file.FieldWriteBlockEnd();
    file.FieldWriteEnd();
    return 0;
}

// ---------------------------------------------------------------------------
// Reading

YFCurveNode* YFCurveNode::RetrieveChild(YMoxFieldFile& file, YFCurveNode* parent, bool defaultOnly, bool create,
                                        bool withColor)
{
    if (!parent)
        return RetrieveChildAt(file, nullptr, defaultOnly, create, withColor, 0, nullptr);
    YFCurveNodeChildIndex children(parent);
    return RetrieveChildAt(file, parent, defaultOnly, create, withColor, 0, &children);
}

YFCurveNode* YFCurveNode::RetrieveTop(YMoxFieldFile& file, bool defaultOnly, bool withColor)
{
    return RetrieveChildAt(file, nullptr, defaultOnly, true, withColor, 0, nullptr);
}

YFCurveNode* YFCurveNode::RetrieveChildAt(YMoxFieldFile& file, YFCurveNode* parent, bool defaultOnly, bool create,
                                          bool withColor, int depth, YFCurveNodeChildIndex* names)
{
    if (depth > kMaxStoreDepth)
        return nullptr;
    YString channel;
    while (NextChannelWithBlock(file, channel)) {
        YFCurveNode* node = parent && names ? FindStoredChild(*names, channel) : nullptr;
        // A channel made here is held until it is read: when adding or
        // reading it runs out of memory it is freed, which also takes it out
        // of its parent again.
        YFCurveNodePtr made;
        if (!node) {
            if ((parent && parent->GetFCurve()) || !create) {
                file.FieldReadEnd();
                continue;
            }
            made.reset(new YFCurveNode(channel, channel, nullptr, 0, 0));
            node = made.get();
            if (parent)
                parent->AddChild(node);
        }
        node->RetrieveFieldsAt(file, defaultOnly, create, withColor, depth);
        file.FieldReadEnd();
        // A channel of a layer shares the record of the base channel it
        // layers; only a parent that is itself a layer has such a base.
        if (node->mLayerId >= 1 && parent && names && parent->GetLayerTop() &&
            parent->GetLayerTop() != parent) {
            if (YFCurveNode* base = names->TopChildByName(channel)) {
                node->SetLayerTop(base);
                node->ShareRecord(base->mRecord);
            }
        }
        made.release(); // the parent's, or the caller's
        return node;
    }
    return nullptr;
}

int YFCurveNode::RetrieveChannel(YMoxFieldFile& file, bool defaultOnly, bool create, bool withColor)
{
    YString channel;
    if (!NextChannelWithBlock(file, channel))
        return 1;
    // A read that runs out of memory throws, here as in every other step.
    if (!SetName(channel) || !SetTypeName(channel))
        throw std::bad_alloc();
    RetrieveFieldsAt(file, defaultOnly, create, withColor, 0);
    file.FieldReadEnd();
    return 0;
}

void YFCurveNode::RetrieveFields(YMoxFieldFile& file, bool defaultOnly, bool create, bool withColor)
{
    RetrieveFieldsAt(file, defaultOnly, create, withColor, 0);
}

void YFCurveNode::RetrieveFieldsAt(YMoxFieldFile& file, bool defaultOnly, bool create, bool withColor, int depth)
{
    if (!file.FieldReadBlockBegin())
        return;
    const char* userName = file.FieldReadNamedString(kUserName, "");
    if (userName && userName[0] && !SetTypeName(userName))
        throw std::bad_alloc();

    if (mFCurve) {
        // Read again in place; without a "Default" field the curve stays.
        YFCurve* same = YFCurve::RetrieveCurve(file, mFCurve.get(), defaultOnly, withColor);
        static_cast<void>(same);
    } else if (YFCurve* curve = YFCurve::RetrieveCurve(file, nullptr, defaultOnly, withColor)) {
        if (mChildren.empty())
            SetFCurve(curve, false);
        else
            YFCurve::Destroy(curve);
    }

    mLayerId = file.FieldReadNamedInt(kLayerId, 0);
    SetLayerType(file.FieldReadNamedInt(kLayerType, 0), nullptr);

    YFCurveNodeChildIndex children(this);
    while (RetrieveChildAt(file, this, defaultOnly, create, withColor, depth + 1, &children)) {
    }
    RetrieveLayerAt(this, file, defaultOnly, depth + 1);

    const int warpId = file.FieldReadNamedInt(kTimeWarpId, 0);
    if (warpId != 0) {
        if (YFCurveNode* warp = FindTimeWarpById(warpId)) {
            const char* name = GetName();
            const bool axis = std::strcmp(name, "X") == 0 || std::strcmp(name, "Y") == 0 || std::strcmp(name, "Z") == 0;
            YFCurveNode* target = mParent && mLayerId == 0 && axis ? mParent : this;
            target->SetTimeWarp(warp);
        }
    }
    file.FieldReadBlockEnd();

    const char* name = GetName();
    if (IsType(this, "Lcl Rotation") || std::strcmp(name, "R") == 0) {
        if (GetChildCount() == 3)
            SetLayerType(eLayerRotation, nullptr);
        else if (mLayerType == eLayerRotation)
            mLayerType = 0;
    }
    if (IsType(this, "Lcl Translation") || std::strcmp(name, "T") == 0 || Contains(name, "Translation"))
        SetLayerType(eLayerAdditive, nullptr);
    if (IsType(this, "Lcl Scaling") || std::strcmp(name, "S") == 0 || Contains(name, "Scaling"))
        SetLayerType(eLayerScaling, nullptr);

    if (file.GetCurrentSectionVersion() == kVersionWithStrayLayerTypes && mLayerType != 0) {
        name = GetName();
        const bool stray = (Contains(name, "R") && std::strcmp(name, "R") != 0 && IsType(this, "Lcl Rotation")) ||
                           (Contains(name, "T") && std::strcmp(name, "T") != 0 && IsType(this, "Lcl Translation")) ||
                           (Contains(name, "S") && std::strcmp(name, "S") != 0 && IsType(this, "Lcl Scaling"));
        if (stray)
            SetLayerType(0, nullptr);
    }
}

YFCurveNode* YFCurveNode::RetrieveLayer(YFCurveNode* node, YMoxFieldFile& file, bool defaultOnly)
{
    return RetrieveLayerAt(node, file, defaultOnly, 0);
}

YFCurveNode* YFCurveNode::RetrieveLayerAt(YFCurveNode* node, YMoxFieldFile& file, bool defaultOnly, int depth)
{
    if (!node || depth > kMaxStoreDepth)
        return nullptr;
    if (!file.FieldReadBegin(kLayerChannel))
        return nullptr;
    if (!file.FieldReadIsBlock()) {
        file.FieldReadEnd();
        return nullptr;
    }
    // Held until linked below the node; the room for the link is made first,
    // so that SetLayer asks for no memory once it has taken the layer.
    YFCurveNodePtr made(CreateLayerCopy(node));
    if (!node->Whole())
        node->MakeRare();
    YFCurveNode* layer = made.release();
    // A layer read into a tree that has one replaces it.
    node->SetLayer(layer, true);
    layer->SetLayerTop(node->GetLayerTop());
    layer->RetrieveFieldsAt(file, defaultOnly, true, false, depth);
    file.FieldReadEnd();
    return layer;
}
