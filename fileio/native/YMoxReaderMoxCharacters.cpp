// The native reader: the version-5 "CHARACTER" block and character bodies of
// either layout.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <deque>
#include <numeric>
#include <string>
#include <unordered_map>
#include <vector>

#include "character/YCharacterLinkTable.h"
#include "character/YCharacterParameterTable.h"
#include "character/YCharacterParameters.h"
#include "character/YMoxCharacter.h"
#include "character/YMoxCharacterLink.h"
#include "character/YMoxCharacterProperties.h"
#include "character/YMoxControlSet.h"
#include "fileio/native/YMoxFileSchema.h"
#include "fileio/native/YMoxReaderMox.h"
#include "kernel/YError.h"
#include "object/YProperty.h"
#include "scene/YMoxNameClash.h"
#include "scene/YMoxObject.h"
#include "scene/YMoxScene.h"
#include "scene/node/YMoxNode.h"

using namespace moxschema;

namespace {

// The name an unnamed version-5 character gets, with a counter from the
// second one on.
constexpr char kUnnamedCharacter[] = "Character";
// A character holds about 180 KB, and a block that makes one can be a
// dozen bytes: past the first few, a file gets one character per this many
// of its bytes, so that what a read builds stays in proportion to the file.
// Every character a writer stores takes several times as many.
constexpr int kCharactersAlwaysRead = 16;
constexpr int64_t kBytesPerCharacter = 4096;
// Defaults of a "PARAM" without a name and of an effector body without one.
constexpr char kUnnamedParameter[] = "PARAM";
constexpr char kUnknownEffector[] = "Unknown";
// Parameters stored as one "PARAM" of three values, one per axis.
constexpr const char* kAxisParameters[] = {"ChestTOffset", "HipsTOffset"};
constexpr const char* kAxisSuffixes[] = {"X", "Y", "Z"};

bool IsAxisParameter(const char* name)
{
    return std::any_of(std::begin(kAxisParameters), std::end(kAxisParameters),
                       [name](const char* axis) { return std::strcmp(axis, name) == 0; });
}

// Whether the selected field holds a non-empty string as its first value.
bool FirstValueIsText(YMoxObjectStore& file)
{
    if (file.FieldReadGetValueCount() < 1 || file.FieldReadGetType() != moxfmt::kString)
        return false;
    const char* text = file.FieldReadString();
    return text && *text;
}

// Enters the selected field's block; false, still at the field's level,
// when it has none or the block was refused.
bool EnterBlock(YMoxObjectStore& file)
{
    if (!file.FieldReadIsBlock())
        return false;
    if (file.FieldReadBlockBegin())
        return true;
    // A refused block leaves its empty child current.
    file.FieldReadBlockEnd();
    return false;
}

// Enters the named field's block; false (nothing entered, the field
// finished) when the field is absent or has none.
bool BeginNamedBlock(YMoxObjectStore& file, const char* name)
{
    if (!file.FieldReadBegin(name))
        return false;
    if (EnterBlock(file))
        return true;
    file.FieldReadEnd();
    return false;
}

void EndNamedBlock(YMoxObjectStore& file)
{
    file.FieldReadBlockEnd();
    file.FieldReadEnd();
}

// Whether a constraint's flags text names the word, as one of the words it
// lists (letters, digits and underscores; anything else separates them).
bool NamesFlag(const char* flags, const char* word)
{
    const size_t length = std::strlen(word);
    const auto isWordChar = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
    for (const char* p = flags; *p;) {
        if (!isWordChar(*p)) {
            ++p;
            continue;
        }
        const char* start = p;
        while (*p && isWordChar(*p))
            ++p;
        if (static_cast<size_t>(p - start) == length && std::strncmp(start, word, length) == 0)
            return true;
    }
    return false;
}

// The current block is a "Constraint" named like the character: false when
// it is not a character's (its "Type" names another kind). Otherwise its
// "Flags", when present, switch the character on or off.
bool ReadConstraintFlagsInto(YMoxObjectStore& file, YMoxCharacter& target)
{
    const YString type = file.FieldReadNamedString(common::kType, character::kCharacterType);
    if (std::strcmp(type.Buffer(), character::kCharacterType) != 0)
        return false;
    if (file.FieldReadGetInstanceCount(scene5::kFlags) == 0)
        return true;
    const YString flags = file.FieldReadNamedString(scene5::kFlags, "");
    YMoxPropertyHandler* properties = target.GetProperties();
    YProperty* active = properties ? properties->FindProperty(scene5::kActiveProperty) : nullptr;
    if (active)
        static_cast<void>(active->SetInt(NamesFlag(flags.Buffer(), scene5::kFlagsActive) ? 1 : 0));
    return true;
}

} // namespace

// --- version-5 characters -----------------------------------------------------------

void YMoxReaderMox::ReadCharacters(YMoxScene& scene)
{
    YMoxObjectStore* file = GetFile();
    if (!file || !IsVersion5())
        return;
    // The characters in block order (null for a block that made none) and
    // the input index each body named.
    std::vector<YMoxCharacter*> characters;
    std::vector<int> inputs;
    int unnamed = 0;
    int skipped = 0;
    int made = 0;
    int refused = 0;
    while (file->FieldReadBegin(character::kCharacter)) {
        YMoxCharacter* character = nullptr;
        int input = -1;
        // Asked at this level, where the bytes left are the whole document's.
        const bool fits = CharacterFits(made);
        if (EnterBlock(*file)) {
            if (!HoldsCharacterBody()) {
                ++skipped;
            } else if (!fits) {
                ++refused;
            } else {
                YString name;
                if (file->FieldReadGetInstanceCount(character::kConstraint) > 0) {
                    name = file->FieldReadNamedString(character::kConstraint, "");
                } else {
                    name = kUnnamedCharacter;
                    if (unnamed > 0)
                        name += unnamed;
                    ++unnamed;
                }
                character = scene.GetCharacter(scene.CreateCharacter(name.Buffer()));
                if (character) {
                    ++made;
                    static_cast<void>(ReadCharacterBody(*character, input));
                }
            }
            file->FieldReadBlockEnd();
        }
        file->FieldReadEnd();
        characters.push_back(character);
        inputs.push_back(character ? input : -1);
    }
    NoteSkippedCharacters(skipped, refused);
    ResolveCharacterInputs(characters, inputs);
    ReadConstraintFlags(characters);
}

void YMoxReaderMox::ReadConstraintFlags(const std::vector<YMoxCharacter*>& characters)
{
    YMoxObjectStore& file = *GetFile();
    // Name without prefix -> the characters of that name in block order;
    // each constraint of the name takes the next one, so that characters
    // sharing a name keep their own flags and extra constraints change
    // nothing.
    std::unordered_map<std::string, std::deque<YMoxCharacter*>> byName;
    for (YMoxCharacter* character : characters) {
        if (character)
            byName[StripNamePrefixOf(character->GetName()).Buffer()].push_back(character);
    }
    if (byName.empty() || !BeginNamedBlock(file, readorder::kConstraints))
        return;
    while (file.FieldReadBegin(readorder::kGroup)) {
        if (EnterBlock(file)) {
            while (file.FieldReadBegin(kind::kConstraint)) {
                const YString name = StripNamePrefix(file.FieldReadString());
                const auto found = byName.find(name.Buffer());
                if (found != byName.end() && !found->second.empty() && EnterBlock(file)) {
                    if (ReadConstraintFlagsInto(file, *found->second.front()))
                        found->second.pop_front();
                    file.FieldReadBlockEnd();
                }
                file.FieldReadEnd();
            }
            file.FieldReadBlockEnd();
        }
        file.FieldReadEnd();
    }
    EndNamedBlock(file);
}

bool YMoxReaderMox::CharacterFits(int made)
{
    if (made < kCharactersAlwaysRead)
        return true;
    // The check records a count error in the file; the refusal is the
    // reader's to report, so the file keeps the error it had, or none.
    YMoxObjectStore& file = *GetFile();
    YError& error = file.GetError();
    const int earlier = error.GetLastErrorID();
    const YString earlierText(error.GetLastErrorString());
    if (file.FieldReadCountFits(int64_t{made} + 1, kBytesPerCharacter))
        return true;
    if (earlier == -1)
        error.ClearLastError();
    else
        error.SetLastError(earlier, earlierText.Buffer());
    return false;
}

void YMoxReaderMox::NoteSkippedCharacters(int empty, int refused)
{
    if (empty > 0) {
        YString text("Skipped ");
        text += empty;
        text += " \"CHARACTER\" block(s) holding no character";
        Note(text.Buffer());
    }
    if (refused > 0) {
        YString text("Refused ");
        text += refused;
        text += " character(s) past one per ";
        text += static_cast<int>(kBytesPerCharacter);
        text += " bytes of the file";
        Note(text.Buffer());
    }
}

bool YMoxReaderMox::HoldsCharacterBody()
{
    YMoxObjectStore& file = *GetFile();
    static constexpr const char* kBodyFields[] = {
        character::kCharacterize, character::kLockTransform,  character::kLockPick,
        character::kConstraint,   character::kInputType,      character::kActorIndex,
        character::kCharacterIndex, character::kFilterSet,    character::kGameModeParents.name,
        character::kControlSet,   character::kControlSetAlternative};
    const auto present = [&file](const char* name) { return file.FieldReadGetInstanceCount(name) > 0; };
    return std::any_of(std::begin(kBodyFields), std::end(kBodyFields), present) ||
           std::any_of(std::begin(character::kSingleLinks), std::end(character::kSingleLinks),
                       [&](const character::LinkField& field) { return present(field.name); }) ||
           std::any_of(std::begin(character::kLinkGroups), std::end(character::kLinkGroups),
                       [&](const character::LinkField& field) { return present(field.name); });
}

void YMoxReaderMox::ResolveCharacterInputs(const std::vector<YMoxCharacter*>& characters,
                                           const std::vector<int>& inputs)
{
    // Each character has one input, so the accepted inputs form chains:
    // an input closes a cycle exactly when the chain from its target ends
    // at the character itself. The end of each chain is kept by union-find
    // with path halving, so that long chains cost no quadratic walk.
    const int count = static_cast<int>(characters.size());
    std::vector<int> chainEnd(characters.size());
    std::iota(chainEnd.begin(), chainEnd.end(), 0);
    const auto findEnd = [&chainEnd](int at) {
        while (chainEnd[static_cast<size_t>(at)] != at) {
            int& next = chainEnd[static_cast<size_t>(at)];
            next = chainEnd[static_cast<size_t>(next)];
            at = next;
        }
        return at;
    };
    for (int i = 0; i < count; ++i) {
        YMoxCharacter* character = characters[static_cast<size_t>(i)];
        const int target = inputs[static_cast<size_t>(i)];
        if (!character || character->GetInputType() != YMoxCharacter::eInputCharacter || target < 0 ||
            target >= count || !characters[static_cast<size_t>(target)])
            continue;
        if (findEnd(target) == i) {
            YString text("Input of ");
            text += character->GetName();
            text += " ignored: ";
            text += characters[static_cast<size_t>(target)]->GetName();
            text += " would close a cycle of character inputs";
            Note(text.Buffer());
            continue;
        }
        character->SetInputObject(YMoxCharacter::eInputCharacter, characters[static_cast<size_t>(target)]);
        chainEnd[static_cast<size_t>(i)] = findEnd(target);
    }
}

// --- a character body --------------------------------------------------------------

bool YMoxReaderMox::ReadCharacterBody(YMoxCharacter& character, int& inputIndex)
{
    inputIndex = -1;
    YMoxObjectStore* file = GetFile();
    if (!file)
        return false;
    const bool version5 = IsVersion5();
    if (!version5) {
        std::vector<YProperty*> properties;
        character.GetAnimatableProperties(properties);
        static_cast<void>(file->ReadProperties(properties, character.GetProperties()));
    }
    RegisterDynamicUserProperties(character);
    static_cast<void>(file->FieldReadNamedInt(character::kCharacterize, 0));
    static_cast<void>(file->FieldReadNamedInt(character::kLockTransform, 0));
    static_cast<void>(file->FieldReadNamedInt(character::kLockPick, 0));
    if (version5)
        ReadCharacterInput(character, inputIndex);
    ReadCharacterLinks(character, false);
    auto* properties = dynamic_cast<YMoxCharacterProperties*>(character.GetProperties());
    if (!version5) {
        // The solver follows the settings the file stored as properties.
        if (properties)
            properties->StoreToParameters();
        return true;
    }
    if (BeginNamedBlock(*file, character::kGameModeParents.name)) {
        ReadLinkGroup(character, character::kGameModeParents.id, false);
        EndNamedBlock(*file);
    }
    if (BeginNamedBlock(*file, character::kFilterSet)) {
        ReadCharacterParameters(*character.GetParameters());
        EndNamedBlock(*file);
    }
    // The properties show what the file's parameters hold.
    if (properties)
        properties->RefreshFromParameters();
    const char* controlSet = file->FieldReadGetInstanceCount(character::kControlSetAlternative) > 0
                                 ? character::kControlSetAlternative
                                 : character::kControlSet;
    if (BeginNamedBlock(*file, controlSet)) {
        ReadControlSet(character);
        EndNamedBlock(*file);
    }
    return true;
}

void YMoxReaderMox::ReadCharacterInput(YMoxCharacter& character, int& inputIndex)
{
    YMoxObjectStore& file = *GetFile();
    static_cast<void>(file.FieldReadNamedString(character::kConstraint, ""));
    const int type = file.FieldReadNamedInt(character::kInputType, character.GetInputType());
    if (type == YMoxCharacter::eInputActor)
        inputIndex = file.FieldReadNamedInt(character::kActorIndex, -1);
    else if (type == YMoxCharacter::eInputCharacter)
        inputIndex = file.FieldReadNamedInt(character::kCharacterIndex, -1);
    character.SetInputObject(type, nullptr);
}

// --- links --------------------------------------------------------------------------

void YMoxReaderMox::ReadCharacterLinks(YMoxCharacter& character, bool controlSet)
{
    YMoxObjectStore& file = *GetFile();
    if (!controlSet) {
        for (const auto& [field, id] : character::kSingleLinks) {
            if (BeginNamedBlock(file, field)) {
                ReadCharacterLinkBody(character, id);
                EndNamedBlock(file);
            }
        }
    } else if (BeginNamedBlock(file, character::kSingleLinks[0].name)) {
        ReadControlSetLinkBody(*character.GetControlSet(), character::kSingleLinks[0].id);
        EndNamedBlock(file);
    }
    const int groups =
        controlSet ? character::kControlSetGroupCount : static_cast<int>(std::size(character::kLinkGroups));
    for (int i = 0; i < groups; ++i) {
        const character::LinkField& group = character::kLinkGroups[i];
        if (BeginNamedBlock(file, group.name)) {
            ReadLinkGroup(character, group.id, controlSet);
            EndNamedBlock(file);
        }
    }
}

void YMoxReaderMox::ReadLinkGroup(YMoxCharacter& character, int group, bool controlSet)
{
    YMoxObjectStore& file = *GetFile();
    bool byName = false;
    if (file.FieldReadBegin(common::kLink)) {
        byName = FirstValueIsText(file);
        file.FieldReadEnd();
    }
    file.FieldReadRewind();
    const auto readBody = [&](int id) {
        if (controlSet)
            ReadControlSetLinkBody(*character.GetControlSet(), id);
        else
            ReadCharacterLinkBody(character, id);
    };
    // By position the walk ends with the group's rows; by name it visits
    // every "LINK" once.
    const int rows = GetCharacterGroupCount(group);
    int limit = group;
    for (int position = 0; (byName || position < rows) && file.FieldReadBegin(common::kLink); ++position) {
        int id = -1;
        if (!byName) {
            id = GetCharacterGroupElementId(group, position);
        } else if (file.FieldReadGetValueCount() > 0 && file.FieldReadGetType() == moxfmt::kString) {
            int row = 0;
            if (FindCharacterGroupElementByName(file.FieldReadString(), true, limit, row))
                id = GetCharacterGroupElementId(limit, row);
        }
        if (id >= 0 && EnterBlock(file)) {
            readBody(id);
            file.FieldReadBlockEnd();
        }
        file.FieldReadEnd();
    }
}

YMoxNode* YMoxReaderMox::ReadLinkedModel()
{
    const char* name = GetFile()->FieldReadNamedString(character::kModel, "");
    if (!name || !*name)
        return nullptr;
    return FindModel(BuildPrefixedName(GetNamePrefixTextOfKind(eMoxKindNode), name).Buffer());
}

void YMoxReaderMox::ReadCharacterLinkBody(YMoxCharacter& character, int id)
{
    YMoxObjectStore& file = *GetFile();
    YMoxCharacterLink link;
    if (IsVersion5())
        link.node = ReadLinkedModel();
    link.name = file.FieldReadNamedString(common::kName, "");
    YVector4* const offsets[] = {&link.translationOffset, &link.rotationOffset, &link.scalingOffset};
    for (int i = 0; i < 9; ++i) {
        double& component = (*offsets[i / 3])[i % 3];
        component = file.FieldReadNamedDouble(character::kOffsets[i], component);
    }
    static_cast<void>(character.SetCharacterLink(id, link, true));
}

void YMoxReaderMox::ReadControlSetLinkBody(YMoxControlSet& controlSet, int id)
{
    YMoxControlSetLink link;
    link.node = ReadLinkedModel();
    link.name = GetFile()->FieldReadNamedString(common::kName, "");
    if (link.IsSet())
        static_cast<void>(controlSet.SetControlSetLink(id, link));
}

// --- parameters and the control set ---------------------------------------------------

void YMoxReaderMox::ReadCharacterParameters(YCharacterParameters& parameters)
{
    YMoxObjectStore& file = *GetFile();
    while (file.FieldReadBegin(character::kParameter)) {
        if (!EnterBlock(file)) {
            file.FieldReadEnd();
            continue;
        }
        const YString name = file.FieldReadNamedString(common::kName, kUnnamedParameter);
        const int mode = file.FieldReadNamedInt(character::kParameterMode, 0);
        const double fallback = file.FieldReadNamedDouble(character::kParameterValue, 0.0);
        double values[3];
        values[0] = file.FieldReadNamedDouble(character::kParameterValues[0], fallback);
        static_cast<void>(file.FieldReadNamedDouble(character::kParameterMin, 0.0));
        static_cast<void>(file.FieldReadNamedDouble(character::kParameterMax, 0.0));
        if (IsAxisParameter(name.Buffer())) {
            values[1] = file.FieldReadNamedDouble(character::kParameterValues[1], values[0]);
            values[2] = file.FieldReadNamedDouble(character::kParameterValues[2], values[0]);
            for (int axis = 0; axis < 3; ++axis) {
                YString axisName(name);
                axisName += kAxisSuffixes[axis];
                const int index = GetCharacterParameterIndex(axisName.Buffer());
                if (index < 0)
                    continue;
                parameters.SetParameterMode(index, mode);
                parameters.SetParameterValue(index, values[axis]);
            }
        } else if (const int index = GetCharacterParameterIndex(name.Buffer()); index >= 0) {
            parameters.SetParameterMode(index, mode);
            parameters.SetParameterValue(index, values[0]);
        }
        EndNamedBlock(file);
    }
}

void YMoxReaderMox::ReadControlSet(YMoxCharacter& character)
{
    YMoxObjectStore& file = *GetFile();
    YMoxControlSet& controlSet = *character.GetControlSet();
    controlSet.SetType(file.FieldReadNamedInt(character::kControlSetType, controlSet.GetType()));
    controlSet.SetLockTransform(file.FieldReadNamedInt(character::kLockTransform, controlSet.GetLockTransform()) != 0);
    controlSet.SetLockPick(file.FieldReadNamedInt(character::kLockPick, controlSet.GetLockPick()) != 0);
    ReadCharacterLinks(character, true);
    ReadEffectors(controlSet);
}

void YMoxReaderMox::ReadEffectors(YMoxControlSet& controlSet)
{
    YMoxObjectStore& file = *GetFile();
    const auto eachLink = [&file](const auto& body) {
        while (file.FieldReadBegin(common::kLink)) {
            if (EnterBlock(file)) {
                body();
                file.FieldReadBlockEnd();
            }
            file.FieldReadEnd();
        }
    };
    if (BeginNamedBlock(file, character::kEffector)) {
        eachLink([&] {
            const int id = GetEffectorNodeIndex(file.FieldReadNamedString(common::kName, kUnknownEffector));
            YMoxNode* node = id >= 0 ? ReadLinkedModel() : nullptr;
            if (!node)
                return;
            YMoxControlSetEffector effector;
            if (!controlSet.GetEffector(id, &effector))
                effector = YMoxControlSetEffector();
            effector.node = node;
            const auto flag = [&file](const char* name, bool& value) {
                value = file.FieldReadNamedInt(name, value ? 1 : 0) != 0;
            };
            flag(character::kEffectorShow, effector.show);
            flag(character::kEffectorTranslationActive, effector.translationActive);
            flag(character::kEffectorRotationActive, effector.rotationActive);
            flag(character::kEffectorCandidateTranslationActive, effector.candidateTranslationActive);
            flag(character::kEffectorCandidateRotationActive, effector.candidateRotationActive);
            static_cast<void>(controlSet.SetEffector(id, effector));
        });
        EndNamedBlock(file);
    }
    if (BeginNamedBlock(file, character::kEffectorAux)) {
        eachLink([&] {
            const int id = GetEffectorNodeIndex(file.FieldReadNamedString(common::kName, kUnknownEffector));
            if (YMoxNode* node = id >= 0 ? ReadLinkedModel() : nullptr)
                static_cast<void>(controlSet.SetEffectorAux(id, node, 1));
        });
        EndNamedBlock(file);
    }
}
