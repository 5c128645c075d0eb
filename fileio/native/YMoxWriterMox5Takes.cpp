// The version-5800 writer: the "Takes" section.
//
// To come here: "Takes" with the current take's name and one "Take" per
// selected take but "Default", each with its file name, spans (computed
// from its keys when zero), comments and thumbnail, then a channel block
// with keys for the camera switcher, every node below the root, every
// texture and every material of the scene; the scene's current take put
// back afterwards, so that the Summary names the take that was current.
// Until then a file of this writer holds no animation beyond the values
// the channels have without keys.
#include "fileio/native/YMoxWriterMox5.h"

void YMoxWriterMox5::WriteTakes(YMoxScene&) {}
