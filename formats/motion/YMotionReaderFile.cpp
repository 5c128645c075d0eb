/*
 * Validates what a reader's Read is handed, in a fixed order: the options' class is proved before
 * the final static_cast relies on it, and options errors win over scene errors.
 */
#include "formats/motion/YMotionReaderFile.h"

#include "fileio/YStreamOptionsMotion.h"
#include "scene/YMoxScene.h"

YStreamOptionsMotion* YMotionReadOptions(YMoxReader& reader, YMoxScene* scene, YStreamOptions* options)
{
    if (!options || !options->IsA(YStreamOptionsMotion::StaticClassId())) {
        reader.GetError().SetLastErrorID(YMoxReader::eOptionsNotSet);
        return nullptr;
    }
    if (!scene || !scene->GetRootNode() || !reader.GetManager()) {
        reader.GetError().SetLastErrorID(YMoxReader::eUnidentifiedError);
        return nullptr;
    }
    return static_cast<YStreamOptionsMotion*>(options);
}
