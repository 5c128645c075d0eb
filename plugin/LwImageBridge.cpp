// Not built yet.
#include "plugin/LwImageBridge.h"

void LwImageBridge(YMoxObjectManager*, LwGlobalFunc) {}
void LwSetEmbedMedia(bool) {}
