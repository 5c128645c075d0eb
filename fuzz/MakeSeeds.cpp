// Writes the seed corpus of every fuzz target into <folder>/<target>/:
// valid inputs of each kind, made by the library's own writers (field files
// in each encoding, curves and curve-node trees, TIFF images, a settings
// store and settings files, printed time texts) or, for paths and strings, a
// few telling texts, and the hand-made fixtures of the tests where a reader
// has them. Usage: MakeSeeds <folder>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "animation/YFCurve.h"
#include "animation/YFCurveNode.h"
#include "animation/YFCurveSettings.h"
#include "character/YCharacterLinkTable.h"
#include "character/YMoxCharacter.h"
#include "fileio/YMoxExporter.h"
#include "fileio/YMoxFormatRegistry.h"
#include "fileio/YStreamOptionsMotion.h"
#include "fileio/YStreamOptionsMox.h"
#include "fileio/native/YMoxFieldFile.h"
#include "fileio/native/YMoxWriterMox6.h"
#include "formats/geometry/YMoxWriterDxf.h"
#include "formats/motion/C3dTestSupport.h"
#include "formats/motion/YC3dFile.h"
#include "formats/motion/YHtrFile.h"
#include "formats/motion/YMcdFile.h"
#include "formats/motion/YMoxWriterBrd.h"
#include "formats/motion/YMoxWriterHtr.h"
#include "formats/motion/YMoxWriterMov.h"
#include "formats/motion/YMoxWriterVpm.h"
#include "formats/motion/YTrcFile.h"
#include "fuzz/FuzzSupport.h"
#include "geometry/YMoxCluster.h"
#include "geometry/YMoxLayer.h"
#include "geometry/YMoxLayerElement.h"
#include "geometry/YMoxMaterial.h"
#include "geometry/YMoxMesh.h"
#include "geometry/YMoxNurb.h"
#include "geometry/YMoxPatch.h"
#include "geometry/YMoxPose.h"
#include "geometry/YMoxShape.h"
#include "geometry/YMoxTexture.h"
#include "geometry/YMoxVideo.h"
#include "kernel/YImage.h"
#include "kernel/YImageTiff.h"
#include "kernel/YMatrix.h"
#include "kernel/YPairSet.h"
#include "kernel/YSettingsFile.h"
#include "kernel/YString.h"
#include "kernel/YTime.h"
#include "object/YDataType.h"
#include "platform/Registry.h"
#include "scene/YMoxObjectManager.h"
#include "scene/YMoxScene.h"
#include "scene/YMoxSceneInfo.h"
#include "scene/YMoxSceneRegistry.h"
#include "scene/YMoxTakeNode.h"
#include "scene/YTakeInfo.h"
#include "scene/attributes/YMoxCamera.h"
#include "scene/attributes/YMoxLight.h"
#include "scene/attributes/YMoxMarker.h"
#include "scene/attributes/YMoxNull.h"
#include "scene/attributes/YMoxSkeleton.h"
#include "formats/geometry/ThreedsReadSupport.h"
#include "scene/node/YMoxNode.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

// Declared ahead of its definition because the SeedFolder constructor below already reads files
// with it.
std::string ReadBytes(const std::string& path);

// The output folder of one target. A set of whole file contents decides whether a seed is new, and
// a counter names the files in the order they were added. The folder's earlier contents are not
// read: a second run starts again at seed-000 and overwrites files of the same name, while
// higher-numbered files of a longer earlier run stay.
class SeedFolder {
public:
    // The inputs of the target's open faults (fuzz/open/<target>/) are held
    // back: the open test runs them, and the seeds stay ones that pass until
    // the mend moves them to crashes/.
    SeedFolder(const fs::path& root, const char* target) : mFolder(root / target)
    {
        // Makes the missing parents too and accepts a folder that is already there. This overload
        // throws on failure, so a root that cannot be written ends the run here.
        fs::create_directories(mFolder);
        // With an error code the iterator does not throw when the target has no folder under
        // fuzz/open: it compares equal to the end, the loop body never runs and nothing is held
        // back.
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(fs::path(MOX_SOURCE_DIR) / "fuzz" / "open" / target, ec))
            if (entry.is_regular_file())
                mSeen.insert(ReadBytes(entry.path().string()));
    }
    // Identical seeds are written once.
    void Add(const std::string& bytes)
    {
        // The second part of the insert result is false when the bytes were already in the set,
        // either as an earlier seed or as a held-back input. Returning before the counter moves
        // keeps the numbering free of gaps.
        if (!mSeen.insert(bytes).second)
            return;
        char name[32];
        // The number is padded to at least three digits, so the first names are seed-000 and
        // seed-001. A thousandth step would give seed-1000, which still fits the buffer but no
        // longer sorts by name behind seed-999.
        std::snprintf(name, sizeof name, "seed-%03d", mCount++);
        std::ofstream(mFolder / name, std::ios::binary) << bytes;
    }
    // Counts files named for writing, not calls of Add: duplicates and held-back inputs leave it
    // unchanged. The main function takes zero as a failed target.
    int Count() const { return mCount; }

private:
    fs::path mFolder;
    // Keeps the full bytes of each seed, not a hash, so two different seeds can never be taken for
    // one. It also holds the held-back inputs, which is why its size can exceed mCount.
    std::set<std::string> mSeen;
    int mCount = 0;
};

std::string ReadBytes(const std::string& path)
{
    // Binary mode keeps carriage returns and zero bytes as they are. A file that cannot be opened
    // yields an empty string without an error, because the first iterator then already equals the
    // end.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// --- field files -----------------------------------------------------------

struct SceneKind {
    // Passed to ProjectCreate together with the next flag. The table in FieldFileSeeds sets
    // encrypted only where binary is set as well.
    bool binary;
    bool encrypted;
    // Goes into the header information of each kind, also when headerInfo is false; the table uses
    // 6000 and 5800.
    int version;
    // Adds a creator and camera settings to the header information. Without it the header carries
    // the version and otherwise the defaults of its type.
    bool headerInfo;
    bool password;
    // Ends the first section after the models and adds a second one with a "Summary" field, so
    // that a reader has an appended section to select.
    bool appended;
};

// Fills the current section with a comment and the given number of models, each with the same four
// fields: plain numbers, mixed values, raw bytes and nested blocks. Zero models leave the comment
// alone. Begin and end calls pair up from the inside out, so a field added here must be ended
// before the one around it.
void WriteContent(YMoxFieldFile& f, int models)
{
    f.FieldWriteComment("seed");
    for (int m = 0; m < models; ++m) {
        // The joined name is a temporary that lives until the end of this call, which is long
        // enough for the pointer taken from it.
        f.FieldWriteObjectBegin("Model", ("Model::Node" + std::to_string(m)).c_str(), "Mesh");
        f.FieldWriteBegin("Vertices");
        // The six values run from -1.0 to 1.5 in steps of 0.5, so negative, zero and fractional
        // doubles all occur, and each is exact in binary.
        for (int i = 0; i < 6; ++i)
            f.FieldWriteDouble(i * 0.5 - 1.0);
        f.FieldWriteEnd();
        f.FieldWriteBegin("Values");
        // From here to the end of the field one occurrence holds values of differing types side by
        // side, so a walk that reads a value as another type, as fuzz/FieldFile.cpp does for every
        // fifth one, meets many pairings.
        f.FieldWriteChar('a');
        f.FieldWriteInt(-m);
        // Minus five thousand million lies outside the 32-bit range, so a read that narrows it
        // gives a different number from one that keeps 64 bits.
        f.FieldWriteInt64(INT64_C(-5000000000));
        f.FieldWriteFloat(1.25f);
        f.FieldWriteTime(YTime(46186158000LL * m));
        f.FieldWriteTimeSpan(YTimeSpan(YTime(0), YTime(1539538600)));
        // Quotes, braces, a comma, a colon and an at sign stand inside the text, where a text
        // encoding has to keep them apart from its own delimiters. The last two bytes are one
        // accented letter in UTF-8.
        f.FieldWriteString("text \"{}\" , : @ \xC3\xA9");
        f.FieldWriteEnd();
        f.FieldWriteBegin("Content");
        // The length is given because the third byte is zero: measured as a C string the data
        // would end after two bytes instead of five.
        f.FieldWriteRaw("ab\0cd", 5);
        f.FieldWriteEnd();
        f.FieldWriteBegin("Properties");
        f.FieldWriteBlockBegin();
        f.FieldWriteBegin("Property");
        f.FieldWriteString("Lcl Translation");
        f.FieldWriteString("Vector");
        f.FieldWriteDouble(1);
        f.FieldWriteDouble(2);
        f.FieldWriteDouble(3);
        // The "Property" field carries five values and then a block of its own, so one field has
        // both. "Deep" sits inside that block, which is itself inside the block of "Properties",
        // and gives the walk several levels to enter.
        f.FieldWriteBlockBegin();
        f.FieldWriteBegin("Deep");
        f.FieldWriteInt(m);
        f.FieldWriteEnd();
        f.FieldWriteBlockEnd();
        f.FieldWriteEnd();
        f.FieldWriteBlockEnd();
        f.FieldWriteEnd();
        f.FieldWriteObjectEnd();
    }
}

// Writes one scene file of the given kind and returns its bytes. A create or close that fails ends
// the program, so a truncated file does not become a seed.
std::string MakeScene(const moxtest::TempDir& dir, const SceneKind& k, int models)
{
    // The name is the same for each scene of a folder. That works because the bytes are read back
    // before the next call writes over the file.
    const std::string path = dir.File("seed.mox");
    YMoxFileHeaderInfo info;
    info.mFileVersion = k.version;
    if (k.headerInfo) {
        info.mCreator = "seed generator";
        info.mCameraResolutionPresent = true;
        info.mCameraName = "Producer Perspective";
        info.mCameraResolutionMode = "Fixed Ratio";
        info.mCameraResolutionW = 640;
        info.mCameraResolutionH = 480;
    }
    YMoxFieldFile f;
    if (!f.ProjectCreate(path.c_str(), k.binary, k.encrypted, &info)) {
        std::fprintf(stderr, "could not create a seed scene: %s\n", f.GetLastErrorString());
        std::exit(1);
    }
    // Written straight after the file is created and before the first field. The text matches the
    // right password that fuzz/FieldFile.cpp passes to CheckPassword, so changing one side alone
    // would leave that check with two wrong passwords.
    if (k.password)
        static_cast<void>(f.WritePassword("pw"));
    WriteContent(f, models);
    // The open section is finished before another one is appended. The new section then holds one
    // field with a value and a block whose "Count" repeats the number of models.
    if (k.appended) {
        static_cast<void>(f.FinishSection());
        static_cast<void>(f.AppendSection(false));
        f.FieldWriteBegin("Summary");
        f.FieldWriteInt(1);
        f.FieldWriteBlockBegin();
        f.FieldWriteBegin("Count");
        f.FieldWriteInt(models);
        f.FieldWriteEnd();
        f.FieldWriteBlockEnd();
        f.FieldWriteEnd();
    }
    // Closing comes before reading back, since the file on disk need not be complete while it is
    // open. Its result is also where a failed write shows up.
    if (!f.ProjectClose()) {
        std::fprintf(stderr, "could not write a seed scene: %s\n", f.GetLastErrorString());
        std::exit(1);
    }
    return ReadBytes(path);
}

// Offers eighteen seeds: six kinds of file, each with no, one and two models. Two models matter
// because they repeat the "Model" field, so that an instance with index 1 exists and is opened by
// name rather than by index in the target's walk.
void FieldFileSeeds(SeedFolder& out)
{
    moxtest::TempDir dir;
    const SceneKind kinds[] = {
        {true, false, 6000, true, true, true},    // binary, password, appended section
        {true, false, 5800, false, false, false}, // older binary
        {true, true, 6000, true, false, false},   // encrypted
        {true, true, 6000, false, true, false},   // encrypted with password
        {false, false, 6000, true, false, false}, // ASCII
        {false, false, 5800, false, true, false}, // older ASCII with password
    };
    for (const SceneKind& k : kinds)
        for (int models : {0, 1, 2})
            out.Add(MakeScene(dir, k, models));
}

// The fixtures of a test folder whose names end in the extension.
void AddFixtures(SeedFolder& out, const char* folder, const char* extension)
{
    // As the error code is passed, a fixture folder that does not exist simply gives no files. The
    // other seeds of the target are still written.
    std::error_code ec;
    const fs::path root = fs::path(MOX_SOURCE_DIR) / "tests" / "data" / folder;
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(root, ec))
        if (entry.is_regular_file() && entry.path().extension() == extension)
            files.push_back(entry.path());
    // A folder lists its entries in no fixed order. Sorting the paths first gives each fixture the
    // same seed number on every run and machine with the same files.
    std::sort(files.begin(), files.end());
    for (const fs::path& f : files)
        out.Add(ReadBytes(f.string()));
}

// A field file of either encoding filled by the caller, with the header's
// version when one is given.
std::string WriteFieldFile(const moxtest::TempDir& dir, bool binary, const std::function<void(YMoxFieldFile&)>& fill,
                           const YMoxFileHeaderInfo* header = nullptr)
{
    // Shared by the makers that write fields by hand. The header pointer may be null and is handed
    // on as it is; the encrypted flag is fixed to false, so the encoding is binary or ASCII.
    const std::string path = dir.File("seed.mox");
    YMoxFieldFile f;
    if (!f.ProjectCreate(path.c_str(), binary, false, header)) {
        std::fprintf(stderr, "could not create a seed file: %s\n", f.GetLastErrorString());
        std::exit(1);
    }
    // The caller's function runs while the file is open and before it is closed. It has to end
    // each field and block it begins, because nothing here does that for it.
    fill(f);
    // A close that fails ends the program before the file is read, for the same reason as in
    // MakeScene.
    if (!f.ProjectClose()) {
        std::fprintf(stderr, "could not write a seed file: %s\n", f.GetLastErrorString());
        std::exit(1);
    }
    return ReadBytes(path);
}

// --- native files with characters --------------------------------------------------

// Writes a field with a block (and a first string when given); EndBlock
// closes it.
void BeginBlock(YMoxFieldFile& f, const char* name, const char* value = nullptr)
{
    f.FieldWriteBegin(name);
    // With a null value the field has no value in front of its block. Links use this difference: a
    // link written with a row name carries it here, and one written without has to be placed in
    // another way.
    if (value)
        f.FieldWriteString(value);
    f.FieldWriteBlockBegin();
}

// Closes the block first and then the field, the reverse of how BeginBlock opened them. Each
// BeginBlock needs exactly one EndBlock, and inner ones come before outer ones.
void EndBlock(YMoxFieldFile& f)
{
    f.FieldWriteBlockEnd();
    f.FieldWriteEnd();
}

// A link group of one link: by row name with a model, or by position with
// a name only.
void WriteSeedLinkGroup(YMoxFieldFile& f, const char* group, const char* row, const char* model, const char* name)
{
    // The null arguments pick the form. "BASE" is called with a row and a model, "EFFECTOR_AUX1"
    // with a model and a name but no row, and "SPINE" with a name alone, so three shapes of link
    // come out of one function.
    BeginBlock(f, group);
    BeginBlock(f, "LINK", row);
    if (model)
        f.WriteField("MODEL", model);
    if (name)
        f.WriteField("NAME", name);
    EndBlock(f);
    EndBlock(f);
}

// One parameter inside a filter set. The mode is passed as an integer and the two values as
// doubles, and the type of the argument decides what kind of value WriteField stores, so the
// decimal points matter.
void WriteSeedParameters(YMoxFieldFile& f)
{
    BeginBlock(f, "FILTERSET");
    BeginBlock(f, "PARAM");
    f.WriteField("NAME", "HipsTOffset");
    f.WriteField("MODE", 1);
    f.WriteField("VALUE0", 1.0);
    f.WriteField("VALUE1", 2.0);
    EndBlock(f);
    EndBlock(f);
}

// A control set with three groups of links, all naming the same model where they name one. It is
// written inside a character's block, so it must be called between that block's begin and end.
void WriteSeedControlSet(YMoxFieldFile& f)
{
    BeginBlock(f, "GV_CONTROLSET");
    f.WriteField("TYPE", 1);
    WriteSeedLinkGroup(f, "BASE", "Hips", "Model::Hips", nullptr);
    // Spelled out instead of using WriteSeedLinkGroup because this link also carries "TACTIVE",
    // which the helper has no argument for.
    BeginBlock(f, "EFFECTOR");
    BeginBlock(f, "LINK");
    f.WriteField("NAME", "HipsEffector");
    f.WriteField("MODEL", "Model::Hips");
    f.WriteField("TACTIVE", 1);
    EndBlock(f);
    EndBlock(f);
    WriteSeedLinkGroup(f, "EFFECTOR_AUX1", nullptr, "Model::Hips", "HipsEffector");
    EndBlock(f);
}

// One version-5 character whose input is the character at inputIndex.
void WriteSeedCharacter(YMoxFieldFile& f, const char* name, int inputIndex)
{
    // The character block stays open until the last line of the function; the links, parameters
    // and control set written by the helpers all land inside it.
    BeginBlock(f, "CHARACTER");
    f.WriteField("CHARACTERIZE", 1);
    f.WriteField("CONSTRAINT", name);
    f.WriteField("INPUTOUTPUTTYPE", 1);
    f.WriteField("ACTORINDEX", -1);
    // The index counts the characters of the file from zero. The caller passes 1 for the first and
    // 0 for the second.
    f.WriteField("CHARACTERINDEX", inputIndex);
    BeginBlock(f, "REFERENCE");
    f.WriteField("TOFFSETX", 1.0);
    EndBlock(f);
    // This group is written by hand because its link holds a row name, a model, a name and an
    // offset at once, a mix that WriteSeedLinkGroup does not cover when it has no offset to write.
    BeginBlock(f, "BASE");
    BeginBlock(f, "LINK", "Hips");
    f.WriteField("MODEL", "Model::Hips");
    f.WriteField("NAME", "Hips");
    f.WriteField("SOFFSETY", 2.0);
    EndBlock(f);
    EndBlock(f);
    WriteSeedLinkGroup(f, "SPINE", nullptr, nullptr, "Spine");
    WriteSeedParameters(f);
    WriteSeedControlSet(f);
    EndBlock(f);
}

// A version-5 file of characters: links by name and by position, an input,
// parameters, a control set and their constraints' flags, in either
// encoding.
std::string WriteVersion5Characters(const moxtest::TempDir& dir, bool binary)
{
    // The header lives in this function and is passed by address, which is enough because
    // WriteFieldFile has finished with the file before it returns.
    YMoxFileHeaderInfo header;
    header.mFileVersion = 5800;
    return WriteFieldFile(
        dir, binary,
        [](YMoxFieldFile& f) {
            // The model's name is the one the characters' links give in "MODEL", so those links
            // have something to resolve to.
            BeginBlock(f, "Model", "Model::Hips");
            EndBlock(f);
            // Each character names the other as its input, so the references form a ring. A reader
            // that followed inputs without a stop would go round it for ever.
            WriteSeedCharacter(f, "Constraint::One", 1);
            WriteSeedCharacter(f, "Constraint::Two", 0);
            // Their constraints, one switched off.
            BeginBlock(f, "Constraints");
            f.WriteField("Version", 4.0);
            BeginBlock(f, "Group", "Constraint Group");
            // The names repeat the "CONSTRAINT" text of the two characters, which is what ties a
            // constraint to its character. A changed name on one side would break the pairing and
            // leave the flags without effect on the character.
            const std::pair<const char*, const char*> constraints[] = {{"Constraint::One", ""},
                                                                       {"Constraint::Two", "Active"}};
            for (const auto& [name, flags] : constraints) {
                BeginBlock(f, "Constraint", name);
                f.WriteField("Type", "Character");
                f.WriteField("Flags", flags);
                EndBlock(f);
            }
            EndBlock(f);
            EndBlock(f);
        },
        &header);
}

// A version-6000 file of the writer holding two characters, one the
// other's input, with links to a node.
std::string WriteVersion6Characters(const moxtest::TempDir& dir, int format)
{
    // Builds the scene through the library and lets the version-6000 writer store it, unlike the
    // version-5 seeds, which are written field by field.
    YMoxObjectManager manager;
    YMoxScene* scene = manager.CreateScene();
    YMoxNode* hips = manager.CreateNode("Hips");
    if (!scene || !hips || !scene->GetRootNode()->AddChild(hips)) {
        std::fprintf(stderr, "could not build a seed scene\n");
        std::exit(1);
    }
    // CreateCharacter gives an index that GetCharacter turns into a pointer. Both pointers are
    // tested together below, before either is used.
    YMoxCharacter* one = scene->GetCharacter(scene->CreateCharacter("One"));
    YMoxCharacter* two = scene->GetCharacter(scene->CreateCharacter("Two"));
    YMoxCharacterLink link;
    link.node = hips;
    link.name = "Hips";
    link.translationOffset.x = 1.0;
    int id = 0;
    // The conditions run from left to right: the pointers are known to be set before one is used,
    // and the name lookup has filled the id before SetCharacterLink receives it.
    if (!one || !two || !GetCharacterLinkIdByName("Hips", id) || !one->SetCharacterLink(id, link, true)) {
        std::fprintf(stderr, "could not build a seed character\n");
        std::exit(1);
    }
    // The link goes one way here, from the second character to the first, so this file has no ring
    // of inputs, unlike the version-5 file.
    two->SetInputObject(YMoxCharacter::eInputCharacter, one);
    const std::string path = dir.File("characters6.mox");
    YMoxWriterMox6 writer(&manager, nullptr);
    writer.SetFileFormat(format);
    auto options = YStreamOptionsMox::Create();
    // Open, write and close are chained so that a failed step skips the later ones and falls into
    // the error branch, where the writer is still alive to give its message.
    if (!writer.Open(path.c_str()) || !writer.Write(scene, options.get()) || !writer.Close()) {
        std::fprintf(stderr, "could not write a seed scene: %s\n", writer.GetLastErrorString());
        std::exit(1);
    }
    return ReadBytes(path);
}

// Offers four files: the hand-written version-5 characters in both encodings, then the writer's
// version-6000 characters in both.
void MoxCharactersSeeds(SeedFolder& out)
{
    moxtest::TempDir dir;
    for (bool binary : {true, false})
        out.Add(WriteVersion5Characters(dir, binary));
    for (int format : {YMoxWriterMox6::eFormatBinary, YMoxWriterMox6::eFormatAscii})
        out.Add(WriteVersion6Characters(dir, format));
}

// --- native scenes read through the importer ---------------------------------------

// Stops seed making when building the scene fails: its seed would be wrong.
void Must(bool done, const char* what)
{
    // An ordinary function and not an assertion, so its argument is evaluated in each build.
    // Callers rely on that by passing calls that do the building work, such as AddChild or
    // InitControlPoints.
    if (!done) {
        std::fprintf(stderr, "could not build a seed scene: %s\n", what);
        std::exit(1);
    }
}

// Builds scenes for the reader's seeds: each step adds one kind of content.
class SeedScene {
public:
    // Must stay in front of the scene pointer. Members are initialised in the order they are
    // declared, and the scene's initialiser calls the manager.
    YMoxObjectManager manager;
    YMoxScene* scene = manager.CreateScene();

    // Makes a node and hangs it below the given parent, or below the root when the parent is null.
    // The returned pointer is never null, because a failed creation or a refused child ends the
    // program.
    YMoxNode* Node(const char* name, YMoxNode* parent = nullptr)
    {
        YMoxNode* node = manager.CreateNode(name);
        // The node is tested before it is passed on, so a failed creation does not reach AddChild.
        Must(node && (parent ? parent : scene->GetRootNode())->AddChild(node), name);
        return node;
    }

    // A node of each attribute kind, one aiming at another.
    void AddAttributes()
    {
        Node("Empty")->SetNodeAttribute(manager.CreateNull());
        Node("Marker")->SetNodeAttribute(manager.CreateMarker());
        Node("Lamp")->SetNodeAttribute(manager.CreateLight());
        // The camera is kept in a variable because its target does not exist yet. The look-at and
        // up-vector links are set at the end, when the bone has been made.
        YMoxNode* camera = Node("Eye");
        camera->SetNodeAttribute(manager.CreateCamera());
        YMoxNode* bone = Node("Bone");
        bone->SetNodeAttribute(manager.CreateSkeleton());
        // Hung below the bone instead of the root, which gives the scene a skeleton of two joints.
        Node("Tip", bone)->SetNodeAttribute(manager.CreateSkeleton());
        Node("Optic")->SetNodeAttribute(manager.CreateOptical());
        Must(camera->SetLookAtNode(bone), "look-at");
        Must(camera->SetUpVectorNode(bone), "up vector");
    }

    // A mesh with a layer of every element kind, a shape and a cluster, its
    // material and its texture with a clip.
    YMoxMesh* AddMesh(YMoxNode* link)
    {
        // The caller passes the node that is to drive the cluster. The function makes its own node
        // "Body" for the mesh, so the two are different nodes.
        auto* mesh = static_cast<YMoxMesh*>(manager.CreateMesh());
        Node("Body")->SetNodeAttribute(mesh);
        Must(mesh->InitControlPoints(4), "points");
        // Point i is (i, 2i, 0), so the four points are (0,0,0), (1,2,0), (2,4,0) and (3,6,0). All
        // lie on one line, and the two triangles have no area.
        for (int i = 0; i < 4; ++i)
            mesh->GetControlPoints()[i] = YVector4(i, i * 2, 0, 1);
        // The loop value is the first vertex of a triangle: 0 gives the vertices 0, 1, 2 and 1
        // gives 1, 2, 3. The counts of normals and UV indices in AddLayer depend on there being
        // two triangles.
        for (int first : {0, 1}) {
            mesh->BeginPolygon();
            for (int k = 0; k < 3; ++k)
                mesh->AddPolygon(first + k);
            mesh->EndPolygon();
        }
        YMoxMaterial* material = manager.CreateMaterial("Red");
        YMoxTexture* texture = manager.CreateTexture("Wood");
        YMoxVideo* video = manager.CreateVideo("Grain");
        Must(video->SetFileName("grain.png"), "clip");
        // The clip is joined to the texture by a connection between their properties, not by a
        // setter, so the seed holds a connection record of that sort for the reader to follow.
        Must(texture->GetProperties()->ConnectSrc(video->GetProperties()), "clip connection");
        // The material and texture are added to the scene's registry before the layer refers to
        // them.
        Must(scene->GetSceneRegistry()->AddMaterial(material), "material");
        Must(scene->GetSceneRegistry()->AddTexture(texture), "texture");
        AddLayer(*mesh, material, texture);
        YMoxShape* shape = manager.CreateShape();
        // The shape gets four points like the mesh it is added to. Just point 2 is moved
        // afterwards, so the others keep what InitControlPoints gave them.
        Must(shape->InitControlPoints(4), "shape points");
        shape->GetControlPoints()[2] = YVector4(5, 5, 5, 1);
        Must(mesh->AddShape(shape, "Smile") >= 0, "shape");
        YMoxCluster* cluster = manager.CreateCluster();
        cluster->SetLink(link);
        // Points 1 and 2 get the weights 0.5 and 1.0, while 0 and 3 stay outside the cluster. A
        // reader thus meets partly and wholly bound points as well as free ones.
        cluster->AddControlPointIndex(1, 0.5);
        cluster->AddControlPointIndex(2, 1.0);
        // The two matrices differ on purpose in kind: this one moves and turns by 90 degrees, and
        // the link's matrix below only moves, so swapping them in a reader would show.
        cluster->SetTransformMatrix(YMoxXMatrix(YVector4(1, 0, 0), YVector4(0, 0, 90), YVector4(1, 1, 1)));
        cluster->SetTransformLinkMatrix(YMoxXMatrix(YVector4(10, 0, 0), YVector4(), YVector4(1, 1, 1)));
        Must(mesh->AddCluster(cluster) >= 0, "cluster");
        return mesh;
    }

    // Fills one layer with normals, UVs, a material, a texture and a colour, each under the
    // mapping its count fits. The mesh's polygons have to exist in the number assumed here, which
    // AddMesh sees to by calling this after its polygon loop.
    void AddLayer(YMoxMesh& mesh, YMoxMaterial* material, YMoxTexture* texture)
    {
        YMoxLayer* layer = mesh.GetLayer(mesh.CreateLayer());
        // The setter takes the element over from the unique pointer and returns a plain pointer to
        // it, which is used just to fill it. The same pattern repeats for the other elements.
        auto* normals = layer->SetNormals(std::make_unique<YMoxLayerElementNormal>());
        normals->SetMappingMode(YMoxLayerElement::eByPolygon);
        // One normal for each of the two triangles, as mapping by polygon needs.
        normals->AddDirect(YVector4(0, 0, 1));
        normals->AddDirect(YVector4(0, 1, 0));
        auto* uvs = layer->SetUVs(std::make_unique<YMoxLayerElementUV>());
        uvs->SetMappingMode(YMoxLayerElement::eByPolygonVertex);
        uvs->SetReferenceMode(YMoxLayerElement::eIndexToDirect);
        uvs->AddDirect(YVector2(0, 0));
        uvs->AddDirect(YVector2(1, 0.5));
        // Six indices, one for each corner of the two triangles. They point into the two UVs
        // above, so index 0 means (0, 0) and index 1 means (1, 0.5).
        for (int i : {0, 1, 1, 0, 1, 1})
            uvs->AddIndex(i);
        auto* materials = layer->SetMaterials(std::make_unique<YMoxLayerElementMaterial>());
        materials->SetMappingMode(YMoxLayerElement::eAllSame);
        materials->AddDirect(material);
        auto* textures = layer->SetTextures(std::make_unique<YMoxLayerElementTexture>());
        textures->SetMappingMode(YMoxLayerElement::eAllSame);
        textures->AddDirect(texture);
        auto* colors = layer->SetVertexColors(std::make_unique<YMoxLayerElementVertexColor>());
        colors->SetMappingMode(YMoxLayerElement::eAllSame);
        colors->AddDirect(YMoxColor(0.25, 0.5, 0.75, 1.0));
    }

    void AddSurfaces()
    {
        auto* nurb = static_cast<YMoxNurb*>(manager.CreateNurb());
        Node("Sheet")->SetNodeAttribute(nurb);
        // Control points have to be allocated before the loop below writes to them. That loop asks
        // the nurb for its number of points, so it stays right if the sizes here change.
        Must(nurb->InitControlPoints(2, YMoxNurb::eOpen, 3, YMoxNurb::eOpen), "nurb");
        // The fourth component is 0.5 for the first point and grows by one for each next one, so
        // no weight is zero and no two are equal.
        for (int i = 0; i < nurb->GetControlPointsCount(); ++i)
            nurb->GetControlPoints()[i] = YVector4(i, 0, i, 0.5 + i);
        auto* patch = static_cast<YMoxPatch*>(manager.CreatePatch());
        Node("Cap")->SetNodeAttribute(patch);
        // The points of the patch are not filled in, so it is stored with the values
        // InitControlPoints leaves.
        Must(patch->InitControlPoints(1, 0, 1, 0), "patch");
    }

    // Keys in two takes, one with a span and a comment.
    void AddTakes(YMoxNode* node)
    {
        // Each take is created in the scene and then made current on the node, because the curve
        // fetched afterwards is the one of the node's current take. Without the switch both rounds
        // could write to the same curve.
        constexpr int64_t second = YTime::kTicksPerSecond;
        for (const char* take : {"Walk", "Run"}) {
            Must(scene->CreateTake(take), take);
            Must(node->SetCurrentTakeNodeByName(take), take);
            YFCurveNode* x = node->GetCurrentTakeNode()->GetCurveNode()->Find("T/X");
            // The lookup may find no channel, and the channel may have no curve. Both end in a
            // null pointer that the next line turns into a stop, before the key loop uses it.
            YFCurve* curve = x ? x->GetFCurve() : nullptr;
            Must(curve != nullptr, "curve");
            // Five keys half a second apart, at 0, 0.5, 1, 1.5 and 2 seconds, with the values 0,
            // 1, 2, 0, 1. The fall from 2 to 0 keeps the curve from being a straight line.
            for (int k = 0; k < 5; ++k)
                curve->KeySetValue(curve->KeyInsert(YTime(k * second / 2)), static_cast<float>(k % 3));
        }
        YTakeInfo info;
        info.mName = "Walk";
        info.mComments = "slow";
        // Both spans end at two seconds, the time of the last key. The start times are left at
        // their defaults, and the take "Run" gets no information at all, so both cases occur in
        // one file.
        info.mLocalTimeStop = YTime(2 * second);
        info.mReferenceTimeStop = YTime(2 * second);
        Must(scene->SetTakeInfo(info), "take information");
    }

    void AddPoseCharacterAndInformation(YMoxNode* hips)
    {
        YMoxPose* pose = manager.CreatePose("Bind", YMoxPose::eBindPose);
        // The pose entry names its node by text, so the name is taken from the node instead of
        // being written a second time.
        pose->Add(hips->GetName().Buffer(), YXMatrix(YVector4(1, 2, 3), YVector4(), YVector4(1, 1, 1)), false);
        Must(scene->AddPose(pose), "pose");
        YMoxCharacter* character = scene->GetCharacter(scene->CreateCharacter("Body"));
        YMoxCharacterLink link;
        link.node = hips;
        link.translationOffset = YVector4(0, 1, 0, 1);
        // Here the link id is the fixed number 1, while WriteVersion6Characters looks its id up by
        // name. The pointer is tested first, so a character that was not made ends in the message
        // and not in a bad call.
        Must(character && character->SetCharacterLink(1, link, false), "character");
        YMoxSceneInfo* info = manager.CreateSceneInfo();
        info->mTitle = "Walker";
        info->mAuthor = "Seeds";
        YMoxThumbnail* thumbnail = manager.CreateThumbnail();
        // The format and the size are set before the byte count is asked for, because the buffer
        // below is sized by that answer.
        thumbnail->SetDataFormat(0);
        thumbnail->SetSize(64);
        // The buffer has exactly the length the thumbnail reports, filled with one repeated byte.
        // The image call takes no length, so a shorter buffer would be read past its end.
        std::vector<uint8_t> pixels(static_cast<size_t>(thumbnail->GetSizeInBytes()), 7);
        Must(thumbnail->SetThumbnailImage(pixels.data()), "thumbnail");
        info->SetSceneThumbnail(thumbnail);
        scene->SetSceneInfo(info);
    }

    // Written by the version-6000 writer in the format, locked or not.
    std::string Write(const moxtest::TempDir& dir, int format, bool locked)
    {
        // Each call writes over the same file and reads it back before returning. The scene itself
        // is not rebuilt between calls, so the seeds differ by format and lock and not by content.
        const std::string path = dir.File("reader.mox");
        auto options = YStreamOptionsMox::Create();
        // Switching protection on and giving the password are separate options, and a locked seed
        // sets both. The shared constant is what lets the reader's target open the file.
        if (locked) {
            options->SetPasswordProtection(true);
            options->SetPassword(moxfuzz::kSeedPassword);
        }
        YMoxWriterMox6 writer(&manager, nullptr);
        writer.SetFileFormat(format);
        if (!writer.Open(path.c_str()) || !writer.Write(scene, options.get()) || !writer.Close()) {
            std::fprintf(stderr, "could not write a seed scene: %s\n", writer.GetLastErrorString());
            std::exit(1);
        }
        return ReadBytes(path);
    }

    // Written by the version-5800 writer through the exporter, in the
    // format (eWriterMox5Binary or eWriterMox5Ascii).
    std::string Export(const moxtest::TempDir& dir, int format)
    {
        // A second way out of the same scene, through the exporter front end, for the older
        // version. The file name differs from the one in Write, so the two do not touch each
        // other's files.
        const std::string path = dir.File("reader5.mox");
        YMoxExporter* exporter = manager.CreateExporter();
        Must(exporter != nullptr, "exporter");
        exporter->SetFileFormat(format);
        const bool written = exporter->Initialize(path.c_str()) && exporter->Export(scene);
        // The message is printed while the exporter is still alive, since the text comes from it
        // and DestroyExporter runs on the next line.
        if (!written)
            std::fprintf(stderr, "could not export a seed scene: %s\n", exporter->GetLastErrorString());
        // The destroy call stands first in the condition, so the exporter is given back even when
        // the export failed; the program stops after that.
        Must(manager.DestroyExporter(exporter) && written, "version-5800 export");
        return ReadBytes(path);
    }
};

// The count written comes from the list itself, so values can be added or removed at a call
// without a second number to keep in step.
void WriteInts(YMoxFieldFile& f, const char* name, std::initializer_list<int32_t> values)
{
    const std::vector<int32_t> list(values);
    f.WriteFieldArray(name, list.data(), static_cast<int>(list.size()));
}

// Whole numbers in a call's list turn into doubles here, so {1, 0, 0} for a colour is stored as
// three doubles. Passing the same list to WriteInts would store integers.
void WriteDoubles(YMoxFieldFile& f, const char* name, std::initializer_list<double> values)
{
    const std::vector<double> list(values);
    f.WriteFieldArray(name, list.data(), static_cast<int>(list.size()));
}

void WriteInlineTexture(YMoxFieldFile& f, const char* name)
{
    // The name includes its prefix, as in "Texture::Wood". The block is written inside a model, so
    // it must be called while that model's block is open.
    BeginBlock(f, "Texture", name);
    f.WriteField("Type", "TextureVideoClip");
    f.WriteField("Version", int32_t{202});
    f.WriteField("Media", "grain.png");
    WriteDoubles(f, "Translation", {0.5, 0.25});
    f.WriteField("Texture_Mapping_Type", "UV");
    EndBlock(f);
}

// A "GeometryLayer" numbered layerIndex whose texture information names
// the model's texture textureId, with UVs by polygon vertex (uvMode 8) or
// by point (4).
void WriteGeometryLayer(YMoxFieldFile& f, int32_t layerIndex, int32_t textureMode, int32_t uvMode)
{
    BeginBlock(f, "GeometryLayer");
    f.WriteField("LayerIndex", layerIndex);
    BeginBlock(f, "LayerTextureInfo");
    f.WriteField("TextureBlendMode", int32_t{1});
    f.WriteField("TextureMode", textureMode);
    // With mode 6 the layer lists two texture ids, and otherwise one. The written count has to
    // match the length of the list beside it, so both are set in the same branch.
    if (textureMode == 6) {
        f.WriteField("TextureIdCount", int32_t{2});
        WriteInts(f, "TextureId", {1, 0});
    } else {
        f.WriteField("TextureIdCount", int32_t{1});
        WriteInts(f, "TextureId", {1});
    }
    f.WriteField("UVMode", uvMode);
    // Counts pairs and not numbers: the four doubles below are the two UVs (0, 0) and (1, 1). The
    // id count of 4 further down is the plain length of its list, whose entries 0 and 1 pick
    // between these two UVs.
    f.WriteField("UVCount", int32_t{2});
    WriteDoubles(f, "UV", {0, 0, 1, 1});
    f.WriteField("UVIdCount", int32_t{4});
    WriteInts(f, "UVId", {0, 1, 1, 0});
    EndBlock(f);
    EndBlock(f);
}

// The mesh with every older key: an inline material and two textures, a
// second texture layer, normals, groups, colours, UVs and the patch grid.
void WriteVersion5Quad(YMoxFieldFile& f)
{
    // Two triangles over a unit square, described with the older keys. Most lists below depend on
    // its sizes: four points, two polygons and six polygon corners.
    BeginBlock(f, "Model", "Model::Quad");
    BeginBlock(f, "Material", "Material::Red");
    f.WriteField("ShadingModel", "phong");
    WriteDoubles(f, "Diffuse", {1, 0, 0});
    f.WriteField("Shininess", 25.0);
    EndBlock(f);
    WriteInlineTexture(f, "Texture::Wood");
    WriteInlineTexture(f, "Texture::Stone");
    WriteGeometryLayer(f, 0, 6, 8);
    f.WriteField("GeometryVersion", int32_t{100});
    // Three numbers a point: the corners (0,0,0), (1,0,0), (1,1,0) and (0,1,0).
    WriteDoubles(f, "Vertices", {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0});
    // Twelve numbers are four normals, one for each point, all along the third axis.
    WriteDoubles(f, "Normals", {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1});
    f.WriteField("MaterialAssignation", "ByPolygon");
    // One entry for each polygon. Both are 0, since the model has a single inline material, while
    // the texture ids below use 0 and 1 for its two inline textures.
    WriteInts(f, "Materials", {0, 0});
    f.WriteField("TextureMode", "ByPolygon");
    WriteInts(f, "TextureId", {0, 1});
    // The last corner of a polygon is stored as its bitwise complement, which marks the end
    // without a separate count. ~2 is -3 and closes 0, 1, 2; ~3 is -4 and closes 0, 2, 3.
    WriteInts(f, "PolygonVertexIndex", {0, 1, ~2, 0, 2, ~3});
    WriteInts(f, "PolygonGroup", {0, 1});
    BeginBlock(f, "GeometryUVInfo");
    f.WriteField("Version", int32_t{240});
    f.WriteField("MappingInformationType", "ByPolygon");
    // Four UV pairs, the corners of the unit square. The six indices after them follow the order
    // of the polygon corners, with plain numbers and no complement at a polygon's end.
    WriteDoubles(f, "TextureUV", {0, 0, 1, 0, 1, 1, 0, 1});
    WriteInts(f, "TextureUVVerticeIndex", {0, 1, 2, 0, 2, 3});
    EndBlock(f);
    BeginBlock(f, "VertexColorInfo");
    f.WriteField("Version", int32_t{100});
    f.WriteField("MappingInformationType", "ByPolygonVertex");
    // Two colours of four components, red and green, both opaque. Six indices select one of them
    // for each polygon corner.
    WriteDoubles(f, "Colors", {1, 0, 0, 1, 0, 1, 0, 1});
    WriteInts(f, "ColorIndex", {0, 1, 1, 0, 1, 1});
    EndBlock(f);
    // All ten grid fields get the value 1, since what counts is that each key is present and read;
    // the values describe no particular grid.
    for (const char* grid : {"UExtendedCount", "UClosed", "UTopCap", "UStep", "UCount", "VExtendedCount",
                             "VClosed", "VTopCap", "VStep", "VCount"})
        f.WriteField(grid, int32_t{1});
    EndBlock(f);
}

// A mesh with one texture by model and no UVs.
void WriteVersion5Plain(YMoxFieldFile& f)
{
    // One triangle, with the version field at 123 instead of the 100 used for the quad. Its
    // texture mode names the whole model and no "TextureId" list follows, so a reader has to do
    // without one.
    BeginBlock(f, "Model", "Model::Plain");
    WriteInlineTexture(f, "Texture::Wood");
    f.WriteField("GeometryVersion", int32_t{123});
    WriteDoubles(f, "Vertices", {0, 0, 0, 1, 0, 0, 1, 1, 0});
    WriteInts(f, "PolygonVertexIndex", {0, 1, ~2});
    f.WriteField("MaterialAssignation", "AllSame");
    WriteInts(f, "Materials", {0});
    f.WriteField("TextureMode", "ByModel");
    // The UV block is there but holds no UVs and no indices, just the statement that there is no
    // mapping.
    BeginBlock(f, "GeometryUVInfo");
    f.WriteField("MappingInformationType", "NoMappingInformation");
    EndBlock(f);
    EndBlock(f);
}

// A nurb with two texture layers.
void WriteVersion5Sheet(YMoxFieldFile& f)
{
    BeginBlock(f, "Model", "Model::Sheet");
    f.WriteField("Type", "Nurb");
    WriteInlineTexture(f, "Texture::Wood");
    WriteInlineTexture(f, "Texture::Stone");
    // The arguments select a single texture id and UVs by point. The surface has four points,
    // which agrees with the four UV ids that WriteGeometryLayer writes.
    WriteGeometryLayer(f, 0, 2, 4);
    f.WriteField("NurbVersion", int32_t{100});
    WriteInts(f, "NurbOrder", {2, 2});
    WriteInts(f, "Dimensions", {2, 2});
    // Two strings belong to this one field, one for each direction. WriteField stores a single
    // value, so the field is begun and ended by hand.
    f.FieldWriteBegin("Form");
    f.FieldWriteString("Open");
    f.FieldWriteString("Open");
    f.FieldWriteEnd();
    // Four points of four components, the last being the weight 1. The number follows from
    // "Dimensions": 2 by 2 points.
    WriteDoubles(f, "Points", {0, 0, 0, 1, 1, 0, 0, 1, 0, 1, 0, 1, 1, 1, 0, 1});
    // Each direction has 2 points and order 2, and a knot vector needs their sum, so 4 knots.
    // Doubled end knots make the surface reach its outer points, which fits the open form.
    WriteDoubles(f, "KnotVectorU", {0, 0, 1, 1});
    WriteDoubles(f, "KnotVectorV", {0, 0, 1, 1});
    EndBlock(f);
}

// A patch with a texture layer.
void WriteVersion5Cap(YMoxFieldFile& f)
{
    BeginBlock(f, "Model", "Model::Cap");
    f.WriteField("Type", "Patch");
    WriteInlineTexture(f, "Texture::Stone");
    WriteGeometryLayer(f, 0, 2, 8);
    f.FieldWriteBegin("PatchType");
    f.FieldWriteString("Bezier");
    f.FieldWriteString("Linear");
    f.FieldWriteEnd();
    WriteInts(f, "Dimensions", {2, 2});
    // Four points again, but with three components each, as twelve numbers show: a patch carries
    // no weights here, unlike the nurb above.
    WriteDoubles(f, "Points", {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0});
    EndBlock(f);
}

// A version-5 file of geometry records written field by field: a mesh
// with every older key (inline material and textures, a second texture
// layer, normals, groups, colours, UVs, the patch grid) and old texture
// layers, a nurb and a patch with a texture layer, in either encoding.
std::string WriteVersion5Geometry(const moxtest::TempDir& dir, bool binary)
{
    // The version in the header tells a reader which set of keys to expect. The models below use
    // keys of the older form, so raising the number would have them read in the wrong way.
    YMoxFileHeaderInfo header;
    header.mFileVersion = 5800;
    return WriteFieldFile(
        dir, binary,
        [](YMoxFieldFile& f) {
            WriteVersion5Quad(f);
            WriteVersion5Plain(f);
            WriteVersion5Sheet(f);
            WriteVersion5Cap(f);
        },
        &header);
}

// A version-5 file of models: a hierarchy through "Children", a camera
// aiming at a node, and a take's keys, in either encoding.
std::string WriteVersion5Models(const moxtest::TempDir& dir, bool binary)
{
    YMoxFileHeaderInfo header;
    header.mFileVersion = 5800;
    return WriteFieldFile(
        dir, binary,
        [](YMoxFieldFile& f) {
            // This record names "Knee" as a child before the record of that node has been written.
            // A reader can link the two only after it has seen both.
            BeginBlock(f, "Model", "Model::Hips");
            f.WriteField("Type", "Null");
            f.WriteField("Children", "Knee");
            EndBlock(f);
            BeginBlock(f, "Model", "Model::Knee");
            f.WriteField("Type", "Null");
            EndBlock(f);
            BeginBlock(f, "Model", "Model::Eye");
            f.WriteField("Type", "Camera");
            // References to other models leave out the "Model::" prefix that the records
            // themselves carry, so the reader has to match names without it.
            f.WriteField("LookAtModel", "Knee");
            f.WriteField("UpVectorModel", "Hips");
            EndBlock(f);
        },
        &header);
}

// Collects native files from three sources: an empty and a full scene from the version-6000
// writer, hand-written version-5 files, and the same scenes again through the exporter.
void MoxReaderSeeds(SeedFolder& out)
{
    moxtest::TempDir dir;
    const int formats[] = {YMoxWriterMox6::eFormatBinary, YMoxWriterMox6::eFormatAscii,
                           YMoxWriterMox6::eFormatEncrypted};
    {
        // A scene with nothing added, in a scope of its own so that its manager is gone before the
        // full scene is built.
        SeedScene empty;
        for (int format : formats)
            out.Add(empty.Write(dir, format, false));
    }
    SeedScene full;
    // Made first and kept, because the mesh's cluster, the takes, the pose and the character all
    // refer to this node.
    YMoxNode* hips = full.Node("Hips");
    full.Node("Knee", hips);
    full.AddAttributes();
    full.AddMesh(hips);
    full.AddSurfaces();
    // Comes after the nodes, attributes and surfaces have been added, since a take concerns nodes
    // that are in the scene when it is made.
    full.AddTakes(hips);
    full.AddPoseCharacterAndInformation(hips);
    // Three formats, each unlocked and locked, give six files of the full scene.
    for (int format : formats)
        for (bool locked : {false, true})
            out.Add(full.Write(dir, format, locked));
    for (bool binary : {true, false}) {
        out.Add(WriteVersion5Models(dir, binary));
        out.Add(WriteVersion5Characters(dir, binary));
        out.Add(WriteVersion5Geometry(dir, binary));
    }
    // The same scenes at version 5800, as the exporter writes them.
    for (int format : {eWriterMox5Binary, eWriterMox5Ascii}) {
        SeedScene empty;
        out.Add(empty.Export(dir, format));
        // The full scene is used a second time here after six writes. Nothing is added to it in
        // between, so these seeds describe the same content in the older version.
        out.Add(full.Export(dir, format));
    }
}

// --- curves and curve-node trees ------------------------------------------------

constexpr int64_t kSecond = YTime::kTicksPerSecond;

// One key of every form the file knows, one second apart from the start.
void AddEveryKeyForm(YFCurve& c, float scale)
{
    // Advanced by one second with each key, so times rise strictly, as appending at the end of a
    // curve needs. The twelve keys lie at 0 to 11 seconds, and each value equals its second times
    // the scale: with a scale of 10 the key at 3 seconds is 30.
    int64_t next = 0;
    auto add = [&](float value, uint32_t interpolation, uint32_t tangent, float d0, float d1,
                   uint32_t weights = YFCurveKey::eWeightedNone, float w2 = 1.0f / 3.0f, float w3 = 1.0f / 3.0f) {
        // The time is fixed before the counter moves on. Should an append fail, its second stays
        // empty and the later keys keep their places.
        const YTime t(next);
        next += kSecond;
        const int k = c.KeyAppend(t, value * scale);
        // A zero interpolation means that the key stays as KeyAppend made it. The plain automatic
        // key uses this, and so does the key that is turned into another form right after.
        if (k >= 0 && interpolation)
            c.KeySet(k, t, value * scale, interpolation, tangent, d0, d1, weights, w2, w3);
        return k;
    };
    using K = YFCurveKey;
    add(0, K::eInterpolationConstant, 0, 0, 0);
    // The index is kept because the mode of a constant key is set by a separate call, and a
    // negative index from a failed append must not reach it.
    const int nextMode = add(1, K::eInterpolationConstant, 0, 0, 0);
    if (nextMode >= 0)
        c.KeySetConstantMode(nextMode, K::eConstantNext);
    add(2, K::eInterpolationLinear, 0, 0, 0);
    add(3, 0, 0, 0, 0);                                                       // plain auto
    add(4, K::eInterpolationCubic, K::eTangentAuto, 0.5f, -0.25f);             // auto parameters
    add(5, K::eInterpolationCubic, K::eTangentAutoBreak, 0.5f, 0.75f);         // broken auto
    // Appended plain first and then rewritten with tension, continuity and bias. The time is read
    // back from the key, and the value 6 times the scale repeats what was appended, so the key
    // does not move.
    const int tcb = add(6, 0, 0, 0, 0);
    if (tcb >= 0)
        c.KeySetTCB(tcb, c.KeyGetTime(tcb), 6 * scale, 0.5f, -0.5f, 0.25f);
    add(7, K::eInterpolationCubic, K::eTangentUser, 1, 2);
    // Weights are set on one side, on the next key's left side and on both in turn by this key and
    // the two after it. Weights not given stay at one third.
    add(8, K::eInterpolationCubic, K::eTangentBreak, 3, -4, K::eWeightedRight, 0.5f);
    add(9, K::eInterpolationCubic, K::eTangentUser, 0, 1, K::eWeightedNextLeft, 1.0f / 3.0f, 0.25f);
    add(10, K::eInterpolationCubic, K::eTangentBreak, -1, 1, K::eWeightedAll, 0.2f, 0.3f);
    // The curve ends on a linear key, so the weighted key before it has a following segment end to
    // relate to.
    add(11, K::eInterpolationLinear, 0, 0, 0);
}

void FCurveSeeds(SeedFolder& out)
{
    moxtest::TempDir dir;
    for (bool binary : {true, false}) {
        // A curve without keys still has a value, 2.5 here, so the file must carry it on its own.
        YFCurve empty;
        empty.SetValue(2.5f);
        out.Add(WriteFieldFile(dir, binary, [&](YMoxFieldFile& f) { empty.Store(f, false, true); }));
        YFCurve one;
        one.KeyAppend(YTime(kSecond), -1.0f);
        out.Add(WriteFieldFile(dir, binary, [&](YMoxFieldFile& f) { one.Store(f); }));
        YFCurve every;
        AddEveryKeyForm(every, 1.0f);
        const float color[3] = {0.25f, 0.5f, 1.0f};
        every.SetColor(color);
        // The same curve stored twice, differing in the last argument alone. Should both ways give
        // the same bytes, the folder keeps one.
        for (bool autoAsUser : {false, true})
            out.Add(WriteFieldFile(dir, binary, [&](YMoxFieldFile& f) { every.Store(f, false, true, autoAsUser); }));
        // The extrapolation is changed on the same curve object, after the two stores above have
        // been made. Order matters here: moving these lines up would change those seeds too.
        every.SetPreExtrapolation(YFCurve::eExtrapolationRepetition);
        every.SetPreExtrapolationCount(2);
        every.SetPostExtrapolation(YFCurve::eExtrapolationMirror);
        out.Add(WriteFieldFile(dir, binary, [&](YMoxFieldFile& f) { every.Store(f, false, true); }));
        // A second pair of extrapolation modes. The count on the left side is not set again in
        // this step, while the right side gets one for the first time.
        every.SetPreExtrapolation(YFCurve::eExtrapolationKeepSlope);
        every.SetPostExtrapolation(YFCurve::eExtrapolationConstant);
        every.SetPostExtrapolationCount(3);
        // Differs from the store before it in its third argument as well as in the extrapolation.
        out.Add(WriteFieldFile(dir, binary, [&](YMoxFieldFile& f) { every.Store(f, false, false); }));
    }
    AddFixtures(out, "animation", ".mox");
}

// Makes a warp channel with two keys: 0 at the start and the given number at four seconds. The two
// callers pass 2 and 3, so the two warps can be told apart in a file. The caller takes over the
// returned node.
YFCurveNode* MakeWarp(float seconds)
{
    YFCurveNode* warp = YFCurveNode::Create("Warp", YDataType::Find("TimeWarp"));
    YFCurve* curve = YFCurve::Create();
    curve->KeyAppend(YTime(0), 0.0f);
    curve->KeyAppend(YTime(4 * kSecond), seconds);
    warp->SetFCurve(curve, false);
    return warp;
}

// A transform with keys of every form, two layers on translation (the second
// with keys of its own) and time warps on rotation and on an axis.
YFCurveNode* MakeTransform(YFCurveNode* warp, YFCurveNode* axisWarp)
{
    // Builds the whole tree and returns it to the caller, who owns it. Null warps are allowed and
    // are used for the plain tree, so both trees come from the same steps and differ in their
    // warps alone.
    YFCurveNode* top = YFCurveNode::Create("Cube", nullptr);
    YFCurveNode* channels[3] = {};
    const char* const types[3] = {"Lcl Translation", "Lcl Rotation", "Lcl Scaling"};
    for (int c = 0; c < 3; ++c) {
        channels[c] = YFCurveNode::CreateForDataType(YDataType::Find(types[c]), types[c]);
        // The axis curves are made here. The calls further down fetch them through GetFCurve and
        // use them at once, so this has to come first.
        channels[c]->EnsureFCurves();
        top->AddChild(channels[c]);
    }
    AddEveryKeyForm(*channels[0]->GetChild(0)->GetFCurve(), 1.0f);
    // A scale of 10 turns the values 0 to 11 into 0 to 110, a more telling range for an angle. The
    // keys go to the second axis here and to the first axis on translation.
    AddEveryKeyForm(*channels[1]->GetChild(1)->GetFCurve(), 10.0f);
    channels[0]->AddLayer(1);
    channels[0]->AddLayer(2);
    // The first layer gets default values and no keys, and the second layer below gets one key on
    // its third axis. Together they show a layer with and without animation.
    const double shift[3] = {5, 6, 7};
    channels[0]->FindLayer(1)->SetDefaultValues(shift);
    if (YFCurve* layerCurve = channels[0]->FindLayer(2)->GetChild(2)->GetFCurve())
        layerCurve->KeyAppend(YTime(kSecond), 100.0f);
    // One warp is put on the rotation as a whole and the other on a single axis of scaling, so
    // both levels of the tree have one.
    channels[1]->SetTimeWarp(warp);
    channels[2]->GetChild(0)->SetTimeWarp(axisWarp);
    YFCurveNode* custom = YFCurveNode::Create("Custom Value", nullptr);
    custom->EnsureFCurves();
    // The node is created without a data type and gets a type name afterwards. The result is
    // checked because the name could be refused, and the seed would then lack the typed custom
    // channel.
    if (!custom->SetTypeName("Number")) {
        std::fprintf(stderr, "could not name a seed channel\n");
        std::exit(1);
    }
    top->AddChild(custom);
    return top;
}

void FCurveNodeSeeds(SeedFolder& out)
{
    moxtest::TempDir dir;
    // The ids the target gives its warps: 7 for the file's first channel, 1
    // for its own.
    YFCurveNodePtr fileWarp(MakeWarp(2.0f));
    // Both warps are held by owning pointers at first, so an early exit from the setup has an
    // owner for them. The trees take part in this later, see the end of the function.
    YFCurveNodePtr ownWarp(MakeWarp(3.0f));
    YFCurveNodePtr plain(MakeTransform(nullptr, nullptr));
    YFCurveNodePtr warped(MakeTransform(fileWarp.get(), ownWarp.get()));
    // Maps an id to its warp. The set stores pointers, so the small numbers 7 and 1 are cast to
    // pointers and serve as keys; they are never followed.
    YPairSet table;
    if (table.Add(reinterpret_cast<void*>(static_cast<intptr_t>(7)), fileWarp.get()) != 0 ||
        table.Add(reinterpret_cast<void*>(static_cast<intptr_t>(1)), ownWarp.get()) != 0)
        std::exit(1);
    // The set is made known to the library for as long as trees are stored, because a stored
    // channel refers to its warp by id. It is a local object, so the pointer has to be withdrawn
    // before the function returns.
    SetTimeWarpSet(&table);
    for (bool binary : {true, false})
        for (bool shortNames : {false, true}) {
            // The file's own warp is stored first, so that it is the first channel in the file,
            // and the tree that refers to it comes next.
            out.Add(WriteFieldFile(dir, binary, [&](YMoxFieldFile& f) {
                fileWarp->Store(f, false, shortNames, false, nullptr, true, false);
                warped->Store(f, false, shortNames, false, nullptr, true, false);
                // The plain tree takes its flags from shortNames, some of them reversed, so two
                // settings change together between the two rounds.
                plain->Store(f, false, shortNames, !shortNames, nullptr, shortNames, false);
            }));
            // The second form stores the same warp and tree with other flags and leaves the plain
            // tree out.
            out.Add(WriteFieldFile(dir, binary, [&](YMoxFieldFile& f) {
                fileWarp->Store(f, true, shortNames, false, nullptr, false, false);
                warped->Store(f, true, shortNames, false, nullptr, false, true);
            }));
        }
    // Withdraws the set while it still exists. Left in place, the library would keep a pointer to
    // a local object that is gone after the return.
    SetTimeWarpSet(nullptr);
    // The trees release their warps; the pointers above hold the nodes until
    // then.
    warped.reset();
    // Gives up ownership without deleting. The nodes went with the warped tree that was reset just
    // before, so letting these pointers run out would delete them a second time.
    fileWarp.release();
    ownWarp.release();
    AddFixtures(out, "animation", ".mox");
}

// --- TIFF images --------------------------------------------------------------------

void TiffSeeds(SeedFolder& out)
{
    moxtest::TempDir dir;
    const std::string path = dir.File("seed.tif");
    // Each kind gives the size, the pixel format, the bytes of one pixel and whether the data is
    // deflated. The sizes are small and mostly not square, so a mix-up of width and height would
    // show.
    struct Kind {
        int width, height, format, bytes;
        bool deflate;
    } const kinds[] = {
        {3, 2, YImage::ePixelRGB, 3, false},   {4, 3, YImage::ePixelRGB, 4, false},
        {2, 2, YImage::ePixelYCbCr, 3, false}, {5, 4, YImage::ePixelRGB, 3, true},
        {3, 3, YImage::ePixelRGB, 4, true},    {4, 2, YImage::ePixelYCbCr, 3, true},
    };
    for (const Kind& k : kinds) {
        YImage image;
        if (!image.Init(k.width, k.height, true, k.format, k.bytes))
            std::exit(1);
        // The length is built from the image's own row size, not from width times pixel bytes, so
        // it holds even when rows are padded.
        const int bytes = image.GetRowBytes() * k.height;
        // The pattern steps by 37 and wraps at 256, so neighbouring bytes differ. With three bytes
        // a pixel it starts 3, 40, 77, and the eighth byte is 262 - 256 = 6.
        for (int i = 0; i < bytes; ++i)
            image.GetPixels()[i] = static_cast<unsigned char>(i * 37 + k.bytes);
        if (!WriteTiffImage(path.c_str(), k.deflate, image)) {
            std::fprintf(stderr, "could not write a seed image: %s\n", image.GetError().GetLastErrorString());
            std::exit(1);
        }
        // Read back at once, since the next kind writes to the same path.
        out.Add(ReadBytes(path));
    }
}

// --- settings files ---------------------------------------------------------------------

void SettingsFileSeeds(SeedFolder& out)
{
    moxtest::TempDir dir;
    {
        // The inner scope destroys the settings object before the file is read back below, so
        // nothing it still holds can be left out of the seed.
        YSettingsFile file("seed.ini", dir.Path().c_str());
        // The values cover a trailing comment, a path with a space, an empty value and a value
        // that contains an equals sign, which a reader must not take as a second separator.
        if (!file.SetValue("NumericField", "Decimal", "2", "decimals") ||
            !file.SetValue("Paths", "Last", "/scenes/a b.mox") || !file.SetValue("Paths", "Count", "") ||
            !file.SetValue("Fuzz", "Value", "x = y"))
            std::exit(1);
    }
    out.Add(ReadBytes(dir.File("seed.ini")));
    // Hand-made lines a careful writer would not produce: a key before any section, section and
    // key names in other cases, a section named twice, empty names, a bracket left open and a key
    // without a value.
    out.Add("top = before any section\r\n; comment\r\n[numericfield]\r\n  DECIMAL=3;c\r\n"
            "[NumericField]\r\nDecimal = 4\r\n[]\r\n=empty key\r\n[Paths\r\nLast\r\n");
    // The first value is 4100 characters long, past a reading buffer of 4096 if a reader uses one.
    // The same key follows in another section, so a reader that loses its place in the long line
    // gives the wrong value for it.
    out.Add("[A]\nk = " + std::string(4100, 'v') + "\n[B]\nk = w\n");
}

// --- settings store ----------------------------------------------------------

// Stops seed making at a registry call that fails: its seed would be wrong.
void MustSucceed(uint32_t code)
{
    // Used around each registry call, so the first failure stops the program with its code before
    // a store with gaps is read as a seed.
    if (code != platform::kRegSuccess) {
        std::fprintf(stderr, "could not write a seed registry store: error %u\n", static_cast<unsigned>(code));
        std::exit(1);
    }
}

void RegistrySeeds(SeedFolder& out)
{
    using namespace platform;
    moxtest::TempDir dir;
    // Points the store at the temporary folder, so the calls below do not touch the settings of
    // the user who runs the program. It has to be set before the first registry call, and it is
    // removed again at the end.
    setenv("MOX_REGISTRY_ROOT", dir.Path().c_str(), 1);
    // The store is a single file named after the hive, so the path to read back can be worked out
    // before the file exists.
    const std::string store = dir.File(std::string(RegGetHiveName(kRegCurrentUser)) + ".reg");
    RegKey key = 0;
    MustSucceed(RegCreateKey(kRegCurrentUser, "Software\\Mox\\Settings", "class\ttext", 0, kRegKeyAllAccess, &key,
                             nullptr));
    // The same store is taken twice. This first copy has a key with a class text and no values
    // yet; the copy at the end has all of them.
    out.Add(ReadBytes(store));
    const char text[] = "C:\\scenes\\a%b\tc\r\n";
    // The size of the array counts the closing zero as part of the value. The text holds
    // backslashes, a percent sign, a tab and a line end, which a line-based store has to escape.
    MustSucceed(RegSetValue(key, "Path", kRegString, text, sizeof text));
    const uint32_t word = 42;
    MustSucceed(RegSetValue(key, "Count", kRegDword, &word, sizeof word));
    const uint64_t quad = UINT64_C(0x0102030405060708);
    MustSucceed(RegSetValue(key, "Big", kRegQword, &quad, sizeof quad));
    // Raw bytes with a zero, a line feed, a percent sign and 0xFF, so the value cannot be stored
    // as plain text or measured by its first zero.
    const char binary[] = {0, 1, '\n', '%', static_cast<char>(0xFF)};
    MustSucceed(RegSetValue(key, "Bytes", kRegBinary, binary, sizeof binary));
    // The literal adds its own zero after the two written ones, so the size is 9: "one", zero,
    // "two", zero and a last zero that ends the list.
    const char multi[] = "one\0two\0";
    MustSucceed(RegSetValue(key, "List", kRegMultiString, multi, sizeof multi));
    // Seven bytes are the six characters and their closing zero. The reference is stored as
    // written and is not expanded here.
    MustSucceed(RegSetValue(key, "", kRegExpandString, "%HOME%", 7));
    // Closed before the next call puts another handle into the same variable; otherwise this one
    // could no longer be closed.
    MustSucceed(RegCloseKey(key));
    MustSucceed(
        RegCreateKey(kRegCurrentUser, "Software\\Mox\\Recent Files\\1", nullptr, 0, kRegKeyAllAccess, &key, nullptr));
    MustSucceed(RegSetValue(key, "File", kRegString, "a.mox", 6));
    MustSucceed(RegCloseKey(key));
    out.Add(ReadBytes(store));
    // Later makers run in the same process, so the setting is taken away again and does not lead
    // them to a folder that is about to be removed.
    unsetenv("MOX_REGISTRY_ROOT");
}

// --- time texts ----------------------------------------------------------------

void TimeTextSeeds(SeedFolder& out)
{
    // Prints eight times in ten modes, two protocols and five formats, 800 texts in all. Each is
    // offered as a seed and many repeat, so the folder ends up with fewer.
    YTime code;
    code.SetTime(1, 2, 3, 5, 0, 6);
    // Both ends of the range too: the lowest and highest finite times and the
    // infinities print the longest texts, and the next digit takes them out
    // of range.
    const int64_t times[] = {0,
                             code.Get(),
                             code.Get() + 1539538600 / 4,
                             -1539538600,
                             YTime::kInfinite,
                             YTime::kInfinite - 1,
                             YTime::kMinusInfinite,
                             YTime::kMinusInfinite + 1};
    YString buffer;
    for (int mode : {1, 2, 6, 7, 8, 9, 10, 11, 12, 13})
        for (int protocol : {0, 1})
            for (int64_t t : times)
                for (int format : {1, 3, 4, 5, 6}) {
                    // The buffer is reused and overwritten on each pass; its text is copied into
                    // the seed before the next one is printed.
                    YTime(t).GetTimeString(buffer, format, mode, protocol);
                    std::string seed;
                    // Two bytes go before the text, the mode and then the protocol. As they are
                    // part of the seed, the same text under another mode is a seed of its own, and
                    // repeats drop out just within one pair.
                    seed += static_cast<char>(mode);
                    seed += static_cast<char>(protocol);
                    out.Add(seed + buffer.Buffer());
                }
}

// --- paths and strings ------------------------------------------------------------

std::string Texts(std::initializer_list<std::string> parts)
{
    // Joins the parts with one zero byte between them and none at the end, so {"a", "b"} becomes
    // three bytes. A single part stays as it is.
    std::string joined;
    bool first = true;
    for (const std::string& p : parts) {
        if (!first)
            joined += '\0';
        joined += p;
        first = false;
    }
    return joined;
}

void PathSeeds(SeedFolder& out)
{
    // Each seed holds one or more paths, which gives functions of two paths a pair to work on.
    // Drive letters, network shares, parent steps, doubled separators and numbered names each get
    // a line.
    out.Add(Texts({"/usr/local/lib/texture.tif"}));
    out.Add(Texts({"C:\\scenes\\..\\maps\\scene.mox", "D:\\other\\t.tga"}));
    out.Add(Texts({"\\\\server\\share\\dir\\f.txt", "\\\\server\\share\\x\\"}));
    out.Add(Texts({"../a/./b//c/", "a.b.c", ".ext"}));
    out.Add(Texts({"/a/b/c/file.txt", "/a/d/e", "/x/y/z/"}));
    out.Add(Texts({"Joint (12)", "Joint ()", "(3)"}));
    out.Add(Texts({"/..", "x/..", "."}));
    out.Add(Texts({"C:", "c:name", "/"}));
    // A UTF-16 path, two bytes a unit.
    std::string wide;
    // Each byte is followed by a zero byte, which makes UTF-16 units with the low byte first: "C"
    // becomes 43 00. The byte E9 becomes the single unit 00E9, an accented letter.
    for (char c : std::string("C:\\a\\..\\b\\\xE9.txt")) {
        wide += c;
        wide += '\0';
    }
    out.Add(wide);
}

void StringSeeds(SeedFolder& out)
{
    out.Add("Hello, world");
    out.Add("line1\r\nline2\nline3\r");
    // Well-formed UTF-8 of each length: two bytes for the accented letters, three for the dash and
    // the two ideographs, four for the last character.
    out.Add("na\xC3\xAFve caf\xC3\xA9 \xE2\x80\x93 \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x98\x80");
    // Malformed sequences, one for each way to go wrong: a lead byte without its continuation,
    // three and four byte forms cut short, an overlong slash, a surrogate and a five-byte form.
    out.Add("\xC3\x28 \xE2\x82 \xF0\x9F\x98 \xC0\xAF \xED\xA0\x80 \xF8\x88\x80\x80\x80");
    // The length 24 is given because a zero byte stands in the middle. It counts all characters of
    // the literal without the zero the compiler adds at its end.
    out.Add(std::string("  padded \t\0 after zero  ", 24));
    // Two runs of 80 characters around two separators, 162 in all, long enough to grow a string
    // past a small first buffer.
    out.Add(std::string(80, 'x') + ",;" + std::string(80, 'y'));
}

// BVH files: a small skeleton with rows, end sites without braces, rates
// that keep the default, counts that promise more than the file holds,
// and the hostile shapes of the reader's tests.
void BvhReaderSeeds(SeedFolder& out)
{
    // A root with six channels and one joint with three, so a complete row of the motion part has
    // nine numbers. The seeds that start with this text differ in their motion part alone.
    const std::string head = "HIERARCHY\nROOT Hips\n{\n\tOFFSET 0 0 0\n"
                             "\tCHANNELS 6 Xposition Yposition Zposition Zrotation Xrotation Yrotation\n"
                             "\tJOINT Leg\n\t{\n\t\tOFFSET 0 -40 0\n\t\tCHANNELS 3 Zrotation Xrotation Yrotation\n"
                             "\t\tEnd Site\n\t\t{\n\t\t\tOFFSET 0 -40 0\n\t\t}\n\t}\n}\n";
    // The two rows match the two promised frames. The second has angles of 179 and -179 degrees,
    // close to where a rotation wraps round.
    out.Add(head + "MOTION\nFrames: 2\nFrame Time: 0.0333333\n1 2 3 10 20 30 40 50 60\n1 2 3 179 0 0 -179 0 0\n");
    // Two thousand million frames are promised and one row follows, so memory set aside by the
    // count alone would be far too much. The frame time of zero also gives no usable rate.
    out.Add(head + "MOTION\nFrames: 2000000000\nFrame Time: 0\n1 2 3 4 5 6 7 8 9\n");
    out.Add(head + "MOTION\nFrames: -5\nFrame Time: inf\n");
    // Three frames are promised, the first row ends in an infinite value and the second breaks off
    // after two of nine numbers. The rate that follows from the frame time is 1e300.
    out.Add(head + "MOTION\nFrames: 3\nFrame Time: 1e-300\n1 2 3 4 5 6 7 8 inf\n1 2\n");
    // Joints without channels, and one end site that has no opening brace, so the brace after it
    // has to be read as the end of the site or of the joint around it. A second, regular end site
    // follows.
    out.Add("HIERARCHY\nROOT A\n{\nOFFSET 0 0 0\nCHANNELS 0\nJOINT B\n{\nOFFSET 0 1 0\nCHANNELS 0\nEnd Site\n}\n"
            "End Site\n{\nOFFSET 1 1 1\n}\n}\n}\nMOTION\nFrames: 0\nFrame Time: 0.04\n");
    // Seven channels, one of them named twice, and no motion part at all.
    out.Add("HIERARCHY\nROOT A\n{\nOFFSET 0 0 0\nCHANNELS 7 Xposition Yposition Zposition Xrotation Yrotation "
            "Zrotation Xrotation\n}\n");
    out.Add("HIERARCHY\nROOT A\n{\nOFFSET 0 0 0\nCHANNELS -1\n}\nMOTION\nFrames: 1\nFrame Time: 0.04\n\n");
    std::string deep = "HIERARCHY\nROOT J\n{\nOFFSET 0 0 0\nCHANNELS 0\n";
    // Opens 1200 joints inside one another and closes none. A reader that calls itself for each
    // joint goes that deep, and it then meets the end of the file with each of them still open.
    for (int i = 0; i < 1200; ++i)
        deep += "JOINT J" + std::to_string(i) + "\n{\nOFFSET 0 1 0\nCHANNELS 0\n";
    out.Add(deep);
    out.Add("MOTION\nFrames: 1\nFrame Time: 0.04\n\n");
    // A name of 3000 characters, beyond what a fixed buffer for a word would take.
    out.Add("HIERARCHY\nROOT " + std::string(3000, 'n') + "\n{\n");
}

// MCD/AOA files: a capture with an occluded (all-zero) point, comments
// before the header, no markers, and headers that promise more than the
// file holds or state rates and values the reader must refuse.
void McdReaderSeeds(SeedFolder& out)
{
    // Three frames of two markers make six lines, frame by frame. The fourth line, all zero, is
    // the second marker in the second frame.
    out.Add("frames = 3 markers = 2 Hz = 30\n1 2 3\n4 5 6\n1 2 4\n0 0 0\n1 2 5\n7 8 9\n");
    // Two lines of free text come before the header, whose words are in capitals here. Between the
    // points stands an empty line, and the last point has a word after it.
    out.Add("capture of the day\nsecond line\nFRAMES = 2 MARKERS = 1 HZ = 29.97\n1 2 3\n\n0 0 0 extra\n");
    out.Add("frames = 5 markers = 0 Hz = 60\n");
    // Both counts are near the 32-bit limit, so their product, 4e18, needs 64 bits. The file holds
    // one point.
    out.Add("frames = 2000000000 markers = 2000000000 Hz = 30\n1 2 3\n");
    out.Add("frames = 1 markers = 3 Hz = nan\n1 2 3\n");
    // The rate is so small that the time of the second frame would lie near 1e300 seconds, and the
    // points hold values beyond single precision and not-a-number before the data breaks off.
    out.Add("frames = 3 markers = 1 Hz = 1e-300\n1e300 2 3\nnan inf -inf\n1 2\n");
    // No spaces around the equals signs, so name and number form one word.
    out.Add("frames=5 markers=2 Hz=60\n");
    out.Add("frames = -1 markers = 1 Hz = 0\n");
}

// The text of a TRC file of version 4 with the names and rows given (rows
// are the lines after the empty line).
std::string TrcText(const std::string& counts, const std::string& names, const std::string& rows)
{
    // The title line for the coordinates is fixed at two markers, whatever the other arguments
    // say. The seed that declares one marker therefore has more titles than markers.
    return "PathFileType\t4\t(X/Y/Z)\tcapture.trc\n"
           "DataRate\tCameraRate\tNumFrames\tNumMarkers\tUnits\tOrigDataRate\tOrigDataStartFrame\tOrigNumFrames\n" +
           counts + "\nFrame#\tTime\t" + names + "\n\t\tX1\tY1\tZ1\tX2\tY2\tZ2\t\n\n" + rows;
}

// TRC files: a capture with occluded cells, a row with surplus points and a
// short one, unnamed markers, version 3, and counts and rates past what
// the file holds.
void TrcReaderSeeds(SeedFolder& out)
{
    const std::string names = "Head\t\t\tLeft Hand\t\t\t";
    // In the first row the cells of the second marker are blank. The second row has nine numbers,
    // three points for two markers, and the last row stops after one number.
    out.Add(TrcText("30.00\t30.00\t3\t2\tmm\t30.00\t1\t3", names,
                    "1\t0.000\t10.0\t20.0\t30.0\t\t\t\t \n"
                    "2\t0.033\t11.0\t21.0\t31.0\t1\t2\t3\t4\t5\t6 \n"
                    "3\t0.067\t12.0 \n"));
    // The rows start at frame 61 with the time 0.5, which agrees with the rate: 60 frames after
    // the first at 120 a second is half a second. The marker names are of the kind given to
    // markers without one.
    out.Add(TrcText("120\t120\t2\t2\tm\t120\t61\t2", "Unnamed\t\t\tC3D_Unnamed12\t\t\t",
                    "61\t0.5\t1\t2\t3\t4\t5\t6\n62\t0.508\t1\t2\t3\t4\t5\t6\n"));
    // Written out in full because version 3 has five columns in its header, without the three
    // "Orig" ones that TrcText puts in.
    out.Add("PathFileType\t3\t(X/Y/Z)\tv3.trc\nDataRate\tCameraRate\tNumFrames\tNumMarkers\tUnits\n"
            "60\t60\t1\t1\tcm\nFrame#\tTime\tA\t\t\t\n\t\tX1\tY1\tZ1\n\n1\t0\t1\t2\t3\n");
    out.Add(TrcText("30\t30\t2000000000\t2000000000\tmm\t30\t1\t1", names, "1\t0\t1\t2\t3\n"));
    // A rate of zero, and a start frame at the lowest 32-bit number, from which even one cannot be
    // subtracted in 32 bits.
    out.Add(TrcText("0\t30\t1\t2\tmm\t30\t-2147483648\t1", names, "1\t0\t1\t2\t3\n"));
    out.Add(TrcText("30\t30\t3\t2\tin\t30\t1\t3", names, ""));
    // Four frames are promised and three rows come, with values no single-precision number can
    // hold, and a word where the third row should have its time.
    out.Add(TrcText("30\t30\t4\t1\tmm\t30\t1\t4", "A\t\t\t", "1\t0\t1e300\t2\t3\n2\t0\tnan\tinf\t-inf\n3\tx\n\n"));
}

// OBJ files, some with their material library after the "@@mtl@@" line
// (see ObjReader.cpp).
void ObjReaderSeeds(SeedFolder& out)
{
    const std::string cube = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 0 0 1\nv 1 0 1\nv 1 1 1\nv 0 1 1\n";
    out.Add(cube + "g box\nf 1 2 3 4\nf 5 6 7 8\nf 1 2 6 5\n");
    // Negative indices count back from the latest entry. With eight points and three UVs so far,
    // -3/-1 means point 6 with UV 3, and -1/-3 means point 8 with UV 1. The library after the
    // separator describes the material that the faces use.
    out.Add(cube + "vt 0 0\nvt 1 0\nvt 1 1\nvn 0 0 1\nmtllib scene.mtl\nusemtl red\ng a b\ns 1\n"
                   "f 1/1/1 2/2/1 3/3/1\nf -3/-1 -2/-2 -1/-3\ns off\nf 1//1 2//1 3//1 4//1\n"
                   "\n@@mtl@@\nnewmtl red\nKa 0.1 0 0\nKd 1 0 0\nKs 1 1 1\nillum 2\nNs 20\nd 0.5\nTr 0.5\n"
                   "map_Kd red.tif\n");
    // One group has no name, and two names differ just in case and in a space against an
    // underscore. The last face runs over two lines, joined by the backslash.
    out.Add(cube + "g\nf 1 2 3\ng Left Arm\nf 2 3 4\ng left_arm\nf 3 4 5 \\\n 6\n");
    // A flat surface of degree 1 in both directions with four points, each with a weight, in place
    // of faces.
    out.Add("v 0 0 0 1\nv 1 0 0 1\nv 0 1 0 1\nv 1 1 0 1\ncstype rat bspline\ndeg 1 1\n"
            "surf 0 1 0 1 1 2 3 4\nparm u 0 0 1 1\nparm v 0 0 1 1\nend\n");
    // There are three points, so the index 99 and the lowest 32-bit number both lie outside them.
    // Negating that number would overflow. Further lines hold a letter in place of an index and
    // elements that are no faces.
    out.Add("v 1 2 3\nv 4 5 6\nv 7 8 9\nf -2147483648 1 2\nf 1 2 99\nf 1/x 2 3\nl 1 2\ncurv 0 1 1 2\nend\n");
    out.Add("# only a comment\nvp 0.5\nmg 1\no thing\nbmat u 1\nstep 1 1\n");
    // The small real files scripts/setup took out of their packages, each
    // with the library of its name beside it when there is one.
    std::error_code missing;
    const fs::path real = fs::path(MOX_SOURCE_DIR) / "build" / "real-files";
    // With the error code, a folder that was never set up gives no entries, and the hand-made
    // seeds above stand alone.
    for (const auto& entry : fs::recursive_directory_iterator(real, missing)) {
        // Files over 64 KiB (65536 bytes) are passed over, which keeps the seeds small enough for
        // a fuzzer to change and run quickly.
        if (!entry.is_regular_file() || entry.path().extension() != ".obj" || entry.file_size() > (64 << 10))
            continue;
        fs::path library = entry.path();
        library.replace_extension(".mtl");
        // The object text comes first, and a library of the same name is added behind the
        // separator line when it lies next to the file. Without one the seed is the object file
        // alone.
        std::string seed = ReadBytes(entry.path().string());
        if (fs::is_regular_file(library))
            seed += "\n@@mtl@@\n" + ReadBytes(library.string());
        out.Add(seed);
    }
}

// --- 3DS -------------------------------------------------------------------------------

// Hand-made files of the records the reader knows, and the small real files
// scripts/setup took out of their packages.
void ThreedsReaderSeeds(SeedFolder& out)
{
    using tdsread::ChunkBytes;
    const std::vector<std::vector<float>> square = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    // One material with a single map and one with two, so both the plain and the two-texture case
    // are read. The mesh gives each of them one face by name, so the names have to stay the same
    // in both places.
    const std::string materials = tdsread::Material("Red", 255, 0, 0, "red.tif") +
                                  tdsread::Material("Both", 0, 0, 255, "a.tif", "b.tif");
    // Two triangles over the square, with a UV for each point. The twelve numbers at the end are
    // an identity matrix of nine followed by the position (2, 3, 4).
    const std::string mesh = tdsread::MeshObject("Sq", square, {{0, 1, 2, 1}, {0, 2, 3, 2}},
                                                 {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, true,
                                                 {{"Red", {0}}, {"Both", {1}}},
                                                 {1, 0, 0, 0, 1, 0, 0, 0, 1, 2, 3, 4});
    out.Add(tdsread::File(materials + mesh));
    // Two keys for each kind of movement, with last keys at frames 10 and 20. One position key
    // carries a tension of 0.5, so the optional key parameters are read too.
    const std::string tracks =
        tdsread::Track(tds::kPositionTrack, {{0, {0, 0, 0}}, {10, {1, 2, 3}, tds::kKeyTension, {0.5f}}}) +
        tdsread::Track(tds::kRotationTrack, {{0, {0, 0, 0, 1}}, {10, {1.5f, 0, 0, 1}}}) +
        tdsread::Track(tds::kScaleTrack, {{0, {1, 1, 1}}, {20, {2, 2, 2}}});
    // A node without a mesh, with number 0 and no parent. The mesh's node names it as its parent
    // by that number, so the two have to be numbered to match.
    const std::string dummy = tdsread::Node(
        tds::kObjectNode, 0, "$$$DUMMY", tds::kNoParent,
        ChunkBytes().Begin(tds::kInstanceName).String("Group").End().Bytes());
    const std::string pivot = ChunkBytes().Begin(tds::kPivot).Floats({0.5f, 0, 0}).End().Bytes();
    out.Add(tdsread::File(materials + mesh, dummy + tdsread::Node(tds::kObjectNode, 1, "Sq", 0, pivot + tracks)));
    // A light, a spot and a camera with their nodes and targets.
    ChunkBytes scene;
    // Each Begin opens a record whose length is known just at its End, and records nest. The
    // number of End calls in a row therefore shows how many levels are closed: two after the
    // multiplier of the light, the record's own not counted.
    scene.Begin(tds::kNamedObject).String("Bulb").Begin(tds::kDirectLight).Floats({0, 0, 5});
    scene.Begin(tds::kColorFloat).Floats({1, 1, 0}).End().Begin(tds::kLightMultiplier).Float(2).End().End().End();
    scene.Begin(tds::kNamedObject).String("Spot").Begin(tds::kDirectLight).Floats({0, 5, 5});
    // The projector lies inside the spotlight record, which lies inside the light and the named
    // object, so four End calls follow its text.
    scene.Begin(tds::kSpotlight).Floats({0, 0, 0, 20, 30});
    scene.Begin(tds::kSpotProjector).String("slide.tif").End().End().End().End();
    scene.Begin(tds::kNamedObject).String("Cam").Begin(tds::kCamera).Floats({0, -10, 2, 0, 0, 0, 0, 35});
    scene.Begin(tds::kCameraRanges).Floats({1, 500}).End().End().End();
    ChunkBytes keyframer;
    keyframer.Begin(tds::kKeyframerHeader).U16(5).String("").U32(60).End();
    // Nodes find their objects by name and their parents by number. The targets share the name of
    // the spot and of the camera, so a reader has to tell a node from its target by the type of
    // the record.
    const std::string keyed = keyframer.Bytes() +
        tdsread::Node(tds::kLightNode, 0, "Bulb", tds::kNoParent,
                      tdsread::Track(tds::kColorTrack, {{0, {1, 0, 0}}, {30, {0, 1, 0}}})) +
        tdsread::Node(tds::kSpotlightNode, 1, "Spot", 0,
                      tdsread::Track(tds::kHotspotTrack, {{0, {10}}, {15, {25}}})) +
        tdsread::Node(tds::kLightTargetNode, 2, "Spot", tds::kNoParent) +
        tdsread::Node(tds::kCameraNode, 3, "Cam", tds::kNoParent,
                      tdsread::Track(tds::kFovTrack, {{0, {45}}, {30, {60}}}) +
                          tdsread::Track(tds::kRollTrack, {{0, {0}}, {30, {15}}})) +
        tdsread::Node(tds::kTargetNode, 4, "Cam", 3);
    // The same objects once without and once with the keyframer part, so a reader also has to
    // place lights and cameras that have no node.
    out.Add(tdsread::File(scene.Bytes()));
    out.Add(tdsread::File(scene.Bytes(), keyed));
    std::error_code missing;
    const fs::path real = fs::path(MOX_SOURCE_DIR) / "build" / "real-files";
    for (const auto& entry : fs::recursive_directory_iterator(real, missing))
        if (entry.is_regular_file() && entry.path().extension() == ".3ds" && entry.file_size() <= (64 << 10))
            out.Add(ReadBytes(entry.path().string()));
}

// --- DXF -------------------------------------------------------------------------------

void DxfReaderSeeds(SeedFolder& out)
{
    // A file of our own writer: two meshes, one of them coloured.
    {
        moxtest::TempDir dir;
        YMoxObjectManager manager;
        YMoxScene* scene = manager.CreateScene();
        const YVector4 points[5] = {{0, 0, 0, 1}, {1, 0, 0, 1}, {1, 1, 0, 1}, {0, 1, 0, 1}, {-1, 0.5, 0, 1}};
        for (int m = 0; m < 2; ++m) {
            YMoxNode* node = manager.CreateNode(m ? "Second Mesh" : "First");
            auto* mesh = static_cast<YMoxMesh*>(manager.CreateMesh());
            // Nothing has been added to the folder at this point, so returning here leaves it
            // empty and the main function reports the target as failed.
            if (!node || !mesh || !mesh->SetControlPoints(points, 5))
                return;
            // Just the second mesh has a material, and its polygon names material 0. The first
            // passes -1 for a polygon without one.
            if (m == 1) {
                YMoxMaterial* material = manager.CreateMaterial("Red");
                material->SetDiffuse(YMoxColor(1, 0.2, 0.1));
                mesh->AddMaterial(material, 0);
            }
            mesh->BeginPolygon(m == 1 ? 0 : -1);
            // One polygon over all five points, more corners than a single face record of this
            // format holds, so the writer has to split it.
            for (int v = 0; v < 5; ++v)
                mesh->AddPolygon(v);
            node->SetNodeAttribute(mesh);
            static_cast<void>(scene->GetRootNode()->AddChild(node));
        }
        YMoxWriterDxf writer(&manager);
        std::unique_ptr<YStreamOptions> options = writer.CreateOptions();
        const std::string path = dir.File("seed.dxf");
        // A file that could not be written is left out without a message, since the hand-made
        // seeds below still fill the folder.
        if (writer.Open(path.c_str()) && writer.Write(scene, options.get()) && writer.Close())
            out.Add(ReadBytes(path));
    }
    // Hand-made: layers, lines, faces, a 3D polyline, blocks and inserts
    // (one inserting itself).
    out.Add("0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n0\nLAYER\n2\nWalls\n62\n-3\n0\nENDTAB\n0\nENDSEC\n"
            "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nB\n10\n1\n20\n2\n30\n0\n0\nLINE\n10\n0\n11\n1\n"
            "0\nINSERT\n2\nB\n0\nENDBLK\n0\nENDSEC\n"
            "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\nWalls\n10\n0\n20\n0\n11\n1\n21\n0\n"
            "0\n3DFACE\n8\nWalls\n10\n0\n11\n1\n12\n1\n22\n1\n13\n0\n23\n1\n62\n30\n"
            "0\nPOLYLINE\n8\nPath\n70\n9\n0\nVERTEX\n10\n0\n70\n32\n0\nVERTEX\n10\n1\n70\n32\n0\nSEQEND\n"
            "0\nINSERT\n2\nB\n10\n5\n41\n2\n50\n45\n0\nENDSEC\n0\nEOF\n");
    // A mesh stored as a polyline, marked by the flag 64. Vertices with the flag 192 (128 + 64)
    // are positions, and those with 128 alone are faces that name them from 1. A negative number
    // hides an edge, so -2 means vertex 2. The second face names vertex 9 of three.
    out.Add("0\nSECTION\n2\nENTITIES\n0\nPOLYLINE\n70\n64\n0\nVERTEX\n10\n1\n70\n192\n0\nVERTEX\n20\n1\n70\n192\n"
            "0\nVERTEX\n30\n1\n70\n192\n0\nVERTEX\n70\n128\n71\n1\n72\n-2\n73\n3\n0\nVERTEX\n70\n128\n71\n1\n"
            "72\n9\n73\n3\n0\nSEQEND\n0\nENDSEC\n0\nEOF\n");
    // The small real files scripts/setup took out of their package.
    std::error_code missing;
    const fs::path real = fs::path(MOX_SOURCE_DIR) / "build" / "samples" / "dxsamples";
    // The same limit of 64 KiB as for the other sample files, here for the drawings of one
    // package.
    for (const auto& entry : fs::recursive_directory_iterator(real, missing))
        if (entry.is_regular_file() && entry.path().extension() == ".dxf" && entry.file_size() <= (64 << 10))
            out.Add(ReadBytes(entry.path().string()));
}

// --- HTR through the importer ----------------------------------------------------------

void HtrImportSeeds(SeedFolder& out)
{
    // A file of our own writer: a three-joint chain over four frames.
    {
        moxtest::TempDir dir;
        YMoxObjectManager manager;
        YMoxScene* scene = manager.CreateScene();
        YMoxNode* parent = scene->GetRootNode();
        YMoxNode* joints[3] = {};
        const char* names[3] = {"Hips", "Spine", "Head"};
        for (int j = 0; j < 3; ++j) {
            joints[j] = manager.CreateNode(names[j]);
            if (!joints[j] || !parent->AddChild(joints[j]))
                return;
            // The first joint stands at a height of 100 and each next one 10 above its parent,
            // because parent moves down the chain in the line below.
            joints[j]->SetLclTranslation(YVector4(0, j ? 10 : 100, 0, 0));
            parent = joints[j];
        }
        if (!scene->CreateTake("Walk") || !scene->SetCurrentTake("Walk"))
            return;
        // Four frames at thirty a second: the height of the first joint goes from 100 to 103, and
        // the second turns from 0 to 30 degrees. The third has no keys, so the writer has to fall
        // back on its rest position.
        for (int f = 0; f < 4; ++f) {
            const YTime time(f * (YTime::kTicksPerSecond / 30));
            joints[0]->GetCurrentTakeNode()->GetTranslationY()->KeyAppend(time, 100.0f + f);
            joints[1]->GetCurrentTakeNode()->GetRotationX()->KeyAppend(time, 10.0f * f);
        }
        // Just the top of the chain is selected; its children are reached through it.
        joints[0]->SetSelected(true);
        YMoxWriterHtr writer(&manager);
        std::unique_ptr<YStreamOptions> options = writer.CreateOptions();
        // The cast relies on this writer making motion options, although the function returns the
        // general type.
        auto* motion = static_cast<YStreamOptionsMotion*>(options.get());
        // Matches the number of keys set above, so each written frame has a key of its own.
        motion->SetFrameCount(4);
        const std::string path = dir.File("seed.htr");
        if (motion->SetTimeMode(0, 30.0) && writer.Open(path.c_str()) && writer.Write(scene, options.get()) &&
            writer.Close())
            out.Add(ReadBytes(path));
    }
    // Hand-made: other units and orders, blocks out of order, and the
    // hostile shapes the reader's tests refuse.
    const std::string header = "[Header]\nFileType htr\nDataType HTRS\nNumSegments 2\nNumFrames 2\n"
                               "DataFrameRate 25\nEulerRotationOrder XYZ\nCalibrationUnits in\n"
                               "RotationUnits Radians\nBoneLengthAxis Z\nScaleFactor 2.5\n";
    const std::string hierarchy = "[SegmentNames&Hierarchy]\nroot GLOBAL\narm root\n";
    const std::string base = "[BasePosition]\nroot 0 1 0 0.1 0.2 0.3 4\narm 1 0 0 0 0 1.5 2\n";
    // The block of the child comes before that of its parent, the reverse of the hierarchy, so a
    // reader cannot rely on the order of the blocks.
    out.Add(header + hierarchy + base + "[arm]\n1 0 0 0 0.5 0 0 1\n2 0 0 0 1 0 0 1\n"
                                        "[root]\n1 0 0 0 0 0 0 1\n2 1 2 3 0 0 0 1\n[EndOfFile]\n");
    // Each of the two segments names the other as its parent, so none hangs from the top and a
    // walk to the parent never ends. The next seed has a segment that is its own parent.
    out.Add(header + "[SegmentNames&Hierarchy]\nroot arm\narm root\n" + base + "[root]\n1 0 0 0 0 0 0 1\n");
    out.Add(header + "[SegmentNames&Hierarchy]\nroot GLOBAL\narm arm\n" + base);
    // Two thousand million segments and frames are promised for two short blocks, and the row of
    // the second block lacks its last number.
    out.Add("[Header]\nNumSegments 2000000000 NumFrames 2000000000\n" + hierarchy + base +
            "[root]\n1 0 0 0 0 0 0 1\n[arm]\n1 0 0 0 0 0 0\n");
    // A rate and a scale of zero, which a reader may not divide by, and a negative count. The file
    // ends after the hierarchy, without base positions or frames.
    out.Add("[Header]\nDataFrameRate 0\nScaleFactor 0\nNumSegments -1\n" + hierarchy);
    out.Add(header + hierarchy + "[BasePosition]\n" + std::string(2000, 'x') + " 0 0 0 0 0 0 1\n[EndOfFile]\n");
}

} // namespace

// Host key lists: a scale byte, then per key a shape byte and nine
// little-endian doubles (time, value, tension, continuity, bias, and the
// shape's four parameters).
void LwEnvelopeKeysSeeds(SeedFolder& out)
{
    // Values left out of a key's list are zero, so {0.0, 1.0} gives a time and a value, with the
    // other seven numbers at zero.
    struct Key {
        int shape;
        double v[9];
    };
    // Puts a list of keys into the byte form that fuzz/LwEnvelopeKeys.cpp reads: one byte for the
    // scale, then 73 for each key, one for the shape and eight for each of nine doubles. The scale
    // byte is an index there, so 1 picks the second entry, 100.
    const auto seed = [&out](int scale, std::initializer_list<Key> keys) {
        std::string bytes(1, static_cast<char>(scale));
        for (const Key& k : keys) {
            bytes += static_cast<char>(k.shape);
            for (double d : k.v) {
                uint64_t bits;
                // Copies the bits of the double without changing them, so infinities and
                // not-a-number reach the file as they are.
                std::memcpy(&bits, &d, sizeof bits);
                // Writes the lowest byte first by shifting, which gives the same file on any
                // machine. For 1.0, whose bits are 3FF0000000000000 in hexadecimal, that is six
                // zero bytes, then F0 and 3F.
                for (int i = 0; i < 8; ++i)
                    bytes += static_cast<char>((bits >> (8 * i)) & 0xFF);
            }
        }
        out.Add(bytes);
    };
    const double nan = std::nan("");
    const double inf = HUGE_VAL;
    // No keys at all: the seed is the scale byte alone, the shortest input the target does not
    // turn away.
    seed(0, {});
    seed(1, {{0, {0.0, 1.0}}});
    seed(1, {{0, {0.0, 0.0}}, {0, {1.0, 2.0, 0.5, 0.0, -0.5}}, {0, {2.5, -1.0, 0.0, 0.25, 0.0}}});
    seed(3, {{5, {0.0, 1.0, 0, 0, 0, 0.0, 0.0, 0.5, 0.25}},
             {5, {1.5, -2.0, 0, 0, 0, -0.5, 1.0, 0.9, -0.3}},
             {5, {3.0, 4.0, 0, 0, 0, -0.75, 0.5, 0.0, 0.0}}});
    // Different shape numbers in one list, the last being 99, with times that rise by one second.
    seed(2, {{3, {0.0, 0.0}}, {4, {1.0, 1.0}}, {2, {2.0, 2.0, 0, 0, 0, 1.0, -1.0}}, {1, {3.0, 0.0, 0, 0, 0, 2.0, 2.0}},
             {99, {4.0, 1.0}}});
    // Times that fall from 2 to 1 and others that are infinite or no number, which the target does
    // not fold into its range. The curve made from them still has to have rising times, so this
    // seed exercises how such keys are ordered or dropped.
    seed(5, {{0, {2.0, 0.0}}, {0, {1.0, 1.0}}, {5, {nan, 1.0, 0, 0, 0, -1e-300, 1.0, 1e300, 1.0}},
             {3, {inf, 1.0}}, {3, {-inf, nan}}, {5, {3.0, 1.0, 0, 0, 0, 0.0, 0.0, 0.0, 0.0}}});
}

// --- motion text -----------------------------------------------------------------

void MotionTextSeeds(SeedFolder& out)
{
    // First byte: sets and case rule (see MotionText.cpp).
    const std::string texts[] = {
        "# comment\n\nbegin 1 2 3\n  (-inf, 20) (INF inf)\nendeffector 10 -inf\n",
        ":bonedata\n  id 1\n  name hip\n  limits (-160.0, 20.0)\n\t(-inf inf)\n",
        "12abc 2147483648 -7 +-5\r\n1 2 3 4.5e3 0x1p3 nan infinity\r\n",
        std::string(12000, 'w') + " tail\n" + std::string("a\0b\n", 4),
    };
    // Each of the four texts is offered under ten first bytes, 40 seeds in all. The byte is part
    // of the seed, so equal texts under different bytes are kept apart.
    for (int pick : {0, 1, 5, 18, 35, 66, 99, 130, 200, 255})
        for (const std::string& text : texts)
            out.Add(static_cast<char>(pick) + text);
}

// --- marker files ----------------------------------------------------------------------

// A capture of two markers and three frames written through a marker file
// class (the second marker occluded in the second frame).
std::string WriteMarkerSeed(YMarkerFile& file, const char* name)
{
    // Works for any marker file class through the common base, so the MCD and the TRC seeds hold
    // the same capture. The caller supplies the object and the name, and a failure at any step
    // ends the program.
    moxtest::TempDir dir;
    const std::string path = dir.File(name);
    const std::vector<YString> names = {YString("Left Knee"), YString("Head")};
    // The fourth component is the occlusion mark: 1 for the hidden marker in the second frame and
    // 0 elsewhere.
    const YVector4 frames[3][2] = {{YVector4(1, 2, 3, 0), YVector4(-4, 5.5, 6, 0)},
                                   {YVector4(1.5, 2, 3, 0), YVector4(0, 0, 0, 1)},
                                   {YVector4(2, 2.5, 3, 0), YVector4(-4, 5, 6.25, 0)}};
    const YTime start(YTime::kTicksPerSecond / 2);
    // The file must be opened, then given its header and its names, before frames are written.
    // Each step runs just when the one before succeeded. Opening answers 0 for success, while the
    // write calls answer true.
    bool written = file.Open(path.c_str(), "w") == 0 && file.WriteHeader(2, start, 3, 30.0, 1.0) &&
                   file.WriteMarkerNames(names);
    // The flag is part of the loop's condition, so the first frame that fails ends the loop. Times
    // start at half a second and grow by a thirtieth for each frame, and frame numbers count from
    // 1.
    for (int f = 0; written && f < 3; ++f)
        written = file.WriteFrame(frames[f], 2, start + YTime(YTime::kTicksPerSecond / 30) * f, f + 1);
    // After a failure the end is not written; the message is taken from the file object, which
    // still exists in the caller.
    if (!written || !file.WriteEnd() || file.Close() != 0) {
        std::fprintf(stderr, "could not write a marker seed: %s\n", file.GetMessage().Buffer());
        std::exit(1);
    }
    return ReadBytes(path);
}

// MCD/AOA files: one written by the class, free text before the header,
// counts the file cannot back, and damaged points.
void McdFileSeeds(SeedFolder& out)
{
    YMcdFile file;
    // A file of the class itself comes first, so the fuzzer starts from one complete capture. The
    // hand-made texts after it each break one thing or a few.
    out.Add(WriteMarkerSeed(file, "seed.mcd"));
    out.Add("Capture notes\nframes = 2 markers = 1 Hz = 30\n1 2 3\n\n0 0 0\n");
    out.Add("FRAMES = 5 MARKERS = 0 HZ = 60\n");
    out.Add("frames = 1 markers = 2000000000 Hz = 30\n0 0 0\n");
    // The numbers of the first point have no space between them, so "1-2-3" is either three
    // numbers or a damaged word, depending on the reader. The frame count is far beyond the two
    // points in the file.
    out.Add("frames = 2000000000 markers = 1 Hz = 1e-300\n1-2-3\n4 5 6\n");
    // Words for not-a-number and infinity, a number too large for a double and a point that lacks
    // its third value.
    out.Add("frames = 2 markers = 2 Hz = 30\n1 2 nan\n1 2 inf\n1e999 0 0\n1 2\n");
    out.Add("frames=5 markers=2 Hz=60\n");
}

// TRC files: one written by the class, a version 3 file with unnamed and
// blank names, rows longer and shorter than NumMarkers, and damaged
// counts; then time-code side files.
void TrcFileSeeds(SeedFolder& out)
{
    YTrcFile file;
    out.Add(WriteMarkerSeed(file, "seed.trc"));
    // Two markers, the second called "Unnamed", with the coordinate titles and the empty line. It
    // is joined to headers that give other counts, so names and counts disagree in some of the
    // seeds.
    const std::string names = "Frame#\tTime\tLeft Knee\t\t\tUnnamed\t\t\t\n\t\tX1\tY1\tZ1\tX2\tY2\tZ2\t\n\n";
    // The rows show blank cells for the first marker, nine numbers where two markers need six, and
    // a row that stops after one point with a bad value in it.
    out.Add("PathFileType\t3\t(X/Y/Z)\tf.trc\nDataRate\tCameraRate\tNumFrames\tNumMarkers\tUnits\n"
            "60\t60\t3\t2\tcm\n" + names +
            "1\t0.000\t\t\t\t10\t20\t30 \n2\t0.017\t1\t2\t3\t4\t5\t6\t7\t8\t9 \n3\t0.033\t1\tnan\t3\n");
    const std::string keys = "PathFileType\t4\t(X/Y/Z)\tf\nDataRate\tCameraRate\tNumFrames\tNumMarkers\tUnits\t"
                             "OrigDataRate\tOrigDataStartFrame\tOrigNumFrames\n";
    out.Add(keys + "120\t120\t2000000000\t2\tmm\t120\t61\t10\n" + names + "1\t0\t1\t2\t3\t4\t5\t6 \n");
    // The start frame is two thousand million and the rate 1e-9, so dividing one by the other
    // gives 2e18 seconds, far outside what a time in ticks can hold.
    out.Add(keys + "1e-9\t1\t1\t2\tm\t1\t2000000000\t1\n" + names);
    out.Add(keys + "30\t30\t1\t2000000000\tmm\t30\t1\t1\n" + names);
    // From here the seeds are side files of three lines: a time code, the name of its standard and
    // the rate. The next two stand on the last frame of a second, 24 at a rate of 25 and 29 at
    // 29.97.
    out.Add("01:00:00:00\nSMPTE\n30\n");
    out.Add("00:00:10:24\nEBU\n25\n");
    out.Add("23:59:59:29\nSystem Clock\n29.97\n");
    // The hours have eleven digits and do not fit in 32 bits. The seed after it has three parts in
    // place of four.
    out.Add("99999999999:00:00:00\nSMPTE\n30\n");
    out.Add("01:00:00\nSMPTE\n30\n");
}

// --- HTR -------------------------------------------------------------------------------

// HTR files: one of the line writers, hand-made ones in other units and
// orders, and a few damaged ones.
void HtrReaderSeeds(SeedFolder& out)
{
    {
        moxtest::TempDir dir;
        const std::string path = dir.File("written.htr");
        YHtrFile file(false);
        // Open answers zero for success, hence the negation. If the file cannot be opened, this
        // seed is skipped and the hand-made ones remain.
        if (!file.Open(path.c_str(), "w")) {
            file.WriteHeader(3, 2, 30);
            file.WriteHierarchySection();
            // A null parent marks the top of the hierarchy. Each later segment names one already
            // written, so the three form a chain.
            file.WriteHierarchy("Hips", nullptr);
            file.WriteHierarchy("Spine", "Hips");
            file.WriteHierarchy("Head", "Spine");
            file.WriteBasePositionSection();
            file.WriteBasePosition("Hips", YVector4(10, 900, 20, 1), YVector4(0, 0, 0, 0), 150);
            file.WriteBasePosition("Spine", YVector4(0, 150, 0, 1), YVector4(0, 0, 90, 0), 300);
            file.WriteBasePosition("Head", YVector4(0, 300, 0, 1), YVector4(10, 20, 30, 0), 100);
            // The blocks come in another order than the hierarchy, with the end of the chain
            // first, so a reader has to find the segment by the name in the block.
            for (const char* name : {"Head", "Hips", "Spine"}) {
                file.WriteFrameSection(name);
                file.WriteFrame(1, YVector4(0, 0, 0, 1), YVector4(0, 0, 0, 0));
                file.WriteFrame(2, YVector4(100, 0, -50, 1), YVector4(30, 45, -90, 0));
            }
            file.WriteEndOfFile();
            // The results of the line writers are not looked at one by one. The seed is added when
            // closing answers zero, and it is read after that, when the file is complete.
            if (!file.Close())
                out.Add(ReadBytes(path));
        }
    }
    // Three segments in a chain with their base positions, shared by several headers below. A
    // header that states another count than three disagrees with it.
    const std::string hierarchy = "[SegmentNames&Hierarchy]\nroot GLOBAL\narm root\nhand arm\n"
                                  "[BasePosition]\nroot 1 2 3 0.1 0.2 0.3 4\narm 0 1 0 0 0 1 2\n"
                                  "hand 0 2 0 0 1 0 0.5\n";
    const std::string frames = "[hand]\n1 0 0 0 0 0 0 1\n2 1 1 1 0.5 0 0 1\n[arm]\n1 0 0 0 0 0 0 1\n"
                               "2 0 0 0 0 0.5 0 1\n[root]\n1 0 0 0 0 0 0 1\n2 3 2 1 0 0 0.5 1\n[EndOfFile]\n";
    // Other units, another rotation order and another bone axis than the written file, with a
    // scale of 2, so each conversion in the reader has work to do.
    out.Add("[Header]\nFileType htr DataType HTRS\nNumSegments 3 NumFrames 2\nDataFrameRate 24\n"
            "EulerRotationOrder XYZ\nCalibrationUnits in\nRotationUnits Radians\nBoneLengthAxis Z\n"
            "ScaleFactor 2\n" + hierarchy + frames);
    out.Add("# comment\n[Header]\nNumSegments 3\nNumFrames 1\nEulerRotationOrder YZX\nCalibrationUnits cm\n"
            "BoneLengthAxis X\n" + hierarchy + "[root]\n1 0 0 0 0 0 0 1\n[arm]\n1 0 0 0 0 0 0 1\n[hand]\n"
            "1 0 0 0 0 0 0 1\n");
    // The blocks hold two rows each against a promised two thousand million, and the rate is zero.
    out.Add("[Header]\nNumSegments 3\nNumFrames 2000000000\nDataFrameRate 0\n" + hierarchy + frames);
    // The first segment is its own parent, while the second hangs from the top as it should.
    out.Add("[Header]\nNumSegments 2\nNumFrames 1\n[SegmentNames&Hierarchy]\na a\nb GLOBAL\n[BasePosition]\n"
            "a 0 0 0 0 0 0 1\nb 0 0 0 0 0 0 1\n[a]\n1 0 0 0 0 0 0 1\n[b]\n1 0 0 0 0 0 0 1\n");
    out.Add("[Header]\nNumSegments 0\nScaleFactor 0\n[SegmentNames&Hierarchy]\n[BasePosition]\n[EndOfFile]\n");
    // Three blocks for three segments, but one name comes twice and the third segment gets none.
    // Counting blocks alone would not notice.
    out.Add("[Header]\nNumSegments 3\nNumFrames 2\n" + hierarchy + "[arm]\n1 0 0 0 0 0 0 1\n2 0 0 0 0 0 0 1\n"
            "[arm]\n1 0 0 0 0 0 0 1\n2 0 0 0 0 0 0 1\n[root]\n1 0 0 0 0 0 0 1\n2 0 0 0 0 0 0 1\n");
}

// --- ASF skeletons -----------------------------------------------------------------

void AsfReaderSeeds(SeedFolder& out)
{
    // First byte: options (see AsfReader.cpp); then the file.
    const std::string bone = " begin\n  id 1\n  name a\n  direction 0 1 0\n  length 2\n  axis 0 0 90 XYZ\n"
                             "  dof rx ry rz\n  limits (-160 20)\n  (-inf inf)\n  (-10 10)\n end\n";
    // The shared bone has three degrees of freedom and three pairs of limits, so the two lists
    // agree. The texts put it into complete files, into sections in the wrong order, into a bone
    // that is its own parent and into repeated sections.
    const std::string texts[] = {
        ":version 1.10\n:name seed\n:units\n  mass 1\n  length 0.45\n  angle rad\n:documentation\n  text\n"
        ":root\n  order TX TY TZ RX RY RZ\n  axis XYZ\n  position 0 0 0\n  orientation 0 0 0\n:bonedata\n" +
            bone +
            " begin\n  name b\n  direction 1 0 0\n  length 1\n  axis 0 0 0 zyx\n end\n"
            " begin\n  name c\n  direction 0 0 1\n  length 0\n  axis 0 0 0 xyz\n  dof tx l\n end\n"
            ":hierarchy\n begin\n  root a\n  a b c\n end\n:skin\n x.asf\n",
        ":bonedata\n" + bone + ":root\n:hierarchy\n",
        ":root\n:bonedata\n" + bone + ":hierarchy\n begin\n  a a\n end\n",
        ":root\n  order tx ty tz rx ry rz tx\n:hierarchy\n",
        ":root\n:root\n:bonedata\n" + bone + ":hierarchy\n begin\n  root a\n end\n:other\n:skin\n",
        // Numbers out of range and infinities, in every field that takes one.
        ":units\n  length 1e-320\n  mass -inf\n:root\n  position 1e308 -1e308 inf\n  orientation 1e308 0 -inf\n"
        ":bonedata\n begin\n  name a\n  direction 1e308 1e308 0\n  length 1e308\n  axis 1e300 -1e300 inf xyz\n"
        "  dof rx\n end\n begin\n  name b\n  direction 0 0 0\n  length -inf\n  dof ry tz\n end\n"
        ":hierarchy\n begin\n  a b\n end\n",
    };
    // Five option bytes with six texts make thirty seeds. The bytes 1, 2 and 4 set one bit each, 0
    // sets none and 7 sets all three.
    for (int pick : {0, 1, 2, 4, 7})
        for (const std::string& text : texts)
            out.Add(static_cast<char>(pick) + text);
}

// --- AMC -------------------------------------------------------------------------------

// Motion for the bones of fuzz/AmcSkeleton.h.
void AmcReaderSeeds(SeedFolder& out)
{
    // Four frames used by two seeds. The single value of one bone goes from 10 to 40, while
    // another bone gets seven values, so that a line can hold more than its bone takes.
    std::string frames;
    for (int f = 1; f <= 4; ++f)
        frames += std::to_string(f) + "\nroot 1.5 2 -3 10 20 30\nlfemur 5 -10 15\nltibia " +
                  std::to_string(10 * f) + "\nrfemur 1 2 3 4 5 6 7\n";
    out.Add(":FULLY-SPECIFIED\n:DEGREES\n" + frames);
    // The header lists frames 1 to 3 while four follow, and it has an unknown key, so a reader has
    // to choose which to believe and what to skip.
    out.Add("# comment\n:FORMAT other\n:SAMPLES-PER-SECOND 120\n:FRAME-RANGE 1-3\n:ASF-FILE fuzz.asf\n"
            ":UNKNOWN x\n" + frames);
    // A negative rate, a range that runs backwards, a frame number with a fraction, a bone without
    // values and the same bone twice in a frame.
    out.Add(":SAMPLES-PER-SECOND -30\n:FRAME-RANGE 10-5\n1.5\nroot\n2\nroot 1 2\nroot 3\n");
    out.Add(":FORMAT FIRSTFRAME-INDEXED\n1\nroot 0 0 0 0 0 0\n");
    out.Add("1\nroot 0 0 0 0 0 0\nlfemur 1 x 3\n2\nrfemur 1e300 inf nan\n1e300\nltibia 1\n");
    // The frames come in the order 3, 1, 2, and the last one names a bone that "unknown" stands
    // for, so no bone of the skeleton matches it.
    out.Add("3\nlfemur 1 2 3\n1\nlfemur 4 5 6\n2\nunknown 0\n");
}

// --- C3D -------------------------------------------------------------------------------

// Files of the C3D marker file in both point forms, hand-made files of the
// three processor formats with the parameters the reader consults, and the
// real captures scripts/setup took out of their package.
void C3dFileSeeds(SeedFolder& out)
{
    // The sign of the scale selects the form of the points: in this format a negative scale means
    // that they are stored as floating-point numbers, and a positive one as scaled integers.
    for (double scale : {1.0, -1.0}) {
        moxtest::TempDir dir;
        const std::string path = dir.File("seed.c3d");
        YC3dFile file;
        const std::vector<YString> names = {YString("Actor:Head"), YString("Hip"), YString("Hand")};
        bool written = file.Open(path.c_str(), "wb") == 0 && file.WriteHeader(3, YTime(), 4, 60.0, scale) &&
                       file.WriteMarkerNames(names);
        for (int f = 0; written && f < 4; ++f) {
            // The second point is marked as occluded in the third frame alone. Multiplying by 1.0
            // makes the first number a double, which the braces need, as they do not accept an int
            // variable.
            const YVector4 points[3] = {{1.0 * f, 2, 3, 0}, {4, 5.5, -6, f == 2 ? 1.0 : 0.0}, {7, 8, 9, 0}};
            written = file.WriteFrame(points, 3, YTime(), f + 1);
        }
        // A file that fails is left out rather than ending the program, unlike in WriteMarkerSeed.
        // The file is closed before it is read back.
        if (written && file.WriteEnd() && file.Close() == 0)
            out.Add(ReadBytes(path));
    }
    // The three processors store numbers in different ways, so the same parameters and points are
    // written once in each form.
    for (int processor : {c3dtest::kIntel, c3dtest::kDec, c3dtest::kMips}) {
        c3dtest::Bytes records(processor);
        c3dtest::WriteParameter(records, "UNITS", 1, -1, {2}, "cm");
        c3dtest::WriteParameter(records, "X_SCREEN", 1, -1, {2}, "-Z");
        c3dtest::WriteParameter(records, "Y_SCREEN", 1, -1, {2}, "+Y");
        c3dtest::WriteParameter(records, "USES_PREFIXES", 1, 1, {}, "\x01");
        c3dtest::WriteGroup(records, "TIMECODE", 2);
        // The four words are encoded for the same processor as the rest of the file; in another
        // byte order they would read as other numbers.
        c3dtest::WriteParameter(records, "TIMECODES", 2, 2, {4}, c3dtest::Words(processor, {1, 2, 3, 4}), 0);
        // Two markers in two frames with four numbers each. The fourth is -1 for the second marker
        // in the first frame, which in this format marks a point without a valid measurement.
        out.Add(c3dtest::FloatFile(processor, {"A:One", "B"}, {{1, 2, 3, 0, 4, 5, 6, -1}, {7, 8, 9, 0, 1, 2, 3, 0}},
                                   records.mBytes));
    }
    std::error_code missing;
    // No limit on size is applied to these captures, unlike the object and scene files of the same
    // folder.
    const fs::path real = fs::path(MOX_SOURCE_DIR) / "build" / "real-files";
    // A worktree may link the folder of the main checkout's.
    for (const auto& entry :
         fs::recursive_directory_iterator(real, fs::directory_options::follow_directory_symlink, missing))
        if (entry.is_regular_file() && entry.path().extension() == ".c3d")
            out.Add(ReadBytes(entry.path().string()));
}

// --- VPM ------------------------------------------------------------------------------

void VpmReaderSeeds(SeedFolder& out)
{
    // A file of our own writer: two markers over four frames.
    {
        moxtest::TempDir dir;
        YMoxObjectManager manager;
        YMoxScene* scene = manager.CreateScene();
        // The names carry a prefix before the colon, so a reader has to deal with it when it makes
        // node names.
        const char* names[2] = {"Actor:Left Hand", "Actor:Hip"};
        YMoxNode* nodes[2] = {};
        for (int m = 0; m < 2; ++m) {
            nodes[m] = manager.CreateNode(names[m]);
            if (!nodes[m] || !scene->GetRootNode()->AddChild(nodes[m]))
                return;
            // The writer's seed rests on selected nodes, so each marker is selected as it is added
            // to the scene.
            nodes[m]->SetSelected(true);
        }
        // The take reaches the nodes that are there.
        if (!scene->CreateTake("Walk") || !scene->SetCurrentTake("Walk"))
            return;
        for (int m = 0; m < 2; ++m) {
            YMoxNode* const node = nodes[m];
            for (int f = 0; f < 4; ++f) {
                const YTime time(f * (YTime::kTicksPerSecond / 30));
                // The two markers differ by one in height: the first goes from 100 to 103 and the
                // second from 101 to 104. A reader that mixed up the segments would show it.
                node->GetCurrentTakeNode()->GetTranslationY()->KeyAppend(time, 100.0f + f + m);
                node->GetCurrentTakeNode()->GetRotationZ()->KeyAppend(time, 30.0f * f);
            }
        }
        YMoxWriterVpm writer(&manager);
        std::unique_ptr<YStreamOptions> options = writer.CreateOptions();
        auto* motion = static_cast<YStreamOptionsMotion*>(options.get());
        motion->SetFrameCount(4);
        const std::string path = dir.File("seed.vpm");
        // The time mode is set before the file is opened, and a failure at any step leaves just
        // this seed out.
        if (motion->SetTimeMode(0, 30.0) && writer.Open(path.c_str()) && writer.Write(scene, options.get()) &&
            writer.Close())
            out.Add(ReadBytes(path));
    }
    // Hand-made: the shapes the reader's tests meet.
    const std::string titles = "XTRAN\tYTRAN\tZTRAN\tXROT\tYROT\tZROT\tXSCALE\tYSCALE\tZSCALE\n"
                               "INCHES\tINCHES\tINCHES\tDEGREES\tDEGREES\tDEGREES\tPERCENT\tPERCENT\tPERCENT\n";
    // Builds one segment from its name, its two numbers as text and its rows. The numbers are text
    // so that values which are no valid count or time can be written as they are.
    const auto segment = [&titles](const char* name, const char* frames, const char* frameTime, const char* rows) {
        return std::string("Segment:\t") + name + "\nFrames:\t" + frames + "\nFrame Time:\t" + frameTime + "\n" +
               titles + rows;
    };
    // Nine numbers, one for each title: position, rotation and scale, the last in percent, so 100
    // leaves the size as it is.
    const char* row = "1 2 3 0 0 90 100 100 100\n";
    out.Add(segment("Hip", "2", "0.033333", "1 2 3 0 0 90 100 100 100\n1 2 3 0 0 90 50 50 50\n"));
    // Two segments of the same name in one file, so a reader has to decide whether they share a
    // node.
    out.Add(segment("Hip", "1", "0.04", row) + segment("Hip", "1", "0.04", row));
    // The middle segment promises three frames and has one row, so the title of the next segment
    // stands where a row is expected.
    out.Add(segment("Hip", "1", "0.04", row) + segment("Knee", "3", "0.04", row) + segment("Foot", "1", "0.04", row));
    out.Add(segment("Hip", "1", "0.04", row) + segment("Knee", "-1", "0.04", row));
    out.Add(segment("Hip", "1", "0.04", row) + segment("Knee", "1", "0", row));
    out.Add(segment("Hip", "2000000000", "0.04", row));
    // The frame count is the largest 32-bit number, so adding one to it overflows in 32 bits. The
    // frame time is close to zero at the same time.
    out.Add(segment("Hip", "1", "0.04", row) + segment("Knee", "2147483647", "1e-300", row));
    out.Add(segment("Hip", "1", "inf", "1 2 nan 0 0 90 100 100 100\n"));
    // 2e38 fits a single-precision number, but the unit is inches: times 2.54 it is about 5.1e38,
    // past the limit of about 3.4e38. The last value is too large even for a double.
    out.Add(segment("Hip", "1", "0.04", "2e38 2 3 0 0 90 100 100 1e999\n"));
    out.Add(segment("Hip", "0", "0.04", ""));
    // Carriage returns at the line ends, and title lines of one letter where the others name nine
    // columns.
    out.Add("Segment:\tHip\r\nFrames:\t1\r\nFrame Time:\t0.04\r\nX\r\nI\r\n1 2 3 4 5 6 7 8 9\r\n");
}

// MOV files: two markers of our own writer (every group, and translation
// only from a late start), and hand-made rows: short ones, words, repeated
// and falling times, values past single precision, a wide first line.
void MovReaderSeeds(SeedFolder& out)
{
    // The first round writes each group of channels. The second leaves out rotation and scaling,
    // so its rows are shorter and a reader has to work out the columns from the row itself.
    for (const bool allGroups : {true, false}) {
        moxtest::TempDir dir;
        YMoxObjectManager manager;
        YMoxScene* scene = manager.CreateScene();
        YMoxNode* nodes[2] = {manager.CreateNode("A"), manager.CreateNode("B")};
        for (YMoxNode* node : nodes) {
            if (!node || !scene->GetRootNode()->AddChild(node))
                return;
            // Nodes are selected and in the scene before the take is made, which the keys set
            // further down depend on.
            node->SetSelected(true);
        }
        // The nodes take part in the take made after them.
        if (!scene->CreateTake("Walk") || !scene->SetCurrentTake("Walk"))
            return;
        for (int m = 0; m < 2; ++m) {
            YMoxNode* node = nodes[m];
            for (int f = 0; f < 4; ++f) {
                const YTime time(f * (YTime::kTicksPerSecond / 30));
                node->GetCurrentTakeNode()->GetTranslationX()->KeyAppend(time, 10.0f * f + m);
                node->GetCurrentTakeNode()->GetRotationZ()->KeyAppend(time, 45.0f * f);
            }
        }
        YMoxWriterMov writer(&manager);
        std::unique_ptr<YStreamOptions> options = writer.CreateOptions();
        auto* motion = static_cast<YStreamOptionsMotion*>(options.get());
        motion->SetFrameCount(4);
        // The start at 100 seconds lies far behind the last key at a tenth of a second, so the
        // written rows repeat the final position and their times do not begin at zero.
        if (!allGroups) {
            static_cast<void>(motion->SetOption(YStreamOptionsMotion::eRotation, 0));
            static_cast<void>(motion->SetOption(YStreamOptionsMotion::eScaling, 0));
            motion->SetStartTime(YTime(100 * YTime::kTicksPerSecond));
        }
        const std::string path = dir.File("seed.mov");
        if (motion->SetTimeMode(0, 30.0) && writer.Open(path.c_str()) && writer.Write(scene, options.get()) &&
            writer.Close())
            out.Add(ReadBytes(path));
    }
    out.Add("0 1 2 3\n0.04 1 2 4\n");
    // After a complete first row come one with two values, one with a word, an empty line and one
    // with too many values whose time repeats an earlier one.
    out.Add("0 1 2 3 4 5 6 7 8 9\n0.05 1 2\n0.09 1 x 3\n\n0.09 1 2 3 4 5 6 7 8 9 10 11\n");
    // Times that stay the same, fall below zero and repeat, and a value of 1e39, which a double
    // holds and a single-precision number does not.
    out.Add("0 1 2 3\n0 1 2 3\n-1 1 2 3\n0.04 1 2 3\n0.04 inf\n1e-320 nan 1e39 3\n");
    out.Add("Time X Y Z\n0 1 2 3\n");
    out.Add("inf 1 2 3\n");
    // Tabs and carriage returns, a negative zero, a hexadecimal number and a plus sign, at times
    // so large that adding a frame to them changes nothing.
    out.Add("1e300\t-0\t0x10\t+5\r\n2e300\t1\t2\t3\r\n");
    // A first line of 400 numbers sets a wide table, and the rows after it hold one number each.
    // Memory taken by columns times rows would be far more than the file.
    std::string wide;
    for (int i = 0; i < 400; ++i)
        wide += "1 ";
    out.Add(wide + "\n0\n0\n0\n0\n");
}

// --- BRD -------------------------------------------------------------------------------

// A file of the BRD writer (two selected nodes over four frames) and the
// hostile shapes of the reader's tests.
void BrdReaderSeeds(SeedFolder& out)
{
    {
        moxtest::TempDir dir;
        YMoxObjectManager manager;
        YMoxScene* scene = manager.CreateScene();
        YMoxNode* arm = manager.CreateNode("Arm");
        YMoxNode* hand = manager.CreateNode("Hand");
        // The second node hangs below the first, so its movement is relative to another written
        // node and not to the root.
        if (!scene || !arm || !hand || !scene->GetRootNode()->AddChild(arm) || !arm->AddChild(hand))
            return;
        arm->SetSelected(true);
        hand->SetSelected(true);
        // The child stands 10 above its parent, so the turning of the arm moves it and its written
        // position changes over the frames.
        hand->SetLclTranslation(YVector4(0, 10, 0, 0));
        if (!scene->CreateTake("Capture") || !scene->SetCurrentTake("Capture"))
            return;
        for (int f = 0; f < 4; ++f) {
            const YTime time(f * (YTime::kTicksPerSecond / 30));
            // Over the four frames the arm moves from 0 to 6 and turns to 90 degrees, while the
            // hand turns to -135 degrees.
            arm->GetCurrentTakeNode()->GetTranslationX()->KeyAppend(time, 2.0f * f);
            arm->GetCurrentTakeNode()->GetRotationZ()->KeyAppend(time, 30.0f * f);
            hand->GetCurrentTakeNode()->GetRotationY()->KeyAppend(time, -45.0f * f);
        }
        YMoxWriterBrd writer(&manager);
        std::unique_ptr<YStreamOptions> options = writer.CreateOptions();
        auto* motion = static_cast<YStreamOptionsMotion*>(options.get());
        motion->SetFrameCount(4);
        const std::string path = dir.File("seed.brd");
        if (motion->SetTimeMode(0, 30.0) && writer.Open(path.c_str()) && writer.Write(scene, options.get()) &&
            writer.Close())
            out.Add(ReadBytes(path));
    }
    // One complete line put in front of several damaged ones, so the reader has accepted something
    // before it meets the bad line. The number after the frame is the sensor, and the four after Q
    // are a rotation.
    const std::string good = "0 1 P 0 0 0 Q 0 0 0 1 0 0\n";
    // Two lines for one sensor, the first separated by spaces and the second by tabs.
    out.Add("1 7 P 1 2 3 Q 0 0 0 1 0 0\n2\t7\tP\t1\t2\t4\tQ\t0\t0\t0\t1\t0\t33333\n");
    // Frames and sensors come in mixed order, 12 before 10, and the last two lines are both frame
    // 12 of sensor 3, so a reader has to sort them and settle the repeat.
    out.Add("12 9 P 1 1 1 Q 0 0 0 1 0 200000\n10 9 P 5 5 5 Q 0 0 0 1 0 100000\n10 3 P 7 0 0 Q 0 0 0 1 0 100000\n"
            "12 3 P 9 0 0 Q 0 0 0 1 0 200000\n12 3 P 8 0 0 Q 0.5 0.5 0.5 0.5 0 200000\n");
    // The rotation has a single part of 1e-155. Its square is 1e-310, below the normal range of a
    // double, so a length worked out from squares loses precision. The other line has a rotation
    // of length zero.
    out.Add(good + "2 1 P 0 0 0 Q 1e-155 0 0 0 0 0\n1 1 P 0 0 0 Q 0 0 0 0 1 0\n");
    // The frame jumps from 1 to two thousand million, so keys or memory for each frame in between
    // would never end.
    out.Add(good + "2000000000 1 P 0 0 0 Q 0 0 0 1 1 0\n");
    // The last two frame numbers that fit in 32 bits. A loop that counts past the final one, or a
    // count of last minus first plus one done in the wrong order, overflows.
    out.Add("2147483646 1 P 0 0 0 Q 0 0 0 1 0 0\n2147483647 1 P 0 0 0 Q 0 0 0 1 1 0\n");
    out.Add(good + "1 1 P nan 0 0 Q 0 0 0 1 0 0\n");
    out.Add(good + "1 1 P 1e39 0 0 Q 1e999 0 0 1 1e9 inf\n");
    // The file breaks off inside the rotation, without a line end.
    out.Add(good + "1 1 P 0 0 0 Q 0 0");
    // The mark before the position is a small letter and the one before the rotation is absent,
    // though all the numbers are there.
    out.Add(good + "1 1 p 0 0 0 0 0 0 1 0 0\n");
}

// Motion for the bones of fuzz/AmcSkeleton.h.
int main(int argc, char** argv)
{
    // A wrong call answers 2 and a target without seeds answers 1, so a script can tell the two
    // apart.
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    const fs::path root = argv[1];
    // Each row ties a target's name to the function that fills its folder. The name is used as the
    // output folder and to find the target's held-back inputs, so it has to match the folder names
    // of the targets. The C3D maker serves two targets.
    struct {
        const char* target;
        void (*make)(SeedFolder&);
    } const makers[] = {
        {"fieldfile", FieldFileSeeds}, {"registry", RegistrySeeds}, {"timetext", TimeTextSeeds},
        {"path", PathSeeds},           {"string", StringSeeds},       {"fcurve", FCurveSeeds},
        {"fcurvenode", FCurveNodeSeeds}, {"tiff", TiffSeeds},        {"settingsfile", SettingsFileSeeds},
        {"moxcharacters", MoxCharactersSeeds}, {"moxreader", MoxReaderSeeds},
        {"lwenvelopekeys", LwEnvelopeKeysSeeds},
        {"dxfreader", DxfReaderSeeds},         {"objreader", ObjReaderSeeds},
        {"motiontext", MotionTextSeeds},
        {"htrimport", HtrImportSeeds},
        {"htrreader", HtrReaderSeeds},
        {"bvhreader", BvhReaderSeeds},
        {"asfreader", AsfReaderSeeds},         {"amcreader", AmcReaderSeeds},
        {"threedsreader", ThreedsReaderSeeds},
        {"mcdreader", McdReaderSeeds},         {"trcreader", TrcReaderSeeds},
        {"c3dreader", C3dFileSeeds},
        {"mcdfile", McdFileSeeds},             {"trcfile", TrcFileSeeds},
        {"c3dfile", C3dFileSeeds},
        {"vpmreader", VpmReaderSeeds},
        {"movreader", MovReaderSeeds},
        {"brdreader", BrdReaderSeeds},
    };
    for (const auto& m : makers) {
        // A new folder object for each row starts with an empty set and the number zero, so
        // duplicates are removed within one target and the same seed may appear in several.
        SeedFolder out(root, m.target);
        m.make(out);
        // Makers may return early without a message, and this test is what notices when nothing
        // was written. The run stops at the first such target, and the ones after it in the table
        // get no seeds.
        if (out.Count() == 0) {
            std::fprintf(stderr, "no seeds for %s\n", m.target);
            return 1;
        }
        std::printf("%s: %d seeds\n", m.target, out.Count());
    }
    return 0;
}
