// Fetching a driver's host services in a fixed order: the first one the
// host withholds ends the fetch and is named in the driver's error.
#pragma once

#include "kernel/YError.h"
#include "kernel/YString.h"
#include "plugin/host/LwHostTypes.h"

class LwServiceFetch {
public:
    LwServiceFetch(LwGlobalFunc global, YError& error) : mGlobal(global), mError(error) {}

    // Fetches one service into slot unless an earlier one was missing.
    template <class Record>
    LwServiceFetch& Get(Record*& slot, const char* name)
    {
        if (mOk) {
            slot = LwFetchService<Record>(mGlobal, name);
            if (!slot)
                Missing(name);
        }
        return *this;
    }
    bool Ok() const { return mOk; }

private:
    void Missing(const char* name)
    {
        mOk = false;
        mError.SetLastError(0, YString("The host does not offer the service \"") + name + "\".");
    }

    LwGlobalFunc mGlobal;
    YError& mError;
    bool mOk = true;
};
