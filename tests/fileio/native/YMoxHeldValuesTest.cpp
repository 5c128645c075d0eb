// A field's values read straight from the bytes the file holds: the answers
// of the file's typed reads, no byte read past the list however its count
// and lengths lie, and the field handed out only whole and unread.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "fileio/native/YMoxFieldFile.h"
#include "support/TempDir.h"

namespace {

// Bytes in a heap block of exactly their size, so that a read past them
// is caught by the address checker.
class ExactBytes {
public:
    // The block is as long as the string, with no terminator after it, so a read one byte too far
    // already leaves the allocation.
    explicit ExactBytes(const std::string& bytes) : mSize(bytes.size()), mBytes(new unsigned char[bytes.size()])
    {
        std::memcpy(mBytes.get(), bytes.data(), bytes.size());
    }
    // The view borrows the block, so the ExactBytes object must outlive it. The count is passed on
    // as given, which lets a case claim more values than its bytes hold.
    YMoxHeldValues Values(uint32_t count) const { return YMoxHeldValues(mBytes.get(), mBytes.get() + mSize, count, false); }
    const unsigned char* At(size_t offset) const { return mBytes.get() + offset; }

private:
    size_t mSize;
    std::unique_ptr<unsigned char[]> mBytes;
};

// Shifting puts the lowest byte first whatever the host's byte order: 7 becomes 07 followed by
// seven zero bytes.
std::string Le64(uint64_t v)
{
    std::string s(8, '\0');
    for (int i = 0; i < 8; ++i)
        s[static_cast<size_t>(i)] = static_cast<char>(v >> (8 * i));
    return s;
}

// The low half comes first in Le64, so its first four bytes are the 32-bit value: 0xFFFFFFFE gives
// FE FF FF FF.
std::string Le32(uint32_t v) { return Le64(v).substr(0, 4); }

std::string DoubleValue(double d)
{
    uint64_t bits;
    // Copying the bytes takes the bit pattern itself; a cast would convert the number.
    std::memcpy(&bits, &d, sizeof bits);
    return "D" + Le64(bits);
}

std::string FloatValue(float f)
{
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return "F" + Le32(bits);
}

// Reads by letter: c Char, l Int64, d Double (in thousandths), t Time, s
// Skip, ? Letter;
// each answer written out, then the values left.
std::string ReadAll(YMoxHeldValues v, const std::string& reads)
{
    // The view came by value, so these reads move a copy and the caller's view stays where it was.
    std::string out;
    for (char r : reads) {
        switch (r) {
        // Through int the character is printed as its number, so 'A' shows as 65.
        case 'c': out += std::to_string(static_cast<int>(v.Char())); break;
        case 'l': out += std::to_string(v.Int64()); break;
        case 'd': out += std::to_string(static_cast<long long>(v.Double() * 1000.0)); break;
        case 't': out += std::to_string(v.Time().Get()); break;
        case 's': v.Skip(); out += "-"; break;
        default: out += v.Letter(); break;
        }
        out += ' ';
    }
    return out + "left " + std::to_string(v.Left());
}

TEST(YMoxHeldValuesTest, ReadsAnswerAsTypedReadsAndStopAtTheListsEnd)
{
    const std::string chars = std::string("C") + 'A' + "C" + 'z';
    const struct {
        const char* what;
        // Bytes with a zero or a control character inside are built with an explicit length, since
        // a plain literal would end at its first zero.
        std::string bytes;
        // The count the list claims, set apart from its bytes: five claimed over two Chars answers
        // 65 and 122, then 'S' as the letter, 0 for a read, and nothing left.
        uint32_t count;
        const char* reads;
        const char* expected;
    } cases[] = {
        {"each kind of its own read", "L" + Le64(7) + DoubleValue(2.5) + chars, 4, "?tdcc?",
         "L 7 2500 65 122 S left 0"},
        {"numbers of other kinds", FloatValue(0.5f) + "I" + Le32(0xFFFFFFFE) + std::string("C\x05", 2) + "S" + Le32(1) + "x",
         4, "dlll", "500 -2 5 1 left 0"},
        {"a double read of a letter takes it as 0", chars, 2, "dc", "0 122 left 0"},
        {"a time of seconds", DoubleValue(2.0), 1, "t", "92372316000 left 0"},
        {"a time with nothing left", "", 0, "t?", "0 S left 0"},
        {"a count beyond the bytes", chars, 5, "cc?c", "65 122 S 0 left 0"},
        {"a cut double", "D" + Le32(1), 1, "?d", "D 0 left 0"},
        {"a cut time", "L" + Le32(1), 1, "t", "0 left 0"},
        {"a string longer than the list", "S" + Le32(100) + "ab" + chars, 3, "s?", "- S left 0"},
        {"a string cut in its length", "S" + std::string("\x01\x00", 2), 2, "s?", "- S left 0"},
        {"strings and raws passed over", "S" + Le32(2) + "ab" + "R" + Le32(0) + chars, 4, "sscc", "- - 65 122 left 0"},
    };
    for (const auto& c : cases) {
        ExactBytes bytes(c.bytes);
        // The time row shows the scale: a double of 2.0 seconds answers 92372316000, twice
        // 46186158000 ticks.
        EXPECT_EQ(ReadAll(bytes.Values(c.count), c.reads), c.expected) << c.what;
    }
}

TEST(YMoxHeldValuesTest, GroupsAreHandedOutAndTakenOnlyWithinTheList)
{
    // Twenty bytes in three values: 9 for the Int64, 9 for the double and 2 for the Char.
    const std::string list = "L" + Le64(1) + DoubleValue(1.0) + "CU";
    ExactBytes bytes(list);
    const struct {
        const char* what;
        size_t n;
        uint32_t count;
        size_t advance; // bytes taken (past the list: a place not handed out)
        uint32_t taken;
        uint32_t left;  // values left after Advance
        bool given;
    } cases[] = {
        {"the whole list", 20, 3, 20, 3, 0, true},
        {"part of it", 9, 1, 9, 1, 2, true},
        {"more bytes than are there", 21, 1, 0, 0, 3, false},
        {"more values than are left", 9, 4, 0, 0, 3, false},
        {"taken past the list", 20, 3, 21, 1, 0, true},
        {"more values taken than left", 20, 3, 20, 4, 0, true},
    };
    for (const auto& c : cases) {
        YMoxHeldValues v = bytes.Values(3);
        // A refused group must leave the list alone: asking 21 bytes of the 20 gives null and all
        // three values stay.
        const unsigned char* at = v.Bytes(c.n, c.count);
        EXPECT_EQ(at != nullptr, c.given) << c.what;
        if (at)
            v.Advance(at + c.advance, c.taken);
        // An Advance that does not fit empties the list: with one value taken but the place past
        // the end, 0 are left, not 2.
        EXPECT_EQ(v.Left(), c.left) << c.what;
    }
    YMoxHeldValues v = bytes.Values(3);
    v.Advance(bytes.At(9), 1);
    // One value taken leaves two. Going back to the start is refused by ending the list, so the
    // count falls to 0 rather than 1.
    v.Advance(bytes.At(0), 1); // backwards
    EXPECT_EQ(v.Left(), 0u);
}

TEST(YMoxHeldValuesTest, AFieldIsHandedOutOnlyWholeAndUnread)
{
    moxtest::TempDir dir;
    for (bool binary : {true, false}) {
        const std::string path = dir.File(binary ? "held_b.mox" : "held_a.mox");
        {
            // The scope ends the writing object before the same path is opened for reading.
            YMoxFieldFile f;
            ASSERT_TRUE(f.ProjectCreate(path.c_str(), binary));
            f.FieldWriteBegin("Values");
            f.FieldWriteInt64(5);
            f.FieldWriteDouble(1.5);
            f.FieldWriteChar('q');
            f.FieldWriteEnd();
            f.FieldWriteBegin("Empty");
            f.FieldWriteEnd();
            ASSERT_TRUE(f.ProjectClose());
        }
        YMoxFieldFile f;
        ASSERT_TRUE(f.ProjectOpen(path.c_str()));
        YMoxHeldValues v;
        EXPECT_FALSE(f.FieldReadHeld(v)) << "nothing selected";
        ASSERT_TRUE(f.FieldReadBegin("Empty"));
        EXPECT_FALSE(f.FieldReadHeld(v)) << "no value";
        ASSERT_TRUE(f.FieldReadBegin("Values"));
        EXPECT_EQ(f.FieldReadInt64(), 5);
        EXPECT_FALSE(f.FieldReadHeld(v)) << "a value read";
        f.FieldReadEnd();
        // Selecting the field again puts it back at its first value, which the held read requires.
        // Only the binary file then hands it out.
        ASSERT_TRUE(f.FieldReadBeginInstance("Values", 0));
        ASSERT_EQ(f.FieldReadHeld(v), binary);
        if (binary) {
            EXPECT_EQ(ReadAll(v, "ldc?"), "5 1500 113 S left 0");
            // The field itself is left as found: its values read through
            // the file from the first.
            EXPECT_EQ(f.FieldReadGetRemainingCount(), 3);
            EXPECT_EQ(f.FieldReadInt64(), 5);
            EXPECT_EQ(f.FieldReadDouble(), 1.5);
        }
        f.FieldReadEnd();
        // The refusals above are plain answers: none of them may leave an error on the file.
        EXPECT_EQ(f.GetLastErrorID(), -1);
    }
}

} // namespace
