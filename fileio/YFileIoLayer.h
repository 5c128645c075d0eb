// Registration of the file layer.
//
// The options classes of every format and the object stream base register
// their class records through RegisterFileIoLayer, parents before children,
// so that their ids do not depend on the order of the library's units. It
// fills the object manager's exporter and importer records
// (scene/YMoxObjectFactories.h), through which the manager makes and
// destroys the front ends. YMoxInitialize (YMoxLibrary.h) calls it after
// the layers below; registering twice changes nothing.
// UnregisterFileIoLayer empties the records (class records stay), for
// tests of a missing registration.
#pragma once

void RegisterFileIoLayer();
void UnregisterFileIoLayer();
