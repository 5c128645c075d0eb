// Fills the OBJ rows of the front ends' format registries when the library
// is loaded.
#include "fileio/YMoxFormatRegistry.h"
#include "formats/geometry/YMoxReaderObj.h"
#include "formats/geometry/YMoxWriterObj.h"

namespace {

YMoxReader* MakeObjReader(YMoxObjectManager* manager) { return new YMoxReaderObj(manager); }
YMoxWriter* MakeObjWriter(YMoxObjectManager* manager) { return new YMoxWriterObj(manager); }

const bool kRegistered = RegisterReaderFormat(eReaderObj, MakeObjReader) && RegisterWriterFormat(eWriterObj, MakeObjWriter);

} // namespace
