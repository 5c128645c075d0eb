#include <algorithm>
#include <charconv>
#include <cmath>

#include "formats/motion/YBvhFile.h"

// The lines the BVH writer writes (the writing side of YBvhFile). Numbers
// go through Print, which writes them as in the "C" locale.

namespace {

// An offset component written as 0 when it is this small.
double Clean(double value)
{
    return std::fabs(value) <= bvh::kOffsetZero ? 0.0 : value;
}

// The indent written for a level, bounded.
int Bounded(int indent)
{
    return std::clamp(indent, 0, bvh::kMaxIndent);
}

} // namespace

void YBvhFile::WriteOffset(const double offset[4], int indent)
{
    Print(indent, "%s %g %g %g\n", bvh::kOffset, Clean(offset[0]), Clean(offset[1]), Clean(offset[2]));
}

void YBvhFile::WriteJoint(const char* name, bool isRoot, const double offset[4], int indent, bool rotationOnly,
                          bool zxy)
{
    indent = Bounded(indent);
    if (isRoot) {
        Print(indent, "%s\n", bvh::kHierarchy);
        Print(indent, "%s %s\n", bvh::kRoot, name);
    } else {
        Print(indent, "%s %s\n", bvh::kJoint, name);
    }
    Print(indent, "%s\n", bvh::kOpen);
    WriteOffset(offset, indent + 1);
    const char* const second = bvh::kChannelNames[zxy ? bvh::eXrotation : bvh::eYrotation];
    const char* const third = bvh::kChannelNames[zxy ? bvh::eYrotation : bvh::eXrotation];
    const char* const first = bvh::kChannelNames[bvh::eZrotation];
    if (!isRoot && rotationOnly) {
        Print(indent + 1, "%s %d %s %s %s\n", bvh::kChannels, bvh::kRotationChannelCount, first, second, third);
        return;
    }
    Print(indent + 1, "%s %d %s %s %s %s %s %s\n", bvh::kChannels, bvh::kFullChannelCount,
          bvh::kChannelNames[bvh::eXposition], bvh::kChannelNames[bvh::eYposition],
          bvh::kChannelNames[bvh::eZposition], first, second, third);
}

void YBvhFile::WriteJointEnd(int indent)
{
    Print(Bounded(indent), "%s\n", bvh::kClose);
}

void YBvhFile::WriteEndSite(const double offset[4], int indent)
{
    indent = Bounded(indent);
    Print(indent, "%s\n", bvh::kEndSite);
    Print(indent, "%s\n", bvh::kOpen);
    WriteOffset(offset, indent + 1);
    Print(indent, "%s\n", bvh::kClose);
}

void YBvhFile::WriteMotionHeader(int frameCount, double frameTime)
{
    Print(0, "%s\n", bvh::kMotion);
    Print(0, "%s\t%d\n", bvh::kFrames, frameCount);
    Print(0, "%s\t%g\n", bvh::kFrameTime, frameTime);
}

void YBvhFile::WriteFrame(bool isRoot, const double translation[4], const double rotation[4], bool rotationOnly)
{
    if (!isRoot && rotationOnly) {
        const double values[] = {rotation[2], rotation[1], rotation[0]};
        PrintValues(values, 3);
        return;
    }
    const double values[] = {translation[0], translation[1], translation[2], rotation[2], rotation[1], rotation[0]};
    PrintValues(values, 6);
}

void YBvhFile::PrintValues(const double* values, int count)
{
    // Rows are most of a file: each value as "%g " writes it in the "C"
    // locale (to_chars in the general form, six digits, gives the same
    // text), without going through the formatter.
    char text[bvh::kFullChannelCount * kValueRoom];
    char* p = text;
    for (int i = 0; i < count && i < bvh::kFullChannelCount; ++i) {
        p = std::to_chars(p, p + kValueRoom - 1, values[i], std::chars_format::general, kValueDigits).ptr;
        *p++ = ' ';
    }
    PrintText(text, static_cast<size_t>(p - text));
}

void YBvhFile::EndFrame()
{
    PrintText("\n", 1);
}
