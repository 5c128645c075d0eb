// Reading DXF groups from a file's text held in memory.
//
// A group is two lines: an integer code, then a value. Lines end with LF,
// CR LF or a lone CR and may be of any length. The value of codes 2 and 8
// (names of blocks, tables, entries and layers) is the whole line with its
// surrounding blanks trimmed, so names may hold blanks; every other value
// is the line's first word. A code line without an integer keeps the code
// of the group before, as the format's readers have always done.
//
// Positions are byte offsets, so a caller can come back to a group (Seek).
// Every group read is counted (GetGroupsRead), so that a caller can bound
// the work that nested references make it do. Borrows the text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace dxf {

class GroupReader {
public:
    explicit GroupReader(std::string_view text) : mText(text) {}

    // The next group; false when the text ends before its value line.
    [[nodiscard]] bool Read();
    int Code() const { return mCode; }
    std::string_view Value() const { return mValue; }
    bool Is(int code, std::string_view value) const { return mCode == code && mValue == value; }

    // Where the next group starts, and where the last one read started.
    size_t Tell() const { return mPosition; }
    size_t LastGroupStart() const { return mLastStart; }
    // Reads the last group again next time.
    void Unread() { mPosition = mLastStart; }
    void Seek(size_t position) { mPosition = position <= mText.size() ? position : mText.size(); }
    uint64_t GetGroupsRead() const { return mGroupsRead; }

    // Numbers of a value: a real in the "C" locale, 0 when there is none;
    // an integer, false when the value holds none or one outside int.
    double Real() const;
    [[nodiscard]] bool Int(int& value) const;
    // Int, 0 when the value holds no integer that fits.
    int IntOrZero() const;

private:
    [[nodiscard]] bool NextLine(std::string_view& line);

    std::string_view mText;
    size_t mPosition = 0;
    size_t mLastStart = 0;
    int mCode = 0;
    std::string_view mValue;
    uint64_t mGroupsRead = 0;
};

} // namespace dxf
