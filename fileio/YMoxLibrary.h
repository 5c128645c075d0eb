// The library's initialisation, defined at its top layer.
//
// YMoxInitialize (declared in scene/YMoxInitialize.h, so that the object
// manager can call it) registers every layer, lowest first. The shared
// library runs it from one static initialiser while it loads, and every
// object manager runs it on construction, so a static link that keeps the
// manager keeps every registration too.
//
// YMoxResetForTests takes back what the layers registered (the records go
// empty; class records stay) and lets the next YMoxInitialize register
// again, so that a test can see what a missing registration does and that
// a second initialisation restores everything. It is one of the process's
// resets (kernel/YProcessState.h, "library registrations"). Nothing may be
// using the records meanwhile.
#pragma once

#include "scene/YMoxInitialize.h"

void YMoxResetForTests();
