/*
 * Turns scene values into text and frame ranges, and mismatches into report lines. A comparison
 * picks its frames, measures differences in vectors or angles, and has each quantity's tally
 * appended to a shared list of lines. Expected differences are removed from that list by text, so
 * the wording of the lines matters to the callers' filters.
 */
#include "support/CompareSteps.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "scene/node/YMoxNode.h"

namespace moxtest::steps {
namespace {

constexpr double kDegreesPerRadian = 57.295779513082320876798;

} // namespace

std::string Stripped(const char* name, const std::string& prefix)
{
    std::string text = name ? name : "";
    if (!prefix.empty() && text.compare(0, prefix.size(), prefix) == 0)
        text.erase(0, prefix.size());
    return text;
}

std::string Text(const char* format, double a, double b, double c)
{
    char text[160];
    std::snprintf(text, sizeof(text), format, a, b, c);
    return text;
}

std::string Triple(const YVector4& v) { return Text("(%.6g, %.6g, %.6g)", v.x, v.y, v.z); }

bool Differ(const YVector4& a, const YVector4& b, double tolerance)
{
    // Any comparison with NaN is false, so testing for "within tolerance" and negating it makes
    // NaN count as a difference.
    return !(std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance &&
             std::fabs(a.z - b.z) <= tolerance);
}

double AngleBetween(const YMoxXMatrix& a, const YMoxXMatrix& b)
{
    const YMoxVector4 p = a.GetQ();
    const YMoxVector4 q = b.GetQ();
    // A quaternion and its negative are the same rotation, hence the absolute value. Rounding can
    // push the dot product just above 1, where acos gives NaN, so it is capped below. A dot of
    // 0.7071 gives 2 * 45 = 90 degrees.
    const double dot = std::fabs(p.x * q.x + p.y * q.y + p.z * q.z + p.w * q.w);
    return 2.0 * std::acos(std::min(1.0, dot)) * kDegreesPerRadian;
}

YTime FrameTime(int frame, double rate)
{
    return YTime(static_cast<int64_t>(std::llround(frame / rate * static_cast<double>(YTime::kTicksPerSecond))));
}

std::pair<int, int> FramesToCompare(const std::vector<YMoxNode*>& subTrees, int first, int last, double rate,
                                    int maxFrames, std::vector<std::string>& out)
{
    // A range given by the caller is returned whole: maxFrames does not cut it.
    if (last >= first)
        return {first, last};
    YTime start(YTime::kInfinite);
    YTime stop(YTime::kMinusInfinite);
    bool keyed = false;
    // The call stands before the ||, so it runs for every node even once keys were found.
    for (YMoxNode* node : subTrees)
        keyed = node->GetSubTreeAnimationInterval(start, stop) || keyed;
    if (!keyed)
        return {0, 0};
    // Keys far apart (a reader that put one at a wild time) would make the
    // range too long to sample: it is cut, and the cut reported.
    const double from = std::floor(start.GetSecondDouble() * rate + 1e-9);
    // The 1e-9 absorbs rounding: a key meant for frame 30 that computes as 30.0000000001 would
    // otherwise end the range at 31.
    const double to = std::ceil(stop.GetSecondDouble() * rate - 1e-9);
    const double low = std::clamp(from, -1e9, 1e9);
    const double high = std::clamp(to, low, low + std::max(maxFrames, 1) - 1);
    const std::pair<int, int> frames{static_cast<int>(low), static_cast<int>(high)};
    // A span of exactly maxFrames is reported too: with a maximum of 100 from frame 0, last keys
    // at 99 and at 5000 both end at 99.
    if (frames.second - frames.first + 1 >= maxFrames)
        out.push_back("Keys span " + std::to_string(maxFrames) + " frames or more: compared from frame " +
                      std::to_string(frames.first) + " to " + std::to_string(frames.second));
    return frames;
}

void Report(const std::string& subject, const char* what, const Mismatch& m, double rate,
            std::vector<std::string>& out)
{
    if (m.count == 0)
        return;
    out.push_back(subject + ": " + what + " at frame " + std::to_string(m.frame) +
                  Text(" (%.6g s): ", m.frame / rate) + m.detail + "; " + std::to_string(m.count) +
                  (m.count == 1 ? " frame differs" : " frames differ"));
}

void DropExpected(std::vector<std::string>& out, const std::vector<std::string>& expected)
{
    const auto isExpected = [&](const std::string& difference) {
        return std::any_of(expected.begin(), expected.end(), [&](const std::string& text) {
            return !text.empty() && difference.find(text) != std::string::npos;
        });
    };
    out.erase(std::remove_if(out.begin(), out.end(), isExpected), out.end());
}

} // namespace moxtest::steps
