// Fuzz target: ASF skeleton files read by the ASF reader. The first byte
// picks the options (bones without channels kept or collapsed, limits,
// reference node). The read must neither crash nor hang; a skeleton read
// is a tree (each bone once, its parent link matching, at most six
// channels), its nodes are a tree no deeper than the reader allows, and
// what was read is written back and read again without fault.
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "fileio/YStreamOptionsMotion.h"
#include "formats/motion/YAsfFile.h"
#include "formats/motion/YMoxAsfScene.h"
#include "formats/motion/YMoxReaderAsf.h"
#include "formats/motion/YMoxWriterAsf.h"
#include "fuzz/FuzzSupport.h"
#include "scene/YMoxObjectManager.h"
#include "scene/YMoxScene.h"
#include "scene/node/YMoxNode.h"

namespace {

using M = YStreamOptionsMotion;

void CheckBones(const YMoxAsfScene& skeleton)
{
    std::unordered_set<const YAsfBone*> seen;
    std::vector<const YAsfBone*> stack{skeleton.mRoot.get()};
    while (!stack.empty()) {
        const YAsfBone* bone = stack.back();
        stack.pop_back();
        if (!bone || !seen.insert(bone).second)
            moxfuzz::Fail("a bone is missing or attached twice");
        if (bone->mDofCount < 0 || bone->mDofCount > YAsfBone::kMaxDof)
            moxfuzz::Fail("a bone has more channels than it can hold");
        for (const auto& child : bone->mChildren) {
            if (child && child->mParent != bone)
                moxfuzz::Fail("a bone's parent link does not match its place");
            stack.push_back(child.get());
        }
    }
}

void CheckNodes(YMoxNode* top)
{
    std::unordered_set<const YMoxNode*> seen;
    std::vector<std::pair<YMoxNode*, int>> stack{{top, 0}};
    while (!stack.empty()) {
        auto [node, depth] = stack.back();
        stack.pop_back();
        if (!seen.insert(node).second)
            moxfuzz::Fail("a node is reached twice");
        // The bones below the root, an end node and the reference node.
        if (depth > YAsfFile::kMaxDepth + 3)
            moxfuzz::Fail("the node tree is deeper than the reader allows");
        for (int i = 0; i < node->GetChildCount(); ++i)
            stack.push_back({node->GetChild(i), depth + 1});
    }
}

// Reads the file; the top node read, or null.
YMoxNode* Read(YMoxObjectManager& manager, YMoxScene* scene, const std::string& path, M& options, bool check)
{
    YMoxReaderAsf reader(&manager);
    if (!reader.Open(path.c_str()) || !reader.Read(scene, &options))
        return nullptr;
    if (check) {
        const auto* skeleton = static_cast<const YMoxAsfScene*>(options.GetTargetObject());
        if (!skeleton || !skeleton->IsA(YMoxAsfScene::StaticClassId()) || !skeleton->mRoot)
            moxfuzz::Fail("a read skeleton is not in the options");
        CheckBones(*skeleton);
        CheckNodes(scene->GetRootNode());
    }
    return scene->GetRootNode()->FindChild("root", true);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const uint8_t pick = data[0];
    const std::string path = moxfuzz::WriteScratchFile("input.asf", data + 1, size - 1);
    if (path.empty())
        return 0;
    YMoxObjectManager manager;
    YMoxScene* scene = manager.CreateScene();
    M options;
    options.SetOption(M::eImportDummyNodes, pick & 1);
    options.SetOption(M::eImportLimits, (pick >> 1) & 1);
    options.SetOption(M::eImportCreateReferenceNode, (pick >> 2) & 1);
    YMoxNode* top = Read(manager, scene, path, options, true);
    if (!top)
        return 0;
    // Written back and read again: whatever the result, no fault.
    const std::string again = moxfuzz::ScratchFolder() + "/again.asf";
    {
        YMoxWriterAsf writer(&manager);
        M written;
        written.SetTargetNode(top, false);
        if (writer.Open(again.c_str()))
            static_cast<void>(writer.Write(scene, &written) && writer.Close());
    }
    YMoxObjectManager second;
    M options2;
    static_cast<void>(Read(second, second.CreateScene(), again, options2, true));
    return 0;
}
