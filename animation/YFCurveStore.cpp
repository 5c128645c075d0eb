// The curve in the native scene file: the fields written (key version 4004)
// and the reader of every older key layout.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>
#include <vector>

#include "animation/YFCurve.h"
#include "animation/YFCurveInternal.h"
#include "fileio/native/YMoxFieldFile.h"
#include "fileio/native/YMoxFileFormat.h"
#include "kernel/YCompiler.h"

using namespace yfcurve;

namespace {

// Field names and values fixed by the file format.
const char* const kFieldDefault = "Default";
const char* const kFieldKeyVersion = "KeyVer";
const char* const kFieldKeyCount = "KeyCount";
const char* const kFieldKey = "Key";
const char* const kFieldPre = "Pre-Extrapolation";
const char* const kFieldPost = "Post-Extrapolation";
const char* const kFieldType = "Type";
const char* const kFieldRepetition = "Repetition";
const char* const kFieldColor = "Color";
constexpr int kKeyVersion = 4004;
// Every key holds at least a time, a value and an interpolation letter.
constexpr int kMinValuesPerKey = 3;


char ExtrapolationLetter(int type)
{
    switch (type) {
    case YFCurve::eExtrapolationConstant: return 'C';
    case YFCurve::eExtrapolationRepetition: return 'R';
    case YFCurve::eExtrapolationMirror: return 'M';
    case YFCurve::eExtrapolationKeepSlope: return 'K';
    default: return '0';
    }
}

int ExtrapolationType(char letter)
{
    switch (letter) {
    case 'C': return YFCurve::eExtrapolationConstant;
    case 'R': return YFCurve::eExtrapolationRepetition;
    case 'M': return YFCurve::eExtrapolationMirror;
    case 'K': return YFCurve::eExtrapolationKeepSlope;
    default: return 0;
    }
}

// The stored data of a key, read inline: its two floats (parameters,
// derivatives or TCB values) and the weights held in its words, as
// YFCurveKey::GetDataFloat answers them.
float DataFloat01(const YFCurveKey& k, int index)
{
    return k.GetDataPointer()[index];
}

float DataWeight(const YFCurveKey& k, int index)
{
    return static_cast<float>(k.GetDataWord(index)) * YFCurveKey::kWordUnit;
}

// The values of keys that fit the writer's window, written straight into
// it with no check per value (see YMoxValueWriter::Room). Every call is
// inlined, and the few key writers that are not take and give back the
// place and the count by value, so that both stay in registers.
class DirectValues {
public:
    explicit DirectValues(unsigned char* at) : mAt(at) {}
    Y_ALWAYS_INLINE void Char(char value)
    {
        mAt = YMoxValueWriter::PutChar(mAt, value);
        ++mCount;
    }
    Y_ALWAYS_INLINE void Int64(int64_t value)
    {
        mAt = YMoxValueWriter::PutInt64(mAt, value);
        ++mCount;
    }
    Y_ALWAYS_INLINE void Double(double value)
    {
        mAt = YMoxValueWriter::PutDouble(mAt, value);
        ++mCount;
    }
    Y_ALWAYS_INLINE void TwoChars(char a, char b)
    {
        mAt = YMoxValueWriter::PutTwoChars(mAt, a, b);
        mCount += 2;
    }
    void CommitTo(YMoxValueWriter& writer) const { writer.Commit(mAt, static_cast<uint32_t>(mCount)); }

private:
    unsigned char* mAt;
    // A full word, so that the pair comes back from a call in two registers.
    uint64_t mCount = 0;
};

// The most bytes one key takes: time and value (9 each), the interpolation
// letter (2), and for a broken auto key its letter (2), two parameters (9
// each), the weight letter (2) and two weights (9 each).
constexpr size_t kMaxKeyBytes = 9 + 9 + 2 + 2 + 9 + 9 + 2 + 9 + 9;
// And the most values: time, value, the interpolation letter, the tangent
// letter, two parameters, the weight letter and two weights.
constexpr uint32_t kMaxKeyValues = 9;

// The key writers below take either the YMoxValueWriter (a key that may not
// fit the window: every value checked) or DirectValues (one that fits).

// Two character values; straight into the window with one store.
template <class Out>
Y_ALWAYS_INLINE void TwoChars(Out& out, char a, char b)
{
    out.Char(a);
    out.Char(b);
}

Y_ALWAYS_INLINE void TwoChars(DirectValues& out, char a, char b)
{
    out.TwoChars(a, b);
}

template <class Out>
Y_ALWAYS_INLINE void WriteWeightPart(Out& out, const YFCurveKey& k)
{
    // By the two weight bits: none, right, next-left, both.
    static constexpr char kLetters[4] = {'n', 'r', 'l', 'a'};
    static_assert(YFCurveKey::eWeightedRight == 1u << 24 && YFCurveKey::eWeightedNextLeft == 2u << 24,
                  "the weight bits index the letters");
    const uint32_t w = k.GetTangentWeightMode();
    out.Char(kLetters[w >> 24]);
    if (w & YFCurveKey::eWeightedRight)
        out.Double(DataWeight(k, 2));
    if (w & YFCurveKey::eWeightedNextLeft)
        out.Double(DataWeight(k, 3));
}

// An auto key's left and right parameters that do not cancel: its two sides
// differ, and a key read with the letter 'p' is taken as broken.
bool AutoSidesDiffer(const YFCurve& curve, int i)
{
    return std::fabs(curve.KeyGetRightAuto(i) + curve.KeyGetLeftAuto(i)) > 0.001;
}

// Whether a key (null: none) has a next-left weight, which a following 'a'
// or 'd' key clears when read.
bool HasNextLeftWeight(const YFCurveKey* key)
{
    return key && (key->GetTangentWeightMode() & YFCurveKey::eWeightedNextLeft) != 0;
}

// A plain auto key whose right parameter is 0 (or -0) that is not written
// 'a': 'd' when its sides differ after a previous key without a next-left
// weight, else 'p'. 'd' clears the previous key's next-left weight when
// read, so after a weighted key a key whose sides differ is written 'p' and
// reads back broken with the same parameters, and so the same shape, as a
// plain key with a right parameter does.
template <class Out>
void WriteFlatAutoKey(Out& out, const YFCurve& curve, int i, const YFCurveKey& k, const YFCurveKey* previous)
{
    const float right = DataFloat01(k, 0), nextLeft = DataFloat01(k, 1);
    if (previous && !HasNextLeftWeight(previous) && AutoSidesDiffer(curve, i)) {
        TwoChars(out, 'U', 'd');
    } else {
        TwoChars(out, 'U', 'p');
        out.Double(right);
    }
    out.Double(nextLeft);
    WriteWeightPart(out, k);
}

Y_NOINLINE DirectValues WriteFlatAutoKeyDirect(DirectValues out, const YFCurve& curve, int i, const YFCurveKey& k,
                                               const YFCurveKey* previous)
{
    // The template by name: the overload below, declared after this, calls
    // this function, and must never be the one chosen here.
    WriteFlatAutoKey<DirectValues>(out, curve, i, k, previous);
    return out;
}

Y_ALWAYS_INLINE void WriteFlatAutoKey(DirectValues& out, const YFCurve& curve, int i, const YFCurveKey& k,
                                      const YFCurveKey* previous)
{
    out = WriteFlatAutoKeyDirect(out, curve, i, k, previous);
}

// An auto or broken auto key after its 'U', in the form that reads back
// with its mode, its parameters and its weights: 'q' holds all of a broken
// key; 'p' holds all of a plain one whose sides agree, or it would read
// back broken; 'd' holds a plain one whose right parameter is 0; 'a' holds
// no parameters and no weights. 'a' and 'd' also clear the previous key's
// next-left weight when read, so that key's weight leaves 'p' as the only
// form.
template <class Out>
Y_ALWAYS_INLINE void WriteAutoKey(Out& out, const YFCurve& curve, int i, const YFCurveKey& k,
                                  const YFCurveKey* previous)
{
    const float right = DataFloat01(k, 0), nextLeft = DataFloat01(k, 1);
    char letter = 'q';
    if (k.GetTangentMode() != YFCurveKey::eTangentAutoBreak) {
        if (right == 0.0f) {
            if (nextLeft == 0.0f && k.GetTangentWeightMode() == 0 && !HasNextLeftWeight(previous))
                TwoChars(out, 'U', 'a');
            else
                WriteFlatAutoKey(out, curve, i, k, previous);
            return;
        }
        letter = 'p';
    }
    TwoChars(out, 'U', letter);
    out.Double(right);
    out.Double(nextLeft);
    WriteWeightPart(out, k);
}

// Written with auto keys as user keys, an auto key after a TCB key keeps its
// auto form: a user key there takes its left side from its own right side
// and a break key from the TCB key, so neither can hold the auto key's left
// derivative.
bool KeepsAutoFormAsUser(const YFCurve& curve, int i)
{
    return i > 0 && IsCubicMode(curve.GetKey(i - 1), YFCurveKey::eTangentTCB);
}

// An auto key's derivative, which the curve computes in double precision,
// as the user key read back holds it: in single precision. Written so, the
// curve read back writes the same file again.
double AsUserDerivative(double derivative)
{
    return static_cast<double>(static_cast<float>(derivative));
}

// The left side of key i + 1 that key i (cubic, not TCB) writes when auto
// keys are written as user keys: the next key's left derivative wherever the
// key reading it back takes the word as one, which is after a key that reads
// back a user or break key unless the next key is TCB (it takes no left side
// from its neighbour), and before a next key that reads back a user key.
// Elsewhere the stored word (an auto key's parameter before a constant or
// linear key, or anything before a TCB key); past the last key the word of
// an auto key is 0.
double NextLeftAsUser(const YFCurve& curve, int i, const YFCurveKey& k)
{
    const bool autoForm = IsAuto(k.GetTangentMode());
    if (i + 1 >= curve.KeyGetCount())
        return autoForm ? 0.0 : DataFloat01(k, 1);
    const YFCurveKey& next = curve.GetKey(i + 1);
    const uint32_t nextMode = next.GetTangentMode();
    if (next.IsCubic() && nextMode == YFCurveKey::eTangentTCB)
        return DataFloat01(k, 1);
    const bool nextReadsUser = next.IsCubic() && (IsUserOrBreak(nextMode) || IsAuto(nextMode));
    if (nextReadsUser || !(autoForm && KeepsAutoFormAsUser(curve, i)))
        return AsUserDerivative(curve.KeyGetLeftDerivative(i + 1));
    return DataFloat01(k, 1);
}

// An auto key written as a user key: 's' (or 'b' when broken) with its right
// derivative and the next key's left side, and its weights. Every side is
// then held as a derivative, whatever form its neighbours take; the letters
// 'a' and 'd', which drop weights or take a neighbour's word as an auto
// parameter, are never written here.
template <class Out>
void WriteAutoKeyAsUser(Out& out, const YFCurve& curve, int i, const YFCurveKey& k)
{
    const bool broken = k.GetTangentMode() == YFCurveKey::eTangentAutoBreak;
    if (KeepsAutoFormAsUser(curve, i)) {
        // A plain key whose sides differ reads back broken from 'p': written
        // broken, so that the file written from the curve read is this one.
        TwoChars(out, 'U', broken || AutoSidesDiffer(curve, i) ? 'q' : 'p');
        out.Double(DataFloat01(k, 0));
    } else {
        TwoChars(out, 'U', broken ? 'b' : 's');
        out.Double(AsUserDerivative(curve.KeyGetRightDerivative(i)));
    }
    out.Double(NextLeftAsUser(curve, i, k));
    WriteWeightPart(out, k);
}

// A cubic key: 'U' and its tangent part.
template <class Out>
Y_ALWAYS_INLINE void WriteCubicKey(Out& out, const YFCurve& curve, int i, const YFCurveKey& k,
                                   const YFCurveKey* previous, bool autoAsUser)
{
    const uint32_t mode = k.GetTangentMode();
    if (mode == YFCurveKey::eTangentTCB) {
        TwoChars(out, 'U', 't');
        out.Double(DataFloat01(k, 0));
        out.Double(DataFloat01(k, 1));
        out.Double(k.GetDataDirect(2));
    } else if (IsAuto(mode)) {
        if (autoAsUser)
            WriteAutoKeyAsUser(out, curve, i, k);
        else
            WriteAutoKey(out, curve, i, k, previous);
    } else {
        // User and break keys; a cubic key of no known mode is written as a
        // user key with a flat right side, keeping the stored left side of
        // the next key, so that it reads back in step.
        TwoChars(out, 'U', mode == YFCurveKey::eTangentBreak ? 'b' : 's');
        out.Double(IsUserOrBreak(mode) ? DataFloat01(k, 0) : 0.0f);
        if (autoAsUser)
            out.Double(NextLeftAsUser(curve, i, k));
        else
            out.Double(DataFloat01(k, 1));
        WriteWeightPart(out, k);
    }
}

// The time of key k in the section's form (ticks or seconds) and its value.
template <class Out>
Y_ALWAYS_INLINE void WriteTimeAndValue(Out& out, const YFCurveKey& k, bool ticks)
{
    if (ticks)
        out.Int64(k.GetTime().Get());
    else
        out.Double(k.GetTime().GetSecondDouble());
    out.Double(k.GetValue());
}

// What follows the value of key i, k, after previous (null for the first
// key): the interpolation letter and the tangent part.
template <class Out>
Y_ALWAYS_INLINE void WriteKeyShape(Out& out, const YFCurve& curve, int i, const YFCurveKey& k,
                                   const YFCurveKey* previous, bool autoAsUser)
{
    const uint32_t interpolation = k.GetInterpolation();
    if (interpolation == YFCurveKey::eInterpolationCubic) {
        WriteCubicKey(out, curve, i, k, previous, autoAsUser);
    } else if (interpolation == YFCurveKey::eInterpolationLinear) {
        out.Char('L');
    } else {
        // Constant, and also a key whose interpolation was never set:
        // every key carries a letter, or the reader would take the next
        // key's time for it.
        TwoChars(out, 'C',
                 interpolation == YFCurveKey::eInterpolationConstant && k.GetConstantMode() == YFCurveKey::eConstantNext
                     ? 'n'
                     : 's');
    }
}

// Key i, k, after previous (null for the first key): time, value,
// interpolation letter and the tangent part.
template <class Out>
Y_ALWAYS_INLINE void WriteKey(Out& out, const YFCurve& curve, int i, const YFCurveKey& k, const YFCurveKey* previous,
                              bool ticks, bool autoAsUser)
{
    WriteTimeAndValue(out, k, ticks);
    WriteKeyShape(out, curve, i, k, previous, autoAsUser);
}

// The keys of one block, n of them from key first, after previous (null for
// the first key of the curve), written straight at the window's place
// (which holds n * kMaxKeyBytes bytes) in one time form. The commonest key
// of a scene, a cubic auto key with no parameters and no weights after a
// key with no next-left weight, is told by one test of its flags and
// parameters and written as WriteAutoKey writes it ('U', 'a').
template <bool kTicks>
void WriteBlockDirect(YMoxValueWriter& out, unsigned char* room, const YFCurve& curve, int first,
                      const YFCurveKey* block, int n, const YFCurveKey* previous)
{
    constexpr uint32_t kShape =
        YFCurveKey::eInterpolationMask | YFCurveKey::eTangentMask | YFCurveKey::eWeightedAll;
    constexpr uint32_t kBareAuto = YFCurveKey::eInterpolationCubic | YFCurveKey::eTangentAuto;
    // Both parameters 0 or -0: no bit but the signs set.
    constexpr uint64_t kParameterBits = 0x7FFFFFFF7FFFFFFFull;
    DirectValues direct(room);
    uint32_t previousFlags = previous ? previous->GetFlags() : 0;
    const YFCurveKey* const end = block + n;
    for (const YFCurveKey* k = block; k != end; ++k) {
        const uint32_t flags = k->GetFlags();
        uint64_t parameters;
        std::memcpy(&parameters, k->GetDataPointer(), sizeof parameters);
        WriteTimeAndValue(direct, *k, kTicks);
        const uint64_t notBare = ((flags & kShape) ^ kBareAuto) |
                                 (previousFlags & YFCurveKey::eWeightedNextLeft) | (parameters & kParameterBits);
        if (notBare == 0)
            direct.TwoChars('U', 'a');
        else
            WriteKeyShape(direct, curve, first + static_cast<int>(k - block), *k, k == block ? previous : k - 1,
                          false);
        previousFlags = flags;
    }
    direct.CommitTo(out);
}

// The same for a curve whose auto keys are written as user keys.
void WriteBlockDirectAsUser(YMoxValueWriter& out, unsigned char* room, const YFCurve& curve, int first,
                            const YFCurveKey* block, int n, const YFCurveKey* previous, bool ticks)
{
    DirectValues direct(room);
    for (int j = 0; j < n; ++j)
        WriteKey(direct, curve, first + j, block[j], j > 0 ? &block[j - 1] : previous, ticks, true);
    direct.CommitTo(out);
}

// Every key into the open "Key" field, block by block (the keys of a block
// lie side by side). A block that fits the writer's window goes straight
// into it with one check of the room; keys at the window's end take the
// checked writes. The time form is the section's: ticks ('L') above the
// seconds-time version, else seconds.
void WriteKeys(YMoxFieldFile& f, const YFCurve& curve, bool autoAsUser)
{
    const bool ticks = f.GetCurrentSectionVersion() > moxfmt::kTicksTimeVersion;
    const int count = curve.KeyGetCount();
    YMoxValueWriter out(f);
    const YFCurveKey* previous = nullptr;
    for (int first = 0; first < count; first += YFCurve::kKeysPerBlock) {
        const YFCurveKey* block = curve.GetBlock(first / YFCurve::kKeysPerBlock);
        const int n = std::min(count - first, YFCurve::kKeysPerBlock);
        if (unsigned char* room = out.Room(static_cast<size_t>(n) * kMaxKeyBytes)) {
            if (autoAsUser)
                WriteBlockDirectAsUser(out, room, curve, first, block, n, previous, ticks);
            else if (ticks)
                WriteBlockDirect<true>(out, room, curve, first, block, n, previous);
            else
                WriteBlockDirect<false>(out, room, curve, first, block, n, previous);
        } else {
            for (int j = 0; j < n; ++j)
                WriteKey(out, curve, first + j, block[j], j > 0 ? &block[j - 1] : previous, ticks, autoAsUser);
        }
        previous = &block[n - 1];
    }
    out.Finish();
}

void WriteExtrapolation(YMoxFieldFile& f, const char* name, int type, int count)
{
    if (type == 0 || (type == YFCurve::eExtrapolationConstant && count == 0))
        return;
    f.FieldWriteBegin(name);
    f.FieldWriteBlockBegin();
    f.FieldWriteBegin(kFieldType);
    f.FieldWriteChar(ExtrapolationLetter(type));
    f.FieldWriteEnd();
    f.FieldWriteBegin(kFieldRepetition);
    f.FieldWriteInt(count);
    f.FieldWriteEnd();
    f.FieldWriteBlockEnd();
    f.FieldWriteEnd();
}

} // namespace

// --- writing ---------------------------------------------------------------------------------------

int YFCurve::Store(YMoxFieldFile& f, bool defaultOnly, bool withColor, bool autoAsUser) const
{
    f.FieldWriteBegin(kFieldDefault);
    f.FieldWriteDouble(mValue);
    f.FieldWriteEnd();
    if (!defaultOnly && mCount > 0) {
        f.FieldWriteBegin(kFieldKeyVersion);
        f.FieldWriteInt(kKeyVersion);
        f.FieldWriteEnd();
        f.FieldWriteBegin(kFieldKeyCount);
        f.FieldWriteInt(mCount);
        f.FieldWriteEnd();
        f.FieldWriteBegin(kFieldKey);
        WriteKeys(f, *this, autoAsUser);
        f.FieldWriteEnd();
        WriteExtrapolation(f, kFieldPre, GetPreExtrapolation(), GetPreExtrapolationCount());
        WriteExtrapolation(f, kFieldPost, GetPostExtrapolation(), GetPostExtrapolationCount());
    }
    if (withColor) {
        f.FieldWriteBegin(kFieldColor);
        for (float c : mColor)
            f.FieldWriteDouble(c);
        f.FieldWriteEnd();
    }
    return 0;
}

// --- reading -----------------------------------------------------------------------------------------

namespace {

// Off on a thread while a ValueByValueKeyReads lives there.
thread_local bool tHeldKeyReads = true;

// What the two readers of the "Key" field's values below share: a number
// as a float, a letter that must be there, and the mark of a missing value.
template <class Values>
class KeyValueReads {
public:
    float Float() { return static_cast<float>(Self().Double()); }
    // A character of the key: a missing one marks the key short.
    char Char()
    {
        char c = 0;
        if (!Self().Letter(c))
            mShort = true;
        return c;
    }
    // Whether a value was missing since the last call.
    bool TakeShort()
    {
        const bool was = mShort;
        mShort = false;
        return was;
    }

protected:
    void MarkShort() { mShort = true; }

private:
    Values& Self() { return static_cast<Values&>(*this); }
    bool mShort = false;
};

// The values of the "Key" field read through the file, never past their
// end. In a binary file the values left are counted here and the next
// value's type letter is looked at once, so that a key costs one look and
// one inline read per value.
class KeyValues : public KeyValueReads<KeyValues> {
public:
    explicit KeyValues(YMoxFieldFile& f)
        : mFile(f), mBinary(f.IsBinary()), mLeft(mBinary ? f.FieldReadGetRemainingCount() : 0)
    {
    }
    bool Binary() const { return mBinary; }
    bool Any() const { return mBinary ? mLeft > 0 : mFile.FieldReadGetRemainingCount() > 0; }
    // The type letter of the next value (binary files; 'S' at the end).
    char Type()
    {
        if (mType == 0)
            mType = mFile.FieldReadGetType();
        return mType;
    }
    // A number of the key. The values ending, or in a binary file a value
    // that is no number (the next key's time or letter), leave it unread
    // and mark the key short.
    double Double()
    {
        if (mBinary) {
            const char type = Type();
            if (type != 'D' && type != 'F' && type != 'I') {
                MarkShort();
                return 0.0;
            }
            Took();
            return mFile.FieldReadDouble();
        }
        if (!Any()) {
            MarkShort();
            return 0.0;
        }
        return mFile.FieldReadDouble();
    }
    // A letter: in a binary file only a 'C' value is taken as one.
    bool Letter(char& c)
    {
        if (mBinary) {
            if (Type() != 'C')
                return false;
            Took();
        } else if (!Any()) {
            return false;
        }
        c = mFile.FieldReadChar();
        return true;
    }
    // A time: in a binary file ticks ('L') or seconds.
    YTime Time()
    {
        if (!mBinary)
            return mFile.FieldReadTime();
        const char type = Type();
        Took();
        return type == 'L' ? YTime(mFile.FieldReadInt64()) : mFile.FieldReadTime();
    }
    // Skips one value of a binary file.
    void Drop()
    {
        Took();
        mFile.FieldReadDouble();
    }

private:
    void Took()
    {
        --mLeft;
        mType = 0;
    }

    YMoxFieldFile& mFile;
    bool mBinary;
    int64_t mLeft;    // binary values not read yet
    char mType = 0;   // the next value's letter once looked at
};

// The values of a binary file's "Key" field read straight from the bytes
// the file holds, each read answering as KeyValues answers in a binary
// file: no call through the file per value.
class HeldKeyValues : public KeyValueReads<HeldKeyValues> {
public:
    explicit HeldKeyValues(const YMoxHeldValues& values) : mValues(values) {}
    static constexpr bool Binary() { return true; }
    bool Any() const { return (mRunAt ? mRunLeft : mValues.Left()) > 0; }
    char Type() const { return mValues.Letter(); }
    double Double()
    {
        const char type = Type();
        if (type != 'D' && type != 'F' && type != 'I') {
            MarkShort();
            return 0.0;
        }
        return mValues.Double();
    }
    bool Letter(char& c)
    {
        if (Type() != 'C')
            return false;
        c = mValues.Char();
        return true;
    }
    YTime Time() { return mValues.Time(); }
    void Drop() { mValues.Skip(); }
    bool Swapped() const { return mValues.Swapped(); }

    // Keys decoded straight from the bytes, one run of them at a time: the
    // next key's bytes when a key of the largest form would lie whole
    // before the list's end (null otherwise); Took hands over the place
    // after the key and its number of values, EndRun the run's values to
    // the reads above, which are made only outside a run.
    const unsigned char* RunBytes()
    {
        if (!mRunAt) {
            mRunLeft = mValues.Left();
            mRunAt = mValues.Bytes(mValues.Room(), mRunLeft);
            mRunEnd = mRunAt + mValues.Room();
            mRunTaken = 0;
        }
        return static_cast<size_t>(mRunEnd - mRunAt) >= kMaxKeyBytes && mRunLeft >= kMaxKeyValues ? mRunAt : nullptr;
    }
    void Took(const unsigned char* to, uint32_t values)
    {
        mRunAt = to;
        mRunLeft -= values;
        mRunTaken += values;
    }
    void EndRun()
    {
        if (mRunAt)
            mValues.Advance(mRunAt, mRunTaken);
        mRunAt = nullptr;
    }

private:
    YMoxHeldValues mValues;
    const unsigned char* mRunAt = nullptr; // the next key's bytes in a run; null outside one
    const unsigned char* mRunEnd = nullptr;
    uint32_t mRunLeft = 0;  // values from mRunAt on
    uint32_t mRunTaken = 0; // values taken in the run
};

} // namespace

yfcurve::ValueByValueKeyReads::ValueByValueKeyReads() : mWas(tHeldKeyReads)
{
    tHeldKeyReads = false;
}

yfcurve::ValueByValueKeyReads::~ValueByValueKeyReads()
{
    tHeldKeyReads = mWas;
}

namespace {

// The weight bits a key's weight letter stands for.
uint32_t WeightBits(char letter)
{
    if (letter == 'a')
        return YFCurveKey::eWeightedAll;
    if (letter == 'l')
        return YFCurveKey::eWeightedNextLeft;
    if (letter == 'r')
        return YFCurveKey::eWeightedRight;
    return YFCurveKey::eWeightedNone;
}

template <class Values>
void ReadWeightPart(Values& in, YFCurveKey& k)
{
    char letter = 'n';
    in.Letter(letter);
    const uint32_t bits = WeightBits(letter);
    k.SetTangentWeightMode(bits, YFCurveKey::eWeightedAll);
    if (bits & YFCurveKey::eWeightedRight)
        k.SetDataFloat(2, in.Float());
    if (bits & YFCurveKey::eWeightedNextLeft)
        k.SetDataFloat(3, in.Float());
}

void MakeCubic(YFCurveKey& k, uint32_t mode)
{
    k.SetInterpolation(YFCurveKey::eInterpolationCubic);
    k.SetTangentMode(mode);
}

template <class Values>
void ReadTCB(Values& in, YFCurveKey& k)
{
    MakeCubic(k, YFCurveKey::eTangentTCB);
    const float t = in.Float(), c = in.Float(), b = in.Float();
    k.SetDataDirect(0, t);
    k.SetDataDirect(1, c);
    k.SetDataDirect(2, b);
}

// The stored word of a weight of 1/3, scaled once.
const int16_t kOneThirdWord = [] {
    YFCurveKey k;
    k.SetDataFloat(3, kOneThird);
    return k.GetDataWord(3);
}();

void ClearNextLeftWeight(YFCurveKey* p)
{
    // A TCB key holds no weights: its bias lies in the weight words.
    if (!p || IsCubicMode(*p, YFCurveKey::eTangentTCB))
        return;
    p->SetTangentWeightMode(0, YFCurveKey::eWeightedNextLeft);
    p->SetDataWord(3, kOneThirdWord);
}

// Copies key `from` into slot `to` (no-op when they are one).
void CopyKey(YFCurve& c, int from, int to)
{
    if (from != to)
        c.GetKey(to) = c.GetKey(from);
}

// The left side of key w after the damaged keys ending at key `top`, taken
// as a removal of key `top` takes it: with that key and the one before it
// in the two slots before key w.
YFCurveTangentInfo LeftSideAfterRun(YFCurve& c, int top, int w)
{
    CopyKey(c, top, w - 1);
    CopyKey(c, top - 1, w - 2);
    return c.KeyGetLeftTangentInfo(w);
}

// Removes the damaged keys (indices ascending, below the count) in one pass
// from the last key to the first, and returns the number kept. The kept
// keys gather at the end of the storage, each moved once, and move to the
// front once at the end: removing them one at a time would move every key
// after each, quadratic in the count. A kept key after a run of damaged
// ones keeps its left side as a removal keeps it: taken with the damaged
// key before it and set with the kept key now before it, each time with the
// two keys before it and the kept keys after it in place.
int DropDamagedKeys(YFCurve& c, const std::vector<int>& damaged)
{
    const int n = c.KeyGetCount();
    c.BeginKeyChanges();
    int w = n;       // the kept keys so far fill slots w to n - 1
    int top = -1;    // the last damaged key of a run before key w, if any
    bool firstKeyTakesSide = false;
    YFCurveTangentInfo firstKeySide;
    auto next = damaged.rbegin();
    for (int r = n - 1; r >= 0; --r) {
        if (next != damaged.rend() && *next == r) {
            ++next;
            if (top < 0 && w < n)
                top = r;
            continue;
        }
        if (top < 0) {
            CopyKey(c, r, --w);
            continue;
        }
        const YFCurveTangentInfo side = LeftSideAfterRun(c, top, w);
        top = -1;
        CopyKey(c, r, w - 1);
        if (r > 0) {
            CopyKey(c, r - 1, w - 2);
            c.KeySetLeftTangentInfo(w, side);
        } else {
            // The first key: set once the keys are at the front.
            firstKeyTakesSide = true;
            firstKeySide = side;
        }
        --w;
    }
    const int kept = n - w;
    for (int i = 0; i < kept; ++i)
        CopyKey(c, w + i, i);
    c.RaiseChangeEvent(YFCurve::eEventKeys, -1);
    c.KeySetCount(kept);
    if (firstKeyTakesSide)
        c.KeySetLeftTangentInfo(1, firstKeySide);
    return kept;
}

} // namespace

int YFCurve::RetrieveDefault(YMoxFieldFile& f, bool defaultOnly, bool withColor)
{
    if (!f.FieldReadBegin(kFieldDefault))
        return 1;
    return Retrieve(f, defaultOnly, withColor);
}

YFCurve* YFCurve::RetrieveCurve(YMoxFieldFile& f, YFCurve* curve, bool defaultOnly, bool withColor)
{
    if (!f.FieldReadBegin(kFieldDefault))
        return nullptr;
    YFCurve* target = curve ? curve : Create();
    target->Retrieve(f, defaultOnly, withColor);
    return target;
}

YFCurve* YFCurve::RetrieveNewCurve(YMoxFieldFile& f, bool defaultOnly, bool withColor)
{
    return RetrieveCurve(f, nullptr, defaultOnly, withColor);
}

int YFCurve::Retrieve(YMoxFieldFile& f, bool defaultOnly, bool withColor)
{
    KeyClear();
    SetValue(static_cast<float>(f.FieldReadDouble()));
    f.FieldReadEnd();
    if (defaultOnly)
        return 0;
    const int version = f.FieldReadNamedInt(kFieldKeyVersion, 0);
    const int announced = f.FieldReadNamedInt(kFieldKeyCount, 0);
    std::vector<int> damaged;
    if (announced > 0) {
        ReadKeys(f, version, announced, damaged);
        ReadExtrapolation(f);
    }
    if (withColor && f.FieldReadBegin(kFieldColor)) {
        if (f.FieldReadGetRemainingCount() >= 3) {
            float color[3];
            for (float& c : color)
                c = static_cast<float>(f.FieldReadDouble());
            SetColor(color);
        }
        f.FieldReadEnd();
    }
    if (!damaged.empty()) {
        const float firstValue = GetKey(0).GetValue();
        if (DropDamagedKeys(*this, damaged) == 0)
            mValue = firstValue; // as removing the last key leaves it
    }
    if (version < 4000 && mCount > 0)
        ConvertLegacyKeys();
    return 0;
}

void YFCurve::ReadExtrapolation(YMoxFieldFile& f)
{
    const char* const names[2] = {kFieldPre, kFieldPost};
    for (int side = 0; side < 2; ++side) {
        if (!f.FieldReadBegin(names[side]))
            continue;
        if (f.FieldReadBlockBegin()) {
            const int type = ExtrapolationType(f.FieldReadNamedChar(kFieldType, '0'));
            const int count = f.FieldReadNamedInt(kFieldRepetition, 0);
            f.FieldReadBlockEnd();
            if (side == 0) {
                SetPreExtrapolation(type);
                SetPreExtrapolationCount(count);
            } else {
                SetPostExtrapolation(type);
                SetPostExtrapolationCount(count);
            }
        }
        f.FieldReadEnd();
    }
}

namespace {

// A key as reading starts it: no flags, both weights 1/3, both velocities 0.
YFCurveKey FreshKey()
{
    YFCurveKey k;
    k.SetDataFloat(2, kOneThird);
    k.SetDataFloat(3, kOneThird);
    k.SetDataFloat(4, 0.0f);
    k.SetDataFloat(5, 0.0f);
    return k;
}

// The time and value of a key into k; false when either is damaged. A
// binary file first drops the values up to the next time (those of a
// damaged key); when they end before one, the time reads as nothing and
// the value is missing.
template <class Values>
bool ReadTimeAndValue(Values& in, char timeLetter, YFCurveKey& k)
{
    bool good = true;
    if (in.Binary()) {
        while (in.Type() != timeLetter && in.Any())
            in.Drop();
    }
    const YTime time = in.Time();
    if (time == YTime(INT64_MIN))
        good = false;
    k.SetTime(time);
    if (in.Binary() && in.Type() != 'D' && in.Type() != 'F')
        good = false;
    else
        k.SetValue(in.Float());
    return good;
}

bool FollowsAutoKey(const YFCurveKey* p)
{
    return p && p->IsCubic() && (p->GetTangentMode() & YFCurveKey::eTangentAuto);
}

// Keys must come in strictly rising time: a key at or before the last good
// one is damaged.
class KeyOrder {
public:
    // Whether the key is damaged; a good one becomes the last good key.
    bool Damaged(YTime time, bool bad)
    {
        if (mAnyGood && mLastGoodTime >= time)
            bad = true;
        if (!bad) {
            mAnyGood = true;
            mLastGoodTime = time;
        }
        return bad;
    }

private:
    bool mAnyGood = false;
    YTime mLastGoodTime;
};

// Storage for the keys the values can hold: the count never sizes memory
// beyond them. Returns the count the storage really holds.
int SizeKeysToRead(YFCurve& c, YMoxFieldFile& f, int announced)
{
    const int64_t present = f.FieldReadGetRemainingCount();
    const int n = static_cast<int>(std::min<int64_t>(announced, (present + kMinValuesPerKey - 1) / kMinValuesPerKey));
    c.KeyClear();
    c.ReserveKeys(n);
    c.KeySetCount(n);
    c.ReserveKeys(n);
    return c.KeyGetCount();
}

// A constant key: its mode follows the letter in files from version 4004.
template <class Values>
void ReadConstantKey(Values& in, YFCurveKey& k, int version)
{
    k.SetInterpolation(YFCurveKey::eInterpolationConstant);
    char mode = 's';
    if (version >= 4004 && in.Any() && (!in.Binary() || in.Type() == 'C'))
        mode = in.Char();
    k.SetConstantMode(mode == 'n' ? YFCurveKey::eConstantNext : YFCurveKey::eConstantStandard);
}

// Before version 4004, a constant or linear key after an auto key (p) ends
// the auto span: its left auto parameter is 100.
void EndAutoSpan(YFCurve& c, int i, const YFCurveKey* p, int version)
{
    if (version < 4004 && FollowsAutoKey(p))
        c.KeySetLeftAuto(i, 100.0f);
}

} // namespace

namespace {

// What every key read starts from, made once per read.
struct KeyForms {
    YFCurveKey fresh;        // FreshKey()
    YFCurveKey cubic;        // fresh made a cubic auto key
};

KeyForms MakeKeyForms()
{
    KeyForms forms;
    forms.fresh = FreshKey();
    forms.cubic = forms.fresh;
    MakeCubic(forms.cubic, YFCurveKey::eTangentAuto);
    return forms;
}

float HeldFloat(const unsigned char* value, bool swapped)
{
    return static_cast<float>(moxcodec::BitsDouble(moxcodec::Load64(value + 1, swapped)));
}

// The payloads of the numbers of a plain key's tangent part: up to three
// parameters and two weights, each a double at the place kept.
struct PlainTangent {
    char letter = 0;
    char weight = 'n';
    int params = 0;
    int weights = 0;
    const unsigned char* param = nullptr;
    const unsigned char* weight0 = nullptr;
};

// The tangent part of a plain key from at (after its 'U'): its letter, its
// parameters as doubles and, for the forms that carry one, the weight
// letter and its doubles. Null when it holds anything else; else the place
// after it, with the values taken added to taken.
const unsigned char* ScanPlainTangent(const unsigned char* at, PlainTangent& t, uint32_t& taken)
{
    if (at[0] != 'C')
        return nullptr;
    t.letter = static_cast<char>(at[1]);
    bool weighted = true;
    switch (t.letter) {
    case 'a':
    case 'A':
        weighted = false;
        break;
    case 'd':
    case 'D':
        t.params = 1;
        break;
    case 's':
    case 'S':
    case 'b':
    case 'B':
    case 'p':
    case 'P':
    case 'q':
    case 'Q':
        t.params = 2;
        break;
    case 't':
    case 'T':
        t.params = 3;
        weighted = false;
        break;
    default:
        return nullptr;
    }
    at += 2;
    t.param = at;
    for (int j = 0; j < t.params; ++j, at += 9) {
        if (at[0] != 'D')
            return nullptr;
    }
    taken += 1 + static_cast<uint32_t>(t.params);
    if (!weighted)
        return at;
    if (at[0] != 'C')
        return nullptr;
    t.weight = static_cast<char>(at[1]);
    t.weights = t.weight == 'a' ? 2 : t.weight == 'l' || t.weight == 'r' ? 1 : 0;
    at += 2;
    t.weight0 = at;
    for (int j = 0; j < t.weights; ++j, at += 9) {
        if (at[0] != 'D')
            return nullptr;
    }
    taken += 1 + static_cast<uint32_t>(t.weights);
    return at;
}

// ReadWeightPart of a scanned plain key.
void SetPlainWeights(YFCurveKey& k, const PlainTangent& t, bool swapped)
{
    const uint32_t bits = WeightBits(t.weight);
    k.SetTangentWeightMode(bits, YFCurveKey::eWeightedAll);
    const unsigned char* w = t.weight0;
    if (bits & YFCurveKey::eWeightedRight) {
        k.SetDataFloat(2, HeldFloat(w, swapped));
        w += 9;
    }
    if (bits & YFCurveKey::eWeightedNextLeft)
        k.SetDataFloat(3, HeldFloat(w, swapped));
}

// AutoSidesDiffer of an auto key k after the key p: its right parameter
// and its left one as KeyGetRightAuto and KeyGetLeftAuto answer them for
// such a key (after a constant key 0, after a linear key 100, else the
// previous key's stored next-left parameter).
bool PlainAutoSidesDiffer(const YFCurveKey& k, const YFCurveKey& p)
{
    double left = p.GetDataPointer()[1];
    if (p.GetInterpolation() == YFCurveKey::eInterpolationConstant)
        left = 0.0;
    else if (p.GetInterpolation() == YFCurveKey::eInterpolationLinear)
        left = 100.0;
    return std::fabs(static_cast<double>(k.GetDataPointer()[0]) + left) > 0.001;
}

// ReadTangent of a scanned plain key of the current key version into k
// (a fresh key made cubic, with its time and value) after p.
void SetPlainTangent(YFCurveKey& k, YFCurveKey* p, const PlainTangent& t, bool swapped)
{
    const unsigned char* n = t.param;
    switch (t.letter) {
    case 'a':
    case 'A':
        ClearNextLeftWeight(p);
        k.SetDataFloat(1, 0.0f);
        k.SetDataFloat(0, 0.0f);
        return;
    case 's':
    case 'S':
    case 'b':
    case 'B':
        k.SetTangentMode((t.letter == 's' || t.letter == 'S') ? YFCurveKey::eTangentUser : YFCurveKey::eTangentBreak);
        k.SetDataFloat(0, HeldFloat(n, swapped));
        k.SetDataFloat(1, HeldFloat(n + 9, swapped));
        break;
    case 'd':
    case 'D':
        k.SetDataFloat(1, HeldFloat(n, swapped));
        k.SetDataFloat(0, 0.0f);
        ClearNextLeftWeight(p);
        break;
    case 'p':
    case 'P':
        k.SetDataFloat(0, HeldFloat(n, swapped));
        k.SetDataFloat(1, HeldFloat(n + 9, swapped));
        // Parameters that do not cancel give a broken key.
        if (p && PlainAutoSidesDiffer(k, *p))
            k.SetTangentMode(YFCurveKey::eTangentAutoBreak);
        break;
    case 'q':
    case 'Q':
        k.SetTangentMode(YFCurveKey::eTangentAutoBreak);
        k.SetDataFloat(0, HeldFloat(n, swapped));
        k.SetDataFloat(1, HeldFloat(n + 9, swapped));
        break;
    default: // 't', 'T'
        k.SetTangentMode(YFCurveKey::eTangentTCB);
        k.SetDataDirect(0, HeldFloat(n, swapped));
        k.SetDataDirect(1, HeldFloat(n + 9, swapped));
        k.SetDataDirect(2, HeldFloat(n + 18, swapped));
        return;
    }
    SetPlainWeights(k, t, swapped);
}

// A key of the current key version (4004 on) with its time in ticks, read
// straight from the held bytes when it is plain: whole before the list's
// end, of a form the writer gives, every number a double, its time not the
// damaged mark. It is then set as the value-by-value read sets it (the
// previous key p too), its interpolation letter put into letter, and true
// returned. Any other key is left to the value-by-value read: false,
// nothing taken and nothing set.
bool ReadPlainKey(HeldKeyValues& in, YFCurveKey& k, YFCurveKey* p, const KeyForms& forms, char& letter)
{
    const unsigned char* q = in.RunBytes();
    if (!q || q[0] != 'L' || q[9] != 'D' || q[18] != 'C')
        return false;
    const bool swapped = in.Swapped();
    const int64_t ticks = static_cast<int64_t>(moxcodec::Load64(q + 1, swapped));
    if (ticks == INT64_MIN)
        return false;
    const char l = static_cast<char>(q[19]);
    const unsigned char* at = q + 20;
    uint32_t taken = 3;
    PlainTangent t;
    switch (l) {
    case 'A':
    case 'C':
    case 'Z':
    case 'L':
        break;
    case 'U':
        at = ScanPlainTangent(at, t, taken);
        if (!at)
            return false;
        break;
    default:
        return false;
    }
    // A cubic key starts as a fresh key made cubic: its words and flags as
    // MakeCubic leaves them.
    k = l == 'U' ? forms.cubic : forms.fresh;
    k.SetTime(YTime(ticks));
    k.SetValue(HeldFloat(q + 9, swapped));
    if (l == 'U') {
        SetPlainTangent(k, p, t, swapped);
    } else if (l == 'L') {
        k.SetInterpolation(YFCurveKey::eInterpolationLinear);
    } else {
        // A constant key: its mode follows as a letter when one is there.
        k.SetInterpolation(YFCurveKey::eInterpolationConstant);
        char mode = 's';
        if (at[0] == 'C') {
            mode = static_cast<char>(at[1]);
            at += 2;
            ++taken;
        }
        k.SetConstantMode(mode == 'n' ? YFCurveKey::eConstantNext : YFCurveKey::eConstantStandard);
    }
    in.Took(at, taken);
    letter = l;
    return true;
}

} // namespace

void YFCurve::ReadKeys(YMoxFieldFile& f, int version, int announced, std::vector<int>& damaged)
{
    if (!f.FieldReadBegin(kFieldKey))
        return;
    const int n = SizeKeysToRead(*this, f, announced);
    int read;
    YMoxHeldValues held;
    if (tHeldKeyReads && f.FieldReadHeld(held)) {
        HeldKeyValues in(held);
        read = ReadKeyList(in, n, version, damaged);
    } else {
        KeyValues in(f);
        read = ReadKeyList(in, n, version, damaged);
    }
    f.FieldReadEnd();
    // Keys the values ran out before are not there. Setting the count
    // records one edit for all the keys written, before the caller can read
    // them.
    KeySetCount(read);
}

// Up to n keys from the values into the key storage; the number of keys
// begun (the last may be damaged).
template <class Values>
int YFCurve::ReadKeyList(Values& in, int n, int version, std::vector<int>& damaged)
{
    const char timeLetter = in.Binary() ? in.Type() : 0;
    // A binary time is ticks ('L') or seconds ('D', 'F'); a key list that
    // starts with anything else holds no keys that can be read.
    if (in.Binary() && timeLetter != 'L' && timeLetter != 'D' && timeLetter != 'F')
        n = 0;
    const KeyForms forms = MakeKeyForms();
    const YFCurveKey& fresh = forms.fresh;
    // Keys of the current version with ticks are read straight from the
    // held bytes while they are plain; any other key value by value.
    bool plain = false;
    if constexpr (std::is_same_v<Values, HeldKeyValues>)
        plain = version >= kKeyVersion && timeLetter == 'L';
    char previousLetter = 0;
    KeyOrder order;
    int read = 0;
    YFCurveKey* p = nullptr;
    // The keys of a storage block lie side by side: the block's first key
    // and the slot in it.
    YFCurveKey* block = nullptr;
    int slot = kKeysPerBlock - 1;
    for (int i = 0; i < n && in.Any(); ++i) {
        read = i + 1;
        if (++slot == kKeysPerBlock) {
            block = &KeyToFill(i);
            slot = 0;
        }
        YFCurveKey& k = block[slot];
        if constexpr (std::is_same_v<Values, HeldKeyValues>) {
            char letter;
            if (plain && ReadPlainKey(in, k, p, forms, letter)) {
                previousLetter = letter;
                if (order.Damaged(k.GetTime(), false))
                    damaged.push_back(i);
                p = &k;
                continue;
            }
            in.EndRun();
        }
        k = fresh;
        bool bad = !ReadTimeAndValue(in, timeLetter, k);
        // A text file has no value types to resynchronise on: a damaged key
        // is read to its end there, so that the next key starts in step. A
        // binary file skips to the next time instead. A missing letter (0)
        // is an unknown one.
        char letter = 0;
        if (!bad || !in.Binary())
            in.Letter(letter);
        bad = !ReadKeyShape(in, k, p, i, version, letter, previousLetter) || bad;
        previousLetter = letter;
        if (in.TakeShort())
            bad = true;
        if (order.Damaged(k.GetTime(), bad))
            damaged.push_back(i);
        p = &k;
    }
    if constexpr (std::is_same_v<Values, HeldKeyValues>)
        in.EndRun();
    return read;
}

template <class Values>
bool YFCurve::ReadKeyShape(Values& in, YFCurveKey& k, YFCurveKey* p, int i, int version, char letter,
                           char previousLetter)
{
    switch (letter) {
    case 'A':
    case 'C':
    case 'Z':
        ReadConstantKey(in, k, version);
        EndAutoSpan(*this, i, p, version);
        return true;
    case 'L':
        k.SetInterpolation(YFCurveKey::eInterpolationLinear);
        EndAutoSpan(*this, i, p, version);
        return true;
    case 'U':
        return ReadTangent(in, k, p, i, version);
    case 'B':
    case 'H':
    case 'I':
    case 'O':
    case 'R':
    case 'T':
        ReadLegacyCubic(in, k, p, letter, previousLetter);
        return true;
    default:
        return false;
    }
}

template <class Values>
bool YFCurve::ReadTangent(Values& in, YFCurveKey& k, YFCurveKey* p, int i, int version)
{
    char letter = 'a';
    in.Letter(letter);
    switch (letter) {
    case 'a':
    case 'A':
        MakeCubic(k, YFCurveKey::eTangentAuto);
        if (version >= 4002)
            ClearNextLeftWeight(p);
        k.SetDataFloat(1, 0.0f);
        k.SetDataFloat(0, version < 4004 && p && p->GetInterpolation() == YFCurveKey::eInterpolationLinear ? -100.0f
                                                                                                             : 0.0f);
        if (version < 4004 && p && p->IsCubic() && (p->GetTangentMode() & YFCurveKey::eTangentUser))
            p->SetDataFloat(1, 0.0f);
        if (version == 4000)
            k.SetDataFloat(1, in.Float());
        return true;
    case 's':
    case 'S':
    case 'b':
    case 'B':
        MakeCubic(k, (letter == 's' || letter == 'S') ? YFCurveKey::eTangentUser : YFCurveKey::eTangentBreak);
        k.SetDataFloat(0, in.Float());
        k.SetDataFloat(1, in.Float());
        if (version < 4000 && p && IsCubicMode(*p, YFCurveKey::eTangentAuto))
            p->SetDataFloat(1, k.GetDataFloat(0));
        if (version >= 4002)
            ReadWeightPart(in, k);
        return true;
    case 'd':
    case 'D':
        MakeCubic(k, YFCurveKey::eTangentAuto);
        k.SetDataFloat(1, in.Float());
        k.SetDataFloat(0, 0.0f);
        if (version >= 4002) {
            ClearNextLeftWeight(p);
            ReadWeightPart(in, k);
        }
        return true;
    case 'p':
    case 'P':
        MakeCubic(k, YFCurveKey::eTangentAuto);
        k.SetDataFloat(0, in.Float());
        k.SetDataFloat(1, in.Float());
        // Parameters that do not cancel give a broken key.
        if (p && AutoSidesDiffer(*this, i))
            k.SetTangentMode(YFCurveKey::eTangentAutoBreak);
        ReadWeightPart(in, k);
        return true;
    case 'q':
    case 'Q':
        MakeCubic(k, YFCurveKey::eTangentAutoBreak);
        k.SetDataFloat(0, in.Float());
        k.SetDataFloat(1, in.Float());
        ReadWeightPart(in, k);
        return true;
    case 't':
    case 'T':
        ReadTCB(in, k);
        return true;
    default:
        return false;
    }
}

template <class Values>
void YFCurve::ReadLegacyCubic(Values& in, YFCurveKey& k, YFCurveKey* p, char letter, char previousLetter)
{
    const bool pTakes = p && !IsCubicMode(*p, YFCurveKey::eTangentTCB);
    if (letter == 'T') {
        ReadTCB(in, k);
    } else {
        const char form = in.Char();
        if (form == 'A' || form == 'a') {
            MakeCubic(k, YFCurveKey::eTangentAuto);
        } else if (form == 'B' || form == 'b') {
            MakeCubic(k, YFCurveKey::eTangentBreak);
            const float a = in.Float(), b = in.Float();
            if (pTakes)
                p->SetDataFloat(1, a);
            k.SetDataFloat(0, b);
        } else {
            MakeCubic(k, YFCurveKey::eTangentUser);
            const float v = in.Float();
            if (pTakes)
                p->SetDataFloat(1, v);
            k.SetDataFloat(0, v);
        }
    }
    // Bezier keys held control values: they become slopes once the next
    // key's time is known.
    if (p && previousLetter == 'B') {
        const double span = yfcurve::Seconds(p->GetTime(), k.GetTime());
        p->SetDataFloat(0, static_cast<float>((p->GetDataFloat(0) - p->GetValue()) * 3.0 / span));
        p->SetDataFloat(1, letter == 'B' ? static_cast<float>((p->GetDataFloat(1) - k.GetValue()) * -3.0 / span) : 0.0f);
    }
}

void YFCurve::ConvertLegacyKeys()
{
    RaiseOff off(*this);
    const int count = mCount;
    const int last = count - 1;
    MakeCubic(GetKey(last), YFCurveKey::eTangentAuto);
    auto span = [&](int a, int b) { return yfcurve::Seconds(GetKey(a).GetTime(), GetKey(b).GetTime()); };
    for (int i = last; i >= 1; --i) {
        YFCurveKey& o = GetKey(i);
        YFCurveKey& w = GetKey(i - 1);
        const bool wTcb = IsCubicMode(w, YFCurveKey::eTangentTCB);
        if (IsCubicMode(o, YFCurveKey::eTangentUser) && wTcb) {
            o.SetTangentMode(YFCurveKey::eTangentBreak);
        } else if (o.GetInterpolation() == YFCurveKey::eInterpolationLinear && wTcb) {
            const float d = static_cast<float>(KeyGetRightDerivative(i));
            MakeCubic(o, YFCurveKey::eTangentBreak);
            o.SetDataFloat(0, d);
            o.SetDataFloat(1, d);
        } else if (IsCubicMode(o, YFCurveKey::eTangentAuto)) {
            double e = i < last ? KeyGetRightDerivative(i + 1) : 0.0;
            if (i + 1 == last)
                e = (GetKey(i + 1).GetValue() - o.GetValue()) / span(i, i + 1);
            if (w.IsCubic() && IsUserOrBreak(w.GetTangentMode())) {
                o.SetTangentMode(YFCurveKey::eTangentUser);
                o.SetDataFloat(0, w.GetDataFloat(1));
                o.SetDataFloat(1, static_cast<float>(e));
            } else if (wTcb) {
                o.SetTCB(o.GetTime(), o.GetValue(), w.GetDataDirect(0), w.GetDataDirect(1), w.GetDataDirect(2));
                if (i < last) {
                    const float left = static_cast<float>(KeyGetLeftDerivative(i));
                    o.SetTangentMode(YFCurveKey::eTangentUser);
                    o.SetDataFloat(0, left);
                    o.SetDataFloat(1, static_cast<float>(e));
                    o.SetDataFloat(2, kOneThird);
                    o.SetDataFloat(3, kOneThird);
                }
            } else if (w.GetInterpolation() == YFCurveKey::eInterpolationConstant) {
                o.SetTangentMode(YFCurveKey::eTangentUser);
                o.SetDataFloat(0, 0.0f);
                o.SetDataFloat(1, static_cast<float>(e));
            }
        }
    }
    for (int i = 1; i < count; ++i) {
        YFCurveKey& w = GetKey(i - 1);
        if (IsCubicMode(w, YFCurveKey::eTangentAuto) && !IsCubicMode(GetKey(i), YFCurveKey::eTangentAuto)) {
            const float right = static_cast<float>(KeyGetRightDerivative(i - 1));
            const float next = static_cast<float>(KeyGetRightDerivative(i));
            w.SetTangentMode(YFCurveKey::eTangentUser);
            w.SetDataFloat(0, right);
            w.SetDataFloat(1, next);
        }
    }
    for (int i = last; i >= 1; --i) {
        YFCurveKey& e = GetKey(i);
        const YFCurveKey& j = GetKey(i - 1);
        if (!IsCubicMode(e, YFCurveKey::eTangentTCB) || !(j.IsCubic() && IsUserOrBreak(j.GetTangentMode())))
            continue;
        const double r = KeyGetRightDerivative(i);
        double l = i + 1 < count ? KeyGetLeftDerivative(i + 1) : 0.0;
        if (i + 1 < count && !IsCubicMode(GetKey(i + 1), YFCurveKey::eTangentTCB)) {
            const double t = e.GetDataDirect(0), c = e.GetDataDirect(1), b = e.GetDataDirect(2);
            const double ve = e.GetValue(), vh = GetKey(i + 1).GetValue();
            if (i + 2 < count) {
                const double vk = GetKey(i + 2).GetValue();
                l = ((vk - vh) * (c + 1) * (1 - b) / span(i + 1, i + 2) + (vh - ve) * (b + 1) * (1 - c) / span(i, i + 1)) *
                    (1 - t) * 0.5;
            } else {
                l = (vh - ve) * (b + 1) * (1 - c) / span(i, i + 1) * (1 - t);
            }
        }
        e.SetTangentMode(YFCurveKey::eTangentBreak);
        e.SetDataFloat(0, static_cast<float>(r));
        e.SetDataFloat(1, static_cast<float>(l));
        e.SetDataFloat(2, kOneThird);
        e.SetDataFloat(3, kOneThird);
    }
    ClearCache();
}
