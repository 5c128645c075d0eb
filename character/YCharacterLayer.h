// Registration of the character layer.
//
// The scene makes characters, control-set plugs and character poses only
// through the records of scene/YMoxObjectFactories.h. RegisterCharacterLayer
// fills this layer's records and registers its class records, parents
// before children; calling it again changes nothing. YMoxInitialize
// (scene/YMoxInitialize.h) calls it. UnregisterCharacterLayer empties the
// records (class records stay), for tests of a missing registration.
#pragma once

void RegisterCharacterLayer();
void UnregisterCharacterLayer();
