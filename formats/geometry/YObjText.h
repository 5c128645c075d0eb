// Reading the words and numbers of OBJ and MTL lines.
//
// Lines are views of the file's text; words are separated by blanks and
// tabs. Numbers are read in the C form whatever the process locale and
// with range checks: an integer that does not fit is no integer.
#pragma once

#include <string>
#include <string_view>

namespace objtext {

inline bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }

// The text without blanks at either end.
std::string_view Trim(std::string_view text);
// The next word of text (empty at its end); text keeps what follows it.
std::string_view NextWord(std::string_view& text);
// A finite decimal number at the start of the word; false when there is
// none.
bool ParseNumber(std::string_view word, double& value);
// The whole word as an integer; false when it is not one or does not fit.
bool ParseInteger(std::string_view word, long long& value);
// Up to count numbers from the start of text, as many as are there.
int ParseNumbers(std::string_view text, double* values, int count);

// The name as one word-safe piece of a line: line ends and other control
// characters become "_", and so does a final backslash (which would join
// the next line).
std::string LineSafe(std::string text);

// The lines of a text: "\r\n", "\n" and a lone "\r" end a line, and a line
// ending in a backslash goes on with the next (the backslash a blank).
class LineReader {
public:
    explicit LineReader(std::string_view text) : mText(text) {}
    // The next logical line, trimmed; false at the end of the text.
    bool Next(std::string_view& line);
    // The number of the physical line the last logical one began on.
    long long GetLineNumber() const { return mLineNumber; }

private:
    std::string_view Physical();

    std::string_view mText;
    size_t mPosition = 0;
    long long mNextLine = 1;
    long long mLineNumber = 0;
    std::string mJoined;
};

} // namespace objtext
