// The failure of a step building a sample scene.
#pragma once

#include <stdexcept>

namespace moxsamples {

// A step of building failed; what() names it.
class SceneBuildError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace moxsamples
