// ASCII text read through windows below the top level: a block larger than
// a read piece is indexed in pieces, its fields read one by one as a top
// level's are. The reader answers as it does over the same text held in
// memory, at every length the text may be cut to; it holds no more memory
// than the largest field; a text changed under it fails through the error
// holder; a text past the reach of its positions is refused whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "fileio/native/YMoxFieldBlock.h"
#include "fileio/native/YMoxFieldFile.h"
#include "fileio/native/YMoxFieldFileInternal.h"
#include "fileio/native/YMoxStream.h"
#include "support/FieldTree.h"
#include "support/CountingAllocator.h"
#include "support/TempDir.h"

namespace {

using moxtest::ExpectFileReadsAsMemory;
using moxtest::WriteText;

void Overwrite(const std::string& path, size_t at, char c)
{
    std::fstream out(path, std::ios::binary | std::ios::in | std::ios::out);
    out.seekp(static_cast<std::streamoff>(at));
    out.put(c);
}

constexpr int kModels = 200;
constexpr int kBigValues = 160000;

// Values "k.25" separated by ',', twenty to a line.
std::string ValueLines(int count, int first)
{
    std::string text;
    for (int k = 0; k < count; ++k)
        text += std::to_string(first + k) + ".25" + (k % 20 == 19 ? ",\n            " : ",");
    return text + "0\n";
}

// One "Objects" block larger than a read piece: small models (each held
// whole when read) around one model larger than a piece itself; quoted
// texts holding braces and line ends, comment lines, values behind blocks.
std::string ObjectsText()
{
    std::string text = "; MOX 5.8.0 project file\nHead: 1\nObjects:  {\n    ; a comment { with a brace\n";
    for (int o = 0; o < kModels; ++o) {
        if (o == kModels / 2) {
            text += "    Model: \"big\", \"x\" {\n        Values: " + ValueLines(kBigValues, 0);
            text += "        Inner: { Name: \"}\" } ,4\n    }\n";
        }
        text += "    Model: \"m" + std::to_string(o) + "\", \"a { \"\"b\"\" }\n\" {\n";
        text += "        ; a comment } line\n        Values: " + ValueLines(700, o);
        text += "        Inner: { Name: \"}\" }\n    }\n";
    }
    return text + "    Block: { Inner: \"{\" } ,4\n    Count: 1,2,3,4\n}\nTail: 7\n";
}

// A walk of the current level that reads a field's first value, enters
// its block, and reads the other values after leaving it.
void WalkValuesAroundBlocks(YMoxFieldFile& f, std::string& out)
{
    const int names = f.FieldReadGetNameCount();
    for (int i = 0; i < names; ++i) {
        const std::string name = f.FieldReadGetName(i);
        for (int j = 0; j < f.FieldReadGetInstanceCount(name.c_str()); ++j) {
            if (!f.FieldReadBeginByIndex(i, j)) {
                out += "!" + name;
                continue;
            }
            out += name + ":";
            int left = f.FieldReadGetValueCount();
            if (f.FieldReadIsBlock()) {
                if (left > 0) {
                    out += std::string(f.FieldReadString()) + ",";
                    --left;
                }
                if (f.FieldReadBlockBegin()) {
                    out += "{";
                    WalkValuesAroundBlocks(f, out);
                    out += "}";
                }
                f.FieldReadBlockEnd();
            }
            for (; left > 0; --left)
                out += std::string(f.FieldReadString()) + ",";
            f.FieldReadEnd();
        }
    }
}

// Random text of fields whose quoted texts and comment lines hold braces,
// quotes and line ends, blocks on one line or many, values behind blocks,
// chains of nested blocks, and now and then a block larger than a read
// piece (so that levels below the top are indexed in pieces).
struct RandomText {
    std::mt19937 rng;
    std::string text;
    size_t large = 0; // bytes of the large blocks, not counted in a level's size

    int Pick(int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); }
    void Values()
    {
        static const char* const kParts[] = {"{", "}", "\n", "\"\"", "a", ";", ",", ":"};
        for (int k = Pick(6); k >= 0; --k) {
            if (Pick(3) == 0) {
                text += '"';
                for (int p = Pick(5); p > 0; --p)
                    text += kParts[Pick(8)];
                text += '"';
            } else {
                text += std::to_string(Pick(100000));
            }
            if (k > 0)
                text += Pick(6) == 0 ? ",\n   " : ",";
        }
    }
    void Level(int depth, size_t bytes)
    {
        const size_t until = text.size() - large + bytes;
        while (text.size() - large < until) {
            text.append(static_cast<size_t>(Pick(3)), ' ');
            const int pick = Pick(24);
            if (pick == 0) {
                text += "; comment { \" } ;\n";
            } else if (pick < 4) {
                text += "N" + std::to_string(Pick(5)) + ": ";
                if (Pick(2)) {
                    Values();
                    text += " ";
                }
                if (Pick(3) == 0) {
                    text += "{ A: " + std::to_string(Pick(9)) + " }";
                } else {
                    text += "{\n";
                    if (Pick(800) == 0) {
                        const size_t before = text.size();
                        text += "Large: " + ValueLines(150000, depth);
                        large += text.size() - before;
                    }
                    Level(depth + 1, static_cast<size_t>(Pick(1500)));
                    text += "}";
                }
                if (Pick(3) == 0) {
                    text += Pick(2) ? " ," : " ;"; // a ';' that starts no comment
                    Values();
                }
                text += "\n";
            } else if (pick == 4 && Pick(10) == 0) {
                const int chain = 10 + Pick(60);
                for (int k = 0; k < chain; ++k)
                    text += "D: {\n";
                text += "Leaf: 1\n" + std::string(static_cast<size_t>(chain), '}') + "\n";
            } else {
                text += "V" + std::to_string(Pick(5)) + ": ";
                Values();
                text += "\n";
            }
        }
    }
};

bool HasError(const YMoxFieldFile& f, const std::string& text)
{
    return f.GetLastErrorID() == 0 && std::string(f.GetLastErrorString()).find(text) != std::string::npos;
}

void OpenObjects(YMoxFieldFile& f, const std::string& path)
{
    ASSERT_TRUE(f.ProjectOpen(path.c_str())) << f.GetLastErrorString();
    ASSERT_TRUE(f.FieldReadBegin("Objects"));
}

} // namespace

// The text whole, and cut inside the objects, inside the large model, at
// read pieces and around braces: read from the file as held in memory.
TEST(YMoxFieldFileAsciiWindowTest, LargeBlockCutAnywhereReadsAsTheTextHeldWhole)
{
    moxtest::TempDir dir;
    const std::string text = ObjectsText();
    const size_t big = text.find("Model: \"big\"");
    const size_t objectsEnd = text.rfind("\n}\n") + 1;
    ASSERT_GT(big, size_t{1} << 19);
    ASSERT_GT(objectsEnd - big, size_t{1} << 20);
    std::vector<size_t> cuts = {text.find("Objects") + 11, big + 30, big + 700001, objectsEnd - 200, objectsEnd,
                                objectsEnd + 1};
    for (size_t piece = size_t{256} << 10; piece < text.size(); piece += size_t{768} << 10)
        cuts.push_back(piece);
    cuts.push_back(text.size());
    const std::string path = dir.File("objects.mox");
    for (size_t n : cuts) {
        SCOPED_TRACE(n);
        const std::string read = ExpectFileReadsAsMemory(path, text.substr(0, n));
        if (n == text.size()) {
            EXPECT_NE(read.find("Tail:7,|-1"), std::string::npos) << read.substr(read.size() - 200);
            EXPECT_NE(read.find("Model:big,x,{Inner:4,{Name:},}Values:0.25,1.25,"), std::string::npos);
        }
    }
}

// Every model read, blocks entered and left: the largest piece of memory
// taken is the largest field's, not the block holding them all.
TEST(YMoxFieldFileAsciiWindowTest, LargeBlockIsReadWithTheMemoryOfItsLargestField)
{
    moxtest::TempDir dir;
    const std::string path = dir.File("objects.mox");
    const std::string text = ObjectsText();
    WriteText(path, text);
    const size_t bigValues = text.find("Values:", text.find("Model: \"big\""));
    const size_t largestField = text.find("Inner", bigValues) - bigValues;
    std::vector<double> values(kBigValues + 1);
    YMoxFieldFile f;
    gLargestAllocation = 0;
    gWatchAllocations = true;
    OpenObjects(f, path);
    ASSERT_TRUE(f.FieldReadBlockBegin()) << f.GetLastErrorString();
    int read = 0;
    double sum = 0;
    while (f.FieldReadBegin("Model")) {
        const std::string name = f.FieldReadString();
        ASSERT_TRUE(f.FieldReadBlockBegin()) << f.GetLastErrorString();
        ASSERT_TRUE(f.FieldReadBegin("Values"));
        const int count = f.FieldReadGetValueCount();
        EXPECT_EQ(count, name == "big" ? kBigValues + 1 : 701);
        f.FieldReadNamedDoubleArray("Values", values.data(), nullptr, count);
        sum += values[1];
        ASSERT_TRUE(f.FieldReadBegin("Inner") && f.FieldReadBlockBegin());
        EXPECT_STREQ(f.FieldReadNamedString("Name", ""), "}");
        f.FieldReadBlockEnd();
        f.FieldReadEnd();
        f.FieldReadBlockEnd();
        f.FieldReadEnd();
        ++read;
    }
    gWatchAllocations = false;
    EXPECT_EQ(read, kModels + 1);
    EXPECT_EQ(sum, 1.25 + (kModels - 1) * kModels / 2 + kModels * 1.25);
    EXPECT_EQ(f.GetLastErrorID(), -1) << f.GetLastErrorString();
    EXPECT_GT(gLargestAllocation.load(), largestField / 10 * 9);
    EXPECT_LT(gLargestAllocation.load(), largestField + largestField / 4);
}

// The text changed or cut after the top level was indexed: entering the
// objects, or reading a model from them, fails as damaged with the reason;
// the models read before keep their values.
TEST(YMoxFieldFileAsciiWindowTest, LargeBlockChangedUnderTheReaderFailsAsDamaged)
{
    moxtest::TempDir dir;
    const std::string path = dir.File("objects.mox");
    const std::string text = ObjectsText();
    const size_t objectsOpen = text.find('{', text.find("Objects:"));
    const size_t objectsClose = text.rfind("\n}\n") + 1;
    const size_t m150 = text.find("Model: \"m150\"");
    const size_t m150Open = text.find("\" {\n", m150) + 2;
    const size_t countComma = text.find("1,2,3,4") + 3; // in the run "2,3,4"
    struct Case {
        const char* what;
        bool entered; // the change made after the objects were entered
        size_t at;    // byte overwritten; npos: the file cut
        char with;
        const char* field; // then read: the occurrence of it that fails
        int occurrence;
        const char* why;
    };
    const Case cases[] = {
        {"cut before entering", false, std::string::npos, 0, "", 0, "file cut short while read"},
        {"objects' '{'", false, objectsOpen, ' ', "", 0, "file changed while read"},
        {"objects' '}'", false, objectsClose, ' ', "", 0, "file changed while read"},
        {"a '}' inside the objects", false, m150Open, '}', "", 0, "file changed while read"},
        {"cut after entering", true, std::string::npos, 0, "Model", 151, "file cut short while read"},
        {"a model's '{'", true, m150Open, ' ', "Model", 151, "file changed while read"},
        {"a ',' of a value run", true, countComma, '5', "Count", 0, "file changed while read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteText(path, text);
        YMoxFieldFile f;
        OpenObjects(f, path);
        const auto change = [&]() {
            if (c.at == std::string::npos)
                std::filesystem::resize_file(path, m150 + 40);
            else
                Overwrite(path, c.at, c.with);
        };
        if (!c.entered) {
            change();
            EXPECT_FALSE(f.FieldReadBlockBegin());
            EXPECT_TRUE(HasError(f, c.why)) << f.GetLastErrorString();
            continue;
        }
        ASSERT_TRUE(f.FieldReadBlockBegin()) << f.GetLastErrorString();
        ASSERT_TRUE(f.FieldReadBeginInstance("Model", 3));
        EXPECT_STREQ(f.FieldReadString(), "m3");
        change();
        EXPECT_FALSE(f.FieldReadBeginInstance(c.field, c.occurrence));
        EXPECT_TRUE(HasError(f, c.why)) << f.GetLastErrorString();
        ASSERT_TRUE(f.FieldReadBeginInstance("Model", 3));
        EXPECT_STREQ(f.FieldReadString(), "m3");
    }
}

// A field's values read on after its block, which filled the window with
// other text: read again where the cursor was; changed meanwhile, the read
// fails as damaged.
TEST(YMoxFieldFileAsciiWindowTest, ValuesAfterALargeBlockReadOnWhereTheyWere)
{
    moxtest::TempDir dir;
    const std::string path = dir.File("objects.mox");
    const std::string text = ObjectsText();
    const size_t bigOpen = text.find('{', text.find("Model: \"big\""));
    for (bool changed : {false, true}) {
        SCOPED_TRACE(changed);
        WriteText(path, text);
        YMoxFieldFile f;
        OpenObjects(f, path);
        ASSERT_TRUE(f.FieldReadBlockBegin()) << f.GetLastErrorString();
        ASSERT_TRUE(f.FieldReadBeginInstance("Model", kModels / 2));
        EXPECT_STREQ(f.FieldReadString(), "big");
        ASSERT_TRUE(f.FieldReadBlockBegin()) << f.GetLastErrorString();
        ASSERT_TRUE(f.FieldReadBegin("Values"));
        EXPECT_EQ(f.FieldReadGetValueCount(), kBigValues + 1);
        f.FieldReadEnd();
        if (changed)
            Overwrite(path, bigOpen, ' ');
        f.FieldReadBlockEnd();
        if (!changed) {
            EXPECT_STREQ(f.FieldReadString(), "x");
            EXPECT_EQ(f.GetLastErrorID(), -1) << f.GetLastErrorString();
            continue;
        }
        EXPECT_TRUE(HasError(f, "file changed while read")) << f.GetLastErrorString();
        EXPECT_EQ(f.FieldReadGetRemainingCount(), 0);
    }
}

// Small fields straight inside a block larger than a read piece, selected
// in turn: the window is filled about once per piece of the text, not once
// per field.
TEST(YMoxFieldFileAsciiWindowTest, SmallFieldsOfALargeBlockAreReadAPieceAtATime)
{
    moxtest::TempDir dir;
    const std::string path = dir.File("connections.mox");
    constexpr int kConnections = 40000;
    std::string text = "Connections:  {\n";
    for (int k = 0; k < kConnections; ++k)
        text += "    Connect: \"OO\", \"Model::a" + std::to_string(k) + "\", \"Model::b\"\n";
    WriteText(path, text + "}\n");
    ASSERT_GT(text.size(), size_t{1} << 20);
    YMoxStream stream;
    ASSERT_TRUE(stream.Open(path.c_str(), "rb"));
    auto source = std::make_shared<YMoxFieldSource>(&stream, 0, true);
    YMoxFieldBlock root(source, 0, source->End(), false, false, nullptr);
    ASSERT_TRUE(root.Parse());
    ASSERT_TRUE(root.Select(root.Find("Connections"), 0));
    YMoxFieldBlock* connections = root.OpenChild(root.GetSelected()->nested, source->End());
    ASSERT_TRUE(connections->Parse());
    YMoxFieldEntry* connect = connections->Find("Connect");
    ASSERT_NE(connect, nullptr);
    ASSERT_EQ(connect->InstanceCount(), kConnections);
    const uint64_t before = source->RecordReads();
    for (int k = 0; k < kConnections; ++k)
        ASSERT_TRUE(connections->Select(connect, k)) << k;
    EXPECT_LE(source->RecordReads() - before, 4u);
    root.CloseChild();
}

// Random text, whole and with stray braces, quotes, comment marks and line
// ends put in: read from the file as held in memory, values read on after
// the blocks.
TEST(YMoxFieldFileAsciiWindowTest, RandomTextReadsAsTheTextHeldWhole)
{
    moxtest::TempDir dir;
    const std::string path = dir.File("random.mox");
    for (unsigned seed = 1; seed <= 2; ++seed) {
        RandomText random;
        random.rng.seed(seed);
        random.text = "; MOX 5.8.0 project file\nHead: 1\nObjects:  {\n";
        random.Level(1, size_t{1} << 20);
        random.text += "}\nTail: 2\n";
        ASSERT_GT(random.text.size(), size_t{2} << 20); // a large block in it
        for (int strays : {0, 3}) {
            SCOPED_TRACE(std::to_string(seed) + " " + std::to_string(strays));
            std::string text = random.text;
            for (int k = 0; k < strays; ++k)
                text.insert(random.rng() % text.size(), 1, "{}\";\n\r\t,"[random.rng() % 8]);
            WriteText(path, text);
            std::string fromFile, fromMemory;
            YMoxFieldFile f, m;
            ASSERT_TRUE(f.ProjectOpen(path.c_str()));
            ASSERT_TRUE(m.OpenMemory(text.data(), static_cast<int64_t>(text.size())));
            WalkValuesAroundBlocks(f, fromFile);
            WalkValuesAroundBlocks(m, fromMemory);
            ASSERT_EQ(fromFile.size(), fromMemory.size());
            EXPECT_TRUE(fromFile == fromMemory);
            EXPECT_EQ(f.GetLastErrorID(), m.GetLastErrorID()) << f.GetLastErrorString();
            if (strays == 0) {
                EXPECT_NE(fromFile.find("Tail:2,"), std::string::npos);
            }
        }
    }
}

// A text longer than the reader's positions reach (past the stream's 2^31 - 1,
// and past 2^32, where a 32-bit offset of the last field would fall back
// into the first line) is refused when opened: nothing of it is read, no
// field from the wrong bytes. The files are sparse: their pad costs no
// storage.
TEST(YMoxFieldFileAsciiWindowTest, TextPastThePositionLimitIsRefusedWhole)
{
    moxtest::TempDir dir;
    const std::string path = dir.File("large.mox");
    const std::string head = "; MOX 6.0.0 project file\nA: 1\nPad: {\n";
    const std::string tail = "\n}\nB: 2\n";
    for (const uint64_t size : {(uint64_t{1} << 31) + 64, (uint64_t{1} << 32) + 64}) {
        SCOPED_TRACE(size);
        WriteText(path, head);
        std::filesystem::resize_file(path, size - tail.size());
        {
            std::ofstream out(path, std::ios::binary | std::ios::app);
            out << tail;
        }
        ASSERT_EQ(std::filesystem::file_size(path), size);
        struct stat held = {};
        if (stat(path.c_str(), &held) != 0 || static_cast<uint64_t>(held.st_blocks) * 512 > (uint64_t{1} << 20)) {
            std::filesystem::remove(path);
            GTEST_SKIP() << "the file system stores no sparse files";
        }
        YMoxFieldFile f;
        EXPECT_FALSE(f.OpenFile(path.c_str()));
        EXPECT_EQ(f.GetLastErrorID(), YMoxFieldFile::eReadError) << f.GetLastErrorString();
        EXPECT_FALSE(f.FieldReadBegin("B"));
        EXPECT_FALSE(f.FieldReadBegin("A"));
        std::filesystem::remove(path);
    }
}

// A buffer longer than a source's positions reach is refused whole, never
// indexed with offsets cut to 32 bits.
TEST(YMoxFieldFileAsciiWindowTest, BufferPastTheSourceReachIsNotLoaded)
{
    static const unsigned char kText[] = "; MOX 6.0.0 project file\nA: 1\n";
    const YMoxFieldSource fits(kText, sizeof kText - 1);
    EXPECT_TRUE(fits.IsLoaded());
    EXPECT_EQ(fits.End(), sizeof kText - 1);
    YMoxFieldSource past(kText, kMaxSourceEnd + 1);
    EXPECT_FALSE(past.IsLoaded());
    EXPECT_EQ(past.End(), 0u);
    EXPECT_EQ(past.Get(0, 1), nullptr);
}
