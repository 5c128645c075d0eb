// The export's animation. Not built yet: each step fails.
#include "plugin/LwSceneExporter.h"

bool LwSceneExporter::ReadEnvelopeKeys(LwEnvelopeKeys&, LwChannelId, LwChannelGroupId) { return false; }
int LwSceneExporter::ExportAnimation() { return 0; }
int LwSceneExporter::ExportNodeAnimation(LwNode*) { return 0; }
int LwSceneExporter::ExportMorphAnimation(LwNode*) { return 0; }
void LwSceneExporter::CopyBankToRoll(YMoxTakeNode*) {}
void LwSceneExporter::ConvertZoomToFieldOfView(YMoxTakeNode*) {}
