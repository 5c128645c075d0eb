// Registration of the character layer's kinds.
//
// The scene makes characters, control-set plugs and character poses only
// through the records of scene/YMoxObjectFactories.h. RegisterCharacterKinds
// fills this layer's records and registers its class records, parents before
// children; calling it again changes nothing. The layer's one registrar
// (YCharacterKinds.cpp) adds it to the start-up hooks of the process-wide
// state (scene/YMoxSdkGlobals.h) while the library loads.
#pragma once

void RegisterCharacterKinds();
