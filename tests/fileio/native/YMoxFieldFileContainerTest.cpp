// Container: create and reopen, sections, versions, passwords, encryption,
// and the in-place upgrade of legacy files.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "fileio/native/YMoxFieldFile.h"
#include "kernel/YIOBuffer.h"
#include "support/TempDir.h"

namespace {

using Bytes = std::vector<unsigned char>;

// A path that cannot be opened gives an empty vector rather than an error, so a test sees a
// missing file as size 0. Binary mode keeps the bytes exactly as stored.
Bytes ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::string& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Gives the offset of the first match, or npos when there is none. The bound adds to i instead of
// subtracting from b.size(), so a file shorter than the needle ends the loop at once and the
// unsigned size cannot wrap.
size_t Find(const Bytes& b, const std::string& needle)
{
    for (size_t i = 0; i + needle.size() <= b.size(); ++i)
        if (std::memcmp(b.data() + i, needle.data(), needle.size()) == 0)
            return i;
    return std::string::npos;
}

// Writes one field holding a single int. The file must be open for writing with a section in
// progress; what went wrong, if anything, shows up later in the result of FinishSection or
// ProjectClose.
void WriteInt(YMoxFieldFile& f, const char* name, int value)
{
    f.FieldWriteBegin(name);
    f.FieldWriteInt(value);
    f.FieldWriteEnd();
}

struct Encoding {
    // Becomes the last part of the test's name, so it must be unique among the values and made of
    // letters, digits or underscores.
    const char* name;
    bool binary;
    bool encrypted;
};

class ContainerEncodings : public ::testing::TestWithParam<Encoding> {};

// Writes header information and two fields, then reads them back through a second object, so
// nothing can come from the writer's memory. The path is passed without its suffix to both create
// and open, while the raw bytes are read from the suffixed name.
TEST_P(ContainerEncodings, CreatesAndReopensWithHeaderInformation)
{
    const Encoding e = GetParam();
    moxtest::TempDir dir;
    const std::string path = dir.File("scene"); // ".mox" is added
    YMoxFileHeaderInfo info;
    info.mCameraResolutionPresent = true;
    info.mCameraName = "Producer Perspective";
    info.mCameraResolutionMode = "Fixed";
    info.mCameraResolutionW = 640;
    info.mCameraResolutionH = 480;
    // Below 6000 on purpose: the binary header and the version reported after reopening then
    // differ, which the checks below rely on.
    info.mFileVersion = 5800;
    {
        YMoxFieldFile f;
        ASSERT_TRUE(f.ProjectCreate(path.c_str(), e.binary, e.encrypted, &info));
        WriteInt(f, "Answer", 42);
        f.FieldWriteBegin("Text");
        f.FieldWriteString("Texture::Wood");
        f.FieldWriteEnd();
        ASSERT_TRUE(f.ProjectClose()) << f.GetLastErrorString();
    }
    const Bytes bytes = ReadBytes(path + ".mox");
    if (e.binary) {
        // For an encrypted file the expected value is the remainder itself, so the multiple of 16
        // is demanded of the plain binary file alone.
        EXPECT_EQ(bytes.size() % 16, e.encrypted ? bytes.size() % 16 : 0u);
        // The header starts with 20 bytes of text and 3 more bytes, so its little-endian version
        // begins at offset 23. 3000 is 0x0BB8, and this compares the low byte, 0xB8. It holds for
        // the encrypted file too, whose header version is therefore stored in plain form.
        EXPECT_EQ(bytes[23], 3000 & 0xFF); // below 6000 the binary header says 3000
        // One check for both cases: the string's text must be visible in the plain file and must
        // not be found in the encrypted one.
        EXPECT_EQ(Find(bytes, "Texture") == std::string::npos, e.encrypted);
    }
    YMoxFieldFile f;
    YMoxFileHeaderInfo read;
    ASSERT_TRUE(f.ProjectOpen(path.c_str(), false, true, &read)) << f.GetLastErrorString();
    EXPECT_EQ(f.IsBinary(), e.binary);
    EXPECT_EQ(f.IsEncrypted(), e.encrypted);
    // The full 5800 comes back although the binary header says 3000, so the reported version does
    // not come from those header bytes.
    EXPECT_EQ(f.GetFileVersion(), 5800);
    // Section 0 is not counted; the count covers appended sections.
    EXPECT_EQ(f.GetSectionCount(), 0);
    EXPECT_TRUE(read.mCameraResolutionPresent);
    EXPECT_STREQ(read.mCameraName, "Producer Perspective");
    EXPECT_EQ(read.mCameraResolutionW, 640);
    // The test set neither a creation time nor a creator in info, so both were supplied when the
    // file was created.
    EXPECT_TRUE(read.mCreationTimePresent);
    EXPECT_GT(read.mYear, 2000);
    EXPECT_STREQ(read.mCreator, "MOX SDK/MOX Plugins build 0.1.0+01");
    EXPECT_EQ(f.FieldReadNamedInt("Answer", 0), 42);
    EXPECT_STREQ(f.FieldReadNamedString("Text", ""), "Texture::Wood");
    // The creator is also readable as an ordinary named field of section 0, next to the fields the
    // test wrote itself.
    EXPECT_STREQ(f.FieldReadNamedString("Creator", ""), "MOX SDK/MOX Plugins build 0.1.0+01");
    EXPECT_STREQ(f.GetFileName(), "scene.mox");
}

// Builds section 0 and two appended sections, then walks through them. A section has to be
// finished before another can be appended or selected, which is why FinishSection stands between
// the steps.
TEST_P(ContainerEncodings, KeepsAppendedSectionsWithTheirVersions)
{
    const Encoding e = GetParam();
    if (!e.binary)
        return; // ASCII files have one section
    moxtest::TempDir dir;
    const std::string path = dir.File("s.mox");
    {
        YMoxFieldFile f;
        ASSERT_TRUE(f.ProjectCreate(path.c_str(), true, e.encrypted));
        WriteInt(f, "Main", 1);
        ASSERT_TRUE(f.FinishSection());
        for (int i = 0; i < 2; ++i) {
            // False adds a new section behind the last one; true would replace the last one
            // instead.
            ASSERT_TRUE(f.AppendSection(false));
            WriteInt(f, "Summary", 10 + i);
            ASSERT_TRUE(f.FinishSection());
        }
        ASSERT_TRUE(f.ProjectClose());
    }
    YMoxFieldFile f;
    ASSERT_TRUE(f.ProjectOpen(path.c_str())) << f.GetLastErrorString();
    EXPECT_EQ(f.GetSectionCount(), 2);
    // GetSectionVersion numbers section 0 as 0 and the appended ones from 1, so with two appended
    // sections 2 is the last valid index and 3 gives 0.
    EXPECT_EQ(f.GetSectionVersion(0), 6000);
    EXPECT_EQ(f.GetSectionVersion(2), 6000);
    EXPECT_EQ(f.GetSectionVersion(3), 0);
    EXPECT_EQ(f.FieldReadNamedInt("Main", 0), 1);
    // Field lookup stays within the selected section: "Summary" exists in both appended sections,
    // yet from section 0 the default comes back.
    EXPECT_EQ(f.FieldReadNamedInt("Summary", -1), -1);
    EXPECT_FALSE(f.SelectAppendedSection(0)); // one is still selected
    EXPECT_TRUE(f.FinishSection());
    // SelectAppendedSection counts from 0 among the appended sections, so 1 is the second of them,
    // written with 10 + 1 = 11.
    ASSERT_TRUE(f.SelectAppendedSection(1));
    EXPECT_EQ(f.FieldReadNamedInt("Summary", 0), 11);
    EXPECT_TRUE(f.FinishSection());
    // The file has sections 0 to 2. Asking for a missing one sets error 7 but leaves the file
    // usable, as the selection of section 0 below shows.
    EXPECT_FALSE(f.SelectSection(5));
    EXPECT_EQ(f.GetLastErrorID(), 7);
    ASSERT_TRUE(f.SelectFirstSection());
    EXPECT_EQ(f.FieldReadNamedInt("Main", 0), 1);
}

// A file longer than record offsets reach (2 GiB) is refused when opened,
// with an error that names the limit. The file is made sparse.
TEST_P(ContainerEncodings, FilePastTheOffsetLimitIsRefusedNamingIt)
{
    const Encoding e = GetParam();
    moxtest::TempDir dir;
    const std::string path = dir.File("large.mox");
    {
        YMoxFieldFile f;
        ASSERT_TRUE(f.ProjectCreate(path.c_str(), e.binary, e.encrypted));
        WriteInt(f, "Answer", 42);
        ASSERT_TRUE(f.ProjectClose()) << f.GetLastErrorString();
    }
    std::error_code failed;
    // Grows the file to exactly 2147483648 bytes, a length that is already refused. The error_code
    // overload reports a file system that cannot do this through failed instead of throwing, so
    // the test can be skipped.
    std::filesystem::resize_file(path, uint64_t{1} << 31, failed);
    struct stat held = {};
    // st_blocks counts units of 512 bytes. More than 1 MiB really allocated means that the added
    // range was not left as a hole, and the test would fill the disk.
    if (failed || stat(path.c_str(), &held) != 0 || static_cast<uint64_t>(held.st_blocks) * 512 > (uint64_t{1} << 20))
        GTEST_SKIP() << "the file system stores no sparse files";
    YMoxFieldFile f;
    EXPECT_FALSE(f.OpenFile(path.c_str()));
    EXPECT_EQ(f.GetLastErrorID(), YMoxFieldFile::eReadError);
    EXPECT_STREQ(f.GetLastErrorString(), "Read error : the file passes the 2 GiB limit of record offsets");
    // After a refused open, a named read falls back to its default instead of finding the 42 that
    // is still in the file.
    EXPECT_EQ(f.FieldReadNamedInt("Answer", 0), 0);
}

INSTANTIATE_TEST_SUITE_P(All, ContainerEncodings,
                         ::testing::Values(Encoding{"binary", true, false}, Encoding{"ascii", false, false},
                                           Encoding{"encrypted", true, true}),
                         [](const ::testing::TestParamInfo<Encoding>& i) { return i.param.name; });

TEST(YMoxFieldFileContainerTest, EncryptedFileRefusesAppendingAndMissingCheckValue)
{
    moxtest::TempDir dir;
    const std::string path = dir.File("e.mox");
    {
        YMoxFieldFile f;
        ASSERT_TRUE(f.ProjectCreate(path.c_str(), true, true));
        WriteInt(f, "A", 5);
        ASSERT_TRUE(f.ProjectClose());
    }
    YMoxFieldFile f;
    ASSERT_TRUE(f.ProjectOpen(path.c_str()));
    EXPECT_EQ(f.FieldReadNamedInt("A", 0), 5);
    EXPECT_TRUE(f.FinishSection());
    // The section is finished and the mode is read-write, so neither an open section nor a
    // read-only file explains the refusal that follows; the encryption does.
    EXPECT_EQ(f.GetOpenMode(), YMoxFieldFile::eModeReadWrite);
    EXPECT_FALSE(f.AppendSection(false));
    EXPECT_TRUE(f.ProjectClose());
    // No check value is stored: asking for one fails with error 6.
    EXPECT_FALSE(f.ProjectOpen(path.c_str(), true));
    EXPECT_EQ(f.GetLastErrorID(), 6);
}

// A file's output buffer is kept for the next file's buffers, but not an
// enciphered file's: it held the file's plain bytes.
TEST(YMoxFieldFileContainerTest, EncipheredFileOutputBufferIsNotKeptForTheNextFile)
{
    // The plain pass shows that the buffer does come back when it is kept. Without it, the
    // different address in the enciphered pass would prove nothing.
    for (const bool encrypted : {false, true}) {
        SCOPED_TRACE(encrypted ? "enciphered" : "plain");
        // No buffer kept but one known, which the file's output buffer takes.
        YIOBuffer held[2];
        // These stay allocated until the end of the pass, so buffers kept from earlier work cannot
        // be handed to the file or to next in place of the known one.
        for (YIOBuffer& b : held)
            ASSERT_TRUE(b.Allocate(1));
        YIOBuffer known;
        ASSERT_TRUE(known.Allocate(YIOBuffer::kMaxKeptBytes));
        unsigned char* const address = known.Data();
        // The address is noted before the release and afterwards is just compared, not read
        // through. The release must come before the file is created, or the file could not take
        // this buffer.
        known.Release();
        moxtest::TempDir dir;
        {
            YMoxFieldFile f;
            ASSERT_TRUE(f.ProjectCreate(dir.File("s.mox").c_str(), true, encrypted));
            WriteInt(f, "A", 5);
            ASSERT_TRUE(f.ProjectClose());
        }
        // Allocated after the file object is gone, so whatever that object gave back is available
        // here, even for a request of one byte.
        YIOBuffer next;
        ASSERT_TRUE(next.Allocate(1));
        EXPECT_EQ(next.Data() == address, !encrypted);
    }
}

// Covers both ways of changing the last section of an existing file: replacing it and removing it.
// Section 0 must survive both.
TEST(YMoxFieldFileContainerTest, RewritesAndRemovesTheLastSectionReadWrite)
{
    moxtest::TempDir dir;
    const std::string path = dir.File("rw.mox");
    {
        YMoxFieldFile f;
        ASSERT_TRUE(f.ProjectCreate(path.c_str(), true));
        WriteInt(f, "Main", 1);
        EXPECT_TRUE(f.FinishSection());
        ASSERT_TRUE(f.AppendSection());
        WriteInt(f, "Summary", 1);
        // The appended section is not finished explicitly; ProjectClose completes it, and the
        // later opens find it.
        ASSERT_TRUE(f.ProjectClose());
    }
    const size_t before = ReadBytes(path).size();
    {
        YMoxFieldFile f;
        ASSERT_TRUE(f.ProjectOpen(path.c_str()));
        EXPECT_TRUE(f.FinishSection());
        ASSERT_TRUE(f.AppendSection(true));
        WriteInt(f, "Summary", 2);
        ASSERT_TRUE(f.ProjectClose());
    }
    // The new section has the same field and value size as the old one, so an unchanged file size
    // shows that it took the old one's place. A second section behind it would have made the file
    // longer.
    EXPECT_EQ(ReadBytes(path).size(), before);
    {
        YMoxFieldFile f;
        ASSERT_TRUE(f.ProjectOpen(path.c_str()));
        ASSERT_EQ(f.GetSectionCount(), 1);
        EXPECT_TRUE(f.FinishSection());
        ASSERT_TRUE(f.SelectAppendedSection(0));
        EXPECT_EQ(f.FieldReadNamedInt("Summary", 0), 2);
        EXPECT_TRUE(f.FinishSection());
        ASSERT_TRUE(f.RemoveLastSection());
        EXPECT_TRUE(f.ProjectClose());
    }
    YMoxFieldFile f;
    ASSERT_TRUE(f.ProjectOpen(path.c_str()));
    EXPECT_EQ(f.GetSectionCount(), 0);
    EXPECT_EQ(f.FieldReadNamedInt("Main", 0), 1);
}

TEST(YMoxFieldFileContainerTest, RefusesTooNewMajorVersion)
{
    moxtest::TempDir dir;
    const std::string path = dir.File("new.mox");
    {
        YMoxFieldFile f;
        ASSERT_TRUE(f.ProjectCreate(path.c_str(), true));
        EXPECT_TRUE(f.ProjectClose());
    }
    Bytes b = ReadBytes(path);
    // The field's name is 10 characters long, so this lands on the type letter 'I', which the four
    // little-endian value bytes follow.
    const size_t at = Find(b, "MOXVersion") + 10;
    ASSERT_EQ(b[at], 'I');
    // 7100 is 0x1BBC, so the bytes become BC 1B. The value's upper two bytes are already zero
    // because the version written fits in 16 bits. The error text shows 7100 as 7.1.0.
    b[at + 1] = 7100 & 0xFF;
    b[at + 2] = 7100 >> 8;
    WriteBytes(path, b);
    YMoxFieldFile f;
    EXPECT_FALSE(f.ProjectOpen(path.c_str()));
    EXPECT_EQ(f.GetLastErrorID(), 1);
    EXPECT_STREQ(f.GetLastErrorString(), "MOX file version 7.1.0 is not supported in this product");
}

TEST(YMoxFieldFileContainerTest, RefusesSectionWithDamagedIdentity)
{
    moxtest::TempDir dir;
    const std::string path = dir.File("id.mox");
    {
        YMoxFieldFile f;
        ASSERT_TRUE(f.ProjectCreate(path.c_str(), true));
        WriteInt(f, "A", 1);
        EXPECT_TRUE(f.ProjectClose());
    }
    Bytes b = ReadBytes(path);
    // Skips the 6 characters of the name, then the type letter and the 4-byte length, to reach the
    // first byte of the identity itself.
    const size_t id = Find(b, "FileId") + 6 + 5;
    // Flipping one bit guarantees a changed byte whatever the identity is, while the copy behind
    // the section keeps the old value.
    b[id] ^= 0x40;
    WriteBytes(path, b);
    YMoxFieldFile f;
    EXPECT_FALSE(f.ProjectOpen(path.c_str()));
    EXPECT_EQ(f.GetLastErrorID(), 0);
    // The text says why and where: the section's end (its null record),
    // outside any field.
    const std::string prefix = "File is corrupted : section identity and its copy behind the section disagree at byte ";
    const std::string message = f.GetLastErrorString();
    // Must be an ASSERT: substr below throws when the message is shorter than the prefix.
    ASSERT_EQ(message.compare(0, prefix.size(), prefix), 0) << message;
    const std::string offset = message.substr(prefix.size());
    ASSERT_FALSE(offset.empty());
    // Nothing but digits may follow the prefix, so a field name added after the offset would fail
    // here.
    EXPECT_EQ(offset.find_first_not_of("0123456789"), std::string::npos) << message;
    EXPECT_GT(std::stoul(offset), id);
    EXPECT_LT(std::stoul(offset), b.size());
    // The failed ProjectOpen leaves the file open, so a caller cannot take a false result to mean
    // that it was closed.
    EXPECT_TRUE(f.IsOpen());
}

TEST(YMoxFieldFileContainerTest, ChecksPasswords)
{
    moxtest::TempDir dir;
    const std::string path = dir.File("p.mox");
    // With the default key and byte, the second scrambled byte of this
    // password is zero.
    const char* passwords[] = {"secret", "a\xAB"};
    // Both rounds use the same path, so the second ProjectCreate replaces the protected file of
    // the first.
    for (const char* password : passwords) {
        {
            YMoxFieldFile f;
            ASSERT_TRUE(f.ProjectCreate(path.c_str(), true));
            ASSERT_TRUE(f.WritePassword(password));
            EXPECT_FALSE(f.WritePassword(password)); // once per section
            WriteInt(f, "A", 1);
            ASSERT_TRUE(f.ProjectClose());
        }
        YMoxFieldFile f;
        ASSERT_TRUE(f.ProjectOpen(path.c_str()));
        EXPECT_TRUE(f.IsProtected());
        EXPECT_FALSE(f.CheckPassword("wrong"));
        EXPECT_FALSE(f.CheckPassword(""));
        // Failed attempts, the empty password included, must leave the protection in force.
        EXPECT_TRUE(f.IsProtected());
        EXPECT_TRUE(f.CheckPassword(password));
        EXPECT_FALSE(f.IsProtected());
        // Once the right password has lifted the protection, the argument no longer matters.
        EXPECT_TRUE(f.CheckPassword("anything"));
    }
    YMoxFieldFile ascii;
    ASSERT_TRUE(ascii.ProjectCreate(dir.File("a.mox").c_str(), false));
    EXPECT_FALSE(ascii.WritePassword("x"));
}

// Keeps one object open while the file changes length behind section 0, then switches between the
// sections to show that neither reads stale data.
TEST(YMoxFieldFileContainerTest, ReadsSectionZeroAgainAfterAppendingReadWrite)
{
    moxtest::TempDir dir;
    const std::string path = dir.File("rw.mox");
    {
        YMoxFieldFile f;
        ASSERT_TRUE(f.ProjectCreate(path.c_str(), true));
        WriteInt(f, "A", 11);
        ASSERT_TRUE(f.ProjectClose());
    }
    YMoxFieldFile f;
    ASSERT_TRUE(f.ProjectOpen(path.c_str())) << f.GetLastErrorString();
    ASSERT_EQ(f.GetOpenMode(), YMoxFieldFile::eModeReadWrite);
    EXPECT_EQ(f.FieldReadNamedInt("A", -1), 11);
    // Round 0 appends a section with B = 20; round 1 replaces it with B = 21. One appended section
    // therefore exists in both rounds, and index 0 finds it.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(f.FinishSection());
        // The file grows (and, the second time, is cut back first) while
        // section 0 stays parsed.
        ASSERT_TRUE(f.AppendSection(round == 1));
        WriteInt(f, "B", 20 + round);
        ASSERT_TRUE(f.FinishSection()) << f.GetLastErrorString();
        ASSERT_TRUE(f.SelectFirstSection()) << f.GetLastErrorString();
        EXPECT_EQ(f.FieldReadNamedInt("A", -1), 11);
        ASSERT_TRUE(f.FinishSection());
        ASSERT_TRUE(f.SelectAppendedSection(0)) << f.GetLastErrorString();
        EXPECT_EQ(f.FieldReadNamedInt("B", -1), 20 + round);
        ASSERT_TRUE(f.FinishSection());
        // Leaves section 0 selected, because the next round begins by finishing a section.
        ASSERT_TRUE(f.SelectFirstSection());
    }
}

// A user field named "NodeId" in an ASCII file must stay plain data: the file is not protected,
// any password passes and the text reads back unchanged.
TEST(YMoxFieldFileContainerTest, NodeIdFieldDoesNotProtectAsciiFiles)
{
    moxtest::TempDir dir;
    const std::string path = dir.File("a.mox");
    {
        YMoxFieldFile f;
        ASSERT_TRUE(f.ProjectCreate(path.c_str(), false));
        f.FieldWriteBegin("NodeId");
        f.FieldWriteString("user text");
        f.FieldWriteEnd();
        ASSERT_TRUE(f.ProjectClose());
    }
    YMoxFieldFile f;
    ASSERT_TRUE(f.ProjectOpen(path.c_str())) << f.GetLastErrorString();
    EXPECT_FALSE(f.IsProtected());
    EXPECT_TRUE(f.CheckPassword("anything"));
    EXPECT_STREQ(f.FieldReadNamedString("NodeId", ""), "user text");
}

// A legacy binary file: header, records, null record; no header extension,
// no identity fields, no footer.
Bytes LegacyFile()
{
    Bytes b;
    const std::string magic = "Vostrel MOX Binary  ";
    b.assign(magic.begin(), magic.end());
    // Completes the 27-byte header: 20 bytes of text, 3 fixed bytes, then the version as B8 0B 00
    // 00, which is 0x0BB8 = 3000.
    const unsigned char rest[7] = {0x00, 0x1A, 0x00, 0xB8, 0x0B, 0x00, 0x00}; // 3000
    b.insert(b.end(), rest, rest + 7);
    // Offset just behind the record: 27 header bytes, 13 bytes of record head, the 3-letter name
    // and 5 bytes for 'I' with its int, 48 in all. It fits in one byte, so the record's other
    // offset bytes can be zero.
    const uint32_t end = 27 + 13 + 3 + 5;
    // The record head holds the end offset, the number of values (1), their size in bytes (5) and
    // the name length (3). The name "Old" and the int 9 follow.
    const unsigned char record[] = {static_cast<unsigned char>(end), 0, 0, 0, 1, 0, 0, 0, 5, 0, 0, 0, 3,
                                    'O', 'l', 'd', 'I', 9, 0, 0, 0};
    b.insert(b.end(), record, record + sizeof record);
    // The null record is a record head of 13 zero bytes and brings the file to 61 bytes.
    b.insert(b.end(), 13, 0);
    return b;
}

TEST(YMoxFieldFileContainerTest, UpgradesLegacyFileInPlace)
{
    moxtest::TempDir dir;
    const std::string path = dir.File("old.mox");
    WriteBytes(path, LegacyFile());
    {
        YMoxFieldFile f;
        ASSERT_TRUE(f.ProjectOpen(path.c_str())) << f.GetLastErrorString();
        EXPECT_EQ(f.GetFileVersion(), 3000);
        EXPECT_EQ(f.FieldReadNamedInt("Old", 0), 9);
        // The upgrade is written on closing, even though the test changed no field.
        ASSERT_TRUE(f.ProjectClose());
    }
    const Bytes b = ReadBytes(path);
    const Bytes legacy = LegacyFile();
    EXPECT_GT(b.size(), legacy.size());
    EXPECT_EQ(b.size() % 16, 0u);
    // The old records stay; the identity fields take the place of the old
    // null record: "FileId" with one 'R' value of 16 bytes (13 + 6 + 21).
    const size_t nullAt = legacy.size() - 13;
    EXPECT_EQ(Bytes(b.begin(), b.begin() + static_cast<long>(nullAt)),
              Bytes(legacy.begin(), legacy.begin() + static_cast<long>(nullAt)));
    // With the 61-byte legacy file nullAt is 48, so the record ends at 48 + 40 = 88. Its 21 value
    // bytes are 'R', a 4-byte length and the 16 identity bytes.
    const Bytes fileIdHeader = {static_cast<unsigned char>(nullAt + 40), 0, 0, 0, 1, 0, 0, 0, 21, 0, 0, 0, 6,
                                'F', 'i', 'l', 'e', 'I', 'd', 'R', 16, 0, 0, 0};
    // Compares 24 bytes: 13 of head, 6 of name, 1 type letter and 4 of length. The identity bytes
    // behind them are left out.
    EXPECT_EQ(Bytes(b.begin() + static_cast<long>(nullAt), b.begin() + static_cast<long>(nullAt + 24)),
              fileIdHeader);
    // Its footer closes section 0 with the file's version.
    const size_t footer = b.size() - 144;
    // The footer takes the last 144 bytes. Its first int, the section length, is 0 for section 0;
    // the second is the version, 3000.
    EXPECT_EQ(Bytes(b.begin() + static_cast<long>(footer), b.begin() + static_cast<long>(footer + 8)),
              (Bytes{0, 0, 0, 0, 0xB8, 0x0B, 0, 0}));
    YMoxFieldFile f;
    ASSERT_TRUE(f.ProjectOpen(path.c_str())) << f.GetLastErrorString();
    EXPECT_EQ(f.FieldReadNamedInt("Old", 0), 9);
    EXPECT_EQ(f.FieldReadGetInstanceCount("CreationTime"), 1);
    EXPECT_TRUE(f.ProjectClose());
    EXPECT_EQ(ReadBytes(path), b); // upgraded once only
}

// Lowers this process's soft limit on file size ("unlimited" restores it),
// so that writes past the limit fail as on a full disk.
bool SetFileSizeLimit(const std::string& limit)
{
    // The shell's parent is this process, so $PPID names it. The colon after the limit sets the
    // soft limit alone; the hard limit stays, which lets the soft one be raised again later.
    const std::string command = "prlimit --pid $PPID --fsize=" + limit + ": >/dev/null 2>&1";
    // False also covers a system without prlimit, since the shell then returns a non-zero status.
    return std::system(command.c_str()) == 0;
}

TEST(YMoxFieldFileContainerTest, FailedLegacyUpgradeLeavesTheFileAsItWas)
{
    moxtest::TempDir dir;
    const std::string path = dir.File("old.mox");
    const Bytes legacy = LegacyFile();
    WriteBytes(path, legacy);
    // By default this signal ends the process when a write passes the limit. Ignored, it lets the
    // write fail with an error that the file code can report.
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    // The limit equals the file's present length, so bytes inside it can still be overwritten but
    // the file cannot grow.
    if (!SetFileSizeLimit(std::to_string(legacy.size()))) {
        std::signal(SIGXFSZ, previous);
        GTEST_SKIP() << "no prlimit";
    }
    // Results are collected here and checked after the limit is restored, because a failing ASSERT
    // would return with the limit still lowered for the tests that follow. The starting values are
    // ones the checks reject.
    bool opened = false, closed = true;
    int error = -1;
    {
        YMoxFieldFile f;
        opened = f.ProjectOpen(path.c_str());
        closed = f.ProjectClose();
        error = f.GetLastErrorID();
    }
    const bool restored = SetFileSizeLimit("unlimited");
    std::signal(SIGXFSZ, previous);
    ASSERT_TRUE(restored);
    EXPECT_TRUE(opened);
    EXPECT_FALSE(closed);
    EXPECT_EQ(error, 11);
    EXPECT_EQ(ReadBytes(path), legacy);
    // With room again the same file upgrades.
    YMoxFieldFile f;
    ASSERT_TRUE(f.ProjectOpen(path.c_str()));
    EXPECT_TRUE(f.ProjectClose());
    EXPECT_GT(ReadBytes(path).size(), legacy.size());
}

uint32_t Le32(const Bytes& b, size_t at)
{
    // The top byte is widened to unsigned before its shift, since a promoted int shifted by 24
    // could reach the sign bit. The caller must make sure that four bytes exist at the offset.
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

TEST(YMoxFieldFileContainerTest, AppendedSectionFooterHoldsItsLengthAndVersion)
{
    moxtest::TempDir dir;
    const std::string path = dir.File("f.mox");
    size_t section0End = 0;
    {
        YMoxFieldFile f;
        ASSERT_TRUE(f.ProjectCreate(path.c_str(), true));
        WriteInt(f, "Main", 1);
        ASSERT_TRUE(f.FinishSection());
        ASSERT_TRUE(f.AppendSection());
        WriteInt(f, "Summary", 2);
        ASSERT_TRUE(f.ProjectClose());
    }
    Bytes b = ReadBytes(path);
    ASSERT_EQ(b.size() % 16, 0u);
    // The tag is 15 characters plus 0x1A. The first match belongs to section 0, whose footer comes
    // earliest in the file, and adding 16 gives the offset just behind it.
    section0End = Find(b, std::string("MOX Section Tag\x1A", 16)) + 16;
    ASSERT_EQ(section0End % 16, 0u);
    // The appended section starts right behind section 0's footer tag with
    // its "FileId" record; its footer's length runs from there to the footer.
    const size_t footer = b.size() - 144;
    // The name length sits 12 bytes into a record, after three 4-byte ints, so these 7 bytes are
    // the length 6 and "FileId".
    EXPECT_EQ(Bytes(b.begin() + static_cast<long>(section0End + 12), b.begin() + static_cast<long>(section0End + 19)),
              (Bytes{6, 'F', 'i', 'l', 'e', 'I', 'd'}));
    EXPECT_EQ(Le32(b, footer), footer - section0End);
    EXPECT_EQ(Le32(b, footer + 4), 6000u);
    // Versions come from the footers; a footer version of 0 reads as 4000.
    for (uint32_t version : {4500u, 0u}) {
        // Stores the version low byte first: 4500 is 0x1194 and becomes 94 11 00 00.
        for (int i = 0; i < 4; ++i)
            b[footer + 4 + static_cast<size_t>(i)] = static_cast<unsigned char>(version >> (8 * i));
        WriteBytes(path, b);
        YMoxFieldFile f;
        ASSERT_TRUE(f.ProjectOpen(path.c_str())) << f.GetLastErrorString();
        ASSERT_EQ(f.GetSectionCount(), 1);
        EXPECT_EQ(f.GetSectionVersion(1), version ? 4500 : 4000);
        EXPECT_TRUE(f.FinishSection());
        ASSERT_TRUE(f.SelectAppendedSection(0));
        // The section's contents still read normally, so changing the footer's version does not
        // disturb its data.
        EXPECT_EQ(f.FieldReadNamedInt("Summary", 0), 2);
    }
}

TEST(YMoxFieldFileContainerTest, ReportsOpenAndCreateFailures)
{
    moxtest::TempDir dir;
    YMoxFieldFile f;
    const std::string missing = dir.File("missing");
    EXPECT_FALSE(f.ProjectOpen(missing.c_str()));
    EXPECT_EQ(f.GetLastErrorID(), 3);
    // The message gives the path with the added suffix, the one actually tried. The path used for
    // the create failure below already ends in ".mox" and is reported unchanged.
    EXPECT_EQ(std::string(f.GetLastErrorString()), "Unable to open file " + missing + ".mox");
    // The parent folders do not exist, and ProjectCreate fails rather than making them.
    const std::string bad = dir.File("no/such/folder/x.mox");
    EXPECT_FALSE(f.ProjectCreate(bad.c_str(), true));
    EXPECT_EQ(f.GetLastErrorID(), 4);
    EXPECT_EQ(std::string(f.GetLastErrorString()), "Unable to create file " + bad);
}

} // namespace
