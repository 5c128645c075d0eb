// Allocation failure as a failure of the call, not an end of the process.
//
// The library throws nothing of its own, but the standard containers and
// operator new do: std::bad_alloc when memory runs out (a count from a file
// that passed every check but is still too large for this machine), and
// std::length_error for a size past what a container can hold. Neither may
// leave the library. A public entry point runs its work through YRunGuarded,
// which answers the work's own result, or false after recording the failure
// when either escaped; whatever the work had built is unwound on the way,
// so the work must leave its object where a later call can still close or
// reset it. A try block costs nothing while nothing throws.
//
// A factory that promises null when memory runs out makes its object with
// YNewOrNull: new (std::nothrow) covers only the object's own bytes, while a
// constructor that allocates with throwing calls throws all the same.
#pragma once

#include <new>
#include <stdexcept>
#include <utility>

#include "kernel/YError.h"

// The texts YRunGuarded records for the two failures.
inline constexpr char kOutOfMemoryText[] = "Out of memory";
inline constexpr char kSizePastMemoryText[] = "Size too large for memory";

// Runs body() (answering bool) and answers its result; when std::bad_alloc
// or std::length_error escapes it, calls fail(text) with kOutOfMemoryText or
// kSizePastMemoryText and answers false. Any other exception goes on.
template <class Body, class Fail>
[[nodiscard]] bool YRunGuarded(Body&& body, Fail&& fail)
{
    const char* text;
    try {
        return std::forward<Body>(body)();
    } catch (const std::bad_alloc&) {
        text = kOutOfMemoryText;
    } catch (const std::length_error&) {
        text = kSizePastMemoryText;
    }
    // Outside the handlers: the exception and what it held are gone, and
    // the report may allocate (the holder's text fails softly when it can't).
    std::forward<Fail>(fail)(text);
    return false;
}

// The same, the failure recorded in the holder as code with that text.
template <class Body>
[[nodiscard]] bool YRunGuarded(YError& error, int code, Body&& body)
{
    return YRunGuarded(std::forward<Body>(body), [&error, code](const char* text) { error.SetLastError(code, text); });
}

// A new T made from the arguments; null when memory runs out for it or its
// constructor (std::bad_alloc or std::length_error).
template <class T, class... Args>
T* YNewOrNull(Args&&... args)
{
    T* made = nullptr;
    const bool ok = YRunGuarded(
        [&] {
            made = new T(std::forward<Args>(args)...);
            return true;
        },
        [](const char*) {});
    return ok ? made : nullptr;
}
