/*
 * Makes the YError at the first Get; reads before that share one static holder.
 */
#include "kernel/YErrorOnDemand.h"

YError& YErrorOnDemand::Get()
{
    if (!mMade)
        mMade = std::make_unique<YError>(mTable->texts, mTable->count);
    return *mMade;
}

const YError& YErrorOnDemand::Answering() const
{
    static const YError fresh(nullptr, 0);
    return mMade ? *mMade : fresh;
}
