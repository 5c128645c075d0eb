/*
 * Builds the scene objects a marker import needs and writes its animation keys. Both node creators
 * go through CreateNodeWith, so an attribute and its node come out together or the caller gets
 * null. Keys are placed by index into curves whose room is grown ahead of the write.
 * RecordImportTake stores the take's time span, worked out from the same reader options.
 */
#include "formats/motion/YMarkerNodes.h"

#include <string>

#include "animation/YFCurve.h"
#include "animation/YFCurveKey.h"
#include "fileio/YStreamOptionsMotion.h"
#include "scene/YMoxObjectManager.h"
#include "scene/YMoxScene.h"
#include "scene/YMoxSceneTimeSettings.h"
#include "scene/YMoxTakeNode.h"
#include "scene/YTakeInfo.h"
#include "scene/attributes/YMoxMarker.h"
#include "scene/attributes/YMoxNull.h"
#include "scene/node/YMoxNode.h"

namespace {

// A node of that name carrying the attribute; the node goes again when the
// attribute is null.
YMoxNode* CreateNodeWith(YMoxObjectManager* manager, const char* name, YMoxNodeAttribute* attribute)
{
    // Testing here lets callers pass a manager's create result straight in.
    if (!attribute)
        return nullptr;
    YMoxNode* const node = manager->CreateNode(name);
    if (!node) {
        // The attribute was made before the node, so without this step it would stay in the
        // manager with no node to carry it.
        static_cast<void>(manager->DestroyNodeAttribute(attribute));
        return nullptr;
    }
    static_cast<void>(node->SetNodeAttribute(attribute));
    return node;
}

// The take's last frame.
YTime GetImportStopTime(const YStreamOptionsMotion& options)
{
    const YTime start = options.GetStartTime();
    const int frames = options.GetFrameCount();
    // N frames span N - 1 periods: 5 frames from time 0 stop at 4 periods, and a single frame
    // stops at its own start.
    return frames > 0 ? start + options.GetFramePeriod() * static_cast<int64_t>(frames - 1) : start;
}

} // namespace

YMoxNode* CreateMarkerNode(YMoxObjectManager* manager, const char* name)
{
    YMoxMarker* const marker = manager->CreateMarker();
    if (marker)
        marker->SetMarkerType(markernodes::kOpticalMarkerType);
    return CreateNodeWith(manager, name, marker);
}

YMoxNode* CreateMarkerParentNode(YMoxObjectManager* manager, const char* prefix, bool optical)
{
    const std::string name =
        std::string(prefix) + (optical ? markernodes::kOpticalSuffix : markernodes::kReferenceSuffix);
    return CreateNodeWith(manager, name.c_str(), manager->CreateOptical());
}

bool AddCurrentTakeNode(YMoxNode* node, const char* takeName)
{
    // The take is made current only after it was added; a failed add skips the second call.
    return node->AddTakeNode(takeName) && node->SetCurrentTakeNodeByName(takeName);
}

bool ReserveImportKeys(YFCurve* curve, int count)
{
    if (!curve || count <= 0)
        return true;
    if (curve->KeyGetRoom() < count)
        curve->KeyGrow(count);
    // The room is read back after growing, so a growth that fell short is answered with false.
    return curve->KeyGetRoom() >= count;
}

bool SetImportKey(YFCurve* curve, int index, YTime time, double value, bool constant)
{
    if (!curve)
        return true;
    if (curve->KeyGetRoom() <= index) {
        // Doubling keeps keying by index linear when no count was reserved.
        const int room = curve->KeyGetRoom();
        // The larger request wins: room 8 and index 8 ask for 16, while room 0 and index 0 ask for
        // 1, where doubling alone would stay at 0.
        curve->KeyGrow(index + 1 > 2 * room ? index + 1 : 2 * room);
        if (curve->KeyGetRoom() <= index)
            return false;
    }
    const uint32_t interpolation =
        constant ? YFCurveKey::eInterpolationConstant : YFCurveKey::eInterpolationCubic;
    curve->KeySet(index, time, static_cast<float>(value), interpolation, YFCurveKey::eTangentAuto, 0.0f, 0.0f);
    return true;
}

bool RecordImportTake(YMoxScene* scene, const char* takeName, const YStreamOptionsMotion& options, bool applyTimeMode)
{
    YTakeInfo info;
    info.mName = takeName;
    info.mLocalTimeStart = options.GetStartTime();
    info.mLocalTimeStop = GetImportStopTime(options);
    // The reference span copies the local one, so the take has no shift between the two.
    info.mReferenceTimeStart = info.mLocalTimeStart;
    info.mReferenceTimeStop = info.mLocalTimeStop;
    // A refusal returns here, before this function touches the current take or the time mode.
    if (!scene->SetTakeInfo(info))
        return false;
    // Refused only when no object has the take yet: the take is still recorded.
    static_cast<void>(scene->SetCurrentTake(takeName));
    // Mode 0 leaves the scene's own time mode in place.
    if (applyTimeMode && options.GetTimeMode() != 0 && scene->GetGlobalTimeSettings())
        scene->GetGlobalTimeSettings()->SetTimeMode(options.GetTimeMode());
    return true;
}
