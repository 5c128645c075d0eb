// Field file container: opening and creating files, headers, header
// extension, encryption set-up, sections with identities and footers, and
// the section password.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "fileio/native/YMoxByteCodec.h"
#include "fileio/native/YMoxCrcStream.h"
#include "fileio/native/YMoxCryptStream.h"
#include "fileio/native/YMoxFieldBlock.h"
#include "fileio/native/YMoxFieldFile.h"
#include "fileio/native/YMoxFieldFileInternal.h"
#include "fileio/native/YMoxFieldFilePaths.h"
#include "fileio/native/YMoxFileFormat.h"
#include "fileio/native/YMoxStream.h"
#include "kernel/YFile.h"
#include "kernel/YFileSystem.h"
#include "kernel/YPath.h"
#include "kernel/YSystem.h"
#include "platform/FileSystem.h"
#include "platform/Random.h"

namespace {

// The constructor hands this table to mError together with eErrorCount, so a text's position is
// its error code. A new entry needs its enumerator at the same position, or every later code shows
// its neighbour's text.
const char* const kErrorTable[YMoxFieldFile::eErrorCount] = {
    "File is corrupted",
    "File version is not supported yet",
    "File version is not supported anymore",
    "File not opened",
    "File not created",
    "Directory not created",
    "CRC check failed",
    "Section does not exist",
    "Operation canceled",
    "Count error",
    "Invalid data",
    "No space left on device",
    "Read error",
};

// Whether the file under a stream (or under the streams it wraps) is longer
// than a stream's positions reach, which is why its bytes cannot be read
// then. The file is put back where it stood.
bool FilePassesPositionLimit(YMoxStream* stream)
{
    // A cipher stream has no view of the file's length by itself, so the walk goes down to the
    // innermost stream and asks for its file. A stream without an open file gives false, and
    // LoadImage then reports a plain read error.
    while (stream && stream->GetInnerStream())
        stream = stream->GetInnerStream();
    YFile* file = stream ? stream->GetFile() : nullptr;
    if (!file || !file->IsOpen())
        return false;
    const int64_t at = file->Tell();
    if (at < 0 || !file->Seek(YFile::kFromEnd, 0))
        return false;
    const int64_t length = file->Tell();
    (void)file->SeekSet(at);
    return length > YMoxStream::kMaxPosition;
}

// The password scramble's settings.
char sPasswordKey[5] = {moxfmt::kDefaultPasswordKey[0], moxfmt::kDefaultPasswordKey[1],
                        moxfmt::kDefaultPasswordKey[2], moxfmt::kDefaultPasswordKey[3],
                        moxfmt::kDefaultPasswordKey[4]};
// This byte and the key above are shared by all YMoxFieldFile objects of the process. A password
// written under one setting can be checked only while the same setting is in force.
unsigned char sPasswordByte = moxfmt::kDefaultPasswordByte;

// The password scramble chains each byte with the scrambled byte before it;
// scrambling and unscrambling differ only in which side holds that chain.
std::string ChainPassword(const std::string& in, bool scramble)
{
    std::string out(in.size(), '\0');
    for (size_t i = 0; i < in.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(in[i]);
        if (i == 0) {
            // The first byte has no predecessor and is mixed with sPasswordByte alone. Key byte 0
            // therefore first takes part at index 5, since index 1 uses key byte 1 and so on.
            out[0] = static_cast<char>(c ^ sPasswordByte);
            continue;
        }
        // The chain is the scrambled neighbour in both directions: it is in the output while
        // scrambling and in the input while unscrambling. If s1 = s0 ^ c1 ^ key[1], then s0 ^ s1 ^
        // key[1] gives c1 back.
        const unsigned char chain = static_cast<unsigned char>(scramble ? out[i - 1] : in[i - 1]);
        out[i] = static_cast<char>(chain ^ c ^ static_cast<unsigned char>(sPasswordKey[i % 5]));
    }
    return out;
}

std::string ScramblePassword(const std::string& p)
{
    return ChainPassword(p, true);
}

std::string UnscramblePassword(const std::string& s)
{
    return ChainPassword(s, false);
}

// The identity scramble with a 16-byte key and a chain byte.
void Scramble(unsigned char v[16], const unsigned char k[16])
{
    // The variable a carries the previous scrambled byte, so a change in one byte changes those
    // behind it too. For a chain of 0x10, a key byte of 0x31 and a value of 0x41 the result is
    // 0x60, which is also the chain for the next byte.
    unsigned char a = moxfmt::kIdentityStartByte;
    for (int i = 0; i < 16; ++i) {
        a = static_cast<unsigned char>(a ^ k[i] ^ v[i]);
        v[i] = a;
    }
}

void Unscramble(unsigned char v[16], const unsigned char k[16])
{
    unsigned char a = moxfmt::kIdentityStartByte;
    for (int i = 0; i < 16; ++i) {
        // The scrambled byte has to be saved before it is overwritten, because the next step
        // chains with it and not with the plain value. With the numbers above, 0x60 ^ 0x31 ^ 0x10
        // gives 0x41 again.
        const unsigned char b = v[i];
        v[i] = static_cast<unsigned char>(b ^ k[i] ^ a);
        a = b;
    }
}

// The text serves as a key for Scramble and Unscramble, which read exactly 16 bytes. The assertion
// keeps those reads inside the array if the text is ever shortened.
const unsigned char* MixText()
{
    static_assert(sizeof(moxfmt::kIdentityMixText) > 16, "mixing text of at least 16 bytes");
    return reinterpret_cast<const unsigned char*>(moxfmt::kIdentityMixText);
}

// Folds ASCII letters only, so the result does not depend on the locale. Zero bytes do not stop
// the comparison: both sides must have n readable bytes, and RecognizeHeader uses this to compare
// the zero behind the magic too.
bool EqualsNoCase(const char* a, const char* b, size_t n)
{
    for (size_t i = 0; i < n; ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

// A minimal scanner for the ASCII first line.
struct LineScanner {
    // The scanner works on a pointer range and needs no terminating zero, which matters because
    // the first line is a piece of the file image. A failed read may already have moved p, so a
    // second attempt at the same text starts with a new scanner.
    const char* p;
    const char* end;
    void SkipBlanks()
    {
        while (p < end && (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n' || *p == '\v' || *p == '\f'))
            ++p;
    }
    // Takes the very next character, blank or not, as %c does in a scan format. Word and Int skip
    // white space first, so separators must follow their number directly.
    bool Char(char* c)
    {
        if (p >= end)
            return false;
        *c = *p++;
        return true;
    }
    bool Word(std::string* w)
    {
        SkipBlanks();
        const char* s = p;
        while (p < end && !(*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n' || *p == '\v' || *p == '\f'))
            ++p;
        w->assign(s, static_cast<size_t>(p - s));
        return p > s;
    }
    bool Int(long long* v)
    {
        SkipBlanks();
        bool negative = false;
        if (p < end && (*p == '+' || *p == '-')) {
            negative = *p == '-';
            ++p;
        }
        if (p >= end || *p < '0' || *p > '9')
            return false;
        unsigned long long value = 0;
        while (p < end && *p >= '0' && *p <= '9') {
            // Digits are still consumed once the value has reached 100000000000000, but they no
            // longer count. This keeps the number below 10^15 and free of overflow while the
            // scanner moves past it: 1234567890123456 is read as 123456789012345.
            if (value < 100000000000000ull)
                value = value * 10 + static_cast<unsigned>(*p - '0');
            ++p;
        }
        *v = negative ? -static_cast<long long>(value) : static_cast<long long>(value);
        return true;
    }
};

// The length is compared first, which keeps EqualsNoCase inside both texts and refuses words that
// merely start with the expected one, such as "projects" for "project".
bool IsWord(const std::string& w, const char* expected)
{
    return w.size() == std::strlen(expected) && EqualsNoCase(w.data(), expected, w.size());
}

// The version of an ASCII first line; false when it has neither form.
bool ParseAsciiFirstLine(const char* line, size_t n, uint32_t* version)
{
    // "%c %s %d%c%d%c%d %s %s"
    {
        // The form with three numbers is tried first. For "; MOX 7.1 project file" it takes the
        // blank behind the 1 as a separator, fails to find a number in "project" and falls through
        // to the form with two numbers, which starts again from the beginning of the line.
        LineScanner s{line, line + n};
        char c, d1, d2;
        std::string word, w1, w2;
        long long major, minor, revision;
        if (s.Char(&c) && c == ';' && s.Word(&word) && s.Int(&major) && s.Char(&d1) && s.Int(&minor) &&
            s.Char(&d2) && s.Int(&revision) && s.Word(&w1) && s.Word(&w2) && IsWord(w1, "project") &&
            IsWord(w2, "file")) {
            // The remainder keeps the multiplication within 32 bits: the largest result is 4294965
            // * 1000 + 999. A line with 7.5.3 gives 7 * 1000 + 5 * 100 + 3 = 7503, the number that
            // SplitFileVersion takes apart again.
            const uint32_t m = static_cast<uint32_t>(static_cast<unsigned long long>(major)) % 4294966u;
            *version = m * 1000u + static_cast<uint32_t>(static_cast<int>(minor % 10) * 100 +
                                                         static_cast<int>(revision % 100));
            return true;
        }
    }
    // "%c %s %d%c%d %s %s"
    LineScanner s{line, line + n};
    char c, d1;
    std::string word, w1, w2;
    long long major, minor;
    if (!(s.Char(&c) && c == ';' && s.Word(&word) && s.Int(&major) && s.Char(&d1) && s.Int(&minor) &&
          s.Word(&w1) && s.Word(&w2) && IsWord(w1, "project") && IsWord(w2, "file")))
        return false;
    // Lines with this word have pairs whose internal version does not follow the usual sum: 2.7
    // means 2001, not 2700. A pair that is not in the table still gets the general rule below, so
    // 3.5 becomes 3500.
    if (word == moxfmt::kLegacyAsciiWord) {
        static const struct { long long major, minor; uint32_t version; } kLegacy[] = {
            {1, 5, 1000}, {2, 7, 2001}, {3, 0, 3000}, {4, 0, 4000}, {4, 1, 4001}, {4, 5, 4050}};
        for (const auto& l : kLegacy)
            if (l.major == major && l.minor == minor) {
                *version = l.version;
                return true;
            }
    }
    const uint32_t m = static_cast<uint32_t>(static_cast<unsigned long long>(major)) % 4294966u;
    *version = m * 1000u + static_cast<uint32_t>(static_cast<int>(minor % 10) * 100);
    return true;
}

// "%d-%d-%d %d:%d:%d:%d"
bool ParseCreationTime(const char* text, YMoxCreationTime* t)
{
    // The seven numbers go into v first and reach t only after the whole text has matched, so a
    // malformed text leaves t as it was. Ranges are not checked here: month 13 would be accepted.
    LineScanner s{text, text + std::strlen(text)};
    long long v[7];
    const char separators[6] = {'-', '-', ' ', ':', ':', ':'};
    for (int i = 0; i < 7; ++i) {
        if (!s.Int(&v[i]))
            return false;
        if (i < 6) {
            if (separators[i] == ' ') {
                // a blank in a scan format matches any run of white space
                continue;
            }
            char c;
            if (!s.Char(&c) || c != separators[i])
                return false;
        }
    }
    int* fields[7] = {&t->mYear, &t->mMonth, &t->mDay, &t->mHour, &t->mMinute, &t->mSecond, &t->mMillisecond};
    for (int i = 0; i < 7; ++i)
        *fields[i] = static_cast<int>(v[i]);
    return true;
}

// Clears the low four bits: 100 becomes 96, and 96 stays 96.
uint64_t AlignDown16(uint64_t v)
{
    return v & ~static_cast<uint64_t>(15);
}

} // namespace

// Takes a version number apart, with null for parts the caller does not want. 7503 gives major 7,
// minor 503 / 100 = 5 and revision 3.
void SplitFileVersion(int version, int* major, int* minor, int* revision)
{
    if (major)
        *major = version / 1000;
    if (minor)
        *minor = (version % 1000) / 100;
    if (revision)
        *revision = version % 100;
}

void YMoxCreationTime::SetToNow()
{
    YDateTimeStamp now;
    now.SetToNow();
    mYear = now.year;
    mMonth = now.month;
    mDay = now.day;
    mHour = now.hour;
    mMinute = now.minute;
    mSecond = now.second;
    mMillisecond = now.millisecond;
}

// --- object -----------------------------------------------------------------------------

YMoxFieldFile::YMoxFieldFile() : mError(kErrorTable, eErrorCount)
{
}

YMoxFieldFile::~YMoxFieldFile()
{
    // Nobody is left to read the error of a close from the destructor.
    static_cast<void>(ProjectClose());
}

// Copies exactly five bytes, which need no terminating zero; null leaves the key alone. The
// setting is shared by the whole process, so changing it while another object reads or writes a
// password changes that object's result.
void YMoxFieldFile::SetPasswordScrambleKey(const char key[5])
{
    if (key)
        std::memcpy(sPasswordKey, key, 5);
}

void YMoxFieldFile::SetPasswordScrambleByte(unsigned char byte)
{
    sPasswordByte = byte;
}

bool YMoxFieldFile::IsOpen() const
{
    return mStream && mStream->IsOpen();
}

// Counts the appended sections: entry 0 of mSections is the main section and is left out. Valid
// indexes for SelectSection and GetSectionVersion therefore run from 0 up to and including this
// count.
int YMoxFieldFile::GetSectionCount() const
{
    return mSections.empty() ? 0 : static_cast<int>(mSections.size()) - 1;
}

int YMoxFieldFile::GetSectionVersion(int index) const
{
    if (index < 0 || index >= static_cast<int>(mSections.size()))
        return 0;
    return mSections[index].version;
}

// Without a selected section the answer is the version of the file itself, which may differ from
// that of an appended section.
int YMoxFieldFile::GetCurrentSectionVersion() const
{
    if (mSelectedSection >= 0 && mSelectedSection < static_cast<int>(mSections.size()))
        return mSections[mSelectedSection].version;
    return mVersion;
}

// Brings the object back to the state without a file. Pointers and blocks that refer to the image
// go before the image itself. The error holder is not touched, so a caller can still ask for the
// reason after ProjectClose has returned false.
void YMoxFieldFile::Reset()
{
    mCurrent = nullptr;
    mRoot.reset();
    mKeptRoot0.reset();
    mImage.reset();
    // The cipher stream works over the raw one: it goes first.
    mStream = nullptr;
    mCipherStream.reset();
    mRawStream.reset();
    mVersion = moxfmt::kDefaultVersion;
    mMode = eModeRead;
    // The output of an enciphered file held its plain bytes: they go back to
    // the system instead of waiting for the next file's buffer.
    if (mEncrypted)
        mOut.Discard();
    // These flags are cleared only after the test above, which needs mEncrypted to decide whether
    // the output buffer has to be discarded.
    mBinary = mSwapped = mEncrypted = false;
    mProjectFolder.clear();
    mPath.clear();
    mShortName.clear();
    mOpenedPath.clear();
    mSections.clear();
    mSelectedSection = -1;
    mWritingSection = false;
    mProtected = false;
    mPasswordWritten = false;
    mStoredPassword.clear();
    mMediaNames.clear();
    mMemorySource = nullptr;
    mMemorySize = 0;
    mImageStale = false;
    mOutSize = 0;
    SetOutputBase(0);
    for (Slot& s : mSlots)
        s = Slot();
    mDepth = 0;
    mOpenFieldCount = 0;
    mRawRemaining = 0;
    mContinuationIndent = mColumn = 0;
}

// Closing runs from the top layer down: the section is ended into the output buffer, the buffer is
// flushed through mStream, then the cipher stream is closed, and the raw stream below it last.
// Another order would lose bytes that an upper layer still has to pass on. The state is reset on
// failure too, so the object can be used again.
bool YMoxFieldFile::ProjectClose()
{
    bool ok = true;
    if (mStream) {
        // A file whose writing failed, or whose section end (or legacy
        // upgrade) fails now, is not reported as closed cleanly.
        const bool writing = mWritingSection;
        // The earlier error state is remembered so that old and new errors can be told apart. A
        // file being written fails its close for either kind, while a file that was only read
        // fails only for an error that comes up now.
        const bool hadError = mError.HasError();
        // A failure shows in the error holder, tested just below.
        if (mSelectedSection >= 0 || mWritingSection)
            static_cast<void>(FinishSection());
        if ((writing && hadError) || (!hadError && mError.HasError()))
            ok = false;
        if (!FlushOutput())
            ok = false;
        if (mCipherStream && !mCipherStream->Close())
            ok = false;
        if (mRawStream && !mRawStream->Close())
            ok = false;
        // A stream that fails to flush or close may leave no error in the holder. Lack of space is
        // then reported, but a cause recorded earlier is never replaced.
        if (!ok && !mError.HasError())
            mError.SetLastErrorID(eNoSpace);
    }
    Reset();
    return ok;
}

// --- opening ----------------------------------------------------------------------------

bool YMoxFieldFile::OpenStream(const char* path, bool tryReadWrite)
{
    // The plain pointer is cleared before the streams it may point to are destroyed, and the
    // cipher stream goes before the raw one it works over.
    mStream = nullptr;
    mCipherStream.reset();
    mRawStream = std::make_unique<YMoxStream>();
    mStream = mRawStream.get();
    // Writing is tried first, and a file that cannot be opened that way is opened for reading. The
    // mode set here later decides whether sections can be appended or removed and whether an old
    // file may be upgraded on closing.
    if (tryReadWrite && mRawStream->Open(path, "r+b")) {
        mMode = eModeReadWrite;
        return true;
    }
    if (mRawStream->Open(path, "rb")) {
        mMode = eModeRead;
        return true;
    }
    return false;
}

// Opens a scene by name. The extension is added when it is missing, and a data folder beside the
// scene takes precedence over the scene file itself. ReadFileHeader is called in strict mode, so a
// file without a recognised first line is refused, unlike in OpenFile.
bool YMoxFieldFile::ProjectOpen(const char* name, bool checkCrc, bool selectFirst,
                                YMoxFileHeaderInfo* info)
{
    CloseBeforeReuse();
    mError.ClearLastError();
    if (!name) {
        mError.SetLastError(eNotOpened, "Unable to open file (null)");
        return false;
    }
    std::string path = name;
    if (!HasExtension(path.c_str(), moxfmt::kNativeExtension))
        path += ".mox";
    mPath = path;

    std::vector<std::string> candidates;
    const std::string dataFolder = moxpath::SideFolder(path, moxfmt::kDataFolderExtension);
    bool fromDataFolder = false;
    // A data folder counts only as a real folder: a symbolic link in its
    // place is neither read nor emptied (ProjectCreate, SafeSaveCommit).
    if (moxpath::IsRealFolder(dataFolder)) {
        fromDataFolder = true;
        // The text form is tried before the binary one, so it wins when the folder holds both.
        candidates.push_back(dataFolder + moxfmt::kProjectFileName + ".txt");
        candidates.push_back(dataFolder + moxfmt::kProjectFileName + ".bin");
        mProjectFolder = dataFolder;
    } else {
        candidates.push_back(path);
        mProjectFolder = moxpath::FolderOf(path);
    }
    bool opened = false;
    std::string tried;
    // The variable tried keeps the last candidate. After success it is the file really opened, and
    // after failure it is the name shown in the error text.
    for (const std::string& c : candidates) {
        tried = c;
        if (OpenStream(c.c_str(), true)) {
            opened = true;
            break;
        }
    }
    if (!opened) {
        const std::string text = "Unable to open file " + tried;
        mError.SetLastError(eNotOpened, text.c_str());
        return false;
    }
    mOpenedPath = tried;
    mShortName = fromDataFolder ? std::string(moxfmt::kProjectFileName) : moxpath::LastComponent(path);
    return ReadFileHeader(true, checkCrc, selectFirst, info);
}

// Opens exactly the path given: no extension is added and no data folder is looked for. The header
// is read without strict mode, so a text file with an unknown first line is still opened and gets
// kUnknownAsciiVersion.
bool YMoxFieldFile::OpenFile(const char* path, bool checkCrc, bool selectFirst,
                             YMoxFileHeaderInfo* info)
{
    CloseBeforeReuse();
    mError.ClearLastError();
    if (!path || !OpenStream(path, true)) {
        const std::string text = std::string("Unable to open file ") + (path ? path : "(null)");
        mError.SetLastError(eNotOpened, text.c_str());
        return false;
    }
    mPath = mOpenedPath = path;
    mProjectFolder = moxpath::FolderOf(path);
    mShortName = moxpath::LastComponent(path);
    return ReadFileHeader(false, checkCrc, selectFirst, info);
}

bool YMoxFieldFile::OpenMemory(const void* buffer, int64_t size, bool checkCrc, bool selectFirst,
                               YMoxFileHeaderInfo* info)
{
    CloseBeforeReuse();
    mError.ClearLastError();
    mRawStream = std::make_unique<YMoxStream>();
    mStream = mRawStream.get();
    // The size must fit a stream position, because record offsets are limited in the same way. The
    // mode is set to reading, so appending, removing and upgrading sections are refused for a
    // buffer.
    if (!buffer || size < 0 || size > YMoxStream::kMaxPosition ||
        !mRawStream->Open(const_cast<void*>(buffer), size)) {
        mError.SetLastError(eNotOpened, "Unable to open file (memory)");
        return false;
    }
    mMode = eModeRead;
    mMemorySource = buffer;
    mMemorySize = static_cast<uint64_t>(size);
    return ReadFileHeader(true, checkCrc, selectFirst, info);
}

bool YMoxFieldFile::LoadImage(uint64_t start)
{
    // The buffer can serve directly only while its bytes are plain. Once a cipher stream exists, a
    // file in memory must also be read through mStream, or the image would hold enciphered bytes.
    // ReadFileHeader therefore loads the image twice for an enciphered file: whole for the header,
    // then from behind the key block.
    if (mMemorySource && !mCipherStream)
        mImage = std::make_shared<YMoxFieldSource>(static_cast<const unsigned char*>(mMemorySource), mMemorySize);
    else
        mImage = std::make_shared<YMoxFieldSource>(mStream, start, !mCipherStream);
    mImageStale = false;
    if (!mImage->IsLoaded()) {
        mError.SetLastError(eReadError, FilePassesPositionLimit(mStream)
                                            ? "Read error : the file passes the 2 GiB limit of record offsets"
                                            : "Read error : the file's bytes could not be read");
        return false;
    }
    return true;
}

// Writers only mark the image as stale, and it is read again here when a section is next selected
// or appended. Writing several sections in a row thus does not read the file again after each one
// of them in between without need.
bool YMoxFieldFile::RefreshImage()
{
    if (!mImageStale)
        return true;
    mImageStale = false;
    if (mImage->Refresh())
        return true;
    // Nothing parsed from the old bytes may be read any more.
    mKeptRoot0.reset();
    return false;
}

// Finds out what kind of file is open and where its sections lie. The order matters: the first
// bytes give the format and byte order, the extension then gives the true version and the
// encryption type, and only after that can the cipher be set up and the footers be searched in
// plain bytes.
bool YMoxFieldFile::ReadFileHeader(bool strict, bool checkCrc, bool selectFirst,
                                   YMoxFileHeaderInfo* info)
{
    if (info) {
        info->mCameraResolutionPresent = false;
        info->mCreationTimePresent = false;
    }
    if (!LoadImage(0) || !RecognizeHeader(strict))
        return false;
    // This is the offset where section 0 starts. It stays 0 for text files, whose root block
    // covers the whole text including the extension, and is moved behind the extension and the key
    // block in binary files.
    uint64_t after = mBinary ? moxfmt::kBinaryHeaderSize : 0;
    std::unique_ptr<YMoxFieldBlock> extension = mBinary ? FindBinaryExtension(&after) : FindAsciiExtension();
    bool headerOk = true;
    if (extension) {
        if (!extension->Parse()) {
            RecordDamage(*extension);
            return false;
        }
        headerOk = ReadHeaderExtension(extension.get(), info);
        extension.reset();
    }

    int major, minor, revision;
    SplitFileVersion(mVersion, &major, &minor, &revision);
    // The version is tested before headerOk, so a file from a newer release is reported with its
    // version number even when its encryption type was unknown as well.
    if (major >= moxfmt::kFirstUnsupportedMajor) {
        char message[160];
        std::snprintf(message, sizeof message, "MOX file version %d.%d.%d is not supported in this product",
                      major, minor, revision);
        mError.SetLastError(eVersionTooNew, message);
        // One entry is kept although the open fails, so GetSectionVersion(0) can still tell the
        // caller the version that was refused.
        mSections.assign(1, Section{0, mVersion});
        return false;
    }
    if (!headerOk)
        return false;
    if (mEncrypted && !StartEncryptedReading(&after, checkCrc))
        return false;

    mSections.assign(1, Section{static_cast<uint32_t>(after), mVersion});
    if (mBinary)
        WalkFooters();
    // Without selectFirst no section is current after the open, and the caller has to call
    // SelectSection before reading fields.
    if (selectFirst)
        return SelectSection(0);
    return true;
}

bool YMoxFieldFile::RecognizeHeader(bool strict)
{
    YMoxFieldSource& image = *mImage;
    uint32_t headerVersion = 0;
    bool recognised = false;
    const char* head = reinterpret_cast<const char*>(image.Get(0, moxfmt::kBinaryHeaderSize));
    // The extra byte in the length is the zero that WriteFileHeader puts behind the magic, so a
    // longer word that begins with the magic does not pass as a binary header.
    if (head && EqualsNoCase(head, moxfmt::kBinaryMagic, moxfmt::kBinaryMagicLength + 1)) {
        mBinary = true;
        // A non-zero byte 22 means that the numbers in this file have the other byte order. The
        // version at byte 23 is the first one read that way, and the record and footer numbers
        // follow the same flag.
        mSwapped = head[22] != 0;
        headerVersion = moxcodec::Load32(reinterpret_cast<const unsigned char*>(head) + 23, mSwapped);
        recognised = true;
    } else {
        // At most 63 bytes are examined for the first line. A longer line is cut there and must
        // show both of its closing words within that length.
        const uint64_t firstLine = std::min<uint64_t>(image.End(), 63);
        const char* text = reinterpret_cast<const char*>(image.Get(0, firstLine));
        size_t n = 0;
        while (text && n < firstLine && text[n] != '\n')
            ++n;
        if (text && ParseAsciiFirstLine(text, n, &headerVersion))
            recognised = true;
        mBinary = false;
    }
    if (!recognised) {
        if (strict) {
            const std::string message = "File is corrupted " + mOpenedPath;
            mError.SetLastError(eCorrupted, message.c_str());
            return false;
        }
        headerVersion = moxfmt::kUnknownAsciiVersion;
    }
    // A larger number would turn negative in the conversion to int and could slip below the
    // version limit tested in ReadFileHeader.
    if (headerVersion > 0x7FFFFFFFu) {
        headerVersion = 0x7FFFFFFFu; // refused later as too new
    }
    mVersion = static_cast<int>(headerVersion);
    return true;
}

// Looks at the first record behind the fixed header without parsing it. The record has its end
// offset at byte 0, the length of its values at byte 8 and the length of its name at byte 12. Null
// means that this record is ordinary content, and the offset in after then stays unchanged.
std::unique_ptr<YMoxFieldBlock> YMoxFieldFile::FindBinaryExtension(uint64_t* after)
{
    YMoxFieldSource& image = *mImage;
    const uint64_t at = moxfmt::kBinaryHeaderSize;
    const unsigned char* h = image.Get(at, moxfmt::kRecordHeaderSize);
    if (!h)
        return nullptr;
    const uint32_t end = moxcodec::Load32(h, mSwapped);
    const uint32_t length = moxcodec::Load32(h + 8, mSwapped);
    const uint32_t nameLength = h[12];
    const uint64_t valuesEnd = at + moxfmt::kRecordHeaderSize + nameLength + length;
    const size_t wanted = sizeof(moxfmt::kHeaderExtensionName) - 1;
    // The range is fetched a second time because the name's length is known only now, and this
    // call also proves that the name lies within the file.
    h = image.Get(at, moxfmt::kRecordHeaderSize + nameLength);
    if (!h || nameLength != wanted ||
        std::memcmp(h + moxfmt::kRecordHeaderSize, moxfmt::kHeaderExtensionName, wanted) != 0 ||
        valuesEnd >= end || end > image.End())
        return nullptr;
    *after = end;
    // WriteFileHeader puts a null record behind the extension of an enciphered file, to end the
    // plain records before the key block. In other files the next record has a non-zero end
    // offset, and nothing is skipped.
    const unsigned char* next = image.Get(end, moxfmt::kNullRecordSize);
    if (next && moxcodec::Load32(next, mSwapped) == 0)
        *after += moxfmt::kNullRecordSize;
    return std::unique_ptr<YMoxFieldBlock>(new YMoxFieldBlock(mImage, valuesEnd, end, true, mSwapped, nullptr));
}

std::unique_ptr<YMoxFieldBlock> YMoxFieldFile::FindAsciiExtension()
{
    // Only the first field of the text is considered: when it has the
    // extension's name, the block it opens is the extension. The index made
    // here serves the section's root block too.
    YMoxFieldSource& image = *mImage;
    const std::shared_ptr<YMoxAsciiIndex> index = image.AsciiIndex(0);
    if (!index)
        return nullptr; // the section's root finds the text cut short
    const size_t wanted = sizeof(moxfmt::kHeaderExtensionName) - 1;
    const uint32_t count = static_cast<uint32_t>(index->tokens.size());
    bool named = false;
    // A run takes up two entries of the token list, so the step is 2 there; a step of 1 would read
    // its second entry as a token of its own.
    for (uint32_t t = 0; t < count; t += index->Kind(t) == YMoxAsciiIndex::kRun ? 2 : 1) {
        const YMoxAsciiIndex::EKind kind = index->Kind(t);
        if (kind == YMoxAsciiIndex::kName || kind == YMoxAsciiIndex::kQuotedName) {
            // A second name before any opening brace means that the first field has no block and
            // so cannot be the extension.
            if (named)
                return nullptr;
            named = true;
            if (index->Aux(t) != wanted ||
                std::memcmp(index->NameText(t, reinterpret_cast<const char*>(image.At(0))),
                            moxfmt::kHeaderExtensionName, wanted) != 0)
                return nullptr;
        } else if (kind == YMoxAsciiIndex::kOpen) {
            if (!named)
                return nullptr;
            return std::unique_ptr<YMoxFieldBlock>(
                new YMoxFieldBlock(mImage, index->tokens[t].offset, image.End(), false, false, nullptr));
        }
    }
    return nullptr;
}

bool YMoxFieldFile::StartEncryptedReading(uint64_t* after, bool checkCrc)
{
    // The checksum pass runs over the raw stream because it covers the bytes as they are stored.
    // It is made only when the caller asks for it, and only for enciphered files, since
    // ReadFileHeader calls this method for no others.
    if (checkCrc) {
        YMoxCrcStream crc(0, mRawStream.get(), YMoxStream::kReading, false);
        if (!crc.IsCrcValid()) {
            mError.SetLastErrorID(eCrcFailed);
            return false;
        }
    }
    const unsigned char* block = mImage->Get(*after, moxfmt::kRandomBlockSize);
    if (!block) {
        RecordDamage("key block cut short", *after, std::string());
        return false;
    }
    // The key is a slice of the random block that WriteFileHeader stored behind the header. The
    // cipher starts at the first byte after that block, and this offset must equal the one the
    // writer gave to its own cipher stream.
    unsigned char key[moxfmt::kKeySize];
    std::memcpy(key, block + moxfmt::kKeyOffsetInRandomBlock, sizeof key);
    *after += moxfmt::kRandomBlockSize;
    mRawStream->SetPosition(static_cast<int64_t>(*after));
    mCipherStream = std::make_unique<YMoxCryptStream>(key, static_cast<int32_t>(*after), mRawStream.get(),
                                                      YMoxStream::kReading, false);
    mStream = mCipherStream.get();
    return LoadImage(*after);
}

bool YMoxFieldFile::ReadHeaderExtension(YMoxFieldBlock* block, YMoxFileHeaderInfo* info)
{
    // The field reading methods work on mCurrent, so the extension is made current for the length
    // of this call. It has to be put back at the end, because the caller destroys the block right
    // afterwards.
    YMoxFieldBlock* saved = mCurrent;
    mCurrent = block;
    bool ok = true;
    const int headerVersion = FieldReadNamedInt("MOXHeaderVersion", 0);
    const int version = FieldReadNamedInt("MOXVersion", 0);
    // A missing field gives 0 and leaves the version from the first bytes in place. The field has
    // precedence because WriteFileHeader stores kLegacyHeaderVersion in the fixed header for
    // versions below kVersion6000 and the real number only here.
    if (version != 0)
        mVersion = version;
    if (mBinary) {
        const int encryption = FieldReadNamedInt("EncryptionType", moxfmt::kEncryptionNone);
        if (encryption == moxfmt::kEncryptionTwofish) {
            mEncrypted = true;
        } else if (encryption != moxfmt::kEncryptionNone) {
            // Reading goes on after an unknown encryption type, so info is still filled in; the
            // false result stops the open later, in ReadFileHeader.
            mError.SetLastError(eVersionTooNew, "Encryption type is not supported");
            ok = false;
        }
    }
    if (info) {
        // Each group of fields is read only from the extension version that introduced it here: a
        // version of 1002 gives the camera data, the time stamp and the creator, but not the
        // flags, which need more than 1002.
        if (headerVersion > 1000 && FieldReadBegin("CurrentCameraResolution")) {
            if (FieldReadBlockBegin()) {
                info->mCameraName = FieldReadNamedString("CameraName", "");
                info->mCameraResolutionMode = FieldReadNamedString("CameraResolutionMode", "");
                info->mCameraResolutionW = FieldReadNamedDouble("CameraResolutionW", 0.0);
                info->mCameraResolutionH = FieldReadNamedDouble("CameraResolutionH", 0.0);
                info->mCameraResolutionPresent = true;
            }
            FieldReadBlockEnd();
            FieldReadEnd();
        }
        if (headerVersion > 1001) {
            if (FieldReadBegin("CreationTimeStamp")) {
                if (FieldReadBlockBegin() && FieldReadNamedInt("Version", 0) > 999) {
                    info->mYear = FieldReadNamedInt("Year", 0);
                    info->mMonth = FieldReadNamedInt("Month", 0);
                    info->mDay = FieldReadNamedInt("Day", 0);
                    info->mHour = FieldReadNamedInt("Hour", 0);
                    info->mMinute = FieldReadNamedInt("Minute", 0);
                    info->mSecond = FieldReadNamedInt("Second", 0);
                    info->mMillisecond = FieldReadNamedInt("Millisecond", 0);
                    info->mCreationTimePresent = true;
                }
                FieldReadBlockEnd();
                FieldReadEnd();
            }
            info->mCreator = FieldReadNamedString("Creator", "");
        }
        if (headerVersion > 1002 && FieldReadBegin("OtherFlags")) {
            if (FieldReadBlockBegin())
                info->mPLE = FieldReadNamedInt("FlagPLE", 0) == 1;
            FieldReadBlockEnd();
            FieldReadEnd();
        }
        info->mFileVersion = mVersion;
    }
    mCurrent = saved;
    return ok;
}

// Looks for a footer that ends at the last multiple of 16 at or below end, so up to 15 stray bytes
// behind it do no harm: for an end of 1000 it must end at 992. The outputs are set only when the
// tag matches.
bool YMoxFieldFile::ReadFooterAt(uint64_t end, int32_t* length, int32_t* version,
                                 uint64_t* footerStart)
{
    const uint64_t tagEnd = AlignDown16(end);
    const uint64_t size = moxfmt::kFooterSize + moxfmt::kFooterTagSize;
    // Too few bytes for a footer end the search here, before the unsigned subtraction below could
    // wrap around.
    if (!mImage || tagEnd < size)
        return false;
    const uint64_t at = tagEnd - size;
    const unsigned char* p = mImage->Get(at, size);
    if (!p)
        return false;
    if (std::memcmp(p + moxfmt::kFooterSize, moxfmt::kFooterTag, moxfmt::kFooterTagSize) != 0)
        return false;
    *length = static_cast<int32_t>(moxcodec::Load32(p, mSwapped));
    *version = static_cast<int32_t>(moxcodec::Load32(p + 4, mSwapped));
    *footerStart = at;
    return true;
}

// Rebuilds the list of sections from the back of the file. A footer at 5008 with length 1008
// describes a section starting at 4000, and the next footer is then looked for just below 4000. A
// length of 0 marks the footer of section 0 and ends the walk; without a valid footer the walk
// stops with the sections found so far.
void YMoxFieldFile::WalkFooters()
{
    const uint64_t first = mSections[0].start;
    uint64_t end = mImage->End();
    for (;;) {
        int32_t length, version;
        uint64_t footer;
        if (!ReadFooterAt(end, &length, &version, &footer))
            return;
        if (length == 0) {
            if (version != 0)
                mSections[0].version = version;
            return;
        }
        // A section starts behind section 0's start and before its footer;
        // starts only go backwards, so the walk ends.
        if (length < 0 || static_cast<uint64_t>(length) >= footer - first || footer <= first)
            return;
        const uint64_t start = footer - static_cast<uint64_t>(length);
        // The last section of the file is met first, so inserting each one directly behind section
        // 0 puts the list into file order.
        mSections.insert(mSections.begin() + 1,
                         Section{static_cast<uint32_t>(start),
                                 version != 0 ? version : moxfmt::kDefaultAppendedSectionVersion});
        end = start;
    }
}

// --- sections: reading ---------------------------------------------------------------------

void YMoxFieldFile::MakeTimeText(const YMoxCreationTime& t, unsigned char out[16]) const
{
    // Builds the 16-byte key for the identity scrambles: six fields of two digits, one of three,
    // and a suffix byte. The time 2024-03-05 07:08:09:010 gives 240305070809010 before the suffix,
    // so only the last two digits of the year count.
    const int fields[7] = {t.mYear, t.mMonth, t.mDay, t.mHour, t.mMinute, t.mSecond, t.mMillisecond};
    const int widths[7] = {2, 2, 2, 2, 2, 2, 3};
    int k = 0;
    for (int i = 0; i < 7; ++i) {
        // The unsigned conversion and the remainder yield valid digits for odd values too, so a
        // bad time gives a wrong key but never writes outside the 16 bytes.
        uint32_t v = static_cast<uint32_t>(fields[i]);
        const uint32_t modulus = widths[i] == 2 ? 100u : 1000u;
        v %= modulus;
        for (int w = widths[i] - 1; w >= 0; --w) {
            out[k + w] = static_cast<unsigned char>('0' + v % 10);
            v /= 10;
        }
        k += widths[i];
    }
    out[15] = static_cast<unsigned char>(moxfmt::kIdentityTimeSuffix);
}

// Compares the identity stored in the section with the copy behind its null record. A section with
// neither an identity nor a time is taken as a legacy one, and a section with just one of them is
// refused.
bool YMoxFieldFile::CheckSectionIdentity(YMoxFieldBlock* root, int index)
{
    YMoxFieldBlock* saved = mCurrent;
    mCurrent = root;
    unsigned char id[16] = {};
    bool haveId = false;
    if (FieldReadBegin("FileId")) {
        uint32_t n = 0;
        const void* p = FieldReadRaw(&n);
        if (p)
            std::memcpy(id, p, n < 16 ? n : 16);
        haveId = true;
    } else if (FieldReadBegin("Source")) {
        const char* s = FieldReadString();
        const size_t n = std::strlen(s);
        std::memcpy(id, s, n < 16 ? n : 16);
        haveId = true;
    }
    bool haveTime = false;
    YMoxCreationTime time;
    if (FieldReadBegin("CreationTime")) {
        haveTime = true;
        // The file's own time is kept in the object, because sections appended later write their
        // identity from mCreationTime.
        if (ParseCreationTime(FieldReadString(), &time))
            mCreationTime = time;
    }
    // The searches above moved the read position, so the block is rewound for the reader of the
    // section to start at its first field.
    root->Rewind();
    mCurrent = saved;

    if (haveId && haveTime) {
        unsigned char copy[16];
        if (!root->GetBytesAfterEnd(copy))
            return false;
        unsigned char t[16];
        MakeTimeText(time, t);
        // WriteSectionEnd scrambles the copy with the time, the mixing text and the time again, so
        // the three steps are undone in reverse order. The identity field had a single pass with
        // the time. The two results are compared with each other, not with kIdentityConstant.
        Unscramble(copy, t);
        Unscramble(copy, MixText());
        Unscramble(copy, t);
        Unscramble(id, t);
        return std::memcmp(copy, id, 16) == 0;
    }
    if (haveId || haveTime)
        return false;
    // A legacy section has nothing behind it when it is the last one. Extra bytes there mean that
    // a tail was written, so the missing identity fields count as damage; in earlier sections
    // following bytes are expected.
    const bool last = index == static_cast<int>(mSections.size()) - 1;
    return !(last && root->HasBytesAfterEnd());
}

bool YMoxFieldFile::SelectSection(int index)
{
    // A section must be closed before another is selected. This refusal sets no error, unlike the
    // ones below.
    if (mSelectedSection >= 0 || mWritingSection)
        return false;
    if (index < 0 || index >= static_cast<int>(mSections.size())) {
        mError.SetLastErrorID(eNoSection);
        return false;
    }
    if (!mStream || !mImage) {
        mError.SetLastErrorID(eNotOpened);
        return false;
    }
    if (!RefreshImage()) {
        mError.SetLastErrorID(eReadError);
        return false;
    }
    YMoxFieldBlock* root;
    // Section 0 is parsed and checked once and then kept, so returning to it costs only a rewind.
    // Other sections are parsed anew at each selection and freed in CloseSectionState.
    if (index == 0 && mKeptRoot0) {
        root = mKeptRoot0.get();
        root->Rewind();
    } else {
        std::unique_ptr<YMoxFieldBlock> block(new YMoxFieldBlock(
            mImage, mSections[index].start, mImage->End(), mBinary, mSwapped, nullptr));
        if (!block->Parse()) {
            RecordDamage(*block);
            return false;
        }
        if (mBinary && !CheckSectionIdentity(block.get(), index)) {
            RecordDamage("section identity and its copy behind the section disagree", block->GetNullRecordOffset(),
                         std::string());
            return false;
        }
        // The pointer is taken before the block is moved into its owner; the move changes only who
        // owns it, not its address.
        root = block.get();
        if (index == 0)
            mKeptRoot0 = std::move(block);
        else
            mRoot = std::move(block);
    }
    mCurrent = root;
    mSelectedSection = index;

    // Only a password field at the top level of a binary section protects
    // it; in ASCII files a field of that name is ordinary content.
    mStoredPassword.clear();
    mProtected = false;
    const char* passwordName = !mBinary ? nullptr
                               : root->Find("NodeId") ? "NodeId"
                               : root->Find("Param2a") ? "Param2a" : nullptr;
    if (passwordName && FieldReadBegin(passwordName)) {
        uint32_t n = 0;
        const void* p = FieldReadRaw(&n);
        if (p)
            mStoredPassword.assign(static_cast<const char*>(p), n);
        mProtected = true;
        // Reading the password must not count as progress, so the caller still finds the section
        // at its first field.
        root->Rewind();
    }
    mWritingSection = false;
    return true;
}

// --- sections: writing ---------------------------------------------------------------------

bool YMoxFieldFile::WriteIdentityFields()
{
    char text[64];
    const YMoxCreationTime& t = mCreationTime;
    std::snprintf(text, sizeof text, moxfmt::kCreationTimeFormat, t.mYear, t.mMonth, t.mDay, t.mHour,
                  t.mMinute, t.mSecond, t.mMillisecond);
    // The identity is the constant scrambled once with the time text. It is written for binary
    // sections only, since only they get the copy that CheckSectionIdentity compares it with. The
    // time written below must come from the same mCreationTime, or the reader would derive another
    // key.
    if (mBinary) {
        unsigned char id[16];
        std::memcpy(id, moxfmt::kIdentityConstant, 16);
        unsigned char tt[16];
        MakeTimeText(mCreationTime, tt);
        Scramble(id, tt);
        FieldWriteBegin("FileId");
        FieldWriteRaw(id, 16);
        FieldWriteEnd();
    }
    FieldWriteBegin("CreationTime");
    FieldWriteString(text);
    FieldWriteEnd();
    FieldWriteBegin("Creator");
    FieldWriteString(moxfmt::kCreatorText);
    FieldWriteEnd();
    return !mError.HasError();
}

void YMoxFieldFile::WriteSectionEnd(uint32_t sectionStart, int32_t length, int32_t version)
{
    (void)sectionStart;
    // Three passes are applied to the copy where the identity field gets one, so the stored bytes
    // differ although both stand for the same constant.
    unsigned char copy[16];
    std::memcpy(copy, moxfmt::kIdentityConstant, 16);
    unsigned char t[16];
    MakeTimeText(mCreationTime, t);
    Scramble(copy, t);
    Scramble(copy, MixText());
    Scramble(copy, t);
    Put(copy, 16);
    static const unsigned char zeros[moxfmt::kFooterSize] = {};
    const uint64_t pos = OutputPosition();
    // A position of 100 gets 12 bytes and one of 112 gets a full 16, which keeps the footer on the
    // alignment that ReadFooterAt expects. The zero array must be at least as long as the largest
    // padding.
    const size_t pad = moxfmt::kSectionAlignment - static_cast<size_t>(pos % moxfmt::kSectionAlignment);
    Put(zeros, pad); // 1 to 16 bytes, never 0
    unsigned char footer[moxfmt::kFooterSize] = {};
    moxcodec::Store32(footer, static_cast<uint32_t>(length), mSwapped);
    moxcodec::Store32(footer + 4, static_cast<uint32_t>(version), mSwapped);
    Put(footer, sizeof footer);
    Put(moxfmt::kFooterTag, moxfmt::kFooterTagSize);
}

bool YMoxFieldFile::WriteFileHeader(const YMoxFileHeaderInfo* info)
{
    // CreateInternal does not test the result of opening the file, so a failed creation is
    // detected and reported here.
    if (!mStream || !mStream->IsOpen()) {
        const std::string text = "Unable to create file " + mPath;
        mError.SetLastError(eNotCreated, text.c_str());
        return false;
    }
    mWritingSection = true;
    BeginOutputAt(0);
    if (mBinary) {
        Put(moxfmt::kBinaryMagic, moxfmt::kBinaryMagicLength);
        const unsigned char marks[3] = {0x00, moxfmt::kHeaderEofMark, 0x00}; // little-endian
        Put(marks, 3);
        // Versions below kVersion6000 put a fixed legacy number into the header. The real version
        // follows in the MOXVersion field, which the reader prefers.
        Put32(mVersion >= moxfmt::kVersion6000 ? static_cast<uint32_t>(mVersion)
                                               : moxfmt::kLegacyHeaderVersion);
    } else {
        int major, minor, revision;
        SplitFileVersion(mVersion, &major, &minor, &revision);
        char line[96];
        const int n = std::snprintf(line, sizeof line, moxfmt::kAsciiFirstLineFormat, major, minor, revision);
        Put(line, static_cast<size_t>(n));
        Put("\n", 1);
        Put(moxfmt::kAsciiSecondLine, sizeof(moxfmt::kAsciiSecondLine) - 1);
        Put("\n\n", 2);
    }
    WriteHeaderExtension(info);
    if (mEncrypted && !mError.HasError()) {
        // The null record ends the plain records, so the random block behind it is not taken for
        // another record.
        WriteNullRecord();
        unsigned char block[moxfmt::kRandomBlockSize];
        if (!platform::FillRandomBytes(block, sizeof block)) {
            mError.SetLastError(eNotCreated, "Unable to create file: no random source for the key");
            return false;
        }
        Put(block, sizeof block);
        // The header must leave the buffer through the raw stream before mStream is switched over.
        // Plain bytes still waiting there would otherwise be enciphered, and the reader could not
        // find the key block.
        if (!FlushOutput())
            return false;
        const uint64_t start = OutputPosition();
        mCipherStream = std::make_unique<YMoxCryptStream>(block + moxfmt::kKeyOffsetInRandomBlock,
                                                          static_cast<int32_t>(start), mRawStream.get(),
                                                          YMoxStream::kWriting, false);
        mStream = mCipherStream.get();
        // The buffer goes on at the same file offset, so the end offsets in later records stay
        // positions in the file and not in the enciphered part.
        BeginOutputAt(start);
    }
    CheckStreamError();
    if (mError.HasError())
        return false;
    // For text files the section starts at 0, as in ReadFileHeader, because the extension belongs
    // to the same text.
    mSections.assign(1, Section{static_cast<uint32_t>(mBinary ? OutputPosition() : 0), mVersion});
    mSelectedSection = 0;
    return WriteIdentityFields();
}

// Writes the fields that ReadHeaderExtension looks up by name, so names and nesting must stay the
// same on both sides. New fields call for a higher kHeaderExtensionVersion, since the reader
// decides by that number what to look for.
void YMoxFieldFile::WriteHeaderExtension(const YMoxFileHeaderInfo* info)
{
    FieldWriteBegin(moxfmt::kHeaderExtensionName);
    FieldWriteBlockBegin();
    FieldWriteBegin("MOXHeaderVersion");
    FieldWriteInt(moxfmt::kHeaderExtensionVersion);
    FieldWriteEnd();
    FieldWriteBegin("MOXVersion");
    FieldWriteInt(mVersion);
    FieldWriteEnd();
    if (mBinary) {
        FieldWriteBegin("EncryptionType");
        FieldWriteInt(mEncrypted ? moxfmt::kEncryptionTwofish : moxfmt::kEncryptionNone);
        FieldWriteEnd();
    }
    // Without a resolution mode the whole block is left out, and a reader then finds
    // mCameraResolutionPresent false.
    if (info && info->mCameraResolutionPresent && !info->mCameraResolutionMode.IsEmpty()) {
        FieldWriteBegin("CurrentCameraResolution");
        FieldWriteBlockBegin();
        FieldWriteBegin("CameraName");
        FieldWriteString(info->mCameraName.IsOk() ? info->mCameraName.Buffer() : "");
        FieldWriteEnd();
        FieldWriteBegin("CameraResolutionMode");
        FieldWriteString(info->mCameraResolutionMode.Buffer());
        FieldWriteEnd();
        FieldWriteBegin("CameraResolutionW");
        FieldWriteDouble(info->mCameraResolutionW);
        FieldWriteEnd();
        FieldWriteBegin("CameraResolutionH");
        FieldWriteDouble(info->mCameraResolutionH);
        FieldWriteEnd();
        FieldWriteBlockEnd();
        FieldWriteEnd();
    }
    FieldWriteBegin("CreationTimeStamp");
    FieldWriteBlockBegin();
    const YMoxCreationTime& t = mCreationTime;
    const struct { const char* name; int value; } stamp[] = {
        {"Version", moxfmt::kTimeStampVersion}, {"Year", t.mYear}, {"Month", t.mMonth},
        {"Day", t.mDay}, {"Hour", t.mHour}, {"Minute", t.mMinute}, {"Second", t.mSecond},
        {"Millisecond", t.mMillisecond}};
    for (const auto& s : stamp) {
        FieldWriteBegin(s.name);
        FieldWriteInt(s.value);
        FieldWriteEnd();
    }
    FieldWriteBlockEnd();
    FieldWriteEnd();
    FieldWriteBegin("Creator");
    FieldWriteString(moxfmt::kCreatorText);
    FieldWriteEnd();
    FieldWriteBegin("OtherFlags");
    FieldWriteBlockBegin();
    FieldWriteBegin("FlagPLE");
    FieldWriteInt(0);
    FieldWriteEnd();
    FieldWriteBlockEnd();
    FieldWriteEnd();
    FieldWriteBlockEnd();
    FieldWriteEnd();
}

bool YMoxFieldFile::CreateInternal(const char* path, bool binary, bool encrypted,
                                   const YMoxFileHeaderInfo* info)
{
    mBinary = binary;
    // Text files cannot be enciphered: the request is dropped without an error and a plain file is
    // created.
    mEncrypted = encrypted && binary;
    mVersion = moxfmt::kDefaultVersion;
    // Only these two versions can be asked for; any other number in info leaves the default in
    // force.
    if (info && (info->mFileVersion == moxfmt::kVersion5800 || info->mFileVersion == moxfmt::kVersion6000))
        mVersion = info->mFileVersion;
    mRawStream = std::make_unique<YMoxStream>();
    mStream = mRawStream.get();
    mPath = mOpenedPath = path;
    mProjectFolder = moxpath::FolderOf(mPath);
    mShortName = moxpath::LastComponent(mPath);
    mRawStream->Open(path, binary ? "w+b" : "w+t");
    mMode = eModeCreate;
    return WriteFileHeader(info);
}

bool YMoxFieldFile::ProjectCreate(const char* path, bool binary, bool encrypted,
                                  const YMoxFileHeaderInfo* info)
{
    CloseBeforeReuse();
    mError.ClearLastError();
    if (!path) {
        mError.SetLastError(eNotCreated, "Unable to create file (null)");
        return false;
    }
    mCreationTime.SetToNow();
    std::string full = path;
    if (!HasExtension(full.c_str(), moxfmt::kNativeExtension) && !HasExtension(full.c_str(), moxfmt::kTempExtension))
        full += ".mox";
    // Creating a scene replaces the old one and its project data (one level;
    // a data folder that is a symbolic link is not emptied through it). A
    // temporary file of a safe save shares its data folder with the scene it
    // will replace: that folder stays until SafeSaveCommit has swapped the
    // files, so a save that fails or is abandoned loses nothing.
    RemoveFile(YString(full.c_str()));
    const std::string dataFolder = moxpath::SideFolder(full, moxfmt::kDataFolderExtension);
    if (!HasExtension(full.c_str(), moxfmt::kTempExtension) && moxpath::IsRealFolder(dataFolder))
        DeleteFolder(dataFolder.c_str());
    return CreateInternal(full.c_str(), binary, encrypted, info);
}

// Creates exactly the path given. Unlike ProjectCreate it adds no extension and leaves a data
// folder beside the file alone.
bool YMoxFieldFile::CreateFile(const char* path, bool binary, bool encrypted,
                               const YMoxFileHeaderInfo* info)
{
    CloseBeforeReuse();
    mError.ClearLastError();
    if (!path) {
        mError.SetLastError(eNotCreated, "Unable to create file (null)");
        return false;
    }
    return CreateInternal(path, binary, encrypted, info);
}

// Ends the current section in one of two ways. A section being written gets its closing records,
// identity copy and footer, while a section that was only read may lead to an upgrade of an old
// file. The section state is cleared in both cases, even after an error.
bool YMoxFieldFile::FinishSection()
{
    if (mWindow)
        SettleWriter();
    if (mWritingSection && mSelectedSection >= 0) {
        // A raw value still owed bytes: its record would end short and
        // the records behind it would make the file unreadable, so the
        // section is not ended and the close fails.
        if (mRawRemaining != 0)
            RawValueShort();
        if (mBinary && !mError.HasError()) {
            // Blocks the caller left open are closed with one null record per level, and a further
            // one ends the section itself. With a depth of 2, three null records are written.
            while (mDepth > 0) {
                WriteNullRecord();
                --mDepth;
            }
            WriteNullRecord();
            const uint32_t start = mSections[mSelectedSection].start;
            // Computes in advance where WriteSectionEnd will place the footer, so both must use
            // the same padding rule. From an output position of 1000 the identity copy ends at
            // 1016 and 8 bytes of padding lead to 1024; an appended section starting at 512 then
            // has length 512.
            const uint64_t footer = [&] {
                const uint64_t pos = OutputPosition() + moxfmt::kIdentitySize;
                return pos + (moxfmt::kSectionAlignment - pos % moxfmt::kSectionAlignment);
            }();
            // Section 0 is written with length 0, the mark at which WalkFooters stops.
            const int32_t length = mSelectedSection == 0 ? 0 : static_cast<int32_t>(footer - start);
            WriteSectionEnd(start, length, mSections[mSelectedSection].version);
        }
        FlushOutput();
        CheckStreamError();
        mImageStale = true;
    } else if (mSelectedSection == 0 && mMode == eModeReadWrite && mBinary && !mEncrypted &&
               mSections.size() == 1 && mKeptRoot0 && !mError.HasError()) {
        // Merely opening an old binary file for writing, selecting its section and closing it
        // again is enough to get here. Any one of the three fields shows that the section is not a
        // legacy one and must be left alone.
        YMoxFieldBlock* root = mKeptRoot0.get();
        if (!root->Find("FileId") && !root->Find("Source") && !root->Find("CreationTime"))
            UpgradeLegacySection();
    }
    CloseSectionState();
    return !mError.HasError();
}

bool YMoxFieldFile::UpgradeLegacySection()
{
    // The section's null record must be the last 13 bytes of the file: the
    // identity fields take its place and a new one follows them.
    const uint64_t nullOffset = mKeptRoot0->GetNullRecordOffset();
    // Anything behind the null record means that the file does not have the simple legacy form. It
    // is then left untouched and no error is set.
    if (!mImage || nullOffset + moxfmt::kNullRecordSize != mImage->End())
        return false;
    if (mCreationTime.mYear == 0)
        mCreationTime.SetToNow();

    // The new tail (identity fields, null record, identity copy, padding,
    // footer) is gathered in memory first.
    BeginOutputAt(nullOffset);
    for (Slot& s : mSlots)
        s = Slot();
    mDepth = 0;
    mOpenFieldCount = 0;
    mWritingSection = true;
    WriteIdentityFields();
    WriteNullRecord();
    WriteSectionEnd(mSections[0].start, 0, mSections[0].version);
    mWritingSection = false;
    // The buffer must still begin at the old null record; had part of it been flushed, the copy
    // would lack its beginning. The size test makes sure that the tail can be split into the first
    // record header and a rest.
    const bool gathered = !mError.HasError() && mOutBase == nullOffset && mOutSize > moxfmt::kNullRecordSize;
    const std::vector<unsigned char> tail(mOut.Data(), mOut.Data() + (gathered ? mOutSize : 0));
    // Starting the output anew drops the gathered bytes from the buffer, so the flush in
    // ProjectClose does not write them a second time.
    BeginOutputAt(nullOffset);
    if (!gathered)
        return false;

    // The file stays a valid legacy file until the last step: the bytes
    // behind the old null record are written (and pushed out of the stream's
    // buffer by the seek) before the null record itself is overwritten by
    // the first record header. A write error on the way restores the old
    // end, so a failed upgrade leaves the file as it was.
    const int64_t oldEnd = static_cast<int64_t>(nullOffset + moxfmt::kNullRecordSize);
    // With the old null record at 1000 and a tail of 200 bytes, the last 187 bytes go to 1013
    // first, then the first 13 go to 1000, and the position ends at 1200.
    const size_t rest = tail.size() - moxfmt::kNullRecordSize;
    bool ok = mStream->SetPosition(oldEnd) == 0 &&
              mStream->Write(tail.data() + moxfmt::kNullRecordSize, rest) == rest &&
              mStream->SetPosition(static_cast<int64_t>(nullOffset)) == 0 && !mStream->IsError();
    bool headWritten = false;
    if (ok) {
        // Set before the write, because even a write that fails may have changed some of the bytes
        // and the null record must then be restored.
        headWritten = true;
        ok = mStream->Write(tail.data(), moxfmt::kNullRecordSize) == moxfmt::kNullRecordSize &&
             mStream->SetPosition(static_cast<int64_t>(nullOffset + tail.size())) == 0 &&
             !mStream->IsError();
    }
    if (!ok) {
        // The stream's error is cleared so that the repair can go ahead, and once more after it.
        // The failure itself is passed on through mError.
        mStream->ClearError();
        if (headWritten) {
            static const unsigned char kNull[moxfmt::kNullRecordSize] = {};
            mStream->SetPosition(static_cast<int64_t>(nullOffset));
            mStream->Write(kNull, sizeof kNull);
            mStream->SetPosition(oldEnd);
        }
        mStream->Truncate(oldEnd);
        mStream->ClearError();
        mError.SetLastErrorID(eNoSpace);
    }
    mImageStale = true;
    return ok;
}

// Clears what belongs to one section and keeps the streams, the image, the section list and the
// parsed section 0, so that another section can be selected or appended next.
void YMoxFieldFile::CloseSectionState()
{
    mCurrent = nullptr;
    mRoot.reset();
    if (mKeptRoot0)
        mKeptRoot0->Rewind();
    mSelectedSection = -1;
    mWritingSection = false;
    mProtected = false;
    mPasswordWritten = false;
    mStoredPassword.clear();
    mOpenFieldCount = 0;
    mRawRemaining = 0;
    mDepth = 0;
    for (Slot& s : mSlots)
        s = Slot();
    mContinuationIndent = mColumn = 0;
}

// Starts a new section behind the existing ones, or in place of the last one when rewriteLast is
// set. No section may be open. An enciphered file can be extended only while it is being created,
// not after it has been opened again.
bool YMoxFieldFile::AppendSection(bool rewriteLast)
{
    if (!mStream || !mStream->IsOpen() || mSelectedSection >= 0 || mWritingSection || !mBinary)
        return false;
    if (!(mMode == eModeCreate || (mMode == eModeReadWrite && !mEncrypted)))
        return false;
    if (mError.HasError())
        return false;
    uint64_t position = OutputPosition();
    if (mMode == eModeReadWrite) {
        if (!RefreshImage())
            return false;
        const uint64_t end = mImage->End();
        int32_t length = 0, version = 0;
        uint64_t footer = 0;
        const bool found = ReadFooterAt(end, &length, &version, &footer);
        // A footer with length 0 belongs to section 0, which is never rewritten; the new section
        // is appended instead. Otherwise the file is cut at the start of its last section, whose
        // list entry is used again.
        if (found && rewriteLast && length != 0 && mSections.size() > 1) {
            const uint32_t start = mSections.back().start;
            if (mRawStream->Truncate(start) != 0) {
                mRawStream->ClearError();
                return false;
            }
            mSections.back().version = mVersion;
            position = start;
            if (mRawStream->SetPosition(static_cast<int64_t>(start)) != 0)
                return false;
            BeginOutputAt(start);
        } else {
            if (mRawStream->SetPosition(static_cast<int64_t>(end)) != 0)
                return false;
            BeginOutputAt(end);
            if (!found) {
                // A file without footers: section 0 is closed by one first,
                // aligned so that the walk from the end finds it.
                static const unsigned char zeros[16] = {};
                if (end % moxfmt::kSectionAlignment)
                    Put(zeros, moxfmt::kSectionAlignment - end % moxfmt::kSectionAlignment);
                unsigned char f[moxfmt::kFooterSize] = {};
                // The length field stays 0, so WalkFooters takes this as the footer of section 0
                // and finds its version beside it.
                moxcodec::Store32(f + 4, static_cast<uint32_t>(mVersion), mSwapped);
                Put(f, sizeof f);
                Put(moxfmt::kFooterTag, moxfmt::kFooterTagSize);
            }
            position = OutputPosition();
            mSections.push_back(Section{static_cast<uint32_t>(position), mVersion});
        }
    } else {
        mSections.push_back(Section{static_cast<uint32_t>(position), mVersion});
    }
    mSelectedSection = static_cast<int>(mSections.size()) - 1;
    mWritingSection = true;
    mImageStale = true;
    for (Slot& s : mSlots)
        s = Slot();
    mDepth = 0;
    mOpenFieldCount = 0;
    if (!WriteIdentityFields()) {
        // The entry is taken back, so a failed start leaves no section selected that could be
        // ended or read.
        mSections.pop_back();
        mSelectedSection = -1;
        mWritingSection = false;
        return false;
    }
    return true;
}

// Cuts the file at the start of its last appended section, so the footer of the section before it
// becomes the end of the file again and WalkFooters finds it. Section 0 cannot be removed.
bool YMoxFieldFile::RemoveLastSection()
{
    if (mMode != eModeReadWrite || !mBinary || mEncrypted || !mRawStream || !mRawStream->IsOpen() ||
        mSelectedSection >= 0 || mWritingSection || mSections.size() < 2)
        return false;
    // Waiting output is written first; if it went out after the cut, it would land behind the new
    // end of the file.
    FlushOutput();
    if (mRawStream->Truncate(mSections.back().start) != 0) {
        mRawStream->ClearError();
        return false;
    }
    mSections.pop_back();
    mImageStale = true;
    return true;
}

// --- password ------------------------------------------------------------------------------

bool YMoxFieldFile::WritePassword(const char* password)
{
    if (!password || !mBinary || !CanWrite() || mPasswordWritten || mProtected)
        return false;
    // The password must be a field at the top level, because SelectSection looks for it only
    // there.
    if (mOpenFieldCount != 0)
        return false;
    // The scrambled bytes are stored as they are (zero bytes included).
    const std::string scrambled = ScramblePassword(password);
    FieldWriteBegin("NodeId");
    WriteStringValue(scrambled.data(), scrambled.size(), false);
    FieldWriteEnd();
    mPasswordWritten = true;
    return !mError.HasError();
}

bool YMoxFieldFile::CheckPassword(const char* password)
{
    // A section without a password accepts any argument, null included.
    if (!mProtected)
        return true;
    if (!password)
        return false;
    if (UnscramblePassword(mStoredPassword) != password)
        return false;
    // The mark is cleared, so further checks succeed at once until a section is selected again and
    // SelectSection sets it anew.
    mProtected = false;
    return true;
}
