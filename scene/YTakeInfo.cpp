/*
 * Keeps the copying and setting of the weak thumbnail reference out of the header, which only
 * forward-declares YMoxThumbnail.
 */
#include "scene/YTakeInfo.h"

#include "scene/YMoxSceneInfo.h"

YTakeInfo::YTakeInfo() = default;
YTakeInfo::YTakeInfo(const YTakeInfo& other) = default;
YTakeInfo& YTakeInfo::operator=(const YTakeInfo& other) = default;
YTakeInfo::~YTakeInfo() = default;

void YTakeInfo::SetTakeThumbnail(YMoxThumbnail* thumbnail) { mThumbnail = MakeAnchoredRef(thumbnail); }
