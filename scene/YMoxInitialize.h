// The library's initialisation: every layer's registration, once.
//
// The layers above the scene (geometry, character, fileio) fill records the
// scene reads without including them: the object manager's factories
// (YMoxObjectFactories.h), the geometry access (YMoxGeometryAccess.h), the
// connection passes (YMoxSceneConnections.h); each layer also registers its
// class records in a fixed order. YMoxInitialize runs each layer's
// registration function, lowest layer first (RegisterSceneLayer,
// RegisterGeometryLayer, RegisterCharacterLayer, RegisterFileIoLayer).
//
// It is declared here, in the scene layer, so that the object manager's
// constructor can call it; the library's top layer defines it
// (fileio/YMoxLibrary.cpp), which therefore comes with the manager into
// any static link. The shared library calls it while it loads as well.
// Calling it again, from any thread, changes nothing; concurrent first
// calls wait for the one that registers.
#pragma once

void YMoxInitialize();
// Whether YMoxInitialize has run since the start or the last reset.
bool YMoxIsInitialized();
