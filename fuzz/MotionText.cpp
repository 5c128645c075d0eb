// Fuzz target: the motion formats' line reader and tokenizer over hostile
// text. The first byte picks the separator and comment sets and the case
// rule; every significant line is read token by token with each kind of
// read in turn. Every position a read leaves stays inside the current line,
// a read that fails leaves the position where it was, and the words read
// come back unchanged through the writer.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "formats/motion/YMotionTextFile.h"
#include "fuzz/FuzzSupport.h"
#include "support/FileBytes.h"

namespace {

const char* const kSeparatorSets[] = {" \t\r", " \t\r(),", " \t\r\n:", "=,"};
const char* const kCommentSets[] = {"#", "#;", "", "!*"};

YMotionKeyword gTable[] = {{"endeffector", 0}, {"end", 0}, {"begin", 0}, {":bonedata", 0}, {"", 0}};

void CheckInside(const YMotionTextFile& file)
{
    const char* line = file.GetLine();
    const char* at = file.GetPosition();
    if (at < line || at > line + std::strlen(line))
        moxfuzz::Fail("position outside the line");
}

// One read of the kind given; false when it failed (position unchanged).
bool ReadOne(YMotionTextFile& file, int kind, std::string& words)
{
    const char* before = file.GetPosition();
    bool read = false;
    switch (kind) {
    case 0: read = file.MatchKeyword(gTable) >= 0; break;
    case 1: { int v; read = file.ReadInt(&v); break; }
    case 2: { double v; read = file.ReadDouble(&v, 2.54); break; }
    case 3: { double r[2]; read = file.ReadRange(r, 1.0); break; }
    case 4: { double v[3]; read = file.ReadVector(v, 0.5); break; }
    case 5: { char c; read = file.GetChar(&c); break; }
    default: {
        YString word;
        read = file.ReadWord(word);
        if (read && word.GetLen() > YMotionTextFile::kWordMax)
            moxfuzz::Fail("word longer than its buffer");
        if (read) {
            words += word.Buffer();
            words += '\n';
        }
    }
    }
    if (!read && file.GetPosition() != before)
        moxfuzz::Fail("a failed read moved the position");
    CheckInside(file);
    return read;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const int pick = data[0];
    const std::string path = moxfuzz::WriteScratchFile("motion.txt", data + 1, size - 1);
    if (path.empty())
        return 0;
    YMotionTextFile file("Fuzz", kSeparatorSets[pick & 3], kCommentSets[(pick >> 2) & 3], (pick & 16) != 0,
                         true);
    if (file.Open(path.c_str(), "r"))
        return 0;
    std::string words;
    int kind = pick >> 5;
    for (int lines = 0; !file.IsEndOfFile() && lines < 10000; ++lines) {
        CheckInside(file);
        for (int reads = 0; reads < 4096; ++reads) {
            if (!ReadOne(file, kind++ % 7, words) && !ReadOne(file, 6, words))
                break;
        }
        if (!file.NextLine())
            break;
    }
    file.Close();
    const std::string out = path + ".out";
    if (file.Open(out.c_str(), "w"))
        moxfuzz::Fail("the writer did not open");
    file.PrintText(words.data(), words.size());
    if (file.Close())
        moxfuzz::Fail("the writer failed");
    if (moxtest::ReadAll(out) != words)
        moxfuzz::Fail("the words did not come back");
    return 0;
}
