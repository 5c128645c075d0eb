/*
 * Builds a skeleton object from a node tree, writes it as text through YAsfFile and leaves it with
 * the options for the motion writer. Write passes through WriteChecked, which finds the top node,
 * has CheckNames refuse names that would not read back, and then calls WriteSkeleton. Both Open
 * and Close of the file object answer true on failure, the reverse of this class's own methods. A
 * failed Write sets mAbandoned, and Close then finishes without putting anything in place.
 */
#include "formats/motion/YMoxWriterAsf.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "fileio/YStreamOptionsMotion.h"
#include "formats/motion/YAsfFile.h"
#include "formats/motion/YAsfFormat.h"
#include "formats/motion/YMoxAsfScene.h"
#include "object/YPlug.h"
#include "scene/node/YMoxNode.h"

namespace {

constexpr const char kProgressText[] = "Writing ASF node hierarchy";
constexpr const char kSingleRootText[] = "Scene must have a single root node.";
constexpr const char kSpacesText[] = "Spaces are not allowed in ASF node names:";
constexpr const char kRootNameText[] = "Model name \"root\" is only allowed for the ASF root node.";
constexpr const char kUnwritableText[] =
    "ASF node names cannot hold commas or parentheses, start with '#' or ':', or be \"begin\" or \"end\":";
constexpr const char kCannotOpenFormat[] = "Cannot open file \"%s\" for writing.";
constexpr const char kCannotWriteFormat[] = "Cannot write file \"%s\".";

// The nodes below top (top itself not counted), each once.
std::vector<YMoxNode*> NodesBelow(YMoxNode* top)
{
    // Walks with a stack of its own instead of recursion, so a deep hierarchy does not use up the
    // call stack. Null children are pushed too and dropped when popped. Siblings come out last
    // child first, which only affects the order in which bad names are listed.
    std::vector<YMoxNode*> nodes;
    std::vector<YMoxNode*> stack;
    for (int i = 0; i < top->GetChildCount(); ++i)
        stack.push_back(top->GetChild(i));
    while (!stack.empty()) {
        YMoxNode* node = stack.back();
        stack.pop_back();
        if (!node)
            continue;
        nodes.push_back(node);
        for (int i = 0; i < node->GetChildCount(); ++i)
            stack.push_back(node->GetChild(i));
    }
    return nodes;
}

// Whether the text is the word, letters in any case.
bool IsWordInAnyCase(const char* text, const char* word)
{
    // Setting bit 0x20 turns an ASCII capital into its small letter ('B' 0x42 becomes 'b' 0x62),
    // so word must be given in small letters. A text that ends early fails in the loop, and one
    // that goes on, such as "end2" for "end", fails at the last return.
    for (; *word; ++text, ++word) {
        if (*text == '\0' || (*text | 0x20) != *word)
            return false;
    }
    return *text == '\0';
}

// Whether the name reads back as itself: no separator (blanks are told
// apart before), no comment mark or section colon in front, and no record
// delimiter, which would end a hierarchy block.
bool IsWritableName(const char* name)
{
    // The test for an empty name is needed because strchr also finds the terminating zero and
    // would take it for a comment mark.
    if (name[0] != '\0' && (std::strchr(asf::kComments, name[0]) || name[0] == asf::kAnySection[0]))
        return false;
    // Separators are refused anywhere in the name, unlike the marks above, which matter only in
    // front.
    if (std::strpbrk(name, asf::kSeparators))
        return false;
    return !IsWordInAnyCase(name, asf::kBegin) && !IsWordInAnyCase(name, asf::kEnd);
}

YString FormatPath(const char* format, const char* path)
{
    // A message longer than 1023 characters is cut, and a null path is shown as empty.
    char text[1024];
    std::snprintf(text, sizeof text, format, path ? path : "");
    return YString(text);
}

} // namespace

YMoxWriterAsf::YMoxWriterAsf(YMoxObjectManager* manager)
    : YMoxWriter(manager)
{
}

// Defaulted here because the header only declares YAsfFile, and destroying mFile needs the
// complete type.
YMoxWriterAsf::~YMoxWriterAsf() = default;

bool YMoxWriterAsf::Open(const char* fileName)
{
    // An earlier file is dropped without a call to its Close; a caller who wants it in place must
    // call Close before opening another.
    mFile.reset();
    std::unique_ptr<YAsfFile> file(new (std::nothrow) YAsfFile(false));
    if (!fileName || !file || file->Open(fileName, "w")) {
        GetError().SetLastError(eFileNotOpened, FormatPath(kCannotOpenFormat, fileName));
        return false;
    }
    // The object moves into the member only once it is open, so after a failed Open IsOpen answers
    // false.
    mFile = std::move(file);
    // Kept for the messages of WriteSkeleton and Close, which come after the caller's string may
    // be gone.
    mFileName = fileName;
    mAbandoned = false;
    return true;
}

bool YMoxWriterAsf::Close()
{
    if (!mFile) {
        GetError().SetLastErrorID(eFileNotOpened);
        return false;
    }
    // A write that failed was dropped already: the previous file stays.
    const bool failed = !mAbandoned && mFile->Close();
    mFile.reset();
    if (failed) {
        GetError().SetLastError(eOutOfDiskSpace, FormatPath(kCannotWriteFormat, mFileName));
        return false;
    }
    return true;
}

bool YMoxWriterAsf::IsOpen() const { return mFile != nullptr; }

std::unique_ptr<YStreamOptions> YMoxWriterAsf::CreateOptions()
{
    return CreateAcclaimOptions();
}

// Static, so that the AMC writer gets the same defaults without an ASF writer at hand.
std::unique_ptr<YStreamOptions> YMoxWriterAsf::CreateAcclaimOptions()
{
    std::unique_ptr<YStreamOptionsMotion> options = YStreamOptionsMotion::Create();
    if (!options)
        return nullptr;
    options->SetOption(YStreamOptionsMotion::eTranslation, 0);
    options->SetOption(YStreamOptionsMotion::eExportFromGlobalPosition, 0);
    options->SetOption(YStreamOptionsMotion::eExportRequireSingleRootNode, 1);
    options->SetOption(YStreamOptionsMotion::eExportFrameRate, 1);
    options->SetOption(YStreamOptionsMotion::eExportFrameRange, 0);
    return options;
}

bool YMoxWriterAsf::Write(YMoxScene* scene, YStreamOptions* options)
{
    if (!mFile) {
        GetError().SetLastErrorID(eFileNotOpened);
        return false;
    }
    if (WriteChecked(scene, options))
        return true;
    // Nothing of a failed write replaces the previous file.
    mFile->Abandon();
    mAbandoned = true;
    return false;
}

bool YMoxWriterAsf::WriteChecked(YMoxScene* scene, YStreamOptions* options)
{
    // Null both for missing options and for options of another class, so one test further down
    // covers the two cases.
    YStreamOptionsMotion* motion = options && options->IsA(YStreamOptionsMotion::StaticClassId())
                                       ? static_cast<YStreamOptionsMotion*>(options)
                                       : nullptr;
    YMoxNode* top = motion ? motion->GetTargetNode() : nullptr;
    if (!top)
        top = FindSelectedChainNode(scene);
    // Tested before the options, so with both missing the caller gets the error for the top node.
    if (!top) {
        GetError().SetLastError(eFileNotCreated, kSingleRootText);
        return false;
    }
    if (!motion) {
        GetError().SetLastErrorID(eOptionsNotSet);
        return false;
    }
    // Needs the options, as the messages are shown through them; hence the check for null above.
    if (!CheckNames(top, *motion)) {
        GetError().SetLastErrorID(eUnidentifiedError);
        return false;
    }
    try {
        return WriteSkeleton(top, *motion);
    } catch (const std::bad_alloc&) {
        GetError().SetLastErrorID(eUnidentifiedError);
        return false;
    }
}

bool YMoxWriterAsf::CheckNames(YMoxNode* top, const YStreamOptionsMotion& options)
{
    YString spaces(kSpacesText);
    // The three checks run in turn and the first that fails shows its message, so a user may have
    // to correct blanks before hearing of other names.
    if (!CheckNodeNameSpaces(top, spaces)) {
        options.ShowError(spaces, "OK");
        return false;
    }
    const std::vector<YMoxNode*> nodes = NodesBelow(top);
    for (YMoxNode* node : nodes) {
        // The list leaves out the top node, which is therefore free to bear this name.
        if (node->GetNameWithoutPrefix() == asf::kRootName) {
            options.ShowError(kRootNameText, "Ok");
            return false;
        }
    }
    // Gathers all bad names before showing them, one per line. Whether there were any is told by
    // comparing the text with its beginning.
    YString unwritable(kUnwritableText);
    for (YMoxNode* node : nodes) {
        const YString name = node->GetNameWithoutPrefix();
        if (!IsWritableName(name.GetBuffer())) {
            unwritable += "\n    ";
            unwritable += name;
        }
    }
    if (unwritable != kUnwritableText) {
        options.ShowError(unwritable, "OK");
        return false;
    }
    return true;
}

bool YMoxWriterAsf::WriteSkeleton(YMoxNode* top, YStreamOptionsMotion& options)
{
    // Owned here until release, so a failed write destroys the skeleton and leaves the options'
    // target as it was.
    YPlugPtr<YMoxAsfScene> skeleton(new YMoxAsfScene());
    const bool translation = options.GetOption(YStreamOptionsMotion::eTranslation) == 1;
    // Stays 1 unless the global position is asked for and the top node has a parent; then the
    // scale of that parent's default global matrix is handed to the skeleton.
    YVector4 scale(1, 1, 1, 1);
    if (options.GetOption(YStreamOptionsMotion::eExportFromGlobalPosition) == 1 && top->GetParent()) {
        scale = top->GetParent()->GetDefaultGlobalMatrix().GetS();
        scale.w = 1.0;
    }
    static_cast<void>(skeleton->FromScene(top, translation, scale));
    options.Progress(0, kProgressText, 0.0f);
    if (!mFile->Write(skeleton.get())) {
        GetError().SetLastError(eOutOfDiskSpace, FormatPath(kCannotWriteFormat, mFileName));
        return false;
    }
    // Hands the skeleton over to the options, which own it from here on. This comes after the
    // write, so the AMC writer never gets a skeleton from a write that failed.
    options.SetTargetObject(skeleton.release(), true);
    return true;
}
