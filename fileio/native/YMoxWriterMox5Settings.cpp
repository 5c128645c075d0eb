// The version-5800 writer: "RendererSetting" and "Settings".
//
// To come here: the default camera and viewing mode, the seven producer
// cameras, the time settings and the time markers. Until then neither
// record is written; the ambient, fog and shadow-plane records that come
// before them are written already, by the records the other native writer
// shares.
#include "fileio/native/YMoxWriterMox5.h"

void YMoxWriterMox5::WriteSettings(YMoxScene&) {}
