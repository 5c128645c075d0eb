// The version-5800 writer: "Media" and "GoboManager".
//
// To come here: "Media", one clip per distinct file that a texture or a
// camera background uses (the clip name given to each of them, the file's
// bytes embedded on request in binary files), and "GoboManager", one
// "Gobo" per distinct gobo with one "LightGobo" per light that has one.
// Until then neither record is written and the Summary counts no media.
#include "fileio/native/YMoxWriterMox5.h"

int YMoxWriterMox5::WriteMedia(YMoxScene&, bool) { return 0; }

void YMoxWriterMox5::WriteGobos(YMoxScene&) {}
