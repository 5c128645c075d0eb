/*
 * Checks how YC3dStream reads and writes C3D files byte by byte, and how YC3dParameter records
 * travel through it. Reading tests build bytes by hand or with the c3dtest helpers, put them in a
 * temporary file through StreamOver and compare what the stream returns. Writing tests go the
 * other way: Written hands a stream to a callback, flushes and closes the file, and returns its
 * bytes for comparison. Parameter tests wrap their records in a header block and a section, then
 * read them in a fixed order: header, seek to the section, begin, records until null.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <memory>

#include "formats/motion/C3dTestSupport.h"
#include "formats/motion/YC3dFormat.h"
#include "formats/motion/YC3dParameter.h"
#include "formats/motion/YC3dStream.h"
#include "kernel/YFile.h"
#include "support/FileBytes.h"
#include "support/TempDir.h"

namespace {

// Gives the IEEE bit pattern, so a comparison tells 0.0f from -0.0f, which compare equal as
// floats. memcpy is the defined way to reinterpret the bytes; a pointer cast would break the
// aliasing rules.
uint32_t Bits(float v)
{
    uint32_t b;
    std::memcpy(&b, &v, 4);
    return b;
}

float FromBits(uint32_t bits)
{
    float v;
    std::memcpy(&v, &bits, 4);
    return v;
}

// A stream reading the given bytes from a file of its own.
class StreamOver {
public:
    // The file must hold its bytes before it is opened for reading, and the processor is set
    // before the stream is attached. EXPECT is used because ASSERT returns from the function,
    // which a constructor does not allow.
    explicit StreamOver(const std::string& bytes, int processor = c3d::kProcessorIntel)
    {
        const std::string path = mDir.File("stream.c3d");
        moxtest::WriteAll(path, bytes);
        EXPECT_TRUE(mFile.Open(path.c_str(), "rb"));
        mStream.SetProcessorType(processor);
        mStream.Attach(mFile);
    }
    YC3dStream& operator*() { return mStream; }
    YC3dStream* operator->() { return &mStream; }
    YFile& File() { return mFile; }

private:
    // Members are destroyed in reverse order: the stream goes before the file it is attached to,
    // and the file before the directory it lies in. Keep this order.
    moxtest::TempDir mDir;
    YFile mFile;
    YC3dStream mStream;
};

// What the stream wrote: bytes of a file written through it.
std::string Written(void (*write)(YC3dStream&))
{
    // The callback is a plain function pointer, so only lambdas without captures can be passed.
    // The inner scope ends the stream and the file before the bytes are read back, and FlushWrites
    // has to come before Close so that no buffered bytes are missing.
    moxtest::TempDir dir;
    const std::string path = dir.File("out.c3d");
    {
        YFile file;
        EXPECT_TRUE(file.Open(path.c_str(), "wb"));
        YC3dStream stream;
        stream.StartWriting(file);
        write(stream);
        EXPECT_TRUE(stream.FlushWrites());
        EXPECT_TRUE(file.Close());
    }
    return moxtest::ReadAll(path);
}

std::string Hex(const std::string& bytes)
{
    std::string text;
    // Two hex digits, a space and the terminator fill the four characters exactly.
    char one[4];
    // The bytes are taken as unsigned: a negative char would be widened with its sign, and 0x80
    // would print as FFFFFF80 and be cut off.
    for (unsigned char c : bytes) {
        std::snprintf(one, sizeof one, "%02X ", c);
        text += one;
    }
    // pop_back on an empty string is undefined, so the trailing space is removed only when there
    // is one.
    if (!text.empty())
        text.pop_back();
    return text;
}

} // namespace

// --- floats --------------------------------------------------------------------

TEST(C3dStream, WritesFloatsInTheDecFormat)
{
    // The DEC form adds 2 to the IEEE exponent field and stores the high 16-bit half first, each
    // half with its low byte first. For 60.0f, 0x42700000 becomes 0x43700000, whose halves 0x4370
    // and 0x0000 are written as 70 43 00 00. For 3.0e38f the exponent field is 254, and 256 no
    // longer fits eight bits, hence the largest value.
    struct Case {
        float value;
        const char* bytes;
    } const cases[] = {
        {1.0f, "80 40 00 00"},
        {0.0f, "00 00 00 00"},
        {-0.0f, "00 00 00 00"},
        {-1.0f, "80 C0 00 00"},
        {60.0f, "70 43 00 00"},
        // The scale the marker file writes, 0x3E1460BE.
        {FromBits(c3d::kWrittenScaleBits), "14 3F BE 60"},
        // Beyond the DEC range: the largest DEC value; NaN and values too
        // small for it: 0; the smallest normal keeps its sign.
        {3.0e38f, "FF 7F FF FF"},
        {-3.0e38f, "FF FF FF FF"},
        {std::nanf(""), "00 00 00 00"},
        {1.0e-39f, "00 00 00 00"},
        {-1.0e-39f, "00 00 00 00"},
        {-FLT_MIN, "80 81 00 00"},
    };
    for (const Case& c : cases) {
        // Static, because the lambda may use a static without capturing it and so still converts
        // to a function pointer. It is assigned separately on each pass, as an initializer would
        // run only once.
        static float value;
        value = c.value;
        EXPECT_EQ(Hex(Written([](YC3dStream& s) { s.WriteFloat(value); })), c.bytes) << c.value;
    }
}

TEST(C3dStream, ReadsFloatsOfEveryProcessor)
{
    // The byte strings carry an explicit length, since a zero byte would otherwise end them. In
    // the last DEC case the high half is 0x0080, exponent 1: taking 2 from it would borrow from
    // the sign bit and give 0xFF803412, a negative pattern, instead of 0.
    struct Case {
        int processor;
        std::string bytes;
        float value;
    } const cases[] = {
        {c3d::kProcessorDec, std::string("\x80\x40\x00\x00", 4), 1.0f},
        {c3d::kProcessorDec, std::string("\x80\xC0\x00\x00", 4), -1.0f},
        {c3d::kProcessorDec, std::string("\x00\x00\x00\x00", 4), 0.0f},
        {c3d::kProcessorIntel, std::string("\x00\x00\x80\x3F", 4), 1.0f},
        {c3d::kProcessorMips, std::string("\x3F\x80\x00\x00", 4), 1.0f},
        {c3d::kProcessorMips, std::string("\xC2\x70\x00\x00", 4), -60.0f},
        // DEC exponents 0 and 1 have no IEEE form: they read as 0, never
        // as a value with a borrowed sign.
        {c3d::kProcessorDec, std::string("\x00\x00\x12\x34", 4), 0.0f},
        {c3d::kProcessorDec, std::string("\x80\x00\x12\x34", 4), 0.0f},
    };
    for (const Case& c : cases) {
        StreamOver stream(c.bytes, c.processor);
        // Starts from a value no case expects, so a read that reports success without storing
        // anything is noticed.
        float value = 99.0f;
        ASSERT_TRUE(stream->ReadFloat(value)) << Hex(c.bytes);
        EXPECT_EQ(Bits(value), Bits(c.value)) << Hex(c.bytes);
    }
}

TEST(C3dStream, TakesUnknownProcessorsForIntel)
{
    YC3dStream stream;
    stream.SetProcessorType(200);
    EXPECT_EQ(stream.GetFileProcessorType(), c3d::kProcessorIntel);
    stream.SetProcessorType(c3d::kProcessorMips);
    EXPECT_EQ(stream.GetFileProcessorType(), c3d::kProcessorMips);
    unsigned char b[4] = {0x00, 0x00, 0x80, 0x3F};
    // Neither 7 nor -3 is a known processor, so both count as Intel and the bytes stay as they
    // are. Below, 0 counts as Intel too, and the conversion to MIPS reverses the four bytes.
    YC3dStream::ConvertFloat(b, 7, -3);
    EXPECT_EQ(Hex(std::string(reinterpret_cast<char*>(b), 4)), "00 00 80 3F");
    YC3dStream::ConvertFloat(b, 0, c3d::kProcessorMips);
    EXPECT_EQ(Hex(std::string(reinterpret_cast<char*>(b), 4)), "3F 80 00 00");
}

TEST(C3dStream, ConvertsFloatsBetweenEveryPairOfProcessors)
{
    c3dtest::Bytes intel(c3dtest::kIntel), dec(c3dtest::kDec), mips(c3dtest::kMips);
    for (float v : {1.0f, -2.5f, 1234.5f, 3.0e-20f}) {
        intel.Float(v), dec.Float(v), mips.Float(v);
    }
    // The order matters: the loops pass from and to as processor codes 1 to 3 and use the same
    // numbers less one as indexes here. The sample values lie well inside the range of all three
    // forms, so each conversion must be exact.
    const std::string forms[3] = {intel.mBytes, dec.mBytes, mips.mBytes};
    for (int from = 1; from <= 3; ++from)
        for (int to = 1; to <= 3; ++to)
            for (size_t at = 0; at < forms[0].size(); at += 4) {
                unsigned char b[4];
                // ConvertFloat changes the bytes in place, so each pair starts from a fresh copy.
                std::memcpy(b, forms[from - 1].data() + at, 4);
                YC3dStream::ConvertFloat(b, from, to);
                EXPECT_EQ(Hex(std::string(reinterpret_cast<char*>(b), 4)), Hex(forms[to - 1].substr(at, 4)))
                    << from << " -> " << to << " at " << at;
            }
}

// --- words and blocks -------------------------------------------------------------

TEST(C3dStream, ReadsWordsInTheFileOrder)
{
    // Low byte first gives 0x1234 and 0xFFFE, which is -2. High byte first gives 0x3412 and
    // 0xFEFF, which is 65279 - 65536 = -257.
    const std::string bytes("\x34\x12\xFE\xFF", 4);
    StreamOver intel(bytes, c3d::kProcessorIntel), mips(bytes, c3d::kProcessorMips), dec(bytes, c3d::kProcessorDec);
    uint16_t word;
    int16_t value;
    ASSERT_TRUE(intel->ReadWord(word) && intel->ReadShort(value));
    EXPECT_EQ(word, 0x1234);
    EXPECT_EQ(value, -2);
    ASSERT_TRUE(dec->ReadWord(word));
    EXPECT_EQ(word, 0x1234);
    ASSERT_TRUE(mips->ReadWord(word) && mips->ReadShort(value));
    EXPECT_EQ(word, 0x3412);
    EXPECT_EQ(value, -257);
    // The four bytes are used up, so this read fails, and the end of the file is reported after
    // it.
    EXPECT_FALSE(intel->ReadWord(word));
    EXPECT_TRUE(intel->IsEndOfFile());
}

TEST(C3dStream, ReadsValuesAcrossABlockBoundary)
{
    // Blocks are 512 bytes. The word lies at 511 and 512, and the float at 1021 to 1024, so each
    // value has bytes on both sides of a boundary. The file is 1025 bytes long and ends right
    // after the float, which is why the final read must fail.
    std::string bytes(1024, '\0');
    bytes[511] = '\x34';
    bytes[512] = '\x12';
    bytes[1021] = '\x00';
    bytes[1022] = '\x00';
    bytes[1023] = '\x80';
    bytes += std::string("\x3F", 1);
    StreamOver stream(bytes);
    uint16_t word = 0;
    ASSERT_EQ(stream->Skip(511), 511);
    ASSERT_TRUE(stream->ReadWord(word));
    EXPECT_EQ(word, 0x1234);
    EXPECT_EQ(stream->GetReadOffset(), 513);
    // The word ended at offset 513, so the skip is counted from there: 508 bytes lead to 1021.
    ASSERT_EQ(stream->Skip(1021 - 513), 1021 - 513);
    float value = 0.0f;
    ASSERT_TRUE(stream->ReadFloat(value));
    EXPECT_EQ(value, 1.0f);
    EXPECT_FALSE(stream->ReadFloat(value));
}

TEST(C3dStream, SeeksBlocksAndStopsAtTheEnd)
{
    // SeekBlock counts from 0, so block 1 starts at 512 and block 2 at 1024. The last block is
    // partial and holds 1100 - 1024 = 76 bytes.
    std::string bytes(1100, '\0');
    bytes[1024] = 'c';
    bytes[512] = 'b';
    StreamOver stream(bytes);
    unsigned char c = 0;
    ASSERT_TRUE(stream->SeekBlock(2));
    ASSERT_TRUE(stream->ReadByte(c));
    EXPECT_EQ(c, 'c');
    ASSERT_TRUE(stream->SeekBlock(1));
    ASSERT_TRUE(stream->ReadByte(c));
    EXPECT_EQ(c, 'b');
    // Block 5 would start at 2560, beyond the file. After the failed seek nothing can be skipped,
    // but a later seek to an existing block makes the stream usable again.
    EXPECT_FALSE(stream->SeekBlock(5));
    EXPECT_EQ(stream->Skip(10), 0);
    ASSERT_TRUE(stream->SeekBlock(2));
    // Skip answers the number of bytes really passed, which is less than asked for when the file
    // ends first.
    EXPECT_EQ(stream->Skip(200), 76);
    EXPECT_TRUE(stream->IsEndOfFile());
}

// --- header --------------------------------------------------------------------

TEST(C3dStream, ReadsTheHeaderOfEveryProcessor)
{
    for (int processor : {c3dtest::kIntel, c3dtest::kDec, c3dtest::kMips}) {
        c3dtest::Bytes out(processor);
        c3dtest::Header h;
        h.points = 53;
        h.analog = 4;
        h.first = 7;
        h.last = 1107;
        // 0.25 and 120 have exact forms for every processor, so the comparisons below can demand
        // equality.
        h.scale = 0.25f;
        h.dataBlock = 9;
        h.rate = 120.0f;
        c3dtest::WriteHeader(out, h);
        StreamOver stream(out.mBytes, processor);
        ASSERT_TRUE(stream->ReadHeader(stream.File())) << processor;
        // Not set above, so this is the helper's default. Header block numbers count from 1: block
        // 2 is the one SeekBlock(1) reaches.
        EXPECT_EQ(stream->mParameterBlock, 2);
        EXPECT_EQ(stream->mPointCount, 53);
        EXPECT_EQ(stream->mAnalogCount, 4);
        EXPECT_EQ(stream->mFirstFrame, 7);
        EXPECT_EQ(stream->mLastFrame, 1107);
        EXPECT_EQ(stream->mScale, 0.25f);
        EXPECT_EQ(stream->mDataBlock, 9);
        EXPECT_EQ(stream->mRate, 120.0f);
    }
}

TEST(C3dStream, ReplacesScalesAndRatesOutsideTheirBounds)
{
    // A scale or rate of 0, or one too large, is replaced by the default. A negative scale must
    // survive unchanged: in C3D it marks points stored as floats. The scale is compared by its
    // bits, as the default is given as a bit pattern.
    struct Case {
        float scale, rate;
        uint32_t scaleBits;
        float rateRead;
    } const cases[] = {
        {0.0f, 0.0f, c3d::kDefaultScaleBits, 30.0f},
        {5000.0f, 2000.0f, c3d::kDefaultScaleBits, 30.0f},
        {-1.0f, 60.0f, Bits(-1.0f), 60.0f},
        {0.5f, 999.0f, Bits(0.5f), 999.0f},
    };
    for (const Case& c : cases) {
        c3dtest::Bytes out;
        c3dtest::Header h;
        h.scale = c.scale;
        h.rate = c.rate;
        c3dtest::WriteHeader(out, h);
        StreamOver stream(out.mBytes);
        ASSERT_TRUE(stream->ReadHeader(stream.File()));
        EXPECT_EQ(Bits(stream->mScale), c.scaleBits) << c.scale;
        EXPECT_EQ(stream->mRate, c.rateRead) << c.rate;
    }
}

TEST(C3dStream, RefusesHeadersWithoutKeyOrBlocks)
{
    // Each case spoils one field and leaves the other two valid, so a refusal can only come from
    // that field.
    struct Case {
        const char* what;
        int key, parameterBlock, dataBlock;
    } const cases[] = {
        {"bad key", 0x40, 2, 3},
        {"parameter block 0", 0x50, 0, 3},
        {"data block 0", 0x50, 2, 0},
    };
    for (const Case& c : cases) {
        c3dtest::Bytes out;
        c3dtest::Header h;
        h.key = c.key;
        h.parameterBlock = c.parameterBlock;
        h.dataBlock = c.dataBlock;
        c3dtest::WriteHeader(out, h);
        StreamOver stream(out.mBytes);
        EXPECT_FALSE(stream->ReadHeader(stream.File())) << c.what;
    }
    // The first bytes are a valid parameter block number and key, so it is the missing rest of the
    // header that makes the read fail.
    StreamOver truncated(std::string("\x02\x50\x01\x00", 4));
    EXPECT_FALSE(truncated->ReadHeader(truncated.File()));
}

TEST(C3dStream, ReadsEventsOnlyWhenTheyFitTheHeaderBlock)
{
    // The count word lies at offset 300 and the events follow at 302, each taking 4 bytes of time,
    // 1 of display flag and 4 of label. 23 events end at 302 + 23 * 9 = 509, within the 512-byte
    // block; 24 would end at 518. With 30 the header still reads, but without events.
    for (int events : {2, 30}) {
        c3dtest::Bytes out;
        c3dtest::Header h;
        c3dtest::WriteHeader(out, h);
        // Brings the output to exactly 300 bytes, so that the count word lands at its offset
        // whatever length the helper wrote.
        out.mBytes.resize(300);
        out.Word(events);
        for (int i = 0; i < events; ++i)
            out.Float(0.5f * i);
        // Times, flags and labels are three separate runs, not one record per event.
        for (int i = 0; i < events; ++i)
            out.Byte(i % 2);
        for (int i = 0; i < events; ++i)
            out.Text("EV" + std::to_string(i % 10) + " ");
        out.PadTo(2048);
        StreamOver stream(out.mBytes);
        ASSERT_TRUE(stream->ReadHeader(stream.File()));
        if (events > 23) {
            EXPECT_TRUE(stream->mEvents.empty());
            continue;
        }
        ASSERT_EQ(stream->mEvents.size(), 2u);
        EXPECT_EQ(stream->mEvents[1].mTime, 0.5f);
        // A flag byte of 0 means displayed and 1 means hidden.
        EXPECT_TRUE(stream->mEvents[0].mDisplayed);
        EXPECT_FALSE(stream->mEvents[1].mDisplayed);
        EXPECT_STREQ(stream->mEvents[1].mLabel, "EV1 ");
    }
}

// --- parameter records ---------------------------------------------------------------

namespace {

// A parameter section of one block (after a header block) holding records.
std::string Section(const std::string& records, int blocks = 1)
{
    c3dtest::Bytes out;
    c3dtest::Header h;
    c3dtest::WriteHeader(out, h);
    c3dtest::WriteSectionStart(out, blocks);
    out.Text(records);
    out.PadTo(512 + 512 * size_t(blocks));
    return out.mBytes;
}

// Reads the records in file order and hands their ownership to the caller. A null record ends the
// loop, so the tests can check by the count where reading stopped.
std::vector<std::unique_ptr<YC3dParameter>> Records(StreamOver& stream)
{
    std::vector<std::unique_ptr<YC3dParameter>> records;
    EXPECT_TRUE(stream->ReadHeader(stream.File()));
    EXPECT_TRUE(stream->SeekBlock(1));
    EXPECT_TRUE(stream->BeginParameters());
    while (auto record = stream->ReadRecord())
        records.push_back(std::move(record));
    return records;
}

} // namespace

TEST(C3dStream, ReadsAParameterRecord)
{
    c3dtest::Bytes r;
    c3dtest::WriteGroup(r, "POINT", 1);
    c3dtest::WriteParameter(r, "LABELS", 1, -1, {4, 2}, "HeadHip ");
    c3dtest::WriteParameter(r, "FLAGS", 1, 1, {3}, std::string("\x00\x07\xFF", 3));
    StreamOver stream(Section(r.mBytes));
    const auto records = Records(stream);
    ASSERT_EQ(records.size(), 3u);
    EXPECT_TRUE(records[0]->IsGroup());
    EXPECT_STREQ(records[0]->GetName(), "POINT");
    EXPECT_EQ(records[0]->GetGroupId(), 1);
    const YC3dParameterData* labels = records[1]->GetData();
    ASSERT_TRUE(labels && labels->GetCharData());
    EXPECT_EQ(labels->GetDimensionCount(), 2);
    // The file stores dimensions with the fastest varying first, 4 characters by 2 labels. In
    // memory they are reversed, so the first index chooses the label and GetElement(1) starts at
    // the fifth character.
    EXPECT_EQ(labels->GetDimension(0), 2);
    EXPECT_EQ(labels->GetDimension(1), 4);
    EXPECT_EQ(std::string(labels->GetCharData(), 8), "HeadHip ");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(labels->GetElement(1)->GetData()), 4), "Hip ");
    const YC3dParameterData* flags = records[2]->GetData();
    ASSERT_EQ(flags->GetType(), YC3dParameterData::kTypeByte);
    // Byte values are normalized on reading: 0 stays 0, and 7 and 0xFF both become 1.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(flags->GetData()), 3), std::string("\x00\x01\x01", 3));
}

TEST(C3dStream, WritesAParameterRecord)
{
    const std::string bytes = Written([](YC3dStream& s) {
        char units[4] = {'m', 'm', ' ', ' '};
        const YC3dParameterData data(YC3dParameterData::kTypeCharacter, {4}, units);
        EXPECT_TRUE(YC3dParameter("UNITS", 1, true, "u", &data).Write(s));
        int16_t used = 300;
        // No dimensions means a single value. The record's offset is 7: 2 for the offset word
        // itself, 1 for the type, 1 for the dimension count, 2 for the data and 1 for the empty
        // description's length. 300 is 0x012C, written as 2C 01.
        const YC3dParameterData word(YC3dParameterData::kTypeInteger, {}, &used);
        EXPECT_TRUE(YC3dParameter("USED", 1, false, nullptr, &word).Write(s));
    });
    // Locked name length -5, group 1, name, offset 2 + 1 + 1 + 1 + 4 + 1 + 1,
    // type -1, one dimension 4, "mm  ", description "u".
    EXPECT_EQ(Hex(bytes), "FB 01 55 4E 49 54 53 0B 00 FF 01 04 6D 6D 20 20 01 75 "
                          "04 01 55 53 45 44 07 00 02 00 2C 01 00");
}

TEST(C3dStream, RefusesARecordLongerThanItsOffsetWord)
{
    const std::string bytes = Written([](YC3dStream& s) {
        // 255 * 255 floats take 260100 bytes, while the 16-bit offset word reaches only 65535.
        const YC3dParameterData data(YC3dParameterData::kTypeFloat, {255, 255});
        EXPECT_FALSE(YC3dParameter("HUGE", 1, false, nullptr, &data).Write(s));
    });
    // The refused record has still put its bytes into the file, and flushing succeeds, so only the
    // result of Write tells the caller that the output is unusable.
    EXPECT_GT(bytes.size(), 65535u);
}

TEST(C3dStream, ReadsTheLastRecordWithinTheSection)
{
    // Offset 0 marks the last record: its data are read from what is left
    // of the section, and nothing after it is taken for a record.
    c3dtest::Bytes r;
    c3dtest::WriteGroup(r, "POINT", 1);
    c3dtest::WriteParameter(r, "LABELS", 1, -1, {3, 2}, "AB CD ", 0);
    // A well-formed record directly after the last one: it would turn up as a third record if
    // reading went on.
    c3dtest::WriteParameter(r, "AFTER", 1, -1, {1}, "x");
    StreamOver stream(Section(r.mBytes));
    const auto records = Records(stream);
    ASSERT_EQ(records.size(), 2u);
    ASSERT_TRUE(records[1]->GetData() && records[1]->GetData()->GetCharData());
    EXPECT_EQ(std::string(records[1]->GetData()->GetCharData(), 6), "AB CD ");
}

TEST(C3dStream, BoundsTheLastRecordByTheSectionAndTheFile)
{
    // The last record (offset 0) declares 600 characters: more than the
    // section holds after it, though the file may go on.
    c3dtest::Bytes r;
    c3dtest::WriteGroup(r, "POINT", 1);
    // 200 * 3 = 600 characters are declared, but only 20 are supplied.
    c3dtest::WriteParameter(r, "LABELS", 1, -1, {200, 3}, std::string(20, 'L'), 0);
    struct Case {
        const char* what;
        int blocks;      // the section's block count
        size_t fileSize; // bytes, the header block and the section's first block included
    } const cases[] = {
        {"a section of one block before more bytes", 1, 2048},
        {"a section of 255 blocks in a file of two", 255, 1024},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string bytes = Section(r.mBytes, 1);
        // Only the count byte is changed, after the section was built with one block. In the first
        // case the section ends at 1024 although the file goes on to 2048; in the second it claims
        // 255 blocks, but the file ends at 1024. The smaller of the two limits has to apply.
        bytes[512 + c3d::kSectionBlockCountByte] = static_cast<char>(c.blocks);
        bytes.resize(c.fileSize, 'x');
        StreamOver stream(bytes);
        const auto records = Records(stream);
        ASSERT_EQ(records.size(), 2u);
        ASSERT_TRUE(records[1]->GetData());
        // The record itself is kept, with data of type 0 and no bytes, so callers must expect a
        // parameter without usable values.
        EXPECT_EQ(records[1]->GetData()->GetType(), 0u);
        EXPECT_EQ(records[1]->GetData()->GetByteCount(), 0u);
    }
}

TEST(C3dStream, StopsAtTheEndOfTheSection)
{
    c3dtest::Bytes r;
    c3dtest::WriteGroup(r, "POINT", 1);
    // This record claims the rest of the one-block section and more.
    c3dtest::WriteParameter(r, "PAD", 1, 1, {}, "", 600);
    std::string bytes = Section(r.mBytes, 1);
    c3dtest::Bytes beyond;
    c3dtest::WriteParameter(beyond, "LABELS", 1, -1, {1}, "Z");
    // PAD's offset word lies at 512 + 4 + 10 + 5: its offset leads to 1131.
    bytes.resize(2048, '\0');
    // The section ends at 1024, so offset 1131 is outside it. A valid record is placed exactly
    // there, to show that reading stops because of the section's end and not because of unreadable
    // bytes.
    bytes.replace(1131, beyond.mBytes.size(), beyond.mBytes);
    StreamOver stream(bytes);
    const auto records = Records(stream);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_STREQ(records[1]->GetName(), "PAD");
}

TEST(C3dStream, CutsLongNamesAndKeepsTheNextRecord)
{
    // 128 characters: the length byte -128 (locked).
    for (size_t length : {40, 127, 128}) {
        // Names are cut to 31 characters, but the whole name must still be passed over, as the
        // offset word leading to the next record comes after it.
        c3dtest::Bytes r;
        const std::string longName(length, 'N');
        c3dtest::WriteParameter(r, longName, 1, 1, {}, std::string("\x01", 1));
        c3dtest::WriteParameter(r, "NEXT", 1, 1, {}, std::string("\x00", 1));
        StreamOver stream(Section(r.mBytes));
        const auto records = Records(stream);
        ASSERT_EQ(records.size(), 2u) << length;
        EXPECT_EQ(std::string(records[0]->GetName()), std::string(31, 'N'));
        // A negative length byte marks a locked record. 128 can only be stored as -128, so that
        // name also reads as locked.
        EXPECT_EQ(records[0]->IsLocked(), length == 128);
        EXPECT_STREQ(records[1]->GetName(), "NEXT");
    }
}

TEST(C3dStream, IgnoresDataBeyondTheRecordsBudget)
{
    // The size declared by the dimensions is checked against the bytes the record really has. Nine
    // factors of 255 already exceed 64 bits, so a plain product could wrap around to a small
    // number and pass the check.
    struct Case {
        const char* what;
        std::initializer_list<int> dims;
        int type;
    } const cases[] = {
        // 4 x 255^4 bytes declared in a record of a few bytes.
        {"dimensions of 16 GB", {255, 255, 255, 255}, 4},
        {"one element too many", {6}, -1},
        {"dimension product overflowing 64 bits",
         {255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255}, 2},
    };
    for (const Case& c : cases) {
        c3dtest::Bytes r;
        c3dtest::WriteParameter(r, "BIG", 1, c.type, c.dims, "abcd");
        c3dtest::WriteParameter(r, "NEXT", 1, 1, {}, std::string("\x01", 1));
        StreamOver stream(Section(r.mBytes));
        const auto records = Records(stream);
        ASSERT_EQ(records.size(), 2u) << c.what;
        ASSERT_TRUE(records[0]->GetData()) << c.what;
        // The oversized data are dropped, while the record and its offset stay valid, so NEXT is
        // still found.
        EXPECT_EQ(records[0]->GetData()->GetType(), 0u) << c.what;
        EXPECT_EQ(records[0]->GetData()->GetByteCount(), 0u) << c.what;
        EXPECT_STREQ(records[1]->GetName(), "NEXT") << c.what;
    }
}

TEST(C3dStream, TypedAccessorsConvertTheFirstElement)
{
    int16_t word = -7;
    // The data object works on the caller's variable: SetValue below changes word itself, so word
    // has to outlive it. Storing 12.9 as an integer drops the fraction.
    YC3dParameterData data(YC3dParameterData::kTypeInteger, {}, &word);
    EXPECT_EQ(data.GetValue<int32_t>(), -7);
    EXPECT_EQ(data.GetValue<double>(), -7.0);
    data.SetValue<double>(12.9);
    EXPECT_EQ(word, 12);
    YC3dParameterData text(YC3dParameterData::kTypeCharacter, {4});
    // At most 4 characters are taken, and the text ends at the control character: the z after it
    // is not kept, and spaces fill the rest.
    text.SetText("ab\x01zz", 4);
    EXPECT_EQ(std::string(text.GetCharData(), 4), "ab  ");
    EXPECT_EQ(text.GetValue<int>(), 'a');
    // Without any data the accessor answers 0 instead of reading an element.
    YC3dParameterData none;
    EXPECT_EQ(none.GetValue<float>(), 0.0f);
    EXPECT_EQ(C3dRoundUp(513, 512), 1024);
}
