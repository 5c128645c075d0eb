// The version-6000 writer: control-set plugs and characters ("Constraint"
// objects with their links' names and offsets; the linked models travel as
// connections).
#include "character/YCharacterLinkTable.h"
#include "character/YMoxCharacter.h"
#include "character/YMoxCharacterLink.h"
#include "character/YMoxCharacterProperties.h"
#include "character/YMoxControlSetPlug.h"
#include "fileio/YMoxObjectStore.h"
#include "fileio/native/YMoxFileSchema.h"
#include "fileio/native/YMoxWriterMox6.h"
#include "scene/YMoxScene.h"
#include "scene/node/YMoxNode.h"

using namespace moxschema;

// Control-set plugs and characters each go out as one object, opened by BeginObject and closed by
// EndObject, with null entries skipped. For a character, control runs from WriteCharacterObjects
// through WriteCharacterObject to WriteCharacterLinks, which lays out the fields and blocks that
// WriteCharacterLink fills. All of them write in sequence to the shared mFile, so each begin call
// needs its matching end call in reverse order.
void YMoxWriterMox6::WriteControlSetPlugs(YMoxScene& scene)
{
    for (int i = 0; i < scene.GetControlSetPlugCount(); ++i) {
        YMoxControlSetPlug* plug = scene.GetControlSetPlug(i);
        if (!plug)
            continue;
        BeginObject(kind::kControlSetPlug, plug);
        mFile->WriteField(common::kType, plug->GetTypeName());
        mFile->WriteField(common::kMultiLayer, 0);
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

// Writes only the contents of a link's block, which the caller must already have opened. A null
// link, or one IsStoredLink rejects, writes nothing.
void YMoxWriterMox6::WriteCharacterLink(const YMoxCharacterLink* link, const YMoxScene& scene)
{
    if (!link || !IsStoredLink(*link, scene))
        return;
    // An unnamed link has no name field, but its offsets are still written.
    if (!link->name.IsEmpty())
        mFile->WriteField(common::kName, link->name.Buffer());
    // The order here must match character::kOffsets, since the two are paired by index: i = 4
    // writes rotationOffset.y under kOffsets[4].
    const double offsets[] = {link->translationOffset.x, link->translationOffset.y, link->translationOffset.z,
                              link->rotationOffset.x,    link->rotationOffset.y,    link->rotationOffset.z,
                              link->scalingOffset.x,     link->scalingOffset.y,     link->scalingOffset.z};
    for (int i = 0; i < 9; ++i)
        mFile->WriteField(character::kOffsets[i], offsets[i]);
}

void YMoxWriterMox6::WriteCharacterLinks(const YMoxCharacter* character, const YMoxScene& scene)
{
    // A single link keeps its field even when there is nothing to store; its block is then empty.
    for (const auto& [field, id] : character::kSingleLinks) {
        mFile->FieldWriteBegin(field);
        mFile->FieldWriteBlockBegin();
        WriteCharacterLink(character->GetLinkRecord(id), scene);
        mFile->FieldWriteBlockEnd();
        mFile->FieldWriteEnd();
    }
    for (const auto& [field, group] : character::kLinkGroups) {
        mFile->FieldWriteBegin(field);
        mFile->FieldWriteBlockBegin();
        for (int row = 0; row < GetCharacterGroupCount(group); ++row) {
            // Tested before the entry is opened, so that, unlike a single link, a group's missing
            // link leaves no empty entry.
            const YMoxCharacterLink* link = character->GetLinkRecord(GetCharacterGroupElementId(group, row));
            if (!link || !IsStoredLink(*link, scene))
                continue;
            mFile->FieldWriteBegin(common::kLink);
            // The element name identifies the row, not its position: if row 1 of 0..2 is skipped,
            // row 2 still carries its own name.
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
    BeginObject(kind::kConstraint, character);
    mFile->WriteField(common::kType, character::kCharacterType);
    mFile->WriteField(common::kMultiLayer, 0);
    WriteProperties(character);
    // These three values are constants, written alike for every character whatever its state.
    mFile->WriteField(character::kCharacterize, 1);
    mFile->WriteField(character::kLockTransform, 0);
    mFile->WriteField(character::kLockPick, 0);
    WriteCharacterLinks(character, scene);
    EndObject();
}
