#include "fileio/YMoxWriter.h"

#include <vector>

#include "scene/YMoxScene.h"
#include "scene/node/YMoxNode.h"

namespace {

// Shown to the user by the front ends.
constexpr const char* kWriterMessages[YMoxWriter::kErrorCount] = {
    "File is corrupted",
    "File not opened",
    "File not created",
    "Out of disk space",
    "Stream options not set",
    "Unidentified error",
};

// Starts each name of the reported list.
constexpr const char* kListedNameIndent = "\n    ";

// Blank, tab and newline; a carriage return is allowed in a name.
bool HasWhiteSpace(const YString& name) { return name.FindOneOf(" \t\n") >= 0; }

} // namespace

YMoxWriter::YMoxWriter(YMoxObjectManager* manager) : YMoxFormatAgent(manager, kWriterMessages, kErrorCount) {}

YMoxWriter::~YMoxWriter() = default;

YMoxNode* YMoxWriter::FindSelectedChainNode(YMoxScene* scene)
{
    YMoxNode* node = scene ? scene->GetRootNode() : nullptr;
    while (node && node->GetChildCount() == 1) {
        node = node->GetChild(0);
        if (node->IsSelected())
            return node;
    }
    return nullptr;
}

bool YMoxWriter::CheckNodeNameSpaces(YMoxNode* node, YString& output)
{
    bool clean = true;
    std::vector<YMoxNode*> pending;
    if (node)
        pending.push_back(node);
    while (!pending.empty()) {
        YMoxNode* current = pending.back();
        pending.pop_back();
        const YString& name = current->GetName();
        if (HasWhiteSpace(name)) {
            output += kListedNameIndent;
            output += name;
            clean = false;
        }
        // Children pushed last first, so that the first is checked next.
        for (int i = current->GetChildCount(); i-- > 0;)
            pending.push_back(current->GetChild(i));
    }
    return clean;
}

const char* YMoxWriter::GetErrorText(int code)
{
    return code >= 0 && code < kErrorCount ? kWriterMessages[code] : "";
}
