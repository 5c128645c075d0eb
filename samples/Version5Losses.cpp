/*
 * Holds a table of the differences a scene shows after a round trip through the version 5 layout,
 * and matches a reported difference against it. Each row pairs text fragments to look for with the
 * reason the data is lost, and one row also carries a numeric bound. The lookup takes one line of
 * text in the comparison's wording and returns the first row that fits, or null. The match is
 * purely textual, so rewording the comparison's messages means changing the fragments here too.
 */
#include "samples/Version5Losses.h"

#include <algorithm>
#include <cmath>
#include <locale>
#include <sstream>

namespace moxsamples {

namespace {

constexpr const char* kReachName =
    "an IK effector marker's property list (it reads back with its two reach properties added)";
constexpr const char* kReachReason =
    "an IK effector marker's reach values are plain fields of the marker, and the reader gives every such "
    "marker the two properties that hold them";

constexpr const char* kClipReason =
    "the layout's \"Media\" record holds only each clip's file, under a name made from the file, and the "
    "reader hands that file to the textures, camera backgrounds and gobos naming it: no clip object is made";

} // namespace

const std::vector<Version5Loss>& Version5Losses()
{
    // Built once on the first call and constant afterwards, so pointers to its rows stay valid
    // between calls.
    static const std::vector<Version5Loss> table = {
        {"keys on the \"Default\" take", " take/Default/", ": key count ",
         "the layout stores the \"Default\" take's channels as values only, inside the \"Model\" record; its "
         "\"Takes\" record holds every other take, so keys on \"Default\" are not kept: its channels read back "
         "with their values alone (a file of version 6000 stores that take the same way)"},
        {kReachName, " attribute", "property \"IK Reach Translation\" not expected", kReachReason},
        {kReachName, " attribute", "property \"IK Reach Rotation\" not expected", kReachReason},
        {"a curve's auto keys in double precision (their slopes read back single precision)", " take/",
         ": value at ",
         "the layout stores a curve's auto keys as user keys, and a user key holds its slopes in single precision "
         "where an auto key's are computed in double, so the curve read back evaluates within a few units of the "
         "last place of a float of the one written",
         4.0 * 1.1920928955078125e-7},
        {"a texture's media name (it reads back as its file's clip name)", "textures/", ": media name ",
         "the layout's \"Media\" record names each clip after its file (\"wood\", \"wood1\"), and a texture's "
         "record refers to its clip by that name, so the name the scene gave the texture's clip is not stored"},
        {"the scene's clips as objects (their files come back with the textures that show them)", "clips: clip \"",
         "\" missing", kClipReason},
        {"the scene's clips as objects (their files come back with the textures that show them)", "textures/",
         " clip: clip present on one side only", kClipReason},
    };
    return table;
}

namespace {

// The whole text as a number, written as the comparison writes them (the C
// locale's, whatever the program's locale).
bool ParseNumber(const std::string& text, double& value)
{
    std::istringstream in(text);
    in.imbue(std::locale::classic());
    in >> value;
    // fail() has to be read before peek(): once the number has used up the text, peek() itself
    // sets the fail bit. The end check rejects trailing text, such as "1.5 keys".
    return !text.empty() && !in.fail() && in.peek() == std::char_traits<char>::eof();
}

// Whether the numbers just before and just after the difference's last
// " != " agree within the relative bound; false when either is missing.
bool NumbersAgreeWithin(const std::string& difference, double within)
{
    const std::string separator = " != ";
    // The last separator is taken, so an object name containing " != " earlier in the line does no
    // harm.
    const size_t at = difference.rfind(separator);
    if (at == std::string::npos)
        return false;
    const size_t start = difference.find_last_of(' ', at == 0 ? 0 : at - 1);
    const std::string left = difference.substr(start == std::string::npos ? 0 : start + 1,
                                               at - (start == std::string::npos ? 0 : start + 1));
    const std::string right = difference.substr(at + separator.size());
    double a = 0.0, b = 0.0;
    if (!ParseNumber(left, a) || !ParseNumber(right, b))
        return false;
    // The floor of 1 makes the bound absolute for small numbers. With the auto key bound of about
    // 4.77e-7, 100 and 100.00004 agree (4e-5 against 4.77e-5), while 0 and 0.000001 do not.
    const double scale = std::max({std::fabs(a), std::fabs(b), 1.0});
    return std::fabs(a - b) <= within * scale;
}

} // namespace

const Version5Loss* FindVersion5Loss(const std::string& difference)
{
    for (const Version5Loss& loss : Version5Losses()) {
        // Both fragments must occur, in either order and anywhere in the line.
        if (difference.find(loss.where) == std::string::npos || difference.find(loss.what) == std::string::npos)
            continue;
        // A difference beyond the bound is not excused by this row, but later rows are still
        // tried.
        if (loss.within > 0.0 && !NumbersAgreeWithin(difference, loss.within))
            continue;
        return &loss;
    }
    return nullptr;
}

} // namespace moxsamples
