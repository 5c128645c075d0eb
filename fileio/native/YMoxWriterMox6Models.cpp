// The version-6000 writer: "Model" objects with their node attribute
// bodies, the object header every object kind shares, and generic nodes.
#include <utility>
#include <vector>

#include "fileio/YMoxObjectStore.h"
#include "fileio/YStreamOptionsMox.h"
#include "fileio/native/YMoxFileSchema.h"
#include "fileio/native/YMoxWriterMox6.h"
#include "fileio/native/YMoxWriterMox6Walk.h"
#include "geometry/YMoxMesh.h"
#include "geometry/YMoxNurb.h"
#include "geometry/YMoxPatch.h"
#include "kernel/YStringList.h"
#include "scene/YMoxGenericNode.h"
#include "scene/YMoxScene.h"
#include "scene/YMoxSceneRegistry.h"
#include "scene/attributes/YMoxCamera.h"
#include "scene/attributes/YMoxCameraSwitcher.h"
#include "scene/attributes/YMoxNodeAttribute.h"
#include "scene/attributes/YMoxNull.h"
#include "scene/attributes/YMoxSkeleton.h"
#include "scene/node/YMoxNode.h"

using namespace moxschema;

// --- object headers ------------------------------------------------------------------------

namespace {

// The type name an object header states. The camera switcher's attribute
// has no type name of its own, and its node would be written with an empty
// one: the header names it, so that a reader knows the switcher.
YString HeaderTypeName(const YMoxObject* object)
{
    if (object->GetObjectKind() == eMoxKindNode && static_cast<const YMoxNode*>(object)->GetCameraSwitcher())
        return YString(model::kCameraSwitcherType);
    return object->GetTypeName();
}

} // namespace

void YMoxWriterMox6::BeginObject(const char* kind, const YMoxObject* object)
{
    BeginObject(kind, object->GetName(), HeaderTypeName(object));
}

void YMoxWriterMox6::BeginObject(const char* kind, const char* name, const char* typeName)
{
    mFile->FieldWriteBegin(kind);
    mFile->FieldWriteString(name);
    mFile->FieldWriteString(typeName);
    mFile->FieldWriteBlockBegin();
}

void YMoxWriterMox6::EndObject()
{
    mFile->FieldWriteBlockEnd();
    mFile->FieldWriteEnd();
}

void YMoxWriterMox6::WriteProperties(YMoxObject* object)
{
    std::vector<YProperty*> properties;
    object->GetAnimatableProperties(properties);
    static_cast<void>(mFile->WriteProperties(properties));
}

// --- models ---------------------------------------------------------------------------------

void YMoxWriterMox6::WriteModelTree(YMoxNode* root)
{
    // One percentage before the children of each visited node (the root
    // first).
    ReportProgress();
    ForEachDescendantPreOrder(root, [this](YMoxNode* child) {
        WriteModel(child);
        ReportProgress();
    });
}

void YMoxWriterMox6::WriteModel(YMoxNode* node)
{
    if (!node)
        return;
    BeginObject(kind::kModel, node);
    WriteModelFields(node);
    WriteAttributeBody(node);
    EndObject();
}

void YMoxWriterMox6::WriteModelFields(YMoxNode* node)
{
    mFile->WriteField(common::kVersion, version::kModel);
    node->CopyPivotSetToProperties();
    std::vector<YProperty*> properties;
    node->GetAnimatableProperties(properties);
    // A node without attribute is a null in the file and reads back with a
    // null: it is written with a default null's properties, so that the
    // node read back writes the same file.
    if (!node->GetNodeAttribute()) {
        if (!mBareNodeProperties)
            mBareNodeProperties = std::make_unique<YMoxNullProperties>();
        for (int i = 0; i < mBareNodeProperties->GetPropertyCount(); ++i)
            properties.push_back(mBareNodeProperties->GetProperty(i));
    }
    static_cast<void>(mFile->WriteProperties(properties));
    mFile->WriteField(common::kMultiLayer, node->GetMultiLayer() ? 1 : 0);
    mFile->WriteField(model::kMultiTake, node->GetMultiTake() ? 1 : 0);
    if (!node->GetVisibility())
        mFile->WriteField(model::kHidden, model::kHiddenValue);
    const int shading = node->GetShadingMode();
    if (shading >= 1 && shading <= 5)
        mFile->WriteField(model::kShading, model::kShadingLetters[shading]);
    const int culling = node->GetCullingMode();
    mFile->WriteField(model::kCulling, model::kCullingTexts[culling >= 0 && culling <= 2 ? culling : 0]);
}

void YMoxWriterMox6::WriteAttributeBody(YMoxNode* node)
{
    YMoxNodeAttribute* attribute = node->GetNodeAttribute();
    if (!attribute) {
        WriteNullBody(nullptr);
        return;
    }
    const bool geometry = Option(0);
    switch (attribute->GetAttributeType()) {
    case eMoxAttributeNull:
        WriteNullBody(node);
        break;
    case eMoxAttributeMarker:
        WriteNodeTypeFields(node);
        break;
    case eMoxAttributeSkeleton: {
        const int type = static_cast<YMoxSkeleton*>(attribute)->GetSkeletonType();
        // An effector shares the root's type name; the body states its own
        // type, else a reader would make it a root.
        if (type == eMoxSkeletonEffector && attribute->GetNode())
            WriteTypeFlags(YString(model::kEffectorType), attribute->GetNode()->GetTypeFlags());
        else if (type >= 0 && type <= 3 && attribute->GetNode())
            WriteNodeTypeFields(attribute->GetNode());
        break;
    }
    case eMoxAttributeCamera:
        WriteCameraBody(node);
        break;
    case eMoxAttributeLight:
        WriteLightBody();
        break;
    case eMoxAttributeCameraSwitcher:
        if (geometry)
            WriteCameraSwitcherBody(node);
        else
            WriteNullBody(nullptr);
        break;
    case eMoxAttributeMesh:
    case eMoxAttributeNurb:
    case eMoxAttributePatch:
        // Without geometry a surface is stored as a null; its properties
        // are in the block all the same.
        if (!geometry)
            WriteNullBody(nullptr);
        else if (auto* mesh = dynamic_cast<YMoxMesh*>(attribute))
            WriteMeshBody(node, *mesh);
        else if (auto* nurb = dynamic_cast<YMoxNurb*>(attribute))
            WriteNurbBody(node, *nurb);
        else if (auto* patch = dynamic_cast<YMoxPatch*>(attribute))
            WritePatchBody(node, *patch);
        break;
    case eMoxAttributeOptical:
        // No body, but the type: a model without one is read as a mesh.
        if (geometry)
            WriteNodeTypeFields(node);
        else
            WriteNullBody(nullptr);
        break;
    default:
        // Shapes have no body when geometry is on.
        if (!geometry)
            WriteNullBody(nullptr);
        break;
    }
}

void YMoxWriterMox6::WriteTypeFlags(const YString& typeName, const YStringList& flags)
{
    mFile->WriteField(common::kType, typeName);
    mFile->FieldWriteBegin(common::kTypeFlags);
    for (int i = 0; i < flags.GetCount(); ++i)
        mFile->FieldWriteString(flags.GetStringAt(i));
    mFile->FieldWriteEnd();
}

void YMoxWriterMox6::WriteNullBody(YMoxNode* node)
{
    // A null node (or none: a node written as a null without attribute).
    YMoxNodeAttribute* attribute = node ? node->GetNodeAttribute() : nullptr;
    if (attribute) {
        WriteTypeFlags(attribute->GetTypeName(), attribute->GetTypeFlags());
        return;
    }
    YStringList flags;
    flags.Add(model::kNullType, 0);
    WriteTypeFlags(YString(model::kNullType), flags);
}

void YMoxWriterMox6::WriteNodeTypeFields(YMoxNode* node)
{
    WriteTypeFlags(node->GetTypeName(), node->GetTypeFlags());
}

void YMoxWriterMox6::WriteCameraBody(YMoxNode* node)
{
    auto* camera = static_cast<YMoxCamera*>(node->GetNodeAttribute());
    YMoxNode* owner = camera->GetNode();
    if (!owner)
        return;
    WriteNodeTypeFields(owner);
    mFile->WriteField(model::kGeometryVersion, version::kGeometry);
    const YVector4 position = camera->GetPosition();
    const YVector4 up = camera->GetUpVector();
    const YVector4 lookAt = camera->GetInterestPosition();
    const std::pair<const char*, const YVector4*> vectors[] = {
        {camera::kPosition, &position}, {camera::kUp, &up}, {camera::kLookAt, &lookAt}};
    for (const auto& [name, v] : vectors) {
        const double xyz[] = {v->x, v->y, v->z};
        mFile->WriteFieldArray(name, xyz, 3);
    }
    mFile->WriteField(camera::kShowInfoOnMoving, camera->GetShowInfoOnMoving() ? 1 : 0);
    mFile->WriteField(camera::kShowAudio, camera->GetShowAudio() ? 1 : 0);
    const YMoxColor audio = camera->GetAudioColor();
    const double rgb[] = {audio.red, audio.green, audio.blue};
    mFile->WriteFieldArray(camera::kAudioColor, rgb, 3);
}

void YMoxWriterMox6::WriteCameraSwitcherBody(YMoxNode* node)
{
    auto* switcher = static_cast<YMoxCameraSwitcher*>(node->GetNodeAttribute());
    // The type the reader makes the model's attribute from.
    YStringList flags;
    flags.Add(model::kCameraSwitcherType, 0);
    WriteTypeFlags(YString(model::kCameraSwitcherType), flags);
    mFile->WriteField(common::kVersion, version::kCameraSwitcher);
    mFile->WriteField(cameraswitcher::kName, cameraswitcher::kNodeName);
    mFile->WriteField(cameraswitcher::kCameraId, switcher->GetDefaultCameraIndex());
    mFile->WriteField(cameraswitcher::kCameraName, cameraswitcher::kCameraNameValue);
    mFile->FieldWriteBegin(cameraswitcher::kCameraIndexName);
    for (int i = 0; i < switcher->GetCameraNameCount(); ++i)
        mFile->FieldWriteString(switcher->GetCameraName(i));
    mFile->FieldWriteEnd();
}

void YMoxWriterMox6::WriteLightBody()
{
    YStringList flags;
    flags.Add(model::kLightType, 0);
    WriteTypeFlags(YString(model::kLightType), flags);
    mFile->WriteField(model::kGeometryVersion, version::kGeometry);
}

// --- generic nodes ------------------------------------------------------------------------

void YMoxWriterMox6::WriteGenericNodes(YMoxScene& scene)
{
    for (int i = 0; i < scene.GetGenericNodeCount(); ++i) {
        YMoxGenericNode* node = scene.GetGenericNode(i);
        if (!node)
            continue;
        BeginObject(kind::kGenericNode, node);
        mFile->WriteField(common::kVersion, version::kGenericNode);
        WriteProperties(node);
        EndObject();
    }
}

