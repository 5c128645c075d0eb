// Reading numbers from text the same way in every process locale.
#pragma once

// Reads a number at the start of [text, end) as the C run time's strtod
// does in the "C" locale: blanks, a sign, then a decimal or "0x" hexadecimal
// number with optional exponent, or "inf", "infinity", "nan". Returns the
// end of the number, or text itself (value 0.0) when there is none. Values
// beyond the range of doubles give infinity or zero.
const char* ReadNumberText(const char* text, const char* end, double* value);

// Whether the digits of a number text [p, end) (after its sign, without a
// "0x") that do not fit a double make it too large rather than too small:
// its scale, in powers of ten (of two when hex), is positive.
bool IsNumberTextOverflow(const char* p, const char* end, bool hex = false);
