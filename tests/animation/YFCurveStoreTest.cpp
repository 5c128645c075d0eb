// Curves in the native file: fields and key letters written, round trips in
// both encodings, the older key versions and damaged keys.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "animation/YFCurve.h"
#include "fileio/native/YMoxFieldFile.h"
#include "fileio/native/YMoxFileFormat.h"
#include "support/FileBytes.h"
#include "support/MixedKeyCurve.h"
#include "support/TempDir.h"
#include "support/TestSupport.h"

namespace {

constexpr int64_t kSecond = YTime::kTicksPerSecond;
using K = YFCurveKey;
using Writer = std::function<void(YMoxFieldFile&)>;

std::string WriteFile(const moxtest::TempDir& dir, bool binary, const Writer& fill)
{
    const std::string path = dir.File(binary ? "curve_b.mox" : "curve_a.mox");
    YMoxFieldFile file;
    EXPECT_TRUE(file.ProjectCreate(path.c_str(), binary));
    fill(file);
    EXPECT_EQ(file.GetLastErrorID(), -1) << file.GetLastErrorString();
    EXPECT_TRUE(file.ProjectClose());
    return path;
}

std::unique_ptr<YFCurve> ReadFile(const std::string& path, bool withColor = true)
{
    YMoxFieldFile file;
    EXPECT_TRUE(file.ProjectOpen(path.c_str())) << file.GetLastErrorString();
    return std::unique_ptr<YFCurve>(YFCurve::RetrieveNewCurve(file, false, withColor));
}

// The curve read back from an ASCII file of the given fields.
std::unique_ptr<YFCurve> ReadText(const moxtest::TempDir& dir, const char* name, const std::string& fields)
{
    const std::string path = dir.File(name);
    moxtest::WriteAll(path, "; MOX 6.0.0 project file\n" + fields);
    return ReadFile(path);
}

// The document part of an ASCII file: everything after the "Creator" line.
std::string Document(const std::string& text)
{
    const std::string marker = std::string("\nCreator: \"") + moxfmt::kCreatorText + "\"\n";
    const size_t at = text.find(marker);
    EXPECT_NE(at, std::string::npos);
    return at == std::string::npos ? text : text.substr(at + marker.size());
}

// A curve with every kind of key the writer has a letter for.
void FillEveryLetter(YFCurve& c)
{
    c.SetValue(-1.5f);
    for (int i = 0; i < 10; ++i)
        c.KeyAppend(YTime(i * kSecond), static_cast<float>(i % 3));
    c.KeySet(0, YTime(0), 0.0f, K::eInterpolationConstant, K::eConstantStandard, 0, 0);
    c.KeySet(1, YTime(kSecond), 1.0f, K::eInterpolationConstant, K::eConstantNext, 0, 0);
    c.KeySet(2, YTime(2 * kSecond), 2.0f, K::eInterpolationLinear, 0, 0, 0);
    c.KeySetTCB(3, YTime(3 * kSecond), 0.0f, 0.25f, -0.5f, 0.75f);
    c.KeySet(4, YTime(4 * kSecond), 1.0f, K::eInterpolationCubic, K::eTangentUser, 1.5f, -2.0f, K::eWeightedRight,
             0.5f, 1.0f / 3.0f, 0, 0);
    c.KeySet(5, YTime(5 * kSecond), 2.0f, K::eInterpolationCubic, K::eTangentBreak, 0.5f, 0.25f, K::eWeightedAll,
             0.2f, 0.7f, 0, 0);
    // Auto parameters that cancel across each key ('p' keys read back as
    // auto only then); a plain 'a' key carries no weights, so it ends the curve.
    c.KeySet(6, YTime(6 * kSecond), 0.0f, K::eInterpolationCubic, K::eTangentAuto, -0.25f, -20.0f);
    c.KeySet(7, YTime(7 * kSecond), 1.0f, K::eInterpolationCubic, K::eTangentAuto, 20.0f, -20.0f,
             K::eWeightedNextLeft, 1.0f / 3.0f, 0.4f, 0, 0);
    c.KeySet(8, YTime(8 * kSecond), 2.0f, K::eInterpolationCubic, K::eTangentAutoBreak, 50.0f, 10.0f);
    c.KeySet(9, YTime(9 * kSecond), 0.0f, K::eInterpolationCubic, K::eTangentAuto, 0.0f, 0.0f);
    c.SetPreExtrapolation(YFCurve::eExtrapolationRepetition);
    c.SetPreExtrapolationCount(-1);
    c.SetPostExtrapolation(YFCurve::eExtrapolationMirror);
    c.SetPostExtrapolationCount(2);
    const float color[3] = {0.25f, 0.5f, 1.0f};
    c.SetColor(color);
}

void ExpectSameKeys(const YFCurve& a, const YFCurve& b)
{
    ASSERT_EQ(a.KeyGetCount(), b.KeyGetCount());
    for (int i = 0; i < a.KeyGetCount(); ++i) {
        const K& x = a.GetKey(i);
        const K& y = b.GetKey(i);
        EXPECT_EQ(x.GetTime(), y.GetTime()) << i;
        EXPECT_EQ(x.GetValue(), y.GetValue()) << i;
        EXPECT_EQ(x.GetFlags(), y.GetFlags()) << i;
        EXPECT_EQ(x.GetDataFloat(0), y.GetDataFloat(0)) << i;
        if (i < a.KeyGetCount() - 1) {
            EXPECT_EQ(x.GetDataFloat(1), y.GetDataFloat(1)) << i;
            EXPECT_EQ(a.KeyGetLeftDerivative(i + 1), b.KeyGetLeftDerivative(i + 1)) << i;
        }
        EXPECT_EQ(a.KeyGetRightDerivative(i), b.KeyGetRightDerivative(i)) << i;
        EXPECT_EQ(a.KeyGetRightTangentWeight(i), b.KeyGetRightTangentWeight(i)) << i;
        EXPECT_EQ(a.KeyGetLeftTangentWeight(i), b.KeyGetLeftTangentWeight(i)) << i;
    }
}

TEST(YFCurveStoreTest, EveryKeyLetterRoundTripsInBothEncodings)
{
    moxtest::TempDir dir;
    YFCurve c;
    FillEveryLetter(c);
    for (bool binary : {true, false}) {
        const std::string path = WriteFile(dir, binary, [&](YMoxFieldFile& f) { c.Store(f, false, true); });
        std::unique_ptr<YFCurve> back = ReadFile(path);
        ASSERT_TRUE(back) << binary;
        EXPECT_EQ(back->GetValue(), -1.5f);
        ExpectSameKeys(c, *back);
        EXPECT_EQ(back->GetPreExtrapolation(), YFCurve::eExtrapolationRepetition);
        EXPECT_EQ(back->GetPreExtrapolationCount(), -1);
        EXPECT_EQ(back->GetPostExtrapolation(), YFCurve::eExtrapolationMirror);
        EXPECT_EQ(back->GetPostExtrapolationCount(), 2);
        EXPECT_EQ(back->GetColor()[0], 0.25f);
        EXPECT_EQ(back->GetColor()[2], 1.0f);
        for (int s = -30; s < 130; ++s)
            EXPECT_EQ(back->Evaluate(YTime(s * kSecond / 10)), c.Evaluate(YTime(s * kSecond / 10))) << s;
    }
}

TEST(YFCurveStoreTest, WritesTheKeyLettersAsText)
{
    moxtest::TempDir dir;
    YFCurve c;
    FillEveryLetter(c);
    const std::string path = WriteFile(dir, false, [&](YMoxFieldFile& f) { c.Store(f); });
    const std::string doc = Document(moxtest::ReadAll(path));
    // Worked by hand from the key table above: time, value, letters, data.
    const std::string expected =
        "Default: -1.5\n"
        "KeyVer: 4004\n"
        "KeyCount: 10\n"
        "Key: 0,0,C,s,46186158000,1,C,n,92372316000,2,L,138558474000,0,U,t,0.25,-0.5,0.75,"
        "184744632000,1,U,s,1.5,-2,r,0.499949991703033,230930790000,2,U,b,0.5,0.25,a,0.199919998645782,"
        "0.699970006942749,277116948000,0,U,p,-0.25,-20,n,323303106000,1,U,p,20,-20,l,0.399939984083176,"
        "369489264000,2,U,q,50,10,n,415675422000,0,U,a\n"
        "Pre-Extrapolation:  {\n    Type: R\n    Repetition: -1\n}\n"
        "Post-Extrapolation:  {\n    Type: M\n    Repetition: 2\n}\n";
    std::string flat = doc;
    // The writer folds long value lists before a comma; join the lines.
    for (size_t at; (at = flat.find("\n    ,")) != std::string::npos;)
        flat.erase(at, 5);
    EXPECT_EQ(flat, expected);
}

TEST(YFCurveStoreTest, FieldsOfSmallCurves)
{
    moxtest::TempDir dir;
    YFCurve none;
    none.SetValue(2.5f);
    std::string doc = Document(moxtest::ReadAll(WriteFile(dir, false, [&](YMoxFieldFile& f) { none.Store(f, false, true); })));
    EXPECT_EQ(doc, "Default: 2.5\nColor: 1,1,1\n");
    YFCurve c;
    c.SetValue(0.5f);
    c.KeyAppend(YTime(0), 1.0f);
    c.KeySetInterpolation(0, K::eInterpolationLinear);
    c.KeyAppend(YTime(kSecond), 2.0f);
    c.SetPreExtrapolation(YFCurve::eExtrapolationConstant); // constant, count 0: no field
    c.SetPostExtrapolation(YFCurve::eExtrapolationRepetition);
    c.SetPostExtrapolationCount(-1);
    doc = Document(moxtest::ReadAll(WriteFile(dir, false, [&](YMoxFieldFile& f) { c.Store(f); })));
    EXPECT_EQ(doc, "Default: 0.5\nKeyVer: 4004\nKeyCount: 2\nKey: 0,1,L,46186158000,2,U,a\n"
                   "Post-Extrapolation:  {\n    Type: R\n    Repetition: -1\n}\n");
    doc = Document(moxtest::ReadAll(WriteFile(dir, false, [&](YMoxFieldFile& f) { c.Store(f, true); })));
    EXPECT_EQ(doc, "Default: 0.5\n");
    // An extrapolation type outside 1 to 4 is written as '0'.
    c.SetPostExtrapolation(7);
    doc = Document(moxtest::ReadAll(WriteFile(dir, false, [&](YMoxFieldFile& f) { c.Store(f); })));
    EXPECT_NE(doc.find("    Type: 0\n"), std::string::npos) << doc;
    std::unique_ptr<YFCurve> back = ReadFile(dir.File("curve_a.mox"));
    EXPECT_EQ(back->GetPostExtrapolation(), 0);
    EXPECT_EQ(back->Evaluate(YTime(5 * kSecond)), 2.0f); // acts as constant
}

// Offset of the first document record of a binary file: the end offset of
// the section's "Creator" identity record (the second one in the file).
size_t DocumentStart(const std::string& b)
{
    const std::string creator("\x07" "Creator", 8);
    const size_t first = b.find(creator);
    const size_t second = b.find(creator, first + 1);
    EXPECT_NE(second, std::string::npos);
    const unsigned char* p = reinterpret_cast<const unsigned char*>(b.data()) + second - 12;
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<size_t>(p[3]) << 24);
}

std::string U32(uint32_t v)
{
    return std::string{static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                       static_cast<char>(v >> 24)};
}

std::string Bits(const void* p, size_t n) { return std::string(static_cast<const char*>(p), n); }

std::string D(double v) { return "D" + Bits(&v, 8); }
std::string L(int64_t v) { return "L" + Bits(&v, 8); }
std::string I(int32_t v) { return "I" + Bits(&v, 4); }
std::string C(char c) { return std::string("C") + c; }
// A derivative as a user key holds it, in single precision.
double AsFloat(double v) { return static_cast<double>(static_cast<float>(v)); }

// One record: end offset, value count, length of the values, name, values.
std::string Record(size_t at, const std::string& name, int count, const std::string& values)
{
    const size_t end = at + 13 + name.size() + values.size();
    return U32(static_cast<uint32_t>(end)) + U32(static_cast<uint32_t>(count)) +
           U32(static_cast<uint32_t>(values.size())) + std::string(1, static_cast<char>(name.size())) + name + values;
}

TEST(YFCurveStoreTest, WritesHandCheckedBinaryRecords)
{
    moxtest::TempDir dir;
    YFCurve c;
    c.SetValue(0.5f);
    c.KeyAppend(YTime(0), 1.0f);
    c.KeySetInterpolation(0, K::eInterpolationLinear);
    c.KeyAppend(YTime(kSecond), 2.0f);
    c.KeySetInterpolation(1, K::eInterpolationConstant);
    c.KeySetConstantMode(1, K::eConstantStandard); // the auto bit doubles as the next mode
    const std::string b = moxtest::ReadAll(WriteFile(dir, true, [&](YMoxFieldFile& f) { c.Store(f); }));
    size_t at = DocumentStart(b);
    std::string expected;
    for (const auto& [name, count, values] :
         std::vector<std::tuple<std::string, int, std::string>>{
             {"Default", 1, D(0.5)},
             {"KeyVer", 1, I(4004)},
             {"KeyCount", 1, I(2)},
             {"Key", 7, L(0) + D(1.0) + C('L') + L(kSecond) + D(2.0) + C('C') + C('s')}}) {
        const std::string r = Record(at, name, count, values);
        expected += r;
        at += r.size();
    }
    EXPECT_EQ(b.substr(DocumentStart(b), expected.size()), expected);
}

TEST(YFCurveStoreTest, WritesTheRecordOfALongCurve)
{
    // Keys filling more than one output buffer of the file.
    constexpr int kKeys = 20000;
    moxtest::TempDir dir;
    YFCurve c;
    std::string keys;
    for (int i = 0; i < kKeys; ++i) {
        c.KeyAppend(YTime(i * kSecond), static_cast<float>(i));
        const bool linear = i % 2 == 0;
        c.KeySetInterpolation(i, linear ? K::eInterpolationLinear : K::eInterpolationConstant);
        if (!linear)
            c.KeySetConstantMode(i, K::eConstantNext);
        keys += L(i * kSecond) + D(i) + (linear ? C('L') : C('C') + C('n'));
    }
    const std::string b = moxtest::ReadAll(WriteFile(dir, true, [&](YMoxFieldFile& f) { c.Store(f); }));
    const size_t at = DocumentStart(b);
    std::string expected = Record(at, "Default", 1, D(0.0));
    expected += Record(at + expected.size(), "KeyVer", 1, I(4004));
    expected += Record(at + expected.size(), "KeyCount", 1, I(kKeys));
    expected += Record(at + expected.size(), "Key", kKeys / 2 * 7, keys);
    EXPECT_TRUE(b.substr(at, expected.size()) == expected);
}

TEST(YFCurveStoreTest, WritesTheRecordOfALongCurveOfItsLargestKeys)
{
    // Broken auto keys with both weights, the longest key (60 bytes), past
    // the first output buffer's end; a field of 1 to 30 characters before
    // them moves that end through every place inside a key.
    constexpr int kKeys = 5000;
    YFCurve c;
    std::string keys;
    for (int i = 0; i < kKeys; ++i) {
        c.KeyAppend(YTime(i * kSecond), static_cast<float>(i));
        K& k = c.GetKey(i);
        k.SetTangentMode(K::eTangentAutoBreak);
        k.SetDataFloat(0, 0.5f);
        k.SetDataFloat(1, -2.0f);
        k.SetTangentWeightMode(K::eWeightedAll);
        k.SetDataWord(2, 2500);
        k.SetDataWord(3, static_cast<int16_t>(i % 9000 + 1));
        const double weight3 = static_cast<float>(i % 9000 + 1) * 0.00010001f;
        keys += L(i * kSecond) + D(i) + C('U') + C('q') + D(0.5) + D(-2.0) + C('a') + D(2500 * 0.00010001f) +
                D(weight3);
    }
    for (int pad = 1; pad <= 30; ++pad) {
        moxtest::TempDir dir;
        const std::string b = moxtest::ReadAll(WriteFile(dir, true, [&](YMoxFieldFile& f) {
            f.FieldWriteBegin("Pad");
            for (int i = 0; i < pad; ++i)
                f.FieldWriteChar('x');
            f.FieldWriteEnd();
            c.Store(f);
        }));
        const size_t at = DocumentStart(b);
        std::string padding;
        for (int i = 0; i < pad; ++i)
            padding += C('x');
        std::string expected = Record(at, "Pad", pad, padding);
        expected += Record(at + expected.size(), "Default", 1, D(0.0));
        expected += Record(at + expected.size(), "KeyVer", 1, I(4004));
        expected += Record(at + expected.size(), "KeyCount", 1, I(kKeys));
        expected += Record(at + expected.size(), "Key", kKeys * 9, keys);
        EXPECT_TRUE(b.substr(at, expected.size()) == expected) << pad;
    }
}

TEST(YFCurveStoreTest, AnAutoKeyAfterTheLastKeyOfABlockWithANextLeftWeightKeepsThatWeight)
{
    // Key 24 ends the first block of 25 keys; with its next-left weight,
    // key 25 (a bare auto key, 'a' elsewhere) must be written 'p', or the
    // weight would be cleared when it is read.
    constexpr int kKeys = 60;
    moxtest::TempDir dir;
    YFCurve c;
    for (int i = 0; i < kKeys; ++i)
        c.KeyAppend(YTime(i * kSecond), static_cast<float>(i % 2));
    c.KeySet(24, YTime(24 * kSecond), 0.0f, K::eInterpolationCubic, K::eTangentAuto, 0.0f, 0.0f,
             K::eWeightedNextLeft, 1.0f / 3.0f, 0.4f, 0, 0);
    const double weight = static_cast<float>(c.GetKey(24).GetDataWord(3)) * 0.00010001f;
    std::string keys;
    int values = 0;
    for (int i = 0; i < kKeys; ++i) {
        keys += L(i * kSecond) + D(i % 2) + C('U');
        if (i == 24) {
            keys += C('p') + D(0) + D(0) + C('l') + D(weight);
            values += 8;
        } else if (i == 25) {
            keys += C('p') + D(0) + D(0) + C('n');
            values += 7;
        } else {
            keys += C('a');
            values += 4;
        }
    }
    const std::string b = moxtest::ReadAll(WriteFile(dir, true, [&](YMoxFieldFile& f) { c.Store(f); }));
    const size_t at = DocumentStart(b);
    std::string expected = Record(at, "Default", 1, D(0.0));
    expected += Record(at + expected.size(), "KeyVer", 1, I(4004));
    expected += Record(at + expected.size(), "KeyCount", 1, I(kKeys));
    expected += Record(at + expected.size(), "Key", values, keys);
    EXPECT_TRUE(b.substr(at, expected.size()) == expected);
}

// The kinds of key the writer tells apart, in the order a curve repeats
// them: how key k is made (its time and value already set), and the values
// written after its time and value, worked out from the key letters. The
// order fixes each key's previous key where the form depends on it. 17 kinds
// against blocks of 25 keys put every kind at every place of a block.
struct KeyKind {
    std::function<void(K&)> make;
    std::string values;
    int count; // values after the time and the value
};

double Weight(int16_t word) { return static_cast<float>(word) * 0.00010001f; }

void MakeAuto(K& k, float right, float nextLeft, uint32_t mode = K::eTangentAuto)
{
    k.SetInterpolation(K::eInterpolationCubic);
    k.SetTangentMode(mode);
    k.SetDataFloat(0, right);
    k.SetDataFloat(1, nextLeft);
}

std::vector<KeyKind> KeyKinds()
{
    return {
        {[](K& k) { MakeAuto(k, 0.0f, 0.0f); }, C('U') + C('a'), 2},
        // Sides that agree after a key whose next-left parameter is 0: 'p'.
        {[](K& k) { MakeAuto(k, 0.0f, 0.25f); }, C('U') + C('p') + D(0.0) + D(0.25) + C('n'), 5},
        {[](K& k) { MakeAuto(k, 0.5f, -0.5f); }, C('U') + C('p') + D(0.5) + D(-0.5) + C('n'), 5},
        // The previous key's next-left parameter (-0.5) does not cancel: 'd'.
        {[](K& k) { MakeAuto(k, 0.0f, 0.25f); }, C('U') + C('d') + D(0.25) + C('n'), 4},
        {[](K& k) {
             MakeAuto(k, 0.5f, 0.0f, K::eTangentAutoBreak);
             k.SetTangentWeightMode(K::eWeightedAll);
             k.SetDataWord(2, 2500);
             k.SetDataWord(3, 7000);
         },
         C('U') + C('q') + D(0.5) + D(0.0) + C('a') + D(Weight(2500)) + D(Weight(7000)), 7},
        {[](K& k) {
             MakeAuto(k, 1.5f, -0.5f, K::eTangentUser);
             k.SetTangentWeightMode(K::eWeightedRight);
             k.SetDataWord(2, 5000);
         },
         C('U') + C('s') + D(1.5) + D(-0.5) + C('r') + D(Weight(5000)), 6},
        {[](K& k) {
             MakeAuto(k, 0.75f, 0.0f, K::eTangentBreak);
             k.SetTangentWeightMode(K::eWeightedNextLeft);
             k.SetDataWord(3, 4000);
         },
         C('U') + C('b') + D(0.75) + D(0.0) + C('l') + D(Weight(4000)), 6},
        // Bare, after a next-left weight that 'a' would clear.
        {[](K& k) { MakeAuto(k, 0.0f, 0.0f); }, C('U') + C('p') + D(0.0) + D(0.0) + C('n'), 5},
        {[](K& k) { k.SetInterpolation(K::eInterpolationLinear); }, C('L'), 1},
        {[](K& k) {
             k.SetInterpolation(K::eInterpolationConstant);
             k.SetConstantMode(K::eConstantStandard); // the auto bit doubles as the next mode
         },
         C('C') + C('s'), 2},
        {[](K& k) {
             k.SetInterpolation(K::eInterpolationConstant);
             k.SetConstantMode(K::eConstantNext);
         },
         C('C') + C('n'), 2},
        {[](K& k) { k.SetTCB(k.GetTime(), k.GetValue(), 0.25f, -0.5f, 0.125f); },
         C('U') + C('t') + D(0.25) + D(-0.5) + D(0.125), 5},
        // Cubic of no known mode: a user key with a flat right side.
        {[](K& k) { MakeAuto(k, 3.0f, 1.25f, 0); }, C('U') + C('s') + D(0.0) + D(1.25) + C('n'), 5},
        // No interpolation: written constant.
        {[](K& k) { k.SetFlags(0); }, C('C') + C('s'), 2},
        {[](K& k) { MakeAuto(k, 0.0f, 0.0f); }, C('U') + C('a'), 2},
        {[](K& k) { MakeAuto(k, -0.0f, -0.0f); }, C('U') + C('a'), 2},
        {[](K& k) {
             MakeAuto(k, 0.0f, 0.0f);
             k.SetTangentWeightMode(K::eWeightedRight);
             k.SetDataWord(2, 3000);
         },
         C('U') + C('p') + D(0.0) + D(0.0) + C('r') + D(Weight(3000)), 6},
    };
}

// The "Key" record's value count and values in a binary file (time letter
// 'L' for ticks, 'D' for seconds).
std::pair<uint32_t, std::string> KeyRecord(const std::string& b, char timeLetter)
{
    const size_t name = b.find(std::string("\x03" "Key") + timeLetter);
    EXPECT_NE(name, std::string::npos);
    if (name == std::string::npos)
        return {};
    const unsigned char* p = reinterpret_cast<const unsigned char*>(b.data()) + name - 8;
    const uint32_t count = p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
    const uint32_t length = p[4] | (p[5] << 8) | (p[6] << 16) | (static_cast<uint32_t>(p[7]) << 24);
    return {count, b.substr(name + 4, length)};
}

// Opens a binary file to write keys in: a new file (times in ticks), or a
// section appended to a file of version 2000 (times in seconds).
::testing::AssertionResult OpenForKeys(YMoxFieldFile& f, const std::string& path, bool ticks)
{
    if (ticks)
        return f.ProjectCreate(path.c_str(), true) ? ::testing::AssertionSuccess()
                                                   : ::testing::AssertionFailure() << "cannot create " << path;
    const unsigned char header[] = {0x00, 0x1A, 0x00, 0xD0, 0x07, 0x00, 0x00}; // version 2000
    moxtest::WriteAll(path, "Vostrel MOX Binary  " + Bits(header, sizeof header) + std::string(13, '\0'));
    if (!f.ProjectOpen(path.c_str(), false, false) || !f.AppendSection())
        return ::testing::AssertionFailure() << "cannot append a section to " << path;
    if (f.GetCurrentSectionVersion() != 2000)
        return ::testing::AssertionFailure() << "section version " << f.GetCurrentSectionVersion();
    return ::testing::AssertionSuccess();
}

TEST(YFCurveStoreTest, WritesEveryKindOfKeyAcrossBlocksAndOutputPieces)
{
    // About 300 KB of keys: blocks written whole into the output buffer and,
    // where a block does not fit what is left of it, key by key across the
    // piece's end; a field of 1 to 12 characters before the curve moves that
    // end through the keys. Ticks in a new file, seconds in a section
    // appended to a file of version 2000.
    constexpr int kKeys = 8000;
    const std::vector<KeyKind> kinds = KeyKinds();
    ASSERT_EQ(kinds.size(), 17u);
    YFCurve c;
    for (int i = 0; i < kKeys; ++i)
        c.KeyAppend(YTime(i * kSecond + i % 7), static_cast<float>(i % 11) * 0.5f - 2.0f);
    for (int i = 0; i < kKeys; ++i)
        kinds[static_cast<size_t>(i % 17)].make(c.GetKey(i));
    for (const bool ticks : {true, false}) {
        std::string expected;
        uint32_t count = 0;
        for (int i = 0; i < kKeys; ++i) {
            const KeyKind& kind = kinds[static_cast<size_t>(i % 17)];
            const YTime time(i * kSecond + i % 7);
            expected += (ticks ? L(time.Get()) : D(time.GetSecondDouble())) + D(c.GetKey(i).GetValue()) + kind.values;
            count += 2 + static_cast<uint32_t>(kind.count);
        }
        for (int pad = 1; pad <= 12; ++pad) {
            moxtest::TempDir dir;
            const std::string path = dir.File("keys.mox");
            YMoxFieldFile f;
            ASSERT_TRUE(OpenForKeys(f, path, ticks));
            f.FieldWriteBegin("Pad");
            for (int i = 0; i < pad; ++i)
                f.FieldWriteChar('x');
            f.FieldWriteEnd();
            c.Store(f);
            EXPECT_EQ(f.GetLastErrorID(), -1) << f.GetLastErrorString();
            ASSERT_TRUE(f.ProjectClose());
            const auto [written, values] = KeyRecord(moxtest::ReadAll(path), ticks ? 'L' : 'D');
            EXPECT_EQ(written, count) << ticks << " " << pad;
            ASSERT_EQ(values.size(), expected.size()) << ticks << " " << pad;
            for (size_t at = 0; at < values.size(); ++at)
                ASSERT_EQ(values[at], expected[at]) << "byte " << at << ", ticks " << ticks << ", pad " << pad;
        }
    }
}

TEST(YFCurveStoreTest, WritesAutoKeysAsUserKeysInBothTimeForms)
{
    // Auto keys with no parameters between linear keys, written as user keys:
    // each 'U', 's' with its right derivative and the next key's left one,
    // both as the float a user key holds, so that it reads back a user key
    // of the same shape and writes the same bytes again. Three blocks, so
    // that both the blocks written whole and the last, short one are in the
    // section's time form.
    constexpr int kKeys = 60;
    YFCurve c;
    for (int i = 0; i < kKeys; ++i) {
        c.KeyAppend(YTime(i * kSecond + i % 3), static_cast<float>(i) * 0.25f);
        if (i % 2)
            c.GetKey(i).SetInterpolation(K::eInterpolationLinear);
        else
            MakeAuto(c.GetKey(i), 0.0f, 0.0f);
    }
    for (const bool ticks : {true, false}) {
        std::string expected;
        for (int i = 0; i < kKeys; ++i) {
            const YTime time(i * kSecond + i % 3);
            expected += (ticks ? L(time.Get()) : D(time.GetSecondDouble())) + D(i * 0.25) +
                        (i % 2 ? C('L')
                               : C('U') + C('s') + D(AsFloat(c.KeyGetRightDerivative(i))) +
                                     D(AsFloat(c.KeyGetLeftDerivative(i + 1))) +
                                     C('n'));
        }
        moxtest::TempDir dir;
        const std::string path = dir.File("keys.mox");
        YMoxFieldFile f;
        ASSERT_TRUE(OpenForKeys(f, path, ticks));
        c.Store(f, false, true, true);
        EXPECT_EQ(f.GetLastErrorID(), -1) << f.GetLastErrorString();
        ASSERT_TRUE(f.ProjectClose());
        const auto [written, values] = KeyRecord(moxtest::ReadAll(path), ticks ? 'L' : 'D');
        EXPECT_EQ(written, static_cast<uint32_t>(kKeys / 2 * 3 + kKeys / 2 * 7)) << ticks;
        EXPECT_TRUE(values == expected) << ticks;
    }
}

// The curves of the written-curves fixture, each in a block of its own:
// every letter, the same with auto keys as user keys, and 64 mixed keys in
// both forms.
void WriteFixtureCurves(YMoxFieldFile& f)
{
    YFCurve letters;
    FillEveryLetter(letters);
    YFCurve mixed;
    moxtest::FillMixedKeys(mixed, 64);
    mixed.SetPostExtrapolation(YFCurve::eExtrapolationKeepSlope);
    const auto store = [&f](const char* name, const YFCurve& c, bool autoAsUser) {
        f.FieldWriteBegin(name);
        f.FieldWriteBlockBegin();
        c.Store(f, false, true, autoAsUser);
        f.FieldWriteBlockEnd();
        f.FieldWriteEnd();
    };
    store("Letters", letters, false);
    store("LettersAsUser", letters, true);
    store("Mixed", mixed, false);
    store("MixedAsUser", mixed, true);
}

TEST(YFCurveStoreTest, WritesTheBytesOfTheFixture)
{
    // The fixture holds what the writer wrote for these curves when it
    // wrote one value at a time; the file at a fixed creation time.
    moxtest::TempDir dir;
    const std::string path = dir.File("written_curves.mox");
    YMoxFieldFile f;
    YMoxCreationTime t;
    t.mYear = 2026, t.mMonth = 12, t.mDay = 14, t.mHour = 18, t.mMinute = 30, t.mSecond = 0, t.mMillisecond = 0;
    f.SetCreationTime(t);
    ASSERT_TRUE(f.CreateFile(path.c_str(), true));
    WriteFixtureCurves(f);
    EXPECT_EQ(f.GetLastErrorID(), -1) << f.GetLastErrorString();
    ASSERT_TRUE(f.ProjectClose());
    const std::string written = moxtest::ReadAll(path);
    const std::string fixture = moxtest::ReadAll(moxtest::DataPath("animation/written_curves.mox"));
    EXPECT_EQ(written.size(), fixture.size());
    EXPECT_TRUE(written == fixture);
}

TEST(YFCurveStoreTest, MixedKeysOfACurveAsLongAsTheBenchmarksStayOnTheirFrames)
{
    // Past 271182 keys the shift's product leaves 32 bits; it wraps, so the
    // shift may be negative, and each key stays within 1000 ticks of its
    // frame.
    constexpr int kKeys = 300000;
    YFCurve c;
    moxtest::FillMixedKeys(c, kKeys, false);
    ASSERT_EQ(c.KeyGetCount(), kKeys);
    int late = 0;
    int early = 0;
    for (int i = 0; i < kKeys; ++i) {
        const int64_t shift = c.KeyGetTime(i).Get() - int64_t(i) * (kSecond / 30);
        late += shift > -1000 && shift < 0;
        early += shift >= 0 && shift < 1000;
    }
    EXPECT_GT(late, 0);
    EXPECT_EQ(late + early, kKeys);
}

TEST(YFCurveStoreTest, AutoKeysAsUserKeys)
{
    moxtest::TempDir dir;
    YFCurve c;
    for (int i = 0; i < 4; ++i)
        c.KeyAppend(YTime(i * kSecond), static_cast<float>(i * i % 3));
    c.KeySetDataFloat(1, 0, 30.0f);                       // auto with a parameter: 's'
    c.KeySetTangentMode(2, K::eTangentAutoBreak);
    c.KeySetDataFloat(2, 0, -40.0f);                      // auto-break: 'b'
    for (bool binary : {true, false}) {
        const std::string path = WriteFile(dir, binary, [&](YMoxFieldFile& f) { c.Store(f, false, false, true); });
        std::unique_ptr<YFCurve> back = ReadFile(path);
        ASSERT_EQ(back->KeyGetCount(), 4);
        EXPECT_EQ(back->KeyGetTangentMode(1), uint32_t(K::eTangentUser));
        EXPECT_EQ(back->KeyGetTangentMode(2), uint32_t(K::eTangentBreak));
        for (int i = 1; i < 3; ++i) {
            EXPECT_FLOAT_EQ(static_cast<float>(back->KeyGetRightDerivative(i)),
                            static_cast<float>(c.KeyGetRightDerivative(i))) << i;
            EXPECT_FLOAT_EQ(static_cast<float>(back->KeyGetLeftDerivative(i + 1)),
                            static_cast<float>(c.KeyGetLeftDerivative(i + 1))) << i;
        }
    }
}

// The kinds of neighbouring keys the table of pairs below crosses: how key i
// of a curve is made (its time and value given), with the data its kind
// holds. A cubic key's data1 is its next key's left side, read as that key
// makes it (a slope before a user key, an auto parameter before an auto one).
struct NeighbourKind {
    const char* name;
    uint32_t interpolation;
    uint32_t mode;
    bool weighted;
    bool flat = false; // an auto key whose parameters are 0
};

const NeighbourKind kNeighbourKinds[] = {
    {"Constant", K::eInterpolationConstant, K::eConstantStandard, false},
    {"Linear", K::eInterpolationLinear, 0, false},
    {"TCB", K::eInterpolationCubic, K::eTangentTCB, false},
    {"User", K::eInterpolationCubic, K::eTangentUser, false},
    {"WeightedUser", K::eInterpolationCubic, K::eTangentUser, true},
    {"Break", K::eInterpolationCubic, K::eTangentBreak, false},
    {"WeightedBreak", K::eInterpolationCubic, K::eTangentBreak, true},
    {"FlatAuto", K::eInterpolationCubic, K::eTangentAuto, false, true},
    {"WeightedFlatAuto", K::eInterpolationCubic, K::eTangentAuto, true, true},
    {"Auto", K::eInterpolationCubic, K::eTangentAuto, false},
    {"WeightedAuto", K::eInterpolationCubic, K::eTangentAuto, true},
    {"AutoBreak", K::eInterpolationCubic, K::eTangentAutoBreak, false},
    {"WeightedAutoBreak", K::eInterpolationCubic, K::eTangentAutoBreak, true},
};

void MakeNeighbour(YFCurve& c, int i, const NeighbourKind& kind)
{
    const YTime t = c.KeyGetTime(i);
    const float v = c.GetKey(i).GetValue();
    if (kind.mode == K::eTangentTCB) {
        c.KeySetTCB(i, t, v, 0.5f, -0.5f, 0.25f);
        return;
    }
    float data0 = 0.0f, data1 = 0.0f;
    switch (kind.mode) {
    // Next-left words that are whole blends as parameters and exact as slopes.
    case K::eTangentUser: data0 = 1.5f, data1 = -50.0f; break;
    case K::eTangentBreak: data0 = 2.0f, data1 = 25.0f; break;
    case K::eTangentAuto:
        if (!kind.flat)
            data0 = 50.0f, data1 = -25.0f;
        break;
    case K::eTangentAutoBreak: data0 = 25.0f, data1 = 50.0f; break;
    default: break;
    }
    c.KeySet(i, t, v, kind.interpolation, kind.mode, data0, data1, kind.weighted ? K::eWeightedAll : K::eWeightedNone,
             0.25f, 0.5f);
}

// Six keys at whole seconds with whole values: keys 1 and 2 of the two
// kinds, after an auto key with parameters and before user keys, so that
// only the pair's own sides are at stake. Every slope and blend of such
// keys is exact in single precision, the keys' own precision, so that the
// curve read back may differ from the one written by nothing.
void FillNeighbourPair(YFCurve& c, const NeighbourKind& a, const NeighbourKind& b)
{
    const float values[6] = {0.0f, 2.0f, -1.0f, 3.0f, 1.0f, 2.0f};
    for (int i = 0; i < 6; ++i)
        c.KeyAppend(YTime(i * kSecond), values[i]);
    c.KeySet(0, YTime(0), 0.0f, K::eInterpolationCubic, K::eTangentAuto, 50.0f, 0.0f);
    MakeNeighbour(c, 1, a);
    MakeNeighbour(c, 2, b);
    c.KeySet(3, YTime(3 * kSecond), 3.0f, K::eInterpolationCubic, K::eTangentUser, 1.0f, -0.5f);
    c.KeySet(4, YTime(4 * kSecond), 1.0f, K::eInterpolationCubic, K::eTangentUser, -1.0f, 0.25f);
    c.KeySet(5, YTime(5 * kSecond), 2.0f, K::eInterpolationCubic, K::eTangentUser, 0.5f, 0.0f);
}

bool CloseRelative(double a, double b) { return std::fabs(a - b) <= 1e-9 * std::max({1.0, std::fabs(a), std::fabs(b)}); }

// Where the curve read back leaves the one written: values and both
// derivatives at every key and at quarters of every segment (empty when
// nowhere).
std::string ShapeDifference(YFCurve& written, YFCurve& read)
{
    if (read.KeyGetCount() != written.KeyGetCount())
        return "key count";
    for (int q = 0; q <= 4 * (written.KeyGetCount() - 1); ++q) {
        const YTime t(q * (kSecond / 4));
        if (!CloseRelative(written.Evaluate(t), read.Evaluate(t)))
            return "value at " + std::to_string(q / 4.0) + " s";
        if (!CloseRelative(written.EvaluateLeftDerivative(t), read.EvaluateLeftDerivative(t)))
            return "left derivative at " + std::to_string(q / 4.0) + " s";
        if (!CloseRelative(written.EvaluateRightDerivative(t), read.EvaluateRightDerivative(t)))
            return "right derivative at " + std::to_string(q / 4.0) + " s";
    }
    return {};
}

TEST(YFCurveStoreTest, AutoKeysAsUserKeysKeepTheShapeOfEveryPairOfNeighbourKinds)
{
    moxtest::TempDir dir;
    std::vector<std::string> failed;
    int rows = 0;
    for (const NeighbourKind& a : kNeighbourKinds) {
        for (const NeighbourKind& b : kNeighbourKinds) {
            ++rows;
            YFCurve c;
            FillNeighbourPair(c, a, b);
            for (bool binary : {true, false}) {
                std::unique_ptr<YFCurve> back =
                    ReadFile(WriteFile(dir, binary, [&](YMoxFieldFile& f) { c.Store(f, false, false, true); }));
                const std::string difference = back ? ShapeDifference(c, *back) : "no curve";
                if (!difference.empty()) {
                    failed.push_back(std::string(a.name) + " then " + b.name + (binary ? " (binary): " : " (ASCII): ") +
                                     difference);
                    break;
                }
            }
        }
    }
    EXPECT_EQ(rows, 169);
    std::string list;
    for (const std::string& f : failed)
        list += f + "\n";
    EXPECT_TRUE(failed.empty()) << failed.size() << " of " << rows << " pairs differ:\n" << list;
}

// Keys 0, 1 and 0 at 0, 1 and 2 s, cubic auto with parameters 0.
void AppendThreeKeys(YFCurve& c)
{
    for (int i = 0; i < 3; ++i)
        c.KeyAppend(YTime(i * kSecond), static_cast<float>(i % 2));
}

// A curve read back evaluates as the one written, from before its first key
// to past its last.
void ExpectSameEvaluations(YFCurve& back, YFCurve& c)
{
    for (int s = -5; s < 25; ++s)
        EXPECT_EQ(back.Evaluate(YTime(s * kSecond / 10)), c.Evaluate(YTime(s * kSecond / 10))) << s;
}

// Auto keys in the form that keeps their mode, parameters and weights, and
// the keys before them, through a file. Keys at 0, 1 and 2 s, cubic auto with
// parameters 0 unless the case sets them.
struct AutoKeyCase {
    const char* name;
    std::function<void(YFCurve&)> set;
    const char* keys; // the "Key" values written
};

const AutoKeyCase kAutoKeyCases[] = {
    // Key 1's left parameter (30) and its right one (0) do not cancel: 'p'
    // would read back broken, 'd' keeps it plain.
    {"PlainAutoWithSidesThatDiffer",
     [](YFCurve& c) {
         c.KeySetDataFloat(0, 1, 30.0f);
         c.KeySetDataFloat(1, 1, 5.0f);
     },
     "0,0,U,p,0,30,n,46186158000,1,U,d,5,n,92372316000,0,U,a"},
    // Broken without parameters: 'a' would read back plain.
    {"BrokenAutoWithoutParameters", [](YFCurve& c) { c.KeySetTangentMode(1, K::eTangentAutoBreak); },
     "0,0,U,a,46186158000,1,U,q,0,0,n,92372316000,0,U,a"},
    // Weighted without parameters: 'a' would drop the weight.
    {"WeightedAutoWithoutParameters", [](YFCurve& c) { c.KeySetRightTangentWeight(0, 0.5f); },
     "0,0,U,p,0,0,r,0.499949991703033,46186158000,1,U,a,92372316000,0,U,a"},
    // 'a' after a key with a next-left weight would clear that weight.
    {"AutoAfterANextLeftWeight",
     [](YFCurve& c) {
         c.KeySet(0, YTime(0), 0.0f, K::eInterpolationCubic, K::eTangentUser, 1.5f, 0.0f, K::eWeightedNextLeft,
                  1.0f / 3.0f, 0.4f, 0, 0);
     },
     "0,0,U,s,1.5,0,l,0.399939984083176,46186158000,1,U,p,0,0,n,92372316000,0,U,a"},
    // 'a' after a TCB key leaves its bias alone.
    {"AutoAfterTCB", [](YFCurve& c) { c.KeySetTCB(0, YTime(0), 0.0f, 0.25f, -0.5f, 0.75f); },
     "0,0,U,t,0.25,-0.5,0.75,46186158000,1,U,a,92372316000,0,U,a"},
};

void PrintTo(const AutoKeyCase& c, std::ostream* os) { *os << c.name; }

class AutoKeyForm : public ::testing::TestWithParam<AutoKeyCase> {};

TEST_P(AutoKeyForm, KeepsModeParametersAndWeights)
{
    moxtest::TempDir dir;
    YFCurve c;
    AppendThreeKeys(c);
    GetParam().set(c);
    const std::string text = Document(moxtest::ReadAll(WriteFile(dir, false, [&](YMoxFieldFile& f) { c.Store(f); })));
    const size_t at = text.find("Key: ");
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(text.substr(at + 5, text.find('\n', at) - at - 5), GetParam().keys);
    for (bool binary : {true, false}) {
        std::unique_ptr<YFCurve> back =
            ReadFile(WriteFile(dir, binary, [&](YMoxFieldFile& f) { c.Store(f); }));
        ASSERT_TRUE(back);
        ExpectSameKeys(c, *back);
        EXPECT_EQ(back->KeyGetDataDirect(0, 2), c.KeyGetDataDirect(0, 2)) << binary;
        ExpectSameEvaluations(*back, c);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, AutoKeyForm, ::testing::ValuesIn(kAutoKeyCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(YFCurveStoreTest, PlainAutoKeyWithARightParameterAndSidesThatDifferReadsBackBroken)
{
    // Key 1's right parameter is 2 and its left one (key 0's data1) 30: they
    // do not cancel, and no letter holds such a key plain ('d' drops the
    // right parameter). It is written 'p' and reads back auto-break with the
    // same parameters, and so the same curve.
    moxtest::TempDir dir;
    YFCurve c;
    AppendThreeKeys(c);
    c.KeySetDataFloat(0, 1, 30.0f);
    c.KeySetDataFloat(1, 0, 2.0f);
    c.KeySetDataFloat(1, 1, 5.0f);
    const std::string text = Document(moxtest::ReadAll(WriteFile(dir, false, [&](YMoxFieldFile& f) { c.Store(f); })));
    EXPECT_NE(text.find("46186158000,1,U,p,2,5,n,"), std::string::npos) << text;
    for (bool binary : {true, false}) {
        std::unique_ptr<YFCurve> back = ReadFile(WriteFile(dir, binary, [&](YMoxFieldFile& f) { c.Store(f); }));
        ASSERT_TRUE(back);
        ASSERT_EQ(back->KeyGetCount(), 3);
        EXPECT_EQ(back->KeyGetTangentMode(1), uint32_t(K::eTangentAutoBreak)) << binary;
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(back->KeyGetTangentMode(i) & ~uint32_t(K::eTangentBreakBit), c.KeyGetTangentMode(i)) << i;
            EXPECT_EQ(back->KeyGetDataFloat(i, 0), c.KeyGetDataFloat(i, 0)) << i;
            EXPECT_EQ(back->KeyGetDataFloat(i, 1), c.KeyGetDataFloat(i, 1)) << i;
            EXPECT_EQ(back->KeyGetRightDerivative(i), c.KeyGetRightDerivative(i)) << i;
            EXPECT_EQ(back->KeyGetLeftDerivative(i), c.KeyGetLeftDerivative(i)) << i;
        }
        ExpectSameEvaluations(*back, c);
    }
}

TEST(YFCurveStoreTest, KeysWithoutInterpolationStillCarryALetter)
{
    moxtest::TempDir dir;
    YFCurve c;
    for (int i = 0; i < 3; ++i)
        c.KeyAppend(YTime(i * kSecond), static_cast<float>(i));
    c.GetKey(1).SetFlags(0);                              // interpolation never set
    c.KeySetTangentMode(2, 0);                            // cubic of no known mode
    for (bool binary : {true, false}) {
        const std::string path = WriteFile(dir, binary, [&](YMoxFieldFile& f) { c.Store(f); });
        std::unique_ptr<YFCurve> back = ReadFile(path);
        ASSERT_EQ(back->KeyGetCount(), 3) << binary;
        EXPECT_EQ(back->KeyGetInterpolation(1), uint32_t(K::eInterpolationConstant));
        EXPECT_EQ(back->KeyGetTime(2).Get(), 2 * kSecond);
        EXPECT_EQ(back->KeyGetValue(2), 2.0f);
    }
}

TEST(YFCurveStoreTest, ReadsKeyVersion4003)
{
    std::unique_ptr<YFCurve> c = ReadFile(moxtest::DataPath("animation/key_version_4003.mox"));
    ASSERT_TRUE(c);
    ASSERT_EQ(c->KeyGetCount(), 5);
    EXPECT_EQ(c->KeyGetTangentMode(0), uint32_t(K::eTangentUser));
    EXPECT_EQ(c->KeyGetRightDerivative(0), 1.0);
    EXPECT_EQ(c->KeyGetLeftDerivative(1), 2.0);
    EXPECT_TRUE(c->KeyIsRightWeighted(0));
    EXPECT_EQ(c->KeyGetRightTangentWeight(0), 4999 * 0.00010001f);
    EXPECT_EQ(c->KeyGetTangentMode(1), uint32_t(K::eTangentBreak));
    EXPECT_TRUE(c->KeyIsLeftWeighted(2));
    EXPECT_EQ(c->KeyGetLeftTangentWeight(2), 2499 * 0.00010001f);
    // Parameters 10 and -10 cancel: a plain auto key.
    EXPECT_EQ(c->KeyGetTangentMode(2), uint32_t(K::eTangentAuto));
    EXPECT_EQ(c->KeyGetRightAuto(2), 10.0);
    EXPECT_EQ(c->KeyGetLeftAuto(2), -10.0);
    EXPECT_EQ(c->KeyGetInterpolation(3), uint32_t(K::eInterpolationConstant));
    EXPECT_EQ(c->KeyGetConstantMode(3), uint32_t(K::eConstantStandard));
    // A constant key after an auto key: its left auto parameter becomes 100.
    EXPECT_EQ(c->KeyGetDataFloat(2, 1), 100.0f);
    EXPECT_EQ(c->KeyGetInterpolation(4), uint32_t(K::eInterpolationLinear));
}

TEST(YFCurveStoreTest, PlainAutoKeyWithSidesThatDifferAfterANextLeftWeightKeepsThatWeight)
{
    // Key 1's right parameter is 0 and its left one (key 0's data1) 30, and
    // key 0 has a next-left weight. 'd' would keep key 1 plain but clears
    // that weight when read, which changes the curve; so key 1 is written
    // 'p' and reads back auto-break with the same parameters, and key 0 keeps
    // its weight.
    moxtest::TempDir dir;
    YFCurve c;
    AppendThreeKeys(c);
    c.KeySetDataFloat(0, 1, 30.0f);
    c.KeySetDataFloat(1, 1, 5.0f);
    c.KeySetLeftTangentWeight(1, 0.1f);
    ASSERT_TRUE(c.KeyIsLeftWeighted(1));
    const std::string text = Document(moxtest::ReadAll(WriteFile(dir, false, [&](YMoxFieldFile& f) { c.Store(f); })));
    EXPECT_NE(text.find(",46186158000,1,U,p,0,5,n,"), std::string::npos) << text;
    for (bool binary : {true, false}) {
        std::unique_ptr<YFCurve> back = ReadFile(WriteFile(dir, binary, [&](YMoxFieldFile& f) { c.Store(f); }));
        ASSERT_TRUE(back);
        ASSERT_EQ(back->KeyGetCount(), 3);
        EXPECT_TRUE(back->KeyIsLeftWeighted(1)) << binary;
        EXPECT_EQ(back->KeyGetLeftTangentWeight(1), c.KeyGetLeftTangentWeight(1)) << binary;
        EXPECT_EQ(back->KeyGetTangentMode(1), uint32_t(K::eTangentAutoBreak)) << binary;
        EXPECT_EQ(back->KeyGetDataFloat(1, 0), 0.0f) << binary;
        EXPECT_EQ(back->KeyGetDataFloat(1, 1), 5.0f) << binary;
        ExpectSameEvaluations(*back, c);
    }
}

TEST(YFCurveStoreTest, ReadsKeyVersion4000)
{
    std::unique_ptr<YFCurve> c = ReadFile(moxtest::DataPath("animation/key_version_4000.mox"));
    ASSERT_TRUE(c);
    ASSERT_EQ(c->KeyGetCount(), 3);
    EXPECT_EQ(c->KeyGetLeftAuto(1), 30.0);                 // the 'a' key's own value
    EXPECT_EQ(c->KeyGetDataFloat(1, 1), 100.0f);           // set by the linear key after it
    EXPECT_EQ(c->KeyGetInterpolation(2), uint32_t(K::eInterpolationLinear));
}

TEST(YFCurveStoreTest, ReadsKeyVersion4002)
{
    std::unique_ptr<YFCurve> c = ReadFile(moxtest::DataPath("animation/key_version_4002.mox"));
    ASSERT_TRUE(c);
    ASSERT_EQ(c->KeyGetCount(), 4);
    EXPECT_FALSE(c->KeyIsLeftWeighted(1)); // dropped by the 'd' key
    EXPECT_EQ(c->KeyGetDataWord(0, 3), 3333);
    EXPECT_EQ(c->KeyGetTangentMode(1), uint32_t(K::eTangentAuto));
    EXPECT_EQ(c->KeyGetRightAuto(1), 0.0);
    EXPECT_TRUE(c->KeyIsRightWeighted(1));
    EXPECT_EQ(c->KeyGetRightTangentWeight(1), 2499 * 0.00010001f);
    EXPECT_EQ(c->KeyGetTangentMode(2), uint32_t(K::eTangentAutoBreak));
    EXPECT_EQ(c->KeyGetLeftAuto(2), 3.0);
    EXPECT_EQ(c->KeyGetRightAuto(2), 5.0);
    EXPECT_EQ(c->KeyGetLeftAuto(3), 6.0);
}

TEST(YFCurveStoreTest, ReadsKeyVersion4001)
{
    std::unique_ptr<YFCurve> c = ReadFile(moxtest::DataPath("animation/key_version_4001.mox"));
    ASSERT_TRUE(c);
    ASSERT_EQ(c->KeyGetCount(), 3);
    EXPECT_EQ(c->KeyGetTangentMode(0), uint32_t(K::eTangentUser));
    EXPECT_EQ(c->KeyGetRightDerivative(0), 1.0);
    EXPECT_EQ(c->KeyGetDataFloat(0, 1), 0.0f);   // flattened by the 'a' key
    EXPECT_EQ(c->KeyGetDataFloat(1, 1), 100.0f); // the constant key after an auto key
    EXPECT_EQ(c->KeyGetInterpolation(2), uint32_t(K::eInterpolationConstant));
    EXPECT_EQ(c->KeyGetConstantMode(2), uint32_t(K::eConstantStandard));
}

TEST(YFCurveStoreTest, ReadsTheOlderLettersOfFilesWithoutAKeyVersion)
{
    std::unique_ptr<YFCurve> c = ReadFile(moxtest::DataPath("animation/no_key_version_letters.mox"));
    ASSERT_TRUE(c);
    ASSERT_EQ(c->KeyGetCount(), 5);
    EXPECT_EQ(c->KeyGetInterpolation(0), uint32_t(K::eInterpolationConstant));
    EXPECT_EQ(c->KeyGetInterpolation(1), uint32_t(K::eInterpolationConstant));
    // 'H' 'a' was auto after a constant key: the passes make it a user key
    // with a flat right side and the next key's slope on its next-left side.
    EXPECT_EQ(c->KeyGetTangentMode(2), uint32_t(K::eTangentUser));
    EXPECT_EQ(c->KeyGetRightDerivative(2), 0.0);
    // 'I' with one value: user, that slope on both sides.
    EXPECT_EQ(c->KeyGetTangentMode(3), uint32_t(K::eTangentUser));
    EXPECT_EQ(c->KeyGetLeftDerivative(3), 2.0);
    EXPECT_EQ(c->KeyGetRightDerivative(3), 2.0);
    // 'R' 'b' 1, -1: its left slope 1 went to the key before; the last key
    // became auto and then user with that slope.
    EXPECT_EQ(c->KeyGetTangentMode(4), uint32_t(K::eTangentUser));
    EXPECT_EQ(c->KeyGetLeftDerivative(4), 1.0);
}

TEST(YFCurveStoreTest, ConvertsKeysOfFilesWithoutAKeyVersion)
{
    std::unique_ptr<YFCurve> c = ReadFile(moxtest::DataPath("animation/no_key_version_tcb_and_bezier.mox"));
    ASSERT_TRUE(c);
    ASSERT_EQ(c->KeyGetCount(), 4);
    EXPECT_EQ(c->KeyGetTangentMode(0), uint32_t(K::eTangentTCB));
    EXPECT_EQ(c->KeyGetTangentMode(1), uint32_t(K::eTangentTCB));
    // The Bezier key: control values 4 (its right) and 2.5 (the next key's
    // left) become slopes (4 - 3) * 3 / 1 s = 3 and (2.5 - 2) * -3 / 1 s = -1.5.
    EXPECT_EQ(c->KeyGetTangentMode(2), uint32_t(K::eTangentBreak));
    EXPECT_EQ(c->KeyGetRightDerivative(2), 3.0);
    // Its left side follows the TCB key before it: ((3 - 1) / 1 + (2 - 3) / 1) * 0.5.
    EXPECT_DOUBLE_EQ(c->KeyGetLeftDerivative(2), 0.5);
    // The last key became auto and then user, taking the slope before it.
    EXPECT_EQ(c->KeyGetTangentMode(3), uint32_t(K::eTangentUser));
    EXPECT_EQ(c->KeyGetLeftDerivative(3), -1.5);
}

TEST(YFCurveStoreTest, DropsDamagedTextKeysOnly)
{
    std::unique_ptr<YFCurve> c = ReadFile(moxtest::DataPath("animation/damaged_keys.mox"));
    ASSERT_TRUE(c);
    ASSERT_EQ(c->KeyGetCount(), 3);
    EXPECT_EQ(c->KeyGetValue(0), 1.0f);
    EXPECT_EQ(c->KeyGetValue(1), 3.0f);
    EXPECT_EQ(c->KeyGetValue(2), 5.0f);
    EXPECT_EQ(c->KeyGetTime(2).Get(), 3 * kSecond);
}

TEST(YFCurveStoreTest, ATextKeyAtTheSmallestTimeIsReadToItsEnd)
{
    // The damaged key still holds its letter: reading it keeps the keys
    // after it in step, as a text file cannot resynchronise on value types.
    moxtest::TempDir dir;
    std::unique_ptr<YFCurve> c = ReadText(dir, "smallest.mox",
                                          "Default: 1\nKeyVer: 4004\nKeyCount: 3\n"
                                          "Key: 0,1,L,-9223372036854775808,9,U,s,1,2,n,46186158000,3,L\n");
    ASSERT_TRUE(c);
    ASSERT_EQ(c->KeyGetCount(), 2);
    EXPECT_EQ(c->KeyGetValue(0), 1.0f);
    EXPECT_EQ(c->KeyGetTime(1).Get(), kSecond);
    EXPECT_EQ(c->KeyGetValue(1), 3.0f);
    EXPECT_EQ(c->KeyGetInterpolation(1), uint32_t(K::eInterpolationLinear));
}

// Writes the fields of a curve by hand.
void WriteKeys(YMoxFieldFile& f, int version, int count, const std::function<void(YMoxFieldFile&)>& keys)
{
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
    if (keys) {
        f.FieldWriteBegin("Key");
        keys(f);
        f.FieldWriteEnd();
    }
}

// The curve read back from a file that holds the fields WriteKeys writes.
std::unique_ptr<YFCurve> ReadKeys(const moxtest::TempDir& dir, bool binary, int version, int count,
                                  const std::function<void(YMoxFieldFile&)>& keys)
{
    return ReadFile(WriteFile(dir, binary, [&](YMoxFieldFile& f) { WriteKeys(f, version, count, keys); }));
}

void LinearKey(YMoxFieldFile& f, int64_t t, double v)
{
    f.FieldWriteInt64(t);
    f.FieldWriteDouble(v);
    f.FieldWriteChar('L');
}

TEST(YFCurveStoreTest, DropsADamagedBinaryKeyAndReadsTheNext)
{
    moxtest::TempDir dir;
    std::unique_ptr<YFCurve> c = ReadKeys(dir, true, 4004, 5, [](YMoxFieldFile& k) {
        LinearKey(k, 0, 1.0);
        k.FieldWriteInt64(kSecond); // value stored as an integer
        k.FieldWriteInt(2);
        k.FieldWriteChar('L');
        LinearKey(k, 2 * kSecond, 3.0);
        LinearKey(k, INT64_MIN, 9.0); // the smallest time
        LinearKey(k, 3 * kSecond, 4.0);
    });
    ASSERT_EQ(c->KeyGetCount(), 3);
    EXPECT_EQ(c->KeyGetValue(0), 1.0f);
    EXPECT_EQ(c->KeyGetValue(1), 3.0f);
    EXPECT_EQ(c->KeyGetTime(1).Get(), 2 * kSecond);
    EXPECT_EQ(c->KeyGetValue(2), 4.0f);
}

TEST(YFCurveStoreTest, AFirstKeyAtTheSmallestTimeIsDropped)
{
    moxtest::TempDir dir;
    for (bool binary : {true, false}) {
        std::unique_ptr<YFCurve> c = ReadKeys(dir, binary, 4004, 2, [](YMoxFieldFile& k) {
            LinearKey(k, INT64_MIN, 9.0);
            LinearKey(k, kSecond, 2.0);
        });
        ASSERT_EQ(c->KeyGetCount(), 1) << binary;
        EXPECT_EQ(c->KeyGetTime(0).Get(), kSecond);
        EXPECT_EQ(c->KeyGetValue(0), 2.0f);
    }
}

TEST(YFCurveStoreTest, ABinaryKeyShortOfValuesLeavesTheNextKeyAlone)
{
    // Keys whose tangent values stop early: the next key's time and
    // letters are not taken for the missing values.
    moxtest::TempDir dir;
    std::unique_ptr<YFCurve> c = ReadKeys(dir, true, 4004, 4, [](YMoxFieldFile& k) {
        k.FieldWriteInt64(0);
        k.FieldWriteDouble(1.0);
        k.FieldWriteChar('U');
        k.FieldWriteChar('s');
        k.FieldWriteDouble(0.5); // the second slope and the weight part are missing
        LinearKey(k, kSecond, 2.0);
        k.FieldWriteInt64(2 * kSecond);
        k.FieldWriteDouble(3.0);
        k.FieldWriteChar('T'); // an older TCB key with one value of three
        k.FieldWriteDouble(0.5);
        LinearKey(k, 3 * kSecond, 4.0);
    });
    ASSERT_EQ(c->KeyGetCount(), 2);
    EXPECT_EQ(c->KeyGetTime(0).Get(), kSecond);
    EXPECT_EQ(c->KeyGetValue(0), 2.0f);
    EXPECT_EQ(c->KeyGetTime(1).Get(), 3 * kSecond);
    EXPECT_EQ(c->KeyGetValue(1), 4.0f);
}

void UserKey(YMoxFieldFile& f, int64_t t, double v, double right, double nextLeft)
{
    f.FieldWriteInt64(t);
    f.FieldWriteDouble(v);
    f.FieldWriteChar('U');
    f.FieldWriteChar('s');
    f.FieldWriteDouble(right);
    f.FieldWriteDouble(nextLeft);
    f.FieldWriteChar('n');
}

TEST(YFCurveStoreTest, AKeptKeyAfterDroppedKeysKeepsTheLeftSideItWasReadWith)
{
    // Keys out of order are read whole and dropped; the kept key after them
    // keeps the left side it had with the dropped key before it, held by
    // the kept key now before it (a user key's two sides are one slope).
    moxtest::TempDir dir;
    std::unique_ptr<YFCurve> c = ReadKeys(dir, true, 4004, 6, [](YMoxFieldFile& k) {
        UserKey(k, kSecond, 1.0, 0.5, 2.0);
        UserKey(k, kSecond / 2, 9.0, 5.0, 7.0); // before the key ahead of it
        UserKey(k, 2 * kSecond, 3.0, 1.5, 4.0);
        LinearKey(k, 2 * kSecond, 8.0);         // at the time of the key ahead
        LinearKey(k, 3 * kSecond, 5.0);
        LinearKey(k, kSecond, 6.0);             // a dropped last key
    });
    ASSERT_EQ(c->KeyGetCount(), 3);
    const struct {
        int64_t time;
        float value;
        uint32_t interpolation;
        float right, nextLeft;
    } expected[] = {
        {kSecond, 1.0f, K::eInterpolationCubic, 0.5f, 7.0f},
        {2 * kSecond, 3.0f, K::eInterpolationCubic, 7.0f, -3.0f},
        {3 * kSecond, 5.0f, K::eInterpolationLinear, 0.0f, 0.0f},
    };
    for (int i = 0; i < 3; ++i) {
        const K& key = c->GetKey(i);
        EXPECT_EQ(key.GetTime().Get(), expected[i].time) << i;
        EXPECT_EQ(key.GetValue(), expected[i].value) << i;
        EXPECT_EQ(key.GetInterpolation(), expected[i].interpolation) << i;
        if (i < 2) {
            EXPECT_EQ(key.GetTangentMode(), uint32_t(K::eTangentUser)) << i;
            EXPECT_EQ(key.GetDataFloat(0), expected[i].right) << i;
            EXPECT_EQ(key.GetDataFloat(1), expected[i].nextLeft) << i;
        }
    }
    EXPECT_EQ(c->GetValue(), 4.0f);
    EXPECT_TRUE(c->KeyCheckStorage());
}

TEST(YFCurveStoreTest, ACurveOfDroppedKeysOnlyTakesTheFirstKeysValue)
{
    moxtest::TempDir dir;
    std::unique_ptr<YFCurve> c = ReadKeys(dir, true, 4004, 3, [](YMoxFieldFile& k) {
        LinearKey(k, INT64_MIN, 9.0);
        LinearKey(k, INT64_MIN, 8.0);
        LinearKey(k, INT64_MIN, 7.0);
    });
    EXPECT_EQ(c->KeyGetCount(), 0);
    EXPECT_EQ(c->GetValue(), 9.0f);
}

TEST(YFCurveStoreTest, DroppingEveryOtherKeyOfALargeCurveTakesLinearTime)
{
    // Half a million keys, every second one out of order: dropping them one
    // at a time would move the keys after each, for minutes.
    constexpr int kPairs = 250000;
    moxtest::TempDir dir;
    std::unique_ptr<YFCurve> c = ReadKeys(dir, true, 4004, 2 * kPairs, [](YMoxFieldFile& k) {
        for (int i = 0; i < kPairs; ++i) {
            LinearKey(k, (i + 1) * kSecond, i);
            LinearKey(k, 0, -1.0);
        }
    });
    ASSERT_EQ(c->KeyGetCount(), kPairs);
    for (int i = 0; i < kPairs; ++i) {
        ASSERT_EQ(c->KeyGetTime(i).Get(), (i + 1) * kSecond) << i;
        ASSERT_EQ(c->KeyGetValue(i), static_cast<float>(i)) << i;
    }
    EXPECT_TRUE(c->KeyCheckStorage());
}

TEST(YFCurveStoreTest, AKeyListThatStartsWithoutATimeHoldsNoKeys)
{
    moxtest::TempDir dir;
    std::unique_ptr<YFCurve> c = ReadKeys(dir, true, 4004, 2, [](YMoxFieldFile& k) {
        k.FieldWriteString("x");
        LinearKey(k, 0, 1.0);
        LinearKey(k, kSecond, 2.0);
    });
    EXPECT_EQ(c->KeyGetCount(), 0);
    EXPECT_EQ(c->GetValue(), 4.0f);
}

TEST(YFCurveStoreTest, CountsFromTheFileNeverSizeMemory)
{
    moxtest::TempDir dir;
    struct Case {
        int count;
        int keysWritten;
        bool keyField;
        int expected;
    };
    const Case cases[] = {
        {INT_MAX, 2, true, 2},  // announced far more than present
        {1000000, 2, true, 2},  // a count the storage could take
        {-3, 2, true, 0},       // negative: refused
        {5, 0, false, 0},       // no "Key" field
        {4, 2, true, 2},        // fewer values than announced
        {1, 3, true, 1},        // more present than announced
    };
    for (const Case& k : cases) {
        const int64_t memory = YFCurve::GetKeyMemory();
        std::unique_ptr<YFCurve> c = ReadKeys(dir, true, 4004, k.count, k.keyField ? [&](YMoxFieldFile& w) {
            for (int i = 0; i < k.keysWritten; ++i)
                LinearKey(w, i * kSecond, i);
        } : std::function<void(YMoxFieldFile&)>());
        EXPECT_EQ(c->KeyGetCount(), k.expected) << k.count;
        EXPECT_LE(YFCurve::GetKeyMemory() - memory, 2048) << k.count;
        EXPECT_EQ(c->GetValue(), 4.0f);
        EXPECT_TRUE(c->KeyCheckStorage());
    }
}

TEST(YFCurveStoreTest, RandomKeyValuesLeaveAnOrderedCurve)
{
    moxtest::TempDir dir;
    std::mt19937 random(17);
    const char letters[] = "CLUABHIORTZspbqdtanrlxn";
    for (int round = 0; round < 150; ++round) {
        const bool binary = round % 2 == 0;
        const int version = 3999 + static_cast<int>(random() % 7) - (round % 5 == 0 ? 3999 : 0);
        const int count = static_cast<int>(random() % 40);
        std::unique_ptr<YFCurve> c = ReadKeys(dir, binary, version, count, [&](YMoxFieldFile& k) {
            const int values = static_cast<int>(random() % 120);
            for (int v = 0; v < values; ++v) {
                switch (random() % 6) {
                case 0: k.FieldWriteChar(letters[random() % (sizeof letters - 1)]); break;
                case 1: k.FieldWriteInt(static_cast<int32_t>(random())); break;
                case 2: k.FieldWriteInt64(static_cast<int64_t>(random() % 20) * kSecond - 3 * kSecond); break;
                case 3: k.FieldWriteDouble(static_cast<double>(static_cast<int>(random() % 200)) - 100.0); break;
                case 4: k.FieldWriteFloat(0.25f * static_cast<float>(random() % 9)); break;
                default: k.FieldWriteString("x"); break;
                }
            }
        });
        ASSERT_TRUE(c);
        for (int i = 1; i < c->KeyGetCount(); ++i)
            ASSERT_LT(c->KeyGetTime(i - 1), c->KeyGetTime(i)) << round;
        ASSERT_TRUE(c->KeyCheckStorage());
        for (int s = -5; s < 25; ++s)
            c->Evaluate(YTime(s * kSecond));
    }
}

TEST(YFCurveStoreTest, ExtrapolationFieldsWithoutABlockAndShortColoursAreIgnored)
{
    moxtest::TempDir dir;
    std::unique_ptr<YFCurve> c = ReadText(dir, "noblock.mox",
                                          "Default: 1\nKeyVer: 4004\nKeyCount: 1\nKey: 0,1,L\n"
                                          "Pre-Extrapolation: 3\n"
                                          "Type: R\nRepetition: 4\n"
                                          "Post-Extrapolation:  {\n    Type: K\n}\n"
                                          "Color: 0.5\n");
    ASSERT_TRUE(c);
    EXPECT_EQ(c->GetColor()[0], 1.0f); // a colour short of its three values is not taken
    EXPECT_EQ(c->GetPreExtrapolation(), YFCurve::eExtrapolationConstant);
    EXPECT_EQ(c->GetPreExtrapolationCount(), 0);
    EXPECT_EQ(c->GetPostExtrapolation(), YFCurve::eExtrapolationKeepSlope);
    EXPECT_EQ(c->GetPostExtrapolationCount(), 0);
}

// Keys read into a curve that was evaluated before replace what it had
// cached: its evaluation and everything that compares the edit epoch see
// the new keys.
TEST(YFCurveStoreTest, KeysReadIntoAnEvaluatedCurveReplaceWhatItCached)
{
    moxtest::TempDir dir;
    YFCurve stored;
    for (int i = 0; i < 3; ++i)
        stored.KeyAppend(YTime(i * kSecond), 10.0f * static_cast<float>(i + 1));
    for (int i = 0; i < 3; ++i)
        stored.KeySetInterpolation(i, K::eInterpolationLinear);
    YFCurve c;
    for (bool binary : {true, false}) {
        SCOPED_TRACE(binary);
        const std::string path = WriteFile(dir, binary, [&](YMoxFieldFile& f) { stored.Store(f); });
        c.KeyClear();
        for (int i = 0; i < 3; ++i)
            c.KeyAppend(YTime(i * kSecond), static_cast<float>(i));
        for (int i = 0; i < 3; ++i)
            c.KeySetInterpolation(i, K::eInterpolationLinear);
        EXPECT_EQ(c.Evaluate(YTime(kSecond / 2)), 0.5f);
        EXPECT_EQ(c.EvaluateCached(YTime(kSecond / 2)), 0.5f);
        const uint64_t epoch = yedit::Current();
        YMoxFieldFile file;
        ASSERT_TRUE(file.ProjectOpen(path.c_str()));
        ASSERT_EQ(YFCurve::RetrieveCurve(file, &c), &c);
        EXPECT_GT(yedit::Current(), epoch);
        ASSERT_EQ(c.KeyGetCount(), 3);
        EXPECT_EQ(c.Evaluate(YTime(kSecond / 2)), 15.0f);
        EXPECT_EQ(c.EvaluateCached(YTime(kSecond / 2)), 15.0f);
        EXPECT_EQ(c.Evaluate(YTime(3 * kSecond / 2)), 25.0f);
    }
}

TEST(YFCurveStoreTest, RetrieveEntryPoints)
{
    moxtest::TempDir dir;
    const std::string path = WriteFile(dir, true, [](YMoxFieldFile& f) {
        f.FieldWriteBegin("Other");
        f.FieldWriteInt(1);
        f.FieldWriteEnd();
    });
    YMoxFieldFile file;
    ASSERT_TRUE(file.ProjectOpen(path.c_str()));
    YFCurve c;
    EXPECT_EQ(c.RetrieveDefault(file), 1);
    EXPECT_EQ(YFCurve::RetrieveCurve(file, &c), nullptr);
    YFCurve keyed;
    keyed.KeyAppend(YTime(0), 1.0f);
    const std::string second = WriteFile(dir, false, [&](YMoxFieldFile& f) { keyed.Store(f); });
    YMoxFieldFile read;
    ASSERT_TRUE(read.ProjectOpen(second.c_str()));
    EXPECT_EQ(YFCurve::RetrieveCurve(read, &c), &c);
    EXPECT_EQ(c.KeyGetCount(), 1);
}

} // namespace
