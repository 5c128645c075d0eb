// The version-5800 writer, checked by reading each file back: the field
// file's own reader (binary, for values and their types), the ASCII text
// (for the order of the fields, which the field reader groups by name),
// and the native reader with the scene comparison for round trips.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "animation/YFCurve.h"
#include "animation/YFCurveNode.h"
#include "fileio/YMoxIO.h"
#include "fileio/YMoxObjectStore.h"
#include "fileio/YStreamOptionsMotion.h"
#include "fileio/YStreamOptionsMox.h"
#include "fileio/native/YMoxFieldFile.h"
#include "fileio/native/YMoxReaderMox.h"
#include "fileio/native/YMoxWriterMox5.h"
#include "geometry/YMoxMesh.h"
#include "object/YMoxUserProperty.h"
#include "object/YProperty.h"
#include "scene/YMoxObjectManager.h"
#include "scene/YMoxScene.h"
#include "scene/YMoxTakeNode.h"
#include "scene/attributes/YMoxCamera.h"
#include "scene/attributes/YMoxCameraSwitcher.h"
#include "scene/attributes/YMoxLight.h"
#include "scene/attributes/YMoxMarker.h"
#include "scene/attributes/YMoxNull.h"
#include "scene/attributes/YMoxSkeleton.h"
#include "scene/node/YMoxNode.h"
#include "scene/node/YMoxNodeLimitsAccessor.h"
#include "support/FieldTree.h"
#include "samples/SceneCompare.h"
#include "support/WriterSceneTest.h"

namespace {

using moxtest::FieldNode;

using Names = std::vector<std::string>;

// A field of an ASCII file as the text has it: its name, its values as
// written, and its block's fields in file order.
struct TextField {
    // The text before the line's first colon, or the whole line when it has no colon. Names repeat
    // among siblings, so a name alone need not identify a field; Find takes an occurrence for
    // that.
    std::string name;
    // The raw text after the colon with outer spaces and a block's opening brace cut off. Quotes
    // stay, so a string value compares as "\"Null\"" and a list as one string with its commas.
    std::string values;
    // Empty both for a field without a block and for one whose block holds nothing; the two look
    // the same here. A vector of the type being defined is allowed since C++17.
    std::vector<TextField> children;

    // Searches the direct children only and returns null when there are too few of the name. The
    // pointer refers into this field's own vector, so it lasts as long as the tree does.
    const TextField* Find(const std::string& field, int occurrence = 0) const
    {
        for (const TextField& c : children) {
            // The count goes down only on a child whose name matches, because && stops before it
            // otherwise. For children Version, Model, Model and occurrence 1, the first Model
            // takes it from 1 to 0 and the second is returned.
            if (c.name == field && occurrence-- == 0)
                return &c;
        }
        return nullptr;
    }
    // Keeps file order and duplicates, so one comparison checks the presence, the order and the
    // number of the fields. FieldNode::ChildNames differs: the expectations on it in the tests
    // below are in alphabetical order.
    Names ChildNames() const
    {
        Names out;
        for (const TextField& c : children)
            out.push_back(c.name);
        return out;
    }
};

// The fields of an ASCII file in file order, comments left out.
TextField ReadTextFields(const std::string& path)
{
    // A file that cannot be opened gives no lines and so a root without children; callers see that
    // as a missing "Model" or as an empty list of names.
    std::ifstream in(path);
    TextField root;
    // The blocks still open, innermost last, with root at the bottom. A new field goes only into
    // the innermost block, so the vector that may reallocate holds none of the fields pointed to
    // from here. That keeps the raw pointers valid.
    std::vector<TextField*> open{&root};
    std::string line;
    while (std::getline(in, line)) {
        const size_t start = line.find_first_not_of(" \t");
        // Indentation counts for nothing, since nesting is followed by the braces alone. Blank
        // lines and lines starting with a semicolon are dropped before they could be taken for
        // fields.
        if (start == std::string::npos || line[start] == ';')
            continue;
        line = line.substr(start);
        // A block's end is a line holding nothing but the brace after its indentation. The file
        // must not close more blocks than it opens, as root has to stay on the stack for the next
        // field.
        if (line == "}") {
            open.pop_back();
            continue;
        }
        // The first colon is the one that splits, so the colons inside a value survive: Model:
        // "Model::N" { gives the name Model and keeps "Model::N" whole.
        const size_t colon = line.find(':');
        TextField field;
        field.name = line.substr(0, colon);
        std::string values = colon == std::string::npos ? "" : line.substr(colon + 1);
        // A brace as the last character marks a block. It is removed before trimming: for Limits:
        // { the rest is two spaces and the brace, which ends as an empty value, and a value before
        // the brace stays.
        const bool block = !values.empty() && values.back() == '{';
        if (block)
            values.pop_back();
        // Trims the spaces at both ends and leaves inner ones alone. A text of spaces only finds
        // no first character and becomes "", which also keeps substr from being called with npos
        // as its start.
        const size_t first = values.find_first_not_of(' ');
        const size_t last = values.find_last_not_of(' ');
        field.values = first == std::string::npos ? "" : values.substr(first, last - first + 1);
        open.back()->children.push_back(field);
        if (block)
            open.push_back(&open.back()->children.back());
    }
    return root;
}

// The document's own fields: what follows the header's.
Names DocumentNames(const TextField& root)
{
    // Starts from the names of all top-level fields, so the expected lists in the tests cover the
    // complete document after the header and an extra section fails them.
    Names names = root.ChildNames();
    const Names header = {"MOXHeaderExtension", "CreationTime", "Creator"};
    size_t skip = 0;
    // Only an unbroken run at the start counts as the header: each name must stand at its own
    // place. A "Creator" further down stays in the result, and if the first name differs nothing
    // is skipped.
    while (skip < names.size() && skip < header.size() && names[skip] == header[skip])
        ++skip;
    return Names(names.begin() + static_cast<long>(skip), names.end());
}

// What a progress callback heard.
std::vector<std::pair<std::string, float>>& Heard()
{
    // One list shared by every test of this file and living as long as the program, so a test has
    // to clear it before the write it listens to.
    static std::vector<std::pair<std::string, float>> heard;
    return heard;
}
// The callback is a plain function with no state of its own, hence the shared list. A null text is
// stored as "", so a percentage without a title can be compared like any other entry.
void RecordProgress(int, const char* text, float percentage) { Heard().emplace_back(text ? text : "", percentage); }

// The fixture the tests share. A typical test builds nodes with Node, writes them with Write,
// WriteBinary or Record, and then checks the text, the field tree or the scene ReadBack gives. The
// manager, scene, options and NextFile come from the base class.
class YMoxWriterMox5Test : public moxtest::WriterSceneTest {
public:
    // Adds the node under the given parent, or under the scene's root when there is none. Siblings
    // follow the order of the calls, and tests that look up "Model" by index depend on that.
    // EXPECT is used because an ASSERT cannot stand in a function that returns a value.
    YMoxNode* Node(const char* name, YMoxNodeAttribute* attribute = nullptr, YMoxNode* parent = nullptr)
    {
        YMoxNode* node = manager->CreateNode(name);
        EXPECT_TRUE((parent ? parent : scene->GetRootNode())->AddChild(node));
        // Without an attribute the node stays bare, which is a case of its own: its record is a
        // "Null" of size 100, as the test of null bodies checks.
        if (attribute)
            node->SetNodeAttribute(attribute);
        return node;
    }

    // Writes the scene in the format into a new file; its path, or "" when
    // the writer failed.
    std::string Write(int format, YStreamOptions* with = nullptr, YMoxIO* io = nullptr, YString* message = nullptr)
    {
        // Makes a new writer for each call, so the format, the error state and the message of one
        // write do not reach the next.
        YMoxWriterMox5 writer(manager.get(), io);
        writer.SetFileFormat(format);
        const std::string path = NextFile();
        if (!writer.Open(path.c_str()))
            return "";
        // Options passed in replace the fixture's altogether; they are not merged. The result is
        // kept rather than returned at once, so that the file is closed in either case.
        const bool written = writer.Write(scene, with ? with : options.get());
        // An id of -1 stands for no error. The check fails the test with the writer's own text,
        // even when the caller would only see an empty path.
        EXPECT_EQ(writer.GetLastErrorID(), -1) << writer.GetLastErrorString();
        // Close comes first in the condition, so it runs even after a failed write. It must also
        // come before the return, because the callers open the same path for reading.
        if (!writer.Close() || !written)
            return "";
        // Taken after Close, so the text covers the whole write. It is filled in only on success;
        // after a failure the caller's string keeps what it had.
        if (message)
            writer.GetMessage(*message);
        return path;
    }

    // The binary file's first section and Summary.
    void WriteBinary(FieldNode* document, FieldNode* summary = nullptr)
    {
        // The ASSERTs leave only this helper, not the test that called it. After a failure the
        // caller goes on with the trees as they were, and its own checks then run on empty ones.
        const std::string path = Write(YMoxWriterMox5::eFormatBinary);
        ASSERT_FALSE(path.empty());
        FieldNode ignored;
        // The password is the one of the fixture's options, so a test that turns protection on can
        // still read its file here. The Summary goes into a throwaway node when the caller does
        // not want it.
        ASSERT_TRUE(moxtest::ReadFieldFile(path, document, summary ? summary : &ignored, options->GetPassword()));
    }

    // The record of the node in the binary file (an empty node when none).
    FieldNode Record(const char* fullName)
    {
        // Each call writes and reads a complete new file, so two records asked for in one test
        // come from two files. The match is copied out, because the document is gone when the
        // function returns.
        FieldNode document;
        WriteBinary(&document);
        for (const FieldNode* model : document.All("Model")) {
            if (model->S() == fullName)
                return *model;
        }
        // Marks the test as failed but lets it continue with an empty node, which is needed
        // because the function has to return something.
        ADD_FAILURE() << "no record " << fullName;
        return FieldNode();
    }

    // The file read back by the native reader into a scene of its own
    // manager (kept by the fixture).
    YMoxScene* ReadBack(const std::string& path)
    {
        // The reader works on the second manager and is closed before the scene is handed back.
        // Failures are EXPECTs, so a scene may come back after a failed read; the test is then
        // marked failed already.
        YMoxReaderMox reader(readManager.get(), nullptr);
        EXPECT_TRUE(reader.Open(path.c_str())) << reader.GetLastErrorString();
        YMoxScene* read = readManager->CreateScene();
        auto readOptions = YStreamOptionsMox::Create();
        EXPECT_TRUE(reader.Read(read, readOptions.get())) << reader.GetLastErrorString();
        EXPECT_TRUE(reader.Close());
        return read;
    }

    // A manager apart from the one that made the written scene, so the objects read back are made
    // next to nothing of the original. GoogleTest builds a new fixture object for each test, so
    // each test starts with an empty one.
    std::unique_ptr<YMoxObjectManager> readManager = std::make_unique<YMoxObjectManager>();
};

// The format code as a file of the other layout can leave it: set on the
// property, which takes codes SetFormat turns into custom.
void SetCameraFormat(YMoxCamera& camera, int format)
{
    // Looked up by name, so a renamed property stops the helper here instead of leaving the format
    // unset without notice. The ASSERT ends only this helper.
    YProperty* property = camera.GetProperties()->FindProperty("CameraFormat");
    ASSERT_NE(property, nullptr);
    static_cast<void>(property->SetInt(format));
}

// Both encodings of the layout, for tests whose expectations must hold for either one.
constexpr int kFormats[] = {YMoxWriterMox5::eFormatBinary, YMoxWriterMox5::eFormatAscii};

// --- the document ----------------------------------------------------------------------------

TEST_F(YMoxWriterMox5Test, ARootOnlySceneHoldsNoModelAndEndsWithTheSummary)
{
    // The ASCII file serves the order of the sections, the binary one below serves values and
    // counts, since the field tree does not keep the order across names.
    const std::string ascii = Write(YMoxWriterMox5::eFormatAscii);
    ASSERT_FALSE(ascii.empty());
    // These sections are written even for an empty scene. "Model" is missing from its place
    // between "Media" and "Takes": the root itself gets no record.
    EXPECT_EQ(DocumentNames(ReadTextFields(ascii)), (Names{"Media", "Takes", "GoboManager", "AmbientRenderSettings",
                                                           "FogOptions", "RendererSetting", "Settings"}));

    const std::string path = Write(YMoxWriterMox5::eFormatBinary);
    ASSERT_FALSE(path.empty());
    YMoxFieldFile file;
    // Opened with the field file directly, because the version and the number of sections belong
    // to the file and not to a field of the tree. It is closed again before ReadFieldFile opens
    // the same path.
    ASSERT_TRUE(file.OpenFile(path.c_str()));
    EXPECT_EQ(file.GetFileVersion(), 5800);
    EXPECT_EQ(file.GetSectionCount(), 1);
    static_cast<void>(file.ProjectClose());
    FieldNode document, summary;
    ASSERT_TRUE(moxtest::ReadFieldFile(path, &document, &summary));
    EXPECT_EQ(document.Count("Model"), 0);
    // "NodeId" belongs to a binary file with a password in force, as the password test shows; the
    // options here set none.
    EXPECT_EQ(document.Find("NodeId"), nullptr);
    const FieldNode& s = summary.Get("Summary");
    EXPECT_EQ(s.Get("Version").I(), 101);
    EXPECT_EQ(s.Get("Template").I(), 0);
    EXPECT_EQ(s.Get("PasswordProtection").I(), 0);
    EXPECT_EQ(s.Get("ContentCount/Model").I(), 0);
    EXPECT_EQ(s.Get("ContentCount/Media").I(), 0);
    EXPECT_EQ(s.Get("Takes/Version").I(), 101);
    // The Summary names the scene's current take although it lists no "Take" at all: a scene that
    // has made no takes of its own still has a current one.
    EXPECT_EQ(s.Get("Takes/Current").S(), scene->GetCurrentTakeName().Buffer());
    EXPECT_EQ(s.Find("Takes")->Count("Take"), 0);
}

// Checks two results of one walk: the order of the records, and a progress call per node visited.
// The records lie side by side at the top level, so the hierarchy is visible only in the
// "Children" fields.
TEST_F(YMoxWriterMox5Test, ModelsComeDepthFirstWithOnePercentagePerNodeVisited)
{
    YMoxNode* a = Node("A");
    Node("A1", nullptr, a);
    Node("A2", nullptr, a);
    Node("B");
    // The IO object is there to carry the callback. The writer hears of it through the IO's
    // current options, while what gets written still follows the fixture's options.
    YMoxIO io(manager.get());
    auto progress = YStreamOptionsMox::Create();
    progress->SetProgressCallback(&RecordProgress);
    io.SetCurrentOptions(progress.get());
    Heard().clear();
    const std::string path = Write(YMoxWriterMox5::eFormatAscii, nullptr, &io);
    ASSERT_FALSE(path.empty());
    const TextField root = ReadTextFields(path);
    EXPECT_EQ(DocumentNames(root), (Names{"Media", "Model", "Model", "Model", "Model", "Takes", "GoboManager",
                                          "AmbientRenderSettings", "FogOptions", "RendererSetting", "Settings"}));
    const char* const order[] = {"\"Model::A\"", "\"Model::A1\"", "\"Model::A2\"", "\"Model::B\""};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(root.Find("Model", i)->values, order[i]);
    // "Children" names the direct children in order, in one field with two values. A leaf gets no
    // such field, rather than an empty one.
    EXPECT_EQ(root.Find("Model", 0)->Find("Children")->values, "\"Model::A1\", \"Model::A2\"");
    EXPECT_EQ(root.Find("Model", 1)->Find("Children"), nullptr);

    // Four nodes below the root give steps of 100 / 4 = 25. The root's visit reports as well, so
    // there are five percentages, from 0 to 100, after the title with its own 0.
    const std::vector<std::pair<std::string, float>> expected = {
        {"Storing models", 0.0f}, {"", 0.0f}, {"", 25.0f}, {"", 50.0f}, {"", 75.0f}, {"", 100.0f}};
    EXPECT_EQ(Heard(), expected);
}

// The edge case of the percentage: no node below the root means a count of zero to divide by. The
// root is still visited and must report a plain 0.
TEST_F(YMoxWriterMox5Test, ARootOnlySceneReportsOnePercentageOfZero)
{
    YMoxIO io(manager.get());
    auto progress = YStreamOptionsMox::Create();
    progress->SetProgressCallback(&RecordProgress);
    io.SetCurrentOptions(progress.get());
    Heard().clear();
    ASSERT_FALSE(Write(YMoxWriterMox5::eFormatBinary, nullptr, &io).empty());
    const std::vector<std::pair<std::string, float>> expected = {{"Storing models", 0.0f}, {"", 0.0f}};
    EXPECT_EQ(Heard(), expected);
}

// Motion options replace the fixture's and leave only the models and the takes. The mesh's record
// becomes a null of the default size 100, as its surface has no place in such a file, and the node
// stays for its transform.
TEST_F(YMoxWriterMox5Test, MotionOptionsWriteModelsAsNullsAndNoSettings)
{
    YMoxNode* mesh = Node("Mesh", manager->CreateMesh());
    static_cast<void>(mesh);
    auto motion = YStreamOptionsMotion::Create();
    const std::string path = Write(YMoxWriterMox5::eFormatAscii, motion.get());
    ASSERT_FALSE(path.empty());
    const TextField root = ReadTextFields(path);
    EXPECT_EQ(DocumentNames(root), (Names{"Model", "Takes"}));
    EXPECT_EQ(root.Find("Model")->Find("Type")->values, "\"Null\"");
    EXPECT_EQ(root.Find("Model")->Find("Properties")->Find("Size")->values, "100");
}

// A password takes effect only when the file is binary, protection is on and the text is not
// empty; only the first row meets all three. The last row meets the other two, so it is the one
// that has to tell the user the password was left out.
TEST_F(YMoxWriterMox5Test, ThePasswordIsWrittenInBinaryFilesAndNamedAsNotAppliedInAscii)
{
    struct Case {
        int format;
        bool protection;
        const char* password;
        bool nodeId;
        bool notApplied;
    } cases[] = {
        {YMoxWriterMox5::eFormatBinary, true, "secret", true, false},
        {YMoxWriterMox5::eFormatBinary, false, "secret", false, false},
        {YMoxWriterMox5::eFormatBinary, true, "", false, false},
        {YMoxWriterMox5::eFormatAscii, true, "secret", false, true},
    };
    Node("A");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.format) + " " + c.password);
        // Both settings are made anew for each case, since the options object is shared by the
        // loop and would otherwise carry the previous row's values along.
        options->SetPasswordProtection(c.protection);
        options->SetPassword(c.password);
        YString message;
        const std::string path = Write(c.format, nullptr, nullptr, &message);
        ASSERT_FALSE(path.empty());
        FieldNode document, summary;
        // Reads with the row's own password, whether or not the file ended up protected, so the
        // rows differ only in what was written.
        ASSERT_TRUE(moxtest::ReadFieldFile(path, &document, &summary, c.password));
        EXPECT_EQ(document.Find("NodeId") != nullptr, c.nodeId);
        EXPECT_EQ(std::string(message.Buffer()).find("password was not applied") != std::string::npos, c.notApplied)
            << message.Buffer();
        // The Summary's flag has to tell whether the password was really applied, not what the
        // option asked for: row three has protection on with an empty password and must give 0. It
        // is compared for binary files only.
        if (c.format == YMoxWriterMox5::eFormatBinary) {
            EXPECT_EQ(summary.Get("Summary/PasswordProtection").I(), c.nodeId ? 1 : 0);
        }
    }
}

// Uses the writer directly, because the Write helper treats an error as a test failure. The two
// checks go in order: without an open file the file error comes up, and once it is open the
// missing options do. The second error replaces the first.
TEST_F(YMoxWriterMox5Test, WithoutOptionsOrFileNothingIsWritten)
{
    YMoxWriterMox5 writer(manager.get(), nullptr);
    EXPECT_FALSE(writer.Write(scene, options.get()));
    EXPECT_EQ(writer.GetLastErrorID(), YMoxWriter::eFileNotCreated);
    const std::string path = NextFile();
    ASSERT_TRUE(writer.Open(path.c_str()));
    EXPECT_FALSE(writer.Write(scene, nullptr));
    EXPECT_EQ(writer.GetLastErrorID(), YMoxWriter::eOptionsNotSet);
}

// With a store given, the writer adds its records to whatever block the caller has open and leaves
// the file's frame to the caller. That is why the test opens "Outer", closes it and closes the
// project itself.
TEST_F(YMoxWriterMox5Test, IntoACallersStoreThePropertyBlockFollowsItsLayout)
{
    Node("A");
    for (bool version5 : {false, true}) {
        SCOPED_TRACE(version5);
        const std::string path = NextFile();
        YMoxObjectStore::Ptr store = YMoxObjectStore::Create();
        ASSERT_TRUE(store->ProjectCreate(path.c_str(), true)) << store->GetLastErrorString();
        // Must be set before the writer runs, as the name of the property block follows it:
        // "Properties60" appears when it is off and is absent when it is on.
        store->SetVersion5Layout(version5);
        store->FieldWriteBegin("Outer");
        store->FieldWriteBlockBegin();
        YMoxWriterMox5 writer(manager.get(), nullptr);
        EXPECT_TRUE(writer.Write(scene, options.get(), store.get())) << writer.GetLastErrorString();
        store->FieldWriteBlockEnd();
        store->FieldWriteEnd();
        ASSERT_TRUE(store->ProjectClose());
        FieldNode document, summary;
        ASSERT_TRUE(moxtest::ReadFieldFile(path, &document, &summary));
        const FieldNode& model = document.Get("Outer/Model");
        // The record sits under "Outer" and not at the top, which shows that the writer went on
        // from the store's position instead of starting a document.
        EXPECT_EQ(model.S(), "Model::A");
        EXPECT_EQ(model.Find("Properties60") != nullptr, !version5);
        // No Summary: it belongs to the files the writer makes itself, not to a caller's.
        EXPECT_TRUE(summary.children.empty());
    }
}

// --- the model record ------------------------------------------------------------------------

TEST_F(YMoxWriterMox5Test, APlainModelRecordHoldsItsFieldsInOrder)
{
    YMoxNode* plain = Node("Plain");
    // Mode 0 has no letter, so the record has no "Shading" field; that keeps it out of the list
    // expected below. The node is also visible and childless, so "Hidden" and "Children" are
    // absent too.
    plain->SetShadingMode(0);
    const std::string path = Write(YMoxWriterMox5::eFormatAscii);
    const TextField root = ReadTextFields(path);
    ASSERT_NE(root.Find("Model"), nullptr);
    const TextField& model = *root.Find("Model");
    // The names are in file order with duplicates, so the two "Channel" entries at the end are two
    // separate blocks. Occurrence 0 is the transform.
    EXPECT_EQ(model.ChildNames(), (Names{"Version", "MultiLayer", "MultiTake", "Culling", "Limits", "Pivots",
                                         "AnimatedProperty", "Animated", "Type", "TypeFlags", "Properties", "Channel",
                                         "Channel"}));
    EXPECT_EQ(model.Find("Version")->values, "194");
    EXPECT_EQ(model.Find("Culling")->values, "\"CullingOff\"");
    // While all three limits are automatic, the block holds the three flags and nothing else.
    EXPECT_EQ(model.Find("Limits")->ChildNames(), (Names{"TAuto", "RAuto", "SAuto"}));
    EXPECT_EQ(model.Find("AnimatedProperty")->values,
              "\"mTranslationProperty\", \"mRotationProperty\", \"mScalingProperty\"");
    EXPECT_EQ(model.Find("Animated")->values, "\"Lcl Translation\", \"Lcl Rotation\", \"Lcl Scaling\"");
    EXPECT_EQ(model.Find("Pivots")->ChildNames(), (Names{"Version", "Package", "File"}));
    EXPECT_EQ(model.Find("Pivots")->Find("Package")->ChildNames(),
              (Names{"PivotEnabled", "TranslationOffset", "RotationPivot", "PreRotation", "PostRotation",
                     "ScalingPivot"}));
    EXPECT_EQ(model.Find("Channel", 0)->values, "\"Transform\"");
    // The transform's parts come in the order T, R, S, so index 2 is the scaling.
    EXPECT_EQ(model.Find("Channel", 0)->Find("Channel", 2)->values, "\"S\"");
}

// The record's text, hand-checked, up to its channels.
TEST_F(YMoxWriterMox5Test, ANullRecordReadsAsText)
{
    // Compares characters, where the other tests compare fields: it is the one that fixes the
    // indentation, the quotes and the spacing of an ASCII record. The size, the shading mode and a
    // child are set so that their fields appear.
    YMoxNull* null = manager->CreateNull();
    null->SetSize(12.5);
    YMoxNode* node = Node("N", null);
    node->SetShadingMode(1);
    Node("Kid", nullptr, node);
    const std::string path = Write(YMoxWriterMox5::eFormatAscii);
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    const std::string all = text.str();
    const size_t start = all.find("Model: \"Model::N\"");
    ASSERT_NE(start, std::string::npos);
    // The first "Channel" line after the record's start ends the part compared. Channels inside
    // channels are indented deeper and come later, so they cannot be found before it.
    const size_t stop = all.find("    Channel: ", start);
    ASSERT_NE(stop, std::string::npos);
    EXPECT_EQ(all.substr(start, stop - start),
              "Model: \"Model::N\" {\n"
              "    Version: 194\n"
              "    MultiLayer: 0\n"
              "    MultiTake: 1\n"
              "    Shading: W\n"
              "    Culling: \"CullingOff\"\n"
              "    Limits:  {\n"
              "        TAuto: 1\n"
              "        RAuto: 1\n"
              "        SAuto: 1\n"
              "    }\n"
              "    Pivots:  {\n"
              "        Version: 100\n"
              "        Package:  {\n"
              "            PivotEnabled: 0\n"
              "            TranslationOffset: 0,0,0\n"
              "            RotationPivot: 0,0,0\n"
              "            PreRotation: 0,0,0\n"
              "            PostRotation: 0,0,0\n"
              "            ScalingPivot: 0,0,0\n"
              "        }\n"
              "        File:  {\n"
              "            PivotEnabled: 0\n"
              "            TranslationOffset: 0,0,0\n"
              "            RotationPivot: 0,0,0\n"
              "            PreRotation: 0,0,0\n"
              "            PostRotation: 0,0,0\n"
              "            ScalingPivot: 0,0,0\n"
              "        }\n"
              "    }\n"
              "    AnimatedProperty: \"mTranslationProperty\", \"mRotationProperty\", \"mScalingProperty\"\n"
              "    Animated: \"Lcl Translation\", \"Lcl Rotation\", \"Lcl Scaling\"\n"
              "    Type: \"Null\"\n"
              "    TypeFlags: \"Null\"\n"
              "    Properties:  {\n"
              "        Version: 100\n"
              "        Size: 12.5\n"
              "    }\n");
    // The closing brace of the record is the first one at the very start of a line, because those
    // of inner blocks are indented. The search starts at the channels, after the part compared
    // above.
    const size_t end = all.find("\n}\n", stop);
    ASSERT_NE(end, std::string::npos);
    // The newline and exactly four spaces tie the field to the record's own level. It stands after
    // the channels, so the comparison above could not include it.
    EXPECT_NE(all.substr(stop, end - stop).find("\n    Children: \"Model::Kid\""), std::string::npos);
}

// Covers codes inside and outside the tables. An unknown shading code leaves the field out, while
// an unknown culling code still writes "CullingOff"; both are tried above and below the range,
// with 6 and 7 and with -1.
TEST_F(YMoxWriterMox5Test, DisplayFlagsTakeTheirLettersAndTexts)
{
    struct Case {
        const char* name;
        bool visible;
        int shading;
        int culling;
        const char* hidden;  // "" when absent
        const char* letter;  // "" when absent
        const char* culled;
    } cases[] = {
        {"Shown", true, 0, 0, "", "", "CullingOff"},
        {"Hidden", false, 2, 2, "True", "F", "CullingOnCW"},
        {"Ccw", true, 5, 1, "", "U", "CullingOnCCW"},
        {"Odd", true, 6, 7, "", "", "CullingOff"},
        {"Negative", true, -1, -1, "", "", "CullingOff"},
    };
    for (const Case& c : cases) {
        YMoxNode* node = Node(c.name);
        node->SetVisibility(c.visible);
        node->SetShadingMode(c.shading);
        node->SetCullingMode(c.culling);
    }
    FieldNode document;
    WriteBinary(&document);
    // Row and record share an index because the nodes were added to the root in the table's order.
    // A missing field reads as "", which is what the table uses for absent.
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        const FieldNode* model = document.Find("Model", static_cast<int>(i));
        ASSERT_NE(model, nullptr);
        EXPECT_EQ(model->Find("Hidden") ? model->Find("Hidden")->S() : "", c.hidden);
        EXPECT_EQ(model->Find("Shading") ? model->Find("Shading")->S() : "", c.letter);
        EXPECT_EQ(model->Get("Culling").S(), c.culled);
    }
}

// Neutral is 0 per axis for translation and 1 for scaling; an axis at that value gets no field.
// Only Y of the translation and Z of the scaling are moved away, which gives the six axis fields
// expected at the end.
TEST_F(YMoxWriterMox5Test, LimitsWriteOnlyWhatIsAwayFromNeutral)
{
    YMoxNode* node = Node("Limited");
    YMoxNodeLimitsAccessor limits(&node->GetLimits());
    // The default of translation and scaling is their minimum.
    limits.SetAuto(YMoxNodeLimitsAccessor::eTranslation, false);
    limits.SetEnable(YMoxNodeLimitsAccessor::eTranslation, true);
    // The default is not set for translation, yet 5 comes out as TYDefault as well as TYMin: the
    // two are one value. With scaling it goes the other way, where setting the default to 2 also
    // gives SZMin=2.
    limits.SetMin(YMoxNodeLimitsAccessor::eTranslation, YVector4(0.0, 5.0, 0.0));
    limits.SetMax(YMoxNodeLimitsAccessor::eTranslation, YVector4(0.0, 10.0, 0.0));
    limits.SetAuto(YMoxNodeLimitsAccessor::eScaling, false);
    limits.SetDefault(YMoxNodeLimitsAccessor::eScaling, YVector4(1.0, 1.0, 2.0));
    limits.SetMax(YMoxNodeLimitsAccessor::eScaling, YVector4(1.0, 1.0, 3.0));
    // Rotation auto: none of its fields, whatever it holds.
    limits.SetRotationClampType(3);
    limits.SetRotationAxis(YVector4(1.0, 0.0, 0.0));
    const std::string path = Write(YMoxWriterMox5::eFormatAscii);
    const TextField root = ReadTextFields(path);
    ASSERT_NE(root.Find("Model"), nullptr);
    const TextField* block = root.Find("Model")->Find("Limits");
    ASSERT_NE(block, nullptr);
    // Name and value are joined into one string per field, so a single comparison checks presence,
    // order and value, and a failure prints the complete block.
    std::vector<std::string> fields;
    for (const TextField& field : block->children)
        fields.push_back(field.name + "=" + field.values);
    // The order goes by kind of value and then by transform: flags, enables, defaults, minima,
    // maxima, with translation before scaling in each. SEnable=0 is written although it is off,
    // since flags are not dropped at a neutral value as axes are.
    EXPECT_EQ(fields, (Names{"TAuto=0", "RAuto=1", "SAuto=0", "TEnable=1", "SEnable=0", "TYDefault=5", "SZDefault=2",
                             "TYMin=5", "SZMin=2", "TYMax=10", "SZMax=3"}));
}

// The counterpart of the automatic case: once the flag is off, the rotation's fields appear. RType
// is written even at 0, while the axis follows the neutral rule, so (0, 0, 1) leaves only RZAxis.
TEST_F(YMoxWriterMox5Test, RotationLimitsWhenNotAuto)
{
    YMoxNode* node = Node("Turned");
    YMoxNodeLimitsAccessor limits(&node->GetLimits());
    limits.SetAuto(YMoxNodeLimitsAccessor::eRotation, false);
    limits.SetEnable(YMoxNodeLimitsAccessor::eRotation, true);
    limits.SetRotationType(false);
    limits.SetRotationClampType(1);
    limits.SetRotationAxis(YVector4(0.0, 0.0, 1.0));
    const FieldNode model = Record("Model::Turned");
    const FieldNode& block = model.Get("Limits");
    EXPECT_EQ(block.Get("REnable").I(), 1);
    EXPECT_EQ(block.Get("RType").I(), 0);
    EXPECT_EQ(block.Get("RClampType").I(), 1);
    EXPECT_EQ(block.Find("RXAxis"), nullptr);
    EXPECT_EQ(block.Get("RZAxis").D(), 1.0);
    EXPECT_EQ(block.Find("AxisLen"), nullptr);
}

// The extra rotations belong to their targets. Aimed has both targets; UpOnly has no look-at node,
// so its post-target rotation of 10 degrees must not be written.
TEST_F(YMoxWriterMox5Test, TargetsAndTheirRotations)
{
    YMoxNode* target = Node("Target");
    YMoxNode* up = Node("Up");
    YMoxNode* aimed = Node("Aimed");
    ASSERT_TRUE(aimed->SetLookAtNode(target));
    ASSERT_TRUE(aimed->SetUpVectorNode(up));
    // Turning by 180 degrees about all three axes and by 360 about one both end at the starting
    // orientation, yet only the second is expected as a field. The choice is therefore made on the
    // stored angles, and the 360 comes out unreduced.
    aimed->SetPostTargetRotation(YVector4(180.0, 180.0, 180.0));
    aimed->SetUpTargetRotation(YVector4(360.0, 0.0, 0.0));
    YMoxNode* upOnly = Node("UpOnly");
    ASSERT_TRUE(upOnly->SetUpVectorNode(up));
    upOnly->SetPostTargetRotation(YVector4(10.0, 0.0, 0.0));
    const FieldNode model = Record("Model::Aimed");
    EXPECT_EQ(model.Get("LookAtModel").S(), "Model::Target");
    EXPECT_EQ(model.Find("PostTargetRotation"), nullptr);
    EXPECT_EQ(model.Get("UpTargetRotation").Doubles(), (std::vector<double>{360.0, 0.0, 0.0}));
    EXPECT_EQ(model.Get("UpVectorModel").S(), "Model::Up");
    const FieldNode other = Record("Model::UpOnly");
    EXPECT_EQ(other.Find("LookAtModel"), nullptr);
    EXPECT_EQ(other.Find("PostTargetRotation"), nullptr);
    EXPECT_EQ(other.Get("UpVectorModel").S(), "Model::Up");
}

// Two properties that differ in type, label and limits. Both are flagged animatable, so their
// names are expected after the three transforms in "AnimatedProperty" and "Animated" alike, in the
// order they were added.
TEST_F(YMoxWriterMox5Test, UserDefinedPropertiesAreListedUnderTheNamesTheUserGave)
{
    YMoxNode* node = Node("Props");
    YMoxUserProperty* weight = manager->CreateUserPropertyByName("Weight (Real)", "Real", "");
    ASSERT_NE(weight, nullptr);
    weight->ModifyFlag(YMoxUserProperty::kUserDefined | YMoxUserProperty::kAnimatable, true);
    node->AddUserProperty(weight);
    // Limits at the no-limit value on both sides give no "Min" and "Max"; the first record
    // therefore has three fields only. The second property is limited to -2 and 7 and gets both.
    weight->SetLimits(-YMoxUserProperty::kNoLimit, YMoxUserProperty::kNoLimit);
    YMoxUserProperty* gain = manager->CreateUserPropertyByName("Gain (Integer)", "Integer", "Loudness");
    ASSERT_NE(gain, nullptr);
    gain->ModifyFlag(YMoxUserProperty::kUserDefined | YMoxUserProperty::kAnimatable, true);
    node->AddUserProperty(gain);
    gain->SetLimits(-2.0, 7.0);
    const FieldNode model = Record("Model::Props");
    EXPECT_EQ(model.Get("AnimatedProperty").values,
              (Names{"mTranslationProperty", "mRotationProperty", "mScalingProperty", "Weight (Real)", "Gain (Integer)"}));
    EXPECT_EQ(model.Get("Animated").values, (Names{"Lcl Translation", "Lcl Rotation", "Lcl Scaling", "Weight (Real)", "Gain (Integer)"}));
    ASSERT_EQ(model.Count("UserProperty"), 2);
    const FieldNode& first = *model.Find("UserProperty", 0);
    // The empty label still gets its field. The names are grouped by the field tree and so say
    // nothing about their order in the file.
    EXPECT_EQ(first.ChildNames(), (Names{"Label", "Name", "Type"}));
    EXPECT_EQ(first.Get("Name").S(), "Weight (Real)");
    EXPECT_EQ(first.Get("Type").S(), "Real");
    const FieldNode& second = *model.Find("UserProperty", 1);
    EXPECT_EQ(second.Get("Name").S(), "Gain (Integer)");
    EXPECT_EQ(second.Get("Type").S(), "Integer");
    EXPECT_EQ(second.Get("Label").S(), "Loudness");
    EXPECT_EQ(second.Get("Min").D(), -2.0);
    EXPECT_EQ(second.Get("Max").D(), 7.0);
}

// --- node attribute bodies -------------------------------------------------------------------

TEST_F(YMoxWriterMox5Test, NullAndOpticalBodies)
{
    Node("Bare");
    YMoxNull* null = manager->CreateNull();
    null->SetSize(42.0);
    Node("Sized", null);
    Node("Optical", manager->CreateOptical());
    FieldNode document;
    WriteBinary(&document);
    struct Case {
        int index;
        const char* type;
        const char* flag;
        double size; // 0: no properties
    } cases[] = {{0, "Null", "Null", 100.0}, {1, "Null", "Null", 42.0}, {2, "Optical", "Marker", 0.0}};
    // A node without an attribute and a null node give the same kind of record and differ only in
    // size: 100 for the first, the null's own 42 for the second. The optical one has a type of its
    // own but the flag of a marker.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        const FieldNode& model = *document.Find("Model", c.index);
        EXPECT_EQ(model.Get("Type").S(), c.type);
        EXPECT_EQ(model.Get("TypeFlags").values, Names{c.flag});
        if (c.size == 0.0) {
            EXPECT_EQ(model.Find("Properties"), nullptr);
            continue;
        }
        EXPECT_EQ(model.Get("Properties").ChildNames(), (Names{"Size", "Version"}));
        EXPECT_EQ(model.Get("Properties/Version").I(), 100);
        EXPECT_EQ(model.Get("Properties/Size").D(), c.size);
    }
}

// All rows get the same settings, so any difference between the records comes from the type alone.
// Types 5 and -1 have no name in the layout and fall back to "Marker".
TEST_F(YMoxWriterMox5Test, MarkerBodiesStateTheirTypeAndEveryProperty)
{
    const std::pair<int, const char*> cases[] = {
        {eMoxMarkerStandard, "Marker"},   {eMoxMarkerOptical, "OpticalMarker"}, {eMoxMarkerIKEffector, "IKEffector"},
        {eMoxMarkerFKEffector, "FKEffector"}, {5, "Marker"},                    {-1, "Marker"}};
    for (const auto& [type, text] : cases) {
        YMoxMarker* marker = manager->CreateMarker();
        // One is added so that the name ends in a plain number for type -1 too, giving "Marker0".
        const std::string name = "Marker" + std::to_string(type + 1);
        Node(name.c_str(), marker);
        marker->SetMarkerType(type);
        marker->SetSize(12.5);
        marker->SetLook(2);
        marker->SetColor(YMoxColor(0.25, 0.5, 0.75, 1.0));
        marker->SetIKPivot(YVector4(1.0, 2.0, 3.0));
        marker->SetShowLabel(true);
        marker->SetDefaultIKReachTranslation(40.0);
        marker->SetDefaultIKReachRotation(60.0);
    }
    FieldNode document;
    WriteBinary(&document);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& [type, text] = cases[i];
        SCOPED_TRACE(type);
        const FieldNode& model = *document.Find("Model", static_cast<int>(i));
        EXPECT_EQ(model.Get("Type").S(), text);
        EXPECT_EQ(model.Get("TypeFlags").values, Names{"Marker"});
        const FieldNode& properties = model.Get("Properties");
        EXPECT_EQ(properties.Get("Version").I(), 100);
        EXPECT_EQ(properties.Get("Look").I(), 2);
        EXPECT_EQ(properties.Get("Size").D(), 12.5);
        EXPECT_EQ(properties.Get("Color").Doubles(), (std::vector<double>{0.25, 0.5, 0.75}));
        EXPECT_EQ(properties.Get("IKPivot").Doubles(), (std::vector<double>{1.0, 2.0, 3.0}));
        EXPECT_EQ(properties.Get("ShowLabel").I(), 1);
        // Every marker was given reach values of 40 and 60, but only the IK effector's record may
        // hold them. For the others the missing field counts as 0.
        const bool ik = type == eMoxMarkerIKEffector;
        EXPECT_EQ(model.Find("IKReachTranslation") ? model.Find("IKReachTranslation")->D() : 0.0, ik ? 40.0 : 0.0);
        EXPECT_EQ(model.Find("IKReachRotation") ? model.Find("IKReachRotation")->D() : 0.0, ik ? 60.0 : 0.0);
        // The colour is in the properties only: a "Color" channel would
        // read back as a channel of the default take.
        for (const FieldNode* channel : model.All("Channel"))
            EXPECT_NE(channel->S(), "Color");
    }
}

// The types fall in two groups: Root and Effector carry the null and root flags and no colour,
// Limb and LimbNode carry the skeleton flag and a colour. Only Limb has a length, and the unnamed
// type 7 ends as a null that keeps the size of 33.
TEST_F(YMoxWriterMox5Test, SkeletonBodiesByType)
{
    struct Case {
        int type;
        const char* text;
        Names flags;
        Names properties;
        bool limbLength;
    } cases[] = {
        {eMoxSkeletonRoot, "Root", {"Null", "Skeleton", "Root"}, {"Size", "Version"}, false},
        {eMoxSkeletonLimb, "Limb", {"Skeleton"}, {"Color", "Size", "Version"}, true},
        {eMoxSkeletonLimbNode, "LimbNode", {"Skeleton"}, {"Color", "Size", "Version"}, false},
        {eMoxSkeletonEffector, "Effector", {"Null", "Skeleton", "Root"}, {"Size", "Version"}, false},
        // A type without a name keeps its size as a null.
        {7, "Null", {"Null"}, {"Size", "Version"}, false},
    };
    for (const Case& c : cases) {
        YMoxSkeleton* skeleton = manager->CreateSkeleton();
        skeleton->SetSkeletonType(c.type);
        skeleton->SetSize(33.0);
        const std::string name = "Bone" + std::to_string(c.type);
        Node(name.c_str(), skeleton);
        if (c.type == eMoxSkeletonLimb) {
            EXPECT_TRUE(skeleton->SetLimbLength(2.5));
        }
    }
    FieldNode document;
    WriteBinary(&document);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.text);
        const FieldNode& model = *document.Find("Model", static_cast<int>(i));
        EXPECT_EQ(model.Get("Type").S(), c.text);
        EXPECT_EQ(model.Get("TypeFlags").values, c.flags);
        EXPECT_EQ(model.Get("Properties").ChildNames(), c.properties);
        EXPECT_EQ(model.Get("Properties/Size").D(), 33.0);
        EXPECT_EQ(model.Find("LimbLength") != nullptr, c.limbLength);
        if (c.limbLength) {
            EXPECT_EQ(model.Get("LimbLength").D(), 2.5);
        }
    }
}

TEST_F(YMoxWriterMox5Test, CameraBodyInOrderWithItsFormatTexts)
{
    YMoxCamera* camera = manager->CreateCamera();
    Node("Cam", camera);
    // Goes through the helper instead of SetFormat, so the code reaches the writer just as it is
    // given; 9 has to come out as the text "128x128".
    SetCameraFormat(*camera, 9);
    camera->SetApertureFormat(11);
    camera->SetProjectionType(1);
    camera->SetRoll(15.0);
    const std::string path = Write(YMoxWriterMox5::eFormatAscii);
    const TextField root = ReadTextFields(path);
    ASSERT_NE(root.Find("Model"), nullptr);
    const TextField& model = *root.Find("Model");
    const Names names = model.ChildNames();
    // Cuts out the camera's part: from the first "Type" up to the first channel. The record's
    // fields before it are checked in the test of the plain record.
    const Names body(std::find(names.begin(), names.end(), "Type"), std::find(names.begin(), names.end(), "Channel"));
    EXPECT_EQ(body, (Names{"Type", "TypeFlags", "Version", "Name", "Position", "Up", "LookAt", "Roll", "TurnTable",
                           "Type", "FormatName", "AspectType", "AspectW", "AspectH", "PixelRatio", "NearPlane",
                           "FarPlane", "CameraLock", "ApertureFormat", "ApertureMode", "CameraAperture",
                           "SqueezeRatio", "FocalLength", "Aperture", "FieldOfViewXProperty", "FieldOfViewYProperty",
                           "OpticalCenterXProperty", "OpticalCenterYProperty", "ViewFrustumPlane", "BackgroundMode",
                           "ForegroundTransparent", "BackgroundTreshold", "DisplayMode", "ViewFrustumPlaneDistance",
                           "ViewFrustumPlaneDistanceMode", "ViewLookAt", "ViewFrustum", "ShowGrid", "ShowAzimut",
                           "ShowName", "ShowInfoOnMoving", "ShowTimeCode", "DisplaySafeArea", "SafeAreaStyle",
                           "DisplaySafeAreaOnRender", "ShowAudio", "BackGroundColor", "AudioColor", "UseFrameColor",
                           "FrameColor", "CameraAndLens"}));
    // "Type" and "Version" each occur twice at this level. The first "Type" is the kind of node
    // and the second the projection, and the camera's 220 follows the record's own version, so the
    // occurrence decides which one is read.
    EXPECT_EQ(model.Find("Type", 0)->values, "\"Camera\"");
    EXPECT_EQ(model.Find("Type", 1)->values, "1");
    EXPECT_EQ(model.Find("Version", 1)->values, "220");
    EXPECT_EQ(model.Find("Name")->values, "\"Model::Cam\"");
    EXPECT_EQ(model.Find("Roll")->values, "15");
    EXPECT_EQ(model.Find("FormatName")->values, "\"128x128\"");
    EXPECT_EQ(model.Find("ApertureFormat")->values, "\"Imax\"");
    EXPECT_EQ(model.Find("CameraAndLens")->ChildNames(),
              (Names{"DepthOfField", "Antialiasing", "OverSampling", "UseOverSamplingTime"}));
}

// Tests both ends of each table: formats have names from 1 to 10 and apertures from 1 to 11, so 0,
// the next code above and negative ones are "Custom".
TEST_F(YMoxWriterMox5Test, CameraCodesOutsideTheTablesAreCustom)
{
    const std::pair<int, const char*> formats[] = {{0, "Custom"}, {1, "D1 NTSC"}, {9, "128x128"},
                                                   {10, "Full Screen"}, {11, "Custom"}, {-4, "Custom"}};
    const std::pair<int, const char*> apertures[] = {{0, "Custom"}, {1, "16mm Theatrical"}, {11, "Imax"},
                                                     {12, "Custom"}, {-1, "Custom"}, {4, "35mm TV Projection"}};
    // Each camera takes one row from both tables, which works because the two have the same
    // length. A row added to one needs a partner in the other.
    for (size_t i = 0; i < std::size(formats); ++i) {
        YMoxCamera* camera = manager->CreateCamera();
        Node(("Cam" + std::to_string(i)).c_str(), camera);
        SetCameraFormat(*camera, formats[i].first);
        camera->SetApertureFormat(apertures[i].first);
    }
    FieldNode document;
    WriteBinary(&document);
    for (size_t i = 0; i < std::size(formats); ++i) {
        SCOPED_TRACE(i);
        const FieldNode& model = *document.Find("Model", static_cast<int>(i));
        EXPECT_EQ(model.Get("FormatName").S(), formats[i].second);
        EXPECT_EQ(model.Get("ApertureFormat").S(), apertures[i].second);
    }
}

TEST_F(YMoxWriterMox5Test, LightAndCameraSwitcherBodies)
{
    YMoxLight* light = manager->CreateLight();
    Node("Lamp", light);
    light->SetLightType(2);
    light->SetCastLight(false);
    light->SetDefaultColor(YMoxColor(0.5, 0.25, 1.0, 1.0));
    light->SetDefaultIntensity(60.0);
    light->SetDefaultConeAngle(30.0);
    Node("Switch", manager->CreateCameraSwitcher());
    const std::string path = Write(YMoxWriterMox5::eFormatAscii);
    const TextField root = ReadTextFields(path);
    const TextField& lamp = *root.Find("Model", 0);
    Names names = lamp.ChildNames();
    // The same cut as for the camera, from "Type" to the first channel, so the light's fields are
    // checked together with their order.
    EXPECT_EQ(Names(std::find(names.begin(), names.end(), "Type"), std::find(names.begin(), names.end(), "Channel")),
              (Names{"Type", "TypeFlags", "GeometryVersion", "LightTypeVersion", "LightType", "CastLight", "Color",
                     "Intensity", "ConeAngle", "Fog"}));
    EXPECT_EQ(lamp.Find("GeometryVersion")->values, "123");
    EXPECT_EQ(lamp.Find("LightTypeVersion")->values, "202");
    EXPECT_EQ(lamp.Find("LightType")->values, "2");
    EXPECT_EQ(lamp.Find("CastLight")->values, "0");
    // Three components, without the alpha of 1 that was set.
    EXPECT_EQ(lamp.Find("Color")->values, "0.5,0.25,1");
    EXPECT_EQ(lamp.Find("Intensity")->values, "60");
    EXPECT_EQ(lamp.Find("ConeAngle")->values, "30");
    const TextField& switcher = *root.Find("Model", 1);
    names = switcher.ChildNames();
    EXPECT_EQ(Names(std::find(names.begin(), names.end(), "Type"), std::find(names.begin(), names.end(), "Channel")),
              (Names{"Type", "TypeFlags", "AnimationMode", "Version", "Name", "CameraId", "CameraName"}));
    EXPECT_EQ(switcher.Find("Type")->values, "\"CameraSwitcher\"");
    EXPECT_EQ(switcher.Find("AnimationMode")->values, "\"Global\"");
    // Occurrence 1 again: the first "Version" of the record is the model's, the second the
    // switcher's.
    EXPECT_EQ(switcher.Find("Version", 1)->values, "100");
    // A fixed text: the node is called "Switch", yet the body does not carry that name.
    EXPECT_EQ(switcher.Find("Name")->values, "\"Camera Switcher\"");
    EXPECT_EQ(switcher.Find("CameraName")->values, "100");
}

TEST_F(YMoxWriterMox5Test, SurfacesWithoutGeometryAreNullsOfSizeOneHundred)
{
    Node("Mesh", manager->CreateMesh());
    // Turning geometry off has the same effect on a mesh node as the motion options: a null of
    // size 100 takes its place, and the node is not dropped.
    options->SetBoolOption(YStreamOptionsMox::eGeometry, false);
    const FieldNode model = Record("Model::Mesh");
    EXPECT_EQ(model.Get("Type").S(), "Null");
    EXPECT_EQ(model.Get("Properties/Size").D(), 100.0);
}

// --- round trips through the native reader ---------------------------------------------------------

// What the version-5 layout cannot hold, as the comparison reports it: a
// node without an attribute is stored as a null and reads back with one;
// an IK effector's reach values are fields of every such marker, and it
// reads back with the two properties that hold them.
const std::pair<const char*, const char*> kExpectedDifferences[] = {
    {"Model::Bare", "attribute present on one side only"},
    {"Model::Marker2 attribute", "property \"IK Reach Translation\" not expected"},
    {"Model::Marker2 attribute", "property \"IK Reach Rotation\" not expected"},
};

// Both the place and the text must occur in the same difference. Matching one alone would also
// excuse other differences on the same node.
bool IsExpected(const std::string& difference)
{
    for (const auto& [where, what] : kExpectedDifferences) {
        if (difference.find(where) != std::string::npos && difference.find(what) != std::string::npos)
            return true;
    }
    return false;
}

// Builds one scene with each kind of attribute, writes it in both encodings and compares it with
// what the native reader returns. A new attribute kind or field belongs here, with an entry in the
// table above only if the layout cannot hold it.
TEST_F(YMoxWriterMox5Test, EveryAttributeKindReadsBackAsWritten)
{
    YMoxNode* bare = Node("Bare");
    bare->SetLclTranslation(YVector4(1.0, 2.0, 3.0));
    YMoxNull* null = manager->CreateNull();
    null->SetSize(42.0);
    YMoxNode* holder = Node("Holder", null, bare);
    holder->SetVisibility(false);
    // The setter leaves the default channel at 1; the file holds one value,
    // the property's (the writer's part in that is tested on its own).
    holder->UpdateDefaultTakeFromProperties();
    holder->SetShadingMode(2);
    holder->SetCullingMode(1);
    holder->SetPreRotation(0, YVector4(0.0, 90.0, 0.0));
    holder->SetRotationPivot(0, YVector4(1.0, 1.0, 0.0));
    YMoxNodeLimitsAccessor limits(&holder->GetLimits());
    limits.SetAuto(YMoxNodeLimitsAccessor::eTranslation, false);
    limits.SetMin(YMoxNodeLimitsAccessor::eTranslation, YVector4(-1.0, 5.0, 0.0));
    for (int type : {eMoxMarkerStandard, eMoxMarkerOptical, eMoxMarkerIKEffector, eMoxMarkerFKEffector}) {
        YMoxMarker* marker = manager->CreateMarker();
        // The name ends in the type's number, and the table of expected differences counts on it:
        // "Marker2" there has to be the IK effector.
        Node(("Marker" + std::to_string(type)).c_str(), marker, holder);
        marker->SetMarkerType(type);
        // The size depends on the type, so each marker has its own and values swapped between two
        // records would show up. The skeletons below do the same.
        marker->SetSize(7.0 + type);
        marker->SetColor(YMoxColor(0.25, 0.5, 0.75, 1.0));
        marker->SetIKPivot(YVector4(1.0, 2.0, 3.0));
        marker->SetShowLabel(true);
        // Set for the IK effector only: the layout has no field for the reach of other markers, so
        // their values would come back as differences.
        if (type == eMoxMarkerIKEffector) {
            marker->SetDefaultIKReachTranslation(40.0);
            marker->SetDefaultIKReachRotation(60.0);
        }
    }
    Node("Optical", manager->CreateOptical());
    YMoxNode* parent = nullptr;
    for (int type : {eMoxSkeletonRoot, eMoxSkeletonLimb, eMoxSkeletonLimbNode, eMoxSkeletonEffector}) {
        YMoxSkeleton* skeleton = manager->CreateSkeleton();
        skeleton->SetSkeletonType(type);
        skeleton->SetSize(20.0 + type);
        if (type == eMoxSkeletonLimb) {
            EXPECT_TRUE(skeleton->SetLimbLength(2.5));
        }
        if (type == eMoxSkeletonLimbNode) {
            EXPECT_TRUE(skeleton->SetColor(YMoxColor(0.1, 0.2, 0.3, 1.0)));
        }
        // Each bone becomes the child of the one before, the first one hanging under the root, so
        // the round trip covers a chain of levels as well.
        parent = Node(("Bone" + std::to_string(type)).c_str(), skeleton, parent);
    }
    YMoxCamera* camera = manager->CreateCamera();
    YMoxNode* cam = Node("Cam", camera);
    camera->SetFormat(9);
    camera->SetApertureFormat(11);
    camera->SetProjectionType(1);
    camera->SetRoll(15.0);
    camera->SetNearPlane(2.0);
    camera->SetFocalLength(50.0);
    camera->SetBackgroundColor(YMoxColor(0.1, 0.2, 0.3, 1.0));
    YMoxLight* light = manager->CreateLight();
    YMoxNode* lamp = Node("Lamp", light);
    light->SetLightType(2);
    light->SetDefaultIntensity(60.0);
    light->SetDefaultConeAngle(30.0);
    light->SetDefaultColor(YMoxColor(0.5, 0.25, 1.0, 1.0));
    // The light aims at the camera and so refers to another node by name, which the reader has to
    // link again. The up-target rotation is given a value other than zero so that it is written.
    ASSERT_TRUE(lamp->SetLookAtNode(cam));
    lamp->SetUpTargetRotation(YVector4(0.0, 0.0, 45.0));
    YMoxUserProperty* weight = manager->CreateUserPropertyByName("Weight (Real)", "Real", "Weight");
    weight->ModifyFlag(YMoxUserProperty::kUserDefined | YMoxUserProperty::kAnimatable, true);
    lamp->AddUserProperty(weight);

    ASSERT_TRUE(scene->SetCurrentTake("Default"));
    for (int format : kFormats) {
        SCOPED_TRACE(format);
        // The scene is built once and written twice, so the second pass also shows that the first
        // write left nothing behind that changes the comparison.
        const std::string path = Write(format);
        ASSERT_FALSE(path.empty());
        YMoxScene* read = ReadBack(path);
        ASSERT_NE(read, nullptr);
        std::vector<std::string> unexpected;
        // Made new for each encoding, so every entry of the table has to show up in both of them.
        std::vector<bool> seen(std::size(kExpectedDifferences), false);
        for (const std::string& difference : moxsamples::CompareScenes(*scene, *read)) {
            if (!IsExpected(difference))
                unexpected.push_back(difference);
            // Runs for each difference, expected or not, and notes which entries have matched at
            // least once. An entry that no longer matches fails the test and should then leave the
            // table.
            for (size_t i = 0; i < std::size(kExpectedDifferences); ++i)
                seen[i] = seen[i] || (difference.find(kExpectedDifferences[i].first) != std::string::npos &&
                                      difference.find(kExpectedDifferences[i].second) != std::string::npos);
        }
        EXPECT_TRUE(unexpected.empty()) << moxsamples::JoinDifferences(unexpected);
        // Each listed difference shows, so the table stays true.
        for (size_t i = 0; i < seen.size(); ++i)
            EXPECT_TRUE(seen[i]) << kExpectedDifferences[i].first;
    }
}

// The file's channels hold the properties' values (all this layout keeps
// of them), yet the scene written keeps its own channel values.
TEST_F(YMoxWriterMox5Test, DefaultChannelsAreWrittenFromThePropertiesAndLeftAsTheyWere)
{
    YMoxNode* node = Node("Hidden");
    node->SetVisibility(false);
    YFCurveNode* channel = node->GetDefaultTakeNode()->GetCurveNode()->Find("Visibility");
    ASSERT_NE(channel, nullptr);
    ASSERT_NE(channel->GetFCurve(), nullptr);
    // The value is remembered before the write and compared after it without a tolerance: the
    // writer may use the channel while it works but has to put it back.
    const float before = channel->GetFCurve()->GetValue();
    ASSERT_EQ(before, 0.0f); // hiding a node keeps its channel in step
    const std::string path = Write(YMoxWriterMox5::eFormatBinary);
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(channel->GetFCurve()->GetValue(), before);
    EXPECT_FALSE(node->GetVisibility());
    YMoxScene* read = ReadBack(path);
    ASSERT_NE(read, nullptr);
    // One child only, so the index below is certain to be the node written. The ASSERT stops the
    // test before an index that does not exist.
    ASSERT_EQ(read->GetRootNode()->GetChildCount(), 1);
    YMoxNode* back = read->GetRootNode()->GetChild(0);
    EXPECT_FALSE(back->GetVisibility());
    YFCurveNode* backChannel = back->GetDefaultTakeNode()->GetCurveNode()->Find("Visibility");
    ASSERT_NE(backChannel, nullptr);
    // Property and channel are checked separately after reading, since a node could come back
    // hidden while its channel still said visible.
    EXPECT_EQ(backChannel->GetFCurve()->GetValue(), 0.0f);
}

// Kinds the version-5 layout has no name for would read back as meshes;
// they keep their kind.
TEST_F(YMoxWriterMox5Test, MarkersAndSkeletonsOfUnnamedTypesKeepTheirKind)
{
    YMoxMarker* marker = manager->CreateMarker();
    Node("OddMarker", marker);
    marker->SetMarkerType(5);
    marker->SetSize(9.0);
    YMoxSkeleton* skeleton = manager->CreateSkeleton();
    skeleton->SetSkeletonType(7);
    skeleton->SetSize(33.0);
    Node("OddBone", skeleton);
    const std::string path = Write(YMoxWriterMox5::eFormatBinary);
    ASSERT_FALSE(path.empty());
    YMoxScene* read = ReadBack(path);
    ASSERT_NE(read, nullptr);
    YMoxNode* root = read->GetRootNode();
    // Counted first because the children are then fetched by index: 0 is the marker and 1 the
    // skeleton, in the order they were added.
    ASSERT_EQ(root->GetChildCount(), 2);
    const YMoxNodeAttribute* markerBack = root->GetChild(0)->GetNodeAttribute();
    ASSERT_NE(markerBack, nullptr);
    EXPECT_EQ(markerBack->GetAttributeType(), eMoxAttributeMarker);
    EXPECT_EQ(static_cast<const YMoxMarker*>(markerBack)->GetSize(), 9.0);
    const YMoxNodeAttribute* boneBack = root->GetChild(1)->GetNodeAttribute();
    ASSERT_NE(boneBack, nullptr);
    // The record's type was written as "Null", so the reader makes a null of it. The size of 33 is
    // therefore read through the null's class and not the skeleton's.
    EXPECT_EQ(boneBack->GetAttributeType(), eMoxAttributeNull);
    EXPECT_EQ(static_cast<const YMoxNull*>(boneBack)->GetSize(), 33.0);
}

} // namespace
