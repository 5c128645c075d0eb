// Hand-made C3D files for the stream's and the marker file's tests and the
// fuzz seeds: bytes laid out field by field in any of the three processor
// formats, independently of the library's writer.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

namespace c3dtest {

enum Processor { kIntel = 1, kDec = 2, kMips = 3 };

class Bytes {
public:
    explicit Bytes(int processor = kIntel) : mProcessor(processor) {}

    std::string mBytes;

    void Byte(int v) { mBytes.push_back(static_cast<char>(v & 0xFF)); }
    void Text(const std::string& text) { mBytes += text; }
    void Word(int v)
    {
        if (mProcessor == kMips) {
            Byte(v >> 8);
            Byte(v);
        } else {
            Byte(v);
            Byte(v >> 8);
        }
    }
    void Float(float v)
    {
        uint32_t bits;
        std::memcpy(&bits, &v, 4);
        const int b0 = bits & 0xFF, b1 = (bits >> 8) & 0xFF, b2 = (bits >> 16) & 0xFF, b3 = bits >> 24;
        if (mProcessor == kMips) {
            Byte(b3), Byte(b2), Byte(b1), Byte(b0);
        } else if (mProcessor == kDec) {
            if (bits == 0) {
                Word(0), Word(0);
                return;
            }
            Byte(b2), Byte(b3 + 1), Byte(b0), Byte(b1);
        } else {
            Byte(b0), Byte(b1), Byte(b2), Byte(b3);
        }
    }
    void PadTo(size_t n)
    {
        if (mBytes.size() < n)
            mBytes.append(n - mBytes.size(), '\0');
    }
    void PadBlock() { PadTo((mBytes.size() + 511) / 512 * 512); }

    int mProcessor;
};

struct Header {
    int parameterBlock = 2;
    int key = 0x50;
    int points = 1;
    int analog = 0;
    int first = 1;
    int last = 1;
    float scale = -1.0f;
    int dataBlock = 3;
    float rate = 60.0f;
    int events = 0;
};

// The header block.
inline void WriteHeader(Bytes& out, const Header& h)
{
    out.Byte(h.parameterBlock);
    out.Byte(h.key);
    out.Word(h.points);
    out.Word(h.analog);
    out.Word(h.first);
    out.Word(h.last);
    out.Word(0);
    out.Float(h.scale);
    out.Word(h.dataBlock);
    out.Word(1);
    out.Float(h.rate);
    out.PadTo(298);
    out.Word(12345);
    out.Word(h.events);
    out.PadTo(512);
}

// The parameter section's four bytes.
inline void WriteSectionStart(Bytes& out, int blocks)
{
    out.Byte(1);
    out.Byte(0x50);
    out.Byte(blocks);
    out.Byte(83 + out.mProcessor);
}

inline void WriteGroup(Bytes& out, const std::string& name, int id, int offset = -1)
{
    out.Byte(static_cast<int>(name.size()));
    out.Byte(-id);
    out.Text(name);
    out.Word(offset < 0 ? 3 : offset);
    out.Byte(0);
}

// A parameter: type code, dimensions in file order, the elements' bytes as
// already laid out; offset -1 computes the true one.
inline void WriteParameter(Bytes& out, const std::string& name, int group, int type, std::initializer_list<int> dims,
                           const std::string& elements, int offset = -1)
{
    out.Byte(static_cast<int>(name.size()));
    out.Byte(group);
    out.Text(name);
    const int size = 2 + 1 + 1 + static_cast<int>(dims.size()) + static_cast<int>(elements.size()) + 1;
    out.Word(offset < 0 ? size : offset);
    out.Byte(type);
    out.Byte(static_cast<int>(dims.size()));
    for (int d : dims)
        out.Byte(d);
    out.Text(elements);
    out.Byte(0);
}

// Character elements: each label padded with blanks to width.
inline std::string Labels(std::initializer_list<const char*> labels, size_t width)
{
    std::string text;
    for (const char* label : labels) {
        std::string one(label);
        one.resize(width, ' ');
        text += one;
    }
    return text;
}

// 16-bit elements in the processor's order.
inline std::string Words(int processor, std::initializer_list<int> values)
{
    Bytes out(processor);
    for (int v : values)
        out.Word(v);
    return out.mBytes;
}

// A whole file of points in the float form: header, a POINT group with
// labels (and any extra records), and frames of (x, y, z, residual).
inline std::string FloatFile(int processor, const std::vector<std::string>& labels,
                             const std::vector<std::vector<float>>& frames, const std::string& extraRecords = "",
                             float rate = 60.0f)
{
    Bytes out(processor);
    Header h;
    h.points = static_cast<int>(labels.size());
    h.first = 1;
    h.last = static_cast<int>(frames.size());
    h.rate = rate;
    h.scale = -1.0f;
    h.dataBlock = 4;
    WriteHeader(out, h);
    WriteSectionStart(out, 2);
    WriteGroup(out, "POINT", 1);
    size_t width = 1;
    for (const std::string& l : labels)
        width = std::max(width, l.size());
    std::string elements;
    for (const std::string& l : labels) {
        std::string one = l;
        one.resize(width, ' ');
        elements += one;
    }
    WriteParameter(out, "LABELS", 1, -1, {static_cast<int>(width), static_cast<int>(labels.size())}, elements);
    out.Text(extraRecords);
    out.PadTo(1536);
    for (const std::vector<float>& frame : frames)
        for (float v : frame)
            out.Float(v);
    return out.mBytes;
}

} // namespace c3dtest
