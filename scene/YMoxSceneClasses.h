// Registration of the class records of the scene's property-set classes.
//
// The scene's property sets register their class records through this one
// function rather than from static initialisers, so that the order in which
// their ids are handed out does not depend on the order of the library's
// units. InitializeSdkGlobals calls it; registering twice changes nothing.
#pragma once

void RegisterSceneClassRecords();
