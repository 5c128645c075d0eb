// Fuzz target: native scene files of every encoding read through the
// importer front end into a fresh scene, as an application reads them. The
// importer holds the seeds' password, so that locked seeds are read past
// their check. The read must neither crash nor hang, leave the node tree a
// tree, and keep the heap in proportion to the file: at its peak, the read
// holds at most kHeapPerInputByte bytes for each byte of the file, plus
// kHeapBase. The seeds stay well inside the bound (the largest ratio of
// the writer's files is under a fifth of it); a read that allocates from a
// count or size the file states, rather than from the values it holds,
// breaks it at once.
//
// MOX_FUZZ_MOXREADER_HEAP="perByte,base" replaces the bound, so that a test
// can show that a read going past it fails.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fileio/YMoxImporter.h"
#include "fuzz/FuzzSupport.h"
#include "scene/YMoxObjectManager.h"
#include "scene/YMoxScene.h"
#include "scene/node/YMoxNode.h"
#include "support/HeapPeak.h"

namespace {

constexpr int64_t kHeapPerInputByte = 256;
constexpr int64_t kHeapBase = 4 << 20;

struct HeapBound {
    int64_t perByte = kHeapPerInputByte;
    int64_t base = kHeapBase;
};

HeapBound ReadBound()
{
    HeapBound bound;
    if (const char* text = std::getenv("MOX_FUZZ_MOXREADER_HEAP")) {
        long long perByte = 0, base = 0;
        if (std::sscanf(text, "%lld,%lld", &perByte, &base) == 2) {
            bound.perByte = perByte;
            bound.base = base;
        }
    }
    return bound;
}

// Every node is reached once from the root: a cycle of children would
// reach more nodes than the read could have made.
void CheckTree(const YMoxScene& scene, size_t limit)
{
    std::vector<const YMoxNode*> open{scene.GetRootNode()};
    size_t reached = 0;
    while (!open.empty()) {
        const YMoxNode* node = open.back();
        open.pop_back();
        if (!node)
            continue;
        if (++reached > limit)
            moxfuzz::Fail("the node tree holds a cycle");
        for (int i = 0; i < node->GetChildCount(); ++i)
            open.push_back(node->GetChild(i));
    }
}

void Read(const std::string& path, size_t size)
{
    YMoxObjectManager manager;
    YMoxScene* scene = manager.CreateScene();
    YMoxImporter* importer = manager.CreateImporter();
    if (!scene || !importer)
        return;
    importer->SetPassword(moxfuzz::kSeedPassword);
    if (importer->Initialize(path.c_str()))
        static_cast<void>(importer->Import(scene));
    static_cast<void>(manager.DestroyImporter(importer));
    // A node takes more than one byte of the file in any encoding.
    CheckTree(*scene, size + 1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const HeapBound bound = ReadBound();
    const std::string path = moxfuzz::WriteScratchFile("scene.mox", data, size);
    if (path.empty())
        return 0;
    const moxtest::HeapPeak heap;
    Read(path, size);
    const int64_t used = heap.Bytes();
    const bool watching = moxtest::HeapPeak::Watching();
    if (watching && used > bound.perByte * static_cast<int64_t>(size) + bound.base) {
        std::fprintf(stderr, "heap peak %lld bytes for %zu bytes of file\n", static_cast<long long>(used), size);
        moxfuzz::Fail("heap out of proportion to the file");
    }
    if (watching && std::getenv("MOX_FUZZ_MOXREADER_REPORT"))
        std::fprintf(stderr, "heap peak %lld bytes for %zu bytes of file (%.1f a byte)\n",
                     static_cast<long long>(used), size, size ? static_cast<double>(used) / size : 0.0);
    return 0;
}
