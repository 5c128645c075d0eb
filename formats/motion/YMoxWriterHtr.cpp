#include "formats/motion/YMoxWriterHtr.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <vector>

#include "fileio/YStreamOptionsMotion.h"
#include "formats/motion/YHtrConversion.h"
#include "formats/motion/YHtrFile.h"
#include "kernel/YAllocationGuard.h"
#include "kernel/YMatrix.h"
#include "scene/YMoxScene.h"
#include "scene/node/YMoxNode.h"

namespace {

// Texts of the writer's own.
constexpr char kCannotOpenText[] = "Cannot open file \"%s\" for writing.";
constexpr char kNoRootText[] = "Can not find root node.";
constexpr char kSpacesText[] = "Spaces are not allowed in HTR node names:";
constexpr char kConvertingText[] = "Converting HTR nodes";
constexpr char kWritingText[] = "Writing HTR nodes";
constexpr char kOkButton[] = "OK";
// Longest path quoted by the open failure's text.
constexpr int kQuotedPathMax = 900;

// Whether node lies below the scene's root.
bool IsInScene(const YMoxNode* node, const YMoxScene* scene)
{
    const YMoxNode* top = node;
    while (top->GetParent())
        top = top->GetParent();
    return top != node && top == scene->GetRootNode();
}

// Whole frames per second of a frame period, the nearest whole number (so
// that 29.97 frames per second read back as 30, not 29); 0 for a period
// that is not positive.
int WholeFrameRate(YTime period)
{
    const double seconds = period.GetSecondDouble();
    if (!(seconds > 0.0))
        return 0;
    const double rate = std::round(1.0 / seconds);
    return rate >= static_cast<double>(INT_MAX) ? INT_MAX : static_cast<int>(rate);
}

} // namespace

// The nodes whose evaluation records a write fills: the evaluation base,
// the nodes between it and the export root, and the root's sub-tree. Only
// these, however much else hangs below the base.
class YMoxWriterHtr::EvaluationPath {
public:
    // root lies below base.
    EvaluationPath(YMoxNode* base, YMoxNode* root) : mBase(base), mRoot(root)
    {
        for (YMoxNode* node = root->GetParent(); node && node != base; node = node->GetParent())
            mBetween.push_back(node);
        std::reverse(mBetween.begin(), mBetween.end());
    }

    // The records of the default pose, globals measured from the base.
    void FillDefault()
    {
        for (YMoxNode* node : mBetween)
            node->CacheDefaultLocalMatrix(false);
        mRoot->CacheDefaultLocalMatrix(true);
        Restart();
    }
    // The records at the time, globals measured from the base.
    void Fill(YTime time)
    {
        for (YMoxNode* node : mBetween)
            node->CacheLocalMatrix(time, false);
        mRoot->CacheLocalMatrix(time, true);
        Restart();
        mRoot->UpdateCachedGlobalMatrix(1, true);
    }

private:
    // The base's global is the identity; every other global is computed
    // again below it.
    void Restart()
    {
        mBase->SetCachedGlobalMatrix(YMoxXMatrix());
        for (YMoxNode* node : mBetween)
            node->SetCacheStamp(0, false);
        mRoot->SetCacheStamp(0, true);
        mBase->SetCacheStamp(1, false);
    }

    YMoxNode* mBase;                 // borrowed
    YMoxNode* mRoot;                 // borrowed
    std::vector<YMoxNode*> mBetween; // borrowed, from the base's child down
};

YMoxWriterHtr::YMoxWriterHtr(YMoxObjectManager* manager) : YMoxWriter(manager) {}

YMoxWriterHtr::~YMoxWriterHtr()
{
    // A complete write is put in place, an unfinished one dropped.
    if (mFile)
        static_cast<void>(Close());
}

bool YMoxWriterHtr::Open(const char* fileName)
{
    if (mFile)
        static_cast<void>(Close());
    mComplete = false;
    return YRunGuarded(GetError(), eFileNotOpened, [&] {
        auto file = std::make_unique<YHtrFile>(false);
        // Open answers true on failure.
        if (!fileName || !*fileName || file->Open(fileName, "w")) {
            char text[sizeof(kCannotOpenText) + kQuotedPathMax];
            std::snprintf(text, sizeof(text), kCannotOpenText, fileName ? fileName : "");
            GetError().SetLastError(eFileNotOpened, text);
            return false;
        }
        mFile = std::move(file);
        return true;
    });
}

bool YMoxWriterHtr::Close()
{
    if (!mFile) {
        GetError().SetLastErrorID(eFileNotOpened);
        return false;
    }
    const bool wanted = mComplete;
    mComplete = false;
    bool placed = false;
    if (wanted)
        placed = !mFile->Close(); // Close answers true on failure
    else
        mFile->Abandon();
    mFile.reset();
    if (wanted && !placed) {
        GetError().SetLastErrorID(eOutOfDiskSpace);
        return false;
    }
    return true;
}

bool YMoxWriterHtr::IsOpen() const { return mFile != nullptr; }

std::unique_ptr<YStreamOptions> YMoxWriterHtr::CreateOptions()
{
    std::unique_ptr<YStreamOptionsMotion> options = YStreamOptionsMotion::Create();
    if (options) {
        options->SetOption(YStreamOptionsMotion::eExportFromGlobalPosition, 0);
        options->SetOption(YStreamOptionsMotion::eExportRequireSingleRootNode, 1);
    }
    return options;
}

bool YMoxWriterHtr::CheckNames()
{
    YString text(kSpacesText);
    if (CheckNodeNameSpaces(mRoot, text))
        return true;
    static_cast<void>(mOptions->ShowError(text.Buffer(), kOkButton));
    GetError().SetLastError(eUnidentifiedError, text.Buffer());
    return false;
}

void YMoxWriterHtr::ConvertFrames(EvaluationPath& path, YHtrConversion& conversion, const YMathMatrix* parentMatrix)
{
    const int frames = conversion.GetFrameCount();
    const YTime period = mOptions->GetFramePeriod();
    YTime time = mOptions->GetStartTime();
    for (int i = 0; i < frames; ++i) {
        mOptions->Progress(0, kConvertingText, static_cast<float>(50 * int64_t(i) / frames));
        path.Fill(time);
        conversion.ConvertFrame(i, parentMatrix);
        time += period;
    }
}

bool YMoxWriterHtr::Convert(YMoxScene* scene, YHtrConversion& conversion)
{
    mRoot->BakePivotsIntoAnimation();
    // The evaluation base: the scene's root for global positions, else the
    // root's parent, whose own rotation the root is then measured without.
    const bool fromGlobal = mOptions->GetOption(YStreamOptionsMotion::eExportFromGlobalPosition) == 1;
    YMoxNode* base = fromGlobal ? scene->GetRootNode() : mRoot->GetParent();
    if (!base)
        base = scene->GetRootNode();
    YMathMatrix parentMatrix;
    if (!fromGlobal) {
        const YMathMatrix& baseGlobal = base->GetDefaultGlobalMatrix();
        MatrixSetTranslation(parentMatrix, baseGlobal.m[3][0], baseGlobal.m[3][1], baseGlobal.m[3][2]);
    }
    const YMathMatrix* measure = fromGlobal ? nullptr : &parentMatrix;

    conversion.Build(mRoot);
    EvaluationPath path(base, mRoot);
    path.FillDefault();
    conversion.ConvertBasePose(YHtrFile::FindRestPose(scene, base->GetName().Buffer()), measure);
    if (!conversion.Reserve(mOptions->GetFrameCount())) {
        GetError().SetLastError(eUnidentifiedError, kSizePastMemoryText);
        return false;
    }
    ConvertFrames(path, conversion, measure);
    mOptions->Progress(0, kWritingText, 50.0f);
    return true;
}

void YMoxWriterHtr::WriteFrames(const YHtrConversion& conversion)
{
    const int segments = conversion.GetSegmentCount();
    const int frames = conversion.GetFrameCount();
    for (int s = 0; s < segments; ++s) {
        mOptions->Progress(0, nullptr, static_cast<float>(int64_t(s) * 50 / segments + 50));
        mFile->WriteFrameSection(conversion.GetSegment(s).node->GetNameWithoutPrefix().Buffer());
        for (int i = 0; i < frames; ++i) {
            const float* v = conversion.GetFrame(s, i);
            mFile->WriteFrame(i + 1, YVector4(v[0], v[1], v[2], 0.0), YVector4(v[3], v[4], v[5], 0.0));
        }
    }
}

void YMoxWriterHtr::WriteFile(const YHtrConversion& conversion)
{
    const int segments = conversion.GetSegmentCount();
    mFile->WriteHeader(segments, conversion.GetFrameCount(), WholeFrameRate(mOptions->GetFramePeriod()));
    mFile->WriteHierarchySection();
    for (int s = 0; s < segments; ++s) {
        const YHtrConversion::Segment& segment = conversion.GetSegment(s);
        const YString parent =
            segment.parent >= 0 ? conversion.GetSegment(segment.parent).node->GetNameWithoutPrefix() : YString();
        mFile->WriteHierarchy(segment.node->GetNameWithoutPrefix().Buffer(),
                              segment.parent >= 0 ? parent.Buffer() : nullptr);
    }
    mFile->WriteBasePositionSection();
    for (int s = 0; s < segments; ++s) {
        const YHtrConversion::Segment& segment = conversion.GetSegment(s);
        mFile->WriteBasePosition(segment.node->GetNameWithoutPrefix().Buffer(), segment.translation,
                                 segment.rotation, segment.length);
    }
    WriteFrames(conversion);
    mFile->WriteEndOfFile();
}

bool YMoxWriterHtr::Write(YMoxScene* scene, YStreamOptions* options)
{
    mComplete = false;
    if (!mFile) {
        GetError().SetLastErrorID(eFileNotOpened);
        return false;
    }
    const bool motionOptions = options && options->IsA(YStreamOptionsMotion::StaticClassId());
    // A target node the options name is the skeleton to write; else the
    // selected node of the scene's chain.
    YMoxNode* const target = motionOptions ? static_cast<YStreamOptionsMotion*>(options)->GetTargetNode() : nullptr;
    mRoot = target && scene && IsInScene(target, scene) ? target : FindSelectedChainNode(scene);
    if (!mRoot) {
        GetError().SetLastError(eFileNotCreated, kNoRootText);
        return false;
    }
    if (!motionOptions) {
        mRoot = nullptr;
        GetError().SetLastErrorID(eOptionsNotSet);
        return false;
    }
    mOptions = static_cast<YStreamOptionsMotion*>(options);
    const bool written = YRunGuarded(GetError(), eUnidentifiedError, [&] {
        if (!CheckNames())
            return false;
        YHtrConversion conversion(1.0 / mUnitScale);
        if (!Convert(scene, conversion))
            return false;
        WriteFile(conversion);
        if (mFile->HasWriteFailed()) {
            GetError().SetLastErrorID(eOutOfDiskSpace);
            return false;
        }
        return true;
    });
    mOptions = nullptr;
    mRoot = nullptr;
    mComplete = written;
    return written;
}
