// Helpers shared by the fuzz targets and the seed generator.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

class YMoxMesh;
class YMoxNode;
class YMoxScene;

namespace moxfuzz {

// The password of the locked native seeds, which the reader's target gives
// the importer.
inline constexpr char kSeedPassword[] = "seed password";

// A private folder for the files a target writes, made on first use and
// removed when the program ends.
const std::string& ScratchFolder();

// Writes the bytes to a file of that name in the scratch folder; its path,
// or an empty text when it could not be written.
std::string WriteScratchFile(const char* name, const void* data, size_t size);

// Reports a broken expectation and aborts, so that the fuzzer keeps the input.
[[noreturn]] void Fail(const char* what);

// Visits every node of the scene's tree from its root, without recursion;
// fails with tooMany when more than limit nodes are reached (more than the
// input can make, or a cycle).
void WalkNodes(const YMoxScene& scene, size_t limit, const char* tooMany, const std::function<void(YMoxNode&)>& visit);

// Fails unless every polygon of the mesh has minSize to maxSize vertices,
// each naming one of its control points and, when it has UVs, one of them.
void CheckMeshPolygons(const YMoxMesh& mesh, int minSize, int maxSize);

} // namespace moxfuzz
