// The version-5800 writer: node attribute bodies.
//
// In this layout an attribute is no object of its own: its fields follow
// the animated-property lists inside its node's "Model" record. Every kind
// states its "Type", so that a reader makes the kind it was (a record
// without one reads as a mesh).
#include <iterator>

#include "fileio/YMoxObjectStore.h"
#include "fileio/native/YMoxFileSchema.h"
#include "fileio/native/YMoxWriterMox5.h"
#include "object/YDataType.h"
#include "scene/attributes/YMoxCamera.h"
#include "scene/attributes/YMoxCameraSwitcher.h"
#include "scene/attributes/YMoxLight.h"
#include "scene/attributes/YMoxMarker.h"
#include "scene/attributes/YMoxNull.h"
#include "scene/attributes/YMoxSkeleton.h"
#include "scene/node/YMoxNode.h"

using namespace moxschema;

namespace {

// The table's text of a code counted from 1, or the fallback.
template <size_t N>
const char* TextOfCode(const char* const (&texts)[N], int code, const char* fallback)
{
    // In a table of N texts, code 1 gives texts[0] and code N gives texts[N - 1]; 0, a negative
    // code or N + 1 gives the fallback. The range is tested before the index is used, so the table
    // is not read outside its ends.
    return code >= 1 && code <= static_cast<int>(N) ? texts[code - 1] : fallback;
}

} // namespace

// Writes the optional type text, then one flags field that takes the list in the order given. The
// two are independent: a caller may state a type that differs from its flags, as WriteOptical
// does, or pass null to leave the type field out altogether.
void YMoxWriterMox5::WriteTypeFlags(const char* type, std::initializer_list<const char*> flags)
{
    if (type)
        mFile->WriteField(common::kType, type);
    // All flags are values of this one field, not fields of their own: a skeleton root, for
    // example, gives a single field with three strings.
    mFile->FieldWriteBegin(common::kTypeFlags);
    for (const char* flag : flags)
        mFile->FieldWriteString(flag);
    mFile->FieldWriteEnd();
}

// Writes three doubles as one array field. It serves positions and pivots as well as colours,
// whatever the parameter names say; a fourth component, such as a colour's alpha or a vector's w,
// has no place here and is dropped by the callers.
void YMoxWriterMox5::WriteTriple(const char* name, double red, double green, double blue)
{
    const double rgb[3] = {red, green, blue};
    mFile->WriteFieldArray(name, rgb, 3);
}

// --- null, marker, optical, skeleton ---------------------------------------------------------

void YMoxWriterMox5::WriteNull(const YMoxNull* null)
{
    // A null pointer is accepted and gives a body of the default size, so the record still states
    // its type.
    WriteNullBody(null ? null->GetSize() : model5::kDefaultNullSize);
}

// Takes only the size, so that a null body can be written without an attribute object to read it
// from.
void YMoxWriterMox5::WriteNullBody(double size)
{
    WriteTypeFlags(model::kNullType, {model::kNullType});
    mFile->FieldWriteBegin(model::kProperties);
    // Each FieldWriteBegin and FieldWriteBlockBegin needs its own end call, in reverse order. What
    // is written between them lands inside the properties block; what follows the ends is again a
    // field of the node's record.
    mFile->FieldWriteBlockBegin();
    mFile->WriteField(common::kVersion, model5::kAttributeVersion);
    mFile->WriteField(model::kSize, size);
    mFile->FieldWriteBlockEnd();
    mFile->FieldWriteEnd();
}

// The node's attribute must be a YMoxMarker: the cast is static and the result is dereferenced at
// once, so the caller has to choose this method by attribute type.
void YMoxWriterMox5::WriteMarker(YMoxNode* node)
{
    const auto& marker = *static_cast<const YMoxMarker*>(node->GetNodeAttribute());
    // Indexed directly by the marker type's value, so the order of the entries must follow those
    // values. A new type needs its entry at the matching place, or it is written under the
    // fallback name.
    static constexpr const char* kTypes[] = {model::kMarkerType, model::kOpticalMarkerType, model::kIKEffectorType,
                                             model::kFKEffectorType};
    // Kept as a number because it is used twice: to pick the type text, and further down to decide
    // whether the reach fields are written.
    const int type = marker.GetMarkerType();
    // A type without a name stays a marker (a record without a type reads
    // as a mesh).
    WriteTypeFlags(type >= 0 && type < static_cast<int>(std::size(kTypes)) ? kTypes[type] : model::kMarkerType,
                   {model::kMarkerType});
    const YMoxColor color = marker.GetColor();
    const YVector4 pivot = marker.GetIKPivot();
    mFile->FieldWriteBegin(model::kProperties);
    mFile->FieldWriteBlockBegin();
    mFile->WriteField(common::kVersion, model5::kAttributeVersion);
    mFile->WriteField(model::kLook, marker.GetLook());
    mFile->WriteField(model::kSize, marker.GetSize());
    WriteTriple(model::kColor, color.red, color.green, color.blue);
    // The IK pivot is a setting of every marker: without it here it is lost.
    WriteTriple(model::kIKPivot, pivot.x, pivot.y, pivot.z);
    mFile->WriteField(model::kShowLabel, marker.GetShowLabel() ? 1 : 0);
    mFile->FieldWriteBlockEnd();
    mFile->FieldWriteEnd();
    // These fields are written after the properties block has been closed, so they stand directly
    // in the record, and only for this one marker type.
    if (type == eMoxMarkerIKEffector) {
        // An animated reach is in "Takes"; a fixed one only here.
        const std::pair<const char*, double> reaches[] = {
            {model::kIKReachTranslation, marker.GetDefaultIKReachTranslation()},
            {model::kIKReachRotation, marker.GetDefaultIKReachRotation()}};
        // Runs parallel to reaches: entry i names the property whose animation decides whether
        // reaches[i] is written. Keep both arrays in the same order.
        const char* const dataTypes[] = {model::kIKReachTranslationProperty, model::kIKReachRotationProperty};
        for (int i = 0; i < 2; ++i) {
            // Each reach is tested by itself: with an animated translation reach and a fixed
            // rotation reach, only the rotation value is written here.
            if (!node->IsAnimatedByType(nullptr, nullptr, YDataType::Find(dataTypes[i])))
                mFile->WriteField(reaches[i].first, reaches[i].second);
        }
    }
    // No "Color" channel block beside the properties: a reader takes every
    // channel of the record for one of the default take, and the marker
    // has none of that name; its colour is in the properties above.
}

// An optical marker has a type text of its own but carries the plain marker flag. It gets no
// properties block, so neither size nor colour is written for it.
void YMoxWriterMox5::WriteOptical() { WriteTypeFlags(model::kOpticalType, {model::kMarkerType}); }

// Returns true once a complete body is written. An unknown skeleton type returns false from the
// switch, before the first write, so the record is left without a partial body.
bool YMoxWriterMox5::WriteSkeleton(const YMoxSkeleton& skeleton)
{
    const int type = skeleton.GetSkeletonType();
    switch (type) {
    case eMoxSkeletonRoot:
    case eMoxSkeletonEffector:
        // An effector states its own type (a reader would make it a root
        // otherwise) and shares the root's flags.
        WriteTypeFlags(type == eMoxSkeletonRoot ? model::kRootType : model::kEffectorType,
                       {model::kNullType, model5::kTypeFlagSkeleton, model::kRootType});
        break;
    case eMoxSkeletonLimb:
        WriteTypeFlags(model::kLimbType, {model5::kTypeFlagSkeleton});
        // The length is a field of the record itself, ahead of the properties block, and is
        // written for a limb only; a limb node shares the flag but not this field.
        mFile->WriteField(model::kLimbLength, skeleton.GetLimbLength());
        break;
    case eMoxSkeletonLimbNode:
        WriteTypeFlags(model::kLimbNodeType, {model5::kTypeFlagSkeleton});
        break;
    default:
        return false;
    }
    mFile->FieldWriteBegin(model::kProperties);
    mFile->FieldWriteBlockBegin();
    mFile->WriteField(common::kVersion, model5::kAttributeVersion);
    mFile->WriteField(model::kSize, skeleton.GetSize());
    // A root or an effector gets only version and size in its properties; the colour is left out
    // for both.
    if (type == eMoxSkeletonLimb || type == eMoxSkeletonLimbNode) {
        const YMoxColor color = skeleton.GetColor();
        WriteTriple(model::kColor, color.red, color.green, color.blue);
    }
    mFile->FieldWriteBlockEnd();
    mFile->FieldWriteEnd();
    return true;
}

// --- camera, camera switcher, light ---------------------------------------------------------------

void YMoxWriterMox5::WriteCamera(YMoxNode* node, const YMoxCamera& camera, bool producer)
{
    // For a producer camera the type field is left out and only the camera flag is written. The
    // remaining fields are the same in both cases.
    WriteTypeFlags(producer ? nullptr : model::kCameraType, {model::kCameraType});
    mFile->WriteField(common::kVersion, model5::kCameraVersion);
    // The name comes from the node, not from the camera attribute; it is the one thing this method
    // needs the node for.
    mFile->WriteField(model5::kCameraName, node->GetName().Buffer());
    const YVector4 position = camera.GetPosition();
    const YVector4 up = camera.GetUpVector();
    const YVector4 lookAt = camera.GetInterestPosition();
    WriteTriple(camera::kPosition, position.x, position.y, position.z);
    WriteTriple(camera::kUp, up.x, up.y, up.z);
    WriteTriple(camera::kLookAt, lookAt.x, lookAt.y, lookAt.z);
    mFile->WriteField(camera::kRoll, camera.GetRoll());
    mFile->WriteField(camera::kTurnTable, camera.GetTurnTable());
    // Projection type is stored as its number, while the two formats below are stored as text
    // looked up from their number.
    mFile->WriteField(camera::kType, camera.GetProjectionType());
    // Format 9 is the reader's "128x128", so that it comes back.
    mFile->WriteField(camera::kFormatName, TextOfCode(camera::kFormatNames, camera.GetFormat(), model5::kCustomFormat));
    mFile->WriteField(camera::kAspectType, camera.GetAspectRatioMode());
    mFile->WriteField(camera::kAspectW, camera.GetAspectWidth());
    mFile->WriteField(camera::kAspectH, camera.GetAspectHeight());
    mFile->WriteField(camera::kPixelRatio, camera.GetPixelRatio());
    mFile->WriteField(camera::kNearPlane, camera.GetNearPlane());
    mFile->WriteField(camera::kFarPlane, camera.GetFarPlane());
    mFile->WriteField(camera::kCameraLock, camera.GetCameraLock() ? 1 : 0);
    // Works like the format name above: code 1 takes the first text of the table, and a code
    // outside it, such as 0, is written as the custom format.
    mFile->WriteField(camera::kApertureFormat,
                      TextOfCode(camera::kApertureFormats, camera.GetApertureFormat(), model5::kCustomFormat));
    mFile->WriteField(camera::kApertureMode, camera.GetApertureMode());
    // The array holds width first, then height; the values carry no names of their own, so this
    // order is their only meaning.
    const double aperture[2] = {camera.GetApertureWidth(), camera.GetApertureHeight()};
    mFile->WriteFieldArray(camera::kCameraAperture, aperture, 2);
    mFile->WriteField(camera::kSqueezeRatio, camera.GetSqueezeRatio());
    mFile->WriteField(camera::kFocalLength, camera.GetFocalLength());
    // Despite its name, this field takes the result of ComputeFieldOfView; the aperture's
    // dimensions are in the array written above.
    mFile->WriteField(camera::kAperture, camera.ComputeFieldOfView());
    mFile->WriteField(camera::kFieldOfViewX, camera.GetFieldOfViewX());
    mFile->WriteField(camera::kFieldOfViewY, camera.GetFieldOfViewY());
    mFile->WriteField(camera::kOpticalCenterX, camera.GetOpticalCenterX());
    mFile->WriteField(camera::kOpticalCenterY, camera.GetOpticalCenterY());
    // Both a null and an empty name leave the media field out, so a camera without background
    // media has no such field rather than an empty one.
    const char* media = BackgroundMediaName(camera);
    if (media && *media)
        mFile->WriteField(camera::kMedia, media);
    WriteCameraDisplay(camera);
}

// Second part of the camera body. WriteCamera ends by calling it, and it ends by calling
// WriteCameraAndLens, so one call to WriteCamera writes the whole sequence.
void YMoxWriterMox5::WriteCameraDisplay(const YMoxCamera& camera)
{
    mFile->WriteField(camera::kViewFrustumPlane, camera.GetViewFrustumPlane());
    mFile->WriteField(camera::kBackgroundMode, camera.GetBackgroundMode());
    mFile->WriteField(camera::kForegroundTransparent, camera.GetForegroundTransparent() ? 1 : 0);
    mFile->WriteField(camera::kBackgroundThreshold, camera.GetBackgroundThreshold());
    mFile->WriteField(camera::kDisplayMode, camera.GetDisplayMode());
    mFile->WriteField(camera::kViewFrustumPlaneDistance, camera.GetViewFrustumPlaneDistance());
    mFile->WriteField(camera::kViewFrustumPlaneDistanceMode, camera.GetViewFrustumPlaneDistanceMode());
    // The rows set both the field names and their order in the file, read from left to right and
    // then downwards. Each bool becomes 1 or 0.
    const std::pair<const char*, bool> flags[] = {
        {camera::kViewLookAt, camera.GetViewLookAt()},         {camera::kViewFrustum, camera.GetViewFrustum()},
        {camera::kShowGrid, camera.GetShowGrid()},             {camera::kShowAzimut, camera.GetShowAzimut()},
        {camera::kShowName, camera.GetShowName()},             {camera::kShowInfoOnMoving, camera.GetShowInfoOnMoving()},
        {camera::kShowTimeCode, camera.GetShowTimeCode()},     {camera::kDisplaySafeArea, camera.GetDisplaySafeArea()}};
    for (const auto& [name, on] : flags)
        mFile->WriteField(name, on ? 1 : 0);
    mFile->WriteField(camera::kSafeAreaStyle, camera.GetSafeAreaStyle());
    mFile->WriteField(camera::kDisplaySafeAreaOnRender, camera.GetDisplaySafeAreaOnRender() ? 1 : 0);
    mFile->WriteField(camera::kShowAudio, camera.GetShowAudio() ? 1 : 0);
    const YMoxColor background = camera.GetBackgroundColor();
    WriteTriple(camera::kBackgroundColor, background.red, background.green, background.blue);
    const YMoxColor audio = camera.GetAudioColor();
    WriteTriple(camera::kAudioColor, audio.red, audio.green, audio.blue);
    mFile->WriteField(camera::kUseFrameColor, camera.GetUseFrameColor() ? 1 : 0);
    const YMoxColor frame = camera.GetFrameColor();
    WriteTriple(camera::kFrameColor, frame.red, frame.green, frame.blue);
    WriteCameraAndLens(camera);
}

// Last part of the camera body, and the only one in a block of its own. Its first three fields
// each hold several unnamed values, so the order and the int or double kind of each call are part
// of the layout.
void YMoxWriterMox5::WriteCameraAndLens(const YMoxCamera& camera)
{
    mFile->FieldWriteBegin(camera::kCameraAndLens);
    mFile->FieldWriteBlockBegin();
    mFile->FieldWriteBegin(camera::kDepthOfField);
    // Two ints, then two doubles: the switch, the focus source, the angle and the distance. The
    // values are written even when the switch is 0, so the settings are kept while the effect is
    // off.
    mFile->FieldWriteInt(camera.GetUseDepthOfField() ? 1 : 0);
    mFile->FieldWriteInt(camera.GetFocusSource());
    mFile->FieldWriteDouble(camera.GetFocusAngle());
    mFile->FieldWriteDouble(camera.GetFocusDistance());
    mFile->FieldWriteEnd();
    mFile->FieldWriteBegin(camera::kAntialiasing);
    mFile->FieldWriteInt(camera.GetUseAntialiasing() ? 1 : 0);
    mFile->FieldWriteInt(camera.GetAntialiasingMethod());
    mFile->FieldWriteDouble(camera.GetAntialiasingIntensity());
    mFile->FieldWriteEnd();
    mFile->FieldWriteBegin(camera::kOverSampling);
    mFile->FieldWriteInt(camera.GetFrameSamplingCount());
    mFile->FieldWriteInt(camera.GetFrameSamplingType());
    mFile->FieldWriteInt(camera.GetUseAccumulationBuffer() ? 1 : 0);
    mFile->FieldWriteEnd();
    // Unlike the three fields before it, this one is a plain field with a single value inside the
    // block.
    mFile->WriteField(camera::kUseOverSamplingTime, camera.GetUseOverSamplingTime());
    mFile->FieldWriteBlockEnd();
    mFile->FieldWriteEnd();
}

void YMoxWriterMox5::WriteCameraSwitcherAttribute(const YMoxCameraSwitcher& switcher)
{
    // The type makes a switcher written below the root read back as one;
    // the "Switcher" record's reader does not need it.
    WriteTypeFlags(model::kCameraSwitcherType, {model::kCameraSwitcherType});
    mFile->WriteField(model5::kAnimationMode, model5::kAnimationModeGlobal);
    mFile->WriteField(common::kVersion, model5::kCameraSwitcherVersion);
    mFile->WriteField(cameraswitcher::kName, model5::kCameraSwitcherName);
    // The default camera index is the only value taken from the switcher; the other fields of this
    // body are constants.
    mFile->WriteField(cameraswitcher::kCameraId, switcher.GetDefaultCameraIndex());
    mFile->WriteField(cameraswitcher::kCameraName, cameraswitcher::kCameraNameValue);
}

void YMoxWriterMox5::WriteLight(const YMoxLight& light)
{
    WriteTypeFlags(model::kLightType, {model::kLightType});
    mFile->WriteField(model::kGeometryVersion, model5::kLightGeometryVersion);
    mFile->WriteField(model::kLightTypeVersion, model5::kLightTypeVersion);
    // The kind of light is kept here as a number; the type text above is the same for each light.
    mFile->WriteField(model::kLightTypeField, light.GetLightType());
    mFile->WriteField(model::kCastLight, light.GetCastLight() ? 1 : 0);
    const YMoxColor color = light.GetDefaultColor();
    WriteTriple(model::kColor, color.red, color.green, color.blue);
    // Like the colour before it and the two fields after it, this is the light's default value,
    // not one evaluated at some time.
    mFile->WriteField(model::kIntensity, light.GetDefaultIntensity());
    mFile->WriteField(model::kConeAngle, light.GetDefaultConeAngle());
    mFile->WriteField(model::kFog, light.GetDefaultFog());
}
