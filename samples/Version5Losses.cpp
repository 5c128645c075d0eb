#include "samples/Version5Losses.h"

namespace moxsamples {

namespace {

constexpr const char* kReachName =
    "an IK effector marker's property list (it reads back with its two reach properties added)";
constexpr const char* kReachReason =
    "an IK effector marker's reach values are plain fields of the marker, and the reader gives every such "
    "marker the two properties that hold them";

} // namespace

const std::vector<Version5Loss>& Version5Losses()
{
    static const std::vector<Version5Loss> table = {
        {"keys on the \"Default\" take", " take/Default/", ": key count ",
         "the layout stores the \"Default\" take's channels as values only, inside the \"Model\" record; its "
         "\"Takes\" record holds every other take, so keys on \"Default\" are not kept: its channels read back "
         "with their values alone (a file of version 6000 stores that take the same way)"},
        {kReachName, " attribute", "property \"IK Reach Translation\" not expected", kReachReason},
        {kReachName, " attribute", "property \"IK Reach Rotation\" not expected", kReachReason},
    };
    return table;
}

const Version5Loss* FindVersion5Loss(const std::string& difference)
{
    for (const Version5Loss& loss : Version5Losses()) {
        if (difference.find(loss.where) != std::string::npos && difference.find(loss.what) != std::string::npos)
            return &loss;
    }
    return nullptr;
}

} // namespace moxsamples
