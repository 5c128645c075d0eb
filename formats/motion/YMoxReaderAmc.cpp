/*
 * Reads the motion of an AMC file onto a skeleton that an earlier ASF step left in the options,
 * then keys it on the nodes of the scene as a new take. Open and GetReadOptions prepare the file
 * and the options; Read checks its inputs and leaves the work to ReadInto. There the frames go
 * onto the bones first, and the scene is touched only once they have all been read. The options
 * carry both the skeleton and the time span, so the same object should serve the ASF read and this
 * one.
 */
#include "formats/motion/YMoxReaderAmc.h"

#include <string>
#include <unordered_set>
#include <vector>

#include "fileio/YStreamOptionsMotion.h"
#include "formats/motion/YAmcFile.h"
#include "formats/motion/YAmcFormat.h"
#include "formats/motion/YMoxAsfScene.h"
#include "kernel/YAllocationGuard.h"
#include "kernel/YPath.h"
#include "scene/YMoxObjectManager.h"
#include "scene/YMoxScene.h"
#include "scene/YTakeInfo.h"
#include "scene/node/YMoxNode.h"

YMoxReaderAmc::YMoxReaderAmc(YMoxObjectManager* manager) : YMoxReader(manager) {}

YMoxReaderAmc::~YMoxReaderAmc()
{
    if (mFile)
        Close();
}

// The file object is made inside the guard, so running out of memory ends in the same error as a
// file that does not open.
bool YMoxReaderAmc::Open(const char* fileName)
{
    if (mFile)
        Close();
    const bool opened = YRunGuarded(
        [&] {
            mFile = std::make_unique<YAmcFile>(false);
            // Open answers true on failure.
            if (!fileName || mFile->Open(fileName, "r")) {
                mFile.reset();
                return false;
            }
            mFileName = fileName;
            return true;
        },
        [](const char*) {});
    if (!opened) {
        // Also covers a failure after the file was opened, such as storing its name. IsOpen tests
        // just mFile, so a leftover object would pass for an open file.
        mFile.reset();
        GetError().SetLastErrorID(eFileNotOpened);
    }
    return opened;
}

bool YMoxReaderAmc::Close()
{
    if (!mFile) {
        GetError().SetLastErrorID(eFileNotOpened);
        return false;
    }
    mFile.reset();
    mFileName.Clear();
    return true;
}

std::unique_ptr<YStreamOptions> YMoxReaderAmc::GetReadOptions(bool /*scanContent*/)
{
    if (!mFile) {
        GetError().SetLastErrorID(eFileNotOpened);
        return nullptr;
    }
    std::unique_ptr<YStreamOptionsMotion> options;
    const bool read = YRunGuarded(
        [&] {
            options = YStreamOptionsMotion::Create();
            if (!options)
                return false;
            options->SetOption(YStreamOptionsMotion::eImportCreateReferenceNode, 1);
            options->SetOption(YStreamOptionsMotion::eImportDummyNodes, 0);
            options->SetOption(YStreamOptionsMotion::eImportLimits, 0);
            // Answers true on success, the reverse of the file's Open. The values read from the
            // file are added to the defaults set above.
            return mFile->ReadOptions(*options);
        },
        [](const char*) {});
    if (!read) {
        GetError().SetLastErrorID(eFileCorrupted);
        return nullptr;
    }
    return options;
}

bool YMoxReaderAmc::Read(YMoxScene* scene, YStreamOptions* options)
{
    if (!mFile) {
        GetError().SetLastErrorID(eFileNotOpened);
        return false;
    }
    if (!options || !options->IsA(YStreamOptionsMotion::StaticClassId())) {
        GetError().SetLastErrorID(eOptionsNotSet);
        return false;
    }
    auto& motion = static_cast<YStreamOptionsMotion&>(*options);
    // The skeleton is checked before the scene, so options without one give the specific text even
    // when the scene is missing too.
    YMoxAsfScene* skeleton = FindAsfSkeleton(motion);
    if (!skeleton || !skeleton->mRoot) {
        GetError().SetLastError(eOptionsNotSet, amcformat::kNoSkeleton);
        return false;
    }
    if (!scene || !scene->GetRootNode()) {
        GetError().SetLastErrorID(eOptionsNotSet);
        return false;
    }
    return YRunGuarded([&] { return ReadInto(*scene, motion, *skeleton); },
                       [this](const char*) { GetError().SetLastErrorID(eFileCorrupted); });
}

bool YMoxReaderAmc::ReadInto(YMoxScene& scene, YStreamOptionsMotion& options, YMoxAsfScene& skeleton)
{
    // Options that say nothing of the motion's span (no frames, as an ASF
    // read leaves them) take the file's own rate, start and frame count, so
    // one options object serves the skeleton and its motion.
    if (options.GetFrameCount() == 0 && !mFile->ReadOptions(options)) {
        GetError().SetLastErrorID(eFileCorrupted);
        return false;
    }
    if (!mFile->ReadFrames(skeleton, options)) {
        GetError().SetLastErrorID(eFileCorrupted);
        return false;
    }
    // The name is settled before the take is stored, while the scene lists just the takes it held
    // before this read.
    const YString take = MakeTakeName(mFileName.Buffer(), scene);
    const bool reference = options.GetOption(YStreamOptionsMotion::eImportCreateReferenceNode) == 1;
    const bool limits = options.GetOption(YStreamOptionsMotion::eImportLimits) == 1;
    YMoxNode* parent = FindParentNode(scene, skeleton, reference);
    if (!parent) {
        GetError().SetLastErrorID(eUnidentifiedError);
        return false;
    }
    // Hangs the skeleton's nodes below the parent and keys them under the take name. If StoreTake
    // fails after this, the nodes and their keys stay in the scene.
    skeleton.ApplyToScene(GetManager(), parent, take.Buffer(), limits);
    if (!StoreTake(scene, options, take)) {
        GetError().SetLastErrorID(eUnidentifiedError);
        return false;
    }
    return true;
}

// Gives the root itself, or a reference node named after the skeleton. An existing node of that
// name is reused, so reading several motions for one skeleton does not pile up reference nodes.
YMoxNode* YMoxReaderAmc::FindParentNode(YMoxScene& scene, const YMoxAsfScene& skeleton, bool reference)
{
    YMoxNode* root = scene.GetRootNode();
    if (!reference)
        return root;
    const std::string name = std::string(skeleton.GetName()[0] ? skeleton.GetName() : amcformat::kUnnamedSkeleton) +
                             amcformat::kReferenceSuffix;
    YMoxNode* node = root->FindChild(name.c_str(), true);
    if (!node)
        node = GetManager()->CreateNode(name.c_str());
    if (!node)
        return nullptr;
    // A new node has no parent yet, and a found one may sit deeper in the tree; both end up
    // directly below the root.
    if (node->GetParent() != root) {
        if (YMoxNode* above = node->GetParent())
            above->RemoveChild(node);
        if (!root->AddChild(node))
            return nullptr;
    }
    return node;
}

bool YMoxReaderAmc::StoreTake(YMoxScene& scene, const YStreamOptionsMotion& options, const YString& take)
{
    YTakeInfo info;
    info.mName = take;
    const YTime start = options.GetStartTime();
    YTime stop = start;
    // The first frame lies on start, so 5 frames span 4 periods. Without the test, a count of 0
    // would put stop one period before start.
    if (options.GetFrameCount() > 0)
        stop = start + options.GetFramePeriod() * (static_cast<int64_t>(options.GetFrameCount()) - 1);
    info.mLocalTimeStart = start;
    info.mLocalTimeStop = stop;
    info.mReferenceTimeStart = start;
    info.mReferenceTimeStop = stop;
    if (!scene.SetTakeInfo(info))
        return false;
    // The objects without the take (the reference node, end nodes, anything
    // else in the scene) keep their default take: not a failure here.
    static_cast<void>(scene.SetCurrentTake(take.Buffer()));
    return true;
}

YString YMoxReaderAmc::MakeTakeName(const char* path, const YMoxScene& scene)
{
    YString base = GetFileName(path ? path : "", false);
    // A take needs a name: a file named only by its extension gets one.
    if (base.IsEmpty())
        base = amcformat::kUnnamedTake;
    std::vector<YString> names;
    scene.FillTakeNameArray(names);
    std::unordered_set<std::string> taken;
    for (const YString& held : names)
        taken.emplace(held.Buffer());
    // The number is added to the base name, not to the last attempt. For walk.amc in a scene
    // holding "walk" and "walk 1", the loop tries both and ends with "walk 2". It must end, since
    // the scene holds a finite number of names.
    std::string name = base.Buffer();
    for (int counter = 1; taken.count(name) != 0; ++counter)
        name = std::string(base.Buffer()) + " " + std::to_string(counter);
    return YString(name.c_str());
}
