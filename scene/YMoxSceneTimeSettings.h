// A scene's timing choices.
//
// YMoxSceneTimeSettings holds the time mode (frame rate), the time format
// (how times are shown), the snap-on-frames setting and a list of named
// time markers, one of which may be selected as the reference. Each scene
// makes one, resets it when it is cleared and destroys it with itself.
//
// The mode and the format are stored as given; the getters resolve the
// process-wide placeholders: a stored mode 0 answers the process-wide
// default mode (6 when that is 0 too), a stored format 2 the process-wide
// time protocol (1 when that is 2 too). Readers ask the getters for the
// value to keep when a file lacks the field.
//
// The settings own their markers; a marker handed out stays valid until the
// markers are removed. Failures: GetTimeMarker and SetReferenceTimeIndex
// outside the list record code 0, "Index out of range.", and answer null or
// false, changing nothing.
#pragma once

#include <memory>
#include <vector>

#include "kernel/YError.h"
#include "kernel/YString.h"
#include "kernel/YTime.h"

struct YMoxTimeMarker {
    YString name;
    YTime time;
    bool loop = false;
};

class YMoxSceneTimeSettings {
public:
    enum EError : int { eIndexOutOfRange = 0 };

    // Stored values of a reset.
    static constexpr int kDefaultTimeMode = 6;
    static constexpr int kDefaultTimeFormat = 1;
    // Stored values that stand for the process-wide setting.
    static constexpr int kProcessTimeMode = 0;
    static constexpr int kProcessTimeFormat = 2;

    // The defaults of ResetToDefaults.
    YMoxSceneTimeSettings();

    // Mode 6, format 1, snap 0, no marker, no reference.
    void ResetToDefaults();
    // Mode, format, snap, copies of the other's markers in order and its
    // reference index.
    void Assign(const YMoxSceneTimeSettings& other);

    void SetTimeMode(int mode) { mTimeMode = mode; }
    int GetTimeMode() const;
    void SetTimeFormat(int format) { mTimeFormat = format; }
    int GetTimeFormat() const;
    void SetSnapOnFrames(int snap) { mSnapOnFrames = snap; }
    int GetSnapOnFrames() const { return mSnapOnFrames; }
    void SetSnapOnFramesFlag(bool snap) { mSnapOnFrames = snap ? 1 : 0; }
    bool IsSnapOnFrames() const { return mSnapOnFrames != 0; }

    int GetTimeMarkerCount() const { return static_cast<int>(mTimeMarkers.size()); }
    // The stored marker, or null with code 0.
    YMoxTimeMarker* GetTimeMarker(int index);
    // Appends a copy; the reference index does not move.
    void AddTimeMarker(const YMoxTimeMarker& marker);
    // Frees the markers, last first, and clears the reference index.
    void RemoveAllTimeMarkers();
    // False with code 0, the index unchanged, outside the list.
    [[nodiscard]] bool SetReferenceTimeIndex(int index);
    int GetReferenceTimeIndex() const { return mReferenceTimeIndex; }

    YError& GetError() { return mError; }
    int GetLastErrorID() const { return mError.GetLastErrorID(); }
    const char* GetLastErrorString() const { return mError.GetLastErrorString(); }

private:
    bool IsMarkerIndex(int index) const { return index >= 0 && index < GetTimeMarkerCount(); }

    int mTimeMode = kDefaultTimeMode;
    int mTimeFormat = kDefaultTimeFormat;
    int mSnapOnFrames = 0;
    std::vector<std::unique_ptr<YMoxTimeMarker>> mTimeMarkers;
    int mReferenceTimeIndex = -1;
    YError mError;
};
