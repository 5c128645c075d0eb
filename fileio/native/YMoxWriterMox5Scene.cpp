// The version-5800 writer: the records about the scene as a whole.
//
// To come here: "Switcher" (the camera switcher node's model body and its
// cameras' names), "SceneGenericPersistence" (character poses with their
// nested scenes, poses, scene information) and "Constraints" (the
// characters' constraint group). Until then none of them is written.
#include "fileio/native/YMoxWriterMox5.h"

void YMoxWriterMox5::WriteCameraSwitcher(YMoxScene&) {}

void YMoxWriterMox5::WriteGenericPersistence(YMoxScene&) {}

void YMoxWriterMox5::WriteConstraints(YMoxScene&) {}
