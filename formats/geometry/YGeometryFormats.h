// Registration of the geometry formats (DXF, OBJ) with the front ends.
//
// RegisterGeometryFormats hands the format registry
// (fileio/YMoxFormatRegistry.h) the makers of every geometry writer and
// reader built here; it runs once when the library loads and may run again
// (nothing changes); false when a row was refused. UnregisterGeometryFormats
// takes them out, for tests of a build without them.
#pragma once

[[nodiscard]] bool RegisterGeometryFormats();
void UnregisterGeometryFormats();
