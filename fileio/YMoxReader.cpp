#include "fileio/YMoxReader.h"

#include <string>
#include <unordered_set>

#include "kernel/YKeyedHash.h"
#include "scene/YMoxMergeCollector.h"
#include "scene/node/YMoxNode.h"

namespace {

// Shown to the user by the front ends.
constexpr const char* kReaderMessages[YMoxReader::kErrorCount] = {
    "File is corrupted",
    "File version is not supported yet",
    "File version is not supported anymore",
    "File not opened",
    "File not created",
    "Wrong password",
    "Stream options not set",
    "Unidentified error",
};

// Starts each name of the duplicate list.
constexpr const char* kListedNameIndent = "\n    ";

} // namespace

YMoxReader::YMoxReader(YMoxObjectManager* manager) : YMoxFormatAgent(manager, kReaderMessages, kErrorCount) {}

YMoxReader::~YMoxReader() = default;

bool YMoxReader::CheckDuplicateNodeNames(YMoxNode* root, YString& output)
{
    // Nodes only: no registry to test against, no other kind of object.
    YMoxMergeCollector collector(nullptr);
    for (int flag = 0; flag < YMoxMergeCollector::eCollectFlagCount; ++flag)
        collector.SetCollectFlag(flag, flag == YMoxMergeCollector::eCheckNodeNames);
    (void)collector.Visit(root); // a null root visits nothing
    const std::vector<YMoxNode*>& clashes = collector.GetNodeNameClashes();
    if (clashes.empty())
        return true;
    std::unordered_set<std::string, YKeyedNameHash> listed;
    for (const YMoxNode* node : clashes) {
        const YString& name = node->GetName();
        if (!listed.insert(std::string(name.Buffer(), static_cast<size_t>(name.GetLen()))).second)
            continue;
        output += kListedNameIndent;
        output += name;
    }
    return false;
}

const char* YMoxReader::GetErrorText(int code)
{
    return code >= 0 && code < kErrorCount ? kReaderMessages[code] : "";
}
