// Meshes, surfaces, textures and morphs of the export. Not built yet: each
// step fails.
#include "plugin/LwSceneExporter.h"

int LwSceneExporter::ExportMesh(LwItemId, LwNode*, LwMeshInfo*) { return 0; }
int LwSceneExporter::ExportSurfaces(const char*) { return 0; }
int LwSceneExporter::ExportTextures(const char*) { return 0; }
int LwSceneExporter::ExportPoint(LwPointId) { return 0; }
void LwSceneExporter::ExportPolygonSurface(LwPolygonId) {}
int LwSceneExporter::ExportPolygon(LwPolygonId) { return 0; }
int LwSceneExporter::ExportMorphs() { return 0; }
YMoxMaterial* LwSceneExporter::FindMaterial(const char*) const { return nullptr; }
LwTexture* LwSceneExporter::FindTexture(const char*) const { return nullptr; }
