// The native reader's characters: version-6000 "Constraint" bodies made by
// the writer, version-5 "CHARACTER" blocks written field by field, both
// read through the reader's character steps and compared through the
// public character API; and a table of hostile blocks (input cycles, empty
// blocks in bulk, unknown names, values out of range, long lists).
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "character/YCharacterLinkTable.h"
#include "character/YCharacterParameterTable.h"
#include "character/YCharacterParameters.h"
#include "character/YMoxCharacter.h"
#include "character/YMoxControlSet.h"
#include "fileio/YMoxObjectStore.h"
#include "fileio/YStreamOptionsMox.h"
#include "fileio/native/YMoxFieldFile.h"
#include "fileio/native/YMoxReaderMox.h"
#include "fileio/native/YMoxWriterMox6.h"
#include "kernel/YError.h"
#include "object/YProperty.h"
#include "scene/YMoxObjectManager.h"
#include "scene/YMoxScene.h"
#include "scene/node/YMoxNode.h"
#include "support/CountingAllocator.h"
#include "support/NativeReaderFixture.h"

// The reader's character steps, reached as the read order reaches them.
class YMoxReaderMoxTestAccess {
public:
    // Expects an open file with its layout chosen and section 0 selected, which is the state
    // OpenForCharacters leaves. The characters go into the given scene.
    static void ReadCharacters(YMoxReaderMox& reader, YMoxScene& scene) { reader.ReadCharacters(scene); }
    // Reads one body whose block the caller has already entered and will leave again. inputIndex
    // is an output: the tests preset it to 5 or 0 and expect -1 back in the version-6 layout.
    static bool ReadCharacterBody(YMoxReaderMox& reader, YMoxCharacter& character, int& inputIndex)
    {
        return reader.ReadCharacterBody(character, inputIndex);
    }
    // Makes the node one of the models the reader has read.
    static void AddModel(YMoxReaderMox& reader, YMoxNode* node) { reader.mModels.Add(node->GetName().Buffer(), node); }
};

namespace {

using Access = YMoxReaderMoxTestAccess;

// An unknown name is recorded as a failure that does not end the test. The id starts at -1 so that
// it holds a defined value before the lookup fills it.
int LinkId(const char* name)
{
    int id = -1;
    EXPECT_TRUE(GetCharacterLinkIdByName(name, id)) << name;
    return id;
}

// Derives the offsets from one seed, so links with different seeds differ in their translation,
// rotation and scaling alike. Seed 2 gives translation (2, 3, 4), rotation (20, -2, 0.5) and
// scaling (1, 2, 2.25), so a swapped axis or vector shows. The node may be null and the name
// empty.
YMoxCharacterLink MakeLink(YMoxNode* node, const char* name, double seed)
{
    YMoxCharacterLink link;
    link.node = node;
    link.name = name;
    link.translationOffset = YVector4(seed, seed + 1, seed + 2, 1);
    link.rotationOffset = YVector4(seed * 10, -seed, 0.5, 1);
    link.scalingOffset = YVector4(1, 2, seed + 0.25, 1);
    return link;
}

std::string NodeName(const YMoxNode* node) { return node ? node->GetName().Buffer() : "<none>"; }

// std::to_string keeps six decimals, so two vectors with the same text agree to that precision. A
// failure then prints all four components at once instead of one bare number.
std::string Describe(const YVector4& v)
{
    return std::to_string(v.x) + " " + std::to_string(v.y) + " " + std::to_string(v.z) + " " + std::to_string(v.w);
}

// The one comparison of a written and a read character: every link (its
// node by name when nodes travel with the body), every parameter, and with
// the version-5 layout the input and the control set.
void ExpectSameCharacter(const YMoxCharacter& written, const YMoxCharacter& read, bool version5)
{
    // One side is turned into a std::string so that the characters are compared; two plain char
    // pointers would be compared by address.
    EXPECT_EQ(std::string(read.GetName().Buffer()), written.GetName().Buffer());
    for (int id = 0; id < ycharacter::kLinkCount; ++id) {
        SCOPED_TRACE("link " + std::to_string(id));
        const YMoxCharacterLink& a = *written.GetLinkRecord(id);
        const YMoxCharacterLink& b = *read.GetLinkRecord(id);
        EXPECT_EQ(std::string(b.name.Buffer()), a.name.Buffer());
        if (version5) {
            EXPECT_EQ(NodeName(b.node), NodeName(a.node));
        }
        // Offsets are compared just for links that are set in the written character. What an unset
        // link brings back in its offsets is left open.
        if (a.IsSet()) {
            EXPECT_EQ(Describe(b.translationOffset), Describe(a.translationOffset));
            EXPECT_EQ(Describe(b.rotationOffset), Describe(a.rotationOffset));
            EXPECT_EQ(Describe(b.scalingOffset), Describe(a.scalingOffset));
        }
    }
    for (int i = 0; i < GetCharacterParameterCount(); ++i) {
        SCOPED_TRACE(GetCharacterParameterName(i));
        // Modes and values have to match exactly, with no tolerance, in ASCII files as well.
        // BuildCharacters therefore uses values such as -12.5 and 25 that survive being written as
        // text.
        EXPECT_EQ(read.GetParameters()->GetParameterMode(i), written.GetParameters()->GetParameterMode(i));
        EXPECT_EQ(read.GetParameters()->GetParameterValue(i), written.GetParameters()->GetParameterValue(i));
    }
    // Past this point a version-6 read would fail for a good reason: ReadCharacterBody gives -1 as
    // the input there, and its control set is left at the defaults.
    if (!version5)
        return;
    EXPECT_EQ(read.GetInputType(), written.GetInputType());
    const YMoxObject* writtenInput = written.GetInputObject();
    const YMoxObject* readInput = read.GetInputObject();
    // A character without an input compares as the empty string, so both sides may lack one. This
    // checks the name alone; tests that care which object was linked compare the pointers
    // themselves.
    EXPECT_EQ(std::string(readInput ? readInput->GetName().Buffer() : ""),
              writtenInput ? writtenInput->GetName().Buffer() : "");
    const YMoxControlSet& a = *written.GetControlSet();
    const YMoxControlSet& b = *read.GetControlSet();
    EXPECT_EQ(b.GetType(), a.GetType());
    EXPECT_EQ(b.GetLockTransform(), a.GetLockTransform());
    EXPECT_EQ(b.GetLockPick(), a.GetLockPick());
    for (int id = 0; id < ycharacter::kLinkCount; ++id) {
        YMoxControlSetLink la, lb;
        const bool setA = a.GetControlSetLink(id, &la);
        // Whether the link is set has to agree first. Its node and name are looked at just when
        // the written side has the link, because otherwise la and lb were never filled with
        // anything to compare.
        EXPECT_EQ(b.GetControlSetLink(id, &lb), setA) << "control-set link " << id;
        if (setA) {
            EXPECT_EQ(NodeName(lb.node), NodeName(la.node)) << id;
            EXPECT_EQ(std::string(lb.name.Buffer()), la.name.Buffer()) << id;
        }
    }
    for (int id = 0; id < ycharacter::kEffectorCount; ++id) {
        YMoxControlSetEffector ea, eb;
        // A failing ASSERT here leaves this helper but not the test that called it, which carries
        // on with its next statement.
        ASSERT_TRUE(a.GetEffectorFlags(id, ea));
        ASSERT_TRUE(b.GetEffectorFlags(id, eb));
        EXPECT_EQ(NodeName(eb.node), NodeName(ea.node)) << "effector " << id;
        EXPECT_EQ(eb.show, ea.show) << id;
        EXPECT_EQ(eb.translationActive, ea.translationActive) << id;
        EXPECT_EQ(eb.rotationActive, ea.rotationActive) << id;
        EXPECT_EQ(eb.candidateTranslationActive, ea.candidateTranslationActive) << id;
        EXPECT_EQ(eb.candidateRotationActive, ea.candidateRotationActive) << id;
        YMoxNode* na = nullptr;
        YMoxNode* nb = nullptr;
        EXPECT_EQ(b.GetEffectorAux(id, nb, 1), a.GetEffectorAux(id, na, 1)) << id;
        EXPECT_EQ(NodeName(nb), NodeName(na)) << id;
    }
}

// --- a version-5 file written field by field --------------------------------------------

class HandFile {
public:
    // Creates the file at once and keeps it open until Close. A failure to create it is recorded
    // with the store's error text but does not stop the caller, since a constructor cannot use
    // ASSERT.
    explicit HandFile(const std::string& path, bool binary = true) : mStore(YMoxObjectStore::Create())
    {
        YMoxFileHeaderInfo header;
        // Gives the file a header of the 5800 generation, to go with the "CHARACTER" layout the
        // emitter writes.
        header.mFileVersion = 5800;
        EXPECT_TRUE(mStore->ProjectCreate(path.c_str(), binary, false, &header)) << mStore->GetLastErrorString();
    }
    // The two operators hand out the store itself, so simple fields are written as
    // f->WriteField(...) while f.Begin and f.End handle the nesting. They also let a test write
    // malformed fields step by step.
    YMoxObjectStore& operator*() { return *mStore; }
    YMoxObjectStore* operator->() { return mStore.get(); }
    // Opens a field and its block together. Every call needs a matching End, or the blocks around
    // it are closed at the wrong depth.
    void Begin(const char* name)
    {
        mStore->FieldWriteBegin(name);
        mStore->FieldWriteBlockBegin();
    }
    // The value has to be written after the field name and before the block opens. The result is a
    // field with both a value and a block, such as a "LINK" that carries its bone name.
    void Begin(const char* name, const char* value)
    {
        mStore->FieldWriteBegin(name);
        mStore->FieldWriteString(value);
        mStore->FieldWriteBlockBegin();
    }
    // Closes in the reverse order of Begin: first the block, then the field that holds it. It also
    // fits fields opened by hand, as long as their block was opened last.
    void End()
    {
        mStore->FieldWriteBlockEnd();
        mStore->FieldWriteEnd();
    }
    // Finishes the file. The tests call it before handing the path to a reader, so that the reader
    // meets a complete file.
    void Close() { EXPECT_TRUE(mStore->ProjectClose()) << mStore->GetLastErrorString(); }

private:
    YMoxObjectStore::Ptr mStore;
};

// The order matters: Offsets takes entry i from vector i / 3 and component i % 3. Entries 0 to 2
// are translation, 3 to 5 rotation and 6 to 8 scaling.
constexpr const char* kOffsetFields[] = {"TOFFSETX", "TOFFSETY", "TOFFSETZ", "ROFFSETX", "ROFFSETY",
                                         "ROFFSETZ", "SOFFSETX", "SOFFSETY", "SOFFSETZ"};
// Links that have a field of their own rather than a row in a group, each with its link id.
// BuildCharacters sets 67 and 68, so "REFERENCE" and "LEFT_FLOOR" carry real content and the other
// three are written unset.
constexpr std::pair<const char*, int> kSingle[] = {
    {"REFERENCE", 67}, {"LEFT_FLOOR", 68}, {"RIGHT_FLOOR", 69}, {"LEFT_HANDFLOOR", 88}, {"RIGHT_HANDFLOOR", 89}};
// Pairs a field name with the group number of the character tables; the numbers do not run in
// order. "PROPS" must stay last, because the control set writes just the first ten entries. Group
// 8 is absent here since it goes under "GAMEMODEPARENT".
constexpr std::pair<const char*, int> kGroups[] = {
    {"BASE", 0},     {"AUXILIARY", 1}, {"SPINE", 2},     {"NECK", 9},       {"ROLL", 3},  {"SPECIAL", 4},
    {"LEFTHAND", 5}, {"RIGHTHAND", 6}, {"LEFTFOOT", 10}, {"RIGHTFOOT", 11}, {"PROPS", 7}};

// A version-5 character as the layout gives it, from a character: the
// test's own record of the layout, not the library's writer.
class Version5Emitter {
public:
    // Keeps references to the file and the scene, so both must outlive the emitter. The scene is
    // needed to tell which nodes belong to it and to turn an input character into its position.
    Version5Emitter(HandFile& file, const YMoxScene& scene) : f(file), mScene(scene) {}

    void Character(const YMoxCharacter& c)
    {
        f.Begin("CHARACTER");
        f->WriteField("CHARACTERIZE", 1);
        // These two locks are written as 0 even though BuildCharacters locks the transform of the
        // control set. The value that has to come back is the one inside "GV_CONTROLSET", so a
        // reader that let these override it would be caught.
        f->WriteField("LOCK_XFORM", 0);
        f->WriteField("LOCK_PICK", 0);
        f->WriteField("CONSTRAINT", c.GetName().Buffer());
        f->WriteField("INPUTOUTPUTTYPE", c.GetInputType());
        // The two indices are written just for a non-zero input type. For "Second", driven by
        // "Body", the character index is 0, because "Body" was created first.
        if (c.GetInputType() != 0) {
            f->WriteField("ACTORINDEX", -1);
            f->WriteField("CHARACTERINDEX", InputPosition(c));
        }
        for (const auto& [field, id] : kSingle) {
            f.Begin(field);
            // Passing true makes these five fields carry offsets even when the link is unset, so
            // the fields are never empty blocks.
            LinkBody(c.GetLinkRecord(id), true);
            f.End();
        }
        for (const auto& [field, group] : kGroups) {
            f.Begin(field);
            Group(c, group);
            f.End();
        }
        f.Begin("FILTERSET");
        // Writes a block for each parameter in the table, including those still at their default.
        // The value travels in "VALUE0"; the limits come from the table and not from the
        // character.
        for (int i = 0; i < GetCharacterParameterCount(); ++i) {
            f.Begin("PARAM");
            f->WriteField("NAME", GetCharacterParameterName(i));
            f->WriteField("MODE", c.GetParameters()->GetParameterMode(i));
            f->WriteField("MIN", GetCharacterParameterMin(i));
            f->WriteField("MAX", GetCharacterParameterMax(i));
            f->WriteField("VALUE0", c.GetParameters()->GetParameterValue(i));
            f.End();
        }
        f.End();
        // Group 8 has the same body as the groups in kGroups but its own field name, and it comes
        // after the parameters instead of among the other groups.
        f.Begin("GAMEMODEPARENT");
        Group(c, 8);
        f.End();
        f.Begin("GV_CONTROLSET");
        ControlSet(*c.GetControlSet());
        f.End();
        f.End();
    }

private:
    // A null node counts as outside the scene. Otherwise the node belongs to it when both share
    // one scene registry, which also rules out a node that lives in the target scene.
    bool InScene(const YMoxNode* node) const
    {
        return node && node->GetSceneRegistry() == mScene.GetSceneRegistry();
    }
    // Finds the driving character by identity and returns its index, which is also the position of
    // its "CHARACTER" block, as WriteVersion5 writes the characters in that order. Returns -1 when
    // the input is no character of this scene.
    int InputPosition(const YMoxCharacter& c) const
    {
        for (int i = 0; i < mScene.GetCharacterCount(); ++i)
            if (c.GetInputType() == 1 && c.GetInputObject() == mScene.GetCharacter(i))
                return i;
        return -1;
    }
    void Offsets(const YMoxCharacterLink& link)
    {
        const YVector4* v[] = {&link.translationOffset, &link.rotationOffset, &link.scalingOffset};
        // Turns the nine fields into vector and component: for i = 5 that is vector 1, component
        // 2, the z of the rotation, matching "ROFFSETZ". The fourth component, w, is not stored.
        for (int i = 0; i < 9; ++i)
            f->WriteField(kOffsetFields[i], (*v[i / 3])[i % 3]);
    }
    // Has three outcomes. A set link with a node in the scene or with a name writes what it has
    // plus its offsets; an unusable but forced link writes default offsets; any other link writes
    // nothing.
    void LinkBody(const YMoxCharacterLink* link, bool forced)
    {
        if (link->IsSet() && (InScene(link->node) || !link->name.IsEmpty())) {
            if (link->node)
                f->WriteField("MODEL", link->node->GetName().Buffer());
            if (!link->name.IsEmpty())
                f->WriteField("NAME", link->name.Buffer());
            Offsets(*link);
            // A forced link holds the nine offset fields twice, eighteen in all, with the same
            // values both times. The branch for unset links below keeps to the same shape.
            if (forced)
                Offsets(*link);
        } else if (forced) {
            Offsets(YMoxCharacterLink());
            Offsets(YMoxCharacterLink());
        }
    }
    void Group(const YMoxCharacter& c, int group)
    {
        for (int row = 0; row < GetCharacterGroupCount(group); ++row) {
            const YMoxCharacterLink* link = c.GetLinkRecord(GetCharacterGroupElementId(group, row));
            // Rows whose element version is 4000 or lower are written even when nothing is linked.
            // Newer rows appear just when they are set and have a node in the scene or a name.
            const bool forced = GetCharacterGroupElementVersion(group, row) <= 4000;
            if (!forced && !(link->IsSet() && (InScene(link->node) || !link->name.IsEmpty())))
                continue;
            f.Begin("LINK", GetCharacterGroupElementName(group, row));
            LinkBody(link, forced);
            f.End();
        }
    }
    // Writes nothing at all for an unset link, which leaves the block opened by the caller empty.
    // Control-set links have a node and a name but no offsets.
    void ControlSetLink(const YMoxControlSet& cs, int id)
    {
        YMoxControlSetLink link;
        if (!cs.GetControlSetLink(id, &link))
            return;
        if (InScene(link.node))
            f->WriteField("MODEL", link.node->GetName().Buffer());
        if (!link.name.IsEmpty())
            f->WriteField("NAME", link.name.Buffer());
    }
    void ControlSet(const YMoxControlSet& cs)
    {
        f->WriteField("TYPE", cs.GetType());
        f->WriteField("LOCK_XFORM", cs.GetLockTransform() ? 1 : 0);
        f->WriteField("LOCK_PICK", cs.GetLockPick() ? 1 : 0);
        f.Begin("REFERENCE");
        ControlSetLink(cs, 67);
        f.End();
        // Stops at ten to leave out "PROPS", the eleventh entry of kGroups. Adding a group to that
        // table before its end would change what is written here.
        for (int g = 0; g < 10; ++g) {
            f.Begin(kGroups[g].first);
            for (int row = 0; row < GetCharacterGroupCount(kGroups[g].second); ++row) {
                const int id = GetCharacterGroupElementId(kGroups[g].second, row);
                YMoxControlSetLink link;
                // Uses the same rule as Group. "LeftFoot" in BuildCharacters has a name but no
                // node, so it still counts as set and its block holds just "NAME".
                const bool set = cs.GetControlSetLink(id, &link) && (InScene(link.node) || !link.name.IsEmpty());
                if (!set && GetCharacterGroupElementVersion(kGroups[g].second, row) > 4000)
                    continue;
                f.Begin("LINK", GetCharacterGroupElementName(kGroups[g].second, row));
                ControlSetLink(cs, id);
                f.End();
            }
            f.End();
        }
        f.Begin("EFFECTOR");
        for (int id = 0; id < ycharacter::kEffectorCount; ++id) {
            YMoxControlSetEffector e;
            // An effector without a node in the scene is left out together with its flags. Flags
            // set on such an effector would not reach the file, which is why BuildCharacters gives
            // the effector it changes a node.
            if (!cs.GetEffector(id, &e) || !InScene(e.node))
                continue;
            // Unlike the links of the groups, these have no value on the field itself; the "NAME"
            // inside the block says which effector is meant.
            f.Begin("LINK");
            f->WriteField("NAME", GetEffectorNodeName(id));
            f->WriteField("MODEL", e.node->GetName().Buffer());
            f->WriteField("SHOW", e.show ? 1 : 0);
            f->WriteField("TACTIVE", e.translationActive ? 1 : 0);
            f->WriteField("RACTIVE", e.rotationActive ? 1 : 0);
            f->WriteField("CANDIDATE_TACTIVE", e.candidateTranslationActive ? 1 : 0);
            f->WriteField("CANDIDATE_RACTIVE", e.candidateRotationActive ? 1 : 0);
            f.End();
        }
        f.End();
        f.Begin("EFFECTOR_AUX1");
        for (int id = 0; id < ycharacter::kEffectorCount; ++id) {
            YMoxNode* node = nullptr;
            // Auxiliary nodes are stored apart from the effectors, so one can be present without
            // the other. Index 1 is the one written here and the one ExpectSameCharacter compares.
            if (!cs.GetEffectorAux(id, node, 1) || !InScene(node))
                continue;
            f.Begin("LINK");
            f->WriteField("NAME", GetEffectorNodeName(id));
            f->WriteField("MODEL", node->GetName().Buffer());
            f.End();
        }
        f.End();
    }

    // Borrowed, not owned: the file is closed by whoever created it.
    HandFile& f;
    const YMoxScene& mScene;
};

// --- the fixture -----------------------------------------------------------------------

constexpr const char* kBones[] = {"Hips", "LeftUpLeg", "Spine", "Spine1", "Head", "LeftHand", "LeftFoot", "Prop"};

// Holds two scenes with equally named nodes: the inherited one, from which files are written, and
// a target that the character steps fill. Keeping them apart shows that links are resolved by name
// among the models read.
class YMoxReaderMoxCharactersTest : public moxtest::NativeReaderFixture {
public:
    void SetUp() override
    {
        // The base has to be set up first, since the manager and the source scene are used in the
        // lines that follow.
        NativeReaderFixture::SetUp();
        target = manager->CreateScene();
        ASSERT_NE(target, nullptr);
        for (const char* bone : kBones) {
            YMoxNode* node = manager->CreateNode(bone);
            ASSERT_TRUE(scene->GetRootNode()->AddChild(node));
            nodes.push_back(node);
            YMoxNode* copy = manager->CreateNode(bone);
            ASSERT_TRUE(target->GetRootNode()->AddChild(copy));
            targetNodes.push_back(copy);
        }
    }

    // Creating a character gives an index, which is turned into the pointer here. A null result is
    // recorded as a failure and still returned, so callers that go on to use it check it
    // themselves.
    YMoxCharacter* MakeCharacter(YMoxScene& in, const char* name)
    {
        YMoxCharacter* c = in.GetCharacter(in.CreateCharacter(name));
        EXPECT_NE(c, nullptr);
        return c;
    }

    // Links in several groups (node and name, node only, name only), the
    // floor contacts, parameters, a control set with effectors, and a second
    // character driven by the first.
    void BuildCharacters()
    {
        YMoxCharacter* body = MakeCharacter(*scene, "Body");
        ASSERT_NE(body, nullptr);
        // The seeds run from 1 to 9 over both characters, no two alike, so offsets that end up on
        // another link cannot match by accident.
        EXPECT_TRUE(body->SetCharacterLink(LinkId("Hips"), MakeLink(nodes[0], "HipsBone", 1), true));
        EXPECT_TRUE(body->SetCharacterLink(LinkId("LeftUpLeg"), MakeLink(nodes[1], "", 2), true));
        EXPECT_TRUE(body->SetCharacterLink(LinkId("Spine1"), MakeLink(nodes[3], "Spine1Bone", 3), true));
        EXPECT_TRUE(body->SetCharacterLink(LinkId("Head"), MakeLink(nullptr, "HeadByName", 4), true));
        EXPECT_TRUE(body->SetCharacterLink(LinkId("LeftHandThumb1"), MakeLink(nodes[5], "Thumb", 5), true));
        EXPECT_TRUE(body->SetCharacterLink(LinkId("Props0"), MakeLink(nodes[7], "Prop", 6), true));
        // 68 and 67 are the ids listed in kSingle, so these two links travel in fields of their
        // own and exercise another path than the group rows above.
        EXPECT_TRUE(body->SetCharacterLink(68, MakeLink(nodes[6], "Floor", 7), true));
        EXPECT_TRUE(body->SetCharacterLink(67, MakeLink(nodes[0], "", 8), true));
        YCharacterParameters& p = *body->GetParameters();
        p.SetParameterValue(GetCharacterParameterIndex("Posture"), 1.0);
        p.SetParameterValue(GetCharacterParameterIndex("PullIterationCount"), 25.0);
        p.SetParameterValue(GetCharacterParameterIndex("HipsTOffsetY"), -12.5);
        // Sets the mode of one axis of a three-axis parameter and leaves X and Z alone, so a
        // reader that spread the change over the three rows would be noticed.
        p.SetParameterMode(GetCharacterParameterIndex("HipsTOffsetY"), 1);
        YMoxControlSet& cs = *body->GetControlSet();
        cs.SetType(3);
        // The transform lock is on and the pick lock stays as it was, so reading one in place of
        // the other would show.
        cs.SetLockTransform(true);
        // The three links cover the possible shapes: a node alone, a node with a name, and a name
        // alone.
        EXPECT_TRUE(cs.SetControlSetLink(LinkId("Hips"), {nodes[0], ""}));
        EXPECT_TRUE(cs.SetControlSetLink(LinkId("Spine"), {nodes[2], "SpineCtl"}));
        EXPECT_TRUE(cs.SetControlSetLink(LinkId("LeftFoot"), {nullptr, "FootCtl"}));
        YMoxControlSetEffector effector;
        effector.node = nodes[5];
        // Translation is active while the candidate flag is set for rotation, and show is turned
        // off. With this mix, a flag read into its neighbour gives a different result.
        effector.translationActive = true;
        effector.candidateRotationActive = true;
        effector.show = false;
        EXPECT_TRUE(cs.SetEffector(GetEffectorNodeIndex("LeftWristEffector"), effector));
        // This effector gets an auxiliary node but no main node, so the two lists have to be read
        // independently of each other.
        EXPECT_TRUE(cs.SetEffectorAux(GetEffectorNodeIndex("HipsEffector"), nodes[4], 1));
        YMoxCharacter* second = MakeCharacter(*scene, "Second");
        ASSERT_NE(second, nullptr);
        // Makes "Body" the input of "Second". In a version-5 file this becomes a position among
        // the characters and has to be turned back into a link on reading.
        second->SetInputObject(YMoxCharacter::eInputCharacter, body);
        EXPECT_TRUE(second->SetCharacterLink(LinkId("Hips"), MakeLink(nodes[1], "", 9), true));
    }

    // Opens a file for the character steps: section 0 selected, the layout
    // set (the read order's layout decision is not part of these steps),
    // and the target scene's nodes listed as the models read.
    bool OpenForCharacters(YMoxReaderMox& reader, const std::string& path, bool version5)
    {
        if (!reader.Open(path.c_str()))
            return false;
        reader.GetFile()->SetVersion5Layout(version5);
        // "MODEL" values are looked up by name among the models the reader has read. These steps
        // run without reading any models, so without this list no link would find its node.
        for (YMoxNode* node : targetNodes)
            Access::AddModel(reader, node);
        // Must come last: the field reads that follow start in the selected section, and the
        // result tells the caller whether the reader is ready.
        return reader.GetFile()->SelectSection(0);
    }

    // Writes the characters of the scene as version-5 blocks, after a
    // "Model" record per node when asked.
    std::string WriteVersion5(bool binary = true, bool models = false)
    {
        const std::string path = NextFile();
        HandFile f(path, binary);
        for (const YMoxNode* node : nodes) {
            // The whole read fills a new, empty scene and has to make the nodes the links refer
            // to, so it needs these records. The character steps do without them, because
            // OpenForCharacters supplies the target's nodes.
            if (models) {
                f.Begin("Model", node->GetName().Buffer());
                f.End();
            }
        }
        Version5Emitter emit(f, *scene);
        for (int i = 0; i < scene->GetCharacterCount(); ++i)
            emit.Character(*scene->GetCharacter(i));
        // The file is finished before its path is returned, so callers can open it straight away.
        f.Close();
        return path;
    }

    // Writes a version-5 file of whatever the function puts there and
    // reads its characters into the target scene; the reader's message.
    std::string ReadVersion5(const std::function<void(HandFile&)>& write, bool binary = true)
    {
        const std::string path = NextFile();
        {
            // The extra scope ends the writer's life before a reader opens the same path.
            HandFile f(path, binary);
            write(f);
            f.Close();
        }
        YMoxReaderMox reader(manager.get(), nullptr);
        EXPECT_TRUE(OpenForCharacters(reader, path, true));
        // The characters are added to the shared target scene and stay there after the return.
        // Callers that run several cases destroy them in between, since the checks address
        // characters by position.
        Access::ReadCharacters(reader, *target);
        std::string message = moxtest::ReaderMessage(reader);
        EXPECT_TRUE(reader.Close());
        return message;
    }

    // The file read by the whole read into a new scene; null when the file
    // does not open or the read fails.
    YMoxScene* ReadThrough(YMoxReaderMox& reader, const std::string& path)
    {
        // Each call creates a scene that the caller destroys when it is done. The reader is left
        // open on success, so its messages can still be asked for.
        YMoxScene* read = manager->CreateScene();
        if (!read || !reader.Open(path.c_str())) {
            ADD_FAILURE() << "cannot open " << path << ": " << reader.GetLastErrorString();
            return nullptr;
        }
        auto readOptions = YStreamOptionsMox::Create();
        // A failing read is noted as a test failure without ending the function, and the scene is
        // returned in that case too.
        EXPECT_TRUE(reader.Read(read, readOptions.get())) << reader.GetLastErrorString();
        return read;
    }

    YMoxScene* target = nullptr;
    // Both lists follow kBones, so the same index means the same name: entry 0 is "Hips" and entry
    // 6 "LeftFoot", once in the source scene and once in the target.
    std::vector<YMoxNode*> nodes;
    std::vector<YMoxNode*> targetNodes;
};

// --- version 6000 --------------------------------------------------------------------

TEST_F(YMoxReaderMoxCharactersTest, Version6000BodiesReadBackLinksOffsetsAndParameters)
{
    BuildCharacters();
    for (int format : moxtest::kNativeFormats) {
        SCOPED_TRACE(format);
        YMoxScene* into = manager->CreateScene();
        ASSERT_NE(into, nullptr);
        const std::string path = WriteScene(format);
        YMoxReaderMox reader(manager.get(), nullptr);
        ASSERT_TRUE(OpenForCharacters(reader, path, false));
        YMoxObjectStore& file = *reader.GetFile();
        ASSERT_TRUE(file.FieldReadBegin("Objects"));
        ASSERT_TRUE(file.FieldReadBlockBegin());
        // Each pass moves on to the next "Constraint" field, and the loop ends when there is none
        // left. The block and the field have to be closed at the bottom, or the search would go on
        // inside the body just read.
        while (file.FieldReadBegin("Constraint")) {
            const YString name = file.FieldReadString();
            // The character is created under the name found in the file, because the body does not
            // set it and ExpectSameCharacter compares names.
            YMoxCharacter* c = into->GetCharacter(into->CreateCharacter(name.Buffer()));
            ASSERT_NE(c, nullptr);
            ASSERT_TRUE(file.FieldReadBlockBegin());
            // Starts at a value the body must not give back, so the -1 expected below proves that
            // the call wrote it.
            int input = 5;
            EXPECT_TRUE(Access::ReadCharacterBody(reader, *c, input));
            // The input travels as a connection, not in the body.
            EXPECT_EQ(input, -1);
            file.FieldReadBlockEnd();
            file.FieldReadEnd();
        }
        file.FieldReadBlockEnd();
        file.FieldReadEnd();
        // -1 is the error id of a file without errors; a body that left the nesting wrong could
        // show up here even if its values matched.
        EXPECT_EQ(file.GetLastErrorID(), -1) << file.GetLastErrorString();
        ASSERT_EQ(into->GetCharacterCount(), 2);
        for (int i = 0; i < 2; ++i)
            ExpectSameCharacter(*scene->GetCharacter(i), *into->GetCharacter(i), false);
        EXPECT_TRUE(reader.Close());
        EXPECT_TRUE(manager->DestroyScene(into, false));
    }
}

// --- version 5800 --------------------------------------------------------------------

TEST_F(YMoxReaderMoxCharactersTest, Version5BlocksReadBackEverything)
{
    BuildCharacters();
    for (bool binary : {true, false}) {
        SCOPED_TRACE(binary);
        const std::string path = WriteVersion5(binary);
        YMoxReaderMox reader(manager.get(), nullptr);
        ASSERT_TRUE(OpenForCharacters(reader, path, true));
        Access::ReadCharacters(reader, *target);
        EXPECT_EQ(reader.GetFile()->GetLastErrorID(), -1);
        EXPECT_EQ(moxtest::ReaderMessage(reader), "");
        ASSERT_EQ(target->GetCharacterCount(), 2);
        ExpectSameCharacter(*scene->GetCharacter(0), *target->GetCharacter(0), true);
        ExpectSameCharacter(*scene->GetCharacter(1), *target->GetCharacter(1), true);
        // ExpectSameCharacter compares the input by name alone. This makes sure it is the
        // character of the target scene and not the equally named one in the source.
        EXPECT_EQ(target->GetCharacter(1)->GetInputObject(), target->GetCharacter(0));
        // The property set shows the parameters the block held.
        YProperty* pull = target->GetCharacter(0)->GetProperties()->FindProperty("PullIterationCount");
        ASSERT_NE(pull, nullptr);
        EXPECT_EQ(pull->GetDouble(), 25.0);
        EXPECT_TRUE(reader.Close());
        // The driven character goes before its input. Both have to be gone before the ASCII round,
        // which again expects exactly two.
        target->DestroyCharacter(1);
        target->DestroyCharacter(0);
    }
}

TEST_F(YMoxReaderMoxCharactersTest, Version5BlockReadByTheVersion6StepsKeepsNamesAndOffsets)
{
    // The version-6 steps read names and offsets, never the version-5 fields.
    BuildCharacters();
    const std::string path = WriteVersion5();
    YMoxReaderMox reader(manager.get(), nullptr);
    // The file holds version-5 blocks, but the layout is deliberately set to version 6 so that the
    // newer steps meet fields they have no use for.
    ASSERT_TRUE(OpenForCharacters(reader, path, false));
    YMoxObjectStore& file = *reader.GetFile();
    ASSERT_TRUE(file.FieldReadBegin("CHARACTER"));
    ASSERT_TRUE(file.FieldReadBlockBegin());
    YMoxCharacter* c = MakeCharacter(*target, "Body");
    int input = 0;
    EXPECT_TRUE(Access::ReadCharacterBody(reader, *c, input));
    EXPECT_EQ(input, -1);
    // No "MODEL" is read in the version-6 layout: names and offsets only.
    YMoxCharacterLink hips;
    ASSERT_TRUE(c->GetCharacterLink(LinkId("Hips"), &hips));
    // The file does contain a "MODEL" for this link and the target's nodes are listed, so a null
    // node shows that the field was not looked at.
    EXPECT_EQ(hips.node, nullptr);
    EXPECT_STREQ(hips.name.Buffer(), "HipsBone");
    // The control set in the file has its transform locked; an unlocked one here means that the
    // block was passed over.
    EXPECT_FALSE(c->GetControlSet()->GetLockTransform());
    file.FieldReadBlockEnd();
    file.FieldReadEnd();
    EXPECT_TRUE(reader.Close());
}

// --- through the whole read --------------------------------------------------------------

TEST_F(YMoxReaderMoxCharactersTest, WrittenVersion6000FilesReadBackThroughTheRead)
{
    BuildCharacters();
    for (int format : moxtest::kNativeFormats) {
        SCOPED_TRACE(format);
        const std::string path = WriteScene(format);
        YMoxReaderMox reader(manager.get(), nullptr);
        YMoxScene* read = ReadThrough(reader, path);
        ASSERT_NE(read, nullptr);
        ASSERT_EQ(read->GetCharacterCount(), 2);
        // The last argument stays false although the whole read also handles connections: nodes,
        // inputs and the control set are not compared in this test.
        for (int i = 0; i < 2; ++i)
            ExpectSameCharacter(*scene->GetCharacter(i), *read->GetCharacter(i), false);
        EXPECT_TRUE(reader.Close());
        EXPECT_TRUE(manager->DestroyScene(read, false));
    }
}

TEST_F(YMoxReaderMoxCharactersTest, Version5FilesReadBackThroughTheRead)
{
    BuildCharacters();
    for (bool binary : {true, false}) {
        SCOPED_TRACE(binary);
        // The second argument adds the "Model" records, without which the links would have no
        // nodes to resolve to in the new scene.
        const std::string path = WriteVersion5(binary, true);
        YMoxReaderMox reader(manager.get(), nullptr);
        YMoxScene* read = ReadThrough(reader, path);
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(moxtest::ReaderMessage(reader), "");
        ASSERT_EQ(read->GetCharacterCount(), 2);
        for (int i = 0; i < 2; ++i)
            ExpectSameCharacter(*scene->GetCharacter(i), *read->GetCharacter(i), true);
        EXPECT_EQ(read->GetCharacter(1)->GetInputObject(), read->GetCharacter(0));
        EXPECT_TRUE(reader.Close());
        EXPECT_TRUE(manager->DestroyScene(read, false));
    }
}

// The cases the layout names, each a small block and what it must read as.
struct LayoutCase {
    const char* name;
    // Writes its fields at the top level of an otherwise empty version-5 file. It runs twice, for
    // binary and for ASCII, so it must not keep state between calls.
    std::function<void(HandFile&)> write;
    // Gets the target scene and the target's nodes in the order of kBones, so models[6] is
    // "LeftFoot".
    std::function<void(YMoxScene&, const std::vector<YMoxNode*>&)> check;
};

// A null name leaves the field without a value, so the link can be identified just by its
// position. A null linkName leaves out "NAME", and the single offset serves as a mark to recognise
// the link by.
void LinkField(HandFile& f, const char* name, const char* linkName, double tx)
{
    if (name)
        f.Begin("LINK", name);
    else
        f.Begin("LINK");
    if (linkName)
        f->WriteField("NAME", linkName);
    f->WriteField("TOFFSETX", tx);
    f.End();
}

// The values are given as pairs so that a case can choose between "VALUE", "VALUE0", "VALUE1" and
// so on, or leave some out. A null name omits "NAME", while the mode is written in any case.
void Param(HandFile& f, const char* name, std::initializer_list<std::pair<const char*, double>> values, int mode = 0)
{
    f.Begin("PARAM");
    if (name)
        f->WriteField("NAME", name);
    f->WriteField("MODE", mode);
    for (const auto& [field, value] : values)
        f->WriteField(field, value);
    f.End();
}

double Value(const YMoxCharacter* c, const char* parameter)
{
    return c->GetParameters()->GetParameterValue(GetCharacterParameterIndex(parameter));
}

const std::vector<LayoutCase>& LayoutCases()
{
    // Built on the first call and kept, so the returned reference stays valid for the whole run.
    static const std::vector<LayoutCase> cases = {
        {"LinksWithoutValuesAreReadByPosition",
         [](HandFile& f) {
             f.Begin("CHARACTER");
             f.Begin("SPINE");
             LinkField(f, nullptr, "First", 1);
             f.Begin("LINK"); // no block: skipped but counted
             f->FieldWriteEnd();
             f->FieldWriteBlockEnd();
             LinkField(f, nullptr, "Third", 3);
             f.End();
             f.End();
         },
         [](YMoxScene& s, const std::vector<YMoxNode*>&) {
             const YMoxCharacter* c = s.GetCharacter(0);
             // Group 2 is "SPINE". The skipped link still uses up its position: row 1 stays unset
             // and "Third" lands in row 2 instead of moving up.
             EXPECT_STREQ(c->GetLinkRecord(GetCharacterGroupElementId(2, 0))->name.Buffer(), "First");
             EXPECT_FALSE(c->GetLinkRecord(GetCharacterGroupElementId(2, 1))->IsSet());
             EXPECT_STREQ(c->GetLinkRecord(GetCharacterGroupElementId(2, 2))->name.Buffer(), "Third");
             EXPECT_EQ(c->GetLinkRecord(GetCharacterGroupElementId(2, 2))->translationOffset.x, 3.0);
         }},
        {"SecondLinkOfSpineIsSpine2",
         [](HandFile& f) {
             f.Begin("CHARACTER");
             f.Begin("SPINE");
             // The first link has neither value nor name, just an offset. It takes the first row
             // all the same, so the next link must land in the second, which is link 29.
             LinkField(f, nullptr, nullptr, 1);
             LinkField(f, nullptr, "Second", 2);
             f.End();
             f.End();
         },
         [](YMoxScene& s, const std::vector<YMoxNode*>&) {
             EXPECT_STREQ(s.GetCharacter(0)->GetLinkRecord(29)->name.Buffer(), "Second");
         }},
        {"NamedLinkFoundInAnEarlierGroupLimitsTheSearch",
         [](HandFile& f) {
             f.Begin("CHARACTER");
             f.Begin("AUXILIARY");
             // The block is group 1, but this bone belongs to an earlier group. Once it is found
             // there, later names are searched no further than that group: the thumb of group 5 is
             // dropped, while "Hips" is still found.
             LinkField(f, "LeftFoot", "Foot", 1);
             LinkField(f, "LeftHandThumb1", "NotInGroupZero", 2); // group 5: past the limit
             LinkField(f, "Hips", "HipsName", 3);
             f.End();
             f.End();
         },
         [](YMoxScene& s, const std::vector<YMoxNode*>&) {
             const YMoxCharacter* c = s.GetCharacter(0);
             EXPECT_STREQ(c->GetLinkRecord(3)->name.Buffer(), "Foot");
             EXPECT_FALSE(c->GetLinkRecord(LinkId("LeftHandThumb1"))->IsSet());
             EXPECT_STREQ(c->GetLinkRecord(LinkId("Hips"))->name.Buffer(), "HipsName");
         }},
        {"AxisParametersSplitIntoTheirThreeRows",
         [](HandFile& f) {
             f.Begin("CHARACTER");
             f.Begin("FILTERSET");
             // A name without an axis stands for three rows. X takes "VALUE0" = 1 and Y takes
             // "VALUE1" = 2. There is no "VALUE2", so Z falls back to "VALUE0" and becomes 1, not
             // 2. The mode applies to Z as well.
             Param(f, "HipsTOffset", {{"VALUE0", 1}, {"VALUE1", 2}}, 1);
             Param(f, "Posture", {{"VALUE", 5}});
             // With both spellings present "VALUE0" wins, giving 7. "VALUE" counts when it stands
             // alone, as for "Posture" above.
             Param(f, "PullIterationCount", {{"VALUE", 5}, {"VALUE0", 7}});
             f.End();
             f.End();
         },
         [](YMoxScene& s, const std::vector<YMoxNode*>&) {
             const YMoxCharacter* c = s.GetCharacter(0);
             EXPECT_EQ(Value(c, "HipsTOffsetX"), 1.0);
             EXPECT_EQ(Value(c, "HipsTOffsetY"), 2.0);
             EXPECT_EQ(Value(c, "HipsTOffsetZ"), 1.0);
             EXPECT_EQ(c->GetParameters()->GetParameterMode(GetCharacterParameterIndex("HipsTOffsetZ")), 1);
             EXPECT_EQ(Value(c, "Posture"), 5.0);
             EXPECT_EQ(Value(c, "PullIterationCount"), 7.0);
         }},
        {"ControlSetUnderItsOtherName",
         [](HandFile& f) {
             f.Begin("CHARACTER");
             f.Begin("CONTROLSET");
             f->WriteField("TYPE", 2);
             f->WriteField("LOCK_PICK", 1);
             f.Begin("BASE");
             f.Begin("LINK", "Hips");
             f->WriteField("MODEL", "Model::Hips");
             f.End();
             f.End();
             f.Begin("EFFECTOR");
             f.Begin("LINK");
             f->WriteField("NAME", "HipsEffector");
             f->WriteField("MODEL", "Model::Ghost"); // not among the models: unchanged
             f->WriteField("SHOW", 0);
             f.End();
             f.Begin("LINK");
             f->WriteField("NAME", "LeftAnkleEffector");
             f->WriteField("MODEL", "Other::LeftFoot"); // its prefix replaced
             f->WriteField("RACTIVE", 1);
             f.End();
             f.End();
             f.End();
             f.End();
         },
         [](YMoxScene& s, const std::vector<YMoxNode*>& models) {
             const YMoxControlSet& cs = *s.GetCharacter(0)->GetControlSet();
             EXPECT_EQ(cs.GetType(), 2);
             EXPECT_TRUE(cs.GetLockPick());
             YMoxControlSetLink link;
             ASSERT_TRUE(cs.GetControlSetLink(LinkId("Hips"), &link));
             EXPECT_EQ(link.node, models[0]);
             YMoxControlSetEffector hips;
             // The effector's model is unknown, so the link is dropped as a whole. GetEffector
             // reports nothing set, and show is still true although the block said 0.
             EXPECT_FALSE(cs.GetEffector(GetEffectorNodeIndex("HipsEffector"), &hips));
             ASSERT_TRUE(cs.GetEffectorFlags(GetEffectorNodeIndex("HipsEffector"), hips));
             EXPECT_TRUE(hips.show);
             YMoxControlSetEffector ankle;
             ASSERT_TRUE(cs.GetEffector(GetEffectorNodeIndex("LeftAnkleEffector"), &ankle));
             EXPECT_EQ(ankle.node, models[6]);
             EXPECT_TRUE(ankle.rotationActive);
         }},
        {"ConstraintFlagsSwitchTheirCharactersOnOrOff",
         [](HandFile& f) {
             for (const char* name : {"Constraint::A", "Constraint::A", "Constraint::B", "Constraint::C",
                                      "Constraint::D", "Constraint::E"}) {
                 f.Begin("CHARACTER");
                 f->WriteField("CONSTRAINT", name);
                 f.End();
             }
             // A null type or flags leaves the field out, which is not the same as an empty
             // string: empty flags switch a character off, absent flags leave it as it is.
             const auto constraint = [&f](const char* name, const char* type, const char* flags) {
                 if (name)
                     f.Begin("Constraint", name);
                 else
                     f.Begin("Constraint");
                 if (type)
                     f->WriteField("Type", type);
                 if (flags)
                     f->WriteField("Flags", flags);
                 f.End();
             };
             f.Begin("Constraints");
             f->WriteField("Version", 4.0);
             f.Begin("Group", "Constraint Group");
             // Entries find their character by name, and equal names are used up in file order:
             // the first "A" entry goes to the first "A", the next to the second. The one after
             // this is written without its prefix and has to match too.
             constraint("Constraint::A", "Character", "");      // the first A: off
             constraint("A", nullptr, "Locked Active");         // the second A: on, the word among others
             // Had this entry used up "B", its empty flags would have switched the character off
             // and the next entry would have found none. "B" must end up on.
             constraint("Constraint::B", "Marker", "");         // not a character's: B keeps its place
             constraint("Constraint::B", "Character", "Active");
             constraint("Constraint::C", "Character", nullptr); // no flags: C stays on
             constraint("Constraint::E", "Character", "Inactive"); // the word only inside another: off
             f->FieldWriteBegin("Constraint");                  // no block: D keeps its place
             f->FieldWriteString("Constraint::D");
             f->FieldWriteEnd();
             f.End();
             f.Begin("Group", "Second");
             constraint("Constraint::D", "Character", "");
             f.End();
             f.End();
         },
         [](YMoxScene& s, const std::vector<YMoxNode*>&) {
             ASSERT_EQ(s.GetCharacterCount(), 6);
             std::vector<int> active;
             for (int i = 0; i < 6; ++i)
                 active.push_back(s.GetCharacter(i)->GetProperties()->FindProperty("Active")->GetInt());
             // In block order: the first A is off, the second A on, B on through its second entry,
             // C on for lack of flags, D off through the second group, and E off because
             // "Inactive" is not the word "Active".
             EXPECT_EQ(active, (std::vector<int>{0, 1, 1, 1, 0, 0}));
         }},
        {"UnnamedCharactersAreCounted",
         [](HandFile& f) {
             for (int i = 0; i < 3; ++i) {
                 f.Begin("CHARACTER");
                 // This one known field is enough to make the block a character. Without a name it
                 // gets the default one, and repeats are numbered from 1.
                 f->WriteField("CHARACTERIZE", 1);
                 f.End();
             }
         },
         [](YMoxScene& s, const std::vector<YMoxNode*>&) {
             ASSERT_EQ(s.GetCharacterCount(), 3);
             EXPECT_STREQ(s.GetCharacter(0)->GetName().Buffer(), "Constraint::Character");
             EXPECT_STREQ(s.GetCharacter(1)->GetName().Buffer(), "Constraint::Character1");
             EXPECT_STREQ(s.GetCharacter(2)->GetName().Buffer(), "Constraint::Character2");
         }},
    };
    return cases;
}

TEST_F(YMoxReaderMoxCharactersTest, LayoutCases)
{
    for (const LayoutCase& c : LayoutCases()) {
        for (bool binary : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (binary ? " binary" : " ASCII"));
            const std::string message = ReadVersion5(c.write, binary);
            EXPECT_EQ(message, "");
            // Has to be an ASSERT, because the checks fetch character 0 without testing it.
            ASSERT_GE(target->GetCharacterCount(), 1);
            c.check(*target, targetNodes);
            // The target is shared by all cases and both formats, and the checks count positions
            // from 0, so nothing may be left over for the next round.
            while (target->GetCharacterCount() > 0)
                target->DestroyCharacter(0);
        }
    }
}

// --- hostile blocks ------------------------------------------------------------------

void InputCharacter(HandFile& f, const char* name, int type, int index)
{
    // Type 1 means that the input is a character. The index is a position among the "CHARACTER"
    // blocks of the file, so it may point forward to a block not read yet.
    f.Begin("CHARACTER");
    f->WriteField("CONSTRAINT", name);
    f->WriteField("INPUTOUTPUTTYPE", type);
    f->WriteField("ACTORINDEX", -1);
    f->WriteField("CHARACTERINDEX", index);
    f.End();
}

const YMoxObject* InputOf(YMoxScene& s, int i) { return s.GetCharacter(i)->GetInputObject(); }

struct HostileCase {
    const char* name;
    std::function<void(HandFile&)> write;
    std::function<void(YMoxScene&, const std::vector<YMoxNode*>&)> check;
    const char* message; // a part of the reader's message; "" for none
};

const std::vector<HostileCase>& HostileCases()
{
    static const std::vector<HostileCase> cases = {
        {"InputCycleOfTwoKeepsTheFirst",
         [](HandFile& f) {
             // A takes B and B takes A. Inputs are linked in file order, so A gets its input, and
             // B's is refused because A already follows B. B keeps its input type of 1 with no
             // object behind it.
             InputCharacter(f, "A", 1, 1);
             InputCharacter(f, "B", 1, 0);
         },
         [](YMoxScene& s, const std::vector<YMoxNode*>&) {
             EXPECT_EQ(InputOf(s, 0), s.GetCharacter(1));
             EXPECT_EQ(InputOf(s, 1), nullptr);
             EXPECT_EQ(s.GetCharacter(1)->GetInputType(), 1);
         },
         "Input of Constraint::B ignored: Constraint::A would close a cycle"},
        {"InputCycleOfThreeAndAChainBesideIt",
         [](HandFile& f) {
             // A to B and B to C are accepted; C to A would close the ring and is refused. D also
             // takes A, which is fine, because nothing leads from A back to D.
             InputCharacter(f, "A", 1, 1);
             InputCharacter(f, "B", 1, 2);
             InputCharacter(f, "C", 1, 0);
             InputCharacter(f, "D", 1, 0);
         },
         [](YMoxScene& s, const std::vector<YMoxNode*>&) {
             EXPECT_EQ(InputOf(s, 0), s.GetCharacter(1));
             EXPECT_EQ(InputOf(s, 1), s.GetCharacter(2));
             EXPECT_EQ(InputOf(s, 2), nullptr);
             EXPECT_EQ(InputOf(s, 3), s.GetCharacter(0));
         },
         "Input of Constraint::C ignored"},
        {"InputOfItself",
         [](HandFile& f) { InputCharacter(f, "A", 1, 0); },
         [](YMoxScene& s, const std::vector<YMoxNode*>&) { EXPECT_EQ(InputOf(s, 0), nullptr); },
         "Input of Constraint::A ignored"},
        {"InputIndicesOutOfRange",
         [](HandFile& f) {
             InputCharacter(f, "A", 1, 2147483647);
             // The smallest int, written as a subtraction because its digits alone do not fit an
             // int literal. The next index, 4, is one past the last of the four blocks, the
             // nearest value that must be refused.
             InputCharacter(f, "B", 1, -2147483647 - 1);
             InputCharacter(f, "C", 1, 4);
             InputCharacter(f, "D", 0, 0); // an actor input names no character
         },
         [](YMoxScene& s, const std::vector<YMoxNode*>&) {
             for (int i = 0; i < 4; ++i)
                 EXPECT_EQ(InputOf(s, i), nullptr) << i;
             EXPECT_EQ(s.GetCharacter(3)->GetInputType(), 0);
         },
         ""},
        {"EmptyBlocksInBulkAreSkipped",
         [](HandFile& f) {
             for (int i = 0; i < 2000; ++i) {
                 f.Begin("CHARACTER");
                 f->WriteField("UNRELATED", i);
                 f.End();
             }
             // The index counts blocks, not characters made. Counted the other way, 0 would mean
             // this very character, the only one in the scene.
             InputCharacter(f, "Real", 1, 0); // names a skipped block: no input
             // A field without a block is not among the skipped ones, so the message has to say
             // exactly 2000.
             f->WriteField("CHARACTER", 1);   // no block at all
         },
         [](YMoxScene& s, const std::vector<YMoxNode*>&) {
             ASSERT_EQ(s.GetCharacterCount(), 1);
             EXPECT_EQ(InputOf(s, 0), nullptr);
         },
         "Skipped 2000 \"CHARACTER\" block(s) holding no character"},
        {"ConstraintsOfNoCharacterOrTooManyChangeNothing",
         [](HandFile& f) {
             InputCharacter(f, "Constraint::A", 0, -1);
             f.Begin("Constraints");
             f->WriteField("Group", 7); // no block
             f.Begin("Group");
             for (const char* name : {"Constraint::Ghost", "", "Constraint::A", "Constraint::A"}) {
                 f.Begin("Constraint", name);
                 // There is no "Type" here, and the entry still applies to a character of that
                 // name. The unknown and the empty name match nothing and must not switch A off in
                 // its place.
                 f->WriteField("Flags", "");
                 f.End(); // the first A switches A off; the second finds none left
             }
             // Written step by step because Begin can put just a string before the block. The End
             // below then closes the block and the field as usual.
             f->FieldWriteBegin("Constraint");
             f->FieldWriteInt(3); // a name of another kind
             f->FieldWriteBlockBegin();
             f->WriteField("Flags", "");
             f.End();
             f.End();
             f.End();
         },
         [](YMoxScene& s, const std::vector<YMoxNode*>&) {
             ASSERT_EQ(s.GetCharacterCount(), 1);
             EXPECT_EQ(s.GetCharacter(0)->GetProperties()->FindProperty("Active")->GetInt(), 0);
         },
         ""},
        {"UnknownLinkNamesAndModels",
         [](HandFile& f) {
             f.Begin("CHARACTER");
             f.Begin("BASE");
             LinkField(f, "NoSuchBone", "Lost", 1);
             f.Begin("LINK", "Hips");
             f->WriteField("MODEL", "Model::Ghost");
             f->WriteField("TOFFSETX", 4.0);
             f.End();
             f.Begin("LINK", "Head");
             f->WriteField("MODEL", "");
             f->WriteField("NAME", "Kept");
             f.End();
             f.Begin("LINK", "LeftUpLeg");
             f->WriteField("MODEL", "Model::LeftUpLeg");
             f.End();
             f.End();
             f.End();
         },
         [](YMoxScene& s, const std::vector<YMoxNode*>& models) {
             const YMoxCharacter* c = s.GetCharacter(0);
             for (int id = 0; id < ycharacter::kLinkCount; ++id)
                 EXPECT_NE(std::string(c->GetLinkRecord(id)->name.Buffer()), "Lost") << id;
             // With an unknown model and no name the link counts as unset, yet its record keeps
             // the offset that was read. "Head" is different: its name alone makes it a set link.
             EXPECT_FALSE(c->GetLinkRecord(LinkId("Hips"))->IsSet());
             EXPECT_EQ(c->GetLinkRecord(LinkId("Hips"))->translationOffset.x, 4.0);
             EXPECT_EQ(c->GetLinkRecord(LinkId("Head"))->node, nullptr);
             EXPECT_STREQ(c->GetLinkRecord(LinkId("Head"))->name.Buffer(), "Kept");
             EXPECT_EQ(c->GetLinkRecord(LinkId("LeftUpLeg"))->node, models[1]);
         },
         ""},
        {"ParametersAndEffectorsThatNameNothing",
         [](HandFile& f) {
             f.Begin("CHARACTER");
             f.Begin("FILTERSET");
             Param(f, "NoSuchParameter", {{"VALUE0", 3}});
             Param(f, nullptr, {{"VALUE0", 3}});
             Param(f, "Posture", {{"VALUE0", 2}}, 2147483647); // a mode the row refuses
             // Y has no value of its own and takes "VALUE0", so the rows become 1e308, 1e308 and
             // -1e308. Values this large are stored as they are, without being clamped.
             Param(f, "ChestTOffset", {{"VALUE0", 1e308}, {"VALUE2", -1e308}}, -5);
             f->WriteField("PARAM", 1); // no block
             f.End();
             f.Begin("GV_CONTROLSET");
             f.Begin("EFFECTOR");
             f.Begin("LINK");
             f->WriteField("NAME", "NoEffector");
             f->WriteField("MODEL", "Model::Hips");
             f.End();
             f.End();
             f.Begin("EFFECTOR_AUX1");
             f.Begin("LINK");
             f->WriteField("MODEL", "Model::Hips");
             f.End();
             f.End();
             f.End();
             f.End();
         },
         [](YMoxScene& s, const std::vector<YMoxNode*>&) {
             const YMoxCharacter* c = s.GetCharacter(0);
             YCharacterParameters defaults;
             EXPECT_EQ(Value(c, "Posture"), 2.0);
             // The refused mode leaves the default in place while the value from the same block is
             // still taken.
             EXPECT_EQ(c->GetParameters()->GetParameterMode(1), defaults.GetParameterMode(1));
             EXPECT_EQ(Value(c, "ChestTOffsetX"), 1e308);
             EXPECT_EQ(Value(c, "ChestTOffsetY"), 1e308);
             EXPECT_EQ(Value(c, "ChestTOffsetZ"), -1e308);
             for (int id = 0; id < ycharacter::kEffectorCount; ++id) {
                 YMoxNode* aux = nullptr;
                 // The auxiliary link has a valid model but no name, so it must not be given to
                 // any effector, the first one included.
                 EXPECT_FALSE(c->GetControlSet()->GetEffectorAux(id, aux, 1)) << id;
             }
         },
         ""},
        {"LongLinkListsReadOnlyTheirRows",
         [](HandFile& f) {
             f.Begin("CHARACTER");
             f.Begin("ROLL");
             for (int i = 0; i < 20000; ++i)
                 LinkField(f, nullptr, "Roll", i);
             f.End();
             f.Begin("NECK");
             for (int i = 0; i < 20000; ++i)
                 LinkField(f, "Neck", "Neck", i);
             f.End();
             f.End();
         },
         [](YMoxScene& s, const std::vector<YMoxNode*>&) {
             const YMoxCharacter* c = s.GetCharacter(0);
             // Links without a value fill the rows by position. The first one, with offset 0,
             // keeps row 0, and the thousands past the end of the group must not wrap round or
             // write elsewhere.
             EXPECT_EQ(c->GetLinkRecord(GetCharacterGroupElementId(3, 0))->translationOffset.x, 0.0);
             // Here each link names the same bone, so each one overwrites the last and the final
             // offset, 19999, remains.
             EXPECT_EQ(c->GetLinkRecord(LinkId("Neck"))->translationOffset.x, 19999.0);
         },
         ""},
        {"BlocksWhereValuesWereExpected",
         [](HandFile& f) {
             f.Begin("CHARACTER");
             f.Begin("CONSTRAINT");
             f.End();
             f.Begin("INPUTOUTPUTTYPE");
             f.End();
             // The opposite mistake to the two fields above: plain values where the reader looks
             // for a block. Each of these has to be passed over without a message.
             f->WriteField("FILTERSET", "not a block");
             f->WriteField("REFERENCE", 3);
             f->WriteField("GAMEMODEPARENT", 3);
             f.Begin("SPINE", "");
             f.End();
             f.End();
         },
         [](YMoxScene& s, const std::vector<YMoxNode*>&) {
             // A field without values reads as 0, as any missing value does.
             ASSERT_EQ(s.GetCharacterCount(), 1);
             EXPECT_EQ(s.GetCharacter(0)->GetInputObject(), nullptr);
             EXPECT_FALSE(s.GetCharacter(0)->GetLinkRecord(67)->IsSet());
         },
         ""},
    };
    return cases;
}

TEST_F(YMoxReaderMoxCharactersTest, HostileBlocks)
{
    for (const HostileCase& c : HostileCases()) {
        for (bool binary : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (binary ? " binary" : " ASCII"));
            const std::string message = ReadVersion5(c.write, binary);
            // A given text has to occur somewhere in the message. An empty one is stricter: the
            // reader must have reported nothing at all.
            if (*c.message)
                EXPECT_NE(message.find(c.message), std::string::npos) << message;
            else
                EXPECT_EQ(message, "");
            c.check(*target, targetNodes);
            while (target->GetCharacterCount() > 0)
                target->DestroyCharacter(0);
        }
    }
}

TEST_F(YMoxReaderMoxCharactersTest, TenMegabytesOfEmptyBlocksCostLittleMemory)
{
    // Ten megabytes of "CHARACTER" blocks holding none of a body's fields.
    const std::string big = NextFile();
    {
        HandFile f(big);
        const YString filler(std::string(64, 'x').c_str());
        // The filler alone comes to 110000 times 64 bytes, about 7 million; the field names and
        // block records come on top.
        for (int i = 0; i < 110000; ++i) {
            f.Begin("CHARACTER");
            f->WriteField("UNRELATED", filler.Buffer());
            f.End();
        }
        f.Close();
    }
    YMoxReaderMox reader(manager.get(), nullptr);
    ASSERT_TRUE(OpenForCharacters(reader, big, true));
    // Taken after the file is open, so that just the character pass is measured. The limit below,
    // 16 << 20 or 16777216 bytes, allows roughly 152 bytes for each of the 110000 blocks.
    const long long before = gLiveBytes.load();
    Access::ReadCharacters(reader, *target);
    EXPECT_EQ(target->GetCharacterCount(), 0);
    // The input list of the pass is the largest thing made: a few bytes a
    // block, far below one character each.
    EXPECT_LT(gLiveBytes.load() - before, 16LL << 20);
    EXPECT_TRUE(reader.Close());
}

TEST_F(YMoxReaderMoxCharactersTest, SmallBlocksMakeCharactersInProportionToTheFile)
{
    // Each block holds a link group (so it is a character) and a kilobyte
    // of filler: the file has room for about one character in four blocks.
    const std::string filler(1000, 'x');
    for (bool binary : {true, false}) {
        SCOPED_TRACE(binary);
        const std::string path = NextFile();
        // 160 blocks with 1000 bytes of filler make at least 160000 bytes, room for 39 characters
        // or more. That is well above sixteen and well below 160, so both the allowance and the
        // refusals are exercised.
        constexpr int kBlocks = 160;
        {
            HandFile f(path, binary);
            for (int i = 0; i < kBlocks; ++i) {
                f.Begin("CHARACTER");
                f->WriteField("FILLER", filler.c_str());
                // The empty group is what makes the block count as a character; the filler field
                // by itself would have it skipped.
                f.Begin("ROLL");
                f.End();
                f.End();
            }
            f.Close();
        }
        const auto size = static_cast<long long>(std::filesystem::file_size(path));
        YMoxReaderMox reader(manager.get(), nullptr);
        ASSERT_TRUE(OpenForCharacters(reader, path, true));
        // The ASCII pass starts with an error in the file: the refusals
        // leave it as it was.
        YError& error = reader.GetFile()->GetError();
        // Puts a foreign error in place before the pass, so the checks below can tell whether
        // refusing characters overwrites or clears it.
        if (!binary)
            error.SetLastError(YMoxFieldFile::eCorrupted, "earlier damage");
        Access::ReadCharacters(reader, *target);
        const long long made = target->GetCharacterCount();
        EXPECT_LE(made, size / 4096);
        // Allows for up to 1024 bytes that may not count and for one character of rounding. For a
        // file of 170000 bytes the upper bound is 41 and the lower one 40.
        EXPECT_GE(made, (size - 1024) / 4096 - 1);
        // Shows that the number came from the size of the file and not from the sixteen that a
        // small file is granted.
        EXPECT_GT(made, 16);
        EXPECT_EQ(error.GetLastErrorID(), binary ? -1 : YMoxFieldFile::eCorrupted);
        EXPECT_STREQ(error.GetLastErrorString(), binary ? "" : "earlier damage");
        YString text;
        // The refusals are reported through the reader's message and not as a file error. The text
        // has to match in full, so each block is either made or counted as refused.
        reader.GetMessage(text);
        EXPECT_EQ(std::string(text.Buffer()), "Refused " + std::to_string(kBlocks - made) +
                                                  " character(s) past one per 4096 bytes of the file");
        EXPECT_TRUE(reader.Close());
        while (target->GetCharacterCount() > 0)
            target->DestroyCharacter(0);
    }
}

TEST_F(YMoxReaderMoxCharactersTest, EveryCharacterInTheWritersLayoutIsReadPastTheFirstSixteen)
{
    // Characters without links or settings are the smallest a writer
    // stores, and each still takes many times the bytes a character is
    // allowed: none of them is refused.
    constexpr int kCount = 24;
    // 24 lies above the sixteen granted to a small file, so the last eight have to be covered by
    // the size of the file itself.
    for (int i = 0; i < kCount; ++i)
        MakeCharacter(*scene, ("Plain" + std::to_string(i)).c_str());
    for (bool binary : {true, false}) {
        SCOPED_TRACE(binary);
        const std::string path = WriteVersion5(binary);
        YMoxReaderMox reader(manager.get(), nullptr);
        ASSERT_TRUE(OpenForCharacters(reader, path, true));
        Access::ReadCharacters(reader, *target);
        EXPECT_EQ(moxtest::ReaderMessage(reader), "");
        ASSERT_EQ(target->GetCharacterCount(), kCount);
        // The last of the 24 is looked at by name, which shows that the characters were kept in
        // order up to the end.
        EXPECT_STREQ(target->GetCharacter(kCount - 1)->GetName().Buffer(), "Constraint::Plain23");
        EXPECT_TRUE(reader.Close());
        while (target->GetCharacterCount() > 0)
            target->DestroyCharacter(0);
    }
}

TEST_F(YMoxReaderMoxCharactersTest, TinyVersion6CharacterObjectsMakeCharactersInProportionToTheFile)
{
    // Character objects of a few bytes each: "Objects" has room for far
    // fewer characters than it names.
    const std::string path = NextFile();
    constexpr int kObjects = 300;
    {
        HandFile f(path, true);
        f.Begin("Definitions");
        f->WriteField("ObjectType", "Constraint");
        f.End();
        f.Begin("Objects");
        for (int i = 0; i < kObjects; ++i) {
            // The object has two values before its block, its name and its kind. Begin writes at
            // most one, so the field is opened by hand and closed with End.
            f->FieldWriteBegin("Constraint");
            f->FieldWriteString(("Constraint::C" + std::to_string(i)).c_str());
            f->FieldWriteString("Character");
            f->FieldWriteBlockBegin();
            f.End();
        }
        f.End();
        f.Close();
    }
    const auto size = static_cast<long long>(std::filesystem::file_size(path));
    // Makes sure the file is small enough for the size to allow fewer than sixteen characters. If
    // the objects grew, the count of 16 expected below would no longer prove the minimum.
    ASSERT_LT(size / 4096, 16);
    YMoxReaderMox reader(manager.get(), nullptr);
    ASSERT_TRUE(reader.Open(path.c_str())) << reader.GetLastErrorString();
    auto readOptions = YStreamOptionsMox::Create();
    // Asks for characters explicitly, so the result does not hang on the default of the option.
    readOptions->SetBoolOption(YStreamOptionsMox::eCharacters, true);
    YMoxScene* read = manager->CreateScene();
    ASSERT_TRUE(reader.Read(read, readOptions.get())) << reader.GetLastErrorString();
    // The file's size would allow fewer, but sixteen are granted in any case. Of the 300 objects
    // 284 are then refused, and the message has to name that number.
    EXPECT_EQ(read->GetCharacterCount(), 16);
    YString message;
    reader.GetMessage(message);
    EXPECT_NE(std::string(message.Buffer()).find("Refused " + std::to_string(kObjects - 16) + " character(s)"),
              std::string::npos)
        << message.Buffer();
    EXPECT_TRUE(reader.Close());
}

} // namespace
