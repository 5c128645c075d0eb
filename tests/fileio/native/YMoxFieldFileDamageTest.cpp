// Damaged input against every check of the record and text parsers: one
// small hand-made file per check, each failing (or read safely) because of
// that check alone. The files are held in buffers of their exact size, so a
// read past the bytes is caught by the address sanitizer.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "fileio/native/YMoxFieldFile.h"

namespace {

using Bytes = std::vector<unsigned char>;

void Put32(Bytes& b, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

// A legacy little-endian binary header (no extension, no identity fields).
Bytes Header()
{
    const std::string magic = "Vostrel MOX Binary  ";
    Bytes b(magic.begin(), magic.end());
    b.push_back(0x00);
    b.push_back(0x1A);
    b.push_back(0);
    Put32(b, 6000);
    return b;
}

// Values of a record: letters and payloads as given.
Bytes Int(uint32_t v)
{
    Bytes b{'I'};
    Put32(b, v);
    return b;
}

Bytes Cat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

struct Record {
    std::string name;
    uint32_t count = 0;
    Bytes values;
    Bytes nested;          // appended behind the values (a nested block)
    int64_t end = -1;      // -1: just past the record
    int64_t length = -1;   // -1: the values' size
};

Record Rec(const std::string& name, uint32_t count, const Bytes& values, int64_t end = -1)
{
    Record r;
    r.name = name;
    r.count = count;
    r.values = values;
    r.end = end;
    return r;
}

Record WithLength(Record r, int64_t length)
{
    r.length = length;
    return r;
}

void Append(Bytes& b, const Record& r)
{
    const size_t at = b.size();
    const uint32_t length = r.length < 0 ? static_cast<uint32_t>(r.values.size()) : static_cast<uint32_t>(r.length);
    const uint32_t end = static_cast<uint32_t>(at + 13 + r.name.size() + r.values.size() + r.nested.size());
    Put32(b, r.end < 0 ? end : static_cast<uint32_t>(r.end));
    Put32(b, r.count);
    Put32(b, length);
    b.push_back(static_cast<unsigned char>(r.name.size()));
    b.insert(b.end(), r.name.begin(), r.name.end());
    b.insert(b.end(), r.values.begin(), r.values.end());
    b.insert(b.end(), r.nested.begin(), r.nested.end());
}

void Null(Bytes& b)
{
    b.insert(b.end(), 13, 0);
}

// Header, the record (and a null record unless it must end the bytes).
Bytes Root(const Record& r, bool closed = true)
{
    Bytes b = Header();
    Append(b, r);
    if (closed)
        Null(b);
    return b;
}

// Opens the bytes from a buffer of exactly their size.
struct Opened {
    std::unique_ptr<unsigned char[]> bytes;
    YMoxFieldFile file;
    bool ok = false;
    explicit Opened(const Bytes& b) : bytes(new unsigned char[b.size()])
    {
        std::memcpy(bytes.get(), b.data(), b.size());
        ok = file.OpenMemory(bytes.get(), static_cast<int64_t>(b.size()));
    }
};

TEST(YMoxFieldFileDamageTest, RefusesEveryDamagedRecord)
{
    const Bytes two = Cat({Int(1), Int(2)});
    const Bytes doubles = Cat({Bytes{'D', 0, 0, 0, 0, 0, 0, 0xF0, 0x3F}, Bytes{'D', 0, 0, 0, 0, 0, 0, 0, 0x40}});
    // Positions in the file: the header is 27 bytes, a record "A" starts there.
    const uint32_t values = 27 + 13 + 1;
    // Each refusal says why, at which byte and in which field.
    struct Case {
        const char* what;
        Bytes file;
        const char* message;
    } cases[] = {
        {"record header cut short (no null record)", Root(Rec("A", 2, two), false),
         "record header cut short at byte 51"},
        {"end offset before its values", Root(Rec("A", 2, two, values + 9)),
         "record ends before the end of its values at byte 27 in 'A'"},
        {"end offset going backwards", Root(Rec("A", 2, two, 10)), "record ends before the end of its values at byte 27 in 'A'"},
        {"end offset past the bytes", Root(Rec("A", 2, two, 100000)), "record ends past its block at byte 27 in 'A'"},
        {"end offset and values past the bytes", Root(WithLength(Rec("A", 2, Int(1), 100000), 10), false),
         "record ends past its block at byte 27 in 'A'"},
        {"value list shorter than its count", Root(Rec("A", 3, two)),
         "value list shorter than its count at byte 51 in 'A'"},
        {"unknown value letter", Root(Rec("A", 2, Cat({Int(1), Bytes{'Q', 0, 0, 0, 0}}))),
         "unknown value letter at byte 46 in 'A'"},
        {"string length cut off at the end of the bytes", Root(Rec("A", 2, Cat({Int(1), Bytes{'S', 9, 0}})), false),
         "value length cut short at byte 46 in 'A'"},
        {"string longer than the value list", Root(Rec("A", 1, Bytes{'S', 100, 0, 0, 0, 'x'})),
         "value longer than its value list at byte 41 in 'A'"},
        {"fixed-size run past the value list at the end of the bytes", Root(Rec("A", 3, doubles), false),
         "value list shorter than its count at byte 59 in 'A'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Opened o(c.file);
        EXPECT_FALSE(o.ok);
        EXPECT_EQ(o.file.GetLastErrorID(), 0);
        EXPECT_EQ(std::string(o.file.GetLastErrorString()), std::string("File is corrupted : ") + c.message);
    }
    // The same records undamaged open.
    Opened good(Root(Rec("A", 2, two)));
    ASSERT_TRUE(good.ok) << good.file.GetLastErrorString();
    EXPECT_EQ(good.file.FieldReadNamedInt("A", 0), 1);
}

// A long run of one fixed-size kind is checked several values at a time:
// an unknown letter in any place of it is still refused.
TEST(YMoxFieldFileDamageTest, RefusesAnUnknownLetterAnywhereInALongRun)
{
    constexpr uint32_t kCount = 20;
    for (uint32_t bad = 1; bad < kCount; ++bad) {
        SCOPED_TRACE(bad);
        Bytes values;
        for (uint32_t i = 0; i < kCount; ++i) {
            Bytes v = Int(i);
            if (i == bad)
                v[0] = 'Q';
            values.insert(values.end(), v.begin(), v.end());
        }
        Opened o(Root(Rec("A", kCount, values)));
        EXPECT_FALSE(o.ok);
        EXPECT_EQ(o.file.GetLastErrorID(), 0);
    }
    Bytes values;
    for (uint32_t i = 0; i < kCount; ++i) {
        const Bytes v = Int(i);
        values.insert(values.end(), v.begin(), v.end());
    }
    Opened good(Root(Rec("A", kCount, values)));
    ASSERT_TRUE(good.ok) << good.file.GetLastErrorString();
    int32_t got[kCount] = {};
    good.file.FieldReadNamedIntArray("A", got, nullptr, static_cast<int>(kCount));
    for (uint32_t i = 0; i < kCount; ++i)
        EXPECT_EQ(got[i], static_cast<int32_t>(i)) << i;
}

// Values of mixed kinds are checked one at a time and runs of one kind
// several at a time: a list whose values go on past its length (into the
// bytes behind it in its record), or that the bytes end inside, is refused
// where its own bytes end; the undamaged list reads back whole.
TEST(YMoxFieldFileDamageTest, RefusesMixedListsRunningPastTheirLength)
{
    const Bytes one = {'D', 0, 0, 0, 0, 0, 0, 0xF8, 0x3F}; // 1.5
    auto doubles = [&one](int n) {
        Bytes b;
        for (int i = 0; i < n; ++i)
            b.insert(b.end(), one.begin(), one.end());
        return b;
    };
    auto behind = [](Record r, const Bytes& bytes) {
        r.nested = bytes;
        return r;
    };
    const Bytes intChar = Cat({Int(7), Bytes{'C', 'x'}});
    const Bytes alternating = Cat({intChar, intChar, intChar});
    // The values start at byte 41.
    struct Case {
        const char* what;
        Bytes file;
        const char* message;
    } cases[] = {
        {"run of one kind going on behind the list", Root(behind(Rec("A", 30, Cat({intChar, doubles(8)})), doubles(10))),
         "value list shorter than its count at byte 120 in 'A'"},
        {"mixed kinds going on behind the list", Root(behind(Rec("A", 9, alternating), Cat({Int(1), Int(2), Int(3)}))),
         "value list shorter than its count at byte 62 in 'A'"},
        {"run of one kind cut by the end of the bytes", Root(Rec("A", 30, Cat({intChar, doubles(12)})), false),
         "value list shorter than its count at byte 156 in 'A'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Opened o(c.file);
        EXPECT_FALSE(o.ok);
        EXPECT_EQ(std::string(o.file.GetLastErrorString()), std::string("File is corrupted : ") + c.message);
    }
    Opened good(Root(Rec("A", 14, Cat({intChar, doubles(12)}))));
    ASSERT_TRUE(good.ok) << good.file.GetLastErrorString();
    ASSERT_TRUE(good.file.FieldReadBegin("A"));
    EXPECT_EQ(good.file.FieldReadInt(), 7);
    EXPECT_EQ(good.file.FieldReadChar(), 'x');
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(good.file.FieldReadDouble(), 1.5) << i;
    EXPECT_EQ(good.file.FieldReadGetRemainingCount(), 0);
}

// Ints, then doubles from value `change` on: the kind changes before,
// at and after the third value of a kind (where a run of one kind is taken
// several values at a time) and after eight of them. Each damage after the
// doubles is refused at the byte where the damaged value starts (the
// values start at byte 41, an int takes 5 bytes and a double 9); the
// undamaged list reads back value by value, in its kinds.
TEST(YMoxFieldFileDamageTest, RefusesDamageWhereverTheKindOfAListChanges)
{
    const Bytes one = {'D', 0, 0, 0, 0, 0, 0, 0xF8, 0x3F}; // 1.5
    struct Damage {
        const char* what;
        Bytes value;      // appended and counted
        bool countMore;   // count one value more than there are
        int cutInLast;    // the list's length ends this many bytes before its values do
        const char* message;
    } damages[] = {
        {"unknown letter", Bytes{'Q', 0, 0, 0, 0}, false, 0, "unknown value letter"},
        {"length prefix past the end", Bytes{'S', 100, 0, 0, 0, 'x'}, false, 0, "value longer than its value list"},
        {"cut short", Bytes{}, true, 0, "value list shorter than its count"},
        {"length ending inside the last value", Bytes{}, false, 3, "value longer than its value list"},
    };
    for (uint32_t change : {1u, 2u, 3u, 4u, 8u, 9u}) {
        for (uint32_t doubles : {0u, 1u, 2u, 3u, 8u, 9u, 17u}) {
            SCOPED_TRACE("ints " + std::to_string(change) + ", doubles " + std::to_string(doubles));
            Bytes values;
            for (uint32_t i = 0; i < change; ++i)
                values = Cat({values, Int(i)});
            for (uint32_t i = 0; i < doubles; ++i)
                values = Cat({values, one});
            const uint32_t n = change + doubles;
            const uint64_t after = 41 + 5 * change + 9 * doubles;
            const uint64_t last = after - (doubles != 0 ? 9 : 5);
            for (const Damage& d : damages) {
                SCOPED_TRACE(d.what);
                Record r = Rec("A", n + (d.value.empty() ? 0 : 1) + (d.countMore ? 1 : 0), Cat({values, d.value}));
                if (d.cutInLast != 0)
                    r = WithLength(r, static_cast<int64_t>(values.size()) - d.cutInLast);
                // Lists that lack bytes end the file: a read past them is caught.
                Opened o(Root(r, !d.value.empty()));
                EXPECT_FALSE(o.ok);
                const uint64_t at = d.cutInLast != 0 ? last : after;
                EXPECT_EQ(std::string(o.file.GetLastErrorString()), std::string("File is corrupted : ") + d.message +
                                                                         " at byte " + std::to_string(at) + " in 'A'");
            }
            Opened good(Root(Rec("A", n, values)));
            ASSERT_TRUE(good.ok) << good.file.GetLastErrorString();
            ASSERT_TRUE(good.file.FieldReadBegin("A"));
            for (uint32_t i = 0; i < change; ++i) {
                EXPECT_EQ(good.file.FieldReadGetType(), 'I') << i;
                EXPECT_EQ(good.file.FieldReadInt(), static_cast<int32_t>(i)) << i;
            }
            for (uint32_t i = 0; i < doubles; ++i) {
                EXPECT_EQ(good.file.FieldReadGetType(), 'D') << i;
                EXPECT_EQ(good.file.FieldReadDouble(), 1.5) << i;
            }
            EXPECT_EQ(good.file.FieldReadGetRemainingCount(), 0);
        }
    }
}

TEST(YMoxFieldFileDamageTest, RefusesEveryDamagedNestedBlock)
{
    constexpr int64_t kAtRootNull = 1 << 30;
    constexpr int64_t kAtOwnName = 1 << 29;
    // "P" holds a nested block with one record "C"; "Z" follows at the top.
    // The child record starts at byte 41 (header 27, "P" 14).
    struct Case {
        const char* what;
        bool refused;
        Record child;
        std::string message;
    } cases[] = {
        {"undamaged", false, Rec("C", 1, Int(7)), ""},
        {"child ends past its parent's record", true, Rec("C", 1, Int(7), kAtRootNull),
         "record ends past its block at byte 41 in 'C'"},
        // A name of 13 zero bytes, and the end offset pointing back at them:
        // a null record inside the record itself. The name's control bytes
        // are shown as '?'.
        {"child's end offset back inside its own record", true, Rec(std::string(13, '\0'), 1, Int(7), kAtOwnName),
         "record ends before the end of its values at byte 41 in '" + std::string(13, '?') + "'"},
        {"child's value list shorter than its count", true, Rec("C", 2, Int(7)),
         "value list shorter than its count at byte 60 in 'C'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes nested;
        {
            Bytes b = Header();
            // The child's offsets are absolute: build it in place.
            const size_t parentAt = b.size();
            Append(b, Rec("P", 0, {}));
            const size_t childAt = b.size();
            Append(b, c.child);
            Null(b);
            const uint32_t parentEnd = static_cast<uint32_t>(b.size());
            for (int i = 0; i < 4; ++i)
                b[parentAt + i] = static_cast<unsigned char>(parentEnd >> (8 * i));
            Append(b, Rec("Z", 1, Int(1)));
            // A child end offset of kAtRootNull points at the root's null
            // record, behind the parent's record; kAtOwnName at the child's
            // own name.
            const size_t target = c.child.end == kAtRootNull ? b.size() : childAt + 13;
            if (c.child.end == kAtRootNull || c.child.end == kAtOwnName)
                for (int i = 0; i < 4; ++i)
                    b[childAt + i] = static_cast<unsigned char>(target >> (8 * i));
            Null(b);
            nested = b;
        }
        Opened o(nested);
        ASSERT_TRUE(o.ok) << o.file.GetLastErrorString();
        ASSERT_TRUE(o.file.FieldReadBegin("P"));
        ASSERT_TRUE(o.file.FieldReadIsBlock());
        EXPECT_EQ(o.file.FieldReadBlockBegin(), !c.refused);
        if (!c.refused) {
            EXPECT_EQ(o.file.FieldReadNamedInt("C", 0), 7);
        }
        EXPECT_EQ(o.file.GetLastErrorID(), c.refused ? 0 : -1);
        if (c.refused) {
            EXPECT_EQ(std::string(o.file.GetLastErrorString()), std::string("File is corrupted : ") + c.message);
        }
        o.file.FieldReadBlockEnd();
        EXPECT_EQ(o.file.FieldReadNamedInt("Z", 0), 1);
    }
}

// ASCII text behind a first line, opened from a buffer of its exact size.
std::unique_ptr<Opened> OpenText(const std::string& body)
{
    const std::string text = "; MOX 6.0.0 project file\n" + body;
    auto o = std::make_unique<Opened>(Bytes(text.begin(), text.end()));
    EXPECT_TRUE(o->ok);
    return o;
}

// Every field of the current level, none of them a block.
void ExpectNoBlocks(YMoxFieldFile& f)
{
    const int names = f.FieldReadGetNameCount();
    for (int i = 0; i < names; ++i) {
        const std::string name = f.FieldReadGetName(i);
        for (int j = 0; j < f.FieldReadGetInstanceCount(name.c_str()); ++j) {
            ASSERT_TRUE(f.FieldReadBeginByIndex(i, j));
            EXPECT_FALSE(f.FieldReadIsBlock()) << name;
            f.FieldReadEnd();
        }
    }
    f.FieldReadRewind();
}

TEST(YMoxFieldFileDamageTest, OffsetTextNamesNoBlock)
{
    // The first line is 25 bytes; "Outer"'s block starts at 33. Digits
    // before '@' are a value: a block starts only behind a real brace, so
    // no text can point a block at itself, at its parent or at text that
    // other fields already own.
    struct Case {
        const char* what;
        const char* body;
        bool nested; // the offending field sits in "Outer"
        int64_t value;
    } cases[] = {
        {"past the end of the text", "Name: 99999@\nZ: 1\n", false, 99999},
        {"beyond 32 bits", "Name: 4294967326@\nZ: 1\n", false, 4294967326LL},
        {"at the next field of its level", "Name: 35@\nZ: 1\n", false, 35},
        {"back before its own block", "Outer: {\n    Name: 26@\n    Z: 1\n}\n", true, 26},
        {"at its own block's start", "Outer: {\n    Name: 33@\n    Z: 1\n}\n", true, 33},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto o = OpenText(c.body);
        YMoxFieldFile& f = o->file;
        if (c.nested) {
            ASSERT_TRUE(f.FieldReadBegin("Outer"));
            ASSERT_TRUE(f.FieldReadBlockBegin());
        }
        ASSERT_TRUE(f.FieldReadBegin("Name"));
        EXPECT_FALSE(f.FieldReadIsBlock());
        EXPECT_FALSE(f.FieldReadBlockBegin());
        ASSERT_EQ(f.FieldReadGetValueCount(), 1);
        EXPECT_EQ(f.FieldReadInt64(), c.value);
        EXPECT_EQ(f.GetLastErrorID(), -1);
        EXPECT_EQ(f.FieldReadNamedInt("Z", 0), 1); // still at the field's level
    }

    // Pairs of fields that each point at the next pair: read as offsets,
    // 24 levels would unfold into 2^24 blocks.
    std::string body;
    for (int level = 0; level < 24; ++level) {
        const size_t next = 25 + body.size() + 2 * std::strlen("A00: 0000@\n");
        char pair[40];
        std::snprintf(pair, sizeof pair, "A%02d: %04zu@\nB%02d: %04zu@\n", level, next, level, next);
        body += pair;
    }
    auto fanout = OpenText(body);
    EXPECT_EQ(fanout->file.FieldReadGetNameCount(), 48);
    ExpectNoBlocks(fanout->file);
    EXPECT_EQ(fanout->file.FieldReadNamedInt("B23", -1), static_cast<int>(25 + body.size()));
}

TEST(YMoxFieldFileDamageTest, ReadsDamagedTextSafely)
{
    // Strings cut off by the end of the text.
    EXPECT_STREQ(OpenText("X: \"abc\\")->file.FieldReadNamedString("X", "?"), "abc\\");
    EXPECT_STREQ(OpenText("X: \"abc")->file.FieldReadNamedString("X", "?"), "abc");
    EXPECT_STREQ(OpenText("X: \"ab\"\"")->file.FieldReadNamedString("X", "?"), "ab\"");
    // A quote left open takes the rest of the text, braces included.
    auto open = OpenText("X: \"a\nY: { Z: 1 }\n");
    EXPECT_EQ(open->file.FieldReadGetNameCount(), 1);
    EXPECT_STREQ(open->file.FieldReadNamedString("X", "?"), "a\nY: { Z: 1 }\n");
}

} // namespace
