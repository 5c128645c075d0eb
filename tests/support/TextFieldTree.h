// An ASCII native file read as its text has it, for tests that check the
// order of fields of different names (which the field file's reader, and
// FieldTree.h, hand out grouped by name).
#pragma once

#include <fstream>
#include <string>
#include <vector>

namespace moxtest {

// A field as the text has it: its name, its values as written and its
// block's fields in file order.
struct TextField {
    std::string name;
    std::string values;
    std::vector<TextField> children;

    // The occurrence-th child of that name, null when none.
    const TextField* Find(const std::string& field, int occurrence = 0) const
    {
        for (const TextField& c : children) {
            if (c.name == field && occurrence-- == 0)
                return &c;
        }
        return nullptr;
    }
    // A path of names separated by '/', each the first occurrence; null
    // when one is missing.
    const TextField* At(const std::string& path) const
    {
        const TextField* at = this;
        size_t start = 0;
        while (at && start <= path.size()) {
            const size_t end = path.find('/', start);
            at = at->Find(path.substr(start, end == std::string::npos ? std::string::npos : end - start));
            if (end == std::string::npos)
                break;
            start = end + 1;
        }
        return at;
    }
    std::vector<std::string> ChildNames() const
    {
        std::vector<std::string> out;
        for (const TextField& c : children)
            out.push_back(c.name);
        return out;
    }
};

// The fields of an ASCII file in file order, comments left out.
inline TextField ReadTextFields(const std::string& path)
{
    std::ifstream in(path);
    TextField root;
    std::vector<TextField*> open{&root};
    std::string line;
    while (std::getline(in, line)) {
        const size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line[start] == ';')
            continue;
        line = line.substr(start);
        if (line == "}") {
            if (open.size() > 1)
                open.pop_back();
            continue;
        }
        const size_t colon = line.find(':');
        TextField field;
        field.name = line.substr(0, colon);
        std::string values = colon == std::string::npos ? "" : line.substr(colon + 1);
        const bool block = !values.empty() && values.back() == '{';
        if (block)
            values.pop_back();
        const size_t first = values.find_first_not_of(' ');
        const size_t last = values.find_last_not_of(' ');
        field.values = first == std::string::npos ? "" : values.substr(first, last - first + 1);
        open.back()->children.push_back(field);
        if (block)
            open.push_back(&open.back()->children.back());
    }
    return root;
}

} // namespace moxtest
