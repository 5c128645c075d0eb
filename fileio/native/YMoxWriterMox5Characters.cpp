// The version-5800 writer: one "CHARACTER" record per character.
//
// A record holds everything about its character: its name and input, its
// links by group (with the linked models' names and the offsets), the
// solver parameters ("FILTERSET"), the game-mode parents and the control
// set with its effectors. The rows of the link table's first file version
// are written whatever their state, their offsets twice, as files of this
// layout always held them; later rows only when stored.
#include <cstddef>
#include <utility>

#include "character/YCharacterLinkTable.h"
#include "character/YCharacterParameterTable.h"
#include "character/YCharacterParameters.h"
#include "character/YMoxCharacter.h"
#include "character/YMoxCharacterLink.h"
#include "character/YMoxControlSet.h"
#include "fileio/YMoxObjectStore.h"
#include "fileio/native/YMoxFileSchema.h"
#include "fileio/native/YMoxWriterMox5.h"
#include "scene/YMoxScene.h"
#include "scene/node/YMoxNode.h"

using namespace moxschema;

namespace {

// A row of the first file version is written whatever its state.
bool IsForcedRow(int group, int row)
{
    // The comparison includes kLinkVersion4000 itself, so a row of exactly that version is forced,
    // and one of any higher version depends on IsStoredLink.
    return GetCharacterGroupElementVersion(group, row) <= ycharacter::kLinkVersion4000;
}

} // namespace

// Writes the records in the scene's order; an empty slot is passed over.
void YMoxWriterMox5::WriteCharacters(YMoxScene& scene)
{
    for (int i = 0; i < scene.GetCharacterCount(); ++i) {
        if (const YMoxCharacter* character = scene.GetCharacter(i))
            WriteCharacter(*character, scene);
    }
}

void YMoxWriterMox5::WriteCharacter(const YMoxCharacter& character, const YMoxScene& scene)
{
    mFile->FieldWriteBegin(character::kCharacter);
    mFile->FieldWriteBlockBegin();
    // These three values are constants and do not reflect the character's state. The control set
    // further down writes its own two lock fields from real settings.
    mFile->WriteField(character::kCharacterize, 1);
    mFile->WriteField(character::kLockTransform, 0);
    mFile->WriteField(character::kLockPick, 0);
    // The character's name is stored under the constraint field; no separate name field is written
    // at this level.
    mFile->WriteField(character::kConstraint, character.GetName());
    WriteCharacterInput(character, scene);
    for (const auto& [field, id] : character::kSingleLinks) {
        mFile->FieldWriteBegin(field);
        mFile->FieldWriteBlockBegin();
        // Passing true as forced means a single link gets its offsets twice even when it is not
        // stored; the values are then the defaults.
        WriteLinkBody(*character.GetLinkRecord(id), true, scene);
        mFile->FieldWriteBlockEnd();
        mFile->FieldWriteEnd();
    }
    for (const auto& [field, group] : character::kLinkGroups)
        WriteLinkGroup(character, field, group, scene);
    WriteParameters(*character.GetParameters());
    // This group is written by the same method as the groups above but takes its place after the
    // parameters, which is why it is not part of the loop.
    WriteLinkGroup(character, character::kGameModeParents.name, character::kGameModeParents.id, scene);
    WriteControlSet(*character.GetControlSet(), scene);
    mFile->FieldWriteBlockEnd();
    mFile->FieldWriteEnd();
}

void YMoxWriterMox5::WriteCharacterInput(const YMoxCharacter& character, const YMoxScene& scene)
{
    const int type = character.GetInputType();
    mFile->WriteField(character::kInputType, type);
    // With an actor as input the type stands alone: neither of the two index fields below is
    // written.
    if (type == YMoxCharacter::eInputActor)
        return;
    int position = scene5::kNoIndex;
    if (type == YMoxCharacter::eInputCharacter) {
        // The input is found by comparing pointers in the scene's character list: if it is the
        // third character, position becomes 2. A null input, or one that is not in this scene,
        // leaves position at kNoIndex.
        const YMoxObject* input = character.GetInputObject();
        for (int i = 0; input && i < scene.GetCharacterCount(); ++i) {
            if (scene.GetCharacter(i) == input) {
                position = i;
                break;
            }
        }
    }
    // Actors have returned above, so the actor index is kNoIndex for whatever gets here; both
    // fields are written even when neither names anything.
    mFile->WriteField(character::kActorIndex, scene5::kNoIndex);
    mFile->WriteField(character::kCharacterIndex, position);
}

void YMoxWriterMox5::WriteLinkGroup(const YMoxCharacter& character, const char* field, int group,
                                    const YMoxScene& scene)
{
    // The group's field and block are written even if no row qualifies, which leaves an empty
    // block.
    mFile->FieldWriteBegin(field);
    mFile->FieldWriteBlockBegin();
    for (int row = 0; row < GetCharacterGroupCount(group); ++row) {
        const YMoxCharacterLink* link = character.GetLinkRecord(GetCharacterGroupElementId(group, row));
        const bool forced = IsForcedRow(group, row);
        // A row without a record is skipped even when forced. For the others, forced is tested
        // first, and IsStoredLink decides only about later rows.
        if (!link || (!forced && !IsStoredLink(*link, scene)))
            continue;
        mFile->FieldWriteBegin(common::kLink);
        // The row's name is a value of the link field, so it has to be written before the block
        // opens.
        mFile->FieldWriteString(GetCharacterGroupElementName(group, row));
        mFile->FieldWriteBlockBegin();
        WriteLinkBody(*link, forced, scene);
        mFile->FieldWriteBlockEnd();
        mFile->FieldWriteEnd();
    }
    mFile->FieldWriteBlockEnd();
    mFile->FieldWriteEnd();
}

// Offsets come out as one set or two, nine fields each. Stored and forced gives the link's own set
// twice (18 fields), stored only gives it once, forced only gives the default set twice, and
// neither writes nothing.
void YMoxWriterMox5::WriteLinkBody(const YMoxCharacterLink& link, bool forced, const YMoxScene& scene)
{
    const YMoxCharacterLink defaults;
    const bool stored = IsStoredLink(link, scene);
    if (stored) {
        // A stored link may have a node, a name, both or neither, so each is tested by itself; the
        // offsets follow in any case.
        if (link.node)
            mFile->WriteField(character::kModel, link.node->GetName());
        if (!link.name.IsEmpty())
            mFile->WriteField(common::kName, link.name.Buffer());
        WriteOffsets(link);
    } else if (forced) {
        WriteOffsets(defaults);
    }
    // This is the second set. It repeats the same field names with the same values as the first,
    // and stays outside the branches because both forced cases need it.
    if (forced)
        WriteOffsets(stored ? link : defaults);
}

void YMoxWriterMox5::WriteOffsets(const YMoxCharacterLink& link)
{
    // Pointers to the three vectors let one loop cover all nine fields: i / 3 picks the vector and
    // i % 3 its component. For i = 5 that is the rotation offset's third component. A fourth
    // component is not written.
    const YVector4* const offsets[] = {&link.translationOffset, &link.rotationOffset, &link.scalingOffset};
    for (int i = 0; i < 9; ++i)
        mFile->WriteField(character::kOffsets[i], (*offsets[i / 3])[i % 3]);
}

void YMoxWriterMox5::WriteParameters(const YCharacterParameters& parameters)
{
    mFile->FieldWriteBegin(character::kFilterSet);
    mFile->FieldWriteBlockBegin();
    // Every parameter of the table gets an entry, in table order, whatever its mode or value.
    for (int i = 0; i < GetCharacterParameterCount(); ++i) {
        mFile->FieldWriteBegin(character::kParameter);
        mFile->FieldWriteBlockBegin();
        mFile->WriteField(common::kName, GetCharacterParameterName(i));
        mFile->WriteField(character::kParameterMode, parameters.GetValues().GetModeValue(i));
        // Name, minimum and maximum come from the parameter table and are alike for all
        // characters; only the mode and the value belong to this one.
        mFile->WriteField(character::kParameterMin, GetCharacterParameterMin(i));
        mFile->WriteField(character::kParameterMax, GetCharacterParameterMax(i));
        // The value is written under the first of the kParameterValues names only.
        mFile->WriteField(character::kParameterValues[0], parameters.GetParameterValue(i));
        mFile->FieldWriteBlockEnd();
        mFile->FieldWriteEnd();
    }
    mFile->FieldWriteBlockEnd();
    mFile->FieldWriteEnd();
}

// --- the control set -------------------------------------------------------------------

void YMoxWriterMox5::WriteControlSet(const YMoxControlSet& controlSet, const YMoxScene& scene)
{
    mFile->FieldWriteBegin(character::kControlSet);
    mFile->FieldWriteBlockBegin();
    mFile->WriteField(character::kControlSetType, controlSet.GetType());
    mFile->WriteField(character::kLockTransform, controlSet.GetLockTransform() ? 1 : 0);
    mFile->WriteField(character::kLockPick, controlSet.GetLockPick() ? 1 : 0);
    // Only the first single link is written for a control set, through WriteControlSetLinkBody, so
    // it has no offsets.
    const character::LinkField& reference = character::kSingleLinks[0];
    mFile->FieldWriteBegin(reference.name);
    mFile->FieldWriteBlockBegin();
    WriteControlSetLinkBody(controlSet, reference.id, scene);
    mFile->FieldWriteBlockEnd();
    mFile->FieldWriteEnd();
    // Takes the first kControlSetGroupCount entries of kLinkGroups, the table WriteCharacter walks
    // in full. Reordering that table would change which groups a control set writes.
    for (int i = 0; i < character::kControlSetGroupCount; ++i)
        WriteControlSetGroup(controlSet, character::kLinkGroups[i].name, character::kLinkGroups[i].id, scene);
    WriteEffectors(controlSet, scene);
    mFile->FieldWriteBlockEnd();
    mFile->FieldWriteEnd();
}

void YMoxWriterMox5::WriteControlSetGroup(const YMoxControlSet& controlSet, const char* field, int group,
                                          const YMoxScene& scene)
{
    mFile->FieldWriteBegin(field);
    mFile->FieldWriteBlockBegin();
    for (int row = 0; row < GetCharacterGroupCount(group); ++row) {
        const int id = GetCharacterGroupElementId(group, row);
        YMoxControlSetLink link;
        const bool set = controlSet.GetControlSetLink(id, &link);
        // A forced row is written even if the control set has no link for it; its block is then
        // empty. A later row needs both a link and a stored state, and set is tested first so that
        // an unfilled link is not judged.
        if (!IsForcedRow(group, row) && !(set && IsStoredLink(link, scene)))
            continue;
        mFile->FieldWriteBegin(common::kLink);
        mFile->FieldWriteString(GetCharacterGroupElementName(group, row));
        mFile->FieldWriteBlockBegin();
        WriteControlSetLinkBody(controlSet, id, scene);
        mFile->FieldWriteBlockEnd();
        mFile->FieldWriteEnd();
    }
    mFile->FieldWriteBlockEnd();
    mFile->FieldWriteEnd();
}

// Fetches the link again by its id, so that both the reference link and the group rows can use it.
// Without a link it writes nothing, and the caller's block stays empty.
void YMoxWriterMox5::WriteControlSetLinkBody(const YMoxControlSet& controlSet, int id, const YMoxScene& scene)
{
    YMoxControlSetLink link;
    if (!controlSet.GetControlSetLink(id, &link))
        return;
    // A node outside this scene is not named, since its model is not part of what is being
    // written; the link's own name is still written below.
    if (IsNodeInScene(link.node, scene))
        mFile->WriteField(character::kModel, link.node->GetName());
    if (!link.name.IsEmpty())
        mFile->WriteField(common::kName, link.name.Buffer());
}

// Makes two passes over the same ids: first the effectors with their flags, then the auxiliary
// ones in a block of their own.
void YMoxWriterMox5::WriteEffectors(const YMoxControlSet& controlSet, const YMoxScene& scene)
{
    mFile->FieldWriteBegin(character::kEffector);
    mFile->FieldWriteBlockBegin();
    for (int id = 0; id < ycharacter::kEffectorCount; ++id) {
        YMoxControlSetEffector effector;
        // The lookup fills effector, so it must come before the scene test. Skipped ids leave no
        // gap or placeholder; an entry is known by its name, not by its position.
        if (!controlSet.GetEffector(id, &effector) || !IsNodeInScene(effector.node, scene))
            continue;
        mFile->FieldWriteBegin(common::kLink);
        // No string precedes the block here, unlike the rows of a link group: the effector's name
        // is a field inside it.
        mFile->FieldWriteBlockBegin();
        mFile->WriteField(common::kName, GetEffectorNodeName(id));
        mFile->WriteField(character::kModel, effector.node->GetName());
        const std::pair<const char*, bool> flags[] = {
            {character::kEffectorShow, effector.show},
            {character::kEffectorTranslationActive, effector.translationActive},
            {character::kEffectorRotationActive, effector.rotationActive},
            {character::kEffectorCandidateTranslationActive, effector.candidateTranslationActive},
            {character::kEffectorCandidateRotationActive, effector.candidateRotationActive}};
        for (const auto& [name, on] : flags)
            mFile->WriteField(name, on ? 1 : 0);
        mFile->FieldWriteBlockEnd();
        mFile->FieldWriteEnd();
    }
    mFile->FieldWriteBlockEnd();
    mFile->FieldWriteEnd();
    mFile->FieldWriteBegin(character::kEffectorAux);
    mFile->FieldWriteBlockBegin();
    for (int id = 0; id < ycharacter::kEffectorCount; ++id) {
        YMoxNode* node = nullptr;
        // The same order matters here: node is null until GetEffectorAux has set it, and the loop
        // moves on when that call fails.
        if (!controlSet.GetEffectorAux(id, node, 1) || !IsNodeInScene(node, scene))
            continue;
        mFile->FieldWriteBegin(common::kLink);
        mFile->FieldWriteBlockBegin();
        mFile->WriteField(common::kName, GetEffectorNodeName(id));
        // An auxiliary entry ends after name and model; it has none of the flags written in the
        // first pass.
        mFile->WriteField(character::kModel, node->GetName());
        mFile->FieldWriteBlockEnd();
        mFile->FieldWriteEnd();
    }
    mFile->FieldWriteBlockEnd();
    mFile->FieldWriteEnd();
}
