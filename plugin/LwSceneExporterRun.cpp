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
