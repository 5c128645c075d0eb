// Registration of the class records of the stream and options classes.
//
// The options classes of every format and the object stream base register
// their class records through this one function, parents before children,
// so that their ids do not depend on the order of the library's units. The
// layer's registrar (YStreamClasses.cpp) adds it to the start-up hooks of
// the process-wide state (scene/YMoxSdkGlobals.h) while the library loads;
// registering twice changes nothing.
#pragma once

void RegisterStreamClassRecords();
