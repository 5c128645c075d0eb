// The version-5800 writer: the records about the scene as a whole.
//
// To come here: "Switcher" (the camera switcher node's model body and its
// cameras' names), one "CHARACTER" per character, "SceneGenericPersistence"
// (character poses with their nested scenes, poses, scene information),
// "Constraints" (the characters' constraint group), "RendererSetting" and
// "Settings" (the producer cameras, the time settings and time markers).
// Until then none of them is written; the ambient, fog and shadow-plane
// records the settings begin with are written already, by the records the
// other native writer shares.
#include "fileio/native/YMoxWriterMox5.h"

void YMoxWriterMox5::WriteCameraSwitcher(YMoxScene&) {}

void YMoxWriterMox5::WriteCharacters(YMoxScene&) {}

void YMoxWriterMox5::WriteGenericPersistence(YMoxScene&) {}

void YMoxWriterMox5::WriteConstraints(YMoxScene&) {}

void YMoxWriterMox5::WriteSettings(YMoxScene&) {}
