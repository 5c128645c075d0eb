/*
 * Ties the 3DS, DXF and OBJ writers and readers to the format registry through one table of
 * indices and maker functions. A static initialiser registers the rows at load; the two public
 * functions walk the same table, so a row added there is both registered and taken out.
 */
#include "formats/geometry/YGeometryFormats.h"

#include <new>

#include "fileio/YMoxFormatRegistry.h"
#include "formats/geometry/YMoxReader3ds.h"
#include "formats/geometry/YMoxReaderDxf.h"
#include "formats/geometry/YMoxReaderObj.h"
#include "formats/geometry/YMoxWriter3ds.h"
#include "formats/geometry/YMoxWriterDxf.h"
#include "formats/geometry/YMoxWriterObj.h"

namespace {

template <class T, class Base>
std::unique_ptr<Base> Make(YMoxObjectManager* manager)
{
    // When memory for the object runs out, the maker returns an empty pointer.
    return std::unique_ptr<Base>(new (std::nothrow) T(manager));
}

// Every geometry row: the writer index, the reader id and their makers.
struct GeometryRow {
    int writer;
    int reader;
    YMoxWriterMaker makeWriter;
    YMoxReaderMaker makeReader;
};

// A constant expression, so the rows are in place before kRegistered's initialiser walks them.
constexpr GeometryRow kRows[] = {
    {eWriter3ds, eReader3ds, &Make<YMoxWriter3ds, YMoxWriter>, &Make<YMoxReader3ds, YMoxReader>},
    {eWriterDxf, eReaderDxf, &Make<YMoxWriterDxf, YMoxWriter>, &Make<YMoxReaderDxf, YMoxReader>},
    {eWriterObj, eReaderObj, &Make<YMoxWriterObj, YMoxWriter>, &Make<YMoxReaderObj, YMoxReader>},
};

// The library is one shared object: its static initialisers always run.
[[maybe_unused]] const bool kRegistered = RegisterGeometryFormats();

} // namespace

bool RegisterGeometryFormats()
{
    bool all = true;
    for (const GeometryRow& row : kRows) {
        // The call stands left of && so that a refused row does not keep later ones from
        // registering.
        all = RegisterWriterFormat(row.writer, row.makeWriter) && all;
        all = RegisterReaderFormat(row.reader, row.makeReader) && all;
    }
    return all;
}

void UnregisterGeometryFormats()
{
    for (const GeometryRow& row : kRows) {
        static_cast<void>(RegisterWriterFormat(row.writer, nullptr));
        static_cast<void>(RegisterReaderFormat(row.reader, nullptr));
    }
}
