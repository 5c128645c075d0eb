// Curve-node layers: the layer type and its shape, the chain of layers below
// a node, their creation, lookup, detaching and copying, and the settings a
// node shares with its chain.
#include "animation/YFCurveNode.h"

#include "object/YDataType.h"

void YFCurveNode::SetLayerType(int type, YFCurveNode* newChannelLayerTop)
{
    if (type == GetLayerType())
        return;
    // The count of values an evaluation writes may change.
    yedit::Advance();
    if (GetChildCount() == 3 && type == eLayerQuaternion) {
        // The channel is whole, and room is made for it, before it is added.
        YFCurveNodePtr w(Create("W", YDataType::Find("Number"), 0, mLayerId));
        w->SetFCurve(YFCurve::Create(), false);
        if (newChannelLayerTop)
            w->SetLayerTop(newChannelLayerTop);
        mChildren.reserve(mChildren.size() + 1);
        AddChild(w.release());
    } else if (GetChildCount() == 4 && type == eLayerRotation && mLayerType == eLayerQuaternion) {
        DeleteChild(3);
    }
    StoreLayerType(type);
}

void YFCurveNode::StoreLayerType(int type)
{
    if (type != kWideLayerType && type >= INT8_MIN && type <= INT8_MAX) {
        mLayerType = static_cast<int8_t>(type);
        return;
    }
    MakeRare().wideLayerType = type;
    mLayerType = kWideLayerType;
}

double YFCurveNode::GetNeutralValue(int channel) const
{
    switch (mLayerType) {
    case eLayerScaling:
        return 1.0;
    case eLayerQuaternion:
        return channel == 3 ? 1.0 : 0.0;
    default:
        return 0.0;
    }
}

// The rare block that holds the link is made (the only memory asked for)
// before node is taken: running out leaves the chain as it was and node
// the caller's, who holds a fresh layer until this returns.
void YFCurveNode::SetLayer(YFCurveNode* node, bool destroyOld)
{
    if (node == Layer())
        return;
    YFCurveNode* old = ReleaseLayer(); // the caller's unless destroyed here
    ResetLayer(node);
    if (destroyOld)
        Destroy(old);
    if (YFCurveNode* top = GetLayerTop())
        top->NotifyChange(eChangeLayers);
}

YFCurveNode* YFCurveNode::FindLayer(int id)
{
    for (YFCurveNode* node = this; node; node = node->Layer()) {
        if (node->mLayerId == id)
            return node;
        if (node->mLayerId > id)
            return nullptr;
    }
    return nullptr;
}

YFCurveNode* YFCurveNode::FindLayerAbove(int id)
{
    if (id == 0)
        return nullptr;
    YFCurveNode* node = this;
    while (node->Layer() && node->Layer()->mLayerId < id)
        node = node->Layer();
    return node;
}

YFCurveNode* YFCurveNode::GetLayerById(int id, bool create)
{
    YFCurveNode* layer = FindLayer(GetEffectiveLayerId(id));
    if (!layer && create) {
        AddLayer(id);
        layer = FindLayer(id);
    }
    return layer;
}

YFCurveNode* YFCurveNode::FindEffectiveLayer(int id, int* effectiveId)
{
    const int effective = GetEffectiveLayerId(id);
    if (effectiveId)
        *effectiveId = effective;
    return FindLayer(effective);
}

YFCurveNode* YFCurveNode::CreateLayerBelow(int id, bool destroyOld)
{
    if (!AreLayersEnabled())
        return nullptr;
    YFCurveNodePtr layer(CloneEx(false, false, true, id));
    SetNeutralValuesOn(*layer);
    if (!Whole())
        MakeRare(); // room for the link: SetLayer then asks for no memory
    YFCurveNode* made = layer.release();
    SetLayer(made, destroyOld);
    return made;
}

YFCurveNode* YFCurveNode::InsertLayerBelow(int id)
{
    if (!AreLayersEnabled())
        return nullptr;
    YFCurveNodePtr layer(CloneEx(false, false, true, id));
    SetNeutralValuesOn(*layer);
    // Every block the relinking needs is had before the chain changes, so
    // that running out of memory leaves it as it was.
    if (Layer())
        layer->MakeRare();
    else if (!Whole())
        MakeRare();
    layer->ResetLayer(ReleaseLayer());
    YFCurveNode* made = layer.release();
    SetLayer(made, false);
    return made;
}

void YFCurveNode::SetNeutralValuesOn(YFCurveNode& layer) const
{
    if (mFCurve && layer.mFCurve) {
        layer.mFCurve->SetValue(static_cast<float>(GetNeutralValue(0)));
        layer.mFCurve->SetColor(mFCurve->GetColor());
    }
    const int children = GetChildCount();
    for (int i = 0; i < children; ++i) {
        YFCurve* own = mChildren[i] ? mChildren[i]->mFCurve.get() : nullptr;
        YFCurveNode* copy = layer.GetChild(i);
        if (own && copy && copy->mFCurve) {
            copy->mFCurve->SetValue(static_cast<float>(GetNeutralValue(i)));
            copy->mFCurve->SetColor(own->GetColor());
        }
    }
}

void YFCurveNode::AddLayer(int id)
{
    if (!AreLayersEnabled() || id == mLayerId)
        return;
    if (!Layer()) {
        if (id == 0)
            return;
        CreateLayerBelow(id, true);
    } else {
        YFCurveNode* above = this;
        if (mLayerId < id)
            while (above->Layer() && above->Layer()->mLayerId < id)
                above = above->Layer();
        if (above->Layer() && above->Layer()->mLayerId <= id)
            return;
        if (!above->Layer())
            above->CreateLayerBelow(id, true);
        else
            above->InsertLayerBelow(id);
    }
    if (YFCurveNode* top = GetLayerTop())
        top->NotifyChange(eChangeLayers);
}

YFCurveNode* YFCurveNode::DetachLayer(int id, bool destroy)
{
    YFCurveNode* above = FindLayerAbove(id);
    if (!above || !above->Layer() || above->Layer()->mLayerId != id)
        return nullptr;
    YFCurveNode* layer = above->Layer();
    // Set while the chain is still whole: it may ask for memory.
    layer->SetLayerTop(this);
    above->ReleaseLayer(); // `layer`, answered or destroyed below
    above->ResetLayer(layer->ReleaseLayer());
    // The chain evaluates without the layer: matrices cached from it look again.
    yedit::Advance();
    if (destroy) {
        Destroy(layer);
        return nullptr;
    }
    return layer;
}

YFCurveNode* YFCurveNode::GetLayerFrom(int id, YFCurveNode* source)
{
    YFCurveNode* layer = FindLayer(id);
    if (!layer) {
        AddLayer(id);
        layer = FindLayer(id);
    }
    if (layer && source)
        layer->CopyNodeFrom(source, false);
    return layer;
}

void YFCurveNode::CopyNodeFrom(YFCurveNode* source, bool moveCurves)
{
    if (!source || source == this)
        return;
    TakeCandidateStateFrom(*source);
    if (YFCurve* curve = source->mFCurve.get()) {
        if (moveCurves) {
            YFCurve* taken = source->SetFCurve(nullptr, false); // the curve, now ours
            SetFCurve(taken, true);
        } else if (mFCurve) {
            mFCurve->CopyFrom(*curve, true);
        } else {
            SetFCurve(curve->Clone(YTime(YTime::kMinusInfinite), YTime(YTime::kInfinite)), false);
        }
    }
    SetLayerType(source->GetLayerType(), nullptr);
    const int count = GetChildCount();
    for (int i = 0; i < count; ++i) {
        YFCurveNode* mine = GetChild(i);
        YFCurveNode* theirs = source->GetChild(i);
        if (mine && theirs)
            mine->CopyFrom(theirs, moveCurves);
    }
}

void YFCurveNode::CopyFrom(YFCurveNode* source, bool moveCurves)
{
    CopyNodeFrom(source, moveCurves);
    CopyLayersFrom(source, moveCurves);
}

void YFCurveNode::CopyLayersFrom(YFCurveNode* source, bool moveCurves)
{
    if (!source || source == this)
        return;
    YFCurveNode* s = source->Layer();
    if (!s) {
        if (Layer())
            SetLayer(nullptr, true);
        return;
    }
    YFCurveNode* l = Layer(); // always this node's layer below
    while (!(l && l->mLayerId == s->mLayerId)) {
        if (!AreLayersEnabled())
            return;
        if (!l) {
            l = CreateLayerBelow(s->mLayerId, true);
            if (YFCurveNode* top = GetLayerTop())
                top->NotifyChange(eChangeLayers);
        } else if (s->mLayerId < l->mLayerId) {
            l = InsertLayerBelow(s->mLayerId);
            if (YFCurveNode* top = GetLayerTop())
                top->NotifyChange(eChangeLayers);
        } else {
            YFCurveNode* next = l->ReleaseLayer();
            SetLayer(next, true);
            l = next;
        }
        if (!l && !AreLayersEnabled())
            return;
    }
    l->CopyFrom(s, moveCurves);
}

YFCurveNode* YFCurveNode::CopyTree(YTime start, YTime stop)
{
    // Held until it is whole: a copy that runs out of memory is freed.
    YFCurveNodePtr copy(new YFCurveNode(GetName(), nullptr, GetDataType(), GetLayerType(), mLayerId));
    copy->mRecord->mTypeName = mRecord->mTypeName;
    copy->TakeCandidateStateFrom(*this);
    if (mFCurve)
        copy->SetFCurve(mFCurve->Clone(start, stop), false);
    copy->mChildren.reserve(mChildren.size());
    for (YFCurveNode* child : mChildren) {
        if (child) {
            YFCurveNodePtr made(child->CopyTreeWithLayers(start, stop));
            copy->AddChild(made.release()); // room reserved: adding does not throw
        }
    }
    return copy.release();
}

YFCurveNode* YFCurveNode::CopyTreeWithLayers(YTime start, YTime stop)
{
    YFCurveNodePtr copy(CopyTree(start, stop));
    if (Layer()) {
        if (YFCurveNode* first = copy->CreateLayerBelow(Layer()->mLayerId, true))
            first->mFlags = Layer()->mFlags;
        copy->CopyLayersFrom(this, false);
    }
    return copy.release();
}

void YFCurveNode::SetRotationOrder(int order)
{
    yedit::Advance();
    // Every node of the chain gets the order, or (out of memory) none.
    if (order != 0)
        for (YFCurveNode* node = this; node; node = node->Layer())
            node->MakeHead();
    for (YFCurveNode* node = this; node; node = node->Layer())
        if (node->mRare)
            node->mRare->rotationOrder = order;
}

void YFCurveNode::SetQuaternionInterpolation(bool value)
{
    yedit::Advance();
    // Every node of the chain gets the setting, or (out of memory) none.
    if (value)
        for (YFCurveNode* node = this; node; node = node->Layer())
            node->MakeHead();
    for (YFCurveNode* node = this; node; node = node->Layer()) {
        if (node->mRare)
            node->mRare->quaternionInterpolation = value;
        if (YFCurveNode* top = node->GetLayerTop()) {
            top->ResetCandidates(0, true);
            top->NotifyChange(eChangeLayers);
        }
    }
}
