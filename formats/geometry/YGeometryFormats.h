// Registration of the geometry formats with the front ends.
//
// RegisterGeometryFormats hands the format registry
// (fileio/YMoxFormatRegistry.h) the makers of the geometry writers and
// readers built here; it runs once when the library loads and may run
// again (nothing changes). UnregisterGeometryFormats takes them out, for
// tests of a build without them.
#pragma once

void RegisterGeometryFormats();
void UnregisterGeometryFormats();
