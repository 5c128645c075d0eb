/*
 * Reads an ASF skeleton, builds its nodes and hangs them in the scene, then leaves the skeleton in
 * the options for a motion read to use. Read checks the inputs, ReadSkeleton parses the file and
 * builds a detached node tree, and Attach joins that tree to the root. Because the tree stays
 * detached until its names are checked, a failure up to that point leaves the scene's hierarchy
 * unchanged.
 */
#include "formats/motion/YMoxReaderAsf.h"

#include <new>

#include "fileio/YStreamOptionsMotion.h"
#include "formats/motion/YAsfFile.h"
#include "formats/motion/YAsfFormat.h"
#include "formats/motion/YMoxAsfScene.h"
#include "kernel/YPath.h"
#include "object/YPlug.h"
#include "scene/YMoxObjectManager.h"
#include "scene/YMoxScene.h"
#include "scene/node/YMoxNode.h"

namespace {

constexpr const char kProgressText[] = "Reading ASF node hierarchy";
constexpr const char kDuplicateText[] = "Duplicate names found in ";
constexpr const char kReferenceSuffix[] = ":reference";

} // namespace

YMoxReaderAsf::YMoxReaderAsf(YMoxObjectManager* manager)
    : YMoxReader(manager)
{
}

YMoxReaderAsf::~YMoxReaderAsf() = default;

bool YMoxReaderAsf::Open(const char* fileName)
{
    if (mFile)
        Close();
    std::unique_ptr<YAsfFile> file(new (std::nothrow) YAsfFile(false));
    // The file's Open answers true on failure. The object stays in a local until it is open, so a
    // failed attempt leaves the reader closed.
    if (!fileName || !file || file->Open(fileName, "r")) {
        GetError().SetLastErrorID(eFileNotOpened);
        return false;
    }
    mFile = std::move(file);
    mFileName = fileName;
    return true;
}

bool YMoxReaderAsf::Close()
{
    if (!mFile) {
        GetError().SetLastErrorID(eFileNotOpened);
        return false;
    }
    mFile.reset();
    mFileName.Clear();
    return true;
}

bool YMoxReaderAsf::IsOpen() const { return mFile != nullptr; }

std::unique_ptr<YStreamOptions> YMoxReaderAsf::GetReadOptions(bool)
{
    if (!mFile) {
        GetError().SetLastErrorID(eFileNotOpened);
        return nullptr;
    }
    std::unique_ptr<YStreamOptionsMotion> options = YStreamOptionsMotion::Create();
    if (!options) {
        GetError().SetLastErrorID(eFileCorrupted);
        return nullptr;
    }
    // No frame count or start time is set here, since a skeleton has no motion; the AMC reader
    // fills them in later when the count is still 0.
    options->SetOption(YStreamOptionsMotion::eImportCreateReferenceNode, 1);
    options->SetOption(YStreamOptionsMotion::eImportDummyNodes, 0);
    options->SetOption(YStreamOptionsMotion::eImportLimits, 0);
    return options;
}

bool YMoxReaderAsf::Read(YMoxScene* scene, YStreamOptions* options)
{
    if (!mFile) {
        GetError().SetLastErrorID(eFileNotOpened);
        return false;
    }
    if (!options || !options->IsA(YStreamOptionsMotion::StaticClassId()) || !scene) {
        GetError().SetLastErrorID(eOptionsNotSet);
        return false;
    }
    try {
        return ReadSkeleton(scene, *static_cast<YStreamOptionsMotion*>(options));
    } catch (const std::bad_alloc&) {
        GetError().SetLastErrorID(eFileCorrupted);
        return false;
    }
}

// Owns two things until the end: the skeleton through its smart pointer, and the node tree under
// top by hand. Each failure after BuildNodes therefore has to destroy top, while the skeleton goes
// by itself.
bool YMoxReaderAsf::ReadSkeleton(YMoxScene* scene, YStreamOptionsMotion& options)
{
    YPlugPtr<YMoxAsfScene> skeleton(new YMoxAsfScene());
    options.Progress(0, kProgressText, 0.0f);
    // The option is turned round: dummy nodes are collapsed unless they were asked for with 1.
    const bool collapse = options.GetOption(YStreamOptionsMotion::eImportDummyNodes) != 1;
    if (!mFile->Read(skeleton.get(), collapse)) {
        YString text(GetErrorText(eFileCorrupted));
        text += ": ";
        text += mFile->GetFailure();
        GetError().SetLastError(eFileCorrupted, text);
        return false;
    }
    const bool limits = options.GetOption(YStreamOptionsMotion::eImportLimits) == 1;
    YMoxNode* top = skeleton->BuildNodes(GetManager(), "", limits);
    if (!top) {
        GetError().SetLastErrorID(eFileCorrupted);
        return false;
    }
    YString clashes(kDuplicateText);
    clashes += GetFileName(mFileName, true);
    clashes += ":";
    if (!CheckDuplicateNodeNames(top, clashes)) {
        options.ShowError(clashes, "Ok");
        // The flag takes the nodes below top along with it; none of them is in the scene yet.
        static_cast<void>(GetManager()->DestroyNode(top, true));
        GetError().SetLastError(eFileCorrupted, clashes);
        return false;
    }
    if (!Attach(scene, options, *skeleton, top)) {
        static_cast<void>(GetManager()->DestroyNode(top, true));
        GetError().SetLastErrorID(eFileCorrupted);
        return false;
    }
    // Comes last because release gives up the smart pointer's hold. From here the options keep the
    // skeleton, where the AMC reader looks for it.
    options.SetTargetObject(skeleton.release(), true);
    return true;
}

// Puts top below the root, either directly or through a new reference node. On failure top must
// come back without a parent, because the caller destroys it.
bool YMoxReaderAsf::Attach(YMoxScene* scene, YStreamOptionsMotion& options, const YMoxAsfScene& skeleton,
                           YMoxNode* top)
{
    YMoxNode* root = scene->GetRootNode();
    if (!root)
        return false;
    if (options.GetOption(YStreamOptionsMotion::eImportCreateReferenceNode) != 1)
        return root->AddChild(top);
    // A skeleton without a name falls back to the export name, so the reference node is never
    // called by the bare suffix.
    YString name(skeleton.mName.IsEmpty() ? asf::kExportName : skeleton.mName.GetBuffer());
    name += kReferenceSuffix;
    YMoxNode* reference = GetManager()->CreateNode(name);
    if (!reference)
        return false;
    if (!reference->AddChild(top) || !root->AddChild(reference)) {
        // Top is taken out before the reference node is destroyed, which leaves the caller a
        // single tree to clean up, whichever of the two AddChild calls failed.
        reference->RemoveChild(top);
        static_cast<void>(GetManager()->DestroyNode(reference, false));
        return false;
    }
    return true;
}
