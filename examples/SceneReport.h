// What the demo prints of a scene it read back: the node tree with each
// node's attribute kind (a mesh with its point, polygon and cluster
// counts), the takes with their spans and key counts, the polygon total,
// the materials, textures and clips, the poses and the characters. Compact,
// for a person reading a terminal; the scene comparison, not this print,
// says whether the scene equals what was written.
#pragma once

#include <cstdio>

class YMoxScene;

namespace moxdemo {

void PrintScene(YMoxScene& scene, std::FILE* out);

} // namespace moxdemo
