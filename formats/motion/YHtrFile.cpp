// YHtrFile: construction, the header, the hierarchy, the base positions,
// frame lines and the segment lookups.
#include "formats/motion/YHtrFile.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "fileio/YStreamOptionsMotion.h"
#include "kernel/YAllocationGuard.h"
#include "kernel/YAscii.h"
#include "kernel/YRotation.h"
#include "kernel/YSettingsFile.h"

namespace {

// Keyword tables are made per call: matching counts hits in them.
struct HeaderKeys {
    // The index MatchKeyword returns is compared with the htrfmt::eKey values, so the rows must
    // stay in the order of that enum. The extra row is the "" that ends the table.
    YMotionKeyword table[htrfmt::kHeaderKeyCount + 1] = {
        {htrfmt::kKeyFileType, 0},
        {htrfmt::kKeyDataType, 0},
        {htrfmt::kKeyFileVersion, 0},
        {htrfmt::kKeyNumSegments, 0},
        {htrfmt::kKeyNumFrames, 0},
        {htrfmt::kKeyDataFrameRate, 0},
        {htrfmt::kKeyEulerRotationOrder, 0},
        {htrfmt::kKeyCalibrationUnits, 0},
        {htrfmt::kKeyRotationUnits, 0},
        {htrfmt::kKeyGlobalAxisofGravity, 0},
        {htrfmt::kKeyBoneLengthAxis, 0},
        {htrfmt::kKeyScaleFactor, 0},
        {"", 0},
    };
};

// A match gives an index in the htrfmt::eSection numbering. YHtrFile has its own states of similar
// names for mSection, so the code below writes htrfmt:: for a keyword just matched and the bare
// name for the parser's state.
struct SectionKeys {
    YMotionKeyword table[5] = {
        {htrfmt::kSectionHeader, 0},
        {htrfmt::kSectionHierarchy, 0},
        {htrfmt::kSectionBasePosition, 0},
        {htrfmt::kSectionEndOfFile, 0},
        {"", 0},
    };
};

// A value table of up to six names, ended by "".
struct ValueKeys {
    YMotionKeyword table[7] = {};

    // The count must be at most six: the names fill table[0] to table[count - 1] and the
    // terminator goes to table[count]. A count of 0 gives a table of the terminator alone and
    // never touches names.
    ValueKeys(const char* const* names, int count)
    {
        for (int i = 0; i < count; ++i)
            table[i] = {names[i], 0};
        table[count] = {"", 0};
    }
};

// The value table of a header key that names one; null for the others.
struct TableOfKey {
    const char* const* names;
    int count;
    const char* unknown; // the message of a value not in the table
    bool fatal;          // an unknown value fails the header
};

// A value's position in its table is what the header members store, and for units and orders it
// also indexes kUnitScales and kOrderCodes. Reordering a name list therefore changes the meaning
// of the stored index.
TableOfKey TableOf(int key)
{
    // Static, because the returned TableOfKey carries only a pointer to the array and is used
    // after this call ends.
    static const char* const kFileTypes[] = {htrfmt::kFileTypeHtr};
    static const char* const kDataTypes[] = {htrfmt::kDataTypeHtrs};
    switch (key) {
    case htrfmt::eKeyFileType:
        return {kFileTypes, 1, "Unknown file type", true};
    case htrfmt::eKeyDataType:
        return {kDataTypes, 1, "Unknown data type", true};
    case htrfmt::eKeyEulerRotationOrder:
        return {htrfmt::kOrderNames, htrfmt::kOrderCount, "Unknown euler rotation order", true};
    case htrfmt::eKeyCalibrationUnits:
        return {htrfmt::kUnitNames, htrfmt::kUnitCount, "Unknown calibration units", false};
    case htrfmt::eKeyRotationUnits:
        return {htrfmt::kRotationUnitNames, htrfmt::kRotationUnitCount, "Unknown rotation units", true};
    case htrfmt::eKeyGlobalAxisofGravity:
        return {htrfmt::kAxisNames, htrfmt::kAxisCount, "Unknown axis of gravity", false};
    case htrfmt::eKeyBoneLengthAxis:
        return {htrfmt::kAxisNames, htrfmt::kAxisCount, "Unknown bone length axis", true};
    default:
        return {nullptr, 0, nullptr, false};
    }
}

// The setting counts as on only when its value compares equal to kSettingYes; any other text turns
// it off. The same constant is passed as the default.
bool ReadMinimizeRotationOffset()
{
    YSettingsFile settings(htrfmt::kSettingsFile, false);
    const char* value = settings.GetValue(htrfmt::kSettingsSection, htrfmt::kSettingMinimizeRotationOffset,
                                          htrfmt::kSettingYes);
    return CompareLowerAscii(value, htrfmt::kSettingYes) == 0;
}

} // namespace

// The setting is read once, here; later changes come only through SetMinimizeRotationOffset. The
// header values start from the member initialisers in the class.
YHtrFile::YHtrFile(bool report)
    : YMotionTextFile(htrfmt::kFormatName, htrfmt::kSeparators, htrfmt::kComments, true, report)
    , mMinimizeRotationOffset(ReadMinimizeRotationOffset())
{
}

YHtrFile::~YHtrFile() = default;

// --- header -------------------------------------------------------------------------

void YHtrFile::SetBoneLengthAxis(int axis)
{
    // The index and the matrix must change together: AddEndNode uses the index to pick a vector
    // component, so it has to be 0, 1 or 2, while SetSegmentLimits multiplies by the matrix.
    mBoneLengthAxis = axis;
    // The shortest turn of X onto the axis: X gives the identity, Y a
    // quarter turn about Z, Z a quarter turn about -Y.
    YMathVector3 v(axis == 0 ? 1.0 : 0.0, axis == 1 ? 1.0 : 0.0, axis == 2 ? 1.0 : 0.0);
    YMathQuaternion q;
    QuaternionFromXAxisTo(q, v);
    MatrixSetIdentity(mBoneAxisRotation);
    QuaternionToMatrix(mBoneAxisRotation, q);
}

// Reads the value after a key that takes one of a fixed set of names. An unknown value either
// fails the header or leaves the earlier value in force with a warning, as the key's table entry
// says.
bool YHtrFile::ReadHeaderTableValue(int key)
{
    const TableOfKey of = TableOf(key);
    ValueKeys values(of.names, of.count);
    const int index = MatchKeyword(values.table);
    if (index < 0) {
        if (of.fatal) {
            Error("%s", of.unknown);
            return false;
        }
        Warning("%s", of.unknown);
        // The units in force are applied again.
        if (key == htrfmt::eKeyCalibrationUnits)
            mLengthScale = htrfmt::kUnitScales[mCalibrationUnits];
        return true;
    }
    switch (key) {
    case htrfmt::eKeyFileType:
        mFileType = index;
        break;
    case htrfmt::eKeyDataType:
        mDataType = index;
        break;
    case htrfmt::eKeyEulerRotationOrder:
        // The index and the order code are kept side by side: the index says which name the file
        // used, the code is what the Euler conversions take.
        mOrderIndex = index;
        mRotationOrder = htrfmt::kOrderCodes[index];
        break;
    case htrfmt::eKeyCalibrationUnits:
        mCalibrationUnits = index;
        mLengthScale = htrfmt::kUnitScales[index];
        break;
    case htrfmt::eKeyRotationUnits:
        mRotationUnits = index;
        // Every angle read later is multiplied by this, so that it ends in degrees: with radians
        // 1.5708 becomes about 90, with degrees the factor 1 leaves 90 as it is.
        mAngleScale = index == htrfmt::kRotationUnitRadians ? htrfmt::kDegreesPerRadian : 1.0;
        break;
    case htrfmt::eKeyGlobalAxisofGravity:
        mGravityAxis = index;
        break;
    case htrfmt::eKeyBoneLengthAxis:
        SetBoneLengthAxis(index);
        break;
    default:
        break;
    }
    return true;
}

// Stores the number as read, without a range check. A segment count that is zero or negative is
// dealt with when the hierarchy and base position sections open.
bool YHtrFile::ReadHeaderCount(int key, YStreamOptionsMotion* options)
{
    int value = 0;
    if (!ReadInt(&value)) {
        Error("%s", key == htrfmt::eKeyNumSegments ? "Can't read segment count"
                    : key == htrfmt::eKeyNumFrames ? "Can't read frame count"
                                                   : "Can't read data frame rate");
        return false;
    }
    if (key == htrfmt::eKeyNumSegments) {
        mSegmentCount = value;
    } else if (key == htrfmt::eKeyNumFrames) {
        mFrameCount = value;
        // Options are given only when ReadOptions scans the header; Read passes null and fills
        // just the members.
        if (options)
            options->SetFrameCount(value);
    } else {
        mFrameRate = value;
        // A rate the options refuse (zero, negative, shorter than a tick)
        // keeps their default mode.
        if (options)
            static_cast<void>(options->SetTimeMode(0, static_cast<double>(value)));
    }
    return true;
}

// Handles one key with its value, or skips one line, per call; ReadOptions and ReadSections call
// it in a loop until a section keyword turns up.
bool YHtrFile::ReadHeader(YStreamOptionsMotion* options)
{
    HeaderKeys keys;
    // Taken before the key and its value are consumed, so that reading them cannot change the
    // answer.
    const bool result = !IsEndOfFile();
    const int key = MatchKeyword(keys.table);
    if (key < 0) {
        // An unknown key is no error: the rest of its line is skipped, and the header goes on with
        // the next.
        if (!IsEndOfFile())
            return NextLine();
        Error("Unexpected end of file");
        return false;
    }
    // A recognised key stays on its line: the caller runs again on the rest.
    switch (key) {
    case htrfmt::eKeyFileVersion: {
        int version = 0;
        // An unreadable version costs only a warning, and mFileVersion keeps what it had.
        if (ReadInt(&version))
            mFileVersion = version;
        else
            Warning("Can't read version");
        return result;
    }
    case htrfmt::eKeyNumSegments:
    case htrfmt::eKeyNumFrames:
    case htrfmt::eKeyDataFrameRate:
        return ReadHeaderCount(key, options) && result;
    case htrfmt::eKeyScaleFactor: {
        double scale = 0.0;
        // Lengths are divided by the factor: zero and values that are no
        // finite number are refused like unreadable ones.
        if (!ReadDouble(&scale, 1.0) || scale == 0.0 || !std::isfinite(scale)) {
            Error("Can't read scale factor");
            return false;
        }
        mScaleFactor = scale;
        return result;
    }
    default:
        return ReadHeaderTableValue(key) && result;
    }
}

// Succeeds only when "[Header]" was seen and another section keyword follows it. Values reach the
// options as their keys are read, so a scan that fails later leaves the earlier ones set there.
bool YHtrFile::ReadOptions(YStreamOptionsMotion* options)
{
    bool result = false;
    if (options) {
        static_cast<void>(Rewind());
        mSection = eSectionNone;
        bool headerSeen = false;
        for (;;) {
            if (IsEndOfFile())
                break;
            SectionKeys sections;
            // Section keywords are tried before header keys on every pass, which is how the end of
            // the header is noticed.
            const int section = MatchKeyword(sections.table);
            if (section == htrfmt::eSectionHeader) {
                headerSeen = true;
                mSection = eSectionHeader;
                // No NextLine here: whatever is left of the line goes round the loop again, and
                // ReadHeader skips it if it holds no key.
                continue;
            }
            if (section >= 0) {
                result = headerSeen;
                break;
            }
            if (mSection != eSectionHeader) {
                if (!NextLine())
                    break;
            } else if (!ReadHeader(options)) {
                break;
            }
        }
        options->SetOption(YStreamOptionsMotion::eImportCreateReferenceNode, 1);
    }
    return result;
}

// --- sections -----------------------------------------------------------------------

bool YHtrFile::ReadSection(int section, bool& headerSeen, bool& hierarchySeen, bool& done)
{
    switch (section) {
    case htrfmt::eSectionHeader:
        headerSeen = true;
        mSection = eSectionHeader;
        return true;
    case htrfmt::eSectionHierarchy:
        if (!headerSeen) {
            Error("Header not found");
            return false;
        }
        // A hierarchy replaces any earlier one. The name index holds views of the records' names
        // and the node index holds record numbers, so both must go with the records; a stale
        // mIndexed would keep new records out of the name index.
        mSegments.clear();
        mSegmentIndex.clear();
        mIndexed = 0;
        mNodeIndex.clear();
        // One counter serves both sections, counting hierarchy lines first and base position lines
        // later, so each section has to start it at zero.
        mLineCounter = 0;
        hierarchySeen = true;
        // A hierarchy of no segments is complete at once.
        mSection = mSegmentCount > 0 ? eSectionHierarchy : eSectionNone;
        return NextLine();
    case htrfmt::eSectionBasePosition:
        if (!hierarchySeen) {
            Error("Hierarchy not found");
            return false;
        }
        // Catches a hierarchy cut short: with a count of 20 in the header and 18 lines read, the
        // sizes differ. A negative count is refused here too, as no number of records can equal
        // it.
        if (GetSegmentCount() != mSegmentCount) {
            Error("Bad segment count");
            return false;
        }
        mLineCounter = 0;
        // No segments: no base-position line to read, the frames follow.
        if (mSegmentCount == 0) {
            mSection = eSectionBasePositionDone;
            done = true;
            // The result does not matter: without segments there is no frame block to read, so the
            // file may end here.
            static_cast<void>(NextLine());
            return true;
        }
        mSection = eSectionBasePosition;
        return NextLine();
    // What remains is the end-of-file keyword. Parsing stops before the first frame block, so
    // meeting it here means the file ended without one.
    default:
        Error("Animation data not found");
        return false;
    }
}

// ReadSections runs inside the guard because the records grow as lines are read; an allocation
// that fails there becomes a reported failure of the read.
bool YHtrFile::Read(YStreamOptions*)
{
    return YRunGuarded([this] { return ReadSections(); }, [this](const char*) { Error("File is corrupted"); });
}

// Each turn handles one section keyword or lets the current state take one step. The state in
// mSection decides how a line without a section keyword is read.
bool YHtrFile::ReadSections()
{
    static_cast<void>(Rewind());
    mSection = eSectionNone;
    bool headerSeen = false;
    bool hierarchySeen = false;
    bool done = false;
    bool ok = true;
    while (ok && !done) {
        if (IsEndOfFile()) {
            Error("Unexpected end of file");
            return false;
        }
        SectionKeys sections;
        const int section = MatchKeyword(sections.table);
        if (section >= 0) {
            ok = ReadSection(section, headerSeen, hierarchySeen, done);
            continue;
        }
        switch (mSection) {
        case eSectionHeader:
            ok = ReadHeader(nullptr);
            break;
        case eSectionHierarchy:
            ok = ReadHierarchy();
            break;
        case eSectionBasePosition:
            ok = ReadBasePosition();
            break;
        case eSectionBasePositionDone:
            // The line is left unread: it names the first frame block, and ReadFrameSection starts
            // from it.
            done = true;
            break;
        default:
            // Lines outside a section are skipped. That covers text before the header and also
            // surplus hierarchy lines, such as a third line when the header counts two segments.
            ok = NextLine();
            break;
        }
    }
    return ok;
}

// --- hierarchy and base positions -------------------------------------------------------

std::string_view YHtrFile::ReadToken()
{
    // Names are taken whole here, whatever their length, so that a long one
    // never leaves its rest to be read as the next token.
    const char* begin = GetPosition();
    if (!begin)
        return {};
    const char* end = begin;
    while (*end && !std::strchr(htrfmt::kSeparators, *end))
        ++end;
    // Moves on to the start of the next token, so calls can follow each other directly. The result
    // is a view of the line's text, not a copy.
    SetPosition(SkipSeparators(end));
    return std::string_view(begin, static_cast<size_t>(end - begin));
}

bool YHtrFile::ReadName(YString& name, const char* failure)
{
    const std::string_view token = ReadToken();
    if (token.empty()) {
        Error("%s", failure);
        return false;
    }
    // Segment and parent names are all cut at the same length here, so a long name still equals
    // itself when the hierarchy, the parent links and the base positions are compared.
    name = YString(token.data(), static_cast<int>(std::min<size_t>(token.size(), htrfmt::kNameMax)));
    return true;
}

bool YHtrFile::ReadHierarchy()
{
    if (IsEndOfFile()) {
        Error("Unexpected end of file");
        return false;
    }
    YString name;
    YString parent;
    if (!ReadName(name, "Can't read segment name") || !ReadName(parent, "Can't read parent name"))
        return false;
    // The record is added only once a further line exists, so a file that stops on a hierarchy
    // line fails without recording that segment.
    if (!NextLine()) {
        Error("Unexpected end of file");
        return false;
    }
    mSegments.emplace_back();
    mSegments.back().SetNames(name.Buffer(), parent.Buffer(), mDataType);
    // Once the counted lines are in, the state closes, and later lines are passed over until the
    // next section keyword.
    if (++mLineCounter >= mSegmentCount)
        mSection = eSectionNone;
    return true;
}

// Reads one line of name, three translations, three angles and a length. Nothing is stored until
// the whole line has been read and its name matched, so a bad line leaves the segment as it was.
bool YHtrFile::ReadBasePosition()
{
    if (IsEndOfFile()) {
        Error("Unexpected end of file");
        return false;
    }
    YString name;
    double translation[3] = {};
    double rotation[3] = {};
    double length = 0.0;
    if (!ReadName(name, "Can't read segment name"))
        return false;
    if (!ReadVector(translation, 1.0)) {
        Error("Can't read segment base translation");
        return false;
    }
    if (!ReadVector(rotation, 1.0)) {
        Error("Can't read segment base rotation");
        return false;
    }
    if (!ReadDouble(&length, 1.0)) {
        Error("Can't read segment length");
        return false;
    }
    if (!NextLine()) {
        Error("Unexpected end of file");
        return false;
    }
    // The lines come in hierarchy order; another name fails the line. The
    // section opens only when the records number mSegmentCount and closes
    // after as many lines, so the counter stays below the record count.
    YHtrSegment& segment = mSegments[static_cast<size_t>(mLineCounter)];
    if (segment.mName != name)
        return false;
    // Turns file lengths into centimetres. With a length scale of 0.1 and a scale factor of 2, k
    // is 0.05 and a length of 50 becomes 2.5. ReadHeader refuses a zero factor, so the division
    // holds.
    const double k = mLengthScale / mScaleFactor;
    segment.SetBasePosition(YVector4(translation[0] * k, translation[1] * k, translation[2] * k, 1.0),
                            YMathVector3(rotation[0] * mAngleScale, rotation[1] * mAngleScale,
                                         rotation[2] * mAngleScale),
                            mRotationOrder, length * k);
    // The last expected line closes the section; ReadSections then stops at the next line unless
    // that line is a section keyword.
    if (++mLineCounter >= mSegmentCount) {
        mSection = eSectionBasePositionDone;
        mLineCounter = 0;
    }
    return true;
}

// --- frames ---------------------------------------------------------------------------------

YHtrSegment* YHtrFile::ReadFrameSection()
{
    const std::string_view word = ReadToken();
    if (word.empty()) {
        Error("Can't read frame name");
        return nullptr;
    }
    // "[name]": the name between the brackets (a lone "[" ends in no "]").
    if (word.front() != htrfmt::kFrameSectionOpen || word.back() != htrfmt::kFrameSectionClose)
        return nullptr;
    // Drops the first and last character: "[Hips]" has six, so four are taken from position 1.
    // "[]" gives an empty name, which no record carries because ReadName refuses empty ones.
    return FindSegment(word.substr(1, word.size() - 2));
}

bool YHtrFile::ReadFrames(YHtrSegment* segment, int keyIndex, YTime time)
{
    int frame = 0;
    double translation[3] = {};
    double rotation[3] = {};
    double scale = 0.0;
    // The frame number is read only to step past its column; the key index and time come from the
    // caller, so numbering in the file has no effect on the keys.
    if (!segment || !ReadInt(&frame))
        return false;
    if (!ReadVector(translation, 1.0)) {
        Error("Can't read frame translation");
        return false;
    }
    if (!ReadVector(rotation, 1.0)) {
        Error("Can't read frame rotation");
        return false;
    }
    if (!ReadDouble(&scale, 1.0)) {
        Error("Can't read frame scaling");
        return false;
    }
    const double k = mLengthScale / mScaleFactor;
    // Frame translations are offsets from the base position: with k at 0.1 and a base x of 10, a
    // file value of 20 gives 20 * 0.1 + 10 = 12.
    const YVector4& base = segment->mBaseTranslation;
    const YVector4 position(translation[0] * k + base.x, translation[1] * k + base.y,
                            translation[2] * k + base.z, 1.0);
    // The frame's rotation first, then the base rotation.
    YMathMatrix frameRotation;
    // The angles are combined in the file's own order here and taken out again as XYZ angles
    // below, so the rotation curves do not depend on that order.
    YRotationOrder(mRotationOrder)
        .EulerToMatrix(frameRotation, YMathVector3(rotation[0] * mAngleScale, rotation[1] * mAngleScale,
                                                   rotation[2] * mAngleScale));
    YMathMatrix composed;
    MatrixMult33(composed, segment->mBaseRotation, frameRotation);
    YVector4 angles(0.0, 0.0, 0.0, 0.0);
    MatrixToEulerXYZ(angles, composed);
    // The scaling keys are 1 whatever the line's scale column holds; that column still has to be
    // readable for the line to succeed.
    segment->SetKeys(keyIndex, time, position, angles, YVector4(1.0, 1.0, 1.0, 0.0));
    return true;
}

// --- lookups --------------------------------------------------------------------------------

int YHtrFile::FindSegmentIndex(std::string_view name)
{
    // Records are only appended (or all dropped), so the index catches up
    // with those added since it was last used; the first of equal names
    // stays.
    for (size_t i = mIndexed; i < mSegments.size(); ++i) {
        // The map key views the record's own buffer, so a name must not change once indexed.
        // Appending to the deque does not move existing records, which keeps these views valid.
        const YString& own = mSegments[i].mName;
        mSegmentIndex.emplace(std::string_view(own.Buffer(), static_cast<size_t>(own.GetLen())),
                              static_cast<int>(i));
    }
    // After this each record has been offered to the map once: a first lookup over 20 records
    // indexes 20, and the next goes straight to the map.
    mIndexed = mSegments.size();
    const auto found = mSegmentIndex.find(name);
    return found == mSegmentIndex.end() ? -1 : found->second;
}

YHtrSegment* YHtrFile::FindSegment(std::string_view name)
{
    // The pointer refers into mSegments and is good until a new hierarchy section clears the
    // records.
    const int index = FindSegmentIndex(name);
    return index < 0 ? nullptr : &mSegments[static_cast<size_t>(index)];
}

YHtrSegment* YHtrFile::FindSegment(const char* name)
{
    // The null test comes first because a string_view must not be made from a null pointer.
    return name ? FindSegment(std::string_view(name)) : nullptr;
}

YHtrSegment* YHtrFile::FindSegmentByNode(const YMoxNode* node)
{
    if (!node)
        return nullptr;
    // BuildNodes fills this map with the segment nodes alone, so the answer is null before it has
    // run, and also for the end nodes it adds below leaves.
    const auto found = mNodeIndex.find(node);
    return found == mNodeIndex.end() ? nullptr : &mSegments[static_cast<size_t>(found->second)];
}
