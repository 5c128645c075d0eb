// The scene-wide description of one take.
//
// YTakeInfo names a take and carries what the native file keeps about it
// beside the animation: comments, whether it is selected (only selected
// takes are written and read), its local and reference time spans and how
// it is moved in time when it is brought in. The scene keeps one per
// described take. A plain value: copies share the thumbnail, which neither
// record owns (thumbnails belong to the object manager); they hold it
// weakly, so a thumbnail the manager destroyed reads as none in every copy.
#pragma once

#include <cstdint>

#include "kernel/YString.h"
#include "kernel/YTime.h"
#include "object/YWeakRef.h"

class YMoxThumbnail;

class YTakeInfo {
public:
    // How the import offset moves the take.
    enum EImportOffsetMode : int32_t {
        eImportOffsetAdd = 1, // the offset is added to every time of the take
        // any other value: the take moves so that its earliest key falls on
        // the offset
    };

    YTakeInfo();
    // Every field, the thumbnail reference included.
    YTakeInfo(const YTakeInfo& other);
    YTakeInfo& operator=(const YTakeInfo& other);
    ~YTakeInfo();
    void Assign(const YTakeInfo& other) { *this = other; }

    // The thumbnail; null when none was set or the manager destroyed it.
    YMoxThumbnail* GetTakeThumbnail() const { return mThumbnail.Get(); }
    void SetTakeThumbnail(YMoxThumbnail* thumbnail);

    YString mName;
    // The take's name in the file it was read from.
    YString mImportName;
    YString mComments; // "Comments" in the native file
    bool mSelected = true;
    YTime mLocalTimeStart{0}; // "LocalTime"
    YTime mLocalTimeStop{0};
    YTime mReferenceTimeStart{0}; // "ReferenceTime"
    YTime mReferenceTimeStop{0};
    YTime mImportOffset{0};
    int32_t mImportOffsetMode = eImportOffsetAdd;

private:
    YWeakRef<YMoxThumbnail> mThumbnail; // the manager owns it
};
