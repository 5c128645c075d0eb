// Names of the numeric answers the library's operations share.
//
// Many operations answer a number rather than a boolean: 0 when they did
// what was asked, 1 when they did not (nothing matched, the input was
// refused, memory ran out); lookups that answer an index give -1 when there
// is none. These names say which answer is meant.
#pragma once

// The operation did what was asked.
constexpr int kDone = 0;
// The operation did not do it (nothing matched, refused, out of memory).
constexpr int kNotDone = 1;
// A lookup found nothing: no index.
constexpr int kNoIndex = -1;
