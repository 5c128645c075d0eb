#include "scene/YTakeInfo.h"

YTakeInfo::YTakeInfo() = default;
YTakeInfo::YTakeInfo(const YTakeInfo& other) = default;
YTakeInfo& YTakeInfo::operator=(const YTakeInfo& other) = default;
YTakeInfo::~YTakeInfo() = default;
