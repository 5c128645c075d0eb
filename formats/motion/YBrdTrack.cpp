#include "formats/motion/YBrdTrack.h"

#include <algorithm>

void YBrdTrack::Finish()
{
    // Stable: rows of one frame stay in file order, so the last one read
    // is the last of its run.
    std::stable_sort(mRecords.begin(), mRecords.end(),
                     [](const YBrdRecord& a, const YBrdRecord& b) { return a.frame < b.frame; });
    size_t kept = 0;
    for (size_t i = 0; i < mRecords.size(); ++i) {
        if (kept > 0 && mRecords[kept - 1].frame == mRecords[i].frame)
            mRecords[kept - 1] = mRecords[i];
        else
            mRecords[kept++] = mRecords[i];
    }
    mRecords.resize(kept);
    mCursor = 0;
}

const YBrdRecord* YBrdTrack::FindFrame(int frame)
{
    while (mCursor < mRecords.size() && mRecords[mCursor].frame < frame)
        ++mCursor;
    if (mCursor < mRecords.size() && mRecords[mCursor].frame == frame)
        return &mRecords[mCursor];
    return nullptr;
}
