// The export's animation: each node's host channels read as key lists and
// written into the curves of the export's take, with the axis, scale and
// offset of their channel; zoom turned into field of view, a targeted
// camera's bank into its roll, morph channels into shape channels.
#include "plugin/LwSceneExporter.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "animation/YFCurve.h"
#include "geometry/YMoxGeometry.h"
#include "plugin/LwAxisConversion.h"
#include "plugin/LwEnvelopeKeys.h"
#include "plugin/LwObjectManager.h"
#include "scene/YMoxTakeNode.h"
#include "scene/attributes/YMoxCamera.h"
#include "scene/attributes/YMoxLight.h"
#include "scene/node/YMoxNodeLimits.h"

namespace {

// Key times closer than this to the previous key's are one key.
constexpr double kKeyTimeEpsilon = 2.220446049250313e-16;
// The pivot set the export's pivots and the camera turn live in.
constexpr int kExportPivotSet = 0;
constexpr int kPivotOn = 0;
// A camera looks along the library's X with Y up; a host camera without
// target is its time-0 turn (90 - B, P, -H). The take's bank keys follow
// the object rule (-B), so the quarter turn lives in the post-rotation,
// which the local matrix applies before "Lcl Rotation": about X the two
// add, and (-B) + 90 is the camera rule again.
constexpr double kCameraPostRotationX = kLwCameraBankOffset;
// Field-of-view aperture: vertical.
constexpr int kApertureVertical = 2;

// Where one host channel goes.
struct ChannelTarget {
    YFCurve* curve = nullptr;
    double scale = 1.0;
    double offset = 0.0;
    bool zoom = false;
};

bool Named(const char* name, const char* wanted) { return std::strcmp(name, wanted) == 0; }

// A key's shape as the host reports it; a value no shape has gives one the
// conversion treats as unknown.
int32_t ShapeOf(double shape)
{
    return shape >= 0.0 && shape <= 1000.0 ? static_cast<int32_t>(shape) : -1;
}


} // namespace

bool LwSceneExporter::ReadEnvelopeKeys(LwEnvelopeKeys& keys, LwChannelId channel, LwChannelGroupId group)
{
    keys.Clear();
    if (!mChannelInfo || !mChannelInfo->channelEnvelope || !mEnvelopes || !mEnvelopes->nextKey ||
        !mEnvelopes->keyGet || !mEnvelopes->envelopeGet)
        return false;
    const LwEnvelopeId envelope = mChannelInfo->channelEnvelope(channel);
    if (!envelope)
        return false;
    int32_t pre = kLwBehaviorConstant, post = kLwBehaviorConstant;
    if (!mEnvelopes->envelopeGet(envelope, group, kLwEnvelopePreBehavior, &pre) ||
        !mEnvelopes->envelopeGet(envelope, group, kLwEnvelopePostBehavior, &post))
        return false;
    keys.preBehavior = pre;
    keys.postBehavior = post;

    const auto get = [this, envelope](LwEnvKeyId key, int tag, double& out) {
        return mEnvelopes->keyGet(envelope, key, tag, &out) != 0;
    };
    double previous = -DBL_MAX;
    for (LwEnvKeyId key = mEnvelopes->nextKey(envelope, nullptr); key; key = mEnvelopes->nextKey(envelope, key)) {
        double time = 0.0;
        if (!get(key, kLwKeyTime, time))
            return false;
        // A key at (or, from a confused host, before) the previous key's
        // time, on the previous key's tick of the curve's clock, or at a
        // time the curve cannot hold would break the curve's order: the
        // list keeps what the curve keeps, so that one key read is one
        // value without keys.
        if (time - previous <= kKeyTimeEpsilon ||
            !(keys.GetCount() == 0 ? LwIsKeyTime(time) : LwIsLaterKeyTime(previous, time)))
            continue;
        previous = time;
        LwEnvelopeKey& k = keys.AddKey();
        k.time = time;
        double shape = 0.0;
        if (!get(key, kLwKeyValue, k.value) || !get(key, kLwKeyShape, shape) || !get(key, kLwKeyTension, k.tension) ||
            !get(key, kLwKeyContinuity, k.continuity) || !get(key, kLwKeyBias, k.bias))
            return false;
        k.shape = ShapeOf(shape);
        if (k.shape != kLwShapeBezier2D) {
            if (!get(key, kLwKeyParam0, k.inSlope) || !get(key, kLwKeyParam1, k.outSlope))
                return false;
            continue;
        }
        if (!get(key, kLwKeyParam0, k.inHandleTime) || !get(key, kLwKeyParam1, k.inHandleValue) ||
            !get(key, kLwKeyParam2, k.outHandleTime) || !get(key, kLwKeyParam3, k.outHandleValue))
            return false;
        k.DeriveSlopesFromHandles();
    }
    return true;
}

int LwSceneExporter::ExportAnimation()
{
    if (!mRootNode)
        return 0;
    for (int i = 0; i < mRootNode->GetChildCount(); ++i)
        if (LwNode* child = dynamic_cast<LwNode*>(mRootNode->GetChild(i)))
            if (!ExportNodeAnimation(child))
                return 0;
    return 1;
}

// The node, then its descendants depth first in child order.
int LwSceneExporter::ExportNodeAnimation(LwNode* node)
{
    std::vector<LwNode*> stack;
    if (node)
        stack.push_back(node);
    while (!stack.empty()) {
        LwNode* current = stack.back();
        stack.pop_back();
        if (!ExportNodeChannels(current))
            return 0;
        for (int i = current->GetChildCount() - 1; i >= 0; --i)
            if (LwNode* child = dynamic_cast<LwNode*>(current->GetChild(i)))
                stack.push_back(child);
    }
    return 1;
}

LwNode* LwSceneExporter::FindExportedTarget(LwNode* camera)
{
    if (!camera || !mItemInfo || !mItemInfo->target || !mManager)
        return nullptr;
    const LwItemId target = mItemInfo->target(camera->GetItemId());
    const char* name = target != kLwNoItem ? mItemNames.GetNameById(target) : nullptr;
    LwNode* node = name ? dynamic_cast<LwNode*>(mManager->FindNode(name, 0)) : nullptr;
    return node != camera ? node : nullptr;
}

namespace {

// A camera without target keeps its time-0 turn in every take: the
// quarter turn moves from "Lcl Rotation" into the post-rotation.
void TurnUntargetedCamera(LwNode* node)
{
    int state = 1;
    node->GetPivotSetState(kExportPivotSet, state);
    if (state == kPivotOn && node->GetPostRotation(kExportPivotSet).x == kCameraPostRotationX)
        return; // turned already
    node->SetPostRotation(kExportPivotSet, YVector4(kCameraPostRotationX, 0.0, 0.0, 1.0));
    node->SetPivotSetState(kExportPivotSet, kPivotOn);
    node->SetRotationActive(true);
    YVector4 rotation;
    node->GetLclRotation(rotation);
    node->SetLclRotation(YVector4(rotation.x - kCameraPostRotationX, rotation.y, rotation.z, 1.0));
}

// The take's curve, scale and offset of a host channel by its name; no
// curve for channels the node's kind does not export.
ChannelTarget FindChannelTarget(const char* name, LwNode* node, YMoxTakeNode* take, const double positionOffset[3])
{
    const int kind = node->GetItemKind();
    const bool light = kind == kLwItemLight;
    ChannelTarget t;
    if (Named(name, "Position.X"))
        t = {take->GetTranslationY(), -kLwCentimetresPerMetre, positionOffset[1]};
    else if (Named(name, "Position.Y"))
        t = {take->GetTranslationZ(), kLwCentimetresPerMetre, positionOffset[2]};
    else if (Named(name, "Position.Z"))
        t = {take->GetTranslationX(), kLwCentimetresPerMetre, positionOffset[0]};
    else if (Named(name, "Rotation.H"))
        t = {take->GetRotationZ(), -kLwDegreesPerRadian, light ? kLwLightHeadingOffset : 0.0};
    else if (Named(name, "Rotation.P"))
        t = {light ? take->GetRotationX() : take->GetRotationY(), kLwDegreesPerRadian, 0.0};
    else if (Named(name, "Rotation.B"))
        t = light ? ChannelTarget{take->GetRotationY(), kLwDegreesPerRadian, 0.0}
                  : ChannelTarget{take->GetRotationX(), -kLwDegreesPerRadian, 0.0};
    else if (Named(name, "Scale.X"))
        t = {take->GetScalingY(), 1.0, 0.0};
    else if (Named(name, "Scale.Y"))
        t = {take->GetScalingZ(), 1.0, 0.0};
    else if (Named(name, "Scale.Z"))
        t = {take->GetScalingX(), 1.0, 0.0};
    else if (light && Named(name, "Color.R"))
        t = {take->GetColorR(), 1.0, 0.0};
    else if (light && Named(name, "Color.G"))
        t = {take->GetColorG(), 1.0, 0.0};
    else if (light && Named(name, "Color.B"))
        t = {take->GetColorB(), 1.0, 0.0};
    else if (light && Named(name, "Intensity"))
        t = {take->GetIntensity(), LwIntensityToLibrary(1.0), 0.0};
    else if (light && Named(name, "ConeAngle")) {
        const YMoxLight* spot = static_cast<const YMoxLight*>(node->GetLight());
        if (spot && spot->GetLightType() == eMoxLightSpot)
            t = {take->GetConeAngle(), kLwTwiceDegreesPerRadian, 0.0};
    } else if (kind == kLwItemCamera && Named(name, "ZoomFactor") && node->GetCamera())
        t = {take->GetFieldOfView(), 1.0, 0.0, true};
    return t;
}

// A targeted camera's take holds its bank by the channel rule (-B), keys
// or not, so that the roll it gives is the bank also without bank keys.
void PrepareTargetedCameraTake(const LwItemInfoFuncs& itemInfo, LwNode* node, YMoxTakeNode* take)
{
    YFCurve* bank = take->GetRotationX();
    if (!bank || !itemInfo.param)
        return;
    double rotation[3] = {0.0, 0.0, 0.0};
    itemInfo.param(node->GetItemId(), kLwParamRotation, 0.0, rotation);
    bank->SetValue(static_cast<float>(LwObjectRotationToLibrary(rotation[0], rotation[1], rotation[2]).x));
}

// The export's take on the node, made current: a copy of its default take,
// or the take of that name when the node has one already.
YMoxTakeNode* MakeExportTake(LwNode* node, const YString& takeName)
{
    // A take of the name already there is the one to fill.
    static_cast<void>(node->AddTakeNode(takeName.Buffer()));
    if (!node->SetCurrentTakeNodeByName(takeName.Buffer()))
        return nullptr;
    return node->GetCurrentTakeNode();
}

} // namespace

int LwSceneExporter::ExportNodeChannels(LwNode* node)
{
    if (!node)
        return 1;
    if (!mItemInfo || !mItemInfo->channelGroup || !mChannelInfo || !mChannelInfo->nextChannel ||
        !mChannelInfo->channelName) {
        mError.SetLastError(0, "The host's channel services are incomplete.");
        return 0;
    }
    const int kind = node->GetItemKind();
    const LwChannelGroupId group = mItemInfo->channelGroup(node->GetItemId());
    const LwChannelId first = group ? mChannelInfo->nextChannel(group, nullptr) : nullptr;

    // A camera whose target was not exported is a camera without target.
    LwNode* target = kind == kLwItemCamera ? FindExportedTarget(node) : nullptr;
    if (target && !node->SetLookAtNode(target))
        target = nullptr;
    if (kind == kLwItemCamera && !target)
        TurnUntargetedCamera(node);

    double positionOffset[3] = {0.0, 0.0, 0.0};
    int state = 1;
    node->GetPivotSetState(kExportPivotSet, state);
    if (state == kPivotOn) {
        const YVector4 pivot = node->GetRotationPivot(kExportPivotSet);
        positionOffset[0] = -pivot.x;
        positionOffset[1] = -pivot.y;
        positionOffset[2] = -pivot.z;
    }

    YMoxTakeNode* take = nullptr;
    if (first) {
        take = MakeExportTake(node, mTakeName);
        if (!take) {
            mError.SetLastError(0, YString("Cannot make the take \"") + mTakeName.Buffer() + "\" on \"" +
                                       node->GetName().Buffer() + "\".");
            return 0;
        }
        if (target)
            PrepareTargetedCameraTake(*mItemInfo, node, take);
    }
    LwEnvelopeKeys keys;
    for (LwChannelId channel = first; channel; channel = mChannelInfo->nextChannel(group, channel)) {
        const char* name = mChannelInfo->channelName(channel);
        const ChannelTarget to = name ? FindChannelTarget(name, node, take, positionOffset) : ChannelTarget();
        if (!to.curve)
            continue;
        if (!ReadEnvelopeKeys(keys, channel, group)) {
            mError.SetLastError(0, YString("Cannot read the envelope \"") + name + "\" of \"" +
                                       node->GetName().Buffer() + "\".");
            return 0;
        }
        if (to.zoom)
            static_cast<YMoxCamera*>(node->GetCamera())->SetApertureMode(kApertureVertical);
        if (!LwKeysToCurve(keys, *to.curve, to.scale, to.offset)) {
            mError.SetLastError(0, YString("Not enough memory for the keys of \"") + name + "\".");
            return 0;
        }
        if (to.zoom) {
            ConvertZoomToFieldOfView(take);
            // One zoom key became the curve's value without keys.
            if (keys.GetCount() == 1)
                to.curve->SetValue(static_cast<float>(LwZoomToFieldOfView(keys[0].value)));
        }
    }
    if (target && take)
        CopyBankToRoll(take);
    if ((mFlags & kLwExportShapes) && !ExportMorphAnimation(node))
        return 0;
    return 1;
}

int LwSceneExporter::ExportMorphAnimation(LwNode* node)
{
    YMoxGeometry* geometry = node ? static_cast<YMoxGeometry*>(node->GetGeometry()) : nullptr;
    if (!geometry || geometry->GetShapeCount() == 0)
        return 1;
    if (!mItemInfo || !mItemInfo->channelGroup || !mChannelInfo || !mChannelInfo->nextGroup ||
        !mChannelInfo->groupName || !mChannelInfo->nextChannel || !mChannelInfo->channelName)
        return 1;
    const LwChannelGroupId group = mItemInfo->channelGroup(node->GetItemId());
    YMoxTakeNode* take = node->GetCurrentTakeNode();
    if (!group || !take)
        return 1;
    std::unordered_map<std::string, int> shapeOfName;
    for (int i = 0; i < geometry->GetShapeCount(); ++i)
        if (const char* shapeName = geometry->GetShapeName(i))
            shapeOfName.emplace(shapeName, i);

    LwEnvelopeKeys keys;
    std::string name;
    for (LwChannelGroupId child = mChannelInfo->nextGroup(group, nullptr); child;
         child = mChannelInfo->nextGroup(group, child)) {
        const char* groupName = mChannelInfo->groupName(child);
        for (LwChannelId channel = mChannelInfo->nextChannel(child, nullptr); channel;
             channel = mChannelInfo->nextChannel(child, channel)) {
            const char* channelName = mChannelInfo->channelName(channel);
            name.assign(groupName ? groupName : "").append(".").append(channelName ? channelName : "");
            const auto found = shapeOfName.find(name);
            YFCurve* curve = found != shapeOfName.end() ? geometry->GetShapeChannel(take, found->second) : nullptr;
            if (!curve)
                continue;
            if (!ReadEnvelopeKeys(keys, channel, child)) {
                mError.SetLastError(0, YString("Cannot read the morph envelope \"") + name.c_str() + "\".");
                return 0;
            }
            if (!LwKeysToCurve(keys, *curve, kLwMorphPercent, 0.0)) {
                mError.SetLastError(0, YString("Not enough memory for the keys of \"") + name.c_str() + "\".");
                return 0;
            }
        }
    }
    return 1;
}

// Slopes change with the values: each side's slope is scaled by the
// derivative of the field of view at its own key.
void LwSceneExporter::ConvertZoomToFieldOfView(YMoxTakeNode* takeNode)
{
    YFCurve* curve = takeNode ? takeNode->GetFieldOfView() : nullptr;
    if (!curve)
        return;
    const int n = curve->KeyGetCount();
    if (n == 0)
        return;
    double factor = LwFieldOfViewPerZoom(curve->KeyGetValue(0));
    for (int i = 0; i < n; ++i) {
        YFCurveKey& key = curve->GetKey(i);
        const double zoom = key.GetValue();
        const double nextFactor = i + 1 < n ? LwFieldOfViewPerZoom(curve->KeyGetValue(i + 1)) : factor;
        key.SetValue(static_cast<float>(LwZoomToFieldOfView(zoom)));
        const uint32_t mode = key.GetTangentMode();
        if (key.IsCubic() && mode != YFCurveKey::eTangentTCB &&
            (mode & (YFCurveKey::eTangentUser | YFCurveKey::eTangentBreakBit))) {
            float* data = key.GetDataPointer();
            data[0] = static_cast<float>(data[0] * factor);
            data[1] = static_cast<float>(data[1] * nextFactor);
        }
        factor = nextFactor;
    }
    curve->ClearCache();
}

// The bank's keys, or without keys its value, become the roll's.
void LwSceneExporter::CopyBankToRoll(YMoxTakeNode* takeNode)
{
    YFCurve* bank = takeNode ? takeNode->GetRotationX() : nullptr;
    YFCurve* roll = takeNode ? takeNode->GetRoll() : nullptr;
    if (!bank || !roll)
        return;
    const int n = bank->KeyGetCount();
    roll->SetValue(bank->GetValue());
    roll->ReserveKeys(n);
    if (roll->KeyGetRoom() < n) {
        roll->KeySetCount(0);
        return;
    }
    for (int i = 0; i < n; ++i)
        roll->GetKey(i) = bank->GetKey(i);
    roll->KeySetCount(n);
}
