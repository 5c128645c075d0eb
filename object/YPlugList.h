// A plug class that adds nothing to YPlug but its own class identity; an
// entity uses one as its selection plug, whose connections are the list.
#pragma once

#include "object/YPlug.h"

class YPlugList : public YPlug {
    Y_CLASS_DECLARE(YPlugList)

public:
    YPlugList() = default;
};
