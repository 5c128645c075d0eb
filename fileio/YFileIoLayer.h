// Registration of the file layer.
//
// The options classes of every format and the object stream base register
// their class records through RegisterFileIoLayer, parents before children,
// so that their ids do not depend on the order of the library's units.
// YMoxInitialize (YMoxLibrary.h) calls it after the layers below;
// registering twice changes nothing. The layer fills no record of a lower
// one, so there is nothing to take back.
#pragma once

void RegisterFileIoLayer();
