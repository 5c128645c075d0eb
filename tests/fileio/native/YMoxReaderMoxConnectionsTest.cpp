// The native reader's "Connections": links the version-6000 writer makes
// come back between objects of a new scene, and links a hostile file gives
// (cycles, unknown kinds and names) are refused one by one, each refusal
// named in the reader's message. Also the password hand-off, producer
// camera names and the string-list lookup.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "animation/YFCurve.h"
#include "animation/YFCurveKey.h"
#include "animation/YFCurveNode.h"
#include "animation/YFCurveSettings.h"
#include "fileio/YMoxObjectStore.h"
#include "fileio/YStreamOptionsMox.h"
#include "fileio/native/YMoxReaderMox.h"
#include "fileio/native/YMoxWriterMox6.h"
#include "geometry/YMoxMaterial.h"
#include "geometry/YMoxTexture.h"
#include "kernel/YCallbackList.h"
#include "kernel/YEventService.h"
#include "kernel/YPairSet.h"
#include "object/YProperty.h"
#include "scene/YMoxObjectManager.h"
#include "scene/YMoxScene.h"
#include "scene/node/YMoxNode.h"
#include "support/NativeReaderFixture.h"

// Forwards to single steps of the reader, so that a test can run one of them, such as the
// connections pass or the password check, without going through a whole Read.
class YMoxReaderMoxTestAccess {
public:
    static YMoxObjectStore* File(YMoxReaderMox& reader) { return reader.GetFile(); }
    static bool ReadConnections(YMoxReaderMox& reader, YMoxScene& scene) { return reader.ReadConnections(scene); }
    static bool CheckPassword(YMoxReaderMox& reader, const char* password) { return reader.CheckPassword(password); }
    static YString ProducerName(YMoxReaderMox& reader, const char* name) { return reader.GetProducerCameraName(name); }
    static int FindStringIndex(const std::vector<YString>& list, const char* text)
    {
        return YMoxReaderMox::FindStringIndex(list, text);
    }
    static void ReadTimeWarps(YMoxReaderMox& reader, YMoxFieldFile& file, YPairSet& warps)
    {
        reader.ReadTimeWarps(file, warps);
    }
    // The step's result is dropped and its second argument is null, so a test sees the outcome
    // only in the node it passed and in the reader's message.
    static void ProcessImportedChannels(YMoxReaderMox& reader, YFCurveNode& node)
    {
        static_cast<void>(reader.ProcessImportedChannels(node, nullptr));
    }
};

namespace {

using Access = YMoxReaderMoxTestAccess;

class YMoxReaderMoxConnectionsTest : public moxtest::NativeReaderFixture {
public:
    // With a parent given, the scene argument is not used; with only a scene, the node goes under
    // that scene's root. With neither, the node stays loose, which is how the tests make nodes
    // whose parent the reader itself has to set.
    YMoxNode* Node(YMoxScene* in, const char* name, YMoxNode* parent = nullptr)
    {
        YMoxNode* node = manager->CreateNode(name);
        if (parent || in) {
            EXPECT_TRUE((parent ? parent : in->GetRootNode())->AddChild(node));
        }
        return node;
    }

    // Opens the file and lists the objects of the scene that reads it in
    // the store's table, as the object reader does before "Connections".
    void OpenAndRegister(YMoxReaderMox& reader, const std::string& path, const std::vector<YMoxObject*>& objects,
                         YMoxScene* into)
    {
        // The ASSERT macros leave a function by a plain return, so this helper has to return void.
        // The order matters too: the file must be open and its section selected before names go
        // into the store's table.
        ASSERT_TRUE(reader.Open(path.c_str())) << reader.GetLastErrorString();
        YMoxObjectStore* store = Access::File(reader);
        ASSERT_TRUE(store->SelectSection(0));
        for (YMoxObject* object : objects)
            store->RegisterObject(object->GetName().Buffer(), object->GetProperties());
        // The root is entered under the fixed name "Model::Scene", the name by which Connect
        // fields speak of the scene. A link to that name therefore lands on the root of the scene
        // being read into.
        store->RegisterObject("Model::Scene", into->GetRootNode()->GetProperties());
    }

    // A file whose "Connections" block holds the given Connect fields.
    std::string WriteConnections(const std::vector<std::vector<std::string>>& connects)
    {
        // Values are written as plain strings without any check, so a list can hold a wrong kind,
        // an unknown name or too few values. An empty inner list still gives a Connect field, only
        // one without values.
        YMoxObjectStore::Ptr store = YMoxObjectStore::Create();
        const std::string path = NextFile();
        EXPECT_TRUE(store->ProjectCreate(path.c_str(), true));
        store->FieldWriteBegin("Connections");
        store->FieldWriteBlockBegin();
        for (const auto& values : connects) {
            store->FieldWriteBegin("Connect");
            for (const std::string& value : values)
                store->FieldWriteString(value.c_str());
            store->FieldWriteEnd();
        }
        store->FieldWriteBlockEnd();
        store->FieldWriteEnd();
        // The project is closed before the path is handed out, because the callers open the same
        // file with a reader straight away.
        EXPECT_TRUE(store->ProjectClose());
        return path;
    }
};

TEST_F(YMoxReaderMoxConnectionsTest, TheWritersLinksComeBackOnceBetweenNewObjects)
{
    YMoxNode* arm = Node(scene, "Arm");
    YMoxNode* hand = Node(scene, "Hand", arm);
    YMoxMaterial* material = manager->CreateMaterial("Skin");
    YMoxTexture* texture = manager->CreateTexture("Wood");
    ASSERT_TRUE(hand->GetProperties()->ConnectSrc(material->GetProperties()));
    ASSERT_TRUE(material->GetProperties()->ConnectSrc(texture->GetProperties()));
    // The texture is linked twice on purpose: once to the material as a whole and once to its
    // Diffuse property. The file then holds both object-to-object and object-to-property links
    // between the same pair.
    ASSERT_TRUE(material->GetProperties()->FindProperty("Diffuse")->ConnectSrc(texture->GetProperties()));
    const std::string path = WriteScene(YMoxWriterMox6::eFormatBinary);

    YMoxScene* read = manager->CreateScene();
    // These nodes get no parent here, so the parents checked below can only come from the reader.
    // They share their names with the written objects, and the store's table decides that the
    // file's names mean these new ones.
    YMoxNode* readArm = Node(nullptr, "Arm");
    YMoxNode* readHand = Node(nullptr, "Hand");
    YMoxMaterial* readMaterial = manager->CreateMaterial("Skin");
    YMoxTexture* readTexture = manager->CreateTexture("Wood");
    YMoxReaderMox reader(manager.get(), nullptr);
    OpenAndRegister(reader, path, {readArm, readHand, readMaterial, readTexture}, read);
    YProperty* diffuse = readMaterial->GetProperties()->FindProperty("Diffuse");
    // Read twice: the second pass finds every link made and adds none.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        // Each pass reads the file's fields from the start again; without the rewind the second
        // pass would begin where the first one stopped.
        Access::File(reader)->FieldReadRewind();
        EXPECT_TRUE(Access::ReadConnections(reader, *read));
        EXPECT_EQ(readArm->GetParent(), read->GetRootNode());
        EXPECT_EQ(readHand->GetParent(), readArm);
        EXPECT_TRUE(readHand->GetProperties()->IsConnectedSrc(readMaterial->GetProperties()));
        EXPECT_TRUE(readMaterial->GetProperties()->IsConnectedSrc(readTexture->GetProperties()));
        EXPECT_TRUE(diffuse->IsConnectedSrc(readTexture->GetProperties()));
        // IsConnectedSrc alone would not notice a doubled link. The count of 1, checked after the
        // second pass as well, shows that the link was not added again.
        EXPECT_EQ(diffuse->GetSrcCount(), 1);
        EXPECT_EQ(readHand->GetChildCount(), 0);
        // Arm is the root's only child. Hand must hang below Arm and not beside it, so a count of
        // 2 would mean that Hand was also linked to the root.
        EXPECT_EQ(read->GetRootNode()->GetChildCount(), 1);
    }
    // A link that already exists is not a refusal, so even the second pass leaves the message
    // empty.
    EXPECT_EQ(moxtest::ReaderMessage(reader), "");
}

// Through the whole read, in each encoding: the objects the read makes are
// linked as the written ones were.
TEST_F(YMoxReaderMoxConnectionsTest, AWholeReadLinksTheObjectsItMakes)
{
    YMoxNode* arm = Node(scene, "Arm");
    YMoxNode* hand = Node(scene, "Hand", arm);
    YMoxMaterial* material = manager->CreateMaterial("Skin");
    YMoxTexture* texture = manager->CreateTexture("Wood");
    ASSERT_TRUE(hand->GetProperties()->ConnectSrc(material->GetProperties()));
    ASSERT_TRUE(material->GetProperties()->ConnectSrc(texture->GetProperties()));
    ASSERT_TRUE(material->GetProperties()->FindProperty("Diffuse")->ConnectSrc(texture->GetProperties()));
    for (int format : {YMoxWriterMox6::eFormatBinary, YMoxWriterMox6::eFormatAscii,
                       YMoxWriterMox6::eFormatEncrypted}) {
        SCOPED_TRACE(format);
        YMoxWriterMox6 writer(manager.get(), nullptr);
        writer.SetFileFormat(format);
        const std::string path = NextFile();
        ASSERT_TRUE(writer.Open(path.c_str()));
        ASSERT_TRUE(writer.Write(scene, options.get()));
        ASSERT_TRUE(writer.Close());

        YMoxReaderMox reader(manager.get(), nullptr);
        ASSERT_TRUE(reader.Open(path.c_str())) << reader.GetLastErrorString();
        // The options are owned here and have to outlive the Read call, which gets only a bare
        // pointer to them.
        std::unique_ptr<YStreamOptionsMox> readOptions = reader.GetReadOptions(nullptr, true);
        ASSERT_NE(readOptions, nullptr);
        YMoxScene* read = manager->CreateScene();
        ASSERT_TRUE(reader.Read(read, readOptions.get())) << reader.GetLastErrorString();
        YMoxNode* readArm = reader.FindModel("Model::Arm");
        YMoxNode* readHand = reader.FindModel("Model::Hand");
        ASSERT_NE(readArm, nullptr);
        ASSERT_NE(readHand, nullptr);
        EXPECT_EQ(readArm->GetParent(), read->GetRootNode());
        EXPECT_EQ(readHand->GetParent(), readArm);
        // The material and texture as the reference table knows them.
        YMoxObjectStore* store = Access::File(reader);
        // The lookup goes through the store's reference table while the reader is still open, so
        // it has to come before the Close at the end of the loop.
        YPlug* readMaterial = store->FindObject("Material::Skin");
        YPlug* readTexture = store->FindObject("Texture::Wood");
        ASSERT_NE(readMaterial, nullptr);
        EXPECT_TRUE(readHand->GetProperties()->IsConnectedSrc(readMaterial));
        // Textures join the table once their reading is built.
        if (readTexture) {
            EXPECT_TRUE(readMaterial->IsConnectedSrc(readTexture));
            // The table hands out plugs, while properties are looked up on objects, hence the step
            // through FromPlug before Diffuse can be found.
            YProperty* diffuse = YObject::FromPlug(readMaterial)->FindProperty("Diffuse");
            ASSERT_NE(diffuse, nullptr);
            EXPECT_TRUE(diffuse->IsConnectedSrc(readTexture));
        }
        EXPECT_EQ(moxtest::ReaderMessage(reader), "");
        ASSERT_TRUE(reader.Close());
    }
}

// A hostile "Connections" block against models A and B and a material M.
struct HostileConnections {
    const char* name;
    // Each inner list is one Connect field: the kind, the source, the destination and, for "OP", a
    // property name. In an "OO" link between models the source becomes the child, so {"OO",
    // "Model::B", "Model::A"} puts B under A.
    std::vector<std::vector<std::string>> connects;
    const char* parentOfA; // "" none, "Scene", "B"
    const char* parentOfB;
    const char* message;   // a part of the reader's message ("" for an empty one)
};

// The order inside a row decides which link is refused. In the first row B goes under A, then A
// under B would close the loop, so only the second link is dropped and B keeps its parent A.
// Cycles leave a line in the message, whereas unknown kinds, unknown names and short fields are
// dropped with no message. The "oo" entry shows that case counts, and the padded "OO" that a kind
// is not trimmed before it is compared.
const HostileConnections kHostile[] = {
    {"a model under its own child", {{"OO", "Model::B", "Model::A"}, {"OO", "Model::A", "Model::B"}}, "", "A",
     "Connection of Model::A to Model::B skipped: it would make Model::A its own ancestor"},
    {"a model under itself", {{"OO", "Model::A", "Model::A"}}, "", "",
     "it would make Model::A its own ancestor"},
    {"a longer cycle closed through the scene",
     {{"OO", "Model::A", "Model::Scene"}, {"OO", "Model::B", "Model::A"}, {"OO", "Model::Scene", "Model::B"}},
     "Scene", "A", "it would make Model::Scene its own ancestor"},
    {"unknown kinds", {{"PO", "Model::A", "Model::B"}, {"XX", "Model::A", "Model::B"}, {"oo", "Model::A", "Model::B"}},
     "", "", ""},
    {"a kind of 40 characters", {{std::string("OO") + std::string(38, ' '), "Model::A", "Model::B"}}, "", "", ""},
    {"unknown names", {{"OO", "Model::Nobody", "Model::B"}, {"OO", "Model::A", "Model::Nobody"}}, "", "", ""},
    {"an unknown property", {{"OP", "Model::A", "Material::M", "NoSuchProperty"}}, "", "", ""},
    {"too few values", {{"OO", "Model::A"}, {"OP", "Model::A", "Material::M"}, {}}, "", "", ""},
};

TEST_F(YMoxReaderMoxConnectionsTest, HostileConnectionsAreRefusedOneByOne)
{
    for (const HostileConnections& c : kHostile) {
        SCOPED_TRACE(c.name);
        const std::string path = WriteConnections(c.connects);
        YMoxScene* read = manager->CreateScene();
        YMoxNode* a = Node(nullptr, "A");
        YMoxNode* b = Node(nullptr, "B");
        YMoxMaterial* material = manager->CreateMaterial("M");
        // Every row gets its own file, scene, nodes and reader, so neither links nor message lines
        // carry over from one row to the next.
        YMoxReaderMox reader(manager.get(), nullptr);
        OpenAndRegister(reader, path, {a, b, material}, read);
        // A refused link does not fail the pass: it returns true for each row, and the refusal
        // shows only in the parents and the message.
        EXPECT_TRUE(Access::ReadConnections(reader, *read));
        auto parentName = [&](YMoxNode* node) -> std::string {
            YMoxNode* parent = node->GetParent();
            if (!parent)
                return "";
            // The 7 steps over "Model::", which is seven characters long, so a parent named
            // "Model::B" is compared as "B". The root is told apart by its address, not by its
            // name.
            return parent == read->GetRootNode() ? "Scene" : parent->GetName().Buffer() + 7;
        };
        EXPECT_EQ(parentName(a), c.parentOfA);
        EXPECT_EQ(parentName(b), c.parentOfB);
        EXPECT_TRUE(moxtest::MessageHolds(reader, c.message));
        // Some rows name the material as a destination, but with an unknown property or with the
        // property left out. Neither may fall back to linking the model to the material itself.
        EXPECT_EQ(material->GetProperties()->GetSrcCount(), 0);
    }
}

TEST_F(YMoxReaderMoxConnectionsTest, AThousandRefusalsKeepTheirFirstLinesAndACount)
{
    const std::string refusal = "Connection of Model::A to Model::A skipped: it would make Model::A its own ancestor";
    struct Case {
        int refusals;
        std::string last; // the message's last line
    };
    const int kept = YMoxReaderMox::kMaxNoteLines;
    // The three cases sit around the limit. Exactly the limit keeps every refusal as its own line,
    // one more adds a closing line that counts 1, and 1234 more still add just one closing line,
    // now with the larger count.
    const Case cases[] = {{kept, refusal}, {kept + 1, "    ... and 1 more such lines"},
                          {kept + 1234, "    ... and 1234 more such lines"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.refusals);
        // The file repeats one self-link of A. Each copy is refused and changes nothing, so the
        // same node can serve both rounds and must give the same message each time.
        const std::string path =
            WriteConnections(std::vector<std::vector<std::string>>(c.refusals, {"OO", "Model::A", "Model::A"}));
        YMoxScene* read = manager->CreateScene();
        YMoxNode* a = Node(nullptr, "A");
        YMoxReaderMox reader(manager.get(), nullptr);
        // Twice: a new open starts the count again.
        for (int round = 0; round < 2; ++round) {
            OpenAndRegister(reader, path, {a}, read);
            EXPECT_TRUE(Access::ReadConnections(reader, *read));
            std::vector<std::string> lines;
            const std::string message = moxtest::ReaderMessage(reader);
            // Splits the message at line breaks. For "ab\ncd", of size 5, it takes 0 to 2, then 3
            // to 5, and stops at start 6. A failed find gives a huge value, which std::min cuts
            // back to the size so that the last line is kept.
            for (size_t start = 0, end = 0; start <= message.size(); start = end + 1) {
                end = std::min(message.find('\n', start), message.size());
                lines.push_back(message.substr(start, end - start));
            }
            // One line per refusal up to the limit, then a single line for the rest: the limit
            // plus 1234 refusals give the limit plus one lines.
            ASSERT_EQ(lines.size(), static_cast<size_t>(std::min(c.refusals, kept + 1)));
            // The first line stands without indent and later ones start with four spaces, which is
            // why it is compared apart from the loop below.
            EXPECT_EQ(lines.front(), refusal);
            for (int i = 1; i < kept; ++i)
                EXPECT_EQ(lines[i], "    " + refusal) << i;
            EXPECT_EQ(lines.back(), c.last == refusal ? "    " + refusal : c.last);
            // The reader is closed so that the next round can open the file again with the same
            // reader, whose count of dropped lines must then start from nothing.
            ASSERT_TRUE(reader.Close());
        }
    }
}

// --- password --------------------------------------------------------------------------------

class PasswordListener : public YCallbackTarget {
public:
    void Heard(YCallbackSender, YEventRecord* event)
    {
        auto* record = static_cast<YServiceEvent*>(event);
        ++calls;
        // The answer goes straight to the store carried by the event, not back through the event
        // itself. The reader can therefore learn of it only from the store, once the event has
        // been sent.
        if (record->value == 16 && give)
            static_cast<void>(static_cast<YMoxObjectStore*>(record->object)->CheckPassword("secret"));
    }
    int calls = 0;
    bool give = false;
};

TEST_F(YMoxReaderMoxConnectionsTest, AWrongPasswordFailsUnlessAListenerGivesTheRightOne)
{
    options->SetPasswordProtection(true);
    options->SetPassword("secret");
    Node(scene, "A");
    const std::string path = WriteScene(YMoxWriterMox6::eFormatBinary);
    // Four steps: 0 gives a wrong password with nobody listening, 1 the right one, 2 a wrong one
    // with a listener that stays silent, and 3 a wrong one with a listener that supplies the right
    // one. Only 1 and 3 may pass.
    for (int step = 0; step < 4; ++step) {
        SCOPED_TRACE(step);
        YMoxReaderMox reader(manager.get(), nullptr);
        ASSERT_TRUE(reader.Open(path.c_str()));
        ASSERT_TRUE(Access::File(reader)->SelectSection(0));
        ASSERT_TRUE(Access::File(reader)->IsProtected());
        PasswordListener listener;
        listener.give = step == 3;
        if (step >= 2)
            YEventService::Subscribe(&listener, AsCallback(&PasswordListener::Heard));
        const bool passed = Access::CheckPassword(reader, step == 1 ? "secret" : "wrong");
        // The listener lives for one step only, so it is taken off the service before it goes out
        // of scope.
        if (step >= 2)
            YEventService::Unsubscribe(&listener, AsCallback(&PasswordListener::Heard));
        EXPECT_EQ(passed, step == 1 || step == 3);
        // The store's own state must agree with the result: protection is lifted exactly when the
        // check passed, also when the listener and not the caller gave the password.
        EXPECT_EQ(Access::File(reader)->IsProtected(), !passed);
        // The listener is asked once per check. The silent one in step 2 is not asked again after
        // it gave no answer.
        EXPECT_EQ(listener.calls, step >= 2 ? 1 : 0);
    }
}

// --- names -----------------------------------------------------------------------------------

TEST(YMoxReaderMoxNames, ProducerCamerasLoseTheirPrefixAndNothingElseDoes)
{
    YMoxObjectManager manager;
    YMoxReaderMox reader(&manager, nullptr);
    // Only whole, exact names lose "Model::". Another view name, a different case, a trailing
    // space or a missing prefix leaves the text as it was.
    const std::pair<const char*, const char*> cases[] = {
        {"Model::Producer Top", "Producer Top"},
        {"Model::Producer Perspective", "Producer Perspective"},
        {"Model::Camera Switcher", "Camera Switcher"},
        {"Model::Producer Bottom", "Model::Producer Bottom"},
        {"Model::Producer top", "Model::Producer top"},
        {"Producer Top", "Producer Top"},
        {"Model::Producer Top ", "Model::Producer Top "},
        {"", ""},
    };
    for (const auto& [name, expected] : cases)
        EXPECT_STREQ(Access::ProducerName(reader, name).Buffer(), expected) << name;
    EXPECT_STREQ(Access::ProducerName(reader, nullptr).Buffer(), "");
}

TEST(YMoxReaderMoxNames, StringIndexIsTheFirstExactMatch)
{
    // The repeated "a" is there to show that the lookup returns the lowest index, 0 and not 2.
    const std::vector<YString> list = {YString("a"), YString("B"), YString("a")};
    EXPECT_EQ(Access::FindStringIndex(list, "a"), 0);
    EXPECT_EQ(Access::FindStringIndex(list, "B"), 1);
    EXPECT_EQ(Access::FindStringIndex(list, "b"), -1);
    EXPECT_EQ(Access::FindStringIndex({}, "a"), -1);
    EXPECT_EQ(Access::FindStringIndex({YString("")}, nullptr), 0);
}

// --- time warps ------------------------------------------------------------------------------

constexpr int64_t kSecond = YTime::kTicksPerSecond;

// The cast cuts off any fraction of a tick, so a time that falls between two ticks becomes the
// earlier one.
YTime Seconds(double seconds) { return YTime(static_cast<int64_t>(seconds * kSecond)); }

// A node with a linear curve through the (seconds, value) keys.
YFCurveNode* CurveNode(const char* name, const std::vector<std::pair<double, float>>& keys)
{
    YFCurveNode* node = YFCurveNode::Create(name, nullptr);
    node->SetFCurve(YFCurve::Create(), true);
    for (const auto& [time, value] : keys) {
        YFCurveKey key;
        key.Set(Seconds(time), value, YFCurveKey::eInterpolationLinear, 0, 0.0f, 0.0f, YFCurveKey::eWeightedNone,
                1.0f / 3.0f, 1.0f / 3.0f, 0.0f, 0.0f);
        node->GetFCurve()->KeyAdd(Seconds(time), key);
    }
    return node;
}

// Handles into one tree. The tests destroy only root and use x and warp before that, not after.
struct Channels {
    YFCurveNode* root;
    YFCurveNode* x;
    YFCurveNode* warp;
};

// "Transform" carrying the warp, with "X" running from 0 to 2 over two
// seconds below it.
Channels WarpedTransform(const std::vector<std::pair<double, float>>& warpKeys)
{
    Channels c;
    c.root = YFCurveNode::Create("Transform", nullptr);
    c.x = CurveNode("X", {{0.0, 0.0f}, {2.0, 2.0f}});
    c.root->AddChild(c.x);
    c.warp = CurveNode("Warp", warpKeys);
    // The warp hangs on the root and not on X, so the tests also cover a channel that takes its
    // warp from the node above it.
    EXPECT_TRUE(c.root->SetTimeWarp(c.warp));
    return c;
}

// Switches a shared import setting off and puts the old value back in the destructor, so it is
// restored even when an ASSERT leaves the test early. The tests using it check exact keys or key
// counts, which must not depend on that setting.
class ImportFilterScope {
public:
    ImportFilterScope() : mReducer(GetImportConstantKeyReducer()) { SetImportConstantKeyReducer(false); }
    ~ImportFilterScope() { SetImportConstantKeyReducer(mReducer); }

private:
    bool mReducer;
};

TEST(YMoxReaderMoxTimeWarps, WarpedChannelsAreSampledUpToTheWarpsStop)
{
    ImportFilterScope filters;
    const YTime period = GetCurveSamplingPeriod();
    // The warp runs twice as fast as the take: u = 2t. Its stop on the
    // sampling grid, and a little past it.
    for (const double stop : {1.0, 1.01}) {
        SCOPED_TRACE(stop);
        // The warp's value is the time at which X is read. At t = 0.5 it gives 1, so X yields 1;
        // at t = 1.01 it gives 2.02, past X's last key, and X yields 2.
        Channels c = WarpedTransform({{0.0, 0.0f}, {stop, static_cast<float>(2 * stop)}});
        YMoxObjectManager manager;
        YMoxReaderMox reader(&manager, nullptr);
        Access::ProcessImportedChannels(reader, *c.root);
        YFCurve* curve = c.x->GetFCurve();
        // Samples lie at 0, one period, two periods and so on up to the stop. If the period were a
        // thirtieth of a second, a stop of 1.0 would give 30 + 1 = 31 keys; a stop of 1.01 would
        // give the same 31 and one more at the stop itself.
        const int onGrid = static_cast<int>(Seconds(stop).Get() / period.Get()) + 1;
        const bool exact = Seconds(stop).Get() % period.Get() == 0;
        ASSERT_EQ(curve->KeyGetCount(), onGrid + (exact ? 0 : 1));
        for (int k = 0; k < curve->KeyGetCount(); ++k) {
            const YFCurveKey key = curve->KeyGet(k);
            // The last key sits on the stop even when that is off the grid; all earlier ones are
            // whole multiples of the period.
            const YTime expected = k + 1 == curve->KeyGetCount() ? Seconds(stop) : period * static_cast<int64_t>(k);
            ASSERT_EQ(key.GetTime(), expected) << k;
            // X holds its last value past two seconds.
            EXPECT_NEAR(key.GetValue(), std::min(2.0, 2.0 * expected.Get() / kSecond), 1e-4) << k;
            // The baked keys are cubic with automatic tangents, although X was built from linear
            // keys.
            EXPECT_EQ(key.GetInterpolation(), YFCurveKey::eInterpolationCubic);
            EXPECT_EQ(key.GetTangentMode(), YFCurveKey::eTangentAuto);
        }
        // The channel lets go of its warp; the node holding it keeps it.
        EXPECT_EQ(c.x->GetTimeWarp(), nullptr);
        EXPECT_EQ(c.root->GetTimeWarp(), c.warp);
        EXPECT_EQ(moxtest::ReaderMessage(reader), "");
        YFCurveNode::Destroy(c.root);
    }
}

TEST(YMoxReaderMoxTimeWarps, WarpsThatCannotBeBakedLeaveTheCurves)
{
    ImportFilterScope filters;
    // The length of 2^27 sampling periods in seconds, the unit in which CurveNode takes its keys.
    // It is derived from the current period, so the cases stay at the limit if the period changes.
    const double periods = static_cast<double>(int64_t{1} << 27) * GetCurveSamplingPeriod().Get() / kSecond;
    const double offGrid = 0.5 * GetCurveSamplingPeriod().Get() / kSecond;
    struct Case {
        const char* name;
        std::vector<std::pair<double, float>> warpKeys;
        const char* message;
    } cases[] = {
        {"a warp of one key", {{0.0, 1.0f}}, ""},
        {"a warp of 2^27 periods", {{0.0, 0.0f}, {periods, 1.0f}},
         "Time warp of channel X not applied: it would take more than 2^27 samples; the channel stays unwarped"},
        // 2^27 - 1 whole periods and the sample at the stop past them.
        {"a warp just short of 2^27 periods, off the grid", {{0.0, 0.0f}, {periods - offGrid, 1.0f}},
         "Time warp of channel X not applied: it would take more than 2^27 samples; the channel stays unwarped"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Channels channels = WarpedTransform(c.warpKeys);
        YMoxObjectManager manager;
        YMoxReaderMox reader(&manager, nullptr);
        Access::ProcessImportedChannels(reader, *channels.root);
        YFCurve* curve = channels.x->GetFCurve();
        // Two keys, with the second still at two seconds, are what X was built with; a baked curve
        // would have its last key at the warp's stop.
        ASSERT_EQ(curve->KeyGetCount(), 2);
        EXPECT_EQ(curve->KeyGet(1).GetTime(), Seconds(2.0));
        EXPECT_EQ(moxtest::ReaderMessage(reader), c.message);
        YFCurveNode::Destroy(channels.root);
    }
}

TEST(YMoxReaderMoxTimeWarps, LayersAreMergedIntoPlainKeys)
{
    ImportFilterScope filters;
    YFCurveNode* x = CurveNode("X", {{0.0, 1.0f}, {1.0, 1.0f}});
    YFCurveNode* layer = x->CreateLayerBelow(1, true);
    ASSERT_NE(layer, nullptr);
    // The new layer may or may not come with a curve of its own, so one is set only where it is
    // missing.
    if (!layer->GetFCurve())
        layer->SetFCurve(YFCurve::Create(), true);
    for (const double t : {0.0, 1.0}) {
        YFCurveKey key;
        key.Set(Seconds(t), 2.0f, YFCurveKey::eInterpolationLinear, 0, 0.0f, 0.0f, YFCurveKey::eWeightedNone,
                1.0f / 3.0f, 1.0f / 3.0f, 0.0f, 0.0f);
        layer->GetFCurve()->KeyAdd(Seconds(t), key);
    }
    double layered[4] = {};
    // The layered value has to be taken before the reader runs, since the merge removes the layer.
    x->Evaluate(layered, Seconds(0.5));
    YMoxObjectManager manager;
    YMoxReaderMox reader(&manager, nullptr);
    Access::ProcessImportedChannels(reader, *x);
    EXPECT_EQ(x->GetLayer(), nullptr);
    double merged[4] = {};
    x->Evaluate(merged, Seconds(0.5));
    EXPECT_NEAR(merged[0], layered[0], 1e-5);
    // Base 1 plus layer 2 makes 3. The check against the fixed number matters because the one
    // above would also hold if both evaluations left the layer out.
    EXPECT_NEAR(merged[0], 3.0, 1e-5);
    EXPECT_GE(x->GetFCurve()->KeyGetCount(), 2);
    YFCurveNode::Destroy(x);
}

TEST(YMoxReaderMoxTimeWarps, TimeWarpsAreReadByNumberAndBrokenOnesAddNothing)
{
    moxtest::TempDir dir;
    const std::string path = dir.File("warps.mox");
    {
        // The writing store lives in its own block, so it is closed and released before the reader
        // opens the same path.
        YMoxObjectStore::Ptr store = YMoxObjectStore::Create();
        ASSERT_TRUE(store->ProjectCreate(path.c_str(), true));
        store->FieldWriteBegin("TimeWarps");
        store->FieldWriteBlockBegin();
        store->FieldWriteBegin("Version");
        store->FieldWriteInt(100);
        store->FieldWriteEnd();
        YFCurveNode* warp = CurveNode("Warp", {{0.0, 0.0f}, {1.0, 2.0f}});
        // 7 with a tree; 8 without a block; one without a number; 9 with an
        // empty block.
        store->FieldWriteBegin("TW");
        store->FieldWriteInt(7);
        store->FieldWriteBlockBegin();
        // The tree is written into the file here, so the node in memory can be destroyed at the
        // end of this block and the reader has to build a new one.
        static_cast<void>(warp->Store(*store, false, false, false, "Channel", true, false));
        store->FieldWriteBlockEnd();
        store->FieldWriteEnd();
        store->FieldWriteBegin("TW");
        store->FieldWriteInt(8);
        store->FieldWriteEnd();
        store->FieldWriteBegin("TW");
        store->FieldWriteEnd();
        store->FieldWriteBegin("TW");
        store->FieldWriteInt(9);
        store->FieldWriteBlockBegin();
        store->FieldWriteBlockEnd();
        store->FieldWriteEnd();
        store->FieldWriteBlockEnd();
        store->FieldWriteEnd();
        ASSERT_TRUE(store->ProjectClose());
        YFCurveNode::Destroy(warp);
    }
    YMoxObjectManager manager;
    YMoxReaderMox reader(&manager, nullptr);
    ASSERT_TRUE(reader.Open(path.c_str()));
    ASSERT_TRUE(Access::File(reader)->SelectSection(0));
    YPairSet warps;
    Access::ReadTimeWarps(reader, *Access::File(reader), warps);
    // Four TW fields were written, but only number 7 has both a number and a tree. The other three
    // add no entry, not even one with a null tree, and they do not stop the pass.
    ASSERT_EQ(warps.GetCount(), 1);
    // The set is keyed by pointers, so the warp's number is cast to one. The 7 serves only as a
    // key and is not an address to follow.
    auto* tree = static_cast<YFCurveNode*>(warps.Get(reinterpret_cast<void*>(intptr_t{7})));
    ASSERT_NE(tree, nullptr);
    ASSERT_NE(tree->GetFCurve(), nullptr);
    // Both keys given to the written warp are there again, so the curve came back and not just an
    // empty node.
    EXPECT_EQ(tree->GetFCurve()->KeyGetCount(), 2);
}

} // namespace
