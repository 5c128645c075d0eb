#include "examples/AsciiPreview.h"

#include <fstream>
#include <vector>

namespace moxdemo {

namespace {

// Key lines run to thousands of characters; the preview shows their start.
constexpr size_t kLineWidth = 110;
constexpr size_t kNone = static_cast<size_t>(-1);

using Lines = std::vector<std::string>;

size_t Indent(const std::string& line)
{
    const size_t at = line.find_first_not_of(' ');
    return at == std::string::npos ? line.size() : at;
}

bool StartsAt(const std::string& line, size_t indent, const std::string& text)
{
    return Indent(line) == indent && line.compare(indent, text.size(), text) == 0;
}

// The first line at or after from that starts with text at the indent.
size_t Find(const Lines& lines, size_t from, size_t indent, const std::string& text)
{
    for (size_t i = from; i < lines.size(); ++i)
        if (StartsAt(lines[i], indent, text))
            return i;
    return kNone;
}

// The line closing the block that the line at open opens.
size_t BlockEnd(const Lines& lines, size_t open)
{
    return Find(lines, open + 1, Indent(lines[open]), "}");
}

// The lines of the blocks that enclose the line at, outermost first, down to
// the one at the outer indent.
std::vector<size_t> Enclosing(const Lines& lines, size_t at, size_t outerIndent)
{
    std::vector<size_t> chain;
    size_t indent = Indent(lines[at]);
    for (size_t i = at; i-- > 0 && indent > outerIndent;) {
        const size_t own = Indent(lines[i]);
        if (own < indent && !lines[i].empty() && lines[i].back() == '{') {
            chain.insert(chain.begin(), i);
            indent = own;
        }
    }
    return chain;
}

// Prints the chosen lines in order, with "..." where lines are left out.
class Excerpt {
public:
    Excerpt(const Lines& lines, std::FILE* out) : mLines(lines), mOut(out) {}

    void Line(size_t index)
    {
        if (index == kNone || index >= mLines.size() || (mLast != kNone && index <= mLast))
            return;
        if (index != (mLast == kNone ? 0 : mLast + 1))
            std::fprintf(mOut, "  %6s  ...\n", "");
        const std::string& text = mLines[index];
        std::fprintf(mOut, "  %6zu  %s%s\n", index + 1, text.substr(0, kLineWidth).c_str(),
                     text.size() > kLineWidth ? " ..." : "");
        mLast = index;
    }
    void Range(size_t begin, size_t end)
    {
        for (size_t i = begin; i < end && i < mLines.size(); ++i)
            Line(i);
    }
    void End()
    {
        if (mLast + 1 < mLines.size())
            std::fprintf(mOut, "  %6s  ...\n", "");
    }

private:
    const Lines& mLines;
    std::FILE* mOut;
    size_t mLast = kNone;
};

// The first model record: its opening lines and its closing ones, which
// name its type.
void ShowFirstModel(const Lines& lines, Excerpt& excerpt)
{
    const size_t objects = Find(lines, 0, 0, "Objects:");
    const size_t model = objects == kNone ? kNone : Find(lines, objects, 4, "Model:");
    if (model == kNone)
        return;
    excerpt.Line(objects);
    excerpt.Range(model, model + 4);
    const size_t end = BlockEnd(lines, model);
    if (end != kNone)
        excerpt.Range(end - 6, end + 1);
}

// The first take's opening lines and its first keyed channel, with the
// model and channels that hold it.
void ShowFirstKeyedChannel(const Lines& lines, Excerpt& excerpt)
{
    const size_t takes = Find(lines, 0, 0, "Takes:");
    const size_t take = takes == kNone ? kNone : Find(lines, takes, 4, "Take:");
    if (take == kNone)
        return;
    excerpt.Range(takes, take + 4);
    size_t keys = kNone;
    for (size_t i = take; i < lines.size() && keys == kNone; ++i)
        if (lines[i].find("KeyCount:") != std::string::npos)
            keys = i;
    if (keys == kNone)
        return;
    for (size_t open : Enclosing(lines, keys, 4))
        excerpt.Line(open);
    excerpt.Range(keys - 2, keys + 2);
}

} // namespace

bool PrintAsciiPreview(const std::string& path, std::FILE* out)
{
    std::ifstream in(path);
    if (!in)
        return false;
    Lines lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    Excerpt excerpt(lines, out);
    excerpt.Range(0, 2);
    excerpt.Line(Find(lines, 0, 0, "CreationTime:"));
    excerpt.Line(Find(lines, 0, 0, "Creator:"));
    ShowFirstModel(lines, excerpt);
    ShowFirstKeyedChannel(lines, excerpt);
    excerpt.End();
    return true;
}

} // namespace moxdemo
