#include "plugin/LwSceneExporter.h"

#include "plugin/LwMessages.h"

// The scene walk that builds and writes the scene is not built yet: the
// request fails here, saying so, and writes nothing.
int LwSceneExporter::Run()
{
    YString text("The scene export driver is not built yet: nothing was written to \"");
    text += mFileName;
    text += "\" (take \"";
    text += mTakeName;
    text += "\", content flags ";
    text += mFlags;
    text += ").";
    mError.SetLastError(0, text);
    LwShowError(mMessages, kLwExportTitle, text);
    return 0;
}

int LwSceneExporter::ExportItems() { return 0; }
int LwSceneExporter::ExportItem(LwItemId, LwNode*) { return 0; }
LwNode* LwSceneExporter::FindObjectNode(LwItemId) const { return nullptr; }
LwNode* LwSceneExporter::FindBoneNode(LwItemId) const { return nullptr; }
bool LwSceneExporter::IsSubpatch(LwPolygonId) const { return false; }
