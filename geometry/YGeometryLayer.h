// Registration of the geometry layer.
//
// The object manager makes materials, textures, video clips, poses,
// deformers, clusters, shapes, meshes, nurbs, patches and geometry
// converters only through the records of scene/YMoxObjectFactories.h; the
// scene reads geometries through scene/YMoxGeometryAccess.h and runs its
// connection passes through scene/YMoxSceneConnections.h. The scene layer
// includes nothing of this one, so RegisterGeometryLayer fills those
// records, and registers this layer's class records, parents before
// children; calling it again changes nothing. YMoxInitialize
// (scene/YMoxInitialize.h) calls it. UnregisterGeometryLayer empties what
// it filled (class records stay), for tests of a missing registration.
#pragma once

void RegisterGeometryLayer();
void UnregisterGeometryLayer();
