// One key of an animation curve and one side of a key's tangent.
//
// YFCurveKey is a plain 40-byte record: value, time, flag bits and the data
// words that hold the tangent description. The left side of key i + 1 is kept
// in key i (data1, word3, word5 and their flags), so a key alone does not know
// its left tangent; YFCurve reads both sides. A TCB key keeps tension,
// continuity and bias as three floats in data0, data1 and the word pair
// word2/word3. Keys live in the curve's blocks; callers get them by reference
// through YFCurve::GetKey or by copy.
#pragma once

#include <cstdint>
#include <cstring>

#include "kernel/YTime.h"

// One side of a key: its derivative (value units per second), weight,
// velocity and auto parameter, to save and restore a side across edits.
struct YFCurveTangentInfo {
    float mDerivative = 0.0f;
    float mWeight = 1.0f / 3.0f;
    bool mWeighted = false;
    float mVelocity = 0.0f;
    bool mHasVelocity = false;
    float mAuto = 0.0f;
};

class YFCurveKey {
public:
    // Interpolation to the next key (flag bits 0x0E).
    enum EInterpolation : uint32_t {
        eInterpolationConstant = 0x02,
        eInterpolationLinear = 0x04,
        eInterpolationCubic = 0x08,
        eInterpolationMask = 0x0E,
    };
    // Constant keys: whether the segment holds the next key's value.
    enum EConstantMode : uint32_t {
        eConstantStandard = 0x000,
        eConstantNext = 0x100,
    };
    // Tangent modes of cubic keys (0x100 is the auto bit, 0x400 the user
    // bit, 0x800 the break bit).
    enum ETangentMode : uint32_t {
        eTangentAuto = 0x100,
        eTangentTCB = 0x200,
        eTangentUser = 0x400,
        eTangentBreakBit = 0x800,
        eTangentAutoBreak = 0x900,
        eTangentBreak = 0xC00,
        eTangentMask = 0xF00,
    };
    enum EWeightMode : uint32_t {
        eWeightedNone = 0,
        eWeightedRight = 0x01000000,
        eWeightedNextLeft = 0x02000000,
        eWeightedAll = 0x03000000,
    };
    enum EVelocityMode : uint32_t {
        eVelocityNone = 0,
        eVelocityRight = 0x10000000,
        eVelocityNextLeft = 0x20000000,
        eVelocityAll = 0x30000000,
    };
    enum EFlags : uint32_t {
        eSelected = 0x00010000,
        eEditFlags = 0x000E0000, // bits 17 and 18 and the edit flag
        eEditFlag = 0x00080000,
        eDisplayBits = 0x00300000,
    };

    // Smallest and largest stored weight, and the scale of the data words.
    static constexpr float kMinWeight = 0.00010001f;
    static constexpr float kMaxWeight = 0.99f;
    static constexpr float kWordScale = 9999.0f;
    static constexpr float kWordUnit = 0.00010001f;

    // A new record is all zero; Init leaves the data of a used one alone.
    YFCurveKey() : mData{0.0f, 0.0f}, mWords{0, 0, 0, 0} { Init(); }
    void Init()
    {
        mValue = 0.0f;
        mTime = YTime(0);
        mFlags = 0;
    }
    void Copy(const YFCurveKey& other) { *this = other; }

    // Sets the key in full; the velocity bits stay as they are.
    void Set(YTime time, float value, uint32_t interpolation, uint32_t tangentMode, float data0,
             float data1, uint32_t weightMode, float weight2, float weight3, float velocity4,
             float velocity5);
    void SetTCB(YTime time, float value, float tension, float continuity, float bias);

    uint32_t GetInterpolation() const { return mFlags & eInterpolationMask; }
    // Becoming cubic from another interpolation resets weights to 1/3 and
    // velocities to 0, both unflagged.
    void SetInterpolation(uint32_t interpolation)
    {
        if (GetInterpolation() != eInterpolationCubic && (interpolation & eInterpolationMask) == eInterpolationCubic)
            ResetCubicData();
        mFlags = (mFlags & ~uint32_t(eInterpolationMask)) | (interpolation & eInterpolationMask);
    }
    uint32_t GetConstantMode() const { return mFlags & eConstantNext; }
    void SetConstantMode(uint32_t mode) { mFlags = (mFlags & ~uint32_t(eConstantNext)) | (mode & eConstantNext); }
    uint32_t GetTangentMode() const { return mFlags & eTangentMask; }
    void SetTangentMode(uint32_t mode) { mFlags = (mFlags & ~uint32_t(eTangentMask)) | (mode & eTangentMask); }
    uint32_t GetTangentWeightMode() const { return mFlags & eWeightedAll; }
    void SetTangentWeightMode(uint32_t bits, uint32_t mask = eWeightedAll)
    {
        mask &= eWeightedAll;
        mFlags = (mFlags & ~mask) | (bits & mask);
    }
    uint32_t GetTangentVelocityMode() const { return mFlags & eVelocityAll; }
    void SetTangentVelocityMode(uint32_t bits, uint32_t mask = eVelocityAll)
    {
        mask &= eVelocityAll;
        mFlags = (mFlags & ~mask) | (bits & mask);
    }

    bool IsCubic() const { return GetInterpolation() == eInterpolationCubic; }

    // Data by index: 0 and 1 are data0 and data1; 2 to 5 the scaled words
    // (weights at 2 and 3 are clamped to kMinWeight..kMaxWeight).
    float GetDataFloat(int index) const;
    void SetDataFloat(int index, float value)
    {
        if (index == 0 || index == 1)
            mData[index] = value;
        else
            SetScaledData(index, value);
    }
    // The three TCB floats (0 tension, 1 continuity, 2 bias), unscaled.
    float GetDataDirect(int index) const;
    void SetDataDirect(int index, float value);
    float* GetDataPointer() { return mData; }
    const float* GetDataPointer() const { return mData; }
    // The raw word (2 to 5), for byte-exact checks.
    int16_t GetDataWord(int index) const { return mWords[index - 2]; }
    void SetDataWord(int index, int16_t word) { mWords[index - 2] = word; }

    float GetValue() const { return mValue; }
    void SetValue(float value) { mValue = value; }
    void IncValue(float delta) { mValue += delta; }
    void MulValue(float factor) { mValue *= factor; }
    // Scales the slopes of a cubic user or break key.
    void MulDerivatives(float factor);

    YTime GetTime() const { return mTime; }
    void SetTime(YTime time) { mTime = time; }
    void IncTime(YTime delta) { mTime += delta; }

    void SetSelected(bool on)
    {
        if (on)
            mFlags = (mFlags & ~uint32_t(eEditFlags)) | eSelected;
        else
            mFlags &= ~uint32_t(eSelected | eEditFlags);
    }
    bool GetSelected() const { return (mFlags & eSelected) != 0; }
    void SetEditFlag(bool on) { mFlags = on ? (mFlags | eEditFlag) : (mFlags & ~uint32_t(eEditFlag)); }
    bool GetEditFlag() const { return (mFlags & eEditFlag) != 0; }
    void SetDisplayBits(uint32_t bits) { mFlags = (mFlags & ~uint32_t(eDisplayBits)) | (bits & eDisplayBits); }
    uint32_t GetDisplayBits() const { return mFlags & eDisplayBits; }
    void SetBreak(bool on)
    {
        mFlags = on ? (mFlags | eTangentBreakBit) : (mFlags & ~uint32_t(eTangentBreakBit));
    }
    bool GetBreak() const { return (mFlags & eTangentBreakBit) != 0; }

    uint32_t GetFlags() const { return mFlags; }
    void SetFlags(uint32_t flags) { mFlags = flags; }

private:
    // The weights and velocities reset as a key becoming cubic has them.
    void ResetCubicData();
    // SetDataFloat of a scaled word (2 to 5; others are ignored).
    void SetScaledData(int index, float value);

    float mValue;
    YTime mTime;
    uint32_t mFlags;
    float mData[2];      // data0, data1
    int16_t mWords[4];   // word2 .. word5; the TCB bias overlays word2/word3
};

static_assert(sizeof(YFCurveKey) == 40, "a key is a 40-byte record");
