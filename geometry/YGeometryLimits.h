// The largest number of items a geometry array takes.
//
// Counts reach the geometry from files and from callers: the control points
// of a geometry (a nurb's or patch's U x V grid included), the polygons and
// polygon vertices a mesh reserves room for, and the entries of a layer
// element's direct and index arrays. Each Init, Reserve, Resize and sized
// Set call refuses a count above kMaxGeometryItemCount before it allocates
// anything: 2^28 items is past any scene this system carries (a binary
// native file, whose offsets stop at 2^31 - 1, holds fewer points), and one
// bad number then asks for at most 8 GiB of four-component points instead
// of 64, with count x item size far from overflowing.
// A count within the limit that memory still cannot hold fails the call the
// same way (allocation failure is caught there, see kernel/YAllocationGuard.h).
#pragma once

constexpr int kMaxGeometryItemCount = 1 << 28;
