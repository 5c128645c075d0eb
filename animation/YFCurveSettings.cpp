/*
 * Keeps the curve code's process-wide settings in file-local variables behind plain getters and
 * setters, which store what they are given without checking its range. A reset callback registered
 * at static initialization puts the variables back to their starting values. The time-warp lookups
 * scan the installed table linearly in both directions, so a table must be installed before they
 * can find anything.
 */
#include "animation/YFCurveSettings.h"

#include <cstdint>

#include "kernel/YPairSet.h"
#include "kernel/YProcessState.h"

namespace {

// One thirtieth of a second in ticks.
constexpr int64_t kDefaultSamplingPeriod = 1539538600LL;

YTime gSamplingPeriod(kDefaultSamplingPeriod);
int gImportRotationFilter = 2;
double gUnrollThreshold = 0.25;
bool gUnrollUseThreshold = false;
bool gImportConstantKeyReducer = true;
bool gTcbLeftDerivativeSwitch = false;
YPairSet* gTimeWarpSet = nullptr; // borrowed from the reader or writer
// The constant exists so that the registration runs during static initialization. The callback
// repeats the initial values above, so a changed default must be changed in both places. The
// borrowed table is only forgotten here, not freed.
const bool kSettingsReset = RegisterProcessStateReset("curve settings", [] {
    gSamplingPeriod = YTime(kDefaultSamplingPeriod);
    gImportRotationFilter = 2;
    gUnrollThreshold = 0.25;
    gUnrollUseThreshold = false;
    gImportConstantKeyReducer = true;
    gTcbLeftDerivativeSwitch = false;
    gTimeWarpSet = nullptr;
});

// The table keeps ids in the key pointers.
void* IdKey(int id) { return reinterpret_cast<void*>(static_cast<intptr_t>(id)); }

} // namespace

YTime GetCurveSamplingPeriod() { return gSamplingPeriod; }
void SetCurveSamplingPeriod(YTime period) { gSamplingPeriod = period; }
int GetImportRotationFilter() { return gImportRotationFilter; }
void SetImportRotationFilter(int filter) { gImportRotationFilter = filter; }
double GetUnrollThreshold() { return gUnrollThreshold; }
void SetUnrollThreshold(double threshold) { gUnrollThreshold = threshold; }
bool GetUnrollUseThreshold() { return gUnrollUseThreshold; }
void SetUnrollUseThreshold(bool use) { gUnrollUseThreshold = use; }
bool GetImportConstantKeyReducer() { return gImportConstantKeyReducer; }
void SetImportConstantKeyReducer(bool on) { gImportConstantKeyReducer = on; }
bool GetTcbLeftDerivativeSwitch() { return gTcbLeftDerivativeSwitch; }
void SetTcbLeftDerivativeSwitch(bool on) { gTcbLeftDerivativeSwitch = on; }

void SetTimeWarpSet(YPairSet* set) { gTimeWarpSet = set; }

YFCurveNode* FindTimeWarpById(int id)
{
    if (!gTimeWarpSet)
        return nullptr;
    const int count = gTimeWarpSet->GetCount();
    for (int i = 0; i < count; ++i) {
        void* key = nullptr;
        void* value = gTimeWarpSet->GetFromIndex(i, &key);
        // Ids are compared in pointer form, so the stored key must have been widened the same way:
        // -1 becomes a pointer with all bits set.
        if (key == IdKey(id))
            return static_cast<YFCurveNode*>(value);
    }
    return nullptr;
}

bool FindTimeWarpId(int& id, const YFCurveNode* node)
{
    if (!gTimeWarpSet || !node)
        return false;
    const int count = gTimeWarpSet->GetCount();
    for (int i = 0; i < count; ++i) {
        void* key = nullptr;
        if (gTimeWarpSet->GetFromIndex(i, &key) == node) {
            // Narrowing undoes the widening in IdKey. The caller's id is written only on a match
            // and keeps its old value when false is returned.
            id = static_cast<int>(reinterpret_cast<intptr_t>(key));
            return true;
        }
    }
    return false;
}
