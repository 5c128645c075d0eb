/*
 * Checks how YSettingsFile reads, rewrites and refuses INI-style text, mostly by comparing the
 * exact bytes on disk after a call. The file is found either through a folder given to the
 * constructor or, for objects built with the cached flag, through SetSettingsFolder, which must
 * then be called first. Uncached objects write within SetValue, while cached ones hold changes in
 * memory and write on destruction, so checks of written-back text stand behind an inner block. New
 * text is put into a backup file that is renamed over the settings file. The settings folder is
 * shared by the whole process and reset after each test.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>

#include "kernel/YSettingsFile.h"
#include "kernel/YSystem.h"
#include "support/FileBytes.h"
#include "support/CountingAllocator.h"
#include "support/PrivateConfigHome.h"
#include "support/TempDir.h"

// Reading a small file must not ask for room for the largest file there may
// be: some tests watch the largest single allocation.

namespace {

using moxtest::ReadAll;
using moxtest::WriteAll;

// Registered during static initialization, before any test runs. GoogleTest owns the environment
// and deletes it, so the pointer must not be deleted here.
const auto* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new moxtest::PrivateConfigHomeEnvironment);

// GoogleTest builds a new fixture for each test, so every test gets its own folder.
class SettingsFileTest : public ::testing::Test {
protected:
    // The settings folder outlives the YSettingsFile objects. Resetting it here also covers a test
    // that left early through a failed ASSERT.
    void TearDown() override { SetSettingsFolder(""); }

    std::string File() const { return mDir.File("settings.txt"); }
    // The backup name is fixed and does not follow the name of the settings file; both lie in the
    // same folder.
    std::string Backup() const { return mDir.File("backupfile.ini"); }

    moxtest::TempDir mDir;
};

TEST_F(SettingsFileTest, WriteSequenceGivesTheExactText)
{
    // A const char* as second argument selects the constructor that takes a folder; a bool selects
    // the cached or uncached one that uses the settings folder.
    YSettingsFile settings("settings.txt", mDir.Path().c_str());
    ASSERT_TRUE(settings.SetValue("NumericField", "Decimal", "2", "decimals"));
    // The first entry written to a missing file is followed by an empty line. The next entry of
    // the section goes before that line, which is then dropped at the end of the file.
    EXPECT_EQ(ReadAll(File()), "[NumericField]\nDecimal = 2 ; decimals\n\n");
    ASSERT_TRUE(settings.SetValue("NumericField", "Other", "x"));
    EXPECT_EQ(ReadAll(File()), "[NumericField]\nDecimal = 2 ; decimals\nOther = x\n");
    ASSERT_TRUE(settings.SetValue("Second", "K2", "two"));
    EXPECT_EQ(ReadAll(File()), "[NumericField]\nDecimal = 2 ; decimals\nOther = x\n\n[Second]\nK2 = two\n");
    ASSERT_TRUE(settings.SetValue("NumericField", "Decimal", "3"));
    // Setting a value replaces the whole line: without a comment argument the old "; decimals" is
    // gone.
    EXPECT_EQ(ReadAll(File()), "[NumericField]\nDecimal = 3\nOther = x\n\n[Second]\nK2 = two\n");
    // The backup was renamed over the file: nothing is left behind.
    EXPECT_FALSE(std::filesystem::exists(Backup()));
}

TEST_F(SettingsFileTest, ReadsIgnoreCaseAndNeedTheWholeKey)
{
    WriteAll(File(), "[NumericField]\nDecimal = 3\n");
    YSettingsFile settings("settings.txt", mDir.Path().c_str());
    const char* value = settings.GetValue("numericfield", "decimal");
    ASSERT_NE(value, nullptr);
    EXPECT_STREQ(value, "3");
    // "Dec" is only the beginning of "Decimal" and must not match it.
    EXPECT_EQ(settings.GetValue("NumericField", "Dec"), nullptr);
    EXPECT_STREQ(settings.GetValue("NumericField", "Dec", "2"), "2");
    EXPECT_EQ(settings.GetValue("Missing", "Decimal"), nullptr);
}

TEST_F(SettingsFileTest, EntriesLoseBlanksAndCommentsAndStayInTheirSection)
{
    // The reader skips a run of equals signs and blanks before a value, so "key3 == \t spaced"
    // gives "spaced". Blanks inside a value stay, as in "v 2".
    WriteAll(File(), "[Sec]\n  key=val ; c\nkey2 = v 2 \nkey3 == \t spaced\n[Sec2]\nonly = here\n");
    YSettingsFile settings("settings.txt", mDir.Path().c_str());
    EXPECT_STREQ(settings.GetValue("Sec", "key"), "val");
    EXPECT_STREQ(settings.GetValue("Sec", "key2"), "v 2");
    EXPECT_STREQ(settings.GetValue("Sec", "key3"), "spaced");
    EXPECT_EQ(settings.GetValue("Sec", "only"), nullptr);
    EXPECT_STREQ(settings.GetValue("Sec2", "only"), "here");
}

TEST_F(SettingsFileTest, RewriteKeepsCommentsAndOneEmptyLineBeforeEachHeader)
{
    // The two empty lines before [B] shrink to one, and one is added before [A], which had none.
    // The new entry goes behind the last line of [A], not behind its empty lines.
    WriteAll(File(), "; top comment\n[A]\nk = 1 ; keep\n\n\n[B]\n; inside\nj = 2\n");
    YSettingsFile settings("settings.txt", mDir.Path().c_str());
    ASSERT_TRUE(settings.SetValue("A", "k2", "x"));
    EXPECT_EQ(ReadAll(File()), "; top comment\n\n[A]\nk = 1 ; keep\nk2 = x\n\n[B]\n; inside\nj = 2\n");
}

TEST_F(SettingsFileTest, LastLineWithoutLineEndDoesNotRunIntoTheNewEntry)
{
    // Without an added line end the rewrite would give "k = 1j = 2".
    WriteAll(File(), "[A]\nk = 1");
    YSettingsFile settings("settings.txt", mDir.Path().c_str());
    ASSERT_TRUE(settings.SetValue("A", "j", "2"));
    EXPECT_EQ(ReadAll(File()), "[A]\nk = 1\nj = 2\n");
}

TEST_F(SettingsFileTest, PathsOfAtNamesUseTheComputerName)
{
    const std::string host = GetComputerNameString().Buffer();
    SetSettingsFolder("C:/cfg");
    YSettingsFile inFolder("@Application.txt", false);
    // The leading "@" is replaced by the computer name and a dot. The backup name gets the same
    // prefix, though it has no "@" of its own.
    EXPECT_EQ(std::string(inFolder.GetPath()), "C:/cfg/" + host + ".Application.txt");
    EXPECT_EQ(std::string(inFolder.GetBackupPath()), "C:/cfg/" + host + ".backupfile.ini");

    YSettingsFile plain("plain.txt", "/some/folder");
    // A folder given to the constructor wins over the settings folder, which is still C:/cfg here.
    EXPECT_EQ(std::string(plain.GetPath()), "/some/folder/plain.txt");
    EXPECT_EQ(std::string(plain.GetBackupPath()), "/some/folder/backupfile.ini");
}

TEST_F(SettingsFileTest, WithoutSettingsFolderTheFileLivesInTheUserConfiguration)
{
    const std::string host = GetComputerNameString().Buffer();
    const std::string folder = moxtest::PrivateConfigHomeEnvironment::ConfigHome() + "/mox";
    YSettingsFile settings("@Application.txt", false);
    EXPECT_EQ(std::string(settings.GetPath()), folder + "/" + host + ".Application.txt");
    // The folder is made on the first write.
    ASSERT_TRUE(settings.SetValue("NumericField", "Decimal", "2"));
    EXPECT_EQ(ReadAll(folder + "/" + host + ".Application.txt"), "[NumericField]\nDecimal = 2\n\n");
    // The returned pointer is used only within this expression, while the temporary object still
    // lives. It also shows that the value is on disk although the first object still exists.
    EXPECT_STREQ(YSettingsFile("@Application.txt", true).GetValue("NumericField", "Decimal"), "2");
}

TEST_F(SettingsFileTest, WithoutAnyUserFolderThereIsNoFile)
{
    // Both variables must be set, because a std::string cannot be built from null. The copies are
    // needed since unsetenv may invalidate what getenv returned.
    const std::string home = std::getenv("HOME");
    const std::string config = std::getenv("XDG_CONFIG_HOME");
    unsetenv("HOME");
    unsetenv("XDG_CONFIG_HOME");
    {
        // The block holds EXPECT checks only: a failed ASSERT would return before the variables
        // are restored and disturb later tests.
        YSettingsFile settings("@Application.txt", false);
        EXPECT_TRUE(settings.GetPath().IsEmpty());
        EXPECT_FALSE(settings.SetValue("A", "k", "v"));
        EXPECT_STREQ(settings.GetValue("A", "k", "dflt"), "dflt");
    }
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
}

TEST_F(SettingsFileTest, CachedFileIsWrittenBackSortedWithoutComments)
{
    WriteAll(File(), "; lost\n[Sec]\nb = 2 ; lost too\na = 1\n[Sec2]\nk = v\n[Empty]\n");
    {
        // The settings folder is not set yet, so this object looks in the user configuration and
        // the file in mDir must stay as it is.
        YSettingsFile settings("settings.txt", true);
        (void)settings;
    }
    {
        SetSettingsFolder(mDir.Path().c_str());
        YSettingsFile settings("settings.txt", true);
        EXPECT_TRUE(settings.IsCached());
        EXPECT_STREQ(settings.GetValue("SEC", "B"), "2");
        const char* fallback = "d";
        // Compares pointers, not text: for a missing key the caller's own default pointer comes
        // back.
        EXPECT_EQ(settings.GetValue("Sec", "zz", fallback), fallback);
        // Nothing set yet: destroying it would leave the file alone.
        ASSERT_TRUE(settings.SetValue("Sec2", "k", "changed"));
        EXPECT_STREQ(settings.GetValue("Sec2", "k"), "changed");
        // The change is visible through the object but not yet on disk; the destructor writes it.
        EXPECT_EQ(ReadAll(File()), "; lost\n[Sec]\nb = 2 ; lost too\na = 1\n[Sec2]\nk = v\n[Empty]\n");
    }
    // Sections and keys come out sorted, comments are dropped, and a section without entries is
    // kept.
    EXPECT_EQ(ReadAll(File()), "[Empty]\n\n[Sec]\na = 1\nb = 2\n\n[Sec2]\nk = changed\n");
}

TEST_F(SettingsFileTest, CachedFileWithoutChangesIsLeftAlone)
{
    // The comment line makes an unwanted write visible, since writing a cache back would drop it.
    const std::string text = "; comment\n[S]\nk = v\n";
    WriteAll(File(), text);
    SetSettingsFolder(mDir.Path().c_str());
    {
        YSettingsFile settings("settings.txt", true);
        EXPECT_STREQ(settings.GetValue("S", "k"), "v");
    }
    EXPECT_EQ(ReadAll(File()), text);
}

TEST_F(SettingsFileTest, ValuesSurviveANewObjectAndANewProcess)
{
    SetSettingsFolder(mDir.Path().c_str());
    {
        // A missing file is no error for a cached object: it starts empty and the destructor
        // creates the file.
        YSettingsFile cached("cached.txt", true);
        ASSERT_TRUE(cached.SetValue("S", "k", "cached value"));
    }
    EXPECT_STREQ(YSettingsFile("cached.txt", false).GetValue("S", "k"), "cached value");

    // Another process writes; this one reads what it wrote.
    const std::string folder = mDir.Path();
    // The statement runs in a child process, and its exit code carries the result of SetValue
    // back. _Exit runs no destructors, so the uncached object must have finished its write inside
    // SetValue.
    EXPECT_EXIT(
        {
            YSettingsFile other("shared.txt", folder.c_str());
            std::_Exit(other.SetValue("S", "k", "from child") ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    YSettingsFile reader("shared.txt", folder.c_str());
    EXPECT_STREQ(reader.GetValue("S", "k"), "from child");
}

TEST_F(SettingsFileTest, GetOrSetDefaultStoresOnlyAMissingKey)
{
    YSettingsFile settings("settings.txt", mDir.Path().c_str());
    EXPECT_TRUE(settings.GetOrSetDefault("S", "k", "first", "note"));
    // An existing key counts as success too: true does not mean that "second" was stored.
    EXPECT_TRUE(settings.GetOrSetDefault("S", "k", "second", "note"));
    EXPECT_EQ(ReadAll(File()), "[S]\nk = first ; note\n\n");
}

// Values that would not read back as written are refused; the file stays.
struct RefusedEntry {
    const char* section;
    const char* key;
    const char* value;
    // Set in the "two\nlines" row only; the other rows are refused for their section, key or
    // value.
    const char* comment;
};

// Runs the body once for each row of the table, with the fixture's temporary folder.
class SettingsFileRefusal : public SettingsFileTest, public ::testing::WithParamInterface<RefusedEntry> {};

TEST_P(SettingsFileRefusal, RefusesAndKeepsTheFile)
{
    const RefusedEntry& entry = GetParam();
    const std::string text = "[S]\nk = v\n";
    for (bool cached : {false, true}) {
        WriteAll(File(), text);
        SetSettingsFolder(mDir.Path().c_str());
        {
            YSettingsFile settings("settings.txt", cached);
            EXPECT_FALSE(settings.SetValue(entry.section, entry.key, entry.value, entry.comment));
            EXPECT_STREQ(settings.GetValue("S", "k"), "v");
        }
        // Checked after the object is gone, because a refused value wrongly kept in a cache would
        // reach the file only on destruction.
        EXPECT_EQ(ReadAll(File()), text);
    }
}

// The whole line counts, not just each part: key "k[" and value "]" give "k[ = ]", which has both
// brackets and would read as a header. A value "=v" gives "k = =v", where the reader skips both
// equals signs.
const RefusedEntry kRefusedEntries[] = {
    {"S", "k", "a;b", nullptr},            // would read back as "a"
    {"S", "k", "a\n[T]\nx = 1", nullptr},  // would add a section
    {"S", "k", "a\rb", nullptr},
    {"S", "k;", "v", nullptr},
    {"S", "k=", "v", nullptr},
    {"S", "k", "[x]", nullptr},            // the line would read as a header
    {"S", "k[", "]", nullptr},
    {"S]", "k", "v", nullptr},
    {"S;", "k", "v", nullptr},
    {"S", "k", "v", "two\nlines"},
    {"S", " k", "v", nullptr},             // blanks around a key or value are not read
    {"S", "k\a", "v", nullptr},
    {"S", "k", "v\t", nullptr},
    {"S", "k", " v", nullptr},
    {"S", "k", "=v", nullptr},             // would read back as "v"
    {nullptr, "k", "v", nullptr},
    {"S", nullptr, "v", nullptr},
    {"S", "k", nullptr, nullptr},
};

INSTANTIATE_TEST_SUITE_P(Table, SettingsFileRefusal, ::testing::ValuesIn(kRefusedEntries));

TEST_F(SettingsFileTest, ValuesWithOneBracketOrAnEqualsSignReadBackWhole)
{
    YSettingsFile settings("settings.txt", mDir.Path().c_str());
    // The line becomes "k = a=b [1 ; c ; d". The first semicolon ends the value, so a comment may
    // hold more of them, and a later equals sign belongs to the value.
    ASSERT_TRUE(settings.SetValue("S", "k", "a=b [1", "c ; d"));
    EXPECT_STREQ(settings.GetValue("S", "k"), "a=b [1");
}

TEST_F(SettingsFileTest, DamagedFileLoadsWhatItCan)
{
    std::string damaged = "k0 = outside\n";                  // before any section
    damaged += std::string(100000, 'x') + "\n";              // a huge line
    // The length is given because the literal holds zero bytes, at which a plain conversion would
    // stop.
    damaged += std::string("\x01\x02\0\xff bin\0ary = 1\n", 17); // binary bytes
    // The overlong key stands inside the good section: skipping it must not lose the section or
    // the entry after it.
    const std::string good = "[Good]\n" + std::string(5000, 'y') + " = long\nkey = found\n";
    WriteAll(File(), damaged + good);
    SetSettingsFolder(mDir.Path().c_str());
    {
        // Nothing is set through this object, so it does not write back and the damaged bytes are
        // still there for the uncached one.
        YSettingsFile cached("settings.txt", true);
        EXPECT_STREQ(cached.GetValue("Good", "key"), "found");
        EXPECT_EQ(cached.GetValue("", "k0"), nullptr);
    }
    YSettingsFile settings("settings.txt", false);
    EXPECT_STREQ(settings.GetValue("Good", "key"), "found");
    EXPECT_EQ(settings.GetValue("", "k0"), nullptr);
    // A rewrite copies the lines it does not understand unchanged.
    ASSERT_TRUE(settings.SetValue("Good", "new", "1"));
    // The extra "\n" is the empty line put before the first header. EXPECT_EQ would print both
    // texts of over 100000 bytes on failure.
    EXPECT_TRUE(ReadAll(File()) == damaged + "\n" + good + "new = 1\n");
}

TEST_F(SettingsFileTest, FileWithoutSectionsGetsTheSectionAppended)
{
    WriteAll(File(), "a = 1\n\x80\x81 garbage\n");
    YSettingsFile settings("settings.txt", mDir.Path().c_str());
    // An entry before any header belongs to no section, so "a" is not found in S, and setting it
    // there leaves the old line alone.
    EXPECT_EQ(settings.GetValue("S", "a"), nullptr);
    ASSERT_TRUE(settings.SetValue("S", "a", "2"));
    EXPECT_EQ(ReadAll(File()), "a = 1\n\x80\x81 garbage\n\n[S]\na = 2\n");
}

TEST_F(SettingsFileTest, FileTooLargeToRewriteIsReadButNeverReplaced)
{
    std::string text = "[S]\nk = v\n";
    // The file exceeds the limit by the ten bytes of the first two lines. Reading still finds the
    // entry that stands before the long line.
    text += std::string(YSettingsFile::kMaxFileBytes, 'z');
    WriteAll(File(), text);
    YSettingsFile settings("settings.txt", mDir.Path().c_str());
    EXPECT_STREQ(settings.GetValue("S", "k"), "v");
    EXPECT_FALSE(settings.SetValue("S", "k", "w"));
    EXPECT_EQ(std::filesystem::file_size(File()), text.size());
    // Clearing is asked for explicitly: it replaces even such a file.
    EXPECT_TRUE(settings.Clear());
    EXPECT_EQ(std::filesystem::file_size(File()), 0u);
}

TEST_F(SettingsFileTest, BackupIsMadeAfreshNeverThroughALink)
{
    const std::string victim = mDir.File("victim.txt");
    WriteAll(victim, "precious\n");
    // Opening the existing backup name for writing would follow the link and overwrite the victim.
    std::filesystem::create_symlink(victim, Backup());
    WriteAll(File(), "[S]\nk = v\n");
    YSettingsFile settings("settings.txt", mDir.Path().c_str());
    ASSERT_TRUE(settings.SetValue("S", "k", "w"));
    EXPECT_EQ(ReadAll(victim), "precious\n");
    EXPECT_EQ(ReadAll(File()), "[S]\nk = w\n");
}

TEST_F(SettingsFileTest, FailedBackupKeepsTheFile)
{
    // A directory under the backup name makes its creation fail. Both SetValue and Clear must then
    // report failure with the old text still in place.
    std::filesystem::create_directory(Backup()); // the backup cannot be made
    WriteAll(File(), "[S]\nk = v\n");
    YSettingsFile settings("settings.txt", mDir.Path().c_str());
    EXPECT_FALSE(settings.SetValue("S", "k", "w"));
    EXPECT_EQ(ReadAll(File()), "[S]\nk = v\n");
    EXPECT_FALSE(settings.Clear());
    EXPECT_EQ(ReadAll(File()), "[S]\nk = v\n");
}

TEST_F(SettingsFileTest, SettingsPathThatIsAFolderIsNeverReplaced)
{
    std::filesystem::create_directory(File());
    YSettingsFile settings("settings.txt", mDir.Path().c_str());
    EXPECT_STREQ(settings.GetValue("S", "k", "d"), "d");
    // Unlike a missing file, which SetValue creates, a folder under that name is an error.
    EXPECT_FALSE(settings.SetValue("S", "k", "v"));
    EXPECT_TRUE(std::filesystem::is_directory(File()));
}

TEST_F(SettingsFileTest, ClearEmptiesTheFileOrTheCache)
{
    WriteAll(File(), "[S]\nk = v\n");
    YSettingsFile settings("settings.txt", mDir.Path().c_str());
    EXPECT_TRUE(settings.Clear());
    EXPECT_EQ(ReadAll(File()), "");
    // Clear leaves an empty file rather than removing it.
    EXPECT_TRUE(std::filesystem::exists(File()));

    WriteAll(File(), "[S]\nk = v\n");
    SetSettingsFolder(mDir.Path().c_str());
    {
        YSettingsFile cached("settings.txt", true);
        // Clearing a cache counts as a change, so the destructor writes the empty text.
        EXPECT_TRUE(cached.Clear());
        EXPECT_EQ(cached.GetValue("S", "k"), nullptr);
    }
    EXPECT_EQ(ReadAll(File()), "");
}

TEST_F(SettingsFileTest, LongestEntryReadsBackWholeAndALongerOneIsRefused)
{
    // "k = " and the value fill the 4095 characters of a line that are read.
    const std::string longest(YSettingsFile::kValueSize - 1 - 4, 'v');
    SetSettingsFolder(mDir.Path().c_str());
    for (bool cached : {false, true}) {
        YSettingsFile settings("settings.txt", cached);
        // With kValueSize - 1 = 4095, "k = " plus 4091 characters just fits. One more character in
        // the value, or the longer key "kk" below, makes 4096 and is refused instead of being cut.
        EXPECT_FALSE(settings.SetValue("S", "k", (longest + "v").c_str())) << cached;
        EXPECT_FALSE(settings.SetValue("S", "kk", longest.c_str())) << cached;
        ASSERT_TRUE(settings.SetValue("S", "k", longest.c_str())) << cached;
        EXPECT_EQ(std::string(settings.GetValue("S", "k")), longest) << cached;
    }
    // The first, uncached write leaves an empty line at the end. Its absence here comes from the
    // cached pass writing back, so setting an equal value still counts as a change.
    EXPECT_EQ(ReadAll(File()), "[S]\nk = " + longest + "\n");
}

TEST_F(SettingsFileTest, LongValuesAreCutToTheValueBuffer)
{
    const std::string longValue(5000, 'v');
    WriteAll(File(), "[S]\nk = " + longValue + "\n");
    YSettingsFile settings("settings.txt", mDir.Path().c_str());
    const char* value = settings.GetValue("S", "k");
    ASSERT_NE(value, nullptr);
    // Of the line, 4095 characters are read and "k = " takes four, leaving 4091 of the 5000. The
    // reader cuts without reporting it, whereas SetValue refuses such a value.
    EXPECT_EQ(std::string(value), std::string(YSettingsFile::kValueSize - 1 - 4, 'v'));
}

// A repeated header continues its section: cached and uncached objects look
// through every section of the name in file order and take the first entry
// of the key, and a cached value set is found there again after writing back.
TEST_F(SettingsFileTest, RepeatedSectionReadsTheSameCachedAndUncached)
{
    WriteAll(File(), "[NumericField]\nx = 1\n[Other]\ny = 3\n[numericfield]\nDecimal = 2\nx = 9\n");
    SetSettingsFolder(mDir.Path().c_str());
    for (bool cached : {false, true}) {
        YSettingsFile settings("settings.txt", cached);
        EXPECT_STREQ(settings.GetValue("NumericField", "Decimal"), "2") << cached;
        EXPECT_STREQ(settings.GetValue("NUMERICFIELD", "x"), "1") << cached;
        EXPECT_EQ(settings.GetValue("NumericField", "y"), nullptr) << cached;
    }
    {
        YSettingsFile settings("settings.txt", true);
        // Changes the entry where it was found, in the second section, and keeps the spelling
        // "Decimal". The new key below exists in neither section and goes into the first one.
        ASSERT_TRUE(settings.SetValue("NumericField", "decimal", "3"));
        ASSERT_TRUE(settings.SetValue("NumericField", "new", "n"));
        EXPECT_STREQ(settings.GetValue("NumericField", "Decimal"), "3");
    }
    // Sections are sorted without regard to case, which puts [numericfield] before [Other];
    // sections of equal name keep their file order and are not merged.
    EXPECT_EQ(ReadAll(File()),
              "[NumericField]\nnew = n\nx = 1\n\n[numericfield]\nDecimal = 3\nx = 9\n\n[Other]\ny = 3\n");
    YSettingsFile uncached("settings.txt", false);
    EXPECT_STREQ(uncached.GetValue("NumericField", "Decimal"), "3");
    EXPECT_STREQ(uncached.GetValue("NumericField", "new"), "n");
    EXPECT_STREQ(uncached.GetValue("NumericField", "x"), "1");
}

// A zero byte ends a line's text, for cached and uncached objects alike, so
// that writing a cache back keeps what every other pair reads.
TEST_F(SettingsFileTest, AZeroByteEndsTheLine)
{
    // The zero byte cuts "k\x01" off before its equals sign, so it is no entry, and "[T" before
    // its closing bracket, so it is no header and "t = 4" stays in S. The length 34 counts the
    // zero bytes.
    WriteAll(File(), std::string("[S]\nk\x01\0x = 1\nk = 2\n[T\0] = 3\nt = 4\n", 34));
    SetSettingsFolder(mDir.Path().c_str());
    const auto expectValues = [](YSettingsFile& settings, const char* what) {
        EXPECT_EQ(settings.GetValue("S", "k\x01"), nullptr) << what;
        EXPECT_STREQ(settings.GetValue("S", "k"), "2") << what;
        EXPECT_STREQ(settings.GetValue("S", "t"), "4") << what;
        EXPECT_EQ(settings.GetValue("T", "t"), nullptr) << what;
    };
    for (bool cached : {false, true}) {
        YSettingsFile settings("settings.txt", cached);
        expectValues(settings, cached ? "cached" : "uncached");
    }
    {
        YSettingsFile settings("settings.txt", true);
        // Some change is needed to make the destructor write; otherwise the checks below would
        // only read the original bytes again.
        ASSERT_TRUE(settings.SetValue("S", "other", "x"));
    }
    YSettingsFile settings("settings.txt", false);
    expectValues(settings, "after writing back");
}

TEST_F(SettingsFileTest, ReadingASmallFileTakesRoomForItsTextOnly)
{
    WriteAll(File(), "[S]\nk = v\n");
    YSettingsFile settings("settings.txt", mDir.Path().c_str());
    // The counters are global, so the watch covers GetValue alone: building the object and the
    // allocations of the EXPECT macros stay outside.
    gLargestAllocation = 0;
    gWatchAllocations = true;
    const char* value = settings.GetValue("S", "k");
    gWatchAllocations = false;
    EXPECT_STREQ(value, "v");
    EXPECT_LT(gLargestAllocation.load(), 4096u);
}

} // namespace
