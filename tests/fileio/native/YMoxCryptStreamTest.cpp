// Twofish-enciphering stream: cipher vectors, block arithmetic, bounds.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include <nettle/twofish.h>

#include "fileio/native/YMoxCryptStream.h"
#include "kernel/YFile.h"
#include "kernel/YString.h"
#include "support/TempDir.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Takes two digits per byte, so "9F58" gives 0x9F and 0x58. A lone last digit is ignored, and a
// pair that does not start with a hex digit makes std::stoi throw.
Bytes FromHex(const char* hex)
{
    Bytes out;
    for (size_t i = 0; hex[i] && hex[i + 1]; i += 2)
        out.push_back(static_cast<unsigned char>(std::stoi(std::string(hex + i, 2), nullptr, 16)));
    return out;
}

// Binary mode keeps line-end bytes as they are. A file that cannot be opened gives an empty
// result, just like an empty file.
Bytes ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Opening for output empties an existing file first, so writing fewer bytes than before leaves no
// old tail behind.
void WriteAll(const std::string& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

const unsigned char kKey[16] = {0x10, 0x32, 0x54, 0x76, 0x98, 0xBA, 0xDC, 0xFE,
                                0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};

// Reference encoding worked out independently of the stream: the plain bytes
// padded with zeros to whole blocks, each block enciphered on its own.
Bytes EcbReference(const unsigned char key[16], Bytes plain)
{
    // Rounds up to whole blocks: 5 bytes become 16 and 40 become 48, while 32 stay 32.
    // twofish_encrypt needs a length that is a multiple of 16.
    plain.resize((plain.size() + 15) / 16 * 16, 0);
    twofish_ctx ctx;
    twofish128_set_key(&ctx, key);
    Bytes out(plain.size());
    twofish_encrypt(&ctx, plain.size(), out.data(), plain.data());
    return out;
}

// A file of `header` plain bytes followed by an enciphering stream that
// starts behind them, stacked on its own raw stream as the field file does.
struct CryptFile {
    // The last argument, true, hands the raw stream over to the crypt stream, since nothing here
    // deletes it. Tests with a raw stream on the stack pass false instead.
    explicit CryptFile(const std::string& path, int32_t start, bool create)
    {
        auto* raw = new YMoxStream();
        if (create) {
            // Opened for reading as well as writing, because tests read back through the same
            // stream what they have just written.
            raw->Open(path.c_str(), "w+b");
            // A known filler, so that any write into the header shows up in a comparison.
            Bytes header(static_cast<size_t>(start), 'H');
            raw->Write(header.data(), header.size());
            stream.reset(new YMoxCryptStream(kKey, start, raw, YMoxStream::kWriting, true));
        } else {
            raw->Open(path.c_str(), "rb");
            // The raw stream must stand at the start offset before it is wrapped; a crypt stream
            // that stands before its start refuses to read or write.
            raw->SetPosition(start);
            stream.reset(new YMoxCryptStream(kKey, start, raw, YMoxStream::kReading, true));
        }
    }
    std::unique_ptr<YMoxCryptStream> stream;
};

} // namespace

TEST(YMoxCryptStream, MatchesPublishedTwofishVectorsThroughTheStream)
{
    // Known-answer vectors of the published 128-bit Twofish (keys as byte
    // strings, each four bytes a little-endian key word).
    struct Case {
        const char* key;
        const char* plain;
        const char* cipher;
    } cases[] = {
        {"00000000000000000000000000000000", "00000000000000000000000000000000",
         "9F589F5CF6122C32B6BFEC2F2AE8C35A"},
        {"00000000000000000000000000000000", "9F589F5CF6122C32B6BFEC2F2AE8C35A",
         "D491DB16E7B1C39E86CB086B789F5419"},
        {"9F589F5CF6122C32B6BFEC2F2AE8C35A", "D491DB16E7B1C39E86CB086B789F5419",
         "019F9809DE1711858FAAC3A3BA20FBC3"},
    };
    // The rows are chained: the first cipher text is the plain text of the second row and the key
    // of the third, and the second cipher text is the plain text of the third.
    for (const Case& c : cases) {
        const Bytes key = FromHex(c.key), plain = FromHex(c.plain), cipher = FromHex(c.cipher);
        unsigned char memory[16] = {};
        {
            YMoxCryptStream stream(key.data(), 0, nullptr, YMoxStream::kClosed, true);
            ASSERT_TRUE(stream.Open(memory, 16));
            ASSERT_EQ(16u, stream.Write(plain.data(), 16));
            // Written blocks are held in plain form for a while, so the memory is compared only
            // after Close has stored them.
            EXPECT_TRUE(stream.Close());
        }
        EXPECT_EQ(cipher, Bytes(memory, memory + 16)) << c.cipher;
        // A second stream has nothing kept from the first, so what it reads must come from
        // deciphering the memory.
        YMoxCryptStream reader(key.data(), 0, nullptr, YMoxStream::kClosed, true);
        ASSERT_TRUE(reader.Open(memory, 16));
        unsigned char back[16];
        ASSERT_EQ(16u, reader.Read(back, 16));
        EXPECT_EQ(plain, Bytes(back, back + 16));
    }
}

TEST(YMoxCryptStream, PartialBlockAtAnOffsetGrowsTheFileByAWholeBlock)
{
    moxtest::TempDir dir;
    const std::string path = dir.File("e.mox");
    {
        CryptFile file(path, 200, true);
        ASSERT_EQ(5u, file.stream->Write("hello", 5));
        // The position counts the bytes written, 200 + 5, not the block that will be stored.
        EXPECT_EQ(205, file.stream->Tell());
        EXPECT_EQ(0, file.stream->Seek(YMoxStream::kFromEnd, 0));
        EXPECT_EQ(216, file.stream->Tell()); // physical end: one whole block
        EXPECT_TRUE(file.stream->Close());
    }
    const Bytes bytes = ReadAll(path);
    ASSERT_EQ(216u, bytes.size());
    EXPECT_EQ(Bytes(200, 'H'), Bytes(bytes.begin(), bytes.begin() + 200)); // header untouched
    EXPECT_EQ(EcbReference(kKey, Bytes{'h', 'e', 'l', 'l', 'o'}), Bytes(bytes.begin() + 200, bytes.end()));

    CryptFile file(path, 200, false);
    EXPECT_EQ(200, file.stream->Tell());
    unsigned char back[32];
    // Filled with a marker so that bytes written past the 16 expected ones can be noticed.
    std::memset(back, 0xAA, sizeof back);
    ASSERT_EQ(16u, file.stream->Read(back, sizeof back)); // stops at the end of the blocks
    EXPECT_TRUE(file.stream->IsEof());
    EXPECT_EQ(0, std::memcmp(back, "hello", 5));
    // The file does not record that only 5 bytes were written, so the 11 padding zeros come back
    // as data. A caller that needs the real length has to keep it elsewhere.
    EXPECT_EQ(Bytes(11, 0), Bytes(back + 5, back + 16));
    EXPECT_EQ(0xAA, back[16]);
}

TEST(YMoxCryptStream, OverwritingInsideABlockKeepsItsOtherBytes)
{
    moxtest::TempDir dir;
    const std::string path = dir.File("e.mox");
    // Two and a half blocks, stored as 48 bytes, so the last block is padded.
    Bytes plain(40);
    for (size_t i = 0; i < plain.size(); ++i)
        plain[i] = static_cast<unsigned char>('a' + i % 26);
    {
        // Blocks are counted from the start offset, not from the beginning of the file: with start
        // 7 they begin at 7, 23 and 39.
        CryptFile file(path, 7, true);
        ASSERT_EQ(plain.size(), file.stream->Write(plain.data(), plain.size()));
        ASSERT_TRUE(file.stream->Close());
    }
    {
        // Reopened read-write: the block is read, changed and written back.
        auto* raw = new YMoxStream();
        ASSERT_TRUE(raw->Open(path.c_str(), "r+b"));
        // The stream starts in reading mode and is then written to; the raw stream underneath
        // allows both.
        YMoxCryptStream stream(kKey, 7, raw, YMoxStream::kReading, true);
        // Position 29 is plain byte 29 - 7 = 22, the seventh byte of the second block. The four
        // new bytes replace plain bytes 22 to 25, and the other twelve of that block must survive.
        ASSERT_EQ(0, stream.SetPosition(7 + 16 + 6));
        ASSERT_EQ(4u, stream.Write("WXYZ", 4));
        EXPECT_TRUE(stream.Close());
    }
    std::memcpy(plain.data() + 22, "WXYZ", 4);
    const Bytes bytes = ReadAll(path);
    EXPECT_EQ(EcbReference(kKey, plain), Bytes(bytes.begin() + 7, bytes.end()));
}

TEST(YMoxCryptStream, RandomWritesAndReadsMatchAPlainModel)
{
    // Pieces of every length at every block offset, seeks back and forth
    // (also past the end, which leaves a gap of zeros), within a few blocks
    // and across far more blocks than the stream keeps in plain form; the
    // file is written, reopened read-write and changed again, then read from
    // a memory block in pieces of random sizes.
    struct Case {
        size_t span;    // how far past the current end a write may start
        size_t longest; // longest piece
        int steps;
    } cases[] = {{40, 50, 400}, {2500, 300, 300}};
    // Not a multiple of 16, so mixing up file offsets and block offsets would show.
    const int32_t start = 37;
    for (const Case& c : cases) {
        // The fixed seed gives the same sequence on each run, so a failure can be repeated.
        std::mt19937 random(12345);
        moxtest::TempDir dir;
        const std::string path = dir.File("r.mox");
        // The plain bytes the stream should hold, without padding. Both runs share it, so the
        // second one goes on from what the first left in the file.
        Bytes model;
        // A failing ASSERT leaves only this lambda, not the whole test, and needs the lambda to
        // return void.
        auto run = [&](YMoxCryptStream& stream) {
            for (int step = 0; step < c.steps; ++step) {
                // With 100 bytes in the model and a span of 40, at lies between 0 and 139.
                // Starting at 130 leaves bytes 100 to 129 as a gap, which the resize below fills
                // with zeros. The span also keeps the divisor above zero while the model is empty.
                const size_t at = random() % (model.size() + c.span);
                const size_t length = 1 + random() % c.longest;
                Bytes piece(length);
                for (auto& b : piece)
                    b = static_cast<unsigned char>(random());
                ASSERT_EQ(0, stream.SetPosition(start + static_cast<int64_t>(at)));
                ASSERT_EQ(length, stream.Write(piece.data(), length));
                if (model.size() < at + length)
                    model.resize(at + length, 0);
                std::memcpy(model.data() + at, piece.data(), length);
                if (step % 7 == 0) {
                    // Interleaved reads see the bytes written so far.
                    const size_t from = random() % model.size();
                    // Reads exactly up to the last byte written, which may lie inside a block that
                    // is not yet stored.
                    Bytes got(model.size() - from);
                    ASSERT_EQ(0, stream.SetPosition(start + static_cast<int64_t>(from)));
                    ASSERT_EQ(got.size(), stream.Read(got.data(), got.size()));
                    ASSERT_EQ(Bytes(model.begin() + static_cast<long>(from), model.end()), got);
                }
            }
            EXPECT_EQ(0, stream.IsError());
            // Closed inside the run, so that all blocks are in the file before it is reopened or
            // compared.
            ASSERT_TRUE(stream.Close());
        };
        {
            CryptFile file(path, start, true);
            run(*file.stream);
        }
        {
            auto* raw = new YMoxStream();
            ASSERT_TRUE(raw->Open(path.c_str(), "r+b"));
            YMoxCryptStream stream(kKey, start, raw, YMoxStream::kReading, true);
            run(stream);
        }
        const Bytes bytes = ReadAll(path);
        // For example, 100 plain bytes take 7 blocks, so the file has 37 + 112 = 149 bytes.
        ASSERT_EQ(static_cast<size_t>(start) + (model.size() + 15) / 16 * 16, bytes.size());
        EXPECT_EQ(Bytes(static_cast<size_t>(start), 'H'), Bytes(bytes.begin(), bytes.begin() + start));
        EXPECT_EQ(EcbReference(kKey, model), Bytes(bytes.begin() + start, bytes.end()));

        Bytes memory = bytes;
        YMoxCryptStream reader(kKey, start, nullptr, YMoxStream::kClosed, true);
        ASSERT_TRUE(reader.Open(memory.data(), static_cast<int64_t>(memory.size())));
        Bytes got;
        unsigned char chunk[64];
        for (;;) {
            // Asks for 1 to 64 bytes and never for 0, so a result of 0 can only mean the end.
            const size_t n = reader.Read(chunk, 1 + random() % sizeof chunk);
            got.insert(got.end(), chunk, chunk + n);
            if (n == 0)
                break;
        }
        // The reader also returns the padding of the last block, so the model is padded before the
        // comparison.
        model.resize((model.size() + 15) / 16 * 16, 0);
        EXPECT_EQ(model, got);
        // Running into the end of the blocks does not count as an error.
        EXPECT_EQ(0, reader.IsError());
    }
}

TEST(YMoxCryptStream, NeverReadsOrWritesBeforeTheStartOffset)
{
    unsigned char memory[64];
    std::memset(memory, 'H', sizeof memory);
    // The first 32 bytes are the header and the last 32 belong to the stream.
    YMoxCryptStream stream(kKey, 32, nullptr, YMoxStream::kClosed, true);
    ASSERT_TRUE(stream.Open(memory, sizeof memory));
    EXPECT_EQ(32, stream.Tell());
    struct Case {
        int origin;
        int64_t offset;
    } refused[] = {
        {YMoxStream::kFromStart, 31}, {YMoxStream::kFromStart, -1}, {YMoxStream::kFromCurrent, -1},
        {YMoxStream::kFromEnd, -33},  {YMoxStream::kFromStart, int64_t(1) << 31},
        {YMoxStream::kFromCurrent, INT64_MAX},
    };
    // The first four fall before the start: 31, -1, 32 - 1 = 31 and 64 - 33 = 31. The fifth does
    // not fit a signed 32-bit position, and the last would overflow even 64 bits when added to the
    // current 32.
    for (const Case& c : refused) {
        EXPECT_NE(0, stream.Seek(c.origin, c.offset)) << c.origin << " " << c.offset;
        // A refused seek leaves the position where it was.
        EXPECT_EQ(32, stream.Tell());
        EXPECT_NE(0, stream.IsError());
        // Cleared so that the next round checks its own error and not the one left by this round.
        stream.ClearError();
    }
    // 64 - 32 lands exactly on the start offset, the lowest position allowed.
    EXPECT_EQ(0, stream.Seek(YMoxStream::kFromEnd, -32));
    EXPECT_EQ(32, stream.Tell());
    // An inner stream standing before the start offset gives a stream that
    // refuses to touch the header.
    YMoxStream raw;
    ASSERT_TRUE(raw.Open(memory, sizeof memory));
    // The raw stream still stands at 0. It lives on the stack, so false keeps the crypt stream
    // from taking it over.
    YMoxCryptStream early(kKey, 32, &raw, YMoxStream::kWriting, false);
    EXPECT_EQ(0, early.Tell());
    EXPECT_EQ(0u, early.Write("x", 1));
    char c;
    EXPECT_EQ(0u, early.Read(&c, 1));
    EXPECT_NE(0, early.IsError());
    EXPECT_TRUE(early.Close());
    // Neither the refused seeks nor the refused write may have changed a header byte.
    EXPECT_EQ(Bytes(32, 'H'), Bytes(memory, memory + 32));
}

TEST(YMoxCryptStream, CutOffLastBlockStopsTheReadWithAnError)
{
    moxtest::TempDir dir;
    const std::string path = dir.File("t.mox");
    {
        CryptFile file(path, 3, true);
        const Bytes plain(32, 'p');
        ASSERT_EQ(32u, file.stream->Write(plain.data(), 32));
        ASSERT_TRUE(file.stream->Close());
    }
    Bytes bytes = ReadAll(path);
    // The file shrinks from 3 + 32 = 35 bytes to 30, which leaves one whole block and 11 bytes of
    // the second.
    bytes.resize(bytes.size() - 5); // a truncated file
    WriteAll(path, bytes);
    CryptFile file(path, 3, false);
    unsigned char back[64];
    // The 11 leftover bytes cannot be deciphered without the rest of their block, so only the
    // first block is returned. The error tells this apart from a normal end.
    EXPECT_EQ(16u, file.stream->Read(back, sizeof back));
    EXPECT_NE(0, file.stream->IsError());
    EXPECT_EQ(Bytes(16, 'p'), Bytes(back, back + 16));
}

TEST(YMoxCryptStream, ShortWriteOfABlockIsReportedNotLost)
{
    unsigned char memory[24] = {};
    YMoxCryptStream stream(kKey, 0, nullptr, YMoxStream::kClosed, true);
    ASSERT_TRUE(stream.Open(memory, sizeof memory));
    const Bytes plain(32, 'q');
    // The second block cannot be stored whole in a 24-byte block.
    EXPECT_EQ(32u, stream.Write(plain.data(), 32));
    EXPECT_FALSE(stream.Close());
}

TEST(YMoxCryptStream, StopsAtThe32BitPositionLimit)
{
    moxtest::TempDir dir;
    const std::string path = dir.File("limit.mox");
    // Leaves 40 bytes below the limit: two blocks use 32, and the remaining 8 cannot hold a third.
    const int32_t start = static_cast<int32_t>(YMoxStream::kMaxPosition - 40);
    auto* raw = new YMoxStream();
    ASSERT_TRUE(raw->Open(path.c_str(), "w+b"));
    // Seeks far past the end of the empty file, so nearly 2 GiB need not be written first.
    ASSERT_EQ(0, raw->SetPosition(start));
    YMoxCryptStream stream(kKey, start, raw, YMoxStream::kWriting, true);
    const Bytes plain(40, 'z');
    // Two whole blocks fit below the limit, a third would pass it.
    EXPECT_EQ(32u, stream.Write(plain.data(), plain.size()));
    EXPECT_NE(0, stream.IsError());
    // The position moves only over the blocks that were accepted.
    EXPECT_EQ(start + 32, stream.Tell());
    EXPECT_TRUE(stream.Close());

    // A file longer than the limit has no length a 32-bit position can hold:
    // the stream refuses to work on it instead of placing blocks wrongly.
    {
        YFile big;
        ASSERT_TRUE(big.Open(path.c_str(), "wb"));
        // The extra 16 matters: cut down to 32 bits, this length would read as 16 and pass for a
        // file of one block.
        ASSERT_EQ(0, big.Truncate((int64_t(1) << 32) + 16));
    }
    YMoxStream huge;
    ASSERT_TRUE(huge.Open(path.c_str(), "r+b"));
    YMoxCryptStream over(kKey, 0, &huge, YMoxStream::kWriting, false);
    // The error is already set by the constructor, before any read or write.
    EXPECT_NE(0, over.IsError());
    EXPECT_EQ(0u, over.Write(plain.data(), 16));
    unsigned char back[16];
    EXPECT_EQ(0u, over.Read(back, 16));
    YMoxCryptStream opened(kKey, 0, nullptr, YMoxStream::kClosed, true);
    EXPECT_FALSE(opened.OpenPath(path.c_str(), false, false));
    EXPECT_FALSE(opened.IsOpen());
}

TEST(YMoxCryptStream, ReopeningWritesBackTheBlocksOfTheFirstFile)
{
    moxtest::TempDir dir;
    YMoxCryptStream stream(kKey, 0, nullptr, YMoxStream::kClosed, true);
    ASSERT_TRUE(stream.OpenPath(dir.File("a.mox").c_str(), true, false));
    ASSERT_EQ(3u, stream.Write("abc", 3));
    // Opened again without a Close in between, while "abc" may still be held only in plain form.
    ASSERT_TRUE(stream.OpenPath(dir.File("b.mox").c_str(), true, false));
    // The new file starts empty; the block kept for the first file must not be carried over into
    // it.
    EXPECT_EQ(0, stream.GetPhysicalEnd());
    EXPECT_TRUE(stream.Close());
    EXPECT_EQ(EcbReference(kKey, Bytes{'a', 'b', 'c'}), ReadAll(dir.File("a.mox")));
    EXPECT_TRUE(ReadAll(dir.File("b.mox")).empty());
}

TEST(YMoxCryptStream, PrintfAndLinesGoThroughTheCipher)
{
    moxtest::TempDir dir;
    const std::string path = dir.File("l.mox");
    {
        CryptFile file(path, 10, true);
        // 8 characters for "one 2.5\n" and 3 for "42\n". Stored, they take one block with 5 zeros
        // of padding.
        EXPECT_EQ(11, file.stream->Printf("%s %.1f\n%d\n", "one", 2.5, 42));
        ASSERT_TRUE(file.stream->Close());
    }
    const Bytes bytes = ReadAll(path);
    const std::string text = "one 2.5\n42\n";
    EXPECT_EQ(EcbReference(kKey, Bytes(text.begin(), text.end())), Bytes(bytes.begin() + 10, bytes.end()));
    CryptFile file(path, 10, false);
    char line[32];
    ASSERT_NE(nullptr, file.stream->ReadLine(line, sizeof line));
    EXPECT_STREQ("one 2.5\n", line);
    // A size of 3 leaves room for two characters and the terminating zero, so the line is split
    // and its newline is left for the next call.
    ASSERT_NE(nullptr, file.stream->ReadLineDecrypted(line, 3));
    EXPECT_STREQ("42", line);
    ASSERT_NE(nullptr, file.stream->ReadLineDecrypted(line, sizeof line));
    EXPECT_STREQ("\n", line);
    // The padding of the last block reads as zero bytes, then the end.
    ASSERT_NE(nullptr, file.stream->ReadLineDecrypted(line, sizeof line));
    EXPECT_EQ(0, file.stream->Seek(YMoxStream::kFromEnd, 0));
    // Null marks the end, as opposed to the padding, which still gave a line above.
    EXPECT_EQ(nullptr, file.stream->ReadLineDecrypted(line, sizeof line));
}

TEST(YMoxCryptStream, OpenPathCreatesReadableFilesAndTruncateKeepsWholeBlocks)
{
    moxtest::TempDir dir;
    const std::string path = dir.File("o.mox");
    {
        YMoxCryptStream stream(kKey, 0, nullptr, YMoxStream::kClosed, true);
        ASSERT_TRUE(stream.OpenText(YString(path.c_str()), "wb"));
        EXPECT_EQ(YMoxStream::kWriting, stream.GetMode());
        const Bytes plain(50, 'k');
        ASSERT_EQ(50u, stream.Write(plain.data(), 50));
        // The 50 bytes occupy four blocks, 64 bytes. Cutting at 20 keeps two of them, because half
        // a block could not be deciphered.
        EXPECT_EQ(0, stream.Truncate(20)); // keeps the block holding byte 19
        EXPECT_EQ(32, stream.GetPhysicalEnd());
        ASSERT_TRUE(stream.Close());
    }
    EXPECT_EQ(32u, ReadAll(path).size());
    {
        // Growing adds enciphered zero blocks, read back as zeros.
        YMoxCryptStream grow(kKey, 0, nullptr, YMoxStream::kClosed, true);
        ASSERT_TRUE(grow.Open(path.c_str(), "r+b"));
        // Growing rounds up as well: 40 needs three blocks, 48 bytes.
        ASSERT_EQ(0, grow.Truncate(40));
        EXPECT_EQ(48, grow.GetPhysicalEnd());
        // The first byte of the added block, as the old content ended at 32.
        ASSERT_EQ(0, grow.SetPosition(32));
        unsigned char tail[20];
        ASSERT_EQ(16u, grow.Read(tail, sizeof tail));
        EXPECT_EQ(Bytes(16, 0), Bytes(tail, tail + 16));
        ASSERT_TRUE(grow.Close());
        // All 32 are still 'k': cutting at 20 kept bytes 20 to 31 of the second block unchanged
        // instead of clearing them.
        Bytes expected(32, 'k');
        expected.resize(48, 0);
        EXPECT_EQ(EcbReference(kKey, expected), ReadAll(path));
    }
    {
        // Cuts the file underneath the cipher. The cut falls on a block border, and since each
        // block is enciphered on its own, the remaining two still decipher.
        YFile cut;
        ASSERT_TRUE(cut.Open(path.c_str(), "r+b"));
        ASSERT_EQ(0, cut.Truncate(32));
    }
    YMoxCryptStream stream(kKey, 0, nullptr, YMoxStream::kClosed, true);
    ASSERT_TRUE(stream.OpenPath(path.c_str(), false, false));
    EXPECT_EQ(YMoxStream::kReading, stream.GetMode());
    unsigned char back[40];
    ASSERT_EQ(32u, stream.Read(back, sizeof back));
    EXPECT_EQ(Bytes(32, 'k'), Bytes(back, back + 32));
    // Append mode would put rewritten blocks at the end: refused.
    YMoxCryptStream append(kKey, 0, nullptr, YMoxStream::kClosed, true);
    // Both ways of asking for append mode are refused, the mode string and the mode constant, and
    // the stream stays closed.
    EXPECT_FALSE(append.Open(path.c_str(), "a+b"));
    EXPECT_FALSE(append.Open(path.c_str(), YMoxStream::kAppend, false));
    EXPECT_FALSE(append.IsOpen());
    EXPECT_EQ(YMoxStream::kClosed, append.GetMode());
    YMoxCryptStream missing(kKey, 0, nullptr, YMoxStream::kClosed, true);
    EXPECT_FALSE(missing.OpenPath(dir.File("no/such.mox").c_str(), false, false));
    // A stream whose opening failed can still be read from; it gives no bytes.
    EXPECT_EQ(0u, missing.Read(back, 1));
}
