// The DXF colour indices and the colours they stand for.
//
// DXF colours entities by an index into a fixed palette of 255 entries:
// 1 to 7 the primaries and white, 8 and 9 two greys, 10 to 249 hues in
// bands of ten (two tints by five shades each), 250 to 255 a grey ramp.
// The writer quantises a material's diffuse colour to the nearest band;
// the reader turns an index back into a colour, so a colour read back is
// the palette's, not the one written.
#pragma once

#include "kernel/YVector.h"

namespace dxf {

// The palette index for a colour (alpha ignored).
int GetColorIndex(const YMoxColor& color);
// The colour of a palette index, alpha 1; indices outside 1 to 255 leave
// the colour as given.
YMoxColor GetColorFromIndex(int index, const YMoxColor& otherwise = YMoxColor());

} // namespace dxf
