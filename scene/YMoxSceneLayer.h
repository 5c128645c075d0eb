// Registration of the scene layer.
//
// RegisterSceneLayer registers the class records of the scene's property
// sets, parents before children, so that the order in which their ids are
// handed out does not depend on the order of the library's units, and
// installs the take-node access of node attributes. YMoxInitialize
// (YMoxInitialize.h) calls it before the layers above; calling it again
// changes nothing. UnregisterSceneLayer empties the access again (class
// records stay: nothing can take them back), for tests that check what a
// missing registration does.
#pragma once

void RegisterSceneLayer();
void UnregisterSceneLayer();
