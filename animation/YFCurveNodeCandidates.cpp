// Candidate values: values a channel shows at one time without being keyed,
// held per layer in the curves' one-entry caches (specific candidates) or on
// the base node for the whole layer stack (total candidates), resolved into
// one layer by inverting the layer combination, keyed, reset, and saved and
// restored as snapshots.
#include <algorithm>
#include <cmath>
#include <string>

#include "animation/YFCurveNode.h"
#include "animation/YFCurveNodeValues.h"
#include "kernel/YMatrix.h"
#include "kernel/YRotation.h"

namespace {

using Quat = YMathQuaternion;

// Stored product x*y of the 3x3 parts (x applied first, then y).
YMathMatrix Then(const YMathMatrix& x, const YMathMatrix& y)
{
    // MatrixMult33 takes the transform applied last as its first operand, so y goes in ahead of x.
    // Swapping them would reverse the layer order that LayerValueOfRotations relies on.
    YMathMatrix out;
    MatrixMult33(out, y, x);
    return out;
}

// For a pure rotation the transpose is the inverse, which is how LayerValueOfRotations takes the
// other layers back out of a wanted matrix.
YMathMatrix Transposed(const YMathMatrix& m)
{
    YMathMatrix out;
    MatrixTranspose33(out, m);
    return out;
}

// This is the inverse of q only while q has unit length.
Quat Conjugate(const Quat& q)
{
    return Quat(-q.x, -q.y, -q.z, q.w);
}

Quat Product(const Quat& p, const Quat& q)
{
    Quat out;
    QuaternionMultiply(out, p, q);
    return out;
}

// The quaternion of three Euler angles applied X, then Y, then Z.
Quat QuaternionOfAngles(const double* angles)
{
    // The order is fixed here; a node's own rotation order is not consulted for quaternion
    // channels.
    YMathMatrix m;
    MatrixSetRotation(m, angles[0], angles[1], angles[2]);
    Quat q;
    QuaternionFromMatrix(q, m);
    return q;
}

// The three Euler angles at `angles` replaced by the four components of
// their quaternion (the array must have room for the fourth).
void AnglesToComponents(double* angles)
{
    // All three angles are read into q before the first of them is overwritten, so the conversion
    // can work in place.
    const Quat q = QuaternionOfAngles(angles);
    angles[0] = q.x;
    angles[1] = q.y;
    angles[2] = q.z;
    angles[3] = q.w;
}

} // namespace

// Leaves the node with no candidate of its own. StoreHeld allocates nothing for a node without a
// record but clears a record that exists, so this suits a fresh node and a used one alike. The
// curve's cache is not touched.
void YFCurveNode::InitCandidateState()
{
    mSpecificCandidateMethod = eCandidateNone;
    mTotalCandidateMethod = eCandidateNone;
    static constexpr double kZeros[kHeldTotalValues] = {0, 0, 0, 0};
    StoreHeld(kZeros, kHeldTotalValues, YTime(YTime::kInfinite));
}

// Returns the full record, growing a lone head into one if need be. Growing replaces the block
// mRare owns, so a reference taken earlier from MakeHead must not be used after this call.
YFCurveNode::Rare& YFCurveNode::MakeRare()
{
    if (Rare* rare = Whole())
        return *rare;
    // A head made alone hands what it holds to the whole block.
    auto* rare = new Rare;
    if (mRare) {
        // The copy must come before the reset below, which gives up the old head. It also
        // overwrites the whole flag with the head's, so the flag is set again afterwards.
        static_cast<RareHead&>(*rare) = *mRare;
        rare->whole = true;
    }
    mRare.reset(rare);
    return *rare;
}

// Returns whichever block exists, a lone head or a full record, and makes only a head when there
// is none.
YFCurveNode::RareHead& YFCurveNode::MakeHead()
{
    if (!mRare)
        mRare.reset(new RareHead);
    return *mRare;
}

// Never null: a node without a full record answers with shared static zeros, so callers can copy
// kHeldTotalValues numbers without a test.
const double* YFCurveNode::HeldValues() const
{
    static constexpr double kZeros[kHeldTotalValues] = {0, 0, 0, 0};
    return Whole() ? Whole()->heldTotal : kZeros;
}

// Callers pass kHeldTotalValues numbers; a smaller n would leave the tail of an existing record as
// it was. Zeros at a finite time do create the record, because a held total of 0, 0, 0 at one
// second is a real candidate and not the empty state.
void YFCurveNode::StoreHeld(const double* values, int n, YTime time)
{
    // Zeros for no time are what a node without the record holds.
    if (!Whole() && time == YTime(YTime::kInfinite) && std::all_of(values, values + n, [](double v) { return v == 0.0; }))
        return;
    Rare& rare = MakeRare();
    std::copy(values, values + n, rare.heldTotal);
    rare.heldTime = time;
}

// Copies the two methods and the held total only. Curve caches, children and layers are left
// alone.
void YFCurveNode::TakeCandidateStateFrom(const YFCurveNode& other)
{
    mSpecificCandidateMethod = other.mSpecificCandidateMethod;
    mTotalCandidateMethod = other.mTotalCandidateMethod;
    StoreHeld(other.HeldValues(), kHeldTotalValues, other.HeldTime());
}

// ---------------------------------------------------------------------------
// Reading

int YFCurveNode::ChainValueCount() const
{
    // Room for any layer's values and for a quaternion's four.
    int count = 0;
    // Layers need not have equal value counts, so the widest one decides. A chain whose layers
    // report 3 and 1 values gives 3 + 4 = 7.
    for (const YFCurveNode* node = this; node; node = node->Layer())
        count = std::max(count, node->GetValueCount());
    return count + 4;
}

void YFCurveNode::GetTotalCandidateState(double values[4], YTime& time) const
{
    std::copy(HeldValues(), HeldValues() + kHeldTotalValues, values);
    time = HeldTime();
}

// Returns the pointer past the last value written, or the pointer it was given when there is no
// total. A quaternion channel writes Euler angles here, which callers turn into components with
// AnglesToComponents.
double* YFCurveNode::GetTotalCandidate(double* values) const
{
    if (!HasTotalCandidate())
        return values;
    return WriteHeldTotal(values);
}

// Reads the caches depth first: the node's own curve, then each child's subtree in order. Absent
// children take no slot, so later values move up. One time comes out for the whole subtree, that
// of the last curve visited, and it stays untouched if there is no curve.
double* YFCurveNode::GetSpecificCandidates(double* values, YTime& time) const
{
    if (mFCurve) {
        *values++ = mFCurve->GetCacheValue();
        time = mFCurve->GetCacheTime();
    }
    for (const YFCurveNode* child : mChildren)
        if (child)
            values = child->GetSpecificCandidates(values, time);
    return values;
}

double* YFCurveNode::ComputeNeutral(double* values) const
{
    const int n = (mFCurve ? 1 : 0) + (mLayerType == eLayerQuaternion ? 4 : GetChildCount());
    // An own curve takes slot 0 and shifts the channels by one. With three channels and an own
    // curve, slots 0, 1, 2, 3 ask for the neutral values of channels 0, 0, 1, 2.
    for (int i = 0; i < n; ++i)
        *values++ = GetNeutralValue(mFCurve ? (i == 0 ? 0 : i - 1) : i);
    return values;
}

// Reads the candidate of one layer. On success it returns the start of the values, not their end
// as GetSpecificCandidates does. A null return means the layer does not exist, though neutral
// values have been written. It is not a pure read: a total still held on the base may be resolved
// into the curves' caches on the way.
double* YFCurveNode::GetCandidate(double* values, YTime& time, int layerId)
{
    const int id = GetEffectiveLayerId(layerId);
    for (YFCurveNode* node = this; node; node = node->Layer()) {
        if (node->mSpecificCandidateMethod == eCandidateHeld) {
            if (id == node->mLayerId) {
                // Resolving fills the caches of this node, and the matching id test below then
                // reads them.
                node->ResolveTotalCandidate(id);
            } else if (!node->Layer()) {
                // The chain ends at a node holding a total and the wanted layer has not been met,
                // so that layer does not exist. Its share is computed into the caller's array
                // without creating it.
                yfcurvenode::ValueBuffer wanted(node->ChainValueCount());
                double held[4];
                node->GetTotalCandidateState(held, time);
                node->GetTotalCandidate(wanted.Data());
                if (node->mLayerType == eLayerQuaternion)
                    AnglesToComponents(wanted.Data() + (node->mFCurve ? 1 : 0));
                ComputeLayerValue(values, wanted.Data(), time, id);
                return values;
            }
        }
        if (id == node->mLayerId) {
            node->GetSpecificCandidates(values, time);
            return values;
        }
        // Ids rise along the chain, so a next layer with a greater id proves the wanted one is
        // absent.
        if (!node->Layer() || node->Layer()->mLayerId > id) {
            ComputeNeutral(values);
            return nullptr;
        }
    }
    return nullptr;
}

// ---------------------------------------------------------------------------
// Setting

YFCurveNode* YFCurveNode::LayerForId(int id, bool notify)
{
    if (Layer() && Layer()->mLayerId <= id)
        return Layer();
    YFCurveNode* layer = Layer() ? InsertLayerBelow(id) : CreateLayerBelow(id, true);
    YFCurveNode* top = GetLayerTop();
    if (layer && notify && top)
        top->NotifyChange(eChangeLayers);
    return layer;
}

// Writes one candidate value per curve, own curve first, and returns the pointer past the values
// used. The time must already be warped for this node. Both methods drop to none, so a caller that
// still needs the held total marked, as ResolveTotalCandidate does, must set them again
// afterwards.
const double* YFCurveNode::SetSpecificOnNode(YTime time, const double* values)
{
    mSpecificCandidateMethod = eCandidateNone;
    mTotalCandidateMethod = eCandidateNone;
    if (mFCurve) {
        const float value = static_cast<float>(*values++);
        mFCurve->SetCache(time, value);
        // A curve without keys also takes the candidate as its no-key value. ResetNodeCandidates
        // does not undo this; only restoring a snapshot brings the old value back.
        if (mFCurve->KeyGetCount() == 0)
            mFCurve->SetValue(value);
    }
    // Going through SetSpecificCandidate lets each child apply its own time warp before its cache
    // is set.
    for (YFCurveNode* child : mChildren)
        if (child)
            values = child->SetSpecificCandidate(time, values, child->mLayerId);
    return values;
}

// Puts candidates on one layer, creating it if needed. Nodes passed on the way lose their
// candidate methods, so a total held on the base no longer answers in place of the new values. If
// the layer cannot be made, the values pointer comes back unmoved.
const double* YFCurveNode::SetSpecificCandidate(YTime time, const double* values, int layerId)
{
    const int id = GetEffectiveLayerId(layerId);
    time = WarpTime(time, true);
    YFCurveNode* node = this;
    while (node && node->mLayerId != id) {
        node->mSpecificCandidateMethod = eCandidateNone;
        node->mTotalCandidateMethod = eCandidateNone;
        node = node->LayerForId(id, true);
    }
    return node ? node->SetSpecificOnNode(time, values) : values;
}

const double* YFCurveNode::SetTotalCandidate(YTime time, const double* values, int layerId)
{
    // Totals live on the base node only. On another layer nothing is consumed, and the caller sees
    // the same pointer again.
    if (mLayerId != 0)
        return values;
    const int id = GetEffectiveLayerId(layerId);
    time = WarpTime(time, true);
    return SetTotalOnNode(time, values, id);
}

// Stores the wanted result of the whole layer stack in two steps: first the no-key values of layer
// id for channels without keys, then the total itself, here or in the children. The time must
// already be warped for this node. A quaternion node consumes three angles although it has four
// channels.
const double* YFCurveNode::SetTotalOnNode(YTime time, const double* values, int id)
{
    const int count = GetChildCount();
    const bool quaternion = mLayerType == eLayerQuaternion;
    const int own = mFCurve ? 1 : 0;

    // Channels without keys reach the total through the layer's no-key value.
    if (!quaternion) {
        // A node with a parent leaves its keyless curve to the parent, which covers it through
        // childBits. Handling it in both places would set it twice, the second time for layer 0.
        const bool ownBit = !mParent && mFCurve && KeyGetCount(true) == 0;
        bool anyChild = false;
        std::vector<bool> childBits(static_cast<size_t>(count), false);
        for (int i = 0; i < count; ++i)
            if (mChildren[i] && KeyGetCountOfChild(i) == 0)
                childBits[i] = anyChild = true;
        if (ownBit || anyChild) {
            // The first step indexes values from the start, so it has to finish before the pointer
            // is advanced below.
            yfcurvenode::ValueBuffer layerValues(own + count + 4);
            YFCurveNode* layer = GetLayerById(id, true);
            // The layer gets what the other layers leave over: for an additive channel with a
            // wanted 10 and 4 from the others, its no-key value becomes 6. A false result means a
            // zero factor elsewhere puts the wanted value out of reach, and the no-key values then
            // stay as they are.
            if (layer && ComputeLayerValue(layerValues.Data(), values, time, id)) {
                const double* v = layerValues.Data();
                if (ownBit && layer->mFCurve) {
                    layer->mFCurve->SetValue(static_cast<float>(v[0]));
                    layer->mFCurve->ClearCache();
                }
                for (int i = 0; i < count; ++i) {
                    YFCurveNode* channel = layer->GetChild(i);
                    if (childBits[i] && channel && channel->mFCurve) {
                        channel->mFCurve->SetValue(static_cast<float>(v[own + i]));
                        channel->mFCurve->ClearCache();
                    }
                }
            }
        }
    }

    // The node holds the total when it fits in the held values, its curve's
    // value first and then one a channel, so that evaluation answers exactly
    // the values given (see CanHoldTotal); otherwise its children hold their
    // own totals, which evaluation then reaches.
    double held[kHeldTotalValues] = {0, 0, 0, 0};
    if (mFCurve)
        held[0] = *values++;
    const bool holds = CanHoldTotal();
    if (quaternion) {
        // Three Euler angles in; each of the four channels holds its
        // component of their quaternion.
        for (int i = 0; i < 3 && own + i < kHeldTotalValues; ++i)
            held[own + i] = values[i];
        const Quat q = QuaternionOfAngles(values);
        // Each channel is a node with a single curve, so it is handed the address of its own
        // component and takes one value from there.
        const double components[4] = {q.x, q.y, q.z, q.w};
        for (int i = 0; i < count && i < 4; ++i)
            if (YFCurveNode* child = mChildren[i])
                child->SetTotalOnNode(child->WarpTime(time, true), &components[i], 0);
        values += 3;
    } else {
        // A child with a time warp of its own is evaluated at its own warped
        // time, so it holds its total there.
        for (int i = 0; i < count; ++i) {
            YFCurveNode* child = mChildren[i];
            if (!child)
                continue;
            // Values past the held array are not kept here, but each child still receives its own
            // below.
            if (own + i < kHeldTotalValues)
                held[own + i] = *values;
            values = child->SetTotalOnNode(child->WarpTime(time, true), values, 0);
        }
    }
    if (holds) {
        StoreHeld(held, kHeldTotalValues, time);
        mSpecificCandidateMethod = eCandidateHeld;
        mTotalCandidateMethod = eCandidateHeld;
    } else {
        // A total held before would answer instead of the new one.
        mSpecificCandidateMethod = eCandidateNone;
        mTotalCandidateMethod = eCandidateNone;
    }
    return values;
}

// Turns a held total into specific candidates of one layer. It acts only on the base node and only
// while both methods say held; afterwards the specific method says resolved, so a second call does
// nothing until a new total is set. The total stays held, and only its share for the layer goes
// into the curves' caches.
void YFCurveNode::ResolveTotalCandidate(int layerId)
{
    if (mLayerId != 0 || mTotalCandidateMethod != eCandidateHeld || mSpecificCandidateMethod != eCandidateHeld)
        return;
    const int id = GetEffectiveLayerId(layerId);
    const YTime time = HeldTime();
    yfcurvenode::ValueBuffer wanted(ChainValueCount());
    yfcurvenode::ValueBuffer layer(ChainValueCount());
    GetTotalCandidate(wanted.Data());
    // A quaternion channel holds Euler angles; its layers take components.
    if (mLayerType == eLayerQuaternion)
        AnglesToComponents(wanted.Data() + (mFCurve ? 1 : 0));
    int hint = 0;
    // The result is not checked. Where a scaling factor of zero blocks the wanted value, the
    // layer's present value or 1 is used.
    ComputeLayerValue(layer.Data(), wanted.Data(), time, id, &hint);
    // The held time is already warped.
    YFCurveNode* node = this;
    const double* values = layer.Data();
    while (node && node->mLayerId != id)
        node = node->LayerForId(id, true);
    // SetSpecificOnNode is called directly because SetSpecificCandidate would warp the time a
    // second time.
    if (node)
        node->SetSpecificOnNode(time, values);
    // When the target is the base itself, SetSpecificOnNode has just cleared both methods, so they
    // can only be set after it.
    mSpecificCandidateMethod = eCandidateResolved;
    mTotalCandidateMethod = eCandidateHeld;
}

// ---------------------------------------------------------------------------
// Inverse layer combination

bool YFCurveNode::ComputeLayerValue(double* out, const double* wanted, YTime time, int layerId, int* hint)
{
    const int id = GetEffectiveLayerId(layerId);
    const int own = mFCurve ? 1 : 0;
    int n = own + GetChildCount();
    if (mLayerType == eLayerRotation)
        n = own + 3;
    yfcurvenode::ValueBuffer scratch(ChainValueCount());
    switch (mLayerType) {
    case eLayerAdditive0:
    case eLayerAdditive:
    case eLayerScaling:
        return LayerValueOfSums(out, wanted, time, id, n, scratch.Data(), hint);
    case eLayerRotation:
        LayerValueOfRotations(out, wanted, time, id, scratch.Data(), hint);
        return true;
    case eLayerQuaternion:
        LayerValueOfQuaternions(out, wanted, time, id, scratch.Data(), hint);
        return true;
    default:
        std::copy(wanted, wanted + n, out);
        return true;
    }
}

// Adds or multiplies up the other layers, then subtracts or divides. For scaling, a wanted 6 with
// other factors 2 and 1.5 gives 6 / 3 = 2. For an additive type, a wanted 10 with others summing
// to 4 gives 6.
bool YFCurveNode::LayerValueOfSums(double* out, const double* wanted, YTime time, int id, int n, double* v,
                                   int* hint)
{
    const bool scaling = mLayerType == eLayerScaling;
    std::vector<double> combined(static_cast<size_t>(n), scaling ? 1.0 : 0.0);
    for (YFCurveNode* node = this; node; node = node->Layer()) {
        if (node->mLayerId == id)
            continue;
        const int written = static_cast<int>(node->EvaluateLayer(v, time, node->mLayerId, hint) - v);
        // A layer with fewer values than n leaves the remaining slots unchanged.
        for (int j = 0; j < n && j < written; ++j)
            combined[j] = scaling ? combined[j] * v[j] : combined[j] + v[j];
    }
    bool reached = true;
    // The layer's present values, kept where no factor reaches the wanted one.
    YFCurveNode* target = FindLayer(id);
    int present = 0;
    if (scaling && target)
        present = static_cast<int>(target->EvaluateLayer(v, time, id, hint) - v);
    for (int j = 0; j < n; ++j) {
        if (!scaling) {
            out[j] = wanted[j] - combined[j];
        } else if (combined[j] != 0.0) {
            out[j] = wanted[j] / combined[j];
        } else {
            // The other layers multiply to zero, so the result is zero whatever this layer holds.
            // Its present value is kept, or 1 if the layer or the value is absent.
            out[j] = j < present ? v[j] : 1.0;
            reached = false;
        }
    }
    return reached;
}

// Solves below x layer x above = wanted for the layer by multiplying with the transposes on their
// own sides. Rotations do not commute, so the sides and the order of the products matter. For
// turns about one axis it reduces to subtraction: a wanted 90 with 30 on another layer leaves 60.
void YFCurveNode::LayerValueOfRotations(double* out, const double* wanted, YTime time, int id, double* v, int* hint)
{
    const int own = mFCurve ? 1 : 0;
    // This node's rotation order converts the angles of all the layers and of the result.
    const YRotationOrder order(GetRotationOrder());
    YMathMatrix above, below; // the layers above the target and below it
    for (YFCurveNode* node = this; node; node = node->Layer()) {
        if (node->mLayerId == id)
            continue;
        const int written = static_cast<int>(node->EvaluateLayer(v, time, node->mLayerId, hint) - v);
        // A layer without a full set of three angles contributes no rotation.
        if (written < own + 3)
            continue;
        YMathMatrix m;
        order.EulerToMatrix(m, YMathVector3(v[own], v[own + 1], v[own + 2]));
        if (node->mLayerId < id)
            above = Then(m, above); // M_{b-1} x ... x M_0
        else
            below = Then(m, below); // M_k x ... x M_{b+1}
    }
    YMathMatrix w;
    order.EulerToMatrix(w, YMathVector3(wanted[own], wanted[own + 1], wanted[own + 2]));
    const YMathMatrix layer = Then(Then(Transposed(below), w), Transposed(above));
    YMathVector3 angles;
    order.MatrixToEuler(angles, layer);
    // The own curve's value is not combined across layers; it passes through unchanged.
    if (own)
        out[0] = wanted[0];
    out[own] = angles.x;
    out[own + 1] = angles.y;
    out[own + 2] = angles.z;
}

void YFCurveNode::LayerValueOfQuaternions(double* out, const double* wanted, YTime time, int id, double* v,
                                          int* hint)
{
    const int own = mFCurve ? 1 : 0;
    // These must already be quaternion components; Euler angles would be read as if they were x,
    // y, z and w.
    Quat target(wanted[own], wanted[own + 1], wanted[own + 2], wanted[own + 3]);
    double current[4] = {0, 0, 0, 1};
    for (int i = 0; i < 4 && i < GetChildCount(); ++i)
        if (mChildren[i] && mChildren[i]->mFCurve)
            current[i] = mChildren[i]->mFCurve->Evaluate(time);
    // A quaternion and its negative are the same rotation, so the sign nearer to the present
    // channel values is taken to keep the curves from jumping. With present values 0, 0, 0, 1 and
    // a wanted 0, 0, 0, -1 the dot product is -1, and the target becomes 0, 0, 0, 1.
    if (target.x * current[0] + target.y * current[1] + target.z * current[2] + target.w * current[3] < 0)
        target = Quat(-target.x, -target.y, -target.z, -target.w);
    Quat before(0, 0, 0, 1), after(0, 0, 0, 1);
    for (YFCurveNode* node = this; node; node = node->Layer()) {
        if (node->mLayerId == id)
            continue;
        const int written = static_cast<int>(node->EvaluateLayer(v, time, node->mLayerId, hint) - v);
        if (written < own + 4)
            continue;
        const Quat q(v[own], v[own + 1], v[own + 2], v[own + 3]);
        if (node->mLayerId < id)
            before = Product(before, q);
        else
            after = Product(after, q);
    }
    // The stack is before * layer * after, so each conjugate must stay on its own side to cancel
    // the other layers.
    const Quat layer = Product(Product(Conjugate(before), target), Conjugate(after));
    if (own)
        out[0] = wanted[0];
    out[own] = layer.x;
    out[own + 1] = layer.y;
    out[own + 2] = layer.z;
    out[own + 3] = layer.w;
}

// ---------------------------------------------------------------------------
// Keying

void YFCurveNode::KeyCandidatesOnNode(int* hint, const uint8_t* mask, uint32_t interpolation, uint32_t tangentMode,
                                      bool linearBreak, bool fullSet, YTime time, double tolerance)
{
    // The own curve and the first child share mask entry 0. A null mask keys everything.
    if (mFCurve && (!mask || mask[0] != 0)) {
        // Refused when the curve holds no candidate: it then keys nothing.
        const int refused = mFCurve->KeySetAtTime(hint, interpolation, tangentMode, linearBreak, fullSet, time,
                                                  tolerance);
        static_cast<void>(refused);
    }
    // The mask is passed on from entry i, so the child finds the entry that admitted it as its own
    // entry 0.
    for (int i = 0; i < GetChildCount(); ++i)
        if (mChildren[i] && (!mask || mask[i] != 0))
            mChildren[i]->KeyCandidatesOnNode(hint, mask ? mask + i : nullptr, interpolation, tangentMode,
                                              linearBreak, fullSet, time, tolerance);
}

// Keys whatever the caches of an existing layer hold. It creates no layer: if id is absent, the
// loop ends once the ids pass it and nothing is keyed.
void YFCurveNode::KeyCandidates(int* hint, int layerId, const uint8_t* mask, uint32_t interpolation,
                                uint32_t tangentMode, bool linearBreak, bool fullSet, YTime time, double tolerance)
{
    const int id = GetEffectiveLayerId(layerId);
    for (YFCurveNode* node = this; node && node->mLayerId <= id; node = node->Layer()) {
        if (node->mLayerId == id) {
            node->KeyCandidatesOnNode(hint, mask, interpolation, tangentMode, linearBreak, fullSet, time, tolerance);
            return;
        }
    }
}

// The layer a candidate is keyed on, with what decides how its angles are
// kept near those the layer has.
struct YFCurveNode::CandidateLayer {
    // Null when the layer did not exist before keying began, even if keying then creates it.
    YFCurveNode* layer;
    bool rotation;
    // The candidate was resolved (or held) for this layer already.
    bool resolved;
    // The rotation order unrolls angles, about these axes.
    bool unroll;
    // Filled only when the rotation order was looked up, so read it only after testing unroll.
    int axes[3];
};

// Gathers the values for the whole stack and the warped time to key them at. An infinite time
// means the time the candidate was held at. Without a held total the node's evaluated values at
// the given time are used, and with neither there is nothing to key: the candidates are reset and
// false returned.
bool YFCurveNode::WantedCandidate(double* w, YTime time, YTime& keyTime)
{
    const bool held = HasTotalCandidate();
    if (held) {
        if (mSpecificCandidateMethod == eCandidateNone) {
            YTime cached;
            GetSpecificCandidates(w, cached);
        } else {
            GetTotalCandidate(w);
        }
        // The held time is warped already, while a time from the caller still has to go through
        // the top node's warp.
        if (time == YTime(YTime::kInfinite))
            keyTime = HeldTime();
        else if (YFCurveNode* top = GetLayerTop())
            keyTime = top->WarpTime(time, true);
    } else {
        if (time == YTime(YTime::kInfinite)) {
            if (YFCurveNode* top = GetLayerTop())
                top->ResetCandidates(0, true);
            return false;
        }
        // Evaluate receives the caller's time as it stands; only the key time is warped here.
        Evaluate(w, time);
        if (YFCurveNode* top = GetLayerTop())
            keyTime = top->WarpTime(time, true);
    }
    // A quaternion channel is asked for Euler angles and keyed as a
    // quaternion; the curves' cached values are its components already.
    const bool quaternion = mLayerType == eLayerQuaternion;
    // Caches hold components already, and converting them again would treat three of them as
    // angles.
    const bool fromCaches = held && mSpecificCandidateMethod == eCandidateNone;
    if (quaternion && !fromCaches)
        AnglesToComponents(w + (mFCurve ? 1 : 0));
    return true;
}

// Must run before the layer is created and before SetSpecificOnNode, which clears the method that
// resolved is read from.
YFCurveNode::CandidateLayer YFCurveNode::CandidateLayerOf(int id)
{
    CandidateLayer target;
    target.layer = FindLayer(id);
    target.rotation = mLayerType == eLayerRotation;
    target.resolved = mSpecificCandidateMethod == eCandidateHeld || mSpecificCandidateMethod == eCandidateResolved;
    target.unroll = GetRotationOrder() != kYRotationOrderSphericXYZ && CurveNodeOrderAxes(GetRotationOrder(), target.axes);
    return target;
}

// Replaces the three angles in v with equivalents chosen against the layer's present angles at the
// key time. v stays as it was when the order does not unroll or the layer yields fewer than three
// angles.
void YFCurveNode::UnrollOntoPresent(double* v, const double* angles, double* present, YTime keyTime, int id,
                                    const CandidateLayer& target)
{
    const int own = mFCurve ? 1 : 0;
    if (EvaluateLayer(present, keyTime, id) - present >= own + 3 && target.unroll) {
        // The angles may point into v itself, so the result is built apart and then copied.
        double turned[3];
        UnrollEulerKey(turned, angles, present + own, target.axes);
        std::copy(turned, turned + 3, v + own);
    }
}

// Starts from the inverse combination and then corrects it. A resolved rotation keeps the computed
// angles, unrolled. An unresolved rotation, or another type whose specific method is none, takes
// the layer's own cached evaluation instead. If the layer did not exist yet, the computed values
// stand.
void YFCurveNode::KeyedLayerValue(double* v, const double* w, double* present, YTime keyTime, int id, int* hint,
                                  const CandidateLayer& target)
{
    ComputeLayerValue(v, w, keyTime, id, hint);
    if (target.rotation && target.layer) {
        if (target.resolved)
            UnrollOntoPresent(v, v + (mFCurve ? 1 : 0), present, keyTime, id, target);
        else
            EvaluateLayerCached(v, keyTime, id);
    } else if (!target.rotation && mSpecificCandidateMethod == eCandidateNone && target.layer) {
        EvaluateLayerCached(v, keyTime, id);
    }
}

void YFCurveNode::NeutralLayerValue(double* v, double* present, YTime keyTime, int id, const CandidateLayer& target)
{
    ComputeNeutral(v);
    if (target.rotation && target.resolved && target.layer) {
        // Zero rotation is unrolled like any other, so the key may hold angles other than zero
        // that stay near the present ones.
        const double zero[3] = {0, 0, 0};
        UnrollOntoPresent(v, zero, present, keyTime, id, target);
    }
}

// Keys the candidate, or neutral values, on one layer. The values travel through the curves'
// caches: they are computed, set as specific candidates, keyed from there, and then the candidates
// of the whole stack are dropped. The order is fixed, because a curve without a candidate refuses
// to key and the reset empties the caches.
void YFCurveNode::KeyCandidate(int* hint, int layerId, const uint8_t* mask, bool neutral, uint32_t interpolation,
                               uint32_t tangentMode, bool linearBreak, bool fullSet, YTime time, double tolerance)
{
    const int id = GetEffectiveLayerId(layerId);
    const int room = ChainValueCount();
    yfcurvenode::ValueBuffer wanted(room);
    yfcurvenode::ValueBuffer values(room);
    yfcurvenode::ValueBuffer presentValues(room);
    double* v = values.Data();
    // Stays in force if there is no top node to warp the time.
    YTime keyTime = time;
    if (!WantedCandidate(wanted.Data(), time, keyTime))
        return;
    const CandidateLayer target = CandidateLayerOf(id);
    if (!neutral)
        KeyedLayerValue(v, wanted.Data(), presentValues.Data(), keyTime, id, hint, target);
    else
        NeutralLayerValue(v, presentValues.Data(), keyTime, id, target);
    YFCurveNode* node = this;
    while (node && node->mLayerId != id)
        node = node->LayerForId(id, true);
    // All channels receive their value here, masked or not; the mask only selects which of them
    // are keyed below.
    if (node)
        node->SetSpecificOnNode(keyTime, v);
    KeyCandidates(hint, id, mask, interpolation, tangentMode, linearBreak, fullSet, keyTime, tolerance);
    if (YFCurveNode* top = GetLayerTop())
        top->ResetCandidates(0, true);
}

// ---------------------------------------------------------------------------
// Reset

void YFCurveNode::ResetNodeCandidates()
{
    if (mFCurve)
        mFCurve->ClearCache();
    if (Rare* rare = Whole())
        rare->heldTime = YTime(YTime::kInfinite);
    mSpecificCandidateMethod = eCandidateNone;
    mTotalCandidateMethod = eCandidateNone;
    for (YFCurveNode* child : mChildren)
        if (child)
            child->ResetNodeCandidates();
}

// Does nothing if the layer is absent: with layers 0 and 2 and id 1, the walk stops at 0. With
// withLayers, the deeper layers are cleared too.
void YFCurveNode::ResetCandidates(int layerId, bool withLayers)
{
    const int id = GetEffectiveLayerId(layerId);
    YFCurveNode* node = this;
    while (node->mLayerId != id) {
        if (!node->Layer() || node->Layer()->mLayerId > id)
            return;
        node = node->Layer();
    }
    node->ResetNodeCandidates();
    if (withLayers)
        for (YFCurveNode* layer = node->Layer(); layer; layer = layer->Layer())
            layer->ResetNodeCandidates();
}

// ---------------------------------------------------------------------------
// Snapshots

void YFCurveNode::TakeNodeState(YFCurveNodeCandidateState& state)
{
    // Children from an earlier use are freed first, since the slots below are filled with new
    // allocations.
    state.FreeChildren();
    state.mLayerId = mLayerId;
    state.mSpecificCandidateMethod = mSpecificCandidateMethod;
    state.mTotalCandidateMethod = mTotalCandidateMethod;
    std::copy(HeldValues(), HeldValues() + kHeldTotalValues, state.mCandidateTotalValue);
    state.mCandidateTotalTime = HeldTime();
    if (mFCurve) {
        state.mCandidateSpecificValue = mFCurve->GetCacheValue();
        state.mCandidateSpecificTime = mFCurve->GetCacheTime();
        state.mFCurveValue = mFCurve->GetValue();
    }
    // Only the first four children fit in a snapshot. Their own layers are not followed.
    for (int i = 0; i < GetChildCount() && i < 4; ++i) {
        if (!mChildren[i])
            continue;
        state.mSubStates[i] = new YFCurveNodeCandidateState;
        mChildren[i]->TakeNodeState(*state.mSubStates[i]);
    }
}

// Builds a list of states parallel to the layer chain, starting at this node. Each state links to
// the next through mLayerState.
void YFCurveNode::TakeCandidateState(YFCurveNodeCandidateState& state)
{
    YFCurveNodeCandidateState* snapshot = &state;
    for (YFCurveNode* node = this; node; node = node->Layer()) {
        node->TakeNodeState(*snapshot);
        if (node->Layer()) {
            snapshot->mLayerState = new YFCurveNodeCandidateState;
            snapshot = snapshot->mLayerState;
        }
    }
}

void YFCurveNode::RestoreNodeState(const YFCurveNodeCandidateState& state)
{
    mSpecificCandidateMethod = state.mSpecificCandidateMethod;
    mTotalCandidateMethod = state.mTotalCandidateMethod;
    StoreHeld(state.mCandidateTotalValue, kHeldTotalValues, state.mCandidateTotalTime);
    if (mFCurve) {
        mFCurve->SetCache(state.mCandidateSpecificTime, static_cast<float>(state.mCandidateSpecificValue));
        // Brings back the no-key value, which setting a candidate on a curve without keys
        // overwrites.
        mFCurve->SetValue(static_cast<float>(state.mFCurveValue));
    }
    for (int i = 0; i < GetChildCount() && i < 4; ++i)
        if (mChildren[i] && state.mSubStates[i])
            mChildren[i]->RestoreNodeState(*state.mSubStates[i]);
}

// Restores a snapshot along the layer chain. On the base node, layers that the snapshot does not
// know can be removed first. Layers that have gone since are not created again.
void YFCurveNode::RestoreCandidateState(const YFCurveNodeCandidateState& state, bool removeExtraLayers)
{
    if (mLayerId == 0 && removeExtraLayers) {
        const YFCurveNodeCandidateState* saved = state.mLayerState;
        YFCurveNode* layer = Layer();
        while (layer) {
            // Both lists rise by id, so one pass is enough. With saved layer 2 and present layers
            // 1 and 2, layer 1 finds no match and is detached, then 2 matches and stays.
            while (saved && saved->mLayerId < layer->mLayerId)
                saved = saved->mLayerState;
            // The successor is fetched before the detach, after which the layer's own link can no
            // longer be relied on.
            YFCurveNode* next = layer->Layer();
            if (!saved || saved->mLayerId != layer->mLayerId)
                DetachLayer(layer->mLayerId, true);
            layer = next;
        }
    }
    const YFCurveNodeCandidateState* saved = &state;
    // Nodes and states are paired by position and not by id, so the chain must have the same
    // layers as the snapshot for the values to land where they came from.
    for (YFCurveNode* node = this; node && saved; node = node->Layer(), saved = saved->mLayerState)
        node->RestoreNodeState(*saved);
}

// Depth is the number of leading spaces, with negative values taken as zero; each nested state is
// indented by one more. The headings for the layer and the four children are printed even when
// nothing follows them.
std::string YFCurveNode::DumpCandidates(const YFCurveNodeCandidateState& state, int depth)
{
    // Numbers print with "%f" and a "." whatever the locale.
    auto number = [](double v) { return std::string(YString(v).GetBuffer()); };
    const std::string indent(static_cast<size_t>(std::max(depth, 0)), ' ');
    std::string text;
    auto line = [&](const std::string& content) { text += indent + content + "\n"; };
    line("mSpecificCandidateMethod = " + std::to_string(state.mSpecificCandidateMethod));
    line("mTotalCandidateMethod = " + std::to_string(state.mTotalCandidateMethod));
    line("mCandidateTotalValue = " + number(state.mCandidateTotalValue[0]) + ", " +
         number(state.mCandidateTotalValue[1]) + ", " + number(state.mCandidateTotalValue[2]) + ", " +
         number(state.mCandidateTotalValue[3]));
    line("mCandidateTotalTime = " + number(state.mCandidateTotalTime.GetSecondDouble()));
    line("mCandidateSpecificValue = " + number(state.mCandidateSpecificValue));
    line("mFCurveValue = " + number(state.mFCurveValue));
    line("mCandidateSpecificTime = " + number(state.mCandidateSpecificTime.GetSecondDouble()));
    line("mLayerState:");
    if (state.mLayerState)
        text += DumpCandidates(*state.mLayerState, depth + 1);
    for (int i = 0; i < 4; ++i) {
        line("mSubStates[" + std::to_string(i) + "]:");
        if (state.mSubStates[i])
            text += DumpCandidates(*state.mSubStates[i], depth + 1);
    }
    return text;
}
