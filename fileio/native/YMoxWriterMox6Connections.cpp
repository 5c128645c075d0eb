// The version-6000 writer: "Connections".
//
// Each object's links are written once: the walk from the root follows the
// property sets connected to each object (depth first, in connection order,
// as a recursion would) with a stack of its own and a record of the objects
// written, so that an object reached through many others, or through a
// cycle, is written once and the walk ends.
#include <unordered_set>
#include <utility>
#include <vector>

#include "character/YMoxCharacter.h"
#include "character/YMoxCharacterProperties.h"
#include "character/YMoxControlSetPlug.h"
#include "fileio/YMoxObjectStore.h"
#include "fileio/YStreamOptionsMox.h"
#include "fileio/native/YMoxFileSchema.h"
#include "fileio/native/YMoxWriterMox6.h"
#include "geometry/YMoxDeformer.h"
#include "geometry/YMoxMaterial.h"
#include "geometry/YMoxPose.h"
#include "geometry/YMoxTexture.h"
#include "geometry/YMoxVideo.h"
#include "object/YMoxPropertyHandler.h"
#include "object/YProperty.h"
#include "scene/YMoxGenericNode.h"
#include "scene/YMoxScene.h"
#include "scene/node/YMoxNode.h"
#include "scene/node/YMoxNodeProperties.h"

using namespace moxschema;

namespace {

// The scene object whose properties a property set declares; null for a
// set of no known kind.
YMoxObject* OwnerOf(YObject* set)
{
    if (auto* s = dynamic_cast<YMoxNodeProperties*>(set))
        return s->GetNode();
    if (auto* s = dynamic_cast<YMoxMaterialProperties*>(set))
        return s->GetOwner();
    if (auto* s = dynamic_cast<YMoxTextureProperties*>(set))
        return s->GetOwner();
    if (auto* s = dynamic_cast<YMoxVideoProperties*>(set))
        return s->GetOwner();
    if (auto* s = dynamic_cast<YMoxDeformerProperties*>(set))
        return s->GetOwner();
    if (auto* s = dynamic_cast<YMoxGenericNodeProperties*>(set))
        return s->GetOwner();
    if (auto* s = dynamic_cast<YMoxPoseProperties*>(set))
        return s->GetOwner();
    if (auto* s = dynamic_cast<YMoxCharacterProperties*>(set))
        return s->GetOwnerCharacter();
    if (auto* s = dynamic_cast<YMoxControlSetPlugProperties*>(set))
        return s->GetOwner();
    return nullptr;
}

} // namespace

void YMoxWriterMox6::WriteConnect(YPlug* source, YPlug* destination)
{
    auto* sourceSet = dynamic_cast<YMoxPropertyHandler*>(source);
    YMoxObject* sourceOwner = sourceSet ? OwnerOf(sourceSet) : nullptr;
    if (!sourceOwner)
        return;
    if (auto* set = dynamic_cast<YMoxPropertyHandler*>(destination)) {
        YMoxObject* owner = OwnerOf(set);
        if (!owner)
            return;
        mFile->FieldWriteBegin(connection::kConnect);
        mFile->FieldWriteString(connection::kObjectObject);
        mFile->FieldWriteString(sourceOwner->GetName());
        mFile->FieldWriteString(owner->GetName());
        mFile->FieldWriteEnd();
        return;
    }
    if (auto* property = dynamic_cast<YProperty*>(destination)) {
        YMoxObject* owner = OwnerOf(property->GetOwnerObject());
        if (!owner)
            return;
        mFile->FieldWriteBegin(connection::kConnect);
        mFile->FieldWriteString(connection::kObjectProperty);
        mFile->FieldWriteString(sourceOwner->GetName());
        mFile->FieldWriteString(owner->GetName());
        mFile->FieldWriteString(property->GetName());
        mFile->FieldWriteEnd();
    }
}

void YMoxWriterMox6::WriteOwnConnections(YMoxObject* object)
{
    YMoxPropertyHandler* set = object->GetProperties();
    if (!set)
        return;
    for (int i = 0; i < set->GetSrcCount(); ++i) {
        if (YPlug* source = set->GetSrc(i))
            WriteConnect(source, set);
    }
    for (int p = 0; p < set->GetPropertyCount(); ++p) {
        YProperty* property = set->GetProperty(p);
        if (!property)
            continue;
        for (int i = 0; i < property->GetSrcCount(); ++i) {
            if (YPlug* source = property->GetSrc(i))
                WriteConnect(source, property);
        }
    }
}

void YMoxWriterMox6::WriteObjectConnections(YMoxObject* top, bool recursive)
{
    // Pending (object, follow its sources) pairs; the sources are pushed in
    // reverse so that the first is taken next, as the recursion did.
    std::vector<std::pair<YMoxObject*, bool>> stack;
    std::vector<YMoxObject*> owners;
    stack.emplace_back(top, recursive);
    while (!stack.empty()) {
        auto [object, follow] = stack.back();
        stack.pop_back();
        if (mConnectionsWritten.insert(object).second)
            WriteOwnConnections(object);
        // An object first reached without its sources followed may be
        // reached again with them.
        if (!follow || !mConnectionsFollowed.insert(object).second)
            continue;
        YMoxPropertyHandler* set = object->GetProperties();
        if (!set)
            continue;
        const int kind = object->GetObjectKind();
        owners.clear();
        for (int i = 0; i < set->GetSrcCount(); ++i) {
            YMoxObject* owner = OwnerOf(dynamic_cast<YMoxPropertyHandler*>(set->GetSrc(i)));
            if (owner)
                owners.push_back(owner);
        }
        for (auto it = owners.rbegin(); it != owners.rend(); ++it) {
            const int ownerKind = (*it)->GetObjectKind();
            const bool next = kind == eMoxKindNode ||
                              (kind == eMoxKindGenericNode && ownerKind != eMoxKindNode &&
                               ownerKind != eMoxKindGenericNode);
            stack.emplace_back(*it, next);
        }
    }
}

void YMoxWriterMox6::WriteConnections(YMoxScene& scene)
{
    mConnectionsWritten.clear();
    mConnectionsFollowed.clear();
    mFile->FieldWriteBegin(section::kConnections);
    mFile->FieldWriteBlockBegin();
    YMoxNode* root = scene.GetRootNode();
    const YString name = root->GetName();
    root->SetName(connection::kRootName);
    WriteObjectConnections(root, true);
    root->SetName(name);
    if (Option(8)) {
        for (int i = 0; i < scene.GetControlSetPlugCount(); ++i) {
            if (YMoxControlSetPlug* plug = scene.GetControlSetPlug(i))
                WriteObjectConnections(plug, false);
        }
        for (int i = 0; i < scene.GetCharacterCount(); ++i) {
            if (YMoxCharacter* character = scene.GetCharacter(i))
                WriteObjectConnections(character, false);
        }
    }
    mFile->FieldWriteBlockEnd();
    mFile->FieldWriteEnd();
    mConnectionsWritten.clear();
    mConnectionsFollowed.clear();
}
