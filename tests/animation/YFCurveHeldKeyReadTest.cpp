// A binary file's keys read straight from the bytes the file holds give the
// curve that reading them value by value through the file gives: the same
// keys to the bit, the same keys dropped, whatever the version, the kinds
// of keys and the damage.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "animation/YFCurve.h"
#include "animation/YFCurveInternal.h"
#include "fileio/native/YMoxFieldFile.h"
#include "support/MixedKeyCurve.h"
#include "support/TempDir.h"

namespace {

constexpr int64_t kSecond = YTime::kTicksPerSecond;

// One value of a key list as the test writes it.
struct Value {
    char kind; // 'C', 'I', 'F', 'L', 'D' or 'S'
    // Holds the payload of 'C', 'I' and 'L'; 'F' and 'D' use d, and 'S' uses neither. Both fields
    // exist at once, so changing the kind alone still gives a writable value: a Number turned into
    // 'L' writes its i, which is 0.
    int64_t i = 0;
    double d = 0.0;
};

Value Char(char c) { return {'C', c, 0.0}; }
Value Ticks(int64_t t) { return {'L', t, 0.0}; }
Value Number(double d) { return {'D', 0, d}; }

// Narrows to the kind's own size, so a value whose kind was swapped may lose its upper part: a
// tick count written as 'I' keeps its low 32 bits.
void Write(YMoxFieldFile& f, const Value& v)
{
    switch (v.kind) {
    case 'C': f.FieldWriteChar(static_cast<char>(v.i)); break;
    case 'I': f.FieldWriteInt(static_cast<int32_t>(v.i)); break;
    case 'F': f.FieldWriteFloat(static_cast<float>(v.d)); break;
    case 'L': f.FieldWriteInt64(v.i); break;
    case 'D': f.FieldWriteDouble(v.d); break;
    default: f.FieldWriteString("x"); break;
    }
}

// Generated key lists: keys of every form a version knows, then damage.
class KeyListMaker {
public:
    explicit KeyListMaker(uint32_t seed) : mRandom(seed) {}

    // Each key is a time, a value and a shape. The base time is -1, 0 or 1 second and each key
    // adds 1 to 40 thirtieths of a second, so times may start negative but strictly rise until
    // Damage touches them.
    std::vector<Value> Make(int keys, int version, char timeKind)
    {
        std::vector<Value> out;
        int64_t t = static_cast<int64_t>(Pick(3)) * kSecond - kSecond;
        for (int k = 0; k < keys; ++k) {
            t += static_cast<int64_t>(1 + Pick(40)) * (kSecond / 30);
            if (timeKind == 'L')
                out.push_back(Ticks(t));
            else
                out.push_back({timeKind, 0, static_cast<double>(t) / static_cast<double>(kSecond)});
            out.push_back(Number(Real()));
            AddShape(out, version);
        }
        return out;
    }

    // Changes a few values: a wrong letter, a value of another kind, a
    // value missing or added, a time out of order or at the smallest tick.
    void Damage(std::vector<Value>& values, int changes)
    {
        // Erasing can empty the list before the changes are used up, and Pick(0) would divide by
        // zero, so the size is tested on each pass.
        for (int c = 0; c < changes && !values.empty(); ++c) {
            // A reference into the vector, which erase and insert invalidate. Those cases turn it
            // into an offset before the call and do not touch it afterwards.
            Value& v = values[Pick(static_cast<uint32_t>(values.size()))];
            switch (Pick(8)) {
            case 0: v = Char("CLUABHIORTZspbqdtanrlx?"[Pick(23)]); break;
            case 1: v.kind = "IFS"[Pick(3)]; break; // a letter as an integer keeps its byte first
            // Only 'L' becomes 'D'; whatever else is picked becomes 'L', so a letter ends up as an
            // eight-byte integer holding its character code.
            case 7: v.kind = v.kind == 'L' ? 'D' : 'L'; break; // another kind of the same size
            case 2: values.erase(values.begin() + static_cast<long>(&v - values.data())); break;
            // Steps between keys are at most 40/30 of a second, so three seconds less puts a later
            // key of an undamaged list before the one in front of it.
            case 3:
                if (v.kind == 'L')
                    v.i -= 3 * kSecond;
                break;
            case 4:
                if (v.kind == 'L')
                    v.i = INT64_MIN;
                break;
            case 5: v = Number(Real()); break;
            // Reached when the pick is 6. The extra letter goes in front of the picked value and
            // shifts the rest of the list by one place.
            default: values.insert(values.begin() + static_cast<long>(&v - values.data()), Char('n')); break;
            }
        }
    }

    // Gives 0 to n - 1, so n must not be 0. Plain modulo over std::mt19937, whose sequence the
    // standard fixes, makes a seed give the same lists with any standard library; the standard
    // distributions do not promise that.
    uint32_t Pick(uint32_t n) { return static_cast<uint32_t>(mRandom() % n); }

private:
    // Runs from -25.0 to 24.875 in steps of an eighth. Such numbers are exact in both float and
    // double, so storing one as 'F' loses nothing.
    double Real() { return static_cast<double>(static_cast<int>(Pick(400))) * 0.125 - 25.0; }

    void AddWeights(std::vector<Value>& out)
    {
        // The letter settles how many weights follow: two after 'a', one after 'r' or 'l', none
        // after 'n' or 'x'. Weights run from 0.05 to 1.15, so some lie above the 0.99 at which a
        // key clamps them.
        const char letter = "nrlax"[Pick(5)];
        out.push_back(Char(letter));
        const int weights = letter == 'a' ? 2 : letter == 'r' || letter == 'l' ? 1 : 0;
        for (int w = 0; w < weights; ++w)
            out.push_back(Number(0.05 + 0.1 * Pick(12)));
    }

    void AddShape(std::vector<Value>& out, int version)
    {
        // Picks 2 and 3 both go on to the 'U' shapes below. Pick 4, the older letters, can come up
        // only below version 4000, which includes 0, the curve written without a version field.
        switch (Pick(version < 4000 ? 5 : 4)) {
        case 0: {
            out.push_back(Char("ACZ"[Pick(3)]));
            // The mode letter is left out one time in three. The value in its place is then the
            // next key's time, so a reader has to look at it before taking it for a mode.
            if (Pick(3) != 0)
                out.push_back(Char("nsq"[Pick(3)]));
            return;
        }
        case 1: out.push_back(Char('L')); return;
        case 4: {
            // The older cubic letters and their forms.
            const char letter = "BHIORT"[Pick(6)];
            out.push_back(Char(letter));
            if (letter == 'T') {
                for (int j = 0; j < 3; ++j)
                    out.push_back(Number(Real()));
                return;
            }
            const char form = "AaBbUu"[Pick(6)];
            out.push_back(Char(form));
            const int numbers = form == 'A' || form == 'a' ? 0 : form == 'B' || form == 'b' ? 2 : 1;
            for (int j = 0; j < numbers; ++j)
                out.push_back(Number(Real()));
            return;
        }
        default: break;
        }
        out.push_back(Char('U'));
        const char letter = "aAsSbBdDpPqQtTx"[Pick(15)];
        out.push_back(Char(letter));
        int numbers = 0;
        // From 4002 on a weight letter closes the shape unless the switch says otherwise. So 's'
        // takes two numbers in 4001, and two numbers plus weights in 4002; 'a' takes a number in
        // 4000 alone; 'p' and 'q' carry weights in any version.
        bool weights = version >= 4002;
        switch (letter) {
        case 'a':
        case 'A': numbers = version == 4000 ? 1 : 0; weights = false; break;
        case 'd':
        case 'D': numbers = 1; break;
        case 't':
        case 'T': numbers = 3; weights = false; break;
        case 'p':
        case 'P':
        case 'q':
        case 'Q': numbers = 2; weights = true; break;
        case 'x': weights = false; break;
        default: numbers = 2; break;
        }
        for (int j = 0; j < numbers; ++j)
            out.push_back(Pick(3) == 0 ? Number(0.0) : Number(Real()));
        if (weights)
            AddWeights(out);
    }

    std::mt19937 mRandom;
};

// The key count and the values are given separately, so the two can disagree. The file name is
// fixed: a second call with the same folder replaces the file, and a path returned earlier then
// leads to the new content.
std::string WriteCurve(const moxtest::TempDir& dir, int version, int count, const std::vector<Value>& values)
{
    const std::string path = dir.File("held.mox");
    YMoxFieldFile f;
    EXPECT_TRUE(f.ProjectCreate(path.c_str(), true));
    f.FieldWriteBegin("Default");
    f.FieldWriteDouble(4.0);
    f.FieldWriteEnd();
    if (version) {
        f.FieldWriteBegin("KeyVer");
        f.FieldWriteInt(version);
        f.FieldWriteEnd();
    }
    f.FieldWriteBegin("KeyCount");
    f.FieldWriteInt(count);
    f.FieldWriteEnd();
    f.FieldWriteBegin("Key");
    for (const Value& v : values)
        Write(f, v);
    f.FieldWriteEnd();
    // These fields follow the key list and Describe prints what was read from them, so a key read
    // that leaves the file at the wrong place can show up in the comparison.
    f.FieldWriteBegin("Post-Extrapolation");
    f.FieldWriteBlockBegin();
    f.FieldWriteBegin("Type");
    f.FieldWriteChar('R');
    f.FieldWriteEnd();
    f.FieldWriteBegin("Repetition");
    f.FieldWriteInt(3);
    f.FieldWriteEnd();
    f.FieldWriteBlockEnd();
    f.FieldWriteEnd();
    f.FieldWriteBegin("Color");
    for (double c : {0.25, 0.5, 0.75})
        f.FieldWriteDouble(c);
    f.FieldWriteEnd();
    EXPECT_TRUE(f.ProjectClose());
    return path;
}

// Opens the file to read the curve from.
using Opener = std::function<bool(YMoxFieldFile&)>;

// The curve read from the file, straight from its bytes or value by value.
std::unique_ptr<YFCurve> Read(const Opener& open, bool held, int* error)
{
    // Lives until the function returns and so spans the whole RetrieveNewCurve call. In an inner
    // scope it would be gone before the read, and both reads would take the same path.
    std::unique_ptr<yfcurve::ValueByValueKeyReads> valueByValue;
    if (!held)
        valueByValue = std::make_unique<yfcurve::ValueByValueKeyReads>();
    YMoxFieldFile file;
    EXPECT_TRUE(open(file));
    std::unique_ptr<YFCurve> c(YFCurve::RetrieveNewCurve(file, false, true));
    *error = file.GetLastErrorID();
    return c;
}

Opener FromPath(const std::string& path)
{
    // Captures the path by value, so the opener stays valid after the caller's string is gone and
    // can be called once for each of the two reads.
    return [path](YMoxFieldFile& f) { return f.ProjectOpen(path.c_str()); };
}

std::unique_ptr<YFCurve> Read(const std::string& path, bool held, int* error)
{
    return Read(FromPath(path), held, error);
}

template <class T>
uint64_t Bits(T value)
{
    // Starts from zero because a 4-byte float fills only half of it. Comparing bits tells 0.0 from
    // -0.0 and lets a NaN equal itself, which == on the numbers would not do. T must not exceed
    // eight bytes.
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof value);
    return bits;
}

// Every stored part of every key, and the curve's other fields.
std::string Describe(const YFCurve& c)
{
    std::string s = std::to_string(c.KeyGetCount()) + " keys, default " + std::to_string(Bits(c.GetValue())) +
                    ", post " + std::to_string(c.GetPostExtrapolation()) + "x" +
                    std::to_string(c.GetPostExtrapolationCount()) + ", colour " + std::to_string(Bits(c.GetColor()[2])) +
                    "\n";
    for (int i = 0; i < c.KeyGetCount(); ++i) {
        const YFCurveKey& k = c.GetKey(i);
        s += std::to_string(i) + ": " + std::to_string(k.GetTime().Get()) + " " + std::to_string(Bits(k.GetValue())) +
             " flags " + std::to_string(k.GetFlags()) + " data " + std::to_string(Bits(k.GetDataPointer()[0])) + " " +
             std::to_string(Bits(k.GetDataPointer()[1]));
        // Parts 2 to 5 are printed as the stored 16-bit words, without scaling to float, so a
        // difference of one unit is visible.
        for (int w = 2; w <= 5; ++w)
            s += " " + std::to_string(k.GetDataWord(w));
        s += "\n";
    }
    return s;
}

// The curve read both ways, described; empty when they differ.
std::string SameReads(const Opener& open, const std::string& what)
{
    int heldError = 0, plainError = 0;
    std::unique_ptr<YFCurve> held = Read(open, true, &heldError);
    std::unique_ptr<YFCurve> plain = Read(open, false, &plainError);
    EXPECT_TRUE(held && plain) << what;
    // EXPECT_TRUE does not leave the function, so this return keeps a missing curve from being
    // dereferenced below.
    if (!held || !plain)
        return std::string();
    // The errors only have to agree, not be zero: a damaged list may leave one, as long as both
    // reads leave the same.
    EXPECT_EQ(heldError, plainError) << what;
    const std::string described = Describe(*held);
    EXPECT_EQ(described, Describe(*plain)) << what;
    return described == Describe(*plain) ? described : std::string();
}

void ExpectSameReads(const std::string& path, const std::string& what)
{
    static_cast<void>(SameReads(FromPath(path), what));
}

TEST(YFCurveHeldKeyReadTest, GeneratedKeyListsReadAsValueByValue)
{
    moxtest::TempDir dir;
    KeyListMaker maker(20261217);
    const int versions[] = {0, 3999, 4000, 4001, 4002, 4003, 4004, 4005};
    // The remainders taken below, by 8, 7, 3, 5 and 11, share no factor, so over 800 rounds each
    // version meets each damage level, the mid-key cuts and the lowered counts.
    for (int round = 0; round < 800; ++round) {
        const int version = versions[round % 8];
        const int keys = static_cast<int>(maker.Pick(60));
        const char timeKind = round % 7 == 3 ? "DFI"[maker.Pick(3)] : 'L';
        std::vector<Value> values = maker.Make(keys, version, timeKind);
        // Clean lists, lightly and heavily damaged ones.
        maker.Damage(values, round % 3 == 0 ? 0 : static_cast<int>(maker.Pick(round % 3 == 1 ? 3 : 25)));
        // A list that ends mid-key.
        if (round % 5 == 4 && !values.empty())
            values.resize(values.size() - 1 - maker.Pick(static_cast<uint32_t>(values.size())));
        // Every eleventh round announces 0 to keys keys, so the list can hold more than the count
        // says. The + 1 makes keys itself possible and keeps the argument above 0 when there are
        // no keys.
        const int count = round % 11 == 10 ? static_cast<int>(maker.Pick(static_cast<uint32_t>(keys) + 1)) : keys;
        const std::string what = "round " + std::to_string(round) + " version " + std::to_string(version);
        ExpectSameReads(WriteCurve(dir, version, count, values), what);
        if (HasFailure())
            return;
    }
}

// The curve's records in a file of the older layout (no header extension,
// no footer) in either byte order, as bytes to read from memory.
class HandBuiltCurve {
public:
    HandBuiltCurve(bool big, int version, int count, const std::vector<Value>& values) : mBig(big)
    {
        const std::string magic = "Vostrel MOX Binary  ";
        mOut.assign(magic.begin(), magic.end());
        mOut.push_back(0x00);
        mOut.push_back(0x1A);
        // Announces the order of the integers that follow, so it must match what Put and PutAt do
        // with mBig.
        mOut.push_back(big ? 1 : 0);
        Put(6000, 4);
        Record("Default", {Number(4.0)});
        if (version)
            Record("KeyVer", {{'I', version, 0.0}});
        Record("KeyCount", {{'I', count, 0.0}});
        Record("Key", values);
        // Thirteen zeros are as long as a record head with an empty name: 12 bytes for end, count
        // and length, and one for the name's length.
        mOut.insert(mOut.end(), 13, 0);
    }
    // The opener keeps a pointer to this object and hands out its buffer, so the object must
    // outlive it.
    Opener Open() const
    {
        return [this](YMoxFieldFile& f) { return f.OpenMemory(mOut.data(), static_cast<int64_t>(mOut.size())); };
    }

private:
    // Shifts out one byte at a time, so the result does not depend on the machine's own order.
    // 6000 is 0x1770: little-endian gives 70 17 00 00, big-endian 00 00 17 70.
    void Put(uint64_t v, int bytes)
    {
        for (int i = 0; i < bytes; ++i)
            mOut.push_back(static_cast<unsigned char>(v >> (8 * (mBig ? bytes - 1 - i : i))));
    }
    void PutAt(size_t at, uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            mOut[at + static_cast<size_t>(mBig ? 3 - i : i)] = static_cast<unsigned char>(v >> (8 * i));
    }
    void Record(const std::string& name, const std::vector<Value>& values)
    {
        const size_t at = mOut.size();
        mOut.insert(mOut.end(), 12, 0); // end, count and length, set below
        mOut.push_back(static_cast<unsigned char>(name.size()));
        mOut.insert(mOut.end(), name.begin(), name.end());
        const size_t start = mOut.size();
        for (const Value& v : values) {
            mOut.push_back(static_cast<unsigned char>(v.kind));
            uint64_t bits = 0;
            switch (v.kind) {
            case 'C': Put(static_cast<uint64_t>(v.i), 1); break;
            case 'I': Put(static_cast<uint64_t>(v.i), 4); break;
            case 'F': {
                const float f = static_cast<float>(v.d);
                uint32_t b = 0;
                std::memcpy(&b, &f, 4);
                Put(b, 4);
                break;
            }
            case 'L': Put(static_cast<uint64_t>(v.i), 8); break;
            case 'D': std::memcpy(&bits, &v.d, 8); Put(bits, 8); break;
            default: Put(1, 4); mOut.push_back('x'); break;
            }
        }
        // The end is an offset from the start of the file; the length covers the values alone.
        // "Default" follows the 27 header bytes: its values start at 27 + 12 + 1 + 7 = 47 and one
        // 9-byte number follows, so the end is 56, the count 1 and the length 9.
        PutAt(at, static_cast<uint32_t>(mOut.size()));
        PutAt(at + 4, static_cast<uint32_t>(values.size()));
        PutAt(at + 8, static_cast<uint32_t>(mOut.size() - start));
    }

    bool mBig;
    std::vector<unsigned char> mOut;
};

// The same lists in a file of either byte order, held in memory: each read
// both ways, and the two orders giving one curve.
TEST(YFCurveHeldKeyReadTest, KeyListsOfEitherByteOrderInMemoryReadAsValueByValue)
{
    KeyListMaker maker(6000);
    const int versions[] = {3999, 4002, 4004, 4005};
    for (int round = 0; round < 120; ++round) {
        const int version = versions[round % 4];
        const int keys = 20 + static_cast<int>(maker.Pick(30));
        std::vector<Value> values = maker.Make(keys, version, 'L');
        maker.Damage(values, round % 2 == 0 ? 0 : static_cast<int>(maker.Pick(6)));
        const std::string what = "round " + std::to_string(round) + " version " + std::to_string(version);
        const HandBuiltCurve little(false, version, keys, values);
        const HandBuiltCurve big(true, version, keys, values);
        const std::string fromLittle = SameReads(little.Open(), what + " little-endian");
        const std::string fromBig = SameReads(big.Open(), what + " big-endian");
        // A failed pair gives an empty string, and two empty strings would compare equal, so the
        // next check is not enough by itself.
        EXPECT_FALSE(fromLittle.empty()) << what;
        EXPECT_EQ(fromLittle, fromBig) << what;
        if (HasFailure())
            return;
    }
}

// Lists of linear keys around one key of a given shape, read both ways.
TEST(YFCurveHeldKeyReadTest, KeysOfOddShapesAmongPlainKeysReadAsValueByValue)
{
    // The letter is the low byte of a 4-byte integer. Stored low byte first, the payload begins
    // with the same byte as a real letter, and only the kind tells the two apart.
    const Value intLetter{'I', 'a', 0.0};
    const Value intMode{'I', 'n', 0.0};
    const struct {
        const char* what;
        std::vector<Value> shape; // after the key's time and value
    } cases[] = {
        {"a tangent letter written as an integer", {Char('U'), intLetter}},
        {"a constant mode written as an integer", {Char('C'), intMode}},
        {"a weight letter written as an integer", {Char('U'), Char('s'), Number(1.0), Number(2.0), intLetter}},
        {"an auto key with parameters after a constant key", {Char('U'), Char('p'), Number(0.5), Number(0.25), Char('n')}},
    };
    moxtest::TempDir dir;
    for (const auto& c : cases) {
        // With 0 the shape opens the list. With 1 and 3 the key just before it is made constant,
        // and the remaining keys are linear.
        for (int before : {0, 1, 3}) {
            std::vector<Value> values;
            for (int k = 0; k < 12; ++k) {
                values.push_back(Ticks(k * kSecond));
                values.push_back(Number(k));
                if (k == before) {
                    values.insert(values.end(), c.shape.begin(), c.shape.end());
                } else if (k + 1 == before) {
                    values.push_back(Char('C'));
                } else {
                    values.push_back(Char('L'));
                }
            }
            ExpectSameReads(WriteCurve(dir, 4004, 12, values), std::string(c.what) + " at key " + std::to_string(before));
        }
    }
}

size_t EncodedSize(const Value& v)
{
    // One byte for the kind plus the payload: 1 for a letter, 4 for 'I' and 'F', 8 for 'L' and
    // 'D', and for a string a 4-byte length and the single 'x' that Write gives it.
    switch (v.kind) {
    case 'C': return 2;
    case 'I':
    case 'F': return 5;
    case 'S': return 6;
    default: return 9;
    }
}

// The file with its "Key" record told to hold only its first values: the
// count lowered (the values behind stay in the list), or the length too
// (they follow the list).
void CutKeyList(const std::string& path, uint32_t count, uint32_t length, bool cutLength)
{
    std::string bytes;
    {
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Searches for the length byte 3 together with the name, because "KeyVer" and "KeyCount" also
    // start with "Key" but have lengths 6 and 8.
    const size_t name = bytes.find(std::string("\x03Key", 4));
    ASSERT_NE(name, std::string::npos);
    const size_t header = name - 12;
    for (int b = 0; b < 4; ++b) {
        // The head holds end, count and length, four bytes each, low byte first. The end at offset
        // 0 is left alone, so the record still spans its old bytes and the fields after it stay
        // where they were.
        bytes[header + 4 + static_cast<size_t>(b)] = static_cast<char>(count >> (8 * b));
        if (cutLength)
            bytes[header + 8 + static_cast<size_t>(b)] = static_cast<char>(length >> (8 * b));
    }
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

TEST(YFCurveHeldKeyReadTest, ListsEndingMidKeyBeforeTheirBytesReadAsValueByValue)
{
    moxtest::TempDir dir;
    KeyListMaker maker(4004);
    const std::vector<Value> values = maker.Make(30, 4004, 'L');
    size_t length = 0;
    // length is the encoded size of the first cut values: a time and a value make 9 + 9 = 18 at
    // cut 2. It grows only after both passes have used it, and the last cut leaves the list whole.
    for (uint32_t cut = 0; cut <= values.size(); ++cut) {
        for (bool cutLength : {false, true}) {
            // Written anew for each pass, since CutKeyList patches the file in place.
            const std::string path = WriteCurve(dir, 4004, 30, values);
            CutKeyList(path, cut, static_cast<uint32_t>(length), cutLength);
            ExpectSameReads(path, "cut at value " + std::to_string(cut) + (cutLength ? " with its length" : ""));
            if (HasFailure())
                return;
        }
        if (cut < values.size())
            length += EncodedSize(values[cut]);
    }
}

TEST(YFCurveHeldKeyReadTest, AMixedCurveWrittenByTheLibraryReadsAsValueByValue)
{
    moxtest::TempDir dir;
    for (bool autoBreak : {true, false}) {
        YFCurve c;
        moxtest::FillMixedKeys(c, 3000, autoBreak);
        const std::string path = dir.File("mixed.mox");
        {
            YMoxFieldFile f;
            ASSERT_TRUE(f.ProjectCreate(path.c_str(), true));
            c.Store(f, false, true, false);
            ASSERT_TRUE(f.ProjectClose());
        }
        ExpectSameReads(path, autoBreak ? "auto break" : "no auto break");
        int error = 0;
        std::unique_ptr<YFCurve> held = Read(path, true, &error);
        ASSERT_TRUE(held);
        // The comparison alone would also pass if both reads lost the same keys, so the count is
        // checked against what was filled in.
        EXPECT_EQ(held->KeyGetCount(), 3000);
    }
}

} // namespace
