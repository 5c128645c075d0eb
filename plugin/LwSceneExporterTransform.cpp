// Transforms, pivots, rotation limits and light values of the export: what
// one node takes of its host item at time 0, turned into the library's
// units and axes by the rules of LwAxisConversion.h.
#include "plugin/LwSceneExporter.h"

#include "kernel/YVector.h"
#include "plugin/LwAxisConversion.h"
#include "plugin/LwObjectManager.h"
#include "scene/attributes/YMoxLight.h"
#include "scene/node/YMoxNodeLimits.h"

namespace {

// Values this close to 0 count as 0 (a pivot of 5e-7 m is none).
constexpr double kLwPivotTolerance = 1e-6;
// The pivot set the host's pivot goes to.
constexpr int kExportPivotSet = 0;
constexpr int kPivotOn = 0;
// Rotation limit channels the host reports.
constexpr unsigned int kLimitHeading = 0x01;
constexpr unsigned int kLimitPitch = 0x02;
constexpr unsigned int kLimitBank = 0x04;

bool IsZeroVector(const double v[3])
{
    return IsNearlyEqual(v[0], 0.0, kLwPivotTolerance) && IsNearlyEqual(v[1], 0.0, kLwPivotTolerance) &&
           IsNearlyEqual(v[2], 0.0, kLwPivotTolerance);
}

} // namespace

// The translation is the host position less the rotation pivot, as the
// take's position keys are: the pivot-aware transform adds the pivot back,
// so that an item with a pivot stays where the host has it.
void LwSceneExporter::ExportTransform(LwItemId item, LwNode* node)
{
    if (!node || !mItemInfo || !mItemInfo->param)
        return;
    double position[3] = {0.0, 0.0, 0.0};
    double rotation[3] = {0.0, 0.0, 0.0};
    double scale[3] = {1.0, 1.0, 1.0};
    const int kind = node->GetItemKind();
    if (kind == kLwItemBone) {
        if (mBoneInfo && mBoneInfo->restParam) {
            mBoneInfo->restParam(item, kLwBoneRestPosition, position);
            mBoneInfo->restParam(item, kLwBoneRestRotation, rotation);
        }
    } else {
        mItemInfo->param(item, kLwParamPosition, 0.0, position);
        mItemInfo->param(item, kLwParamRotation, 0.0, rotation);
    }
    mItemInfo->param(item, kLwParamScale, 0.0, scale);

    YVector4 translation = LwPositionToLibrary(position[0], position[1], position[2]);
    int state = 1;
    node->GetPivotSetState(kExportPivotSet, state);
    if (state == kPivotOn) {
        const YVector4 pivot = node->GetRotationPivot(kExportPivotSet);
        translation = YVector4(translation.x - pivot.x, translation.y - pivot.y, translation.z - pivot.z, 1.0);
    }
    node->SetLclTranslation(translation);

    if (kind == kLwItemLight)
        node->SetLclRotation(LwLightRotationToLibrary(rotation[0], rotation[1], rotation[2]));
    else if (kind == kLwItemCamera)
        node->SetLclRotation(LwCameraRotationToLibrary(rotation[0], rotation[1], rotation[2]));
    else
        node->SetLclRotation(LwObjectRotationToLibrary(rotation[0], rotation[1], rotation[2]));
    node->SetLclScaling(LwScaleToLibrary(scale[0], scale[1], scale[2]));
}

int LwSceneExporter::ExportPivots(LwItemId item, LwNode* node)
{
    if (!node || !mItemInfo || !mItemInfo->param)
        return 1;
    double pivot[3] = {0.0, 0.0, 0.0};
    mItemInfo->param(item, kLwParamPivot, 0.0, pivot);
    if (!IsZeroVector(pivot)) {
        const YVector4 converted = LwPositionToLibrary(pivot[0], pivot[1], pivot[2]);
        node->SetPivotSetState(kExportPivotSet, kPivotOn);
        node->SetRotationPivot(kExportPivotSet, converted);
        node->SetScalingPivot(kExportPivotSet, converted);
    }
    double pivotRotation[3] = {0.0, 0.0, 0.0};
    mItemInfo->param(item, kLwParamPivotRotation, 0.0, pivotRotation);
    if (!IsZeroVector(pivotRotation)) {
        node->GetLimits().SetRotationActive(true);
        node->SetPivotSetState(kExportPivotSet, kPivotOn);
        node->SetPreRotation(kExportPivotSet,
                             LwObjectRotationToLibrary(pivotRotation[0], pivotRotation[1], pivotRotation[2]));
    }
    return 1;
}

void LwSceneExporter::ExportRotationLimits(LwItemId item, LwNode* node)
{
    if (!node || !mItemInfo || !mItemInfo->limits)
        return;
    double minimum[3] = {0.0, 0.0, 0.0};
    double maximum[3] = {0.0, 0.0, 0.0};
    const unsigned int flags = mItemInfo->limits(item, kLwParamRotation, minimum, maximum);
    // The host's bank turns about the library's X, pitch about Y, heading
    // about Z.
    const bool x = (flags & kLimitBank) != 0;
    const bool y = (flags & kLimitPitch) != 0;
    const bool z = (flags & kLimitHeading) != 0;
    YMoxNodeLimits limits = node->GetLimits();
    limits.rotation.SetMinEnable(x, y, z);
    limits.rotation.SetMaxEnable(x, y, z);
    if (x || y || z) {
        limits.SetRotationActive(true);
        YVector4 low, high;
        LwRotationLimitsToLibrary(minimum, maximum, low, high);
        limits.rotation.SetMin(low);
        limits.rotation.SetMax(high);
    }
    node->GetLimits() = limits;
}

void LwSceneExporter::ExportLightProperties(LwItemId item, LwNode* node)
{
    YMoxLight* light = node ? static_cast<YMoxLight*>(node->GetLight()) : nullptr;
    if (!light || !mLightInfo)
        return;
    if (mLightInfo->color) {
        double color[3] = {1.0, 1.0, 1.0};
        mLightInfo->color(item, 0.0, color);
        light->SetDefaultColor(YMoxColor(color[0], color[1], color[2], 1.0));
    }
    if (mLightInfo->intensity)
        light->SetDefaultIntensity(LwIntensityToLibrary(mLightInfo->intensity(item, 0.0)));
    if (light->GetLightType() == eMoxLightSpot && mLightInfo->coneAngles) {
        double radius = 0.0, edge = 0.0;
        mLightInfo->coneAngles(item, 0.0, &radius, &edge);
        light->SetDefaultConeAngle(LwConeAngleToLibrary(radius));
    }
}
