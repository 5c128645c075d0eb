// The time-code side file of a TRC file ("capture.tc" beside
// "capture.trc"): three text lines, the start time code
// hours:minutes:seconds:frames, the standard ("SMPTE", "EBU" or "System
// Clock") and the frame rate. The TRC reader offers to load it and takes
// the capture's start time from it; the words are in YTrcFormat.h.
#pragma once

#include <cstdio>

#include "kernel/YTime.h"

// Parses an open side file from its current position: the start time in
// the time mode the standard and the rate give. False, time untouched, when
// a line is missing, line 1 lacks one of its four numbers, the hours,
// minutes or seconds lie outside a day's clock (0-23, 0-59, 0-59), the
// frames are negative or beyond what the standard allows, the rate is no
// number, or the standard is none of the three. Only the first 255
// characters of a line count; the rest of it is passed over.
[[nodiscard]] bool ParseTimeCodeFile(std::FILE* file, YTime& time);
