/*
 * Keeps one list of named reset functions, filled by static initialisers and run by tests to put
 * process-wide values back to their start. The kernel's own resets enter through the same call as
 * those of other owners.
 */
#include "kernel/YProcessState.h"

#include <cstring>
#include <vector>

#include "kernel/YEvent.h"
#include "kernel/YEventService.h"
#include "kernel/YSystem.h"
#include "kernel/YTime.h"

namespace {

struct Registration {
    const char* name;
    YProcessStateReset reset;
};

// Made on first use: owners register from static initialisers of any order.
std::vector<Registration>& Resets()
{
    static std::vector<Registration> resets;
    return resets;
}

void ResetTimeDefaults()
{
    YTime::SetGlobalTimeMode(YTime::eFrames30);
    YTime::SetGlobalTimeProtocol(YTime::eFrameCount);
}

// The kernel's own values, registered like everybody else's.
const bool kKernelRegistered = RegisterProcessStateReset("event globals", &ResetEventGlobals) &&
                               RegisterProcessStateReset("event service", &YEventService::Reset) &&
                               RegisterProcessStateReset("system values", &ResetSystemValues) &&
                               RegisterProcessStateReset("time defaults", &ResetTimeDefaults);

} // namespace

bool RegisterProcessStateReset(const char* name, YProcessStateReset reset)
{
    // A null name is stored as empty text, so the strcmp in ResetProcessStateOf never reads a null
    // pointer.
    if (reset)
        Resets().push_back({name ? name : "", reset});
    // True even for a null reset: kKernelRegistered chains its calls with &&, and a false would
    // skip the rest.
    return true;
}

void ResetProcessState()
{
    const std::vector<Registration>& resets = Resets();
    for (size_t i = resets.size(); i-- > 0;)
        resets[i].reset();
}

bool ResetProcessStateOf(const char* name)
{
    bool found = false;
    for (const Registration& r : Resets()) {
        // The loop goes on after a match, so resets sharing a name all run, here in registration
        // order.
        if (name && std::strcmp(r.name, name) == 0) {
            r.reset();
            found = true;
        }
    }
    return found;
}

int GetProcessStateResetCount()
{
    return static_cast<int>(Resets().size());
}
