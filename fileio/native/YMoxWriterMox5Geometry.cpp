// The version-5800 writer: mesh, nurb and patch bodies.
//
// To come here: each body carries its geometry inline, first the records
// that belong to it (a "Material" per material of layer 0, a "Texture" per
// texture of each layer, a "Link" per skin cluster, a "Shape" per shape and
// the extra texture layers as "GeometryLayer"), then its own fields: the
// points in the node's space (the pivot applied), normals, material and
// texture assignment, polygons and their groups, UVs and vertex colours for
// a mesh; order, form, points with their weights, multiplicities and knots
// for a nurb; type, closing and capping for a patch. Until then a surface
// node's record holds no body, which a reader takes for an empty mesh.
#include "fileio/native/YMoxWriterMox5.h"

void YMoxWriterMox5::WriteMesh(YMoxNode*) {}

void YMoxWriterMox5::WriteNurb(YMoxNode*) {}

void YMoxWriterMox5::WritePatch(YMoxNode*) {}
