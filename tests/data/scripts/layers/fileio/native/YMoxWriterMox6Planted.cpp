// A writer source with record names written as literals. "Comment" in a
// comment passes.
#include "fileio/native/YMoxWriterMox6Planted.h"

/* "Block" comments pass, over
   several "Lines" too. */

void Write(File& f)
{
    const char c = '"';
    f.FieldWriteBegin("Planted");
    f.WriteField(kName, "a text with blanks");
    f.FieldWriteString("Model::Packed");
    f.WriteField("Two words", 1);
    Message("Out of room: ", c);
    f.FieldWriteString(""); // "Trailing" comment passes
    /* "Inline" */ f.FieldWriteBegin("After");
    Message("a \" quote", "Late");
    f.WriteField(kVersion, "100");
    f.FieldWriteBegin(
        "Next line");
    Message("Out of room: ",
            "the next line passes");
}
