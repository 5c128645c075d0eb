// Keeps a plug alive for a scope.
//
// Holding locks the plug; a Release meanwhile only marks it, and the hold's
// end destroys it. Code that raises events whose handlers may release the
// plug it is working on holds it for the duration. A null plug is allowed.
#pragma once

#include "object/YPlug.h"

class YPlugHold {
public:
    explicit YPlugHold(YPlug* plug) : mPlug(plug)
    {
        if (mPlug)
            mPlug->Lock();
    }
    ~YPlugHold()
    {
        if (mPlug)
            mPlug->Unlock();
    }
    YPlugHold(const YPlugHold&) = delete;
    YPlugHold& operator=(const YPlugHold&) = delete;

private:
    YPlug* mPlug;
};
