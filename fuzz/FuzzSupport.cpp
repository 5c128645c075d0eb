/*
 * Puts a target's input bytes on disk and ends the process when an expectation breaks.
 * WriteScratchFile asks ScratchFolder for its folder, so the first write creates it and later
 * writes under the same name replace the file. WalkNodes and CheckMeshPolygons read through a
 * scene or a mesh and report through Fail, which does not come back, so their normal return means
 * that nothing broke the stated bounds.
 */
#include "fuzz/FuzzSupport.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <vector>

#include "geometry/YMoxMesh.h"
#include "scene/YMoxScene.h"
#include "scene/node/YMoxNode.h"
#include "support/TempDir.h"

namespace moxfuzz {

const std::string& ScratchFolder()
{
    // Never destroyed before the last input: the destructor runs at exit.
    static const std::unique_ptr<moxtest::TempDir> folder = std::make_unique<moxtest::TempDir>();
    return folder->Path();
}

std::string WriteScratchFile(const char* name, const void* data, size_t size)
{
    const std::string path = ScratchFolder() + "/" + name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    // The flush pushes buffered bytes out before the stream's state is tested, so a failed open,
    // write or flush gives the empty path.
    return out.flush() ? path : std::string();
}

void Fail(const char* what)
{
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}

void WalkNodes(const YMoxScene& scene, size_t limit, const char* tooMany, const std::function<void(YMoxNode&)>& visit)
{
    std::vector<YMoxNode*> open{scene.GetRootNode()};
    size_t reached = 0;
    while (!open.empty()) {
        YMoxNode* node = open.back();
        open.pop_back();
        if (!node)
            continue;
        // Counted before the children are queued, so a cycle stops at node limit + 1 instead of
        // filling the stack without end.
        if (++reached > limit)
            Fail(tooMany);
        visit(*node);
        for (int i = 0; i < node->GetChildCount(); ++i)
            open.push_back(node->GetChild(i));
    }
}

void CheckMeshPolygons(const YMoxMesh& mesh, int minSize, int maxSize)
{
    const int points = mesh.GetControlPointsCount();
    const int uvs = mesh.GetTextureUVCount();
    for (int p = 0; p < mesh.GetPolygonCount(); ++p) {
        const int size = mesh.GetPolygonSize(p);
        if (size < minSize || size > maxSize)
            Fail("a polygon with a vertex count its format cannot hold");
        for (int v = 0; v < size; ++v) {
            const int point = mesh.GetPolygonVertex(p, v);
            if (point < 0 || point >= points)
                Fail("a polygon vertex outside the control points");
            const int uv = mesh.GetTextureUVIndex(p, v);
            if (uvs > 0 && (uv < 0 || uv >= uvs))
                Fail("a polygon vertex outside the UVs");
        }
    }
}

} // namespace moxfuzz
