// The version-5800 writer's "CHARACTER" records: their layout checked by
// name, order and value against hand-checked values, and a character with
// links, input, control set, solver parameters and properties written
// through the exporter (formats 3 and 4) and read back through the importer.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "character/YCharacterLinkTable.h"
#include "character/YCharacterParameters.h"
#include "character/YMoxCharacter.h"
#include "character/YMoxCharacterLink.h"
#include "character/YMoxCharacterProperties.h"
#include "character/YMoxControlSet.h"
#include "fileio/YMoxExporter.h"
#include "fileio/YMoxImporter.h"
#include "fileio/YStreamOptionsMox.h"
#include "fileio/native/YMoxWriterMox5.h"
#include "object/YProperty.h"
#include "scene/YMoxObjectManager.h"
#include "scene/YMoxScene.h"
#include "scene/node/YMoxNode.h"
#include "support/FieldTree.h"
#include "support/RoundTrip.h"
#include "support/TextFieldTree.h"
#include "support/WriterSceneTest.h"

namespace {

using moxtest::FieldNode;
using moxtest::TextField;
using Names = std::vector<std::string>;

const Names kOffsetNames = {"TOFFSETX", "TOFFSETY", "TOFFSETZ", "ROFFSETX", "ROFFSETY",
                            "ROFFSETZ", "SOFFSETX", "SOFFSETY", "SOFFSETZ"};

Names Twice(const Names& names)
{
    Names out = names;
    out.insert(out.end(), names.begin(), names.end());
    return out;
}

// The values of a block's fields in file order, as the text has them.
Names ChildValues(const TextField& field)
{
    Names out;
    for (const TextField& c : field.children)
        out.push_back(c.values);
    return out;
}

int LinkId(const char* name)
{
    int id = -1;
    EXPECT_TRUE(GetCharacterLinkIdByName(name, id)) << name;
    return id;
}

class YMoxWriterMox5CharactersTest : public moxtest::WriterSceneTest {
public:
    YMoxNode* Node(const char* name)
    {
        YMoxNode* node = manager->CreateNode(name);
        EXPECT_TRUE(scene->GetRootNode()->AddChild(node));
        return node;
    }

    YMoxCharacter* Character(const char* name) { return scene->GetCharacter(scene->CreateCharacter(name)); }

    // The scene written by the exporter in the format (3 binary, 4 ASCII);
    // the file's path, "" when the export failed.
    std::string Export(int format)
    {
        YMoxExporter* exporter = manager->CreateExporter();
        exporter->SetFileFormat(format);
        const std::string path = NextFile();
        const bool written = exporter->Initialize(path.c_str()) && exporter->Export(scene);
        EXPECT_TRUE(written) << exporter->GetLastErrorString();
        static_cast<void>(manager->DestroyExporter(exporter));
        return written ? path : "";
    }

    // The file read by the importer into a new scene of the read manager.
    YMoxScene* Import(const std::string& path)
    {
        YMoxScene* read = readManager->CreateScene();
        YMoxImporter* importer = readManager->CreateImporter();
        EXPECT_TRUE(importer->Initialize(path.c_str()) && importer->Import(read)) << importer->GetLastErrorString();
        static_cast<void>(readManager->DestroyImporter(importer));
        return read;
    }

    // The first "CHARACTER" record as the ASCII text orders it.
    TextField TextRecord()
    {
        const TextField root = moxtest::ReadTextFields(Export(4));
        const TextField* record = root.Find("CHARACTER");
        EXPECT_NE(record, nullptr);
        return record ? *record : TextField();
    }

    // Hips and spine linked with offsets and names, a finger base (a row of
    // the later file version) by name only, a control set with a link, an
    // effector and its first auxiliary node, an input character and changed
    // solver parameters.
    YMoxCharacter* BuildLinkedCharacter()
    {
        YMoxNode* hips = Node("Hips");
        YMoxNode* spine = Node("Spine");
        YMoxNode* effectorNode = Node("HipsTarget");
        YMoxNode* auxiliary = Node("HipsAux");
        YMoxCharacter* body = Character("Body");
        YMoxCharacter* source = Character("Source");
        YMoxCharacterLink link;
        link.node = hips;
        link.translationOffset = YVector4(1, 2, 3, 1);
        link.rotationOffset = YVector4(10, 20, 30, 1);
        link.scalingOffset = YVector4(2, 2, 0.5, 1);
        EXPECT_TRUE(body->SetCharacterLink(LinkId("Hips"), link, true));
        link = YMoxCharacterLink();
        link.node = spine;
        link.name = "Chest";
        EXPECT_TRUE(body->SetCharacterLink(LinkId("Spine"), link, true));
        link = YMoxCharacterLink();
        link.name = "Knuckles";
        EXPECT_TRUE(body->SetCharacterLink(LinkId("LeftFingerBase"), link, true));
        body->SetInputObject(YMoxCharacter::eInputCharacter, source);

        YMoxControlSet& controlSet = *body->GetControlSet();
        controlSet.SetType(1);
        controlSet.SetLockTransform(true);
        YMoxControlSetLink controlLink;
        controlLink.node = hips;
        EXPECT_TRUE(controlSet.SetControlSetLink(LinkId("Hips"), controlLink));
        YMoxControlSetEffector effector;
        effector.node = effectorNode;
        effector.show = false;
        effector.rotationActive = true;
        EXPECT_TRUE(controlSet.SetEffector(GetEffectorNodeIndex("HipsEffector"), effector));
        EXPECT_TRUE(controlSet.SetEffectorAux(GetEffectorNodeIndex("HipsEffector"), auxiliary, 1));

        YCharacterParameters& parameters = *body->GetParameters();
        parameters.SetParameterValue(0, 12.0);
        parameters.SetParameterMode(2, 1);
        if (auto* properties = dynamic_cast<YMoxCharacterProperties*>(body->GetProperties()))
            properties->RefreshFromParameters();
        return body;
    }

    std::unique_ptr<YMoxObjectManager> readManager = std::make_unique<YMoxObjectManager>();
};

// --- the record's layout ------------------------------------------------------------------------

TEST_F(YMoxWriterMox5CharactersTest, ACharacterWithoutLinksHoldsItsFirstVersionRowsWithDefaultOffsets)
{
    Character("Body");
    const TextField record = TextRecord();
    EXPECT_EQ(record.values, "");
    EXPECT_EQ(record.ChildNames(),
              (Names{"CHARACTERIZE", "LOCK_XFORM", "LOCK_PICK", "CONSTRAINT", "INPUTOUTPUTTYPE", "ACTORINDEX",
                     "CHARACTERINDEX", "REFERENCE", "LEFT_FLOOR", "RIGHT_FLOOR", "LEFT_HANDFLOOR", "RIGHT_HANDFLOOR",
                     "BASE", "AUXILIARY", "SPINE", "NECK", "ROLL", "SPECIAL", "LEFTHAND", "RIGHTHAND", "LEFTFOOT",
                     "RIGHTFOOT", "PROPS", "FILTERSET", "GAMEMODEPARENT", "GV_CONTROLSET"}));
    const Names all = ChildValues(record);
    const Names head(all.begin(), all.begin() + 7);
    EXPECT_EQ(head, (Names{"1", "0", "0", "\"Constraint::Body\"", "4", "-1", "-1"}));
    // Single links: the defaults twice.
    const Names defaults = {"0", "0", "0", "0", "0", "0", "1", "1", "1"};
    for (const char* single : {"REFERENCE", "LEFT_FLOOR", "RIGHT_FLOOR", "LEFT_HANDFLOOR", "RIGHT_HANDFLOOR"}) {
        SCOPED_TRACE(single);
        EXPECT_EQ(record.Find(single)->ChildNames(), Twice(kOffsetNames));
        EXPECT_EQ(ChildValues(*record.Find(single)), Twice(defaults));
    }
    // Each group: its rows of the first file version, by name, each with
    // the default offsets twice.
    const std::pair<const char*, int> rows[] = {{"BASE", 15},     {"AUXILIARY", 5}, {"SPINE", 9},     {"NECK", 0},
                                                {"ROLL", 8},      {"SPECIAL", 1},   {"LEFTHAND", 15}, {"RIGHTHAND", 15},
                                                {"LEFTFOOT", 0},  {"RIGHTFOOT", 0}, {"PROPS", 5},     {"GAMEMODEPARENT", 12}};
    for (const auto& [group, count] : rows) {
        SCOPED_TRACE(group);
        const TextField* block = record.Find(group);
        ASSERT_EQ(block->children.size(), static_cast<size_t>(count));
        for (const TextField& link : block->children) {
            EXPECT_EQ(link.name, "LINK");
            EXPECT_EQ(ChildValues(link), Twice(defaults));
        }
    }
    EXPECT_EQ(record.Find("BASE")->children.front().values, "\"Hips\"");
    EXPECT_EQ(record.Find("AUXILIARY")->children.back().values, "\"Neck\"");
    // The solver parameters: every index, in order.
    const TextField* filters = record.Find("FILTERSET");
    ASSERT_EQ(filters->children.size(), 177u);
    const TextField& first = filters->children.front();
    EXPECT_EQ(first.ChildNames(), (Names{"NAME", "MODE", "MIN", "MAX", "VALUE0"}));
    EXPECT_EQ(ChildValues(first), (Names{"\"PullIterationCount\"", "0", "0", "30", "10"}));
    EXPECT_EQ(filters->children[1].Find("NAME")->values, "\"Posture\"");
    // The control set: flags, empty blocks for the first version's rows, no
    // effector without a node.
    const TextField* controlSet = record.Find("GV_CONTROLSET");
    EXPECT_EQ(controlSet->ChildNames(),
              (Names{"TYPE", "LOCK_XFORM", "LOCK_PICK", "REFERENCE", "BASE", "AUXILIARY", "SPINE", "NECK", "ROLL",
                     "SPECIAL", "LEFTHAND", "RIGHTHAND", "LEFTFOOT", "RIGHTFOOT", "EFFECTOR", "EFFECTOR_AUX1"}));
    EXPECT_EQ(ChildValues(*controlSet).front(), "0");
    EXPECT_TRUE(controlSet->Find("REFERENCE")->children.empty());
    EXPECT_EQ(controlSet->Find("BASE")->children.size(), 15u);
    EXPECT_TRUE(controlSet->Find("BASE")->children.front().children.empty());
    EXPECT_EQ(controlSet->Find("AUXILIARY")->children.size(), 5u);
    EXPECT_TRUE(controlSet->Find("EFFECTOR")->children.empty());
    EXPECT_TRUE(controlSet->Find("EFFECTOR_AUX1")->children.empty());
}

TEST_F(YMoxWriterMox5CharactersTest, LinksInputAndControlSetAreWrittenWithTheirModels)
{
    BuildLinkedCharacter();
    const TextField record = TextRecord();
    EXPECT_EQ(record.Find("INPUTOUTPUTTYPE")->values, "1");
    EXPECT_EQ(record.Find("CHARACTERINDEX")->values, "1");
    EXPECT_EQ(record.Find("ACTORINDEX")->values, "-1");
    const TextField& hips = record.Find("BASE")->children.front();
    EXPECT_EQ(hips.values, "\"Hips\"");
    Names fields = {"MODEL"};
    fields.insert(fields.end(), kOffsetNames.begin(), kOffsetNames.end());
    fields.insert(fields.end(), kOffsetNames.begin(), kOffsetNames.end());
    EXPECT_EQ(hips.ChildNames(), fields);
    const Names offsets = {"1", "2", "3", "10", "20", "30", "2", "2", "0.5"};
    Names values = {"\"Model::Hips\""};
    values.insert(values.end(), offsets.begin(), offsets.end());
    values.insert(values.end(), offsets.begin(), offsets.end());
    EXPECT_EQ(ChildValues(hips), values);
    const TextField* spine = record.Find("BASE")->Find("LINK", 7);
    EXPECT_EQ(spine->values, "\"Spine\"");
    EXPECT_EQ(spine->Find("MODEL")->values, "\"Model::Spine\"");
    EXPECT_EQ(spine->Find("NAME")->values, "\"Chest\"");
    // A row of the later version: written because it is named, once.
    const TextField* auxiliary = record.Find("AUXILIARY");
    ASSERT_EQ(auxiliary->children.size(), 6u);
    const TextField& finger = auxiliary->children.back();
    EXPECT_EQ(finger.values, "\"LeftFingerBase\"");
    Names named = {"NAME"};
    named.insert(named.end(), kOffsetNames.begin(), kOffsetNames.end());
    EXPECT_EQ(finger.ChildNames(), named);
    EXPECT_EQ(finger.Find("NAME")->values, "\"Knuckles\"");
    // The parameters changed.
    EXPECT_EQ(record.Find("FILTERSET")->children[0].Find("VALUE0")->values, "12");
    EXPECT_EQ(record.Find("FILTERSET")->children[2].Find("MODE")->values, "1");
    // The control set.
    const TextField* controlSet = record.Find("GV_CONTROLSET");
    EXPECT_EQ(controlSet->Find("TYPE")->values, "1");
    EXPECT_EQ(controlSet->Find("LOCK_XFORM")->values, "1");
    EXPECT_EQ(controlSet->Find("LOCK_PICK")->values, "0");
    const TextField& controlHips = controlSet->Find("BASE")->children.front();
    EXPECT_EQ(controlHips.ChildNames(), Names{"MODEL"});
    EXPECT_EQ(controlHips.Find("MODEL")->values, "\"Model::Hips\"");
    const TextField* effectors = controlSet->Find("EFFECTOR");
    ASSERT_EQ(effectors->children.size(), 1u);
    const TextField& effector = effectors->children.front();
    EXPECT_EQ(effector.values, "");
    EXPECT_EQ(effector.ChildNames(),
              (Names{"NAME", "MODEL", "SHOW", "TACTIVE", "RACTIVE", "CANDIDATE_TACTIVE", "CANDIDATE_RACTIVE"}));
    EXPECT_EQ(effector.Find("NAME")->values, "\"HipsEffector\"");
    EXPECT_EQ(effector.Find("MODEL")->values, "\"Model::HipsTarget\"");
    EXPECT_EQ(effector.Find("SHOW")->values, "0");
    EXPECT_EQ(effector.Find("RACTIVE")->values, "1");
    const TextField* aux = controlSet->Find("EFFECTOR_AUX1");
    ASSERT_EQ(aux->children.size(), 1u);
    EXPECT_EQ(aux->children.front().ChildNames(), (Names{"NAME", "MODEL"}));
    EXPECT_EQ(ChildValues(aux->children.front()), (Names{"\"HipsEffector\"", "\"Model::HipsAux\""}));

    // The second character, with input from none: no input fields at type 0.
    scene->GetCharacter(1)->SetInputObject(YMoxCharacter::eInputActor, nullptr);
    const TextField root = moxtest::ReadTextFields(Export(4));
    const TextField* second = root.Find("CHARACTER", 1);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->Find("CONSTRAINT")->values, "\"Constraint::Source\"");
    EXPECT_EQ(second->Find("INPUTOUTPUTTYPE")->values, "0");
    EXPECT_EQ(second->Find("ACTORINDEX"), nullptr);
    EXPECT_EQ(second->Find("CHARACTERINDEX"), nullptr);
}

TEST_F(YMoxWriterMox5CharactersTest, ValuesKeepTheirTypesInTheBinaryFile)
{
    BuildLinkedCharacter();
    const std::string path = Export(3);
    FieldNode document, summary;
    ASSERT_TRUE(moxtest::ReadFieldFile(path, &document, &summary));
    ASSERT_EQ(document.Count("CHARACTER"), 2);
    const FieldNode& body = *document.All("CHARACTER")[0];
    EXPECT_EQ(body.Get("CHARACTERIZE").I(), 1);
    EXPECT_EQ(body.Get("CONSTRAINT").S(), "Constraint::Body");
    const FieldNode& hips = *body.Get("BASE").All("LINK")[0];
    EXPECT_EQ(hips.Count("TOFFSETY"), 2);
    EXPECT_DOUBLE_EQ(hips.All("TOFFSETY")[1]->D(), 2.0);
    EXPECT_DOUBLE_EQ(body.Get("FILTERSET").All("PARAM")[0]->Get("MAX").D(), 30.0);
    EXPECT_EQ(summary.Get("Summary/ContentCount/Character").I(), 2);
}

// --- round trips through the front ends ---------------------------------------------------------

TEST_F(YMoxWriterMox5CharactersTest, ALinkedCharacterReadsBackWithItsControlSet)
{
    YMoxCharacter* body = BuildLinkedCharacter();
    for (int format : {3, 4}) {
        SCOPED_TRACE(format);
        YMoxScene* read = Import(Export(format));
        ASSERT_EQ(read->GetCharacterCount(), 2);
        YMoxCharacter* back = read->GetCharacter(0);
        EXPECT_EQ(back->GetInputObject(), read->GetCharacter(1));
        const YMoxControlSet& was = *body->GetControlSet();
        const YMoxControlSet& is = *back->GetControlSet();
        EXPECT_EQ(is.GetType(), was.GetType());
        EXPECT_EQ(is.GetLockTransform(), was.GetLockTransform());
        EXPECT_EQ(is.GetLockPick(), was.GetLockPick());
        for (int id = 0; id < ycharacter::kLinkCount; ++id) {
            YMoxControlSetLink a, b;
            ASSERT_EQ(was.GetControlSetLink(id, &a), is.GetControlSetLink(id, &b)) << id;
            EXPECT_EQ(a.node ? a.node->GetName() : YString(), b.node ? b.node->GetName() : YString()) << id;
            EXPECT_EQ(a.name, b.name) << id;
        }
        for (int id = 0; id < ycharacter::kEffectorCount; ++id) {
            YMoxControlSetEffector a, b;
            ASSERT_EQ(was.GetEffector(id, &a), is.GetEffector(id, &b)) << id;
            if (!a.node)
                continue;
            EXPECT_EQ(a.node->GetName(), b.node->GetName());
            EXPECT_EQ(std::vector<bool>({a.show, a.translationActive, a.rotationActive, a.candidateTranslationActive,
                                         a.candidateRotationActive}),
                      std::vector<bool>({b.show, b.translationActive, b.rotationActive, b.candidateTranslationActive,
                                         b.candidateRotationActive}));
            YMoxNode* auxA = nullptr;
            YMoxNode* auxB = nullptr;
            ASSERT_EQ(was.GetEffectorAux(id, auxA, 1), is.GetEffectorAux(id, auxB, 1));
            EXPECT_EQ(auxA ? auxA->GetName() : YString(), auxB ? auxB->GetName() : YString());
        }
    }
    // Links, input, parameters and properties: the scene comparison (the
    // round trip at the end adds the version-5800 encodings).
    RoundTripAtEnd();
    roundTrip.encodings.clear();
}

// What the version-5 layout holds no place for, each listed once:
//   the character's "Lock" and "Weight": a "CHARACTER" record stores the
//     solver parameters only, and its "Constraint" entry's flags name only
//     whether it is on;
//   control-set plugs: no record of this layout holds them;
//   an effector's auxiliary nodes 2 to 14 and the control set's use-axis
//     flag: "EFFECTOR_AUX1" holds the first auxiliary node only, and the
//     control set's block has no field for the flag.
// (The scene comparison does not look into control sets: those two are
// checked here by hand.)
TEST_F(YMoxWriterMox5CharactersTest, WhatTheLayoutCannotHoldIsTheListedLoss)
{
    YMoxCharacter* body = BuildLinkedCharacter();
    YMoxControlSet& controlSet = *body->GetControlSet();
    const int hipsEffector = GetEffectorNodeIndex("HipsEffector");
    ASSERT_TRUE(controlSet.SetEffectorAux(hipsEffector, Node("HipsAux2"), 2));
    controlSet.SetUseAxis(true);
    for (int format : {3, 4}) {
        SCOPED_TRACE(format);
        const YMoxControlSet& read = *Import(Export(format))->GetCharacter(0)->GetControlSet();
        YMoxNode* second = nullptr;
        EXPECT_FALSE(read.GetEffectorAux(hipsEffector, second, 2));
        EXPECT_FALSE(read.GetUseAxis());
    }
    YProperty* weight = body->GetProperties()->FindProperty("Weight");
    ASSERT_NE(weight, nullptr);
    ASSERT_TRUE(weight->SetDouble(40.0));
    YProperty* active = body->GetProperties()->FindProperty("Active");
    ASSERT_NE(active, nullptr);
    ASSERT_TRUE(active->SetInt(0));
    YProperty* lock = body->GetProperties()->FindProperty("Lock");
    ASSERT_NE(lock, nullptr);
    ASSERT_TRUE(lock->SetInt(1));
    ASSERT_EQ(scene->CreateControlSetPlug("Rig"), 0);
    // Switched off, the character keeps its state: its "Constraint" entry
    // is written without the "Active" flag.
    ExpectVersion5Losses({
        // Neither "CHARACTER" nor "Constraint" has a field for the lock or
        // the weight.
        "characters/Constraint::Body: property \"Lock\" True != False",
        "characters/Constraint::Body: property \"Weight\" {40} != {100}",
        // No record of the layout holds a control-set plug.
        "control sets: control-set plug \"ControlSetPlug::Rig\" missing",
    });
    RoundTripAtEnd();
    // The round trip at the end adds the version-5800 encodings.
    roundTrip.encodings.clear();
}

// A character switched off is listed in "Constraints" without the "Active"
// flag and reads back switched off; the one beside it stays on.
TEST_F(YMoxWriterMox5CharactersTest, AnInactiveCharacterIsListedWithoutTheActiveFlag)
{
    Character("Body");
    YMoxCharacter* idle = Character("Idle");
    ASSERT_TRUE(idle->GetProperties()->FindProperty("Active")->SetInt(0));
    FieldNode document, summary;
    ASSERT_TRUE(moxtest::ReadFieldFile(Export(3), &document, &summary));
    const std::vector<const FieldNode*> constraints = document.Get("Constraints/Group").All("Constraint");
    ASSERT_EQ(constraints.size(), 2u);
    EXPECT_EQ(constraints[0]->Get("Flags").S(), "Active");
    EXPECT_EQ(constraints[1]->Get("Flags").S(), "");
    for (int format : {3, 4}) {
        SCOPED_TRACE(format);
        YMoxScene* read = Import(Export(format));
        ASSERT_EQ(read->GetCharacterCount(), 2);
        EXPECT_EQ(read->GetCharacter(0)->GetProperties()->FindProperty("Active")->GetInt(), 1);
        EXPECT_EQ(read->GetCharacter(1)->GetProperties()->FindProperty("Active")->GetInt(), 0);
    }
    RoundTripAtEnd();
    roundTrip.encodings.clear();
}

} // namespace
