#include "formats/geometry/YGeometryFormats.h"

#include <new>

#include "fileio/YMoxFormatRegistry.h"
#include "formats/geometry/YMoxReaderDxf.h"
#include "formats/geometry/YMoxWriterDxf.h"

namespace {

template <class T, class Base>
std::unique_ptr<Base> Make(YMoxObjectManager* manager)
{
    return std::unique_ptr<Base>(new (std::nothrow) T(manager));
}

// The library is one shared object: its static initialisers always run.
const bool kRegistered = (RegisterGeometryFormats(), true);

} // namespace

void RegisterGeometryFormats()
{
    SetWriterFormatMaker(eWriterDxf, &Make<YMoxWriterDxf, YMoxWriter>);
    SetReaderFormatMaker(eReaderDxf, &Make<YMoxReaderDxf, YMoxReader>);
}

void UnregisterGeometryFormats()
{
    SetWriterFormatMaker(eWriterDxf, nullptr);
    SetReaderFormatMaker(eReaderDxf, nullptr);
}
