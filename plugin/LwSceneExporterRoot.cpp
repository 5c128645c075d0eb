// The root fix-up before writing. Not built yet.
#include "plugin/LwSceneExporter.h"

void LwSceneExporter::FixRootNode() {}
