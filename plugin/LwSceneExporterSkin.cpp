// The export's skins. Not built yet: each step fails.
#include "plugin/LwSceneExporter.h"

int LwSceneExporter::ExportSkin(LwNode*) { return 0; }
void LwSceneExporter::AccumulateRestMatrix(LwNode*, YMathMatrix&) const {}
int LwSceneExporter::GetBoneFalloffType(LwItemId) const { return 0; }
