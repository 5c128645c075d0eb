#include "plugin/LwSceneImporter.h"

#include "plugin/LwMessages.h"

// The import of a file's take as host items is not built yet: the request
// fails here, saying so, and creates nothing.
int LwSceneImporter::Run()
{
    YString text("The scene import driver is not built yet: nothing was imported from \"");
    text += mFileName;
    text += "\" (take ";
    text += mTakeIndex;
    text += ", object files in \"";
    text += mObjectFolder;
    text += "\").";
    mError.SetLastError(0, text);
    LwShowError(mMessages, kLwImportTitle, text);
    return 0;
}
