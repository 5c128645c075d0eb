// What a native file of version 5800 (the version-5 layout) cannot hold at
// all, in one table: the demo, the round-trip tests and the README's list
// of what the system does not do all take it from here.
//
// Each entry names the texts that every difference it covers holds, as the
// scene comparison (SceneCompare.h) words it, and why the layout loses it.
// A difference after a version-5800 round trip is either one of these, one
// a test lists for its own scene, or a fault.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace moxsamples {

struct Version5Loss {
    // What is lost, in a few words ("keys on the \"Default\" take").
    const char* name;
    // Two texts every difference of this kind holds (substrings; the
    // first says where, and is empty when any place will do).
    const char* where;
    const char* what;
    // Why the version-5 layout cannot hold it, one sentence.
    const char* reason;
    // Above 0 for a loss of precision alone: the numbers on both sides of
    // the difference's " != " must also agree within this, relative to the
    // larger magnitude when that is above 1, so that the entry never covers
    // a value that is plainly wrong.
    double within = 0.0;
};

// The whole table.
const std::vector<Version5Loss>& Version5Losses();

// The entry covering the difference, or null when none does.
const Version5Loss* FindVersion5Loss(const std::string& difference);

} // namespace moxsamples
