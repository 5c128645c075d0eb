// What the version-5 layout cannot hold of a scene's media, gobos, camera
// and time settings, each with its reason: the one table the media and
// settings round trips take their expected differences from.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

namespace moxtest {

struct Version5Loss {
    // The difference as the round trip words it, without the encoding.
    const char* difference;
    const char* reason;
};

// A light "Plain" without a gobo whose front-facing volumetric flag is on.
inline constexpr Version5Loss kLightDrawFlagsWithoutGobo = {
    "Model::Plain attribute: property \"DrawFrontFacingVolumetricLight\" True != False",
    "a light's draw flags are stored only in the \"Gobo\" its \"LightGobo\" names; a light without a gobo "
    "file has none"};

// A scene in time mode 12 (1000 frames per second).
inline constexpr Version5Loss kTimeModeOutsideTheTable = {
    "time mode 12 != 6",
    "a mode without a row of the frame-rate table is stored as code 3 with an empty frame rate, which reads "
    "as the default mode"};

// The differences of the losses, for ExpectVersion5Losses.
inline std::vector<std::string> LossLines(std::initializer_list<Version5Loss> losses)
{
    std::vector<std::string> lines;
    for (const Version5Loss& loss : losses)
        lines.emplace_back(loss.difference);
    return lines;
}

} // namespace moxtest
