/*
 * Writes and reads the tangent data of a key, which takes two forms in the same storage. Other
 * than TCB, two floats are followed by four 16-bit words holding weights and velocities in steps
 * of about 1/9999; a TCB key lays its bias unscaled over the first two words. The tangent mode
 * does not guard the accessors, so callers pick the pair that matches it.
 */
#include "animation/YFCurveKey.h"

void YFCurveKey::Set(YTime time, float value, uint32_t interpolation, uint32_t tangentMode,
                     float data0, float data1, uint32_t weightMode, float weight2, float weight3,
                     float velocity4, float velocity5)
{
    mTime = time;
    mValue = value;
    // Must precede the data: a key turning cubic has its words reset here, which would wipe the
    // weights and velocities given. That reset also clears the velocity flags.
    SetInterpolation(interpolation);
    SetTangentMode(tangentMode);
    mData[0] = data0;
    mData[1] = data1;
    SetTangentWeightMode(weightMode, eWeightedAll);
    SetDataFloat(2, weight2);
    SetDataFloat(3, weight3);
    SetDataFloat(4, velocity4);
    SetDataFloat(5, velocity5);
    mFlags &= ~uint32_t(eDisplayBits);
}

void YFCurveKey::SetTCB(YTime time, float value, float tension, float continuity, float bias)
{
    mTime = time;
    mValue = value;
    // Before the bias is stored, since the reset on turning cubic writes the words it occupies.
    SetInterpolation(eInterpolationCubic);
    SetTangentMode(eTangentTCB);
    SetDataDirect(0, tension);
    SetDataDirect(1, continuity);
    SetDataDirect(2, bias);
    mFlags &= ~uint32_t(eDisplayBits);
}

void YFCurveKey::ResetCubicData()
{
    SetTangentWeightMode(eWeightedNone, eWeightedAll);
    SetDataFloat(2, 1.0f / 3.0f);
    SetDataFloat(3, 1.0f / 3.0f);
    SetTangentVelocityMode(eVelocityNone, eVelocityAll);
    SetDataFloat(4, 0.0f);
    SetDataFloat(5, 0.0f);
}

float YFCurveKey::GetDataFloat(int index) const
{
    if (index == 0 || index == 1)
        return mData[index];
    if (index >= 2 && index <= 5)
        return static_cast<float>(mWords[index - 2]) * kWordUnit;
    return 0.0f;
}

void YFCurveKey::SetScaledData(int index, float value)
{
    if (index < 2 || index > 5)
        return;
    if (index <= 3) {
        if (value > kMaxWeight)
            value = kMaxWeight;
        else if (!(value >= kMinWeight)) // NaN clamps to the smallest weight
            value = kMinWeight;
    }
    // Truncation toward zero, keeping the low 16 bits; values beyond the
    // 32-bit range (a velocity can be anything) are cut there first.
    const float scaled = value * kWordScale;
    // Stays 0 for a NaN velocity, which fails each comparison below.
    int32_t whole = 0;
    if (scaled >= 2147483647.0f)
        whole = INT32_MAX;
    else if (scaled <= -2147483648.0f)
        whole = INT32_MIN;
    else if (scaled == scaled)
        whole = static_cast<int32_t>(scaled);
    // A weight of 1/3 is stored as 3333. A velocity of 4 scales to 39996, which wraps to -25540
    // and reads back as about -2.55.
    mWords[index - 2] = static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(whole)));
}

float YFCurveKey::GetDataDirect(int index) const
{
    if (index == 0 || index == 1)
        return mData[index];
    if (index == 2) {
        float bias;
        std::memcpy(&bias, mWords, sizeof bias);
        return bias;
    }
    return 0.0f;
}

void YFCurveKey::SetDataDirect(int index, float value)
{
    if (index == 0 || index == 1)
        mData[index] = value;
    else if (index == 2)
        std::memcpy(mWords, &value, sizeof value);
}

void YFCurveKey::MulDerivatives(float factor)
{
    const uint32_t mode = GetTangentMode();
    // In TCB mode these floats are tension and continuity, which must not scale with the values.
    if (IsCubic() && (mode == eTangentUser || mode == eTangentBreak)) {
        mData[0] *= factor;
        mData[1] *= factor;
    }
}
