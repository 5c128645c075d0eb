// The 3DS chunk layer on bytes worked out by hand: values read
// little-endian inside their chunk, and every damaged form refused with
// the chunk and offset named.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "formats/geometry/Y3dsChunkReader.h"
#include "formats/geometry/Y3dsFormat.h"

namespace {

// The pointer aims into the string's own buffer, so the string must stay alive and unchanged for
// as long as a context or chunk built on it is used.
const uint8_t* Bytes(const std::string& s)
{
    return reinterpret_cast<const uint8_t*>(s.data());
}

// Walks every chunk depth first, as a reader that knows every id would.
void WalkAll(Y3dsChunk& chunk, int& count)
{
    ++count;
    // One object serves all the siblings in turn. This works because the recursion finishes with a
    // child's subtree before the next sibling is read into it.
    Y3dsChunk child;
    while (chunk.NextChild(child))
        WalkAll(child, count);
}

TEST(Y3dsChunkReader, ReadsValuesAndSubChunksOfHandMadeBytes)
{
    // 4D4D, length 6 + 4 + 6 + 8 = 24: a u32, then a chunk 0x0002 of a
    // u16, a float 1.5 (0x3FC00000) and a name "ab".
    const std::string file("\x4D\x4D\x1C\x00\x00\x00"
                           "\x78\x56\x34\x12"
                           "\x02\x00\x12\x00\x00\x00"
                           "\x34\x12"
                           "\x00\x00\xC0\x3F"
                           "ab\0"
                           "\xFF\xFF\xFF",
                           28);
    // The string was built with an explicit length because its bytes include zeros, which would
    // otherwise end it early; size() is therefore the full 28.
    Y3dsReadContext context(Bytes(file), file.size());
    Y3dsChunk root;
    ASSERT_TRUE(Y3dsChunk::OpenRoot(context, root));
    EXPECT_EQ(root.GetId(), tds::kMain);
    uint32_t word = 0;
    ASSERT_TRUE(root.ReadU32(word));
    EXPECT_EQ(word, 0x12345678u);
    Y3dsChunk child;
    ASSERT_TRUE(root.NextChild(child));
    EXPECT_EQ(child.GetId(), tds::kVersion);
    // Offsets count from the start of the file: 6 bytes of root header plus the 4 of the u32
    // already read give 10.
    EXPECT_EQ(child.GetOffset(), 10u);
    uint16_t half = 0;
    float value = 0.0f;
    std::string name;
    ASSERT_TRUE(child.ReadU16(half));
    ASSERT_TRUE(child.ReadFloat(value));
    ASSERT_TRUE(child.ReadString(name));
    EXPECT_EQ(half, 0x1234);
    EXPECT_EQ(value, 1.5f);
    EXPECT_EQ(name, "ab");
    // The child is 18 bytes long: 6 of header, 2 of u16, 4 of float and 3 of name with its zero,
    // which leaves the three 0xFF bytes.
    EXPECT_EQ(child.GetRemaining(), 3u);
    // The child's three unread bytes are not taken for another chunk: the root goes on from the
    // child's end, finds nothing left and returns false without recording an error.
    EXPECT_FALSE(root.NextChild(child));
    EXPECT_FALSE(context.Failed());
}

struct DamagedCase {
    const char* name;
    std::string bytes;
    // What the walk does before it meets the damage.
    std::function<void(Y3dsChunk&)> read;
    // Only the start of the error text, since the reader adds the place of the damage after it.
    const char* message;
};

// Writes the length as given, without checking it against any content, which lets the damaged
// cases declare false sizes. Header(0x4D4D, 8) gives 4D 4D 08 00 00 00.
std::string Header(uint16_t id, uint32_t length)
{
    std::string h(6, '\0');
    h[0] = static_cast<char>(id & 0xFF);
    h[1] = static_cast<char>(id >> 8);
    for (int b = 0; b < 4; ++b)
        h[2 + b] = static_cast<char>((length >> (8 * b)) & 0xFF);
    return h;
}

// Builds from the innermost chunk outwards, so each new header can count the bytes it encloses. A
// depth of 2 makes a chunk of length 6 inside one of length 12.
std::string Nested(int depth)
{
    std::string bytes;
    for (int d = 0; d < depth; ++d)
        bytes = Header(0x0001, static_cast<uint32_t>(6 + bytes.size())) + bytes;
    return bytes;
}

// Gives WalkAll the signature that DamagedCase::read needs and drops the count.
void Walk(Y3dsChunk& root)
{
    int count = 0;
    WalkAll(root, count);
}

TEST(Y3dsChunkReader, RefusesDamagedChunks)
{
    // Every root here declares a length its bytes can fill, so the damage lies inside it. In the
    // case longer than its parent, the root leaves 6 bytes for a child claiming 7. The extra "x"
    // puts that seventh byte inside the file, so only the parent's end can refuse it.
    const DamagedCase cases[] = {
        {"a value past the chunk's end", Header(0x4D4D, 8) + "\x01\x02",
         [](Y3dsChunk& c) {
             uint32_t v;
             EXPECT_FALSE(c.ReadU32(v));
         },
         "A value passes the end of its chunk"},
        {"a name without its zero", Header(0x4D4D, 9) + "abc",
         [](Y3dsChunk& c) {
             std::string s;
             EXPECT_FALSE(c.ReadString(s));
         },
         "A name runs past the end of its chunk"},
        {"a count beyond the chunk", Header(0x4D4D, 6 + 2 + 24) + std::string("\x03\x00", 2) + std::string(24, '\0'),
         [](Y3dsChunk& c) {
             uint16_t count;
             ASSERT_TRUE(c.ReadU16(count));
             // Three elements of 12 bytes need 36, but only 24 remain after the count itself.
             EXPECT_FALSE(c.CheckCount(count, 12));
         },
         "A count gives more elements than its chunk holds"},
        {"a sub-chunk cut inside its header", Header(0x4D4D, 10) + std::string("\x02\x00\x06\x00", 4), Walk,
         "A chunk is cut short inside its parent"},
        {"a sub-chunk shorter than its header", Header(0x4D4D, 12) + Header(0x0002, 5), Walk,
         "A chunk is shorter than its header"},
        {"a sub-chunk longer than its parent", Header(0x4D4D, 12) + Header(0x0002, 7) + "x", Walk,
         "A chunk is longer than its parent"},
        {"nesting beyond the limit", Nested(tds::kMaxChunkDepth + 1), Walk, "Chunks are nested too deep"},
    };
    for (const DamagedCase& c : cases) {
        SCOPED_TRACE(c.name);
        Y3dsReadContext context(Bytes(c.bytes), c.bytes.size());
        Y3dsChunk root;
        ASSERT_TRUE(Y3dsChunk::OpenRoot(context, root));
        c.read(root);
        ASSERT_TRUE(context.Failed());
        // Searching backwards from position 0 can match only at the start, so this checks a
        // prefix.
        EXPECT_EQ(context.GetError().rfind(c.message, 0), 0u) << context.GetError();
        EXPECT_NE(context.GetError().find("offset"), std::string::npos);
    }
}

TEST(Y3dsChunkReader, NestingUpToTheLimitIsRead)
{
    const std::string bytes = Nested(tds::kMaxChunkDepth);
    Y3dsReadContext context(Bytes(bytes), bytes.size());
    Y3dsChunk root;
    ASSERT_TRUE(Y3dsChunk::OpenRoot(context, root));
    int count = 0;
    WalkAll(root, count);
    EXPECT_FALSE(context.Failed()) << context.GetError();
    // The limit counts the root as one level, and so does WalkAll, so the two numbers are equal.
    EXPECT_EQ(count, tds::kMaxChunkDepth);
}

TEST(Y3dsChunkReader, RefusesFilesWithoutAWholeRootChunk)
{
    // No bytes at all, 3 bytes where a header needs 6, and a whole header claiming 100 bytes in a
    // file of 6.
    for (const std::string& bytes : {std::string(), std::string("\x4D\x4D\x06", 3), Header(0x4D4D, 100)}) {
        Y3dsReadContext context(Bytes(bytes), bytes.size());
        Y3dsChunk root;
        EXPECT_FALSE(Y3dsChunk::OpenRoot(context, root));
        EXPECT_TRUE(context.Failed());
    }
}

TEST(Y3dsChunkReader, KeepsTheFirstErrorAndReadsNothingAfterIt)
{
    const std::string bytes = Header(0x4D4D, 8) + "\x01\x02";
    Y3dsReadContext context(Bytes(bytes), bytes.size());
    Y3dsChunk root;
    ASSERT_TRUE(Y3dsChunk::OpenRoot(context, root));
    uint32_t word = 0;
    EXPECT_FALSE(root.ReadU32(word));
    const std::string first = context.GetError();
    uint8_t byte = 0;
    // The chunk holds two bytes, so a u8 would fit on its own; it is refused because the context
    // has already failed.
    EXPECT_FALSE(root.ReadU8(byte));
    EXPECT_EQ(context.GetError(), first);
}

} // namespace
