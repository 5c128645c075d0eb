#include "plugin/LwSceneMerger.h"

#include "plugin/LwMessages.h"

// The merge of a file's take onto host items is not built yet: the request
// fails here, saying so, and changes nothing.
int LwSceneMerger::Run()
{
    YString text("The scene merge driver is not built yet: nothing was merged from \"");
    text += mFileName;
    text += "\" (take ";
    text += mTakeIndex;
    text += ").";
    mError.SetLastError(0, text);
    LwShowError(mImporter.GetMessages(), kLwMergeTitle, text);
    return 0;
}
