/*
 * Turns what a field file reader hands out into plain values that tests can check. ReadFieldFile
 * opens a file and walks its sections through ReadFieldTree, whose recursive helpers copy fields,
 * values and blocks into FieldNode objects, so the tree outlives the reader. Lookups then work on
 * that copy alone, with values kept as text and parsed on request. A second route,
 * DescribeFieldLevel, flattens a level into one string, which lets a file and the same text in
 * memory be compared as a whole.
 */
#include "support/FieldTree.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <fstream>

#include <gtest/gtest.h>

#include "fileio/native/YMoxFieldFile.h"

namespace moxtest {

namespace {

std::string Number(double value)
{
    char text[64];
    const auto r = std::to_chars(text, text + sizeof text, value);
    return std::string(text, r.ptr);
}

// Expects the field to be begun already. Each pass makes exactly one read, which takes the next
// value, so every branch has to consume one.
void ReadValues(YMoxFieldFile& file, FieldNode& node)
{
    const int n = file.FieldReadGetValueCount();
    for (int i = 0; i < n; ++i) {
        // Text files skip the type switch, so their values stay as the reader's strings.
        if (!file.IsBinary()) {
            const char* text = file.FieldReadString();
            node.values.emplace_back(text ? text : "");
            continue;
        }
        switch (file.FieldReadGetType()) {
        case 'C':
            node.values.emplace_back(1, file.FieldReadChar());
            break;
        case 'I':
            node.values.push_back(std::to_string(file.FieldReadInt()));
            break;
        case 'L':
            node.values.push_back(std::to_string(file.FieldReadInt64()));
            break;
        case 'F':
            node.values.push_back(Number(file.FieldReadFloat()));
            break;
        case 'D':
            node.values.push_back(Number(file.FieldReadDouble()));
            break;
        case 'R': {
            uint32_t length = 0;
            const void* data = file.FieldReadRaw(&length);
            // Built from pointer and length, so zero bytes inside the data are kept; null data
            // gives an empty text.
            node.values.emplace_back(static_cast<const char*>(data), data ? length : 0);
            break;
        }
        default: {
            const char* text = file.FieldReadString();
            node.values.emplace_back(text ? text : "");
            break;
        }
        }
    }
}

// Reads the level the reader stands on and calls itself for nested blocks. Each begin is paired
// with its end before the next field, because n and k index the current level only.
void ReadBlock(YMoxFieldFile& file, FieldNode& parent)
{
    const int names = file.FieldReadGetNameCount();
    for (int n = 0; n < names; ++n) {
        const std::string name = file.FieldReadGetName(n);
        const int count = file.FieldReadGetInstanceCount(name.c_str());
        for (int k = 0; k < count; ++k) {
            // An occurrence that cannot be begun leaves no node, so the tree may hold fewer fields
            // than the reader counted.
            if (!file.FieldReadBeginByIndex(n, k))
                continue;
            FieldNode node;
            node.name = name;
            ReadValues(file, node);
            if (file.FieldReadIsBlock() && file.FieldReadBlockBegin()) {
                // Set apart from children so that an empty block can be told from no block.
                node.hasBlock = true;
                ReadBlock(file, node);
                file.FieldReadBlockEnd();
            }
            file.FieldReadEnd();
            // Added only once its whole block is read: the recursion fills the local node, so
            // growth of this vector cannot invalidate a node still in use.
            parent.children.push_back(std::move(node));
        }
    }
}

} // namespace

const FieldNode* FieldNode::Find(const std::string& field, int occurrence) const
{
    for (const FieldNode& c : children) {
        // The count drops only on a name match: for occurrence 1 the first match lowers it to 0
        // and the second is returned.
        if (c.name == field && occurrence-- == 0)
            return &c;
    }
    return nullptr;
}

std::vector<const FieldNode*> FieldNode::All(const std::string& field) const
{
    std::vector<const FieldNode*> out;
    for (const FieldNode& c : children) {
        if (c.name == field)
            out.push_back(&c);
    }
    return out;
}

const FieldNode* FieldNode::At(const std::string& path) const
{
    const FieldNode* node = this;
    size_t start = 0;
    // For "a/b" the first pass finds a and sets start to 2, the second finds b and stops. A
    // missing step makes node null and ends the walk.
    while (node && start <= path.size()) {
        const size_t slash = path.find('/', start);
        const std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        node = node->Find(part);
        if (slash == std::string::npos)
            break;
        start = slash + 1;
    }
    return node;
}

const FieldNode& FieldNode::Get(const std::string& path) const
{
    // Static, so the reference returned for a missing field stays valid after the call.
    static const FieldNode kEmpty;
    const FieldNode* node = At(path);
    if (!node)
        ADD_FAILURE() << "no field \"" << path << "\" in \"" << name << "\" " << S(0);
    return node ? *node : kEmpty;
}

// Goes through I, so a value that does not parse still takes its place as 0 and indexes match
// those of values.
std::vector<int64_t> FieldNode::Ints() const
{
    std::vector<int64_t> out;
    for (size_t i = 0; i < values.size(); ++i)
        out.push_back(I(i));
    return out;
}

std::vector<double> FieldNode::Doubles() const
{
    std::vector<double> out;
    for (size_t i = 0; i < values.size(); ++i)
        out.push_back(D(i));
    return out;
}

std::vector<std::string> FieldNode::ChildNames() const
{
    std::vector<std::string> out;
    for (const FieldNode& c : children)
        out.push_back(c.name);
    return out;
}

// Parses the leading integer only: "2.5" gives 2, while text without a number or out of range
// leaves 0.
int64_t FieldNode::I(size_t i) const
{
    const std::string s = S(i);
    int64_t v = 0;
    std::from_chars(s.data(), s.data() + s.size(), v);
    return v;
}

double FieldNode::D(size_t i) const
{
    const std::string s = S(i);
    double v = 0;
    std::from_chars(s.data(), s.data() + s.size(), v);
    return v;
}

FieldNode ReadFieldTree(YMoxFieldFile& file)
{
    FieldNode root;
    // Starts from the section's beginning even if the caller has already read some fields.
    file.FieldReadRewind();
    ReadBlock(file, root);
    return root;
}

bool ReadFieldFile(const std::string& path, FieldNode* first, FieldNode* summary, const char* password)
{
    YMoxFieldFile file;
    if (!file.OpenFile(path.c_str()))
        return false;
    if (file.IsProtected() && !file.CheckPassword(password ? password : ""))
        return false;
    if (first)
        *first = ReadFieldTree(file);
    // Section 0 has to be read before this step, which moves the file on to the appended section.
    // Without such a section *summary keeps its old content and the result is still true.
    if (summary && file.GetSectionCount() > 0 && file.FinishSection() && file.SelectAppendedSection(0))
        *summary = ReadFieldTree(file);
    static_cast<void>(file.ProjectClose());
    return true;
}

void DescribeFieldLevel(YMoxFieldFile& f, std::string& out, bool asText)
{
    const int names = f.FieldReadGetNameCount();
    for (int i = 0; i < names; ++i) {
        const std::string name = f.FieldReadGetName(i);
        const int count = f.FieldReadGetInstanceCount(name.c_str());
        for (int j = 0; j < count; ++j) {
            if (!f.FieldReadBeginByIndex(i, j)) {
                out += "!" + name;
                continue;
            }
            out += name + ":";
            for (int v = f.FieldReadGetValueCount(); v > 0; --v) {
                // Forcing 'S' sends every value through the string read. Otherwise a double such
                // as 0.5 prints as "0.500000", and types other than 'S' and 'D' are read as
                // integers.
                const char type = asText ? 'S' : f.FieldReadGetType();
                out += type == 'S' ? std::string(f.FieldReadString())
                     : type == 'D' ? std::to_string(f.FieldReadDouble())
                                   : std::to_string(f.FieldReadInt());
                out += ',';
            }
            if (f.FieldReadIsBlock()) {
                if (f.FieldReadBlockBegin()) {
                    out += '{';
                    DescribeFieldLevel(f, out, asText);
                    out += '}';
                }
                f.FieldReadBlockEnd();
            }
            f.FieldReadEnd();
        }
    }
}

void WriteText(const std::string& path, const std::string& text)
{
    // Binary mode keeps line endings exactly as given, and the stream closes on return, so the
    // file can be opened right after.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

std::string ExpectFileReadsAsMemory(const std::string& path, const std::string& text)
{
    WriteText(path, text);
    std::string fromFile, fromMemory;
    YMoxFieldFile f;
    if (f.ProjectOpen(path.c_str()))
        DescribeFieldLevel(f, fromFile, true);
    // Added even when the open fails, so two failures match only if their error ids do.
    fromFile += "|" + std::to_string(f.GetLastErrorID());
    YMoxFieldFile m;
    if (m.OpenMemory(text.data(), static_cast<int64_t>(text.size())))
        DescribeFieldLevel(m, fromMemory, true);
    fromMemory += "|" + std::to_string(m.GetLastErrorID());
    EXPECT_EQ(fromFile, fromMemory);
    return fromFile;
}

} // namespace moxtest
