// Values added through a value writer: the same bytes, text and errors as
// the single typed writes, in order with the writes made beside it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fileio/native/YMoxFieldFile.h"
#include "support/TempDir.h"

namespace {

using Bytes = std::vector<unsigned char>;

Bytes ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A file made at a fixed time, so that two files of one content are equal.
bool Create(YMoxFieldFile& f, const std::string& path, bool binary)
{
    YMoxCreationTime t;
    t.mYear = 2024, t.mMonth = 1, t.mDay = 2, t.mHour = 3, t.mMinute = 4, t.mSecond = 5, t.mMillisecond = 6;
    f.SetCreationTime(t);
    return f.CreateFile(path.c_str(), binary);
}

// The file written by fill into a fresh document of the given encoding.
template <class F>
Bytes Write(const moxtest::TempDir& dir, const char* name, bool binary, F fill)
{
    const std::string path = dir.File(name);
    YMoxFieldFile f;
    EXPECT_TRUE(Create(f, path, binary));
    fill(f);
    EXPECT_EQ(f.GetLastErrorID(), -1) << f.GetLastErrorString();
    EXPECT_TRUE(f.ProjectClose());
    return ReadBytes(path);
}

// One value of a test run: its kind and its payload.
struct Value {
    char type;
    int64_t bits;
};

void WriteSingle(YMoxFieldFile& f, const Value& v)
{
    switch (v.type) {
    case 'C': f.FieldWriteChar(static_cast<char>(v.bits)); break;
    case 'I': f.FieldWriteInt(static_cast<int32_t>(v.bits)); break;
    case 'L': f.FieldWriteInt64(v.bits); break;
    default: f.FieldWriteDouble(static_cast<double>(v.bits) * 0.25); break;
    }
}

void WriteThrough(YMoxValueWriter& w, const Value& v)
{
    switch (v.type) {
    case 'C': w.Char(static_cast<char>(v.bits)); break;
    case 'I': w.Int(static_cast<int32_t>(v.bits)); break;
    case 'L': w.Int64(v.bits); break;
    default: w.Double(static_cast<double>(v.bits) * 0.25); break;
    }
}

// Every kind, in an order whose sizes do not divide the output buffer's.
std::vector<Value> MixedValues(int count)
{
    std::vector<Value> v;
    for (int64_t i = 0; v.size() < static_cast<size_t>(count); ++i) {
        v.push_back({'L', i * 1539538600 - 7});
        v.push_back({'D', i - 12});
        v.push_back({'C', 'a' + i % 26});
        v.push_back({'I', -i});
    }
    v.resize(static_cast<size_t>(count));
    return v;
}

TEST(YMoxFieldFileValuesTest, WritesHandCheckedBytesAndText)
{
    moxtest::TempDir dir;
    const auto fill = [](YMoxFieldFile& f) {
        f.FieldWriteBegin("V");
        YMoxValueWriter w(f);
        w.Char('x');
        w.Int(-2);
        w.Int64(0x0102030405060708LL);
        w.Double(2.5);
        w.Finish();
        f.FieldWriteEnd();
    };
    const Bytes b = Write(dir, "hand.mox", true, fill);
    // The record: end offset, 4 values, 25 bytes of values, the name, the
    // values (letter and little-endian payload each), then the null record.
    Bytes tail = {4, 0, 0, 0, 25, 0, 0, 0, 1, 'V',
                  'C', 'x',
                  'I', 0xFE, 0xFF, 0xFF, 0xFF,
                  'L', 0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01,
                  'D', 0, 0, 0, 0, 0, 0, 0x04, 0x40,
                  0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    const auto at = std::search(b.begin(), b.end(), tail.begin(), tail.end());
    ASSERT_NE(at, b.end());
    const size_t start = static_cast<size_t>(at - b.begin()) - 4;
    const uint32_t end = b[start] | (b[start + 1] << 8) | (b[start + 2] << 16) | (uint32_t(b[start + 3]) << 24);
    EXPECT_EQ(end, start + 4 + tail.size() - 13);

    const Bytes a = Write(dir, "hand.txt.mox", false, fill);
    const std::string text(a.begin(), a.end());
    EXPECT_NE(text.find("\nV: x,-2,72623859790382856,2.5\n"), std::string::npos) << text;
}

TEST(YMoxFieldFileValuesTest, WritesWhatTheSingleWritesWrite)
{
    moxtest::TempDir dir;
    // Values across many output buffers, typed writes and a second writer
    // between them, a field of one value; in both encodings.
    const std::vector<Value> values = MixedValues(200001);
    const size_t between = 77777;
    for (bool binary : {true, false}) {
        const Bytes single = Write(dir, "single.mox", binary, [&](YMoxFieldFile& f) {
            f.FieldWriteBegin("Run");
            for (const Value& v : values)
                WriteSingle(f, v);
            f.FieldWriteEnd();
            f.FieldWriteBegin("One");
            WriteSingle(f, values[1]);
            f.FieldWriteEnd();
        });
        const Bytes run = Write(dir, "run.mox", binary, [&](YMoxFieldFile& f) {
            f.FieldWriteBegin("Run");
            YMoxValueWriter w(f);
            for (size_t i = 0; i < values.size(); ++i) {
                if (i % between == 5) {
                    WriteSingle(f, values[i]);
                } else if (i % between == 9) {
                    YMoxValueWriter other(f);
                    WriteThrough(other, values[i]);
                } else {
                    WriteThrough(w, values[i]);
                }
            }
            f.FieldWriteEnd();
            f.FieldWriteBegin("One");
            WriteThrough(w, values[1]);
            f.FieldWriteEnd();
        });
        EXPECT_EQ(single.size(), run.size()) << binary;
        EXPECT_TRUE(single == run) << binary;
    }
}

TEST(YMoxFieldFileValuesTest, KeepsEveryByteAcrossTheOutputPieces)
{
    // A full output buffer goes to the file up to the file's next multiple
    // of the piece size and keeps the rest for the next piece: the values
    // still lie one after the other, the field after them follows, and all
    // read back.
    moxtest::TempDir dir;
    for (const int count : {1, 29000, 29200, 100003}) {
        const Bytes bytes = Write(dir, "pieces.mox", true, [&](YMoxFieldFile& f) {
            f.FieldWriteBegin("Run");
            for (int i = 0; i < count; ++i)
                f.FieldWriteDouble(1e6 + i);
            f.FieldWriteEnd();
            f.FieldWriteBegin("After");
            f.FieldWriteInt(7);
            f.FieldWriteEnd();
        });
        const auto value = [](int i) {
            std::vector<unsigned char> v(9, 'D');
            const double d = 1e6 + i;
            std::memcpy(v.data() + 1, &d, 8);
            return v;
        };
        const std::vector<unsigned char> first = value(0);
        const size_t at = static_cast<size_t>(std::search(bytes.begin(), bytes.end(), first.begin(), first.end()) -
                                              bytes.begin());
        ASSERT_LE(at + 9 * static_cast<size_t>(count), bytes.size()) << count;
        int misplaced = 0;
        for (int i = 0; i < count; ++i)
            misplaced += !std::equal(bytes.begin() + at + 9 * i, bytes.begin() + at + 9 * i + 9, value(i).begin());
        EXPECT_EQ(misplaced, 0) << count;

        YMoxFieldFile r;
        ASSERT_TRUE(r.ProjectOpen(dir.File("pieces.mox").c_str())) << count;
        ASSERT_TRUE(r.FieldReadBegin("Run")) << count;
        EXPECT_EQ(r.FieldReadGetValueCount(), count);
        double last = 0;
        for (int i = 0; i < count; ++i)
            last = r.FieldReadDouble();
        EXPECT_EQ(last, 1e6 + count - 1);
        r.FieldReadEnd();
        EXPECT_EQ(r.FieldReadNamedInt("After", 0), 7) << count;
    }
}

// A record of a scene for the reference encoding below: its name, its
// values already encoded (letter and little-endian payload each), and
// the records of its block, if it has one.
struct Record {
    std::string name;
    Bytes values;
    uint32_t count = 0;
    bool block = false;
    std::vector<Record> children;
};

void Put32(Bytes& b, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

// The bytes of a record starting at file offset at: end offset (past its
// block's closing null record), value count, value bytes, name length and
// name, values, the block's records and 13 zero bytes.
void Encode(const Record& r, uint64_t at, Bytes& out)
{
    const size_t start = out.size();
    out.resize(start + 12);
    out.push_back(static_cast<unsigned char>(r.name.size()));
    out.insert(out.end(), r.name.begin(), r.name.end());
    out.insert(out.end(), r.values.begin(), r.values.end());
    if (r.block) {
        for (const Record& c : r.children)
            Encode(c, at + (out.size() - start), out);
        out.resize(out.size() + 13, 0);
    }
    Bytes head;
    Put32(head, static_cast<uint32_t>(at + (out.size() - start)));
    Put32(head, r.count);
    Put32(head, static_cast<uint32_t>(r.values.size()));
    std::copy(head.begin(), head.end(), out.begin() + static_cast<std::ptrdiff_t>(start));
}

// Writes a record through the field file and keeps its expected values.
class SceneWriter {
public:
    explicit SceneWriter(YMoxFieldFile& f) : mFile(f) {}
    Record* Begin(std::vector<Record>& into, const char* name)
    {
        mFile.FieldWriteBegin(name);
        into.push_back(Record{name, {}, 0, false, {}});
        return &into.back();
    }
    void Double(Record* r, double v)
    {
        mFile.FieldWriteDouble(v);
        Fixed(r, 'D', &v, 8);
    }
    void Float(Record* r, float v)
    {
        mFile.FieldWriteFloat(v);
        Fixed(r, 'F', &v, 4);
    }
    void Int(Record* r, int32_t v)
    {
        mFile.FieldWriteInt(v);
        Fixed(r, 'I', &v, 4);
    }
    void Int64(Record* r, int64_t v)
    {
        mFile.FieldWriteInt64(v);
        Fixed(r, 'L', &v, 8);
    }
    void Char(Record* r, char v)
    {
        mFile.FieldWriteChar(v);
        Fixed(r, 'C', &v, 1);
    }
    // stored: the text as the file holds it ("Class::Name" packed).
    void String(Record* r, const char* text, const std::string& stored)
    {
        mFile.FieldWriteString(text);
        r->values.push_back('S');
        Put32(r->values, static_cast<uint32_t>(stored.size()));
        r->values.insert(r->values.end(), stored.begin(), stored.end());
        ++r->count;
    }

private:
    static void Fixed(Record* r, char letter, const void* v, size_t n)
    {
        r->values.push_back(static_cast<unsigned char>(letter));
        const unsigned char* p = static_cast<const unsigned char*>(v);
        r->values.insert(r->values.end(), p, p + n);
        ++r->count;
    }
    YMoxFieldFile& mFile;
};

TEST(YMoxFieldFileValuesTest, WritesASceneAsTheReferenceEncodingAcrossOutputPieces)
{
    // A scene-shaped file of about 3 MB (twelve output buffers): one
    // top-level record whose block holds it all (its header is patched long
    // after it left the buffer), objects with property blocks of strings
    // and single values, arrays longer than the buffer inside nested
    // blocks, records crossing every buffer boundary. Its bytes are the
    // reference encoding's, record ends included.
    moxtest::TempDir dir;
    std::vector<Record> top;
    const Bytes bytes = Write(dir, "scene.mox", true, [&](YMoxFieldFile& f) {
        SceneWriter w(f);
        Record* objects = w.Begin(top, "Objects");
        f.FieldWriteBlockBegin();
        objects->block = true;
        for (int o = 0; o < 60; ++o) {
            Record* model = w.Begin(objects->children, "Model");
            const std::string name = "Model::Mesh" + std::to_string(o);
            w.String(model, name.c_str(), "Mesh" + std::to_string(o) + std::string("\0\1Model", 7));
            w.Int64(model, 1000000007LL * o);
            f.FieldWriteBlockBegin();
            model->block = true;
            Record* properties = w.Begin(model->children, "Properties70");
            f.FieldWriteBlockBegin();
            properties->block = true;
            for (int p = 0; p < 40; ++p) {
                Record* property = w.Begin(properties->children, "P");
                w.String(property, "Lcl Translation", "Lcl Translation");
                w.String(property, "", "");
                w.Char(property, static_cast<char>('A' + p % 26));
                for (int k = 0; k < p % 4; ++k)
                    w.Double(property, p * 0.1 + k);
                if (p % 5 == 0)
                    w.Float(property, static_cast<float>(p) / 3.0f);
                f.FieldWriteEnd();
            }
            f.FieldWriteBlockEnd();
            f.FieldWriteEnd();
            // Every fourth object holds an array longer than the buffer.
            const int vertices = o % 4 == 1 ? 30011 : 1500 + 37 * o;
            Record* array = w.Begin(model->children, "Vertices");
            for (int k = 0; k < vertices; ++k)
                w.Double(array, (o * 7919 + k) * 0.001);
            f.FieldWriteEnd();
            Record* indices = w.Begin(model->children, "PolygonVertexIndex");
            for (int k = 0; k < 2000 + o; ++k)
                w.Int(indices, k % 4 == 3 ? -k : k);
            f.FieldWriteEnd();
            f.FieldWriteBlockEnd();
            f.FieldWriteEnd();
        }
        f.FieldWriteBlockEnd();
        f.FieldWriteEnd();
        Record* after = w.Begin(top, "After");
        w.Int(after, 7);
        f.FieldWriteEnd();
    });
    const Bytes name = {7, 'O', 'b', 'j', 'e', 'c', 't', 's'};
    const auto found = std::search(bytes.begin(), bytes.end(), name.begin(), name.end());
    ASSERT_NE(found, bytes.end());
    const size_t start = static_cast<size_t>(found - bytes.begin()) - 12;
    Bytes expected;
    for (const Record& r : top)
        Encode(r, start + expected.size(), expected);
    ASSERT_GT(expected.size(), size_t(12) << 18);
    ASSERT_LE(start + expected.size(), bytes.size());
    size_t firstDifference = expected.size();
    for (size_t i = 0; i < expected.size() && firstDifference == expected.size(); ++i)
        if (bytes[start + i] != expected[i])
            firstDifference = i;
    EXPECT_EQ(firstDifference, expected.size()) << "first byte differing at file offset " << start + firstDifference;
}

// A tiny generator of repeatable pseudo-random numbers for the mixed runs.
class Dice {
public:
    explicit Dice(uint64_t seed) : mState(seed * 0x9E3779B97F4A7C15ULL + 1) {}
    uint32_t Next()
    {
        mState = mState * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<uint32_t>(mState >> 33);
    }
    int Below(int n) { return static_cast<int>(Next() % static_cast<uint32_t>(n)); }

private:
    uint64_t mState;
};

// Writes a random mix of every public write call into f: typed values,
// values through a long-lived value writer and through short-lived ones,
// grouped values put straight into the writer's room, texts (packed, and
// one longer than the output buffer), times, raw values, nested blocks,
// long arrays crossing the output pieces; the last record is left open for
// the close to end. Keeps the expected records in top.
void WriteRandomMix(YMoxFieldFile& f, uint64_t seed, std::vector<Record>& top)
{
    Dice dice(seed);
    SceneWriter w(f);
    YMoxValueWriter kept(f);
    std::vector<std::vector<Record>*> level = {&top};
    std::vector<Record*> parents;
    Record* open = w.Begin(top, "First");
    for (int step = 0; step < 3000; ++step) {
        if (!open) {
            if (!parents.empty() && dice.Below(4) == 0) {
                f.FieldWriteBlockEnd();
                f.FieldWriteEnd();
                parents.pop_back();
                level.pop_back();
            } else {
                open = w.Begin(*level.back(), dice.Below(2) ? "Node" : "\"Quoted\"");
                if (open->name == "\"Quoted\"")
                    open->name = "Quoted";
            }
            continue;
        }
        const int v = static_cast<int>(dice.Next() % 1000) - 500;
        switch (dice.Below(16)) {
        case 0: w.Char(open, static_cast<char>(v)); break;
        case 1: w.Int(open, v * 40503); break;
        case 2: w.Int64(open, v * 1000000007LL); break;
        case 3: w.Float(open, static_cast<float>(v) / 7.0f); break;
        case 4: w.Double(open, v / 3.0); break;
        case 5: {
            // Texts as given and as stored: packed at the first "::" only.
            static const struct {
                const char* text;
                std::string stored;
            } texts[] = {{"Model::Cube", std::string("Cube\0\1Model", 11)},
                         {"a:b::c::d", std::string("c::d\0\1a:b", 9)},
                         {"plain:", "plain:"},
                         {"::", std::string("\0\1", 2)}};
            const auto& t = texts[dice.Below(4)];
            w.String(open, t.text, t.stored);
            break;
        }
        case 6: {
            // Through the kept writer, whose window other calls take back.
            kept.Double(v * 0.5);
            const double d = v * 0.5;
            Bytes b(1, 'D');
            b.insert(b.end(), reinterpret_cast<const unsigned char*>(&d), reinterpret_cast<const unsigned char*>(&d) + 8);
            open->values.insert(open->values.end(), b.begin(), b.end());
            ++open->count;
            kept.Int(v);
            open->values.push_back('I');
            Put32(open->values, static_cast<uint32_t>(v));
            ++open->count;
            break;
        }
        case 7: {
            // A short-lived writer: its second value straight into its room,
            // or through it when there is none.
            YMoxValueWriter g(f);
            const int64_t l = v * 3LL;
            g.Char('g');
            if (unsigned char* at = g.Room(9))
                g.Commit(YMoxValueWriter::PutInt64(at, l), 1);
            else
                g.Int64(l);
            open->values.push_back('C');
            open->values.push_back('g');
            open->values.push_back('L');
            for (int i = 0; i < 8; ++i)
                open->values.push_back(static_cast<unsigned char>(static_cast<uint64_t>(l) >> (8 * i)));
            open->count += 2;
            break;
        }
        case 8: {
            f.FieldWriteTime(YTime(v * 46186158000LL));
            const int64_t t = v * 46186158000LL;
            open->values.push_back('L');
            for (int i = 0; i < 8; ++i)
                open->values.push_back(static_cast<unsigned char>(static_cast<uint64_t>(t) >> (8 * i)));
            ++open->count;
            break;
        }
        case 9: {
            const unsigned char raw[5] = {1, 2, 0, 4, static_cast<unsigned char>(v)};
            const uint32_t n = static_cast<uint32_t>(1 + (v & 3));
            f.FieldWriteRaw(raw, n);
            open->values.push_back('R');
            Put32(open->values, n);
            open->values.insert(open->values.end(), raw, raw + n);
            ++open->count;
            break;
        }
        case 10:
            // A long array: several output pieces of values.
            if (dice.Below(32) == 0)
                for (int k = 0; k < 40000; ++k)
                    w.Double(open, k * 0.5 + v);
            break;
        case 11:
            if (dice.Below(40) == 0) {
                const std::string text(300000, static_cast<char>('a' + (v & 15)));
                w.String(open, text.c_str(), text);
            }
            break;
        case 12:
            if (parents.size() < 5) {
                f.FieldWriteBlockBegin();
                open->block = true;
                parents.push_back(open);
                level.push_back(&open->children);
                open = nullptr;
            }
            break;
        default:
            f.FieldWriteEnd();
            open = nullptr;
            break;
        }
    }
    // The close ends whatever is still open, after the last value went
    // straight into the buffer.
    if (!open)
        open = w.Begin(*level.back(), "Last");
    w.Double(open, 2.5);
}

TEST(YMoxFieldFileValuesTest, WritesRandomMixesOfEveryCallAsTheReferenceEncoding)
{
    moxtest::TempDir dir;
    for (uint64_t seed = 1; seed <= 4; ++seed) {
        std::vector<Record> top;
        const Bytes bytes = Write(dir, "mix.mox", true, [&](YMoxFieldFile& f) { WriteRandomMix(f, seed, top); });
        const Bytes name = {5, 'F', 'i', 'r', 's', 't'};
        const auto found = std::search(bytes.begin(), bytes.end(), name.begin(), name.end());
        ASSERT_NE(found, bytes.end());
        const size_t start = static_cast<size_t>(found - bytes.begin()) - 12;
        Bytes expected;
        for (const Record& r : top)
            Encode(r, start + expected.size(), expected);
        ASSERT_GT(expected.size(), size_t(1) << 18) << seed; // more than one output piece
        ASSERT_LE(start + expected.size(), bytes.size()) << seed;
        size_t firstDifference = expected.size();
        for (size_t i = 0; i < expected.size() && firstDifference == expected.size(); ++i)
            if (bytes[start + i] != expected[i])
                firstDifference = i;
        EXPECT_EQ(firstDifference, expected.size()) << "seed " << seed << ": first byte differing at file offset "
                                                    << start + firstDifference << " of " << bytes.size();
    }
}

TEST(YMoxFieldFileValuesTest, KeepsEveryByteWhereTheBufferEndsInsideAValue)
{
    // A raw value longer than the output buffer goes straight to the file
    // and leaves the output a few bytes short of a multiple of the buffer's
    // piece (256 KiB). What follows crosses that multiple at every kind of
    // place: a record header, a text's letter or length, a text of a few
    // bytes up to a whole piece, values in the window behind a text that
    // went past the multiple, a whole-piece text behind them. The bytes are
    // the reference encoding's.
    constexpr size_t kPiece = size_t{1} << 18;
    moxtest::TempDir dir;
    const Bytes probe = Write(dir, "probe.mox", true, [](YMoxFieldFile& f) {
        f.FieldWriteBegin("Fill");
        f.FieldWriteEnd();
    });
    const Bytes fillName = {4, 'F', 'i', 'l', 'l'};
    const auto found = std::search(probe.begin(), probe.end(), fillName.begin(), fillName.end());
    ASSERT_NE(found, probe.end());
    const size_t start = static_cast<size_t>(found - probe.begin()) - 12;
    const auto text = [](size_t n, int seed) {
        std::string t(n, ' ');
        for (size_t i = 0; i < n; ++i)
            t[i] = static_cast<char>('a' + (i * 7 + static_cast<size_t>(seed)) % 23);
        return t;
    };
    // shortBy: how far the output stands before the multiple behind the raw
    // value; first: the length of the text behind it (none: the next
    // record's header comes first), followed by that many doubles and a
    // whole-piece text.
    const struct {
        size_t shortBy;
        size_t first;
        int values;
    } cases[] = {{1, 0, 0},           {6, 0, 0},          {1, kPiece - 5, 0},   {1, kPiece - 5, 1000},
                 {3, 3, 0},           {5, 100000, 1000},  {4096, kPiece - 5, 0}, {4097, 200000, 0},
                 {4200, 5000, 100},   {100000, kPiece - 5, 0}};
    const std::string whole = text(kPiece - 5, 3);
    for (const auto& c : cases) {
        std::vector<Record> top;
        const Bytes bytes = Write(dir, "limit.mox", true, [&](YMoxFieldFile& f) {
            SceneWriter w(f);
            Record* fill = w.Begin(top, "Fill");
            // Behind the record header (17 bytes) and the raw value's letter
            // and length.
            const size_t raw = 3 * kPiece - c.shortBy - (start + 17 + 5);
            const std::string filler = text(raw, 1);
            f.FieldWriteRaw(filler.data(), static_cast<uint32_t>(raw));
            fill->values.push_back('R');
            Put32(fill->values, static_cast<uint32_t>(raw));
            fill->values.insert(fill->values.end(), filler.begin(), filler.end());
            fill->count = 1;
            if (c.first > 0) {
                const std::string first = text(c.first, 2);
                w.String(fill, first.c_str(), first);
                for (int k = 0; k < c.values; ++k)
                    w.Double(fill, k * 0.5);
                w.String(fill, whole.c_str(), whole);
            }
            f.FieldWriteEnd();
            Record* texts = w.Begin(top, "Text");
            for (int k = 0; k < 3000; ++k)
                w.Double(texts, k * 0.25);
            w.String(texts, whole.c_str(), whole);
            w.Int(texts, 9);
            f.FieldWriteEnd();
            Record* after = w.Begin(top, "After");
            w.Int(after, 7);
            f.FieldWriteEnd();
        });
        Bytes expected;
        for (const Record& r : top)
            Encode(r, start + expected.size(), expected);
        ASSERT_LE(start + expected.size(), bytes.size()) << c.shortBy;
        size_t firstDifference = expected.size();
        for (size_t i = 0; i < expected.size() && firstDifference == expected.size(); ++i)
            if (bytes[start + i] != expected[i])
                firstDifference = i;
        EXPECT_EQ(firstDifference, expected.size())
            << "short by " << c.shortBy << ": first byte differing at file offset " << start + firstDifference;
    }
}

TEST(YMoxFieldFileValuesTest, GroupsWrittenStraightAreTheSingleWrites)
{
    // Groups of a character, a 64-bit integer and a double (20 bytes), put
    // straight where the window has room for them, value by value where it
    // has not (at the end of each output buffer; always in ASCII files).
    moxtest::TempDir dir;
    constexpr int kGroups = 40000; // 800 KB: several output buffers
    const auto group = [](int i) {
        return std::vector<Value>{{'C', 'a' + i % 26}, {'L', i * 1539538600LL - 7}, {'D', i - 12}};
    };
    for (bool binary : {true, false}) {
        const Bytes single = Write(dir, "single.mox", binary, [&](YMoxFieldFile& f) {
            f.FieldWriteBegin("Run");
            for (int i = 0; i < kGroups; ++i)
                for (const Value& v : group(i))
                    WriteSingle(f, v);
            f.FieldWriteEnd();
        });
        int straight = 0;
        const Bytes grouped = Write(dir, "grouped.mox", binary, [&](YMoxFieldFile& f) {
            f.FieldWriteBegin("Run");
            YMoxValueWriter w(f);
            for (int i = 0; i < kGroups; ++i) {
                const std::vector<Value> values = group(i);
                unsigned char* at = w.Room(20);
                if (!at) {
                    for (const Value& v : values)
                        WriteThrough(w, v);
                    continue;
                }
                at = YMoxValueWriter::PutChar(at, static_cast<char>(values[0].bits));
                at = YMoxValueWriter::PutInt64(at, values[1].bits);
                at = YMoxValueWriter::PutDouble(at, static_cast<double>(values[2].bits) * 0.25);
                w.Commit(at, 3);
                ++straight;
            }
            f.FieldWriteEnd();
        });
        EXPECT_EQ(single.size(), grouped.size()) << binary;
        EXPECT_TRUE(single == grouped) << binary;
        if (binary) {
            EXPECT_GT(straight, kGroups * 9 / 10);
            EXPECT_LT(straight, kGroups);
        } else {
            EXPECT_EQ(straight, 0);
        }
    }
}

TEST(YMoxFieldFileValuesTest, FailsAsTheSingleWritesFail)
{
    moxtest::TempDir dir;
    // Enough values to fill the output buffer, which a write that went on
    // after the error would flush.
    const std::vector<Value> values = MixedValues(100000);
    struct Case {
        const char* name;
        void (*before)(YMoxFieldFile&);
    };
    const Case cases[] = {
        {"no field open", [](YMoxFieldFile&) {}},
        {"after an error",
         [](YMoxFieldFile& f) {
             f.FieldWriteBegin("A");
             f.FieldWriteBegin("B");
         }},
        {"raw value unfinished",
         [](YMoxFieldFile& f) {
             f.FieldWriteBegin("R");
             static_cast<void>(f.FieldWriteRawHeader(4));
         }},
    };
    for (const Case& c : cases) {
        std::string texts[2];
        Bytes files[2];
        for (int way = 0; way < 2; ++way) {
            const std::string path = dir.File(way ? "run.mox" : "single.mox");
            YMoxFieldFile f;
            ASSERT_TRUE(Create(f, path, true));
            c.before(f);
            YMoxValueWriter w(f);
            for (const Value& v : values) {
                if (way)
                    WriteThrough(w, v);
                else
                    WriteSingle(f, v);
            }
            texts[way] = f.GetLastErrorString();
            EXPECT_FALSE(f.ProjectClose()) << c.name;
            files[way] = ReadBytes(path);
        }
        EXPECT_NE(texts[0], "") << c.name;
        EXPECT_EQ(texts[0], texts[1]) << c.name;
        EXPECT_TRUE(files[0] == files[1]) << c.name;
    }
}

TEST(YMoxFieldFileValuesTest, FailsAtTheSameValueWhenTheDeviceIsFull)
{
    // The first flush of the output buffer fails: the values the writer
    // holds at that moment are part of that flush, so the error comes at the
    // same value as with the typed writes, and nothing is written after it.
    int failedAt[2] = {-1, -1};
    std::string texts[2];
    for (int way = 0; way < 2; ++way) {
        YMoxFieldFile f;
        ASSERT_TRUE(Create(f, "/dev/full", true));
        f.FieldWriteBegin("V");
        YMoxValueWriter w(f);
        for (int i = 0; i < 100000 && failedAt[way] < 0; ++i) {
            if (way)
                w.Double(i);
            else
                f.FieldWriteDouble(i);
            if (f.GetLastErrorID() != -1)
                failedAt[way] = i;
        }
        texts[way] = f.GetLastErrorString();
        EXPECT_EQ(f.GetLastErrorID(), YMoxFieldFile::eNoSpace) << way;
        EXPECT_FALSE(f.ProjectClose());
    }
    EXPECT_GT(failedAt[0], 0);
    EXPECT_EQ(failedAt[0], failedAt[1]);
    EXPECT_EQ(texts[0], texts[1]);
}

TEST(YMoxFieldFileValuesTest, ClosingTheFileEndsTheWindow)
{
    moxtest::TempDir dir;
    const std::string path = dir.File("closed.mox");
    YMoxFieldFile f;
    ASSERT_TRUE(Create(f, path, true));
    f.FieldWriteBegin("V");
    YMoxValueWriter w(f);
    w.Double(1.0);
    w.Double(2.0);
    // The file takes the values when it closes, and the writer leaves the
    // closed file alone: its next value is refused as the typed write's.
    EXPECT_TRUE(f.ProjectClose());
    w.Double(3.0);
    EXPECT_EQ(f.GetLastErrorID(), -1);
    w.Finish();
    const Bytes b = ReadBytes(path);
    const Bytes record = {2, 0, 0, 0, 18, 0, 0, 0, 1, 'V', 'D', 0, 0, 0, 0, 0, 0, 0xF0, 0x3F,
                          'D', 0, 0, 0, 0, 0, 0, 0, 0x40};
    EXPECT_NE(std::search(b.begin(), b.end(), record.begin(), record.end()), b.end());
}

// A value list at its longest: a raw value fills all but a few bytes of it
// (written to the null device, so nothing of its 2 GiB is kept); the values
// that still fit are taken and the next one fails as its typed write fails.
TEST(YMoxFieldFileValuesTest, StopsAtTheLongestValueList)
{
    const uint32_t kLongest = 0x7FFFFFFF;
    const uint32_t kLeft = 9 * 3 + 4; // three doubles and a few bytes
    std::vector<unsigned char> zeros(64u << 20);
    for (int way = 0; way < 2; ++way) {
        YMoxFieldFile f;
        ASSERT_TRUE(Create(f, "/dev/null", true));
        f.FieldWriteBegin("V");
        const uint32_t raw = kLongest - 5 - kLeft;
        ASSERT_TRUE(f.FieldWriteRawHeader(raw));
        // The bytes go straight to the device but for the last piece, which
        // stays in the output buffer with the values: the device takes no
        // byte past the 2 GiB position, where the longest list ends.
        const uint32_t kBuffered = 1 << 16;
        for (uint32_t left = raw; left > 0;) {
            const uint32_t piece =
                left > kBuffered ? std::min<uint32_t>(left - kBuffered, static_cast<uint32_t>(zeros.size())) : left;
            ASSERT_TRUE(f.FieldWriteRawBytes(zeros.data(), piece)) << left;
            left -= piece;
        }
        YMoxValueWriter w(f);
        for (int i = 0; i < 3; ++i) {
            if (way)
                w.Double(i);
            else
                f.FieldWriteDouble(i);
            EXPECT_EQ(f.GetLastErrorID(), -1) << way << " " << i;
        }
        if (way)
            w.Double(3);
        else
            f.FieldWriteDouble(3);
        EXPECT_EQ(f.GetLastErrorID(), YMoxFieldFile::eInvalidData) << way;
        EXPECT_STREQ(f.GetLastErrorString(), "Write field error : file passes the 2 GiB limit of record offsets");
        EXPECT_FALSE(f.ProjectClose());
    }
}

} // namespace
