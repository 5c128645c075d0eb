// Registration of the geometry layer's kinds.
//
// The object manager makes materials, textures, video clips and the other
// kinds of this layer only through the records of
// scene/YMoxObjectFactories.h, and the property sets of those kinds need
// their class records before the first one is made. RegisterGeometryKinds
// fills this layer's factory records and registers its class records, parents
// before children; calling it again changes nothing. It runs at every first
// start of the process-wide state (YMoxSdkGlobals.h): the one registrar of
// this layer (YGeometryKinds.cpp) adds it to the start-up hooks while the
// library loads, so the scene layer never includes this one.
#pragma once

void RegisterGeometryKinds();
