// The version-6000 writer: "Model" objects with their node attribute
// bodies, generic nodes, control-set plugs and characters.
#include <utility>
#include <vector>

#include "character/YCharacterLinkTable.h"
#include "character/YMoxCharacter.h"
#include "character/YMoxCharacterLink.h"
#include "character/YMoxCharacterProperties.h"
#include "character/YMoxControlSetPlug.h"
#include "fileio/YMoxObjectStore.h"
#include "fileio/YStreamOptionsMox.h"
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
#include "scene/attributes/YMoxSkeleton.h"
#include "scene/node/YMoxNode.h"

// --- object headers ------------------------------------------------------------------------

void YMoxWriterMox6::BeginObject(const char* kind, const YMoxObject* object)
{
    mFile->FieldWriteBegin(kind);
    mFile->FieldWriteString(object->GetName());
    mFile->FieldWriteString(object->GetTypeName());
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
    BeginObject("Model", node);
    WriteModelFields(node);
    WriteAttributeBody(node);
    EndObject();
}

void YMoxWriterMox6::WriteModelFields(YMoxNode* node)
{
    mFile->FieldWriteBegin("Version");
    mFile->FieldWriteInt(231);
    mFile->FieldWriteEnd();
    node->CopyPivotSetToProperties();
    WriteProperties(node);
    mFile->FieldWriteBegin("MultiLayer");
    mFile->FieldWriteInt(node->GetMultiLayer() ? 1 : 0);
    mFile->FieldWriteEnd();
    mFile->FieldWriteBegin("MultiTake");
    mFile->FieldWriteInt(node->GetMultiTake() ? 1 : 0);
    mFile->FieldWriteEnd();
    if (!node->GetVisibility()) {
        mFile->FieldWriteBegin("Hidden");
        mFile->FieldWriteString("True");
        mFile->FieldWriteEnd();
    }
    static const char kShading[] = {0, 'W', 'F', 'Y', 'T', 'U'};
    const int shading = node->GetShadingMode();
    if (shading >= 1 && shading <= 5) {
        mFile->FieldWriteBegin("Shading");
        mFile->FieldWriteChar(kShading[shading]);
        mFile->FieldWriteEnd();
    }
    static const char* const kCulling[] = {"CullingOff", "CullingOnCCW", "CullingOnCW"};
    const int culling = node->GetCullingMode();
    mFile->FieldWriteBegin("Culling");
    mFile->FieldWriteString(culling >= 0 && culling <= 2 ? kCulling[culling] : "CullingOff");
    mFile->FieldWriteEnd();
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
        if (type >= 0 && type <= 3 && attribute->GetNode())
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
    default:
        // Shapes and optical attributes have no body when geometry is on.
        if (!geometry)
            WriteNullBody(nullptr);
        break;
    }
}

void YMoxWriterMox6::WriteTypeFlags(const YString& typeName, const YStringList& flags)
{
    mFile->FieldWriteBegin("Type");
    mFile->FieldWriteString(typeName);
    mFile->FieldWriteEnd();
    mFile->FieldWriteBegin("TypeFlags");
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
    flags.Add("Null", 0);
    WriteTypeFlags(YString("Null"), flags);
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
    mFile->FieldWriteBegin("GeometryVersion");
    mFile->FieldWriteInt(124);
    mFile->FieldWriteEnd();
    const YVector4 position = camera->GetPosition();
    const YVector4 up = camera->GetUpVector();
    const YVector4 lookAt = camera->GetInterestPosition();
    const std::pair<const char*, const YVector4*> vectors[] = {
        {"Position", &position}, {"Up", &up}, {"LookAt", &lookAt}};
    for (const auto& [name, v] : vectors) {
        mFile->FieldWriteBegin(name);
        mFile->FieldWriteDouble(v->x);
        mFile->FieldWriteDouble(v->y);
        mFile->FieldWriteDouble(v->z);
        mFile->FieldWriteEnd();
    }
    mFile->FieldWriteBegin("ShowInfoOnMoving");
    mFile->FieldWriteInt(camera->GetShowInfoOnMoving() ? 1 : 0);
    mFile->FieldWriteEnd();
    mFile->FieldWriteBegin("ShowAudio");
    mFile->FieldWriteInt(camera->GetShowAudio() ? 1 : 0);
    mFile->FieldWriteEnd();
    const YMoxColor audio = camera->GetAudioColor();
    mFile->FieldWriteBegin("AudioColor");
    mFile->FieldWriteDouble(audio.red);
    mFile->FieldWriteDouble(audio.green);
    mFile->FieldWriteDouble(audio.blue);
    mFile->FieldWriteEnd();
}

void YMoxWriterMox6::WriteCameraSwitcherBody(YMoxNode* node)
{
    auto* switcher = static_cast<YMoxCameraSwitcher*>(node->GetNodeAttribute());
    mFile->FieldWriteBegin("Version");
    mFile->FieldWriteInt(101);
    mFile->FieldWriteEnd();
    mFile->FieldWriteBegin("Name");
    mFile->FieldWriteString("Model::Camera Switcher");
    mFile->FieldWriteEnd();
    mFile->FieldWriteBegin("CameraId");
    mFile->FieldWriteInt(switcher->GetDefaultCameraIndex());
    mFile->FieldWriteEnd();
    mFile->FieldWriteBegin("CameraName");
    mFile->FieldWriteInt(100);
    mFile->FieldWriteEnd();
    mFile->FieldWriteBegin("CameraIndexName");
    for (int i = 0; i < switcher->GetCameraNameCount(); ++i)
        mFile->FieldWriteString(switcher->GetCameraName(i));
    mFile->FieldWriteEnd();
}

void YMoxWriterMox6::WriteLightBody()
{
    YStringList flags;
    flags.Add("Light", 0);
    WriteTypeFlags(YString("Light"), flags);
    mFile->FieldWriteBegin("GeometryVersion");
    mFile->FieldWriteInt(124);
    mFile->FieldWriteEnd();
}

// --- generic nodes, control-set plugs, characters ------------------------------------------

void YMoxWriterMox6::WriteGenericNodes(YMoxScene& scene)
{
    for (int i = 0; i < scene.GetGenericNodeCount(); ++i) {
        YMoxGenericNode* node = scene.GetGenericNode(i);
        if (!node)
            continue;
        BeginObject("GenericNode", node);
        mFile->FieldWriteBegin("Version");
        mFile->FieldWriteInt(100);
        mFile->FieldWriteEnd();
        WriteProperties(node);
        EndObject();
    }
}

void YMoxWriterMox6::WriteControlSetPlugs(YMoxScene& scene)
{
    for (int i = 0; i < scene.GetControlSetPlugCount(); ++i) {
        YMoxControlSetPlug* plug = scene.GetControlSetPlug(i);
        if (!plug)
            continue;
        BeginObject("ControlSetPlug", plug);
        mFile->FieldWriteBegin("Type");
        mFile->FieldWriteString(plug->GetTypeName());
        mFile->FieldWriteEnd();
        mFile->FieldWriteBegin("MultiLayer");
        mFile->FieldWriteInt(0);
        mFile->FieldWriteEnd();
        WriteProperties(plug);
        EndObject();
    }
}

void YMoxWriterMox6::WriteCharacterObjects(YMoxScene& scene)
{
    for (int i = 0; i < scene.GetCharacterCount(); ++i) {
        if (YMoxCharacter* character = scene.GetCharacter(i))
            WriteCharacterObject(character, scene);
    }
}

namespace {

// The single-link fields and the group fields of a character object.
const std::pair<const char*, int> kSingleLinks[] = {
    {"REFERENCE", 67}, {"LEFT_FLOOR", 68}, {"RIGHT_FLOOR", 69}, {"LEFT_HANDFLOOR", 88}, {"RIGHT_HANDFLOOR", 89}};
const std::pair<const char*, int> kLinkGroups[] = {
    {"BASE", 0},     {"AUXILIARY", 1}, {"SPINE", 2},     {"NECK", 9},      {"ROLL", 3},  {"SPECIAL", 4},
    {"LEFTHAND", 5}, {"RIGHTHAND", 6}, {"LEFTFOOT", 10}, {"RIGHTFOOT", 11}, {"PROPS", 7}};

// Whether a link is stored: set, and its node in the scene or its name
// given.
bool IsStoredLink(const YMoxCharacterLink* link, const YMoxScene& scene)
{
    return link && link->IsSet() &&
           ((link->node && link->node->GetSceneRegistry() == scene.GetSceneRegistry()) || !link->name.IsEmpty());
}

} // namespace

void YMoxWriterMox6::WriteCharacterLink(const YMoxCharacterLink* link, const YMoxScene& scene)
{
    if (!IsStoredLink(link, scene))
        return;
    if (!link->name.IsEmpty()) {
        mFile->FieldWriteBegin("NAME");
        mFile->FieldWriteString(link->name);
        mFile->FieldWriteEnd();
    }
    const std::pair<const char*, double> offsets[] = {
        {"TOFFSETX", link->translationOffset.x}, {"TOFFSETY", link->translationOffset.y},
        {"TOFFSETZ", link->translationOffset.z}, {"ROFFSETX", link->rotationOffset.x},
        {"ROFFSETY", link->rotationOffset.y},    {"ROFFSETZ", link->rotationOffset.z},
        {"SOFFSETX", link->scalingOffset.x},     {"SOFFSETY", link->scalingOffset.y},
        {"SOFFSETZ", link->scalingOffset.z}};
    for (const auto& [name, value] : offsets) {
        mFile->FieldWriteBegin(name);
        mFile->FieldWriteDouble(value);
        mFile->FieldWriteEnd();
    }
}

void YMoxWriterMox6::WriteCharacterLinks(const YMoxCharacter* character, const YMoxScene& scene)
{
    for (const auto& [field, id] : kSingleLinks) {
        mFile->FieldWriteBegin(field);
        mFile->FieldWriteBlockBegin();
        WriteCharacterLink(character->GetLinkRecord(id), scene);
        mFile->FieldWriteBlockEnd();
        mFile->FieldWriteEnd();
    }
    for (const auto& [field, group] : kLinkGroups) {
        mFile->FieldWriteBegin(field);
        mFile->FieldWriteBlockBegin();
        for (int row = 0; row < GetCharacterGroupCount(group); ++row) {
            const YMoxCharacterLink* link = character->GetLinkRecord(GetCharacterGroupElementId(group, row));
            if (!IsStoredLink(link, scene))
                continue;
            mFile->FieldWriteBegin("LINK");
            mFile->FieldWriteString(GetCharacterGroupElementName(group, row));
            mFile->FieldWriteBlockBegin();
            WriteCharacterLink(link, scene);
            mFile->FieldWriteBlockEnd();
            mFile->FieldWriteEnd();
        }
        mFile->FieldWriteBlockEnd();
        mFile->FieldWriteEnd();
    }
}

void YMoxWriterMox6::WriteCharacterObject(YMoxCharacter* character, YMoxScene& scene)
{
    // The properties are refreshed from the solver parameters first, so
    // that parameters set after the character was made are stored.
    if (auto* properties = dynamic_cast<YMoxCharacterProperties*>(character->GetProperties()))
        properties->RefreshFromParameters();
    BeginObject("Constraint", character);
    mFile->FieldWriteBegin("Type");
    mFile->FieldWriteString("Character");
    mFile->FieldWriteEnd();
    mFile->FieldWriteBegin("MultiLayer");
    mFile->FieldWriteInt(0);
    mFile->FieldWriteEnd();
    WriteProperties(character);
    const std::pair<const char*, int> flags[] = {{"CHARACTERIZE", 1}, {"LOCK_XFORM", 0}, {"LOCK_PICK", 0}};
    for (const auto& [name, value] : flags) {
        mFile->FieldWriteBegin(name);
        mFile->FieldWriteInt(value);
        mFile->FieldWriteEnd();
    }
    WriteCharacterLinks(character, scene);
    EndObject();
}
