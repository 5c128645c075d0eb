// Plug filters: plugs that decide which peers a plug accepts.
//
// YPlugFilter is the base: it accepts nothing and equals nothing.
// YClassIdFilter accepts the plugs of one class and its descendants (class
// id -1: every plug, even none); the class registry makes one per registered
// class and owns it, and plugs borrow it as their class filter. Filters are
// plugs, so each takes a cell of the handle table.
#pragma once

#include "object/YPlug.h"

class YPlugFilter : public YPlug {
    Y_CLASS_DECLARE(YPlugFilter)

public:
    YPlugFilter() = default;

    virtual bool IsValid(YPlug* plug) const;
    virtual bool IsEqual(const YPlugFilter* other) const;
};

class YClassIdFilter : public YPlugFilter {
    Y_CLASS_DECLARE(YClassIdFilter)

public:
    explicit YClassIdFilter(int classId) : mClassId(classId) {}

    // True when the plug is of the class (or a descendant); always true for
    // class id -1.
    bool IsValid(YPlug* plug) const override;
    // True for another class-id filter of the same class id.
    bool IsEqual(const YPlugFilter* other) const override;

    int GetFilterClassId() const { return mClassId; }

private:
    int mClassId;
};
