/*
 * Reads the text of an OBJ file, keeps its vertices and groups in members, and has scene nodes
 * made from them. Read drives it: it clears the state of an earlier run, loads the whole file,
 * hands each line that has a keyword to Dispatch, and calls BuildScene only if no line was
 * refused. Handlers work together through members: group, smoothing, material and curve lines set
 * current values that later lines pick up, so lines must be handled in file order. Open has to
 * succeed before Read.
 */
#include "formats/geometry/YMoxReaderObj.h"

#include <cstdint>
#include <cstring>

#include "fileio/YStreamOptionsGeometry.h"
#include "formats/geometry/YObjFormat.h"
#include "formats/geometry/YObjMaterialBlock.h"
#include "formats/geometry/YObjText.h"
#include "kernel/YFileSystem.h"
#include "scene/YMoxScene.h"

using objtext::NextWord;

namespace {

// Vertex lines: their least and most numbers, and the default of those
// left out.
struct VertexLine {
    const char* keyword;
    int least;
    int most;
};
constexpr VertexLine kVertexLines[] = {
    {objformat::kVertex, 3, 4},
    {objformat::kNormal, 3, 3},
    {objformat::kTextureVertex, 1, 3},
    {objformat::kParameterVertex, 1, 3},
};

constexpr size_t kReadChunk = 1 << 16;

} // namespace

// Orders names with A to Z folded to lower case, so "Wall" and "wall" are one map key. A name that
// is the start of another sorts first: "wall" comes before "wall2". Bytes outside ASCII are
// compared unfolded, and unsigned char keeps their order the same whether or not char is signed.
bool YMoxReaderObj::CaseLess::operator()(const std::string& a, const std::string& b) const
{
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const unsigned char x = static_cast<unsigned char>(a[i] >= 'A' && a[i] <= 'Z' ? a[i] + 32 : a[i]);
        const unsigned char y = static_cast<unsigned char>(b[i] >= 'A' && b[i] <= 'Z' ? b[i] + 32 : b[i]);
        if (x != y)
            return x < y;
    }
    return a.size() < b.size();
}

YMoxReaderObj::YMoxReaderObj(YMoxObjectManager* manager) : YMoxReader(manager) {}

YMoxReaderObj::~YMoxReaderObj() { Close(); }

bool YMoxReaderObj::Open(const char* fileName)
{
    Close();
    // A pipe or a device would never end: only regular files are read.
    if (!fileName || !FileExists(fileName) || !mFile.Open(fileName, "rb")) {
        GetError().SetLastErrorID(eFileNotOpened);
        return false;
    }
    mFileName = fileName;
    return true;
}

bool YMoxReaderObj::Close()
{
    mFileName.clear();
    return mFile.Close();
}

bool YMoxReaderObj::IsOpen() const { return mFile.IsOpen(); }

std::unique_ptr<YStreamOptions> YMoxReaderObj::GetReadOptions(bool /*scanContent*/)
{
    return YStreamOptionsObj::Create();
}

void YMoxReaderObj::ResetState()
{
    mNodeNames.Clear();
    mHasMaterialLibrary = false;
    mHasTextures = false;
    mPositions.clear();
    mTextureCoordinates.clear();
    mNormals.clear();
    mGroups.clear();
    mCurrentGroup = nullptr;
    mGroupName = objformat::kDefaultGroup;
    mSmoothing = 0;
    mCurrentSlot = -1;
    mDefaultSlot = -1;
    mSlots.clear();
    mSlotByName.clear();
    mLibraryBlocks.clear();
    mCurveType = 0;
    mRational = false;
    mDegreeU = 0;
    mDegreeV = 0;
    mReported.clear();
}

void YMoxReaderObj::Report(const std::string& text)
{
    // emplace reports true only for a new text, so a message raised by a million lines is added
    // once.
    if (mReported.emplace(text, true).second) {
        Message() += text.c_str();
        Message() += "\n";
    }
}

bool YMoxReaderObj::Fail(const char* what, long long line)
{
    const std::string text = "Line " + std::to_string(line) + ": " + what;
    GetError().SetLastError(eFileCorrupted, text.c_str());
    return false;
}

bool YMoxReaderObj::ReadWholeFile(std::string& text)
{
    text.clear();
    if (!mFile.SeekSet(0))
        return false;
    char chunk[kReadChunk];
    for (;;) {
        const size_t read = mFile.Read(chunk, sizeof(chunk));
        text.append(chunk, read);
        // A short read means the end of the file or an error, which IsError tells apart below. A
        // file of exactly 65536 bytes needs a second read, which returns 0.
        if (read < sizeof(chunk))
            break;
    }
    return mFile.IsError() == 0;
}

bool YMoxReaderObj::Read(YMoxScene* scene, YStreamOptions* options)
{
    if (!options || !options->IsA(YStreamOptionsObj::StaticClassId())) {
        GetError().SetLastErrorID(eOptionsNotSet);
        return false;
    }
    if (!scene || !scene->GetRootNode() || !mFile.IsOpen()) {
        GetError().SetLastErrorID(eUnidentifiedError);
        return false;
    }
    ResetState();
    mScene = scene;
    // The downcast is valid because IsA was checked at the top.
    mCreateReferenceNode =
        static_cast<const YStreamOptionsObj&>(*options).GetOptionValue(YStreamOptionsBase::eCreateReferenceNode) == 1;
    std::string text;
    if (!ReadWholeFile(text)) {
        GetError().SetLastErrorID(eFileCorrupted);
        return false;
    }
    objtext::LineReader lines(text);
    std::string_view line;
    bool parsed = true;
    while (parsed && lines.Next(line)) {
        std::string_view rest = line;
        const std::string_view keyword = NextWord(rest);
        if (!keyword.empty())
            parsed = Dispatch(keyword, objtext::Trim(rest), lines);
    }
    // BuildScene is skipped after a failed parse, but the clean-up below runs either way. The
    // scene is borrowed, so its pointer must not outlive this call.
    const bool built = parsed && BuildScene(*scene);
    mGroups.clear();
    mLibraryBlocks.clear();
    mScene = nullptr;
    return built;
}

bool YMoxReaderObj::Dispatch(std::string_view keyword, std::string_view rest, objtext::LineReader& lines)
{
    // front() needs a keyword that is not empty; Read skips blank lines before calling here.
    if (keyword.front() == '#' || keyword == objformat::kMergingGroup || keyword == objformat::kObjectName ||
        keyword == objformat::kBasisMatrix)
        return true;
    if (keyword == objformat::kMaterialLibrary) {
        mHasMaterialLibrary = true;
        OpenMaterialLibraries(rest);
    } else if (keyword == objformat::kUseMaterial) {
        UseMaterial(rest);
    } else if (keyword == objformat::kGroup) {
        SetGroup(rest);
    } else if (keyword == objformat::kSmoothing) {
        SetSmoothing(rest);
    } else if (keyword == objformat::kFace) {
        ReadFace(rest);
    } else if (keyword == objformat::kCurveSurfaceType) {
        ReadCurveSurfaceType(rest);
    } else if (keyword == objformat::kDegree) {
        // A missing or unreadable number leaves the earlier degree in place. INT32_MAX itself is
        // refused so that degree + 1, the order BuildSurface asks for, still fits an int.
        long long u = 0, v = 0;
        // Orders the nurb cannot take are refused when it is built.
        if (objtext::ParseInteger(NextWord(rest), u) && u >= 0 && u < INT32_MAX)
            mDegreeU = static_cast<int>(u);
        if (objtext::ParseInteger(NextWord(rest), v) && v >= 0 && v < INT32_MAX)
            mDegreeV = static_cast<int>(v);
    } else if (keyword == objformat::kStep) {
        // Read and not used.
    } else if (keyword == objformat::kCurve || keyword == objformat::kCurve2) {
        // Takes the curve's body off the shared line reader, up to its "end" or the end of the
        // file. Left there, those lines would come back to Dispatch as keywords of their own.
        std::string_view line;
        while (lines.Next(line)) {
            std::string_view tail = line;
            if (NextWord(tail) == objformat::kEnd)
                break;
        }
    } else if (keyword == objformat::kSurface) {
        if (mCurveType == 0)
            return Fail("\"surf\" before any \"cstype\"", lines.GetLineNumber());
        return ReadSurface(rest, lines);
    } else {
        for (const VertexLine& vertex : kVertexLines)
            if (keyword == vertex.keyword) {
                if (!ReadVertexLine(keyword, rest)) {
                    const std::string what = "\"" + std::string(keyword) + "\" without its numbers";
                    return Fail(what.c_str(), lines.GetLineNumber());
                }
                return true;
            }
        Report(objformat::kNotSupported + std::string(keyword));
    }
    return true;
}

bool YMoxReaderObj::ReadVertexLine(std::string_view keyword, std::string_view rest)
{
    // The last entry is the weight of a position written with three numbers: "v 1 2 3" is stored
    // as (1, 2, 3, 1).
    double values[4] = {0.0, 0.0, 0.0, 1.0};
    if (keyword == objformat::kVertex) {
        if (objtext::ParseNumbers(rest, values, 4) < 3)
            return false;
        mPositions.emplace_back(values[0], values[1], values[2], values[3]);
    } else if (keyword == objformat::kNormal) {
        if (objtext::ParseNumbers(rest, values, 3) < 3)
            return false;
        mNormals.emplace_back(values[0], values[1], values[2], 0.0);
    } else if (keyword == objformat::kTextureVertex) {
        values[1] = 0.0;
        if (objtext::ParseNumbers(rest, values, 3) < 1)
            return false;
        mTextureCoordinates.emplace_back(values[0], values[1]);
    } else {
        // "vp": checked, not kept.
        if (objtext::ParseNumbers(rest, values, 3) < 1)
            return false;
    }
    return true;
}

void YMoxReaderObj::SetGroup(std::string_view rest)
{
    std::string name(rest);
    // Only the first blank is replaced: "left arm upper" becomes "left_arm upper".
    const size_t blank = name.find_first_of(" \t");
    if (blank != std::string::npos)
        name[blank] = '_';
    mGroupName = name.empty() ? objformat::kDefaultGroup : name;
    // The pointer belongs to the previous group name and must not be used for faces that follow
    // this line.
    mCurrentGroup = nullptr;
}

void YMoxReaderObj::SetSmoothing(std::string_view rest)
{
    const std::string_view word = NextWord(rest);
    long long number = 0;
    // A word that is neither a number in range nor the off word leaves the smoothing group as it
    // was.
    if (objtext::ParseInteger(word, number) && number >= 0 && number <= INT32_MAX)
        mSmoothing = static_cast<int>(number);
    else if (word == objformat::kSmoothingOff)
        mSmoothing = 0;
}

void YMoxReaderObj::ReadCurveSurfaceType(std::string_view rest)
{
    std::string_view word = NextWord(rest);
    if (word == objformat::kRational) {
        mRational = true;
        word = NextWord(rest);
    }
    // Types count from 1 in the order of kCurveTypes, because 0 in mCurveType means that no
    // "cstype" was seen and makes Dispatch refuse a "surf" line.
    int type = 1;
    for (const char* name : objformat::kCurveTypes) {
        if (word == name)
            mCurveType = type;
        ++type;
    }
}
