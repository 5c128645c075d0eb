// A native field file read back into a small tree, for tests that check
// what a writer wrote by name, order and value.
//
// Each node holds a field's name, its values as text (numbers in their C
// locale form, characters as one-character texts, times as their tick
// counts) and the fields of its block. The reader hands out the fields of
// a block grouped by name (names in case-insensitive order, occurrences of
// one name in file order), so the order checked is that of the occurrences
// of one name.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class YMoxFieldFile;

namespace moxtest {

struct FieldNode {
    std::string name;
    std::vector<std::string> values;
    bool hasBlock = false;
    std::vector<FieldNode> children;

    // The occurrence-th field of that name (exact), null when none.
    const FieldNode* Find(const std::string& field, int occurrence = 0) const;
    // Every field of that name, in file order.
    std::vector<const FieldNode*> All(const std::string& field) const;
    int Count(const std::string& field) const { return static_cast<int>(All(field).size()); }
    // A path of names separated by '/', each the first occurrence.
    const FieldNode* At(const std::string& path) const;
    // As At, but a missing field fails the running test (naming the path)
    // and answers an empty node, so that the checks after it fail cleanly.
    const FieldNode& Get(const std::string& path) const;
    // All values as integers, doubles or texts.
    std::vector<int64_t> Ints() const;
    std::vector<double> Doubles() const;
    // The names of the block's fields as the reader lists them: grouped by
    // name, each name's fields in file order.
    std::vector<std::string> ChildNames() const;
    // Value i as text, integer or double ("" / 0 when absent).
    std::string S(size_t i = 0) const { return i < values.size() ? values[i] : std::string(); }
    int64_t I(size_t i = 0) const;
    double D(size_t i = 0) const;
};

// Reads the selected section of an open file into a root node (no name,
// no values) holding its top-level fields.
FieldNode ReadFieldTree(YMoxFieldFile& file);

// Opens the file at path, reads section 0 into
// *first and, when the file has one, the first appended section into
// *summary; false when the file cannot be opened, or is protected and the
// password does not open it.
bool ReadFieldFile(const std::string& path, FieldNode* first, FieldNode* summary, const char* password = nullptr);

// Appends every field, value and block of the file's current level, in the
// reader's order, as "name:v,v,{...}" ("!name" for a field that cannot be
// begun). Values are read by their type, or every one as text when asText.
void DescribeFieldLevel(YMoxFieldFile& file, std::string& out, bool asText);

// Writes text as the whole file at path.
void WriteText(const std::string& path, const std::string& text);

// Writes text to path and expects a reader of the file to answer what a
// reader of the same text held in memory answers (every field described as
// text, then the error id: a file's message names it); returns the file's.
std::string ExpectFileReadsAsMemory(const std::string& path, const std::string& text);

} // namespace moxtest
