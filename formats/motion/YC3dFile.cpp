// YC3dFile: the file, reading the header, names, frames and time codes.
// Writing lives in YC3dFileWrite.cpp.
#include "formats/motion/YC3dFile.h"

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "fileio/YStreamOptionsMotion.h"
#include "formats/motion/YC3dParameter.h"
#include "formats/motion/YC3dPoint.h"
#include "kernel/YFile.h"
#include "kernel/YFileSystem.h"

using namespace c3d;

namespace {

// Opens, closes and reads C3D marker files, giving marker names and frames in scene space. A read
// runs Open, ReadHeader, ReadMarkerNames, then ReadFrame per frame, as each step leaves the stream
// where the next one starts. The parameter pass stores the unit factor, axis codes and prefix flag
// that naming and frame reading use. A write goes to a temporary path, which Close renames if the
// write was completed and deletes otherwise. A non-empty temporary path is what tells a write from
// a read.
constexpr const char* kTemporarySuffix = ".tmp";
// Longest message kept.
constexpr size_t kMaxMessage = 1023;

// The text of character data (one dimension, or the first element of
// more), without trailing blanks; empty for other data.
std::string TextOf(const YC3dParameterData* data)
{
    if (!data || !data->GetCharData())
        return std::string();
    // With several dimensions the last one is the length of a string, so only the first string is
    // taken; the byte count caps it.
    size_t n = data->GetDimensionCount() <= 1 ? data->GetByteCount() : size_t(data->GetDimension(data->GetDimensionCount() - 1));
    n = std::min(n, data->GetByteCount());
    std::string_view text(data->GetCharData(), n);
    text = text.substr(0, std::min(text.size(), text.find('\0')));
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return std::string(text);
}

bool IsParameterNamed(const YC3dParameter& record, const char* name)
{
    return record.IsParameter() && std::strcmp(record.GetName(), name) == 0;
}

} // namespace

YC3dFile::YC3dFile() = default;

YC3dFile::~YC3dFile()
{
    // Drops a write that was never closed, even one that WriteEnd completed, because only Close
    // renames the temporary file. CloseFile then covers a file open for reading.
    Abandon();
    CloseFile();
}

void YC3dFile::SetMessage(const char* format, ...)
{
    char text[kMaxMessage + 1];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    mMessage = text;
}

void YC3dFile::AddWarning(const char* format, ...)
{
    char text[kMaxMessage + 1];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    std::string all(mMessage.Buffer(), size_t(mMessage.GetLen()));
    if (!all.empty())
        all += "\n";
    all += text;
    if (all.size() > kMaxMessage)
        all.resize(kMaxMessage);
    mMessage = all.c_str();
}

// --- files -----------------------------------------------------------------------

int YC3dFile::Open(const char* path, const char* mode)
{
    Abandon();
    CloseFile();
    mMessage = "";
    mDataReady = mHeaderWritten = mWriteComplete = false;
    if (!path || !*path || !mode)
        return 1;
    const std::string_view kind(mode);
    auto file = std::make_unique<YFile>();
    if (kind == "r" || kind == "rb") {
        if (!file->Open(path, "rb")) {
            SetMessage("Cannot open %s", path);
            return 1;
        }
    } else if (kind == "w" || kind == "wb") {
        const std::string temporary = std::string(path) + kTemporarySuffix;
        if (!file->Open(temporary.c_str(), "wb")) {
            SetMessage("Cannot create %s", temporary.c_str());
            return 1;
        }
        mPath = path;
        mTemporaryPath = temporary;
    } else {
        return 1;
    }
    mFile = std::move(file);
    return 0;
}

void YC3dFile::CloseFile()
{
    // The stream borrows the file: it lets go first.
    Detach();
    mDataReady = false;
    if (mFile)
        static_cast<void>(mFile->Close());
    mFile.reset();
}

// Returns 0 on success, 1 on failure or when nothing is open. Unless WriteEnd succeeded, a write
// is discarded and whatever was at the destination path stays untouched.
int YC3dFile::Close()
{
    if (!mFile)
        return 1;
    if (mTemporaryPath.empty()) {
        Detach();
        mDataReady = false;
        const bool closed = mFile->Close();
        mFile.reset();
        return closed ? 0 : 1;
    }
    if (!mWriteComplete) {
        Abandon();
        return 1;
    }
    // The flush needs the stream still attached, and the file is closed before it is renamed. A
    // failure in any of the three deletes the temporary file.
    const bool flushed = FlushWrites();
    Detach();
    const bool closed = mFile->Close();
    mFile.reset();
    if (!flushed || !closed || RenameFile(mTemporaryPath.c_str(), mPath.c_str())) {
        std::remove(mTemporaryPath.c_str());
        mTemporaryPath.clear();
        return 1;
    }
    mTemporaryPath.clear();
    return 0;
}

void YC3dFile::Abandon()
{
    if (mTemporaryPath.empty())
        return;
    CloseFile();
    std::remove(mTemporaryPath.c_str());
    mTemporaryPath.clear();
    mHeaderWritten = mWriteComplete = false;
}

// --- reading ---------------------------------------------------------------------

bool YC3dFile::ReadHeader(int& markerCount, YTime& start, int& frameCount, double& rate, double& scale)
{
    mDataReady = false;
    if (!mFile || !mTemporaryPath.empty()) {
        SetMessage("No C3D file is open for reading");
        return false;
    }
    SetProcessorType(GetProcessorType(*mFile));
    if (!YC3dStream::ReadHeader(*mFile)) {
        SetMessage("The C3D header is not valid");
        return false;
    }
    // Both ends count, so frames 1 to 100 are 100; a last frame below the first gives 0, which is
    // how an empty capture is stored.
    const int frames = std::max(mLastFrame - mFirstFrame + 1, 0);
    // The point count sizes the frames: it must fit in the data section.
    const int64_t pointBytes = mScale < 0.0f ? kFloatPointBytes : kIntegerPointBytes;
    // Blocks count from 1: in a file of 10 blocks with data in block 3, 5120 - 1024 leaves 4096
    // bytes, room for 512 integer or 256 float points. Only one frame is checked; a file that ends
    // later fails in ReadFrame.
    const int64_t dataBytes = GetFileSize() - int64_t(mDataBlock - 1) * kBlockSize;
    if (frames > 0 && int64_t(mPointCount) * pointBytes > std::max<int64_t>(dataBytes, 0)) {
        SetMessage("The C3D point count %d does not fit in the data section", mPointCount);
        return false;
    }
    markerCount = mPointCount;
    start.SetSecondDouble(mFirstFrame / double(mRate));
    frameCount = frames;
    rate = mRate;
    scale = 1.0;
    // Leaves the stream at the parameter section, where ReadMarkerNames begins without seeking.
    // SeekBlock counts from 0, so block 2 is index 1.
    if (!SeekBlock(mParameterBlock - 1)) {
        SetMessage("The C3D parameter section is missing");
        return false;
    }
    return true;
}

void YC3dFile::ReadLabels(const YC3dParameter& record, std::vector<std::string>& labels) const
{
    const YC3dParameterData* data = record.GetData();
    // Character data of one label (one dimension) or of several (two, at
    // most 255 of them).
    if (!data || !data->GetCharData() || data->GetDimensionCount() > 2)
        return;
    const bool one = data->GetDimensionCount() == 1;
    const size_t count = one ? 1 : size_t(data->GetDimension(0));
    const size_t length = one ? size_t(data->GetDimension(0)) : size_t(data->GetDimension(1));
    // A record rejected above keeps the labels found before, while a later good one replaces them.
    // Blank labels stay as empty strings, so each label keeps its marker's index.
    labels.clear();
    for (size_t i = 0; i < count; ++i) {
        std::string_view text(data->GetCharData() + i * length, length);
        text = text.substr(0, std::min(text.size(), text.find('\0')));
        while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
            text.remove_suffix(1);
        labels.emplace_back(text);
    }
}

void YC3dFile::ReadUnits(const YC3dParameter& record)
{
    const std::string text = TextOf(record.GetData());
    if (text.empty())
        return;
    const char first = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
    const char second = text.size() > 1 ? static_cast<char>(std::tolower(static_cast<unsigned char>(text[1]))) : 0;
    double units = 0.0; // millimetres per file unit
    // The factor ends up in scene centimetres per file unit: inches give 0.1 * 25.4 = 2.54 and
    // "cm" gives 0.1 * 10 = 1. An unknown unit leaves it as it was.
    if (first == 'c')
        units = 10.0;
    else if (first == 'f')
        units = 304.8;
    else if (first == 'i')
        units = 25.4;
    else if (first == 'm')
        units = second == 'm' ? 1.0 : 1000.0;
    if (units > 0.0)
        mUnitFactor = kMillimetreFactor * units;
}

// Gives a signed axis number, 1 to 3 for X to Z, so "-Y" gives -2. Empty text, a lone sign or
// another letter gives 0, which SetSceneAxes replaces by the default.
int YC3dFile::ReadScreenAxis(const YC3dParameter& record)
{
    const std::string text = TextOf(record.GetData());
    size_t i = 0;
    int sign = 1;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        sign = text[i++] == '-' ? -1 : 1;
    if (i >= text.size())
        return 0;
    const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(text[i])));
    if (letter < 'X' || letter > 'Z')
        return 0;
    return sign * (letter - 'X' + 1);
}

void YC3dFile::SetSceneAxes(int xScreen, int yScreen)
{
    // The scene's x runs against the screen's horizontal axis, its y (up)
    // along the vertical one, and z completes a right-handed frame, so the
    // mapping is always a rotation.
    if (xScreen == 0)
        xScreen = -kDefaultAxes[0];
    if (yScreen == 0)
        yScreen = kDefaultAxes[1];
    const int ax = xScreen < 0 ? -xScreen : xScreen;
    const int ay = yScreen < 0 ? -yScreen : yScreen;
    // Two directions on one axis define no frame, so the axes set before the call stay. X_SCREEN
    // "+Z" alone does this, as it meets the default Y_SCREEN.
    if (ax == ay)
        return;
    // Row k says which file axis feeds scene axis k. With the defaults 1 and 3, r[0][0] is -1 and
    // r[1][2] is 1, so the cross product leaves only r[2][1] = 0 - (-1 * 1) = 1 and the codes
    // become -1, 3, 2.
    double r[3][3] = {};
    r[0][ax - 1] = xScreen < 0 ? 1.0 : -1.0;
    r[1][ay - 1] = yScreen < 0 ? -1.0 : 1.0;
    // Third row: the cross product of the first two.
    r[2][0] = r[0][1] * r[1][2] - r[0][2] * r[1][1];
    r[2][1] = r[0][2] * r[1][0] - r[0][0] * r[1][2];
    r[2][2] = r[0][0] * r[1][1] - r[0][1] * r[1][0];
    for (int k = 0; k < 3; ++k)
        for (int j = 0; j < 3; ++j)
            if (r[k][j] != 0.0)
                mAxes[k] = r[k][j] > 0 ? j + 1 : -(j + 1);
}

void YC3dFile::NameMarkers(std::vector<YString>& names, const std::vector<std::string>& labels) const
{
    // The size of names rules: spare labels are ignored, and a marker past the labels gets its
    // index, so marker 12 becomes "0012".
    for (size_t i = 0; i < names.size(); ++i) {
        std::string name;
        if (i < labels.size()) {
            name = labels[i];
        } else {
            char number[16];
            std::snprintf(number, sizeof number, "%04d", int(i));
            name = number;
        }
        // Without prefixes "A:Head" becomes "Head" and "A:B:C" becomes "B_C", as only the text up
        // to the first colon goes. With prefixes "A:Head" becomes "A_Head".
        const size_t colon = name.find(':');
        if (!mPrefix && colon != std::string::npos)
            name.erase(0, colon + 1);
        std::replace(name.begin(), name.end(), ':', '_');
        names[i] = YString(name.data(), int(name.size()));
    }
}

bool YC3dFile::ReadMarkerNames(std::vector<YString>& names, bool actorPrefix)
{
    // The defaults come back first, so a file without these parameters does not inherit those of
    // the file read before.
    mPointGroup = 1;
    mPrefix = false;
    mUnitFactor = kMillimetreFactor;
    std::copy(kDefaultAxes, kDefaultAxes + 3, mAxes);
    std::vector<std::string> labels;
    int xScreen = 0, yScreen = 0;
    if (mFile && BeginParameters()) {
        while (std::unique_ptr<YC3dParameter> record = ReadRecord()) {
            // Labels and units are matched by group number, which the POINT group record supplies;
            // until it is met, 1 is assumed.
            if (record->IsGroup() && std::strcmp(record->GetName(), kGroupPoint) == 0)
                mPointGroup = record->GetGroupId();
            if (!record->IsParameter())
                continue;
            const bool inPoint = record->GetGroupId() == mPointGroup;
            if (inPoint && IsParameterNamed(*record, kLabels))
                ReadLabels(*record, labels);
            else if (IsParameterNamed(*record, kUsesPrefixes))
                mPrefix = mPrefix || actorPrefix;
            else if (inPoint && IsParameterNamed(*record, kUnits))
                ReadUnits(*record);
            else if (IsParameterNamed(*record, kXScreen))
                xScreen = ReadScreenAxis(*record);
            else if (IsParameterNamed(*record, kYScreen))
                yScreen = ReadScreenAxis(*record);
        }
    }
    // Axes and names wait for the end of the walk, so the order of the parameter records among
    // themselves does not matter.
    SetSceneAxes(xScreen, yScreen);
    NameMarkers(names, labels);
    // A failed seek is not reported here: the names still stand, and ReadFrame refuses to read
    // points while the flag is false.
    mDataReady = mFile && SeekBlock(mDataBlock - 1);
    return true;
}

// Appends one frame's points to frame and, on success, advances time and frameNumber. When a point
// cannot be read, the points already appended stay and neither counter moves.
bool YC3dFile::ReadFrame(YMarkerFrame& frame, int markerCount, YTime& time, int& frameNumber, YTime period,
                         bool /*zeroIsOccluded*/)
{
    if (markerCount != mPointCount) {
        SetMessage("A C3D frame holds %d points, not %d", mPointCount, markerCount);
        return false;
    }
    if (markerCount > 0 && !mDataReady) {
        SetMessage("The C3D data section is missing");
        return false;
    }
    frame.reserve(frame.size() + size_t(markerCount));
    YC3dPoint point;
    for (int i = 0; i < markerCount; ++i) {
        if (!point.Read(*this, mScale, 0, mUnitFactor)) {
            SetMessage("The C3D file ends inside frame %d", frameNumber);
            return false;
        }
        const double file[3] = {point.x, point.y, point.z};
        double scene[3];
        // With the default codes -1, 3, 2 a file point (10, 20, 30) becomes (-10, 30, 20).
        for (int k = 0; k < 3; ++k) {
            const int axis = mAxes[k] < 0 ? -mAxes[k] : mAxes[k];
            scene[k] = mAxes[k] < 0 ? -file[axis - 1] : file[axis - 1];
        }
        frame.emplace_back(scene[0], scene[1], scene[2], point.mValid ? 0.0 : 1.0);
    }
    // Analog samples follow each frame's points and are stepped over: 16 integer samples take 32
    // bytes. The frame counts even if this skip fails, as its points are already read.
    const int64_t analog = int64_t(mAnalogCount) * (mScale < 0.0f ? 4 : 2);
    static_cast<void>(Skip(analog));
    ++frameNumber;
    time += period;
    return true;
}

bool YC3dFile::ReadEnd() { return true; }

void YC3dFile::ReadTimeCodes(YStreamOptionsMotion& options)
{
    if (!mFile || !mTemporaryPath.empty() || mParameterBlock < 1)
        return;
    const int64_t back = GetReadOffset();
    if (SeekBlock(mParameterBlock - 1) && BeginParameters()) {
        while (std::unique_ptr<YC3dParameter> record = ReadRecord()) {
            const YC3dParameterData* data = record->GetData();
            if (!IsParameterNamed(*record, kTimeCodes) || !data)
                continue;
            // Four 16-bit elements are exactly what the copy below takes; a record of another
            // shape is passed over and the search goes on.
            if (data->GetType() != YC3dParameterData::kTypeInteger ||
                data->GetElementCount() != size_t(kTimeCodeElements))
                continue;
            int16_t code[kTimeCodeElements];
            std::memcpy(code, data->GetData(), sizeof code);
            YTime offset;
            offset.SetTime(code[0], code[1], code[2], code[3], 0);
            options.SetStartTime(options.GetStartTime() + offset);
            break;
        }
    }
    // The walk moved the stream, so the saved offset is restored by block and remainder: 1300 is
    // block 2 (byte 1024) plus 276 bytes.
    if (SeekBlock(back / kBlockSize))
        static_cast<void>(Skip(back % kBlockSize));
}
