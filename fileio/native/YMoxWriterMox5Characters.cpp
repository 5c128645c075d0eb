// The version-5800 writer: one "CHARACTER" record per character.
//
// To come here: each character's links, control set, solver parameters
// and properties in the record's block. Until then no character is
// written.
#include "fileio/native/YMoxWriterMox5.h"

void YMoxWriterMox5::WriteCharacters(YMoxScene&) {}
