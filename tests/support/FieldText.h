// The fields of an ASCII native file in the order the text holds them, for
// tests that check the order of differently named fields (the field file's
// reader groups a block's fields by name, so FieldTree.h cannot show it).
#pragma once

#include <fstream>
#include <string>
#include <vector>

namespace moxtest {

// A field as the text has it: its name, its values as written, and its
// block's fields in file order.
struct TextField {
    std::string name;
    std::string values;
    std::vector<TextField> children;

    // The occurrence-th field of that name, null when none.
    const TextField* Find(const std::string& field, int occurrence = 0) const
    {
        for (const TextField& c : children) {
            if (c.name == field && occurrence-- == 0)
                return &c;
        }
        return nullptr;
    }
    // Every field of that name, in file order.
    std::vector<const TextField*> All(const std::string& field) const
    {
        std::vector<const TextField*> out;
        for (const TextField& c : children) {
            if (c.name == field)
                out.push_back(&c);
        }
        return out;
    }
    std::vector<std::string> ChildNames() const
    {
        std::vector<std::string> out;
        for (const TextField& c : children)
            out.push_back(c.name);
        return out;
    }
};

// The fields of the ASCII file at path in file order, comments left out;
// the root holds the top-level fields (the header's first).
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
