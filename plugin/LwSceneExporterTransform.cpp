// Transforms, pivots, rotation limits and light values of the export. Not
// built yet.
#include "plugin/LwSceneExporter.h"

void LwSceneExporter::ExportTransform(LwItemId, LwNode*) {}
int LwSceneExporter::ExportPivots(LwItemId, LwNode*) { return 1; }
void LwSceneExporter::ExportRotationLimits(LwItemId, LwNode*) {}
void LwSceneExporter::ExportLightProperties(LwItemId, LwNode*) {}
