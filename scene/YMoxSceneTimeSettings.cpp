/*
 * Keeps a scene's timing choices. Setters store raw values, and the two getters resolve the
 * placeholders at each call, so a later change of the process-wide setting shows through. The
 * markers are copies owned by the list, and the reference index is -1 or lies inside it; emptying
 * the list therefore clears the index too.
 */
#include "scene/YMoxSceneTimeSettings.h"

namespace {

// Indexed by EError; a new code needs its text here and a larger count in the constructor.
const char* const kTimeSettingsErrors[] = {"Index out of range."};

} // namespace

YMoxSceneTimeSettings::YMoxSceneTimeSettings() : mError(kTimeSettingsErrors, 1) { ResetToDefaults(); }

void YMoxSceneTimeSettings::ResetToDefaults()
{
    mTimeMode = kDefaultTimeMode;
    mTimeFormat = kDefaultTimeFormat;
    mSnapOnFrames = 0;
    RemoveAllTimeMarkers();
}

void YMoxSceneTimeSettings::Assign(const YMoxSceneTimeSettings& other)
{
    // Self-assignment would otherwise empty the very list it is about to copy.
    if (&other == this)
        return;
    mTimeMode = other.mTimeMode;
    mTimeFormat = other.mTimeFormat;
    mSnapOnFrames = other.mSnapOnFrames;
    RemoveAllTimeMarkers();
    mTimeMarkers.reserve(other.mTimeMarkers.size());
    for (const auto& marker : other.mTimeMarkers)
        AddTimeMarker(*marker);
    // Set last, because RemoveAllTimeMarkers put it back to -1.
    mReferenceTimeIndex = other.mReferenceTimeIndex;
}

int YMoxSceneTimeSettings::GetTimeMode() const
{
    if (mTimeMode != kProcessTimeMode)
        return mTimeMode;
    const int process = GetDefaultTimeMode();
    return process != kProcessTimeMode ? process : kDefaultTimeMode;
}

int YMoxSceneTimeSettings::GetTimeFormat() const
{
    if (mTimeFormat != kProcessTimeFormat)
        return mTimeFormat;
    const int process = GetDefaultTimeProtocol();
    return process != kProcessTimeFormat ? process : kDefaultTimeFormat;
}

YMoxTimeMarker* YMoxSceneTimeSettings::GetTimeMarker(int index)
{
    if (!IsMarkerIndex(index)) {
        mError.SetLastErrorID(eIndexOutOfRange);
        return nullptr;
    }
    return mTimeMarkers[static_cast<size_t>(index)].get();
}

void YMoxSceneTimeSettings::AddTimeMarker(const YMoxTimeMarker& marker)
{
    // Each marker has its own heap block, so pointers from GetTimeMarker survive the vector's
    // growth.
    mTimeMarkers.push_back(std::make_unique<YMoxTimeMarker>(marker));
}

void YMoxSceneTimeSettings::RemoveAllTimeMarkers()
{
    while (!mTimeMarkers.empty())
        mTimeMarkers.pop_back();
    mReferenceTimeIndex = -1;
}

bool YMoxSceneTimeSettings::SetReferenceTimeIndex(int index)
{
    if (!IsMarkerIndex(index)) {
        mError.SetLastErrorID(eIndexOutOfRange);
        return false;
    }
    mReferenceTimeIndex = index;
    return true;
}
